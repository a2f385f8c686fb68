// The dialogs of external programs offscreen: the program dialog's
// argument line and history, "開く(&O)..." and the quit buttons of the
// option dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "cad/shell/dialogs/ext_dlgs.h"
#include "gui_test_util.h"
#include "platform/cp932.h"

namespace tv {
namespace {

template <class W>
W* Child(QWidget& d, int id) {
  return d.findChild<W*>(QString::number(id));
}

TEST(ExtDialogs, ProgramDialog) {
  test::TestApp();
  CExecuteBatDlg d(cw::Utf8ToCp932("変換"), cw::Utf8ToCp932("一行目\r\n二行目"),
                   {cw::Utf8ToCp932("最近 の"), "old"}, nullptr);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("変換"));
  auto* args = Child<QComboBox>(d, 1598);
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->count(), 2);
  EXPECT_EQ(args->itemText(0), QStringLiteral("最近 の"));
  EXPECT_TRUE(args->currentText().isEmpty());
  EXPECT_EQ(Child<QPlainTextEdit>(d, 1289)->toPlainText(), QStringLiteral("一行目\n二行目"));
  d.SetArguments(cw::Utf8ToCp932("a \"b c\""));
  EXPECT_EQ(cw::Cp932ToUtf8(d.Arguments()), "a \"b c\"");
  int opened = 0;
  d.openEditor = [&] { ++opened; };
  Child<QPushButton>(d, 1285)->click();
  EXPECT_EQ(opened, 1);
}

TEST(ExtDialogs, OptionDialogsQuit) {
  test::TestApp();
  {
    CExeoptDlg d(cw::Utf8ToCp932("幅"), nullptr);
    EXPECT_EQ(Child<QLabel>(d, 1027)->text(), QStringLiteral("幅"));
    Child<QLineEdit>(d, 1289)->setText(QStringLiteral("1 2"));
    EXPECT_EQ(d.Answer(), "1 2");
    QTimer::singleShot(0, [&d] { Child<QPushButton>(d, 1465)->click(); });
    EXPECT_NE(d.DoModal(), 1);
    EXPECT_TRUE(d.Quit());
  }
  {
    CExeoptSelDlg d(cw::Utf8ToCp932("種類|一|二|"), nullptr);
    auto* items = Child<QComboBox>(d, 1090);
    ASSERT_EQ(items->count(), 2);
    EXPECT_EQ(d.Selected(), 0);
    items->setCurrentIndex(1);
    QTimer::singleShot(0, [&d] { d.accept(); });
    EXPECT_EQ(d.DoModal(), 1);
    EXPECT_FALSE(d.Quit());
    EXPECT_EQ(d.Selected(), 1);
  }
}

}  // namespace
}  // namespace tv
