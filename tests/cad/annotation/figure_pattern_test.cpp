// Tiling a figure over a hatch outline: rows and columns, pitches, the
// turned pattern, the pieces kept, the undo step and the abort.
#include "cad/annotation/figure_pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cad/engine/draw_context.h"
#include "cad/model/draw_doc.h"

namespace {

using tv::FigurePatternFigure;
using tv::FigurePatternReport;
using tv::FigurePatternStats;
using tv::FigurePatternTiler;
using tv::HatchEngine;

// State 1 marks the line as live; after an undo the tests below expect a negative state in its
// place. Colour 3 is there to be found again on the clipped pieces.
tagFIGLINE Line(double x1, double y1, double x2, double y2) {
  tagFIGLINE l{};
  l.head.state = 1;
  l.head.color = 3;
  l.line = {{x1, y1}, {x2, y2}};
  return l;
}

tagFIGCIRC Circle(double cx, double cy, double r, double start = 0, double sweep = 360) {
  tagFIGCIRC c{};
  c.head.state = 1;
  c.circ = {cx, cy, r, start, sweep};
  return c;
}

// A square of side w at (x, y) .. (x + w, y + w) as four lines.
FigurePatternFigure Square(double x, double y, double w) {
  FigurePatternFigure f;
  f.lines = {Line(x, y, x + w, y), Line(x + w, y, x + w, y + w), Line(x + w, y + w, x, y + w),
             Line(x, y + w, x, y)};
  f.xMin = x;
  f.xMax = x + w;
  f.yMin = y;
  f.yMax = y + w;
  return f;
}

// One tiling with the document, outline engine and results it leaves behind, so each case starts
// from an empty document and its own undo log.
struct TileRun {
  tv::CDrawDoc doc;
  HatchEngine engine;
  FigurePatternStats stats;
  std::vector<std::string> warnings;
  bool ok = false;

  void Tile(const FigurePatternFigure& f, tagBPOINT base, double angle = 0,
            tagBPOINT hi = {100, 60}, tagBPOINT lo = {0, 0}) {
    // The outline must be in the engine before the tiler uses it. A failing ASSERT leaves only
    // this helper, so ok stays false and callers have to check it themselves.
    ASSERT_TRUE(engine.BuildRectHatchOutline(lo, hi));
    FigurePatternTiler tiler(doc, engine);
    FigurePatternReport report;
    report.warn = [this](const std::string& s) { warnings.push_back(s); };
    ok = tiler.TileFigurePattern(f, base, angle, report, &stats, true);
  }
};

TEST(FigurePattern, ColumnsAndRowsCoverTheOutline) {
  struct Case {
    const char* what;
    FigurePatternFigure figure;
    double firstX, lastX, firstY, lastY, pitchX;
  };
  const Case cases[] = {
      {"lower-left base", Square(0, 0, 10), -7, 103, -7, 63, 10},
      {"figure left of and below its base", Square(-10, -10, 10), 3, 113, 3, 73, 10},
      {"centred extents give half the width as pitch", Square(-5, -5, 10), -2, 103, -2, 63, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TileRun r;
    // With base 3 and the extents 0..10 the origins run -7, 3 .. 103, since the tile at -7 still
    // covers 0..3. With extents -10..0 the tile at 3 covers -7..3, so the row starts there
    // instead.
    r.Tile(c.figure, {3, 3});
    ASSERT_TRUE(r.ok);
    ASSERT_FALSE(r.stats.origins.empty());
    const auto& o = r.stats.origins;
    EXPECT_DOUBLE_EQ(o.front().x, c.firstX);
    EXPECT_DOUBLE_EQ(o.front().y, c.firstY);
    // This needs the origins row by row: the second one must be the next column of the first row.
    EXPECT_DOUBLE_EQ(o[1].x - o[0].x, c.pitchX);
    EXPECT_DOUBLE_EQ(o.back().y, c.lastY);
    double last = o.front().x;
    // The last origin that shares the first row's y is that row's last column.
    for (const tagBPOINT& p : o)
      if (p.y == o.front().y) last = p.x;
    EXPECT_DOUBLE_EQ(last, c.lastX);
  }
}

// An outline so far from the origin that one pitch is below the spacing of
// the coordinates there: the columns and rows are counted, the tiling ends.
TEST(FigurePattern, OutlineFarFromTheOriginEnds) {
  // Near 1e18 doubles lie 128 apart, so adding a pitch of 10 gives the same number back and a loop
  // stepping x that way would not end. The outline itself is rounded too: far + 100 becomes far +
  // 128.
  for (double far : {1e18, -1e18, 3e17}) {
    SCOPED_TRACE(far);
    TileRun r;
    r.Tile(Square(0, 0, 10), {3, 3}, 0, {far + 100, far + 60}, {far, far});
    EXPECT_LE(r.stats.tiles, 1000);
  }
}

TEST(FigurePattern, TooSmallTilesAddNothing) {
  struct Case {
    double w, h;
    const char* message;
  };
  const Case cases[] = {{0.5, 10, tv::kFigurePatternTooNarrow},
                        {10, 0.5, tv::kFigurePatternTooLow}};
  for (const Case& c : cases) {
    TileRun r;
    FigurePatternFigure f;
    f.lines = {Line(0, 0, c.w, c.h)};
    f.xMax = c.w;
    f.yMax = c.h;
    // A refused pattern must leave neither lines nor undo entries, so the log is measured before
    // the run.
    const std::size_t logBefore = r.doc.UndoLog().size();
    r.Tile(f, {0, 0});
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0], c.message);
    EXPECT_EQ(r.doc.m_Lines.Count(), 0);
    EXPECT_EQ(r.doc.UndoLog().size(), logBefore);
  }
}

TEST(FigurePattern, PiecesStayInsideAndFormOneGroupAndUndoStep) {
  TileRun r;
  FigurePatternFigure f = Square(0, 0, 10);
  f.circles = {Circle(5, 5, 4)};
  r.Tile(f, {3, 3});
  ASSERT_TRUE(r.ok);
  ASSERT_GT(r.stats.lines, 0);
  ASSERT_GT(r.stats.arcs, 0);
  int whole = 0;
  for (int i = 0; i < r.doc.m_Lines.Count(); ++i) {
    const tagFIGLINE& l = r.doc.m_Lines[i];
    EXPECT_EQ(l.head.link, r.stats.group);
    EXPECT_EQ(l.head.color, 3);
    for (const tagBPOINT& p : {l.line.p1, l.line.p2}) {
      EXPECT_GE(p.x, -1e-6);
      EXPECT_LE(p.x, 100 + 1e-6);
      EXPECT_GE(p.y, -1e-6);
      EXPECT_LE(p.y, 60 + 1e-6);
    }
  }
  for (int i = 0; i < r.doc.m_Circles.Count(); ++i) {
    const tagBCIRC& c = r.doc.m_Circles[i].circ;
    EXPECT_EQ(r.doc.m_Circles[i].head.link, r.stats.group);
    if (c.sweep == 360) ++whole;
  }
  // Circles of radius 4 at x = -2, 8 .. 98 and y = -2, 8 .. 58: the inner
  // 9 x 5 stay whole, the 32 on the border rows and columns are cut to one
  // arc each, and those at x = 108 or y = 68 lie outside.
  EXPECT_EQ(whole, 9 * 5);
  // Cut circles are the border of an 11 x 7 field: two rows of 11 and two columns of the 5 left
  // between them, 32 in all. A corner circle such as (-2, -2) reaches inside by one arc, its
  // centre being 2.83 from the corner.
  EXPECT_EQ(r.stats.arcs - whole, 2 * 11 + 2 * 5);
  // A single step has to take back both lines and arcs. Undone elements are looked for in their
  // old slots, with a negative state.
  r.doc.UndoStep(false);
  for (int i = 0; i < r.doc.m_Lines.Count(); ++i) EXPECT_LT(r.doc.m_Lines[i].head.state, 0);
  for (int i = 0; i < r.doc.m_Circles.Count(); ++i) EXPECT_LT(r.doc.m_Circles[i].head.state, 0);
}

TEST(FigurePattern, TurnedPatternTurnsRowsAndArcStarts) {
  TileRun r;
  FigurePatternFigure f;
  f.circles = {Circle(5, 5, 2, 10, 90)};
  f.xMax = f.yMax = 10;
  r.Tile(f, {3, 3}, 30, {200, 200});
  ASSERT_TRUE(r.ok);
  ASSERT_GT(r.stats.arcs, 10);
  const double a = 30 / 57.29577951308232;
  int whole = 0;
  for (int i = 0; i < r.doc.m_Circles.Count(); ++i) {
    const tagBCIRC& c = r.doc.m_Circles[i].circ;
    // An arc clipped by the outline has lost part of its 90 degrees, and maybe its start, so only
    // full ones can be compared.
    if (std::fabs(c.sweep - 90) > 1e-6) continue;  // cut at the outline
    ++whole;
    // The element's own start of 10 plus the pattern's turn of 30.
    EXPECT_NEAR(c.start, 40, 1e-6);
    // Back in the pattern's frame the centre lies at base + (5, 5) + k * 10.
    const double dx = c.cx - 3, dy = c.cy - 3;
    // Turning by -30 degrees and taking off the circle's place in the tile leaves whole multiples
    // of the pitch 10 in u and v.
    const double u = dx * std::cos(a) + dy * std::sin(a) - 5;
    const double v = -dx * std::sin(a) + dy * std::cos(a) - 5;
    EXPECT_NEAR(u / 10, std::round(u / 10), 1e-6);
    EXPECT_NEAR(v / 10, std::round(v / 10), 1e-6);
  }
  // The 200 x 200 outline has room for about 400 tiles of 10 x 10, so 100 leaves a wide margin for
  // cut arcs.
  EXPECT_GT(whole, 100);
}

TEST(FigurePattern, DegenerateElementsAddNothing) {
  TileRun r;
  FigurePatternFigure f;
  f.lines = {Line(5, 5, 5.0005, 5)};
  f.circles = {Circle(5, 5, 0.0005)};
  f.xMax = f.yMax = 10;
  r.Tile(f, {3, 3});
  // Skipping elements that are too small is no failure, unlike a tile that is too small.
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.doc.m_Lines.Count(), 0);
  EXPECT_EQ(r.doc.m_Circles.Count(), 0);
}

TEST(FigurePattern, AbortKeepsWhatWasMadeAsOneStep) {
  int polls = 0;
  // The third poll asks for the abort, and three tiles are counted, which ties one poll to one
  // tile. The lambda refers to the local counter, so it is taken out again before the checks that
  // could leave the test early.
  tv::SetDrawAbortPoll([&] { return ++polls >= 3; });
  TileRun r;
  r.Tile(Square(2, 2, 6), {3, 3});
  tv::SetDrawAbortPoll(nullptr);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.stats.tiles, 3);
  ASSERT_GT(r.doc.m_Lines.Count(), 0);
  r.doc.UndoStep(false);
  for (int i = 0; i < r.doc.m_Lines.Count(); ++i) EXPECT_LT(r.doc.m_Lines[i].head.state, 0);
}

}  // namespace
