// The attribute engine through the command harness: what each command
// changes, that every change is a replacement undone in one step with
// every old record back as it was, and the grouping commands.
#include <gtest/gtest.h>

#include <cstring>

#include "cad/engine/pick.h"
#include "cad/layers/attr_current.h"
#include "cad/layers/attr_engine.h"
#include "cad/layers/layer_name_attr.h"
#include "cad/layers/subfig_ops.h"
#include "cad/model/line_view.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

using harness::EngineHarness;

// Appends the raw bytes of one value. The head overloads below call it field by field rather than
// on the whole struct, so padding between head fields never enters a comparison.
template <class T>
void PutBytes(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void PutHead(std::string& out, const tagFIGHEADS& h) {
  PutBytes(out, h.state);
  PutBytes(out, h.subfig);
  PutBytes(out, h.link);
  PutBytes(out, h.layer);
  PutBytes(out, h.color);
}
void PutHead(std::string& out, const tagFIGHEAD& h) {
  // The cast selects the overload for the base struct. Passing h as it is would pick this same
  // function again and recurse without end.
  PutHead(out, static_cast<const tagFIGHEADS&>(h));
  PutBytes(out, h.lineType);
  PutBytes(out, h.lineWidth);
}

// Every record of the kinds the tests make, as bytes, in store order.
std::vector<std::string> Snapshot(CDrawDoc& d) {
  // The leading letter keeps records of different kinds apart, and since the head's state is among
  // the bytes, a deleted record never compares equal to its live form. Lines, polylines, circles,
  // marks and texts follow in that fixed order, so two snapshots can be compared as sequences.
  std::vector<std::string> v;
  for (int i = 0; i < d.m_Lines.Count(); ++i) {
    std::string s = "L";
    PutHead(s, d.m_Lines[i].head);
    PutBytes(s, d.m_Lines[i].line);
    v.push_back(s);
  }
  for (int i = 0; i < d.m_Polylines.Count(); ++i) {
    std::string s = "P";
    PutHead(s, d.m_Polylines[i].head);
    PutBytes(s, d.m_Polylines[i].firstSegment);
    for (const tagBPOINT& p : d.m_Polylines[i].points) PutBytes(s, p);
    v.push_back(s);
  }
  for (int i = 0; i < d.m_Circles.Count(); ++i) {
    std::string s = "C";
    PutHead(s, d.m_Circles[i].head);
    PutBytes(s, d.m_Circles[i].circ);
    v.push_back(s);
  }
  for (int i = 0; i < d.m_Marks.Count(); ++i) {
    std::string s = "M";
    PutHead(s, d.m_Marks[i].head);
    PutBytes(s, d.m_Marks[i].pos);
    v.push_back(s);
  }
  for (int i = 0; i < d.m_Texts.Count(); ++i) {
    std::string s = "T";
    PutHead(s, d.m_Texts[i].head);
    PutBytes(s, d.m_Texts[i].attr.pos);
    // A text without a string and one with an empty string give the same bytes here.
    s += d.m_Texts[i].attr.text.value_or("");
    v.push_back(s);
  }
  return v;
}

// Fixture with one entity of each kind, an engine wired to the harness, and a snapshot of the
// drawing to compare with after undo. Tests either drive a command through h (cmd, pick, finish)
// or call attrs.Apply directly with vecPicks; both work on the same list, h.picks.picked.
class AttrEngineTest : public ::testing::Test {
 protected:
  AttrEngineTest() : attrs(h.session.attributes) {
    attrs.picks = [this] { return &vecPicks; };
    // The step routines (headless sessions keep placeholders); the map
    // entries go to a scratch map.
    attrs.Register(scratch, h.engine);
    // Routes these command ids from the harness to the session's dispatcher. The id is captured by
    // value because the handler runs long after the loop variable is gone. Commands not listed
    // here need a handler set in their own test, as the group name and take-attributes tests do.
    for (int id : {ID_CHANGE_LAYER_AND_ATTRIBUTES, ID_GROUP, ID_GROUP_PARTS, ID_EXPLODE_PARTS,
                   ID_EXPLODE_GROUPS, ID_CHANGE_COLOR_AND_WIDTH, ID_CHANGE_TO_LAYER_ATTRIBUTES})
      h.handlers[id] = [id](EngineHarness& e) { e.session.docCommands.Dispatch(id); };
    line = h.AddLine(0, 0, 10, 0);
    poly = h.AddPolyline({{0, 20}, {10, 20}, {10, 30}}, true);
    circle = h.AddCircle(50, 50, 5);
    point = h.AddPoint(70, 70);
    text = h.AddText(90, 90, "abc");
    // Circle, point and line share colour 5 so that a rule for that colour meets several kinds,
    // while circle and line sit on layers 20 and 3 so that layer rules give them different
    // results.
    h.doc.m_Circles[circle].head.color = 5;
    h.doc.m_Circles[circle].head.layer = 20;
    h.doc.m_Marks[point].head.color = 5;
    h.doc.m_Lines[line].head.color = 5;
    h.doc.m_Lines[line].head.layer = 3;
    // Taken last, after the heads are edited. A test that changes records before running its
    // command has to take the snapshot again, or the undo check compares with a stale state.
    before = Snapshot(h.doc);
  }

  // Marks the five original records by their indexes. Once a command has replaced them, these
  // indexes point at deleted records, and a test must pick the replacements at the end of the
  // arrays instead.
  void PickAll() {
    h.picks.picked = {{FIG_LINE, line},
                      {FIG_POLYLINE, poly},
                      {FIG_CIRCLE, circle},
                      {FIG_POINT, point},
                      {FIG_TEXT, text}};
  }
  // The records that existed before, after undo: unchanged byte for byte;
  // the replacements: deleted.
  void ExpectUndoneByteForByte() {
    // Keeps the records whose bytes occur in the old snapshot and requires the result to equal
    // that snapshot. An original that was not restored makes the list shorter, and a live
    // replacement identical to an original makes it longer.
    const std::vector<std::string> after = Snapshot(h.doc);
    std::vector<std::string> kept;
    for (const std::string& s : after) {
      if (std::find(before.begin(), before.end(), s) != before.end()) kept.push_back(s);
    }
    EXPECT_EQ(kept, before);
    // A replacement with changed attributes would be filtered out above without a complaint, so
    // the circles are checked separately: each one but the original must have a negative state,
    // the mark of a deleted record.
    for (int i = 0; i < h.doc.m_Circles.Count(); ++i) {
      if (i == circle) continue;
      EXPECT_LT(h.doc.m_Circles[i].head.state, 0);
    }
  }

  // Must stay the first member: attrs and vecPicks are initialised from it, and members are built
  // in the order of declaration.
  EngineHarness h;
  CommandMap scratch;
  AttributeEngine& attrs;
  VectorAttrPicks vecPicks{h.picks.picked};
  int line = 0, poly = 0, circle = 0, point = 0, text = 0;
  std::vector<std::string> before;
};

// The command only prompts at first; the change happens on finish, after the picks are made.
// Replacements are appended, so the new circle is the last one while the old index holds the
// deleted original.
TEST_F(AttrEngineTest, ChangeToCurrentAttributesIsUndoneByteForByte) {
  h.doc.m_nCurColor = 7;
  h.doc.m_nCurLineType = 2;
  h.doc.m_nCurWidth = 4;
  h.doc.m_nCurLayer = 33;
  const int undoBefore = h.doc.UndoStepCounter();
  h.cmd(ID_CHANGE_LAYER_AND_ATTRIBUTES);
  EXPECT_EQ(h.promptId(), 573);
  PickAll();
  h.finish();
  // Five entities are changed, but the step counter rises by one, so a single undo takes all of
  // them back.
  EXPECT_EQ(h.doc.UndoStepCounter(), undoBefore + 1);
  EXPECT_LT(h.doc.m_Circles[circle].head.state, 0);
  const tagFIGCIRC& c = h.doc.m_Circles[h.doc.m_Circles.Count() - 1];
  EXPECT_EQ(c.head.color, 7);
  EXPECT_EQ(c.head.lineType, 2);
  EXPECT_EQ(c.head.lineWidth, 4);
  EXPECT_EQ(c.head.layer, 33);
  EXPECT_EQ(h.doc.m_Texts[h.doc.m_Texts.Count() - 1].attr.text.value_or(""), "abc");
  EXPECT_TRUE(h.picks.picked.empty());
  h.cmd(kCmdCommandEnd);
  h.doc.OnEditUndo();
  ExpectUndoneByteForByte();
}

TEST_F(AttrEngineTest, AnEntityAlreadyLikeTheCurrentOnesIsKept) {
  // With colour as the only flag and the current colour equal to the circle's 5, there is nothing
  // to change and no second circle appears.
  h.settings.attrCommands.changeFlags = ATTR_COLOR;
  h.doc.m_nCurColor = 5;
  h.picks.picked = {{FIG_CIRCLE, circle}};
  attrs.Apply(vecPicks, ID_CHANGE_LAYER_AND_ATTRIBUTES, true);
  EXPECT_EQ(h.doc.m_Circles.Count(), 1);
  // The pick is still recorded in previous although no record was replaced.
  EXPECT_EQ(vecPicks.previous.size(), 1u);
  // A line type asked of a text replaces it even when its colour matches.
  h.settings.attrCommands.changeFlags = ATTR_COLOR | ATTR_LINETYPE;
  // The current colour is set to the text's own, so only the line type flag can be the cause of
  // the replacement.
  h.doc.m_nCurColor = h.doc.m_Texts[text].head.color;
  h.picks.picked = {{FIG_TEXT, text}};
  attrs.Apply(vecPicks, ID_CHANGE_LAYER_AND_ATTRIBUTES, true);
  EXPECT_EQ(h.doc.m_Texts.Count(), 2);
}

TEST_F(AttrEngineTest, ColourAndWidthTheHighestRowWinsAndUndoRestores) {
  attrs.runColorWidthDialog = [](std::array<ColorWidthRow, 16>& rows) {
    // Starts from default rows, so only rows 2 and 9 apply. Both match colour 5: row 2 would give
    // colour 7 and width 3, row 9 keeps the colour and gives width 6.
    rows.fill(ColorWidthRow{});
    rows[2] = {5, 7, 3};
    rows[9] = {5, -1, 6};  // wins: colour kept, width 6
    return true;
  };
  // No picks are made and finish is not called; the command works on the drawing as soon as the
  // dialog returns true, and leaves no command running.
  h.cmd(ID_CHANGE_COLOR_AND_WIDTH);
  const tagFIGCIRC& c = h.doc.m_Circles[h.doc.m_Circles.Count() - 1];
  ASSERT_EQ(h.doc.m_Circles.Count(), 2);
  EXPECT_EQ(c.head.color, 5);
  EXPECT_EQ(c.head.lineWidth, 6);
  EXPECT_EQ(h.doc.m_Marks.Count(), 1);  // the point's row has no colour to give
  EXPECT_EQ(h.command(), 0);
  h.doc.OnEditUndo();
  ExpectUndoneByteForByte();
}

// Runs the three dialog modes on the same drawing, with an undo after each so that every mode
// starts from colour 5. In mode 2 the colours equal the layer number modulo 16: 20 gives 4 and 3
// gives 3. In mode 3 the circle takes colour 12 from its layer's attribute, and the line, whose
// layer has none, keeps 5.
TEST_F(AttrEngineTest, LayerAttributeModes) {
  struct Case {
    int mode;
    int circleColour;  // layer 20
    int lineColour;  // layer 3
  } cases[] = {{1, 5, 3}, {2, 4, 3}, {3, 12, 5}};
  for (const Case& c : cases) {
    attrs.runLayerAttrDialog = [&c](int) { return c.mode; };
    LayerNameAttr forTwenty{"", 12, 1, 3};
    // The hook returns the address of a variable local to this pass, so it is set anew in each
    // pass before the command runs.
    h.session.layers.hooks.findNameAttribute = [&](int layer) {
      return layer == 20 ? &forTwenty : nullptr;
    };
    // Undone replacements stay in the arrays as deleted records, so the counts are read afresh in
    // each pass.
    const int circles = h.doc.m_Circles.Count(), lines = h.doc.m_Lines.Count();
    h.cmd(ID_CHANGE_TO_LAYER_ATTRIBUTES);
    // If the count grew, the live circle is the last record; otherwise nothing was replaced and
    // the original index is still the live one. The line is read in the same way.
    const int newCircles = h.doc.m_Circles.Count() - circles;
    const int circleNow = newCircles ? h.doc.m_Circles[h.doc.m_Circles.Count() - 1].head.color
                                     : h.doc.m_Circles[circle].head.color;
    const int lineNow = h.doc.m_Lines.Count() > lines
                            ? h.doc.m_Lines[h.doc.m_Lines.Count() - 1].head.color
                            : h.doc.m_Lines[line].head.color;
    EXPECT_EQ(circleNow, c.circleColour) << c.mode;
    EXPECT_EQ(lineNow, c.lineColour) << c.mode;
    EXPECT_EQ(h.doc.m_Marks.Count(), 1) << c.mode;  // points never change
    EXPECT_EQ(h.doc.m_Texts.Count(), 1) << c.mode;
    h.doc.OnEditUndo();
    ExpectUndoneByteForByte();
  }
}

TEST_F(AttrEngineTest, GroupPartsMakesOneGroupPerPart) {
  const int a = h.doc.NewNamedPart("door", "door.jwk", "D1");
  const int b = h.doc.NewNamedPart("window", "win.jwk", nullptr);
  // A negative link is the number of a part, a positive one that of a group. Line and circle go
  // into the first part, the point into the second, and polyline and text into none.
  h.doc.m_Lines[line].head.link = -a;
  h.doc.m_Circles[circle].head.link = -a;
  h.doc.m_Marks[point].head.link = -b;
  // The links were set after the constructor took its snapshot, so it is taken again.
  before = Snapshot(h.doc);
  const int groups = h.doc.m_Groups.Count();
  PickAll();
  h.cmd(ID_GROUP_PARTS);
  h.picks.picked.clear();
  PickAll();
  h.finish();
  ASSERT_EQ(h.doc.m_Groups.Count(), groups + 2);
  const int circleLink = h.doc.m_Circles[h.doc.m_Circles.Count() - 1].head.link;
  const int lineLink = h.doc.m_Lines[h.doc.m_Lines.Count() - 1].head.link;
  const int pointLink = h.doc.m_Marks[h.doc.m_Marks.Count() - 1].head.link;
  EXPECT_EQ(circleLink, lineLink);
  EXPECT_NE(circleLink, pointLink);
  EXPECT_GT(circleLink, 0);
  // The new group inherits the part's name and its third argument, "D1", as link text.
  EXPECT_EQ(h.doc.GetGroupByNumber(circleLink)->name.value_or(""), "door");
  EXPECT_EQ(h.doc.GetGroupByNumber(circleLink)->linkText.value_or(""), "D1");
  EXPECT_EQ(h.doc.GetGroupByNumber(pointLink)->name.value_or(""), "window");
  // Entities outside parts stay.
  EXPECT_EQ(h.doc.m_Texts.Count(), 1);
  h.cmd(kCmdCommandEnd);
  h.doc.OnEditUndo();
  ExpectUndoneByteForByte();
}

TEST_F(AttrEngineTest, GroupThenExplodeGroups) {
  PickAll();
  attrs.Apply(vecPicks, ID_GROUP, true);
  const int link = h.doc.m_Circles[h.doc.m_Circles.Count() - 1].head.link;
  // Group numbers count from 1, so the latest group has the number m_Groups.Count().
  EXPECT_EQ(link, h.doc.m_Groups.Count());
  // Picks the circle made by the grouping, since the original is deleted by now. Exploding appends
  // a further circle, whose link is 0 for no group.
  h.picks.picked = {{FIG_CIRCLE, h.doc.m_Circles.Count() - 1}};
  attrs.Apply(vecPicks, ID_EXPLODE_GROUPS, true);
  EXPECT_EQ(h.doc.m_Circles[h.doc.m_Circles.Count() - 1].head.link, 0);
}

TEST_F(AttrEngineTest, GroupNameNamesEveryMarkedGroupWithoutUndo) {
  h.handlers[ID_GROUP_NAME] = [](EngineHarness& e) {
    e.session.docCommands.Dispatch(ID_GROUP_NAME);
  };
  // Two groups: the circle alone, then the line alone.
  h.picks.picked = {{FIG_CIRCLE, circle}};
  // A fresh group is made before each grouping, so circle and line end up with different links, as
  // the assertions on g1 and g2 require.
  h.doc.NewGroup();
  attrs.Apply(vecPicks, ID_GROUP, true);
  const int c = h.doc.m_Circles.Count() - 1;
  h.picks.picked = {{FIG_LINE, line}};
  h.doc.NewGroup();
  attrs.Apply(vecPicks, ID_GROUP, true);
  const int l = h.doc.m_Lines.Count() - 1;
  const int g1 = h.doc.m_Circles[c].head.link, g2 = h.doc.m_Lines[l].head.link;
  ASSERT_GT(g1, 0);
  ASSERT_NE(g1, g2);
  h.doc.GetGroupByNumber(g1)->name = "old";

  struct Case {
    std::vector<std::pair<int, int>> picks;
    bool ok;
    std::string typed;
    std::string shown;  // the name the dialog starts with
    int groups;
    std::string name1, name2;  // the groups' names after
  };
  // The rows run in order on the same two groups, each starting from the names the last one left.
  // A cancelled dialog keeps "old", so row 2 still shows it. With two groups marked the dialog
  // starts empty, even in row 4 where both are called "both", and confirming an empty name clears
  // both.
  const Case cases[] = {
      {{{FIG_CIRCLE, c}}, false, "x", "old", 1, "old", ""},
      {{{FIG_CIRCLE, c}}, true, "new", "old", 1, "new", ""},
      {{{FIG_CIRCLE, c}, {FIG_LINE, l}}, true, "both", "", 2, "both", "both"},
      {{{FIG_LINE, l}, {FIG_CIRCLE, c}}, true, "", "", 2, "", ""},
  };
  for (const Case& k : cases) {
    std::string shown;
    int groups = 0;
    attrs.runGroupNameDialog = [&](std::string& name, int n) {
      shown = name;
      groups = n;
      name = k.typed;
      return k.ok;
    };
    const int undoBefore = h.doc.UndoEnd();
    h.cmd(ID_GROUP_NAME);
    EXPECT_EQ(h.host.warnings.back(), 832);
    h.picks.picked = k.picks;
    h.finish();
    EXPECT_EQ(shown, k.shown);
    EXPECT_EQ(groups, k.groups);
    EXPECT_EQ(h.doc.GetGroupByNumber(g1)->name.value_or(""), k.name1);
    EXPECT_EQ(h.doc.GetGroupByNumber(g2)->name.value_or(""), k.name2);
    // Names are written into the groups directly, so the end of the undo list must not move.
    EXPECT_EQ(h.doc.UndoEnd(), undoBefore);  // no undo record
    EXPECT_TRUE(h.picks.picked.empty());
    h.reset();
  }
}

TEST_F(AttrEngineTest, TakeLayerAndAttributesOfAPickedEntity) {
  h.doc.m_Circles[circle].head.lineType = 3;
  h.doc.m_Circles[circle].head.lineWidth = 6;
  h.handlers[ID_GET_LAYER_AND_ATTRIBUTES] = [](EngineHarness& e) {
    e.session.docCommands.Dispatch(ID_GET_LAYER_AND_ATTRIBUTES);
  };
  h.cmd(ID_GET_LAYER_AND_ATTRIBUTES);
  EXPECT_EQ(h.promptId(), 574);
  // The circle has its centre at (50, 50) and radius 5, so (55, 50) lies on its outline.
  h.click(55, 50);
  EXPECT_EQ(h.doc.m_nCurColor, 5);
  EXPECT_EQ(h.doc.m_nCurLineType, 3);
  EXPECT_EQ(h.doc.m_nCurWidth, 6);
  EXPECT_EQ(h.doc.m_nCurLayer, 20);
  // Layer 20 is 1 * 16 + 4: layer 4 of layer group 1, whose write layer is set.
  EXPECT_EQ(h.doc.m_LayerGroups[1].writeLayer, 4);
  // Attributes only: the write layer stays.
  h.settings.attrCommands.takeFlags = ATTR_COLOR;
  h.click(5, 0);  // the line on layer 3
  EXPECT_EQ(h.doc.m_nCurLayer, 20);
}

TEST_F(AttrEngineTest, PartialDrawingAttributesTakeAPolylinesSegmentsAlong) {
  CDrawDoc& d = h.doc;
  // Makes sure entry 0 exists, so that "from" gets an index above 0.
  if (d.m_Subfigs.Size() == 0) d.AppendNamedSubfig("");
  const int from = d.AppendNamedSubfig("from");
  const int to = d.AppendNamedSubfig("to");
  ASSERT_GT(from, 0);
  d.m_Polylines[poly].head.subfig = from;
  ASSERT_TRUE(SubfigHoldsEntities(d, from));
  d.m_nCurSubfig = to;
  h.picks.picked = {{FIG_POLYLINE, poly}};
  attrs.Apply(vecPicks, ID_PARTIAL_DRAWING_ATTRIBUTES, true);
  // The record at the old index carries the new number here, unlike the commands that append a
  // replacement. Its segments have heads of their own, which must follow.
  EXPECT_EQ(d.m_Polylines[poly].head.subfig, to);
  int segments = 0;
  DocLines(d).ForEachSegmentOf(poly, [&](const LineView& s) {
    EXPECT_EQ(s.head.subfig, to) << "segment " << s.index;
    ++segments;
  });
  EXPECT_EQ(segments, 2);
  // Nothing is left in the old partial drawing: it is not in use, and with
  // the new one hidden a click on the polyline finds no line.
  EXPECT_FALSE(SubfigHoldsEntities(d, from));
  d.m_Subfigs[to].shown = 0;
  PickQuery q;
  q.doc = &d;
  // The middle of the first segment, from (0, 20) to (10, 20). A segment left in "from", which is
  // still shown, would be found here and fail the check for -1.
  q.pt = {5, 20};
  q.radius = 0.5;
  EXPECT_EQ(FindAnyLineNear(q, 0), -1);
  d.m_Subfigs[to].shown = 1;
  // Counter-check: with the partial drawing shown again the same query succeeds, so the earlier -1
  // came from the hiding and not from a missed point.
  EXPECT_GE(FindAnyLineNear(q, 0), 0);
}

TEST(AttrFlags, OptionBarCheckBoxes) {
  int flags = 31;
  AttrToggleFlag(&flags, 1436, false);
  EXPECT_EQ(flags, 31 & ~ATTR_COLOR);
  // 1439 switches all flags together: with one of them off it sets all, giving 31, and with all on
  // it clears them to 0. Both calls pass false, so the outcome depends on the flags alone.
  AttrToggleFlag(&flags, 1439, false);
  EXPECT_EQ(flags, 31);
  AttrToggleFlag(&flags, 1439, false);
  EXPECT_EQ(flags, 0);
  int take = 0x13;
  AttrToggleFlag(&take, 1435, true);
  EXPECT_EQ(take, 0x11);
}

}  // namespace
}  // namespace tv
