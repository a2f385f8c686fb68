// Renumbering layers: every entity keeps the layer of the same name after
// sorting, exchanging, arranging by standard names and placing by "_G-L_"
// prefixes; the counts per layer are as expected; refusals change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "cad/layers/layer_renumber.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

using harness::EngineHarness;

// Names are stored and compared as CP932 bytes, so literals are converted first. Name() below
// expects text that is already CP932, unlike the helper of the same name in the layer operation
// tests.
std::string Cp(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// The central check of these tests is NamesByEntity() before and after an operation: layer numbers
// may change, but each line must still sit on a layer of the same name. Counts() adds what names
// cannot show, that no two layers were merged.
class LayerRenumberTest : public ::testing::Test {
 protected:
  // A line on a layer; its X tells the entities apart.
  int LineOn(int layer) {
    const int i = h.AddLine(next, 0, next, 10);
    next += 1;
    h.doc.m_Lines[i].head.layer = static_cast<std::uint8_t>(layer);
    return i;
  }
  void Name(int layer, const std::string& cp932) { h.doc.m_Layers[layer].SetName(cp932.c_str(), true); }
  std::string NameOf(int layer) const { return h.doc.m_Layers[layer].GetName(); }
  std::map<int, int> Counts() const {
    std::map<int, int> out;
    for (int i = 0; i < h.doc.m_Lines.Count(); ++i)
      if (h.doc.m_Lines[i].head.state >= 0) ++out[h.doc.m_Lines[i].head.layer];
    return out;
  }
  // Each live line by its X with the name of the layer it sits on.
  std::map<double, std::string> NamesByEntity() const {
    // A plain map is enough, since renumbering makes no copies and each line keeps an X of its
    // own.
    std::map<double, std::string> out;
    for (int i = 0; i < h.doc.m_Lines.Count(); ++i) {
      const tagFIGLINE& l = h.doc.m_Lines[i];
      if (l.head.state >= 0) out.emplace(l.line.p1.x, h.doc.m_Layers[l.head.layer].GetName());
    }
    return out;
  }
  // Names and one line on each of the first layers.
  void NamedLayersWithLines(const std::vector<std::string>& names, int first = 0) {
    // An empty name leaves the layer unnamed but still puts a line on it. In an empty drawing line
    // k belongs to names[k], which lets tests look up a line by its old layer.
    for (std::size_t k = 0; k < names.size(); ++k) {
      Name(first + static_cast<int>(k), names[k]);
      LineOn(first + static_cast<int>(k));
    }
  }

  EngineHarness h;
  double next = 0;
};

TEST_F(LayerRenumberTest, MapCarriesEveryStoreThePartialDrawingsAndTheRecords) {
  const int line = LineOn(3);
  const int circ = h.AddCircle(0, 0, 1);
  h.doc.m_Circles[circ].head.layer = 3;
  const int mark = h.AddPoint(1, 1);
  h.doc.m_Marks[mark].head.layer = 7;
  const int text = h.AddText(0, 0, "t");
  h.doc.m_Texts[text].head.layer = 3;
  // A partial drawing has a layer of its own, separate from the layers of its entities, and that
  // number has to be mapped too.
  tagSUBFIG sub{};
  sub.state = 1;
  sub.layer = 3;
  sub.scale = 1;
  const int subfig = h.doc.AppendSubfig(&sub);
  Name(3, Cp("壁"));
  h.doc.m_Layers[3].shown = 0;
  Name(7, "long-layer-name");

  // Starts from a map that moves nothing; only the entries set afterwards take effect. Layers 3
  // and 40 change places, so every new number must be worked out from the old one. Done one after
  // the other on the same data, the second move would bring layer 3 back.
  LayerMap map = NoLayerMoves();
  map[3] = 40;
  map[40] = 3;
  RenumberLayers(h.doc, map);
  EXPECT_EQ(h.doc.m_Lines[line].head.layer, 40);
  EXPECT_EQ(h.doc.m_Circles[circ].head.layer, 40);
  EXPECT_EQ(h.doc.m_Texts[text].head.layer, 40);
  EXPECT_EQ(h.doc.m_Marks[mark].head.layer, 7);  // not in the map
  EXPECT_EQ(h.doc.m_Subfigs[subfig].layer, 40);
  EXPECT_EQ(NameOf(40), Cp("壁"));
  // The whole layer record moves, not just the name: the hidden flag of old layer 3 is now on 40,
  // and 3 has the empty name that 40 had.
  EXPECT_EQ(h.doc.m_Layers[40].shown, 0);
  EXPECT_EQ(NameOf(3), "");
  EXPECT_EQ(NameOf(7), "long-layer-name");
  EXPECT_TRUE(h.doc.IsModified());
}

TEST_F(LayerRenumberTest, TwoLayersOntoOnePlaceTheLowerOldNumberWins) {
  Name(1, "one");
  Name(2, "two");
  LayerMap map = NoLayerMoves();
  map[1] = 9;
  map[2] = 9;
  RenumberLayers(h.doc, map);
  // Both records are sent to 9 and only one can stay. The rule is fixed by the old number, so the
  // outcome does not depend on the names.
  EXPECT_EQ(NameOf(9), "one");
}

// The names a DXF read gave the layers move with the layers, so that the
// drawing's next DXF save names each layer as before.
TEST_F(LayerRenumberTest, ReadLayerNamesMoveWithTheirLayers) {
  // The list is either empty or has one entry for each layer, indexed by layer number.
  h.doc.m_File.importLayerNames.assign(kLayerCount, std::string());
  h.doc.m_File.importLayerNames[1] = "ZZZ";
  h.doc.m_File.importLayerNames[2] = "AAA";
  h.doc.m_File.importLayerNames[5] = "KEEP";
  LayerMap map = NoLayerMoves();
  map[1] = 2;
  map[2] = 1;
  map[3] = 4;
  RenumberLayers(h.doc, map);
  const std::vector<std::string>& read = h.doc.m_File.importLayerNames;
  EXPECT_EQ(read[1], "AAA");
  EXPECT_EQ(read[2], "ZZZ");
  EXPECT_EQ(read[3], "");
  EXPECT_EQ(read[4], "");
  EXPECT_EQ(read[5], "KEEP");
  // A drawing no DXF read named keeps none.
  h.doc.m_File.importLayerNames.clear();
  // An empty list must stay empty: renumbering may neither index into it nor fill it up to full
  // size.
  RenumberLayers(h.doc, map);
  EXPECT_TRUE(h.doc.m_File.importLayerNames.empty());
}

// Characters are compared by code, with a double-byte character taken as one 16-bit code. あ is
// 0x82A0 and so comes after ｱ, 0xB1; comparing single bytes would put it first, as 0x82 is less
// than 0xB1. Capitals precede all small letters, hence "B" before "a".
TEST(LayerNameCompareTest, ComparesByCharacterCode) {
  struct Case {
    std::string a, b;
    int sign;
  } cases[] = {
      {"A", "B", -1},
      {"AB", "A", 1},
      {"", "A", -1},
      {"abc", "abc", 0},
      {"B", "a", -1},
      // Half-width kana (one byte 0xB1) before a double-byte character.
      {Cp("ｱ"), Cp("あ"), -1},
      {Cp("あ"), Cp("い"), -1},
      {Cp("壁"), "Z", 1},
  };
  for (const Case& c : cases) {
    const int r = CompareLayerNames(c.a, c.b);
    // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before comparing.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST_F(LayerRenumberTest, SortTable) {
  struct Case {
    std::vector<std::string> names;
    int first, count;
    std::vector<std::string> expected;  // names from first on
  } cases[] = {
      {{"B", "", "A"}, 0, 16, {"A", "B", ""}},
      {{"C", "A", "B", "A"}, 0, 4, {"A", "A", "B", "C"}},
      {{"", "", "Z", "", "Y"}, 0, 5, {"Y", "Z", "", "", ""}},
      // Only the range moves.
      {{"Z", "Y", "X"}, 1, 2, {"X", "Y"}},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so lines, names and the X counter are all reset. A name left
    // from the previous case would take part in the sort.
    h.doc.DeleteAllFigs(false);
    for (CDraftLayer& l : h.doc.m_Layers) l.ClearName();
    next = 0;
    NamedLayersWithLines(c.names);
    // Layer first + count is the first one behind the range. In the last case that is 1 + 2 = 3,
    // while "Z" on layer 0 lies ahead of the range and also stays.
    LineOn(c.count + c.first);  // outside the range
    const auto before = NamesByEntity();
    LayerSortByName(h.doc, c.first, c.count);
    for (std::size_t k = 0; k < c.expected.size(); ++k)
      EXPECT_EQ(NameOf(c.first + static_cast<int>(k)), c.expected[k]) << k;
    EXPECT_EQ(NamesByEntity(), before);
  }
}

TEST_F(LayerRenumberTest, EqualNamesKeepTheirOrderAndUnnamedLayersGoLastInOrder) {
  NamedLayersWithLines({"B", "", "A", "B", ""});
  h.doc.m_Layers[1].shown = 0;  // the first unnamed layer, told apart by its flag
  // The old layers come out in the order 2, 0, 3, 1, 4: A, both B, then the two unnamed. Old layer
  // 0 thus becomes 1, 3 becomes 2 and 1 becomes 3. Line n was put on old layer n, so the line
  // indices below stand for old layers.
  LayerSortByName(h.doc, 0, 5);
  // Old layer 0 (B, line x=0) before old layer 3 (B, line x=3).
  EXPECT_EQ(h.doc.m_Lines[0].head.layer, 1);
  EXPECT_EQ(h.doc.m_Lines[3].head.layer, 2);
  EXPECT_EQ(h.doc.m_Lines[1].head.layer, 3);
  EXPECT_EQ(h.doc.m_Lines[4].head.layer, 4);
  EXPECT_EQ(h.doc.m_Layers[3].shown, 0);
}

TEST_F(LayerRenumberTest, PartialDrawingBoundToALayerFollowsItWhenSorted) {
  NamedLayersWithLines({"B", "A"});
  tagSUBFIG sub{};
  sub.state = 1;
  sub.layer = 0;
  sub.scale = 1;
  const int s = h.doc.AppendSubfig(&sub);
  // "A" takes layer 0 and pushes "B" to 1. The partial drawing was bound to "B" and must follow
  // it, or it would end up under the wrong name.
  LayerSortByName(h.doc, 0, 16);
  EXPECT_EQ(h.doc.m_Subfigs[s].layer, 1);
  EXPECT_EQ(NameOf(1), "B");
}

TEST_F(LayerRenumberTest, ExchangingGroupsMovesLayersEntitiesNamesScalesAndFlags) {
  NamedLayersWithLines({"g0a", "g0b"});
  NamedLayersWithLines({"g1a"}, 16);
  std::strcpy(h.doc.m_LayerGroups[0].name, "zero");
  h.doc.m_LayerGroups[0].scale = 50;
  h.doc.m_LayerGroups[0].shown = 0;
  std::strcpy(h.doc.m_LayerGroups[1].name, "one");
  h.doc.m_LayerGroups[1].scale = 100;
  h.doc.m_LayerGroups[1].shown = 1;
  // The write layer is kept as a number and does not follow the exchange. Afterwards 1 means what
  // used to be layer 17, not "g0b".
  h.doc.m_nCurLayer = 1;
  const auto before = NamesByEntity();
  ExchangeLayerGroups(h.doc, 0, 1);
  EXPECT_STREQ(h.doc.m_LayerGroups[1].name, "zero");
  EXPECT_EQ(h.doc.m_LayerGroups[1].scale, 50);
  EXPECT_EQ(h.doc.m_LayerGroups[1].shown, 0);
  EXPECT_STREQ(h.doc.m_LayerGroups[0].name, "one");
  EXPECT_EQ(NameOf(16), "g0a");
  EXPECT_EQ(NameOf(0), "g1a");
  EXPECT_EQ(NamesByEntity(), before);
  // The map needs its own parentheses, as the macro would otherwise split its argument at the
  // commas.
  EXPECT_EQ((Counts()), (std::map<int, int>{{0, 1}, {16, 1}, {17, 1}}));
  EXPECT_EQ(h.doc.m_nCurLayer, 1);  // the write layer number stays

  // Only two layers inside group 1 change places, so "g0a" goes from 16 to 17 and the groups are
  // untouched.
  ExchangeLayers(h.doc, 16, 17);
  EXPECT_EQ(NameOf(17), "g0a");
  EXPECT_EQ(NamesByEntity(), before);
}

// The form is one of certain capitals, a hyphen and three characters, after which the name ends or
// goes on with another hyphen. "S-BMKA" fails because its sixth character is a letter, "X-BMK"
// because of its first.
TEST(StandardLayerNameTest, Table) {
  struct Case {
    const char* name;
    bool standard;
  } cases[] = {
      {"S-BMK", true}, {"D-STR-A", true}, {"C-TTL-1", true}, {"M-ABC", true},
      {"S-BM", false}, {"X-BMK", false}, {"S_BMK", false}, {"S-BMKA", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsStandardLayerName(c.name), c.standard) << c.name;
}

TEST_F(LayerRenumberTest, SeventeenStandardLayersFillGroupsZeroAndOne) {
  std::vector<std::string> names;
  for (int k = 1; k <= 17; ++k) names.push_back("S-BMK-" + std::to_string(k));
  NamedLayersWithLines(names);
  EXPECT_TRUE(AllLayerNamesAreStandard(h.doc));
  const auto before = NamesByEntity();
  std::string log;
  // All 17 names share the prefix "S-BMK", but a group holds only 16 layers. The last one opens a
  // second group of the same name and takes its first layer, 16.
  ASSERT_TRUE(ArrangeLayersByStandardNames(h.doc, &log));
  EXPECT_EQ(log, "");
  EXPECT_STREQ(h.doc.m_LayerGroups[0].name, "S-BMK");
  EXPECT_STREQ(h.doc.m_LayerGroups[1].name, "S-BMK");
  std::map<int, int> perGroup;
  for (const auto& [layer, n] : Counts()) perGroup[layer / 16] += n;
  EXPECT_EQ(perGroup, (std::map<int, int>{{0, 16}, {1, 1}}));
  EXPECT_EQ(NamesByEntity(), before);  // full names unchanged
  // The short name is the detail after the sixth character.
  EXPECT_EQ(std::string(h.doc.m_Layers[16].name), "17");
  for (int k = 1; k < 16; ++k) EXPECT_EQ(h.doc.m_Layers[16 + k].GetName(), "") << k;
}

TEST_F(LayerRenumberTest, ArrangeGroupsByPrefixInFirstSeenOrder) {
  NamedLayersWithLines({"D-STR-A", "S-BMK", "D-STR-B", "S-BMK-X"});
  // Arranging sends "S-BMK" to layer 16, so the unnamed layer there has to be moved elsewhere
  // instead of being merged into it.
  LineOn(16);  // an unnamed layer with an entity in the way of group 1
  Name(33, "keep");  // beyond the first unnamed layer: stays
  const auto before = NamesByEntity();
  // "D-STR" is met first and gets group 0, "S-BMK" gets group 1. Within a group the old order
  // holds, so old layers 0, 2 become 0, 1 and old layers 1, 3 become 16, 17. The log may be null.
  ASSERT_TRUE(ArrangeLayersByStandardNames(h.doc, nullptr));
  EXPECT_STREQ(h.doc.m_LayerGroups[0].name, "D-STR");
  EXPECT_STREQ(h.doc.m_LayerGroups[1].name, "S-BMK");
  EXPECT_STREQ(h.doc.m_LayerGroups[2].name, "");
  EXPECT_EQ(NameOf(0), "D-STR-A");
  EXPECT_EQ(NameOf(1), "D-STR-B");
  EXPECT_EQ(NameOf(16), "S-BMK");
  EXPECT_EQ(NameOf(17), "S-BMK-X");
  EXPECT_EQ(std::string(h.doc.m_Layers[17].name), "X");
  EXPECT_EQ(NameOf(33), "keep");
  EXPECT_EQ(NamesByEntity(), before);
  // Four named layers and the unnamed one with its line: a merge would leave fewer than five.
  EXPECT_EQ(Counts().size(), 5u);  // no two layers merged
}

TEST_F(LayerRenumberTest, DetailCutAtEightBytesNeverSplitsACharacter) {
  // The part after the sixth character is 1 + 4 * 2 = 9 bytes. Cutting at 8 would halve the last
  // kanji, so the short name stops at 7 bytes while the full name keeps everything.
  const std::string full = "S-BMK-" + Cp("a壁壁壁壁");
  Name(0, full);
  ASSERT_TRUE(ArrangeLayersByStandardNames(h.doc, nullptr));
  EXPECT_EQ(std::string(h.doc.m_Layers[0].name), Cp("a壁壁壁"));
  EXPECT_EQ(NameOf(0), full);
}

TEST_F(LayerRenumberTest, SeventeenGroupsChangeNothingAndLogMessage875) {
  std::vector<std::string> names;
  // Gives 17 different five-character prefixes, from S-AA0 to S-AA9 and on to S-AB6: k = 13 makes
  // "S-AB3". That is one more than there are groups.
  for (int k = 0; k < 17; ++k) names.push_back(std::string("S-A") + static_cast<char>('A' + k / 10) +
                                               static_cast<char>('0' + k % 10));
  NamedLayersWithLines(names);
  const auto counts = Counts();
  std::string log = "before\n";
  EXPECT_FALSE(ArrangeLayersByStandardNames(h.doc, &log));
  // The message is appended with a line end, so whatever the caller had in the log already is
  // kept.
  EXPECT_EQ(log, "before\n" + Cp("図面オブジェクトが16以上あるため、レイヤグループに割り付けできません。") + "\n");
  EXPECT_EQ(Counts(), counts);
  for (int k = 0; k < 17; ++k) EXPECT_EQ(NameOf(k), names[k]);
  // The refusal comes before any change: not even the first group has been given its name.
  EXPECT_EQ(h.doc.m_LayerGroups[0].name[0], 0);
}

// The form is "_", a hex digit for the group, "-", a hex digit for the layer, "_". Small letters
// count as well, and nothing needs to follow, as in "_0-0_". G and Z are no hex digits.
TEST(PlacedNameTest, Table) {
  struct Case {
    const char* name;
    bool placed;
  } cases[] = {
      {"_1-A_wall", true}, {"_f-0_x", true}, {"_0-0_", true},  {"_1-Z_wall", false},
      {"_G-1_x", false},   {"1-A_wall", false}, {"_1-A-wall", false}, {"_1-A", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LayerIsPlacedName(c.name), c.placed) << c.name;
  EXPECT_EQ(HexDigitValue('a'), 10);
  EXPECT_EQ(HexDigitValue('F'), 15);
  EXPECT_EQ(HexDigitValue('g'), -1);
  EXPECT_EQ(StrAppendNewline("x"), "x\n");
}

TEST_F(LayerRenumberTest, PlacedNamesGoToTheirGroupAndLayer) {
  Name(0, "_1-A_wall");
  LineOn(0);
  Name(1, "_0-0_" + Cp("基準"));
  LineOn(1);
  Name(2, "_2-3_a-very-long-layer-name");
  h.doc.m_Layers[2].shown = 0;
  LineOn(0x1A);  // an unnamed layer in the way of _1-A_
  // Layer 0 goes to 0x1A while layer 1 takes over the place of layer 0, so all targets must be
  // settled before anything moves. The prefix is dropped from the name once it has done its work.
  ASSERT_TRUE(PlaceLayersByNamePrefix(h.doc));
  EXPECT_EQ(NameOf(0x1A), "wall");
  EXPECT_EQ(NameOf(0x00), Cp("基準"));
  EXPECT_EQ(NameOf(0x23), "a-very-long-layer-name");
  EXPECT_EQ(std::string(h.doc.m_Layers[0x23].name), "a-very-l");
  // The hidden flag set on old layer 2 does not come along: the placed layer is shown.
  EXPECT_EQ(h.doc.m_Layers[0x23].shown, 1);
  EXPECT_EQ(h.doc.m_Lines[0].head.layer, 0x1A);
  EXPECT_EQ(h.doc.m_Lines[1].head.layer, 0x00);
  // The line of the unnamed layer shares its layer with nobody.
  EXPECT_NE(h.doc.m_Lines[2].head.layer, 0x1A);
  EXPECT_NE(h.doc.m_Lines[2].head.layer, 0x00);
  EXPECT_EQ(NameOf(h.doc.m_Lines[2].head.layer), "");
}

// Placement is all or nothing. One name without a valid prefix is enough to refuse, and so are two
// names for the same place, where "A" and "a" are the same digit. A drawing without any named
// layer is refused too.
TEST_F(LayerRenumberTest, PlacementRefusedChangesNothing) {
  struct Case {
    std::vector<std::string> names;
  } cases[] = {
      {{"_1-A_wall", "plain"}},
      {{"_1-Z_wall"}},
      {{"_1-A_wall", "_1-a_door"}},  // one place twice
      {{}},
  };
  for (const Case& c : cases) {
    for (CDraftLayer& l : h.doc.m_Layers) l.ClearName();
    h.doc.DeleteAllFigs(false);
    NamedLayersWithLines(c.names);
    const auto before = NamesByEntity();
    const auto counts = Counts();
    EXPECT_FALSE(PlaceLayersByNamePrefix(h.doc));
    EXPECT_EQ(NamesByEntity(), before);
    EXPECT_EQ(Counts(), counts);
  }
}

TEST_F(LayerRenumberTest, LongNamesFromGroupNames) {
  std::strcpy(h.doc.m_LayerGroups[2].name, "GRP");
  Name(32, "");
  Name(33, "wall");
  Name(34, "");
  Name(1, "free");  // group 0 has no name
  // A named layer gets the group name and a hyphen in front, in the full name only. Layer 32, the
  // first of the group, has no name and takes the group name alone, while the unnamed layer 34
  // stays as it is.
  SetLongNamesFromGroupNames(h.doc);
  EXPECT_EQ(NameOf(32), "GRP");
  EXPECT_EQ(NameOf(33), "GRP-wall");
  EXPECT_EQ(std::string(h.doc.m_Layers[33].name), "wall");
  EXPECT_EQ(NameOf(34), "");
  EXPECT_EQ(NameOf(1), "free");
}

TEST_F(LayerRenumberTest, ResponsibleBodyLetter) {
  // With no standard name in the drawing the result is 0 and not a letter.
  EXPECT_EQ(FirstResponsibleBody(h.doc), 0);
  Name(3, "x");
  Name(5, "D-STR");
  Name(6, "S-BMK-ABCDEFGH");
  std::strcpy(h.doc.m_LayerGroups[1].name, "S-BMK");
  std::strcpy(h.doc.m_LayerGroups[2].name, "SX");
  // "x" on layer 3 is not a standard name and is skipped, so layer 5 decides. The "S" of group 1
  // does not come before it.
  EXPECT_EQ(FirstResponsibleBody(h.doc), 'D');
  // Changes the first letter in every standard name, of layers and groups alike, whatever the
  // letter was: both D and S become C. "SX" and "x" lack the standard form and stay. The short
  // name of layer 6 must change together with its full name.
  ReplaceResponsibleBody(h.doc, 'C');
  EXPECT_EQ(NameOf(5), "C-STR");
  EXPECT_EQ(NameOf(6), "C-BMK-ABCDEFGH");
  EXPECT_EQ(std::string(h.doc.m_Layers[6].name), "C-BMK-AB");
  EXPECT_STREQ(h.doc.m_LayerGroups[1].name, "C-BMK");
  EXPECT_STREQ(h.doc.m_LayerGroups[2].name, "SX");
  EXPECT_EQ(NameOf(3), "x");
}

// Sorting all layers carries them across group borders, where they would come under another
// group's name and scale. It is therefore offered only while no group has a name and all scales
// agree.
TEST_F(LayerRenumberTest, SortingAllLayersIsOfferedOnlyWithoutGroupNamesAndOneScale) {
  for (tagLAYERGROUP& g : h.doc.m_LayerGroups) g.scale = 100;
  EXPECT_TRUE(CanSortAllLayers(h.doc));
  // Scales are compared with a tolerance: a difference of 0.0005 still counts as equal, 50 against
  // 100 does not.
  h.doc.m_LayerGroups[5].scale = 100.0005;
  EXPECT_TRUE(CanSortAllLayers(h.doc));
  h.doc.m_LayerGroups[5].scale = 50;
  EXPECT_FALSE(CanSortAllLayers(h.doc));
  // Makes the scales equal again, so that the last refusal can only be due to the group name.
  h.doc.m_LayerGroups[5].scale = 100;
  std::strcpy(h.doc.m_LayerGroups[9].name, "n");
  EXPECT_FALSE(CanSortAllLayers(h.doc));
}

}  // namespace
}  // namespace tv
