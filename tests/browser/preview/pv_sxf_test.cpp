// SXF files written through the SXF library's writing calls, previewed.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "browser/preview/pv_load.h"
#include "browser/preview/pv_readers.h"
#include "cad/formats/sxf/sxf_lib.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/sxf_nested_gen.h"

namespace lm {
namespace {

class PvSxf : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.Create("pvsxf")); }
  // Writes a file: tables, the sub-figures body() writes, then the sheet
  // and its features from sheet().
  std::filesystem::path Write(const char* name, int size, int orientation, int w, int h,
                              const std::function<void()>& subfigs,
                              const std::function<void()>& sheet) {
    const auto path = dir.Path() / name;
    char a[tv::SXF_HEADER_SIZE] = "author", o[tv::SXF_HEADER_SIZE] = "org",
         t3[tv::SXF_HEADER_SIZE] = "text3", t4[tv::SXF_HEADER_SIZE] = {};
    EXPECT_GE(tv::SXFopen_part21(path.c_str(), 1, 0.001, 0.001, 0.0, 2, 1, a, o, t3, t4), 0);
    for (int i = 1; i <= 6; ++i) {
      tv::SxfLayerRec l;
      std::snprintf(l.name, sizeof l.name, "L%d", i);
      tv::SxfWriteTable(1, tv::SXF_TABLE_LAYER, &l);
    }
    subfigs();
    tv::SxfSheetRec s;
    std::strcpy(s.name, "sheet");
    s.size = size;
    s.orientation = orientation;
    s.width = w;
    s.height = h;
    EXPECT_GE(tv::SxfWriteAssemblyName(1, tv::SXF_ASM_SHEET, &s), 0);
    sheet();
    EXPECT_GE(tv::SXFclose_part21(), 0);
    return path;
  }
  static void Line(double x1, double y1, double x2, double y2, int layer = 1) {
    tv::SxfLineRec l;
    l.a.layer = layer;
    l.x1 = x1;
    l.y1 = y1;
    l.x2 = x2;
    l.y2 = y2;
    EXPECT_GE(tv::SxfWriteNextFeature(1, "LINE", &l), 0);
  }
  cw::TempDir dir;
};

TEST_F(PvSxf, PaperSizes) {
  struct Case {
    int size, orientation, w, h, paper;
    double x2, y2;
  } cases[] = {{3, 1, 0, 0, 3, 0, 0}, {3, 0, 0, 0, 8, 0, 0}, {9, 1, 500, 300, -1, 500, 300}};
  for (const auto& c : cases) {
    const auto p = Write("p.sfc", c.size, c.orientation, c.w, c.h, [] {},
                         [] { Line(0, 0, 10, 10); });
    PvDoc doc;
    ReadSxfPreview(doc, p, true);
    EXPECT_FALSE(doc.useShellImage);
    EXPECT_EQ(doc.paper, c.paper);
    tagBLINE want{{0, 0}, {c.x2, c.y2}};
    if (c.paper >= 0) PaperGetSize(c.paper, &want);
    EXPECT_EQ(doc.extent.p2.x, want.p2.x);
    EXPECT_EQ(doc.extent.p2.y, want.p2.y);
    EXPECT_EQ(doc.lines.size(), 1u);
    EXPECT_EQ(doc.info3, "author@org");
  }
}

TEST_F(PvSxf, PlacedPartialDrawings) {
  const auto p = Write(
      "s.sfc", 3, 1, 0, 0,
      [] {
        tv::SxfSubfigRec s;
        std::strcpy(s.name, "S");
        s.kind = 1;
        EXPECT_GE(tv::SxfWriteAssemblyName(1, tv::SXF_ASM_SUBFIG, &s), 0);
        tv::SxfCircleRec c;
        c.radius = 5;
        EXPECT_GE(tv::SxfWriteNextFeature(1, "CIRCLE", &c), 0);
        Line(0, 0, 1, 0, 2);
        tv::SxfTextRec t;
        t.layer = 3;
        std::strcpy(t.text, "ab");
        t.height = 2;
        t.width = 2;
        EXPECT_GE(tv::SxfWriteNextFeature(1, "TEXT", &t), 0);
      },
      [] {
        tv::SxfSfigLocateRec l;
        l.layer = 5;
        std::strcpy(l.name, "S");
        l.x = 100;
        l.y = 100;
        l.ratioX = 2;
        l.ratioY = 1;
        EXPECT_GE(tv::SxfWriteNextFeature(1, "SFIG_LOCATE", &l), 0);
      });
  PvDoc doc;
  ReadSxfPreview(doc, p, true);
  ASSERT_FALSE(doc.useShellImage);
  EXPECT_TRUE(doc.circs.empty());
  ASSERT_EQ(doc.polys.size(), 1u);  // the circle under x scale 2
  ASSERT_EQ(doc.lines.size(), 1u);
  EXPECT_EQ(doc.lines[0].head.layer, 4);  // the placement's layer code 5
  EXPECT_NEAR(doc.lines[0].line.p1.x, 100, 1e-9);
  EXPECT_NEAR(doc.lines[0].line.p2.x, 102, 1e-9);
  ASSERT_EQ(doc.texts.size(), 1u);
  EXPECT_EQ(doc.texts[0].head.layer, 2);  // texts keep their own layer
}

TEST_F(PvSxf, SixtyFifthFormatTakesTheNearest) {
  const auto p = Write("t.sfc", 3, 1, 0, 0, [] {}, [] {
    for (int i = 0; i < 65; ++i) {
      tv::SxfTextRec t;
      std::strcpy(t.text, "ab");
      t.height = 1 + i;
      t.width = 2;
      EXPECT_GE(tv::SxfWriteNextFeature(1, "TEXT", &t), 0);
    }
  });
  PvDoc doc;
  ReadSxfPreview(doc, p, true);
  ASSERT_EQ(doc.texts.size(), 65u);
  EXPECT_EQ(doc.textFmts.size(), 64u);
  EXPECT_EQ(doc.textFmts[doc.texts[64].head.style].height, 64);
}

TEST_F(PvSxf, FileNameOverThreeLines) {
  const auto one = dir.Path() / "one.sfc";
  const auto three = dir.Path() / "three.sfc";
  {
    std::ofstream f(one);
    f << "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('x'),'2;1');\n"
         "FILE_NAME('a.sfc','2026-12-15',('me'),('org'),'X_Ver3.1','sys','');\nENDSEC;\n";
  }
  {
    std::ofstream f(three);
    f << "ISO-10303-21;\nHEADER;\nFILE_NAME('a.sfc',\n   '2026-12-15',('me'),\n"
         "   ('org'),'X_Ver3.1','sys','');\nENDSEC;\n";
  }
  for (const auto& p : {one, three}) {
    std::string who, system;
    EXPECT_EQ(PvSxfFileInfo(p, &who, &system), "3.1");
    EXPECT_EQ(who, "me@org");
    EXPECT_EQ(system, "sys");
  }
}

TEST_F(PvSxf, AP202GraphsArePreviewedThroughTheirOwnCalls) {
  const auto golden =
      std::filesystem::path(CW_SOURCE_DIR) / "tests" / "cad" / "formats" / "data" / "sxf" / "golden.p21";
  PvDoc doc;
  ReadSxfPreview(doc, golden, false);
  ASSERT_FALSE(doc.useShellImage);
  EXPECT_EQ(doc.info2, "Tevara7 1.0");
  // The sheet's line and the line of the placed sub-figure.
  ASSERT_EQ(doc.lines.size(), 2u);
  EXPECT_EQ(doc.texts.size(), 1u);
  std::string who, system;
  PvSxfFileInfo(golden, &who, &system);
  EXPECT_EQ(who, cw::Utf8ToCp932("設計者") + "@CW");
  EXPECT_EQ(system, "SXF Ver3.1 CW");
  // The same file through the plain calls is no drawing.
  PvDoc plain;
  ReadSxfPreview(plain, golden, true);
  EXPECT_TRUE(plain.useShellImage);
}

// Everything a preview draws, as text: the heads and the coordinates of
// each line, polyline, arc, text and fill in order.
std::string PvSxfDrawnText(const PvDoc& doc) {
  std::string out;
  char buf[160];
  auto head = [&](const char* kind, const PvHead& h) {
    std::snprintf(buf, sizeof buf, "%s %d %d %d:", kind, h.layer, h.style, h.color);
    out += buf;
  };
  auto pt = [&](const tagBPOINT& p) {
    std::snprintf(buf, sizeof buf, " %.9g,%.9g", p.x, p.y);
    out += buf;
  };
  for (const PvLine& l : doc.lines) {
    head("L", l.head);
    pt(l.line.p1);
    pt(l.line.p2);
    out += '\n';
  }
  for (const auto* list : {&doc.polys, &doc.fills})
    for (const PvPoly& p : *list) {
      head(list == &doc.polys ? "P" : "F", p.head);
      for (const tagBPOINT& q : p.points) pt(q);
      out += '\n';
    }
  for (const PvCirc& c : doc.circs) {
    head("C", c.head);
    std::snprintf(buf, sizeof buf, " %.9g %.9g %.9g %.9g %.9g\n", c.arc.cx, c.arc.cy, c.arc.r,
                  c.arc.start, c.arc.sweep);
    out += buf;
  }
  for (const PvText& t : doc.texts) {
    head("T", t.head);
    pt(t.pos);
    std::snprintf(buf, sizeof buf, " %.9g %d %d %.9g ", t.angle, t.hAlign, t.vAlign,
                  t.lineSpacing);
    out += buf + t.text + '\n';
  }
  return out;
}

// The golden file holds every feature kind (dimensions, labels and balloons
// with their terminators and texts, sub-figures placed): its preview stays
// as it is, to the last digit.
TEST_F(PvSxf, EveryFeatureKindDrawsAsBefore) {
  const auto golden =
      std::filesystem::path(CW_SOURCE_DIR) / "tests" / "cad" / "formats" / "data" / "sxf" / "golden.sfc";
  PvDoc doc;
  ReadSxfPreview(doc, golden, true);
  ASSERT_FALSE(doc.useShellImage);
  const std::string drawn = PvSxfDrawnText(doc);
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : drawn) hash = (hash ^ c) * 1099511628211ull;
  EXPECT_EQ(drawn.size(), 2652u) << drawn;
  EXPECT_EQ(hash, 6919478258671617169ull) << drawn;
}

// Features name pre-defined colours and line types by their fixed SXF
// numbers whatever the tables list, in whatever order; user colours are
// 17, 18, ... and user line types 16, 17, ... in table order.  Every
// table's last record counts too.
TEST_F(PvSxf, ColoursAndLineTypesByTheirSxfNumbers) {
  const auto tables = [] {
    for (const char* name : {"cyan", "red"}) {
      tv::SxfColourRec c;
      std::strcpy(c.name, name);
      EXPECT_GE(tv::SxfWriteTable(1, tv::SXF_TABLE_COLOUR, &c), 0);
    }
    for (int k = 0; k < 2; ++k) {
      tv::SxfUserColourRec u;
      u.red = 10 + 30 * k;
      u.green = 20 + 30 * k;
      u.blue = 30 + 30 * k;
      EXPECT_GE(tv::SxfWriteTable(1, tv::SXF_TABLE_USER_COLOUR, &u), 0);
    }
    for (const char* name : {"dotted", "dashed"}) {
      tv::SxfLineTypeRec l;
      std::strcpy(l.name, name);
      EXPECT_GE(tv::SxfWriteTable(1, tv::SXF_TABLE_LINETYPE, &l), 0);
    }
    tv::SxfUserLineTypeRec ul;
    std::strcpy(ul.name, "ud");
    ul.segments = 2;
    ul.pitch[0] = 3;
    ul.pitch[1] = 1.5;
    EXPECT_GE(tv::SxfWriteTable(1, tv::SXF_TABLE_USER_LINETYPE, &ul), 0);
  };
  const struct {
    int colour, lineType;
    ColorRef rgb;  // as the preview stores it: red in the low byte
    int style;  // -1: a two-length dash pattern
  } cases[] = {
      {7, 7, 0xFFFF00, 1},   // cyan, dotted
      {2, 2, 0x0000FF, 2},   // red, dashed
      {17, 16, 0x1E140A, -1},  // the first user colour and line type
      {18, 1, 0x3C3228, 0},  // the second user colour, continuous
      {16, 1, 0x999999, 0},  // dark grey, continuous (not listed)
  };
  const auto p = Write("attrs.sfc", 3, 1, 0, 0, tables, [&] {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      tv::SxfLineRec l;
      l.a.colour = cases[i].colour;
      l.a.lineType = cases[i].lineType;
      l.x1 = l.x2 = static_cast<double>(i);
      l.y2 = 1;
      EXPECT_GE(tv::SxfWriteNextFeature(1, "LINE", &l), 0);
    }
  });
  PvDoc doc;
  ReadSxfPreview(doc, p, true);
  ASSERT_FALSE(doc.useShellImage);
  ASSERT_EQ(doc.lines.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const PvLine& l = doc.lines[i];
    EXPECT_EQ(l.head.color, cases[i].colour - 1) << i;
    EXPECT_EQ(doc.colors[l.head.color], cases[i].rgb) << i;
    if (cases[i].style >= 0) {
      EXPECT_EQ(l.head.style, cases[i].style) << i;
    } else {
      EXPECT_EQ(PvBuiltinLineType(l.head.style).count, 2) << i;
    }
  }
}

// Sub-figures that each place the next level several times multiply past
// any drawing in a few kilobytes: past a cap on the placements tried the
// file is no preview.  Nesting that stays under it is drawn.
TEST_F(PvSxf, ExplodingNestedPlacementsShowTheIcon) {
  const struct {
    const char* what;
    int levels, fanout;
    bool icon;
    std::size_t lines;
  } cases[] = {
      {"12 levels placing 4 each", 12, 4, true, 0},
      {"40 levels placing 2 each, cut at depth 16", 40, 2, false, 65535},
      {"3 levels placing 2 each", 3, 2, false, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto p = dir.Path() / "n.sfc";
    std::ofstream(p, std::ios::binary) << tv::testgen::SxfNestedFile(c.levels, c.fanout, true);
    PvDoc doc;
    ReadSxfPreview(doc, p, true);
    EXPECT_EQ(doc.useShellImage, c.icon);
    if (!c.icon) {
      EXPECT_EQ(doc.lines.size(), c.lines);
    }
  }
}

TEST_F(PvSxf, UnreadableFileShowsTheIcon) {
  {
    std::ofstream f(dir.Path() / "bad.sfc");
    f << "not an sxf file";
  }
  const PvDoc doc = LoadPreview(dir.Path() / "bad.sfc");
  EXPECT_EQ(doc.content, PvContent::Icon);
}

}  // namespace
}  // namespace lm
