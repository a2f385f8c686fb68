/*
 * Checks the table of text formats and the page that edits it. Texts refer to a format by its
 * index, so each operation that sorts, merges, moves or removes entries must also keep the texts
 * on the right format. The tests build a table with SetFormats() or FifteenFormats(), attach texts
 * with AddText(), run one operation and then look at both the table and the format numbers in the
 * texts. Deleted entries have a negative state and may still hold their slot.
 */
#include "cad/annotation/text_formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

// One table entry in short form: height, width, spacing, direction. An entry with live = false is
// appended like the others and then marked deleted.
struct Fmt {
  double h, w, s;
  int dir = 0;
  bool live = true;
};

// A document whose table holds exactly the given formats.
void SetFormats(CDrawDoc& doc, const std::vector<Fmt>& formats) {
  // A new document already has formats of its own; without this the indices in the cases would not
  // match the table.
  doc.FreeTextFormats();
  for (const Fmt& f : formats) {
    tagTEXTFORMAT r;
    r.height = f.h;
    r.width = f.w;
    r.spacing = f.s;
    r.direction = static_cast<std::uint8_t>(f.dir);
    doc.AppendTextFormat(&r);
  }
  // Deletion is marked after all entries are appended, so that the table index stays equal to the
  // position in the list.
  for (int i = 0; i < static_cast<int>(formats.size()); ++i)
    if (!formats[static_cast<std::size_t>(i)].live) doc.m_TextFormats[i].state = -1;
}

// Returns the index of the new text. The tests below rely on texts being numbered in the order
// they are added.
int AddText(CDrawDoc& doc, int format) {
  const tagBPOINT p{0, 0};
  return doc.AppendTextAt(format, "A", 0, 0, &p);
}

tagTEXTFORMAT Wanted(double h, double w, double s, int dir = 0) {
  tagTEXTFORMAT f;
  f.height = h;
  f.width = w;
  f.spacing = s;
  f.direction = static_cast<std::uint8_t>(dir);
  return f;
}

struct NearestCase {
  const char* name;
  std::vector<Fmt> table;
  Fmt wanted;
  int expected;
};

// The criteria apply in order: direction, height, width, spacing. A later one counts only when the
// earlier ones are equal: for height 5 the entry {4.5, 1, 9} wins by its distance of 0.5, although
// its width and spacing are far off. The tie rules differ and must be kept apart: a tie in height
// takes the higher index, a tie in width the lower. The result 0 can also mean that nothing
// matched.
TEST(TextFormatFindNearest, Table) {
  const std::vector<NearestCase> cases = {
      {"no live format of the direction gives 0",
       {{3, 3, 0}, {5, 5, 0}, {4, 4, 0, 3, false}},
       {4, 4, 0, 3},
       0},
      {"equal sizes: the higher index",
       {{2, 2, 0}, {5, 5, 0.5}, {3, 3, 0}, {5, 5, 0.5}},
       {5, 5, 0.5},
       3},
      {"nearest height", {{2, 2, 0}, {4.5, 1, 9}, {9, 9, 0}}, {5, 5, 0}, 1},
      {"height tie: the higher index", {{4, 4, 0}, {6, 6, 0}}, {5, 5, 0}, 1},
      {"equal height, nearest width", {{5, 1, 0}, {5, 4.6, 3}, {5, 7, 0}}, {5, 5, 0}, 1},
      {"width tie among equal heights: the lower index", {{5, 4, 0}, {5, 6, 0}}, {5, 5, 0}, 0},
      {"equal height and width, nearest spacing",
       {{5, 5, 0}, {5, 5, 1}, {5, 5, 3}},
       {5, 5, 0.8},
       1},
      {"any direction byte other than 0 is vertical", {{5, 5, 0}, {7, 7, 0, 1}}, {5, 5, 0, 3}, 1},
      {"a deleted format takes no part", {{5, 5, 0}, {6, 6, 0}, {5, 5, 0, 0, false}}, {5, 5, 0}, 0},
  };
  for (const NearestCase& c : cases) {
    CDrawDoc doc;
    SetFormats(doc, c.table);
    const tagTEXTFORMAT w = Wanted(c.wanted.h, c.wanted.w, c.wanted.s, c.wanted.dir);
    EXPECT_EQ(TextFormatFindNearest(&w, doc), c.expected) << c.name;
  }
}

TEST(TextFormatNormalize, SeventyFormatsKeepTheSixtyFourMostUsed) {
  CDrawDoc doc;
  // Heights 10 + i, odd ones raised by 0.3 so that each dropped format has
  // one nearest neighbour: the even format above it.
  std::vector<Fmt> table;
  // Format 3 gets height 13.3, which is 0.7 from format 4 (14) but 1.3 from format 2 (12).
  for (int i = 0; i < 70; ++i) table.push_back({10.0 + i + (i % 2 ? 0.3 : 0.0), 3, 0});
  SetFormats(doc, table);
  // Every format used twice except ten used once; of those the six lowest
  // numbers go.
  const std::vector<int> once = {3, 13, 23, 33, 43, 53, 63, 65, 67, 69};
  // Former format of each text, by text index. The formats are renumbered by the call, so this is
  // the only way back to the old ones.
  std::vector<int> textFormer;
  for (int i = 0; i < 70; ++i) {
    const bool single = std::find(once.begin(), once.end(), i) != once.end();
    for (int k = 0; k < (single ? 1 : 2); ++k) {
      AddText(doc, i);
      textFormer.push_back(i);
    }
  }
  TextFormatNormalize(doc);

  int live = 0;
  double last = 0;
  for (int i = 0; i < doc.m_TextFormats.Count(); ++i) {
    const tagTEXTFORMAT& f = doc.m_TextFormats[i];
    if (f.state < 0) continue;
    ++live;
    // Strictly greater, since all 70 heights differ and merging must not leave two entries alike.
    EXPECT_GT(f.height, last) << "sorted by height at " << i;
    last = f.height;
  }
  EXPECT_EQ(live, 64);
  const std::vector<int> dropped = {3, 13, 23, 33, 43, 53};
  for (std::size_t t = 0; t < textFormer.size(); ++t) {
    const int former = textFormer[t];
    const bool gone = std::find(dropped.begin(), dropped.end(), former) != dropped.end();
    // A text of a dropped format takes the height of the even format above: former 3 gives 10 + 3
    // + 1 = 14. The other texts keep their exact height, whatever their new number is.
    const double want = gone ? 10.0 + former + 1 : table[static_cast<std::size_t>(former)].h;
    const tagTEXTFORMAT* f = doc.FindTextFormat(doc.m_Texts[static_cast<int>(t)].attr.format);
    ASSERT_NE(f, nullptr);
    EXPECT_GE(f->state, 0);
    EXPECT_DOUBLE_EQ(f->height, want) << "text of former format " << former;
  }
}

struct SortCase {
  const char* name;
  std::vector<Fmt> table;
  std::vector<int> order;  // former indices in the sorted table
};

// Heights are compared as printed, not as stored: 3.0 and 3.04 count as equal, so width 2 goes
// before width 4 even though its height is the larger one.
TEST(TextFormatNormalize, SortsByHeightWidthAndSpacing) {
  const std::vector<SortCase> cases = {
      {"heights", {{5, 5, 0}, {3, 3, 0}, {4, 4, 0}}, {1, 2, 0}},
      {"heights printing alike go by width", {{3.0, 4, 0}, {3.04, 2, 0}}, {1, 0}},
      {"then by spacing", {{3, 3, 1}, {3, 3, 0.5}, {3, 3, 2}}, {1, 0, 2}},
      {"equal formats: the higher index first", {{3, 3, 0}, {3, 3, 0}}, {1, 0}},
      {"deleted formats drop out", {{6, 6, 0}, {2, 2, 0, 0, false}, {4, 4, 0}}, {2, 0}},
  };
  for (const SortCase& c : cases) {
    CDrawDoc doc;
    SetFormats(doc, c.table);
    std::vector<int> textOf;
    for (int i = 0; i < static_cast<int>(c.table.size()); ++i)
      if (c.table[static_cast<std::size_t>(i)].live) {
        // Deleted formats get no text, so text and format numbers drift apart and textOf links
        // them. With the middle one of three deleted it holds {0, 2}.
        AddText(doc, i);
        textOf.push_back(i);
      }
    TextFormatNormalize(doc);
    for (std::size_t k = 0; k < c.order.size(); ++k) {
      const Fmt& f = c.table[static_cast<std::size_t>(c.order[k])];
      // Live formats fill the table from slot 0 without gaps: for the order {2, 0}, slot 0 holds
      // former format 2 and slot 1 former format 0.
      const tagTEXTFORMAT& got = doc.m_TextFormats[static_cast<int>(k)];
      EXPECT_GE(got.state, 0) << c.name;
      EXPECT_EQ(got.height, f.h) << c.name << " slot " << k;
      EXPECT_EQ(got.width, f.w) << c.name << " slot " << k;
      EXPECT_EQ(got.spacing, f.s) << c.name << " slot " << k;
    }
    for (std::size_t t = 0; t < textOf.size(); ++t) {
      const tagTEXTFORMAT* got = doc.FindTextFormat(doc.m_Texts[static_cast<int>(t)].attr.format);
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(got->height, c.table[static_cast<std::size_t>(textOf[t])].h) << c.name;
    }
  }
}

// Formats 1..10 and five more (numbers 11..15, heights 11..15).
void FifteenFormats(CDrawDoc& doc) {
  std::vector<Fmt> table;
  for (int i = 0; i < 15; ++i) table.push_back({1.0 + i, 1.0 + i, 0});
  SetFormats(doc, table);
}

// Indices start at 0 but the question shows numbers from 1, so target 14 is called 15. On yes, the
// target takes over the values of the source, the texts of both end up on 14 and entry 11 is
// deleted. On no, table and texts stay as they were.
TEST(TextFormatPage, MovingOntoAUsedFormatAsksFirst) {
  for (const bool yes : {true, false}) {
    CDrawDoc doc;
    FifteenFormats(doc);
    const int t12 = AddText(doc, 11);
    const int t15 = AddText(doc, 14);
    TextFormatPage page(doc);
    page.Open(11);
    std::vector<std::string> asked;
    const bool moved = page.Move(14, [&](const std::string& q) {
      asked.push_back(q);
      return yes;
    });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "文字属性 15 は使用している文字がありますが、移動しますか？ ");
    EXPECT_EQ(moved, yes);
    const int want12 = yes ? 14 : 11;
    EXPECT_EQ(doc.m_Texts[t12].attr.format, want12);
    EXPECT_EQ(doc.m_Texts[t15].attr.format, 14);
    EXPECT_EQ(doc.m_TextFormats[14].height, yes ? 12.0 : 15.0);
    EXPECT_EQ(doc.m_TextFormats[11].state < 0, yes);
    if (yes) {
      // One text that was already there plus the one moved from entry 11.
      EXPECT_EQ(doc.m_TextFormats[14].useCount, 2);
    }
  }
}

TEST(TextFormatPage, MovingOntoAnUnusedFormatDoesNotAsk) {
  CDrawDoc doc;
  FifteenFormats(doc);
  TextFormatPage page(doc);
  page.Open(11);
  bool asked = false;
  // The assignment also returns true, so the move would succeed even if the question were asked;
  // only the flag tells the two apart.
  EXPECT_TRUE(page.Move(14, [&](const std::string&) { return asked = true; }));
  EXPECT_FALSE(asked);
  // The selection goes to entry 10, before the emptied entry 11, and does not follow the format to
  // 14.
  EXPECT_EQ(page.Selection(), 10);
}

TEST(TextFormatPage, WidthZeroBecomesTheHeight) {
  CDrawDoc doc;
  FifteenFormats(doc);
  TextFormatPage page(doc);
  page.Open(0);
  TextFormatValues v;
  v.height = 7.5;
  v.width = 0;
  v.spacing = 1;
  v.vertical = true;
  const int added = page.Add(v);
  ASSERT_EQ(added, 15);
  EXPECT_EQ(doc.m_TextFormats[added].width, 7.5);
  EXPECT_EQ(doc.m_TextFormats[added].direction, TEXTFORMAT_VERTICAL);
  page.Select(12);
  // The width in v is still 0, so the edit has to fill it from the new height, 4, and not from the
  // 7.5 used by Add().
  v.height = 4;
  v.vertical = false;
  page.Edit(v, false);
  EXPECT_EQ(doc.m_TextFormats[12].width, 4.0);
  EXPECT_EQ(doc.m_TextFormats[12].direction, TEXTFORMAT_HORIZONTAL);
  EXPECT_TRUE(page.Changed());
}

// Reusing the slot keeps the count at 15 and the numbers of the other formats unchanged. The row
// shows its number again, where a deleted one shows a dot.
TEST(TextFormatPage, AddReusesTheFirstDeletedEntry) {
  CDrawDoc doc;
  FifteenFormats(doc);
  doc.m_TextFormats[12].state = -1;
  TextFormatPage page(doc);
  page.Open(0);
  TextFormatValues v;
  v.height = 2;
  v.width = 3;
  EXPECT_EQ(page.Add(v), 12);
  EXPECT_EQ(doc.m_TextFormats.Count(), 15);
  EXPECT_EQ(page.Row(12)[0], "13");
}

struct ButtonCase {
  const char* name;
  int selection;
  bool used;
  bool canDelete, canMove;
};

// Index 9 is the tenth and last standard format, index 10 the first that may be changed this way.
// A format in use cannot be deleted, since its texts would lose it, but it can be moved because
// the texts go along.
TEST(TextFormatPage, ButtonsFollowTheSelection) {
  const std::vector<ButtonCase> cases = {
      {"standard format", 9, false, false, false},
      {"unused format 11", 10, false, true, true},
      {"used format 11", 10, true, false, true},
  };
  for (const ButtonCase& c : cases) {
    CDrawDoc doc;
    FifteenFormats(doc);
    if (c.used) AddText(doc, c.selection);
    TextFormatPage page(doc);
    page.Open(c.selection);
    EXPECT_EQ(page.CanDelete(), c.canDelete) << c.name;
    EXPECT_EQ(page.CanMove(), c.canMove) << c.name;
  }
}

TEST(TextFormatPage, RemoveUnusedKeepsTheFirstTenAndUsedOnes) {
  CDrawDoc doc;
  FifteenFormats(doc);
  AddText(doc, 12);
  TextFormatPage page(doc);
  page.Open(0);
  page.RemoveUnused();
  // From the end down: 15 and 14 leave the table, 13 stays in use, 12 and 11
  // are marked deleted.
  EXPECT_EQ(doc.m_TextFormats.Count(), 13);
  // Entries 10 and 11 lie before one in use. Taking them out would shift index 12, to which a text
  // refers, so they keep their slots.
  EXPECT_LT(doc.m_TextFormats[10].state, 0);
  EXPECT_LT(doc.m_TextFormats[11].state, 0);
  EXPECT_GE(doc.m_TextFormats[12].state, 0);
  for (int i = 0; i < 10; ++i) EXPECT_GE(doc.m_TextFormats[i].state, 0);
  EXPECT_EQ(page.Row(10)[0], ".");
}

// The result is the number of the bad field: 0 height, 1 width, 2 spacing, or -1 if all are good.
// Height must be above 0, while width 0 is allowed because it stands for the height. 1000 is
// already too large for height and spacing, and at size 5 a spacing of -5 just passes.
TEST(TextFormatValuesBadField, Table) {
  struct C {
    double h, w, s;
    int bad;
  };
  const std::vector<C> cases = {{5, 5, 0, -1}, {0, 5, 0, 0},   {1000, 5, 0, 0}, {5, -1, 0, 1},
                                {5, 0, 0, -1}, {5, 5, -5, -1}, {5, 5, -5.1, 2}, {5, 5, 1000, 2}};
  for (const C& c : cases) {
    TextFormatValues v;
    v.height = c.h;
    v.width = c.w;
    v.spacing = c.s;
    EXPECT_EQ(TextFormatValuesBadField(v), c.bad) << c.h << " " << c.w << " " << c.s;
  }
}

// With 15 entries the valid indices are 0 to 14, so 15 tests the first one past the end.
TEST(AddTextFormatUse, OutsideTheTableThrows) {
  CDrawDoc doc;
  FifteenFormats(doc);
  EXPECT_THROW(AddTextFormatUse(15, doc), std::invalid_argument);
  EXPECT_THROW(AddTextFormatUse(-1, doc), std::invalid_argument);
}

}  // namespace
}  // namespace tv
