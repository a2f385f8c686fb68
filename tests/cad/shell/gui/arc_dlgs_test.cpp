// The arc radius dialog 490 offscreen: a refused radius beeps, keeps the
// focus and the dialog open; Cancel leaves the data; the half box shows
// only when asked for; a value from the keypad is taken at once.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "cad/engine/number_input.h"
#include "cad/shell/dialogs/arc_dlgs.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// The keypad hook and the number tables are global, so what one test leaves there would reach the
// next; both ends of the fixture put them back.
class Arc4Dialog : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    ResetNumberTables();
  }
  void TearDown() override {
    g_OpenKeypadForItem = nullptr;
    ResetNumberTables();
  }
  // Controls carry their numeric id as object name. findChild gives null for an unknown id, so a
  // mistyped id crashes here instead of failing an expectation.
  static void Click(QWidget* d, int id) {
    d->findChild<QAbstractButton*>(QString::number(id))->click();
  }
  int beeps = 0;
};

TEST_F(Arc4Dialog, RefusedRadiusBeepsAndKeepsTheFocus) {
  for (const char* bad : {"0", "-3", "1000000", "abc", ""}) {
    CArc4DlgData data;
    data.radius = 5;
    CArc4Dlg d(data);
    d.refuseBeep = [this] { ++beeps; };
    d.show();
    d.RadiusCombo()->setEditText(QString::fromLatin1(bad));
    // The count runs on over all five texts, so each pass compares with the count just before its
    // OK.
    const int before = beeps;
    Click(&d, 1);
    EXPECT_EQ(beeps, before + 1) << bad;
    EXPECT_TRUE(d.isVisible()) << bad;
    EXPECT_EQ(data.radius, 5);
    QWidget* focus = d.focusWidget();
    // An editable combo may pass its focus to its inner line edit, so either widget counts as the
    // radius field.
    EXPECT_TRUE(focus == d.RadiusCombo() || focus == d.RadiusCombo()->lineEdit()) << bad;
    d.reject();
  }
}

TEST_F(Arc4Dialog, OkTakesTheRadiusAndTheHalfBoxCancelNothing) {
  CArc4DlgData data;
  data.radius = 5;
  data.showHalf = true;
  data.half = true;  // cleared when the dialog is made
  {
    CArc4Dlg d(data);
    d.show();
    EXPECT_EQ(d.RadiusCombo()->currentText(), "5");
    EXPECT_TRUE(d.HalfCheck()->isVisible());
    EXPECT_FALSE(d.HalfCheck()->isChecked());
    d.RadiusCombo()->setEditText("12.5");
    d.HalfCheck()->setChecked(true);
    Click(&d, 2);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(data.radius, 5);
    EXPECT_FALSE(data.half);
  }
  {
    // Built on the same data after Cancel: the radius goes from 5 to 12.5 here, so the change can
    // come from this OK alone.
    CArc4Dlg d(data);
    d.show();
    d.RadiusCombo()->setEditText("12.5");
    d.HalfCheck()->setChecked(true);
    Click(&d, 1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(data.radius, 12.5);
    EXPECT_TRUE(data.half);
  }
  data.showHalf = false;
  CArc4Dlg d(data);
  d.show();
  EXPECT_FALSE(d.HalfCheck()->isVisible());
  d.reject();
}

TEST_F(Arc4Dialog, AValueFromTheKeypadIsTakenAtOnce) {
  // Takes the keypad's place: it writes the value and returns true, on which the dialog accepts
  // itself without a click on OK.
  g_OpenKeypadForItem = [](QLineEdit* edit, QDialog*, QAbstractButton*) {
    edit->setText("7");
    return true;
  };
  CArc4DlgData data;
  data.radius = 5;
  CArc4Dlg d(data);
  d.show();
  Click(&d, 1265);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(data.radius, 7);
}

}  // namespace
}  // namespace tv
