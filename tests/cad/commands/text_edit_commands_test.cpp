// The text edit commands driven through the engine: one text edited in its
// dialog, a range replaced, the external editor's lines read back, the
// sequential edit and the swap, move and copy by their placements, join,
// size, attributes and alignment, each step one undo step that gives back
// the old records byte for byte.

#include "cad/annotation/text_edit_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cad/annotation/text_entry.h"
#include "cad/annotation/text_layout.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/model/dim_records.h"
#include "cad/model/record_ops.h"
#include "cad/session/draw_session.h"
#include "platform/cp932.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv::cmdtest {
namespace {

// ソ and 表 end in the byte of "\".
const std::string kSo = "\x83\x5c";
const std::string kHyo = "\x95\x5c";

// Common ground for the text command tests. A test queues one handler in edits for each dialog it
// expects; the hook takes them in order, and with an empty queue it answers cancel, so an
// unexpected dialog changes nothing. Options start from fixed values here, and a test overrides
// only those it is about, before or during the command.
struct TextFixture : CommandFixture {
  TextEditCommands& te = *s.textEditCommands;
  // Copied while the members are initialised, before the constructor body changes the options, so
  // the destructor can put back what was there before the test.
  OptionValues savedOptions = opts;
  std::deque<std::function<int(TextEditRequest&)>> edits;
  std::vector<TextEditRequest> editRequests;

  TextFixture() {
    doc.EnsureStandardTextFormats();
    Route(te);
    te.Hooks().runEditDialog = [this](TextEditRequest& r) -> int {
      // Stored as a copy before the handler runs, so editRequests shows what the command offered
      // and not what the handler made of it.
      editRequests.push_back(r);
      if (edits.empty()) return kTextEditCancel;
      // The handler is moved out and its slot removed before the call, so each one answers exactly
      // one dialog.
      auto f = std::move(edits.front());
      edits.pop_front();
      return f(r);
    };
    OptionValues& v = opts;
    v.nTextEditMode = 0;
    v.nTextMoveMethod = 0;
    v.nTextAttach = 0;
    v.nTextChangeMethod = 0;
    v.nTextAlign = 0;
    v.nTextAnchor = 0;
    v.textAngle = 0;
    v.textLineSpacing = 1.5;
    v.nTextFormat = 0;
  }
  ~TextFixture() { opts = savedOptions; }

  // A text at p with alignment code `origin`; its index.
  int Text(const std::string& s, double x, double y, int origin = 6, int format = 2,
           double spacing = -2) {
    tagFIGTEXT rec;
    FigInitText(&rec);
    rec.head.state = 1;
    // The alignment codes run in rows of three from the top: 0 is top-start, 2 top-end, 3
    // middle-start, 4 the centre and 6 bottom-start, the default here.
    TextAttrSetAlignCode(origin, &rec.attr);
    rec.attr.format = static_cast<std::uint8_t>(format);
    rec.attr.pos = {x, y};
    // A spacing of -2 means that none was given: a multi-line string then gets 1.0 and a single
    // line -1.0. A negative line spacing in a record marks single-line text, so string and spacing
    // have to agree.
    rec.attr.lineSpacing = spacing != -2 ? spacing : (TextIsMultiLine(s) ? 1.0 : -1.0);
    return doc.AppendText(s.c_str(), &rec);
  }
  // Reaches a record by index whether it is live or not, which lets a test check that a replaced
  // text has a negative state.
  const tagFIGTEXT& T(int i) { return doc.m_Texts.At(i); }
  std::vector<const tagFIGTEXT*> Live() {
    std::vector<const tagFIGTEXT*> v;
    for (int i = 0; i < doc.m_Texts.Count(); ++i)
      if (doc.m_Texts[i].head.state >= 0) v.push_back(&doc.m_Texts[i]);
    return v;
  }
  // Finds the first live text, by index, whose string equals s exactly; a null string counts as
  // empty. The edits replace records, so tests look up the result by its string and not by the old
  // index. Returns nullptr when there is none.
  const tagFIGTEXT* LiveWith(const std::string& s) {
    for (const tagFIGTEXT* t : Live())
      if (t->attr.text.value_or("") == s) return t;
    return nullptr;
  }
  // Corners 0 and 2 of the frame are opposite each other, so their midpoint is the centre at any
  // angle. A click there hits the text whatever its origin is.
  tagBPOINT Centre(int i) {
    tagBPOINT f[5];
    doc.GetTextFrame(&T(i), f);
    return {(f[0].x + f[2].x) / 2, (f[0].y + f[2].y) / 2};
  }
  void ClickText(int i) {
    const tagBPOINT c = Centre(i);
    click(c.x, c.y);
  }
  void AreaDrag(double x0, double y0, double x1, double y1) {
    // The mode has to be in place before the drag starts, since the drag itself passes on only its
    // two points.
    engine.State().dragMode = 27;
    h.drag(x0, y0, x1, y1);
  }
  // Every text record (live or not) as bytes of its fields.
  std::vector<std::string> Records() {
    // Dead records are skipped, but the index is part of each line. An undo that brought the same
    // text back at another index would therefore compare unequal.
    std::vector<std::string> v;
    for (int i = 0; i < doc.m_Texts.Count(); ++i) {
      const tagFIGTEXT& t = doc.m_Texts[i];
      if (t.head.state < 0) continue;
      std::ostringstream o;
      // 17 significant digits are enough to tell any two different doubles apart, so a restored
      // coordinate that is off in its last bit still shows.
      o.precision(17);
      o << i << '|' << int(t.head.layer) << '|' << int(t.head.color) << '|' << t.head.link << '|'
        << int(t.attr.format) << '|' << int(t.attr.hAlign) << '|' << int(t.attr.vAlign) << '|'
        << t.attr.pos.x << ',' << t.attr.pos.y << '|' << t.attr.angle << '|'
        << t.attr.text.value_or("<null>") << '|' << t.attr.lineSpacing << '|' << t.attr.width;
      v.push_back(o.str());
    }
    return v;
  }
};

// The tolerance is absolute, which suits drawing coordinates of the size used here.
bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

// ---- pure rules ---------------------------------------------------------------------------

TEST(TextReplaceByChar, MatchesWholeCharactersOnly) {
  // A match has to begin on the first byte of a character. In 表ソ the bytes 5C 83 do occur, but
  // they start on the trail byte of 表, so nothing is replaced. Matches do not overlap: in "aaa"
  // the search for "aa" takes the first two, goes on behind them and leaves "ba" with a count of
  // 1. An empty search string matches nothing.
  struct Case {
    std::string text, find, repl, want;
    int count;
  } cases[] = {
      {"A-1 A-1", "A-1", "B-2", "B-2 B-2", 2},
      {kSo + "\\", "\\", "/", kSo + "/", 1},  // the trail byte of ソ is no "\"
      {kHyo, "\\", "/", kHyo, 0},
      {kHyo + kSo, "\\" + kSo.substr(0, 1), "x", kHyo + kSo, 0},  // never from a trail byte
      {"aaa", "aa", "b", "ba", 1},
      {"abc", "", "x", "abc", 0},
      {kSo + kHyo, kHyo, "Z", kSo + "Z", 1},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that the cases with no match also prove that the count is written, as 0.
    int n = -1;
    EXPECT_EQ(TextReplaceByChar(c.text, c.find, c.repl, &n), c.want) << c.text;
    EXPECT_EQ(n, c.count) << c.text;
  }
}

TEST(TextEditRules, JoinAndLineSpacing) {
  // The last argument is the side: 0 puts the second string on a line after the first, 1 on a line
  // before it, and 2 and 3 do the same without a line break. The join placement uses the same
  // codes, with the target text as the first string.
  EXPECT_EQ(TextJoinStrings("T", "M", 0), "T\r\nM");
  EXPECT_EQ(TextJoinStrings("T", "M", 1), "M\r\nT");
  EXPECT_EQ(TextJoinStrings("T", "M", 2), "TM");
  EXPECT_EQ(TextJoinStrings("T", "M", 3), "MT");
  struct Case {
    double old;
    bool oldMulti;
    std::string text;
    double want;
  } cases[] = {
      {-1, false, "a\r\nb", 1.5},  // one line into two: the default spacing
      {2, true, "a", -1},  // two into one: single line
      {2, true, "a\r\nb", 2},  // stays multi-line: its own spacing
      {-1, false, "a", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextEditedLineSpacing(c.old, c.oldMulti, c.text, 1.5), c.want) << c.text;
  // A swap differs from an edit here: a single-line text that receives two lines gets spacing 0
  // and not the default. A text that had a spacing keeps it as long as the new string has several
  // lines, and a single line gives -1.
  EXPECT_EQ(TextSwappedLineSpacing(-1, "a\r\nb"), 0);
  EXPECT_EQ(TextSwappedLineSpacing(3, "a\r\nb"), 3);
  EXPECT_EQ(TextSwappedLineSpacing(3, "a"), -1);
}

TEST(TextEditRules, ReadingOrderTopsThenStarts) {
  const std::vector<int> idx = {0, 1, 2, 3};
  // Higher tops come first, so index 1 leads. Indices 2 and 0 differ by only 0.0005 in y and count
  // as one row, which is then ordered by x: 3 before 5. Index 3 at y 0 comes last.
  const std::vector<tagBPOINT> tops = {{5, 10}, {1, 20}, {3, 10.0005}, {0, 0}};
  EXPECT_EQ(TextReadingOrder(idx, tops), (std::vector<int>{1, 2, 0, 3}));
}

TEST(TextFindDlg, HistoryAndExactMatch) {
  CTextFindDlgData d;
  // The newest history entry, the first in the list, is offered as the search text.
  d.Init({"b", "a"}, true);
  EXPECT_EQ(d.text, "b");
  EXPECT_TRUE(d.exact);
  EXPECT_TRUE(d.Matches("b"));
  EXPECT_FALSE(d.Matches("abc"));
  d.text = "a";
  d.exact = false;
  bool setting = true;
  // OK writes the exact choice back to the caller's setting and moves the text to the front of the
  // history. "a" was already there, so the list becomes a, b and not a, b, a.
  d.OnOK(&setting);
  EXPECT_FALSE(setting);
  EXPECT_EQ(d.history, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(d.Matches("xax"));
  // The inexact search also goes by whole characters: the only 5C byte in ソ is its trail byte.
  d.text = "\\";
  EXPECT_FALSE(d.Matches(kSo));
}

// ---- 文字編集 ------------------------------------------------------------------------------

TEST(TextEdit, EditedLineCountSetsTheLineSpacing) {
  struct Case {
    std::string before, after;
    double spacingBefore, want;
  } cases[] = {
      {"one", "one\r\ntwo", -1, 1.5},
      {"one\r\ntwo", "one", 2.0, -1},
  };
  for (const Case& c : cases) {
    TextFixture f;
    const int i = f.Text(c.before, 50, 50, 6, 2, c.spacingBefore);
    // The handler plays the user: it changes the text in the request and returns OK, and the
    // command takes the new string from there.
    f.edits.push_back([&](TextEditRequest& r) -> int {
      r.text = c.after;
      return kTextEditOK;
    });
    f.cmd(ID_EDIT_TEXT);
    EXPECT_EQ(f.prompt(), 534);
    // Read after the command has started, so that only a refresh caused by the click can raise it.
    const int refreshes = f.h.host.refreshes;
    f.ClickText(i);
    // The view is drawn anew after the replacement.
    EXPECT_GT(f.h.host.refreshes, refreshes);
    ASSERT_EQ(f.editRequests.size(), 1u) << c.after;
    // The dialog is told about several lines by the record's line spacing: 2.0 gives true, -1
    // gives false.
    EXPECT_EQ(f.editRequests[0].multiLine, c.spacingBefore >= 0);
    const tagFIGTEXT* t = f.LiveWith(c.after);
    ASSERT_NE(t, nullptr) << c.after;
    EXPECT_EQ(t->attr.lineSpacing, c.want) << c.after;
    EXPECT_EQ(t->attr.pos.x, 50);
    // The old record must be dead once its replacement is in, otherwise both would be drawn at the
    // same place.
    EXPECT_EQ(f.Live().size(), 1u);
  }
}

// The program's entry dialogs: the one-line entry, its "複数行" choice
// going on to the multi-line entry, and "終了".
TEST(TextEdit, EntryDialogsOfTheProgram) {
  struct Case {
    const char* what;
    std::function<int(CText1Dlg&)> one;
    std::function<int(CTextnDlg&)> multi;
    std::string want;  // empty: the command ended, nothing changed
  } cases[] = {
      {"one line",
       [](CText1Dlg& d) {
         d.text = "edited";
         return kTextIdOk;
       },
       nullptr, "edited"},
      {"on to several lines", [](CText1Dlg& d) { return d.OnMultiLineButton(); },
       [](CTextnDlg& d) {
         // The multi-line entry starts with the text of the one-line entry, so appending to "old"
         // gives "old\r\nmore".
         d.text = d.text + "\r\nmore";
         return kTextIdOk;
       },
       "old\r\nmore"},
      {"finish", [](CText1Dlg& d) { return d.OnFinishButton(); }, nullptr, ""},
  };
  for (const Case& c : cases) {
    TextFixture f;
    // Without this hook the command goes on to the program's own entry dialogs, which are reached
    // through TextEntry().
    f.te.Hooks().runEditDialog = nullptr;
    // TextEntry() is shared beyond this fixture, so a copy is kept and put back as soon as the
    // click has been handled.
    TextEntryEnv saved = TextEntry();
    TextEntry().runText1 = c.one;
    TextEntry().runTextn = c.multi;
    const int i = f.Text("old", 50, 50);
    f.cmd(ID_EDIT_TEXT);
    f.ClickText(i);
    TextEntry() = saved;
    // The engine state may still hold a pending text from the entry dialogs; the test releases it
    // itself.
    TextFreePending(f.engine.State().pendingText);
    if (c.want.empty()) {
      EXPECT_NE(f.engine.nCommand, ID_EDIT_TEXT) << c.what;
      EXPECT_NE(f.LiveWith("old"), nullptr) << c.what;
    } else {
      EXPECT_NE(f.LiveWith(c.want), nullptr) << c.what;
      EXPECT_EQ(f.Live().size(), 1u) << c.what;
    }
  }
}

TEST(TextEdit, UndoGivesBackTheOldRecordByteForByte) {
  TextFixture f;
  // A double-byte string, the centre origin and format 3 all differ from the defaults, so an undo
  // that rebuilt the record from defaults would be noticed. The second text shows that its
  // neighbour is left alone.
  const int i = f.Text("ab" + kSo, 30, 40, 4, 3);
  f.Text("other", 200, 200);
  const auto before = f.Records();
  f.edits.push_back([](TextEditRequest& r) -> int {
    r.text = "changed";
    return kTextEditOK;
  });
  f.cmd(ID_EDIT_TEXT);
  f.ClickText(i);
  ASSERT_NE(f.LiveWith("changed"), nullptr);
  f.back();
  EXPECT_EQ(f.Records(), before);
}

TEST(TextEdit, EndInTheDialogEndsTheCommand) {
  TextFixture f;
  const int i = f.Text("a", 30, 40);
  // This answer differs from cancel: it also leaves the edit command, while the text stays as it
  // was.
  f.edits.push_back([](TextEditRequest&) -> int { return kTextEditEnd; });
  f.cmd(ID_EDIT_TEXT);
  f.ClickText(i);
  EXPECT_NE(f.engine.nCommand, ID_EDIT_TEXT);
  EXPECT_EQ(f.LiveWith("a")->attr.pos.x, 30);
}

TEST(TextEdit, RangeReplaceIsOneUndoStep) {
  TextFixture f;
  f.Text("XA-1Y", 10, 50);
  f.Text("A-1", 10, 80);
  f.Text("none", 10, 110);
  const auto before = f.Records();
  // The hook fills both strings through its references; returning true lets the replacement go
  // ahead.
  f.te.Hooks().runReplaceDialog = [](std::string& find, std::string& repl) {
    find = "A-1";
    repl = "B-2";
    return true;
  };
  f.cmd(ID_EDIT_TEXT);
  // Taken after the command has started, so the difference below counts just the area drag. Two
  // texts change, yet the counter rises by one, and so a single undo restores both.
  const int stepBefore = f.doc.UndoStepCounter();
  f.AreaDrag(0, 0, 100, 150);
  EXPECT_NE(f.LiveWith("XB-2Y"), nullptr);
  EXPECT_NE(f.LiveWith("B-2"), nullptr);
  EXPECT_NE(f.LiveWith("none"), nullptr);
  EXPECT_EQ(f.doc.UndoStepCounter(), stepBefore + 1);
  f.back();
  EXPECT_EQ(f.Records(), before);
}

TEST(TextEdit, ExternalEditorLinesReplaceDeleteAndAdd) {
  TextFixture f;
  f.opts.nTextEditMode = 1;
  // The y values decide the order in the file: 100 is read before 90.
  const int a = f.Text("first", 10, 100, 6, 2);
  const int b = f.Text("second", 10, 90, 6, 2);
  f.Text("multi\r\nline", 10, 60, 6, 2);
  std::string written;
  f.te.Hooks().hasTextEditor = [] { return true; };
  f.te.Hooks().runTextEditor = [&](const std::filesystem::path& p) {
    // Opened in binary so that the CR LF line ends are compared as they were written, with no
    // conversion on the way.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream o;
    o << in.rdbuf();
    written = o.str();
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << "first\r\nSECOND\r\nthird\r\n";
    return true;
  };
  f.cmd(ID_EDIT_TEXT);
  f.AreaDrag(0, 0, 100, 150);
  // The multi-line text is left out; the others go in reading order.
  EXPECT_EQ(written, "first\r\nsecond\r\n");
  EXPECT_EQ(f.T(a).head.state, 1);  // unchanged, kept
  EXPECT_LT(f.T(b).head.state, 0);
  const tagFIGTEXT* s2 = f.LiveWith("SECOND");
  ASSERT_NE(s2, nullptr);
  const tagFIGTEXT* s3 = f.LiveWith("third");
  ASSERT_NE(s3, nullptr);
  // One format height (format 2: 3 mm) below the last text.
  EXPECT_TRUE(Near(s3->attr.pos.y, 90 - 3));
  EXPECT_TRUE(Near(s3->attr.pos.x, 10));
  EXPECT_NE(f.LiveWith("multi\r\nline"), nullptr);
}

// ---- 順次編集 and 入れ替え ------------------------------------------------------------------

TEST(TextEdit, SequenceEditsInPickOrderAsOneStep) {
  TextFixture f;
  const int a = f.Text("a", 10, 10);
  const int b = f.Text("b", 60, 10);
  const auto before = f.Records();
  // The handlers are queued in the order of the picks below, b first and then a, so "B2" belongs
  // to the first dialog.
  for (const char* s : {"B2", "A2"})
    f.edits.push_back([s](TextEditRequest& r) -> int {
      r.text = s;
      return kTextEditOK;
    });
  f.cmd(ID_EDIT_TEXT_IN_SEQUENCE);
  f.ClickText(b);
  f.ClickText(a);
  // Ends the picking. Both edits belong to one undo step, so the single step back below has to
  // restore both texts.
  f.finish();
  ASSERT_EQ(f.editRequests.size(), 2u);
  EXPECT_EQ(f.editRequests[0].text, "b");
  EXPECT_NE(f.LiveWith("A2"), nullptr);
  EXPECT_NE(f.LiveWith("B2"), nullptr);
  f.back();
  EXPECT_EQ(f.Records(), before);
}

TEST(TextEdit, SwapExchangesStringsAndLineState) {
  TextFixture f;
  const int a = f.Text("single", 10, 10);
  const int b = f.Text("two\r\nlines", 80, 40, 6, 2, 2.5);
  const auto before = f.Records();
  // With mode 3 on the bar the edit command hands over to the swap command, as nCommand shows
  // next.
  f.opts.nTextEditMode = 3;
  f.cmd(ID_EDIT_TEXT);
  EXPECT_EQ(f.engine.nCommand, ID_SWAP_TEXTS);
  f.ClickText(a);
  f.ClickText(b);
  // The strings change places while the positions stay: na is the text at the first place, now
  // holding the second string.
  const tagFIGTEXT* na = f.LiveWith("two\r\nlines");
  const tagFIGTEXT* nb = f.LiveWith("single");
  ASSERT_NE(na, nullptr);
  ASSERT_NE(nb, nullptr);
  EXPECT_EQ(na->attr.pos.x, 10);
  // This is the swap rule for a single line that receives two: 0, neither the 2.5 of the other
  // text nor the default 1.5.
  EXPECT_EQ(na->attr.lineSpacing, 0);  // had none
  EXPECT_EQ(nb->attr.pos.x, 80);
  EXPECT_EQ(nb->attr.lineSpacing, -1);
  f.back();
  EXPECT_EQ(f.Records(), before);
}

// ---- 埋め込み文字 ---------------------------------------------------------------------------

TEST(TextEdit, EmbeddedTextsReplacedInOneStep) {
  TextFixture f;
  // A string that comes back unchanged has nothing to expand. Two of the three texts change, which
  // gives the return value 2 and one undo step.
  f.te.Hooks().expandEmbedded = [](const std::string& s) {
    return s == "%d" ? std::string("2024") : s;
  };
  f.Text("%d", 10, 10);
  f.Text("plain", 10, 40);
  f.Text("%d", 10, 70);
  const int stepBefore = f.doc.UndoStepCounter();
  EXPECT_EQ(f.te.ReplaceEmbeddedTexts(), 2);
  EXPECT_EQ(f.doc.UndoStepCounter(), stepBefore + 1);
  EXPECT_NE(f.LiveWith("plain"), nullptr);
  EXPECT_EQ(f.LiveWith("%d"), nullptr);
}

// ---- 文字移動 and 文字コピー ------------------------------------------------------------------

TEST(TextMove, FreeMoveTakesTheDefaultOriginAndIsUndone) {
  TextFixture f;
  const int a = f.Text("move me", 10, 10, 6);
  const auto before = f.Records();
  f.cmd(ID_MOVE_TEXT);
  f.ClickText(a);
  // The pick goes straight to the step in which the text hangs on the cursor, as method 0 needs no
  // target.
  EXPECT_EQ(f.step(), 10);
  EXPECT_EQ(f.prompt(), 609);
  // The preview box: the text's block, anchored bottom-start (its origin).
  const DragPreviewBox& box = f.s.drag.fields.box;
  EXPECT_GT(box.width, 0);
  // 3 is the height of format 2 for one line.
  EXPECT_EQ(box.height, 3);
  EXPECT_EQ(box.anchor, 0);
  // Origin 0 on the bar is top-start and the text was bottom-start, so the placed text takes the
  // bar's origin and not its own.
  f.opts.nTextAnchor = 0;
  f.click(100, 100);
  const tagFIGTEXT* t = f.LiveWith("move me");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->attr.pos.x, 100);
  EXPECT_EQ(t->attr.vAlign, TEXT_TOP);
  EXPECT_EQ(f.Live().size(), 1u);
  // Back at the first step, ready for the next text to be picked.
  EXPECT_EQ(f.step(), 1);
  f.back();
  EXPECT_EQ(f.Records(), before);
}

TEST(TextMove, FreeMoveKeepsTheTextsAngle) {
  TextFixture f;
  // Built by hand because the Text helper has no parameter for the angle.
  tagFIGTEXT rec;
  FigInitText(&rec);
  rec.head.state = 1;
  rec.attr.format = 2;
  rec.attr.angle = 30;
  rec.attr.pos = {50, 50};
  rec.attr.lineSpacing = -1;
  const int a = f.doc.AppendText("turned", &rec);
  f.opts.textAngle = 0;
  f.cmd(ID_MOVE_TEXT);
  f.ClickText(a);
  f.click(200, 100);
  const tagFIGTEXT* t = f.LiveWith("turned");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->attr.angle, 30);
  EXPECT_EQ(t->attr.pos.x, 200);
}

TEST(TextMove, CopyKeepsTheOriginalAndPlacesAgain) {
  TextFixture f;
  const int a = f.Text("copy", 10, 10);
  f.cmd(ID_COPY_TEXT);
  f.ClickText(a);
  f.click(100, 100);
  // After a copy has been placed the text stays held at step 12, so a second click sets another
  // one without a new pick: the original and two copies make three.
  f.click(150, 100);
  EXPECT_EQ(f.Live().size(), 3u);
  EXPECT_EQ(f.step(), 12);
}

TEST(TextMove, JoinBySide) {
  struct Case {
    int side;
    std::string want;
    // The fixture's default spacing is 1.5. Sides 0 and 1 turn two single lines into a multi-line
    // text, which takes that default; sides 2 and 3 stay on one line and keep -1.
    double spacing;
  } cases[] = {{0, "T\r\nM", 1.5}, {1, "M\r\nT", 1.5}, {2, "TM", -1}, {3, "MT", -1}};
  for (const Case& c : cases) {
    TextFixture f;
    f.opts.nTextMoveMethod = 3;
    f.opts.nTextAttach = c.side;
    const int m = f.Text("M", 10, 10);
    const int t = f.Text("T", 80, 80);
    f.cmd(ID_MOVE_TEXT);
    f.ClickText(m);
    // A join needs a second text, so the command waits for the target instead of a free point.
    EXPECT_EQ(f.step(), 2);
    f.ClickText(t);
    // Both old texts give way to one joined text, which stands where the target stood.
    ASSERT_EQ(f.Live().size(), 1u) << c.side;
    const tagFIGTEXT* j = f.Live()[0];
    EXPECT_EQ(j->attr.text.value_or(""), c.want);
    EXPECT_EQ(j->attr.pos.x, 80);
    EXPECT_EQ(j->attr.lineSpacing, c.spacing);
  }
}

TEST(TextMove, JoiningATextOntoItselfDoesNothing) {
  TextFixture f;
  f.opts.nTextMoveMethod = 3;
  f.opts.nTextAttach = 2;
  const int m = f.Text("M", 10, 10);
  const auto before = f.Records();
  const int stepBefore = f.doc.UndoStepCounter();
  f.cmd(ID_MOVE_TEXT);
  f.ClickText(m);
  // Picking the held text as its own target must neither double the string nor delete the text,
  // and it must not leave an empty undo step behind.
  f.ClickText(m);
  EXPECT_EQ(f.Records(), before);
  EXPECT_EQ(f.doc.UndoStepCounter(), stepBefore);
}

TEST(TextMove, AttachNextToAHorizontalTarget) {
  TextFixture f;
  f.opts.nTextMoveMethod = 1;
  f.opts.textLineSpacing = 1;
  for (int side = 0; side < 4; ++side) {
    // Each side gets a fresh document, since the text moved for one side would otherwise be in the
    // way of the next.
    TextFixture g;
    g.opts.nTextMoveMethod = 1;
    g.opts.nTextAttach = side;
    g.opts.textLineSpacing = 1;
    const int m = g.Text("M", 10, 10);
    const int t = g.Text("TARGET", 100, 100, 6, 2);  // bottom-start, height 3
    tagBPOINT tf[5];
    g.doc.GetTextFrame(&g.T(t), tf);
    g.cmd(ID_MOVE_TEXT);
    g.ClickText(m);
    g.ClickText(t);
    const tagFIGTEXT* n = g.LiveWith("M");
    ASSERT_NE(n, nullptr);
    tagBPOINT want{};
    int h = TEXT_LEFT;
    // The target's bottom is at y 100, both texts are 3 high and the spacing is 1. Side 0 stands
    // above at 100 + 3 + 1 = 104 and side 1 below at 100 - 1 - 3 = 96. Side 2 ends at the target's
    // bottom-start corner, hence the right alignment, and side 3 starts at its bottom-end corner.
    switch (side) {
      case 0:
        want = {100, 104};
        break;
      case 1:
        want = {100, 96};
        break;
      case 2:
        want = tf[0];
        h = TEXT_RIGHT;
        break;
      default:
        want = tf[1];
        break;
    }
    EXPECT_TRUE(Near(n->attr.pos.x, want.x)) << side << " " << n->attr.pos.x;
    EXPECT_TRUE(Near(n->attr.pos.y, want.y)) << side << " " << n->attr.pos.y;
    EXPECT_EQ(n->attr.hAlign, h) << side;
  }
}

// ---- 文字サイズ変更 and 文字属性変更 ---------------------------------------------------------

TEST(TextSize, FormatChangedForPickedTextsInOneStep) {
  TextFixture f;
  f.Text("a", 10, 10, 6, 1);
  // This text already has the format that is about to be set, so the area holds one that changes
  // and one that does not.
  f.Text("b", 10, 40, 6, 3);
  f.opts.nTextFormat = 3;
  const auto before = f.Records();
  f.cmd(ID_CHANGE_TEXT_SIZE);
  EXPECT_EQ(f.prompt(), 607);
  const int stepBefore = f.doc.UndoStepCounter();
  f.AreaDrag(0, 0, 100, 100);
  for (const tagFIGTEXT* t : f.Live()) EXPECT_EQ(t->attr.format, 3);
  EXPECT_EQ(f.doc.UndoStepCounter(), stepBefore + 1);
  f.back();
  EXPECT_EQ(f.Records(), before);
}

TEST(TextSize, LeaderKeepsItsLastVertexOnTheFrameEdge) {
  TextFixture f;
  tagFIGLEADER rec;
  f.doc.FillFigHeadLinked(&rec.head, 0);
  rec.head.state = 1;
  rec.hasText = 1;
  rec.text.format = 1;
  rec.text.text = "LEADER";
  rec.text.pos = {50, 50};
  TextAttrSetAlignCode(6, &rec.text);  // bottom-start
  rec.text.lineSpacing = -1;
  // The record is not in the document yet, so its width is worked out here before the frame is
  // taken from it.
  f.doc.TextRecomputeWidth(&rec.text, nullptr);
  tagBPOINT fr[5];
  TextGetFrame(&rec.text, fr, f.doc);
  // The last vertex on the bottom edge, the one before it below.
  const tagBPOINT last{(fr[0].x + fr[1].x) / 2 + 3, fr[0].y};
  // The last segment rises from 5 to the left of the end point, at y 30, to the bottom edge of the
  // text. The slant matters: it tells the old end point apart from the one found after the size
  // change.
  rec.vertices = {{10, 10}, {last.x - 5, 30}, last};
  rec.vertexCount = 3;
  const int i = f.doc.AppendLeader(nullptr, &rec, true);
  ASSERT_GE(i, 0);
  f.opts.nTextFormat = 6;
  f.cmd(ID_CHANGE_TEXT_SIZE);
  // The leader is put into the selection list directly and the command applied to it, with no need
  // to hit it by a click.
  f.s.selection.lists.leaders.Pick(i);
  f.te.ApplyToPicked(ID_CHANGE_TEXT_SIZE);
  const tagFIGLEADER* n = nullptr;
  // The size change replaces the record, so the live leader is looked up again and not read
  // through the old index.
  for (int k = 0; k < f.doc.m_Leaders.Count(); ++k)
    if (f.doc.m_Leaders[k].head.state >= 0) n = &f.doc.m_Leaders[k];
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->text.format, 6);
  tagBPOINT nf[5];
  TextGetFrame(&n->text, nf, f.doc);
  const tagBPOINT v = n->vertices[2];
  // On the new bottom edge, straight below... the vertex before it.
  const tagBLINE edge{nf[0], nf[1]};
  EXPECT_LT(GeoDistanceToLine(&v, &edge), 1e-9);
  // The edge is horizontal and the vertex before is at last.x - 5, so the end lands at that x and
  // not at the old one.
  EXPECT_TRUE(Near(v.x, last.x - 5));
}

TEST(TextAttributes, OriginChangeKeepsTheTextInPlace) {
  TextFixture f;
  const int a = f.Text("origin", 20, 20, 6);
  tagBPOINT before[5];
  f.doc.GetTextFrame(&f.T(a), before);
  f.opts.nTextChangeMethod = 0;
  // Origin 4 is the centre both ways. For the frame to stay where it is, the anchor position has
  // to move from the bottom-start corner to the middle.
  f.opts.nTextAnchor = 4;
  f.cmd(ID_CHANGE_TEXT_ATTRIBUTES);
  f.ClickText(a);
  const tagFIGTEXT* t = f.LiveWith("origin");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->attr.hAlign, TEXT_CENTER);
  EXPECT_EQ(t->attr.vAlign, TEXT_MIDDLE);
  tagBPOINT after[5];
  f.doc.GetTextFrame(t, after);
  // The four corners are compared and not the position, because the position is the very thing
  // that has to change.
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(Near(after[k].x, before[k].x));
    EXPECT_TRUE(Near(after[k].y, before[k].y));
  }
}

// ---- 文字揃え ------------------------------------------------------------------------------

TEST(TextAlign, StartModeLinesUpStartEdgesWithStartAlignment) {
  TextFixture f;
  f.opts.nTextAlign = 1;
  // Three different origins at three different x values, so that neither matching positions nor
  // matching alignments could pass by chance.
  f.Text("left", 30, 10, 6);  // bottom-start
  f.Text("centre", 50, 30, 4);  // centre
  f.Text("end", 70, 50, 2);  // top-end
  const int ref = f.Text("reference", 10, 100, 6);
  f.cmd(ID_ALIGN_TEXTS);
  EXPECT_EQ(f.prompt(), 618);
  // The area ends at y 60 and leaves out the reference text at y 100, which is picked on its own
  // afterwards.
  f.AreaDrag(0, 0, 100, 60);
  f.finish();
  EXPECT_EQ(f.step(), 2);
  EXPECT_EQ(f.prompt(), 619);
  f.ClickText(ref);
  int n = 0;
  for (const tagFIGTEXT* t : f.Live()) {
    if (t->attr.text.value_or("") == "reference") continue;
    ++n;
    EXPECT_EQ(t->attr.hAlign, TEXT_LEFT) << t->attr.text.view();
    tagBPOINT fr[5];
    f.doc.GetTextFrame(t, fr);
    // Compares the start edge of the frame with the reference's x of 10. Moving only the anchors
    // of the centred and end-aligned texts to 10 would not pass.
    EXPECT_TRUE(Near(fr[0].x, 10)) << t->attr.text.view() << " " << fr[0].x;
  }
  // Makes sure that the loop has seen all three texts; with none found it would have checked
  // nothing.
  EXPECT_EQ(n, 3);
  EXPECT_EQ(f.step(), 1);
}

}  // namespace
}  // namespace tv::cmdtest

namespace tv::cmdtest {
namespace {

// A placement chosen on the bar while a text is held takes effect at once.
TEST(TextMove, PlacementChangeWhileATextIsHeld) {
  // Modes 1 and 3 both wait for a target text and share step 2 and prompt 610; mode 2 waits for a
  // line, and mode 0 goes back to free placement.
  struct Case {
    int mode, step, prompt;
  } cases[] = {{1, 2, 610}, {2, 3, 611}, {3, 2, 610}, {0, 10, 609}};
  for (const Case& c : cases) {
    TextFixture f;
    const int a = f.Text("held", 10, 10);
    f.cmd(ID_MOVE_TEXT);
    f.ClickText(a);
    EXPECT_EQ(f.step(), 10);
    f.opts.nTextMoveMethod = c.mode;
    // Changing the option alone does nothing to the running command; this call makes it choose its
    // step anew while the text stays held.
    f.te.RefreshMoveCopyText();
    EXPECT_EQ(f.step(), c.step) << c.mode;
    EXPECT_EQ(f.prompt(), c.prompt) << c.mode;
  }
}

// The find dialog goes through its hook with the program's history.
TEST(TextFindDlg, RunThroughTheHookKeepsHistoryAndSetting) {
  // A reference to the shared hook, so assigning to run replaces it for the whole program. The
  // copy taken next is put back at the end of the test.
  auto& run = TextFindRunDialog();
  const auto saved = run;
  TextFindSettings find;  // the program's find settings
  find.history = {"old"};
  find.exact = false;
  // Here the dialog is accepted: it was given the newest history entry, and its new text and exact
  // choice must reach both the caller's data and the settings.
  run = [](CTextFindDlgData& d) {
    EXPECT_EQ(d.text, "old");
    d.text = "new";
    d.exact = true;
    return 1;
  };
  CTextFindDlgData out;
  EXPECT_TRUE(RunTextFindDialog(find, &out));
  EXPECT_EQ(out.text, "new");
  EXPECT_TRUE(find.exact);
  EXPECT_EQ(find.history, (std::vector<std::string>{"new", "old"}));
  // Any result that stands for closing without OK has to give false; 2 is used for it here.
  run = [](CTextFindDlgData&) { return 2; };
  EXPECT_FALSE(RunTextFindDialog(find, &out));
  run = saved;
}

}  // namespace
}  // namespace tv::cmdtest

namespace tv::cmdtest {
namespace {

// Laid on a line: the foot of the cursor on the line, moved the default
// line spacing away from the line toward the text's side, at the line's
// angle folded into -90..90.
TEST(TextMove, LaidOnALineStandsBesideItAtTheLineSpacing) {
  // The cursor (50, 2) has its foot at (50, 0), and the spacing is 1. Origin 6 puts the bottom of
  // the text 1 above the line, origin 0 puts its top 1 below, and origin 3 lies on the line
  // itself. The line drawn from right to left runs at 180 degrees, which folds to 0, so its text
  // is not upside down.
  struct Case {
    tagBLINE line;
    tagBPOINT click;
    int origin;
    tagBPOINT want;
    double angle;
  } cases[] = {
      {{{0, 0}, {100, 0}}, {50, 2}, 6, {50, 1}, 0},  // bottom-start: above the line
      {{{0, 0}, {100, 0}}, {50, 2}, 0, {50, -1}, 0},  // top-start: below it
      {{{100, 0}, {0, 0}}, {50, 2}, 6, {50, 1}, 0},  // drawn right to left: folded
      {{{0, 0}, {100, 0}}, {50, 2}, 3, {50, 0}, 0},  // the middle line: on the line
  };
  for (const Case& c : cases) {
    TextFixture f;
    f.opts.nTextMoveMethod = 2;
    f.opts.textLineSpacing = 1;
    // Far from the line, so the click that picks the text cannot hit the line, nor the click on
    // the line the text.
    const int a = f.Text("on line", 150, 150);
    f.Line(c.line.p1.x, c.line.p1.y, c.line.p2.x, c.line.p2.y);
    f.cmd(ID_MOVE_TEXT);
    f.ClickText(a);
    EXPECT_EQ(f.step(), 3);
    EXPECT_EQ(f.prompt(), 611);
    // The origin is set while the text is already held; it still has to count for the click that
    // follows.
    f.opts.nTextAnchor = c.origin;
    f.click(c.click.x, c.click.y);
    const tagFIGTEXT* t = f.LiveWith("on line");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(Near(t->attr.pos.x, c.want.x)) << c.origin << " " << t->attr.pos.x;
    EXPECT_TRUE(Near(t->attr.pos.y, c.want.y)) << c.origin << " " << t->attr.pos.y;
    EXPECT_LT(std::fabs(t->attr.angle - c.angle), 1e-6) << c.origin << " " << t->attr.angle;
    // Turns the two alignments back into a code, so the placed text must carry the bar's origin as
    // well as the right position.
    EXPECT_EQ(TextAlignToOrigin(t->attr.hAlign, t->attr.vAlign), c.origin);
  }
}

// Next to a vertical-writing target: sides 0 and 1 beside its top-start
// and bottom-start corners, sides 2 and 3 a format height and the line
// spacing along the writing.
TEST(TextPlaceNextTo, VerticalTarget) {
  tagTEXTATTR t;
  t.pos = {10, 10};
  t.angle = 0;
  t.lineSpacing = 2;
  t.hAlign = TEXT_CENTER;
  t.vAlign = TEXT_TOP;
  // The frame runs from (0, 0) to (4, 20), with the first corner repeated at the end to close it.
  const tagBPOINT f[5] = {{0, 0}, {4, 0}, {4, 20}, {0, 20}, {0, 0}};
  // Sides 0 and 1 lie 2 beyond the ends of the frame: y 20 becomes 22 and y 0 becomes -2. Sides 2
  // and 3 keep the target's own alignment and shift its x of 10 by height 3 plus spacing 1, to 6
  // and 14.
  struct Case {
    int side;
    tagBPOINT pos;
    int h, v;
  } cases[] = {
      {0, {0, 22}, TEXT_LEFT, TEXT_BOTTOM},
      {1, {0, -2}, TEXT_LEFT, TEXT_TOP},
      {2, {6, 10}, TEXT_CENTER, TEXT_TOP},
      {3, {14, 10}, TEXT_CENTER, TEXT_TOP},
  };
  for (const Case& c : cases) {
    const TextPlacement p = TextPlaceNextTo(t, f, 3, true, 1, c.side);
    EXPECT_TRUE(Near(p.pos.x, c.pos.x)) << c.side << " " << p.pos.x;
    EXPECT_TRUE(Near(p.pos.y, c.pos.y)) << c.side << " " << p.pos.y;
    EXPECT_EQ(p.hAlign, c.h) << c.side;
    EXPECT_EQ(p.vAlign, c.v) << c.side;
  }
}

// 指定文字を移動 inside another command moves the text that command holds,
// then the command takes over again.
TEST(TextMove, NestedMoveResumesTheInterruptedCommand) {
  TextFixture f;
  const int a = f.Text("held", 10, 10);
  f.cmd(ID_CHANGE_TEXT_SIZE);
  // Stands for a text picked in the size command, which is what the nested move looks for.
  f.s.selection.lists.texts.Pick(a);
  f.cmd(ID_MOVE_TEXT_NESTED);
  EXPECT_EQ(f.engine.nCommand, ID_MOVE_TEXT_NESTED);
  // The nested move takes the picked text at once, so it starts with the text held and needs no
  // pick of its own.
  EXPECT_EQ(f.step(), 10);
  f.click(120, 80);
  const tagFIGTEXT* t = f.LiveWith("held");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->attr.pos.x, 120);
  // One placement ends the nested move, and the interrupted command is current again without being
  // sent anew.
  EXPECT_EQ(f.engine.nCommand, ID_CHANGE_TEXT_SIZE);
}

// The attribute modes: angle, line spacing (multi-line texts only) and the
// angle of vertical writing (texts of angle 0 in a vertical format).
TEST(TextAttributes, ModesChangeOnlyWhatTheyName) {
  // The last field tells whether an undo step is expected. Mode 1 on a text that is already at 45
  // changes nothing and so makes no step. Mode 3 turns a text to -90 only if its format is
  // vertical and its angle is 0; at 10 degrees it is left alone.
  struct Case {
    int mode;
    std::string text;
    double angle, spacing;
    bool verticalFormat;
    double wantAngle, wantSpacing;
    bool changed;
  } cases[] = {
      {1, "a", 0, -1, false, 45, -1, true},     {1, "a", 45, -1, false, 45, -1, false},
      {2, "a\r\nb", 0, 3, false, 0, 1.5, true}, {2, "a", 0, -1, false, 0, -1, false},
      {3, "a", 0, -1, true, -90, -1, true},     {3, "a", 0, -1, false, 0, -1, false},
      {3, "a", 10, -1, true, 10, -1, false},
  };
  for (const Case& c : cases) {
    TextFixture f;
    // Format 2, the one the text uses, is made vertical before the text is added.
    if (c.verticalFormat) f.doc.GetTextFormatAt(2)->direction = 3;
    tagFIGTEXT rec;
    FigInitText(&rec);
    rec.head.state = 1;
    rec.attr.format = 2;
    rec.attr.angle = c.angle;
    rec.attr.pos = {50, 50};
    rec.attr.lineSpacing = c.spacing;
    const int a = f.doc.AppendText(c.text.c_str(), &rec);
    f.opts.nTextChangeMethod = c.mode;
    f.opts.textAngle = 45;
    f.opts.textLineSpacing = 1.5;
    const int stepBefore = f.doc.UndoStepCounter();
    f.cmd(ID_CHANGE_TEXT_ATTRIBUTES);
    f.s.selection.lists.texts.Pick(a);
    f.te.ApplyToPicked(ID_CHANGE_TEXT_ATTRIBUTES);
    const tagFIGTEXT* t = f.LiveWith(c.text);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->attr.angle, c.wantAngle) << c.mode << " " << c.angle;
    EXPECT_EQ(t->attr.lineSpacing, c.wantSpacing) << c.mode;
    // An attribute change that finds nothing to do must leave the counter as it is, or the user
    // would have to undo an empty step.
    EXPECT_EQ(f.doc.UndoStepCounter(), stepBefore + (c.changed ? 1 : 0)) << c.mode;
  }
}

// An editor that leaves a file over 4 MB: nothing is read back, a message
// says why, and the file is gone.
TEST(TextEdit, ExternalEditorFileTooLargeChangesNothing) {
  TextFixture f;
  f.opts.nTextEditMode = 1;
  const int a = f.Text("first", 10, 100);
  const auto before = f.Records();
  std::filesystem::path seen;
  f.te.Hooks().hasTextEditor = [] { return true; };
  f.te.Hooks().runTextEditor = [&](const std::filesystem::path& p) {
    // Keeps the path the command chose, so the test can check afterwards that the file was removed
    // even though it was refused.
    seen = p;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    // 5 MB, clearly over the limit of 4 MB.
    out << std::string(5 * 1024 * 1024, 'x');
    return true;
  };
  TextEntryEnv saved = TextEntry();
  std::vector<std::string> messages;
  // Messages go through the shared entry environment; they are collected here instead of being
  // shown, and the environment is put back right after the command.
  TextEntry().message = [&](const std::string& m) { messages.push_back(m); };
  f.cmd(ID_EDIT_TEXT);
  f.ClickText(a);
  TextEntry() = saved;
  EXPECT_EQ(f.Records(), before);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_FALSE(seen.empty());
  EXPECT_FALSE(std::filesystem::exists(seen));
}

// ---- read-back encoding and the move strip's direction and angle ------------------------

TEST(TextEdit, EditorLinesInAnotherEncodingChangeNothing) {
  struct Case {
    const char* what;
    std::string written;
  };
  // In both files one line is plain ASCII and equals a text in the drawing. The other line is
  // enough to refuse the whole file, so there is no partial change.
  const Case cases[] = {
      {"UTF-8", "first\r\n\xE3\x81\x82\xE3\x81\x84\r\n"},
      {"EUC", "\xA4\xA2\xA4\xA4\r\nsecond\r\n"},
  };
  for (const Case& c : cases) {
    TextFixture f;
    f.opts.nTextEditMode = 1;
    f.Text("first", 10, 100, 6, 2);
    f.Text("second", 10, 90, 6, 2);
    const auto before = f.Records();
    std::vector<std::string> messages;
    const TextEntryEnv saved = TextEntry();
    TextEntry().message = [&](const std::string& m) { messages.push_back(m); };
    f.te.Hooks().hasTextEditor = [] { return true; };
    f.te.Hooks().runTextEditor = [&](const std::filesystem::path& p) {
      std::ofstream out(p, std::ios::binary | std::ios::trunc);
      out << c.written;
      return true;
    };
    f.cmd(ID_EDIT_TEXT);
    f.AreaDrag(0, 0, 100, 150);
    TextEntry() = saved;
    EXPECT_EQ(f.Records(), before) << c.what;
    ASSERT_EQ(messages.size(), 1u) << c.what;
    // The message is built in the program's CP932, while the literal here is UTF-8, so it is
    // converted before the comparison.
    EXPECT_EQ(messages[0], cw::Utf8ToCp932("Shift JIS以外のテキストファイルです。 ")) << c.what;
  }
}

TEST(TextMove, DirectionTakesThePointAlongItFromTheOldAnchor) {
  // Direction 0 leaves the point free. With 90 the point goes to the nearer of the horizontal and
  // the vertical through (50, 50): (200, 60) drops to y 50, and (60, 200) goes to x 50. With 45
  // the offset (150, 130) has its foot at (140, 140), which gives (190, 190).
  struct Case {
    double direction;  // the strip's text direction ("水平垂直" sets 90)
    tagBPOINT click;
    tagBPOINT want;
  };
  // The point goes to its foot on the direction through the old anchor.
  const Case cases[] = {
      {0, {200, 60}, {200, 60}},
      {90, {200, 60}, {200, 50}},
      {90, {60, 200}, {50, 200}},
      {45, {200, 180}, {190, 190}},
  };
  for (const Case& c : cases) {
    TextFixture f;
    // Made with origin 0, the same as the bar's, so its position and the anchor of the placed text
    // refer to the same corner.
    const int a = f.Text("step", 50, 50, 0);
    f.cmd(ID_MOVE_TEXT);
    f.engine.State().dragConstraints.textDirection = c.direction;
    f.ClickText(a);
    f.click(c.click.x, c.click.y);
    const tagFIGTEXT* t = f.LiveWith("step");
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->attr.pos.x, c.want.x, 1e-6) << c.direction << " " << c.click.x;
    EXPECT_NEAR(t->attr.pos.y, c.want.y, 1e-6) << c.direction << " " << c.click.x;
  }
}

TEST(TextMove, AngleCheckPlacesAtTheBarsAngleThroughTheAxis) {
  // With the check off the text keeps its 30 degrees. With it on, the bar's angle is added to the
  // axis angle: 45 + 10 = 55. The last case shows that a bar angle of 0 is applied as well and
  // does not mean that the old angle is kept.
  struct Case {
    int flag;  // "角度(6)"
    double barAngle;
    double axis;  // the drawing's axis angle
    double want;
  };
  const Case cases[] = {
      {0, 45, 0, 30},  // the text keeps its own angle
      {1, 45, 0, 45},
      {1, 45, 10, 55},
      {1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TextFixture f;
    tagFIGTEXT rec;
    FigInitText(&rec);
    rec.head.state = 1;
    rec.attr.format = 2;
    rec.attr.angle = 30;
    rec.attr.pos = {50, 50};
    rec.attr.lineSpacing = -1;
    const int a = f.doc.AppendText("turned", &rec);
    // The axis is turned after the text has been added, and the first case shows a text's own
    // angle kept through a move.
    f.doc.Angles().ApplyStoredAxisAngle(f.doc, c.axis);
    f.opts.bTextMoveAngle = c.flag;
    f.opts.textAngle = c.barAngle;
    f.cmd(ID_MOVE_TEXT);
    f.ClickText(a);
    f.click(200, 100);
    const tagFIGTEXT* t = f.LiveWith("turned");
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->attr.angle, c.want, 1e-9) << c.flag << " " << c.barAngle << " " << c.axis;
  }
}

}  // namespace
}  // namespace tv::cmdtest
