/*
 * Keeps the user's hatch pattern records consistent between the drawing scale, the option bar and
 * two dialogs. Pitches are stored unscaled and multiplied by a display factor on the way to labels
 * and the pitch editor, then divided by the same factor on the way back. OnHatchSettings drives
 * the main path: it brings the stored pitches to the current scale, loads the dialog data from the
 * shared settings, and hands it to the installed dialog hook. Pitch edits and the real-size switch
 * change the shared settings at once, while the pattern, angle and screen option wait for OK.
 */
#include "cad/annotation/hatch_settings.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "cad/annotation/hatch_engine.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/number_input.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/engine/option_readback.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// The fixed record of kind k (0-8) as a new HatchSettings holds it.
tagHATCHSETTING HatchStartUpSetting(int kind) {
  // Reads from a freshly built settings object, so the result is unaffected by edits the user has
  // made. The index is not checked here; both callers test the range first.
  return HatchSettings{}.patterns[static_cast<std::size_t>(kind)];
}

// printf("%*.1f") without the locale.
std::string Fixed1(double v, std::size_t width) {
  // Pads on the left up to width and never cuts: 2.5 with width 6 becomes three spaces and "2.5",
  // while a longer number simply makes the label wider.
  std::string t = NumToStringFixed(v, 1);
  if (t.size() < width) t.insert(0, width - t.size(), ' ');
  return t;
}

}  // namespace

std::string HatchDefaultPitchText(int kind) {
  if (kind < 0 || kind >= kHatchSettingCount) throw std::invalid_argument("hatch setting index");
  const tagHATCHSETTING h = HatchStartUpSetting(kind);
  return NumToStringG(h.pitch[0]) + "," + NumToStringG(h.pitch[1]);
}

// The pointer refers into s itself, so writes through it change the settings directly and it must
// not outlive s.
tagHATCHSETTING* GetHatchSettingAt(int index, HatchSettings& s) {
  if (index < 0 || index >= kHatchSettingCount) throw std::invalid_argument("hatch setting index");
  return &s.patterns[static_cast<std::size_t>(index)];
}

const tagHATCHSETTING& HatchSettingAt(int index, const HatchSettings& s) {
  if (index < 0 || index >= kHatchSettingCount) throw std::invalid_argument("hatch setting index");
  return s.patterns[static_cast<std::size_t>(index)];
}

int CurrentHatchPattern(const OptionValues& o) {
  const int k = o.nHatchPattern;
  return k >= 0 && k < kHatchSettingCount ? k : 0;
}

void SetCurrentHatchPattern(OptionValues& o, int kind) {
  o.nHatchPattern = kind >= 0 && kind < kHatchSettingCount ? kind : 0;
}

const tagHATCHSETTING& CurrentHatchSetting(const OptionValues& o, const HatchSettings& s) {
  return HatchSettingAt(CurrentHatchPattern(o), s);
}

double CurrentHatchAngle(const OptionValues& o) { return o.hatchAngle; }

void SetCurrentHatchAngle(OptionValues& o, double degrees) { o.hatchAngle = degrees; }

// Keeps pitch times scale constant, so a real-size pitch keeps its real length when the drawing
// scale changes. With a last scale of 100 and a new scale of 50, c is 2 and a pitch of 3 becomes
// 6; both give a real size of 300.
void RescaleHatchSettings(double drawingScale, HatchSettings& s) {
  if (!s.Hatting_Scale || drawingScale == s.lastScale) return;
  // The negated comparison also rejects NaN. An infinite scale would make c zero and wipe out the
  // pitches, so it is refused before anything is written.
  if (!(drawingScale > 0) || !std::isfinite(drawingScale)) return;
  const double c = s.lastScale / drawingScale;
  // Stops short of the screen kind, whose pitch does not follow the drawing scale.
  for (int k = HATCH_KIND_SCREEN - 1; k >= 0; --k) {
    s.patterns[static_cast<std::size_t>(k)].pitch[0] *= c;
    s.patterns[static_cast<std::size_t>(k)].pitch[1] *= c;
  }
  // Must follow the loop: a second call with the same scale then returns early instead of
  // multiplying the pitches again.
  s.lastScale = drawingScale;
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
    // strnlen bounds the copy by the array size, so a name that fills the whole field without a
    // terminator is still read correctly.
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

// An unknown kind answers false here instead of throwing. The tests go from the special cases to
// the general one: RC with pitches 16 and 0 passes, because its second value may be zero, while a
// first pitch of 0 fails for every kind but the screen.
bool HatchPitchesUsable(int kind, const double pitch[2]) {
  if (kind < 0 || kind >= kHatchSettingCount) return false;
  const auto ok = [](double v) { return std::isfinite(v) && v > 0; };
  if (kind == HATCH_KIND_SCREEN) return std::isfinite(pitch[0]) && pitch[0] >= 0;
  if (!ok(pitch[0])) return false;
  // The family count comes from the start-up record, not from the live settings, because the
  // function is given only the kind and the pitches.
  if (HatchStartUpSetting(kind).families < 2) return true;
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

// Both texts are parsed into locals, and the members are assigned only after every check has
// passed, so a refused OK leaves value1 and value2 as they were.
bool CChangeHatDlgData::OnOK(const std::function<void()>& beep, int* focusId) {
  const double limit = bRealSize ? 1000000.0 : 100.0;
  const auto refuse = [&](int id) {
    if (focusId) *focusId = id;
    if (beep) beep();
    return false;
  };
  const auto read = [&](const std::string& text, double* v) {
    if (NumCheckDecimal(text.c_str()) <= 0) return false;
    *v = NumAtof(text.c_str());
    // The limit itself is excluded: without real size 99.9 is accepted and 100 is refused.
    return std::isfinite(*v) && *v >= 0 && *v < limit;
  };
  // v2 starts from the loaded value, so a one-family kind keeps its second pitch although that
  // text is never read.
  double v1 = 0, v2 = value2;
  if (!read(text1, &v1)) return refuse(kIdcChangeHatPitch1);
  const bool two = families > 1;
  if (two && !read(text2, &v2)) return refuse(kIdcChangeHatPitch2);
  // The engine cannot lay a pitch of 0 for most kinds: the first pitch of
  // kind 8 (solid) and the RC and ALC dash lengths are the exceptions.
  const double pair[2] = {v1, two ? v2 : 0.0};
  if (!HatchPitchesUsable(kind, pair)) {
    // Finds the culprit by trying again with a second pitch of 1.0, which every kind accepts. If
    // the pair still fails, the first value is at fault, otherwise the second.
    const bool firstBad = !HatchPitchesUsable(kind, std::array<double, 2>{v1, 1.0}.data());
    return refuse(firstBad || !two ? kIdcChangeHatPitch1 : kIdcChangeHatPitch2);
  }
  value1 = v1;
  value2 = v2;
  AddDistanceHistory(v1);
  if (two) AddDistanceHistory(v2);
  return true;
}

// One hook serves the whole program; it is returned by reference so that it can be installed by
// assignment.
ChangeHatchDialogHook& ChangeHatchDialog() {
  static ChangeHatchDialogHook hook;
  return hook;
}

int RunChangeHatchDialog(CChangeHatDlgData& data) {
  const ChangeHatchDialogHook& hook = ChangeHatchDialog();
  return hook ? hook(data) : 2;
}

bool EditHatchSettingPitches(int kind, double drawingScale, HatchSettings& s) {
  tagHATCHSETTING& h = *GetHatchSettingAt(kind, s);
  const double b = HatchDisplayFactor(kind, drawingScale, s);
  CChangeHatDlgData d;
  // At a drawing scale of 1 the factor is 1 although real size is on. The second condition keeps
  // the larger limit in that case.
  d.Load(kind, h, b, b != 1.0 || (s.Hatting_Scale && kind != HATCH_KIND_SCREEN));
  if (RunChangeHatchDialog(d) != 1) return false;
  // The division below needs a positive factor; zero, negative and NaN factors all leave the
  // setting unchanged.
  if (!(b > 0)) return false;
  // Undoes the factor applied by Load: 250 entered at scale 50 is stored as 5.
  h.pitch[0] = d.value1 / b;
  if (h.families > 1) h.pitch[1] = d.value2 / b;
  return true;
}

// ---- the pattern dialog ---------------------------------------------------------------

void HatchPreviewPitches(int kind, double pitch[2], const HatchSettings& s) {
  // Apart from the screen kind, previews use fixed pixel pitches, so they look the same whatever
  // pitches the user has set.
  switch (kind) {
    case HATCH_KIND_GRID:
      pitch[0] = 8, pitch[1] = 8;
      break;
    case HATCH_KIND_BRICK_H:
    case HATCH_KIND_BRICK_V:
      pitch[0] = 8, pitch[1] = 16;
      break;
    case HATCH_KIND_RC:
    case HATCH_KIND_ALC:
      pitch[0] = 16, pitch[1] = 3;
      break;
    case HATCH_KIND_SCREEN:
      pitch[0] = s.patterns[HATCH_KIND_SCREEN].pitch[0], pitch[1] = 0;
      break;
    default:
      pitch[0] = 8, pitch[1] = 0;
      break;
  }
}

HatchPreview MakeHatchPreview(int kind, double width, double height, double angle,
                              const HatchSettings& s) {
  HatchPreview out;
  if (kind < 0 || kind >= kHatchSettingCount || !(width > 0) || !(height > 0)) return out;
  double pitch[2];
  HatchPreviewPitches(kind, pitch, s);
  if (kind == HATCH_KIND_SCREEN) {
    if (pitch[0] == 0) {
      out.solid = true;
      return out;
    }
    // The screen preview ignores the angle chosen for the line patterns.
    angle = 0;
  }
  HatchEngine e;
  // The engine's output goes into the preview instead of a drawing. Each line adds two consecutive
  // entries, so line n occupies segments 2n and 2n + 1.
  e.out.addLine = [&out](const tagBPOINT& p, const tagBPOINT& q) {
    out.segments.emplace_back(p.x, p.y);
    out.segments.emplace_back(q.x, q.y);
    return true;
  };
  e.out.exportPoint = [&out](const tagBPOINT& p) { out.dots.emplace_back(p.x, p.y); };
  // Well beyond the box diagonal at any proportions: a 40 by 30 box gives 280 against a diagonal
  // of 50.
  e.env.longLine = 4 * (width + height);
  e.env.paper = {{0, 0}, {width, height}};
  if (!e.BuildRectHatchOutline({0, 0}, {width, height})) return out;
  const tagBPOINT origin{0, 0};
  e.FillHatchPattern(HATCH_OUT_LINES, kind, nullptr, false, &origin, pitch, angle);
  e.ClearHatchEdges();
  return out;
}

void CHattingDlgData::Load(unsigned runningCommand, double scale) {
  command = runningCommand;
  drawingScale = scale;
  selected = options ? CurrentHatchPattern(*options) : 0;
  // Needs command to be set already, since KindAllowed reads it. The fallback changes only the
  // dialog's selection; the option bar keeps its pattern until OK.
  if (!KindAllowed(selected)) selected = 0;
  angle = options ? CurrentHatchAngle(*options) : 0;
  angleText = NumToStringG(angle);
  bShowScreen = hatch->bShowScreen;
}

bool CHattingDlgData::KindAllowed(int kind) const {
  if (kind < 0 || kind >= kHatchSettingCount) return false;
  if (command == 32835)
    return kind != HATCH_KIND_DIAGONAL && kind != HATCH_KIND_RC && kind != HATCH_KIND_ALC &&
           kind != HATCH_KIND_SCREEN;
  if (command == 32834) return kind != HATCH_KIND_SCREEN;
  return true;
}

bool CHattingDlgData::Select(int kind) {
  if (!KindAllowed(kind)) return false;
  selected = kind;
  return true;
}

std::string CHattingDlgData::Label(int kind) const {
  return HatchPitchLabel(kind, drawingScale, *hatch);
}

std::string CHattingDlgData::ScreenName() const {
  return cw::Utf8ToCp932(hatch->patterns[HATCH_KIND_SCREEN].pitch[0] == 0 ? "塗潰し" : "網かけ");
}

std::string CHattingDlgData::ScreenCheckText() const {
  return hatch->patterns[HATCH_KIND_SCREEN].pitch[0] == 0 ? "塗潰し表示(&V)" : "網かけ表示(&V)";
}

bool CHattingDlgData::ScreenCheckShown() const { return command != 32834 && command != 32835; }

// On refusal the last accepted angle stays in place.
bool CHattingDlgData::TakeAngleText(const std::string& text) {
  double a = 0;
  if (!NumParseAngleWithin90(text.c_str(), &a)) return false;
  angle = a;
  return true;
}

// Flips the switch without converting any pitch. Labels read it afresh, so at scale 100 a stored
// pitch of 3 changes from "3.0" to "300.0".
void CHattingDlgData::SetRealSize(bool on) { hatch->Hatting_Scale = on ? 1 : 0; }

bool CHattingDlgData::RealSize() const { return hatch->Hatting_Scale != 0; }

bool CHattingDlgData::EditSelected() {
  return EditHatchSettingPitches(selected, drawingScale, *hatch);
}

bool CHattingDlgData::OnOK() {
  // The angle is checked before anything is stored, so a refused OK changes neither the option
  // values nor the screen option.
  if (!TakeAngleText(angleText)) return false;
  if (options) SetCurrentHatchAngle(*options, angle);
  AddAngleHistory(angle);
  if (options) SetCurrentHatchPattern(*options, selected);
  hatch->bShowScreen = bShowScreen;
  return true;
}

std::size_t HatchSettingsCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The handler captures this, so the object must stay alive as long as docMap can call it.
  return docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnHatchSettings") return [this] { OnHatchSettings(); };
    return nullptr;
  });
}

int HatchSettingsCommands::OnHatchSettings() {
  const CDrawDoc& doc = m_engine.Doc();
  // A document scale of 0 counts as 1, because the rescaling divides by it.
  const double scale = doc.m_dCurScale != 0 ? doc.m_dCurScale : 1.0;
  HatchSettings& hatch = m_engine.Settings().hatch;
  RescaleHatchSettings(scale, hatch);
  if (!m_hooks.runDialog) return 2;
  CHattingDlgData d;
  d.options = &m_engine.Settings().options;
  d.hatch = &hatch;
  // Command numbers up to 2 are passed as 0, which KindAllowed treats as no restriction.
  d.Load(m_engine.nCommand > 2 ? static_cast<unsigned>(m_engine.nCommand) : 0u, scale);
  d.storeDefaults = m_hooks.storeDefaults;
  const int r = m_hooks.runDialog(d);
  // The pitches may have changed also when the dialog was cancelled.
  if (m_hooks.refreshOptionBar) m_hooks.refreshOptionBar();
  return r;
}

}  // namespace tv
