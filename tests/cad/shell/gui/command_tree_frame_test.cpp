// The command tree pane in the running frame: the tab commands reach it,
// the key dispatch sees its tab, and a command row starts its command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/frame_input.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/command_tree.h"
#include "cad/shell/view/draw_view.h"
#include "gui_test_util.h"

namespace tv {
namespace {

using test::FreshFolder;
using test::Spin;
using test::StartApp;

TEST(CommandTreeFrame, TabCommandsReachThePaneAndTheKeyDispatch) {
  auto app = StartApp(FreshFolder("cmdtree_tabs"));
  CMainFrame* f = app->MainFrame();
  auto* pane = qobject_cast<CCommandTreeView*>(f->CommandView());
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->Tabs()->count(), 3);
  Spin(100);  // the start-up's own tab command goes first
  const struct {
    unsigned id;
    int tab;
  } steps[] = {{33110, 1}, {33251, 2}, {33251, 0}, {33111, 2}, {33109, 0}};
  for (const auto& s : steps) {
    app->SendCommand(s.id);
    Spin(10);
    EXPECT_EQ(pane->CurrentTab(), s.tab) << s.id;
    EXPECT_EQ(f->Input().TreeTab(), s.tab) << s.id;
  }
  // The standard tree holds the settings' groups (the built-in list).
  EXPECT_EQ(pane->Tree(0)->topLevelItemCount(), 23);
}

TEST(CommandTreeFrame, ARowStartsItsCommand) {
  auto app = StartApp(FreshFolder("cmdtree_run"));
  CMainFrame* f = app->MainFrame();
  f->show();
  auto* pane = qobject_cast<CCommandTreeView*>(f->CommandView());
  ASSERT_NE(pane, nullptr);
  CCommandTree* t = pane->Tree(0);
  const int row = 1;  // the first command of the first (opened) group
  ASSERT_EQ(t->State().Rows()[row].parent, 0);
  std::vector<unsigned> posted;
  pane->Hooks().run.post = [&](unsigned id) { posted.push_back(id); };
  t->scrollToItem(t->ItemOfRow(row));
  const QRect r = t->visualItemRect(t->ItemOfRow(row));
  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 4, r.center().y()));
  EXPECT_EQ(posted, std::vector<unsigned>{static_cast<unsigned>(t->State().Rows()[row].data)});
}

// A click on the row of the running command starts it again from its
// first step.
TEST(CommandTreeFrame, TheCurrentRowStartsItsCommandAgain) {
  auto app = StartApp(FreshFolder("cmdtree_again"));
  CMainFrame* f = app->MainFrame();
  f->show();
  auto* pane = qobject_cast<CCommandTreeView*>(f->CommandView());
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(pane, nullptr);
  ASSERT_NE(view, nullptr);
  CCommandTree* t = pane->Tree(0);
  const int row = 1;
  const int id = t->State().Rows()[row].data;
  CommandEngine& engine = view->Session().engine;
  for (int i = 0; i < 2; ++i) {
    t->scrollToItem(t->ItemOfRow(row));
    const QRect r = t->visualItemRect(t->ItemOfRow(row));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 4, r.center().y()));
    ASSERT_TRUE(test::SpinUntil([&] { return engine.nCommand == id && engine.State().step == 1; }))
        << i << " " << engine.nCommand << " " << engine.State().step;
    EXPECT_EQ(t->currentItem(), t->ItemOfRow(row));
    engine.State().step = 2;  // as after a first click in the drawing
    Spin(QApplication::doubleClickInterval() + 20);
  }
}

}  // namespace
}  // namespace tv
