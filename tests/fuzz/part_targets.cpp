// Part files: a figure text (".pt") read into a drawing and for its
// preview, and a parametric part (".prm") run for the part dialog's
// preview from the header's start and without it, and its declarations
// listed as the dialog lists them.
#include "cad/model/draw_doc.h"
#include "cad/parts/figure_text.h"
#include "cad/parts/param_dlg_data.h"
#include "cad/parts/param_interp.h"
#include "common/geometry/expr.h"
#include "tests/fuzz/fuzz_targets.h"

namespace cwfuzz {

int FigureTextPart(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const int mode : {tv::FIGTEXT_READ_NO_UNDO, tv::FIGTEXT_READ_PREVIEW}) {
    tv::CDrawDoc doc;
    tv::FigureReadOptions options;
    options.mode = mode;
    const tv::FigureReadResult r = tv::ReadFigureTextBytes(bytes, doc, options);
    if (!r.opened) Fault("figure_text", "bytes in memory were not opened");
    if (r.entitiesAdded < 0 || r.recordsSeen < 0) Fault("figure_text", "a negative count");
  }
  return 0;
}

int ParametricPart(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = WriteInput("fuzz.prm", data, size);
  for (const bool atStart : {true, false}) tv::PrmPreview(path, atStart, 'A');
  tv::PrmScript script;
  if (tv::PrmLoadScript(path, &script)) {
    ExprEvaluator eval;
    tv::PrmListVariables(script, eval);
  }
  return 0;
}

}  // namespace cwfuzz
