// The DXF writer's sections and entities, read back from its text output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cad/formats/dxf/dxf_write_groups.h"
#include "cad/formats/dxf/dxf_write_names.h"
#include "cad/model/record_ops.h"
#include "platform/cp932.h"
#include "tests/cad/formats/dxf_write_util.h"

namespace {

using dxftest::Entity;
using dxftest::OfType;
using dxftest::Section;

// The line takes the layer, colour and width current in doc, so a test sets m_nCurLayer,
// m_nCurColor or m_nCurWidth before the call.
int AddLine(tv::CDrawDoc& doc, double x1, double y1, double x2, double y2) {
  tagBLINE l{{x1, y1}, {x2, y2}};
  return doc.AppendLineGeom(&l, 0);
}

// Nothing here marks the polyline as closed. A caller closes it by repeating the first point at
// the end of pts.
int AddPolyline(tv::CDrawDoc& doc, std::vector<tagBPOINT> pts) {
  tagFIGPOLY p;
  FigInitPolyline(&p);
  doc.FillFigHead(&p.head);
  p.firstSegment = -1;
  return doc.AppendPolyline(static_cast<int>(pts.size()), &p, pts.data());
}

// Angles are in degrees and the last argument is a sweep, not an end angle: start 30 with sweep 60
// ends at 90.
int AddArc(tv::CDrawDoc& doc, double cx, double cy, double r, double start, double sweep) {
  tagBCIRC c{cx, cy, r, start, sweep};
  return doc.AppendCircleGeom(0, &c);
}

TEST(DxfWriteEntities, SectionsOfAFullTextFile) {
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc);
  AddLine(doc, 0, 0, 10, 0);
  tv::DxfOptions o;
  const std::string out = dxftest::Write(doc, o);
  const auto groups = dxftest::SplitGroups(out);
  ASSERT_GE(groups.size(), 4u);
  // Each group is compared as a pair of code and value, so a right value under a wrong code fails
  // as well.
  EXPECT_EQ(dxftest::Group(0, "SECTION"), groups[0]);
  EXPECT_EQ(dxftest::Group(2, "HEADER"), groups[1]);
  EXPECT_EQ(dxftest::Group(0, "EOF"), groups.back());
  // These checks look at the raw text instead of the split groups, so the padding of the code to
  // three columns and the CR LF line ends are covered too.
  EXPECT_NE(std::string::npos, out.find("  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n"));
  EXPECT_NE(std::string::npos, out.find("  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_932\r\n"));
  // A3 limits, scale 1.
  EXPECT_NE(std::string::npos, out.find("$LIMMAX\r\n 10\r\n420\r\n 20\r\n297\r\n"));
  std::vector<std::string> sections;
  // The name of a section is the group after its SECTION group, so the loop stops one short of the
  // end to keep groups[i + 1] in range.
  for (std::size_t i = 0; i + 1 < groups.size(); ++i)
    if (groups[i] == dxftest::Group(0, "SECTION")) sections.push_back(groups[i + 1].second);
  EXPECT_EQ((std::vector<std::string>{"HEADER", "TABLES", "BLOCKS", "ENTITIES"}), sections);

  // Figure data only: the ENTITIES section alone.
  const std::string figures = dxftest::Write(doc, o, {}, false, true);
  // Position 0 means that nothing comes before the ENTITIES section, neither a header nor tables.
  EXPECT_EQ(0u, figures.find("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n"));
  // The closing group is ten bytes long (3 + 2 for the code line, 3 + 2 for EOF), so finding it at
  // size - 10 makes it the very end of the output.
  EXPECT_EQ(figures.size() - 10, figures.rfind("  0\r\nEOF\r\n"));

  // $ACADVER only with its setting.
  o.acadVer = 0;
  EXPECT_EQ(std::string::npos, dxftest::Write(doc, o).find("$ACADVER"));
}

TEST(DxfWriteEntities, LayerTableHoldsTheUsedLayersButNeverLayerZero) {
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc);
  // The two hex digits of the layer number are group and layer: 0x2A is layer A of group 2 and
  // comes out as "2-A".
  doc.m_nCurLayer = 0x2A;
  AddLine(doc, 0, 0, 10, 0);
  doc.m_nCurLayer = 0x05;
  // This layer is used and is named "0", so its line must be written on layer "0" while the layer
  // table leaves it out.
  doc.m_Layers[0x05].SetName("0", false);
  AddLine(doc, 0, 5, 10, 5);
  tv::DxfOptions o;
  o.outName = 1;
  const std::string out = dxftest::Write(doc, o);
  const auto tables = Section(out, "TABLES");
  const auto layers = OfType(tables, "LAYER");
  ASSERT_EQ(1u, layers.size());
  EXPECT_EQ("2-A", layers[0].Get(2));
  for (const Entity& t : OfType(tables, "TABLE")) {
    if (t.Get(2) == "LAYER") {
      // Group 70 of a TABLE is its number of entries. It has to agree with the one LAYER found
      // above, so the layer left out must not be counted either.
      EXPECT_EQ("1", t.Get(70));
    }
  }
  const auto lines = OfType(Section(out, "ENTITIES"), "LINE");
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("2-A", lines[0].Get(8));
  EXPECT_EQ("0", lines[1].Get(8));

  // Without "DXF_OutData" every layer but "0" is in the table.
  o.outData = 0;
  // Of the 256 layers that two hex digits can number, the one named "0" is missing, which leaves
  // 255.
  const auto all = OfType(Section(dxftest::Write(doc, o), "TABLES"), "LAYER");
  EXPECT_EQ(255u, all.size());
}

TEST(DxfWriteEntities, LinesPolylinesAndArcs) {
  tv::CDrawDoc doc;
  // With scale 10 the written coordinates and radii are ten times those given below, so the end y
  // of the first line, 4, is expected as 40.
  dxftest::MakeDrawing(doc, 10);
  AddLine(doc, 1, 2, 3, 4);
  doc.m_nCurWidth = 5;
  // Both the millimetre and the pixel width are cleared, so that neither one is left to give the
  // line a width.
  doc.m_WidthMm[5] = 0;
  doc.m_WidthPx[5] = 0;
  AddLine(doc, 0, 0, 50, 50);  // no width: not written
  doc.m_nCurWidth = 1;
  // The repeated first point is what makes this polyline closed in the output. The next one ends
  // elsewhere and stays open.
  AddPolyline(doc, {{0, 0}, {10, 0}, {10, 10}, {0, 0}});
  AddPolyline(doc, {{0, 0}, {5, 5}, {9, 0}});
  AddArc(doc, 0, 0, 5, 0, 360);
  AddArc(doc, 0, 0, 5, 30, 60);
  // This arc runs from 10.001 to 10.003 degrees. Written as an ARC with two decimals it would
  // start and end at the same angle and lose its extent. Its start x is 50 * cos(10.001) = 49.24,
  // the value expected of the second LINE below.
  AddArc(doc, 0, 0, 5, 10.001, 0.002);
  tv::DxfOptions o;
  o.under = 2;  // the last arc's ends both print as 10
  const auto ents = Section(dxftest::Write(doc, o), "ENTITIES");

  auto lines = OfType(ents, "LINE");
  // Two of the three figures that could give a LINE do: the first line and the tiny arc. The line
  // without a width is missing.
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("10", lines[0].Get(10));
  EXPECT_EQ("40", lines[0].Get(21));
  // The tiny arc became a line from its start to its end.
  EXPECT_EQ("49.24", lines[1].Get(10));

  const auto polys = OfType(ents, "POLYLINE");
  ASSERT_EQ(2u, polys.size());
  EXPECT_EQ("1", polys[0].Get(70));
  // Get gives an empty string for a group the entity does not have, so the open polyline carries
  // no flag group at all instead of a 0.
  EXPECT_EQ("", polys[1].Get(70));
  const auto vertices = OfType(ents, "VERTEX");
  // Four vertices of the closed polyline and three of the open one. The closing point is still
  // written although the closed flag is set.
  ASSERT_EQ(7u, vertices.size());
  EXPECT_EQ(vertices[0].Get(10), vertices[3].Get(10));  // the first point repeated
  EXPECT_EQ(2u, OfType(ents, "SEQEND").size());

  const auto circles = OfType(ents, "CIRCLE");
  ASSERT_EQ(1u, circles.size());
  EXPECT_EQ("50", circles[0].Get(40));
  const auto arcs = OfType(ents, "ARC");
  ASSERT_EQ(1u, arcs.size());
  EXPECT_EQ("30", arcs[0].Get(50));
  // Group 51 holds the end angle, so the writer has to add the sweep to the start: 30 + 60 = 90.
  EXPECT_EQ("90", arcs[0].Get(51));

  // Without "DXF_Polyline" every pair of points is a LINE.
  o.polyline = 0;
  // The two lines from before, three segments for the four points of the closed polyline and two
  // for the three points of the open one.
  EXPECT_EQ(2u + 3u + 2u, OfType(Section(dxftest::Write(doc, o), "ENTITIES"), "LINE").size());
}

TEST(DxfWriteEntities, PointsAsPointsOrCircles) {
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc, 100);
  tagBPOINT p{1, 2};
  doc.AppendMarkGeom(&p, 0);
  tv::DxfOptions o;
  auto ents = Section(dxftest::Write(doc, o), "ENTITIES");
  ASSERT_EQ(1u, OfType(ents, "POINT").size());
  EXPECT_EQ("100", OfType(ents, "POINT")[0].Get(10));
  // The value serves as a radius in drawing units and is scaled like any other length: 0.5 * 100 =
  // 50. The same point now comes out as a CIRCLE around the place where the POINT was.
  o.circToPoint = 0.5;
  ents = Section(dxftest::Write(doc, o), "ENTITIES");
  const auto circles = OfType(ents, "CIRCLE");
  ASSERT_EQ(1u, circles.size());
  EXPECT_EQ("50", circles[0].Get(40));
  EXPECT_EQ("CONTINUOUS", circles[0].Get(6));
  EXPECT_EQ("200", circles[0].Get(20));
}

TEST(DxfWriteEntities, SolidDiscAndRingAsWidePolylines) {
  // The polyline runs along the middle of the filled band, and its width covers the band. A disc
  // of radius 5 has width 5 on a circle of radius 2.5, hence x from 97.5 to 102.5. The ring from 2
  // to 5 has width 3 on radius 3.5, hence 96.5 to 103.5. Scale 10 multiplies the width and the
  // coordinates alike.
  struct Case {
    double scale;
    double inner;
    const char* width;
    const char* x0;
    const char* x1;
  } cases[] = {
      {1, 0, "5", "97.5", "102.5"},
      {10, 0, "50", "975", "1025"},
      {1, 2, "3", "96.5", "103.5"},
  };
  for (const Case& c : cases) {
    tv::CDrawDoc doc;
    dxftest::MakeDrawing(doc, c.scale);
    tagBCIRC circ{100, 50, 5, 0, 360};
    const int hatch = doc.AppendHatchForCircle(c.inner, &circ);
    ASSERT_GE(hatch, 0);
    // The hatch is made from the circle first and turned into a solid fill afterwards, through the
    // index that was returned. The check above keeps a failed append from being used as an index.
    doc.m_Hatches[hatch].pattern = HATCH_SOLID;
    tv::DxfOptions o;
    const auto ents = Section(dxftest::Write(doc, o), "ENTITIES");
    const auto polys = OfType(ents, "POLYLINE");
    ASSERT_EQ(1u, polys.size()) << c.scale << " " << c.inner;
    EXPECT_EQ(c.width, polys[0].Get(40));
    // Groups 40 and 41 are the start and end width. They must be equal, or the band would taper.
    EXPECT_EQ(c.width, polys[0].Get(41));
    EXPECT_EQ("1", polys[0].Get(70));
    const auto v = OfType(ents, "VERTEX");
    ASSERT_EQ(2u, v.size());
    EXPECT_EQ(c.x0, v[0].Get(10));
    EXPECT_EQ(c.x1, v[1].Get(10));
    EXPECT_EQ(dxftest::Write(doc, o).find("SOLID"), std::string::npos);
    for (const Entity& e : v) {
      // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle. Two
      // vertices with bulge 1 and the closed flag make the full circle, and both lie at the height
      // of its centre, y = 50 times the scale.
      EXPECT_EQ("1", e.Get(42));
      EXPECT_EQ(std::to_string(static_cast<int>(50 * c.scale)), e.Get(20));
    }
    // Without "DXF_Polyline" the outline's circles.
    o.polyline = 0;
    // A ring has an inner and an outer outline, a disc just the outer one.
    EXPECT_EQ(c.inner > 0 ? 2u : 1u,
              OfType(Section(dxftest::Write(doc, o), "ENTITIES"), "CIRCLE").size());
  }
}

TEST(DxfWriteEntities, PolygonalSolidFillAsSolids) {
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc);
  // An L shape of area 300.
  const tagBPOINT pts[] = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
  tagFIGHEAD head;
  doc.FillFigHead(&head);
  ASSERT_GE(doc.AppendSolidFillPolygon(pts, 6, &head), 0);
  tv::DxfOptions o;
  // How the fill is cut up is left open. The test asks for some SOLIDs and then for the right
  // total area.
  const auto solids = OfType(Section(dxftest::Write(doc, o), "ENTITIES"), "SOLID");
  ASSERT_FALSE(solids.empty());
  double area = 0;
  for (const Entity& s : solids) {
    // Corners 1, 2, 4, 3 go round the quadrilateral.
    const double x[4] = {s.Num(10), s.Num(11), s.Num(13), s.Num(12)};
    const double y[4] = {s.Num(20), s.Num(21), s.Num(23), s.Num(22)};
    double a = 0;
    // The shoelace sum gives twice the signed area. A triangle written with its last corner
    // repeated works as well, because the repeated corner adds nothing.
    for (int k = 0; k < 4; ++k) a += x[k] * y[(k + 1) % 4] - x[(k + 1) % 4] * y[k];
    // The absolute value is taken for each piece, so pieces that run in opposite directions do not
    // cancel each other.
    area += std::fabs(a) / 2;
  }
  EXPECT_NEAR(300, area, 1e-6);
}

TEST(DxfWriteEntities, TextsSplitIntoRuns) {
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc);
  tagTEXTFORMAT f;
  f.state = 1;
  f.height = 4;
  f.width = 3;
  f.spacing = 0;
  // The format is appended twice from the same struct, and just the direction differs. Both
  // columns and rows thus have height 4 and width 3.
  const int horizontal = doc.AppendTextFormat(&f);
  f.direction = TEXTFORMAT_VERTICAL;
  const int vertical = doc.AppendTextFormat(&f);
  const tagBPOINT at{10, 20};
  // Texts are handed to the drawing in CP932, so the UTF-8 literals are converted here and again
  // where the output is compared.
  doc.AppendTextAt(horizontal, cw::Utf8ToCp932("ABCあい").c_str(), 0, 0, &at);
  tv::DxfOptions o;
  o.textDivide = 1;
  auto texts = OfType(Section(dxftest::Write(doc, o), "ENTITIES"), "TEXT");
  // The text is cut where it changes from half-width letters to double-byte characters, since the
  // two need different width ratios. For the double-byte run the ratio is width to height, 3 / 4 =
  // 0.75.
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ("ABC", texts[0].Get(1));
  EXPECT_EQ("0.5", texts[0].Get(41));
  EXPECT_EQ(cw::Utf8ToCp932("あい"), texts[1].Get(1));
  EXPECT_EQ("0.75", texts[1].Get(41));
  EXPECT_EQ("STANDARD", texts[1].Get(7));
  EXPECT_EQ("4", texts[1].Get(40));
  // The second run starts three half-width advances (1.5 each) further.
  EXPECT_NEAR(texts[0].Num(10) + 4.5, texts[1].Num(10), 1e-9);
  // Groups 72 and 73 hold the justification of a TEXT. Without them the insertion point is the
  // left end of the baseline.
  EXPECT_EQ(0, texts[0].Count(72) + texts[0].Count(73));

  // Undivided: one TEXT with the format's width ratio.
  o.textDivide = 0;
  texts = OfType(Section(dxftest::Write(doc, o), "ENTITIES"), "TEXT");
  ASSERT_EQ(1u, texts.size());
  EXPECT_EQ("0.75", texts[0].Get(41));

  // A column: the letter in style 0, the double-byte character in style 1
  // turned by 90 degrees.
  doc.m_Texts[0].head.state = -1;
  // The first text has just been given a negative state, which takes it out of the export, so the
  // TEXTs found below belong to the column alone.
  doc.AppendTextAt(vertical, cw::Utf8ToCp932("Aあ").c_str(), 0, 0, &at);
  texts = OfType(Section(dxftest::Write(doc, o), "ENTITIES"), "TEXT");
  // textDivide is still 0 here. A column is split all the same, because its two characters need
  // different styles and angles.
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ("A", texts[0].Get(1));
  EXPECT_EQ("STANDARD", texts[0].Get(7));
  EXPECT_EQ("0", texts[0].Get(50));
  EXPECT_EQ("TATEGAKI", texts[1].Get(7));
  EXPECT_EQ("90", texts[1].Get(50));
}

TEST(DxfWriteEntities, MultiLineTextLineByLine) {
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc);
  const tagBPOINT at{0, 100};
  const int t = doc.AppendTextAt(1, "ONE\r\n\r\nTHREE", 0, 0, &at);
  ASSERT_GE(t, 0);
  doc.m_Texts[t].attr.lineSpacing = 1;
  tv::DxfOptions o;
  const auto texts = OfType(Section(dxftest::Write(doc, o), "ENTITIES"), "TEXT");
  // The empty middle line gives no TEXT of its own.
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ("ONE", texts[0].Get(1));
  EXPECT_EQ("THREE", texts[1].Get(1));
  const double h = texts[0].Num(40);
  // The empty line still takes its room.
  EXPECT_NEAR(2 * (h + 1), texts[0].Num(20) - texts[1].Num(20), 1e-9);
  EXPECT_DOUBLE_EQ(texts[0].Num(10), texts[1].Num(10));
}

TEST(DxfWriteEntities, TheDrawingIsLeftAsItWas) {
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc);
  AddLine(doc, 0, 0, 0, 0);  // degenerate: not written, not deleted
  AddLine(doc, 0, 0, 5, 0);
  const tagBPOINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  tagFIGHEAD head;
  doc.FillFigHead(&head);
  const int solid = doc.AppendSolidFillPolygon(square, 4, &head);
  ASSERT_GE(solid, 0);
  doc.m_Hatches[solid].pattern = 0;  // a patterned hatch
  doc.m_Hatches[solid].param1 = 2;
  // These extents do not fit the figures, which reach from 0 to 10, so an export that recalculated
  // them and left the result behind would be noticed below.
  doc.m_ExtMin = {1, 2};
  doc.m_ExtMax = {3, 4};
  const int lines = doc.m_Lines.Size();
  tv::DxfWriteHooks hooks;
  // The pattern lines come from this hook, here a single line at y = 5 across the square.
  hooks.exportHooks.hatchLines = [](tv::CDrawDoc&, int, std::vector<tagBLINE>* out) {
    out->push_back({{0, 5}, {10, 5}});
    return true;
  };
  tv::DxfOptions o;
  const std::string out = dxftest::Write(doc, o, hooks);
  EXPECT_EQ(lines, doc.m_Lines.Size());
  // A negative state marks a deleted figure, so the degenerate line must not have one after the
  // export.
  EXPECT_EQ(0, doc.m_Lines[0].head.state < 0);
  EXPECT_EQ(1, doc.m_Hatches[solid].head.state);
  EXPECT_DOUBLE_EQ(1, doc.m_ExtMin.x);
  EXPECT_DOUBLE_EQ(4, doc.m_ExtMax.y);
  // The hatch is a block of its lines and one insertion.
  const auto blocks = Section(out, "BLOCKS");
  // The section holds the BLOCK, its one pattern line and the closing ENDBLK.
  ASSERT_EQ(3u, blocks.size());
  EXPECT_EQ("H1", blocks[0].Get(2));
  EXPECT_EQ("LINE", blocks[1].type);
  const auto ents = Section(out, "ENTITIES");
  ASSERT_EQ("INSERT", ents[0].type);
  EXPECT_EQ("H1", ents[0].Get(2));
  // Just the line of length 5 is here. The degenerate one is skipped and the pattern line stays
  // inside the block.
  EXPECT_EQ(1u, OfType(ents, "LINE").size());
  // Figure data only: the pattern lines are plain lines.
  const std::string figures = dxftest::Write(doc, o, hooks, false, true);
  // Without a BLOCKS section there is nothing to insert, so the pattern line stands beside the
  // drawn line. The line count checked next shows that it was not added to the drawing.
  EXPECT_EQ(2u, OfType(Section(figures, "ENTITIES"), "LINE").size());
  EXPECT_EQ(lines, doc.m_Lines.Size());
}

TEST(DxfWriteEntities, ViewAndAssemblyModesGoThroughTheirHook) {
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc);
  tv::DxfOptions o;
  tv::DxfWriteParams p;
  p.mode = tv::DXF_WRITE_VIEW;
  auto sink = [](const char*, std::size_t) { return true; };
  // The sink accepts everything, so the failure comes from the missing orthographic hook.
  EXPECT_FALSE(tv::WriteDxf(doc, p, o, {}, sink));
  tv::DxfWriteHooks hooks;
  int called = 0;
  hooks.orthographic = [&called](tv::CDrawDoc&, int mode, tv::DxfGroupWriter& g) {
    // The hook is told the mode, so one hook can serve both the view and the assembly output.
    called = mode;
    g.Str(0, "SECTION");
    g.Str(2, "ENTITIES");
    g.Str(0, "ENDSEC");
    return true;
  };
  std::string out;
  p.mode = tv::DXF_WRITE_ASSEMBLY;
  EXPECT_TRUE(tv::WriteDxf(doc, p, o, hooks, [&out](const char* d, std::size_t n) {
    out.append(d, n);
    return true;
  }));
  EXPECT_EQ(tv::DXF_WRITE_ASSEMBLY, called);
  // The hook writes its sections itself. The writer adds the EOF group and puts no header or
  // tables in front.
  EXPECT_EQ("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n", out);
}

TEST(DxfWriteEntities, ShownFiguresOnlyAndSixteenColours) {
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc);
  doc.m_nCurLayer = 0x01;
  doc.m_nCurColor = 15;
  AddLine(doc, 0, 0, 10, 0);
  doc.m_nCurLayer = 0x02;
  AddLine(doc, 0, 5, 10, 5);
  tagBPOINT p{1, 1};
  doc.AppendMarkGeom(&p, 0);
  // Layer 0x02 is hidden after its line and its mark were added, so both figures exist but are not
  // shown.
  doc.m_Layers[0x02].shown = 0;
  tv::DxfOptions o;
  o.outName = 1;
  o.outColor16 = 1;
  std::string out = dxftest::Write(doc, o);
  // Being hidden does not matter yet: both layers and both lines are written until outputLayer is
  // set.
  EXPECT_EQ(2u, OfType(Section(out, "TABLES"), "LAYER").size());
  EXPECT_EQ(2u, OfType(Section(out, "ENTITIES"), "LINE").size());
  o.outputLayer = 1;
  out = dxftest::Write(doc, o);
  const auto layers = OfType(Section(out, "TABLES"), "LAYER");
  ASSERT_EQ(1u, layers.size());
  EXPECT_EQ("0-1", layers[0].Get(2));
  const auto ents = Section(out, "ENTITIES");
  // The hidden layer's line and mark are both gone, and its table entry with them.
  ASSERT_EQ(1u, ents.size());
  EXPECT_EQ("0-1", ents[0].Get(8));
  // The expected number is looked up with the sixteen-colour flag true, to match outColor16 above.
  EXPECT_EQ(std::to_string(tv::DxfColorOfIndex(doc, 15, true)), ents[0].Get(62));
}

}  // namespace
