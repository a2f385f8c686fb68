// The text edit commands: 文字編集 and its modes, 埋め込み文字を置き換え,
// 文字移動, 文字コピー, 文字サイズ変更, 文字属性変更, 文字揃え, and the find
// dialog's data.
#include "cad/annotation/text_edit_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "cad/annotation/text_entry.h"
#include "cad/annotation/text_layout.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/drag_constraint.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/engine/text_codes.h"
#include "cad/model/dim_records.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/str.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"
#include "platform/temp_dir.h"

namespace tv {

namespace {

constexpr int kPromptEdit = 534;  // "[文字編集] 編集する文字を個別または選択範囲で指定"
constexpr int kPromptSequence = 538;  // "[文字編集] 順次編集する文字を指定"
constexpr int kPromptSwap = 550;  // "[文字編集] 入れ替える文字を指定"
constexpr int kPromptMovePick = 608;
constexpr int kPromptMoveTarget = 610;
constexpr int kPromptMoveLine = 611;
constexpr int kPromptMovePlace = 609;
constexpr int kPromptCopyPick = 613;
constexpr int kPromptCopyTarget = 615;
constexpr int kPromptCopyLine = 616;
constexpr int kPromptCopyPlace = 614;
constexpr int kPromptSize = 607;  // "[文字サイズ変更] 文字・寸法図形を個別または選択範囲で指定"
constexpr int kPromptAttributes = 606;  // "[文字属性] 文字を個別または選択範囲で指定"
constexpr int kPromptAttributesAngle = 624;  // "[文字属性] 文字・バルーンを…"
constexpr int kPromptAlign = 618;  // "[文字揃え] 揃える文字を個別または選択範囲で指定"
constexpr int kPromptAlignReference = 619;  // "[文字揃え] 基準となる文字を指定"
// The command family passed to BeginCommand. The edit, sequence and swap commands use it when
// FindCommand has no entry for them; the others pass it directly.
constexpr int kFamilyText = 32825;
// The pick mask of the size command. Picked texts go through ChangeOne, while dimensions, leaders
// and balloons in this mask are handled by ApplyToAnnotations.
constexpr int kSizeKinds = FIG_TEXT | FIG_DIM | FIG_ANGDIM | FIG_LEADER | FIG_BALLOON;
// Distance in drawing units below which two values count as equal: the row test of
// TextReadingOrder and the edge test of KeepLeaderOnFrame use it.
constexpr double kTol = 0.001;

bool IsMoveCommand(int c) { return c == ID_MOVE_TEXT || c == ID_MOVE_TEXT_NESTED; }
bool IsCopyCommand(int c) { return c == ID_COPY_TEXT || c == ID_COPY_TEXT_NESTED; }

const tagTEXTFORMAT* FormatOf(const CDrawDoc& d, int format) { return d.FindTextFormat(format); }

// A format number that the table lacks counts as horizontal writing, so callers need no null check
// of their own.
bool WritesVertically(const CDrawDoc& d, int format) {
  const tagTEXTFORMAT* f = FormatOf(d, format);
  return f && f->direction != 0;
}

// An unknown format gives height 0. A placement built on it then moves by the line spacing alone.
double FormatHeight(const CDrawDoc& d, int format) {
  const tagTEXTFORMAT* f = FormatOf(d, format);
  return f ? f->height : 0;
}

tagBPOINT Mid(const tagBPOINT& a, const tagBPOINT& b) {
  return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
}

// Angles are in degrees, as the callers' offsets of 90 and 180 show; the result is the point at
// dist from p in that direction.
tagBPOINT Polar(const tagBPOINT& p, double angle, double dist) {
  tagBPOINT out{};
  GeoPolarPoint(&p, angle, dist, &out);
  return out;
}

}  // namespace

// ---- pure rules ----------------------------------------------------------------------------

std::string TextReplaceByChar(std::string_view text, std::string_view find, std::string_view repl,
                              int* count) {
  // Scans from left to right and skips past each match, so matches do not overlap and inserted
  // text is not searched again. "aaa" with find "aa" and repl "b" gives "ba" and a count of 1.
  int n = 0;
  std::string out;
  // An empty search string would match at the current position without moving i, and the loop
  // would not end. It is answered here with the text unchanged and a count of 0.
  if (find.empty()) {
    if (count) *count = 0;
    return std::string(text);
  }
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, find.size(), find) == 0) {
      out.append(repl);
      i += find.size();
      ++n;
      continue;
    }
    // Moves by whole CP932 characters, so a match cannot begin on the second byte of a two-byte
    // character. The fallback to i + 1 keeps the loop moving if MbCharNext does not advance.
    const std::size_t next = cw::MbCharNext(text, i);
    out.append(text.substr(i, (next > i ? next : i + 1) - i));
    i = next > i ? next : i + 1;
  }
  if (count) *count = n;
  return out;
}

// Sides 0 and 1 put CR LF between the strings and so make the result multi-line, which is why
// JoinInto sets a line spacing for these two. Other sides join on the same line without a
// separator.
std::string TextJoinStrings(std::string_view target, std::string_view moved, int side) {
  std::string s;
  switch (side) {
    case 0:
      s.append(target).append("\r\n").append(moved);
      break;
    case 1:
      s.append(moved).append("\r\n").append(target);
      break;
    case 2:
      s.append(target).append(moved);
      break;
    default:
      s.append(moved).append(target);
      break;
  }
  return s;
}

// A single CR or LF is enough, even at the very end of the text. The walk goes character by
// character like TextReplaceByChar, and an empty text gives false.
bool TextIsMultiLine(std::string_view text) {
  for (std::size_t i = 0;
       i<text.size(); i = cw::MbCharNext(text, i)> i ? cw::MbCharNext(text, i) : i + 1)
    if (text[i] == '\r' || text[i] == '\n') return true;
  return false;
}

// A line spacing of -1 marks a one-line text. Going from one line to several takes the default, so
// -1 with a default of 1.5 becomes 1.5, while a text that already had several lines keeps its own
// spacing.
double TextEditedLineSpacing(double oldSpacing, bool oldMultiLine, std::string_view newText,
                             double defaultSpacing) {
  if (!TextIsMultiLine(newText)) return -1;
  return oldMultiLine ? oldSpacing : defaultSpacing;
}

// Unlike an edit, a swap does not consult the option's default: a one-line text (-1) that receives
// several lines gets 0, and a spacing of 2 stays 2.
double TextSwappedLineSpacing(double ownSpacing, std::string_view newText) {
  if (!TextIsMultiLine(newText)) return -1;
  return ownSpacing < 0 ? 0 : ownSpacing;
}

// Origin codes 0 to 8 run row by row from top left to bottom right. Code 5 gives column 5 % 3 = 2
// (right) and row 5 / 3 = 1 (middle). A code outside the range is treated as 0, top left.
void TextOriginToAlign(int code, std::uint8_t* h, std::uint8_t* v) {
  static constexpr std::uint8_t kH[3] = {TEXT_LEFT, TEXT_CENTER, TEXT_RIGHT};
  static constexpr std::uint8_t kV[3] = {TEXT_TOP, TEXT_MIDDLE, TEXT_BOTTOM};
  if (code < 0 || code > 8) code = 0;
  *h = kH[code % 3];
  *v = kV[code / 3];
}

// The inverse of TextOriginToAlign: right and middle give 1 * 3 + 2 = 5. Alignment values other
// than those tested fall back to left and top.
int TextAlignToOrigin(int h, int v) {
  const int col = h == TEXT_CENTER ? 1 : h == TEXT_RIGHT ? 2 : 0;
  const int row = v == TEXT_MIDDLE ? 1 : v == TEXT_BOTTOM ? 2 : 0;
  return row * 3 + col;
}

// Picks the horizontal position on the bottom and the top edge first, then chooses between those
// two points or their midpoint. Working from the frame corners makes it hold for rotated texts
// too.
tagBPOINT TextFramePointOf(const tagBPOINT f[5], int h, int v) {
  // f: bottom-start, bottom-end, top-end, top-start.
  const tagBPOINT bottom = h == TEXT_RIGHT ? f[1] : h == TEXT_CENTER ? Mid(f[0], f[1]) : f[0];
  const tagBPOINT top = h == TEXT_RIGHT ? f[2] : h == TEXT_CENTER ? Mid(f[3], f[2]) : f[3];
  if (v == TEXT_BOTTOM) return bottom;
  if (v == TEXT_MIDDLE) return Mid(bottom, top);
  return top;
}

// Finds the anchor, alignment and angle for a text set beside target t with frame f. Across the
// writing direction the anchor shifts by H + L and keeps the alignment: with H 3, L 1 and angle 0
// it moves 4 units. Along it, the text is attached to a frame corner with a matching alignment.
TextPlacement TextPlaceNextTo(const tagTEXTATTR& t, const tagBPOINT f[5], double H, bool vertical,
                              double L, int side) {
  TextPlacement r;
  r.angle = t.angle;
  r.hAlign = t.hAlign;
  r.vAlign = t.vAlign;
  const double a = t.angle;
  // The -1 of a one-line target is not a distance. Used as one, it would push the new text into
  // the target, so it becomes a gap of 0.
  const double S = t.lineSpacing < 0 ? 0 : t.lineSpacing;
  if (!vertical) {
    switch (side) {
      case 0:
        r.pos = Polar(t.pos, a + 90, H + L);
        break;
      case 1:
        r.pos = Polar(t.pos, a - 90, H + L);
        break;
      case 2:
        // The corner f[0] is where the target's line begins. Aligning the new text by its bottom
        // right there makes it end just before the target, S away.
        r.pos = Polar(f[0], a - 180, S);
        r.hAlign = TEXT_RIGHT;
        r.vAlign = TEXT_BOTTOM;
        break;
      default:
        r.pos = Polar(f[1], a, S);
        r.hAlign = TEXT_LEFT;
        r.vAlign = TEXT_BOTTOM;
        break;
    }
  } else {
    switch (side) {
      case 0:
        r.pos = Polar(f[3], a + 90, S);
        r.hAlign = TEXT_LEFT;
        r.vAlign = TEXT_BOTTOM;
        break;
      case 1:
        r.pos = Polar(f[0], a - 90, S);
        r.hAlign = TEXT_LEFT;
        r.vAlign = TEXT_TOP;
        break;
      case 2:
        r.pos = Polar(t.pos, a - 180, H + L);
        break;
      default:
        r.pos = Polar(t.pos, a, H + L);
        break;
    }
  }
  return r;
}

// Gives the line through the text's own anchor column or row that will be crossed with the
// reference line. Modes 0, 2 and 5 have a reference along the writing direction, so this line runs
// across it; for modes 1, 3 and 4 it is the other way round.
tagBLINE TextAlignLineOfFrame(int mode, int h, int v, const tagBPOINT f[5]) {
  // f: bottom-start, bottom-end, top-end, top-start.
  if (mode == 0 || mode == 2 || mode == 5) {
    if (h == TEXT_RIGHT) return {f[1], f[2]};
    if (h == TEXT_CENTER) return {Mid(f[0], f[1]), Mid(f[3], f[2])};
    return {f[0], f[3]};
  }
  if (v == TEXT_BOTTOM) return {f[0], f[1]};
  if (v == TEXT_MIDDLE) return {Mid(f[0], f[3]), Mid(f[1], f[2])};
  return {f[3], f[2]};
}

// Sets the line to align to and the one alignment that goes with it. The other alignment keeps its
// default, and ChangeOne takes over an alignment only when it is not negative, so the texts keep
// their own value for that direction.
TextAlignReference TextAlignReferenceOf(int mode, const tagBPOINT f[5]) {
  TextAlignReference r;
  switch (mode) {
    case 0:  // top edge
      r.line = {f[2], f[3]};
      r.vAlign = TEXT_TOP;
      break;
    case 1:  // start edge
      r.line = {f[0], f[3]};
      r.hAlign = TEXT_LEFT;
      break;
    case 2:  // bottom edge
      r.line = {f[0], f[1]};
      r.vAlign = TEXT_BOTTOM;
      break;
    case 3:  // end edge
      r.line = {f[1], f[2]};
      r.hAlign = TEXT_RIGHT;
      break;
    case 4:  // through the midpoints of the top and bottom edges
      r.line = {Mid(f[0], f[1]), Mid(f[3], f[2])};
      r.hAlign = TEXT_CENTER;
      break;
    default:  // through the midpoints of the end and start edges
      r.line = {Mid(f[0], f[3]), Mid(f[1], f[2])};
      r.vAlign = TEXT_MIDDLE;
      break;
  }
  return r;
}

// Sorts from top to bottom, then from left to right. tops[i] must belong to idx[i]. Tops at y
// 10.0005 and 10 differ by less than kTol and count as one row, so the smaller x comes first.
std::vector<int> TextReadingOrder(const std::vector<int>& idx, const std::vector<tagBPOINT>& tops) {
  std::vector<std::size_t> order(idx.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const tagBPOINT& p = tops[a];
    const tagBPOINT& q = tops[b];
    if (std::fabs(p.y - q.y) > kTol) return p.y > q.y;
    return p.x < q.x;
  });
  std::vector<int> out;
  out.reserve(idx.size());
  for (std::size_t i : order) out.push_back(idx[i]);
  return out;
}

// ---- the find dialog ----------------------------------------------------------------------

void CTextFindDlgData::Init(const std::vector<std::string>& hist, bool exactSetting) {
  // The latest search becomes the proposed text; without history the field starts empty.
  history = hist;
  text = history.empty() ? std::string() : history.front();
  exact = exactSetting;
}

void CTextFindDlgData::OnOK(bool* exactSetting) {
  // Moves the text to the front of the history without leaving a second copy, so [a, b, c] with b
  // becomes [b, a, c]. The list is then cut to historyMax. An empty text leaves the history as it
  // was.
  if (!text.empty()) {
    history.erase(std::remove(history.begin(), history.end(), text), history.end());
    history.insert(history.begin(), text);
    if (history.size() > historyMax) history.resize(historyMax);
  }
  if (exactSetting) *exactSetting = exact;
}

// With exact set the whole string must be equal, so an empty search text matches just an empty
// string. Without it an empty search text matches everything, and other searches use
// TextReplaceByChar so that hits respect character boundaries.
bool CTextFindDlgData::Matches(std::string_view s) const {
  if (exact) return s == text;
  if (text.empty()) return true;
  int n = 0;
  TextReplaceByChar(s, text, {}, &n);
  return n > 0;
}

// One hook shared by the process. While it is unset, RunTextFindDialog returns false, just as for
// a cancelled dialog.
std::function<int(CTextFindDlgData&)>& TextFindRunDialog() {
  static std::function<int(CTextFindDlgData&)> f;
  return f;
}

// The history of the entry environment takes precedence over the one in settings. On OK the
// settings get the updated list in either case, and the environment is told of a non-empty text;
// on cancel settings and *out stay untouched.
bool RunTextFindDialog(TextFindSettings& settings, CTextFindDlgData* out) {
  const TextEntryEnv& env = TextEntry();
  CTextFindDlgData d;
  d.Init(env.history ? env.history() : settings.history, settings.exact);
  const auto& run = TextFindRunDialog();
  if (!run || run(d) != 1) return false;
  d.OnOK(&settings.exact);
  settings.history = d.history;
  if (!d.text.empty() && env.addHistory) env.addHistory(d.text);
  if (out) *out = d;
  return true;
}

// ---- the entry dialogs of an edit -----------------------------------------------------------

int RunEntryDialogs(PendingText& pending, CDrawDoc* doc, TextEditRequest& r,
                    TextEntrySettings* settings) {
  // The pending text is the buffer both dialogs work on. It is filled from the request here and
  // read back into r.text only after the last dialog has closed with OK.
  TextSetPending(pending, r.text);
  bool multi = r.multiLine;
  // A one-line text starts in the one-line dialog. When that closes with OK and bMultiLine set,
  // the multi-line dialog follows on the same pending text; a text with line breaks goes there
  // directly.
  if (!multi) {
    CText1Dlg dlg(pending, doc, settings);
    dlg.bShowOptionalButtons = true;
    dlg.bAddToHistory = true;
    const int a = dlg.DoModal();
    // Tested before the dialog's answer, because finishing must end the whole command whatever
    // DoModal returned. A cancel, by contrast, gives up just this one text.
    if (dlg.bFinish) return kTextEditEnd;
    if (a != kTextIdOk) return kTextEditCancel;
    multi = dlg.bMultiLine;
  }
  if (multi) {
    CTextnDlg dlg(pending, doc, settings);
    const int a = dlg.DoModal();
    if (dlg.bFinish) return kTextEditEnd;
    if (a != kTextIdOk) return kTextEditCancel;
  }
  r.text = pending ? *pending : std::string();
  return kTextEditOK;
}

bool RunReplaceDialog(std::string& find, std::string& replace,
                      const TextEntrySettings* settings) {
  CTextRepDlg dlg;
  dlg.settings = settings;
  dlg.search = find;
  dlg.replace = replace;
  // The caller's strings are written after OK alone, so a cancelled dialog leaves the previous
  // search and replacement in place.
  if (dlg.DoModal() != kTextIdOk) return false;
  find = dlg.search;
  replace = dlg.replace;
  return true;
}

// ---- the family ----------------------------------------------------------------------------

TextEditCommands::TextEditCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : m_engine(engine), m_snap(snap), m_sel(selection) {}

CDrawDoc& TextEditCommands::Doc() { return m_engine.Doc(); }

const std::vector<int>& TextEditCommands::CommandIds() {
  static const std::vector<int> ids = {
      ID_EDIT_TEXT,        ID_EDIT_TEXT_IN_SEQUENCE,  ID_SWAP_TEXTS, ID_REPLACE_EMBEDDED_TEXT,
      ID_MOVE_TEXT,        ID_MOVE_TEXT_NESTED,       ID_COPY_TEXT,  ID_COPY_TEXT_NESTED,
      ID_CHANGE_TEXT_SIZE, ID_CHANGE_TEXT_ATTRIBUTES, ID_ALIGN_TEXTS};
  return ids;
}

std::size_t TextEditCommands::Register(CommandMap& m) {
  using H = CommandMap::Handler;
  // The table supplies handler names, and the function returns the matching member or nullptr for
  // names that belong elsewhere. Handlers capture this, so the object has to outlive the map and
  // the step registry.
  std::size_t n = m.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnEditText") return [this] { OnEditText(); };
    if (name == "OnEditTextInSequence") return [this] { OnEditTextInSequence(); };
    if (name == "OnSwapTexts") return [this] { OnSwapTexts(); };
    if (name == "OnReplaceEmbeddedText") return [this] { OnReplaceEmbeddedText(); };
    if (name == "OnMoveText") return [this] { OnMoveText(); };
    if (name == "OnCopyText") return [this] { OnCopyText(); };
    if (name == "OnChangeTextSize") return [this] { OnChangeTextSize(); };
    if (name == "OnChangeTextAttributes") return [this] { OnChangeTextAttributes(); };
    if (name == "OnAlignTexts") return [this] { OnAlignTexts(); };
    return nullptr;
  });
  // The forms started inside another command have no handler of their own.
  m.On(ID_MOVE_TEXT_NESTED, [this] { OnMoveTextNested(); });
  m.On(ID_COPY_TEXT_NESTED, [this] { OnCopyTextNested(); });
  // Counts the two nested handlers set directly above, which the table registration did not
  // include.
  n += 2;
  // Steps receive the later events of a running command. The plain and nested forms share a step
  // function, and MoveCopyTextStep tells them apart by the engine's nCommand.
  StepRegistry& s = m_engine.Steps();
  s.Set(StepId::EditText, [this](CommandEngine&, int e) { StepEditText(e); });
  s.Set(StepId::EditTextInSequence, [this](CommandEngine&, int e) { StepEditTextInSequence(e); });
  s.Set(StepId::SwapTexts, [this](CommandEngine&, int e) { StepSwapTexts(e); });
  s.Set(StepId::MoveText, [this](CommandEngine&, int e) { StepMoveText(e); });
  s.Set(StepId::MoveTextNested, [this](CommandEngine&, int e) { StepMoveText(e); });
  s.Set(StepId::CopyText, [this](CommandEngine&, int e) { StepCopyText(e); });
  s.Set(StepId::CopyTextNested, [this](CommandEngine&, int e) { StepCopyText(e); });
  s.Set(StepId::ChangeTextAttributes,
        [this](CommandEngine&, int e) { StepChangeTextAttributes(e); });
  s.Set(StepId::AlignTexts, [this](CommandEngine&, int e) { StepAlignTexts(e); });
  return n;
}

// Entries that were taken out of the selection keep their place in the list with kind -1, so they
// have to be filtered here. The result keeps the order of picking, which makes back() the text
// picked last.
std::vector<int> TextEditCommands::LivePickedTexts() const {
  std::vector<int> v;
  for (const tagPICKFRAME& it : m_sel.lists.texts)
    if (it.kind > 0 && it.index >= 0) v.push_back(it.index);
  return v;
}

// An installed hook replaces the built-in expansion completely.
std::string TextEditCommands::Expand(const std::string& s) {
  if (m_hooks.expandEmbedded) return m_hooks.expandEmbedded(s);
  return ExpandEmbeddedText(s, Doc());
}

// Returns -1 for a miss, for a figure of another kind and for a text whose state is negative,
// which marks a deleted record. Whether the text may be edited is a separate question that callers
// put to CheckEditable.
int TextEditCommands::PickTextAt(const tagBPOINT& p) {
  int kind = 0;
  const int index = m_engine.PickEntity(p, FIG_TEXT, &kind);
  if (index < 0 || kind != FIG_TEXT) return -1;
  if (Doc().m_Texts.At(index).head.state < 0) return -1;
  return index;
}

// A text is not changed in place: the new record is appended and the pair is recorded as a
// replacement, which lets undo bring the old one back. The text therefore gets a new index, and a
// caller that stored the old one must drop it. Returns -1 with nothing recorded when the append
// fails.
int TextEditCommands::ReplaceText(int index, const tagFIGTEXT& rec, bool* newStep) {
  CDrawDoc& d = Doc();
  tagFIGTEXT copy = rec;
  // The copy must be live whatever state the record passed in had.
  copy.head.state = 1;
  const int n = d.AppendText(nullptr, &copy);
  if (n < 0) return -1;
  {
    UndoStepGuard step(d);
    d.RecordTextReplace(index, n);
  }
  if (newStep) *newStep = false;
  m_sel.lists.AddPreviousFigure(FIG_TEXT, n);
  return n;
}

// ---- 文字編集 ------------------------------------------------------------------------------

void TextEditCommands::EditPrompt() { m_engine.SetCommandPrompt(kPromptEdit, 1, 0, 13, 1); }

OptionValues& TextEditCommands::Opt() { return m_engine.Settings().options; }

void TextEditCommands::OnEditText() {
  // Takes the option bar's values first, because the mode tested next comes from them. Modes 2 and
  // 3 hand over to the sequence and swap commands, which begin a command of their own.
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  if (Opt().nTextEditMode == 2) {
    OnEditTextInSequence();
    return;
  }
  if (Opt().nTextEditMode == 3) {
    OnSwapTexts();
    return;
  }
  const res::CommandInfo* info = res::FindCommand(ID_EDIT_TEXT);
  if (!m_engine.BeginCommand(ID_EDIT_TEXT, info ? static_cast<int>(info->family) : kFamilyText))
    return;
  EditPrompt();
  m_engine.SetPickKindMask(FIG_TEXT);
  m_engine.ShowOptionBar(576, 0, 0);
}

// False tells the caller to end the command: the dialog was finished or the replacement could not
// be stored. A cancelled dialog or an empty result returns true and leaves the text as it was.
bool TextEditCommands::EditOneText(int index, bool newStep) {
  CDrawDoc& d = Doc();
  const tagFIGTEXT old = d.m_Texts.At(index);
  TextEditRequest r;
  r.text = old.attr.text.value_or(std::string());
  r.multiLine = TextIsMultiLine(r.text);
  r.format = old.attr.format;
  r.anchor = old.attr.pos;
  r.angle = old.attr.angle;
  r.origin = TextAlignToOrigin(old.attr.hAlign, old.attr.vAlign);
  // Checked before the options are overwritten, so a text with an unknown format leaves the entry
  // settings alone.
  if (!FormatOf(d, r.format)) throw std::invalid_argument("text format outside the table");
  // The text's settings become the defaults the entry's preview shows.
  Opt().nTextFormat = r.format;
  Opt().nTextAnchor = r.origin;
  Opt().textAngle = r.angle;
  m_engine.State().dragBasePoint = r.anchor;
  const int answer = m_hooks.runEditDialog ? m_hooks.runEditDialog(r)
                                           : RunEntryDialogs(m_engine.State().pendingText, &d, r,
                                                             &m_engine.Settings().textEntry);
  if (answer == kTextEditEnd) return false;
  // An empty entry means no change here. Deleting by emptying is a feature of the external editor
  // path, where an empty line removes its text.
  if (answer != kTextEditOK || r.text.empty()) return true;
  // Starting from the old record keeps position, alignment, angle and format; just the string and
  // its line spacing are renewed.
  tagFIGTEXT rec = old;
  rec.attr.text = r.text;
  rec.attr.lineSpacing =
      TextEditedLineSpacing(old.attr.lineSpacing, TextIsMultiLine(old.attr.text.value_or("")),
                            r.text, Opt().textLineSpacing);
  (void)newStep;
  const bool ok = ReplaceText(index, rec, nullptr) >= 0;
  // The view is drawn anew: marks left over the old text's place go.
  m_engine.Host().RefreshView();
  return ok;
}

void TextEditCommands::StepEditText(int event) {
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    // The picked indices are copied out first, since the pick list is cleared before a dialog or
    // an editor opens.
    std::vector<int> picked = LivePickedTexts();
    // Mode 1 edits in an external editor, where one file line stands for one text. Texts with line
    // breaks cannot be mapped that way, so they are hidden and marked with kind -1, and the
    // one-line texts go on.
    if (Opt().nTextEditMode == 1) {
      std::vector<int> single;
      for (std::size_t i = 0; i < m_sel.lists.texts.size(); ++i) {
        tagPICKFRAME& it = m_sel.lists.texts[i];
        if (it.kind <= 0) continue;
        if (TextIsMultiLine(d.m_Texts.At(it.index).attr.text.value_or(""))) {
          m_sel.lists.texts.Hide(it);
          it.kind = -1;
        } else {
          single.push_back(it.index);
        }
      }
      picked = single;
    }
    if (Opt().nTextEditMode == 1) {
      m_sel.lists.texts.Clear(true);
      if (!picked.empty()) EditInExternalEditor(picked);
    } else if (picked.size() == 1) {
      m_sel.lists.texts.Clear(true);
      if (!EditOneText(picked[0], true)) {
        // Returns at once, because the lines below would set the edit prompt again for a command
        // that has ended.
        m_engine.OnCommandEnd();
        return;
      }
    } else if (picked.size() > 1) {
      // Works on copies, so cancelling or leaving the search empty keeps the stored pair. The
      // members must be set before ApplyToPicked, as ChangeOne reads them, and the picks must
      // still be in the list at that point.
      std::string find = m_findText, repl = m_replaceText;
      const bool ok = m_hooks.runReplaceDialog ? m_hooks.runReplaceDialog(find, repl)
                                               : RunReplaceDialog(find, repl,
                                                                  &m_engine.Settings().textEntry);
      if (ok && !find.empty()) {
        m_findText = find;
        m_replaceText = repl;
        ApplyToPicked(ID_EDIT_TEXT);
      }
    }
  } else if (event == kEventBack) {
    d.UndoStep(false);
  }
  m_sel.lists.texts.Clear(true);
  EditPrompt();
}

bool TextEditCommands::EditInExternalEditor(const std::vector<int>& texts) {
  // The editor may come from the hooks or from the entry environment. Both the answer that one
  // exists and a callable function are required before a file is written.
  const bool hasEditor =
      m_hooks.hasTextEditor ? m_hooks.hasTextEditor() : static_cast<bool>(TextEntry().runEditor);
  const auto& runEditor = m_hooks.runTextEditor ? m_hooks.runTextEditor : TextEntry().runEditor;
  if (!hasEditor || !runEditor) return false;
  CDrawDoc& d = Doc();
  std::vector<tagBPOINT> tops;
  for (int i : texts) {
    tagBPOINT f[5];
    d.GetTextFrame(&d.m_Texts.At(i), f);
    // f[3] is the top-start corner. Sorting by it makes the lines in the file follow the texts as
    // they are read on the sheet.
    tops.push_back(f[3]);
  }
  const std::vector<int> ordered = TextReadingOrder(texts, tops);
  cw::CFileException err;
  cw::TempDir* dir = cw::ProcessTempDir(&err);
  if (!dir) {
    if (m_hooks.reportFileError) m_hooks.reportFileError("_edit.txt");
    return false;
  }
  const std::filesystem::path path = dir->Path() / "_edit.txt";
  // Removes the temporary file on every way out of the function from here on, including the early
  // returns. The error code form keeps the destructor from throwing.
  struct Remove {
    std::filesystem::path p;
    ~Remove() {
      std::error_code ec;
      std::filesystem::remove(p, ec);
    }
  } remover{path};
  {
    // Binary mode keeps the CP932 bytes and the explicit CR LF as they are. The order of lines
    // written here is the one by which ApplyEditorLines assigns them back.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i : ordered) out << d.m_Texts.At(i).attr.text.value_or("") << "\r\n";
    // Flushing before the test brings out a write error now, so the editor is not opened on an
    // incomplete file.
    out.flush();
    if (!out) {
      if (m_hooks.reportFileError) m_hooks.reportFileError(path.string());
      return false;
    }
  }
  if (!runEditor(path)) return false;
  std::error_code ec;
  // If the size cannot be read, the limit is skipped and the open below decides whether the file
  // is usable.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > kTextFileMaxBytes) {
    // Nothing is read back from a file this large.
    if (TextEntry().message)
      TextEntry().message(cw::Utf8ToCp932("テキストファイルが大きすぎます（4 MB まで）。"));
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (m_hooks.reportFileError) m_hooks.reportFileError(path.string());
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  std::vector<std::string> lines = TextSplitLines(all.str());
  // A final line break ends the last line; it makes no extra line.
  const std::string s = all.str();
  // "A\r\nB\r\n" stands for two lines, not three. Were the empty remainder kept, it would count as
  // the line of a third text and delete that text.
  if (!lines.empty() && lines.back().empty() && !s.empty() &&
      (s.back() == '\n' || s.back() == '\r'))
    lines.pop_back();
  // A file the editor saved in another encoding changes nothing.
  for (const std::string& line : lines) {
    // The whole file is checked before a single line is applied, so one line in another encoding
    // leaves the drawing entirely unchanged.
    if (StrDetectEncoding(line.c_str()) <= STR_ENCODING_SJIS) continue;
    if (TextEntry().message) {
      const std::string_view m = res::StringCp932(kMsgNotShiftJis);
      TextEntry().message(!m.empty() ? std::string(m)
                                     : cw::Utf8ToCp932("Shift JIS以外のテキストファイルです。 "));
    }
    return false;
  }
  ApplyEditorLines(ordered, lines);
  m_engine.Host().RefreshView();
  return true;
}

void TextEditCommands::ApplyEditorLines(const std::vector<int>& ordered,
                                        const std::vector<std::string>& lines) {
  CDrawDoc& d = Doc();
  // Line n belongs to text n of the reading order. If the file has fewer lines than there were
  // texts, the remaining texts stay as they are. The guard groups all the changes into one undo
  // step.
  m_sel.lists.ClearPreviousFigures();
  UndoStepGuard step(d);
  std::size_t n = 0;
  for (; n < ordered.size() && n < lines.size(); ++n) {
    const int i = ordered[n];
    const tagFIGTEXT& old = d.m_Texts.At(i);
    // An unchanged line makes no new record and no undo entry; the text is still listed among the
    // previous figures.
    if (old.attr.text.value_or("") == lines[n]) {
      m_sel.lists.AddPreviousFigure(FIG_TEXT, i);
      continue;
    }
    if (lines[n].empty()) {
      d.RecordTextChange(UNDO_DELETED, i);
      continue;
    }
    // The copy is made before ReplaceText appends to the table that old refers into. A single line
    // from the file has no line breaks, hence the spacing of -1.
    tagFIGTEXT rec = old;
    rec.attr.text = lines[n];
    rec.attr.lineSpacing = -1;
    ReplaceText(i, rec, nullptr);
  }
  // Extra lines take format, angle and start position from the last text; without one there is
  // nothing to derive them from.
  if (ordered.empty()) return;
  // Lines beyond the texts: new texts below the last one.
  tagFIGTEXT rec = d.m_Texts.At(ordered.back());
  const double H = FormatHeight(d, rec.attr.format);
  for (; n < lines.size(); ++n) {
    // The position moves down before the test for an empty line, so blank lines leave a gap. With
    // angle 0 and H 3, the extra lines "X", "" and "Y" put X 3 units and Y 9 units below the last
    // text.
    rec.attr.pos = Polar(rec.attr.pos, rec.attr.angle - 90, H);
    if (lines[n].empty()) continue;
    rec.attr.text = lines[n];
    rec.attr.lineSpacing = -1;
    rec.head.state = 1;
    const int k = d.AppendText(nullptr, &rec);
    if (k < 0) break;
    d.RecordTextChange(UNDO_ADDED, k);
    m_sel.lists.AddPreviousFigure(FIG_TEXT, k);
  }
}

// ---- 順次編集 and 入れ替え ------------------------------------------------------------------

void TextEditCommands::OnEditTextInSequence() {
  const res::CommandInfo* info = res::FindCommand(ID_EDIT_TEXT_IN_SEQUENCE);
  if (!m_engine.BeginCommand(ID_EDIT_TEXT_IN_SEQUENCE,
                             info ? static_cast<int>(info->family) : kFamilyText))
    return;
  m_sequence.clear();
  m_engine.SetCommandPrompt(kPromptSequence, 1, 0, 13, 1);
  m_engine.ShowOptionBar(576, 0, 0);
}

void TextEditCommands::StepEditTextInSequence(int event) {
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    const int i = PickTextAt(m_engine.State().clickPoint);
    // A text already in the sequence is ignored. Otherwise it would be edited twice, the second
    // time through an index that the first edit has replaced.
    if (i >= 0 && std::find(m_sequence.begin(), m_sequence.end(), i) == m_sequence.end() &&
        m_sel.CheckEditable(FIG_TEXT, i)) {
      m_sequence.push_back(i);
      m_sel.lists.AddPickedText(i);
    }
  } else if (event == kEventBack) {
    // Back removes the last pick while there is one; with an empty sequence it undoes the last
    // change to the drawing.
    if (!m_sequence.empty()) {
      m_sequence.pop_back();
      m_sel.lists.UnpickLastText();
    } else {
      d.UndoStep(false);
    }
  } else if (event == kEventFinish) {
    // The sequence is copied and cleared before the dialogs run, since the edits give the texts
    // new indices.
    const std::vector<int> seq = m_sequence;
    m_sequence.clear();
    m_sel.lists.texts.Clear(true);
    bool end = false;
    {
      // One guard around the loop ties the edits together for undo. It sits in its own block so
      // that it is closed before the command may end below.
      UndoStepGuard step(d);
      for (int i : seq)
        if (!EditOneText(i, true)) {
          // Stops the remaining texts; those edited before keep their changes.
          end = true;
          break;
        }
    }
    if (end) {
      m_engine.OnCommandEnd();
      return;
    }
  }
  // The prompt shows the number of the next pick: 3 after two texts have been chosen.
  m_engine.SetCommandPrompt(kPromptSequence, static_cast<int>(m_sequence.size()) + 1, 0, 13, 1);
}

void TextEditCommands::OnSwapTexts() {
  const res::CommandInfo* info = res::FindCommand(ID_SWAP_TEXTS);
  if (!m_engine.BeginCommand(ID_SWAP_TEXTS, info ? static_cast<int>(info->family) : kFamilyText))
    return;
  m_swapFirst = -1;
  m_engine.SetCommandPrompt(kPromptSwap, 1, 0, 13, 1);
  m_engine.ShowOptionBar(576, 0, 0);
}

// Just the string and the line spacing move over; position, format, angle and alignment stay with
// the place. The spacing follows TextSwappedLineSpacing, and the text's new index is returned.
int TextEditCommands::ReplaceTextString(int index, const std::string& text, bool newStep) {
  CDrawDoc& d = Doc();
  tagFIGTEXT rec = d.m_Texts.At(index);
  rec.attr.lineSpacing = TextSwappedLineSpacing(rec.attr.lineSpacing, text);
  rec.attr.text = text;
  (void)newStep;
  return ReplaceText(index, rec, nullptr);
}

void TextEditCommands::StepSwapTexts(int event) {
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    const int i = PickTextAt(m_engine.State().clickPoint);
    if (i >= 0 && m_sel.CheckEditable(FIG_TEXT, i)) {
      if (m_swapFirst < 0) {
        m_swapFirst = i;
        m_sel.lists.AddPickedText(i);
      } else if (i != m_swapFirst) {
        // Both strings are copied before the first replacement, since that one already changes
        // what the table holds for the first text.
        const std::string a = d.m_Texts.At(m_swapFirst).attr.text.value_or("");
        const std::string b = d.m_Texts.At(i).attr.text.value_or("");
        m_sel.lists.texts.Clear(true);
        // Puts both replacements into a single undo step, so one undo reverses the swap as a
        // whole.
        UndoStepGuard step(d);
        ReplaceTextString(m_swapFirst, b, true);
        ReplaceTextString(i, a, false);
        m_swapFirst = -1;
        m_engine.Host().RefreshView();
      }
    }
  } else if (event == kEventBack) {
    if (m_swapFirst >= 0) {
      m_swapFirst = -1;
      m_sel.lists.texts.Clear(true);
    } else {
      d.UndoStep(false);
    }
  }
  m_engine.SetCommandPrompt(kPromptSwap, m_swapFirst >= 0 ? 2 : 1, 0, 13, 1);
}

// ---- 埋め込み文字を置き換え --------------------------------------------------------------------

int TextEditCommands::ReplaceEmbeddedTexts() {
  CDrawDoc& d = Doc();
  int n = 0;
  UndoStepGuard step(d);
  // Runs from the end because replacements are appended behind the current texts. Going backwards
  // keeps the loop from visiting the records it has just added.
  for (int i = d.m_Texts.Count() - 1; i >= 0; --i) {
    const tagFIGTEXT& t = d.m_Texts.At(i);
    if (t.head.state < 0 || !t.attr.text) continue;
    const std::string s = t.attr.text.str();
    if (!IsEmbeddedTextCandidate(s)) continue;
    const std::string e = Expand(s);
    // Codes that expand to themselves cause no new record, so the returned count covers real
    // changes and the view is redrawn when there are some.
    if (e == s) continue;
    tagFIGTEXT rec = t;
    rec.attr.text = e;
    // A failed append stops the run; the replacements made so far remain and are counted.
    if (ReplaceText(i, rec, nullptr) < 0) break;
    ++n;
  }
  return n;
}

void TextEditCommands::OnReplaceEmbeddedText() {
  const int running = m_engine.nCommand;
  // A running command is suspended around the replacement and resumed afterwards, so this command
  // can be used in the middle of another one. It finishes at once and needs no step of its own.
  if (running > 2) m_engine.InterruptCommand(true, ID_REPLACE_EMBEDDED_TEXT);
  if (ReplaceEmbeddedTexts() > 0) m_engine.Host().RefreshView();
  if (running > 2) m_engine.InterruptCommand(false, 0);
}

// ---- 文字移動 and 文字コピー -------------------------------------------------------------------

void TextEditCommands::MoveCopyPrompt(bool copy) {
  // The step number carries the state: 1 picks the text, 2 picks a target text, 3 picks a line,
  // and 10 or more places it at a point. When copying, the excess over 10 is the number of copies
  // already placed.
  const int s = m_engine.State().step;
  if (s >= 10)
    m_engine.SetCommandPrompt(copy ? kPromptCopyPlace : kPromptMovePlace, 0, 0, 41, copy ? 1 : 0);
  else if (s == 3) m_engine.SetCommandPrompt(copy ? kPromptCopyLine : kPromptMoveLine, 0, 0, 12, 0);
  else if (s == 2)
    m_engine.SetCommandPrompt(copy ? kPromptCopyTarget : kPromptMoveTarget, 0, 0, 13, 0);
  else m_engine.SetCommandPrompt(copy ? kPromptCopyPick : kPromptMovePick, 0, 0, 13, 0);
}

void TextEditCommands::OnMoveText() {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  if (!m_engine.BeginCommand(ID_MOVE_TEXT, kFamilyText)) return;
  m_moveText = -1;
  MoveCopyPrompt(false);
  m_engine.ShowOptionBar(493, 0, 0);
}

void TextEditCommands::OnCopyText() {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  if (!m_engine.BeginCommand(ID_COPY_TEXT, kFamilyText)) return;
  m_moveText = -1;
  MoveCopyPrompt(true);
  m_engine.ShowOptionBar(493, 0, 0);
}

void TextEditCommands::OnMoveTextNested() { StartNested(ID_MOVE_TEXT_NESTED, false); }

void TextEditCommands::OnCopyTextNested() { StartNested(ID_COPY_TEXT_NESTED, true); }

void TextEditCommands::StartNested(int command, bool copy) {
  // Started inside another command on the text it holds; that command
  // takes over again when the move or copy is done.
  std::vector<int> picked = LivePickedTexts();
  // The picks are read before the running command is interrupted below. Without one, the text
  // noted for the context is used if it still exists, and that note is cleared so it serves a
  // single start.
  if (picked.empty() && m_contextText >= 0 && Doc().m_Texts.Has(m_contextText))
    picked.push_back(m_contextText);
  m_contextText = -1;
  m_engine.InterruptCommand(true, command);
  if (!m_engine.BeginCommandCore(command, kFamilyText)) return;
  m_engine.ShowOptionBar(493, 0, 0);
  m_moveText = picked.empty() ? -1 : picked.back();
  // Step 1 is set before the branch: if no usable text is at hand, the user is asked for one.
  // Otherwise AfterTextPicked moves on to the step of the chosen method.
  m_engine.State().step = 1;
  if (m_moveText >= 0 && Doc().m_Texts.At(m_moveText).head.state >= 0 &&
      m_sel.CheckEditable(FIG_TEXT, m_moveText))
    AfterTextPicked(copy);
  else MoveCopyPrompt(copy);
}

void TextEditCommands::AfterTextPicked(bool copy) {
  CDrawDoc& d = Doc();
  const tagFIGTEXT& t = d.m_Texts.At(m_moveText);
  // Makes the text to be moved the single pick, unless it is already the last one. ApplyToPicked
  // later works from the pick list, not from m_moveText.
  if (m_sel.lists.texts.empty() || m_sel.lists.texts.back().index != m_moveText) {
    m_sel.lists.texts.Clear(true);
    m_sel.lists.AddPickedText(m_moveText);
  }
  // The option bar's origin is set to the text's own, so an untouched bar keeps the alignment when
  // the text is placed.
  Opt().nTextAnchor = TextAlignToOrigin(t.attr.hAlign, t.attr.vAlign);
  m_dragAngle = t.attr.angle;
  m_sel.lists.ClearPickMarks(true);
  int& s = m_engine.State().step;
  // Method 0 places at a point, 2 sets the text on a line, and the others ask for a target text,
  // among which 3 joins the strings.
  switch (Opt().nTextMoveMethod) {
    case 0: {
      // The preview: the text's frame at the cursor, by its origin.
      m_engine.State().dragBasePoint = t.attr.pos;
      m_engine.State().stepWork = t.attr.angle;
      if (DragDisplayFields* f = m_hooks.dragFields) {
        double w = 0, h = 0;
        TextGetBlockSize(d, &t.attr, &w, &h);
        const int code = TextAlignToOrigin(t.attr.hAlign, t.attr.vAlign);
        f->refPoint = t.attr.pos;
        f->box.width = w;
        f->box.height = h;
        // Origin codes count rows from the top, so the row is mirrored and the column kept: code 0
        // (top left) becomes 6, code 5 stays 5 and code 8 becomes 2.
        f->box.anchor = (2 - code / 3) * 3 + code % 3;  // the box counts rows from the bottom
        f->box.angle = t.attr.angle;
      }
      s = 10;
      break;
    }
    case 2:
      s = 3;
      break;
    default:
      s = 2;
      break;
  }
  MoveCopyPrompt(copy);
}

// Runs the step after a text is picked once more, so that a changed option takes effect on the
// text in hand. Without such a text, or outside the move and copy commands, it does nothing.
void TextEditCommands::RefreshMoveCopyText() {
  const int c = m_engine.nCommand;
  if (m_moveText < 0 || (!IsMoveCommand(c) && !IsCopyCommand(c))) return;
  const bool drawing = m_engine.Host().BeginViewDraw();
  MoveCopyTextStep(kEventExecute, IsCopyCommand(c));
  if (drawing) m_engine.Host().EndViewDraw();
}

bool TextEditCommands::PlaceOnLine(int lineKind, int lineIndex, tagBPOINT* out) {
  CDrawDoc& d = Doc();
  if (lineKind != FIG_LINE) return false;
  const tagBLINE line = DocLines(d).At(lineIndex).line;
  const tagFIGTEXT& t = d.m_Texts.At(m_moveText);
  const bool vertical = WritesVertically(d, t.attr.format);
  tagBPOINT p{};
  // With free snapping the click is dropped perpendicularly onto the line; with other modes the
  // snapped point is used as it is.
  if (m_snap.modes.nSnapMode == kSnapFree)
    GeoPerpendicularFoot(&m_engine.State().clickPoint, &line, &p);
  else m_snap.GetSnappedPoint(&p, m_engine.State().clickPoint);
  double a = GeoLineAngle(&line);
  // Keeps horizontal writing from standing on its head: 135 becomes -45 and -135 becomes 45, while
  // exactly 90 and -90 stay.
  if (!vertical) {
    if (a < -90) a += 180;
    else if (a > 90) a -= 180;
  } else {
    // Turns the line's direction by a quarter for vertical writing. A line at 90 gives text angle
    // 0, and a line at 0 gives 90.
    a = a > 0 ? a - 90 : a + 90;
  }
  std::uint8_t h = 0, v = 0;
  TextOriginToAlign(Opt().nTextAnchor, &h, &v);
  m_placeAngle = a;
  m_placeH = h;
  m_placeV = v;
  const double L = Opt().textLineSpacing;
  // A text centred across the line sits on it and gets no gap. The others are moved off it by the
  // line spacing below.
  const bool middle = vertical ? h == TEXT_CENTER : v == TEXT_MIDDLE;
  if (!middle) {
    // A trial copy at the found point shows on which side of the line the text will lie. The
    // record in the table is not touched.
    tagTEXTATTR at = t.attr;
    at.angle = a;
    at.pos = p;
    at.hAlign = vertical ? h : TEXT_LEFT;
    at.vAlign = vertical ? TEXT_BOTTOM : v;
    tagBPOINT f[5];
    TextGetFrame(&at, f, d);
    // The corner of the start edge (bottom edge, vertical) farther from the line.
    const tagBPOINT c1 = vertical ? f[0] : f[0];
    const tagBPOINT c2 = vertical ? f[1] : f[3];
    // The corner farther from the line points to the text's side. With the foot at (5, 0), the far
    // corner at (5, 3) and L 1, the unit vector is (0, 1) and p moves up by 1.
    const tagBPOINT far = GeoDistanceToLine(&c1, &line) >= GeoDistanceToLine(&c2, &line) ? c1 : c2;
    tagBPOINT foot{};
    GeoPerpendicularFoot(&far, &line, &foot);
    const double dist = GeoDistance(&foot, &far);
    // Guards the division: with both corners on the line there is no direction to move in, and p
    // stays where it is.
    if (dist > 0) {
      p.x += (far.x - foot.x) / dist * L;
      p.y += (far.y - foot.y) / dist * L;
    }
  }
  *out = p;
  return true;
}

void TextEditCommands::JoinInto(int target, bool copy) {
  CDrawDoc& d = Doc();
  m_sel.lists.texts.Clear(true);
  // A text cannot be joined to itself; a move would otherwise delete the source of the joined
  // string.
  if (target == m_moveText) return;
  const tagFIGTEXT& moved = d.m_Texts.At(m_moveText);
  tagFIGTEXT rec = d.m_Texts.At(target);
  const int side = Opt().nTextAttach;
  const std::string joined =
      TextJoinStrings(rec.attr.text.value_or(""), moved.attr.text.value_or(""), side);
  // A one-line target has no spacing of its own and takes the option's when a break is inserted. A
  // target with several lines keeps its spacing.
  if ((side == 0 || side == 1) && !TextIsMultiLine(rec.attr.text.value_or("")))
    rec.attr.lineSpacing = Opt().textLineSpacing;
  rec.attr.text = joined;
  UndoStepGuard step(d);
  // If the joined text cannot be stored, the function leaves before the moved text is deleted. On
  // success both changes lie in the same undo step, and a copy keeps its source.
  if (ReplaceText(target, rec, nullptr) < 0) return;
  if (!copy) d.RecordTextChange(UNDO_DELETED, m_moveText);
  m_engine.Host().RefreshView();
}

void TextEditCommands::MoveCopyTextStep(int event, bool copy) {
  CDrawDoc& d = Doc();
  // A reference into the engine's state: AfterTextPicked changes the same step, and the
  // assignments below take effect at once.
  int& s = m_engine.State().step;
  const int command = m_engine.nCommand;
  const bool nested = command == ID_MOVE_TEXT_NESTED || command == ID_COPY_TEXT_NESTED;
  if (event == kEventExecute) {
    if (m_moveText >= 0) AfterTextPicked(copy);
    return;
  }
  if (event == kEventPoint && s == 1) {
    const int i = PickTextAt(m_engine.State().clickPoint);
    if (i < 0 || !m_sel.CheckEditable(FIG_TEXT, i)) return;
    m_moveText = i;
    AfterTextPicked(copy);
    return;
  }
  if (event == kEventPoint && s >= 10) {
    m_sel.lists.RemoveLastPickMark(true);
    tagBPOINT p{};
    m_snap.GetSnappedPoint(&p, m_engine.State().clickPoint);
    // With a text direction ("水平垂直" or a typed one) the point is taken
    // along it from the text's old anchor.
    if (m_engine.State().dragConstraints.textDirection != 0) {
      // The direction is measured from the text's current anchor, so this must come before
      // ApplyToPicked replaces the text.
      tagBPOINT base = d.m_Texts.At(m_moveText).attr.pos;
      double length = 0, angle = 0;
      DragConstraint(m_engine, m_sel.temps.Context()).ConstrainDrag(&base, &p, &length, &angle);
    }
    m_sel.lists.AddPickMark(p, -1, 0);
    // "角度(6)": the bar's angle, as the axis and the angle convention turn
    // it, replaces the text's own.
    if (Opt().bTextMoveAngle) {
      const IAngleSystem& as = d.Angles();
      m_dragAngle = as.AngleWithAxis(1, as.AngleToSurvey(Opt().textAngle));
    }
    std::uint8_t h = 0, v = 0;
    TextOriginToAlign(Opt().nTextAnchor, &h, &v);
    // ChangeOne takes the place, alignment and angle from these members, so they have to be
    // complete before ApplyToPicked runs.
    m_placePoint = p;
    m_placeH = h;
    m_placeV = v;
    // The text keeps the angle it was dragged at.
    Opt().textAngle = m_dragAngle;
    m_placeAngle = m_dragAngle;
    ApplyToPicked(command);
    if (copy) {
      // A copy stays in placing mode with its source still picked, so the next click sets another
      // one. A move is done after one placement and returns to picking.
      ++s;
    } else {
      s = 1;
      m_sel.lists.texts.Clear(true);
    }
  } else if (event == kEventPoint && s == 2) {
    const int target = PickTextAt(m_engine.State().clickPoint);
    if (target < 0) return;
    if (Opt().nTextMoveMethod == 3) {
      JoinInto(target, copy);
    } else {
      const tagFIGTEXT& t = d.m_Texts.At(target);
      tagBPOINT f[5];
      d.GetTextFrame(&t, f);
      // The new place is computed from the target's frame before anything is changed; the target
      // itself stays as it is and just the picked text is placed.
      const TextPlacement pl = TextPlaceNextTo(t.attr, f, FormatHeight(d, t.attr.format),
                                               WritesVertically(d, t.attr.format),
                                               Opt().textLineSpacing, Opt().nTextAttach);
      m_placePoint = pl.pos;
      m_placeH = pl.hAlign;
      m_placeV = pl.vAlign;
      m_placeAngle = pl.angle;
      ApplyToPicked(command);
    }
    m_sel.lists.texts.Clear(true);
    s = 1;
  } else if (event == kEventPoint && s == 3) {
    int kind = 0;
    const int li = m_engine.PickEntity(m_engine.State().clickPoint, FIG_LINE, &kind);
    if (li < 0) return;
    tagBPOINT p{};
    if (!PlaceOnLine(kind, li, &p)) return;
    m_placePoint = p;
    ApplyToPicked(command);
    m_sel.lists.texts.Clear(true);
    s = 1;
  } else if (event == kEventBack) {
    if (s == 1) {
      m_sel.lists.texts.Clear(true);
      d.UndoStep(false);
    } else if (s == 2 || s == 3) {
      m_sel.lists.texts.Clear(true);
      s = 1;
    } else {
      // Takes back one placed copy. After one copy the step is 11: Back makes it 10 and undoes
      // that copy, and a further Back gives 9, which drops the pick without undoing anything.
      --s;
      if (s < 10) {
        m_sel.lists.texts.Clear(true);
        m_sel.lists.ClearPickMarks(true);
        s = 1;
      } else {
        m_sel.lists.RemoveLastPickMark(true);
        d.UndoStep(false);
      }
    }
  } else if (event == kEventFinish) {
    m_sel.lists.texts.Clear(true);
    s = 1;
  }
  // After a move the stored index names a record that has been replaced, so it is dropped whenever
  // the command is back at picking.
  if (s == 1) m_moveText = -1;
  // A nested command hands control back to the interrupted one once its work is done. Back is
  // excluded so that the user can pick another text instead.
  if (nested && s == 1 && event != kEventBack) {
    m_engine.InterruptCommand(false, 0);
    return;
  }
  MoveCopyPrompt(copy);
}

// ---- 文字サイズ変更, 文字属性変更 and the apply engine --------------------------------------------

void TextEditCommands::AttributesPrompt() {
  const int c = m_engine.nCommand;
  if (c == ID_CHANGE_TEXT_SIZE) m_engine.SetCommandPrompt(kPromptSize, 1, 0, 13, 1);
  else
    m_engine.SetCommandPrompt(
        Opt().nTextChangeMethod == 1 ? kPromptAttributesAngle : kPromptAttributes, 1, 0, 13, 1);
}

void TextEditCommands::OnChangeTextSize() {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  if (!m_engine.BeginCommand(ID_CHANGE_TEXT_SIZE, kFamilyText)) return;
  AttributesPrompt();
  m_engine.SetPickKindMask(kSizeKinds);
  m_engine.ShowOptionBar(495, 0, 0);
}

void TextEditCommands::OnChangeTextAttributes() {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  if (!m_engine.BeginCommand(ID_CHANGE_TEXT_ATTRIBUTES, kFamilyText)) return;
  AttributesPrompt();
  // Balloons can be picked for the angle method alone, matching ApplyToPicked, which passes that
  // method on to ApplyToAnnotations.
  m_engine.SetPickKindMask(Opt().nTextChangeMethod == 1 ? (FIG_TEXT | FIG_BALLOON) : FIG_TEXT);
  m_engine.ShowOptionBar(496, 0, 0);
}

void TextEditCommands::StepChangeTextAttributes(int event) {
  if (event == kEventPoint) {
    // Methods 1 and 2 use the angle and line spacing of the option bar, so the values are taken
    // again right before they are applied.
    if (m_hooks.takeOptions && (Opt().nTextChangeMethod == 1 || Opt().nTextChangeMethod == 2))
      m_hooks.takeOptions();
    ApplyToPicked(m_engine.nCommand);
  } else if (event == kEventBack) {
    Doc().UndoStep(false);
  }
  AttributesPrompt();
}

// Works out the changed attributes in a, which the caller has filled with a copy of old. False
// means nothing would change, and the caller then makes no new record and no undo entry.
bool TextEditCommands::ChangeOne(int command, tagTEXTATTR& a, const tagTEXTATTR& old) {
  CDrawDoc& d = Doc();
  switch (command) {
    case ID_EDIT_TEXT: {
      int n = 0;
      const std::string s = TextReplaceByChar(old.text.value_or(""), m_findText, m_replaceText, &n);
      if (n == 0) return false;
      a.text = s;
      // Keeps spacing and string in step, since the replacement can add or remove line breaks: -1
      // for one line, the option's value when the text becomes multi-line, otherwise the old one.
      if (!TextIsMultiLine(s)) a.lineSpacing = -1;
      else if (!TextIsMultiLine(old.text.value_or(""))) a.lineSpacing = Opt().textLineSpacing;
      return true;
    }
    case ID_MOVE_TEXT:
    case ID_MOVE_TEXT_NESTED:
    case ID_COPY_TEXT:
    case ID_COPY_TEXT_NESTED:
      a.pos = m_placePoint;
      a.hAlign = static_cast<std::uint8_t>(m_placeH);
      a.vAlign = static_cast<std::uint8_t>(m_placeV);
      a.angle = m_placeAngle;
      return true;
    case ID_CHANGE_TEXT_ATTRIBUTES:
      switch (Opt().nTextChangeMethod) {
        case 0: {
          std::uint8_t h = 0, v = 0;
          TextOriginToAlign(Opt().nTextAnchor, &h, &v);
          // Changing the origin must not shift the text on the sheet. The anchor therefore moves
          // to the frame point of the new alignment: from top left to bottom right it becomes
          // corner f[1].
          if (h == old.hAlign && v == old.vAlign) return false;
          tagBPOINT f[5];
          TextGetFrame(&old, f, d);
          a.pos = TextFramePointOf(f, h, v);
          a.hAlign = h;
          a.vAlign = v;
          return true;
        }
        case 1:
          if (old.angle == Opt().textAngle) return false;
          a.angle = Opt().textAngle;
          return true;
        case 2:
          if (!TextIsMultiLine(old.text.value_or("")) || old.lineSpacing == Opt().textLineSpacing)
            return false;
          a.lineSpacing = Opt().textLineSpacing;
          return true;
        default:
          // The remaining method turns vertically written texts that stand at angle 0 to -90;
          // texts at other angles or in horizontal formats are left alone.
          if (old.angle != 0 || !WritesVertically(d, old.format)) return false;
          a.angle = -90;
          return true;
      }
    case ID_ALIGN_TEXTS: {
      tagBPOINT f[5];
      TextGetFrame(&old, f, d);
      const int mode = Opt().nTextAlign;
      // The new anchor is where the text's own line crosses the reference. In mode 0 a
      // left-aligned text slides along its start edge to the reference's top line and becomes
      // top-aligned.
      const tagBLINE own = TextAlignLineOfFrame(mode, old.hAlign, old.vAlign, f);
      tagBPOINT x{};
      // Without a crossing, as with parallel lines, there is no place to move to and the text is
      // left as it is.
      if (GeoIntersectInfiniteLines(&own, &m_alignRef.line, &x) == 0) return false;
      if (m_alignRef.hAlign >= 0) a.hAlign = static_cast<std::uint8_t>(m_alignRef.hAlign);
      if (m_alignRef.vAlign >= 0) a.vAlign = static_cast<std::uint8_t>(m_alignRef.vAlign);
      // A text that already stands on the line with the right alignment is not replaced, so
      // repeating the command makes no needless undo entries.
      if (std::fabs(x.x - old.pos.x) < 1e-12 && std::fabs(x.y - old.pos.y) < 1e-12 &&
          a.hAlign == old.hAlign && a.vAlign == old.vAlign)
        return false;
      a.pos = x;
      return true;
    }
    case ID_CHANGE_TEXT_SIZE:
      if (old.format == Opt().nTextFormat) return false;
      a.format = static_cast<std::uint8_t>(Opt().nTextFormat);
      return true;
    default:
      return false;
  }
}

int TextEditCommands::ApplyToPicked(int command) {
  CDrawDoc& d = Doc();
  // The list of previous figures is rebuilt during the run: it receives the new records as well as
  // the texts that needed no change.
  m_sel.lists.ClearPreviousFigures();
  int changed = 0;
  {
    UndoStepGuard step(d);
    const bool copy = IsCopyCommand(command);
    std::vector<int> picked = LivePickedTexts();
    for (auto it = picked.rbegin(); it != picked.rend(); ++it) {
      const int i = *it;
      const tagFIGTEXT old = d.m_Texts.At(i);
      if (old.head.state < 0) continue;
      tagFIGTEXT rec = old;
      if (!ChangeOne(command, rec.attr, old.attr)) {
        m_sel.lists.AddPreviousFigure(FIG_TEXT, i);
        continue;
      }
      if (copy) {
        // A copy starts as a live figure of its own, without the link value of its source.
        rec.head.link = 0;
        rec.head.state = 1;
        const int n = d.AppendText(nullptr, &rec);
        if (n < 0) break;
        d.RecordTextChange(UNDO_ADDED, n);
        m_sel.lists.AddPreviousFigure(FIG_TEXT, n);
      } else {
        if (ReplaceText(i, rec, nullptr) < 0) break;
      }
      ++changed;
    }
    // Size and angle changes cover the other picked figures too. Running inside the same guard,
    // they are undone together with the texts.
    if (command == ID_CHANGE_TEXT_SIZE ||
        (command == ID_CHANGE_TEXT_ATTRIBUTES && Opt().nTextChangeMethod == 1))
      changed += ApplyToAnnotations(command);
  }
  // Copying to a point keeps the picks, because MoveCopyTextStep places further copies from them.
  // In the other cases the selection has served its purpose.
  if (!(IsCopyCommand(command) && Opt().nTextMoveMethod == 0)) m_sel.lists.ClearAllPicks(true);
  if (changed > 0) m_engine.Host().RefreshView();
  return changed;
}

namespace {

// A leader's last vertex on the bottom or end edge of its text frame stays
// on that edge: the foot of the perpendicular from the vertex before it.
void KeepLeaderOnFrame(CDrawDoc& d, const tagFIGLEADER& old, tagFIGLEADER& rec) {
  const std::size_t n = FigArrayCount(old.vertexCount, old.vertices);
  // The new end point is found from the vertex before the last, so at least two are needed.
  if (n < 2) return;
  tagBPOINT f0[5], f1[5];
  TextGetFrame(&old.text, f0, d);
  TextGetFrame(&rec.text, f1, d);
  const tagBPOINT last = old.vertices[n - 1];
  const tagBPOINT prev = old.vertices[n - 2];
  const tagBLINE bottom0{f0[0], f0[1]}, end0{f0[1], f0[2]};
  // A point lies on the edge when it is near the line and its distances to both ends add up to the
  // edge's length. On an edge of 10, distances 4 and 6 pass, while 12 and 2 lie beyond the end and
  // fail.
  auto on = [](const tagBPOINT& p, const tagBLINE& l) {
    return GeoDistanceToLine(&p, &l) < kTol &&
           GeoDistance(&l.p1, &p) + GeoDistance(&p, &l.p2) < GeoDistance(&l.p1, &l.p2) + kTol;
  };
  tagBLINE edge{};
  if (on(last, bottom0)) edge = {f1[0], f1[1]};
  else if (on(last, end0)) edge = {f1[1], f1[2]};
  else return;
  tagBPOINT foot{};
  // The frame has changed with the format, so the old end point may be off it. The perpendicular
  // foot puts it back on the line of the same edge; a leader that ended elsewhere was left alone
  // above.
  GeoPerpendicularFoot(&prev, &edge, &foot);
  rec.vertices[n - 1] = foot;
}

}  // namespace

// Handles the picked figures that carry a text of their own. A size change covers dimensions,
// angle dimensions, leaders and balloons, an angle change the balloons alone. Returns the number
// replaced, which is cut short when an append fails.
int TextEditCommands::ApplyToAnnotations(int command) {
  CDrawDoc& d = Doc();
  const bool size = command == ID_CHANGE_TEXT_SIZE;
  const int format = Opt().nTextFormat;
  const double angle = Opt().textAngle;
  int n = 0;
  auto setFormat = [&](tagTEXTATTR& t) {
    if (t.format == format) return false;
    t.format = static_cast<std::uint8_t>(format);
    // The stored width depends on the format, so it is recomputed before the record is appended.
    // False means the format was already set and no new record is needed.
    d.TextRecomputeWidth(&t, nullptr);
    return true;
  };
  if (size) {
    for (tagPICKFRAME& it : m_sel.lists.dims) {
      if (it.kind <= 0) continue;
      const tagFIGDIM old = d.m_Dims.At(it.index);
      if (old.head.state < 0 || old.textKind == DIM_TEXT_NONE) continue;
      m_sel.lists.dims.Hide(it);
      tagFIGDIM rec = old;
      if (!setFormat(rec.text)) continue;
      const int k = d.AppendDim(&rec, false);
      if (k < 0) return n;
      d.RecordDimReplace(it.index, k);
      m_sel.lists.AddPreviousFigure(FIG_DIM, k);
      ++n;
    }
    for (tagPICKFRAME& it : m_sel.lists.angDims) {
      if (it.kind <= 0) continue;
      const tagFIGANGDIM old = d.m_AngDims.At(it.index);
      if (old.head.state < 0 || old.textKind == DIM_TEXT_NONE) continue;
      m_sel.lists.angDims.Hide(it);
      tagFIGANGDIM rec = old;
      if (!setFormat(rec.text)) continue;
      const int k = d.AppendAngDim(&rec, false);
      if (k < 0) return n;
      d.RecordAngDimReplace(it.index, k);
      m_sel.lists.AddPreviousFigure(FIG_ANGDIM, k);
      ++n;
    }
    for (tagPICKFRAME& it : m_sel.lists.leaders) {
      if (it.kind <= 0) continue;
      const tagFIGLEADER old = d.m_Leaders.At(it.index);
      if (old.head.state < 0 || !old.hasText) continue;
      m_sel.lists.leaders.Hide(it);
      tagFIGLEADER rec = old;
      if (!setFormat(rec.text)) continue;
      // Has to follow setFormat, as the new frame is measured from the changed text, and precede
      // the append, which stores the vertices.
      KeepLeaderOnFrame(d, old, rec);
      const int k = d.AppendLeader(nullptr, &rec, true);
      if (k < 0) return n;
      d.RecordLeaderReplace(it.index, k);
      m_sel.lists.AddPreviousFigure(FIG_LEADER, k);
      ++n;
    }
  }
  for (tagPICKFRAME& it : m_sel.lists.balloons) {
    if (it.kind <= 0) continue;
    const tagFIGBALLOON old = d.m_Balloons.At(it.index);
    if (old.head.state < 0 || !old.hasText) continue;
    m_sel.lists.balloons.Hide(it);
    tagFIGBALLOON rec = old;
    if (size) {
      if (!setFormat(rec.text)) continue;
    } else {
      if (rec.text.angle == angle) continue;
      rec.text.angle = angle;
    }
    const int k = d.AppendBalloon(nullptr, &rec, true);
    if (k < 0) return n;
    d.RecordBalloonReplace(it.index, k);
    m_sel.lists.AddPreviousFigure(FIG_BALLOON, k);
    ++n;
  }
  return n;
}

// ---- 文字揃え ------------------------------------------------------------------------------

void TextEditCommands::OnAlignTexts() {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  if (!m_engine.BeginCommand(ID_ALIGN_TEXTS, kFamilyText)) return;
  m_engine.SetCommandPrompt(kPromptAlign, 1, 0, 13, 1);
  m_engine.SetPickKindMask(FIG_TEXT);
  m_engine.ShowOptionBar(494, 0, 0);
}

void TextEditCommands::StepAlignTexts(int event) {
  CDrawDoc& d = Doc();
  int& s = m_engine.State().step;
  // The first point event closes the selection and asks for the reference text; without a live
  // pick the command goes on waiting. The second one picks the reference and aligns the rest.
  if (event == kEventPoint && s == 1) {
    if (LivePickedTexts().empty()) return;
    s = 2;
    m_engine.SetCommandPrompt(kPromptAlignReference, 0, 0, 0, 0);
    return;
  }
  if (event == kEventPoint && s == 2) {
    const int ref = PickTextAt(m_engine.State().clickPoint);
    if (ref < 0) return;
    // The reference may be among the picked texts. Marking it with kind -1 keeps it out of
    // LivePickedTexts, so it stays in place while the others move to it.
    for (std::size_t k = 0; k < m_sel.lists.texts.size(); ++k) {
      tagPICKFRAME& it = m_sel.lists.texts[k];
      if (it.kind > 0 && it.index == ref) {
        m_sel.lists.texts.Hide(it);
        it.kind = -1;
      }
    }
    tagBPOINT f[5];
    d.GetTextFrame(&d.m_Texts.At(ref), f);
    // ChangeOne reads this member for each text, so it must be set before ApplyToPicked runs.
    m_alignRef = TextAlignReferenceOf(Opt().nTextAlign, f);
    ApplyToPicked(ID_ALIGN_TEXTS);
    m_sel.lists.texts.Clear(true);
    s = 1;
  } else if (event == kEventBack) {
    // While selecting, Back is left to the document, which cancels a selection or undoes. While
    // waiting for the reference it drops the picks and returns to the first step.
    if (s == 1) {
      d.CancelSelectionOrUndo();
    } else {
      m_sel.lists.texts.Clear(true);
      s = 1;
    }
  }
  m_engine.SetCommandPrompt(kPromptAlign, 1, 0, 13, 1);
}

}  // namespace tv
