// Splash window, dialog bases, property sheets and the font rule.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QHeaderView>
#include <QTreeWidget>

#include "cad/shell/dialogs/layer_dlgs.h"
#include "cad/shell/widgets/dialog_base.h"
#include "cad/shell/widgets/property_sheet.h"
#include "cad/shell/frame/splash_wnd.h"
#include "cad/shell/frame/ui_font.h"
#include "cad/shell/frame/ui_globals.h"
#include "gui_test_util.h"

namespace tv {
namespace {

TEST(Splash, FadeSequenceOnTheFirstStartOfADay) {
  test::TestApp();
  CSplashWnd splash(QStringLiteral("7.0"), QStringLiteral("notice"));
  int closed = 0;
  splash.onClose = [&] { ++closed; };
  splash.CreateSplash(true);
  EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("1027"))->text(),
            QStringLiteral("Version 7.0"));
  splash.StartCloseTimer(true);
  EXPECT_EQ(splash.TimerInterval(), 60);
  // The expected values fit a counter that drops by 5 per tick, with opacity 255 * counter / 100
  // cut to an integer and capped at 255. Ten ticks bring 150 to 100, still 255; the next gives 95,
  // so 242.25 becomes 242, then 90 gives 229.
  EXPECT_EQ(splash.FadeCounter(), 150);
  // Ten ticks hold the window opaque.
  for (int i = 0; i < 10; ++i) {
    splash.OnTimerTick();
    EXPECT_EQ(splash.Opacity(), 255);
  }
  // Twenty ticks fade it: 242, 229, ... 0.
  std::vector<int> seen;
  for (int i = 0; i < 20; ++i) {
    splash.OnTimerTick();
    seen.push_back(splash.Opacity());
  }
  EXPECT_EQ(seen.front(), 242);
  EXPECT_EQ(seen[1], 229);
  EXPECT_EQ(seen.back(), 0);
  // Reaching opacity 0 does not close the window yet. onClose comes one tick later, so a fade that
  // closed on its last step would fail here.
  EXPECT_EQ(closed, 0);
  splash.OnTimerTick();  // the close
  EXPECT_EQ(closed, 1);
}

// The fade needs both a layered window and the fade argument. With either one missing, a single
// tick closes the window at full opacity.
TEST(Splash, ClosesWithoutFade) {
  test::TestApp();
  struct Case {
    bool layered, fade;
    int interval;
  };
  // The interval follows the fade argument: 1200 when a fade is asked for but the window is not
  // layered, 600 when no fade is asked for.
  const Case cases[] = {{true, false, 600}, {false, true, 1200}, {false, false, 600}};
  for (const Case& c : cases) {
    CSplashWnd splash{QString(), QString()};
    int closed = 0;
    splash.onClose = [&] { ++closed; };
    splash.CreateSplash(c.layered);
    splash.StartCloseTimer(c.fade);
    EXPECT_EQ(splash.TimerInterval(), c.interval);
    splash.OnTimerTick();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(splash.Opacity(), 255);
    EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("1027"))->text(),
              QStringLiteral("Version "));
  }
}

TEST(Dialogs, FontRule) {
  test::TestApp();
  // ChooseUiFonts fills the global g_UiFontFace, so it has to run before the face is compared with
  // anything.
  ChooseUiFonts();
  ASSERT_FALSE(g_UiFontFace.empty());
  CBaseDialog dlg(100);
  // The dialog starts with another family and an explicit size, so the checks can tell the two
  // halves of the rule apart: the face is replaced, the 11 points stay.
  QFont f(QStringLiteral("DejaVu Serif"));
  f.setPointSize(11);
  dlg.setFont(f);
  dlg.PrepareTemplate();
  EXPECT_EQ(dlg.font().family(), QString::fromStdString(g_UiFontFace));
  EXPECT_EQ(dlg.font().pointSize(), 11);
  // A dialog already in the face stays as it is.
  EXPECT_FALSE(ApplyUiFontFace(&dlg));
}

TEST(Dialogs, JapaneseFaceIsPreferred) {
  test::TestApp();
  ChooseUiFonts();
  // Debian's IPA fonts are installed for the program.
  if (GdiFontFamilyExists("IPAGothic")) {
    EXPECT_EQ(g_UiFontFace, "IPAGothic");
  }
}

TEST(Dialogs, MoveDialogAtAnchor) {
  test::TestApp();
  QWidget anchor;
  anchor.setGeometry(100, 100, 600, 400);
  anchor.show();
  CMoveDialog dlg(200);
  dlg.resize(120, 80);
  dlg.m_pAnchorWnd = &anchor;
  // The point lies 3 pixels inside the anchor's right edge, so a dialog 120 wide starting there
  // would overrun it by 117. The dialog is expected to be pushed back left until the two right
  // edges meet.
  dlg.m_ptAnchor = QPoint(600 - 3, 10);
  dlg.show();
  // Pending show and move events have to be handled before the frame geometry is read.
  QApplication::processEvents();
  const QRect area(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
  EXPECT_EQ(dlg.frameGeometry().right(), area.right());
  dlg.close();
}

TEST(Dialogs, KeyUnitLabel) {
  test::TestApp();
  CKeyUnitDlg dlg(300);
  auto* keypad = new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), &dlg);
  auto* unit = new QPushButton(QStringLiteral("m"), &dlg);
  dlg.SetUnitButtons(keypad, unit);
  // The unit is a global and is set before show, because the label is expected to match it as soon
  // as the dialog appears. The test leaves it at 0.
  g_LengthUnit = 1;
  dlg.show();
  EXPECT_EQ(unit->text(), QStringLiteral("単位(c&m)"));
  EXPECT_FALSE(keypad->isEnabled());  // no keypad yet
  // Each click moves one step through cm, m and mm and rewrites the label, mnemonic included. Two
  // clicks from 1 (cm) end at 0 (mm).
  unit->click();
  EXPECT_EQ(unit->text(), QStringLiteral("単位(&m)"));
  unit->click();
  EXPECT_EQ(g_LengthUnit, 0);
  EXPECT_EQ(unit->text(), QStringLiteral("単位(&mm)"));
  dlg.close();
}

TEST(Dialogs, ToolDialogClicks) {
  test::TestApp();
  {
    CToolDialog dlg(5100);
    dlg.resize(100, 60);
    auto* b = new QPushButton(QStringLiteral("1"), &dlg);
    b->setGeometry(10, 10, 30, 20);
    int clicks = 0;
    QObject::connect(b, &QPushButton::clicked, [&] { ++clicks; });
    dlg.show();
    // The release goes to the dialog, not to the button, and no press comes before it. The point
    // (20, 20) is inside the button's rectangle, x 10 to 39 and y 10 to 29, so the dialog itself
    // must find the button under the point and click it.
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(dlg.isVisible());
    // A release outside closes it with cancel.
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, QPoint(500, 500));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
  }
}

TEST(Dialogs, LayoutHelpers) {
  test::TestApp();
  QWidget dlg;
  dlg.resize(300, 300);
  auto* list = new QTreeWidget(&dlg);
  list->setGeometry(10, 10, 200, 50);
  for (int i = 0; i < 5; ++i) new QTreeWidgetItem(list, {QStringLiteral("row %1").arg(i)});
  auto* below = new QPushButton(QStringLiteral("OK"), &dlg);
  below->setGeometry(10, 70, 80, 24);
  // The return value is how far the list's bottom edge moved: the new bottom, 10 + height, less
  // the old bottom, 10 + 50 = 60. If the list grew to 124 high, delta would be 74.
  const int delta = DlgFitListHeight(list, &dlg);
  const int rowH = list->sizeHintForRow(0);
  EXPECT_EQ(list->height(), rowH * 5 + list->header()->sizeHint().height() + 4);
  EXPECT_EQ(delta, 10 + list->height() - 60);
  // Delta goes on to the controls below and to the dialog height. Both are checked after the two
  // helpers have run, so a helper that applied it a second time would show up. With a delta of 74
  // the button lands at 144 and the dialog at 374.
  DlgShiftControlsDown({below}, &dlg, delta);
  EXPECT_EQ(below->y(), 70 + delta);
  EXPECT_EQ(dlg.height(), 300 + delta);
}

TEST(PropertySheets, CloseOnlySheetAndPageFonts) {
  test::TestApp();
  ChooseUiFonts();
  CClosePropertySheet sheet(QStringLiteral("設定"));
  auto* p1 = new CBasePropertyPage(10, 0);
  p1->setWindowTitle(QStringLiteral("一般"));
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPointSize(14);
  p1->setFont(f);
  sheet.AddPage(p1);
  sheet.AddPage(new CBasePropertyPage(11, 0));
  // The first page is sure to need a new face or size, while the second, left at its defaults, may
  // already match; hence at least 1 and not exactly 2.
  EXPECT_GE(sheet.PrepareFonts(), 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(sheet.GetPage(i)->font().family(), QString::fromStdString(g_UiFontFace));
    // Unlike a dialog, which keeps its own size, a page also takes the application's point size,
    // so the 14 set above must be gone.
    EXPECT_EQ(sheet.GetPage(i)->font().pointSizeF(), QApplication::font().pointSizeF());
  }
  EXPECT_EQ(sheet.PrepareFonts(), 0);  // already in the face and size
  sheet.show();
  const QList<QAbstractButton*> buttons = sheet.Buttons()->buttons();
  int visible = 0;
  QString text;
  for (QAbstractButton* b : buttons) {
    // isVisible is true only once the sheet is shown, so the count has to follow show(). The text
    // kept is that of the last visible button, which is the only one when the count is 1.
    if (b->isVisible()) {
      ++visible;
      text = b->text();
    }
  }
  EXPECT_EQ(visible, 1);
  EXPECT_EQ(text, QStringLiteral("閉じる"));
  EXPECT_TRUE(p1->initDone);
  sheet.close();
}

// A label with a mnemonic gets the control after it as its buddy, so the
// mnemonic underlines instead of showing "(&N)" literally.
TEST(Dialogs, MnemonicLabelsGetTheFollowingControl) {
  test::TestApp();
  QWidget w;
  auto* top = new QVBoxLayout(&w);
  auto* row = new QHBoxLayout;
  auto* boxLabel = new QLabel(QStringLiteral("名称(&N):"), &w);
  auto* boxEdit = new QLineEdit(&w);
  row->addWidget(boxLabel);
  row->addWidget(boxEdit);
  // The box row and the grid are nested inside the top layout, so the search for buddies has to
  // descend into child layouts.
  top->addLayout(row);
  auto* grid = new QGridLayout;
  auto* rightLabel = new QLabel(QStringLiteral("ﾛﾝｸﾞ(&L):"), &w);
  auto* rightEdit = new QLineEdit(&w);
  auto* belowLabel = new QLabel(QStringLiteral("一覧(&S):"), &w);
  auto* belowEdit = new QLineEdit(&w);
  // A doubled ampersand is a literal one in Qt, not a mnemonic, so this label must stay without a
  // buddy although a control follows it. That is why 3 of the 4 labels are counted.
  auto* plainLabel = new QLabel(QStringLiteral("A && B"), &w);
  auto* plainEdit = new QLineEdit(&w);
  grid->addWidget(rightLabel, 0, 0);
  grid->addWidget(rightEdit, 0, 1);
  // The cell to the right of this label is empty, so the control in the row below, at (2, 0),
  // becomes the buddy.
  grid->addWidget(belowLabel, 1, 0);
  grid->addWidget(belowEdit, 2, 0);
  grid->addWidget(plainLabel, 3, 0);
  grid->addWidget(plainEdit, 3, 1);
  top->addLayout(grid);
  EXPECT_EQ(AttachLabelBuddies(&w), 3);
  EXPECT_EQ(boxLabel->buddy(), boxEdit);
  EXPECT_EQ(rightLabel->buddy(), rightEdit);
  EXPECT_EQ(belowLabel->buddy(), belowEdit);
  EXPECT_EQ(plainLabel->buddy(), nullptr);
  EXPECT_EQ(AttachLabelBuddies(&w), 0);  // labels that have a buddy keep it
}

TEST(Dialogs, NameDialogLabelsHaveBuddiesWhenShown) {
  test::TestApp();
  CLayerNameDlg dlg;
  dlg.show();
  QLabel* nameLabel = nullptr;
  for (QLabel* l : dlg.findChildren<QLabel*>())
    if (l->text() == QStringLiteral("名称(&N):")) nameLabel = l;
  // The lookup needs the exact text, mnemonic included. Stopping here keeps a changed label from
  // leading to a null dereference below.
  ASSERT_NE(nameLabel, nullptr);
  ASSERT_NE(nameLabel->buddy(), nullptr);
  EXPECT_EQ(nameLabel->buddy()->objectName(), QStringLiteral("1393"));
  dlg.close();
}

}  // namespace
}  // namespace tv
