// Orthographic DXF: view files and the assembly, read back from the text
// and judged by ezdxf.
#include "cad/formats/dxf/dxf_ortho.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cad/formats/dxf/dxf_options.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/formats/dxf/dxf_write_groups.h"
#include "cad/model/record_ops.h"
#include "tests/cad/formats/dxf_write_util.h"
#include "tests/support/test_support.h"

namespace {

using dxftest::Entity;
using dxftest::OfType;
using dxftest::Section;
using tv::OrthoSettings;
using tv::OrthoView;

// Builds small drawings in memory, sends them through the orthographic DXF writer and checks what
// comes out. The adding helpers return the index of the new figure, and a view names its figures
// by kind and that index. Most checks parse the writer's text held in a string. The last two tests
// write real files and let ezdxf and LibreCAD read them. Each drawing goes through MakeDrawing
// before figures are added.
int AddLine(tv::CDrawDoc& doc, double x1, double y1, double x2, double y2, int layer = 0) {
  tagBLINE l{{x1, y1}, {x2, y2}};
  const int i = doc.AppendLineGeom(&l, 0);
  doc.m_Lines.At(i).head.layer = static_cast<std::uint8_t>(layer);
  return i;
}
int AddCircle(tv::CDrawDoc& doc, double cx, double cy, double r) {
  tagBCIRC c{cx, cy, r, 0, 360};
  return doc.AppendCircleGeom(0, &c);
}
// Colour and layer are set after the append because the assembly sorts its points by them: with
// the default settings colour 5 marks a plan point and colour 6 an elevation point.
int AddMark(tv::CDrawDoc& doc, double x, double y, int layer, int color, int kind) {
  tagBPOINT p{x, y};
  const int i = doc.AppendMarkGeom(&p, 0);
  tagFIGMARK& m = doc.m_Marks.At(i);
  m.head.layer = static_cast<std::uint8_t>(layer);
  m.head.color = static_cast<std::uint8_t>(color);
  m.kind = static_cast<std::uint8_t>(kind);
  return i;
}

// Runs the section writer with a sink that appends to a string, so no file is needed. Mode 1 is
// called with a view, mode 2 (the assembly) with null.
std::string Sections(tv::CDrawDoc& doc, int mode, const OrthoSettings& s, const OrthoView* v) {
  std::string out;
  tv::DxfOptions o;
  {
    tv::DxfGroupWriter g([&out](const char* d, std::size_t n) {
      out.append(d, n);
      return true;
    }, false, 4);
    EXPECT_TRUE(tv::WriteOrthoSections(doc, mode, g, o, s, v));
    // The end group is added here, after the sections, to make the text a complete DXF stream.
    g.Str(0, "EOF");
    // Flushed before the string is returned, so that nothing still held by the writer is lost to
    // the checks.
    g.Flush();
  }
  return out;
}

// Whether the HEADER section holds a 30 group.
bool HeaderHas30(const std::string& text) {
  bool in = false;
  for (const auto& g : dxftest::SplitGroups(text)) {
    if (g.first == 2 && g.second == "HEADER") in = true;
    // The search ends with the header's own ENDSEC; otherwise a z coordinate in a later section
    // would count as one of the header.
    if (g.first == 0 && g.second == "ENDSEC" && in) return false;
    if (in && g.first == 30) return true;
  }
  return false;
}

// One entity with the code is enough for true, so only a false result speaks for the whole list.
bool HasCode(const std::vector<Entity>& es, int code) {
  for (const Entity& e : es)
    if (e.Count(code)) return true;
  return false;
}

TEST(OrthoDxf, FileNamesAndMirroring) {
  EXPECT_EQ(tv::OrthoViewFileName("/d/plan.tvd", tv::kOrthoLeft), "/d/plan_L.dxf");
  EXPECT_EQ(tv::OrthoViewFileName("/d/plan.tvd", tv::kOrthoPlan), "/d/plan_P.dxf");
  const tagBPOINT ref{10, 5};
  // The point is taken relative to the reference: (15, 8) less (10, 5) is (5, 3). The left and
  // back views then negate x to -5, while the right view keeps 5.
  const tagBPOINT q = tv::OrthoViewPoint({15, 8}, ref, tv::kOrthoLeft);
  EXPECT_DOUBLE_EQ(q.x, -5);
  EXPECT_DOUBLE_EQ(q.y, 3);
  EXPECT_DOUBLE_EQ(tv::OrthoViewPoint({15, 8}, ref, tv::kOrthoRight).x, 5);
  EXPECT_DOUBLE_EQ(tv::OrthoViewPoint({15, 8}, ref, tv::kOrthoBack).x, -5);
}

TEST(OrthoDxf, CircleChordCounts) {
  struct Case {
    double r;
    std::size_t lines;
  } cases[] = {{10, 12}, {100, 62}, {0.5, 12}, {1000, 628}};
  // At a chord length of 10 the circumference is divided and cut to a whole number, with 12 as the
  // least: radius 100 gives 628.3 / 10, so 62 chords, and radius 10 gives 6, raised to 12.
  for (const Case& c : cases) {
    const auto pts = tv::OrthoArcPoints({0, 0, c.r, 0, 360}, 10);
    EXPECT_EQ(pts.size() - 1, c.lines) << c.r;
    // There is one point more than chords, and the last one closes the circle at 360 degrees,
    // where x equals the radius.
    EXPECT_NEAR(pts.back().x, c.r, 1e-9);
  }
  // A vanishing unit is bounded; nothing finite comes from a broken arc.
  EXPECT_EQ(tv::OrthoArcPoints({0, 0, 1, 0, 360}, 1e-300).size(), 100001u);
  EXPECT_TRUE(tv::OrthoArcPoints({0, 0, NAN, 0, 360}, 1).empty());
}

TEST(OrthoDxf, ViewFileLinesInTheViewPlane) {
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc);
  // 909.09 wide: limits 1000 with 5 % at each end.
  const int wide = AddLine(doc, 0, 0, 1000.0 / 1.1, 0);
  // Both circles lie between x = 90 and x = 500, inside the span of the wide line, so the line
  // alone sets the drawing's width.
  const int small = AddCircle(doc, 100, 50, 10);
  const int big = AddCircle(doc, 400, 200, 100);
  OrthoView v;
  v.figures = {{FIG_LINE, wide}, {FIG_CIRCLE, small}, {FIG_CIRCLE, big}};
  struct Case {
    int plane, target;
    bool z;
  } cases[] = {{tv::kOrthoPlan, 1, false}, {tv::kOrthoFront, 1, true}, {tv::kOrthoLeft, 0, true}};
  for (const Case& c : cases) {
    OrthoSettings s;
    s.target = c.target;
    v.plane = c.plane;
    const std::string text = Sections(doc, 1, s, &v);
    const auto lines = OfType(Section(text, "ENTITIES"), "LINE");
    // The wide line stays one LINE; the circles become 12 and 62 chords, the counts found above
    // for a chord length of 10. The total of 75 must not change with the plane.
    EXPECT_EQ(lines.size(), 1u + 12u + 62u) << c.plane;
    EXPECT_EQ(HasCode(lines, 30), c.z) << c.plane;
    EXPECT_EQ(HeaderHas30(text), c.z) << c.plane;
    const auto tables = Section(text, "TABLES");
    // Target 0 gets neither a VPORT nor a STYLE entry, and its lines carry no colour group 62;
    // target 1 has all three.
    EXPECT_EQ(OfType(tables, "VPORT").empty(), c.target == 0) << c.plane;
    EXPECT_EQ(OfType(tables, "STYLE").empty(), c.target == 0) << c.plane;
    EXPECT_EQ(HasCode(lines, 62), c.target == 1) << c.plane;
    if (c.plane == tv::kOrthoLeft) {
      // SketchUp, left view: (20, 30) only, x mirrored.
      EXPECT_FALSE(HasCode(lines, 10));
      // The end of the wide line, x = 909.09, is mirrored to -909.09 and stands in group 21,
      // because this view puts the drawing's x on the file's y axis.
      EXPECT_NEAR(lines[0].Num(21), -1000.0 / 1.1, 1e-3);
    }
    if (c.plane == tv::kOrthoFront) {
      // The front view stands in the x-z plane, so y is constant; it is compared as text, which
      // must be a plain 0.
      EXPECT_EQ(lines[0].Get(20), "0");
    }
  }
}

TEST(OrthoDxf, AssemblyStandsElevationsOnReferenceLines) {
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc);
  const OrthoSettings s;  // plan colour 5, marker 0, reference line type 1, elevation colour 6
  // Layer 0: the plan, flat.
  AddLine(doc, 0, 0, 100, 0, 0);
  // Layer 1: an elevation 30 high drawn elsewhere, tied to the plan line
  // x = 0 .. 100 on y = 0 by a reference line running up along x = 0.
  AddLine(doc, 500, 500, 500, 530, 1);
  const int ref = AddLine(doc, 0, 0, 0, 100, 1);
  doc.m_Lines.At(ref).head.color = 5;
  // Colour and line type together match the reference line of the settings, so this line serves to
  // place the elevation and is not drawn itself.
  doc.m_Lines.At(ref).head.lineType = 1;
  AddMark(doc, 500, 500, 1, 6, 0);  // elevation point
  AddMark(doc, 0, 0, 1, 5, 0);  // plan point
  // Layer 2: only an elevation marker: left out.
  AddLine(doc, 0, 0, 5, 5, 2);
  AddMark(doc, 0, 0, 2, 6, 0);

  const auto layers = tv::OrthoAssemblyLayers(doc, s);
  // State 1 is a flat layer without points, 3 an elevation with both its points, and 2 a layer
  // that has an elevation point but no plan point to stand on.
  EXPECT_EQ(layers[0].state, 1);
  EXPECT_EQ(layers[1].state, 3);
  EXPECT_EQ(layers[2].state, 2);
  const std::string text = Sections(doc, 2, s, nullptr);
  const auto lines = OfType(Section(text, "ENTITIES"), "LINE");
  ASSERT_EQ(lines.size(), 2u);  // the plan line and the stood-up one; no reference line
  EXPECT_EQ(lines[0].Count(30), 0);
  const Entity& up = lines[1];
  // The elevation point (500, 500) is carried to the plan point (0, 0). The line from (500, 500)
  // to (500, 530) therefore starts at the origin, and its 30 units of drawn height become z = 30.
  EXPECT_NEAR(up.Num(10), 0, 1e-9);
  EXPECT_NEAR(up.Num(20), 0, 1e-9);
  EXPECT_NEAR(up.Num(30), 0, 1e-9);
  EXPECT_NEAR(up.Num(31), 30, 1e-9);
}

TEST(OrthoDxf, EzdxfReadsTheFiles) {
  cw::test::TempFolder dir{"tv-ortho"};
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc);
  const int a = AddLine(doc, 0, 0, 100, 0);
  const int c = AddCircle(doc, 50, 50, 20);
  OrthoView v;
  v.plane = tv::kOrthoRight;
  v.figures = {{FIG_LINE, a}, {FIG_CIRCLE, c}};
  OrthoSettings s;
  s.target = 1;
  const auto view = dir.Path() / "v_R.dxf";
  const auto plan = dir.Path() / "v_P.dxf";
  const auto all = dir.Path() / "all.dxf";
  ASSERT_TRUE(tv::WriteOrthoViewFile(doc, view, v, s));
  // The same view object is written again with only the plane changed, so both files hold the same
  // figures and their line counts can be compared.
  v.plane = tv::kOrthoPlan;
  ASSERT_TRUE(tv::WriteOrthoViewFile(doc, plan, v, s));
  ASSERT_TRUE(tv::WriteOrthoAssemblyFile(doc, all, s));
  // Prints the number of lines and the largest sum of end heights for each file, in argument
  // order. A file without lines makes max() raise, which shows as a non-zero exit status.
  const char* script =
      "import sys, ezdxf\n"
      "for f in sys.argv[1:]:\n"
      "    d = ezdxf.readfile(f)\n"
      "    ls = list(d.modelspace().query('LINE'))\n"
      "    zs = max(abs(l.dxf.start.z) + abs(l.dxf.end.z) for l in ls)\n"
      "    print(len(ls), round(zs, 3))\n";
  int status = -1;
  const std::string out = cw::test::RunProgram(
      {CW_PYTHON, "-c", script, view.string(), plan.string(), all.string()}, &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream in(out);
  int n1, n2, n3;
  double z1, z2, z3;
  in >> n1 >> z1 >> n2 >> z2 >> n3 >> z3;
  EXPECT_EQ(n1, n2);
  // One line and at least 12 chords are expected, so a count above 4 shows that the circle was
  // written too.
  EXPECT_GT(n1, 4);
  EXPECT_GT(z1, 0);  // the right view stands up
  EXPECT_EQ(z2, 0);
  EXPECT_GT(n3, 4);
  // The assembly is flat because its figures lie on a layer without elevation or plan points.
  EXPECT_EQ(z3, 0);
}

// LibreCAD prints the plan file as a page with the drawing on it.
TEST(OrthoDxf, LibreCadPrintsThePlanFile) {
  if (!std::filesystem::exists("/usr/bin/librecad") || !std::filesystem::exists("/usr/bin/pdftoppm"))
    GTEST_SKIP() << "librecad or pdftoppm is not installed";
  cw::test::TempFolder dir{"tv-ortho-lc"};
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc);
  // White, which DXF writes as 7: black on paper.  (The standard pen, a
  // light grey, is written as the light grey that reads back as it.)
  doc.m_nCurColor = 3;
  OrthoView v;
  v.plane = tv::kOrthoPlan;
  // A braced list is evaluated from left to right, so the figures are added in the order written
  // and each index is paired with its kind.
  v.figures = {{FIG_LINE, AddLine(doc, 0, 0, 100, 0)}, {FIG_LINE, AddLine(doc, 0, 0, 0, 60)},
               {FIG_CIRCLE, AddCircle(doc, 50, 30, 20)}};
  OrthoSettings s;
  s.target = 1;
  const auto plan = dir.Path() / "plan_P.dxf";
  ASSERT_TRUE(tv::WriteOrthoViewFile(doc, plan, v, s));
  std::string why;
  // This asks only for enough ink on the page, not for its position; the text in why explains a
  // failure.
  EXPECT_GT(dxftest::LibreCadDarkPixels(plan, dir.Path(), &why), 50) << why;
}

}  // namespace
