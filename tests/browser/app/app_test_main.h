#pragma once
#include <QApplication>

#include "tests/support/label_buddy_check.h"

// One QApplication for the whole test program.
inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "test_browser_app";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* made = new QApplication(argc, argv);
    // Every window a test shows: its labels' mnemonics reach their controls.
    cw::test::InstallLabelBuddyCheck(*made);
    return made;
  }();
  return *app;
}
