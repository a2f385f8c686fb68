// The find dialog 713 offscreen: the history in the combo box with its
// first entry shown, "完全一致" from the setting, OK writes the typed text
// (CP932) and the check back, Cancel leaves the data.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include "cad/shell/dialogs/text_find_dlg.h"
#include "gui_test_util.h"
#include "platform/cp932.h"

namespace tv {
namespace {

TEST(TextFindDlg, ShowsTheHistoryAndWritesBackOnOK) {
  test::TestApp();
  CTextFindDlgData data;
  data.Init({cw::Utf8ToCp932("表示"), "abc"}, true);
  {
    CTextFindDlg d(data);
    auto* combo = d.findChild<QComboBox*>();
    auto* check = d.findChild<QCheckBox*>();
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("表示"));
    EXPECT_TRUE(check->isChecked());
    combo->setEditText(QStringLiteral("ソ"));
    check->setChecked(false);
    d.reject();
  }
  EXPECT_EQ(data.text, cw::Utf8ToCp932("表示"));
  {
    CTextFindDlg d(data);
    d.findChild<QComboBox*>()->setEditText(QStringLiteral("ソ"));
    d.findChild<QCheckBox*>()->setChecked(false);
    d.accept();
  }
  EXPECT_EQ(data.text, "\x83\x5c");
  EXPECT_FALSE(data.exact);
}

}  // namespace
}  // namespace tv
