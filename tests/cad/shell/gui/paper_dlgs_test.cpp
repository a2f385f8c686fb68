// The paper, scale and unit dialogs offscreen: OK takes the controls, a
// refused scale beeps and stays, the orientation follows the paper, the
// paper dialog's origin button, the unit dialog, and the
// change dialog's scale calculation and detail part; the area copy's
// clipboard port holds an image afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

#include "cad/shell/dialogs/paper_dlgs.h"
#include "cad/shell/frame/paper_wiring.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// The dialogs here run modally with no user. Each test fills a data struct, hands it to the
// dialog, and lets RunWith run a lambda inside exec() that works the controls and ends the dialog.
// Find reaches a control by its object name, a number written as text, and gives null when type or
// name does not match. The checks after RunWith read the same struct, so they see what the dialog
// wrote back. TestApp() comes first in each test because widgets need a running QApplication.
template <class W>
W* Find(QWidget* d, const char* id) {
  return d->findChild<W*>(QString::fromLatin1(id));
}

// The zero timer cannot fire before exec() has started its event loop, so the answer acts on a
// dialog that is already up. The answer has to end the dialog itself; otherwise exec() does not
// return and the test hangs.
template <class D, class F>
int RunWith(D& dlg, F answer) {
  QTimer::singleShot(0, &dlg, [&] { answer(); });
  return dlg.exec();
}

TEST(PaperDialogs, PaperAndScaleOkTakesTheControls) {
  test::TestApp();
  CPaperScaleDlgData d;
  d.position = 3;
  d.orientation = 1;
  d.anchor = 0;
  d.scale.Preset(100);
  d.groupMode = 0;
  CPaperScaleDlg dlg(d, {});
  const int r = RunWith(dlg, [&] {
    // 1360 depends on the choice in 1485: disabled with groupMode 0, enabled once index 2 is
    // picked below.
    EXPECT_FALSE(Find<QCheckBox>(&dlg, "1360")->isEnabled());
    Find<QComboBox>(&dlg, "1226")->setCurrentIndex(7);  // 2A: no orientation
    EXPECT_FALSE(Find<QRadioButton>(&dlg, "1120")->isEnabled());
    // Orientation went in as 1, but this paper moves the check to 1275, and the dialog hands back
    // 0.
    EXPECT_TRUE(Find<QRadioButton>(&dlg, "1275")->isChecked());
    Find<QRadioButton>(&dlg, "1127")->click();
    Find<QRadioButton>(&dlg, "1129")->click();
    Find<QComboBox>(&dlg, "1232")->setEditText(QStringLiteral("2"));
    Find<QComboBox>(&dlg, "1485")->setCurrentIndex(2);
    EXPECT_TRUE(Find<QCheckBox>(&dlg, "1360")->isEnabled());
    Find<QComboBox>(&dlg, "1268")->setCurrentIndex(2);
    dlg.accept();
  });
  EXPECT_EQ(r, QDialog::Accepted);
  EXPECT_EQ(d.position, 7);
  EXPECT_EQ(d.orientation, 0);
  EXPECT_EQ(d.anchor, 8);
  EXPECT_EQ(d.scale.kind, 1);
  // With kind 1 the typed 2 comes back as 1 / 2 = 0.5, while the plain scale 30 in the next test
  // comes back as 30.
  EXPECT_DOUBLE_EQ(d.scale.Scale(), 0.5);
  EXPECT_EQ(d.groupMode, 2);
  EXPECT_EQ(d.unit, 2);
}

TEST(PaperDialogs, RefusedScaleStays) {
  test::TestApp();
  CScaleDlgData d;
  d.scale.Preset(100);
  CScaleDlg dlg(d, {});
  bool stayed = false;
  const int r = RunWith(dlg, [&] {
    Find<QComboBox>(&dlg, "1232")->setEditText(QStringLiteral("1.5"));
    dlg.accept();
    // Visibility has to be sampled between the two accepts, since the second one closes the
    // dialog. The refused accept leaves exec() running, so the same lambda can go on to type 30.
    stayed = dlg.isVisible();
    Find<QComboBox>(&dlg, "1232")->setEditText(QStringLiteral("30"));
    dlg.accept();
  });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(r, QDialog::Accepted);
  EXPECT_DOUBLE_EQ(d.scale.Scale(), 30);
}

TEST(PaperDialogs, PaperDialogOriginButton) {
  test::TestApp();
  CPaperDlgData d;
  d.position = 4;
  d.info = CPaperDlgData::InfoText(297, 210, 0, 0);
  CPaperDlg dlg(d);
  const int r = RunWith(dlg, [&] {
    EXPECT_FALSE(Find<QLineEdit>(&dlg, "1052")->text().isEmpty());
    Find<QComboBox>(&dlg, "1226")->setCurrentIndex(2);
    Find<QPushButton>(&dlg, "1298")->click();
  });
  // The button ends exec() by itself with its own code instead of Accepted. The paper chosen just
  // before is still stored (4 becomes 2), so a caller must read the data for this code too.
  EXPECT_EQ(r, kPaperDlgPickOrigin);
  EXPECT_EQ(d.position, 2);
}

TEST(PaperDialogs, UnitDialog) {
  test::TestApp();
  CUnitDlgData d;
  d.digits = 3;
  d.unit = 0;
  CUnitDlg dlg(d);
  const int r = RunWith(dlg, [&] {
    EXPECT_NE(Find<QPushButton>(&dlg, "1643"), nullptr);
    // Both picks differ from the starting values (3 and 0), so data left unwritten would fail the
    // checks.
    Find<QComboBox>(&dlg, "1585")->setCurrentIndex(1);
    Find<QComboBox>(&dlg, "1268")->setCurrentIndex(1);
    dlg.accept();
  });
  EXPECT_EQ(r, QDialog::Accepted);
  EXPECT_EQ(d.digits, 1);
  EXPECT_EQ(d.unit, 1);
}

TEST(PaperDialogs, ChangeDialogCalculatesAndShowsDetails) {
  test::TestApp();
  CChangeScaleDlgData d;
  d.drawingScale = 1;
  d.areaWidth = 400;
  d.areaHeight = 300;
  d.position = 3;
  d.scale.Preset(1);
  d.details = 0;
  CChangeScaleDlg dlg(d);
  const int r = RunWith(dlg, [&] {
    EXPECT_EQ(Find<QComboBox>(&dlg, "1226")->count(), 15);
    EXPECT_FALSE(Find<QGroupBox>(&dlg, "1263")->isVisible());
    EXPECT_FALSE(Find<QCheckBox>(&dlg, "1656")->isEnabled());
    Find<QPushButton>(&dlg, "1357")->click();
    // The button puts its result into the scale box as text. Nothing else types there, so the 5
    // read back as Scale() after OK is the calculated one.
    EXPECT_EQ(Find<QComboBox>(&dlg, "1232")->currentText(), QStringLiteral("5"));
    Find<QPushButton>(&dlg, "1209")->click();
    EXPECT_TRUE(Find<QGroupBox>(&dlg, "1263")->isVisible());
    EXPECT_EQ(Find<QPushButton>(&dlg, "1209")->text(), QStringLiteral("↑通常(&L)"));
    Find<QCheckBox>(&dlg, "1584")->setChecked(true);
    Find<QCheckBox>(&dlg, "1326")->setChecked(true);
    // Disabled at the start, 1656 is usable once both 1584 and 1326 are checked.
    EXPECT_TRUE(Find<QCheckBox>(&dlg, "1656")->isEnabled());
    dlg.accept();
  });
  EXPECT_EQ(r, QDialog::Accepted);
  EXPECT_EQ(d.details, 1);
  EXPECT_EQ(d.changeEndMarks, 1);
  EXPECT_EQ(d.changeTextSize, 1);
  EXPECT_DOUBLE_EQ(d.scale.Scale(), 5);
}

TEST(PaperDialogs, ChangeDialogCancelKeepsTheDetailState) {
  test::TestApp();
  CChangeScaleDlgData d;
  d.scale.Preset(1);
  CChangeScaleDlg dlg(d);
  RunWith(dlg, [&] {
    Find<QPushButton>(&dlg, "1209")->click();
    dlg.reject();
  });
  // Whether the detail part is open outlives a cancel: one click followed by reject() still leaves
  // 1 in the data.
  EXPECT_EQ(d.details, 1);
}

TEST(PaperClipboard, SystemPortHoldsAnImage) {
  test::TestApp();
  // With no port set, CurrentClipboardPort() works on the system clipboard, which is why the image
  // can be read back through Qt below.
  SetClipboardPort(nullptr);
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(CurrentClipboardPort().SetImage(picture));
  const QImage got = QGuiApplication::clipboard()->image();
  ASSERT_FALSE(got.isNull());
  EXPECT_EQ(got.size(), QSize(40, 30));
}

}  // namespace
}  // namespace tv
