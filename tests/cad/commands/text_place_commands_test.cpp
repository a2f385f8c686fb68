// The text command, the variable replacement and the area calculation
// driven through the engine as the program drives them, the entry dialogs
// answered by script.

#include "cad/annotation/text_place_commands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cad/annotation/text_entry.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/option_readback.h"
#include "cad/model/record_ops.h"
#include "platform/cp932.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// Literals in this file are written in UTF-8 while the texts are compared as CP932 bytes, so both
// the typed and the expected string go through this conversion.
std::string Sj(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// A copy of the values a test checks, so it stays usable after a later placement or undo changes
// the store it was read from.
struct LiveText {
  std::string text;
  double x, y, angle;
  int format, align;
};

// Connects the text commands to queues of scripted answers. A command that opens an entry calls
// the matching hook of TextEntry(), which hands the dialog to the next script in its queue; the
// script edits the dialog and its return value is the button pressed. A test therefore queues the
// scripts in the order the entries will open, then drives the command with clicks and reads the
// result through Live().
struct TextFixture : CommandFixture {
  TextPlaceCommands& texts = *s.textPlaceCommands;
  // Taken before the test body changes an option, and written back by the destructor so that one
  // test's defaults do not reach the next.
  OptionValues saved = opts;
  // Scripted entry dialogs: each fills the dialog and answers; empty: Cancel.
  std::deque<std::function<int(CText1Dlg&)>> oneLine;
  std::deque<std::function<int(CTextnDlg&)>> multiLine;
  std::deque<std::function<int(CTextrDlg&)>> replacement;
  std::vector<std::string> shownInEntry;  // the text each one-line entry opened with

  // The entry hooks and the pending text are cleared first, so nothing left by earlier use can
  // answer or prefill the first entry of this test.
  TextFixture() {
    Route(texts);
    TextFreePending(engine.State().pendingText);
    TextEntryEnv& env = TextEntry();
    env = TextEntryEnv{};
    engine.Settings().textEntry.bShowWordList = 0;
    // The text is recorded before the script runs, because a script may overwrite d.text and the
    // opening value would be lost.
    env.runText1 = [this](CText1Dlg& d) {
      shownInEntry.push_back(d.text);
      return Answer(oneLine, d);
    };
    env.runTextn = [this](CTextnDlg& d) { return Answer(multiLine, d); };
    env.runTextr = [this](CTextrDlg& d) { return Answer(replacement, d); };
  }
  // The hooks capture this fixture's address and TextEntry() outlives it, so they must be reset
  // here; otherwise a later entry would call into a destroyed object.
  ~TextFixture() {
    TextEntry() = TextEntryEnv{};
    TextFreePending(engine.State().pendingText);
    opts = saved;
  }

  // Builds a script that replaces the entry's text and confirms it. With continuous set, the
  // answer is whatever OnContinuousButton returns, which makes one entry serve several clicks. The
  // string is captured by value, so the script may outlive the argument.
  static std::function<int(CText1Dlg&)> Type(const std::string& t, bool continuous = false) {
    return [t, continuous](CText1Dlg& d) {
      d.text = t;
      return continuous ? d.OnContinuousButton() : kTextIdOk;
    };
  }
  static std::function<int(CText1Dlg&)> Finish() {
    return [](CText1Dlg& d) { return d.OnFinishButton(); };
  }

  // Records that were undone or replaced stay in the store with a negative state, so they are
  // skipped here. The result keeps store order, which makes back() the live text appended last.
  std::vector<LiveText> Live() {
    std::vector<LiveText> v;
    for (int i = 0; i < doc.m_Texts.Count(); ++i) {
      const tagFIGTEXT& t = doc.m_Texts[i];
      if (t.head.state < 0) continue;
      v.push_back({t.attr.text.str(), t.attr.pos.x, t.attr.pos.y, t.attr.angle, t.attr.format,
                   FigTextAlignCode(&t)});
    }
    return v;
  }
};

TEST(TextCommand, TypedTextIsPlacedAtTheClickWithTheCurrentDefaults) {
  TextFixture f;
  f.opts.nTextFormat = 3;
  f.opts.textAngle = 30;
  f.s.docSettings.textAlignCode = 4;
  // Two answers are needed: the first supplies the text, and the second closes the entry that
  // opens again after the click.
  f.oneLine = {TextFixture::Type(Sj("平面図")), TextFixture::Finish()};
  f.cmd(ID_TEXT);
  ASSERT_EQ(f.h.command(), ID_TEXT);
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 533);
  EXPECT_EQ(f.h.dragMode(), 20);
  // Read after the command has started, so the later comparison counts the steps made by the click
  // alone.
  const int steps = f.doc.UndoStepCounter();
  f.click(10, 10);
  const std::vector<LiveText> live = f.Live();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0].text, Sj("平面図"));
  EXPECT_DOUBLE_EQ(live[0].x, 10);
  EXPECT_DOUBLE_EQ(live[0].y, 10);
  EXPECT_DOUBLE_EQ(live[0].angle, 30);
  EXPECT_EQ(live[0].format, 3);
  EXPECT_EQ(live[0].align, 4);
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  // The entry came back after the placement and "終了" ended the command.
  EXPECT_EQ(f.dialogsRun, 2);
  EXPECT_EQ(f.h.command(), 0);
  EXPECT_FALSE(f.engine.State().pendingText.has_value());
}

// Each drawing keeps its own text waiting for a click: a command ending in
// another drawing leaves it alone.
TEST(TextCommand, PendingTextIsKeptByItsOwnDrawing) {
  TextFixture a;
  // Continuous mode keeps the entry from reopening after the click, so a single script is enough
  // here.
  a.oneLine = {TextFixture::Type("A-1", true)};
  a.cmd(ID_TEXT);
  ASSERT_EQ(a.step(), 2);
  {
    // A plain CommandFixture on purpose: a second TextFixture would reset the shared TextEntry()
    // hooks that the first one still needs. The braces destroy it before the click in the first
    // drawing.
    CommandFixture b;
    b.engine.BeginCommand(33211, 32821);  // broken line
    b.engine.EndCommand(true);
  }
  a.click(10, 5);
  const std::vector<LiveText> live = a.Live();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_EQ(live[0].text, "A-1");
}

TEST(TextCommand, ContinuousPlacementAddsOneTextPerClickEachOneUndoStep) {
  TextFixture f;
  f.oneLine = {TextFixture::Type("A-1", true)};
  f.cmd(ID_TEXT);
  const int steps = f.doc.UndoStepCounter();
  for (int i = 0; i < 3; ++i) {
    f.click(10.0 * i, 5);
    EXPECT_EQ(f.Live().size(), static_cast<std::size_t>(i + 1));
    EXPECT_EQ(f.doc.UndoStepCounter(), steps + i + 1);
  }
  EXPECT_EQ(f.dialogsRun, 1);
  // The step is 2 while the first placement is awaited and grows by one per text: three clicks
  // give 2 + 3 = 5, and one step back gives 4.
  EXPECT_EQ(f.step(), 5);
  // Stepping back takes the last placement back.
  f.back();
  EXPECT_EQ(f.Live().size(), 2u);
  EXPECT_EQ(f.step(), 4);
}

// A text placed is committed with its own undo step before the entry opens
// for the next one: whatever ends that entry, and whatever command follows,
// the text stays; one undo takes it back.
TEST(TextCommand, APlacedTextStaysWhateverEndsTheNextEntry) {
  struct Case {
    const char* what;
    std::function<int(CText1Dlg&)> next;  // the entry after the placement
  };
  // The last case presses the multi-line button while the multi-line queue is empty, so the second
  // dialog is answered with Cancel.
  const Case cases[] = {
      {"キャンセル", [](CText1Dlg&) { return kTextIdCancel; }},
      {"the close box", [](CText1Dlg& d) { return d.OnCloseBox(); }},
      {"終了", [](CText1Dlg& d) { return d.OnFinishButton(); }},
      {"複数行, then キャンセル", [](CText1Dlg& d) { return d.OnMultiLineButton(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextFixture f;
    // Both variables are captured by reference. The script that reads steps runs during the click,
    // after the value has been assigned below, not during the start of the command.
    int steps = 0;
    bool committed = false;
    f.oneLine = {TextFixture::Type("abc"), [&](CText1Dlg& d) {
                   // Checked from inside the next entry, the one moment that shows the order: the
                   // text is live, no undo step is still open, and the counter has already gone up
                   // by one.
                   committed = f.Live().size() == 1 && !f.doc.UndoStepBegun() &&
                               f.doc.UndoStepCounter() == steps + 1;
                   return c.next(d);
                 }};
    f.cmd(ID_TEXT);
    steps = f.doc.UndoStepCounter();
    f.click(10, 10);
    EXPECT_TRUE(committed) << "the entry opened before the text was committed";
    EXPECT_EQ(f.h.command(), 0);
    EXPECT_FALSE(f.engine.State().pendingText.has_value());
    // However the entry ends, it adds no step of its own, so the counter still stands one above
    // the start.
    EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
    // One undo takes it back, and a redo brings it again.
    f.doc.UndoStep(false);
    EXPECT_TRUE(f.Live().empty());
    f.doc.OnEditRedo();
    // Another command begins: the text is still there.
    f.cmd(ID_AREA_CALCULATION);
    const std::vector<LiveText> live = f.Live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].text, "abc");
    EXPECT_DOUBLE_EQ(live[0].x, 10);
    EXPECT_DOUBLE_EQ(live[0].y, 10);
  }
}

TEST(TextCommand, CancelAtTheFirstEntryEndsTheCommand) {
  TextFixture f;
  // No script is queued, so the one entry that opens is cancelled.
  f.cmd(ID_TEXT);
  EXPECT_EQ(f.dialogsRun, 1);
  EXPECT_EQ(f.h.command(), 0);
  EXPECT_TRUE(f.Live().empty());
}

TEST(TextCommand, StepBackWhilePositioningReopensTheEntryWithTheText) {
  TextFixture f;
  // The second script appends to what it finds instead of typing afresh, so the final "first+"
  // proves that the reopened entry held the earlier text.
  f.oneLine = {TextFixture::Type("first"), [](CText1Dlg& d) {
                 d.text += "+";
                 return kTextIdOk;
               }};
  f.cmd(ID_TEXT);
  ASSERT_EQ(f.step(), 2);
  f.back();
  ASSERT_EQ(f.shownInEntry.size(), 2u);
  EXPECT_EQ(f.shownInEntry[1], "first");
  EXPECT_EQ(f.step(), 2);
  // The two scripts above are used up by now, and the click opens another entry, which this one
  // finishes.
  f.oneLine = {TextFixture::Finish()};
  f.click(1, 2);
  ASSERT_EQ(f.Live().size(), 1u);
  EXPECT_EQ(f.Live()[0].text, "first+");
}

TEST(TextCommand, MultiLineTextsGoThroughTheMultiLineEntry) {
  TextFixture f;
  // The one-line text is set before the switch, so that the multi-line script can check it was
  // carried over.
  f.oneLine = {[](CText1Dlg& d) {
    d.text = "one";
    return d.OnMultiLineButton();
  }};
  f.multiLine = {[](CTextnDlg& d) {
    EXPECT_EQ(d.text, "one");
    d.text = "one\r\ntwo";
    return kTextIdOk;
  }};
  f.cmd(ID_TEXT);
  // After the placement the entry starts afresh with the one-line dialog.
  f.oneLine.push_back(TextFixture::Finish());
  f.click(0, 0);
  ASSERT_EQ(f.Live().size(), 1u);
  EXPECT_EQ(f.Live()[0].text, "one\r\ntwo");
  EXPECT_EQ(f.h.command(), 0);
}

// The bar is the one source of the text defaults: a change while the text
// waits for its position becomes the document's defaults at once, the
// placing box follows, and a text placed and one appended by the document
// get the same origin and line spacing.
TEST(TextCommand, BarChangesAreTheDefaultsOfPlacedAndAppendedTexts) {
  struct Case {
    int origin;
    double spacing;
  };
  // Every origin differs from the initial 0 and every spacing from the initial 1.5, so a change
  // that failed to arrive would show in each case.
  for (const Case& c : {Case{8, 2.5}, Case{4, 0}, Case{2, 1}}) {
    TextFixture f;
    f.s.docSettings.textAlignCode = 0;
    f.s.docSettings.lineSpacing = 1.5;
    f.oneLine = {[](CText1Dlg& d) { return d.OnMultiLineButton(); }};
    f.multiLine = {[](CTextnDlg& d) {
      d.text = "a\r\nb";
      return kTextIdOk;
    }};
    f.cmd(ID_TEXT);
    ASSERT_EQ(f.step(), 2);
    const DragPreviewBox before = f.s.drag.fields.box;
    f.opts.nTextAnchor = c.origin;
    f.opts.textLineSpacing = c.spacing;
    // Writing the option fields notifies nobody in this test, so the change is announced by hand.
    f.texts.OnOptionsChanged();
    EXPECT_EQ(f.doc.Settings().textAlignCode, c.origin);
    EXPECT_EQ(f.doc.Settings().lineSpacing, c.spacing);
    EXPECT_NE(f.s.drag.fields.box.anchor, before.anchor) << c.origin;
    f.oneLine.push_back(TextFixture::Finish());
    f.click(10, 10);
    ASSERT_EQ(f.Live().size(), 1u);
    const tagBPOINT at{50, 50};
    const int appended = f.doc.AppendTextAt(0, "c\r\nd", 0, 0, &at);
    ASSERT_GE(appended, 0);
    // The placed text is the first record of a new document, hence index 0. Both references are
    // taken after the append, so neither relies on the store staying in place while it grows.
    const tagFIGTEXT& placed = f.doc.m_Texts[0];
    const tagFIGTEXT& other = f.doc.m_Texts.At(appended);
    EXPECT_EQ(FigTextAlignCode(&placed), c.origin);
    EXPECT_EQ(FigTextAlignCode(&other), FigTextAlignCode(&placed));
    EXPECT_EQ(placed.attr.lineSpacing, c.spacing);
    EXPECT_EQ(other.attr.lineSpacing, placed.attr.lineSpacing);
  }
}

TEST(TextCommand, AMultiLinePendingTextReopensInTheMultiLineEntry) {
  TextFixture f;
  f.multiLine = {[](CTextnDlg& d) {
    d.text = "a\r\nb";
    return kTextIdOk;
  }};
  f.oneLine = {[](CText1Dlg& d) { return d.OnMultiLineButton(); }};
  f.cmd(ID_TEXT);
  ASSERT_EQ(f.step(), 2);
  // Queued only after the first entry has been answered. The empty queue checked below then shows
  // that the step back went straight to the multi-line dialog.
  f.multiLine.push_back([](CTextnDlg& d) {
    EXPECT_EQ(d.text, "a\r\nb");
    return kTextIdOk;
  });
  f.back();
  EXPECT_EQ(f.shownInEntry.size(), 1u);  // no one-line entry on the way back
  EXPECT_TRUE(f.multiLine.empty());
  EXPECT_EQ(f.step(), 2);
}

TEST(TextCommand, TheNestedTextCommandPlacesOnceAndGivesWayToTheInterruptedOne) {
  TextFixture f;
  f.cmd(ID_TWO_POINT_LINE);
  ASSERT_EQ(f.h.command(), ID_TWO_POINT_LINE);
  TextSetPending(f.engine.State().pendingText, "12.5");  // handed over, as the measuring dialog does
  f.oneLine = {[](CText1Dlg& d) {
    EXPECT_EQ(d.text, "12.5");
    return kTextIdOk;
  }};
  f.cmd(ID_TEXT_2);
  ASSERT_EQ(f.h.command(), ID_TEXT_2);
  f.click(3, 4);
  f.h.pump();
  ASSERT_EQ(f.Live().size(), 1u);
  EXPECT_EQ(f.Live()[0].text, "12.5");
  // Unlike the ordinary text command, the nested one opens no further entry after its placement,
  // so the count stays at one and no finishing script is queued.
  EXPECT_EQ(f.dialogsRun, 1);
  EXPECT_EQ(f.h.command(), ID_TWO_POINT_LINE);
}

TEST(NumberSettings, TheDialogRunsBetweenTheInterruptedCommandAndItsResumption) {
  TextFixture f;
  int shown = 0;
  // The check inside the hook would pass unnoticed if the hook never ran, so the calls are counted
  // as well.
  f.texts.Hooks().runNumberSettings = [&] {
    ++shown;
    EXPECT_NE(f.h.command(), ID_TWO_POINT_LINE);
  };
  f.cmd(ID_TWO_POINT_LINE);
  f.cmd(32983);
  f.h.pump();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(f.h.command(), ID_TWO_POINT_LINE);
}

TEST(TextCommand, ADroppedFileIsOfferedInTheEntry) {
  TextFixture f;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "cw_text_place_drop.txt";
  {
    // Binary mode keeps the bytes as written, and the inner block closes the stream so that the
    // content is on disk before the command reads it.
    std::ofstream out(file, std::ios::binary);
    out << "dropped";
  }
  f.oneLine = {[](CText1Dlg&) { return kTextIdOk; }, TextFixture::Finish()};
  EXPECT_TRUE(f.texts.StartTextFromFile(file));
  // The file can go before the click because its content is already held as the pending text. Its
  // absence also sets up the last check, where starting from a missing file returns false.
  std::filesystem::remove(file);
  ASSERT_EQ(f.shownInEntry.size(), 1u);
  EXPECT_EQ(f.shownInEntry[0], "dropped");
  f.click(5, 5);
  ASSERT_EQ(f.Live().size(), 1u);
  EXPECT_EQ(f.Live()[0].text, "dropped");
  EXPECT_FALSE(f.texts.StartTextFromFile(file));
}

TEST(ReplaceVariables, TheTypedListChangesTheTextsInOneUndoStep) {
  TextFixture f;
  for (const char* t : {"%DATE%", "%NAME%", "x%DATE%"}) {
    const tagBPOINT p{0, 0};
    f.doc.AppendTextAt(0, t, 0, 0, &p);
  }
  f.multiLine = {[](CTextnDlg& d) {
    // %DATE% has a value in the list, while %NAME% has none and is therefore asked for in the
    // replacement dialog, which runs once.
    d.text = "%DATE%=2024/01/01\r\n%NAME%=\r\n";
    return kTextIdOk;
  }};
  f.replacement = {[](CTextrDlg& d) {
    EXPECT_EQ(d.name, "%NAME%");
    d.result = "Tevara";
    return kTextIdOk;
  }};
  const int steps = f.doc.UndoStepCounter();
  f.cmd(32973);
  std::vector<std::string> live;
  for (const LiveText& t : f.Live()) live.push_back(t.text);
  // "x%DATE%" is left alone because the variable is just a part of it. It comes first since it
  // keeps its record, while the two replaced texts are appended as new records behind it.
  EXPECT_EQ(live, (std::vector<std::string>{"x%DATE%", "2024/01/01", "Tevara"}));
  EXPECT_EQ(f.doc.UndoStepCounter(), steps + 1);
  EXPECT_EQ(f.h.command(), 0);
  EXPECT_FALSE(f.engine.State().pendingText.has_value());
}

TEST(ReplaceVariables, AutomationRefusesAListOverTheLimit) {
  TextFixture f;
  std::vector<std::string> messages;
  f.texts.Hooks().message = [&](const std::string& m) { messages.push_back(m); };
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "cw_text_place_list.txt";
  {
    std::ofstream out(file, std::ios::binary);
    // The entry line is 7 bytes long, so the padding takes the file 7 bytes over the limit.
    // Cutting it to 7 bytes later leaves exactly that line, and the same call succeeds.
    out << "%A%=b\r\n" << std::string(kTextListMaxBytes, ' ');
  }
  const tagBPOINT p{0, 0};
  f.doc.AppendTextAt(0, "%A%", 0, 0, &p);
  EXPECT_FALSE(f.texts.TextReplace(file));
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(f.Live()[0].text, "%A%");
  std::filesystem::resize_file(file, 7);
  EXPECT_TRUE(f.texts.TextReplace(file));
  EXPECT_EQ(f.Live()[0].text, "b");
  std::filesystem::remove(file);
}

TEST(AreaCalculation, PickedNumbersAreSummedAndPlaced) {
  struct C {
    std::vector<std::string> texts;
    std::string sum;
  };
  // Grouping commas are read and written back (1,234.5 + 10 = 1,244.5), a trailing unit is ignored
  // (12m + 3 = 15), and "5-" adds nothing, which leaves -5.
  const std::vector<C> cases = {
      {{"1,234.5", "10"}, "1,244.5"}, {{"12m", "3"}, "15"}, {{"-5", "5-"}, "-5"}};
  for (const C& c : cases) {
    TextFixture f;
    double y = 10;
    for (const std::string& t : c.texts) {
      const tagBPOINT p{10, y};
      f.doc.AppendTextAt(0, t.c_str(), 0, 0, &p);
      y += 20;
    }
    f.cmd(ID_AREA_CALCULATION);
    ASSERT_EQ(f.prompt(), 620);
    f.engine.State().dragMode = 27;
    // The texts stand at (10, 10) and (10, 30), so this rectangle takes in both positions.
    f.h.drag(-100, -100, 200, 200);
    ASSERT_EQ(f.step(), 2) << c.sum;
    EXPECT_EQ(f.prompt(), 621);
    ASSERT_TRUE(f.engine.State().pendingText.has_value());
    EXPECT_EQ(*f.engine.State().pendingText, c.sum);
    f.click(100, 100);
    const std::vector<LiveText> live = f.Live();
    // The summed texts stay in the drawing, so the placed sum is one more: two sources give three
    // live texts.
    ASSERT_EQ(live.size(), c.texts.size() + 1);
    EXPECT_EQ(live.back().text, c.sum);
    EXPECT_DOUBLE_EQ(live.back().x, 100);
    EXPECT_EQ(f.step(), 1);
  }
}

TEST(AreaCalculation, TheSumCanBeEditedAndAStepBackTakesThePlacedSumBack) {
  TextFixture f;
  f.opts.bAreaEdit = 1;
  for (const char* t : {"2", "3.5"}) {
    // The two texts are set apart at y = 10 and y = 30.
    const tagBPOINT p{10, t[0] == '2' ? 10.0 : 30.0};
    f.doc.AppendTextAt(0, t, 0, 0, &p);
  }
  f.oneLine = {[](CText1Dlg& d) {
    EXPECT_FALSE(d.bShowOptionalButtons);
    EXPECT_EQ(d.text, "5.5");
    d.text += " m2";
    return kTextIdOk;
  }};
  f.cmd(ID_AREA_CALCULATION);
  f.engine.State().dragMode = 27;
  f.h.drag(-100, -100, 200, 200);
  ASSERT_EQ(f.step(), 2);
  f.click(100, 100);
  ASSERT_EQ(f.Live().size(), 3u);
  EXPECT_EQ(f.Live().back().text, "5.5 m2");
  // The step back removes the placed sum alone: the two source texts remain, and the command is
  // still running, ready for a new pick.
  f.back();
  EXPECT_EQ(f.Live().size(), 2u);
  EXPECT_EQ(f.step(), 1);
  EXPECT_EQ(f.h.command(), ID_AREA_CALCULATION);
}

TEST(AreaCalculation, ATextPickedByItselfIsSummedAtOnce) {
  TextFixture f;
  const tagBPOINT p{50, 50};
  f.doc.AppendTextAt(0, "7.25", 0, 0, &p);
  f.cmd(ID_AREA_CALCULATION);
  f.click(51, 49);  // inside the frame, which hangs from its top-left origin
  // One click is enough to reach step 2 with a sum waiting; with a single text, the sum is its own
  // number.
  EXPECT_EQ(f.s.selection.lists.texts.CountLive(), 1);
  ASSERT_EQ(f.step(), 2);
  ASSERT_TRUE(f.engine.State().pendingText.has_value());
  EXPECT_EQ(*f.engine.State().pendingText, "7.25");
}

}  // namespace
}  // namespace tv::cmdtest
