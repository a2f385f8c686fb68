// The parametric part language: header pass, statement loop and the
// statements.

#include "cad/parts/param_interp.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "common/geometry/expr.h"
#include "common/geometry/geo_intersect.h"
#include "platform/cp932.h"

namespace tv {

namespace {

constexpr double kDegPerRad = 57.29577951471995;

// Colour words in table order and the colour index each names; COLOR 1-15
// takes the same rows in order.
constexpr const char* kColorWords[15] = {"RED",   "WHITE", "GREEN", "PINK",    "YELLOW",
                                         "BLUE",  "LBLUE", "GRAY",  "DYELLOW", "DGREEN",
                                         "DGRAY", "DRED",  "DPINK", "DBLUE",   "DLBLUE"};
// Row n-1 answers COLOR n, so COLOR 1 and the word RED both give 4, and COLOR 8 and GRAY both give
// 0. The two tables must keep the same order and length.
constexpr int kColorIndex[15] = {4, 3, 2, 5, 1, 6, 7, 0, 8, 9, 10, 11, 12, 13, 14};
// The position of a word is the line type number it sets. Row 3 is only the first word of "_ _",
// because SplitLine cuts at the blank; AttributeWord checks the whole line for it.
constexpr const char* kLineTypeWords[8] = {"___", "...",   "---",  "_",
                                           "_._", "__.__", "_.._", "__..__"};
// The width set is the row number plus one: "0.13MM" gives 1 and "2MM" gives 9.
constexpr const char* kWidthWords[9] = {"0.13MM", "0.18MM", "0.25MM", "0.35MM", "0.5MM",
                                        "0.7MM",  "1MM",    "1.4MM",  "2MM"};

// The cache compares the pointer and not the characters, so it suits string literals. The returned
// reference holds until a later call adds a new text, because the growing vector may move its
// strings; use it at once or copy it.
const std::string& Cp(const char* utf8) {
  // The few fixed texts of the language, converted once.
  static thread_local std::vector<std::pair<const char*, std::string>> cache;
  for (const auto& [k, v] : cache)
    if (k == utf8) return v;
  cache.emplace_back(utf8, cw::Utf8ToCp932(utf8));
  return cache.back().second;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// Strips line ends only. Blanks at the end of a line stay, which matters to statements that take
// the argument as text.
std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && IsLineEnd(s.back())) s.remove_suffix(1);
  return s;
}

// Changes ASCII letters byte by byte. The second byte of a double-byte CP932 character can fall in
// a-z too, so the result is good for comparing keywords but not as text to show or store.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The characters between the first and the last double quote; false when
// the text has fewer than two.
bool Quoted(std::string_view s, std::string* out) {
  // The outermost pair counts, so "A" "B" yields the text A" "B with the inner quotes kept. A
  // single quote makes both searches meet at one place and is refused.
  const std::size_t a = s.find('"');
  const std::size_t b = s.rfind('"');
  if (a == std::string_view::npos || b == a) return false;
  *out = std::string(s.substr(a + 1, b - a - 1));
  return true;
}

// The first word of a line and the argument text after the blank that
// ends it (without the line end).
void SplitLine(std::string_view line, std::string_view* word, std::string_view* args) {
  // Just one blank is taken off between word and arguments; further blanks stay in args. Both
  // results are views into line and live no longer than its text.
  line = TrimEnd(line);
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  std::size_t j = i;
  while (j < line.size() && !IsBlank(line[j])) ++j;
  *word = line.substr(i, j - i);
  *args = j < line.size() ? line.substr(j + 1) : std::string_view();
}

// A number written in decimal or, after "0x"/"0X", in hexadecimal.
bool HexOrExpr(std::string_view item, ExprEvaluator& eval, int* out) {
  // A bare "0x" is too short for this branch and goes to the evaluator. The scan stops at the
  // first character that is no hexadecimal digit and fails only when there is none at the start.
  if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X')) {
    unsigned v = 0;
    const auto r = std::from_chars(item.data() + 2, item.data() + item.size(), v, 16);
    if (r.ec != std::errc()) return false;
    *out = static_cast<int>(v);
    return true;
  }
  const double d = eval.ExprEvaluate(std::string(item).c_str());
  // The limit is checked before the cast, since converting a double that int cannot hold is
  // undefined. The fraction is cut, so 3.9 becomes 3.
  if (!std::isfinite(d) || std::fabs(d) > 1e9) return false;
  *out = static_cast<int>(d);
  return true;
}

// The shortest text that the evaluator reads back as the same value.
// A value as an int; fallback when it is not finite or beyond int.
int ToInt(double v, int fallback) {
  // The bounds lie just inside the int range, so the cast below, which cuts toward zero, is always
  // defined.
  if (!std::isfinite(v) || v > 2e9 || v < -2e9) return fallback;
  return static_cast<int>(v);
}

// Without a precision std::to_chars writes the fewest digits that still identify the double, and
// it ignores the locale, so SetVariable never writes a decimal comma.
std::string G17(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Six significant digits, for texts that people read: 12.50 becomes "12.5" and 1234567 becomes
// "1.23457e+06". Use G17 where the value must survive.
std::string GShort(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

}  // namespace

// Each caller gets the same object for the life of the program, so variables one user leaves in it
// are there for the next. Only its creation is guarded against concurrent threads, not its use.
ExprEvaluator& PrmEvaluator() {
  static ExprEvaluator eval;
  return eval;
}

// ---- scripts ----------------------------------------------------------------------------------

PrmScript PrmScriptFromText(std::string_view text) {
  // Each piece keeps its "\n" and none is empty: "A\r\nB" gives "A\n" and "B". A line longer than
  // kPrmLineBytes goes on as a further line, whose first word is then read as a statement of its
  // own.
  PrmScript s;
  std::size_t i = 0;
  while (i < text.size()) {
    std::string piece;
    while (i < text.size() && piece.size() < kPrmLineBytes) {
      const char c = text[i++];
      // Only the "\r" of a "\r\n" pair is dropped; a lone one stays in the line. AttributeWord
      // relies on this when it compares a line with "_ _\n".
      if (c == '\r' && i < text.size() && text[i] == '\n') continue;
      piece.push_back(c);
      if (c == '\n') break;
    }
    s.lines.push_back(std::move(piece));
  }
  return s;
}

// On failure *out is left as it was, because it is assigned only after the whole file has been
// read.
bool PrmLoadScript(const std::filesystem::path& path, PrmScript* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  // A script is small text; anything beyond this is no script.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kPrmMaxScriptBytes) return false;
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) return false;
  *out = PrmScriptFromText(text);
  // Must follow the assignment above, which replaces the whole script. DoCall resolves relative
  // names against this path.
  out->path = path;
  return true;
}

bool PrmTitleOf(const PrmScript& script, std::string* out) {
  // The first line that is neither blank nor starts with "{" decides. The "!" must stand in the
  // first column; with a blank before it there is no title.
  for (const std::string& l : script.lines) {
    const std::string_view t = TrimEnd(l);
    std::size_t i = 0;
    while (i < t.size() && IsBlank(t[i])) ++i;
    if (i == t.size()) continue;
    if (t[0] == '{') continue;
    if (t[0] != '!') return false;
    *out = std::string(t.substr(1));
    return true;
  }
  return false;
}

bool PrmReadTitle(const std::filesystem::path& path, std::string* out) {
  PrmScript s;
  if (!PrmLoadScript(path, &s)) return false;
  return PrmTitleOf(s, out);
}

// Splits at blanks and tabs. No item is ever empty, so callers may read items[i][0] without a
// check. The items are views into text, which must outlive them.
std::vector<std::string_view> PrmItems(std::string_view text) {
  std::vector<std::string_view> items;
  text = TrimEnd(text);
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t j = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > j) items.push_back(text.substr(j, i - j));
  }
  return items;
}

// Reads "$low:high$label" or "$a,b,c$label". "$10:50$Width" gives the range 10 to 50 and the label
// "Width". Whenever the part between the "$" signs is not usable, the label stays the whole text
// and neither range nor list is set.
PrmDeclaration PrmParseDeclaration(std::string_view s, ExprEvaluator& eval) {
  PrmDeclaration d;
  s = TrimEnd(s);
  d.label = std::string(s);
  if (s.empty() || s[0] != '$') return d;
  const std::size_t close = s.find('$', 1);
  if (close == std::string_view::npos) return d;
  const std::string inner(s.substr(1, close - 1));
  const std::string label(s.substr(close + 1));
  const std::size_t colon = inner.find(':');
  if (colon != std::string::npos) {
    const double lo = eval.ExprEvaluate(inner.substr(0, colon).c_str());
    const double hi = eval.ExprEvaluate(inner.substr(colon + 1).c_str());
    // Also false when either bound is NaN, so an expression without a usable value gives no range.
    // "$50:10$Width" keeps its full text as label for the same reason.
    if (hi > lo) {
      d.hasRange = true;
      d.low = lo;
      d.high = hi;
      d.label = label;
    }
    return d;
  }
  std::vector<double> values;
  std::size_t p = 0;
  // Reads up to ten values and ignores the rest. The "<=" lets an empty last piece through, so
  // "1,2," meets a piece without a number and ends with no list.
  while (p <= inner.size() && values.size() < 10) {
    std::size_t q = inner.find(',', p);
    if (q == std::string::npos) q = inner.size();
    const std::string item = inner.substr(p, q - p);
    double v = 0;
    // std::from_chars does not skip blanks, so they are passed here; the string's terminating zero
    // stops the loop on a piece of blanks alone.
    const char* b = item.data();
    while (*b == ' ') ++b;
    const auto r = std::from_chars(b, item.data() + item.size(), v);
    if (r.ec != std::errc() || b == item.data() + item.size()) return d;
    values.push_back(v);
    p = q + 1;
  }
  // A single value is no choice: "$5$Width" keeps its whole text as label.
  if (values.size() >= 2) {
    d.list = values;
    d.low = *std::min_element(values.begin(), values.end());
    d.high = *std::max_element(values.begin(), values.end());
    d.label = label;
  }
  return d;
}

// Takes the variable from a default line by position: "W=100" gives "W" and "_W=100" gives "_W". A
// blank line gives an empty name.
std::string PrmDefaultVariable(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  line = line.substr(i);
  if (line.empty() || IsLineEnd(line[0])) return {};
  if (line[0] == '_' && line.size() >= 2) return std::string(line.substr(0, 2));
  return std::string(line.substr(0, 1));
}

// ---- host defaults ---------------------------------------------------------------------------

std::string PrmHost::FormatLength(double mm, int digits) const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, mm);
  return buf;
}

double PrmHost::TextWidth(const PrmTextFormat& f, const std::string& text) const {
  // An estimate by bytes: each counts half the width plus the spacing, so a double-byte character
  // gets a full width and two spacings. With width 4 and spacing 1, three bytes give 3 * (2 + 1) =
  // 9.
  return static_cast<double>(text.size()) * (f.width / 2 + f.spacing);
}

// ---- interpreter -----------------------------------------------------------------------------

PrmInterpreter::PrmInterpreter(PrmHost& host, ExprEvaluator& eval, PrmDialect dialect)
    : m_host(host), m_eval(eval), m_dialect(dialect) {}

// Stored labels and marks are line positions in the old script and are not touched here. RunHeader
// clears the labels, BeginPlacement and BeginPreview clear both, so one of them must come before
// the statements run.
void PrmInterpreter::SetScript(PrmScript script) {
  m_script = std::move(script);
  m_cur = &m_script;
  m_pos = 0;
}

// On return m_pos already names the line after the one handed out. Labels, marks and the start of
// a REPEAT are all stored as such "next line" positions. The view points into the current script
// and is valid while that script lives.
bool PrmInterpreter::ReadLine(std::string_view* line) {
  if (m_pos >= m_cur->lines.size()) return false;
  *line = m_cur->lines[m_pos++];
  return true;
}

// Counts lines and jumps against separate budgets, so an endless GOTO or REPEAT loop ends. Once a
// budget is spent each later call fails too, which unwinds nested loops; the run methods reset it.
bool PrmInterpreter::Tick(bool jump) {
  if (m_budgetOut) return false;
  const std::uint64_t n = jump ? ++m_jumps : ++m_statements;
  if ((jump && n > budget.jumps) || (!jump && n > budget.statements)) {
    m_budgetOut = true;
    return false;
  }
  // The host is asked once in 4096 statements to keep the check cheap. m_stopped tells this end
  // apart from a spent budget.
  if (!jump && (n & 4095) == 0 && m_host.StopRequested()) {
    m_budgetOut = true;
    m_stopped = true;
    return false;
  }
  return true;
}

// Case matters for the Cad dialect: there "END" is no end and goes on to Execute like an ordinary
// word, while the Browser dialect takes any case.
bool PrmInterpreter::IsEnd(std::string_view word) const {
  if (m_dialect == PrmDialect::Browser) return Upper(word) == "END";
  return word == "end";
}

double PrmInterpreter::Eval(std::string_view text) {
  return m_eval.ExprEvaluate(std::string(text).c_str());
}

// Variables live in the evaluator, so they are set by evaluating an assignment text such as
// "W=12.5".
void PrmInterpreter::SetVariable(std::string_view name, double value) {
  Eval(std::string(name) + "=" + G17(value));
}

void PrmInterpreter::SetVariableInt(std::string_view name, int value) {
  Eval(std::string(name) + "=" + std::to_string(value));
}

double PrmInterpreter::Variable(std::string_view name) { return Eval(name); }

// Upper and lower case letters are separate variables. Other characters read as an empty text, and
// SetStringVar ignores them. The reference is to the stored text itself, so it changes with the
// next assignment to that letter.
const std::string& PrmInterpreter::StringVar(char letter) const {
  static const std::string empty;
  if (letter >= 'A' && letter <= 'Z') return m_strings[0][letter - 'A'];
  if (letter >= 'a' && letter <= 'z') return m_strings[1][letter - 'a'];
  return empty;
}

void PrmInterpreter::SetStringVar(char letter, std::string value) {
  if (letter >= 'A' && letter <= 'Z') m_strings[0][letter - 'A'] = std::move(value);
  else if (letter >= 'a' && letter <= 'z') m_strings[1][letter - 'a'] = std::move(value);
}

// Serves the input step under way: the names come from the argument text that Execute saved when
// the step began. An index past the last name gives an empty text.
std::string PrmInterpreter::ArgName(std::size_t i) const {
  const auto items = PrmItems(m_argText);
  return i < items.size() ? std::string(items[i]) : std::string();
}

// The angle is in degrees. Sine and cosine are kept beside it so that Place need not compute them
// for each point; m_angle must therefore be changed only through here.
void PrmInterpreter::SetPlacementAngle(double angle) {
  m_angle = angle;
  if (angle == 0) {
    m_cos = 1;
    m_sin = 0;
    return;
  }
  m_cos = std::cos(angle / kDegPerRad);
  m_sin = std::sin(angle / kDegPerRad);
}

// Turns in script units first, then scales and shifts. With angle 90, factor 0.5 and origin (100,
// 0), the point (10, 0) turns to (0, 10) and lands at (100, 5).
tagBPOINT PrmInterpreter::Place(double x, double y) const {
  const double rx = x * m_cos - y * m_sin;
  const double ry = x * m_sin + y * m_cos;
  return {m_origin.x + m_f * rx, m_origin.y + m_f * ry};
}

void PrmInterpreter::ResetPen() {
  // The Browser dialect starts from a fixed pen, while Cad starts from the pen in use, so
  // attributes a script does not set follow the drawing.
  if (m_dialect == PrmDialect::Browser) {
    m_pen = PrmPen{};
    m_pen.color = 3;
    m_pen.lineType = 0;
    m_pen.layer = -1;
  } else {
    m_pen = m_host.CurrentPen();
  }
  m_ver5 = false;
  // Text statements draw nothing until a new FMT has been accepted.
  m_formatSet = false;
}

// Leaves m_pos alone, so the statements start where RunHeader stopped, after "%%". The pen is not
// set here either; that is ResetPen's work.
void PrmInterpreter::BeginPlacement(double angle) {
  m_placing = true;
  const double s = m_host.Scale();
  // At scale 50 the factor is 0.02 and a length of 100 is drawn as 2. A scale that is zero,
  // negative or not finite gives factor 1 instead of a division that would spoil each coordinate.
  m_f = s > 0 && std::isfinite(s) ? 1.0 / s : 1.0;
  m_origin = {0, 0};
  SetPlacementAngle(angle);
  m_labels[0].clear();
  m_marks.clear();
  highlightTag = 0;
  m_step = kPrmStepRunning;
}

void PrmInterpreter::BeginPreview() {
  // With m_placing off the input statements are passed over, so the body runs through without
  // waiting and draws with the variables' present values.
  m_placing = false;
  m_f = 1.0;
  m_origin = {0, 0};
  SetPlacementAngle(0);
  m_labels[0].clear();
  m_marks.clear();
  m_step = kPrmStepRunning;
}

// RunHeader must have run before, because the body is read from the current position. The step
// goes back to idle afterwards, as a preview leaves nothing to answer.
void PrmInterpreter::RunPreview() {
  BeginPreview();
  ResetPen();
  RunStatements();
  m_step = kPrmStepIdle;
}

bool PrmInterpreter::StepBackToMark() {
  // The last mark is the "[CANCEL]" most recently passed, so stepping back means the one before
  // it. With marks 5 and 12 the run returns to 5 and only that mark remains; with a single mark
  // there is nowhere to go and the result is false.
  const long k = static_cast<long>(m_marks.size()) - 2;
  if (k < 0) {
    m_marks.clear();
    return false;
  }
  m_pos = m_marks[static_cast<std::size_t>(k)];
  m_marks.resize(static_cast<std::size_t>(k) + 1);
  return true;
}

// ---- header -----------------------------------------------------------------------------------

bool PrmInterpreter::RunHeader(bool atStart) {
  // Runs from the top of the script and returns true only on reaching "%%", with m_pos on the line
  // after it. String variables, labels and budgets start fresh; number variables in the evaluator
  // keep their values.
  m_cur = &m_script;
  m_pos = 0;
  m_statements = m_jumps = 0;
  m_budgetOut = false;
  m_stopped = false;
  for (auto& table : m_strings)
    for (auto& s : table) s.clear();
  m_labels[0].clear();
  int skip = 0;
  std::string_view line;
  while (ReadLine(&line)) {
    if (!Tick(false)) return false;
    std::string_view word, args;
    SplitLine(line, &word, &args);
    if (word.empty()) continue;
    if (word == "%%") return true;
    // Label lines are not stored here. Only DoGoto stores the ones it reads while searching ahead.
    if (line[0] == '.' || line[0] == '!') continue;
    const bool isIf = word == "if" || word == "IF";
    // skip is the number of "}" still to come before lines count again, so an IF inside a skipped
    // block adds one for its own end.
    if (skip > 0) {
      if (word == "}") --skip;
      else if (isIf) ++skip;
      continue;
    }
    if (isIf) {
      DoIf(args, &skip);
    } else if (word == "goto" || word == "GOTO") {
      if (DoGoto(args, 0) != Flow::Next) return false;
    } else if (word == "_TRACE" && m_dialect == PrmDialect::Cad) {
      Trace(args);
    } else if (word[0] == '?') {
      // The line after "?" holds the default. Skipping it on a later pass keeps the value the user
      // has entered; at the start, and always in the Browser dialect, it is read next and
      // evaluated as an ordinary line.
      if (!atStart && m_dialect == PrmDialect::Cad) {
        std::string_view next;
        ReadLine(&next);
      }
    } else if (word != "}") {
      // Only the first word is evaluated: "W=10 H=5" sets W alone.
      Eval(word);
    }
  }
  return false;
}

// ---- the statement loop ----------------------------------------------------------------------

PrmInterpreter::Flow PrmInterpreter::RunBody(int level, bool called) {
  // level selects the label table, 0 for the main script and 1 for a called one. The order of the
  // tests below matters: labels, IF and REPEAT are seen even inside a skipped block, everything
  // after them is not.
  int skip = 0;
  std::string_view line;
  while (ReadLine(&line)) {
    if (!Tick(false)) return Flow::End;
    if (line.empty() || line[0] == '!') continue;
    std::string_view word, args;
    SplitLine(line, &word, &args);
    if (word.empty()) continue;
    // Stands before the skip test so that a label inside a skipped block can still be a GOTO
    // target. A line starting with ".." is no label.
    if (line[0] == '.' && (line.size() < 2 || line[1] != '.')) {
      RegisterLabel(line, level);
      continue;
    }
    const std::string upper = Upper(word);
    if (upper == "IF") {
      DoIf(args, &skip);
      continue;
    }
    if (upper == "GOTO") {
      if (skip == 0) {
        const Flow f = DoGoto(args, level);
        if (f != Flow::Next) return f;
      }
      continue;
    }
    if (upper == "REPEAT") {
      const Flow f = DoRepeat(args, &skip);
      if (f != Flow::Next) return f;
      continue;
    }
    if (skip > 0) {
      // One "}" closes one level, matching the levels that DoIf and DoRepeat add while skipping.
      if (word == "}") --skip;
      continue;
    }
    if (IsEnd(word)) return Flow::End;
    if (upper == "CALL") {
      // A called script cannot call another, so calls go one level deep and the second label table
      // is enough.
      if (!called) {
        const Flow f = DoCall(args);
        if (f != Flow::Next) return f;
      }
      continue;
    }
    if (upper == "[CANCEL]") {
      // Passing the same "[CANCEL]" twice in a row, as in a GOTO loop, stores it once; otherwise
      // stepping back would return to the place just left.
      if (!called && m_dialect == PrmDialect::Cad && (m_marks.empty() || m_marks.back() != m_pos))
        m_marks.push_back(m_pos);
      continue;
    }
    if (upper == "BREAK") {
      if (!called && m_dialect == PrmDialect::Cad) m_host.MessageBox(std::string(args), PrmBox::Ok);
      continue;
    }
    // The end of a block whose IF held; its lines have run and nothing is left to do.
    if (word == "}") continue;
    Flow f = Flow::Next;
    const bool handled = Execute(upper, word, args, line, &f, !called);
    if (f != Flow::Next) return f;
    // An input statement has set m_step, so the run pauses with m_pos after that line, and the
    // next RunStatements goes on from there. Such a stop comes only outside skipped blocks, so the
    // local skip count need not be saved.
    if (handled && !called && m_placing && m_step != kPrmStepRunning) return Flow::Stop;
  }
  return Flow::End;
}

// Starts or resumes at the current position with fresh budgets, so each stretch between two inputs
// has the full allowance. A spent budget or a stop by the host is reported as Ended.
PrmRun PrmInterpreter::RunStatements() {
  m_statements = m_jumps = 0;
  m_budgetOut = false;
  m_stopped = false;
  m_cur = &m_script;
  const Flow f = RunBody(0, false);
  if (f == Flow::Stop) return PrmRun::Waiting;
  if (f == Flow::Cancelled) return PrmRun::Cancelled;
  return PrmRun::Ended;
}

void PrmInterpreter::RegisterLabel(std::string_view line, int level) {
  std::string_view word, args;
  SplitLine(line, &word, &args);
  const std::string_view name = word.substr(1);
  if (name.size() > kPrmLabelBytes) {
    if (m_dialect == PrmDialect::Cad) {
      char buf[128];
      std::snprintf(buf, sizeof buf, Cp("ラベルが長すぎます。%d文字まで").c_str(),
                    static_cast<int>(kPrmLabelBytes));
      m_host.MessageBox(buf, PrmBox::Question);
    }
    return;
  }
  Labels& labels = m_labels[level];
  // Lines up to lastPos were registered on an earlier pass, so a loop costs nothing here. Since
  // emplace keeps the existing entry, the first of two labels with one name wins.
  if (labels.any && labels.lastPos >= m_pos) return;
  labels.any = true;
  labels.lastPos = m_pos;
  labels.first.emplace(std::string(name), m_pos);
}

PrmInterpreter::Flow PrmInterpreter::DoIf(std::string_view args, int* skip) {
  // Inside a skipped block the condition is not evaluated, as an expression there might assign
  // variables; the block is only counted.
  if (*skip > 0) {
    ++*skip;
    return Flow::Next;
  }
  const auto items = PrmItems(args);
  // The operator must stand apart by blanks: "A = 1" is three items, "A=1" is one and skips the
  // block.
  if (items.size() < 3) {
    *skip = 1;
    return Flow::Next;
  }
  const double a = Eval(items[0]);
  const double b = Eval(items[2]);
  const std::string_view op = items[1];
  bool holds = false;
  // "=" compares whole parts, so 2.9 = 2.1 holds, while "==" allows a difference below 0.001 and
  // the others compare exactly. An unknown operator never holds.
  if (op == "=") holds = std::trunc(a) == std::trunc(b);
  else if (op == "==") holds = std::fabs(a - b) < 0.001;
  else if (op == "!=") holds = a != b;
  else if (op == "<") holds = a < b;
  else if (op == ">") holds = a > b;
  else if (op == "<=") holds = a <= b;
  else if (op == ">=") holds = a >= b;
  if (!holds) *skip = 1;
  return Flow::Next;
}

PrmInterpreter::Flow PrmInterpreter::DoGoto(std::string_view args, int level) {
  const auto items = PrmItems(args);
  const std::string_view name = items.empty() ? std::string_view() : items[0];
  // Jumps have a budget of their own, which is what ends a script that jumps back for ever.
  if (!Tick(true)) return Flow::End;
  const auto known = m_labels[level].first.find(std::string(name));
  if (known != m_labels[level].first.end()) {
    m_pos = known->second;
    return Flow::Next;
  }
  // An unknown label can only lie ahead, so the search reads on from here and stores each label it
  // meets. Blocks are not tracked on the way: the lines after the target run as if outside any IF.
  // An end word or the end of the script ends the run.
  std::string_view line;
  while (ReadLine(&line)) {
    if (!Tick(false)) return Flow::End;
    std::string_view word, rest;
    SplitLine(line, &word, &rest);
    if (word.empty()) continue;
    if (line[0] == '.' && (line.size() < 2 || line[1] != '.')) {
      RegisterLabel(line, level);
      if (word.substr(1) == name) return Flow::Next;
      continue;
    }
    if (IsEnd(word)) return Flow::End;
  }
  return Flow::End;
}

PrmInterpreter::Flow PrmInterpreter::DoRepeat(std::string_view args, int* skip) {
  if (*skip > 0) {
    ++*skip;
    return Flow::Next;
  }
  const auto items = PrmItems(args);
  const double v = items.empty() ? 0 : Eval(items[0]);
  // The count is cut to a whole number, so 2.9 repeats twice. Below 1, not finite or too large for
  // long long gives 0, and the block is skipped.
  const long long n = std::isfinite(v) && v >= 1 && v < 9e18 ? static_cast<long long>(v) : 0;
  if (n <= 0) {
    *skip = 1;
    return Flow::Next;
  }
  const std::size_t start = m_pos;
  long long pass = 0;
  std::string_view line;
  while (ReadLine(&line)) {
    if (!Tick(false)) return Flow::End;
    // Labels inside a REPEAT are passed without being stored.
    if (line.empty() || line[0] == '!' || line[0] == '.') continue;
    std::string_view word, rest;
    SplitLine(line, &word, &rest);
    if (word.empty()) continue;
    if (word == "}") {
      // With a count of 3 the first two "}" jump back and the third falls through. Blocks do not
      // nest here: the first "}" after REPEAT is its end, and the control words below are passed
      // over.
      if (++pass >= n) return Flow::Next;
      if (!Tick(true)) return Flow::End;
      m_pos = start;
      continue;
    }
    if (IsEnd(word)) return Flow::End;
    const std::string upper = Upper(word);
    if (upper == "IF" || upper == "GOTO" || upper == "REPEAT" || upper == "CALL" ||
        upper == "[CANCEL]" || upper == "BREAK")
      continue;
    Flow f = Flow::Next;
    // Stepping back is switched off inside the loop, so a cancelled <KEY> leaves its variable as
    // it was and the loop goes on.
    Execute(upper, word, rest, line, &f, false);
    if (f != Flow::Next) return f;
  }
  return Flow::Next;
}

PrmInterpreter::Flow PrmInterpreter::DoCall(std::string_view args) {
  const auto items = PrmItems(args);
  const bool cad = m_dialect == PrmDialect::Cad;
  if (items.empty()) {
    if (!cad) return Flow::Next;
    const int a = m_host.MessageBox(Cp("ファイルの指定がありません。"), PrmBox::Question);
    return a == kPrmAnswerCancel ? Flow::End : Flow::Next;
  }
  // A relative name is taken from the script's folder; the working folder
  // is never changed.
  const std::filesystem::path name = cw::Cp932ToUtf8(items[0]);
  std::filesystem::path path = name;
  if (name.is_relative() && !m_script.path.empty()) path = m_script.path.parent_path() / name;
  PrmScript called;
  if (!m_host.OpenScript(path, &called)) {
    if (!cad) return Flow::Next;
    char buf[400];
    std::snprintf(buf, sizeof buf, Cp("%s がオープンできません。").c_str(),
                  std::string(items[0]).c_str());
    const int a = m_host.MessageBox(buf, PrmBox::Question);
    return a == kPrmAnswerCancel ? Flow::End : Flow::Next;
  }
  // The called script is a local object, so m_cur must point back to the caller's before this
  // method returns. Variables and pen are shared, and changes made by the called script remain.
  const PrmScript* saved = m_cur;
  const std::size_t savedPos = m_pos;
  m_cur = &called;
  m_pos = 0;
  // Stored positions mean something only within one script, so the table is emptied before and
  // after each call.
  m_labels[1].clear();
  const Flow f = RunBody(1, true);
  m_cur = saved;
  m_pos = savedPos;
  m_labels[1].clear();
  // An end word in the called script ends just that script and the caller goes on; a spent budget
  // or a stop ends the whole run.
  if (m_budgetOut) return Flow::End;
  (void)f;
  return Flow::Next;
}

// ---- statements ------------------------------------------------------------------------------

std::size_t PrmInterpreter::Numbers(std::string_view args, std::size_t max, double* out,
                                    std::vector<std::string_view>* items) {
  *items = PrmItems(args);
  // Evaluates at most max items, and out must have room for that many. items receives the whole
  // list, so the caller can still read a tag that follows the numbers.
  const std::size_t n = std::min(items->size(), max);
  for (std::size_t i = 0; i < n; ++i) out[i] = Eval((*items)[i]);
  return n;
}

void PrmInterpreter::EmitLine(const tagBPOINT& a, const tagBPOINT& b, char tag) {
  // The length is tested after placing, so it is the drawn length that must reach 0.001. Callers
  // move the pen point whether or not the line is drawn.
  const tagBPOINT p = Place(a.x, a.y), q = Place(b.x, b.y);
  if (std::hypot(p.x - q.x, p.y - q.y) < 0.001) return;
  m_host.Line({p, q}, m_pen, tag);
}

bool PrmInterpreter::Execute(std::string_view upper, std::string_view word, std::string_view args,
                             std::string_view line, Flow* flow, bool canStepBack) {
  // Returns true for a statement it recognises, even when missing or refused arguments make it do
  // nothing, so a bad line does not end the run. A cancelled <KEY> returns false. Words not found
  // here go to AttributeWord.
  const bool cad = m_dialect == PrmDialect::Cad;
  double v[8] = {};
  std::vector<std::string_view> items;
  auto tagAt = [&](std::size_t i) -> char { return i < items.size() ? items[i][0] : 0; };
  auto inputStep = [&](int step, std::size_t names) {
    // In a preview, or with fewer names than needed, the statement is passed over. Otherwise the
    // arguments are kept for ArgName, and the new step makes RunBody pause.
    if (!cad || !m_placing) return true;
    if (PrmItems(args).size() < names) return true;
    m_argText = std::string(args);
    m_step = step;
    return true;
  };

  if (upper == "/") {
    if (Numbers(args, 4, v, &items) < 4) return true;
    EmitLine({v[0], v[1]}, {v[2], v[3]}, tagAt(4));
    m_penPoint = {v[2], v[3]};
    return true;
  }
  if (upper == "\\" || upper == "+") {
    if (Numbers(args, 2, v, &items) < 2) return true;
    tagBPOINT to{v[0], v[1]};
    // The pen point is held in script units, unplaced. From (10, 5) the offset "+ 3 0" draws to
    // (13, 5), while "\" would go to (3, 0) itself.
    if (upper == "+") to = {m_penPoint.x + v[0], m_penPoint.y + v[1]};
    EmitLine(m_penPoint, to, tagAt(2));
    m_penPoint = to;
    return true;
  }
  if (word == "\xDB") {  // "ﾛ"
    if (Numbers(args, 4, v, &items) < 4) return true;
    const tagBPOINT c[5] = {{v[0], v[1]}, {v[2], v[1]}, {v[2], v[3]}, {v[0], v[3]}, {v[0], v[1]}};
    for (int i = 0; i < 4; ++i) EmitLine(c[i], c[i + 1], tagAt(4));
    m_penPoint = c[0];
    return true;
  }
  if (upper == "@" || upper == "@.") {
    const std::size_t n = Numbers(args, 5, v, &items);
    if (n < 3) return true;
    const tagBPOINT c = Place(v[0], v[1]);
    const double r = PlaceLength(v[2]);
    // Written as a negation so that a NaN radius is refused as well.
    if (!(r >= 0.001)) return true;
    tagBCIRC arc{c.x, c.y, r, 0, 360};
    // Fewer than five numbers give a full circle. The placement angle turns the start but not the
    // sweep, which is a difference of angles.
    if (n >= 5) {
      arc.start = GeoNormalizeAngle(v[3] + m_angle);
      arc.sweep = v[4];
    }
    if (upper == "@." && cad) m_host.Disc(arc, m_pen, tagAt(5));
    else m_host.Arc(arc, m_pen, tagAt(5));
    return true;
  }
  if (upper == "*" && cad) {
    if (Numbers(args, 2, v, &items) < 2) return true;
    m_host.Point(Place(v[0], v[1]), m_pen);
    return true;
  }
  if (upper == "FMT") {
    if (Numbers(args, 5, v, &items) < 5) return true;
    const double size = v[2], gap = v[3];
    // A refused FMT changes nothing, so the texts that follow still use the last accepted format,
    // if there is one.
    if (!(size > 0 && size < 1000 && gap > -100 && gap < 1000)) return true;
    if (gap < 0 && size < std::fabs(gap)) return true;
    m_textPos = {v[0], v[1]};
    m_format.height = m_format.width = size;
    m_format.spacing = gap;
    m_textAngle = GeoNormalizeAngle(v[4] + (cad ? m_angle : 0));
    m_hAlign = 6;
    m_vAlign = 24;
    if (items.size() > 5) {
      const std::string a = Upper(items[5]);
      // Letters are read by position: "RU" gives 2 and 0, "L" gives 0 and 24. A letter not listed
      // counts the same as none.
      m_hAlign = a[0] == 'L' ? 0 : a[0] == 'R' ? 2 : 6;
      const char second = a.size() > 1 ? a[1] : 0;
      m_vAlign = second == 'U' ? 0 : second == 'D' ? 8 : 24;
    }
    m_formatSet = true;
    return true;
  }
  if (upper == "-" || upper == "|") {
    TextStatement(args, upper == "|" ? 3 : 0);
    return true;
  }
  if (upper == "'") {
    NumberText(args);
    return true;
  }
  if (upper == "SET") {
    Set(args);
    return true;
  }
  if (upper == "COLOR") {
    items = PrmItems(args);
    if (items.empty()) {
      if (cad) m_pen.color = m_host.CurrentPen().color;
      return true;
    }
    if (items[0][0] == '#' && cad) {
      unsigned bgr = 0;
      const auto r =
          std::from_chars(items[0].data() + 1, items[0].data() + items[0].size(), bgr, 16);
      if (r.ec == std::errc()) m_pen.color = m_host.ColorIndexOf(bgr & 0xFFFFFFu);
      return true;
    }
    int n = 0;
    if (!HexOrExpr(items[0], m_eval, &n)) return true;
    // VER5 makes the number the colour index itself. "COLOR 5" thus sets 5 after VER5, but 1
    // before it, through the table.
    if (cad && m_ver5) {
      if (n >= 0 && n <= 215) m_pen.color = n;
    } else if (n >= 1 && n <= 15) {
      m_pen.color = kColorIndex[n - 1];
    }
    return true;
  }
  if (!cad) {
    // The browser's own attribute statements.
    if (upper == "COLOR#" || upper == "LTYPE#") {
      if (Numbers(args, 1, v, &items) < 1) return true;
      const int n = ToInt(v[0], -1);
      if (upper == "COLOR#" && n >= 0 && n < 216) m_pen.color = n;
      if (upper == "LTYPE#" && n >= 0 && n < 15) m_pen.lineType = n;
      return true;
    }
  }
  if (cad && (upper == "XGROUP" || upper == "XLAYER" || upper == "LAYER")) {
    items = PrmItems(args);
    int n = -1;
    const bool has = !items.empty() && HexOrExpr(items[0], m_eval, &n);
    const PrmPen cur = m_host.CurrentPen();
    if (upper == "XGROUP") {
      m_pen.layerGroup = has && n >= 0 && n <= 15 ? n : cur.layerGroup;
    } else if (upper == "XLAYER") {
      // Layers run on across groups of 16: group 2 with layer 3 is 35. XGROUP sets only the group,
      // so it must come before the XLAYER that uses it. A layer the host does not allow to be
      // edited falls back to the current one.
      const int layer = 16 * m_pen.layerGroup + n;
      m_pen.layer = has && n >= 0 && n <= 15 && m_host.LayerEditable(layer) ? layer : cur.layer;
    } else {
      // Layers count from 1 here; beyond the 256 layers is refused.
      if (!has || n < 1) m_pen.layer = cur.layer;
      else if (n <= 256) m_pen.layer = n - 1;
    }
    return true;
  }
  if (cad && upper == "WIDE") {
    items = PrmItems(args);
    if (items.empty()) {
      m_pen.width = m_host.CurrentPen().width;
      return true;
    }
    int n = 0;
    if (!HexOrExpr(items[0], m_eval, &n)) return true;
    // After VER5 the number is the width itself, with 10 left out; before it, pens 1 to 5 get
    // their width from the host. Other numbers leave the width unchanged.
    if (m_ver5) {
      if (n >= 1 && n <= 16 && n != 10) m_pen.width = n;
    } else if (n >= 1 && n <= 5) {
      m_pen.width = m_host.WidthOfPen(n);
    }
    return true;
  }
  if (cad && upper == "LTYPE") {
    items = PrmItems(args);
    if (items.empty()) {
      m_pen.lineType = m_host.CurrentPen().lineType;
      return true;
    }
    int n = 0;
    if (HexOrExpr(items[0], m_eval, &n) && n >= 0 && n <= 14) m_pen.lineType = n;
    return true;
  }
  if (cad && upper == "VER5") {
    m_ver5 = true;
    return true;
  }
  if (cad && upper == "<MSG>") {
    if (!m_placing) return true;
    m_message = std::string(args);
    // The text stays pending until the next <KEY> uses it as its prompt. <ANYKEY> shows it without
    // using it up.
    m_messagePending = true;
    m_host.ShowMessage(m_message);
    return true;
  }
  // The second argument is the least number of variable names the statement must carry to start
  // its step.
  if (upper == "<POS>") return inputStep(kPrmStepPos, 0);
  if (upper == "<POS_2LEN_T>") return inputStep(kPrmStepEndLine1, 2);
  if (upper == "<POS_2LEN_M>") return inputStep(kPrmStepCentreLine1, 2);
  if (upper == "<POS_2LEN_W>") return inputStep(kPrmStepDistLine1, 2);
  if (upper == "<ANG>") return inputStep(kPrmStepAng, 0);
  if (upper == "<LEN>") return inputStep(kPrmStepLen, 1);
  if (upper == "<LEN2>") return inputStep(kPrmStepLen2a, 1);
  if (upper == "<LEN_ANG>") return inputStep(kPrmStepLenAnga, 1);
  if (upper == "<POS_DIR>") return inputStep(kPrmStepPosDir, 1);
  if (upper == "<LEN_P>") return inputStep(kPrmStepLenPa, 1);
  if (upper == "<LOC>") return inputStep(kPrmStepLoc, 2);
  if (cad && upper == "<KEY>") {
    if (!m_placing) return true;
    return KeyInput(args, flow, canStepBack);
  }
  if (cad && upper == "<ANYKEY>") {
    if (!m_placing) return true;
    m_host.MessageBox(m_messagePending ? m_message : Cp("<ANYKEY>状態"), PrmBox::Question);
    return true;
  }
  if (cad && upper == "<BELL>") {
    if (m_placing) m_host.Beep();
    return true;
  }
  if (cad && upper == "<CUT>") {
    if (!m_placing) return true;
    if (Numbers(args, 4, v, &items) < 4) return true;
    // All four corners are placed one by one, because a turned rectangle is not described by two
    // opposite corners.
    const tagBPOINT c[4] = {Place(v[0], v[1]), Place(v[2], v[1]), Place(v[2], v[3]),
                            Place(v[0], v[3])};
    m_host.CutRect(c, m_angle);
    return true;
  }
  if (upper == "<CROSS_L1>" || upper == "<CROSS_L2>") {
    if (Numbers(args, 4, v, &items) < 4) return true;
    // Kept in script units, so the crossing that <CROSS_LL> stores can be used directly as
    // coordinates in later statements.
    tagBLINE& l = upper == "<CROSS_L1>" ? m_cross1 : m_cross2;
    l = {{v[0], v[1]}, {v[2], v[3]}};
    return true;
  }
  if (upper == "<CROSS_LL>") {
    items = PrmItems(args);
    if (items.size() < 3) return true;
    tagBPOINT p{};
    // Without a crossing only the flag is set, to 0; the two coordinate variables keep their old
    // values, so a script has to test the flag first.
    if (GeoIntersectLines(&m_cross1, &m_cross2, &p) != GEO_CROSS_NONE) {
      SetVariable(items[1], p.x);
      SetVariable(items[2], p.y);
      SetVariableInt(items[0], 1);
    } else {
      SetVariableInt(items[0], 0);
    }
    return true;
  }
  if (upper == "<SCALE>") {
    items = PrmItems(args);
    if (!items.empty()) SetVariable(items[0], cad ? m_host.Scale() : 1.0);
    return true;
  }
  if (cad && upper == "<N_TEXT>") {
    items = PrmItems(args);
    if (items.size() < 2) return true;
    const bool str = items[0].size() >= 2 && items[0][0] == '$';
    // Counts bytes, so a double-byte character adds 2. A first item that names no string variable
    // gives 0.
    SetVariableInt(items[1], str ? static_cast<int>(StringVar(items[0][1]).size()) : 0);
    return true;
  }
  if (upper == "<LEN_TEXT>") {
    if (!m_formatSet) return true;
    items = PrmItems(args);
    if (items.size() < 2) return true;
    const bool str = items[0][0] == '$';
    double w = 0;
    if (!cad) {
      // The Browser dialect does not measure: any string counts as one height plus the spacing.
      // Cad has the host measure the text in the current format.
      w = str ? m_format.height + m_format.spacing : 0;
    } else if (str && items[0].size() >= 2) {
      const std::string& s = StringVar(items[0][1]);
      if (!s.empty()) w = m_host.TextWidth(m_format, s);
    }
    SetVariable(items[1], w);
    return true;
  }
  if (upper == "E") {
    const std::size_t n = Numbers(args, 7, v, &items);
    if (n < 4) return true;
    PrmEllipse e;
    e.centre = Place(v[0], v[1]);
    e.a = PlaceLength(v[2]);
    const double b = PlaceLength(v[3]);
    // Checked before the division below; NaN is refused too.
    if (!(e.a >= 0.001 && b >= 0.001)) return true;
    e.ratio = b / e.a;
    // The placement angle goes into the tilt and not into the start, unlike for "@". Radii 20 and
    // 10 give ratio 0.5.
    e.tilt = (n >= 7 ? v[6] : 0) + (cad ? m_angle : 0);
    if (n >= 6) {
      e.full = false;
      e.start = GeoNormalizeAngle(v[4]);
      e.sweep = v[5];
    }
    m_host.Ellipse(e, m_pen, tagAt(7));
    return true;
  }
  return AttributeWord(upper, line);
}

bool PrmInterpreter::AttributeWord(std::string_view upper, std::string_view line) {
  for (int i = 0; i < 8; ++i) {
    if (upper != kLineTypeWords[i]) continue;
    if (i == 3) {
      // "_ _" must end with its line end.
      std::size_t s = 0;
      while (s < line.size() && IsBlank(line[s])) ++s;
      // The line end is part of the comparison, so "_ _" as the last line of a script without a
      // line end is not recognised, nor is it with more text behind it.
      const std::string_view t = line.substr(s);
      if (t != "_ _\n") return false;
    }
    m_pen.lineType = i;
    return true;
  }
  for (int i = 0; i < 15; ++i) {
    if (upper == kColorWords[i]) {
      m_pen.color = kColorIndex[i];
      return true;
    }
  }
  // Width words and _TRACE belong to the Cad dialect alone.
  if (m_dialect == PrmDialect::Browser) return false;
  for (int i = 0; i < 9; ++i) {
    if (upper == kWidthWords[i]) {
      m_pen.width = i + 1;
      return true;
    }
  }
  if (upper == "_TRACE") {
    std::string_view w, args;
    SplitLine(line, &w, &args);
    Trace(args);
    return true;
  }
  return false;
}

void PrmInterpreter::Trace(std::string_view args) {
  const auto items = PrmItems(args);
  if (items.empty()) return;
  const std::string name(items[0]);
  const std::string label = items.size() > 1 ? std::string(items[1]) : std::string();
  std::string text;
  if (name[0] == '$') {
    // With W at 12.5, "_TRACE W width" shows "width W=12.5". Without a label the text starts with
    // the blank.
    text = label + " " + name + "=" + (name.size() > 1 ? StringVar(name[1]) : std::string());
  } else {
    text = label + " " + name + "=" + GShort(Eval(name));
  }
  m_host.MessageBox(text, PrmBox::Information);
}

void PrmInterpreter::Set(std::string_view args) {
  args = TrimEnd(args);
  std::size_t p = 0;
  while (true) {
    while (p < args.size() && IsBlank(args[p])) ++p;
    if (p >= args.size()) break;
    std::size_t e = p;
    while (e < args.size() && !IsBlank(args[e])) ++e;
    const std::string_view item = args.substr(p, e - p);
    if (item[0] == '$') {
      if (item.size() >= 3 && item[2] == '=') {
        // A string expression may span several blank-separated tokens, so StringAssign reports how
        // far it read. That is at least the three characters of "$X=", so the loop always moves
        // on.
        p += StringAssign(args.substr(p));
        continue;
      }
      // Any other item starting with "$" ends the statement; items before it have taken effect.
      break;
    }
    Eval(item);
    p = e;
  }
}

// s is the text from "$X=" on; returns how far the assignment read.
std::size_t PrmInterpreter::StringAssign(std::string_view s) {
  const char letter = s[1];
  std::size_t q = 3;
  std::string value;
  bool ok = true;
  // Tokens must alternate between operands (even k) and "&" (odd k). With W at 12.5, $A="L=" & W &
  // "mm" stores L=12.5mm.
  int k = 0;
  while (true) {
    while (q < s.size() && IsBlank(s[q])) ++q;
    if (q >= s.size()) break;
    const std::size_t start = q;
    std::string_view tok;
    bool quoted = false;
    if (s[q] == '"') {
      const std::size_t close = s.find('"', q + 1);
      // An unclosed quote takes the rest of the line as one token, which then adds nothing,
      // because Quoted needs two quotes.
      const std::size_t end = close == std::string_view::npos ? s.size() : close + 1;
      tok = s.substr(q, end - q);
      q = end;
      quoted = true;
    } else if (s[q] == '&') {
      tok = s.substr(q, 1);
      ++q;
    } else {
      std::size_t e = q;
      while (e < s.size() && !IsBlank(s[e]) && s[e] != '&' && s[e] != '"') ++e;
      tok = s.substr(q, e - q);
      // A token such as "W=5", "_W=5" or "$B=" opens the next assignment, so reading goes back to
      // its start and Set continues there.
      if ((tok.size() > 1 && tok[1] == '=') || (tok.size() > 2 && tok[2] == '=')) {
        q = start;
        break;
      }
      q = e;
    }
    if (k % 2 == 1) {
      if (tok != "&") {
        // Two operands without "&" between them drop this assignment; the variable keeps its old
        // text and Set goes on at the second operand.
        ok = false;
        q = start;
        break;
      }
    } else if (quoted) {
      std::string inner;
      if (Quoted(tok, &inner)) value += inner;
    } else if (tok.size() == 1 && IsLetter(tok[0])) {
      value += GShort(Eval(tok));
    } else if (tok.size() == 2 && tok[0] == '_' && IsLetter(tok[1])) {
      value += GShort(Eval(tok));
    } else if (tok.size() >= 2 && tok[0] == '$') {
      value += StringVar(tok[1]);
    }
    ++k;
  }
  // Stored only after all operands are read, so $A=$A & "x" appends to the old text.
  if (ok) SetStringVar(letter, std::move(value));
  return q;
}

bool PrmInterpreter::CancelStepBack(Flow* flow) {
  // With no earlier mark the whole run is cancelled. Otherwise *flow stays as it was, and RunBody
  // simply reads on from the mark's position.
  if (!StepBackToMark()) {
    *flow = Flow::Cancelled;
    return false;
  }
  // The run goes on from the mark; the command clears the picks.
  m_step = kPrmStepRunning;
  return false;
}

bool PrmInterpreter::KeyInput(std::string_view args, Flow* flow, bool canStepBack) {
  const auto items = PrmItems(args);
  if (items.empty()) return true;
  bool ok = false;
  const std::string& own = m_message;
  // The form of the arguments picks the dialog: "$X" asks for text, a name followed by a quoted
  // list asks for a choice and stores its index, and a name alone or with limits asks for a
  // number.
  if (items[0][0] == '$') {
    std::string choices;
    Quoted(args, &choices);
    const char letter = items[0].size() > 1 ? items[0][1] : 0;
    std::string value = StringVar(letter);
    ok = m_host.AskText(m_messagePending ? own : Cp("パラメトリック変数を入力"), choices, value);
    if (ok) SetStringVar(letter, value);
  } else if (items.size() >= 2 && items[1].find('"') != std::string_view::npos) {
    std::string choices;
    // Taken from the whole argument text and not from items[1], because the choices may contain
    // blanks.
    Quoted(args, &choices);
    int index = -1;
    ok = m_host.AskItem(m_messagePending ? own : Cp("パラメトリック変数を選択"), choices, index);
    if (ok) SetVariableInt(items[0], index);
  } else {
    PrmNumberAsk ask;
    ask.prompt = m_messagePending ? own : Cp("パラメトリック変数を入力");
    ask.value = Variable(items[0]);
    if (items.size() >= 2) {
      const std::string range(items[1]);
      const std::size_t colon = range.find(':');
      bool ranged = false;
      if (colon != std::string::npos) {
        const double lo = Eval(range.substr(0, colon));
        const double hi = Eval(range.substr(colon + 1));
        if (hi > lo) {
          ask.low = lo;
          ask.high = hi;
          ranged = true;
        }
      }
      if (!ranged) {
        // Wrapped in "$" so that the declaration parser reads a value list here too: "10,20,30"
        // gives those choices with limits 10 and 30. Anything else leaves the number without
        // limits.
        const PrmDeclaration d = PrmParseDeclaration("$" + range + "$", m_eval);
        if (!d.list.empty()) {
          ask.list = d.list;
          ask.low = d.low;
          ask.high = d.high;
        }
      }
    }
    ok = m_host.AskNumber(ask);
    if (ok) SetVariable(items[0], ask.value);
  }
  // A message serves one input only, and is used up even when that input was cancelled.
  m_messagePending = false;
  if (ok) return true;
  if (canStepBack) CancelStepBack(flow);
  return false;
}

void PrmInterpreter::TextStatement(std::string_view args, int direction) {
  if (!m_formatSet) return;
  std::string text;
  const std::string_view t = TrimEnd(args);
  std::size_t s = 0;
  while (s < t.size() && IsBlank(t[s])) ++s;
  // A "$X" argument prints the string variable, but only when no quote appears; otherwise the text
  // between the quotes is printed.
  if (m_dialect == PrmDialect::Cad && s < t.size() && t[s] == '$' && t.find('"') == t.npos) {
    text = s + 1 < t.size() ? StringVar(t[s + 1]) : std::string();
  } else if (!Quoted(t, &text)) {
    // The Browser dialect prints an unquoted argument as it stands, including leading blanks; Cad
    // prints nothing then.
    if (m_dialect == PrmDialect::Browser && t.find('"') == t.npos) text = std::string(t);
    else return;
  }
  EmitText(std::move(text), direction);
}

void PrmInterpreter::NumberText(std::string_view args) {
  if (!m_formatSet) return;
  double v[2] = {};
  std::vector<std::string_view> items;
  const std::size_t n = Numbers(args, 2, v, &items);
  if (n < 1) return;
  int digits = 4;
  if (n >= 2) {
    const int d = ToInt(v[1], 4);
    // Places outside 0 to 9 fall back to 4. In the Browser dialect "' 12.5 2" prints 12.50, and
    // without the 2 it prints 12.5000.
    digits = d >= 0 && d <= 9 ? d : 4;
  }
  std::string text;
  if (m_dialect == PrmDialect::Browser) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v[0]);
    text = buf;
  } else {
    text = m_host.FormatLength(v[0], digits);
  }
  EmitText(std::move(text), 0);
}

void PrmInterpreter::EmitText(std::string text, int direction) {
  if (text.empty()) return;
  PrmText t;
  t.pos = Place(m_textPos.x, m_textPos.y);
  // FMT has already added the placement angle in the Cad dialect, so it must not be added again
  // here; only the position is still in script units.
  t.angle = m_textAngle;
  t.hAlign = m_hAlign;
  t.vAlign = m_vAlign;
  t.format = m_format;
  t.format.direction = direction;
  t.text = std::move(text);
  m_host.Text(t, m_pen);
}

}  // namespace tv
