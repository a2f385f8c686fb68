// The dialogs of external programs offscreen: the program dialog's
// argument line and history, "開く(&O)..." and the quit buttons of the
// option dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "cad/shell/dialogs/ext_dlgs.h"
#include "cad/tools/external/ext_run.h"
#include "gui_test_util.h"
#include "platform/cp932.h"

namespace tv {
namespace {

// Controls carry their number, in decimal, as object name. The result is null when no child has
// that name or when it is of another type than W.
template <class W>
W* Child(QWidget& d, int id) {
  return d.findChild<W*>(QString::number(id));
}

TEST(ExtDialogs, ProgramDialog) {
  test::TestApp();
  // The dialog takes its texts as CP932 bytes, hence the conversions. The "\r\n" in the message
  // has to arrive as a single line break.
  CExecuteBatDlg d(cw::Utf8ToCp932("変換"), cw::Utf8ToCp932("一行目\r\n二行目"),
                   {cw::Utf8ToCp932("最近 の"), "old"}, nullptr);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("変換"));
  auto* args = Child<QComboBox>(d, 1598);
  ASSERT_NE(args, nullptr);
  EXPECT_EQ(args->count(), 2);
  EXPECT_EQ(args->itemText(0), QStringLiteral("最近 の"));
  // The history is offered in the list but not filled into the line.
  EXPECT_TRUE(args->currentText().isEmpty());
  EXPECT_EQ(Child<QPlainTextEdit>(d, 1289)->toPlainText(), QStringLiteral("一行目\n二行目"));
  // The argument line goes in and comes back as one text, with its quotes kept and not split into
  // words.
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
    // DoModal blocks, so the click is queued beforehand. Quitting shows in two ways: the result is
    // not 1 and Quit() is true.
    QTimer::singleShot(0, [&d] { Child<QPushButton>(d, 1465)->click(); });
    EXPECT_NE(d.DoModal(), 1);
    EXPECT_TRUE(d.Quit());
  }
  {
    // The text before the first '|' is not an item, and the closing '|' adds no empty one, so this
    // gives two items with the first selected.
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

// A program that hangs: the window shows it running, Esc stops it (and the
// window goes), well before the program would end.
TEST(ExtDialogs, RunProgressStopsAHangingProgramOnEsc) {
  test::TestApp();
  if (!std::filesystem::exists("/usr/bin/perl")) GTEST_SKIP() << "/usr/bin/perl is missing";
  const std::filesystem::path dir = test::FreshFolder("ext_run_progress");
  const std::filesystem::path program = dir / "hang.pls";
  // The temporary stream closes at the end of the statement, so the script is on disk before it is
  // started. It would sleep for 60 seconds, far beyond the limit checked below.
  std::ofstream(program) << "# hang\nsleep 60;\n";
  ext::ExtInterpreterSettings interpreters;
  QString label, button;
  bool modal = false, seenAfter = true;
  ExtProcessWatch watch;
  watch.quietMs = 100;
  // The runner hands in the function that stops the program and gets back the one that takes the
  // window away.
  watch.show = [&](std::function<void()> cancel) {
    auto hide = ShowExtRunProgress(nullptr, "hang.pls", std::move(cancel));
    // Fires while ExtRunProgramFile is still waiting, which works because events are handled
    // during the run. The locals it refers to outlive that call.
    QTimer::singleShot(300, [&] {
      QWidget* w = QApplication::activeModalWidget();
      auto* d = qobject_cast<QProgressDialog*>(w);
      // Without a progress window the locals keep their starting values, and the checks on them
      // fail.
      if (!d) return;
      modal = d->windowModality() == Qt::ApplicationModal;
      label = d->labelText();
      if (auto* b = d->findChild<QPushButton*>()) button = b->text();
      // Sent straight to the window, so it does not depend on the keyboard focus. The label and
      // the button text are read before this, while the window is surely there.
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(d, &esc);
    });
    return hide;
  };
  QElapsedTimer clock;
  clock.start();
  const ext::ExtRunResult r =
      ext::ExtRunProgramFile(interpreters, ext::kExtKindPerl, program.string(), {}, watch);
  // Five seconds against a sleep of 60: the run can be this short only if the program was stopped.
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_EQ(r.status, ext::kExtRunCancelled);
  EXPECT_TRUE(modal);
  EXPECT_EQ(label, QStringLiteral("hang.pls を実行しています…"));
  EXPECT_EQ(button, QStringLiteral("キャンセル"));
  // The window must be gone by the time the run has returned, without another turn of the event
  // loop.
  seenAfter = QApplication::activeModalWidget() != nullptr;
  EXPECT_FALSE(seenAfter);
}

}  // namespace
}  // namespace tv
