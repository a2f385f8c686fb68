/*
 * Drives the look dialog by its real widgets and the look controller by its callbacks, with local
 * variables recording what is reported. A button click in the dialog goes through onLookChange,
 * and the controller applies and stores the look at once; when the dialog returns, it keeps that
 * look or goes back to the earlier one. Style and palette belong to the one QApplication, which
 * the tests share, so each controller test sets the look it starts from.
 */
#include "optbrowser/app/option_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QPalette>

#include "optbrowser/app/text_view.h"
#include "ui_test_app.h"

using namespace orvix;

TEST(OptionDialog, Office2007WithAquaIsLookEight) {
  UiTestApp();
  // Button 5 stands for the group with schemes: its look is 5 plus the scheme index, so index 3
  // gives look 8 and index 1 gives look 6. The other buttons' ids are looks themselves.
  COptionDlg dlg(2, false);
  EXPECT_EQ(dlg.LookButtons()->checkedId(), 2);
  EXPECT_FALSE(dlg.SchemeBox()->isEnabled());
  std::vector<int> looks;
  dlg.onLookChange = [&](int l) { looks.push_back(l); };
  dlg.LookButtons()->button(5)->click();
  EXPECT_TRUE(dlg.SchemeBox()->isEnabled());
  dlg.SchemeBox()->setCurrentIndex(3);
  // setCurrentIndex does not emit activated, which Qt keeps for the user's choice, so the signal
  // is sent by hand.
  emit dlg.SchemeBox()->activated(3);
  EXPECT_EQ(looks, (std::vector<int>{5, 8}));
  EXPECT_EQ(dlg.Look(), 8);
  dlg.LookButtons()->button(1)->click();
  EXPECT_FALSE(dlg.SchemeBox()->isEnabled());
  EXPECT_EQ(looks.back(), 1);
  // A look of the scheme group opens with its scheme.
  COptionDlg black(6, true);
  EXPECT_EQ(black.LookButtons()->checkedId(), 5);
  EXPECT_EQ(black.SchemeBox()->currentIndex(), 1);
  EXPECT_TRUE(black.LargeBox()->isChecked());
}

TEST(LookController, LookSixColoursThePanes) {
  UiTestApp();
  LookController looks;
  LookColorSet tree{};
  int stored = -1, lists = 0;
  looks.treeColor = [&](const LookColorSet& c) { tree = c; };
  looks.listColor = [&](const LookColorSet&) { ++lists; };
  looks.storeLook = [&](int l) { stored = l; };
  looks.SetApplicationLook(6);
  EXPECT_EQ(tree.treeBack, 0xD5D5D5u);
  EXPECT_EQ(tree.treeText, 0x000000u);
  EXPECT_EQ(tree.captionBack, 0x606060u);
  EXPECT_EQ(tree.captionText, 0xFFFFFFu);
  EXPECT_EQ(lists, 1);
  EXPECT_EQ(stored, 6);
  EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
  // A negative look applies the current one without storing it.
  stored = -1;
  looks.SetApplicationLook(-1);
  EXPECT_EQ(stored, -1);
  EXPECT_EQ(looks.Look(), 6);
  EXPECT_EQ(lists, 2);
  // Every look has its own window tone.
  EXPECT_NE(PaletteOfLook(5, QPalette()).color(QPalette::Window),
            PaletteOfLook(8, QPalette()).color(QPalette::Window));
}

TEST(LookController, CancelRestoresAndLargeButtonsOnlyOnOk) {
  UiTestApp();
  LookController looks;
  looks.SetApplicationLook(3);
  // The recorders are set after look 3 is applied, so the starting look is not in the list.
  std::vector<int> stored;
  std::vector<bool> large;
  looks.storeLook = [&](int l) { stored.push_back(l); };
  looks.applyLargeButtons = [&](bool on) { large.push_back(on); };
  looks.execDialog = [&](COptionDlg& dlg) {
    dlg.LookButtons()->button(0)->click();
    dlg.LookButtons()->button(5)->click();
    dlg.LargeBox()->setChecked(true);
    return int(QDialog::Rejected);
  };
  EXPECT_FALSE(looks.OnViewOptions(nullptr));
  EXPECT_EQ(looks.Look(), 3);
  // The two clicks were applied while the dialog was open; the final 3 is the earlier look coming
  // back on Cancel.
  EXPECT_EQ(stored, (std::vector<int>{0, 5, 3}));
  EXPECT_TRUE(large.empty());
  EXPECT_FALSE(looks.LargeButtons());

  stored.clear();
  looks.execDialog = [&](COptionDlg& dlg) {
    dlg.LookButtons()->button(4)->click();
    dlg.LargeBox()->setChecked(true);
    return int(QDialog::Accepted);
  };
  EXPECT_TRUE(looks.OnViewOptions(nullptr));
  EXPECT_EQ(looks.Look(), 4);
  EXPECT_EQ(stored, (std::vector<int>{4}));  // the look only; the buttons are never stored
  EXPECT_EQ(large, (std::vector<bool>{true}));
  EXPECT_TRUE(looks.LargeButtons());
}

TEST(LookController, ReadOnlyTextFollowsTheLooksButtonFace) {
  UiTestApp();
  CTextView text;
  LookController looks;
  looks.SetApplicationLook(5);
  // Lets palette events reach the view before its colours are read.
  PumpEvents();
  EXPECT_EQ(text.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
  looks.SetApplicationLook(6);
  PumpEvents();
  EXPECT_EQ(text.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
  text.SetEditMode(true);
  // Edit mode trades the button face for the normal text background.
  EXPECT_EQ(text.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
}

// The dialog's buttons speak Japanese, like every dialog of the family.
TEST(OptionDialog, ButtonsReadJapanese) {
  UiTestApp();
  COptionDlg dlg(0, false);
  auto* box = dlg.findChild<QDialogButtonBox*>();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->button(QDialogButtonBox::Cancel), nullptr);
  EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
  ASSERT_NE(box->button(QDialogButtonBox::Ok), nullptr);
  EXPECT_EQ(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
}
