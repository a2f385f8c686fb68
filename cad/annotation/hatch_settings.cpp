#include "cad/annotation/hatch_settings.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "cad/annotation/hatch_engine.h"
#include "cad/engine/number_input.h"
#include "cad/engine/option_readback.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"
#include "platform/cp932.h"

namespace tv {

namespace {

struct DefaultRow {
  const char* name;  // UTF-8
  int families;
  int brick;
  double pitch[2];
};
constexpr DefaultRow kDefaults[kHatchSettingCount] = {
    {"平行線", 1, 0, {10, 0}}, {"垂直線", 1, 0, {10, 0}},  {"斜線", 1, 0, {10, 0}},
    {"格子", 2, 0, {10, 10}},  {"横ﾚﾝｶﾞ", 2, 1, {10, 20}}, {"縦ﾚﾝｶﾞ", 2, 1, {10, 20}},
    {"RC", 2, 0, {10, 0.5}},   {"ALC", 2, 0, {10, 0.5}},   {"網かけ", 1, 0, {0, 0}},
};

HatchSettings MakeDefaults() {
  HatchSettings s;
  for (int k = 0; k < kHatchSettingCount; ++k) {
    tagHATCHSETTING& h = s.patterns[static_cast<std::size_t>(k)];
    const std::string name = cw::Utf8ToCp932(kDefaults[k].name);
    std::memset(h.name, 0, sizeof h.name);
    std::memcpy(h.name, name.data(), std::min(name.size(), sizeof h.name - 1));
    h.families = static_cast<std::uint8_t>(kDefaults[k].families);
    h.brick = static_cast<std::uint8_t>(kDefaults[k].brick);
    h.pitch[0] = kDefaults[k].pitch[0];
    h.pitch[1] = kDefaults[k].pitch[1];
  }
  return s;
}

// printf("%*.1f") without the locale.
std::string Fixed1(double v, std::size_t width) {
  std::string t = NumToStringFixed(v, 1);
  if (t.size() < width) t.insert(0, width - t.size(), ' ');
  return t;
}

}  // namespace

HatchSettings& HatchConfig() {
  static HatchSettings s = MakeDefaults();
  return s;
}

void HatchSettingsToDefaults() { HatchConfig() = MakeDefaults(); }

std::string HatchDefaultPitchText(int kind) {
  if (kind < 0 || kind >= kHatchSettingCount) throw std::invalid_argument("hatch setting index");
  return NumToStringG(kDefaults[kind].pitch[0]) + "," + NumToStringG(kDefaults[kind].pitch[1]);
}

tagHATCHSETTING* GetHatchSettingAt(int index, HatchSettings& s) {
  if (index < 0 || index >= kHatchSettingCount) throw std::invalid_argument("hatch setting index");
  return &s.patterns[static_cast<std::size_t>(index)];
}

const tagHATCHSETTING& HatchSettingAt(int index) {
  return *GetHatchSettingAt(index, HatchConfig());
}

int CurrentHatchPattern() {
  const int k = ProgramOptionValues().nHatchPattern;
  return k >= 0 && k < kHatchSettingCount ? k : 0;
}

void SetCurrentHatchPattern(int kind) {
  ProgramOptionValues().nHatchPattern = kind >= 0 && kind < kHatchSettingCount ? kind : 0;
}

const tagHATCHSETTING& CurrentHatchSetting() { return HatchSettingAt(CurrentHatchPattern()); }

double CurrentHatchAngle() { return ProgramOptionValues().hatchAngle; }

void SetCurrentHatchAngle(double degrees) { ProgramOptionValues().hatchAngle = degrees; }

void RescaleHatchSettings(double drawingScale, HatchSettings& s) {
  if (!s.Hatting_Scale || drawingScale == s.lastScale) return;
  if (!(drawingScale > 0) || !std::isfinite(drawingScale)) return;
  const double c = s.lastScale / drawingScale;
  for (int k = HATCH_KIND_SCREEN - 1; k >= 0; --k) {
    s.patterns[static_cast<std::size_t>(k)].pitch[0] *= c;
    s.patterns[static_cast<std::size_t>(k)].pitch[1] *= c;
  }
  s.lastScale = drawingScale;
}

void RescaleHatchSettings(double drawingScale) {
  RescaleHatchSettings(drawingScale, HatchConfig());
}

double HatchDisplayFactor(int kind, double drawingScale, const HatchSettings& s) {
  return s.Hatting_Scale && kind != HATCH_KIND_SCREEN ? drawingScale : 1.0;
}

std::string HatchPitchLabel(int kind, double drawingScale, const HatchSettings& s) {
  if (kind < 0 || kind >= kHatchSettingCount) throw std::invalid_argument("hatch setting index");
  const tagHATCHSETTING& h = s.patterns[static_cast<std::size_t>(kind)];
  if (kind == HATCH_KIND_SCREEN) return Fixed1(h.pitch[0], 5) + "mm";
  const double b = HatchDisplayFactor(kind, drawingScale, s);
  if (h.families > 1) return Fixed1(b * h.pitch[0], 6) + " " + Fixed1(b * h.pitch[1], 6);
  return Fixed1(b * h.pitch[0], 6);
}

std::vector<HatchPatternEntry> HatchPatternEntries(const HatchSettings& s) {
  std::vector<HatchPatternEntry> out;
  for (const tagHATCHSETTING& h : s.patterns) {
    HatchPatternEntry e;
    e.name = std::string(h.name, strnlen(h.name, sizeof h.name));
    e.pitch = h.pitch[0];
    e.second = h.pitch[1];
    e.twoValues = h.families > 1;
    out.push_back(e);
  }
  return out;
}

double HatchListScale(double drawingScale, const HatchSettings& s) {
  return s.Hatting_Scale ? drawingScale : 1.0;
}

bool HatchPitchesUsable(int kind, const double pitch[2]) {
  if (kind < 0 || kind >= kHatchSettingCount) return false;
  const auto ok = [](double v) { return std::isfinite(v) && v > 0; };
  if (kind == HATCH_KIND_SCREEN) return std::isfinite(pitch[0]) && pitch[0] >= 0;
  if (!ok(pitch[0])) return false;
  if (kDefaults[kind].families < 2) return true;
  if (kind == HATCH_KIND_RC || kind == HATCH_KIND_ALC)
    return std::isfinite(pitch[1]) && pitch[1] >= 0;
  return ok(pitch[1]);
}

void CChangeHatDlgData::Load(int k, const tagHATCHSETTING& setting, double factor, bool realSize) {
  kind = k;
  bRealSize = realSize ? 1 : 0;
  families = setting.families;
  value1 = factor * setting.pitch[0];
  value2 = factor * setting.pitch[1];
  text1 = NumToStringG(value1);
  text2 = NumToStringG(value2);
  lastFocus = kIdcChangeHatPitch1;
}

bool CChangeHatDlgData::OnOK(const std::function<void()>& beep, int* focusId) {
  (void)beep;
  (void)focusId;
  return true;
}

ChangeHatchDialogHook& ChangeHatchDialog() {
  static ChangeHatchDialogHook hook;
  return hook;
}

int RunChangeHatchDialog(CChangeHatDlgData& data) {
  const ChangeHatchDialogHook& hook = ChangeHatchDialog();
  return hook ? hook(data) : 2;
}

bool EditHatchSettingPitches(int kind, double drawingScale, HatchSettings& s) {
  (void)kind;
  (void)drawingScale;
  (void)s;
  return false;
}

}  // namespace tv
