#pragma once
// The attribute dialogs of dimension figures ("寸法図形の属性"): what the
// dialog of a dimension or angular dimension (pages 端部, 寸法値, 補助線), of
// a leader and of a balloon shows, the rules of its pages and the commit
// that replaces the figure by the edited copy in one undo step.  A
// dimension left with nothing but its dimension line becomes a plain line
// (an angular one a plain arc).
//
// The shell shows the dialogs through DimAttrHooks; tests answer them.
//
//   DimEditData data;
//   DimEditOpen(doc, FIG_DIM, i, &data);
//   data.textKind = DIM_TEXT_NONE;
//   DimEditCommit(doc, FIG_DIM, i, data, dims, &history);

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cad/annotation/dim_command_set.h"

namespace tv {

class CommandMap;

// Terminator directions of the combo "端部の向き:".
inline constexpr int kDimEditDirNone = 0;  // なし
inline constexpr int kDimEditDirOut = 1;  // 外向き
inline constexpr int kDimEditDirIn = 2;  // 内向き
// Extension-line display "補助線を表示:": なし, 表示, 反転.
inline constexpr int kDimExtHidden = 0;
inline constexpr int kDimExtShown = 1;
inline constexpr int kDimExtFlipped = 2;
// Placement codes of "寸法値の位置(&P):" (-1 a free placement).
inline constexpr int kDimPlaceStartOutside = 0;
inline constexpr int kDimPlaceStartInside = 1;
inline constexpr int kDimPlaceMiddle = 2;
inline constexpr int kDimPlaceEndInside = 3;
inline constexpr int kDimPlaceEndOutside = 4;

// Most texts the DimText history keeps.
inline constexpr std::size_t kDimTextHistoryMax = 20;

// The dialog of a dimension or angular dimension: every field as shown.
// Lengths are paper millimetres.
struct DimEditData {
  int figKind = 0;  // FIG_DIM or FIG_ANGDIM
  int dimKind = 0;  // DIM_LINEAR .. DIM_ARROW_LINE, DIM_ANGULAR
  // Run-on of the dimension line (arc) beyond each tip.
  bool runOnEnabled[2] = {false, false};
  double runOn[2] = {0, 0};
  // Page 端部.
  bool hasEndsPage = false;
  bool endEnabled[2] = {false, false};  // the end carries a terminator
  int dir[2] = {0, 0};
  int kind[2] = {0, 0};  // arrowhead kind 1..11
  double factor[2] = {0, 0};  // 0 none; negative the kind's default
  bool endsSame = false;  // 始点と終点を同じ設定にする
  // Page 寸法値.
  bool hasValuePage = false;
  int textKind = 0;  // 0 表示しない, 1 寸法値表示, 2 文字表示
  std::string prefix, valueText, suffix;  // CP932
  int placement = kDimPlaceMiddle;
  double offset = 0;  // 端点からの距離
  double distance = 0;  // 寸法線からの距離
  bool flip = false;  // 上下を反転する
  // Page 補助線.
  bool hasExtPage = false;
  bool endGiven[2] = {false, false};
  int extDisplay[2] = {0, 0};
  double toLine[2] = {0, 0};  // 寸法線までの長さ
  double beyond[2] = {0, 0};  // 補助線の突出長さ
  bool extSame = false;
  // The typed-text history offered in the value/text box (newest first).
  std::vector<std::string> typedItems;
  // The width of prefix + value + suffix in the figure's text format (the
  // button "突出長さ(&S)"); unset: the button is not offered.
  std::function<double(const DimEditData&)> textWidth;
};

// The leader (balloon: isBalloon) dialog.
struct LeaderEditData {
  bool isBalloon = false;
  bool hasText = false;  // the text box and the flip box enabled
  std::string text;  // CP932
  bool flip = false;  // 上下を反転する (leaders)
  int kind = 0;  // terminator kind, 0 none
  double factor = 0;  // 0 shown empty; negative the kind's default
  double radius = 0;  // balloons
  // The typed-text history offered in the text box (newest first).
  std::vector<std::string> typedItems;
};

// Whether a terminator kind is drawn with the user arrow shape (page 矢印
// set to length and opening angle: kinds 2-5); its factor then is not the
// user's to set.
bool DimArrowUsesUserShape(int kind, const DimSettings& dims);
// The factor a terminator's box shows when the kind is chosen: the kind's
// default (Arrow_Factor), or -1 (box empty and disabled) for no terminator
// and for the user-shape kinds.
double DimEditKindFactor(int kind, const DimSettings& dims);
// Whether the factor box of a terminator is shown filled and enabled.
bool DimEditFactorShown(int kind, double factor, const DimSettings& dims);

// The kind's static line of the dialog ("直線寸法" …), CP932.
std::string DimEditKindName(int figKind, int dimKind);

// Uses text: it moves to the front of the history, an equal older entry
// goes and the list keeps at most kDimTextHistoryMax entries.
void DimTextHistoryAdd(std::vector<std::string>& history, const std::string& text);

// Fills the dialog from figure (FIG_DIM or FIG_ANGDIM, index); false when
// there is no such live figure.
bool DimEditOpen(CDrawDoc& doc, int figKind, int index, DimEditData* data);
bool LeaderEditOpen(CDrawDoc& doc, int figKind, int index, LeaderEditData* data);

// "突出長さ(&S)": whether the button is enabled, and the run-on it writes
// for a text of the given width (prefix + value + suffix) into the run-on
// box of end 0 (start outside) or end 1, into both when the ends share one
// setting.
bool DimEditRunOnButtonEnabled(const DimEditData& data);
void DimEditRunOnFromText(DimEditData* data, double textWidth);
// The width of prefix + value + suffix in the figure's text format.
double DimEditTextWidth(CDrawDoc& doc, int figKind, int index, const DimEditData& data);

// Checks of the pages and of OK: 0 accepted, else the number of the field
// refused (1 run-on 0, 2 run-on 1, 3 factor 0, 4 factor 1, 5 distance,
// 6 offset, 7 to-line 0, 8 to-line 1, 9 beyond 0, 10 beyond 1; leaders: 11
// radius, 12 factor).  Accepting also settles the shared settings (end 1
// takes end 0's when they are the same).
int DimEditAccept(DimEditData* data, const DimSettings& dims);
int LeaderEditAccept(LeaderEditData* data, const DimSettings& dims);

// Result of a commit.
enum class DimEditResult { Failed, Changed, ToLine, ToArc };

// Replaces the figure by the edited copy, one undo step (the old record
// logged as deleted, the new one as added).  history: the DimText history
// (prefix and suffix of a composed text enter it); typed: the typed-text
// history (a free text enters it); either may be null.
DimEditResult DimEditCommit(CDrawDoc& doc, int figKind, int index, const DimEditData& data,
                            const DimSettings& dims, std::vector<std::string>* history,
                            std::vector<std::string>* typed = nullptr);
bool LeaderEditCommit(CDrawDoc& doc, int figKind, int index, const LeaderEditData& data,
                      const DimSettings& dims);

struct DimAttrHooks {
  // The dialogs: true for OK (data changed as the user left it).  Unset:
  // Cancel.
  std::function<bool(DimEditData& data, std::vector<std::string>& history)> runDimDialog;
  std::function<bool(LeaderEditData& data)> runLeaderDialog;
  // The application's typed-text history (a free text enters it).  Unset:
  // the text entry's history (TextEntry().history / addHistory).
  std::function<std::vector<std::string>*()> typedHistory;
};

// The command "寸法図形の属性" and its one-shot on the figure under the
// cursor.
class DimAttrCommands : public DimCommandSet {
 public:
  DimAttrCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  DimAttrHooks& AttrHooks() { return m_attrHooks; }
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // The DimText history (program lifetime).
  std::vector<std::string>& TextHistory() { return m_history; }

  // Runs the dialog for the figure and commits it; false when the figure
  // cannot be edited or the dialog was cancelled.
  bool EditFigure(int kind, int index);
  // The one-shot: interrupts the running command, edits the figure and
  // starts the interrupted command again.
  bool EditFigureNow(int kind, int index);

 private:
  void OnDimensionAttributes();
  void StepDimensionAttributes(int event);
  // The typed-text history the dialogs offer, and a text joining it (the
  // hook's list, else the text entry's).
  std::vector<std::string> TypedItems() const;
  void AddTyped(const std::string& text);

  DimAttrHooks m_attrHooks;
  std::vector<std::string> m_history;
};

}  // namespace tv
