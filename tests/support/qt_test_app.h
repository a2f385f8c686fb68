#pragma once
// The one QApplication of a widget test program, and a way to let its event
// loop run for a while.
#include <QApplication>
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

}  // namespace tv::test
