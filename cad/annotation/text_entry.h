#pragma once
// Typed text: the pending text and the data and logic of the entry dialogs.
//
// Every text the user types reaches the drawing through the pending text: the
// one-line entry (CText1Dlg, template 439 "文字") and the multi-line entry
// (CTextnDlg, template 421 "複数行文字") store their result there, the text
// commands place a copy of it.  Each drawing's session keeps its own pending
// text (CommandState::pendingText); the dialogs are handed the one they fill.  CTextrDlg (461 "置換え文字") asks for one
// replacement string, CTextRepDlg (462 "文字列の置換え") for a search and a
// replacement string.
//
// The classes below hold what the dialogs show and what their buttons do;
// the windows themselves are drawn by cad/shell, which answers the run hooks
// of TextEntry() (tests answer them too).  A dialog is used like this:
//
//   CText1Dlg dlg(pending, doc);   // doc: preview document (may be null)
//   dlg.bShowOptionalButtons = false;
//   if (dlg.DoModal() == kTextIdOk && pending) ...
//
// All texts are CP932 bytes; paths are UTF-8.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/engine/text_entry_settings.h"

namespace tv {

class CDrawDoc;
class CText1Dlg;
class CTextnDlg;
class CTextrDlg;
class CTextRepDlg;

inline constexpr int kTextIdOk = 1;
inline constexpr int kTextIdCancel = 2;

// Text files larger than this are refused (pending text, multi-line entry,
// editor read-back, word lists).
inline constexpr std::uintmax_t kTextFileMaxBytes = 4u * 1024u * 1024u;

// Message 966 "Shift JIS以外のテキストファイルです。 ".
inline constexpr unsigned kMsgNotShiftJis = 966;

// ---- the pending text ----------------------------------------------------------------------
// The text about to be placed (CP932); empty optional when there is none.
using PendingText = std::optional<std::string>;

// Frees the pending text.
void TextFreePending(PendingText& pending);
// Replaces the pending text; an empty text frees it.
void TextSetPending(PendingText& pending, std::string text);
// Replaces the pending text by the whole content of the file.  false (and
// the pending text freed) when the file cannot be opened, is not read to
// its full length or is larger than kTextFileMaxBytes (a message is shown
// through TextEntry().message for the last).
bool TextLoadPendingFromFile(PendingText& pending, const std::filesystem::path& path);

// ---- input method ----------------------------------------------------------------------------
// A window's input-method context.  The shell wraps the platform's input
// method; tests count calls.
class TextImeWindow {
 public:
  virtual ~TextImeWindow() = default;
  virtual bool IsOpen() const = 0;
  virtual void SetOpen(bool open) = 0;
};

// Whether the main window's input method was open when a key went down in
// the view or the command tree (0 while Ctrl or Alt was held).
extern int g_ImeOpenAtKeyDown;  // process-wide: the one main window's input method

bool ImeIsOpen(const TextImeWindow* window);
void ImeSetOpen(TextImeWindow* window, bool open);
// At the opening of an entry dialog: the main window's input method
// (TextEntry().mainIme) is set open or closed as it was when the last entry
// dialog closed; the first time as the settings' bImeAtTextEntry says
// (closed without settings).
void ImeRestoreForTextEntry(const TextEntrySettings* settings, TextImeWindow* window = nullptr);
// When an entry dialog goes away: remembers whether the main window's
// input method is open and closes it.
void ImeSaveAndClose();
// Key down in the view or the command tree: notes the main window's state.
void TextImeNoteOpenOnKeyDown(TextImeWindow* window, bool ctrlOrAltHeld);
// Key up that started a text entry: the input method is closed and opened
// again, and the note cleared.
void TextImeResetOnKeyUp(TextImeWindow* window);
// The view's and the command tree's key events: a key down the key
// dispatcher did not take notes the main window's input method
// (TextEntry().mainIme), one it took clears the note; a key up after a key
// down noted open resets the input method.
void TextImeOnViewKeyDown(bool ctrlOrAltHeld, bool handled);
void TextImeOnViewKeyUp();

// ---- live preview ----------------------------------------------------------------------------
// The frame of the text being typed, for the view's temporary drawing.
struct TextPreviewFrame {
  double width = 0;
  double height = 0;
  double offsetX = 0;  // the frame centre's offset from the anchor
  double offsetY = 0;
  double angle = 0;  // degrees
};

// The text defaults the preview measures with.
struct TextPreviewParams {
  int format = 0;
  double lineSpacing = 0;
  int originCode = 0;  // 0-8
  double angle = 0;
};

// Measures text with the parameters; false for an empty text or one that
// measures nothing.
bool TextComputePreviewFrame(const CDrawDoc& doc, std::string_view text,
                             const TextPreviewParams& params, TextPreviewFrame* out);

// ---- code buttons -----------------------------------------------------------------------------
// What a code dialog gives back to the one-line entry.
struct TextCodeAnswer {
  enum Action { None = 0, Append = 1, ReplaceAndOk = 2 };
  int action = None;
  std::string code;  // CP932
};
// A code dialog run for the current text (CP932) of the one-line entry.
using TextCodeHook = std::function<TextCodeAnswer(const std::string& text, CDrawDoc* doc)>;

// ---- what the dialogs take from the application --------------------------------------------
struct TextEntryEnv {
  // The typed-text history (newest first) and how a text joins it.
  std::function<std::vector<std::string>()> history;
  std::function<void(const std::string& textCp932)> addHistory;

  // The recent word-list files (newest first).  Unset: none.
  std::function<std::vector<std::string>()> recentWordFiles;
  // Called when the word-list file or the check box of the settings a
  // dialog was handed changed (the application notes the file among its
  // recent word-list files).
  std::function<void(const TextEntrySettings&)> wordSettingsChanged;

  // Input method: the main window's context.
  TextImeWindow* mainIme = nullptr;

  // Services.  Unset: the system clock, no beep, no message.
  std::function<std::time_t()> now;
  std::function<void()> beep;
  std::function<void(const std::string& textCp932)> message;

  // Live preview: the text defaults and the frame drawing (null frame:
  // erase).  Unset: no preview.
  std::function<TextPreviewParams()> previewParams;
  std::function<void(const TextPreviewFrame* frame)> showPreview;

  // Starts the outside text editor on the file and waits for it; false
  // when no editor could be started.  Unset: no editor.
  std::function<bool(const std::filesystem::path& file)> runEditor;

  // The code buttons of the one-line entry.  Unset: the button does nothing.
  TextCodeHook runProperty;  // "プロパティ"
  TextCodeHook runLink;  // "リンク文字"
  TextCodeHook runEmbedded;  // "埋め込み文字"
  TextCodeHook runStyle;  // "書体"
  TextCodeHook runSpecial;  // "特殊文字"
  TextCodeHook runEqual;  // "均等割付"
  TextCodeHook runReduce;  // "均等縮小"

  // The dialogs: kTextIdOk or kTextIdCancel.  Unset: Cancel.
  std::function<int(CText1Dlg&)> runText1;
  std::function<int(CTextnDlg&)> runTextn;
  std::function<int(CTextrDlg&)> runTextr;
  std::function<int(CTextRepDlg&)> runTextRep;
};

// The environment of the entry dialogs: the services and window hooks of
// the one main frame.  The settings the dialogs follow (word list, input
// method at the first entry, editor font) are the program's
// TextEntrySettings, handed to each dialog by its caller.
TextEntryEnv& TextEntry();

// ---- the one-line entry (template 439 "文字") -----------------------------------------------
// Control ids.
inline constexpr int kIdcTextNow = 1738;  // "現在日時"
inline constexpr int kIdcTextProperty = 1689;  // "プロパティ"
inline constexpr int kIdcTextCalc = 1739;  // "計算式(Ctrl+W)"
inline constexpr int kIdcTextLink = 1749;  // "リンク文字"
inline constexpr int kIdcTextEmbedded = 1740;  // "埋め込み文字"
inline constexpr int kIdcTextStyle = 1741;  // "書体"
inline constexpr int kIdcTextSpecial = 1742;  // "特殊文字"
inline constexpr int kIdcTextEqual = 1743;  // "均等割付"
inline constexpr int kIdcTextReduce = 1744;  // "均等縮小"
inline constexpr int kIdcWordOpen = 1285;  // "開く"
inline constexpr int kIdcWordAdd = 1283;  // "単語登録"
inline constexpr int kIdcWordDelete = 1287;  // "単語削除"

class CText1Dlg {
 public:
  // pending: the pending text the dialog opens with and OK replaces;
  // settings: the program's text entry settings the word list follows and
  // changes (null: the dialog's own defaults, no word-list file).
  explicit CText1Dlg(PendingText& pending, CDrawDoc* previewDoc = nullptr,
                     TextEntrySettings* settings = nullptr);
  ~CText1Dlg();
  CText1Dlg(const CText1Dlg&) = delete;
  CText1Dlg& operator=(const CText1Dlg&) = delete;

  // Set by the caller.
  CDrawDoc* pDoc = nullptr;  // preview document (null: no preview)
  bool bPreview = true;
  bool bShowOptionalButtons = true;  // "連続(&R)" and "複数行(&N)..."
  bool bAddToHistory = true;

  // Read by the caller after DoModal.
  bool bMultiLine = false;
  bool bContinuous = false;
  bool bFinish = false;
  bool bClosed = false;  // closed with the close box

  // Runs the dialog through TextEntry().runText1 (opening, the hook, and
  // OK's result or Cancel).
  int DoModal();

  // The settings the dialog follows.
  TextEntrySettings& Settings() { return *m_settings; }

  // ---- what the window shows ----
  std::string text;  // the combo box (CP932)
  std::vector<std::string> historyItems;  // the combo box's list
  std::vector<std::string> words;  // the word list
  int wordSel = -1;  // selected word, -1 none
  bool bWordsChanged = false;
  bool bWordListEnabled = false;

  // The window calls these.
  void OnInitDialog();
  // After any change of text: preview and the button states.
  void OnTextChanged();
  // The window moved: the preview is taken off until the next change.
  void OnMove() { HidePreview(); }
  bool IsCalcEnabled() const;
  bool IsWordAddEnabled() const;
  bool IsWordDeleteEnabled() const;
  // The list entry nearest to text (for scrolling), -1 for an empty list.
  int NearestWord() const;
  // "%d 行" with the count, or "" for an empty list (CP932).
  std::string WordCountLabel() const;

  // Loads the word-list file; false when it cannot be opened.  Message 966
  // ends the loading at the first line that is not Shift-JIS.
  bool LoadWordList();
  // Writes the list (one entry per line); clears the changed flag.
  bool SaveWordList();
  // Adds a word where the sort setting puts it; false when already listed
  // or empty.
  bool AddWord(const std::string& word);
  // "開く" after the file dialog: saves a changed list, loads path and
  // puts it at the top of the recent word-list files.
  void OpenWordFile(const std::string& path);
  // "単語一覧(&W)" toggled.
  void OnWordListCheck(bool checked);
  // "単語登録" / "単語削除".
  void OnWordAdd();
  void OnWordDelete();
  // A click on entry i; a right click appends it.
  void OnWordClick(int i);
  void OnWordRightClick(int i);

  // "現在日時": appends "%Y/%m/%d %H:%M".
  void OnNow();
  // "計算式": appends "=" and the result; on a syntax error beeps and
  // appends nothing (false).
  bool OnCalc();
  // A code button (kIdcTextProperty ... kIdcTextReduce): true when the
  // dialog is to end with OK.
  bool OnCodeButton(int idc);
  // Appends s to the text.
  void AppendText(const std::string& s);

  // The ending buttons: the value the dialog ends with.
  int OnMultiLineButton();  // "複数行(&N)..." -> OK
  int OnContinuousButton();  // "連続(&R)" -> OK
  int OnFinishButton();  // "終了(&X)" -> Cancel
  int OnCloseBox();  // the window's close box -> Cancel

  // OK's work (DoModal calls it when the hook returns kTextIdOk).
  void OnOK();

 private:
  void HidePreview();
  PendingText& m_pending;
  TextEntrySettings m_ownSettings;
  TextEntrySettings* m_settings;
  bool m_previewShown = false;
  bool m_opened = false;
};

// The formula rule of "計算式" on a text: "text=result" with as many
// decimals as the text's longest decimal part; nullopt on a syntax error.
std::optional<std::string> TextCalcAppend(const std::string& text);

// ---- the multi-line entry (template 421 "複数行文字") ---------------------------------------
inline constexpr int kIdcTextnOpen = 1835;  // "開く(Ctrl+O)"
inline constexpr int kIdcTextnSave = 1836;  // "保存(Ctrl+S)"
inline constexpr int kIdcTextnEditor = 1288;  // "エディタ(Ctrl+T)"

// What a key with Ctrl held does in the multi-line window.
enum class TextnKey { Pass, Swallow, Ok, Open, Save, Editor };

class CTextnDlg {
 public:
  // pending: the pending text the dialog opens with and OK replaces;
  // settings: the program's text entry settings (null: defaults).
  explicit CTextnDlg(PendingText& pending, CDrawDoc* previewDoc = nullptr,
                     const TextEntrySettings* settings = nullptr);
  ~CTextnDlg();
  CTextnDlg(const CTextnDlg&) = delete;
  CTextnDlg& operator=(const CTextnDlg&) = delete;

  CDrawDoc* pDoc = nullptr;
  bool bPreview = true;
  std::string title;  // window title (CP932); empty: "複数行文字"
  std::string text;  // lines separated by CR LF (CP932)
  bool bFinish = false;

  int DoModal();

  // The settings the dialog follows (the editor font, the input method).
  const TextEntrySettings& Settings() const { return *m_settings; }

  void OnInitDialog();
  void OnTextChanged();
  // The window moved: the preview is taken off until the next change.
  void OnMove() { HidePreview(); }
  bool IsSaveEnabled() const { return !text.empty(); }
  // Ctrl + key (an upper-case letter, or '\r' for Enter).
  TextnKey OnCtrlKey(char key) const;

  // "開く": loads the file (empty lines dropped, tabs to blanks, CR LF after
  // every line).  false with a message (966, the size limit or the open
  // error) and the text unchanged.
  bool OpenFile(const std::string& path);
  // "保存": writes the text.
  bool SaveFile(const std::string& path);
  // "エディタ": the text goes to a private temporary file, the outside
  // editor edits it, the result is read back as by OpenFile; the file is
  // deleted on every path.  false when nothing was read back.
  bool OnEditor();

  int OnFinishButton();  // "終了(&X)" -> Cancel
  void OnOK();

 private:
  void HidePreview();
  PendingText& m_pending;
  TextEntrySettings m_ownSettings;
  const TextEntrySettings* m_settings;
  bool m_previewShown = false;
  bool m_opened = false;
};

// Reads a text file for the multi-line entry; false with *message (CP932)
// set when it is refused.
bool TextReadLinesFile(const std::filesystem::path& path, std::string* text, std::string* message);

// ---- replacement string (template 461 "置換え文字") -----------------------------------------
class CTextrDlg {
 public:
  CTextrDlg();
  ~CTextrDlg();
  std::string name = "<>";  // the variable's name shown (CP932)
  std::string result;  // the typed replacement (CP932)
  std::vector<std::string> historyItems;
  // The program's text entry settings (input method); null: defaults.
  const TextEntrySettings* settings = nullptr;
  int DoModal();
};

// ---- search and replace strings (template 462 "文字列の置換え") ------------------------------
class CTextRepDlg {
 public:
  std::string search;  // "検索する文字列(&N):"
  std::string replace;  // "置換後の文字列(&P):"
  std::vector<std::string> historyItems;
  // The program's text entry settings (input method); null: defaults.
  const TextEntrySettings* settings = nullptr;
  int DoModal();
};

}  // namespace tv
