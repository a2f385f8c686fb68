// Esc ends the running command wherever the focus is in the main frame (the
// command tree, the option strip's fields, the drawing view), and is left to
// a dialog that has the focus.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <string>

#include "cad/engine/command_engine.h"
#include "cad/res/ids/command_ids.h"
#include "cad/session/draw_session.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/command_tree.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/view/pane_views.h"
#include "cad/shell/widgets/option_bar.h"
#include "gui_test_util.h"

namespace tv {
namespace {

using test::FreshFolder;
using test::Spin;
using test::StartApp;

// Runs one table of focus places against a single frame. For each case the loop starts the
// two-point line command, asks the case's function for a widget, focuses it, sends Esc there and
// compares whether nCommand fell to 0 with the expected ends. The cases share the frame, the
// engine and the dialog pointer, so each round must leave no command running and no dialog open.
struct FocusCase {
  const char* where;
  std::function<QWidget*(CMainFrame&)> widget;
  bool ends;
};

TEST(FrameEscape, EndsTheRunningCommandWhereverTheFocusIsInTheFrame) {
  auto app = StartApp(FreshFolder("frame-escape"));
  CMainFrame* f = app->MainFrame();
  f->show();
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  CommandEngine& engine = view->Session().engine;
  // Filled in by the last case through its captured reference, so the loop can delete the dialog
  // afterwards.
  QDialog* dialog = nullptr;

  const FocusCase cases[] = {
      {"the command tree",
       [](CMainFrame& m) -> QWidget* {
         auto* pane = qobject_cast<CCommandTreeView*>(m.CommandView());
         if (!pane) return nullptr;
         // The pane is shown before its tree is looked up, because a hidden tree cannot take the
         // focus and is returned as null.
         pane->show();
         QTreeWidget* tree = pane->Tree(pane->CurrentTab());
         return tree && tree->isVisible() ? tree : nullptr;
       },
       true},
      {"the option strip's edit box",
       [](CMainFrame& m) -> QWidget* {
         if (!m.OptionStrip()) return nullptr;
         for (QLineEdit* e : m.OptionStrip()->findChildren<QLineEdit*>())
           if (e->isVisible() && e->isEnabled()) return e;
         return nullptr;
       },
       true},
      {"the drawing view", [](CMainFrame& m) -> QWidget* { return m.DrawView(); }, true},
      {"a dialog over the frame",
       [&dialog](CMainFrame& m) -> QWidget* {
         dialog = new QDialog(&m);
         auto* e = new QLineEdit(dialog);
         dialog->show();
         dialog->activateWindow();
         if (!QTest::qWaitForWindowActive(dialog)) return nullptr;
         return e;
       },
       false},
  };
  for (const FocusCase& c : cases) {
    // The command starts before the widget is looked up, so the option strip is searched while
    // that command is running.
    ASSERT_TRUE(app->SendCommand(ID_TWO_POINT_LINE)) << c.where;
    Spin(20);
    ASSERT_EQ(engine.nCommand, ID_TWO_POINT_LINE) << c.where;
    QWidget* w = c.widget(*f);
    ASSERT_NE(w, nullptr) << c.where;
    w->setFocus(Qt::OtherFocusReason);
    // A combo box's edit box gives the focus to its box.
    QWidget* focus = w->focusProxy() ? w->focusProxy() : w;
    // Focus can arrive late from the window system, so the key is held back until the expected
    // widget has it, for up to two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == focus; }, 2000))
        << c.where;
    QTest::keyClick(focus, Qt::Key_Escape);
    Spin(50);
    EXPECT_EQ(engine.nCommand == 0, c.ends) << c.where << ": command " << engine.nCommand;
    if (dialog) {
      delete dialog;
      dialog = nullptr;
      // Deleting the dialog leaves the frame to be activated again; without that, a following case
      // could not get the focus.
      f->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    }
    // Needed after the dialog case, where Esc leaves the command running.
    app->SendCommand(ID_END_COMMAND);
  }
}

}  // namespace
}  // namespace tv
