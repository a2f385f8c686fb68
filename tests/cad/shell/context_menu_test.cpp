// The context menus as data: which menu a right-button release shows, the
// split display's menu, the placement on lines, polylines and arcs, the
// entity menus' layer items and link items, the command menu with the
// custom items and the layer pop-ups.
#include "cad/shell/frame/context_menu.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cad/model/fig_records.h"
#include "cad/shell/settings/app_settings.h"

namespace tv {
namespace {

// The model as a short text: items by id, "-" separators, "[title" and "]"
// for sub-menus.
std::string Shape(const MenuModel& m) {
  // Every entry but the first is preceded by a blank, the closing bracket included: item 32799, a
  // separator and a pop-up "sub" holding 32801 give "32799 - [sub 32801 ]". Check marks, images
  // and item captions do not appear, so tests that care about them look at the entries themselves.
  std::string s;
  for (const MenuEntry& e : m) {
    if (!s.empty()) s += ' ';
    switch (e.kind) {
      case MenuEntry::Item: s += std::to_string(e.id); break;
      case MenuEntry::Separator: s += '-'; break;
      case MenuEntry::BeginPopup: s += '[' + e.text; break;
      case MenuEntry::EndPopup: s += ']'; break;
    }
  }
  return s;
}

TEST(ContextMenu, RightReleaseChoosesTheMenu) {
  using M = RightMenu;
  struct Case {
    int split;
    bool ctrl, shift, alt, swap, entity;
    M expect;
  };
  // The first row sets split, Ctrl and entity together and still expects the split menu. With
  // Ctrl, the lasting snap menu is expected when shift and swap are equal and the one-time menu
  // when they differ. An entity under the cursor does not matter to the Ctrl and Alt rows; it
  // decides only between the entity menu and the command menu.
  const Case cases[] = {
      {1, true, false, false, false, true, M::Split},
      {0, true, false, false, false, true, M::SnapLasting},
      {0, true, true, false, false, false, M::SnapOneTime},
      {0, true, false, false, true, false, M::SnapOneTime},  // swapped
      {0, true, true, false, true, false, M::SnapLasting},
      {0, false, false, true, false, true, M::RepeatLast},
      {0, false, true, false, false, true, M::Entity},
      {0, false, false, false, false, false, M::Command},
  };
  for (const Case& c : cases) {
    // The fields are filled by position, and five of them are bools, so a changed order in
    // RightRelease would still compile and quietly test other keys.
    RightRelease r{c.split, c.ctrl, c.shift, c.alt, c.swap, c.entity};
    EXPECT_EQ(ChooseRightMenu(r), c.expect)
        << c.split << c.ctrl << c.shift << c.alt << c.swap << c.entity;
  }
  EXPECT_EQ(SnapMenuId(M::SnapLasting), 183u);
  EXPECT_EQ(SnapMenuId(M::SnapOneTime), 301u);
}

TEST(ContextMenu, SplitDisplayMenu) {
  struct Case {
    int mode, step;
    const char* shape;
  };
  // In these rows the mode picks the first item, 32796 for 1 and 33209 for 3. The group 33482
  // 33266 with its separator comes only at step 2; without it no doubled separator may remain.
  const Case cases[] = {
      {1, 2, "32796 - 33482 33266 - 32830 57670"},
      {1, 1, "32796 - 32830 57670"},
      {3, 2, "33209 - 33482 33266 - 32830 57670"},
      {3, 3, "33209 - 32830 57670"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Shape(SplitDisplayMenu(c.mode, c.step)), c.shape) << c.mode << " " << c.step;
}

TEST(ContextMenu, PlacementOnLinesAndArcs) {
  const double px = 0.5;  // world length of a pixel
  struct Case {
    const char* what;
    tagBLINE line;
    tagBPOINT pick, at;
    int dx, dy;
  };
  // The point is the foot of the pick on the line, held to the segment's ends. For the oblique
  // line the pick (6, 4) has its foot at ((6+4)/2, (6+4)/2) = (5, 5). The pick (12, -1) would fall
  // on (12, 0) and is brought back to (10, 0). The first line and "vertical below" are stored end
  // to start, so the result must not depend on the order of the two points.
  const Case cases[] = {
      // Near the left end of a horizontal line: the end, 4 px right.
      {"near left end", {{10, 0}, {0, 0}}, {1, 3}, {0, 0}, 4, 0},
      {"left of it", {{0, 0}, {10, 0}}, {-5, 1}, {0, 0}, 4, 0},
      {"middle", {{0, 0}, {10, 0}}, {5, 1}, {5, 0}, 0, 2},
      {"beyond right end", {{0, 0}, {10, 0}}, {12, -1}, {10, 0}, 0, 2},
      {"oblique foot", {{0, 0}, {10, 10}}, {6, 4}, {5, 5}, 0, 2},
      {"vertical inside", {{0, 0}, {0, 10}}, {1, 4}, {0, 4}, 2, 0},
      {"vertical below", {{0, 10}, {0, 0}}, {1, -3}, {0, 0}, 2, 0},
      {"vertical above", {{0, 0}, {0, 10}}, {-1, 13}, {0, 10}, 2, 0},
  };
  for (const Case& c : cases) {
    const MenuPlacement p = PlaceMenuOnLine(c.pick, c.line, px);
    EXPECT_NEAR(p.point.x, c.at.x, 1e-9) << c.what;
    EXPECT_NEAR(p.point.y, c.at.y, 1e-9) << c.what;
    EXPECT_EQ(p.dx, c.dx) << c.what;
    EXPECT_EQ(p.dy, c.dy) << c.what;
  }
  // An arc clicked off the arc: the point of the arc in that direction.
  const tagBCIRC arc{0, 0, 10, 0, 90};
  struct ArcCase {
    tagBPOINT pick, at;
  };
  // The arc has its centre at the origin and radius 10. The pick (3, 3) lies in the direction of
  // 45 degrees, and 10 times the cosine of 45 degrees is 7.0710678. The second pick lies outside
  // the circle and the third inside it, each in the direction of one end of the arc.
  const ArcCase arcs[] = {{{3, 3}, {7.0710678, 7.0710678}}, {{20, 0}, {10, 0}}, {{0, 4}, {0, 10}}};
  for (const ArcCase& c : arcs) {
    const MenuPlacement p = PlaceMenuOnCircle(c.pick, arc);
    // The expected 7.0710678 is rounded to seven decimals and is off by about 1e-8, so the 1e-9
    // used for the lines would fail here.
    EXPECT_NEAR(p.point.x, c.at.x, 1e-6);
    EXPECT_NEAR(p.point.y, c.at.y, 1e-6);
    EXPECT_EQ(p.dx, 1);
    EXPECT_EQ(p.dy, 1);
  }
  // A polyline: the first segment within the tolerance, else the pick.
  const tagBPOINT poly[] = {{0, 0}, {10, 0}, {10, 10}};
  // The nearest point of the first segment is (10, 0), about 5.1 away and beyond the tolerance of
  // 1.5. The second segment is 1 away, so it is taken, with its foot at (10, 5).
  MenuPlacement p = PlaceMenuOnPolyline({11, 5}, poly, 1.5, px);
  EXPECT_NEAR(p.point.x, 10, 1e-9);
  EXPECT_NEAR(p.point.y, 5, 1e-9);
  EXPECT_EQ(p.dx, 2);  // the vertical segment
  // This pick is 5 away from both segments, so no segment qualifies and the pick itself comes back
  // with the offset 1, 1.
  p = PlaceMenuOnPolyline({5, 5}, poly, 1.5, px);
  EXPECT_NEAR(p.point.x, 5, 1e-9);
  EXPECT_EQ(p.dx, 1);
  EXPECT_EQ(p.dy, 1);
}

TEST(ContextMenu, EntityMenuLayerItems) {
  struct Case {
    const char* what;
    bool current, keep, editable, shown;
    std::vector<unsigned> has, lacks;
    bool separatorAfterLayers;
  };
  // The items 33443 and 33444 exclude each other: the first is for an editable layer, the second
  // for a read-only one. An entity on the current layer loses all three layer items only if that
  // layer is also kept, as the last two rows show.
  const Case cases[] = {
      {"editable layer", false, false, true, true, {33443, 32994}, {33444}, true},
      {"read-only layer", false, false, false, true, {33444, 32994}, {33443}, true},
      {"current, kept shown", true, true, true, true, {}, {33443, 32994, 33444}, false},
      {"current, not kept", true, false, true, true, {33443, 32994}, {33444}, true},
  };
  for (const Case& c : cases) {
    EntityMenuFacts f;
    f.kind = FIG_POINT;
    f.onCurrentLayer = c.current;
    f.keepWriteLayer = c.keep;
    f.layerEditable = c.editable;
    f.layerShown = c.shown;
    const MenuModel m = EntityMenu(f);
    for (unsigned id : c.has) EXPECT_TRUE(HasMenuItem(m, id)) << c.what << " lacks " << id;
    for (unsigned id : c.lacks) EXPECT_FALSE(HasMenuItem(m, id)) << c.what << " has " << id;
    // The search covers the whole menu. It can stand for the separator after the layer items
    // because a point's menu has no other one, which the third row confirms by expecting none.
    const bool sep = std::any_of(m.begin(), m.end(),
                                 [](const MenuEntry& e) { return e.kind == MenuEntry::Separator; });
    EXPECT_EQ(sep, c.separatorAfterLayers) << c.what;
    EXPECT_EQ(m.back().id, kCmdOutlineEnvelope) << c.what;
  }
}

TEST(ContextMenu, EntityMenuKindsImagesAndLinks) {
  struct Case {
    const char* what;
    EntityMenuFacts f;
    std::vector<unsigned> has, lacks;
    unsigned image;
  };
  // Starts from the defaults of EntityMenuFacts and lets the callback change single fields, so
  // each row names only what differs from an ordinary entity of its kind. A changed default
  // therefore shifts the meaning of many rows at once.
  auto facts = [](int kind, auto&& set) {
    EntityMenuFacts f;
    f.kind = kind;
    set(f);
    return f;
  };
  const auto none = [](EntityMenuFacts&) {};
  const Case cases[] = {
      {"polyline", facts(FIG_POLYLINE, none), {33196, 32867, 32921, 32925, 33194}, {}, 33510},
      {"dead polyline",
       facts(FIG_POLYLINE, [](EntityMenuFacts& f) { f.livePolyline = false; }),
       {33194},
       {33196, 32867},
       33510},
      {"full ellipse",
       facts(FIG_ELLIPSE, [](EntityMenuFacts& f) { f.full = true; }),
       {32925},
       {32920, 33130},
       33514},
      {"dimension with value on extension line",
       facts(FIG_DIM,
             [](EntityMenuFacts& f) {
               f.onExtensionLine = true;
               f.showsValue = true;
             }),
       {33353, 33366, 33449, 33414, 33470, 33383},
       {},
       33516},
      {"angular dimension with value",
       facts(FIG_ANGDIM, [](EntityMenuFacts& f) { f.showsValue = true; }),
       {33414, 33383},
       {33470, 33449},
       33517},
      {"text with a web link",
       facts(FIG_TEXT, [](EntityMenuFacts& f) { f.textLink = "http://example.org"; }),
       {32917, 33165, 33358 + 1},
       {},
       33515},
      {"plain text", facts(FIG_TEXT, [](EntityMenuFacts& f) { f.textLink = "abc"; }), {32917},
       {33358, 33359, 33360}, 33515},
      {"grouped line with a file link",
       facts(FIG_LINE,
             [](EntityMenuFacts& f) {
               // The sign of link separates the two linked rows: 3 must bring 33365 without 32941,
               // and -2 in the part's row must bring 32941 without 33365. The link item itself
               // follows from the text, 33362 for this file path and 33364 for the mail address.
               f.link = 3;
               f.groupLink = "C:\\plan.tvn";
             }),
       {33365, 32931, 33362},
       {32941},
       33509},
      {"part with a mail link",
       facts(FIG_CIRCLE,
             [](EntityMenuFacts& f) {
               f.link = -2;
               f.groupLink = "someone@example.jp";
             }),
       {32941, 33364},
       {33196, 33365, 33166},
       33511},
      {"line on a locked layer",
       facts(FIG_LINE, [](EntityMenuFacts& f) { f.layerModifiable = false; }),
       {33196, 32890},
       {32887, 32920},
       33509},
      {"curve", facts(FIG_CURVE, none), {33377, 33397, 33194}, {}, 33521},
  };
  for (const Case& c : cases) {
    const MenuModel m = EntityMenu(c.f);
    for (unsigned id : c.has) EXPECT_TRUE(HasMenuItem(m, id)) << c.what << " lacks " << id;
    for (unsigned id : c.lacks) EXPECT_FALSE(HasMenuItem(m, id)) << c.what << " has " << id;
    const auto info = std::find_if(m.begin(), m.end(), [](const MenuEntry& e) {
      return e.kind == MenuEntry::Item && e.id == kCmdEntityInfo;
    });
    // This has to stop the test, since info is dereferenced on the next line and end() must not
    // be.
    ASSERT_NE(info, m.end()) << c.what;
    EXPECT_EQ(info->image, c.image) << c.what;
  }
}

// The -1 fills the third field, which these tests leave without a value of its own.
CustomMenuEntry E(const char* caption, int command) { return {caption, command, -1}; }

TEST(ContextMenu, CommandMenuWithCustomItems) {
  const std::string base = "32830 32795 - 32781 32780 32782 33189";
  struct Case {
    const char* what;
    std::vector<CustomMenuEntry> custom;
    std::string tail;
  };
  // An empty caption in the first entry ends the table at once, so the "line" entry after it is
  // not shown. A caption "-" becomes a separator whatever its command. Command 33173 opens a
  // sub-menu and 33174 closes it, and the closing entry's caption is dropped. A sub-menu still
  // open at the end gets its closing entry added, as begin and end must pair up.
  const Case cases[] = {
      {"no table", {}, ""},
      {"empty first entry", {E("", 32799), E("line", 32799)}, ""},
      {"items", {E("a", 32799), E("-", 33264), E("b", 32801)}, " - 32799 - 32801"},
      {"submenu", {E("a", 32799), E("sub", 33173), E("b", 32801), E("", 33174)},
       " - 32799 [sub 32801 ]"},
      {"closed submenu", {E("sub", 33173), E("b", 32801), E("end", 33174), E("c", 32802)},
       " - [sub 32801 ] 32802"},
      {"unclosed submenu at the end", {E("sub", 33173), E("b", 32801), E("c", 32802)},
       " - [sub 32801 32802 ]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Shape(CommandMenu(0, 1, c.custom)), base + c.tail) << c.what;

  // The part commands' own menus; a fitting command adds Orvix6.
  EXPECT_TRUE(HasMenuItem(CommandMenu(32918, 2, {}), 33275));
  EXPECT_TRUE(HasMenuItem(CommandMenu(32971, 1, {}), 33267));
  // The same command is asked with 1 above and 2 here, so the second argument can change the menu
  // and must be passed on correctly.
  EXPECT_TRUE(HasMenuItem(CommandMenu(32971, 2, {}), 32795));
  EXPECT_TRUE(HasMenuItem(CommandMenu(33191, 1, {}), 33283));
  EXPECT_TRUE(HasMenuItem(CommandMenu(33117, 1, {}), 33098));
  EXPECT_FALSE(HasMenuItem(CommandMenu(32799, 1, {}), 33098));

  // A custom item takes the image of its command group.
  const MenuModel m = CommandMenu(0, 1, std::vector<CustomMenuEntry>{E("a", 32799)});
  // Custom items follow the fixed ones, so the only custom entry is the last of the model.
  EXPECT_EQ(m.back().image, 33523u);
  EXPECT_EQ(m.back().text, "a");

  MenuModel help;
  AppendHelp(help, false);
  EXPECT_EQ(Shape(help), "- 57670");
  EXPECT_EQ(help.back().text, "ヘルプ\tF1");
}

TEST(ContextMenu, LayerPopupsRunFromFToZero) {
  // The names go in as CP932 bytes and the menu texts come out as UTF-8, hence the byte pair for
  // the name at 15 and the plain character in the expected text.
  std::array<std::string, 16> names;
  names[15] = "\x95\xc7";  // 壁
  names[0] = "base";
  const MenuModel groups = LayerGroupPopup(names, 2);
  ASSERT_EQ(groups.size(), 16u);
  // An id is the base plus the number of the group, while the position runs the other way: group
  // 15 is first with 33070 and group 0 is last with 33055.
  EXPECT_EQ(groups.front().id, 33055u + 15);
  EXPECT_EQ(groups.front().text, "&F 壁");
  EXPECT_EQ(groups.back().id, 33055u);
  EXPECT_EQ(groups.back().text, "&0 base");
  // Exactly one entry may carry the mark, here 33057 for group 2.
  for (const MenuEntry& e : groups) EXPECT_EQ(e.checked, e.id == 33055u + 2) << e.id;
  const MenuModel layers = LayerPopup(names, 10);
  EXPECT_EQ(layers.front().id, 33023u + 15);
  EXPECT_EQ(layers.back().id, 33023u);
  // Layer 10 stands at position 15 - 10 = 5. Its name is empty, and the blank after the digit
  // stays in the text.
  EXPECT_TRUE(layers[5].checked);  // layer A
  EXPECT_EQ(layers[5].text, "&A ");
}

}  // namespace
}  // namespace tv
