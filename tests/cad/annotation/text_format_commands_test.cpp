/*
 * Drives the text format commands without a window by replacing the sheet, the template chooser
 * and reader, and the width recomputation through Hooks(). The sheet hook returns a result, and
 * the command acts on it: it recomputes widths, marks the document modified, or inserts a template
 * and opens the sheet again.
 */
#include "cad/annotation/text_format_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "cad/annotation/text_formats.h"

namespace tv {
namespace {

TEST(TextFormatCommands, EachCommandOpensItsSheet) {
  struct C {
    unsigned id;
    TextSheetMode mode;
  };
  const std::vector<C> cases = {{32974, TextSheetMode::Full},
                                {33217, TextSheetMode::NoMoveInsert},
                                {33084, TextSheetMode::FormatOnly}};
  CDrawDoc doc;
  TextFormatCommands commands(doc);
  CommandMap map;
  EXPECT_EQ(commands.Register(map), 3u);
  std::vector<TextSheetMode> shown;
  int optionBar = 0;
  // The hooks are set after Register(), so a dispatch has to look them up when it runs. The
  // default result asks for nothing more, which ends each command after one sheet.
  commands.Hooks().runSheet = [&](TextSheetMode m) {
    shown.push_back(m);
    return TextSheetResult{};
  };
  commands.Hooks().refreshOptionBar = [&] { ++optionBar; };
  for (const C& c : cases) {
    shown.clear();
    ASSERT_TRUE(map.Dispatch(c.id)) << c.id;
    ASSERT_EQ(shown.size(), 1u) << c.id;
    EXPECT_EQ(shown[0], c.mode) << c.id;
  }
  EXPECT_EQ(optionBar, 3);
}

TEST(TextFormatCommands, ChangedFormatsRecomputeWidthsAndMarkTheDocument) {
  struct C {
    TextSheetResult r;
    bool recompute, modified;
  };
  const std::vector<C> cases = {{{false, false, false}, false, false},
                                {{true, false, false}, true, false},
                                {{false, true, false}, true, true}};
  for (const C& c : cases) {
    CDrawDoc doc;
    doc.SetModifiedFlag(false);
    TextFormatCommands commands(doc);
    int recomputed = 0;
    commands.Hooks().runSheet = [&](TextSheetMode) { return c.r; };
    commands.Hooks().recomputeWidths = [&] { ++recomputed; };
    commands.OnTextSettings();
    EXPECT_EQ(recomputed > 0, c.recompute);
    EXPECT_EQ(doc.IsModified(), c.modified);
  }
}

TEST(TextFormatCommands, InsertedTemplateFormatsGoInFrontAndTheSheetReturns) {
  CDrawDoc doc;
  const tagBPOINT p{0, 0};
  const int text = doc.AppendTextAt(3, "A", 0, 0, &p);
  const double height = doc.m_TextFormats[3].height;
  TextFormatCommands commands(doc);
  int sheets = 0;
  commands.Hooks().runSheet = [&](TextSheetMode) {
    TextSheetResult r;
    // Only the first sheet asks for an insertion; the second one ends the command.
    r.insertRequested = ++sheets == 1;
    return r;
  };
  commands.Hooks().chooseTemplate = [](std::string& path) {
    path = "a.tvt";
    return true;
  };
  // Stands in for the template reader: two formats in front.
  commands.Hooks().readTemplateFormats = [&doc](const std::string&) {
    // Copies, because FreeTextFormats() empties the table before they are appended again behind
    // the two new ones.
    std::vector<tagTEXTFORMAT> kept;
    for (int i = 0; i < doc.m_TextFormats.Count(); ++i) kept.push_back(doc.m_TextFormats[i]);
    doc.FreeTextFormats();
    for (double h : {50.0, 60.0}) {
      tagTEXTFORMAT f;
      f.height = h;
      doc.AppendTextFormat(&f);
    }
    for (const tagTEXTFORMAT& f : kept) doc.AppendTextFormat(&f);
    return true;
  };
  commands.OnTextSettings();
  EXPECT_EQ(sheets, 2);
  // The hook changes only the table, not the format number held by the text. The command has to
  // shift that number itself, 3 + 2 = 5, or the text would point at another format.
  EXPECT_EQ(doc.m_Texts[text].attr.format, 5);
  EXPECT_EQ(doc.m_TextFormats[5].height, height);
}

}  // namespace
}  // namespace tv
