// Open part and Paste figures with real figure text files: written by the
// figure text writer, read back through the placement by the commands.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "cad/engine/temp_figures.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/record_ops.h"
#include "cad/parts/figure_text.h"
#include "cad/parts/part_place_commands.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

// Runs Open part and Paste figures end to end: a test draws figures, writes them to a text file,
// starts the command and clicks, then compares the placed records with the source ones. The
// fixture routes input to the part commands and puts the placement settings into a known state
// before and after each test. Open part takes its file from SetPartFile, while Paste reads the
// copy file path set here, so the file must be written before the command starts. Placed figures
// are appended behind the sources, which is why the tests look for copies at offset indexes. The
// temporary directory has one fixed name and is shared by fixtures alive together.
struct FileFixture : CommandFixture {
  PartPlaceCommands& parts = *s.partPlaceCommands;
  PartSettings& part = s.settings.part;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "cw_part_file_place";

  FileFixture() {
    Route(parts);
    ResetPlacementSettings(part);
    part.PartAsGroup = 0;
    // Set by hand because ResetPlacementSettings leaves the layer mode as it was.
    part.PartLayerMode = 0;
    parts.Placer().Scale = 1;
    // Paste figures turns this on, so both constructor and destructor put it back for Open part.
    parts.Placer().KeepFileLinks = 0;
    part.PartPath.clear();
    part.PartName.clear();
    std::filesystem::create_directories(dir);
    s.settings.part.CopyFilePath = (dir / "_copys_.pt").string();
    // Answers the file dialog as cancelled. A test must name an existing file through SetPartFile
    // before Open part, or the command ends at once.
    parts.Hooks().choosePartFile = [](bool) { return false; };
  }
  ~FileFixture() {
    ResetPlacementSettings(part);
    parts.Placer().KeepFileLinks = 0;
    part.PartPath.clear();
    part.PartName.clear();
    // With two fixtures alive, the first one destroyed removes the files of both. The second call
    // then finds no directory, which remove_all does not treat as an error.
    std::filesystem::remove_all(dir);
  }

  // Writes the live entities below the given counts relative to base.
  void Write(const std::filesystem::path& path, int flag, const tagBPOINT& base, int lines,
             int circles) {
    FigureSelection sel;
    for (int i = 0; i < lines; ++i) sel.lines.push_back(i);
    for (int i = 0; i < circles; ++i) sel.circles.push_back(i);
    FigureWriteOptions w;
    w.sectionFlag = flag;
    w.base = base;
    ASSERT_TRUE(WriteFigureTextFile(doc, sel, w, path).ok);
  }
};

TEST(PartFilePlace, OpenedAtItsBasePointGivesTheSameGeometry) {
  FileFixture f;
  f.Line(10, 20, 70, 45);
  f.Line(-3.25, 7.125, 12.5, -9.75);
  f.Arc(30, 30, 12.5, 15, 120);
  f.Arc(-5, 40, 7.75, 0, 360);
  const std::filesystem::path part = f.dir / "bracket.pt";
  f.Write(part, FIGTEXT_SECTION_PART, {10, 20}, 2, 2);
  SetPartFile(f.part, kPartFileText, part.string());
  f.cmd(ID_OPEN_PART);
  ASSERT_EQ(f.engine.nCommand, ID_OPEN_PART);
  // The drag figures are the file's, relative to its base point.
  EXPECT_EQ(f.s.selection.temps.LineCount(), 2);
  EXPECT_EQ(f.s.selection.temps.ArcCount(), 2);
  // The base point lands on the click. Clicking where the file has its base, (10, 20), makes the
  // shift zero, so each copy must match its source.
  f.click(10, 20);
  ASSERT_EQ(f.doc.m_Lines.Count(), 4);
  ASSERT_EQ(f.doc.m_Circles.Count(), 4);
  // Sources hold indexes 0 and 1 and the copies follow in file order, so copy i is at i + 2.
  for (int i = 0; i < 2; ++i) {
    const tagBLINE& a = f.doc.m_Lines[i].line;
    const tagBLINE& b = f.doc.m_Lines[i + 2].line;
    EXPECT_NEAR(a.p1.x, b.p1.x, 1e-8);
    EXPECT_NEAR(a.p1.y, b.p1.y, 1e-8);
    EXPECT_NEAR(a.p2.x, b.p2.x, 1e-8);
    EXPECT_NEAR(a.p2.y, b.p2.y, 1e-8);
    // A link is the owner's number counted from 1, positive for a group and negative for a part:
    // -1 means m_Parts[0].
    EXPECT_EQ(f.doc.m_Lines[i + 2].head.link, -1);
    const tagBCIRC& c = f.doc.m_Circles[i].circ;
    const tagBCIRC& d = f.doc.m_Circles[i + 2].circ;
    EXPECT_NEAR(c.cx, d.cx, 1e-8);
    EXPECT_NEAR(c.cy, d.cy, 1e-8);
    EXPECT_NEAR(c.r, d.r, 1e-8);
    EXPECT_NEAR(c.start, d.start, 1e-8);
    EXPECT_NEAR(c.sweep, d.sweep, 1e-8);
  }
  ASSERT_EQ(f.doc.m_Parts.Count(), 1);
  EXPECT_EQ(f.doc.m_Parts[0].name.value_or(""), "bracket");
  // Undo takes the part and its figures in one step.
  f.back();
  // Undo leaves the records in place and gives them a negative state, so the indexes used above
  // still hold.
  EXPECT_LT(f.doc.m_Lines[2].head.state, 0);
  EXPECT_LT(f.doc.m_Circles[3].head.state, 0);
  EXPECT_LT(f.doc.m_Parts[0].state, 0);
  EXPECT_GE(f.doc.m_Lines[0].head.state, 0);
}

TEST(PartFilePlace, MirroredAndTurnedPlacement) {
  FileFixture f;
  f.Line(0, 0, 10, 0);
  f.Arc(5, 5, 2, 10, 30);
  const std::filesystem::path part = f.dir / "m.pt";
  f.Write(part, FIGTEXT_SECTION_PART, {0, 0}, 1, 1);
  SetPartFile(f.part, kPartFileText, part.string());
  // The mirror must come before the turn. Turned first, (10, 0) would go to (0, 10), stay there
  // when x is negated, and end at y 110 instead of 90.
  f.part.PartXFactor = -1;
  f.part.PartYFactor = 1;
  f.part.PartAngle = 90;
  f.cmd(ID_OPEN_PART);
  f.click(100, 100);
  ASSERT_EQ(f.doc.m_Lines.Count(), 2);
  const tagBLINE& l = f.doc.m_Lines[1].line;
  // (10, 0) mirrored to (-10, 0), turned to (0, -10), moved.
  EXPECT_NEAR(l.p1.x, 100, 1e-8);
  EXPECT_NEAR(l.p1.y, 100, 1e-8);
  EXPECT_NEAR(l.p2.x, 100, 1e-8);
  EXPECT_NEAR(l.p2.y, 90, 1e-8);
  ASSERT_EQ(f.doc.m_Circles.Count(), 2);
  const tagBCIRC& c = f.doc.m_Circles[1].circ;
  // Centre (5, 5) mirrors to (-5, 5), turns to (-5, -5) and moves to (95, 95).
  EXPECT_NEAR(c.cx, 95, 1e-8);
  EXPECT_NEAR(c.cy, 95, 1e-8);
  // The arc runs from 10 to 40 degrees. Mirroring x sends angle a to 180 - a and reverses the
  // direction, so the old end 40 becomes the start 140; the turn makes it 230.
  EXPECT_NEAR(c.start, 180 - 40 + 90, 1e-8);
}

TEST(PartFilePlace, PasteRecreatesGroupsAndPartsWithTheirLinks) {
  FileFixture f;
  // Two lines in a group and a circle in a part.
  const int g = f.doc.NewNamedGroup("frame", "g-link");
  const int p = f.doc.NewNamedPart("bolt", "/parts/bolt.pt", "p-link");
  ASSERT_GT(g, 0);
  ASSERT_GT(p, 0);
  const tagBLINE a{{0, 0}, {10, 0}}, b{{10, 0}, {10, 10}};
  f.doc.AppendLineGeom(&a, g);
  f.doc.AppendLineGeom(&b, g);
  const tagBCIRC c{5, 5, 1, 0, 360};
  // Negated because a positive number would link the circle to a group.
  f.doc.AppendCircleGeom(-p, &c);
  f.Write(f.s.settings.part.CopyFilePath, FIGTEXT_SECTION_FIGURES, {0, 0}, 2, 1);
  f.cmd(ID_PASTE_FIGURE_FILE);
  ASSERT_EQ(f.engine.nCommand, ID_PASTE_FIGURE_FILE);
  f.click(50, 50);
  ASSERT_EQ(f.doc.m_Groups.Count(), 2);
  ASSERT_EQ(f.doc.m_Parts.Count(), 2);
  EXPECT_EQ(f.doc.m_Groups[1].name.value_or(""), "frame");
  EXPECT_EQ(f.doc.m_Groups[1].linkText.value_or(""), "g-link");
  EXPECT_EQ(f.doc.m_Parts[1].sourcePath.value_or(""), "/parts/bolt.pt");
  EXPECT_EQ(f.doc.m_Parts[1].linkText.value_or(""), "p-link");
  ASSERT_EQ(f.doc.m_Lines.Count(), 4);
  // Copies must follow the newly made group and part, not the originals: link 2 is m_Groups[1],
  // and the circle's -2 is m_Parts[1].
  EXPECT_EQ(f.doc.m_Lines[2].head.link, 2);
  EXPECT_EQ(f.doc.m_Lines[3].head.link, 2);
  ASSERT_EQ(f.doc.m_Circles.Count(), 2);
  EXPECT_EQ(f.doc.m_Circles[1].head.link, -2);
  EXPECT_NEAR(f.doc.m_Circles[1].circ.cx, 55, 1e-8);
  // One step back removes what the paste made.
  f.back();
  EXPECT_LT(f.doc.m_Lines[2].head.state, 0);
  EXPECT_LT(f.doc.m_Circles[1].head.state, 0);
  EXPECT_LT(f.doc.m_Groups[1].state, 0);
  EXPECT_LT(f.doc.m_Parts[1].state, 0);
}

// Each drawing keeps its own reading state: Open part started in a second
// drawing leaves the paste running in the first taking the copy file's
// links, scale and extents.
TEST(PartFilePlace, OpenPartInAnotherDrawingLeavesThePasteAsItIs) {
  FileFixture f;
  const int g = f.doc.NewNamedGroup("frame", "g-link");
  ASSERT_GT(g, 0);
  const tagBLINE a{{0, 0}, {10, 0}}, b{{10, 0}, {10, 10}};
  f.doc.AppendLineGeom(&a, g);
  f.doc.AppendLineGeom(&b, g);
  f.Write(f.s.settings.part.CopyFilePath, FIGTEXT_SECTION_FIGURES, {0, 0}, 2, 0);
  f.cmd(ID_PASTE_FIGURE_FILE);
  ASSERT_EQ(f.engine.nCommand, ID_PASTE_FIGURE_FILE);
  const PartNamedPoints pasted = f.parts.Placer().NamedPoints;

  FileFixture other;
  // 40 wide against the paste's 10 by 10, so the two files have different extents and a reading
  // state shared between drawings would show.
  const tagBLINE c{{0, 0}, {40, 0}};
  other.doc.AppendLineGeom(&c, 0);
  const std::filesystem::path part = f.dir / "other.pt";
  other.Write(part, FIGTEXT_SECTION_PART, {0, 0}, 1, 0);
  SetPartFile(other.part, kPartFileText, part.string());
  other.cmd(ID_OPEN_PART);
  ASSERT_EQ(other.engine.nCommand, ID_OPEN_PART);

  EXPECT_EQ(f.parts.Placer().NamedPoints.B, pasted.B);
  // The paste is still waiting for its point here; this click finishes it after the other drawing
  // has read its own file.
  f.click(50, 50);
  ASSERT_EQ(f.doc.m_Groups.Count(), 2);
  EXPECT_EQ(f.doc.m_Groups[1].name.value_or(""), "frame");
  EXPECT_EQ(f.doc.m_Groups[1].linkText.value_or(""), "g-link");
  ASSERT_EQ(f.doc.m_Lines.Count(), 4);
  EXPECT_EQ(f.doc.m_Lines[2].head.link, 2);
  EXPECT_EQ(f.doc.m_Lines[3].head.link, 2);
}

// Unequal factors: the part's arc becomes an elliptic arc and its ellipse is
// scaled, each running between the mapped ends of the file's figure.
TEST(PartFilePlace, UnequalFactorsMakeEllipses) {
  FileFixture f;
  f.Arc(10, 0, 5, 20, 100);
  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  f.doc.FillFigHead(&e.head);
  e.arc = {-10, 5, 6, 30, 200};
  e.ratio = 0.5;
  e.tilt = 15;
  // The points are derived from arc, ratio and tilt, so those are filled in first.
  ASSERT_EQ(f.doc.BuildEllipsePoints(&e, 1), 1);
  ASSERT_EQ(f.doc.AppendEllipse(&e, false), 0);
  const EllipseChain source = EllipseOutline(f.doc.m_Ellipses[0]);
  ASSERT_GE(source.size(), 2u);
  FigureSelection sel;
  sel.circles = {0};
  sel.ellipses = {0};
  FigureWriteOptions w;
  // The base is left at its default. The checks below map drawing coordinates directly, which
  // agrees with the file only for a base at the origin.
  w.sectionFlag = FIGTEXT_SECTION_PART;
  const std::filesystem::path part = f.dir / "e.pt";
  ASSERT_TRUE(WriteFigureTextFile(f.doc, sel, w, part).ok);
  SetPartFile(f.part, kPartFileText, part.string());
  // 1.004 still counts as equal to 1 in the placement flags, yet already makes arcs elliptic; 2.0
  // is plainly unequal.
  for (double x : {1.004, 2.0}) {
    SCOPED_TRACE(x);
    f.part.PartXFactor = x;
    f.part.PartYFactor = 1;
    f.part.PartAngle = 30;
    f.cmd(ID_OPEN_PART);
    f.click(100, 100);
    // A separate placer with the command's factors, angle and click point gives the expected ends,
    // so the curves are checked against the point mapping.
    PartPlacer p;
    p.settings = &f.part;
    p.ratio = 1;
    p.UpdatePlacementFlags();
    p.SetPlacementAngle(30);
    p.origin = {100, 100};
    const int n = f.doc.m_Ellipses.Count();
    ASSERT_GE(n, 3);
    // The arc, now elliptic, and the ellipse, in file order.
    const EllipseChain arc = EllipseOutline(f.doc.m_Ellipses[n - 2]);
    const EllipseChain ell = EllipseOutline(f.doc.m_Ellipses[n - 1]);
    // The arc starts at 20 and sweeps 100, so its ends are at 20 and 120 degrees, here in radians.
    const double a0 = 20 / 57.29577951471995, a1 = 120 / 57.29577951471995;
    const tagBPOINT s0 = p.MapPartPoint({10 + 5 * std::cos(a0), 5 * std::sin(a0)});
    const tagBPOINT s1 = p.MapPartPoint({10 + 5 * std::cos(a1), 5 * std::sin(a1)});
    // Both factors are positive, so start maps to start; a mirrored placement would exchange the
    // ends.
    EXPECT_NEAR(arc.front().x, s0.x, 1e-6);
    EXPECT_NEAR(arc.front().y, s0.y, 1e-6);
    EXPECT_NEAR(arc.back().x, s1.x, 1e-6);
    EXPECT_NEAR(arc.back().y, s1.y, 1e-6);
    const tagBPOINT e0 = p.MapPartPoint(source.front());
    const tagBPOINT e1 = p.MapPartPoint(source.back());
    EXPECT_NEAR(ell.front().x, e0.x, 1e-6);
    EXPECT_NEAR(ell.front().y, e0.y, 1e-6);
    EXPECT_NEAR(ell.back().x, e1.x, 1e-6);
    EXPECT_NEAR(ell.back().y, e1.y, 1e-6);
    // Open part stays active after a click, so it is ended before the next pass changes the
    // factors.
    f.end();
  }
}

}  // namespace
}  // namespace tv
