// The measuring commands through the command harness, and their texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cad/commands/measure_commands.h"
#include "cad/commands/measure_info.h"
#include "cad/annotation/hatch_settings.h"
#include "cad/commands/measure_texts.h"
#include "cad/commands/paper_scale_commands.h"
#include "cad/model/draw_doc.h"
#include "cad/model/meas_format.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/option_readback.h"
#include "cad/res/ids/command_ids.h"
#include "platform/cp932.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// The literals here are UTF-8 but the commands produce CP932, so expected texts are converted
// before they are compared.
std::string U(const char* s) { return cw::Utf8ToCp932(s); }

struct MeasureFixture : CommandFixture {
  std::vector<InquiryData> shown;
  std::vector<int> answers;  // answers in order; empty: OK
  bool remember = false;  // the answers press "記憶"
  MeasureFixture() {
    Route(*s.measureCommands);
    // The expected texts depend on the number of decimals, so each test starts from the default
    // measuring settings.
    s.settings.meas = MeasSettings{};
    // The hook holds this, so the fixture must stay where it was built. The copy is stored before
    // remember is set and shows the data as the command handed it over.
    s.measureCommands->Hooks().inquire = [this](InquiryData& d) {
      shown.push_back(d);
      d.remember = remember;
      if (answers.empty()) return kInquiryOk;
      const int a = answers.front();
      // Each dialog uses up one answer; when none are left, further dialogs are answered with OK.
      answers.erase(answers.begin());
      return a;
    };
  }
  std::string LastText() const { return shown.empty() ? "" : shown.back().tabTexts.at(0); }
};

TEST(MeasureCommands, SameDistanceTwiceShowsTheTotalOnlyTheSecondTime) {
  MeasureFixture f;
  f.cmd(ID_MEASURE_DISTANCE);
  f.click(0, 0);
  f.click(30, 40);
  ASSERT_EQ(f.shown.size(), 1u);
  EXPECT_EQ(f.LastText(), U("距離=50mm DX=30 DY=40"));
  f.click(0, 0);
  f.click(30, 40);
  ASSERT_EQ(f.shown.size(), 2u);
  // The total is 50 + 50 and appears in the text only, while the first value stays the single
  // distance.
  EXPECT_EQ(f.LastText(), U("距離=50mm DX=30 DY=40\r\n累計=100mm"));
  EXPECT_EQ(f.shown.back().values.front(), "50mm");
}

TEST(MeasureCommands, ACancelledDistanceLeavesTheTotalAndNeverGoesBelowZero) {
  MeasureFixture f;
  f.cmd(ID_MEASURE_DISTANCE);
  f.click(0, 0);
  f.click(10, 0);  // total 10
  // Queued after the first measurement, which was therefore answered with OK and stays in the
  // total.
  f.answers = {kInquiryCancel};
  f.click(0, 0);
  f.click(20, 0);  // 30 shown, then taken back to 10
  EXPECT_DOUBLE_EQ(f.s.settings.measure.MeasureDistanceTotal, 10.0);
  EXPECT_EQ(f.step(), 2);  // the first pick of the pair stays
  f.s.settings.measure.MeasureDistanceTotal = 0;
  f.answers = {kInquiryCancel};
  // The first pick at (0, 0) was kept, so this one click completes a pair of length 5. Cancelling
  // it has to bring the total back to 0.
  f.click(5, 0);
  EXPECT_DOUBLE_EQ(f.s.settings.measure.MeasureDistanceTotal, 0.0);
}

// The unit chosen in the unit dialog is the drawing's: the read-outs that
// follow are in it, and so is a length typed into the point commands.
TEST(MeasureCommands, ReadOutsFollowTheUnitTheDialogChose) {
  MeasureFixture f;
  f.Route(*f.s.paperScaleCommands);
  f.s.paperScaleCommands->Hooks().runUnitDialog = [](CUnitDlgData& d) {
    d.unit = 2;  // m
    // A result of 1 accepts the dialog, and the chosen unit reaches the document.
    return 1;
  };
  f.cmd(ID_UNITS_SETTINGS);
  ASSERT_EQ(f.doc.m_nLengthUnit, 2);
  f.cmd(ID_MEASURE_DISTANCE);
  f.click(0, 0);
  // Clicks stay in millimetres whatever the unit: 1500 and 2000 give 2500 mm, shown as 2.5 m.
  f.click(1500, 2000);
  ASSERT_EQ(f.shown.size(), 1u);
  EXPECT_EQ(f.LastText(), U("距離=2.5m DX=1.5 DY=2"));
  // The status read-out uses the same unit but leaves out its name.
  EXPECT_EQ(f.s.status.FormatLength(2500), "2.5");
}

TEST(MeasureCommands, DistanceFromALineIsItsPerpendicular) {
  MeasureFixture f;
  const int a = f.Line(0, 0, 100, 0);
  const int b = f.Line(0, 20, 100, 20);
  (void)a;
  (void)b;
  // A DistancePick holds whether a line was picked, the point picked and the line itself.
  DistancePick p1{true, {50, 0}, {{0, 0}, {100, 0}}};
  DistancePick p2{true, {70, 20}, {{0, 20}, {100, 20}}};
  tagBLINE seg;
  // The segment starts at the first pick, (50, 0), and drops at right angles onto the second line
  // at (50, 20). The second pick's own x of 70 plays no part.
  ASSERT_TRUE(MeasuredSegment(p1, p2, &seg));
  EXPECT_NEAR(seg.p1.x, 50, 1e-9);
  EXPECT_NEAR(seg.p2.y, 20, 1e-9);
  EXPECT_NEAR(seg.p2.x, 50, 1e-9);
  // A second line perpendicular to the first: nothing to measure.
  DistancePick p3{true, {80, 10}, {{80, -10}, {80, 30}}};
  EXPECT_FALSE(MeasuredSegment(p1, p3, &seg));
  DistancePick pt{false, {30, 40}, {}};
  // From a point to a line the length is again the perpendicular, (30, 40) to (30, 0), so 40 and
  // not the 44.7 to the picked point (50, 0).
  ASSERT_TRUE(MeasuredSegment(pt, p1, &seg));
  EXPECT_NEAR(std::hypot(seg.p2.x - seg.p1.x, seg.p2.y - seg.p1.y), 40, 1e-9);
}

TEST(MeasureCommands, PointsInARowWithOnePointEndWithoutADialog) {
  MeasureFixture f;
  f.cmd(ID_POINT_DISTANCE);
  f.click(0, 0);
  // One point has no length to show, so finishing simply leaves the command.
  f.finish();
  EXPECT_TRUE(f.shown.empty());
  EXPECT_NE(f.engine.nCommand, ID_POINT_DISTANCE);

  f.cmd(ID_POINT_DISTANCE);
  f.click(0, 0);
  f.click(30, 40);
  f.click(30, 140);
  // The dialog comes only on finish, with the sum of the pieces: 50 from (0, 0) to (30, 40) and
  // 100 on to (30, 140).
  f.finish();
  ASSERT_EQ(f.shown.size(), 1u);
  EXPECT_EQ(f.LastText(),
            U("距離=150mm\r\n頂点数=3\r\n1 X=0 Y=0\r\n2 X=30 Y=40\r\n3 X=30 Y=140"));
}

// The rubber band of points in a row runs from the last point picked; a
// point taken back moves it to the one before.
TEST(MeasureCommands, PointsInARowRubberBandStartsAtTheLastPoint) {
  MeasureFixture f;
  f.cmd(ID_POINT_DISTANCE);
  const tagBPOINT clicks[] = {{30, 40}, {130, -60}, {-70, 20}};
  for (const tagBPOINT& p : clicks) {
    f.click(p.x, p.y);
    EXPECT_NEAR(f.engine.State().dragBasePoint.x, p.x, 1e-9);
    EXPECT_NEAR(f.engine.State().dragBasePoint.y, p.y, 1e-9);
  }
  // Each step back removes one point, and the base must follow to the point that is now last:
  // first (130, -60), then (30, 40).
  f.back();
  EXPECT_NEAR(f.engine.State().dragBasePoint.x, 130, 1e-9);
  EXPECT_NEAR(f.engine.State().dragBasePoint.y, -60, 1e-9);
  f.back();
  EXPECT_NEAR(f.engine.State().dragBasePoint.x, 30, 1e-9);
  EXPECT_NEAR(f.engine.State().dragBasePoint.y, 40, 1e-9);
}

TEST(MeasureCommands, AnglesBetweenLines) {
  struct Case {
    tagBLINE l1, l2;
    // The picks decide which of the angles at the crossing is meant.
    tagBPOINT p1, p2;
    double angle;
  } cases[] = {
      {{{0, 0}, {100, 0}}, {{0, 10}, {100, 10}}, {50, 0}, {50, 10}, 0},  // parallel
      {{{0, 0}, {100, 0}}, {{50, -50}, {50, 50}}, {80, 0}, {50, 30}, 90},
      {{{0, 0}, {100, 0}}, {{0, 0}, {100, 100}}, {80, 0}, {30, 30}, 45},
      {{{0, 0}, {100, 0}}, {{0, 0}, {100, 100}}, {-80, 0}, {30, 30}, 135},
  };
  // The last two cases have the same lines. Moving the first pick from (80, 0) to (-80, 0), across
  // the crossing at (0, 0), turns 45 into 180 - 45 = 135. That pick lies beyond the end of the
  // segment, so only its side counts.
  for (const Case& c : cases)
    EXPECT_NEAR(AngleBetweenLines(c.l1, c.p1, c.l2, c.p2, nullptr, nullptr), c.angle, 1e-8);

  MeasureFixture f;
  f.Line(0, 0, 100, 0);
  f.Line(0, 10, 100, 10);
  f.cmd(ID_MEASURE_ANGLE);
  f.click(50, 0);
  f.click(50, 10);
  ASSERT_EQ(f.shown.size(), 1u);
  // The outer angle is 360 less the angle, so parallel lines show 0 and 360.
  EXPECT_EQ(f.LastText(), U("角度=0 外角=360"));
}

TEST(MeasureCommands, AngleAtAPointIsTheCounterClockwiseSweep) {
  // The arguments are the centre, the start and the end. Swapping start and end gives the rest of
  // the turn, 360 - 90 = 270.
  EXPECT_NEAR(CounterClockwiseSweep({0, 0}, {1, 0}, {0, 1}), 90, 1e-8);
  EXPECT_NEAR(CounterClockwiseSweep({0, 0}, {0, 1}, {1, 0}), 270, 1e-8);
  MeasureFixture f;
  f.cmd(ID_POINT_ANGLE);
  f.click(0, 0);
  // A start on the centre has no direction to measure from, so the step stays at 2 until a
  // different point comes.
  f.click(0, 0);  // the start equal to the centre is ignored
  EXPECT_EQ(f.step(), 2);
  f.click(100, 0);
  EXPECT_EQ(f.step(), 3);
  f.click(0, 100);
  ASSERT_EQ(f.shown.size(), 1u);
  EXPECT_EQ(f.LastText(), U("角度=90"));
}

// The one-tab results of the point, arc, angle and point-angle
// measurements: what the dialog is given, and what OK and Cancel leave.
TEST(MeasureCommands, OneTabResultsAndWhatOkAndCancelLeave) {
  struct Case {
    const char* name;
    int command;
    std::vector<tagBPOINT> clicks;
    bool finish;
    int strip;
    const char* caption;
    const char* text;
    std::vector<std::string> values;  // the bare values are the same
    int stepAfterCancel;
  };
  // The arc case clicks the circle at (10, 0) and then two points at distance 20 from its centre.
  // They only give directions, so the result is a quarter of the circle of radius 10: 10 * pi / 2
  // = 15.708.
  const std::vector<Case> cases = {
      {"points",
       ID_POINT_DISTANCE,
       {{0, 0}, {30, 40}},
       true,
       707,
       "距離",
       "距離=50mm\r\n頂点数=2\r\n1 X=0 Y=0\r\n2 X=30 Y=40",
       {"50mm", "50"},
       2},
      {"arc",
       ID_ARC_POINT_DISTANCE,
       {{10, 0}, {20, 0}, {0, 20}},
       false,
       707,
       "距離",
       "距離=15.708mm",
       {"15.708mm", "15.708"},
       3},
      {"lines",
       ID_MEASURE_ANGLE,
       {{80, 0}, {50, 30}},
       false,
       685,
       "角度",
       "角度=90 外角=270",
       {"90", "270"},
       2},
      {"point angle",
       ID_POINT_ANGLE,
       {{0, 0}, {100, 0}, {0, 100}},
       false,
       685,
       "角度",
       "角度=90",
       {"90"},
       3},
  };
  for (const Case& c : cases) {
    for (int answer : {kInquiryOk, kInquiryCancel}) {
      // A new fixture for each answer, so that no pick or total carries over. All cases share one
      // drawing: two lines crossing at (50, 0) and a circle of radius 10.
      MeasureFixture f;
      f.Line(0, 0, 100, 0);
      f.Line(50, -50, 50, 50);
      f.h.AddCircle(0, 0, 10);
      f.answers = {answer};
      f.cmd(c.command);
      for (const tagBPOINT& p : c.clicks) f.click(p.x, p.y);
      if (c.finish) f.finish();
      ASSERT_EQ(f.shown.size(), 1u) << c.name;
      const InquiryData& d = f.shown.back();
      EXPECT_EQ(d.strip, c.strip) << c.name;
      EXPECT_EQ(d.tabCaptions, std::vector<std::string>{U(c.caption)}) << c.name;
      EXPECT_EQ(d.tabTexts, std::vector<std::string>{U(c.text)}) << c.name;
      EXPECT_EQ(d.values, c.values) << c.name;
      // The list of values is the same with and without the bare flag, the unit being part of the
      // first entry in both.
      EXPECT_EQ(d.bareValues, c.values) << c.name;
      const PickLists& picks = f.s.selection.lists;
      // OK ends the measurement: back to the first step with the pick lists empty. Cancel goes
      // back to a later step, given for each case, so the user can pick again without starting
      // over.
      if (answer == kInquiryOk) {
        EXPECT_EQ(f.step(), 1) << c.name;
        EXPECT_TRUE(picks.marks.empty()) << c.name;
        EXPECT_TRUE(picks.lines.empty()) << c.name;
        EXPECT_TRUE(picks.circles.empty()) << c.name;
      } else {
        EXPECT_EQ(f.step(), c.stepAfterCancel) << c.name;
      }
    }
  }
}

// Finishing or resetting the point, arc and point-angle measurements part
// way: no dialog, the picks and points gone, the first step again.
TEST(MeasureCommands, FinishOrResetPartWayStartsThePointsAgain) {
  struct Case {
    const char* name;
    int command;
    std::vector<tagBPOINT> clicks;
  };
  const std::vector<Case> cases = {
      {"points", ID_POINT_DISTANCE, {{0, 0}, {30, 40}}},
      {"arc", ID_ARC_POINT_DISTANCE, {{10, 0}, {20, 0}}},
      {"point angle", ID_POINT_ANGLE, {{0, 0}, {100, 0}}},
  };
  enum { kMeasFinish, kMeasReset };
  for (const Case& c : cases) {
    for (int how : {kMeasFinish, kMeasReset}) {
      // Two points are already a complete row, so only a reset can interrupt this command here.
      if (how == kMeasFinish && c.command == ID_POINT_DISTANCE) continue;  // finish measures
      MeasureFixture f;
      f.h.AddCircle(0, 0, 10);
      f.cmd(c.command);
      for (const tagBPOINT& p : c.clicks) f.click(p.x, p.y);
      // Makes sure the measurement really is under way; otherwise the check for step 1 below would
      // prove nothing.
      ASSERT_GT(f.step(), 2) << c.name;
      if (f.h.host.BeginViewDraw()) {
        // The event goes straight to the command's routine, inside the view drawing that
        // BeginViewDraw opened. If that fails no event is sent, and the check for step 1 fails
        // because the step is still above 2.
        f.engine.RunStep(harness::EngineHarness::RoutineOfCommand(c.command),
                         how == kMeasFinish ? kEventFinish : kEventReset);
        f.h.host.EndViewDraw();
      }
      EXPECT_TRUE(f.shown.empty()) << c.name << " " << how;
      // Unlike finishing a row of one point, this keeps the command active, ready for a new
      // measurement.
      EXPECT_EQ(f.engine.nCommand, c.command) << c.name << " " << how;
      EXPECT_EQ(f.step(), 1) << c.name << " " << how;
      const PickLists& picks = f.s.selection.lists;
      EXPECT_TRUE(picks.marks.empty()) << c.name << " " << how;
      EXPECT_TRUE(picks.lines.empty()) << c.name << " " << how;
      EXPECT_TRUE(picks.circles.empty()) << c.name << " " << how;
      // The next measurement starts from nothing left over.
      for (const tagBPOINT& p : c.clicks) f.click(p.x, p.y);
      // The same two clicks must lead to step 3 as on a first run; a pick left over would show up
      // as a different step.
      EXPECT_EQ(f.step(), 3) << c.name << " " << how;
    }
  }
}

TEST(MeasureCommands, AreaPickedEitherWayIsTheSame) {
  for (bool clockwise : {false, true}) {
    MeasureFixture f;
    // With the default decimals 5000 square millimetres would read as 0.01 square metres; six
    // decimals show the exact 0.005.
    f.s.settings.meas.areaDecimals = 6;
    f.Line(0, 0, 100, 0);
    f.Line(100, 0, 100, 50);
    f.Line(100, 50, 0, 50);
    f.Line(0, 50, 0, 0);
    f.cmd(ID_MEASURE_AREA);
    // Both ways pick the four sides at their middles, in opposite order. The sign of the area
    // changes with the direction, so the text must not depend on it.
    if (clockwise) {
      f.click(0, 25);
      f.click(50, 50);
      f.click(100, 25);
      f.click(50, 0);
    } else {
      f.click(50, 0);
      f.click(100, 25);
      f.click(50, 50);
      f.click(0, 25);
    }
    f.finish();
    ASSERT_EQ(f.shown.size(), 1u) << clockwise;
    EXPECT_EQ(f.LastText(), U("面積=5000/0.005㎡")) << clockwise;
  }
}

TEST(MeasureCommands, OneElementAreas) {
  {
    MeasureFixture f;
    f.Arc(100, 0, 10, 0, 180);
    f.cmd(ID_MEASURE_AREA);
    f.click(100, 10);  // the half circle alone
    // A half circle without its diameter encloses nothing, so finishing shows no result.
    f.finish();
    EXPECT_TRUE(f.shown.empty());
  }
  MeasureFixture f;
  f.s.settings.meas.areaDecimals = 6;
  f.Arc(0, 0, 10, 0, 360);
  f.cmd(ID_MEASURE_AREA);
  // A full circle is closed by itself, and this one pick is enough for an area.
  f.click(10, 0);
  EXPECT_EQ(f.step(), 2);
  f.finish();
  ASSERT_EQ(f.shown.size(), 1u);
  // pi * 10 * 10 = 314.159265 square millimetres; divided by 1,000,000 and rounded to six decimals
  // this is 0.000314 square metres.
  EXPECT_EQ(f.LastText(), U("面積=314.159265/0.000314㎡"));
}

TEST(MeasureInfo, GeometryTextsByKind) {
  MeasureFixture f;
  const int line = f.Line(0, 0, 30, 40);
  const int circle = f.Arc(0, 0, 10, 0, 360);
  const int arc = f.Arc(0, 0, 10, 0, 90);
  // Adds a polyline the way the document holds one: the record starts with firstSegment at -1, and
  // ExplodePolyline then runs on the index that AppendPolyline returned.
  auto polyline = [&f](std::vector<tagBPOINT> pts) {
    tagFIGPOLY rec;
    f.doc.FillFigHeadLinked(&rec.head, 0);
    rec.head.state = 1;
    rec.firstSegment = -1;
    const int p = f.doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
    f.doc.ExplodePolyline(p);
    return p;
  };
  const int open = polyline({{0, 0}, {10, 0}, {10, 10}});
  // The outline is closed because its last point repeats the first. That point is counted too,
  // which is why the text lists five vertices for a rectangle.
  const int closed = polyline({{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}});
  const EntityInfoContext c{f.doc, f.s.settings.meas, 0, false};
  struct Case {
    int kind, index;
    const char* caption;
    const char* text;
  } cases[] = {
      {FIG_LINE, line, "線分", "始点:X=0 Y=0\r\n終点:X=30 Y=40\r\n長さ=50\r\n角度=53.1301"},
      // An open polyline has no area line.
      {FIG_POLYLINE, open, "ﾎﾟﾘﾗｲﾝ",
       "長さ=20\r\n頂点数=3\r\n1 X=0 Y=0\r\n2 X=10 Y=0\r\n3 X=10 Y=10"},
      {FIG_POLYLINE, closed, "ﾎﾟﾘﾗｲﾝ",
       "長さ=300\r\n面積=5000/0.01㎡\r\n頂点数=5\r\n1 X=0 Y=0\r\n2 X=100 Y=0\r\n"
       "3 X=100 Y=50\r\n4 X=0 Y=50\r\n5 X=0 Y=0"},
      {FIG_CIRCLE, circle, "円", "中心:X=0 Y=0\r\n半径=10\r\n面積=314.16/0㎡\r\n周長=62.832\r\n"},
      {FIG_CIRCLE, arc, "円弧",
       "中心:X=0 Y=0\r\n半径=10\r\n始角=0\r\n開角=90\r\n面積=78.54/0㎡\r\n周長=15.708\r\n"},
  };
  // For the quarter arc the area is that of the sector, 314.16 / 4 = 78.54, while the last length
  // is the arc alone without the two radii. At the default decimals such small areas round to 0
  // square metres.
  for (const Case& k : cases) {
    InquiryData d;
    ASSERT_TRUE(BuildEntityInformation(c, k.kind, k.index, &d)) << k.caption;
    ASSERT_EQ(d.tabCaptions.size(), 3u);
    EXPECT_EQ(d.tabCaptions[0], U(k.caption));
    EXPECT_EQ(d.tabTexts[0], U(k.text)) << k.caption;
  }
}

TEST(MeasureInfo, PointEllipseAndTextTexts) {
  MeasureFixture f;
  const tagBPOINT p{5, 5};
  const int mark = f.doc.AppendMarkGeom(&p, 0);
  ASSERT_GE(mark, 0);
  f.doc.m_Marks.At(mark).size = 2;
  f.doc.m_Marks.At(mark).angle = 30;
  tagFIGELLIPSE e;
  f.doc.FillFigHeadLinked(&e.head, 0);
  e.head.state = 1;
  e.arc = {0, 0, 20, 0, 360};
  // The ratio gives the second radius, 20 * 0.5 = 10, and so the area pi * 20 * 10 = 628.32.
  e.ratio = 0.5;
  const int ellipse = f.doc.AppendEllipse(&e, true);
  ASSERT_GE(ellipse, 0);
  const tagBPOINT at{10, 10};
  const int text = f.doc.AppendTextAt(0, "A\r\nB", 0, 0, &at);
  ASSERT_GE(text, 0);
  f.doc.m_Texts.At(text).attr.lineSpacing = 3;
  const EntityInfoContext c{f.doc, f.s.settings.meas, 0, false};
  InquiryData d;
  ASSERT_TRUE(BuildEntityInformation(c, FIG_POINT, mark, &d));
  EXPECT_EQ(d.tabTexts[0], U("座標:X=5 Y=5\r\n倍率=2\r\n角度=30"));
  // Texts and points have no line type: the attribute tab is the colour.
  EXPECT_EQ(d.tabTexts[1].rfind("#", 0), 0u);
  EXPECT_EQ(d.tabTexts[1].find("\r\n"), std::string::npos);

  // A fresh record, so that no tab of the entity before can be taken for the new result.
  d = InquiryData{};
  ASSERT_TRUE(BuildEntityInformation(c, FIG_ELLIPSE, ellipse, &d));
  EXPECT_EQ(d.tabCaptions[0], U("楕円"));
  const std::string head =
      U("中心:X=0 Y=0\r\nX半径=20\r\nY半径=10\r\n傾き=0\r\n面積≒628.32/0㎡\r\n周長≒");
  // The fixed part is compared first; what follows it is the circumference, which is read back as
  // a number because it is only approximate.
  ASSERT_EQ(d.tabTexts[0].compare(0, head.size(), head), 0) << d.tabTexts[0];
  // The circumference of the outline, close to Ramanujan's 96.8845.
  EXPECT_NEAR(MeasParseNumber(f.s.settings.meas, d.tabTexts[0].substr(head.size())), 96.8845, 0.1);

  d = InquiryData{};
  ASSERT_TRUE(BuildEntityInformation(c, FIG_TEXT, text, &d));
  const tagTEXTFORMAT& fm = f.doc.m_TextFormats.At(0);
  char line[128];
  // The expected line is built from the document's own format, so it holds whatever the default
  // sizes are. Format 0 is shown to the user as #1.
  std::snprintf(line, sizeof line, "#1 %s=%.1f %s=%.1f %s=%.1f", U("高さ").c_str(), fm.height,
                U("幅").c_str(), fm.width, U("間隔").c_str(), fm.spacing);
  EXPECT_EQ(d.tabTexts[0],
            U("原点:X=10 Y=10\r\n") + line + U("\r\n角度=0\r\n行間=3.0"));
}

TEST(MeasureInfo, HatchOutlineAreaAndABowTie) {
  MeasureFixture f;
  // Builds a hatch from a run of vertices. They have to follow one another in m_HatchEdges, since
  // the hatch is given only the first index and the count. The edge flag is 1 on each vertex but
  // the last, which repeats the first and has no edge after it.
  auto hatch = [&f](std::vector<tagBPOINT> pts) {
    const int first = f.doc.m_HatchEdges.Count();
    for (std::size_t i = 0; i < pts.size(); ++i)
      f.doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, i + 1 < pts.size() ? 1 : 0, pts[i].x, pts[i].y);
    return f.doc.AppendHatchFromEdges(first, static_cast<int>(pts.size()), 0);
  };
  const int square = hatch({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  // The edges (0, 0) to (10, 10) and (10, 0) to (0, 10) cross at (5, 5).
  const int bowTie = hatch({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
  ASSERT_GE(square, 0);
  ASSERT_GE(bowTie, 0);
  EXPECT_DOUBLE_EQ(HatchOutlineArea(f.doc, square), 100);
  EXPECT_EQ(HatchOutlineArea(f.doc, bowTie), 0);  // crossing pieces: no area
}

TEST(MeasureInfo, RememberingAHatchMakesItTheCurrentSetting) {
  MeasureFixture f;
  HatchSettings& hatch = f.h.settings.hatch;
  // The current pattern and angle are read through the shared options, so they are noted here and
  // put back at the end.
  const int savedKind = CurrentHatchPattern(f.opts);
  const double savedAngle = CurrentHatchAngle(f.opts);
  tagFIGHATCH h;
  f.doc.FillFigHeadLinked(&h.head, 0);
  h.head.state = 1;
  h.pattern = 2;
  h.param1 = 7.5;
  h.param2 = 2.5;
  h.angle = 30;
  const int index = f.doc.AppendHatch(&h);
  ASSERT_GE(index, 0);
  // The two extra pointers in the context are where the remembered values go: the options for
  // pattern and angle, the hatch settings for the pitches.
  RememberEntityInfo({f.doc, f.s.settings.meas, 0, false, &f.opts, &hatch}, FIG_HATCH, index);
  EXPECT_EQ(CurrentHatchPattern(f.opts), 2);
  EXPECT_DOUBLE_EQ(CurrentHatchAngle(f.opts), 30);
  // CurrentHatchSetting picks the entry through the options, so this reads the pitches under the
  // pattern just remembered. param1 arrives as pitch[0] and param2 as pitch[1].
  EXPECT_DOUBLE_EQ(CurrentHatchSetting(f.opts, hatch).pitch[0], 7.5);
  EXPECT_DOUBLE_EQ(CurrentHatchSetting(f.opts, hatch).pitch[1], 2.5);
  SetCurrentHatchPattern(f.opts, savedKind);
  SetCurrentHatchAngle(f.opts, savedAngle);
}

TEST(MeasureInfo, RememberingATextMakesItsFormatAndAlignmentCurrent) {
  MeasureFixture f;
  const tagBPOINT at{10, 10};
  const int t = f.doc.AppendTextAt(2, "ABC", 0, 0, &at);
  ASSERT_GE(t, 0);
  f.doc.m_Texts.At(t).attr.hAlign = TEXT_CENTER;
  f.doc.m_Texts.At(t).attr.vAlign = TEXT_MIDDLE;
  const int savedFormat = f.opts.nTextFormat;
  // Starts from a format other than the text's own 2, so that the change can be seen.
  f.opts.nTextFormat = 0;
  f.remember = true;
  // Goes through the dialog hook, which answers OK with remember set; the format and alignment are
  // taken over from that answer.
  f.s.measureCommands->ShowEntityInfo(FIG_TEXT, t);
  ASSERT_EQ(f.shown.size(), 1u);
  EXPECT_EQ(f.shown.back().tabCaptions.at(0), U("文字"));
  EXPECT_EQ(f.opts.nTextFormat, 2);
  EXPECT_EQ(f.s.docSettings.textAlignCode, 4);  // centre, middle
  f.opts.nTextFormat = savedFormat;
}

TEST(MeasureTexts, TextTallyCountsSingleLineTextsOnly) {
  // The text with a line break is left out of each tally below.
  const std::vector<std::string> texts = {"A", "AB", "A", "x\r\ny", "B"};
  const std::string a = "A";
  // With false the filter accepts texts that contain "A", so "AB" is listed; with true the whole
  // text must match. Without a filter "B" is counted as well.
  EXPECT_EQ(TextTallyLines(texts, &a, false),
            (std::vector<std::string>{"\"A\",2", "\"AB\",1"}));
  EXPECT_EQ(TextTallyLines(texts, &a, true), (std::vector<std::string>{"\"A\",2"}));
  EXPECT_EQ(TextTallyLines(texts, nullptr, false),
            (std::vector<std::string>{"\"A\",2", "\"AB\",1", "\"B\",1"}));
}

TEST(MeasureTexts, FigureTallyCountsPartsByFileAndNamedGroups) {
  // The two doors share name and file and become one line with count 2. The group without a name
  // is dropped, while the part without a name is listed under its file name.
  const std::vector<FigureTallyItem> items = {
      {true, "door", "/p/door.pt"}, {true, "door", "/p/door.pt"}, {false, "", ""},
      {false, "wall", ""},          {true, "", "/p/win.jwk"}};
  // The callback answers "c" for whatever path it gets, yet the .jwk part has an empty comment.
  // Parts come before groups, although the wall stands before the window in the input.
  const auto lines = FigureTallyLines(items, [](const std::string&) { return std::string("c"); });
  EXPECT_EQ(lines, (std::vector<std::string>{"\"door\",2,\"c\",\"" + U("部品") + "\"",
                                             "\"win.jwk\",1,\"\",\"" + U("部品") + "\"",
                                             "\"wall\",1,\"\",\"" + U("グループ") + "\""}));
}

TEST(MeasureTexts, TallyLinesSortCaseInsensitively) {
  InquiryData d;
  d.tabCaptions = {"T"};
  d.tallyCommand = 32874;
  d.tallyColumns = "C";
  // Sorting by byte value would put "B" and "C" before "a". Ignoring case gives a, b, B, C, with
  // the equal pair b and B in the order they came in.
  d.tallyLines = {"\"b\",1", "\"B\",2", "\"a\",3", "\"C\",1"};
  std::tm now{};
  // tm_year counts from 1900 and tm_mon from 0, so month 11 is printed as 12. The minute 5 must be
  // padded to 05.
  now.tm_year = 126;
  now.tm_mon = 11;
  now.tm_mday = 15;
  now.tm_hour = 9;
  now.tm_min = 5;
  d.documentName = "x.tvd";
  EXPECT_EQ(TallyText(d, now), U("【x.tvdのT 】2026/12/15 09:05") +
                                   "\r\nC\r\n\"a\",3\r\n\"b\",1\r\n\"B\",2\r\n\"C\",1");
}

TEST(MeasureTexts, CsvFieldsAreQuotedAndDefused) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"=SUM(A1)", "\"'=SUM(A1)\""},
      {"-3", "\"'-3\""},
      {"a,b", "\"a,b\""},
  };
  // Inner quotes are doubled, as CSV requires. Fields that start with '=' or '-' get an apostrophe
  // in front so that a spreadsheet takes them as text and not as a formula.
  for (const Case& c : cases) EXPECT_EQ(CsvQuoted(c.in), c.out) << c.in;
  // A double-byte character whose second byte is '"' (none in CP932) or
  // '\\' stays whole.
  const std::string hyo = U("表");
  EXPECT_EQ(CsvQuoted(hyo), "\"" + hyo + "\"");
}

TEST(MeasureTexts, EdgeLoopAreaCountsArcs) {
  // The helpers make the two kinds of record in an outline: v a corner, c the centre of an arc. An
  // arc stands between its end points and carries no radius, which follows from the distance to
  // them: (20, 0) to (20, 5) is 5.
  auto v = [](double x, double y) {
    tagHATCHEDGE e;
    e.kind = HATCHEDGE_VERTEX;
    e.edge = 1;
    e.x = x;
    e.y = y;
    return e;
  };
  auto c = [](int kind, double x, double y) {
    tagHATCHEDGE e;
    e.kind = static_cast<std::uint8_t>(kind);
    e.edge = 1;
    e.x = x;
    e.y = y;
    return e;
  };
  // The circle starts and ends at (10, 0) and runs clockwise, yet its area is expected as
  // positive. In the rectangles, counter-clockwise about (20, 5) passes (25, 5) and adds the half
  // disc of pi * 25 / 2, while clockwise passes (15, 5) and takes it away.
  const double pi = std::acos(-1.0);
  // A full circle as the hatch outline holds it.
  EXPECT_NEAR(EdgeLoopArea({v(10, 0), c(HATCHEDGE_ARC_CW, 0, 0), v(10, 0)}), pi * 100, 1e-9);
  // A 20 x 10 rectangle with a half disc of radius 5 bulging out of its
  // right side, and the same with the half disc cut in.
  EXPECT_NEAR(EdgeLoopArea({v(0, 0), v(20, 0), c(HATCHEDGE_ARC_CCW, 20, 5), v(20, 10), v(0, 10),
                            v(0, 0)}),
              200 + pi * 12.5, 1e-9);
  EXPECT_NEAR(EdgeLoopArea({v(0, 0), v(20, 0), c(HATCHEDGE_ARC_CW, 20, 5), v(20, 10), v(0, 10),
                            v(0, 0)}),
              200 - pi * 12.5, 1e-9);
}

}  // namespace
}  // namespace tv::cmdtest
