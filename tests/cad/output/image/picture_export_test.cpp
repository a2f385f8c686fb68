// Picture sizes, the DIB/BMP, JPEG and GIF encoders (judged by parsing the
// headers and by ImageMagick's identify) and the metafile records.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "cad/engine/draw_context.h"
#include "cad/engine/recording_device.h"
#include "cad/output/image/emf_device.h"
#include "cad/output/image/picture_export.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

using cw::test::RunProgram;
using cw::test::TempFolder;

// Reads little-endian and does not check the range, so at + 3 must lie inside b. The top byte is
// widened before its shift because as an int a value from 0x80 up would reach the sign bit.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

RgbPicture Picture(int w, int h) {
  RgbPicture p;
  p.width = w;
  p.height = h;
  p.pixels.assign(static_cast<std::size_t>(w) * h, 0xFFFFFF);
  for (int x = 0; x < w; ++x) p.pixels[static_cast<std::size_t>(h / 2) * w + x] = 0xFF0000;  // red row
  // Drawn after the row, so the crossing pixel is blue. At 13 by 7 the row is y 3 and the column x
  // 4.
  for (int y = 0; y < h; ++y) p.pixels[static_cast<std::size_t>(y) * w + w / 3] = 0x0000FF;  // blue column
  return p;
}

std::string Save(const TempFolder& t, const std::string& name, const std::vector<std::uint8_t>& b) {
  // The stream is a temporary that closes at the end of this statement, so the bytes are in the
  // file before a caller hands the path to another program.
  std::ofstream(t.Str(name), std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                      static_cast<std::streamsize>(b.size()));
  return t.Str(name);
}

std::string Identify(const std::string& path) {
  int status = 0;
  const std::string out = RunProgram({"identify", "-format", "%m %w %h", path}, &status);
  // A failed run returns the tool's output behind a prefix, so the comparison in the test fails
  // and shows the reason.
  return status == 0 ? out : "failed: " + out;
}

TEST(PictureSize, Resolutions) {
  struct Case {
    int dpi, perMetre;
  } cases[] = {{300, 11810}, {400, 15746}, {72, 2834}, {96, 3780}};
  // These are exact expected values, not plain divisions by 0.0254: that would give 11811.02 for
  // 300 dpi and 15748.03 for 400.
  for (const Case& c : cases) EXPECT_EQ(PixelsPerMetre(c.dpi), c.perMetre) << c.dpi;
}

TEST(PictureSize, Modes) {
  const tagBLINE a4{{0, 0}, {297, 210}};
  ImageExportOptions o;
  o.mode = 2;
  o.dpi = 300;
  ImageSize s = ExportImageSize(o, a4, true, a4, 0, 0);
  // Mode 2 takes the size from the paper and the dpi: 297 / 25.4 * 300 = 3507.9 and 210 / 25.4 *
  // 300 = 2480.3, each rounded to the nearest pixel.
  EXPECT_EQ(s.width, 3508);
  EXPECT_EQ(s.height, 2480);
  EXPECT_EQ(s.resolution, 11810);
  // Mode 1 gives the longer side the pixel count and scales the other: 1000 * 210 / 297 = 707.07.
  o.mode = 1;
  o.pixels = 1000;
  s = ExportImageSize(o, a4, true, a4, 0, 0);
  EXPECT_EQ(s.width, 1000);
  EXPECT_EQ(s.height, 707);
  // The window instead of the paper: its client proportions, portrait.
  s = ExportImageSize(o, a4, false, {{0, 0}, {10, 20}}, 300, 600);
  // Here the height is the longer side, so it gets the 1000 pixels and the width 1000 * 300 / 600
  // = 500.
  EXPECT_EQ(s.width, 500);
  EXPECT_EQ(s.height, 1000);
  // A0 at 400 dpi is large but allowed; absurd sizes are not.
  o.mode = 2;
  o.dpi = 400;
  s = ExportImageSize(o, {{0, 0}, {1189, 841}}, true, a4, 0, 0);
  // About 18724 by 13244 pixels, some 248 million. The refused size has ten thousand million, more
  // than a 32-bit integer holds.
  EXPECT_TRUE(PictureSizeAllowed(s.width, s.height));
  EXPECT_FALSE(PictureSizeAllowed(100000, 100000));
}

TEST(Dib, BmpHeadersOf24And1Bit) {
  TempFolder t;
  const RgbPicture p = Picture(13, 7);
  struct Case {
    int bits;
    // Rows are padded to four bytes: 13 pixels take 39 bytes at 24 bits, padded to 40, and 2 bytes
    // at 1 bit, padded to 4. The 1-bit palette is two entries of four bytes.
    std::size_t palette, stride;
  } cases[] = {{24, 0, 40}, {1, 8, 4}};
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bmp = WriteDibFile(DibFromPicture(p, 11810, c.bits));
    ASSERT_FALSE(bmp.empty());
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(U32(bmp, 2), bmp.size());
    // The pixels start behind the 14-byte file header, the 40-byte info header and the palette: at
    // 54 for 24 bits, at 62 for 1 bit.
    EXPECT_EQ(U32(bmp, 10), 14 + 40 + c.palette);
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(U32(bmp, 18), 13u);
    EXPECT_EQ(U32(bmp, 22), 7u);
    EXPECT_EQ(U16(bmp, 28), c.bits);
    EXPECT_EQ(U32(bmp, 34), c.stride * 7);
    EXPECT_EQ(U32(bmp, 38), 11810u);
    EXPECT_EQ(bmp.size(), 14 + 40 + c.palette + c.stride * 7);
    EXPECT_EQ(Identify(Save(t, "p" + std::to_string(c.bits) + ".bmp", bmp)), "BMP3 13 7");
  }
  // The 24-bit rows are bottom-up in blue, green, red order: the red row
  // (y 3 from the top) is row 3 from the bottom too.
  const std::vector<std::uint8_t> dib = DibFromPicture(p, 0, 24);
  // A DIB has no file header, so the rows start at 40. The pixel at x 0 is clear of the blue
  // column; byte 0 is its blue and byte 2 its red.
  EXPECT_EQ(dib[40 + 3 * 40 + 0], 0);
  EXPECT_EQ(dib[40 + 3 * 40 + 2], 0xFF);
  // The 1-bit palette: black, then white.
  const std::vector<std::uint8_t> mono = DibFromPicture(p, 0, 1);
  EXPECT_EQ(U32(std::vector<std::uint8_t>(mono.begin() + 40, mono.begin() + 48), 0), 0u);
  EXPECT_EQ(U32(std::vector<std::uint8_t>(mono.begin() + 40, mono.begin() + 48), 4), 0xFFFFFFu);
  // Three bytes cannot hold the 40-byte info header, and the result is then empty.
  EXPECT_TRUE(WriteDibFile({1, 2, 3}).empty());
}

TEST(Jpeg, QualityDensityAndIdentify) {
  TempFolder t;
  std::vector<std::uint8_t> jpg;
  ASSERT_TRUE(EncodeJpeg(Picture(40, 30), 2, 300, &jpg));
  // The density fields of the JFIF header, from byte 13: unit 1 is dots per inch, then across and
  // down as big-endian pairs, 1 * 256 + 44 = 300.
  const std::uint8_t density[5] = {1, 1, 44, 1, 44};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(jpg[13 + static_cast<std::size_t>(i)], density[i]) << i;
  const std::string path = Save(t, "a.jpg", jpg);
  EXPECT_EQ(Identify(path), "JPEG 40 30");
  int status = 0;
  // The 2 passed to EncodeJpeg is a setting, not the quality itself; it must come out as quality
  // 75.
  EXPECT_EQ(RunProgram({"identify", "-format", "%Q", path}, &status), "75");
  // The colours stay where they were: the red row is red, not blue.
  const std::string px = RunProgram({"convert", path, "-crop", "1x1+30+15", "-depth", "8", "txt:-"}, &status);
  int r = 0, g = 0, b = 0;
  const std::size_t at = px.find("srgb(");
  ASSERT_NE(at, std::string::npos) << px;
  ASSERT_EQ(std::sscanf(px.c_str() + at, "srgb(%d,%d,%d)", &r, &g, &b), 3) << px;
  // The sampled pixel (30, 15) is on the red row and away from the blue column at x 13. JPEG is
  // lossy, so red only has to exceed twice each other channel.
  EXPECT_GT(r, 2 * b) << px;
  EXPECT_GT(r, 2 * g) << px;
  std::vector<std::uint8_t> none;
  EXPECT_FALSE(EncodeJpeg(RgbPicture{}, 2, 0, &none));
}

TEST(Gif, ExactPaletteAndCube) {
  TempFolder t;
  std::vector<std::uint8_t> gif;
  ASSERT_TRUE(EncodeGif(Picture(20, 10), &gif));
  // Only four characters are compared, which leaves both GIF87a and GIF89a acceptable.
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 4), "GIF8");
  EXPECT_EQ(Identify(Save(t, "a.gif", gif)), "GIF 20 10");
  RgbPicture many;
  many.width = 300;
  many.height = 2;
  // 600 different colours, more than the 256 a GIF palette holds. The factor is odd, so the low 24
  // bits stay distinct even though the values pass 0xFFFFFF from i = 255 on.
  for (int i = 0; i < 600; ++i) many.pixels.push_back(static_cast<std::uint32_t>(i * 0x010203));
  // The buffer still holds the first GIF, so the encoder has to replace its contents, not append
  // to them.
  ASSERT_TRUE(EncodeGif(many, &gif));
  EXPECT_EQ(Identify(Save(t, "b.gif", gif)), "GIF 300 2");
}

// A drawing of every primitive with state changes between them.
void DrawSample(Device& d) {
  d.SetPen({PenStyle::Solid, 1, 0x0000FF});
  d.SetBrush({});
  d.Line({1, 2}, {30, 40});
  const DevPoint poly[3] = {{5, 5}, {50, 5}, {50, 60}};
  d.Polyline(poly, 3);
  d.SetBrush({false, 0x00FF00});
  d.Polygon(poly, 3);
  d.SetPen({PenStyle::Dash, 3, 0x123456, true, true});
  d.Ellipse({10, 10, 40, 30});
  d.Arc({0, 0, 100, 100}, {100, 50}, {50, 0});
  d.SetRasterOp(RasterOp::Xor);
  d.Rectangle({2, 3, 4, 5});
  d.SetRasterOp(RasterOp::Copy);
  d.SetPixel({7, 8}, 0xABCDEF);
  // These coordinates do not fit in signed 16 bits, so the replay comparison fails if the metafile
  // narrows them.
  const DevPoint far[2] = {{-40000, 3}, {70000, 90000}};
  d.Polyline(far, 2);
  const std::uint32_t px[4] = {1, 2, 3, 4};
  d.Image({0, 0, 20, 20}, px, 2, 2, 2);
}

TEST(Emf, RecordSumsAndReplay) {
  // The frame is 50 mm wide, 5000 hundredths, and its right edge is inclusive, hence the 4999
  // checked below.
  EmfDevice emf(200, 100, 4.0, "Calderwyn Tevara 1.0");
  DrawSample(emf);
  const std::vector<std::uint8_t> b = emf.Finish();
  std::string why;
  ASSERT_TRUE(EmfCheck(b, &why)) << why;
  EXPECT_EQ(U32(b, 0), 1u);
  EXPECT_EQ(U32(b, 48), b.size());
  // EOF is the last record: its size sits in its last four bytes.
  EXPECT_EQ(U32(b, b.size() - 20), 14u);
  // The EOF record is 20 bytes long: its type, 14, opens it and its size is repeated at its end.
  EXPECT_EQ(U32(b, b.size() - 4), 20u);
  // The frame in 0.01 mm: 200 px at 4 px/mm is 50 mm.
  EXPECT_EQ(U32(b, 24 + 8), 4999u);
  RecordingDevice direct, played;
  DrawSample(direct);
  ASSERT_TRUE(EmfPlay(b, played));
  // This has to stop the test on a mismatch, because the loop indexes both lists by the length of
  // direct.
  ASSERT_EQ(played.calls.size(), direct.calls.size());
  for (std::size_t i = 0; i < direct.calls.size(); ++i) {
    const DevCall &a = direct.calls[i], &c = played.calls[i];
    EXPECT_EQ(a.op, c.op) << i;
    EXPECT_EQ(a.points, c.points) << i;
    EXPECT_EQ(a.pen, c.pen) << i;
    EXPECT_EQ(a.brush, c.brush) << i;
    EXPECT_EQ(a.rop, c.rop) << i;
    // For these three calls the points compared above carry the geometry, so their boxes may
    // differ.
    if (a.op != DevOp::Line && a.op != DevOp::Polyline && a.op != DevOp::Polygon) {
      EXPECT_EQ(a.box, c.box) << i;
    }
  }
  // A damaged file: the sums no longer hold.
  std::vector<std::uint8_t> cut(b.begin(), b.end() - 20);
  // Exactly the EOF record was cut off, so the byte count in the header is 20 too high; playing
  // must refuse such a file as well.
  EXPECT_FALSE(EmfCheck(cut));
  EXPECT_FALSE(EmfPlay(cut, played));
}

}  // namespace
}  // namespace tv
