// Selection sets: select-or-toggle in sorted lists, the criteria commands
// through the command harness, the policy table, editability checks, group
// member tables, the walks over the selection and the persisted settings.

#include <gtest/gtest.h>

#include <filesystem>

#include "cad/engine/command_engine.h"
#include "cad/engine/selection.h"
#include "platform/profile.h"
#include "tests/cad/engine/selection_fixture.h"

namespace tv {
namespace {

using seltest::SelFixture;

// Returns the indexes in list order and ignores the kind, so entries that are picked off still
// appear. That lets the tests check sorting and insertion apart from the picked state.
std::vector<int> LineIndexes(const PickLists& L) {
  std::vector<int> v;
  for (const auto& it : L.lines) v.push_back(it.index);
  return v;
}

TEST(Selection, SelectOrToggleKeepsTheListSortedAndTogglesKinds) {
  SelFixture f;
  for (int i = 0; i < 10; ++i) f.h.AddLine(0, i, 10, i);
  DocSelection& s = f.sel;
  PickLists& L = f.L();
  // The picks come in as 5, 2, 8, 0 on purpose: the list must sort by entity index, not by the
  // order of picking. The later checks address entries by sorted position, so index 2 is lines[1],
  // index 5 is lines[2] and index 8 is lines[3].
  s.SelectEntity(5, FIG_LINE, -1, 1);
  s.SelectEntity(2, FIG_LINE, -1, 1);
  s.SelectEntity(8, FIG_LINE, -1, 1);
  s.SelectEntity(0, FIG_LINE, -1, 1);
  EXPECT_EQ(LineIndexes(L), (std::vector<int>{0, 2, 5, 8}));
  // Found: picked off (negated) with the entity redrawn, then back.
  f.painter.calls.clear();
  // Picking off keeps the entry and flips the sign of its kind, so the list still has four entries
  // afterwards. Code that walks the list must check the sign before it treats an entry as
  // selected.
  s.SelectEntity(2, FIG_LINE, -1, 1);
  EXPECT_EQ(L.lines[1].kind, -FIG_LINE);
  ASSERT_EQ(f.painter.calls.size(), 1u);
  EXPECT_EQ(f.painter.calls[0].index, 2);
  s.SelectEntity(2, FIG_LINE, -1, 1);
  EXPECT_EQ(L.lines[1].kind, FIG_LINE);
  EXPECT_EQ(L.lines.size(), 4u);
  // Mode 3 sets the kind value; a pick-off and a re-pick restore it.
  s.SelectEntity(5, FIG_LINE, 6, 3);
  EXPECT_EQ(L.lines[2].kind, 6);
  s.SelectEntity(5, FIG_LINE, -1, 1);
  EXPECT_EQ(L.lines[2].kind, -6);
  s.SelectEntity(5, FIG_LINE, -1, 1);
  EXPECT_EQ(L.lines[2].kind, 6);
  // The keep latch leaves picked entities picked.
  f.settings.bKeepPicked = 1;
  s.SelectEntity(8, FIG_LINE, -1, 1);
  EXPECT_EQ(L.lines[3].kind, FIG_LINE);
  f.settings.bKeepPicked = 0;
  // An explicit value clears the keep flag.
  f.settings.bKeepPicked = 1;
  // The same call with -1 was just held back by the flag; with a kind given, it toggles entry 8 to
  // the negative value.
  s.SelectEntity(8, FIG_LINE, FIG_LINE, 1);
  EXPECT_EQ(L.lines[3].kind, -FIG_LINE);
  f.settings.bKeepPicked = 0;
  // Modes 2 and 3 on an entity that is not listed do nothing.
  s.SelectEntity(3, FIG_LINE, -1, 2);
  s.SelectEntity(3, FIG_LINE, 5, 3);
  // Index 3 falls between listed entries and 9 lies past the last one, so both ways of missing are
  // covered.
  s.SelectEntity(9, FIG_LINE, 5, 3);
  EXPECT_EQ(LineIndexes(L), (std::vector<int>{0, 2, 5, 8}));
  // A middle index is inserted in place.
  s.SelectEntity(3, FIG_LINE, -1, 1);
  EXPECT_EQ(LineIndexes(L), (std::vector<int>{0, 2, 3, 5, 8}));
}

// With bTogglePicks at 0 a second pick adds a second positive entry instead of negating the first.
// SetAreaCriterion switches toggling off in the same way while a criterion runs.
TEST(Selection, WithoutTogglingTheSameEntityIsListedTwice) {
  SelFixture f;
  f.h.AddLine(0, 0, 1, 0);
  f.settings.bTogglePicks = 0;
  f.sel.SelectEntity(0, FIG_LINE, -1, 1);
  f.sel.SelectEntity(0, FIG_LINE, -1, 1);
  EXPECT_EQ(f.L().lines.size(), 2u);
  EXPECT_EQ(f.L().lines[1].kind, FIG_LINE);
}

TEST(Selection, TextsAndPointsComeBackWithTheirKind) {
  SelFixture f;
  const int t = f.AddText(0, 0, "AB");
  const int p = f.h.AddPoint(5, 5);
  DocSelection& s = f.sel;
  // The 999 must be ignored: texts and points take their fixed kind. For the same reason picking
  // them off stores -1 rather than a negated kind, and picking again has to restore the kind from
  // the list they are in.
  s.SelectEntity(t, FIG_TEXT, 999, 1);
  s.SelectEntity(p, FIG_POINT, 999, 1);
  EXPECT_EQ(f.L().texts[0].kind, FIG_TEXT);
  EXPECT_EQ(f.L().marks[0].kind, FIG_POINT);
  EXPECT_EQ(f.L().marks[0].pt.x, 5);
  s.SelectEntity(t, FIG_TEXT, -1, 1);
  s.SelectEntity(p, FIG_POINT, -1, 1);
  EXPECT_EQ(f.L().texts[0].kind, -1);
  EXPECT_EQ(f.L().marks[0].kind, -1);
  // Any negative value counts as picked off, not just -1, so -7 also comes back as FIG_TEXT.
  f.L().texts[0].kind = -7;
  s.SelectEntity(t, FIG_TEXT, -1, 1);
  s.SelectEntity(p, FIG_POINT, -1, 1);
  EXPECT_EQ(f.L().texts[0].kind, FIG_TEXT);
  EXPECT_EQ(f.L().marks[0].kind, FIG_POINT);
  // Mode 3 does nothing to them.
  s.SelectEntity(t, FIG_TEXT, 130, 3);
  s.SelectEntity(p, FIG_POINT, 65, 3);
  EXPECT_EQ(f.L().texts[0].kind, FIG_TEXT);
  EXPECT_EQ(f.L().marks[0].kind, FIG_POINT);
}

TEST(Selection, PreviousFigures) {
  SelFixture f;
  const int a = f.h.AddLine(0, 0, 1, 0);
  const int b = f.h.AddLine(0, 1, 1, 1);
  const int c = f.h.AddCircle(0, 0, 3);
  f.h.handlers[kCmdSelectPrevious] = [&](harness::EngineHarness&) { f.sel.OnSelectPrevious(); };
  // Nothing has been remembered yet, so the command must leave the lists empty.
  f.h.cmd(kCmdSelectPrevious);
  EXPECT_FALSE(f.L().AnyPickListNonEmpty());
  f.L().AddPreviousFigure(FIG_LINE, a);
  f.L().AddPreviousFigure(FIG_LINE, b);
  f.L().AddPreviousFigure(FIG_CIRCLE, c);
  f.L().AddPreviousFigure(FIG_CIRCLE, 77);  // gone from the store
  // Previous figures are remembered by kind and index, so they can outlive their entities. Of the
  // four, line b is deleted and circle 77 does not exist, which leaves one line and one circle.
  f.h.doc.m_Lines[b].head.state = -1;
  f.h.cmd(kCmdSelectPrevious);
  EXPECT_EQ(LineIndexes(f.L()), std::vector<int>{a});
  EXPECT_EQ(f.L().circles.size(), 1u);
}

TEST(Selection, BoundingBoxOfOneHorizontalLineIsOneHigh) {
  SelFixture f;
  f.h.AddLine(2, 3, 12, 3);
  f.sel.SelectEntity(0, FIG_LINE, -1, 1);
  // Action 0 writes the box of the picked entities into the document's extents. The line has no
  // height, so the box is widened by half a unit each way, from y = 3 to 2.5 and 3.5; the width of
  // 10 stays as it is.
  f.sel.ForEachPicked(0, 0);
  EXPECT_DOUBLE_EQ(f.h.doc.m_ExtMin.x, 2);
  EXPECT_DOUBLE_EQ(f.h.doc.m_ExtMax.x, 12);
  EXPECT_DOUBLE_EQ(f.h.doc.m_ExtMin.y, 2.5);
  EXPECT_DOUBLE_EQ(f.h.doc.m_ExtMax.y, 3.5);
  // A text adds its first and third frame corners; a key filters by link.
  const int t = f.AddText(20, 20, "ABC");
  f.sel.SelectEntity(t, FIG_TEXT, -1, 1);
  f.sel.ForEachPicked(0, 0);
  // The fixture's metrics give 2 units per byte and a height of 2, so "ABC" at (20, 20) reaches to
  // (26, 22).
  EXPECT_DOUBLE_EQ(f.h.doc.m_ExtMax.x, 26);
  EXPECT_DOUBLE_EQ(f.h.doc.m_ExtMax.y, 22);
  f.sel.ForEachPicked(0, 5);  // nothing has link 5: the empty box stays empty
  // An empty box has its minimum above its maximum. Seeing that here also shows that each walk
  // starts a new box instead of growing the last one.
  EXPECT_GT(f.h.doc.m_ExtMin.x, f.h.doc.m_ExtMax.x);
}

TEST(Selection, CriterionOutsideThePolicyDoesNothing) {
  SelFixture f;
  f.h.AddLine(0, 0, 1, 0);
  f.h.engine.nCommand = 32799;  // 2点間線: takes no selection
  // A value other than the default of 1, so a refused criterion that still reset the area mode
  // would be noticed.
  f.settings.nAreaMode = 2;
  f.sel.SelectByCriterion(kAreaAll);
  EXPECT_EQ(f.settings.nAreaMode, 2);
  EXPECT_FALSE(f.L().AnyPickListNonEmpty());
}

TEST(Selection, SelectAllAndLayerGroupThroughTheCommands) {
  SelFixture f;
  harness::EngineHarness& h = f.h;
  const int a = h.AddLine(0, 0, 10, 0);
  const int b = h.AddLine(0, 5, 10, 5);
  const int c = h.AddCircle(50, 50, 5);
  const int p = h.AddPoint(-40, -40);
  h.doc.m_Lines[b].head.state = -1;  // deleted
  // Layer groups are 16 layers wide, so layer 19 belongs to group 1. Select-all still takes this
  // circle, while the layer-group command further down leaves it out.
  h.doc.m_Circles[c].head.layer = 16 + 3;  // layer group 1
  h.handlers[kCmdSelectAll] = [&](harness::EngineHarness&) { f.sel.OnSelectAll(); };
  h.handlers[kCmdSelectLayerGroup] = [&](harness::EngineHarness&) { f.sel.OnSelectLayerGroup(); };
  ASSERT_TRUE(f.sel.OnUpdateSelectAll());
  // Cleared first so that the later check proves the command itself sets it.
  h.engine.State().canUndo = false;
  h.cmd(kCmdSelectAll);
  EXPECT_EQ(LineIndexes(f.L()), std::vector<int>{a});
  EXPECT_EQ(f.L().circles.size(), 1u);
  EXPECT_EQ(f.L().marks.size(), 1u);
  EXPECT_EQ(f.L().marks[0].index, p);
  EXPECT_TRUE(h.engine.State().canUndo);
  EXPECT_EQ(f.settings.nAreaMode, 1);
  // The depth is back at 0, so view drawing opened during the command was closed again.
  EXPECT_EQ(h.host.viewDrawDepth, 0);
  f.L().ClearAllPicks(true);
  h.cmd(kCmdSelectLayerGroup);
  EXPECT_EQ(LineIndexes(f.L()), std::vector<int>{a});
  EXPECT_TRUE(f.L().circles.empty());
  EXPECT_EQ(f.L().marks.size(), 1u);
}

// Runs ApplySelectionPolicy for one command at a time, with a fresh fixture per row so that no
// mode carries over. For the idle command 0, group mode 1 gives group pick 1 and check mode 1,
// while group mode 0 gives 0 and 3. The preset -7 is no real check mode: it survives in the last
// row, which shows that a refused command leaves the mode untouched.
TEST(Selection, PolicyTable) {
  struct Case {
    int command;
    int groupMode;
    int expectResult;
    int expectGroupPick;
    int expectCheck;
  } cases[] = {
      {0, 1, 1, 1, 1},     {0, 0, 1, 0, 3},     {32887, 1, 1, 1, 1}, {32897, 0, 1, 0, 3},
      {33505, 1, 1, 1, 1}, {32908, 1, 1, 0, 1}, {32881, 1, 1, 1, 1}, {32916, 0, 1, 0, 3},
      {33447, 1, 1, 1, 3}, {32970, 0, 1, 1, 0}, {33361, 0, 1, 1, 0}, {32873, 1, 1, 1, 0},
      {33498, 0, 1, 0, 0}, {32940, 0, 1, 1, 1}, {33195, 0, 1, 1, 1}, {32799, 1, 0, 1, -7},
  };
  for (const Case& c : cases) {
    SelFixture f;
    f.settings.bGroupMode = c.groupMode;
    f.settings.nPickCheckMode = -7;
    f.h.engine.nCommand = c.command;
    EXPECT_EQ(f.sel.ApplySelectionPolicy(), c.expectResult) << c.command;
    EXPECT_EQ(f.h.doc.m_bGroupPick, c.expectGroupPick) << c.command;
    EXPECT_EQ(f.settings.nPickCheckMode, c.expectCheck) << c.command;
  }
  // Stretch in sub-mode 2, and the check boxes of 32881.
  SelFixture f;
  f.h.engine.nCommand = 32908;
  // The hook is asked again on each call, so changing its answer from 1 to 2 is enough to move the
  // check mode from 3 to 1.
  f.sel.Hooks().stretchSubMode = [] { return 1; };
  f.sel.Hooks().attrChangeChecks = [] { return true; };
  f.sel.ApplySelectionPolicy();
  EXPECT_EQ(f.settings.nPickCheckMode, 3);
  f.sel.Hooks().stretchSubMode = [] { return 2; };
  f.sel.ApplySelectionPolicy();
  EXPECT_EQ(f.settings.nPickCheckMode, 1);
  // 33216 sets the pick filter to groups (only) by the alignment option.
  f.h.engine.nCommand = 33216;
  f.sel.ApplySelectionPolicy();
  EXPECT_EQ(f.h.engine.pickFilter.mask, FIG_GROUP | FIG_PART);
  f.sel.Hooks().alignGroupsOnly = [] { return true; };
  f.sel.ApplySelectionPolicy();
  EXPECT_EQ(f.h.engine.pickFilter.mask, FIG_GROUP);
}

TEST(Selection, AreaCriterionBracket) {
  SelFixture f;
  f.settings.nAreaMode = 1;
  f.settings.bGroupMode = 1;
  // Opens a bracket: the area mode becomes 2, and toggling and group picking go off while the
  // criterion runs. The call with -1 closes it and brings all three back, so the two calls belong
  // together.
  f.sel.SetAreaCriterion(2, 0);
  EXPECT_EQ(f.settings.nAreaMode, 2);
  EXPECT_EQ(f.settings.bTogglePicks, 0);
  EXPECT_EQ(f.h.doc.m_bGroupPick, 0);
  f.sel.SetAreaCriterion(-1, 0);
  EXPECT_EQ(f.settings.nAreaMode, 1);
  EXPECT_EQ(f.settings.bTogglePicks, 1);
  EXPECT_EQ(f.h.doc.m_bGroupPick, 1);
}

TEST(Selection, EditabilityChecks) {
  SelFixture f;
  const int a = f.h.AddLine(0, 0, 1, 0);
  const int b = f.h.AddLine(0, 1, 1, 1);
  const int c = f.h.AddLine(0, 2, 1, 2);
  const int part = f.h.doc.NewPart();
  ASSERT_GT(part, 0);
  // The sign of a link tells what it refers to: negative for a part, positive for a group. Line b
  // is thus refused as a member of a part, and line c because its layer is not editable.
  f.h.doc.m_Lines[b].head.link = -part;
  f.h.doc.m_Lines[c].head.layer = 5;
  f.h.doc.m_Layers[5].editable = 0;
  f.h.host.warnings.clear();
  EXPECT_EQ(f.sel.CheckEditable(FIG_LINE, a), 1);
  EXPECT_EQ(f.sel.CheckEditable(FIG_LINE, b), 0);
  EXPECT_EQ(f.sel.CheckEditable(FIG_LINE, c), 0);
  EXPECT_EQ(f.h.host.warnings, (std::vector<int>{566, 565}));
  // The pick check of area selection: refused parts by the group-pick flag.
  f.h.host.warnings.clear();
  // In check mode 3 the locked layer still gives warning 565. For the part member the warning
  // depends on the group-pick flag: 671 with it off, 566 with it on. The pick is refused both
  // times.
  f.settings.nPickCheckMode = 3;
  f.h.doc.m_bGroupPick = 0;
  EXPECT_EQ(f.sel.CanPickEntity(FIG_LINE, c), 0);
  EXPECT_EQ(f.sel.CanPickEntity(FIG_LINE, b), 0);
  f.h.doc.m_bGroupPick = 1;
  EXPECT_EQ(f.sel.CanPickEntity(FIG_LINE, b), 0);
  EXPECT_EQ(f.h.host.warnings, (std::vector<int>{565, 671, 566}));
  // By the pick filter's mask.
  f.settings.nPickCheckMode = 0;
  // In mode 0 the mask decides by membership: with FIG_PART the free line a is refused and part
  // member b accepted, and with FIG_GROUP b is refused as well.
  f.h.engine.pickFilter.mask = FIG_PART;
  EXPECT_EQ(f.sel.CanPickEntity(FIG_LINE, a), 0);
  EXPECT_EQ(f.sel.CanPickEntity(FIG_LINE, b), 1);
  f.h.engine.pickFilter.mask = FIG_GROUP;
  EXPECT_EQ(f.sel.CanPickEntity(FIG_LINE, b), 0);
}

TEST(Selection, PickGroupInAreaFollowsThePickFilter) {
  const struct {
    int mask;
    std::size_t lines, circles;
  } cases[] = {
      {0, 1, 1},  // no filter: every kind, as the area selection has it
      {FIG_GROUP, 1, 1},
      {FIG_LINE, 1, 0},
      {FIG_CIRCLE, 0, 1},
  };
  for (const auto& c : cases) {
    SelFixture f;
    CDrawDoc& d = f.h.doc;
    const int g = d.NewGroup();
    const int a = f.h.AddLine(0, 0, 1, 0);
    const int r = f.h.AddCircle(0, 0, 1);
    d.m_Lines[a].head.link = g;
    d.m_Circles[r].head.link = g;
    // Has to follow the setting of the links, because an entity is registered by the link it has
    // when the update reaches it.
    f.sel.UpdateGroupMembers(true);
    f.h.engine.pickFilter.mask = c.mask;
    f.sel.PickGroupInArea(g, 1);
    EXPECT_EQ(f.L().lines.size(), c.lines) << c.mask;
    EXPECT_EQ(f.L().circles.size(), c.circles) << c.mask;
  }
}

TEST(Selection, GroupMemberTables) {
  SelFixture f;
  CDrawDoc& d = f.h.doc;
  const int g = d.NewGroup();
  ASSERT_GT(g, 0);
  const int a = f.h.AddLine(0, 0, 1, 0);
  const int b = f.h.AddLine(0, 1, 1, 1);
  const int c = f.h.AddCircle(0, 0, 1);
  d.m_Lines[a].head.link = g;
  d.m_Circles[c].head.link = g;
  f.sel.UpdateGroupMembers(true);
  tagFIGGROUP* grp = d.GetGroupOrPart(g);
  EXPECT_EQ(grp->memberKinds.size(), 2u);
  // The counter records how many lines have been looked at, here two, though just one of them is
  // in the group. The next update goes on from there, which is why line b, linked afterwards, is
  // missed while the new line e is found.
  EXPECT_EQ(f.sel.memberCounters[0], 2);
  // Run again: nothing registered twice; a new member is.
  d.m_Lines[b].head.link = g;  // below the counter: not registered
  const int e = f.h.AddLine(5, 5, 6, 6);
  d.m_Lines[e].head.link = g;
  f.sel.UpdateGroupMembers(true);
  EXPECT_EQ(grp->memberKinds.size(), 3u);
  // PickGroupMembers picks the live ones.
  d.m_Circles[c].head.state = -1;
  f.sel.PickGroupMembers(g);
  // Lines a and e. Line b carries the link but is not in the member table, and the circle is in
  // the table but deleted.
  EXPECT_EQ(f.L().lines.size(), 2u);
  EXPECT_TRUE(f.L().circles.empty());
  // ForEachPicked 1 marks the group.
  d.m_Groups[0].state = -1;
  f.sel.ForEachPicked(1, 0);
  EXPECT_EQ(d.m_Groups[0].state, 1);
  // Copying members.
  tagFIGGROUP other;
  FigGroupCopyMembers(grp, &other);
  EXPECT_EQ(other.memberIndexes, grp->memberIndexes);
  f.sel.UpdateGroupMembers(false);
  EXPECT_EQ(f.sel.memberCounters[0], 0);
}

TEST(Selection, SelectionAsTemporaryFigures) {
  SelFixture f;
  CDrawDoc& d = f.h.doc;
  f.sel.SelectEntity(f.h.AddLine(0, 0, 1, 0), FIG_LINE, -1, 1);
  f.sel.SelectEntity(f.h.AddCircle(0, 0, 3), FIG_CIRCLE, -1, 1);
  f.sel.SelectEntity(f.AddText(0, 0, "A"), FIG_TEXT, -1, 1);
  f.sel.SelectEntity(f.h.AddPoint(4, 4), FIG_POINT, -1, 1);
  f.sel.SelectEntity(f.h.AddPolyline({{0, 0}, {1, 1}, {2, 0}}, false), FIG_POLYLINE, -1, 1);
  f.L().AddPickMark({9, 9}, -1, 0);  // no entity: not a temporary point
  EXPECT_EQ(f.sel.ForEachPicked(4, 0), 1);
  // One line, four sides of the text frame and two segments of the open three-point polyline:
  // seven in all.
  EXPECT_EQ(d.m_TempLines.size(), 1u + 4u + 2u);
  EXPECT_EQ(d.m_TempCircles.size(), 1u);
  EXPECT_EQ(d.m_TempPoints.size(), 1u);
  // The frame rectangle of the selection.
  EXPECT_GE(f.sel.temps.SetTempRectangle(), 0);
  ASSERT_EQ(d.m_TempLines.size(), 4u);
  EXPECT_TRUE(d.m_TempCircles.empty());
  // The frame replaces the earlier temporary figures with its four sides. Its left edge, -3, comes
  // from the circle of radius 3 about the origin and its top, 4, from the point at (4, 4).
  EXPECT_DOUBLE_EQ(d.m_TempLines[0].p1.x, -3);
  EXPECT_DOUBLE_EQ(d.m_TempLines[1].p2.y, 4);
}

TEST(Selection, HitAreaSavedAndReloaded) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "cw_hit_area";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  SelectionSettings s;
  EXPECT_EQ(s.FormatHitArea(), "1 0 1 258300 0 -1 -1 1 0");
  {
    // The inner scope ends this profile before the same directory is opened again, so the values
    // checked afterwards come from what was stored.
    cw::Profile profile("Tevara7", dir);
    SelectionSettings fresh;
    fresh.LoadHitArea(profile);  // nothing stored: defaults stay
    EXPECT_EQ(fresh.HitArea(), s.HitArea());
    s.SetHitArea({0, 1, 0, 128, 5, 3, 2, 2, 1});
    ASSERT_TRUE(s.SaveHitArea(profile));
  }
  cw::Profile again("Tevara7", dir);
  EXPECT_EQ(again.GetString("Displays", "Hit_Area"), "0 1 0 128 5 3 2 2 1");
  SelectionSettings loaded;
  loaded.LoadHitArea(again);
  EXPECT_EQ(loaded.HitArea(), (std::array<int, 9>{0, 1, 0, 128, 5, 3, 2, 2, 1}));
  // Short and bad texts keep the values they do not give.
  SelectionSettings partial;
  // The return value is the number of values read. The first two are replaced and the other seven
  // keep their defaults.
  EXPECT_EQ(partial.ParseHitArea("0 1"), 2);
  EXPECT_EQ(partial.HitArea(), (std::array<int, 9>{0, 1, 1, 258300, 0, -1, -1, 1, 0}));
  SelectionSettings bad;
  // Reading stops at the first bad value: the 0 is taken, and the 7 after the x is not used.
  EXPECT_EQ(bad.ParseHitArea("0 x 7"), 1);
  EXPECT_EQ(bad.bContinuousPick, 0);
  EXPECT_EQ(bad.bGroupMode, 0);
  std::filesystem::remove_all(dir);
}

TEST(Selection, EngineHooksPickThroughTheCommandHarness) {
  SelFixture f;
  harness::EngineHarness& h = f.h;
  h.AddLine(-10, 0, 10, 0);
  const int c = h.AddCircle(30, 30, 5);
  // Idle clicks pick (policy of command 0) and a second click picks off.
  h.click(0, 0);
  ASSERT_EQ(f.L().lines.size(), 1u);
  EXPECT_EQ(f.L().lines[0].kind, FIG_LINE);
  EXPECT_TRUE(h.engine.State().canUndo);
  // The point (35, 30) lies on the circle itself, radius 5 to the right of its centre at (30, 30).
  h.click(35, 30);
  EXPECT_EQ(f.L().circles.size(), 1u);
  EXPECT_EQ(f.L().circles[0].index, c);
  // Empties the pick cycle left by the earlier clicks, so the second click at (0, 0) counts as a
  // new pick and toggles the listed line off.
  h.engine.Pick() = PickCycle{};
  h.click(0, 0);
  EXPECT_EQ(f.L().lines[0].kind, -FIG_LINE);
}

}  // namespace
}  // namespace tv
