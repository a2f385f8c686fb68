// The drawing view on the offscreen platform: painting from the backing
// image, wheel zoom about the cursor, keys, zoom to extents, scroll bars,
// tiny views.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <set>

#include "cad/commands/context_commands.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/display_state.h"
#include "cad/res/ids/command_ids.h"
#include "cad/res/res.h"
#include "view_test_util.h"

namespace tv {
namespace {

using test::MakeView;
using test::Spin;

tagBPOINT WorldAt(CDrawView* v, QPoint p) { return DcDeviceToWorld(v->Context(), {p.x(), p.y()}); }

void SendWheel(QWidget* w, QPoint p, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                mods, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods);
  QApplication::sendEvent(w, &release);
}

TEST(DrawView, PaintsPaperGridAndEntitiesFromTheBackingImage) {
  auto p = MakeView();
  test::BuildDrawing(p.view->Doc(), 50, 20);
  p.view->RefreshView();
  Spin(20);
  ASSERT_FALSE(p.view->IsBackingStale());
  const QImage& img = p.view->BackingImage();
  EXPECT_EQ(img.size(), p.view->Canvas()->size());
  std::set<QRgb> colours;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) colours.insert(img.pixel(x, y) & 0xFFFFFF);
  EXPECT_TRUE(colours.count(0xFFFFFF));  // the background
  EXPECT_TRUE(colours.count(0x000000));  // the paper frame (black on white) and the figures
  EXPECT_TRUE(colours.count(0x606060));  // its shadow
  // A grid node: the grid colour (0x00BBGGRR 0x800000 is blue).
  bool gridSeen = false;
  for (int y = 0; y < img.height() && !gridSeen; ++y)
    for (int x = 0; x < img.width() && !gridSeen; ++x)
      gridSeen = (img.pixel(x, y) & 0xFFFFFF) == 0x000080;
  EXPECT_TRUE(gridSeen);
  // The first line's middle is drawn.
  const DevPoint m = DcWorldToDevice(p.view->Context(), 27.5, 22.5);
  int dark = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) dark += (img.pixel(m.x + dx, m.y + dy) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(dark, 0);
  // The widget shows the image: a grab equals it.
  const QImage shot = p.view->Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shot.pixel(m.x, m.y) & 0xFFFFFF, img.pixel(m.x, m.y) & 0xFFFFFF);
}

TEST(DrawView, WheelZoomKeepsTheWorldPointUnderTheCursor) {
  auto p = MakeView();
  QWidget* c = p.view->Canvas();
  for (QPoint at : {QPoint(123, 456), QPoint(700, 80)}) {
    const tagBPOINT before = WorldAt(p.view, at);
    const double w0 = p.view->Session().memory.view.x2 - p.view->Session().memory.view.x1;
    SendWheel(c, at, -120);  // toward the user: zoom in (setting 1)
    Spin(5);
    const double w1 = p.view->Session().memory.view.x2 - p.view->Session().memory.view.x1;
    EXPECT_LT(w1, w0);
    const tagBPOINT after = WorldAt(p.view, at);
    const double px = 1.5 / p.view->Context()->mapping.s;  // a pixel and a half in world units
    EXPECT_NEAR(after.x, before.x, px);
    EXPECT_NEAR(after.y, before.y, px);
    SendWheel(c, at, 120);
    Spin(5);
    EXPECT_NEAR(WorldAt(p.view, at).x, before.x, 2 * px);
  }
  // Ctrl+wheel pans and keeps the size.
  const ViewWindow v = p.view->Session().memory.view;
  SendWheel(c, QPoint(400, 300), 120, Qt::ControlModifier);
  const ViewWindow m = p.view->Session().memory.view;
  EXPECT_LT(m.x1, v.x1);
  EXPECT_NEAR(m.x2 - m.x1, v.x2 - v.x1, 1e-9);
}

TEST(DrawView, KeysPanZoomAndShowThePaper) {
  auto p = MakeView();
  QWidget* c = p.view->Canvas();
  ViewMemory& mem = p.view->Session().memory;
  const ViewWindow start = mem.view;
  const double step = p.view->Context()->mapping.w / 2;  // move value 1/2
  SendKey(c, Qt::Key_Right);
  EXPECT_NEAR(mem.view.x1 - start.x1, step, 1e-9);
  SendKey(c, Qt::Key_Left);
  SendKey(c, Qt::Key_Up);
  EXPECT_NEAR(mem.view.x1, start.x1, 1e-9);
  EXPECT_GT(mem.view.y1, start.y1);
  SendKey(c, Qt::Key_PageUp);  // zoom up
  EXPECT_LT(mem.view.x2 - mem.view.x1, start.x2 - start.x1);
  SendKey(c, Qt::Key_Home);
  EXPECT_EQ(mem.view, (ViewWindow{0, 0, 420, 297}));
  // Ctrl then C posts the copy to the main window without the dispatcher.
  std::vector<int> posted;
  p.view->postToMainWindow = [&posted](int id) { posted.push_back(id); };
  QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QApplication::sendEvent(c, &ctrl);
  QKeyEvent cKey(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
  QApplication::sendEvent(c, &cKey);
  SendKey(c, Qt::Key_Delete);
  EXPECT_EQ(posted, (std::vector<int>{57634, 32887}));
}

// Esc ends the running command, as the command menu's "コマンド終了 Esc"
// says: posted to the main window, or run by the view's own map.
TEST(DrawView, EscEndsTheRunningCommand) {
  auto p = MakeView();
  QWidget* c = p.view->Canvas();
  CommandEngine& engine = p.view->Session().engine;
  const auto begin = [&engine] {
    const res::CommandInfo* info = res::FindCommand(ID_TWO_POINT_LINE);
    ASSERT_NE(info, nullptr);
    engine.BeginCommand(ID_TWO_POINT_LINE, static_cast<int>(info->family));
    ASSERT_EQ(engine.nCommand, ID_TWO_POINT_LINE);
  };
  begin();
  SendKey(c, Qt::Key_Escape);
  EXPECT_EQ(engine.nCommand, 0);
  begin();
  std::vector<int> posted;
  p.view->postToMainWindow = [&posted](int id) { posted.push_back(id); };
  SendKey(c, Qt::Key_Escape);
  EXPECT_EQ(posted, (std::vector<int>{ID_END_COMMAND}));
}

TEST(DrawView, ZoomToExtents) {
  auto p = MakeView();
  ViewMemory& mem = p.view->Session().memory;
  SendKey(p.view->Canvas(), Qt::Key_Home, Qt::ControlModifier);  // empty: the paper
  EXPECT_EQ(mem.view, (ViewWindow{0, 0, 420, 297}));
  tagBLINE l{{100, 50}, {200, 150}};
  p.view->Doc().AppendLineGeom(&l, 0);
  SendKey(p.view->Canvas(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_NEAR(mem.view.x1, 95, 1e-9);
  EXPECT_NEAR(mem.view.y1, 45, 1e-9);
  EXPECT_NEAR(mem.view.x2, 205, 1e-9);
  EXPECT_NEAR(mem.view.y2, 155, 1e-9);
  Spin(10);
  // The extents fill the view: the line's ends lie near opposite corners.
  const DevPoint a = DcWorldToDevice(p.view->Context(), 100, 50);
  const DevPoint b = DcWorldToDevice(p.view->Context(), 200, 150);
  EXPECT_GT(std::abs(b.y - a.y), p.view->Canvas()->height() * 8 / 10);
}

TEST(DrawView, MouseDragOfBothButtonsAndScrollBars) {
  auto p = MakeView();
  QWidget* c = p.view->Canvas();
  ViewMemory& mem = p.view->Session().memory;
  const tagBPOINT a = WorldAt(p.view, {200, 150}), b = WorldAt(p.view, {500, 400});
  QTest::mousePress(c, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
  QMouseEvent rp(QEvent::MouseButtonPress, QPointF(200, 150), c->mapToGlobal(QPointF(200, 150)),
                 Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(c, &rp);
  QMouseEvent mv(QEvent::MouseMove, QPointF(500, 400), c->mapToGlobal(QPointF(500, 400)),
                 Qt::NoButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(c, &mv);
  QMouseEvent rr(QEvent::MouseButtonRelease, QPointF(500, 400), c->mapToGlobal(QPointF(500, 400)),
                 Qt::RightButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(c, &rr);
  QTest::mouseRelease(c, Qt::LeftButton, Qt::NoModifier, QPoint(500, 400));
  EXPECT_NEAR(mem.view.x1, a.x, 1e-9);
  EXPECT_NEAR(mem.view.x2, b.x, 1e-9);
  EXPECT_EQ(p.view->Session().engine.nCommand, 0);
  // The vertical bar's line step moves the window down by a hundredth of
  // the paper and repaints at once.
  ASSERT_TRUE(p.view->VerticalBar()->isVisible());
  const ViewWindow before = mem.view;
  p.view->VerticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_NEAR(mem.view.y1 - before.y1, -2.97, 1e-9);
  EXPECT_TRUE(p.view->IsBackingStale());
}

TEST(DrawView, ViewsNarrowerThanFourPixelsAreSafe) {
  for (QSize s : {QSize(3, 3), QSize(1, 200), QSize(0, 0)}) {
    auto p = MakeView(s.width(), s.height());
    test::BuildDrawing(p.view->Doc(), 20, 5);
    p.view->resize(s);
    p.view->RefreshView();
    Spin(5);
    p.view->RedrawBacking();
    QWidget* c = p.view->Canvas();
    SendWheel(c, QPoint(1, 1), -120);
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    p.view->SetSplitDisplay(1);
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    p.view->RedrawBacking();
    p.view->SetSplitDisplay(0);
    SendKey(c, Qt::Key_Right);
    SUCCEED();
  }
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// A right-button release on an entity opens its context menu with the
// entity as the context pick; the chosen entry acts on it (削除 deletes
// it, one undo step brings it back).  On an empty spot the command menu
// opens.
TEST(DrawView, RightButtonOnAnEntityOpensItsMenu) {
  auto p = MakeView();
  tagBLINE l{{100, 150}, {300, 150}};
  const int line = p.view->Doc().AppendLineGeom(&l, 0);
  ASSERT_GE(line, 0);
  p.view->RefreshView();
  Spin(5);
  // The frame's routing: the document's commands.
  p.view->Host().sendCommand = [&](int id) {
    p.view->Session().docCommands.Dispatch(static_cast<unsigned>(id));
  };
  int menus = 0;
  MenuModel shown;
  p.view->contextMenus.show = [&](const MenuModel& m, const QPoint&) -> unsigned {
    ++menus;
    shown = m;
    return HasMenuItem(m, 32887) ? kCmdContextDelete : 0u;  // an entity's menu
  };
  QWidget* c = p.view->Canvas();
  auto rightClick = [&](QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), c->mapToGlobal(QPointF(at)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(c, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), c->mapToGlobal(QPointF(at)),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(c, &release);
    Spin(5);
  };
  // An empty spot: the command menu (168) with help, nothing chosen.
  const DevPoint empty = DcWorldToDevice(p.view->Context(), 200, 250);
  rightClick({empty.x, empty.y});
  ASSERT_EQ(menus, 1);
  EXPECT_TRUE(HasMenuItem(shown, 32830));
  EXPECT_EQ(shown.back().id, kCmdMenuHelp);
  EXPECT_EQ(shown.back().text, "ヘルプ\tF1");
  const DevPoint on = DcWorldToDevice(p.view->Context(), 200, 150);
  rightClick({on.x, on.y});
  ASSERT_EQ(menus, 2);
  EXPECT_TRUE(HasMenuItem(shown, 32887));  // the line's menu 163
  EXPECT_TRUE(HasMenuItem(shown, 33418));
  EXPECT_EQ(shown.back().text, "ヘルプ(&H)\tF1");
  EXPECT_LT(p.view->Doc().m_Lines[line].head.state, 0);
  p.view->Doc().UndoStep(false);
  EXPECT_GE(p.view->Doc().m_Lines[line].head.state, 0);
}

// The view's free lines worked out on several threads leave its picture
// as the walk on one thread does, other kinds drawn over them.
TEST(DrawView, FreeLinesWorkedOutOnThreadsGiveThePictureOfTheSerialWalk) {
  auto p = MakeView();
  CDrawDoc& d = p.view->Doc();
  std::uint64_t seed = 77;
  auto next = [&seed](int lo, int hi) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return lo + static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(hi - lo + 1));
  };
  for (int i = 0; i < 60000; ++i) {
    const double x = next(0, 4200) / 10.0, y = next(0, 2970) / 10.0;
    tagBLINE l{{x, y}, {x + next(-300, 300) / 10.0, y + next(-300, 300) / 10.0}};
    const int idx = d.AppendLineGeom(&l, 0);
    d.m_Lines[idx].head.color = static_cast<std::uint8_t>(next(1, 8));
  }
  test::BuildDrawing(d, 0, 40);
  EntityDrawer& drawer = p.view->Session().drawer;
  drawer.lineWalkThreads = 1;
  p.view->RedrawBacking();
  const QImage serial = p.view->BackingImage().copy();
  for (int threads : {2, 5, 0}) {
    drawer.lineWalkThreads = threads;
    p.view->RedrawBacking();
    EXPECT_TRUE(p.view->BackingImage() == serial) << threads << " threads";
  }
}

}  // namespace
}  // namespace tv
