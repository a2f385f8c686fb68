// Kind bits and the byte images of the records written in their memory layout.
#include <gtest/gtest.h>

#include <cstring>

#include "cad/model/fig_records.h"
#include "cad/model/record_images.h"
#include "cad/model/record_ops.h"

// FIG_ALL_KINDS is the sum of the first twelve bits in the table: 4 to 128 give 0xFC, 0x1000 to
// 0x20000 give 0x3F000. Text formats, groups and parts have bits of their own, but must stay out
// of the mask.
TEST(RecordLayout, KindBits) {
  struct Case {
    std::int32_t bit;
    std::int32_t value;
  };
  const Case cases[] = {
      {FIG_LINE, 4},         {FIG_POLYLINE, 8},     {FIG_CIRCLE, 16},     {FIG_ELLIPSE, 32},
      {FIG_POINT, 64},       {FIG_TEXT, 128},       {FIG_DIM, 0x1000},    {FIG_ANGDIM, 0x2000},
      {FIG_LEADER, 0x4000},  {FIG_BALLOON, 0x8000}, {FIG_HATCH, 0x10000}, {FIG_CURVE, 0x20000},
      {FIG_TEXTFORMAT, 256}, {FIG_GROUP, 0x40000},  {FIG_PART, 0x80000},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bit, c.value);
  EXPECT_EQ(FIG_ALL_KINDS, 258300);
  EXPECT_EQ(FIG_ALL_KINDS, 0x3F0FC);
  for (std::int32_t extra : {FIG_TEXTFORMAT, FIG_GROUP, FIG_PART})
    EXPECT_EQ(FIG_ALL_KINDS & extra, 0);
}

TEST(RecordLayout, LogFontImageOffsets) {
  LOGFONTA f;
  // Each byte differs from its neighbours in most fields, so a field written at a wrong offset or
  // in the wrong byte order changes the first byte checked below.
  f.lfHeight = -0x01020304;
  f.lfWidth = 0x11121314;
  f.lfEscapement = 0x21222324;
  f.lfOrientation = 0x31323334;
  f.lfWeight = 700;
  f.lfItalic = 0xA1;
  f.lfUnderline = 0xA2;
  f.lfStrikeOut = 0xA3;
  f.lfCharSet = 128;
  f.lfOutPrecision = 0xA5;
  f.lfClipPrecision = 0xA6;
  f.lfQuality = 0xA7;
  f.lfPitchAndFamily = 0xA8;
  LogFontSetFaceName(&f, "MS Gothic");
  std::uint8_t img[LOGFONT_IMAGE_SIZE];
  // The filler shows up wherever the writer skips a byte. The name ends at 28 + 9, so the zero
  // expected at 59 means the rest of the face field is cleared too.
  std::memset(img, 0xEE, sizeof img);
  LogFontToImage(&f, img);
  struct Field {
    std::size_t offset;
    std::uint8_t first;
  };
  // Only the low byte of each field is listed, since the image is little-endian: weight 700 is
  // 0x2BC, so offset 16 holds 0xBC.
  const Field fields[] = {
      {0, 0xFC},  {4, 0x14}, {8, 0x24},  {12, 0x34}, {16, 0xBC}, {20, 0xA1}, {21, 0xA2},
      {22, 0xA3}, {23, 128}, {24, 0xA5}, {25, 0xA6}, {26, 0xA7}, {27, 0xA8}, {28, 'M'},
  };
  for (const Field& fl : fields) EXPECT_EQ(img[fl.offset], fl.first) << "offset " << fl.offset;
  EXPECT_EQ(img[3], 0xFE);  // -0x01020304 little-endian: FC FC FD FE
  EXPECT_EQ(img[28 + 9], 0);
  EXPECT_EQ(img[59], 0);
  LOGFONTA back;
  LogFontFromImage(img, &back);
  EXPECT_EQ(back.lfHeight, f.lfHeight);
  EXPECT_EQ(back.lfWeight, 700);
  EXPECT_EQ(back.lfCharSet, 128);
  EXPECT_STREQ(back.lfFaceName, "MS Gothic");
}

TEST(RecordLayout, LogFontFaceNameFromImageIsBounded) {
  std::uint8_t img[LOGFONT_IMAGE_SIZE];
  std::memset(img, 'A', sizeof img);  // no NUL anywhere
  // Its trail byte would be the 32nd, where the terminator has to go. The reader must drop the
  // pair whole, which leaves 30 characters and not 31.
  img[28 + 30] = 0x82;  // lead byte at the 31st face byte
  LOGFONTA f;
  LogFontFromImage(img, &f);
  EXPECT_EQ(std::strlen(f.lfFaceName), 30u);
}

TEST(RecordLayout, LayerGroupImage) {
  tagLAYERGROUP g;
  g.used = 1;
  g.shown = 2;
  g.editable = 3;
  g.writeLayer = 15;
  g.scale = 100.0;
  LayerGroupSetName(&g, "Group name");
  std::uint8_t img[LAYERGROUP_IMAGE_SIZE];
  LayerGroupToImage(&g, img);
  EXPECT_EQ(img[0], 1);
  EXPECT_EQ(img[1], 2);
  EXPECT_EQ(img[2], 3);
  EXPECT_EQ(img[3], 15);
  double scale;
  // The scale sits at offset 4, which need not be aligned for a double, so it is copied out and
  // not read through a cast pointer.
  std::memcpy(&scale, img + 4, 8);
  EXPECT_EQ(scale, 100.0);
  // Eleven bytes take in the terminator after the ten characters.
  EXPECT_EQ(std::memcmp(img + 12, "Group name", 11), 0);
  tagLAYERGROUP back;
  LayerGroupFromImage(img, &back);
  EXPECT_STREQ(back.name, "Group name");
  EXPECT_EQ(back.scale, 100.0);
  EXPECT_EQ(back.writeLayer, 15);
}

TEST(RecordLayout, LayerGroupNameKeepsSixteenBytes) {
  std::uint8_t img[LAYERGROUP_IMAGE_SIZE] = {};
  std::memcpy(img + 12, "ABCDEFGHIJKLMNOPQ", 17);  // 17 characters
  tagLAYERGROUP g;
  LayerGroupFromImage(img, &g);
  EXPECT_STREQ(g.name, "ABCDEFGHIJKLMNOP");
  // A double-byte character across the 16-byte limit is dropped whole.
  std::memcpy(img + 12, "ABCDEFGHIJKLMNO\x82\xA0", 17);
  LayerGroupFromImage(img, &g);
  EXPECT_STREQ(g.name, "ABCDEFGHIJKLMNO");
  // Eighteen bytes without a NUL.
  std::memset(img + 12, 'x', 18);
  LayerGroupFromImage(img, &g);
  EXPECT_EQ(std::strlen(g.name), 16u);
}

TEST(RecordLayout, DraftLayerImage) {
  tv::CDraftLayer l;
  l.SetDefaults();
  // With these two set, all eight flag bytes of the image are expected to be 1.
  l.used = 1;
  l.locked = 1;
  l.SetName("LAYER-12345", true);
  std::uint8_t img[DRAFTLAYER_IMAGE_SIZE];
  DraftLayerToImage(&l, img);
  const std::uint8_t flags[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(std::memcmp(img, flags, 8), 0);
  // The name is cut to eight characters; the ninth byte compared is its terminator.
  EXPECT_EQ(std::memcmp(img + 8, "LAYER-12", 9), 0);
  EXPECT_EQ(img[17], 0);
  tv::CDraftLayer back;
  DraftLayerFromImage(img, &back);
  EXPECT_STREQ(back.name, "LAYER-12");
  EXPECT_EQ(back.locked, 1);
  // The image carries the short name only, so a long name does not survive the round trip.
  EXPECT_FALSE(back.longName.has_value());
  // A 9-byte name comes back with 8 bytes.
  std::memcpy(img + 8, "ABCDEFGHI", 9);
  DraftLayerFromImage(img, &back);
  EXPECT_STREQ(back.name, "ABCDEFGH");
}
