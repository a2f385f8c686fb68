#pragma once
// The number tables behind every parameter combo box: per number kind the
// values used most recently (the history) and a list of fixed values, the
// fillers that list them in a combo, the pushers that move a used value to
// the front of its history, the shared state of the number keypad (the
// text it edits, the six recall values) and the logic of the dialog
// "数値の設定" that edits the tables.  No toolkit: a combo is filled
// through a callback, the keypad's windows through hooks.

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace cw {
class Profile;
}

namespace tv {

// The number kinds, in the order of the dialog's kind combo.
enum NumberKind : int {
  kNumDistance = 0,  // "距離"
  kNumAngle = 1,  // "角度"
  kNumMm = 2,  // "mm"
  kNumXySize = 3,  // "XYｻｲｽﾞ" (pair)
  kNumLeftRight = 4,  // "左右線" (pair)
  kNumXyScale = 5,  // "XY倍率" (pair)
};
inline constexpr int kNumberKinds = 6;
inline constexpr int kNumberTableMax = 20;

// The kind's name in the dialog's kind combo (CP932).
std::string NumberKindName(int kind);
inline bool IsPairKind(int kind) { return kind >= kNumXySize; }

// One kind's table.  Single-number kinds use history and fixed only.
struct tagNUMBERTABLE {
  int nHistory = 0;  // 0..20
  double history[kNumberTableMax]{};
  double history2[kNumberTableMax]{};  // pair kinds: the second numbers
  int nFixed = 0;  // 0..20
  double fixed[kNumberTableMax]{};
  double fixed2[kNumberTableMax]{};
  bool operator==(const tagNUMBERTABLE&) const = default;
};
using NumberTables = std::array<tagNUMBERTABLE, kNumberKinds>;

// The application's tables (shared by every dialog and the option bar).
extern NumberTables g_NumberTables;  // process-wide: read once, shared by all dialogs
// The display order of the combos: 0 history first, 1 fixed values first
// (profile "Displays" "Number_Table").
extern int g_NumberOrder;  // process-wide: the one order of every number combo of the program
// The initial tables: no fixed values, ten history entries per kind.
NumberTables InitialNumberTables();
// g_NumberTables := the initial tables.
void ResetNumberTables();

// An entry as the combos and the dialog's lists show it: "%g" or "%g,%g".
std::string NumberEntryText(int kind, double a, double b = 0);
// The combo's entries of a kind in display order: for pass 0 and 1 the
// history when the pass equals g_NumberOrder, else the fixed values.
std::vector<std::string> NumberComboTexts(int kind, const NumberTables& t = g_NumberTables,
                                          int order = g_NumberOrder);
// The fillers: append the kind's entries through add.
using ComboAdd = std::function<void(const std::string& textCp932)>;
void FillDistanceCombo(const ComboAdd& add);
void FillAngleCombo(const ComboAdd& add);
void FillMmCombo(const ComboAdd& add);
void FillXySizeCombo(const ComboAdd& add);
void FillLeftRightCombo(const ComboAdd& add);
void FillXyScaleCombo(const ComboAdd& add);

// The pushers: nothing when the kind's history is empty or the value is
// one of its fixed values; else the value moves to the front of the
// history (an entry within 0.001 is taken out, else the last drops off).
void AddDistanceHistory(double v);  // fixed test: within 0.001
void AddAngleHistory(double v);  // fixed test: exactly equal
void AddMmHistory(double v);  // fixed test: exactly equal
void AddXySizeHistory(double a, double b);  // pairs: both within 0.001
void AddLeftRightHistory(double a, double b);
void AddXyScaleHistory(double a, double b);

// ---- the keypad's shared state -------------------------------------------------
// The text the keypad edits and returns (CP932).
extern std::string g_KeypadText;  // process-wide: the one keypad's text, shared by every window
// The values the calculator recalls: 0 "前回値", 1 ",前回値", 2 the last
// measured distance, 3 the last measured angle, 4 and 5 the grid spacing.
extern std::array<std::string, 6> g_RecallValues;  // process-wide: recalled in any drawing
// Open the calculator alone; open the keypad on its calculator page.
extern int g_CalcOnly;  // process-wide: how the one keypad of the program opens
extern int g_CalcPageLast;  // process-wide: the one keypad's last page
// Recall values 4 and 5 := "%g" of x and y (the grid spacing).
void SetPresetTextPair(double x, double y);

// ---- the number sections of a drawing-settings template ----------------------
// "[length]", "[angle]", "[mm]", "[sizeXY]", "[lengthLR]", "[scaleXY]".
const char* NumberSectionName(int kind);

// ---- "数値の設定" (dialog 475) ---------------------------------------------------
// The dialog's working copy and its rules; the Qt dialog shows its lists.
struct NumberDlgData {
  NumberTables work = g_NumberTables;
  int kind = kNumDistance;
  int order = g_NumberOrder;
  // The lists as the dialog shows them (texts, CP932).
  std::vector<std::string> historyList;
  std::vector<std::string> fixedList;

  // The working table's entries of the current kind into the lists.
  void FillLists();
  // Both counts >= 0 and their sum <= 20.
  static bool CountsValid(int nHistory, int nFixed);
  // The lists into the working table of the current kind (entries read
  // back with atof, pairs split first).
  void StoreLists();
  // "数確定": lengths := the counts (the lists show what the working copy
  // holds there).  false (message 721) when the counts are invalid.
  bool ApplyCounts(int nHistory, int nFixed);
  // A kind change: false (message 721) when the counts are invalid.
  bool ChangeKind(int newKind, int nHistory, int nFixed);
  // Whether a replacement text is valid for the current kind: kinds 0-2 a
  // signed number (angles also inside (-360, 360)); XY sizes two positive
  // numbers; left-right and XY scales two signed numbers.
  bool ReplacementValid(const std::string& text) const;
  // "置き換え" of entry index of a list (fixed false: history): an equal
  // entry elsewhere is selected (returned) and nothing changes; a valid text
  // replaces the entry (its index returned); -1 for an invalid text (beep).
  int Replace(bool fixed, int index, const std::string& text);
  // OK: false (message 721) when the counts are invalid; else the lists
  // are stored and the working copy becomes the shared tables and order.
  bool Accept(int nHistory, int nFixed);
};

// Message 721 of the string table (CP932).
std::string NumberCountsMessage();

}  // namespace tv
