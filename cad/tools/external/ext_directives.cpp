// Reading and walking the directives of external transformation programs.
#include "cad/tools/external/ext_directives.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cad/model/fig_records.h"
#include "platform/cp932.h"

namespace tv::ext {

namespace {

// Prompts of the mouse inputs (UTF-8 here, CP932 in the state).
constexpr const char* kPromptHead = "[外部変形] ";
// NextExtDirective puts the input's digit in place of %c by a text replacement, not through
// printf.
constexpr const char* kPromptLine = "No.%c 線マウス指示";
constexpr const char* kPromptCircle = "No.%c 円マウス指示";
constexpr const char* kPromptText = "No.%c 文字マウス指示";
constexpr const char* kPromptPoint = "No.%c 基準点マウス指示";
constexpr const char* kJwwRefused = "#jww には対応していません。";

constexpr int kMaskCircles = FIG_CIRCLE | FIG_ELLIPSE;

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast keeps CP932 bytes above 0x7F from reaching tolower as negative values.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first blank-separated word from position pos; *end after it.
std::string_view WordAt(std::string_view s, std::size_t pos, std::size_t* end = nullptr) {
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  std::size_t e = pos;
  while (e < s.size() && !IsBlank(s[e])) ++e;
  if (end) *end = e;
  return s.substr(pos, e - pos);
}

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string Cp(const char* utf8) { return cw::Utf8ToCp932(utf8); }

void ResetInputs(ExtState& st, const tagBPOINT& paperCorner) {
  for (ExtInput& in : st.inputs) {
    in.line = -1;
    in.pickedKind = -1;
    in.optional = 0;
  }
  st.inputs[0].point = paperCorner;
}

void AddOptionText(ExtState& st, std::string_view text) {
  if (!st.optionTexts.empty()) st.optionTexts += "\r\n";
  st.optionTexts += text;
}

}  // namespace

int ExtProgramKindOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  // Cutting at the last separator first keeps a dot in a folder name from counting: "a.b/run"
  // gives -1.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return -1;
  const std::string ext = Lower(name.substr(dot + 1));
  // The index found is the kind, so the order must match the kExtKind constants.
  static constexpr const char* kExt[] = {"bat", "vbs", "js", "pls", "rb", "zfx"};
  for (int k = 0; k < 6; ++k)
    if (ext == kExt[k]) return k;
  return -1;
}

std::string_view ExtCommentPrefix(int kind) {
  switch (kind) {
    case kExtKindBatch:
      return "rem";
    case kExtKindVbs:
      return "'";
    case kExtKindJs:
      return "//";
    case kExtKindPerl:
    case kExtKindRuby:
      return "#";
    default:
      return {};
  }
}

std::vector<std::string_view> ExtSplitLines(std::string_view content) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] != '\r' && content[i] != '\n') continue;
    lines.push_back(content.substr(start, i - start));
    // CR LF counts as one line end, and blank lines in between stay as empty entries:
    // "a\r\n\r\nb\n" gives "a", "" and "b". The views point into content, which must outlive them.
    if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < content.size()) lines.push_back(content.substr(start));
  return lines;
}

std::string ExtFirstLine(std::string_view content) {
  const auto lines = ExtSplitLines(content);
  return lines.empty() ? std::string() : std::string(lines.front());
}

ExtReadOutcome ReadExtDirectivesText(ExtState& st, std::string_view content, int programKind,
                                     const std::string* label, const tagBPOINT& paperCorner) {
  ExtReadOutcome out;
  st.titleText.clear();
  st.nextProgram.clear();
  st.allGroups = 0;
  st.layerInfoKind = 0;
  st.optionTexts.clear();
  st.debug = 0;
  ResetInputs(st, paperCorner);
  st.answers.clear();
  if (label) {
    // "#:n" → "n "
    st.answersPrefix = label->size() > 2 ? label->substr(2) + " " : std::string(" ");
    // The entry at the position and those after it go; for a menu at position 0 the list is
    // emptied and rebuilt from the chosen label on.
    const int pos = std::clamp(st.position, 0, static_cast<int>(st.list.size()));
    st.list.resize(static_cast<std::size_t>(pos));
  } else {
    st.answersPrefix.clear();
    st.list.clear();
  }
  st.selectionKind = 1;
  // Stands for the object selection; selectionKind decides in NextExtDirective whether it is a
  // step or skipped.
  st.list.emplace_back("#h#");
  int highestInput = -1;
  // List index of the first option or confirmation, -1 before there is one; inputs read later are
  // inserted in front of it.
  int insertAt = -1;
  int options = 0;
  bool seeking = label != nullptr;

  const std::string_view prefix = ExtCommentPrefix(programKind);
  const auto lines = ExtSplitLines(content);
  out.title = lines.empty() ? std::string() : std::string(lines.front());
  for (std::string_view raw : lines) {
    std::string line(raw);
    if (!prefix.empty()) {
      std::size_t e1 = 0, e2 = 0;
      const std::string_view w1 = WordAt(line, 0, &e1);
      const std::string_view w2 = WordAt(line, e1, &e2);
      // The '#' must open the second word, so "rem #jw" counts and "rem see #jw" does not.
      if (w1.empty() || w2.empty() || Lower(w1) != prefix || w2.front() != '#') continue;
      // For Perl and Ruby the comment sign is itself '#'; blanking it lets the find below reach
      // the directive's own '#'.
      if (prefix == "#") line[0] = ' ';
    } else if (line.empty() || line.front() != '#') {
      continue;
    }
    const std::size_t hash = line.find('#');
    // Index 9 is the last allowed, such as "rem" followed by six blanks.
    if (hash == std::string::npos || hash > 9) continue;
    const std::string_view text = std::string_view(line).substr(hash);
    const std::string word(WordAt(text, 0));
    if (word.size() < 2) continue;

    // Exchange kinds are tested before the label search, so one written ahead of "#:n" still
    // applies after a menu choice; the last one read wins.
    if (word == "#jw") {
      out.exchangeKind = kExchangeJw;
      continue;
    }
    if (word == "#tv") {
      out.exchangeKind = kExchangeOwnResult;
      continue;
    }
    if (word == "#tt") {
      out.exchangeKind = kExchangeOwnCopy;
      continue;
    }
    if (word == "#pt") {
      out.exchangeKind = kExchangeCopyFile;
      continue;
    }
    if (word == "#jww") {
      st.list.clear();
      st.total = 0;
      out.message = kJwwRefused;
      out.exchangeKind = kExchangeNone;
      return out;
    }
    if (seeking) {
      // The label line only ends the search and is not stored itself. If it never turns up, the
      // reading still succeeds with no further entries.
      if (word == *label) seeking = false;
      continue;
    }
    if (StartsWith(word, "#hm")) {
      if (text.find('|') != std::string_view::npos) {
        // The menu goes to the front of the list, ahead of "#h#", and reading stops: what follows
        // is read only with the label of a choice.
        st.list.insert(st.list.begin(), std::string(text));
        AddOptionText(st, text.substr(3));
        break;
      }
      continue;
    }
    if (word.size() == 3 && word[1] == 'h' && word[2] >= '0' && word[2] <= '4') {
      st.selectionKind = word[2] - '0';
      continue;
    }
    if (word == "#hc") {
      st.titleText += std::string(text.substr(3));
      continue;
    }
    if (word == "#g0" || word == "#g1") {
      st.allGroups = word[2] - '0';
      continue;
    }
    if (word == "#hr") continue;
    if (StartsWith(word, "#h/")) {
      std::string next(text.substr(3));
      while (!next.empty() && IsBlank(next.back())) next.pop_back();
      st.nextProgram = next;
      continue;
    }
    if (word == "#gn" || word == "#gf") {
      st.layerInfoKind = word[2] == 'n' ? 1 : 2;
      continue;
    }
    if (word == "#zz") continue;
    if (std::isdigit(static_cast<unsigned char>(word[1]))) {
      const int n = word[1] - '0';
      // Digits must rise through the file: after "#3", a later "#2" or a second "#3" is ignored.
      if (n <= highestInput) continue;
      highestInput = n;
      ExtInput& in = st.inputs[static_cast<std::size_t>(n)];
      if (insertAt < 0) {
        in.line = static_cast<int>(st.list.size());
        st.list.emplace_back(text);
      } else {
        // With "#h#", "#1" and an option at index 2, a following "#2" is inserted at 2 and the
        // option moves to 3, as does insertAt.
        in.line = insertAt;
        st.list.insert(st.list.begin() + insertAt, std::string(text));
        ++insertAt;
      }
      in.kindMask = 0;
      in.optional = 0;
      in.type.clear();
      in.promptOffset = 2;
      if (word.size() >= 3) {
        const char c = word[2];
        if (c == '-' || c == '/' || c == '+' || c == '<') {
          in.type.assign(1, c);
          in.promptOffset = 3;
        } else {
          // "#1ln Pick" gives type "ln", a line mask and prompt offset 4; a bare "#1" keeps mask
          // 0, which asks for a point.
          in.type = word.substr(2, 2);
          if (in.type == "ln") in.kindMask = FIG_LINE;
          else if (in.type == "ci") in.kindMask = kMaskCircles;
          else if (in.type == "ch") in.kindMask = FIG_TEXT;
          in.promptOffset = 4;
        }
      }
      // A directive such as "#1ln" has no text at offset 4, so -1 selects a standard prompt.
      if (static_cast<int>(text.size()) <= in.promptOffset) in.promptOffset = -1;
      else in.optional = text.find('|', 1) != std::string_view::npos ? 1 : 0;
      continue;
    }
    // Tested before the options, since 'c' and 'f' are option letters too.
    if (word == "#c&&" || word == "#f&&") {
      if (insertAt < 0) insertAt = static_cast<int>(st.list.size());
      st.list.push_back(word);
      continue;
    }
    if (std::string_view("cfikos").find(word[1]) != std::string_view::npos) {
      // Steps 20-39 and 40-59 are numbered by the answers so far, so more than twenty options
      // would run out of their range.
      if (options >= kExtMaxOptions) continue;
      const std::size_t under = text.rfind('_');
      // The last '_' must follow a '/' directly: "#cWidth/_100" passes, "#cWidth_100" does not.
      if (under == std::string_view::npos || under == 0 || text[under - 1] != '/') continue;
      if ((word[1] == 'i' || word[1] == 'k') && text.find('|') == std::string_view::npos) continue;
      if (insertAt < 0) insertAt = static_cast<int>(st.list.size());
      st.list.emplace_back(text);
      AddOptionText(st, text.substr(2));
      ++options;
      continue;
    }
    if (word == "#e") {
      st.list.push_back(word);
      break;
    }
    if (word == "#dbg") {
      st.debug = 1;
      continue;
    }
  }
  st.total = static_cast<int>(st.list.size());
  out.ok = true;
  return out;
}

ExtReadOutcome ReadExtDirectives(ExtState& state, const std::string& path, const std::string* label,
                                 const tagBPOINT& paperCorner) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    ExtReadOutcome out;
    out.message = path + "\nファイルを開けません。";
    return out;
  }
  const std::string content((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Set only once the file is open, so a failed open leaves the state as it was.
  state.programPath = path;
  return ReadExtDirectivesText(state, content, ExtProgramKindOf(path), label, paperCorner);
}

// Classifies the entry by its first characters, narrower forms before wider ones. Apart from
// raising a negative position to 0, it moves the position just for a skipped "#h#"; otherwise a
// repeated call gives the same entry.
bool NextExtDirective(ExtState& st, int* step) {
  if (st.position >= st.total || st.position >= static_cast<int>(st.list.size())) return false;
  if (st.position < 0) st.position = 0;
  const std::string& e = st.list[static_cast<std::size_t>(st.position)];
  // Text and choice steps count the answers already given: after two, a text option gives step 22
  // and a choice 42.
  const int answers = static_cast<int>(st.answers.size());
  if (e == "#h#") {
    if (st.selectionKind == 0 || st.selectionKind == 4) {
      ++st.position;
      *step = kExtStepSkip;
    } else {
      *step = kExtStepSelect;
    }
  } else if (StartsWith(e, "#hm")) {
    *step = kExtStepMenu;
    st.promptText = e.substr(3);
  } else if (e.size() >= 2 && e[0] == '#' && std::isdigit(static_cast<unsigned char>(e[1]))) {
    const int n = e[1] - '0';
    *step = kExtStepInput0 + n;
    const ExtInput& in = st.inputs[static_cast<std::size_t>(n)];
    std::string prompt = Cp(kPromptHead);
    if (in.promptOffset >= 0 && in.promptOffset < static_cast<int>(e.size())) {
      prompt += e.substr(static_cast<std::size_t>(in.promptOffset));
    } else {
      const char* form = in.kindMask == FIG_LINE       ? kPromptLine
                         : in.kindMask == kMaskCircles ? kPromptCircle
                         : in.kindMask == FIG_TEXT     ? kPromptText
                                                       : kPromptPoint;
      std::string f = Cp(form);
      const std::size_t at = f.find("%c");
      f.replace(at, 2, 1, e[1]);
      prompt += f;
    }
    st.promptText = prompt;
  } else if (StartsWith(e, "#c&&") || StartsWith(e, "#f&&")) {
    *step = kExtStepConfirm;
    st.promptText = e;
  } else if (StartsWith(e, "#c") || StartsWith(e, "#f") || StartsWith(e, "#o") ||
             StartsWith(e, "#s")) {
    *step = kExtStepText0 + answers;
    st.promptText = e;
  } else if (StartsWith(e, "#i") || StartsWith(e, "#k")) {
    *step = kExtStepChoice0 + answers;
    st.promptText = e;
  } else if (e == "#e") {
    *step = kExtStepExecute;
  }
  return true;
}

// Answers with blanks lose their bounds here: "a b", "" and "c" give "a b c", while
// BuildExtArgumentList keeps "a b" whole. The menu prefix is not included.
std::string BuildExtArguments(const ExtState& st) {
  std::string out;
  for (const std::string& a : st.answers) {
    if (a.empty()) continue;
    if (!out.empty()) out += ' ';
    out += a;
  }
  return out;
}

std::vector<std::string> BuildExtArgumentList(const ExtState& st) {
  std::vector<std::string> out;
  // The trailing blank is cut, so "2 " becomes the argument "2", and the lone blank kept for a
  // label without a number adds none.
  std::string prefix = st.answersPrefix;
  while (!prefix.empty() && IsBlank(prefix.back())) prefix.pop_back();
  if (!prefix.empty()) out.push_back(prefix);
  for (const std::string& a : st.answers)
    if (!a.empty()) out.push_back(a);
  return out;
}

std::string ExtProgramDescription(std::string_view content, int programKind) {
  const auto lines = ExtSplitLines(content);
  const std::string_view prefix = ExtCommentPrefix(programKind);
  std::string out;
  auto append = [&](std::string_view t) {
    if (!out.empty()) out += "\r\n";
    out += t;
  };
  if (prefix.empty()) {
    for (std::size_t i = 1; i < lines.size(); ++i) append(lines[i]);
    return out;
  }
  const std::string marker = std::string(prefix) + " %";
  bool inBlock = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view l = lines[i];
    // Only a lowered copy of the line's head is compared, so "REM %Text" matches "rem %" and
    // yields "Text" with its case kept.
    const bool match = l.size() >= marker.size() && Lower(l.substr(0, marker.size())) == marker;
    if (match) {
      inBlock = true;
      append(l.substr(marker.size()));
    } else if (inBlock) {
      break;
    }
  }
  return out;
}

}  // namespace tv::ext
