/*
 * Keeps the lists of numbers that the parameter combo boxes offer, one table per number kind with
 * recent values and fixed values, in the shared g_NumberTables. The fill functions turn a kind's
 * table into texts through NumberComboTexts, and the history functions move a used value to the
 * front, so that the next fill lists it ahead of older ones. NumberDlgData works on its own copy:
 * FillLists makes texts from it, StoreLists parses them back, and the shared tables change only in
 * Accept.
 */
#include "cad/engine/number_input.h"

#include <algorithm>
#include <cmath>

#include "cad/engine/number_parse.h"
#include "cad/res/res.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"
#include "platform/cp932.h"

namespace tv {

// Filled by a function call during dynamic initialization, so a static initializer in another
// source file must not rely on its contents.
NumberTables g_NumberTables = InitialNumberTables();
int g_NumberOrder = 0;
std::string g_KeypadText;
std::array<std::string, 6> g_RecallValues{"", "", "0", "0", "", ""};
int g_CalcOnly = 0;
int g_CalcPageLast = 0;

namespace {

constexpr double kNear = 0.001;

bool Near(double a, double b) { return std::fabs(a - b) <= kNear; }

}  // namespace

std::string NumberKindName(int kind) {
  static const char* const kNames[kNumberKinds] = {"距離",   "角度",   "mm",
                                                   "XYｻｲｽﾞ", "左右線", "XY倍率"};
  return kind >= 0 && kind < kNumberKinds ? cw::Utf8ToCp932(kNames[kind]) : std::string();
}

const char* NumberSectionName(int kind) {
  static const char* const kSections[kNumberKinds] = {"length", "angle",    "mm",
                                                      "sizeXY", "lengthLR", "scaleXY"};
  return kind >= 0 && kind < kNumberKinds ? kSections[kind] : "";
}

// Index 3, for example, gives distance 3000, angle 90, mm 1.5, XY size 3000,3000, left-right
// -3000,3000 and scale 2,2. The fixed counts keep their default of 0.
NumberTables InitialNumberTables() {
  NumberTables t{};
  static const double kAngles[10] = {0, 45, -45, 90, -90, 135, 180, 225, 270, 315};
  static const double kScales[10][2] = {{1, 1},  {1, -1}, {-1, 1}, {2, 2},  {2, -2},
                                        {-2, 2}, {3, 3},  {3, -3}, {-3, 3}, {4, 4}};
  for (tagNUMBERTABLE& k : t) k.nHistory = 10;
  for (int i = 0; i < 10; ++i) {
    t[kNumDistance].history[i] = 1000.0 * i;
    t[kNumAngle].history[i] = kAngles[i];
    t[kNumMm].history[i] = 0.5 * i;
    t[kNumXySize].history[i] = t[kNumXySize].history2[i] = 1000.0 * i;
    // Zero is chosen explicitly because -1000.0 * 0 would be a negative zero.
    t[kNumLeftRight].history[i] = i == 0 ? 0.0 : -1000.0 * i;
    t[kNumLeftRight].history2[i] = 1000.0 * i;
    t[kNumXyScale].history[i] = kScales[i][0];
    t[kNumXyScale].history2[i] = kScales[i][1];
  }
  return t;
}

void ResetNumberTables() { g_NumberTables = InitialNumberTables(); }

std::string NumberEntryText(int kind, double a, double b) {
  return IsPairKind(kind) ? NumPairText(a, b) : NumText(a);
}

// With order 0 the history comes in pass 0 and the fixed values in pass 1; order 1 swaps them. The
// order must be 0 or 1, since any other value matches no pass and lists the fixed values twice.
// Counts are clamped to the array size before they bound the loop.
std::vector<std::string> NumberComboTexts(int kind, const NumberTables& t, int order) {
  std::vector<std::string> out;
  if (kind < 0 || kind >= kNumberKinds) return out;
  const tagNUMBERTABLE& k = t[kind];
  for (int pass = 0; pass < 2; ++pass) {
    const bool history = pass == order;
    const int n = std::clamp(history ? k.nHistory : k.nFixed, 0, kNumberTableMax);
    const double* a = history ? k.history : k.fixed;
    const double* b = history ? k.history2 : k.fixed2;
    for (int i = 0; i < n; ++i) out.push_back(NumberEntryText(kind, a[i], b[i]));
  }
  return out;
}

namespace {

void Fill(int kind, const ComboAdd& add) {
  if (!add) return;
  for (const std::string& s : NumberComboTexts(kind)) add(s);
}

// Infinite and NaN values never enter a table. With nearFixed, 1000.0005 counts as the fixed value
// 1000 and is not pushed; without it only an exactly equal fixed value stops the push.
void PushSingle(int kind, double v, bool nearFixed) {
  if (!std::isfinite(v)) return;
  tagNUMBERTABLE& k = g_NumberTables[kind];
  const int n = std::clamp(k.nHistory, 0, kNumberTableMax);
  if (n == 0) return;
  for (int i = 0; i < std::clamp(k.nFixed, 0, kNumberTableMax); ++i)
    if (nearFixed ? Near(k.fixed[i], v) : k.fixed[i] == v) return;
  NumRecentPushDouble(v, k.history, n);
}

// Both numbers must match the same entry, so 100,200 is not found in 100,300. The two history
// arrays always move together, which keeps each pair on one index.
void PushPair(int kind, double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return;
  tagNUMBERTABLE& k = g_NumberTables[kind];
  const int n = std::clamp(k.nHistory, 0, kNumberTableMax);
  if (n == 0) return;
  for (int i = 0; i < std::clamp(k.nFixed, 0, kNumberTableMax); ++i)
    if (Near(k.fixed[i], a) && Near(k.fixed2[i], b)) return;
  int at = n - 1;  // without a match the last entry drops off
  for (int i = 0; i < n; ++i)
    if (Near(k.history[i], a) && Near(k.history2[i], b)) {
      at = i;
      break;
    }
  // Shifts from the back so that no entry is overwritten before it is copied. With the history A,
  // B, C, pushing B stops at index 1 and gives B, A, C; pushing D starts at index 2 and gives D,
  // A, B.
  for (int i = at; i > 0; --i) {
    k.history[i] = k.history[i - 1];
    k.history2[i] = k.history2[i - 1];
  }
  k.history[0] = a;
  k.history2[0] = b;
}

}  // namespace

void FillDistanceCombo(const ComboAdd& add) { Fill(kNumDistance, add); }
void FillAngleCombo(const ComboAdd& add) { Fill(kNumAngle, add); }
void FillMmCombo(const ComboAdd& add) { Fill(kNumMm, add); }
void FillXySizeCombo(const ComboAdd& add) { Fill(kNumXySize, add); }
void FillLeftRightCombo(const ComboAdd& add) { Fill(kNumLeftRight, add); }
void FillXyScaleCombo(const ComboAdd& add) { Fill(kNumXyScale, add); }

void AddDistanceHistory(double v) { PushSingle(kNumDistance, v, true); }
void AddAngleHistory(double v) { PushSingle(kNumAngle, v, false); }
void AddMmHistory(double v) { PushSingle(kNumMm, v, false); }
void AddXySizeHistory(double a, double b) { PushPair(kNumXySize, a, b); }
void AddLeftRightHistory(double a, double b) { PushPair(kNumLeftRight, a, b); }
void AddXyScaleHistory(double a, double b) { PushPair(kNumXyScale, a, b); }

void SetPresetTextPair(double x, double y) {
  g_RecallValues[4] = NumText(x);
  g_RecallValues[5] = NumText(y);
}

std::string NumberCountsMessage() { return std::string(res::StringCp932(721)); }

// ---- dialog 475 ---------------------------------------------------------------

void NumberDlgData::FillLists() {
  const tagNUMBERTABLE& k = work[kind];
  historyList.clear();
  fixedList.clear();
  for (int i = 0; i < std::clamp(k.nHistory, 0, kNumberTableMax); ++i)
    historyList.push_back(NumberEntryText(kind, k.history[i], k.history2[i]));
  for (int i = 0; i < std::clamp(k.nFixed, 0, kNumberTableMax); ++i)
    fixedList.push_back(NumberEntryText(kind, k.fixed[i], k.fixed2[i]));
}

bool NumberDlgData::CountsValid(int nHistory, int nFixed) {
  return nHistory >= 0 && nFixed >= 0 && nHistory + nFixed <= kNumberTableMax;
}

// The list lengths become the counts, at most 20. For single-number kinds the second arrays are
// left as they were. The numbers are taken from the texts, so a stored value has only the digits
// its text shows.
void NumberDlgData::StoreLists() {
  tagNUMBERTABLE& k = work[kind];
  auto store = [this](const std::vector<std::string>& list, double* a, double* b) {
    const int n = std::min<int>(static_cast<int>(list.size()), kNumberTableMax);
    for (int i = 0; i < n; ++i) {
      std::string text = list[static_cast<size_t>(i)], first, second;
      if (IsPairKind(kind)) {
        StrSplitPair(text, &first, &second);
        a[i] = NumAtof(first.c_str());
        b[i] = NumAtof(second.c_str());
      } else {
        a[i] = NumAtof(text.c_str());
      }
    }
    return n;
  };
  k.nHistory = store(historyList, k.history, k.history2);
  k.nFixed = store(fixedList, k.fixed, k.fixed2);
}

// StoreLists must run first, because it sets the counts from the list lengths and the requested
// counts then replace them. Entries beyond a smaller count stay in the arrays: going from 10 to 5
// and back to 10 shows the old last five again.
bool NumberDlgData::ApplyCounts(int nHistory, int nFixed) {
  if (!CountsValid(nHistory, nFixed)) return false;
  StoreLists();
  work[kind].nHistory = nHistory;
  work[kind].nFixed = nFixed;
  FillLists();
  return true;
}

// The same kind or one out of range counts as success with nothing done. The lists are stored
// under the old kind before kind changes, since StoreLists and FillLists both work on the current
// one.
bool NumberDlgData::ChangeKind(int newKind, int nHistory, int nFixed) {
  if (newKind == kind || newKind < 0 || newKind >= kNumberKinds) return true;
  if (!CountsValid(nHistory, nFixed)) return false;
  StoreLists();
  kind = newKind;
  FillLists();
  return true;
}

// The text is parsed from a copy because StrSplitPair rewrites its argument. A pair text without a
// comma has an empty second part, which the parser refuses.
bool NumberDlgData::ReplacementValid(const std::string& text) const {
  double a = 0, b = 0;
  if (!IsPairKind(kind)) {
    if (!NumParseSigned(text.c_str(), &a)) return false;
    return kind != kNumAngle || (-360.0 < a && a < 360.0);
  }
  std::string copy = text, first, second;
  StrSplitPair(copy, &first, &second);
  if (kind == kNumXySize)
    return NumParsePositive(first.c_str(), &a) && NumParsePositive(second.c_str(), &b);
  return NumParseSigned(first.c_str(), &a) && NumParseSigned(second.c_str(), &b);
}

// The search for an equal text comes before the checks, so an existing text returns its own index
// even when index is out of range.
int NumberDlgData::Replace(bool fixed, int index, const std::string& text) {
  std::vector<std::string>& list = fixed ? fixedList : historyList;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == text) return static_cast<int>(i);
  if (!ReplacementValid(text)) return -1;
  if (index < 0 || index >= static_cast<int>(list.size())) return -1;
  list[static_cast<size_t>(index)] = text;
  return index;
}

bool NumberDlgData::Accept(int nHistory, int nFixed) {
  if (!CountsValid(nHistory, nFixed)) return false;
  StoreLists();
  g_NumberTables = work;
  g_NumberOrder = order;
  return true;
}

}  // namespace tv
