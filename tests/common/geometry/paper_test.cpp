/*
 * Checks the table of paper sizes, its names and list positions, and the scale that fits a drawing
 * on a sheet. An index is the key to the table: sizes and names are read by index, and names,
 * rectangles and list positions are turned back into one. The indices have gaps, and -1 stands for
 * no paper. Expected names are written in UTF-8 and converted, because the table holds CP932
 * bytes.
 */
#include "common/geometry/paper.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string ToCp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  // iconv_open reports failure as -1 cast to the handle type, not as null.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "no CP932 converter";
    return {};
  }
  std::string in = utf8;
  // A CP932 character takes at most two bytes, so twice the input and a little more is always
  // enough.
  std::vector<char> out(in.size() * 2 + 8);
  char* inp = in.data();
  size_t inLeft = in.size();
  char* outp = out.data();
  size_t outLeft = out.size();
  size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  EXPECT_NE(r, static_cast<size_t>(-1));
  // iconv moves outp past the bytes it wrote, so the distance from the start is the length of the
  // result.
  return std::string(out.data(), static_cast<size_t>(outp - out.data()));
}

tagBLINE Rect(double x1, double y1, double x2, double y2) { return tagBLINE{{x1, y1}, {x2, y2}}; }

}  // namespace

TEST(Paper, TableOfSizesAndNames) {
  struct Case {
    int index;
    const char* name;  // UTF-8; the table holds CP932
    double width, height;
  } cases[] = {
      {0, "A0", 1189, 841},
      {1, "A1", 841, 594},
      {2, "A2", 594, 420},
      {3, "A3", 420, 297},
      {4, "A4", 297, 210},
      {5, "A0R", 841, 1189},
      {6, "A1R", 594, 841},
      {7, "A2R", 420, 594},
      {8, "A3R", 297, 420},
      {9, "A4R", 210, 297},
      {10, "B4", 364, 257},
      {11, "B4R", 257, 364},
      {12, "B5", 257, 182},
      {13, "B5R", 182, 257},
      {20, "2Ａ", 1682, 1188},
      {21, "3Ａ", 2378, 1682},
      {22, "4Ａ", 3364, 2376},
      {23, "5Ａ", 4756, 3364},
      {24, "10m", 10000, 7073.170731707317},
      {25, "50m", 50000, 50000.0 * 841 / 1189},
      {26, "100m", 100000, 100000.0 * 841 / 1189},
      {27, "ﾊｶﾞｷ", 148, 100},
      {28, "ﾊｶﾞｷ", 100, 148},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The -1 corners show that the call writes the origin as well as the size.
    tagBLINE r = Rect(-1, -1, -1, -1);
    PaperGetSize(c.index, &r);
    EXPECT_EQ(r.p1.x, 0.0);
    EXPECT_EQ(r.p1.y, 0.0);
    EXPECT_EQ(r.p2.x, c.width);
    EXPECT_DOUBLE_EQ(r.p2.y, c.height);
    EXPECT_EQ(std::string(PaperGetName(c.index)), ToCp932(c.name));
    // Names find their index; the postcard name finds the landscape one.
    EXPECT_EQ(PaperFindByName(PaperGetName(c.index)), c.index == 28 ? 27 : c.index);
  }
  tagBLINE r{};
  PaperGetSize(24, &r);
  EXPECT_EQ(r.p2.y, 7073.170731707317);
}

// The indices lie in the gap from 14 to 19, past the last entry 28, and below zero. The size is
// written as 0, not left alone, which the preset 7 proves. Gap entries have an empty name, yet a
// search for "" must give -1 and not one of them.
TEST(Paper, IndicesWithoutPaper) {
  const int none[] = {14, 17, 19, 29, 1000, -5};
  for (int index : none) {
    tagBLINE r = Rect(7, 7, 7, 7);
    PaperGetSize(index, &r);
    EXPECT_EQ(r.p2.x, 0.0) << index;
    EXPECT_EQ(r.p2.y, 0.0) << index;
  }
  EXPECT_EQ(std::string(PaperGetName(-1)), ToCp932("∞"));
  EXPECT_STREQ(PaperGetName(14), "");
  EXPECT_STREQ(PaperGetName(29), "");
  EXPECT_EQ(PaperFindByName("A5"), -1);
  EXPECT_EQ(PaperFindByName(""), -1);
  EXPECT_EQ(PaperFindByName(nullptr), -1);
  EXPECT_EQ(PaperFindByName(ToCp932("ﾊｶﾞｷ").c_str()), 27);
  EXPECT_EQ(PaperFindByName("2A"), -1);  // the letter is the full-width Ａ
}

TEST(Paper, Postcard) {
  struct Case {
    tagBLINE rect;
    int expected;
  } cases[] = {
      {Rect(0, 0, 148, 100), 27},          {Rect(0, 0, 100, 148), 28},
      {Rect(0, 0, 148.0009, 99.9991), 27}, {Rect(0, 0, 148.002, 100), -1},
      {Rect(10, 10, 158, 110), 27},        {Rect(0, 0, 297, 210), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(PaperFindPostcard(&c.rect), c.expected);
}

// Both orientations of a size share one list position, with the rotation returned separately:
// index 5 is position 0, rotated. Indices without paper go to position 15, the one after the last
// size.
TEST(Paper, ListPositions) {
  struct Case {
    int index;
    int position;
    int rotated;
  } cases[] = {
      {0, 0, 0},   {4, 4, 0},   {5, 0, 1},   {9, 4, 1},   {10, 5, 0},  {11, 5, 1},
      {12, 6, 0},  {13, 6, 1},  {20, 7, 0},  {23, 10, 0}, {24, 11, 0}, {26, 13, 0},
      {27, 14, 0}, {28, 14, 1}, {-1, 15, 0}, {14, 15, 0}, {29, 15, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    int rotated = -1;
    EXPECT_EQ(PaperSplitIndex(c.index, &rotated), c.position);
    EXPECT_EQ(rotated, c.rotated);
    // Position 15 stands for several indices, so it cannot lead back to the one it came from; it
    // gives -1.
    if (c.position < 15) {
      EXPECT_EQ(PaperIndexFromPosition(c.position, c.rotated), c.index);
    }
  }
  EXPECT_EQ(PaperIndexFromPosition(15, 0), -1);
  EXPECT_EQ(PaperIndexFromPosition(-1, 0), -1);

  // Series 0 to 4 are A0 to A4, and 5 and 6 are B4 and B5.
  struct Series {
    int series, rotated, index;
  } series[] = {{0, 0, 0},  {0, 1, 5},  {3, 1, 8},  {4, 0, 4},
                {5, 0, 10}, {5, 1, 11}, {6, 0, 12}, {6, 1, 13}};
  for (const Series& s : series) EXPECT_EQ(PaperIndexFromSeries(s.series, s.rotated), s.index);
}

// The larger of the two ratios decides, truncated and then raised to a multiple of 5. For 4000 x
// 2000 on A3 they are 4000 / 420 = 9.52 and 2000 / 297 = 6.73, so 9 becomes 10. A drawing smaller
// than the sheet gives 0, which callers must not divide by. The cap 2147483645 is the largest
// multiple of 5 that fits an int.
TEST(Paper, FitScale) {
  tagBLINE a3{};
  PaperGetSize(3, &a3);
  struct Case {
    tagBLINE rect;
    int expected;
  } cases[] = {
      {Rect(0, 0, 4000, 2000), 10},  // 9.52 truncated to 9, rounded up to 10
      {Rect(0, 0, 4200, 2000), 10},  // exactly 10
      {Rect(0, 0, 4620, 2000), 15},  // 11
      {Rect(0, 0, 2000, 4455), 15},  // height decides: 15
      {Rect(0, 0, 2000, 4500), 15},  // 15.15 -> 15
      {Rect(0, 0, 2000, 4752), 20},  // 16
      {Rect(4000, 2000, 0, 0), 10},  // corners in either order
      {Rect(0, 0, 100, 100), 0},    {Rect(0, 0, 1e300, 1), 2147483645},
  };
  for (const Case& c : cases) EXPECT_EQ(PaperFitScale(&c.rect, &a3), c.expected);

  tagBLINE empty{};
  tagBLINE r = Rect(0, 0, 10, 10);
  EXPECT_EQ(PaperFitScale(&r, &empty), 2147483645);  // a zero sheet: defined, no overflow
  tagBLINE zero{};
  EXPECT_EQ(PaperFitScale(&zero, &empty), 0);  // 0 / 0 on both axes
}

// From 1 up the text is "1:n", below 1 it is "X" and the reciprocal: 0.3 gives 3.33, so "X3". Ties
// round to the even number, which is why 1.5 and 2.5 both give "1:2".
TEST(Paper, FormatScale) {
  struct Case {
    double scale;
    const char* text;
  } cases[] = {
      {1, "1:1"},   {100, "1:100"}, {33.3, "1:33"}, {0.5, "X2"},
      {0.25, "X4"}, {1.5, "1:2"},   {2.5, "1:2"},   {0.3, "X3"},
  };
  for (const Case& c : cases) {
    char buf[32];
    EXPECT_EQ(NumFormatScale(c.scale, buf, sizeof buf), static_cast<int>(std::strlen(c.text)));
    EXPECT_STREQ(buf, c.text) << c.scale;
  }
  char small[4] = "ZZZ";
  // The size 3 leaves room for two characters and the NUL, but the result is still the full length
  // of "1:100".
  EXPECT_EQ(NumFormatScale(100, small, 3), 5);
  EXPECT_STREQ(small, "1:");
}
