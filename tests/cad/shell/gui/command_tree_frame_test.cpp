// The command tree pane in the running frame: the tab commands reach it,
// the key dispatch sees its tab, and a command row starts its command.
#include <gtest/gtest.h>

#include <QTest>

#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/frame_input.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/command_tree.h"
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

}  // namespace
}  // namespace tv
