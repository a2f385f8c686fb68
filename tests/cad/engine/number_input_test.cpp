// The range parsers, the pair splitter, the parameter dialogs' checks, the
// number tables with their fillers and pushers, and the rules of the
// dialog "数値の設定".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/engine/number_input.h"
#include "cad/engine/number_parse.h"
#include "platform/cp932.h"

namespace tv {
namespace {

using Parser = int (*)(const char*, double*);

// Texts no parser may take: empty, not a number, beyond the double range,
// NaN, too long, half-width kana in CP932.
std::vector<std::string> BadTexts() {
  // The reasons for refusal differ. "1e5" lies within most of the ranges but exponents are not
  // accepted, and the 300 nines fit a double but not the parsers' ranges. The empty text is bad
  // for a number yet valid for a spacing list, so that test leaves it out.
  return {"",
          "12abc",
          "1.2.3",
          "nan",
          "NaN",
          "inf",
          "1e400",
          "1e5",
          " ",
          "--1",
          "1-",
          std::string(300, '9'),
          std::string(300, 'x'),
          "\xB1\xB2\xB3",
          "1\xB1",
          "\x82\xA0",
          "0x10"};
}

// The limits differ in kind: one million is excluded while 999999.9 passes, but 1000 itself
// belongs to the two smaller ranges. The value column has no meaning in rows that fail.
TEST(NumberParsers, Ranges) {
  const struct {
    Parser parse;
    const char* name;
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {NumParseSigned, "signed", "999999.9", true, 999999.9},
      {NumParseSigned, "signed", "-999999.9", true, -999999.9},
      {NumParseSigned, "signed", "1000000", false, 0},
      {NumParseSigned, "signed", "-1000000", false, 0},
      {NumParseSigned, "signed", " 12", true, 12},
      {NumParseSigned, "signed", "+5", true, 5},
      {NumParseNonNegative, "non-negative", "0", true, 0},
      {NumParseNonNegative, "non-negative", "-0.001", false, 0},
      {NumParseNonNegative, "non-negative", "999999", true, 999999},
      {NumParseNonNegative, "non-negative", "1000000", false, 0},
      {NumParsePositive, "positive", "0", false, 0},
      {NumParsePositive, "positive", "0.5", true, 0.5},
      {NumParsePositive, "positive", "1000000", false, 0},
      {NumParseNonNegativeTo1000, "to 1000", "0", true, 0},
      {NumParseNonNegativeTo1000, "to 1000", "1000", true, 1000},
      {NumParseNonNegativeTo1000, "to 1000", "1000.0001", false, 0},
      {NumParsePositiveTo1000, "positive to 1000", "0", false, 0},
      {NumParsePositiveTo1000, "positive to 1000", "1000", true, 1000},
  };
  for (const auto& c : cases) {
    // A marker, not a default. On failure the parser must leave the output alone, so -7 has to
    // come back.
    double out = -7;
    EXPECT_EQ(c.parse(c.text, &out), c.ok ? 1 : 0) << c.name << " " << c.text;
    EXPECT_DOUBLE_EQ(out, c.ok ? c.value : -7) << c.name << " " << c.text;
  }
}

// The callers can keep their previous value without a copy of their own, because a refused text
// never writes to the output.
TEST(NumberParsers, BadTextsFailEveryParserAndLeaveTheValue) {
  for (Parser p : {NumParseSigned, NumParseNonNegative, NumParsePositive, NumParseNonNegativeTo1000,
                   NumParsePositiveTo1000}) {
    for (const std::string& t : BadTexts()) {
      double out = 42;
      EXPECT_EQ(p(t.c_str(), &out), 0) << t;
      EXPECT_EQ(out, 42) << t;
    }
    double out = 42;
    // A null text is a failure like any other and must not be read.
    EXPECT_EQ(p(nullptr, &out), 0);
  }
}

// Two dots are first rewritten as a comma and a space, then the text is split at the first comma,
// and one space after it is dropped: "10,  20" keeps its second space, and "1,2,3" gives "1" and
// "2,3". The result is 1 if there was a separator, even when one side is empty.
TEST(NumberParsers, SplitPair) {
  const struct {
    const char* text;
    int result;
    const char* first;
    const char* second;
  } cases[] = {
      {"10,20", 1, "10", "20"}, {"10, 20", 1, "10", "20"},   {"10..20", 1, "10", "20"},
      {"5", 0, "5", ""},        {",5", 1, "", "5"},          {"5,", 1, "5", ""},
      {"1,2,3", 1, "1", "2,3"}, {"10,  20", 1, "10", " 20"}, {"", 0, "", ""},
  };
  for (const auto& c : cases) {
    // The text is copied because the call changes it, and both outputs start filled: for "5" the
    // second must be cleared to an empty text, not left at "y".
    std::string text = c.text, a = "x", b = "y";
    EXPECT_EQ(StrSplitPair(text, &a, &b), c.result) << c.text;
    EXPECT_EQ(a, c.first) << c.text;
    EXPECT_EQ(b, c.second) << c.text;
  }
  std::string dots = "3..4";
  // Null outputs are allowed; the rewriting of the dots still takes place.
  StrSplitPair(dots, nullptr, nullptr);
  EXPECT_EQ(dots, "3, 4");  // changed in place
}

// An item is a spacing, or spacing*count with a whole count from 1 to 1000, so 2000*2 puts 2000 in
// the list twice. An empty text is a valid, empty list, but an empty item between or before commas
// makes the whole text fail.
TEST(NumberParsers, SpacingList) {
  const struct {
    const char* text;
    bool ok;
    std::vector<double> spacings;
  } cases[] = {
      {"1000,2000*2,3000", true, {1000, 2000, 2000, 3000}},
      {"", true, {}},
      {"500", true, {500}},
      {"1..2", true, {1, 2}},
      {"10*1000", true, std::vector<double>(1000, 10)},
      {"10*0", false, {}},
      {"10*1001", false, {}},
      {"10*1.5", false, {}},
      {"10*", false, {}},
      {",1000", false, {}},
      {"*2", false, {}},
      {"1000,*2", false, {}},
      {"abc", false, {}},
      {"1000,,2000", false, {}},
      {"1e400", false, {}},
  };
  for (const auto& c : cases) {
    // The old content shows both outcomes: success replaces the list instead of adding to it, and
    // failure leaves it as it was, even if earlier items were good.
    std::vector<double> out = {-1};
    EXPECT_EQ(ParseSpacingList(c.text, &out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.spacings : std::vector<double>{-1}) << c.text;
  }
  // No range beyond the double's: a long digit text is a spacing, one past
  // the double range is not.
  for (std::string t : BadTexts()) {
    std::vector<double> out;
    // 300 nines are below the double limit of about 1.8e308 and would be accepted here, so a 1
    // with 400 zeros takes their place to pass that limit.
    if (t == std::string(300, '9')) t = "1" + std::string(400, '0');
    if (!t.empty()) {
      EXPECT_FALSE(ParseSpacingList(t, &out)) << t;
    }
  }
}

TEST(ParameterDialogs, Checks) {
  double a = -1, b = -1;
  // 0 means accepted; other results are the codes of the refusals. The second value may be half
  // the first but no more: 5 passes with 10, 5.01 does not.
  EXPECT_EQ(CheckCloudValues("10", "5", &a, &b), 0);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(CheckCloudValues("10", "5.01", &a, &b), 1231);
  EXPECT_EQ(CheckCloudValues("1000", "1", &a, &b), 0);
  EXPECT_EQ(CheckCloudValues("1000.5", "1", &a, &b), 1230);
  // Still the 1000 from the call before: the refused 1000.5 was not stored.
  EXPECT_EQ(a, 1000);

  // The first value must be above 0, while the second may be 0 but not negative. Each has its own
  // code.
  EXPECT_EQ(CheckLineVertValues("0", "5", &a, &b), 1219);
  EXPECT_EQ(CheckLineVertValues("10", "-1", &a, &b), 1222);
  EXPECT_EQ(CheckLineVertValues("10", "0", &a, &b), 0);
  EXPECT_EQ(CheckLineParaValue("", &a), 1222);

  const struct {
    const char* text;
    int result;
  } counts[] = {{"2", 0},        {"1000", 0},   {"1", 1233}, {"1001", 1233},
                {"10000", 1233}, {"2.5", 1233}, {"", 1233},  {"99999999999999999999", 1233}};
  for (const auto& c : counts) {
    int n = -1;
    EXPECT_EQ(CheckDivideCount(c.text, &n), c.result) << c.text;
    // std::stoi runs only for accepted texts. It would throw on the empty text and on the twenty
    // digits, which is why the conversion sits behind the condition.
    EXPECT_EQ(n, c.result == 0 ? std::stoi(c.text) : -1) << c.text;
  }
}

TEST(ParameterDialogs, OffsetFields) {
  // A pair typed into the x field wins over the y field: 10 and 20 are taken and the "5" is
  // ignored.
  OffsetFields f{"10,20", "5"};
  double x = 0, y = 0;
  EXPECT_EQ(f.Accept(&x, &y), 0);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);

  f = {"10,20", "5"};
  // The pair is split over both fields before the sign changes, so the 20 moves into y and
  // replaces the 5. Only the first number is negated.
  EXPECT_TRUE(f.NegateX());
  EXPECT_EQ(f.x, "-10");
  EXPECT_EQ(f.y, "20");
  f = {"0", "5"};
  // Zero stays "0" and must not become "-0"; NegateY likewise turns an existing "-0" into "0".
  EXPECT_TRUE(f.NegateX());
  EXPECT_EQ(f.x, "0");
  EXPECT_EQ(f.y, "5");
  f = {"abc", "5"};
  EXPECT_FALSE(f.NegateX());
  EXPECT_EQ(f.x, "abc");

  f = {"3", "-0"};
  f.NegateY();
  EXPECT_EQ(f.y, "0");
  f = {"3", "x"};
  f.NegateY();
  EXPECT_EQ(f.y, "x");

  f = {"1,2", "9"};
  // Here too the pair is split first and then swapped, so the old y text "9" is lost. With a
  // single number in x the two fields simply change places.
  f.Exchange();
  EXPECT_EQ(f.x, "2");
  EXPECT_EQ(f.y, "1");
  f = {"1", "9"};
  f.Exchange();
  EXPECT_EQ(f.x, "9");
  EXPECT_EQ(f.y, "1");

  x = y = 77;
  f = {"1", "1000000"};
  // x is valid here and only y is out of range, yet x must keep its 77 as well: both fields are
  // checked before either result is written. The code tells which field failed, 1212 for x and
  // 1213 for y.
  EXPECT_EQ(f.Accept(&x, &y), 1213);
  f = {"", "1"};
  EXPECT_EQ(f.Accept(&x, &y), 1212);
  EXPECT_EQ(x, 77);
  EXPECT_EQ(y, 77);
}

// ---- number tables -------------------------------------------------------------------

class NumberTablesTest : public ::testing::Test {
 protected:
  // The tables and the order are globals shared by the whole test program. They are reset before a
  // test and again in TearDown, so that neither an earlier test nor a later one depends on the
  // changes made here.
  void SetUp() override {
    ResetNumberTables();
    g_NumberOrder = 0;
  }
  void TearDown() override { SetUp(); }
};

// Runs a filler with a callback that collects the texts in the order in which a combo box would
// receive them.
std::vector<std::string> Filled(void (*fill)(const ComboAdd&)) {
  std::vector<std::string> out;
  fill([&](const std::string& s) { out.push_back(s); });
  return out;
}

TEST_F(NumberTablesTest, InitialTablesAndFillers) {
  const struct {
    void (*fill)(const ComboAdd&);
    std::vector<std::string> first3;
    const char* last;
  } cases[] = {
      {FillDistanceCombo, {"0", "1000", "2000"}, "9000"},
      {FillAngleCombo, {"0", "45", "-45"}, "315"},
      {FillMmCombo, {"0", "0.5", "1"}, "4.5"},
      {FillXySizeCombo, {"0,0", "1000,1000", "2000,2000"}, "9000,9000"},
      {FillLeftRightCombo, {"0,0", "-1000,1000", "-2000,2000"}, "-9000,9000"},
      {FillXyScaleCombo, {"1,1", "1,-1", "-1,1"}, "4,4"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> t = Filled(c.fill);
    // An assertion and not an expectation, because taking the first three entries and the last one
    // would be undefined on a shorter list.
    ASSERT_EQ(t.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + 3), c.first3);
    EXPECT_EQ(t.back(), c.last);
  }
  // The names are held in CP932 and the literals here are UTF-8, so they are converted before the
  // comparison.
  EXPECT_EQ(cw::Cp932ToUtf8(NumberKindName(kNumLeftRight)), "左右線");
  EXPECT_EQ(cw::Cp932ToUtf8(NumberKindName(kNumXySize)), "XYｻｲｽﾞ");
}

TEST_F(NumberTablesTest, FixedValuesFirstWhenOrderIsOne) {
  tagNUMBERTABLE& d = g_NumberTables[kNumDistance];
  d.nFixed = 3;
  d.fixed[0] = 910, d.fixed[1] = 1820, d.fixed[2] = 3640;
  g_NumberOrder = 1;
  const std::vector<std::string> t = Filled(FillDistanceCombo);
  // 3 fixed values and 10 from the history. With order 1 the fixed ones take places 0 to 2 and the
  // history 3 to 12; with order 0 the history comes first and place 10 is the first fixed value.
  ASSERT_EQ(t.size(), 13u);
  EXPECT_EQ(t[0], "910");
  EXPECT_EQ(t[2], "3640");
  EXPECT_EQ(t[3], "0");
  EXPECT_EQ(t[12], "9000");
  g_NumberOrder = 0;
  EXPECT_EQ(Filled(FillDistanceCombo)[10], "910");
}

TEST_F(NumberTablesTest, PushersAndFixedValues) {
  g_NumberTables[kNumDistance].nFixed = 1;
  g_NumberTables[kNumDistance].fixed[0] = 1000;
  // A copy of the full set of tables, so the comparison also catches a change in a table that the
  // call should not touch.
  const NumberTables before = g_NumberTables;
  AddDistanceHistory(1000.0004);  // a fixed value within 0.001
  EXPECT_EQ(g_NumberTables, before);

  g_NumberTables[kNumAngle].nFixed = 1;
  // Only 0.0001 away from 45, which would count as equal for a distance. For an angle it does not,
  // so 45 is not taken for the fixed value and moves from second place to the front.
  g_NumberTables[kNumAngle].fixed[0] = 45.0001;
  AddAngleHistory(45);  // angles compare exactly: moved to the front
  EXPECT_EQ(g_NumberTables[kNumAngle].history[0], 45);
  EXPECT_EQ(g_NumberTables[kNumAngle].history[1], 0);
  EXPECT_EQ(g_NumberTables[kNumAngle].history[2], -45);

  AddMmHistory(7.25);  // new: the last entry drops off
  EXPECT_EQ(Filled(FillMmCombo), (std::vector<std::string>{"7.25", "0", "0.5", "1", "1.5", "2",
                                                           "2.5", "3", "3.5", "4"}));

  // With a history length of 0 there is no room for the new value, and the push must not lengthen
  // the list.
  g_NumberTables[kNumMm].nHistory = 0;
  AddMmHistory(8);
  EXPECT_EQ(Filled(FillMmCombo).size(), 0u);
}

TEST_F(NumberTablesTest, PairMovesToTheFront) {
  // Both parts must lie within 0.001 of an entry for the pair to match. The match moves to the
  // front, the four entries before it move down one place, and the length stays at 10.
  AddXySizeHistory(4000.0005, 3999.9995);  // entry 4
  EXPECT_EQ(
      Filled(FillXySizeCombo),
      (std::vector<std::string>{"4000,4000", "0,0", "1000,1000", "2000,2000", "3000,3000",
                                "5000,5000", "6000,6000", "7000,7000", "8000,8000", "9000,9000"}));
  AddLeftRightHistory(1, 2);
  const std::vector<std::string> lr = Filled(FillLeftRightCombo);
  EXPECT_EQ(lr.front(), "1,2");
  // 1,2 matches nothing, so it is inserted and the last pair, -9000,9000, falls off the end.
  EXPECT_EQ(lr.back(), "-8000,8000");
  g_NumberTables[kNumXyScale].nFixed = 1;
  g_NumberTables[kNumXyScale].fixed[0] = 5, g_NumberTables[kNumXyScale].fixed2[0] = 5;
  const NumberTables before = g_NumberTables;
  // Both parts are within 0.001 of the fixed pair 5,5. A value that is already offered as fixed is
  // not entered in the history as well.
  AddXyScaleHistory(5.0005, 4.9995);
  EXPECT_EQ(g_NumberTables, before);
}

TEST_F(NumberTablesTest, RecallValuesOfTheGrid) {
  // The pair goes into places 4 and 5 of the recall texts, as text and without trailing zeros.
  SetPresetTextPair(910, 455.5);
  EXPECT_EQ(g_RecallValues[4], "910");
  EXPECT_EQ(g_RecallValues[5], "455.5");
  EXPECT_EQ(g_RecallValues.size(), 6u);
}

TEST_F(NumberTablesTest, DialogCountsCheck) {
  NumberDlgData d;
  d.FillLists();
  EXPECT_EQ(d.historyList.size(), 10u);
  EXPECT_FALSE(d.ApplyCounts(15, 6));  // 21: message 721
  // The sum is within the limit, but each count must also be 0 or more on its own.
  EXPECT_FALSE(d.ApplyCounts(-1, 0));
  // Changing the kind applies the counts of the current kind first. When they are refused the
  // dialog stays on the old kind, and Accept refuses in the same way without touching the global
  // tables.
  EXPECT_FALSE(d.ChangeKind(kNumAngle, 15, 6));
  EXPECT_EQ(d.kind, kNumDistance);
  EXPECT_FALSE(d.Accept(15, 6));
  EXPECT_EQ(g_NumberTables, InitialNumberTables());
  EXPECT_EQ(cw::Cp932ToUtf8(NumberCountsMessage()), "履歴と固定値は 0以上で合計は最大20です。");

  // 14 + 6 is exactly the maximum of 20.
  ASSERT_TRUE(d.ApplyCounts(14, 6));
  EXPECT_EQ(d.historyList.size(), 14u);
  EXPECT_EQ(d.historyList[12], "0");  // beyond the old length: what the copy holds
  EXPECT_EQ(d.fixedList.size(), 6u);
  EXPECT_EQ(g_NumberTables, InitialNumberTables());  // only the working copy
  d.order = 1;
  // Only here do the working copy and the chosen order reach the globals.
  ASSERT_TRUE(d.Accept(14, 6));
  EXPECT_EQ(g_NumberTables[kNumDistance].nHistory, 14);
  EXPECT_EQ(g_NumberTables[kNumDistance].nFixed, 6);
  EXPECT_EQ(g_NumberOrder, 1);
}

TEST_F(NumberTablesTest, DialogReplacement) {
  NumberDlgData d;
  ASSERT_TRUE(d.ChangeKind(kNumAngle, 10, 0));
  // The result is the place to select in the list, or -1 if the text was refused. 400 is outside
  // the angle range, -359.9 inside it.
  EXPECT_EQ(d.Replace(false, 0, "400"), -1);
  EXPECT_EQ(d.Replace(false, 0, "-359.9"), 0);
  EXPECT_EQ(d.historyList[0], "-359.9");
  // 90 is already at place 3, so that entry is selected and place 0 keeps its value; no duplicate
  // is made.
  EXPECT_EQ(d.Replace(false, 0, "90"), 3);  // an equal entry is selected
  EXPECT_EQ(d.historyList[0], "-359.9");
  for (const std::string& t : BadTexts()) EXPECT_EQ(d.Replace(false, 1, t), -1) << t;
  EXPECT_EQ(d.historyList[1], "45");

  ASSERT_TRUE(d.ChangeKind(kNumXySize, 10, 0));
  // Replace changed the list text; the number reaches the working table when the kind is changed,
  // before the lists are filled for the new kind.
  EXPECT_EQ(d.work[kNumAngle].history[0], -359.9);  // stored on the change
  EXPECT_EQ(d.Replace(false, 2, "0,5"), -1);  // sizes are positive
  // A table of pairs needs two numbers. A single one is refused, while two dots do as the
  // separator.
  EXPECT_EQ(d.Replace(false, 2, "5"), -1);
  EXPECT_EQ(d.Replace(false, 2, "5..6"), 2);
  ASSERT_TRUE(d.ChangeKind(kNumLeftRight, 10, 0));
  EXPECT_EQ(d.work[kNumXySize].history[2], 5);
  EXPECT_EQ(d.work[kNumXySize].history2[2], 6);
  // Unlike the sizes above, left and right offsets may be negative.
  EXPECT_EQ(d.Replace(false, 1, "-3,3"), 1);
  EXPECT_EQ(g_NumberTables, InitialNumberTables());  // cancel: nothing changed
}

}  // namespace
}  // namespace tv
