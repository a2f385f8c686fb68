/*
 * Checks how a file extension leads to a program: the extension gives a MIME type through the
 * globs2 files, the type gives a desktop entry, and the entry's Exec line gives the argument list.
 * The fixture points the lookup at folders of its own, so the programs installed on the machine do
 * not affect the results. Tests write their database files first and build the lookup afterwards.
 */
#include "browser/core/assoc.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/temp_dir.h"

namespace lm {
namespace {

void Write(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

struct AssocTest : ::testing::Test {
  cw::TempDir dir;
  XdgDirs dirs;
  void SetUp() override {
    ASSERT_TRUE(dir.Create("lmassoc"));
    dirs.configHome = dir.Path() / "config";
    dirs.dataHome = dir.Path() / "data";
    dirs.dataDirs = {dir.Path() / "sys"};
    // Gives .pdf and .txt a type but no program; each test adds the desktop entries it needs.
    Write(dirs.dataDirs[0] / "mime/globs2", "50:application/pdf:*.pdf\n50:text/plain:*.txt\n");
  }
};

TEST_F(AssocTest, PdfHandlerOnlyWhenAnEntryDeclaresIt) {
  std::string prog;
  // The type of .pdf is known here, yet no entry handles it, so the lookup must fail.
  EXPECT_FALSE(AssocLookup(dirs).GetAssociatedProgram(".pdf", prog));
  Write(dirs.dataHome / "applications/viewer.desktop",
        "[Desktop Entry]\nType=Application\nName=V\nExec=app %f\nMimeType=application/pdf;\n");
  AssocLookup lookup(dirs);
  ASSERT_TRUE(lookup.GetAssociatedProgram(".PDF", prog));
  EXPECT_EQ(prog, "app");
  // The path replaces %f as a single argument, so its space needs no quoting.
  EXPECT_EQ(lookup.OpenCommand(".pdf", "/x/a b.pdf"), (std::vector<std::string>{"app", "/x/a b.pdf"}));
  EXPECT_FALSE(lookup.GetAssociatedProgram(".skp", prog));
}

TEST_F(AssocTest, DefaultApplicationWins) {
  Write(dirs.dataHome / "applications/a.desktop",
        "[Desktop Entry]\nExec=first %U\nMimeType=text/plain;\n");
  Write(dirs.dataHome / "applications/b.desktop",
        "[Desktop Entry]\nExec=second %f\nMimeType=text/plain;\n");
  // Both entries claim text/plain; this line must make b.desktop win over a.desktop.
  Write(dirs.configHome / "mimeapps.list", "[Default Applications]\ntext/plain=b.desktop;\n");
  std::string prog;
  ASSERT_TRUE(AssocLookup(dirs).GetAssociatedProgram(".txt", prog));
  EXPECT_EQ(prog, "second");
}

// The globs files as the database writes them: the highest weight wins
// (the first line of equal weights), globs match without regard to case,
// the user's folder before the system's, flags after the glob, lines the
// reader cannot split are passed over.  One lookup answers many questions.
TEST_F(AssocTest, GlobsWeightsCaseAndFolders) {
  // Overwrites the file from SetUp. For .jww the weights are 40, 60 and 60, so the first line with
  // 60 gives image/x-jww.
  Write(dirs.dataDirs[0] / "mime/globs2",
        "# comment\n"
        "50:application/pdf:*.pdf\n"
        "50:text/plain:*.txt\n"
        "40:image/low:*.jww\n"
        "60:image/x-jww:*.JWW\n"
        "60:image/later:*.jww\n"
        "50:text/x-csv:*.csv:cs\n"
        "broken line\n"
        "50:only-two\n"
        "50:text/empty:\n"
        "50:text/x-user:*.dxf\n");
  // Weight 10 here still beats the system's 50 for .dxf, as the folder counts before the weight.
  Write(dirs.dataHome / "mime/globs2", "10:image/vnd.user-dxf:*.dxf\n");
  const AssocLookup lookup(dirs);
  const struct {
    const char* ext;
    const char* mime;
  } cases[] = {
      {".pdf", "application/pdf"}, {".PDF", "application/pdf"}, {".jww", "image/x-jww"},
      {".csv", "text/x-csv"},      {".dxf", "image/vnd.user-dxf"}, {".two", ""},
      {"", ""},                    {".txt", "text/plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(lookup.MimeTypeOf(c.ext), c.mime) << c.ext;
}

TEST(ExecArgs, FieldCodesAndQuoting) {
  struct Case {
    const char* exec;
    std::vector<std::string> argv;
  } cases[] = {
      {"app %f", {"app", "/p/f.pdf"}},
      {"\"/opt/my app/run\" --open %U", {"/opt/my app/run", "--open", "/p/f.pdf"}},
      {"app", {"app", "/p/f.pdf"}},
      {"app %i %c --x=%% %F", {"app", "--x=%", "/p/f.pdf"}},
  };
  // An Exec line without a file code gets the path appended, %i and %c vanish, and %% becomes a
  // single %, so "--x=%%" yields "--x=%".
  for (const auto& c : cases) EXPECT_EQ(ExecArguments(c.exec, "/p/f.pdf"), c.argv) << c.exec;
}

}  // namespace
}  // namespace lm
