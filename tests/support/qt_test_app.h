#pragma once
// The one QApplication of a widget test program, and a way to let its event
// loop run for a while.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace tv::test {

// The program's QApplication, made on first use under the given name.
inline QApplication* QtTestApp(const char* name) {
  static QApplication* app = [name] {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    return new QApplication(argc, argv);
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

}  // namespace tv::test
