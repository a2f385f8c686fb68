// The figure clean-up driven through the engine: duplicated, overlapping
// and touching lines, arcs of one circle, points, the length limit, the
// question before it runs, the backup it needs and the undo log it leaves;
// the strip's length box; the buckets against the all-pairs order.

#include "cad/commands/cleanup_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cad/engine/option_bar_model.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Drives the clean-up command through the same route as a user: set the options, queue the answer
// to the question, start the command, then drag an area over the figures. CleanUpFixture supplies
// this sequence and small builders that return record indices. The tables pair input figures with
// the ones expected to survive, and a removed record keeps its slot with a negative head.state, so
// indices taken before the run still work after it. The last tests skip the command and call the
// option bar model or CleanUpLines directly.
constexpr int kIdYes = 6, kIdNo = 7;

struct CleanUpFixture : CommandFixture {
  CleanUpCommands& cleanUp = *s.cleanupCommands;

  CleanUpFixture() {
    // The kind and the length go back to 0 on entry and on exit, so no test starts with values set
    // by another.
    opts.nCleanupKind = 0;
    opts.cleanupLength = 0;
    Route(cleanUp);
  }
  ~CleanUpFixture() {
    opts.nCleanupKind = 0;
    opts.cleanupLength = 0;
  }

  // A line with colour and width.
  int Line(double x1, double y1, double x2, double y2, int colour = 1, int width = 0) {
    // The qualified name matters: this Line hides the inherited one, and a plain call with four
    // arguments would pick this overload again through its defaults and never return.
    const int i = CommandFixture::Line(x1, y1, x2, y2);
    doc.m_Lines[i].head.color = static_cast<std::uint8_t>(colour);
    doc.m_Lines[i].head.lineWidth = static_cast<std::uint8_t>(width);
    return i;
  }
  // Returns the polyline's index. The points are stored first and then exploded into segment
  // lines, which the tests reach through ForEachSegmentOf; three points give two segments. Those
  // segments are line records too, so a clean-up of lines has to tell them from free ones.
  int Polyline(const std::vector<tagBPOINT>& pts) {
    tagFIGPOLY rec;
    doc.FillFigHeadLinked(&rec.head, 0);
    rec.head.state = 1;
    rec.head.color = 1;
    rec.head.lineWidth = 0;
    rec.firstSegment = -1;
    const int p = doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
    doc.ExplodePolyline(p);
    return p;
  }
  // Returns an index into m_Marks. The colour is set after the append because the tests need
  // points that differ in colour alone.
  int Point(double x, double y, int colour) {
    const tagBPOINT p{x, y};
    const int i = doc.AppendMarkGeom(&p, 0);
    doc.m_Marks[i].head.color = static_cast<std::uint8_t>(colour);
    return i;
  }
  // Builds a full ellipse, 0 to 360, with the second half-axis given as a share of the first: a =
  // 0.25 and ratio = 0.8 give half-axes 0.25 and 0.2. Tests that need an elliptical arc narrow
  // start and sweep on the stored record afterwards.
  int Ellipse(double cx, double cy, double a, double ratio) {
    tagFIGELLIPSE rec;
    doc.FillFigHeadLinked(&rec.head, 0);
    rec.head.state = 1;
    rec.arc = {cx, cy, a, 0, 360};
    rec.ratio = ratio;
    return doc.AppendEllipse(&rec, true);
  }
  // The given points serve both as control points and as computed points, so the caller decides
  // the shape directly and no curve has to be worked out here.
  int Curve(const std::vector<tagBPOINT>& pts) {
    tagFIGCURVE rec;
    doc.FillFigHeadLinked(&rec.head, 0);
    rec.head.state = 1;
    rec.kind = 1;
    rec.nControl = static_cast<int>(pts.size());
    rec.control = pts;
    rec.nComputed = static_cast<int>(pts.size());
    rec.computed = pts;
    return doc.AppendCurve(&rec, true);
  }

  // Starts 図形整理 (answering the question with Yes) and picks everything
  // in one area: the run follows the area at once.
  void RunOverAll(int join = 0, double length = 0) {
    opts.nCleanupKind = join;
    opts.cleanupLength = length;
    // The answer has to be queued before the command starts, because the question comes up inside
    // cmd.
    h.host.messageBoxAnswers.push_back(kIdYes);
    cmd(ID_CLEAN_UP);
    // A failed ASSERT leaves only this helper, not the calling test, which would then go on to its
    // own checks with nothing cleaned up.
    ASSERT_EQ(h.command(), ID_CLEAN_UP);
    engine.State().dragMode = 27;
    // The area from -1000 to 1000 encloses all figures placed by the tests that use this helper,
    // so what survives depends on the clean-up and not on the picking.
    h.drag(-1000, -1000, 1000, 1000);
  }
};

// Segments compared with their ends in either order.
std::vector<std::vector<double>> Normalised(const std::vector<tagBLINE>& lines) {
  std::vector<std::vector<double>> v;
  for (const tagBLINE& l : lines) {
    tagBPOINT a = l.p1, b = l.p2;
    // Puts the left end first, or the lower one when both share an x. {10,5}-{0,0} and
    // {0,0}-{10,5} both become 0, 0, 10, 5, so a test doesn't depend on which direction the
    // surviving line runs.
    if (b.x < a.x || (b.x == a.x && b.y < a.y)) std::swap(a, b);
    // Rounds to six decimals, since the result is compared with == and a merged end may carry
    // floating-point noise.
    auto r = [](double x) { return std::round(x * 1e6) / 1e6; };
    v.push_back({r(a.x), r(a.y), r(b.x), r(b.y)});
  }
  // Sorting removes the record order from the comparison: the tables state which segments remain,
  // not which record holds them.
  std::sort(v.begin(), v.end());
  return v;
}

// Colour and width may be left off in a table row: {0, 0, 10, 0} means colour 1 and width 0.
struct L {
  double x1, y1, x2, y2;
  int colour = 1, width = 0;
};

// join goes into opts.nCleanupKind: 0 merges equal and overlapping lines, 1 also merges lines that
// only touch end to end.
struct LineCase {
  const char* what;
  std::vector<L> lines;
  int join;
  std::vector<tagBLINE> result;
};

// Lines merge only when they lie on one straight line and agree in colour and width. With 0-10 and
// 5-15 the union 0-15 remains; 0-10 and 10-20 stay two lines under kind 0 and become 0-20 under
// kind 1. The chain of three is listed out of order, so 0-10 and 20-30 can join only by way of
// 10-20.
TEST(CleanUp, LinesTable) {
  const LineCase cases[] = {
      {"equal lines", {{0, 0, 10, 0}, {0, 0, 10, 0}}, 0, {{{0, 0}, {10, 0}}}},
      {"equal, reversed", {{0, 0, 10, 5}, {10, 5, 0, 0}}, 0, {{{0, 0}, {10, 5}}}},
      {"equal vertical, reversed", {{3, 0, 3, 10}, {3, 10, 3, 0}}, 0, {{{3, 0}, {3, 10}}}},
      {"half overlap", {{0, 0, 10, 0}, {5, 0, 15, 0}}, 0, {{{0, 0}, {15, 0}}}},
      {"half overlap, oblique", {{0, 0, 10, 10}, {15, 15, 5, 5}}, 0, {{{0, 0}, {15, 15}}}},
      {"half overlap, vertical", {{2, 0, 2, 10}, {2, 5, 2, 15}}, 0, {{{2, 0}, {2, 15}}}},
      {"one inside the other", {{0, 0, 10, 0}, {2, 0, 8, 0}}, 0, {{{0, 0}, {10, 0}}}},
      {"end to end, duplicates only",
       {{0, 0, 10, 0}, {10, 0, 20, 0}},
       0,
       {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}}},
      {"end to end, joined", {{0, 0, 10, 0}, {10, 0, 20, 0}}, 1, {{{0, 0}, {20, 0}}}},
      {"end to end oblique, joined", {{0, 0, 10, 10}, {20, 20, 10, 10}}, 1, {{{0, 0}, {20, 20}}}},
      {"gap, joined",
       {{0, 0, 10, 0}, {10.5, 0, 20, 0}},
       1,
       {{{0, 0}, {10, 0}}, {{10.5, 0}, {20, 0}}}},
      {"gap, oblique, joined",
       {{0, 0, 10, 10}, {11, 11, 20, 20}},
       1,
       {{{0, 0}, {10, 10}}, {{11, 11}, {20, 20}}}},
      {"mirrored slopes meeting",
       {{0, 0, 10, 10}, {10, 10, 20, 0}},
       1,
       {{{0, 0}, {10, 10}}, {{10, 10}, {20, 0}}}},
      {"parallel, apart",
       {{0, 0, 10, 0}, {0, 0.5, 10, 0.5}},
       1,
       {{{0, 0}, {10, 0}}, {{0, 0.5}, {10, 0.5}}}},
      {"other colour",
       {{0, 0, 10, 0, 1}, {0, 0, 10, 0, 2}},
       1,
       {{{0, 0}, {10, 0}}, {{0, 0}, {10, 0}}}},
      {"other width",
       {{0, 0, 10, 0, 1, 0}, {5, 0, 15, 0, 1, 3}},
       1,
       {{{0, 0}, {10, 0}}, {{5, 0}, {15, 0}}}},
      {"a chain of three, joined",
       {{0, 0, 10, 0}, {20, 0, 30, 0}, {10, 0, 20, 0}},
       1,
       {{{0, 0}, {30, 0}}}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each row keeps the lines of one case out of the next.
    CleanUpFixture f;
    for (const L& l : c.lines) f.Line(l.x1, l.y1, l.x2, l.y2, l.colour, l.width);
    f.RunOverAll(c.join);
    EXPECT_EQ(Normalised(f.LiveLines()), Normalised(c.result));
  }
}

// A free line that repeats a segment is removed, even when drawn the other way round. One that
// only overlaps a segment stays, although the run uses the joining kind, because merging would
// have to change the polyline.
TEST(CleanUp, FreeLineOverAPolylineSegment) {
  struct Case {
    const char* what;
    L line;
    bool removed;
  };
  const Case cases[] = {
      {"repeats the segment", {10, 0, 0, 0}, true},
      {"overlaps part of it", {5, 0, 15, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CleanUpFixture f;
    const int p = f.Polyline({{0, 0}, {10, 0}, {10, 10}});
    const int l = f.Line(c.line.x1, c.line.y1, c.line.x2, c.line.y2);
    f.RunOverAll(1);
    EXPECT_EQ(f.doc.m_Lines[l].head.state < 0, c.removed);
    // The polyline and its segments stay as they were.
    EXPECT_GE(f.doc.m_Polylines[p].head.state, 0);
    std::vector<tagBLINE> segments;
    DocLines(f.doc).ForEachSegmentOf(p, [&](const LineView& v) {
      EXPECT_TRUE(v.IsSegment());
      EXPECT_GE(v.head.state, 0);
      segments.push_back(v.line);
    });
    ASSERT_EQ(segments.size(), 2u);
    // The first segment still ends at x = 10; had it absorbed the 5-15 line it would end at 15.
    EXPECT_EQ(segments[0].p2.x, 10);
  }
}

// An arc is centre, radius, start and sweep, not start and end: {0, 0, 10, 45, 135} runs from 45
// to 180.
struct ArcCase {
  const char* what;
  std::vector<tagBCIRC> arcs;  // in pick order
  int join;
  std::vector<tagBCIRC> result;  // live arcs, start normalised
};

// The merge has to work across 0 degrees: 340 with sweep 30 ends at 370, so together with 300-350
// it gives start 300 and sweep 70. In the last row the second arc runs 340 to 390 and overlaps the
// first at 340-350 and at 0-30. The sweeps add up to 400, yet the result stops at a full 360,
// starting at 340.
TEST(CleanUp, ArcsTable) {
  const ArcCase cases[] = {
      {"0-90 and 45-180", {{0, 0, 10, 0, 90}, {0, 0, 10, 45, 135}}, 0, {{0, 0, 10, 0, 180}}},
      {"300-350 and 340-10", {{0, 0, 10, 300, 50}, {0, 0, 10, 340, 30}}, 0, {{0, 0, 10, 300, 70}}},
      {"0-90 and 90-180, duplicates only",
       {{0, 0, 10, 0, 90}, {0, 0, 10, 90, 90}},
       0,
       {{0, 0, 10, 0, 90}, {0, 0, 10, 90, 90}}},
      {"0-90 and 90-180, joined", {{0, 0, 10, 0, 90}, {0, 0, 10, 90, 90}}, 1, {{0, 0, 10, 0, 180}}},
      {"a full circle after an arc",
       {{0, 0, 10, 30, 40}, {0, 0, 10, 0, 360}},
       0,
       {{0, 0, 10, 0, 360}}},
      {"equal circles", {{5, 5, 3, 0, 360}, {5, 5, 3, 0, 360}}, 0, {{5, 5, 3, 0, 360}}},
      {"other radius",
       {{0, 0, 10, 0, 90}, {0, 0, 11, 0, 90}},
       1,
       {{0, 0, 10, 0, 90}, {0, 0, 11, 0, 90}}},
      {"overlapping at both ends close the circle",
       {{0, 0, 10, 0, 350}, {0, 0, 10, 340, 50}},
       0,
       {{0, 0, 10, 340, 360}}},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.what);
    CleanUpFixture f;
    for (const tagBCIRC& a : c.arcs) f.Arc(a.cx, a.cy, a.r, a.start, a.sweep);
    f.RunOverAll(c.join);
    const std::vector<tagBCIRC> live = f.LiveCircles();
    // The sizes must match before the loop, which indexes both lists with the same k. Arcs are
    // compared by position, so the expected ones are listed in the order LiveCircles returns them.
    ASSERT_EQ(live.size(), c.result.size());
    for (std::size_t k = 0; k < live.size(); ++k) {
      EXPECT_NEAR(live[k].r, c.result[k].r, 1e-9);
      // Only the start is normalised, as one direction can be written as 340 or -20. The sweep is
      // compared raw, since 360 must not turn into 0.
      EXPECT_NEAR(GeoNormalizeAngle(live[k].start), c.result[k].start, 1e-9);
      EXPECT_NEAR(live[k].sweep, c.result[k].sweep, 1e-9);
    }
  }
}

// Of two matching points the later one survives: a goes and b stays, 0.0005 apart. c lies exactly
// on a but has another colour, so it is kept.
TEST(CleanUp, PointsOnTopOfEachOther) {
  CleanUpFixture f;
  const int a = f.Point(5, 5, 1);
  const int b = f.Point(5.0005, 5, 1);  // within 0.001
  const int c = f.Point(5, 5, 2);  // other colour
  const int d = f.Point(7, 5, 1);
  f.RunOverAll();
  EXPECT_LT(f.doc.m_Marks[a].head.state, 0);
  EXPECT_GE(f.doc.m_Marks[b].head.state, 0);
  EXPECT_GE(f.doc.m_Marks[c].head.state, 0);
  EXPECT_GE(f.doc.m_Marks[d].head.state, 0);
}

TEST(CleanUp, LengthLimitRemovesShortEntities) {
  struct Case {
    double length;
    // Live afterwards: the 1.4 and 1.6 lines, the zero line, the short
    // polyline (1.2 along), the small circle and arc, the ellipse (about
    // 1.4 round), the short curve.
    bool line14, line16, zero, poly, tinyCircle, arc, ellipse, curve;
  };
  const Case cases[] = {
      {0, true, true, false, true, false, true, true, true},
      {1.5, false, true, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    CleanUpFixture f;
    const int l14 = f.Line(0, 0, 1.4, 0);
    const int l16 = f.Line(0, 10, 1.6, 10);
    const int zero = f.Line(5, 5, 5.0004, 5);
    const int p = f.Polyline({{20, 0}, {20.6, 0}, {20.6, 0.6}});
    const int tiny = f.Arc(30, 30, 0.0005, 0, 360);
    const int arc = f.Arc(40, 40, 1, 0, 60);  // about 1.05 long
    const int e = f.Ellipse(50, 50, 0.25, 0.8);
    const int cv = f.Curve({{60, 0}, {60.5, 0.5}, {61, 0}});
    f.RunOverAll(0, c.length);
    EXPECT_EQ(f.doc.m_Lines[l14].head.state >= 0, c.line14);
    EXPECT_EQ(f.doc.m_Lines[l16].head.state >= 0, c.line16);
    EXPECT_EQ(f.doc.m_Lines[zero].head.state >= 0, c.zero);
    EXPECT_EQ(f.doc.m_Polylines[p].head.state >= 0, c.poly);
    // A polyline taken by length takes its segment lines along.
    int segments = 0;
    DocLines(f.doc).ForEachSegmentOf(p, [&](const LineView& v) {
      ++segments;
      EXPECT_EQ(v.head.state >= 0, c.poly);
    });
    // Removed segments are still visited, so the count is 2 in both rows; this also proves that
    // the check inside the callback really ran.
    EXPECT_EQ(segments, 2);
    EXPECT_EQ(f.doc.m_Circles[tiny].head.state >= 0, c.tinyCircle);
    EXPECT_EQ(f.doc.m_Circles[arc].head.state >= 0, c.arc);
    EXPECT_EQ(f.doc.m_Ellipses[e].head.state >= 0, c.ellipse);
    EXPECT_EQ(f.doc.m_Curves[cv].head.state >= 0, c.curve);
  }
}

// The length is typed as every length at the drawing's scale: at 1:2 a
// length of 1.5 takes lines up to 0.75 on the paper.
TEST(CleanUp, LengthAtTheDrawingsScale) {
  CleanUpFixture f;
  // The typed length is divided by the scale: 1.5 / 2 = 0.75, which lies between the two lines of
  // 0.7 and 0.8.
  f.doc.m_dCurScale = 2;
  const int shortLine = f.Line(0, 0, 0.7, 0);
  const int longer = f.Line(0, 10, 0.8, 10);
  f.RunOverAll(0, 1.5);
  EXPECT_LT(f.doc.m_Lines[shortLine].head.state, 0);
  EXPECT_GE(f.doc.m_Lines[longer].head.state, 0);
}

// As with points, the later record survives, and it takes over the union: 0-90 and 45-180 become
// start 0, sweep 180. The third ellipse shares centre and axis but not the ratio, so it is left
// alone although its angles overlap.
TEST(CleanUp, EllipseArcsOfOneEllipseMerge) {
  CleanUpFixture f;
  const int a = f.Ellipse(0, 0, 20, 0.5);
  f.doc.m_Ellipses[a].arc.start = 0;
  f.doc.m_Ellipses[a].arc.sweep = 90;
  const int b = f.Ellipse(0, 0, 20, 0.5);
  f.doc.m_Ellipses[b].arc.start = 45;
  f.doc.m_Ellipses[b].arc.sweep = 135;
  const int other = f.Ellipse(0, 0, 20, 0.6);  // another ratio
  f.doc.m_Ellipses[other].arc.start = 45;
  f.doc.m_Ellipses[other].arc.sweep = 90;
  f.RunOverAll();
  EXPECT_LT(f.doc.m_Ellipses[a].head.state, 0);
  ASSERT_GE(f.doc.m_Ellipses[b].head.state, 0);
  EXPECT_NEAR(f.doc.m_Ellipses[b].arc.start, 0, 1e-9);
  EXPECT_NEAR(f.doc.m_Ellipses[b].arc.sweep, 180, 1e-9);
  // The merged arc must still have points to draw after its angles changed.
  EXPECT_GT(f.doc.m_Ellipses[b].nPoints, 0);
  EXPECT_GE(f.doc.m_Ellipses[other].head.state, 0);
}

// Answering No leaves the command idle without a backup. Answering Yes saves once before anything
// is picked; the run then empties the undo log, so that backup is the only way back.
TEST(CleanUp, AsksFirstAndEmptiesTheUndoLog) {
  struct Case {
    int answer;
    bool runs;
  };
  for (const Case c : {Case{kIdNo, false}, Case{kIdYes, true}}) {
    SCOPED_TRACE(c.answer);
    CleanUpFixture f;
    // Records both additions so that the log holds something; otherwise finding it empty after the
    // run would prove nothing.
    for (int k = 0; k < 2; ++k) f.doc.RecordLineChange(UNDO_ADDED, f.Line(0, 0, 10, 0));
    ASSERT_FALSE(f.doc.UndoLog().empty());
    const int saves = f.h.host.autoSaves;
    f.h.host.messageBoxAnswers.push_back(c.answer);
    f.cmd(ID_CLEAN_UP);
    ASSERT_EQ(f.h.host.messageBoxes.size(), 1u);
    EXPECT_EQ(f.h.host.messageBoxes[0], std::string(res::StringCp932(734)));
    if (!c.runs) {
      EXPECT_EQ(f.h.command(), kCmdIdle);
      EXPECT_EQ(f.h.host.autoSaves, saves);
      continue;
    }
    EXPECT_EQ(f.h.command(), ID_CLEAN_UP);
    EXPECT_EQ(f.prompt(), 733);
    EXPECT_EQ(f.h.host.optionBars.back(), 569);
    EXPECT_EQ(f.h.host.autoSaves, saves + 1);
    // Drops the notes from starting the command, so the last one checked below must come from the
    // run itself.
    f.status.notes.clear();
    f.engine.State().dragMode = 27;
    f.h.drag(-100, -100, 100, 100);
    EXPECT_EQ(f.LiveLines().size(), 1u);
    EXPECT_TRUE(f.doc.UndoLog().empty());
    EXPECT_FALSE(f.doc.CanUndo());
    EXPECT_TRUE(f.doc.IsModified());
    EXPECT_EQ(f.h.command(), kCmdIdle);
    EXPECT_GT(f.h.host.refreshes, 0);
    // The closing note points to the backup.
    ASSERT_FALSE(f.status.notes.empty());
    const std::string note(res::StringCp932(909));
    // Only the first line of the text is shown as a note. Without a line break find returns npos
    // and substr keeps the whole text.
    EXPECT_EQ(f.status.notes.back(), note.substr(0, note.find('\n')));
  }
}

// The backup is tried once, its failure is reported in a second box, and the command returns to
// idle. The time of the last backup must not move, as none was written. The drag afterwards shows
// that the command is really off: both equal lines survive.
TEST(CleanUp, WithoutItsBackupNothingChanges) {
  CleanUpFixture f;
  f.Line(0, 0, 10, 0);
  f.Line(0, 0, 10, 0);
  f.h.host.autoSaveWrites = false;
  const double lastBackup = f.engine.autoSave.lastSave;
  const int saves = f.h.host.autoSaves;
  f.h.host.messageBoxAnswers.push_back(kIdYes);
  f.cmd(ID_CLEAN_UP);
  EXPECT_EQ(f.h.host.autoSaves, saves + 1);
  ASSERT_EQ(f.h.host.messageBoxes.size(), 2u);
  EXPECT_EQ(f.h.host.messageBoxes[1], std::string(res::StringCp932(740)));
  EXPECT_EQ(f.h.command(), kCmdIdle);
  EXPECT_EQ(f.engine.autoSave.lastSave, lastBackup);
  f.engine.State().dragMode = 27;
  f.h.drag(-100, -100, 100, 100);
  EXPECT_EQ(f.LiveLines().size(), 2u);
}

TEST(CleanUp, ResumedItDoesNotAskAgain) {
  CleanUpFixture f;
  // Marks the command as being resumed. No answer is queued here, as no box may open.
  f.engine.nResumeCommand = ID_CLEAN_UP;
  f.cmd(ID_CLEAN_UP);
  EXPECT_TRUE(f.h.host.messageBoxes.empty());
  EXPECT_EQ(f.h.command(), ID_CLEAN_UP);
}

// The length box of strip 569: 0 to 5 is taken; anything else is refused
// and the box shows the value kept.
TEST(CleanUp, LengthBoxTakesZeroToFive) {
  // value is what the options hold after reading and shown is what the box displays. Both limits,
  // 0 and 5, are accepted; 7, -1 and text fall back to the earlier 2.
  struct Case {
    const char* typed;
    double value;
    const char* shown;
  };
  const Case cases[] = {
      {"1.5", 1.5, "1.5"}, {"0", 0, "0"},   {"5", 5, "5"},
      {"7", 2, "2"},       {"abc", 2, "2"}, {"-1", 2, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    OptionValues values;
    values.cleanupLength = 2;
    OptionBarModel bar(values);
    bar.command = ID_CLEAN_UP;
    bar.BuildOptionBar(569, 0, 0, nullptr);
    ASSERT_NE(bar.Find(1621), nullptr);
    EXPECT_EQ(bar.ControlText(1621), "2");
    bar.SetControlText(1621, c.typed);
    // Reading writes through to the values object the bar was built on and also corrects the box
    // after a refusal.
    bar.ReadValues(ID_CLEAN_UP);
    EXPECT_EQ(values.cleanupLength, c.value);
    EXPECT_EQ(bar.ControlText(1621), c.shown);
  }
}

// Coordinates far beyond any drawing, even infinite ones, still end: the buckets fall back to
// one cell.
TEST(CleanUp, FarCoordinatesEnd) {
  CDrawDoc doc;
  std::vector<CleanUpLine> work;
  const tagBLINE lines[] = {{{0, 0}, {10, 0}},
                            {{1e300, 0}, {1e300, 10}},
                            {{10, 0}, {0, 0}},
                            {{1e300, 10}, {1e300, 0}},
                            {{0, 5}, {std::numeric_limits<double>::infinity(), 5}}};
  for (const tagBLINE& l : lines) work.push_back(CleanUpLineOf(doc.AppendLineGeom(&l, 0), l));
  // The two come from the reversed pairs, one near the origin and one at x = 1e300. The line with
  // an infinite end matches nothing.
  EXPECT_EQ(CleanUpLines(doc, work, false), 2);
}

// The buckets keep the all-pairs order: on a dense lattice of duplicated,
// overlapping, touching and crossing lines of a few colours both give the
// same drawing.
TEST(CleanUp, BucketsAgreeWithAllPairs) {
  for (int join = 0; join <= 1; ++join) {
    SCOPED_TRACE(join);
    // The seed is fixed, so a failure can be repeated. The distributions may yield other numbers
    // with another standard library, but both drawings are filled from the same draw and remain
    // comparable.
    std::mt19937 rng(1234 + join);
    std::uniform_int_distribution<int> coord(0, 12), colour(1, 2), dir(0, 3), len(1, 4);
    CDrawDoc a, b;
    std::vector<CleanUpLine> wa, wb;
    for (int k = 0; k < 1500; ++k) {
      const double x = coord(rng), y = coord(rng);
      const int d = dir(rng), n = len(rng);
      // The four directions are horizontal, vertical and the two diagonals: d = 3 with n = 2 leads
      // from (5, 5) to (3, 7). Whole-number ends on a 13 by 13 grid make repeats, overlaps and
      // touching ends frequent.
      const double dx = d == 0 ? 1 : d == 1 ? 0 : d == 2 ? 1 : -1;
      const double dy = d == 0 ? 0 : 1;
      tagBLINE l{{x, y}, {x + dx * n, y + dy * n}};
      // Turns one line in three round, so that matching can't rely on the direction of drawing.
      if (k % 3 == 0) std::swap(l.p1, l.p2);
      const auto col = static_cast<std::uint8_t>(colour(rng));
      // Both drawings receive the same line in the same step, so equal indices mean the same line
      // in the final comparison.
      for (CDrawDoc* doc : {&a, &b}) {
        const int i = doc->AppendLineGeom(&l, 0);
        doc->m_Lines[i].head.color = col;
        (doc == &a ? wa : wb).push_back(CleanUpLineOf(i, l));
      }
    }
    const int ra = CleanUpLines(a, wa, join == 1, {}, true);
    // The two calls differ only in the last argument, which chooses between the buckets and the
    // all-pairs search.
    const int rb = CleanUpLines(b, wb, join == 1, {}, false);
    // Guards against an empty success: two runs that merged nothing would agree as well.
    EXPECT_GT(ra, 100);
    EXPECT_EQ(ra, rb);
    for (int i = 0; i < a.m_Lines.Count(); ++i) {
      // Compared record by record, with exact coordinates. Unlike the sorted comparison in the
      // lines table, this also fails when the same picture results but another record survived,
      // and so it checks the order of merging.
      EXPECT_EQ(a.m_Lines[i].head.state, b.m_Lines[i].head.state) << i;
      EXPECT_EQ(a.m_Lines[i].line.p1.x, b.m_Lines[i].line.p1.x) << i;
      EXPECT_EQ(a.m_Lines[i].line.p1.y, b.m_Lines[i].line.p1.y) << i;
      EXPECT_EQ(a.m_Lines[i].line.p2.x, b.m_Lines[i].line.p2.x) << i;
      EXPECT_EQ(a.m_Lines[i].line.p2.y, b.m_Lines[i].line.p2.y) << i;
    }
  }
}

}  // namespace
}  // namespace tv::cmdtest
