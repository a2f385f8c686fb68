#pragma once
// The rules over the dimension, leader and balloon settings every dimension
// command reads (the data: cad/engine/dim_settings_data.h; the program's set
// is ProgramSettings::dim, loaded from the profile and written back by the
// shell).  A block of them is kept twice: the working values (read by the
// commands, replaced by a drawing that brings its own) and the user's copy,
// which new and opened drawings go back to.
//
// Lengths are paper millimetres.

#include "cad/engine/dim_settings_data.h"

namespace tv {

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
