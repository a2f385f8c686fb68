#pragma once
// The data and OK rules of the two fitting settings dialogs without Qt:
// "建具平面･断面" (COpt1SetDlg, template 539) and "建具立面" (COpt3SetDlg,
// template 555), and the captions of the option-bar buttons that open
// them (1504, 1564).

#include <string>
#include <vector>

#include "cad/parts/fit_draw.h"

namespace tv {

// COpt1SetDlg's fields as typed (CP932 texts) and its flags.
struct COpt1SetDlgData {
  std::string innerWidth;  // 1219
  int innerByMouse = 0;  // 1509
  std::string distance;  // 1223
  int distanceByMouse = 0;  // 1510
  std::string innerProjection;  // 1511 (coded mode only)
  std::string outerProjection;  // 1512
  bool coded = false;  // the projections are shown and checked
};
// The dialog's fields from the settings.
COpt1SetDlgData FitOpt1FromSettings(const FitSettings& s, bool coded);
// OK: 0 with the values stored into s (and the typed values into the
// distance history), else the id of the first refused box.
int FitOpt1Accept(const COpt1SetDlgData& d, FitSettings& s);

struct COpt3SetDlgData {
  int mode = 0;  // 0 typed (1569), 1 mouse width and height (1120), 2 mouse, height = width (1121)
  std::string width;  // 1212
  std::string height;  // 1213
};
COpt3SetDlgData FitOpt3FromSettings(const FitSettings& s);
int FitOpt3Accept(const COpt3SetDlgData& d, FitSettings& s);

// The caption of button 1504 (without its tail): "内法=" + ("任意" or the
// width) + " 基準線間隔=" + ("任意" or the distance), + the projections in
// coded mode.  CP932.
std::string FitOpt1Caption(const FitSettings& s, bool coded);
// The caption of button 1564: "内法=%g,%g", "内法=マウス横縦" or
// "内法=マウス横=縦".  CP932.
std::string FitOpt3Caption(const FitSettings& s);

// The "基準点" list of strip 540 for the symbol in hand (CP932): a coded
// symbol (its faces known) offers "外端" and "内法", a plain one the three
// positions across the wall (the symbol's base line, the depth's centre,
// the other face).
std::vector<std::string> FitBasePointItems(int coordMode);
// A base-point setting the list can show: above 1 becomes 0 for a coded
// symbol.
int FitBasePointForSymbol(int coordMode, int basePoint);

}  // namespace tv
