// The grid's dialogs offscreen: a bad interval or angle beeps and keeps the
// dialog open with the data unchanged, OK applies, Cancel changes nothing;
// the paper division fills the intervals; the range buttons close with OK.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "cad/engine/axis_angle.h"
#include "cad/engine/number_input.h"
#include "cad/shell/dialogs/grid_dlg.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// Looks a control up by its numeric id, which the dialogs store as the decimal object name.
// findChild returns null when the id or the type W doesn't match, and the helpers below
// dereference the result unchecked, so a wrong id crashes the test.
template <class W>
W* Ctl(QWidget* d, int id) {
  return d->findChild<W*>(QString::number(id));
}

// Replaces only the edit text, as typing would, so the combo must be editable and the text need
// not be in its list.
void SetCombo(QWidget* d, int id, const QString& t) { Ctl<QComboBox>(d, id)->setEditText(t); }
QString Combo(QWidget* d, int id) { return Ctl<QComboBox>(d, id)->currentText(); }
void Click(QWidget* d, int id) { Ctl<QAbstractButton>(d, id)->click(); }

class GridDialogs : public ::testing::Test {
 protected:
  // The number tables are reset before and after each test, so input remembered by one can't reach
  // the next.
  void SetUp() override {
    test::TestApp();
    ResetNumberTables();
    g_bSurveyConvention = 0;
  }
  void TearDown() override { ResetNumberTables(); }
  // Starting values differ from what the tests enter, so an unwanted write shows up.
  static CGridDlgData Data() {
    CGridDlgData d;
    d.xText = "20";
    d.yText = "10";
    d.angleText = "0";
    d.realSize = 0;
    d.displayScale = 50;
    return d;
  }
  int beeps = 0;
};

TEST_F(GridDialogs, BadValueBeepsAndKeepsTheDialogOpen) {
  const struct {
    const char *x, *y, *angle;
    // Otherwise the id of the field that must receive the focus.
    int focus;  // 0: accepted
  } cases[] = {{"0", "10", "0", kIdcGridX},      {"-3", "10", "0", kIdcGridX},
               {"nan", "10", "0", kIdcGridX},    {"5", "", "0", kIdcGridY},
               {"5", "10", "90", kIdcGridAngle}, {"5", "7.5", "-45", 0}};
  for (const auto& c : cases) {
    CGridDlgData data = Data();
    CGridDlg d(data);
    d.refuseBeep = [this] { ++beeps; };
    d.show();
    SetCombo(&d, kIdcGridX, QString::fromLatin1(c.x));
    SetCombo(&d, kIdcGridY, QString::fromLatin1(c.y));
    SetCombo(&d, kIdcGridAngle, QString::fromLatin1(c.angle));
    // Chosen in refused cases too: display must then stay 0, which shows that even valid input is
    // not stored when another field is bad.
    Ctl<QRadioButton>(&d, kIdcGridLines)->setChecked(true);
    // The counter runs on across the cases, so each one compares with its own starting count.
    const int before = beeps;
    Click(&d, 1);
    if (c.focus == 0) {
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_FALSE(d.isVisible());
      EXPECT_EQ(data.x, 5);
      EXPECT_EQ(data.y, 7.5);
      EXPECT_EQ(data.angle, -45);
      EXPECT_EQ(data.display, 1);
      EXPECT_EQ(beeps, before);
      continue;
    }
    EXPECT_EQ(beeps, before + 1) << c.x << " " << c.y << " " << c.angle;
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(data.xText, "20");
    EXPECT_EQ(data.display, 0);
    auto* field = Ctl<QComboBox>(&d, c.focus);
    // An editable combo may pass the focus to its inner line edit, so either counts.
    EXPECT_TRUE(d.focusWidget() == field || d.focusWidget() == field->lineEdit()) << c.focus;
    d.reject();
  }
}

TEST_F(GridDialogs, CancelChangesNothing) {
  CGridDlgData data = Data();
  data.shown = 1;
  CGridDlg d(data);
  d.show();
  SetCombo(&d, kIdcGridX, QStringLiteral("33"));
  Ctl<QCheckBox>(&d, kIdcGridShown)->setChecked(false);
  Click(&d, 2);
  // Rejected is also the result of a dialog never closed; the data checks below carry the proof.
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_EQ(data.xText, "20");
  EXPECT_EQ(data.shown, 1);
}

TEST_F(GridDialogs, DivisionFillsTheIntervals) {
  CGridDlgData data = Data();
  // Angle, whole paper and real size all start opposite to what the division must leave behind.
  data.angleText = "30";
  data.wholePaper = 0;
  data.realSize = 1;
  CGridDlg d(data);
  // Stands in for the nested dialog: returns 1 as OK, with 4 by 3 divisions.
  d.runDivide = [](int* nx, int* ny) {
    *nx = 4;
    *ny = 3;
    return 1;
  };
  d.show();
  Click(&d, kIdcGridDivide);
  EXPECT_EQ(Combo(&d, kIdcGridX), "105");
  EXPECT_EQ(Combo(&d, kIdcGridY), "99");
  EXPECT_EQ(Combo(&d, kIdcGridAngle), "0");
  EXPECT_FALSE(Ctl<QCheckBox>(&d, kIdcGridRealSize)->isChecked());
  EXPECT_TRUE(Ctl<QCheckBox>(&d, kIdcGridWhole)->isChecked());
  // "実寸値(S)" multiplies by the display scale.
  Ctl<QCheckBox>(&d, kIdcGridRealSize)->setChecked(true);
  // 105 * 50 = 5250.
  EXPECT_EQ(Combo(&d, kIdcGridX), "5250");
  d.reject();
}

TEST_F(GridDialogs, DivideDialogRefusesCountsOutOfRange) {
  const struct {
    const char *x, *y;
    bool ok;
  } cases[] = {{"4", "3", true}, {"0", "3", false}, {"4", "1001", false}, {"", "3", false}};
  for (const auto& c : cases) {
    CGridDivideDlg d;
    d.refuseBeep = [this] { ++beeps; };
    EXPECT_EQ(Ctl<QSpinBox>(&d, kIdcGridDivX)->value(), 2);
    d.show();
    // Text goes in through the line edit because setValue would clamp 1001 to the spin box range
    // and can't express an empty field.
    Ctl<QSpinBox>(&d, kIdcGridDivX)->findChild<QLineEdit*>()->setText(QString::fromLatin1(c.x));
    Ctl<QSpinBox>(&d, kIdcGridDivY)->findChild<QLineEdit*>()->setText(QString::fromLatin1(c.y));
    const int before = beeps;
    Click(&d, 1);
    EXPECT_EQ(d.result() == QDialog::Accepted, c.ok) << c.x << " " << c.y;
    EXPECT_EQ(beeps, before + (c.ok ? 0 : 1));
    if (c.ok) {
      EXPECT_EQ(d.m_nX, 4);
      EXPECT_EQ(d.m_nY, 3);
    } else {
      EXPECT_TRUE(d.isVisible());
      d.reject();
    }
  }
}

TEST_F(GridDialogs, RangeButtonsCloseWithOk) {
  // The first entry spells out std::pair so that the bare braces after it take the same type.
  for (auto [id, mode] :
       {std::pair{kIdcGridArea, 10}, {kIdcGridPass, 20}, {kIdcGridLineAngle, 30}}) {
    CGridDlgData data = Data();
    CGridDlg d(data);
    d.show();
    // No OK click follows: the range button itself must accept the dialog and store its mode.
    Click(&d, id);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(data.rangeMode, mode);
  }
}

}  // namespace
}  // namespace tv
