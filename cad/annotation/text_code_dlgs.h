#pragma once
// The small code dialogs of the one-line text entry.
//
// Each is a grid of buttons whose captions are control codes (style,
// special characters, equal distribution and reduction), embedded-text
// codes (the file-name, current-date and saved-date pages of the sheet
// "埋め込み文字（Jww互換）"), the drawing's properties, or the link dialog
// that builds <A HREF="target">label</A>.  A click closes the dialog with
// the chosen string: the entry dialog appends it to its text or, for an
// embedded-text code, makes it the whole text.
//
// The data and the choice logic live here; cad/shell shows the dialogs in
// Qt through the hooks of TextCodeDlgs() (tests answer them).  Every text
// is a CP932 byte string.  Captions are kept in the toolkit's form: '&'
// marks the mnemonic and "&&" shows one '&'.
//
// Also here: NumParsePercent, and the remembered position of the
// parametric-part dialogs (DlgLoadParamePos / DlgSaveParamePos).

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cw {
class Profile;
}

namespace tv {

// Dialog results of the hooks.
inline constexpr int kTextCodeIdOk = 1;
inline constexpr int kTextCodeIdCancel = 2;

// Template ids.
inline constexpr int kDlgTextProperty = 646;  // "プロパティの文字"
inline constexpr int kDlgTextFilePage = 648;  // "ファイル名"
inline constexpr int kDlgTextPrintPage = 645;  // "現在日時"
inline constexpr int kDlgTextSavePage = 647;  // "保存日時"
inline constexpr int kDlgTextStyle = 649;  // "書体 （Jww互換）"
inline constexpr int kDlgTextSpecial = 650;  // "特殊文字 （Jww互換）"
inline constexpr int kDlgTextEqual = 651;  // "均等割付 （Jww互換）"
inline constexpr int kDlgTextReduce = 652;  // "均等縮小 （Jww互換）"
inline constexpr int kDlgTextLink = 654;  // "リンク文字"
inline constexpr int kMenuTextLink = 269;  // "Link"
inline constexpr int kIdLinkBrowse = 1642;  // "参照(&B)..." of menu 269

// The text a caption shows: "&&" becomes '&', a lone '&' (the mnemonic
// mark) is dropped.  "&&y4" shows "&y4", "&0 abc" shows "0 abc".
std::string TextCodeShownCaption(std::string_view caption);
// A caption that shows text as it stands: every '&' doubled.
std::string TextCodeEscapeCaption(std::string_view text);

// One cell of a code dialog's grid: a button, a label or (file-name page)
// the drop-down list of the "%fn" codes.
enum class TextCodeItemKind { Button, Label, Choice };

struct TextCodeItem {
  TextCodeItemKind kind = TextCodeItemKind::Button;
  int row = 0;
  int col = 0;
  int colSpan = 1;
  std::string caption;  // toolkit form (see above), CP932
  std::string result;  // what a click gives (buttons)
  bool enabled = true;
  int tag = 0;  // per dialog (the property dialog: 1 for a code button)
  // Choice items: the entries and the current one.
  std::vector<std::string> choices;
  int choice = 0;
  // A group box title the item belongs to (CP932), may be empty.
  std::string group;
};

// A dialog (or sheet page) made of a grid of code buttons.  The result is
// empty until a button is clicked; a click on an enabled button stores its
// result and closes the dialog with OK.
class CTextCodeGridData {
 public:
  virtual ~CTextCodeGridData() = default;

  int templateId = 0;
  std::string title;  // CP932
  std::vector<TextCodeItem> items;
  std::string result;
  // The caption of the closing button ("閉じる"), empty for sheet pages.
  std::string closeCaption;

  // A click on item index: false (nothing stored) when it is no enabled
  // button; else the result is stored and true returned.
  virtual bool Click(std::size_t index);
  // The index of the button whose shown caption is shownCaption, or -1.
  int FindButton(std::string_view shownCaption) const;
  // Click(FindButton(shownCaption)); false when there is none.
  bool ClickCaption(std::string_view shownCaption);
};

// 649 "書体 （Jww互換）": ^! ^/ ^_ ^- ^$0..^$F ^# ^* ^^.
class CTextStyleDlgData : public CTextCodeGridData {
 public:
  CTextStyleDlgData();
};

// 650 "特殊文字 （Jww互換）": ^u ^d ^c ^o ^b ^B ^n and their examples.
class CTextSpecialDlgData : public CTextCodeGridData {
 public:
  CTextSpecialDlgData();
};

// 651 "均等割付 （Jww互換）": the middle dots, ｽﾍﾟｰｽ (one blank) and examples.
class CTextEqualDlgData : public CTextCodeGridData {
 public:
  CTextEqualDlgData();
};

// 652 "均等縮小 （Jww互換）": ^1..^9 and the example.
class CTextReduceDlgData : public CTextCodeGridData {
 public:
  CTextReduceDlgData();
};

// The six strings of the property dialog.
enum TextPropertyIndex {
  kTextPropFullPath = 0,
  kTextPropFileName = 1,
  kTextPropTitle = 2,
  kTextPropSubject = 3,
  kTextPropAuthor = 4,
  kTextPropKeywords = 5,
};

struct EmbeddedTextSource;

// The six strings of a drawing: its full path, the file name of that path
// (both empty for a drawing without a path), and the summary's title,
// subject, author and keywords.
std::array<std::string, 6> TextPropertyValuesOf(const EmbeddedTextSource& source);

// 646 "プロパティの文字": buttons "&0".."&5" with the values (disabled when
// the value is empty) and the code buttons "&path" ... "&keyw".
class CTextPropertyDlgData : public CTextCodeGridData {
 public:
  explicit CTextPropertyDlgData(const std::array<std::string, 6>& values = {});

  std::array<std::string, 6> values;
  // 1 when the result is an embedded-text code (the caller makes it the
  // whole text), 0 for a value (the caller appends it).
  int bCode = 0;

  // The index of value button i (0-5) and of code button i in items.
  int ValueButton(int i) const;
  int CodeButton(int i) const;
  bool Click(std::size_t index) override;
};

// 648 "ファイル名": file name, editing time, saved date, memo and scale
// codes, and "%fn" with its list %f1..%ff.
class CTextFilePageData : public CTextCodeGridData {
 public:
  // fnIndex: the preselected entry of the "%fn" list (0-14).
  explicit CTextFilePageData(int fnIndex = 7);
  // The codes of the "%fn" list: "%f1" ... "%ff".
  static std::vector<std::string> FnCodes();
  // The index of the list in items, and its current entry.
  int ChoiceItem() const;
  int FnIndex() const;
  void SetFnIndex(int index);
  bool Click(std::size_t index) override;
};

// 645 "現在日時": rows y4 y Y m d ma wa h H M S n N w with the prefixes
// '&' (前ｽﾍﾟｰｽ), '%' (前0) and '$' (1桁).
class CTextPrintPageData : public CTextCodeGridData {
 public:
  CTextPrintPageData();
};

// 647 "保存日時": the same rows with the prefixes '_' and '='.
class CTextSavePageData : public CTextCodeGridData {
 public:
  CTextSavePageData();
};

// The sheet "埋め込み文字（Jww互換）" over the three pages.
class CTextEmbedSheetData {
 public:
  CTextEmbedSheetData();
  std::string title;  // CP932
  CTextFilePageData file;
  CTextPrintPageData print;
  CTextSavePageData save;
  int activePage = 0;  // 0 file name, 1 current date, 2 saved date

  // The page with index 0-2.
  CTextCodeGridData& Page(int index);
  // The chosen code: the pages examined from the last to the first, the
  // first holding a result wins; its index into *page (may be null).
  // Empty (and *page untouched) when none holds one.
  std::string Result(int* page = nullptr) const;
};

// 654 "リンク文字".
class CTextLinkDlgData {
 public:
  std::string label;  // "文字(&M):"
  std::string target;  // "ﾘﾝｸ先(&L):"
  std::string result;

  enum Field { kFieldNone = 0, kFieldLabel = 1, kFieldTarget = 2 };

  // Label and target of a link text, or the text as label.
  void InitFromText(std::string_view text);
  // Menu 269 without its browse item: the seven items ("&1 http://www."
  // ...), and the fragment item i (0-6) appends to the target.
  static const std::vector<std::string>& MenuItems();
  static std::string MenuFragment(int i);
  // A chosen menu item: its fragment appended to the target.
  void AppendMenuItem(int i);
  // "参照(&B)...": pathCp932 becomes the target; with an empty label the
  // file name becomes the label.
  void OnBrowse(std::string_view pathCp932);
  // OK: a label and a target are required (else beep, *focus names the
  // empty field and false is returned); then result is
  // <A HREF="target">label</A>.
  bool OnOK(const std::function<void()>& beep, Field* focus = nullptr);
};

// What the dialogs ask of the outside: showing them (IDOK 1 / IDCANCEL 2)
// and the warning beep.  cad/shell installs Qt; tests answer them.  Unset
// run hooks cancel.
struct TextCodeDlgHooks {
  std::function<int(CTextStyleDlgData&)> runStyle;
  std::function<int(CTextSpecialDlgData&)> runSpecial;
  std::function<int(CTextEqualDlgData&)> runEqual;
  std::function<int(CTextReduceDlgData&)> runReduce;
  std::function<int(CTextPropertyDlgData&)> runProperty;
  std::function<int(CTextEmbedSheetData&)> runSheet;
  std::function<int(CTextLinkDlgData&)> runLink;
  // "すべてのファイル|*.*||": a chosen path (CP932); false when cancelled.
  std::function<bool(std::string* pathCp932)> browseFile;
  std::function<void()> beep;
};

// The process-wide hooks.
TextCodeDlgHooks& TextCodeDlgs();
// The beep of the hooks (nothing when unset).
void TextCodeBeep();

// ---- what the entry dialog calls -------------------------------------------------
// Each runs its dialog through the hooks; true with the chosen string in
// *code when the dialog closed with OK and a string was chosen.
bool RunTextStyleDlg(std::string* code);
bool RunTextSpecialDlg(std::string* code);
bool RunTextEqualDlg(std::string* code);
bool RunTextReduceDlg(std::string* code);
// values: full path, file name, title, subject, author, keywords.  *bCode
// (may be null): 1 when *result is an embedded-text code.
bool RunTextPropertyDlg(const std::array<std::string, 6>& values, std::string* result, int* bCode);
// The embedded-text sheet, opened on the page used last with the list
// entry used last; a chosen code remembers its page.
bool RunTextEmbedSheet(std::string* code);
// The link dialog over the current text; *result the link text.
bool RunTextLinkDlg(std::string_view text, std::string* result);

// The sheet's remembered page and "%fn" entry (application memory).
extern int g_TextEmbedSheetPage;  // process-wide: reopens where any drawing left it
extern int g_TextEmbedFnIndex;  // process-wide: as the page, for every drawing

// ---- helpers of other dialogs -------------------------------------------------------
// True with *value when the text passes NumCheckDecimal and 0 < value <=
// 100; *value is written only then.
bool NumParsePercent(const char* text, double* value);

// A window rectangle in screen pixels.
struct DlgRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Section "Settings", key "ParamePos", "%d,%d".  Loading moves *rect so
// that its top-left corner is the stored point (its size kept); false
// (rect untouched) when the value is missing or unreadable.
bool DlgLoadParamePos(const cw::Profile& profile, DlgRect* rect);
bool DlgSaveParamePos(cw::Profile& profile, int x, int y);

}  // namespace tv
