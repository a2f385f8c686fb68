// Paper, scale and units: the scale text rules, the dialogs' rules, the
// paper of a drawing, the rescaling of layer groups and its transform, the
// origin pick, the change of paper and scale through its figure file and
// the area copy onto the clipboard, driven through the engine.

#include "cad/commands/paper_scale_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/formats/template_file.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "common/geometry/geo_textbox.h"
#include "common/geometry/paper.h"
#include "platform/temp_dir.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Plain value tests come first: they call the scale text functions and the dialog data structs
// directly, with no session behind them. The command tests build on PaperFixture, which routes the
// paper commands into a test session and puts lambdas in the place of dialogs, so a test scripts
// the user's answer and then sends command ids and clicks. ChangeFixture adds the question, the
// backup and the two-corner area pick of the scale change; CopyFixture adds a view window and a
// counted clipboard. Hooks and message box answers have to be set before the command or click that
// uses them, because they are called inside it.
constexpr int kIdYes = 6, kIdNo = 7;
constexpr int kChange = 32981, kPaper = 32914, kCopy = 33506, kPaperScale = 32980;

// The accepted form is a whole number from 1 to 1e15 with an optional plus sign. Fractions,
// exponents, zero, negatives and empty text are turned down.
TEST(PaperScaleText, ParseTable) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"100", true, 100},
               {"1", true, 1},
               {"+20", true, 20},
               {"1000000000000000", true, 1e15},
               {"1000000000000001", false, 0},
               {"1.5", false, 0},
               {"0", false, 0},
               {"-5", false, 0},
               {"", false, 0},
               {"1e3", false, 0},
               {"abc", false, 0}};
  for (const Case& c : cases) {
    // The -1 is a sentinel no valid scale can equal, so the check after a refused text proves that
    // the parser left the output alone.
    double v = -1;
    EXPECT_EQ(NumParseScale(c.text, &v), c.ok ? 1 : 0) << c.text;
    if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    else EXPECT_EQ(v, -1) << c.text;
  }
}

// A scale below 1 is printed as its reciprocal and flagged by the return value: 0.5 becomes "2"
// with 1, and 0.01 becomes "100" with 1. The text is a whole number, so 2.5 comes out as "2" and
// can't be parsed back to the same scale.
TEST(PaperScaleText, FormatTable) {
  struct Case {
    double scale;
    const char* text;
    int reciprocal;
  } cases[] = {{100, "100", 0}, {1, "1", 0}, {0.5, "2", 1}, {0.01, "100", 1}, {2.5, "2", 0}};
  for (const Case& c : cases) {
    char buf[128];
    EXPECT_EQ(PaperFormatScale(buf, c.scale), c.reciprocal) << c.scale;
    EXPECT_STREQ(buf, c.text) << c.scale;
  }
  // Kind 1 reads the text as a reciprocal, the inverse of the flag returned above: "100" gives 1 /
  // 100 = 0.01.
  ScaleChoice s;
  s.kind = 1;
  s.text = "100";
  ASSERT_TRUE(s.Ok());
  EXPECT_DOUBLE_EQ(s.Scale(), 0.01);
}

// A paper with a single orientation forces the value back to 0 as soon as the paper changes, so a
// stale 1 can't reach the drawing. Position 14 shows that the rule depends on the dialog: the
// paper dialog lets it turn, the change-scale dialog does not.
TEST(PaperScaleDialogs, OrientationFollowsThePaper) {
  CPaperScaleDlgData d;
  d.position = 7;  // 2A
  d.orientation = 1;
  d.OnPaperChanged();
  EXPECT_FALSE(d.OrientationEnabled());
  EXPECT_EQ(d.orientation, 0);
  d.position = 14;  // the postcard has both ways in the paper dialogs
  d.orientation = 1;
  d.OnPaperChanged();
  EXPECT_TRUE(d.OrientationEnabled());
  EXPECT_EQ(d.orientation, 1);
  CChangeScaleDlgData c;
  c.position = 14;
  EXPECT_FALSE(c.OrientationEnabled());
  // The choice to change figures too is open only when a group mode other than 0 is picked.
  d.groupMode = 0;
  EXPECT_FALSE(d.ChangeFiguresEnabled());
  d.groupMode = 1;
  EXPECT_TRUE(d.ChangeFiguresEnabled());
}

// The tighter of the two paper-to-area ratios decides. For 400 x 300 on A3 these are 420/400 =
// 1.05 and 297/300 = 0.99, so the exact scale would be 1/0.99, about 1.01, and the choice goes up
// to 5.
TEST(PaperScaleDialogs, ScaleCalculation) {
  CChangeScaleDlgData d;
  d.drawingScale = 1;
  d.position = 3;  // A3 420 x 297
  d.areaWidth = 400;
  d.areaHeight = 300;
  ASSERT_TRUE(d.CalculateScale());
  EXPECT_EQ(d.scale.kind, 0);
  EXPECT_EQ(d.scale.text, "5");
  d.areaWidth = 210;  // m = 2, s = 0.5
  d.areaHeight = 148.5;
  ASSERT_TRUE(d.CalculateScale());
  // Kind 1 with text "1" is the scale 1/1. The exact fit would be 0.5, so here too the chosen
  // scale leaves room around the area instead of filling the paper.
  EXPECT_EQ(d.scale.kind, 1);
  EXPECT_EQ(d.scale.text, "1");
  // Nothing to fit: no division by zero, nothing changes.
  d.areaHeight = 0;
  d.scale.text = "7";
  EXPECT_FALSE(d.CalculateScale());
  EXPECT_EQ(d.scale.text, "7");
  // The area is valid again, so this refusal comes from the paper alone: an unspecified paper has
  // no size to divide by.
  d.areaHeight = 10;
  d.position = CChangeScaleDlgData::kUnspecified;
  EXPECT_FALSE(d.CalculateScale());
}

// A factor is the old scale over the new one, 100 / 50 = 2, and 0 stands for a size that is not to
// be changed. The text size has its own switch, while the other three also need the details to be
// on, even if their own switches are set.
TEST(PaperScaleDialogs, SizeFactors) {
  CChangeScaleDlgData d;
  d.drawingScale = 100;
  d.changeEndMarks = d.moveDimValues = d.changeMarkers = 1;
  d.details = 0;
  d.changeTextSize = 0;
  EXPECT_EQ(d.SizeFactors(50), (std::array<double, 4>{0, 0, 0, 0}));
  d.changeTextSize = 1;
  EXPECT_EQ(d.SizeFactors(50), (std::array<double, 4>{2, 0, 0, 0}));
  d.details = 1;
  EXPECT_EQ(d.SizeFactors(50), (std::array<double, 4>{2, 2, 2, 2}));
}

// Puts the paper commands behind the test session's routing and adds short builders for the
// entities these tests need. The builders return the index of the new record.
struct PaperFixture : CommandFixture {
  PaperScaleCommands& paper = *s.paperScaleCommands;
  int panes = 0;

  PaperFixture() {
    Route(paper);
    // Counts the refreshes of the status panes, so a test can see that a changed scale or unit was
    // announced.
    paper.Hooks().updatePanes = [this] { ++panes; };
  }

  int Text(double x, double y, const char* t) {
    const tagBPOINT p{x, y};
    return doc.AppendTextAt(2, t, 0, 0, &p);
  }
  int Point(double x, double y) {
    const tagBPOINT p{x, y};
    return doc.AppendMarkGeom(&p, 0);
  }
  // Builds a linked polyline in two stages: the record is appended with no first segment, then
  // ExplodePolyline works on the stored record by its index. The order matters, since the index
  // exists only after the append.
  int Poly(const std::vector<tagBPOINT>& pts) {
    tagFIGPOLY rec;
    doc.FillFigHeadLinked(&rec.head, 0);
    rec.head.state = 1;
    rec.firstSegment = -1;
    const int p = doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
    doc.ExplodePolyline(p);
    return p;
  }
};

// With no entities there are no extents to take a paper from, so the call reports false and keeps
// both the old paper and the old origin. The anchor 4 passed along must not move the origin
// either.
TEST(PaperSet, UnspecifiedOnEmptyDrawingChangesNothing) {
  PaperFixture f;
  f.doc.m_nPaper = 3;
  f.doc.m_Origin = {7, 8};
  EXPECT_FALSE(f.paper.ApplyPaper(4, 0, PAPER_POSITION_UNSPECIFIED));
  EXPECT_EQ(f.doc.m_nPaper, 3);
  EXPECT_EQ(f.doc.m_Origin.x, 7);
  EXPECT_EQ(f.doc.m_Origin.y, 8);
}

TEST(PaperSet, PaperAnchorAndExtents) {
  PaperFixture f;
  // The arguments run anchor, orientation, position, whereas PaperIndexFromPosition takes
  // position, orientation. They are all plain integers, so a swap would compile.
  ASSERT_TRUE(f.paper.ApplyPaper(8, 1, 2));  // A2 upright, anchor 8
  EXPECT_EQ(f.doc.m_nPaper, PaperIndexFromPosition(2, 1));
  const tagBLINE r = DocPaperRect(f.doc);
  tagBPOINT want;
  GeoAnchorPointOfRect(8, &r, &want);
  EXPECT_EQ(f.doc.m_Origin.x, want.x);
  EXPECT_EQ(f.doc.m_Origin.y, want.y);
  EXPECT_EQ(f.doc.m_Native.paperFrame[2], r.p2.x);
  // One line is enough to give the drawing extents, and the same unspecified position that is
  // refused on an empty drawing now succeeds. The paper rectangle then follows the line, from x =
  // 10 up to y = 70.
  f.Line(10, 20, 110, 70);
  ASSERT_TRUE(f.paper.ApplyPaper(-1, 0, PAPER_POSITION_UNSPECIFIED));
  EXPECT_EQ(f.doc.m_nPaper, -1);
  const tagBLINE e = DocPaperRect(f.doc);
  EXPECT_NEAR(e.p1.x, 10, 1e-9);
  EXPECT_NEAR(e.p2.y, 70, 1e-9);
}

TEST(PaperSet, DialogOkSetsPaperScaleAndUnits) {
  PaperFixture f;
  // Returning 1 stands for OK. The values written into the dialog data are what the command then
  // carries over to the drawing and the settings.
  f.paper.Hooks().runPaperScaleDialog = [](CPaperScaleDlgData& d) {
    d.position = 2;
    d.orientation = 0;
    d.scale.kind = 0;
    d.scale.text = "50";
    d.unit = 1;
    d.digits = 2;
    return 1;
  };
  f.cmd(kPaperScale);
  EXPECT_EQ(f.doc.m_nPaper, PaperIndexFromPosition(2, 0));
  // The display scale and the current scale are separate fields and have to move together.
  EXPECT_EQ(f.doc.m_dDisplayScale, 50);
  EXPECT_EQ(f.doc.m_dCurScale, 50);
  EXPECT_EQ(f.doc.m_nLengthUnit, 1);
  EXPECT_EQ(f.paper.Settings().digits, 2);
  EXPECT_GT(f.panes, 0);
}

TEST(PaperSet, LayerGroupRescale) {
  PaperFixture f;
  // Starting from 100 everywhere makes a group that was rescaled easy to tell from one that was
  // left.
  for (tagLAYERGROUP& g : f.doc.m_LayerGroups) g.scale = 100;
  // The gap of 0.0005 counts as equal, so this group must keep its exact value even when all
  // groups are asked for. Comparing with 50.0005 rather than 50 shows it was not rewritten.
  f.doc.m_LayerGroups[2].scale = 50.0005;  // within 0.001 of the new scale
  // The current layer packs group * 16 + layer, here 19, which makes group 1 the write group.
  f.doc.m_nCurLayer = 1 * 16 + 3;  // write group 1
  f.doc.m_dCurScale = f.doc.m_dDisplayScale = 50.0;
  // The first flag widens the change from the write group to all groups, the second takes the
  // figures along. The result tells whether a group changed, hence false when the same call is
  // repeated below.
  EXPECT_TRUE(f.paper.RescaleLayerGroups(false, false));
  EXPECT_EQ(f.doc.m_LayerGroups[1].scale, 50);
  EXPECT_EQ(f.doc.m_LayerGroups[0].scale, 100);
  EXPECT_EQ(f.doc.m_LayerGroups[2].scale, 50.0005);
  EXPECT_TRUE(f.paper.RescaleLayerGroups(true, false));
  EXPECT_EQ(f.doc.m_LayerGroups[0].scale, 50);
  EXPECT_EQ(f.doc.m_LayerGroups[2].scale, 50.0005);
  EXPECT_FALSE(f.paper.RescaleLayerGroups(true, false));
}

TEST(PaperSet, LayerGroupRescaleWithFigures) {
  PaperFixture f;
  for (tagLAYERGROUP& g : f.doc.m_LayerGroups) g.scale = 100;
  f.doc.m_nCurLayer = 0;
  const int c = f.Arc(30, 40, 10, 0, 360);
  const int t = f.Text(5, 6, "A");
  const int format = f.doc.m_Texts[t].attr.format;
  // Going from 100 to 50 gives the factor 100 / 50 = 2, applied about (0, 0): the centre (30, 40)
  // goes to (60, 80) and the radius 10 to 20.
  f.doc.m_dCurScale = f.doc.m_dDisplayScale = 50.0;
  ASSERT_TRUE(f.paper.RescaleLayerGroups(false, true));
  const std::vector<tagBCIRC> circles = f.LiveCircles();
  ASSERT_EQ(circles.size(), 1u);
  (void)c;
  EXPECT_NEAR(circles[0].cx, 60, 1e-9);
  EXPECT_NEAR(circles[0].cy, 80, 1e-9);
  EXPECT_NEAR(circles[0].r, 20, 1e-9);
  // Looks the text up again by its state instead of using its old index, because a change can
  // leave the old record dead and put the result in a new one.
  int live = -1;
  for (int i = 0; i < f.doc.m_Texts.Count(); ++i)
    if (f.doc.m_Texts[i].head.state >= 0) live = i;
  ASSERT_GE(live, 0);
  EXPECT_NEAR(f.doc.m_Texts[live].attr.pos.x, 10, 1e-9);
  EXPECT_NEAR(f.doc.m_Texts[live].attr.pos.y, 12, 1e-9);
  // Only the position is scaled; the text keeps its format, so its size on paper stays the same.
  EXPECT_EQ(f.doc.m_Texts[live].attr.format, format);
  // The rescale leaves nothing to undo, so callers can't rely on undo to get the old geometry
  // back.
  EXPECT_FALSE(f.doc.CanUndo());
}

TEST(PaperTransform, KindsFollowTheMatrix) {
  PaperFixture f;
  f.doc.m_nCurLayer = 0;
  f.Line(1, 2, 3, 4);
  f.Poly({{0, 0}, {10, 0}, {10, 5}});
  f.Arc(5, 5, 2, 0, 360);
  f.Point(7, 9);
  f.Text(4, 4, "T");
  // An entity of another layer group stays where it is.
  const int other = f.Line(50, 50, 60, 60);
  // Layer 16 is 1 * 16 + 0, the first layer of group 1, while the other entities are drawn on
  // layer 0 of group 0.
  f.doc.m_Lines[other].head.layer = 16;
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  const tagBPOINT zero{0, 0};
  GeoMatrixScale(&zero, 3, 3, &m);
  bool changed = false;
  ASSERT_TRUE(TransformFigs(f.doc, f.h.settings.dim, m, -1, 0, &changed));
  EXPECT_TRUE(changed);
  // Takes the point by value because GeoMatrixApply overwrites the point it is given.
  auto mapped = [&](tagBPOINT p) {
    GeoMatrixApply(&m, &p);
    return p;
  };
  std::vector<Seg> want;
  for (const auto& s : std::vector<Seg>{{1, 2, 3, 4}}) {
    const tagBPOINT a = mapped({s.x1, s.y1}), b = mapped({s.x2, s.y2});
    want.push_back({a.x, a.y, b.x, b.y});
  }
  // The line in the other group is expected with its old coordinates, next to the tripled (3,
  // 6)-(9, 12).
  want.push_back({50, 50, 60, 60});
  std::vector<tagBLINE> free;
  for (int i = 0; i < f.doc.m_Lines.Count(); ++i) {
    const tagFIGLINE& l = f.doc.m_Lines[i];
    if (l.head.state >= 0) free.push_back(l.line);
  }
  ExpectLines(free, want, "free lines");
  for (int i = 0; i < f.doc.m_Polylines.Count(); ++i) {
    const tagFIGPOLY& p = f.doc.m_Polylines[i];
    // A negative state marks a dead record, which may still hold the old points and would fail the
    // comparison.
    if (p.head.state < 0) continue;
    const tagBPOINT w = mapped({10, 5});
    EXPECT_NEAR(p.points[2].x, w.x, 1e-9);
    EXPECT_NEAR(p.points[2].y, w.y, 1e-9);
  }
  const std::vector<tagBCIRC> cs = f.LiveCircles();
  ASSERT_EQ(cs.size(), 1u);
  // A uniform factor of 3 keeps the circle a circle: centre 5 * 3 = 15, radius 2 * 3 = 6.
  EXPECT_NEAR(cs[0].cx, 15, 1e-9);
  EXPECT_NEAR(cs[0].r, 6, 1e-9);
  for (int i = 0; i < f.doc.m_Marks.Count(); ++i)
    if (f.doc.m_Marks[i].head.state >= 0) {
      EXPECT_NEAR(f.doc.m_Marks[i].pos.x, 21, 1e-9);
      EXPECT_NEAR(f.doc.m_Marks[i].pos.y, 27, 1e-9);
    }
  for (int i = 0; i < f.doc.m_Texts.Count(); ++i)
    if (f.doc.m_Texts[i].head.state >= 0) {
      EXPECT_NEAR(f.doc.m_Texts[i].attr.pos.x, 12, 1e-9);
    }
}

TEST(PaperOrigin, CtrlClickWithZeroMakesThePointTheOrigin) {
  PaperFixture f;
  f.doc.m_Origin = {0, 0};
  f.paper.Hooks().runPaperDialog = [](CPaperDlgData&) { return kPaperDlgPickOrigin; };
  int asked = 0;
  // The dialog opens with the picked point in the current coordinates and returns the coordinates
  // that point shall have. The new origin is the picked point minus the answer, so 0, 0 puts it
  // right on the point.
  f.paper.Hooks().runCoordDialog = [&](const tagBPOINT&, double* x, double* y) {
    ++asked;
    EXPECT_NEAR(*x, 30, 1e-9);
    EXPECT_NEAR(*y, 40, 1e-9);
    *x = 0;
    *y = 0;
    return 1;
  };
  f.cmd(kPaper);
  EXPECT_EQ(f.prompt(), 496);
  f.click(10, 10);  // a mark only
  EXPECT_EQ(f.doc.m_Origin.x, 0);
  // The click handler looks at the key state, so Ctrl has to be down before the click and is
  // released afterwards to keep later clicks plain.
  f.h.host.keysDown.insert(kKeyControl);
  f.click(30, 40);
  f.h.host.keysDown.clear();
  EXPECT_EQ(asked, 1);
  EXPECT_NEAR(f.doc.m_Origin.x, 30, 1e-9);
  EXPECT_NEAR(f.doc.m_Origin.y, 40, 1e-9);
  // An origin picked by hand belongs to no paper anchor, which is stored as -1.
  EXPECT_EQ(f.doc.m_Native.originPosition, -1);
}

// In the surveying convention the dialog shows and takes (y, x).
TEST(PaperOrigin, CtrlClickInTheSurveyingConventionExchangesXAndY) {
  PaperFixture f;
  f.doc.m_Origin = {0, 0};
  f.doc.Angles().SetSurveyConvention(1);
  f.paper.Hooks().runPaperDialog = [](CPaperDlgData&) { return kPaperDlgPickOrigin; };
  f.paper.Hooks().runCoordDialog = [&](const tagBPOINT&, double* x, double* y) {
    EXPECT_NEAR(*x, 40, 1e-9);
    EXPECT_NEAR(*y, 30, 1e-9);
    *x = 5;  // the picked point gets northing 5, easting 1
    *y = 1;
    return 1;
  };
  f.cmd(kPaper);
  f.h.host.keysDown.insert(kKeyControl);
  f.click(30, 40);
  f.h.host.keysDown.clear();
  // The answers are exchanged back before the subtraction: x = 30 - 1 = 29 and y = 40 - 5 = 35.
  // Without the exchange the origin would land on (25, 39).
  EXPECT_NEAR(f.doc.m_Origin.x, 29, 1e-9);
  EXPECT_NEAR(f.doc.m_Origin.y, 35, 1e-9);
}

// The right button ends the pick with the mark of the last plain click, without asking for
// coordinates.
TEST(PaperOrigin, RightButtonTakesTheMark) {
  PaperFixture f;
  f.paper.Hooks().runPaperDialog = [](CPaperDlgData&) { return kPaperDlgPickOrigin; };
  f.cmd(kPaper);
  f.click(12, 34);
  f.finish();
  EXPECT_NEAR(f.doc.m_Origin.x, 12, 1e-9);
  EXPECT_NEAR(f.doc.m_Origin.y, 34, 1e-9);
}

// Starts from an A3 drawing at 1:100 with its layer groups at the same scale, so a changed scale
// shows up in each of these fields. Dialog answers are queued in a deque and served through
// Answer.
struct ChangeFixture : PaperFixture {
  std::deque<std::function<int(CChangeScaleDlgData&)>> dialogs;
  ChangeFixture() {
    // The session's own wiring comes first and the scripted dialog is put in after it, so the
    // scripted one is what the command meets.
    s.WirePaperScaleCommands();
    paper.Hooks().runChangeScaleDialog = [this](CChangeScaleDlgData& d) {
      return Answer(dialogs, d);
    };
    doc.m_nPaper = PaperIndexFromPosition(3, 0);  // A3
    doc.m_dDisplayScale = doc.m_dCurScale = 100;
    for (tagLAYERGROUP& g : doc.m_LayerGroups) g.scale = 100;
  }
  // The Yes is queued before the command is sent because the question is asked while the command
  // starts.
  void Start() {
    h.host.messageBoxAnswers.push_back(kIdYes);
    cmd(kChange);
  }
};

// The question comes before the backup, so a No leaves the number of automatic saves as it was and
// the command is never entered.
TEST(PaperChange, NoInTheQuestionDoesNothing) {
  ChangeFixture f;
  f.h.host.messageBoxAnswers.push_back(kIdNo);
  const int saves = f.h.host.autoSaves;
  f.cmd(kChange);
  ASSERT_EQ(f.h.host.messageBoxes.size(), 1u);
  EXPECT_EQ(f.h.host.messageBoxes[0], std::string(res::StringCp932(591)));
  EXPECT_EQ(f.h.host.autoSaves, saves);
  EXPECT_NE(f.engine.nCommand, kChange);
}

// The change ends with an empty undo list, so the backup is the way back. If it can't be written,
// the command ends with a message before any corner is picked.
TEST(PaperChange, WithoutBackupItStops) {
  ChangeFixture f;
  f.h.host.autoSaveWrites = false;
  f.Start();
  EXPECT_NE(f.engine.nCommand, kChange);
  EXPECT_EQ(f.h.host.messageBoxes.back(), std::string(res::StringCp932(5501)));
}

TEST(PaperChange, HundredToFiftyDoublesAboutThePaperCentre) {
  ChangeFixture f;
  // With the centre (210, 150) going to (210, 148.5) and a factor of 100 / 50 = 2, the end (200,
  // 140) lies 10 left and 10 below and lands on (210 - 20, 148.5 - 20) = (190, 128.5).
  f.Line(200, 140, 220, 160);
  f.Line(0, 0, 5, 0);  // outside the area: gone
  f.dialogs.push_back([](CChangeScaleDlgData& d) {
    EXPECT_DOUBLE_EQ(d.drawingScale, 100);
    // The corners at x = 160 and x = 260 give the width the dialog is shown.
    EXPECT_NEAR(d.areaWidth, 100, 1e-9);
    d.scale.kind = 0;
    d.scale.text = "50";
    return 1;
  });
  f.Start();
  EXPECT_EQ(f.engine.nCommand, kChange);
  EXPECT_EQ(f.prompt(), 645);
  f.click(160, 100);
  EXPECT_EQ(f.step(), 2);
  // The second corner runs the dialog and, on OK, the whole change, so the results can be checked
  // right after this click.
  f.click(260, 200);
  EXPECT_EQ(f.doc.m_dDisplayScale, 50);
  EXPECT_EQ(f.doc.m_dCurScale, 50);
  for (const tagLAYERGROUP& g : f.doc.m_LayerGroups) EXPECT_EQ(g.scale, 50);
  // The area's centre (210, 150) lands on the paper's centre (210, 148.5),
  // lengths doubled.
  ExpectLines(f.LiveLines(), {{190, 128.5, 230, 168.5}}, "read back");
  EXPECT_FALSE(f.doc.CanUndo());
  EXPECT_EQ(f.doc.UndoEnd(), 0);
  ASSERT_FALSE(f.status.notes.empty());
  const std::string note(res::StringCp932(909));
  // The status line takes the resource text up to its first line break.
  EXPECT_EQ(f.status.notes.back(), note.substr(0, note.find('\n')));
  EXPECT_NE(f.engine.nCommand, kChange);
}

// With "文字ｻｲｽﾞをﾃﾞﾌｫﾙﾄにする" the text styles come from the default
// template's "[text]"; the dimension-value setting is the user's again
// afterwards.
TEST(PaperChange, DefaultTextSizesComeFromTheTemplate) {
  ChangeFixture f;
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("tvt"));
  const std::filesystem::path templ = dir.Path() / "default.tvt";
  {
    CDrawDoc t;
    // Drops the formats a new document starts with, so the template carries a single one and it
    // sits at index 0, where the check at the end looks.
    t.FreeTextFormats();
    tagTEXTFORMAT fmt;
    fmt.height = 7;
    fmt.width = 6;
    std::strcpy(fmt.font.lfFaceName, "Tpl");
    t.AppendTextFormat(&fmt);
    TemplateProgram program;
    ASSERT_TRUE(WriteTemplate(t, templ, program));
  }
  f.s.defaultTemplate = [&] { return templ; };
  // The text lies inside the area picked below, from (160, 100) to (260, 200), so it takes part in
  // the change.
  f.Text(210, 150, "abc");
  // A recognisable user value: the last check proves that it survives the loading of the template.
  f.h.settings.dim.Scale = 2;
  f.dialogs.push_back([](CChangeScaleDlgData& d) {
    d.scale.kind = 0;
    d.scale.text = "50";
    d.changeTextSize = 1;
    d.defaultTextSize = 1;
    return 1;
  });
  f.Start();
  f.click(160, 100);
  f.click(260, 200);
  EXPECT_EQ(f.doc.m_dCurScale, 50);
  ASSERT_GT(f.doc.m_TextFormats.Count(), 0);
  EXPECT_STREQ(f.doc.m_TextFormats[0].font.lfFaceName, "Tpl");
  EXPECT_EQ(f.h.settings.dim.Scale, 2);
}

// The scale stays at 100, so the factor is 1 and the line keeps its 20 by 20 extents. These become
// the paper rectangle.
TEST(PaperChange, UnspecifiedPaperTakesTheNewExtents) {
  ChangeFixture f;
  f.Line(200, 140, 220, 160);
  f.dialogs.push_back([](CChangeScaleDlgData& d) {
    d.position = CChangeScaleDlgData::kUnspecified;
    d.scale.text = "100";
    return 1;
  });
  f.Start();
  f.click(150, 100);
  f.click(250, 200);
  EXPECT_EQ(f.doc.m_nPaper, -1);
  const tagBLINE r = DocPaperRect(f.doc);
  EXPECT_NEAR(r.p2.x - r.p1.x, 20, 1e-6);
  EXPECT_NEAR(r.p2.y - r.p1.y, 20, 1e-6);
}

// Both halves of the round trip through the figure file can fail, and each has to leave the
// drawing, its scales and its layer groups as they were. The command stays active at its first
// step, ready for another area.
TEST(PaperChange, FailedWriteOrReadLeavesTheDrawing) {
  for (const bool failRead : {false, true}) {
    ChangeFixture f;
    f.Line(200, 140, 220, 160);
    f.Arc(210, 150, 3, 0, 360);
    const Snapshot before = f.Snap();
    if (failRead) {
      // The real hook is copied before it is replaced and captured by value; otherwise the wrapper
      // would end up calling itself. Letting it run first makes the test cover a drawing that was
      // already altered when the failure is reported.
      auto real = f.paper.Hooks().readAreaFile;
      f.paper.Hooks().readAreaFile = [real](const std::string& p, const tagBPOINT& c, bool d) {
        real(p, c, d);  // half done, then it fails
        return false;
      };
    } else {
      f.paper.Hooks().writeAreaFile = [](const tagBPOINT*, const std::array<double, 4>&,
                                         std::string*) { return false; };
    }
    f.dialogs.push_back([](CChangeScaleDlgData& d) {
      d.scale.text = "50";
      return 1;
    });
    f.Start();
    f.click(150, 100);
    f.click(250, 200);
    EXPECT_EQ(f.Snap(), before) << failRead;
    EXPECT_EQ(f.doc.m_dDisplayScale, 100) << failRead;
    EXPECT_EQ(f.doc.m_LayerGroups[0].scale, 100) << failRead;
    EXPECT_EQ(f.step(), 1) << failRead;
    EXPECT_EQ(f.engine.nCommand, kChange) << failRead;
    if (failRead) {
      EXPECT_EQ(f.h.host.messageBoxes.back(), std::string(res::StringCp932(5502)));
    }
  }
}

TEST(PaperChange, DegenerateAreaIsRefused) {
  ChangeFixture f;
  f.Start();
  f.click(10, 10);
  // The same y as the first corner gives an area of height 0. The dialog is not run and the step
  // stays at 2, so the first corner is kept and another second one can be clicked.
  f.click(50, 10);
  EXPECT_EQ(f.dialogsRun, 0);
  EXPECT_EQ(f.step(), 2);
}

TEST(PaperChange, DetailOptionsKeptOnlyWhileShown) {
  ChangeFixture f;
  f.dialogs.push_back([](CChangeScaleDlgData& d) {
    // With the details closed, a set end mark switch must not reach the settings. The dialog is
    // left with 2 instead of the 1 of an OK, and the command goes back to the first corner.
    d.details = 0;
    d.changeEndMarks = 1;
    d.changeTextSize = 1;
    return 2;
  });
  f.Start();
  f.click(150, 100);
  f.click(250, 200);
  EXPECT_EQ(f.paper.Settings().changeEndMarks, 0);
  EXPECT_EQ(f.step(), 1);
}

// Replaces the view and the clipboard: tests change the window to imitate a zoom and set busy to
// make the copy fail.
struct CopyFixture : PaperFixture {
  std::array<double, 4> window{0, 0, 420, 297};
  int copies = 0;
  bool busy = false;
  CopyFixture() {
    paper.Settings().copyType = 1;
    paper.Hooks().viewWindow = [this] { return window; };
    // The command has to hand over the corners sorted, lower left before upper right, in whatever
    // order they were clicked.
    paper.Hooks().copyAreaToClipboard = [this](const tagBPOINT& lo, const tagBPOINT& hi, int t) {
      EXPECT_EQ(t, 1);
      EXPECT_LT(lo.x, hi.x);
      EXPECT_LT(lo.y, hi.y);
      ++copies;
      return !busy;
    };
  }
};

TEST(PaperCopyArea, DisabledWithoutCopyType) {
  CopyFixture f;
  CmdUI ui;
  ui.id = kCopy;
  f.s.docCommands.Update(ui);
  EXPECT_TRUE(ui.enabled);
  f.paper.Settings().copyType = 0;
  // A fresh CmdUI is used because the first one still holds the enabled state of the earlier
  // update.
  CmdUI off;
  off.id = kCopy;
  f.s.docCommands.Update(off);
  EXPECT_FALSE(off.enabled);
}

TEST(PaperCopyArea, ZoomBetweenClicksDiscardsTheCorner) {
  CopyFixture f;
  f.cmd(kCopy);
  EXPECT_EQ(f.prompt(), 973);
  f.click(10, 10);
  EXPECT_EQ(f.step(), 2);
  // The window differs from the one in which the first corner was clicked, so the next click drops
  // that corner and starts over instead of copying. The two clicks after that, in an unchanged
  // window, copy once.
  f.window = {0, 0, 210, 148};
  f.click(50, 50);
  EXPECT_EQ(f.copies, 0);
  EXPECT_EQ(f.step(), 1);
  f.click(10, 10);
  f.click(50, 60);
  EXPECT_EQ(f.copies, 1);
  EXPECT_EQ(f.step(), 1);
}

// The hook returns false when busy; the command shows its message and returns to the first corner,
// so the user can simply try again.
TEST(PaperCopyArea, BusyClipboardGivesTheMessage) {
  CopyFixture f;
  f.busy = true;
  f.cmd(kCopy);
  f.click(10, 10);
  f.click(50, 60);
  ASSERT_FALSE(f.h.host.messageBoxes.empty());
  EXPECT_EQ(f.h.host.messageBoxes.back(), std::string(res::StringCp932(786)));
  EXPECT_EQ(f.step(), 1);
}

}  // namespace
}  // namespace tv::cmdtest
