// The family's programs find one another beside themselves, then on PATH,
// and say so in a message when one cannot be started.
#include "launcher/family_programs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "launcher/main_wnd.h"
#include "launcher/quick_menu.h"
#include "platform/temp_dir.h"
#include "tests/support/qt_test_app.h"

namespace fs = std::filesystem;
using namespace cw::launcher;

namespace family_test {

void Script(const fs::path& file, const std::string& body, unsigned mode = 0755) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
  ::chmod(file.c_str(), mode);
}

// PATH set for one scope.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    if (const char* old = std::getenv("PATH")) old_ = old;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() {
    if (old_) ::setenv("PATH", old_->c_str(), 1);
    else ::unsetenv("PATH");
  }

 private:
  std::optional<std::string> old_;
};

}  // namespace family_test

using namespace family_test;

TEST(FamilyPrograms, BesideFirstThenPath) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("family"));
  const fs::path own = dir.Path() / "own", first = dir.Path() / "first", second = dir.Path() / "second";
  Script(own / "Lumeno7", "exit 0");
  Script(own / "Orvix7", "exit 0", 0644);  // not executable: passed over
  Script(first / "Orvix7", "exit 0");
  Script(second / "Orvix7", "exit 0");
  Script(second / "Tevara7", "exit 0");
  fs::create_directories(own / "Sarneth");  // a folder, not a program
  const std::string path = "relative:" + first.string() + "::" + second.string();
  struct Case {
    const char* name;
    fs::path want;
  } cases[] = {
      {"Lumeno7", own / "Lumeno7"},   {"Orvix7", first / "Orvix7"}, {"Tevara7", second / "Tevara7"},
      {"Sarneth", fs::path()},         {"Halvion7", fs::path()},     {"../own/Lumeno7", fs::path()},
      {"", fs::path()},
  };
  for (const Case& c : cases) EXPECT_EQ(FindFamilyProgram(c.name, own, path.c_str()), c.want) << c.name;
  EXPECT_EQ(FindFamilyProgram("Tevara7", own, ""), fs::path());
}

TEST(FamilyPrograms, StartReportsWhatIsMissing) {
  tv::test::QtTestApp("test_launcher");
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("family"));
  ScopedPath path(dir.Path().string());
  QString message;
  EXPECT_FALSE(StartFamilyProgram("Tevara7", {}, &message, dir.Path() / "own"));
  EXPECT_TRUE(message.startsWith(QStringLiteral("Tevara7 が見つかりません。"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QString::fromStdString((dir.Path() / "own").string()))) << message.toStdString();
  // Found on PATH and started.
  Script(dir.Path() / "Tevara7", ": > '" + (dir.Path() / "ran").string() + "'");  // no tools on this PATH
  message.clear();
  EXPECT_TRUE(StartFamilyProgram("Tevara7", {}, &message, dir.Path() / "own"));
  EXPECT_TRUE(message.isEmpty());
  QElapsedTimer t;
  t.start();
  while (!fs::exists(dir.Path() / "ran") && t.elapsed() < 5000) QCoreApplication::processEvents();
  EXPECT_TRUE(fs::exists(dir.Path() / "ran"));
}

// Halvion7's entries start the programs of its own folder, else the ones
// on PATH; a program in neither place is reported in a message.
TEST(FamilyPrograms, LauncherEntriesFindTheirPrograms) {
  tv::test::QtTestApp("test_launcher");
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("family"));
  const fs::path own = dir.Path() / "own", bin = dir.Path() / "bin";
  fs::create_directories(own);
  Script(own / "Lumeno7", "exit 0");
  Script(bin / "Tevara7", "exit 0");
  Script(bin / "Lumeno7", "exit 0");
  ScopedPath path(bin.string());
  CMainWnd wnd(own);
  std::vector<fs::path> started;
  std::vector<QString> messages;
  wnd.start = [&](const fs::path& p) { started.push_back(p); };
  wnd.message = [&](const QString& m) { messages.push_back(m); };
  wnd.OnCommand(32776);  // Tevara7
  wnd.OnCommand(ID_BROWSER);
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[0], bin / "Tevara7");
  EXPECT_EQ(started[1], own / "Lumeno7");
  EXPECT_TRUE(messages.empty());
}

TEST(FamilyPrograms, LauncherSaysWhenAProgramCannotStart) {
  tv::test::QtTestApp("test_launcher");
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("family"));
  const fs::path own = dir.Path() / "own";
  fs::create_directories(own);
  ScopedPath path(dir.Path().string());
  CMainWnd wnd(own);
  std::vector<QString> messages;
  wnd.message = [&](const QString& m) { messages.push_back(m); };
  wnd.OnCommand(32776);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Tevara7 が見つかりません。"))) << messages[0].toStdString();
  // Present but not a program the system can run.
  std::ofstream(own / "Tevara7") << "\x7f" "ELF garbage";
  ::chmod((own / "Tevara7").c_str(), 0755);
  wnd.OnCommand(32776);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], ProgramNotStartedText(own / "Tevara7"));
}

// The desktop's opener: a failure it reports only by its exit status
// still reaches the caller.
TEST(FamilyPrograms, DesktopOpenerFailureIsReported) {
  tv::test::QtTestApp("test_launcher");
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("family"));
  const fs::path file = dir.Path() / "a.tvd";
  std::ofstream(file) << "x";
  struct Case {
    const char* opener;  // body of the fake xdg-open; null: none on PATH
    bool started;
    bool failed;
  } cases[] = {{"exit 0", true, false}, {"exit 3", true, true}, {"exit 4", true, true}, {nullptr, false, false}};
  int n = 0;
  for (const Case& c : cases) {
    const fs::path bin = dir.Path() / ("bin" + std::to_string(n++));
    fs::create_directories(bin);
    if (c.opener) Script(bin / "xdg-open", c.opener);
    ScopedPath path(bin.string());
    bool failed = false, done = false;
    const bool started = OpenWithDesktop(QString::fromStdString(file.string()), [&] { failed = done = true; });
    EXPECT_EQ(started, c.started) << n;
    QElapsedTimer t;
    t.start();
    // A success calls nothing: wait a little for a late failure.
    while (!done && t.elapsed() < (c.failed ? 5000 : 500)) QCoreApplication::processEvents();
    EXPECT_EQ(failed, c.failed) << n;
  }
}
