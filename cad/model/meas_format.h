#pragma once
// Lengths, coordinates, angles and areas as the program shows them: the
// value times the drawing scale in the chosen length unit, printed with a
// number of decimals, rounded half up (or cut), stripped of trailing zeros
// and given thousands separators as the number settings say; areas also in
// square metres and tsubo; and the reverse, a typed length in paper
// millimetres.  Texts are CP932 and of any length.
//
// Rounding works on the value's shortest exact decimal form (the digits
// that read back as the same double), once: 0.1496 at one decimal is 0.1,
// 0.15 is 0.2 and -0.05 is -0.1 (half away from zero).

#include <string>

namespace tv {

class CDrawDoc;

// The number settings the read-outs follow.  The program's own set is a
// part of its settings (ProgramSettings::meas), which the measuring option
// bars and the significant-digits dialog change; the dimension values make
// theirs from the dimension settings.  Every function below that formats
// or reads a number takes the set it follows.
struct MeasSettings {
  // 0 mm, 1 cm, 2 m, 3 km: the unit of the drawing the numbers are for.  It
  // is the drawing's (CDrawDoc::m_nLengthUnit, set by the unit dialog and
  // kept in the file): a command takes it from its drawing before it reads
  // or writes a number.
  int lengthUnit = 0;
  int measureUnit = 0;  // 0 the length unit, n > 0 unit n - 1
  int lengthDecimals = 3;  // coordinates and distances
  int angleDecimals = 4;
  int areaDecimals = 2;
  bool areaTruncate = false;  // "面積の有効桁以下を切捨てる"
  bool tsubo = false;  // "面積を坪表示する"
  bool zeroCut = true;  // trailing zeros after the point removed
  int comma = 0;  // not 0: thousands separators; parsing removes ','
  // Running area totals and the last measured area, in square metres and
  // tsubo.
  double totalM2 = 0;
  double totalTsubo = 0;
  double lastAreaM2 = 0;
  double lastAreaTsubo = 0;
};

// Millimetres per unit: 1, 10, 1000, 1000000 (unit 0 outside 0-3).
double MeasUnitFactor(int unit);
// A value below 0.000001 in magnitude loses its sign; then it is divided
// by the length unit's factor.
double MeasMmToUnit(const MeasSettings& m, double value);
// A length typed in the length unit as paper millimetres: divided by the
// document scale (unless 0), times the unit's factor.
double UnitToDrawingLength(const MeasSettings& m, const CDrawDoc& doc, double value);
// The printf format for N decimals ("%.Nf").
std::string MeasFixedFormatSpec(int decimals);
// Drops the last character of a decimal text and rounds the rest half up
// on its digits (away from zero for negatives); a trailing '.' goes.
void MeasRoundLastDigit(std::string& text);
// With a '.', trailing '0' characters and then a trailing '.' go; the
// first character stays.
void MeasTrimZeros(std::string& text);
// bTrim: MeasTrimZeros; then thousands separators when Comma is on.
void MeasApplyNumberSettings(const MeasSettings& m, std::string& text, bool bTrim);
// The decimal text of value rounded half up (or, bTruncate, cut toward
// zero) at `decimals` places, without a trailing '.'.
std::string MeasRoundDecimal(double value, int decimals, bool bTruncate);
// value x scale in the length unit with N decimals, then the number
// settings with ZeroCut.
std::string MeasFormatScaled(const MeasSettings& m, int decimals, bool bTruncate, double value,
                             double scale);
// As MeasFormatScaled, never cut, always trimmed, no separators.
std::string MeasFormatScaledTrim(const MeasSettings& m, int decimals, double value, double scale);
// The measuring unit override minus 1 when set, else the length unit.
int MeasEffectiveUnit(const MeasSettings& m);
// A length with the document scale.
std::string FormatLength(const MeasSettings& m, const CDrawDoc& doc, double value, bool bTruncate,
                         int decimals);
// A coordinate: value x document scale in the effective unit with the
// length decimals, then the number settings with ZeroCut.
std::string FormatCoordinate(const MeasSettings& m, const CDrawDoc& doc, double value);
// A plain number (angles): N decimals, then the number settings.
std::string MeasFormatNumber(const MeasSettings& m, int decimals, double value);
// The leading decimal number of a text (0 when none), ',' removed first
// when Comma is on.
double MeasParseNumber(const MeasSettings& m, std::string text);

// The area read-out of an area in paper square millimetres: "面積", the
// label, the area in the current unit squared and "/" (unless the unit is
// m), the square metres with "㎡", and with tsubo on "/" and the tsubo
// with "坪".  *m2Text and *tsuboText (when given) receive the two value
// texts with their units (*tsuboText empty with tsubo off).  The last
// area (m² and tsubo) is kept for FormatAreaTotal.
std::string FormatArea(MeasSettings& m, const CDrawDoc& doc, double area, const std::string& label,
                       std::string* m2Text, std::string* tsuboText);
// Adds the last area to the running totals; from the second area of a
// series (the total differs from currentAreaText) the line
// "\r\n累計=<total>㎡" (with tsubo on "/<total>坪"); else empty.
std::string FormatAreaTotal(MeasSettings& m, const std::string& currentAreaText,
                            std::string* totalText, std::string* tsuboTotalText);
// Zero totals (the CLR button, an area command beginning).
void MeasResetAreaTotals(MeasSettings& m);

}  // namespace tv
