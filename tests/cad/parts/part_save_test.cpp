// 部品を保存 and the copy file through the command harness: the saved part
// read back, the undo step of the save, the refusals, the rectangle copy
// that leaves the drawing as it was and writes dissolved dimensions, and
// the partial-drawing sections of the copy file.
#include "cad/parts/part_save.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "cad/annotation/dim_builders.h"
#include "cad/commands/delete_commands.h"
#include "cad/commands/move_commands.h"
#include "cad/model/draw_doc.h"
#include "cad/parts/figure_text.h"
#include "cad/parts/part_placement.h"
#include "cad/session/draw_session.h"
#include "platform/temp_dir.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

constexpr int kSavePart = 32969;
constexpr int kDimCommand = 32843;

// Binary mode keeps the bytes as they were written, line ends included.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A placement that only moves: the file's base point goes to `at`.
class MovedTo : public FigurePlacement {
 public:
  explicit MovedTo(const tagBPOINT& at) : m_at(at) {}
  tagBPOINT MapPoint(const tagBPOINT& p) const override { return {p.x + m_at.x, p.y + m_at.y}; }

 private:
  tagBPOINT m_at;
};

// The dialog, the error report and the copy file path are replaced by hooks, so the commands run
// without a window and write into a temporary folder. The hooks hold this object's address, so a
// fixture must not be copied or moved once built.
struct PartSaveFixture : CommandFixture {
  PartSaveCommands& parts = *s.partSaveCommands;
  cw::TempDir dir;
  std::deque<std::string> answers;  // paths the save dialog gives; empty: Cancel
  int dialogs = 0;
  std::vector<std::string> errors;
  std::string savedPath;
  std::string copyFile;

  PartSaveFixture() {
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // does not allow.
    EXPECT_TRUE(dir.Create("partsave"));
    copyFile = (dir.Path() / "_copys_.pt").string();
    doc.EnsureStandardTextFormats();
    Route(parts);
    PartSaveHooks& k = parts.Hooks();
    // A result of 1 stands for OK and 2 for Cancel. The call is counted before the answers are
    // looked at, so a cancelled dialog counts too.
    k.runSaveDialog = [this](PartSaveDlgData& d) {
      ++dialogs;
      if (answers.empty()) return 2;
      d.path = answers.front();
      d.comment = "door";
      answers.pop_front();
      return 1;
    };
    k.reportFileError = [this](const std::string& m) { errors.push_back(m); };
    k.partSaved = [this](const std::string& path, const std::string&, const std::string&) {
      savedPath = path;
    };
    k.copyFilePath = [this] { return copyFile; };
  }

  // Lines and an arc in one new group; the group's number.
  int Group() {
    // A positive link is a group number. The links are written straight into the records, so the
    // selection's member lists have to be rebuilt at the end or a click would not find the group.
    const int g = doc.NewNamedGroup("g", nullptr);
    for (int i : {Line(0, 0, 40, 0), Line(40, 0, 40, 20), Line(40, 20, 0, 0)})
      doc.m_Lines[i].head.link = g;
    doc.m_Circles[Arc(20, 30, 5, 0, 180)].head.link = g;
    s.selection.UpdateGroupMembers(true);
    return g;
  }

  // A linear dimension from (x1, 0) to (x2, 0), its line at y = 10.
  void Dimension(double x1, double x2) {
    // The work lists run in parallel, one entry for each measured point. The second chain entry
    // carries the measured length x2 - x1; the first has none and holds 0.
    DimBuildEnv env(doc, h.settings.dim);
    env.work.chain.push_back({{x1, 10}, 0});
    env.work.chain.push_back({{x2, 10}, x2 - x1});
    env.work.endPoints.push_back({x1, 0});
    env.work.endPoints.push_back({x2, 0});
    env.work.extLines.push_back({{x1, 1}, {x1, 12}});
    env.work.extLines.push_back({{x2, 1}, {x2, 12}});
    env.work.extShown = {1, 1};
    UndoStepGuard step(doc);
    // A failed ASSERT leaves only this helper and the calling test goes on, so a caller should
    // check for itself that the dimension exists.
    ASSERT_EQ(DimBuildChain(env, 2, 0, kDimCommand), 1);
  }

  // Deleted records stay in the store with a negative state, so the size alone would count too
  // many.
  int LiveDims() {
    int n = 0;
    for (int i = 0; i < doc.m_Dims.Size(); ++i)
      if (doc.m_Dims[i].head.state >= 0) ++n;
    return n;
  }

  // Whether any live entity links to a part that is not live.
  bool DanglingPartLinks() {
    // A part link is stored as the negative of index + 1: link -1 means part 0 and -3 means part
    // 2. Deleted entities and links of zero or more are not part links and are passed over.
    auto bad = [&](const tagFIGHEADS& h) {
      if (h.state < 0 || h.link >= 0) return false;
      const tagFIGPART* p = doc.m_Parts.Find(-h.link - 1);
      return !p || p->state < 0;
    };
    for (int i = 0; i < doc.m_Lines.Size(); ++i)
      if (bad(doc.m_Lines[i].head)) return true;
    for (int i = 0; i < doc.m_Circles.Size(); ++i)
      if (bad(doc.m_Circles[i].head)) return true;
    return false;
  }
};

// The command works in two steps. The click at (20, 0) lies on the group's bottom line and picks
// the group; the click at (10, 5) sets the base point and brings up the dialog. After the save it
// is back at step 1, ready for another group.
TEST(SavePart, SavedPartOpensAtItsBaseWithTheSameGeometry) {
  PartSaveFixture f;
  const int g = f.Group();
  const std::string path = (f.dir.Path() / "door.pt").string();
  f.answers.push_back(path);
  f.cmd(kSavePart);
  EXPECT_EQ(f.prompt(), 601);
  f.click(20, 0);
  ASSERT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 602);
  f.click(10, 5);
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(f.prompt(), 601);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(f.savedPath, path);
  EXPECT_TRUE(f.errors.empty());

  // The group's entities now belong to the new part.
  ASSERT_EQ(f.doc.m_Parts.Count(), 1);
  const tagFIGPART& part = f.doc.m_Parts[0];
  EXPECT_GT(part.state, 0);
  ASSERT_TRUE(part.sourcePath);
  EXPECT_EQ(part.sourcePath.c_str(), path);
  std::vector<tagBLINE> before;
  std::vector<tagBCIRC> arcs;
  for (int i = 0; i < f.doc.m_Lines.Size(); ++i) {
    const tagFIGLINE& l = f.doc.m_Lines[i];
    if (l.head.state < 0) continue;
    // Link -1 is part 0, the one just made. Deleted records are skipped, so the lists hold only
    // the geometry that the file has to match.
    EXPECT_EQ(l.head.link, -1) << i;
    before.push_back(l.line);
  }
  for (int i = 0; i < f.doc.m_Circles.Size(); ++i)
    if (f.doc.m_Circles[i].head.state >= 0) {
      EXPECT_EQ(f.doc.m_Circles[i].head.link, -1);
      arcs.push_back(f.doc.m_Circles[i].circ);
    }
  ASSERT_EQ(before.size(), 3u);
  // The group loses its members but its record stays live. Group numbers start at 1, hence g - 1
  // as the index.
  EXPECT_EQ(f.doc.m_Groups[g - 1].state >= 0, true);

  // Read at its base point with factor 1: the same geometry.
  CDrawDoc other;
  other.ResetDocumentState(false);
  // The file holds coordinates relative to the base point. The corner (40, 20) arrives as (30,
  // 15), and adding (10, 5) brings it back to where it was.
  MovedTo at({10, 5});
  FigureReadOptions o;
  o.mode = FIGTEXT_READ_NO_UNDO;
  o.placement = &at;
  const FigureReadResult r = ReadFigureText(path, other, o);
  ASSERT_TRUE(r.opened);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.comment, "door");
  std::vector<tagBLINE> read;
  for (int i = 0; i < other.m_Lines.Size(); ++i)
    if (other.m_Lines[i].head.state >= 0) read.push_back(other.m_Lines[i].line);
  ASSERT_EQ(read.size(), before.size()) << ReadAll(path);
  // The lines may come back in a different order, but each must keep its direction, as p1 is
  // compared only with p1.
  for (std::size_t i = 0; i < read.size(); ++i) {
    bool found = false;
    for (const tagBLINE& b : before)
      found = found ||
              (std::fabs(b.p1.x - read[i].p1.x) < 1e-8 && std::fabs(b.p1.y - read[i].p1.y) < 1e-8 &&
               std::fabs(b.p2.x - read[i].p2.x) < 1e-8 && std::fabs(b.p2.y - read[i].p2.y) < 1e-8);
    EXPECT_TRUE(found) << i;
  }
  ASSERT_EQ(other.m_Circles.Count(), 1);
  const tagBCIRC c = other.m_Circles[0].circ;
  EXPECT_NEAR(c.cx, arcs[0].cx, 1e-8);
  EXPECT_NEAR(c.cy, arcs[0].cy, 1e-8);
  EXPECT_NEAR(c.r, arcs[0].r, 1e-8);
  EXPECT_NEAR(c.start, arcs[0].start, 1e-8);
  EXPECT_NEAR(c.sweep, arcs[0].sweep, 1e-8);
}

TEST(SavePart, UndoTakesThePartAndTheRelinkBackTogether) {
  PartSaveFixture f;
  const int g = f.Group();
  // Taken with the group already in place, so undoing the save has to lead back to exactly this
  // state.
  const cmdtest::Snapshot before = f.Snap();
  f.answers.push_back((f.dir.Path() / "a.pt").string());
  f.cmd(kSavePart);
  f.click(20, 0);
  f.click(0, 0);
  ASSERT_EQ(f.doc.m_Parts.Count(), 1);
  EXPECT_FALSE(f.DanglingPartLinks());
  // A single undo must remove the part and restore the links. If only the part went, the lines
  // would still point at a deleted part, which the dangling check would catch.
  f.doc.UndoStep(false);
  EXPECT_LT(f.doc.m_Parts[0].state, 0);
  EXPECT_FALSE(f.DanglingPartLinks());
  EXPECT_EQ(f.Snap(), before);
  for (int i = 0; i < f.doc.m_Lines.Size(); ++i)
    if (f.doc.m_Lines[i].head.state >= 0) {
      EXPECT_EQ(f.doc.m_Lines[i].head.link, g);
    }
  // The file stays.
  EXPECT_TRUE(std::filesystem::exists(f.dir.Path() / "a.pt"));
}

TEST(SavePart, OnlyAGroupIsTaken) {
  PartSaveFixture f;
  f.Line(0, 50, 40, 50);  // no group
  const int part = f.doc.NewNamedPart("p", "/x/p.pt", nullptr);
  // New parts are numbered from 1, and the negative of that number links the line to the part.
  f.doc.m_Lines[f.Line(0, 80, 40, 80)].head.link = -part;
  f.s.selection.UpdateGroupMembers(true);
  f.cmd(kSavePart);
  // The clicks hit an ungrouped line, a line of an existing part and empty space. Each leaves the
  // command waiting for a group.
  for (double y : {50.0, 80.0, 200.0}) {
    f.click(20, y);
    EXPECT_EQ(f.step(), 1) << y;
    EXPECT_EQ(f.prompt(), 601) << y;
  }
  EXPECT_EQ(f.dialogs, 0);
}

TEST(SavePart, ExtensionIsCheckedInLowerCaseAndAMissingFolderChangesNothing) {
  struct Case {
    std::vector<std::string> names;  // answered in turn
    bool saved;
    int dialogs;
    int errors;
  };
  // A refused extension opens the dialog again, so "door.txt" and then "door.PT" take two dialogs.
  // After "door" the answers run out and the second dialog cancels. A missing folder passes the
  // name check but fails on writing, which gives one error and no further dialog.
  const Case cases[] = {
      {{"door.txt", "door.PT"}, true, 2, 0},
      {{"door"}, false, 2, 0},  // then Cancel: the base point is asked again
      {{"missing/door.pt"}, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    PartSaveFixture f;
    const int g = f.Group();
    for (const std::string& n : c.names) f.answers.push_back((f.dir.Path() / n).string());
    f.cmd(kSavePart);
    f.click(20, 0);
    f.click(0, 0);
    EXPECT_EQ(f.dialogs, c.dialogs);
    EXPECT_EQ(static_cast<int>(f.errors.size()), c.errors);
    EXPECT_EQ(f.doc.m_Parts.Count(), c.saved ? 1 : 0);
    // A cancelled or failed save stays at step 2 with the group still chosen, while a good one
    // returns to step 1.
    EXPECT_EQ(f.step(), c.saved ? 1 : 2);
    if (!c.saved) {
      // The links must still name the group, so relinking may only happen once the file has been
      // written.
      for (int i = 0; i < f.doc.m_Lines.Size(); ++i) EXPECT_EQ(f.doc.m_Lines[i].head.link, g);
    }
  }
}

// The file gets lines cut at the border and a dimension broken into lines and texts, yet the
// document must show no trace of that work: same entities, same undo end and position, and nothing
// left picked.
TEST(CopyFile, RectangleCopyLeavesTheDrawingAndWritesDissolvedDimensions) {
  PartSaveFixture f;
  f.Line(0, -20, 100, -20);  // crosses the border
  f.Line(10, -10, 20, -10);  // inside
  f.Dimension(10, 80);  // crosses the border
  const cmdtest::Snapshot before = f.Snap();
  const int dims = f.LiveDims();
  const int undoEnd = f.doc.UndoEnd();
  const int undoPos = f.doc.UndoPosition();
  // The comparisons below mean little unless the dimension was really built, so the test stops
  // here if it was not.
  ASSERT_EQ(dims, 1);

  ASSERT_TRUE(f.parts.WriteRectCopyFile({0, -30}, {50, 30}, {0, 0}));
  EXPECT_EQ(f.Snap(), before);
  EXPECT_EQ(f.LiveDims(), dims);
  EXPECT_EQ(f.doc.UndoEnd(), undoEnd);
  EXPECT_EQ(f.doc.UndoPosition(), undoPos);
  EXPECT_FALSE(f.s.selection.lists.HasPickedEntities());

  const std::string text = ReadAll(f.copyFile);
  EXPECT_EQ(text.find("\n<L"), std::string::npos) << text;
  EXPECT_EQ(text.find("subfigs:"), std::string::npos);
  // Read back: the crossing line cut at the border, the dimension's
  // pieces as lines and a text.
  CDrawDoc other;
  other.ResetDocumentState(false);
  FigureReadOptions o;
  o.mode = FIGTEXT_READ_NO_UNDO;
  ASSERT_TRUE(ReadFigureText(f.copyFile, other, o).complete);
  EXPECT_EQ(other.m_Dims.Count(), 0);
  EXPECT_GE(other.m_Texts.Count(), 1);
  bool cut = false;
  for (int i = 0; i < other.m_Lines.Count(); ++i) {
    const tagBLINE& l = other.m_Lines[i].line;
    // The border is at x = 50; the small margin only allows for rounding.
    EXPECT_LE(std::max(l.p1.x, l.p2.x), 50 + 1e-9);
    // The line at y = -20 ran from 0 to 100. Finding it here, along with the limit above, shows
    // that it was shortened and not dropped or written whole.
    if (std::fabs(l.p1.y + 20) < 1e-9 && std::fabs(l.p2.y + 20) < 1e-9) cut = true;
  }
  EXPECT_TRUE(cut);
}

TEST(CopyFile, HatchesCrossingTheBorderAreWrittenAsTheirLines) {
  PartSaveFixture f;
  // A hatched square from x 30 to 70: the rectangle's border at x 50 crosses it.
  const int first = f.doc.m_HatchEdges.Size();
  // The first four corners carry flag 1, and the closing point, which repeats (30, 0), carries 0.
  // The edges are appended before the hatch because the hatch refers to them by first index and
  // count, here five.
  for (const tagBPOINT& p :
       {tagBPOINT{30, 0}, tagBPOINT{70, 0}, tagBPOINT{70, 20}, tagBPOINT{30, 20}})
    f.doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, p.x, p.y);
  f.doc.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 0, 30, 0);
  tagFIGHATCH h;
  h.head.state = 1;
  h.pattern = 0;
  h.param1 = 4;
  h.param2 = 4;
  h.angle = 45;
  h.ref = {30, 0};
  h.firstEdge = first;
  h.edgeCount = f.doc.m_HatchEdges.Size() - first;
  f.doc.m_Hatches.Append(h);
  const cmdtest::Snapshot before = f.Snap();

  ASSERT_TRUE(f.parts.WriteRectCopyFile({0, -30}, {50, 30}, {0, 0}));
  EXPECT_EQ(f.Snap(), before);
  EXPECT_EQ(f.doc.m_Hatches.Count(), 1);
  CDrawDoc other;
  other.ResetDocumentState(false);
  FigureReadOptions o;
  o.mode = FIGTEXT_READ_NO_UNDO;
  ASSERT_TRUE(ReadFigureText(f.copyFile, other, o).complete);
  // No hatch record reaches the file. What is read back is plain lines that lie between the
  // square's left side at 30 and the border at 50.
  EXPECT_EQ(other.m_Hatches.Count(), 0);
  ASSERT_GE(other.m_Lines.Count(), 3);
  for (int i = 0; i < other.m_Lines.Count(); ++i) {
    const tagBLINE& l = other.m_Lines[i].line;
    EXPECT_LE(std::max(l.p1.x, l.p2.x), 50 + 1e-9);
    EXPECT_GE(std::min(l.p1.x, l.p2.x), 30 - 1e-9);
  }
}

TEST(CopyFile, CopyAtABasePointSetsTheDragSizeAndAngle) {
  PartSaveFixture f;
  f.Line(10, 10, 20, 10);
  f.Line(15, 5, 15, 35);
  // None of these starting values is 10, 30 or 0, so the results below have to come from the copy.
  f.s.drag.fields.box = {1, 2, -1, 33};
  ASSERT_TRUE(f.parts.WriteRectCopyFile({0, 0}, {50, 50}, {0, 0}));
  // The size is the extent of the copied lines: x runs from 10 to 20 and y from 5 to 35, which
  // gives 10 by 30.
  EXPECT_NEAR(f.s.drag.fields.box.width, 10, 1e-9);
  EXPECT_NEAR(f.s.drag.fields.box.height, 30, 1e-9);
  EXPECT_EQ(f.s.drag.fields.box.angle, 0);
}

TEST(CopyFile, PartialDrawingSectionsOnlyOutsideTheRectangleCopy) {
  PartSaveFixture f;
  f.doc.AppendNamedSubfig("b");
  f.doc.AppendNamedSubfig("c");
  int live = 0;
  for (int i = 0; i < f.doc.m_Subfigs.Count(); ++i) live += f.doc.m_Subfigs[i].state > 0;
  // Two partial drawings were added to those the document already has; the test needs at least
  // three live ones.
  ASSERT_GE(live, 3);
  const int line = f.Line(10, 10, 20, 10);
  ASSERT_TRUE(f.parts.WriteRectCopyFile({0, 0}, {50, 50}, {0, 0}));
  EXPECT_EQ(ReadAll(f.copyFile).find("subfigs:"), std::string::npos);

  // WriteCopyFile writes what is picked, so the line is picked first. The rectangle copy chooses
  // its own entities and takes no such preparation.
  f.s.selection.lists.PickEntityAt(FIG_LINE, line);
  ASSERT_TRUE(f.parts.WriteCopyFile({0, 0}));
  EXPECT_NE(ReadAll(f.copyFile).find("subfigs:"), std::string::npos);

  // Nothing inside: nothing written.
  std::filesystem::remove(f.copyFile);
  // The old copy file is deleted first; otherwise it would still exist and the last check could
  // not tell whether anything was written.
  EXPECT_FALSE(f.parts.WriteRectCopyFile({200, 200}, {300, 300}, {0, 0}));
  EXPECT_FALSE(std::filesystem::exists(f.copyFile));
}

TEST(CopyFile, TheSessionHooksWriteAndTheOutsideCutReadsBack) {
  PartSaveFixture f;
  // The session's hooks must be connected before they are tested or called here.
  f.s.ConnectCopyFileHooks();
  MoveCommandHooks& m = f.s.moveCommands->Hooks();
  ASSERT_TRUE(m.writeRectCopyFile);
  ASSERT_TRUE(m.writeCopyFile);
  f.Line(10, 10, 20, 10);
  f.Line(100, 100, 120, 100);  // outside
  ASSERT_TRUE(m.writeRectCopyFile({0, 0}, {50, 50}, {5, 5}));
  ASSERT_TRUE(std::filesystem::exists(f.copyFile));

  // The outside cut keeps what lies inside, where it was.
  tagBPOINT outline[5] = {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}};
  // The outline is closed, its fifth point repeating the first. The two hooks work as a pair: the
  // first writes the inside of the outline to the copy file, and the second replaces the drawing's
  // figures with what it reads there.
  DeleteCommandHooks& d = f.s.deleteCommands->Hooks();
  ASSERT_TRUE(d.copyRectToFigureFile(outline, true));
  ASSERT_TRUE(d.replaceFiguresFromCopyFile());
  const std::vector<tagBLINE> lines = f.LiveLines();
  // The line at (100, 100) is gone and the inner one is back at its old coordinates, so writing
  // and reading used the same base.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NEAR(lines[0].p1.x, 10, 1e-9);
  EXPECT_NEAR(lines[0].p1.y, 10, 1e-9);
  EXPECT_NEAR(lines[0].p2.x, 20, 1e-9);

  // A damaged copy file changes nothing.
  std::ofstream(f.copyFile, std::ios::trunc) << "{\nA=1\n";
  // The file opens a block and never closes it. The hook has to refuse it before removing any
  // figures, or the one remaining line would be lost.
  EXPECT_FALSE(d.replaceFiguresFromCopyFile());
  EXPECT_EQ(f.LiveLines().size(), 1u);
}

}  // namespace
}  // namespace tv
