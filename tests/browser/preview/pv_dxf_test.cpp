// DXF files written by ezdxf, read by the preview's DXF reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "browser/preview/pv_load.h"
#include "browser/preview/pv_readers.h"
#include "platform/temp_dir.h"
#include "tests/support/test_support.h"

namespace lm {
namespace {

// Runs the generator script on the first call and returns the same folder afterwards. made is set
// before the attempt, so a failure is not tried again for every test. When the script fails the
// folder is removed, and Load takes an empty path as the sign of that.
const std::filesystem::path& Cases() {
  static cw::TempDir dir;
  static bool made = false;
  if (!made) {
    made = true;
    if (dir.Create("pvdxf")) {
      int status = -1;
      cw::test::RunProgram(
          {CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/pv_dxf_gen.py", dir.Path().string()},
          &status);
      if (status != 0) dir.Remove();
    }
  }
  return dir.Path();
}

// EXPECT is used because ASSERT cannot stand in a function that returns a value. After a failure
// here the load is still tried, and the checks of the test itself follow.
PvDoc Load(const char* name) {
  EXPECT_FALSE(Cases().empty());
  return LoadPreview(Cases() / name);
}

TEST(PvDxf, ColoursOfDxfNumbers) {
  const PvDoc doc = Load("colours.dxf");
  ASSERT_EQ(doc.lines.size(), 4u);
  // The preview numbers its colours differently from DXF: 1 becomes 4, 7 becomes 3, 130 becomes 7
  // and 254 becomes 0.
  const int want[4] = {4, 3, 7, 0};  // 1, 7, 130, 254
  for (int i = 0; i < 4; ++i) EXPECT_EQ(doc.lines[i].head.color, want[i]) << i;
  for (const auto& l : doc.lines) EXPECT_EQ(l.head.layer, -1);
  EXPECT_EQ(doc.version, "AC1015");
}

// The arc passes the zero direction: from 350 a sweep of 20 ends at 370, that is at 10 degrees.
// Subtracting the angles without adding a full turn would give -340.
TEST(PvDxf, ArcThroughZero) {
  const PvDoc doc = Load("arc.dxf");
  ASSERT_EQ(doc.circs.size(), 1u);
  EXPECT_NEAR(doc.circs[0].arc.start, 350, 1e-9);
  EXPECT_NEAR(doc.circs[0].arc.sweep, 20, 1e-9);
}

// A circle record has a single radius and cannot hold unequal scales, so the figure has to arrive
// as a list of points. It is 20 wide, half as high and centred on x = 100.
TEST(PvDxf, ScaledInsertMakesAnEllipse) {
  const PvDoc doc = Load("insert_scaled.dxf");
  EXPECT_TRUE(doc.circs.empty());
  ASSERT_EQ(doc.polys.size(), 1u);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const auto& p : doc.polys[0].points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  EXPECT_NEAR(maxX - minX, 20, 0.01);
  EXPECT_NEAR((maxY - minY) / (maxX - minX), 0.5, 0.01);
  EXPECT_NEAR((maxX + minX) / 2, 100, 0.01);
}

TEST(PvDxf, ColumnsAtNinetyDegrees) {
  const PvDoc doc = Load("columns.dxf");
  ASSERT_EQ(doc.lines.size(), 3u);
  // At ninety degrees the step between columns runs along y: the copies start at y = 0, 10 and 20,
  // all with x = 0.
  const double want[3][2] = {{0, 0}, {0, 10}, {0, 20}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(doc.lines[i].line.p1.x, want[i][0], 1e-9);
    EXPECT_NEAR(doc.lines[i].line.p1.y, want[i][1], 1e-9);
    EXPECT_NEAR(doc.lines[i].line.p2.y - doc.lines[i].line.p1.y, 1, 1e-9);  // turned by 90
  }
}

TEST(PvDxf, FaceEdgesAndSolids) {
  const PvDoc doc = Load("face.dxf");
  ASSERT_EQ(doc.lines.size(), 2u);  // edges 1 and 3 hidden: 2 and 4 drawn
  // The first line drawn is edge 2, which starts at the second corner, (10, 0).
  EXPECT_NEAR(doc.lines[0].line.p1.x, 10, 1e-9);
  EXPECT_NEAR(doc.lines[0].line.p1.y, 0, 1e-9);
}

TEST(PvDxf, MtextParagraphs) {
  const PvDoc doc = Load("mtext.dxf");
  ASSERT_EQ(doc.texts.size(), 2u);
  // Paragraphs become one text with CR LF between them and a line spacing of 0, while a text of a
  // single line carries -1.
  EXPECT_EQ(doc.texts[0].text, "A\r\nB");
  EXPECT_EQ(doc.texts[0].lineSpacing, 0);
  EXPECT_EQ(doc.texts[1].text, "A");
  EXPECT_EQ(doc.texts[1].lineSpacing, -1);
}

TEST(PvDxf, LayerZeroInABlockTakesTheInsertingLayer) {
  const PvDoc doc = Load("layer0.dxf");
  ASSERT_EQ(doc.lines.size(), 1u);
  // The same number that DXF colour 1 gets in ColoursOfDxfNumbers; here it can come only by way of
  // the layer of the insertion.
  EXPECT_EQ(doc.lines[0].head.color, 4);  // red
}

TEST(PvDxf, LineTypeByName) {
  const PvDoc doc = Load("hidden.dxf");
  ASSERT_EQ(doc.lines.size(), 1u);
  EXPECT_EQ(doc.lines[0].head.style, 3);
}

TEST(PvDxf, BlockContentsKeepSixDigits) {
  const PvDoc doc = Load("precision.dxf");
  ASSERT_EQ(doc.lines.size(), 1u);
  // Six significant digits, not six decimals: a coordinate such as 1234.5678 becomes 1234.57. The
  // exact comparison would fail if further digits were kept.
  EXPECT_DOUBLE_EQ(doc.lines[0].line.p2.x, 1234.57);
}

// A bulge is the tangent of a quarter of the sweep, so 1 stands for 180 degrees. The centre of a
// half circle is the middle of its chord, here (10, 5) with a chord of 10 and a radius of 5.
TEST(PvDxf, BulgesGiveALineAndAHalfCircle) {
  const PvDoc doc = Load("bulge.dxf");
  ASSERT_EQ(doc.lines.size(), 1u);
  ASSERT_EQ(doc.circs.size(), 1u);
  EXPECT_NEAR(doc.circs[0].arc.r, 5, 1e-9);
  EXPECT_NEAR(doc.circs[0].arc.sweep, 180, 1e-6);
  EXPECT_NEAR(doc.circs[0].arc.cx, 10, 1e-9);
  EXPECT_NEAR(doc.circs[0].arc.cy, 5, 1e-9);
}

TEST(PvDxf, ExtentsAgreeWithEzdxf) {
  PvDoc doc = Load("extents.dxf");
  // The text file lies beside the drawing and holds the left, lower, right and upper limits in
  // that order.
  std::ifstream f(Cases() / "extents.txt");
  double x1, y1, x2, y2;
  ASSERT_TRUE(f >> x1 >> y1 >> x2 >> y2);
  // Writes the box into doc.extent, which is why doc is not const here. The tolerance is one
  // percent of the width or height, so it grows with the drawing.
  doc.ComputeExtents();
  const double w = x2 - x1, h = y2 - y1;
  EXPECT_NEAR(doc.extent.p1.x, x1, 0.01 * w);
  EXPECT_NEAR(doc.extent.p2.x, x2, 0.01 * w);
  EXPECT_NEAR(doc.extent.p1.y, y1, 0.01 * h);
  EXPECT_NEAR(doc.extent.p2.y, y2, 0.01 * h);
}

TEST(PvDxf, SinglePointAndVerticalLineBoxes) {
  // A single point has a box without size. It is shown in the middle of a sheet of 297 x 210 made
  // 2 percent larger, so the width is 302.94 and the centre stays at x = 5.
  const PvDoc point = Load("point.dxf");
  EXPECT_NEAR((point.extent.p2.x - point.extent.p1.x) / (point.extent.p2.y - point.extent.p1.y),
              297.0 / 210.0, 1e-9);
  EXPECT_NEAR((point.extent.p1.x + point.extent.p2.x) / 2, 5, 1e-9);
  EXPECT_NEAR(point.extent.p2.x - point.extent.p1.x, 297 * 1.02, 1e-6);
  // A vertical line has height but no width; the box is widened to 1.4 times its height.
  const PvDoc vertical = Load("vertical.dxf");
  EXPECT_NEAR((vertical.extent.p2.x - vertical.extent.p1.x) /
                  (vertical.extent.p2.y - vertical.extent.p1.y),
              1.4, 1e-9);
}

TEST(PvDxf, EncodingsAndBinary) {
  const std::string japanese = "\x93\xfa\x96\x7b\x8c\xea";  // CP932
  // Whatever the encoding or form of the file, the preview holds its texts in CP932, so all four
  // files are compared with the same bytes.
  for (const char* name : {"utf8.dxf", "cp932.dxf", "binary.dxf", "binary12.dxf"}) {
    SCOPED_TRACE(name);
    const PvDoc doc = Load(name);
    ASSERT_EQ(doc.texts.size(), 1u);
    EXPECT_EQ(doc.texts[0].text, japanese);
  }
  EXPECT_EQ(Load("binary.dxf").versionSuffix, "/B");
  EXPECT_EQ(Load("utf8.dxf").versionSuffix, "");
}

TEST(PvDxf, SelfInsertingBlocksStop) {
  // A inserts B and B inserts A, which would go on for ever if a block already being expanded were
  // expanded again.
  const std::string dxf =
      "0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n8\n0\n2\nA\n10\n0\n20\n0\n"
      "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"
      "0\nINSERT\n8\n0\n2\nB\n10\n1\n20\n0\n0\nENDBLK\n"
      "0\nBLOCK\n8\n0\n2\nB\n10\n0\n20\n0\n"
      "0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n1\n0\nENDBLK\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
  PvDoc doc;
  ReadDxfPreviewBytes(doc, reinterpret_cast<const std::uint8_t*>(dxf.data()), dxf.size());
  EXPECT_EQ(doc.lines.size(), 1u);  // A, then B inside it; A again is not expanded
}

// Insertion arrays of insertion arrays (10^16 lines as written) are
// previewed up to the reader's limit, and the read ends.
TEST(PvDxf, MultipliedInsertionsStopAtTheLimit) {
  // B holds 10000 x 10000 = 10^8 insertions of A, and the drawing holds 10^8 insertions of B.
  // Neither array alone gives the 10^16 lines; a limit has to hold over both levels together.
  const std::string dxf =
      "0\nSECTION\n2\nBLOCKS\n"
      "0\nBLOCK\n8\n0\n2\nA\n10\n0\n20\n0\n"
      "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n"
      "0\nBLOCK\n8\n0\n2\nB\n10\n0\n20\n0\n"
      "0\nINSERT\n8\n0\n2\nA\n10\n0\n20\n0\n70\n10000\n71\n10000\n44\n2\n45\n2\n0\nENDBLK\n"
      "0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n"
      "0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n70\n10000\n71\n10000\n44\n1\n45\n1\n"
      "0\nENDSEC\n0\nEOF\n";
  PvDoc doc;
  ReadDxfPreviewBytes(doc, reinterpret_cast<const std::uint8_t*>(dxf.data()), dxf.size());
  // The lower bound makes sure that the limit cuts the drawing short and does not drop it
  // altogether.
  EXPECT_GT(doc.lines.size(), 100000u);
  EXPECT_LE(doc.lines.size(), 4000000u);
}

TEST(PvDxf, DamagedBytesNeverCrash) {
  std::ifstream f(Cases() / "extents.dxf", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  // A fixed start value makes each run damage the same bytes, so a failing round can be repeated.
  unsigned seed = 12345;
  for (int round = 0; round < 200; ++round) {
    std::string b = bytes;
    // Odd rounds also shorten the file, to round % 97 parts of 97. Round 97 leaves nothing, and
    // the test for empty in the next loop then avoids a remainder by zero.
    if (round % 2) b.resize(b.size() * (round % 97) / 97);
    for (int k = 0; k < 20 && !b.empty(); ++k) {
      seed = seed * 1103515245u + 12345u;
      b[seed % b.size()] = static_cast<char>(seed >> 16);
    }
    PvDoc doc;
    ReadDxfPreviewBytes(doc, reinterpret_cast<const std::uint8_t*>(b.data()), b.size());
    // Finishing is part of the test, since it works on whatever the damaged bytes left in the
    // document. There is no check on the result: the test passes when every round returns.
    FinishDxf(doc);
  }
}

// ---- inputs that end anywhere ------------------------------------------------------

using Groups = std::vector<std::pair<int, std::string>>;

// Writes each group as a line with the code and a line with the value. The line end can be chosen,
// as readers have to accept both kinds.
std::string TextDxf(const Groups& groups, const std::string& eol = "\n") {
  std::string s;
  for (const auto& [code, value] : groups) s += std::to_string(code) + eol + value + eol;
  return s;
}

// A binary DXF with one-byte codes: strings for codes up to 9, reals for
// 10-59, 16-bit numbers for 60-79, 32-bit numbers for 90-99.
std::string BinaryDxf(const Groups& groups) {
  // The 21 characters and the zero byte pushed next form the 22-byte signature of a binary DXF.
  std::string s("AutoCAD Binary DXF\r\n\x1a", 21);
  s.push_back('\0');
  // Appends the lowest n bytes of v, low byte first, whatever the byte order of the machine. Group
  // 70 with the value 1 thus becomes 46 01 00 in hex.
  auto le = [&](std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  for (const auto& [code, value] : groups) {
    le(static_cast<std::uint64_t>(code), 1);
    // Strings end with a zero byte, all other values have a fixed size. A reader that takes the
    // wrong size for one code loses its place for the rest of the file.
    if (code <= 9) {
      s += value;
      s.push_back('\0');
    } else if (code <= 59) {
      const double d = std::stod(value);
      std::uint64_t bits = 0;
      std::memcpy(&bits, &d, 8);
      le(bits, 8);
    } else if (code <= 79) {
      le(static_cast<std::uint64_t>(std::stoll(value)), 2);
    } else {
      le(static_cast<std::uint64_t>(std::stoll(value)), 4);
    }
  }
  return s;
}

// Reads from memory and finishes the document, so thousands of variants can be tried without
// writing files.
PvDoc ReadBytes(const std::string& bytes) {
  PvDoc doc;
  ReadDxfPreviewBytes(doc, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  FinishDxf(doc);
  return doc;
}

// Files that end inside a table, with and without their end group, as
// text (both line ends) and binary: each is read to its end.
TEST(PvDxf, FilesEndingInsideATableAreReadToTheirEnd) {
  // Stops right after the table's name. None of the endings brings an ENDTAB, so a loop that waits
  // only for that group would not end.
  const Groups head{{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}};
  const Groups ends[] = {
      {},
      {{0, "EOF"}},
      {{0, "ENDSEC"}},
      {{0, "SECTION"}},
      {{0, "LAYER"}, {2, "A"}, {62, "1"}},
      {{0, "LAYER"}, {2, "A"}, {0, "EOF"}},
      {{70, "1"}},
  };
  for (const Groups& end : ends) {
    Groups g = head;
    g.insert(g.end(), end.begin(), end.end());
    for (const std::string& bytes : {TextDxf(g), TextDxf(g, "\r\n"), BinaryDxf(g)}) {
      SCOPED_TRACE(bytes);
      const PvDoc doc = ReadBytes(bytes);
      // There are no entities to show; the main point is that the read returns at all.
      EXPECT_TRUE(doc.lines.empty());
    }
  }
}

// A drawing with every section cut after each of its bytes: every part
// is read to its end.
TEST(PvDxf, EveryCutOfADrawingIsReadToItsEnd) {
  // Goes through line types, layers, styles, a table of another kind, a block, an insertion and a
  // polyline with a bulge, so that the cuts fall into each of these parts.
  const Groups g{
      {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "TABLES"},
      {0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "X"}, {73, "2"}, {49, "1"}, {49, "-1"},
      {0, "ENDTAB"},
      {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "A"}, {62, "1"}, {6, "X"}, {0, "ENDTAB"},
      {0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {2, "V"}, {70, "4"}, {0, "ENDTAB"},
      {0, "TABLE"}, {2, "APPID"}, {0, "APPID"}, {2, "APP"}, {0, "ENDTAB"},
      {0, "ENDSEC"},
      {0, "SECTION"}, {2, "BLOCKS"},
      {0, "BLOCK"}, {2, "B"}, {10, "1"}, {20, "1"},
      {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "1"},
      {0, "ENDBLK"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"},
      {0, "INSERT"}, {8, "A"}, {2, "B"}, {10, "5"}, {20, "5"},
      {0, "POLYLINE"}, {8, "A"}, {70, "1"},
      {0, "VERTEX"}, {8, "A"}, {10, "0"}, {20, "0"},
      {0, "VERTEX"}, {8, "A"}, {10, "2"}, {20, "0"}, {42, "1"},
      {0, "SEQEND"},
      {0, "LINE"}, {8, "A"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "5"},
      {0, "ENDSEC"}, {0, "EOF"}};
  for (const std::string& full : {TextDxf(g), BinaryDxf(g)}) {
    // The whole drawing must give lines first; otherwise the cuts might only test a file that is
    // refused at its start.
    EXPECT_FALSE(ReadBytes(full).lines.empty());
    // Cuts at every length from 0 to one byte short of the whole, so also within a group code, a
    // string, a number or the binary signature. The documents are dropped, as only the return of
    // each read counts.
    for (std::size_t cut = 0; cut < full.size(); ++cut) ReadBytes(full.substr(0, cut));
  }
}

}  // namespace
}  // namespace lm
