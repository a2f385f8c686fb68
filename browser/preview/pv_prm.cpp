// Parametric parts (".prm") in the preview: the program runs with its
// default parameters and every drawing statement appends records.  One
// evaluator per document (no variables shared between files) and one
// statement budget for jumps, loops and calls together.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "browser/preview/pv_plain_file.h"
#include "browser/preview/pv_readers.h"
#include "common/geometry/expr.h"
#include "common/geometry/geo_intersect.h"

namespace lm {

namespace {

// One unit is spent on each line the body passes, blank and skipped ones included. When it runs
// out the run ends quietly and what was drawn stays.
constexpr long kStatementBudget = 1'000'000;

// Accepts LF and CRLF and cuts a line to 255 bytes after its CR is gone. Empty lines are kept, and
// a final line break adds no extra line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t b = 0;
  while (b < text.size()) {
    std::size_t e = text.find('\n', b);
    if (e == std::string::npos) e = text.size();
    std::string l = text.substr(b, e - b);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() > 255) l.resize(255);
    out.push_back(std::move(l));
    b = e + 1;
  }
  return out;
}

// Splits off the first word. rest may be the very string that line views, as in Tokens: the
// remainder is built as a temporary before it is assigned, and line is not read again. tok must be
// a different string, because line is still needed after tok is written.
bool Token(std::string_view line, std::string* tok, std::string* rest) {
  const std::size_t b = line.find_first_not_of(" \t");
  if (b == std::string_view::npos) return false;
  std::size_t e = line.find_first_of(" \t", b);
  if (e == std::string_view::npos) e = line.size();
  *tok = std::string(line.substr(b, e - b));
  const std::size_t r = line.find_first_not_of(" \t", e);
  *rest = r == std::string_view::npos ? std::string() : std::string(line.substr(r));
  return true;
}

// Splits on blanks and tabs alone, so an expression must be written without spaces; quotes do not
// hold words together.
std::vector<std::string> Tokens(std::string_view s) {
  std::vector<std::string> out;
  std::string t, r(s);
  while (Token(r, &t, &r)) out.push_back(t);
  return out;
}

// Changes ASCII letters only, so the single-byte katakana key passes through intact.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// Independent of the locale, with a point as decimal sign. A number too long for the buffer gives
// an empty string, which the text statement then does not draw.
std::string Fixed(double v, int digits) {
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

// Runs one part in two stages: Header evaluates the default parameters, then Body walks the lines
// and hands drawing statements to Statement. Variables, pen, colour and text format are members,
// so they carry over from line to line and into and out of a called file.
class PrmRunner {
 public:
  PrmRunner(PvDoc& doc, std::filesystem::path folder) : doc_(doc), folder_(std::move(folder)) {}

  bool Run(const std::string& text) {
    lines_ = SplitLines(text);
    std::size_t i = 0;
    if (!Header(&i)) return false;
    doc_.colors = PvDefaultPalette();
    doc_.ReplaceBackgroundColours(256);
    doc_.scale = 1.0;
    // Taken between header and body: the corners are (A, C) and (B, D), and assignments made later
    // in the body do not move them.
    doc_.extent = {{Var("A"), Var("C")}, {Var("B"), Var("D")}};
    Body(lines_, i, 0);
    return true;
  }

 private:
  // Evaluates on a copy, so looking up a name leaves the running program's evaluator untouched.
  double Var(const char* name) {
    ExprEvaluator probe = expr_;
    return probe.ExprEvaluate(name);
  }
  double Eval(const std::string& t) { return expr_.ExprEvaluate(t.c_str()); }
  // The evaluator takes values as text, so the number is written out as an assignment with 6
  // significant digits: 1234.5678 is stored as 1234.57.
  void SetVariable(const std::string& name, double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    Eval(name + "=" + std::string(buf, r.ptr));
  }
  // Up to count expressions of the text, evaluated; how many there were.
  int Numbers(int count, const std::string& text, double* out) {
    // Entries of out past the returned number are not written, so callers compare it with what
    // they need before using them.
    const auto t = Tokens(text);
    int n = 0;
    for (; n < count && n < static_cast<int>(t.size()); ++n) out[n] = Eval(t[n]);
    return n;
  }

  // Evaluates the first word of each parameter line, such as A=100, up to the %% line and leaves
  // *i on the line after it. Without %%, or with an IF or GOTO before it, the text is refused. The
  // first comment line supplies info1.
  bool Header(std::size_t* i) {
    int s = 0;
    bool comment = false;
    for (; *i < lines_.size(); ++*i) {
      std::string t, rest;
      if (!Token(lines_[*i], &t, &rest)) continue;
      if (t == "%%") {
        ++*i;
        return true;
      }
      if (t[0] == '.' && t.rfind("..", 0) != 0) continue;
      if (t[0] == '!') {
        if (!comment) doc_.info1 = t.substr(1);
        comment = true;
        continue;
      }
      if (t[0] == '?') continue;
      if (t == "if" || t == "IF" || t == "goto" || t == "GOTO") return false;
      if (s < 1) Eval(t);
      else if (t == "}") --s;
    }
    return false;
  }

  PvHead Head(std::uint8_t style) const { return {-1, style, static_cast<std::uint8_t>(color_)}; }

  void PenLine() {
    if (!GeoPointsEqual(&pen_.p1, &pen_.p2))
      doc_.lines.push_back({Head(static_cast<std::uint8_t>(lineType_)), pen_});
    pen_.p1 = pen_.p2;
  }

  // Carries out one statement; key must already be in upper case, since the names are compared
  // exactly. False means the key is unknown. A known statement with too few operands returns true
  // and changes nothing.
  bool Statement(const std::string& key, const std::string& rest) {
    static const char* const kLineTypes[8] = {"___", "...", "---", "_", "_._", "__.__", "_.._", "__..__"};
    static const char* const kColours[15] = {"RED",  "WHITE", "GREEN",   "PINK",  "YELLOW",
                                             "BLUE", "LBLUE", "GRAY",    "DYELLOW", "DGREEN",
                                             "DGRAY", "DRED", "DPINK",   "DBLUE", "DLBLUE"};
    // Maps pen numbers and colour names, which share one order, to palette entries: COLOR 1 and
    // RED both give entry 4.
    static constexpr int kPen[15] = {4, 3, 2, 5, 1, 6, 7, 0, 8, 9, 10, 11, 12, 13, 14};
    double v[8];
    if (key == "/") {
      if (Numbers(4, rest, v) < 4) return true;
      pen_ = {{v[0], v[1]}, {v[2], v[3]}};
      PenLine();
    } else if (key == "\\") {
      if (Numbers(2, rest, v) < 2) return true;
      pen_.p2 = {v[0], v[1]};
      PenLine();
    } else if (key == "+") {
      if (Numbers(2, rest, v) < 2) return true;
      // Relative to the last end point: from (10,5), + -10 0 draws to (0,5).
      pen_.p2 = {pen_.p2.x + v[0], pen_.p2.y + v[1]};
      PenLine();
    } else if (key == "\xDB") {  // half-width katakana "ro": a rectangle
      if (Numbers(4, rest, v) < 4) return true;
      // Two opposite corners are given; the fifth point repeats the first, so four steps close the
      // outline.
      const tagBPOINT c[5] = {{v[0], v[1]}, {v[2], v[1]}, {v[2], v[3]}, {v[0], v[3]}, {v[0], v[1]}};
      for (int k = 0; k < 4; ++k)
        if (!GeoPointsEqual(&c[k], &c[k + 1]))
          doc_.lines.push_back({Head(static_cast<std::uint8_t>(lineType_)), {c[k], c[k + 1]}});
    } else if (key == "@" || key == "@.") {
      const int n = Numbers(5, rest, v);
      if (n < 3) return true;
      PvCirc c{Head(static_cast<std::uint8_t>(lineType_)), {v[0], v[1], v[2], 0, 360}};
      // Start and sweep count only as a pair; with three or four operands the circle is full.
      if (n >= 5) {
        c.arc.start = GeoNormalizeAngle(v[3]);
        c.arc.sweep = v[4];
      }
      doc_.circs.push_back(c);
    } else if (key == "E") {
      const int n = Numbers(7, rest, v);
      // The first radius is the divisor of the axis ratio below, so zero is refused. Radii 20 and
      // 10 give a ratio of 0.5.
      if (n < 4 || v[2] == 0) return true;
      PvArcEnd a;
      a.head = Head(static_cast<std::uint8_t>(lineType_));
      a.cx = v[0];
      a.cy = v[1];
      a.r = v[2];
      a.start = 0;
      a.end = 360;
      if (n >= 6) {
        a.start = GeoNormalizeAngle(v[4]);
        a.end = v[5] == 360 ? 360 : a.start + v[5];
      }
      doc_.AddEllipsePolyline(a, v[3] / v[2], n >= 7 ? v[6] : 0);
    } else if (key == "FMT") {
      if (Numbers(5, rest, v) < 5) return true;
      const double h = v[2], sp = v[3];
      // Written as a negated range so that NaN is refused as well. Negative spacing may not exceed
      // the height. A refused FMT leaves the earlier format in force.
      if (!(h > 0 && h < 1000 && sp > -100 && sp < 1000) || (sp < 0 && -sp > h)) return true;
      textPos_ = {v[0], v[1]};
      fmt_.height = h;
      fmt_.spacing = sp;
      textAngle_ = GeoNormalizeAngle(v[4]);
      haveFmt_ = true;
      hAlign_ = kPvCentre;
      vAlign_ = kPvMiddle;
      const auto t = Tokens(rest);
      if (t.size() >= 6) {
        // The first letter sets the horizontal and the second the vertical alignment: LD is left
        // and bottom, R alone is right and middle.
        const std::string a = Upper(t[5]);
        hAlign_ = a[0] == 'L' ? kPvLeft : a[0] == 'R' ? kPvRight : kPvCentre;
        const char second = a.size() > 1 ? a[1] : 0;
        vAlign_ = second == 'D' ? kPvBottom : second == 'U' ? kPvTop : kPvMiddle;
      }
    } else if (key == "SET") {
      // Run for the assignments inside the expressions; the results are dropped.
      for (const auto& t : Tokens(rest)) Eval(t);
    } else if (key == "COLOR") {
      if (Numbers(1, rest, v) < 1) return true;
      // Pens 1-15 (a fraction cut off); anything else, NaN too, changes nothing.
      if (v[0] >= 1 && v[0] < 16) color_ = kPen[static_cast<int>(v[0]) - 1];
    } else if (key == "COLOR#") {
      if (Numbers(1, rest, v) < 1) return true;
      // Takes the palette entry directly, 0 to 215, without the pen table. The range test comes
      // before the cast, so NaN changes nothing.
      if (v[0] >= 0 && v[0] < 216) color_ = static_cast<int>(v[0]);
    } else if (key == "LTYPE#") {
      if (Numbers(1, rest, v) < 1) return true;
      if (v[0] >= 0 && v[0] < 15) lineType_ = static_cast<int>(v[0]);
    } else if (key == "<CROSS_L1>" || key == "<CROSS_L2>") {
      if (Numbers(4, rest, v) < 4) return true;
      (key == "<CROSS_L1>" ? cross1_ : cross2_) = {{v[0], v[1]}, {v[2], v[3]}};
    } else if (key == "<CROSS_LL>") {
      const auto t = Tokens(rest);
      if (t.size() < 3) return true;
      tagBPOINT p{};
      // The first name receives 1 or 0 as the answer. Without a crossing the two coordinate
      // variables keep their former values, so a program has to test the first.
      if (GeoIntersectLines(&cross1_, &cross2_, &p) != GEO_CROSS_NONE) {
        SetVariable(t[1], p.x);
        SetVariable(t[2], p.y);
        SetVariable(t[0], 1);
      } else {
        SetVariable(t[0], 0);
      }
    } else if (key == "<SCALE>") {
      const auto t = Tokens(rest);
      if (!t.empty()) SetVariable(t[0], 1);
    } else if (key == "<LEN_TEXT>") {
      const auto t = Tokens(rest);
      if (t.size() >= 2 && haveFmt_) SetVariable(t[1], t[0][0] == '$' ? fmt_.height + fmt_.spacing : 0);
    } else if (key == "-" || key == "|" || key == "'") {
      if (!haveFmt_) return true;
      std::string text;
      if (key == "'") {
        const auto t = Tokens(rest);
        if (t.empty()) return true;
        int digits = 4;
        if (t.size() >= 2) {
          const double d = Eval(t[1]);
          // Decimals outside 0 to 9, NaN included, fall back to 4.
          digits = (d >= 0 && d <= 9) ? static_cast<int>(d) : 4;
        }
        text = Fixed(Eval(t[0]), digits);
      } else {
        // Takes what lies between the first and the last quote, so quotes inside survive. Without
        // quotes the whole remainder is the text; with a single one nothing is drawn.
        const auto q1 = rest.find('"'), q2 = rest.rfind('"');
        if (q1 == std::string::npos) text = rest;
        else if (q2 > q1) text = rest.substr(q1 + 1, q2 - q1 - 1);
      }
      if (text.empty()) return true;
      PvTextFmt f = fmt_;
      f.width = f.height;
      f.direction = key == "|" ? 3 : 0;
      const int index = doc_.FindOrAddTextFormat(f);
      // The record keeps the format number in one byte, so a text whose number would not fit is
      // dropped rather than given another format.
      if (index > 255) return true;
      PvText t;
      t.head = {-1, static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(color_)};
      t.pos = textPos_;
      t.angle = textAngle_;
      t.text = std::move(text);
      t.hAlign = hAlign_;
      t.vAlign = vAlign_;
      t.lineSpacing = -1;
      doc_.texts.push_back(std::move(t));
    } else {
      for (int k = 0; k < 8; ++k)
        if (key == kLineTypes[k]) {
          // A lone underscore sets the line type only when nothing follows it.
          if (k == 3 && !rest.empty()) return false;
          lineType_ = k;
          return true;
        }
      for (int k = 0; k < 15; ++k)
        if (key == kColours[k]) {
          color_ = kPen[k];
          return true;
        }
      return false;
    }
    return true;
  }

  // Operands and operator must be separate words, as in A > 5. A missing word or an unknown
  // operator counts as false, so the block is skipped.
  bool If(const std::string& rest) {
    const auto t = Tokens(rest);
    if (t.size() < 3) return false;
    const double a = Eval(t[0]), b = Eval(t[2]);
    const std::string& op = t[1];
    // A single = compares whole parts, so 2.1 = 2.9 holds, while == allows a difference below
    // 0.001.
    if (op == "=") return std::trunc(a) == std::trunc(b);
    if (op == "==") return std::fabs(a - b) < 0.001;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == ">") return a > b;
    if (op == "<=") return a <= b;
    if (op == ">=") return a >= b;
    return false;
  }

  // next is the line after the label, where a jump continues. Only labels beyond the furthest one
  // recorded are added, so running over a label again changes nothing, and emplace keeps the first
  // of two equal names. Names over 10 characters are not recorded.
  void AddLabel(int level, const std::string& name, std::size_t next) {
    if (name.size() > 10) return;
    auto& labels = labels_[level];
    if (next <= lastLabel_[level] && lastLabel_[level] != 0) return;
    labels.emplace(name, next);
    lastLabel_[level] = next;
  }

  // Runs lines from i; level 0 the file, 1 a called file.
  void Body(const std::vector<std::string>& lines, std::size_t i, int level) {
    // Each call starts with empty labels for its level, so a called file cannot jump to labels of
    // an earlier one, and the caller's stay as they were.
    labels_[level].clear();
    lastLabel_[level] = 0;
    // Depth of blocks being skipped; 0 means that lines are run.
    int s = 0;
    while (i < lines.size()) {
      if (--budget_ < 0) return;
      std::string tok, rest;
      const std::string& line = lines[i++];
      if (!Token(line, &tok, &rest) || tok[0] == '!') continue;
      // Comes before the skip test, so labels inside a skipped block are recorded too. Words
      // starting with two dots are line types, not labels.
      if (tok[0] == '.' && tok.size() > 1 && tok[1] != '.') {
        AddLabel(level, tok.substr(1), i);
        continue;
      }
      const std::string key = Upper(tok);
      if (key == "IF") {
        // Inside a skipped block the condition is not evaluated, but the depth must grow so that
        // the inner brace does not end the outer skip: two nested blocks go 1, 2, 1, 0.
        if (s != 0) ++s;
        else s = If(rest) ? 0 : 1;
        continue;
      }
      if (key == "GOTO") {
        if (s != 0) continue;
        std::string name, r2;
        if (!Token(rest, &name, &r2)) return;
        // Labels already passed are in the map. Any other is searched for ahead, recording the
        // labels met on the way; END or the end of the lines stops the run.
        const auto it = labels_[level].find(name);
        if (it != labels_[level].end()) {
          i = it->second;
          continue;
        }
        bool found = false;
        while (i < lines.size() && !found) {
          if (--budget_ < 0) return;
          std::string t2, r3;
          if (!Token(lines[i++], &t2, &r3)) continue;
          if (t2[0] == '.' && t2.size() > 1 && t2[1] != '.') {
            AddLabel(level, t2.substr(1), i);
            found = t2.substr(1) == name;
          } else if (Upper(t2) == "END") {
            return;
          }
        }
        if (!found) return;
        continue;
      }
      if (key == "REPEAT") {
        std::string nTok, r2;
        // A count that is no number (NaN) repeats nothing.
        const double count = (s == 0 && Token(rest, &nTok, &r2)) ? Eval(nTok) : 0;
        // Clamped first, because casting a double outside the range of int is undefined. Fractions
        // are cut, so 2.9 repeats twice.
        const int n = std::isnan(count) ? 0 : static_cast<int>(std::clamp(count, -1e9, 1e9));
        if (s != 0 || n <= 0) {
          ++s;
          continue;
        }
        // Each pass starts again from the first line of the body and ends at the first closing
        // brace. The lines go straight to Statement, which knows no IF, GOTO, CALL or REPEAT.
        const std::size_t start = i;
        std::size_t j = start;
        for (int pass = 0; pass < n; ++pass) {
          j = start;
          bool closed = false;
          while (j < lines.size()) {
            if (--budget_ < 0) return;
            std::string t2, r3;
            if (!Token(lines[j++], &t2, &r3)) continue;
            const std::string k2 = Upper(t2);
            if (k2 == "}") {
              closed = true;
              break;
            }
            if (k2 == "END") return;
            if (t2[0] == '!' || t2[0] == '.') continue;
            Statement(k2, r3);
          }
          // Without a closing brace the body has run to the end of the lines once and is not
          // repeated.
          if (!closed) break;
        }
        i = j;
        continue;
      }
      if (s > 0) {
        if (key == "}") --s;
        continue;
      }
      // Closes an IF whose block was run, which needs no action.
      if (key == "}") continue;
      if (key == "END") return;
      if (key == "CALL") {
        // A called file cannot call another; this bounds the recursion and matches the two label
        // tables.
        if (level != 0) continue;
        std::string name, r2;
        if (!Token(rest, &name, &r2)) continue;
        std::string text;
        if (!PvReadFile(folder_ / name, &text)) continue;
        // Holds the lines for as long as the inner Body refers to them. END in the called file
        // returns here, and the caller goes on with its next line.
        const auto called = SplitLines(text);
        Body(called, 0, 1);
        continue;
      }
      Statement(key, rest);
    }
  }

  PvDoc& doc_;
  std::filesystem::path folder_;
  std::vector<std::string> lines_;
  ExprEvaluator expr_;
  long budget_ = kStatementBudget;
  // Entry 3 is the pen named WHITE.
  int color_ = 3, lineType_ = 0;
  tagBLINE pen_{}, cross1_{}, cross2_{};
  // Set by the first accepted FMT; until then the text statements draw nothing.
  bool haveFmt_ = false;
  PvTextFmt fmt_{};
  tagBPOINT textPos_{};
  double textAngle_ = 0;
  std::uint8_t hAlign_ = kPvCentre, vAlign_ = kPvMiddle;
  std::map<std::string, std::size_t> labels_[2];
  // Zero means no label yet, which is unambiguous because a recorded position is at least 1.
  std::size_t lastLabel_[2] = {0, 0};
};

}  // namespace

// folder is where CALL looks for its files. False means that the header was refused; an error in
// the body does not show in the result.
bool ReadPrmPreviewText(PvDoc& doc, const std::string& text, const std::filesystem::path& folder) {
  PrmRunner r(doc, folder);
  return r.Run(text);
}

bool ReadPrmPreview(PvDoc& doc, const std::filesystem::path& path) {
  std::string text;
  if (!PvReadFile(path, &text)) return false;
  return ReadPrmPreviewText(doc, text, path.parent_path());
}

}  // namespace lm
