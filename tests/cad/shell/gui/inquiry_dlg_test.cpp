// The result window of the measurements: the ">" button, "文字" over the
// tabs with their edits, and saving.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include <fstream>
#include <sstream>

#include "cad/shell/dialogs/inquiry_dlg.h"
#include "platform/cp932.h"
#include "tests/cad/shell/gui/gui_test_util.h"

namespace tv {
namespace {

// Builds the result window from an InquiryData and clicks its buttons without running it as a
// modal dialog. The window writes the chosen command and the text to place back into that same
// object, so the data must live as long as the window. Texts enter and leave as CP932 with CR LF
// line ends.
TEST(InquiryDialog, TheValueButtonByTheNumberOfValues) {
  test::TestApp();
  {
    InquiryData d;
    d.tabCaptions = {"A"};
    d.tabTexts = {"x"};
    CInqueryDlg dlg(d);
    EXPECT_TRUE(dlg.ValueButton()->isHidden());
  }
  InquiryData d;
  d.tabCaptions = {"A"};
  d.tabTexts = {"x"};
  d.AddValue("50mm", "50");
  CInqueryDlg dlg(d);
  EXPECT_FALSE(dlg.ValueButton()->isHidden());
  EXPECT_EQ(dlg.ValueButton()->text(), QStringLiteral(">"));
  // One value is placed at once, without a menu.
  dlg.ValueButton()->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(d.command, kCmdPlaceResultValue);
  EXPECT_EQ(d.textToPlace, "50mm");
}

TEST(InquiryDialog, TextJoinsTheTabsWithTheirEdits) {
  test::TestApp();
  InquiryData d;
  d.tabCaptions = {"A", "B", "C"};
  d.tabTexts = {"one\r\ntwo", "three", "four"};
  d.AddValue("1", "1");
  d.AddValue("2", "2");
  CInqueryDlg dlg(d);
  // Two values turn the button's ">" into ">>".
  EXPECT_EQ(dlg.ValueButton()->text(), QStringLiteral(">>"));
  dlg.Tabs()->setCurrentIndex(1);
  dlg.Edit()->setPlainText(QStringLiteral("THREE"));
  // Leaving tab B must not lose its edit: the joined text holds "THREE" in place of "three", with
  // CR LF between the tabs.
  dlg.Tabs()->setCurrentIndex(2);
  dlg.TextButton()->click();
  EXPECT_EQ(d.command, kCmdPlaceResultText);
  EXPECT_EQ(d.textToPlace, "one\r\ntwo\r\nTHREE\r\nfour");
}

TEST(InquiryDialog, SaveWritesOneLinePerCrLf) {
  test::TestApp();
  InquiryData d;
  d.tabCaptions = {"A"};
  d.tabTexts = {cw::Utf8ToCp932("距離=50mm\r\n累計=100mm")};
  CInqueryDlg dlg(d);
  const auto file = test::FreshFolder("inquiry") / "out.txt";
  ASSERT_TRUE(dlg.SaveText(file));
  // Read in binary so that the line ends are compared as written; the last line gains a CR LF that
  // the tab's text lacks.
  std::ifstream f(file, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  EXPECT_EQ(s.str(), cw::Utf8ToCp932("距離=50mm\r\n累計=100mm\r\n"));
  // A folder that cannot be written reports failure.
  EXPECT_FALSE(dlg.SaveText("/proc/no-such-folder/out.txt"));
}

TEST(InquiryDialog, CancelAndRememberFollowTheResultMode) {
  test::TestApp();
  for (const int strip : {686, 522}) {
    InquiryData d;
    d.SetResultMode(strip);
    d.tabCaptions = {"A"};
    d.tabTexts = {"x"};
    CInqueryDlg dlg(d);
    EXPECT_FALSE(dlg.CancelButton()->isHidden());
    // Mode 522 hides the remember button and 686 shows it, while Cancel is there in both.
    EXPECT_EQ(dlg.RememberButton()->isHidden(), strip == 522);
  }
}

}  // namespace
}  // namespace tv
