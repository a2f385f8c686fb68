#pragma once
// The part settings between the profile's copies (AppSettings::papers
// "Part_…", "Jws_Color", "Jws_Wide"; displays "Fig_Drag") and the settings
// the part commands read (the program's part settings, DrawAppSettings::
// program.part).
//
// The placement values are written as their own group at exit; the pen map
// goes back with group 26 when "JWS属性" closes with OK.

namespace tv {

class DrawAppSettings;

// Everything the part commands read, from the profile copies (start-up).
// Values out of range keep the program's defaults.
void PartSettingsFromProfile(DrawAppSettings& app);
// "Fig_Drag" alone (after the drag display settings were written).
void PartFigureDragFromProfile(DrawAppSettings& app);
// The placement values into the profile copies (the caller then writes
// kGroupPartPlacement).
void PartPlacementToProfile(DrawAppSettings& app);
// The pen map into "Jws_Color" / "Jws_Wide" (the caller then writes group
// 26).
void PartPenMapToProfile(DrawAppSettings& app);

}  // namespace tv
