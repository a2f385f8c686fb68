#pragma once
// Variable replacement in the drawing's texts from a list (CP932, lines
// separated by CR LF).  The list's first character chooses its form:
//
//   %DATE%=2024/01/01      a text whose whole string is "%DATE%" becomes
//                          "2024/01/01"
//   "A-1"=B-2              every occurrence of A-1 inside every text
//                          becomes B-2
//   anything else          comma-separated values: field j (0-based) of
//                          line i (1-based) defines "$<column letters>$<i>"
//                          ("$B$3" is the second field of the third line),
//                          which replaces texts equal to it
//
// Lines that do not fit their form are ignored.  Matching inside a text
// goes character by character, so a name never matches the trail byte of a
// double-byte character.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class CDrawDoc;

// The largest replacement list (and text file) the commands accept.
inline constexpr std::size_t kTextListMaxBytes = 4u * 1024u * 1024u;

// The spreadsheet column name of a 0-based column: 0 "A", 25 "Z", 26 "AA",
// 701 "ZZ", 702 "AAA" (bijective base 26).  Empty for a negative column.
std::string TextColumnLetters(int column);

enum class TextListForm {
  Percent,  // %NAME%=value, whole texts
  Quoted,  // "NAME"=value, inside texts
  Csv,  // $<column>$<line>, whole texts
};

struct TextVariable {
  std::string name;  // as matched: "%DATE%", "A-1", "$B$3"
  std::string value;  // as written in the list
};

struct TextReplaceList {
  TextListForm form = TextListForm::Csv;
  std::vector<TextVariable> variables;  // in list order
};

// The definitions of a list.
TextReplaceList TextParseReplaceList(std::string_view list);

// The string that replaces a whole-text variable: a value of a variable not
// beginning with '%' loses its blanks and one double quote at either end
// (and the blanks inside those quotes); a percent variable's value is taken
// as it stands.
std::string TextVariableValue(std::string_view value, std::string_view name);

// text with every occurrence of name (found at character boundaries, left
// to right, not overlapping) replaced by value; false when there was none.
// An empty name matches nothing.
bool TextReplaceOccurrences(std::string_view text, std::string_view name, std::string_view value,
                            std::string* out);

// How a replacement run changes the drawing.
struct TextReplaceMode {
  // true: the command (each changed text deleted and a changed copy added,
  // the whole run one undo step); false: automation (strings changed in
  // place, widths recomputed, a text becoming empty deleted, no undo).
  bool interactive = true;
  // Asks for the value of a percent variable written with an empty value,
  // once per matching text, in the interactive run (name shown); false
  // cancels the whole run.  Unset: the empty value is used.
  std::function<bool(const std::string& name, std::string* value)> askValue;
};

// Outcome of a run.
enum class TextReplaceResult {
  Unchanged,  // no text matched
  Changed,  // at least one text changed
  Cancelled,  // the user cancelled a value (the changes made so far stay)
};

// Applies every definition of the list, in order, to the texts that exist
// when the run begins; deleted texts, texts on layers that cannot be edited
// and texts of parts (negative link) are left alone.
TextReplaceResult TextReplaceVariables(CDrawDoc& doc, std::string_view list,
                                       const TextReplaceMode& mode);

}  // namespace tv
