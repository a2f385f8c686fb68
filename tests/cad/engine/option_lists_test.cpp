// The fixed lists of the combo boxes, the option bar's drop-down lists, and
// the check boxes, radio groups and lists of the strips storing into the
// option values that the commands read.
#include "cad/engine/option_lists.h"

#include <gtest/gtest.h>

#include "cad/engine/option_bar_model.h"
#include "cad/engine/program_settings.h"
#include "cad/res/res.h"
#include "common/geometry/geo_textbox.h"
#include "platform/cp932.h"

namespace tv {
namespace {

// Checks the lists and the stores behind the option bar. The first tests compare list builders for
// layers, papers, scales, text formats and hatch patterns with expected texts. The others build a
// strip, click or pick by control id, and look at the OptionValues member behind the control, the
// command ids given to the hooks, and the captions or selections shown. Values meant to show in a
// strip are mostly set before its build, and a second model given the stored values and the
// command proves that nothing else is needed to show them again. Expected Japanese text is turned
// into CP932 by J.
std::string J(const char* utf8) { return cw::Utf8ToCp932(utf8); }

TEST(ComboLists, FixedLists) {
  struct Case {
    const char* name;
    std::vector<std::string> list;
    std::size_t size;
    std::string first, last;
  };
  // Each row gives a list, its size and its ends. Sixteen layers end in F, seventeen add one more
  // entry, and asking for 99 still gives 17. The argument of PrintPaperTexts is the first entry
  // wanted: from 1 the eight papers shrink to seven starting at A0, and from 8 nothing is left.
  const Case cases[] = {
      {"layers 17", LayerNumberTexts(17), 17, "0", J("Ｘ")},
      {"layers 16", LayerNumberTexts(16), 16, "0", "F"},
      {"layers 99", LayerNumberTexts(99), 17, "0", J("Ｘ")},
      {"papers", PaperSizeTexts(false), 16, "A0", J("指定なし")},
      {"papers with sizes", PaperSizeTexts(true), 16, "A0 1189x841mm", J("指定なし")},
      {"scales", ScaleListTexts(), 14, "1", "2000"},
      {"print papers", PrintPaperTexts(0), 8, J("ﾌﾟﾘﾝﾀの用紙"), "B5"},
      {"print papers from 1", PrintPaperTexts(1), 7, "A0", "B5"},
      {"print papers past the end", PrintPaperTexts(8), 0, "", ""},
      {"alphanumerics", AlphanumericTexts(), 36, "0", "Z"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.list.size(), c.size) << c.name;
    if (c.size == 0) continue;
    EXPECT_EQ(c.list.front(), c.first) << c.name;
    EXPECT_EQ(c.list.back(), c.last) << c.name;
  }
  EXPECT_TRUE(LayerNumberTexts(0).empty());
  EXPECT_TRUE(LayerNumberTexts(-3).empty());
}

TEST(ComboLists, PaperSizesWithoutSizesAreThePlainNames) {
  const std::vector<std::string> plain = PaperSizeTexts(false);
  EXPECT_EQ(PaperUnspecifiedIndex(), 15);
  EXPECT_EQ(plain[static_cast<std::size_t>(PaperUnspecifiedIndex())], J("指定なし"));
  const std::vector<std::string> sized = PaperSizeTexts(true);
  EXPECT_EQ(sized[4], "A4 297x210mm");
  EXPECT_EQ(sized[6], "B5 257x182mm");
  for (std::size_t i = 7; i < 16; ++i) EXPECT_EQ(sized[i], plain[i]) << i;
}

TEST(ComboLists, TextFormatItems) {
  TextFormatEntry e;
  EXPECT_EQ(TextFormatItem(3, e, true), ".");
  e.used = true;
  e.height = 3.5;
  e.width = 3;
  e.spacing = 0;
  e.name = "Gothic";
  // The fields have fixed widths. The ten blanks stand where the spacing part and the two-byte
  // direction mark go in the last case, so a name starts in the same column either way.
  EXPECT_EQ(TextFormatItem(1, e, false), " 1.H= 3.5 W= 3.0          ");
  EXPECT_EQ(TextFormatItem(1, e, true), " 1.H= 3.5 W= 3.0           <Gothic>");
  e.spacing = 0.5;
  e.vertical = true;
  EXPECT_EQ(TextFormatItem(12, e, false), "12.H= 3.5 W= 3.0 S= 0.5 " + J("縦"));
}

TEST(ComboLists, HatchPatternItems) {
  std::vector<HatchPatternEntry> p(9);
  // Entry 0 has the last member set and shows both numbers, entry 1 shows the first alone. With
  // the scale of 10, 2.0 and 1.0 read 20.0 and 10.0.
  for (int i = 0; i < 9; ++i)
    p[static_cast<std::size_t>(i)] = {"P" + std::to_string(i), 2.0, 1.0, i % 2 == 0};
  const std::vector<std::string> all = HatchPatternItems(p, 10, 32831);
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(all[0], "P0         20.0   10.0");
  EXPECT_EQ(all[1], "P1         20.0");
  EXPECT_EQ(all[8], "P8          2.0mm");  // the last entry is not scaled
  p[8].pitch = 0;
  EXPECT_EQ(HatchPatternItems(p, 1, 32831)[8], J("塗潰し"));
  // Commands 32834 and 32835 lose the last entry. For 32835 the patterns at 2, 6 and 7 stay in the
  // list as refused items, so the indexes of the others do not shift.
  EXPECT_EQ(HatchPatternItems(p, 1, 32834).size(), 8u);
  const std::vector<std::string> persp = HatchPatternItems(p, 1, 32835);
  ASSERT_EQ(persp.size(), 8u);
  for (std::size_t i : {2u, 6u, 7u}) EXPECT_TRUE(IsRefusedListItem(persp[i])) << i;
  EXPECT_FALSE(IsRefusedListItem(persp[0]));
}

// Every drop-down list of every strip has its items after a build (the
// drawing's text formats come from a hook; unused ones show ".").
TEST(OptionBarLists, EveryDropDownListIsFilled) {
  for (const res::Strip& strip : res::Strips()) {
    OptionBarModel m;
    m.command = 32831;
    m.BuildOptionBar(static_cast<int>(strip.id));
    for (const OptionControl& c : m.Controls()) {
      if (c.kind != res::ControlKind::Droplist) continue;
      EXPECT_FALSE(c.items.empty()) << strip.id << " " << c.id;
      EXPECT_GE(c.curSel, 0) << strip.id << " " << c.id;
      EXPECT_LT(c.curSel, static_cast<int>(c.items.size())) << strip.id << " " << c.id;
    }
  }
}

TEST(OptionBarLists, PictureCombosShowTheStoredKinds) {
  struct Case {
    int strip, id, picture, kind;
    std::size_t items;
    int sel;
  };
  // Where the list has no item for "none", index and kind are one apart: marker kind 3 is index 2
  // and start arrow 1 is index 0. Lists with the "no arrow" item use the kind as the index, so 5
  // is index 5.
  const Case cases[] = {
      {498, 1695, kPictureMarker, 3, 7, 2},
      {505, 1529, kPictureArrow, 1, 11, 0},  // no "no arrow" item
      {505, 1530, kPictureArrowOrNone, 0, 12, 0},
      {548, 1530, kPictureArrowOrNone, 5, 12, 5},
      {549, 1535, kPictureArrowOrNone, 11, 12, 11},
  };
  for (const Case& c : cases) {
    OptionBarModel m;
    m.values.nMarkerKind = c.kind;
    m.values.nStartArrow = c.kind;
    m.values.nEndArrow = c.kind;
    m.values.nArrowKind = c.kind;
    m.BuildOptionBar(c.strip);
    const OptionControl* ctl = m.Find(c.id);
    ASSERT_TRUE(ctl) << c.strip << " " << c.id;
    EXPECT_EQ(ctl->picture, c.picture) << c.id;
    EXPECT_EQ(ctl->items.size(), c.items) << c.id;
    EXPECT_EQ(ctl->curSel, c.sel) << c.id;
    // Picking the last item stores its kind.
    m.ComboSelect(c.id, static_cast<int>(c.items) - 1);
    // The last marker is index 6 and so kind 7. The last arrow is index 10 in the list of 11 and
    // index 11 in the list of 12, and is kind 11 in both.
    const int want = c.picture == kPictureMarker ? 7 : 11;
    const int got = c.id == 1695   ? m.values.nMarkerKind
                    : c.id == 1529 ? m.values.nStartArrow
                    : c.id == 1530 ? m.values.nEndArrow
                                   : m.values.nArrowKind;
    EXPECT_EQ(got, want) << c.id;
  }
}

TEST(OptionBarLists, TextFormatListRefusesUnusedFormats) {
  OptionBarModel m;
  m.command = 32850;
  m.hooks.textFormats = [] {
    std::vector<TextFormatEntry> f(4);
    f[0].used = f[2].used = true;
    f[0].height = f[2].height = 2.5;
    return f;
  };
  m.values.nTextFormat = 2;
  m.BuildOptionBar(508);
  const OptionControl* c = m.Find(1386);
  ASSERT_TRUE(c);
  // Unused formats keep their place in the list, so an index is also the format number. Leaving
  // them out would turn a pick into another format.
  ASSERT_EQ(c->items.size(), 4u);
  EXPECT_EQ(c->curSel, 2);
  EXPECT_EQ(c->items[1], ".");
  m.ComboSelect(1386, 1);  // unused: refused, the selection stays
  EXPECT_EQ(c->curSel, 2);
  EXPECT_EQ(m.values.nTextFormat, 2);
  m.ComboSelect(1386, 0);
  EXPECT_EQ(m.values.nTextFormat, 0);
}

// A pick or click stores its value and restarts as the control says; a
// rebuild shows the stored state again.
TEST(OptionBarStores, ControlsStoreTheirValues) {
  enum Act { Click, Pick };
  struct Case {
    int strip;
    unsigned command;
    Act act;
    int id, index;
    int OptionValues::*member;
    int want;
    int posted;  // 0: nothing
  };
  using V = OptionValues;
  // Posted ids show two kinds of restart: strip 512 posts the running command again, while strip
  // 519 posts 32941, a different command, for kind 2. Rows with 0 store without any restart. The
  // attribute masks hold a bit for each box, 0x4 for 1437, and box 1439 sets 0xE, that is 0x2, 0x4
  // and 0x8 together.
  const Case cases[] = {
      {404, 32799, Click, 1455, 0, &V::bEnvelope, 1, 0},
      {412, 32808, Click, 1463, 0, &V::bBothEnds, 1, 0},
      {491, 32863, Click, 1663, 0, &V::bReverseFillet, 1, 0},
      {521, 32881, Click, 1437, 0, &V::nChangeAttrMask, 0x4, 0},
      {520, 32882, Click, 1435, 0, &V::nGetAttrMask, 0x2, 0},
      {521, 32881, Click, 1439, 0, &V::nChangeAttrMask, 0xE, 0},
      {512, 32902, Click, 1417, 0, &V::nMirrorKind, 2, 32902},
      {512, 32903, Click, 1416, 0, &V::nMirrorKind, 1, 32903},
      {519, 32939, Click, 1432, 0, &V::nGroupKind, 2, 32941},
      {533, 32858, Click, 1474, 0, &V::nTrimKind, 2, 32860},
      {423, 33218, Click, 1659, 0, &V::nArcKind, 1, 33219},
      {515, 33076, Click, 1422, 0, &V::nShearDirection, 1, 0},
      {576, 32916, Click, 1727, 0, &V::nTextEditMode, 1, 0},  // 0 -> 1: no restart
      {576, 32916, Click, 1728, 0, &V::nTextEditMode, 2, 32916},
      {407, 32804, Pick, 1470, 2, &V::nParallelMethod, 2, 32804},
      {407, 32804, Pick, 1470, 0, &V::nParallelMethod, 0, 0},  // same index: nothing
      {420, 32962, Pick, 1650, 4, &V::nCurveType, 4, 33376},
      {420, 32962, Pick, 1650, 2, &V::nCurveType, 2, 32964},
      {663, 33399, Pick, 1764, 1, &V::nCloudType, 1, 33400},
      {683, 33465, Pick, 1785, 1, &V::nInsideCutWay, 1, 33466},
      {499, 32831, Pick, 1396, 3, &V::nHatchKind, 3, 32834},
      {499, 32831, Pick, 1622, 1, &V::nHatchOrigin, 1, 0},
      {522, 32928, Pick, 1585, 4, &V::nAreaDigits, 4, 0},
      {686, 32926, Pick, 1585, 3, &V::nDistanceDigits, 3, 0},
      {628, 32878, Pick, 1713, 2, &V::nPointModifyMode, 2, 0},
      {516, 32918, Pick, 1481, 15, &V::nPartLayer, 15, 0},
  };
  for (const Case& c : cases) {
    OptionBarModel m;
    m.command = c.command;
    std::vector<int> posts;
    m.hooks.postCommand = [&](int id) { posts.push_back(id); };
    m.BuildOptionBar(c.strip);
    ASSERT_TRUE(m.Find(c.id)) << c.strip << " " << c.id;
    if (c.act == Click) m.Click(c.id);
    else m.ComboSelect(c.id, c.index);
    EXPECT_EQ(m.values.*(c.member), c.want) << c.strip << " " << c.id;
    if (c.posted) EXPECT_EQ(posts, std::vector<int>{c.posted}) << c.id;
    else EXPECT_TRUE(posts.empty()) << c.id;
    // The rebuilt strip shows the stored state.
    OptionBarModel again;
    // The second model gets nothing but the values and the command, so a state kept only inside
    // the first model would be missing here.
    again.values = m.values;
    again.command = c.command;
    again.BuildOptionBar(c.strip);
    const OptionControl* now = again.Find(c.id);
    if (c.act == Click) EXPECT_TRUE(now->checked) << c.id;
    else EXPECT_EQ(now->curSel, c.index) << c.id;
  }
}

TEST(OptionBarStores, CheckBoxesClearAgain) {
  OptionBarModel m;
  m.command = 32881;
  m.values.nChangeAttrMask = 0xF;
  m.BuildOptionBar(521);
  EXPECT_TRUE(m.Find(1436)->checked);
  m.Click(1436);
  EXPECT_EQ(m.values.nChangeAttrMask, 0xD);
  m.Click(1439);  // "全て" on: every attribute bit
  EXPECT_EQ(m.values.nChangeAttrMask, 0xF);
  EXPECT_TRUE(m.Find(1436)->checked);
  m.Click(1439);
  // Clearing takes away 0xE only: 0xF becomes 0x1, as bit 0 does not belong to box 1439.
  EXPECT_EQ(m.values.nChangeAttrMask, 0x1);
  EXPECT_FALSE(m.Find(1437)->checked);
}

TEST(OptionBarStores, EnvelopeLineKindRadios) {
  OptionBarModel m;
  m.command = 32877;
  m.BuildOptionBar(444);
  EXPECT_TRUE(m.Find(1300)->checked);
  m.Click(1301);
  EXPECT_EQ(m.values.envelopeLineKind[0], 2);
  EXPECT_EQ(m.values.envelopeLineKind[1], 2);
  EXPECT_FALSE(m.Find(1300)->checked);
}

TEST(OptionBarStores, ClosedOutlineButtonFollowsTheKind) {
  struct Case {
    int strip, id, index;
    bool shown;
  };
  // The button does not follow the index alike in all lists: in strip 682 index 1 shows it and 0
  // hides it, in strip 683 it is the other way round.
  const Case cases[] = {{500, 1400, 1, true},  {500, 1400, 2, false}, {682, 1784, 1, true},
                        {682, 1784, 0, false}, {683, 1785, 0, true},  {683, 1785, 1, false}};
  for (const Case& c : cases) {
    OptionBarModel m;
    m.command = 32936;
    m.BuildOptionBar(c.strip);
    m.ComboSelect(c.id, c.index);
    ASSERT_TRUE(m.Find(1759));
    EXPECT_EQ(m.Find(1759)->visible, c.shown) << c.strip << " " << c.index;
  }
}

TEST(OptionBarButtons, EqualsCopiesThePreviousPairAndClearClearsTotals) {
  OptionBarModel m;
  m.command = 32896;
  m.values.prevRelativePair[0] = 10;
  m.values.prevRelativePair[1] = -4;
  m.BuildOptionBar(438);
  m.Click(1649);
  EXPECT_EQ(m.values.relativePair[0], 10);
  EXPECT_EQ(m.values.relativePair[1], -4);
  EXPECT_EQ(m.ControlText(kIdcOptPair), "10,-4");

  OptionBarModel k;
  k.command = 32926;
  int cleared = 0;
  // Counts the notices: one comes from the clear button and one from the change of unit, which
  // makes 2 at the end.
  k.hooks.measureCleared = [&] { ++cleared; };
  k.values.measureDistanceTotal = 12;
  k.values.measureCount = 3;
  k.BuildOptionBar(686);
  k.Click(1819);
  EXPECT_EQ(k.values.measureDistanceTotal, 0);
  EXPECT_EQ(k.values.measureCount, 0);
  k.values.measureDistanceTotal = 5;
  k.ComboSelect(1268, 2);  // a new unit starts the totals again
  EXPECT_EQ(k.values.nMeasureUnit, 2);
  EXPECT_EQ(k.values.measureDistanceTotal, 0);
  EXPECT_EQ(cleared, 2);
}

TEST(OptionBarStores, ProgramValuesAreSharedWithTheModel) {
  ProgramSettings settings;  // the program's, as the application owns them
  OptionValues& program = settings.options;
  const int saved = program.bEnvelope;
  {
    // Built on a reference to the program's values, the model works on them directly; with a copy
    // the click would never reach settings.options.
    OptionBarModel m(program);
    m.command = 32799;
    // The click toggles this value, so it must start at 0 to end at 1.
    program.bEnvelope = 0;
    m.BuildOptionBar(404);
    m.Click(1455);
    EXPECT_EQ(settings.options.bEnvelope, 1);
  }
  program.bEnvelope = saved;
}

TEST(OptionBarButtons, OriginButtonsCycle) {
  OptionBarModel m;
  m.command = 32812;
  m.values.nRectAnchor = 7;
  m.BuildOptionBar(417);
  // rfind with position 0 can match only at the start, so this asks whether the caption begins
  // with the name and leaves the rest of it open.
  EXPECT_EQ(m.Find(1388)->caption.rfind(GetAnchorName(7), 0), 0u);
  m.Click(1388);
  EXPECT_EQ(m.values.nRectAnchor, 8);
  m.Click(1388);  // wraps from 8 to 0
  EXPECT_EQ(m.values.nRectAnchor, 0);
  EXPECT_EQ(m.Find(1388)->caption.rfind(GetAnchorName(0), 0), 0u);

  OptionBarModel p;
  p.command = 32918;
  p.BuildOptionBar(516);
  EXPECT_EQ(p.Find(1528)->caption.rfind(J("ｵﾘｼﾞﾅﾙ"), 0), 0u);
  std::vector<int> seen;
  // The part origin has one state more, -1 for the original, which is where a new model starts.
  // The clicks go 0 to 8 and back to -1, so it takes ten to come round.
  for (int i = 0; i < 10; ++i) {
    p.Click(1528);
    seen.push_back(p.values.nPartAnchor);
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, -1}));  // ten states
}

TEST(OptionBarButtons, PalettesStoreTheirChoice) {
  struct Case {
    int strip, button, index;
    int OptionValues::*member;
    int captioned;  // the button whose caption shows the choice
  };
  using V = OptionValues;
  const Case cases[] = {
      {414, 1527, 6, &V::nCircleAnchor, 1388}, {492, 1527, 2, &V::nTextAnchor, 1388},
      {516, 1427, -1, &V::nPartAnchor, 1528},  {516, 1427, 3, &V::nPartAnchor, 1528},
      {494, 1391, 5, &V::nTextAlign, 1391},    {587, 1391, 4, &V::nFigureAlign, 1391},
  };
  for (const Case& c : cases) {
    OptionBarModel m;
    m.command = 32836;
    int asked = -99;
    // Stands in for the palette dialog: it gets the button and the present index, and returns the
    // choice, or nothing when cancelled.
    m.hooks.positionDialog = [&](int id, int index) -> std::optional<int> {
      EXPECT_EQ(id, c.button);
      asked = index;
      return c.index;
    };
    m.BuildOptionBar(c.strip);
    ASSERT_TRUE(m.Find(c.button)) << c.strip;
    const std::string before = m.Find(c.captioned)->caption;
    m.Click(c.button);
    EXPECT_EQ(asked, c.button == 1427 ? -1 : 0) << c.strip;
    EXPECT_EQ(m.values.*(c.member), c.index) << c.strip;
    // A pick equal to the starting choice, -1 for the part and 0 for the others, gives no new
    // caption to look for, so only real changes are compared.
    if (c.index != (c.button == 1427 ? -1 : 0)) {
      EXPECT_NE(m.Find(c.captioned)->caption, before) << c.strip;
    }
  }
  // Cancel changes nothing.
  OptionBarModel m;
  m.hooks.positionDialog = [](int, int) -> std::optional<int> { return std::nullopt; };
  m.BuildOptionBar(414);
  m.values.nCircleAnchor = 2;
  m.Click(1527);
  EXPECT_EQ(m.values.nCircleAnchor, 2);
}

TEST(OptionBarButtons, CloudButtonShowsAndTakesItsPair) {
  OptionBarModel m;
  m.command = 33399;
  m.values.cloudChord = 12;
  m.values.cloudHeight = 1.5;
  m.BuildOptionBar(663);
  EXPECT_EQ(m.Find(1767)->caption, J("弦長=12 弓高=1.5(&5)"));
  // The hook is handed the stored pair, and doubling it proves that: 12 and 1.5 become 24 and 3.
  // The caption drops needless decimals and keeps its key part.
  m.hooks.cloudDialog = [](double a, double b) -> std::optional<std::pair<double, double>> {
    return std::pair(a * 2, b * 2);
  };
  m.Click(1767);
  EXPECT_EQ(m.values.cloudChord, 24);
  EXPECT_EQ(m.Find(1767)->caption, J("弦長=24 弓高=3(&5)"));
}

TEST(OptionBarButtons, CommandAndValueButtons) {
  struct Case {
    int strip;
    unsigned command;
    int id;
    std::vector<int> posted, sent;
  };
  // Posted and sent commands go through separate hooks, and each row expects its id in one of them
  // and nothing in the other.
  const Case cases[] = {
      {438, 32896, 1632, {33200}, {}},
      {510, 32898, 1679, {33233}, {}},
      {499, 32831, 1759, {}, {32795}},
      {498, 32856, 1206, {}, {32943}},
  };
  for (const Case& c : cases) {
    OptionBarModel m;
    m.command = c.command;
    std::vector<int> posted, sent;
    m.hooks.postCommand = [&](int id) { posted.push_back(id); };
    m.hooks.sendCommand = [&](int id) { sent.push_back(id); };
    m.values.nMarkerKind = 5;
    m.BuildOptionBar(c.strip);
    ASSERT_TRUE(m.Find(c.id)) << c.id;
    m.Click(c.id);
    EXPECT_EQ(posted, c.posted) << c.id;
    EXPECT_EQ(sent, c.sent) << c.id;
    if (c.id == 1759) {
      EXPECT_EQ(m.values.bCloseOutline, 1);
    }
    if (c.id == 1206) {
      EXPECT_EQ(m.Find(1695)->curSel, 4);
    }
  }
  OptionBarModel m;
  m.command = 32857;
  m.values.stretchLength = 3;
  m.BuildOptionBar(687);
  m.TypeText(kIdcOptParallel, "12.5");
  m.Click(1019);  // "±" takes what was typed, negated
  EXPECT_EQ(m.values.stretchLength, -12.5);
  EXPECT_EQ(m.ControlText(kIdcOptParallel), "-12.5");
  // By now -12.5 is stored, so negating it gives 12.5; the bad text itself adds nothing.
  m.TypeText(kIdcOptParallel, "abc");
  m.Click(1019);  // a bad text: the stored value, negated
  EXPECT_EQ(m.values.stretchLength, 12.5);
}

}  // namespace
}  // namespace tv
