#pragma once
#include <QApplication>

// One QApplication for the whole test program.
inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "test_browser_app";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}
