// Alignment codes and letters, frames, readable-text rules, text formats.
#include <gtest/gtest.h>

#include "cad/model/record_ops.h"

// A code is 3 * row + column. Columns 0, 1, 2 give the horizontal values 0, 6, 2, and rows 0, 1, 2
// the vertical values 0, 24, 8. Code 5 is row 1, column 2, hence 2 and 24.
TEST(TextAlign, CodesAndLetters) {
  struct Case {
    int code, h, v;
    char hl, vl;
  };
  // The letter C means centre horizontally but goes with the value 0, the top, vertically; the
  // vertical middle is H.
  const Case cases[] = {
      {0, 0, 0, 'L', 'C'},  {1, 6, 0, 'C', 'C'},  {2, 2, 0, 'R', 'C'},
      {3, 0, 24, 'L', 'H'}, {4, 6, 24, 'C', 'H'}, {5, 2, 24, 'R', 'H'},
      {6, 0, 8, 'L', 'B'},  {7, 6, 8, 'C', 'B'},  {8, 2, 8, 'R', 'B'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextHAlignFromCode(c.code), c.h) << c.code;
    EXPECT_EQ(TextVAlignFromCode(c.code), c.v) << c.code;
    EXPECT_EQ(TextAlignCode(c.h, c.v), c.code);
    EXPECT_EQ(TextHAlignLetter(c.h), c.hl);
    EXPECT_EQ(TextVAlignLetter(c.v), c.vl);
    tagTEXTATTR a;
    TextAttrSetAlignLetters(c.hl, c.vl, &a);
    EXPECT_EQ(TextAttrAlignCode(&a), c.code);
    tagFIGTEXT t;
    FigTextSetAlignCode(c.code, &t);
    EXPECT_EQ(t.attr.hAlign, c.h);
    EXPECT_EQ(t.attr.vAlign, c.v);
    EXPECT_EQ(FigTextAlignCode(&t), c.code);
  }
  EXPECT_EQ(TextAlignCode(6, 24), 4);
  EXPECT_EQ(TextHAlignFromCode(5), 2);
  EXPECT_EQ(TextVAlignFromCode(5), 24);
  // Codes outside 0..8 (from files) stay inside the tables.
  EXPECT_EQ(TextHAlignFromCode(-7), 0);
  EXPECT_EQ(TextVAlignFromCode(-7), 0);
  // Codes are brought to the nearest end of the range: 200 acts as 8, right and bottom, and -7 as
  // 0.
  EXPECT_EQ(TextHAlignFromCode(200), 2);
  EXPECT_EQ(TextVAlignFromCode(200), 8);
}

TEST(TextAlign, BottomUpAndDefault) {
  tagFIGTEXT t;
  // Here the rows count from the bottom, so codes 0 to 2 are the bottom row and 6 to 8 the top
  // one. The columns are the same as in FigTextSetAlignCode.
  FigTextSetAlignCodeBottomUp(1, &t);
  EXPECT_EQ(t.attr.hAlign, TEXT_CENTER);
  EXPECT_EQ(t.attr.vAlign, TEXT_BOTTOM);
  FigTextSetAlignCode(1, &t);
  EXPECT_EQ(t.attr.hAlign, TEXT_CENTER);
  EXPECT_EQ(t.attr.vAlign, TEXT_TOP);
  FigTextSetAlignCodeBottomUp(8, &t);
  EXPECT_EQ(t.attr.hAlign, TEXT_RIGHT);
  EXPECT_EQ(t.attr.vAlign, TEXT_TOP);
  FigTextSetAlignCodeBottomUp(4, &t);
  EXPECT_EQ(t.attr.vAlign, TEXT_MIDDLE);
  // Code 10 would lie in row 3, which does not exist.
  FigTextSetAlignCodeBottomUp(10, &t);  // vertical left as it was
  EXPECT_EQ(t.attr.vAlign, TEXT_MIDDLE);
  FigTextSetDefaultAlign(&t);
  EXPECT_EQ(t.attr.hAlign, TEXT_LEFT);
  EXPECT_EQ(t.attr.vAlign, TEXT_BOTTOM);
}

TEST(TextAlign, FramePoints) {
  // The corners run from bottom left through bottom right and top right to top left, with y
  // upwards. Top alignment therefore gives y 4, and centre and middle give the halfway values 5
  // and 2.
  const tagBPOINT frame[4] = {{0, 0}, {10, 0}, {10, 4}, {0, 4}};
  struct Case {
    int h, v;
    tagBPOINT p;
  };
  const Case cases[] = {
      {0, 0, {0, 4}}, {0, 24, {0, 2}}, {0, 8, {0, 0}},   {6, 0, {5, 4}},  {6, 24, {5, 2}},
      {6, 8, {5, 0}}, {2, 0, {10, 4}}, {2, 24, {10, 2}}, {2, 8, {10, 0}},
  };
  for (const Case& c : cases) {
    tagBPOINT out{};
    TextFramePoint(frame, c.h, c.v, &out);
    EXPECT_DOUBLE_EQ(out.x, c.p.x) << c.h << "," << c.v;
    EXPECT_DOUBLE_EQ(out.y, c.p.y) << c.h << "," << c.v;
    tagFIGTEXT t;
    t.attr.hAlign = static_cast<std::uint8_t>(c.h);
    t.attr.vAlign = static_cast<std::uint8_t>(c.v);
    // Takes the alignment from the text itself and must reach the same point as TextFramePoint.
    FigTextPlaceAtFrame(frame, &t);
    EXPECT_DOUBLE_EQ(t.attr.pos.x, c.p.x);
    EXPECT_DOUBLE_EQ(t.attr.pos.y, c.p.y);
  }
}

// In mode 0 an angle whose whole part is above 90 and up to 270 is turned by 180 degrees, and
// left/right and top/bottom are swapped. The text then covers the same place around an unchanged
// position. In mode 3 the rows turn 180 but leave 0 and 181 alone.
TEST(TextReadable, KeepReadable) {
  struct Case {
    int mode;
    double angle;
    int h, v;
    double outAngle;
    int outH, outV;
  };
  const Case cases[] = {
      {0, 180, 0, 0, 0, 2, 8},  // left-top at 180 -> right-bottom at 0
      {0, 90, 0, 0, 90, 0, 0},  // 90 stays
      {0, 90.0005, 0, 0, 90.0005, 0, 0},  // truncated to 90: stays
      {0, 270, 6, 24, 90, 6, 24},  // centre/middle stay
      {0, 270.5, 2, 8, 90.5, 0, 0},  // truncated to 270: turned
      {0, 271, 2, 8, 271, 2, 8},         {0, 91, 2, 8, 271, 0, 0},
      {3, 180, 0, 8, 0, 2, 0},           {3, 0, 0, 8, 0, 0, 8},
      {3, 181, 0, 8, 181, 0, 8},         {1, 180, 0, 0, 180, 0, 0},  // other modes change nothing
  };
  for (const Case& c : cases) {
    tagTEXTATTR a;
    a.angle = c.angle;
    a.hAlign = static_cast<std::uint8_t>(c.h);
    a.vAlign = static_cast<std::uint8_t>(c.v);
    a.pos = {3, 4};
    TextAttrKeepReadable(&a, c.mode);
    EXPECT_NEAR(a.angle, c.outAngle, 1e-9) << c.mode << " " << c.angle;
    EXPECT_EQ(a.hAlign, c.outH) << c.mode << " " << c.angle;
    EXPECT_EQ(a.vAlign, c.outV) << c.mode << " " << c.angle;
    EXPECT_EQ(a.pos.x, 3.0);
    EXPECT_EQ(a.pos.y, 4.0);
  }
}

// The new angle is brought into 0 to 360 and turned by 180 if it would read upside down: -90
// becomes 270 and then 90. Only the vertical alignment is swapped with the turn; the horizontal
// one stays.
TEST(TextReadable, SetAngleReadable) {
  struct Case {
    double newAngle, oldAngle;
    int v;
    double outAngle;
    int outV;
  };
  const Case cases[] = {
      {200, 20, 0, 20, 0},  // already the opposite direction: nothing
      {200, 0, 0, 20, 8},  // top/bottom swapped, 20
      {-90, 0, 8, 90, 0},  {45, 200, 0, 45, 0},   {45, 0, 24, 45, 24},
      {-45, 0, 0, 315, 0}, {270, 10, 24, 90, 24},  // middle stays middle
  };
  for (const Case& c : cases) {
    tagTEXTATTR a;
    a.angle = c.oldAngle;
    a.hAlign = TEXT_LEFT;
    a.vAlign = static_cast<std::uint8_t>(c.v);
    TextAttrSetAngleReadable(c.newAngle, &a);
    EXPECT_NEAR(a.angle, c.outAngle, 1e-9) << c.newAngle << " on " << c.oldAngle;
    EXPECT_EQ(a.vAlign, c.outV) << c.newAngle << " on " << c.oldAngle;
    EXPECT_EQ(a.hAlign, TEXT_LEFT);
  }
}

TEST(TextReadable, Mirror) {
  const tagBLINE axis{{0, 5}, {10, 5}};
  tagTEXTATTR a;
  a.pos = {3, 7};
  a.vAlign = TEXT_TOP;
  // The axis is y = 5, so a point at y 7 lands at 3, and text hanging below its point now stands
  // on it.
  TextAttrMirror(&axis, &a);
  EXPECT_NEAR(a.pos.x, 3, 1e-9);
  EXPECT_NEAR(a.pos.y, 3, 1e-9);
  EXPECT_EQ(a.vAlign, TEXT_BOTTOM);

  tagTEXTATTR m;
  m.pos = {3, 7};
  m.vAlign = TEXT_MIDDLE;
  // Text aligned to the middle keeps both its position and its alignment.
  TextAttrMirror(&axis, &m);
  EXPECT_EQ(m.pos.y, 7.0);
  EXPECT_EQ(m.vAlign, TEXT_MIDDLE);

  const tagBLINE diag{{-5, -5}, {5, 5}};  // through the origin
  tagTEXTATTR d;
  d.pos = {2, 0};
  d.vAlign = TEXT_BOTTOM;
  // Reflection in the line y = x exchanges the coordinates, so (2, 0) becomes (0, 2).
  TextAttrMirror(&diag, &d);
  EXPECT_NEAR(d.pos.x, 0, 1e-9);
  EXPECT_NEAR(d.pos.y, 2, 1e-9);
  EXPECT_EQ(d.vAlign, TEXT_TOP);
}

TEST(TextFormat, SizesAndEquality) {
  tagTEXTFORMAT a, b;
  a.height = 3.5;
  a.spacing = 0;
  a.width = 3.04;
  b = a;
  // Sizes are compared as printed with one decimal: 3.04 and 2.96 both read 3.0 and count as
  // equal, while 3.1 does not.
  b.width = 2.96;
  EXPECT_EQ(TextFormatSizeText(&a), "3.5 0.0 3.0");
  EXPECT_TRUE(TextFormatSameSizes(&a, &b));
  EXPECT_TRUE(TextFormatEqual(&a, &b));
  // TextFormatEqual looks at the direction as well as the sizes.
  b.direction = TEXTFORMAT_VERTICAL;
  EXPECT_FALSE(TextFormatEqual(&a, &b));
  b.width = 3.1;
  EXPECT_FALSE(TextFormatSameSizes(&a, &b));
  // The size is the height for horizontal text and the width for vertical text.
  EXPECT_EQ(TextFormatGetSize(&a), 3.5);
  EXPECT_EQ(TextFormatGetSize(&b), 3.1);
  b.direction = 1;  // any nonzero value reads as vertical
  EXPECT_EQ(TextFormatGetSize(&b), 3.1);
}

TEST(TextFormat, FaceNameCutOnCharacterBoundary) {
  LOGFONTA f;
  // A face name has room for 31 bytes and its terminator. A plain cut at 31 would leave the lead
  // byte without its trail byte, so the name ends at 30.
  std::string face(30, 'a');
  face += "\x82\xA0";  // 32 bytes: the double-byte character does not fit
  LogFontSetFaceName(&f, face);
  EXPECT_EQ(std::string(f.lfFaceName), std::string(30, 'a'));
}

TEST(TextAttr, InitClearFree) {
  tagTEXTATTR a;
  a.format = 3;
  a.text = "abc";
  // Init drops the text and sets the spacing to -1 but keeps the format. FigClearTextAttr below
  // zeroes the format and the spacing too.
  FigInitTextAttr(&a);
  EXPECT_FALSE(a.text);
  EXPECT_EQ(a.lineSpacing, -1.0);
  EXPECT_EQ(a.format, 3);
  a.text = "x";
  FigClearTextAttr(&a);
  EXPECT_EQ(a.format, 0);
  EXPECT_EQ(a.lineSpacing, 0.0);
  EXPECT_FALSE(a.text);
  // An empty string still counts as a text that is present, so the free has something to remove.
  a.text = "";
  FigFreeTextAttr(&a);
  EXPECT_FALSE(a.text);
}
