// The scanned-plan image: TIFFs written here with libtiff are read, refused
// with their messages, placed, kept in ".tvd" files and drawn.
#include "cad/formats/sxf/sxf_image.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <fstream>
#include <random>

#include "cad/engine/draw_context.h"
#include "cad/engine/recording_device.h"
#include "cad/formats/doc_file_io.h"
#include "cad/model/draw_doc.h"
#include "tests/cad/formats/tiff_write_util.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using tifftest::TiffShape;
using tifftest::WriteTiff;

// Each row is padded to a multiple of 4 bytes, so 64 pixels take 8 bytes and 400 take 52. The
// leftmost pixel is the highest bit of its byte: x = 5 is read from byte 0 with a shift of 2. A
// set bit counts as black.
bool Black(const tagSXFIMAGE& img, int x, int y) {
  const std::size_t rowBytes = static_cast<std::size_t>((img.pixelWidth + 31) / 32) * 4;
  return (img.bits[rowBytes * static_cast<std::size_t>(y) + static_cast<std::size_t>(x / 8)] >>
          (7 - x % 8)) & 1;
}

TEST(SxfImage, TiffsAcceptedAndRefused) {
  cw::test::TempFolder dir{"tv-tiff"};
  struct Case {
    const char* name;
    TiffShape shape;
    int result;
  } cases[] = {
      {"plain", {}, 0},
      {"g4", {64, 32, 1, 1, 0, true, COMPRESSION_CCITTFAX4}, 0},
      {"g3", {64, 32, 1, 1, 0, true, COMPRESSION_CCITTFAX3}, 0},
      {"packbits", {64, 32, 1, 1, 0, true, COMPRESSION_PACKBITS}, 0},
      {"rgb", {8, 8, 8, 3, 2, true, COMPRESSION_NONE}, kSxfImageNotMono},
      {"blackzero", {64, 32, 1, 1, 1, true, COMPRESSION_NONE}, kSxfImageNotMono},
      {"nodpi", {64, 32, 1, 1, 0, false, COMPRESSION_NONE}, kSxfImageNoDpi},
      {"wide", {18725, 100, 1, 1, 0, true, COMPRESSION_CCITTFAX4}, kSxfImageTooLarge},
      {"square", {13245, 13245, 1, 1, 0, true, COMPRESSION_CCITTFAX4}, kSxfImageTooLarge},
  };
  // A new record for each case keeps the pixels of an accepted file from reaching the check that a
  // refused one leaves none.
  for (const Case& c : cases) {
    const fs::path p = dir.Path() / (std::string(c.name) + ".tif");
    WriteTiff(p, c.shape);
    tagSXFIMAGE img;
    SxfImageInitRecord(&img);
    EXPECT_EQ(SxfImageLoadTiff(p, &img), c.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(img.pixelWidth, 64) << c.name;
      EXPECT_EQ(img.resolution, 200) << c.name;
      // Two neighbouring pixels of opposite colour are checked, so an image read with black and
      // white swapped fails here.
      EXPECT_TRUE(Black(img, 5, 5)) << c.name;
      EXPECT_FALSE(Black(img, 6, 5)) << c.name;
    } else {
      EXPECT_TRUE(img.bits.empty()) << c.name;
    }
  }
  tagSXFIMAGE img;
  SxfImageInitRecord(&img);
  // A path with no file and a path that is a folder must give the same result.
  EXPECT_EQ(SxfImageLoadTiff(dir.Path() / "none.tif", &img), kSxfImageCannotOpen);
  EXPECT_EQ(SxfImageLoadTiff(dir.Path(), &img), kSxfImageCannotOpen);
}

TEST(SxfImage, InsertionSizeAndTvdRoundTrip) {
  cw::test::TempFolder dir{"tv-tiffdoc"};
  WriteTiff(dir.Path() / "scan.tif", {400, 200, 1, 1, 0, true, COMPRESSION_CCITTFAX4});
  CDrawDoc doc;
  doc.ResetDocumentState(true);
  doc.EnsureStandardTextFormats();
  std::vector<std::string> said;
  auto report = [&said](const std::string& t) { said.push_back(t); };
  SxfImagePlace place;
  place.topLeft = {10, 200};
  ASSERT_EQ(SxfImageLoad(doc, "scan.tif", dir.Path(), nullptr, place, report), 1);
  // A reference into the document, not a copy: the comparisons after saving read whatever the
  // record holds by then.
  const tagSXFIMAGE& img = doc.m_SxfImage;
  // Size in millimetres is pixels * 25.4 / dpi: 400 pixels at 200 dpi give 50.8, and 200 pixels
  // give 25.4. World y grows upwards, so corner 3, the top left, stays at the given point and
  // corner 0 lies 25.4 below it.
  EXPECT_NEAR(img.width, 400 * 25.4 / 200, 1e-9);
  EXPECT_NEAR(img.height, 200 * 25.4 / 200, 1e-9);
  EXPECT_NEAR(img.corners[3].x, 10, 1e-9);
  EXPECT_NEAR(img.corners[3].y, 200, 1e-9);
  EXPECT_NEAR(img.corners[0].y, 200 - 25.4, 1e-9);

  // Missing file: message 924, nothing placed.
  CDrawDoc other;
  other.ResetDocumentState(true);
  EXPECT_EQ(SxfImageLoad(other, "gone.tif", dir.Path(), nullptr, place, report), 0);
  // Both loads report into the same list, so a count of one also shows that the successful load
  // said nothing.
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("gone.tif"), std::string::npos);
  EXPECT_FALSE(SxfImageIsLive(&other.m_SxfImage));

  // Saved and read again: the image is back, the carrier group gone.
  const std::string path = (dir.Path() / "plan.tvd").string();
  DocFileApp app;
  ASSERT_TRUE(WriteFileByType(doc, path, app));
  // Saving must leave no carrier records behind in the document being saved, as well as in the one
  // read back.
  EXPECT_EQ(doc.m_Groups.Count(), 0);
  EXPECT_EQ(doc.m_Polylines.Count(), 0);
  CDrawDoc back;
  ASSERT_TRUE(OpenDocument(back, path, app));
  ASSERT_TRUE(SxfImageIsLive(&back.m_SxfImage));
  EXPECT_EQ(back.m_SxfImage.pixelWidth, 400);
  EXPECT_NEAR(back.m_SxfImage.corners[3].x, 10, 1e-9);
  EXPECT_NEAR(back.m_SxfImage.width, img.width, 1e-9);
  // Group slots may still be there after reading, but each must have a negative state. No groups
  // at all passes too.
  for (int g = 0; g < back.m_Groups.Count(); ++g) EXPECT_LT(back.m_Groups[g].state, 0);

  // The TIFF gone: the frame stays and is saved back unchanged.
  fs::remove(dir.Path() / "scan.tif");
  CDrawDoc frameOnly;
  ASSERT_TRUE(OpenDocument(frameOnly, path, app));
  ASSERT_TRUE(SxfImageIsLive(&frameOnly.m_SxfImage));
  // The pixels come from the TIFF when the drawing is opened, while the frame comes from the
  // ".tvd" file.
  EXPECT_TRUE(frameOnly.m_SxfImage.bits.empty());
  EXPECT_NEAR(frameOnly.m_SxfImage.corners[2].x, img.corners[2].x, 1e-9);
}

TEST(SxfImage, FrameEdits) {
  tagSXFIMAGE img;
  SxfImageInitRecord(&img);
  SxfImageSetFrame(&img, {0, 10}, 20, 10, 30);
  EXPECT_NEAR(img.angle, 30, 1e-9);
  EXPECT_EQ(img.rotated, 1);
  EXPECT_NEAR(img.width, 20, 1e-9);
  EXPECT_NEAR(img.height, 10, 1e-9);
  // Resizing the top-right corner keeps a rectangle at 30 degrees.
  SxfImageResizeCorner(&img, 2, {25, 30});
  EXPECT_NEAR(img.angle, 30, 1e-9);
  const tagBPOINT* c = img.corners;
  // The dot product of the two edges that meet at corner 0 is zero only while they are at right
  // angles or one has no length.
  const double dot = (c[1].x - c[0].x) * (c[3].x - c[0].x) + (c[1].y - c[0].y) * (c[3].y - c[0].y);
  EXPECT_NEAR(dot, 0, 1e-9);
  EXPECT_NEAR(c[2].x, 25, 1e-9);
  EXPECT_NEAR(c[2].y, 30, 1e-9);
  SxfImageMoveBy(&img, {5, -5});
  EXPECT_NEAR(c[2].x, 30, 1e-9);
  // The fifth point repeats the first to close the outline, so a move has to shift it as well.
  EXPECT_NEAR(c[4].x, c[0].x, 1e-12);

  // The result is the position of the refused argument, 1 for the width up to 5 for the angle, or
  // 0 when all are accepted. An angle of 360 is refused but -359 passes.
  struct Check {
    double w, h, x, y, a;
    int bad;
  } checks[] = {{0, 1, 0, 0, 0, 1},     {1, 1e6, 0, 0, 0, 2}, {1, 1, 1e6, 0, 0, 3},
                {1, 1, 0, -1e6, 0, 4},  {1, 1, 0, 0, 360, 5}, {1, 1, 0, 0, -359, 0}};
  for (const Check& k : checks)
    EXPECT_EQ(SxfImageCheckValues(k.w, k.h, k.x, k.y, k.a), k.bad);
}

// A context over a 400 x 400 device showing the world -100..100 both ways.
struct DrawFixture {
  // The device is declared before the context that draws on it, so it is still alive when the
  // destructor frees the context.
  RecordingDevice dev{400, 400};
  DrawContext dc;
  DrawFixture() {
    DcInit(&dc, nullptr, 1.0);
    DcPushDC(&dc, &dev);
    DcSetDeviceRect(&dc, 0, 0, 400, 400);
    // 200 world units over 400 pixels make 2 pixels a unit, with y turned over: device x = (x +
    // 100) * 2 and y = (100 - y) * 2.
    DcSetWorldWindow(&dc, -100, -100, 100, 100);
    tagBPOINT poly[5];
    DcFitWindow(&dc, poly);
    // Samples are kept between draws outside the fixture, so they are dropped here to stop one
    // test from drawing with another's.
    SxfImageDropCache();
  }
  ~DrawFixture() { DcFree(&dc); }
};

tagSXFIMAGE Picture(int pw, int ph) {
  tagSXFIMAGE img;
  SxfImageInitRecord(&img);
  img.pixelWidth = pw;
  img.pixelHeight = ph;
  img.resolution = 100;
  // All bits are set, so the picture is solid black. The size follows the 4-byte row padding: 200
  // x 100 pixels need 28 * 100 bytes.
  img.bits.assign(static_cast<std::size_t>((pw + 31) / 32) * 4 * static_cast<std::size_t>(ph), 0xFF);
  img.head.lineWidth = 1;
  return img;
}

TEST(SxfImageDraw, RotatedDrawsItsFrameOnly) {
  DrawFixture f;
  tagSXFIMAGE img = Picture(64, 64);
  SxfImageSetFrame(&img, {-50, 50}, 40, 40, 20);
  SxfImageDrawRecord(img, &f.dc, 0xFF0000);
  EXPECT_EQ(f.dev.Count(DevOp::Image), 0);
  // The four sides may be recorded as lines or polylines, so the two counts are added.
  EXPECT_EQ(f.dev.Count(DevOp::Line) + f.dev.Count(DevOp::Polyline), 4);
}

TEST(SxfImageDraw, APartlyVisibleImageBlitsOnlyItsShare) {
  DrawFixture f;
  tagSXFIMAGE img = Picture(200, 100);
  // 300 x 200 world units from x = -300: only its right third, x -100..0,
  // is in the window.
  SxfImageSetFrame(&img, {-300, 50}, 300, 200, 0);
  SxfImageDrawRecord(img, &f.dc, 0);
  ASSERT_EQ(f.dev.Count(DevOp::Image), 1);
  const DevRect box = f.dev.Of(DevOp::Image)[0].box;
  EXPECT_EQ(box.left, 0);
  // The right edge at world x = 0 falls on pixel 200. The top, y = 50, falls on 100, and the
  // bottom, y = -150, would be 500 but is cut to the device's 400.
  EXPECT_NEAR(box.right, 200, 1);
  EXPECT_EQ(box.top, 100);
  EXPECT_EQ(box.bottom, 400);
  // Drawn again unchanged: the same share, taken from the kept samples.
  SxfImageDrawRecord(img, &f.dc, 0);
  EXPECT_EQ(f.dev.Count(DevOp::Image), 2);
  // Off the window: nothing.
  SxfImageMoveBy(&img, {-1000, 0});
  // The device adds up its operations, so without clearing, the two earlier blits would still be
  // counted.
  f.dev.Clear();
  SxfImageDrawRecord(img, &f.dc, 0);
  EXPECT_EQ(f.dev.Count(DevOp::Image), 0);
}

}  // namespace
}  // namespace tv
