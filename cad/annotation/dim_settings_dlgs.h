#pragma once
// The editors of the dimension settings (dim_settings.h): the sheet
// "寸法の設定" (pages 寸法線, 寸法値, 矢印), the sheet "補助線" (pages 直線
// and 合計), and the dialogs "引出し線" and "バルーン".
//
// Each page or dialog is a data struct filled from the settings, with the
// rules of its controls (which boxes are enabled), the check run when the
// page is left or the dialog is closed with OK (a refused value beeps and
// names the field to focus; the page stays), and the store back into the
// settings.  cad/shell shows them in Qt through the hooks of
// DimSettingsCommands (tests answer the hooks).  Number texts are as typed
// (ASCII); names are UTF-8.
//
//   DimSettingsCommands dims(engine);
//   dims.Hooks().runSheet = ...;  dims.Hooks().save = ...;
//   dims.Register(docCommands);

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/dim_settings_data.h"

namespace tv {

class CommandEngine;
class CommandMap;

// The fields a refused value sends the focus to (0: none refused).
enum DimSettingsField : int {
  kDimFieldNone = 0,
  kDimFieldExtend = 1,  // 寸法線 "矢印内向きの突出長さ(&T):"
  kDimFieldGap = 2,  // 寸法値 "寸法線からの距離(&L):"
  kDimFieldArrowLength = 3,  // 矢印 "矢印の長さ(&N):"
  kDimFieldArrowAngle = 4,  // 矢印 "矢印の開角(&A):"
  kDimFieldFactor = 5,  // 矢印 "倍率(&S):"
  kDimFieldLength0 = 10,  // 補助線: Length[0] .. Length[4] are 10 .. 14
  kDimFieldLeaderLength = 20,  // "引出し線長さ(&A):"
  kDimFieldLastLength = 21,  // "最終線の長さ(&B):"
  kDimFieldRadius = 22,  // "半径(&I):"
};

using DimBeep = std::function<void()>;

// "%g" of a value.
std::string DimNumberText(double v);

// The caption of an option-bar button that opens one of these dialogs
// (UTF-8, without the template's mnemonic tail), from the settings:
//   1407 (sheet 補助線): "始点=30 寸法値=50 終点=0";
//   1410 (バルーン) and 1412 (引出し線): "連続指定 " and "最終線=…" when
//   the last segment has a length, else "引出線=…" and, when the last
//   segment has a length, its kind ("水平線", "垂直線", "最終線" when the
//   mouse gives the direction); then the balloon's "半径=…" or the
//   leader's text position ("線上", "線下", "端点").
// Empty for other ids.
std::string DimSettingsButtonCaption(int controlId, const DimSettings& s);

// ---- sheet "寸法の設定" ---------------------------------------------------------------------

// Page 寸法線.
struct CDimLinePageData {
  int Make = 1;
  int Make_Label = 1;
  int Make_Balloon = 1;
  std::string extend;  // "%g" of Extend
  // The seven terminator combos in screen order: 直線寸法, 径寸法, 角度寸法,
  // 円周寸法, 引出し線, 累進寸法の始点(1), 累進寸法の他端(2); each item index is
  // the kind (0 none, 1-11).
  std::array<int, 7> combo{};
  // The Arrow_Type slot each combo shows, in screen order.
  static const std::array<int, 7>& ComboSlots();
  // The combos' captions (UTF-8), in screen order.
  static std::vector<std::string> ComboNames();

  // The two lower check boxes are offered only while 寸法図形にする is on.
  bool LowerBoxesEnabled() const { return Make != 0; }
  // Leaving the page: Extend must be a number 0-1000.
  int OnKillActive(const DimBeep& beep);
  double extendValue = 10;  // taken by OnKillActive
};

// Page 寸法値.
struct CDimValPageData {
  int Scale = 0;  // 0-2
  int Write_Scale = 0;
  int Comma = 0;
  int ZeroCut = 0;
  int UpLeft = 1;
  int Kanji = 0;
  int Kanji2 = 0;
  int DecimalDigits = 0;  // 直線寸法
  int Unders[3] = {0, 0, 0};  // 径, 円周, 角度 (DimUserValues::Unders slots)
  int TypeR = 0;
  int TypeA = 1;
  std::string gap;  // "%g" of Gap

  // The scale button's caption (UTF-8) for a Scale choice.
  static std::string ScaleText(int scale);
  // The options sheet's scale page closed with OK.
  void TakeScale(int scale, int writeScale) {
    Scale = scale;
    Write_Scale = writeScale;
  }
  // 記号を全角文字で描く is offered only while 全角文字で描く is off.
  bool Kanji2Enabled() const { return Kanji == 0; }
  static std::vector<std::string> CommaNames();
  static std::vector<std::string> TypeRNames();
  static std::vector<std::string> TypeANames();
  // Leaving the page: the distance must be a decimal number, 0 <= Gap < 100.
  int OnKillActive(const DimBeep& beep);
  double gapValue = 0.5;  // taken by OnKillActive
};

// Page 矢印.
struct CDimArrowPageData {
  int mode = 0;  // 0 "SXF互換にする(&X)", 1 "長さと開角を設定する(&Y)"
  std::string length;  // "%g" of the user arrow length
  std::string angle;  // "%g" of the opening angle
  std::array<double, kArrowKinds> factors{};
  int row = 1;  // the selected kind, 1-11

  // The nominal size of a kind's shape at factor 1 (UTF-8).
  static std::string KindName(int kind);
  // The 倍率 cell of a kind: empty for kinds 2-5 in mode 1, else "%g".
  std::string CellText(int kind) const;
  // The length and angle boxes are offered in mode 1 only.
  bool LengthAngleEnabled() const { return mode == 1; }
  // The 倍率 box and 変更 are offered unless mode 1 and a row of kinds 2-5.
  bool FactorEnabled() const;
  // The text the 倍率 box shows for the selected row.
  std::string FactorText() const { return CellText(row); }
  // "変更(&C)": a text passing NumParsePercent becomes the selected row's
  // factor; else a beep and false (nothing changes).
  bool ChangeFactor(const std::string& text, const DimBeep& beep);
  // Leaving the page: the length must pass NumParsePercent and the angle
  // NumParseAngleAcute (the length checked first).  In mode 1 the factors
  // of kinds 2-5 become L / 7.5 rounded to one decimal.
  int OnKillActive(const DimBeep& beep);
  double lengthValue = 3;  // taken by OnKillActive
  double angleValue = 15;
};

// The whole sheet.
struct DimSettingsSheetData {
  CDimLinePageData line;
  CDimValPageData val;
  CDimArrowPageData arrow;

  // The pages from the settings (the working values).
  void FromConfig(const DimSettings& s);
  // Every page's check in page order; the first refused field, or 0.
  int CheckAll(const DimBeep& beep);
  // OK: every page value back into the settings (working values; the
  // caller writes the group and refreshes the user copy).
  void ToConfig(DimSettings& s) const;
};

// ---- sheet "補助線" ----------------------------------------------------------------------

struct DimExtLineSheetData {
  std::string length[5];  // 直線: 終点, 寸法値, 始点; 合計: 終点, 寸法値
  int Length_Fix = 1;
  double values[5] = {0, 50, 30, 0, 10};  // taken by the checks

  void FromConfig(const DimSettings& s);
  // Leaving page 0 (直線: boxes 0-2) or 1 (合計: boxes 3-4): each box a
  // number 0-1000, valid values enter the millimetre history.
  int OnKillActive(int page, const DimBeep& beep);
  void ToConfig(DimSettings& s) const;
};

// ---- dialogs "引出し線" and "バルーン" ------------------------------------------------

struct CDimLabelDlgData {
  bool balloon = false;  // "バルーン": radius instead of text position and XY
  std::string length;  // 引出し線長さ
  std::string lastLength;  // 最終線の長さ (shown without its sign)
  std::string radius;  // 半径 (balloon)
  bool noLength = false;  // "指定なし(&N)"
  bool noLastLength = false;  // "指定なし(&M)"
  int Text_L = 0;
  int LR = 1;
  int XY = 0;
  int continuous = 0;  // "連続指定する(&V)"
  double lengthValue = 0, lastLengthValue = 0, radiusValue = 5;  // taken by OnOK

  void FromConfig(const DimSettings& s, bool isBalloon);
  static std::vector<std::string> DirectionNames();
  // While 連続指定する is on, the leader length, its 指定なし and the
  // direction are not offered.
  bool LengthEnabled() const { return continuous == 0; }
  // A click on a 指定なし box (0 leader length, 1 last segment) into the
  // checked state writes "0" into its box.
  void OnNoneClicked(int box, bool checked);
  // Typing in a length box checks its 指定なし exactly for the text "0".
  void OnLengthEdited(int box, const std::string& text);
  // A value chosen from the box's list unchecks its 指定なし.
  void OnLengthChosen(int box, const std::string& text);
  // OK: the lengths numbers 0-1000, the radius 0 < r <= 1000; the first
  // refused field beeps and is returned.  Accepted values enter the
  // millimetre history.
  int OnOK(const DimBeep& beep);
  // After OK: the values into the settings (not the continuous flag).
  void ToConfig(DimSettings& s) const;
};

// ---- the command family ---------------------------------------------------------------------

struct DimSettingsHooks {
  // The sheets and dialogs over their data: true for OK.  Unset: cancel.
  std::function<bool(DimSettingsSheetData&)> runSheet;
  std::function<bool(DimExtLineSheetData&)> runExtLineSheet;
  std::function<bool(CDimLabelDlgData&)> runLeaderDialog;
  // After OK: the settings group to write (6 the sheet, with the scale
  // options and the number format; 7 the extension lines; 9 leaders and
  // balloons).
  std::function<void(int group)> save;
  // After the leader or balloon dialog closed with OK and the continuous
  // flag was unchanged: the option bar shows the values anew.
  std::function<void()> refreshOptionBar;
};

class DimSettingsCommands {
 public:
  explicit DimSettingsCommands(CommandEngine& engine);
  DimSettingsCommands(const DimSettingsCommands&) = delete;
  DimSettingsCommands& operator=(const DimSettingsCommands&) = delete;

  DimSettingsHooks& Hooks() { return m_hooks; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // "寸法の設定": true when closed with OK (the settings stored).
  bool OnDimensionSettings();
  // The option bar's "補助線" button.
  bool OpenExtLineSheet();
  // The option bars' settings buttons of the leader and balloon commands.
  // On OK a changed continuous flag is stored and the command (32850 or
  // 32851) is posted so that it restarts in its variant.
  bool OpenLeaderDialog(bool balloon);

 private:
  CommandEngine& m_engine;
  DimSettingsHooks m_hooks;
};

}  // namespace tv
