/*
 * Checks the CSV export of a folder's files, from single fields and rows up to whole tables on
 * disk. The fixture fills a temporary tree with known sizes and one fixed time, and Options picks
 * the columns, the mode and a filter for ".txt" names; the tests then export and compare the
 * written bytes. One test has Python's csv module read the text as an independent check, and the
 * last one covers the filter derived from the viewer's settings.
 */
#include "browser/core/csv_export.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "browser/core/viewer_settings.h"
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

std::string Shell(const std::string& cmd) {
  std::string out;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

class CsvExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected dates and times are in UTC, so the zone is fixed before an export runs; tzset
    // makes the C library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    ASSERT_TRUE(t.Create("lmcsv"));
    root = t.Path().string() + "/";
    Write(t.Path() / "a.txt", "12345");
    Write(t.Path() / "noext", "x");
    Write(t.Path() / "sub/b.txt", "");
    Write(t.Path() / "sub/deeper/c.txt", "abc");
    Write(t.Path() / "sub/skip.dat", "abc");
    Write(t.Path() / "empty/z.dat", "");
    Write(t.Path() / ".hid/d.txt", "");
    Write(t.Path() / "weird/q\"u,o\nte.txt", "");
  }
  CsvExportOptions Options(std::vector<int> cols, int mode) {
    CsvExportOptions o;
    o.columns = std::move(cols);
    o.mode = mode;
    o.accept = [](const std::string& n) { return n.size() > 4 && n.substr(n.size() - 4) == ".txt"; };
    return o;
  }
  // Rows sorted, as the walk order of a folder is the file system's.
  static std::string Sorted(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream ss(text);
    std::string l;
    std::getline(ss, l);  // title stays first
    std::string head = l;
    while (std::getline(ss, l)) lines.push_back(l);
    std::sort(lines.begin(), lines.end());
    for (auto& x : lines) head += "\n" + x;
    return head;
  }
  cw::TempDir t;
  std::string root;
};

TEST_F(CsvExport, ModesAgainstGoldenTables) {
  const std::string out = (t.Path() / "out.csv").string();
  std::string error;
  // Mode 0 stays in the given folder. "noext" fails the filter, which leaves one row: 1700000000
  // seconds is 2023-11-14 22:13:20 UTC, with a two-digit year as year4 is not set.
  ASSERT_TRUE(ExportCsv(root, out, Options({5, 8, 9, 10, 4, 3}, 0), &error)) << error;
  EXPECT_EQ(ReadAll(out),
            "ファイル名,サイズ,日付,時刻,拡張子,ファイル名\r\n"
            "\"a.txt\",5,\"23/11/14\",\"22:13:20\",\"txt\",\"a\"\r\n");

  auto o = Options({2, 5}, 1);
  o.year4 = true;
  o.title = false;
  ASSERT_TRUE(ExportCsv(root, out, o, &error));
  const std::string r = root;
  // With the title off, Sorted keeps the first data row in front, so the root's own file has to
  // come before those of the subfolders. The line break inside the odd name splits its row in two
  // on both sides alike.
  EXPECT_EQ(Sorted(ReadAll(out)),
            Sorted("\"" + r + "\",\"a.txt\"\r\n\"" + r + "sub/\",\"b.txt\"\r\n\"" + r + "sub/deeper/\",\"c.txt\"\r\n\"" +
                   r + "weird/\",\"q\"\"u,o\nte.txt\"\r\n"));

  // One table per folder holding listed files, the serial from 1 in each;
  // the table does not list itself.
  auto m2 = Options({1, 5}, 2);
  m2.perFolderName = "list.txt";
  // The four folders are the root, sub, sub/deeper and weird: empty has no accepted file and .hid
  // is hidden. "list.txt" would pass the filter, so the tables must be kept out by other means.
  EXPECT_EQ(ExportCsvPerFolder(root, m2), 4);
  EXPECT_EQ(ReadAll(t.Path() / "sub/list.txt"), "連番,ファイル名\r\n1,\"b.txt\"\r\n");
  EXPECT_EQ(ReadAll(t.Path() / "sub/deeper/list.txt"), "連番,ファイル名\r\n1,\"c.txt\"\r\n");
  EXPECT_FALSE(fs::exists(t.Path() / "empty/list.txt"));
  EXPECT_FALSE(fs::exists(t.Path() / ".hid/list.txt"));
  // Again: the tables written before are not rows now.
  EXPECT_EQ(ExportCsvPerFolder(root, m2), 4);
  EXPECT_EQ(ReadAll(t.Path() / "sub/list.txt"), "連番,ファイル名\r\n1,\"b.txt\"\r\n");
  // A name with a separator or ".." falls back to the default name.
  m2.perFolderName = "../escape.csv";
  ExportCsvPerFolder(root, m2);
  EXPECT_FALSE(fs::exists(t.Path().parent_path() / "escape.csv"));
  EXPECT_TRUE(fs::exists(t.Path() / "sub/Lumeno.csv"));
}

TEST_F(CsvExport, PythonReadsSeventeenFieldsPerRow) {
  CsvFileFacts f;
  f.folder = "/x/";
  f.name = "a\"b,c.tvd";
  f.size = 5ull << 30;
  f.info.version = "8";
  f.info.fields = {"t,\"1\"", "s", "a", "k", "line1\r\nline2\nline3"};
  std::vector<int> all;
  for (int c = 1; c <= 17; ++c) all.push_back(c);
  int serial = 1;
  // CsvRow raises serial through a reference, from 1 to 3 over two rows. C++ does not fix which of
  // the two calls runs first, so no check below reads the number in a given row.
  const std::string text = CsvTitleLine(all) + CsvRow(all, f, serial, true) + CsvRow(all, f, serial, false);
  EXPECT_EQ(serial, 3);
  EXPECT_NE(text.find(",5368709120,"), std::string::npos);
  // A line break in a field becomes two halfwidth middle dots (U+FF65), for CR LF and for a lone
  // LF alike, which keeps the field on one line.
  EXPECT_NE(text.find("\"line1\xEF\xBD\xA5\xEF\xBD\xA5line2\xEF\xBD\xA5\xEF\xBD\xA5line3\""), std::string::npos);
  const fs::path p = t.Path() / "all.csv";
  Write(p, text);
  const std::string got = Shell(std::string(CW_PYTHON) + " -c \"import csv,sys; rows=list(csv.reader(open(sys.argv[1],"
                                "newline='',encoding='utf-8'))); print(len(rows), set(len(r) for r in rows), rows[1][2], rows[1][12])\" " +
                                p.string());
  // The three rows are the title and two data rows. Indexes 2 and 12 count from zero, so they pick
  // columns 3 and 13: the name without extension and the first entry of info.fields.
  EXPECT_EQ(got, "3 {17} a\"b,c t,\"1\"\n");
}

TEST_F(CsvExport, ColumnsEmptyLinesAndStoredBytes) {
  CsvFileFacts f;
  f.name = ".profile";
  int serial = 1;
  EXPECT_EQ(CsvTitleLine({}), "\r\n");
  EXPECT_EQ(CsvRow({}, f, serial, false), "\r\n");
  EXPECT_EQ(CsvField(3, f, 1, false), "\".profile\"");
  EXPECT_EQ(CsvField(4, f, 1, false), "\"profile\"");
  f.name = "plain";
  f.folder = "/d/";
  EXPECT_EQ(CsvField(4, f, 1, false), "\"\"");
  EXPECT_EQ(CsvField(6, f, 1, false), "\"/d/plain\"");

  std::array<unsigned char, 72> b{};
  b[0] = 3;
  b[4] = 99;  // out of range: dropped
  b[8] = 3;   // repeat: dropped
  b[12] = 17;
  // Each column number takes four bytes, lowest byte first, so the slots read 3, 99, 3, 17 and
  // then the ending 0.
  EXPECT_EQ(CsvColumnsFromBytes(b), (std::vector<int>{3, 17}));
  b.fill(1);  // no ending 0, numbers far out of range
  EXPECT_TRUE(CsvColumnsFromBytes(b).empty());
  EXPECT_EQ(CsvColumnsFromBytes(CsvColumnsToBytes({5, 1, 9})), (std::vector<int>{5, 1, 9}));
}

TEST_F(CsvExport, SparseFileShowsFullSizeAndUnwritableOutputFails) {
  const fs::path big = t.Path() / "big/huge.txt";
  fs::create_directories(big.parent_path());
  {
    int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 5ll << 30), 0);
    ::close(fd);
  }
  const std::string out = (t.Path() / "o.csv").string();
  std::string error;
  ASSERT_TRUE(ExportCsv((t.Path() / "big").string(), out, Options({8}, 0), &error));
  EXPECT_EQ(ReadAll(out), "サイズ\r\n5368709120\r\n");
  EXPECT_FALSE(ExportCsv(root, (t.Path() / "nofolder/o.csv").string(), Options({8}, 0), &error));
  EXPECT_FALSE(error.empty());
}

TEST(CsvFilter, TypeRowsAndUserSelection) {
  ViewerSettings s;
  s.types = {{".tvd", 0, 0, 0, 1, ""}, {".dxf", 0, 0, 0, 0, ""}, {".*", 0, 0, 0, 1, ""}, {"", 0, 0, 0, 1, ""}};
  s.typeCount = 2;
  s.typeRow = 0;
  auto f = CsvFilterOf(s);
  EXPECT_TRUE(f("A.TVD"));
  EXPECT_FALSE(f("a.dxf"));
  s.typeRow = 2;
  // Row 2 equals typeCount and holds ".*". An empty function comes back, so a caller must test the
  // filter before calling it.
  EXPECT_FALSE(CsvFilterOf(s));
  s.typeRow = 3;
  f = CsvFilterOf(s);
  EXPECT_TRUE(f("a.tvd"));
  EXPECT_FALSE(f("a.dxf"));  // not included
  EXPECT_FALSE(f("tvd"));
  // The filter made above is used again without a new CsvFilterOf call and follows the change, so
  // it reads s when it is called and s must outlive it.
  s.optionExtMode = 1;
  s.customExt = "dxf";
  EXPECT_TRUE(f("a.dxf"));
}

}  // namespace
}  // namespace lm
