/*
 * Copies the working settings block to the user's block and back as a whole, and range-checks
 * arrow values, refusing NaN too.
 */
#include "cad/annotation/dim_settings.h"

namespace tv {

void DimSettingsTakeUserCopy(DimSettings& s) { s.user = s.work; }

void DimSettingsRestoreUserCopy(DimSettings& s) { s.work = s.user; }

bool DimArrowLengthValid(double length) { return length > 0 && length <= 100; }

bool DimArrowAngleValid(double angle) { return angle > 0 && angle < 90; }

bool DimArrowFactorValid(double factor) { return factor > 0 && factor <= 100; }

}  // namespace tv
