#pragma once
// The commands that put new texts into the drawing: "文字" (typed in the
// entry dialogs, placed at clicked points, one undo step per placement;
// also started for a dropped text file and, as its nested twin, inside
// another command), "変数置換え" (variable replacement from a list, see
// text_replace.h; also the automation method) and "領域計算" (the numbers
// written in picked texts summed and placed as a new text), and the number
// settings command.
//
//   TextPlaceCommands texts(engine, snap, selection);
//   texts.Register(docCommands);
//
// The typed text travels through the session's pending text
// (CommandState::pendingText, text_entry.h).

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/annotation/text_replace.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;
struct OptionValues;
struct DocSettings;
struct DragPreviewBox;

// ---- numbers in texts ---------------------------------------------------------------------

// Reads a text as a number: the count of decimals, or -1 when the text is
// no number.  "" is 0 with no decimals; "1,234.5" is 1234.5 with one decimal
// and sets *thousands; trailing letters are ignored ("12m" is 12); a sign
// other than in front, a second point, a leading point, a comma not
// followed by a group of three digits and a leading double-byte character
// make no number.  *thousands is only ever set (never cleared), and only for
// a text that is a number.
int TextParseNumber(std::string_view text, double* value, bool* thousands);

// The sum of the texts that are numbers, printed with the largest number of
// decimals among them and with thousands separators when one of them had
// them or separators is set; texts that are no number are left out.
std::string TextSumOfNumbers(const std::vector<std::string>& texts, bool separators);

// ---- the family ---------------------------------------------------------------------------

// What the text commands ask of the outside.  Each has a default.
struct TextPlaceHooks {
  // The option bar's current values into the option values.  Default:
  // nothing.
  std::function<void()> takeOptions;
  // The current attributes applied to a new entity.  Default: nothing.
  std::function<void(int kind, int index)> applyCurrentAttributes;
  // The drag preview's box for the text about to be placed.  Default:
  // nothing shown.
  std::function<void(const DragPreviewBox&)> setPreviewBox;
  // Whether dimension values are written with thousands separators.
  // Default: no.
  std::function<bool()> dimensionThousands;
  // The number settings dialog, modal.  Default: nothing.
  std::function<void()> runNumberSettings;
  // The keyboard focus back to the drawing view.  Default: nothing.
  std::function<void()> focusView;
  // A message to the user (CP932).  Default: nothing.
  std::function<void(const std::string&)> message;
};

class TextPlaceCommands {
 public:
  // settings: the document's settings, whose text origin and line spacing
  // the option bar edits while a text command runs (null: left alone);
  // options: the option values the commands read (default: the program's).
  TextPlaceCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection,
                    DocSettings* settings = nullptr, OptionValues* options = nullptr);
  TextPlaceCommands(const TextPlaceCommands&) = delete;
  TextPlaceCommands& operator=(const TextPlaceCommands&) = delete;

  TextPlaceHooks& Hooks() { return m_hooks; }
  OptionValues& Options() { return *m_options; }

  // The handlers into the document's map by the handler names of the
  // command table (and the nested text command by id), the step routines
  // into the engine.  Returns how many named handlers were registered.
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // "文字": begins the command and opens the entry.
  void OnText() { BeginTextCommand(true); }
  // Begins the text command; fromMenu false keeps a pending text, which is
  // then offered in the entry.
  void BeginTextCommand(bool fromMenu);
  // The text command started inside another one, which resumes after one
  // placement or a step back; a pending text (a value handed over by the
  // measuring dialog) is kept and offered in the entry.
  void BeginNestedText();
  // Loads a text file as the pending text and begins the text command with
  // it; false (command not begun) when the file could not be loaded.
  bool StartTextFromFile(const std::filesystem::path& path);

  // "変数置換え": the list typed in the multi-line entry is applied.
  void OnReplaceVariables();
  // The automation method: the list in the file applied without undo and
  // without asking; true when a text changed.  A file over the size limit
  // is refused with a message.
  bool TextReplace(const std::filesystem::path& path);

  // "領域計算".
  void OnAreaCalculation();
  // "数値の設定".
  void OnNumberSettings();

  // The option bar changed: while the text command runs its origin and
  // line spacing become the document's text defaults at once (the ones
  // every new text takes) and the placing box follows them.
  void OnOptionsChanged();

  void StepText(int event, bool first = false);
  void StepAreaCalculation(int event);

 private:
  CDrawDoc& Doc();
  // The session's pending text (the engine's command state).
  std::optional<std::string>& Pending();
  int& Step();
  void TakeOptions();
  // The document's text defaults into the option values the bar shows.
  void ShowDefaults();
  // The application's current text format into the document's.
  int SyncTextFormat();
  // The default angle as a drawing angle (surveying convention, axis angle).
  double PlacementAngle() const;
  // Measures the pending text and shows its box; false when it measures
  // nothing.
  bool PreparePlacement(double lineSpacing);
  // Places the pending text at the snapped click; its index or -1.
  int PlacePending();
  // The entry dialogs of the text command; false when the command ended.
  bool TextEntryStep(bool first);
  void EndTextCommand();
  void TextPrompt();
  void AreaPrompt();
  // The pending text edited in the one-line entry when the bar asks;
  // false when the command ended.
  bool AreaEdit();

  CommandEngine& m_engine;
  SnapEngine& m_snap;
  DocSelection& m_sel;
  DocSettings* m_settings;
  OptionValues* m_options;
  TextPlaceHooks m_hooks;
  bool m_continuous = false;
  bool m_nested = false;
  // Texts the running text command placed (continuous placements counted
  // since the last entry).
  int m_placed = 0;
};

}  // namespace tv
