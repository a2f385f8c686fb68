/*
 * Turns measured values into display text and typed text back into numbers. A value is scaled,
 * divided into its unit, rounded as decimal digits by MeasRoundDecimal, and last trimmed and given
 * separators. Rounding on text keeps binary fractions from shifting a half. The area functions
 * share state in MeasSettings: FormatArea leaves the last area there, FormatAreaTotal adds it to
 * the totals, and MeasResetAreaTotals must run before a new series.
 */
#include "cad/model/meas_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cad/model/draw_doc.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"

namespace tv {

namespace {

constexpr double kUnitFactors[4] = {1, 10, 1000, 1000000};
const char kAreaWord[] = "\x96\xca\x90\xcf";  // 面積
const char kSquareMetre[] = "\x87\x75";  // ㎡
const char kTsubo[] = "\x92\xd8";  // 坪
const char kTotalWord[] = "\x97\xdd\x8c\x76";  // 累計

// The shortest fixed-point text that reads back as v ("-0.0001", "1234.5",
// "100"); "0" for NaN and infinities.
std::string ShortestFixed(double v) {
  if (!std::isfinite(v)) return "0";
  // A double's fixed form has at most 309 integer digits or 324 + 17
  // fraction digits.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

// Adds one unit to the last digit of a decimal text (digits and an
// optional '.', after an optional '-'), carrying to the left.
void IncrementLastDigit(std::string& t) {
  const std::size_t first = (!t.empty() && t[0] == '-') ? 1 : 0;
  std::size_t i = t.size();
  while (i > first) {
    --i;
    if (t[i] == '.') continue;
    if (t[i] == '9') {
      t[i] = '0';
      continue;
    }
    ++t[i];
    return;
  }
  // Reached only when every digit was 9 and has become 0, so a new leading 1 goes in after any
  // sign: "-9.9" turns to "-0.0" and then "-10.0".
  t.insert(first, 1, '1');
}

std::string WithApply(const MeasSettings& m, std::string t, bool bTrim) {
  MeasApplyNumberSettings(m, t, bTrim);
  return t;
}

}  // namespace

double MeasUnitFactor(int unit) { return unit >= 0 && unit < 4 ? kUnitFactors[unit] : 1.0; }

double MeasMmToUnit(const MeasSettings& m, double value) {
  if (std::fabs(value) < 0.000001) value = std::fabs(value);
  const int unit = m.lengthUnit;
  if (unit != 0) value /= MeasUnitFactor(unit);
  return value;
}

// The inverse of the scaling done for display: 5 typed in metres at scale 100 gives 5 / 100 x 1000
// = 50 mm on paper.
double UnitToDrawingLength(const MeasSettings& m, const CDrawDoc& doc, double value) {
  if (doc.m_dDisplayScale != 0) value /= doc.m_dDisplayScale;
  return value * MeasUnitFactor(m.lengthUnit);
}

std::string MeasFixedFormatSpec(int decimals) { return "%." + std::to_string(decimals) + "f"; }

void MeasRoundLastDigit(std::string& text) {
  if (text.empty()) return;
  const char last = text.back();
  text.pop_back();
  // The carry can run through the point: "12.96" loses its 6, and "12.9" becomes "13.0".
  if (last >= '5' && last <= '9') IncrementLastDigit(text);
  if (!text.empty() && text.back() == '.') text.pop_back();
}

void MeasTrimZeros(std::string& text) {
  // Without this test the zeros of a whole number would go as well, making "100" into "1".
  if (text.find('.') == std::string::npos) return;
  while (text.size() > 1 && text.back() == '0') text.pop_back();
  if (text.size() > 1 && text.back() == '.') text.pop_back();
}

void MeasApplyNumberSettings(const MeasSettings& m, std::string& text, bool bTrim) {
  // Trimming comes first so that the separators are placed in the final digits.
  if (bTrim) MeasTrimZeros(text);
  if (m.comma == 0) return;
  // The separators are inserted in place, so the buffer has room for one per three characters plus
  // the terminator.
  std::vector<char> buf(text.size() + text.size() / 3 + 8, '\0');
  std::copy(text.begin(), text.end(), buf.begin());
  NumInsertThousandsSeparators(buf.data(), buf.size());
  text.assign(buf.data());
}

std::string MeasRoundDecimal(double value, int decimals, bool bTruncate) {
  if (decimals < 0) decimals = 0;
  std::string t = ShortestFixed(value);
  std::size_t dot = t.find('.');
  if (dot == std::string::npos) {
    dot = t.size();
    t += '.';
  }
  // Pad to decimals + 1 places, then cut or round the last one off.
  const std::size_t want = dot + 1 + static_cast<std::size_t>(decimals) + 1;
  if (t.size() < want) t.append(want - t.size(), '0');
  // The digit at want - 1 is the first one dropped and alone decides the rounding. For 9.996 at
  // two decimals it is the 6, so "9.99" is raised to "10.00".
  const bool roundUp = !bTruncate && t[want - 1] >= '5';
  t.resize(want - 1);
  if (roundUp) IncrementLastDigit(t);
  // With no decimals the cut leaves a bare point: 2.5 becomes "2.", then "3." and finally "3".
  if (t.back() == '.') t.pop_back();
  // A value that rounds to zero shows no sign.
  if (t[0] == '-' && t.find_first_not_of("0.", 1) == std::string::npos) t.erase(0, 1);
  return t;
}

std::string MeasFormatScaled(const MeasSettings& m, int decimals, bool bTruncate, double value,
                             double scale) {
  const double v = MeasMmToUnit(m, value * scale);
  return WithApply(m, MeasRoundDecimal(v, decimals, bTruncate), m.zeroCut);
}

std::string MeasFormatScaledTrim(const MeasSettings& m, int decimals, double value, double scale) {
  std::string t = MeasRoundDecimal(MeasMmToUnit(m, value * scale), decimals, false);
  MeasTrimZeros(t);
  return t;
}

int MeasEffectiveUnit(const MeasSettings& m) {
  return m.measureUnit > 0 ? m.measureUnit - 1 : m.lengthUnit;
}

std::string FormatLength(const MeasSettings& m, const CDrawDoc& doc, double value, bool bTruncate,
                         int decimals) {
  return MeasFormatScaled(m, decimals, bTruncate, value, doc.m_dDisplayScale);
}

std::string FormatCoordinate(const MeasSettings& m, const CDrawDoc& doc, double value) {
  // The division is done here because MeasMmToUnit looks only at lengthUnit and would ignore a
  // measuring unit override.
  const double v = value * doc.m_dDisplayScale / MeasUnitFactor(MeasEffectiveUnit(m));
  return WithApply(m, MeasRoundDecimal(v, m.lengthDecimals, false), m.zeroCut);
}

std::string MeasFormatNumber(const MeasSettings& m, int decimals, double value) {
  return WithApply(m, MeasRoundDecimal(value, decimals, false), m.zeroCut);
}

double MeasParseNumber(const MeasSettings& m, std::string text) {
  // Parsing would otherwise stop at the first separator and read "1,234.5" as 1.
  if (m.comma != 0) std::erase(text, ',');
  return NumAtof(text.c_str());
}

std::string FormatArea(MeasSettings& s, const CDrawDoc& doc, double area, const std::string& label,
                       std::string* m2Text, std::string* tsuboText) {
  const double scale = doc.m_dDisplayScale;
  const int n = s.areaDecimals;
  const bool cut = s.areaTruncate;
  std::string result = kAreaWord + label;
  if (s.lengthUnit != 2)
    result += MeasFormatScaled(s, n, cut, MeasMmToUnit(s, area * scale), scale) + "/";
  // Square metres and tsubo in m, the unit restored afterwards.
  const int unit = s.lengthUnit;
  // The formatting helpers take the unit from the settings, so it is switched for the two
  // metre-based figures and must be put back before returning.
  s.lengthUnit = 2;
  const std::string m2 = MeasFormatScaled(s, n, cut, MeasMmToUnit(s, area * scale), scale);
  // The area is read back from its rounded text, so the totals add up the figures shown: 0.125 at
  // two decimals counts as 0.13.
  s.lastAreaM2 = MeasParseNumber(s, m2);
  result += m2 + kSquareMetre;
  if (m2Text) *m2Text = m2 + kSquareMetre;
  if (tsuboText) tsuboText->clear();
  const std::string tsubo =
      MeasFormatScaled(s, n, cut, MeasMmToUnit(s, area * scale) * 0.3025, scale);
  // Kept even when tsubo display is off, so the tsubo total is still complete if the display is
  // turned on during a series.
  s.lastAreaTsubo = MeasParseNumber(s, tsubo);
  s.lengthUnit = unit;
  if (s.tsubo) {
    if (tsuboText) *tsuboText = tsubo + kTsubo;
    result += "/" + tsubo + kTsubo;
  }
  return result;
}

std::string FormatAreaTotal(MeasSettings& s, const std::string& currentAreaText,
                            std::string* totalText, std::string* tsuboTotalText) {
  if (totalText) totalText->clear();
  if (tsuboTotalText) tsuboTotalText->clear();
  // Each call adds the last area again, so call this once after each FormatArea.
  s.totalM2 += s.lastAreaM2;
  s.totalTsubo += s.lastAreaTsubo;
  const std::string total = MeasFormatNumber(s, s.areaDecimals, s.totalM2) + kSquareMetre;
  // After the first area the total reads the same as the area itself, so nothing is returned and
  // both output texts stay empty. The comparison includes the unit sign, so the caller's text must
  // carry it, as m2Text does.
  if (total == currentAreaText) return {};
  std::string result = std::string("\r\n") + kTotalWord + "=" + total;
  if (totalText) *totalText = total;
  if (s.tsubo) {
    const std::string t = MeasFormatNumber(s, s.areaDecimals, s.totalTsubo) + kTsubo;
    if (tsuboTotalText) *tsuboTotalText = t;
    result += "/" + t;
  }
  return result;
}

// The last area is left as it is, so a FormatAreaTotal call made before the next FormatArea would
// add the old area to the new series.
void MeasResetAreaTotals(MeasSettings& m) {
  m.totalM2 = 0;
  m.totalTsubo = 0;
}

}  // namespace tv
