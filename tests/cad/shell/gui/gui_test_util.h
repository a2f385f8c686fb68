#pragma once
// A QApplication for the widget tests and a started application object with
// a profile of its own.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <memory>
#include <string>

#include "cad/shell/frame/draw_app.h"
#include "tests/support/qt_test_app.h"

namespace tv::test {

inline QApplication* TestApp() { return QtTestApp("test_shell_gui"); }

// A fresh folder under the build folder's test home.
inline std::filesystem::path FreshFolder(const std::string& name) {
  const char* home = std::getenv("HOME");
  std::filesystem::path p = std::filesystem::path(home ? home : "/tmp") / "shell-gui" / name;
  std::error_code ec;
  std::filesystem::remove_all(p, ec);
  std::filesystem::create_directories(p, ec);
  return p;
}

// The application started as the program starts, on a profile in folder.
inline std::unique_ptr<CDrawApp> StartApp(const std::filesystem::path& profile,
                                          std::vector<std::string> args = {}) {
  TestApp();
  AppOptions o;
  o.profileFolder = profile;
  auto app = std::make_unique<CDrawApp>(o);
  app->showMessages = false;
  EXPECT_TRUE(app->InitInstance(args));
  app->CloseSplash();
  return app;
}

}  // namespace tv::test
