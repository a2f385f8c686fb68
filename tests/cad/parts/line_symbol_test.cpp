// The line-symbol command and its number texts.

#include "cad/parts/line_symbol_commands.h"

#include <gtest/gtest.h>

#include "cad/model/attr_tables.h"
#include "cad/model/line_view.h"

#include <string>
#include <vector>

#include "tests/cad/commands/command_fixture.h"
#include "tests/cad/parts/fit_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;
using cmdtest::ExpectLines;

struct LsFixture : CommandFixture {
  fittest::TempFolder tmp;
  LineSymbolCommands& ls = *s.lineSymbolCommands;
  std::vector<std::string> offered;  // the texts the dialog proposed (CP932)
  LsFixture() {
    s.settings.FitJw = FitJwSettings{};
    Route(ls);
    ls.Hooks().textDialog = [this](std::string& t) {
      offered.push_back(t);
      return true;
    };
  }
  void Drop(const char* text) {
    FitSetDroppedOptionFile(fittest::WriteOptionFile(tmp.path, text));
    cmd(ID_LINE_SYMBOL_TRANSFORM);
  }
};

TEST(LineSymbol, LineCodedTenGoesToTheNearerEnd) {
  constexpr const char* kEnd =
      "0 端部\n"
      "10 10 -100 0 0 0 1 1 - L\n"
      "1 1 0 0 0 50 1 1 - L\n"
      "0\n";
  LsFixture f;
  f.Line(0, 0, 1000, 0);
  f.Drop(kEnd);
  EXPECT_EQ(f.engine.nCommand, ID_LINE_SYMBOL_TRANSFORM);
  EXPECT_EQ(f.ls.State().inputMode, 1);
  EXPECT_EQ(f.prompt(), kPromptLsBaseLine);
  f.click(900, 0);
  ExpectLines(f.LiveLines(), {{0, 0, 1000, 0}, {900, 0, 1000, 0}, {1000, 0, 1000, 50}},
              "right end");
  f.click(50, 0);
  // At the left end the frame is turned half round.
  ExpectLines(f.LiveLines(),
              {{0, 0, 1000, 0}, {900, 0, 1000, 0}, {1000, 0, 1000, 50}, {100, 0, 0, 0},
               {0, 0, 0, -50}},
              "left end");
}

TEST(LineSymbol, ReferenceCodesWithoutNumberAskForTwoPoints) {
  constexpr const char* kScaled =
      "0 倍率\n"
      "760 100 50\n"
      "5 5 0 0 100 50 1 1 - L\n"
      "0\n";
  LsFixture f;
  f.Drop(kScaled);
  EXPECT_EQ(f.ls.State().number, 3);
  EXPECT_EQ(f.prompt(), kPromptLsScale);
  EXPECT_EQ(f.engine.State().promptCount, 1);
  EXPECT_EQ(f.engine.State().promptTotal, 2);
  f.click(10, 10);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.engine.State().promptCount, 2);
  f.click(210, 110);  // twice the reference: the line doubles
  EXPECT_EQ(f.step(), 1);
  ExpectLines(f.LiveLines(), {{10, 10, 210, 110}}, "scaled");
}

TEST(LineSymbol, BaseLineSymbolReplacesThePickedLine) {
  // An opening: the wall from its start to the gap, from the gap to its
  // end, and a jamb line.
  constexpr const char* kOpening =
      "1 開口\n"
      "10 0 0 0 -100 0 1 1 - L\n"
      "0 10 100 0 0 0 1 1 - L\n"
      "0 0 -100 0 -100 100 1 1 - L\n"
      "0\n";
  LsFixture f;
  f.Line(0, 0, 1000, 0);
  f.Drop(kOpening);
  EXPECT_EQ(f.ls.State().number, 1);
  EXPECT_EQ(f.prompt(), kPromptLsBaseLine);
  f.click(300, 0);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), kPromptLsPosition);
  f.click(500, 20);
  EXPECT_EQ(f.step(), 1);
  ExpectLines(f.LiveLines(), {{0, 0, 400, 0}, {600, 0, 1000, 0}, {400, 0, 400, 100}}, "opening");
  f.back();  // the placement and the deletion go back together
  ExpectLines(f.LiveLines(), {{0, 0, 1000, 0}}, "undone");
}

// The picked base line is a segment of a polyline: the polyline is taken
// apart, its other segment stays as a line and the picked one goes; one
// undo brings back the polyline with its segments as they were.
TEST(LineSymbol, BaseLineOnAPolylineTakesThePolylineApart) {
  constexpr const char* kOpening =
      "1 開口\n"
      "10 0 0 0 -100 0 1 1 - L\n"
      "0 10 100 0 0 0 1 1 - L\n"
      "0 0 -100 0 -100 100 1 1 - L\n"
      "0\n";
  LsFixture f;
  const std::vector<tagBPOINT> pts = {{0, 0}, {1000, 0}, {1000, 500}};
  tagFIGPOLY rec;
  f.doc.FillFigHeadLinked(&rec.head, 0);
  rec.head.state = 1;
  rec.firstSegment = -1;
  const int poly = f.doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
  ASSERT_GE(poly, 0);
  ASSERT_TRUE(f.doc.ExplodePolyline(poly));
  const cmdtest::Snapshot before = f.Snap();
  const int lineRecords = f.doc.m_Lines.Count();
  // Taking the polyline apart makes its segments free lines, one each.
  const int segments = DocLines(f.doc).Total() - lineRecords;
  ASSERT_EQ(segments, 2);
  f.Drop(kOpening);
  f.click(300, 0);
  f.click(500, 20);
  EXPECT_EQ(f.step(), 1);
  EXPECT_LT(f.doc.m_Polylines[poly].head.state, 0);
  ExpectLines(f.LiveLines(),
              {{0, 0, 400, 0}, {600, 0, 1000, 0}, {400, 0, 400, 100}, {1000, 0, 1000, 500}},
              "opening");
  // No line still names the polyline, and no second set of segments was made.
  for (int i = 0; i < f.doc.m_Lines.Count(); ++i)
    if (f.doc.m_Lines[i].head.state >= 0) {
      EXPECT_EQ(DocLines(f.doc).OwnerOf(i), -1) << i;
    }
  EXPECT_EQ(f.doc.m_Lines.Count(), lineRecords + segments + 3);
  f.back();
  EXPECT_EQ(f.Snap(), before);
}

TEST(LineSymbol, TwoLineSymbolMeetsTheSecondLine) {
  // The base line up to 50 before the crossing, and the second line from
  // the crossing to its far end.
  constexpr const char* kJoint =
      "1 交差\n"
      "10 1 0 0 -50 0 1 1 - L\n"
      "1 20 0 0 0 50 1 1 - L\n"
      "0\n";
  LsFixture f;
  f.Line(0, 0, 1000, 0);
  f.Line(500, -500, 500, 500);
  f.Drop(kJoint);
  EXPECT_EQ(f.ls.State().number, 2);
  f.click(300, 0);
  EXPECT_EQ(f.step(), 2);
  f.click(500, 200);
  EXPECT_EQ(f.step(), 1);
  ExpectLines(f.LiveLines(), {{0, 0, 450, 0}, {500, 0, 500, 500}}, "joint");
  f.back();
  ExpectLines(f.LiveLines(), {{0, 0, 1000, 0}, {500, -500, 500, 500}}, "undone");
}

TEST(LineSymbol, CornerArcBetweenTheTwoLines) {
  // The joint above with an arc coded 12 at point 2: k1 = 100 from the
  // crossing (500, 0) along the base line gives A1 (400, 0), along the
  // second line A2 (500, 100); the crossing mirrored about A1-A2 is
  // M (400, 100).
  struct Case {
    const char* name;
    const char* endLine;  // the symbol's end line (coded 20)
    const char* arc;
    tagBCIRC want;
  } cases[] = {
      {"centre point coded 4, square end line: the arc about M", "1 20 0 0 0 50",
       "4 12 0 0 0 0 1 1 - e 100", {400, 100, 100, 270, 90}},
      {"centre point coded 1: about the crossing, from the symbol's start angle", "1 20 0 0 0 50",
       "1 12 0 0 90 0 1 1 - e 100", {500, 0, 100, 90, 90}},
      {"centre point coded 4, slanted end line: point 1 in the frame, angles to its feet",
       "1 20 0 0 50 50", "4 12 -100 100 0 0 1 1 - e 100", {400, 100, 100, 270, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = std::string("1 角\n10 1 0 0 -50 0 1 1 - L\n") + c.endLine +
                             " 1 1 - L\n" + c.arc + "\n0\n";
    LsFixture f;
    f.Line(0, 0, 1000, 0);
    f.Line(500, -500, 500, 500);
    f.Drop(text.c_str());
    ASSERT_EQ(f.ls.State().number, 2);
    f.click(300, 0);
    f.click(500, 200);
    const std::vector<tagBCIRC> arcs = f.LiveCircles();
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(arcs[0].cx, c.want.cx, 1e-6);
    EXPECT_NEAR(arcs[0].cy, c.want.cy, 1e-6);
    EXPECT_NEAR(arcs[0].r, c.want.r, 1e-6);
    EXPECT_NEAR(arcs[0].start, c.want.start, 1e-6);
    EXPECT_NEAR(arcs[0].sweep, c.want.sweep, 1e-6);
  }
}

TEST(LineSymbol, PenTenColourFillsTheDrawingsColourTable) {
  AttrClearExtendedColors();
  constexpr std::uint32_t kRgb = 0x123456;  // not in the fixed palette
  const std::string text =
      "0 色\n0 0 0 0 100 0 10 1 - L 0 0 0 0 " + std::to_string(kRgb) + "\n0\n";
  LsFixture f;
  f.doc.m_ColorTable.fill(0);
  f.Drop(text.c_str());
  f.click(0, 0);
  ASSERT_EQ(f.LiveLines().size(), 1u);
  const int index = f.doc.m_Lines[0].head.color;
  EXPECT_GE(index, ATTR_FIXED_COLORS);
  EXPECT_EQ(g_ColorTable[static_cast<std::size_t>(index)], kRgb);
  EXPECT_EQ(f.doc.m_ColorTable[static_cast<std::size_t>(index)], kRgb);
  AttrClearExtendedColors();
}

TEST(LineSymbol, NothingToDrawStartsNothing) {
  LsFixture f;
  f.Drop("# none\n");
  EXPECT_EQ(f.engine.nCommand, kCmdIdle);
  f.Drop("10 number ten\n1 1 0 0 1 1 1 1 - L\n0\n");
  EXPECT_EQ(f.engine.nCommand, kCmdIdle);
}

TEST(LineSymbol, CountingTextsCountUp) {
  constexpr const char* kCount =
      "0 番号\n"
      "20000 0 0 0 10 0 10000 1 - - 0 0 0 0 0 \"1\"+1\n"
      "0\n";
  LsFixture f;
  f.Drop(kCount);
  f.click(0, 0);
  f.click(100, 0);
  f.click(200, 0);
  EXPECT_EQ(f.offered, (std::vector<std::string>{"1", "2", "3"}));
  int texts = 0;
  for (int i = 0; i < f.doc.m_Texts.Count(); ++i)
    if (f.doc.m_Texts[i].head.state >= 0) ++texts;
  EXPECT_EQ(texts, 3);
}

TEST(LineSymbolText, IncrementNumberText) {
  struct Case {
    double step;
    const char* in;
    const char* out;
  } cases[] = {
      {1, "1", "2"},
      {1, "X1", "X2"},
      {5, "10", "15"},
      {-1, "A3", "A2"},
      {1, "abc", "abc1"},
      {1, "\x82\x50", "\x82\x51"},  // full-width 1 -> full-width 2
      {1, "\x91\xe6\x82\x50\x82\x58", "\x91\xe6\x82\x51\x82\x4f"},  // 第１９ -> 第２０
      {1, "\x82\x50-2", "\x82\x50-1"},  // the ASCII run comes last
  };
  for (const Case& c : cases) EXPECT_EQ(LsIncrementNumberText(c.step, c.in), c.out) << c.in;
}

TEST(LineSymbolText, ParseNumber) {
  EXPECT_DOUBLE_EQ(LsParseNumber("2", 1), 2);
  EXPECT_DOUBLE_EQ(LsParseNumber("2", -1), -2);
  EXPECT_DOUBLE_EQ(LsParseNumber("0", 1), 1);
  EXPECT_DOUBLE_EQ(LsParseNumber("\x82\x52\x81\x44\x82\x54", 1), 3.5);  // ３．５
  EXPECT_DOUBLE_EQ(LsParseNumber("\x82\xa0", 1), 1);  // あ
}

TEST(LineSymbolText, SmallHelpers) {
  EXPECT_DOUBLE_EQ(LsRatio(3, 0), 1);
  EXPECT_DOUBLE_EQ(LsRatio(3, 2), 1.5);
  tagBPOINT v{1, 2};
  LsFlipBySide(1, &v, 1);
  EXPECT_DOUBLE_EQ(v.x, -1);
  LsFlipBySide(-1, &v, -1);
  EXPECT_DOUBLE_EQ(v.x, -1);
  EXPECT_TRUE(LsSumGreater(1, 2, 2, 1));
  EXPECT_TRUE(LsSumGreater(1, 0, 2, -1));
  const tagBPOINT l = LsLocalVector(90, {0, 10}, {0, 0});
  EXPECT_NEAR(l.x, 10, 1e-9);
  EXPECT_NEAR(l.y, 0, 1e-9);
}

}  // namespace
}  // namespace tv
