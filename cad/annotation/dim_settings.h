#pragma once
// The dimension, leader and balloon settings every dimension command reads:
// one set for the program run.  The shell loads them from the profile
// (AppSettings::dimensions) and writes them back; this module only holds
// them.  A block of them is kept twice: the working values (read by the
// commands, replaced by a drawing that brings its own) and the user's copy,
// which new and opened drawings go back to.
//
// Lengths are paper millimetres.

#include "cad/engine/dim_settings_data.h"

namespace tv {

// The program's settings.
DimSettings& DimConfig();

// The user's copy taken from the working values (after the load and after
// the dimension groups are written).
void DimSettingsTakeUserCopy(DimSettings& s);
// The working values back from the user's copy (a drawing created, or
// opened from any format but JWC).
void DimSettingsRestoreUserCopy(DimSettings& s);

// Range checks of the settings' editors and loaders.
bool DimArrowLengthValid(double length);  // 0 < L <= 100
bool DimArrowAngleValid(double angle);  // 0 < a < 90
bool DimArrowFactorValid(double factor);  // 0 < f <= 100

}  // namespace tv
