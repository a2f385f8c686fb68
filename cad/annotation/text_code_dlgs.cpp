/*
 * Fills the grids of labels, buttons and choices behind the text code dialogs and hands the picked
 * code back to the caller. Constructors lay out the items, a click copies the button's result into
 * the page, and the Run functions pass the data to a hook that shows the dialog, then read that
 * result. An empty result means nothing was chosen. The sheet of embedded codes joins three such
 * pages and remembers its page and choice in two globals. The link dialog instead composes its
 * result from a label and a target, and a few helpers for percent input and a stored dialog
 * position follow at the end.
 */
#include "cad/annotation/text_code_dlgs.h"

#include <charconv>
#include <cstdio>
#include <system_error>

#include "cad/engine/text_codes.h"
#include "cad/res/res.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"
#include "platform/cp932.h"
#include "platform/profile.h"

namespace tv {

// Kept between runs of the sheet: the page that last gave a code and the index in the list of
// FnCodes. Index 7 is the eighth entry, "%f8".
int g_TextEmbedSheetPage = 0;
int g_TextEmbedFnIndex = 7;

namespace {

// Literals here are UTF-8 while captions and results are CP932, so Japanese text must pass through
// this before it goes into an item.
std::string J(std::string_view utf8) { return cw::Utf8ToCp932(utf8); }

// For buttons whose result differs from what they show; the caption uses the '&' rules of
// TextCodeShownCaption, the result is taken literally.
TextCodeItem Button(int row, int col, std::string caption, std::string result, int colSpan = 1) {
  TextCodeItem it;
  it.kind = TextCodeItemKind::Button;
  it.row = row;
  it.col = col;
  it.colSpan = colSpan;
  it.caption = std::move(caption);
  it.result = std::move(result);
  return it;
}

// A button whose result is its shown caption (the common rule).
TextCodeItem CodeButton(int row, int col, std::string caption, int colSpan = 1) {
  // Worked out before the caption is moved away. A caption "&&F" yields the result "&F".
  std::string result = TextCodeShownCaption(caption);
  return Button(row, col, std::move(caption), std::move(result), colSpan);
}

TextCodeItem Label(int row, int col, std::string text, int colSpan = 1) {
  TextCodeItem it;
  it.kind = TextCodeItemKind::Label;
  it.row = row;
  it.col = col;
  it.colSpan = colSpan;
  it.caption = std::move(text);
  return it;
}

// The code that begins a style caption: leading blanks skipped, up to the
// next blank.
std::string StyleCode(std::string_view shown) {
  // For " ^_  下線" b is 1 and e is 3, giving "^_". Text of blanks alone gives an empty code.
  // Searching bytes is sound in CP932, as a blank does not occur as the second byte of a
  // character.
  std::size_t b = 0;
  while (b < shown.size() && shown[b] == ' ') ++b;
  std::size_t e = shown.find(' ', b);
  if (e == std::string_view::npos) e = shown.size();
  return std::string(shown.substr(b, e - b));
}

// Marks everything from the index to the current end of the list, so call it before the items of
// the next group are added.
void SetGroup(std::vector<TextCodeItem>& items, std::size_t from, const std::string& group) {
  for (std::size_t i = from; i < items.size(); ++i) items[i].group = group;
}

}  // namespace

// Drops the mnemonic marks as a dialog would: "&&" becomes one '&', and a single '&' vanishes,
// even at the end. "&0 A&&B" gives "0 A&B". The byte test does not split CP932 characters, since
// '&' is no valid second byte.
std::string TextCodeShownCaption(std::string_view caption) {
  std::string out;
  out.reserve(caption.size());
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

// The inverse for plain text: "&path" becomes "&&path", which TextCodeShownCaption turns back into
// "&path". Use it for captions made from data, or their '&' would be read as mnemonics.
std::string TextCodeEscapeCaption(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

// ---- the grid ----------------------------------------------------------------------

bool CTextCodeGridData::Click(std::size_t index) {
  if (index >= items.size()) return false;
  const TextCodeItem& it = items[index];
  // A label, a choice or a disabled button refuses the click and leaves the previous result as it
  // was.
  if (it.kind != TextCodeItemKind::Button || !it.enabled) return false;
  result = it.result;
  return true;
}

// Compares captions as shown, without mnemonic marks, and returns the first match. Disabled
// buttons are found too; it is Click that refuses them.
int CTextCodeGridData::FindButton(std::string_view shownCaption) const {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].kind == TextCodeItemKind::Button &&
        TextCodeShownCaption(items[i].caption) == shownCaption)
      return static_cast<int>(i);
  return -1;
}

bool CTextCodeGridData::ClickCaption(std::string_view shownCaption) {
  const int i = FindButton(shownCaption);
  return i >= 0 && Click(static_cast<std::size_t>(i));
}

// ---- 649 style -----------------------------------------------------------------------

CTextStyleDlgData::CTextStyleDlgData() {
  templateId = kDlgTextStyle;
  title = J("書体 （Jww互換）");
  closeCaption = J("閉じる");
  const char* styles[] = {"^!  太字", "^/  斜体", " ^_  下線", "^-  取り消し線"};
  int row = 0;
  for (const char* s : styles) {
    std::string caption = J(s);
    // The code is cut out before the caption is moved into the button.
    std::string code = StyleCode(caption);
    items.push_back(Button(row++, 0, std::move(caption), std::move(code), 4));
  }
  const std::size_t colourFrom = items.size();
  items.push_back(Label(row++, 0, J("基本16色(0～F)に文字色を変更"), 8));
  for (int i = 0; i < 16; ++i) {
    char code[8];
    // One hexadecimal digit per colour, eight buttons to a row: i = 10 gives "^$A" in the second
    // colour row, column 2. The two rows filled here are why row grows by 2 below.
    std::snprintf(code, sizeof code, "^$%X", i);
    items.push_back(CodeButton(row + i / 8, i % 8, code));
  }
  // Must come before the tail items, which would otherwise fall into the colour group.
  SetGroup(items, colourFrom, J("文字色"));
  row += 2;
  const char* tail[][2] = {
      {"^#", "文字色を除き標準の書体にする。"},
      {"^*", "書体の制御文字を無効にし制御文字を表示する。"},
      {"^^", "書体の制御文字が無効時は有効に、有効時は「^^」を表示する。"},
  };
  for (const auto& t : tail) {
    items.push_back(CodeButton(row, 0, t[0]));
    items.push_back(Label(row, 1, J(t[1]), 7));
    ++row;
  }
}

// ---- 650 special characters ---------------------------------------------------------

CTextSpecialDlgData::CTextSpecialDlgData() {
  templateId = kDlgTextSpecial;
  title = J("特殊文字 （Jww互換）");
  closeCaption = J("閉じる");
  struct Row {
    std::vector<const char*> codes;
    const char* label;
    std::vector<const char*> examples;
  };
  // Columns 0 to 2 are for codes, 3 for the label and 4 onward for examples, so a row can hold at
  // most three codes. The examples are buttons as well and return their whole text.
  const Row rows[] = {
      {{"^u"}, "上付き", {"m^u3"}},
      {{"^d"}, "下付き", {"H^d2O"}},
      {{"^c"}, "中心に重ねる", {"^cC^BL"}},
      {{"^o"}, "中央に重ねる", {"〇^oア", "□^o印"}},
      {{"^b", "^B", "^n"}, "重ねる", {"P^bL", "P^BL", "P^nL"}},
  };
  int row = 0;
  for (const Row& r : rows) {
    int col = 0;
    for (const char* c : r.codes) items.push_back(CodeButton(row, col++, J(c)));
    items.push_back(Label(row, 3, J(r.label)));
    col = 4;
    for (const char* e : r.examples) items.push_back(CodeButton(row, col++, J(e)));
    ++row;
  }
}

// ---- 651 equal distribution ---------------------------------------------------------

CTextEqualDlgData::CTextEqualDlgData() {
  templateId = kDlgTextEqual;
  title = J("均等割付 （Jww互換）");
  closeCaption = J("閉じる");
  std::size_t from = items.size();
  items.push_back(Label(0, 0, J("文字の終わりから均等割付する位置まで"), 3));
  items.push_back(CodeButton(1, 0, J("・")));
  items.push_back(Label(1, 1, J("（全角中点）を連続入力する。"), 2));
  items.push_back(CodeButton(2, 0, J("均等割付・・・・"), 3));
  SetGroup(items, from, J("全角均等割付"));

  from = items.size();
  items.push_back(Label(3, 0, J("文字の最後に"), 3));
  items.push_back(CodeButton(4, 0, J("･")));
  items.push_back(Label(4, 1, J("（半角中点）を入力する。"), 2));
  items.push_back(
      Label(5, 0, J("半角中点は１つ分しか均等割付しないので、半角中点２つの場合は全角中点を"), 3));
  items.push_back(Label(6, 0, J("１つ入力する。"), 3));
  items.push_back(CodeButton(7, 0, J("均等割付・・・・･"), 3));
  SetGroup(items, from, J("半角均等割付"));

  from = items.size();
  items.push_back(Label(8, 0, J("中点を表示するには、文字の最後に"), 3));
  // The caption names the key while the result is a single blank, so the common rule of CodeButton
  // does not fit. A blank is not empty, so RunGrid accepts it as a choice.
  items.push_back(Button(9, 0, J("ｽﾍﾟｰｽ"), " "));
  items.push_back(Label(9, 1, J("を入力する。"), 2));
  // The blank at the end of the caption is part of the example and survives into the result.
  items.push_back(CodeButton(10, 0, J("・・・を表示・・・ "), 3));
  SetGroup(items, from, J("文字の最後に中点を表示"));
}

// ---- 652 equal reduction --------------------------------------------------------------

CTextReduceDlgData::CTextReduceDlgData() {
  templateId = kDlgTextReduce;
  title = J("均等縮小 （Jww互換）");
  closeCaption = J("閉じる");
  for (int i = 1; i <= 9; ++i) {
    // Builds "^1" to "^9" for columns 0 to 8; the digit sum stays within one character because i
    // ends at 9.
    const char code[3] = {'^', static_cast<char>('0' + i), '\0'};
    items.push_back(CodeButton(0, i - 1, code));
  }
  items.push_back(Label(1, 0, J("を入力する。 （1から9は縮小する半角文字数）"), 9));
  items.push_back(CodeButton(2, 0, J("4半角均等縮小^4"), 4));
}

// ---- 646 properties -------------------------------------------------------------------

namespace {
// Parallel to kPropertyCodes and to the values given to the constructor: the same index must mean
// the same property in all three.
const char* const kPropertyLabels[6] = {
    "ﾌﾙﾊﾟｽ名:", "ﾌｧｲﾙ名:", "表題:", "副題:", "作成者:", "ｷｰﾜｰﾄﾞ:"};
const char* const kPropertyCodes[6] = {"&path", "&file", "&titl", "&subj", "&name", "&keyw"};
}  // namespace

CTextPropertyDlgData::CTextPropertyDlgData(const std::array<std::string, 6>& v) : values(v) {
  templateId = kDlgTextProperty;
  title = J("プロパティの文字");
  closeCaption = J("閉じる");
  // Each pass adds exactly three items, label, value and code, in that order. ValueButton and
  // CodeButton compute their indexes from this, so an extra item would shift them.
  for (int i = 0; i < 6; ++i) {
    items.push_back(Label(i, 0, J(kPropertyLabels[i])));
    // The leading "&0" to "&5" is a mnemonic, while the value is escaped so that its own '&'
    // shows. The result holds the value unescaped.
    std::string caption = "&" + std::to_string(i) + " " + TextCodeEscapeCaption(values[i]);
    TextCodeItem value = Button(i, 1, std::move(caption), values[i], 3);
    // An empty value could not be told from no choice, so its button is disabled.
    value.enabled = !values[i].empty();
    items.push_back(std::move(value));
    // The tv:: is needed: inside the class the member CodeButton(int) hides the helper of the same
    // name.
    TextCodeItem code = tv::CodeButton(i, 4, TextCodeEscapeCaption(kPropertyCodes[i]));
    code.tag = 1;
    items.push_back(std::move(code));
  }
}

// Property 2 has its value at item 7 and its code at item 8; an index outside 0 to 5 gives -1.
int CTextPropertyDlgData::ValueButton(int i) const { return i >= 0 && i < 6 ? i * 3 + 1 : -1; }
int CTextPropertyDlgData::CodeButton(int i) const { return i >= 0 && i < 6 ? i * 3 + 2 : -1; }

bool CTextPropertyDlgData::Click(std::size_t index) {
  if (!CTextCodeGridData::Click(index)) return false;
  // Tag 1 marks the code buttons, so the caller learns whether the result is a code or the value
  // itself. A refused click leaves bCode unchanged.
  bCode = items[index].tag == 1 ? 1 : 0;
  return true;
}

// ---- 648 file name ------------------------------------------------------------------

std::vector<std::string> CTextFilePageData::FnCodes() {
  std::vector<std::string> codes;
  for (int n = 1; n <= 15; ++n) {
    char code[8];
    // "%%" prints one percent sign and n is hexadecimal: 9 gives "%f9", 10 gives "%fa" and 15
    // gives "%ff".
    std::snprintf(code, sizeof code, "%%f%x", n);
    codes.push_back(code);
  }
  return codes;
}

CTextFilePageData::CTextFilePageData(int fnIndex) {
  templateId = kDlgTextFilePage;
  title = J("ファイル名");
  struct Row {
    const char* label;
    std::vector<const char*> codes;
  };
  const Row rows[] = {
      {"フルパス", {"&&F", "%F", "$F"}},
      {"ファイル名（拡張子なし）", {"&&f", "$f"}},
      {"ファイル名（拡張子付き）", {"%f"}},
      {"ファイル名の先頭n文字", {}},
      {"編集時間", {"&&T", "%T", "$T", "_T", "=T"}},
      {"保存日時", {"_F", "=F"}},
      {"保存日", {"_f", "=f"}},
      {"メモ（表題・副題）", {"%mm", "%m1", "%m2"}},
      {"縮尺", {"%SS", "%ss", "%SP"}},
  };
  int row = 0;
  for (const Row& r : rows) {
    items.push_back(Label(row, 0, J(r.label)));
    int col = 1;
    for (const char* c : r.codes) items.push_back(CodeButton(row, col++, c));
    // The row without codes gets the button and its choice list. The button must stand directly
    // before the list, because SetFnIndex and Click reach it as the item before the choice.
    if (r.codes.empty()) {
      items.push_back(Button(row, 1, "%fn", ""));
      TextCodeItem list;
      list.kind = TextCodeItemKind::Choice;
      list.row = row;
      list.col = 2;
      list.colSpan = 2;
      list.choices = FnCodes();
      items.push_back(std::move(list));
    }
    ++row;
  }
  // The button was added with an empty result; this fills it, and has to wait until the list is in
  // items.
  SetFnIndex(fnIndex);
}

int CTextFilePageData::ChoiceItem() const {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].kind == TextCodeItemKind::Choice) return static_cast<int>(i);
  return -1;
}

int CTextFilePageData::FnIndex() const {
  // Relies on the choice item added by the constructor; there is no check for -1 here or in
  // SetFnIndex.
  return items[static_cast<std::size_t>(ChoiceItem())].choice;
}

void CTextFilePageData::SetFnIndex(int index) {
  const auto c = static_cast<std::size_t>(ChoiceItem());
  TextCodeItem& list = items[c];
  // An index outside the list falls back to 7, so a remembered value that no longer fits still
  // selects "%f8".
  if (index < 0 || index >= static_cast<int>(list.choices.size())) index = 7;
  list.choice = index;
  items[c - 1].result = list.choices[static_cast<std::size_t>(index)];
}

bool CTextFilePageData::Click(std::size_t index) {
  const int c = ChoiceItem();
  // The choice may have been set directly in the item, so the button's result is brought up to
  // date from it before the click copies that result.
  if (static_cast<int>(index) + 1 == c) SetFnIndex(items[static_cast<std::size_t>(c)].choice);
  return CTextCodeGridData::Click(index);
}

// ---- 645 / 647 date pages -------------------------------------------------------------

namespace {

// Each row pairs a label with the letters of its code; BuildDatePage puts each prefix in front, so
// '&' and "y4" make "&y4".
const char* const kDateRows[][2] = {
    {"西暦(4桁)", "y4"}, {"西暦(下2桁)", "y"}, {"元号", "Y"},      {"月", "m"},
    {"日", "d"},         {"JAN～DEC", "ma"},   {"SUN～SAT", "wa"}, {"時(12時間)", "h"},
    {"時(24時間)", "H"}, {"分", "M"},          {"秒", "S"},        {"AM・PM", "n"},
    {"前・後", "N"},     {"日～土", "w"},
};

void BuildDatePage(CTextCodeGridData& page,
                   const std::vector<std::pair<char, const char*>>& prefixes) {
  // Column 0 is kept for the row labels, hence the headings and codes start at 1.
  int col = 1;
  for (const auto& p : prefixes) page.items.push_back(Label(0, col++, J(p.second)));
  int row = 1;
  for (const auto& r : kDateRows) {
    page.items.push_back(Label(row, 0, J(r[0])));
    col = 1;
    for (const auto& p : prefixes) {
      const std::string code = std::string(1, p.first) + r[1];
      // The month and weekday abbreviations have no zero-padded form: the
      // text expander reads "%ma" and "%wa" as no code, so the cell stays
      // empty rather than offer a code that shows as typed.
      const bool abbreviation = r[1][0] != '\0' && r[1][1] == 'a';
      if (p.first == '%' && abbreviation) {
        // The column still advances, so the code of the next prefix stays under its own heading.
        ++col;
        continue;
      }
      // The caption is escaped because one of the prefixes is '&': it holds "&&y4" while the
      // result is "&y4".
      page.items.push_back(Button(row, col++, TextCodeEscapeCaption(code), code));
    }
    ++row;
  }
}

}  // namespace

CTextPrintPageData::CTextPrintPageData() {
  templateId = kDlgTextPrintPage;
  title = J("現在日時");
  BuildDatePage(*this, {{'&', "前ｽﾍﾟｰｽ"}, {'%', "前0"}, {'$', "1桁"}});
}

CTextSavePageData::CTextSavePageData() {
  templateId = kDlgTextSavePage;
  title = J("保存日時");
  BuildDatePage(*this, {{'_', "前ｽﾍﾟｰｽ"}, {'=', "前0"}});
}

// ---- the sheet ------------------------------------------------------------------------

CTextEmbedSheetData::CTextEmbedSheetData() : title(J("埋め込み文字（Jww互換）")) {}

// Index 0 and anything unknown give the file page.
CTextCodeGridData& CTextEmbedSheetData::Page(int index) {
  if (index == 1) return print;
  if (index == 2) return save;
  return file;
}

std::string CTextEmbedSheetData::Result(int* page) const {
  const CTextCodeGridData* pages[3] = {&file, &print, &save};
  // Searches from the last page to the first, so if several pages hold a result the later one
  // wins. *page is written just when a result is found.
  for (int i = 2; i >= 0; --i) {
    if (!pages[i]->result.empty()) {
      if (page) *page = i;
      return pages[i]->result;
    }
  }
  return {};
}

// ---- 654 link -------------------------------------------------------------------------

void CTextLinkDlgData::InitFromText(std::string_view text) {
  std::string_view l;
  std::string t;
  // Text that is already a link is split into its two parts for editing. Other text becomes the
  // label, and the target is cleared so that nothing remains from before.
  if (SplitLinkText(text, &l, &t)) {
    label = std::string(l);
    target = t;
  } else {
    label = std::string(text);
    target.clear();
  }
}

const std::vector<std::string>& CTextLinkDlgData::MenuItems() {
  // The items of menu 269 up to its separator (the last one browses).
  static const std::vector<std::string> items = [] {
    std::vector<std::string> v;
    if (const res::Menu* menu = res::FindMenu(kMenuTextLink); menu && !menu->items.empty()) {
      for (const res::MenuItem& it : res::Children(menu->items.front())) {
        if (it.kind != res::MenuItemKind::Item || it.id == kIdLinkBrowse) continue;
        v.emplace_back(it.textCp932);
      }
    }
    return v;
  }();
  return items;
}

std::string CTextLinkDlgData::MenuFragment(int i) {
  const auto& items = MenuItems();
  if (i < 0 || i >= static_cast<int>(items.size())) return {};
  const std::string& s = items[static_cast<std::size_t>(i)];
  // What follows the first blank is the part to insert; later blanks belong to it, so "X ab c"
  // gives "ab c". An item without a blank adds nothing.
  const std::size_t blank = s.find(' ');
  return blank == std::string::npos ? std::string() : s.substr(blank + 1);
}

// Appends to the target, so several picks build up one string, whereas OnBrowse replaces it.
void CTextLinkDlgData::AppendMenuItem(int i) { target += MenuFragment(i); }

void CTextLinkDlgData::OnBrowse(std::string_view pathCp932) {
  target = std::string(pathCp932);
  // A label already entered is kept. An empty one takes the name after the last '/': "dir/a.jww"
  // gives "a.jww", and a path without '/' is used whole.
  if (label.empty()) {
    const std::size_t slash = pathCp932.rfind('/');
    label = std::string(slash == std::string_view::npos ? pathCp932 : pathCp932.substr(slash + 1));
  }
}

bool CTextLinkDlgData::OnOK(const std::function<void()>& beep, Field* focus) {
  // The label is checked before the target, so with both empty the focus goes to the label. *focus
  // is written on success too, as kFieldNone.
  Field empty = label.empty() ? kFieldLabel : target.empty() ? kFieldTarget : kFieldNone;
  if (focus) *focus = empty;
  if (empty != kFieldNone) {
    if (beep) beep();
    return false;
  }
  result = "<A HREF=\"" + target + "\">" + label + "</A>";
  return true;
}

// ---- hooks and the entry dialog's calls ---------------------------------------------

TextCodeDlgHooks& TextCodeDlgs() {
  static TextCodeDlgHooks hooks;
  return hooks;
}

void TextCodeBeep() {
  if (TextCodeDlgs().beep) TextCodeDlgs().beep();
}

namespace {

template <typename Data>
bool RunGrid(const std::function<int(Data&)>& run, std::string* code) {
  Data data;
  // The hook is tested before it is called, and both OK and a result are required. *code is left
  // untouched on failure.
  if (!run || run(data) != kTextCodeIdOk || data.result.empty()) return false;
  if (code) *code = data.result;
  return true;
}

}  // namespace

bool RunTextStyleDlg(std::string* code) { return RunGrid(TextCodeDlgs().runStyle, code); }
bool RunTextSpecialDlg(std::string* code) { return RunGrid(TextCodeDlgs().runSpecial, code); }
bool RunTextEqualDlg(std::string* code) { return RunGrid(TextCodeDlgs().runEqual, code); }
bool RunTextReduceDlg(std::string* code) { return RunGrid(TextCodeDlgs().runReduce, code); }

// Not built on RunGrid because the data needs the values at construction and bCode has to be
// returned as well.
bool RunTextPropertyDlg(const std::array<std::string, 6>& values, std::string* result, int* bCode) {
  const auto& run = TextCodeDlgs().runProperty;
  CTextPropertyDlgData data(values);
  if (!run || run(data) != kTextCodeIdOk || data.result.empty()) return false;
  if (result) *result = data.result;
  if (bCode) *bCode = data.bCode;
  return true;
}

bool RunTextEmbedSheet(std::string* code) {
  const auto& run = TextCodeDlgs().runSheet;
  if (!run) return false;
  CTextEmbedSheetData data;
  data.activePage = g_TextEmbedSheetPage;
  // The remembered state goes in before the dialog runs and the choice is read back afterwards,
  // even when no code was picked. The page is remembered only with a code.
  data.file.SetFnIndex(g_TextEmbedFnIndex);
  // The hook's return value is not used; a result on one of the pages is what counts as a choice.
  run(data);
  g_TextEmbedFnIndex = data.file.FnIndex();
  int page = 0;
  std::string chosen = data.Result(&page);
  if (chosen.empty()) return false;
  g_TextEmbedSheetPage = page;
  if (code) *code = std::move(chosen);
  return true;
}

bool RunTextLinkDlg(std::string_view text, std::string* result) {
  const auto& run = TextCodeDlgs().runLink;
  CTextLinkDlgData data;
  data.InitFromText(text);
  if (!run || run(data) != kTextCodeIdOk || data.result.empty()) return false;
  if (result) *result = data.result;
  return true;
}

// ---- helpers of other dialogs -------------------------------------------------------

bool NumParsePercent(const char* text, double* value) {
  if (!text || NumCheckDecimal(text) <= 0) return false;
  const double v = NumAtof(text);
  // Accepts values above 0 up to and including 100. Written as a negated range so that a NaN,
  // which fails both comparisons, is rejected as well.
  if (!(v > 0.0 && v <= 100.0)) return false;
  if (value) *value = v;
  return true;
}

namespace {
constexpr std::string_view kParamePosSection = "Settings";
constexpr std::string_view kParamePosKey = "ParamePos";

// "%d,%d" with optional blanks before each number.
bool ParsePoint(std::string_view s, int* x, int* y) {
  const char* p = s.data();
  const char* end = p + s.size();
  auto number = [&](int* out) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    // std::from_chars accepts a minus sign but no plus, so a plus is skipped by hand. "+12, 34"
    // gives 12 and 34, while "12 ,34" fails because a blank before the comma is not allowed for.
    // Anything after the second number is ignored.
    if (p < end && *p == '+') ++p;
    auto [next, ec] = std::from_chars(p, end, *out);
    if (ec != std::errc()) return false;
    p = next;
    return true;
  };
  if (!number(x)) return false;
  if (p >= end || *p != ',') return false;
  ++p;
  return number(y);
}
}  // namespace

bool DlgLoadParamePos(const cw::Profile& profile, DlgRect* rect) {
  if (!profile.HasValue(kParamePosSection, kParamePosKey)) return false;
  int x = 0;
  int y = 0;
  if (!ParsePoint(profile.GetString(kParamePosSection, kParamePosKey), &x, &y)) return false;
  if (rect) {
    // Only the position is stored, so the size is taken from the current rectangle before its
    // corner changes. A rectangle from (10, 10) to (110, 60) with "5,7" stored becomes (5, 7) to
    // (105, 57).
    const int w = rect->right - rect->left;
    const int h = rect->bottom - rect->top;
    rect->left = x;
    rect->top = y;
    rect->right = x + w;
    rect->bottom = y + h;
  }
  return true;
}

bool DlgSaveParamePos(cw::Profile& profile, int x, int y) {
  // Enough for two 32-bit numbers with signs: 11 characters each, the comma and the terminator
  // make 24. The format is the one ParsePoint reads.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d,%d", x, y);
  return profile.WriteString(kParamePosSection, kParamePosKey, buf);
}

}  // namespace tv
