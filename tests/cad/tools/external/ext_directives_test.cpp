/*
 * Checks how the text of an external program becomes a list of directives, a walk of command steps
 * and finally program arguments, without starting a program. ReadExtDirectivesText fills an
 * ExtState from CP932 text, and NextExtDirective turns the entry at st.position into a step number
 * and a prompt. The caller moves the position on between steps and stores the answers, from which
 * the two Build functions make the arguments. A menu needs a second read into the same state, this
 * time with the label of the chosen item.
 */
#include "cad/tools/external/ext_directives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp932.h"

namespace tv::ext {
namespace {

// The reader works on CP932 bytes while the literals here are UTF-8, so text with Japanese
// characters has to pass through this first.
std::string Cp(const std::string& utf8) { return cw::Utf8ToCp932(utf8); }

// Shows the list as one UTF-8 string. An entry may contain '|' itself, so "#h#|#iD|1|2/_k|#e"
// stands for three entries, not five.
std::string Joined(const ExtState& st) {
  std::string out;
  for (const std::string& e : st.list) {
    if (!out.empty()) out += "|";
    out += cw::Cp932ToUtf8(e);
  }
  return out;
}

// The kind comes from the extension of the last path component, in upper or lower case. A dot in a
// directory name does not count, so "/p.pls/noext" gives -1, the same as an unknown extension.
TEST(ExtDirectives, ProgramKinds) {
  EXPECT_EQ(ExtProgramKindOf("/a/b.BAT"), kExtKindBatch);
  EXPECT_EQ(ExtProgramKindOf("x.vbs"), kExtKindVbs);
  EXPECT_EQ(ExtProgramKindOf("x.js"), kExtKindJs);
  EXPECT_EQ(ExtProgramKindOf("/p.d/x.Pls"), kExtKindPerl);
  EXPECT_EQ(ExtProgramKindOf("x.rb"), kExtKindRuby);
  EXPECT_EQ(ExtProgramKindOf("_temp_.zfx"), kExtKindWeb);
  EXPECT_EQ(ExtProgramKindOf("x.txt"), -1);
  EXPECT_EQ(ExtProgramKindOf("/p.pls/noext"), -1);
}

// The edge cases of reading, one row each: content (UTF-8, lines joined by
// CR LF), the program kind, the list that results and the exchange kind.
TEST(ExtDirectives, ReadingTable) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int kind;
    // Only a pointer: many20 must outlive the table and stay unchanged once its c_str() is stored
    // there.
    const char* list;
    int exchange;
  };
  // Offers the options #c0 to #c20, one more than are kept. The expected list ends with #c19, yet
  // "#e" is still added after the full set.
  std::vector<std::string> many{"REM title", "REM #jw"};
  for (int i = 0; i < 21; ++i) many.push_back("REM #c" + std::to_string(i) + "/_p");
  many.push_back("REM #e");
  std::string many20 = "#h#";
  for (int i = 0; i < 20; ++i) many20 += "|#c" + std::to_string(i) + "/_p";
  many20 += "|#e";
  // The lists do not simply copy the text. "#h#", the selection entry, appears although no row
  // writes it, and inputs are moved ahead of options: "#c幅/_w", "#1", "#2" becomes
  // "#h#|#1|#2|#c幅/_w|#e". Of two inputs with the same number the first wins, and numbers must
  // rise, so after "#5" a "#3" is dropped. A valid menu goes in front of "#h#", and what follows
  // it waits for the read with a label.
  const std::vector<Case> cases = {
      {"batch with two inputs",
       {"@echo off", "REM #jw", "rem #1-始点", "REM #2/終点", "REM #e"},
       kExtKindBatch,
       "#h#|#1-始点|#2/終点|#e",
       kExchangeJw},
      {"input 3 after 5 and a second 1 are ignored",
       {"t", "REM #tv", "REM #1 a", "REM #1 b", "REM #5", "REM #3", "REM #e"},
       kExtKindBatch,
       "#h#|#1 a|#5|#e",
       kExchangeOwnResult},
      {"inputs stand before the first option",
       {"t", "REM #jw", "REM #c幅/_w", "REM #1", "REM #2", "REM #e"},
       kExtKindBatch,
       "#h#|#1|#2|#c幅/_w|#e",
       kExchangeJw},
      {"a 21st option is ignored", many, kExtKindBatch, many20.c_str(), kExchangeJw},
      {"options without '/' before the last '_' and choices without '|'",
       {"t", "REM #jw", "REM #cA_x", "REM #cB/_y", "REM #iC/_z", "REM #iD|1|2/_k", "REM #e"},
       kExtKindBatch,
       "#h#|#cB/_y|#iD|1|2/_k|#e",
       kExchangeJw},
      {"a '#' at position 10 is no directive",
       {"t", "REM        #jw", "REM      #1", "REM #e"},
       kExtKindBatch,
       "#h#|#1|#e",
       kExchangeNone},
      {"a menu without '|' is ignored",
       {"t", "REM #jw", "REM #hm menu", "REM #1", "REM #e"},
       kExtKindBatch,
       "#h#|#1|#e",
       kExchangeJw},
      {"a menu with '|' ends the reading",
       {"t", "REM #jw", "REM #hm 選択|一|二", "REM #1", "REM #:1", "REM #2", "REM #e"},
       kExtKindBatch,
       "#hm 選択|一|二|#h#",
       kExchangeJw},
      {"perl lines need the comment word",
       {"#!/usr/bin/perl", "# #jw", "#1", "# #1", "# #e"},
       kExtKindPerl,
       "#h#|#1|#e",
       kExchangeJw},
      {"vbs and js prefixes",
       {"t", "' #tt", "' #2ln 線", "' #e"},
       kExtKindVbs,
       "#h#|#2ln 線|#e",
       kExchangeOwnCopy},
      {"a web script examines every line starting with '#'",
       {"t", "#jw", " #1", "#2", "#e"},
       kExtKindWeb,
       "#h#|#2|#e",
       kExchangeJw},
      {"without #e the list ends with the last directive",
       {"t", "REM #pt", "REM #c&&", "REM #1"},
       kExtKindBatch,
       "#h#|#1|#c&&",
       kExchangeCopyFile},
  };
  for (const Case& c : cases) {
    std::string content;
    for (const std::string& l : c.lines) content += Cp(l) + "\r\n";
    ExtState st;
    // The null label asks for a first read, from the top of the text. The point {5, 6} becomes
    // input 0, which is why inputs[0] is set even in rows that have no input directive. A missing
    // "#e" or exchange kind still counts as a successful read.
    const ExtReadOutcome r = ReadExtDirectivesText(st, content, c.kind, nullptr, {5, 6});
    EXPECT_TRUE(r.ok) << c.name;
    EXPECT_EQ(Joined(st), c.list) << c.name;
    EXPECT_EQ(r.exchangeKind, c.exchange) << c.name;
    EXPECT_EQ(st.total, static_cast<int>(st.list.size())) << c.name;
    EXPECT_EQ(st.inputs[0].point.x, 5) << c.name;
  }
}

TEST(ExtDirectives, InputFieldsAndOtherDirectives) {
  const std::string content = Cp(
      "title\r\nREM #jw\r\nREM #h2\r\nREM #hc 対象\r\nREM #g1\r\nREM #gf\r\nREM #dbg\r\n"
      "REM #h/next.bat\r\nREM #1/|基点\r\nREM #2ci\r\nREM #3+\r\nREM #4ch 文字\r\nREM #e\r\n");
  ExtState st;
  const ExtReadOutcome r = ReadExtDirectivesText(st, content, kExtKindBatch, nullptr, {0, 0});
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.title, "title");
  EXPECT_EQ(st.selectionKind, 2);
  // The blank after "#hc" is kept as part of the text.
  EXPECT_EQ(cw::Cp932ToUtf8(st.titleText), " 対象");
  EXPECT_EQ(st.allGroups, 1);
  EXPECT_EQ(st.layerInfoKind, 2);
  EXPECT_EQ(st.debug, 1);
  EXPECT_EQ(st.nextProgram, "next.bat");
  // In "#1/|基点" the '/' is the type, the '|' makes the input optional and the rest is its own
  // prompt. Inputs 2 and 3 carry no prompt text, which gives the offset -1.
  const ExtInput& i1 = st.inputs[1];
  EXPECT_EQ(i1.type, "/");
  EXPECT_EQ(i1.promptOffset, 3);
  EXPECT_EQ(i1.optional, 1);
  EXPECT_EQ(i1.line, 1);
  EXPECT_EQ(st.inputs[2].type, "ci");
  EXPECT_EQ(st.inputs[2].kindMask, 48);
  EXPECT_EQ(st.inputs[2].promptOffset, -1);
  EXPECT_EQ(st.inputs[3].type, "+");
  EXPECT_EQ(st.inputs[3].promptOffset, -1);
  // Input 5 does not occur in the text, and -1 marks that.
  EXPECT_EQ(st.inputs[4].kindMask, 128);
  EXPECT_EQ(st.inputs[5].line, -1);
}

// "#jww" begins like "#jw" but must not be read as that directive with something trailing. The
// message is compared without conversion because it is UTF-8, unlike the prompts in the state.
TEST(ExtDirectives, JwwIsRefused) {
  ExtState st;
  const ExtReadOutcome r =
      ReadExtDirectivesText(st, "t\r\nREM #jww\r\nREM #e\r\n", kExtKindBatch, nullptr, {0, 0});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "#jww には対応していません。");
}

// The walk: steps and prompts of each entry.
TEST(ExtDirectives, WalkStepsAndPrompts) {
  const std::string content = Cp(
      "t\r\nREM #jw\r\nREM #1\r\nREM #2ln\r\nREM #3-終点\r\nREM #c幅/_w\r\nREM #k種類|a|b/_k\r\n"
      "REM #c&&\r\nREM #e\r\n");
  ExtState st;
  ASSERT_TRUE(ReadExtDirectivesText(st, content, kExtKindBatch, nullptr, {0, 0}).ok);
  struct Expect {
    int step;
    const char* prompt;
  };
  // Input n gives step 10 + n. An input without its own text gets a prompt built from its number
  // and type, as for "#2ln", while "#3-終点" shows just its text. Options hand over the whole entry
  // as the prompt. A null prompt is not compared.
  const Expect walk[] = {
      {kExtStepSelect, nullptr},
      {11, "[外部変形] No.1 基準点マウス指示"},
      {12, "[外部変形] No.2 線マウス指示"},
      {13, "[外部変形] 終点"},
      {20, "#c幅/_w"},
      {40, "#k種類|a|b/_k"},
      {kExtStepConfirm, "#c&&"},
      {kExtStepExecute, nullptr},
  };
  for (const Expect& e : walk) {
    int step = 0;
    ASSERT_TRUE(NextExtDirective(st, &step));
    EXPECT_EQ(step, e.step);
    if (e.prompt) {
      EXPECT_EQ(cw::Cp932ToUtf8(st.promptText), e.prompt);
    }
    // NextExtDirective leaves the position on the entry it reports, so without this the same step
    // would come back each time. After "#e" the position is past the list and the call returns
    // false.
    ++st.position;
  }
  int step = 0;
  EXPECT_FALSE(NextExtDirective(st, &step));

  // Selection kinds 0 and 4 skip the selection entry.
  ExtState skip;
  ASSERT_TRUE(ReadExtDirectivesText(skip, "t\r\nREM #jw\r\nREM #h4\r\nREM #e\r\n", kExtKindBatch,
                                    nullptr, {0, 0})
                  .ok);
  step = 0;
  ASSERT_TRUE(NextExtDirective(skip, &step));
  EXPECT_EQ(step, kExtStepSkip);
  // A skipped selection is the exception: the call itself has already moved on to entry 1, so a
  // caller that advanced again would miss an entry.
  EXPECT_EQ(skip.position, 1);
}

TEST(ExtDirectives, MenuChoiceReadsAfterItsLabel) {
  const std::string content = Cp(
      "t\r\nREM #jw\r\nREM #hm 種類|一|二\r\nREM #:1\r\nREM #1 一\r\nREM #e\r\nREM #:2\r\n"
      "REM #1 二\r\nREM #c値/_v\r\nREM #e\r\n");
  ExtState st;
  ASSERT_TRUE(ReadExtDirectivesText(st, content, kExtKindBatch, nullptr, {0, 0}).ok);
  int step = 0;
  ASSERT_TRUE(NextExtDirective(st, &step));
  EXPECT_EQ(step, kExtStepMenu);
  EXPECT_EQ(cw::Cp932ToUtf8(st.promptText), " 種類|一|二");
  ++st.position;
  const std::string label = "#:2";
  // Reading into the same state keeps the menu entry and puts the lines after "#:2" behind it, up
  // to their "#e". The branch of "#:1" stays out, and the chosen number is stored as the prefix "2
  // ".
  ASSERT_TRUE(ReadExtDirectivesText(st, content, kExtKindBatch, &label, {0, 0}).ok);
  EXPECT_EQ(st.answersPrefix, "2 ");
  EXPECT_EQ(Joined(st), "#hm 種類|一|二|#h#|#1 二|#c値/_v|#e");
  // The empty answer is dropped in both forms. The string joins the others with blanks and leaves
  // out the menu number, while the list starts with "2" and keeps "with blank" as one argument.
  st.answers = {"v5", "", "with blank"};
  EXPECT_EQ(BuildExtArguments(st), "v5 with blank");
  EXPECT_EQ(BuildExtArgumentList(st), (std::vector<std::string>{"2", "v5", "with blank"}));
}

// The description is the first run of marked lines after the title, joined by CR LF whatever line
// ends the program uses. "%later" is left out because "#jw" ended the run. A web script needs no
// marker: all the lines after its first one are taken.
TEST(ExtDirectives, Description) {
  const std::string bat =
      "@echo off\r\nREM %Converts the selection\r\nrem %to arcs.\r\nREM #jw\r\nREM %later\r\n";
  EXPECT_EQ(ExtProgramDescription(bat, kExtKindBatch), "Converts the selection\r\nto arcs.");
  EXPECT_EQ(ExtProgramDescription("t\n# %one\n", kExtKindPerl), "one");
  EXPECT_EQ(ExtProgramDescription("t\na\nb", kExtKindWeb), "a\r\nb");
}

}  // namespace
}  // namespace tv::ext
