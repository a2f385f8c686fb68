// SXF drawings (".sfc" and ".p21") read into a fresh drawing.
#include "cad/formats/sxf/sxf_read.h"
#include "cad/model/draw_doc.h"
#include "platform/error_report.h"
#include "tests/fuzz/fuzz_targets.h"

namespace cwfuzz {

namespace {

int ReadSxfInput(const char* target, const char* name, int kindFlag, const std::uint8_t* data,
            std::size_t size) {
  const std::filesystem::path path = WriteInput(name, data, size);
  cw::CollectingReporter reports;
  // Takes in the reports raised while the drawing is read. It is declared after reports, so it is
  // destroyed before the collector it points to.
  cw::ScopedErrorReporter scoped(&reports);
  tv::CDrawDoc doc;
  doc.ResetForLoad();
  doc.ResetDocumentState(true);
  const tv::SxfLimits limits;
  const tv::SxfReadResult r = tv::ReadSxfInto(doc, path, kindFlag, {}, {}, limits);
  if (r.status < -1 || r.status > 1) Fault(target, "a status outside -1, 0 and 1");
  // One past the cap is accepted: maxPlacements + 1 passes and maxPlacements + 2 is a fault. The
  // log line check below has the same margin.
  if (r.placementsTried > limits.maxPlacements + 1) Fault(target, "placements past the cap");
  if (r.log.size() > limits.maxLogLines + 1) Fault(target, "log lines past the cap");
  // The reader can leave a log file behind and returns its path; removing it keeps repeated runs
  // from piling files up.
  if (!r.logPath.empty()) std::filesystem::remove(r.logPath);
  return 0;
}

}  // namespace

int SfcDrawing(const std::uint8_t* data, std::size_t size) {
  return ReadSxfInput("sfc_drawing", "fuzz.sfc", 1, data, size);
}

int P21Drawing(const std::uint8_t* data, std::size_t size) {
  return ReadSxfInput("p21_drawing", "fuzz.p21", 0, data, size);
}

}  // namespace cwfuzz
