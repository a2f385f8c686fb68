// The sheet "寸法の設定" offscreen: unchecking 寸法図形にする disables the two
// boxes below it at once; a refused distance keeps the page 寸法値 in front;
// Cancel leaves the data as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include "cad/shell/dialogs/dim_settings_sheet.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// Runs the sheet and, once it shows, `act` on it.
bool RunWith(DimSettingsSheetData& data, const std::function<void(QDialog*)>& act) {
  // Queued before the sheet blocks and run by the sheet's own event loop. Nothing here closes the
  // sheet: `act` has to end it with a reject or with an accept that goes through, otherwise
  // RunDimSettingsSheet does not return.
  QTimer::singleShot(0, [act] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    act(dlg);
  });
  return RunDimSettingsSheet(data, nullptr);
}

TEST(DimSettingsSheetGui, MakeBoxEnablesTheTwoBelow) {
  test::TestApp();
  DimSettingsSheetData data;
  data.FromConfig(DimSettings{});
  // The first two start at the opposite of what is expected, and so does `labelKept`, so a step
  // that did not run cannot pass.
  bool lowerAfterUncheck = true, lowerAfterCheck = false, labelKept = false;
  const bool ok = RunWith(data, [&](QDialog* dlg) {
    auto* make = dlg->findChild<QCheckBox*>(QStringLiteral("make"));
    auto* label = dlg->findChild<QCheckBox*>(QStringLiteral("makeLabel"));
    auto* balloon = dlg->findChild<QCheckBox*>(QStringLiteral("makeBalloon"));
    make->click();
    lowerAfterUncheck = label->isEnabled() || balloon->isEnabled();
    // Being disabled must not clear the box: its check is kept for when the upper box is ticked
    // again.
    labelKept = label->isChecked();
    make->click();
    lowerAfterCheck = label->isEnabled() && balloon->isEnabled();
    // Leaves the box unchecked before Cancel. If Cancel wrote the boxes back, Make would come out
    // as 0 instead of 1.
    make->click();
    dlg->reject();
  });
  EXPECT_FALSE(ok);
  EXPECT_FALSE(lowerAfterUncheck);
  EXPECT_TRUE(labelKept);
  EXPECT_TRUE(lowerAfterCheck);
  EXPECT_EQ(data.line.Make, 1);  // cancelled: unchanged
}

TEST(DimSettingsSheetGui, RefusedDistanceKeepsItsPage) {
  test::TestApp();
  DimSettingsSheetData data;
  data.FromConfig(DimSettings{});
  int pageAfterRefusal = -1, pageAfterFix = -1;
  bool visibleAfterOk = false;
  const bool ok = RunWith(data, [&](QDialog* dlg) {
    auto* tabs = dlg->findChild<QTabWidget*>();
    auto* gap = dlg->findChild<QLineEdit*>(QStringLiteral("gap"));
    tabs->setCurrentIndex(1);
    // setText stores the text without a check; the refusal comes when the page is left.
    gap->setText(QStringLiteral("100"));
    tabs->setCurrentIndex(2);
    // Read at once: the sheet has to return to page 1 while the change to page 2 is still being
    // handled.
    pageAfterRefusal = tabs->currentIndex();
    // Within one thread the slot runs directly, so the visibility read next already shows the
    // outcome. The value 100 is still in the box, and OK must be refused as the page change was.
    QMetaObject::invokeMethod(dlg, "accept");
    visibleAfterOk = dlg->isVisible();
    // With 0 in the box both the page change and the second accept go through, and that accept
    // also ends the event loop.
    gap->setText(QStringLiteral("0"));
    tabs->setCurrentIndex(2);
    pageAfterFix = tabs->currentIndex();
    QMetaObject::invokeMethod(dlg, "accept");
  });
  EXPECT_EQ(pageAfterRefusal, 1);
  EXPECT_TRUE(visibleAfterOk);
  EXPECT_EQ(pageAfterFix, 2);
  EXPECT_TRUE(ok);
  EXPECT_EQ(data.val.gapValue, 0);
}

}  // namespace
}  // namespace tv
