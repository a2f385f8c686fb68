#pragma once
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>

// The test program's one QApplication (the one already made, if any).
inline QApplication& UiTestApp() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static int argc = 1;
  static char name[] = "test_optbrowser_app";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

inline void PumpEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
