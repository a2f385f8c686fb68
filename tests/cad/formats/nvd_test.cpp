// The viewer sibling's ".nvd" file, read back by the independent parser
// (jwc_parse.py nvd): header and properties, palette rules, the primitive
// kinds, points, text pieces and font sharing, extents, layer flags, and a
// document left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/viewer_file.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_ops.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/support/test_support.h"

namespace {

using tv::CDrawDoc;

// Base of the tests that write a whole drawing: each test gets its own directory, document and
// writer options, and Parse() turns the document as it then stands into text rows to compare. The
// members' order matters: scope takes the address of reports, so reports has to be declared first
// and is destroyed last.
struct Nvd : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(dir.Create("nvd"));
    // A fixed clock, so that the date row of the file can be compared literally.
    program.now = [] { return std::string("2026/12/15 10:00:00"); };
    program.versionText = "7.1";
    doc.m_nPaper = 3;
    doc.m_Native.paperFrame[2] = 420;
    doc.m_Native.paperFrame[3] = 297;
    doc.m_dCurScale = 50;
    for (auto& g : doc.m_LayerGroups) g.scale = 50;
  }
  // Writes the file and returns the parser's lines.
  std::string Parse() {
    // The counter gives each call in a test a new file (v1.nvd, v2.nvd, ...), so a later parse
    // can't pick up the output of an earlier one.
    const auto path = dir.Path() / ("v" + std::to_string(++n) + ".nvd");
    // Has to be an EXPECT: the ASSERT macros return without a value and don't compile in a
    // function that returns a string.
    EXPECT_TRUE(tv::WriteViewerFile(doc, path, program));
    int status = -1;
    const std::string out = cw::test::RunProgram(
        {CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/jwc_parse.py", "nvd", path.string()}, &status);
    EXPECT_EQ(status, 0) << out;
    return out;
  }
  static bool Has(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
  }
  // A live head in the sheet (partial drawing 0) with width 1. Layer and colour are narrowed to a
  // byte, so they have to stay within 0 to 255.
  tagFIGHEAD Head(int layer, int color) {
    tagFIGHEAD h;
    FigInitHead(&h);
    h.state = 1;
    h.subfig = 0;
    h.layer = static_cast<std::uint8_t>(layer);
    h.color = static_cast<std::uint8_t>(color);
    h.lineWidth = 1;
    return h;
  }
  cw::TempDir dir;
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope{&reports};
  tv::ViewerProgram program;
  CDrawDoc doc;
  int n = 0;
};

TEST_F(Nvd, AnEmptyDrawing) {
  const std::string out = Parse();
  EXPECT_TRUE(Has(out, "version 101 pairs 14")) << out;
  EXPECT_TRUE(Has(out, "prop 変換日時=2026/12/15 10:00:00")) << out;
  EXPECT_TRUE(Has(out, "prop 用紙=A3")) << out;
  EXPECT_TRUE(Has(out, "prop 尺度=1:50")) << out;
  EXPECT_TRUE(Has(out, "prop 色=256色")) << out;
  EXPECT_TRUE(Has(out, "prop 変換アプリ=Calderwyn Tevara7.1")) << out;
  EXPECT_TRUE(Has(out, "paper 3")) << out;
  EXPECT_TRUE(Has(out, "palette 256")) << out;
  EXPECT_TRUE(Has(out, "lines 0")) << out;
  EXPECT_TRUE(Has(out, "polylines 0")) << out;
  EXPECT_TRUE(Has(out, "circles 0 ellipses 0")) << out;
  EXPECT_TRUE(Has(out, "points 0")) << out;
  EXPECT_TRUE(Has(out, "fonts 0")) << out;
  EXPECT_TRUE(Has(out, "pieces 0")) << out;
  // With no entity to measure, the extents are the paper frame set in SetUp, 420 by 297.
  EXPECT_TRUE(Has(out, "extents 0.000 0.000 420.000 297.000")) << out;
  EXPECT_TRUE(Has(out, "group 0  50.000 0")) << out;
  EXPECT_TRUE(Has(out, "end")) << out;
}

TEST_F(Nvd, PaletteRules) {
  struct Case {
    bool white, mono;
    std::vector<std::string> lines;
  };
  // A colour that would vanish against the background is swapped: black entry 16 becomes white on
  // black, white entry 3 becomes black on white. In monochrome one entry is left, the opposite of
  // the background, and the line's colour 5 is written as -1 while its layer 4 and type 2 stay.
  const Case cases[] = {
      // Entry 3 is white, entry 16 black.
      {false, false, {"background 000000", "palette 256", "pal 3 ffffff", "pal 16 ffffff"}},
      {true, false, {"background ffffff", "pal 3 000000", "pal 16 000000"}},
      {false, true, {"palette 1", "pal 0 ffffff", "prop 色=単色", "line 4 -1 2 1.000 2.000 3.000 4.000"}},
      {true, true, {"palette 1", "pal 0 000000"}},
  };
  tagFIGLINE l;
  FigInitLine(&l);
  l.head = Head(4, 5);
  l.head.lineType = 2;
  l.line = {{1, 2}, {3, 4}};
  ASSERT_GE(doc.AppendLine(&l), 0);
  for (const Case& c : cases) {
    program.options.whiteBackground = c.white;
    program.options.monochrome = c.mono;
    const std::string out = Parse();
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
  }
}

TEST_F(Nvd, PrimitiveKindsPointsAndFlags) {
  tagFIGLINE l;
  FigInitLine(&l);
  l.head = Head(17, 2);
  l.line = {{10, 10}, {30, 10}};
  ASSERT_GE(doc.AppendLine(&l), 0);
  tagFIGCIRC c;
  c.head = Head(17, 2);
  c.circ = {50, 50, 10, 0, 90};
  ASSERT_GE(doc.AppendCircle(&c), 0);
  // The two ellipses differ only in tilt: the upright one is written as an ellipse, the one tilted
  // by 30 degrees as a polyline.
  for (double tilt : {0.0, 30.0}) {
    tagFIGELLIPSE e;
    FigInitEllipse(&e);
    e.head = Head(18, 3);
    e.arc = {100, 100, 20, 0, 360};
    e.ratio = 0.5;
    e.tilt = tilt;
    ASSERT_GE(doc.AppendEllipse(&e, true), 0);
  }
  tagFIGMARK dot, circle;
  MarkInit(&dot);
  dot.head = Head(19, 4);
  dot.pos = {5, 6};
  MarkInit(&circle);
  circle.head = Head(19, 4);
  circle.kind = MARK_CIRCLE;
  circle.pos = {7, 8};
  ASSERT_GE(doc.AppendMark(&dot), 0);
  ASSERT_GE(doc.AppendMark(&circle), 0);
  // A hidden layer is still written; only its flag differs, 2 against the 3 of layers 17 and 19.
  doc.m_Layers[18].shown = 0;
  struct Case {
    int points;
    std::vector<std::string> lines;
  };
  // The arc always counts as one circle. The circle marker depends on the points option: with 1 it
  // is a second circle, with 0 both markers are dropped, with 2 both become points.
  const Case cases[] = {
      {1,
       {"lines 1", "polylines 1", "circles 2 ellipses 1", "points 1",
        "ellipse 18 3 0 100.000 100.000 20.000 0.000 360.000 0.500", "point 19 4 5.000 6.000",
        "layer 17  3", "layer 18  2", "layer 19  3", "group 1  50.000 3"}},
      {0, {"points 0", "circles 1 ellipses 1"}},
      {2, {"points 2", "circles 1 ellipses 1", "point 19 4 7.000 8.000"}},
  };
  for (const Case& k : cases) {
    program.options.points = k.points;
    const std::string out = Parse();
    for (const std::string& line : k.lines) EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    if (k.points == 0) {
      EXPECT_EQ(out.find("pointsize"), std::string::npos);
    }
  }
  // Only the shown: the layer-18 ellipses go.
  program.options.shownOnly = true;
  // The loop ended with 2; back at 1 the circle marker counts as a circle again, which gives the 2
  // circles below.
  program.options.points = 1;
  const std::string out = Parse();
  EXPECT_TRUE(Has(out, "polylines 0")) << out;
  EXPECT_TRUE(Has(out, "circles 2 ellipses 0")) << out;
}

TEST_F(Nvd, TextPiecesFontsAndExtents) {
  tagFIGTEXT t;
  FigInitText(&t);
  t.head.state = 1;
  t.head.subfig = 0;
  t.head.layer = 33;
  t.head.color = 6;
  t.attr.format = 2;
  t.attr.pos = {100, 100};
  t.attr.vAlign = TEXT_BOTTOM;
  t.attr.lineSpacing = -1;
  // Two rows of text make two pieces, and the "Z" below is the third. Both texts use format 2, so
  // they share one font.
  ASSERT_GE(doc.AppendText(cw::Utf8ToCp932("上\r\nAB").c_str(), &t), 0);
  t.attr.pos = {10, 200};
  ASSERT_GE(doc.AppendText("Z", &t), 0);
  const std::string out = Parse();
  EXPECT_TRUE(Has(out, "fonts 1")) << out;
  EXPECT_TRUE(Has(out, "pieces 3")) << out;
  EXPECT_NE(out.find("piece 33 6 0 10.000 200.000 "), std::string::npos) << out;
  EXPECT_NE(out.find(" 上\n"), std::string::npos) << out;
  // The extents run from the texts' frames.
  EXPECT_NE(out.find("extents 10.000 100.000 "), std::string::npos) << out;
}

TEST(NvdFonts, MoreThan256FormatsShareTheNearest) {
  std::vector<tv::ViewerFont> fonts;
  tagTEXTFORMAT f{};
  // Fills the table with heights 1.0, 1.1, ... 26.5, each a new entry whose index is i.
  for (int i = 0; i < 256; ++i) {
    f.height = f.width = 1 + i * 0.1;
    EXPECT_EQ(tv::ViewerFontIndex(fonts, f), i);
  }
  // Equal when printed with one decimal.
  f.height = f.width = 1.04;
  EXPECT_EQ(tv::ViewerFontIndex(fonts, f), 0);
  f.height = f.width = 3.33;  // new, but the table is full: nearest height
  // Entry 23 has the height 1 + 23 * 0.1 = 3.3, the closest to 3.33.
  EXPECT_EQ(tv::ViewerFontIndex(fonts, f), 23);
  f.direction = 3;  // no vertical entry: entry 0
  // The size is still 3.33, yet the answer is no longer 23, so direction counts before height.
  EXPECT_EQ(tv::ViewerFontIndex(fonts, f), 0);
  EXPECT_EQ(fonts.size(), 256u);
}

TEST_F(Nvd, TheDocumentIsUnchangedAndTheHubWritesIt) {
  tagFIGLINE l;
  FigInitLine(&l);
  l.head = Head(1, 1);
  l.line = {{0, 0}, {10, 0}};
  ASSERT_GE(doc.AppendLine(&l), 0);
  tagFIGMARK m;
  MarkInit(&m);
  m.head = Head(1, 1);
  m.kind = MARK_STAR;
  ASSERT_GE(doc.AppendMark(&m), 0);
  // Counts and extents are taken before the write, to show that whatever the writer derives from
  // the star marker doesn't stay in the document.
  const int lines = doc.m_Lines.Size(), polys = doc.m_Polylines.Size(), marks = doc.m_Marks.Size();
  const tagBPOINT e1 = doc.m_ExtMin, e2 = doc.m_ExtMax;
  const tv::FileTypeEntry* e = tv::FileTypes().FindByExtension("nvd");
  ASSERT_NE(e, nullptr);
  // The type is registered for writing only.
  EXPECT_FALSE(e->read);
  const auto path = dir.Path() / "hub.nvd";
  tv::DocFileApp app;
  ASSERT_TRUE(tv::WriteFileByType(doc, path.string(), app));
  EXPECT_EQ(doc.m_Lines.Size(), lines);
  EXPECT_EQ(doc.m_Polylines.Size(), polys);
  EXPECT_EQ(doc.m_Marks.Size(), marks);
  EXPECT_EQ(doc.m_ExtMin.x, e1.x);
  EXPECT_EQ(doc.m_ExtMax.y, e2.y);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(reports.entries.empty());
}

}  // namespace
