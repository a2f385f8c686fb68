#include "cad/shell/settings/dim_settings_sync.h"

#include <algorithm>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/dim_settings.h"
#include "cad/shell/settings/app_settings.h"

namespace tv {

namespace {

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

// The option-bar values as the profile copies last gave them: only those
// the commands changed since go back (a value set on the profile copy
// directly stays).
struct RuntimeValues {
  int Format = DimSettings{}.Format;
  int Type2[2] = {DimSettings{}.Type2[0], DimSettings{}.Type2[1]};
  double Length_T = DimSettings{}.Length_T;
  double Length_D = DimSettings{}.Length_D;
};
RuntimeValues g_Given;

template <class T>
void TakeChanged(T& profile, T& given, const T& command) {
  if (command != given) profile = given = command;
}

}  // namespace

void DimSheetSettingsFromProfile(const DrawAppSettings& app) {
  const AppSettings::DimensionsSection& p = app.values.dimensions;
  DimSettings& s = DimConfig();
  s.Make = p.Make;
  s.Make_Label = p.Make_Label;
  s.Make_Balloon = p.Make_Balloon;
  s.Extend = p.Extend;
  s.work = FromBlock(p.block);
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
  ArrowRebuildUserShape(DimConfig());
}

void DimScaleSettingsFromProfile(const DrawAppSettings& app) {
  DimConfig().Scale = app.values.dimensions.Scale;
  DimConfig().Write_Scale = app.values.papers.Write_Scale;
}

void DimSettingsFromProfile(const DrawAppSettings& app) {
  const AppSettings::DimensionsSection& p = app.values.dimensions;
  DimSettings& s = DimConfig();
  s.Format = p.Format;
  s.Type2[0] = p.Type2[0];
  s.Type2[1] = p.Type2[1];
  s.Length_T = p.Length_T;
  s.Length_D = p.Length_D;
  g_Given = {s.Format, {s.Type2[0], s.Type2[1]}, s.Length_T, s.Length_D};
  DimSheetSettingsFromProfile(app);
}

void DimRuntimeSettingsToProfile(DrawAppSettings& app) {
  AppSettings::DimensionsSection& p = app.values.dimensions;
  const DimSettings& s = DimConfig();
  TakeChanged(p.Format, g_Given.Format, s.Format);
  TakeChanged(p.Type2[0], g_Given.Type2[0], s.Type2[0]);
  TakeChanged(p.Type2[1], g_Given.Type2[1], s.Type2[1]);
  TakeChanged(p.Length_T, g_Given.Length_T, s.Length_T);
  TakeChanged(p.Length_D, g_Given.Length_D, s.Length_D);
}

}  // namespace tv
