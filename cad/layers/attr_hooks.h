#pragma once
// The layers code's answers to hooks of other subsystems: the attribute
// commands' option-bar strips (519 group, 520 take, 521 change), whose
// check boxes and radio buttons edit the attribute command settings
// (ProgramSettings::attrCommands), and the points' own colour and layer given to a point a
// drawing command made.
#include "cad/layers/attr_engine.h"

namespace tv {

struct OptionValues;
class CDrawDoc;

inline constexpr int kAttrStripGroup = 519;
inline constexpr int kAttrStripTake = 520;
inline constexpr int kAttrStripChange = 521;

// Before one of the three strips is built: the bar's values show the
// settings (the settings are the store; the bar's copy only mirrors them).
void AttrSettingsToOptionValues(const AttrCommandSettings& s, OptionValues& v);

// A control of the strip shown changed its check: the settings follow it
// (a change-flag or take-flag bit, or the group mode of the checked group
// radio button).  False when the control edits no setting.
bool AttrSettingsFromControl(int strip, int controlId, bool checked, AttrCommandSettings& s);

// The figure-kind row of points in the document's figure-kind attributes.
inline constexpr int FIGKIND_POINT = 2;

// The point at index takes the points' own colour and layer (the
// document's figure-kind row of points), as FigApplyKindAttrs says; an
// index outside the store is ignored.
void ApplyPointKindAttrs(AttributeEngine& engine, CDrawDoc& doc, int index);

}  // namespace tv
