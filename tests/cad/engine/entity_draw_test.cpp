// Entity drawing: the order of DrawAll and its abort polls, draw and erase
// by index, display colours (hidden groups, display layers, link mode),
// solids clipped to the view and their corner table, scale-area frames.

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "cad/engine/display_state.h"
#include "cad/engine/entity_draw.h"
#include "cad/engine/line_types.h"
#include "cad/engine/recording_device.h"
#include "tests/cad/engine/sample_drawing.h"

namespace {

using tv::DevCall;
using tv::DevOp;
using tv::DrawContext;
using tv::EntityDrawer;
using tv::RecordingDevice;

struct Scene {
  tv::CDrawDoc doc;
  DrawContext dc;
  RecordingDevice dev{800, 600};
  // The display colours and switches the drawer draws with, at their
  // defaults (the normal colours, link mode off, everything shown).
  tv::DisplayState display;
  std::unique_ptr<EntityDrawer> drawer;
  explicit Scene(bool sample = true) {
    if (sample) sample::Build(doc);
    DcInit(&dc, doc.m_LineTypes.data(), 1.0);
    DcSetDeviceRect(&dc, 0, 0, 800, 600);
    DcSetWorldWindow(&dc, 0, 0, 400, 300);
    DcFitWindow(&dc, nullptr);
    DcPushDC(&dc, &dev);
    DcSetCopyMode(&dc);
    dev.Clear();
    drawer = std::make_unique<EntityDrawer>(doc, &display);
    drawer->SetContext(&dc);
  }
  // The first-drawn colour of each primitive, in order, without repeats.
  std::vector<FigColor> ColourRuns() const {
    std::vector<FigColor> out;
    for (const DevCall& c : dev.calls) {
      const FigColor col = c.op == DevOp::Text ? c.color : c.pen.color;
      if (out.empty() || out.back() != col) out.push_back(col);
    }
    return out;
  }
};

TEST(EntityDraw, DrawAllOrder) {
  Scene s;
  ASSERT_EQ(s.drawer->DrawAll(&s.dc), 1);
  const std::vector<FigColor> runs = s.ColourRuns();
  const int order[] = {sample::C_SOLID,  sample::C_HATCH,   sample::C_LINE,   sample::C_POLY,
                       sample::C_CIRCLE, sample::C_ELLIPSE, sample::C_CURVE,  sample::C_POINT,
                       sample::C_TEXT,   sample::C_DIM,     sample::C_ANGDIM, sample::C_LEADER,
                       sample::C_BALLOON};
  std::vector<FigColor> expected;
  for (int k : order) expected.push_back(sample::ColourOf(k));
  // The dimension draws its text (in its colour) first, then itself.
  EXPECT_EQ(runs, expected);
  EXPECT_EQ(s.dev.Count(DevOp::Text), 2);
  EXPECT_GE(s.dev.Count(DevOp::Polygon), 1);
}

TEST(EntityDraw, ALineNumberOfAPolylineSegmentDrawsTheSegmentWithThePolylinesPen) {
  Scene s(false);
  for (int i = 0; i < 14; ++i) s.doc.m_ColorTable[static_cast<std::size_t>(i)] = sample::ColourOf(i);
  sample::AddLine(s.doc, 10, 100, 50, 100, sample::C_LINE);
  tagFIGPOLY p;
  FigInitPolyline(&p);
  p.head = sample::Head(sample::C_POLY);
  p.points = {{10, 10}, {50, 10}, {50, 50}};
  p.nPoints = 3;
  p.firstSegment = -1;
  const int poly = s.doc.m_Polylines.Append(p);
  s.doc.ExplodePolyline(poly);
  const int first = s.doc.m_Polylines[poly].firstSegment;
  ASSERT_GE(first, 1);
  s.drawer->DrawLineAt(first + 1, true, &s.dc);
  const std::vector<DevCall> lines = s.dev.Of(DevOp::Line);
  ASSERT_EQ(lines.size(), 1u);
  const DevCall& line = lines[0];
  EXPECT_EQ(line.pen.color, sample::ColourOf(sample::C_POLY));
  // The second segment runs from (50, 10) to (50, 50): a vertical line.
  ASSERT_EQ(line.points.size(), 2u);
  EXPECT_EQ(line.points[0].x, line.points[1].x);
  EXPECT_NE(line.points[0].y, line.points[1].y);
  EXPECT_THROW(s.drawer->DrawLineAt(s.doc.m_Lines.Size(), true, &s.dc), std::invalid_argument);
}

TEST(EntityDraw, AbortInTheLineLoopStillDrawsTheOriginMark) {
  Scene s(false);
  for (int i = 0; i < 5000; ++i) sample::AddLine(s.doc, 10, 10 + i * 0.01, 50, 10, 0);
  tagFIGPOLY p;
  FigInitPolyline(&p);
  p.points = {{0, 0}, {10, 10}};
  p.nPoints = 2;
  s.doc.m_Polylines.Append(p);
  s.doc.m_Origin = {100, 100};
  bool highlights = false;
  s.drawer->redrawPickHighlights = [&](DrawContext*) { highlights = true; };
  int polls = 0;
  tv::SetDrawAbortPoll([&] { return ++polls == 2; });  // the poll at record 4096
  const tv::CDrawDoc* before = &s.doc;
  const int lineCount = s.doc.m_Lines.Count();
  EXPECT_EQ(s.drawer->DrawAll(&s.dc), 0);
  tv::SetDrawAbortPoll({});
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(s.dev.Count(DevOp::Line), 4096);
  EXPECT_FALSE(highlights);
  ASSERT_EQ(s.dev.Count(DevOp::Ellipse), 1);  // the origin mark
  EXPECT_EQ(s.dev.Of(DevOp::Ellipse)[0].pen.color, s.display.crGrid);
  EXPECT_EQ(&s.doc, before);
  EXPECT_EQ(s.doc.m_Lines.Count(), lineCount);
}

TEST(EntityDraw, AbortedRenderLeavesDisplayStateAndDocumentAsTheyWere) {
  Scene s;
  const FigColor erase = s.display.crErase, layer = s.display.crDisplayLayer;
  const auto colours = s.doc.m_ColorTable;
  s.drawer->drawCheckOverlayItems = [&s](tv::CDrawDoc&, DrawContext*, FigColor) {
    s.display.crErase = 0x123456;  // a hook that changes them for its own time
    s.display.bShowTexts = 0;
  };
  s.drawer->DrawAll(&s.dc);
  EXPECT_EQ(s.display.crErase, erase);
  EXPECT_EQ(s.display.bShowTexts, 1);
  int polls = 0;
  tv::SetDrawAbortPoll([&] { return ++polls == 3; });
  EXPECT_EQ(s.drawer->DrawAll(&s.dc), 0);
  tv::SetDrawAbortPoll({});
  EXPECT_EQ(s.display.crErase, erase);
  EXPECT_EQ(s.display.crDisplayLayer, layer);
  EXPECT_EQ(s.doc.m_ColorTable, colours);
  EXPECT_EQ(s.dc.output.depth, 1);
}

TEST(EntityDraw, WithoutAStateTheDrawerReadsTheDefaultsAndAGuardRestoresAnInstance) {
  tv::CDrawDoc doc;
  EntityDrawer drawer(doc);
  const tv::DisplayState defaults;
  EXPECT_EQ(drawer.Display().crErase, 0xFFFFFFu);
  EXPECT_EQ(drawer.Display().crSelected, 0xFF00FFu);
  EXPECT_EQ(drawer.Display().crGrid, 0x808080u);
  EXPECT_EQ(drawer.Display().crDisplayLayer, defaults.crDisplayLayer);
  EXPECT_EQ(drawer.Display().bShowTexts, 1);
  EXPECT_EQ(drawer.Display().bLinkMode, 0);
  EXPECT_EQ(drawer.displayLayerFlag, 1);
  tv::DisplayState mine;
  drawer.SetDisplayState(&mine);
  EXPECT_EQ(&drawer.Display(), &mine);
  drawer.SetDisplayState(nullptr);
  EXPECT_NE(&drawer.Display(), &mine);

  // A rendering that changes an instance for its own time puts it back,
  // also when it unwinds.
  try {
    const tv::DisplayStateGuard keep(mine);
    mine.crErase = 0x123456;
    mine.bShowHatches = 0;
    throw std::runtime_error("aborted");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(mine.crErase, defaults.crErase);
  EXPECT_EQ(mine.bShowHatches, 1);
}

TEST(EntityDraw, FilledTerminatorsFillInTheStatesBackground) {
  Scene s(false);
  tagFIGLEADER l;
  l.head = sample::Head(1);
  l.vertices = {{100, 100}, {150, 150}};
  l.vertexCount = 2;
  l.arrowKind = 7;  // circle filled in the background colour
  l.arrowSize = 2;
  l.arrowCircles[0] = {100, 100, 2, 0, 360};
  FigInitTextAttr(&l.text);
  s.doc.m_Leaders.Append(l);
  s.display.crBackground = 0x00ABCDEF;
  s.drawer->DrawAll(&s.dc);
  int filled = 0;
  for (const DevCall& c : s.dev.Of(DevOp::Ellipse))
    if (!c.brush.null && c.brush.color == 0x00ABCDEFu) ++filled;
  EXPECT_EQ(filled, 1);
}

TEST(EntityDraw, HiddenGroupDrawsNothingAndErasesInTheEraseColour) {
  Scene s(false);
  s.doc.m_ColorTable[1] = 0x0000FF;
  const int i = sample::AddLine(s.doc, 10, 10, 50, 10, 1, 16);  // group 1, layer 0
  s.doc.m_LayerGroups[1].shown = 0;
  s.drawer->DrawAll(&s.dc);
  EXPECT_EQ(s.dev.Count(DevOp::Line), 0);
  s.drawer->DrawLineAt(i, true, &s.dc);
  s.drawer->DrawLineAt(i, false, &s.dc);
  ASSERT_EQ(s.dev.Count(DevOp::Line), 2);
  for (const DevCall& c : s.dev.Of(DevOp::Line)) EXPECT_EQ(c.pen.color, s.display.crErase);
  s.doc.m_LayerGroups[1].shown = 1;
  s.dev.Clear();
  s.drawer->DrawEntityAt(i, true, FIG_LINE, &s.dc);
  EXPECT_EQ(s.dev.Of(DevOp::Line)[0].pen.color, 0x0000FFu);
  EXPECT_THROW(s.drawer->DrawLineAt(99, true, &s.dc), std::invalid_argument);
  s.dev.Clear();
  s.drawer->DrawEntityAt(i, true, 12345, &s.dc);  // no such kind: nothing
  EXPECT_TRUE(s.dev.calls.empty());
}

TEST(EntityDraw, DisplayLayerAndLinkColours) {
  Scene s(false);
  s.doc.m_ColorTable[1] = 0x0000FF;
  const int onLocked = sample::AddLine(s.doc, 10, 10, 50, 10, 1, 2);
  const int plain = sample::AddLine(s.doc, 10, 20, 50, 20, 1, 0);
  s.doc.m_Layers[2].editable = 0;
  struct Case {
    FigColor displayLayer;
    int linkMode;
    FigColor locked, other;
  };
  s.display.crSelected = 0x00FF00;
  s.display.crNoLink = 0xC0C0C0;
  const Case cases[] = {
      {0x808080, 0, 0x808080, 0x0000FF},  // display-layer colour in use
      {0xFFFFFF, 0, 0x0000FF, 0x0000FF},  // equal to the background: own colours
      {0x808080, 1, 0x808080, 0xC0C0C0},  // link mode without link texts
  };
  for (const Case& c : cases) {
    s.display.crDisplayLayer = c.displayLayer;
    s.display.bLinkMode = c.linkMode;
    s.drawer->UpdateDisplayLayerFlag();
    EXPECT_EQ(s.drawer->GetDrawColour(&s.doc.m_Lines.At(onLocked).head), c.locked);
    EXPECT_EQ(s.drawer->GetDrawColour(&s.doc.m_Lines.At(plain).head), c.other);
  }
  // A group with a link text draws in the selected colour in link mode.
  tagFIGGROUP grp;
  FigInitGroup(&grp);
  grp.linkText = std::string("http://example.invalid/");
  s.doc.m_Groups.Append(grp);
  s.doc.m_Lines.At(plain).head.link = 1;
  EXPECT_EQ(s.drawer->GetDrawColour(&s.doc.m_Lines.At(plain).head), 0x00FF00u);
  s.doc.m_Lines.At(plain).head.link = 7;  // no such group
  EXPECT_EQ(s.drawer->GetDrawColour(&s.doc.m_Lines.At(plain).head), 0xC0C0C0u);
}

TEST(EntityDraw, WindowCornerTable) {
  struct Case {
    int a, b;
    bool inside[4];
    std::vector<int> corners;
  };
  const Case cases[] = {
      {1, 1, {true, true, true, true}, {}},
      {1, 2, {true, false, false, false}, {0, 3}},
      {1, 2, {false, false, false, false}, {1, 2}},
      {2, 1, {false, false, false, true}, {3, 0}},
      {2, 1, {false, false, false, false}, {2, 1}},
      {4, 8, {true, false, false, false}, {0, 1}},
      {4, 8, {false, false, false, false}, {3, 2}},
      {8, 4, {false, true, false, false}, {1, 0}},
      {8, 4, {false, false, false, false}, {2, 3}},
      {1, 4, {true, false, false, false}, {0}},
      {1, 4, {false, false, false, false}, {1, 2, 3}},
      {4, 1, {false, false, false, false}, {3, 2, 1}},
      {2, 4, {false, false, false, true}, {3}},
      {2, 4, {false, false, false, false}, {2, 1, 0}},
      {4, 2, {false, false, false, false}, {0, 1, 2}},
      {1, 8, {false, true, false, false}, {1}},
      {1, 8, {false, false, false, false}, {0, 3, 2}},
      {8, 1, {false, false, false, false}, {2, 3, 0}},
      {2, 8, {false, false, true, false}, {2}},
      {2, 8, {false, false, false, false}, {3, 0, 1}},
      {8, 2, {false, false, false, false}, {1, 0, 3}},
      {5, 10, {false, false, false, false}, {}},
  };
  for (const Case& c : cases) {
    int out[3];
    const int n = tv::InsertWindowCorners(c.a, c.b, c.inside, out);
    EXPECT_EQ(std::vector<int>(out, out + n), c.corners) << c.a << "->" << c.b;
  }
}

TEST(EntityDraw, SolidsInTheView) {
  Scene s(false);
  s.doc.m_ColorTable[13] = 0x0080FF;
  // Larger than the view: the whole view.
  sample::AddSquareHatch(s.doc, -1000, -1000, 2000, 2000, 13, HATCH_SOLID, 0, 0);
  s.drawer->DrawHatchAt(0, true, &s.dc);
  ASSERT_EQ(s.dev.Count(DevOp::Polygon), 1);
  const DevCall whole = s.dev.Of(DevOp::Polygon)[0];
  EXPECT_EQ(whole.points.size(), 4u);
  EXPECT_EQ(whole.brush.color, 0x0080FFu);
  std::set<std::pair<int, int>> corners;
  for (const auto& p : whole.points) corners.insert({p.x, p.y});
  // The clip window lies one pixel outside the device; mapped back it rounds
  // toward the centre on the left and the bottom.
  EXPECT_EQ(corners, (std::set<std::pair<int, int>>{{0, -1}, {0, 600}, {801, -1}, {801, 600}}));
  // Crossing the left edge: the clipped polygon with the two left corners.
  s.dev.Clear();
  sample::AddSquareHatch(s.doc, -50, 100, 100, 200, 13, HATCH_SOLID, 0, 0);
  s.drawer->DrawHatchAt(1, true, &s.dc);
  ASSERT_EQ(s.dev.Count(DevOp::Polygon), 1);
  const DevCall cut = s.dev.Of(DevOp::Polygon)[0];
  for (const auto& p : cut.points) EXPECT_GE(p.x, 0);
  // Off the view but around its centre: still drawn; off and beside: not.
  s.dev.Clear();
  sample::AddSquareHatch(s.doc, -500, -500, 900, 800, 13, HATCH_SOLID, 0, 0);
  sample::AddSquareHatch(s.doc, 1000, 1000, 1100, 1100, 13, HATCH_SOLID, 0, 0);
  s.drawer->DrawHatchAt(2, true, &s.dc);
  s.drawer->DrawHatchAt(3, true, &s.dc);
  EXPECT_EQ(s.dev.Count(DevOp::Polygon), 1);
  // A line hatch goes through the pattern fill with the record's pen.
  s.dev.Clear();
  sample::AddSquareHatch(s.doc, 100, 100, 140, 140, 13, 1, 4, 0);
  s.drawer->DrawHatchAt(4, true, &s.dc);
  EXPECT_GE(s.dev.Count(DevOp::Line), 9);  // y = 104 .. 136, and an edge line
  EXPECT_LE(s.dev.Count(DevOp::Line), 11);
}

// A line hatch whose reference lies so far off that its line numbers are
// beyond what a double counts: no lines, and the drawing ends.  Nearer
// references draw the same lines as one on the outline.
TEST(EntityDraw, HatchLinesFarFromTheirReference) {
  const struct {
    double refY, pitch;
    bool lines;
  } cases[] = {{1e293, 4, false}, {-1e293, 4, false}, {1e20, 1e-3, false},
               {1e6 + 100, 4, true}, {100, 4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refY);
    Scene s(false);
    s.doc.m_ColorTable[13] = 0x0080FF;
    sample::AddSquareHatch(s.doc, 100, 100, 140, 140, 13, 1, c.pitch, 0);
    s.doc.m_Hatches.At(0).ref = {100, c.refY};
    s.drawer->DrawHatchAt(0, true, &s.dc);
    if (c.lines) {
      EXPECT_GE(s.dev.Count(DevOp::Line), 9);
      EXPECT_LE(s.dev.Count(DevOp::Line), 11);
    } else {
      EXPECT_LE(s.dev.Count(DevOp::Line), 1);  // the edge line at most
    }
  }
}

TEST(EntityDraw, ScaleAreaFramesAndKeyPlan) {
  Scene s(false);
  tagSCALEAREA a;
  a.active = 1;
  a.subfig = -1;
  const tagBPOINT box[5] = {{10, 10}, {60, 10}, {60, 60}, {10, 60}, {10, 10}};
  std::copy(box, box + 5, a.outline);
  s.doc.m_ScaleAreas.Append(a);
  a.subfig = 0;
  s.doc.m_ScaleAreas.Append(a);
  a.active = 0;
  s.doc.m_ScaleAreas.Append(a);
  s.drawer->DrawScaleAreaFrames(true, &s.dc);
  const auto lines = s.dev.Of(DevOp::Line);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].pen.width, 2);  // last to first
  EXPECT_EQ(lines[4].pen.width, 1);
  EXPECT_EQ(lines[0].pen.color, s.display.crScaleArea);

  s.dev.Clear();
  sample::AddLine(s.doc, 0, 0, 10, 10, 1);
  sample::AddLine(s.doc, 0, 0, 10, 20, 1, 3);
  s.doc.m_Layers[3].keyPlan = 0;
  s.drawer->DrawKeyPlanFigures(&s.dc);
  EXPECT_EQ(s.dev.Count(DevOp::Line), 1);
}

TEST(EntityDraw, ViewDrawPushesTheViewDevice) {
  Scene s;
  RecordingDevice view(800, 600);
  int erased = 0;
  s.drawer->eraseRubberBand = [&] { ++erased; };
  EXPECT_EQ(s.drawer->BeginViewDraw(false), nullptr);  // no view yet
  s.drawer->SetViewDevice(&view);
  tv::Device* d = s.drawer->BeginViewDraw(false);
  ASSERT_EQ(d, &view);
  EXPECT_EQ(erased, 1);
  EXPECT_EQ(s.dc.output.current, &view);
  s.drawer->EndViewDraw(d);
  EXPECT_EQ(s.dc.output.current, &s.dev);
  s.drawer->DrawEntityInView(FIG_LINE, 0, true);
  // The rubber band goes first: inverted again later over the entity's
  // changed pixels it would leave traces.
  EXPECT_EQ(erased, 2);
  EXPECT_EQ(view.Count(DevOp::Line), 1);
  EXPECT_EQ(s.dc.output.current, &s.dev);
  // Through the document's painter interface.
  tv::IFigPainter& painter = *s.drawer;
  painter.DrawEntityAt(s.doc, FIG_CIRCLE, 0, false);
  EXPECT_EQ(view.Of(DevOp::Ellipse).back().pen.color, s.display.crErase);
}

TEST(EntityDraw, CodesAndLinkTextsAreDrawnAsTheirValues) {
  struct Case {
    std::string stored;
    std::string drawn;
  };
  const Case cases[] = {
      {"%SS", "1/50"},
      {"<A HREF=\"x.tvd\">\x95\xbd\x96\xca</A>", "\x95\xbd\x96\xca"},
      {"%m1", "%m1"},  // an empty summary title leaves the code
      {"CW", "CW"},
  };
  for (const Case& c : cases) {
    Scene s;
    s.doc.m_dCurScale = 50;
    tagFIGTEXT& t = s.doc.m_Texts.At(0);
    t.attr.text = c.stored;
    s.drawer->DrawTextAt(0, true, &s.dc);
    const std::vector<DevCall> texts = s.dev.Of(DevOp::Text);
    ASSERT_EQ(texts.size(), 1u) << c.stored;
    EXPECT_EQ(texts[0].text.text, c.drawn);
    EXPECT_EQ(t.attr.text.view(), c.stored);
  }
}

TEST(EntityDraw, LinkTextsAreUnderlinedInLinkMode) {
  struct Case {
    std::string text;
    double lineSpacing;
    double width;  // of the underline; 0 for none
  };
  const Case cases[] = {
      {"http://e.com", -1, 45},  // the stored width
      {"a@b.jp", -1, 45},
      {"<A HREF=\"x.tvd\">\x95\xbd\x96\xca</A>", -1, 21},  // the label's width
      {"http://e.com", 0, 0},  // a text of several lines
      {"plain", -1, 0},
  };
  for (const Case& c : cases) {
    Scene s;
    s.display.bLinkMode = 1;
    s.display.crSelected = 0x00FF00;
    tagFIGTEXT& t = s.doc.m_Texts.At(0);
    t.attr.text = c.text;
    t.attr.lineSpacing = c.lineSpacing;
    s.drawer->DrawTextAt(0, true, &s.dc);
    const std::vector<DevCall> lines = s.dev.Of(DevOp::Line);
    if (c.width == 0) {
      EXPECT_TRUE(lines.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << c.text;
    EXPECT_EQ(lines[0].pen.color, 0x00FF00u);
    const tv::DevPoint a = DcWorldToDevice(&s.dc, 20, 150);
    const tv::DevPoint b = DcWorldToDevice(&s.dc, 20 + c.width, 150);
    EXPECT_NEAR(lines[0].points[0].x, a.x, 1) << c.text;
    EXPECT_NEAR(lines[0].points[1].x, b.x, 1) << c.text;
    EXPECT_NEAR(lines[0].points[1].y, b.y, 1) << c.text;
  }
}

}  // namespace
