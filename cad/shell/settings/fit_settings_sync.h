#pragma once
// The fitting settings between the profile's copies (AppSettings::papers
// "Fit_Size", "Fit_Mode") and the settings the fitting commands read
// (the program's, DrawAppSettings::program.Fit): read at start-up, written
// as their own group at exit.

namespace tv {

class DrawAppSettings;

// The fitting settings from the profile copies; a value out of its range
// keeps the program's default.
void FitSettingsFromProfile(DrawAppSettings& app);
// The fitting settings into the profile copies (the caller then writes kGroupFitting).
void FitSettingsToProfile(DrawAppSettings& app);

}  // namespace tv
