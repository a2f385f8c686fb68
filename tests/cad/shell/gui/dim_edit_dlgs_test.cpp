// The attribute dialogs "寸法図形の属性" offscreen: the terminator combos
// show arrow pictures (the inward set for 内向き), a user-shape kind shows
// no factor, なし empties the kind and factor, the keypad serves the number
// box focused last, the text boxes open and close the input method, and the
// value box offers the typed history.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>

#include "cad/annotation/text_entry.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/shell/dialogs/dim_edit_dlgs.h"
#include "cad/shell/dialogs/dim_settings_sheet.h"
#include "cad/shell/widgets/dialog_base.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// Queues `act` before the modal dialog blocks: the zero-delay timer fires inside the dialog's own
// event loop, where the dialog is the active modal widget. After `act` the dialog is rejected,
// which ends that loop, so what a test wants from the widgets must be copied into its own locals
// within `act`.
bool RunWith(DimEditData& data, const DimSettings& dims, const std::function<void(QDialog*)>& act) {
  QTimer::singleShot(0, [act] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    act(dlg);
    dlg->reject();
  });
  std::vector<std::string> history{"W="};
  return RunDimEditDialog(data, history, nullptr, dims);
}

// A linear dimension with both ends, a value and extension lines.
DimEditData Linear(int kind) {
  DimEditData d;
  d.figKind = FIG_DIM;
  d.dimKind = DIM_LINEAR;
  d.hasEndsPage = true;
  d.hasValuePage = true;
  d.hasExtPage = true;
  // Both ends get the same values, so a test may look at the controls of end 0 alone. The factor
  // 0.5 gives the factor box a text to show when the kind takes a factor.
  for (int i = 0; i < 2; ++i) {
    d.endEnabled[i] = d.runOnEnabled[i] = true;
    d.dir[i] = kDimEditDirOut;
    d.kind[i] = kind;
    d.factor[i] = 0.5;
    d.endGiven[i] = true;
    d.extDisplay[i] = kDimExtShown;
  }
  d.textKind = 1;
  d.valueText = "30";
  // Differs from valueText "30" on purpose of the last check: the value box must list exactly this
  // one item, not the current value.
  d.typedItems = {"typed"};
  return d;
}

// Renders one item's icon to pixels so that two states can be compared. The returned image is a
// value of its own and keeps the old picture when the combo later gets new icons.
QImage IconImage(QComboBox* c, int i) { return c->itemIcon(i).pixmap(48, 16).toImage(); }

// Dimension settings with the arrowhead mode of page 矢印.
struct DimEditArrowMode {
  DimSettings dims;
  // Sets just the one field that the tests vary; the other settings keep their defaults.
  explicit DimEditArrowMode(int mode) { dims.LengthAngleMode = mode; }
};

TEST(DimEditDialogGui, ArrowPicturesAndTheInwardSet) {
  test::TestApp();
  DimEditArrowMode mode(0);
  DimEditData data = Linear(2);
  int items = 0;
  // `allDrawn` is and-ed over the items and would stay true for an empty combo, which is why the
  // item count has its own check. `inwardDiffers` starts at false, so it fails if the step never
  // ran.
  bool allDrawn = true, inwardDiffers = false;
  RunWith(data, mode.dims, [&](QDialog* dlg) {
    auto* kind = dlg->findChild<QComboBox*>(QStringLiteral("kind0"));
    auto* dir = dlg->findChild<QComboBox*>(QStringLiteral("dir0"));
    items = kind->count();
    for (int i = 0; i < items; ++i) allDrawn = allDrawn && !kind->itemIcon(i).isNull();
    // The list starts at kind 1, so index 1 is kind 2, the kind the data was made with. The
    // picture must be taken before the direction changes.
    const QImage out = IconImage(kind, 1);
    dir->setCurrentIndex(kDimEditDirIn);
    // Read straight after setCurrentIndex, with no event loop turn between, so the pictures have
    // to be swapped while the direction's change signal is handled.
    inwardDiffers = IconImage(kind, 1) != out;
  });
  EXPECT_EQ(items, 11) << "kinds 1-11, no empty item";
  EXPECT_TRUE(allDrawn);
  EXPECT_TRUE(inwardDiffers);
}

TEST(DimEditDialogGui, FactorBoxFollowsTheKindAndTheUserShape) {
  test::TestApp();
  struct Case {
    int mode, kind;
    bool shown;
  };
  // The factor depends on mode and kind together: kind 2 has a factor in mode 0 but none in mode
  // 1, while kind 6 has one in mode 1 too.
  for (const Case& c : {Case{0, 2, true}, Case{1, 2, false}, Case{1, 6, true}}) {
    DimEditArrowMode mode(c.mode);
    DimEditData data = Linear(c.kind);
    // Starts at the opposite of the expected value, so the check fails if the step in the dialog
    // never ran.
    bool enabled = !c.shown;
    QString text = QStringLiteral("?");
    bool afterNoneEmpty = false, afterNoneKindOff = false;
    bool userAfterPick = true;
    RunWith(data, mode.dims, [&](QDialog* dlg) {
      auto* factor = dlg->findChild<QLineEdit*>(QStringLiteral("factor0"));
      auto* kind = dlg->findChild<QComboBox*>(QStringLiteral("kind0"));
      auto* dir = dlg->findChild<QComboBox*>(QStringLiteral("dir0"));
      enabled = factor->isEnabled();
      text = factor->text();
      // With no empty item in front, kind n sits at index n - 1, so kind 3 is index 2. In mode 1
      // this must turn the factor box off even when the dialog opened on kind 6, where it was on.
      kind->setCurrentIndex(3 - 1);  // kind 3
      userAfterPick = factor->isEnabled();
      // Comes last because it clears the kind as well: the combo then has no current item (index
      // -1) and is disabled, so nothing more could be learnt from picking kinds.
      dir->setCurrentIndex(kDimEditDirNone);
      afterNoneEmpty = factor->text().isEmpty() && !factor->isEnabled() && kind->currentIndex() < 0;
      afterNoneKindOff = !kind->isEnabled();
    });
    EXPECT_EQ(enabled, c.shown) << c.mode << ' ' << c.kind;
    EXPECT_EQ(text.isEmpty(), !c.shown) << c.mode << ' ' << c.kind;
    EXPECT_EQ(userAfterPick, c.mode == 0) << "kind 3 is a user-shape kind in mode 1";
    EXPECT_TRUE(afterNoneEmpty);
    EXPECT_TRUE(afterNoneKindOff);
  }
}

TEST(DimEditDialogGui, KeypadServesTheLastFocusedNumberBox) {
  test::TestApp();
  QLineEdit* served = nullptr;
  // The hook is global and the replacement refers to locals of this test, so the old value has to
  // be back before the test ends.
  const auto saved = g_OpenKeypadForItem;
  g_OpenKeypadForItem = [&](QLineEdit* e, QDialog*, QAbstractButton*) {
    served = e;
    return false;
  };
  DimEditData data = Linear(1);
  // Once RunWith has returned, these pointers serve for comparing addresses and are not followed,
  // since the boxes belong to the dialog.
  QLineEdit* distance = nullptr;
  QLineEdit* runOn = nullptr;
  QLineEdit* servedFirst = nullptr;
  RunWith(data, DimSettings{}, [&](QDialog* dlg) {
    // Qt gives the keyboard focus to a widget only in the active window, so without this the
    // setFocus calls below might send no focus event.
    dlg->activateWindow();
    auto* tabs = dlg->findChild<QTabWidget*>();
    // The boxes can take the focus only while their page is in front.
    tabs->setCurrentIndex(1);
    distance = dlg->findChild<QLineEdit*>(QStringLiteral("distance"));
    runOn = dlg->findChild<QLineEdit*>(QStringLiteral("runOn0"));
    auto* keypad = dlg->findChild<QPushButton*>(QStringLiteral("keypad"));
    distance->setFocus();
    // Lets pending focus events arrive before the keypad is pressed. click() itself does not move
    // the focus, so the box focused here is still the last one.
    QApplication::processEvents();
    keypad->click();
    // Kept apart because the second click overwrites `served`.
    servedFirst = served;
    runOn->setFocus();
    QApplication::processEvents();
    keypad->click();
  });
  g_OpenKeypadForItem = saved;
  EXPECT_EQ(servedFirst, distance);
  EXPECT_EQ(served, runOn);
}

// Counts the input method's openings and closings.
struct FakeIme : TextImeWindow {
  bool open = false;
  int opened = 0, closed = 0;
  bool IsOpen() const override { return open; }
  // Counts calls, not changes: closing an already closed input method still adds to `closed`. The
  // test therefore asks for at least one closing rather than exactly one.
  void SetOpen(bool o) override {
    open = o;
    (o ? opened : closed)++;
  }
};

TEST(DimEditDialogGui, TextBoxesOpenAndCloseTheInputMethodAndOfferTheTypedHistory) {
  test::TestApp();
  FakeIme ime;
  // A copy of the whole shared environment. It is put back at the end because mainIme points to
  // the local `ime`.
  const TextEntryEnv saved = TextEntry();
  TextEntry().mainIme = &ime;
  // The last text entry left the input method open.
  ime.open = true;
  // Makes the open state the remembered one, which the text boxes then bring back. The counters
  // are cleared afterwards so that they show the dialog's calls alone.
  ImeSaveAndClose();
  ime.opened = ime.closed = 0;
  DimEditData data = Linear(1);
  int openedOnText = 0, closedOnLeave = 0;
  QStringList offered;
  RunWith(data, DimSettings{}, [&](QDialog* dlg) {
    dlg->activateWindow();
    auto* tabs = dlg->findChild<QTabWidget*>();
    tabs->setCurrentIndex(1);
    auto* prefix = dlg->findChild<QComboBox*>(QStringLiteral("prefix"));
    auto* value = dlg->findChild<QComboBox*>(QStringLiteral("valueText"));
    auto* distance = dlg->findChild<QLineEdit*>(QStringLiteral("distance"));
    for (int i = 0; i < value->count(); ++i) offered << value->itemText(i);
    prefix->setFocus();
    QApplication::processEvents();
    // Taken between the two focus changes, so it counts what entering the text box did and nothing
    // that leaving it does.
    openedOnText = ime.opened;
    distance->setFocus();
    QApplication::processEvents();
    closedOnLeave = ime.closed;
  });
  ime.open = false;
  // Run again with the fake closed, so that the open state set up above is not carried into later
  // tests. It has to come before the environment is restored, while mainIme still points to the
  // fake.
  ImeSaveAndClose();
  TextEntry() = saved;
  EXPECT_EQ(openedOnText, 1);
  EXPECT_GE(closedOnLeave, 1);
  EXPECT_FALSE(ime.open);
  EXPECT_EQ(offered, QStringList{QStringLiteral("typed")});
}

TEST(DimToleranceDialogGui, OpensBesideTheClickedPointInsideTheView) {
  test::TestApp();
  QWidget view;
  view.resize(600, 400);
  view.move(50, 60);
  view.show();
  QApplication::processEvents();
  // Built in screen coordinates, because the dialog's frameGeometry is in screen coordinates too.
  const QRect area(view.mapToGlobal(QPoint(0, 0)), view.size());
  struct Case {
    QPoint at;
    bool clampedRight, clampedBottom;
  };
  // The view is 600 by 400. A click at (100, 80) puts the frame's corner at (105, 85) from the
  // view's corner. A click at (598, 398) would give (603, 403), outside the view, so the frame is
  // pushed back until its right and bottom edges meet the view's.
  for (const Case& c : {Case{{100, 80}, false, false}, Case{{598, 398}, true, true}}) {
    QRect placed;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      // Has to be read while the dialog is still open, before the reject below.
      placed = dlg->frameGeometry();
      dlg->reject();
    });
    DimToleranceDlgData data;
    EXPECT_FALSE(RunDimToleranceDialogAt(data, nullptr, &view, c.at));
    // QRect::right() is left + width - 1, for the frame as for the view, so equal values mean that
    // the last pixel columns coincide.
    if (c.clampedRight) EXPECT_EQ(placed.right(), area.right());
    else EXPECT_EQ(placed.left(), area.left() + c.at.x() + 5);
    if (c.clampedBottom) EXPECT_EQ(placed.bottom(), area.bottom());
    else EXPECT_EQ(placed.top(), area.top() + c.at.y() + 5);
  }
}

}  // namespace
}  // namespace tv
