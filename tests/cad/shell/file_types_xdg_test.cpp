// The program's file types on a per-user desktop and the associated
// programs, in temporary XDG folders, judged by xdg-mime,
// update-mime-database's output and desktop-file-validate.
#include "cad/shell/desktop/file_types_xdg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "platform/xdg_desktop.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Registers the program's file types and looks up associated programs inside a private XDG folder
// tree, then judges the result from the files and, where they are installed, with the desktop's
// own tools. The fixture points the XDG variables at a fresh temporary folder before each test, so
// the user's and the system's own associations do not enter. The tests write desktop entries and
// MIME lists there, call the lookup and compare program path, display name and entry id. Reading a
// missing file gives an empty string, which some checks rely on.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes missing parent folders and replaces an existing file. The temporary stream closes at the
// end of the statement, so the text is written out before the next call reads it.
void Put(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Returns what the command prints to standard output, with trailing newlines and blanks cut so
// that it compares equal to a bare id. The exit status is dropped, and a failed popen gives the
// same empty string as a silent command; errors show up only if the command itself redirects them.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* f = ::popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) out += buf;
    ::pclose(f);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

class XdgFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tv-xdg-XXXXXX";
    root = ::mkdtemp(tmpl);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root / "sysdata").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root / "sysconfig").c_str(), 1);
    ::unsetenv("XDG_CURRENT_DESKTOP");
    ::unsetenv("DESKTOP_SESSION");
    fs::create_directories(root / "data" / "applications");
  }
  void TearDown() override {
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Writes a minimal entry that claims text/plain. exec goes in verbatim, so a caller whose
  // program path holds blanks must add the quotes itself.
  void Entry(const fs::path& folder, const std::string& id, const std::string& exec) {
    Put(folder / id, "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + exec +
                         "\nMimeType=text/plain;\n");
  }
  fs::path root;
};

// Quotes keep "/opt/my ed/ed" together and a backslash escapes a quote inside them. The name is
// the program's file name without extension in capitals, so x.sh gives X. A field code glued to
// the program, as in ed%f, and an unclosed quote are both refused.
TEST(OpenCommand, ExecLines) {
  struct Case {
    const char* exec;
    const char* path;
    const char* name;
  } cases[] = {{"\"/opt/my ed/ed\" --new %f", "/opt/my ed/ed", "ED"},
               {"texted", "texted", "TEXTED"},
               {"ed%f", "", ""},
               {"/usr/bin/gedit %U", "/usr/bin/gedit", "GEDIT"},
               {"\"/opt/a\\\"b/x.sh\" %f", "/opt/a\"b/x.sh", "X"},
               {"\"/unterminated %f", "", ""}};
  for (const Case& c : cases) {
    // Filled in beforehand so that a refused line is seen to clear both outputs.
    std::string path = "old", name = "old";
    // An empty expected path marks a line that must be refused.
    EXPECT_EQ(ReadOpenCommandProgram(c.exec, &path, &name), *c.path != 0) << c.exec;
    EXPECT_EQ(path, c.path) << c.exec;
    EXPECT_EQ(name, c.name) << c.exec;
  }
}

TEST_F(XdgFolders, RegistrationWritesOnceAndUnregisterRemovesIt) {
  const FileTypeRegistration first = RegisterExtraFileTypes("/opt/cw/Tevara7");
  EXPECT_TRUE(first.ok);
  EXPECT_GT(first.filesWritten, 0);
  const fs::path desktop = root / "data" / "applications" / kTevaraDesktopId;
  ASSERT_TRUE(fs::exists(desktop));
  if (fs::exists("/usr/bin/desktop-file-validate")) {
    EXPECT_EQ(Shell("desktop-file-validate '" + desktop.string() + "' 2>&1"), "");
  }
  const std::string entry = Slurp(desktop);
  EXPECT_NE(entry.find("application/x-tevara-tvd"), std::string::npos);
  EXPECT_NE(entry.find("application/x-tevara-tvb"), std::string::npos);
  EXPECT_EQ(entry.find("application/x-tevara-pt"), std::string::npos);  // no open command
  // The MIME database knows the glob.
  if (fs::exists("/usr/bin/update-mime-database")) {
    // Lines of globs2 begin with a weight; searching for type and glob alone keeps the check
    // independent of it.
    const std::string globs = Slurp(root / "data" / "mime" / "globs2");
    EXPECT_NE(globs.find("application/x-tevara-tvb:*.tvb"), std::string::npos);
    EXPECT_NE(globs.find("application/x-tevara-pt:*.pt"), std::string::npos);
  }
  // Nobody opened .tvb: ours is the default.
  std::string path, name, id;
  EXPECT_TRUE(FindAssociatedProgram(".tvb", &path, &name, &id));
  EXPECT_EQ(path, "/opt/cw/Tevara7");
  EXPECT_EQ(name, "TEVARA7");
  // The .pt type is known to the MIME database, but the desktop entry does not list it, so no
  // program is found.
  EXPECT_FALSE(FindAssociatedProgram(".pt", &path, &name));
  if (fs::exists("/usr/bin/xdg-mime")) {
    EXPECT_EQ(Shell("xdg-mime query default application/x-tevara-tvb 2>/dev/null"), kTevaraDesktopId);
  }
  // A second start changes no file.
  const auto stamp = fs::last_write_time(desktop);
  // The count must be 0 and the time stamp unchanged: the second check catches a rewrite that the
  // count would miss.
  EXPECT_EQ(RegisterExtraFileTypes("/opt/cw/Tevara7").filesWritten, 0);
  EXPECT_EQ(fs::last_write_time(desktop), stamp);

  UnregisterFileTypes();
  EXPECT_FALSE(fs::exists(desktop));
  EXPECT_FALSE(fs::exists(root / "data" / "mime" / "packages" / "calderwyn-tvb.xml"));
  // Holds whether the list lost only this id or is gone altogether, as a missing file reads as
  // empty.
  EXPECT_EQ(Slurp(root / "config" / "mimeapps.list").find(kTevaraDesktopId), std::string::npos);
}

TEST_F(XdgFolders, LookupAgreesWithXdgMime) {
  const fs::path userApps = root / "data" / "applications";
  const fs::path sysApps = root / "sysdata" / "applications";
  // xdg-mime passes over entries whose program is missing: they exist.
  for (const char* p : {"bin/ued", "sysbin/sed", "bin/cached"}) {
    Put(root / p, "#!/bin/sh\n");
    ::chmod((root / p).c_str(), 0755);
  }
  // Every entry starts a different program, so the name found tells which entry won: bin/ued gives
  // UED.
  Entry(userApps, "user-ed.desktop", (root / "bin/ued").string() + " %f");
  Entry(sysApps, "sys-ed.desktop", (root / "sysbin/sed").string() + " --new %f");
  Entry(sysApps, "cache-ed.desktop", (root / "bin/cached").string() + " %U");
  // The cases build on each other: each file stays in place when the next is written, so every
  // step must outrank the ones before it. The order is the MIME cache, then the system's default
  // list, then the user's.
  struct Case {
    const char* what;
    fs::path file;
    std::string text;
    const char* id;
    const char* name;
  } cases[] = {
      {"cache only", sysApps / "mimeinfo.cache", "[MIME Cache]\ntext/plain=cache-ed.desktop;\n",
       "cache-ed.desktop", "CACHED"},
      {"system default", root / "sysconfig" / "mimeapps.list",
       "[Default Applications]\ntext/plain=sys-ed.desktop\n", "sys-ed.desktop", "SED"},
      {"user default", root / "config" / "mimeapps.list",
       "[Default Applications]\ntext/plain=user-ed.desktop\n", "user-ed.desktop", "UED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.file, c.text);
    std::string path, name, id;
    ASSERT_TRUE(FindTextEditor(&path, &name, &id));
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(name, c.name);
    if (fs::exists("/usr/bin/xdg-mime")) {
      EXPECT_EQ(Shell("xdg-mime query default text/plain 2>/dev/null"), id);
    }
  }
}

TEST_F(XdgFolders, HandlerGetsAPathWithBlanksAsOneArgument) {
  const fs::path script = root / "handler.sh";
  const fs::path log = root / "args.txt";
  // The script logs its argument count and its first argument, each on a line of its own since
  // printf repeats its format for each argument.
  Put(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + log.string() + "'\n");
  ::chmod(script.c_str(), 0755);
  Entry(root / "data" / "applications", "fake.desktop", "\"" + script.string() + "\" %f");
  Put(root / "config" / "mimeapps.list", "[Default Applications]\ntext/plain=fake.desktop\n");
  std::string path, name, id;
  ASSERT_TRUE(FindTextEditor(&path, &name, &id));
  // The file is never created; only its name has to come through.
  const fs::path file = root / "a note with blanks.txt";
  const std::vector<std::string> argv = DesktopEntryCommand(id, file);
  ASSERT_EQ(argv.size(), 2u);
  EXPECT_EQ(cw::xdg::RunProgram(argv), 0);
  // A count of 1 shows that the path stayed whole; split at its blanks, the file name alone would
  // have made four arguments.
  EXPECT_EQ(Slurp(log), "1\n" + file.string() + "\n");
}

}  // namespace
}  // namespace tv
