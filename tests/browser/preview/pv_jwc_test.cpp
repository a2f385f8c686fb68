// Older Jw_cad drawings from the drawing program's writer, previewed.
#include <gtest/gtest.h>

#include <cstring>

#include "browser/preview/pv_load.h"
#include "browser/preview/pv_readers.h"
#include "cad/formats/jwc/jwc_format.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "common/geometry/paper.h"

namespace lm {
namespace {

// Builds a drawing with one line, one circle and one text and returns its file bytes without
// touching the disk. EXPECT is used because ASSERT cannot leave a function that returns a value.
std::vector<std::uint8_t> SampleJwc() {
  tv::CDrawDoc doc;
  doc.m_nPaper = 3;  // A3
  tagBLINE l{{0, 0}, {100, 50}};
  doc.AppendLineGeom(&l, 0);
  tagFIGCIRC c;
  doc.FillFigHeadLinked(&c.head, 0);
  c.circ = {50, 50, 25, 0, 360};
  doc.AppendCircle(&c);
  tagBPOINT tp{10, 20};
  doc.AppendTextAt(0, "abc", 0, 0, &tp);
  tv::jwc::JwcProgram program;
  std::vector<std::uint8_t> out;
  tv::jwc::JwcWriteResult r;
  EXPECT_TRUE(tv::jwc::BuildJwcBytes(doc, program, &out, &r));
  return out;
}

TEST(PvJwc, DrawingFromTheWriter) {
  const auto bytes = SampleJwc();
  ASSERT_GT(bytes.size(), 1709u);
  PvDoc doc;
  doc.fileType = 9;
  ReadJwcPreviewBytes(doc, bytes.data(), bytes.size());
  EXPECT_FALSE(doc.useShellImage);
  ASSERT_EQ(doc.lines.size(), 1u);
  ASSERT_EQ(doc.circs.size(), 1u);
  EXPECT_NEAR(doc.circs[0].arc.r, 25, 0.01);
  // The difference of the ends is compared, which holds wherever the reader puts the drawing on
  // the sheet.
  EXPECT_NEAR(doc.lines[0].line.p2.x - doc.lines[0].line.p1.x, 100, 0.01);
  EXPECT_EQ(doc.textFmts.size(), 20u);
  ASSERT_EQ(doc.texts.size(), 1u);
  EXPECT_EQ(doc.texts[0].text, "abc");
  EXPECT_EQ(doc.paper, 3);
}

TEST(PvJwc, ThirtyValuesMean518Units) {
  auto bytes = SampleJwc();
  // The sheet width as the 31st value sets the unit: half of it doubles
  // every length.
  {
    // A copy is patched, so the second half of the test still starts from the writer's own bytes.
    auto half = bytes;
    char* params = reinterpret_cast<char*>(half.data() + 200);
    char* at = std::strstr(params, ",518");
    ASSERT_NE(at, nullptr);
    // The new value is as long as the old one, so nothing behind it moves. 518 / 259 = 2 turns the
    // length 100 into 200.
    std::memcpy(at, ",259", 4);
    PvDoc doc;
    ReadJwcPreviewBytes(doc, half.data(), half.size());
    ASSERT_EQ(doc.lines.size(), 1u);
    EXPECT_NEAR(doc.lines[0].line.p2.x - doc.lines[0].line.p1.x, 200, 0.02);
  }
  // Cut the parameter line after its 30th value.
  char* params = reinterpret_cast<char*>(bytes.data() + 200);
  int commas = 0;
  for (int i = 0; i < 200; ++i)
    if (params[i] == ',' && ++commas == 30) {
      // The 30th comma follows the 30th value. Zeroing from there ends the text early while the
      // records keep their offsets, and the length stays 100 as with 518.
      std::memset(params + i, 0, 200 - i);
      break;
    }
  ASSERT_EQ(commas, 30);
  PvDoc doc;
  ReadJwcPreviewBytes(doc, bytes.data(), bytes.size());
  EXPECT_FALSE(doc.useShellImage);
  ASSERT_EQ(doc.lines.size(), 1u);
  EXPECT_NEAR(doc.lines[0].line.p2.x - doc.lines[0].line.p1.x, 100, 0.01);
}

// There is nothing to compare: the test passes when each call returns. The fixed seed makes a
// failing round repeat.
TEST(PvJwc, DamageNeverCrashes) {
  const auto bytes = SampleJwc();
  for (std::size_t cut = 0; cut < bytes.size(); cut += 37) {
    PvDoc doc;
    ReadJwcPreviewBytes(doc, bytes.data(), cut);
  }
  unsigned seed = 3;
  for (int round = 0; round < 300; ++round) {
    auto b = bytes;
    for (int k = 0; k < 10; ++k) {
      seed = seed * 1103515245u + 12345u;
      b[seed % b.size()] = static_cast<std::uint8_t>(seed >> 16);
    }
    PvDoc doc;
    ReadJwcPreviewBytes(doc, b.data(), b.size());
  }
}

}  // namespace
}  // namespace lm
