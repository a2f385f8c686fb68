// DXF files as other exporters write them by default, read end to end:
// CP932 names and texts under a "ANSI_1252" header, header extents that
// are not set, HATCH entities.  ezdxf writes the files (dxf_gen.py) and
// judges what the writer makes of the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cad/formats/dxf/dxf_groups.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/model/line_view.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "tests/cad/formats/dxf_read_util.h"
#include "tests/support/test_support.h"

namespace {

using dxftest::Groups;

std::string DxfExpJp(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// A drawing read with the program's default settings, message boxes
// collected.
struct DxfExpRead {
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope{&reports};
  tv::CDrawDoc doc;
  tv::DxfProgram program;
  tv::DxfReadResult result;

  explicit DxfExpRead(const std::filesystem::path& file) { result = tv::ReadDxf(doc, file, program); }

  std::vector<std::string> LayerNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < tv::DOC_LAYERS; ++i) names.push_back(doc.m_Layers[i].GetName());
    return names;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (int i = 0; i < doc.m_Texts.Count(); ++i)
      if (doc.m_Texts[i].attr.text) texts.push_back(doc.m_Texts[i].attr.text.str());
    return texts;
  }
  bool HasLayer(const std::string& name) const {
    const auto names = LayerNames();
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  bool HasText(const std::string& text) const {
    const auto texts = Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
};

// ---- CP932 under a 1252 header -------------------------------------------------------------------

TEST(DxfExporterCodePage, Cp932TextIsToldFromWesternText) {
  const std::string metal = "M\xE9tal";          // é then t: E9 74 is also a CP932 pair
  const std::string fuer = "f\xFCr";             // FC 72 likewise
  const std::string quote = "it\x92s";           // 1252 apostrophe before a letter
  const struct {
    const char* what;
    std::vector<std::string> values;
    bool cp932;
  } cases[] = {
      {"dimension text", {DxfExpJp("寸法 1200")}, true},
      {"layer name", {DxfExpJp("_1-A_壁")}, true},
      {"katakana", {DxfExpJp("ドア")}, true},
      {"accented small letter before a letter", {metal}, false},
      {"German", {fuer, "Gr\xF6\xDF" "e"}, false},
      {"accent at the end of a word", {"caf\xE9 au lait"}, false},
      {"apostrophe", {quote}, false},
      {"half-width kana alone", {DxfExpJp("ｶﾅ")}, false},
      {"ASCII", {"WALL", "A-01"}, false},
      {"UTF-8 values are UTF-8 anyway", {"壁"}, false},
      {"Japanese file with a Western word", {DxfExpJp("寸法"), DxfExpJp("壁の高さ"), metal}, true},
      {"Western file with one stray pair", {metal, fuer, "\x90\xA1"}, false},
      {"a byte CP932 has no text for", {DxfExpJp("寸法"), "\xF6\xDF"}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string_view> views(c.values.begin(), c.values.end());
    EXPECT_EQ(tv::DxfValuesLookCp932(views.data(), views.size()), c.cp932) << c.what;
  }
}

TEST(DxfExporterCodePage, A1252HeaderOverCp932ValuesReadsCp932TextAndBinary) {
  const Groups header{{0, "SECTION"}, {2, "HEADER"},    {9, "$ACADVER"}, {1, "AC1015"},
                      {9, "$DWGCODEPAGE"}, {3, "ANSI_1252"}, {0, "ENDSEC"}};
  const struct {
    const char* what;
    std::string layer, text;
    std::string layerRead, textRead;
  } cases[] = {
      {"Japanese", DxfExpJp("_1-A_壁"), DxfExpJp("寸法 1200"), DxfExpJp("_1-A_壁"), DxfExpJp("寸法 1200")},
      {"Western", "M\xE9tal", "f\xFCr 12", tv::DxfValueToCp932("M\xE9tal", 1),
       tv::DxfValueToCp932("f\xFCr 12", 1)},
  };
  for (const auto& c : cases) {
    const Groups body = dxftest::Join(
        {header, dxftest::Section("ENTITIES", {{0, "TEXT"}, {8, c.layer}, {10, "0"}, {20, "0"},
                                               {40, "3"}, {1, c.text}}),
         dxftest::Eof()});
    for (int mode : {0, 1, 2}) {
      dxftest::Reader r(mode == 0 ? dxftest::Text(body) : dxftest::Binary(body, mode));
      r.Run();
      ASSERT_EQ(r.doc.m_Texts.Count(), 1) << c.what << " " << mode;
      EXPECT_EQ(r.doc.m_Texts[0].attr.text.view(), c.textRead) << c.what << " " << mode;
      EXPECT_EQ(r.options.layerMap[0].name, c.layerRead) << c.what << " " << mode;
    }
  }
}

// ezdxf's default header with its CP932 output: the names and texts come
// in as written, and a DXF written from the drawing gives ezdxf the same
// layer name back.
TEST(DxfExporterCodePage, EzdxfCp932UnderItsDefaultHeaderRoundTrips) {
  const auto& dir = dxftest::CasesDir();
  if (dir.empty()) GTEST_SKIP() << "ezdxf generator not available";
  cw::test::TempFolder out("dxf-exp");
  for (const char* name : {"jp_as_1252.dxf", "jp_as_1252_r12.dxf"}) {
    DxfExpRead r(dir / name);
    ASSERT_EQ(r.result.error, 0) << name;
    EXPECT_TRUE(r.HasLayer(DxfExpJp("_1-A_壁"))) << name;
    EXPECT_TRUE(r.HasText(DxfExpJp("寸法 1200"))) << name;
    tv::DxfOptions options;
    options.outName = 1;
    const auto written = out.Path() / (std::string("back_") + name);
    ASSERT_TRUE(tv::WriteDxfFile(r.doc, written, tv::DxfWriteParams{}, options, tv::DxfWriteHooks{}));
    const auto facts = dxftest::Facts(written);
    std::string layers;
    for (const std::string& f : facts)
      if (f.rfind("layer ", 0) == 0) layers += f + "\n";
    EXPECT_NE(layers.find("layer _1-A_壁 "), std::string::npos) << name << "\n" << layers;
  }
  // Real 1252 stays 1252: é and ö have no CP932 character.
  DxfExpRead w(dir / "western_1252.dxf");
  ASSERT_EQ(w.result.error, 0);
  EXPECT_TRUE(w.HasLayer(tv::DxfValueToCp932("M\xE9tal", 1)));
  EXPECT_TRUE(w.HasText(tv::DxfValueToCp932("f\xFCr Gr\xF6\xDF" "e 12", 1)));
}

// ---- header extents that are not set -----------------------------------------------------------

// ezdxf leaves $EXTMIN at 1e20: the paper is fitted to the entities, the
// drawing centred on it, at the file's $DIMSCALE.
TEST(DxfExporterExtents, UnsetHeaderExtentsFitThePaperToTheEntities) {
  const auto& dir = dxftest::CasesDir();
  if (dir.empty()) GTEST_SKIP() << "ezdxf generator not available";
  const struct {
    const char* name;
    int paper;
    double scale;
  } cases[] = {{"no_extents.dxf", 4, 100.0}, {"no_extents_small.dxf", 3, 1.0}};
  for (const auto& c : cases) {
    DxfExpRead r(dir / c.name);
    ASSERT_EQ(r.result.error, 0) << c.name;
    EXPECT_EQ(r.doc.m_nPaper, c.paper) << c.name;
    EXPECT_EQ(r.doc.m_dCurScale, c.scale) << c.name;
    tagBLINE paper{};
    PaperGetSize(c.paper, &paper);
    const double* f = r.doc.m_Native.paperFrame;
    EXPECT_EQ(f[0], 0) << c.name;
    EXPECT_EQ(f[1], 0) << c.name;
    EXPECT_EQ(f[2], paper.p2.x) << c.name;
    EXPECT_EQ(f[3], paper.p2.y) << c.name;
    // Everything lies on the paper, centred.
    // The lines: the free ones and the polylines' segments.
    const tv::DocLines lines(r.doc);
    ASSERT_GT(lines.Total(), 0) << c.name;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    lines.ForEach([&](const tv::LineView& l) {
      if (l.head.state < 0) return;
      for (const tagBPOINT& p : {l.line.p1, l.line.p2}) {
        lo[0] = std::min(lo[0], p.x);
        lo[1] = std::min(lo[1], p.y);
        hi[0] = std::max(hi[0], p.x);
        hi[1] = std::max(hi[1], p.y);
      }
    });
    EXPECT_GE(lo[0], 0) << c.name;
    EXPECT_GE(lo[1], 0) << c.name;
    EXPECT_LE(hi[0], paper.p2.x) << c.name;
    EXPECT_LE(hi[1], paper.p2.y) << c.name;
    EXPECT_NEAR((lo[0] + hi[0]) / 2, paper.p2.x / 2, 1e-6) << c.name;
    EXPECT_NEAR((lo[1] + hi[1]) / 2, paper.p2.y / 2, 1e-6) << c.name;
    EXPECT_TRUE(r.reports.entries.empty()) << c.name;
  }
}

TEST(DxfExporterExtents, HeaderExtentsAreUsableOnlyWhenSet) {
  const struct {
    double min[2], max[2];
    bool usable;
  } cases[] = {
      {{0, 0}, {400, 250}, true},
      {{-5000, -3000}, {15000, 9000}, true},
      {{1e20, 1e20}, {-1e20, -1e20}, false},   // ezdxf's "not set"
      {{-1e20, -1e20}, {1e20, 1e20}, false},
      {{0, 0}, {0, 0}, false},
      {{0, 0}, {400, 0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tv::DxfExtentsUsable(c.min, c.max), c.usable) << c.min[0] << " " << c.max[0];
}

// ---- HATCH ----------------------------------------------------------------------------------------

// The area a hatch's outline encloses: its loops (split where an element
// is hidden) flattened, arcs in steps of a quarter degree; the largest
// loop less the others.
double DxfExpHatchArea(const tv::CDrawDoc& doc, const tagFIGHATCH& h) {
  std::vector<std::vector<tagHATCHEDGE>> loops(1);
  for (int i = h.firstEdge; i < h.firstEdge + h.edgeCount; ++i) {
    loops.back().push_back(doc.m_HatchEdges[i]);
    if (doc.m_HatchEdges[i].edge == 0) loops.emplace_back();
  }
  std::vector<double> areas;
  for (const auto& el : loops) {
    std::vector<tagBPOINT> pts;
    for (std::size_t i = 0; i < el.size(); ++i) {
      if (el[i].kind == HATCHEDGE_VERTEX) {
        pts.push_back({el[i].x, el[i].y});
        continue;
      }
      if (pts.empty() || i + 1 >= el.size()) continue;
      const tagBPOINT a = pts.back(), b{el[i + 1].x, el[i + 1].y}, c{el[i].x, el[i].y};
      const double r = std::hypot(a.x - c.x, a.y - c.y);
      const double s = std::atan2(a.y - c.y, a.x - c.x);
      double sweep = std::atan2(b.y - c.y, b.x - c.x) - s;
      const double turn = 2 * 3.14159265358979323846;
      if (el[i].kind == HATCHEDGE_ARC_CCW) {
        while (sweep <= 1e-12) sweep += turn;
      } else {
        while (sweep >= -1e-12) sweep -= turn;
      }
      const int n = static_cast<int>(std::fabs(sweep) * 720);
      for (int k = 1; k < n; ++k)
        pts.push_back({c.x + r * std::cos(s + sweep * k / n), c.y + r * std::sin(s + sweep * k / n)});
    }
    double area = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const tagBPOINT& p = pts[i];
      const tagBPOINT& q = pts[(i + 1) % pts.size()];
      area += p.x * q.y - q.x * p.y;
    }
    areas.push_back(std::fabs(area) / 2);
  }
  std::sort(areas.rbegin(), areas.rend());
  double area = areas.empty() ? 0 : areas[0];
  for (std::size_t i = 1; i < areas.size(); ++i) area -= areas[i];
  return area;
}

// ezdxf's hatches, text and binary: solid fills (a hole, arc edges, bulges,
// one inside a turned and scaled insertion) enclose the area ezdxf finds;
// the line patterns become the program's parallel lines and grid; the
// dashed pattern is counted and told when the open ends.
TEST(DxfExporterHatch, HatchesBecomeTheProgramsHatchesOrAreTold) {
  const auto& dir = dxftest::CasesDir();
  if (dir.empty()) GTEST_SKIP() << "ezdxf generator not available";
  for (const char* name : {"hatches.dxf", "hatches_bin.dxf"}) {
    cw::CollectingReporter reports;
    cw::ScopedErrorReporter scope(&reports);
    tv::CDrawDoc doc;
    tv::DxfProgram program;
    program.options.autoPaper = 0;  // drawing units as the file's
    const tv::DxfReadResult r = tv::ReadDxf(doc, dir / name, program);
    ASSERT_EQ(r.error, 0) << name;
    std::vector<std::pair<std::string, double>> judged;
    for (const std::string& line : dxftest::Facts(dir / name)) {
      std::istringstream in(line);
      std::string word, kind, areaWord;
      double area = 0;
      if (in >> word >> kind >> areaWord >> area && word == "hatch") judged.emplace_back(kind, area);
    }
    ASSERT_EQ(judged.size(), 7u) << name;
    // Every hatch is read or told: six made, one not.
    ASSERT_EQ(doc.m_Hatches.Count(), 6) << name << ", not read " << r.hatchesSkipped;
    EXPECT_EQ(r.hatchesSkipped, 1) << name;
    ASSERT_EQ(reports.entries.size(), 1u) << name;
    EXPECT_NE(reports.entries[0].message.find("1 個のハッチング"), std::string::npos)
        << reports.entries[0].message;
    int made = 0;
    for (const auto& [kind, area] : judged) {
      if (kind == "ANSI33") continue;
      const tagFIGHATCH& h = doc.m_Hatches[made++];
      EXPECT_NEAR(DxfExpHatchArea(doc, h), area, 1e-3 * area) << name << " " << kind;
      if (kind == "SOLID") {
        EXPECT_EQ(h.pattern, HATCH_SOLID) << name;
      } else if (kind == "ANSI31") {
        EXPECT_EQ(h.pattern, 0) << name;
        EXPECT_NEAR(h.angle, 45, 1e-9) << name;
        EXPECT_NEAR(h.param1, 3.175 * 2, 1e-6) << name;
      } else {
        EXPECT_EQ(h.pattern, 3) << name << " " << kind;
        EXPECT_NEAR(h.angle, 30, 1e-9) << name;
        EXPECT_NEAR(h.param1, 4, 1e-6) << name;
        EXPECT_NEAR(h.param2, 2, 1e-6) << name;
      }
    }
    // The first fill keeps its layer; the one of the block lies where the
    // insertion put it.
    EXPECT_EQ(doc.m_Layers[doc.m_Hatches[0].head.layer].GetName(), "FILL") << name;
    const tagFIGHATCH& inserted = doc.m_Hatches[5];
    const tagHATCHEDGE& e0 = doc.m_HatchEdges[inserted.firstEdge];
    EXPECT_NEAR(e0.x, 200, 1e-9) << name;
    EXPECT_NEAR(e0.y, 0, 1e-9) << name;
    const tagHATCHEDGE& e2 = doc.m_HatchEdges[inserted.firstEdge + 2];
    EXPECT_NEAR(e2.x, 198, 1e-9) << name;
    EXPECT_NEAR(e2.y, 4, 1e-9) << name;
  }
}

// Hand-made boundaries: a clockwise arc edge, a downward extrusion, a
// spline edge, and boundaries that cannot be read (counted, never lost
// silently).
TEST(DxfExporterHatch, BoundaryPathsOfEveryKind) {
  auto hatch = [](const Groups& tail) {
    Groups g{{0, "HATCH"}, {8, "0"}, {10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}};
    g.insert(g.end(), tail.begin(), tail.end());
    return g;
  };
  const struct {
    const char* what;
    Groups groups;
    int made;
    double area;
  } cases[] = {
      {"a quarter disc, its arc clockwise",
       hatch({{91, "1"}, {92, "0"}, {93, "3"},
              {72, "1"}, {10, "0"}, {20, "0"}, {11, "0"}, {21, "10"},
              {72, "2"}, {10, "0"}, {20, "0"}, {40, "10"}, {50, "270"}, {51, "360"}, {73, "0"},
              {72, "1"}, {10, "10"}, {20, "0"}, {11, "0"}, {21, "0"}, {97, "0"}}),
       1, 3.14159265358979 * 25},
      {"seen from below",
       hatch({{91, "1"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, "3"}, {10, "0"}, {20, "0"},
              {10, "4"}, {20, "0"}, {10, "4"}, {20, "3"}, {97, "0"}, {210, "0"}, {220, "0"},
              {230, "-1"}}),
       1, 6},
      {"an elliptic half",
       hatch({{91, "1"}, {92, "0"}, {93, "2"},
              {72, "3"}, {10, "0"}, {20, "0"}, {11, "4"}, {21, "0"}, {40, "0.5"}, {50, "0"},
              {51, "180"}, {73, "1"},
              {72, "1"}, {10, "-4"}, {20, "0"}, {11, "4"}, {21, "0"}, {97, "0"}}),
       1, 3.14159265358979 * 4},
      {"a spline through fit points",
       hatch({{91, "1"}, {92, "0"}, {93, "2"},
              {72, "4"}, {94, "3"}, {73, "0"}, {74, "0"}, {95, "0"}, {96, "0"}, {97, "3"},
              {11, "0"}, {21, "0"}, {11, "5"}, {21, "5"}, {11, "10"}, {21, "0"},
              {72, "1"}, {10, "10"}, {20, "0"}, {11, "0"}, {21, "0"}, {97, "0"}}),
       1, 25},
      {"a square hole",
       hatch({{91, "2"}, {92, "3"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, "0"}, {20, "0"},
              {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}, {10, "0"}, {20, "10"}, {97, "0"},
              {92, "2"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, "4"}, {20, "4"}, {10, "6"},
              {20, "4"}, {10, "6"}, {20, "6"}, {10, "4"}, {20, "6"}, {97, "0"}, {75, "0"}}),
       1, 96},
      {"islands ignored (style 2)",
       hatch({{91, "2"}, {92, "2"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, "4"}, {20, "4"},
              {10, "6"}, {20, "4"}, {10, "6"}, {20, "6"}, {10, "4"}, {20, "6"}, {97, "0"},
              {92, "3"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, "0"}, {20, "0"},
              {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}, {10, "0"}, {20, "10"}, {97, "0"},
              {75, "2"}}),
       1, 100},
      {"a bulge too small to bend",
       hatch({{91, "1"}, {92, "2"}, {72, "1"}, {73, "1"}, {93, "3"}, {10, "0"}, {20, "0"},
              {42, "1e-300"}, {10, "4"}, {20, "0"}, {42, "0"}, {10, "4"}, {20, "3"}, {42, "0"}}),
       1, 6},
      {"counts beyond the groups",
       hatch({{91, "1"}, {92, "0"}, {93, "1"}, {72, "4"}, {94, "3"}, {95, "1000000"},
              {96, "4"}, {40, "0"}}),
       0, 0},
      {"a count too large", hatch({{91, "2000000000"}, {92, "2"}, {93, "3"}}), 0, 0},
      {"no paths", hatch({{91, "0"}}), 0, 0},
      {"an edge of an unknown type", hatch({{91, "1"}, {92, "0"}, {93, "1"}, {72, "9"}}), 0, 0},
      {"two points", hatch({{91, "1"}, {92, "2"}, {93, "2"}, {10, "0"}, {20, "0"}, {10, "1"},
                            {20, "1"}}),
       0, 0},
  };
  for (const auto& c : cases) {
    for (bool inBlock : {false, true}) {
      Groups entities = c.groups;
      Groups blocks;
      if (inBlock) {
        blocks = {{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"}};
        blocks.insert(blocks.end(), c.groups.begin(), c.groups.end());
        blocks.push_back({0, "ENDBLK"});
        entities = {{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}};
      }
      dxftest::Reader r(dxftest::Text(dxftest::Join(
          {dxftest::Section("BLOCKS", blocks), dxftest::Section("ENTITIES", entities),
           dxftest::Eof()})));
      r.options.autoPaper = 0;
      r.Run();
      ASSERT_EQ(r.doc.m_Hatches.Count(), c.made) << c.what << " " << inBlock;
      EXPECT_EQ(r.ctx.hatchesSkipped, 1 - c.made) << c.what << " " << inBlock;
      EXPECT_EQ(r.Count(39), 0) << c.what << " " << inBlock;
      if (c.made) {
        EXPECT_NEAR(DxfExpHatchArea(r.doc, r.doc.m_Hatches[0]), c.area, 0.02 * c.area)
            << c.what << " " << inBlock;
      }
    }
  }
}

}  // namespace

// ---- what the reader passes over ------------------------------------------------------------------

namespace {

// A plan as a CAD program writes it (dxf_gen.py left_out): model space
// with a block insertion, two insertions of a block the file does not
// define and a MESH, a title block in paper space beside its viewport.
// The program shows paper space in a second instance and passes the rest
// over without a box; the log keeps what was passed over, and an open
// through the automation (which has no second instance) is told all of it.
TEST(DxfExporterLeftOut, PaperSpaceUndefinedBlocksAndMeshAreCountedAndTold) {
  const auto& dir = dxftest::CasesDir();
  if (dir.empty()) GTEST_SKIP() << "ezdxf generator not available";
  const char* const told[] = {"ペーパー空間にあるため、3 個の図形を読み込みませんでした。",
                              "定義のない複合図形を挿入しているため、2 個の挿入を読み込みませんでした。",
                              "変換できない種類の図形のため、MESH 1 個を読み込みませんでした。"};
  for (const char* name : {"left_out.dxf", "left_out_bin.dxf"}) {
    for (const bool automation : {false, true}) {
      SCOPED_TRACE(std::string(name) + (automation ? " through the automation" : ""));
      cw::CollectingReporter reports;
      cw::ScopedErrorReporter scope(&reports);
      tv::CDrawDoc doc;
      tv::DxfProgram program;
      program.options.autoPaper = 0;
      program.automation = automation;
      const tv::DxfReadResult r = tv::ReadDxf(doc, dir / name, program);
      ASSERT_EQ(r.error, 0);
      // Model space is read whole: two lines and the door's.
      EXPECT_EQ(doc.m_Lines.Count(), 3);
      EXPECT_TRUE(r.otherSpaceSkipped);
      EXPECT_EQ(r.otherSpaceLeftOut, 3);
      EXPECT_EQ(r.insertsUndefined, 2);
      ASSERT_EQ(r.kindsLeftOut.size(), 1u);
      EXPECT_EQ(r.kindsLeftOut[0].first, "MESH");
      EXPECT_EQ(r.kindsLeftOut[0].second, 1);
      const std::string log = dxftest::ReadFile(r.logPath);  // written as UTF-8
      for (int k = automation ? 0 : 1; k < 3; ++k) EXPECT_NE(log.find(told[k]), std::string::npos) << log;
      if (!automation) {
        // The second instance shows paper space: not told as lost here.
        EXPECT_EQ(log.find("ペーパー空間"), std::string::npos) << log;
        EXPECT_TRUE(reports.entries.empty());
        continue;
      }
      ASSERT_EQ(reports.entries.size(), 1u);
      for (const char* t : told)
        EXPECT_NE(reports.entries[0].message.find(t), std::string::npos) << reports.entries[0].message;
    }
  }
  // A file without any of these says nothing.
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  tv::CDrawDoc doc;
  tv::DxfProgram program;
  program.automation = true;
  const tv::DxfReadResult r = tv::ReadDxf(doc, dir / "r2000.dxf", program);
  ASSERT_EQ(r.error, 0);
  EXPECT_EQ(r.otherSpaceLeftOut + r.insertsUndefined, 0);
  EXPECT_TRUE(r.kindsLeftOut.empty());
  EXPECT_TRUE(reports.entries.empty());
}

}  // namespace
