// Figure texts (".pt", parts and figure memories) in the preview: the
// records that draw, read line by line; groups, parts, hatching, markers
// and everything else passed over.
#include <algorithm>
#include <cctype>
#include <optional>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "browser/preview/pv_marks.h"
#include "browser/preview/pv_plain_file.h"
#include "browser/preview/pv_readers.h"
#include "common/geometry/expr.h"
#include "common/geometry/num.h"

namespace lm {

namespace {

// Whitespace-separated fields scanned like the C library's scanf: each
// conversion takes the next field; the count of conversions that worked.
class Scan {
 public:
  // The view is not copied, so the scanned string must outlive the Scan; callers keep it in a
  // local or a parameter.
  explicit Scan(std::string_view s) : s_(s) {}
  // The field is used up even when it fails to convert. Only its leading number counts, so "12mm"
  // gives 12 and the next conversion starts after the blank. The plus sign is stepped over because
  // from_chars does not accept one.
  bool D(double* v) {
    const std::string_view f = Next();
    if (f.empty()) return false;
    const char* b = f.data();
    if (*b == '+') ++b;
    auto r = std::from_chars(b, f.data() + f.size(), *v);
    if (r.ec != std::errc() || !std::isfinite(*v)) return false;
    ++n_;
    return true;
  }
  // Unlike D, a field that is no integer is put back, so the next conversion sees it again. A
  // field such as "2.5" does convert: it gives 2 and the ".5" is dropped with the rest of the
  // field.
  bool I(int* v) {
    const std::size_t keep = pos_;
    const std::string_view f = Next();
    if (f.empty()) return false;
    const char* b = f.data();
    if (*b == '+') ++b;
    long x;
    auto r = std::from_chars(b, f.data() + f.size(), x);
    if (r.ec != std::errc()) {
      pos_ = keep;
      return false;
    }
    *v = static_cast<int>(std::max(-2147483647L, std::min(2147483647L, x)));
    ++n_;
    return true;
  }
  // Hexadecimal digits without a "0x" prefix, which from_chars does not recognise.
  bool X(unsigned long* v) {
    const std::string_view f = Next();
    if (f.empty()) return false;
    auto r = std::from_chars(f.data(), f.data() + f.size(), *v, 16);
    if (r.ec != std::errc()) return false;
    ++n_;
    return true;
  }
  // Takes one character, not a field: "LB" and "L B" both serve two calls in a row.
  bool C(char* c) {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    if (pos_ >= s_.size()) return false;
    *c = s_[pos_++];
    ++n_;
    return true;
  }
  int n() const { return n_; }

 private:
  std::string_view Next() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    const std::size_t b = pos_;
    while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t') ++pos_;
    return s_.substr(b, pos_ - b);
  }
  std::string_view s_;
  std::size_t pos_ = 0;
  // Conversions that worked so far; Text uses it to tell whether a late field is really there.
  int n_ = 0;
};

// One pass over the whole text. Run reads the optional block of named values, then hands each line
// to Record, which pulls any sub-lines it owns from the same position, so a record must read its
// own lines before it returns.
class PtReader {
 public:
  PtReader(PvDoc& doc, std::string text) : doc_(doc), text_(std::move(text)) {}

  void Run() {
    // A block that is opened but not closed gives up before anything is written to the document.
    if (!NamedPoints()) return;
    doc_.extent = {{Var("A"), Var("C")}, {Var("B"), Var("D")}};
    doc_.colors = PvDefaultPalette();
    doc_.showGroup[0] = 1;
    doc_.showLayer[0] = 1;
    std::string line;
    bool go = true;
    // A line put back by Record goes first, even at the end of the text, where ReadLine alone
    // would end the loop and lose it.
    while (go && (pending_.has_value() || ReadLine(&line))) {
      if (pending_) {
        line = std::move(*pending_);
        pending_.reset();
      }
      std::string key, rest;
      if (!Token(line, &key, &rest)) continue;
      go = Record(key, rest);
    }
    doc_.ReplaceBackgroundColours(256);
    // The extent is widened to take in the origin: with A = 10 and B = 50 it runs from 0 to 50 in
    // x.
    tagBLINE& e = doc_.extent;
    e.p1.x = std::min(e.p1.x, 0.0);
    e.p1.y = std::min(e.p1.y, 0.0);
    e.p2.x = std::max(e.p2.x, 0.0);
    e.p2.y = std::max(e.p2.y, 0.0);
  }

 private:
  // Ends a line at a line feed, with or without a carriage return before it. What is kept is cut
  // at 1030 characters, but the position moves past the whole line, so the tail of a long line is
  // not taken for a record.
  bool ReadLine(std::string* out) {
    if (pos_ >= text_.size()) return false;
    std::size_t e = text_.find('\n', pos_);
    if (e == std::string::npos) e = text_.size();
    std::size_t n = e - pos_;
    if (n > 0 && text_[pos_ + n - 1] == '\r') --n;
    out->assign(text_, pos_, std::min<std::size_t>(n, 1030));
    pos_ = e < text_.size() ? e + 1 : e;
    return true;
  }
  // A sub-line: the first character (a tab) passed over.
  bool SubLine(std::string* out) {
    if (!ReadLine(out)) return false;
    if (!out->empty()) out->erase(0, 1);
    return true;
  }
  // False for a blank line, so on success the key has at least one character and key[0] may be
  // read. Leading blanks are ignored, so a sub-line nobody claimed also arrives here, with its
  // first field as the key.
  static bool Token(const std::string& line, std::string* key, std::string* rest) {
    std::size_t b = line.find_first_not_of(" \t");
    if (b == std::string::npos) return false;
    std::size_t e = line.find_first_of(" \t", b);
    if (e == std::string::npos) e = line.size();
    *key = line.substr(b, e - b);
    const std::size_t r = line.find_first_not_of(" \t", e);
    *rest = r == std::string::npos ? std::string() : line.substr(r);
    return true;
  }
  double Var(const char* name) {
    // Works on a copy, so the lookup is not run on expr_ itself.
    ExprEvaluator probe = expr_;
    return probe.ExprEvaluate(name);
  }
  // Looks at the first line that is not blank. Unless its key is "{", the position goes back to
  // the start and the line is read again as a record. False means that the text or the limit of
  // 100000 lines ran out before a closing brace.
  bool NamedPoints() {
    std::string line, key, rest;
    const std::size_t start = pos_;
    while (ReadLine(&line))
      if (Token(line, &key, &rest)) break;
    if (key != "{") {
      pos_ = start;
      return true;
    }
    for (int budget = 0; budget < 100000; ++budget) {
      if (!ReadLine(&line)) return false;
      if (!Token(line, &key, &rest)) continue;
      if (key[0] == '}') return true;
      // Only the first field of the line is evaluated, so an expression ends at its first blank.
      expr_.ExprEvaluate(key.c_str());
    }
    return false;
  }

  // Out-of-range values become 0 instead of wrapping in the byte: colour 257 would otherwise turn
  // into 1.
  PvHead Head(int lineType, int color) const {
    PvHead h;
    h.layer = -1;
    h.style = static_cast<std::uint8_t>(lineType >= 0 && lineType <= 14 ? lineType : 0);
    h.color = static_cast<std::uint8_t>(color >= 0 && color <= 255 ? color : 0);
    return h;
  }

  bool Points(int count, std::vector<tagBPOINT>* pts) {
    // The list has its full length from the start. When the text ends early, or a line does not
    // convert, the points concerned stay at 0, 0.
    pts->assign(static_cast<std::size_t>(count), tagBPOINT{0, 0});
    for (auto& p : *pts) {
      std::string l;
      if (!SubLine(&l)) break;
      Scan s(l);
      s.D(&p.x);
      s.D(&p.y);
    }
    return true;
  }

  // When a number was defined twice, the earlier format wins. Only formats already read are found,
  // so a format must stand before the texts that use it.
  int FormatByNumber(int number) const {
    for (std::size_t i = 0; i < doc_.textFmts.size(); ++i)
      if (doc_.textFmts[i].number == number) return static_cast<int>(i);
    return -1;
  }

  // True means carry on, also after an unknown or malformed record, which is simply dropped. False
  // ends the reading of the whole text, because sub-lines ran out or a leader count cannot be met;
  // what was added before stays.
  bool Record(const std::string& key, const std::string& rest) {
    Scan s(rest);
    if (key == "/") {
      double x1, y1, x2, y2;
      int lt = 0, c = 3;
      if (!(s.D(&x1) && s.D(&y1) && s.D(&x2) && s.D(&y2))) return true;
      // Line type and colour count only as a pair: if either is missing, both fall back to 0 and
      // 3.
      if (!(s.I(&lt) && s.I(&c))) {
        lt = 0;
        c = 3;
      }
      const tagBPOINT a{x1, y1}, b{x2, y2};
      if (!GeoPointsEqual(&a, &b)) doc_.lines.push_back({Head(lt, c), {a, b}});
    } else if (key == "N" || key == "S") {
      int skip, count = 0, lt = 0, c = 0;
      if (key == "S") s.I(&skip), s.I(&skip), s.I(&skip);
      s.I(&count);
      s.I(&lt);
      s.I(&c);
      if (count <= 0) return true;
      // A sub-line takes at least one byte, so the bytes left, plus one, bound the number of
      // points. With 10 bytes left, a count of a million becomes 11 and no huge list is allocated.
      if (static_cast<std::size_t>(count) > text_.size() - pos_ + 1) count = static_cast<int>(text_.size() - pos_ + 1);
      PvPoly p;
      p.head = Head(lt, c);
      Points(count, &p.points);
      doc_.polys.push_back(std::move(p));
    } else if (key == "@") {
      double cx, cy, r, st, sw;
      int lt = 0, c = 3;
      if (!(s.D(&cx) && s.D(&cy) && s.D(&r) && s.D(&st) && s.D(&sw))) return true;
      if (!(s.I(&lt) && s.I(&c))) {
        lt = 0;
        c = 3;
      }
      if (r < 0.001) return true;
      doc_.circs.push_back({Head(lt, c), {cx, cy, r, st, sw}});
    } else if (key == "E") {
      double cx, cy, r, r2, st, sw, tilt;
      int lt, c;
      if (!(s.D(&cx) && s.D(&cy) && s.D(&r) && s.D(&r2) && s.D(&st) && s.D(&sw) && s.D(&tilt) &&
            s.I(&lt) && s.I(&c)))
        return true;
      PvArcEnd a;
      a.head = Head(lt, c);
      a.cx = cx;
      a.cy = cy;
      a.r = r;
      a.start = st;
      // The record holds a sweep, while PvArcEnd wants the end angle: start 30 and sweep 60 give
      // end 90.
      a.end = sw == 360 ? 360 : st + sw;
      if (r > 0) doc_.AddEllipsePolyline(a, r2 / r, tilt);
    } else if (key == "T" || key == "K" || key == "F") {
      return Text(key == "F", s);
    } else if (key == "format") {
      PvTextFmt f;
      char dir = 0;
      int unused;
      if (!(s.I(&f.number) && s.D(&f.height) && s.D(&f.spacing) && s.C(&dir))) return true;
      if (!s.D(&f.width)) f.width = f.height;
      s.I(&unused);
      f.direction = dir == 'D' ? 3 : 0;
      // Texts refer to a format by an index held in one byte, hence the limit of 256.
      if (doc_.textFmts.size() < 256) doc_.textFmts.push_back(f);
    } else if (key == "<L" || key == "<A") {
      PvDim d;
      int kind = 0, lt = 0, c = 0;
      // "<A" records have no kind field; kind stays 0, so DimLines expects the extension lines,
      // both terminators and the text head.
      if (key == "<L") s.I(&kind);
      s.I(&lt);
      s.I(&c);
      std::string l;
      if (!SubLine(&l)) return false;
      Scan g(l);
      if (key == "<L") {
        g.D(&d.line.p1.x), g.D(&d.line.p1.y), g.D(&d.line.p2.x), g.D(&d.line.p2.y);
      } else {
        g.D(&d.arc.cx), g.D(&d.arc.cy), g.D(&d.arc.r), g.D(&d.arc.start), g.D(&d.arc.sweep);
      }
      if (!DimLines(&d, kind)) return false;
      d.layer = 0;
      d.lineType = Head(lt, c).style;
      d.color = Head(lt, c).color;
      if (key == "<L") {
        PvDimTerminators(&d);
        AddDim(doc_, d);
      } else {
        PvAngDimTerminators(&d);
        AddAngDim(doc_, d);
      }
    } else if (key == "<T" || key == "<B") {
      int count = 0, lt = 0, c = 0;
      s.I(&count);
      s.I(&lt);
      s.I(&c);
      if (count <= 0) return true;
      // Here an impossible count ends the reading, whereas "N" and "S" shorten it.
      if (static_cast<std::size_t>(count) > text_.size() - pos_ + 1) return false;
      PvLeader l;
      if (!LeaderLines(&l, count)) return false;
      l.layer = 0;
      l.lineType = Head(lt, c).style;
      l.color = Head(lt, c).color;
      if (key == "<B") {
        std::string line;
        // The centre stands after the sub-lines that LeaderLines takes, so it can only be read
        // now. The radius reaches to the last vertex, which puts the end of the leader on the
        // circle.
        if (!SubLine(&line)) return false;
        Scan g(line);
        tagBPOINT centre{0, 0};
        g.D(&centre.x);
        g.D(&centre.y);
        const double r = l.vertices.empty() ? 0 : GeoDistance(&centre, &l.vertices.back());
        l.balloon = {centre.x, centre.y, r, 0, 360};
        PvLeaderTerminator(&l);
        AddBalloon(doc_, l);
      } else {
        PvLeaderTerminator(&l);
        AddLeader(doc_, l);
      }
    } else if (key == "ext_color") {
      int count = 0;
      s.I(&count);
      for (int i = 0; i < count; ++i) {
        std::string l;
        if (!SubLine(&l)) break;
        Scan g(l);
        int n;
        unsigned long v;
        // A bad entry is skipped, yet its line still counts towards the total. The index test
        // keeps the write inside the 256 colours.
        if (g.I(&n) && g.X(&v) && n >= 0 && n <= 255) doc_.colors[n] = static_cast<ColorRef>(v & 0xFFFFFF);
      }
    } else if (key == "scale") {
      const double f = NumParseFactor(rest.c_str());
      if (std::isfinite(f) && f != 0) doc_.scale = f;
    } else if (key == "version:" || key == "comment:") {
      std::string l;
      if (!ReadLine(&l)) return true;
      // The value must be on a line that starts with a tab. Any other line belongs to the next
      // record and is handed back to Run through pending_.
      if (l.empty() || l[0] != '\t') {
        pending_ = l;
        return true;
      }
      (key == "version:" ? doc_.version : doc_.info1) = l.substr(1);
    }
    return true;
  }

  bool Text(bool fRecord, Scan& s) {
    double x, y, angle, spacing = -1;
    int fmt, color, unused;
    char h, v;
    if (!(s.D(&x) && s.D(&y) && s.D(&angle) && s.I(&fmt) && s.C(&h) && s.C(&v) && s.I(&color)))
      return true;
    s.I(&unused);
    s.I(&unused);
    if (!fRecord) s.I(&unused);
    // For "T" and "K" seven required values and three unused integers come first, so a true
    // spacing is the eleventh conversion. A count of 10 or less means one of the integers was
    // missing and the number read was not the spacing. "F" has one integer fewer and is not
    // checked. -1 stands for no spacing given.
    if (!s.D(&spacing) || (!fRecord && s.n() <= 10)) spacing = -1;
    std::string text;
    if (fRecord) {
      std::string skip;
      if (!ReadLine(&skip) || !SubLine(&text)) return false;
    } else {
      std::string l;
      if (!ReadLine(&l)) return false;
      // A tab marks a text of one line. Otherwise lines are gathered up to "[EOT]" or the end of
      // the text: "AB", "CD", "[EOT]" give "AB", a line break and "CD".
      if (!l.empty() && l[0] == '\t') {
        text = l.substr(1);
        if (text.empty()) return true;
      } else {
        bool first = true;
        for (;;) {
          if (l == "[EOT]") break;
          if (!first) text += "\r\n";
          text += l;
          first = false;
          if (!ReadLine(&l)) break;
        }
      }
    }
    // "F" carries the index itself, the others a format number. The check comes after the text was
    // read, so that the lines of a dropped text are not taken for records.
    int index = fRecord ? fmt : FormatByNumber(fmt);
    if (index < 0 || index > 255) return true;
    PvText t;
    t.head.layer = -1;
    t.head.style = static_cast<std::uint8_t>(index);
    t.head.color = static_cast<std::uint8_t>(color >= 0 && color <= 255 ? color : 0);
    t.pos = {x, y};
    t.angle = angle;
    t.text = std::move(text);
    PvTextSetAlign(&t.hAlign, &t.vAlign, h, v);
    t.lineSpacing = spacing;
    doc_.texts.push_back(std::move(t));
    return true;
  }

  // The kind decides which sub-lines exist, and a wrong number shifts everything after them. Kinds
  // 0 and 1 have two extension lines, kind 4 a single terminator, stored in slot 1, and kind 5
  // ends before the text head. Kind 0 thus takes five sub-lines before the text lines, kind 4 two.
  bool DimLines(PvDim* d, int kind) {
    std::string l;
    if (kind == 0 || kind == 1) {
      for (int e = 0; e < 2; ++e) {
        if (!SubLine(&l)) return false;
        Scan g(l);
        int shown = 0;
        g.I(&shown);
        g.D(&d->ends[e].x), g.D(&d->ends[e].y);
        g.D(&d->extLines[e].p1.x), g.D(&d->extLines[e].p1.y);
        g.D(&d->extLines[e].p2.x), g.D(&d->extLines[e].p2.y);
        d->extShown[e] = shown != 0;
      }
    }
    for (int e = (kind == 4 ? 1 : 0); e < 2; ++e) {
      if (!SubLine(&l)) return false;
      Scan g(l);
      int code = 0, tk = 0;
      g.I(&code);
      g.I(&tk);
      g.D(&d->termPos[e].x), g.D(&d->termPos[e].y), g.D(&d->termSize[e]);
      // A terminator line with fewer than two values leaves that end without a terminator.
      if (g.n() > 1) {
        d->termEnabled[e] = 1;
        d->termCode[e] = static_cast<std::uint8_t>(std::clamp(code, 0, 2));
        d->termKind[e] = static_cast<std::uint8_t>(std::clamp(tk, 0, 255));
      }
    }
    if (kind == 5) return true;
    if (!SubLine(&l)) return false;
    Scan g(l);
    int textKind = 0, n = 0, fmt = 0;
    char h = 'L', v = 'B';
    g.I(&textKind), g.I(&n), g.D(&d->text.pos.x), g.D(&d->text.pos.y), g.D(&d->text.angle);
    g.I(&fmt), g.C(&h), g.C(&v);
    if (textKind == 0) return true;
    std::string first, value;
    for (int i = 0; i < n && i < 1000; ++i) {
      if (!SubLine(&l)) return false;
      // The value is the first later line that also occurs within line one. For "120 mm" followed
      // by "120", kind 2 shows "120" and the other kinds "120 mm".
      if (i == 0) first = l;
      else if (value.empty() && !l.empty() && first.find(l) != std::string::npos) value = l;
    }
    d->textKind = static_cast<std::uint8_t>(textKind);
    d->text.format = static_cast<std::uint8_t>(std::clamp(fmt, 0, 255));
    PvTextSetAlign(&d->text.hAlign, &d->text.vAlign, h, v);
    // The first line is the whole text; kind 2 shows the value alone.
    d->text.text = (textKind == 2 && !value.empty()) ? value : first;
    return true;
  }

  // Takes the vertices, a terminator line, a text head and, only when its flag is not 0, one text
  // line. An empty vertex line still adds a point at 0, 0, so the list has count entries on
  // success.
  bool LeaderLines(PvLeader* l, int count) {
    std::string line;
    for (int i = 0; i < count; ++i) {
      if (!SubLine(&line)) return false;
      tagBPOINT p{0, 0};
      if (!line.empty()) {
        Scan g(line);
        g.D(&p.x);
        g.D(&p.y);
      }
      l->vertices.push_back(p);
    }
    if (!SubLine(&line)) return false;
    {
      Scan g(line);
      int kind = 0;
      g.I(&kind);
      g.D(&l->termSize);
      l->termKind = static_cast<std::uint8_t>(std::clamp(kind, 0, 255));
    }
    if (!SubLine(&line)) return false;
    Scan g(line);
    int flag = 0, fmt = 0;
    char h = 'L', v = 'B';
    g.I(&flag), g.D(&l->text.pos.x), g.D(&l->text.pos.y), g.D(&l->text.angle), g.I(&fmt);
    g.C(&h), g.C(&v);
    if (flag == 0) return true;
    if (!SubLine(&line)) return false;
    l->showText = 1;
    l->text.text = line;
    l->text.format = static_cast<std::uint8_t>(std::clamp(fmt, 0, 255));
    PvTextSetAlign(&l->text.hAlign, &l->text.vAlign, h, v);
    return true;
  }

  PvDoc& doc_;
  std::string text_;
  // Offset of the next unread byte; it stays at or below the size of the text, which the
  // subtractions in Record rely on.
  std::size_t pos_ = 0;
  std::optional<std::string> pending_;
  ExprEvaluator expr_;
};

}  // namespace

void ReadPtPreviewText(PvDoc& doc, std::string text) {
  PtReader r(doc, std::move(text));
  r.Run();
}

void ReadPtPreview(PvDoc& doc, const std::filesystem::path& path) {
  std::string text;
  // A file that cannot be read leaves the document as it was.
  if (!PvReadFile(path, &text)) return;
  ReadPtPreviewText(doc, std::move(text));
}

}  // namespace lm
