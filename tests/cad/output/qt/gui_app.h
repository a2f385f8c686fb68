#pragma once
// The one QGuiApplication of the output test program, made on first use and
// never destroyed (Qt's own statics go first at exit).

#include <QGuiApplication>
#include <cstdlib>

namespace tv::test {

inline QGuiApplication* GuiTestApp() {
  static QGuiApplication* app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "test_output_qt";
    static char* argv[] = {name, nullptr};
    return new QGuiApplication(argc, argv);
  }();
  return app;
}

}  // namespace tv::test
