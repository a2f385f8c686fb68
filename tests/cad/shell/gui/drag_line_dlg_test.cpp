// The pitch dialog of the option bar's "ﾋﾟｯﾁ" button: its OK rule as a
// table, and the dialog offscreen (a bad value beeps and keeps it open, OK
// applies, Cancel changes nothing); its "設定" button and 689.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>

#include <vector>

#include "cad/engine/number_input.h"
#include "cad/shell/dialogs/drag_line_dlg.h"
#include "gui_test_util.h"
#include "platform/cp932.h"

namespace tv {
namespace {

// The results in the table: 0 is accepted, 1 means the angle was refused and 2 the length. The
// angle is judged first, and with `noLength` the length text is not looked at: "x" passes and
// gives 0.
TEST(DragLinePitch, OkRule) {
  struct Case {
    const char* angle;
    // -1 stands for no check; the angle then comes from the text. With a check the text may be
    // empty: kPitchHorz gives -180 and kPitchHorzVert gives 90.
    int check;
    bool noLength;
    const char* length;
    int result;
    double wantAngle, wantLength;
  };
  const Case cases[] = {
      {"45", -1, false, "10", 0, 45, 10},
      {"95", -1, false, "10", 1, 0, 0},  // above 90
      {"abc", -1, true, "", 1, 0, 0},
      {"", kPitchHorz, true, "", 0, -180, 0},
      {"", kPitchHorzVert, false, "-5", 0, 90, -5},
      {"", kPitchVert, false, "1000000", 2, 0, 0},
      {"30:30", -1, true, "x", 0, 30.5, 0},
      {"0", -1, false, "", 2, 0, 0},
  };
  for (const Case& c : cases) {
    // Starts at -1, a value that no accepted row expects, so a result that was not written shows
    // up. "30:30" is read as degrees and minutes: 30 + 30/60 = 30.5.
    DragLinePitch p{-1, -1};
    EXPECT_EQ(CheckDragLinePitch(c.angle, c.check, c.noLength, c.length, &p), c.result) << c.angle;
    if (c.result == 0) {
      EXPECT_DOUBLE_EQ(p.angle, c.wantAngle) << c.angle;
      EXPECT_DOUBLE_EQ(p.length, c.wantLength) << c.angle;
    }
  }
  // The way back from a stored angle to its check; an angle without a check of its own, such as
  // 12, gives -1.
  EXPECT_EQ(DragLineAngleCheckOf(-180), kPitchHorz);
  EXPECT_EQ(DragLineAngleCheckOf(12), -1);
}

TEST(DragLineDlg, OkCancelAndRefusal) {
  test::TestApp();
  ResetNumberTables();
  int beeps = 0;
  {
    // The length comes first, then the angle. Length 0 ticks the no-length check and angle 90
    // ticks kPitchHorzVert.
    CDragLineDlg d(0, 90, nullptr);
    d.refuseBeep = [&beeps] { ++beeps; };
    EXPECT_TRUE(d.NoLengthCheck()->isChecked());
    EXPECT_TRUE(d.AngleCheck(kPitchHorzVert)->isChecked());
    d.AngleCombo()->setEditText(QStringLiteral("95"));
    EXPECT_FALSE(d.AngleCheck(kPitchHorzVert)->isChecked());  // typing clears the checks
    // 95 is above 90, so accept() returns with the dialog unfinished: one beep, no Accepted result
    // and the member still at 90.
    d.accept();
    EXPECT_EQ(beeps, 1);
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.m_dAngle, 90);
    // Works in the other direction from typing: ticking a check empties the angle text, so the
    // check supplies the angle on OK, here -180.
    d.AngleCheck(kPitchHorz)->setChecked(true);
    EXPECT_TRUE(d.AngleCombo()->currentText().isEmpty());
    // Typing a length unticks the no-length check; otherwise OK would take the length as 0.
    d.LengthCombo()->setEditText(QStringLiteral("2.5"));
    EXPECT_FALSE(d.NoLengthCheck()->isChecked());
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.m_dAngle, -180);
    EXPECT_EQ(d.m_dPitch, 2.5);
  }
  {
    CDragLineDlg d(3, 30, nullptr);
    d.refuseBeep = [&beeps] { ++beeps; };
    d.LengthCombo()->setEditText(QStringLiteral("7"));
    d.reject();
    EXPECT_EQ(d.m_dPitch, 3);
    EXPECT_EQ(d.m_dAngle, 30);
  }
}

TEST(DragLineDlg, SettingsButtonSetsTheDragAngleModeOnOk) {
  test::TestApp();
  CDragAngleDlg a(2, nullptr);
  ASSERT_EQ(a.LengthCombo()->count(), 3);
  EXPECT_EQ(a.LengthCombo()->itemText(1), QStringLiteral("＞ 0.05mm"));
  EXPECT_EQ(a.Mode(), 2);
  // A mode without an item among the three falls back to 0.
  CDragAngleDlg bad(7, nullptr);
  EXPECT_EQ(bad.Mode(), 0);

  CDragLineDlg d(0, 0, nullptr);
  d.dragAngleMode = 0;
  std::vector<int> set;
  d.setDragAngleMode = [&](int m) { set.push_back(m); };
  // OK with the second length, then Cancel: one mode handed on.
  for (const bool ok : {true, false}) {
    // OnDragAngleSettings blocks until its dialog closes, so the answer is queued first. The
    // visibility test is needed because `a` and `bad` are top-level widgets of the same class that
    // are not shown.
    QTimer::singleShot(0, [ok] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dlg = qobject_cast<CDragAngleDlg*>(w); dlg && dlg->isVisible()) {
          dlg->LengthCombo()->setCurrentIndex(1);
          ok ? dlg->accept() : dlg->reject();
        }
    });
    d.OnDragAngleSettings();
  }
  // Both rounds select index 1, but the cancelled one must hand nothing on, so the list holds a
  // single 1.
  EXPECT_EQ(set, std::vector<int>{1});
  EXPECT_EQ(d.dragAngleMode, 1);
}

}  // namespace
}  // namespace tv
