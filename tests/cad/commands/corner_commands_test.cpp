// The chamfer and round-corner commands driven through the engine: the four
// chamfer methods on a right angle, joins at the corner, refused clicks,
// fillets tangent to both elements, full circles, the reversed fillet, the
// step back after an edit, polyline segments and one undo step per edit.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <tuple>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "cad/commands/corner_commands.h"
#include "cad/engine/option_bar_model.h"
#include "cad/engine/pick_list.h"
#include "cad/session/draw_session.h"
#include "common/geometry/geo_arc.h"
#include "platform/cp932.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// The tests set the corner settings, start a chamfer or round-corner command, click a base element
// and then a second one, and inspect the records left in the document. The step number follows
// this path: 1 waits for the base, 2 for the second element, and a successful edit returns to 1
// while a refused click stays at 2. Lines are compared as sorted sets, whereas fillets are judged
// by tangency and by where the trimmed elements end. Settings must be in place before the clicks
// that use them. A later fixture feeds them from an option strip through hooks instead.
struct CornerFixture : CommandFixture {
  CornerCommands& corners = *s.cornerCommands;

  CornerFixture() { Route(corners); }
};

// Lines compared without their direction, rounded, sorted.
using Seg = std::array<double, 4>;
// Rounding comes before the ends are ordered, because a vertical line with x values of 0 and 1e-17
// would otherwise be sorted by noise instead of by y. A line from (0, 100) to (0, 10) becomes {0,
// 10, 0, 100}. Duplicates stay in the list, so a line drawn twice makes the comparison fail.
std::vector<Seg> Norm(const std::vector<tagBLINE>& ls) {
  std::vector<Seg> v;
  // Adding 0.0 turns a negative zero into a plain one, so both print alike when a comparison
  // fails.
  auto r = [](double x) { return std::round(x * 1e6) / 1e6 + 0.0; };
  for (const tagBLINE& l : ls) {
    Seg a{r(l.p1.x), r(l.p1.y), r(l.p2.x), r(l.p2.y)};
    if (std::tie(a[2], a[3]) < std::tie(a[0], a[1])) a = {a[2], a[3], a[0], a[1]};
    v.push_back(a);
  }
  std::sort(v.begin(), v.end());
  return v;
}

// ---- chamfer ----------------------------------------------------------------------------------

TEST(Chamfer, MethodsOnARightAngleCutBothLinesAndAddTheChamfer) {
  // A chamfer of length 14.142 at 45 degrees has two equal setbacks of 10, which is why the first
  // and third cases expect the same lines.
  const double s2 = 10 * std::sqrt(2.0);
  struct Case {
    const char* what;
    int method;
    double length, length2, angle;
    std::vector<tagBLINE> want;
  };
  // With two setbacks, the first length is measured on the line clicked first and the second on
  // the other: 10 along the x axis and 20 along the y axis. The L notch uses the same setbacks but
  // joins them through (10, 20) with two lines, so four lines remain instead of three.
  const Case cases[] = {
      {"length along the chamfer",
       0,
       s2,
       0,
       45,
       {{{10, 0}, {100, 0}}, {{0, 10}, {0, 100}}, {{10, 0}, {0, 10}}}},
      {"two setbacks",
       1,
       10,
       20,
       0,
       {{{10, 0}, {100, 0}}, {{0, 20}, {0, 100}}, {{10, 0}, {0, 20}}}},
      {"setback and angle",
       2,
       10,
       0,
       45,
       {{{10, 0}, {100, 0}}, {{0, 10}, {0, 100}}, {{10, 0}, {0, 10}}}},
      {"L notch",
       3,
       10,
       20,
       0,
       {{{10, 0}, {100, 0}}, {{0, 20}, {0, 100}}, {{10, 0}, {10, 20}}, {{0, 20}, {10, 20}}}},
  };
  for (const Case& c : cases) {
    // A new fixture for each case gives an empty document, so no lines are left from the case
    // before.
    CornerFixture f;
    f.Line(0, 0, 100, 0);
    f.Line(0, 0, 0, 100);
    f.s.settings.corner.ChamferMethod = c.method;
    f.s.settings.corner.ChamferLength = c.length;
    f.s.settings.corner.ChamferLength2 = c.length2;
    f.s.settings.corner.ChamferAngle = c.angle;
    // With 1 the base is cut as well as the second line; with 0 the base would stay as drawn.
    f.s.settings.corner.CornerChangeFirst = 1;
    f.cmd(ID_CHAMFER);
    f.click(50, 0);
    EXPECT_EQ(f.step(), 2) << c.what;
    f.click(0, 50);
    EXPECT_EQ(f.step(), 1) << c.what;
    EXPECT_EQ(Norm(f.LiveLines()), Norm(c.want)) << c.what;
  }
}

TEST(Chamfer, NoLengthOrAngleJoinsTheLinesAtTheirCorner) {
  struct Case {
    const char* what;
    int method;
    double length, angle;
    int changeFirst;
    std::vector<tagBLINE> want;
  };
  // Both lines start 5 short of the corner at (0, 0), so a join has to lengthen them. With the
  // base kept, the second line alone reaches the corner and the first still starts at (5, 0). At
  // 135 degrees the chamfer cannot meet the second line on the picked side, since 135 and the
  // corner's 90 already exceed the 180 degrees of a triangle, and the lines are joined as if there
  // were no chamfer.
  const Case cases[] = {
      {"length 0, both", 0, 0, 45, 1, {{{0, 0}, {100, 0}}, {{0, 0}, {0, 100}}}},
      {"angle 0, both", 2, 10, 0, 1, {{{0, 0}, {100, 0}}, {{0, 0}, {0, 100}}}},
      {"length 0, base kept", 0, 0, 45, 0, {{{5, 0}, {100, 0}}, {{0, 0}, {0, 100}}}},
      {"chamfer past the base", 2, 10, 135, 1, {{{0, 0}, {100, 0}}, {{0, 0}, {0, 100}}}},
      {"setbacks 0", 1, 0, 0, 1, {{{0, 0}, {100, 0}}, {{0, 0}, {0, 100}}}},
  };
  for (const Case& c : cases) {
    CornerFixture f;
    f.Line(5, 0, 100, 0);
    f.Line(0, 5, 0, 100);
    f.s.settings.corner.ChamferMethod = c.method;
    f.s.settings.corner.ChamferLength = c.length;
    // Zero here completes the "setbacks 0" case, the one case whose method takes two lengths.
    f.s.settings.corner.ChamferLength2 = 0;
    f.s.settings.corner.ChamferAngle = c.angle;
    f.s.settings.corner.CornerChangeFirst = c.changeFirst;
    f.cmd(ID_CHAMFER);
    f.click(50, 0);
    f.click(0, 50);
    EXPECT_EQ(f.step(), 1) << c.what;
    EXPECT_EQ(Norm(f.LiveLines()), Norm(c.want)) << c.what;
  }
}

TEST(Chamfer, ParallelLinesAndTheBaseAgainChangeNothingAndStayAtStepTwo) {
  CornerFixture f;
  f.Line(0, 0, 100, 0);
  f.Line(0, 20, 100, 20);
  f.s.settings.corner.ChamferLength = 5;
  f.cmd(ID_CHAMFER);
  const Snapshot before = f.Snap();
  f.click(50, 0);
  f.click(50, 20);
  EXPECT_EQ(f.step(), 2);
  // A different point on the same base line: the base is recognised by its element, not by the
  // clicked position.
  f.click(60, 0);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.Snap(), before);
  // The base remains the one picked line, so the user can go on with another second line.
  EXPECT_EQ(f.s.selection.lists.lines.size(), 1u);
}

TEST(Chamfer, PromptsFollowTheChangeFirstSetting) {
  struct Case {
    int changeFirst;
    int step1, step2;
  };
  // The setting changes the prompt of step 1 alone: 466 when the base is to be kept and 465 when
  // it is cut too. Step 2 shows 465 in both cases.
  for (const Case c : {Case{0, 466, 465}, Case{1, 465, 465}}) {
    CornerFixture f;
    f.Line(0, 0, 100, 0);
    f.s.settings.corner.CornerChangeFirst = c.changeFirst;
    f.cmd(ID_CHAMFER);
    EXPECT_EQ(f.prompt(), c.step1);
    f.click(50, 0);
    EXPECT_EQ(f.prompt(), c.step2);
  }
}

TEST(Chamfer, TheMethodChoosesTheStripAndARestartKeepsTheStep) {
  struct Case {
    int method;
    int strip;
  };
  for (const Case c : {Case{0, 585}, Case{1, 586}, Case{2, 585}, Case{3, 586}}) {
    CornerFixture f;
    f.Line(0, 0, 100, 0);
    // The hook captures this variable by reference, so assigning to it later acts like a change on
    // the bar. Flipping the lowest bit pairs method 0 with 1 and 2 with 3, and each pair has one
    // method on strip 585 and one on 586, so the strip must change in all four cases.
    int method = c.method;
    // The strip's method, as the option bar hands it over.
    f.corners.Hooks().takeModes = [&method, &f] { f.s.settings.corner.ChamferMethod = method; };
    f.cmd(ID_CHAMFER);
    ASSERT_FALSE(f.h.host.optionBars.empty());
    EXPECT_EQ(f.h.host.optionBars.back(), c.strip) << c.method;
    f.click(50, 0);
    // The method changed on the bar: the command is posted again and shows
    // the other strip without losing the picked base.
    method = c.method ^ 1;
    f.cmd(ID_CHAMFER);
    EXPECT_EQ(f.h.host.optionBars.back(), c.strip == 585 ? 586 : 585) << c.method;
    // Step 2 after the restart shows that the base picked before it still counts.
    EXPECT_EQ(f.step(), 2) << c.method;
  }
}

// ---- round corner -----------------------------------------------------------------------------

// The judge of a fillet: both its ends lie on the elements, the radius to
// each end is perpendicular to the element there (a line: the centre is r
// from it; a circle: the centres are R + r or |R - r| apart), and each
// trimmed element ends at the fillet.
struct Element {
  // Selects the member that holds the shape: l when true, c when false. The other is left zeroed
  // and must not be read.
  bool line;
  tagBLINE l;
  tagBCIRC c;
  // The click point. It has to lie on the element, and it decides which side of the corner is
  // kept.
  tagBPOINT pick;
};

// Measures to the endless line through both ends, as the cross product divided by the length, so
// the ends must differ. The endless line is needed because a fillet may touch beyond the drawn
// part. In "obtuse, lines apart" the touching point is 12 / tan(67.5 degrees), about 4.97 from the
// corner, while the line starts at 10.
double DistToLine(const tagBPOINT& p, const tagBLINE& l) {
  const double dx = l.p2.x - l.p1.x, dy = l.p2.y - l.p1.y;
  return std::fabs((p.x - l.p1.x) * dy - (p.y - l.p1.y) * dx) / std::hypot(dx, dy);
}

void ExpectTangentAt(const tagBCIRC& arc, const tagBPOINT& end, const Element& e,
                     const char* what) {
  const tagBPOINT centre{arc.cx, arc.cy};
  if (e.line) {
    EXPECT_NEAR(DistToLine(end, e.l), 0, 1e-6) << what << ": end on the line";
    EXPECT_NEAR(DistToLine(centre, e.l), arc.r, 1e-6) << what << ": radius perpendicular";
  } else {
    const tagBPOINT c{e.c.cx, e.c.cy};
    EXPECT_NEAR(GeoDistance(&end, &c), e.c.r, 1e-6) << what << ": end on the circle";
    // The sum applies when the fillet lies outside the circle and the difference when it lies
    // inside. For radii 60 and 6 the centres must be 66 or 54 apart.
    const double d = GeoDistance(&centre, &c);
    EXPECT_TRUE(std::fabs(d - (e.c.r + arc.r)) < 1e-6 ||
                std::fabs(d - std::fabs(e.c.r - arc.r)) < 1e-6)
        << what << ": radius along the centres' line";
  }
}

TEST(RoundCorner, FilletArcsAreTangentToBothElements) {
  struct Case {
    const char* what;
    Element a, b;
    double r;
  };
  auto L = [](double x1, double y1, double x2, double y2, double px, double py) {
    return Element{true, {{x1, y1}, {x2, y2}}, {}, {px, py}};
  };
  // The arguments are centre, radius, start angle, sweep and then the click point. A sweep of 360
  // makes a full circle.
  auto C = [](double cx, double cy, double r, double s, double w, double px, double py) {
    return Element{false, {}, {cx, cy, r, s, w}, {px, py}};
  };
  // The line and the arc appear in both click orders, because the base and the second element go
  // through the command in different roles. The line y = 20 cuts the circle of radius 50 at x of
  // about 45.8 on either side, and the pick at x = -60 chooses the part of the line outside the
  // circle on the left.
  const Case cases[] = {
      {"right angle", L(0, 0, 100, 0, 60, 0), L(0, 0, 0, 100, 0, 60), 10},
      {"acute", L(0, 0, 100, 0, 80, 0), L(0, 0, 60, 80, 30, 40), 7},
      {"obtuse, lines apart", L(10, 0, 100, 0, 80, 0), L(-5, 5, -50, 50, -30, 30), 12},
      {"line and arc", L(-100, 20, 100, 20, -60, 20), C(0, 0, 50, 0, 180, 30, 40), 8},
      {"arc and line", C(0, 0, 50, 0, 180, 30, 40), L(-100, 20, 100, 20, -60, 20), 8},
      {"two arcs", C(0, 0, 40, 0, 180, 0, 40), C(50, 0, 40, 0, 180, 50, 40), 5},
      {"circle inside", C(0, 0, 60, 0, 360, 0, 60), L(-100, 20, 100, 20, 20, 20), 6},
  };
  for (const Case& c : cases) {
    CornerFixture f;
    const Element els[2] = {c.a, c.b};
    // The indices are kept because a replaced element keeps its place in the document with a
    // negative state, which is checked after the edit.
    int idx[2];
    for (int i = 0; i < 2; ++i)
      idx[i] = els[i].line
                   ? f.Line(els[i].l.p1.x, els[i].l.p1.y, els[i].l.p2.x, els[i].l.p2.y)
                   : f.Arc(els[i].c.cx, els[i].c.cy, els[i].c.r, els[i].c.start, els[i].c.sweep);
    f.s.settings.corner.RoundRadius = c.r;
    f.s.settings.corner.CornerChangeFirst = 1;
    const int circlesBefore = f.doc.m_Circles.Count();
    f.cmd(ID_ROUND_CORNER);
    f.click(c.a.pick.x, c.a.pick.y);
    ASSERT_EQ(f.step(), 2) << c.what;
    f.click(c.b.pick.x, c.b.pick.y);
    ASSERT_EQ(f.step(), 1) << c.what;
    ASSERT_GT(f.doc.m_Circles.Count(), circlesBefore) << c.what;
    // The fillet is taken to be the last circle record. A trimmed arc also adds a record, so this
    // depends on the fillet being appended after it.
    const tagBCIRC arc = f.doc.m_Circles[f.doc.m_Circles.Count() - 1].circ;
    EXPECT_NEAR(arc.r, c.r, 1e-9) << c.what;
    // Two tangent points split the fillet's circle into a short and a long arc, and the short one
    // is wanted.
    EXPECT_LT(arc.sweep, 180.0) << c.what;
    tagBPOINT ends[2];
    GeoArcStartPoint(&arc, &ends[0]);
    GeoArcEndPoint(&arc, &ends[1]);
    // Each element touches the fillet at one of its ends.
    for (int i = 0; i < 2; ++i) {
      const Element& e = els[i];
      // Takes the first end if it lies on this element and otherwise the second, without checking
      // that one. ExpectTangentAt then fails if the second end is off the element too.
      const tagBPOINT& end =
          (e.line ? DistToLine(ends[0], e.l)
                  : std::fabs(std::hypot(ends[0].x - e.c.cx, ends[0].y - e.c.cy) - e.c.r)) < 1e-6
              ? ends[0]
              : ends[1];
      ExpectTangentAt(arc, end, e, c.what);
      // A full circle has no end to trim, so its record must stay live and the search for a
      // replacement is skipped.
      const bool full = !e.line && e.c.sweep >= 360;
      const int state = f.doc.GetFigState(idx[i], e.line ? FIG_LINE : FIG_CIRCLE);
      EXPECT_EQ(state >= 0, full) << c.what
                                  << ": a trimmed element is replaced, a full circle kept";
      if (!e.line && e.c.sweep >= 360) continue;
      // The replacement ends at the fillet.
      bool found = false;
      if (e.line) {
        for (const tagBLINE& l : f.LiveLines())
          found |= GeoDistance(&l.p1, &end) < 1e-6 || GeoDistance(&l.p2, &end) < 1e-6;
      } else {
        for (const tagBCIRC& k : f.LiveCircles()) {
          // Skips the fillet itself, whose end would match trivially. Its radius differs from the
          // element's in the arc cases, for example 8 against 50.
          if (std::fabs(k.r - e.c.r) > 1e-9) continue;
          tagBPOINT s, t;
          GeoArcStartPoint(&k, &s);
          GeoArcEndPoint(&k, &t);
          found |= GeoDistance(&s, &end) < 1e-6 || GeoDistance(&t, &end) < 1e-6;
        }
      }
      EXPECT_TRUE(found) << c.what << ": element " << i << " ends at the fillet";
    }
  }
}

// Lines that cross: each keeps the part on its pick's side, from the
// fillet's touching point outwards; the parts beyond the crossing go.
TEST(RoundCorner, CrossingLinesKeepThePickedSides) {
  struct Case {
    const char* what;
    tagBLINE a, b;
    tagBPOINT pa, pb;
    std::vector<tagBLINE> want;
  };
  const Case cases[] = {
      {"right, up",
       {{0, 0}, {100, 0}},
       {{30, -50}, {30, 50}},
       {80, 0},
       {30, 30},
       {{{40, 0}, {100, 0}}, {{30, 10}, {30, 50}}}},
      {"left, down",
       {{0, 0}, {100, 0}},
       {{30, -50}, {30, 50}},
       {10, 0},
       {30, -30},
       {{{0, 0}, {20, 0}}, {{30, -50}, {30, -10}}}},
      {"drawn right to left",
       {{100, 0}, {0, 0}},
       {{30, 50}, {30, -50}},
       {80, 0},
       {30, 30},
       {{{40, 0}, {100, 0}}, {{30, 10}, {30, 50}}}},
  };
  for (const Case& c : cases) {
    CornerFixture f;
    f.Line(c.a.p1.x, c.a.p1.y, c.a.p2.x, c.a.p2.y);
    f.Line(c.b.p1.x, c.b.p1.y, c.b.p2.x, c.b.p2.y);
    f.s.settings.corner.RoundRadius = 10;
    f.s.settings.corner.CornerChangeFirst = 1;
    f.cmd(ID_ROUND_CORNER);
    f.click(c.pa.x, c.pa.y);
    f.click(c.pb.x, c.pb.y);
    EXPECT_EQ(Norm(f.LiveLines()), Norm(c.want)) << c.what;
  }
}

TEST(RoundCorner, RadiusZeroJoinsAtTheCrossingNearestTheBasePick) {
  CornerFixture f;
  f.Line(5, 0, 100, 0);
  f.Line(0, 5, 0, 100);
  f.s.settings.corner.RoundRadius = 0;
  f.s.settings.corner.CornerChangeFirst = 1;
  f.cmd(ID_ROUND_CORNER);
  f.click(50, 0);
  f.click(0, 50);
  EXPECT_EQ(f.step(), 1);
  // Both lines start 5 short of the corner and are lengthened to (0, 0).
  const std::vector<tagBLINE> want = {{{0, 0}, {100, 0}}, {{0, 0}, {0, 100}}};
  EXPECT_EQ(Norm(f.LiveLines()), Norm(want));
  // A radius of 0 must not leave a fillet record with no size.
  EXPECT_TRUE(f.LiveCircles().empty());
}

TEST(RoundCorner, AFullCircleKeepsItsRecord) {
  CornerFixture f;
  f.Line(-100, 20, 100, 20);
  const int circle = f.Arc(0, 0, 50, 0, 360);
  f.s.settings.corner.RoundRadius = 5;
  f.s.settings.corner.CornerChangeFirst = 1;
  // A copy of the record, so the later check compares with the state from before the edit.
  const tagFIGCIRC before = *f.doc.GetCircleAt(circle);
  f.cmd(ID_ROUND_CORNER);
  f.click(0, 50);
  f.click(-80, 20);
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(f.doc.GetCircleAt(circle)->head.state, before.head.state);
  EXPECT_EQ(f.doc.m_Circles.Count(), 2);  // the circle and the fillet
  // The line was trimmed by replacing it, so one live line remains.
  EXPECT_EQ(f.LiveLines().size(), 1u);
}

TEST(RoundCorner, ReversedFilletKeepsEndsRadiusAndSweepWithItsCentreOnTheCornerSide) {
  tagBCIRC arcs[2];
  for (int reverse = 0; reverse < 2; ++reverse) {
    CornerFixture f;
    f.Line(0, 0, 100, 0);
    f.Line(0, 0, 0, 100);
    // The corner at (0, 0) with radius 10 puts the plain fillet's centre at (10, 10) and its ends
    // at (10, 0) and (0, 10). Mirroring the centre over the chord between these ends gives (0, 0)
    // for the reversed one.
    f.s.settings.corner.RoundRadius = 10;
    f.s.settings.corner.RoundReverse = reverse;
    f.cmd(ID_ROUND_CORNER);
    f.click(50, 0);
    f.click(0, 50);
    arcs[reverse] = f.LiveCircles().back();
  }
  tagBPOINT s[2], e[2], m[2];
  for (int i = 0; i < 2; ++i) {
    GeoArcStartPoint(&arcs[i], &s[i]);
    GeoArcEndPoint(&arcs[i], &e[i]);
    GeoArcMidPoint(&arcs[i], &m[i]);
  }
  // The two arcs may run between the same ends in opposite order, so a swapped pair is accepted as
  // well.
  const bool same = GeoDistance(&s[0], &s[1]) < 1e-6 && GeoDistance(&e[0], &e[1]) < 1e-6;
  const bool swapped = GeoDistance(&s[0], &e[1]) < 1e-6 && GeoDistance(&e[0], &s[1]) < 1e-6;
  EXPECT_TRUE(same || swapped);
  EXPECT_NEAR(arcs[1].r, arcs[0].r, 1e-9);
  EXPECT_NEAR(arcs[1].sweep, arcs[0].sweep, 1e-9);
  // The plain fillet's centre lies away from the corner; the reversed one's
  // on the corner's side of the chord (here at the corner itself), so that
  // its middle lies beyond the chord.
  const tagBPOINT corner{0, 0};
  const tagBPOINT c0{arcs[0].cx, arcs[0].cy}, c1{arcs[1].cx, arcs[1].cy};
  // The plain centre is about 14.14 from the corner and the reversed one 0.
  EXPECT_GT(GeoDistance(&c0, &corner), GeoDistance(&c1, &corner));
  // The plain arc's middle is about 14.14 - 10 = 4.14 from the corner, while the reversed arc's
  // middle is a full radius of 10 away.
  EXPECT_GT(GeoDistance(&m[1], &corner), GeoDistance(&m[0], &corner));
  EXPECT_NEAR(arcs[1].cx, 0, 1e-6);
  EXPECT_NEAR(arcs[1].cy, 0, 1e-6);
}

TEST(RoundCorner, ParallelLinesAndTheBaseAgainAreIgnored) {
  CornerFixture f;
  f.Line(0, 0, 100, 0);
  f.Line(0, 20, 100, 20);
  f.s.settings.corner.RoundRadius = 5;
  const Snapshot before = f.Snap();
  f.cmd(ID_ROUND_CORNER);
  f.click(50, 0);
  // The second click hits the base itself, which has no corner with itself, so the command goes on
  // waiting for another element.
  f.click(50, 0);
  EXPECT_EQ(f.step(), 2);
  f.click(50, 20);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.Snap(), before);
}

// ---- both: step back, polylines, one undo step ------------------------------------------------

TEST(Corner, EveryEditIsOneUndoStepAndAStepBackReoffersTheBase) {
  struct Case {
    const char* what;
    int command;
    int method;
    int changeFirst;
  };
  // The cases mix both commands with the base cut and the base kept, because keeping it leaves one
  // record fewer to restore. The method has no bearing on the round corner.
  const Case cases[] = {
      {"chamfer", ID_CHAMFER, 1, 1},
      {"chamfer, L notch", ID_CHAMFER, 3, 0},
      {"round corner", ID_ROUND_CORNER, 0, 1},
      {"round corner, base kept", ID_ROUND_CORNER, 0, 0},
  };
  for (const Case& c : cases) {
    CornerFixture f;
    const int base = f.Line(0, 0, 100, 0);
    f.Line(0, 0, 0, 100);
    f.s.settings.corner.ChamferMethod = c.method;
    f.s.settings.corner.ChamferLength = 10;
    f.s.settings.corner.ChamferLength2 = 20;
    f.s.settings.corner.RoundRadius = 10;
    f.s.settings.corner.CornerChangeFirst = c.changeFirst;
    const Snapshot before = f.Snap();
    // Read after the lines are drawn, so the difference of 1 counts the edit alone.
    const int undo = f.engine.UndoStepCounter();
    f.cmd(c.command);
    f.click(50, 0);
    f.click(0, 50);
    EXPECT_EQ(f.step(), 1) << c.what;
    EXPECT_NE(f.Snap(), before) << c.what;
    EXPECT_EQ(f.engine.UndoStepCounter(), undo + 1) << c.what;
    // A step back at step 1 undoes the finished edit and goes forward to step 2, with the base
    // picked once more.
    f.back();
    EXPECT_EQ(f.Snap(), before) << c.what;
    EXPECT_EQ(f.step(), 2) << c.what;
    PickLists& lists = f.s.selection.lists;
    // The picked index must be that of the original line, which is live again after the undo, and
    // not that of the trimmed line that had replaced it.
    const bool basePicked = (lists.lines.size() == 1u && lists.lines[0].index == base);
    EXPECT_TRUE(basePicked) << c.what;
    // The base offered again: one more click makes the same edit.
    f.click(0, 50);
    EXPECT_EQ(f.step(), 1) << c.what;
    EXPECT_NE(f.Snap(), before) << c.what;
    // A step back at step 2 drops the base.
    f.click(50, 0);
    // Here the step falls from 2 to 1, unlike the step back after an edit, which leads from 1 to
    // 2.
    f.back();
    EXPECT_EQ(f.step(), 1) << c.what;
  }
}

TEST(Corner, TwoSegmentsOfAPolylineDissolveItAndUndoRedoRestoreEach) {
  for (const int command : {ID_CHAMFER, ID_ROUND_CORNER}) {
    CornerFixture f;
    // The middle point (0, 0) is the corner; the clicks at (50, 0) and (0, 50) fall on the two
    // segments that meet there.
    const std::vector<tagBPOINT> pts = {{0, 100}, {0, 0}, {100, 0}};
    tagFIGPOLY rec;
    f.doc.FillFigHeadLinked(&rec.head, 0);
    rec.head.state = 1;
    rec.firstSegment = -1;
    const int poly = f.doc.AppendPolyline(3, &rec, pts.data());
    f.doc.ExplodePolyline(poly);
    f.s.settings.corner.ChamferMethod = 1;
    // Lengths and radius are all set to 10, so the same preparation serves both commands in the
    // loop.
    f.s.settings.corner.ChamferLength = f.s.settings.corner.ChamferLength2 = 10;
    f.s.settings.corner.RoundRadius = 10;
    f.s.settings.corner.CornerChangeFirst = 1;
    const Snapshot before = f.Snap();
    f.cmd(command);
    f.click(50, 0);
    f.click(0, 50);
    // Once its segments are cut, the polyline no longer stands as a live record.
    EXPECT_EQ(f.doc.m_Polylines[poly].head.state, -1);
    // Both segments were replaced in one step; redo makes it again.
    const Snapshot after = f.Snap();
    // A single undo has to bring back the whole picture, so replacing two segments may not take
    // two steps.
    f.doc.UndoStep(false);
    EXPECT_EQ(f.Snap(), before);
    f.doc.OnEditRedo();
    EXPECT_EQ(f.Snap(), after);
  }
}

TEST(Corner, MakeRecordFromEntityCopiesOrTakesTheAttributes) {
  CornerFixture f;
  const int line = f.Line(0, 0, 10, 0);
  const int arc = f.Arc(0, 0, 5, 0, 90);
  f.doc.GetLineAt(line)->head.color = 5;
  f.doc.GetCircleAt(arc)->head.color = 7;
  tagFIGLINE l;
  tagFIGCIRC c;
  // The first kind names the source and the second the record to fill. When they agree, the
  // geometry is copied along with the attributes, and the pointer for the other kind may be null.
  MakeRecordFromEntity(line, FIG_LINE, &l, f.doc, FIG_LINE, nullptr);
  EXPECT_EQ(l.head.color, 5);
  EXPECT_EQ(l.line.p2.x, 10);
  // When the kinds differ, the attributes, such as colour 7, are taken from the arc and the record
  // is marked live with state 1. The caller has to supply the geometry, since an arc has no end
  // points of a line to give.
  MakeRecordFromEntity(arc, FIG_CIRCLE, &l, f.doc, FIG_LINE, nullptr);
  EXPECT_EQ(l.head.color, 7);
  EXPECT_EQ(l.head.state, 1);
  MakeRecordFromEntity(arc, FIG_CIRCLE, nullptr, f.doc, FIG_CIRCLE, &c);
  EXPECT_EQ(c.circ.sweep, 90);
  MakeRecordFromEntity(line, FIG_LINE, nullptr, f.doc, FIG_CIRCLE, &c);
  EXPECT_EQ(c.head.color, 5);
  EXPECT_EQ(c.head.state, 1);
  // The document holds one line, so index 9 is past the end. Both this and a negative index throw
  // instead of filling the record.
  EXPECT_THROW(MakeRecordFromEntity(9, FIG_LINE, &l, f.doc, FIG_LINE, nullptr),
               std::invalid_argument);
  EXPECT_THROW(MakeRecordFromEntity(-1, FIG_CIRCLE, nullptr, f.doc, FIG_CIRCLE, &c),
               std::invalid_argument);
}

// ---- as the program runs them ------------------------------------------------------------------

// The corner commands over a strip of the program's fresh values, wired as
// the frame wires them: the strip's modes when a handler runs, its fields
// read back before each click.
struct CornerStripFixture : CornerFixture {
  // Declared before bar, which is built from it: members are initialised in the order of
  // declaration.
  OptionValues values;
  OptionBarModel bar{values};

  CornerStripFixture() {
    corners.Hooks().takeOptions = [this] {
      // The strip's fields go into values first and from there into the settings. In the opposite
      // order a click would use the values from before the last change on the strip.
      bar.ReadValues(static_cast<unsigned>(engine.nCommand));
      TakeCornerOptions(s.settings.corner, values);
    };
    corners.Hooks().takeModes = [this] {
      // Just these two are copied, straight from values without reading the strip, so this also
      // works before a strip has been built.
      s.settings.corner.ChamferMethod = values.chamferMethod;
      s.settings.corner.CornerChangeFirst = values.bCornerChangeFirst;
    };
  }
  // Starts a command and builds the strip it asks for.
  void Start(int command) {
    // The command must run first, because it names the strip that is then built.
    cmd(command);
    // This assertion ends Start alone; the calling test would continue after a failure.
    ASSERT_FALSE(h.host.optionBars.empty());
    bar.command = static_cast<unsigned>(command);
    bar.BuildOptionBar(h.host.optionBars.back());
  }
};

// Out of the box, a chamfer cuts both lines and draws its chamfer line, and
// a round corner cuts both elements: two lines meeting at a corner or
// running past it.
TEST(CornerDefaults, BothLinesAreCutAndTheChamferDrawn) {
  // Method 0 (面長さ) at 45 degrees: equal setbacks s with a chamfer line of
  // the default length.
  const double s = OptionValues{}.chamferLength / std::sqrt(2.0);
  struct Case {
    const char* what;
    int command;
    double overshoot;  // how far each line runs past the corner
    std::vector<tagBLINE> want;
  };
  // The four cases pair each command with lines that end at the corner and lines that run 300 past
  // it, and the overshoot must be cut away. The round-corner cases expect lines running right up
  // to (0, 0), as a join with radius 0 makes them, so they depend on the fresh radius being 0.
  const Case cases[] = {
      {"chamfer, meeting",
       ID_CHAMFER,
       0,
       {{{s, 0}, {2000, 0}}, {{0, s}, {0, 2000}}, {{s, 0}, {0, s}}}},
      {"chamfer, crossing",
       ID_CHAMFER,
       300,
       {{{s, 0}, {2000, 0}}, {{0, s}, {0, 2000}}, {{s, 0}, {0, s}}}},
      {"round corner, crossing",
       ID_ROUND_CORNER,
       300,
       {{{0, 0}, {2000, 0}}, {{0, 0}, {0, 2000}}}},
      {"round corner, meeting",
       ID_ROUND_CORNER,
       0,
       {{{0, 0}, {2000, 0}}, {{0, 0}, {0, 2000}}}},
  };
  for (const Case& c : cases) {
    CornerStripFixture f;
    const int a = f.Line(-c.overshoot, 0, 2000, 0);
    const int b = f.Line(0, -c.overshoot, 0, 2000);
    f.Start(c.command);
    f.click(1000, 0);
    ASSERT_EQ(f.step(), 2) << c.what;
    f.click(0, 1000);
    EXPECT_EQ(f.step(), 1) << c.what;
    // For the round corner on lines that already meet, the result looks exactly like the start, so
    // the negative state is what shows that an edit took place.
    EXPECT_LT(f.doc.m_Lines[a].head.state, 0) << c.what << ": the first line is replaced";
    EXPECT_LT(f.doc.m_Lines[b].head.state, 0) << c.what << ": the second line is replaced";
    EXPECT_EQ(Norm(f.LiveLines()), Norm(c.want)) << c.what;
  }
}

// The strips show the controls by their own names.
TEST(CornerDefaults, TheStripsNameTheirControls) {
  struct Case {
    int command, method, strip;
    std::vector<std::pair<int, const char*>> captions;
  };
  // Control 1383 appears on all three strips but speaks of the first line for a chamfer and of the
  // first figure for a round corner, which also accepts arcs.
  const Case cases[] = {
      {ID_CHAMFER,
       0,
       585,
       {{1231, "最初の線からの角度(&5):"},
        {1383, "最初の線も変更(&3)"},
        {1384, "角取りの長さ(&4):"},
        {1662, "方法(&2):"}}},
      {ID_CHAMFER,
       1,
       586,
       {{1383, "最初の線も変更(&3)"}, {1631, "2辺の長さ(&4):"}, {1662, "方法(&2):"}}},
      {ID_ROUND_CORNER,
       0,
       491,
       {{1227, "半径(&3):"}, {1383, "最初の図形も変更(&2)"}, {1663, "逆R(&4)"}}},
  };
  for (const Case& c : cases) {
    CornerStripFixture f;
    // Set before Start, because takeModes passes it to the settings when the command runs, and the
    // method decides which strip is asked for.
    f.values.chamferMethod = c.method;
    f.Start(c.command);
    EXPECT_EQ(f.bar.Template(), c.strip);
    for (const auto& [id, caption] : c.captions) {
      const OptionControl* ctl = f.bar.Find(id);
      ASSERT_NE(ctl, nullptr) << c.strip << " " << id;
      // The strip holds its captions in code page 932, while the expected texts here are UTF-8.
      EXPECT_EQ(cw::Cp932ToUtf8(ctl->caption), caption) << c.strip << " " << id;
    }
    if (c.command == ID_CHAMFER) {
      const OptionControl* methods = f.bar.Find(1662);
      ASSERT_NE(methods, nullptr);
      std::vector<std::string> items;
      for (const std::string& i : methods->items) items.push_back(cw::Cp932ToUtf8(i));
      // The order of the items is the numbering of the methods: the first is 0 and the L notch,
      // the last, is 3. The selected position can therefore be compared directly with the method.
      EXPECT_EQ(items, (std::vector<std::string>{"面長さ", "2辺長さ", "長さ角度", "Ｌ面"}));
      EXPECT_EQ(methods->curSel, c.method);
    }
  }
}

}  // namespace
}  // namespace tv::cmdtest
