/*
 * Checks the eight-character drawing names and the list of kind codes they draw on. A name is
 * split into life cycle, serial, kind, number and revision, and an edit object rebuilds it field
 * by field. The kind list is parsed from ini text, merged into codes and display lines, and the
 * codes then decide whether an existing name can be kept as a starting point. The last tests cover
 * cutting long two-byte names and reading the list from disk.
 */
#include "cad/formats/cad_name.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/cp932.h"

namespace tv {
namespace {

TEST(CadFileName, ParsesTheFiveFields) {
  int life = -1;
  std::string serial, kind, number, revision;
  ASSERT_TRUE(CadParseFileName("D0PL001Z", life, serial, kind, number, revision));
  // The first letter gives the life cycle as a number: D is 1 and, further down, M is 3. The other
  // fields take 1, 2, 3 and 1 characters.
  EXPECT_EQ(life, 1);
  EXPECT_EQ(serial, "0");
  EXPECT_EQ(kind, "PL");
  EXPECT_EQ(number, "001");
  EXPECT_EQ(revision, "Z");
  ASSERT_TRUE(CadParseFileName("MZab999A", life, serial, kind, number, revision));
  EXPECT_EQ(life, 3);
  // Lower case is accepted in the kind, though not in the serial or the revision.
  EXPECT_EQ(kind, "ab");
}

TEST(CadFileName, RefusesBrokenNames) {
  // Covers wrong lengths, an unknown or lower-case first letter, number 000, a sign or space
  // inside the number, and lower case in the serial or revision.
  for (const char* bad : {"d0PL001Z", "D0PL000Z", "D0PL001Z9", "D0PL001", "X0PL001Z", "Da PL001Z",
                          "DaPL001Z", "D0PL0-1Z", "D0PL001z", "D0PL 01Z", ""}) {
    int life = 0;
    std::string s, k, n, r;
    EXPECT_FALSE(CadParseFileName(bad, life, s, k, n, r)) << bad;
  }
}

TEST(CadFileName, NameCharacters) {
  EXPECT_TRUE(CadIsNameChar('0'));
  EXPECT_TRUE(CadIsNameChar('Z'));
  // '/' and '[' stand right before '0' and right after 'Z' in ASCII, so they catch a range check
  // that is off by one.
  for (char c : {'a', '-', ' ', '\0', '[', '/'}) EXPECT_FALSE(CadIsNameChar(c)) << int(c);
}

TEST(CadFileName, FieldEdits) {
  struct Case {
    std::string typed;
    std::string name;
  };
  // Valid numbers run from 1 to 999 and are padded, so 12 becomes 012. Other input gives 001.
  const Case numbers[] = {{"12", "D0LC0120"}, {"0", "D0LC0010"},  {"1000", "D0LC0010"},
                          {"999", "D0LC9990"}, {"-5", "D0LC0010"}, {"7x", "D0LC0010"}};
  for (const Case& c : numbers) {
    CadNameEdit e;
    e.SetNumber(c.typed);
    EXPECT_EQ(e.name, c.name) << c.typed;
  }
  CadNameEdit e;
  EXPECT_TRUE(e.SetSerial("A"));
  EXPECT_FALSE(e.SetSerial("a"));
  EXPECT_FALSE(e.SetRevision("12"));
  EXPECT_TRUE(e.SetRevision("9"));
  e.SetLifeCycle(3);
  EXPECT_TRUE(e.SetKind("PF"));
  // M is life cycle 3, then serial A, kind PF, the untouched number 001 and revision 9. The
  // refused "a" and "12" left no trace.
  EXPECT_EQ(e.name, "MAPF0019");
}

TEST(CadKindList, ReadsSectionsUpToTheFirstGap) {
  const std::string ini =
      "[Design-1]\r\nName=Road\r\n#1=LC location\r\n#3=PL plan\r\n"
      "[Design-2]\r\nName=River\r\n#1=LC location\r\n#2=X too-long-code\r\n#3=PF  profile\r\n"
      "#4=CS\r\n#5=\r\n#6=ST structure\r\n"
      "[Design-3]\r\nName=\r\n#1=GN general\r\n"
      "[Design-4]\r\nName=Unreached\r\n#1=DT detail\r\n";
  const auto list = ParseCadKindList(ini);
  // The empty name in the third section ends the reading, so the fourth is not reached.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Road");
  ASSERT_EQ(list[0].lines.size(), 1u);
  EXPECT_EQ(list[0].lines[0].Text(), "LC location");
  // The bad code in #2 is skipped without ending the section, but the empty #5 ends it before #6.
  // In the first section the missing #2 hides #3.
  ASSERT_EQ(list[1].lines.size(), 3u);
  EXPECT_EQ(list[1].lines[1].Text(), "PF profile");
  EXPECT_EQ(list[1].lines[2].Text(), "CS");

  std::vector<std::string> codes, lines;
  CollectCadKinds(list, codes, lines);
  // LC occurs in both sections but is collected once, in order of first appearance.
  EXPECT_EQ(codes, (std::vector<std::string>{"LC", "PF", "CS"}));
  EXPECT_EQ(lines, (std::vector<std::string>{"LC location", "PF profile", "CS"}));

  EXPECT_EQ(StartCadName("D1PF0023", codes).name, "D1PF0023");
  // The name is well formed, but QQ is not a listed kind, so the default name is used.
  EXPECT_EQ(StartCadName("D1QQ0023", codes).name, "D0LC0010");
  EXPECT_EQ(StartCadName("plan", codes).name, "D0LC0010");
}

TEST(CadKindList, CutsLongNamesAtACharacterBoundary) {
  std::string longName;
  for (int i = 0; i < 100; ++i) longName += cw::Utf8ToCp932("図");  // 2 bytes each
  // The single-byte x shifts the two-byte characters to odd offsets, so a cut at an even length
  // would split one.
  const std::string ini = "[Design-1]\r\nName=N\r\n#1=LC x" + longName + "\r\n";
  const auto list = ParseCadKindList(ini);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].lines.size(), 1u);
  const std::string& name = list[0].lines[0].name;
  EXPECT_LE(name.size(), kCadKindNameMax);
  // These bytes are U+FFFD in UTF-8, the mark a decoder leaves for half a character.
  EXPECT_EQ(cw::Cp932ToUtf8(name).find("\xEF\xBF\xBD"), std::string::npos);
}

TEST(CadKindList, ShippedListIsReadable) {
  const auto list = ReadCadKindList(std::string(CW_SOURCE_DIR) + "/cad/res/data/Standard/CadKind.std");
  ASSERT_GE(list.size(), 3u);
  std::vector<std::string> codes, lines;
  CollectCadKinds(list, codes, lines);
  EXPECT_NE(std::find(codes.begin(), codes.end(), "LC"), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), "PL"), codes.end());
  // A missing file gives an empty list.
  EXPECT_TRUE(ReadCadKindList("/nonexistent/CadKind.std").empty());
}

}  // namespace
}  // namespace tv
