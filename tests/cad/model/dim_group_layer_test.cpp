// Dimension strings and frames, group members, partial drawings, layers.
#include <gtest/gtest.h>

#include <stdexcept>

#include "cad/model/record_ops.h"

// Sets the parts, then composes the shown text from them. Kind 2 shows the prefix alone; the other
// kinds tried here join prefix, value and suffix and leave out what is absent.
TEST(DimOps, SetStringsAndBuildText) {
  struct Case {
    const char *value, *prefix, *suffix;
    std::uint8_t kind;
    const char* shown;
  };
  const Case cases[] = {
      {"1,000", "R", "mm", 1, "R1,000mm"}, {"1,000", nullptr, nullptr, 1, "1,000"},
      {"1,000", "", "", 1, "1,000"},       {"1,000", "TEXT", "mm", 2, "TEXT"},
      {"1,000", nullptr, "mm", 2, ""},  // kind 2 without a prefix: empty
      {nullptr, "A", "B", 5, "AB"},  // arrow line: no value
      {"5", "x", nullptr, 0, "x5"},  // kind 0 composes like any other but 2
  };
  for (const Case& c : cases) {
    tagFIGDIM d;
    FigInitDim(&d);
    ASSERT_EQ(FigDimSetStrings(c.value, c.prefix, &d, c.suffix), 1);
    // Null and empty both count as absent for prefix and suffix, whereas the value is tested
    // against null only.
    EXPECT_EQ(d.prefix.has_value(), c.prefix && *c.prefix);
    EXPECT_EQ(d.suffix.has_value(), c.suffix && *c.suffix);
    EXPECT_EQ(d.value.has_value(), c.value != nullptr);
    d.textKind = c.kind;
    ASSERT_EQ(FigDimBuildText(&d), 1);
    // The text must be present even when it is empty, as for kind 2 without a prefix.
    ASSERT_TRUE(d.text.text.has_value());
    EXPECT_EQ(d.text.text.view(), c.shown);
  }
}

// The strings are assigned directly, past FigDimSetStrings, so that an empty prefix reaches the
// copy step.
TEST(DimOps, CopyStringsDropsEmptyOnes) {
  tagFIGDIM d;
  FigInitDim(&d);
  d.value = "12";
  d.prefix = "";
  d.suffix = "s";
  ASSERT_EQ(FigDimCopyStrings(&d), 1);
  EXPECT_EQ(d.value.view(), "12");
  EXPECT_FALSE(d.prefix.has_value());
  EXPECT_EQ(d.suffix.view(), "s");
}

TEST(DimOps, ClearText) {
  tagFIGDIM d;
  FigInitDim(&d);
  d.textKind = 1;
  d.value = "1";
  d.text.text = "1";
  d.text.format = 4;
  FigDimClearText(&d);
  EXPECT_EQ(d.textKind, 0);
  EXPECT_FALSE(d.value || d.text.text);
  EXPECT_EQ(d.text.format, 0);
}

// End 0 has its flags set and end 1 does not, so only end 0 may move although both carry
// coordinates. Each step works on a copy of d, which keeps the starting values for the next one.
TEST(DimOps, TransformSideAndLocal) {
  tagFIGDIM d;
  FigInitDim(&d);
  d.endGiven[0] = 1;
  d.endPoint[0] = {1, 1};
  d.extLine[0] = {{1, 2}, {1, 5}};
  d.arrowSet[0] = 1;
  d.arrowPos[0] = {1, 4};
  d.endPoint[1] = {9, 9};  // end 1 has no base, no terminator
  d.arrowPos[1] = {9, 9};
  d.text.pos = {5, 5};

  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  tagBPOINT v{10, 0};
  GeoMatrixTranslate(&v, &m);
  tagFIGDIM t = d;
  FigDimTransformSide(0, &m, &t);
  FigDimTransformSide(1, &m, &t);
  FigDimTransformSide(2, &m, &t);  // no such end
  EXPECT_EQ(t.endPoint[0].x, 11.0);
  EXPECT_EQ(t.extLine[0].p2.x, 11.0);
  EXPECT_EQ(t.arrowPos[0].x, 11.0);
  EXPECT_EQ(t.endPoint[1].x, 9.0);
  EXPECT_EQ(t.arrowPos[1].x, 9.0);

  tagBPOINT origin{1, 1};
  tagFIGDIM l = d;
  // Local coordinates subtract the origin first and then apply the matrix, which may be null: the
  // terminator at (1,4) becomes (0,3).
  FigDimToLocal(&l, &origin, nullptr);
  EXPECT_EQ(l.endPoint[0].x, 0.0);
  EXPECT_EQ(l.extLine[0].p1.y, 1.0);
  EXPECT_EQ(l.arrowPos[0].y, 3.0);
  EXPECT_EQ(l.endPoint[1].x, 9.0);
  EXPECT_EQ(l.text.pos.x, 5.0);  // no value text: the text stays
  l = d;
  // With a value present the text position moves too: (5,5) less (1,1) is (4,4), and a turn by 90
  // degrees makes it (-4,4).
  l.value = "3";
  GeoMatrixInit(&m);
  tagBPOINT zero{0, 0};
  GeoMatrixRotate(&zero, 90, &m);
  FigDimToLocal(&l, &origin, &m);
  EXPECT_NEAR(l.text.pos.x, -4, 1e-9);
  EXPECT_NEAR(l.text.pos.y, 4, 1e-9);
  EXPECT_NEAR(l.arrowPos[0].x, -3, 1e-9);
  EXPECT_NEAR(l.arrowPos[0].y, 0, 1e-9);
}

// Members live in two parallel lists, kinds and indexes, and equal pairs may occur twice. Mind the
// argument order, which differs between adding, asking and removing.
TEST(GroupOps, Members) {
  tagFIGGROUP g;
  FigInitGroup(&g);
  FigGroupAddMember(FIG_LINE, &g, 5);
  FigGroupAddMember(FIG_TEXT, &g, 2);
  FigGroupAddMember(FIG_LINE, &g, 5);
  FigGroupAddMember(FIG_CIRCLE, &g, 7);
  EXPECT_TRUE(FigGroupHasMember(&g, 5, FIG_LINE));
  EXPECT_FALSE(FigGroupHasMember(&g, 5, FIG_TEXT));
  FigGroupRemoveMember(5, FIG_LINE, &g);  // only the last of two equal pairs
  ASSERT_EQ(g.memberKinds.size(), 3u);
  EXPECT_EQ(g.memberKinds[0], FIG_LINE);
  EXPECT_EQ(g.memberKinds[1], FIG_TEXT);
  EXPECT_EQ(g.memberKinds[2], FIG_CIRCLE);
  EXPECT_EQ(g.memberIndexes[2], 7);
  EXPECT_TRUE(FigGroupHasMember(&g, 5, FIG_LINE));
  FigGroupRemoveMember(99, FIG_LINE, &g);  // absent: nothing
  EXPECT_EQ(g.memberKinds.size(), 3u);
  // Leaves three kinds against two indexes. Removal refuses such a group even for a pair that both
  // lists still hold, while the membership test just stops at the end of the shorter list.
  g.memberIndexes.pop_back();
  EXPECT_THROW(FigGroupRemoveMember(2, FIG_TEXT, &g), std::invalid_argument);
  EXPECT_FALSE(FigGroupHasMember(&g, 7, FIG_CIRCLE));  // beyond the shorter list
  FigFreeGroup(&g);
  EXPECT_TRUE(g.memberKinds.empty() && g.memberIndexes.empty());
}

// Only number 0 has a fallback label when unnamed; any other number shows an empty string. Names
// hold at most 256 bytes and are never cut inside a two-byte character, so 255 + 2 bytes keep 255.
TEST(SubfigOps, NamesAndImages) {
  tagSUBFIG s;
  FigInitSubfig(&s);
  EXPECT_EQ(SubfigDisplayName(0, &s), "[\x97\x70\x8E\x86]");
  EXPECT_EQ(SubfigDisplayName(1, &s), "");
  FigSubfigSetName(&s, "plan");
  EXPECT_EQ(SubfigDisplayName(0, &s), "plan");
  std::string longName(255, 'a');
  longName += "\x82\xA0";  // 257 bytes: the last character does not fit
  FigSubfigSetName(&s, longName);
  EXPECT_EQ(std::string(s.name), std::string(255, 'a'));
  FigSubfigSetName(&s, std::string(300, 'b'));
  EXPECT_EQ(std::string(s.name).size(), 256u);

  struct Case {
    std::int32_t state;
    std::uint8_t shown, used;
    int image;
  };
  // A deleted entry (state -1) gives 4 whatever its flags; otherwise the index is shown + 2 *
  // used.
  const Case cases[] = {{-1, 1, 1, 4}, {1, 0, 0, 0}, {1, 1, 0, 1}, {1, 0, 1, 2}, {1, 1, 1, 3}};
  for (const Case& c : cases) {
    s.state = c.state;
    s.shown = c.shown;
    s.used = c.used;
    EXPECT_EQ(SubfigImageIndex(&s), c.image);
  }
}

// Group names hold 16 bytes. A two-byte character that would start at the 16th is dropped whole,
// which leaves 15.
TEST(LayerGroupOps, NameAndImage) {
  tagLAYERGROUP g;
  LayerGroupReset(&g, 1);
  LayerGroupSetName(&g, "ABCDEFGHIJKLMNOPQ");
  EXPECT_STREQ(g.name, "ABCDEFGHIJKLMNOP");
  LayerGroupSetName(&g, "ABCDEFGHIJKLMNO\x82\xA0");
  EXPECT_STREQ(g.name, "ABCDEFGHIJKLMNO");
  struct Case {
    std::uint8_t shown, editable, used;
    int image;
  };
  // A hidden group gives 64 + used and ignores the base. A shown one adds to the base 16 when used
  // and 32 when not editable: 10 + 16 + 32 = 58.
  const Case cases[] = {{0, 1, 0, 64}, {0, 0, 1, 65}, {1, 1, 0, 10},
                        {1, 0, 0, 42}, {1, 1, 1, 26}, {1, 0, 1, 58}};
  for (const Case& c : cases) {
    g.shown = c.shown;
    g.editable = c.editable;
    g.used = c.used;
    EXPECT_EQ(LayerGroupImageIndex(10, &g), c.image);
  }
}

// A layer has a short name of at most 8 bytes and, optionally, a long one. GetName prefers the
// long one, which is kept only if the caller allows it and the name does not fit the short field.
TEST(LayerOps, Names) {
  tv::CDraftLayer l;
  l.SetDefaults();
  EXPECT_EQ(l.used, 0);
  EXPECT_EQ(l.flag1, 1);
  EXPECT_EQ(l.mayUpdate, 1);
  EXPECT_EQ(l.shown, 1);
  EXPECT_EQ(l.editable, 1);
  EXPECT_EQ(l.locked, 0);
  EXPECT_EQ(l.keyPlan, 1);
  EXPECT_EQ(l.printed, 1);
  EXPECT_FALSE(l.longName);

  struct Case {
    const char* in;
    bool keepLong;
    const char* shortName;
    const char* name;
  };
  const Case cases[] = {
      {"ABCDEFGHIJKL", true, "ABCDEFGH", "ABCDEFGHIJKL"},
      {"ABCDEFGHIJKL", false, "ABCDEFGH", "ABCDEFGH"},
      {"ABCDEFGH", true, "ABCDEFGH", "ABCDEFGH"},
      {"ABCDEFG\x82\xA0", true, "ABCDEFG", "ABCDEFG\x82\xA0"},  // lead byte at the 8th byte
      {"\x82\xA0\x82\xA0\x82\xA0\x82\xA0", true, "\x82\xA0\x82\xA0\x82\xA0\x82\xA0",
       "\x82\xA0\x82\xA0\x82\xA0\x82\xA0"},
      {"", true, "", ""},
  };
  for (const Case& c : cases) {
    tv::CDraftLayer x;
    x.SetDefaults();
    x.SetName(c.in, c.keepLong);
    EXPECT_STREQ(x.name, c.shortName) << c.in;
    EXPECT_EQ(x.GetName(), c.name) << c.in;
  }

  // A short name replaces a kept long one.
  l.SetName("LONG-LAYER-NAME", true);
  EXPECT_EQ(l.GetName(), "LONG-LAYER-NAME");
  l.SetName("SHORT", true);
  EXPECT_EQ(l.GetName(), "SHORT");

  l.SetLongName("LONG-LAYER-NAME");
  // The pointer is compared as well as the text, since a fresh allocation would hold an equal
  // string at another address.
  const char* data = l.longName.data();
  l.SetLongName("LONG-LAYER-NAME");  // equal: the same copy stays
  EXPECT_EQ(l.longName.data(), data);
  l.SetLongName("");
  EXPECT_FALSE(l.longName);
  l.SetLongName(nullptr);
  EXPECT_FALSE(l.longName);

  tv::CDraftLayer dst;
  dst.SetDefaults();
  l.SetName("0123456789", true);
  l.CopyNameTo(&dst);
  EXPECT_STREQ(dst.name, "01234567");
  EXPECT_EQ(dst.GetName(), "0123456789");
  dst.ClearName();
  EXPECT_STREQ(dst.name, "");
  EXPECT_FALSE(dst.longName);
  // Without the long name the layer falls back to the truncated short one.
  l.FreeLongName();
  EXPECT_EQ(l.GetName(), "01234567");
}

// The base index 3 counts only for layers that are shown and modifiable, with 16 added when used
// and 32 when not editable: 3 + 16 + 32 = 51. Hidden layers give 64 + used, or 70 + used when
// updating is barred or the layer is locked.
TEST(LayerOps, ModifiableAndImages) {
  struct Case {
    std::uint8_t shown, mayUpdate, locked, editable, used;
    int image;
  };
  const Case cases[] = {
      {0, 1, 0, 1, 0, 64}, {0, 1, 0, 1, 1, 65}, {0, 0, 0, 1, 0, 70}, {0, 1, 1, 1, 1, 71},
      {1, 0, 0, 1, 0, 66}, {1, 1, 1, 0, 1, 69}, {1, 1, 0, 1, 0, 3},  {1, 1, 0, 0, 0, 35},
      {1, 1, 0, 1, 1, 19}, {1, 1, 0, 0, 1, 51},
  };
  for (const Case& c : cases) {
    tv::CDraftLayer l;
    l.SetDefaults();
    l.shown = c.shown;
    l.mayUpdate = c.mayUpdate;
    l.locked = c.locked;
    l.editable = c.editable;
    l.used = c.used;
    EXPECT_EQ(l.IsModifiable(), c.mayUpdate && !c.locked);
    EXPECT_EQ(l.GetImageIndex(3), c.image)
        << int(c.shown) << int(c.mayUpdate) << int(c.locked) << int(c.editable) << int(c.used);
  }
}
