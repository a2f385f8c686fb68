/*
 * Feeds the option file list and its helper rules with odd folders and extreme arguments. The
 * first test fills a temporary folder with random and special entries, lists it once and checks
 * which names appear and what their comments look like. The second calls the pure helpers with
 * limit values and random text. Many results are discarded there, because returning at all is the
 * requirement.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

#include "optbrowser/core/look_colors.h"
#include "optbrowser/core/opt_list_rules.h"

namespace fs = std::filesystem;
using namespace orvix;

TEST(ListHostile, StrangeFolderEntries) {
  // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
  // literal.
  char tmpl[] = "/tmp/ox_lsan_XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  std::mt19937 rng(7);
  // Random first lines, an empty file, a FIFO, links to nothing and to a
  // folder, an unreadable file, a very long name.
  for (int i = 0; i < 40; ++i) {
    std::string bytes(static_cast<size_t>(rng() % 400), '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xFF);
    // Every third file starts with '#', so random bytes also arrive as a comment line.
    if (i % 3 == 0 && !bytes.empty()) bytes[0] = '#';
    std::ofstream(dir / ("JW_OPT1_" + std::to_string(i) + ".DAT"), std::ios::binary) << bytes;
  }
  std::ofstream(dir / "JW_OPT1E.DAT");
  // Opening a FIFO for reading blocks until a writer appears, so the listing would hang if it
  // tried to read this entry.
  mkfifo((dir / "JW_OPT1F.DAT").c_str(), 0600);
  fs::create_symlink(dir / "none", dir / "JW_OPT1G.DAT");
  fs::create_directory(dir / "sub");
  fs::create_symlink(dir / "sub", dir / "JW_OPT1H.DAT");
  std::ofstream(dir / "JW_OPT1I.DAT") << "#secret";
  chmod((dir / "JW_OPT1I.DAT").c_str(), 0);
  // The name has 7 + 240 + 4 = 251 bytes, just under the usual limit of 255.
  std::ofstream(dir / ("JW_OPT1" + std::string(240, 'L') + ".DAT")) << "#long";
  const auto rows = ListKindFiles(dir.string(), 0);
  // There are 43 regular files: 40 random ones, the empty, the unreadable and the long-named one.
  // The bound leaves room for one to be absent.
  EXPECT_GE(rows.size(), 42u);
  for (const auto& r : rows) {
    EXPECT_LE(r.comment.size(), 127u);
    EXPECT_EQ(r.comment.find('\n'), std::string::npos);
    EXPECT_NE(r.name, "JW_OPT1F.DAT");
    EXPECT_NE(r.name, "JW_OPT1G.DAT");
    EXPECT_NE(r.name, "JW_OPT1H.DAT");
    (void)ListSizeText(r.size);
    (void)ListTimeText(r.modified);
  }
  // With an error code the cleanup reports failure without throwing.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(ListHostile, ExtremeValues) {
  const double values[] = {0,
                           -1,
                           -1e300,
                           1e300,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min()};
  for (double v : values) {
    EXPECT_FALSE(SelectionSizeText(v).empty());
    (void)SelectionStatusText(3, v);
  }
  EXPECT_EQ(ListSizeText(UINT64_MAX), "18,446,744,073,709,551,615");
  (void)ListTimeText(std::numeric_limits<std::time_t>::max());
  (void)ListTimeText(std::numeric_limits<std::time_t>::min());
  for (int v : {INT32_MIN, -1, 0, 9, 10, INT32_MAX}) {
    int c = 0, d = 0;
    SortFromValue(v, c, d);
    // Any stored number, even INT32_MIN, must give a column that can be used as an index.
    EXPECT_GE(c, 0);
    EXPECT_LT(c, kListColumns);
    (void)SortValueAfterClick(v, v);
    (void)NameMatchesKind("JW_OPT1.DAT", v);
    (void)ListPatternOfKind(v);
    (void)ColorSetOfLook(v, SystemColors{});
    (void)ThemeOfLook(v);
    int b = 0, s = 0;
    ButtonsFromLook(v, b, s);
    (void)LookFromButtons(v, v);
  }
  // Two widths of INT32_MAX already exceed the int range when added; the second call below also
  // names a column far past the array.
  std::array<int, kListColumns> widths{INT32_MAX, INT32_MAX, INT32_MIN, -1, 0};
  (void)RestColumnWidth(widths, 4, 100, 17);
  (void)RestColumnWidth(widths, 99, 100, 17);
  std::mt19937 rng(11);
  for (int i = 0; i < 200; ++i) {
    std::string text(static_cast<size_t>(rng() % 300), '\0');
    for (char& c : text) c = static_cast<char>(rng() & 0xFF);
    std::string name;
    (void)CheckRenameName(text, name);
    (void)CommentOfLine(text);
    (void)CopyNamesFromPathsText(text);
  }
}
