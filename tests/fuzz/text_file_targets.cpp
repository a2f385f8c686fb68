// The drawing program's text inputs: coordinate files placed into a
// drawing, and the fitting data an option-file drop hands over, read for
// each kind of symbol.
#include "cad/commands/coord_file.h"
#include "cad/model/draw_doc.h"
#include "cad/parts/fit_option_data.h"
#include "tests/fuzz/fuzz_targets.h"

namespace cwfuzz {

int CoordinateFile(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = WriteInput("fuzz.txt", data, size);
  for (const bool exchangeXY : {false, true}) {
    tv::CDrawDoc doc;
    tv::CoordPlacement where;
    where.exchangeXY = exchangeXY;
    const tv::CoordFileResult r =
        tv::PlaceCoordinateFile(doc, path.string(), where, tv::CoordCurveSpline);
    if (!r.opened) Fault("coordinate_file", "the file was not opened");
    if (r.lines < 0 || r.curves < 0) Fault("coordinate_file", "a negative count");
  }
  return 0;
}

int FittingData(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path path = WriteInput("_opt.dat", data, size);
  for (int kind = 1; kind <= 4; ++kind) {
    tv::FitOptionData d;
    tv::FitReadOptionData(d, path, kind, false);
    if (static_cast<std::size_t>(d.count < 0 ? 0 : d.count) > d.lines.size())
      Fault("fitting_data", "a count beyond the lines kept");
  }
  return 0;
}

}  // namespace cwfuzz
