#pragma once
// The commands that rework texts already in the drawing: 文字編集 (one text
// in its entry dialog, several by search and replace, all in an external
// editor, in sequence, or two swapped), the embedded-text replacement,
// 文字移動 / 文字コピー (free, next to another text, laid on a line, joined
// into another text), 文字サイズ変更, 文字属性変更 and 文字揃え.
//
// Every change replaces the text: the old record is logged as deleted and a
// changed copy is appended and logged as added, so that undo gives back the
// old record byte for byte.  One command step is one undo step.
//
// Texts are CP932 byte strings: searching and replacing go by character, a
// trail byte never matches the first byte of a search string.
//
//   TextEditCommands edit(engine, snap, selection);
//   edit.Register(docCommands);
//   edit.Hooks().runEditDialog = ...;   // the entry dialogs

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/engine/annotation_settings.h"
#include "cad/engine/text_entry_settings.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;
class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
struct DragDisplayFields;
struct OptionValues;

// The option values the text edit commands read (the engine's settings'
// OptionValues):
//   nTextEditMode     bar 576: 0 置き換え (replace), 1 外部ｴﾃﾞｨﾀ, 2 順次編集, 3 入れ替え
//   nTextMoveMethod   bar 493: placement 0 free, 1 next to a text, 2 on a line, 3 joined
//   nTextAttach       bar 493 "文字付け": side 0-3 of placements 1 and 3
//   nTextChangeMethod bar 496 "方法": 0 origin, 1 angle, 2 line spacing,
//                     3 vertical-writing angle
//   nTextAlign        bar 494 "ALIGN": 0 top, 1 start, 2 bottom, 3 end, 4 centre, 5 middle

// ---- pure rules ---------------------------------------------------------------------------

// Every occurrence of find in text replaced by repl, matched by CP932
// character (a match never starts on a trail byte).  An empty find changes
// nothing.  *count (may be null) receives the number of replacements.
std::string TextReplaceByChar(std::string_view text, std::string_view find, std::string_view repl,
                              int* count = nullptr);

// Two strings joined as the join placement does: side 0 target, new line,
// moved; 1 moved, new line, target; 2 target then moved on the same line;
// 3 moved then target.
std::string TextJoinStrings(std::string_view target, std::string_view moved, int side);

// True when the text has more than one line (a CR LF or lone CR inside).
bool TextIsMultiLine(std::string_view text);

// The line spacing of a text edited from an old string into a new one:
// the old spacing when both have several lines, the default when a single
// line became several, -1 when the new string has one line.
double TextEditedLineSpacing(double oldSpacing, bool oldMultiLine, std::string_view newText,
                             double defaultSpacing);

// The line spacing of a copy receiving another text's string (the swap):
// a single-line string gives -1; a multi-line string keeps the copy's own
// spacing, or 0 when the copy had none (-1).
double TextSwappedLineSpacing(double ownSpacing, std::string_view newText);

// The nine-position origin code (0 top-start .. 8 bottom-end) and the
// alignment bytes it stands for.
void TextOriginToAlign(int code, std::uint8_t* hAlign, std::uint8_t* vAlign);
int TextAlignToOrigin(int hAlign, int vAlign);

// The point of a frame (bottom-start, bottom-end, top-end, top-start) that
// the alignment names.
tagBPOINT TextFramePointOf(const tagBPOINT frame[5], int hAlign, int vAlign);

// The placement next to a target text: where the moved text goes and its
// alignment.
struct TextPlacement {
  tagBPOINT pos{};
  double angle = 0;
  int hAlign = 0;
  int vAlign = 0;
};
// target: the target's record; frame: its frame; H its format height;
// vertical: its format writes vertically; L the default line spacing.
TextPlacement TextPlaceNextTo(const tagTEXTATTR& target, const tagBPOINT frame[5], double H,
                              bool vertical, double L, int side);

// The line of a text's frame the align command moves along: for align
// modes 0, 2 and 5 the start edge, end edge or centre line between the
// bottom and top edges chosen by hAlign (0, 2, 6); for modes 1, 3 and 4
// the top edge, bottom edge or centre line between the end and start edges
// chosen by vAlign (0, 8, 24).
tagBLINE TextAlignLineOfFrame(int alignMode, int hAlign, int vAlign, const tagBPOINT frame[5]);

// The reference line of a reference frame and the alignment it imposes
// (-1 unchanged).
struct TextAlignReference {
  tagBLINE line{};
  int hAlign = -1;
  int vAlign = -1;
};
TextAlignReference TextAlignReferenceOf(int alignMode, const tagBPOINT frame[5]);

// Indexes of texts in reading order: higher frame top-start y first; tops
// within 0.001 by the smaller x first.
std::vector<int> TextReadingOrder(const std::vector<int>& indexes,
                                  const std::vector<tagBPOINT>& topStarts);

// ---- the find dialog ----------------------------------------------------------------------

// Dialog 713 "文字検索": the string to find (typed-text history, first
// entry preselected) and "完全一致".  OK adds a non-empty string to the
// front of the history (no duplicates, at most `historyMax` entries) and
// stores the exact-match setting.
struct CTextFindDlgData {
  std::vector<std::string> history;  // CP932, newest first
  std::string text;  // the combo box's text
  bool exact = false;  // "完全一致(&W)"
  std::size_t historyMax = 20;

  // Presets the fields from the history and the setting.
  void Init(const std::vector<std::string>& hist, bool exactSetting);
  // Applies OK: the history and *exactSetting updated.
  void OnOK(bool* exactSetting);
  // Whether a text matches: the whole string with exact, else inside it.
  bool Matches(std::string_view candidate) const;
};

// Runs dialog 713 (1 OK, 2 Cancel); unset: Cancel.  The shell installs it.
std::function<int(CTextFindDlgData&)>& TextFindRunDialog();
// Shows the dialog with the typed-text history (TextEntry().history; unset:
// the program's own find history) and the program's "完全一致"; true on OK,
// with *out the dialog's data, the find history and the setting updated; a
// found string joins the typed-text history.
bool RunTextFindDialog(TextFindSettings& settings, CTextFindDlgData* out);

// ---- the commands -------------------------------------------------------------------------

// What the entry dialog of one text edit gets and gives back.
struct TextEditRequest {
  std::string text;  // in: the text's string; out: the edited string (CP932)
  bool multiLine = false;  // in: a multi-line text (the multi-line dialog)
  int format = 0;  // the text's format
  tagBPOINT anchor{};  // the text's anchor
  double angle = 0;  // the text's angle
  int origin = 0;  // the text's origin code
};
enum : int { kTextEditOK = 1, kTextEditCancel = 2, kTextEditEnd = 3 };

struct TextEditHooks {
  // Reads the option bar into the option values.
  std::function<void()> takeOptions;
  // The entry dialog of one text (kTextEditOK with the edited string,
  // kTextEditCancel, or kTextEditEnd for "終了").  Unset: the program's
  // entry dialogs (RunEntryDialogs).
  std::function<int(TextEditRequest&)> runEditDialog;
  // The search and replace dialog; false on cancel.  Unset:
  // RunReplaceDialog.
  std::function<bool(std::string& find, std::string& replace)> runReplaceDialog;
  // Whether a text editor is associated with ".txt"; and runs it on the
  // file, waiting for it (false when it could not be started).  Unset:
  // the entry dialogs' editor (TextEntry().runEditor).
  std::function<bool()> hasTextEditor;
  std::function<bool(const std::filesystem::path&)> runTextEditor;
  // Reports a file error (the file-exception box).
  std::function<void(const std::string& message)> reportFileError;
  // The drag display's fields: the free placement's preview box (drag
  // mode 41) is left there.  Null: no preview.
  DragDisplayFields* dragFields = nullptr;
  // Embedded-text expansion of a whole string; default the engine's.
  std::function<std::string(const std::string&)> expandEmbedded;
};

// The program's entry dialogs for one text (text_entry.h): the one-line
// entry for a single-line text (its "複数行" choice goes on to the
// multi-line entry), the multi-line entry for a multi-line text, through
// the pending text (the session's, handed in).  kTextEditEnd when "終了" was pressed.
// settings: the program's text entry settings the dialogs follow.
int RunEntryDialogs(std::optional<std::string>& pending, CDrawDoc* doc, TextEditRequest& r,
                    TextEntrySettings* settings = nullptr);
// The search and replace dialog (CTextRepDlg); false on cancel.
bool RunReplaceDialog(std::string& find, std::string& replace,
                      const TextEntrySettings* settings = nullptr);

class TextEditCommands {
 public:
  TextEditCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);
  TextEditCommands(const TextEditCommands&) = delete;
  TextEditCommands& operator=(const TextEditCommands&) = delete;

  TextEditHooks& Hooks() { return m_hooks; }
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // ---- handlers -------------------------------------------------------------------------
  void OnEditText();
  void OnEditTextInSequence();
  void OnSwapTexts();
  void OnReplaceEmbeddedText();
  void OnMoveText();
  void OnMoveTextNested();
  void OnCopyText();
  void OnCopyTextNested();
  void OnChangeTextSize();
  void OnChangeTextAttributes();
  void OnAlignTexts();

  // ---- step routines --------------------------------------------------------------------
  void StepEditText(int event);
  void StepEditTextInSequence(int event);
  void StepSwapTexts(int event);
  void StepMoveText(int event) { MoveCopyTextStep(event, false); }
  void StepCopyText(int event) { MoveCopyTextStep(event, true); }
  void StepChangeTextAttributes(int event);
  void StepAlignTexts(int event);
  // Reruns the move or copy step after an option changed while a text is
  // chosen.
  void RefreshMoveCopyText();

  // The text a context menu was opened on (-1: none): the nested move and
  // copy take it when no text is picked.
  void SetContextText(int index) { m_contextText = index; }

  // ---- shared operations ----------------------------------------------------------------
  // Edits one text in its entry dialog; false: end the command.
  bool EditOneText(int index, bool newStep);
  // Replaces text `index` by a copy carrying `text` (the swap's line rule);
  // the new index or -1.
  int ReplaceTextString(int index, const std::string& text, bool newStep);
  // Replaces every live text whose embedded-text expansion differs from
  // its string, as one undo step; the number replaced.
  int ReplaceEmbeddedTexts();
  // The external-editor round: the texts written one per line, the editor
  // run, the lines read back.  False when nothing ran.
  bool EditInExternalEditor(const std::vector<int>& texts);
  // Applies the lines read back from the editor to the texts (in reading
  // order): changed lines replace, empty lines delete, extra lines become
  // new texts below the last one.  One undo step.
  void ApplyEditorLines(const std::vector<int>& ordered, const std::vector<std::string>& lines);
  // The apply engine over the picked texts (and, for the size change, the
  // picked annotations) for `command`; the number of records changed.
  int ApplyToPicked(int command);

  // The search and replace strings of the edit command.
  std::string m_findText, m_replaceText;

 private:
  // The program's option values (the engine's settings).
  OptionValues& Opt();
  CDrawDoc& Doc();
  void EditPrompt();
  void MoveCopyTextStep(int event, bool copy);
  void StartNested(int command, bool copy);
  void MoveCopyPrompt(bool copy);
  void AfterTextPicked(bool copy);
  bool PlaceOnLine(int lineKind, int lineIndex, tagBPOINT* out);
  void JoinInto(int target, bool copy);
  void AttributesPrompt();
  // Replaces text `index` by `rec` (one log pair); the new index or -1.
  int ReplaceText(int index, const tagFIGTEXT& rec, bool* newStep);
  int PickTextAt(const tagBPOINT& p);
  bool ChangeOne(int command, tagTEXTATTR& a, const tagTEXTATTR& old);
  int ApplyToAnnotations(int command);
  int m_contextText = -1;
  std::vector<int> LivePickedTexts() const;
  std::string Expand(const std::string& s);

  CommandEngine& m_engine;
  SnapEngine& m_snap;
  DocSelection& m_sel;
  TextEditHooks m_hooks;

  int m_moveText = -1;  // the text the move or copy took
  int m_swapFirst = -1;  // the first text of the swap
  std::vector<int> m_sequence;  // the texts of the sequential edit, in pick order
  TextAlignReference m_alignRef;  // the align command's reference
  tagBPOINT m_placePoint{};  // the computed placement point
  int m_placeH = 0, m_placeV = 0;  // the alignment of the computed placement
  double m_placeAngle = 0;  // the angle of the computed placement
  double m_dragAngle = 0;  // the angle the held text is dragged at (its own)
  bool m_placeFromTarget = false;  // the placement gave its own alignment
};

}  // namespace tv
