// The started program: menus from the resource data, the six bars, the
// eleven panes, bar state in the profile, full screen, status-bar helpers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <fstream>
#include <map>
#include <set>
#include <span>

#include "cad/commands/paper_scale_commands.h"
#include "cad/commands/transform_annot.h"
#include "cad/engine/option_bar_model.h"
#include "cad/res/ids/command_ids.h"
#include "cad/model/record_ops.h"
#include "cad/res/res.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/menu_bar.h"
#include "cad/shell/frame/shell_images.h"
#include "cad/shell/view/pane_views.h"
#include "cad/shell/frame/status_bar.h"
#include "cad/shell/frame/tool_bar.h"
#include "cad/shell/frame/ui_globals.h"
#include "gui_test_util.h"

namespace tv {
namespace {

using test::FreshFolder;
using test::Spin;
using test::StartApp;

QString Str(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

TEST(Frame, MenusFollowTheResourceData) {
  auto app = StartApp(FreshFolder("menus"));
  CMainFrame* f = app->MainFrame();
  ASSERT_NE(f, nullptr);
  const res::Menu* main = res::FindMenu(128);
  ASSERT_NE(main, nullptr);
  const QList<QAction*> buttons = f->MenuBar()->actions();
  // With the group menus off there is no draw menu: one button per pop-up.
  ASSERT_EQ(buttons.size(), static_cast<qsizetype>(main->items.size()));
  for (qsizetype i = 0; i < buttons.size(); ++i)
    EXPECT_EQ(buttons[i]->text(), Str(main->items[static_cast<std::size_t>(i)].text));
  EXPECT_EQ(f->MenuBar()->GroupMenuCount(), 0);

  // Every item of the File menu is there, by command id, in order.
  QMenu* file = buttons[0]->menu();
  ASSERT_NE(file, nullptr);
  std::vector<unsigned> ids;
  for (const res::MenuItem& it : res::Children(main->items[0]))
    if (it.kind == res::MenuItemKind::Item) ids.push_back(it.id);
  std::vector<unsigned> shown;
  for (QAction* a : file->actions())
    if (!a->isSeparator() && !a->menu()) shown.push_back(ActionCommand(a));
  EXPECT_EQ(shown, ids);

  // Without the file-format help file the Help menu loses that item and
  // the separator after it.
  QMenu* help = buttons.back()->menu();
  EXPECT_EQ(FindMenuAction(help, 33253), nullptr);
  int separators = 0;
  for (QAction* a : help->actions()) separators += a->isSeparator();
  EXPECT_EQ(separators, 1);

  // State comes from the router: a command without a handler is shown but
  // disabled; the status-bar item is enabled and checked.
  QMenu* view = buttons[2]->menu();
  constexpr unsigned kNoSuchCommand = 65000;
  ASSERT_FALSE(app->Router().Query(kNoSuchCommand).handled);
  QAction* unhandled = view->addAction(QStringLiteral("-"));
  unhandled->setData(kNoSuchCommand);
  QMetaObject::invokeMethod(view, "aboutToShow");
  EXPECT_TRUE(unhandled->isVisible());
  EXPECT_FALSE(unhandled->isEnabled());
  view->removeAction(unhandled);
  // The drawing view handles its redisplay.
  QMetaObject::invokeMethod(view, "aboutToShow");
  QAction* redraw = FindMenuAction(view, 32781);
  ASSERT_NE(redraw, nullptr);
  EXPECT_TRUE(redraw->isEnabled());
  QAction* status = FindMenuAction(view, 59393);
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->isEnabled());
  EXPECT_TRUE(status->isChecked());
  QAction* exit = FindMenuAction(file, 57665);
  QMetaObject::invokeMethod(file, "aboutToShow");
  EXPECT_TRUE(exit->isEnabled());

  // The tool-bar sub-menu gets the items of menu 309 when it opens.
  QMenu* bars = nullptr;
  for (QAction* a : view->actions())
    if (a->menu() && a->menu()->title().contains(QStringLiteral("ツールバー"))) bars = a->menu();
  ASSERT_NE(bars, nullptr);
  QMetaObject::invokeMethod(bars, "aboutToShow");
  EXPECT_NE(FindMenuAction(bars, 33456), nullptr);
  EXPECT_NE(FindMenuAction(bars, 33457), nullptr);
  EXPECT_FALSE(FindMenuAction(bars, 33456)->isChecked());
  EXPECT_TRUE(FindMenuAction(bars, 33452)->isChecked());
}

// Every item of the menus (their sub-menus and the recent lists' items
// included), every tool-bar button and every command or menu a status-bar
// pane's click gives reaches a command handler: an update handler alone
// only greys the entry out.
void CollectMenuCommandsForHandlerCheck(QMenu* m, std::set<unsigned>& ids) {
  QMetaObject::invokeMethod(m, "aboutToShow");
  for (QAction* a : m->actions()) {
    if (a->isSeparator()) continue;
    if (a->menu()) CollectMenuCommandsForHandlerCheck(a->menu(), ids);
    else if (const unsigned id = ActionCommand(a)) ids.insert(id);
  }
}

void CollectResourceMenuCommandsForHandlerCheck(std::span<const res::MenuItem> items,
                                                std::set<unsigned>& ids) {
  for (const res::MenuItem& it : items) {
    if (it.kind == res::MenuItemKind::Popup)
      CollectResourceMenuCommandsForHandlerCheck(res::Children(it), ids);
    else if (it.kind == res::MenuItemKind::Item && it.id != 0)
      ids.insert(it.id);
  }
}

bool ReachesACommandHandlerForHandlerCheck(const CommandRouter& router, unsigned id) {
  for (CmdTarget t : CommandRouter::kOrder)
    if (const CommandMap* m = router.Target(t); m && m->Covers(id)) return true;
  return false;
}

TEST(Frame, EveryMenuToolBarAndStatusEntryReachesAHandler) {
  for (int groupMenus : {0, 1}) {
    const auto folder = FreshFolder(groupMenus ? "handlers-groups" : "handlers");
    {
      cw::Profile p("Tevara7", folder);
      p.WriteInt("Menus", "Draft_Menu", groupMenus);
    }
    auto app = StartApp(folder);
    CMainFrame* f = app->MainFrame();
    // The recent lists hold entries, so that their items are all shown.
    for (int first : {kRecentDrawingFirst, kRecentTemplateFirst, kRecentParameFirst,
                      kRecentPartFirst, kRecentBatFirst})
      if (RecentFileList* l = app->Settings().recent.GetRecentListById(first))
        l->Add("/tmp/recent-entry");
    std::map<unsigned, std::string> where;
    for (QAction* b : f->MenuBar()->actions()) {
      if (!b->menu()) continue;
      std::set<unsigned> ids;
      CollectMenuCommandsForHandlerCheck(b->menu(), ids);
      for (unsigned id : ids) where.emplace(id, "menu " + b->text().toStdString());
    }
    for (int i = 0; i < 6; ++i)
      for (unsigned id : f->ToolBarAt(i)->ButtonIds())
        if (id != 0) where.emplace(id, "tool bar " + std::to_string(i));
    CKoStatusBar* s = f->StatusBar();
    for (int pane = 0; pane < s->GetCount(); ++pane)
      for (bool unit : {false, true})
        for (bool right : {false, true})
          for (bool icon : {false, true}) {
            const StatusClickAction act = StatusPaneAction(s->GetItemID(pane), right, icon, unit);
            const std::string from = "status pane " + std::to_string(s->GetItemID(pane));
            if (act.kind == StatusClickAction::Command) where.emplace(act.id, from);
            if (act.kind != StatusClickAction::Menu) continue;
            const res::Menu* m = res::FindMenu(act.id);
            ASSERT_NE(m, nullptr) << from;
            std::set<unsigned> ids;
            CollectResourceMenuCommandsForHandlerCheck(m->items, ids);
            for (unsigned id : ids) where.emplace(id, from + " menu " + std::to_string(act.id));
          }
    ASSERT_GT(where.size(), 150u);
    // "オクジェクト(&O)" only holds the place of an embedded object's verbs:
    // its update handler keeps it disabled.
    constexpr unsigned kObjectVerbs = 33484;
    ASSERT_EQ(where.count(kObjectVerbs), 1u);
    EXPECT_TRUE(app->Router().Query(kObjectVerbs).handled);
    EXPECT_FALSE(app->Router().Query(kObjectVerbs).enabled);
    where.erase(kObjectVerbs);
    for (const auto& [id, from] : where)
      EXPECT_TRUE(ReachesACommandHandlerForHandlerCheck(app->Router(), id))
          << id << " (" << from << ") reaches no handler";
  }
}

// The same for the pop-up menus the program shows: the drawing's right
// button menus, the command tree's menus, the status bar's and the tool
// bar's pop-ups and the menus the custom menus choose from.
TEST(Frame, EveryPopUpMenuEntryReachesAHandler) {
  auto app = StartApp(FreshFolder("handlers-popups"));
  const unsigned menus[] = {
      // the drawing's right button
      163, 242, 194, 168, 244, 245, 243, 183, 301, 231, 235, 201, 206,
      // the command tree
      186, 193, 196, 239, 238, 241, 247, 249,
      // the tool bars and the status bar
      271, 309, 290, 291, 292, 277,
      // the custom menus' choices
      160, 159, 158, 213, 296, 276, 190, 293, 295, 207, 209, 208, 211, 191, 192, 155, 165, 214,
      215, 233, 200, 162, 199};
  for (unsigned id : menus) {
    const res::Menu* m = res::FindMenu(id);
    ASSERT_NE(m, nullptr) << id;
    std::set<unsigned> ids;
    CollectResourceMenuCommandsForHandlerCheck(m->items, ids);
    ids.erase(33484);  // the place of an embedded object's verbs
    for (unsigned c : ids)
      EXPECT_TRUE(ReachesACommandHandlerForHandlerCheck(app->Router(), c))
          << c << " (menu " << id << ") reaches no handler";
  }
  // The key plan's menu deletes a stored view and switches its display
  // itself; its stored views and its help go on to the program.
  for (unsigned c : {32784u, 32785u, 32786u, 32787u, 32788u, 32893u})
    EXPECT_TRUE(ReachesACommandHandlerForHandlerCheck(app->Router(), c))
        << c << " (key plan) reaches no handler";
}

TEST(Frame, DrawMenuWhenGroupMenusAreOn) {
  const auto folder = FreshFolder("drawmenu");
  {
    cw::Profile p("Tevara7", folder);
    p.WriteInt("Menus", "Draft_Menu", 1);
  }
  auto app = StartApp(folder);
  CMainFrame* f = app->MainFrame();
  const QList<QAction*> buttons = f->MenuBar()->actions();
  ASSERT_GT(buttons.size(), 4);
  EXPECT_EQ(buttons[4]->text(), QStringLiteral("作図(&D)"));
  EXPECT_EQ(f->MenuBar()->GroupMenuCount(), 22);
  EXPECT_EQ(buttons[4]->menu()->actions().size(), 22);
}

TEST(Frame, SixBarsAndElevenPanes) {
  auto app = StartApp(FreshFolder("bars"));
  CMainFrame* f = app->MainFrame();
  const unsigned ids[6] = {59392, 33452, 33453, 33454, 33455, 33456};
  const char* titles[6] = {"標準", "図形選択", "レイヤグループ", "レイヤ", "表示", "測定"};
  for (int i = 0; i < 6; ++i) {
    CKoToolBar* b = f->ToolBarAt(i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->BarId(), ids[i]);
    EXPECT_EQ(b->windowTitle(), QString::fromUtf8(titles[i]));
    EXPECT_EQ(b->isHidden(), i == 5) << ids[i];
  }
  EXPECT_EQ(f->toolBarArea(f->ToolBarAt(0)), Qt::TopToolBarArea);
  EXPECT_EQ(f->toolBarArea(f->ToolBarAt(2)), Qt::BottomToolBarArea);
  EXPECT_EQ(f->toolBarArea(f->ToolBarAt(5)), Qt::RightToolBarArea);
  // Buttons after the last one kept are removed.
  EXPECT_EQ(f->ToolBarAt(1)->ButtonIds().back(), 33184u);
  EXPECT_EQ(f->ToolBarAt(4)->ButtonIds().back(), 33371u);
  EXPECT_EQ(f->ToolBarAt(5)->ButtonIds().back(), 32928u);
  EXPECT_EQ(f->ToolBarAt(2)->ButtonIds().size(), 17u);
  // The width combo lists nine widths and shows the start-up drawing's
  // current width, the standard width 1.
  auto* wa = qobject_cast<QWidgetAction*>(f->ToolBarAt(0)->FindButton(32996));
  ASSERT_NE(wa, nullptr);
  auto* combo = qobject_cast<QComboBox*>(wa->defaultWidget());
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 9);
  EXPECT_EQ(combo->currentText(), QStringLiteral("0.13"));

  CKoStatusBar* s = f->StatusBar();
  ASSERT_EQ(s->GetCount(), 11);
  const unsigned panes[11] = {0, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(s->GetItemID(i), panes[i]);
  EXPECT_EQ(s->GetPaneText(5), QStringLiteral("X="));
  EXPECT_EQ(s->GetTipText(10), QStringLiteral("軸角度の設定/切替え"));
  // The note pane is hidden until a note shows.
  EXPECT_EQ(s->GetPaneWidth(1), 0);
  f->SetPromptPane(980, 1);
  EXPECT_EQ(s->GetPaneText(1), QStringLiteral("Admin"));
  EXPECT_GT(s->GetPaneWidth(1), 18);
  const int w = s->GetPaneWidth(1);
  f->SetPromptPane(980, 0);  // the same note again changes nothing
  EXPECT_EQ(s->GetPaneWidth(1), w);
}

TEST(Frame, PaneHitTestOnTheBar) {
  auto app = StartApp(FreshFolder("hit"));
  CKoStatusBar* s = app->MainFrame()->StatusBar();
  s->resize(1200, s->height());
  for (int i = 2; i < 11; ++i) {
    const QRect r = s->GetItemRect(i);
    ASSERT_GT(r.width(), 0) << i;
    EXPECT_EQ(s->HitTest(r.center(), 0), i);
  }
  const QRect last = s->GetItemRect(10);
  EXPECT_EQ(s->HitTest(QPoint(last.right() + 10, last.center().y()), 0), 10);
  EXPECT_EQ(s->HitTest(s->GetItemRect(0).center(), 2), -1);

  // A right release over pane 0 does nothing; a left click on pane 112
  // routes its command.
  unsigned sent = 0;
  CommandMap probe;
  probe.OnRange(32000, 60000, [&](unsigned id) { sent = id; });
  app->Router().SetTarget(CmdTarget::View, &probe);
  QTest::mouseClick(s, Qt::RightButton, {}, s->GetItemRect(0).center());
  EXPECT_EQ(sent, 0u);
  QTest::mouseClick(s, Qt::LeftButton, {}, s->GetItemRect(7).center());
  EXPECT_EQ(sent, 32914u);
  QTest::mouseClick(s, Qt::RightButton, {}, s->GetItemRect(8).center());
  EXPECT_EQ(sent, 33385u);
  app->Router().SetTarget(CmdTarget::View, nullptr);
}

// A right click on the zoom pane switches it between the zoom and the
// unit with its digits; the program's setting follows and the tip says
// what a left click does.
TEST(Frame, ZoomPaneSwitchesBetweenZoomAndUnit) {
  auto app = StartApp(FreshFolder("unit-zoom"));
  CMainFrame* f = app->MainFrame();
  CKoStatusBar* s = f->StatusBar();
  s->resize(1200, s->height());
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  auto& D = app->Settings().values.displays;
  ASSERT_EQ(D.Unit_Status, 1);
  const int pane = s->CommandToIndex(114);
  ASSERT_GE(pane, 0);
  app->UpdateNumberFormat();
  const QString unit = s->GetPaneText(pane);
  EXPECT_TRUE(unit.startsWith(QStringLiteral("mm."))) << unit.toStdString();
  // The unit stays while the view zooms.
  view->Session().status.ShowZoom(250, {0, 0});
  EXPECT_EQ(s->GetPaneText(pane), unit);

  QTest::mouseClick(s, Qt::RightButton, {}, s->GetItemRect(pane).center());
  EXPECT_EQ(D.Unit_Status, 0);
  EXPECT_EQ(s->GetPaneText(pane), QStringLiteral("250%"));
  EXPECT_EQ(s->GetTipText(pane), QStringLiteral("表示倍率メニュー/表示切替"));
  QTest::mouseClick(s, Qt::RightButton, {}, s->GetItemRect(pane).center());
  EXPECT_EQ(D.Unit_Status, 1);
  EXPECT_EQ(s->GetPaneText(pane), unit);
  EXPECT_EQ(s->GetTipText(pane), QStringLiteral("単位と有効桁の設定/表示切替"));
}

// The unit dialog's unit and digits show in the unit pane; a drawing
// opened or made new shows its own unit there.
TEST(Frame, UnitPaneFollowsTheUnitDialogAndTheDrawing) {
  auto app = StartApp(FreshFolder("unit-dialog"));
  CMainFrame* f = app->MainFrame();
  CKoStatusBar* s = f->StatusBar();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(app->Settings().values.displays.Unit_Status, 1);
  const int pane = s->CommandToIndex(114);
  ASSERT_GE(pane, 0);
  view->Session().paperScaleCommands->Hooks().runUnitDialog = [](CUnitDlgData& d) {
    d.unit = 2;
    d.digits = 2;
    return 1;
  };
  app->SendCommand(ID_UNITS_SETTINGS);
  EXPECT_EQ(s->GetPaneText(pane), QStringLiteral("m.2"));
  // 1.5 m at the drawing's scale.
  const double scale = view->Session().doc.m_dDisplayScale;
  EXPECT_EQ(view->Session().status.FormatLength(1500 / scale), "1.5");
  view->Session().doc.SetModifiedFlag(false);  // no question before the new drawing
  app->SendCommand(ID_FILE_NEW);
  EXPECT_EQ(view->Session().doc.m_nLengthUnit, 0);
  EXPECT_EQ(s->GetPaneText(pane), QStringLiteral("mm.2"));
}

// The option bar's mode buttons of the tool bar act on the running
// command's strip: 水平垂直 sets the line direction, 座標 switches to the
// coordinate twin.
TEST(Frame, ModeButtonsActOnTheOptionBar) {
  auto app = StartApp(FreshFolder("mode-buttons"));
  CMainFrame* f = app->MainFrame();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  CommandEngine& engine = view->Session().engine;
  QAction* button = f->ToolBarAt(0)->FindButton(32998);
  ASSERT_NE(button, nullptr);
  app->SendCommand(ID_TWO_POINT_LINE);
  ASSERT_EQ(engine.nCommand, static_cast<int>(ID_TWO_POINT_LINE));
  f->UpdateCommandUI();
  EXPECT_TRUE(button->isEnabled());
  button->trigger();
  Spin(20);
  EXPECT_EQ(engine.State().dragConstraints.lineDirection, 90);
  ASSERT_NE(f->OptionBar().Find(kIdcHorzVert), nullptr);
  EXPECT_TRUE(f->OptionBar().Find(kIdcHorzVert)->checked);
  app->SendCommand(32998);
  EXPECT_EQ(engine.State().dragConstraints.lineDirection, 0);

  app->SendCommand(ID_CIRCLE);
  ASSERT_EQ(engine.nCommand, static_cast<int>(ID_CIRCLE));
  app->SendCommand(33214);
  ASSERT_TRUE(test::SpinUntil([&] { return engine.nCommand == static_cast<int>(ID_CIRCLE) + 1; }))
      << engine.nCommand;
  app->SendCommand(33214);
  EXPECT_TRUE(test::SpinUntil([&] { return engine.nCommand == static_cast<int>(ID_CIRCLE); }))
      << engine.nCommand;
}

// The message pane shows the drawing's prompt whatever was shown there in
// between (a menu's or a control's text, a file's status): a prompt shown
// again, the idle prompt after a cancel, and after a new drawing, which
// also ends the running command.
TEST(Frame, MessagePaneAfterCancelAndNewDrawing) {
  auto app = StartApp(FreshFolder("message-pane"));
  CMainFrame* f = app->MainFrame();
  CKoStatusBar* s = f->StatusBar();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  CommandEngine& engine = view->Session().engine;
  const QString idle = QStringLiteral("コマンドを選択、［F1］ヘルプ表示");
  const QString other = QStringLiteral("ほかの表示");
  for (unsigned finish : {unsigned(ID_END_COMMAND), unsigned(ID_FILE_NEW)}) {
    f->SetMessagePaneText(other);
    app->SendCommand(ID_TWO_POINT_LINE);
    const QString prompt = s->GetPaneText(0);
    EXPECT_NE(prompt, idle);
    EXPECT_NE(prompt, other);
    f->SetMessagePaneText(other);
    app->SendCommand(ID_TWO_POINT_LINE);  // the same prompt again
    EXPECT_EQ(s->GetPaneText(0), prompt) << finish;
    f->SetMessagePaneText(idle);
    app->SendCommand(finish);
    EXPECT_EQ(engine.nCommand, 0) << finish;
    EXPECT_EQ(s->GetPaneText(0), idle) << finish;
    // A one-shot command returns to the idle prompt.
    f->SetMessagePaneText(other);
    engine.ResetCommand(true);
    EXPECT_EQ(s->GetPaneText(0), idle) << finish;
  }
  // A new drawing while nothing runs shows the idle prompt too.
  f->SetMessagePaneText(other);
  app->SendCommand(ID_FILE_NEW);
  EXPECT_EQ(s->GetPaneText(0), idle);
}

TEST(Frame, ProgressDisplay) {
  auto app = StartApp(FreshFolder("progress"));
  CMainFrame* f = app->MainFrame();
  CKoStatusBar* s = f->StatusBar();
  f->UpdateLayerPanes(3, QStringLiteral("図面枠"), 5, QStringLiteral("寸法"));
  const QPixmap groupIcon = s->GetPaneIcon(2);
  const QString path = QStringLiteral("/tmp/drawing.tvd");
  f->ShowProgress(&path, 0);
  ASSERT_NE(s->PaneProgressBar(2), nullptr);
  EXPECT_EQ(s->PaneProgressBar(2)->maximum(), 10);
  EXPECT_EQ(s->GetPaneText(1), path);
  f->ShowProgress(nullptr, 4);
  EXPECT_EQ(s->PaneProgressBar(2)->value(), 4);
  // Step 11 keeps the bar where it was but shows the text.
  const QString t = QStringLiteral("読み込み中");
  f->ShowProgress(&t, 11);
  EXPECT_EQ(s->PaneProgressBar(2)->value(), 4);
  EXPECT_EQ(s->GetPaneText(3), t);
  f->ShowProgress(nullptr, -1);
  EXPECT_EQ(s->PaneProgressBar(2), nullptr);
  EXPECT_FALSE(f->InProgress());
  EXPECT_EQ(s->GetItemID(2), 107u);
  // The group's name shows only on a screen wider than 800 pixels.
  EXPECT_EQ(s->GetPaneText(2), f->m_bWideScreen ? QStringLiteral("図面枠") : QString());
  EXPECT_EQ(s->GetPaneText(3), QStringLiteral("寸法"));
  EXPECT_EQ(s->GetPaneIcon(2).cacheKey(), groupIcon.cacheKey());
  EXPECT_EQ(s->GetPaneText(0), QStringLiteral("コマンドを選択、［F1］ヘルプ表示"));
  // Steps without a running display do nothing.
  f->ShowProgress(&t, 5);
  EXPECT_EQ(s->PaneProgressBar(2), nullptr);
  // File progress reaches the bar through the platform's sink.
  f->ShowProgress(&path, 0);
  cw::GetFileProgressSink()->SetProgress(7);
  EXPECT_EQ(s->PaneProgressBar(2)->value(), 7);
  f->ShowProgress(nullptr, -1);
}

TEST(Frame, BarStateSavesAndRestores) {
  const auto folder = FreshFolder("barstate");
  {
    auto app = StartApp(folder);
    CMainFrame* f = app->MainFrame();
    f->ToolBarAt(1)->hide();
    f->ToolBarAt(5)->show();
    f->StatusBar()->hide();
    f->SaveBarState();
  }
  {
    cw::Profile p("Tevara7", folder);
    std::uint8_t bytes[6];
    ASSERT_TRUE(p.GetBinary("Settings", "Floating", bytes, 6));
    const std::uint8_t expect[6] = {1, 0, 1, 1, 1, 1};
    EXPECT_TRUE(std::equal(bytes, bytes + 6, expect));
    EXPECT_EQ(p.GetInt("Settings", "StatusBar", 1), 0);
  }
  auto app = StartApp(folder);
  CMainFrame* f = app->MainFrame();
  EXPECT_TRUE(f->ToolBarAt(1)->isHidden());
  EXPECT_FALSE(f->ToolBarAt(5)->isHidden());
  EXPECT_TRUE(f->StatusBar()->isHidden());
}

TEST(Frame, MaximizedWithABarAtTheBottom) {
  const auto folder = FreshFolder("maximized");
  {
    auto app = StartApp(folder);
    CMainFrame* f = app->MainFrame();
    f->showMaximized();
    Spin(50);
    ASSERT_TRUE(f->isMaximized());
    ASSERT_EQ(f->toolBarArea(f->ToolBarAt(3)), Qt::BottomToolBarArea);
    ASSERT_FALSE(f->ToolBarAt(3)->isHidden());
    f->close();  // saves the bar state
  }
  {
    cw::Profile p("Tevara7", folder);
    std::uint8_t bytes[6];
    ASSERT_TRUE(p.GetBinary("Settings", "Floating", bytes, 6));
    EXPECT_EQ(bytes[0], 1);  // top: visible
    EXPECT_EQ(bytes[2], 0x21);  // bottom: visible, hidden while maximized
    EXPECT_EQ(bytes[3], 0x21);
    EXPECT_EQ(bytes[4], 0x21);
    EXPECT_EQ(bytes[5], 0);
  }
  auto app = StartApp(folder);
  CMainFrame* f = app->MainFrame();
  Spin(20);
  for (int i : {2, 3, 4}) {
    EXPECT_FALSE(f->ToolBarAt(i)->isHidden()) << i;
    EXPECT_EQ(f->toolBarArea(f->ToolBarAt(i)), Qt::BottomToolBarArea) << i;
  }
}

TEST(Frame, FullScreenOnAndOff) {
  auto app = StartApp(FreshFolder("fullscreen"));
  CMainFrame* f = app->MainFrame();
  f->ToolBarAt(5)->show();
  app->Ui().nCommandPaneWidth = 210;
  app->Ui().nKeyPlanHeight = 120;
  const Qt::WindowStates before = f->windowState();
  std::uint8_t bars[6];
  f->GetToolBarVisibility(bars);

  app->SendCommand(33450);
  EXPECT_TRUE(f->IsFullScreen());
  EXPECT_TRUE(f->windowState() & Qt::WindowFullScreen);
  std::uint8_t none[6];
  f->GetToolBarVisibility(none);
  for (std::uint8_t b : none) EXPECT_EQ(b, 0);
  EXPECT_TRUE(f->StatusBar()->isHidden());
  EXPECT_EQ(app->Ui().nCommandPaneWidth, 30);
  EXPECT_EQ(app->Ui().nKeyPlanHeight, 0);
  EXPECT_FALSE(f->DrawView()->ScrollBarsVisible());

  app->SendCommand(33450);
  EXPECT_FALSE(f->IsFullScreen());
  EXPECT_EQ(f->windowState(), before);
  std::uint8_t after[6];
  f->GetToolBarVisibility(after);
  EXPECT_TRUE(std::equal(bars, bars + 6, after));
  EXPECT_FALSE(f->StatusBar()->isHidden());
  EXPECT_EQ(app->Ui().nCommandPaneWidth, 210);
  EXPECT_EQ(app->Ui().nKeyPlanHeight, 120);
  EXPECT_TRUE(f->DrawView()->ScrollBarsVisible());
}

TEST(Frame, ToolBarVisibilityCommands) {
  auto app = StartApp(FreshFolder("barcmds"));
  CMainFrame* f = app->MainFrame();
  app->SendCommand(33458);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(f->ToolBarAt(i)->isHidden());
  app->SendCommand(33457);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f->ToolBarAt(i)->isHidden(), i == 5);
  app->SendCommand(33456);
  EXPECT_FALSE(f->ToolBarAt(5)->isHidden());
  // Copy formats: one chosen at a time.
  app->SendCommand(33257);
  EXPECT_EQ(app->m_nCopyFormat, 1);
  EXPECT_EQ(app->Router().Query(33257).checked, 1);
  EXPECT_EQ(app->Router().Query(33256).checked, 0);
  // Object selection mode toggles.
  const int mode = app->Ui().ObjectSelectMode;
  app->SendCommand(32999);
  EXPECT_NE(app->Ui().ObjectSelectMode, mode);
  app->SendCommand(32999);
  EXPECT_EQ(app->Ui().ObjectSelectMode, mode);
}

TEST(Frame, SplittersAndPanes) {
  auto app = StartApp(FreshFolder("panes"));
  CMainFrame* f = app->MainFrame();
  f->resize(1200, 800);
  Spin(20);
  app->Ui().nCommandPaneWidth = 200;
  app->Ui().nKeyPlanHeight = 150;
  f->LayoutPanes();
  const QList<int> cols = f->OuterSplitter()->sizes();
  EXPECT_EQ(cols[1 - app->Ui().nDrawingViewColumn], 200);
  EXPECT_EQ(f->CommandSplitter()->sizes().value(1), 150);
  EXPECT_EQ(f->OuterSplitter()->widget(app->Ui().nDrawingViewColumn), f->DrawView());
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  EXPECT_GT(view->Session().memory.paperWidth, 0);
}

// The drawing's status texts reach the frame's status bar: the cursor's
// coordinates fill the X= and Y= panes.
TEST(Frame, TheDrawingWritesIntoTheStatusBar) {
  auto app = StartApp(FreshFolder("status"));
  CMainFrame* f = app->MainFrame();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->Session().doc.StatusBar(), nullptr);
  // The program starts on a new drawing: A3 at 1:100. Drawing coordinates
  // are paper millimetres, so the paper frame is the sheet itself and the
  // panes show real lengths, 100 times the paper's.
  DrawSession& session = view->Session();
  ASSERT_EQ(session.doc.m_dCurScale, 100.0);
  const tagBLINE paper = session.PaperRect();
  EXPECT_EQ(paper.p2.x - paper.p1.x, 420.0);
  EXPECT_EQ(paper.p2.y - paper.p1.y, 297.0);
  session.ShowCursorCoordinates({12.5, -3});
  CKoStatusBar* s = f->StatusBar();
  EXPECT_TRUE(s->GetPaneText(5).contains(QStringLiteral("1250")))
      << s->GetPaneText(5).toStdString();
  EXPECT_TRUE(s->GetPaneText(6).contains(QStringLiteral("-300")))
      << s->GetPaneText(6).toStdString();
}

// The text settings the text layout and the transform engine read follow
// the program's profile: moved and copied texts stay upright by default.
TEST(Frame, TextSettingsReachTheLayoutAndTheTransforms) {
  auto app = StartApp(FreshFolder("textset"));
  EXPECT_EQ(app->Settings().values.displays.Text_Adjust, 1);
  EXPECT_EQ(app->Settings().program.text.TextKeepUpright, 1);
}

// A command's question reaches the program's message box: すべて削除
// asks before it empties the drawing; without an answer (messages not
// shown) it is the safe No and the drawing stays.
TEST(Frame, CommandQuestionsReachTheMessageBox) {
  auto app = StartApp(FreshFolder("msgbox"));
  app->showMessages = false;
  auto* view = qobject_cast<CDrawView*>(app->MainFrame()->DrawView());
  ASSERT_NE(view, nullptr);
  DrawSession& session = view->Session();
  tagFIGLINE rec;
  rec.head.state = 1;
  rec.line = {{0, 0}, {10, 0}};
  ASSERT_GE(session.doc.AppendLine(&rec), 0);
  app->shownMessages.clear();
  struct Case {
    unsigned flags;
    int answer;
  };
  for (const Case& c : {Case{0x34, 7}, Case{0x03, 7}, Case{0x01, 1}, Case{0x40, 1}}) {
    EXPECT_EQ(session.engine.Host().MessageBox("\x82\xa0", c.flags), c.answer) << c.flags;
  }
  ASSERT_EQ(app->shownMessages.size(), 4u);
  EXPECT_EQ(app->shownMessages.front(), "あ");
  app->shownMessages.clear();
  app->SendCommand(32945);
  EXPECT_FALSE(app->shownMessages.empty());
  EXPECT_EQ(session.doc.m_Lines.At(0).head.state, 1);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST(Start, DwgSwitchDeletesOnlyConverterOutput) {
  test::TestApp();
  // A file elsewhere stays; the open fails without a reader (message 617).
  const auto folder = test::FreshFolder("dwg");
  const auto mine = folder / "mine.dxf";
  { std::ofstream(mine) << "0\nEOF\n"; }
  {
    AppOptions o;
    o.profileFolder = folder;
    CDrawApp app(o);
    app.showMessages = false;
    EXPECT_FALSE(app.InitInstance({"-dwg", mine.string()}));
    ASSERT_FALSE(app.shownMessages.empty());
    EXPECT_EQ(app.shownMessages.back(), "コマンドラインの実行に失敗しました。");
  }
  EXPECT_TRUE(std::filesystem::exists(mine));
  // Converter output in the private temporary folder is deleted, also
  // when the open failed.
  cw::TempDir tmp;
  ASSERT_TRUE(tmp.Create("conv"));
  const auto out = tmp.Path() / "out.dxf";
  { std::ofstream(out) << "0\nEOF\n"; }
  {
    AppOptions o;
    o.profileFolder = folder;
    CDrawApp app(o);
    app.showMessages = false;
    EXPECT_FALSE(app.InitInstance({"-dwg", out.string()}));
  }
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// Without an embedding service, a start for such a client is refused with
// a message on the error output instead of waiting, invisible, for ever.
TEST(Start, EmbeddingIsRefused) {
  test::TestApp();
  for (const char* sw : {"-Embedding", "-embedding"}) {
    const auto folder = test::FreshFolder("embedding");
    AppOptions o;
    o.profileFolder = folder;
    CDrawApp app(o);
    app.showMessages = false;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.InitInstance({sw})) << sw;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Tevara7"), std::string::npos) << sw << ": " << err;
    EXPECT_NE(err.find("-Embedding"), std::string::npos) << sw << ": " << err;
    EXPECT_EQ(app.MainFrame(), nullptr) << sw;
    EXPECT_EQ(app.Splash(), nullptr) << sw;
  }
}

TEST(Start, EmbeddingEndsTheProcess) {
  test::TestApp();
  const QString exe = QString::fromUtf8(CW_BINARY_DIR) + QStringLiteral("/bin/Tevara7");
  if (!QFileInfo::exists(exe)) GTEST_SKIP() << "Tevara7 is not built";
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(env);
  child.start(exe, {QStringLiteral("-Embedding")});
  ASSERT_TRUE(child.waitForStarted(10000));
  const bool ended = child.waitForFinished(15000);
  if (!ended) {
    child.kill();
    child.waitForFinished(5000);
  }
  ASSERT_TRUE(ended) << "the process kept running";
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_NE(child.exitCode(), 0);
  EXPECT_FALSE(child.readAllStandardError().isEmpty());
}

// The usage switches print the usage and end, with no window and no
// display needed.
TEST(Start, HelpSwitchPrintsTheUsage) {
  test::TestApp();
  const QString exe = QString::fromUtf8(CW_BINARY_DIR) + QStringLiteral("/bin/Tevara7");
  if (!QFileInfo::exists(exe)) GTEST_SKIP() << "Tevara7 is not built";
  for (const char* sw : {"--help", "-h", "-help", "--HELP"}) {
    SCOPED_TRACE(sw);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(QString::fromLatin1(name));
    child.setProcessEnvironment(env);
    child.start(exe, {QString::fromLatin1(sw)});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool ended = child.waitForFinished(10000);
    if (!ended) {
      child.kill();
      child.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the program kept running";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(QStringLiteral("使い方: Tevara7 "))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("--help"))) << out.toStdString();
  }
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// Pane sizes out of range in the profile never hide the drawing.
TEST(Frame, PaneSizesFromTheProfileAreClamped) {
  const auto folder = test::FreshFolder("panes-clamp");
  {
    cw::Profile p("Tevara7", folder);
    p.WriteInt("Settings", "TreeWidth", 99999);
    p.WriteInt("Settings", "KeyHeight", 99999);
  }
  auto app = test::StartApp(folder);
  CMainFrame* f = app->MainFrame();
  f->resize(1200, 800);
  // The splitter takes the window's width once the layout has run.
  ASSERT_TRUE(test::SpinUntil([f] { return f->OuterSplitter()->width() > 1200 / 2; }));
  f->LayoutPanes();
  EXPECT_TRUE(test::SpinUntil([f] { return f->DrawView()->width() >= 1200 / 4; }))
      << "view width " << f->DrawView()->width();
  EXPECT_GT(f->CommandSplitter()->sizes().value(0), 0);
  const QRect avail = f->screen()->availableGeometry();
  EXPECT_LT(app->Ui().nCommandPaneWidth, avail.width());
  EXPECT_LT(app->Ui().nKeyPlanHeight, avail.height());
  EXPECT_GE(app->Ui().nCommandPaneWidth, 0);
}

// The sizes the user dragged are the ones saved.
TEST(Frame, DraggedPaneSizesAreSaved) {
  const auto folder = test::FreshFolder("panes-save");
  {
    auto app = test::StartApp(folder);
    CMainFrame* f = app->MainFrame();
    f->resize(1200, 800);
    ASSERT_TRUE(test::SpinUntil([f] { return f->OuterSplitter()->width() > 1200 / 2; }));
    f->LayoutPanes();
    QSplitter* outer = f->OuterSplitter();
    QList<int> s = outer->sizes();
    const int total = s[0] + s[1];
    s[1 - app->Ui().nDrawingViewColumn] = 260;
    s[app->Ui().nDrawingViewColumn] = total - 260;
    outer->setSizes(s);
    emit outer->splitterMoved(s[0], 1);
    QSplitter* column = f->CommandSplitter();
    QList<int> c = column->sizes();
    const int h = c[0] + c[1];
    column->setSizes({h - 170, 170});
    emit column->splitterMoved(h - 170, 1);
    ASSERT_EQ(app->Ui().nCommandPaneWidth, 260);
    ASSERT_EQ(app->Ui().nKeyPlanHeight, 170);
    f->close();
  }
  cw::Profile p("Tevara7", folder);
  EXPECT_EQ(p.GetInt("Settings", "TreeWidth", 0), 260);
  EXPECT_EQ(p.GetInt("Settings", "KeyHeight", 0), 170);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// A recent list fills the sub-menu that holds its items, never the menu
// above it.
TEST(Frame, TemplateListStaysInItsSubMenu) {
  auto app = test::StartApp(test::FreshFolder("template-list"));
  CMainFrame* f = app->MainFrame();
  RecentFileList* templates = app->Settings().recent.GetRecentListById(kRecentTemplateFirst);
  ASSERT_NE(templates, nullptr);
  templates->Add("/tmp/a.tvt");
  templates->Add("/tmp/b.tvt");
  QMenu* file = f->MenuBar()->actions()[0]->menu();
  QAction* placeholder = FindMenuAction(file, kRecentTemplateFirst);
  if (!placeholder) GTEST_SKIP() << "the File menu has no template list";
  auto ids = [](const QMenu* m) {
    std::vector<unsigned> v;
    for (QAction* a : m->actions()) v.push_back(ActionCommand(a));
    return v;
  };
  const std::vector<unsigned> before = ids(file);
  QMetaObject::invokeMethod(file, "aboutToShow");
  EXPECT_EQ(ids(file), before);
  for (QAction* a : file->actions()) {
    const int id = static_cast<int>(ActionCommand(a));
    EXPECT_FALSE(id >= kRecentTemplateFirst && id < kRecentTemplateFirst + 8) << id;
  }
  // The sub-menu that holds the placeholder shows the entries.
  QMenu* sub = nullptr;
  for (QAction* a : file->actions())
    if (a->menu() && a->menu()->actions().contains(placeholder)) sub = a->menu();
  ASSERT_NE(sub, nullptr);
  QMetaObject::invokeMethod(sub, "aboutToShow");
  EXPECT_NE(FindMenuAction(sub, kRecentTemplateFirst), nullptr);
  EXPECT_NE(FindMenuAction(sub, kRecentTemplateFirst + 1), nullptr);
  EXPECT_EQ(FindMenuAction(file, kRecentTemplateFirst)->text(), QStringLiteral("&1 /tmp/b.tvt"));
  // Shown again, the File menu still has nothing of the list at its top.
  QMetaObject::invokeMethod(file, "aboutToShow");
  EXPECT_EQ(ids(file), before);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The word file defaults to File/Word.txt of the data folder, an absolute
// path, and is saved so.
TEST(Start, WordFileIsAnAbsolutePath) {
  const auto folder = test::FreshFolder("word-file");
  {
    auto app = test::StartApp(folder);
    EXPECT_FALSE(app->Settings().dataFolder.empty());
    const std::filesystem::path word = app->Settings().program.textEntry.wordFile;
    EXPECT_TRUE(word.is_absolute()) << word;
    EXPECT_EQ(word, app->Folders().installFolder / "File" / "Word.txt");
  }
  cw::Profile p("Tevara7", folder);
  const std::filesystem::path saved = p.GetString("Papers", "Word_File");
  EXPECT_TRUE(saved.is_absolute()) << saved;
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The first window lies within the screen's work area, its frame (title
// bar and borders) included.
TEST(Frame, FirstWindowLiesWithinTheWorkArea) {
  const QRect avail(0, 24, 1280, 776);
  const QMargins frame(4, 30, 4, 4);
  const QRect client = FrameClientGeometry(avail, frame);
  EXPECT_TRUE(avail.contains(client.marginsAdded(frame))) << client.x() << "," << client.y();
  EXPECT_EQ(client.marginsAdded(frame), avail);

  auto app = test::StartApp(test::FreshFolder("first-window"));
  CMainFrame* f = app->MainFrame();
  test::Spin(50);
  const QRect work = f->screen()->availableGeometry();
  const QRect outer = f->frameGeometry();
  EXPECT_TRUE(work.contains(outer))
      << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height() << " in "
      << work.width() << "x" << work.height();
  EXPECT_GE(f->width(), work.width() - 64);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// Closing the window asks the drawing first; "no" keeps the window open.
TEST(Frame, CloseAsksTheDrawing) {
  auto app = test::StartApp(test::FreshFolder("close-asks"));
  CMainFrame* f = app->MainFrame();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  // Nothing edited: it may close.
  EXPECT_TRUE(view->Session().SaveModified());
  int asked = 0;
  bool answer = false;
  view->Session().saveModified = [&] {
    ++asked;
    return answer;
  };
  ASSERT_TRUE(f->isVisible());
  EXPECT_FALSE(f->close());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(f->isVisible());
  answer = true;
  EXPECT_TRUE(f->close());
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(f->isVisible());
  view->Session().saveModified = nullptr;
}

// The write layer and the axis angle reach their panes: the group and the
// layer by their names and numbered icons, the axis angle as "%g" with the
// icon of its on/off state, also when the toggle switches it.
TEST(Frame, LayerAndAxisPanesFollowTheDrawing) {
  auto app = StartApp(FreshFolder("layer-axis"));
  CMainFrame* f = app->MainFrame();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  DrawSession& s = view->Session();
  CKoStatusBar* bar = f->StatusBar();
  const auto SameImage = [](const QPixmap& a, const QPixmap& b) {
    return a.toImage() == b.toImage();
  };

  f->m_bWideScreen = true;  // the group's name shows on a wide screen only
  LayerGroupSetName(&s.doc.m_LayerGroups[2], "GRP");
  s.doc.m_Layers[35].SetName("LAY", false);
  s.status.ShowWriteLayer(35);
  EXPECT_EQ(bar->GetPaneText(2), QStringLiteral("GRP"));
  EXPECT_EQ(bar->GetPaneText(3), QStringLiteral("LAY"));
  EXPECT_TRUE(SameImage(bar->GetPaneIcon(2), PaneImages(PaneImageList::LayerGroup)[2]));
  EXPECT_TRUE(SameImage(bar->GetPaneIcon(3), PaneImages(PaneImageList::Layer)[3]));

  const auto& axisImages = PaneImages(PaneImageList::Axis);
  const auto axis = [&](int i) {
    return axisImages[static_cast<std::size_t>(i + (app->Ui().nAppLook == 6 ? 4 : 0))];
  };
  s.axisCommands.ApplyAxisAngle(nullptr, 30, true);
  EXPECT_EQ(bar->GetPaneText(10), QStringLiteral("30"));
  EXPECT_TRUE(SameImage(bar->GetPaneIcon(10), axis(1)));
  s.axisCommands.OnToggleAxisAngle();  // off, the angle kept
  EXPECT_EQ(bar->GetPaneText(10), QStringLiteral("30"));
  EXPECT_TRUE(SameImage(bar->GetPaneIcon(10), axis(0)));
  s.axisCommands.ApplyAxisAngle(nullptr, -12.5, true);
  EXPECT_EQ(bar->GetPaneText(10), QStringLiteral("-12.5"));
  EXPECT_TRUE(SameImage(bar->GetPaneIcon(10), axis(1)));
}

// The colour button's tip names the drawing's current colour; the
// layer-group buttons show the group's name and scale, the layer buttons
// the layer's name or "レイヤ" and its number, for the write layer's group.
TEST(Frame, ColourAndLayerButtonTips) {
  auto app = StartApp(FreshFolder("button-tips"));
  CMainFrame* f = app->MainFrame();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  CDrawDoc& doc = view->Session().doc;
  doc.m_nCurColor = 7;
  LayerGroupSetName(&doc.m_LayerGroups[3], "GRP");
  doc.m_LayerGroups[3].scale = 50;
  doc.m_LayerGroups[4].scale = 0.5;
  doc.m_Layers[10].SetName("WALL", false);
  doc.m_Layers[3 * 16 + 2].SetName("DOOR", false);
  doc.UpdateLayersInUse(true);
  const struct {
    int writeLayer;
    unsigned button;
    const char* tip;
  } cases[] = {
      {0, ID_CYCLE_FIGURE_COLOR, "色#7/設定"},  {0, ID_LAYER_GROUP_FIRST + 3, "GRP 1:50"},
      {0, ID_LAYER_GROUP_FIRST + 4, "X2"},      {0, ID_LAYER_FIRST + 10, "WALL"},
      {0, ID_LAYER_FIRST + 11, "レイヤB"},      {3 * 16, ID_LAYER_FIRST + 2, "DOOR"},
      {3 * 16, ID_LAYER_FIRST + 10, "レイヤA"},
  };
  for (const auto& c : cases) {
    if (doc.m_nCurLayer != c.writeLayer) {
      doc.m_nCurLayer = c.writeLayer;
      doc.UpdateLayersInUse(true);
    }
    EXPECT_EQ(f->GetButtonTipText(c.button), QString::fromUtf8(c.tip)) << c.button;
  }
}

// Every state of a layer or layer-group button shows its number, and
// its tip and the status bar say what a click and a Ctrl+click do.
TEST(Frame, LayerButtonsShowTheirNumberAndHowToWriteToThem) {
  auto app = StartApp(FreshFolder("layer-button-hints"));
  CMainFrame* f = app->MainFrame();
  f->resize(1600, 900);  // every button in sight
  f->show();
  // Editable, holding entities, display only, hidden (empty and used),
  // not to be updated (editable, display only, hidden).
  for (const int image : {0, 16, 32, 48, 64, 65, 66, 68, 70, 71}) {
    const QImage two = LayerButtonIcon(image, 2).pixmap(QSize(16, 16)).toImage();
    const QImage five = LayerButtonIcon(image, 5).pixmap(QSize(16, 16)).toImage();
    EXPECT_NE(two, five) << "image " << image << " shows no number";
  }
  const struct {
    unsigned bar, button;
    const char* message;  // the command's own description
    const char* how;  // what Ctrl+click makes of it
  } cases[] = {
      {ID_TOOLBAR_LAYER, ID_LAYER_FIRST + 2, "レイヤ2の表示・検出を切り替え", "書込みレイヤにします"},
      {ID_TOOLBAR_LAYER, ID_LAYER_FIRST + 15, "レイヤFの表示・検出を切り替え", "書込みレイヤにします"},
      {ID_TOOLBAR_LAYER_GROUP, ID_LAYER_GROUP_FIRST + 3, "レイヤグループ3の表示・検出を切り替え",
       "書込みレイヤグループにします"},
  };
  const QString ctrl = QStringLiteral("Ctrlキーを押しながらクリック");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    CKoToolBar* bar = f->FindToolBar(c.bar);
    ASSERT_NE(bar, nullptr);
    bar->show();
    QAction* a = bar->FindButton(c.button);
    ASSERT_NE(a, nullptr);
    QWidget* w = bar->widgetForAction(a);
    ASSERT_NE(w, nullptr);
    // The tip: the button's text, then what the button does.
    const QPoint centre = w->rect().center();
    QHelpEvent help(QEvent::ToolTip, centre, w->mapToGlobal(centre));
    QCoreApplication::sendEvent(w, &help);
    const QString tip = QToolTip::text();
    EXPECT_TRUE(tip.startsWith(f->GetButtonTipText(c.button))) << tip.toStdString();
    EXPECT_GE(tip.count(QLatin1Char('\n')) + tip.count(QChar::LineSeparator), 2) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QString::fromUtf8(c.message))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(ctrl) && tip.contains(QString::fromUtf8(c.how))) << tip.toStdString();
    QToolTip::hideText();
    // The status bar while the pointer is over the button.
    QEnterEvent enter(QPointF(centre), QPointF(w->mapToGlobal(centre)),
                      QPointF(w->mapToGlobal(centre)));
    QCoreApplication::sendEvent(w, &enter);
    const QString status = f->StatusBar()->GetPaneText(0);
    EXPECT_TRUE(status.startsWith(QString::fromUtf8(c.message))) << status.toStdString();
    EXPECT_TRUE(status.contains(ctrl) && status.contains(QString::fromUtf8(c.how)))
        << status.toStdString();
    EXPECT_FALSE(status.contains(QLatin1Char('\n')));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
    EXPECT_EQ(f->StatusBar()->GetPaneText(0), Str(res::String(57345)));
  }
}

// A user who gave the current layer group its own scale (1:50) sees the
// drawing take it whichever way the group's write layer is chosen: closing
// レイヤの設定 and a Ctrl+click on a layer button of the group (a real mouse
// click with Ctrl held on the bar's button).  With the scale option that
// follows partial drawings only ("Write_Scale" 2) neither path changes it.
TEST(Frame, TheWriteLayerOfAGroupBringsTheGroupsScaleOnBothPaths) {
  auto app = StartApp(FreshFolder("group-scale"));
  CMainFrame* f = app->MainFrame();
  f->resize(1600, 900);  // every button in sight
  f->show();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  DrawSession& s = view->Session();
  CKoToolBar* bar = f->FindToolBar(ID_TOOLBAR_LAYER);
  ASSERT_NE(bar, nullptr);
  bar->show();
  const int scalePane = f->StatusBar()->CommandToIndex(113);
  ASSERT_GE(scalePane, 0);
  enum Path { Dialog, CtrlClick };
  for (const int writeScale : {0, 1, 2}) {
    for (const Path path : {Dialog, CtrlClick}) {
      SCOPED_TRACE("Write_Scale " + std::to_string(writeScale) +
                   (path == Dialog ? " closing the dialog" : " Ctrl+click"));
      s.layers.options.writeScale = writeScale;
      CDrawDoc& d = s.doc;
      const int group = d.m_nCurLayer / 16;
      // The group's own 1:50 while the drawing works at 1:100.
      d.m_LayerGroups[group].scale = 50;
      d.m_dCurScale = d.m_dDisplayScale = 100;
      s.status.UpdatePaperScalePanes();
      const QString before = f->StatusBar()->GetPaneText(scalePane);
      const int other = (d.m_nCurLayer % 16 + 1) % 16;
      d.m_Layers[group * 16 + other].shown = 1;
      d.m_Layers[group * 16 + other].editable = 1;
      if (path == Dialog) {
        bool closed = false;
        QTimer::singleShot(0, [&] {
          auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
          ASSERT_NE(dlg, nullptr);
          for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("閉じる")) {
              QTest::mouseClick(b, Qt::LeftButton);
              closed = true;
              return;
            }
        });
        app->SendCommand(ID_LAYER_SETTINGS);
        EXPECT_TRUE(closed);
      } else {
        QAction* a = bar->FindButton(ID_LAYER_FIRST + static_cast<unsigned>(other));
        ASSERT_NE(a, nullptr);
        QWidget* w = bar->widgetForAction(a);
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, Qt::ControlModifier, w->rect().center());
        Spin(20);
        EXPECT_EQ(d.m_nCurLayer, group * 16 + other) << "the click chose the layer";
        EXPECT_TRUE(d.m_Layers[group * 16 + other].shown) << "and did not hide it";
      }
      const double want = writeScale == 2 ? 100 : 50;
      EXPECT_EQ(d.m_dCurScale, want);
      EXPECT_EQ(d.m_dDisplayScale, want);
      const QString shown = f->StatusBar()->GetPaneText(scalePane);
      if (writeScale == 2) EXPECT_EQ(shown, before);
      else EXPECT_TRUE(shown != before && shown.contains(QStringLiteral("50"))) << shown.toStdString();
    }
  }
}

}  // namespace
}  // namespace tv
