/*
 * Runs the text entry dialogs without drawing them: it holds their state, the text carried between
 * them, the word list, the input-method state and the preview box. Windows, beeps, history and
 * editors are reached through the hooks in TextEntry(), and a dialog whose run hook is unset ends
 * as cancelled. DoModal of the two entry dialogs loads the pending text, lets the hook drive the
 * On... handlers, and on OK stores the text back as pending. The caller reads it there, which is
 * also how a one-line entry passes its text to the multi-line one. Texts are handled as CP932
 * bytes.
 */
#include "cad/annotation/text_entry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "cad/annotation/text_code_dlgs.h"
#include "cad/annotation/text_layout.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/meas_format.h"
#include "cad/res/res.h"
#include "common/geometry/expr.h"
#include "common/geometry/geo_textbox.h"
#include "common/geometry/str.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"
#include "platform/temp_dir.h"
#include "common/geometry/numfmt.h"

namespace tv {

// Set to 1 at a key-down without Ctrl or Alt while the input method is open. The matching key-up
// acts on it and clears it, so one key-down gives at most one reset.
int g_ImeOpenAtKeyDown = 0;

namespace {

// The input-method state remembered when the last entry dialog closed.
std::optional<bool> s_imeAtLastClose;

// A message is dropped silently when no message hook is installed, so callers must also report
// failure through their return value.
void Message(const std::string& textCp932) {
  if (TextEntry().message) TextEntry().message(textCp932);
}

void Beep() {
  if (TextEntry().beep) TextEntry().beep();
}

// The resource string wins; the built-in wording covers a resource lookup that gives nothing.
std::string NotShiftJisText() {
  const std::string_view s = res::StringCp932(kMsgNotShiftJis);
  if (!s.empty()) return std::string(s);
  return cw::Utf8ToCp932("Shift JIS以外のテキストファイルです。 ");
}

std::string TooLargeText() {
  return cw::Utf8ToCp932("テキストファイルが大きすぎます（4 MB まで）。");
}

// A line is refused when its bytes look like another multi-byte encoding.
bool IsShiftJisLine(const std::string& line) {
  // Relies on the order of the encoding constants: each value up to and including
  // STR_ENCODING_SJIS is accepted. A constant inserted below it would be accepted too.
  return StrDetectEncoding(line.c_str()) <= STR_ENCODING_SJIS;
}

// Compares as unsigned bytes because char may be signed: a CP932 lead byte such as 0x82 would then
// be negative and sort before ASCII letters. The word list's sorting and its nearest-word search
// both use this order, so they must keep sharing it.
bool ByteLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// Reads the file when it exists and is not over the size limit.
// 0 read, 1 cannot be opened, 2 too large.
int ReadLimited(const std::filesystem::path& path, std::string* bytes) {
  // The error_code form keeps a missing or unreadable path from throwing; it becomes result 1. A
  // file of exactly kTextFileMaxBytes is still read.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return 1;
  if (size > kTextFileMaxBytes) return 2;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 1;
  bytes->assign(static_cast<std::size_t>(size), '\0');
  in.read(bytes->data(), static_cast<std::streamsize>(size));
  // A short read, for example when the file shrank after its size was taken, counts as a failure,
  // so a caller does not take the zero-filled tail for text.
  if (static_cast<std::uintmax_t>(in.gcount()) != size) return 1;
  return 0;
}

// Splits bytes into lines (LF, CR LF or CR ends a line).
std::vector<std::string> SplitLines(const std::string& bytes) {
  // Blank lines are kept as empty strings, but a final line end adds no extra line: "a\r\n\r\nb"
  // gives "a", "", "b", and "a\n" gives just "a". Scanning by byte works for CP932 because its
  // trail bytes start at 0x40, above CR and LF.
  std::vector<std::string> lines;
  std::string cur;
  bool any = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(cur);
      cur.clear();
      any = false;
      // Steps over the LF of a CR LF pair, which would otherwise produce an empty line after each
      // real one.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) lines.push_back(cur);
  return lines;
}

// A plain byte replacement cannot damage a two-byte character, since a CP932 trail byte is never a
// tab.
void TabsToBlanks(std::string& s) { std::replace(s.begin(), s.end(), '\t', ' '); }

// Updates the preview box for the text. *shown records whether a box is up, so the hook gets null
// just once when the text stops having a frame, and not on each change after that.
void ShowPreview(CDrawDoc* doc, bool enabled, const std::string& text, bool* shown) {
  TextEntryEnv& env = TextEntry();
  if (!doc || !enabled || !env.showPreview || !env.previewParams) return;
  TextPreviewFrame frame;
  if (TextComputePreviewFrame(*doc, text, env.previewParams(), &frame)) {
    env.showPreview(&frame);
    *shown = true;
  } else if (*shown) {
    env.showPreview(nullptr);
    *shown = false;
  }
}

// May be called repeatedly: once *shown is false the hook is not called again. DoModal and the
// destructors both depend on this.
void ErasePreview(bool* shown) {
  if (*shown && TextEntry().showPreview) TextEntry().showPreview(nullptr);
  *shown = false;
}

}  // namespace

namespace {

// The code buttons run the code dialogs by default.
TextCodeHook AppendHook(bool (*run)(std::string*)) {
  // The lambda keeps the function pointer by value, so the hook outlives this call. When the
  // dialog returns false the answer keeps its default action.
  return [run](const std::string&, CDrawDoc*) {
    TextCodeAnswer a;
    if (run(&a.code)) a.action = TextCodeAnswer::Append;
    return a;
  };
}

TextEntryEnv MakeDefaultEnv() {
  TextEntryEnv env;
  env.runStyle = AppendHook(&RunTextStyleDlg);
  env.runSpecial = AppendHook(&RunTextSpecialDlg);
  env.runEqual = AppendHook(&RunTextEqualDlg);
  env.runReduce = AppendHook(&RunTextReduceDlg);
  // Embedded text and links replace the whole entry instead of being appended. The link dialog
  // also receives the current text, which the embedded sheet does not.
  env.runEmbedded = [](const std::string&, CDrawDoc*) {
    TextCodeAnswer a;
    if (RunTextEmbedSheet(&a.code)) a.action = TextCodeAnswer::ReplaceAndOk;
    return a;
  };
  env.runLink = [](const std::string& text, CDrawDoc*) {
    TextCodeAnswer a;
    if (RunTextLinkDlg(text, &a.code)) a.action = TextCodeAnswer::ReplaceAndOk;
    return a;
  };
  env.runProperty = [](const std::string&, CDrawDoc* doc) {
    // The entries stay empty without a document, and the four summary entries stay empty when the
    // document has no summary. The dialog still opens in both cases.
    std::array<std::string, 6> values;
    if (doc) {
      const std::filesystem::path path(doc->GetPathName());
      values[kTextPropFullPath] = cw::Utf8ToCp932(path.string());
      values[kTextPropFileName] = cw::Utf8ToCp932(path.filename().string());
      if (const CDocSummaryProps* s = doc->Summary()) {
        values[kTextPropTitle] = s->GetTitle();
        values[kTextPropSubject] = s->GetSubject();
        values[kTextPropAuthor] = s->GetAuthor();
        values[kTextPropKeywords] = s->GetKeywords();
      }
    }
    TextCodeAnswer a;
    int bCode = 0;
    // A nonzero bCode makes the answer replace the whole entry and finish it; with zero the chosen
    // string is appended and editing goes on.
    if (RunTextPropertyDlg(values, &a.code, &bCode))
      a.action = bCode ? TextCodeAnswer::ReplaceAndOk : TextCodeAnswer::Append;
    return a;
  };
  return env;
}

}  // namespace

// Built with the default code dialogs on first use and shared by the whole program. Callers get a
// reference, so a hook installed here affects each later dialog.
TextEntryEnv& TextEntry() {
  static TextEntryEnv env = MakeDefaultEnv();
  return env;
}

// ---- the pending text ----------------------------------------------------------------------

void TextFreePending(PendingText& pending) { pending.reset(); }

// An empty text is stored as no pending text at all.
void TextSetPending(PendingText& pending, std::string text) {
  if (text.empty()) pending.reset();
  else pending = std::move(text);
}

// The old pending text is dropped first, so a failed load leaves none. A file that is too large is
// reported here; one that cannot be read gives false without a message.
bool TextLoadPendingFromFile(PendingText& pending, const std::filesystem::path& path) {
  TextFreePending(pending);
  std::string bytes;
  const int r = ReadLimited(path, &bytes);
  if (r == 2) Message(TooLargeText());
  if (r != 0) return false;
  // The text ends at a NUL byte, as a C string would.
  const auto nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  pending = std::move(bytes);
  return true;
}

// ---- input method ----------------------------------------------------------------------------

bool ImeIsOpen(const TextImeWindow* window) { return window && window->IsOpen(); }

void ImeSetOpen(TextImeWindow* window, bool open) {
  if (window) window->SetOpen(open);
}

// The state remembered at the last close wins over the setting, which therefore counts just until
// the first dialog has closed. Without an explicit window the main one is used.
void ImeRestoreForTextEntry(const TextEntrySettings* settings, TextImeWindow* window) {
  TextImeWindow* w = window ? window : TextEntry().mainIme;
  const bool open =
      s_imeAtLastClose ? *s_imeAtLastClose : settings && settings->bImeAtTextEntry != 0;
  ImeSetOpen(w, open);
}

// Must run once per opened dialog. A second call would find the input method already closed and
// remember "closed", so the next dialog would not reopen it. Without a main window the remembered
// state stays as it was.
void ImeSaveAndClose() {
  TextImeWindow* w = TextEntry().mainIme;
  if (!w) return;
  s_imeAtLastClose = ImeIsOpen(w);
  ImeSetOpen(w, false);
}

void TextImeNoteOpenOnKeyDown(TextImeWindow* window, bool ctrlOrAltHeld) {
  g_ImeOpenAtKeyDown = (!ctrlOrAltHeld && ImeIsOpen(window)) ? 1 : 0;
}

// Closes and reopens the input method, leaving it open. The flag is cleared so that a further
// key-up without a new key-down does nothing.
void TextImeResetOnKeyUp(TextImeWindow* window) {
  ImeSetOpen(window, false);
  ImeSetOpen(window, true);
  g_ImeOpenAtKeyDown = 0;
}

// A key the view has already handled clears the flag, so its key-up does not reset the input
// method.
void TextImeOnViewKeyDown(bool ctrlOrAltHeld, bool handled) {
  if (handled) g_ImeOpenAtKeyDown = 0;
  else TextImeNoteOpenOnKeyDown(TextEntry().mainIme, ctrlOrAltHeld);
}

void TextImeOnViewKeyUp() {
  if (g_ImeOpenAtKeyDown) TextImeResetOnKeyUp(TextEntry().mainIme);
}

// ---- live preview ----------------------------------------------------------------------------

bool TextComputePreviewFrame(const CDrawDoc& doc, std::string_view text,
                             const TextPreviewParams& params, TextPreviewFrame* out) {
  if (text.empty()) return false;
  double w = 0, h = 0;
  TextMeasureBlockAt(text, doc, params.format, &w, &h, params.lineSpacing);
  // Written as a negated comparison so that a NaN size is refused along with zero and negative
  // ones. *out is untouched whenever false is returned.
  if (!(w > 0) || !(h > 0)) return false;
  tagBPOINT off{0, 0};
  GeoAnchorOffset(w, h, params.originCode, &off);
  out->width = w;
  out->height = h;
  out->offsetX = off.x;
  out->offsetY = off.y;
  out->angle = params.angle;
  return true;
}

// ---- the formula rule ------------------------------------------------------------------------

std::optional<std::string> TextCalcAppend(const std::string& text) {
  // The longest run of digits after a '.'.
  int m = 0;
  // The result's precision follows the most precise operand: "1.25+0.5" gives m = 2, a formula
  // without decimals gives 0.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '.') continue;
    int n = 0;
    for (std::size_t j = i + 1; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j) ++n;
    m = std::max(m, n);
  }
  ExprEvaluator eval;
  eval.ExprSetText(text.c_str());
  // A text that does not parse, or whose value is infinite or NaN, gives no result, and the caller
  // keeps the text as typed.
  if (eval.ExprParse() != EXPR_PARSE_OK) return std::nullopt;
  double v = eval.ExprEvaluate(text.c_str());
  if (!std::isfinite(v)) return std::nullopt;
  // Drops the sign of a value that is practically zero, so that rounding noise does not print as
  // "-0.00".
  if (std::fabs(v) < 1e-6) v = std::fabs(v);
  // Asks for two decimals more than m and cuts one, so MeasRoundLastDigit works on m + 1 decimals.
  // For "1.25+0.5", 4 are requested and 3 remain. Even with m = 0 one decimal remains, so the cut
  // never reaches the point.
  std::string digits = NumToStringFixed(v, m + 2);
  digits.pop_back();  // the last printed digit is cut
  MeasRoundLastDigit(digits);
  return text + "=" + digits;
}

// ---- the one-line entry ----------------------------------------------------------------------

CText1Dlg::CText1Dlg(PendingText& pending, CDrawDoc* previewDoc, TextEntrySettings* settings)
    : pDoc(previewDoc), m_pending(pending), m_settings(settings ? settings : &m_ownSettings) {}

// Cleans up when OnInitDialog was called without DoModal running to its end. DoModal clears
// m_opened after its own cleanup, which keeps the input-method state from being saved twice.
CText1Dlg::~CText1Dlg() {
  if (m_opened) {
    HidePreview();
    ImeSaveAndClose();
  }
}

void CText1Dlg::HidePreview() { ErasePreview(&m_previewShown); }

// The hook must return the id the handlers gave it. OnOK runs just for OK, so any other id leaves
// the pending text as it was, and an unset hook counts as cancel.
int CText1Dlg::DoModal() {
  OnInitDialog();
  TextEntryEnv& env = TextEntry();
  const int r = env.runText1 ? env.runText1(*this) : kTextIdCancel;
  if (r == kTextIdOk) OnOK();
  HidePreview();
  ImeSaveAndClose();
  m_opened = false;
  return r == kTextIdOk ? kTextIdOk : kTextIdCancel;
}

// Resets the word list state before loading, so a dialog object can be opened again. Loading does
// not mark the words as changed; otherwise an untouched list would be written back on OK.
void CText1Dlg::OnInitDialog() {
  TextEntryEnv& env = TextEntry();
  m_opened = true;
  historyItems = env.history ? env.history() : std::vector<std::string>{};
  words.clear();
  wordSel = -1;
  bWordsChanged = false;
  bWordListEnabled = m_settings->bShowWordList != 0;
  if (bWordListEnabled) LoadWordList();
  text = m_pending ? *m_pending : std::string();
  OnTextChanged();
  ImeRestoreForTextEntry(m_settings);
}

void CText1Dlg::OnTextChanged() { ShowPreview(pDoc, bPreview, text, &m_previewShown); }

bool CText1Dlg::IsCalcEnabled() const { return !text.empty(); }

bool CText1Dlg::IsWordAddEnabled() const {
  if (text.empty()) return false;
  if (!bWordListEnabled) return true;
  return std::find(words.begin(), words.end(), text) == words.end();
}

bool CText1Dlg::IsWordDeleteEnabled() const {
  return bWordListEnabled && wordSel >= 0 && wordSel < static_cast<int>(words.size());
}

// Finds the first word not less than the text, or the last word when all are less. With "A", "C",
// "E" and the text "D" it gives 2, with "F" also 2. An empty list gives -1. The answer is the true
// neighbour just when the list is sorted.
int CText1Dlg::NearestWord() const {
  if (words.empty()) return -1;
  for (std::size_t i = 0; i < words.size(); ++i)
    if (!ByteLess(words[i], text)) return static_cast<int>(i);
  return static_cast<int>(words.size()) - 1;
}

// An empty list gives an empty label instead of a zero count; three words give "3 行".
std::string CText1Dlg::WordCountLabel() const {
  if (words.empty()) return {};
  return std::to_string(words.size()) + cw::Utf8ToCp932(" 行");
}

// Refuses empty words and exact duplicates. With bWordSort the word goes before the first greater
// one, which keeps a sorted list sorted; otherwise it goes to the end. Setting bWordsChanged is
// left to the caller, because loading uses this too.
bool CText1Dlg::AddWord(const std::string& word) {
  if (word.empty()) return false;
  if (std::find(words.begin(), words.end(), word) != words.end()) return false;
  auto at = words.end();
  if (m_settings->bWordSort)
    at = std::find_if(words.begin(), words.end(),
                      [&](const std::string& w) { return ByteLess(word, w); });
  words.insert(at, word);
  return true;
}

// Adds the file's lines to the current words, so callers clear the list first. Blank and duplicate
// lines are skipped. A line in another encoding ends the reading with a message, but the words
// before it stay and the result is still true.
bool CText1Dlg::LoadWordList() {
  const std::string& file = m_settings->wordFile;
  if (file.empty()) return false;
  std::string bytes;
  const int r = ReadLimited(std::filesystem::path(file), &bytes);
  if (r == 2) Message(TooLargeText());
  if (r != 0) return false;
  for (std::string line : SplitLines(bytes)) {
    if (line.empty()) continue;
    if (!IsShiftJisLine(line)) {
      Message(NotShiftJisText());
      break;
    }
    TabsToBlanks(line);
    AddWord(line);
  }
  return true;
}

bool CText1Dlg::SaveWordList() {
  const std::string& file = m_settings->wordFile;
  if (file.empty()) return false;
  std::string bytes;
  // Each word ends with LF, which SplitLines accepts when the file is read again. The changed mark
  // is cleared after a successful write, so a failed one leaves it set.
  for (const std::string& w : words) bytes += w + "\n";
  if (!cw::WriteFileAtomically(std::filesystem::path(file), bytes)) return false;
  bWordsChanged = false;
  return true;
}

void CText1Dlg::OpenWordFile(const std::string& path) {
  TextEntryEnv& env = TextEntry();
  // Must come before wordFile is changed: SaveWordList writes to the path in the settings, and the
  // old words would otherwise go into the new file.
  if (bWordsChanged) SaveWordList();
  m_settings->wordFile = path;
  if (env.wordSettingsChanged) env.wordSettingsChanged(*m_settings);
  words.clear();
  wordSel = -1;
  bWordsChanged = false;
  if (bWordListEnabled) LoadWordList();
}

void CText1Dlg::OnWordListCheck(bool checked) {
  TextEntryEnv& env = TextEntry();
  m_settings->bShowWordList = checked ? 1 : 0;
  if (env.wordSettingsChanged) env.wordSettingsChanged(*m_settings);
  // Pending changes are written before the list is cleared, since saving afterwards would write an
  // empty file.
  if (bWordsChanged) SaveWordList();
  words.clear();
  wordSel = -1;
  bWordListEnabled = checked;
  if (checked) LoadWordList();
}

void CText1Dlg::OnWordAdd() {
  if (!IsWordAddEnabled()) return;
  if (AddWord(text)) bWordsChanged = true;
}

void CText1Dlg::OnWordDelete() {
  if (!IsWordDeleteEnabled()) return;
  words.erase(words.begin() + wordSel);
  // The selection is an index into the list, and after the erase it would point at the following
  // word or past the end.
  wordSel = -1;
  bWordsChanged = true;
}

// A click replaces the whole text with the word, while a right click appends the word to it. Both
// select the word and ignore an index outside the list.
void CText1Dlg::OnWordClick(int i) {
  if (i < 0 || i >= static_cast<int>(words.size())) return;
  wordSel = i;
  text = words[static_cast<std::size_t>(i)];
  OnTextChanged();
}

void CText1Dlg::OnWordRightClick(int i) {
  if (i < 0 || i >= static_cast<int>(words.size())) return;
  wordSel = i;
  AppendText(words[static_cast<std::size_t>(i)]);
}

void CText1Dlg::AppendText(const std::string& s) {
  text += s;
  OnTextChanged();
}

// Appends the local time in the form 2024/01/31 09:05. The now hook, when set, takes the place of
// the system clock.
void CText1Dlg::OnNow() {
  const std::time_t t = TextEntry().now ? TextEntry().now() : std::time(nullptr);
  std::tm tmv{};
  localtime_r(&t, &tmv);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M", &tmv);
  AppendText(buf);
}

// On success the text becomes the formula followed by "=" and the result. On failure it beeps and
// leaves the text unchanged.
bool CText1Dlg::OnCalc() {
  if (!IsCalcEnabled()) return false;
  const auto r = TextCalcAppend(text);
  if (!r) {
    Beep();
    return false;
  }
  text = *r;
  OnTextChanged();
  return true;
}

// True is returned for ReplaceAndOk alone, which tells the caller to end the dialog with OK. An
// appended code, a cancelled dialog, an unset hook and an unknown button give false, and the entry
// stays open.
bool CText1Dlg::OnCodeButton(int idc) {
  TextEntryEnv& env = TextEntry();
  const TextCodeHook* hook = nullptr;
  switch (idc) {
    case kIdcTextProperty:
      hook = &env.runProperty;
      break;
    case kIdcTextLink:
      hook = &env.runLink;
      break;
    case kIdcTextEmbedded:
      hook = &env.runEmbedded;
      break;
    case kIdcTextStyle:
      hook = &env.runStyle;
      break;
    case kIdcTextSpecial:
      hook = &env.runSpecial;
      break;
    case kIdcTextEqual:
      hook = &env.runEqual;
      break;
    case kIdcTextReduce:
      hook = &env.runReduce;
      break;
    default:
      return false;
  }
  if (!*hook) return false;
  const TextCodeAnswer a = (*hook)(text, pDoc);
  if (a.action == TextCodeAnswer::Append) {
    AppendText(a.code);
  } else if (a.action == TextCodeAnswer::ReplaceAndOk) {
    text = a.code;
    OnTextChanged();
    return true;
  }
  return false;
}

// Ends with OK, not cancel, so that DoModal stores the typed text as pending and the multi-line
// entry can start from it.
int CText1Dlg::OnMultiLineButton() {
  bMultiLine = true;
  return kTextIdOk;
}

int CText1Dlg::OnContinuousButton() {
  bContinuous = true;
  return kTextIdOk;
}

// Ends as a cancel, so the typed text is not stored. bFinish lets the caller tell "finish" from a
// plain cancel, as bClosed does for the close box.
int CText1Dlg::OnFinishButton() {
  bFinish = true;
  return kTextIdCancel;
}

int CText1Dlg::OnCloseBox() {
  bClosed = true;
  return kTextIdCancel;
}

// Hands over the text first, then updates the history and the word file. An empty text clears the
// pending text and is not added to the history.
void CText1Dlg::OnOK() {
  TextEntryEnv& env = TextEntry();
  TextSetPending(m_pending, text);
  if (bAddToHistory && !text.empty() && env.addHistory) env.addHistory(text);
  if (bWordsChanged) SaveWordList();
}

// ---- the multi-line entry --------------------------------------------------------------------

bool TextReadLinesFile(const std::filesystem::path& path, std::string* text, std::string* message) {
  std::string bytes;
  const int r = ReadLimited(path, &bytes);
  if (r == 2) {
    if (message) *message = TooLargeText();
    return false;
  }
  if (r == 1) {
    if (message) *message = cw::Utf8ToCp932("ファイルを開けませんでした: " + path.string());
    return false;
  }
  std::string out;
  for (std::string line : SplitLines(bytes)) {
    if (line.empty()) continue;
    if (!IsShiftJisLine(line)) {
      if (message) *message = NotShiftJisText();
      return false;
    }
    TabsToBlanks(line);
    out += line;
    out += "\r\n";
  }
  *text = std::move(out);
  return true;
}

CTextnDlg::CTextnDlg(PendingText& pending, CDrawDoc* previewDoc,
                     const TextEntrySettings* settings)
    : pDoc(previewDoc), m_pending(pending), m_settings(settings ? settings : &m_ownSettings) {}

// As with the one-line entry, m_opened keeps the input-method state from being saved a second time
// after DoModal has done it.
CTextnDlg::~CTextnDlg() {
  if (m_opened) {
    HidePreview();
    ImeSaveAndClose();
  }
}

void CTextnDlg::HidePreview() { ErasePreview(&m_previewShown); }

int CTextnDlg::DoModal() {
  OnInitDialog();
  TextEntryEnv& env = TextEntry();
  const int r = env.runTextn ? env.runTextn(*this) : kTextIdCancel;
  if (r == kTextIdOk) OnOK();
  HidePreview();
  ImeSaveAndClose();
  m_opened = false;
  return r == kTextIdOk ? kTextIdOk : kTextIdCancel;
}

void CTextnDlg::OnInitDialog() {
  m_opened = true;
  // A title set by the caller before opening is kept.
  if (title.empty()) title = cw::Utf8ToCp932("複数行文字");
  text = m_pending ? *m_pending : std::string();
  OnTextChanged();
  ImeRestoreForTextEntry(m_settings);
}

void CTextnDlg::OnTextChanged() { ShowPreview(pDoc, bPreview, text, &m_previewShown); }

// Maps a Ctrl key combination to an action. Ctrl+S is swallowed when saving is disabled, so it has
// no effect instead of being passed on. Letters must arrive in upper case.
TextnKey CTextnDlg::OnCtrlKey(char key) const {
  switch (key) {
    case '\r':
    case '\n':
      return TextnKey::Ok;
    case 'O':
      return TextnKey::Open;
    case 'S':
      return IsSaveEnabled() ? TextnKey::Save : TextnKey::Swallow;
    case 'T':
      return TextnKey::Editor;
    case 'E':
    case 'J':
    case 'L':
    case 'R':
      return TextnKey::Swallow;
    default:
      return TextnKey::Pass;
  }
}

// The file is loaded into a separate string, so the entry keeps its text when reading fails.
bool CTextnDlg::OpenFile(const std::string& path) {
  std::string loaded, message;
  if (!TextReadLinesFile(std::filesystem::path(path), &loaded, &message)) {
    Message(message);
    return false;
  }
  text = std::move(loaded);
  OnTextChanged();
  return true;
}

bool CTextnDlg::SaveFile(const std::string& path) {
  if (text.empty()) return false;
  return cw::WriteFileAtomically(std::filesystem::path(path), text);
}

// Round trip through an external editor: write the text, run the editor, read the file back. The
// hook must wait until the editor is done, because the file is read and deleted right after it
// returns. Reading back uses OpenFile, so blank lines are dropped and a file in another encoding
// leaves the entry unchanged.
bool CTextnDlg::OnEditor() {
  TextEntryEnv& env = TextEntry();
  if (!env.runEditor) return false;
  const std::filesystem::path base = cw::PrivateTempBase();
  if (base.empty()) return false;
  const std::filesystem::path folder = cw::PrivateNamedFolder(base, "text-edit");
  if (folder.empty()) return false;
  const std::filesystem::path file = folder / "_edit.txt";
  // Deletes the file on each return below, including a failed write or an editor that did not
  // start. It is declared before the write for that reason, and ignores a file that is not there.
  struct Remover {
    std::filesystem::path p;
    ~Remover() {
      std::error_code ec;
      std::filesystem::remove(p, ec);
    }
  } remover{file};
  // Mode 0600 gives read and write access to the owner alone.
  if (!cw::WriteFileAtomically(file, text, 0600u)) return false;
  if (!env.runEditor(file)) return false;
  return OpenFile(file.string());
}

int CTextnDlg::OnFinishButton() {
  bFinish = true;
  return kTextIdCancel;
}

void CTextnDlg::OnOK() { TextSetPending(m_pending, text); }

// ---- replacement string ----------------------------------------------------------------------

CTextrDlg::CTextrDlg() = default;
CTextrDlg::~CTextrDlg() = default;

// The answer stays in result, and the pending text is not involved. A non-empty result joins the
// history on OK.
int CTextrDlg::DoModal() {
  TextEntryEnv& env = TextEntry();
  historyItems = env.history ? env.history() : std::vector<std::string>{};
  ImeRestoreForTextEntry(settings);
  const int r = env.runTextr ? env.runTextr(*this) : kTextIdCancel;
  if (r == kTextIdOk && !result.empty() && env.addHistory) env.addHistory(result);
  ImeSaveAndClose();
  return r == kTextIdOk ? kTextIdOk : kTextIdCancel;
}

// ---- search and replace strings --------------------------------------------------------------

int CTextRepDlg::DoModal() {
  TextEntryEnv& env = TextEntry();
  historyItems = env.history ? env.history() : std::vector<std::string>{};
  // Presets the newest history entry unless the caller has already supplied a search string.
  if (search.empty() && !historyItems.empty()) search = historyItems.front();
  ImeRestoreForTextEntry(settings);
  const int r = env.runTextRep ? env.runTextRep(*this) : kTextIdCancel;
  if (r == kTextIdOk && env.addHistory) {
    // The replacement is added after the search string, so it is the later of the two. An empty
    // replacement is still a valid answer; it just leaves no history entry.
    if (!search.empty()) env.addHistory(search);
    if (!replace.empty()) env.addHistory(replace);
  }
  return r == kTextIdOk ? kTextIdOk : kTextIdCancel;
}

}  // namespace tv
