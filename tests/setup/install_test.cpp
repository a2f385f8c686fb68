/*
 * Takes the installer through folder checks, single copies, a whole install with upgrade and
 * removal, and the move of old settings. PrivateHome redirects HOME, so the program folder, the
 * manifest, the desktop entries and the profiles end up in a temporary place. MakePackage builds a
 * package from the installer's own file list; an Installer is then stepped until Step returns
 * false and talks to the test through SetupHooks. The manifest it leaves is what the next
 * Installer and the uninstaller go by, so the order install, upgrade, uninstall matters.
 */
#include "setup/common/install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/ini_file.h"
#include "platform/profile.h"
#include "platform/temp_dir.h"
#include "platform/xdg_desktop.h"
#include "setup/common/assoc.h"

namespace fs = std::filesystem;
using namespace cw::setup;

namespace {

// The XDG data and config variables are cleared so that their defaults under HOME apply; the tests
// spell out paths such as .local/share/icons and .config. XDG_CONFIG_DIRS points into the
// temporary folder to keep the machine's autostart entries out. HOME is put back at the end, but
// the two cleared variables stay unset.
struct PrivateHome {
  cw::TempDir dir;
  std::string oldHome;
  PrivateHome() {
    dir.Create("setup");
    // getenv gives null for a missing variable, and a std::string must not be built from that.
    oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // The folder has to exist for Snapshot, whose directory iterator throws on a missing root.
    fs::create_directories(dir.Path() / "home");
    ::setenv("HOME", (dir.Path() / "home").c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("XDG_CONFIG_DIRS", (dir.Path() / "etc").c_str(), 1);
  }
  ~PrivateHome() {
    ::setenv("HOME", oldHome.c_str(), 1);
    ::unsetenv("XDG_CONFIG_DIRS");
  }
  fs::path HomeDir() const { return dir.Path() / "home"; }
};

// Creates the folders on the way and replaces what the file held. The mode is set separately
// because a stream creates files under the process's umask.
void Put(const fs::path& f, const std::string& text, unsigned mode = 0644) {
  fs::create_directories(f.parent_path());
  std::ofstream(f) << text;
  ::chmod(f.c_str(), mode);
}

// Every file under root with its content.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  // Keys are relative to root, and folders are listed too, so that an empty folder left behind
  // shows up as well. A file that cannot be read appears as "?".
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    out[rel] = e.is_regular_file() ? cw::ReadWholeFile(e.path()).value_or("?") : "<dir>";
  }
  return out;
}

fs::path MakePackage(const fs::path& root) {
  // Files of mode '2' are left out, since SetupCopyFile skips them and the install must not miss
  // them. A path without a dot is taken for a program and made executable. Each content names its
  // own path, which lets a test tell the package's copy from the user's.
  for (const auto& e : SetupFileList())
    if (e.mode != '2') Put(root / e.path, std::string("content of ") + e.path,
                           std::string(e.path).find('.') == std::string::npos ? 0755 : 0644);
  Put(root / "setup", "installer", 0755);
  return root;
}

}  // namespace

TEST(Setup, VersionAndFolderChecks) {
  PrivateHome h;
  // The last two digits become the part after the point: 650 gives 6.50.
  EXPECT_EQ(SetupVersionText("650"), "6.50");
  EXPECT_EQ(SetupVersionText(""), "0.00");
  EXPECT_EQ(SetupVersionText("700"), "7.00");
  EXPECT_EQ(SetupProductTitle("6.50"), "Tevara7 ver.6.50");
  fs::path f;
  EXPECT_EQ(CheckInstallFolder("/", &f), "ルート ディレクトリにはインストールできません。");
  EXPECT_EQ(CheckInstallFolder("//", &f), "ルート ディレクトリにはインストールできません。");
  EXPECT_EQ(CheckInstallFolder("Tevara7", &f), "ドライブ名も含めたインストール先を入力してください。");
  // A leading ~ stands for HOME and the trailing slash is dropped, so "~/x/" gives x under the
  // private home. A path such as "Tevara7" that is not absolute is refused.
  EXPECT_EQ(CheckInstallFolder("~/x/", &f), "");
  EXPECT_EQ(f, h.HomeDir() / "x");
  EXPECT_EQ(DefaultInstallFolder(), h.HomeDir() / ".local/opt/Tevara7");
  // 5 TiB free raises no question and 50 MiB does; the limit lies somewhere between.
  EXPECT_EQ(LowSpaceQuestion(5ULL << 40), "");
  EXPECT_NE(LowSpaceQuestion(50ULL << 20), "");
  // The folder is not there yet, so the answer has to come from a parent that exists.
  EXPECT_GT(FreeBytes(h.HomeDir() / "not" / "yet"), 0u);
  Put(h.HomeDir() / "file", "x");
  // A plain file stands where a folder is needed, and the message has to say so.
  EXPECT_NE(SetupCreateFolderPath(h.HomeDir() / "file" / "sub").find("同じ名前のファイル"), std::string::npos);
}

TEST(Setup, CopyModes) {
  PrivateHome h;
  fs::path src = h.dir.Path() / "src.txt", dst = h.dir.Path() / "out" / "a" / "dst.txt";
  Put(src, "new");
  std::string m;
  // Mode '2' comes first, while dst is missing, and copies nothing. Mode '0' then creates the
  // folders out/a and the file, and later overwrites an edited one. Mode '1' leaves a file that is
  // already there as the user has it.
  EXPECT_EQ(SetupCopyFile('2', src, dst, &m), CopyResult::Skipped);
  EXPECT_EQ(SetupCopyFile('0', src, dst, &m), CopyResult::Copied);
  Put(dst, "user edited");
  EXPECT_EQ(SetupCopyFile('1', src, dst, &m), CopyResult::Kept);
  EXPECT_EQ(cw::ReadWholeFile(dst), "user edited");
  EXPECT_EQ(SetupCopyFile('0', src, dst, &m), CopyResult::Copied);
  EXPECT_EQ(cw::ReadWholeFile(dst), "new");
  EXPECT_EQ(SetupCopyFile('0', h.dir.Path() / "missing", dst, &m), CopyResult::Failed);
  EXPECT_EQ(m, (h.dir.Path() / "missing").string() + " のコピーに失敗しました。");
}

TEST(Setup, InstallUpgradeAndUninstall) {
  PrivateHome h;
  fs::path pkg = MakePackage(h.dir.Path() / "pkg");
  // The user's profile exists before; the home is compared without it.
  auto before = Snapshot(h.HomeDir());
  std::vector<std::string> errors, questions;
  std::vector<fs::path> started;
  // The hooks hold references to the vectors above and serve both installers, so their contents
  // add up until cleared. The question hook answers yes each time.
  SetupHooks hooks{[&](const std::string& m) { errors.push_back(m); },
                   [&](const std::string& q) { questions.push_back(q); return true; },
                   [&](const fs::path& p) { started.push_back(p); }, {}};
  {
    Installer in(pkg, "7.00", hooks);
    EXPECT_FALSE(in.Upgrade());
    fs::path folder = in.Folder();
    // Put there before the first step, as if left from earlier use. Default.tvt must survive the
    // install. Of the two backups, the one with two digits in its name goes, and the one with a
    // letter in place of a digit stays.
    Put(folder / "Program" / "Default.tvt", "mine");
    Put(folder / "backup_back01.tvd", "a");
    Put(folder / "backup_backx1.tvd", "b");
    int steps = 0;
    while (in.Step()) ++steps;
    // The last step does its work and returns false, so the loop counts one fewer than StepCount.
    EXPECT_EQ(steps + 1, in.StepCount());
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(cw::ReadWholeFile(folder / "Program" / "Default.tvt"), "mine");
    EXPECT_EQ(cw::ReadWholeFile(folder / "Program" / "Tevara7"), "content of Program/Tevara7");
    EXPECT_TRUE(fs::status(folder / "Program" / "Tevara7").permissions() == fs::perms(0755));
    EXPECT_TRUE(fs::exists(folder / "Uninst"));
    EXPECT_FALSE(fs::exists(folder / "Program" / "zlib.dll"));
    EXPECT_FALSE(fs::exists(folder / "backup_back01.tvd"));
    EXPECT_TRUE(fs::exists(folder / "backup_backx1.tvd"));
    EXPECT_EQ(questions.size(), 1u);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(fs::exists(cw::xdg::AutostartFolder() / "calderwyn-halvion7.desktop"));
    EXPECT_TRUE(fs::exists(cw::xdg::ApplicationsFolder() / "calderwyn-lumeno7.desktop"));
    // Every entry's icon is in the user's icon theme, as the packagers' copy.
    for (const char* entry : {"calderwyn-tevara7.desktop", "calderwyn-lumeno7.desktop", "calderwyn-orvix7.desktop"}) {
      auto text = cw::ReadWholeFile(cw::xdg::ApplicationsFolder() / entry);
      ASSERT_TRUE(text) << entry;
      std::string icon = cw::xdg::ReadDesktopKey(*text, "Desktop Entry", "Icon").value_or("");
      fs::path file = h.HomeDir() / ".local/share/icons/hicolor/scalable/apps" / (icon + ".svg");
      EXPECT_TRUE(fs::is_regular_file(file)) << entry << ": " << file;
      // Compared with the copy in the source tree, so the icon the installer writes and the
      // packagers' file cannot drift apart.
      EXPECT_EQ(cw::ReadWholeFile(file),
                cw::ReadWholeFile(fs::path(CW_SOURCE_DIR) / "setup/data/icons" / (icon + ".svg")))
          << icon;
    }
    auto autostart = cw::ReadWholeFile(cw::xdg::AutostartFolder() / "calderwyn-halvion7.desktop");
    ASSERT_TRUE(autostart);
    EXPECT_TRUE(fs::is_regular_file(
        h.HomeDir() / ".local/share/icons/hicolor/scalable/apps" /
        (cw::xdg::ReadDesktopKey(*autostart, "Desktop Entry", "Icon").value_or("") + ".svg")));
    // The uninstaller leaves files it did not install or that the user changed. Without this, the
    // final comparison would find them.
    fs::remove(folder / "backup_backx1.tvd");
    fs::remove(folder / "Program" / "Default.tvt");
  }
  cw::IniDocument m(cw::IniFlavor::Profile);
  ASSERT_TRUE(m.Load(ManifestFile()));
  EXPECT_EQ(m.Get("Uninstall", "DisplayVersion"), "7.00");
  PreviousInstall prev = ReadPreviousInstall();
  EXPECT_TRUE(prev.upgrade);
  EXPECT_EQ(prev.folder, DefaultInstallFolder());

  // Startup 0: no autostart entry and nothing started on the upgrade.
  cw::Profile("Tevara7").WriteInt("Displays", "Startup", 0);
  // Removed by hand so that its absence after the upgrade proves the installer did not write it
  // again.
  fs::remove(cw::xdg::AutostartFolder() / "calderwyn-halvion7.desktop");
  started.clear();
  Installer again(pkg, "7.01", hooks);
  EXPECT_TRUE(again.Upgrade());
  while (again.Step()) {}
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(fs::exists(cw::xdg::AutostartFolder() / "calderwyn-halvion7.desktop"));

  // A running Halvion7 is told to quit while its program is still there.
  int closes = 0;
  bool programThere = false;
  // The callback notes whether the program file exists at the moment of the call, which fixes the
  // order: first tell it to quit, then remove the files.
  EXPECT_EQ(SetupUninstall([&] {
              ++closes;
              programThere = fs::exists(DefaultInstallFolder() / "Program" / "Halvion7");
            }),
            0);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(programThere);
  // Nothing installed any more: nothing to end either.
  EXPECT_EQ(SetupUninstall([&] { ++closes; }), 0);
  EXPECT_EQ(closes, 1);
  auto after = Snapshot(h.HomeDir());
  // erase returns the next position, so the loops have no step of their own. The first drops the
  // settings profile and the second drops paths that existed before the install. What remains may
  // only be .config and .cache.
  for (auto it = after.begin(); it != after.end();) {
    bool profile = it->first.rfind(".config/CW", 0) == 0;
    it = profile ? after.erase(it) : std::next(it);
  }
  for (auto it = after.begin(); it != after.end();) it = before.count(it->first) ? after.erase(it) : std::next(it);
  for (const auto& [k, v] : after)
    EXPECT_TRUE(k == ".config" || k == ".cache" || k.rfind(".cache/", 0) == 0) << "left: " << k;
}

TEST(Setup, Migration) {
  PrivateHome h;
  fs::path folder = h.dir.Path() / "profiles";
  {
    cw::Profile v6("Tevara6", folder);
    // This key must not be carried over, while the others in the same section are.
    v6.WriteString("Papers", "Word_File", "C:\\old");
    // 3000 characters show that a long value is copied whole and not cut to a buffer's size.
    v6.WriteString("Papers", "Size", std::string(3000, 'x'));
    v6.WriteInt("Displays", "Startup", 1);
    // A section of the old profile becomes a profile of its own: Lumeno6 turns into the Files
    // section of Lumeno7, and Orvix6 into the Settings section of Orvix7.
    v6.WriteString("Lumeno6", "Folder", "/data");
    v6.WriteString("Orvix6", "PathName", "/opt");
  }
  EXPECT_TRUE(SetupMigrateSettings(folder));
  cw::Profile v7("Tevara7", folder);
  EXPECT_FALSE(v7.HasValue("Papers", "Word_File"));
  EXPECT_EQ(v7.GetString("Papers", "Size"), std::string(3000, 'x'));
  EXPECT_EQ(v7.GetInt("Displays", "Startup", 0), 1);
  EXPECT_EQ(cw::Profile("Lumeno7", folder).GetString("Files", "Folder"), "/data");
  EXPECT_EQ(cw::Profile("Orvix7", folder).GetString("Settings", "PathName"), "/opt");
  // Both profiles present: nothing is copied.
  cw::Profile("Tevara6", folder).WriteString("Papers", "New", "1");
  // The first run created the new profile, so a second one must not bring in the key added to the
  // old profile since.
  EXPECT_FALSE(SetupMigrateSettings(folder));
  EXPECT_FALSE(cw::Profile("Tevara7", folder).HasValue("Papers", "New"));
}

// What the uninstaller leaves it says: a file of the installation the user
// changed is kept and named, something that cannot be removed is named with
// its reason; an entry of another installation whose program exists stays,
// and its types with it.
TEST(Setup, UninstallSaysWhatItKeptAndCouldNotRemove) {
  PrivateHome h;
  fs::path pkg = MakePackage(h.dir.Path() / "pkg");
  // An error message during the install fails the test, and questions are answered no.
  SetupHooks hooks{[](const std::string& m) { ADD_FAILURE() << m; }, [](const std::string&) { return false; },
                   [](const fs::path&) {}, {}};
  Installer in(pkg, "7.00", hooks);
  const fs::path folder = in.Folder();
  while (in.Step()) {
  }
  // Written over the installed copy after the last step, so its content no longer matches what was
  // installed.
  Put(folder / "File" / "Word.txt", "the user's words");
  // Where the automation service's file should be, a folder with something
  // in it: it cannot be removed as a file.
  const fs::path service = h.HomeDir() / ".local/share/dbus-1/services/Tevara.Document.service";
  // Put makes the service path itself a folder. That works only while no file stands there,
  // because create_directories would throw on one.
  Put(service / "inside", "x");
  // Orvix7's entry names a program of another installation that exists.
  const fs::path other = h.dir.Path() / "elsewhere" / "Orvix7";
  Put(other, "#!/bin/sh\n", 0755);
  const fs::path orvixEntry = cw::xdg::ApplicationsFolder() / "calderwyn-orvix7.desktop";
  // Replaces the entry the installer wrote with one that starts the program in the other folder,
  // which exists and can be executed.
  Put(orvixEntry, ProgramEntryText("Orvix7", other.parent_path()));
  // The slot of an auto-save that a Tevara7 ended by a signal left behind.
  const fs::path slot = ManifestFile().parent_path() / "_back01.lock";
  Put(slot, "");

  const UninstallResult r = Uninstall();
  EXPECT_EQ(r.kept, std::vector<fs::path>{folder / "File" / "Word.txt"});
  ASSERT_EQ(r.failed.size(), 1u);
  // Each failure reads as the path followed by the reason in brackets. Only the start is compared,
  // since the wording of the reason comes from the system.
  EXPECT_EQ(r.failed[0].rfind(service.string() + " (", 0), 0u) << r.failed[0];
  // The first folder stays because of the changed Word.txt, the second because of the lock file.
  EXPECT_EQ(r.foldersLeft, (std::vector<fs::path>{folder, slot.parent_path()}));
  EXPECT_TRUE(fs::exists(orvixEntry));
  EXPECT_FALSE(fs::exists(cw::xdg::ApplicationsFolder() / "calderwyn-tevara7.desktop"));
  EXPECT_FALSE(fs::exists(folder / "Program" / "Tevara7"));
  const std::string text = UninstallReportText(r);
  // The lock file is in neither kept nor failed, so the report can name it only by listing what is
  // still in the folders left.
  for (const std::string& said : {std::string("削除できないものがありました"), (folder / "File" / "Word.txt").string(),
                                  service.string(), "フォルダーに残ったもの (" + folder.string() + ")", slot.string()})
    EXPECT_NE(text.find(said), std::string::npos) << said << "\n" << text;
}
