// A DXF file (text or binary) read into a fresh drawing.
#include "cad/formats/dxf/dxf_read.h"
#include "cad/model/draw_doc.h"
#include "platform/error_report.h"
#include "tests/fuzz/fuzz_targets.h"

namespace cwfuzz {

int DxfDrawing(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = WriteInput("fuzz.dxf", data, size);
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped(&reports);
  tv::DxfProgram program;
  tv::CDrawDoc doc;
  const tv::DxfReadResult r = tv::ReadDxf(doc, path, program);
  if (r.error < -1 || r.error > 1) Fault("dxf_drawing", "an error outside -1, 0 and 1");
  if (!r.logPath.empty()) std::filesystem::remove(r.logPath);
  return 0;
}

}  // namespace cwfuzz
