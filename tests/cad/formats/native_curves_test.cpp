// Curves in a native drawing come back with the curve builder's points:
// splines through the points and through the edge midpoints, open and
// closed, and Bezier curves, whatever points the writer had.

#include <gtest/gtest.h>

#include <vector>

#include "cad/model/curve_geom.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/native_test_util.h"

namespace {

using tvtest::Load;
using tvtest::NativeEnv;
using tvtest::Save;

// Builds each case's points twice, once here with CurveBuildPoints on a copy and once by the load,
// and compares them. The document saved in between gets only control points in its computed list,
// so matching results can't simply be the writer's values read back.
TEST(NativeCurves, ReopenedCurvesCarryTheBuildersPoints) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("tvd"));
  cw::CollectingReporter reports;
  // Declared after reports, whose address it holds, so it is destroyed first.
  cw::ScopedErrorReporter scoped{&reports};
  struct Case {
    int kind;
    bool closed;
    int divisions;
    std::vector<tagBPOINT> control;
  };
  const std::vector<Case> cases = {
      {1, false, 0, {{0, 0}, {10, 20}, {30, 5}, {50, 40}}},
      {1, true, 6, {{0, 0}, {40, 0}, {40, 30}, {0, 30}}},
      {2, false, 3, {{0, 0}, {10, 0}, {10, 10}}},
      {2, true, 0, {{0, 0}, {20, 0}, {20, 20}}},
      {3, false, 4, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {10, -10}, {20, -10}, {20, 0}}},
  };
  tv::CDrawDoc doc;
  std::vector<tagFIGCURVE> want;
  for (const Case& c : cases) {
    tagFIGCURVE r;
    CurveInitRecord(&r);
    r.head = tvtest::Head(doc);
    r.head.state = 0;
    r.kind = static_cast<std::uint8_t>(c.kind);
    r.closed = c.closed ? 1 : 0;
    r.divisions = c.divisions;
    r.control = c.control;
    r.nControl = static_cast<std::int32_t>(c.control.size());
    // The build goes into a copy, leaving r unbuilt for the document.
    tagFIGCURVE built = r;
    ASSERT_GT(tv::CurveBuildPoints(&built), 1);
    // Pushed in case order, so want[i], cases[i] and the reloaded curve i belong together.
    want.push_back(built);
    // What the writer holds is the bare control polygon.
    r.computed = r.control;
    r.nComputed = r.nControl;
    ASSERT_GE(doc.AppendCurve(&r, true), 0);
  }
  NativeEnv env;
  const auto path = dir.Path() / "curves.tvd";
  ASSERT_TRUE(Save(doc, env, path));
  NativeEnv env2;
  const auto back = Load(env2, path);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->m_Curves.Size(), static_cast<int>(cases.size()));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const tagFIGCURVE& got = back->m_Curves[static_cast<int>(i)];
    // A negative state marks a deleted record.
    EXPECT_GE(got.head.state, 0);
    ASSERT_EQ(got.nComputed, want[i].nComputed) << i;
    // Fatal, because the loop below indexes want by the size of got.
    ASSERT_EQ(got.computed.size(), want[i].computed.size()) << i;
    // The first case has 4 control points, so an unbuilt polygon of 4 would fail here.
    EXPECT_GT(got.computed.size(), cases[i].control.size()) << i;
    for (std::size_t k = 0; k < got.computed.size(); ++k) {
      // Exact comparison without tolerance: control points and divisions must survive the file
      // unchanged.
      EXPECT_EQ(got.computed[k].x, want[i].computed[k].x) << i << ":" << k;
      EXPECT_EQ(got.computed[k].y, want[i].computed[k].y) << i << ":" << k;
    }
  }
}

}  // namespace
