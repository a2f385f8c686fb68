// The option bar's read-back: the readers over a bar of texts, their
// histories, refused texts shown again, the pair readers and the command
// table.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cad/engine/number_input.h"
#include "cad/engine/option_readback.h"

namespace tv {
namespace {

// The option bar as a map of control texts.
class TextBar : public OptionControlTexts {
 public:
  // A control missing from the map reads as an empty text, so a test only fills in the controls it
  // cares about.
  std::string ControlText(int id) const override {
    auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
  }
  void SetControlText(int id, const std::string& t) override {
    texts[id] = t;
    written.push_back(id);
  }
  // Records the call as well as the position: the Counts test tells from the presence of the key
  // whether the spin was set at all.
  void SetSpinPosition(int id, int pos) override { spins[id] = pos; }
  int CurrentStrip() const override { return strip; }
  std::map<int, std::string> texts;
  std::map<int, int> spins;
  std::vector<int> written;
  int strip = 0;
};

class ReadBackTest : public ::testing::Test {
 protected:
  // The number tables and the order flag are globals shared by all tests, so a history filled by
  // one test would otherwise show up in the next.
  void SetUp() override {
    ResetNumberTables();
    g_NumberOrder = 0;
  }
  // The same reset again, so that tests outside this fixture do not start from histories left
  // behind here.
  void TearDown() override { SetUp(); }
  // An accepted text goes to the front of its kind's list, so this is the latest entry. The list
  // must not be empty.
  std::string Front(int kind) { return NumberComboTexts(kind).front(); }
  TextBar bar;
};

// Texts that every reader must refuse. 300 sevens still fit in a double, at about 7.8e299, so
// their refusal cannot rely on overflow as that of 1e400 can. "12abc" and "1.2.3" begin with a
// valid number, so parsing just a prefix is not enough.
std::vector<std::string> BadTexts() {
  return {"",         "abc",   "1e400", "nan", std::string(300, '7'), std::string(300, 'z'),
          "\xB1\xB2", "1.2.3", "12abc", "--3", "\x82\xA0\x82\xA2"};
}

TEST_F(ReadBackTest, SingleReaders) {
  // Some entries share a control and differ only in the bound passed to the reader: From0 and
  // FromMinus both use 1222, Radius and Radius0 both use 1227.
  enum Reader { Distance, Positive, From0, FromMinus, Radius, Radius0, Mm, Ratio, Cleanup };
  // The rows sit on both sides of the limits. A distance stops short of 1000000, so 999999 passes
  // and 1000000 does not, while a lower bound of -1000000 is itself accepted. Millimetres include
  // 1000, and the cleanup length accepts 5 but not 5.5.
  const struct {
    Reader reader;
    const char* text;
    double expect;  // old value is 7
    bool rewritten;
  } cases[] = {
      {Distance, "0", 0, false},
      {Distance, "-1", 7, true},
      {Distance, "999999", 999999, false},
      {Distance, "1000000", 7, true},
      {Positive, "0", 7, true},
      {Positive, "0.25", 0.25, false},
      {From0, "-0.5", 7, true},
      {FromMinus, "-999999", -999999, false},
      {FromMinus, "-1000000", -1000000, false},
      {Radius, "0", 7, true},
      {Radius0, "0", 0, false},
      {Mm, "1000", 1000, false},
      {Mm, "1000.1", 7, true},
      {Ratio, "0", 7, true},
      {Ratio, "3", 3, false},
      {Cleanup, "5", 5, false},
      {Cleanup, "5.5", 7, true},
  };
  for (const auto& c : cases) {
    bar.texts.clear();
    bar.written.clear();
    // Built before the text is put into the bar, so the case also relies on the reader fetching
    // the text at the call and not at construction.
    OptionReadBack r(bar);
    double got = 0;
    int id = 0;
    // Most of these readers take no id and go to a fixed control. The id chosen here must match
    // that control, or the reader would see an empty text and fall back to 7.
    switch (c.reader) {
      case Distance:
        id = 1384;
        break;
      case Positive:
        id = 1651;
        break;
      case From0:
        id = 1222;
        break;
      case FromMinus:
        id = 1222;
        break;
      case Radius:
      case Radius0:
        id = 1227;
        break;
      case Mm:
        id = 1237;
        break;
      case Ratio:
        id = 1232;
        break;
      case Cleanup:
        id = 1621;
        break;
    }
    bar.texts[id] = c.text;
    switch (c.reader) {
      case Distance:
        got = r.ReadOptionDistance(id, 7);
        break;
      case Positive:
        got = r.ReadOptionPositiveDistance(id, 7);
        break;
      case From0:
        got = r.ReadOptionDistanceFrom(0, 7);
        break;
      case FromMinus:
        got = r.ReadOptionDistanceFrom(-1000000, 7);
        break;
      case Radius:
        got = r.ReadOptionRadius(false, 7);
        break;
      case Radius0:
        got = r.ReadOptionRadius(true, 7);
        break;
      case Mm:
        got = r.ReadOptionMm(7);
        break;
      case Ratio:
        got = r.ReadOptionRatio(7);
        break;
      case Cleanup:
        got = r.ReadCleanupLength(7);
        break;
    }
    EXPECT_EQ(got, c.expect) << c.text;
    // An accepted text stays exactly as typed. A refused one is replaced by the old value, here
    // "7".
    EXPECT_EQ(bar.texts[id], c.rewritten ? "7" : c.text) << c.text;
  }
}

TEST_F(ReadBackTest, RefusedTextIsRestoredAndHistoryUntouched) {
  for (const std::string& t : BadTexts()) {
    // Each bad text starts from fresh tables, so a failure in the last check points to the text of
    // this round.
    ResetNumberTables();
    bar.texts = {{1384, t}, {1230, t}, {1231, t}, {1237, t}, {1233, t}};
    OptionReadBack r(bar);
    EXPECT_EQ(r.ReadOptionDistance(1384, 12.5), 12.5) << t;
    EXPECT_EQ(bar.texts[1384], "12.5") << t;
    EXPECT_EQ(r.ReadOptionAngle(1230, 30), 30) << t;
    EXPECT_EQ(bar.texts[1230], "30") << t;
    EXPECT_EQ(r.ReadOptionOpenAngle(90), 90) << t;
    EXPECT_EQ(r.ReadOptionMm(2.5), 2.5) << t;
    // A refused count falls back to the minimum, the first argument, and not to the 5 passed
    // second.
    EXPECT_EQ(r.ReadOptionCount(2, 5), 2) << t;
    // Compares the tables as a whole: neither the refused text nor the restored one, such as
    // "12.5", may enter a history.
    EXPECT_EQ(g_NumberTables, InitialNumberTables()) << t;
  }
}

TEST_F(ReadBackTest, HistoriesOfAcceptedValues) {
  bar.texts = {{1384, "1234"}, {1230, "33"}, {1237, "2.75"}};
  OptionReadBack r(bar);
  r.ReadOptionDistance(1384, 0);
  r.ReadOptionAngle(1230, 0);
  r.ReadOptionMm(0);
  EXPECT_EQ(Front(kNumDistance), "1234");
  EXPECT_EQ(Front(kNumAngle), "33");
  EXPECT_EQ(Front(kNumMm), "2.75");
}

TEST_F(ReadBackTest, Angles) {
  // The old value is 5 throughout, so 5 marks a refusal. Limits differ by control: 1230 takes -359
  // but not 360, 1231 takes 360 but nothing below 0 such as -1, 1423 includes both -90 and 90, and
  // 1424 excludes 90.
  const struct {
    int id;
    const char* text;
    double expect;
    const char* shown;
  } cases[] = {
      {1230, "30:30", 30.5, "30.5"},  // degree-minute-second: rewritten
      {1230, "-359", -359, "-359"},  {1230, "360", 5, "5"},
      {1231, "360", 0, "360"},  // taken, stored as 0
      {1231, "-1", 5, "5"},          {1423, "90", 90, "90"},
      {1423, "-90", -90, "-90"},     {1423, "91", 5, "5"},
      {1424, "90", 5, "5"},          {1424, "-89.5", -89.5, "-89.5"},
  };
  for (const auto& c : cases) {
    bar.texts = {{c.id, c.text}};
    OptionReadBack r(bar);
    double got = 0;
    if (c.id == 1230) got = r.ReadOptionAngle(1230, 5);
    else if (c.id == 1231) got = r.ReadOptionOpenAngle(5);
    else if (c.id == 1423) got = r.ReadOptionHatchAngle(-90, 5);
    else got = r.ReadOptionShearAngle(5);
    // Compared with a small tolerance because 30:30 is computed, as 30 + 30/60 = 30.5.
    EXPECT_DOUBLE_EQ(got, c.expect) << c.id << " " << c.text;
    EXPECT_EQ(bar.texts[c.id], c.shown) << c.id << " " << c.text;
  }
  // The same control and reader as above with a lower bound of 0 instead of -90: -10 is now out of
  // range and the old 5 comes back.
  bar.texts = {{1423, "-10"}};
  EXPECT_EQ(OptionReadBack(bar).ReadOptionHatchAngle(0, 5), 5);  // the corner angle's bound
}

TEST_F(ReadBackTest, Counts) {
  // The old count is 50 in every row yet is never expected: 1001, 3.5 and the empty text all give
  // the row's minimum. The spin is moved only on such a refusal.
  const struct {
    const char* text;
    int minimum;
    int expect;
    bool spin;
  } cases[] = {{"1000", 2, 1000, false}, {"1001", 2, 2, true}, {"1", 2, 2, true},
               {"0", 0, 0, false},       {"3.5", 3, 3, true},  {"", 1, 1, true}};
  for (const auto& c : cases) {
    bar.texts = {{1233, c.text}};
    bar.spins.clear();
    EXPECT_EQ(OptionReadBack(bar).ReadOptionCount(c.minimum, 50), c.expect) << c.text;
    EXPECT_EQ(bar.spins.count(1372) == 1, c.spin) << c.text;
    if (c.spin) {
      EXPECT_EQ(bar.spins[1372], c.minimum);
    }
  }
}

TEST_F(ReadBackTest, LeftRightLines) {
  // A single number is mirrored, so "5" gives 5,-5, but with a trailing comma the second value
  // keeps its old 8. Each half is judged alone: "1000000,2" keeps the old 6 and takes the 2. "0"
  // must be shown as "0,0", without a minus sign on the mirrored zero.
  const struct {
    const char* text;
    bool negate, swap;
    double a, b;
    const char* shown;
  } cases[] = {
      {"5", false, false, 5, -5, "5,-5"},    {"5,", false, false, 5, 8, "5,8"},
      {"0", false, false, 0, 0, "0,0"},      {"3..4", false, false, 3, 4, "3,4"},
      {"3,4", true, false, -3, -4, "-3,-4"}, {"3,4", false, true, 4, 3, "4,3"},
      {"x,4", false, false, 6, 4, "6,4"},    {"1000000,2", false, false, 6, 2, "6,2"},
  };
  for (const auto& c : cases) {
    bar.texts = {{1376, c.text}};
    // Set anew for each row, since the reader overwrites the pair and its old values are the
    // fallback for a refused half.
    double pair[2] = {6, 8};
    OptionReadBack(bar).ReadLeftRightLines(c.negate, c.swap, pair);
    EXPECT_EQ(pair[0], c.a) << c.text;
    EXPECT_EQ(pair[1], c.b) << c.text;
    EXPECT_EQ(bar.texts[1376], c.shown) << c.text;
  }
  // The last row typed "1000000,2", so the history holds the pair as shown after the read, not the
  // text as typed.
  EXPECT_EQ(Front(kNumLeftRight), "6,2");
}

TEST_F(ReadBackTest, Pairs) {
  const struct {
    const char* text;
    double lower;
    // Whether the bound itself is accepted: with a lower bound of 0, "0,5" gives 0,5 when this is
    // set and 6,5 when it is not.
    bool lowerTaken, swap;
    // With 1 the first number typed is the Y, so "3..4" stores 4,3 and is still shown as "3,4".
    // The two rows with swap set expect the same result for 0 and 1.
    int yFirst;
    double a, b;
    const char* shown;
  } cases[] = {
      {"3..4", -1000000, false, false, 0, 3, 4, "3,4"},
      {"3..4", 0, false, false, 1, 4, 3, "3,4"},  // shown Y first
      {"0,5", 0, true, false, 0, 0, 5, "0,5"},
      {"0,5", 0, false, false, 0, 6, 5, "6,5"},
      {"3,4", 0, false, true, 0, 4, 3, "4,3"},
      {"3,4", 0, false, true, 1, 4, 3, "4,3"},
      {"-7", -1000000, false, false, 0, -7, 8, "-7,8"},
  };
  for (const auto& c : cases) {
    bar.texts = {{1631, c.text}};
    // Unlike the left and right lines, a single number here is not mirrored: "-7" leaves the
    // second value at 8.
    double pair[2] = {6, 8};
    OptionReadBack(bar, c.yFirst).ReadOptionPair(false, c.swap, c.lower, c.lowerTaken, pair);
    EXPECT_EQ(pair[0], c.a) << c.text;
    EXPECT_EQ(pair[1], c.b) << c.text;
    EXPECT_EQ(bar.texts[1631], c.shown) << c.text;
  }
}

TEST_F(ReadBackTest, RatioPairs) {
  // Zero is refused but negative ratios are taken, so "-2,0" gives -2 and the old 8. A text
  // without a comma sets both axes from one value, even when refused: "abc" keeps the old x of 6
  // and copies it to y, replacing the 8.
  const struct {
    const char* text;
    int yFirst;
    double x, y;
    const char* shown;
  } cases[] = {
      {"2", 0, 2, 2, "2,2"},   {"0,3", 0, 6, 3, "6,3"}, {"-2,0", 0, -2, 8, "-2,8"},
      {"1,2", 1, 2, 1, "1,2"}, {"abc", 0, 6, 6, "6,6"}, {"1e400", 0, 6, 6, "6,6"},
  };
  for (const auto& c : cases) {
    bar.texts = {{1573, c.text}};
    double x = 6, y = 8;
    OptionReadBack(bar, c.yFirst).ReadOptionRatioPair(&x, &y);
    EXPECT_EQ(x, c.x) << c.text;
    EXPECT_EQ(y, c.y) << c.text;
    EXPECT_EQ(bar.texts[1573], c.shown) << c.text;
  }
}

TEST_F(ReadBackTest, CommandTable) {
  // One set of values is carried through all the steps, so a later step can check that an earlier
  // field was left alone.
  OptionValues v;
  bar.strip = 487;  // the continuous line: corner radius, then the pair
  bar.texts = {{1227, "25"}, {1376, "10"}};
  ReadOptionValues(32800, bar, v);
  EXPECT_EQ(v.cornerRadius, 25);
  EXPECT_EQ(v.linePair[0], 10);
  EXPECT_EQ(v.linePair[1], -10);

  bar.strip = 409;  // the offset strip feeds the offset pair
  bar.texts = {{1376, "1,2"}};
  ReadOptionValues(32806, bar, v);
  EXPECT_EQ(v.offsetPair[1], 2);
  // The offset pair came from the same control, 1376, but the line pair read earlier must stay as
  // it was.
  EXPECT_EQ(v.linePair[1], -10);

  bar.strip = 0;  // the command's own strip (417, the rectangle)
  bar.texts = {{1631, "0,30"}};
  ReadOptionValues(32812, bar, v);
  EXPECT_EQ(v.rectSize[0], 0);
  EXPECT_EQ(v.rectSize[1], 30);

  bar.texts = {{1227, "15"}, {1230, "30:30"}, {1231, "360"}};
  ReadOptionValues(32836, bar, v);
  EXPECT_EQ(v.circleRadius, 15);
  EXPECT_DOUBLE_EQ(v.circleStartAngle, 30.5);
  // An opening of 360 is stored as 0, and the full circle flag is what tells it from an empty arc.
  EXPECT_EQ(v.circleOpenAngle, 0);
  EXPECT_EQ(v.bFullCircle, 1);

  bar.texts = {{1233, "1001"}};
  ReadOptionValues(32808, bar, v);
  // 1001 is over the limit for counts, so the minimum of 2 is stored.
  EXPECT_EQ(v.divisionCount, 2);

  bar.texts = {{1573, "2"}, {1233, "3"}};
  ReadOptionValues(32901, bar, v);
  EXPECT_EQ(v.scaleRatio[0], 2);
  EXPECT_EQ(v.scaleRatio[1], 2);
  EXPECT_EQ(v.copyCount, 3);

  bar.strip = 682;  // one ratio for both axes, of the absolute value
  // With "x" refused, the old ratio of -4 is the fallback. Its absolute value, 4, goes to both
  // axes and back into the control.
  v.partRatio[0] = -4;
  bar.texts = {{1230, "15"}, {1232, "x"}};
  ReadOptionValues(32918, bar, v);
  EXPECT_EQ(v.partRatio[0], 4);
  EXPECT_EQ(v.partRatio[1], 4);
  EXPECT_EQ(bar.texts[1232], "4");

  // A strip without the control: an empty text keeps every value.
  const OptionValues before = v;
  bar.strip = 0;
  bar.texts.clear();
  bar.texts = {{1376, " "}, {1573, ""}};
  // The commands run one after another on the same values, so a field changed by one of them would
  // still show in the checks below.
  for (unsigned c :
       {32799u, 32900u, 32804u, 32857u, 32863u, 32955u, 32965u, 33076u, 33190u, 33446u})
    ReadOptionValues(c, bar, v);
  EXPECT_EQ(v.linePair[0], before.linePair[0]);
  EXPECT_EQ(v.linePair[1], before.linePair[1]);
  EXPECT_EQ(v.scaleRatio[1], before.scaleRatio[1]);
  EXPECT_EQ(v.parallelDistance, before.parallelDistance);
  EXPECT_EQ(v.ellipseAxes[0], before.ellipseAxes[0]);
  EXPECT_EQ(v.wave[2], before.wave[2]);
  EXPECT_EQ(v.shearAngle, before.shearAngle);
}

// The commands whose click reads the bar first find there the box of
// their strip, the variants as their twins do: the line from length and
// angle its 長さ, the centre line by angle its count, the parallel through
// a point its double-line width.
TEST_F(ReadBackTest, ClickReadsTheBoxOfEveryVariant) {
  // Exactly one of the two member pointers is set in each row and picks the field to compare, a
  // real or a count.
  const struct {
    unsigned command;
    int strip;
    int id;
    const char* text;
    double OptionValues::*real;
    int OptionValues::*count;
    double want;
  } cases[] = {
      {33487, 697, 1384, "5000", &OptionValues::angleLineLength, nullptr, 5000},
      {32809, 413, 1233, "4", nullptr, &OptionValues::midLineCount, 4},
      {32984, 413, 1233, "5", nullptr, &OptionValues::midLineCount, 5},
      {32804, 407, 1384, "3", &OptionValues::doubleLineWidth, nullptr, 3},
      {32992, 407, 1384, "2", &OptionValues::doubleLineWidth, nullptr, 2},
  };
  for (const auto& c : cases) {
    // Fresh values for each row, so the wanted number can only come from this command's read.
    OptionValues v;
    bar.strip = c.strip;
    bar.texts = {{c.id, c.text}};
    ReadOptionValues(c.command, bar, v);
    if (c.real) EXPECT_EQ(v.*c.real, c.want) << c.command;
    else EXPECT_EQ(v.*c.count, c.want) << c.command;
  }
}

// The free move and copy read their turn and factors from strip 509.
TEST_F(ReadBackTest, FreeMoveAngleAndFactors) {
  for (unsigned command : {32894u, 32895u}) {
    OptionValues v;
    bar.strip = 509;
    bar.texts = {{1230, "45"}, {1573, "2,3"}};
    ReadOptionValues(command, bar, v);
    EXPECT_EQ(v.freeMoveAngle, 45) << command;
    EXPECT_EQ(v.freeMoveScale[0], 2) << command;
    EXPECT_EQ(v.freeMoveScale[1], 3) << command;
    // The turn goes to the free move's own angle. The rotation angle must keep its initial 0
    // although the bar holds 45.
    EXPECT_EQ(v.rotationAngle, 0) << command;
  }
}

}  // namespace
}  // namespace tv
