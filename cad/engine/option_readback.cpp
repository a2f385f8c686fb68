/*
 * Turns the text typed into the option bar into the numbers the drawing commands store.
 * ReadOptionValues picks the readers by command number, and for some commands by strip too, and
 * puts each result back into OptionValues. A single-value reader fetches its control's text,
 * parses it and checks the range; an accepted value goes into a number history, a refused one
 * gives way to the stored value, or to the minimum for counts. Pair readers judge the two pieces
 * separately, so one bad piece does not discard the other. The readers share the bar and the
 * Y-first flag.
 */
#include "cad/engine/option_readback.h"

#include <cmath>
#include <utility>

#include "cad/engine/number_input.h"
#include "cad/engine/number_parse.h"
#include "cad/res/res.h"
#include "common/geometry/geo.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"

namespace tv {

namespace {

// Exclusive upper bound of lengths and ratios; its negative serves as the lower bound where signed
// values are allowed.
constexpr double kLimit = 1000000.0;

// loIn and hiIn tell whether the bound itself is accepted: with lo 0 and loIn false, 0 is refused
// and 0.5 passes. NaN and infinity are refused before any comparison.
bool InRange(double v, double lo, bool loIn, double hi, bool hiIn) {
  if (!std::isfinite(v)) return false;
  const bool aboveLo = loIn ? v >= lo : v > lo;
  const bool belowHi = hiIn ? v <= hi : v < hi;
  return aboveLo && belowHi;
}

// A decimal text and its value.
bool Decimal(const std::string& text, double* out) {
  // The text is checked before it is converted, and out is written only on success, so callers may
  // use the value only after a true result.
  if (NumCheckDecimal(text.c_str()) <= 0) return false;
  const double v = NumAtof(text.c_str());
  if (!std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Plain negation of 0 gives -0.0, which "%g" would show as "-0" in the control.
double Negated(double v) { return v == 0 ? 0.0 : -v; }

// A text of blanks only: the strip lacks the control, or nothing was typed.
bool Blank(const std::string& t) { return t.find_first_not_of(' ') == std::string::npos; }

// A kind other than these three records nothing; ReadCleanupLength passes -1 for that purpose.
void PushHistory(int kind, double v) {
  if (kind == kNumDistance) AddDistanceHistory(v);
  else if (kind == kNumMm) AddMmHistory(v);
  else if (kind == kNumAngle) AddAngleHistory(v);
}

}  // namespace

std::string OptionReadBack::PairText(double a, double b) const {
  return yFirst_ ? NumPairText(b, a) : NumPairText(a, b);
}

void OptionReadBack::Rewrite(int id, double v) const { bar_.SetControlText(id, NumText(v)); }

// Compares the exact texts, so "1.0,2" is replaced by "1,2" while a text already in the normal
// form is not set again.
void OptionReadBack::RewriteIfDiffers(int id, const std::string& typed,
                                      const std::string& text) const {
  if (typed != text) bar_.SetControlText(id, text);
}

// An accepted text stays in the control as typed. On refusal old is shown and returned without a
// range check of its own, and the history is not touched.
double OptionReadBack::ReadDecimal(int id, double old, double lo, bool loIn, double hi, bool hiIn,
                                   int history) {
  double v = 0;
  if (Decimal(bar_.ControlText(id), &v) && InRange(v, lo, loIn, hi, hiIn)) {
    PushHistory(history, v);
    return v;
  }
  Rewrite(id, old);
  return old;
}

double OptionReadBack::ReadAngleIn(int id, double old, double lo, bool loIn, double hi, bool hiIn) {
  const std::string text = bar_.ControlText(id);
  double v = 0;
  // The result 2 marks a d:m:s text. Once accepted it is replaced by plain degrees, so 30:30:0
  // becomes 30.5; the range is checked on the converted value.
  const int r = NumParseAngle(text.c_str(), &v);
  if (r > 0 && InRange(v, lo, loIn, hi, hiIn)) {
    AddAngleHistory(v);
    if (r == 2) Rewrite(id, v);
    return v;
  }
  Rewrite(id, old);
  return old;
}

double OptionReadBack::ReadOptionDistance(int id, double old) {
  return ReadDecimal(id, old, 0, true, kLimit, false, kNumDistance);
}

double OptionReadBack::ReadOptionPositiveDistance(int id, double old) {
  return ReadDecimal(id, old, 0, false, kLimit, false, kNumDistance);
}

// The lower bound is accepted but the upper is not: with lower -1000000, -1000000 passes and
// 1000000 is refused.
double OptionReadBack::ReadOptionDistanceFrom(double lower, double old) {
  return ReadDecimal(kIdcOptParallel, old, lower, true, kLimit, false, kNumDistance);
}

// allowZero only opens the lower bound: the fillet passes true and so takes 0, the circle and
// polygon commands pass false.
double OptionReadBack::ReadOptionRadius(bool allowZero, double old) {
  return ReadDecimal(kIdcOptRadius, old, 0, allowZero, kLimit, false, kNumDistance);
}

double OptionReadBack::ReadOptionAngle(int id, double old) {
  return ReadAngleIn(id, old, -360, false, 360, false);
}

// The reduction comes after the read, so a typed 360 stays in the control and enters the history
// as 360, while the caller gets 0.
double OptionReadBack::ReadOptionOpenAngle(double old) {
  // 360 is taken and stored as 0.
  return GeoNormalizeAngle(ReadAngleIn(kIdcOptOpenAngle, old, 0, true, 360, true));
}

double OptionReadBack::ReadOptionHatchAngle(double lower, double old) {
  return ReadAngleIn(kIdcOptHatchAngle, old, lower, true, 90, true);
}

// Both ends are excluded because the tangent of a shear angle has no finite value at 90 degrees.
double OptionReadBack::ReadOptionShearAngle(double old) {
  return ReadAngleIn(kIdcOptShearAngle, old, -90, false, 90, false);
}

double OptionReadBack::ReadOptionMm(double old) {
  return ReadDecimal(kIdcOptMm, old, 0, true, 1000, true, kNumMm);
}

double OptionReadBack::ReadOptionRatio(double old) {
  return ReadDecimal(kIdcOptRatio, old, 0, false, kLimit, false, kNumMm);
}

// Unlike the other readers this one does not fall back to old. With minimum 2, both "1" and "1001"
// give 2; a count that is too large is not cut to 1000.
int OptionReadBack::ReadOptionCount(int minimum, int old) {
  (void)old;
  const std::string text = bar_.ControlText(kIdcOptCount);
  if (NumCheckInteger(text.c_str()) > 0) {
    const int n = NumAtoi(text.c_str());
    if (minimum <= n && n <= 1000) return n;
  }
  // Spin and field are both set so that they agree with the returned count.
  bar_.SetSpinPosition(kIdcOptCountSpin, minimum);
  bar_.SetControlText(kIdcOptCount, NumText(minimum));
  return minimum;
}

double OptionReadBack::ReadCleanupLength(double old) {
  return ReadDecimal(kIdcOptCleanup, old, 0, true, 5, true, -1);
}

// Y-first plays no part here: the pair is read and shown in stored order. A blank text leaves the
// pair, the control and the history as they are.
void OptionReadBack::ReadLeftRightLines(bool negate, bool swap, double pair[2]) {
  const std::string typed = bar_.ControlText(kIdcOptLeftRight);
  if (Blank(typed)) return;
  std::string text = typed, first, second;
  // The comma decides what a missing second piece means: "500" gives (500, -500) and the control
  // then shows "500,-500", while "500," keeps the stored second value.
  const int comma = StrSplitPair(text, &first, &second);
  double a = pair[0], b = pair[1], v = 0;
  if (NumParseSigned(first.c_str(), &v)) a = v;
  if (NumDecimalInside(second, -kLimit, kLimit, &v)) b = v;
  else if (second.empty() && !comma) b = Negated(a);
  // Negation follows the filling-in of the second value, so "500" with negate gives (-500, 500).
  if (negate) {
    a = Negated(a);
    b = Negated(b);
  }
  if (swap) std::swap(a, b);
  RewriteIfDiffers(kIdcOptLeftRight, typed, NumPairText(a, b));
  AddLeftRightHistory(a, b);
  pair[0] = a;
  pair[1] = b;
}

// Works in display order and exchanges back at the end. With Y-first, a stored (10, 20) is shown
// as "20,10"; typing "30,40" stores (40, 30) and the control keeps "30,40".
void OptionReadBack::ReadOptionPair(bool negate, bool swap, double lower, bool lowerTaken,
                                    double pair[2]) {
  const std::string typed = bar_.ControlText(kIdcOptPair);
  if (Blank(typed)) return;
  std::string text = typed, first, second;
  StrSplitPair(text, &first, &second);
  // An "or", not a toggle: swap together with Y-first still exchanges once.
  const bool exchange = swap || yFirst_;
  // The pieces in display order.
  double a = exchange ? pair[1] : pair[0];
  double b = exchange ? pair[0] : pair[1];
  double v = 0;
  // A refused piece keeps its stored value. With lower 0 and (1, 2) stored, "-5,7" gives (1, 7),
  // and the control is rewritten to match.
  if (Decimal(first, &v) && InRange(v, lower, lowerTaken, kLimit, false)) a = v;
  if (Decimal(second, &v) && InRange(v, lower, lowerTaken, kLimit, false)) b = v;
  if (negate) {
    a = Negated(a);
    b = Negated(b);
  }
  pair[0] = exchange ? b : a;
  pair[1] = exchange ? a : b;
  const std::string out =
      (swap || !yFirst_) ? NumPairText(pair[0], pair[1]) : NumPairText(pair[1], pair[0]);
  RewriteIfDiffers(kIdcOptPair, typed, out);
  // A lower bound of 0 marks sizes, such as rectangle sides or ellipse axes; signed pairs go to
  // the left-right history. Both are recorded in stored order, not display order.
  if (lower == 0) AddXySizeHistory(pair[0], pair[1]);
  else AddLeftRightHistory(pair[0], pair[1]);
}

// Only 0 is refused as a ratio, since it would flatten the figure; negative ratios pass. With
// Y-first, "5,1" stores x = 1 and y = 5.
void OptionReadBack::ReadOptionRatioPair(double* x, double* y) {
  const std::string typed = bar_.ControlText(kIdcOptRatioPair);
  if (Blank(typed)) return;
  std::string text = typed, first, second;
  // As with the left-right pair, the comma matters: "2" sets both ratios to 2, "2," leaves the
  // second one unchanged.
  const int comma = StrSplitPair(text, &first, &second);
  // The values in display order.
  double a = yFirst_ ? *y : *x;
  double b = yFirst_ ? *x : *y;
  double v = 0;
  if (Decimal(first, &v) && v != 0) a = v;
  if (Decimal(second, &v) && v != 0) b = v;
  else if (second.empty() && !comma) b = a;
  *x = yFirst_ ? b : a;
  *y = yFirst_ ? a : b;
  AddXyScaleHistory(*x, *y);
  RewriteIfDiffers(kIdcOptRatioPair, typed, PairText(*x, *y));
}

// ---- the command table ----------------------------------------------------------

void ReadOptionValues(unsigned command, OptionControlTexts& bar, OptionValues& v, int bYFirst) {
  OptionReadBack r(bar, bYFirst);
  // The shown strip takes precedence because one command can appear with different strips, and the
  // strip selects the target field. If the command is not found either, strip stays 0 and readPair
  // reads nothing.
  int strip = bar.CurrentStrip();
  if (strip == 0)
    if (const res::CommandInfo* info = res::FindCommand(command))
      strip = static_cast<int>(info->strip);

  // Control 1631 is shared by several strips, so the strip gives both the target and the range:
  // sizes start at 0, ellipse axes must be above 0, and relative or coordinate pairs may be
  // negative.
  auto readPair = [&] {
    switch (strip) {
      case 417:
        r.ReadOptionPair(false, false, 0, true, v.rectSize);
        break;
      case 418:
        r.ReadOptionPair(false, false, 0, false, v.ellipseAxes);
        break;
      case 438:
      case 514:
        r.ReadOptionPair(false, false, -kLimit, false, v.relativePair);
        break;
      case 586:
        r.ReadOptionPair(false, false, 0, true, v.chamferPair);
        break;
      case 410:
      case 498:
        r.ReadOptionPair(false, false, -kLimit, false, v.coordPoint);
        break;
      default:
        break;
    }
  };

  switch (command) {
    case 32799:
    case 32800:
    case 32806:
    case 32932:
    case 33168:
      // Strip 409 has its own stored pair, so typing there does not disturb linePair. The radius
      // is read only where strip 487 shows it.
      if (strip == 409) {
        r.ReadLeftRightLines(false, false, v.offsetPair);
      } else {
        if (strip == 487) v.cornerRadius = r.ReadOptionDistance(kIdcOptRadius, v.cornerRadius);
        r.ReadLeftRightLines(false, false, v.linePair);
      }
      break;
    case 32804:
    case 32992:
    case 33129:
      v.parallelDistance = r.ReadOptionDistanceFrom(0, v.parallelDistance);
      v.doubleLineWidth = r.ReadOptionDistance(kIdcOptDistance, v.doubleLineWidth);
      break;
    case 32805:
    case 33177:
      v.copyInterval = r.ReadOptionDistance(kIdcOptDistance, v.copyInterval);
      // Minimum 0 here, while the move, rotation and scale copies below require at least 1.
      v.copyCount = r.ReadOptionCount(0, v.copyCount);
      break;
    case 33487:
      v.angleLineLength = r.ReadOptionDistance(kIdcOptDistance, v.angleLineLength);
      break;
    case 32808:
    case 32957:
    case 33164:
    case 33212:
      v.divisionCount = r.ReadOptionCount(2, v.divisionCount);
      break;
    case 32809:
    case 32984:
      v.midLineCount = r.ReadOptionCount(2, v.midLineCount);
      break;
    case 32810:
    case 33199:
      v.tangentAngle = r.ReadOptionAngle(kIdcOptAngle, v.tangentAngle);
      break;
    case 32812:
    case 32813:
    case 32896:
    case 32908:
    case 32909:
      readPair();
      break;
    case 32814:
    case 33180:
      v.polygonRadius = r.ReadOptionRadius(false, v.polygonRadius);
      v.polygonStartAngle = r.ReadOptionAngle(kIdcOptAngle, v.polygonStartAngle);
      v.polygonCorners = r.ReadOptionCount(3, v.polygonCorners);
      break;
    case 32831:
    case 32832:
    case 32833:
    case 32834:
    case 32835:
    case 32933:
    case 33074:
      v.hatchAngle = r.ReadOptionHatchAngle(-90, v.hatchAngle);
      break;
    case 32836:
    case 32837:
      v.circleRadius = r.ReadOptionRadius(false, v.circleRadius);
      v.circleStartAngle = r.ReadOptionAngle(kIdcOptAngle, v.circleStartAngle);
      v.circleOpenAngle = r.ReadOptionOpenAngle(v.circleOpenAngle);
      // The flag is derived from the angle just read and must follow it: 360 is stored as 0 and
      // sets the flag, 90 clears it.
      v.bFullCircle = v.circleOpenAngle == 0 ? 1 : 0;
      break;
    case 32838:
    case 32840:
      v.circleRadius = r.ReadOptionRadius(false, v.circleRadius);
      break;
    case 32845:
    case 32846:
      v.dimensionDistance = r.ReadOptionMm(v.dimensionDistance);
      break;
    case 32852:
    case 32911:
    case 33162:
    case 33163:
      v.dimensionAngle = r.ReadOptionAngle(kIdcOptAngle, v.dimensionAngle);
      break;
    case 32857:
      // The negative lower bound allows signed lengths, unlike the parallel distance above.
      v.stretchLength = r.ReadOptionDistanceFrom(-kLimit, v.stretchLength);
      break;
    case 32861:
      // chamferMethod is not read here; it must already hold the current choice, as its parity
      // decides which controls are read.
      if (v.chamferMethod % 2 == 0) {
        v.chamferAngle = r.ReadOptionOpenAngle(v.chamferAngle);
        v.chamferLength = r.ReadOptionDistance(kIdcOptDistance, v.chamferLength);
      } else {
        r.ReadOptionPair(false, false, 0, true, v.chamferPair);
      }
      break;
    case 32863:
      v.filletRadius = r.ReadOptionRadius(true, v.filletRadius);
      break;
    case 32872:
    case 32873:
    case 32961:
    case 33155:
      v.textAngle = r.ReadOptionAngle(kIdcOptAngle, v.textAngle);
      v.textLineSpacing = r.ReadOptionMm(v.textLineSpacing);
      break;
    case 32894:
    case 32895:
      v.freeMoveAngle = r.ReadOptionAngle(kIdcOptAngle, v.freeMoveAngle);
      r.ReadOptionRatioPair(&v.freeMoveScale[0], &v.freeMoveScale[1]);
      break;
    case 32897:
      r.ReadOptionPair(false, false, -kLimit, false, v.relativePair);
      v.copyCount = r.ReadOptionCount(1, v.copyCount);
      break;
    case 32898:
    case 32899:
      v.rotationAngle = r.ReadOptionAngle(kIdcOptAngle, v.rotationAngle);
      if (command == 32899) v.copyCount = r.ReadOptionCount(1, v.copyCount);
      break;
    case 32900:
    case 32901:
      r.ReadOptionRatioPair(&v.scaleRatio[0], &v.scaleRatio[1]);
      if (command == 32901) v.copyCount = r.ReadOptionCount(1, v.copyCount);
      break;
    case 32906:
      v.moveDistance = r.ReadOptionDistanceFrom(-kLimit, v.moveDistance);
      break;
    case 32918:
    case 32976:
    case 33460:
    case 33461:
    case 33462:
    case 33463:
      v.partAngle = r.ReadOptionAngle(kIdcOptAngle, v.partAngle);
      if (strip == 682) {
        // Strip 682 has one ratio field, which takes positive values only, so the sign is dropped
        // first. With (-2, 3) stored, a refused text shows 2 and both factors become 2.
        const double ratio = r.ReadOptionRatio(std::fabs(v.partRatio[0]));
        v.partRatio[0] = v.partRatio[1] = ratio;
      } else {
        r.ReadOptionRatioPair(&v.partRatio[0], &v.partRatio[1]);
      }
      break;
    case 32922:
    case 32923:
    case 32960:
    case 33095:
      v.textLineSpacing = r.ReadOptionMm(v.textLineSpacing);
      break;
    case 32955:
    case 32956:
      // Reads the axes whatever strip is shown, unlike the commands that go through readPair.
      r.ReadOptionPair(false, false, 0, false, v.ellipseAxes);
      v.ellipseAxisAngle = r.ReadOptionAngle(kIdcOptAxisAngle, v.ellipseAxisAngle);
      v.ellipseStartAngle = r.ReadOptionAngle(kIdcOptAngle, v.ellipseStartAngle);
      v.ellipseOpenAngle = r.ReadOptionOpenAngle(v.ellipseOpenAngle);
      v.bFullEllipse = v.ellipseOpenAngle == 0 ? 1 : 0;
      break;
    case 32962:
    case 32963:
    case 32964:
      v.curveDivision = r.ReadOptionCount(2, v.curveDivision);
      break;
    case 32965:
      // Relies on the three wave controls having consecutive ids, 1651 to 1653, in the order of
      // the array. The initial 0 cannot be typed back in, as this reader wants values above 0.
      for (int i = 0; i < 3; ++i)
        v.wave[i] = r.ReadOptionPositiveDistance(kIdcOptWave1 + i, v.wave[i]);
      break;
    case 32971:
      v.parametricAngle = r.ReadOptionAngle(kIdcOptAngle, v.parametricAngle);
      break;
    case 33076:
      v.shearAngle = r.ReadOptionShearAngle(v.shearAngle);
      break;
    case 33190:
      v.cleanupLength = r.ReadCleanupLength(v.cleanupLength);
      break;
    case 33205:
      v.coordFileFactor = r.ReadOptionRatio(v.coordFileFactor);
      break;
    case 33446:
    case 33447:
      v.slantAngle = r.ReadOptionAngle(kIdcOptAngle, v.slantAngle);
      break;
    case 33469:
    case 33470:
      v.valueEndDistance = r.ReadOptionMm(v.valueEndDistance);
      break;
    // Other commands leave the values, the controls and the histories untouched.
    default:
      break;
  }
}

}  // namespace tv
