/*
 * Turns the measured length or sweep of a dimension into the CP932 text shown with it. A length is
 * taken between the effective ends, multiplied by the scale the settings select, and formatted; an
 * angle is formatted as a decimal or as degrees, minutes and seconds. Both then pass through one
 * finishing step for separators and character width. The refresh functions store the result in the
 * record and rebuild its shown text. Nothing is kept between calls: the outcome depends on the
 * record, the settings and, for lengths, the drawing.
 */
#include "cad/annotation/dim_value.h"

#include <cmath>
#include <cstdio>

#include "cad/annotation/dim_geometry.h"
#include "cad/model/draw_doc.h"
#include "cad/model/meas_format.h"
#include "cad/model/record_ops.h"
#include "common/geometry/numfmt.h"

namespace tv {

namespace {

// CP932 signs.
const char kDegreeHalf[] = "\xDF";  // ﾟ
const char kDegreeFull[] = "\x81\x8B";  // °
const char kRadiusHalf[] = "R";
const char kRadiusFull[] = "\x82\x71";  // Ｒ
const char kDiameter[] = "\x83\xD3";  // φ

// The two CP932 lead byte ranges. 0xDF, the half-width degree sign, lies between them and so
// counts as a single byte.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The number settings a dimension value follows: millimetres, with the
// zero cut and the separators of the dimension settings.
MeasSettings DimValueNumberSettings(const DimSettings& s) {
  MeasSettings m;
  m.zeroCut = s.work.ZeroCut != 0;
  m.comma = s.work.Comma;
  return m;
}

std::string FormatLength(const tagFIGDIM* d, const CDrawDoc& doc, int decimals,
                         const DimSettings& s) {
  const double scale = DimValueScale(&d->head, doc, s);
  tagBPOINT e[2];
  DimEffectiveEnds(d, e);
  const double length = GeoDistance(&e[0], &e[1]);
  const std::string text =
      MeasFormatScaled(DimValueNumberSettings(s), decimals, false, length, scale);
  return DimFinishValueText(text, s);
}

void StoreValue(tagFIGDIMCORE* d, const std::string& value) {
  // The value is stored apart from the shown text, which has to be built again after each change.
  d->value = value.empty() ? FigString{} : FigString{value};
  FigDimBuildText(d);
}

}  // namespace

double DimValueScale(const tagFIGHEADS* head, const CDrawDoc& doc, const DimSettings& s) {
  switch (s.Scale) {
    case 1: {
      const int layer = head ? head->layer : doc.m_nCurLayer;
      // Layers are grouped in sixteens: layer 35 gives 35 / 16 = 2. A negative layer can leave a
      // negative remainder, which the next line turns into group 0.
      const int group = (layer / 16) % DOC_LAYER_GROUPS;
      return doc.m_LayerGroups[group < 0 ? 0 : group].scale;
    }
    case 2: {
      const int subfig = head ? head->subfig : doc.m_nCurSubfig;
      return doc.m_Subfigs.At(subfig).scale;  // throws std::invalid_argument outside
    }
    default:
      return doc.m_dCurScale;
  }
}

std::string DimFormatLinearValue(const tagFIGDIM* d, const CDrawDoc& doc, const DimSettings& s) {
  return FormatLength(d, doc, s.DecimalDigits, s);
}

std::string DimFormatAngularValue(const tagFIGANGDIM* d, const DimSettings& s) {
  tagBPOINT e[2];
  DimEffectiveAngularEnds(d, e);
  // Ends that coincide within 0.001 stand for a full turn, not for a sweep of zero.
  const double sweep = GeoPointsNear(&e[0], &e[1], 0.001) ? 360.0 : DimEffectiveArc(d).sweep;
  std::string text;
  if (s.TypeA == 2) {
    // Full-width signs are asked for here just when Kanji is off; with Kanji on,
    // DimFinishValueText widens the half-width ones.
    DimFormatDms(&text, sweep, s.Kanji == 0 && s.Kanji2 != 0);
  } else {
    text = MeasFormatNumber(DimValueNumberSettings(s), s.work.Unders[2], sweep);
    if (s.TypeA == 1) text += DimDegreeSign(s);
  }
  return DimFinishValueText(text, s);
}

void DimFormatDms(std::string* out, double angle, bool fullWidth) {
  double degrees = std::floor(angle);
  double rest = angle - degrees;
  // An angle a hair below a whole degree would otherwise read as 59 minutes 59 seconds: 29.9999999
  // keeps its value as the degrees, which "%g" prints as 30, with 0 minutes and 0 seconds.
  if (1.0 - rest < 1e-6) {
    degrees = angle;
    rest = 0;
  }
  double seconds = rest * 3600.0;
  // Seconds are cut, not rounded, so a value just short of a whole second is pushed over it first:
  // 1835.9999999 becomes 1836.4999999 and yields 30 minutes 36 seconds.
  if (1.0 - (seconds - std::floor(seconds)) < 1e-6) seconds += 0.5;
  const int whole = static_cast<int>(seconds);
  const std::string deg = fullWidth ? "\x81\x8B" : "\xDF";
  const std::string min = fullWidth ? "\x81\x66" : "'";
  *out = NumToStringG(degrees) + deg + std::to_string(whole / 60) + min + std::to_string(whole % 60);
}

std::string DimFinishValueText(const std::string& number, const DimSettings& s) {
  std::string text = number;
  // Done before the widening, which would turn ',' into two other bytes that this test no longer
  // finds. "1,234" becomes "1 234", and the blank stays half-width.
  if (s.work.Comma == 2)
    for (char& c : text)
      if (c == ',') c = ' ';
  if (s.Kanji) text = DimToFullWidth(text);
  return text;
}

std::string DimToFullWidth(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A double-byte character is copied whole, since its second byte may be 0xDF and would be
    // taken for a degree sign. A lead byte at the very end has no partner and is copied as it is.
    if (IsLeadByte(c) && i + 1 < text.size()) {
      out += text[i];
      out += text[++i];
      continue;
    }
    if (c >= '0' && c <= '9') {
      out += '\x82';
      // The full-width digits follow each other from 0x82 0x4F: '5' becomes 0x82 0x54.
      out += static_cast<char>(0x4F + (c - '0'));
      continue;
    }
    switch (c) {
      case '\'':
        out += "\x81\x66";
        break;
      case ',':
        out += "\x81\x43";
        break;
      case '-':
        out += "\x81\x7C";
        break;
      case '.':
        out += "\x81\x44";
        break;
      case 0xDF:
        out += kDegreeFull;
        break;
      default:
        out += static_cast<char>(c);
        break;
    }
  }
  return out;
}

std::string DimRadiusSign(const DimSettings& s) {
  return s.Kanji || s.Kanji2 ? kRadiusFull : kRadiusHalf;
}

std::string DimDiameterSign() { return kDiameter; }

std::string DimDegreeSign(const DimSettings& s) {
  // With Kanji set the half-width sign is returned, because DimFinishValueText converts it
  // afterwards.
  return s.Kanji == 0 && s.Kanji2 ? kDegreeFull : kDegreeHalf;
}

void DimRefreshLinearValue(tagFIGDIM* d, const CDrawDoc& doc, const DimSettings& s) {
  if (d->textKind == DIM_TEXT_NONE || d->dimKind == DIM_ARROW_LINE) return;
  const bool radial = d->dimKind == DIM_RADIUS || d->dimKind == DIM_DIAMETER;
  // Radius and diameter values have their own number of decimals, Unders[0], where
  // DimFormatLinearValue uses DecimalDigits for whatever record it gets.
  StoreValue(d, FormatLength(d, doc, radial ? s.work.Unders[0] : s.DecimalDigits, s));
}

void DimRefreshAngularValue(tagFIGANGDIM* d, const DimSettings& s) {
  if (d->textKind == DIM_TEXT_NONE || d->dimKind != DIM_ANGULAR) return;
  StoreValue(d, DimFormatAngularValue(d, s));
}

}  // namespace tv
