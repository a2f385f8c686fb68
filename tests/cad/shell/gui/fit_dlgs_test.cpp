// The fitting settings dialogs offscreen: a refused box beeps, keeps the
// dialog open and gets the focus; the mouse check boxes disable their box;
// OK stores the settings.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "cad/engine/number_input.h"
#include "cad/shell/dialogs/fit_dlgs.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// Drives two settings dialogs through their numeric control ids. Ctl finds a child by the id
// written in decimal as its object name, so id and widget class must both match. The tests put
// text or checks into these controls, and PressOk clicks button 1 and reports whether the dialog
// closed as accepted. Refusals are counted in beeps through the refuseBeep hook set on a dialog,
// and stored values are read back from m_settings.
template <class W>
W* Ctl(QWidget* d, int id) {
  return d->findChild<W*>(QString::number(id));
}

class FitDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    ResetNumberTables();
    beeps = 0;
  }
  void TearDown() override { ResetNumberTables(); }
  static bool PressOk(QDialog& d) {
    // Shown first, because a dialog that was never visible would pass the isVisible half of the
    // result without having closed.
    d.show();
    Ctl<QAbstractButton>(&d, 1)->click();
    return d.result() == QDialog::Accepted && !d.isVisible();
  }
  int beeps = 0;
};

TEST_F(FitDialogs, Opt1) {
  FitSettings s;
  {
    COpt1SetDlg d(s, false);
    d.refuseBeep = [this] { ++beeps; };
    EXPECT_EQ(d.windowTitle(), QStringLiteral("建具平面･断面"));
    EXPECT_FALSE(Ctl<QComboBox>(&d, 1511)->isEnabled());  // plain symbols: no projections
    Ctl<QComboBox>(&d, 1219)->setEditText(QStringLiteral("2*450"));
    EXPECT_FALSE(PressOk(d));
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(d.isVisible());
    auto* inner = Ctl<QComboBox>(&d, 1219);
    // Either widget counts, since an editable combo box and its inner line edit can each be
    // reported as holding the focus.
    EXPECT_TRUE(d.focusWidget() == inner || d.focusWidget() == inner->lineEdit());
    // By mouse the box is disabled and not checked.
    Ctl<QCheckBox>(&d, 1509)->setChecked(true);
    EXPECT_FALSE(inner->isEnabled());
    Ctl<QComboBox>(&d, 1223)->setEditText(QStringLiteral("120"));
    // The disabled box no longer blocks OK: innerWidth keeps the value from s, while 120 reaches
    // distance.
    EXPECT_TRUE(PressOk(d));
    EXPECT_EQ(d.m_settings.innerByMouse, 1);
    EXPECT_DOUBLE_EQ(d.m_settings.innerWidth, s.innerWidth);
    EXPECT_DOUBLE_EQ(d.m_settings.distance, 120);
  }
  {
    COpt1SetDlg d(s, true);
    d.refuseBeep = [this] { ++beeps; };
    EXPECT_TRUE(Ctl<QComboBox>(&d, 1512)->isEnabled());
    Ctl<QComboBox>(&d, 1512)->setEditText(QStringLiteral("0"));
    EXPECT_FALSE(PressOk(d));
    d.reject();
  }
}

TEST_F(FitDialogs, Opt3) {
  FitSettings s;
  COpt3SetDlg d(s);
  d.refuseBeep = [this] { ++beeps; };
  EXPECT_TRUE(Ctl<QRadioButton>(&d, 1569)->isChecked());
  // Selects the mode stored as 2; box 1213 then has to hold a number, so abc is refused and 2000
  // passes.
  Ctl<QRadioButton>(&d, 1121)->setChecked(true);
  Ctl<QComboBox>(&d, 1213)->setEditText(QStringLiteral("abc"));
  EXPECT_FALSE(PressOk(d));
  EXPECT_EQ(beeps, 1);
  Ctl<QComboBox>(&d, 1213)->setEditText(QStringLiteral("2000"));
  EXPECT_TRUE(PressOk(d));
  EXPECT_EQ(d.m_settings.elevMode, 2);
  EXPECT_DOUBLE_EQ(d.m_settings.elevHeight, 2000);
}

}  // namespace
}  // namespace tv
