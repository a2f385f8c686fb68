/*
 * Checks the replacement of variables in drawing texts by the values of a list. The list is parsed
 * into names and values, its form being recognised from its content, and the definitions are then
 * applied one after another to the live texts. An interactive run deletes a changed text and
 * appends its successor as one undo step, while automation changes the text in place. Texts are
 * CP932 bytes, so searching has to respect two-byte characters.
 */
#include "cad/annotation/text_replace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cad/model/draw_doc.h"
#include "platform/cp932.h"

namespace tv {
namespace {

std::string Sj(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// Columns count from 0 and the letters have no zero digit: A to Z cover 0 to 25, the 676 pairs 26
// to 701, and three letters start at 702. A negative column gives an empty string.
TEST(TextColumnLetters, CountsLikeSpreadsheetColumns) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "A"},   {1, "B"},    {25, "Z"},    {26, "AA"},   {27, "AB"}, {51, "AZ"},
      {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {728, "ABA"}, {-1, ""}};
  for (const auto& [column, letters] : cases)
    EXPECT_EQ(TextColumnLetters(column), letters) << column;
}

// Lines that fit no definition are skipped, such as "%BAD%x" without an equals sign or a quoted
// empty name. An empty value is kept, as it has a meaning of its own later. In the CSV form a
// blank line still counts as a row, which puts "c" in $A$3.
TEST(TextReplaceList, EachFormDefinesItsVariables) {
  struct C {
    std::string list;
    TextListForm form;
    std::vector<std::pair<std::string, std::string>> vars;
  };
  const std::vector<C> cases = {
      {"%DATE%=2024/01/01\r\n%NO%=\r\nnoise\r\n%BAD%x\r\n",
       TextListForm::Percent,
       {{"%DATE%", "2024/01/01"}, {"%NO%", ""}}},
      {"\"A-1\"=B-2\r\n\"\"=x\r\n\"C\"=  d \r\n",
       TextListForm::Quoted,
       {{"A-1", "B-2"}, {"C", "  d "}}},
      {"a,b\r\n\r\nc", TextListForm::Csv, {{"$A$1", "a"}, {"$B$1", "b"}, {"$A$3", "c"}}},
      {"x\ny", TextListForm::Csv, {{"$A$1", "x"}, {"$A$2", "y"}}},
  };
  for (const C& c : cases) {
    const TextReplaceList r = TextParseReplaceList(c.list);
    EXPECT_EQ(r.form, c.form) << c.list;
    ASSERT_EQ(r.variables.size(), c.vars.size()) << c.list;
    for (std::size_t i = 0; i < c.vars.size(); ++i) {
      EXPECT_EQ(r.variables[i].name, c.vars[i].first) << c.list;
      EXPECT_EQ(r.variables[i].value, c.vars[i].second) << c.list;
    }
  }
}

TEST(TextVariableValue, OnlyOtherThanPercentVariablesLoseQuotesAndBlanks) {
  // Outer blanks go first, then the quotes, then the blanks inside them.
  EXPECT_EQ(TextVariableValue("  \" F 1 \"  ", "$B$3"), "F 1");
  EXPECT_EQ(TextVariableValue("plain", "$A$1"), "plain");
  EXPECT_EQ(TextVariableValue(" \"x\" ", "%V%"), " \"x\" ");
}

// Both characters end in the byte 5C, which is also the backslash. A plain byte search would cut
// them in half, so the search must step by whole characters: in 83 5C 5C only the last byte is a
// match.
TEST(TextReplaceOccurrences, MatchesWholeCharactersOnly) {
  const std::string so = Sj("ソ");  // 83 5C
  const std::string hyo = Sj("表");  // 95 5C
  ASSERT_EQ(so[1], '\\');
  ASSERT_EQ(hyo[1], '\\');
  struct C {
    std::string text;
    bool hit;
    std::string result;
  };
  const std::vector<C> cases = {
      {so, false, ""},
      {hyo + "a", false, ""},
      {"a\\b", true, "aYb"},
      {so + "\\", true, so + "Y"},
  };
  for (const C& c : cases) {
    std::string out;
    EXPECT_EQ(TextReplaceOccurrences(c.text, "\\", "Y", &out), c.hit) << c.text;
    if (c.hit) {
      EXPECT_EQ(out, c.result);
    }
  }
  std::string out;
  EXPECT_TRUE(TextReplaceOccurrences("XA-1YA-1", "A-1", "B-2", &out));
  EXPECT_EQ(out, "XB-2YB-2");
  // An empty search text would match at every position, so it has to count as not found.
  EXPECT_FALSE(TextReplaceOccurrences("abc", "", "x", &out));
}

struct Doc {
  CDrawDoc doc;
  int Text(const std::string& s, int link = 0) {
    const tagBPOINT p{0, 0};
    return doc.AppendTextAt(0, s.c_str(), 0, link, &p);
  }
  // Lists the live texts in table order. A text replaced by a new entry therefore shows up behind
  // the untouched ones.
  std::vector<std::string> Live() {
    std::vector<std::string> v;
    for (int i = 0; i < doc.m_Texts.Count(); ++i)
      if (doc.m_Texts[i].head.state >= 0) v.push_back(doc.m_Texts[i].attr.text.str());
    return v;
  }
};

// Percent and cell names must be the whole text, so "x%DATE%" stays, while quoted names are also
// replaced inside a text. The new texts follow the order of the definitions, not that of the old
// texts: $B$2 comes before $B$3 in the list, so "d" stands before "F 1".
TEST(TextReplaceVariables, ListsChangeTheTextsTheyName) {
  struct C {
    std::string list;
    std::vector<std::string> before, after;
  };
  const std::vector<C> cases = {
      {"%DATE%=2024/01/01\r\n",
       {"%DATE%", "x%DATE%", "%DATE%"},
       {"x%DATE%", "2024/01/01", "2024/01/01"}},
      {"\"A-1\"=B-2\r\n", {"XA-1Y", "A-2"}, {"A-2", "XB-2Y"}},
      {"a,b\r\nc,d\r\ne, \"F 1\" ,g\r\n",
       {"$B$3", "$B$2", "$B$4", "x$B$3"},
       {"$B$4", "x$B$3", "d", "F 1"}},
  };
  for (const C& c : cases) {
    Doc d;
    for (const std::string& s : c.before) d.Text(s);
    const int steps = d.doc.UndoStepCounter();
    EXPECT_EQ(TextReplaceVariables(d.doc, c.list, {}), TextReplaceResult::Changed) << c.list;
    EXPECT_EQ(d.Live(), c.after) << c.list;
    // The whole run is one step, and undo brings every text back.
    EXPECT_EQ(d.doc.UndoStepCounter(), steps + 1) << c.list;
    // Undo revives the old entries in their own slots, so even the order is the former one.
    d.doc.UndoStep(false);
    EXPECT_EQ(d.Live(), c.before) << c.list;
  }
}

// A definition also applies to what earlier ones produced: "A" becomes "B" and then "C". In
// interactive mode the intermediate text is a newly appended entry, so each definition has to
// search the table as it has grown.
TEST(TextReplaceVariables, LaterDefinitionsSeeTheEarlierChangesInBothModes) {
  struct C {
    std::string list, before, after;
  };
  const std::vector<C> cases = {
      {"\"A\"=1\r\n\"B\"=2\r\n", "AB", "12"},
      {"\"A\"=B\r\n\"B\"=C\r\n", "A", "C"},
      {"%X%=%Y%\r\n%Y%=done\r\n", "%X%", "done"},
  };
  for (bool interactive : {true, false}) {
    for (const C& c : cases) {
      Doc d;
      d.Text(c.before);
      TextReplaceMode mode;
      mode.interactive = interactive;
      EXPECT_EQ(TextReplaceVariables(d.doc, c.list, mode), TextReplaceResult::Changed);
      EXPECT_EQ(d.Live(), std::vector<std::string>{c.after}) << c.list << interactive;
    }
  }
}

TEST(TextReplaceVariables, PartTextsAndDeletedTextsStay) {
  Doc d;
  // The link -1 marks this text as part of something else, which keeps it out of the replacement
  // although it is live.
  d.Text("%V%", -1);
  const int gone = d.Text("%V%");
  d.doc.m_Texts[gone].head.state = -1;
  EXPECT_EQ(TextReplaceVariables(d.doc, "%V%=x", {}), TextReplaceResult::Unchanged);
  EXPECT_EQ(d.Live(), std::vector<std::string>{"%V%"});
}

TEST(TextReplaceVariables, AnEmptyPercentValueIsAskedPerTextOrDeletesUnderAutomation) {
  {
    Doc d;
    d.Text("%NAME%");
    d.Text("other");
    d.Text("%NAME%");
    std::vector<std::string> asked;
    TextReplaceMode mode;
    int n = 0;
    // The counter gives each answer its own value, which shows that the question is put once for
    // each text and not once for each variable.
    mode.askValue = [&](const std::string& name, std::string* value) {
      asked.push_back(name);
      *value = "v" + std::to_string(++n);
      return true;
    };
    EXPECT_EQ(TextReplaceVariables(d.doc, "%NAME%=\r\n", mode), TextReplaceResult::Changed);
    EXPECT_EQ(asked, (std::vector<std::string>{"%NAME%", "%NAME%"}));
    EXPECT_EQ(d.Live(), (std::vector<std::string>{"other", "v1", "v2"}));
  }
  {
    Doc d;
    d.Text("%NAME%");
    d.Text("%NAME%");
    TextReplaceMode mode;
    // Refusing the first question cancels the run, and both texts keep their content.
    mode.askValue = [](const std::string&, std::string*) { return false; };
    EXPECT_EQ(TextReplaceVariables(d.doc, "%NAME%=\r\n", mode), TextReplaceResult::Cancelled);
    EXPECT_EQ(d.Live(), (std::vector<std::string>{"%NAME%", "%NAME%"}));
  }
  {
    Doc d;
    d.Text("%NAME%");
    d.Text("keep");
    const int steps = d.doc.UndoStepCounter();
    TextReplaceMode automation;
    automation.interactive = false;
    EXPECT_EQ(TextReplaceVariables(d.doc, "%NAME%=\r\n", automation), TextReplaceResult::Changed);
    EXPECT_EQ(d.Live(), std::vector<std::string>{"keep"});
    // Automation deletes the text without opening an undo step, unlike the interactive run.
    EXPECT_EQ(d.doc.UndoStepCounter(), steps);
  }
}

TEST(TextReplaceVariables, AutomationChangesTextsInPlaceWithTheirWidths) {
  Doc d;
  const int i = d.Text("%A%");
  const double before = d.doc.m_Texts[i].attr.width;
  TextReplaceMode automation;
  automation.interactive = false;
  EXPECT_EQ(TextReplaceVariables(d.doc, "%A%=a much longer text", automation),
            TextReplaceResult::Changed);
  // Still one entry: the text keeps its index, which an interactive run would not preserve. Its
  // stored width has to be computed anew, or it would still be that of "%A%".
  EXPECT_EQ(d.doc.m_Texts.Count(), 1);
  EXPECT_EQ(d.doc.m_Texts[i].attr.text.view(), "a much longer text");
  EXPECT_GT(d.doc.m_Texts[i].attr.width, before);
}

}  // namespace
}  // namespace tv
