// Images of Jw_cad drawings: "^@BM" texts naming embedded bitmaps become
// picture items (whole, or the part the text shows, cut at the picture's
// own colour depth), judged by an independent bitmap reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/jww/jww_convert_open.h"
#include "cad/formats/jww/jww_image.h"
#include "cad/model/cntr_items.h"
#include "cad/model/draw_doc.h"
#include "common/geometry/paper.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/jww_read_util.h"

namespace jwwimage_test {
namespace {

using tv::jww::JwCropBmp;
using tv::jww::JwImageCrop;

std::string BytesOf(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The judge's verdict on cut (bytes) against the source file.
std::string Judge(const std::filesystem::path& source, const std::string& cut,
                  const JwImageCrop& r) {
  static cw::TempDir dir;
  if (!dir.IsValid() && !dir.Create("bmpjudge")) return "no folder";
  const std::filesystem::path file = dir.Path() / "cut.bmp";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << cut;
  int status = -1;
  std::string out = cw::test::RunProgram(
      {CW_PYTHON, std::string(CW_SOURCE_DIR) + "/tests/cad/formats/bmp_crop_judge.py",
       source.string(), file.string(), std::to_string(r.left), std::to_string(r.bottom),
       std::to_string(r.width), std::to_string(r.height)},
      &status);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return status == 0 ? out : "judge failed: " + out;
}

JwImageCrop Region(int left, int bottom, int width, int height) {
  JwImageCrop r;
  r.left = left;
  r.bottom = bottom;
  r.width = width;
  r.height = height;
  r.valid = true;
  return r;
}

TEST(JwwImage, PathsOfImageTexts) {
  // "ソ表" in CP932: both characters end in the byte of '\\'.
  const std::string so = "\x83\x5C\x95\x5C";
  struct Case {
    std::string written;
    std::filesystem::path temp;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"%temp%" + so + ".bmp", "/t", "/t/\u30bd\u8868.bmp"},
      {"%TEMP%\\sub\\" + so + ".bmp", "/t", "/t/\u30bd\u8868.bmp"},
      {"%temp%pic.bmp", "", ""},  // nothing was extracted
      {"%temp%\\", "/t", ""},
      {"..\\img\\a.bmp", "/t", "/d/img/a.bmp"},  // relative to the drawing's folder
      {"img\\" + so + ".bmp", "/t", "/d/dr/img/\u30bd\u8868.bmp"},
      {"/abs/a.bmp", "/t", "/abs/a.bmp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tv::jww::JwImagePath(c.written, c.temp, "/d/dr"), c.expected) << c.written;
  }
}

TEST(JwwImage, CutsKeepDepthPaletteAndPixels) {
  ASSERT_FALSE(jwwtest::CasesDir().empty());
  struct Case {
    const char* file;
    int left, bottom, width, height;
  };
  const Case cases[] = {
      {"crop1.bmp", 3, 1, 11, 3},   // bits of a row not on byte bounds
      {"crop4.bmp", 1, 2, 7, 4},    {"crop8.bmp", 2, 3, 5, 4},
      {"crop8core.bmp", 2, 3, 5, 4},  // the old header of 12 bytes
      {"crop16.bmp", 1, 1, 5, 3},   {"crop24.bmp", 2, 0, 4, 2},
      {"crop24down.bmp", 2, 1, 4, 2},  // rows stored from the top
      {"crop32masks.bmp", 0, 0, 6, 6}, {"crop32masks.bmp", 5, 5, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::filesystem::path source = jwwtest::Case(c.file);
    const std::string bytes = BytesOf(source);
    int w = 0, h = 0;
    ASSERT_TRUE(tv::jww::JwBmpSize(bytes, &w, &h));
    const JwImageCrop r = Region(c.left, c.bottom, c.width, c.height);
    std::string cut;
    ASSERT_TRUE(JwCropBmp(bytes, r, &cut));
    EXPECT_EQ(Judge(source, cut, r), "ok");
  }
}

TEST(JwwImage, PicturesThatCannotBeCutAreRefused) {
  ASSERT_FALSE(jwwtest::CasesDir().empty());
  const std::string pic = BytesOf(jwwtest::Case("crop8.bmp"));  // 9 x 7
  std::string rle = pic;
  rle[30] = 1;  // run-length coded
  JwImageCrop invalid = Region(0, 0, 2, 2);
  invalid.valid = false;
  struct Case {
    const char* what;
    const std::string* bytes;
    JwImageCrop region;
  };
  const std::string shortPic = pic.substr(0, pic.size() - 10);
  std::string gif = "GIF89a";
  gif.resize(106, '\0');
  const Case cases[] = {
      {"past the right edge", &pic, Region(5, 0, 5, 2)},
      {"past the top", &pic, Region(0, 6, 2, 2)},
      {"no region", &pic, invalid},
      {"run-length coded", &rle, Region(0, 0, 2, 2)},
      {"cut short", &shortPic, Region(0, 0, 2, 2)},
      {"no bitmap", &gif, Region(0, 0, 2, 2)},
  };
  for (const Case& c : cases) {
    std::string cut = "untouched";
    EXPECT_FALSE(JwCropBmp(*c.bytes, c.region, &cut)) << c.what;
    EXPECT_EQ(cut, "untouched") << c.what;
  }
}

TEST(JwwImage, ImageTextsOfADrawingBecomePictureItems) {
  ASSERT_FALSE(jwwtest::CasesDir().empty());
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  tv::CDrawDoc doc;
  tv::DocFileApp app;
  ASSERT_TRUE(tv::ReadJwwDocument(doc, jwwtest::Case("image700.jww"), app, tv::JwwProgram{}));
  EXPECT_TRUE(reports.entries.empty());
  tagBLINE paper{};
  PaperGetSize(doc.m_nPaper, &paper);
  const double cx = (paper.p1.x + paper.p2.x) / 2, cy = (paper.p1.y + paper.p2.y) / 2;
  const std::filesystem::path pic = jwwtest::Case("pic.bmp");  // the embedded picture, 8 x 4
  struct Want {
    double x, y, w, h;
    int pixelsW, pixelsH;
  };
  const Want want[] = {
      {cx + 10, cy + 20, 40, 30, 8, 4},  // the whole picture
      {cx - 50, cy - 60, 40, 20, 4, 2},  // a part: from a quarter in, half as wide
      {cx, cy, 12, 12, 3, 3},  // a name whose last byte is that of '\'
      {cx + 101, cy + 52, 16, 8, 8, 4},  // inside a block placed at (100, 50)
  };
  const tv::CntrItemList& items = tv::DocCntrItemsView(doc);
  ASSERT_EQ(items.Count(), 4);
  for (int i = 0; i < items.Count(); ++i) {
    SCOPED_TRACE(i);
    const tv::CDrawCntrItem& item = *items.At(i);
    const Want& w = want[i];
    EXPECT_EQ(item.m_pDocument, &doc);
    EXPECT_EQ(item.m_format, tv::PictureFormat::Bmp);
    EXPECT_NEAR(item.x1, w.x, 1e-9);
    EXPECT_NEAR(item.y1, w.y, 1e-9);
    EXPECT_NEAR(item.x2, w.x + w.w, 1e-9);
    EXPECT_NEAR(item.y2, w.y + w.h, 1e-9);
    int pw = 0, ph = 0;
    ASSERT_TRUE(tv::jww::JwBmpSize(item.m_bytes, &pw, &ph));
    EXPECT_EQ(pw, w.pixelsW);
    EXPECT_EQ(ph, w.pixelsH);
  }
  EXPECT_EQ(items.At(0)->m_bytes, BytesOf(pic));
  EXPECT_EQ(items.At(3)->m_bytes, BytesOf(pic));
  EXPECT_EQ(Judge(pic, items.At(1)->m_bytes, Region(2, 0, 4, 2)), "ok");
  // Image texts are never texts, also those that place nothing (a missing
  // file, a picture of another kind, a turned one); the line is there.
  EXPECT_EQ(doc.m_Texts.Count(), 0);
  EXPECT_EQ(doc.m_Lines.Count(), 1);
}

}  // namespace
}  // namespace jwwimage_test
