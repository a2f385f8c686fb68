// The circle-change dialogs 489 and 641 offscreen: a refused field beeps
// and keeps the focus with nothing stored, the full box and the angle
// fields exclude each other, OK stores, Cancel changes nothing.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <string>

#include "cad/engine/number_input.h"
#include "cad/shell/dialogs/circle_dlgs.h"
#include "cad/shell/dialogs/param_dlgs.h"
#include "gui_test_util.h"

namespace tv {
namespace {

QComboBox* Combo(QWidget* d, int id) { return d->findChild<QComboBox*>(QString::number(id)); }

// Id 1 is OK and id 2 is Cancel in these dialogs.
void Press(QWidget* d, int id) { d->findChild<QAbstractButton*>(QString::number(id))->click(); }

class CircleDialogs : public ::testing::Test {
 protected:
  // The number tables are shared beyond one dialog, so they are reset before and after each test
  // to keep entries from reaching the next one.
  void SetUp() override {
    test::TestApp();
    ResetNumberTables();
    beeps = 0;
  }
  void TearDown() override { ResetNumberTables(); }
  int beeps = 0;
};

// In each row, refused is the id of the field that must stop OK, or 0 when the input is accepted.
// The rows mark the limits: radius 0 and 1000000 fail, a start of 360 or -360 fails while -359
// passes, and a sweep of 0 or 360 fails while 359 passes.
TEST_F(CircleDialogs, CircleRefusedFieldBeepsKeepsFocusAndStoresNothing) {
  const struct {
    const char* r;
    const char* start;
    const char* sweep;
    int refused;
  } cases[] = {{"0", "10", "90", 1227},   {"1000000", "10", "90", 1227}, {"5", "360", "90", 1230},
               {"5", "-360", "90", 1230}, {"5", "10", "360", 1231},      {"5", "10", "0", 1231},
               {"5", "-359", "359", 0}};
  for (const auto& c : cases) {
    // The starting values 1, 2 and 3 differ from every input in the table, so a partial store
    // would show up. The dialog writes its result back into this object.
    CCircleEditDlgData data;
    data.radius = 1;
    data.start = 2;
    data.sweep = 3;
    CCircleEditDlg d(data);
    d.refuseBeep = [this] { ++beeps; };
    d.show();
    Combo(&d, 1227)->setEditText(QString::fromLatin1(c.r));
    Combo(&d, 1230)->setEditText(QString::fromLatin1(c.start));
    Combo(&d, 1231)->setEditText(QString::fromLatin1(c.sweep));
    // The beep counter runs on through all rows, so each row compares with its own starting count.
    const int before = beeps;
    Press(&d, 1);
    if (!c.refused) {
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_EQ(data.radius, 5);
      EXPECT_EQ(data.start, -359);
      EXPECT_EQ(data.sweep, 359);
      continue;
    }
    EXPECT_EQ(beeps, before + 1) << c.r << " " << c.start << " " << c.sweep;
    EXPECT_TRUE(d.isVisible());
    QComboBox* field = Combo(&d, c.refused);
    // An editable combo box may hold the focus itself or pass it to its inner line edit; both
    // count as the refused field.
    EXPECT_TRUE(d.focusWidget() == field || d.focusWidget() == field->lineEdit()) << c.refused;
    EXPECT_EQ(data.radius, 1);
    EXPECT_EQ(data.start, 2);
    EXPECT_EQ(data.sweep, 3);
    d.reject();
  }
}

// The exclusion works in both directions and at once, before OK: typing 45 as the sweep unticks
// the box, and ticking it again empties both angles.
TEST_F(CircleDialogs, FullBoxEmptiesTheAnglesAndAnAngleUnticksIt) {
  CCircleEditDlgData data;
  data.radius = 5;
  data.full = true;
  CCircleEditDlg d(data);
  EXPECT_TRUE(d.FullCheck()->isChecked());
  EXPECT_TRUE(Combo(&d, 1230)->currentText().isEmpty());
  EXPECT_TRUE(Combo(&d, 1231)->currentText().isEmpty());
  Combo(&d, 1231)->setEditText(QStringLiteral("45"));
  EXPECT_FALSE(d.FullCheck()->isChecked());
  Combo(&d, 1230)->setEditText(QStringLiteral("10"));
  d.FullCheck()->setChecked(true);
  EXPECT_TRUE(Combo(&d, 1230)->currentText().isEmpty());
  EXPECT_TRUE(Combo(&d, 1231)->currentText().isEmpty());
  d.show();
  // With the box ticked the empty angle fields must not be refused, although a sweep of 0 is
  // refused when it is off.
  Press(&d, 1);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(data.full);
}

TEST_F(CircleDialogs, CancelChangesNothing) {
  CCircleEditDlgData data;
  data.radius = 5;
  data.start = 30;
  data.sweep = 90;
  CCircleEditDlg d(data);
  EXPECT_EQ(Combo(&d, 1230)->currentText(), QStringLiteral("30"));
  // The edit makes the check meaningful: 8 is a valid radius that OK would store, yet after Cancel
  // the data still holds 5.
  Combo(&d, 1227)->setEditText(QStringLiteral("8"));
  d.show();
  Press(&d, 2);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(data.radius, 5);
  EXPECT_EQ(data.sweep, 90);
  EXPECT_FALSE(data.full);

  // The ellipse dialog follows the same rule: x is edited from 10 to 20 and stays 10 after Cancel.
  CEllipseEditDlgData e;
  e.x = 10;
  e.y = 5;
  CEllipseEditDlg ed(e);
  Combo(&ed, 1212)->setEditText(QStringLiteral("20"));
  ed.show();
  Press(&ed, 2);
  EXPECT_EQ(e.x, 10);
}

TEST_F(CircleDialogs, EllipseRefusedFieldBeepsAndKeepsFocus) {
  // Each refused row breaks exactly one field, so the field that gets the focus is unambiguous.
  // The last row, with 0 in refused, is the accepted one.
  const struct {
    const char* x;
    const char* y;
    const char* angle;
    const char* sweep;
    int refused;
  } cases[] = {{"0", "5", "0", "90", 1212},
               {"10", "1000000", "0", "90", 1213},
               {"10", "5", "360", "90", 1214},
               {"10", "5", "0", "360", 1231},
               {"10", "5", "30", "90", 0}};
  for (const auto& c : cases) {
    CEllipseEditDlgData data;
    data.x = 1;
    CEllipseEditDlg d(data);
    d.refuseBeep = [this] { ++beeps; };
    d.show();
    Combo(&d, 1212)->setEditText(QString::fromLatin1(c.x));
    Combo(&d, 1213)->setEditText(QString::fromLatin1(c.y));
    Combo(&d, 1214)->setEditText(QString::fromLatin1(c.angle));
    // The start angle is fixed at a valid 0 so that it can never be the field that refuses.
    Combo(&d, 1230)->setEditText(QStringLiteral("0"));
    Combo(&d, 1231)->setEditText(QString::fromLatin1(c.sweep));
    const int before = beeps;
    Press(&d, 1);
    if (!c.refused) {
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_EQ(data.x, 10);
      EXPECT_EQ(data.angle, 30);
      EXPECT_EQ(data.sweep, 90);
      continue;
    }
    EXPECT_EQ(beeps, before + 1) << c.refused;
    EXPECT_TRUE(d.isVisible());
    QComboBox* field = Combo(&d, c.refused);
    EXPECT_TRUE(d.focusWidget() == field || d.focusWidget() == field->lineEdit()) << c.refused;
    // In the later refused rows x is a valid 10, yet data.x is still 1: the fields are stored
    // together or not at all.
    EXPECT_EQ(data.x, 1);
    d.reject();
  }
}

}  // namespace
}  // namespace tv
