// The OK rules and captions of the fitting settings dialogs.

#include "cad/parts/fit_dlg_data.h"

#include "cad/engine/number_input.h"
#include "cad/engine/number_parse.h"
#include "platform/cp932.h"

namespace tv {

// Formats the numbers to text that FitOpt1Accept parses back. The projections are filled in either
// way; coded travels along and decides there whether they are checked.
COpt1SetDlgData FitOpt1FromSettings(const FitSettings& s, bool coded) {
  COpt1SetDlgData d;
  d.innerWidth = NumText(s.innerWidth);
  d.innerByMouse = s.innerByMouse;
  d.distance = NumText(s.distance);
  d.distanceByMouse = s.distanceByMouse;
  d.innerProjection = NumText(s.innerProjection);
  d.outerProjection = NumText(s.outerProjection);
  d.coded = coded;
  return d;
}

// Everything is parsed into locals before anything is stored, so a refused box leaves the settings
// and the history as they were. A value left to the mouse is not parsed: leftover text in its box
// cannot block OK, and the stored number survives.
int FitOpt1Accept(const COpt1SetDlgData& d, FitSettings& s) {
  double w = s.innerWidth, dist = s.distance, pi = s.innerProjection, po = s.outerProjection;
  if (!d.innerByMouse && !NumParsePositive(d.innerWidth.c_str(), &w)) return 1219;
  if (!d.distanceByMouse && !NumParseNonNegative(d.distance.c_str(), &dist)) return 1223;
  if (d.coded) {
    if (!NumParsePositive(d.innerProjection.c_str(), &pi)) return 1511;
    if (!NumParsePositive(d.outerProjection.c_str(), &po)) return 1512;
  }
  if (!d.innerByMouse) {
    s.innerWidth = w;
    AddDistanceHistory(w);
  }
  if (!d.distanceByMouse) {
    s.distance = dist;
    AddDistanceHistory(dist);
  }
  if (d.coded) {
    s.innerProjection = pi;
    s.outerProjection = po;
    AddDistanceHistory(pi);
    AddDistanceHistory(po);
  }
  s.innerByMouse = d.innerByMouse ? 1 : 0;
  s.distanceByMouse = d.distanceByMouse ? 1 : 0;
  return 0;
}

COpt3SetDlgData FitOpt3FromSettings(const FitSettings& s) {
  COpt3SetDlgData d;
  d.mode = s.elevMode;
  d.width = NumText(s.elevWidth);
  d.height = NumText(s.elevHeight);
  return d;
}

// Unlike the plan dialog, both sizes must be positive even in the mouse modes, where the drawer
// does not read them. A mode outside 0 to 2 is stored as 0.
int FitOpt3Accept(const COpt3SetDlgData& d, FitSettings& s) {
  double w = 0, h = 0;
  if (!NumParsePositive(d.width.c_str(), &w)) return 1212;
  if (!NumParsePositive(d.height.c_str(), &h)) return 1213;
  s.elevMode = d.mode >= 0 && d.mode <= 2 ? d.mode : 0;
  s.elevWidth = w;
  s.elevHeight = h;
  AddDistanceHistory(w);
  AddDistanceHistory(h);
  return 0;
}

std::string FitOpt1Caption(const FitSettings& s, bool coded) {
  std::string t = "内法=" + (s.innerByMouse ? std::string("任意") : NumText(s.innerWidth));
  t += " 基準線間隔=" + (s.distanceByMouse ? std::string("任意") : NumText(s.distance));
  if (coded)
    t += " 内側出=" + NumText(s.innerProjection) + " 外側出=" + NumText(s.outerProjection);
  return cw::Utf8ToCp932(t);
}

std::string FitOpt3Caption(const FitSettings& s) {
  if (s.elevMode == 1) return cw::Utf8ToCp932("内法=マウス横縦");
  if (s.elevMode == 2) return cw::Utf8ToCp932("内法=マウス横=縦");
  return cw::Utf8ToCp932("内法=" + NumText(s.elevWidth) + "," + NumText(s.elevHeight));
}

// An item's position in the list is the base-point value itself, so the order must stay in step
// with FitBasePointForSymbol.
std::vector<std::string> FitBasePointItems(int coordMode) {
  if (coordMode != 0) return {cw::Utf8ToCp932("外端"), cw::Utf8ToCp932("内法")};
  return {cw::Utf8ToCp932("基準線"), cw::Utf8ToCp932("中心"), cw::Utf8ToCp932("反対面")};
}

// Base point 2 stays 2 for a plain symbol but becomes 0 for a coded one, whose list ends at 1.
int FitBasePointForSymbol(int coordMode, int basePoint) {
  if (basePoint < 0) return 0;
  if (coordMode != 0 && basePoint > 1) return 0;
  return basePoint > 2 ? 0 : basePoint;
}

}  // namespace tv
