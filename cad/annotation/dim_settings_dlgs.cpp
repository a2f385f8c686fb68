// The dimension settings sheets and the leader and balloon dialogs: page
// data, control rules, checks and the stores back into the settings.

#include "cad/annotation/dim_settings_dlgs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cad/annotation/dim_geometry.h"
#include "cad/annotation/dim_settings.h"
#include "cad/annotation/text_code_dlgs.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/number_input.h"
#include "cad/engine/number_parse.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"

namespace tv {

namespace {

constexpr int kCommandDimensionSettings = 32891;

// The callback may be unset, and calling an empty std::function would throw.
void Beep(const DimBeep& beep) {
  if (beep) beep();
}

// A millimetre box of the range 0-1000: 0 and *out, or the field refused.
int CheckMm(const std::string& text, int field, double* out, const DimBeep& beep) {
  // The result doubles as a flag: field must not be 0, or callers would take a refused text for an
  // accepted one.
  if (NumParseNonNegativeTo1000(text.c_str(), out)) return 0;
  Beep(beep);
  return field;
}

}  // namespace

std::string DimNumberText(double v) { return NumText(v); }

std::string DimSettingsButtonCaption(int controlId, const DimSettings& s) {
  if (controlId == 1407) {
    // Length is stored from the end point to the start point, so its slots are read backwards
    // here.
    return "始点=" + NumText(s.work.Length[2]) + " 寸法値=" + NumText(s.work.Length[1]) +
           " 終点=" + NumText(s.work.Length[0]);
  }
  if (controlId != 1410 && controlId != 1412) return {};
  std::string c;
  // Only the size of the last segment is shown; a stored -5 reads as 5.
  const double last = std::fabs(s.LengthX_L);
  // A continuous leader has no single leader length, so Length_L is left out, as the dialog does
  // not offer it in that state either.
  if (s.ContinuousLeader) {
    c = "連続指定 ";
    if (last != 0) c += "最終線=" + NumText(last) + " ";
  } else {
    c = "引出線=" + NumText(s.Length_L) + " ";
    if (last != 0) {
      // LR follows the order of DirectionNames: 0 and 1 are left and right, 2 and 3 up and down,
      // and other values leave the direction to the mouse.
      const char* kind = s.LR == 0 || s.LR == 1 ? "水平" : s.LR == 2 || s.LR == 3 ? "垂直" : "最終";
      c += std::string(kind) + "線=" + NumText(last) + " ";
    }
  }
  if (controlId == 1410) return c + "半径=" + NumText(std::fabs(s.Balloon));
  static const char* const kTextPlace[3] = {"線上", "線下", "端点"};
  // The clamp keeps a Text_L outside 0-2 from indexing beyond the three names; 5 would show as the
  // last one.
  return c + kTextPlace[std::clamp(s.Text_L, 0, 2)];
}

// ---- 寸法線 -------------------------------------------------------------------------------

const std::array<int, 7>& CDimLinePageData::ComboSlots() {
  // The order must match ComboNames, because combo i shows Arrow_Type[slots[i]] under caption i.
  // FromConfig and ToConfig both go through this table, so a reordering here stays consistent
  // between them.
  static const std::array<int, 7> slots = {
      kArrowTypeLinear, kArrowTypeRadial,           kArrowTypeAngular,       kArrowTypeArcLength,
      kArrowTypeLeader, kArrowTypeProgressiveStart, kArrowTypeProgressiveEnd};
  return slots;
}

std::vector<std::string> CDimLinePageData::ComboNames() {
  return {"直線寸法",          "径寸法",           "角度寸法", "円周寸法", "引出し線",
          "累進寸法の始点(1)", "累進寸法の他端(2)"};
}

int CDimLinePageData::OnKillActive(const DimBeep& beep) {
  double v = 0;
  // Parsed into a local first, so a refused text leaves extendValue and the history as they were.
  if (const int bad = CheckMm(extend, kDimFieldExtend, &v, beep)) return bad;
  extendValue = v;
  AddMmHistory(v);
  return kDimFieldNone;
}

// ---- 寸法値 -------------------------------------------------------------------------------

std::string CDimValPageData::ScaleText(int scale) {
  switch (scale) {
    case 1:
      return "ﾚｲﾔｸﾞﾙｰﾌﾟの尺度で計算(&S)";
    case 2:
      return "部分図の尺度で計算(&S)";
    default:
      return "現在の尺度で計算(&S)";
  }
}

std::vector<std::string> CDimValPageData::CommaNames() { return {"なし", "カンマ", "スペース"}; }
std::vector<std::string> CDimValPageData::TypeRNames() {
  return {"R,φなし", "R,φ前付け", "R,φ後付け"};
}
std::vector<std::string> CDimValPageData::TypeANames() { return {"なし", "度 ﾟ", "度分秒"}; }

int CDimValPageData::OnKillActive(const DimBeep& beep) {
  double v = 0;
  // The upper bound is exclusive: 99.9 passes and 100 is refused. Written as a negated comparison,
  // it would refuse NaN as well.
  if (!NumParseNonNegative(gap.c_str(), &v) || !(v < 100)) {
    Beep(beep);
    return kDimFieldGap;
  }
  gapValue = v;
  return kDimFieldNone;
}

// ---- 矢印 ---------------------------------------------------------------------------------

std::string CDimArrowPageData::KindName(int kind) {
  if (kind >= 2 && kind <= 5) return "7.5x2.5mm";
  if (kind == 8 || kind == 9) return "2.5x2.5mm";
  if (kind == 10) return "2.5mm";
  // Reached by kinds 1, 6, 7 and 11, and also by numbers that are no kind at all.
  return "φ2.5mm";
}

std::string CDimArrowPageData::CellText(int kind) const {
  if (kind < 1 || kind >= kArrowKinds) return std::string();
  // In mode 1 these kinds get their factor from the arrow length in OnKillActive, so there is no
  // factor of their own to show.
  if (mode == 1 && kind >= 2 && kind <= 5) return std::string();
  return DimNumberText(factors[static_cast<std::size_t>(kind)]);
}

bool CDimArrowPageData::FactorEnabled() const { return !(mode == 1 && row >= 2 && row <= 5); }

bool CDimArrowPageData::ChangeFactor(const std::string& text, const DimBeep& beep) {
  double f = 0;
  // FactorEnabled looks only at the mode and rows 2-5, so the row range is tested here as well,
  // before row is used as an index.
  if (!FactorEnabled() || row < 1 || row >= kArrowKinds || !NumParsePercent(text.c_str(), &f)) {
    Beep(beep);
    return false;
  }
  factors[static_cast<std::size_t>(row)] = f;
  return true;
}

int CDimArrowPageData::OnKillActive(const DimBeep& beep) {
  double l = 0, a = 0;
  // Both texts are checked in either mode, although the boxes are offered only in mode 1. Nothing
  // is stored until both have passed.
  if (!NumParsePercent(length.c_str(), &l)) {
    Beep(beep);
    return kDimFieldArrowLength;
  }
  if (!NumParseAngleAcute(angle.c_str(), &a)) {
    Beep(beep);
    return kDimFieldArrowAngle;
  }
  lengthValue = l;
  angleValue = a;
  if (mode == 1) {
    // Going through the one-decimal text does the rounding: length 10 gives 1.333..., the text
    // "1.3" and the factor 1.3, and length 3 gives 0.4.
    const double f = NumAtof(NumToStringFixed(l / 7.5, 1).c_str());
    for (std::size_t k = 2; k <= 5; ++k) factors[k] = f;
  }
  return kDimFieldNone;
}

// ---- the sheet ------------------------------------------------------------------------------

void DimSettingsSheetData::FromConfig(const DimSettings& s) {
  line.Make = s.Make;
  line.Make_Label = s.Make_Label;
  line.Make_Balloon = s.Make_Balloon;
  // Text and number are filled together. The number keeps the full stored value, which ToConfig
  // writes back unless a check has replaced it with the parsed text.
  line.extend = DimNumberText(s.Extend);
  line.extendValue = s.Extend;
  for (std::size_t i = 0; i < 7; ++i)
    line.combo[i] = s.work.Arrow_Type[CDimLinePageData::ComboSlots()[i]];

  val.Scale = s.Scale;
  val.Write_Scale = s.Write_Scale;
  val.Comma = s.work.Comma;
  val.ZeroCut = s.work.ZeroCut;
  val.UpLeft = s.UpLeft;
  val.Kanji = s.Kanji;
  val.Kanji2 = s.Kanji2;
  val.DecimalDigits = s.DecimalDigits;
  for (int i = 0; i < 3; ++i) val.Unders[i] = s.work.Unders[i];
  val.TypeR = s.work.TypeR;
  val.TypeA = s.TypeA;
  val.gap = DimNumberText(s.work.Gap);
  val.gapValue = s.work.Gap;

  arrow.mode = s.LengthAngleMode;
  arrow.length = DimNumberText(s.work.ArrowLength);
  arrow.angle = DimNumberText(s.work.ArrowAngle);
  arrow.lengthValue = s.work.ArrowLength;
  arrow.angleValue = s.work.ArrowAngle;
  arrow.factors = s.Arrow_Factor;
  // Selection starts at kind 1, as slot 0 stands for no head and has no cell text.
  arrow.row = 1;
}

// Stops at the first refused page, so there is one beep and one field to focus. Pages before it
// have already taken their values and entered them in the history where they keep one; later pages
// keep their old ones.
int DimSettingsSheetData::CheckAll(const DimBeep& beep) {
  if (const int bad = line.OnKillActive(beep)) return bad;
  if (const int bad = val.OnKillActive(beep)) return bad;
  return arrow.OnKillActive(beep);
}

// Stores the taken numbers, not the typed texts, and checks nothing. CheckAll or each page's
// OnKillActive must have accepted the texts first, or the edits to them are lost.
void DimSettingsSheetData::ToConfig(DimSettings& s) const {
  s.Make = line.Make;
  s.Make_Label = line.Make_Label;
  s.Make_Balloon = line.Make_Balloon;
  s.Extend = line.extendValue;
  for (std::size_t i = 0; i < 7; ++i)
    s.work.Arrow_Type[CDimLinePageData::ComboSlots()[i]] = line.combo[i];

  s.Scale = val.Scale;
  s.Write_Scale = val.Write_Scale;
  s.work.Comma = val.Comma;
  s.work.ZeroCut = val.ZeroCut;
  s.UpLeft = val.UpLeft;
  s.Kanji = val.Kanji;
  s.Kanji2 = val.Kanji2;
  s.DecimalDigits = val.DecimalDigits;
  for (int i = 0; i < 3; ++i) s.work.Unders[i] = val.Unders[i];
  s.work.TypeR = val.TypeR;
  s.TypeA = val.TypeA;
  s.work.Gap = val.gapValue;

  s.LengthAngleMode = arrow.mode;
  s.work.ArrowLength = arrow.lengthValue;
  s.work.ArrowAngle = arrow.angleValue;
  s.Arrow_Factor = arrow.factors;
  // Kind 0 draws no head, so its factor is held at 0 whatever the page array contains.
  s.Arrow_Factor[0] = 0;
}

// ---- 補助線 --------------------------------------------------------------------------------

void DimExtLineSheetData::FromConfig(const DimSettings& s) {
  for (int i = 0; i < 3; ++i) values[i] = s.work.Length[i];
  // The two tail lengths follow the three of Length in one array, so that box numbers, texts and
  // values share an index on both pages.
  values[3] = s.LengthTail[0];
  values[4] = s.LengthTail[1];
  for (int i = 0; i < 5; ++i) length[i] = DimNumberText(values[i]);
  Length_Fix = s.Length_Fix;
}

int DimExtLineSheetData::OnKillActive(int page, const DimBeep& beep) {
  const int first = page == 0 ? 0 : 3;
  const int last = page == 0 ? 3 : 5;
  double v[5] = {};
  // All boxes of the page are parsed before one is stored, so a bad third box leaves the first two
  // unchanged. The field is the box number plus 10: box 4 returns 14.
  for (int i = first; i < last; ++i)
    if (const int bad = CheckMm(length[i], kDimFieldLength0 + i, &v[i], beep)) return bad;
  for (int i = first; i < last; ++i) {
    values[i] = v[i];
    AddMmHistory(v[i]);
  }
  return kDimFieldNone;
}

void DimExtLineSheetData::ToConfig(DimSettings& s) const {
  for (int i = 0; i < 3; ++i) s.work.Length[i] = values[i];
  s.LengthTail[0] = values[3];
  s.LengthTail[1] = values[4];
  s.Length_Fix = Length_Fix;
}

// ---- 引出し線 / バルーン -----------------------------------------------------------------

void CDimLabelDlgData::FromConfig(const DimSettings& s, bool isBalloon) {
  balloon = isBalloon;
  length = DimNumberText(s.Length_L);
  // The signs of LengthX_L and Balloon are dropped here, so after OK a stored -5 becomes 5.
  lastLength = DimNumberText(std::fabs(s.LengthX_L));
  radius = DimNumberText(std::fabs(s.Balloon));
  noLength = length == "0";
  noLastLength = lastLength == "0";
  Text_L = s.Text_L;
  LR = s.LR;
  XY = s.XY;
  continuous = s.ContinuousLeader;
  lengthValue = s.Length_L;
  lastLengthValue = std::fabs(s.LengthX_L);
  radiusValue = std::fabs(s.Balloon);
}

std::vector<std::string> CDimLabelDlgData::DirectionNames() {
  return {"左", "右", "上", "下", "ﾏｳｽで指定"};
}

// Ticking overwrites the text with "0"; unticking leaves that "0" in place until another length is
// typed or chosen.
void CDimLabelDlgData::OnNoneClicked(int box, bool checked) {
  (box == 0 ? noLength : noLastLength) = checked;
  if (checked) (box == 0 ? length : lastLength) = "0";
}

// The tick follows the exact text, not the number, so "0" sets it while "0.0" clears it.
void CDimLabelDlgData::OnLengthEdited(int box, const std::string& text) {
  (box == 0 ? length : lastLength) = text;
  (box == 0 ? noLength : noLastLength) = text == "0";
}

// Clears the tick even when the chosen text is "0", unlike typing the same text.
void CDimLabelDlgData::OnLengthChosen(int box, const std::string& text) {
  (box == 0 ? length : lastLength) = text;
  (box == 0 ? noLength : noLastLength) = false;
}

int CDimLabelDlgData::OnOK(const DimBeep& beep) {
  double l = 0, x = 0, r = 0;
  if (const int bad = CheckMm(length, kDimFieldLeaderLength, &l, beep)) return bad;
  if (const int bad = CheckMm(lastLength, kDimFieldLastLength, &x, beep)) return bad;
  // The radius is checked only for a balloon. For a leader r stays 0 and is never stored, so
  // radiusValue keeps what FromConfig set.
  if (balloon && !NumParsePositiveTo1000(radius.c_str(), &r)) {
    Beep(beep);
    return kDimFieldRadius;
  }
  lengthValue = l;
  lastLengthValue = x;
  AddMmHistory(l);
  AddMmHistory(x);
  if (balloon) {
    radiusValue = r;
    AddMmHistory(r);
  }
  return kDimFieldNone;
}

// The continuous flag is left out on purpose of the comparison in OpenLeaderDialog, which needs
// the old setting. Each variant writes only its own fields, so a balloon keeps the leader's text
// position and XY, and a leader keeps the radius.
void CDimLabelDlgData::ToConfig(DimSettings& s) const {
  s.Length_L = lengthValue;
  s.LengthX_L = lastLengthValue;
  s.LR = LR;
  if (balloon) {
    s.Balloon = radiusValue;
  } else {
    s.Text_L = Text_L;
    s.XY = XY;
  }
}

// ---- the command family ---------------------------------------------------------------------

DimSettingsCommands::DimSettingsCommands(CommandEngine& engine) : m_engine(engine) {}

const std::vector<int>& DimSettingsCommands::CommandIds() {
  static const std::vector<int> ids = {kCommandDimensionSettings};
  return ids;
}

std::size_t DimSettingsCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // Names that do not belong here get a null handler. The returned handler captures this, so the
  // object must outlive any use of it.
  return docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnDimensionSettings") return [this] { OnDimensionSettings(); };
    return nullptr;
  });
}

bool DimSettingsCommands::OnDimensionSettings() {
  DimSettingsSheetData data;
  data.FromConfig(m_engine.Settings().dim);
  // The sheet edits a copy, so cancel or an unset hook leaves the settings untouched. The hook
  // should return true only after the checks have passed, since ToConfig makes none.
  if (!m_hooks.runSheet || !m_hooks.runSheet(data)) return false;
  data.ToConfig(m_engine.Settings().dim);
  // Must follow ToConfig, which has just replaced the arrow length and angle.
  ArrowRebuildUserShape(m_engine.Settings().dim);
  DimSettingsTakeUserCopy(m_engine.Settings().dim);
  if (m_hooks.save) m_hooks.save(6);
  return true;
}

bool DimSettingsCommands::OpenExtLineSheet() {
  DimExtLineSheetData data;
  data.FromConfig(m_engine.Settings().dim);
  if (!m_hooks.runExtLineSheet || !m_hooks.runExtLineSheet(data)) return false;
  data.ToConfig(m_engine.Settings().dim);
  // Without this, DimSettingsRestoreUserCopy would bring back the previous extension line lengths.
  DimSettingsTakeUserCopy(m_engine.Settings().dim);
  if (m_hooks.save) m_hooks.save(7);
  if (m_hooks.refreshOptionBar) m_hooks.refreshOptionBar();
  return true;
}

bool DimSettingsCommands::OpenLeaderDialog(bool balloon) {
  CDimLabelDlgData data;
  data.FromConfig(m_engine.Settings().dim, balloon);
  if (!m_hooks.runLeaderDialog || !m_hooks.runLeaderDialog(data)) return false;
  DimSettings& s = m_engine.Settings().dim;
  // No user copy is taken here, because none of the fields this stores lies in the working block.
  data.ToConfig(s);
  if (m_hooks.save) m_hooks.save(9);
  // A changed flag restarts the command through the posted id, so the option bar is refreshed
  // directly only when the flag stayed the same.
  if (data.continuous != s.ContinuousLeader) {
    s.ContinuousLeader = data.continuous;
    m_engine.Host().PostCommand(balloon ? ID_BALLOON : ID_LEADER);
  } else if (m_hooks.refreshOptionBar) {
    m_hooks.refreshOptionBar();
  }
  return true;
}

}  // namespace tv
