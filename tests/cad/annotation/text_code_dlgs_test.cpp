/*
 * Checks the dialogs that insert text codes: the button grids, the embedded-text sheet with its
 * three pages, the drawing properties and the link dialog. Clicking a button leaves its code in
 * the dialog's result, and the Run functions pass that result on when the hook set in TextCodeDlgs
 * returns OK. The hooks play the user, so no window is opened. The sheet also keeps its last page
 * and file-name entry in two globals, which the fixture saves and restores. Codes offered by the
 * sheet and the property dialog are fed to the text expander, so the buttons and the expander
 * cannot drift apart unnoticed. The last tests cover percentage parsing and the saved position of
 * the parameter dialog.
 */
#include "cad/annotation/text_code_dlgs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cad/engine/text_codes.h"
#include "platform/cp932.h"
#include "platform/profile.h"

namespace tv {
namespace {

// Captions and codes are held in CP932, so Japanese literals must be converted before they are
// compared.
std::string J(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// The hooks reset around each test.
class TextCodeDlgsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = TextCodeDlgs();
    TextCodeDlgs() = {};
    // The callback captures this, so TearDown must put the old hooks back before the fixture is
    // destroyed.
    TextCodeDlgs().beep = [this] { ++beeps; };
    savedPage_ = g_TextEmbedSheetPage;
    savedFn_ = g_TextEmbedFnIndex;
  }
  void TearDown() override {
    TextCodeDlgs() = saved_;
    g_TextEmbedSheetPage = savedPage_;
    g_TextEmbedFnIndex = savedFn_;
  }
  int beeps = 0;

 private:
  TextCodeDlgHooks saved_;
  int savedPage_ = 0;
  int savedFn_ = 0;
};

// Every grid dialog, made fresh.
std::vector<std::unique_ptr<CTextCodeGridData>> AllGrids() {
  // A dialog type added to the module must be listed here too, or the tests that walk all grids
  // pass it by.
  std::vector<std::unique_ptr<CTextCodeGridData>> v;
  v.push_back(std::make_unique<CTextStyleDlgData>());
  v.push_back(std::make_unique<CTextSpecialDlgData>());
  v.push_back(std::make_unique<CTextEqualDlgData>());
  v.push_back(std::make_unique<CTextReduceDlgData>());
  v.push_back(std::make_unique<CTextFilePageData>());
  v.push_back(std::make_unique<CTextPrintPageData>());
  v.push_back(std::make_unique<CTextSavePageData>());
  return v;
}

// Moves the match out of the temporary list, and the other dialogs are destroyed with it. An
// unknown id gives null, which callers must check.
std::unique_ptr<CTextCodeGridData> GridOf(int templateId) {
  for (auto& g : AllGrids())
    if (g->templateId == templateId) return std::move(g);
  return nullptr;
}

TEST(TextCodeCaption, ShownTextOfToolkitCaptions) {
  struct Case {
    const char* caption;
    const char* shown;
  };
  // A single '&' marks the accelerator and is not shown, while a doubled one shows as one: four in
  // a row give two. A lone '&' at the end shows nothing.
  const Case cases[] = {
      {"&&y4", "&y4"}, {"&0 abc", "0 abc"}, {"a&&&&b", "a&&b"}, {"^_", "^_"}, {"&", ""}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TextCodeShownCaption(c.caption), c.shown) << c.caption;
  // Escaping and then showing must return the original text, so a caption may contain any '&'.
  EXPECT_EQ(TextCodeShownCaption(TextCodeEscapeCaption("&path & more")), "&path & more");
}

TEST_F(TextCodeDlgsTest, ButtonsGiveTheirCodes) {
  struct Case {
    int dlg;
    std::string caption;  // as shown
    std::string result;
  };
  const Case cases[] = {
      {kDlgTextStyle, J(" ^_  下線"), "^_"},
      {kDlgTextStyle, J("^!  太字"), "^!"},
      {kDlgTextStyle, J("^-  取り消し線"), "^-"},
      {kDlgTextStyle, "^$A", "^$A"},
      {kDlgTextStyle, "^$F", "^$F"},
      {kDlgTextStyle, "^^", "^^"},
      {kDlgTextSpecial, "^u", "^u"},
      {kDlgTextSpecial, "H^d2O", "H^d2O"},
      {kDlgTextSpecial, J("□^o印"), J("□^o印")},
      {kDlgTextEqual, J("ｽﾍﾟｰｽ"), " "},
      {kDlgTextEqual, J("･"), J("･")},
      {kDlgTextEqual, J("・・・を表示・・・ "), J("・・・を表示・・・ ")},
      {kDlgTextReduce, "^9", "^9"},
      {kDlgTextReduce, J("4半角均等縮小^4"), J("4半角均等縮小^4")},
      {kDlgTextFilePage, "&F", "&F"},
      {kDlgTextFilePage, "%fn", "%f8"},  // the eighth entry is preselected
      {kDlgTextPrintPage, "&y4", "&y4"},
      {kDlgTextPrintPage, "$wa", "$wa"},
      {kDlgTextSavePage, "=M", "=M"},
  };
  for (const Case& c : cases) {
    // A fresh dialog per case, so a result left by an earlier click cannot hide a failure.
    auto dlg = GridOf(c.dlg);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->result.empty());
    EXPECT_TRUE(dlg->ClickCaption(c.caption)) << c.dlg << " " << c.caption;
    EXPECT_EQ(dlg->result, c.result) << c.dlg << " " << c.caption;
  }
}

TEST_F(TextCodeDlgsTest, LabelsAndUnknownCaptionsChooseNothing) {
  for (auto& g : AllGrids()) {
    for (std::size_t i = 0; i < g->items.size(); ++i) {
      if (g->items[i].kind == TextCodeItemKind::Button) continue;
      EXPECT_FALSE(g->Click(i)) << g->templateId << " item " << i;
    }
    // The index one past the last item must be refused, not read.
    EXPECT_FALSE(g->Click(g->items.size()));
    EXPECT_FALSE(g->ClickCaption("no such caption"));
    EXPECT_TRUE(g->result.empty()) << g->templateId;
  }
}

TEST_F(TextCodeDlgsTest, FileNameListCodesAndChoice) {
  const auto codes = CTextFilePageData::FnCodes();
  // The digits run 1 to 9 and then a to f, so index 9 is %fa and index 14 is %ff.
  ASSERT_EQ(codes.size(), 15u);
  EXPECT_EQ(codes.front(), "%f1");
  EXPECT_EQ(codes[9], "%fa");
  EXPECT_EQ(codes.back(), "%ff");

  CTextFilePageData page;
  EXPECT_EQ(page.FnIndex(), 7);
  // The choice counts from 0 and the codes from 1: entry 2 yields %f3, and the default entry 7
  // yields %f8.
  page.items[static_cast<std::size_t>(page.ChoiceItem())].choice = 2;  // the list's selection
  EXPECT_TRUE(page.ClickCaption("%fn"));
  EXPECT_EQ(page.result, "%f3");
  page.SetFnIndex(99);  // out of range: back to the default entry
  EXPECT_EQ(page.FnIndex(), 7);
}

// Every code the sheet and the property dialog offer is one the text
// expander knows, and a few give their exact values.
TEST_F(TextCodeDlgsTest, EmbeddedCodesExpand) {
  EmbeddedTextSource src;
  src.path = "/d/plan-a.tvd";
  src.title = "plan-a.tvd";
  src.scale = 50;
  src.printRatio = 1;
  src.summaryTitle = "T";
  src.summarySubject = "S";
  src.summaryAuthor = "A";
  src.summaryKeywords = "K";
  src.editTime = "1 : 30";
  std::tm now{};
  // tm_year counts from 1900 and tm_mon from 0, so 2 is March and is expected as "03" and "MAR"
  // below.
  now.tm_year = 2009 - 1900;
  now.tm_mon = 2;
  now.tm_mday = 5;
  now.tm_hour = 14;
  now.tm_min = 7;
  now.tm_sec = 9;
  // A negative value lets mktime decide whether daylight saving applies.
  now.tm_isdst = -1;
  // Called for its side effect: it fills in the weekday and the day of the year, which were not
  // set above.
  std::mktime(&now);
  src.now = now;
  src.fileTime = now;

  CTextEmbedSheetData sheet;
  CTextPropertyDlgData prop;
  std::vector<CTextCodeGridData*> grids = {&sheet.file, &sheet.print, &sheet.save, &prop};
  int checked = 0;
  for (CTextCodeGridData* g : grids) {
    for (std::size_t i = 0; i < g->items.size(); ++i) {
      // Labels and disabled buttons produce no code. prop is built without values, so its value
      // buttons must not be taken for codes here.
      if (g->items[i].kind != TextCodeItemKind::Button || !g->items[i].enabled) continue;
      ASSERT_TRUE(g->Click(i));
      std::string out;
      EXPECT_TRUE(ExpandEmbeddedText(g->result, src, &out)) << g->templateId << " " << g->result;
      ++checked;
    }
  }
  // Guards against passing with nothing tested, for example if the grids came up empty or
  // disabled.
  EXPECT_GT(checked, 60);
  for (const std::string& code : CTextFilePageData::FnCodes()) {
    std::string out;
    EXPECT_TRUE(ExpandEmbeddedText(code, src, &out)) << code;
  }

  struct Case {
    int page;
    const char* caption;
    const char* value;
  };
  // The expected values come from src: hour 14 becomes "2" on the 12-hour clock, minute 7 is
  // padded with a blank, and scale 50 is written as 1/50.
  const Case cases[] = {
      {0, "$f", "plan-a"}, {0, "%f", "plan-a.tvd"}, {0, "%SS", "1/50"}, {1, "&y4", "2009"},
      {1, "%m", "03"},     {1, "&d", " 5"},         {1, "$h", "2"},     {1, "&ma", "MAR"},
      {2, "=y4", "2009"},  {2, "_M", " 7"},
  };
  for (const Case& c : cases) {
    CTextCodeGridData& page = sheet.Page(c.page);
    ASSERT_TRUE(page.ClickCaption(c.caption)) << c.caption;
    std::string out;
    ASSERT_TRUE(ExpandEmbeddedText(page.result, src, &out)) << c.caption;
    EXPECT_EQ(out, c.value) << c.caption;
  }
  // The abbreviations have no zero-padded code to offer.
  EXPECT_EQ(sheet.print.FindButton("%ma"), -1);
  EXPECT_EQ(sheet.print.FindButton("%wa"), -1);
  EXPECT_GE(sheet.print.FindButton("$wa"), 0);
  // Entry 3 stands for %f4, which expands to "plan", the first four characters of plan-a.
  sheet.file.SetFnIndex(3);
  ASSERT_TRUE(sheet.file.ClickCaption("%fn"));
  std::string out;
  ASSERT_TRUE(ExpandEmbeddedText(sheet.file.result, src, &out));
  EXPECT_EQ(out, "plan");
}

TEST_F(TextCodeDlgsTest, PropertyButtons) {
  // No drawing path: the path and file-name value buttons are disabled.
  CTextPropertyDlgData dlg({"", "", "Title", "Sub & more", "Me", ""});
  for (int i = 0; i < 6; ++i) {
    const TextCodeItem& b = dlg.items[static_cast<std::size_t>(dlg.ValueButton(i))];
    // A value button is enabled exactly when its value is not empty, which here means indexes 2 to
    // 4.
    EXPECT_EQ(b.enabled, i >= 2 && i <= 4) << i;
  }
  // Clicking a disabled button must fail and leave the result empty.
  EXPECT_FALSE(dlg.Click(static_cast<std::size_t>(dlg.ValueButton(0))));
  EXPECT_FALSE(dlg.Click(static_cast<std::size_t>(dlg.ValueButton(1))));
  EXPECT_TRUE(dlg.result.empty());

  // A value is appended as it stands (its '&' only doubled on the button).
  const TextCodeItem& sub = dlg.items[static_cast<std::size_t>(dlg.ValueButton(3))];
  EXPECT_EQ(TextCodeShownCaption(sub.caption), "3 Sub & more");
  ASSERT_TRUE(dlg.Click(static_cast<std::size_t>(dlg.ValueButton(3))));
  EXPECT_EQ(dlg.result, "Sub & more");
  // bCode tells the caller what the result holds: 0 for literal text, 1 for a code to be expanded.
  EXPECT_EQ(dlg.bCode, 0);

  const char* codes[6] = {"&path", "&file", "&titl", "&subj", "&name", "&keyw"};
  for (int i = 0; i < 6; ++i) {
    // The code buttons work for all six properties, even where the value is empty and its own
    // button is disabled.
    ASSERT_TRUE(dlg.Click(static_cast<std::size_t>(dlg.CodeButton(i))));
    EXPECT_EQ(dlg.result, codes[i]);
    EXPECT_EQ(dlg.bCode, 1);
  }
}

TEST_F(TextCodeDlgsTest, PropertyThroughTheHook) {
  int clicked = -1;
  // Captures clicked by reference, so one hook serves the three runs below, each with another
  // button.
  TextCodeDlgs().runProperty = [&](CTextPropertyDlgData& d) {
    return d.Click(static_cast<std::size_t>(clicked)) ? kTextCodeIdOk : kTextCodeIdCancel;
  };
  const std::array<std::string, 6> values = {"/d/a.tvd", "a.tvd", "", "", "", ""};
  // Used just to look up button positions. It gets the same values as the dialog that is run, so
  // the indexes fit both.
  CTextPropertyDlgData probe(values);
  std::string result;
  int bCode = -1;
  clicked = probe.ValueButton(1);
  ASSERT_TRUE(RunTextPropertyDlg(values, &result, &bCode));
  EXPECT_EQ(result, "a.tvd");
  EXPECT_EQ(bCode, 0);
  clicked = probe.CodeButton(0);
  ASSERT_TRUE(RunTextPropertyDlg(values, &result, &bCode));
  EXPECT_EQ(result, "&path");
  EXPECT_EQ(bCode, 1);
  clicked = probe.ValueButton(2);  // empty title: disabled
  EXPECT_FALSE(RunTextPropertyDlg(values, &result, &bCode));
}

TEST_F(TextCodeDlgsTest, GridDialogsThroughTheirHooks) {
  TextCodeDlgs().runStyle = [](CTextStyleDlgData& d) {
    return d.ClickCaption(J(" ^_  下線")) ? kTextCodeIdOk : kTextCodeIdCancel;
  };
  TextCodeDlgs().runEqual = [](CTextEqualDlgData& d) {
    return d.ClickCaption(J("ｽﾍﾟｰｽ")) ? kTextCodeIdOk : kTextCodeIdCancel;
  };
  // Nothing is clicked and the hook cancels, so the Run function must report failure.
  TextCodeDlgs().runReduce = [](CTextReduceDlgData&) { return kTextCodeIdCancel; };
  std::string code;
  ASSERT_TRUE(RunTextStyleDlg(&code));
  EXPECT_EQ(code, "^_");
  ASSERT_TRUE(RunTextEqualDlg(&code));
  EXPECT_EQ(code, " ");
  EXPECT_FALSE(RunTextReduceDlg(&code));
  EXPECT_FALSE(RunTextSpecialDlg(&code));  // no hook: cancelled
}

TEST_F(TextCodeDlgsTest, SheetTakesTheLastPageWithACodeAndRemembersIt) {
  CTextEmbedSheetData sheet;
  int page = -1;
  // With no code chosen the result is empty and page keeps the -1 it came in with.
  EXPECT_EQ(sheet.Result(&page), "");
  EXPECT_EQ(page, -1);
  sheet.file.ClickCaption("%F");
  sheet.print.ClickCaption("%d");
  // Both the file page (0) and the print page (1) hold a code here; the print page's is taken.
  EXPECT_EQ(sheet.Result(&page), "%d");
  EXPECT_EQ(page, 1);

  g_TextEmbedSheetPage = 0;
  g_TextEmbedFnIndex = 7;
  int openedOn = -1;
  int openedFn = -1;
  // Notes the state the sheet opens in, before changing the file-name entry and choosing a code on
  // the save page.
  TextCodeDlgs().runSheet = [&](CTextEmbedSheetData& d) {
    openedOn = d.activePage;
    openedFn = d.file.FnIndex();
    d.file.SetFnIndex(4);
    d.save.ClickCaption("_H");
    return kTextCodeIdOk;
  };
  std::string code;
  ASSERT_TRUE(RunTextEmbedSheet(&code));
  EXPECT_EQ(code, "_H");
  EXPECT_EQ(openedOn, 0);
  EXPECT_EQ(openedFn, 7);
  // The remembered page is 2, where the code was chosen, although the sheet had opened on page 0.
  EXPECT_EQ(g_TextEmbedSheetPage, 2);
  EXPECT_EQ(g_TextEmbedFnIndex, 4);

  // The second opening must start from what the first one left: page 2 and entry 4.
  TextCodeDlgs().runSheet = [&](CTextEmbedSheetData& d) {
    openedOn = d.activePage;
    openedFn = d.file.FnIndex();
    return kTextCodeIdCancel;
  };
  EXPECT_FALSE(RunTextEmbedSheet(&code));
  EXPECT_EQ(openedOn, 2);
  EXPECT_EQ(openedFn, 4);
  EXPECT_EQ(g_TextEmbedSheetPage, 2);
}

TEST_F(TextCodeDlgsTest, LinkOk) {
  struct Case {
    const char* label;
    const char* target;
    bool ok;
    CTextLinkDlgData::Field focus;
    const char* result;
  };
  // The label is checked first, so when both fields are empty the focus goes to the label.
  const Case cases[] = {
      {"l", "t", true, CTextLinkDlgData::kFieldNone, "<A HREF=\"t\">l</A>"},
      {"", "t", false, CTextLinkDlgData::kFieldLabel, ""},
      {"l", "", false, CTextLinkDlgData::kFieldTarget, ""},
      {"", "", false, CTextLinkDlgData::kFieldLabel, ""},
  };
  for (const Case& c : cases) {
    CTextLinkDlgData d;
    d.label = c.label;
    d.target = c.target;
    // beeps keeps counting across the cases, so the difference gives the beeps of this one.
    const int before = beeps;
    CTextLinkDlgData::Field focus = CTextLinkDlgData::kFieldNone;
    EXPECT_EQ(d.OnOK(TextCodeBeep, &focus), c.ok) << c.label << "|" << c.target;
    EXPECT_EQ(focus, c.focus) << c.label << "|" << c.target;
    EXPECT_EQ(beeps - before, c.ok ? 0 : 1);
    EXPECT_EQ(d.result, c.result);
  }
}

TEST_F(TextCodeDlgsTest, LinkOpensOnTheTextAndRoundTrips) {
  struct Case {
    const char* text;
    const char* label;
    const char* target;
  };
  // Text that is not a link becomes the label and leaves the target empty.
  const Case cases[] = {
      {"<A HREF=\"http://x.jp/\">site</A>", "site", "http://x.jp/"},
      {"plain", "plain", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    CTextLinkDlgData d;
    d.InitFromText(c.text);
    EXPECT_EQ(d.label, c.label) << c.text;
    EXPECT_EQ(d.target, c.target) << c.text;
  }
  // What the dialog builds reads back as the same label and target.
  CTextLinkDlgData d;
  // A multi-byte label and a target with a blank in it, both of which must survive being written
  // as a link and read back.
  d.label = J("図面");
  d.target = "/d/a b.tvd";
  // An empty beep callback is allowed here, as the call succeeds.
  ASSERT_TRUE(d.OnOK({}));
  CTextLinkDlgData back;
  back.InitFromText(d.result);
  EXPECT_EQ(back.label, d.label);
  EXPECT_EQ(back.target, d.target);
}

TEST_F(TextCodeDlgsTest, LinkMenuAndBrowse) {
  // The menu captions carry accelerator marks, so they are compared as shown, while MenuFragment
  // gives the bare text to insert.
  const auto& items = CTextLinkDlgData::MenuItems();
  ASSERT_EQ(items.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    // An accelerator digit 1-7, a blank, the fragment.
    EXPECT_EQ(TextCodeShownCaption(items[static_cast<std::size_t>(i)]).substr(0, 2),
              std::string(1, static_cast<char>('1' + i)) + " ");
    EXPECT_FALSE(CTextLinkDlgData::MenuFragment(i).empty());
  }
  EXPECT_EQ(CTextLinkDlgData::MenuFragment(0), "http://www.");
  EXPECT_EQ(CTextLinkDlgData::MenuFragment(6), "mailto:");
  // One past the last entry gives an empty fragment instead of an invalid access.
  EXPECT_EQ(CTextLinkDlgData::MenuFragment(7), "");

  CTextLinkDlgData d;
  d.target = "a";
  // The fragment goes after what is already typed, so "a" becomes "amailto:".
  d.AppendMenuItem(6);
  EXPECT_EQ(d.target, "amailto:");

  // Browsing replaces the target. The label takes the file's name just when it is empty; the
  // second call shows that a typed label is kept.
  d.OnBrowse("/home/u/doc.pdf");
  EXPECT_EQ(d.target, "/home/u/doc.pdf");
  EXPECT_EQ(d.label, "doc.pdf");
  d.label = "keep";
  d.OnBrowse("/x/y.txt");
  EXPECT_EQ(d.label, "keep");
  EXPECT_EQ(d.target, "/x/y.txt");
}

TEST_F(TextCodeDlgsTest, LinkThroughTheHookBeepsOnAnEmptyField) {
  TextCodeDlgs().runLink = [](CTextLinkDlgData& d) {
    // The user presses OK first with the field empty, then fills it.
    if (d.OnOK(TextCodeBeep)) return kTextCodeIdOk;
    d.target = "t";
    return d.OnOK(TextCodeBeep) ? kTextCodeIdOk : kTextCodeIdCancel;
  };
  std::string result;
  ASSERT_TRUE(RunTextLinkDlg("l", &result));
  EXPECT_EQ(result, "<A HREF=\"t\">l</A>");
  // One beep, from the first OK with the target still empty; the second OK succeeds silently.
  EXPECT_EQ(beeps, 1);
}

TEST(NumParsePercentTest, Cases) {
  struct Case {
    const char* text;
    bool ok;
    double value = 0;
  };
  // Accepts plain decimals above 0 and up to 100 inclusive, with a leading blank or plus sign.
  // Exponents, a percent sign and "nan" are refused, although strtod would read a number from
  // them.
  const Case cases[] = {
      {"50", true, 50},  {"100", true, 100},     {"0.5", true, 0.5}, {" 25", true, 25},
      {"+10", true, 10}, {"100.0001", false, 0}, {"0", false, 0},    {"-5", false},
      {"", false},       {"abc", false},         {"5%", false},      {"1e2", false},
      {"1.2.3", false},  {".", false},           {"nan", false},     {"101", false},
  };
  for (const Case& c : cases) {
    // Starts at -1, which no accepted text can yield, so a refused text that still wrote a value
    // would show.
    double v = -1;
    EXPECT_EQ(NumParsePercent(c.text, &v), c.ok) << c.text;
    if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    else EXPECT_EQ(v, -1) << c.text;  // untouched
  }
  EXPECT_FALSE(NumParsePercent(nullptr, nullptr));
}

TEST(ParamePosTest, LoadMovesTheCornerAndKeepsTheSize) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("cw_parame_pos_" + std::to_string(::getpid()));
  // Clears what an aborted earlier run with the same process id may have left, so the first load
  // really finds no entry.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    // Lives in its own block, so the profile is destroyed before its folder is removed.
    cw::Profile profile("Tevara7", dir);
    DlgRect r{10, 20, 110, 70};
    EXPECT_FALSE(DlgLoadParamePos(profile, &r));  // missing
    EXPECT_EQ(r.left, 10);

    ASSERT_TRUE(DlgSaveParamePos(profile, -30, 45));
    EXPECT_EQ(profile.GetString("Settings", "ParamePos"), "-30,45");
    ASSERT_TRUE(DlgLoadParamePos(profile, &r));
    EXPECT_EQ(r.left, -30);
    EXPECT_EQ(r.top, 45);
    // The rectangle was 100 wide and 50 high, so the corner (-30, 45) puts the right edge at 70
    // and the bottom at 95.
    EXPECT_EQ(r.right, 70);
    EXPECT_EQ(r.bottom, 95);

    struct Case {
      const char* value;
      bool ok;
    };
    const Case cases[] = {{"5,6", true},  {" 5, 6", true}, {"5", false},
                          {"x,6", false}, {"5,", false},   {"", false}};
    for (const Case& c : cases) {
      profile.WriteString("Settings", "ParamePos", c.value);
      // A new rectangle per case: a good value moves the left edge to 5 and the right to 5 + 4 =
      // 9, and a bad one must leave it where it was.
      DlgRect q{0, 0, 4, 4};
      EXPECT_EQ(DlgLoadParamePos(profile, &q), c.ok) << c.value;
      if (c.ok) {
        EXPECT_EQ(q.left, 5);
        EXPECT_EQ(q.right, 9);
      } else {
        EXPECT_EQ(q.left, 0) << c.value;
      }
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tv
