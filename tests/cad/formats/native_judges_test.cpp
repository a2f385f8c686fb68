// Saved drawings read by independent readers: olefile (strict) with the
// summary decoded as cp932, gsf's list and props, and a walker of the
// "Contents" stream written in Python from the published layout.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/native_test_util.h"
#include "tests/support/test_support.h"

namespace {

using cw::test::RunProgram;

bool HasLine(const std::string& out, const std::string& line) {
  return ("\n" + out + "\n").find("\n" + line + "\n") != std::string::npos;
}

class NativeJudges : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.Create("tvdj"));
    path = dir.Path() / "judged.tvd";
    tv::CDrawDoc doc;
    // Fills env.state as well as doc, so it has to run before Save, which takes both.
    tvtest::FillSampleDrawing(doc, &env.state);
    // The summary is stored in code page 932, so the UTF-8 literals are converted first. The
    // application name is plain ASCII and needs no conversion.
    env.summary.SetTitle(cw::Utf8ToCp932("図面タイトル"));
    env.summary.SetAuthor(cw::Utf8ToCp932("山田"));
    env.summary.SetAppName("Tevara7");
    ASSERT_TRUE(tvtest::Save(doc, env, path));
  }
  cw::TempDir dir;
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped{&reports};
  tvtest::NativeEnv env;
  std::filesystem::path path;
};

TEST_F(NativeJudges, WalkerAndOlefile) {
  int status;
  const std::string out = RunProgram(
      {CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/tvd_walk.py", path.string()}, &status);
  ASSERT_EQ(0, status) << out;
  // Each entry must equal a whole output line, trailing blanks included: "text 1 2 0 " and "group
  // 0 g2 " end in a space on purpose. The lines are looked up one by one, so their order here
  // isn't checked.
  const char* expected[] = {
      "header [Tevara] 8 2 7 0",
      "codepage 932",
      "meta title 図面タイトル",
      "meta author 山田",
      "meta creating_application Tevara7",
      "settings paper=3 scale=50 current=50 unit=0",
      "count subfigs 3",
      "current-subfig 2",
      "subfig 1 A 1 -1 0 0 0 1",
      "write-layer 18",
      "long-names 1",
      "count parts 1",
      "part 0 C:\\parts\\door.tvp pl",
      "count groups 2",
      "group 0 g2 ",
      "group 1 g3 link3",
      "count scale-areas 1",
      "scale-area 0 subfig 1",
      "count text-formats 2",
      "text-format 1 number -1",
      "count lines 3",
      "count polylines 1",
      "polyline 0 points 4",
      "count circles 1",
      "count ellipses 1",
      "count points 1",
      "count texts 3",
      "text 1 2 0 ",
      "text 2 2 0 -",
      "count dims 2",
      "count angdims 1",
      "count leaders 1",
      "count balloons 1",
      "count hatches 1",
      "hatch 0 0 3",
      "count hatch-elements 3",
      "count curves 1",
      "curve 0 points 3",
      "count ole-items 0",
      "end 0",
  };
  for (const char* line : expected) EXPECT_TRUE(HasLine(out, line)) << line << "\n" << out;
  // The size is taken from the saved file, so this line needs no change when the sample drawing
  // grows.
  EXPECT_TRUE(HasLine(out, "stream Contents " + std::to_string(tvtest::ReadContents(path).size())))
      << out;
  // The walker prints the name's leading control byte as the four characters \x05, hence the
  // doubled backslash. The size after the name is left open.
  EXPECT_NE(std::string::npos, out.find("stream \\x05SummaryInformation ")) << out;
  // The line of the third group is stored with link 2 (the first group is
  // unused), in partial drawing 2, with its own line type and colour.
  EXPECT_NE(std::string::npos, out.find("\nline 1 2 2 18 3 ")) << out;
  // Matches the end of a record; the fields between the two fragments aren't checked.
  EXPECT_NE(std::string::npos, out.find(" 7 0 0 0 50\n")) << out;
  // The text record holds the CP932 bytes.
  std::string hex;
  // The unsigned type keeps c >> 4 within 0 to 15; a negative char would index before the table.
  // The letter A, 0x41, becomes "41".
  for (unsigned char c : cw::Utf8ToCp932("寸法 ABC")) {
    static const char digits[] = "0123456789abcdef";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  EXPECT_TRUE(HasLine(out, "text 0 2 0 " + hex)) << out;
}

// The gsf program is started by name, so it has to be found on the search path.
TEST_F(NativeJudges, Gsf) {
  int status;
  const std::string list = RunProgram({"gsf", "list", path.string()}, &status);
  ASSERT_EQ(0, status) << list;
  EXPECT_NE(std::string::npos, list.find("Contents")) << list;
  EXPECT_NE(std::string::npos, list.find("SummaryInformation")) << list;
  const std::string names = RunProgram({"gsf", "listprops", path.string()}, &status);
  ASSERT_EQ(0, status) << names;
  EXPECT_TRUE(HasLine(names, "dc:title")) << names;
  EXPECT_TRUE(HasLine(names, "msole:codepage")) << names;
  // gsf prints the text as UTF-8 with the bytes above 127 in octal.
  const std::string title = RunProgram({"gsf", "props", path.string(), "dc:title"}, &status);
  ASSERT_EQ(0, status) << title;
  std::string escaped;
  // Each UTF-8 byte of this title is above 127, so the loop can escape them all: 図 is E5 9B B3 and
  // becomes \345\233\263. A title with ASCII letters would need those left as they are. A match
  // also shows that the stored code page lets gsf convert the text correctly.
  for (unsigned char c : std::string("図面タイトル")) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\%03o", c);
    escaped += buf;
  }
  // The quotes are part of the search, so a longer or cut title fails.
  EXPECT_NE(std::string::npos, title.find("\"" + escaped + "\"")) << title;
  const std::string app = RunProgram({"gsf", "props", path.string(), "meta:generator"}, &status);
  EXPECT_NE(std::string::npos, app.find("\"Tevara7\"")) << app;
}

TEST(NativeJudgesNewDrawing, TablesOfANewDrawing) {
  // A new drawing saved as it stands (the program's values taken from it).
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("tvdn"));
  const std::filesystem::path path = dir.Path() / "new.tvd";
  tv::CDrawDoc doc;
  tv::NativeIo io;
  // Uses a default NativeIo instead of the fixture's env, so no sample state or summary text gets
  // into the file.
  ASSERT_TRUE(tv::SaveNativeDrawing(doc, path, io).ok);
  int status;
  const std::string out = RunProgram(
      {CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/tvd_walk.py", path.string()}, &status);
  ASSERT_EQ(0, status) << out;
  // The widths entry is two adjacent literals that join into one line of 16 pairs; a comma between
  // them would make two lines, and neither would match.
  const char* expected[] = {
      "count text-formats 10",
      "text-format 0 number 1",
      "text-format 9 number 1",
      "settings widths 0.13/0 0.18/0 0.25/0 0.35/0 0.5/0 0.7/0 1/0 1.4/0 2/0 -1/0 2.5/0 3/0 3.5/0 "
      "4/0 4.5/0 5/0",
      "end 0",
  };
  for (const char* line : expected) EXPECT_TRUE(HasLine(out, line)) << line << "\n" << out;
  // The extended colours are declared free, not black.
  std::string free = "settings extended-colours";
  // Forty entries on one line, and since the whole line is compared, 39 or 41 would fail.
  for (int i = 0; i < 40; ++i) free += " ffffffff";
  EXPECT_TRUE(HasLine(out, free)) << out;
}

}  // namespace
