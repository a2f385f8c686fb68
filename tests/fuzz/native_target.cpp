// A whole native drawing file opened from its bytes.
#include <stdexcept>

#include "cad/formats/native_format.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "platform/archive.h"
#include "platform/error_report.h"
#include "tests/fuzz/fuzz_targets.h"

namespace cwfuzz {

int NativeDrawing(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = WriteInput("fuzz.tvd", data, size);
  // Declared before scoped, which holds a pointer to it, and so destroyed after it.
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped(&reports);
  tv::NativeDocState state;
  tv::NativeAppState app;
  tv::CDocSummaryProps summary;
  tv::NativeIo io;
  io.state = &state;
  io.app = &app;
  io.summary = &summary;
  tv::CDrawDoc fresh;
  const tv::NativeFileResult r = tv::LoadNativeDrawing(path, fresh, io);
  if (!r.ok) {
    // A failed load must leave at least one report, so that a refusal is never silent.
    if (reports.entries.empty()) Fault("native_drawing", "a failure was not reported");
    return 0;
  }
  // What was read can be written again.
  cw::CArchive out("fuzz.tvd");
  tv::NativeIo save;
  // The save uses the same state and app objects the load was given, so the drawing is written
  // with the data it was read with.
  save.state = &state;
  save.app = &app;
  try {
    // The written archive is not examined; the drawing only has to serialize. Only
    // invalid_argument is turned into a fault here, and any other exception leaves the function.
    tv::SerializeNative(fresh, out, save);
  } catch (const std::invalid_argument&) {
    Fault("native_drawing", "a drawing read holds a reference outside its table");
  }
  return 0;
}

}  // namespace cwfuzz
