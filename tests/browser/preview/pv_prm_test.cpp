// Parametric parts run by the preview's interpreter.
#include <gtest/gtest.h>

#include "browser/preview/pv_readers.h"

namespace lm {
namespace {

// Runs small parametric programs through the preview's interpreter and checks the lines, texts,
// colours and extents they leave in the document. RunPrm puts a title line, the variables A to D
// and the "%%" mark before each body, so a test spells out only its statements. Each run starts
// with a fresh document, which lets the last test show that variables do not carry over.
PvDoc RunPrm(const std::string& body, const std::string& header = "A=0\nB=100\nC=0\nD=50\n") {
  PvDoc doc;
  EXPECT_TRUE(ReadPrmPreviewText(doc, "!title here\n" + header + "%%\n" + body, {}));
  return doc;
}

TEST(PvPrm, HeaderGivesExtentsAndTitle) {
  const PvDoc doc = RunPrm("");
  // Only the first word of "!title here" is kept.
  EXPECT_EQ(doc.info1, "title");
  EXPECT_EQ(doc.extent.p2.x, 100);
  EXPECT_EQ(doc.extent.p2.y, 50);
  PvDoc none;
  EXPECT_FALSE(ReadPrmPreviewText(none, "A=1\n/ 0 0 1 1\n", {}));
}

TEST(PvPrm, PenLinesAndRepeat) {
  // The pen ends at (10, 10) after the second line; three relative steps take it to x = 11, 12 and
  // 13, and the last step goes from there to (13, 15).
  const PvDoc doc = RunPrm("/ 0 0 10 0\n\\ 10 10\nREPEAT 3 {\n+ 1 0\n}\n+ 0 5\n");
  ASSERT_EQ(doc.lines.size(), 2u + 3u + 1u);
  EXPECT_EQ(doc.lines[4].line.p2.x, 13);
  EXPECT_EQ(doc.lines[5].line.p2.y, 15);
  for (const auto& l : doc.lines) EXPECT_EQ(l.head.layer, -1);
}

// Each line's end x tells which statement ran: 1 sits in the false inner IF, 3 is jumped over by
// GOTO, and 5 comes after "end".
TEST(PvPrm, NestedIfsAndGoto) {
  const PvDoc doc = RunPrm(
      "SET X=2\n"
      "IF X > 1 {\n"
      "  IF X < 1 {\n/ 0 0 1 0\n  }\n"
      "  / 0 0 2 0\n"
      "}\n"
      "GOTO skip\n"
      "/ 0 0 3 0\n"
      ".skip\n"
      "/ 0 0 4 0\n"
      "end\n"
      "/ 0 0 5 0\n");
  ASSERT_EQ(doc.lines.size(), 2u);
  EXPECT_EQ(doc.lines[0].line.p2.x, 2);
  EXPECT_EQ(doc.lines[1].line.p2.x, 4);
}

TEST(PvPrm, EndlessGotoStops) {
  const PvDoc doc = RunPrm(".top\n+ 1 0\nGOTO top\n");
  EXPECT_GT(doc.lines.size(), 0u);  // ran until the statement budget ended it
}

TEST(PvPrm, ColoursAndLineTypes) {
  const PvDoc doc = RunPrm("COLOR# 200\n/ 0 0 1 0\nCOLOR# 300\n/ 0 0 2 0\nRED\nLTYPE# 5\n/ 0 0 3 0\n");
  ASSERT_EQ(doc.lines.size(), 3u);
  EXPECT_EQ(doc.lines[0].head.color, 200);
  EXPECT_EQ(doc.lines[1].head.color, 200);  // 300 is refused
  EXPECT_EQ(doc.lines[2].head.color, 4);
  EXPECT_EQ(doc.lines[2].head.style, 5);
}

TEST(PvPrm, NumberAndPlainTexts) {
  // Six text statements give five texts, as the number before FMT draws nothing. A number's second
  // value sets its decimals, four if absent.
  const PvDoc doc = RunPrm("' 3.14\nFMT 0 0 2.5 0 0\n' 3.14\n' 2.5 4\n' 2.5 2\n- \"ab\"\n| \"cd\"\n");
  ASSERT_EQ(doc.texts.size(), 5u);
  EXPECT_EQ(doc.texts[0].text, "3.1400");
  EXPECT_EQ(doc.texts[1].text, "2.5000");
  EXPECT_EQ(doc.texts[2].text, "2.50");
  EXPECT_EQ(doc.texts[3].text, "ab");
  EXPECT_EQ(doc.texts[4].text, "cd");
  EXPECT_EQ(doc.textFmts[doc.texts[4].head.style].direction, 3);
  EXPECT_EQ(doc.texts[0].hAlign, kPvCentre);
}

TEST(PvPrm, VariablesStayInTheirFile) {
  RunPrm("SET Q=5\n");
  // Q is unset in this second run and counts as 0, not as the 5 set before.
  const PvDoc doc = RunPrm("/ 0 0 Q 1\n");
  ASSERT_EQ(doc.lines.size(), 1u);
  EXPECT_EQ(doc.lines[0].line.p2.x, 0);
}

}  // namespace
}  // namespace lm
