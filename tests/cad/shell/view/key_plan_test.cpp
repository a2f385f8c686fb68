// The key-plan pane on the offscreen platform: a click centres the view,
// the five frames recall their views, a rectangle becomes the window, a
// lost grab never leaves the pane refusing presses.
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include "view_test_util.h"

namespace tv {
namespace {

using test::MakeView;
using test::Spin;

QPoint Dev(CKeyView* k, double x, double y) {
  const DevPoint p = DcWorldToDevice(&k->Logic().Context(), x, y);
  return {p.x, p.y};
}

// Counts the paint events of a widget.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A figure added shows in the key plan as soon as the view shows it (the
// engine's flush repaints only the view); a flush with the drawing
// unchanged leaves the key plan alone.
TEST(KeyPlanPane, FollowsTheDrawingsChanges) {
  auto p = MakeView();
  PaintCounter counter;
  p.keyPlan->installEventFilter(&counter);
  EngineHost& host = p.view->Session().engine.Host();
  host.FlushView();
  Spin(10);
  counter.paints = 0;
  host.FlushView();
  Spin(10);
  EXPECT_EQ(counter.paints, 0);
  tagBLINE l{{50, 50}, {300, 200}};
  ASSERT_GE(p.view->Session().doc.AppendLineGeom(&l, 0), 0);
  host.FlushView();
  Spin(10);
  EXPECT_GT(counter.paints, 0);
  p.keyPlan->removeEventFilter(&counter);
}

TEST(KeyPlanPane, ClickCentresTheViewAndRepaintsIt) {
  auto p = MakeView();
  ViewMemory& mem = p.view->Session().memory;
  p.view->Nav().OnCommand(kCmdZoomUp);
  Spin(10);
  const double w = mem.view.x2 - mem.view.x1, h = mem.view.y2 - mem.view.y1;
  const QPoint at = Dev(p.keyPlan, 300, 100);
  const tagBPOINT world = DcDeviceToWorld(&p.keyPlan->Logic().Context(), {at.x(), at.y()});
  QTest::mouseClick(p.keyPlan, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_NEAR((mem.view.x1 + mem.view.x2) / 2, world.x, 1e-9);
  EXPECT_NEAR((mem.view.y1 + mem.view.y2) / 2, world.y, 1e-9);
  EXPECT_NEAR(mem.view.x2 - mem.view.x1, w, 1e-9);
  EXPECT_NEAR(mem.view.y2 - mem.view.y1, h, 1e-9);
  EXPECT_TRUE(p.view->IsBackingStale());  // 32781 refreshed the view
  // The screen context follows (the key plan draws its clip window).
  tagBLINE clip;
  ASSERT_TRUE(DcGetWorldClipRect(p.view->Context(), &clip));
  EXPECT_NEAR((clip.p1.x + clip.p2.x) / 2, world.x, 1.0);
}

TEST(KeyPlanPane, FiveFramesRecallTheirViews) {
  auto p = MakeView();
  ViewMemory& mem = p.view->Session().memory;
  const ViewWindow views[5] = {{10, 10, 80, 60},
                               {100, 10, 180, 60},
                               {200, 10, 280, 60},
                               {300, 150, 400, 280},
                               {10, 150, 120, 280}};
  for (int i = 0; i < 5; ++i) {
    mem.view = views[i];
    p.view->Commands().Dispatch(32784u + static_cast<unsigned>(i));  // 画面記憶
  }
  mem.view = {0, 0, 420, 297};
  p.view->RefreshView();
  Spin(10);
  for (int i = 0; i < 5; ++i) {
    const QPoint at =
        Dev(p.keyPlan, (views[i].x1 + views[i].x2) / 2, (views[i].y1 + views[i].y2) / 2);
    QTest::mouseMove(p.keyPlan, at);
    QTest::mouseClick(p.keyPlan, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(mem.view, views[i]) << i;
  }
  // The menu over frame 2 offers "削除(&D)"; it forgets the view.
  const QPoint at2 = Dev(p.keyPlan, 140, 35);
  QTest::mouseMove(p.keyPlan, at2);
  std::unique_ptr<QMenu> menu(p.keyPlan->BuildMenu());
  QAction* del = nullptr;
  for (QAction* a : menu->actions())
    if (a->data().toInt() == kCmdKeyPlanDelete) del = a;
  ASSERT_NE(del, nullptr);
  EXPECT_TRUE(del->isEnabled());
  del->trigger();
  EXPECT_FALSE(mem.IsViewStored(1));
  QTest::mouseMove(p.keyPlan, Dev(p.keyPlan, 415, 290));
  std::unique_ptr<QMenu> menu2(p.keyPlan->BuildMenu());
  for (QAction* a : menu2->actions()) {
    if (a->data().toInt() == kCmdKeyPlanDelete) {
      EXPECT_FALSE(a->isEnabled());
    }
  }
}

TEST(KeyPlanPane, DraggedRectangleBecomesTheWindow) {
  auto p = MakeView();
  ViewMemory& mem = p.view->Session().memory;
  const QPoint a = Dev(p.keyPlan, 300, 200), b = Dev(p.keyPlan, 100, 50);
  QTest::mousePress(p.keyPlan, Qt::LeftButton, Qt::NoModifier, a);
  QTest::mouseMove(p.keyPlan, b);
  QTest::mouseRelease(p.keyPlan, Qt::LeftButton, Qt::NoModifier, b);
  const tagBPOINT wa = DcDeviceToWorld(&p.keyPlan->Logic().Context(), {a.x(), a.y()});
  const tagBPOINT wb = DcDeviceToWorld(&p.keyPlan->Logic().Context(), {b.x(), b.y()});
  EXPECT_NEAR(mem.view.x1, wb.x, 1e-9);
  EXPECT_NEAR(mem.view.x2, wa.x, 1e-9);
  EXPECT_NEAR(mem.view.y1, wb.y, 1e-9);
  EXPECT_NEAR(mem.view.y2, wa.y, 1e-9);
}

TEST(KeyPlanPane, LostGrabNeverRefusesPresses) {
  auto p = MakeView();
  ViewMemory& mem = p.view->Session().memory;
  QTest::mousePress(p.keyPlan, Qt::LeftButton, Qt::NoModifier, Dev(p.keyPlan, 100, 100));
  EXPECT_EQ(p.keyPlan->Logic().dragState, 1);
  // Another window takes the mouse; the release never reaches the pane.
  QEvent ungrab(QEvent::UngrabMouse);
  QApplication::sendEvent(p.keyPlan, &ungrab);
  EXPECT_FALSE(p.keyPlan->HasMouseGrab());
  EXPECT_EQ(p.keyPlan->Logic().dragState, 0);
  const QPoint at = Dev(p.keyPlan, 300, 200);
  QTest::mouseClick(p.keyPlan, Qt::LeftButton, Qt::NoModifier, at);
  const tagBPOINT w = DcDeviceToWorld(&p.keyPlan->Logic().Context(), {at.x(), at.y()});
  EXPECT_NEAR((mem.view.x1 + mem.view.x2) / 2, w.x, 1e-9);
  // The same when the loss is never told: the next press is still taken.
  QTest::mousePress(p.keyPlan, Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_TRUE(p.keyPlan->HasMouseGrab());
  QTest::mouseClick(p.keyPlan, Qt::LeftButton, Qt::NoModifier, Dev(p.keyPlan, 200, 150));
  EXPECT_NEAR((mem.view.x1 + mem.view.x2) / 2, 200, 2.0);
}

TEST(KeyPlanPane, PaintsThePaperFiguresAndTheVisibleArea) {
  auto p = MakeView();
  test::BuildDrawing(p.view->Doc(), 200, 30);
  p.view->Nav().OnCommand(kCmdZoomUp);
  Spin(20);
  const QImage img = p.keyPlan->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int nonBack = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) nonBack += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(nonBack, 100);
  // Too small a pane draws only its background.
  p.keyPlan->resize(9, 9);
  const QImage small = p.keyPlan->grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < small.height(); ++y)
    for (int x = 0; x < small.width(); ++x) EXPECT_EQ(small.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
}

// The paper's outline: its four edges in the outline colour of the pane's
// background (black on white, white on black), the view's rectangle lying
// well inside them once the view is zoomed in.
TEST(KeyPlanPane, OutlinesThePaper) {
  const struct {
    unsigned back;
    QRgb outline;
  } cases[] = {{0xFFFFFF, 0x000000}, {0x000000, 0xFFFFFF}};
  for (const auto& c : cases) {
    auto p = MakeView();
    auto* k = new CKeyView(p.view, c.back, c.back ^ 0xFFFFFF, p.top.get());
    k->setGeometry(p.keyPlan->geometry());
    p.keyPlan->hide();
    k->show();
    for (int i = 0; i < 3; ++i) p.view->Nav().OnCommand(kCmdZoomUp);
    Spin(20);
    const QImage img = k->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const tagBLINE& paper = p.view->Session().memory.paper;
    const QPoint a = Dev(k, paper.p1.x, paper.p1.y), b = Dev(k, paper.p2.x, paper.p2.y);
    const int left = std::min(a.x(), b.x()), right = std::max(a.x(), b.x());
    const int top = std::min(a.y(), b.y()), bottom = std::max(a.y(), b.y());
    ASSERT_GT(right - left, 100);
    ASSERT_GT(bottom - top, 60);
    const auto Outline = [&](int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == c.outline; };
    int edges = 0, drawn = 0;
    for (int x = left; x <= right; ++x, edges += 2) drawn += Outline(x, top) + Outline(x, bottom);
    for (int y = top; y <= bottom; ++y, edges += 2) drawn += Outline(left, y) + Outline(right, y);
    EXPECT_GE(drawn, edges * 9 / 10) << std::hex << c.back;
  }
}

// The band goes on the pane's picture and off again by inverting: moving it
// away and back gives the same bytes, taking it off gives the picture as
// it was, and the figures are not drawn again for a band move.
TEST(KeyPlanPane, BandMovesOnThePictureByInverting) {
  auto p = MakeView();
  test::BuildDrawing(p.view->Doc(), 200, 30);
  p.keyPlan->update();
  Spin(20);
  const QImage before = p.keyPlan->Picture().copy();
  ASSERT_FALSE(before.isNull());
  const QPoint a = Dev(p.keyPlan, 100, 60), b = Dev(p.keyPlan, 300, 200),
               c = Dev(p.keyPlan, 250, 120);
  QTest::mousePress(p.keyPlan, Qt::LeftButton, Qt::NoModifier, a);
  QTest::mouseMove(p.keyPlan, b);
  Spin(5);
  ASSERT_TRUE(p.keyPlan->BandShown());
  const QImage atB = p.keyPlan->Picture().copy();
  EXPECT_NE(atB, before);
  QTest::mouseMove(p.keyPlan, c);
  Spin(5);
  EXPECT_NE(p.keyPlan->Picture(), atB);
  QTest::mouseMove(p.keyPlan, b);
  Spin(5);
  EXPECT_EQ(p.keyPlan->Picture(), atB);
  // Another window takes the mouse: the band comes off at once.
  QEvent ungrab(QEvent::UngrabMouse);
  QApplication::sendEvent(p.keyPlan, &ungrab);
  EXPECT_FALSE(p.keyPlan->BandShown());
  EXPECT_EQ(p.keyPlan->Picture(), before);
}

// The figures are kept between paints: after every kind of change the
// kept picture is the one drawn anew, and a view change alone (only the
// view's rectangle moves) draws no figure again.
TEST(KeyPlanPane, KeptFiguresGiveThePictureOfFiguresDrawnAnew) {
  auto p = MakeView();
  CDrawDoc& d = p.view->Doc();
  test::BuildDrawing(d, 600, 40);
  for (int i = 0; i < d.m_Lines.Size(); i += 3) d.m_Lines[i].head.layer = 5;
  for (int i = 0; i < d.m_Circles.Size(); i += 2) d.m_Circles[i].head.layer = 21;
  d.NoteFigChange();
  CKeyView* k = p.keyPlan;
  k->repaint();
  QImage last = k->Picture().copy();
  // redraws: the figures are drawn again; changes: the picture differs.
  const auto Check = [&](const char* what, bool redraws, bool changes) {
    SCOPED_TRACE(what);
    const int drawn = k->FiguresDrawn();
    k->repaint();
    const QImage kept = k->Picture().copy();
    EXPECT_EQ(k->FiguresDrawn(), drawn + (redraws ? 1 : 0));
    k->ForgetKeptFigures();
    k->repaint();
    EXPECT_EQ(k->FiguresDrawn(), drawn + (redraws ? 2 : 1));
    EXPECT_TRUE(kept == k->Picture());
    EXPECT_EQ(kept != last, changes);
    last = kept;
  };
  Check("nothing changed", false, false);
  tagBLINE l{{30, 30}, {390, 270}};
  ASSERT_GE(d.AppendLineGeom(&l, 0), 0);
  Check("a line appended", true, true);
  {
    UndoStepGuard step(d);
    d.AddUndoRecord(FIG_LINE, 1, UNDO_DELETED);
    d.AddUndoRecord(FIG_CIRCLE, 1, UNDO_DELETED);
  }
  Check("deleted", true, true);
  d.OnEditUndo();
  Check("undone", true, true);
  d.OnEditRedo();
  Check("redone", true, true);
  d.m_Lines[7].line = {{25, 260}, {395, 25}};
  d.NoteFigChange(FIG_LINE, 7);
  Check("moved in place", true, true);
  d.m_Layers[5].shown = 0;
  Check("a layer hidden", true, true);
  d.m_LayerGroups[1].shown = 0;
  Check("a group hidden", true, true);
  d.m_LayerGroups[1].shown = 1;
  d.m_Layers[5].shown = 1;
  Check("shown again", true, true);
  k->showLayers = false;
  Check("key-plan layers", true, false);
  d.m_Layers[0].keyPlan = 0;
  Check("a layer left out of the key plan", true, true);
  k->showLayers = true;
  Check("shown layers", true, true);
  for (int i = 0; i < 2; ++i) p.view->Nav().OnCommand(kCmdZoomUp);
  Spin(20);
  Check("the view zoomed", false, true);
  k->resize(230, 170);
  Check("the pane resized", true, true);
  d.DeleteAllFigs(true);
  Check("emptied", true, true);
}

}  // namespace
}  // namespace tv
