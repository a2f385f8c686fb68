// The print renderer: which entities print and in which colour, fills on
// request, the abort rules of its passes, the fill pitch and the refusal
// of nested renderings.

#include <gtest/gtest.h>

#include <algorithm>

#include "cad/engine/display_state.h"
#include "cad/engine/entity_draw.h"
#include "cad/engine/print_render.h"
#include "cad/engine/recording_device.h"
#include "tests/cad/engine/sample_drawing.h"

namespace {

using tv::DevCall;
using tv::DevOp;
using tv::RecordingDevice;

struct PrintScene {
  tv::CDrawDoc doc;
  tv::DisplayState display;
  RecordingDevice dev{1600, 1200};
  std::unique_ptr<tv::EntityDrawer> drawer;
  tv::PrintRenderEnv env;
  tv::PrintPageSetup page;

  explicit PrintScene(bool sample = true) {
    if (sample) sample::Build(doc);
    else
      for (int i = 0; i < 14; ++i) doc.m_ColorTable[static_cast<std::size_t>(i)] = sample::ColourOf(i);
    tv::DevCaps caps = dev.Caps();
    caps.pxPerMmX = caps.pxPerMmY = 4;
    caps.printer = true;
    dev.SetCaps(caps);
    for (int i = 1; i < 17; ++i)
      if (doc.m_WidthMm[static_cast<std::size_t>(i)] == 0 && doc.m_WidthPx[static_cast<std::size_t>(i)] == 0)
        doc.m_WidthMm[static_cast<std::size_t>(i)] = 0.1 * i;
    drawer = std::make_unique<tv::EntityDrawer>(doc, &display);
    env.display = &display;
    page.window = {{0, 0}, {400, 300}};
    page.deviceRect = {0, 0, 1600, 1200};
  }
  int Render() {
    dev.Clear();
    return tv::RenderPage(doc, *drawer, dev, page, env);
  }
  bool Drew(FigColor c) const {
    return std::any_of(dev.calls.begin(), dev.calls.end(), [&](const DevCall& call) {
      return (call.op == DevOp::Text ? call.color : call.pen.color) == c;
    });
  }
};

TEST(PrintRender, LineOfWidthZeroIsSkippedWhileAPointOnItsLayerPrints) {
  PrintScene s(false);
  s.doc.m_WidthMm[5] = 0;
  s.doc.m_WidthPx[5] = 0;
  s.doc.m_WidthPx[1] = 0;
  const int line = sample::AddLine(s.doc, 10, 10, 200, 10, sample::C_LINE);
  s.doc.m_Lines.At(line).head.lineWidth = 5;
  tagFIGMARK m;
  MarkInit(&m);
  m.head = sample::HeadS(sample::C_POINT);
  m.kind = MARK_CIRCLE;
  m.size = 4;
  m.pos = {100, 100};
  s.doc.m_Marks.Append(m);
  ASSERT_EQ(s.Render(), tv::RENDER_DONE);
  EXPECT_FALSE(s.Drew(sample::ColourOf(sample::C_LINE)));
  EXPECT_TRUE(s.Drew(sample::ColourOf(sample::C_POINT)));
  // The same line with a width prints.
  s.doc.m_Lines.At(line).head.lineWidth = 1;
  s.doc.m_WidthMm[1] = 0.25;
  ASSERT_EQ(s.Render(), tv::RENDER_DONE);
  EXPECT_TRUE(s.Drew(sample::ColourOf(sample::C_LINE)));
}

TEST(PrintRender, ReferenceColourOnLayersThatCannotBeEdited) {
  PrintScene s(false);
  s.doc.m_WidthMm[1] = 0.25;
  sample::AddLine(s.doc, 10, 10, 200, 10, sample::C_LINE, 0);
  sample::AddLine(s.doc, 10, 50, 200, 50, sample::C_POLY, 16);  // group 1
  s.doc.m_LayerGroups[1].editable = 0;
  const FigColor reference = 0x00FF00;
  struct Case {
    std::uint32_t setting;
    bool referenceSeen, ownSeen;
  } cases[] = {{reference, true, false}, {tv::PRINT_NO_REFERENCE, false, true}};
  for (const Case& c : cases) {
    s.env.referenceColour = c.setting;
    ASSERT_EQ(s.Render(), tv::RENDER_DONE);
    EXPECT_TRUE(s.Drew(sample::ColourOf(sample::C_LINE)));
    EXPECT_EQ(s.Drew(reference), c.referenceSeen);
    EXPECT_EQ(s.Drew(sample::ColourOf(sample::C_POLY)), c.ownSeen);
  }
  // The reference colour belongs to the page that had it: a page without
  // one draws with it off.
  EXPECT_FALSE(tv::PrintPageRulesOf(s.env).referenceOn);
}

TEST(PrintRender, FillsOffSkipSolidsButNotLineHatches) {
  for (const int fills : {1, 0}) {
    PrintScene s;
    s.doc.m_Native.printSettings.fills = fills;
    ASSERT_EQ(s.Render(), tv::RENDER_DONE);
    EXPECT_EQ(s.Drew(sample::ColourOf(sample::C_SOLID)), fills == 1) << fills;
    EXPECT_TRUE(s.Drew(sample::ColourOf(sample::C_HATCH))) << fills;
  }
}

TEST(PrintRender, AbortSeenByTheTextPassIsLeftToTheDimensionPass) {
  // Polls before the text pass: one per printed hatch (2), then the first
  // record of lines, polylines, circles, ellipses, curves and points (6);
  // the 9th is the text pass's, the 10th the dimension pass's.
  struct Case {
    int firstTrue, lastTrue;
    int result;
    bool dimensionDrawn;
  } cases[] = {
      {9, 9, tv::RENDER_DONE, true},  // keys let go before the dimensions
      {9, 1000, tv::RENDER_ABORTED, false},  // still held: stops at the first dimension poll
      {3, 3, tv::RENDER_ABORTED, false},  // in the line pass: everything after it is left
  };
  for (const Case& c : cases) {
    PrintScene s;
    int polls = 0;
    tv::SetDrawAbortPoll([&] {
      ++polls;
      return polls >= c.firstTrue && polls <= c.lastTrue;
    });
    const int r = s.Render();
    tv::SetDrawAbortPoll({});
    EXPECT_EQ(r, c.result) << c.firstTrue;
    EXPECT_EQ(s.Drew(sample::ColourOf(sample::C_DIM)), c.dimensionDrawn) << c.firstTrue;
  }
}

TEST(PrintRender, FillPitchFactorFollowsTheDeviceSteps) {
  struct Case {
    double s, sy;
    double factor;
  } cases[] = {{4, 4, 0.9}, {10, 10, 0.9}, {2, 2.2, 0.9}, {1, 3, 0.4}};
  for (const Case& c : cases) {
    tv::DrawContext dc;
    DcInit(&dc, nullptr, 1.0);
    DcSetDeviceRect(&dc, 0, 0, 1000, 1000);
    DcSetWorldWindow(&dc, 0, 0, 100, 100);
    DcFitWindow(&dc, nullptr);
    dc.mapping.s = c.s;
    dc.mapping.sy = c.sy;
    EXPECT_NEAR(tv::ChooseFillPitch(&dc), c.factor / c.s, 1e-12) << c.s << " " << c.sy;
  }
}

TEST(PrintRender, NestedRenderingIsRefusedAndTheBackgroundComesBack) {
  PrintScene s;
  s.display.crBackground = 0x123456;
  s.dev.SetBackground(false, 0xFFFFFF);
  int inner = 99;
  FigColor seen = 0;
  s.env.showCheckOverlay = true;
  s.drawer->drawCheckOverlayItems = [&](tv::CDrawDoc& doc, tv::DrawContext* dc, FigColor) {
    seen = s.display.crBackground;
    inner = tv::RenderToDC(doc, *s.drawer, dc, s.env);
  };
  ASSERT_EQ(s.Render(), tv::RENDER_DONE);
  EXPECT_EQ(inner, tv::RENDER_REFUSED);
  EXPECT_EQ(seen, 0xFFFFFFu);  // the output's background while it renders
  EXPECT_EQ(s.display.crBackground, 0x123456u);
  // A later rendering runs.
  s.drawer->drawCheckOverlayItems = nullptr;
  EXPECT_EQ(s.Render(), tv::RENDER_DONE);
}

}  // namespace
