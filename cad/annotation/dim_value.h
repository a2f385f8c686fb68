#pragma once
// The value texts of dimensions: the scale a value is computed with, linear
// and angular values with the digits, separators, units and character width
// of the dimension settings handed in.  Texts are CP932.

#include <string>

#include "cad/engine/dim_settings_data.h"
#include "cad/model/dim_records.h"

namespace tv {

class CDrawDoc;

// The scale by the setting `Scale`: 0 the drawing's current scale; 1 the
// scale of the layer group of the record's layer (the current group when
// head is null); 2 the scale of the record's partial drawing (the current
// one when head is null).  A partial drawing outside the store throws
// std::invalid_argument naming the index.
double DimValueScale(const tagFIGHEADS* head, const CDrawDoc& doc, const DimSettings& s);

// The distance between the effective ends times the scale, in the length
// unit, with DecimalDigits decimals rounded half up, zero cut and
// separators; finished by DimFinishValueText.  Throws as DimValueScale.
std::string DimFormatLinearValue(const tagFIGDIM* d, const CDrawDoc& doc, const DimSettings& s);
// The sweep of the effective arc (360 when the ends coincide), by TypeA
// with Unders[2] decimals; finished by DimFinishValueText.
std::string DimFormatAngularValue(const tagFIGANGDIM* d, const DimSettings& s);
// Degrees, minutes and seconds: "%gﾟ%d'%d", full-width "%g°%d’%d".
void DimFormatDms(std::string* out, double angle, bool fullWidth);
// Comma 2 turns ',' into blanks; Kanji converts to full width.
std::string DimFinishValueText(const std::string& number, const DimSettings& s);
// Character by character: digits, ',', '-', '.', '\'' and 'ﾟ' become their
// full-width forms; everything else stays.
std::string DimToFullWidth(const std::string& text);

// The signs as the settings draw them: "R" or "Ｒ" (Kanji or Kanji2), "φ",
// and the degree sign after a decimal angle ("ﾟ", "°" with Kanji2 alone).
std::string DimRadiusSign(const DimSettings& s);
std::string DimDiameterSign();
std::string DimDegreeSign(const DimSettings& s);

// The record's value formatted again and its shown text rebuilt (a record
// without a value text is left alone).  Linear throws as DimValueScale.
void DimRefreshLinearValue(tagFIGDIM* d, const CDrawDoc& doc, const DimSettings& s);
void DimRefreshAngularValue(tagFIGANGDIM* d, const DimSettings& s);

}  // namespace tv
