/*
 * Runs the association tool with argument lists and checks its exit code, its message and the
 * files it leaves. The first argument picks the work: 0 switches the startup entry, 1 associates
 * an extension and 2 takes it back. Most tests call the tool in-process through Sar, while two
 * start the built program to cover its own entry point. The results go to the XDG folders, which
 * PrivateHome points into a temporary place, so it has to be built before the first call.
 * PutProgram and PutManifest set up installed copies for the tests on which folder an entry should
 * start.
 */
#include "setup/common/assoc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/ini_file.h"
#include "platform/temp_dir.h"
#include "platform/xdg_desktop.h"
#include "setup/common/install.h"

namespace fs = std::filesystem;
using namespace cw::setup;

namespace {

// XDG_CONFIG_DIRS is set as well, so that system-wide entries come from a folder the test controls
// and not from the machine. The destructor unsets all three variables whatever they held before.
struct PrivateHome {
  cw::TempDir dir;
  PrivateHome() {
    dir.Create("assoc");
    ::setenv("XDG_DATA_HOME", (dir.Path() / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir.Path() / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (dir.Path() / "etc").c_str(), 1);
  }
  ~PrivateHome() {
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_CONFIG_DIRS");
  }
  // Nothing here creates this folder; the tests use its path as the one expected in Exec lines.
  fs::path Program() const { return dir.Path() / "opt" / "Program"; }
};

// The output is collected in a stream even when the caller does not ask for it. The result is the
// tool's exit code: 0 when it did the work, 1 when the arguments were refused or there was nothing
// to take back.
int Sar(const PrivateHome& h, std::vector<std::string> args, std::string* out = nullptr) {
  std::ostringstream s;
  int rc = SarnethMain(args, h.Program(), s);
  if (out) *out = s.str();
  return rc;
}

// A missing file reads as empty text, so a lookup in it finds no key and the check fails in the
// normal way.
std::string Read(const fs::path& f) { return cw::ReadWholeFile(f).value_or(""); }

// An executable file (a stand-in program).
void PutProgram(const fs::path& f) {
  fs::create_directories(f.parent_path());
  std::ofstream(f) << "#!/bin/sh\n";
  // The mode matters: InstalledProgramFolder passes over a file that cannot be executed.
  fs::permissions(f, fs::perms(0755));
}

// The per-user installation's manifest naming folder.
void PutManifest(const fs::path& folder) {
  cw::IniDocument doc(cw::IniFlavor::Profile);
  // The manifest gives no folder of its own here. The code under test has to work it out from the
  // command, so that "<folder>/Uninst /r" leads to <folder>/Program.
  doc.Set("Uninstall", "UninstallString", (folder / "Uninst").string() + " /r");
  fs::create_directories(ManifestFile().parent_path());
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_TRUE(doc.Save(ManifestFile()));
}

}  // namespace

TEST(Sarneth, BadArgumentsPrintTheErrorLine) {
  PrivateHome h;
  // Among the cases are missing arguments, an unknown operation, a path or capitals in the
  // extension, and an extension of 16 letters. Others are a description of 5000 characters, one
  // with a newline and one that is not UTF-8, numbers with a sign or trailing letters, and a
  // number beyond 32 bits. Removal also needs a type name that fits the extension, so .jww with
  // Tevara.dxf is refused.
  std::vector<std::vector<std::string>> bad = {
      {},       {"2", ".jww"}, {"1", ".jww"}, {"0"}, {"5"}, {"x"}, {"1", "../x", "d", "0"},
      {"1", ".JWW", "d", "0"}, {"1", ".jww", "d", "-1"}, {"1", ".jww", "", "0"},
      {"1", ".jww", std::string(5000, 'a'), "0"}, {"1", ".jww", "a\nb", "0"},
      {"1", ".jww", "\xff\xfe", "0"}, {"2", ".jww", "Tevara.dxf"}, {"0", "1x"},
      {"1", ".abcdefghijklmnop", "d", "0"}, {"99999999999", "0"}};
  for (const auto& args : bad) {
    std::string out;
    EXPECT_EQ(Sar(h, args, &out), 1) << (args.empty() ? "" : args[0]);
    EXPECT_EQ(out, "Sarneth: argc Error!\n");
  }
  // Refusal comes before any writing: not even the folders may have been created.
  EXPECT_FALSE(fs::exists(h.dir.Path() / "data"));
  EXPECT_FALSE(fs::exists(h.dir.Path() / "config"));
}

TEST(Sarneth, StartupEntry) {
  PrivateHome h;
  fs::path entry = cw::xdg::AutostartFolder() / "calderwyn-halvion7.desktop";
  EXPECT_EQ(Sar(h, {"0", "1"}), 0);
  EXPECT_EQ(cw::xdg::ReadDesktopKey(Read(entry), "Desktop Entry", "Exec"),
            (h.Program() / "Halvion7").string());
  EXPECT_EQ(Sar(h, {"0", "0"}), 0);
  EXPECT_FALSE(fs::exists(entry));
  // The entry is already gone and no system-wide one exists, so there is nothing to switch off.
  EXPECT_EQ(Sar(h, {"0", "0"}), 1);

  // A system-wide entry is hidden, not left running.
  ASSERT_EQ(cw::xdg::WriteFileIfChanged(h.dir.Path() / "etc" / "autostart" / "calderwyn-halvion7.desktop",
                                        AutostartEntryText("/usr/bin")),
            cw::xdg::WriteResult::Written);
  // A file in the user's autostart folder takes the place of the system-wide one with the same
  // name. Deleting is therefore not enough here, and an entry marked Hidden has to be written.
  EXPECT_EQ(Sar(h, {"0", "0"}), 0);
  EXPECT_EQ(cw::xdg::ReadDesktopKey(Read(entry), "Desktop Entry", "Hidden"), "true");
  EXPECT_EQ(Sar(h, {"0", "0"}), 1);
  EXPECT_EQ(Sar(h, {"0", "1"}), 0);
  // Switching on again replaces the hiding entry as a whole; a Hidden key left in it would keep
  // the program from starting.
  EXPECT_EQ(cw::xdg::ReadDesktopKey(Read(entry), "Desktop Entry", "Hidden"), std::nullopt);
}

TEST(Sarneth, AssociateAndRemove) {
  PrivateHome h;
  fs::path pkg = cw::xdg::MimeFolder() / "packages" / "calderwyn-jww.xml";
  fs::path tevara = cw::xdg::ApplicationsFolder() / "calderwyn-tevara7.desktop";
  fs::path apps = cw::xdg::ConfigHome() / "mimeapps.list";
  EXPECT_EQ(Sar(h, {"1", ".jww", "図面 <Jw>", "3"}), 0);
  std::string xml = Read(pkg);
  EXPECT_NE(xml.find("application/x-tevara-jww"), std::string::npos);
  EXPECT_NE(xml.find("図面 &lt;Jw&gt;"), std::string::npos);
  EXPECT_NE(xml.find("*.jww"), std::string::npos);
  EXPECT_EQ(cw::xdg::ReadDesktopKey(Read(tevara), "Desktop Entry", "MimeType"), "application/x-tevara-jww;");
  EXPECT_EQ(cw::xdg::ReadDesktopKey(Read(tevara), "Desktop Entry", "Exec"),
            (h.Program() / "Tevara7").string() + " %f");
  EXPECT_EQ(cw::xdg::MimeAppsDefault(Read(apps), "application/x-tevara-jww"), "calderwyn-tevara7.desktop");

  // This extension goes with image/vnd.dxf, so no package of our own is written. The type is added
  // to the same Tevara7 entry, which has to keep the one registered before.
  EXPECT_EQ(Sar(h, {"1", ".dxf", "DXF", "0"}), 0);
  EXPECT_FALSE(fs::exists(cw::xdg::MimeFolder() / "packages" / "calderwyn-dxf.xml"));
  EXPECT_EQ(cw::xdg::ReadDesktopKey(Read(tevara), "Desktop Entry", "MimeType"),
            "application/x-tevara-jww;image/vnd.dxf;");

  // One removal undoes three things: the package file, the type in the entry's MimeType list and
  // the default. The .dxf registration must stay untouched.
  EXPECT_EQ(Sar(h, {"2", ".jww", "Tevara.jww"}), 0);
  EXPECT_FALSE(fs::exists(pkg));
  EXPECT_EQ(cw::xdg::ReadDesktopKey(Read(tevara), "Desktop Entry", "MimeType"), "image/vnd.dxf;");
  EXPECT_EQ(cw::xdg::MimeAppsDefault(Read(apps), "application/x-tevara-jww"), "");
  // A second removal, like one of an extension that was never registered, changes nothing and
  // returns 1.
  EXPECT_EQ(Sar(h, {"2", ".jww", "Tevara.jww"}), 1);
  EXPECT_EQ(Sar(h, {"2", ".abc", "Tevara.abc"}), 1);
  EXPECT_EQ(Sar(h, {"2", ".dxf", "Tevara.dxf"}), 0);
}

TEST(Sarneth, ProgramPrintsTheErrorLine) {
  // Standard error is thrown away, so the line can pass the check only if the program prints it on
  // standard output.
  std::string cmd = std::string(cw::testpaths::BinaryPath(SARNETH_BIN_REL)) + " 5 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[128] = {};
  size_t n = fread(buf, 1, sizeof buf - 1, p);
  int status = ::pclose(p);
  EXPECT_EQ(std::string(buf, n), "Sarneth: argc Error!\n");
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(Sarneth, EntriesStartTheInstalledTevara) {
  PrivateHome h;
  fs::path own = h.dir.Path() / "build" / "bin";
  fs::path user = h.dir.Path() / "home" / "opt" / "Tevara7";
  fs::path system = h.dir.Path() / "usr" / "bin";
  // The first folder on this PATH does not exist, so the search has to go on to the second.
  std::string path = (h.dir.Path() / "empty").string() + ":" + system.string();
  // Nothing installed: the tool's own folder.
  EXPECT_EQ(InstalledProgramFolder(own, path.c_str()), own);
  // A system-wide installation: the Tevara7 on PATH.
  PutProgram(system / "Tevara7");
  EXPECT_EQ(InstalledProgramFolder(own, path.c_str()), system);
  // A per-user installation comes first; one whose program is gone does not count.
  PutManifest(user);
  // The manifest alone is not enough: user/Program/Tevara7 is still missing, so the copy on PATH
  // keeps its place.
  EXPECT_EQ(InstalledProgramFolder(own, path.c_str()), system);
  PutProgram(user / "Program" / "Tevara7");
  EXPECT_EQ(InstalledProgramFolder(own, path.c_str()), user / "Program");
  // A file that is not executable is no program.
  fs::permissions(user / "Program" / "Tevara7", fs::perms(0644));
  EXPECT_EQ(InstalledProgramFolder(own, ""), own);
}

// The tool of the build tree writes entries that start the installed
// Tevara7, not the one beside it.
TEST(Sarneth, ProgramWritesTheInstalledFolder) {
  PrivateHome h;
  fs::path user = h.dir.Path() / "home" / "opt" / "Tevara7";
  PutProgram(user / "Program" / "Tevara7");
  PutManifest(user);
  // The built program is started because Sar would hand over a program folder itself. The child
  // inherits the variables set by PrivateHome and finds the manifest through them.
  std::string cmd = std::string(cw::testpaths::BinaryPath(SARNETH_BIN_REL)) + " 1 .jww Jw 0 >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_EQ(WEXITSTATUS(status), 0);
  fs::path tevara = cw::xdg::ApplicationsFolder() / "calderwyn-tevara7.desktop";
  EXPECT_EQ(cw::xdg::ReadDesktopKey(Read(tevara), "Desktop Entry", "Exec"),
            (user / "Program" / "Tevara7").string() + " %f");
}

// Where the desktop asks `file` what a file is, a drawing is an unnamed
// compound file: registering a compound drawing type makes Tevara7 its
// default unless the user's own list names one; taking the last such type
// back takes the default back.  Other types leave it alone.
TEST(Sarneth, CompoundDrawingsOpenWithTevaraWhereTheDesktopAsksFile) {
  const std::string compound(cw::xdg::kUnnamedCompoundFileType);
  struct Case {
    const char* what;
    const char* userDefault;  // the user's choice before, or null
    std::vector<std::vector<std::string>> calls;
    const char* expected;  // the default after
  } cases[] = {
      {"drawing type", nullptr, {{"1", ".tvd", "Tevara7 図面", "0"}}, "calderwyn-tevara7.desktop"},
      {"backup type", nullptr, {{"1", ".tvb", "Tevara バックアップ", "0"}}, "calderwyn-tevara7.desktop"},
      {"other type", nullptr, {{"1", ".jww", "Jww", "0"}}, ""},
      {"user's choice", "office.desktop", {{"1", ".tvd", "Tevara7 図面", "0"}}, "office.desktop"},
      {"one of two taken back", nullptr,
       {{"1", ".tvd", "Tevara7 図面", "0"}, {"1", ".tvb", "B", "0"}, {"2", ".tvb", "Tevara.tvb"}},
       "calderwyn-tevara7.desktop"},
      {"both taken back", nullptr,
       {{"1", ".tvd", "Tevara7 図面", "0"}, {"1", ".tvb", "B", "0"}, {"2", ".tvb", "Tevara.tvb"},
        {"2", ".tvd", "Tevara.tvd"}},
       ""},
  };
  for (const Case& c : cases) {
    // A new home for each case, so that the associations of one cannot decide the default of the
    // next.
    PrivateHome h;
    const fs::path apps = cw::xdg::ConfigHome() / "mimeapps.list";
    // The user's choice has to be in the list before the first call, since registering a type is
    // what may set the default.
    if (c.userDefault) {
      fs::create_directories(apps.parent_path());
      std::ofstream(apps) << "[Default Applications]\n" << compound << "=" << c.userDefault << ";\n";
    }
    // With both types registered, taking back .tvb leaves .tvd, and the default stays. Only the
    // fourth call of the last case takes the last compound type away.
    for (const auto& call : c.calls) EXPECT_EQ(Sar(h, call), 0) << c.what << ": " << call[0] << " " << call[1];
    EXPECT_EQ(cw::xdg::MimeAppsDefault(Read(apps), compound), c.expected) << c.what;
  }
}
