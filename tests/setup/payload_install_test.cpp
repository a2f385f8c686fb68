// The payload the build installs ("cmake --install --component payload")
// is a folder setup installs from without one error: every entry of its
// file list is there, and setup puts it, as a user, into a scratch home.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp932.h"
#include "platform/ini_file.h"
#include "platform/temp_dir.h"
#include "setup/common/install.h"

extern char** environ;

namespace payload_install_test {
namespace fs = std::filesystem;
using namespace cw::setup;

// Runs a program with its arguments (no shell); its exit status, -1 when
// it could not be run.
int RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Its list of installed files is not wanted in the test's output.
  posix_spawn_file_actions_t quiet;
  ::posix_spawn_file_actions_init(&quiet);
  ::posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// HOME and the XDG folders in a scratch folder for one test.
struct ScratchHome {
  fs::path home;
  std::string oldHome;
  explicit ScratchHome(const fs::path& root) : home(root / "home") {
    fs::create_directories(home);
    oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("XDG_CONFIG_DIRS", (root / "etc").c_str(), 1);
  }
  ~ScratchHome() {
    ::setenv("HOME", oldHome.c_str(), 1);
    ::unsetenv("XDG_CONFIG_DIRS");
  }
};

class PayloadInstall : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new cw::TempDir;
    ASSERT_TRUE(dir_->Create("payload"));
    payload_ = dir_->Path() / "payload";
    status_ = RunProgram({"cmake", "--install", std::string(CW_BUILD_DIR), "--prefix", payload_.string(),
                          "--component", "payload"});
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static cw::TempDir* dir_;
  static fs::path payload_;
  static int status_;
};
cw::TempDir* PayloadInstall::dir_ = nullptr;
fs::path PayloadInstall::payload_;
int PayloadInstall::status_ = -1;

TEST_F(PayloadInstall, HoldsEveryFileOfTheList) {
  ASSERT_EQ(status_, 0) << "cmake --install --component payload";
  EXPECT_TRUE(fs::is_regular_file(payload_ / "setup"));
  for (const FileListEntry& e : SetupFileList()) {
    if (e.mode == '2') continue;
    EXPECT_TRUE(fs::exists(payload_ / e.path)) << e.path;
  }
  EXPECT_TRUE(fs::is_regular_file(payload_ / "Program/help/index.html"));
  EXPECT_TRUE(fs::is_regular_file(payload_ / "Program/help-lumeno/index.html"));
  EXPECT_TRUE(fs::is_regular_file(payload_ / "Standard/CadKind.std"));
}

// The texts setup installs are the Windows program's kind of text: CP932
// with CR LF line ends.
TEST_F(PayloadInstall, TextsAreCp932WithCrLf) {
  ASSERT_EQ(status_, 0);
  int texts = 0;
  for (const auto& e : fs::recursive_directory_iterator(payload_)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".txt" && ext != ".nam" && ext != ".tvt" && ext != ".std")) continue;
    ++texts;
    const auto bytes = cw::ReadWholeFile(e.path());
    ASSERT_TRUE(bytes) << e.path();
    std::size_t replaced = 0;
    cw::Cp932ToUtf8(*bytes, &replaced);
    EXPECT_EQ(replaced, 0u) << e.path();
    for (std::size_t i = 0; i < bytes->size(); ++i)
      if ((*bytes)[i] == '\n') {
        EXPECT_TRUE(i > 0 && (*bytes)[i - 1] == '\r') << e.path() << " at byte " << i;
        break;
      }
  }
  EXPECT_GE(texts, 11);
}

TEST_F(PayloadInstall, SetupInstallsItWithoutAnError) {
  ASSERT_EQ(status_, 0);
  ScratchHome scratch(dir_->Path());
  std::vector<std::string> errors;
  std::vector<fs::path> started;
  SetupHooks hooks{[&](const std::string& m) { errors.push_back(m); },
                   [](const std::string&) { return false; },
                   [&](const fs::path& p) { started.push_back(p); }, {}};
  Installer in(payload_, "7.00", hooks);
  const fs::path folder = in.Folder();
  EXPECT_EQ(folder, scratch.home / ".local/opt/Tevara7");
  while (in.Step()) {
  }
  for (const std::string& m : errors) ADD_FAILURE() << m;
  EXPECT_TRUE(fs::is_regular_file(folder / "Uninst"));
  for (const FileListEntry& e : SetupFileList()) {
    if (e.mode == '2') continue;
    const fs::path got = folder / e.path;
    if (fs::is_directory(payload_ / e.path)) {
      for (const auto& f : fs::recursive_directory_iterator(payload_ / e.path)) {
        if (!f.is_regular_file()) continue;
        EXPECT_EQ(cw::ReadWholeFile(got / f.path().lexically_relative(payload_ / e.path)),
                  cw::ReadWholeFile(f.path()))
            << f.path();
      }
    } else {
      EXPECT_EQ(cw::ReadWholeFile(got), cw::ReadWholeFile(payload_ / e.path)) << e.path;
    }
  }
  EXPECT_TRUE(fs::is_regular_file(folder / "Program/help/index.html"));
  EXPECT_EQ(started, std::vector<fs::path>{folder / "Program" / "Halvion7"});
  // The uninstaller takes everything back, the help pages included.
  EXPECT_EQ(SetupUninstall(), 0);
  EXPECT_FALSE(fs::exists(folder / "Program/help/index.html"));
  EXPECT_FALSE(fs::exists(folder / "Program/Tevara7"));
}

// Runs a program with its arguments, its standard output into a file,
// waiting at most seconds: its exit status (-1 when it could not be run,
// ended by a signal or had to be killed) and what it printed.
struct ProgramRun {
  int status = -1;
  std::string out;
};
ProgramRun RunWithDeadline(const std::vector<std::string>& args, const fs::path& outFile, int seconds) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  ::posix_spawn_file_actions_init(&files);
  ::posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&files);
  ProgramRun run;
  if (spawned != 0) return run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  pid_t done = 0;
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else if (done == pid && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  run.out = cw::ReadWholeFile(outFile).value_or("");
  return run;
}

// Install, start the installed Tevara7 once (it writes its registrations
// again, its own way: the entry, the automation service's activation file,
// the MIME packages of its types), then "Uninst /r" as a program: it ends
// with 0, says so, and nothing of the family is left in the home but the
// settings.
TEST_F(PayloadInstall, UninstallAfterTevara7RanLeavesNothingOfTheFamily) {
  ASSERT_EQ(status_, 0);
  const fs::path root = dir_->Path() / "ran-once";
  ScratchHome scratch(root);
  SetupHooks hooks{[](const std::string& m) { ADD_FAILURE() << m; }, [](const std::string&) { return false; },
                   [](const fs::path&) {}, {}};
  Installer in(payload_, "7.00", hooks);
  const fs::path folder = in.Folder();
  while (in.Step()) {
  }
  // The programs run without a window system and without the session bus.
  const char* busBefore = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string bus = busBefore ? busBefore : "";
  const char* platformBefore = std::getenv("QT_QPA_PLATFORM");
  const std::string platform = platformBefore ? platformBefore : "";
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root / "no-bus").string()).c_str(), 1);
  const ProgramRun tevara = RunWithDeadline({(folder / "Program/Tevara7").string(), "-quit-after-start"},
                                            root / "tevara7.out", 90);
  EXPECT_EQ(tevara.status, 0);
  const fs::path home = scratch.home;
  ASSERT_TRUE(fs::exists(home / ".local/share/dbus-1/services/Tevara.Document.service"));
  ASSERT_TRUE(fs::exists(home / ".local/share/mime/packages/calderwyn-nvd.xml"));

  const ProgramRun uninst = RunWithDeadline({(folder / "Uninst").string(), "/r"}, root / "uninst.out", 60);
  EXPECT_EQ(uninst.status, 0) << uninst.out;
  EXPECT_NE(uninst.out.find("Tevara7 をアンインストールしました。"), std::string::npos) << uninst.out;
  std::vector<std::string> left;
  for (auto it = fs::recursive_directory_iterator(home); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = it->path().lexically_relative(home).string();
    // The user's settings and the toolkit's caches stay.
    if (rel == ".config" || rel.rfind(".config/CW", 0) == 0 || rel.rfind(".cache", 0) == 0) continue;
    left.push_back(rel);
  }
  for (const std::string& l : left) ADD_FAILURE() << "left: " << l;
  if (busBefore) ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
  else ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (platformBefore) ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  else ::unsetenv("QT_QPA_PLATFORM");
}

}  // namespace payload_install_test

namespace payload_install_test {

// The packagers' install (programs in bin/) has setup and the help pages
// beside the programs, where the programs look for them.
TEST(PackagerInstall, SetupAndHelpPagesLieBesideThePrograms) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("stage"));
  ::setenv("DESTDIR", dir.Path().c_str(), 1);
  const int status = RunProgram({"cmake", "--install", std::string(CW_BUILD_DIR), "--prefix", "/usr",
                                 "--component", "Unspecified"});
  ::unsetenv("DESTDIR");
  ASSERT_EQ(status, 0);
  const fs::path bin = dir.Path() / "usr/bin";
  for (const char* program : {"Tevara7", "Lumeno7", "Orvix7", "Halvion7", "Sarneth", "setup"})
    EXPECT_TRUE(fs::is_regular_file(bin / program)) << program;
  EXPECT_TRUE(fs::is_regular_file(bin / "help/index.html"));
  EXPECT_TRUE(fs::is_regular_file(bin / "help-lumeno/index.html"));
  // The installer's payload is not part of it.
  EXPECT_FALSE(fs::exists(dir.Path() / "usr/Program"));
}

}  // namespace payload_install_test
