// The parametric dialogs' data and rules.

#include "cad/parts/param_dlg_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <unordered_map>

#include "common/geometry/expr.h"
#include "common/geometry/num.h"
#include "platform/ini_file.h"

namespace tv {

namespace {

constexpr double kDegPerRad = 57.29577951471995;

std::string Lower(std::string s) {
  // Changes the letters A to Z and nothing else, independent of the locale; it serves to compare
  // file extensions.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The shortest text that reads back as the same double.
std::string Shortest(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, so the end of the text is taken from r.ptr.
  return std::string(buf, r.ptr);
}

// A host that draws a script's preview into a PartPreview.
class PreviewHost : public PrmHost {
 public:
  // Keeps a reference to the preview, which therefore has to outlive the host.
  PreviewHost(PartPreview& out, char highlight) : m_out(out), m_highlight(highlight) {}
  int Color(const PrmPen& pen, char tag) const {
    // Colour -1 marks the parts whose tag is highlighted. A highlight of 0 means that none is.
    return m_highlight && tag == m_highlight ? -1 : pen.color;
  }
  void Line(const tagBLINE& l, const PrmPen& pen, char tag) override {
    m_out.paths.push_back({Color(pen, tag), {l.p1, l.p2}, false});
  }
  void ArcPath(const tagBCIRC& c, int color, bool closed) {
    PartPreviewPath p;
    p.color = color;
    const double sweep = c.sweep >= 360 ? 360 : c.sweep;
    // One segment covers at most 6 degrees, and there are at least 4 segments. A sweep of 90 gives
    // 15 segments and 16 points, a full circle 60 segments. fabs keeps the count right for a
    // negative sweep.
    const int n = std::max(4, static_cast<int>(std::ceil(std::fabs(sweep) / 6)));
    for (int i = 0; i <= n; ++i) {
      const double a = (c.start + sweep * i / n) / kDegPerRad;
      p.points.push_back({c.cx + c.r * std::cos(a), c.cy + c.r * std::sin(a)});
    }
    // A part of a disc becomes a sector by putting the centre in front and closing the path. A
    // full circle needs neither, since its last point falls on its first.
    if (closed && sweep < 360) {
      p.points.insert(p.points.begin(), {c.cx, c.cy});
      p.closed = true;
    }
    m_out.paths.push_back(std::move(p));
  }
  void Arc(const tagBCIRC& c, const PrmPen& pen, char tag) override {
    ArcPath(c, Color(pen, tag), false);
  }
  void Disc(const tagBCIRC& c, const PrmPen& pen, char tag) override {
    ArcPath(c, Color(pen, tag), true);
  }
  void Ellipse(const PrmEllipse& e, const PrmPen& pen, char tag) override {
    // The preview shows a circle (or arc) of the first semi-axis.
    const tagBCIRC c{e.centre.x, e.centre.y, e.a, e.full ? 0 : e.start + e.tilt,
                     e.full ? 360 : e.sweep};
    ArcPath(c, Color(pen, tag), false);
  }
  void Point(const tagBPOINT& p, const PrmPen& pen) override {
    // A point becomes a path whose two ends coincide, so the preview needs no separate kind for
    // it.
    m_out.paths.push_back({pen.color, {p, p}, false});
  }
  void Text(const PrmText& t, const PrmPen& pen) override {
    PartPreviewText x;
    x.color = pen.color;
    x.pos = t.pos;
    x.angle = t.angle;
    x.height = t.format.height;
    x.hAlign = t.hAlign;
    x.vAlign = t.vAlign;
    x.text = t.text;
    m_out.texts.push_back(std::move(x));
  }
  // A preview asks nothing and calls nothing.
  bool OpenScript(const std::filesystem::path& path, PrmScript* out) override {
    return PrmLoadScript(path, out);
  }
  // Answers at once with Cancel, so a script that asks something cannot hold up its preview.
  int MessageBox(const std::string&, PrmBox) override { return kPrmAnswerCancel; }

 private:
  PartPreview& m_out;
  char m_highlight;
};

}  // namespace

// ---- the browser ------------------------------------------------------------------------------

std::vector<std::string> PrmListFiles(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // The error-code forms are used so that nothing is thrown. A folder that cannot be read gives an
  // empty list, and an error on the way ends the list with the names found so far.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    // A separate error code, so that one entry whose type cannot be read is skipped without ending
    // the loop.
    std::error_code e2;
    if (!it->is_regular_file(e2)) continue;
    if (Lower(it->path().extension().string()) == ".prm") out.push_back(name);
  }
  // The order in which a directory is read is unspecified, so the names are sorted, by their
  // character codes.
  std::sort(out.begin(), out.end());
  return out;
}

bool PrmCallAccept(const std::string& folder, const std::string& name, std::string* path,
                   std::string* title) {
  if (name.empty()) return false;
  std::filesystem::path p(name);
  // A bare name refers to the browsed folder, while a full path is taken as it is. The outputs are
  // written after all checks have passed.
  if (p.is_relative()) p = std::filesystem::path(folder) / p;
  if (Lower(p.extension().string()) != ".prm") return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(p, ec)) return false;
  *path = p.lexically_normal().string();
  *title = p.stem().string();
  return true;
}

// ---- previews ---------------------------------------------------------------------------------

PartPreview PrmPreviewOf(const PrmScript& script, bool atStart, char highlight) {
  PartPreview out;
  std::string title;
  // The title is taken before the header runs, so it is present even when the header fails and the
  // preview is returned with nothing drawn.
  if (PrmTitleOf(script, &title)) out.commentLine = title;
  PreviewHost host(out, highlight);
  PrmInterpreter in(host, PrmEvaluator());
  in.SetScript(script);
  if (!in.RunHeader(atStart)) return out;
  out.opened = true;
  ExprEvaluator& e = PrmEvaluator();
  // The header leaves its variables in the shared evaluator. A and B are the window's limits in x,
  // C and D those in y. They are read before RunPreview(), whose statements could change them.
  const double a = e.ExprEvaluate("A"), b = e.ExprEvaluate("B");
  const double c = e.ExprEvaluate("C"), d = e.ExprEvaluate("D");
  out.hasWindow = true;
  out.window = {{a, c}, {b, d}};
  in.highlightTag = highlight;
  in.RunPreview();
  return out;
}

PartPreview PrmPreview(const std::filesystem::path& path, bool atStart, char highlight) {
  PrmScript s;
  if (!PrmLoadScript(path, &s)) return {};
  return PrmPreviewOf(s, atStart, highlight);
}

// ---- declarations ------------------------------------------------------------------------------

std::vector<PrmVariableItem> PrmListVariables(const PrmScript& script, ExprEvaluator& eval) {
  // Walks through the header as the interpreter would, following its conditions and jumps, so that
  // only declarations on the path taken are listed. Its statements are evaluated in eval and
  // change the caller's variables.
  std::vector<PrmVariableItem> out;
  const auto& lines = script.lines;
  std::size_t i = 0;
  while (i < lines.size() && !(lines[i] == "{\n" || lines[i] == "{")) ++i;
  // Without an opening brace on a line of its own there is no header and the list is empty.
  if (i == lines.size()) return out;
  ++i;
  // The line after the first label of each name, found at once by its name.
  std::unordered_map<std::string, std::size_t> labels;
  // The depth of the blocks being skipped: 0 while lines are carried out, and one more for each
  // nested if.
  int skip = 0;
  std::size_t steps = 0;
  // The limit on steps ends a header whose jumps form an endless loop.
  while (i < lines.size() && ++steps < 1'000'000) {
    const std::string& line = lines[i++];
    const auto items = PrmItems(line);
    if (items.empty()) continue;
    const std::string_view w = items[0];
    if (w == "%%") break;
    if (w[0] == '.') {
      // i already points behind the label. emplace keeps the first label of a name when there are
      // several. This stands before the test of skip, so labels inside skipped blocks are recorded
      // too.
      labels.emplace(std::string(w.substr(1)), i);
      continue;
    }
    if (w[0] == '!') continue;
    const bool isIf = w == "if" || w == "IF";
    if (skip > 0) {
      if (w == "}") --skip;
      else if (isIf) ++skip;
      continue;
    }
    if (isIf) {
      bool holds = false;
      if (items.size() >= 4) {
        const double a = eval.ExprEvaluate(std::string(items[1]).c_str());
        const double b = eval.ExprEvaluate(std::string(items[3]).c_str());
        const std::string_view op = items[2];
        // A single = compares whole parts, so 2.3 and 2.9 count as equal, while == allows a
        // difference below 0.001. An unknown operator, or a condition with fewer than four items,
        // does not hold.
        holds = op == "="    ? std::trunc(a) == std::trunc(b)
                : op == "==" ? std::fabs(a - b) < 0.001
                : op == "!=" ? a != b
                : op == "<"  ? a < b
                : op == ">"  ? a > b
                : op == "<=" ? a <= b
                : op == ">=" ? a >= b
                             : false;
      }
      if (!holds) skip = 1;
      continue;
    }
    if (w == "goto" || w == "GOTO") {
      const std::string name = items.size() > 1 ? std::string(items[1]) : std::string();
      // A label already passed is jumped to directly, which is how loops go back. Others are
      // searched for from the current line onwards, up to an end or %% line.
      const auto it = labels.find(name);
      if (it != labels.end()) {
        i = it->second;
        continue;
      }
      bool found = false;
      while (i < lines.size()) {
        const auto li = PrmItems(lines[i++]);
        if (li.empty()) continue;
        if (li[0][0] == '.' && li[0].substr(1) == name) {
          labels.emplace(name, i);
          found = true;
          break;
        }
        if (li[0] == "end" || li[0] == "%%") break;
      }
      // A jump without a target ends the walk; the variables collected so far are still returned.
      if (!found) break;
      continue;
    }
    if (w[0] == '?') {
      PrmVariableItem item;
      std::string rest(line.substr(line.find('?') + 1));
      while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.pop_back();
      item.decl = PrmParseDeclaration(rest, eval);
      // The line after a declaration assigns its default. It is consumed here without being
      // evaluated, so the value listed is the one the evaluator holds at present and not the
      // default in the script.
      if (i < lines.size()) item.variable = PrmDefaultVariable(lines[i++]);
      if (!item.variable.empty()) item.value = eval.ExprEvaluate(item.variable.c_str());
      out.push_back(std::move(item));
      continue;
    }
    // Assignments must be carried out, because later conditions may depend on them.
    if (w != "}") eval.ExprEvaluate(std::string(w).c_str());
  }
  return out;
}

PrmNumberAsk PrmAskFor(const PrmVariableItem& item) {
  PrmNumberAsk a;
  a.prompt = item.decl.label;
  a.value = item.value;
  // Without a range or a list the limits keep the defaults of PrmNumberAsk.
  if (item.decl.hasRange || !item.decl.list.empty()) {
    a.low = item.decl.low;
    a.high = item.decl.high;
    a.list = item.decl.list;
  }
  return a;
}

int PrmEditVariables(std::vector<PrmVariableItem>& items, int first, int last, ExprEvaluator& eval,
                     const std::function<bool(PrmNumberAsk&, int)>& ask) {
  // The result is the index of the last item asked for, or first when there was none.
  int at = first;
  for (int i = first; i <= last && i < static_cast<int>(items.size()); ++i) {
    at = i;
    PrmNumberAsk a = PrmAskFor(items[static_cast<std::size_t>(i)]);
    // Cancel ends the round, but the values entered before it have been assigned already and stay.
    if (!ask(a, i)) break;
    PrmVariableItem& it = items[static_cast<std::size_t>(i)];
    if (it.variable.empty()) continue;
    // The number passes through text, and Shortest() makes sure that no digit is lost. The value
    // is then read back, so the item shows what the evaluator really holds.
    eval.ExprEvaluate((it.variable + "=" + Shortest(a.value)).c_str());
    it.value = eval.ExprEvaluate(it.variable.c_str());
  }
  return at;
}

std::string PrmDefaultsText(const std::string& text, ExprEvaluator& eval) {
  std::string out;
  out.reserve(text.size() + 64);
  std::size_t p = 0;
  bool header = true, declared = false;
  while (p < text.size()) {
    std::size_t e = text.find('\n', p);
    // The line includes its newline, so lines that are copied keep their ending exactly.
    e = e == std::string::npos ? text.size() : e + 1;
    const std::string line = text.substr(p, e - p);
    p = e;
    if (!header) {
      out += line;
      continue;
    }
    const auto items = PrmItems(line);
    // Remembers whether the line before was a declaration, since only the line directly after one
    // holds a default. After %% the text is copied unchanged.
    const bool wasDeclared = declared;
    declared = !items.empty() && items[0][0] == '?';
    if (!items.empty() && items[0] == "%%") header = false;
    const std::size_t eq = line.find('=');
    if (!wasDeclared || eq == std::string::npos) {
      out += line;
      continue;
    }
    const std::string var = PrmDefaultVariable(line);
    std::string end;
    // The replaced line keeps its own kind of ending, or none if it is the last. With W at 120,
    // "W=100" becomes "W=120" and whatever followed the old value is dropped.
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) end = "\r\n";
    else if (!line.empty() && line.back() == '\n') end = "\n";
    out += line.substr(0, eq) + "=" + Shortest(eval.ExprEvaluate(var.c_str())) + end;
  }
  return out;
}

bool PrmWriteDefaults(const std::filesystem::path& path, ExprEvaluator& eval) {
  const std::optional<std::string> text = cw::ReadWholeFile(path);
  if (!text) return false;
  return cw::WriteFileAtomically(path, PrmDefaultsText(*text, eval));
}

// ---- input dialogs ----------------------------------------------------------------------------

bool PrmKeyAccept(const std::string& text, double low, double high, double* value) {
  if (NumCheckDecimal(text.c_str()) <= 0) return false;
  const char* b = text.c_str();
  while (*b == ' ') ++b;
  // from_chars accepts neither leading spaces nor a plus sign, so both are passed over first.
  if (*b == '+') ++b;
  double v = 0;
  const auto r = std::from_chars(b, text.c_str() + text.size(), v);
  if (r.ec != std::errc()) return false;
  // Written as a negated test so that a value that is not a number is refused too. Both limits are
  // allowed values.
  if (!(v >= low && v <= high)) return false;
  *value = v;
  return true;
}

std::vector<std::string> PrmSplitChoices(const std::string& choices) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p <= choices.size()) {
    std::size_t q = choices.find(',', p);
    if (q == std::string::npos) q = choices.size();
    // Empty pieces are left out, so "A,,B," gives A and B, and an empty text gives no choices.
    if (q > p) out.push_back(choices.substr(p, q - p));
    p = q + 1;
  }
  return out;
}

std::string PrmPosText(int left, int top) {
  return std::to_string(left) + "," + std::to_string(top);
}

bool PrmParsePos(const std::string& text, int* left, int* top) {
  const std::size_t c = text.find(',');
  if (c == std::string::npos) return false;
  int a = 0, b = 0;
  // Each number must start right at its place, without a space: "120,80" is read and "120, 80" is
  // refused. The outputs are written when both parts could be read.
  const auto r1 = std::from_chars(text.data(), text.data() + c, a);
  const auto r2 = std::from_chars(text.data() + c + 1, text.data() + text.size(), b);
  if (r1.ec != std::errc() || r2.ec != std::errc()) return false;
  *left = a;
  *top = b;
  return true;
}

std::string PrmValueText(double v) {
  char buf[40];
  // The comparison is also true for negative zero, which would otherwise appear as "-0". %g gives
  // six significant digits, so 1234567 appears as 1.23457e+06; Shortest() is used where the exact
  // value counts.
  std::snprintf(buf, sizeof buf, "%g", v == 0 ? 0.0 : v);
  return buf;
}

}  // namespace tv
