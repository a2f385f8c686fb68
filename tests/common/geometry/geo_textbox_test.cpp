// Text boxes and anchor positions.

#include "common/geometry/geo_textbox.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

#define EXPECT_PT(p, ex, ey, tol)    \
  do {                               \
    EXPECT_NEAR((p).x, (ex), (tol)); \
    EXPECT_NEAR((p).y, (ey), (tol)); \
  } while (0)

TEST(GeoTextBox, CountHalfFullWidth) {
  struct {
    const char* text;
    int half, full;
    size_t stop;  // byte offset of the stopping byte
  } cases[] = {
      {"ab\x91\x53\rxyz", 2, 1, 4},  // ab, a full-width character, CR
      {"", 0, 0, 0},
      {"abc", 3, 0, 3},
      {"\x82\xa0\x82\xa2", 0, 2, 4},  // two hiragana
      {"\xb1\xb2", 2, 0, 2},  // half-width katakana
      {"\x95\x5c"
       "a",
       1, 1, 3},  // a trail byte 0x5C is not a separate character
      {"\x81\x40\xe0\x40\xfc\xfc", 0, 3, 6},  // ends of both lead-byte ranges
      {"\x80\xa0\xfd\xff", 4, 0, 4},  // bytes that are no lead bytes
      {"a\x82", 2, 0, 2},  // lead byte before NUL: stops at the NUL
      {"a\x82\rb", 2, 0, 2},  // lead byte before CR: stops at the CR
      {"\r", 0, 0, 0},
  };
  for (const auto& c : cases) {
    int half = -1, full = -1;
    const char* stop = StrCountHalfFullWidth(c.text, &half, &full);
    EXPECT_EQ(half, c.half) << c.stop;
    EXPECT_EQ(full, c.full) << c.stop;
    EXPECT_EQ(stop, c.text + c.stop);
  }
  int half = -1;
  EXPECT_EQ(*StrCountHalfFullWidth("ab\x82\xa0", &half, nullptr), '\0');
  EXPECT_EQ(half, 2);
  int full = -1;
  EXPECT_EQ(StrCountHalfFullWidth(nullptr, &half, &full), nullptr);
  EXPECT_EQ(half, 0);
  EXPECT_EQ(full, 0);
}

TEST(GeoTextBox, TextLength) {
  EXPECT_DOUBLE_EQ(GeoTextLength(0, 0, 1, 2, 1), -1);
  EXPECT_DOUBLE_EQ(GeoTextLength(2, 1, 0.5, 1, 0), 2);
  EXPECT_DOUBLE_EQ(GeoTextLength(2, 1, 0.5, 1, 0.1), 2.2);
  EXPECT_DOUBLE_EQ(GeoTextLength(0, 0, 1, 2, 0), 0);
  EXPECT_DOUBLE_EQ(GeoTextLengthUniform(2, 1, 1, 0.1), 3.2);
  EXPECT_DOUBLE_EQ(GeoTextLengthUniform(0, 0, 1, 0.5), -0.5);
}

// size 2, half width 1, full width 2, gap 0.2.
tagGEOTEXTLAYOUT Layout(int layout, int hAlign, int vAlign, double c = 1, double s = 0) {
  return tagGEOTEXTLAYOUT{c, s, 2.0, 1.0, 0.5, 0.1, layout, hAlign, vAlign};
}

TEST(GeoTextBox, Layout) {
  const char* const mixed = "ab\x82\xa0";  // 2 half + 1 full, ends full
  const char* const endsHalf =
      "\x82\xa0"
      "ab";  // ends half
  struct {
    tagGEOTEXTLAYOUT layout;
    const char* text;
    tagBPOINT pos, half, full;
  } cases[] = {
      // Left to right: W = 2 (0.2 + 1) + (0.2 + 2) - 0.2 = 4.4.
      {Layout(0, 0, 0), mixed, {10, 8}, {1.2, 0}, {2.2, 0}},  // top left: down by s
      {Layout(0, 0, 8), mixed, {10, 10}, {1.2, 0}, {2.2, 0}},  // bottom left: stays
      {Layout(0, 2, 8), mixed, {5.6, 10}, {1.2, 0}, {2.2, 0}},  // bottom right: left by W
      {Layout(0, 6, 24), mixed, {7.8, 9}, {1.2, 0}, {2.2, 0}},
      {Layout(0, 0, 0, 0, 1), mixed, {12, 10}, {0, 1.2}, {0, 2.2}},  // turned by 90
      {Layout(0, 2, 8, 0, -1), mixed, {10, 14.4}, {0, -1.2}, {0, -2.2}},
      // Right to left: T = -4.6; the last character is full-width: l = -2.4, v = 2.
      {Layout(1, 0, 8), mixed, {12.4, 10}, {-1.2, 0}, {-2.2, 0}},
      {Layout(1, 2, 8), mixed, {8, 10}, {-1.2, 0}, {-2.2, 0}},
      {Layout(1, 6, 0), mixed, {10.2, 8}, {-1.2, 0}, {-2.2, 0}},
      // Ends with a half-width character: l = -3.4, v = 1.
      {Layout(1, 0, 8), endsHalf, {13.4, 10}, {-1.2, 0}, {-2.2, 0}},
      {Layout(1, 2, 8), endsHalf, {9, 10}, {-1.2, 0}, {-2.2, 0}},
      // A full-width last character whose trail byte is below 0x80 is
      // full-width; a half-width katakana last character is half-width.
      {Layout(1, 2, 8), "a\x95\x5c", {8, 10}, {-1.2, 0}, {-2.2, 0}},
      {Layout(1, 2, 8), "a\xb1", {9, 10}, {-1.2, 0}, {-2.2, 0}},
      // Column upwards: v = 2 (a full-width character), H = 3 (2.2) - 0.2 = 6.4.
      {Layout(2, 2, 0), mixed, {8, 3.6}, {0, 2.2}, {0, 2.2}},
      {Layout(2, 0, 8), mixed, {10, 10}, {0, 2.2}, {0, 2.2}},
      {Layout(2, 6, 24), "ab", {9.5, 7.9}, {0, 2.2}, {0, 2.2}},  // v = 1, H = 4.2
      // Column downwards: m = 2 (-2.2) = -4.4.
      {Layout(3, 0, 8), mixed, {10, 14.4}, {0, -2.2}, {0, -2.2}},
      {Layout(3, 0, 24), mixed, {10, 11.2}, {0, -2.2}, {0, -2.2}},
      {Layout(3, 0, 0), mixed, {10, 8}, {0, -2.2}, {0, -2.2}},
      {Layout(3, 2, 8), "ab", {9, 12.2}, {0, -2.2}, {0, -2.2}},
      // Only the first line counts.
      {Layout(0, 2, 8), "ab\x82\xa0\r\nlonger line", {5.6, 10}, {1.2, 0}, {2.2, 0}},
      // Codes outside the sets are taken as 0.
      {Layout(9, 5, 3), mixed, {10, 8}, {1.2, 0}, {2.2, 0}},
      {Layout(-1, -1, 99), mixed, {10, 8}, {1.2, 0}, {2.2, 0}},
      // Empty text.
      {Layout(1, 0, 8), "", {10, 10}, {-1.2, 0}, {-2.2, 0}},
      {Layout(0, 2, 8), "", {10.2, 10}, {1.2, 0}, {2.2, 0}},
  };
  for (const auto& c : cases) {
    tagBPOINT pos{10, 10}, half{-7, -7}, full{-7, -7};
    GeoTextBoxLayout(&c.layout, c.text, &pos, &half, &full);
    SCOPED_TRACE(testing::Message() << "layout " << c.layout.layout << " h " << c.layout.hAlign
                                    << " v " << c.layout.vAlign << " text " << std::strlen(c.text));
    EXPECT_PT(pos, c.pos.x, c.pos.y, 1e-12);
    EXPECT_PT(half, c.half.x, c.half.y, 1e-12);
    EXPECT_PT(full, c.full.x, c.full.y, 1e-12);
  }
  // Advance vectors are optional; a null text is an empty one.
  tagGEOTEXTLAYOUT lay = Layout(0, 0, 0);
  tagBPOINT pos{0, 0};
  GeoTextBoxLayout(&lay, nullptr, &pos, nullptr, nullptr);
  EXPECT_PT(pos, 0, -2, 0);
}

TEST(GeoTextBox, Anchors) {
  struct {
    int code;
    tagBPOINT offset;  // GeoAnchorOffset, 10 x 4
    tagBPOINT inBox;  // GeoAnchorInBox, 10 x 4
    tagBPOINT ofRect;  // GeoAnchorPointOfRect, (0,0)-(10,4)
    const char* name;  // UTF-8 "左上" ... as CP932 bytes
  } cases[] = {
      {0, {5, -2}, {0, 4}, {0, 4}, "\x8d\xb6\x8f\xe3"},
      {1, {0, -2}, {5, 4}, {5, 4}, "\x92\x86\x89\x9b\x8f\xe3"},
      {2, {-5, -2}, {10, 4}, {10, 4}, "\x89\x45\x8f\xe3"},
      {3, {5, 0}, {0, 2}, {0, 2}, "\x8d\xb6\x92\x86\x89\x9b"},
      {4, {0, 0}, {5, 2}, {5, 2}, "\x92\x86\x89\x9b"},
      {5, {-5, 0}, {10, 2}, {10, 2}, "\x89\x45\x92\x86\x89\x9b"},
      {6, {5, 2}, {0, 0}, {0, 0}, "\x8d\xb6\x89\xba"},
      {7, {0, 2}, {5, 0}, {5, 0}, "\x92\x86\x89\x9b\x89\xba"},
      {8, {-5, 2}, {10, 0}, {10, 0}, "\x89\x45\x89\xba"},
      // Outside 0-8: the centre, and no name.
      {-1, {0, 0}, {5, 2}, {5, 2}, ""},
      {9, {0, 0}, {5, 2}, {5, 2}, ""},
      {INT_MIN, {0, 0}, {5, 2}, {5, 2}, ""},
      {INT_MAX, {0, 0}, {5, 2}, {5, 2}, ""},
  };
  const tagBLINE rect{{0, 0}, {10, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    tagBPOINT off;
    GeoAnchorOffset(10, 4, c.code, &off);
    EXPECT_PT(off, c.offset.x, c.offset.y, 0);
    tagGEOANCHORBOX box{10, 4, -1, -1};
    GeoAnchorInBox(c.code, &box);
    EXPECT_EQ(box.w, 10.0);
    EXPECT_EQ(box.h, 4.0);
    EXPECT_PT(box, c.inBox.x, c.inBox.y, 0);
    tagBPOINT pt;
    GeoAnchorPointOfRect(c.code, &rect, &pt);
    EXPECT_PT(pt, c.ofRect.x, c.ofRect.y, 0);
    EXPECT_EQ(std::string(GetAnchorName(c.code)), std::string(c.name));
  }
  // The anchor point is the lower-left corner plus the offset in the box, and
  // the centre is the anchor point plus the offset to the centre.
  const tagBLINE r2{{3, -1}, {9, 7}};
  for (int code = 0; code <= 8; ++code) {
    tagBPOINT pt, off;
    tagGEOANCHORBOX box{6, 8, 0, 0};
    GeoAnchorPointOfRect(code, &r2, &pt);
    GeoAnchorInBox(code, &box);
    GeoAnchorOffset(6, 8, code, &off);
    EXPECT_PT(pt, 3 + box.x, -1 + box.y, 1e-12);
    EXPECT_PT(pt, 6 - off.x, 3 - off.y, 1e-12);
  }
}

}  // namespace
