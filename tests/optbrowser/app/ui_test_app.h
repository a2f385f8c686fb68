#pragma once
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>

#include "tests/support/label_buddy_check.h"

// The test program's one QApplication (the one already made, if any).
inline QApplication& UiTestApp() {
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
  static int argc = 1;
  static char name[] = "test_optbrowser_app";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* made = new QApplication(argc, argv);
    // Every window a test shows: its labels' mnemonics reach their controls.
    cw::test::InstallLabelBuddyCheck(*made);
    return made;
  }();
  return *app;
}

inline void PumpEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
