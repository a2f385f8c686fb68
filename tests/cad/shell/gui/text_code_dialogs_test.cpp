// The code dialogs of the text entry offscreen: a code button closes its
// dialog with the code, property buttons without a value are disabled, the
// link dialog beeps and keeps the focus on an empty field, the sheet opens
// on its remembered page and takes the list's entry.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "cad/shell/dialogs/text_code_dlgs_qt.h"
#include "gui_test_util.h"
#include "platform/cp932.h"

namespace tv {
namespace {

// The sources are UTF-8 while the dialogs' captions and results are CP932, so Japanese literals
// pass through here before they are compared or looked up.
std::string J(const char* utf8) { return cw::Utf8ToCp932(utf8); }

class TextCodeDialogs : public ::testing::Test {
 protected:
  // TextCodeDlgs() hands out one hook set shared by the whole program. It is saved before it is
  // cleared, so each test starts without hooks, and TearDown must put it back because the beep
  // hook holds this fixture's address.
  void SetUp() override {
    test::TestApp();
    saved_ = TextCodeDlgs();
    TextCodeDlgs() = {};
    TextCodeDlgs().beep = [this] { ++beeps; };
  }
  void TearDown() override { TextCodeDlgs() = saved_; }
  int beeps = 0;

 private:
  TextCodeDlgHooks saved_;
};

TEST_F(TextCodeDialogs, ACodeButtonClosesWithItsCode) {
  struct Case {
    // A factory, since the cases use different data types and each dialog needs fresh data.
    std::function<std::unique_ptr<CTextCodeGridData>()> make;
    std::string caption;
    std::string result;
  };
  // The caption may say more than the code: " ^_  下線" gives just "^_", and the button "ｽﾍﾟｰｽ"
  // gives a single blank.
  const Case cases[] = {
      {[] { return std::make_unique<CTextStyleDlgData>(); }, J(" ^_  下線"), "^_"},
      {[] { return std::make_unique<CTextStyleDlgData>(); }, "^$C", "^$C"},
      {[] { return std::make_unique<CTextEqualDlgData>(); }, J("ｽﾍﾟｰｽ"), " "},
      {[] { return std::make_unique<CTextSpecialDlgData>(); }, "P^nL", "P^nL"},
      {[] { return std::make_unique<CTextReduceDlgData>(); }, "^3", "^3"},
  };
  for (const Case& c : cases) {
    // Declared before the dialog, which works on this object by reference, so the data is
    // destroyed after it and can still be read once the click has closed it.
    auto data = c.make();
    CTextCodeDlg dlg(*data);
    dlg.show();
    QAbstractButton* b = dlg.Grid()->Button(c.caption);
    ASSERT_TRUE(b) << c.caption;
    b->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.caption;
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(data->result, c.result);
  }
}

TEST_F(TextCodeDialogs, CloseCancelsWithNothing) {
  CTextStyleDlgData data;
  CTextCodeDlg dlg(data);
  dlg.show();
  // Buttons are found by object name; the one named "2" ends the dialog as rejected.
  dlg.findChild<QAbstractButton*>(QStringLiteral("2"))->click();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_TRUE(data.result.empty());
}

TEST_F(TextCodeDialogs, PropertyButtonsWithoutAValueAreDisabled) {
  // Of the six values just indexes 2 ("T") and 4 ("A&B") are filled, so exactly those two buttons
  // may be enabled.
  CTextPropertyDlgData data({"", "", "T", "", "A&B", ""});
  CTextCodeDlg dlg(data);
  dlg.show();
  for (int i = 0; i < 6; ++i) {
    auto* b = dlg.findChild<QAbstractButton*>(QStringLiteral("code%1").arg(data.ValueButton(i)));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->isEnabled(), i == 2 || i == 4) << i;
  }
  // The value shows with its '&' and is returned as it stands.
  auto* author = dlg.findChild<QAbstractButton*>(QStringLiteral("code%1").arg(data.ValueButton(4)));
  // In a Qt button text a single '&' marks the shortcut key and "&&" draws one ampersand: this
  // shows as "4 A&B" with 4 as the key. The doubling is for display and must not reach the result.
  EXPECT_EQ(author->text(), QStringLiteral("&4 A&&B"));
  author->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(data.result, "A&B");
  EXPECT_EQ(data.bCode, 0);
}

TEST_F(TextCodeDialogs, SheetOpensOnItsPageAndTakesTheListEntry) {
  CTextEmbedSheetData data;
  // Set before the sheet is built, because the sheet takes its opening page from the data.
  data.activePage = 2;
  CTextEmbedSheet sheet(data);
  sheet.show();
  EXPECT_EQ(sheet.Tabs()->currentIndex(), 2);
  sheet.Tabs()->setCurrentIndex(0);
  // The page number is written back as soon as the tab changes, without waiting for the sheet to
  // close.
  EXPECT_EQ(data.activePage, 0);
  QComboBox* list = sheet.Page(0)->Grid()->Choice();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->currentText(), QStringLiteral("%f8"));
  list->setCurrentIndex(10);
  // The button's caption is "%fn", but the result is the entry chosen in the list: "%f8" is shown
  // at the start, and index 10 makes it "%fb".
  sheet.Page(0)->Grid()->Button("%fn")->click();
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
  EXPECT_EQ(data.Result(), "%fb");
}

TEST_F(TextCodeDialogs, LinkRequiresLabelAndTarget) {
  CTextLinkDlgData data;
  data.InitFromText("");
  CTextLinkDlg dlg(data);
  dlg.show();
  // Handles the events pending from show() before the focus is examined.
  QApplication::processEvents();
  auto* ok = dlg.findChild<QAbstractButton*>(QStringLiteral("1"));
  // Both fields are empty here and the label is checked first, so the focus goes to it. With "l"
  // typed, the second click gets as far as the target; each refusal beeps once and leaves the
  // dialog open.
  ok->click();
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.focusWidget(), dlg.LabelEdit());
  dlg.LabelEdit()->setText(QStringLiteral("l"));
  ok->click();
  EXPECT_EQ(beeps, 2);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.focusWidget(), dlg.TargetEdit());
  dlg.TargetEdit()->setText(QStringLiteral("t"));
  ok->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(data.result, "<A HREF=\"t\">l</A>");
}

TEST_F(TextCodeDialogs, LinkMenuAppendsAndBrowseFills) {
  CTextLinkDlgData data;
  // An existing link is taken apart: the HREF goes to the target field, the enclosed text to the
  // label.
  data.InitFromText("<A HREF=\"x\">y</A>");
  CTextLinkDlg dlg(data);
  dlg.show();
  EXPECT_EQ(dlg.LabelEdit()->text(), QStringLiteral("y"));
  EXPECT_EQ(dlg.TargetEdit()->text(), QStringLiteral("x"));
  const auto actions = dlg.LinkMenu()->actions();
  ASSERT_GE(actions.size(), 9);
  actions[6]->trigger();  // "&7 mailto:"
  EXPECT_EQ(dlg.TargetEdit()->text(), QStringLiteral("xmailto:"));

  // Stands in for the file dialog: it delivers a CP932 path, and true means a file was chosen.
  TextCodeDlgs().browseFile = [](std::string* path) {
    *path = J("/home/u/図面.pdf");
    return true;
  };
  // With the label empty, browsing also fills it, with the file name without its folder. The
  // target is replaced by the path, not extended as by the mailto entry.
  dlg.LabelEdit()->clear();
  actions.back()->trigger();
  EXPECT_EQ(dlg.TargetEdit()->text(), QStringLiteral("/home/u/図面.pdf"));
  EXPECT_EQ(dlg.LabelEdit()->text(), QStringLiteral("図面.pdf"));
  // Cancelling leaves the result empty although both fields were filled.
  dlg.reject();
  EXPECT_TRUE(data.result.empty());
}

TEST_F(TextCodeDialogs, InstalledHooksRunTheDialogs) {
  InstallTextCodeDialogs(nullptr);
  // Set after the install, so that the counting beep is the one in place whatever the install put
  // there.
  TextCodeDlgs().beep = [this] { ++beeps; };
  // Must be queued before the run call, which blocks until the dialog ends. The timer fires inside
  // the dialog's own event loop, where the dialog is the active modal widget.
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<CTextCodeDlg*>(QApplication::activeModalWidget());
    if (!dlg) return;
    dlg->Grid()->Button(J("^/  斜体"))->click();
  });
  std::string code;
  ASSERT_TRUE(RunTextStyleDlg(&code));
  EXPECT_EQ(code, "^/");

  // Just the target is typed, as the label "l" comes from the argument of RunTextLinkDlg.
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<CTextLinkDlg*>(QApplication::activeModalWidget());
    if (!dlg) return;
    dlg->TargetEdit()->setText(QStringLiteral("t"));
    dlg->accept();
  });
  ASSERT_TRUE(RunTextLinkDlg("l", &code));
  EXPECT_EQ(code, "<A HREF=\"t\">l</A>");
}

}  // namespace
}  // namespace tv
