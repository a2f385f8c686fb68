// The ellipse commands driven through the engine: the ellipse of two
// diagonal corners (also in the axis frame), the ellipse or elliptic arc of
// typed semi-axes placed by its centre, refused clicks, and their undo
// steps.

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "cad/commands/ellipse_commands.h"
#include "cad/commands/ellipse_options.h"
#include "cad/model/ellipse_points.h"
#include "cad/res/command_router.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

constexpr double kTol = 1e-9;
constexpr double kRad = GEO_DEG_PER_RAD;

struct EllipseFixture : CommandFixture {
  EllipseCommands& ellipses = *s.ellipseCommands;

  EllipseFixture() {
    ResetEllipseOptions(opts);
    Route(ellipses);
  }
  ~EllipseFixture() {
    ResetEllipseOptions(opts);
    doc.Angles().m_bAxisOn = false;
    doc.Angles().m_dAxisAngle = 0;
  }

  std::vector<const tagFIGELLIPSE*> Live() {
    std::vector<const tagFIGELLIPSE*> v;
    for (int i = 0; i < doc.m_Ellipses.Count(); ++i)
      if (doc.m_Ellipses[i].head.state >= 0) v.push_back(&doc.m_Ellipses[i]);
    return v;
  }
  // The live ellipses' parameters, comparable.
  std::vector<std::tuple<int, double, double, double, double, double, double, double>> Ellipses() {
    std::vector<std::tuple<int, double, double, double, double, double, double, double>> v;
    for (int i = 0; i < doc.m_Ellipses.Count(); ++i) {
      const tagFIGELLIPSE& e = doc.m_Ellipses[i];
      if (e.head.state >= 0)
        v.emplace_back(i, e.arc.cx, e.arc.cy, e.arc.r, e.arc.start, e.arc.sweep, e.ratio, e.tilt);
    }
    return v;
  }
};

double AngleGap(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

// The records of the stores keep only the count; the outline is made from
// the parameters and passes through both corners' box sides.
void ExpectLean(const tagFIGELLIPSE& e) {
  EXPECT_TRUE(e.points.empty());
  EXPECT_NE(e.outlineOnDemand, 0);
  const EllipseChain outline = EllipseOutline(e);
  EXPECT_EQ(static_cast<int>(outline.size()), e.nPoints);
  EXPECT_GE(outline.size(), 21u);
}

TEST(EllipseByCorners, TheInscribedEllipse) {
  struct Case {
    tagBPOINT p0, p1;
    double axis;
    double cx, cy, a, ratio, tilt;
  } cases[] = {
      {{0, 0}, {20, 10}, 0, 10, 5, 10, 0.5, 0},
      // Taller than wide: the ratio is above 1.
      {{0, 0}, {4, 10}, 0, 2, 5, 2, 2.5, 0},
      // From the right-hand corner the a axis points back along x.
      {{20, 10}, {0, 0}, 0, 10, 5, 10, 0.5, 180},
      // The axis angle turns the box.
      {{0, 0},
       {20 * std::cos(30 / kRad) - 10 * std::sin(30 / kRad),
        20 * std::sin(30 / kRad) + 10 * std::cos(30 / kRad)},
       30,
       0,
       0,
       10,
       0.5,
       30},
  };
  for (const Case& c : cases) {
    EllipseFixture f;
    if (c.axis != 0) {
      f.doc.Angles().m_bAxisOn = true;
      f.doc.Angles().m_dAxisAngle = c.axis;
    }
    f.cmd(ID_ELLIPSE);
    EXPECT_EQ(f.prompt(), 594);
    f.click(c.p0.x, c.p0.y);
    EXPECT_EQ(f.step(), 2);
    f.click(c.p1.x, c.p1.y);
    EXPECT_EQ(f.step(), 1);
    const auto live = f.Live();
    ASSERT_EQ(live.size(), 1u) << c.p1.x;
    const tagFIGELLIPSE& e = *live[0];
    const double cx = c.axis != 0 ? (c.p0.x + c.p1.x) / 2 : c.cx;
    const double cy = c.axis != 0 ? (c.p0.y + c.p1.y) / 2 : c.cy;
    EXPECT_NEAR(e.arc.cx, cx, kTol);
    EXPECT_NEAR(e.arc.cy, cy, kTol);
    EXPECT_NEAR(e.arc.r, c.a, 1e-9);
    EXPECT_NEAR(e.ratio, c.ratio, 1e-9);
    EXPECT_LT(AngleGap(e.tilt, c.tilt), 1e-9);
    EXPECT_EQ(e.arc.start, 0.0);
    EXPECT_EQ(e.arc.sweep, 360.0);
    EXPECT_EQ(e.head.layer, f.doc.m_nCurLayer);
    ExpectLean(e);
    // The box's corners lie on the ellipse's bounding box sides: the point
    // at parameter 0 is a away from the centre along the tilt.
    const EllipseChain outline = EllipseOutline(e);
    EXPECT_NEAR(outline.front().x, cx + c.a * std::cos(e.tilt / kRad), 1e-9);
    EXPECT_NEAR(outline.front().y, cy + c.a * std::sin(e.tilt / kRad), 1e-9);
    EXPECT_EQ(f.doc.UndoStepCounter(), 1);
  }
}

TEST(EllipseByCorners, ZeroAxisIsRefused) {
  // Corners on one line of the axis frame (or on one point) make no
  // ellipse: no record, no undo step, the first corner is kept.
  const tagBPOINT seconds[] = {{10, 0}, {0, 10}, {0, 0}, {0.0005, 8}};
  for (const tagBPOINT& p : seconds) {
    EllipseFixture f;
    f.cmd(ID_ELLIPSE);
    f.click(0, 0);
    f.click(p.x, p.y);
    EXPECT_TRUE(f.Live().empty()) << p.x << "," << p.y;
    EXPECT_EQ(f.doc.UndoEnd(), 0);
    EXPECT_EQ(f.step(), 2);
    f.click(6, 4);
    EXPECT_EQ(f.Live().size(), 1u);
  }
}

TEST(EllipseByCorners, BackTakesTheEllipseAndTheSecondCorner) {
  EllipseFixture f;
  f.cmd(ID_ELLIPSE);
  f.click(0, 0);
  f.click(20, 10);
  ASSERT_EQ(f.Live().size(), 1u);
  f.back();
  EXPECT_TRUE(f.Live().empty());
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 594);
  // The first corner stays: another second corner makes the ellipse anew.
  f.click(10, 30);
  const auto live = f.Live();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_NEAR(live[0]->arc.cx, 5, kTol);
  EXPECT_NEAR(live[0]->arc.cy, 15, kTol);
  // Back in step 2 drops the first corner only.
  f.click(100, 100);
  EXPECT_EQ(f.step(), 2);
  f.back();
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(f.Live().size(), 1u);
}

TEST(EllipseByCentre, TypedAxesAtEachClick) {
  struct Case {
    double x, y, angle, start, sweep;
    int full;
    double a, ratio, tilt, arcStart, arcSweep;
  } cases[] = {
      {10, 5, 0, 0, 0, 1, 10, 0.5, 0, 0, 360},
      {10, 5, 30, 0, 0, 1, 10, 0.5, 30, 0, 360},
      {4, 12, -45, 0, 0, 1, 4, 3, 315, 0, 360},
      // An elliptic arc: the start is a parameter from the a axis.
      {10, 5, 30, -30, 90, 0, 10, 0.5, 30, 330, 90},
  };
  for (const Case& c : cases) {
    EllipseFixture f;
    f.opts.ellipseAxes[0] = c.x;
    f.opts.ellipseAxes[1] = c.y;
    f.opts.ellipseAxisAngle = c.angle;
    f.opts.ellipseStartAngle = c.start;
    f.opts.ellipseOpenAngle = c.sweep;
    f.opts.bFullEllipse = c.full;
    f.cmd(ID_ELLIPSE_CENTER);
    EXPECT_EQ(f.prompt(), 451);
    f.click(50, 40);
    f.click(-10, 0);
    EXPECT_EQ(f.prompt(), 451);
    const auto live = f.Live();
    ASSERT_EQ(live.size(), 2u);
    for (const tagFIGELLIPSE* e : live) {
      EXPECT_EQ(e->arc.r, c.a);
      EXPECT_NEAR(e->ratio, c.ratio, kTol);
      EXPECT_LT(AngleGap(e->tilt, c.tilt), 1e-9);
      EXPECT_NEAR(e->arc.start, c.arcStart, kTol);
      EXPECT_EQ(e->arc.sweep, c.arcSweep);
      ExpectLean(*e);
    }
    EXPECT_EQ(live[0]->arc.cx, 50.0);
    EXPECT_EQ(live[1]->arc.cx, -10.0);
    EXPECT_EQ(f.doc.UndoStepCounter(), 2);
    // Back takes the last one.
    f.back();
    EXPECT_EQ(f.Live().size(), 1u);
  }
}

TEST(EllipseByCentre, NoAxisNoEllipse) {
  for (auto [x, y] : {std::pair{0.0, 5.0}, {5.0, 0.0}}) {
    EllipseFixture f;
    f.opts.ellipseAxes[0] = x;
    f.opts.ellipseAxes[1] = y;
    f.cmd(ID_ELLIPSE_CENTER);
    f.click(5, 5);
    EXPECT_TRUE(f.Live().empty());
    EXPECT_EQ(f.doc.UndoEnd(), 0);
  }
}

TEST(EllipseByCentre, CoordinateSettingRunsTheCentreCommand) {
  EllipseFixture f;
  f.opts.bEllipseCoord = 1;
  f.cmd(ID_ELLIPSE);
  EXPECT_EQ(f.h.command(), ID_ELLIPSE_CENTER);
  EXPECT_EQ(f.prompt(), 451);
}

// Every command: its result is one undo step, and undoing it gives the
// drawing back as it was.
TEST(EllipseCommandsUndo, EachResultIsOneStep) {
  struct Case {
    int command;
    std::vector<tagBPOINT> clicks;
  } cases[] = {
      {ID_ELLIPSE, {{0, 0}, {30, 12}}},
      {ID_ELLIPSE_CENTER, {{7, 8}}},
  };
  for (const Case& c : cases) {
    EllipseFixture f;
    f.opts.ellipseAxes[0] = 6;
    f.opts.ellipseAxes[1] = 2;
    // Something already there.
    const tagBLINE l{{0, 0}, {5, 5}};
    f.doc.AppendLineGeom(&l, 0);
    f.doc.RecordLineChange(UNDO_ADDED, 0);
    const auto linesBefore = f.Snap();
    const auto before = f.Ellipses();
    const int steps = f.doc.UndoStepCounter();
    f.cmd(c.command);
    for (const tagBPOINT& p : c.clicks) f.click(p.x, p.y);
    EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1) << c.command;
    EXPECT_EQ(f.Live().size(), 1u);
    f.end();
    f.doc.UndoStep(false);
    EXPECT_EQ(f.Ellipses(), before) << c.command;
    EXPECT_TRUE(f.Snap() == linesBefore) << c.command;
  }
}

}  // namespace
}  // namespace tv::cmdtest
