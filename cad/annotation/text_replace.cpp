// Variable replacement from lists: parsing the three list forms and
// applying their definitions to the drawing's texts.

#include "cad/annotation/text_replace.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "cad/model/draw_doc.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The lines of a list: CR LF separated (a lone LF is taken as well).
std::vector<std::string_view> SplitLines(std::string_view list) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // A list that ends in a line break reaches this once more with an empty rest, which is dropped.
  // Empty lines in between are kept, because the table form counts them: "a", an empty line and
  // "b" give three entries. The entries are views into the list.
  while (start <= list.size()) {
    std::size_t end = list.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = list.size();
    std::string_view line = list.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!(last && line.empty())) lines.push_back(line);
    if (last) break;
    start = end + 1;
  }
  return lines;
}

// "<open>NAME<close>=value": the name and value, or false.
bool SplitDefinition(std::string_view line, char mark, TextVariable* out) {
  if (line.size() < 3 || line[0] != mark) return false;
  const std::size_t close = line.find(mark, 1);
  // Refuses a missing closing mark and an empty name; the '=' must follow the closing mark
  // directly.
  if (close == std::string_view::npos || close == 1) return false;
  if (close + 1 >= line.size() || line[close + 1] != '=') return false;
  const std::string_view inner = line.substr(1, close - 1);
  // The percent form keeps its marks in the name, the quoted form drops them: %A%=5 defines "%A%",
  // while "A"=5 defines A. The later steps recognise a percent variable by that leading mark.
  out->name = mark == '%' ? std::string(line.substr(0, close + 1)) : std::string(inner);
  out->value = std::string(line.substr(close + 2));
  return true;
}

}  // namespace

// Letters count without a zero digit, hence the minus one in each round: 0 gives A, 25 gives Z, 26
// gives AA and 701 gives ZZ. A negative column gives an empty string.
std::string TextColumnLetters(int column) {
  std::string s;
  if (column < 0) return s;
  long long n = static_cast<long long>(column) + 1;
  while (n > 0) {
    const long long d = (n - 1) % 26;
    s.insert(s.begin(), static_cast<char>('A' + d));
    n = (n - 1) / 26;
  }
  return s;
}

TextReplaceList TextParseReplaceList(std::string_view list) {
  TextReplaceList r;
  if (list.empty()) return r;
  // The first byte decides the form for the whole list. Lines that do not fit a percent or quoted
  // list are skipped.
  r.form = list[0] == '%'   ? TextListForm::Percent
           : list[0] == '"' ? TextListForm::Quoted
                            : TextListForm::Csv;
  const std::vector<std::string_view> lines = SplitLines(list);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (r.form != TextListForm::Csv) {
      TextVariable v;
      if (SplitDefinition(line, r.form == TextListForm::Percent ? '%' : '"', &v))
        r.variables.push_back(std::move(v));
      continue;
    }
    if (line.empty()) continue;
    // The row comes from the line's place in the list, empty lines included, so the second cell of
    // the third line is always "$B$3".
    const std::string row = "$" + std::to_string(i + 1);
    std::size_t start = 0;
    for (int column = 0;; ++column) {
      // Each comma separates, also one between quotes, and empty cells are defined too: "a,,b"
      // gives three variables.
      std::size_t comma = line.find(',', start);
      const bool last = comma == std::string_view::npos;
      if (last) comma = line.size();
      r.variables.push_back(
          {"$" + TextColumnLetters(column) + row, std::string(line.substr(start, comma - start))});
      if (last) break;
      start = comma + 1;
    }
  }
  return r;
}

// Values of percent variables pass unchanged. Others lose outer blanks, one quote at each end and
// the blanks inside the quotes. The two quotes are removed independently, so 5" becomes 5.
std::string TextVariableValue(std::string_view value, std::string_view name) {
  if (!name.empty() && name[0] == '%') return std::string(value);
  auto trimFront = [&value] {
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  };
  auto trimBack = [&value] {
    while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
  };
  trimFront();
  if (!value.empty() && value.front() == '"') value.remove_prefix(1);
  trimFront();
  trimBack();
  if (!value.empty() && value.back() == '"') value.remove_suffix(1);
  trimBack();
  return std::string(value);
}

bool TextReplaceOccurrences(std::string_view text, std::string_view name, std::string_view value,
                            std::string* out) {
  if (name.empty()) return false;
  // Nothing to do unless the bytes occur at all.
  if (text.find(name) == std::string_view::npos) return false;
  std::string r;
  bool any = false;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, name.size(), name) == 0) {
      r.append(value);
      // Goes on behind the name in the source text. The inserted value is not searched, so a value
      // that contains its own name cannot loop.
      i += name.size();
      any = true;
      continue;
    }
    const std::size_t next = cw::MbCharNext(text, i);
    r.append(text.substr(i, next - i));
    i = next;
  }
  if (any && out) *out = std::move(r);
  return any;
}

namespace {

// One run over the texts that existed when it began.  Each of them is
// followed through its changes: a text the command replaced by a changed
// copy is visited as that copy by the later definitions, so that a list
// gives the same strings in the command as under automation.
class ReplaceRun {
 public:
  ReplaceRun(CDrawDoc& doc, const TextReplaceMode& mode) : m_doc(doc), m_mode(mode) {
    // The count is fixed here, so copies appended during the run are reached only through m_at and
    // not visited as texts of their own.
    m_count = doc.m_Texts.Count();
    m_eligible.assign(static_cast<std::size_t>(m_count), 0);
    m_at.resize(static_cast<std::size_t>(m_count));
    for (int i = 0; i < m_count; ++i) {
      m_at[static_cast<std::size_t>(i)] = i;
      const tagFIGTEXT& t = doc.m_Texts[i];
      m_eligible[static_cast<std::size_t>(i)] =
          t.head.state >= 0 && t.head.link >= 0 && doc.IsLayerEditable(t.head.layer);
    }
  }

  TextReplaceResult Run(const TextReplaceList& list) {
    std::optional<UndoStepGuard> guard;
    // One guard spans all definitions of an interactive run; the automation run opens none.
    if (m_mode.interactive) guard.emplace(m_doc);
    // Quoted names are replaced inside texts, so every text is scanned. The other forms replace
    // texts that equal the name as a whole, which the index finds directly.
    if (list.form == TextListForm::Quoted) {
      for (const TextVariable& v : list.variables) ReplaceInside(v);
    } else {
      BuildIndex();
      for (const TextVariable& v : list.variables)
        if (!ReplaceWhole(v)) return TextReplaceResult::Cancelled;
    }
    return m_changed ? TextReplaceResult::Changed : TextReplaceResult::Unchanged;
  }

 private:
  // The record text i is now.
  int At(int i) const { return m_at[static_cast<std::size_t>(i)]; }
  bool Live(int i) const {
    // The test for a negative record has to come before the table access, since m_at holds -1 for
    // a removed text.
    return m_eligible[static_cast<std::size_t>(i)] && At(i) >= 0 &&
           m_doc.m_Texts[At(i)].head.state >= 0;
  }
  std::string_view StringOf(int i) const {
    const FigString& s = m_doc.m_Texts[At(i)].attr.text;
    return s ? s.view() : std::string_view();
  }

  void BuildIndex() {
    for (int i = 0; i < m_count; ++i)
      if (Live(i)) m_index[std::string(StringOf(i))].push_back(i);
  }

  void ReplaceInside(const TextVariable& v) {
    std::string changed;
    for (int i = 0; i < m_count; ++i) {
      if (!Live(i)) continue;
      if (!TextReplaceOccurrences(StringOf(i), v.name, v.value, &changed)) continue;
      // A replacement that yields the same string is not counted as a change and leaves no undo
      // record.
      if (changed == StringOf(i)) continue;
      Change(i, changed);
    }
  }

  bool ReplaceWhole(const TextVariable& v) {
    const auto it = m_index.find(v.name);
    if (it == m_index.end()) return true;
    // Copied because Change adds to the index and may insert into this very bucket.
    const std::vector<int> hits = it->second;
    for (int i : hits) {
      // Buckets are not cleaned when a text changes, so an entry may be out of date; comparing the
      // current string skips it.
      if (!Live(i) || StringOf(i) != v.name) continue;
      std::string value = TextVariableValue(v.value, v.name);
      // Only an interactive run asks, and only for a percent variable defined without a value. An
      // answer that is still empty removes the text.
      if (value.empty() && m_mode.interactive && !v.name.empty() && v.name[0] == '%' &&
          m_mode.askValue) {
        if (!m_mode.askValue(v.name, &value)) return false;
      }
      Change(i, value);
    }
    return true;
  }

  // Text i gets string s.
  void Change(int i, const std::string& s) {
    m_changed = true;
    const int r = At(i);
    if (m_mode.interactive) {
      tagFIGTEXT copy = m_doc.m_Texts[r];
      m_doc.RecordTextChange(UNDO_DELETED, r);
      // Marked as gone first, so an empty string or a failed append leaves the text out of later
      // definitions.
      m_at[static_cast<std::size_t>(i)] = -1;
      if (s.empty()) return;
      const int n = m_doc.AppendText(s.c_str(), &copy);
      if (n < 0) return;
      m_doc.RecordTextChange(UNDO_ADDED, n);
      m_at[static_cast<std::size_t>(i)] = n;
    } else {
      tagFIGTEXT& t = m_doc.m_Texts[r];
      m_doc.NoteFigChange(FIG_TEXT, r);
      if (s.empty()) {
        t.head.state = -1;
        return;
      }
      t.attr.text = s;
      m_doc.RecomputeTextWidth(r, nullptr);
    }
    // The new string is indexed so that later definitions find it: with %A%=%B% followed by %B%=5,
    // a text "%A%" ends as "5". Inserting in sorted place keeps the visiting order ascending and
    // prevents duplicates.
    std::vector<int>& bucket = m_index[s];
    const auto at = std::lower_bound(bucket.begin(), bucket.end(), i);
    if (at == bucket.end() || *at != i) bucket.insert(at, i);
  }

  CDrawDoc& m_doc;
  const TextReplaceMode& m_mode;
  int m_count = 0;
  std::vector<char> m_eligible;
  std::vector<int> m_at;
  std::unordered_map<std::string, std::vector<int>> m_index;
  bool m_changed = false;
};

}  // namespace

TextReplaceResult TextReplaceVariables(CDrawDoc& doc, std::string_view list,
                                       const TextReplaceMode& mode) {
  const TextReplaceList parsed = TextParseReplaceList(list);
  // A list without a usable definition returns before a run, and with it an undo guard, is set up.
  if (parsed.variables.empty()) return TextReplaceResult::Unchanged;
  return ReplaceRun(doc, mode).Run(parsed);
}

}  // namespace tv
