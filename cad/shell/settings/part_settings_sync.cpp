/*
 * Moves the part settings between the profile copies and the structure the part commands read.
 * Loading filters: a value that fails its test leaves the program's current one in place, and
 * flags become 0 or 1. The functions for the way back copy without such tests, so the next load is
 * where a bad value is caught. They only fill the profile copies, and the caller must write the
 * group afterwards.
 */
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

void PartSettingsFromProfile(DrawAppSettings& app) {
  const auto& p = app.values.papers;
  PartSettings& part = app.program.part;
  if (Finite(p.Part_Angle)) part.PartAngle = p.Part_Angle;
  // The two factors are taken together or not at all, so a bad one cannot leave a stored factor
  // paired with a default one.
  if (UsableFactor(p.Part_Factor[0]) && UsableFactor(p.Part_Factor[1])) {
    part.PartXFactor = p.Part_Factor[0];
    part.PartYFactor = p.Part_Factor[1];
  }
  if (p.Part_Position >= -1 && p.Part_Position <= 8) part.PartRefPosition = p.Part_Position;
  if (Finite(p.Part_Offset[0]) && Finite(p.Part_Offset[1])) {
    part.PartOffsetX = p.Part_Offset[0];
    part.PartOffsetY = p.Part_Offset[1];
  }
  part.PartScaleTexts = p.Part_Text != 0 ? 1 : 0;
  if (p.Part_Layer >= 0 && p.Part_Layer <= 3) part.PartLayerMode = p.Part_Layer;
  part.PartAsGroup = p.Part_Group != 0 ? 1 : 0;
  part.PasteKeepSubfigs = p.Paste_Subfig != 0 ? 1 : 0;
  for (int pen = 0; pen < 8; ++pen) {
    // The colour is taken unchecked, unlike the width below.
    part.JwsPenMap.color[pen] = p.Jws_Color[pen];
    // Width indexes are 1-based; 0 is not one.
    if (p.Jws_Wide[pen] >= 1) part.JwsPenMap.width[pen] = p.Jws_Wide[pen];
  }
  PartFigureDragFromProfile(app);
}

void PartFigureDragFromProfile(DrawAppSettings& app) {
  app.program.part.PartFigureDrag = app.values.displays.Fig_Drag != 0 ? 1 : 0;
}

void PartPlacementToProfile(DrawAppSettings& app) {
  auto& p = app.values.papers;
  const PartSettings& part = app.program.part;
  p.Part_Angle = part.PartAngle;
  p.Part_Factor[0] = part.PartXFactor;
  p.Part_Factor[1] = part.PartYFactor;
  p.Part_Position = part.PartRefPosition;
  p.Part_Offset[0] = part.PartOffsetX;
  p.Part_Offset[1] = part.PartOffsetY;
  p.Part_Text = part.PartScaleTexts;
  p.Part_Layer = part.PartLayerMode;
  p.Part_Group = part.PartAsGroup;
  p.Paste_Subfig = part.PasteKeepSubfigs;
}

void PartPenMapToProfile(DrawAppSettings& app) {
  auto& p = app.values.papers;
  const JwsPenMap& pens = app.program.part.JwsPenMap;
  for (int pen = 0; pen < 8; ++pen) {
    // The profile keeps one byte for each entry, so only the low eight bits survive: 258 is stored
    // as 2.
    p.Jws_Color[pen] = static_cast<std::uint8_t>(pens.color[pen] & 0xff);
    p.Jws_Wide[pen] = static_cast<std::uint8_t>(pens.width[pen] & 0xff);
  }
}

}  // namespace tv
