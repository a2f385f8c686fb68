// The grid commands from the running program's menus: the settings dialog
// applies its values and keeps the options in the settings; the items of
// the grid pop-up reach the grid.
#include <QAbstractButton>
#include <QApplication>

#include <cmath>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QRadioButton>
#include <QTimer>

#include "cad/shell/dialogs/grid_dlg.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/menu_bar.h"
#include "cad/shell/frame/tool_bar.h"
#include "cad/shell/view/draw_view.h"
#include "gui_test_util.h"

namespace tv::test {
namespace {

// Drives the grid commands from the menus inwards: the settings action is found in the frame's
// menu bar and triggered, while a queued callback fills in the modal dialog and presses its
// button. The outcome is read back from the view's session and the application settings. The
// pop-up's commands then go through the router to the same session, so their checks build on the
// state the dialog left. Dialog controls are found by their numeric ids, which serve as Qt object
// names.
template <class W>
W* Ctl(QWidget* dlg, int id) {
  return dlg->findChild<W*>(QString::number(id));
}

// Searches depth first; an action with a submenu is only descended into, so just the leaves are
// compared. owner is written on a match alone, and becomes null when the matching action sits
// directly on a widget that is no QMenu.
QAction* FindAction(QWidget* menu, unsigned id, QMenu** owner) {
  for (QAction* a : menu->actions()) {
    if (a->menu()) {
      if (QAction* f = FindAction(a->menu(), id, owner)) return f;
    } else if (ActionCommand(a) == id) {
      *owner = qobject_cast<QMenu*>(menu);
      return a;
    }
  }
  return nullptr;
}

TEST(GridMenu, SettingsDialogAndHideFromTheMenu) {
  auto app = StartApp(FreshFolder("grid-menu"));
  auto* view = dynamic_cast<CDrawView*>(app->MainFrame()->DrawView());
  ASSERT_NE(view, nullptr);
  DrawSession& s = view->Session();
  QWidget* bar = app->MainFrame()->MenuBar();
  ASSERT_NE(bar, nullptr);

  QMenu* menu = nullptr;
  QAction* settings = FindAction(bar, kCmdGridSettings, &menu);
  ASSERT_NE(settings, nullptr);
  // Queued before trigger(), because the modal dialog holds up that call until it is closed; the
  // zero timer fires inside the dialog's event loop.
  QTimer::singleShot(0, [] {
    QWidget* d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    Ctl<QCheckBox>(d, kIdcGridRealSize)->setChecked(false);
    Ctl<QComboBox>(d, kIdcGridX)->setEditText(QStringLiteral("10"));
    Ctl<QComboBox>(d, kIdcGridY)->setEditText(QStringLiteral("5"));
    Ctl<QCheckBox>(d, kIdcGridShown)->setChecked(true);
    Ctl<QCheckBox>(d, kIdcGridFractions)->setChecked(true);
    Ctl<QRadioButton>(d, kIdcGridLines)->setChecked(true);
    Ctl<QAbstractButton>(d, 1)->click();
  });
  settings->trigger();
  EXPECT_DOUBLE_EQ(std::fabs(s.grid.xPitch), 10);
  EXPECT_DOUBLE_EQ(std::fabs(s.grid.yPitch), 5);
  EXPECT_EQ(s.grid.shown, 1);
  const auto& D = app->Settings().values.displays;
  EXPECT_EQ(D.Grid_4, 1);
  EXPECT_EQ(D.Grid_Type, 2);

  // The items of the grid pop-up menu through the router.
  CommandRouter& router = app->Router();
  EXPECT_TRUE(router.Send(kCmdGridHide));
  EXPECT_EQ(s.grid.shown, 0);
  EXPECT_EQ(router.Query(kCmdGridHide).checked, 1);
  // Offset 3 stands for four divisions, and choosing a division shows the grid hidden just above.
  EXPECT_TRUE(router.Send(kCmdGridDivideFirst + 3));
  EXPECT_EQ(s.grid.shown, 1);
  EXPECT_EQ(s.gridDivisions, 4);
}

}  // namespace
}  // namespace tv::test
