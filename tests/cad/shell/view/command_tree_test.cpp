// The command tree pane offscreen: tabs, clicks on rows, right clicks,
// the pane's commands and keys; the tree settings dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "cad/shell/view/command_tree.h"
#include "cad/shell/view/command_tree_dlg.h"
#include "platform/cp932.h"
#include "view_test_util.h"

namespace tv {
namespace {

using test::Spin;

struct PaneFixture {
  std::vector<unsigned> posted;
  std::vector<std::pair<unsigned, QPoint>> menus;
  int customIndex = -1;
  TreeOptions options;
  std::unique_ptr<CCommandTreeView> pane;

  PaneFixture() {
    test::ViewTestApp();
    pane = std::make_unique<CCommandTreeView>();
    CommandTreeHooks& h = pane->Hooks();
    h.options = [this] { return options; };
    h.groups = [] { return std::vector<int>{174, 175, 169, 0}; };
    h.customList = [] {
      CommandTreeList l;
      l.fileName = "/tmp/sets/work.cst";
      CommandTreeEntry folder;
      folder.name = cw::Utf8ToCp932("線");
      folder.kind = -11;
      CommandTreeEntry e;
      e.name = cw::Utf8ToCp932("長方形");
      e.command = 32812;
      e.key = 'R';
      CommandTreeEntry end;
      end.kind = -12;
      l.main = {folder, e, end};
      l.linked = {e};
      return l;
    };
    h.run.post = [this](unsigned id) { posted.push_back(id); };
    h.run.setCustomRunIndex = [this](int i) { customIndex = i; };
    h.trackMenu = [this](unsigned m, QPoint p) { menus.emplace_back(m, p); };
    pane->Create();
    pane->resize(240, 500);
    pane->show();
    Spin(20);
  }

  QPoint RowPoint(CCommandTree* t, int row, int dx) {
    QTreeWidgetItem* it = t->ItemOfRow(row);
    t->scrollToItem(it);
    const QRect r = t->visualItemRect(it);
    return QPoint(r.left() + dx, r.center().y());
  }
};

TEST(CommandTreePane, ThreeTabsAndTheirTrees) {
  PaneFixture f;
  QTabBar* bar = f.pane->Tabs()->tabBar();
  ASSERT_EQ(bar->count(), 3);
  EXPECT_EQ(bar->tabText(0), QStringLiteral("標準"));
  EXPECT_EQ(bar->tabText(1), QStringLiteral("ｶｽﾀﾑ"));
  EXPECT_EQ(bar->tabText(2), QStringLiteral("ﾗﾝﾁｬｰ"));
  CCommandTree* standard = f.pane->Tree(0);
  ASSERT_EQ(standard->topLevelItemCount(), 3);
  EXPECT_EQ(standard->topLevelItem(0)->text(0), QStringLiteral("斜め線"));
  EXPECT_TRUE(standard->topLevelItem(0)->isExpanded());
  CCommandTree* custom = f.pane->Tree(1);
  ASSERT_EQ(custom->topLevelItemCount(), 1);
  QTreeWidgetItem* root = custom->topLevelItem(0);
  EXPECT_EQ(root->text(0), QStringLiteral("work.cst"));
  EXPECT_TRUE(root->isExpanded());
  ASSERT_EQ(root->childCount(), 2);  // the folder and the linked entry
  EXPECT_EQ(root->child(0)->child(0)->text(0), QStringLiteral("長方形(R)"));
  EXPECT_EQ(f.pane->Tree(2)->topLevelItemCount(), 0);  // no launcher file
}

TEST(CommandTreePane, ClicksRunRowsInsideTheirHitZones) {
  PaneFixture f;
  CCommandTree* standard = f.pane->Tree(0);
  const int leaf = 1;
  const unsigned id = static_cast<unsigned>(standard->State().Rows()[leaf].data);
  QTest::mouseClick(standard->viewport(), Qt::LeftButton, {}, f.RowPoint(standard, leaf, 4));
  EXPECT_EQ(f.posted, std::vector<unsigned>{id});

  f.pane->OnPaneCommand(kCmdCustomTreeTab);
  EXPECT_EQ(f.pane->CurrentTab(), 1);
  CCommandTree* custom = f.pane->Tree(1);
  custom->expandAll();
  Spin(10);
  const int linked = 3;  // root, folder, entry, then the linked entry
  ASSERT_EQ(custom->State().Rows()[linked].data, 10001);
  f.posted.clear();
  // Left of x 16 a row does not count in the custom tree.
  const QRect r = custom->visualItemRect(custom->ItemOfRow(linked));
  QTest::mouseClick(custom->viewport(), Qt::LeftButton, {}, QPoint(8, r.center().y()));
  EXPECT_TRUE(f.posted.empty());
  QTest::mouseClick(custom->viewport(), Qt::LeftButton, {}, f.RowPoint(custom, linked, 6));
  EXPECT_EQ(f.posted, std::vector<unsigned>{kCmdTreeRunCustom});
  EXPECT_EQ(f.customIndex, 10000);
  // A right click runs too and switches back to the standard tab.
  f.posted.clear();
  QTest::mouseClick(custom->viewport(), Qt::RightButton, {}, f.RowPoint(custom, linked, 6));
  EXPECT_EQ(f.posted, (std::vector<unsigned>{kCmdTreeRunCustom, kCmdStandardTreeTab}));
}

// A command row counts to its right end, the band shown selected: a click
// right of a short caption runs the command as a click on the caption does.
TEST(CommandTreePane, AClickRightOfAShortCaptionRunsTheCommand) {
  PaneFixture f;
  CCommandTree* t = f.pane->Tree(0);
  const int leaf = 1;
  QTreeWidgetItem* it = t->ItemOfRow(leaf);
  t->scrollToItem(it);
  const QRect r = t->visualItemRect(it);
  const int captionEnd = r.left() + t->iconSize().width() + 8 +
                         t->fontMetrics().horizontalAdvance(it->text(0));
  const unsigned id = static_cast<unsigned>(t->State().Rows()[leaf].data);
  for (int x : {captionEnd + 4, (captionEnd + r.right()) / 2, r.right() - 2}) {
    SCOPED_TRACE(x);
    ASSERT_LT(x, r.right());
    f.posted.clear();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
    Spin(QApplication::doubleClickInterval() + 20);
    EXPECT_EQ(f.posted, std::vector<unsigned>{id});
  }
}

// With "Collapse" on, opening a group closes only the group opened before
// it; the group clicked stays under the cursor when rows above it close;
// every click on a command row runs it, also on the row already current.
TEST(CommandTreePane, GroupsOpenUnderTheCursorAndEveryClickRuns) {
  PaneFixture f;  // groups 174, 175 and 169, the first opened when built
  CCommandTree* t = f.pane->Tree(0);
  std::vector<int> groups;
  for (std::size_t i = 0; i < t->State().Rows().size(); ++i)
    if (t->State().Rows()[i].parent < 0) groups.push_back(static_cast<int>(i));
  ASSERT_EQ(groups.size(), 3u);
  const auto clickRow = [&](int row) {
    const QPoint p = f.RowPoint(t, row, 4);
    QCursor::setPos(t->viewport()->mapToGlobal(p));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, p);
  };
  const auto open = [&](int row) { return t->ItemOfRow(row)->isExpanded(); };
  clickRow(groups[1]);
  EXPECT_TRUE(open(groups[0]));
  EXPECT_TRUE(open(groups[1]));
  clickRow(groups[2]);
  EXPECT_TRUE(open(groups[0]));
  EXPECT_FALSE(open(groups[1]));
  EXPECT_TRUE(open(groups[2]));
  // Above the group clicked a group closes: the cursor follows the group.
  clickRow(groups[1]);
  clickRow(groups[2]);
  EXPECT_FALSE(open(groups[1]));
  EXPECT_TRUE(open(groups[2]));
  const QRect r = t->visualItemRect(t->ItemOfRow(groups[2]));
  const QPoint cursor = t->viewport()->mapFromGlobal(QCursor::pos());
  EXPECT_GE(cursor.y(), r.top());
  EXPECT_LE(cursor.y(), r.bottom());
  // A click on the button of the group opened last: nothing closes, the
  // group stays where it is and so does the cursor.
  const QRect below = t->visualItemRect(t->ItemOfRow(groups[2]));
  const QPoint onButton(below.left() - 8, below.center().y());
  ASSERT_GE(onButton.x(), 0);
  QCursor::setPos(t->viewport()->mapToGlobal(onButton));
  QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, onButton);
  EXPECT_TRUE(open(groups[2]));
  EXPECT_EQ(t->visualItemRect(t->ItemOfRow(groups[2])).top(), below.top());
  EXPECT_EQ(t->viewport()->mapFromGlobal(QCursor::pos()), onButton);

  const int leaf = groups[0] + 1;
  f.posted.clear();
  for (int i = 0; i < 3; ++i) {
    clickRow(leaf);
    Spin(QApplication::doubleClickInterval() + 20);
  }
  const unsigned id = static_cast<unsigned>(t->State().Rows()[static_cast<size_t>(leaf)].data);
  EXPECT_EQ(f.posted, (std::vector<unsigned>{id, id, id}));
}

TEST(CommandTreePane, MenusOfRightClicksKeysAndTheTabStrip) {
  PaneFixture f;
  CCommandTree* standard = f.pane->Tree(0);
  // A group's own menu; 169 with its recent-file sub-menus.
  int group169 = -1;
  for (std::size_t i = 0; i < standard->State().Rows().size(); ++i)
    if (standard->State().Rows()[i].menu == 169) group169 = static_cast<int>(i);
  ASSERT_GE(group169, 0);
  QTest::mouseClick(standard->viewport(), Qt::RightButton, {},
                    f.RowPoint(standard, group169, 6));
  ASSERT_EQ(f.menus.size(), 1u);
  EXPECT_EQ(f.menus[0].first, 249u);
  // Below the rows: the tab menu.
  QTest::mouseClick(standard->viewport(), Qt::RightButton, {},
                    QPoint(30, standard->viewport()->height() - 3));
  ASSERT_EQ(f.menus.size(), 2u);
  EXPECT_EQ(f.menus[1].first, 186u);
  // The Applications key: the tab menu at the tree's corner + (4, 4).
  f.pane->OnSelectTab(2);
  QTest::keyClick(f.pane->Tree(2), Qt::Key_Menu);
  ASSERT_EQ(f.menus.size(), 3u);
  EXPECT_EQ(f.menus[2].first, 196u);
  EXPECT_EQ(f.menus[2].second, f.pane->Tree(2)->viewport()->mapToGlobal(QPoint(4, 4)));
  // A right click on a tab opens that tab's menu; elsewhere on the strip nothing.
  QTabBar* bar = f.pane->Tabs()->tabBar();
  QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(1).center());
  ASSERT_EQ(f.menus.size(), 4u);
  EXPECT_EQ(f.menus[3].first, 193u);
  if (bar->tabRect(2).right() < bar->width() - 2) {
    QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(bar->width() - 2, 4));
    EXPECT_EQ(f.menus.size(), 4u);
  }
}

TEST(CommandTreePane, TabCommandsAndRebuilds) {
  PaneFixture f;
  struct Step {
    unsigned id;
    int tab;
  };
  const Step steps[] = {{kCmdLauncherTreeTab, 2}, {kCmdTreeNextTab, 0}, {kCmdTreeNextTab, 1},
                        {kCmdStandardTreeTab, 0}};
  for (const Step& s : steps) {
    f.pane->OnPaneCommand(s.id);
    EXPECT_EQ(f.pane->CurrentTab(), s.tab) << s.id;
  }
  // 33106 with large icons: one icon per group.
  f.options.large = true;
  f.pane->OnPaneCommand(kCmdRebuildStandardTree);
  CCommandTree* standard = f.pane->Tree(0);
  ASSERT_EQ(standard->topLevelItemCount(), 3);
  EXPECT_EQ(standard->topLevelItem(0)->childCount(), 0);
  EXPECT_EQ(standard->iconSize(), QSize(21, 21));
  QTest::mouseClick(standard->viewport(), Qt::LeftButton, {}, f.RowPoint(standard, 1, 4));
  ASSERT_EQ(f.menus.size(), 1u);
  EXPECT_EQ(f.menus[0].first, 175u);
  EXPECT_TRUE(f.posted.empty());
}

TEST(CommandTreeSettingsDialog, ListsButtonsAndCheckBoxes) {
  test::ViewTestApp();
  TreeSettingsValues values;
  std::array<int, kTreeListSize> tree{};
  tree[0] = 174;
  CUserTreeDlg dlg(values, tree);
  dlg.show();
  auto* available = dlg.findChild<QListWidget*>(QString::number(kIdcTreeAvailable));
  auto* list = dlg.findChild<QListWidget*>(QString::number(kIdcTreeList));
  auto* remove = dlg.findChild<QPushButton*>(QString::number(kIdcTreeRemove));
  auto* large = dlg.findChild<QCheckBox*>(QString::number(kIdcTreeLarge));
  auto* collapse = dlg.findChild<QCheckBox*>(QString::number(kIdcTreeCollapse));
  ASSERT_TRUE(available && list && remove && large && collapse);
  EXPECT_EQ(available->count(), 22);
  EXPECT_EQ(list->count(), 1);
  EXPECT_FALSE(remove->isEnabled());  // the last group stays
  available->setCurrentRow(1);
  dlg.OnAdd();
  EXPECT_EQ(tree[1], 176);  // at once
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_TRUE(remove->isEnabled());
  large->setChecked(true);
  EXPECT_FALSE(collapse->isEnabled());
  dlg.reject();
  EXPECT_TRUE(dlg.ListChanged());
  EXPECT_EQ(values.large, 1);
}

}  // namespace
}  // namespace tv
