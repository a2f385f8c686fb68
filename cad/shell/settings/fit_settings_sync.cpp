/*
 * Moves the fitting settings between the profile's two arrays, Fit_Size and Fit_Mode, and the
 * named fields of app.program.Fit. Loading checks each entry by itself, so one bad value does not
 * affect the others. Saving writes the fields back without checks. The array positions are the
 * only link between the two directions.
 */
#include "cad/shell/settings/fit_settings_sync.h"

#include <cmath>

#include "cad/parts/fit_draw.h"
#include "cad/shell/settings/app_settings.h"

namespace tv {

namespace {

// The lengths of the settings dialogs: 0 < v < 1000000 (the distance may
// be 0); the angle any finite value.
void Length(double v, double* out, bool zeroAllowed = false) {
  // A rejected value leaves *out untouched, so the field keeps what it held. A depth of 0 is
  // ignored while a distance of 0 is taken; 1000000 itself is too large for both.
  if (std::isfinite(v) && (zeroAllowed ? v >= 0 : v > 0) && v < 1000000) *out = v;
}

// last is inclusive: with last = 4 the values 0 to 4 are stored, and 5 or -1 leaves the field as
// it was.
void Index(int v, int last, int* out) {
  if (v >= 0 && v <= last) *out = v;
}

}  // namespace

void FitSettingsFromProfile(DrawAppSettings& app) {
  const auto& p = app.values.papers;
  FitSettings& f = app.program.Fit;
  Length(p.Fit_Size[0], &f.depth);
  Length(p.Fit_Size[1], &f.frameWidth);
  Length(p.Fit_Size[2], &f.innerWidth);
  Length(p.Fit_Size[3], &f.distance, true);
  Length(p.Fit_Size[4], &f.innerProjection);
  Length(p.Fit_Size[5], &f.outerProjection);
  Length(p.Fit_Size[6], &f.elevWidth);
  Length(p.Fit_Size[7], &f.elevHeight);
  // Both ends are allowed, so -360 and 360 are taken and 361 is ignored.
  if (std::isfinite(p.Fit_Size[8]) && std::fabs(p.Fit_Size[8]) <= 360) f.elevAngle = p.Fit_Size[8];
  const int* m = p.Fit_Mode;
  Index(m[0], 1, &f.innerByMouse);
  Index(m[1], 1, &f.distanceByMouse);
  Index(m[2], 1, &f.twoPoint);
  Index(m[3], 4, &f.core);
  Index(m[4], 2, &f.basePoint);
  Index(m[5], 1, &f.flip);
  Index(m[6], 1, &f.leftRight);
  Index(m[7], 2, &f.elevMode);
  Index(m[8], 4, &f.elevBaseX);
  Index(m[9], 4, &f.elevBaseY);
  Index(m[10], 1, &f.elevUpDown);
  Index(m[11], 1, &f.elevLeftRight);
}

void FitSettingsToProfile(DrawAppSettings& app) {
  auto& p = app.values.papers;
  const FitSettings& f = app.program.Fit;
  // The order here must match the indices read in FitSettingsFromProfile, for example f.distance
  // at 3 and f.elevAngle at 8. A change on one side alone would load values into the wrong fields.
  // The same holds for modes below.
  const double sizes[9] = {f.depth,           f.frameWidth,      f.innerWidth,
                           f.distance,        f.innerProjection, f.outerProjection,
                           f.elevWidth,       f.elevHeight,      f.elevAngle};
  for (int i = 0; i < 9; ++i) p.Fit_Size[i] = sizes[i];
  const int modes[12] = {f.innerByMouse, f.distanceByMouse, f.twoPoint,  f.core,
                         f.basePoint,    f.flip,            f.leftRight, f.elevMode,
                         f.elevBaseX,    f.elevBaseY,       f.elevUpDown, f.elevLeftRight};
  for (int i = 0; i < 12; ++i) p.Fit_Mode[i] = modes[i];
}

}  // namespace tv
