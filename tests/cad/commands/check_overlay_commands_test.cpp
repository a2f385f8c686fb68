// 参照表示 and 参照削除 on a document that holds a check overlay: the
// enabled and checked states, hiding and showing without touching the
// overlay, deleting it without touching the drawing, and the overlay's
// part in the drawing pass and the figure extents.
#include <gtest/gtest.h>

#include <memory>

#include "cad/commands/check_overlay_commands.h"
#include "cad/commands/delete_commands.h"
#include "cad/engine/display_state.h"
#include "cad/engine/draw_context.h"
#include "cad/engine/recording_device.h"
#include "cad/model/check_overlay.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv::cmdtest {
namespace {

std::shared_ptr<CheckOverlay> Overlay() {
  auto o = std::make_shared<CheckOverlay>();
  tv::OverlayLine l;
  l.width = 2.0;
  l.startArrow = l.endArrow = 1;
  l.arrowSize = tv::OverlayArrowSize(l.width);
  l.line = {{-500, -400}, {10, 10}};
  o->lines.push_back(l);
  tv::OverlayCircle c;
  c.circ = {0, 0, 5, 0, 360};
  o->circles.push_back(c);
  o->extMin = {-500, -400};
  o->extMax = {10, 10};
  return o;
}

struct OverlayFixture {
  harness::EngineHarness h;
  tv::CommandMap& map = h.session.docCommands;
  // The families as the program's session registers them.
  OverlayFixture() {
    h.session.checkOverlayCommands->Register(map);
    h.session.deleteCommands->Register(map);
  }
  tv::CmdUI Query(unsigned id) {
    tv::CmdUI ui;
    ui.id = id;
    map.Update(ui);
    return ui;
  }
  bool Shown() const { return h.session.settings.display.bShowCheckOverlay != 0; }
};

TEST(CheckOverlayCommands, DeleteIsEnabledOnlyWithElementsLoaded) {
  OverlayFixture f;
  EXPECT_FALSE(f.Query(ID_DELETE_OVERLAY).enabled);
  // A file whose counts were all 0 leaves an empty overlay at most.
  f.h.doc.m_File.overlay = std::make_shared<CheckOverlay>();
  EXPECT_FALSE(f.Query(ID_DELETE_OVERLAY).enabled);
  f.h.doc.m_File.overlay = Overlay();
  EXPECT_TRUE(f.Query(ID_DELETE_OVERLAY).enabled);
  const tv::CmdUI show = f.Query(ID_SHOW_OVERLAY);
  EXPECT_TRUE(show.enabled);
  EXPECT_EQ(1, show.checked);
}

TEST(CheckOverlayCommands, HidingAndShowingKeepTheOverlay) {
  OverlayFixture f;
  auto o = Overlay();
  f.h.doc.m_File.overlay = o;
  ASSERT_TRUE(f.Shown());
  const int refreshes = f.h.host.refreshes;
  ASSERT_TRUE(f.map.Dispatch(ID_SHOW_OVERLAY));
  EXPECT_FALSE(f.Shown());
  EXPECT_EQ(0, f.Query(ID_SHOW_OVERLAY).checked);
  EXPECT_EQ(refreshes + 1, f.h.host.refreshes);  // drawn again without it
  const int draws = f.h.host.viewDraws;
  ASSERT_TRUE(f.map.Dispatch(ID_SHOW_OVERLAY));
  EXPECT_TRUE(f.Shown());
  EXPECT_EQ(draws + 1, f.h.host.viewDraws);  // drawn over the view
  EXPECT_EQ(o, f.h.doc.m_File.overlay);  // the same data, nothing read again
  EXPECT_EQ(1u, o->lines.size());
}

TEST(CheckOverlayCommands, DeleteTakesTheOverlayAndLeavesTheDrawing) {
  OverlayFixture f;
  f.h.AddLine(0, 0, 100, 0);
  f.h.doc.m_File.overlay = Overlay();
  ASSERT_TRUE(f.map.Dispatch(ID_DELETE_OVERLAY));
  EXPECT_FALSE(f.h.doc.m_File.overlay);
  EXPECT_EQ(1, f.h.doc.m_Lines.Size());
  EXPECT_GE(f.h.doc.m_Lines[0].head.state, 0);
  EXPECT_FALSE(f.Query(ID_DELETE_OVERLAY).enabled);
}

TEST(CheckOverlayCommands, TheDrawingPassDrawsTheOverlayWhileItIsShown) {
  OverlayFixture f;
  f.h.doc.m_File.overlay = Overlay();
  DrawContext dc;
  RecordingDevice dev{800, 600};
  DcInit(&dc, f.h.doc.m_LineTypes.data(), 1.0);
  DcSetDeviceRect(&dc, 0, 0, 800, 600);
  DcSetWorldWindow(&dc, -600, -500, 200, 100);
  DcFitWindow(&dc, nullptr);
  DcPushDC(&dc, &dev);
  DcSetCopyMode(&dc);
  const FigColor ref = f.h.session.settings.display.crReference;
  auto overlayCalls = [&] {
    int n = 0;
    for (const DevCall& c : dev.calls)
      if (c.pen.color == ref || (c.op == DevOp::Polygon && c.brush.color == ref)) ++n;
    return n;
  };
  dev.Clear();
  f.h.session.drawer.DrawAll(&dc);
  // The line, its two filled arrowheads and the circle.
  EXPECT_GE(overlayCalls(), 4);
  EXPECT_GE(dev.Count(DevOp::Polygon), 2);
  f.map.Dispatch(ID_SHOW_OVERLAY);  // hidden
  dev.Clear();
  f.h.session.drawer.DrawAll(&dc);
  EXPECT_EQ(0, overlayCalls());
}

TEST(CheckOverlayCommands, FigureExtentsIncludeTheShownOverlay) {
  OverlayFixture f;
  f.h.AddLine(0, 0, 100, 50);
  tagBLINE ext{};
  ASSERT_TRUE(f.h.session.FigureExtents(&ext));
  EXPECT_EQ(0, ext.p1.x);
  f.h.doc.m_File.overlay = Overlay();
  ASSERT_TRUE(f.h.session.FigureExtents(&ext));
  EXPECT_EQ(-500, ext.p1.x);
  EXPECT_EQ(-400, ext.p1.y);
  EXPECT_EQ(100, ext.p2.x);
  f.map.Dispatch(ID_SHOW_OVERLAY);  // hidden: the drawing alone
  ASSERT_TRUE(f.h.session.FigureExtents(&ext));
  EXPECT_EQ(0, ext.p1.x);
}

TEST(CheckOverlayCommands, DeleteAllTakesTheOverlayToo) {
  OverlayFixture f;
  f.h.doc.m_File.overlay = Overlay();
  f.h.host.messageBoxAnswers = {6};  // Yes
  ASSERT_TRUE(f.map.Dispatch(32945));  // すべて削除
  EXPECT_FALSE(f.h.doc.m_File.overlay);
}

}  // namespace
}  // namespace tv::cmdtest
