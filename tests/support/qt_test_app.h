#pragma once
// The one QApplication of a widget test program, and a way to let its event
// loop run for a while.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "tests/support/label_buddy_check.h"

namespace tv::test {

// The program's QApplication, made on first use under the given name.
inline QApplication* QtTestApp(const char* name) {
  static QApplication* app = [name] {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    auto* made = new QApplication(argc, argv);
    // Every window a test shows: its labels' mnemonics reach their controls.
    cw::test::InstallLabelBuddyCheck(*made);
    return made;
  }();
  return app;
}

// Runs the event loop for ms milliseconds.
inline void Spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until done() holds or ms milliseconds have passed;
// returns done().  For layouts that settle later on a loaded machine.
template <class Done>
bool SpinUntil(Done done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) Spin(10);
  return done();
}

// The texts of the buttons of the first message box that open() shows
// (sorted); the box is then closed as by Escape.
inline QStringList ButtonsOfTheNextMessageBox(const std::function<void()>& open) {
  QStringList texts;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    for (QAbstractButton* b : box->buttons()) texts << b->text();
    box->reject();
  });
  poll.start();
  open();
  texts.sort();
  return texts;
}

}  // namespace tv::test
