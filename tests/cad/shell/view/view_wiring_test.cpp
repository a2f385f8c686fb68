// The drawing view's wiring of the engine's drawing hooks on the offscreen
// platform: the selection highlights and the pending snap mark after a
// redraw, an erased pick mark, the marks of the two-click snap modes, the
// grid snap showing a hidden grid, the redraw abort keys and the
// coordinate panes.  Counted on the backing image.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include <map>
#include <string>

#include "cad/engine/draw_context.h"
#include "cad/engine/snap.h"
#include "cad/engine/snap_commands.h"
#include "view_test_util.h"

namespace tv {
namespace {

using test::MakeView;
using test::Spin;

// The selection colour 0x0000FF (0x00BBGGRR) as the image stores it.
constexpr QRgb kSelectedRgb = 0xFF0000;

// The mask drops the alpha byte, which pixel() returns as 0xFF for opaque images; without it no
// pixel would equal a plain 0xRRGGBB value.
int CountRgb(const QImage& img, QRgb rgb) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == rgb;
  return n;
}

// Pixels of a colour within r pixels of a world point.
int CountRgbNear(CDrawView* v, const tagBPOINT& w, int r, QRgb rgb) {
  const QImage& img = v->BackingImage();
  const DevPoint c = DcWorldToDevice(v->Context(), w.x, w.y);
  int n = 0;
  // Covers a square of 2r + 1 pixels a side, so r = 8 looks at 17 x 17 pixels. The rect test skips
  // the part beyond the image, where pixel() has no valid result.
  for (int y = c.y - r; y <= c.y + r; ++y)
    for (int x = c.x - r; x <= c.x + r; ++x)
      if (img.rect().contains(x, y)) n += (img.pixel(x, y) & 0xFFFFFF) == rgb;
  return n;
}

// Keeps the last text sent to each pane by its id and ignores the other calls, so a test can read
// back what the view reported.
class RecordingStatusBar : public IStatusBar {
 public:
  std::map<int, std::string> panes;
  std::string GetMessagePaneText() const override { return {}; }
  void SetMessagePaneText(const std::string&) override {}
  void SetPromptPane(const std::string&, int) override {}
  void SetProgress(const std::string&, int) override {}
  void SetPaneTextById(int pane, const std::string& text) override { panes[pane] = text; }
  void SetPaneTip(int, const std::string&) override {}
  void ShowLayerPanes(int, const std::string&, int, const std::string&) override {}
  void ShowGridPitchPane(const std::string&, int) override {}
};

TEST(DrawViewWiring, SelectionHighlightStaysAfterARedraw) {
  auto p = MakeView();
  DrawSession& s = p.view->Session();
  tagBLINE l{{100, 100}, {200, 150}};
  s.doc.AppendLineGeom(&l, 0);
  p.view->RefreshView();
  Spin(20);
  // A count of zero first shows that the line itself is not drawn in the selection colour, so
  // later hits can only come from the highlight.
  ASSERT_EQ(CountRgb(p.view->BackingImage(), kSelectedRgb), 0);
  // The pick draws its highlight outside a paint event, so it is bracketed by BeginViewDraw and
  // EndViewDraw; the end call must follow once the begin call has succeeded.
  ASSERT_TRUE(s.host.BeginViewDraw());
  s.selection.lists.PickEntityAt(FIG_LINE, 0);
  s.host.EndViewDraw();
  // A zoom, a pan or a resize draws the picture again.
  p.view->RedrawBacking();
  EXPECT_GT(CountRgb(p.view->BackingImage(), kSelectedRgb), 20);
  p.view->resize(700, 500);
  Spin(20);
  // Counting on a stale image would say nothing about the resize, so the redraw must have happened
  // first.
  ASSERT_FALSE(p.view->IsBackingStale());
  EXPECT_GT(CountRgb(p.view->BackingImage(), kSelectedRgb), 20);
}

TEST(DrawViewWiring, PendingSnapMarkStaysAfterARedraw) {
  auto p = MakeView();
  DrawSession& s = p.view->Session();
  // Setting the mode and the click point by hand stands in for a mouse click; PrepareClickPoint
  // then returns 0 for a first click that still waits for its second, and the point is kept in
  // pendingPoints.p1.
  s.snap.modes.nPendingSnap = kSnapTwoPoints;
  s.engine.State().clickPoint = {150, 120};
  ASSERT_EQ(s.snap.PrepareClickPoint(), 0);
  p.view->RedrawBacking();
  EXPECT_GT(CountRgbNear(p.view, s.snap.pendingPoints.p1, 8, kSelectedRgb), 0);
}

// Adds a mark and takes it away again in two separate drawing brackets. The count must be above
// zero in between, otherwise the final zero would also hold for a mark that was never drawn.
TEST(DrawViewWiring, AnErasedPickMarkLeavesTheScreen) {
  auto p = MakeView();
  DrawSession& s = p.view->Session();
  const tagBPOINT pt{150, 120};
  ASSERT_TRUE(s.host.BeginViewDraw());
  s.selection.lists.AddPickMark(pt, 0, 0);
  s.host.EndViewDraw();
  Spin(20);
  ASSERT_GT(CountRgbNear(p.view, pt, 8, kSelectedRgb), 0);
  ASSERT_TRUE(s.host.BeginViewDraw());
  s.selection.lists.RemoveLastPickMark(true);
  s.host.EndViewDraw();
  Spin(20);
  // The image must be current here, or the zero below could not be trusted to describe the screen.
  EXPECT_FALSE(p.view->IsBackingStale());
  EXPECT_EQ(CountRgbNear(p.view, pt, 8, kSelectedRgb), 0);
}

TEST(DrawViewWiring, FirstClickOfTheTwoClickSnapModesIsMarked) {
  auto p = MakeView();
  DrawSession& s = p.view->Session();
  // Two points: the first click's point.
  s.snap.modes.nPendingSnap = kSnapTwoPoints;
  s.engine.State().clickPoint = {150, 120};
  ASSERT_EQ(s.snap.PrepareClickPoint(), 0);
  Spin(20);
  EXPECT_GT(CountRgbNear(p.view, s.snap.pendingPoints.p1, 8, kSelectedRgb), 0);
  // The second click takes the mark away.
  s.engine.State().clickPoint = {250, 120};
  // The return value 1 tells that both clicks are in, where the first click gave 0.
  ASSERT_EQ(s.snap.PrepareClickPoint(), 1);
  Spin(20);
  EXPECT_EQ(CountRgbNear(p.view, s.snap.pendingPoints.p1, 8, kSelectedRgb), 0);
  s.snap.modes.nPendingSnap = 0;

  // A virtual intersection: the foot on the first line.
  tagBLINE l{{100, 200}, {300, 200}};
  s.doc.AppendLineGeom(&l, 0);
  p.view->RefreshView();
  Spin(20);
  s.snap.modes.nPendingSnap = kSnapVirtualCross;
  // The click lies on the horizontal line at y = 200, so the foot on that line is the clicked
  // point (200, 200) itself.
  s.engine.State().clickPoint = {200, 200};
  ASSERT_EQ(s.snap.PrepareClickPoint(), 0);
  Spin(20);
  EXPECT_GT(CountRgbNear(p.view, s.snap.pendingPoints.p1, 8, kSelectedRgb), 0);
  s.snap.ClearPendingFirst();
  s.snap.modes.nPendingSnap = 0;
}

TEST(DrawViewWiring, GridSnapShowsAHiddenGridAndSnapsToIt) {
  auto p = MakeView();
  DrawSession& s = p.view->Session();
  // The view's colours hold blue in the high byte and QRgb holds it in the low byte, so the two
  // constants name the same blue.
  constexpr QRgb kGridRgb = 0x000080;  // MakeView's grid colour 0x800000
  s.doc.m_Grid.shown = 0;
  p.view->RefreshView();
  Spin(20);
  ASSERT_EQ(CountRgb(p.view->BackingImage(), kGridRgb), 0);
  CmdUI ui;
  ui.id = static_cast<unsigned>(kCmdGridSnap);
  // The update is asked before the dispatch, as a menu would do, to show that the command is
  // enabled even while the grid is hidden.
  s.appCommands.Update(ui);
  EXPECT_TRUE(ui.enabled);
  s.appCommands.Dispatch(static_cast<unsigned>(kCmdGridSnap));
  Spin(20);
  EXPECT_EQ(s.snap.modes.bGridSnap, 1);
  EXPECT_NE(s.grid.shown, 0);
  EXPECT_GT(CountRgb(p.view->BackingImage(), kGridRgb), 0);
  tagBPOINT out{};
  // Lies 0.3 right of the first grid point along x and 0.2 off the grid line in y. With a pitch
  // above 0.6 the nearest grid point is therefore one pitch from the origin in x and level with it
  // in y.
  const tagBPOINT near{s.grid.origin.x + s.grid.xPitch + 0.3, s.grid.origin.y + 0.2};
  EXPECT_EQ(s.snap.Hooks().gridSnapPoint(near, &out, 0), 1);
  EXPECT_NEAR(out.x, s.grid.origin.x + s.grid.xPitch, 1e-9);
  EXPECT_NEAR(out.y, s.grid.origin.y, 1e-9);
  s.appCommands.Dispatch(static_cast<unsigned>(kCmdGridSnap));
}

TEST(DrawViewWiring, AltAndCtrlAbortARedraw) {
  auto p = MakeView();
  // The handle exists only once the window has been created natively, which showing it in MakeView
  // has done.
  QWindow* w = p.top->windowHandle();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(IsDrawAbortRequested());
  QTest::keyPress(w, Qt::Key_Control, Qt::AltModifier | Qt::ControlModifier);
  EXPECT_TRUE(IsDrawAbortRequested());
  // The releases report the modifiers still held: Alt after Ctrl goes up, then none. The abort
  // state is read without naming a view, so keys left down here could reach later tests.
  QTest::keyRelease(w, Qt::Key_Control, Qt::AltModifier);
  QTest::keyRelease(w, Qt::Key_Alt, Qt::NoModifier);
  EXPECT_FALSE(IsDrawAbortRequested());
}

TEST(DrawViewWiring, MouseMoveShowsTheCoordinates) {
  auto p = MakeView();
  RecordingStatusBar bar;
  p.view->Doc().SetStatusBar(&bar);
  const QPoint at(300, 200);
  QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(p.view->Canvas()->mapToGlobal(at)),
                Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers at once, so the panes can be read without running the event loop.
  QApplication::sendEvent(p.view->Canvas(), &e);
  const std::string x = bar.panes[DrawSession::kPaneCoordX];
  const std::string y = bar.panes[DrawSession::kPaneCoordY];
  // Detached before the first ASSERT, because an early return would destroy the bar while the
  // document still pointed to it.
  p.view->Doc().SetStatusBar(nullptr);
  ASSERT_GT(x.size(), 2u);
  ASSERT_GT(y.size(), 2u);
  EXPECT_EQ(x.substr(0, 2), "X=");
  EXPECT_EQ(y.substr(0, 2), "Y=");
  const tagBPOINT w = DcDeviceToWorld(p.view->Context(), {at.x(), at.y()});
  // The expected text comes from the session's own formatter, so the check holds whatever length
  // format is set.
  EXPECT_EQ(x, "X=" + p.view->Session().status.FormatLength(w.x));
  EXPECT_EQ(y, "Y=" + p.view->Session().status.FormatLength(w.y));
}

}  // namespace
}  // namespace tv
