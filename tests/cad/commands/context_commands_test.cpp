// The commands of an entity's context menu, driven on a context pick:
// delete and divide resume the interrupted command, the vertex move and the
// radius change, the entries disabled while their command runs, the texts
// copied to the clipboard, links, taking layers and attributes, and one
// undo step for every change.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cad/commands/context_commands.h"
#include "cad/engine/pick_list.h"
#include "cad/model/record_ops.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"
#include "tests/cad/commands/seen_lines.h"

namespace tv::cmdtest {
namespace {

// Adds the context menu's commands to the line fixture. A test creates its entity, names it with
// At as the entity under the menu, then sends a command id; the pick has to come first, because
// the command works on that entity and that point. Tables of cases build a new fixture for each
// row, so record indices and the undo counter never carry over from one row to the next.
struct ContextFixture : CommandFixture {
  ContextCommands& context = *s.contextCommands;

  // The base constructor has already routed the line commands, so a test can start a two-point
  // line and interrupt it with a context command in the same session.
  ContextFixture() { Route(context); }

  // Stands in for the right click: index counts within the record table of the given kind, and (x,
  // y) is the click point, which decides where to divide or which vertex or end is meant.
  void At(int kind, int index, double x, double y) { context.SetContextPick(kind, index, {x, y}); }
  // Runs the update handler of one id on a fresh CmdUI, as a menu does before it opens, so no
  // enabled flag is left over from an earlier id.
  bool Enabled(int id) {
    CmdUI ui;
    ui.id = static_cast<unsigned>(id);
    s.docCommands.Update(ui);
    return ui.enabled;
  }
  // Appends a live polyline and builds its segment lines, returning the polyline's index. The
  // tests need both halves: some pick the polyline itself, others pick a segment through
  // firstSegment.
  int Polyline(const std::vector<tagBPOINT>& pts) {
    tagFIGPOLY rec;
    doc.FillFigHeadLinked(&rec.head, 0);
    rec.head.state = 1;
    // No segment lines exist yet; the index becomes usable for a FIG_LINE pick after
    // ExplodePolyline below.
    rec.firstSegment = -1;
    const int p = doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
    doc.ExplodePolyline(p);
    return p;
  }
  // Appends a live curve whose computed points are simply its control points. A later
  // recomputation therefore shows up as a larger nComputed, which starts at the number of points
  // passed in.
  int Curve(const std::vector<tagBPOINT>& pts) {
    tagFIGCURVE rec;
    doc.FillFigHeadLinked(&rec.head, 0);
    rec.head.state = 1;
    rec.kind = 1;
    rec.nControl = static_cast<int>(pts.size());
    rec.control = pts;
    rec.nComputed = static_cast<int>(pts.size());
    rec.computed = pts;
    return doc.AppendCurve(&rec, true);
  }
  // Returns the points of the first live polyline. Records with a negative state are passed over,
  // since an edit may leave the replaced record in the table; with none live the result is empty
  // and the caller's size check fails.
  std::vector<tagBPOINT> LivePolylinePoints() {
    for (int i = 0; i < doc.m_Polylines.Count(); ++i)
      if (doc.m_Polylines[i].head.state >= 0) return doc.m_Polylines[i].points;
    return {};
  }
};

void ExpectPoint(const tagBPOINT& p, double x, double y, const std::string& what) {
  EXPECT_NEAR(p.x, x, 1e-9) << what;
  EXPECT_NEAR(p.y, y, 1e-9) << what;
}

// ---- delete and divide resume the interrupted command ------------------------------------------

TEST(ContextCommands, DeleteWhileALineCommandWaitsResumesIt) {
  // The line command is left halfway, with its first point given, so the deletion has something to
  // interrupt.
  ContextFixture f;
  const int line = f.Line(0, 0, 100, 0);
  f.cmd(ID_TWO_POINT_LINE);
  f.click(10, 50);
  ASSERT_EQ(f.engine.nCommand, ID_TWO_POINT_LINE);
  f.At(FIG_LINE, line, 50, 0);
  f.cmd(kCmdContextDelete);
  // Deleting keeps the record at its index and makes its state negative; the table does not
  // shrink, so the index can still be read here.
  EXPECT_LT(f.doc.m_Lines[line].head.state, 0);
  EXPECT_EQ(f.engine.nCommand, ID_TWO_POINT_LINE);
}

TEST(ContextCommands, DivideIsOneStepAndResumesTheInterruptedCommand) {
  ContextFixture f;
  const int line = f.Line(0, 0, 100, 0);
  f.cmd(ID_TWO_POINT_LINE);
  // Counted after the line command has started, so the difference of one below belongs to the
  // division alone.
  const int steps = f.doc.UndoStepCounter();
  // The click lies 7 above the line. The division uses its foot on the line, (30, 0), where both
  // pieces meet.
  f.At(FIG_LINE, line, 30, 7);
  f.cmd(kCmdContextDivide);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  EXPECT_EQ(f.engine.nCommand, ID_TWO_POINT_LINE);
  const std::vector<tagBLINE> lines = f.LiveLines();
  ASSERT_EQ(lines.size(), 2u);
  ExpectPoint(lines[0].p2, 30, 0, "first piece");
  ExpectPoint(lines[1].p1, 30, 0, "second piece");
}

TEST(ContextCommands, DivideSplitsLinesAndArcsAtTheClickPoint) {
  // One row of the table: circle selects whether arc and arcs or the fixed line (0,0)-(100,0) and
  // lines are used. The expected pieces stand in record order, because the results are compared
  // index by index.
  struct Case {
    const char* name;
    bool circle;
    tagBCIRC arc;
    tagBPOINT at;
    std::vector<std::pair<double, double>> arcs;  // start, sweep
    std::vector<tagBLINE> lines;
  };
  // Only the direction from the centre counts for a circle: (0, 25) is at 90 degrees although the
  // radius is 10, giving 0 to 90 and 90 to 360. From a start of 45, a click at direction 0 is
  // reached after 315 degrees, which leaves 45 from 0. On a line the foot is not clamped to the
  // ends: x = 150 gives (0,0)-(150,0) and a second piece running back from 150 to 100.
  const std::vector<Case> cases = {
      {"full circle at 90", true, {0, 0, 10, 0, 360}, {0, 25}, {{0, 90}, {90, 270}}, {}},
      {"full circle starting at 45, at 0",
       true,
       {0, 0, 10, 45, 360},
       {3, 0},
       {{45, 315}, {0, 45}},
       {}},
      {"arc 0-180 at 120",
       true,
       {0, 0, 10, 0, 180},
       {-5, 8.660254037844386},
       {{0, 120}, {120, 60}},
       {}},
      {"line beyond its end", false, {}, {150, 20}, {}, {{{0, 0}, {150, 0}}, {{150, 0}, {100, 0}}}},
  };
  for (const Case& c : cases) {
    ContextFixture f;
    const int index = c.circle ? f.Arc(c.arc.cx, c.arc.cy, c.arc.r, c.arc.start, c.arc.sweep)
                               : f.Line(0, 0, 100, 0);
    f.At(c.circle ? FIG_CIRCLE : FIG_LINE, index, c.at.x, c.at.y);
    f.cmd(kCmdContextDivide);
    if (c.circle) {
      const std::vector<tagBCIRC> arcs = f.LiveCircles();
      ASSERT_EQ(arcs.size(), c.arcs.size()) << c.name;
      for (std::size_t i = 0; i < arcs.size(); ++i) {
        EXPECT_NEAR(arcs[i].start, c.arcs[i].first, 1e-6) << c.name << " " << i;
        EXPECT_NEAR(arcs[i].sweep, c.arcs[i].second, 1e-6) << c.name << " " << i;
        EXPECT_DOUBLE_EQ(arcs[i].r, c.arc.r) << c.name;
      }
    } else {
      const std::vector<tagBLINE> lines = f.LiveLines();
      ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        ExpectPoint(lines[i].p1, c.lines[i].p1.x, c.lines[i].p1.y, c.name);
        ExpectPoint(lines[i].p2, c.lines[i].p2.x, c.lines[i].p2.y, c.name);
      }
    }
  }
}

// ---- vertex move -------------------------------------------------------------------------------

TEST(ContextCommands, VertexMoveMovesTheChosenVertex) {
  // One row: the entity, the click that chooses the vertex, the drag mode expected while it moves,
  // and the points after it is dropped at (40, 60).
  struct Case {
    const char* name;
    std::vector<tagBPOINT> polyline;  // empty: the line (0,0)-(100,0)
    tagBPOINT at;
    // In these rows 18 goes with a vertex that has one neighbour (a line's end, an open polyline's
    // last point) and 22 with one between two neighbours, including the joint of a closed
    // polyline.
    int dragMode;
    std::vector<tagBPOINT> expected;  // the line's ends or the polyline's points
  };
  const tagBPOINT to{40, 60};
  // The vertex nearest the click moves. At (50, 0) both ends of the line are 50 away and the
  // second one wins; at (10, 3) the first is clearly nearer. A closed polyline stores its joint
  // twice, as first and last point, so both copies must move or the outline would open.
  const std::vector<Case> cases = {
      {"line clicked in its middle moves the second end", {}, {50, 0}, 18, {{0, 0}, to}},
      {"line clicked near its first end", {}, {10, 3}, 18, {to, {100, 0}}},
      {"closed polyline vertex 0 moves the last point too",
       {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
       {2, 1},
       22,
       {to, {100, 0}, {100, 100}, {0, 100}, to}},
      {"closed polyline's last point counts as vertex 0",
       {{0, 0}, {100, 0}, {100, 100}, {0, 0}},
       {0, 0},
       22,
       {to, {100, 0}, {100, 100}, to}},
      {"open polyline's last vertex",
       {{0, 0}, {100, 0}, {100, 100}},
       {99, 99},
       18,
       {{0, 0}, {100, 0}, to}},
      {"open polyline's inner vertex",
       {{0, 0}, {100, 0}, {100, 100}},
       {98, 1},
       22,
       {{0, 0}, to, {100, 100}}},
  };
  for (const Case& c : cases) {
    ContextFixture f;
    const bool line = c.polyline.empty();
    const int index = line ? f.Line(0, 0, 100, 0) : f.Polyline(c.polyline);
    f.At(line ? FIG_LINE : FIG_POLYLINE, index, c.at.x, c.at.y);
    f.cmd(ID_MOVE_VERTEX);
    ASSERT_EQ(f.engine.nCommand, ID_MOVE_VERTEX) << c.name;
    EXPECT_EQ(f.h.dragMode(), c.dragMode) << c.name;
    EXPECT_EQ(f.prompt(), 474) << c.name;
    // Taken once the command is waiting for its click, so the step counted below is the one made
    // by dropping the vertex.
    const int steps = f.doc.UndoStepCounter();
    f.click(to.x, to.y);
    EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1) << c.name;
    // One click finishes the move; the command does not stay active for another vertex.
    EXPECT_NE(f.engine.nCommand, ID_MOVE_VERTEX) << c.name;
    std::vector<tagBPOINT> got;
    if (line) {
      const std::vector<tagBLINE> lines = f.LiveLines();
      ASSERT_EQ(lines.size(), 1u) << c.name;
      got = {lines[0].p1, lines[0].p2};
    } else {
      got = f.LivePolylinePoints();
      // The polyline's segment lines follow its points; no free line is left.
      EXPECT_TRUE(f.LiveLines().empty()) << c.name;
      // n points give n - 1 segments, and segment i runs from point i to point i + 1, so the
      // closed square's five points must show four lines. This catches a move that updates the
      // points but leaves old segment lines behind.
      const std::vector<tagBLINE> seen = SeenLines(f.doc);
      ASSERT_EQ(seen.size(), c.expected.size() - 1) << c.name;
      for (std::size_t i = 0; i < seen.size(); ++i) {
        ExpectPoint(seen[i].p1, c.expected[i].x, c.expected[i].y, c.name);
        ExpectPoint(seen[i].p2, c.expected[i + 1].x, c.expected[i + 1].y, c.name);
      }
    }
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i)
      ExpectPoint(got[i], c.expected[i].x, c.expected[i].y, c.name);
  }
}

// The click at (90, 0) picks the end at (100, 0), so (0, 0) stays fixed. Dropping the vertex there
// would make a line of length 0; the click is ignored and the command keeps waiting for another
// point.
TEST(ContextCommands, VertexMoveOntoTheFixedEndChangesNothing) {
  ContextFixture f;
  const int line = f.Line(0, 0, 100, 0);
  f.At(FIG_LINE, line, 90, 0);
  f.cmd(ID_MOVE_VERTEX);
  const Snapshot before = f.Snap();
  f.click(0, 0);
  EXPECT_EQ(f.Snap(), before);
  EXPECT_EQ(f.engine.nCommand, ID_MOVE_VERTEX);
}

// ---- radius change ------------------------------------------------------------------------------

TEST(ContextCommands, RadiusChangeTakesTheDistanceOfTheClickAndResumes) {
  // The centre is (10, 10), so the click at (10, 30) gives a radius of 20. Start and sweep stay at
  // 30 and 120: the click sets the radius, not the arc's extent.
  ContextFixture f;
  const int arc = f.Arc(10, 10, 5, 30, 120);
  f.cmd(ID_TWO_POINT_LINE);
  f.At(FIG_CIRCLE, arc, 10, 15);
  f.cmd(ID_CHANGE_RADIUS);
  ASSERT_EQ(f.engine.nCommand, ID_CHANGE_RADIUS);
  EXPECT_EQ(f.h.dragMode(), 24);
  const int steps = f.doc.UndoStepCounter();
  f.click(10, 30);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  const std::vector<tagBCIRC> arcs = f.LiveCircles();
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_DOUBLE_EQ(arcs[0].r, 20);
  EXPECT_DOUBLE_EQ(arcs[0].start, 30);
  EXPECT_DOUBLE_EQ(arcs[0].sweep, 120);
  // The radius change had interrupted the two-point line, which must be the current command again
  // once the new radius is set.
  EXPECT_EQ(f.engine.nCommand, ID_TWO_POINT_LINE);
}

// ---- update handlers -----------------------------------------------------------------------------

TEST(ContextCommands, CommandEntriesAreDisabledWhileTheirCommandRuns) {
  for (const int id : {32920, 32925, ID_MOVE_VERTEX, 32924, ID_CHANGE_RADIUS}) {
    ContextFixture f;
    f.At(FIG_CIRCLE, f.Arc(0, 0, 10, 0, 360), 10, 0);
    EXPECT_TRUE(f.Enabled(id)) << id;
    // Starts the command on the engine directly rather than through the handler, so the entry's
    // state depends on the running command and not on anything the handler does.
    f.engine.BeginCommand(id, 32875);
    EXPECT_FALSE(f.Enabled(id)) << id;
    f.end();
    EXPECT_TRUE(f.Enabled(id)) << id;
  }
}

TEST(ContextCommands, EntriesNeedAContextPickAndHookOnlyEntriesTheirHook) {
  ContextFixture f;
  // Nothing has been picked in this new fixture, so there is no entity to delete.
  EXPECT_FALSE(f.Enabled(kCmdContextDelete));
  const int line = f.Line(0, 0, 10, 0);
  f.At(FIG_LINE, line, 5, 0);
  EXPECT_TRUE(f.Enabled(kCmdContextDelete));
  // A pick alone does not enable these two ids.
  for (const int id : {32890, 33490}) EXPECT_FALSE(f.Enabled(id)) << id;
  // The text entries go to the text edits, on a text only.
  for (const int id : {32917, 32923, 33095}) EXPECT_TRUE(f.Enabled(id)) << id;
  // The session hands the dimension entries to the dimension edits; without
  // that hook they are off.
  for (const int id : {33353, 33366, 33449, 33414, 33470, 33383}) EXPECT_TRUE(f.Enabled(id)) << id;
  f.context.Hooks().dimensionCommand = nullptr;
  EXPECT_FALSE(f.Enabled(33383));
  // An empty function is enough, since the update handler looks at whether the hook is set and
  // does not call it for a result.
  f.context.Hooks().dimensionCommand = [](int) {};
  EXPECT_TRUE(f.Enabled(33383));
  // The pick still names this index, but its record is no longer live, so the entry has to go off.
  // A pick can outlive its entity.
  f.doc.RecordLineChange(UNDO_DELETED, line);
  EXPECT_FALSE(f.Enabled(kCmdContextDelete));
}

TEST(ContextCommands, TextMoveFromTheMenuTakesTheTextUnderTheCursor) {
  for (const int id : {32923, 33095}) {
    ContextFixture f;
    const int text = f.h.AddText(10, 10, "ABC");
    f.At(FIG_TEXT, text, 10, 10);
    // No click follows: starting the command from the menu must itself put the picked text on the
    // selection list, so the user does not have to pick it twice.
    f.cmd(id);
    EXPECT_EQ(f.engine.nCommand, id);
    // Has to stop the test when the list is empty, because back() on an empty container is
    // undefined.
    ASSERT_FALSE(f.s.selection.lists.texts.empty()) << id;
    EXPECT_EQ(f.s.selection.lists.texts.back().index, text) << id;
    f.end();
  }
}

// ---- texts and links -----------------------------------------------------------------------------

TEST(ContextCommands, ClipboardGetsTheTextsFirstLine) {
  // The text is cut at its first line break. When it starts with a break the first line is empty,
  // and then neither hook is called, which the empty vector expresses.
  struct Case {
    const char* text;
    std::vector<std::string> copied;
  };
  const std::vector<Case> cases = {
      {"first\r\nsecond", {"first"}},
      {"one line", {"one line"}},
      {"\r\nstarts with a return", {}},
  };
  for (const Case& c : cases) {
    ContextFixture f;
    std::vector<std::string> copied, typed;
    // Both hooks record every call, so the comparisons below check the number of calls as well as
    // the strings; the fake clipboard reports success.
    f.context.Hooks().copyToClipboard = [&](const std::string& t) {
      copied.push_back(t);
      return true;
    };
    f.context.Hooks().addTypedString = [&](const std::string& t) { typed.push_back(t); };
    f.At(FIG_TEXT, f.h.AddText(0, 0, c.text), 0, 0);
    f.cmd(kCmdCopyTextToClipboard);
    EXPECT_EQ(copied, c.copied) << c.text;
    EXPECT_EQ(typed, c.copied) << c.text;
  }
}

TEST(ContextLinks, TargetsAreSplitAndClassified) {
  struct Case {
    const char* text;
    LinkKind kind;
    const char* target;
  };
  const std::vector<Case> cases = {
      {"<A HREF=https://example.org/a>site</A>", LinkKind::Web, "https://example.org/a"},
      {"<a href=\"http://x.test\">x</a>", LinkKind::Web, "http://x.test"},
      {"<A HREF=mailto:someone@example.org>mail</A>", LinkKind::Mail, "mailto:someone@example.org"},
      {"<A HREF=file:///home/u/plan.pdf>plan</A>", LinkKind::File, "/home/u/plan.pdf"},
      {"/home/u/notes.txt", LinkKind::File, "/home/u/notes.txt"},
      {"<A HREF=>empty</A>", LinkKind::None, ""},
      {"file://", LinkKind::None, ""},
  };
  for (const Case& c : cases) {
    const LinkRequest r = ClassifyLinkTarget(SplitLinkText(c.text));
    EXPECT_EQ(r.kind, c.kind) << c.text;
    // For None the target carries no meaning here, so the rows leave it empty and it is not
    // compared.
    if (r.kind != LinkKind::None) {
      EXPECT_EQ(r.target, c.target) << c.text;
    }
  }
}

TEST(ContextLinks, TextAndGroupEntriesOpenTheirTargets) {
  ContextFixture f;
  std::vector<LinkRequest> opened;
  f.context.Hooks().openLink = [&](const LinkRequest& r) { opened.push_back(r); };
  const int text = f.h.AddText(0, 0, "<A HREF=https://example.org>x</A>");
  f.At(FIG_TEXT, text, 0, 0);
  f.cmd(33358);
  f.cmd(33360);
  const int group = f.doc.NewNamedGroup("g", "mailto:a@example.org");
  const int line = f.Line(0, 0, 10, 0);
  // The line reaches its group through the link number in its head, so setting that is enough for
  // the group entry to find the target.
  f.doc.m_Lines[line].head.link = group;
  f.At(FIG_LINE, line, 5, 0);
  f.cmd(33362);
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0].kind, LinkKind::Web);
  EXPECT_EQ(opened[0].target, "https://example.org");
  EXPECT_EQ(opened[1].kind, LinkKind::Mail);
  // The mail entry takes the whole text as the address and does not look inside the anchor, hence
  // the markup after mailto:. The web entry on the same text did extract the target.
  EXPECT_EQ(opened[1].target, "mailto:<A HREF=https://example.org>x</A>");
  EXPECT_EQ(opened[2].kind, LinkKind::Mail);
  EXPECT_EQ(opened[2].target, "mailto:a@example.org");
}

TEST(ContextLinks, TheMailEntryAddsMailtoOnlyWhenMissing) {
  // The third row shows that surrounding blanks are trimmed and that an existing prefix is
  // recognised in capitals and kept as written, rather than getting a second one in front.
  const struct {
    const char* text;
    const char* target;
  } cases[] = {
      {"a@example.org", "mailto:a@example.org"},
      {"mailto:a@example.org", "mailto:a@example.org"},
      {" MAILTO:b@example.org ", "MAILTO:b@example.org"},
  };
  for (const auto& c : cases) {
    ContextFixture f;
    std::vector<LinkRequest> opened;
    f.context.Hooks().openLink = [&](const LinkRequest& r) { opened.push_back(r); };
    const int group = f.doc.NewNamedGroup("g", c.text);
    const int line = f.Line(0, 0, 10, 0);
    f.doc.m_Lines[line].head.link = group;
    f.At(FIG_LINE, line, 5, 0);
    f.cmd(33364);
    ASSERT_EQ(opened.size(), 1u) << c.text;
    EXPECT_EQ(opened[0].kind, LinkKind::Mail);
    EXPECT_EQ(opened[0].target, c.target);
  }
}

// ---- layers and attributes ---------------------------------------------------------------------

TEST(ContextCommands, TakingLayerAndAttributesFollowsTheColourCorrespondence) {
  // Colour and width are taken in both modes. The layer is taken in mode 0 and stays at the write
  // layer in mode 1.
  struct Case {
    int mode;
    int expectedLayer;
  };
  // The entity: layer 0x23, colour 5, width 3; the write layer 0x01.
  for (const Case& c : {Case{0, 0x23}, Case{1, 0x01}}) {
    ContextFixture f;
    f.doc.m_Native.colorMode = c.mode;
    // The write layer must differ from the entity's 0x23, or the two modes would give the same
    // result.
    f.s.layers.SetWriteLayer(-1, 0x01);
    const int line = f.Line(0, 0, 10, 0);
    f.doc.m_Lines[line].head.layer = 0x23;
    f.doc.m_Lines[line].head.color = 5;
    f.doc.m_Lines[line].head.lineWidth = 3;
    f.At(FIG_LINE, line, 5, 0);
    f.cmd(kCmdTakeLayerAndAttributes);
    EXPECT_EQ(f.doc.m_nCurColor, 5) << c.mode;
    EXPECT_EQ(f.doc.m_nCurWidth, 3) << c.mode;
    EXPECT_EQ(f.doc.m_nCurLayer, c.expectedLayer) << c.mode;
  }
}

TEST(ContextCommands, LayerDisplayEntriesSetTheEntitysLayer) {
  // Read-only is shown but not editable, shown is both, hidden is neither.
  struct Case {
    int command;
    int shown, editable;
  };
  for (const Case& c : {Case{kCmdContextLayerReadOnly, 1, 0}, Case{kCmdContextLayerShown, 1, 1},
                        Case{kCmdContextLayerHidden, 0, 0}}) {
    ContextFixture f;
    const int line = f.Line(0, 0, 10, 0);
    f.doc.m_Lines[line].head.layer = 0x34;
    f.At(FIG_LINE, line, 5, 0);
    f.cmd(c.command);
    EXPECT_EQ(f.doc.m_Layers[0x34].shown, c.shown) << c.command;
    EXPECT_EQ(f.doc.m_Layers[0x34].editable, c.editable) << c.command;
    // Hiding is the one of the three that adds to the hidden-layer history, so the other two must
    // leave it empty.
    const bool history = !f.s.layers.hiddenHistory.empty();
    EXPECT_EQ(history, c.command == kCmdContextLayerHidden) << c.command;
  }
}

TEST(ContextCommands, ChangeAttributesReplacesTheEntityInOneStep) {
  ContextFixture f;
  const int line = f.Line(0, 0, 10, 0);
  f.doc.m_Lines[line].head.color = 1;
  // Changed after the line was made, so the line still carries the old attributes and the command
  // has something to apply.
  f.doc.m_nCurColor = 6;
  f.doc.m_nCurWidth = 4;
  f.At(FIG_LINE, line, 5, 0);
  const int steps = f.doc.UndoStepCounter();
  f.cmd(kCmdContextChangeAttributes);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  // The entity is replaced, not edited in place: the old record stays at index 0 with a negative
  // state and the new one is appended at index 1. Undo can then revive the old record with its
  // colour untouched.
  ASSERT_EQ(f.doc.m_Lines.Count(), 2);
  EXPECT_LT(f.doc.m_Lines[line].head.state, 0);
  EXPECT_EQ(f.doc.m_Lines[1].head.color, 6);
  EXPECT_EQ(f.doc.m_Lines[1].head.lineWidth, 4);
  f.doc.UndoStep(false);
  EXPECT_GE(f.doc.m_Lines[line].head.state, 0);
  EXPECT_EQ(f.doc.m_Lines[line].head.color, 1);
}

TEST(ContextCommands, CurveDivisionCountFromTheDialogReplacesTheCurve) {
  ContextFixture f;
  const int curve = f.Curve({{0, 0}, {10, 5}, {20, 0}, {30, 5}});
  std::vector<int> presets;
  // The dialog receives the curve's present count and writes the new one through the pointer;
  // returning 1 means OK.
  f.context.Hooks().runDivisionDialog = [&](int* count, const tagBPOINT&) {
    presets.push_back(*count);
    *count = 6;
    return 1;
  };
  f.At(FIG_CURVE, curve, 10, 5);
  const int steps = f.doc.UndoStepCounter();
  f.cmd(kCmdContextCurveDivisions);
  // Also proves that the dialog ran exactly once, with 0 as the count of a curve that has not been
  // given one.
  EXPECT_EQ(presets, std::vector<int>{0});
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  ASSERT_EQ(f.doc.m_Curves.Count(), 2);
  EXPECT_LT(f.doc.m_Curves[curve].head.state, 0);
  EXPECT_EQ(f.doc.m_Curves[1].divisions, 6);
  // The curve started with 4 computed points equal to its control points; more than 4 shows that
  // the points were recomputed for the new count, not just copied.
  EXPECT_GT(f.doc.m_Curves[1].nComputed, 4);
  f.doc.UndoStep(false);
  EXPECT_GE(f.doc.m_Curves[curve].head.state, 0);
  EXPECT_LT(f.doc.m_Curves[1].head.state, 0);
}

TEST(ContextCommands, UngroupFreesTheGroupsMembersInOneStep) {
  ContextFixture f;
  const int g = f.doc.NewGroup();
  const int a = f.Line(0, 0, 10, 0);
  const int b = f.Line(0, 5, 10, 5);
  f.Line(0, 9, 10, 9);
  // Membership is held on both sides, in the line's link and in the group's member list, and the
  // test has to set both to build a consistent group.
  for (const int i : {a, b}) {
    f.doc.m_Lines[i].head.link = g;
    FigGroupAddMember(FIG_LINE, f.doc.GetGroupByNumber(g), i);
  }
  const auto before = f.Snap().lines;
  f.At(FIG_LINE, a, 5, 0);
  const int steps = f.doc.UndoStepCounter();
  f.cmd(kCmdContextUngroup);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  int live = 0;
  // Walks the whole table, so members are found whether they were changed in place or replaced by
  // new records. The third line was never in the group and must survive, which makes three live
  // lines.
  for (int i = 0; i < f.doc.m_Lines.Count(); ++i) {
    if (f.doc.m_Lines[i].head.state < 0) continue;
    ++live;
    EXPECT_EQ(f.doc.m_Lines[i].head.link, 0) << i;
  }
  EXPECT_EQ(live, 3);
  f.doc.UndoStep(false);
  EXPECT_EQ(f.Snap().lines, before);
}

TEST(ContextCommands, LineAxisAngleTakesTheLineFromItsEndNearerTheClick) {
  // From (0, 0) the line points at 30 degrees. From the far end it points at -150, and the
  // remainder modulo 90 that keeps the sign is -60, not 30; both values describe the same pair of
  // perpendicular axes.
  struct Case {
    tagBPOINT at;
    double angle;
  };
  // The line's direction from the nearer end, reduced modulo 90 degrees.
  for (const Case& c : {Case{{2, 2}, 30}, Case{{50, 28}, -60}}) {
    ContextFixture f;
    const double y = 60 * std::tan(30 * 3.14159265358979 / 180);
    const int line = f.Line(0, 0, 60, y);
    f.At(FIG_LINE, line, c.at.x, c.at.y);
    f.cmd(kCmdContextLineAxisAngle);
    EXPECT_TRUE(f.doc.Angles().m_bAxisOn) << c.angle;
    EXPECT_NEAR(f.doc.Angles().m_dAxisAngle, c.angle, 1e-6) << c.angle;
  }
}

// ---- every change: one undo step that restores the drawing ------------------------------------

TEST(ContextCommands, EveryChangeIsOneUndoStepThatRestoresTheDrawing) {
  struct Case {
    const char* name;
    // Runs before the snapshot and the step count are taken, so creating the entity is not part of
    // what is measured.
    std::function<void(ContextFixture&)> setup;  // sets the context pick
    int command;
    std::vector<tagBPOINT> clicks;
  };
  const std::vector<Case> cases = {
      {"delete a line",
       [](ContextFixture& f) { f.At(FIG_LINE, f.Line(0, 0, 10, 0), 5, 0); },
       kCmdContextDelete,
       {}},
      {"delete a polyline segment",
       [](ContextFixture& f) {
         const int p = f.Polyline({{0, 0}, {10, 0}, {10, 10}});
         // Picks the first segment as a line, not the polyline as a whole; undo must bring the
         // polyline back along with its segments.
         f.At(FIG_LINE, f.doc.m_Polylines[p].firstSegment, 5, 0);
       },
       kCmdContextDelete,
       {}},
      {"change attributes",
       [](ContextFixture& f) {
         f.doc.m_nCurColor = 7;
         f.At(FIG_CIRCLE, f.Arc(0, 0, 5, 0, 360), 5, 0);
       },
       kCmdContextChangeAttributes,
       {}},
      {"divide a circle",
       [](ContextFixture& f) { f.At(FIG_CIRCLE, f.Arc(0, 0, 5, 0, 360), 0, 5); },
       kCmdContextDivide,
       {}},
      {"divide a polyline segment",
       [](ContextFixture& f) {
         const int p = f.Polyline({{0, 0}, {10, 0}, {10, 10}});
         f.At(FIG_LINE, f.doc.m_Polylines[p].firstSegment, 5, 0);
       },
       kCmdContextDivide,
       {}},
      {"bring to front",
       [](ContextFixture& f) { f.At(FIG_LINE, f.Line(0, 0, 10, 0), 5, 0); },
       kCmdBringLineToFront,
       {}},
      {"polyline to segments",
       [](ContextFixture& f) {
         f.At(FIG_POLYLINE, f.Polyline({{0, 0}, {10, 0}, {10, 10}}), 5, 0);
       },
       kCmdContextExplodeToSegments,
       {}},
      {"curve to polyline",
       [](ContextFixture& f) {
         f.At(FIG_CURVE, f.Curve({{0, 0}, {10, 5}, {20, 0}}), 10, 5);
       },
       kCmdContextToPolyline,
       {}},
      {"vertex move",
       [](ContextFixture& f) { f.At(FIG_LINE, f.Line(0, 0, 10, 0), 9, 0); },
       ID_MOVE_VERTEX,
       {{20, 20}}},
      {"radius change",
       [](ContextFixture& f) { f.At(FIG_CIRCLE, f.Arc(0, 0, 5, 0, 360), 5, 0); },
       ID_CHANGE_RADIUS,
       {{0, 8}}},
  };
  for (const Case& c : cases) {
    ContextFixture f;
    c.setup(f);
    const Snapshot before = f.Snap();
    const int steps = f.doc.UndoStepCounter();
    f.cmd(c.command);
    // Empty for commands that finish at once; the vertex move and the radius change need one click
    // before they alter anything.
    for (const tagBPOINT& p : c.clicks) f.click(p.x, p.y);
    EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1) << c.name;
    // A snapshot holds record indices as well as geometry, so replacing a record by an equal one
    // at another index counts as a change. It holds no colours or widths, so a change of those
    // alone would not be seen.
    EXPECT_FALSE(f.Snap() == before) << c.name;
    f.doc.UndoStep(false);
    EXPECT_EQ(f.Snap(), before) << c.name;
  }
}

}  // namespace
}  // namespace tv::cmdtest
