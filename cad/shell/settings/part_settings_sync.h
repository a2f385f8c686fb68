#pragma once
// The part settings between the profile's copies (AppSettings::papers
// "Part_…", "Jws_Color", "Jws_Wide"; displays "Fig_Drag") and the settings
// the part commands read (g_Part…, g_JwsPenMap, g_PartFigureDrag).
//
// The placement values are written as their own group at exit; the pen map
// goes back with group 26 when "JWS属性" closes with OK.

namespace tv {

class DrawAppSettings;

// Everything the part commands read, from the profile copies (start-up).
// Values out of range keep the program's defaults.
void PartSettingsFromProfile(const DrawAppSettings& app);
// "Fig_Drag" alone (after the drag display settings were written).
void PartFigureDragFromProfile(const DrawAppSettings& app);
// The placement values into the profile copies (the caller then writes
// kGroupPartPlacement).
void PartPlacementToProfile(DrawAppSettings& app);
// g_JwsPenMap into "Jws_Color" / "Jws_Wide" (the caller then writes group
// 26).
void PartPenMapToProfile(DrawAppSettings& app);

}  // namespace tv
