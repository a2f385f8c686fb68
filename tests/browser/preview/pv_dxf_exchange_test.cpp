// The preview's DXF reader against the drawing program's on files other
// exporters write: no HEADER section, CP932 values under the "ANSI_1252"
// code page (and real 1252 text), HATCH entities.  The drawing program's
// reader (cad/formats) is the judge of what the file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "browser/preview/pv_context.h"
#include "browser/preview/pv_draw.h"
#include "browser/preview/pv_load.h"
#include "browser/preview/pv_readers.h"
#include "cad/formats/dxf/dxf_groups.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/engine/recording_device.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "tests/cad/formats/dxf_read_util.h"
#include "tests/support/test_support.h"

namespace lm {
namespace pv_dxf_exchange {

using ExGroups = std::vector<std::pair<int, std::string>>;

// Turns a UTF-8 literal into CP932 bytes. The result serves both as a value written into a DXF
// file and as the string expected back, since the compared texts are CP932.
std::string ExSjis(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// The shortest text that reads back as the same double.
std::string ExNumber(double v) {
  char buf[64];
  // to_chars writes no terminating zero, so the string is cut at r.ptr. The shortest form of a
  // double takes at most 24 characters, well inside the buffer.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// ExText and ExBinary take the same group list, so each case can be run in both file forms and
// must give the same result.
std::string ExText(const ExGroups& groups) { return dxftest::Text(groups, "\r\n"); }
std::string ExBinary(const ExGroups& groups) { return dxftest::Binary(groups, 1); }

// ENDSEC is the last group of the result. The case without ENDSEC relies on this when it
// overwrites g.back().
ExGroups ExSection(const std::string& name, const ExGroups& body) {
  ExGroups g{{0, "SECTION"}, {2, name}};
  g.insert(g.end(), body.begin(), body.end());
  g.push_back({0, "ENDSEC"});
  return g;
}

// Adds the closing EOF itself, so the parts must not bring their own. An empty part adds nothing,
// which is how a case leaves out its header.
ExGroups ExJoin(std::initializer_list<ExGroups> parts) {
  ExGroups g;
  for (const ExGroups& p : parts) g.insert(g.end(), p.begin(), p.end());
  g.push_back({0, "EOF"});
  return g;
}

// Holds only the version and the code page, the two header values that the text cases vary.
ExGroups ExHeader(const char* version, const char* codePage) {
  return ExSection("HEADER", {{9, "$ACADVER"}, {1, version}, {9, "$DWGCODEPAGE"}, {3, codePage}});
}

// One file read by both readers.
struct ExBoth {
  // The order of members matters: scope takes the address of reports, so reports has to be built
  // first and destroyed last. The scope stays in place as long as the ExBoth does, thus also
  // during both reads in the constructor.
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope{&reports};
  tv::CDrawDoc program;
  tv::DxfReadResult result;
  PvDoc preview;

  // Writes the bytes to the given file and has both readers open that same file. A test should
  // look at result.error before it compares anything, as the program's document is the yardstick
  // for the preview.
  ExBoth(const std::filesystem::path& file, const std::string& bytes) {
    {
      // The inner block closes the stream, so that all bytes are on disk before a reader opens the
      // file. Binary mode keeps the line ends and the binary DXF bytes as they were built.
      std::ofstream out(file, std::ios::binary);
      out << bytes;
    }
    tv::DxfProgram p;
    result = tv::ReadDxf(program, file, p);
    preview = LoadPreview(file);
  }
  std::vector<std::string> ProgramTexts() const {
    std::vector<std::string> t;
    for (int i = 0; i < program.m_Texts.Count(); ++i)
      t.push_back(program.m_Texts[i].attr.text.str());
    return t;
  }
  // Turns the preview's list round before it is compared with ProgramTexts. The files here that
  // are compared this way hold one text each, so a case with several texts would be the first to
  // depend on the order.
  std::vector<std::string> PreviewTexts() const {
    std::vector<std::string> t;
    for (const PvText& x : preview.texts) t.push_back(x.text);
    std::reverse(t.begin(), t.end());
    return t;
  }
};

// ---- no HEADER section ------------------------------------------------------------------------

TEST(PvDxfExchange, FilesWithoutAHeaderOpenWithTheirEntities) {
  // The INSERT names block B, which only the case with a BLOCKS section defines. In the other
  // cases it must add nothing and do no harm, so they expect one line and the blocks case two.
  const ExGroups entities{{0, "LINE"}, {8, "A"}, {10, "1000"}, {20, "1000"}, {11, "1200"}, {21, "1100"},
                          {0, "TEXT"}, {8, "A"}, {10, "1050"}, {20, "1040"}, {40, "5"},
                          {1, ExSjis("壁の厚さ")},
                          {0, "INSERT"}, {8, "A"}, {2, "B"}, {10, "1100"}, {20, "1050"}};
  const ExGroups layers{{0, "TABLE"}, {2, "LAYER"}, {70, "1"}, {0, "LAYER"}, {2, "A"}, {70, "0"},
                        {62, "1"},    {6, "CONTINUOUS"},      {0, "ENDTAB"}};
  // Inserted at (1100, 1050), the block's line runs to (1110, 1060). That lies inside the box of
  // the LINE entity, so the same extent checks fit every case.
  const ExGroups block{{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"},
                       {0, "LINE"},  {8, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "10"},
                       {0, "ENDBLK"}, {8, "0"}};
  const struct {
    const char* what;
    ExGroups groups;
    std::size_t lines;
  } cases[] = {
      {"entities alone", ExJoin({ExSection("ENTITIES", entities)}), 1},
      {"tables and entities", ExJoin({ExSection("TABLES", layers), ExSection("ENTITIES", entities)}), 1},
      {"blocks and entities", ExJoin({ExSection("BLOCKS", block), ExSection("ENTITIES", entities)}), 2},
      {"entities without ENDSEC",
       [&] {
         // Puts EOF in the place of ENDSEC, so the file ends with the section still open. ExJoin
         // is not used here because it would add a second EOF.
         ExGroups g = ExSection("ENTITIES", entities);
         g.back() = {0, "EOF"};
         return g;
       }(),
       1},
  };
  cw::test::TempFolder folder("pv-dxf-ex");
  int n = 0;
  for (const auto& c : cases) {
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (binary ? " binary" : " text"));
      // The counter gives each read its own file name, so no case can see the bytes of an earlier
      // one.
      ExBoth r(folder.Path() / ("h" + std::to_string(n++) + ".dxf"),
               binary ? ExBinary(c.groups) : ExText(c.groups));
      ASSERT_EQ(r.result.error, 0);
      EXPECT_EQ(r.preview.content, PvContent::Drawing);
      EXPECT_EQ(r.preview.lines.size(), c.lines);
      EXPECT_EQ(static_cast<std::size_t>(r.program.m_Lines.Count()), c.lines);
      EXPECT_EQ(r.PreviewTexts(), r.ProgramTexts());
      // Compared with fixed bytes as well: two readers that agree on a wrong text would pass the
      // line above.
      EXPECT_EQ(r.PreviewTexts(), std::vector<std::string>{ExSjis("壁の厚さ")});
      // The view fits the entities.
      EXPECT_LE(r.preview.extent.p1.x, 1000);
      EXPECT_GE(r.preview.extent.p2.x, 1200);
      EXPECT_LE(r.preview.extent.p1.y, 1000);
      EXPECT_GE(r.preview.extent.p2.y, 1100);
      // With the right edge at 1200 or more, a width below 400 keeps the left edge above 800. A
      // box that also took in the origin would be at least 1200 wide and fail.
      EXPECT_LT(r.preview.extent.p2.x - r.preview.extent.p1.x, 400);
    }
  }
}

// ---- code pages ---------------------------------------------------------------------------------

TEST(PvDxfExchange, TextsReadAsTheDrawingProgramReadsThem) {
  // A hex escape swallows every hex digit after it, so the "2" stands in a literal of its own;
  // joined to \xD7 it would be read as part of the escape.
  const std::string western = "10\xB0 f\xFC" "r \xD7" "2";  // degree sign, u umlaut, times
  // value holds the bytes as stored in the file, shown the CP932 text expected from both readers.
  // The Western case takes its expectation from DxfValueToCp932 and so checks that the readers
  // agree with that conversion. In the 2007 case the version has to win over the code page that
  // the header names.
  const struct {
    const char* what;
    ExGroups header;
    std::string value;
    std::string shown;
  } cases[] = {
      {"CP932 under 1252", ExHeader("AC1015", "ANSI_1252"), ExSjis("寸法 1200"), ExSjis("寸法 1200")},
      {"Western under 1252", ExHeader("AC1015", "ANSI_1252"), western,
       tv::DxfValueToCp932(western, 1)},
      {"CP932 under 932", ExHeader("AC1015", "ANSI_932"), ExSjis("ドア"), ExSjis("ドア")},
      {"UTF-8 from 2007 on", ExHeader("AC1021", "ANSI_1252"), "\xE5\xA3\x81", ExSjis("壁")},
      {"no header", {}, ExSjis("ドア"), ExSjis("ドア")},
  };
  cw::test::TempFolder folder("pv-dxf-cp");
  int n = 0;
  for (const auto& c : cases) {
    const ExGroups g = ExJoin(
        {c.header, ExSection("ENTITIES", {{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "3"},
                                           {1, c.value}})});
    for (bool binary : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (binary ? " binary" : " text"));
      ExBoth r(folder.Path() / ("c" + std::to_string(n++) + ".dxf"), binary ? ExBinary(g) : ExText(g));
      ASSERT_EQ(r.result.error, 0);
      // The program's texts are checked against the table first, which makes them fit to judge the
      // preview's texts in the next line.
      EXPECT_EQ(r.ProgramTexts(), std::vector<std::string>{c.shown});
      EXPECT_EQ(r.PreviewTexts(), r.ProgramTexts());
    }
  }
}

// ---- HATCH -----------------------------------------------------------------------------------------

ExGroups ExPolylineHatch(const char* pattern, int solid, double x0, double y0, double x1, double y1,
                         const ExGroups& patternGroups) {
  auto n = ExNumber;
  // One boundary path: 92 = 3 marks it as external and a polyline, 72 = 0 says there are no
  // bulges, 73 = 1 closes it. The four corners start at (x0, y0) and the first is not repeated, so
  // a reader must close the outline itself. The order of groups counts, because codes such as 10,
  // 20 and 72 change their meaning with their place.
  ExGroups g{{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {210, "0"}, {220, "0"},
             {230, "1"},   {2, pattern}, {70, std::to_string(solid)}, {71, "0"}, {91, "1"},
             {92, "3"},    {72, "0"},   {73, "1"},  {93, "4"},
             {10, n(x0)}, {20, n(y0)}, {10, n(x1)}, {20, n(y0)}, {10, n(x1)}, {20, n(y1)},
             {10, n(x0)}, {20, n(y1)}, {97, "0"},  {75, "0"}, {76, "1"}};
  // The pattern's definition belongs after 76 and before the seed count 98. It is empty for the
  // solid fill.
  g.insert(g.end(), patternGroups.begin(), patternGroups.end());
  g.push_back({98, "0"});
  return g;
}

struct ExBox {
  double x0, y0, x1, y1;
  bool Holds(const tagBPOINT& p) const {
    // The slack of 1e-6 lets points on the border pass when computing them has moved them by a
    // rounding error.
    return p.x >= x0 - 1e-6 && p.x <= x1 + 1e-6 && p.y >= y0 - 1e-6 && p.y <= y1 + 1e-6;
  }
};

TEST(PvDxfExchange, HatchesShowTheirOutlinesAndLines) {
  // A solid square, 45-degree lines 5 apart, and a dashed pattern the
  // drawing program leaves out.
  const double s45 = 5 * std::sqrt(0.5);
  // One family of lines at 45 degrees without dashes (79 = 0). The step from line to line is
  // (-s45, s45), about (-3.54, 3.54), which is at right angles to the lines and 5 long.
  const ExGroups ansi31{{52, "0"},  {41, "1"},  {77, "0"},  {78, "1"},
                        {53, "45"}, {43, "0"},  {44, "0"},  {45, ExNumber(-s45)},
                        {46, ExNumber(s45)}, {79, "0"}};
  const ExGroups dashed{{52, "0"}, {41, "1"}, {77, "0"}, {78, "1"}, {53, "0"}, {43, "0"},
                        {44, "0"}, {45, "0"}, {46, "4"},  {79, "2"}, {49, "2"}, {49, "-1"}};
  // The three squares lie apart in x (0 to 100, 200 to 300, 400 to 450), so a point's place tells
  // which hatch it came from.
  ExGroups entities = ExPolylineHatch("SOLID", 1, 0, 0, 100, 50, {});
  const ExGroups lined = ExPolylineHatch("ANSI31", 0, 200, 0, 300, 50, ansi31);
  const ExGroups skipped = ExPolylineHatch("DASHED", 0, 400, 0, 450, 50, dashed);
  entities.insert(entities.end(), lined.begin(), lined.end());
  entities.insert(entities.end(), skipped.begin(), skipped.end());
  const ExGroups g = ExJoin({ExHeader("AC1015", "ANSI_1252"), ExSection("ENTITIES", entities)});
  cw::test::TempFolder folder("pv-dxf-hatch");
  int n = 0;
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    ExBoth r(folder.Path() / ("x" + std::to_string(n++) + ".dxf"), binary ? ExBinary(g) : ExText(g));
    ASSERT_EQ(r.result.error, 0);
    // The judge: a solid fill and one family of lines 5 apart at 45 degrees.
    ASSERT_EQ(r.program.m_Hatches.Count(), 2);
    EXPECT_EQ(r.program.m_Hatches[0].pattern, HATCH_SOLID);
    EXPECT_EQ(r.program.m_Hatches[1].pattern, 0);
    // Kept from the program's hatch, so that the spacing of the preview's lines is measured
    // against the program's value.
    const double pitch = r.program.m_Hatches[1].param1;
    EXPECT_NEAR(pitch, 5, 1e-9);
    EXPECT_NEAR(r.program.m_Hatches[1].angle, 45, 1e-9);

    // The preview: both outlines, closed, and no third one.
    const ExBox solid{0, 0, 100, 50}, hatched{200, 0, 300, 50};
    int solidOutlines = 0, hatchedOutlines = 0;
    for (const PvPoly& p : r.preview.polys) {
      // Four corners and the first one again make at least five points.
      ASSERT_GE(p.points.size(), 5u);
      EXPECT_EQ(p.points.front().x, p.points.back().x);
      EXPECT_EQ(p.points.front().y, p.points.back().y);
      bool inSolid = true, inHatched = true;
      for (const tagBPOINT& q : p.points) {
        inSolid = inSolid && solid.Holds(q);
        inHatched = inHatched && hatched.Holds(q);
      }
      // Adds 1 when all points of the outline lie in the box. An outline of the dashed square
      // would count in neither sum, but the total of 2 further down would catch it.
      solidOutlines += inSolid;
      hatchedOutlines += inHatched;
    }
    EXPECT_EQ(solidOutlines, 1);
    EXPECT_EQ(hatchedOutlines, 1);
    EXPECT_EQ(r.preview.polys.size(), 2u);
    // The solid one filled in its colour, under the figures.
    ASSERT_EQ(r.preview.fills.size(), 1u);
    for (const tagBPOINT& q : r.preview.fills[0].points) EXPECT_TRUE(solid.Holds(q));
    {
      // A window of 500 x 100 units on as many pixels shows all three squares at one pixel per
      // unit, so nothing is left out by clipping.
      tv::RecordingDevice dev{500, 100};
      PreviewContext pc;
      InitBuiltinContext(pc);
      pc.SetWorldWindow({{0, 0}, {500, 100}});
      pc.SetDeviceRect(0, 0, 500, 100);
      pc.FitWindow();
      pc.PushDC(&dev);
      pc.SetCopyMode();
      DrawFigures(r.preview, pc, PvDrawOptions{});
      const auto polygons = dev.Of(tv::DevOp::Polygon);
      ASSERT_EQ(polygons.size(), 1u);
      EXPECT_FALSE(polygons[0].brush.null);
      // The mask compares only the lower 24 bits, the colour itself.
      EXPECT_EQ(polygons[0].brush.color, r.preview.colors[r.preview.fills[0].head.color] & 0xFFFFFFu);
      // Being the first recorded call puts the fill beneath everything drawn later; an outline or
      // line drawn before it would take this place.
      EXPECT_EQ(dev.calls.front().op, tv::DevOp::Polygon);
    }
    // The lines: inside the square, at 45 degrees, the program's pitch apart.
    std::vector<double> across;
    // The file has no LINE entities, so every line in the preview must come from the hatch
    // pattern.
    for (const PvLine& l : r.preview.lines) {
      EXPECT_TRUE(hatched.Holds(l.line.p1) && hatched.Holds(l.line.p2));
      const double dx = l.line.p2.x - l.line.p1.x, dy = l.line.p2.y - l.line.p1.y;
      EXPECT_NEAR(std::fabs(dx), std::fabs(dy), 1e-6);
      // The product is positive when the line rises to the right, whichever end comes first. This
      // rules out 135 degrees, which the check on equal lengths would let through.
      EXPECT_GT(dx * dy, 0);
      // The signed distance from the line y = x. It is the same for both ends of a 45-degree line,
      // so p1 is enough.
      across.push_back((l.line.p1.y - l.line.p1.x) * std::sqrt(0.5));
    }
    std::sort(across.begin(), across.end());
    // Between the corners (300, 0) and (200, 50) y - x runs from -300 to -150, about 106 units
    // across the lines; at a pitch of 5 that gives room for some 21 steps.
    ASSERT_GE(across.size(), 20u);
    for (std::size_t i = 1; i < across.size(); ++i) EXPECT_NEAR(across[i] - across[i - 1], pitch, 1e-6);
    // One line through the outline's first vertex, as the program lays them.
    bool throughFirst = false;
    // The first vertex is (200, 0), hence 0 - 200 in the same measure as across, about -141.4.
    for (double v : across) throughFirst = throughFirst || std::fabs(v - (0 - 200) * std::sqrt(0.5)) < 1e-6;
    EXPECT_TRUE(throughFirst);
  }
}

// A block's hatch whose outline is an elliptic edge, the block's base point
// away from the origin: the edge's axis is no point to move with the base.
TEST(PvDxfExchange, HatchesInBlocksKeepTheirShape) {
  // The base point and the ellipse's centre are both (100, 100), so inserting at (0, 0) must
  // centre the ellipse on the origin. The axis (20, 0) is relative to the centre; moved with the
  // base it would become (-80, -100). With the ratio 0.5 the right box is -20 to 20 by -10 to 10.
  const ExGroups block{{0, "BLOCK"}, {8, "0"}, {2, "E"}, {70, "0"}, {10, "100"}, {20, "100"},
                       {0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"},
                       {70, "1"},  {71, "0"}, {91, "1"}, {92, "1"}, {93, "1"}, {72, "3"},
                       {10, "100"}, {20, "100"}, {11, "20"}, {21, "0"}, {40, "0.5"}, {50, "0"},
                       {51, "360"}, {73, "1"}, {97, "0"}, {75, "0"}, {76, "1"}, {98, "0"},
                       {0, "ENDBLK"}, {8, "0"}};
  const ExGroups g = ExJoin({ExSection("BLOCKS", block),
                             ExSection("ENTITIES", {{0, "INSERT"}, {8, "0"}, {2, "E"}, {10, "0"},
                                                    {20, "0"}})});
  cw::test::TempFolder folder("pv-dxf-bh");
  int n = 0;
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    ExBoth r(folder.Path() / ("b" + std::to_string(n++) + ".dxf"), binary ? ExBinary(g) : ExText(g));
    ASSERT_EQ(r.result.error, 0);
    // The judge: the program's outline of the inserted hatch.
    ASSERT_EQ(r.program.m_Hatches.Count(), 1);
    const tagFIGHATCH& h = r.program.m_Hatches[0];
    // Least x, least y, greatest x, greatest y, started the wrong way round so that the first
    // point replaces all four.
    double want[4] = {1e300, 1e300, -1e300, -1e300};
    // m_HatchEdges is one list for the document; firstEdge and edgeCount pick out the part of this
    // hatch.
    for (int e = h.firstEdge; e < h.firstEdge + h.edgeCount; ++e) {
      const auto& el = r.program.m_HatchEdges[e];
      if (el.kind != 0) continue;
      want[0] = std::min(want[0], el.x);
      want[1] = std::min(want[1], el.y);
      want[2] = std::max(want[2], el.x);
      want[3] = std::max(want[3], el.y);
    }
    // Ties the program's outline to the expected figure before it serves as the measure for the
    // preview.
    EXPECT_NEAR(want[0], -20, 0.5);
    EXPECT_NEAR(want[3], 10, 0.5);
    ASSERT_EQ(r.preview.fills.size(), 1u);
    double got[4] = {1e300, 1e300, -1e300, -1e300};
    for (const tagBPOINT& q : r.preview.fills[0].points) {
      got[0] = std::min(got[0], q.x);
      got[1] = std::min(got[1], q.y);
      got[2] = std::max(got[2], q.x);
      got[3] = std::max(got[3], q.y);
    }
    // Half a unit of slack, because the curve is compared through the points laid on it, and the
    // two readers need not lay them at the same places.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 0.5) << i;
  }
}

}  // namespace pv_dxf_exchange
}  // namespace lm
