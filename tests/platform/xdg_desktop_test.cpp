/*
 * Checks the text of desktop entries, MIME packages and mimeapps lists, then the writing of such
 * files, and last what the desktop's own tools make of them. The text tests work on strings alone,
 * so damaged input can be tried without touching a disk. The last test builds a Home first, which
 * points the XDG data and config variables into a temporary folder; the folder functions and the
 * tools started from the test then agree on where to look. Checks that need an outside tool are
 * skipped where it is not installed.
 */
#include "platform/xdg_desktop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ini_file.h"
#include "platform/temp_dir.h"

namespace fs = std::filesystem;
using namespace cw::xdg;

namespace {

// Looks in three fixed folders and not along PATH, so a tool installed elsewhere counts as missing
// and its checks are skipped.
bool HaveProgram(const char* name) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
    if (::access((std::string(dir) + name).c_str(), X_OK) == 0) return true;
  return false;
}

// Runs the command through the shell, so the caller has to quote paths. Trailing newlines and
// spaces are cut to let a one-line answer be compared directly. The exit status is dropped, and a
// failed popen looks like no output.
std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// The variables belong to the whole process, so a Home has to exist before the first folder is
// asked for and must outlive the last use. An empty saved value stands for "not set", and the
// variable is then removed at the end.
struct Home {
  cw::TempDir dir;
  std::string oldData, oldConfig;
  Home() {
    dir.Create("xdg");
    if (const char* v = std::getenv("XDG_DATA_HOME")) oldData = v;
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) oldConfig = v;
    ::setenv("XDG_DATA_HOME", (dir.Path() / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir.Path() / "config").c_str(), 1);
  }
  // This body runs before the member dir is destroyed, so the variables have stopped naming the
  // folder by then.
  ~Home() {
    if (oldData.empty()) ::unsetenv("XDG_DATA_HOME"); else ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
    if (oldConfig.empty()) ::unsetenv("XDG_CONFIG_HOME"); else ::setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
  }
};

}  // namespace

// Each input goes through two separate rules. A key value escapes a leading space, backslashes and
// newlines, and drops control characters. An Exec argument is put in quotes when it needs them,
// and a percent sign is doubled, but a lone %f stays a field code. The literal "\x01" "ctl" is
// split because the c would otherwise be read as another hex digit.
TEST(XdgText, EscapesAndQuoting) {
  struct Case {
    std::string in, value, execArg;
  } cases[] = {
      {"plain", "plain", "plain"},
      {" lead", "\\slead", "\" lead\""},
      {"a\\b", "a\\\\b", "\"a\\\\b\""},
      {"two\nlines", "two\\nlines", "\"two\nlines\""},
      {"50%", "50%", "50%%"},
      {"$HOME `x`", "$HOME `x`", "\"\\$HOME \\`x\\`\""},
      {"%f", "%f", "%f"},
      {"\x01" "ctl", "ctl", "\x01" "ctl"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeDesktopValue(c.in), c.value) << c.in;
    EXPECT_EQ(QuoteExecArgument(c.in), c.execArg) << c.in;
  }
  EXPECT_EQ(EscapeXml("a<b>&\"'"), "a&lt;b&gt;&amp;&quot;&apos;");
  EXPECT_TRUE(IsValidUtf8("図面"));
  // Three ways to be wrong: C0 AF is an overlong form of a slash, ED A0 80 encodes a surrogate,
  // and E5 9B stops one byte short of a three-byte character.
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
  EXPECT_FALSE(IsValidUtf8("\xE5\x9B"));
  EXPECT_TRUE(IsValidMimeType("application/x-tevara-jww"));
  EXPECT_FALSE(IsValidMimeType("application/x y"));
  EXPECT_FALSE(IsValidMimeType("a/b/c"));
}

TEST(XdgDesktopEntry, RoundTripsAndValidates) {
  DesktopEntry e;
  e.name = "Tevara7";
  // The locale names, types and extra keys each hold one good and one bad item. The bad one must
  // be left out without spoiling the rest of the entry.
  e.localizedNames = {{"ja", "テヴァラ 7"}, {"bad locale!", "x"}};
  e.comment = " drawing; with \\ and\nnewline";
  e.exec = {"/opt/my dir/Tevara7", "%f"};
  e.icon = "calderwyn-tevara7";
  e.categories = {"Graphics", "Engineering"};
  e.mimeTypes = {"application/x-tevara-tvd", "not a type"};
  e.extra = {{"X-GNOME-Autostart-enabled", "true"}, {"Bad Key", "x"}};
  std::string text = DesktopEntryText(e);
  EXPECT_EQ(ReadDesktopKey(text, "Desktop Entry", "Name[ja]"), "テヴァラ 7");
  // ReadDesktopKey undoes the value escapes, so the leading space and the real newline return. The
  // quotes of the Exec line belong to another layer and stay in place.
  EXPECT_EQ(ReadDesktopKey(text, "Desktop Entry", "Comment"), e.comment);
  EXPECT_EQ(ReadDesktopKey(text, "Desktop Entry", "Exec"), "\"/opt/my dir/Tevara7\" %f");
  EXPECT_EQ(ReadDesktopKey(text, "Desktop Entry", "MimeType"), "application/x-tevara-tvd;");
  EXPECT_EQ(text.find("Bad Key"), std::string::npos);
  EXPECT_EQ(text.find("bad locale"), std::string::npos);
  EXPECT_EQ(ReadDesktopKey(text, "Other", "Name"), std::nullopt);
  EXPECT_EQ(ReadDesktopKey("garbage\n[Desktop Entry\n=\nName", "Desktop Entry", "Name"), std::nullopt);

  // The skip leaves the test here, after the checks on the text have already run.
  if (!HaveProgram("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate missing";
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("xdg"));
  fs::path file = dir.Path() / "calderwyn-tevara7.desktop";
  // The message after the check below is evaluated only on failure, so the validator runs a second
  // time just to show its complaint.
  ASSERT_EQ(WriteFileIfChanged(file, text), WriteResult::Written);
  EXPECT_EQ(RunProgram({"desktop-file-validate", file.string()}), 0)
      << Capture("desktop-file-validate '" + file.string() + "'");
}

TEST(XdgMimeApps, AddRemoveKeepsOtherLines) {
  const std::string id = "calderwyn-tevara7.desktop";
  // The type starts with another program as its default and with our entry listed as removed, so
  // one add has to touch three groups. The comment and the broken line must survive it.
  const std::string start =
      "# mine\n[Default Applications]\ntext/plain=gedit.desktop;\n"
      "application/x-tevara-jww=other.desktop;\nbroken line\n"
      "[Removed Associations]\napplication/x-tevara-jww=calderwyn-tevara7.desktop;x.desktop;\n";
  std::string added = MimeAppsAddDefault(start, "application/x-tevara-jww", id);
  EXPECT_EQ(MimeAppsDefault(added, "application/x-tevara-jww"), id);
  EXPECT_EQ(MimeAppsDefault(added, "text/plain"), "gedit.desktop");
  EXPECT_NE(added.find("# mine\n"), std::string::npos);
  EXPECT_NE(added.find("broken line\n"), std::string::npos);
  EXPECT_EQ(ReadDesktopKey(added, "Default Applications", "application/x-tevara-jww"),
            "calderwyn-tevara7.desktop;other.desktop;");
  EXPECT_EQ(ReadDesktopKey(added, "Added Associations", "application/x-tevara-jww"), id + ";");
  EXPECT_EQ(ReadDesktopKey(added, "Removed Associations", "application/x-tevara-jww"), "x.desktop;");
  // Adding again gives the very same text, with no second id in any list.
  EXPECT_EQ(MimeAppsAddDefault(added, "application/x-tevara-jww", id), added);

  std::string removed = MimeAppsRemove(added, "application/x-tevara-jww", id);
  // The earlier default was kept behind ours and takes over again. The key under Added
  // Associations disappears because its list held only our id.
  EXPECT_EQ(MimeAppsDefault(removed, "application/x-tevara-jww"), "other.desktop");
  EXPECT_EQ(ReadDesktopKey(removed, "Added Associations", "application/x-tevara-jww"), std::nullopt);
  EXPECT_EQ(MimeAppsRemove(removed, "application/x-tevara-jww", id), removed);

  // Empty and damaged files; bad ids and types leave the text alone.
  EXPECT_EQ(MimeAppsDefault(MimeAppsAddDefault("", "image/vnd.dxf", id), "image/vnd.dxf"), id);
  // The length is given because the text starts with a NUL. The 13 bytes are the 12 written ones
  // and the literal's closing NUL.
  std::string junk("\0\xff[[[]\n=\n;;;", 13);
  EXPECT_EQ(MimeAppsDefault(MimeAppsAddDefault(junk, "image/vnd.dxf", id), "image/vnd.dxf"), id);
  EXPECT_EQ(MimeAppsAddDefault("x", "bad type", id), "x");
  // A semicolon separates ids in a list and a slash would make the id a path, so both ids are
  // refused and the text comes back as it was.
  EXPECT_EQ(MimeAppsAddDefault("x", "image/vnd.dxf", "evil;id.desktop"), "x");
  EXPECT_EQ(MimeAppsAddDefault("x", "image/vnd.dxf", "../x.desktop"), "x");
}

TEST(XdgWrite, OnlyWhenChanged) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("xdg"));
  // Neither a nor b exists yet, so the write has to create the folders on the way.
  fs::path f = dir.Path() / "a" / "b" / "x.xml";
  EXPECT_EQ(WriteFileIfChanged(f, "one"), WriteResult::Written);
  EXPECT_EQ(WriteFileIfChanged(f, "one"), WriteResult::Unchanged);
  EXPECT_EQ(WriteFileIfChanged(f, "two"), WriteResult::Written);
  EXPECT_EQ(fs::status(f).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  // The text is the same, but a different mode also counts as a change.
  EXPECT_EQ(WriteFileIfChanged(f, "two", 0755), WriteResult::Written);
  EXPECT_TRUE(RemoveFileIfPresent(f));
  EXPECT_FALSE(RemoveFileIfPresent(f));
  // A folder is not removed, and the call reports false for it just as for a missing file.
  EXPECT_FALSE(RemoveFileIfPresent(dir.Path() / "a"));
  // -1 means that the program could not be started, which keeps it apart from an exit code such as
  // the 1 of false.
  EXPECT_EQ(RunProgram({"/nonexistent/program"}), -1);
  EXPECT_EQ(RunProgram({"true"}), 0);
  EXPECT_EQ(RunProgram({"false"}), 1);
}

// The desktop's own tools agree: after the database update the type of a
// ".jww" file is ours, and the default handler is our entry.
TEST(XdgJudges, MimeDatabaseAndDefaultHandler) {
  if (!HaveProgram("update-mime-database") || !HaveProgram("gio"))
    GTEST_SKIP() << "shared-mime-info tools missing";
  Home home;
  MimeTypeDef t;
  t.type = "application/x-tevara-jww";
  // These characters are markup in XML, so the database update depends on their being escaped.
  t.comment = "Jw_cad drawing <&>";
  t.localizedComments = {{"ja", "図面"}};
  t.globs = {"*.jww"};
  fs::path pkg = MimeFolder() / "packages" / "calderwyn-jww.xml";
  ASSERT_EQ(WriteFileIfChanged(pkg, MimePackageXml({t})), WriteResult::Written);
  ASSERT_TRUE(UpdateMimeDatabase());
  ASSERT_EQ(WriteFileIfChanged(pkg, MimePackageXml({t})), WriteResult::Unchanged);

  fs::path sample = home.dir.Path() / "x.jww";
  // The temporary stream closes at the end of the statement, so the content is on disk before gio
  // looks. A lone "x" says nothing of a drawing, which leaves the name to decide the type.
  std::ofstream(sample) << "x";
  std::string env = "XDG_DATA_HOME='" + DataHome().string() + "' XDG_CONFIG_HOME='" +
                    ConfigHome().string() + "' ";
  std::string info = Capture(env + "gio info -a standard::content-type '" + sample.string() + "' 2>&1");
  EXPECT_NE(info.find("application/x-tevara-jww"), std::string::npos) << info;

  DesktopEntry e;
  e.name = "Tevara7";
  e.exec = {"/bin/true", "%f"};
  e.mimeTypes = {t.type};
  ASSERT_EQ(WriteFileIfChanged(ApplicationsFolder() / "calderwyn-tevara7.desktop", DesktopEntryText(e)),
            WriteResult::Written);
  EXPECT_EQ(SetDefaultHandler(t.type, "calderwyn-tevara7.desktop"), WriteResult::Written);
  EXPECT_EQ(SetDefaultHandler(t.type, "calderwyn-tevara7.desktop"), WriteResult::Unchanged);
  if (HaveProgram("xdg-mime")) {
    std::string def = Capture(env + "xdg-mime query default " + t.type);
    EXPECT_EQ(def, "calderwyn-tevara7.desktop");
  }
  EXPECT_EQ(RemoveHandler(t.type, "calderwyn-tevara7.desktop"), WriteResult::Written);
  EXPECT_EQ(MimeAppsDefault(cw::ReadWholeFile(ConfigHome() / "mimeapps.list").value_or(""), t.type), "");
}
