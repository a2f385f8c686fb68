#pragma once
// External transformation programs: the program kinds, the directive lines
// a program file carries in its comments, and the walk through them.
//
// A program file (a batch file, a script, or a web script) tells the
// drawing program in its comment lines what to ask the user for and how to
// exchange data: "#jw" (the Jw_cad interchange text), "#1" … "#9" (mouse
// inputs), "#c…/_" (text answers), "#e" (run) and so on.
// ReadExtDirectives collects them into the directive list of an ExtState;
// NextExtDirective evaluates the entry at the list's position and gives the
// command's step for it.
//
// No Qt: texts are CP932 byte strings, paths UTF-8.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/geometry/geo.h"

namespace tv::ext {

// Program kinds (by the lower-case extension of the file).
inline constexpr int kExtKindBatch = 0;  // "bat"
inline constexpr int kExtKindVbs = 1;  // "vbs"
inline constexpr int kExtKindJs = 2;  // "js"
inline constexpr int kExtKindPerl = 3;  // "pls"
inline constexpr int kExtKindRuby = 4;  // "rb"
inline constexpr int kExtKindWeb = 5;  // "zfx"

// Exchange kinds chosen by the directives.
inline constexpr int kExchangeNone = 0;
inline constexpr int kExchangeCopyFile = 1;  // "#pt": figure text through the copy file
inline constexpr int kExchangeJw = 2;  // "#jw": Jw_cad interchange text
inline constexpr int kExchangeOwnResult = 3;  // "#tv": own text, figure result file
inline constexpr int kExchangeOwnCopy = 4;  // "#tt": own text, the copy file

// The kind of a program file by its extension ("PLS" counts as "pls");
// -1 for any other.
int ExtProgramKindOf(std::string_view path);
// The comment word that carries directives ("rem", "'", "//", "#"); empty
// for the web kind, whose every line is examined as it is.
std::string_view ExtCommentPrefix(int kind);

// Steps of the transformation command that the directives lead to.
inline constexpr int kExtStepIdle = 1;
inline constexpr int kExtStepStart = 2;
inline constexpr int kExtStepSelect = 3;
inline constexpr int kExtStepMenu = 4;
inline constexpr int kExtStepInput0 = 10;  // 10-19: mouse input n
inline constexpr int kExtStepText0 = 20;  // 20-39: text and file answers
inline constexpr int kExtStepChoice0 = 40;  // 40-59: choice answers
inline constexpr int kExtStepConfirm = 60;
inline constexpr int kExtStepExecute = 61;
inline constexpr int kExtStepSkip = -1;

inline constexpr int kExtInputs = 10;
inline constexpr int kExtMaxOptions = 20;

// One mouse input.
struct ExtInput {
  int line = -1;  // its directive's index in the list; -1 unused
  std::string type;  // "", one of "-", "/", "+", "<", or a two-letter code ("ln", "ci", "ch" …)
  int kindMask = 0;  // entity kinds to pick; 0 a point is asked for
  int optional = 0;  // may be skipped with the finish event
  int promptOffset = 2;  // position of the prompt in the directive text; -1 none
  tagBPOINT point{0, 0};
  int pickedKind = -1;  // -1 not given; 0 a point; else the picked entity's kind bit
  int pickedIndex = -1;
};

// One drawing's state of the external transformation.
struct ExtState {
  std::string programPath;  // the program whose directives are loaded (UTF-8)
  int total = 0;  // entries of the list after reading
  int position = 0;  // index of the next directive to evaluate
  std::vector<std::string> list;  // the directive lines in evaluation order (CP932)
  std::string answersPrefix;  // "n " after menu choice n, else empty
  int selectionKind = 1;  // 0-4 from "#h0" … "#h4"
  int allGroups = 0;  // "#g1": area selection over all layer groups
  std::string titleText;  // collected "#hc" texts
  std::string nextProgram;  // "#h/": read after this run (CP932 as written)
  int layerInfoKind = 0;  // 1 "#gn", 2 "#gf"
  std::array<ExtInput, kExtInputs> inputs{};
  std::string optionTexts;  // texts of the option directives and the menu, CR LF between
  std::string promptText;  // the prompt of the current directive (CP932)
  std::vector<std::string> answers;  // one per answered option dialog
  int debug = 0;  // "#dbg": the exchanged files are kept
  double angleStep = 0;  // 15 while the rubber band follows a '/' or '<' input
  int newStep = 1;  // the next result change opens an undo step
};

// What one reading found besides the list.
struct ExtReadOutcome {
  bool ok = false;
  int exchangeKind = kExchangeNone;
  std::string title;  // the file's first line (CP932)
  // Why the reading failed (UTF-8): the file could not be read, or "#jww".
  std::string message;
};

// Reads the directives of a program file's content (bytes as on disk).
// label: null for a fresh reading, or "#:n" to go on after menu choice n
// (the list from the position on is replaced by what follows the line
// "#:n").  paperCorner: input 0's point until the user gives one.
ExtReadOutcome ReadExtDirectivesText(ExtState& state, std::string_view content, int programKind,
                                     const std::string* label, const tagBPOINT& paperCorner);
// The same from the file at path (UTF-8); also sets state.programPath.
ExtReadOutcome ReadExtDirectives(ExtState& state, const std::string& path,
                                 const std::string* label, const tagBPOINT& paperCorner);

// Evaluates the entry at the position: *step becomes the command's step
// for it (unchanged for an entry that names none) and state.promptText its
// prompt.  False once the position has reached the total.
bool NextExtDirective(ExtState& state, int* step);

// The non-empty answers joined by single blanks.
std::string BuildExtArguments(const ExtState& state);
// The answers as separate arguments: the menu prefix's number first (when
// a menu was answered), then each non-empty answer whole (blanks kept).
std::vector<std::string> BuildExtArgumentList(const ExtState& state);

// The description block of a program file for the program dialog: after
// the first line, the lines that begin (ignoring case) with the comment
// prefix followed by " %" give their text after that marker, CR LF
// between; the first other line after the block ends it.  Without a prefix
// every following line belongs to it.
std::string ExtProgramDescription(std::string_view content, int programKind);
// The first line of a content (without its line end).
std::string ExtFirstLine(std::string_view content);

// Splits content into lines ended by CR LF, LF or CR (line ends dropped).
std::vector<std::string_view> ExtSplitLines(std::string_view content);

}  // namespace tv::ext
