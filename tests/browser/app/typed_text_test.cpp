// A text typed into a box with a history stays as typed: the text
// replacement's boxes list the texts used before, and a typed "abc" must not
// turn into a listed "abcdef" that begins with it (the drawings would then
// be changed with the wrong text).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <string>
#include <vector>

#include "app_test_main.h"
#include "browser/app/batch_dlgs.h"

namespace {

// Types text key by key into the box, as the keyboard does.
QString TypedIntoHistoryBox(QComboBox* box, const QString& text) {
  box->lineEdit()->setFocus();
  box->lineEdit()->selectAll();
  for (QChar ch : text) {
    const int key = ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A') : ch.unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(box->lineEdit(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(box->lineEdit(), &release);
    QApplication::processEvents();
  }
  return box->lineEdit()->text();
}

TEST(TypedText, TheReplacementBoxesKeepWhatIsTyped) {
  TestApp();
  const std::vector<std::string> history{"abcdef", "1F plan"};
  lm::CTextReplaceDlg d(0, "/tmp", false, history, "");
  d.show();
  d.activateWindow();
  QElapsedTimer t;
  t.start();
  while (!d.isActiveWindow() && t.elapsed() < 5000) QApplication::processEvents();
  ASSERT_TRUE(d.isActiveWindow());
  struct Case {
    const char* box;
    QComboBox* combo;
  };
  for (const Case& c : {Case{"search", d.SearchBox()}, Case{"replacement", d.ReplaceBox()}})
    for (const char* typed : {"abc", "1F"})
      EXPECT_EQ(TypedIntoHistoryBox(c.combo, QString::fromLatin1(typed)).toStdString(), typed)
          << c.box;
}

}  // namespace
