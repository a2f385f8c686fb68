// The PDF export judged by qpdf and poppler: the file's structure, the page
// size, the fonts, the texts, the operators of the content stream and the
// rendered pixels.
#include <sys/resource.h>

#include <csignal>
#include <cmath>
#include <regex>

#include <zlib.h>

#include "cad/model/check_overlay.h"
#include "cad/model/doc_summary.h"
#include "cad/output/pdf/pdf_writer.h"
#include "common/geometry/paper.h"
#include "platform/error_report.h"
#include "tests/cad/output/pdf/pdf_test_util.h"

namespace {

using pdftest::Contents;
using pdftest::Count;


int AddLine(tv::CDrawDoc& doc, double x1, double y1, double x2, double y2) {
  tagBLINE l{{x1, y1}, {x2, y2}};
  return doc.AppendLineGeom(&l, 0);
}

int AddPolyline(tv::CDrawDoc& doc, std::vector<tagBPOINT> pts) {
  tagFIGPOLY p;
  FigInitPolyline(&p);
  doc.FillFigHead(&p.head);
  p.firstSegment = -1;
  return doc.AppendPolyline(static_cast<int>(pts.size()), &p, pts.data());
}

int AddArc(tv::CDrawDoc& doc, double cx, double cy, double r, double start, double sweep) {
  tagBCIRC c{cx, cy, r, start, sweep};
  return doc.AppendCircleGeom(0, &c);
}

int AddFormat(tv::CDrawDoc& doc, double h, double w, double sp, bool vertical, const char* face,
              bool italic) {
  tagTEXTFORMAT f;
  f.state = 1;
  f.height = h;
  f.width = w;
  f.spacing = sp;
  f.direction = vertical ? TEXTFORMAT_VERTICAL : 0;
  f.font = doc.m_DefaultFont;
  LogFontSetFaceName(&f.font, cw::Utf8ToCp932(face));
  f.font.lfItalic = italic ? 1 : 0;
  return doc.AppendTextFormat(&f);
}

// A solid square 100..200 with a hole 130..170 (loops ending at an element
// whose edge flag is 0).
int AddSolidWithHole(tv::CDrawDoc& doc) {
  const int first = doc.m_HatchEdges.Size();
  const double outer[][2] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}};
  const double hole[][2] = {{130, 130}, {170, 130}, {170, 170}, {130, 170}, {130, 130}};
  for (int i = 0; i < 5; ++i) doc.AppendHatchEdgeAt(0, i < 4 ? 1 : 0, outer[i][0], outer[i][1]);
  for (int i = 0; i < 5; ++i) doc.AppendHatchEdgeAt(0, i < 4 ? 1 : 0, hole[i][0], hole[i][1]);
  const int h = doc.AppendHatchFromEdges(first, 10, 0);
  doc.m_Hatches[h].pattern = HATCH_SOLID;
  doc.m_Hatches[h].param1 = 0;
  return h;
}

bool Export(tv::CDrawDoc& doc, const std::filesystem::path& path,
            const tv::PdfExportOptions& o = {}) {
  return tv::ExportPdf(doc, path, o, pdftest::Hooks());
}

// The IPA fonts of the system (a dependency of the programs).
const std::string kPdfTestGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const std::string kPdfTestMincho = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

// Exports through a writer given its font files (a file that is not there:
// that face is not embedded).
bool ExportWithFonts(tv::CDrawDoc& doc, const std::filesystem::path& path,
                     const std::string& gothic, const std::string& mincho) {
  tv::CPdfWriter w;
  w.SetFontFiles(gothic, mincho);
  if (!w.Open(path)) return false;
  return tv::ExportPdfTo(doc, w, {}, pdftest::Hooks());
}

class PdfExport : public ::testing::Test {
 protected:
  void SetUp() override { pdftest::MakeDrawing(doc); }
  std::filesystem::path Save(const tv::PdfExportOptions& o = {}, const std::string& name = "a.pdf") {
    const std::filesystem::path p = dir / name;
    EXPECT_TRUE(Export(doc, p, o));
    return p;
  }
  // qpdf finds nothing to say about the file.
  void ExpectClean(const std::filesystem::path& p) {
    const auto r = pdftest::Run({"qpdf", "--check", p.string()}, true);
    EXPECT_EQ(0, r.status) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("WARNING")) << r.out;
  }
  tv::CDrawDoc doc;
  pdftest::TempDir dir;
};

TEST_F(PdfExport, DrawingWithoutTextHasSixObjectsAndNoFonts) {
  AddLine(doc, 10, 10, 100, 10);
  const auto p = Save();
  ExpectClean(p);
  const std::string file = pdftest::ReadFile(p);
  EXPECT_EQ(0u, file.find("%PDF-1.3\r\n"));
  EXPECT_NE(std::string::npos, file.find("/Size 7\r\n"));
  EXPECT_NE(std::string::npos, file.find("xref\r\n0 7\r\n0000000000 65535 f\r\n"));
  EXPECT_EQ(std::string::npos, file.find("/Font"));
  EXPECT_EQ(file.size() - 7, file.rfind("%%EOF\r\n"));
  // Every xref line points at its object's first line.
  const std::size_t xref = file.find("xref\r\n");
  for (int n = 1; n <= 6; ++n) {
    const std::size_t at = std::stoul(file.substr(xref + 6 + 5 + 20 * n, 10));
    EXPECT_EQ(std::to_string(n) + " 0 obj", file.substr(at, std::to_string(n).size() + 6));
  }
}

TEST_F(PdfExport, PageSizes) {
  struct Case {
    int docPaper;
    int setting;
    const char* size;
  } cases[] = {
      {3, 0, "1191 x 842 pts"},  // A3 landscape
      {3, 6, "1032 x 729 pts"},  // B4 in the drawing's orientation
      {8, 6, "729 x 1032 pts"},  // A3 portrait gives B4 portrait
      {3, 5, "842 x 595 pts"},  // A4
  };
  for (const Case& c : cases) {
    pdftest::MakeDrawing(doc, c.docPaper);
    tv::PdfExportOptions o;
    o.paper = c.setting;
    const auto p = Save(o);
    ExpectClean(p);
    const auto info = pdftest::Run({"pdfinfo", p.string()}).out;
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\n"))) << info;
    EXPECT_NE(std::string::npos, info.find(c.size)) << c.docPaper << " " << c.setting << info;
  }
}

TEST_F(PdfExport, DrawingWithoutPaperGetsTheSmallestLandscapeASize) {
  doc.m_nPaper = -1;
  // Larger than A0: the drawing made to fit A0.
  const double frames[][3] = {{250, 200, 842}, {400, 290, 1191}, {2000, 900, 3370}};
  for (const auto& f : frames) {
    doc.m_Native.paperFrame[2] = f[0];
    doc.m_Native.paperFrame[3] = f[1];
    const tv::PdfPage page = tv::PdfPageOf(doc, {});
    EXPECT_EQ(static_cast<long>(f[2]), static_cast<long>(page.width * 2.834646 + 0.5)) << f[0];
  }
}

// A drawing larger than A0 without a paper (a DXF drawing read without
// one, its header without extents) is made to fit A0, turned the way the
// drawing is: the page stays within what every reader opens (14,400 units
// a side; poppler refuses far larger pages), and the drawing's frame is
// the page, centred, not the drawing's origin put on the page's corner.
TEST_F(PdfExport, ADrawingLargerThanA0FitsA0) {
  struct Case {
    double frame[4];
    const char* size;
  } cases[] = {
      {{-150, -100, 3150, 2100}, "3370 x 2384 pts"},  // frame around the drawing
      {{0, 0, 3300, 2200}, "3370 x 2384 pts"},
      {{0, 0, 2200, 3300}, "2384 x 3370 pts"},  // tall: A0 portrait
      {{-5000, -5000, 110000, 65000}, "3370 x 2384 pts"},  // generated files
  };
  for (const Case& c : cases) {
    doc.m_nPaper = -1;
    for (int i = 0; i < 4; ++i) doc.m_Native.paperFrame[i] = c.frame[i];
    doc.m_Lines.Clear();
    AddLine(doc, 0, 0, 3000, 2000);
    const auto p = Save();
    ExpectClean(p);
    const auto info = pdftest::Run({"pdfinfo", p.string()}).out;
    EXPECT_NE(std::string::npos, info.find(c.size)) << info;
    // The line from (0, 0) starts where the centred frame puts it.
    const bool tall = c.frame[3] - c.frame[1] > c.frame[2] - c.frame[0];
    const double pageW = tall ? 841 : 1189, pageH = tall ? 1189 : 841;
    const double cx = (c.frame[0] + c.frame[2]) / 2, cy = (c.frame[1] + c.frame[3]) / 2;
    const double scale =
        std::min(pageW / (c.frame[2] - c.frame[0]), pageH / (c.frame[3] - c.frame[1]));
    const double x = (pageW / 2 - cx * scale) * 72 / 25.4, y = (pageH / 2 - cy * scale) * 72 / 25.4;
    std::smatch m;
    const std::string contents = Contents(p);
    ASSERT_TRUE(std::regex_search(contents, m, std::regex(R"(([-0-9.]+) ([-0-9.]+) m )"))) << contents;
    EXPECT_NEAR(std::stod(m[1].str()), x, 0.01) << c.frame[2];
    EXPECT_NEAR(std::stod(m[2].str()), y, 0.01) << c.frame[2];
    if (pdftest::HasTool("pdftoppm")) {
      const auto r = pdftest::Run({"pdftoppm", "-r", "10", "-singlefile", p.string(),
                                   (p.parent_path() / "small").string()},
                                  true);
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(r.out.find("Bogus"), std::string::npos) << r.out;
    }
  }
}

TEST_F(PdfExport, InfoStringsComeBackIntact) {
  doc.Summary()->SetTitle(cw::Utf8ToCp932("表(ソ) 図"));
  doc.Summary()->SetAuthor(cw::Utf8ToCp932("山田"));
  const auto p = Save();
  ExpectClean(p);
  const auto info = pdftest::Run({"pdfinfo", p.string()}).out;
  EXPECT_TRUE(std::regex_search(info, std::regex("Title: +表\\(ソ\\) 図\n"))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("Author: +山田\n"))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("Creator: +Calderwyn Tevara\n"))) << info;
}

TEST_F(PdfExport, FontsTextsAndVerticalWriting) {
  const int h = AddFormat(doc, 5, 5, 1, false, "ＭＳ ゴシック", false);
  const int v = AddFormat(doc, 6, 4, 2, true, "ＭＳ 明朝", true);
  const tagBPOINT a{50, 200}, b{300, 250};
  doc.AppendTextAt(h, cw::Utf8ToCp932("横書き文字").c_str(), 0, 0, &a);
  doc.AppendTextAt(v, cw::Utf8ToCp932("縦書き").c_str(), 270, 0, &b);
  // The IPA fonts embedded, and without their files the Japanese fonts
  // named for the reader to find.
  const bool ipa = std::filesystem::exists(kPdfTestGothic) && std::filesystem::exists(kPdfTestMincho);
  struct Case {
    bool embedded;
    const char* gothicRow;
    const char* slot7Row;
  } cases[] = {
      {true, "[A-Z]{6}\\+IPAGothic-Identity-H +CID TrueType +Identity-H +yes +yes +yes",
       "[A-Z]{6}\\+IPAMincho-Identity-V +CID TrueType +Identity-V +yes +yes +yes"},
      {false, "MS-Gothic +CID TrueType +90ms-RKSJ-H +no",
       "@MS-Mincho,Italic +CID TrueType +90ms-RKSJ-V +no"},
  };
  for (const Case& c : cases) {
    if (c.embedded && !ipa) continue;
    const std::string none = (dir / "none.ttf").string();
    const auto p = dir / (c.embedded ? "embedded.pdf" : "named.pdf");
    ASSERT_TRUE(ExportWithFonts(doc, p, c.embedded ? kPdfTestGothic : none,
                                c.embedded ? kPdfTestMincho : none));
    ExpectClean(p);
    const auto fonts = pdftest::Run({"pdffonts", p.string()}).out;
    EXPECT_TRUE(std::regex_search(fonts, std::regex(c.gothicRow))) << fonts;
    EXPECT_TRUE(std::regex_search(fonts, std::regex(c.slot7Row))) << fonts;
    const auto text = pdftest::Run({"pdftotext", "-enc", "UTF-8", p.string(), "-"}).out;
    EXPECT_NE(std::string::npos, text.find("横書き文字")) << text;
    for (const char* ch : {"縦", "書", "き"}) EXPECT_NE(std::string::npos, text.find(ch)) << text;

    const std::string s = Contents(p);
    // Horizontal: spacing as it is; vertical: spacing negative, Tz = w / h.
    EXPECT_NE(std::string::npos, s.find("/F0 14.17 Tf 2.83 Tc BT 100 Tz ")) << s;
    EXPECT_NE(std::string::npos, s.find("/F7 17.01 Tf -5.67 Tc BT 66 Tz ")) << s;
    // The upright column is not turned (nor slanted: a slant would carry
    // each glyph sideways from the last).
    const std::size_t f7 = s.find("/F7");
    EXPECT_NE(std::string::npos, s.find(" Td<", f7)) << s;
    // Embedded: two bytes a character whatever its CP932 length.
    EXPECT_EQ(c.embedded, s.find("<000100020003> Tj", f7) != std::string::npos) << s;
    const std::string file = pdftest::ReadFile(p);
    EXPECT_NE(std::string::npos, file.find("/F7 10 0 R")) << "slot 0 has 7-9, slot 7 10-12";
    EXPECT_NE(std::string::npos, file.find("/ItalicAngle -11"));
  }
}

// An ASCII space between Japanese characters is a blank half cell in every
// reader: the IPA font the screen draws in goes into the file (a subset of
// the glyphs used, a few kilobytes) and the text comes back out.
TEST_F(PdfExport, JapaneseTextWithSpacesIsEmbeddedAndExtractable) {
  if (!std::filesystem::exists(kPdfTestGothic) || !std::filesystem::exists(kPdfTestMincho))
    GTEST_SKIP() << "the IPA fonts are not installed";
  struct Case {
    const char* face;
    bool vertical;
    bool italic;
    const char* row;
  } cases[] = {
      {"ＭＳ ゴシック", false, false,
       "[A-Z]{6}\\+IPAGothic-Identity-H +CID TrueType +Identity-H +yes +yes +yes"},
      {"ＭＳ 明朝", false, true,
       "[A-Z]{6}\\+IPAMincho-Identity-H +CID TrueType +Identity-H +yes +yes +yes"},
      {"ＭＳ ゴシック", true, false,
       "[A-Z]{6}\\+IPAGothic-Identity-V +CID TrueType +Identity-V +yes +yes +yes"},
  };
  const double k = 2.834646;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + (c.vertical ? " vertical" : "") + (c.italic ? " italic" : ""));
    tv::CDrawDoc d;
    pdftest::MakeDrawing(d);
    const int f = AddFormat(d, 10, 10, 0, c.vertical, c.face, c.italic);
    const tagBPOINT at{50, 200};
    d.AppendTextAt(f, cw::Utf8ToCp932("時 刻").c_str(), c.vertical ? 270 : 0, 0, &at);
    const auto p = dir / (c.vertical ? "v.pdf" : c.italic ? "i.pdf" : "h.pdf");
    ASSERT_TRUE(Export(d, p));
    if (pdftest::HasTool("qpdf")) ExpectClean(p);
    if (pdftest::HasTool("pdffonts")) {
      const auto fonts = pdftest::Run({"pdffonts", p.string()}).out;
      EXPECT_TRUE(std::regex_search(fonts, std::regex(c.row))) << fonts;
    }
    if (pdftest::HasTool("pdftotext")) {
      // poppler reads a column character by character, leaving blanks out.
      const auto text = pdftest::Run({"pdftotext", "-enc", "UTF-8", p.string(), "-"}).out;
      if (!c.vertical) {
        EXPECT_NE(std::string::npos, text.find("時 刻")) << text;
      }
      for (const char* ch : {"時", "刻"}) EXPECT_NE(std::string::npos, text.find(ch)) << text;
    }
    if (pdftest::HasTool("qpdf")) {
      // The font's ToUnicode map gives the space back.
      const auto font = pdftest::Run({"qpdf", "--show-object=7", p.string()}).out;
      std::smatch m;
      const bool mapped = std::regex_search(font, m, std::regex("/ToUnicode ([0-9]+) 0 R"));
      EXPECT_TRUE(mapped) << font;
      const auto map = mapped ? pdftest::Run({"qpdf", "--show-object=" + m[1].str(),
                                              "--filtered-stream-data", p.string()}).out
                              : std::string();
      EXPECT_NE(std::string::npos, map.find("<0002> <0020>")) << map;
    }
    EXPECT_LT(std::filesystem::file_size(p), 12000u) << "three glyphs of the font";
    if (!pdftest::HasTool("pdftoppm") || !pdftest::HasTool("qpdf")) continue;
    // Where the text starts (points): on the base line, or at the top of
    // the column's middle.
    const std::string s = Contents(p);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(s, m, std::regex("(-?[0-9.]+) (-?[0-9.]+) T[dm]<"))) << s;
    const double x0 = std::stod(m[1]) / k, y0 = std::stod(m[2]) / k;
    const pdftest::Raster r = pdftest::Render(p);
    ASSERT_GT(r.width, 0);
    // Dark pixels in the cells from..to millimetres along the text (時, the
    // space and 刻: horizontal cells are 10 and 5 wide, a column's 10 high,
    // italic ones leaning a fifth forward), 0.7 in from their edges.
    const double lean = c.italic ? 0.2 : 0.0;
    auto inked = [&](double from, double to) {
      int dark = 0;
      for (double u = from + 0.7; u < to - 0.7; u += 0.25)
        for (double v = 0.7; v < 9.3; v += 0.25) {
          const double x = c.vertical ? x0 - 5 + v : x0 + u + lean * (v - 1.41);
          const double y = c.vertical ? y0 - u : y0 - 1.41 + v;
          dark += (r.Pixel(x * k, y * k) & 0xFF) < 160;
        }
      return dark;
    };
    const double space = c.vertical ? 10 : 5;
    EXPECT_GT(inked(0, 10), 5) << "時";
    EXPECT_EQ(0, inked(10, 10 + space)) << "the space";
    EXPECT_GT(inked(10 + space, 20 + space), 5) << "刻";
  }
}

// Italic lines lean as on the screen (the embedded face has no italic for
// a reader to pick): the top of a vertical stroke stands a fifth of its
// height forward of its foot.
TEST_F(PdfExport, EmbeddedItalicsLean) {
  if (!std::filesystem::exists(kPdfTestGothic)) GTEST_SKIP() << "the IPA fonts are not installed";
  const double k = 2.834646;
  for (bool italic : {false, true}) {
    SCOPED_TRACE(italic ? "italic" : "upright");
    tv::CDrawDoc d;
    pdftest::MakeDrawing(d);
    const int f = AddFormat(d, 30, 30, 0, false, "ＭＳ ゴシック", italic);
    const tagBPOINT at{50, 100};
    d.AppendTextAt(f, "|", 0, 0, &at);
    const auto p = dir / (italic ? "italic.pdf" : "upright.pdf");
    ASSERT_TRUE(Export(d, p));
    ExpectClean(p);
    const pdftest::Raster r = pdftest::Render(p);
    ASSERT_GT(r.width, 0);
    // The ink's middle on each row of pixels, lowest and highest inked rows.
    double lowY = 0, lowX = 0, highY = 0, highX = 0;
    bool any = false;
    for (int y = 0; y < r.height; ++y) {
      int first = -1, last = -1;
      for (int x = 0; x < r.width; ++x)
        if ((r.Pixel(x, y) & 0xFF) < 128) {
          if (first < 0) first = x;
          last = x;
        }
      if (first < 0) continue;
      const double mid = (first + last) / 2.0;
      if (!any) lowY = highY = y, lowX = highX = mid;
      if (y < lowY) lowY = y, lowX = mid;
      if (y > highY) highY = y, highX = mid;
      any = true;
    }
    ASSERT_TRUE(any);
    const double height = highY - lowY, lean = highX - lowX;
    EXPECT_GT(height, 10 * k) << "the stroke";
    if (italic) EXPECT_NEAR(0.2 * height, lean, 0.04 * height + 2);
    else EXPECT_NEAR(0, lean, 1.5);
  }
}

// Characters the font draws upright in a column come out in their vertical
// forms, and read back as themselves.
TEST_F(PdfExport, ColumnsUseTheVerticalForms) {
  if (!std::filesystem::exists(kPdfTestGothic)) GTEST_SKIP() << "the IPA fonts are not installed";
  const int f = AddFormat(doc, 10, 10, 0, true, "ＭＳ ゴシック", false);
  const tagBPOINT at{50, 200};
  doc.AppendTextAt(f, cw::Utf8ToCp932("ー").c_str(), 270, 0, &at);
  const auto p = Save();
  ExpectClean(p);
  const auto text = pdftest::Run({"pdftotext", "-enc", "UTF-8", p.string(), "-"}).out;
  EXPECT_NE(std::string::npos, text.find("ー")) << text;
  // The long vowel mark stands as a vertical bar: its ink in the column's
  // first cell is taller than wide.
  const double k = 2.834646;
  std::smatch m;
  const std::string s = Contents(p);
  ASSERT_TRUE(std::regex_search(s, m, std::regex("(-?[0-9.]+) (-?[0-9.]+) Td<"))) << s;
  const double x0 = std::stod(m[1]) / k, y0 = std::stod(m[2]) / k;
  const pdftest::Raster r = pdftest::Render(p);
  ASSERT_GT(r.width, 0);
  int left = 1 << 30, right = -1, top = -1, bottom = 1 << 30;
  for (double x = x0 - 5; x < x0 + 5; x += 0.1)
    for (double y = y0 - 10; y < y0; y += 0.1)
      if ((r.Pixel(x * k, y * k) & 0xFF) < 128) {
        left = std::min(left, static_cast<int>(x * 10));
        right = std::max(right, static_cast<int>(x * 10));
        bottom = std::min(bottom, static_cast<int>(y * 10));
        top = std::max(top, static_cast<int>(y * 10));
      }
  ASSERT_GE(right, left);
  EXPECT_GT(top - bottom, 3 * (right - left)) << left << " " << right << " " << bottom << " " << top;
}

TEST_F(PdfExport, StandardSimpleAndBlackModes) {
  doc.m_ColorTable[2] = 0x0000FF;
  doc.m_Lines[AddLine(doc, 10, 10, 100.04, 10)].head.color = 2;
  AddArc(doc, 200, 150, 20, 0, 360);
  tagBPOINT mp{50, 50};
  doc.AppendMarkGeom(&mp, 0);
  AddSolidWithHole(doc);
  // A hatched square (its pattern becomes lines) and a dotted solid.
  for (int pattern : {0, static_cast<int>(HATCH_SOLID)}) {
    const int first = doc.m_HatchEdges.Size();
    const double x = pattern ? 300 : 250;
    const double sq[][2] = {{x, 20}, {x + 20, 20}, {x + 20, 40}, {x, 40}, {x, 20}};
    for (int i = 0; i < 5; ++i) doc.AppendHatchEdgeAt(0, i < 4 ? 1 : 0, sq[i][0], sq[i][1]);
    const int h = doc.AppendHatchFromEdges(first, 5, 0);
    doc.m_Hatches[h].pattern = static_cast<std::uint8_t>(pattern);
    doc.m_Hatches[h].param1 = 2;
    doc.m_Hatches[h].angle = 45;
  }
  tv::PdfExportOptions o;
  const std::string standard = Contents(Save(o));
  EXPECT_GT(Count(standard, " re f\r\n"), 20) << "the dots of the dotted solid";
  EXPECT_GT(Count(standard, " l S\r\n"), 5) << "hatch lines";
  EXPECT_NE(std::string::npos, standard.find("1 0 0 RG\r\n"));
  EXPECT_NE(std::string::npos, standard.find(" w\r\n"));
  EXPECT_NE(std::string::npos, standard.find("28.346 28.346 m 283.578 28.346 l S\r\n"));
  EXPECT_NE(std::string::npos, standard.find("f\r\n"));

  o.mode = 1;
  const auto simplePath = Save(o, "simple.pdf");
  ExpectClean(simplePath);
  const std::string simple = Contents(simplePath);
  EXPECT_EQ(std::string::npos, simple.find(" RG"));
  EXPECT_EQ(std::string::npos, simple.find(" w\r\n"));
  EXPECT_EQ(std::string::npos, simple.find("f\r\n")) << "no solids, no dots";
  EXPECT_EQ(1, Count(simple, " l S\r\n")) << "no hatch lines";
  EXPECT_NE(std::string::npos, simple.find("28.3 28.3 m 283.6 28.3 l S\r\n")) << simple;
  EXPECT_FALSE(std::regex_search(simple, std::regex("\\.\\d\\d"))) << simple;

  o.mode = 0;
  o.colour = 1;
  const auto blackPath = Save(o, "black.pdf");
  const std::string black = Contents(blackPath);
  EXPECT_EQ(std::string::npos, black.find(" RG"));
  EXPECT_NE(std::string::npos, black.find("0 0 0 rg")) << black;
  const pdftest::Raster r = pdftest::Render(blackPath);
  ASSERT_GT(r.width, 0);
  for (int y = 0; y < r.height; y += 3)
    for (int x = 0; x < r.width; x += 3) ASSERT_TRUE(pdftest::IsGray(r.Pixel(x, y))) << x << "," << y;
  // The solid is black, its hole white.
  const double k = 2.834646;
  EXPECT_EQ(0u, r.Pixel(110 * k, 110 * k));
  EXPECT_EQ(0xFFFFFFu, r.Pixel(150 * k, 150 * k));
}

TEST_F(PdfExport, LinesLandWhereTheyAreAndA4ScalesAboutTheCentres) {
  AddLine(doc, 100, 50, 100, 250);  // vertical at x = 100 mm
  const int f = AddFormat(doc, 10, 10, 0, false, "ＭＳ ゴシック", false);
  const tagBPOINT at{300, 200};
  doc.AppendTextAt(f, "A", 0, 0, &at);
  const auto a3 = Save();
  const pdftest::Raster r = pdftest::Render(a3);
  ASSERT_EQ(1191, r.width);
  const double k = 2.834646;
  EXPECT_LT(r.Pixel(100 * k, 150 * k) & 0xFF, 128u);
  EXPECT_EQ(0xFFFFFFu, r.Pixel(100 * k + 6, 150 * k));

  tv::PdfExportOptions o;
  o.paper = 5;
  const auto a4 = Save(o, "a4.pdf");
  const pdftest::Raster q = pdftest::Render(a4);
  ASSERT_EQ(842, q.width);
  const double s = 297.0 / 420.0;
  const double x = ((100 - 210) * s + 148.5) * k;
  EXPECT_LT(q.Pixel(x, ((150 - 148.5) * s + 105) * k) & 0xFF, 128u);
  // The text keeps its size unless asked; with change text size it shrinks.
  EXPECT_NE(std::string::npos, Contents(a4).find("/F0 28.35 Tf"));
  o.changeTextSize = true;
  EXPECT_NE(std::string::npos, Contents(Save(o, "a4t.pdf")).find("/F0 20.04 Tf"));
}

TEST_F(PdfExport, StreamGoldens) {
  // Dashes: 2 lengths phase 0, 4 lengths half the first.
  doc.m_LineTypes[2] = {2, 0, {2, 1}};
  doc.m_LineTypes[3] = {4, 0, {4, 1, 1, 1}};
  doc.m_nCurLineType = 2;
  AddLine(doc, 0, 0, 50, 0);
  doc.m_nCurLineType = 3;
  AddLine(doc, 0, 10, 50, 10);
  doc.m_nCurLineType = 0;
  // Ends that format alike: nothing.
  AddLine(doc, 60, 60, 60.0001, 60);
  // A polyline with its segment lines: written once, as a polyline.
  const int poly = AddPolyline(doc, {{0, 100}, {10, 100}, {10, 110}});
  doc.ExplodePolyline(poly);
  // Arcs: full circle, 60 degrees short, 60 degrees long.
  AddArc(doc, 200, 200, 10, 0, 360);
  AddArc(doc, 300, 200, 10, 0, 60);
  AddArc(doc, 300, 100, 200, 0, 60);
  // A line on a layer that is not printed.
  doc.m_Layers[5].printed = 0;
  tagBLINE hidden{{1, 1}, {2, 2}};
  const int hl = doc.AppendLineGeom(&hidden, 0);
  doc.m_Lines[hl].head.layer = 5;
  const auto p = Save();
  ExpectClean(p);
  const std::string s = Contents(p);
  EXPECT_NE(std::string::npos, s.find("[6 3] 0 d\r\n")) << s;
  EXPECT_NE(std::string::npos, s.find("[11 3 3 3] 5 d\r\n")) << s;
  EXPECT_EQ(std::string::npos, s.find("170.079 170.079 m"));
  EXPECT_EQ(std::string::npos, s.find("2.835 2.835 l"));
  EXPECT_EQ(1, Count(s, "0 283.465 m"));
  EXPECT_NE(std::string::npos, s.find("0 283.465 m\r\n28.346 283.465 l\r\n28.346 311.811 l\r\nS"));
  EXPECT_EQ(0, Count(s, "0 283.465 m 28.346"));
  // Pieces: count the curve operators after each arc's move.
  auto pieces = [&](const std::string& move) {
    const std::size_t at = s.find(move);
    if (at == std::string::npos) return -1;
    return Count(s.substr(at, s.find("S\r\n", at) - at), " c\r\n");
  };
  EXPECT_EQ(4, pieces("595.276 566.929 m"));
  EXPECT_EQ(1, pieces("878.74 566.929 m"));
  EXPECT_EQ(4, pieces("1417.323 283.465 m"));
}

TEST_F(PdfExport, PenWidthZeroLeavesTheLineOut) {
  doc.m_Native.printSettings.widthMode = 1;
  doc.m_Native.printSettings.penWidths.fill(0.3);
  tv::PdfExportOptions o;
  o.printRules.standardIndexes.fill(-1);
  o.printRules.standardIndexes[1] = 1;
  doc.m_nCurColor = 1;
  AddLine(doc, 10, 10, 20, 10);
  doc.m_nCurColor = 0;
  AddLine(doc, 30, 30, 40, 30);
  doc.m_Native.printSettings.penWidths[1] = 0;
  const std::string s = Contents(Save(o));
  EXPECT_EQ(std::string::npos, s.find("28.346 28.346 m"));
  EXPECT_NE(std::string::npos, s.find("85.039 85.039 m"));
}

TEST_F(PdfExport, FilledPolylineNeedsFourDistinctPoints) {
  tv::CPdfWriter w;
  std::string out;
  pdftest::OpenUncompressed(w, &out);
  ASSERT_TRUE(w.BeginStream());
  const tagBPOINT three[] = {{0, 0}, {10, 0}, {10, 10}, {10, 10}};
  w.DrawPolyline(-4, three);
  const std::size_t empty = 0;
  const tagBPOINT four[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  w.DrawPolyline(-4, four);
  w.EndStream();
  w.Close();
  EXPECT_EQ(1, Count(out, "B\r\n")) << out;
  EXPECT_NE(std::string::npos, out.find("1 1 1 rg\r\n0 0 m\r\n"));
  (void)empty;
}

TEST(PdfWriter, ArcPiecesStayOnTheCircle) {
  for (double r : {1.0, 50.0, 5000.0}) {
    for (double sweep : {30.0, 60.0, 90.0, 200.0, 360.0}) {
      tv::CPdfWriter w;
      std::string out;
      pdftest::OpenUncompressed(w, &out);
      w.SetNumberFormat(6);
      ASSERT_TRUE(w.BeginStream());
      w.DrawArc({0, 0, r, 17, sweep});
      w.EndStream();
      w.Close();
      const std::regex num("(-?[0-9.]+) (-?[0-9.]+) m\r\n");
      std::smatch m;
      ASSERT_TRUE(std::regex_search(out, m, num));
      double x0 = std::stod(m[1]) / 2.834646, y0 = std::stod(m[2]) / 2.834646;
      const std::regex piece("(-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) c");
      int n = 0;
      for (auto it = std::sregex_iterator(out.begin(), out.end(), piece); it != std::sregex_iterator();
           ++it, ++n) {
        double v[6];
        for (int i = 0; i < 6; ++i) v[i] = std::stod((*it)[i + 1]) / 2.834646;
        for (int k = 1; k < 50; ++k) {
          const double t = k / 50.0, u = 1 - t;
          const double x = u * u * u * x0 + 3 * u * u * t * v[0] + 3 * u * t * t * v[2] + t * t * t * v[4];
          const double y = u * u * u * y0 + 3 * u * u * t * v[1] + 3 * u * t * t * v[3] + t * t * t * v[5];
          ASSERT_NEAR(r, std::hypot(x, y), r * 0.0003 + 1e-6) << r << " " << sweep;
        }
        x0 = v[4];
        y0 = v[5];
      }
      EXPECT_GT(n, 0);
      // The last piece ends where the arc does.
      EXPECT_NEAR(std::cos((17 + sweep) * 3.1415926535 / 180) * r, x0, r * 1e-5);
    }
  }
}

// A file takes the content stream a buffer at a time as it is made, its
// length filled in afterwards; a sink (memory) gets it whole at the end.
// Both give the same bytes, deflated or not, and qpdf finds both sound.
TEST_F(PdfExport, PageStreamedToTheFileEqualsThePageBuiltInMemory) {
  std::uint64_t seed = 7;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53);
  };
  // Some megabytes of operators: many times the writer's buffer.
  for (int i = 0; i < 30000; ++i) {
    const double x = next() * 400, y = next() * 280;
    AddLine(doc, x, y, x + next() * 20, y + next() * 20);
    if (i % 3 == 0) AddArc(doc, x, y, 1 + next() * 10, next() * 360, 10 + next() * 350);
  }
  const tagBPOINT at{20, 20};
  doc.AppendTextAt(1, "\x90\x7d\x96\xca", 0, 0, &at);  // 図面
  const std::regex date("D:[0-9]+");
  for (int level : {tv::PDF_CONTENT_LEVEL, 0}) {
    const std::filesystem::path file = dir / ("streamed" + std::to_string(level) + ".pdf");
    {
      tv::CPdfWriter w;
      ASSERT_TRUE(w.Open(file));
      w.SetLevel(level);
      ASSERT_TRUE(tv::ExportPdfTo(doc, w, {}, pdftest::Hooks()));
    }
    std::string whole;
    {
      tv::CPdfWriter w;
      w.Open([&whole](const char* d, std::size_t n) {
        whole.append(d, n);
        return true;
      });
      w.SetLevel(level);
      ASSERT_TRUE(tv::ExportPdfTo(doc, w, {}, pdftest::Hooks()));
    }
    const std::filesystem::path built = dir / ("built" + std::to_string(level) + ".pdf");
    std::ofstream(built, std::ios::binary) << whole;
    const std::string streamed = pdftest::ReadFile(file);
    EXPECT_GT(streamed.size(), 1000000u / (level ? 4 : 1));
    EXPECT_EQ(std::regex_replace(whole, date, "D:"), std::regex_replace(streamed, date, "D:"))
        << "level " << level;
    ExpectClean(file);
    ExpectClean(built);
    EXPECT_EQ(Contents(built), Contents(file));
  }
}

// The page deflated in many pieces (on worker threads or not) is, to the
// readers, the page written without deflate: qpdf finds the file sound and
// decodes its content stream to the same text, pdftoppm draws the same
// pixels and pdftotext reads the same text.
TEST_F(PdfExport, DeflatedPageReadsAsThePageWrittenPlain) {
  if (!pdftest::HasTool("qpdf") || !pdftest::HasTool("pdftoppm") || !pdftest::HasTool("pdftotext"))
    GTEST_SKIP() << "qpdf or poppler-utils not installed";
  std::uint64_t seed = 5;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53);
  };
  // Most of a megabyte of operators: several of the writer's pieces.
  for (int i = 0; i < 16000; ++i) {
    const double x = next() * 400, y = next() * 280;
    AddLine(doc, x, y, x + next() * 20, y + next() * 20);
    if (i % 5 == 0) AddArc(doc, x, y, 1 + next() * 10, next() * 360, 10 + next() * 350);
  }
  const tagBPOINT at{20, 20};
  doc.AppendTextAt(1, "PLAN 12", 0, 0, &at);
  auto write = [&](const std::string& name, int level, int workers) {
    const std::filesystem::path file = dir / name;
    tv::CPdfWriter w;
    EXPECT_TRUE(w.Open(file));
    w.SetLevel(level);
    w.SetDeflateWorkers(workers);
    EXPECT_TRUE(tv::ExportPdfTo(doc, w, {}, pdftest::Hooks()));
    return file;
  };
  const std::filesystem::path plain = write("plain.pdf", 0, 0);
  const std::string plainText = Contents(plain);
  ASSERT_GT(plainText.size(), 600000u);
  const pdftest::Raster plainPixels = pdftest::Render(plain);
  ASSERT_GT(plainPixels.width, 0);
  const std::string plainWords = pdftest::Run({"pdftotext", plain.string(), "-"}).out;
  EXPECT_NE(std::string::npos, plainWords.find("PLAN 12"));
  for (int workers : {0, 3}) {
    const std::filesystem::path packed =
        write("packed" + std::to_string(workers) + ".pdf", tv::PDF_CONTENT_LEVEL, workers);
    ExpectClean(packed);
    EXPECT_LT(std::filesystem::file_size(packed), std::filesystem::file_size(plain) / 2);
    EXPECT_TRUE(Contents(packed) == plainText) << workers;
    const pdftest::Raster pixels = pdftest::Render(packed);
    EXPECT_EQ(plainPixels.width, pixels.width);
    EXPECT_EQ(plainPixels.height, pixels.height);
    EXPECT_TRUE(plainPixels.rgb == pixels.rgb) << workers;
    EXPECT_EQ(plainWords, pdftest::Run({"pdftotext", packed.string(), "-"}).out) << workers;
  }
}

// Line types that share a pattern share the dash state: the operator goes
// out when the pattern changes, not at every change of line type (the
// unset types are as solid as type 0).
TEST_F(PdfExport, DashIsWrittenOnlyWhenThePatternChanges) {
  doc.m_LineTypes[2] = {2, 0, {2, 1}};
  doc.m_LineTypes[3] = {2, 0, {2, 1}};
  doc.m_LineTypes[5] = {4, 0, {4, 1, 1, 1}};
  const int types[] = {2, 3, 2, 3, 1, 4, 0, 1, 5, 5, 2};
  for (int i = 0; i < static_cast<int>(std::size(types)); ++i) {
    doc.m_nCurLineType = types[i];
    AddLine(doc, 10, 10 + 5 * i, 50, 10 + 5 * i);
  }
  doc.m_nCurLineType = 0;
  const auto p = Save();
  ExpectClean(p);
  const std::string s = Contents(p);
  EXPECT_EQ(2, Count(s, "[6 3] 0 d\r\n")) << s;  // types 2 and 3, then 2 again after 5
  EXPECT_EQ(1, Count(s, "[] 0 d\r\n")) << s;  // 1, 4, 0, 1 after 3
  EXPECT_EQ(1, Count(s, "[11 3 3 3] 5 d\r\n")) << s;
  EXPECT_EQ(static_cast<int>(std::size(types)), Count(s, " l S\r\n")) << s;
  // Each line in the pattern of its type: the dash before it is its own.
  for (int i = 0; i < static_cast<int>(std::size(types)); ++i) {
    const std::string y = tv::PdfNumber((10 + 5 * i) * 2.834646, 3);
    const std::size_t at = s.find("28.346 " + y + " m");
    ASSERT_NE(std::string::npos, at) << y;
    const std::size_t dash = s.rfind(" d\r\n", at);
    const std::string want = (types[i] == 2 || types[i] == 3) ? "[6 3] 0"
                             : types[i] == 5                  ? "[11 3 3 3] 5"
                                                              : "[] 0";
    if (dash == std::string::npos) {
      EXPECT_EQ("[] 0", want) << "line " << i;  // the page starts solid
    } else {
      const std::size_t from = s.rfind('\n', dash) + 1;
      EXPECT_EQ(want, s.substr(from, dash - from)) << "line " << i;
    }
  }
}

// The numbers of the content stream are "%.Nf" of the value, correctly
// rounded, without trailing zeros: the writer's own formatting against the
// C library's on ties, near-ties, signs, large values and random ones.
TEST(PdfWriter, NumbersAreTheCorrectlyRoundedFixedFormTrimmed) {
  auto reference = [](double v, int decimals) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    if (s.size() > 64) return std::string("0");  // too long for the writer's field
    if (s.find('.') != std::string::npos) {
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? std::string("0") : s;
  };
  std::vector<double> values = {0,       -0.0,       0.0625,     0.1875,   -0.0625,   0.0005,
                                -0.0005, 0.00049999, 1.0005,     2.5,      0.25,      0.125,
                                1e-7,    -1e-7,      999999999.9996,       1e9,       -1e9 - 0.5,
                                1e15,    1.5e59,     1e300,      -1e300,   1190.55132, 0.3685,
                                2383.999999999, 12.34500000001, 12.34499999999};
  std::uint64_t seed = 42;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double u = static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53);
    const double magnitude = std::pow(10.0, static_cast<int>(seed % 11) - 3);
    values.push_back((u - 0.3) * magnitude);
    // Values on and beside the half steps of each precision.
    values.push_back(std::round(u * 1e5) / 1e4 + 0.00005);
    values.push_back(std::nextafter(std::round(u * 1e3) / 1e3 + 0.0005, 0.0));
  }
  for (double v : values)
    for (int decimals : {0, 1, 2, 3, 4})
      ASSERT_EQ(reference(v, decimals), tv::PdfNumber(v, decimals)) << v << " " << decimals;
}

// A colour channel as the page writes it: its share of 255 with three
// decimals, trailing zeros and point trimmed.
std::string ChannelShare(unsigned c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", c / 255.0);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// Every channel value in every place of a stroke and a fill colour: each
// channel is its share of 255 with three decimals, trimmed like any number.
TEST(PdfWriter, ColourOperatorsGiveEachChannelItsShareOf255) {
  const auto share = ChannelShare;
  tv::CPdfWriter w;
  std::string out;
  pdftest::OpenUncompressed(w, &out);
  ASSERT_TRUE(w.BeginStream());
  std::string expected;
  for (unsigned c = 0; c < 256; ++c) {
    const unsigned other = 255 - c;
    const std::uint32_t colours[] = {c | other << 8 | 7u << 16, other | c << 8 | 128u << 16,
                                     1u | other << 8 | c << 16};
    for (const std::uint32_t v : colours) {
      const std::string rgb =
          share(v & 0xFF) + " " + share((v >> 8) & 0xFF) + " " + share((v >> 16) & 0xFF);
      w.SetStrokeColor(v);
      w.SetFillColor(v);
      expected += rgb + " RG\r\n" + rgb + " rg\r\n";
    }
  }
  w.EndStream();
  w.Close();
  EXPECT_NE(std::string::npos, out.find(expected));
  EXPECT_NE(std::string::npos, out.find("0 1 0.027 RG\r\n"));
  EXPECT_NE(std::string::npos, out.find("0.502 0.498 0.502 rg\r\n"));
}

TEST(PdfWriter, NonFiniteCoordinatesAreNeverWritten) {
  tv::CPdfWriter w;
  std::string out;
  pdftest::OpenUncompressed(w, &out);
  ASSERT_TRUE(w.BeginStream());
  const double nan = std::nan(""), inf = INFINITY;
  w.DrawLine({{0, 0}, {nan, 1}});
  w.DrawLine({{inf, 0}, {1, 1}});
  w.DrawArc({nan, 0, 5, 0, 360});
  const tagBPOINT pts[] = {{0, 0}, {nan, 0}, {10, 0}};
  w.DrawPolyline(3, pts);
  w.EndStream();
  w.Close();
  EXPECT_EQ(std::string::npos, out.find("nan"));
  EXPECT_EQ(std::string::npos, out.find("inf"));
  EXPECT_NE(std::string::npos, out.find("0 0 m\r\n28.346 0 l\r\nS\r\n"));
}

// Polylines and Bezier curves as paths: a point that formats as the one
// before it is left out, one that is not finite too (a curve with one is
// left out whole), a filled shape needs four distinct points and is filled
// white, and a curve of any count but 3k + 1 points is drawn as a polyline.
TEST(PdfWriter, PolylineAndCurvePaths) {
  const double nan = std::nan("");
  struct PathCase {
    const char* what;
    bool curve;
    int sign;  // -1: a filled polyline
    std::vector<tagBPOINT> points;
    const char* expected;
  };
  const PathCase cases[] = {
      {"open", false, 1, {{0, 0}, {10, 0}, {10, 0.0001}, {10, 10}},
       "0 0 m\r\n28.346 0 l\r\n28.346 28.346 l\r\nS\r\n"},
      {"not finite", false, 1, {{0, 0}, {nan, 1}, {10, 0}}, "0 0 m\r\n28.346 0 l\r\nS\r\n"},
      {"one point", false, 1, {{1, 1}, {1, 1.0001}}, ""},
      {"filled, three", false, -1, {{0, 0}, {10, 0}, {10, 10}, {10, 10}}, ""},
      {"filled", false, -1, {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
       "1 1 1 rg\r\n0 0 m\r\n28.346 0 l\r\n28.346 28.346 l\r\n0 28.346 l\r\nB\r\n"},
      {"curve", true, 1, {{0, 0}, {0, 10}, {10, 10}, {10, 0}},
       "0 0 m\r\n0 28.346 28.346 28.346 28.346 0 c\r\nS\r\n"},
      {"two pieces", true, 1, {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}, {3, 1}},
       "0 0 m\r\n0 2.835 2.835 2.835 2.835 0 c\r\n5.669 0 5.669 2.835 8.504 2.835 c\r\nS\r\n"},
      {"curve, not finite", true, 1, {{0, 0}, {0, 10}, {nan, 10}, {10, 0}}, ""},
      {"curve of three", true, 1, {{0, 0}, {0, 10}, {10, 10}},
       "0 0 m\r\n0 28.346 l\r\n28.346 28.346 l\r\nS\r\n"},
  };
  for (const PathCase& c : cases) {
    tv::CPdfWriter w;
    std::string out;
    pdftest::OpenUncompressed(w, &out);
    ASSERT_TRUE(w.BeginStream());
    const int n = static_cast<int>(c.points.size());
    if (c.curve) w.DrawBezierCurve(c.points.data(), n);
    else w.DrawPolyline(c.sign * n, c.points.data());
    w.EndStream();
    w.Close();
    const std::size_t from = out.find("stream\r\n") + 8;
    const std::size_t to = out.find("\r\nendstream", from);
    ASSERT_NE(std::string::npos, to) << c.what;
    EXPECT_EQ(c.expected, out.substr(from, to - from)) << c.what;
  }
}

TEST_F(PdfExport, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  for (int i = 0; i < 3000; ++i) AddLine(doc, i * 0.1, 0, i * 0.1, 100 + i * 0.01);
  const auto p = dir / "old.pdf";
  {
    std::ofstream f(p, std::ios::binary);
    f << "old content";
  }
  cw::CollectingReporter rep;
  cw::ScopedErrorReporter scope(&rep);
  // Files may grow to 4 kB only: the write fails part-way.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const bool ok = Export(doc, p);
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(rep.entries.empty());
  EXPECT_EQ("old content", pdftest::ReadFile(p));
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) files += e.is_regular_file();
  EXPECT_EQ(1, files);

  // A failing sink: the writer's error silences the rest.
  tv::CPdfWriter w;
  int calls = 0;
  w.Open([&](const char*, std::size_t) {
    ++calls;
    return false;
  }, "x.pdf");
  EXPECT_FALSE(tv::ExportPdfTo(doc, w, {}, pdftest::Hooks()));
  EXPECT_EQ(1, calls);
  // The drawing is as it was.
  EXPECT_EQ(3000, doc.m_Lines.Count());
}

TEST_F(PdfExport, CheckOverlayInItsColour) {
  auto o = std::make_shared<tv::CheckOverlay>();
  tv::OverlayLine l;
  l.width = 0.5;
  l.endArrow = 1;
  l.line = {{20, 20}, {120, 20}};
  o->lines.push_back(l);
  doc.m_File.overlay = o;
  tv::PdfExportOptions opt;
  opt.overlayColour = 0x0000FF;  // red
  const auto p = Save(opt);
  ExpectClean(p);
  const std::string s = Contents(p);
  EXPECT_NE(std::string::npos, s.find("1 0 0 RG\r\n1.4173 w\r\n56.693 56.693 m 340.158 56.693 l S"))
      << s;
  EXPECT_GE(Count(s, "S\r\n"), 2) << "the arrowhead";
}

}  // namespace

namespace pdfpieces {

// The bytes between "stream\r\n" and "\r\nendstream" of a one-stream file.
std::string StreamBytesOf(const std::string& file) {
  const std::size_t from = file.find("stream\r\n");
  const std::size_t to = file.find("\r\nendstream");
  if (from == std::string::npos || to == std::string::npos || to < from) return {};
  return file.substr(from + 8, to - from - 8);
}

// Megabytes of operators written in pieces of every size (one larger than
// the writer's deflate piece), with repeats far apart and near.
std::string WriteManyOperators(int level, const std::string& text, int workers = -1) {
  tv::CPdfWriter w;
  std::string out;
  w.Open([&](const char* d, std::size_t n) {
    out.append(d, n);
    return true;
  });
  w.SetLevel(level);
  w.SetDeflateWorkers(workers);
  EXPECT_TRUE(w.BeginStream());
  std::size_t at = 0, step = 1;
  while (at < text.size()) {
    const std::size_t n = std::min(text.size() - at, step);
    w.Write(std::string_view(text).substr(at, n));
    at += n;
    step = step < 3000000 ? step * 3 + 1 : 7;
  }
  EXPECT_TRUE(w.EndStream());
  w.Close();
  return out;
}

}  // namespace pdfpieces

// The content stream is deflated in pieces on worker threads: the stream
// inflates (zlib, its check value included) to exactly the text written,
// and the same text gives the same bytes every time, with any number of
// workers.
TEST(PdfWriter, ContentStreamDeflatedInPiecesInflatesToTheTextWritten) {
  std::string text;
  std::uint64_t seed = 11;
  while (text.size() < 9000000) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    text += std::to_string(seed >> 40) + " " + std::to_string((seed >> 20) & 0xFFFF) + " m\r\n";
    if (seed % 7 == 0) text += "0.25 w\r\n[6 3] 0 d\r\n";
  }
  const std::string plain = pdfpieces::StreamBytesOf(pdfpieces::WriteManyOperators(0, text));
  ASSERT_EQ(text, plain);
  const std::string first = pdfpieces::WriteManyOperators(tv::PDF_CONTENT_LEVEL, text, 3);
  const std::string packed = pdfpieces::StreamBytesOf(first);
  ASSERT_FALSE(packed.empty());
  EXPECT_LT(packed.size(), text.size() / 2);
  std::string inflated(text.size() + 16, '\0');
  uLongf size = static_cast<uLongf>(inflated.size());
  ASSERT_EQ(Z_OK, uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                             reinterpret_cast<const Bytef*>(packed.data()),
                             static_cast<uLong>(packed.size())));
  inflated.resize(size);
  EXPECT_TRUE(inflated == text) << inflated.size() << " of " << text.size();
  for (int workers : {0, 1, 3, 7, -1})
    EXPECT_TRUE(pdfpieces::WriteManyOperators(tv::PDF_CONTENT_LEVEL, text, workers) == first)
        << workers;
  // A stream of a few bytes is one finished piece.
  const std::string small = pdfpieces::StreamBytesOf(
      pdfpieces::WriteManyOperators(tv::PDF_CONTENT_LEVEL, "1 J\r\n1 j\r\n"));
  std::string back(64, '\0');
  size = 64;
  ASSERT_EQ(Z_OK, uncompress(reinterpret_cast<Bytef*>(back.data()), &size,
                             reinterpret_cast<const Bytef*>(small.data()),
                             static_cast<uLong>(small.size())));
  EXPECT_EQ("1 J\r\n1 j\r\n", back.substr(0, size));
}

// A point is written as the two numbers PdfNumber writes for its
// coordinates in points: whole parts of every length (past four digits
// too), signs, ties and values beside them.
TEST(PdfWriter, PointsAreWrittenAsTheirNumbers) {
  tv::CPdfWriter w;
  std::vector<double> values = {0, -0.0, 1e-9, -1e-9, 0.0005, 0.0004999, 1.0005, 9.9995, 99.9996,
                                999.9994, 3527.77, 3527.78, 9999.9995, 12345.678, 1e6, -1e6, 1.5e9};
  std::uint64_t seed = 11;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const double u = static_cast<double>(seed >> 11) / static_cast<double>(1ULL << 53);
    const double magnitude = std::pow(10.0, static_cast<int>(seed % 9) - 3);
    values.push_back((u - 0.4) * magnitude);
    values.push_back((std::round(u * 1e6) + 0.5) / 1e3 / tv::PDF_PT_PER_MM);
  }
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    const tagBPOINT pt{values[i], values[i + 1]};
    ASSERT_EQ(tv::PdfNumber(pt.x * tv::PDF_PT_PER_MM, 3) + " " +
                  tv::PdfNumber(pt.y * tv::PDF_PT_PER_MM, 3),
              w.FormatPoint(pt))
        << pt.x << " " << pt.y;
  }
}

// The export keeps the pen of the entity before when a head asks for the
// same one, and looks pens up by head: its page is the one written with
// each entity's pen worked out and set anew, for heads in runs, in turns
// and at random among more than the pens it keeps, some not printed (a
// layer left out of print, a width of nothing, a pen of nothing).
TEST_F(PdfExport, KeptPensWriteThePageOfPensSetEachTime) {
  doc.m_Layers[3].printed = false;
  doc.m_WidthMm[5] = 0;
  doc.m_WidthPx[5] = 0;
  doc.m_LineTypes[2] = {2, 0, {2, 1}};
  doc.m_LineTypes[3] = {4, 0, {4, 1, 1, 1}};
  for (int c = 1; c < 9; ++c) doc.m_ColorTable[c] = 0x102030u * static_cast<unsigned>(c);
  std::uint64_t seed = 5;
  auto next = [&seed](int n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(n));
  };
  auto add = [&](int layer, int color, int width, int type) {
    const double y = 10 + 0.05 * doc.m_Lines.Count();
    tagFIGLINE& l = doc.m_Lines[AddLine(doc, 10 + layer, y, 100 + color, y + width)];
    l.head.layer = static_cast<std::uint8_t>(layer);
    l.head.color = static_cast<std::uint8_t>(color);
    l.head.lineWidth = static_cast<std::uint8_t>(width);
    l.head.lineType = static_cast<std::uint8_t>(type);
  };
  for (int run = 0; run < 40; ++run) {
    const int layer = next(5), color = 1 + next(8), width = 1 + next(6), type = next(4);
    for (int k = 0; k < 1 + next(5); ++k) add(layer, color, width, type);
  }
  for (int k = 0; k < 60; ++k) add(k % 2, 1 + k % 2, 1, k % 2 ? 2 : 0);
  for (int k = 0; k < 3000; ++k) add(next(5), 1 + next(8), 1 + next(6), next(4));

  tv::tagPRINTSET& ps = doc.m_Native.printSettings;
  for (int mode : {0, 1}) {
    // By width index, then by pen with pen 3 not printed.
    tv::PdfExportOptions o;
    for (int p = 0; p < tv::PRINT_PENS; ++p) o.printRules.standardIndexes[p] = p + 1;
    ps.widthMode = mode;
    ps.colorMode = mode;
    for (int p = 0; p < 17; ++p) {
      ps.penWidths[p] = p == 3 ? 0.0 : 0.1 + 0.05 * p;
      ps.widthColors[p] = 0x0A0B0Cu * static_cast<unsigned>(p);
    }
    std::string file;
    {
      tv::CPdfWriter w;
      pdftest::OpenUncompressed(w, &file);
      ASSERT_TRUE(tv::ExportPdfTo(doc, w, o, pdftest::Hooks()));
    }
    std::string reference;
    {
      tv::CPdfWriter w;
      pdftest::OpenUncompressed(w, &reference);
      w.SetColorOn(!ps.monochrome);
      w.SetWidthsOn(o.saveWidths);
      w.SetWidthByPen(ps.widthMode == 1);
      double widths[tv::PDF_WIDTHS];
      for (int i = 0; i < tv::PDF_WIDTHS; ++i)
        widths[i] = ps.widthMode == 1 ? ps.penWidths[i] : doc.m_WidthMm[i];
      w.BuildWidthTable(ps.widthMode == 1, widths);
      w.BuildDashTable(doc.m_LineTypes.data());
      ASSERT_TRUE(w.BeginStream());
      w.Write("1 J\r\n1 j\r\n");
      for (int i = 0; i < doc.m_Lines.Count(); ++i) {
        const tagFIGLINE& l = doc.m_Lines[i];
        if (!doc.IsFigPrintedWithWidth(&l.head)) continue;
        std::uint32_t colour = 0;
        const int p = doc.GetPrintPenColor(o.printRules, l.head, &colour);
        if (p < 0) continue;
        w.SetEntityPen(l.head.lineWidth, colour, p >= tv::PRINT_NO_PEN ? -1 : p, l.head.lineType);
        w.DrawLine(l.line);
      }
      ASSERT_TRUE(w.EndStream());
      ASSERT_TRUE(w.Close());
    }
    const std::string page = pdfpieces::StreamBytesOf(file);
    EXPECT_GT(Count(page, " l S\r\n"), 1000) << mode;
    EXPECT_GT(Count(page, " RG\r\n"), 500) << mode;
    // The entities' part of the page (the point markers' width follows).
    const std::string entities = pdfpieces::StreamBytesOf(reference);
    EXPECT_TRUE(page.compare(0, entities.size(), entities) == 0) << mode;
    EXPECT_EQ(std::string::npos, page.find(" S\r\n", entities.size())) << mode;
  }
}

// Stroke colours met again, among more colours than the writer keeps
// operators for and some sharing a slot, are written as they were the
// first time: each channel its share of 255.
TEST(PdfWriter, StrokeColoursMetAgainAreWrittenAsBefore) {
  const auto share = ChannelShare;
  std::vector<std::uint32_t> palette = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u, 0xFFFFFFu};
  std::uint64_t seed = 3;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(seed >> 40);
  };
  while (palette.size() < 40) palette.push_back(next() & 0xFFFFFFu);
  tv::CPdfWriter w;
  std::string out;
  pdftest::OpenUncompressed(w, &out);
  ASSERT_TRUE(w.BeginStream());
  std::string expected;
  std::uint32_t last = 0;  // the page starts black
  for (int k = 0; k < 3000; ++k) {
    const std::uint32_t v = palette[next() % palette.size()];
    w.SetStrokeColor(v);
    w.Write("0 0 m 1 1 l S\r\n");
    if (v != last)
      expected += share(v & 0xFF) + " " + share((v >> 8) & 0xFF) + " " + share(v >> 16) + " RG\r\n";
    expected += "0 0 m 1 1 l S\r\n";
    last = v;
  }
  ASSERT_TRUE(w.EndStream());
  ASSERT_TRUE(w.Close());
  EXPECT_TRUE(pdfpieces::StreamBytesOf(out) == expected);
}
