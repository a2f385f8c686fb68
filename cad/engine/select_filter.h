#pragma once
// The selection filter: which kinds an area selection takes, whether only
// entities with the current colour, line type or width, only texts of the
// current text size or only points of the current marker, and whether a new
// area adds to the selection.  The values live in the selection settings
// (selection.h); this file holds the attribute test, the four menu
// shortcuts and the logic of dialog 579 "選択図形の設定" as plain data that
// the Qt dialog binds to.

#include <functional>

#include "cad/engine/program_settings.h"
#include "cad/model/fig_records.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

class CDrawDoc;

// ---- attribute tests ---------------------------------------------------------------------------
// False when bit 1 of attrFilter is set and the colour differs from the
// document's current colour, or bit 2 and the line type, or bit 4 and the
// width; heads of texts and points (no line type, no width) are compared by
// colour only.  `full` is the 16-byte head when the record has one.
bool MatchesAttrFilter(const CDrawDoc& doc, int attrFilter, const tagFIGHEADS* head,
                       const tagFIGHEAD* full);
// MatchesAttrFilter with the settings' AttrFilter when it is non-zero,
// else true.
bool PassesAttrFilter(const SelectionSettings& s, const CDrawDoc& doc, const tagFIGHEADS* head,
                      const tagFIGHEAD* full);

// ---- menu commands -------------------------------------------------------------------------------
inline constexpr int kCmdSelectionFilter = ID_SELECTION_FILTER;  // "選択図形の設定(&N)..."
inline constexpr int kCmdSelectTextOnly = ID_SELECT_TEXT_ONLY;  // "文字のみ選択"
inline constexpr int kCmdSelectCurrentColour =
    ID_SELECT_CURRENT_COLOUR_ONLY;  // "現在色の図形のみ選択"
inline constexpr int kCmdAllFigures = ID_ALL_FIGURES;  // "全図形選択(&Z)"
inline constexpr int kCmdAddMode = ID_ADD_MODE;  // "選択範囲追加モード(&S)"
inline constexpr int kDlgSelectionFilter = 579;

// The commands change the program's selection settings they are given.
void OnSelectTextOnly(SelectionSettings& s);
void OnSelectCurrentColourOnly(SelectionSettings& s);
void OnAllFigures(SelectionSettings& s);
bool OnUpdateAllFigures(const SelectionSettings& s);  // checked
void OnAddMode(SelectionSettings& s);
bool OnUpdateAddMode(const SelectionSettings& s);  // checked
// After dialog 579: bAllFiguresFilter is 1 exactly when every kind is
// selectable and no attribute, text-format or marker filter is set.
void UpdateAllFiguresFilter(SelectionSettings& s);

// ---- dialog 579 ------------------------------------------------------------------------------------
inline constexpr int kIdcSelKinds = 1243;  // list box, multiple selection ("図形(&Z)")
inline constexpr int kIdcSelAll = 1209;  // "全て選択(&A)"
inline constexpr int kIdcSelNone = 1250;  // "全て解除(&R)"
inline constexpr int kIdcSelColour = 1436;  // "色(&C)"
inline constexpr int kIdcSelLineType = 1437;  // "線種(&L)"
inline constexpr int kIdcSelWidth = 1438;  // "線太さ(&W)"
inline constexpr int kIdcSelAllAttrs = 1448;  // "全属性(&Z)"
inline constexpr int kIdcSelRadioNone = 1242;  // "なし(&N)"
inline constexpr int kIdcSelTextSize = 1120;  // "文字ｻｲｽﾞ(&S)"
inline constexpr int kIdcSelMarker = 1121;  // "ﾏｰｶｰ(&M)"
inline constexpr int kIdcSelAddMode = 1312;  // "追加ﾓｰﾄﾞ(&T)"

inline constexpr int kSelKindCount = 12;
// The list's entry texts (CP932), null-terminated list, and their kind
// bits, terminated by -1.
inline constexpr const char* SelKindTexts[kSelKindCount + 1] = {
    "\x90\xfc\x95\xaa",  // 線分
    "\xce\xdf\xd8\xd7\xb2\xdd",  // ﾎﾟﾘﾗｲﾝ
    "\x89\x7e\x28\x8c\xca\x29",  // 円(弧)
    "\x91\xc8\x89\x7e\x28\x8c\xca\x29",  // 楕円(弧)
    "\x95\xb6\x8e\x9a",  // 文字
    "\x92\xbc\x90\xfc\x90\xa1\x96\x40",  // 直線寸法
    "\x8a\x70\x93\x78\x90\xa1\x96\x40",  // 角度寸法
    "\x88\xf8\x8f\x6f\x82\xb5\x90\xfc",  // 引出し線
    "\xca\xde\xd9\xb0\xdd",  // ﾊﾞﾙｰﾝ
    "\xca\xaf\xc1\xdd\xb8\xde",  // ﾊｯﾁﾝｸﾞ
    "\x93\x5f",  // 点
    "\x8b\xc8\x90\xfc",  // 曲線
    nullptr};

inline constexpr int SelKindBits[kSelKindCount + 1] = {
    FIG_LINE,   FIG_POLYLINE, FIG_CIRCLE, FIG_ELLIPSE, FIG_TEXT,  FIG_DIM, FIG_ANGDIM,
    FIG_LEADER, FIG_BALLOON,  FIG_HATCH,  FIG_POINT,   FIG_CURVE, -1};

// The state of dialog 579; the Qt dialog shows it and calls the handlers.
struct CSelmodeDlg {
  bool selected[kSelKindCount]{};  // list entries selected
  bool listEnabled = true;
  bool selectAllEnabled = true;
  bool deselectAllEnabled = true;
  int bColour = 0, bLineType = 0, bWidth = 0;
  int nRadio = 0;  // 0 none, 1 text size, 2 marker
  int bAddMode = 0;

  // Construction from the settings (check boxes, add mode, the radio);
  // OnOK writes them back.
  explicit CSelmodeDlg(SelectionSettings& settings);
  // The list entries from SelectableKinds; the radio applied.
  void OnInitDialog();
  void OnSelectAll();  // 1209
  void OnDeselectAll();  // 1250
  void OnAllAttributes();  // 1448
  void OnRadioNone();  // 1242
  void OnRadioTextSize();  // 1120
  void OnRadioMarker();  // 1121
  // Reads the state into the settings and returns true (close); with no
  // kind selected beeps and returns false (the dialog stays open, nothing
  // changes).  currentTextFormat / currentMarker give the document's
  // current text-format number and point marker.
  bool OnOK(const std::function<void()>& beep, int currentTextFormat, int currentMarker);

 private:
  SelectionSettings& m_settings;
};

// Command 33186: runs the dialog through `run` (IDOK 1 when it closed with
// "閉じる"), then updates the all-figures state.
void OnSelectionFilter(SelectionSettings& s, const std::function<int(CSelmodeDlg&)>& run);

}  // namespace tv
