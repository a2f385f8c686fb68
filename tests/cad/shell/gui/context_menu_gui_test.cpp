// The context menus in the running program: a right click on a line opens
// its menu 4 pixels right of its left end, Ctrl gives the snap menu, an
// empty spot the command menu with the user's items, and the status bar's
// layer-group pop-up lists F first and runs the chosen group.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <functional>

#include "cad/shell/frame/context_menu.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/tool_bar.h"
#include "cad/shell/view/draw_view.h"
#include "gui_test_util.h"

namespace tv::test {
namespace {

struct Seen {
  std::vector<unsigned> ids;
  std::vector<QString> submenus;
  QPoint pos;
  bool shown = false;
};

// Once the pop-up shows: its items are recorded and the one of pick (if any)
// triggered, else the menu closed.
void WhenPopupShows(Seen* seen, unsigned pick) {
  QTimer::singleShot(0, [seen, pick] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      WhenPopupShows(seen, pick);
      return;
    }
    seen->shown = true;
    seen->pos = menu->pos();
    QAction* hit = nullptr;
    for (QAction* a : menu->actions()) {
      if (a->menu()) seen->submenus.push_back(a->text());
      else if (unsigned id = ActionCommand(a)) {
        seen->ids.push_back(id);
        if (id == pick) hit = a;
      }
    }
    if (hit) {
      menu->setActiveAction(hit);
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(menu, &enter);
    } else {
      menu->close();
    }
  });
}

void RightClick(QWidget* c, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), c->mapToGlobal(QPointF(at)),
                    Qt::RightButton, Qt::RightButton, mods);
  QApplication::sendEvent(c, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), c->mapToGlobal(QPointF(at)),
                      Qt::RightButton, Qt::NoButton, mods);
  QApplication::sendEvent(c, &release);
}

bool Has(const std::vector<unsigned>& v, unsigned id) {
  return std::find(v.begin(), v.end(), id) != v.end();
}

TEST(ContextMenuGui, ViewAndStatusBarMenus) {
  auto app = StartApp(FreshFolder("context-menu"));
  CMainFrame* frame = app->MainFrame();
  auto* view = dynamic_cast<CDrawView*>(frame->DrawView());
  ASSERT_NE(view, nullptr);
  frame->resize(900, 700);
  frame->move(0, 0);
  frame->show();
  QApplication::processEvents();
  DrawSession& s = view->Session();
  QWidget* c = view->Canvas();

  // A horizontal line from the view's centre; a click near its left end.
  const tagBPOINT o = DcGetWorldCentre(view->Context());
  const double px = DcDeviceToWorldLength(view->Context(), 1);
  tagBLINE l{o, {o.x + 200 * px, o.y}};
  const int line = s.doc.AppendLineGeom(&l, 0);
  ASSERT_GE(line, 0);
  view->RefreshView();
  QApplication::processEvents();
  const DevPoint a = DcWorldToDevice(view->Context(), &o);
  Seen onLine;
  WhenPopupShows(&onLine, 0);
  RightClick(c, QPoint(a.x + 1, a.y + 1));
  ASSERT_TRUE(onLine.shown);
  EXPECT_TRUE(Has(onLine.ids, 33418));  // a line's own item
  EXPECT_TRUE(Has(onLine.ids, kCmdMenuHelp));
  EXPECT_EQ(onLine.pos, c->mapToGlobal(QPoint(a.x + 4, a.y)));

  // Ctrl on an empty spot: the lasting snap modes.
  const DevPoint empty = DcWorldToDevice(view->Context(), o.x + 100 * px, o.y + 80 * px);
  Seen snap;
  WhenPopupShows(&snap, 0);
  RightClick(c, QPoint(empty.x, empty.y), Qt::ControlModifier);
  ASSERT_TRUE(snap.shown);
  EXPECT_TRUE(Has(snap.ids, 32771));
  EXPECT_FALSE(Has(snap.ids, 33171));

  // An empty spot: the command menu with the user's items and sub-menu.
  auto& menus = app->Settings().values.menus;
  menus.Menu[0] = {"line", 32799, -1};
  menus.Menu[1] = {"more", 33173, -1};
  menus.Menu[2] = {"circle", 32805, -1};
  Seen cmd;
  WhenPopupShows(&cmd, 0);
  RightClick(c, QPoint(empty.x, empty.y));
  ASSERT_TRUE(cmd.shown);
  EXPECT_TRUE(Has(cmd.ids, 32830));
  EXPECT_TRUE(Has(cmd.ids, 32799));
  ASSERT_EQ(cmd.submenus.size(), 1u);
  EXPECT_EQ(cmd.submenus[0], QStringLiteral("more"));

  // The status bar's layer-group pop-up: F first, 0 last; choosing 3 makes
  // group 3 the write group.
  s.doc.m_nCurLayer = 0;
  Seen groups;
  WhenPopupShows(&groups, 33055 + 3);
  app->SendCommand(kCmdLayerGroupPopup);
  ASSERT_TRUE(groups.shown);
  ASSERT_EQ(groups.ids.size(), 16u);
  EXPECT_EQ(groups.ids.front(), 33055u + 15);
  EXPECT_EQ(groups.ids.back(), 33055u);
  QApplication::processEvents();
  EXPECT_EQ(s.doc.m_nCurLayer / 16, 3);

  Seen layers;
  WhenPopupShows(&layers, 0);
  app->SendCommand(kCmdLayerPopup);
  ASSERT_TRUE(layers.shown);
  EXPECT_EQ(layers.ids.front(), 33023u + 15);
  EXPECT_EQ(layers.ids.back(), 33023u);
}

}  // namespace
}  // namespace tv::test
