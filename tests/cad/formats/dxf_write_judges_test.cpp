// Files the DXF writer makes, judged by outside readers: ezdxf reads the
// text and the binary file without audit errors and finds the same
// entities, layers, colours and (CP932) texts in both; LibreCAD prints the
// text file to a page that is not blank.  An export that fails leaves the
// file it would have replaced as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cad/model/record_ops.h"
#include "platform/cp932.h"
#include "cad/formats/dxf/dxf_write_names.h"
#include "platform/error_report.h"
#include "tests/cad/formats/dxf_write_util.h"
#include "tests/support/test_support.h"

namespace {

using cw::test::RunProgram;

// A line feed at the very end does not give an extra empty line, so the result can be compared
// with exact lists.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Searching backwards from position 0 can match only at the start, which makes rfind a test for
// the prefix. The lines keep their order.
std::vector<std::string> With(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> r;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) r.push_back(l);
  return r;
}

// Binary mode keeps the CR LF pairs and every byte as stored, which the before and after
// comparison needs. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entity kind the writer makes, on named layers in several colours.
void FillJudgedDrawing(tv::CDrawDoc& doc) {
  dxftest::MakeDrawing(doc, 50);
  doc.m_Layers[0x11].SetName(cw::Utf8ToCp932("壁").c_str(), false);
  doc.m_Layers[0x12].SetName("GRID", false);
  doc.m_nCurLayer = 0x11;
  // Line c gets colour index c, which the colour check of the text and binary test relies on.
  for (int c = 0; c < 6; ++c) {
    doc.m_nCurColor = c;
    tagBLINE l{{10.0 * c, 0}, {10.0 * c + 5, 40}};
    doc.AppendLineGeom(&l, 0);
  }
  doc.m_nCurColor = 2;
  tagFIGPOLY p;
  FigInitPolyline(&p);
  doc.FillFigHead(&p.head);
  p.firstSegment = -1;
  // The first point is repeated at the end to close the polyline.
  const tagBPOINT pts[] = {{100, 100}, {150, 100}, {150, 150}, {100, 100}};
  doc.AppendPolyline(4, &p, pts);
  tagBCIRC c{200, 100, 20, 0, 360};
  doc.AppendCircleGeom(0, &c);
  tagBCIRC a{200, 100, 30, 45, 90};
  doc.AppendCircleGeom(0, &a);
  doc.m_nCurLayer = 0x12;
  tagBPOINT pt{250, 20};
  doc.AppendMarkGeom(&pt, 0);
  tagBCIRC disc{300, 200, 10, 0, 360};
  doc.m_Hatches[doc.AppendHatchForCircle(0, &disc)].pattern = HATCH_SOLID;
  tagBCIRC ring{340, 200, 10, 0, 360};
  // The first argument is the inner radius: 0 above fills the whole disc, 4 here leaves a ring
  // between 4 and 10.
  doc.m_Hatches[doc.AppendHatchForCircle(4, &ring)].pattern = HATCH_SOLID;
  const tagBPOINT tri[] = {{300, 50}, {350, 50}, {320, 90}};
  tagFIGHEAD head;
  doc.FillFigHead(&head);
  doc.AppendSolidFillPolygon(tri, 3, &head);
  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  doc.FillFigHead(&e.head);
  // A full ellipse. It reaches the file as a POLYLINE and is counted as one below.
  e.arc = {100, 250, 30, 0, 360};
  e.ratio = 0.5;
  e.tilt = 30;
  doc.AppendEllipse(&e, true);
  // A patterned hatch: a block of its lines and an insertion.
  const tagBPOINT sq[] = {{400, 0}, {420, 0}, {420, 20}, {400, 20}};
  const int hatch = doc.AppendSolidFillPolygon(sq, 4, &head);
  doc.m_Hatches[hatch].pattern = 0;
  doc.m_Hatches[hatch].param1 = 5;
  const tagBPOINT at{20, 200};
  // Double-byte characters and half-width letters are mixed on purpose: with textDivide set the
  // writer splits them, and the test looks for the first part by itself.
  doc.AppendTextAt(1, cw::Utf8ToCp932("壁の高さ H=2400").c_str(), 0, 0, &at);
  const tagBPOINT at2{20, 150};
  doc.AppendTextAt(1, cw::Utf8ToCp932("一行目\r\n二行目").c_str(), 15, 0, &at2);
}

// Each test starts with the same drawing already written twice, once as text and once as binary,
// from identical options and hooks. A test can therefore compare the two files or export over one
// of them.
class DxfWriteJudges : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.Path().empty());
    FillJudgedDrawing(doc);
    options.outName = 1;
    options.textDivide = 1;
    text = dir.Path() / "judged.dxf";
    binary = dir.Path() / "judged_bin.dxf";
    // The hook returns two fixed lines whatever the hatch, so the number of pattern lines in the
    // output is known.
    hooks.exportHooks.hatchLines = [](tv::CDrawDoc&, int, std::vector<tagBLINE>* out) {
      out->push_back({{400, 5}, {420, 5}});
      out->push_back({{400, 10}, {420, 10}});
      return true;
    };
    tv::DxfWriteParams p;
    ASSERT_TRUE(tv::WriteDxfFile(doc, text, p, options, hooks));
    p.binary = true;
    ASSERT_TRUE(tv::WriteDxfFile(doc, binary, p, options, hooks));
  }
  // Runs the ezdxf script on a file and returns its printed lines, each starting with a keyword
  // that With can select. A nonzero exit status fails the test and shows the output, but the lines
  // are still returned.
  std::vector<std::string> Judge(const std::filesystem::path& file) {
    int status = -1;
    const std::string out =
        RunProgram({CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/dxf_write_judge.py", file.string()},
                   &status);
    EXPECT_EQ(0, status) << out;
    return Lines(out);
  }
  cw::test::TempFolder dir{"tv-dxfw"};
  cw::CollectingReporter reports;
  // Declared after reports, so it is destroyed first and the collector outlives the time it is in
  // use.
  cw::ScopedErrorReporter scoped{&reports};
  tv::CDrawDoc doc;
  tv::DxfOptions options;
  tv::DxfWriteHooks hooks;
  std::filesystem::path text, binary;
};

TEST_F(DxfWriteJudges, EzdxfReadsTextAndBinaryAlike) {
  const auto t = Judge(text);
  const auto b = Judge(binary);
  // The [0] is evaluated only when the expectation fails, and then the list has a first element.
  EXPECT_TRUE(With(t, "error ").empty()) << With(t, "error ")[0];
  EXPECT_EQ(t, b);
  EXPECT_EQ(1u, With(t, "version AC1009").size());
  EXPECT_EQ(1u, With(t, "encoding cp932").size());

  // The same counts as the file's own ENTITIES section.
  std::map<std::string, int> own;
  // VERTEX and SEQEND are parts of a POLYLINE and not entities of their own to the judge, so they
  // are left out of the count.
  for (const auto& e : dxftest::Section(ReadFile(text), "ENTITIES"))
    if (e.type != "VERTEX" && e.type != "SEQEND") ++own[e.type];
  std::vector<std::string> expected;
  // The map yields the types in alphabetical order, and the comparison below depends on the order
  // of the lines.
  for (const auto& [type, n] : own) expected.push_back("count " + type + " " + std::to_string(n));
  EXPECT_EQ(expected, With(t, "count "));
  // The two pattern lines are not among these six, as they stand in the block H1.
  EXPECT_EQ(6, own["LINE"]);
  EXPECT_EQ(4, own["POLYLINE"]);  // closed polyline, ellipse, disc, ring
  EXPECT_EQ(1, own["CIRCLE"]);
  EXPECT_EQ(1, own["ARC"]);
  EXPECT_EQ(1, own["POINT"]);
  EXPECT_GE(own["SOLID"], 1);
  EXPECT_EQ(1, own["INSERT"]);
  EXPECT_EQ((std::vector<std::string>{"block H1"}), With(t, "block "));

  EXPECT_EQ((std::vector<std::string>{"layer GRID", "layer 壁"}), With(t, "layer "));
  std::vector<std::string> colours;
  // The expected numbers come from the writer's own mapping, with the sixteen-colour flag off as
  // in the options.
  for (int c = 0; c < 6; ++c)
    colours.push_back("colour LINE:" + std::to_string(tv::DxfColorOfIndex(doc, c, false)));
  EXPECT_EQ(colours, With(t, "colour LINE:"));
  const auto texts = With(t, "text ");
  EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "text 壁の高さ"));
  EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "text 一行目"));
  EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), "text 二行目"));
  EXPECT_EQ(6u, With(t, "on LINE:壁").size());
}

TEST_F(DxfWriteJudges, FigureDataOnlyIsReadAsWell) {
  const auto figures = dir.Path() / "figures.dxf";
  tv::DxfWriteParams p;
  // Without blocks the two pattern lines join the six drawn ones, which gives the eight LINEs
  // expected below.
  p.figureDataOnly = true;
  ASSERT_TRUE(tv::WriteDxfFile(doc, figures, p, options, hooks));
  const auto t = Judge(figures);
  EXPECT_TRUE(With(t, "error ").empty());
  // The hatch's pattern lines are plain lines now.
  EXPECT_EQ(1u, With(t, "count LINE 8").size());
  EXPECT_TRUE(With(t, "block ").empty());
}

TEST_F(DxfWriteJudges, LibreCadPrintsAPageThatIsNotBlank) {
  if (!std::filesystem::exists("/usr/bin/librecad") || !std::filesystem::exists("/usr/bin/pdftoppm"))
    GTEST_SKIP() << "librecad or pdftoppm is not installed";
  std::string why;
  // The page counts as printed when more than 50 dark pixels are found. If not, why holds the
  // reason for the message.
  EXPECT_GT(dxftest::LibreCadDarkPixels(text, dir.Path(), &why), 50) << why;
}

TEST_F(DxfWriteJudges, AFailedExportKeepsTheOldFile) {
  const std::string before = ReadFile(text);
  tv::DxfWriteHooks failing;
  // Returning false refuses the hatch lines, which must make the whole export fail.
  failing.exportHooks.hatchLines = [](tv::CDrawDoc&, int, std::vector<tagBLINE>*) { return false; };
  const tagBPOINT sq[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  tagFIGHEAD head;
  doc.FillFigHead(&head);
  const int i = doc.AppendSolidFillPolygon(sq, 4, &head);
  ASSERT_GE(i, 0);
  // Turns the solid fill into a patterned hatch, the kind for which the hook is asked.
  doc.m_Hatches[i].pattern = 0;
  doc.m_Hatches[i].param1 = 1;
  EXPECT_FALSE(tv::WriteDxfFile(doc, text, tv::DxfWriteParams{}, options, failing));
  EXPECT_EQ(before, ReadFile(text));
  // The failure must also reach the error reporter that the fixture installed, not just the return
  // value.
  EXPECT_FALSE(reports.entries.empty());
  // Nothing is left beside it.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
  // These are the text and the binary file from SetUp. A third would be a partly written file left
  // by the failed export.
  EXPECT_EQ(2, files);
}

}  // namespace
