/*
 * Copies the dimension settings between the profile's values and the ones in app.program.dim. On
 * the way to the commands, the full load sets the option-bar values, records them in
 * app.dimBarGiven and then runs the sheet load, which also takes the scales and rebuilds the arrow
 * shape. On the way back, only option-bar values that differ from that record are written, so the
 * full load has to come first.
 */
#include "cad/shell/settings/dim_settings_sync.h"

#include <algorithm>

#include "cad/annotation/dim_geometry.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/shell/settings/app_settings.h"

namespace tv {

namespace {

// Both blocks go through this one conversion; LengthAngle is split here, [0] into the arrow length
// and [1] into the arrow angle.
DimUserValues FromBlock(const DimSettingsBlock& b) {
  DimUserValues v;
  v.Gap = b.Gap;
  std::copy(b.Length, b.Length + 3, v.Length);
  v.ArrowLength = b.LengthAngle[0];
  v.ArrowAngle = b.LengthAngle[1];
  v.TypeR = b.TypeR;
  v.Comma = b.Comma;
  v.ZeroCut = b.ZeroCut;
  std::copy(b.Arrow_Type, b.Arrow_Type + 7, v.Arrow_Type);
  std::copy(b.Unders, b.Unders + 3, v.Unders);
  return v;
}

template <class T>
void TakeChanged(T& profile, T& given, const T& command) {
  // The command value is compared with what was last given, not with the profile. Given 3, profile
  // edited to 5, command still 3: the 5 stays. Command now 4: profile and given both become 4.
  if (command != given) profile = given = command;
}

}  // namespace

void DimSheetSettingsFromProfile(DrawAppSettings& app) {
  const AppSettings::DimensionsSection& p = app.values.dimensions;
  DimSettings& s = app.program.dim;
  s.Make = p.Make;
  s.Make_Label = p.Make_Label;
  s.Make_Balloon = p.Make_Balloon;
  s.Extend = p.Extend;
  s.work = FromBlock(p.block);
  // The user copy comes from the snapshot, not from p.block, so it can differ from the working
  // values set just above.
  s.user = FromBlock(app.dimSnapshot);
  s.LengthTail[0] = p.LengthTail[0];
  s.LengthTail[1] = p.LengthTail[1];
  s.Length_Fix = p.Length_Fix;
  s.LengthAngleMode = p.LengthAngleMode;
  std::copy(p.Arrow_Factor.begin(), p.Arrow_Factor.end(), s.Arrow_Factor.begin());
  s.UpLeft = p.UpLeft;
  s.Kanji = p.Kanji;
  s.Kanji2 = p.Kanji2;
  s.TypeA = p.TypeA;
  DimScaleSettingsFromProfile(app);
  s.Text_L = p.Text_L;
  s.Length_L = p.Length_L;
  s.LengthX_L = p.LengthX_L;
  s.Balloon = p.Balloon;
  s.LR = p.LR;
  s.XY = p.XY;
  ArrowRebuildUserShape(s);
}

void DimScaleSettingsFromProfile(DrawAppSettings& app) {
  app.program.dim.Scale = app.values.dimensions.Scale;
  app.program.dim.Write_Scale = app.values.papers.Write_Scale;
}

void DimSettingsFromProfile(DrawAppSettings& app) {
  const AppSettings::DimensionsSection& p = app.values.dimensions;
  DimSettings& s = app.program.dim;
  s.Format = p.Format;
  s.Type2[0] = p.Type2[0];
  s.Type2[1] = p.Type2[1];
  s.Length_T = p.Length_T;
  s.Length_D = p.Length_D;
  // A value set on the profile copy directly stays unless a command
  // changes it again.
  app.dimBarGiven = {s.Format, {s.Type2[0], s.Type2[1]}, s.Length_T, s.Length_D};
  DimSheetSettingsFromProfile(app);
}

void DimRuntimeSettingsToProfile(DrawAppSettings& app) {
  AppSettings::DimensionsSection& p = app.values.dimensions;
  const DimSettings& s = app.program.dim;
  DimOptionBarValues& given = app.dimBarGiven;
  TakeChanged(p.Format, given.Format, s.Format);
  TakeChanged(p.Type2[0], given.Type2[0], s.Type2[0]);
  TakeChanged(p.Type2[1], given.Type2[1], s.Type2[1]);
  TakeChanged(p.Length_T, given.Length_T, s.Length_T);
  TakeChanged(p.Length_D, given.Length_D, s.Length_D);
}

}  // namespace tv
