// The records' string slot: 16 bytes, up to 15 bytes inline, a null state
// apart from the empty string, and the bytes kept exactly (NUL and high
// CP932 bytes included), each followed by a NUL.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/model/dim_records.h"
#include "cad/model/fig_records.h"
#include "cad/model/fig_string.h"

// Puts one table of byte strings through the ways a FigString can be made, assigned, copied, moved
// and swapped, and judges the results with two shared checks: ExpectHolds for a string that is
// present, ExpectNull for the null state. Both read the value through many accessors at once, so a
// slot whose size, pointer and state disagree fails in whichever test made it. The tests share no
// state, since Cases() builds its table anew on each call.
static_assert(sizeof(FigString) == 16);
// A growing std::vector moves its elements only when their move constructor cannot throw;
// otherwise it copies a copyable type, which here would mean a new block for each long string.
static_assert(std::is_nothrow_move_constructible_v<FigString>);
static_assert(std::is_nothrow_move_assignable_v<FigString>);
// The members take 4 + 16 + 8 + 16 + 16 = 60 bytes; the other 4 are padding that keeps the doubles
// on 8-byte boundaries.
static_assert(sizeof(tagTEXTATTR) == 64,
              "a text part: four bytes, point, angle, string, two doubles");
// 14 bytes of head, 2 of padding and 64 of text part make the 80.
static_assert(sizeof(tagFIGTEXT) == 80, "a text: its 14-byte head and its text part");

namespace {

struct Case {
  const char* what;
  // A std::string, so that the length travels with the bytes and a NUL among them does not end the
  // case.
  std::string bytes;
};

// The cases every test runs through: both sides of the inline limit, and
// bytes a C string would cut or a signed char would turn negative.
std::vector<Case> Cases() {
  // The cases with a NUL inside state their length, because a std::string made from the bare
  // literal would end at the first NUL. The long one is 10 + 1 + 19 = 30 bytes, past the inline
  // limit of 15.
  return {
      {"empty", std::string()},
      {"one byte", "a"},
      {"14 bytes", std::string(14, 'x')},
      {"15 bytes, the inline limit", "0123456789abcde"},
      {"16 bytes", "0123456789abcdef"},
      {"long", std::string(300, 'L') + "end"},
      {"NUL inside, short", std::string("ab\0cd", 5)},
      {"NUL inside, long", std::string("first line\0after the NUL, more", 30)},
      {"NUL only", std::string(1, '\0')},
      {"15 NULs", std::string(15, '\0')},
      {"CP932 high bytes", "\x83\x65\x83\x4c\x83\x58\x83\x67"},  // katakana "tekisuto"
      {"CP932 long", std::string(40, '\x82') + "\x9f\xfc\xfd\xff\x80"},
      {"CR LF lines", "line 1\r\nline 2\r\nline 3"},
  };
}

void ExpectHolds(const FigString& s, const std::string& bytes, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_TRUE(s.has_value());
  EXPECT_TRUE(static_cast<bool>(s));
  EXPECT_FALSE(s.is_null());
  EXPECT_EQ(s.size(), bytes.size());
  EXPECT_EQ(s.empty(), bytes.empty());
  EXPECT_EQ(s.str(), bytes);
  EXPECT_EQ(s.view(), std::string_view(bytes));
  EXPECT_EQ(std::string(s.begin(), s.end()), bytes);
  // Asserted rather than expected because the next line reads through the pointer. A failed ASSERT
  // leaves only this helper; the calling test goes on.
  ASSERT_NE(s.data(), nullptr);
  EXPECT_EQ(s.data()[s.size()], '\0') << "the bytes are followed by a NUL";
  EXPECT_EQ(s.c_str(), s.data());
  EXPECT_EQ(s.nullable_c_str(), s.data());
  EXPECT_EQ(s.opt(), std::optional<std::string>(bytes));
  // For the empty case this must give an empty string, not the fallback: only null takes "-".
  EXPECT_EQ(s.value_or("-"), bytes);
  EXPECT_TRUE(s == bytes);
  EXPECT_TRUE(s == std::string_view(bytes));
}

// Null reads as an empty string through size(), empty(), view() and c_str(), so those cannot tell
// it from "". The state shows in has_value(), is_null(), nullable_c_str(), opt(), value_or() and
// the comparisons.
void ExpectNull(const FigString& s) {
  EXPECT_FALSE(s.has_value());
  EXPECT_FALSE(static_cast<bool>(s));
  EXPECT_TRUE(s.is_null());
  EXPECT_EQ(s.size(), 0u);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.view(), "");
  EXPECT_STREQ(s.c_str(), "");
  EXPECT_EQ(s.nullable_c_str(), nullptr);
  EXPECT_EQ(s.opt(), std::nullopt);
  EXPECT_EQ(s.value_or("-"), "-");
  EXPECT_TRUE(s == std::nullopt);
  EXPECT_FALSE(s == "");
}

}  // namespace

TEST(FigString, DefaultIsNullNotEmpty) {
  FigString s;
  ExpectNull(s);
  ExpectNull(FigString(std::nullopt));
  ExpectNull(FigString(static_cast<const char*>(nullptr)));
  ExpectNull(FigString(std::optional<std::string>()));

  FigString e("");
  ExpectHolds(e, "", "empty");
  EXPECT_FALSE(e == s);
  EXPECT_TRUE(e == "");
  EXPECT_TRUE(s == FigString());

  e.reset();
  ExpectNull(e);
  // clear() starts from null here and still ends at a present, empty string, so it cannot stand in
  // for reset().
  e.clear();
  ExpectHolds(e, "", "cleared");
  e = std::nullopt;
  ExpectNull(e);
}

TEST(FigString, HoldsTheBytesOfEveryCase) {
  for (const Case& c : Cases()) {
    ExpectHolds(FigString(c.bytes), c.bytes, c.what);
    ExpectHolds(FigString(std::string_view(c.bytes)), c.bytes, c.what);
    ExpectHolds(FigString(c.bytes.data(), c.bytes.size()), c.bytes, c.what);
    ExpectHolds(FigString(std::optional<std::string>(c.bytes)), c.bytes, c.what);
    FigString a;
    a = c.bytes;
    ExpectHolds(a, c.bytes, c.what);
    FigString b;
    b = std::string_view(c.bytes);
    ExpectHolds(b, c.bytes, c.what);
    FigString o;
    o = std::optional<std::string>(c.bytes);
    ExpectHolds(o, c.bytes, c.what);
  }
}

TEST(FigString, CStringConstructionStopsAtTheFirstNul) {
  const char bytes[] = "ab\0cd";
  ExpectHolds(FigString(bytes), "ab", "const char*");
  FigString s;
  s = static_cast<const char*>(bytes);
  ExpectHolds(s, "ab", "assigned const char*");
  // The slot holds "ab" at this point, so a null pointer must drop a held value, not just leave a
  // null slot as it was.
  s = static_cast<const char*>(nullptr);
  ExpectNull(s);
}

TEST(FigString, CopiesAndMovesAreIndependent) {
  for (const Case& c : Cases()) {
    FigString src(c.bytes);
    FigString copy(src);
    ExpectHolds(copy, c.bytes, c.what);
    // Only strings past the inline limit have a block to compare. Shorter ones lie in the object
    // itself, so their address changes even with a move.
    if (c.bytes.size() > FigString::kInlineMax) {
      EXPECT_NE(copy.data(), src.data()) << c.what << ": a copy has its own block";
    }
    // Overwriting the source shows up any bytes the copy still shares with it.
    src = "changed";
    ExpectHolds(copy, c.bytes, c.what);

    // The target already holds 36 bytes, so the assignment has to replace a long value, also with
    // an empty or inline one.
    FigString assigned("something else entirely, on the heap");
    assigned = copy;
    ExpectHolds(assigned, c.bytes, c.what);
    ExpectHolds(copy, c.bytes, c.what);

    // Taken before the move, which leaves copy null and its address out of reach.
    const char* block = copy.data();
    FigString moved(std::move(copy));
    ExpectHolds(moved, c.bytes, c.what);
    if (c.bytes.size() > FigString::kInlineMax) {
      EXPECT_EQ(moved.data(), block) << c.what << ": a move takes the block";
    }
    ExpectNull(copy);  // a moved-from string is null

    FigString target("short");
    target = std::move(moved);
    ExpectHolds(target, c.bytes, c.what);
    ExpectNull(moved);

    FigString null;
    target = null;
    ExpectNull(target);
    target = std::move(null);
    ExpectNull(target);
  }
}

TEST(FigString, SelfAssignmentKeepsTheBytes) {
  for (const Case& c : Cases()) {
    FigString s(c.bytes);
    const FigString& same = s;
    s = same;
    ExpectHolds(s, c.bytes, c.what);
    FigString& alias = s;
    // A move otherwise leaves its source null; when source and target are one object the value
    // must stay.
    s = std::move(alias);
    ExpectHolds(s, c.bytes, c.what);
    // From its own bytes, whole and in part.
    s = s.view();
    ExpectHolds(s, c.bytes, c.what);
    s.assign(s.data(), s.size());
    ExpectHolds(s, c.bytes, c.what);
    if (!c.bytes.empty()) {
      // The source starts one byte inside the value being replaced, so its bytes must be read
      // before they are overwritten or freed. The 16-byte case shrinks to 15, the inline limit,
      // and the one-byte case ends empty but not null.
      s = s.view().substr(1);
      ExpectHolds(s, c.bytes.substr(1), c.what);
    }
  }
  FigString n;
  const FigString& nullAlias = n;
  n = nullAlias;
  ExpectNull(n);
}

// Runs all 169 ordered pairs of the 13 cases, so each change of length across the inline limit
// occurs in both directions: by copy from a std::string, by move from a temporary, and by swap.
TEST(FigString, AssignShorterOverLongerAndBack) {
  const std::vector<Case> cases = Cases();
  for (const Case& from : cases) {
    for (const Case& to : cases) {
      SCOPED_TRACE(std::string(from.what) + " -> " + to.what);
      FigString s(from.bytes);
      s = to.bytes;
      ExpectHolds(s, to.bytes, to.what);
      s = FigString(from.bytes);
      ExpectHolds(s, from.bytes, from.what);
      FigString t(to.bytes);
      s.swap(t);
      ExpectHolds(s, to.bytes, to.what);
      ExpectHolds(t, from.bytes, from.what);
    }
  }
}

TEST(FigString, ComparesNullStateAndBytes) {
  EXPECT_TRUE(FigString("abc") == FigString("abc"));
  EXPECT_FALSE(FigString("abc") == FigString("abd"));
  EXPECT_FALSE(FigString("abc") == FigString("abcd"));
  EXPECT_TRUE(FigString(std::string("a\0b", 3)) == FigString(std::string("a\0b", 3)));
  // The two differ only after the NUL, so a comparison that stopped there would call them equal.
  EXPECT_FALSE(FigString(std::string("a\0b", 3)) == FigString(std::string("a\0c", 3)));
  EXPECT_FALSE(FigString(std::string("a\0b", 3)) == FigString("a"));
  EXPECT_FALSE(FigString("") == FigString());
  EXPECT_TRUE(FigString() == FigString());
  EXPECT_TRUE(FigString("abc") == "abc");
  EXPECT_TRUE("abc" == FigString("abc"));
  EXPECT_TRUE(FigString("abc") == std::string("abc"));
  // An empty std::string is a present value and differs from null, while the null pointer below
  // stands for the null state itself.
  EXPECT_FALSE(FigString() == std::string());
  EXPECT_TRUE(FigString() == static_cast<const char*>(nullptr));
  const std::string big(100, 'q');
  EXPECT_TRUE(FigString(big) == FigString(big));
  EXPECT_FALSE(FigString(big) == FigString(big + "r"));
}

TEST(FigString, RecordsCopyTheirTexts) {
  tagFIGTEXT t;
  // 64 bytes lie past the inline limit, so the copied record must own a second block and keep its
  // text when the first record changes.
  t.attr.text = std::string(64, 'T');
  tagFIGTEXT u = t;
  EXPECT_NE(u.attr.text.data(), t.attr.text.data());
  t.attr.text = "x";
  EXPECT_EQ(u.attr.text.view(), std::string(64, 'T'));

  tagFIGDIM d;
  d.value = "12.5";
  d.prefix = std::string("\x83\xd3", 2);
  tagFIGDIM e = std::move(d);
  EXPECT_EQ(e.value, "12.5");
  EXPECT_EQ(e.prefix, std::string("\x83\xd3", 2));
  // The suffix was never set, and moving the record must not turn its null into an empty string.
  EXPECT_TRUE(e.suffix.is_null());
}
