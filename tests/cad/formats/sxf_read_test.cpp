// The SXF reader: tables, sheet, sub-figure placements and the feature
// conversion, on the golden file and on small files made here; damaged
// files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cad/formats/sxf/sxf_codes.h"
#include "cad/formats/sxf/sxf_read.h"
#include "tests/cad/formats/sxf_nested_gen.h"
#include "cad/model/attr_tables.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/temp_dir.h"

namespace tv {
namespace {

std::string J(const char* utf8) { return cw::Utf8ToCp932(utf8); }

std::filesystem::path Data(const char* name) {
  return std::filesystem::path(CW_SOURCE_DIR) / "tests" / "cad" / "formats" / "data" / "sxf" / name;
}

// A file of the given instances (without their "#n = "), numbered 1, 2, ...
std::string Sfc(const std::vector<std::string>& instances) {
  std::string s =
      "ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('x'),'2;1');\r\n"
      "FILE_NAME('t.sfc','2026-01-01T00:00:00',('a'),('o'),'t3','SXF Ver3.1');\r\n"
      "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\nENDSEC;\r\nDATA;\r\n";
  int id = 1;
  for (const std::string& i : instances) s += "/*SXF\r\n#" + std::to_string(id++) + " = " + i + "\r\nSXF*/\r\n";
  return s + "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
}

// The tables every small file starts with: one layer, colour, line type,
// font.
std::vector<std::string> Tables() {
  return {"layer_feature(\\'L1\\','1')", "pre_defined_colour_feature(\\'red\\')",
          "pre_defined_font_feature(\\'continuous\\')", "text_font_feature(\\'Gothic\\')"};
}

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const char kSheet[] = "drawing_sheet_feature(\\'S\\','3','1','0','0')";

class SxfReadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.Create("sxfread")); }

  SxfReadResult ReadFile(const std::filesystem::path& p, CDrawDoc* doc) {
    doc->ResetForLoad();
    doc->ResetDocumentState(true);
    return ReadSxfInto(*doc, p, 1, options, hooks, limits);
  }
  SxfReadResult Read(const std::string& bytes, CDrawDoc* doc) {
    const auto p = dir_.Path() / "t.sfc";
    std::ofstream(p, std::ios::binary) << bytes;
    return ReadFile(p, doc);
  }
  static bool Logged(const SxfReadResult& r, const std::string& line) {
    for (const std::string& l : r.log)
      if (l.find(line) != std::string::npos) return true;
    return false;
  }

  SxfOptions options;
  SxfReadHooks hooks;
  SxfLimits limits;
  cw::TempDir dir_;
};

TEST(SxfHelpers, ArcAngles) {
  const struct {
    int dir;
    double s, e, start, sweep;
  } cases[] = {
      {1, 30, 300, 300, 90},   // clockwise
      {0, 30, 300, 30, 270},   // counter-clockwise
      {0, 300, 30, 300, 90},   // across 0
      {0, 0, 360, 0, 360},     // whole
      {1, -90, 90, 90, 180},
  };
  for (const auto& c : cases) {
    double s = 0, w = 0;
    SxfArcAngles(c.dir, c.s, c.e, &s, &w);
    EXPECT_NEAR(s, c.start, 1e-9) << c.s << " " << c.e;
    EXPECT_NEAR(w, c.sweep, 1e-9) << c.s << " " << c.e;
  }
}

TEST(SxfHelpers, AlignCodes) {
  const int horizontal[9] = {6, 7, 8, 3, 4, 5, 0, 1, 2};
  const int vertical[9] = {8, 5, 2, 7, 4, 1, 6, 3, 0};
  for (int b = 1; b <= 9; ++b) {
    EXPECT_EQ(SxfAlignCode(b, false), horizontal[b - 1]);
    EXPECT_EQ(SxfAlignCode(b, true), vertical[b - 1]);
  }
  EXPECT_EQ(SxfAlignCode(5, false), 4);
  EXPECT_EQ(SxfAlignCode(5, true), 4);
  EXPECT_EQ(SxfAlignCode(0, false), -1);
  EXPECT_EQ(SxfAlignCode(10, true), -1);
}

TEST(SxfHelpers, FaceNames) {
  const auto installed = [](const std::string& f) { return f == "Arial" || f == "Arial-1"; };
  const struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"Arial-1-2", "Arial"},
      {"Arial-1", "Arial-1"},
      {"Arial-1.5-2", "Arial"},
      {"Times-1", J("ＭＳ ゴシック")},
      {"Times", J("ＭＳ ゴシック")},
      {"Arial-x-2", J("ＭＳ ゴシック")},
  };
  for (const auto& c : cases) EXPECT_EQ(SxfFaceName(c.in, installed), c.out) << c.in;
  EXPECT_EQ(SxfFaceName("Times-1-2", {}), "Times");  // no check: every face counts as installed
}

TEST(SxfHelpers, PaperCodes) {
  tagBLINE a2{};
  PaperGetSize(20, &a2);
  const struct {
    int size, orientation, w, h, code;
  } cases[] = {
      {0, 1, 0, 0, 0},
      {3, 1, 0, 0, 3},
      {3, 0, 0, 0, 8},
      {4, 0, 0, 0, 9},
      {9, 1, static_cast<int>(a2.p2.x), static_cast<int>(a2.p2.y), 20},
      {9, 1, static_cast<int>(a2.p2.x) + 1, static_cast<int>(a2.p2.y), -1},
      {9, 1, 100, 100, -1},
  };
  for (const auto& c : cases) {
    SxfSheetRec s;
    s.size = c.size;
    s.orientation = c.orientation;
    s.width = c.w;
    s.height = c.h;
    EXPECT_EQ(SxfPaperCode(s), c.code) << c.size << " " << c.w;
  }
}

TEST(SxfHelpers, HatchKinds) {
  auto rec = [](int lines, std::vector<double> sx, std::vector<double> sy, std::vector<double> sp,
                std::vector<double> an) {
    SxfFillHatchRec r;
    r.lines = lines;
    for (int i = 0; i < lines; ++i) {
      r.startX[i] = sx[static_cast<std::size_t>(i)];
      r.startY[i] = sy[static_cast<std::size_t>(i)];
      r.spacing[i] = sp[static_cast<std::size_t>(i)];
      r.angle[i] = an[static_cast<std::size_t>(i)];
    }
    return r;
  };
  const struct {
    SxfFillHatchRec r;
    int kind;
    double distance, angle;
  } cases[] = {
      {rec(1, {0}, {0}, {2}, {90}), 1, 0, 0},
      {rec(1, {0}, {0}, {2}, {45}), 2, 0, 0},
      {rec(1, {0}, {0}, {2}, {30}), 0, 0, 30},
      {rec(2, {0, 0}, {0, 0}, {2, 4}, {30, 120}), 3, 4, 30},
      {rec(2, {0, 3}, {0, 0}, {2, 2}, {60, 60}), 7, 3, 15},
      {rec(2, {0, 3}, {0, 0}, {2, 2}, {10, 10}), 7, 3, 325},
      {rec(3, {0, 3, 6}, {0, 0, 0}, {2, 2, 2}, {60, 60, 60}), 6, 3, 15},
      {rec(3, {0, 3, 7}, {0, 0, 0}, {2, 2, 2}, {60, 60, 60}), -1, 0, 0},
      {rec(2, {0, 3}, {0, 0}, {2, 3}, {60, 60}), -1, 0, 0},
      {rec(4, {0, 1, 2, 3}, {0, 0, 0, 0}, {2, 2, 2, 2}, {0, 0, 0, 0}), -1, 0, 0},
  };
  for (const auto& c : cases) {
    double d = -1, a = -1;
    const int k = SxfHatchKind(c.r, &d, &a);
    EXPECT_EQ(k, c.kind) << c.r.lines << " " << c.r.angle[0];
    if (k >= 0) {
      EXPECT_NEAR(d, c.distance, 1e-9);
      EXPECT_NEAR(a, c.angle, 1e-9);
    }
  }
}

TEST_F(SxfReadTest, GoldenFile) {
  CDrawDoc doc;
  hooks.faceInstalled = [](const std::string& f) { return f != "Nowhere"; };
  const SxfReadResult r = ReadFile(Data("golden.sfc"), &doc);
  ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
  EXPECT_EQ(r.version, 3);
  // Layers and paper.
  EXPECT_EQ(doc.m_Layers[0].GetName(), J("表示レイヤ"));
  EXPECT_EQ(doc.m_Layers[1].shown, 0);
  EXPECT_EQ(doc.m_nPaper, 3);
  EXPECT_EQ(std::string(doc.GetSubfigAt(0)->name), J("図面１"));
  EXPECT_DOUBLE_EQ(doc.m_WidthMm[11], 0.3);
  // The clockwise arc 30 -> 300: start 300, sweep 90.
  bool arc = false;
  for (int i = 0; i < doc.m_Circles.Size(); ++i) {
    const tagBCIRC& c = doc.m_Circles[i].circ;
    if (std::fabs(c.r - 10) < 1e-9 && std::fabs(c.cx) < 1e-9 && c.sweep < 360) {
      EXPECT_NEAR(c.start, 300, 1e-9);
      EXPECT_NEAR(c.sweep, 90, 1e-9);
      arc = true;
    }
  }
  EXPECT_TRUE(arc);
  // 部品A placed with ratios 1 and 2: its circle became an ellipse of ratio
  // 2 and its angular dimension was skipped and logged; the nested uniform
  // placement and the sheet's own convert theirs.
  bool ellipse2 = false;
  for (int i = 0; i < doc.m_Ellipses.Size(); ++i)
    if (std::fabs(doc.m_Ellipses[i].ratio - 2) < 1e-9) ellipse2 = true;
  EXPECT_TRUE(ellipse2);
  EXPECT_TRUE(Logged(r, J("XY異縮尺のため角度寸法をスキップ")));
  EXPECT_EQ(doc.m_AngDims.Size(), 2);
  // Fills: solid, hatch kind 7 (distance 3, angle 45 - 45), the tile; the
  // "sxf_hatch_style_7_symbol" tile adds none.
  ASSERT_EQ(doc.m_Hatches.Size(), 3);
  EXPECT_EQ(doc.m_Hatches[0].pattern, HATCH_SOLID);
  EXPECT_EQ(doc.m_Hatches[1].pattern, 7);
  EXPECT_NEAR(doc.m_Hatches[1].param2, 3, 1e-9);
  EXPECT_NEAR(doc.m_Hatches[1].angle, 0, 1e-9);
  EXPECT_EQ(doc.m_Hatches[2].pattern, 4);
  // The solid's outline has the hole bridged in: outer 5 points... at least
  // the outer vertices plus the hole's arc and two bridge points each way.
  EXPECT_GT(doc.m_Hatches[0].edgeCount, 8);
  // Text: base point 5 gives alignment 4; the text keeps 表, ソ and the
  // backslash.
  ASSERT_GE(doc.m_Texts.Size(), 1);
  const tagFIGTEXT& t = doc.m_Texts[0];
  EXPECT_EQ(t.attr.text.view(), J("表ソ\\Ab"));
  EXPECT_EQ(TextAttrAlignCode(&t.attr), 4);
  // Groups: 部品A on the sheet, 内側 (its nested 部品A joins it).
  ASSERT_EQ(doc.m_Groups.Size(), 2);
  EXPECT_EQ(doc.m_Groups[0].name.view(), J("部品A"));
  EXPECT_EQ(doc.m_Groups[1].name.view(), J("内側"));
  // The summary comments hold the file name and the header texts.
  EXPECT_NE(doc.Summary()->GetComments().find(J("設計者")), std::string::npos);
  EXPECT_TRUE(doc.m_Dims.Size() == 3);
  EXPECT_EQ(doc.m_Leaders.Size(), 1);
  EXPECT_EQ(doc.m_Balloons.Size(), 1);
  EXPECT_GE(doc.m_Curves.Size(), 2);
  EXPECT_EQ(doc.m_Marks.Size(), 1);
}

TEST_F(SxfReadTest, FourHatchLinesBecomeGroupedLines) {
  CDrawDoc doc;
  const auto file = Sfc(With(Tables(), {
      "polyline_feature('1','1','1','1','5','(0,10,10,0,0)','(0,0,10,10,0)')",
      "composite_curve_org_feature('1','1','1','0')",
      "fill_area_style_hatching_feature('1','4','(1,1,1,1)','(1,1,1,1)','(1,1,1,1)',"
      "'(0,0,0,0)','(0.5,1,1.5,2)','(2,2,2,2)','(0,0,0,0)','6','0','()')",
      kSheet}));
  const SxfReadResult r = Read(file, &doc);
  ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
  EXPECT_EQ(doc.m_Hatches.Size(), 0);
  ASSERT_EQ(doc.m_Groups.Size(), 1);
  // Four families of horizontal lines 2 apart across a 10 x 10 square.
  EXPECT_GE(doc.m_Lines.Size(), 16);
  for (int i = 0; i < doc.m_Lines.Size(); ++i) {
    EXPECT_EQ(doc.m_Lines[i].head.link, 1);
    EXPECT_NEAR(doc.m_Lines[i].line.p1.y, doc.m_Lines[i].line.p2.y, 1e-9);
  }
  EXPECT_EQ(doc.m_Groups[0].memberKinds.size(), static_cast<std::size_t>(doc.m_Lines.Size()));
}

// Hatch lines numbered beyond what a double counts (a start point far off
// for its spacing) refuse the file with a message instead of never ending.
TEST_F(SxfReadTest, HatchLinesFarFromTheirStartRefuseTheFile) {
  for (const char* startY : {"1e20", "-1e293"}) {
    SCOPED_TRACE(startY);
    CDrawDoc doc;
    const auto file = Sfc(With(Tables(), {
        "polyline_feature('1','1','1','1','5','(0,10,10,0,0)','(0,0,10,10,0)')",
        "composite_curve_org_feature('1','1','1','0')",
        "fill_area_style_hatching_feature('1','4','(1,1,1,1)','(1,1,1,1)','(1,1,1,1)',"
        "'(0,0,0,0)','(" + std::string(startY) + ",1,1.5,2)','(2,2,2,2)','(0,0,0,0)','6','0','()')",
        kSheet}));
    const SxfReadResult r = Read(file, &doc);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.message.find(J("ハッチングの間隔が不正です")) == std::string::npos, false)
        << cw::Cp932ToUtf8(r.message);
  }
}

// A hatching that becomes lines keeps them inside the outline and out of
// its hole: every segment's midpoint lies in the square and outside the
// circle, every end on the square's sides or the circle.
TEST_F(SxfReadTest, HatchLinesStayInsideTheOutlineAndOutOfItsHole) {
  CDrawDoc doc;
  const auto file = Sfc(With(Tables(), {
      "polyline_feature('1','1','1','1','5','(0,20,20,0,0)','(0,0,20,20,0)')",
      "composite_curve_org_feature('1','1','1','0')",  // #6
      "arc_feature('1','1','1','1','10','10','5','0','0','360')",
      "composite_curve_org_feature('1','1','1','0')",  // #8
      "fill_area_style_hatching_feature('1','4','(1,1,1,1)','(1,1,1,1)','(1,1,1,1)',"
      "'(0,0,0,0)','(0,0.25,0.5,0.75)','(1,1,1,1)','(30,30,30,30)','6','1','(8)')",
      kSheet}));
  const SxfReadResult r = Read(file, &doc);
  ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
  ASSERT_GT(doc.m_Lines.Size(), 40);
  const auto onBoundary = [](const tagBPOINT& p) {
    const double d = std::hypot(p.x - 10, p.y - 10);
    const bool side = std::fabs(p.x) < 1e-6 || std::fabs(p.x - 20) < 1e-6 || std::fabs(p.y) < 1e-6 ||
                      std::fabs(p.y - 20) < 1e-6;
    return side || std::fabs(d - 5) < 0.01;
  };
  for (int i = 0; i < doc.m_Lines.Size(); ++i) {
    const tagBLINE& l = doc.m_Lines[i].line;
    const tagBPOINT m{(l.p1.x + l.p2.x) / 2, (l.p1.y + l.p2.y) / 2};
    EXPECT_TRUE(m.x > 0 && m.x < 20 && m.y > 0 && m.y < 20) << i;
    EXPECT_GT(std::hypot(m.x - 10, m.y - 10), 4.99) << i;
    EXPECT_TRUE(onBoundary(l.p1) && onBoundary(l.p2)) << i;
    EXPECT_NEAR(std::atan2(l.p2.y - l.p1.y, l.p2.x - l.p1.x) * 180 / M_PI, 30, 1e-6);
  }
}

TEST_F(SxfReadTest, MoreThan256LayersNameTheFirst256) {
  std::vector<std::string> inst;
  for (int i = 0; i < 257; ++i) inst.push_back("layer_feature(\\'N" + std::to_string(i) + "\\','1')");
  inst.push_back(kSheet);
  CDrawDoc doc;
  const SxfReadResult r = Read(Sfc(inst), &doc);
  ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
  EXPECT_EQ(doc.m_Layers[0].GetName(), "N0");
  EXPECT_EQ(doc.m_Layers[255].GetName(), "N255");
}

TEST_F(SxfReadTest, WriterLayerPrefixesGoBackToTheirGroups) {
  CDrawDoc doc;
  const auto file = Sfc({"layer_feature(\\'_2-1_Walls\\','1')", "layer_feature(\\'_F-F_Top\\','1')",
                         "pre_defined_colour_feature(\\'red\\')",
                         "pre_defined_font_feature(\\'continuous\\')",
                         "line_feature('2','1','1','1','0','0','1','1')", kSheet});
  const SxfReadResult r = Read(file, &doc);
  ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
  EXPECT_EQ(doc.m_Layers[2 * 16 + 1].GetName(), "Walls");
  EXPECT_EQ(doc.m_Layers[255].GetName(), "Top");
  ASSERT_EQ(doc.m_Lines.Size(), 1);
  EXPECT_EQ(doc.m_Lines[0].head.layer, 255);
}

// On a black background the drawing shows black as white (its own colour
// table holds the inverted entry); a read SXF drawing keeps that table, so
// its black lines stay visible.
TEST_F(SxfReadTest, TheDrawingsOwnFixedColoursStay) {
  DocSettings settings;
  settings.reverseColors = true;
  settings.backgroundColor = 0x000000;
  for (int i = 0; i < ATTR_FIXED_COLORS; ++i)
    settings.colorTable[static_cast<std::size_t>(i)] = kFixedPalette[static_cast<std::size_t>(i)];
  CDrawDoc doc;
  doc.SetSettings(&settings);
  const auto file = Sfc({"layer_feature(\\'L1\\','1')", "pre_defined_colour_feature(\\'black\\')",
                         "pre_defined_font_feature(\\'continuous\\')",
                         "line_feature('1','1','1','1','0','0','1','1')", kSheet});
  const SxfReadResult r = Read(file, &doc);
  ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
  ASSERT_EQ(doc.m_Lines.Size(), 1);
  EXPECT_EQ(doc.m_ColorTable[doc.m_Lines[0].head.color], 0xFFFFFFu);
  doc.SetSettings(nullptr);
}

// Features name pre-defined colours and line types by their fixed SXF
// numbers, whatever the tables list and in whatever order; user colours
// are 17, 18, ... and user line types 16, 17, ... in table order.  The
// table here lists cyan before red and "dotted" before "dashed", and not
// black or "continuous" at all.
TEST_F(SxfReadTest, FeaturesNameColoursAndLineTypesByTheirSxfNumbers) {
  const auto file = Sfc({"layer_feature(\\'L1\\','1')",
                         "pre_defined_colour_feature(\\'cyan\\')",
                         "pre_defined_colour_feature(\\'red\\')",
                         "user_defined_colour_feature('10','20','30')",
                         "user_defined_colour_feature('40','50','60')",
                         "pre_defined_font_feature(\\'dotted\\')",
                         "pre_defined_font_feature(\\'dashed\\')",
                         "user_defined_font_feature(\\'ud\\','2','(3,1.5)')",
                         "width_feature('0.13')",
                         // colour, line type
                         "line_feature('1','7','7','1','0','0','0','1')",
                         "line_feature('1','2','2','1','1','0','1','1')",
                         "line_feature('1','17','16','1','2','0','2','1')",
                         "line_feature('1','18','1','1','3','0','3','1')",
                         "line_feature('1','1','8','1','4','0','4','1')",
                         "line_feature('1','16','15','1','5','0','5','1')",
                         kSheet});
  CDrawDoc doc;
  const SxfReadResult r = Read(file, &doc);
  ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
  ASSERT_EQ(doc.m_Lines.Size(), 6);
  const struct {
    std::uint32_t rgb;
    int lineType;
  } want[] = {
      {sxf::Rgb(0, 255, 255), 1},                      // cyan, dotted
      {sxf::Rgb(255, 0, 0), 2},                        // red, dashed
      {sxf::Rgb(10, 20, 30), NearestLineType(doc, 3, 2)},  // user, user
      {sxf::Rgb(40, 50, 60), 0},                       // user, continuous
      {sxf::Rgb(0, 0, 0), 4},                          // black, chain
      {sxf::Rgb(153, 153, 153), 14},                   // dark grey, last line type
  };
  for (int i = 0; i < 6; ++i) {
    const tagFIGLINE& l = doc.m_Lines[i];
    ASSERT_NEAR(l.line.p1.x, i, 1e-9);
    EXPECT_EQ(g_ColorTable[l.head.color], want[i].rgb) << i;
    EXPECT_EQ(l.head.lineType, want[i].lineType) << i;
  }
  // A pre-defined name SXF does not have is logged; the table goes on.
  const auto odd = Sfc({"layer_feature(\\'L1\\','1')", "pre_defined_colour_feature(\\'mauve\\')",
                        "user_defined_colour_feature('10','20','30')",
                        "line_feature('1','17','1','1','0','0','0','1')", kSheet});
  CDrawDoc doc2;
  const SxfReadResult r2 = Read(odd, &doc2);
  ASSERT_EQ(r2.status, 0) << cw::Cp932ToUtf8(r2.message);
  EXPECT_TRUE(Logged(r2, "mauve"));
  ASSERT_EQ(doc2.m_Lines.Size(), 1);
  EXPECT_EQ(g_ColorTable[doc2.m_Lines[0].head.color], sxf::Rgb(10, 20, 30));
}

TEST_F(SxfReadTest, Placements) {
  // Two sub-figures named "P": a sheet placement expands the first; "Q"
  // places "P" nested, which expands both.  "G" (kind 3) placed twice makes
  // two groups.  "Self" places itself: logged, not followed.
  const std::vector<std::string> subfigs = {
      "line_feature('1','1','1','1','0','0','1','0')",
      "sfig_org_feature(\\'P\\','1')",
      "line_feature('1','1','1','1','0','0','2','0')",
      "sfig_org_feature(\\'P\\','1')",
      "sfig_locate_feature('0',\\'P\\','0','0','0','1','1')",
      "sfig_org_feature(\\'Q\\','1')",
      "circle_feature('1','1','1','1','0','0','1')",
      "sfig_org_feature(\\'G\\','3')",
      "point_marker_feature('1','1','0','0','1','0','1')",
      "sfig_locate_feature('0',\\'Self\\','0','0','0','1','1')",
      "sfig_org_feature(\\'Self\\','3')",
  };
  const auto run = [&](const std::vector<std::string>& placements) {
    auto doc = std::make_unique<CDrawDoc>();
    std::vector<std::string> sheet = placements;
    sheet.push_back(kSheet);
    const SxfReadResult r = Read(Sfc(With(With(Tables(), subfigs), sheet)), doc.get());
    EXPECT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
    return std::make_pair(std::move(doc), r);
  };
  {
    auto [doc, r] = run({"sfig_locate_feature('0',\\'P\\','10','0','0','1','1')"});
    ASSERT_EQ(doc->m_Lines.Size(), 1);
    EXPECT_NEAR(doc->m_Lines[0].line.p2.x, 11, 1e-9);
    EXPECT_EQ(doc->m_Subfigs.Size(), 2);
  }
  {
    auto [doc, r] = run({"sfig_locate_feature('0',\\'Q\\','10','0','0','1','1')"});
    EXPECT_EQ(doc->m_Lines.Size(), 2);
    EXPECT_EQ(doc->m_Subfigs.Size(), 4);  // Q and both P
  }
  {
    auto [doc, r] = run({"sfig_locate_feature('0',\\'G\\','0','0','0','1','1')",
                         "sfig_locate_feature('0',\\'G\\','5','0','0','1','1')"});
    EXPECT_EQ(doc->m_Groups.Size(), 2);
    ASSERT_EQ(doc->m_Circles.Size(), 2);
    EXPECT_EQ(doc->m_Circles[0].head.link, 1);
    EXPECT_EQ(doc->m_Circles[1].head.link, 2);
  }
  {
    auto [doc, r] = run({"sfig_locate_feature('0',\\'Self\\','0','0','0','1','1')",
                         "sfig_locate_feature('0',\\'Missing\\','0','0','0','1','1')"});
    EXPECT_EQ(doc->m_Marks.Size(), 1);
    EXPECT_TRUE(Logged(r, J("自身を配置")));
  }
  {
    // A ratio that differs in x and y is logged with the scales.
    auto [doc, r] = run({"sfig_locate_feature('0',\\'P\\','0','0','0','0.5','0.25')"});
    EXPECT_TRUE(Logged(r, J("部分図「P」はXY異縮尺(1:2, 1:4)のため縮尺を 1:2")));
    EXPECT_DOUBLE_EQ(doc->GetSubfigAt(1)->scale, 2);
  }
}

TEST_F(SxfReadTest, DepthAndEntityCaps) {
  // "A" places "B" places "A" ... through distinct names is a cycle; a
  // chain deeper than the cap is cut and logged.
  limits.maxDepth = 32;
  std::vector<std::string> inst = Tables();
  for (int i = 0; i < 40; ++i) {
    inst.push_back("line_feature('1','1','1','1','0','0','1','0')");
    inst.push_back("sfig_locate_feature('0',\\'S" + std::to_string(i + 1) + "\\','0','0','0','1','1')");
    inst.push_back("sfig_org_feature(\\'S" + std::to_string(i) + "\\','3')");
  }
  inst.push_back("sfig_locate_feature('0',\\'S0\\','0','0','0','1','1')");
  inst.push_back(kSheet);
  CDrawDoc doc;
  SxfReadResult r = Read(Sfc(inst), &doc);
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(Logged(r, J("入れ子が深すぎる")));
  EXPECT_LE(doc.m_Lines.Size(), 33);
  limits.maxEntities = 5;
  CDrawDoc doc2;
  r = Read(Sfc(inst), &doc2);
  EXPECT_TRUE(Logged(r, J("要素が多すぎる")));
  EXPECT_LE(doc2.m_Lines.Size(), 5);
}

// Sub-figures that each place the next level several times multiply past
// any drawing in a few kilobytes.  The work is bounded by the placements
// tried, refused ones (too deep) included: the file is refused with a
// message that says why, after at most the cap's placements, and the log
// stays within its line cap.
TEST_F(SxfReadTest, ExplodingNestedPlacementsAreRefused) {
  const struct {
    const char* what;
    int levels, fanout;
    bool lines;
  } cases[] = {
      {"40 levels placing 2 each, nothing to draw", 40, 2, false},
      {"22 levels placing 2 each, a line in each", 22, 2, true},
      {"12 levels placing 4 each", 12, 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = testgen::SxfNestedFile(c.levels, c.fanout, c.lines);
    EXPECT_LT(file.size(), 10000u);
    CDrawDoc doc;
    const SxfReadResult r = Read(file, &doc);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.message.find(J("部分図の配置が")), std::string::npos) << cw::Cp932ToUtf8(r.message);
    EXPECT_LE(r.placementsTried, limits.maxPlacements + 1);
    EXPECT_LE(r.log.size(), limits.maxLogLines + 1);
    EXPECT_LE(static_cast<std::size_t>(doc.m_Lines.Size()), limits.maxPlacements + 1);
  }
}

// Placements a cap refused leave the drawing open, with a message that
// says what was left out and how many; the log has each, up to its line
// cap and a line that counts the rest.
TEST_F(SxfReadTest, RefusedPlacementsAreCountedInTheMessage) {
  {
    // A chain deeper than the depth cap: one placement is refused.
    CDrawDoc doc;
    const SxfReadResult r = Read(testgen::SxfNestedFile(1040, 1, true), &doc);
    ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
    EXPECT_EQ(doc.m_Lines.Size(), 1000);  // N0 ... N999
    EXPECT_NE(r.leftOut.find(J("入れ子が 1000 段より深い部分図の配置 1 個")), std::string::npos)
        << cw::Cp932ToUtf8(r.leftOut);
  }
  {
    // Depth cap 1: "N0" is placed, its 20 placements of "N1" are refused.
    limits.maxDepth = 1;
    limits.maxLogLines = 5;
    CDrawDoc doc;
    const SxfReadResult r = Read(testgen::SxfNestedFile(2, 20, true), &doc);
    ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
    EXPECT_EQ(r.placementsTried, 21u);
    EXPECT_NE(r.leftOut.find(J("部分図の配置 20 個")), std::string::npos) << cw::Cp932ToUtf8(r.leftOut);
    ASSERT_EQ(r.log.size(), 6u);
    EXPECT_EQ(r.log.back(), J("ほか 15 行の警告を省略しました"));
  }
  {
    // The entity cap.
    limits = SxfLimits{};
    limits.maxEntities = 5;
    CDrawDoc doc;
    const SxfReadResult r = Read(testgen::SxfNestedFile(10, 1, true), &doc);
    ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
    EXPECT_NE(r.leftOut.find(J("要素が 5 個を超えた")), std::string::npos) << cw::Cp932ToUtf8(r.leftOut);
  }
  {
    // Nothing left out: no message.
    limits = SxfLimits{};
    CDrawDoc doc;
    const SxfReadResult r = Read(testgen::SxfNestedFile(3, 2, true), &doc);
    ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
    EXPECT_EQ(doc.m_Lines.Size(), 7);
    EXPECT_TRUE(r.leftOut.empty()) << cw::Cp932ToUtf8(r.leftOut);
  }
}

TEST_F(SxfReadTest, BadNumbersStopTheReadWithAMessage) {
  const char* bad[] = {
      "line_feature('0','1','1','1','0','0','1','1')",    // layer 0
      "line_feature('257','1','1','1','0','0','1','1')",  // layer 257
      "line_feature('1','300','1','1','0','0','1','1')",  // colour
      "line_feature('1','1','33','1','0','0','1','1')",   // line type
      "line_feature('1','1','1','17','0','0','1','1')",   // width
      "text_feature('1','1','9',\\'x\\','0','0','1','1','0','0','0','1','1')",  // font
      "text_feature('1','1','1',\\'x\\','0','0','1','1','0','0','0','10','1')",  // base point
      "point_marker_feature('1','1','0','0','8','0','1')",  // marker code
      "fill_area_style_colour_feature('1','1','7','0','()')",  // no such curve (library)
      "sfig_locate_feature('0',\\'Z\\','0','0','0','0','1')",  // ratio 0
  };
  for (const char* f : bad) {
    CDrawDoc doc;
    const SxfReadResult r = Read(
        Sfc(With(Tables(), {"line_feature('1','1','1','1','0','0','1','0')",
                            "sfig_org_feature(\\'Z\\','1')", f, kSheet})),
        &doc);
    EXPECT_NE(r.status, 0) << f;  // 1, or -1 where the library already refuses
    EXPECT_FALSE(r.message.empty()) << f;
  }
  // The library refuses a damaged file: status -1.
  CDrawDoc doc;
  const SxfReadResult r = Read("ISO-10303-21;\r\nHEADER;", &doc);
  EXPECT_EQ(r.status, -1);
  EXPECT_NE(r.message.find("SXFopen_part21"), std::string::npos);
}

TEST_F(SxfReadTest, TheLogOpensOnlyWithALineAndTheOption) {
  int opened = 0;
  hooks.openLog = [&](const std::filesystem::path& p) {
    ++opened;
    EXPECT_TRUE(std::filesystem::exists(p));
    EXPECT_EQ(p.filename(), "StepLog.txt");
  };
  const auto clean = Sfc(With(Tables(), {kSheet}));
  const auto warned = Sfc(With(Tables(), {"clothoid_feature('1')", kSheet}));
  const struct {
    const std::string* file;
    bool option;
    int opens;
  } cases[] = {{&clean, true, 0}, {&warned, false, 0}, {&warned, true, 1}};
  for (const auto& c : cases) {
    opened = 0;
    options.logFile = c.option;
    CDrawDoc doc;
    const SxfReadResult r = Read(*c.file, &doc);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(r.logPath.empty(), c.file == &clean);
  }
  options.logFile = false;
  CDrawDoc doc;
  EXPECT_TRUE(Logged(Read(warned, &doc), J("未対応要素 CLOTHOID")));
}

TEST_F(SxfReadTest, FreeSheetOfExactly2AIsPaper20) {
  tagBLINE a2{};
  PaperGetSize(20, &a2);
  const std::string w = std::to_string(static_cast<int>(a2.p2.x));
  const std::string h = std::to_string(static_cast<int>(a2.p2.y));
  CDrawDoc doc;
  ASSERT_EQ(Read(Sfc(With(Tables(), {"drawing_sheet_feature(\\'S\\','9','1','" + w + "','" + h + "')"})),
                 &doc).status,
            0);
  EXPECT_EQ(doc.m_nPaper, 20);
  CDrawDoc doc2;
  ASSERT_EQ(Read(Sfc(With(Tables(), {"drawing_sheet_feature(\\'S\\','9','1','500','300')"})), &doc2).status,
            0);
  EXPECT_EQ(doc2.m_nPaper, -1);
  EXPECT_DOUBLE_EQ(doc2.m_Native.paperFrame[2], 500);
}

// Randomly damaged copies of the golden file: each is read or stopped
// with a message, never a crash.
TEST_F(SxfReadTest, RandomDamageIsReadOrRefused) {
  std::ifstream in(Data("golden.sfc"), std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::mt19937 rng(4711);
  const char alphabet[] = "0123456789-.e'(),#";
  int stopped = 0;
  for (int round = 0; round < 200; ++round) {
    std::string s = good;
    for (int e = 0; e < 4; ++e) {
      const std::size_t at = rng() % s.size();
      if (rng() % 2) s[at] = alphabet[rng() % (sizeof alphabet - 1)];
      else s.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]);
    }
    CDrawDoc doc;
    const SxfReadResult r = Read(s, &doc);
    if (r.status != 0) {
      ++stopped;
      EXPECT_FALSE(r.message.empty());
    }
  }
  EXPECT_GT(stopped, 0);
}

}  // namespace
}  // namespace tv

// ---- our own tiles, the version text ------------------------------------------------------------

namespace tv {
namespace {

// Only the writer's own tiles are bricks: the same name with vectors that
// do not hold together, or another name, is not.
TEST(SxfBrickTiles, OnlyTheWritersOwnTiles) {
  SxfFillTilesRec own;
  std::strcpy(own.name, "sxf_hatch_style_7_symbol");
  own.x = 10, own.y = 0;
  own.vector1 = 4, own.angle1 = 90;  // two courses of 2
  own.vector2 = 5, own.angle2 = 0;  // bricks of 5
  own.scaleX = 5.0 / 200, own.scaleY = 2.0 / 100;
  own.angle = 0;
  SxfBrick b;
  ASSERT_TRUE(SxfBrickFromTiles(own, &b));
  EXPECT_EQ(b.pattern, 4);
  EXPECT_NEAR(b.pitch, 2, 1e-12);
  EXPECT_NEAR(b.length, 5, 1e-12);
  EXPECT_NEAR(b.x, 10, 1e-9);
  EXPECT_NEAR(b.y, -2, 1e-9);  // the writer moved it one course up
  SxfFillTilesRec upright = own;
  upright.angle = 90;
  ASSERT_TRUE(SxfBrickFromTiles(upright, &b));
  EXPECT_EQ(b.pattern, 5);
  EXPECT_NEAR(b.y, 0, 1e-9);
  // A ".p21" gives the first vector's direction as -270.
  SxfFillTilesRec turned = own;
  turned.angle1 = -270;
  EXPECT_TRUE(SxfBrickFromTiles(turned, &b));

  SxfFillTilesRec foreign = own;  // as another program writes the name
  foreign.vector1 = 1, foreign.angle1 = 0, foreign.vector2 = 1, foreign.angle2 = 90;
  foreign.scaleX = foreign.scaleY = 1;
  EXPECT_FALSE(SxfBrickFromTiles(foreign, &b));
  SxfFillTilesRec other = own;
  std::strcpy(other.name, "tile");
  EXPECT_FALSE(SxfBrickFromTiles(other, &b));
  SxfFillTilesRec skew = own;
  skew.angle = 45;
  EXPECT_FALSE(SxfBrickFromTiles(skew, &b));
  SxfFillTilesRec bad = own;
  bad.vector1 = std::nan("");
  EXPECT_FALSE(SxfBrickFromTiles(bad, &b));
}

TEST(SxfVersion, TheDigitAfterVer) {
  const std::pair<std::string, int> cases[] = {
      {"SXF Ver3.1 CW", 3}, {"SXF Ver2.0", 2}, {"Ver", 0}, {"", 0}, {"no version", 0},
      {"xVer4 and Ver2", 4},
  };
  for (const auto& [text, version] : cases) EXPECT_EQ(SxfVersionOf(text), version) << text;
}

}  // namespace
}  // namespace tv
