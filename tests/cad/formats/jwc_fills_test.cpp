// Fills written to JWC, which holds none: a solid fill keeps its outline as
// lines and arcs, read back by the independent JWC parser; a drawing read
// from Jw_cad keeps its solids' outlines when written as JWC.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/jwc/jwc_format.h"
#include "cad/formats/jww/jww_convert_open.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "common/geometry/paper.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/jww_read_util.h"
#include "tests/support/test_support.h"

namespace jwcfills_test {
namespace {

using tv::CDrawDoc;

// Paper millimetres per JWC unit on A3 (420 mm written 518 wide).
constexpr double kMmPerUnit = 420.0 / 518.0;

struct Seg {
  double x1, y1, x2, y2;
};
struct Arc {
  double cx, cy, r, start, end;  // degrees, as the file holds them
};
struct Parsed {
  std::vector<Seg> lines;
  std::vector<Arc> arcs;
  std::string error;
};

// The lines and circles of a JWC file as the independent parser reads
// them, back in paper millimetres.
Parsed ParseJwc(const std::filesystem::path& file) {
  Parsed p;
  int status = -1;
  const std::string out = cw::test::RunProgram(
      {CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/jwc_parse.py", "jwc", file.string()},
      &status);
  if (status != 0) {
    p.error = out;
    return p;
  }
  std::istringstream in(out);
  std::string row;
  while (std::getline(in, row)) {
    std::istringstream r(row);
    std::string word;
    r >> word;
    if (word == "line") {
      Seg s{};
      r >> s.x1 >> s.y1 >> s.x2 >> s.y2;
      p.lines.push_back({s.x1 * kMmPerUnit, s.y1 * kMmPerUnit, s.x2 * kMmPerUnit, s.y2 * kMmPerUnit});
    } else if (word == "circle") {
      Arc a{};
      int flat = 0;
      r >> a.cx >> a.cy >> a.r >> flat >> a.start >> a.end;
      p.arcs.push_back({a.cx * kMmPerUnit, a.cy * kMmPerUnit, a.r * kMmPerUnit, a.start, a.end});
    }
  }
  return p;
}

bool Near(double a, double b) { return std::fabs(a - b) < 0.01; }

// Whether the lines hold the segment (either way round).
bool HasSeg(const std::vector<Seg>& lines, const Seg& s) {
  for (const Seg& l : lines) {
    if (Near(l.x1, s.x1) && Near(l.y1, s.y1) && Near(l.x2, s.x2) && Near(l.y2, s.y2)) return true;
    if (Near(l.x1, s.x2) && Near(l.y1, s.y2) && Near(l.x2, s.x1) && Near(l.y2, s.y1)) return true;
  }
  return false;
}

void OnA3(CDrawDoc& doc) {
  doc.m_nPaper = 3;
  doc.m_Native.paperFrame[0] = doc.m_Native.paperFrame[1] = 0;
  doc.m_Native.paperFrame[2] = 420;
  doc.m_Native.paperFrame[3] = 297;
  doc.m_dCurScale = doc.m_dDisplayScale = 1;
  for (auto& g : doc.m_LayerGroups) g.scale = 1;
}

// A fill of the given outline elements (kind, point).
int AddFill(CDrawDoc& doc, const std::vector<std::pair<int, tagBPOINT>>& elements, int pattern) {
  const int first = doc.m_HatchEdges.Size();
  for (const auto& [kind, p] : elements) doc.AppendHatchEdgeAt(kind, 1, p.x, p.y);
  tagFIGHATCH h;
  FigInitHead(&h.head);
  h.head.state = 1;
  h.head.subfig = 0;
  h.head.layer = 2;
  h.pattern = static_cast<std::uint8_t>(pattern);
  h.param1 = 5;
  h.firstEdge = first;
  h.edgeCount = static_cast<int>(elements.size());
  return doc.AppendHatch(&h);
}

TEST(JwcFills, SolidFillsKeepTheirOutline) {
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  tv::jwc::JwcProgram program;
  CDrawDoc doc;
  OnA3(doc);
  // A quadrilateral and a triangle.
  tagBPOINT quad[5] = {{10, 10}, {110, 10}, {110, 60}, {10, 60}, {10, 10}};
  tagBPOINT tri[4] = {{200, 10}, {260, 10}, {230, 50}, {200, 10}};
  ASSERT_GE(doc.AppendSolidFillPolygon(quad, 5, nullptr), 0);
  ASSERT_GE(doc.AppendSolidFillPolygon(tri, 4, nullptr), 0);
  // A sector: centre, start of the arc, the arc about the centre, its end.
  ASSERT_GE(AddFill(doc,
                    {{HATCHEDGE_VERTEX, {300, 100}},
                     {HATCHEDGE_VERTEX, {340, 100}},
                     {HATCHEDGE_ARC_CCW, {300, 100}},
                     {HATCHEDGE_VERTEX, {300, 140}},
                     {HATCHEDGE_VERTEX, {300, 100}}},
                    HATCH_SOLID),
            0);
  // The same quarter drawn the other way round, from its end.
  ASSERT_GE(AddFill(doc,
                    {{HATCHEDGE_VERTEX, {300, 200}},
                     {HATCHEDGE_VERTEX, {300, 240}},
                     {HATCHEDGE_ARC_CW, {300, 200}},
                     {HATCHEDGE_VERTEX, {340, 200}}},
                    HATCH_SOLID),
            0);
  // A disc: one point on it and the arc all round.
  ASSERT_GE(AddFill(doc,
                    {{HATCHEDGE_VERTEX, {120, 200}},
                     {HATCHEDGE_ARC_CW, {100, 200}},
                     {HATCHEDGE_VERTEX, {120, 200}}},
                    HATCH_SOLID),
            0);
  // A line hatch gives its pattern lines (none without the program's
  // hatching), not its outline; a deleted solid gives nothing.
  ASSERT_GE(AddFill(doc,
                    {{HATCHEDGE_VERTEX, {10, 150}},
                     {HATCHEDGE_VERTEX, {50, 150}},
                     {HATCHEDGE_VERTEX, {50, 190}}},
                    1),
            0);
  tagBPOINT gone[4] = {{380, 250}, {400, 250}, {400, 270}, {380, 250}};
  const int deleted = doc.AppendSolidFillPolygon(gone, 4, nullptr);
  doc.m_Hatches[deleted].head.state = -1;

  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("jwcfill"));
  const std::filesystem::path path = dir.Path() / "fills.jwc";
  ASSERT_EQ(tv::jwc::WriteJwc(doc, path, program).status, 0);
  const Parsed p = ParseJwc(path);
  ASSERT_TRUE(p.error.empty()) << p.error;

  const Seg segs[] = {
      {10, 10, 110, 10},   {110, 10, 110, 60},  {110, 60, 10, 60},   {10, 60, 10, 10},
      {200, 10, 260, 10},  {260, 10, 230, 50},  {230, 50, 200, 10},
      {300, 100, 340, 100}, {300, 140, 300, 100},
      {300, 200, 300, 240}, {340, 200, 300, 200},
  };
  for (const Seg& s : segs)
    EXPECT_TRUE(HasSeg(p.lines, s)) << s.x1 << "," << s.y1 << " - " << s.x2 << "," << s.y2;
  EXPECT_EQ(p.lines.size(), std::size(segs));
  ASSERT_EQ(p.arcs.size(), 3u);
  // The sectors' quarter arcs (counter-clockwise from 0 to 90 degrees in
  // the file, however the outline ran) and the whole disc.
  for (int k = 0; k < 2; ++k) {
    const double cy = k == 0 ? 100 : 200;
    EXPECT_TRUE(Near(p.arcs[k].cx, 300) && Near(p.arcs[k].cy, cy) && Near(p.arcs[k].r, 40)) << k;
    EXPECT_NEAR(p.arcs[k].start, 0, 0.01) << k;
    EXPECT_NEAR(p.arcs[k].end, 90, 0.01) << k;
  }
  EXPECT_TRUE(Near(p.arcs[2].cx, 100) && Near(p.arcs[2].cy, 200) && Near(p.arcs[2].r, 20));
  EXPECT_NEAR(p.arcs[2].start, p.arcs[2].end, 0.01);  // a full circle
  // The drawing itself is as it was.
  EXPECT_EQ(doc.m_Lines.Size(), 0);
  EXPECT_EQ(doc.m_Hatches.Size(), 7);
}

// A Jw_cad drawing's solids written as JWC: the quadrilateral of the
// generated drawing comes out as its four sides.
TEST(JwcFills, SolidsOfAJwwDrawingReachJwc) {
  ASSERT_FALSE(jwwtest::CasesDir().empty());
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  CDrawDoc doc;
  tv::DocFileApp app;
  ASSERT_TRUE(tv::ReadJwwDocument(doc, jwwtest::Case("v600.jww"), app, tv::JwwProgram{}));
  int solids = 0;
  for (int i = 0; i < doc.m_Hatches.Size(); ++i)
    solids += doc.m_Hatches[i].head.state >= 0 && doc.m_Hatches[i].pattern == HATCH_SOLID;
  ASSERT_EQ(solids, 1);
  tv::jwc::JwcProgram program;
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("jwcfill"));
  const std::filesystem::path path = dir.Path() / "from-jww.jwc";
  ASSERT_EQ(tv::jwc::WriteJwc(doc, path, program).status, 0);
  const Parsed p = ParseJwc(path);
  ASSERT_TRUE(p.error.empty()) << p.error;
  // The solid's corners (0,0), (10,0), (10,10), (0,10) from the paper's
  // centre, in the file's units from the paper's lower left corner.
  tagBLINE paper{};
  PaperGetSize(doc.m_nPaper, &paper);
  const double w = paper.p2.x - paper.p1.x;
  const double k = 420.0 / w;  // A3 millimetres back to those of this paper
  const double cx = (paper.p1.x + paper.p2.x) / 2, cy = (paper.p1.y + paper.p2.y) / 2;
  std::vector<Seg> lines;
  for (const Seg& s : p.lines) lines.push_back({s.x1 / k, s.y1 / k, s.x2 / k, s.y2 / k});
  const Seg sides[] = {{cx, cy, cx + 10, cy},
                       {cx + 10, cy, cx + 10, cy + 10},
                       {cx + 10, cy + 10, cx, cy + 10},
                       {cx, cy + 10, cx, cy}};
  for (const Seg& s : sides) EXPECT_TRUE(HasSeg(lines, s)) << s.x1 << "," << s.y1;
}

}  // namespace
}  // namespace jwcfills_test
