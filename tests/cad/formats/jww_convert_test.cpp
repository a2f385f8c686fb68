// Jw_cad records into our drawing: the attribute rules, arcs under
// transforms, markers and arrows, texts and their formats, solids, nested
// blocks with their limits, the header's names and memo, the real drawings
// of the test data and damaged copies of one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cad/formats/jww/jww_convert.h"
#include "cad/formats/jww/jww_read.h"
#include "cad/model/attr_tables.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "tests/cad/formats/jww_read_util.h"

namespace {

using namespace tv::jww;
using tv::CDrawDoc;

// Degrees in one radian. The records hold their angles in radians, so the tests write degrees
// divided by this: 90 / kDeg is about 1.5708. The document's arcs are compared in degrees.
constexpr double kDeg = 57.29577951471995;

// The layer is one flat number, group times 16 plus the layer in the group: 2 * 16 + 3 = 35 is
// layer 3 of group 2. The width is in hundredths of a millimetre, and 0 leaves it to the maps. The
// casts narrow the values without a check.
JwCommon Pen(int style, int colour, int layer = 0, int width = 0) {
  JwCommon c;
  c.penStyle = static_cast<std::uint8_t>(style);
  c.penColor = static_cast<std::uint16_t>(colour);
  c.layer = static_cast<std::uint16_t>(layer);
  c.penWidth = static_cast<std::uint16_t>(width);
  return c;
}

// A list finds its records through items: each entry has a kind and an index into the vector of
// that kind. Here the index is 0, the one record just pushed. The caller must pass the kind that
// belongs to vec, since nothing ties the two together.
template <class R>
JwList One(const R& r, JwKind kind, std::vector<R> JwList::*vec) {
  JwList l;
  (l.*vec).push_back(r);
  l.items.push_back({kind, 0});
  return l;
}

// The document is declared before the converter that works on it, so it is built first and
// destroyed last. Keep that order.
struct Fixture {
  CDrawDoc doc;
  JwwConvertSettings set;
  JwwConvertHooks hooks;
  std::unique_ptr<JwwConverter> conv;
  // The document is reset before the converter is made on it. The two numbers of the limits are
  // the block depth and the entity cap, in that order.
  explicit Fixture(JwwMode mode = JwwMode::Drawing, JwwConvertSettings s = {},
                   JwwConvertLimits limits = {})
      : set(s) {
    doc.ResetDocumentState(true);
    conv = std::make_unique<JwwConverter>(doc, mode, set, hooks, limits);
  }
  // Runs the list under a default transform, which leaves coordinates as stored. The result 1 says
  // that the run went through, not that an entity was made: a list whose line is skipped returns 1
  // too, and so does one cut by a limit.
  int Convert(const JwList& l, const std::vector<JwBlockDef>& blocks = {}) {
    return conv->ConvertList(l, blocks, JwwXform{});
  }
};

// Styles from 30 up go through the SXF map at style minus 30: style 30 reads entry 0 and gives 4,
// style 62 reads entry 32 and gives 6, and style 63 falls past the end. A result of -1 means that
// the pen draws nothing.
TEST(JwwConvert, LineTypeTable) {
  JwwMaps maps;
  maps.sxfLineType[0] = 4;
  maps.sxfLineType[32] = 6;
  struct Case {
    int style;
    bool aux, hasAux;
    int expected;
  };
  // Style 9 has three answers, depending on both flags: 8, -1 or 10. Style 10 appears with hasAux
  // set both times, so there the aux flag alone decides between -1 and 10.
  const Case cases[] = {{0, true, false, 0},   {1, true, false, 0},  {8, true, false, 7},
                        {9, true, true, 8},    {9, true, false, -1}, {9, false, false, 10},
                        {10, true, true, -1},  {10, false, true, 10}, {13, true, false, 0},
                        {16, true, false, 5},  {17, true, false, 7}, {19, true, false, 3},
                        {25, true, false, -1}, {30, true, false, 4}, {62, true, false, 6},
                        {63, true, false, -1}, {255, true, false, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(JwLineType(c.style, c.aux, c.hasAux, maps), c.expected) << "style " << c.style;
}

TEST(JwwConvert, AuxiliaryPenStyleNeedsTheAuxiliaryLayer) {
  JwLine l;
  l.c = Pen(9, 1, 2 * 16 + 3);
  l.x2 = 10;
  {
    // With the default settings there is no auxiliary layer, so the line is dropped while the call
    // still returns 1.
    Fixture f;
    ASSERT_EQ(f.Convert(One(l, JwKind::Line, &JwList::lines)), 1);
    EXPECT_EQ(f.doc.m_Lines.Size(), 0);
  }
  JwwConvertSettings s;
  s.auxLayer = 5;
  s.auxColor = 7;
  s.auxLineType = 2;
  Fixture f(JwwMode::Drawing, s);
  ASSERT_EQ(f.Convert(One(l, JwKind::Line, &JwList::lines)), 1);
  ASSERT_EQ(f.doc.m_Lines.Size(), 1);
  const tagFIGLINE& r = f.doc.m_Lines[0];
  // The setting replaces the layer inside the group and keeps the group: 2 * 16 + 3 = 35 becomes 2
  // * 16 + 5 = 37.
  EXPECT_EQ(r.head.layer, 2 * 16 + 5);
  EXPECT_EQ(r.head.color, 7);
  EXPECT_EQ(r.head.lineType, 2);
  // Layer 37 is switched to not printed because auxiliary lines went there; layer 35, named by the
  // record, keeps its printing.
  EXPECT_EQ(f.doc.m_Layers[2 * 16 + 5].printed, 0);
  EXPECT_EQ(f.doc.m_Layers[2 * 16 + 3].printed, 1);
}

TEST(JwwConvert, ColoursAndWidthsThroughTheMaps) {
  Fixture f;
  // Maps() gives access to the converter's own maps, so these changes act on the LineAttrs calls
  // below.
  f.conv->Maps().penColor[2] = 33;
  f.conv->Maps().penWidth[2] = 3;
  struct Case {
    int colour, width;
    int expectColour, expectWidth;
  };
  // Looked up by its colour value, as the index depends on the colour table. The value 0x00FF00
  // reads the same whether red or blue comes first.
  const int green = tv::AttrColorIndexOrAdd(0x00FF00);
  // Pen colours above 100 are SXF colours, so 103 skips the pen maps changed above. For pen colour
  // 2 the colour comes from the map in both rows, but a width in the record itself wins over the
  // mapped one: 35 gives 4, not 3.
  const Case cases[] = {
      {103, 0, green, f.set.baseWidth},  // SXF colour 3, SXF width map
      {2, 0, 33, 3},  // pen maps
      {2, 35, 33, 4},  // 0.35 mm is width 4 of the table
  };
  for (const Case& c : cases) {
    tagFIGHEAD h;
    // LineAttrs is called directly, so the attribute rules are tested without building a record
    // list.
    ASSERT_TRUE(f.conv->LineAttrs(Pen(1, c.colour, 17, c.width), &h));
    EXPECT_EQ(h.color, c.expectColour) << c.colour;
    EXPECT_EQ(h.lineWidth, c.expectWidth) << c.width;
    EXPECT_EQ(h.layer, 17);
    EXPECT_EQ(h.lineType, 0);
  }
}

TEST(JwwConvert, LinesTakeThePenMapsAsTheyAreThen) {
  // A solid of its own colour (pen colour 10) changes the map of that pen
  // for the records after it: a line of the same pen before and after it
  // takes the colour of its moment.
  Fixture f;
  const int before = f.conv->Maps().penColor[10];
  const int own = tv::AttrColorIndexOrAdd(0x123456);
  // If the pen already had the solid's colour, the two lines would match whatever the converter
  // did and the test would show nothing.
  ASSERT_NE(before, own);
  JwList l;
  JwLine line;
  line.c = Pen(1, 10, 3);
  line.x2 = 10;
  JwSolid s;
  s.c = Pen(1, 10, 3);
  s.v = {0, 10, 0, 0, 10, 0, 10, 10};
  s.rgb = 0x123456;
  l.lines = {line, line};
  l.solids = {s};
  // The items fix the order across the vectors: first line, solid, second line. Grouping the
  // records by kind would lose the moment at which the solid changes the map.
  l.items = {{JwKind::Line, 0}, {JwKind::Solid, 0}, {JwKind::Line, 1}};
  ASSERT_EQ(f.Convert(l), 1);
  ASSERT_EQ(f.doc.m_Lines.Size(), 2);
  EXPECT_EQ(f.doc.m_Lines[0].head.color, before);
  EXPECT_EQ(f.doc.m_Lines[1].head.color, own);
  // A map changed from outside between two records of the same pen.
  tagFIGHEAD h;
  ASSERT_TRUE(f.conv->LineAttrs(Pen(1, 2, 17), &h));
  // The same pen was asked for just before, so an answer remembered from that call would still
  // hold the old colour. The second call must see 41.
  f.conv->Maps().penColor[2] = 41;
  ASSERT_TRUE(f.conv->LineAttrs(Pen(1, 2, 17), &h));
  EXPECT_EQ(h.color, 41);
}

// A width that the table already has gives its index, a new one takes the first free slot, and a
// full table gives the nearest entry. The order of the calls matters, because each new width uses
// up a slot.
TEST(JwwConvert, NewWidthsTakeTheFreeSlots) {
  Fixture f;
  // A width of 0 marks a slot as free. Clearing 11 to 16 leaves exactly six slots for the six new
  // widths below.
  for (int i = 11; i < 17; ++i) f.doc.m_WidthMm[static_cast<std::size_t>(i)] = 0;
  EXPECT_EQ(f.conv->WidthIndex(0.35), 4);
  EXPECT_EQ(f.conv->WidthIndex(0.45), 11);
  EXPECT_DOUBLE_EQ(f.doc.m_WidthMm[11], 0.45);
  // Asking again must find the slot filled by the first call instead of taking slot 12.
  EXPECT_EQ(f.conv->WidthIndex(0.45), 11);
  // Five more widths fill slots 12 to 16, so 0.95 ends in the last one and 0.96 finds no room.
  for (double w : {0.55, 0.65, 0.75, 0.85, 0.95}) f.conv->WidthIndex(w);
  EXPECT_DOUBLE_EQ(f.doc.m_WidthMm[16], 0.95);
  // Every slot taken: the nearest width.
  EXPECT_EQ(f.conv->WidthIndex(0.96), 16);
}

// Arcs come out with a positive sweep and a start from 0 up to 360. A sweep of zero, or one within
// a small tolerance of 360, becomes a full circle that starts at 0.
TEST(JwwConvert, ArcsNormalised) {
  struct Case {
    double start, sweep;  // degrees
    double flat;
    double expectStart, expectSweep;
    bool circle;  // a circle record (else an ellipse)
  };
  // In the first row the arc runs backwards from 30 to -60 degrees. Turned round it starts at -60,
  // which is 300, and sweeps 90 forwards. In the second row 359.9995 is close enough to 360 to
  // close the circle, and its start of 10 is dropped.
  const Case cases[] = {
      {30, -90, 1, 300, 90, true},
      {10, 359.9995, 1, 0, 360, true},
      {45, 0, 1, 0, 360, true},
      {0, 90, 0.5, 0, 90, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    JwArc a;
    a.c = Pen(1, 1);
    a.radius = 5;
    a.start = c.start / kDeg;
    a.sweep = c.sweep / kDeg;
    a.flatness = c.flat;
    ASSERT_EQ(f.Convert(One(a, JwKind::Arc, &JwList::arcs)), 1);
    if (c.circle) {
      ASSERT_EQ(f.doc.m_Circles.Size(), 1) << c.sweep;
      EXPECT_NEAR(f.doc.m_Circles[0].circ.start, c.expectStart, 1e-6);
      EXPECT_NEAR(f.doc.m_Circles[0].circ.sweep, c.expectSweep, 1e-6);
    } else {
      ASSERT_EQ(f.doc.m_Ellipses.Size(), 1);
      EXPECT_NEAR(f.doc.m_Ellipses[0].ratio, c.flat, 1e-9);
      EXPECT_NEAR(f.doc.m_Ellipses[0].arc.sweep, c.expectSweep, 1e-6);
    }
  }
}

TEST(JwwConvert, NestedBlocksAddAnglesAndMultiplyScales) {
  // Block 1: a circle arc and a line; block 2 holds block 1 turned by 90
  // and scaled 2; the drawing holds block 2 at (10, 0) turned 30, scale 3.
  JwBlockDef inner;
  // A reference finds its definition by this number, not by its place in the vector passed to
  // Convert.
  inner.number = 1;
  JwLine l;
  l.c = Pen(1, 1);
  l.x2 = 1;
  inner.list.lines.push_back(l);
  inner.list.items.push_back({JwKind::Line, 0});
  JwArc a;
  a.c = Pen(1, 1);
  a.radius = 1;
  a.start = 0;
  a.sweep = 90 / kDeg;
  inner.list.arcs.push_back(a);
  inner.list.items.push_back({JwKind::Arc, 0});
  JwBlockDef outer;
  outer.number = 2;
  JwBlockRef r1;
  r1.number = 1;
  // The inner reference keeps its default position, so only its scale and angle add to the result.
  r1.scaleX = r1.scaleY = 2;
  r1.angle = 90 / kDeg;
  outer.list.blockRefs.push_back(r1);
  outer.list.items.push_back({JwKind::BlockRef, 0});
  JwBlockRef r2;
  r2.number = 2;
  r2.x = 10;
  r2.scaleX = r2.scaleY = 3;
  r2.angle = 30 / kDeg;
  Fixture f;
  // Both levels are resolved in one call. The factors multiply to 3 * 2 = 6, the angles add to 30
  // + 90 = 120 degrees, and only the outer reference moves the result, by 10 along x.
  ASSERT_EQ(f.Convert(One(r2, JwKind::BlockRef, &JwList::blockRefs), {inner, outer}), 1);
  ASSERT_EQ(f.doc.m_Lines.Size(), 1);
  const tagBLINE& g = f.doc.m_Lines[0].line;
  EXPECT_NEAR(g.p1.x, 10, 1e-9);
  EXPECT_NEAR(g.p1.y, 0, 1e-9);
  // The line's end (1, 0) becomes 6 long at 120 degrees from (10, 0), which is about (7, 5.196).
  EXPECT_NEAR(g.p2.x, 10 + 6 * std::cos(120 / kDeg), 1e-9);
  EXPECT_NEAR(g.p2.y, 6 * std::sin(120 / kDeg), 1e-9);
  ASSERT_EQ(f.doc.m_Circles.Size(), 1);
  EXPECT_NEAR(f.doc.m_Circles[0].circ.r, 6, 1e-9);
  // The arc started at 0 in its block, so its start is the whole turn of 120 degrees.
  EXPECT_NEAR(f.doc.m_Circles[0].circ.start, 120, 1e-9);
}

TEST(JwwConvert, UnequalBlockScalesTurnCirclesIntoEllipses) {
  struct Case {
    double sx, sy;
    int circles, ellipses;
    double radius;  // of the circle, or a of the ellipse
  };
  // Only the sizes of the two scales decide, not their signs: the mirrored pair -2 and 2 still
  // gives a circle of radius 3 * 2 = 6. With 2 and 1 the half axes are 6 and 3, an ellipse of
  // ratio 0.5.
  const Case cases[] = {{2, 2, 1, 0, 6}, {-2, 2, 1, 0, 6}, {2, 1, 0, 1, 6}};
  for (const Case& c : cases) {
    JwBlockDef def;
    def.number = 3;
    JwArc a;
    a.c = Pen(1, 1);
    a.cx = 1;
    a.radius = 3;
    a.fullCircle = 1;
    def.list.arcs.push_back(a);
    def.list.items.push_back({JwKind::Arc, 0});
    JwBlockRef r;
    r.number = 3;
    r.x = 10;
    r.scaleX = c.sx;
    r.scaleY = c.sy;
    Fixture f;
    ASSERT_EQ(f.Convert(One(r, JwKind::BlockRef, &JwList::blockRefs), {def}), 1);
    EXPECT_EQ(f.doc.m_Circles.Size(), c.circles) << c.sx << "," << c.sy;
    EXPECT_EQ(f.doc.m_Ellipses.Size(), c.ellipses) << c.sx << "," << c.sy;
    if (c.circles) {
      EXPECT_NEAR(f.doc.m_Circles[0].circ.r, c.radius, 1e-9);
      // The circle's centre lies at x = 1 in the block, so it lands at 10 + sx: 12 for scale 2,
      // and 8 for the mirrored -2.
      EXPECT_NEAR(f.doc.m_Circles[0].circ.cx, 10 + c.sx, 1e-9);
    }
    if (c.ellipses) {
      EXPECT_NEAR(f.doc.m_Ellipses[0].arc.r, c.radius, 1e-9);
      EXPECT_NEAR(f.doc.m_Ellipses[0].ratio, 0.5, 1e-9);
    }
  }
}

TEST(JwwConvert, ABlockThatHoldsItselfEnds) {
  JwBlockDef self;
  self.number = 7;
  JwLine l;
  l.c = Pen(1, 1);
  l.x2 = 1;
  self.list.lines.push_back(l);
  self.list.items.push_back({JwKind::Line, 0});
  JwBlockRef r;
  r.number = 7;
  self.list.blockRefs.push_back(r);
  self.list.items.push_back({JwKind::BlockRef, 0});
  {
    // The depth limit is 8 and the entity cap is far out of reach, so the depth alone ends the
    // recursion. Each level adds one line, which gives the 8 lines expected below.
    Fixture f(JwwMode::Drawing, {}, {8, 1000000});
    ASSERT_EQ(f.Convert(One(r, JwKind::BlockRef, &JwList::blockRefs), {self}), 1);
    EXPECT_TRUE(f.conv->Stats().depthCut);
    EXPECT_EQ(f.doc.m_Lines.Size(), 8);
  }
  // A wide fan-out (ten references to itself and a line) stops at the
  // entity cap long before its 10^32 lines.
  JwBlockDef fan;
  fan.number = 9;
  fan.list.lines.push_back(l);
  fan.list.items.push_back({JwKind::Line, 0});
  JwBlockRef back;
  back.number = 9;
  for (int i = 0; i < 10; ++i) {
    fan.list.blockRefs.push_back(back);
    // Each item names a different reference of the vector. Equal items next to each other would be
    // one record listed twice, which Walk below counts once.
    fan.list.items.push_back({JwKind::BlockRef, static_cast<std::uint32_t>(i)});
  }
  JwBlockRef rf;
  rf.number = 9;
  // Here the cap of 5000 has to stop the run, since ten branches on each of 32 levels are far too
  // many for the depth limit to bound the work.
  Fixture f(JwwMode::Drawing, {}, {32, 5000});
  ASSERT_EQ(f.Convert(One(rf, JwKind::BlockRef, &JwList::blockRefs), {self, fan}), 1);
  EXPECT_TRUE(f.conv->Stats().capped);
  EXPECT_LE(f.doc.m_Lines.Size(), 5000);
}

TEST(JwwConvert, PointsMarkersAndArrows) {
  struct Case {
    int style, code;
    std::uint32_t temporary;
    int marks, arrows;
    int kind;
  };
  // For style 100 the code chooses: a positive code goes to the arrow hook and makes no mark, zero
  // and negative codes make a mark. Code -20 has no mark of its own and falls back to kind 0. For
  // style 1 the temporary flag drops the point. A kind of -1 means that there is no mark to
  // compare.
  const Case cases[] = {{100, -4, 0, 1, 0, 5}, {100, 0, 0, 1, 0, 0}, {100, -7, 0, 1, 0, 6},
                        {100, -20, 0, 1, 0, 0}, {100, 3, 0, 0, 1, -1}, {1, 0, 1, 0, 0, -1},
                        {1, 0, 0, 1, 0, 0}};
  for (const Case& c : cases) {
    Fixture f;
    int arrows = 0;
    JwwConvertHooks h;
    // The hook takes the place of the real arrow drawing and counts the calls. It captures the
    // counter and the case by reference, and both outlive the converter declared after it.
    h.addArrowLines = [&](CDrawDoc&, const JwwArrowItem& a) {
      EXPECT_EQ(a.code, c.code);
      ++arrows;
      return true;
    };
    // The fixture's own converter was made with empty hooks, so a second one is built on the same
    // document with the counting hook.
    JwwConverter conv(f.doc, JwwMode::Drawing, f.set, h);
    JwPoint p;
    p.c = Pen(c.style, 1);
    p.code = c.code;
    p.temporary = c.temporary;
    p.scale = 2;
    ASSERT_EQ(conv.ConvertList(One(p, JwKind::Point, &JwList::points), {}, JwwXform{}), 1);
    EXPECT_EQ(f.doc.m_Marks.Size(), c.marks) << c.code;
    EXPECT_EQ(arrows, c.arrows) << c.code;
    if (c.kind >= 0 && c.marks) {
      EXPECT_EQ(f.doc.m_Marks[0].kind, c.kind) << c.code;
    }
  }
}

TEST(JwwConvert, TextsVerticalAndStyled) {
  JwwFile file;
  for (auto& k : file.header.textKinds) k = {2, 2.5, 0.5, 1};
  // Index 2 is text kind 3, since kinds count from 1. It differs from the others so that the GHI
  // case gets a format of its own.
  file.header.textKinds[2] = {3, 3.5, 0.2, 1};
  struct Case {
    const char* text;
    std::uint32_t kind;
    std::uint16_t flags;
    const char* stored;
    bool vertical;
    bool kindFormat;  // the text kind's own format
    int italic, weight;
  };
  // A leading @ makes the text vertical and is not stored; flag 0x20 does the same without a sign
  // in the text. A vertical text cannot share the format of its kind and gets another. Kind 30003
  // splits into kind 3 and the 30000 above it, which means italic and bold. Kind 0 is a free size.
  const Case cases[] = {
      {"ABC", 1, 0, "ABC", false, true, 0, 400},
      {"@ABC", 1, 0, "ABC", true, false, 0, 400},
      {"DEF", 1, 0x20, "DEF", true, false, 0, 400},
      {"GHI", 30003, 0, "GHI", false, true, 1, 700},
      {"JKL", 0, 0, "JKL", false, false, 0, 400},
  };
  for (const Case& c : cases) {
    Fixture f;
    // The header must be applied before the text is converted, because the formats of the text
    // kinds are made from it.
    f.conv->ApplyHeader(file);
    JwText t;
    t.c = Pen(0, 1);
    t.c.flags = c.flags;
    t.text = c.text;
    t.kind = c.kind;
    t.x2 = 10;
    t.sizeX = 4;
    t.sizeY = 5;
    ASSERT_EQ(f.Convert(One(t, JwKind::Text, &JwList::texts)), 1);
    ASSERT_EQ(f.doc.m_Texts.Size(), 1) << c.text;
    const tagFIGTEXT& r = f.doc.m_Texts[0];
    EXPECT_EQ(r.attr.text.view(), c.stored);
    const tagTEXTFORMAT& fmt = f.doc.m_TextFormats[r.attr.format];
    EXPECT_EQ(fmt.direction != 0, c.vertical) << c.text;
    // The part above 10000 carries the style, so 30003 leaves 3 and the format sits at index 2 of
    // KindFormats().
    const int font = static_cast<int>(c.kind % 10000);
    if (c.kindFormat) {
      EXPECT_EQ(r.attr.format, f.conv->KindFormats()[static_cast<std::size_t>(font - 1)]);
    } else {
      EXPECT_GE(r.attr.format, 10);
    }
    EXPECT_EQ(fmt.font.lfItalic, c.italic) << c.text;
    EXPECT_EQ(fmt.font.lfWeight, c.weight) << c.text;
    // Kind 0 has no entry in the header, so width and height come from the record: 4 and 5.
    if (font == 0) {
      EXPECT_DOUBLE_EQ(fmt.width, 4);
      EXPECT_DOUBLE_EQ(fmt.height, 5);
    }
  }
}

// The four stored corners are corners 1 to 4 in outline order, as Jw_cad
// writes them: a wall is (x0, y1), (x0, y0), (x1, y0), (x1, y1); a
// triangle repeats its third corner.
TEST(JwwConvert, SolidsQuadsTrianglesAndLines) {
  struct Case {
    const char* what;
    std::array<double, 8> v;  // corners 1, 2, 3, 4 as stored
    int hatches, edges, lines;
    double area;
  };
  // The edge count is one more than the number of distinct corners: 5 for a quad, 4 for a
  // triangle, wherever the repeated corner stands. The parallelogram has base 4 and height 3, so
  // its area is 12. A solid that collapses to two points becomes a line and leaves no hatch
  // behind.
  const Case cases[] = {
      {"wall", {0, 10, 0, 0, 10, 0, 10, 10}, 1, 5, 0, 100},
      {"wall stored from its lower left", {0, 0, 120, 0, 120, 910, 0, 910}, 1, 5, 0, 120 * 910},
      {"parallelogram", {0, 0, 4, 0, 5, 3, 1, 3}, 1, 5, 0, 12},
      {"triangle, third corner repeated", {0, 0, 10, 0, 10, 10, 10, 10}, 1, 4, 0, 50},
      {"triangle, corner 4 = corner 1", {0, 0, 10, 0, 10, 10, 0, 0}, 1, 4, 0, 50},
      {"corners 1 = 4 and 2 = 3: a line", {0, 0, 10, 5, 10, 5, 0, 0}, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    JwSolid s;
    s.c = Pen(1, 2);
    s.v = c.v;
    ASSERT_EQ(f.Convert(One(s, JwKind::Solid, &JwList::solids)), 1) << c.what;
    EXPECT_EQ(f.doc.m_Hatches.Size(), c.hatches) << c.what;
    EXPECT_EQ(f.doc.m_HatchEdges.Size(), c.edges) << c.what;
    EXPECT_EQ(f.doc.m_Lines.Size(), c.lines) << c.what;
    // EXPECT does not stop the test, so the size is checked again before entry 0 is read.
    if (c.hatches && f.doc.m_Hatches.Size() == 1) {
      EXPECT_EQ(f.doc.m_Hatches[0].pattern, HATCH_SOLID);
      const std::vector<tagBPOINT> outline = jwwtest::FillOutline(f.doc, 0);
      // Guards the corner order. Joined as 1, 2, 4, 3 the wall would have the right four corners
      // but cross itself in the middle.
      EXPECT_TRUE(jwwtest::Simple(outline)) << c.what << ": the fill crosses itself";
      EXPECT_NEAR(jwwtest::Area(outline), c.area, 1e-9) << c.what;
      // The outline runs through the stored corners in their order.
      for (std::size_t k = 0; k < outline.size() && k < 4; ++k) {
        EXPECT_DOUBLE_EQ(outline[k].x, c.v[2 * k]) << c.what << " corner " << k + 1;
        EXPECT_DOUBLE_EQ(outline[k].y, c.v[2 * k + 1]) << c.what << " corner " << k + 1;
      }
    }
    if (c.lines && f.doc.m_Lines.Size() == 1) {
      // The line runs from corner 1 to corner 2, here from (0, 0) to (10, 5).
      const tagBLINE& l = f.doc.m_Lines[0].line;
      EXPECT_DOUBLE_EQ(l.p1.x, c.v[0]);
      EXPECT_DOUBLE_EQ(l.p1.y, c.v[1]);
      EXPECT_DOUBLE_EQ(l.p2.x, c.v[2]);
      EXPECT_DOUBLE_EQ(l.p2.y, c.v[3]);
    }
  }
}

TEST(JwwConvert, ArcSolids) {
  struct Case {
    int style;
    double flat, sweep, eighth;
    int hatches, circles;
  };
  // Styles 101, 105 and 106 fill an area and give one hatch, whether round or flattened. Style 111
  // gives a circle entity and no hatch.
  const Case cases[] = {
      {101, 1, 90, 0, 1, 0},  {101, 1, 90, 1, 1, 0},  {101, 1, 90, -1, 1, 0},
      {105, 1, 360, 2, 1, 0}, {106, 0.5, 180, 2, 1, 0}, {101, 0.5, 90, 0, 1, 0},
      {111, 1, 90, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Fixture f;
    JwSolid s;
    s.c = Pen(c.style, 2);
    // For these styles the eight numbers are no longer corners: the fifth is the sweep in radians,
    // the seventh the flatness and the eighth the extra value that the cases vary.
    s.v = {0, 0, 5, 0, c.sweep / kDeg, 0, c.flat, c.eighth};
    ASSERT_EQ(f.Convert(One(s, JwKind::Solid, &JwList::solids)), 1) << c.style;
    EXPECT_EQ(f.doc.m_Hatches.Size(), c.hatches) << c.style << " " << c.eighth;
    EXPECT_EQ(f.doc.m_Circles.Size(), c.circles) << c.style;
  }
}

// A dimension carries a line and a text, each with its own pen. With flag 0x2000 both parts move
// to the layer of the dimension, 40; without it they stay on their own layer 3.
TEST(JwwConvert, DimensionPartsTakeItsLayerWhenFlagged) {
  for (bool flagged : {false, true}) {
    Fixture f;
    JwDim d;
    d.c = Pen(1, 1, 40);
    d.c.flags = flagged ? 0x2000 : 0;
    d.line.c = Pen(1, 1, 3);
    d.line.x2 = 10;
    d.text.c = Pen(0, 1, 3);
    d.text.text = "10";
    d.text.kind = 0;
    // The text has kind 0, so it takes its size from here and not from a text kind.
    d.text.sizeX = d.text.sizeY = 2;
    ASSERT_EQ(f.Convert(One(d, JwKind::Dim, &JwList::dims)), 1);
    ASSERT_EQ(f.doc.m_Lines.Size(), 1);
    ASSERT_EQ(f.doc.m_Texts.Size(), 1);
    EXPECT_EQ(f.doc.m_Lines[0].head.layer, flagged ? 40 : 3);
    EXPECT_EQ(f.doc.m_Texts[0].head.layer, flagged ? 40 : 3);
  }
}

TEST(JwwConvert, HeaderNamesAndMemo) {
  struct Case {
    std::string memo;
    std::string title, subject;
  };
  // The memo is split at its first line break: the part before it is the title, the rest the
  // subject. Without a break all of it is the title, and a break at the very start leaves the
  // title empty.
  const Case cases[] = {{"only title", "only title", ""},
                        {"\r\nsubject", "", "subject"},
                        {"t\r\ns", "t", "s"}};
  for (const Case& c : cases) {
    Fixture f;
    JwwFile file;
    file.header.memo = c.memo;
    file.header.paperIndex = 20;
    // A 10-byte name: 7 ASCII, a double-byte character, one more.
    file.header.layerNames[3] = std::string("ABCDEFG\x82\xA0X");
    file.header.groupNames[1] = "GROUP";
    file.header.writeGroup = 1;
    file.header.groups[1].scale = 50;
    file.header.groups[1].writeLayer = 4;
    f.conv->ApplyHeader(file);
    EXPECT_EQ(f.doc.Summary()->GetTitle(), c.title);
    EXPECT_EQ(f.doc.Summary()->GetSubject(), c.subject);
    EXPECT_EQ(f.doc.m_nPaper, 20);
    // The short name ends after 7 bytes, since the eighth is the first half of a double-byte
    // character that must not be split. The long name keeps all 10 bytes.
    EXPECT_STREQ(f.doc.m_Layers[3].name, "ABCDEFG");
    ASSERT_TRUE(f.doc.m_Layers[3].longName.has_value());
    EXPECT_EQ(f.doc.m_Layers[3].longName.view(), "ABCDEFG\x82\xA0X");
    EXPECT_STREQ(f.doc.m_LayerGroups[1].name, "GROUP");
    // The write group 1 and its layer 4 combine to the flat number 1 * 16 + 4 = 20.
    EXPECT_EQ(f.doc.m_nCurLayer, 16 + 4);
    EXPECT_DOUBLE_EQ(f.doc.m_dCurScale, 50);
  }
}

TEST(JwwConvert, ImageTextsAndTheirCrop) {
  JwImageText t;
  // Three refusals: a picture that is not a bmp, a name without a size, and a last value of 45
  // where the accepted text further down has 0.
  EXPECT_FALSE(ParseJwImageText("^@BMpic.png,10,10", &t));
  EXPECT_FALSE(ParseJwImageText("^@BMpic.bmp", &t));
  EXPECT_FALSE(ParseJwImageText("^@BMpic.bmp,10,10,0,0,1,45", &t));
  // The extension may be in capitals, and a single size serves as both width and height.
  ASSERT_TRUE(ParseJwImageText("^@BM%temp%pic.BMP,20", &t));
  EXPECT_DOUBLE_EQ(t.width, 20);
  EXPECT_DOUBLE_EQ(t.height, 20);
  // This parsed text stays in t and is the base for the crop cases below.
  ASSERT_TRUE(ParseJwImageText("^@BMa.bmp,40,30,0.25,0.5,0.5,0", &t));
  // The %temp% prefix stands for the second argument, and the step up is dropped, so the picture
  // stays inside that directory. A plain name is looked up in the third argument.
  EXPECT_EQ(JwImagePath("%temp%\\..\\x.bmp", "/tmp/j", "/d"), std::filesystem::path("/tmp/j/x.bmp"));
  EXPECT_EQ(JwImagePath("x.bmp", "/tmp/j", "/d"), std::filesystem::path("/d/x.bmp"));
  // Zero divisors and regions outside the picture give nothing or a clamp.
  struct Case {
    double width, scale, cropX, cropY;
    bool valid;
  };
  // A width or scale of 0 would be a divisor, and a crop start of 2 lies outside the picture: all
  // three give no region. Scale 5 asks for more than the picture holds and is clamped instead of
  // refused.
  const Case cases[] = {{40, 0, 0, 0, false}, {0, 1, 0, 0, false}, {40, 1, 2, 0, false},
                        {40, 0.5, 0.25, 0.1, true}, {40, 5, 0, 0, true}};
  for (const Case& c : cases) {
    // Works on a copy, so that t stays as parsed for the check after the loop.
    JwImageText x = t;
    x.width = c.width;
    x.scale = c.scale;
    x.cropX = c.cropX;
    x.cropY = c.cropY;
    const JwImageCrop r = JwImageCropRegion(100, 50, x);
    EXPECT_EQ(r.valid, c.valid) << c.width << " " << c.scale;
    if (r.valid) {
      EXPECT_LE(r.left + r.width, 100);
      EXPECT_LE(r.bottom + r.height, 50);
    }
  }
  EXPECT_FALSE(JwImageCropRegion(0, 50, t).valid);
}

// ---- real drawings ------------------------------------------------------------------------------

struct Expected {
  std::size_t lines = 0, arcs = 0, points = 0, texts = 0, solids = 0, blocks = 0;
};

// Every record of a list, block references followed (an independent count
// of what the drawing holds once expanded).
void Walk(const JwList& l, const std::vector<JwBlockDef>& defs, Expected* e, int depth) {
  // Ends the walk for blocks that hold themselves, which would otherwise recurse without end.
  if (depth > 32) return;
  for (std::size_t i = 0; i < l.items.size(); ++i) {
    // An item equal to the one just before it names the same record again and counts once.
    if (i && l.items[i] == l.items[i - 1]) continue;
    const JwItem& it = l.items[i];
    switch (it.kind) {
      case JwKind::Line: ++e->lines; break;
      case JwKind::Arc: ++e->arcs; break;
      case JwKind::Point: ++e->points; break;
      case JwKind::Text: ++e->texts; break;
      // A dimension becomes one line and one text, so it adds to both counts.
      case JwKind::Dim: ++e->lines; ++e->texts; break;
      case JwKind::Solid: ++e->solids; break;
      case JwKind::BlockRef:
        ++e->blocks;
        for (const JwBlockDef& d : defs)
          if (d.number == l.blockRefs[it.index].number) Walk(d.list, defs, e, depth + 1);
        break;
    }
  }
}

std::vector<std::filesystem::path> RealDrawings() {
  std::vector<std::filesystem::path> out;
  const std::filesystem::path root = std::filesystem::path(CW_TESTDATA_DIR) / "jww";
  std::error_code ec;
  // Looks in two directories and no deeper. With the error code a missing directory gives an empty
  // range instead of an exception, so the callers can skip their test.
  for (const auto& sub : {root, root / "blocks"})
    for (const auto& e : std::filesystem::directory_iterator(sub, ec))
      if (e.path().extension() == ".jww") out.push_back(e.path());
  // The order of a directory listing is unspecified; sorting gives the same order on every run.
  std::sort(out.begin(), out.end());
  return out;
}

// A store's size includes entries with a negative state, which do not count as part of the
// drawing.
template <class S>
std::size_t Live(const S& store) {
  std::size_t n = 0;
  for (int i = 0; i < store.Size(); ++i) n += store[i].head.state >= 0;
  return n;
}

TEST(JwwConvertReal, EveryDrawingConvertsWithItsRecords) {
  const auto files = RealDrawings();
  if (files.empty()) GTEST_SKIP() << "no test drawings";
  // Having some drawings but fewer than 17 points to incomplete test data, which is a failure and
  // not a reason to skip.
  EXPECT_GE(files.size(), 17u);
  JwwConvertSettings s;
  s.auxLayer = 15;  // keep the auxiliary lines so that every line is counted
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    JwwFile file;
    ASSERT_TRUE(ReadJww(path, JwwMode::Drawing, file).ok());
    Expected e;
    Walk(file.records, file.blocks, &e, 0);
    std::size_t arrows = 0;
    JwwConvertHooks hooks;
    hooks.addArrowLines = [&](CDrawDoc&, const JwwArrowItem&) {
      ++arrows;
      return true;
    };
    CDrawDoc doc;
    doc.ResetDocumentState(true);
    JwwConverter conv(doc, JwwMode::Drawing, s, hooks);
    conv.ApplyHeader(file);
    ASSERT_EQ(conv.ConvertFile(file), 1);
    // The comparisons below only hold for a whole conversion; a run cut by a limit would have too
    // few entities.
    EXPECT_FALSE(conv.Stats().capped);
    EXPECT_FALSE(conv.Stats().depthCut);
    // Records dropped by the rules (temporary points, degenerate arcs,
    // skipped styles) are few; every kind lands in its store.
    const std::size_t lines = Live(doc.m_Lines), texts = Live(doc.m_Texts);
    const std::size_t arcs = Live(doc.m_Circles) + Live(doc.m_Ellipses);
    // Solids are added because a collapsed solid becomes a line. For the arcs below the reason is
    // the same: a solid of style 111 becomes a circle.
    EXPECT_LE(lines, e.lines + e.solids);
    EXPECT_GE(lines + 2, e.lines * 95 / 100) << "lines";
    EXPECT_LE(arcs, e.arcs + e.solids);
    EXPECT_GE(arcs, e.arcs * 95 / 100) << "arcs";
    // No allowance here: the rules for dropping records do not touch texts, so the counts must
    // agree.
    EXPECT_EQ(texts, e.texts) << "texts";
    EXPECT_LE(Live(doc.m_Hatches), e.solids);
    // An arrow point goes to the hook and makes no mark, so the two are added. Temporary points
    // make neither, hence the upper bound.
    EXPECT_LE(Live(doc.m_Marks) + arrows, e.points);
    // The layer names and the write group's scale came with the header.
    for (int i = 0; i < 256; ++i) {
      const std::string& name = file.header.layerNames[static_cast<std::size_t>(i)];
      if (!name.empty()) {
        EXPECT_EQ(doc.m_Layers[i].GetName(), name) << i;
      }
    }
    // The mask keeps the index within the 16 groups, whatever number the header holds.
    EXPECT_DOUBLE_EQ(doc.m_dCurScale, file.header.groups[file.header.writeGroup & 15].scale);
  }
}

// Lines are skipped only by their pen (style and colour); however short,
// a line the pen keeps is converted with its ends as stored: both ends
// within 0.001 of each other, just apart along one axis, or equal.  The
// real drawings hold such lines (Test4.jww and Test7.jww six each).
TEST(JwwConvertReal, ShortLinesAreKept) {
  const std::array<double, 4> lines[] = {
      {0, 0, 0.00085, 0.00085},  // 0.0012 long, under 0.001 along both axes
      {0, 0, 0.00112, 0},        // 0.00112 long, along x
      {10, 20, 10, 20.0005},
      {3, 3, 3, 3},  // a point
  };
  for (const auto& v : lines) {
    Fixture f;
    JwLine l;
    l.c = Pen(1, 2);
    l.x1 = v[0], l.y1 = v[1], l.x2 = v[2], l.y2 = v[3];
    ASSERT_EQ(f.Convert(One(l, JwKind::Line, &JwList::lines)), 1);
    ASSERT_EQ(f.doc.m_Lines.Size(), 1) << v[2];
    const tagBLINE& g = f.doc.m_Lines[0].line;
    // Compared exactly, without a tolerance, because the ends must come through as stored.
    EXPECT_EQ(g.p1.x, v[0]);
    EXPECT_EQ(g.p1.y, v[1]);
    EXPECT_EQ(g.p2.x, v[2]);
    EXPECT_EQ(g.p2.y, v[3]);
  }
  const struct {
    const char* file;
    int lines, shortLines;
  } real[] = {{"Test4.jww", 72, 6}, {"Test7.jww", 4076, 6}};
  for (const auto& r : real) {
    const std::filesystem::path path = std::filesystem::path(CW_TESTDATA_DIR) / "jww" / r.file;
    // The made-up lines above have been checked by now; only the part with the real files is
    // skipped.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no test drawings";
    JwwFile file;
    ASSERT_TRUE(ReadJww(path, JwwMode::Drawing, file).ok());
    CDrawDoc doc;
    doc.ResetDocumentState(true);
    // Default settings have no auxiliary layer, so lines of pen style 9 are dropped and are not in
    // the expected counts.
    JwwConverter conv(doc, JwwMode::Drawing, JwwConvertSettings{}, JwwConvertHooks{});
    conv.ApplyHeader(file);
    ASSERT_EQ(conv.ConvertFile(file), 1);
    int live = 0, shortLines = 0;
    for (int i = 0; i < doc.m_Lines.Size(); ++i) {
      const tagFIGLINE& l = doc.m_Lines[i];
      if (l.head.state < 0) continue;
      ++live;
      // Short means below 0.001 along both axes, not in length: the pair 0.00085, 0.00085 counts
      // although it is 0.0012 long, while 0.00112 along x does not.
      if (std::fabs(l.line.p2.x - l.line.p1.x) < 0.001 && std::fabs(l.line.p2.y - l.line.p1.y) < 0.001)
        ++shortLines;
    }
    EXPECT_EQ(live, r.lines) << r.file;
    EXPECT_EQ(shortLines, r.shortLines) << r.file;
  }
}

// Damaged copies of a real drawing: the reader refuses them or the
// conversion turns whatever it accepted into entities without a fault.
TEST(JwwConvertReal, DamagedDrawingsConvertOrAreRefused) {
  const std::filesystem::path source = std::filesystem::path(CW_TESTDATA_DIR) / "jww" / "blocks" / "out1_in2.jww";
  std::ifstream in(source, std::ios::binary);
  if (!in) GTEST_SKIP() << "no test drawings";
  // The extra parentheses keep the compiler from reading this as a function declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The fixed seed makes the same 300 copies on every run, so a failing trial number can be
  // repeated.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    // The unsigned product wraps around by definition. The shift drops the lowest bits, which
    // repeat quickly in a generator of this kind.
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  int refused = 0, converted = 0;
  for (int trial = 0; trial < 300; ++trial) {
    std::string damaged = bytes;
    const int hits = 1 + static_cast<int>(next() % 8);
    // Each hit overwrites one byte at a drawn place. It may draw the value already there, so a
    // copy can differ in fewer bytes than hits.
    for (int h = 0; h < hits; ++h)
      damaged[next() % damaged.size()] = static_cast<char>(next() & 0xFF);
    // Every tenth copy is also cut short, possibly to nothing, to cover files that end too early.
    if (trial % 10 == 0) damaged.resize(next() % damaged.size());
    JwwFile file;
    if (!ReadJwwBytes(damaged.data(), damaged.size(), JwwMode::Drawing, file, "damaged.jww").ok()) {
      ++refused;
      continue;
    }
    CDrawDoc doc;
    doc.ResetDocumentState(true);
    // Changed bytes can alter block references, so tighter limits of 16 levels and 200000 entities
    // keep 300 trials quick.
    JwwConverter conv(doc, JwwMode::Drawing, {}, {}, {16, 200000});
    conv.ApplyHeader(file);
    EXPECT_EQ(conv.ConvertFile(file), 1) << trial;
    ++converted;
  }
  // Both outcomes must occur, otherwise one half of the test would pass without having run.
  EXPECT_GT(refused, 0);
  EXPECT_GT(converted, 0);
}

}  // namespace
