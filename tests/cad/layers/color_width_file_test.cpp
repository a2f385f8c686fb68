// The colour-and-width table of the dialog: ".cwc" files, the profile
// rows, the list-position conversion and the tool-bar presets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cad/layers/color_width_file.h"
#include "cad/model/attr_tables.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// A file in the test program's own temporary folder, removed at its exit.
fs::path TempFile(const char* name) {
  // Created on the first call and shared by the tests of this program, so each test needs its own
  // file name.
  static const cw::test::TempFolder folder("cw_cwc_test");
  return folder / name;
}

void WriteText(const fs::path& p, const std::string& text) {
  // Binary mode writes the CR LF pairs exactly as the test spells them.
  std::ofstream f(p, std::ios::binary);
  f << text;
}

ColorWidthDlgRows Filled() {
  ColorWidthDlgRows d;
  for (int i = 0; i < 16; ++i) {
    // Each row gets different values, so a row read into the wrong place or left untouched shows
    // up.
    d.rows[static_cast<std::size_t>(i)] = {i + 20, i + 40, i % 16};
    d.enabled[static_cast<std::size_t>(i)] = true;
  }
  return d;
}

TEST(ColorWidthFile, WriteThenReadGivesTheSameRows) {
  const fs::path p = TempFile("round.cwc");
  ColorWidthDlgRows d = Filled();
  d.rows[4] = {-1, -1, 15};
  ASSERT_TRUE(WriteColorWidthFile(p, d, nullptr));
  ColorWidthDlgRows back;
  ASSERT_TRUE(ReadColorWidthFile(p, back, nullptr));
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(back.rows[i].from, d.rows[i].from) << i;
    EXPECT_EQ(back.rows[i].to, d.rows[i].to) << i;
    EXPECT_EQ(back.rows[i].width, d.rows[i].width) << i;
    // Row 4 was written while still marked enabled but comes back disabled: the flag is derived
    // from the from colour on reading, and -1 turns it off.
    EXPECT_EQ(back.enabled[i], i != 4) << i;
  }
  const std::string text = *[&] {
    std::ifstream f(p, std::ios::binary);
    return std::make_optional(std::string(std::istreambuf_iterator<char>(f), {}));
  }();
  EXPECT_NE(text.find("[Color_Wide]\r\n"), std::string::npos);
  // The key is the row number in hexadecimal. Row 10 is therefore #A, with 10 + 20, 10 + 40 and
  // width position 10.
  EXPECT_NE(text.find("#A=30 50 10\r\n"), std::string::npos);
}

TEST(ColorWidthFile, MissingOrDamagedKeysLeaveTheirRows) {
  const fs::path p = TempFile("partial.cwc");
  // Row 1 holds no numbers and row 3 only two of the three, so both keep their old values; rows
  // from 4 on have no key at all.
  WriteText(p, "[Color_Wide]\r\n#0=1 2 3\r\n#1=bad\r\n#2=-1 -1 15\r\n#3=4 5\r\n");
  ColorWidthDlgRows d = Filled();
  // Cleared first, so a flag that is true afterwards was set by the read.
  d.enabled.fill(false);
  ASSERT_TRUE(ReadColorWidthFile(p, d, nullptr));
  EXPECT_EQ(d.rows[0].from, 1);
  EXPECT_EQ(d.rows[0].width, 3);
  EXPECT_EQ(d.rows[1].from, 21);  // unreadable: unchanged
  EXPECT_EQ(d.rows[3].from, 23);
  EXPECT_FALSE(d.enabled[2]);  // from colour -1 disables the row
  EXPECT_TRUE(d.enabled[15]);  // every other row is enabled
}

TEST(ColorWidthFile, AnUnreadableFileChangesNothing) {
  ColorWidthDlgRows d = Filled();
  std::string error;
  EXPECT_FALSE(ReadColorWidthFile(TempFile("missing.cwc"), d, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(d.rows[7].from, 27);
  // The parent folder does not exist and is not created, so writing fails.
  EXPECT_FALSE(WriteColorWidthFile(TempFile("no_dir") / "x" / "y.cwc", d, &error));
}

TEST(ColorWidthFile, ProfileRowsHoldWidthIndexesAndTheDialogListPositions) {
  struct Case {
    int index;  // width index in the profile
    int pos;  // list position in the dialog
  } cases[] = {{1, 0}, {9, 8}, {11, 9}, {16, 14}, {-1, 15}};
  for (const Case& c : cases) {
    std::array<ColorWidthRow, 16> rows{};
    // The profile stores a width index and the dialog a list position, so index 11 becomes
    // position 9 and comes back as 11.
    rows[3] = {3, 5, c.index};
    const ColorWidthDlgRows d = ColorWidthRowsForDialog(rows);
    EXPECT_EQ(d.rows[3].width, c.pos) << c.index;
    EXPECT_TRUE(d.enabled[3]);
    EXPECT_FALSE(d.enabled[4]);  // no from colour
    EXPECT_EQ(ColorWidthRowsFromDialog(d)[3].width, AttrWidthFromListPos(c.pos)) << c.index;
  }
  ColorWidthRow r = ColorWidthProfileDefault(6);
  // The default row maps the colour of its own number to itself with width index 1.
  EXPECT_EQ(ColorWidthProfileText(r), "6 6 1");
  EXPECT_TRUE(ParseColorWidthProfileText("-1 4 12", r));
  EXPECT_EQ(r.from, -1);
  EXPECT_EQ(r.width, 12);
  // Two numbers are not enough; the parse fails and r keeps the values of the last good one.
  EXPECT_FALSE(ParseColorWidthProfileText("1 2", r));
  EXPECT_EQ(r.width, 12);
}

TEST(ColorWidthFile, Presets) {
  std::array<int, 16> basic{};
  // The offset of 100 makes the basic colours differ from the row numbers, so 105 in row 5 can
  // only come from this list.
  for (int i = 0; i < 16; ++i) basic[static_cast<std::size_t>(i)] = 100 + i;
  ColorWidthDlgRows d = ColorWidthRowsForDialog({});
  // The presets run one after another on the same rows, so later checks depend on what the earlier
  // ones left.
  ASSERT_TRUE(ApplyColorWidthPreset(5000, d, basic, 2));
  EXPECT_EQ(d.rows[5].from, 105);
  EXPECT_EQ(d.rows[5].to, 105);
  EXPECT_TRUE(d.enabled[5]);
  ASSERT_TRUE(ApplyColorWidthPreset(5002, d, basic, 2));
  EXPECT_EQ(d.rows[0].from, kSxfColorIndexes[0]);
  ASSERT_TRUE(ApplyColorWidthPreset(5001, d, basic, 2));
  EXPECT_EQ(d.rows[9].to, kStandardColorIndexes[9]);
  ASSERT_TRUE(ApplyColorWidthPreset(5005, d, basic, 4));
  // Width index 4 is stored as list position 3.
  EXPECT_EQ(d.rows[12].width, 3);
  ASSERT_TRUE(ApplyColorWidthPreset(5006, d, basic, 4));
  EXPECT_EQ(d.rows[12].width, ATTR_WIDTH_POS_NONE);
  // 5003 keeps a set row 0 and clears the rest.
  d.rows[0] = {33, 34, 2};
  ASSERT_TRUE(ApplyColorWidthPreset(5003, d, basic, 4));
  EXPECT_EQ(d.rows[0].from, 33);
  EXPECT_EQ(d.rows[1].from, -1);
  EXPECT_FALSE(d.enabled[15]);
  d.rows[0].from = -1;
  ASSERT_TRUE(ApplyColorWidthPreset(5003, d, basic, 4));
  // With no from colour in row 0, the preset puts colour 0 there instead of leaving the row empty.
  EXPECT_EQ(d.rows[0].from, 0);
  // 5004: to = from wherever a from colour is set.
  d.rows[0] = {7, 9, 1};
  ASSERT_TRUE(ApplyColorWidthPreset(5004, d, basic, 4));
  EXPECT_EQ(d.rows[0].to, 7);
  // Row 1 was cleared by 5003 and has no from colour, so it gets none to copy.
  EXPECT_EQ(d.rows[1].to, -1);
  EXPECT_FALSE(ApplyColorWidthPreset(5007, d, basic, 4));
}

}  // namespace
}  // namespace tv
