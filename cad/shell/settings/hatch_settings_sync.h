#pragma once
// The hatch pattern settings between the profile's copies
// (AppSettings::hatchPatterns, "Displays" "Hatting_Scale") and the settings
// the hatch commands read (the program settings' hatch area).
//
// The pitches reach the profile only through the pattern dialog's
// "既定値に設定(&D)"; the real-size choice goes back before every write.

namespace tv {

class DrawAppSettings;

// The pitches of the nine "Hat#%d" values and "Hatting_Scale" into the
// commands' settings (names, families and brick flags stay the program's).
void HatchSettingsFromProfile(DrawAppSettings& app);
// "Hatting_Scale" back into the profile copy.
void HatchRuntimeSettingsToProfile(DrawAppSettings& app);
// The current pitches into the profile copies of the nine patterns (the
// caller then writes group 24).
void HatchPitchesToProfile(DrawAppSettings& app);

}  // namespace tv
