// The DXF entity reader on small hand-made files: the conversion rules of
// each kind, insertions with arrays and mirroring, attributes and their
// messages, texts, the paper-space skip and a block that inserts itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cad/formats/dxf/dxf_log.h"
#include "cad/formats/dxf/dxf_read_context.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

// Code/value pairs as DXF text lines.
std::string G(const std::vector<std::string>& kv) {
  // Codes and values alternate, one per line, so the list needs an even number of strings; an odd
  // one would make the reader take values for codes from there on. Each string gets its own
  // newline, so results can be joined with + as they are.
  std::string s;
  for (const std::string& x : kv) s += x + "\n";
  return s;
}

// std::to_string writes six decimals, so coordinates finer than 0.000001 would not survive into
// the file. There are no z groups.
std::string Line(double x1, double y1, double x2, double y2, const std::string& layer = "A") {
  return G({"0", "LINE", "8", layer, "10", std::to_string(x1), "20", std::to_string(y1), "11",
            std::to_string(x2), "21", std::to_string(y2)});
}

// A recorded block: its name and its entities as code/value lines.
struct BlockText {
  // Matched against group 2 of the INSERT or DIMENSION that uses the block.
  std::string name;
  // Holds no end marker; Read appends one to each block.
  std::string body;
};

// The entities of one ENTITIES section read through a read context of
// their own, with the blocks recorded as the BLOCKS section records them.
struct Loaded {
  // Members are destroyed in reverse order, so the folder goes last, after the log whose file lies
  // in it. The context, built from the document, options and log, comes last here and is destroyed
  // first.
  cw::test::TempFolder dir{"dxfent"};
  std::unique_ptr<CDrawDoc> doc = std::make_unique<CDrawDoc>();
  DxfOptions options;
  DxfLog log;
  std::unique_ptr<DxfReadContext> ctx;

  int Messages(int n) const { return log.MessageCount(n); }
  // Counts the records in m_Lines whose state is not negative. Segments of a polyline do not show
  // up in this count, which lets tests tell a kept polyline from one broken into separate lines.
  int FreeLines() const {
    int n = 0;
    for (int i = 0; i < doc->m_Lines.Count(); ++i)
      n += doc->m_Lines[i].head.state >= 0 ? 1 : 0;
    return n;
  }
};

// Builds the options, log and context in that order, records the blocks, then reads the entities
// as one section. The result lives on the heap, so the context and the objects it was built from
// stay at their addresses when the pointer is returned.
std::unique_ptr<Loaded> Read(const std::string& entities, const std::vector<BlockText>& blocks = {},
                             const std::function<void(DxfOptions&)>& tweak = {},
                             const std::vector<DxfVerticalStyle>& vertical = {}) {
  auto l = std::make_unique<Loaded>();
  // Set before the tweak, so that a test can still override it.
  l->options.undefLayer = 0;
  // Runs before the context is constructed, so whatever the construction takes from the options is
  // already the tweaked value.
  if (tweak) tweak(l->options);
  l->log.Open(l->dir / "DxfLog.txt", "test");
  l->ctx = std::make_unique<DxfReadContext>(*l->doc, l->options, l->log);
  DxfReadContext& ctx = *l->ctx;
  // Handed over directly, since only entities are read here and no style table is parsed.
  ctx.verticalStyles = vertical;
  for (const BlockText& b : blocks) {
    DxfBlock rec;
    // The lines of all blocks sit in one shared vector, so a block is a start index and a count.
    // The first block starts at 0, the next where the one before it ended.
    rec.firstLine = static_cast<int>(ctx.blockLines.size());
    // The closing pair ends the block's entity list and is counted in its lines: a body of 12
    // lines gives a lineCount of 14.
    std::istringstream in(b.body + "0\nENDSEC\n");
    std::string line;
    while (std::getline(in, line)) ctx.blockLines.push_back(line);
    // Can only be taken once the lines are appended, as the growth of the shared vector since
    // firstLine.
    rec.lineCount = static_cast<int>(ctx.blockLines.size()) - rec.firstLine;
    rec.name = b.name;
    ctx.blocks.push_back(rec);
  }
  // The entity loop needs the ENDSEC pair to find the end of the section; the entities themselves
  // carry no terminator.
  ctx.data = entities + G({"0", "ENDSEC", "0", "EOF"});
  // A default transformation leaves coordinates as written, so tests can compare results with the
  // numbers in their own input.
  DxfXform xf;
  DxfReadEntities(ctx, 1, xf, nullptr);
  return l;
}

TEST(DxfEntitiesRead, ArcWithEqualAnglesIsAFullCircle) {
  // End minus start is 0 here, which taken literally would be an arc of no length; the reader
  // turns it into a whole turn.
  const auto l = Read(G({"0", "ARC", "8", "A", "10", "5", "20", "6", "40", "2", "50", "30",
                               "51", "30"}));
  ASSERT_EQ(l->ctx->error, 0);
  ASSERT_EQ(l->doc->m_Circles.Count(), 1);
  const tagBCIRC& c = l->doc->m_Circles[0].circ;
  EXPECT_DOUBLE_EQ(c.sweep, 360.0);
  EXPECT_DOUBLE_EQ(c.cx, 5);
  EXPECT_DOUBLE_EQ(c.r, 2);
}

TEST(DxfEntitiesRead, ArcSweepRunsCounterClockwiseOverZero) {
  // The end lies below the start: 30 - 300 = -270, and one turn added gives the sweep of 90. The
  // start stays at 300.
  const auto l = Read(G({"0", "ARC", "8", "A", "10", "0", "20", "0", "40", "1", "50", "300",
                               "51", "30"}));
  ASSERT_EQ(l->doc->m_Circles.Count(), 1);
  EXPECT_DOUBLE_EQ(l->doc->m_Circles[0].circ.start, 300);
  EXPECT_DOUBLE_EQ(l->doc->m_Circles[0].circ.sweep, 90);
}

// The radius is 0.5 throughout and the option varies around it. Limits of 1.0 and 0.5 give a point
// mark at the centre, so the limit itself is included; 0.4 and 0.0 keep the circle.
TEST(DxfEntitiesRead, SmallCirclesBecomePointsUnderCircToPoint) {
  const std::string file =
      (G({"0", "CIRCLE", "8", "A", "10", "1", "20", "2", "40", "0.5"}));
  struct Case {
    double circToPoint;
    int marks, circles;
  } cases[] = {{1.0, 1, 0}, {0.5, 1, 0}, {0.4, 0, 1}, {0.0, 0, 1}};
  for (const Case& c : cases) {
    const auto l = Read(file, {}, [&](DxfOptions& o) { o.circToPoint = c.circToPoint; });
    EXPECT_EQ(l->doc->m_Marks.Count(), c.marks) << c.circToPoint;
    EXPECT_EQ(l->doc->m_Circles.Count(), c.circles) << c.circToPoint;
    if (c.marks) {
      EXPECT_DOUBLE_EQ(l->doc->m_Marks[0].pos.x, 1);
      EXPECT_DOUBLE_EQ(l->doc->m_Marks[0].pos.y, 2);
    }
  }
}

TEST(DxfEntitiesRead, LwPolylineStraightAndBulged) {
  // Group 70 = 1 closes the outline, so four vertices become five points, the fifth repeating the
  // first at (0,0).
  const std::string straight = (G({"0", "LWPOLYLINE", "8", "A", "90", "4", "70", "1", "10",
                                      "0", "20", "0", "10", "10", "20", "0", "10", "10", "20",
                                      "10", "10", "0", "20", "10"}));
  const auto a = Read(straight);
  ASSERT_EQ(a->doc->m_Polylines.Count(), 1);
  const tagFIGPOLY& poly = a->doc->m_Polylines[0];
  ASSERT_EQ(poly.nPoints, 5);
  EXPECT_DOUBLE_EQ(poly.points[4].x, 0);
  EXPECT_DOUBLE_EQ(poly.points[4].y, 0);
  // Its segment lines, point to point.
  int segments = 0;
  // The callback uses its own counter as the point index, so it also checks that the segments
  // arrive in order from the first point. The owner is the polyline's index, 0.
  DocLines(*a->doc).ForEachSegmentOf(0, [&](const LineView& v) {
    EXPECT_EQ(v.owner, 0);
    EXPECT_EQ(v.head.state, 1);
    EXPECT_EQ(v.line.p1.x, poly.points[segments].x);
    EXPECT_EQ(v.line.p1.y, poly.points[segments].y);
    EXPECT_EQ(v.line.p2.x, poly.points[segments + 1].x);
    EXPECT_EQ(v.line.p2.y, poly.points[segments + 1].y);
    ++segments;
  });
  EXPECT_EQ(segments, 4);
  // Segments belong to their polyline and must not also appear as lines of their own.
  EXPECT_EQ(a->FreeLines(), 0);

  // Group 42 follows the second vertex, so it bends the edge from (10,0) to (10,10). A bulge is
  // the tangent of a quarter of the sweep: 1 means 45 degrees times 4, a half circle of radius 5
  // about (10,5) that starts at (10,0), which is 270 degrees.
  const std::string bulged = (G({"0", "LWPOLYLINE", "8", "A", "90", "4", "70", "1", "10", "0",
                                    "20", "0", "10", "10", "20", "0", "42", "1", "10", "10", "20",
                                    "10", "10", "0", "20", "10"}));
  const auto b = Read(bulged);
  EXPECT_EQ(b->doc->m_Polylines.Count(), 0);
  // Four edges with one of them bent leave three straight lines; the closing edge back to (0,0) is
  // among them.
  ASSERT_EQ(b->FreeLines(), 3);
  ASSERT_EQ(b->doc->m_Circles.Count(), 1);
  const tagBCIRC& arc = b->doc->m_Circles[0].circ;
  EXPECT_NEAR(arc.cx, 10, 1e-9);
  EXPECT_NEAR(arc.cy, 5, 1e-9);
  EXPECT_NEAR(arc.r, 5, 1e-9);
  EXPECT_NEAR(arc.start, 270, 1e-7);
  EXPECT_NEAR(arc.sweep, 180, 1e-7);
  // The four records share one new group.
  EXPECT_EQ(b->doc->m_Groups.Count(), 1);
  const int link = b->doc->m_Circles[0].head.link;
  // Links count groups from 1, so 1 means the first entry of m_Groups.
  EXPECT_EQ(link, 1);
  for (int i = 0; i < b->doc->m_Lines.Count(); ++i) EXPECT_EQ(b->doc->m_Lines[i].head.link, link);
}

// A block "B" with a line (0,0)-(10,0) and an arc about (5,0) from 0 to 90.
const BlockText kBlockB{"B", Line(0, 0, 10, 0, "0") + G({"0", "ARC", "8", "0", "10", "5", "20",
                                                          "0", "40", "2", "50", "0", "51", "90"})};

// An arc is stored counter-clockwise, so after a mirroring its old end becomes its start while the
// sweep stays 90. Mirrored in x, 0 to 90 turns into 90 to 180 and starts at 90; mirrored in y it
// becomes 270 to 360 and starts at 270.
TEST(DxfEntitiesRead, InsertMirroring) {
  struct Case {
    const char* name;
    std::vector<std::string> groups;  // after the insertion point
    tagBPOINT p1, p2;  // where the block's line lands
    double arcStart;  // where its arc starts (sweep 90)
  } cases[] = {
      {"plain", {}, {100, 0}, {110, 0}, 0},
      {"x -1", {"41", "-1"}, {100, 0}, {90, 0}, 90},
      {"y -1", {"42", "-1"}, {100, 0}, {110, 0}, 270},
      // z -1: the insertion point's x is negated, the block mirrored about
      // its y axis and rotation 30 turned into 330.
      {"z -1", {"43", "-1", "50", "30"},
       {-100, 0},
       {-100 - 10 * std::cos(330 / 57.29577951471995), -10 * std::sin(330 / 57.29577951471995)},
       90 + 330 - 360},
  };
  for (const Case& c : cases) {
    std::vector<std::string> g = {"0", "INSERT", "8", "A", "2", "B", "10", "100", "20", "0"};
    // The variable groups come after the fixed ones, so one insertion at (100,0) serves every
    // case.
    g.insert(g.end(), c.groups.begin(), c.groups.end());
    const auto l = Read(G(g), {kBlockB});
    ASSERT_EQ(l->ctx->error, 0) << c.name;
    ASSERT_EQ(l->doc->m_Lines.Count(), 1) << c.name;
    const tagBLINE& line = l->doc->m_Lines[0].line;
    EXPECT_NEAR(line.p1.x, c.p1.x, 1e-9) << c.name;
    EXPECT_NEAR(line.p1.y, c.p1.y, 1e-9) << c.name;
    EXPECT_NEAR(line.p2.x, c.p2.x, 1e-9) << c.name;
    EXPECT_NEAR(line.p2.y, c.p2.y, 1e-9) << c.name;
    ASSERT_EQ(l->doc->m_Circles.Count(), 1) << c.name;
    // Brings the expected start into 0 to 360 before comparing. For z -1, the mirrored start 90
    // plus the rotation 330 less a turn gives 60.
    EXPECT_NEAR(l->doc->m_Circles[0].circ.start, std::fmod(c.arcStart + 360, 360), 1e-9) << c.name;
    EXPECT_NEAR(l->doc->m_Circles[0].circ.sweep, 90, 1e-9) << c.name;
  }
}

TEST(DxfEntitiesRead, UnequalFactorsTurnArcsIntoEllipses) {
  // The x factor is 2 and the y factor 1, so the block's arc of radius 2 gets a major radius of 4
  // and a ratio of 1/2. Its centre (5,0) is scaled to (10,0) first and then rotated by 30, landing
  // near (8.66, 5).
  const auto l = Read(G({"0", "INSERT", "8", "A", "2", "B", "10", "0", "20", "0", "41", "2", "42",
                         "1", "50", "30"}),
                      {kBlockB});
  ASSERT_EQ(l->doc->m_Circles.Count(), 0);
  ASSERT_EQ(l->doc->m_Ellipses.Count(), 1);
  const tagFIGELLIPSE& e = l->doc->m_Ellipses[0];
  EXPECT_NEAR(e.arc.r, 4, 1e-9);  // radius times the x factor
  EXPECT_NEAR(e.ratio, 0.5, 1e-9);
  EXPECT_NEAR(e.tilt, 30, 1e-9);
  EXPECT_NEAR(e.arc.cx, 10 * std::cos(30 / 57.29577951471995), 1e-7);
  EXPECT_NEAR(e.arc.cy, 10 * std::sin(30 / 57.29577951471995), 1e-7);
}

TEST(DxfEntitiesRead, MinsertMakesEveryCopyInOneGroup) {
  // Groups 70 and 71 give three columns and two rows, 44 and 45 their spacings of 20 and 50. The
  // block has one line, so 3 x 2 copies make six.
  const auto l = Read(G({"0", "INSERT", "8", "A", "2", "B", "10", "0", "20", "0", "70",
                               "3", "71", "2", "44", "20", "45", "50"}),
                      {kBlockB});
  ASSERT_EQ(l->doc->m_Lines.Count(), 6);
  ASSERT_EQ(l->doc->m_Groups.Count(), 1);
  // The group is named after the inserted block, and all copies share it instead of getting one
  // each.
  ASSERT_TRUE(l->doc->m_Groups[0].name.has_value());
  EXPECT_EQ(l->doc->m_Groups[0].name.view(), "B");
  std::vector<std::pair<double, double>> starts;
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(l->doc->m_Lines[i].head.link, 1);
    starts.emplace_back(l->doc->m_Lines[i].line.p1.x, l->doc->m_Lines[i].line.p1.y);
  }
  // Columns run inside rows: x goes through 0, 20, 40 before y steps to 50. The comparison is
  // ordered, so swapping the two loops would fail it.
  const std::vector<std::pair<double, double>> want = {{0, 0},  {20, 0},  {40, 0},
                                                       {0, 50}, {20, 50}, {40, 50}};
  EXPECT_EQ(starts, want);
}

TEST(DxfEntitiesRead, BlockEntitiesInheritByBlockAndLayerZero) {
  // Colour 62 = 0 and line type BYBLOCK defer to the insertion, and so does layer "0". The line
  // should therefore take colour 1 and layer "WALL" from the INSERT.
  const BlockText block{"C", G({"0", "LINE", "8", "0", "62", "0", "6", "BYBLOCK", "10",
                                          "0", "20", "0", "11", "1", "21", "0"})};
  const auto l = Read(G({"0", "INSERT", "8", "WALL", "62", "1", "2", "C", "10", "0", "20", "0"}),
                      {block});
  ASSERT_EQ(l->doc->m_Lines.Count(), 1);
  const tagFIGLINE& line = l->doc->m_Lines[0];
  EXPECT_EQ(line.head.color, 4);  // DXF red
  // The insertion's layer: the one "WALL" was mapped to.
  const auto w = Read(Line(0, 0, 1, 0, "WALL"));
  // The two layers come from separate documents. They can be compared because both reads use the
  // same options and so map "WALL" alike.
  EXPECT_EQ(line.head.layer, w->doc->m_Lines[0].head.layer);
  // Message 27 is for colour 0 on an entity outside a block; inside one the insertion supplies the
  // colour.
  EXPECT_EQ(l->Messages(27), 0);
}

// Outside a block, 256 and 0 have no entity to take a colour from, so both end on colour 3 with a
// message of their own. 5 converts to 6. A negative number also gives 3 and is not read by its
// absolute value, as DXF colour 3 would convert to 2.
TEST(DxfEntitiesRead, ColourMessages) {
  struct Case {
    const char* colour;
    int message;
    int own;
  } cases[] = {{"256", 17, 3}, {"0", 27, 3}, {"5", -1, 6}, {"-3", -1, 3}};
  for (const Case& c : cases) {
    const auto l = Read(G({"0", "LINE", "8", "A", "62", c.colour, "10", "0", "20", "0", "11",
                                 "1", "21", "0"}));
    ASSERT_EQ(l->doc->m_Lines.Count(), 1) << c.colour;
    EXPECT_EQ(l->doc->m_Lines[0].head.color, c.own) << c.colour;
    if (c.message >= 0) {
      EXPECT_EQ(l->Messages(c.message), 1) << c.colour;
    }
    // Checks a message that must not appear: 27 for the case that expects 17, and 17 for the
    // others.
    EXPECT_EQ(l->Messages(c.message == 17 ? 27 : 17), 0) << c.colour;
  }
}

TEST(DxfEntitiesRead, TextFitWidensTheCharacters) {
  // 72 = 5 fits the text between its two points, 10 apart. The width 3.75 is the height 2.5 plus
  // the gap of 1.25 that DxfTextFitGap yields for these four letters.
  const auto l = Read(G({"0", "TEXT", "8", "A", "10", "0", "20", "0", "11", "10", "21",
                               "0", "40", "2.5", "1", "ABCD", "72", "5", "73", "0"}));
  ASSERT_EQ(l->doc->m_Texts.Count(), 1);
  const tagTEXTATTR& a = l->doc->m_Texts[0].attr;
  const tagTEXTFORMAT* f = l->doc->FindTextFormat(a.format);
  ASSERT_NE(f, nullptr);
  EXPECT_DOUBLE_EQ(f->width, 3.75);
  EXPECT_DOUBLE_EQ(f->height, 2.5);
  // Once fitted through its width, the text is stored as an ordinary left-aligned one at its first
  // point.
  EXPECT_EQ(a.hAlign, TEXT_LEFT);
  EXPECT_EQ(a.vAlign, TEXT_BOTTOM);
  EXPECT_DOUBLE_EQ(a.pos.x, 0);
}

// The two points differ only in x, 1 and 7, so the resulting x tells which one was used. The
// second point is taken when 72 or 73 asks for a real alignment; 73 = 1 alone is plain bottom
// alignment and keeps the first.
TEST(DxfEntitiesRead, TextAlignmentTakesTheSecondPoint) {
  struct Case {
    const char *h, *v;
    std::uint8_t ha, va;
    double x;
  } cases[] = {{"1", "0", TEXT_CENTER, TEXT_BOTTOM, 7},  {"2", "0", TEXT_RIGHT, TEXT_BOTTOM, 7},
               {"4", "0", TEXT_CENTER, TEXT_MIDDLE, 7},  {"0", "3", TEXT_LEFT, TEXT_TOP, 7},
               {"1", "2", TEXT_CENTER, TEXT_MIDDLE, 7},  {"0", "1", TEXT_LEFT, TEXT_BOTTOM, 1}};
  for (const Case& c : cases) {
    const auto l = Read(G({"0", "TEXT", "8", "A", "10", "1", "20", "0", "11", "7", "21",
                                 "0", "40", "2", "1", "X%%d", "72", c.h, "73", c.v}));
    ASSERT_EQ(l->doc->m_Texts.Count(), 1);
    const tagTEXTATTR& a = l->doc->m_Texts[0].attr;
    EXPECT_EQ(a.hAlign, c.ha) << c.h << c.v;
    EXPECT_EQ(a.vAlign, c.va) << c.h << c.v;
    EXPECT_DOUBLE_EQ(a.pos.x, c.x) << c.h << c.v;
    // The code %%d must come out as the single byte 0xDF.
    EXPECT_EQ(a.text.view(), "X\xDF");
  }
  // Without its second point the aligned text is dropped (message 9).
  const auto l = Read(G({"0", "TEXT", "8", "A", "10", "1", "20", "0", "40", "2", "1", "X",
                               "72", "1"}));
  // There is no fallback to the first point, because the alignment would then refer to the wrong
  // place.
  EXPECT_EQ(l->doc->m_Texts.Count(), 0);
  EXPECT_EQ(l->Messages(9), 1);
}

// Both listed styles make vertical texts, but only the one given with 1 is turned back by 90: 30 -
// 90 + 360 = 300. The one given with 0 keeps 30. "atfont" finds "ATFONT", so names match
// regardless of case, and an unlisted style stays horizontal.
TEST(DxfEntitiesRead, VerticalStylesMakeVerticalTexts) {
  struct Case {
    const char* style;
    std::uint8_t direction;
    double angle;
  } cases[] = {{"TATE", TEXTFORMAT_VERTICAL, 300}, {"atfont", TEXTFORMAT_VERTICAL, 30},
               {"STANDARD", TEXTFORMAT_HORIZONTAL, 30}};
  for (const Case& c : cases) {
    const auto l = Read(G({"0", "TEXT", "8", "A", "10", "0", "20", "0", "40", "2", "50", "30", "7",
                           c.style, "1", "\x93\xfa\x96\x7b"}),
                        {}, {}, {{1, "TATE"}, {0, "ATFONT"}});
    ASSERT_EQ(l->doc->m_Texts.Count(), 1) << c.style;
    const tagTEXTATTR& a = l->doc->m_Texts[0].attr;
    EXPECT_EQ(l->doc->FindTextFormat(a.format)->direction, c.direction) << c.style;
    EXPECT_NEAR(a.angle, c.angle, 1e-9) << c.style;
    // Uses the direction as a truth value, which relies on TEXTFORMAT_HORIZONTAL being 0. Vertical
    // texts are anchored at the middle.
    EXPECT_EQ(a.vAlign, c.direction ? TEXT_MIDDLE : TEXT_BOTTOM) << c.style;
  }
}

TEST(DxfEntitiesRead, MtextCodesAreStrippedIntoLines) {
  // The font code goes up to its semicolon, the braces go, and \P becomes a line break, leaving
  // two lines in one text. Group 71 = 1 anchors it top left.
  const auto l = Read(G({"0", "MTEXT", "8", "A", "10", "3", "20", "4", "40", "2", "71", "1",
                               "1", "{\\fArial|b0;ABC}\\PDEF"}));
  ASSERT_EQ(l->doc->m_Texts.Count(), 1);
  const tagTEXTATTR& a = l->doc->m_Texts[0].attr;
  EXPECT_EQ(a.text.view(), "ABC\r\nDEF");
  EXPECT_DOUBLE_EQ(a.lineSpacing, 0);
  EXPECT_EQ(a.hAlign, TEXT_LEFT);
  EXPECT_EQ(a.vAlign, TEXT_TOP);
}

// Formats are matched by their numbers written with one decimal. 2.5 and 2.54 both read "2.5" and
// share a format, while 3 needs another.
TEST(DxfEntitiesRead, TextFormatsAreShared) {
  std::string ents;
  for (int i = 0; i < 3; ++i)
    ents += G({"0", "TEXT", "8", "A", "10", std::to_string(i), "20", "0", "40", "2.5", "1", "T"});
  ents += G({"0", "TEXT", "8", "A", "10", "0", "20", "0", "40", "2.54", "1", "U"});
  ents += G({"0", "TEXT", "8", "A", "10", "0", "20", "0", "40", "3", "1", "V"});
  const auto l = Read(ents);
  ASSERT_EQ(l->doc->m_Texts.Count(), 5);
  const int f = l->doc->m_Texts[0].attr.format;
  EXPECT_EQ(l->doc->m_Texts[1].attr.format, f);
  EXPECT_EQ(l->doc->m_Texts[3].attr.format, f);  // 2.54 shows as 2.5
  EXPECT_NE(l->doc->m_Texts[4].attr.format, f);
}

// A text takes the format whose numbers show as its own now: one changed
// between two reads of the same context is compared by its new numbers,
// and heights over 100 are compared in hundreds.
TEST(DxfEntitiesRead, TextFormatsAreComparedByTheirCurrentNumbers) {
  auto text = [](const std::string& height) {
    return G({"0", "TEXT", "8", "A", "10", "0", "20", "0", "40", height, "1", "T"});
  };
  // In hundreds, 250 and 254 both show as 2.5 and 260 as 2.6. The first text shows 2.5 as well,
  // yet it must not share with 250, so the scale counts in the comparison too.
  const auto l = Read(text("2.5") + text("250") + text("254") + text("260"));
  ASSERT_EQ(l->doc->m_Texts.Count(), 4);
  const int small = l->doc->m_Texts[0].attr.format;
  const int large = l->doc->m_Texts[1].attr.format;
  EXPECT_NE(small, large);
  EXPECT_EQ(l->doc->m_Texts[2].attr.format, large);  // 2.54 hundreds show as 2.5
  EXPECT_NE(l->doc->m_Texts[3].attr.format, large);
  tagTEXTFORMAT* f = l->doc->m_TextFormats.Find(small);
  ASSERT_NE(f, nullptr);
  // Height and width are changed together because a plain text has a width equal to its height;
  // with only one changed, the text of height 7 below would not match.
  f->height = 7;
  f->width = 7;
  DxfReadContext& ctx = *l->ctx;
  ctx.data = text("7") + text("2.5") + G({"0", "ENDSEC", "0", "EOF"});
  // The context still points to where the first read stopped, so the position must go back to the
  // start of the new data.
  ctx.pos = 0;
  DxfXform xf;
  DxfReadEntities(ctx, 1, xf, nullptr);
  ASSERT_EQ(l->doc->m_Texts.Count(), 6);
  EXPECT_EQ(l->doc->m_Texts[4].attr.format, small);
  // The format that was 2.5 now shows 7, so a new text of height 2.5 must not find it again. The
  // format of 250 does not fit either, which leaves a third one.
  EXPECT_NE(l->doc->m_Texts[5].attr.format, small);
  EXPECT_NE(l->doc->m_Texts[5].attr.format, large);
}

TEST(DxfEntitiesRead, PaperSpaceEntitiesAreSkipped) {
  // Group 67 = 1 marks the second line as paper space. It is left out, and the context keeps a
  // flag saying so.
  const auto l = Read(Line(0, 0, 1, 1) + G({"0", "LINE", "8", "A", "67", "1", "10", "0",
                                                   "20", "0", "11", "5", "21", "5"}));
  EXPECT_EQ(l->doc->m_Lines.Count(), 1);
  EXPECT_TRUE(l->ctx->otherSpaceSkipped);
  const auto m = Read(Line(0, 0, 1, 1));
  EXPECT_FALSE(m->ctx->otherSpaceSkipped);
}

// Each row is an entity lacking something its kind needs: the ARC has no end angle 51, the INSERT
// no block name 2, and the last LINE no layer 8. Each kind reports under its own number, exactly
// once.
TEST(DxfEntitiesRead, KindsWithoutTheirGroupsAreDroppedWithTheirMessage) {
  struct Case {
    std::vector<std::string> groups;
    int message;
  } cases[] = {
      {{"0", "LINE", "8", "A", "10", "0", "20", "0"}, 9},
      {{"0", "CIRCLE", "8", "A", "10", "0", "20", "0"}, 21},
      {{"0", "ARC", "8", "A", "10", "0", "20", "0", "40", "1", "50", "0"}, 22},
      {{"0", "TEXT", "8", "A", "10", "0", "20", "0", "1", "X"}, 24},
      {{"0", "TEXT", "8", "A", "10", "0", "20", "0", "40", "1"}, 23},
      {{"0", "MTEXT", "8", "A", "10", "0", "20", "0", "40", "1", "1", "X"}, 34},
      {{"0", "ELLIPSE", "8", "A", "10", "0", "20", "0", "11", "1", "21", "0", "41", "0", "42",
        "1"},
       35},
      {{"0", "LWPOLYLINE", "8", "A", "10", "0", "20", "0", "10", "1", "20", "0"}, 36},
      {{"0", "SPLINE", "8", "A", "73", "2", "10", "0", "20", "0", "10", "1", "20", "0"}, 38},
      {{"0", "MLINE", "8", "A", "72", "2", "11", "0", "21", "0", "11", "1", "21", "0"}, 37},
      {{"0", "INSERT", "8", "A", "10", "0", "20", "0"}, 20},
      {{"0", "LINE", "10", "0", "20", "0", "11", "1", "21", "0"}, 16},
  };
  for (const Case& c : cases) {
    const auto l = Read(G(c.groups));
    // The second string of a row is the entity's kind, since the first is the code 0 before it.
    EXPECT_EQ(l->Messages(c.message), 1) << c.groups[1] << " " << c.message;
  }
}

TEST(DxfEntitiesRead, PolylineWithVertices) {
  // The vertices are entities of their own after the POLYLINE, up to the SEQEND. The LINE behind
  // them shows that reading resumes at the right place.
  const std::string file =
      (G({"0", "POLYLINE", "8", "A", "66", "1", "70", "0", "0", "VERTEX", "8", "A", "10", "0",
             "20", "0", "0", "VERTEX", "8", "A", "10", "10", "20", "0", "0", "VERTEX", "8", "A",
             "10", "10", "20", "10", "0", "SEQEND", "8", "A"}) +
          Line(50, 50, 60, 60));
  const auto l = Read(file);
  ASSERT_EQ(l->doc->m_Polylines.Count(), 1);
  EXPECT_EQ(l->doc->m_Polylines[0].nPoints, 3);
  EXPECT_EQ(l->FreeLines(), 1);  // the LINE after the SEQEND is read
  EXPECT_EQ(l->Messages(28), 0);
  // Without SEQEND: message 28, the polyline is still made.
  const auto m = Read(G({"0", "POLYLINE", "8", "A", "70", "0", "0", "VERTEX", "8", "A", "10",
                               "0", "20", "0", "0", "VERTEX", "8", "A", "10", "10", "20", "0"}) +
                            Line(50, 50, 60, 60));
  EXPECT_EQ(m->Messages(28), 1);
  // A polyline of two vertices is stored as a single line, so this one and the LINE that ended the
  // vertex list make two. The LINE must not be lost when it takes the place of the SEQEND.
  EXPECT_EQ(m->FreeLines(), 2);
}

TEST(DxfEntitiesRead, SplineFramesAndFaceRecordsAreNoVertices) {
  // A fitted spline polyline (70 = 4): its frame points (16) are passed
  // over, its fitted vertices (8) kept.
  const auto fit = Read(G({"0", "POLYLINE", "8", "A", "70", "4", "0", "VERTEX", "8", "A", "70",
                           "16", "10", "0", "20", "50", "0", "VERTEX", "8", "A", "70", "8", "10",
                           "0", "20", "0", "0", "VERTEX", "8", "A", "70", "8", "10", "5", "20",
                           "1", "0", "VERTEX", "8", "A", "70", "8", "10", "10", "20", "0", "0",
                           "SEQEND"}));
  ASSERT_EQ(fit->doc->m_Polylines.Count(), 1);
  EXPECT_EQ(fit->doc->m_Polylines[0].nPoints, 3);
  // The frame point lies at y = 50, so a first point at y = 0 shows that it was passed over.
  EXPECT_DOUBLE_EQ(fit->doc->m_Polylines[0].points[0].y, 0);
  // A polyface mesh: the face record (128 without 64) adds no vertex.
  const auto mesh = Read(G({"0", "POLYLINE", "8", "A", "70", "64", "0", "VERTEX", "8", "A", "70",
                            "192", "10", "1", "20", "1", "0", "VERTEX", "8", "A", "70", "192",
                            "10", "9", "20", "1", "0", "VERTEX", "8", "A", "70", "128", "10", "0",
                            "20", "0", "71", "1", "72", "2", "0", "SEQEND"}));
  ASSERT_EQ(mesh->doc->m_Lines.Count(), 1);
  // The two real vertices carry 192 = 128 + 64 and make a single line from x 1 to x 9. Had the
  // face record counted, its (0,0) would have been a third point.
  EXPECT_DOUBLE_EQ(mesh->doc->m_Lines[0].line.p2.x, 9);
}

TEST(DxfEntitiesRead, SolidAndTraceAndFace) {
  const auto l = Read(
      G({"0", "SOLID", "8", "A", "10", "0", "20", "0", "11", "10", "21", "0", "12", "0", "22", "10",
         "13", "10", "23", "10"}) +
      G({"0", "TRACE", "8", "A", "10", "0", "20", "0", "11", "0", "21", "2", "12", "10", "22", "0",
         "13", "10", "23", "2"}) +
      G({"0", "3DFACE", "8", "A", "70", "2", "10", "0", "20", "0", "11", "10", "21", "0", "12",
         "10", "22", "10", "13", "0", "23", "10"}));
  ASSERT_EQ(l->doc->m_Hatches.Count(), 1);
  // The solid's outline runs 0-1-3-2 and closes.
  const tagFIGHATCH& h = l->doc->m_Hatches[0];
  // Four corners plus the repeated first one.
  ASSERT_EQ(h.edgeCount, 5);
  // All hatches keep their edges in one shared array, so an edge is found by the hatch's firstEdge
  // plus an offset. The third entry is corner 3 at (10,10); in plain file order it would be corner
  // 2 at (0,10).
  const tagHATCHEDGE& e2 = l->doc->m_HatchEdges[h.firstEdge + 2];
  EXPECT_DOUBLE_EQ(e2.x, 10);
  EXPECT_DOUBLE_EQ(e2.y, 10);
  // The trace's centre line and three of the face's four edges (edge 1 hidden).
  ASSERT_EQ(l->doc->m_Lines.Count(), 4);
  // The trace's ends are the corner pairs (0,0)-(0,2) and (10,0)-(10,2). Their midpoints (0,1) and
  // (10,1) are the ends of the centre line.
  EXPECT_DOUBLE_EQ(l->doc->m_Lines[0].line.p1.y, 1);
  EXPECT_DOUBLE_EQ(l->doc->m_Lines[0].line.p2.x, 10);
}

TEST(DxfEntitiesRead, LeaderMlineSplineEllipse) {
  // A leader of three vertices whose last one is pulled to 5 from the
  // second: two lines in a new group.
  const auto leader = Read(G({"0", "LEADER", "8", "A", "76", "3", "41", "5", "10", "0", "20", "0",
                              "10", "10", "20", "0", "10", "10", "20", "20"}));
  ASSERT_EQ(leader->doc->m_Lines.Count(), 2);
  // The third vertex is at (10,20), and group 41 = 5 sets the length of the last leg, so it ends
  // at (10,5) in the same direction.
  EXPECT_DOUBLE_EQ(leader->doc->m_Lines[1].line.p2.y, 5);
  EXPECT_EQ(leader->doc->m_Lines[0].head.link, 1);
  EXPECT_EQ(leader->doc->m_Lines[1].head.link, 1);
  // A closed multi-line: a polyline back to its first vertex.
  const auto mline = Read(G({"0", "MLINE", "8", "A", "71", "3", "72", "3", "11", "0", "21", "0",
                             "11", "10", "21", "0", "11", "10", "21", "10"}));
  ASSERT_EQ(mline->doc->m_Polylines.Count(), 1);
  // Three vertices and the closing one.
  EXPECT_EQ(mline->doc->m_Polylines[0].nPoints, 4);
  // A spline through its fit points: one curve through the kept points.
  const auto spline = Read(G({"0", "SPLINE", "8", "A", "70", "0", "73", "0", "74", "3", "11", "0",
                              "21", "0", "11", "5", "21", "5", "11", "10", "21", "0"}));
  ASSERT_EQ(spline->doc->m_Curves.Count(), 1);
  const tagFIGCURVE& c = spline->doc->m_Curves[0];
  EXPECT_EQ(c.nControl, 3);
  EXPECT_EQ(c.kind, 1);
  // The computed points of the curve come on top of its three control points, so there must be
  // more than three.
  EXPECT_GT(c.nComputed, 3);
  // An elliptic arc: centre, major radius from the axis vector, tilt,
  // ratio and the parameters in degrees.
  const auto ellipse = Read(G({"0", "ELLIPSE", "8", "A", "10", "5", "20", "5", "11", "0", "21",
                               "4", "40", "0.5", "41", "0", "42", "1.5707963267948966"}));
  ASSERT_EQ(ellipse->doc->m_Ellipses.Count(), 1);
  const tagFIGELLIPSE& e = ellipse->doc->m_Ellipses[0];
  EXPECT_DOUBLE_EQ(e.arc.r, 4);
  // The axis vector (0,4) has length 4 and points straight up, hence the tilt of 90.
  EXPECT_NEAR(e.tilt, 90, 1e-6);
  EXPECT_DOUBLE_EQ(e.ratio, 0.5);
  EXPECT_NEAR(e.arc.start, 0, 1e-9);
  EXPECT_NEAR(e.arc.sweep, 90, 1e-6);
}

// End parameters far beyond a turn come down to one turn at once; one
// whose degrees are no number makes no ellipse.
TEST(DxfEntitiesRead, EllipseParametersFarBeyondATurn) {
  // The ends are radians and are converted to degrees first. 1e300 stays finite and is reduced,
  // but 1e307 times 57.3 exceeds the range of a double, so no ellipse is made. 7.853981633974483
  // is 450 degrees, which comes down to 90.
  const struct {
    const char* end;
    int count;
    double sweep;  // 0: any within one turn
  } cases[] = {{"1e300", 1, 0}, {"-1e300", 1, 0}, {"1e307", 0, 0}, {"7.853981633974483", 1, 90}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    const auto l = Read(G({"0", "ELLIPSE", "8", "A", "10", "5", "20", "5", "11", "4", "21", "0",
                           "40", "0.5", "41", "0", "42", c.end}));
    ASSERT_EQ(l->doc->m_Ellipses.Count(), c.count);
    if (c.count == 0) continue;
    const tagFIGELLIPSE& e = l->doc->m_Ellipses[0];
    // The exact remainder of so large an angle means little, so only the range is checked: above 0
    // and at most a full turn.
    EXPECT_GT(e.arc.sweep, 0);
    EXPECT_LE(e.arc.sweep, 360);
    if (c.sweep != 0) {
      EXPECT_NEAR(e.arc.sweep, c.sweep, 1e-6);
    }
  }
}

TEST(DxfEntitiesRead, DimensionInsertsItsBlockOnceInANewGroup) {
  const BlockText dim{"*D1", Line(0, 0, 10, 0, "0") + Line(0, 0, 0, 3, "0")};
  // The block is placed by group 12, at (100,50); group 10 at the origin must not move it. Both
  // lines of the block get the link of one new group.
  const auto l = Read(G({"0", "DIMENSION", "8", "A", "2", "*D1", "10", "0", "20", "0", "12", "100",
                         "22", "50"}),
                      {dim});
  ASSERT_EQ(l->doc->m_Lines.Count(), 2);
  EXPECT_DOUBLE_EQ(l->doc->m_Lines[0].line.p1.x, 100);
  EXPECT_DOUBLE_EQ(l->doc->m_Lines[0].line.p1.y, 50);
  ASSERT_EQ(l->doc->m_Groups.Count(), 1);
  // A dimension's group has either no name or an empty one, and both pass; the block name *D1 must
  // not appear.
  EXPECT_FALSE(l->doc->m_Groups[0].name.has_value() && !l->doc->m_Groups[0].name.empty());
  EXPECT_EQ(l->doc->m_Lines[1].head.link, 1);
}

TEST(DxfEntitiesRead, ConstructionLinesSpanTheDrawing) {
  // The XLINE runs horizontally through (50,50), as group 11 gives the direction (1,0). It has no
  // ends of its own, so it cannot become a line while the entities are being read.
  const auto l = Read(Line(0, 0, 100, 100) +
                            G({"0", "XLINE", "8", "A", "10", "50", "20", "50", "11", "1", "21",
                               "0"}));
  // They wait for the drawing area, which the final pass sets.
  ASSERT_EQ(l->doc->m_Lines.Count(), 1);
  const double frame[4] = {-10, -10, 110, 110};
  // Must be filled before the construction lines are placed, because they are cut to this area. It
  // reaches 10 beyond the drawing on each side, which is why the ends below lie outside 0 to 100.
  std::copy(frame, frame + 4, l->doc->m_Native.paperFrame);
  DxfPlaceConstructionLines(*l->ctx);
  ASSERT_EQ(l->doc->m_Lines.Count(), 2);
  const tagBLINE& x = l->doc->m_Lines[1].line;
  EXPECT_DOUBLE_EQ(x.p1.y, 50);
  EXPECT_DOUBLE_EQ(x.p2.y, 50);
  EXPECT_LT(x.p1.x, 0);
  EXPECT_GT(x.p2.x, 100);
}

// Each level inserts the block twice, so the lines grow as 1 + 2 + 4 and so on, without end unless
// the reader stops. 18 such levels give 262143 lines, just under the bound of 1 << 18.
TEST(DxfEntitiesRead, SelfInsertingBlockEnds) {
  const BlockText loop{"L", Line(0, 0, 1, 0, "0") + G({"0", "INSERT", "8", "0", "2", "L", "10",
                                                        "1", "20", "0", "70", "2"})};
  const auto l = Read(G({"0", "INSERT", "8", "A", "2", "L", "10", "0", "20", "0"}), {loop});
  EXPECT_GT(l->doc->m_Lines.Count(), 0);
  EXPECT_LT(l->doc->m_Lines.Count(), 1 << 18);
  // A huge array of it is cut by the cap.
  const BlockText wide{"W", Line(0, 0, 1, 0, "0")};
  const auto m = Read(G({"0", "INSERT", "8", "A", "2", "W", "10", "0", "20", "0", "70",
                               "32767", "71", "32767", "44", "1", "45", "1"}),
                      {wide});
  EXPECT_GT(m->doc->m_Lines.Count(), 0);
  // The array asks for 32767 x 32767 copies, over a billion, so this test would not finish without
  // the cap.
  EXPECT_LE(m->doc->m_Lines.Count(), 100000);
}

// Entities in turns on more layers than the reader looks through before
// its map, among them names of one size differing only inside ("WxA",
// "WyA") or only at the end ("L1", "L2"): each name keeps the one layer it
// was given, and no two names share one.
TEST(DxfEntitiesRead, EntitiesInTurnsOnManyLayersKeepTheirLayers) {
  // 12 + 4 + 12 + 1 = 29 different names in all.
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("L" + std::to_string(i));
  for (char c : std::string("wxyz")) names.push_back(std::string("W") + c + "A");
  for (int i = 0; i < 12; ++i) names.push_back("Layer-" + std::to_string(100 + i) + "-end");
  names.push_back("Q");
  std::string entities;
  std::vector<std::size_t> order;
  // A fixed seed gives the same order on every run, so a failure can be repeated. The index is
  // taken from the upper bits, as the low bits of such a generator repeat in short cycles.
  std::uint64_t seed = 9;
  for (int k = 0; k < 600; ++k) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    // The first names come first, then all of them at random.
    const std::size_t n = k < 40 ? static_cast<std::size_t>(k) % 20 : (seed >> 33) % names.size();
    order.push_back(n);
    // The line's x is its number k, and the records are expected in file order, so the check below
    // can find line k at index k.
    entities += Line(k, 0, k, 10, names[n]);
  }
  const auto l = Read(entities, {}, [](DxfOptions& o) {
    // New layers are made as names turn up. The map entries are all renamed to "0", which is none
    // of the names used here, so none of them matches.
    o.autoLayer = true;
    for (auto& e : o.layerMap) e.name = "0";
  });
  ASSERT_EQ(l->ctx->error, 0);
  ASSERT_EQ(l->doc->m_Lines.Count(), static_cast<int>(order.size()));
  std::map<std::size_t, int> layerOf;
  std::set<int> used;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int layer = l->doc->m_Lines[static_cast<int>(k)].head.layer;
    // emplace keeps an existing entry, so the layer stored at a name's first line is what every
    // later line is compared with. On that first line the layer must also be new to the set, or
    // two names would share one.
    const auto [at, first] = layerOf.emplace(order[k], layer);
    if (first) {
      EXPECT_TRUE(used.insert(layer).second) << names[order[k]];
    }
    EXPECT_EQ(at->second, layer) << names[order[k]] << " line " << k;
  }
  // Confirms that the random order reached every name; otherwise some would go unchecked.
  EXPECT_EQ(layerOf.size(), names.size());
}

}  // namespace
}  // namespace tv
