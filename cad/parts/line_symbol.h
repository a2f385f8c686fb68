#pragma once
// The line-symbol drawer: a line symbol of the option data (kind 4) drawn on
// or across existing lines, scaled between reference points, with texts
// that are confirmed or count up from placement to placement.  It commits
// records (one group, one undo step) or draws the drag preview.
//
//   LsState st;                    // what the command collected
//   FitEmitter out(doc, true, nullptr);
//   LsDrawSymbol(point, data, st, out);

#include <functional>
#include <string>
#include <string_view>

#include "cad/parts/fit_draw.h"
#include "cad/parts/fit_option_data.h"
#include "common/geometry/geo.h"

namespace tv {

// What the line-symbol command keeps while it runs.
struct LsState {
  int inputMode = 0;  // 0 point, 1 on-line (a line coded 10), 2 base line
  int number = 0;  // 0 point or on-line, 1 base line and position, 2 two lines, 3 scaled
  int step = 1;  // the command's step
  bool hasEndAngle = false;
  double endLineAngle = 0;  // the direction of the symbol's end line (code 20)
  // The base line, oriented to start at the end nearer the click.
  tagBLINE base{};
  int baseIndex = -1;  // the picked line (-1: none)
  tagBPOINT start{};
  double angle = 0;
  tagBLINE guide{};
  // Number 2: the second line; number 3 and 2: the marks.
  tagBLINE second{};
  int secondIndex = -1;
  tagBPOINT mark1{}, mark2{};
  int markCount = 0;
  // The option bar: "倍率" and "角度" (with the axis angle applied).
  double scaleX = 1, scaleY = 1;
  double barAngle = 0;
  // Counting texts.
  bool counting = false;
  double countStep = 1;
  std::string lastText;
  bool lastDialogCancelled = false;
};

// What the drawer asks of the outside.
struct LsHost {
  // The one-line text dialog with a proposed text: true on OK (text set).
  std::function<bool(std::string& text)> textDialog;
  // The picked lines may be edited; release a line from its polyline and
  // log it deleted (the symbol replaces a piece of it).
  std::function<bool(int lineIndex)> deleteLine;
};

// a / b, 1 when b is 0.
double LsRatio(double a, double b);
// The vector p - q in a frame turned by angle (degrees; plain difference
// for 0).
tagBPOINT LsLocalVector(double angle, const tagBPOINT& p, const tagBPOINT& q);
// Negates v when r > 0 and s > 0, or r < 0 and s is not negative.
void LsFlipBySide(double r, tagBPOINT* v, double s);
// When a + b > c, whether d > 0, else whether d < 0.
bool LsSumGreater(double a, double b, double c, double d);
// The number of a counting step text (CP932): ASCII and full-width digits,
// full-width period; another double-byte character gives 1; negated for
// sign < 0; 0 gives 1.
double LsParseNumber(std::string_view text, int sign);
// The text with its last number raised by step (CP932; ASCII or
// full-width digits kept as they were).
std::string LsIncrementNumberText(double step, std::string_view text);

// The line symbol at point; commit adds records (with the host's dialog
// and deletions), else draws the preview.
void LsDrawSymbol(const tagBPOINT& point, const FitOptionData& data, LsState& st, FitEmitter& out,
                  const LsHost& host);

}  // namespace tv
