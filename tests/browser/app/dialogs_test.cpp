/*
 * Drives the viewer's dialogs directly, without showing them or running them modally. Values go in
 * through constructors and widget accessors, and results are read back through getters such as
 * Values and Entries. Messages, beeps and look changes leave the dialogs through callback members,
 * which the tests replace with lambdas that record them. Each test calls TestApp before it builds
 * a dialog.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QLabel>
#include <QAbstractButton>
#include <QSpinBox>

#include "app_test_main.h"
#include "browser/app/viewer_dialogs.h"

namespace lm {
namespace {

TEST(OptionSheet, MemoComboAndPages) {
  TestApp();
  OptionSheetValues v;
  v.memo = 9;
  v.printSpan = 30;
  COptionSheet sheet(v);
  EXPECT_EQ(sheet.MemoCombo()->currentText(), QStringLiteral("9分割表示以下"));
  EXPECT_EQ(sheet.SpanCombo()->currentText(), QStringLiteral("30"));
  EXPECT_EQ(sheet.PageCount(), 2);  // no pen or touch
  // The sheet translates list positions to values: position 5 of the first list stands for 25, and
  // position 0 of the span list for 1.
  sheet.MemoCombo()->setCurrentIndex(5);
  sheet.SpanCombo()->setCurrentIndex(0);
  EXPECT_EQ(sheet.Values().memo, 25);
  EXPECT_EQ(sheet.Values().printSpan, 1);
  v.penInput = 2;
  EXPECT_EQ(COptionSheet(v).PageCount(), 3);
}

TEST(OptionSheet, LookChangesAtOnce) {
  TestApp();
  OptionSheetValues v;
  v.look = 2;
  COptionSheet sheet(v);
  std::vector<int> applied;
  sheet.onLookChanged = [&](int l) { applied.push_back(l); };
  EXPECT_FALSE(sheet.ColorCombo()->isEnabled());
  // The two controls together make one look number: button 5 alone reports 5, and colour position
  // 1 on top of it reports 6. The colour list is enabled only once that button is chosen.
  sheet.LookRadios()->button(5)->click();
  EXPECT_TRUE(sheet.ColorCombo()->isEnabled());
  sheet.ColorCombo()->setCurrentIndex(1);
  EXPECT_EQ(applied, (std::vector<int>{5, 6}));
}

TEST(DivideDlg, RefusesStandardGrids) {
  TestApp();
  struct Case {
    int x, y;
    bool accepted;
  } cases[] = {{3, 3, false}, {3, 4, true}, {6, 6, true}, {5, 5, false}};
  for (const auto& c : cases) {
    CDivideDlg d(6, 6);
    QString msg;
    d.showMessage = [&](const QString& m) { msg = m; };
    d.XBox()->setValue(c.x);
    d.YBox()->setValue(c.y);
    d.accept();
    EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted) << c.x << "x" << c.y;
    EXPECT_EQ(msg.isEmpty(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(msg, QStringLiteral("標準の分割数以外を入力して下さい。"));
    }
  }
  CDivideDlg d(6, 6);
  d.XBox()->setValue(0);
  d.YBox()->setValue(9);
  EXPECT_EQ(d.X(), 1);  // the boxes hold 1..8 only
  EXPECT_EQ(d.Y(), 8);
}

TEST(TextExtDlg, AddEditDeleteAndOk) {
  TestApp();
  CTextExtDlg d({"1 TXT", "0 CSV"});
  QString msg;
  d.showMessage = [&](const QString& m) { msg = m; };
  QListWidgetItem* item = d.OnAdd();
  EXPECT_EQ(item->text(), QStringLiteral("拡張子を入力"));
  // Refused because TXT is already listed, whatever the case typed. The item survives a refusal,
  // so the same one is edited again below until "log" is accepted and stored as LOG.
  EXPECT_FALSE(d.EndEdit(item, "txt"));
  EXPECT_EQ(msg, QStringLiteral("既に定義済みの拡張子です。"));
  EXPECT_FALSE(d.EndEdit(item, "a/b"));
  EXPECT_TRUE(d.EndEdit(item, "log"));
  EXPECT_EQ(item->text(), "LOG");
  QListWidgetItem* second = d.OnAdd();
  // Cancelling the edit of a new item takes its row away again, so the count goes from 4 back to
  // 3.
  d.CancelEdit(second);
  EXPECT_EQ(d.List()->count(), 3);
  d.List()->setCurrentRow(0);
  d.OnDelete();  // the first one stays
  EXPECT_EQ(d.List()->count(), 3);
  d.List()->item(1)->setCheckState(Qt::Checked);
  d.List()->setCurrentRow(0);
  d.accept();
  EXPECT_EQ(d.Entries(), (std::vector<std::string>{"1 TXT", "1 CSV", "1 LOG"}));
}

TEST(StatusDlg, StepsCancelAndFolders) {
  TestApp();
  CStatusDlg d;
  int beeps = 0;
  d.beep = [&] { ++beeps; };
  d.BeginTask("/src/", "/src/", 10);
  EXPECT_TRUE(d.TargetLabel()->isHidden());
  EXPECT_EQ(d.SourceLabel()->text(), "/src");
  std::vector<int> steps;
  for (int i : {0, 1, 9, 10}) {
    d.SetProgress("a", "b", i);
    steps.push_back(d.Step());
  }
  // The step is 2 * i + 1, so 0, 1, 9 and 10 give 1, 3, 19 and 21. The bar ends at 20, twice the
  // 10 files, and so stays at its maximum for the last step.
  EXPECT_EQ(steps, (std::vector<int>{1, 3, 19, 21}));
  EXPECT_EQ(d.Bar()->value(), 20);
  EXPECT_EQ(d.PumpMessages(), 0);
  d.reject();  // Esc
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(d.PumpMessages(), 1);
  // With different folders the target label has its text too. The closing slash is dropped from
  // "/out/" but kept for the root, which would otherwise be empty.
  d.BeginTask("/", "/out/", 5);
  EXPECT_EQ(d.SourceLabel()->text(), "/");
  EXPECT_EQ(d.TargetLabel()->text(), "/out");
}

}  // namespace
}  // namespace lm
