#pragma once
// Read-back of the option bar's typed values: each reader parses a
// control's text, checks it against the range of its kind, pushes an
// accepted value into its number history (number_input.h) and returns the
// value to store; a refused text leaves the stored value and the control
// shows that value again.  ReadOptionValues runs the readers of one command
// into the commands' stored parameters (OptionValues).
//
// The readers see the option bar only through OptionControlTexts, which
// the option-bar model implements (tests use a map of texts).

#include <string>

#include "cad/engine/option_values.h"

namespace tv {

// The option bar's controls as texts, addressed by control id.
class OptionControlTexts {
 public:
  virtual ~OptionControlTexts() = default;
  // The control's text (CP932); empty when the shown strip lacks it.
  virtual std::string ControlText(int id) const = 0;
  // Sets the control's text; a control the strip lacks ignores it.
  virtual void SetControlText(int id, const std::string& textCp932) = 0;
  // Sets the position of a spin control (the count fields' spin 1372).
  virtual void SetSpinPosition(int spinId, int pos) {
    (void)spinId;
    (void)pos;
  }
  // The strip template shown now (0: unknown; the command's own strip is
  // then taken).
  virtual int CurrentStrip() const { return 0; }
};

// Control ids the readers use.
enum : int {
  kIdcOptCount = 1233,
  kIdcOptCountSpin = 1372,
  kIdcOptLeftRight = 1376,
  kIdcOptDistance = 1384,
  kIdcOptParallel = 1222,
  kIdcOptRadius = 1227,
  kIdcOptAngle = 1230,
  kIdcOptOpenAngle = 1231,
  kIdcOptRatio = 1232,
  kIdcOptAxisAngle = 1214,
  kIdcOptMm = 1237,
  kIdcOptHatchAngle = 1423,
  kIdcOptShearAngle = 1424,
  kIdcOptRatioPair = 1573,
  kIdcOptCleanup = 1621,
  kIdcOptPair = 1631,
  kIdcOptWave1 = 1651,
  kIdcOptDepth = 1493,
  kIdcOptFrameWidth = 1503,
};

// The readers over one option bar.  bYFirst: pairs are shown Y first (the
// display setting); pair readers exchange the pieces back.
class OptionReadBack {
 public:
  explicit OptionReadBack(OptionControlTexts& bar, int bYFirst = 0) : bar_(bar), yFirst_(bYFirst) {}

  // The pair formatter: "%g,%g" of (a, b), exchanged when Y-first.
  std::string PairText(double a, double b) const;

  // ---- single values: each returns the value to store -------------------------
  // Decimal, 0 <= v < 1000000 (1384, 1493, 1503, 1227 of the corner).
  double ReadOptionDistance(int id, double old);
  // Decimal, 0 < v < 1000000 (1384 of the angle line, 1651-1653).
  double ReadOptionPositiveDistance(int id, double old);
  // 1222: decimal, lower <= v < 1000000.
  double ReadOptionDistanceFrom(double lower, double old);
  // 1227: decimal, 0 < v < 1000000, or 0 when allowZero.
  double ReadOptionRadius(bool allowZero, double old);
  // Angle text (degrees, slope or d:m:s), -360 < v < 360; a d:m:s text is
  // rewritten as "%g" of its value.
  double ReadOptionAngle(int id, double old);
  // 1231: 0 <= v <= 360, stored reduced to [0, 360).
  double ReadOptionOpenAngle(double old);
  // 1423: lower <= v <= 90.
  double ReadOptionHatchAngle(double lower, double old);
  // 1424: -90 < v < 90.
  double ReadOptionShearAngle(double old);
  // 1237: decimal 0 <= v <= 1000 (mm history).
  double ReadOptionMm(double old);
  // 1232: decimal 0 < v < 1000000 (mm history).
  double ReadOptionRatio(double old);
  // 1233: integer text, minimum <= n <= 1000; refused: the spin 1372 (and
  // the field) go to the minimum, which is returned.
  int ReadOptionCount(int minimum, int old);
  // 1621: decimal 0 <= v <= 5 (no history).
  double ReadCleanupLength(double old);

  // ---- pairs: read into pair[2] in place -----------------------------------------
  // 1376: "a,b"; "a" alone means (a, -a).  negate negates both, swap
  // exchanges them.  Left-right history.
  void ReadLeftRightLines(bool negate, bool swap, double pair[2]);
  // 1631: each piece that is a decimal above lower (or equal to it when
  // lowerTaken) and below 1000000 replaces its value.  Y-first or swap
  // exchange the pieces; with swap the text is written without the Y-first
  // exchange.  XY-size history when lower is 0, else left-right.
  void ReadOptionPair(bool negate, bool swap, double lower, bool lowerTaken, double pair[2]);
  // 1573: ratios other than 0; "r" alone means (r, r).  XY-scale history.
  void ReadOptionRatioPair(double* x, double* y);

 private:
  double ReadDecimal(int id, double old, double lo, bool loIn, double hi, bool hiIn, int history);
  double ReadAngleIn(int id, double old, double lo, bool loIn, double hi, bool hiIn);
  void Rewrite(int id, double v) const;
  void RewriteIfDiffers(int id, const std::string& typed, const std::string& text) const;

  OptionControlTexts& bar_;
  int yFirst_;
};

// Runs the readers of a command into the values (commands not listed read
// nothing).  The strip shown decides where a pair goes (bar.CurrentStrip(),
// else the command's own strip).
void ReadOptionValues(unsigned command, OptionControlTexts& bar, OptionValues& v, int bYFirst = 0);

}  // namespace tv
