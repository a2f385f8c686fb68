/*
 * Checks the dialogs that build eight-character drawing names and pick a kind code from a
 * sectioned list. A name such as C3PF012B splits into life cycle C, serial 3, kind PF, number 012
 * and revision B, and each field rewrites only its own characters. Modal dialogs are driven by a
 * zero timer queued before they open, because the opening call does not return until they close.
 */
#include "cad/shell/dialogs/cad_name_dlgs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "tests/cad/shell/gui/gui_test_util.h"

namespace tv {
namespace {

// PL stands in both sections on purpose: the five entries hold four different codes, which is the
// count the kind box must show.
std::vector<CadKindSection> List() {
  return {{"Road", {{"LC", "location"}, {"PL", "plan"}, {"PF", "profile"}}},
          {"River", {{"PL", "plan"}, {"CS", "section"}}}};
}

// Runs the dialog; body acts on it while shown, then OK.
std::string RunNameDlg(const std::string& current, const std::function<void(CCadFileNameDlg&)>& body) {
  test::TestApp();
  CCadFileNameDlg dlg(List());
  dlg.m_strCurrent = current;
  // Capturing by reference is sound here because DoModal does not return before the timer has run
  // and accepted the dialog.
  QTimer::singleShot(0, &dlg, [&] {
    body(dlg);
    dlg.accept();
  });
  EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
  return dlg.m_strNew;
}

TEST(CadFileNameDlg, StartsFromTheCurrentNameOrTheDefault) {
  EXPECT_EQ(RunNameDlg("C3PF012B", [](CCadFileNameDlg& d) {
              EXPECT_EQ(d.LifeCycle()->currentIndex(), 2);
              EXPECT_EQ(d.Kind()->currentText(), "PF");
              EXPECT_EQ(d.Number()->text(), "12");
              EXPECT_EQ(d.Kind()->count(), 4);
              EXPECT_EQ(d.LifeCycle()->count(), 4);
              EXPECT_EQ(d.Serial()->count(), 36);
            }),
            "C3PF012B");
  // XX is not a kind in the list, so the whole current name is dropped for the default, not just
  // its kind.
  EXPECT_EQ(RunNameDlg("C3XX012B", [](CCadFileNameDlg& d) { EXPECT_EQ(d.NewName()->text(), "D0LC0010"); }),
            "D0LC0010");
}

TEST(CadFileNameDlg, FieldsRewriteTheirCharacters) {
  // "plan" is not a drawing name, so editing starts from D0LC0010.
  EXPECT_EQ(RunNameDlg("plan", [](CCadFileNameDlg& d) {
              d.Number()->setText("12");
              // Neither 0 nor 1000 reaches the three-digit number, so 012 from the first entry
              // stays. The serial "a" likewise leaves the 0 in place.
              d.Number()->setText("0");
              d.Number()->setText("1000");
              d.Serial()->setCurrentText("a");
              d.Revision()->setCurrentText("Q");
              d.LifeCycle()->setCurrentIndex(0);
              // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test
              // emits it by hand.
              emit d.LifeCycle()->activated(0);
              d.Kind()->setCurrentIndex(1);
              emit d.Kind()->activated(1);
              EXPECT_EQ(d.KindNames()->count(), 1);
              EXPECT_EQ(d.KindNames()->item(0)->text(), "plan");
            }),
            "S0PL012Q");
}

TEST(CadFileNameDlg, DrawingListPicksTheKind) {
  EXPECT_EQ(RunNameDlg("", [](CCadFileNameDlg& d) {
              // The hook replaces the list dialog; its code CS changes only the kind characters,
              // D0LC0010 to D0CS0010.
              d.chooseFromList = [](const std::vector<CadKindSection>& l, std::string& code) {
                EXPECT_EQ(l.size(), 2u);
                code = "CS";
                return true;
              };
              d.OnDrawingList();
              EXPECT_EQ(d.KindNames()->item(0)->text(), "section");
            }),
            "D0CS0010");
}

TEST(CadListDlg, ReturnsTheChosenLinesCode) {
  test::TestApp();
  CCadListDlg dlg(List());
  QTimer::singleShot(0, &dlg, [&dlg] {
    EXPECT_EQ(dlg.Stages()->count(), 2);
    EXPECT_EQ(dlg.Lines()->count(), 3);
    EXPECT_EQ(dlg.Lines()->currentRow(), 0);
    // Changing the section refills the lines, so row 1 now means CS and no longer PL.
    dlg.Stages()->setCurrentIndex(1);
    EXPECT_EQ(dlg.Lines()->item(1)->text(), "CS section");
    dlg.Lines()->setCurrentRow(1);
    dlg.accept();
  });
  EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_strCode, "CS");
}

TEST(CadFileNameDlg, NameBoxKeepsFolderAndExtension) {
  test::TestApp();
  const auto dir = test::FreshFolder("cadname");
  std::string text = "/tmp/x/plan.sfc";
  // The dialog is created inside RunCadFileNameDlg and cannot be reached from here, so the timer
  // looks for it among the visible top-level widgets.
  QTimer::singleShot(0, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<CCadFileNameDlg*>(w); d && d->isVisible()) d->accept();
  });
  // The test never writes none.std, and the default name still comes out. Only "plan" is replaced
  // in the path.
  ASSERT_TRUE(RunCadFileNameDlg(dir / "none.std", text));
  EXPECT_EQ(text, "/tmp/x/D0LC0010.sfc");
}

}  // namespace
}  // namespace tv
