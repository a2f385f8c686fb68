// Lumeno7 with the drawing program of its family: found beside it or on
// PATH, it opens the drawings a double-click or "Tevara7で開く" asks for;
// what the desktop cannot open, or a program that does not start, is said
// in a message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app_test_main.h"
#include "browser/app/commands.h"
#include "browser/app/main_frame.h"
#include "browser/app/pv_pane_page.h"
#include "browser/app/pv_view.h"
#include "browser/app/viewer_app.h"
#include "browser/app/viewer_commands.h"
#include "platform/temp_dir.h"

namespace lm {
namespace lm_family_test {
namespace fs = std::filesystem;

// Writes a small shell script and marks it executable, without which it could not be run as a
// program. The stream is a temporary, so the file is complete and closed before its mode is
// changed.
void FamilyScript(const fs::path& file, const std::string& body) {
  std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
  ::chmod(file.c_str(), 0755);
}

// A file that does not exist reads as an empty string, so this can be polled before the script has
// written anything, and "" means that the script was never run.
std::string FamilyRead(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Handles events until the condition holds or the time is up. The condition is asked once more at
// the end, so that something achieved in the last round still counts.
template <class Done>
bool FamilyWait(Done done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

struct FamilyOpenTest : ::testing::Test {
  cw::TempDir dir;
  fs::path bin, folder, opened;
  std::vector<QString> said;
  std::unique_ptr<CViewerApp> app;

  void SetUp() override {
    TestApp();
    ASSERT_TRUE(dir.Create("lmfamily"));
    // This folder becomes the whole PATH, so the scripts in it can use only what the shell has
    // built in, such as echo. The shell itself is named by its full path.
    bin = dir.Path() / "bin";
    folder = dir.Path() / "drawings";
    opened = dir.Path() / "opened.txt";
    fs::create_directories(bin);
    fs::create_directories(folder);
    // Tevara7 of the family, on PATH: notes what it was asked to open.
    FamilyScript(bin / "Tevara7", "echo \"$@\" >> '" + opened.string() + "'");
    // The desktop's opener with nothing to open with.
    FamilyScript(bin / "xdg-open", "echo \"no method available for opening '$1'\" >&2; exit 3");
    // Nothing the desktop knows of: no associations of earlier tests.
    for (const char* name : {"PATH", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
      // The value is copied, since the pointer from getenv may not survive a later setenv. A
      // variable that was not set is kept as nullopt, apart from an empty one, so that TearDown
      // removes it instead of setting it to nothing.
      const char* v = std::getenv(name);
      saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    ::setenv("PATH", bin.c_str(), 1);
    // Pointed at empty folders and not simply unset: for unset variables the XDG standard falls
    // back to default folders, and the associations of the machine would come in.
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
      const fs::path empty = dir.Path() / "xdg" / name;
      fs::create_directories(empty);
      ::setenv(name, empty.c_str(), 1);
    }
  }
  void TearDown() override {
    // The app goes first, so that it still sees the test's environment while it shuts down.
    app.reset();
    for (const auto& [name, value] : saved)
      if (value) ::setenv(name, value->c_str(), 1);
      else ::unsetenv(name);
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  void Start() {
    app = std::make_unique<CViewerApp>(dir.Path() / "profile");
    app->showMessage = [this](const QString& t) { said.push_back(t); };
    ASSERT_TRUE(app->InitInstance({QString::fromStdString(folder.string())}, false));
  }
};

TEST_F(FamilyOpenTest, DoubleClickOnADrawingOpensItInTevara7) {
  const fs::path drawing = folder / "a.tvd";
  std::ofstream(drawing) << "not really a drawing";
  Start();
  EXPECT_EQ(app->Settings().cadExe, (bin / "Tevara7").string());
  PvPanePage* page = app->Panes();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Files().size(), 1u);
  QApplication::processEvents();
  PvView* view = nullptr;
  // A page can hold several views; the one wanted shows the first file and has its document
  // loaded.
  for (PvView* v : page->findChildren<PvView*>())
    if (v->FileIndex() == 0 && v->Document()) view = v;
  ASSERT_NE(view, nullptr);
  const QPointF at = view->DrawRect().center();
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  QApplication::sendEvent(view, &dbl);
  // The script runs as a process of its own, so its note arrives some time after the double-click
  // and has to be waited for.
  EXPECT_TRUE(FamilyWait([&] { return FamilyRead(opened).find(drawing.string()) != std::string::npos; }))
      << FamilyRead(opened);
  // "Tevara7で開く" is there for the selected drawing, under all files (the
  // first start's type) as under the drawing's own type.
  QAction* openIn = app->Frame()->Action(cmd::kOpenInTevara);
  ASSERT_NE(openIn, nullptr);
  // Rows from typeCount on lie behind the drawing types, so this makes sure that the first round
  // of the loop runs under all files and the second, row 0, under a type.
  ASSERT_GE(app->Settings().typeRow, app->Settings().typeCount);
  for (int row : {app->Settings().typeRow, 0}) {
    if (row != app->Settings().typeRow) app->SetTypeFilter(row);
    app->Panes()->Selection() = {0};
    // Brings the enabled states up to date with the selection just made, so that the check below
    // does not read an older state.
    app->Commands()->UpdateActions(*app->Frame());
    EXPECT_TRUE(openIn->isEnabled()) << "type row " << row;
  }
  EXPECT_TRUE(said.empty()) << said.front().toStdString();
}

TEST_F(FamilyOpenTest, ATevara7ThatDoesNotStartIsSaid) {
  std::ofstream(folder / "a.tvd") << "not really a drawing";
  Start();
  const std::string gone = (dir.Path() / "gone" / "Tevara7").string();
  // Set after Start, because starting fills in the program found on PATH. The folder "gone" is
  // never created, so the launch has to fail.
  app->Settings().cadExe = gone;
  app->Panes()->Selection() = {0};
  said.clear();
  app->Frame()->RunCommand(cmd::kOpenInTevara);
  // No waiting here: the message must already be there when the command returns.
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], QString::fromStdString(gone) + QStringLiteral("\nプログラムを起動できませんでした。"));
}

TEST_F(FamilyOpenTest, AFileTheDesktopCannotOpenIsReported) {
  Start();
  const fs::path notes = folder / "notes.txt";
  std::ofstream(notes) << "text";
  said.clear();
  // True although the opener will fail: its exit code 3 becomes known only later, so the failure
  // is reported by a message that has to be waited for.
  EXPECT_TRUE(app->OpenFile(QString::fromStdString(notes.string())));
  ASSERT_TRUE(FamilyWait([&] { return !said.empty(); }));
  EXPECT_EQ(said[0], QStringLiteral("アプリケーションでファイルが開けませんでした。"));
  // The text file must not have been handed to the drawing program instead.
  EXPECT_EQ(FamilyRead(opened), "");
}

}  // namespace lm_family_test
}  // namespace lm
