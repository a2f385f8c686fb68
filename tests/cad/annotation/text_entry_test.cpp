/*
 * Runs the text entry dialogs without windows. TextEntry() holds replaceable hooks for messages,
 * beeps, history and the dialogs themselves; a test's hook plays the user by changing the dialog's
 * fields and returning a result, and DoModal acts on that result. OK carries the typed text into
 * the pending text and the history, while Cancel does not. The fixture swaps in an empty
 * environment before a test and puts the saved one back afterwards, since the hooks are shared by
 * the whole process. Other tests call the button handlers directly and check word lists, files,
 * the input method and the preview.
 */
#include "cad/annotation/text_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/annotation/text_code_dlgs.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"
#include "platform/temp_dir.h"

namespace tv {
namespace {

// The dialogs work on CP932 bytes while this source is UTF-8, so Japanese literals must be
// converted before they are compared.
std::string Sj(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// Resets the process-wide entry state around each test and records the
// messages, beeps and history additions.
class TextEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the next line replaces it; both TearDown and Defaults depend on this copy.
    saved_ = TextEntry();
    TextEntry() = TextEntryEnv{};
    TextEntry().message = [this](const std::string& m) { messages.push_back(m); };
    TextEntry().beep = [this] { ++beeps; };
    TextEntry().history = [this] { return history; };
    // Newest first, and duplicates are kept. Tests can thus read the order of the additions from
    // the list.
    TextEntry().addHistory = [this](const std::string& s) { history.insert(history.begin(), s); };
    // Without this a dialog could load a word list that the test never set up. Tests of the list
    // switch it on themselves.
    settings_.bShowWordList = 0;
    TextFreePending(pending_);
    ASSERT_TRUE(dir.Create("text-entry-test"));
  }
  void TearDown() override {
    // The hooks capture this fixture, so they must be gone before it is destroyed.
    TextEntry() = saved_;
    TextFreePending(pending_);
  }
  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    const auto p = dir.Path() / name;
    // Binary mode keeps CR and LF exactly as given, which the line-ending tests depend on. The
    // temporary stream closes at the end of the statement, so the file can be read at once.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The environment as the program starts with it.
  const TextEntryEnv& Defaults() const { return saved_; }

  cw::TempDir dir;
  PendingText pending_;  // the pending text of the drawing the dialogs fill
  TextEntrySettings settings_;  // the program's text entry settings the dialogs follow
  std::vector<std::string> messages;
  std::vector<std::string> history;
  int beeps = 0;

 private:
  TextEntryEnv saved_;
};

TEST_F(TextEntryTest, FormulaAppendsTheResultWithTheTextsDecimals) {
  struct C {
    const char* typed;
    const char* expected;  // nullptr: a syntax error
  };
  const C cases[] = {
      {"1.25+2.5", "1.25+2.5=3.75"},
      {"10/3", "10/3=3"},
      {"2/3", "2/3=1"},
      {"0.5*3", "0.5*3=1.5"},
      {"1.005*1", "1.005*1=1.005"},
      {"0.1-0.1", "0.1-0.1=0.0"},
      {"(1+", nullptr},
      {"1+*2", nullptr},
  };
  // The result is rounded to the decimals found in the typed text. 10/3 has none and gives 3, 2/3
  // rounds up to 1, and 0.1-0.1 keeps one decimal and gives 0.0.
  for (const C& c : cases) {
    // A good formula first, so that an evaluator's stale result cannot
    // slip into a failing one.
    CText1Dlg warm(pending_, nullptr, &settings_);
    warm.text = "7*6";
    ASSERT_TRUE(warm.OnCalc());
    CText1Dlg dlg(pending_, nullptr, &settings_);
    dlg.text = c.typed;
    // The counter runs on through the cases, so each one compares with its own starting value.
    const int beepsBefore = beeps;
    const bool ok = dlg.OnCalc();
    if (c.expected) {
      EXPECT_TRUE(ok) << c.typed;
      EXPECT_EQ(dlg.text, c.expected) << c.typed;
      EXPECT_EQ(beeps, beepsBefore) << c.typed;
    } else {
      EXPECT_FALSE(ok) << c.typed;
      // A syntax error costs one beep and leaves the typed text as it was, ready to be corrected.
      EXPECT_EQ(dlg.text, c.typed) << c.typed;
      EXPECT_EQ(beeps, beepsBefore + 1) << c.typed;
    }
  }
}

TEST_F(TextEntryTest, FormulaIsDisabledForAnEmptyText) {
  CText1Dlg dlg(pending_, nullptr, &settings_);
  EXPECT_FALSE(dlg.IsCalcEnabled());
  EXPECT_FALSE(dlg.OnCalc());
  EXPECT_EQ(dlg.text, "");
}

TEST_F(TextEntryTest, WordListStopsAtTheFirstLineThatIsNotShiftJis) {
  // "漢字" in CP932, an empty line, a tab, then UTF-8 bytes and a line after them.
  const std::string bytes =
      Sj("漢字") + "\r\n\r\nb\tc\n" + "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n" + "after\n";
  settings_.wordFile = Write("words.txt", bytes).string();
  // File name and switch must both be set before OnInitDialog, which is where the list is loaded.
  settings_.bShowWordList = 1;
  CText1Dlg dlg(pending_, nullptr, &settings_);
  dlg.OnInitDialog();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], Sj("Shift JIS以外のテキストファイルです。 "));
  // The empty line is skipped and the tab becomes a space. Words read before the bad line stay in
  // the list, but "after" is not reached.
  EXPECT_EQ(dlg.words, (std::vector<std::string>{Sj("漢字"), "b c"}));
  EXPECT_EQ(dlg.WordCountLabel(), Sj("2 行"));
}

TEST_F(TextEntryTest, WordRegistrationKeepsByteOrderAndRefusesDuplicates) {
  struct C {
    int sort;
    std::vector<std::string> expected;
  };
  // As a signed char this byte would be negative and sort before the ASCII words, so the expected
  // order requires comparing unsigned bytes.
  const std::string kanji = Sj("漢");  // lead byte 0x8A: after every ASCII word
  const C cases[] = {
      {1, {"apple", "banana", "cherry", kanji}},
      {0, {"banana", kanji, "apple", "cherry"}},
  };
  for (const C& c : cases) {
    settings_.bWordSort = c.sort;
    settings_.bShowWordList = 1;
    // Written anew for each case because OnOK below overwrites it.
    settings_.wordFile = Write("w.txt", "banana\n" + kanji + "\n").string();
    CText1Dlg dlg(pending_, nullptr, &settings_);
    dlg.OnInitDialog();
    // "banana" is already in the file and "apple" comes twice, so only two of the four additions
    // may take effect. Unsorted, those two go to the end of the list.
    for (const char* w : {"apple", "cherry", "banana", "apple"}) {
      dlg.text = w;
      dlg.OnWordAdd();
    }
    EXPECT_EQ(dlg.words, c.expected) << c.sort;
    dlg.text = "banana";
    // The button is off for a word already listed, matching the refusal in OnWordAdd.
    EXPECT_FALSE(dlg.IsWordAddEnabled());
    // OK writes the changed list back, one entry per line.
    dlg.OnOK();
    std::string file;
    for (const auto& w : c.expected) file += w + "\n";
    EXPECT_EQ(Read(settings_.wordFile), file) << c.sort;
  }
}

TEST_F(TextEntryTest, WordDeleteNeedsASelectionAndRightClickAppends) {
  settings_.bShowWordList = 1;
  settings_.wordFile = Write("w.txt", "one\ntwo\n").string();
  CText1Dlg dlg(pending_, nullptr, &settings_);
  dlg.OnInitDialog();
  EXPECT_FALSE(dlg.IsWordDeleteEnabled());
  dlg.OnWordClick(1);
  EXPECT_EQ(dlg.text, "two");
  EXPECT_TRUE(dlg.IsWordDeleteEnabled());
  dlg.OnWordRightClick(0);
  // The right click puts the word behind the present text and also moves the selection to it.
  EXPECT_EQ(dlg.text, "twoone");
  dlg.OnWordDelete();
  // "one" is removed, not the "two" clicked earlier, because the right click selected entry 0.
  EXPECT_EQ(dlg.words, std::vector<std::string>{"two"});
  EXPECT_TRUE(dlg.bWordsChanged);
}

// The word-list file and check box a dialog changes are those of the
// settings it was handed: the next dialog on them follows, a dialog on
// other settings does not, and the application hears of the change.
TEST_F(TextEntryTest, WordListChangesGoToTheHandedSettings) {
  const std::string first = Write("first.txt", "one\n").string();
  const std::string second = Write("second.txt", "two\nthree\n").string();
  settings_.bShowWordList = 1;
  settings_.wordFile = first;
  // A copy taken before the dialog runs, so it still names the first file when the other settings
  // change.
  TextEntrySettings other = settings_;
  std::vector<std::string> noted;
  TextEntry().wordSettingsChanged = [&](const TextEntrySettings& t) { noted.push_back(t.wordFile); };
  {
    CText1Dlg dlg(pending_, nullptr, &settings_);
    dlg.OnInitDialog();
    // Loads the new list at once and stores its path in the settings.
    dlg.OpenWordFile(second);
    EXPECT_EQ(dlg.words, (std::vector<std::string>{"two", "three"}));
    dlg.OnWordListCheck(false);
  }
  EXPECT_EQ(settings_.wordFile, second);
  EXPECT_EQ(settings_.bShowWordList, 0);
  // One note for the new file and one for the check box; the second carries the same path because
  // only the switch changed.
  EXPECT_EQ(noted, (std::vector<std::string>{second, second}));
  CText1Dlg next(pending_, nullptr, &settings_);
  next.OnInitDialog();
  EXPECT_FALSE(next.bWordListEnabled);
  // With the list switched off its file is not loaded, although the settings still name it.
  EXPECT_TRUE(next.words.empty());
  CText1Dlg apart(pending_, nullptr, &other);
  apart.OnInitDialog();
  EXPECT_TRUE(apart.bWordListEnabled);
  EXPECT_EQ(apart.words, std::vector<std::string>{"one"});
}

TEST_F(TextEntryTest, OkStoresTheTextAndAddsItToTheHistory) {
  struct C {
    const char* pending;  // before the dialog, nullptr none
    const char* typed;
    bool expectPending;
  };
  // OK on an empty text clears what was pending and adds nothing to the history.
  const C cases[] = {{nullptr, "abc", true}, {"old", "", false}, {nullptr, "", false}};
  for (const C& c : cases) {
    history.clear();
    if (c.pending) TextSetPending(pending_, c.pending);
    else TextFreePending(pending_);
    std::string shown;
    // Stands in for the window: it notes the text the dialog opened with, types the new one and
    // presses OK.
    TextEntry().runText1 = [&](CText1Dlg& d) {
      shown = d.text;
      d.text = c.typed;
      return kTextIdOk;
    };
    CText1Dlg dlg(pending_, nullptr, &settings_);
    EXPECT_EQ(dlg.DoModal(), kTextIdOk);
    EXPECT_EQ(shown, c.pending ? c.pending : "");
    EXPECT_EQ(pending_.has_value(), c.expectPending) << c.typed;
    if (c.expectPending) {
      EXPECT_EQ(*pending_, c.typed);
      EXPECT_EQ(history, std::vector<std::string>{c.typed});
    } else {
      EXPECT_TRUE(history.empty());
    }
  }
}

TEST_F(TextEntryTest, EndingButtonsSetTheirFlags) {
  struct C {
    // A pointer to the button's handler, so one loop can press each of the four buttons.
    int (CText1Dlg::*button)();
    int result;
    bool multi, cont, finish, closed;
  };
  const C cases[] = {
      {&CText1Dlg::OnMultiLineButton, kTextIdOk, true, false, false, false},
      {&CText1Dlg::OnContinuousButton, kTextIdOk, false, true, false, false},
      {&CText1Dlg::OnFinishButton, kTextIdCancel, false, false, true, false},
      {&CText1Dlg::OnCloseBox, kTextIdCancel, false, false, false, true},
  };
  for (const C& c : cases) {
    TextFreePending(pending_);
    TextEntry().runText1 = [&](CText1Dlg& d) {
      d.text = "x";
      // The handler sets its flag and returns the id the dialog ends with, which DoModal then
      // passes on.
      return (d.*c.button)();
    };
    CText1Dlg dlg(pending_, nullptr, &settings_);
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(dlg.bMultiLine, c.multi);
    EXPECT_EQ(dlg.bContinuous, c.cont);
    EXPECT_EQ(dlg.bFinish, c.finish);
    EXPECT_EQ(dlg.bClosed, c.closed);
    // Cancel keeps the typed text out of the pending text.
    EXPECT_EQ(pending_.has_value(), c.result == kTextIdOk);
  }
}

TEST_F(TextEntryTest, NowAppendsTheLocalDateAndTime) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 2;
  t.tm_hour = 3;
  t.tm_min = 4;
  // Lets mktime decide about daylight saving time. The time is built and shown as local time, so
  // the expected string holds in other time zones too.
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  TextEntry().now = [&] { return when; };
  CText1Dlg dlg(pending_, nullptr, &settings_);
  dlg.text = "A";
  dlg.OnNow();
  // Month and day are padded to two digits, and no space is put between the old text and the date.
  EXPECT_EQ(dlg.text, "A2024/01/02 03:04");
}

TEST_F(TextEntryTest, CodeButtonsAppendOrReplaceAndEnd) {
  // Each hook receives the current text and answers what to do with it: append a code, replace the
  // whole text and end the dialog, or, with a default answer, nothing.
  TextEntry().runStyle = [](const std::string&, CDrawDoc*) {
    return TextCodeAnswer{TextCodeAnswer::Append, "^_"};
  };
  TextEntry().runLink = [](const std::string& t, CDrawDoc*) {
    return TextCodeAnswer{TextCodeAnswer::ReplaceAndOk, "<A HREF=\"t\">" + t + "</A>"};
  };
  TextEntry().runSpecial = [](const std::string&, CDrawDoc*) { return TextCodeAnswer{}; };
  CText1Dlg dlg(pending_, nullptr, &settings_);
  dlg.text = "l";
  EXPECT_FALSE(dlg.OnCodeButton(kIdcTextStyle));
  EXPECT_EQ(dlg.text, "l^_");
  EXPECT_FALSE(dlg.OnCodeButton(kIdcTextSpecial));
  EXPECT_FALSE(dlg.OnCodeButton(kIdcTextEqual));  // no dialog installed
  EXPECT_EQ(dlg.text, "l^_");
  // True tells the caller to end the dialog. The link hook was given "l^_", so the style code
  // added earlier ends up inside the link.
  EXPECT_TRUE(dlg.OnCodeButton(kIdcTextLink));
  EXPECT_EQ(dlg.text, "<A HREF=\"t\">l^_</A>");
}

TEST_F(TextEntryTest, CodeButtonsRunTheCodeDialogsByDefault) {
  // The fixture restores only TextEntry(), so this second set of hooks is saved here and put back
  // at the end of the test.
  const TextCodeDlgHooks savedCodes = TextCodeDlgs();
  // The built-in hooks lead on to the TextCodeDlgs() hooks, which this test replaces in turn. That
  // covers the path from the button to the code dialog's data.
  TextEntry().runStyle = Defaults().runStyle;
  TextEntry().runProperty = Defaults().runProperty;
  TextEntry().runLink = Defaults().runLink;
  TextCodeDlgs().runStyle = [](CTextStyleDlgData& d) {
    d.result = "^_";
    return kTextCodeIdOk;
  };
  std::array<std::string, 6> seen;
  TextCodeDlgs().runProperty = [&](CTextPropertyDlgData& d) {
    seen = d.values;
    d.result = "%tt";
    // Marks the result as a code. It then replaces the text "x^_" completely instead of being
    // appended.
    d.bCode = 1;
    return kTextCodeIdOk;
  };
  TextCodeDlgs().runLink = [](CTextLinkDlgData&) { return kTextCodeIdCancel; };
  CDrawDoc doc;
  doc.SetPathAndTitle("/d/plan.jww", false);
  ASSERT_TRUE(doc.Summary());
  doc.Summary()->SetTitle("T");
  doc.Summary()->SetAuthor("A");
  CText1Dlg dlg(pending_, &doc, &settings_);
  dlg.text = "x";
  EXPECT_FALSE(dlg.OnCodeButton(kIdcTextStyle));
  EXPECT_EQ(dlg.text, "x^_");
  EXPECT_FALSE(dlg.OnCodeButton(kIdcTextLink));  // cancelled: nothing changes
  EXPECT_EQ(dlg.text, "x^_");
  EXPECT_TRUE(dlg.OnCodeButton(kIdcTextProperty));  // a code: the whole text, then OK
  EXPECT_EQ(dlg.text, "%tt");
  // Path, file name, title and author arrive in slots 0, 1, 2 and 4; the other two stay empty as
  // the test sets nothing for them.
  EXPECT_EQ(seen, (std::array<std::string, 6>{"/d/plan.jww", "plan.jww", "T", "", "A", ""}));
  TextCodeDlgs() = savedCodes;
}

TEST_F(TextEntryTest, MultiLineFileDropsEmptyLinesAndEndsLinesWithCrLf) {
  const auto p = Write("m.txt", "first\n\n\r\nsec\tond\r\n" + Sj("三") + "\n\n");
  CTextnDlg dlg(pending_, nullptr, &settings_);
  ASSERT_TRUE(dlg.OpenFile(p.string()));
  // Both LF and CRLF are accepted as input, a tab becomes a space, and the last line gets its CRLF
  // too.
  EXPECT_EQ(dlg.text, "first\r\nsec ond\r\n" + Sj("三") + "\r\n");
  EXPECT_TRUE(messages.empty());
}

TEST_F(TextEntryTest, MultiLineFileRefusals) {
  struct C {
    const char* name;
    std::string bytes;  // empty: no such file
    std::string message;  // empty: any message
  };
  const C cases[] = {
      {"utf8.txt", "ok\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n",
       Sj("Shift JIS以外のテキストファイルです。 ")},
      {"big.txt", std::string(5 * 1024 * 1024, 'a'), ""},
      {"missing.txt", "", ""},
  };
  for (const C& c : cases) {
    messages.clear();
    // An empty byte string means the path is passed on without creating the file.
    const auto p = c.bytes.empty() ? dir.Path() / c.name : Write(c.name, c.bytes);
    CTextnDlg dlg(pending_, nullptr, &settings_);
    dlg.text = "kept";
    EXPECT_FALSE(dlg.OpenFile(p.string())) << c.name;
    // A refused file must not touch the text. Unlike the word list, the good line "ok" ahead of
    // the bad one is not taken over either.
    EXPECT_EQ(dlg.text, "kept") << c.name;
    ASSERT_EQ(messages.size(), 1u) << c.name;
    if (!c.message.empty()) {
      EXPECT_EQ(messages[0], c.message);
    }
  }
}

TEST_F(TextEntryTest, PendingTextFromFile) {
  TextSetPending(pending_, "old");
  EXPECT_TRUE(TextLoadPendingFromFile(pending_, Write("p.txt", "a\r\nb")));
  ASSERT_TRUE(pending_);
  // The bytes are taken as they are: no CRLF is added after the last line, unlike in OpenFile.
  EXPECT_EQ(*pending_, "a\r\nb");
  // A missing file clears the old pending text without a message, while the oversized file below
  // clears it and reports once.
  EXPECT_FALSE(TextLoadPendingFromFile(pending_, dir.Path() / "none.txt"));
  EXPECT_FALSE(pending_);
  EXPECT_TRUE(messages.empty());
  TextSetPending(pending_, "old");
  EXPECT_FALSE(TextLoadPendingFromFile(pending_, Write("big.txt", std::string(5 * 1024 * 1024, 'x'))));
  EXPECT_FALSE(pending_);
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(TextEntryTest, MultiLineCtrlKeys) {
  struct C {
    char key;
    bool withText;
    TextnKey expected;
  };
  // S saves only when there is text and is swallowed otherwise. O works with an empty text, and A
  // is an example of a key that is passed on.
  const C cases[] = {
      {'E', true, TextnKey::Swallow}, {'J', true, TextnKey::Swallow},
      {'L', true, TextnKey::Swallow}, {'R', true, TextnKey::Swallow},
      {'\r', true, TextnKey::Ok},     {'O', false, TextnKey::Open},
      {'S', true, TextnKey::Save},    {'S', false, TextnKey::Swallow},
      {'T', true, TextnKey::Editor},  {'A', true, TextnKey::Pass},
  };
  for (const C& c : cases) {
    CTextnDlg dlg(pending_, nullptr, &settings_);
    dlg.text = c.withText ? "x" : "";
    EXPECT_EQ(dlg.OnCtrlKey(c.key), c.expected) << c.key << c.withText;
  }
}

TEST_F(TextEntryTest, EditorFileIsDeletedOnEveryPath) {
  struct C {
    bool started;
    const char* edited;  // what the editor leaves in the file
    bool expectRead;
    const char* expectText;
  };
  const C cases[] = {
      {true, "a\n\nb\n", true, "a\r\nb\r\n"},
      {false, "ignored\n", false, "orig\r\n"},
      {true, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n", false, "orig\r\n"},
  };
  for (const C& c : cases) {
    std::filesystem::path seen;
    std::string given;
    // Called while the file exists: it records the path and what the dialog wrote there, then
    // leaves the edited text behind as an editor would.
    TextEntry().runEditor = [&](const std::filesystem::path& f) {
      seen = f;
      given = Read(f);
      std::ofstream(f, std::ios::binary | std::ios::trunc) << c.edited;
      return c.started;
    };
    CTextnDlg dlg(pending_, nullptr, &settings_);
    dlg.text = "orig\r\n";
    // The file is read back only if the editor started, and is taken over only if it is Shift JIS.
    // Otherwise the old text stays.
    EXPECT_EQ(dlg.OnEditor(), c.expectRead);
    EXPECT_EQ(dlg.text, c.expectText);
    EXPECT_EQ(given, "orig\r\n");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.filename(), "_edit.txt");
    EXPECT_FALSE(std::filesystem::exists(seen)) << c.edited;
    // The folder is this user's own.
    const auto perms = std::filesystem::status(seen.parent_path()).permissions();
    // Masks the permission bits of group and others; none of them may be set on the folder that
    // holds the text.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
  }
}

TEST_F(TextEntryTest, MultiLineOkStoresTheTextAndFinishCancels) {
  TextSetPending(pending_, "a\r\nb");
  std::string shown;
  TextEntry().runTextn = [&](CTextnDlg& d) {
    shown = d.text;
    d.text = "c\r\nd";
    return kTextIdOk;
  };
  CTextnDlg dlg(pending_, nullptr, &settings_);
  EXPECT_EQ(dlg.DoModal(), kTextIdOk);
  EXPECT_EQ(shown, "a\r\nb");
  ASSERT_TRUE(pending_);
  EXPECT_EQ(*pending_, "c\r\nd");
  // Replaces the first hook, so the second dialog ends through the Finish handler, which yields
  // Cancel.
  TextEntry().runTextn = [&](CTextnDlg& d) { return d.OnFinishButton(); };
  CTextnDlg fin(pending_, nullptr, &settings_);
  EXPECT_EQ(fin.DoModal(), kTextIdCancel);
  EXPECT_TRUE(fin.bFinish);
}

TEST_F(TextEntryTest, ReplacementDialogsAddToTheHistory) {
  history = {"h1", "h2"};
  TextEntry().runTextRep = [](CTextRepDlg& d) {
    EXPECT_EQ(d.search, "h1");  // the history's first entry preselected
    d.replace = "r";
    return kTextIdOk;
  };
  CTextRepDlg rep;
  EXPECT_EQ(rep.DoModal(), kTextIdOk);
  // The search text is added first and the replacement after it, so "r" is in front. "h1" appears
  // twice because the fixture's history keeps duplicates.
  EXPECT_EQ(history, (std::vector<std::string>{"r", "h1", "h1", "h2"}));
  history.clear();
  TextEntry().runTextr = [](CTextrDlg& d) {
    EXPECT_EQ(d.name, "%A%");
    d.result = "v";
    return kTextIdOk;
  };
  CTextrDlg r;
  r.name = "%A%";
  EXPECT_EQ(r.DoModal(), kTextIdOk);
  EXPECT_EQ(history, std::vector<std::string>{"v"});
}

// An input method that records what was done to it.
class FakeIme : public TextImeWindow {
 public:
  bool IsOpen() const override { return open; }
  void SetOpen(bool o) override {
    open = o;
    // Logs calls only. A test that sets open directly acts as the user and leaves no entry.
    log.push_back(o);
  }
  bool open = false;
  std::vector<bool> log;
};

TEST_F(TextEntryTest, InputMethodIsRestoredAsTheLastEntryLeftIt) {
  FakeIme ime;
  TextEntry().mainIme = &ime;
  settings_.bImeAtTextEntry = 1;
  // Both start with the opposite of the expected value, so a hook that did not run would fail the
  // test.
  bool openDuringFirst = false, openDuringSecond = true;
  TextEntry().runText1 = [&](CText1Dlg&) {
    openDuringFirst = ime.open;
    ime.open = false;  // the user switches it off while typing
    return kTextIdCancel;
  };
  CText1Dlg first(pending_, nullptr, &settings_);
  first.DoModal();
  EXPECT_TRUE(openDuringFirst);  // the setting, the first time
  EXPECT_FALSE(ime.open);  // closed when the dialog went away
  // The second dialog must ignore this state and use what the user left in the first one, which
  // was off.
  ime.open = true;  // opened for other typing in between
  TextEntry().runText1 = [&](CText1Dlg&) {
    openDuringSecond = ime.open;
    return kTextIdCancel;
  };
  CText1Dlg second(pending_, nullptr, &settings_);
  second.DoModal();
  EXPECT_FALSE(openDuringSecond);  // as the first dialog left it
  EXPECT_FALSE(ime.open);
}

TEST_F(TextEntryTest, KeyDownNotesTheInputMethodUnlessCtrlOrAlt) {
  FakeIme ime;
  ime.open = true;
  TextImeNoteOpenOnKeyDown(&ime, false);
  EXPECT_EQ(g_ImeOpenAtKeyDown, 1);
  // With Ctrl or Alt held, the note is reset to 0 even though the input method is open.
  TextImeNoteOpenOnKeyDown(&ime, true);
  EXPECT_EQ(g_ImeOpenAtKeyDown, 0);
  TextImeNoteOpenOnKeyDown(&ime, false);
  // Empties the log so that the next check sees only the calls made on key up.
  ime.log.clear();
  TextImeResetOnKeyUp(&ime);
  // An input method noted as open is switched off and on again, and the note is used up.
  EXPECT_EQ(ime.log, (std::vector<bool>{false, true}));
  EXPECT_EQ(g_ImeOpenAtKeyDown, 0);
}

TEST_F(TextEntryTest, PreviewFollowsTheTextAndIsErasedAtTheEnd) {
  CDrawDoc doc;
  std::vector<bool> shown;  // true: a frame, false: erased
  TextPreviewFrame last;
  TextEntry().previewParams = [] { return TextPreviewParams{0, 0, 0, 30}; };
  // A null frame means erase. The sequence of shows and erasures is recorded along with the latest
  // frame.
  TextEntry().showPreview = [&](const TextPreviewFrame* f) {
    shown.push_back(f != nullptr);
    if (f) last = *f;
  };
  TextEntry().runText1 = [&](CText1Dlg& d) {
    d.text = "AB";
    d.OnTextChanged();
    d.text = "";
    d.OnTextChanged();
    d.text = "ABC";
    d.OnTextChanged();
    return kTextIdCancel;
  };
  CText1Dlg dlg(pending_, &doc, &settings_);
  dlg.DoModal();
  double w = 0, h = 0;
  // Computes the frame for the final text directly; the size, angle and offsets checked below are
  // those of this result.
  ASSERT_TRUE(TextComputePreviewFrame(doc, "ABC", TextPreviewParams{0, 0, 0, 30}, &last));
  w = last.width;
  h = last.height;
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  // Frame for "AB", erased for the empty text, frame for "ABC", and erased once more when the
  // dialog ends, even by Cancel.
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
  EXPECT_DOUBLE_EQ(last.angle, 30);
  // Origin code 0 is the top-left corner: the centre lies right and below.
  EXPECT_DOUBLE_EQ(last.offsetX, w / 2);
  EXPECT_DOUBLE_EQ(last.offsetY, -h / 2);
}

}  // namespace
}  // namespace tv
