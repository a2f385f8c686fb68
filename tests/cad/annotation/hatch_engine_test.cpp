// The hatch region engine: outlines, pattern kinds, clipping, point
// location, the guards against tiny pitches, and shapely as outside judge.
#include "cad/annotation/hatch_engine.h"
#include "cad/annotation/annotation_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cad/engine/hatch_region_hook.h"
#include "cad/engine/recording_device.h"
#include "cad/model/draw_doc.h"
#include "tests/support/test_support.h"

namespace {

using tv::HatchEngine;

// One outline element: kind 0 is a vertex, 1 and 2 are the centre of a counterclockwise or
// clockwise arc between the vertices around it. The visible flag belongs to the edge that starts
// at the element, and 0 hides it, as for the bridges to a hole.
struct El {
  std::uint8_t kind;
  std::uint8_t visible;
  double x, y;
};

std::vector<tagHATCHEDGE> Elements(const std::vector<El>& els) {
  std::vector<tagHATCHEDGE> out;
  for (const El& e : els) {
    tagHATCHEDGE h;
    h.state = 1;
    h.kind = e.kind;
    h.edge = e.visible;
    h.x = e.x;
    h.y = e.y;
    out.push_back(h);
  }
  return out;
}

// Outline first, then the region buffers: the fills and clips below rely on both. Having an
// ASSERT, this must return void, and a failure here does not end the calling test.
void Build(HatchEngine& engine, const std::vector<El>& els) {
  const std::vector<tagHATCHEDGE> e = Elements(els);
  ASSERT_GT(engine.BuildHatchOutline(e.data(), static_cast<int>(e.size()), 0), 0);
  engine.AllocHatchRegionBuffers();
}

std::vector<El> Rect(double x1, double y1, double x2, double y2) {
  return {{0, 1, x1, y1}, {0, 1, x2, y1}, {0, 1, x2, y2}, {0, 1, x1, y2}, {0, 1, x1, y1}};
}

// The square 0..100 with the hole 40..60 spliced in after (100, 0).
std::vector<El> SquareWithHole(bool tripleVertex) {
  // Without tripleVertex the list has 11 elements and (100, 0) occurs twice, hidden on the way to
  // the hole and visible on the way back. With it a visible copy stays in front, which adds an
  // edge of length zero.
  std::vector<El> e = {{0, 1, 0, 0}, {0, 1, 100, 0}};
  if (!tripleVertex) e.pop_back();
  e.push_back({0, 0, 100, 0});
  // The hole is closed by repeating (40, 40). That copy is hidden because the edge leaving it is
  // the bridge back to (100, 0).
  for (const El& h : std::vector<El>{
           {0, 1, 40, 40}, {0, 1, 60, 40}, {0, 1, 60, 60}, {0, 1, 40, 60}, {0, 0, 40, 40}})
    e.push_back(h);
  for (const El& v :
       std::vector<El>{{0, 1, 100, 0}, {0, 1, 100, 100}, {0, 1, 0, 100}, {0, 1, 0, 0}})
    e.push_back(v);
  return e;
}

struct Seg {
  tagBPOINT p, q;
};

// Mode-2 output of one fill.
std::vector<Seg> Fill(HatchEngine& engine, int kind, bool originGiven, tagBPOINT origin, double p0,
                      double p1, double angle, bool* result = nullptr) {
  std::vector<Seg> segs;
  // The callback refers to the local list, so it serves this one fill; a later fill on the same
  // engine has to set its own. Returning true lets the fill go on.
  engine.out.addLine = [&](const tagBPOINT& p, const tagBPOINT& q) {
    segs.push_back({p, q});
    return true;
  };
  const double pitch[2] = {p0, p1};
  const bool r = engine.FillHatchPattern(tv::HATCH_OUT_LINES, kind, nullptr, originGiven, &origin,
                                         pitch, angle);
  if (result) *result = r;
  return segs;
}

// Horizontal segments as (y, x1, x2) sorted.
std::vector<std::array<double, 3>> Horizontal(const std::vector<Seg>& segs) {
  // Segments may run either way and come in any order, so x is put in ascending order and the list
  // sorted before comparing.
  std::vector<std::array<double, 3>> out;
  for (const Seg& s : segs)
    if (std::fabs(s.p.y - s.q.y) < 1e-9)
      out.push_back({s.p.y, std::min(s.p.x, s.q.x), std::max(s.p.x, s.q.x)});
  std::sort(out.begin(), out.end());
  return out;
}

TEST(HatchEngine, RectangleParallelLinesAnyOrigin) {
  // When no origin is given the point is an offset from the first vertex, otherwise it is a place
  // in the plane. The y values here are multiples of the pitch 10 and x only slides along the
  // lines, so the same six lines at y = 0 .. 50 must come out.
  const struct {
    const char* what;
    bool given;
    tagBPOINT origin;
    bool legacyForm;
  } cases[] = {
      {"first vertex", false, {0, 0}, false},
      {"moved by three pitches", false, {0, 30}, false},
      {"moved along the lines and by whole pitches", false, {37, -20}, false},
      {"chosen far outside", true, {5000, 10000}, false},
      {"chosen far outside, negative", true, {-123456, -70}, false},
      {"open loop form", false, {0, 0}, true},
  };
  for (const auto& c : cases) {
    HatchEngine engine;
    std::vector<El> els = Rect(0, 0, 100, 50);
    if (c.legacyForm) {
      // The closing vertex is dropped and the last one, (0, 50), hidden. The runs must still start
      // at x = 0, so the left side has to close the loop all the same.
      els.pop_back();
      els.back().visible = 0;
    }
    Build(engine, els);
    bool ok = false;
    const auto h = Horizontal(Fill(engine, 0, c.given, c.origin, 10, 0, 0, &ok));
    EXPECT_TRUE(ok) << c.what;
    ASSERT_EQ(h.size(), 6u) << c.what;
    for (int i = 0; i < 6; ++i) {
      EXPECT_NEAR(h[i][0], 10.0 * i, 1e-9) << c.what;
      EXPECT_NEAR(h[i][1], 0, 1e-9) << c.what;
      EXPECT_NEAR(h[i][2], 100, 1e-9) << c.what;
    }
  }
}

TEST(HatchEngine, KindsAndTheirFamilies) {
  // Angle and family direction of the single-family kinds on a square.
  const struct {
    int kind;
    double angle;
    double dirDeg;  // direction of the produced lines
  } cases[] = {{0, 30, 30}, {1, 0, 90}, {2, 0, 45}, {6, 0, 45}, {7, -45, 0}};
  for (const auto& c : cases) {
    HatchEngine engine;
    Build(engine, Rect(0, 0, 100, 100));
    // Kinds 6 and 7 take the second value as the gap inside a group; here only directions count,
    // so one pair of pitches serves the whole table.
    const auto segs = Fill(engine, c.kind, false, {0, 0}, 10, 1, c.angle);
    ASSERT_FALSE(segs.empty()) << c.kind;
    for (const Seg& s : segs) {
      double a = std::atan2(s.q.y - s.p.y, s.q.x - s.p.x) * 57.29577951471995;
      // A line has no sense of direction, so angles are folded into 0..180. On the expected side
      // 360 is added first because fmod keeps the sign of a negative angle.
      if (a < 0) a += 180;
      EXPECT_NEAR(std::fmod(a, 180.0), std::fmod(c.dirDeg + 360.0, 180.0), 1e-6) << c.kind;
    }
  }
}

TEST(HatchEngine, RcGroupsOfThreeEveryEleven) {
  HatchEngine engine;
  Build(engine, Rect(0, 0, 100, 50));
  // Family angle A + 45 = 0: horizontal lines.
  const auto h = Horizontal(Fill(engine, 6, false, {0, 0}, 10, 0.5, -45));
  std::vector<double> ys;
  for (const auto& s : h) ys.push_back(s[0]);
  const std::vector<double> want = {0,  0.5, 1,    11, 11.5, 12,   22, 22.5,
                                    23, 33,  33.5, 34, 44,   44.5, 45};
  ASSERT_EQ(ys.size(), want.size());
  for (std::size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], want[i], 1e-9);
  // ALC: pairs every 10.5.
  HatchEngine alc;
  Build(alc, Rect(0, 0, 100, 22));
  // A pair takes up 0.5, so the period is 10 + 0.5. In a height of 22 the third pair at 21 and
  // 21.5 still fits.
  const auto a = Horizontal(Fill(alc, 7, false, {0, 0}, 10, 0.5, -45));
  const std::vector<double> wantAlc = {0, 0.5, 10.5, 11, 21, 21.5};
  ASSERT_EQ(a.size(), wantAlc.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i][0], wantAlc[i], 1e-9);
}

TEST(HatchEngine, BricksCoursesAndStaggeredJoints) {
  // Horizontal bricks on a 100 x 50 rectangle, and vertical ones on the
  // same rectangle turned (read back with x and y exchanged).
  for (const int kind : {4, 5}) {
    SCOPED_TRACE(kind);
    const bool turned = kind == 5;
    HatchEngine engine;
    Build(engine, turned ? Rect(0, 0, 50, 100) : Rect(0, 0, 100, 50));
    // The first pitch is the height of a course, the second the length of a brick.
    std::vector<Seg> segs = Fill(engine, kind, false, {0, 0}, 10, 20, 0);
    if (turned)
      for (Seg& s : segs) {
        std::swap(s.p.x, s.p.y);
        std::swap(s.q.x, s.q.y);
      }
    int courses = 0, joints = 0;
    std::map<int, std::vector<double>> jointsByCourse;
    for (const Seg& s : segs) {
      if (std::fabs(s.p.y - s.q.y) < 1e-9) {
        ++courses;
        // The bed lines lie at 0, 10 .. 50, which makes six lines around five courses.
        EXPECT_NEAR(std::fmod(s.p.y, 10.0), 0, 1e-9);
        continue;
      }
      ASSERT_NEAR(s.p.x, s.q.x, 1e-9);
      ++joints;
      const double lo = std::min(s.p.y, s.q.y), hi = std::max(s.p.y, s.q.y);
      EXPECT_NEAR(hi - lo, 10, 1e-9);  // one course high
      // Rounding rather than cutting keeps a joint that starts at 19.9999999999 in course 2
      // instead of course 1.
      const int course = static_cast<int>(std::lround(lo / 10));
      EXPECT_NEAR(lo, course * 10.0, 1e-9);
      jointsByCourse[course].push_back(s.p.x);
    }
    EXPECT_EQ(courses, 6);
    ASSERT_EQ(jointsByCourse.size(), 5u);
    for (auto& [course, xs] : jointsByCourse) {
      std::sort(xs.begin(), xs.end());
      // Even courses have joints at 10, 30 .. 90, odd ones at 0, 20 and on. Comparing by position
      // in the sorted list also catches a joint that is missing or doubled.
      const double phase = course % 2 ? 0.0 : 10.0;  // every other course shifted by 10
      for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], phase + 20.0 * i, 1e-9);
    }
    // Three even courses give 5 joints each and two odd ones up to 6, so 27 at most. The loose
    // limit leaves open whether a joint on the right side is drawn.
    EXPECT_GT(joints, 20);
  }
}

TEST(HatchEngine, RegionModesHandTheirRunsOn) {
  const struct {
    int mode;
    int code;
    double bound;
  } cases[] = {{tv::HATCH_OUT_REGION_A, 0, 0},
               {tv::HATCH_OUT_REGION_B, 1, 0},
               {tv::HATCH_OUT_REGION_JOINTS, 2, 7}};
  for (const auto& c : cases) {
    HatchEngine engine;
    Build(engine, Rect(0, 0, 100, 50));
    std::vector<std::pair<int, bool>> sides;
    int runs = 0;
    // No fill here uses the angle -1, so it shows at the end whether the probe was asked for at
    // all.
    double probeAngle = -1;
    engine.out.regionSide = [&](int side, bool reset) { sides.push_back({side, reset}); };
    engine.out.probeLine = [&](double angle) {
      probeAngle = angle;
      return tagBLINE{{1, 2}, {3, 4}};
    };
    engine.out.region = [&](int code, const tagBPOINT& p, const tagBPOINT& q, const tagBLINE& probe,
                            double bound) {
      EXPECT_EQ(code, c.code);
      EXPECT_EQ(bound, c.bound);
      // The joint mode hands on the probe line made above, whose first x is 1, and the second
      // pitch, 7, as the bound. The other two modes pass zeros for both.
      EXPECT_EQ(probe.p1.x, c.mode == tv::HATCH_OUT_REGION_JOINTS ? 1 : 0);
      EXPECT_NEAR(std::fabs(q.x - p.x), 100, 1e-9);
      return ++runs < 5;  // the fifth run (the first of side 1) fails: the scan ends
    };
    const double pitch[2] = {10, 7};
    // From the origin's line at y = 20 the scan goes up through 20, 30, 40 and 50, four runs, and
    // then turns to y = 10 for the fifth. Refusing that one makes the whole fill return false.
    const tagBPOINT o{0, 20};
    EXPECT_FALSE(engine.FillHatchPattern(c.mode, 0, nullptr, false, &o, pitch, 0));
    EXPECT_EQ(runs, 5);
    // Side 0 (from the origin's line up, reset in the joint mode) first.
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_EQ(sides[0], std::make_pair(1, c.mode == tv::HATCH_OUT_REGION_JOINTS));
    EXPECT_EQ(sides[1], std::make_pair(2, false));
    EXPECT_EQ(probeAngle, c.mode == tv::HATCH_OUT_REGION_JOINTS ? 0 : -1);
  }
}

TEST(HatchEngine, AlignMovesByWholePitchesOntoTheOutline) {
  const struct {
    tagBLINE line;
    double pitch;
    bool found;
    double y;  // the line's height after
  } cases[] = {
      {{{-1000, 123}, {1000, 123}}, 10, true, 43},  // from above: the nearest line that meets
      {{{-1000, -77}, {1000, -77}}, 10, true, 3},  // from below
      {{{-1000, 25}, {1000, 25}}, 10, true, 25},  // meets already: stays
      {{{-1000, 70}, {1000, 70}}, 100, false, 70},  // no line of the family meets
      {{{1000, 123}, {-1000, 123}}, 10, true, 43},  // either direction
  };
  for (const auto& c : cases) {
    HatchEngine engine;
    Build(engine, Rect(0, 0, 100, 50));
    // The line is moved in place, so each case works on a copy. From 123 eight pitches down lead
    // to 43, the first height within 0..50; from -77 eight pitches up lead to 3. With pitch 100
    // both 70 and -30 miss, and the line stays where it was.
    tagBLINE l = c.line;
    EXPECT_EQ(engine.AlignHatchLine(&l, c.pitch), c.found) << c.line.p1.y;
    EXPECT_NEAR(l.p1.y, c.y, 1e-9);
    EXPECT_NEAR(l.p2.y, c.y, 1e-9);
  }
}

TEST(HatchEngine, DotScreenNeighbours) {
  HatchEngine engine;
  Build(engine, Rect(0, 0, 10, 10));
  std::vector<tagBPOINT> dots;
  engine.out.exportPoint = [&](const tagBPOINT& p) { dots.push_back(p); };
  const double pitch[2] = {1, 0};
  const tagBPOINT o{0, 0};
  EXPECT_TRUE(engine.FillHatchPattern(tv::HATCH_OUT_EXPORT, 8, nullptr, false, &o, pitch, 0));
  // Dots at unit spacing with one more in the middle of each cell give at most 11 x 11 + 10 x 10 =
  // 221 on this square. The limits are wide because dots on the border may fall to either side.
  ASSERT_GT(dots.size(), 150u);
  EXPECT_LT(dots.size(), 260u);
  for (const tagBPOINT& p : dots) {
    EXPECT_TRUE(p.x >= -1e-9 && p.x <= 10 + 1e-9 && p.y >= -1e-9 && p.y <= 10 + 1e-9);
    double nearest = 1e9;
    for (const tagBPOINT& q : dots)
      if (&p != &q) nearest = std::min(nearest, std::hypot(p.x - q.x, p.y - q.y));
    EXPECT_NEAR(nearest, 0.70710678, 1e-6);
  }
}

TEST(HatchEngine, ScanLinesThroughVerticesEdgesTangentsAndBridges) {
  const std::vector<El> diamond = {
      {0, 1, 0, -10}, {0, 1, 10, 0}, {0, 1, 0, 10}, {0, 1, -10, 0}, {0, 1, 0, -10}};
  // An arc that begins and ends at the same vertex is a full circle of radius 10, not an empty
  // arc.
  const std::vector<El> circle = {{0, 1, 10, 0}, {1, 1, 0, 0}, {0, 1, 10, 0}};
  const std::vector<El> halfDisc = {{0, 1, 10, 0}, {1, 1, 0, 0}, {0, 1, -10, 0}, {0, 1, 10, 0}};
  // Merely touching the outline at a vertex or a tangent gives no run, while running along an edge
  // gives one. The bridges, both crossed at x = 70 for y = 20, must not split a run. At y = 8 the
  // half disc is 6 wide to each side, since 100 - 64 = 36.
  const struct {
    const char* what;
    std::vector<El> outline;
    tagBLINE line;
    std::vector<double> runs;  // x of the run ends
  } cases[] = {
      {"through two side vertices", diamond, {{-500, 0}, {500, 0}}, {-10, 10}},
      {"through the top vertex only", diamond, {{-500, 10}, {500, 10}}, {}},
      {"along an edge", Rect(0, 0, 100, 50), {{-500, 0}, {500, 0}}, {0, 100}},
      {"tangent to a circle", circle, {{-500, 10}, {500, 10}}, {}},
      {"through a circle", circle, {{-500, 0}, {500, 0}}, {-10, 10}},
      {"half disc on its chord", halfDisc, {{-500, 0}, {500, 0}}, {-10, 10}},
      {"half disc near the top", halfDisc, {{-500, 8}, {500, 8}}, {-6, 6}},
      {"hole", SquareWithHole(false), {{-500, 50}, {500, 50}}, {0, 40, 60, 100}},
      {"hole, vertex repeated", SquareWithHole(true), {{-500, 50}, {500, 50}}, {0, 40, 60, 100}},
      {"across the bridges", SquareWithHole(false), {{-500, 20}, {500, 20}}, {0, 100}},
      {"along the hole's edge", SquareWithHole(false), {{-500, 40}, {500, 40}}, {0, 100}},
  };
  for (const auto& c : cases) {
    HatchEngine engine;
    Build(engine, c.outline);
    const int last = engine.ClipHatchScanLine(&c.line);
    // The call returns the index of the last run end, so four ends give 3. It returns 0 when the
    // line meets nothing, which cannot be mistaken for a run because ends come in pairs.
    ASSERT_EQ(last, c.runs.empty() ? 0 : static_cast<int>(c.runs.size()) - 1) << c.what;
    for (std::size_t i = 0; i < c.runs.size(); ++i) {
      EXPECT_NEAR(engine.RegionPoints()[i].x, c.runs[i], 1e-9) << c.what;
      EXPECT_NEAR(engine.RegionPoints()[i].y, c.line.p1.y, 1e-9) << c.what;
    }
  }
}

TEST(HatchEngine, PointLocation) {
  const std::vector<El> halfDisc = {{0, 1, 10, 0}, {1, 1, 0, 0}, {0, 1, -10, 0}, {0, 1, 10, 0}};
  // Clockwise from (10, 0) to (-10, 0): the lower half.
  const std::vector<El> cwHalf = {{0, 1, 10, 0}, {2, 1, 0, 0}, {0, 1, -10, 0}, {0, 1, 10, 0}};
  // The answers are 0 outside, 1 inside and 2 on the outline. A point on a bridge, such as (70,
  // 20), is inside, and (100.0005, 7) shows that the border has some width.
  const struct {
    std::vector<El> outline;
    double x, y;
    int where;
  } cases[] = {
      {SquareWithHole(false), 10, 10, 1},
      {SquareWithHole(false), 50, 50, 0},
      {SquareWithHole(false), 0, 50, 2},
      {SquareWithHole(false), 40, 50, 2},
      {SquareWithHole(false), 100, 0, 2},
      {SquareWithHole(false), 150, 50, 0},
      {SquareWithHole(false), 70, 20, 1},
      {SquareWithHole(false), 40, 40, 2},
      {SquareWithHole(false), 100.0005, 7, 2},
      {halfDisc, 0, 5, 1},
      {halfDisc, 0, -1, 0},
      {halfDisc, 0, 10, 2},
      {halfDisc, 7.0710678118654755, 7.0710678118654755, 2},
      {cwHalf, 0, 5, 0},
      {cwHalf, 0, -5, 1},
  };
  for (const auto& c : cases) {
    HatchEngine engine;
    Build(engine, c.outline);
    const tagBPOINT p{c.x, c.y};
    EXPECT_EQ(engine.LocatePointInOutline(&p), c.where) << c.x << "," << c.y;
    // The plain yes or no test counts the border as inside.
    EXPECT_EQ(engine.IsPointInOutline(&p), c.where >= 1);
  }
}

TEST(HatchEngine, SegmentClipKeepsTheAskedSide) {
  // Side 0 asks for the pieces inside, side 1 for those outside, where the hole counts as outside.
  // Ends of the segment itself become piece ends too: for side 1 the first case starts at -10 and
  // stops at 110.
  const struct {
    int side;
    tagBLINE seg;
    std::vector<double> xs;
  } cases[] = {
      {0, {{-10, 50}, {110, 50}}, {0, 40, 60, 100}},
      {1, {{-10, 50}, {110, 50}}, {-10, 0, 40, 60, 100, 110}},
      {0, {{10, 50}, {30, 50}}, {10, 30}},
      {1, {{10, 50}, {30, 50}}, {}},
      {0, {{45, 50}, {55, 50}}, {}},
      {1, {{45, 50}, {55, 50}}, {45, 55}},
  };
  for (const auto& c : cases) {
    HatchEngine engine;
    Build(engine, SquareWithHole(false));
    const int last = engine.ClipSegmentToOutline(&c.seg, c.side);
    ASSERT_EQ(last, c.xs.empty() ? 0 : static_cast<int>(c.xs.size()) - 1);
    for (std::size_t i = 0; i < c.xs.size(); ++i)
      EXPECT_NEAR(engine.RegionPoints()[i].x, c.xs[i], 1e-9);
  }
}

TEST(HatchEngine, TinyPitchesNeverHang) {
  const double nan = std::nan("");
  // Zero, negative zero, NaN and tiny steps would keep a scan from advancing. Kinds 3 and 4 also
  // appear with a good first pitch and a zero second one, because each pitch needs its own guard.
  const struct {
    int kind;
    double p0, p1;
  } cases[] = {{0, 0, 0},         {0, nan, 0},   {0, 1e-12, 0}, {3, 10, 0},
               {3, 1e-12, 1e-12}, {4, 0, 20},    {4, 10, 0},    {5, nan, nan},
               {6, 0, 0},         {7, 1e-12, 0}, {8, 1e-12, 0}, {1, -0.0, 0}};
  for (const auto& c : cases) {
    HatchEngine engine;
    Build(engine, Rect(0, 0, 100, 50));
    int warnings = 0;
    engine.out.warn = [&](const std::string&) { ++warnings; };
    // With no draw context there is no pixel size to fall back on, so a bad pitch has to end in a
    // warning and few lines.
    const auto segs = Fill(engine, c.kind, false, {0, 0}, c.p0, c.p1, 0);
    EXPECT_LT(segs.size(), 100u) << c.kind << " " << c.p0 << " " << c.p1;
    EXPECT_GT(warnings, 0) << c.kind << " " << c.p0 << " " << c.p1;
  }
}

TEST(HatchEngine, FamilyCappedAtAMillionLines) {
  HatchEngine engine;
  Build(engine, Rect(0, 0, 1000, 1000));
  std::vector<std::string> warnings;
  engine.out.warn = [&](const std::string& w) { warnings.push_back(w); };
  long long lines = 0;
  engine.out.addLine = [&](const tagBPOINT&, const tagBPOINT&) {
    ++lines;
    return true;
  };
  // A height of 1000 at this pitch would take 1,000,001 lines, just one more than the cap.
  // Reaching the cap gives one warning but still counts as success.
  const double pitch[2] = {0.001, 0};
  const tagBPOINT o{0, 0};
  EXPECT_TRUE(engine.FillHatchPattern(tv::HATCH_OUT_LINES, 0, nullptr, false, &o, pitch, 0));
  EXPECT_EQ(lines, tv::kHatchMaxScanLines);
  EXPECT_EQ(warnings.size(), 1u);
}

TEST(HatchEngine, DenseFallbackStepsOnePixel) {
  // 2 pixels a unit: a pixel is 0.5.
  tv::RecordingDevice dev{800, 600};
  tv::CDrawDoc doc;
  tv::DrawContext dc;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, 800, 600);
  DcSetWorldWindow(&dc, 0, 0, 400, 300);
  DcFitWindow(&dc, nullptr);
  DcPushDC(&dc, &dev);
  DcSelectThinPen(&dc, 0);
  // The line counts in the table hold only at this scale, so the set-up is checked first: 800
  // pixels over 400 units.
  ASSERT_NEAR(DcDeviceToWorldLength(&dc, 1), 0.5, 1e-9);
  const struct {
    int kind;
    double p0, p1;
    // A pitch below one pixel is drawn at one pixel instead: 50 / 0.5 + 1 = 101 lines. In the last
    // case only the second family is too dense, and the first adds its 6 lines at pitch 10.
    int lines;  // 0..50 high, one line a pixel (101) per family
  } cases[] = {
      {0, 0.01, 0, 101}, {0, 0, 0, 101}, {8, 0, 0, 101}, {0, 1e-9, 0, 101}, {3, 10, 0.1, 101 + 6}};
  for (const auto& c : cases) {
    HatchEngine engine;
    Build(engine, Rect(0, 0, 50, 50));
    // The device collects over all cases, so it is emptied before each fill to count that fill
    // alone.
    dev.Clear();
    const double pitch[2] = {c.p0, c.p1};
    const tagBPOINT o{0, 0};
    engine.FillHatchPattern(tv::HATCH_OUT_DRAW, c.kind, &dc, false, &o, pitch, 90);
    EXPECT_EQ(dev.Count(tv::DevOp::Line), c.lines) << c.kind << " " << c.p0;
  }
  DcPopDC(&dc);
}

TEST(HatchEngine, BrokenOutlinesNeitherCrashNorHang) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  // In order: NaN and infinite vertices, coordinates near overflow, an arc centre with no vertex
  // before it, one with none after it, an arc of radius zero, a single point, an unknown kind, and
  // an outline with hidden edges only.
  const std::vector<std::vector<El>> outlines = {
      {{0, 1, 0, 0}, {0, 1, nan, 10}, {0, 1, 10, 10}, {0, 1, 0, 0}},
      {{0, 1, 0, 0}, {0, 1, inf, 10}, {0, 1, 10, -inf}, {0, 1, 0, 0}},
      {{0, 1, -1e300, -1e300}, {0, 1, 1e300, -1e300}, {0, 1, 0, 1e300}, {0, 1, -1e300, -1e300}},
      {{1, 1, 5, 5}, {0, 1, 10, 0}, {0, 1, 0, 10}},
      {{0, 1, 0, 0}, {0, 1, 10, 0}, {2, 1, 5, 5}},
      {{0, 1, 3, 3}, {1, 1, 3, 3}, {0, 1, 3, 3}},
      {{0, 1, 1, 1}, {0, 0, 1, 1}},
      {{0, 1, 0, 0}, {7, 1, 10, 0}, {0, 1, 10, 10}, {0, 1, 0, 0}},
      {{0, 0, 0, 0}, {0, 0, 10, 0}, {0, 0, 10, 10}},
  };
  tv::RecordingDevice dev{200, 200};
  tv::CDrawDoc doc;
  tv::DrawContext dc;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, 200, 200);
  DcSetWorldWindow(&dc, -20, -20, 30, 30);
  DcFitWindow(&dc, nullptr);
  DcPushDC(&dc, &dev);
  for (const std::vector<El>& els : outlines)
    for (int kind = 0; kind <= 8; ++kind)
      for (const int mode : {tv::HATCH_OUT_DRAW, tv::HATCH_OUT_LINES, tv::HATCH_OUT_EXPORT}) {
        HatchEngine engine;
        const std::vector<tagHATCHEDGE> e = Elements(els);
        // The result is left unchecked and the Build helper not used, since it insists on a usable
        // outline and some of these may give none. The calls that follow must cope with that too.
        engine.BuildHatchOutline(e.data(), static_cast<int>(e.size()), 0);
        engine.AllocHatchRegionBuffers();
        long long out = 0;
        engine.out.addLine = engine.out.exportSegment = [&](const tagBPOINT&, const tagBPOINT&) {
          // Returning false at ten million pieces stops a runaway fill. Both the conversion and
          // the export slot share this counter.
          return ++out < 10000000;
        };
        engine.out.exportPoint = [&](const tagBPOINT&) { ++out; };
        const double pitch[2] = {0.7, 0.3};
        // Kind 3 also gets an origin that is not a number, and odd kinds take the origin as given,
        // so both ways of placing the pattern meet the broken outlines.
        const tagBPOINT o{kind == 3 ? nan : 0.0, 1};
        engine.FillHatchPattern(mode, kind, mode == tv::HATCH_OUT_DRAW ? &dc : nullptr, kind % 2,
                                &o, pitch, 30);
        const tagBPOINT p{5, 5};
        const int where = engine.LocatePointInOutline(&p);
        // Here -1 is accepted as well: an outline that cannot be used may have no answer.
        EXPECT_TRUE(where >= -1 && where <= 2);
        const tagBLINE seg{{-5, 5}, {15, 5}};
        EXPECT_GE(engine.ClipSegmentToOutline(&seg, 0), 0);
      }
  DcPopDC(&dc);
}

TEST(HatchEngine, OriginMissingTheOutline) {
  HatchEngine engine;
  Build(engine, Rect(0, 0, 100, 5));
  bool ok = false;
  // Pitch 50 with lines at y = 20 + 50k: none meets a rectangle 5 high.
  EXPECT_TRUE(Fill(engine, 0, true, {0, 20}, 50, 0, 0, &ok).empty());
  EXPECT_TRUE(ok);  // conversion goes on
  const double pitch[2] = {50, 0};
  const tagBPOINT o{0, 20};
  // The same miss that converting to lines reports as success makes an export return false.
  EXPECT_FALSE(engine.FillHatchPattern(tv::HATCH_OUT_EXPORT, 0, nullptr, true, &o, pitch, 0));
}

TEST(HatchEngine, BadKindAndIndexThrow) {
  HatchEngine engine;
  Build(engine, Rect(0, 0, 10, 10));
  const double pitch[2] = {1, 1};
  const tagBPOINT o{0, 0};
  // The kinds run from 0 to 8, so 9 is the first one to be refused. Bad arguments throw, whereas a
  // stopped fill returns false.
  EXPECT_THROW(engine.FillHatchPattern(2, 9, nullptr, false, &o, pitch, 0), std::invalid_argument);
  tv::CDrawDoc doc;
  EXPECT_THROW(engine.BuildHatchOutlineAt(doc, 0, 0), std::invalid_argument);
  EXPECT_THROW(engine.BuildHatchOutline(0, doc, 3, 0), std::invalid_argument);
}

TEST(HatchEngine, PrepareClipAndRegionLocateOnADocument) {
  tv::CDrawDoc doc;
  // A hatch refers to its edges by first index and count, so the start is noted before they are
  // appended, and they must follow one another without a gap.
  const int first = doc.m_HatchEdges.Size();
  for (const El& e : SquareWithHole(false)) doc.AppendHatchEdgeAt(e.kind, e.visible, e.x, e.y);
  tagFIGHATCH h;
  h.firstEdge = first;
  h.edgeCount = static_cast<int>(SquareWithHole(false).size());
  const int index = doc.m_Hatches.Append(h);
  HatchEngine engine;
  // Eleven elements make ten edges, with the two bridges counted.
  EXPECT_EQ(engine.PrepareHatchClip(first, doc, h.edgeCount), 10);
  EXPECT_EQ(engine.ClipBuffer().size(), 24u);
  EXPECT_EQ(tv::HatchRegionLocate(doc, index, {10, 10}), 1);
  EXPECT_EQ(tv::HatchRegionLocate(doc, index, {50, 50}), 0);
  // On a document the border simply counts as inside, 1, where the engine itself would answer 2.
  // An index past the last hatch gives -1 instead of throwing.
  EXPECT_EQ(tv::HatchRegionLocate(doc, index, {0, 50}), 1);
  EXPECT_EQ(tv::HatchRegionLocate(doc, index + 1, {10, 10}), -1);
  EXPECT_TRUE(tv::HatchHasHiddenEdges(h, doc));
  EXPECT_FALSE(tv::HatchHasArcCentres(h, doc));
}

TEST(HatchEngine, ConvertedLinesTakeTheHatchAttributesInOneUndoStep) {
  tv::CDrawDoc doc;
  tagFIGHATCH h;
  h.head.state = 1;
  // The attributes all differ, so a mixed-up copy would show. The link 7 is there to be replaced
  // by the 12 passed for the converted lines.
  h.head.layer = 0x23;
  h.head.color = 5;
  h.head.lineType = 2;
  h.head.lineWidth = 3;
  h.head.link = 7;
  HatchEngine engine;
  Build(engine, Rect(0, 0, 100, 50));
  const int before = doc.m_Lines.Count();
  const std::size_t logBefore = doc.UndoLog().size();
  {
    // The guard's scope holds the whole fill, so its lines end up in one step. It must be closed
    // before UndoStep is called below.
    tv::UndoStepGuard guard(doc);
    engine.out.addLine = [&](const tagBPOINT& p, const tagBPOINT& q) {
      // A result of 0 means the line was not added and stops the fill; other values let it go on.
      return tv::AddHatchPatternLine(doc, h, 12, p, q) != 0;
    };
    const double pitch[2] = {10, 0};
    const tagBPOINT o{0, 0};
    EXPECT_TRUE(engine.FillHatchPattern(tv::HATCH_OUT_LINES, 0, nullptr, false, &o, pitch, 0));
  }
  ASSERT_EQ(doc.m_Lines.Count() - before, 6);
  // The log grows by one entry for each line, even though they are undone together.
  EXPECT_EQ(doc.UndoLog().size() - logBefore, 6u);
  for (int i = before; i < doc.m_Lines.Count(); ++i) {
    const tagFIGHEAD& l = doc.m_Lines[i].head;
    EXPECT_EQ(l.layer, 0x23);
    EXPECT_EQ(l.color, 5);
    EXPECT_EQ(l.lineType, 2);
    EXPECT_EQ(l.lineWidth, 3);
    EXPECT_EQ(l.link, 12);
  }
  doc.UndoStep(false);
  for (int i = before; i < doc.m_Lines.Count(); ++i) EXPECT_LT(doc.m_Lines[i].head.state, 0);
  // Export segments copy the whole head and log nothing.
  const std::size_t logNow = doc.UndoLog().size();
  const int e = tv::AddHatchExportSegment(doc, h, {0, 0}, {1, 1});
  // Here 0 is a valid index and a negative one would mean failure. The segment keeps the hatch's
  // own link 7, as no group is passed.
  ASSERT_GE(e, 0);
  EXPECT_EQ(doc.m_Lines[e].head.link, 7);
  EXPECT_EQ(doc.m_Lines[e].head.color, 5);
  EXPECT_EQ(doc.UndoLog().size(), logNow);
}

TEST(HatchEngine, RendererDrawsWithoutTheBridges) {
  tv::CDrawDoc doc;
  tv::AnnotationRenderer renderer(doc);
  const std::vector<tagHATCHEDGE> els = Elements(SquareWithHole(false));
  tv::HatchOutline outline;
  // Four outer sides and four of the hole; the two bridges are left out.
  ASSERT_EQ(renderer.BuildHatchOutline(els.data(), static_cast<int>(els.size()), &outline), 8);
  for (const tv::HatchOutlineEdge& e : outline.edges) {
    // A bridge from (100, 0) to (40, 40) spans 60 by 40, so it would fit neither test. Comparing
    // exactly works because the coordinates are small whole numbers.
    const bool outer =
        std::fabs(e.line.p1.x - e.line.p2.x) == 100 || std::fabs(e.line.p1.y - e.line.p2.y) == 100;
    const bool hole =
        std::fabs(e.line.p1.x - e.line.p2.x) == 20 || std::fabs(e.line.p1.y - e.line.p2.y) == 20;
    EXPECT_TRUE(outer || hole);
  }
  tv::RecordingDevice dev{800, 600};
  tv::DrawContext dc;
  DcInit(&dc, doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, 800, 600);
  DcSetWorldWindow(&dc, -10, -10, 390, 290);
  DcFitWindow(&dc, nullptr);
  DcPushDC(&dc, &dev);
  DcSelectThinPen(&dc, 0);
  tagFIGHATCH h;
  h.pattern = 0;
  h.param1 = 10;
  // The lines at y = 40 and 60 run along the hole's edges and stay whole, so only y = 50 is split.
  renderer.FillHatchPattern(&h, outline, &dc);
  // 11 lines; the one through the hole's middle in two pieces.
  EXPECT_EQ(dev.Count(tv::DevOp::Line), 12);
  DcPopDC(&dc);
}

TEST(HatchEngine, PickingUsesTheRegionEngine) {
  tv::CDrawDoc doc;
  const int first = doc.m_HatchEdges.Size();
  for (const El& e : SquareWithHole(false)) doc.AppendHatchEdgeAt(e.kind, e.visible, e.x, e.y);
  tagFIGHATCH h;
  h.head.state = 1;
  h.firstEdge = first;
  h.edgeCount = doc.m_HatchEdges.Size() - first;
  const int index = doc.m_Hatches.Append(h);
  // The picker asks through a hook shared by the whole program. It has to be set before the first
  // search and is cleared at the end so that other tests are not affected.
  tv::SetHatchRegionTest(tv::HatchRegionLocate);
  tv::PickQuery q;
  q.doc = &doc;
  q.useIndex = false;
  const struct {
    double x, y;
    // A point 0.0005 beyond the border, on the hole's side or outside, still hits, while 0.01
    // outside misses. The middle of the hole misses although the outer square surrounds it.
    int hit;
  } cases[] = {{10, 10, index},      {50, 50, -1},    {40.0005, 50, index},
               {-0.0005, 50, index}, {-0.01, 50, -1}, {70, 20, index}};
  for (const auto& c : cases) {
    q.pt = {c.x, c.y};
    EXPECT_EQ(tv::FindHatchNear(q, 0), c.hit) << c.x << "," << c.y;
  }
  tv::SetHatchRegionTest(nullptr);
}

// ---- shapely as judge -------------------------------------------------------------------------

struct RandomOutline {
  // The same shape is told twice: here with bridges and hidden edges for the engine, and below as
  // separate rings without them. A change to one has to be made in the other.
  std::vector<El> elements;
  std::string rings;  // the judge's description
};

std::string N(double v) {
  char b[40];
  // Seventeen significant digits bring a double back unchanged, so the judge works on exactly the
  // engine's coordinates.
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// A star-shaped outer ring around (50, 50) of 7 to 14 vertices (or
// `vertices`), some edges bulging arcs, with one or two holes (circles or
// squares) spliced after its second vertex.
RandomOutline MakeOutline(std::mt19937& rng, int vertices = 0) {
  std::uniform_real_distribution<double> U(0, 1);
  int n = 7 + static_cast<int>(U(rng) * 8);
  if (vertices > 0) n = vertices;
  std::vector<double> angles;
  // Each vertex keeps to the middle 0.2 to 0.8 of its own slice. The angles therefore ascend and
  // neighbours stay at least 0.4 of a slice apart, which keeps the straight ring from crossing
  // itself.
  for (int i = 0; i < n; ++i) angles.push_back((i + 0.2 + 0.6 * U(rng)) * 360.0 / n);
  std::vector<tagBPOINT> v;
  for (double a : angles) {
    const double r = 34 + 8 * U(rng);
    v.push_back(
        {50 + r * std::cos(a / 57.29577951471995), 50 + r * std::sin(a / 57.29577951471995)});
  }
  RandomOutline o;
  std::ostringstream outer, holes;
  outer << "ring\n";
  auto arcLine = [](const tagBCIRC& c, int dir) {
    return "A " + N(c.cx) + " " + N(c.cy) + " " + N(c.r) + " " + N(c.start) + " " + N(c.sweep) +
           "\nD " + std::to_string(dir) + "\n";
  };
  std::vector<std::vector<El>> holeEls;
  const int nh = 1 + static_cast<int>(U(rng) * 2);
  for (int k = 0; k < nh; ++k) {
    // Holes reach at most 8 from their centres: the first stays within x = 32..48, the second
    // within 53..69, so they do not touch each other.
    const double cx = k == 0 ? 40 : 61, cy = 50 + (U(rng) - 0.5) * 6, r = 4 + 4 * U(rng);
    std::vector<El> h;
    holes << "ring\n";
    if (U(rng) < 0.5) {
      // The engine gets the circle in either direction, the judge in one, because a full circle
      // covers the same area both ways. The end vertex is hidden as the start of the bridge back.
      const std::uint8_t dir = U(rng) < 0.5 ? 1 : 2;
      h = {{0, 1, cx + r, cy}, {dir, 1, cx, cy}, {0, 0, cx + r, cy}};
      holes << arcLine({cx, cy, r, 0, 360}, 1);
    } else {
      const tagBPOINT c[5] = {
          {cx - r, cy - r}, {cx + r, cy - r}, {cx + r, cy + r}, {cx - r, cy + r}, {cx - r, cy - r}};
      for (int i = 0; i < 5; ++i) h.push_back({0, std::uint8_t(i == 4 ? 0 : 1), c[i].x, c[i].y});
      for (int i = 0; i < 4; ++i)
        holes << "L " << N(c[i].x) << " " << N(c[i].y) << " " << N(c[i + 1].x) << " "
              << N(c[i + 1].y) << "\n";
    }
    holeEls.push_back(h);
  }
  for (int i = 0; i < n; ++i) {
    const tagBPOINT a = v[i], b = v[(i + 1) % n];
    o.elements.push_back({0, 1, a.x, a.y});
    if (i == 1) {
      for (const auto& h : holeEls) {
        // Each hole is entered from a hidden copy of the vertex, whose edge is the bridge. After
        // the last hole a visible copy takes up the outer ring again, so the edge or arc to the
        // next vertex starts from there.
        o.elements.push_back({0, 0, a.x, a.y});
        o.elements.insert(o.elements.end(), h.begin(), h.end());
      }
      o.elements.push_back({0, 1, a.x, a.y});
    }
    if (U(rng) < 0.4) {
      // An arc bulging outward: centre on the inner side of the chord.
      const double sweep = 10 + 20 * U(rng);
      const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
      const double cl = std::hypot(b.x - a.x, b.y - a.y);
      // The centre lies half the chord divided by the tangent of half the sweep away from the
      // chord. A chord of 20 with a sweep of 20 degrees gives 10 / tan 10 = 56.7.
      const double d = cl / 2 / std::tan(sweep / 2 / 57.29577951471995);
      // The ring runs counterclockwise, so the unit normal to the left of the chord points inward.
      const double lx = -(b.y - a.y) / cl, ly = (b.x - a.x) / cl;
      const tagBPOINT c{mx + lx * d, my + ly * d};
      o.elements.push_back({1, 1, c.x, c.y});
      outer << arcLine(tv::HatchArcFromEdges(a, c, 1, b), 1);
    } else {
      outer << "L " << N(a.x) << " " << N(a.y) << " " << N(b.x) << " " << N(b.y) << "\n";
    }
  }
  o.elements.push_back({0, 1, v[0].x, v[0].y});
  o.rings = outer.str() + holes.str();
  return o;
}

TEST(HatchEngineJudge, ShapelyIntersectionAndContains) {
  int status = -1;
  const std::string probe = cw::test::RunProgram({CW_PYTHON, "-c", "import shapely"}, &status);
  // Without Python or shapely there is nothing to compare with, so the test is skipped rather than
  // failed.
  if (status != 0) GTEST_SKIP() << "python3-shapely is not there: " << probe;
  // The fixed seed lets a failing round be repeated. The draws are taken in turn from one
  // generator, so adding or removing one changes the shapes that follow.
  std::mt19937 rng(20261214);
  std::uniform_real_distribution<double> U(0, 1);
  int compared = 0, skipped = 0, points = 0;
  // Rounds 12 on: outlines of 120 to 220 vertices (the engine files their
  // edges in a grid), some filled along the axes.
  for (int round = 0; round < 16; ++round) {
    const bool large = round >= 12;
    const RandomOutline o = MakeOutline(rng, large ? 120 + static_cast<int>(U(rng) * 100) : 0);
    HatchEngine engine;
    Build(engine, o.elements);
    double angle = 180 * U(rng) - 90;
    // Rounds 12 and 14 fill at 0 and 90 degrees, along the grid's axes; 13 and 15 keep their
    // random angle.
    if (large && round % 2 == 0) angle = round == 12 ? 0 : 90;
    const double pitch = 2.5 + 3 * U(rng);
    const tagBPOINT origin{100 * U(rng), 100 * U(rng)};
    const std::vector<Seg> segs = Fill(engine, 0, true, origin, pitch, 0, angle);
    std::vector<tagBPOINT> pts;
    for (int i = 0; i < 150; ++i) pts.push_back({120 * U(rng) - 10, 120 * U(rng) - 10});
    // Points on edges, at vertices and on arcs.
    for (const tagBLINE& l : engine.Lines()) {
      const double f = U(rng);
      pts.push_back({l.p1.x + (l.p2.x - l.p1.x) * f, l.p1.y + (l.p2.y - l.p1.y) * f});
      pts.push_back(l.p1);
    }
    for (const tagBCIRC& a : engine.Arcs()) {
      const double t = (a.start + a.sweep * U(rng)) / 57.29577951471995;
      pts.push_back({a.cx + a.r * std::cos(t), a.cy + a.r * std::sin(t)});
    }
    cw::test::TempFolder dir("cw-hatch-judge");
    const auto in = dir.Path() / "q.txt", outFile = dir.Path() / "a.txt";
    {
      // The block closes the file, which writes it out before the judge opens it.
      std::ofstream f(in);
      f << o.rings;
      f << "family " << N(origin.x) << " " << N(origin.y) << " " << N(angle) << " " << N(pitch)
        << "\n";
      for (const tagBPOINT& p : pts) f << "point " << N(p.x) << " " << N(p.y) << "\n";
    }
    const std::string said =
        cw::test::RunProgram({CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/hatch_judge.py",
                              in.string(), outFile.string()},
                             &status);
    ASSERT_EQ(status, 0) << said;
    std::ifstream f(outFile);
    std::string word;
    int valid = 0;
    f >> word >> valid;
    // An outline the judge finds invalid has no agreed answer, so the whole round is left out but
    // counted.
    if (!valid) {
      ++skipped;
      continue;
    }
    // Our runs by family line index.
    const double rad = angle / 57.29577951471995;
    const double ux = std::cos(rad), uy = std::sin(rad), nx = -uy, ny = ux;
    std::map<long, std::vector<std::array<double, 2>>> ours;
    for (const Seg& s : segs) {
      // The distance from the origin across the lines, divided by the pitch, is the line's number;
      // rounding absorbs the small error. Both sides must number from the same origin and normal.
      const long k = std::lround(((s.p.x - origin.x) * nx + (s.p.y - origin.y) * ny) / pitch);
      // A run is reduced to an interval along the line's direction, put in ascending order. The
      // judge's points are projected in the same way below.
      double tp = s.p.x * ux + s.p.y * uy, tq = s.q.x * ux + s.q.y * uy;
      if (tp > tq) std::swap(tp, tq);
      ours[k].push_back({tp, tq});
    }
    std::map<long, bool> seen;
    for (std::string line; std::getline(f, line);) {
      // Reading the number above stops before its line break, so the first getline returns an
      // empty line.
      if (line.empty()) continue;
      if (line == "end") break;
      std::istringstream row(line);
      long k = 0;
      int degenerate = 0, count = 0;
      row >> k >> degenerate >> count;
      // Noted before the degenerate lines are dropped, so that our runs on such a line do not
      // count as extra further down.
      seen[k] = true;
      std::vector<std::array<double, 2>> theirs;
      for (int i = 0; i < count; ++i) {
        double x1, y1, x2, y2;
        row >> x1 >> y1 >> x2 >> y2;
        theirs.push_back({x1 * ux + y1 * uy, x2 * ux + y2 * uy});
      }
      if (degenerate) {
        ++skipped;
        continue;
      }
      // A line we have no runs for gives an empty list here, which must then match an empty one
      // from the judge.
      std::vector<std::array<double, 2>> mine = ours[k];
      std::sort(mine.begin(), mine.end());
      ASSERT_EQ(mine.size(), theirs.size()) << "round " << round << " line " << k;
      for (std::size_t i = 0; i < mine.size(); ++i) {
        EXPECT_NEAR(mine[i][0], theirs[i][0], 1e-6) << "round " << round << " line " << k;
        EXPECT_NEAR(mine[i][1], theirs[i][1], 1e-6) << "round " << round << " line " << k;
      }
      ++compared;
    }
    for (const auto& [k, runs] : ours) EXPECT_TRUE(seen.count(k)) << "extra line " << k;
    for (const tagBPOINT& p : pts) {
      // The answers follow in the order in which the points were written. Starting from -1 makes a
      // missing answer show as a difference from 0, 1 or 2.
      int want = -1;
      f >> want;
      EXPECT_EQ(engine.LocatePointInOutline(&p), want)
          << "round " << round << " at " << N(p.x) << "," << N(p.y);
      ++points;
    }
  }
  // These limits keep the test from passing on nothing: enough lines must really be compared, and
  // skipped rounds and lines together may reach only a fifth of them plus 3.
  EXPECT_GT(compared, 100);
  EXPECT_LT(skipped, compared / 5 + 3);
  EXPECT_GT(points, 1500);
}

}  // namespace
