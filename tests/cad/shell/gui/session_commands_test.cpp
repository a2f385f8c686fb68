// The drawing session's snap, selection-mode, selection-filter and axis-angle
// commands routed through the running program, and the three dialogs they
// and the view open (driven directly, closed by a timer).
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "cad/shell/dialogs/axis_angle_dlg.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/menu_bar.h"
#include "cad/shell/dialogs/select_filter_dlg.h"
#include "cad/shell/frame/tool_bar.h"
#include "cad/shell/dialogs/zoom_dlg.h"
#include "gui_test_util.h"

namespace tv::test {
namespace {

// Finds a dialog control by object name, which is the decimal text of its control id, so id 1
// looks for a child named "1". The child must also be a W or derive from it. Callers use the
// pointer unchecked, so a wrong id or class ends in a null dereference rather than a test failure.
template <class W>
W* Ctl(QWidget* dlg, int id) {
  return dlg->findChild<W*>(QString::number(id));
}

// Runs `drive` on the modal dialog once it shows (the command that opens
// it runs meanwhile).
void WhenModal(std::function<void(QWidget*)> drive) {
  // The zero-delay timer fires only when an event loop runs. WhenModal therefore has to be called
  // before the Send that opens the dialog, because that Send does not return until the dialog
  // closes.
  QTimer::singleShot(0, [drive] {
    QWidget* w = QApplication::activeModalWidget();
    // A failed ASSERT here leaves only the lambda: the test is marked failed, drive is skipped and
    // the code after Send still runs.
    ASSERT_NE(w, nullptr);
    drive(w);
  });
}

// The app owns the main frame and its view. The view pointer is borrowed, so it is valid only
// while app lives.
struct Running {
  std::unique_ptr<CDrawApp> app;
  CDrawView* view = nullptr;
};

// Starts the program on a fresh folder; each test passes its own name so that no two share one.
// ASSERT cannot be used in a function that returns a value, so a wrong view type is only recorded
// here and each test asserts on r.view again before using it.
Running Start(const std::string& name) {
  Running r;
  r.app = StartApp(FreshFolder(name));
  r.view = dynamic_cast<CDrawView*>(r.app->MainFrame()->DrawView());
  EXPECT_NE(r.view, nullptr);
  return r;
}

TEST(SessionCommands, SnapModesThroughTheRouter) {
  Running r = Start("session-snap");
  ASSERT_NE(r.view, nullptr);
  CommandRouter& router = r.app->Router();
  SnapEngine& snap = r.view->Session().snap;
  // The id and the expected mode are the same constant in each row: the snap engine stores the
  // command id itself as its mode.
  const struct {
    int id;
    int mode;
  } cases[] = {{kSnapMidPoint, kSnapMidPoint},
               {kSnapFree, kSnapFree},
               {kSnapOnFigure, kSnapOnFigure},
               {kSnapEndOrCross, kSnapEndOrCross}};
  for (const auto& c : cases) {
    EXPECT_TRUE(router.Send(static_cast<unsigned>(c.id))) << c.id;
    EXPECT_EQ(snap.modes.nSnapMode, c.mode) << c.id;
    const CmdUI ui = router.Query(static_cast<unsigned>(c.id));
    EXPECT_TRUE(ui.enabled) << c.id;
    EXPECT_EQ(ui.checked, 1) << c.id;
    // The modes exclude each other, so after each Send the other three commands must have lost
    // their check mark.
    for (const auto& other : cases) {
      if (other.id != c.id) {
        EXPECT_EQ(router.Query(static_cast<unsigned>(other.id)).checked, 0) << other.id;
      }
    }
  }
}

// The menu action of a command and the menu that holds it.
QAction* FindAction(QWidget* menu, unsigned id, QMenu** owner) {
  // Searches depth first. An action that opens a submenu is only descended into, never matched by
  // its own id. The owner is written only on a hit, and it becomes null when the action sits
  // directly on the menu bar, because a QMenuBar is not a QMenu.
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

TEST(SessionCommands, MenuItemsEnabledAndChecked) {
  Running r = Start("session-menu");
  ASSERT_NE(r.view, nullptr);
  QWidget* bar = r.app->MainFrame()->MenuBar();
  ASSERT_NE(bar, nullptr);
  SelectionSettings& sel = r.view->Session().settings.selection;
  // sel is a reference into the live session while saved is a copy, so the assignment at the end
  // puts back whatever the triggered commands changed.
  const SelectionSettings saved = sel;
  // Every session command of the menu bar shows enabled, with the check
  // mark of its update handler; triggering one runs it.
  std::vector<unsigned> ids = DrawSession::AppCommandIds();
  // Adds the ids checked besides the session's own list: the two axis-angle commands and 33375,
  // which opens the zoom dialog.
  ids.insert(ids.end(), {unsigned(kCmdAxisAngleSettings), unsigned(kCmdToggleAxisAngle), 33375u});
  int found = 0;
  for (unsigned id : ids) {
    QMenu* menu = nullptr;
    QAction* a = FindAction(bar, id, &menu);
    // Ids with no item in a menu are passed over. The count of found items keeps the test from
    // succeeding when every id is passed over.
    if (!a || !menu) continue;
    ++found;
    // Emitting the signal by hand does what opening the menu would do, so the action's state is
    // compared with the router's answer after the menu has had its chance to refresh.
    emit menu->aboutToShow();
    EXPECT_TRUE(a->isEnabled()) << id;
    EXPECT_EQ(a->isChecked(), r.app->Router().Query(id).checked != 0) << id;
  }
  EXPECT_GT(found, 0);
  // The add mode toggles its check mark.
  QMenu* menu = nullptr;
  QAction* add = FindAction(bar, kCmdAddMode, &menu);
  if (add) {
    const int before = sel.bAddMode;
    add->trigger();
    // The check mark is read only after another aboutToShow, since the trigger itself is only
    // required to change the setting.
    emit menu->aboutToShow();
    EXPECT_NE(sel.bAddMode, before);
    EXPECT_EQ(add->isChecked(), sel.bAddMode != 0);
  }
  sel = saved;
}

TEST(SessionCommands, SelectionModesAndFilterShortcuts) {
  Running r = Start("session-select");
  ASSERT_NE(r.view, nullptr);
  CommandRouter& router = r.app->Router();
  SelectionSettings& sel = r.view->Session().settings.selection;
  const SelectionSettings saved = sel;

  // Area criterion: partly inside, then fully inside.
  EXPECT_TRUE(router.Send(kCmdAreaPartly));
  EXPECT_EQ(sel.nAreaMode, 2);
  EXPECT_EQ(router.Query(kCmdAreaPartly).checked, 1);
  EXPECT_EQ(router.Query(kCmdAreaInside).checked, 0);
  EXPECT_TRUE(router.Send(kCmdAreaInside));
  EXPECT_EQ(sel.nAreaMode, 1);
  EXPECT_EQ(router.Query(kCmdAreaInside).checked, 1);

  // Texts only unchecks "全図形選択"; the all-figures command checks it again.
  EXPECT_TRUE(router.Send(kCmdSelectTextOnly));
  // 128 is the bit for texts alone. The mask of all figures, 258300, contains that bit and also 4,
  // the bit for lines.
  EXPECT_EQ(sel.SelectableKinds, 128);
  EXPECT_EQ(router.Query(kCmdAllFigures).checked, 0);
  EXPECT_TRUE(router.Send(kCmdAllFigures));
  EXPECT_EQ(sel.SelectableKinds, 258300);
  EXPECT_EQ(router.Query(kCmdAllFigures).checked, 1);
  // The starting value is read first and its opposite expected, so the check holds whether add
  // mode begins on or off.
  const int add = sel.bAddMode;
  EXPECT_TRUE(router.Send(kCmdAddMode));
  EXPECT_EQ(sel.bAddMode, add ? 0 : 1);
  EXPECT_EQ(router.Query(kCmdAddMode).checked, add ? 0 : 1);

  // The document's commands are enabled through its map.
  EXPECT_TRUE(router.Query(kCmdAxisAngleSettings).enabled);
  EXPECT_TRUE(router.Query(kCmdSelectionFilter).enabled);
  EXPECT_TRUE(router.Query(33375).enabled);
  sel = saved;
}

TEST(SessionCommands, AxisAngleDialogOkAndCancel) {
  Running r = Start("session-axis");
  ASSERT_NE(r.view, nullptr);
  CommandRouter& router = r.app->Router();
  DrawContext* dc = r.view->Context();
  // Off and 0 are the known start that the cancelled dialog below has to leave in place.
  dc->mapping.axisAngleOn = 0;
  dc->mapping.axisAngle = 0;

  // Cancel leaves the axis angle off.
  WhenModal([](QWidget* d) {
    // Both controls are changed before the reject; otherwise an unchanged result would prove
    // nothing about Cancel.
    Ctl<QCheckBox>(d, kIdcAxisEnable)->setChecked(true);
    Ctl<QComboBox>(d, kIdcAxisAngle)->setEditText(QStringLiteral("30"));
    static_cast<QDialog*>(d)->reject();
  });
  router.Send(kCmdAxisAngleSettings);
  EXPECT_EQ(dc->mapping.axisAngleOn, 0);
  EXPECT_EQ(dc->mapping.axisAngle, 0.0);

  // A bad angle keeps the dialog open; 30 then applies.
  WhenModal([](QWidget* d) {
    auto* dlg = static_cast<QDialog*>(d);
    Ctl<QCheckBox>(d, kIdcAxisEnable)->setChecked(true);
    Ctl<QComboBox>(d, kIdcAxisAngle)->setEditText(QStringLiteral("400"));
    dlg->accept();
    EXPECT_TRUE(dlg->isVisible());
    Ctl<QComboBox>(d, kIdcAxisAngle)->setEditText(QStringLiteral("30"));
    // The button with id 1 is the OK button, so this takes the same path as a user's click.
    Ctl<QPushButton>(d, 1)->click();
  });
  router.Send(kCmdAxisAngleSettings);
  EXPECT_EQ(dc->mapping.axisAngleOn, 1);
  EXPECT_DOUBLE_EQ(dc->mapping.axisAngle, 30.0);
  EXPECT_EQ(router.Query(kCmdToggleAxisAngle).checked, 1);

  // The toggle switches it off (the angle is not 0).
  router.Send(kCmdToggleAxisAngle);
  EXPECT_EQ(dc->mapping.axisAngleOn, 0);
  EXPECT_EQ(router.Query(kCmdToggleAxisAngle).checked, 0);
  // The toggle leaves the angle at 30, so it is cleared separately. The survey flag is a global
  // that outlives this test's program and would carry over into later tests in the same process.
  dc->mapping.axisAngle = 0;
  g_bSurveyConvention = 0;
}

// The line options of the axis-angle dialog are what the drawing uses and
// what the profile keeps, as soon as the dialog is accepted; cancel keeps
// both.
TEST(SessionCommands, AxisLineOptionsReachTheProfileWhenAccepted) {
  Running r = Start("session-axis-line");
  ASSERT_NE(r.view, nullptr);
  CommandRouter& router = r.app->Router();
  // Both names are references, so they show the current values after each step without being
  // fetched again. Here saved is the live profile data, not a copy as in the selection tests.
  const auto& saved = r.app->Settings().values.displays;
  const AxisLineSettings& used = r.view->Session().settings.axisLine;
  // The rows run in order and build on each other. The third row enters true, false, 1 but
  // cancels, so it expects 0, 1, 0, the result of the second row. Reordering the rows would change
  // the expected values.
  const struct {
    bool toGridPass, toOrigin;
    int range;
    bool accept;
    int expectGridPass, expectOrigin, expectRange;
  } steps[] = {
      {true, true, 1, true, 1, 1, 1},
      {false, true, 0, true, 0, 1, 0},
      {true, false, 1, false, 0, 1, 0},
      {false, false, 0, true, 0, 0, 0},
  };
  for (const auto& c : steps) {
    WhenModal([c](QWidget* d) {
      Ctl<QCheckBox>(d, kIdcAxisToGridPass)->setChecked(c.toGridPass);
      Ctl<QCheckBox>(d, kIdcAxisToOrigin)->setChecked(c.toOrigin);
      Ctl<QComboBox>(d, kIdcAxisRange)->setCurrentIndex(c.range);
      if (c.accept) Ctl<QPushButton>(d, 1)->click();
      else static_cast<QDialog*>(d)->reject();
    });
    router.Send(kCmdAxisAngleSettings);
    EXPECT_EQ(saved.Grid_Axis, c.expectGridPass) << c.toGridPass << c.toOrigin << c.range;
    EXPECT_EQ(saved.Origin_Axis, c.expectOrigin) << c.toGridPass << c.toOrigin << c.range;
    EXPECT_EQ(saved.angle_180, c.expectRange) << c.toGridPass << c.toOrigin << c.range;
    // The session's copy is checked beside the profile's, because accepting has to update both at
    // once.
    EXPECT_EQ(used.bAxisLineToGridPass, c.expectGridPass);
    EXPECT_EQ(used.bAxisLineToOrigin, c.expectOrigin);
    EXPECT_EQ(used.nAxisLineRange, c.expectRange);
  }
  g_bSurveyConvention = 0;
}

TEST(SessionCommands, SelectionFilterDialogOkAndCancel) {
  Running r = Start("session-filter");
  ASSERT_NE(r.view, nullptr);
  CommandRouter& router = r.app->Router();
  SelectionSettings& sel = r.view->Session().settings.selection;
  const SelectionSettings saved = sel;
  // Selecting all figures first gives the cancel check a known mask, 258300, to compare with.
  router.Send(kCmdAllFigures);

  // Closing with the window (cancel) changes nothing.
  WhenModal([](QWidget* d) {
    Ctl<QPushButton>(d, kIdcSelNone)->click();
    Ctl<QCheckBox>(d, kIdcSelColour)->setChecked(true);
    static_cast<QDialog*>(d)->reject();
  });
  router.Send(kCmdSelectionFilter);
  EXPECT_EQ(sel.SelectableKinds, 258300);
  EXPECT_EQ(sel.AttrFilter, 0);
  EXPECT_EQ(sel.bAllFiguresFilter, 1);

  // No kind selected: the dialog stays open; lines and texts with the
  // colour filter then apply and uncheck "全図形選択".
  WhenModal([](QWidget* d) {
    auto* dlg = static_cast<QDialog*>(d);
    Ctl<QPushButton>(d, kIdcSelNone)->click();
    // OK with an empty selection must be refused, which the visible dialog shows. The same dialog
    // is then filled in and accepted.
    Ctl<QPushButton>(d, 1)->click();
    EXPECT_TRUE(dlg->isVisible());
    auto* list = Ctl<QListWidget>(d, kIdcSelKinds);
    // Rows are addressed by position, so the test depends on the list order: row 0 gives bit 4 and
    // row 4 gives bit 128, together 132.
    list->item(0)->setSelected(true);  // lines
    list->item(4)->setSelected(true);  // texts
    Ctl<QCheckBox>(d, kIdcSelColour)->setChecked(true);
    Ctl<QPushButton>(d, 1)->click();
  });
  router.Send(kCmdSelectionFilter);
  EXPECT_EQ(sel.SelectableKinds, 4 | 128);
  EXPECT_EQ(sel.AttrFilter, 1);
  EXPECT_EQ(sel.bAllFiguresFilter, 0);
  EXPECT_EQ(router.Query(kCmdAllFigures).checked, 0);

  // "文字ｻｲｽﾞ" then "全て選択" resets the radio and reselects every kind.
  WhenModal([](QWidget* d) {
    Ctl<QRadioButton>(d, kIdcSelTextSize)->click();
    EXPECT_FALSE(Ctl<QListWidget>(d, kIdcSelKinds)->isEnabled());
    Ctl<QPushButton>(d, kIdcSelAll)->click();
    EXPECT_TRUE(Ctl<QRadioButton>(d, kIdcSelRadioNone)->isChecked());
    // The previous step left the colour filter on with AttrFilter at 1, and it is unticked here so
    // that the final value is 0.
    Ctl<QCheckBox>(d, kIdcSelColour)->setChecked(false);
    Ctl<QPushButton>(d, 1)->click();
  });
  router.Send(kCmdSelectionFilter);
  EXPECT_EQ(sel.SelectableKinds, 258300);
  EXPECT_EQ(sel.AttrFilter, 0);
  EXPECT_EQ(router.Query(kCmdAllFigures).checked, 1);
  sel = saved;
}

TEST(SessionCommands, ZoomDialogOkAndCancel) {
  Running r = Start("session-zoom");
  ASSERT_NE(r.view, nullptr);
  CommandRouter& router = r.app->Router();
  r.view->RedrawBacking();
  // A copy taken after a redraw, used as the reference for both the cancelled and the accepted
  // zoom.
  const ViewWindow before = r.view->Session().memory.view;

  WhenModal([](QWidget* d) {
    Ctl<QSpinBox>(d, 1359)->setValue(400);
    static_cast<QDialog*>(d)->reject();
  });
  router.Send(33375);
  EXPECT_EQ(r.view->Session().memory.view.x1, before.x1);
  EXPECT_EQ(r.view->Session().memory.view.x2, before.x2);

  // 9 is refused with the range message; 200 halves the window's width.
  WhenModal([](QWidget* d) {
    auto* dlg = static_cast<CViewPerDlg*>(d);
    QString shown;
    // Routes the dialog's message into shown, so the refusal text can be compared.
    dlg->showMessage = [&shown](const QString& m) { shown = m; };
    EXPECT_FALSE(dlg->findChild<QLineEdit*>(QStringLiteral("1052"))->text().isEmpty());
    // QSpinBox::setValue clamps to the box's own range, so 9 and 10001 reach the OK check only
    // while that range is wider than the one the dialog accepts.
    Ctl<QSpinBox>(d, 1359)->setValue(9);
    Ctl<QPushButton>(d, 1)->click();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(shown, CViewPerDlg::RangeMessage());
    Ctl<QSpinBox>(d, 1359)->setValue(10001);
    Ctl<QPushButton>(d, 1)->click();
    EXPECT_TRUE(dlg->isVisible());
    Ctl<QSpinBox>(d, 1359)->setValue(200);
    Ctl<QPushButton>(d, 1)->click();
  });
  const int mag = r.view->Session().memory.magnification;
  ASSERT_GT(mag, 0);
  router.Send(33375);
  // The view window is read only after a redraw, as it was for the reference copy.
  r.view->RedrawBacking();
  EXPECT_EQ(r.view->Session().memory.magnification, 200);
  EXPECT_NE(r.view->Session().memory.view.x1, before.x1);
}

}  // namespace
}  // namespace tv::test
