/*
 * Runs text replacement and conversion over batches of drawings, with fakes in place of the
 * drawing program and the external converter. FakeConnection notes the calls in log and decides by
 * file name whether an open or a replacement succeeds, so a test can compare both the calls and
 * the BatchResult. The fixture supplies four source drawings, an empty out folder and one
 * connection, whose log must be cleared between runs that are compared. The external converter is
 * a function that records its arguments and returns an exit code. Further checks cover list lines,
 * file types, paths and finding the converter.
 */
#include "browser/core/doc_driver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/temp_dir.h"

namespace lm {
namespace {
namespace fs = std::filesystem;

void Write(const fs::path& p, const std::string& bytes, std::time_t when = 1700000000) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
  timespec ts[2] = {{when, 0}, {when, 0}};
  ::utimensat(AT_FDCWD, p.c_str(), ts, 0);
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Logs every call; opens fail for names holding "bad", replacements
// happen in names holding "hit".
class FakeConnection : public DrawDocConnection {
 public:
  std::vector<std::string> log;
  bool broken = false;
  // Counts the opens that still succeed; -1 means no break. With 1 the first open works and takes
  // it to 0, and the second sets broken, which stays set.
  int breakAfterOpens = -1;
  bool Init() override { return log.push_back("Init"), true; }
  int GetVersion() override { return log.push_back("GetVersion"), 700; }
  bool Open(const std::string& p, std::string* m) override {
    log.push_back("Open " + fs::path(p).filename().string());
    if (breakAfterOpens == 0) broken = true;
    if (breakAfterOpens >= 0) --breakAfterOpens;
    if (broken) return false;
    if (p.find("bad") != std::string::npos) {
      *m = "cannot read";
      return false;
    }
    // Set after the failure checks, as TextReplace looks at this path to decide its answer.
    current = p;
    // A drawing that opens with something left out says so.
    if (p.find("lossy") != std::string::npos) *m = "left out";
    return true;
  }
  bool SaveAs(const std::string& p, std::string*) override {
    log.push_back("SaveAs " + fs::relative(p, root).string());
    // A real file is written, so a later run into the same folder finds an existing target. The
    // folder must be there already, as the stream does not create it.
    std::ofstream(p) << "saved";
    return true;
  }
  bool TextReplace(const std::string&) override {
    log.push_back("TextReplace");
    return current.find("hit") != std::string::npos;
  }
  void SetAuthor(const std::string& n) override { log.push_back("SetAuthor " + n); }
  void SetOrganization(const std::string& n) override { log.push_back("SetOrganization " + n); }
  void Quit() override { log.push_back("Quit"); }
  bool Broken() const override { return broken; }
  std::string Error() const override { return broken ? "gone" : ""; }
  std::string current;
  fs::path root;
};

class DocDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.Create("lmdrv"));
    src = t.Path().string() + "/src/";
    out = t.Path().string() + "/out/";
    fs::create_directories(out);
    for (const char* n : {"hit1.tvd", "plain.tvd", "bad.tvd", "hit2.tvd"}) Write(src + n, "d");
    c.root = t.Path();
  }
  std::vector<std::string> Paths(std::initializer_list<const char*> names) {
    std::vector<std::string> v;
    for (const char* n : names) v.push_back(src + n);
    return v;
  }
  cw::TempDir t;
  std::string src, out;
  FakeConnection c;
};

TEST_F(DocDriver, ReplaceScenarios) {
  struct Case {
    const char* what;
    std::string target;
    bool saveUnchanged;
    std::vector<OverwriteAnswer> answers;  // in order of the questions
    int cancelAt;                          // cancel before file k (-1 none)
    std::vector<std::string> saved;
    bool stopped;
  };
  // In the first case saveUnchanged is true, yet plain.tvd is not saved, because the target is the
  // source folder and nothing in the drawing has changed.
  const std::vector<Case> cases = {
      {"target is source: only changed drawings", "src/", true, {OverwriteAnswer::YesToAll}, -1, {"src/hit1.tvd", "src/hit2.tvd"}, false},
      {"other folder, save unchanged", "out/", true, {}, -1, {"out/hit1.tvd", "out/plain.tvd", "out/hit2.tvd"}, false},
      {"other folder, changed only", "out/", false, {}, -1, {"out/hit1.tvd", "out/hit2.tvd"}, false},
      {"cancel at the second file", "out/", true, {}, 1, {"out/hit1.tvd"}, true},
      {"Yes then No", "src/", false, {OverwriteAnswer::Yes, OverwriteAnswer::No}, -1, {"src/hit1.tvd"}, false},
      {"Cancel at the question", "src/", false, {OverwriteAnswer::Cancel}, -1, {}, true},
  };
  for (const Case& k : cases) {
    c.log.clear();
    std::size_t asked = 0;
    int visited = 0;
    BatchUi ui;
    // visited counts the polls, so this relies on one poll per file: with cancelAt 1 the second
    // poll stops the run after hit1.tvd is saved. -1 matches no count.
    ui.cancelled = [&] { return visited++ == k.cancelAt; };
    ui.askOverwrite = [&](const std::string&) {
      return asked < k.answers.size() ? k.answers[asked++] : OverwriteAnswer::Yes;
    };
    const std::string target = t.Path().string() + "/" + k.target;
    BatchResult r = RunTextReplace(c, Paths({"hit1.tvd", "plain.tvd", "bad.tvd", "hit2.tvd"}), target, "/tmp/l.txt",
                                   k.saveUnchanged, ui);
    std::vector<std::string> saved;
    for (const auto& l : c.log)
      if (l.rfind("SaveAs ", 0) == 0) saved.push_back(l.substr(7));
    EXPECT_EQ(saved, k.saved) << k.what;
    EXPECT_EQ(r.stopped, k.stopped) << k.what;
    EXPECT_EQ(r.written, static_cast<int>(k.saved.size())) << k.what;
    if (!k.stopped) {
      // A run to the end lists just the unreadable drawing as skipped. A file declined with No and
      // the unchanged plain.tvd are not listed.
      EXPECT_EQ(r.skipped.size(), 1u) << k.what;  // bad.tvd, never saved
    }
    for (const auto& l : c.log) EXPECT_NE(l, "SaveAs " + k.target + "bad.tvd") << k.what;
    // Files left in out would raise the overwrite question in the next case. Those in src may stay
    // overwritten, since the fake goes by names and not by content.
    fs::remove_all(out);
    fs::create_directories(out);
  }
  // An empty selection visits nothing.
  c.log.clear();
  EXPECT_EQ(RunTextReplace(c, {}, out, "/tmp/l.txt", true, {}).written, 0);
  EXPECT_TRUE(c.log.empty());
  // A connection that breaks ends the run with its error.
  c.breakAfterOpens = 1;
  // The first open succeeds and hit1.tvd is saved. The second breaks the connection, so one file
  // counts as written and the error text is the one Error() gives.
  BatchResult r = RunTextReplace(c, Paths({"hit1.tvd", "hit2.tvd", "plain.tvd"}), out, "/tmp/l.txt", true, {});
  EXPECT_EQ(r.error, "gone");
  EXPECT_EQ(r.written, 1);
}

TEST_F(DocDriver, ConvertAuthorsAndDates) {
  struct Case {
    int version;
    bool sxf;
    std::vector<std::string> calls;
  };
  // At version 599 no author is set, at 600 it is. With sxf true the job's author and organization
  // are used, otherwise the name "me" alone. These calls come after Open and before SaveAs.
  const Case cases[] = {
      {599, true, {"Open hit1.tvd", "SaveAs out/hit1.sfc"}},
      {600, true, {"Open hit1.tvd", "SetAuthor a", "SetOrganization o", "SaveAs out/hit1.sfc"}},
      {600, false, {"Open hit1.tvd", "SetAuthor me", "SaveAs out/hit1.sfc"}},
  };
  for (const Case& k : cases) {
    c.log.clear();
    ConvertJob job{out, ".sfc", false, k.version, k.sxf, "me", "a", "o"};
    // The second case meets the hit1.sfc saved by the first; with an empty BatchUi there is no one
    // to ask and the file is overwritten. The log holds no Init or Quit, so starting and ending
    // the connection is left to the caller.
    RunConvertAutomation(c, Paths({"hit1.tvd"}), job, {});
    EXPECT_EQ(c.log, k.calls) << k.version << k.sxf;
  }
  // By date: an up-to-date target is skipped without a question or count.
  Write(out + "hit1.sfc", "x", 1800000000);
  // The sources date from 1700000000: hit1.sfc is newer, so its drawing is not even opened, while
  // hit2.sfc is older and is replaced without a question.
  Write(out + "hit2.sfc", "x", 1600000000);
  c.log.clear();
  int asked = 0;
  BatchUi ui;
  ui.askOverwrite = [&](const std::string&) { return ++asked, OverwriteAnswer::Yes; };
  ConvertJob job{out, ".sfc", true, 700, false, "me", "", ""};
  BatchResult r = RunConvertAutomation(c, Paths({"hit1.tvd", "hit2.tvd"}), job, ui);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(r.written, 1);
  EXPECT_EQ(c.log, (std::vector<std::string>{"Open hit2.tvd", "SetAuthor me", "SaveAs out/hit2.sfc"}));
}

// A drawing the program opened with something left out is still
// converted, and the run lists it with what the program told.
TEST_F(DocDriver, ConversionListsDrawingsOpenedWithLosses) {
  Write(src + "lossy.dxf", "d");
  ConvertJob job{out, ".sfc", false, 700, false, "me", "", ""};
  BatchResult r = RunConvertAutomation(c, Paths({"hit1.tvd", "lossy.dxf", "bad.tvd"}), job, {});
  // hit1.tvd and lossy.dxf count as written, and bad.tvd goes to skipped. A message from Open
  // together with true marks a loss, with false a failure.
  EXPECT_EQ(r.written, 2);
  ASSERT_EQ(r.incomplete.size(), 1u);
  EXPECT_EQ(r.incomplete[0], src + "lossy.dxf: left out");
  EXPECT_EQ(r.skipped.size(), 1u);
  r = RunTextReplace(c, Paths({"lossy.dxf"}), out, "/tmp/l.txt", true, {});
  EXPECT_EQ(r.incomplete, std::vector<std::string>{src + "lossy.dxf: left out"});
}

TEST_F(DocDriver, ListLinesAndListFiles) {
  EXPECT_EQ(*ReplaceListLine("A-1", "B-2"), "\"A-1\"=B-2\r\n");
  // The search text stands between double quotes or, if it contains one, between percent signs.
  // With both inside, as in the next check, no delimiter is left and there is no line.
  EXPECT_EQ(*ReplaceListLine("say \"hi\"", "x"), "%say \"hi\"%=x\r\n");
  EXPECT_FALSE(ReplaceListLine("\"50%\"", "x"));
  EXPECT_FALSE(ReplaceListLine("", "x"));
  EXPECT_FALSE(ReplaceListLine("a\nb", "x"));
  // The line is encoded in Shift_JIS, not UTF-8, with two bytes for each of these characters.
  EXPECT_EQ(*ReplaceListLine("図", "面"), "\"\x90\x7D\"=\x96\xCA\r\n");
  Write(t.Path() / "A.TXT", "x");
  Write(t.Path() / "a.txt", "x");
  // Names counted without the folder: "A.TXT" has 5 characters.
  const std::string dir = t.Path().string() + "/";
  EXPECT_TRUE(IsListFileValid(dir + "A.TXT"));
  EXPECT_FALSE(IsListFileValid("a.txt"));
  Write(t.Path() / "AB.TXT", "x");
  EXPECT_TRUE(IsListFileValid(dir + "AB.TXT"));
  EXPECT_FALSE(IsListFileValid(dir + "missing.txt"));
  EXPECT_FALSE(IsListFileValid(dir + "a.csv"));
}

TEST_F(DocDriver, ConverterArgumentsPatchAndExits) {
  // The number is the kind of converter as DetectConverter reports it, 0 for none. Kind 1 turns
  // DWG into DXF; kind 2 offers DWG for a DXF and leaves out the file's own type.
  EXPECT_EQ(TargetExtensions(".dwg", 1), std::vector<std::string>{"DXF"});
  auto dxf = TargetExtensions(".DXF", 2);
  EXPECT_EQ(dxf.back(), "DWG");
  EXPECT_EQ(std::count(dxf.begin(), dxf.end(), "DXF"), 0);
  EXPECT_EQ(TargetExtensions(".dxf", 0).back(), "HTM");
  EXPECT_EQ(TargetExtensions(".tvd", 0).front(), "SFC");
  EXPECT_EQ(AuthorIndex("P21"), 1);
  EXPECT_EQ(AuthorIndex("DXF"), -1);

  EXPECT_EQ(ConverterArgs(1, "/a/x.dwg", "/b/x.dxf", false, "/b/", "/a/"),
            (std::vector<std::string>{"/a/x.dwg", "DXF", "/b"}));
  // The target folder is left off the command when it is the source's own folder; otherwise it is
  // passed without its closing slash.
  EXPECT_EQ(ConverterArgs(1, "/a/x.dwg", "/a/x.dxf", false, "/a/", "/a/"), (std::vector<std::string>{"/a/x.dwg", "DXF"}));
  EXPECT_EQ(ConverterArgs(2, "/a/x.dxf", "/b/x.dwg", true, "/b/", "/a/"),
            (std::vector<std::string>{"/a/x.dxf", "/b/x.dwg", "-dwg"}));

  // A DXF without a code page: the converter reads a patched copy; the
  // user's file stays byte for byte.
  const std::string names[] = {"plain name.dxf", "-lead.dxf", "q\"uote.dxf", "日本.dxf"};
  const std::string body = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n  0\nEOF\n";
  std::vector<std::string> paths;
  for (const auto& n : names) {
    Write(src + n, body);
    paths.push_back(src + n);
  }
  Write(src + "cp.dxf", "  0\nSECTION\n  2\nHEADER\n  9\n$DWGCODEPAGE\n  3\nANSI_932\n  0\nENDSEC\n");
  paths.push_back(src + "cp.dxf");
  const std::string tmp = t.Path().string() + "/tmp/";
  fs::create_directories(tmp);
  std::vector<std::vector<std::string>> runs;
  std::vector<std::string> seen;
  ProgramRunner run = [&](const std::string& program, const std::vector<std::string>& args) {
    runs.push_back(args);
    runs.back().insert(runs.back().begin(), program);
    // The copy must be read during the run, as it is deleted afterwards and tmp has to be empty at
    // the end.
    seen.push_back(ReadAll(args[0]));
    // No output file is produced here, so written goes by the exit code: 0 counts, and 3 puts the
    // file in skipped.
    return args[0].find("cp.dxf") != std::string::npos ? 3 : 0;
  };
  ConvertJob job{out, ".dwg", false, 0, false, "", "", ""};
  BatchResult r = RunConvertConverter(paths, job, 2, "/opt/WexlarCon", src, tmp, run, {});
  ASSERT_EQ(runs.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(runs[i][0], "/opt/WexlarCon");
    EXPECT_EQ(runs[i][1], tmp + names[i]);  // the patched copy, same name
    EXPECT_EQ(runs[i][2], out + names[i].substr(0, names[i].size() - 4) + ".dwg");
    EXPECT_EQ(runs[i][3], "-dwg");
    // The code page entry is inserted right after the HEADER line, and the copy has CR LF line
    // ends where the source has LF.
    EXPECT_NE(seen[i].find("HEADER\r\n  9\r\n$DWGCODEPAGE\r\n  3\r\ndos932\r\n"), std::string::npos);
    EXPECT_EQ(ReadAll(paths[i]), body);
  }
  EXPECT_EQ(runs[4][1], src + "cp.dxf");  // named code page: no copy
  EXPECT_TRUE(fs::is_empty(tmp));
  EXPECT_EQ(r.written, 4);
  ASSERT_EQ(r.skipped.size(), 1u);
  EXPECT_NE(r.skipped[0].find("exit 3"), std::string::npos);
}

TEST_F(DocDriver, SplitAndDetect) {
  PathParts p = SplitPath("/a/b.c/name.tar.gz");
  EXPECT_EQ(p.folder, "/a/b.c/");
  // The extension begins at the last dot of the name; dots in the folder do not count.
  EXPECT_EQ(p.name, "name.tar");
  EXPECT_EQ(p.ext, ".gz");
  p = SplitPath("/a/.profile");
  EXPECT_EQ(p.name, ".profile");
  EXPECT_EQ(p.ext, "");
  const std::string dir = t.Path().string() + "/conv";
  fs::create_directories(dir);
  std::string program;
  EXPECT_EQ(DetectConverter(dir, &program), 0);
  Write(dir + "/wexlar.exe", "#!/bin/sh\n");
  fs::permissions(dir + "/wexlar.exe", fs::perms::owner_all);
  EXPECT_EQ(DetectConverter(dir, &program), 1);
  Write(dir + "/WexlarCon", "#!/bin/sh\n");
  fs::permissions(dir + "/WexlarCon", fs::perms::owner_all);
  // wexlar.exe is still there, so WexlarCon is preferred when both exist. The closing slash of the
  // folder is not doubled in the program path.
  EXPECT_EQ(DetectConverter(dir + "/", &program), 2);
  EXPECT_EQ(program, dir + "/WexlarCon");
}

}  // namespace
}  // namespace lm
