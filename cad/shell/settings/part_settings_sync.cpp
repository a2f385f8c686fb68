#include "cad/shell/settings/part_settings_sync.h"

#include <cmath>

#include "cad/parts/part_dlg_data.h"
#include "cad/parts/part_placement.h"
#include "cad/shell/settings/app_settings.h"

namespace tv {

namespace {

bool Finite(double v) { return std::isfinite(v); }

// A factor the placement can use: finite and not (nearly) zero.
bool UsableFactor(double v) { return Finite(v) && std::fabs(v) >= 1e-9 && std::fabs(v) < 1e9; }

}  // namespace

void PartSettingsFromProfile(const DrawAppSettings& app) {
  const auto& p = app.values.papers;
  if (Finite(p.Part_Angle)) g_PartAngle = p.Part_Angle;
  if (UsableFactor(p.Part_Factor[0]) && UsableFactor(p.Part_Factor[1])) {
    g_PartXFactor = p.Part_Factor[0];
    g_PartYFactor = p.Part_Factor[1];
  }
  if (p.Part_Position >= -1 && p.Part_Position <= 8) g_PartRefPosition = p.Part_Position;
  if (Finite(p.Part_Offset[0]) && Finite(p.Part_Offset[1])) {
    g_PartOffsetX = p.Part_Offset[0];
    g_PartOffsetY = p.Part_Offset[1];
  }
  g_PartScaleTexts = p.Part_Text != 0 ? 1 : 0;
  if (p.Part_Layer >= 0 && p.Part_Layer <= 3) g_PartLayerMode = p.Part_Layer;
  g_PartAsGroup = p.Part_Group != 0 ? 1 : 0;
  g_PasteKeepSubfigs = p.Paste_Subfig != 0 ? 1 : 0;
  for (int pen = 0; pen < 8; ++pen) {
    g_JwsPenMap.color[pen] = p.Jws_Color[pen];
    // Width indexes are 1-based; 0 is not one.
    if (p.Jws_Wide[pen] >= 1) g_JwsPenMap.width[pen] = p.Jws_Wide[pen];
  }
  PartFigureDragFromProfile(app);
}

void PartFigureDragFromProfile(const DrawAppSettings& app) {
  g_PartFigureDrag = app.values.displays.Fig_Drag != 0 ? 1 : 0;
}

void PartPlacementToProfile(DrawAppSettings& app) {
  auto& p = app.values.papers;
  p.Part_Angle = g_PartAngle;
  p.Part_Factor[0] = g_PartXFactor;
  p.Part_Factor[1] = g_PartYFactor;
  p.Part_Position = g_PartRefPosition;
  p.Part_Offset[0] = g_PartOffsetX;
  p.Part_Offset[1] = g_PartOffsetY;
  p.Part_Text = g_PartScaleTexts;
  p.Part_Layer = g_PartLayerMode;
  p.Part_Group = g_PartAsGroup;
  p.Paste_Subfig = g_PasteKeepSubfigs;
}

void PartPenMapToProfile(DrawAppSettings& app) {
  auto& p = app.values.papers;
  for (int pen = 0; pen < 8; ++pen) {
    p.Jws_Color[pen] = static_cast<std::uint8_t>(g_JwsPenMap.color[pen] & 0xff);
    p.Jws_Wide[pen] = static_cast<std::uint8_t>(g_JwsPenMap.width[pen] & 0xff);
  }
}

}  // namespace tv
