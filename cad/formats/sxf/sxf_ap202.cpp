/*
 * Converts drawings between the Content records and the instance graph of an AP202 exchange file.
 * For writing, WriteGraph frames the text that GraphWriter::Run produces: it turns records into
 * numbered instances, keeps the ids it will refer to again, and writes references through Args.
 * For reading, the parser first fills a Store through Add; ReadGraph then lets GraphReader::Run
 * check the references, number the attribute tables and build the assemblies from them, in that
 * order. The reader's Node, Inst, Items and Val are views into the Store's bytes, so the Store
 * must outlive them. Both directions give up by throwing Stop, which the two entry functions turn
 * into an error text.
 */
#include "cad/formats/sxf/sxf_ap202.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "cad/formats/sxf/sxf_codes.h"
#include "cad/formats/sxf/sxf_lib.h"
#include "cad/formats/sxf/sxf_number.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"

namespace tv::sxf202 {

namespace {

using p21::Instance;
using p21::Value;
using sxf::kSxfColourNames;
using sxf::kSxfLineTypeNames;

// Radians per degree. Angles in the records and in the file are degrees, so this is applied only
// around the trigonometric calls.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The Japanese messages below are UTF-8 literals, while error texts and record fields are CP932,
// so a message passes through here before it is joined to a name from the file.
std::string J(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// Point-marker codes 1-7 as marker types.
constexpr const char* kMarkers[7] = {"DOT", "X", "PLUS", "ASTERISK", "RING", "SQUARE", "TRIANGLE"};
// Text base points 1-9 as alignments.
constexpr const char* kAlign[9] = {"bottom left", "bottom centre", "bottom right",
                                   "centre left", "centre centre", "centre right",
                                   "top left",    "top centre",    "top right"};

// Thrown to abandon a whole read or write. It is not derived from std::exception, so only the
// handlers in ReadGraph and WriteGraph that name it will catch it.
struct Stop {
  std::string why;  // CP932
};
// Being noreturn, it lets functions with a result end in a call to it without a return statement.
[[noreturn]] void Fail(const std::string& why) { throw Stop{why}; }

// Changes only the ASCII letters and ignores the locale, so bytes of double-byte characters
// outside a-z stay as they are.
std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// The attributes at the head of the records that have them.
SxfAttrs* AttrsOf(int kind, void* rec) {
  // Markers, texts, fills and placements are absent here because their records hold layer and
  // colour as separate members; they give null, so a caller must know the kind before it uses the
  // result.
  switch (kind) {
    case SXF_LINE:
      return &static_cast<SxfLineRec*>(rec)->a;
    case SXF_POLYLINE:
      return &static_cast<SxfPolylineRec*>(rec)->a;
    case SXF_CIRCLE:
      return &static_cast<SxfCircleRec*>(rec)->a;
    case SXF_ARC:
      return &static_cast<SxfArcRec*>(rec)->a;
    case SXF_ELLIPSE:
      return &static_cast<SxfEllipseRec*>(rec)->a;
    case SXF_ELLIPSE_ARC:
      return &static_cast<SxfEllipseArcRec*>(rec)->a;
    case SXF_SPLINE:
      return &static_cast<SxfSplineRec*>(rec)->a;
    case SXF_LINEAR_DIMENSION:
      return &static_cast<SxfLinearDimRec*>(rec)->a;
    case SXF_RADIUS_DIMENSION:
      return &static_cast<SxfRadiusDimRec*>(rec)->a;
    case SXF_DIAMETER_DIMENSION:
      return &static_cast<SxfDiameterDimRec*>(rec)->a;
    case SXF_ANGULAR_DIMENSION:
      return &static_cast<SxfAngularDimRec*>(rec)->a;
    case SXF_LABEL:
      return &static_cast<SxfLabelRec*>(rec)->a;
    case SXF_BALLOON:
      return &static_cast<SxfBalloonRec*>(rec)->a;
    default:
      return nullptr;
  }
}

double Angle(double dx, double dy) {
  double a = std::atan2(dy, dx) / kDeg;
  // atan2 gives -180 to 180; negative results move up a turn, so straight down becomes 270.
  if (a < 0) a += 360;
  // A tiny negative angle plus 360 can round to exactly 360; this keeps the result below 360.
  if (a >= 360) a -= 360;
  return a;
}

// ====================================================================================
// Writing
// ====================================================================================

// A real into buf (at least 48 bytes): the shortest form, with a point
// always and the exponent as "E"; the end.
char* RealTo(char* buf, double v) {
  // The format has no notation for infinity or NaN, so such a value is written as 0 and does not
  // stop the write.
  if (!std::isfinite(v)) v = 0;
  if (v == 0) v = 0;  // no "-0"
  // The conversion gets 40 bytes of the buffer, which leaves room for the point that may be added
  // behind it.
  char* end = sxf::ShortestReal(buf, buf + 40, v);
  char* e = buf;
  bool point = false;
  while (e < end && *e != 'e') point |= *e++ == '.';
  if (e == end) {
    if (!point) *end++ = '.';
    return end;
  }
  // "1e+06" -> "1.E+06"
  const std::size_t exponent = static_cast<std::size_t>(end - e - 1);
  // In "1e+06" the point takes the place of the 'e', so the exponent has to move one byte to the
  // right. When the number already has a point, as in "1.5e-07", nothing moves and only the letter
  // changes.
  char* at = e;
  if (!point) *at++ = '.';
  // The move comes before the 'E' is stored: with an added point, that byte still holds the
  // exponent's sign. The ranges overlap, hence memmove.
  std::memmove(at + 1, e + 1, exponent);
  *at = 'E';
  return at + 1 + exponent;
}

void AppendReal(std::string* out, double v) {
  char buf[64];
  out->append(buf, static_cast<std::size_t>(RealTo(buf, v) - buf));
}

void AppendInt(std::string* out, std::int64_t v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, static_cast<std::size_t>(r.ptr - buf));
}

// A text as QuoteText gives it, appended; printable ASCII without a
// lookup of code points.
void AppendQuoted(std::string* out, std::string_view cp932) {
  if (cp932.empty()) {
    out->append("''", 2);
    return;
  }
  // One control or non-ASCII byte sends the whole text to QuoteText, which can write the escapes;
  // nothing has been appended before that.
  for (char c : cp932)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
      *out += QuoteText(cp932);
      return;
    }
  out->push_back('\'');
  // A quote and a backslash are doubled, as both have a meaning inside a quoted string: it's
  // becomes 'it''s'.
  for (char c : cp932) {
    if (c == '\'') out->push_back('\'');
    else if (c == '\\') out->push_back('\\');
    out->push_back(c);
  }
  out->push_back('\'');
}

// The buffers of parameter lists, used again: a write makes millions of
// lists, a few of them under construction at a time.
std::vector<std::string>& ArgsPool() {
  // One pool per thread, so writers on different threads share no buffers and no lock is needed.
  thread_local std::vector<std::string> pool;
  return pool;
}

// The parameter list of one instance.  Each parameter is made in a small
// buffer and appended in one piece.
class Args {
 public:
  Args() {
    std::vector<std::string>& pool = ArgsPool();
    if (!pool.empty()) {
      s_ = std::move(pool.back());
      pool.pop_back();
      // clear() keeps the capacity, which is the point of taking a used buffer: the next list
      // usually needs no allocation.
      s_.clear();
    }
  }
  ~Args() {
    // Larger buffers are let go. The item list of a big sheet could otherwise pin its memory in
    // the pool for the life of the thread.
    if (s_.capacity() <= 4096) ArgsPool().push_back(std::move(s_));
  }
  // A list owns one pool buffer and gives it back in its destructor, so copies are ruled out.
  Args(const Args&) = delete;
  Args& operator=(const Args&) = delete;
  Args& Str(std::string_view cp932) {
    Sep();
    AppendQuoted(&s_, cp932);
    return *this;
  }
  Args& Real(double v) {
    char buf[64];
    // The separator goes into the same small buffer as the number, so s_ grows by one append and
    // not by two.
    char* at = RealTo(Head(buf), v);
    return Put(buf, at);
  }
  Args& Int(std::int64_t v) {
    char buf[32];
    char* at = std::to_chars(Head(buf), buf + sizeof buf, v).ptr;
    return Put(buf, at);
  }
  Args& Ref(std::int64_t id) {
    char buf[32];
    char* at = Head(buf);
    // Ids start at 1, and 0 is what the lookups return for "none", so it is written as the unset
    // value '$'.
    if (id <= 0) {
      *at++ = '$';
    } else {
      *at++ = '#';
      at = std::to_chars(at, buf + sizeof buf, id).ptr;
    }
    return Put(buf, at);
  }
  Args& Enum(std::string_view e) {
    Sep();
    s_ += '.';
    s_ += e;
    s_ += '.';
    return *this;
  }
  // The text goes in unquoted and unchecked; the caller must hand over a complete parameter in
  // valid syntax.
  Args& Raw(std::string_view t) {
    Sep();
    s_ += t;
    return *this;
  }
  Args& Refs(const std::vector<std::int64_t>& ids) { return RefList(ids.data(), ids.size()); }
  Args& Refs(std::initializer_list<std::int64_t> ids) { return RefList(ids.begin(), ids.size()); }
  Args& Reals(std::initializer_list<double> v) {
    char buf[64];
    char* at = Head(buf);
    *at++ = '(';
    bool first = true;
    for (double d : v) {
      if (!first) *at++ = ',';
      first = false;
      at = RealTo(at, d);
      // The buffer is emptied after each number, so it needs room for one number and a separator
      // whatever the length of the list. {1, 0} gives "(1.,0.)", and an empty list "()".
      Put(buf, at);
      at = buf;
    }
    *at++ = ')';
    return Put(buf, at);
  }
  // Writes a value wrapped in its measure type, such as LENGTH_MEASURE(2.5); the reader's Num
  // unwraps it again.
  Args& Typed(std::string_view name, double v) {
    Sep();
    s_ += name;
    char buf[64];
    buf[0] = '(';
    char* at = RealTo(buf + 1, v);
    *at++ = ')';
    return Put(buf, at);
  }
  const std::string& str() const { return s_; }

 private:
  // Str, Enum, Raw and Typed append straight to s_ and use this form of the separator; the number
  // and reference writers use Head. Both share first_, so they can be mixed in one list.
  void Sep() {
    if (!first_) s_ += ',';
    first_ = false;
  }
  // The separator into buf; the end.
  char* Head(char* buf) {
    if (!first_) *buf++ = ',';
    first_ = false;
    return buf;
  }
  Args& Put(const char* from, const char* to) {
    s_.append(from, static_cast<std::size_t>(to - from));
    return *this;
  }
  // Ids are written as they come: unlike in Ref, 0 does not turn into '$' here, so a list must
  // hold ids of real instances.
  Args& RefList(const std::int64_t* ids, std::size_t n) {
    char buf[40];
    char* at = Head(buf);
    *at++ = '(';
    for (std::size_t k = 0; k < n; ++k) {
      if (k) *at++ = ',';
      *at++ = '#';
      at = std::to_chars(at, buf + sizeof buf, ids[k]).ptr;
      Put(buf, at);
      at = buf;
    }
    *at++ = ')';
    return Put(buf, at);
  }
  std::string s_;
  bool first_ = true;
};

// Writes one graph and is used for a single Run. The content and the spill function are held by
// reference and must outlive it. Methods named after a piece of geometry or style write its
// instances and return the id of the outermost one, and a caller puts that id into the next
// instance up.
class GraphWriter {
 public:
  GraphWriter(const Content& c, std::string* out, const std::function<void(std::string*)>& spill)
      : c_(c), out_(out), spill_(spill) {}
  void Run();

 private:
  std::int64_t Emit(std::string_view name, const Args& a) {
    // The arguments are already built when the id is taken, so instances written while building
    // them have smaller ids and stand earlier in the file.
    const std::int64_t id = next_++;
    Put(id, name, a);
    return id;
  }
  // Separate from Emit for the sub-figure maps, whose ids are reserved before their contents are
  // known.
  void Put(std::int64_t id, std::string_view name, const Args& a) {
    char head[32];
    head[0] = '#';
    char* at = std::to_chars(head + 1, head + sizeof head - 1, id).ptr;
    *at++ = '=';
    out_->append(head, static_cast<std::size_t>(at - head));
    out_->append(name);
    out_->push_back('(');
    out_->append(a.str());
    out_->append(");\r\n", 4);
    // The check follows a complete instance, so the text handed over never ends inside one. The
    // function may empty the string, so nothing here may keep a position in it.
    if (spill_ && out_->size() >= kSpillBytes) spill_(out_);
  }
  std::int64_t Point(double x, double y) {
    return Emit("CARTESIAN_POINT", Args().Str("").Reals({x, y}));
  }
  std::int64_t Dir(double angle) {
    return Emit("DIRECTION",
                Args().Str("").Reals({std::cos(angle * kDeg), std::sin(angle * kDeg)}));
  }
  // A placement with angle 0 shares one direction instance, which saves a line for each unrotated
  // circle, box or marker.
  std::int64_t Axis(double x, double y, double angle) {
    const std::int64_t p = Point(x, y);
    const std::int64_t d = angle == 0 ? XAxis() : Dir(angle);
    return Emit("AXIS2_PLACEMENT_2D", Args().Str("").Ref(p).Ref(d));
  }
  std::int64_t XAxis() {
    // Written on first use and remembered; 0 means not written yet, which works because ids start
    // at 1.
    if (!xAxis_) xAxis_ = Emit("DIRECTION", Args().Str("").Reals({1.0, 0.0}));
    return xAxis_;
  }
  std::int64_t Origin() {
    if (!origin_) origin_ = Axis(0, 0, 0);
    return origin_;
  }
  std::int64_t Polyline(const std::vector<double>& xs, const std::vector<double>& ys) {
    std::vector<std::int64_t> pts;
    // With coordinate lists of unequal length the surplus of the longer one is left out, so no
    // index runs past either.
    const std::size_t n = std::min(xs.size(), ys.size());
    for (std::size_t k = 0; k < n; ++k) pts.push_back(Point(xs[k], ys[k]));
    return Emit("POLYLINE", Args().Str("").Refs(pts));
  }
  std::int64_t Line(double x1, double y1, double x2, double y2) {
    const std::int64_t p1 = Point(x1, y1), p2 = Point(x2, y2);
    // The line's vector is a unit direction with the length as its magnitude: from (0,0) to (3,4)
    // it is (0.6, 0.8) and 5. A line of length 0 gets the direction (1, 0), which avoids a
    // division by zero.
    const double len = std::hypot(x2 - x1, y2 - y1);
    const std::int64_t d = Emit(
        "DIRECTION",
        Args().Str("").Reals({len > 0 ? (x2 - x1) / len : 1.0, len > 0 ? (y2 - y1) / len : 0.0}));
    const std::int64_t v = Emit("VECTOR", Args().Str("").Ref(d).Real(len));
    const std::int64_t l = Emit("LINE", Args().Str("").Ref(p1).Ref(v));
    // Trimmed by its two end points and not by parameters; the reader takes the end points from
    // these trims and ignores the LINE instance's own values.
    return Emit("TRIMMED_CURVE", Args()
                                     .Str("")
                                     .Ref(l)
                                     .Refs({p1})
                                     .Refs({p2})
                                     .Enum("T")
                                     .Enum("CARTESIAN"));
  }
  // The trims are angles in degrees, matching the plane angle unit of the shared context. The
  // basis curve must already be written. Direction 0 gives the sense flag T, anything else F; the
  // reader turns F back into 1.
  std::int64_t Trimmed(std::int64_t basis, double start, double end, int direction) {
    Args a;
    a.Str("").Ref(basis);
    std::string t1 = "(PARAMETER_VALUE(", t2 = "(PARAMETER_VALUE(";
    AppendReal(&t1, start);
    AppendReal(&t2, end);
    a.Raw(t1 + "))").Raw(t2 + "))").Enum(direction == 0 ? "T" : "F").Enum("PARAMETER");
    return Emit("TRIMMED_CURVE", a);
  }
  std::int64_t Circle(double cx, double cy, double r) {
    // The placement has no rotation, so start and end angles of an arc on this circle count from
    // the x axis.
    return Emit("CIRCLE", Args().Str("").Ref(Axis(cx, cy, 0)).Real(r));
  }
  std::int64_t Ellipse(double cx, double cy, double rx, double ry, double rot) {
    return Emit("ELLIPSE", Args().Str("").Ref(Axis(cx, cy, rot)).Real(rx).Real(ry));
  }
  std::int64_t Spline(const SxfSplineRec& r) {
    std::vector<std::int64_t> pts;
    for (std::size_t k = 0; k < r.xs.size() && k < r.ys.size(); ++k)
      pts.push_back(Point(r.xs[k], r.ys[k]));
    const int n = static_cast<int>(pts.size());
    // Cubic when there are at least four points, lower for fewer: three points give degree 2, two
    // give a straight degree 1.
    const int degree = std::max(1, std::min(3, n - 1));
    // Clamped uniform knots.
    std::string mults = "(", knots = "(";
    const int spans = std::max(1, n - degree);
    for (int k = 0; k <= spans; ++k) {
      if (k) {
        mults += ',';
        knots += ',';
      }
      // The end knots repeat degree + 1 times, which makes the curve start and end on its outer
      // points. Seven points of degree 3 give four spans and multiplicities 4,1,1,1,4; their sum
      // 11 is points + degree + 1, as a B-spline requires.
      AppendInt(&mults, k == 0 || k == spans ? degree + 1 : 1);
      AppendReal(&knots, k);
    }
    mults += ')';
    knots += ')';
    return Emit("B_SPLINE_CURVE_WITH_KNOTS", Args()
                                                 .Str("")
                                                 .Int(degree)
                                                 .Refs(pts)
                                                 .Enum("UNSPECIFIED")
                                                 .Enum(r.open == 0 ? "T" : "F")
                                                 .Enum("F")
                                                 .Raw(mults)
                                                 .Raw(knots)
                                                 .Enum("UNSPECIFIED"));
  }

  // ---- attributes ----
  // A pre-defined entry (1 to the names' count, by name, made on its first
  // use) or a user entry (numbered on from there, in table order); 0 none.
  template <std::size_t N>
  std::int64_t NamedOrUserRef(std::int32_t n, const char* const (&names)[N], const char* entity,
                              std::map<std::string, std::int64_t>& byName,
                              const std::vector<std::int64_t>& users, const char* bad) {
    // 0 means the attribute isn't given, and Ref turns the returned 0 into '$'.
    if (n == 0) return 0;
    // User entries continue the numbering of the names: with N names the first user entry is N + 1
    // and sits at users[0].
    constexpr std::int32_t kFirstUser = static_cast<std::int32_t>(N) + 1;
    if (n >= 1 && n < kFirstUser) {
      const std::string name = names[n - 1];
      // Run has entered the names from the content's own table here, so such a name resolves to
      // that instance and isn't written twice.
      const auto it = byName.find(name);
      if (it != byName.end()) return it->second;
      const std::int64_t id = Emit(entity, Args().Str(name));
      byName[name] = id;
      return id;
    }
    // The subtraction comes before the cast, and the first test keeps it from going negative, so
    // the index comparison is valid.
    if (n >= kFirstUser && static_cast<std::size_t>(n - kFirstUser) < users.size())
      return users[static_cast<std::size_t>(n - kFirstUser)];
    // A number beyond the tables stops the write; there is no fallback colour or line type.
    Fail(J(bad) + std::to_string(n));
  }
  // Entry n (from 1) of a table written in order; 0 none.
  std::int64_t ListRef(std::int32_t n, const std::vector<std::int64_t>& list, const char* bad) {
    if (n == 0) return 0;
    if (n >= 1 && static_cast<std::size_t>(n) <= list.size())
      return list[static_cast<std::size_t>(n - 1)];
    Fail(J(bad) + std::to_string(n));
  }
  std::int64_t ColourRef(std::int32_t n) {
    return NamedOrUserRef(n, kSxfColourNames, "DRAUGHTING_PRE_DEFINED_COLOUR", colourByName_,
                          userColours_, "色の番号が不正です: ");
  }
  std::int64_t LineTypeRef(std::int32_t n) {
    return NamedOrUserRef(n, kSxfLineTypeNames, "DRAUGHTING_PRE_DEFINED_CURVE_FONT", fontByName_,
                          userFonts_, "線種の番号が不正です: ");
  }
  std::int64_t WidthRef(std::int32_t n) { return ListRef(n, widths_, "線幅の番号が不正です: "); }
  std::int64_t FontRef(std::int32_t n) {
    return ListRef(n, textFonts_, "文字フォントの番号が不正です: ");
  }
  // Curve styles are shared: one instance per combination of colour, line type and width. Hatch
  // lines use this one directly, since they take a bare curve style and not an assignment around
  // it.
  std::int64_t CurveStyleRaw(std::int32_t colour, std::int32_t lineType, std::int32_t width) {
    const auto key = std::make_tuple(colour, lineType, width);
    const auto it = curveStyle_.find(key);
    if (it != curveStyle_.end()) return it->second;
    // These calls may write instances of their own on the first use of a name, so they run before
    // the CURVE_STYLE line is started.
    const std::int64_t f = LineTypeRef(lineType), w = WidthRef(width), c = ColourRef(colour);
    const std::int64_t id = Emit("CURVE_STYLE", Args().Str("").Ref(f).Ref(w).Ref(c));
    curveStyle_[key] = id;
    return id;
  }
  // Second cache under the same key, for the assignment that wraps the curve style. A drawing with
  // thousands of equal lines then needs one of each.
  std::int64_t StyleOf(std::int32_t colour, std::int32_t lineType, std::int32_t width) {
    const auto key = std::make_tuple(colour, lineType, width);
    const auto it = styleAssign_.find(key);
    if (it != styleAssign_.end()) return it->second;
    const std::int64_t cs = CurveStyleRaw(colour, lineType, width);
    const std::int64_t id = Emit("PRESENTATION_STYLE_ASSIGNMENT", Args().Refs({cs}));
    styleAssign_[key] = id;
    return id;
  }
  std::int64_t StyleOf(const SxfAttrs& a) { return StyleOf(a.colour, a.lineType, a.width); }
  // Only notes the id, because a layer's instance lists its items and can't be written before they
  // are all known. A layer number outside the table puts the item on no layer, without an error.
  void OnLayer(std::int32_t layer, std::int64_t item) {
    if (layer >= 1 && static_cast<std::size_t>(layer) <= layerItems_.size())
      layerItems_[static_cast<std::size_t>(layer - 1)].push_back(item);
  }
  std::int64_t CurveOcc(std::string_view entity, std::string_view name, std::int64_t style,
                        std::int64_t item) {
    // Occurrences of curves have the same three parameters whatever their entity: a name, a list
    // holding the style, and the item. Dimension and leader curves are therefore written through
    // here too.
    return Emit(entity, Args().Str(name).Refs({style}).Ref(item));
  }

  // ---- texts ----
  std::int64_t TextOcc(std::string_view name, std::int32_t colour, std::int32_t font,
                       std::string_view text, double x, double y, double height, double width,
                       double spacing, double angle, double slant, std::int32_t basePoint,
                       std::int32_t direction) {
    // The font is looked up first, so a bad font number fails before any instance of the text is
    // written.
    const std::int64_t fontId = FontRef(font);
    // This instance carries the colour, and both text styles below refer to it; the reader can
    // take the colour from either one.
    const std::int64_t app = Emit("TEXT_STYLE_FOR_DEFINED_FONT", Args().Ref(ColourRef(colour)));
    // Height, width and slant travel as a list of typed values, which the reader tells apart by
    // their type names and not by their order.
    std::string box = "(BOX_HEIGHT(";
    AppendReal(&box, height);
    box += "),BOX_WIDTH(";
    AppendReal(&box, width);
    box += "),BOX_SLANT_ANGLE(";
    AppendReal(&box, slant);
    box += "))";
    const std::int64_t b =
        Emit("TEXT_STYLE_WITH_BOX_CHARACTERISTICS", Args().Str("").Ref(app).Raw(box));
    const std::int64_t sp =
        Emit("TEXT_STYLE_WITH_SPACING", Args().Str("").Ref(app).Typed("LENGTH_MEASURE", spacing));
    const std::int64_t psa = Emit("PRESENTATION_STYLE_ASSIGNMENT", Args().Refs({b, sp}));
    const std::int64_t ax = Axis(x, y, angle);
    // Base point 5 gives "centre centre". A number outside 1 to 9 gives an empty alignment, which
    // the reader turns into base point 0.
    const std::string align = basePoint >= 1 && basePoint <= 9 ? kAlign[basePoint - 1] : "";
    // A direction other than 1 or 2 becomes UP, and UP is read back as 0.
    const char* path = direction == 1 ? "RIGHT" : direction == 2 ? "DOWN" : "UP";
    const std::int64_t lit =
        Emit("TEXT_LITERAL", Args().Str("").Str(text).Ref(ax).Str(align).Enum(path).Ref(fontId));
    return Emit("ANNOTATION_TEXT_OCCURRENCE", Args().Str(name).Refs({psa}).Ref(lit));
  }
  std::int64_t TextOcc(const SxfTextBlock& t, std::int32_t colour, std::int32_t shown) {
    // The occurrence's name carries the visibility: a hidden text of a dimension or leader is
    // still written, under the name "0".
    return TextOcc(shown ? "1" : "0", colour, t.font, Field(t.text), t.x, t.y, t.height, t.width,
                   t.spacing, t.angle, t.slant, t.basePoint, t.direction);
  }
  static std::string_view Field(const char (&f)[SXF_NAME_SIZE]) {
    // A name that fills its field has no terminating zero, so the length is bounded by the field
    // size.
    return std::string_view(f, strnlen(f, SXF_NAME_SIZE));
  }
  // Arrowheads are stored as a square box: its side is the arrow size and its placement the arrow
  // position.
  std::int64_t Box(double size, double x, double y) {
    return Emit("PLANAR_BOX", Args().Str("").Real(size).Real(size).Ref(Axis(x, y, 0)));
  }

  // ---- features ----
  std::int64_t Feature(const sxf202::Feature& f);
  std::int64_t Dimension(int kind, const void* rec);
  std::int64_t Leader(const SxfLabelRec* label, const SxfBalloonRec* balloon);
  std::int64_t Fill(int kind, const void* rec);
  std::int64_t CurveGeometry(const sxf202::Feature& f);
  std::int64_t CurveRef(std::int32_t n) {
    // Composite curves are numbered from 1 in the order Run writes them. Run writes them before
    // any fill, so curves_ is complete when a boundary is looked up.
    if (n >= 1 && static_cast<std::size_t>(n) <= curves_.size())
      return curves_[static_cast<std::size_t>(n - 1)];
    Fail(J("複合曲線の番号が不正です: ") + std::to_string(n));
  }
  std::vector<std::int64_t> Holes(const std::vector<std::int32_t>& h) {
    std::vector<std::int64_t> r;
    for (std::int32_t n : h) r.push_back(CurveRef(n));
    return r;
  }

  // What the file is handed on after (the caller writes and empties it).
  static constexpr std::size_t kSpillBytes = std::size_t{1} << 18;
  const Content& c_;
  std::string* out_;
  // A reference to the caller's function object. An empty one means the text simply grows in out_.
  const std::function<void(std::string*)>& spill_;
  std::int64_t next_ = 1;
  // The first two are made on demand by XAxis and Origin; the other two are set once by Run.
  std::int64_t xAxis_ = 0, origin_ = 0, context_ = 0, unit_ = 0;
  std::map<std::string, std::int64_t> colourByName_, fontByName_;
  std::vector<std::int64_t> userColours_, userFonts_, widths_, textFonts_, curves_;
  std::map<std::tuple<int, int, int>, std::int64_t> curveStyle_, styleAssign_;
  // Indexed by layer number minus 1, with the same length as layerNames_ and layerShown_.
  std::vector<std::vector<std::int64_t>> layerItems_;
  std::vector<std::string> layerNames_;
  std::vector<int> layerShown_;
  std::vector<std::int64_t> invisibleCurves_;
};

// Writes the bare geometry without a style, for single occurrences and for the segments of
// composite curves alike. Kinds that are not curves give 0, which Run reports as an element that
// can't be part of a composite curve.
std::int64_t GraphWriter::CurveGeometry(const sxf202::Feature& f) {
  switch (f.kind) {
    case SXF_LINE: {
      const auto& r = *static_cast<const SxfLineRec*>(f.rec.get());
      return Line(r.x1, r.y1, r.x2, r.y2);
    }
    case SXF_POLYLINE: {
      const auto& r = *static_cast<const SxfPolylineRec*>(f.rec.get());
      return Polyline(r.xs, r.ys);
    }
    case SXF_CIRCLE: {
      const auto& r = *static_cast<const SxfCircleRec*>(f.rec.get());
      return Circle(r.cx, r.cy, r.radius);
    }
    case SXF_ARC: {
      const auto& r = *static_cast<const SxfArcRec*>(f.rec.get());
      // The full circle is written first and the arc is a trimmed view of it; the elliptic arc
      // below works the same way.
      return Trimmed(Circle(r.cx, r.cy, r.radius), r.start, r.end, r.direction);
    }
    case SXF_ELLIPSE: {
      const auto& r = *static_cast<const SxfEllipseRec*>(f.rec.get());
      return Ellipse(r.cx, r.cy, r.rx, r.ry, r.rotation);
    }
    case SXF_ELLIPSE_ARC: {
      const auto& r = *static_cast<const SxfEllipseArcRec*>(f.rec.get());
      return Trimmed(Ellipse(r.cx, r.cy, r.rx, r.ry, r.rotation), r.start, r.end, r.direction);
    }
    case SXF_SPLINE:
      return Spline(*static_cast<const SxfSplineRec*>(f.rec.get()));
    default:
      return 0;
  }
}

// Writes one element with its style, enters it in its layer and returns the id of its outermost
// instance. A kind without a case gives 0, and Run then fails with the element's name.
std::int64_t GraphWriter::Feature(const sxf202::Feature& f) {
  switch (f.kind) {
    case SXF_POINT_MARKER: {
      const auto& r = *static_cast<const SxfPointMarkerRec*>(f.rec.get());
      // Checked before the table lookup, as the code indexes kMarkers; code 1 is the first entry.
      if (r.code < 1 || r.code > 7) Fail(J("マーカーコードが不正です: ") + std::to_string(r.code));
      const std::int64_t ps = Emit("POINT_STYLE", Args()
                                                      .Str("")
                                                      .Enum(kMarkers[r.code - 1])
                                                      .Typed("POSITIVE_LENGTH_MEASURE", r.scale)
                                                      .Ref(ColourRef(r.colour)));
      const std::int64_t psa = Emit("PRESENTATION_STYLE_ASSIGNMENT", Args().Refs({ps}));
      const std::int64_t id = Emit("ANNOTATION_SYMBOL_OCCURRENCE",
                                   Args().Str("").Refs({psa}).Ref(Axis(r.x, r.y, r.angle)));
      OnLayer(r.layer, id);
      return id;
    }
    case SXF_LINE:
    case SXF_POLYLINE:
    case SXF_CIRCLE:
    case SXF_ARC:
    case SXF_ELLIPSE:
    case SXF_ELLIPSE_ARC:
    case SXF_SPLINE: {
      // The kinds of these cases all have an entry in AttrsOf, so the pointer is not null.
      const SxfAttrs& a = *AttrsOf(f.kind, f.rec.get());
      const std::int64_t style = StyleOf(a);
      const std::int64_t geom = CurveGeometry(f);
      const std::int64_t id = CurveOcc("ANNOTATION_CURVE_OCCURRENCE", "", style, geom);
      OnLayer(a.layer, id);
      return id;
    }
    case SXF_TEXT: {
      const auto& r = *static_cast<const SxfTextRec*>(f.rec.get());
      const std::int64_t id =
          TextOcc("", r.colour, r.font, Field(r.text), r.x, r.y, r.height, r.width, r.spacing,
                  r.angle, r.slant, r.basePoint, r.direction);
      OnLayer(r.layer, id);
      return id;
    }
    case SXF_LINEAR_DIMENSION:
    case SXF_RADIUS_DIMENSION:
    case SXF_DIAMETER_DIMENSION:
    case SXF_ANGULAR_DIMENSION:
      return Dimension(f.kind, f.rec.get());
    case SXF_LABEL:
      return Leader(static_cast<const SxfLabelRec*>(f.rec.get()), nullptr);
    case SXF_BALLOON:
      return Leader(nullptr, static_cast<const SxfBalloonRec*>(f.rec.get()));
    case SXF_FILL_COLOUR:
    case SXF_FILL_HATCHING:
    case SXF_FILL_TILES:
      return Fill(f.kind, f.rec.get());
    default:
      return 0;
  }
}

std::int64_t GraphWriter::Dimension(int kind, const void* rec) {
  // The cast is needed only because AttrsOf serves the reader too, which changes the attributes
  // through it; here they are only read.
  const SxfAttrs& a = *AttrsOf(kind, const_cast<void*>(rec));
  const std::int64_t style = StyleOf(a);
  std::vector<std::int64_t> contents;
  // Stays null for radius and diameter dimensions, which have no extension lines, so the loop over
  // them below is skipped.
  const SxfExtLine* ext = nullptr;
  const SxfArrow* arrows = nullptr;
  int arrowCount = 0;
  const SxfTextBlock* text = nullptr;
  std::int32_t textShown = 0;
  std::int64_t curve = 0;
  const char* entity = nullptr;
  // A dimension line is a polyline of two points and not a trimmed line; the reader accepts
  // exactly that form for it.
  auto line = [&](double x1, double y1, double x2, double y2) {
    return Polyline({x1, x2}, {y1, y2});
  };
  // What the four dimension records give the graph.
  auto parts = [&](const auto& r, const char* name, std::int64_t dimCurve, const SxfExtLine* exts,
                   const SxfArrow* arrowList, int arrowsGiven) {
    // The pointers go into the record itself, which outlives this call, so the parts are not
    // copied.
    entity = name;
    curve = dimCurve;
    ext = exts;
    arrows = arrowList;
    arrowCount = arrowsGiven;
    text = &r.text;
    textShown = r.textShown;
  };
  switch (kind) {
    case SXF_LINEAR_DIMENSION: {
      const auto& r = *static_cast<const SxfLinearDimRec*>(rec);
      parts(r, "LINEAR_DIMENSION", line(r.x1, r.y1, r.x2, r.y2), r.ext, r.arrow, 2);
      break;
    }
    case SXF_RADIUS_DIMENSION: {
      const auto& r = *static_cast<const SxfRadiusDimRec*>(rec);
      // The single arrow is passed as an array of length 1, so the same loop serves all four
      // kinds.
      parts(r, "RADIUS_DIMENSION", line(r.x1, r.y1, r.x2, r.y2), nullptr, &r.arrow, 1);
      break;
    }
    case SXF_DIAMETER_DIMENSION: {
      const auto& r = *static_cast<const SxfDiameterDimRec*>(rec);
      parts(r, "DIAMETER_DIMENSION", line(r.x1, r.y1, r.x2, r.y2), nullptr, r.arrow, 2);
      break;
    }
    default: {
      const auto& r = *static_cast<const SxfAngularDimRec*>(rec);
      // An angular dimension has an arc for its dimension line. It is written with direction 0,
      // and the reader gets it back through CurveFeature.
      parts(r, "ANGULAR_DIMENSION", Trimmed(Circle(r.cx, r.cy, r.radius), r.start, r.end, 0), r.ext,
            r.arrow, 2);
      break;
    }
  }
  // Written before the arrows because each terminator refers to this id.
  const std::int64_t dc = CurveOcc("DIMENSION_CURVE", "", style, curve);
  contents.push_back(dc);
  if (ext)
    for (int k = 0; k < 2; ++k) {
      // A hidden extension line is left out altogether, geometry included. The reader marks as
      // shown the ones it finds.
      if (!ext[k].shown) continue;
      const std::int64_t pl =
          Polyline({ext[k].baseX, ext[k].x1, ext[k].x2}, {ext[k].baseY, ext[k].y1, ext[k].y2});
      // The name "1" or "2" tells the reader which of the two slots the line belongs to, so a lone
      // second line comes back as the second.
      contents.push_back(CurveOcc("PROJECTION_CURVE", k == 0 ? "1" : "2", style, pl));
    }
  for (int k = 0; k < arrowCount; ++k) {
    const SxfArrow& ar = arrows[k];
    if (!ar.shown) continue;
    const std::int64_t box = Box(ar.size, ar.x, ar.y);
    // With two arrows the first is ORIGIN and the second TARGET. The only arrow of a radius
    // dimension is TARGET, and the reader puts it in slot 0 whatever its role says.
    const char* role = arrowCount == 1 || k == 1 ? "TARGET" : "ORIGIN";
    contents.push_back(
        Emit("DIMENSION_CURVE_TERMINATOR",
             Args().Str(std::to_string(ar.code)).Refs({style}).Ref(box).Ref(dc).Enum(role)));
  }
  contents.push_back(TextOcc(*text, a.colour, textShown));
  const std::int64_t id = Emit(entity, Args().Str("").Refs(contents));
  OnLayer(a.layer, id);
  return id;
}

std::int64_t GraphWriter::Leader(const SxfLabelRec* label, const SxfBalloonRec* balloon) {
  // Exactly one of the two pointers is set. Label and balloon share the leader line, arrow and
  // text, and a balloon adds a circle.
  const SxfAttrs& a = label ? label->a : balloon->a;
  const std::vector<double>& xs = label ? label->xs : balloon->xs;
  const std::vector<double>& ys = label ? label->ys : balloon->ys;
  const std::int64_t style = StyleOf(a);
  std::vector<std::int64_t> contents;
  const std::int64_t lc = CurveOcc("LEADER_CURVE", "", style, Polyline(xs, ys));
  contents.push_back(lc);
  const std::int32_t code = label ? label->arrowCode : balloon->arrowCode;
  const double size = label ? label->arrowSize : balloon->arrowSize;
  // The arrow sits on the first vertex of the leader; without vertices the box falls back to the
  // origin.
  const std::int64_t box = Box(size, xs.empty() ? 0 : xs[0], ys.empty() ? 0 : ys[0]);
  contents.push_back(
      Emit("LEADER_TERMINATOR", Args().Str(std::to_string(code)).Refs({style}).Ref(box).Ref(lc)));
  if (balloon)
    contents.push_back(CurveOcc("ANNOTATION_CURVE_OCCURRENCE", "", style,
                                Circle(balloon->cx, balloon->cy, balloon->radius)));
  contents.push_back(label ? TextOcc(label->text, a.colour, label->textShown)
                           : TextOcc(balloon->text, a.colour, balloon->textShown));
  // The name is what separates the two kinds on reading: "balloon" gives a balloon, any other name
  // a label.
  const std::int64_t id =
      Emit("LEADER_DIRECTED_CALLOUT", Args().Str(label ? "label" : "balloon").Refs(contents));
  OnLayer(a.layer, id);
  return id;
}

std::int64_t GraphWriter::Fill(int kind, const void* rec) {
  std::int32_t layer = 0;
  std::vector<std::int64_t> elements, bounds;
  if (kind == SXF_FILL_COLOUR) {
    const auto& r = *static_cast<const SxfFillColourRec*>(rec);
    layer = r.layer;
    elements.push_back(Emit("FILL_AREA_STYLE_COLOUR", Args().Str("").Ref(ColourRef(r.colour))));
    // The outer boundary goes first and the holes follow; the reader takes the first entry for the
    // boundary by its place alone.
    bounds.push_back(CurveRef(r.boundary));
    for (std::int64_t h : Holes(r.holes)) bounds.push_back(h);
  } else if (kind == SXF_FILL_HATCHING) {
    const auto& r = *static_cast<const SxfFillHatchRec*>(rec);
    layer = r.layer;
    // The record's arrays hold four hatch lines, so a larger count is cut to four.
    for (int k = 0; k < r.lines && k < 4; ++k) {
      const std::int64_t cs = CurveStyleRaw(r.colour[k], r.lineType[k], r.width[k]);
      // The step from one hatch line to the next is perpendicular to the lines: lines at 45
      // degrees repeat along 135. The length of that vector is the spacing.
      const std::int64_t dir = Dir(r.angle[k] + 90);
      const std::int64_t vec = Emit("VECTOR", Args().Str("").Ref(dir).Real(r.spacing[k]));
      const std::int64_t rep = Emit("ONE_DIRECTION_REPEAT_FACTOR", Args().Str("").Ref(vec));
      const std::int64_t start = Point(r.startX[k], r.startY[k]);
      elements.push_back(
          Emit("FILL_AREA_STYLE_HATCHING",
               Args().Str("").Ref(cs).Ref(rep).Ref(start).Ref(start).Real(r.angle[k])));
    }
    bounds.push_back(CurveRef(r.boundary));
    for (std::int64_t h : Holes(r.holes)) bounds.push_back(h);
  } else {
    const auto& r = *static_cast<const SxfFillTilesRec*>(rec);
    layer = r.layer;
    elements.push_back(Emit("FILL_AREA_STYLE_COLOUR", Args().Str("").Ref(ColourRef(r.colour))));
    // The two vectors span the grid on which the symbol repeats, each given as an angle and a
    // length.
    const std::int64_t v1 = Emit("VECTOR", Args().Str("").Ref(Dir(r.angle1)).Real(r.vector1));
    const std::int64_t v2 = Emit("VECTOR", Args().Str("").Ref(Dir(r.angle2)).Real(r.vector2));
    const std::int64_t rep = Emit("TWO_DIRECTION_REPEAT_FACTOR", Args().Str("").Ref(v1).Ref(v2));
    // Place, rotation and scale of the symbol within the grid; the symbol itself is named in the
    // tile style below.
    const std::int64_t target = Emit(
        "SYMBOL_TARGET", Args().Str("").Ref(Axis(r.x, r.y, r.angle)).Real(r.scaleX).Real(r.scaleY));
    elements.push_back(
        Emit("FILL_AREA_STYLE_TILES", Args().Str(Field(r.name)).Ref(rep).Refs({target}).Real(1.0)));
    bounds.push_back(CurveRef(r.boundary));
    for (std::int64_t h : Holes(r.holes)) bounds.push_back(h);
  }
  const std::int64_t fas = Emit("FILL_AREA_STYLE", Args().Str("").Refs(elements));
  const std::int64_t psa = Emit("PRESENTATION_STYLE_ASSIGNMENT", Args().Refs({fas}));
  const std::int64_t area = Emit("ANNOTATION_FILL_AREA", Args().Str("").Refs(bounds));
  // The fill style's target point is always the origin, so hatch start points and tile positions
  // are in drawing coordinates.
  const std::int64_t id = Emit("ANNOTATION_FILL_AREA_OCCURRENCE",
                               Args().Str("").Refs({psa}).Ref(area).Ref(Point(0, 0)));
  OnLayer(layer, id);
  return id;
}

// The order matters: units and tables come first so that styles can refer to them, composite
// curves before the fills that use them, sub-figures and sheets next, and layers and visibility
// last, as they list ids collected on the way.
void GraphWriter::Run() {
  // Units and the context every representation shares.
  *out_ += "#1=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\r\n";
  *out_ += "#2=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\r\n";
  *out_ += "#3=PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(0.017453292519943295),#2);\r\n";
  *out_ += "#4=(CONVERSION_BASED_UNIT('DEGREE',#3)NAMED_UNIT(*)PLANE_ANGLE_UNIT());\r\n";
  *out_ +=
      "#5=(GEOMETRIC_REPRESENTATION_CONTEXT(2)GLOBAL_UNIT_ASSIGNED_CONTEXT((#1,#4))"
      "REPRESENTATION_CONTEXT('2D',''));\r\n";
  unit_ = 1;
  context_ = 5;
  // Ids 1 to 5 are taken by the fixed lines above.
  next_ = 6;

  // Tables.
  for (const auto& rec : c_.tables[SXF_TABLE_LAYER]) {
    const auto& r = *static_cast<const SxfLayerRec*>(rec.get());
    layerNames_.emplace_back(Field(r.name));
    layerShown_.push_back(r.shown);
  }
  // Must be sized before any element is written, since OnLayer ignores layers outside this range.
  layerItems_.resize(layerNames_.size());
  for (const auto& rec : c_.tables[SXF_TABLE_COLOUR]) {
    const std::string name(Field(static_cast<const SxfColourRec*>(rec.get())->name));
    const std::int64_t id = Emit("DRAUGHTING_PRE_DEFINED_COLOUR", Args().Str(name));
    // emplace keeps the first instance when a name stands twice in the table.
    colourByName_.emplace(name, id);
  }
  for (const auto& rec : c_.tables[SXF_TABLE_USER_COLOUR]) {
    const auto& r = *static_cast<const SxfUserColourRec*>(rec.get());
    // Components 0-255 become fractions: 255 gives 1. and 51 gives 0.2. The reader multiplies by
    // 255 and rounds, which restores the integers.
    userColours_.push_back(
        Emit("COLOUR_RGB",
             Args().Str("").Real(r.red / 255.0).Real(r.green / 255.0).Real(r.blue / 255.0)));
  }
  for (const auto& rec : c_.tables[SXF_TABLE_LINETYPE]) {
    const std::string name(Field(static_cast<const SxfLineTypeRec*>(rec.get())->name));
    const std::int64_t id = Emit("DRAUGHTING_PRE_DEFINED_CURVE_FONT", Args().Str(name));
    fontByName_.emplace(name, id);
  }
  for (const auto& rec : c_.tables[SXF_TABLE_USER_LINETYPE]) {
    const auto& r = *static_cast<const SxfUserLineTypeRec*>(rec.get());
    std::vector<std::int64_t> patterns;
    // The segments are clamped to the eight pitches that a line type record can hold.
    const int n = std::max(0, std::min(8, static_cast<int>(r.segments)));
    // Pitches go out in pairs of dash and gap. An odd count gets a gap of 0: three segments a, b,
    // c become (a, b) and (c, 0), and the reader drops that last zero.
    for (int k = 0; k < n; k += 2)
      patterns.push_back(Emit("CURVE_STYLE_FONT_PATTERN",
                              Args().Real(r.pitch[k]).Real(k + 1 < n ? r.pitch[k + 1] : 0.0)));
    userFonts_.push_back(Emit("CURVE_STYLE_FONT", Args().Str(Field(r.name)).Refs(patterns)));
  }
  for (const auto& rec : c_.tables[SXF_TABLE_WIDTH]) {
    const double w = static_cast<const SxfWidthRec*>(rec.get())->width;
    widths_.push_back(
        Emit("LENGTH_MEASURE_WITH_UNIT", Args().Typed("POSITIVE_LENGTH_MEASURE", w).Ref(unit_)));
  }
  if (!c_.tables[SXF_TABLE_FONT].empty()) {
    // The fonts all share one source instance, so it is written only when the table has an entry.
    const std::int64_t src = Emit("EXTERNAL_SOURCE", Args().Raw("IDENTIFIER('system fonts')"));
    for (const auto& rec : c_.tables[SXF_TABLE_FONT])
      textFonts_.push_back(
          Emit("EXTERNALLY_DEFINED_TEXT_FONT",
               Args().Str(Field(static_cast<const SxfFontRec*>(rec.get())->name)).Ref(src)));
  }

  // Composite curves first: fills anywhere may name them.
  for (const Assembly& as : c_.written) {
    if (as.kind != SXF_ASM_CURVE) continue;
    const auto& r = *static_cast<const SxfCurveRec*>(as.rec.get());
    // Segments carry geometry only; the style comes from the occurrence around the whole curve, so
    // attributes of the single elements are not written.
    std::vector<std::int64_t> segs;
    for (const sxf202::Feature& f : as.features) {
      const std::int64_t g = CurveGeometry(f);
      if (!g) Fail(J("複合曲線に置けない要素です: ") + f.name);
      segs.push_back(Emit("COMPOSITE_CURVE_SEGMENT", Args().Enum("CONTINUOUS").Enum("T").Ref(g)));
    }
    const std::int64_t cc = Emit("COMPOSITE_CURVE", Args().Str("").Refs(segs).Enum("U"));
    curves_.push_back(cc);
    // This occurrence belongs to no sheet or sub-figure list. It is there to give the curve its
    // colour, line type, width and visibility.
    const std::int64_t occ =
        CurveOcc("ANNOTATION_CURVE_OCCURRENCE", "", StyleOf(r.colour, r.lineType, r.width), cc);
    if (r.visible == 0) invisibleCurves_.push_back(occ);
  }

  // Sub-figures and the sheet in the order written; each sub-figure's map
  // is numbered ahead so that placements may name any of them.
  // A name given twice places the first of them.
  std::unordered_map<std::string, std::int64_t> maps;  // sub-figure name -> map id
  // Parallel to c_.written; entries that are not sub-figures stay 0 and are not used.
  std::vector<std::int64_t> mapIds(c_.written.size(), 0);
  for (std::size_t i = 0; i < c_.written.size(); ++i)
    if (c_.written[i].kind == SXF_ASM_SUBFIG) {
      // The id is taken now and its line written later by Put, so ids in the file need not rise
      // from line to line.
      mapIds[i] = next_++;
      maps.emplace(
          std::string(Field(static_cast<const SxfSubfigRec*>(c_.written[i].rec.get())->name)),
          mapIds[i]);
    }
  for (std::size_t i = 0; i < c_.written.size(); ++i) {
    const Assembly& as = c_.written[i];
    if (as.kind == SXF_ASM_CURVE) continue;
    std::vector<std::int64_t> items;
    for (const sxf202::Feature& f : as.features) {
      if (f.kind == SXF_SFIG_LOCATE) {
        const auto& r = *static_cast<const SxfSfigLocateRec*>(f.rec.get());
        const std::string name(Field(r.name));
        const auto found = maps.find(name);
        // An unknown sub-figure gives '$' for the map. The item's name still says which figure was
        // meant, and the reader falls back to it.
        const std::int64_t map = found != maps.end() ? found->second : 0;
        // The operator has one scale, so unequal ratios go into the length of the second axis.
        // Ratios 2 and 3 give scale 2 and q = 1.5, and 2 * 1.5 is 3 again. With ratioX 0 there is
        // nothing to divide by, and ratioY itself goes into q.
        const double q = r.ratioX != 0 ? r.ratioY / r.ratioX : r.ratioY;
        const double c = std::cos(r.angle * kDeg), s = std::sin(r.angle * kDeg);
        const std::int64_t ax1 = Emit("DIRECTION", Args().Str("").Reals({c, s}));
        // The first axis turned by 90 degrees and stretched by q: for angle 90 and q = 1.5 it is
        // (-1.5, 0). A negative q mirrors the figure.
        const std::int64_t ax2 = Emit("DIRECTION", Args().Str("").Reals({-s * q, c * q}));
        const std::int64_t op =
            Emit("CARTESIAN_TRANSFORMATION_OPERATOR_2D",
                 Args().Str("").Str("").Ref(ax1).Ref(ax2).Ref(Point(r.x, r.y)).Real(r.ratioX));
        const std::int64_t id = Emit("MAPPED_ITEM", Args().Str(name).Ref(map).Ref(op));
        OnLayer(r.layer, id);
        items.push_back(id);
        continue;
      }
      const std::int64_t id = Feature(f);
      // Feature gives 0 for a kind it can't write; a 0 in the item list would be a reference to no
      // instance.
      if (!id) Fail(J("書き込めない要素です: ") + f.name);
      items.push_back(id);
    }
    if (as.kind == SXF_ASM_SUBFIG) {
      const auto& r = *static_cast<const SxfSubfigRec*>(as.rec.get());
      // The figure's kind has no parameter of its own, so it travels in the item list as a pair of
      // texts, the key and the number.
      items.push_back(
          Emit("DESCRIPTIVE_REPRESENTATION_ITEM", Args().Str("kind").Str(std::to_string(r.kind))));
      const std::int64_t rep = Emit("DRAUGHTING_SUBFIGURE_REPRESENTATION",
                                    Args().Str(Field(r.name)).Refs(items).Ref(context_));
      // Fills the id reserved above, now that the representation it points to exists.
      Put(mapIds[i], "REPRESENTATION_MAP", Args().Ref(Origin()).Ref(rep));
    } else {
      const auto& r = *static_cast<const SxfSheetRec*>(as.rec.get());
      items.push_back(
          Emit("DESCRIPTIVE_REPRESENTATION_ITEM", Args().Str("size").Str(std::to_string(r.size))));
      items.push_back(Emit("DESCRIPTIVE_REPRESENTATION_ITEM",
                           Args().Str("orientation").Str(std::to_string(r.orientation))));
      // The paper size is stored as a box among the sheet's items, told apart from drawing
      // elements by its entity name.
      items.push_back(
          Emit("PLANAR_BOX", Args().Str("sheet").Int(r.width).Int(r.height).Ref(Origin())));
      Emit("DRAWING_SHEET_REVISION", Args().Str(Field(r.name)).Refs(items).Ref(context_).Str("1"));
    }
  }

  // Layers that hold something, and what is not shown.
  std::vector<std::int64_t> hidden;
  for (std::size_t k = 0; k < layerNames_.size(); ++k) {
    // An empty layer gets no instance, so numbers close up on reading: of layers 1, 2 and 3 with 2
    // empty, the last comes back as 2.
    if (layerItems_[k].empty()) continue;
    const std::int64_t id = Emit("PRESENTATION_LAYER_ASSIGNMENT",
                                 Args().Str(layerNames_[k]).Str("").Refs(layerItems_[k]));
    if (layerShown_[k] == 0) hidden.push_back(id);
  }
  // Hidden layers and hidden composite curves go into one list, by the ids of their layer
  // instances and occurrences.
  for (std::int64_t id : invisibleCurves_) hidden.push_back(id);
  if (!hidden.empty()) Emit("INVISIBILITY", Args().Refs(hidden));
}

// ====================================================================================
// Reading
// ====================================================================================

// ---- the store's encoding ----
// An instance: its id, the number of its name (7 bits a byte, low bits
// first), its parameters packed as the parser packs them (p21::Pack).

// Inlined where it is read: most numbers take one byte, and the pointer
// then stays in a register.
[[gnu::always_inline]] inline std::uint64_t GetVarint(const unsigned char*& p) {
  // Works on a local copy and stores it back once at the end. Nothing checks for the end of the
  // data, so p must stand at the start of a complete number.
  const unsigned char* q = p;
  std::uint64_t v = *q;
  if (v < 0x80) [[likely]] {
    p = q + 1;
    return v;
  }
  v &= 0x7F;
  int shift = 7;
  // The flag tested belongs to the byte just read, and the step moves q to the next one. 300 is
  // stored as AC 02: 0x2C from the first byte plus 2 << 7.
  while (*q++ & 0x80) {
    v |= static_cast<std::uint64_t>(*q & 0x7F) << shift;
    shift += 7;
  }
  p = q;
  return v;
}
// The counterpart of GetVarint. A 64-bit value takes at most ten bytes, and the caller must have
// that room.
unsigned char* PutVarint(unsigned char* p, std::uint64_t v) {
  while (v >= 0x80) {
    *p++ = static_cast<unsigned char>(v | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<unsigned char>(v);
  return p;
}
std::int64_t Unzigzag(std::uint64_t v) {
  // Undoes the zigzag form, in which small numbers of either sign stay short: 0, 1, 2, 3 stand for
  // 0, -1, 1, -2.
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

}  // namespace

namespace {

// Declared ahead because the two types need each other: a Val contains Items, and Items gives out
// Val.
struct Val;

// The items of a list (or of an instance's parameters): views of the
// store's bytes.
class Items {
 public:
  class Iter;
  Items() = default;
  Items(const unsigned char* first, std::uint32_t count) : p_(first), n_(count) {}
  // The count is stored, so this is cheap. Indexing is not: it walks over the items before k, so
  // longer lists are better read with the iterator.
  std::size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  const unsigned char* first() const { return p_; }
  Val operator[](std::size_t k) const;
  Iter begin() const;
  Iter end() const;

 private:
  const unsigned char* p_ = nullptr;
  std::uint32_t n_ = 0;
};

// A value, read from the store.
struct Val {
  Value::Kind kind = Value::Unset;
  std::int64_t integer = 0;  // Integer, Ref
  // Filled for integers as well, so that code wanting a number need not care whether the file
  // wrote 5 or 5.0.
  double real = 0;  // Real and Integer
  std::string_view text;  // String, Enum, Binary, Typed's name
  Items items;  // List, Typed's parameters
  // Lets the iterator go on to the next item without working out this one's length again.
  const unsigned char* end = nullptr;  // the bytes after the value
};

[[gnu::always_inline]] inline Items ItemsAt(const unsigned char*& p) {
  // A list is stored as the count of its items, their total length in bytes, and the items. The
  // length allows p to jump over the list without decoding it.
  const auto count = static_cast<std::uint32_t>(GetVarint(p));
  const std::uint64_t length = GetVarint(p);
  const Items r(p, count);
  p += length;
  return r;
}

[[gnu::always_inline]] inline std::string_view TextAt(const unsigned char*& p) {
  const std::uint64_t n = GetVarint(p);
  // A view into the store, not a copy; Str and Enum copy when a text has to be kept.
  const std::string_view r(reinterpret_cast<const char*>(p), n);
  p += n;
  return r;
}

[[gnu::always_inline]] inline Val ValAt(const unsigned char* p) {
  Val v;
  // The first byte of a packed value is its kind, and it decides what follows.
  v.kind = static_cast<Value::Kind>(*p++);
  switch (v.kind) {
    case Value::String:
    case Value::Enum:
    case Value::Binary:
      v.text = TextAt(p);
      break;
    case Value::Integer:
      v.integer = Unzigzag(GetVarint(p));
      v.real = static_cast<double>(v.integer);
      break;
    case Value::Ref:
      v.integer = Unzigzag(GetVarint(p));
      break;
    case Value::Real:
      // The double lies at an arbitrary address among the packed bytes, so it is copied and not
      // read through a cast pointer.
      std::memcpy(&v.real, p, sizeof(double));
      p += sizeof(double);
      break;
    case Value::Unset:
    case Value::Derived:
      break;
    case Value::Typed:
      v.text = TextAt(p);
      v.items = ItemsAt(p);
      break;
    case Value::List:
      v.items = ItemsAt(p);
      break;
  }
  v.end = p;
  return v;
}

// Walks a list once from front to back and decodes each value as it gets there. Two iterators are
// compared by the items left alone, which is why end() can do without a position.
class Items::Iter {
 public:
  Iter(const unsigned char* p, std::uint32_t left) : left_(left) {
    if (left_) v_ = ValAt(p);
  }
  const Val& operator*() const { return v_; }
  const Val* operator->() const { return &v_; }
  Iter& operator++() {
    // The last step decodes nothing, so the bytes behind the list are not taken for a value.
    if (--left_) v_ = ValAt(v_.end);
    return *this;
  }
  bool operator!=(const Iter& o) const { return left_ != o.left_; }
  bool operator==(const Iter& o) const { return left_ == o.left_; }

 private:
  Val v_;
  std::uint32_t left_;
};

// The bytes after the value at p.
[[gnu::always_inline]] inline const unsigned char* Skip(const unsigned char* p) {
  switch (static_cast<Value::Kind>(*p++)) {
    case Value::String:
    case Value::Enum:
    case Value::Binary:
      // GetVarint moves p past the length itself. The right side of += is evaluated first, so the
      // length is then added to the moved pointer.
      p += GetVarint(p);
      break;
    case Value::Integer:
    case Value::Ref:
      GetVarint(p);
      break;
    case Value::Real:
      p += sizeof(double);
      break;
    case Value::Unset:
    case Value::Derived:
      break;
    case Value::Typed:
      // Only the type's name is skipped here. What follows has the layout of a list, so the next
      // case finishes the job.
      p += GetVarint(p);
      [[fallthrough]];
    case Value::List:
      GetVarint(p);
      p += GetVarint(p);
      break;
  }
  return p;
}

Val Items::operator[](std::size_t k) const {
  const unsigned char* p = p_;
  while (k--) p = Skip(p);
  // No bounds check: k must be below size(). Param and the callers' size tests see to that.
  return ValAt(p);
}
Items::Iter Items::begin() const { return Iter(p_, n_); }
Items::Iter Items::end() const { return Iter(nullptr, 0); }

// An instance, read from the store.
struct Inst {
  std::int64_t id = 0;
  Items params;
};

struct Node {
  Inst inst;
  std::string_view name;  // upper case
  std::uint32_t code = 0;  // the name's number in the store
  const unsigned char* end = nullptr;  // the bytes after its parameters
};

[[gnu::always_inline]] inline Node NodeAt(const Store& store, const unsigned char* p) {
  Node n;
  // Reads the fields in the order Store::Add wrote them: id, name code, then the packed parameters
  // with their count and length.
  n.inst.id = static_cast<std::int64_t>(GetVarint(p));
  n.code = static_cast<std::uint32_t>(GetVarint(p));
  n.name = store.Name(n.code);
  n.inst.params = ItemsAt(p);
  n.end = p;
  return n;
}

// Reads one store into one Content through a single Run. The maps from instance id to table number
// are filled by the table pass, and the methods that build elements only look things up in them,
// which is why most methods are const.
class GraphReader {
 public:
  GraphReader(const Store& f, Content* out) : f_(f), out_(*out) {}
  void Run();

 private:
  // ---- access with checks ----
  std::string Where(const Inst& i) const { return "#" + std::to_string(i.id) + ": "; }
  [[noreturn]] void Bad(const Inst& i, const char* why) const { Fail(Where(i) + J(why)); }
  // Follows a reference. The message for a missing target names the instance that refers to it, as
  // there is nothing else to show.
  Node At(std::int64_t id, const Inst& from) const {
    const unsigned char* p = f_.Find(id);
    if (!p) Fail(Where(from) + J("参照先のインスタンスがありません: #") + std::to_string(id));
    return NodeAt(f_, p);
  }
  // The entity a parameter refers to, checked against the expected names
  // and parameter count.
  Inst Ref(const Inst& from, std::size_t i, std::initializer_list<const char*> names,
           std::size_t arity) const {
    const Val v = Param(from, i);
    if (v.kind != Value::Ref) Bad(from, "参照ではありません");
    const Node n = At(v.integer, from);
    // An empty list of names accepts any entity, and an arity of 0 leaves the parameter count
    // unchecked.
    bool ok = names.size() == 0;
    for (const char* nm : names) ok = ok || n.name == nm;
    if (!ok) Fail(Where(from) + J("参照先の種類が違います: ") + std::string(n.name));
    if (arity && n.inst.params.size() != arity) Fail(Where(n.inst) + J("引数の数が違います"));
    return n.inst;
  }
  std::optional<Node> RefOrNull(const Inst& from, std::size_t i) const {
    const Val v = Param(from, i);
    // Only the unset '$' gives no node; any other value that is not a reference is an error.
    if (v.kind == Value::Unset) return std::nullopt;
    if (v.kind != Value::Ref) Bad(from, "参照ではありません");
    return At(v.integer, from);
  }
  Val Param(const Inst& inst, std::size_t i) const {
    // Guards the unchecked indexing below, so the accessors built on this report a short instance
    // and don't read beyond it.
    if (i >= inst.params.size()) Bad(inst, "引数が足りません");
    return inst.params[i];
  }
  void Arity(const Inst& inst, std::size_t n) const {
    if (inst.params.size() != n) Bad(inst, "引数の数が違います");
  }
  double Num(const Val& v, const Inst& inst) const {
    Val x = v;
    // Takes the number out of a wrapper such as LENGTH_MEASURE(2.5).
    if (x.kind == Value::Typed && x.items.size() == 1) x = x.items[0];
    if (x.kind != Value::Real && x.kind != Value::Integer) Bad(inst, "数値ではありません");
    if (!std::isfinite(x.real)) Bad(inst, "数値が不正です");
    return x.real;
  }
  double Num(const Inst& inst, std::size_t i) const { return Num(Param(inst, i), inst); }
  std::int32_t Int(const Inst& inst, std::size_t i) const {
    const double d = Num(inst, i);
    // The range is tested on the double, before lround and the cast, so neither can overflow.
    // Halves round away from zero: 2.5 gives 3.
    if (d < -2147483648.0 || d > 2147483647.0) Bad(inst, "整数が範囲外です");
    return static_cast<std::int32_t>(std::lround(d));
  }
  std::string Str(const Inst& inst, std::size_t i) const {
    const Val v = Param(inst, i);
    if (v.kind == Value::String) return std::string(v.text);
    if (v.kind == Value::Typed && v.items.size() == 1) {
      const Val item = v.items[0];
      if (item.kind == Value::String) return std::string(item.text);
    }
    // An unset text counts as empty; other kinds of value are an error.
    if (v.kind == Value::Unset) return {};
    Bad(inst, "文字列ではありません");
  }
  std::string Enum(const Inst& inst, std::size_t i) const {
    const Val v = Param(inst, i);
    if (v.kind != Value::Enum) Bad(inst, "列挙値ではありません");
    // In upper case, so the comparisons with names such as "RIGHT" or "T" hold for files that
    // write them small.
    return Upper(v.text);
  }
  Items List(const Inst& inst, std::size_t i) const {
    const Val v = Param(inst, i);
    if (v.kind != Value::List) Bad(inst, "リストではありません");
    return v.items;
  }
  std::vector<Node> RefList(const Inst& inst, std::size_t i) const {
    std::vector<Node> r;
    for (const Val& v : List(inst, i)) {
      if (v.kind != Value::Ref) Bad(inst, "リストに参照以外があります");
      r.push_back(At(v.integer, inst));
    }
    return r;
  }
  // RefList's nodes handed to fn one by one, once the list is known to
  // hold references only; fn returns true to stop.
  template <class F>
  void ForRefs(const Inst& inst, std::size_t i, F fn) const {
    // The list is walked twice: a wrong entry at its end is found before fn has done anything for
    // the first ones.
    const Items list = List(inst, i);
    for (const Val& v : list)
      if (v.kind != Value::Ref) Bad(inst, "リストに参照以外があります");
    for (const Val& v : list)
      if (fn(At(v.integer, inst))) return;
  }
  static void Copy(char (&f)[SXF_NAME_SIZE], const std::string& s) { cw::MbCopyToField(f, s); }
  // A pre-defined colour or line type: its record into table `kind`, its
  // number into `numbers` (its place among the format's names; a name the
  // format lacks, its place among the file's pre-defined entries so far).
  template <class R, std::size_t N>
  void PredefinedEntry(const Inst& i, int kind, const char* const (&names)[N],
                       std::int32_t* seen, std::unordered_map<std::int64_t, std::int32_t>& numbers) {
    Arity(i, 1);
    auto r = std::make_shared<R>();
    const std::string name = Str(i, 0);
    Copy(r->name, name);
    out_.tables[kind].push_back(r);
    // Counts known and unknown names alike, so an unknown name in third place gets number 3; a
    // known one has its number replaced below.
    ++*seen;
    std::int32_t no = *seen;
    for (std::size_t k = 0; k < N; ++k)
      if (name == names[k]) no = static_cast<std::int32_t>(k) + 1;
    numbers[i.id] = no;
  }

  // The values of an instance's parameters lie one after the other, the
  // items of a list right after its count and length: one walk over the
  // bytes meets every value at any depth, in the order of the text.
  void CheckRefs(const Node& n) const {
    const unsigned char* p = n.inst.params.first();
    while (p < n.end) {
      switch (static_cast<Value::Kind>(*p++)) {
        case Value::String:
        case Value::Enum:
        case Value::Binary:
          p += GetVarint(p);
          break;
        case Value::Integer:
          GetVarint(p);
          break;
        case Value::Ref:
          // Find alone settles the normal case. At is called only when it failed, to raise the
          // error with both ids.
          if (const std::int64_t id = Unzigzag(GetVarint(p)); !f_.Find(id)) At(id, n.inst);
          break;
        case Value::Real:
          p += sizeof(double);
          break;
        case Value::Unset:
        case Value::Derived:
          break;
        case Value::Typed:
          // Skips the type's name but not its parameters, so the walk goes on into them; this is
          // the difference from Skip.
          p += GetVarint(p);
          [[fallthrough]];
        case Value::List:
          GetVarint(p);  // the count and length of its items, which follow
          GetVarint(p);
          break;
      }
    }
  }

  // ---- geometry ----
  void Point(const Inst& from, std::size_t i, double* x, double* y) const {
    // The references returned by value are bound to const references here and below, which keeps
    // them alive to the end of the scope.
    const Inst& p = Ref(from, i, {"CARTESIAN_POINT"}, 2);
    const auto& c = List(p, 1);
    // A third coordinate is accepted and ignored, as the drawing is flat.
    if (c.size() < 2 || c.size() > 3) Bad(p, "座標の数が不正です");
    *x = Num(c[0], p);
    *y = Num(c[1], p);
  }
  double DirAngle(const Inst& from, std::size_t i, double* dx = nullptr,
                  double* dy = nullptr) const {
    const Val& v = Param(from, i);
    if (v.kind == Value::Unset) {
      // An unset direction means the x axis. The two outputs go together: a caller passes both or
      // neither.
      if (dx) *dx = 1, *dy = 0;
      return 0;
    }
    const Inst& d = Ref(from, i, {"DIRECTION"}, 2);
    const auto& c = List(d, 1);
    if (c.size() < 2 || c.size() > 3) Bad(d, "方向の数が不正です");
    const double a = Num(c[0], d), b = Num(c[1], d);
    if (dx) *dx = a, *dy = b;
    return Angle(a, b);
  }
  void Axis(const Inst& from, std::size_t i, double* x, double* y, double* angle) const {
    const Inst& ax = Ref(from, i, {"AXIS2_PLACEMENT_2D"}, 3);
    Point(ax, 1, x, y);
    *angle = DirAngle(ax, 2);
  }
  void Poly(const Inst& pl, std::vector<double>* xs, std::vector<double>* ys) const {
    // Cleared because the caller may pass lists that were filled before.
    xs->clear();
    ys->clear();
    const auto& pts = List(pl, 1);
    for (std::size_t k = 0; k < pts.size(); ++k) {
      if (pts[k].kind != Value::Ref) Bad(pl, "リストに参照以外があります");
      const Node& n = At(pts[k].integer, pl);
      // The entity and its parameter count are tested together, and the error names the polyline,
      // not the vertex.
      if (n.name != "CARTESIAN_POINT" || n.inst.params.size() != 2)
        Bad(pl, "頂点が点ではありません");
      const auto& c = List(n.inst, 1);
      if (c.size() < 2 || c.size() > 3) Bad(n.inst, "座標の数が不正です");
      xs->push_back(Num(c[0], n.inst));
      ys->push_back(Num(c[1], n.inst));
    }
  }
  double TrimParam(const Inst& tc, std::size_t i) const {
    // A trim may give a point, a parameter or both in its list. This takes the first parameter and
    // TrimPoint the first point, each passing over the other form.
    for (const Val& v : List(tc, i))
      if (v.kind == Value::Typed && Upper(v.text) == "PARAMETER_VALUE" && v.items.size() == 1)
        return Num(v.items[0], tc);
    Bad(tc, "トリムのパラメータがありません");
  }
  void TrimPoint(const Inst& tc, std::size_t i, double* x, double* y) const {
    for (const Val& v : List(tc, i))
      if (v.kind == Value::Ref) {
        const Node& n = At(v.integer, tc);
        if (n.name == "CARTESIAN_POINT" && n.inst.params.size() == 2) {
          const auto& c = List(n.inst, 1);
          if (c.size() < 2 || c.size() > 3) Bad(n.inst, "座標の数が不正です");
          *x = Num(c[0], n.inst);
          *y = Num(c[1], n.inst);
          return;
        }
      }
    Bad(tc, "トリムの点がありません");
  }
  // A curve item as a feature of the kinds LINE ... SPLINE; kind -1 (with
  // the entity's name) for any other item.
  sxf202::Feature CurveFeature(const Node& n, const SxfAttrs& a) const;

  // ---- attributes ----
  std::int32_t NumberOf(const std::unordered_map<std::int64_t, std::int32_t>& m,
                        const std::optional<Node>& n, const Inst& from) const {
    // A missing attribute is number 0. A reference to something outside the tables is an error, so
    // the table pass has to be finished before this is called.
    if (!n) return 0;
    const auto it = m.find(n->inst.id);
    if (it == m.end()) Fail(Where(from) + J("表にない属性を参照しています: ") + std::string(n->name));
    return it->second;
  }
  SxfAttrs CurveStyleAttrs(const Inst& cs) const {
    SxfAttrs a;
    a.lineType = NumberOf(lineType_, RefOrNull(cs, 1), cs);
    const Val& w = Param(cs, 2);
    // A width written as a value and not as a reference has no table entry and reads as 0.
    a.width = w.kind == Value::Ref ? NumberOf(width_, At(w.integer, cs), cs) : 0;
    a.colour = NumberOf(colour_, RefOrNull(cs, 3), cs);
    return a;
  }
  // The attributes of an occurrence (name, styles, item...): its first
  // curve style.
  SxfAttrs OccAttrs(const Inst& occ) const {
    std::optional<SxfAttrs> found;
    ForRefs(occ, 1, [&](const Node& s) {
      // Accepts a curve style standing directly in the occurrence's list as well as one inside an
      // assignment.
      if (s.name == "CURVE_STYLE") {
        Arity(s.inst, 4);
        found = CurveStyleAttrs(s.inst);
        return true;
      }
      if (s.name != "PRESENTATION_STYLE_ASSIGNMENT") return false;
      // Many occurrences share an assignment: what it gives is kept.
      const auto kept = assignment_.find(s.inst.id);
      if (kept != assignment_.end()) {
        found = kept->second;
        // An assignment without a curve style is remembered too; it gives false here, and the
        // search goes on with the next style.
        return found.has_value();
      }
      Arity(s.inst, 1);
      std::optional<SxfAttrs> a;
      ForRefs(s.inst, 0, [&](const Node& cs) {
        if (cs.name != "CURVE_STYLE") return false;
        Arity(cs.inst, 4);
        a = CurveStyleAttrs(cs.inst);
        return true;
      });
      // Keeping the result is valid because the attribute numbers don't change after the table
      // pass.
      assignment_.emplace(s.inst.id, a);
      found = a;
      return found.has_value();
    });
    // Without any curve style the attributes are all 0. The layer isn't part of the style, and the
    // callers set it from LayerOf.
    return found ? *found : SxfAttrs{0, 0, 0, 0};
  }
  std::int32_t LayerOf(std::int64_t id) const {
    const auto it = layerOf_.find(id);
    // 0 for an instance that no layer lists.
    return it == layerOf_.end() ? 0 : it->second;
  }
  std::int32_t ColourOfRef(const Inst& from, std::size_t i) const {
    return NumberOf(colour_, RefOrNull(from, i), from);
  }

  // ---- features ----
  sxf202::Feature FeatureOf(const Node& n) const;
  void Text(const Inst& occ, SxfTextBlock* t, std::int32_t* colour) const;
  sxf202::Feature Dimension(const Node& n) const;
  sxf202::Feature Leader(const Node& n) const;
  sxf202::Feature Fill(const Node& n) const;
  sxf202::Feature Locate(const Node& n) const;
  std::int32_t CurveNumber(const Node& n, const Inst& from) const {
    const auto it = curveNo_.find(n.inst.id);
    // Only composite curves have an entry here, so a boundary made of a bare circle or polyline is
    // refused.
    if (it == curveNo_.end()) Fail(Where(from) + J("境界が複合曲線ではありません"));
    return it->second;
  }

  const Store& f_;
  Content& out_;
  // The curve style of each presentation style assignment met (none: it has none).
  mutable std::unordered_map<std::int64_t, std::optional<SxfAttrs>> assignment_;
  // Keyed by instance id, with the number under which records refer to the table entry, or the
  // layer or curve in the last two.
  std::unordered_map<std::int64_t, std::int32_t> colour_, lineType_, width_, font_, layerOf_,
      curveNo_;
};

// The shared pointer is made for the real type before it becomes a pointer to void, so it still
// destroys the record with the right destructor.
template <class R>
std::shared_ptr<void> Make(R&& r) {
  return std::make_shared<std::decay_t<R>>(std::forward<R>(r));
}

// The kind and the record must match, since readers of a Feature cast rec by its kind.
sxf202::Feature Named(int kind, std::shared_ptr<void> rec) {
  sxf202::Feature f;
  f.kind = kind;
  f.name = SxfFeatureName(kind);
  f.rec = std::move(rec);
  return f;
}

sxf202::Feature GraphReader::CurveFeature(const Node& n, const SxfAttrs& a) const {
  const Inst& g = n.inst;
  if (n.name == "POLYLINE") {
    Arity(g, 2);
    SxfPolylineRec r;
    r.a = a;
    Poly(g, &r.xs, &r.ys);
    if (r.xs.size() < 2) Bad(g, "頂点が2つ未満です");
    r.count = static_cast<std::int32_t>(r.xs.size());
    return Named(SXF_POLYLINE, Make(std::move(r)));
  }
  if (n.name == "CIRCLE") {
    Arity(g, 3);
    SxfCircleRec r;
    r.a = a;
    // Needed for the call only; a full circle looks the same whatever the rotation of its
    // placement.
    double ang = 0;
    Axis(g, 1, &r.cx, &r.cy, &ang);
    r.radius = Num(g, 2);
    return Named(SXF_CIRCLE, Make(r));
  }
  if (n.name == "ELLIPSE") {
    Arity(g, 4);
    SxfEllipseRec r;
    r.a = a;
    Axis(g, 1, &r.cx, &r.cy, &r.rotation);
    r.rx = Num(g, 2);
    r.ry = Num(g, 3);
    return Named(SXF_ELLIPSE, Make(r));
  }
  if (n.name == "B_SPLINE_CURVE_WITH_KNOTS") {
    Arity(g, 9);
    SxfSplineRec r;
    r.a = a;
    const Val& pts = Param(g, 2);
    if (pts.kind != Value::List) Bad(g, "リストではありません");
    r.xs.clear();
    r.ys.clear();
    for (const Val& v : pts.items) {
      if (v.kind != Value::Ref) Bad(g, "リストに参照以外があります");
      const Node& p = At(v.integer, g);
      if (p.name != "CARTESIAN_POINT" || p.inst.params.size() != 2)
        Bad(g, "制御点が点ではありません");
      const auto& c = List(p.inst, 1);
      if (c.size() < 2 || c.size() > 3) Bad(p.inst, "座標の数が不正です");
      r.xs.push_back(Num(c[0], p.inst));
      r.ys.push_back(Num(c[1], p.inst));
    }
    if (r.xs.size() < 2) Bad(g, "制御点が2つ未満です");
    r.count = static_cast<std::int32_t>(r.xs.size());
    // The closed flag T is open = 0, the reverse of what GraphWriter::Spline writes.
    r.open = Enum(g, 4) == "T" ? 0 : 1;
    // The record has no place for knots and multiplicities; these two calls only check that they
    // are lists.
    List(g, 6);
    List(g, 7);
    return Named(SXF_SPLINE, Make(std::move(r)));
  }
  if (n.name == "TRIMMED_CURVE") {
    Arity(g, 6);
    const std::optional<Node> basis = RefOrNull(g, 1);
    if (!basis) Bad(g, "基底曲線がありません");
    // The sense flag F gives direction 1. It matters for arcs only; a line takes its direction
    // from the order of its two trim points.
    const int direction = Enum(g, 4) == "F" ? 1 : 0;
    if (basis->name == "LINE") {
      Arity(basis->inst, 3);
      SxfLineRec r;
      r.a = a;
      TrimPoint(g, 2, &r.x1, &r.y1);
      TrimPoint(g, 3, &r.x2, &r.y2);
      return Named(SXF_LINE, Make(r));
    }
    if (basis->name == "CIRCLE") {
      Arity(basis->inst, 3);
      SxfArcRec r;
      r.a = a;
      double ang = 0;
      Axis(basis->inst, 1, &r.cx, &r.cy, &ang);
      r.radius = Num(basis->inst, 2);
      r.direction = direction;
      // Start and end are taken as they stand, in degrees, without being brought into 0-360.
      r.start = TrimParam(g, 2);
      r.end = TrimParam(g, 3);
      return Named(SXF_ARC, Make(r));
    }
    if (basis->name == "ELLIPSE") {
      Arity(basis->inst, 4);
      SxfEllipseArcRec r;
      r.a = a;
      Axis(basis->inst, 1, &r.cx, &r.cy, &r.rotation);
      r.rx = Num(basis->inst, 2);
      r.ry = Num(basis->inst, 3);
      r.direction = direction;
      r.start = TrimParam(g, 2);
      r.end = TrimParam(g, 3);
      return Named(SXF_ELLIPSE_ARC, Make(r));
    }
    Bad(g, "基底曲線が直線、円、楕円のどれでもありません");
  }
  // Not an error here: the caller gets a feature with the entity's name and no record and can
  // report it.
  sxf202::Feature f;
  f.name = std::string(n.name);
  return f;
}

void GraphReader::Text(const Inst& occ, SxfTextBlock* t, std::int32_t* colour) const {
  Arity(occ, 3);
  const Inst& lit = Ref(occ, 2, {"TEXT_LITERAL"}, 6);
  const std::string text = Str(lit, 1);
  Copy(t->text, text);
  double angle = 0;
  Axis(lit, 2, &t->x, &t->y, &angle);
  t->angle = angle;
  const std::string align = Str(lit, 3);
  // Stays 0 when the alignment is none of the nine texts.
  t->basePoint = 0;
  for (int k = 0; k < 9; ++k)
    if (align == kAlign[k]) t->basePoint = k + 1;
  const std::string path = Enum(lit, 4);
  t->direction = path == "RIGHT" ? 1 : path == "DOWN" ? 2 : 0;
  t->font = NumberOf(font_, RefOrNull(lit, 5), lit);
  // The styles below may be incomplete, so the values they would give start from 0.
  t->height = t->width = t->spacing = t->slant = 0;
  *colour = 0;
  for (const Node& s : RefList(occ, 1)) {
    if (s.name != "PRESENTATION_STYLE_ASSIGNMENT") continue;
    Arity(s.inst, 1);
    for (const Node& ts : RefList(s.inst, 0)) {
      const Inst& st = ts.inst;
      if (ts.name == "TEXT_STYLE_WITH_BOX_CHARACTERISTICS") {
        Arity(st, 3);
        for (const Val& v : List(st, 2)) {
          // Each entry must be a typed value with one number, such as BOX_HEIGHT(3.5); unknown
          // type names among them are passed over.
          if (v.kind != Value::Typed || v.items.size() != 1) Bad(st, "文字枠の値が不正です");
          const std::string k = Upper(v.text);
          const double d = Num(v.items[0], st);
          if (k == "BOX_HEIGHT") t->height = d;
          else if (k == "BOX_WIDTH") t->width = d;
          else if (k == "BOX_SLANT_ANGLE") t->slant = d;
        }
      } else if (ts.name == "TEXT_STYLE_WITH_SPACING") {
        Arity(st, 3);
        t->spacing = Num(st, 2);
      } else {
        // Other styles are skipped before the colour lookup, because their second parameter need
        // not be a text style.
        continue;
      }
      // Both text styles lead to the colour; when they differ, the one read last decides.
      const Inst& app = Ref(st, 1, {"TEXT_STYLE_FOR_DEFINED_FONT"}, 1);
      *colour = ColourOfRef(app, 0);
    }
  }
}

sxf202::Feature GraphReader::Dimension(const Node& n) const {
  const Inst& d = n.inst;
  Arity(d, 2);
  const auto contents = RefList(d, 1);
  std::optional<Node> dc;
  // The dimension line is looked for first, so the order of the parts in the file doesn't matter.
  // Should there be several, the last one counts.
  for (const Node& c : contents)
    if (c.name == "DIMENSION_CURVE") dc = c;
  if (!dc) Bad(d, "寸法線がありません");
  Arity(dc->inst, 3);
  const SxfAttrs a = OccAttrs(dc->inst);
  const Node& curve =
      At(Param(dc->inst, 2).kind == Value::Ref ? Param(dc->inst, 2).integer : 0, dc->inst);
  SxfExtLine ext[2];
  SxfArrow arrows[2];
  SxfTextBlock text;
  std::int32_t textShown = 0, textColour = 0;
  for (const Node& c : contents) {
    const Inst& ci = c.inst;
    if (c.name == "PROJECTION_CURVE") {
      Arity(ci, 3);
      const std::string nm = Str(ci, 0);
      // Any name but "2" goes into the first slot.
      const int k = nm == "2" ? 1 : 0;
      const Inst& pl = Ref(ci, 2, {"POLYLINE"}, 2);
      std::vector<double> xs, ys;
      Poly(pl, &xs, &ys);
      // The three vertices are the base point and the two ends of the line, in the order the
      // writer gives them.
      if (xs.size() != 3) Bad(pl, "補助線の頂点数が不正です");
      ext[k].shown = 1;
      ext[k].baseX = xs[0];
      ext[k].baseY = ys[0];
      ext[k].x1 = xs[1];
      ext[k].y1 = ys[1];
      ext[k].x2 = xs[2];
      ext[k].y2 = ys[2];
    } else if (c.name == "DIMENSION_CURVE_TERMINATOR") {
      Arity(ci, 5);
      // A radius dimension has one arrow, kept in slot 0; its role is not even read.
      const int k = n.name == "RADIUS_DIMENSION" ? 0 : Enum(ci, 4) == "TARGET" ? 1 : 0;
      const Inst& box = Ref(ci, 2, {"PLANAR_BOX"}, 4);
      SxfArrow& ar = arrows[k];
      ar.shown = 1;
      ar.size = Num(box, 1);
      double ang = 0;
      Axis(box, 3, &ar.x, &ar.y, &ang);
      std::int32_t code = 0;
      const std::string cs = Str(ci, 0);
      const auto r = std::from_chars(cs.data(), cs.data() + cs.size(), code);
      // The whole name has to be a number: "3a" is refused and not read as 3.
      if (r.ec != std::errc() || r.ptr != cs.data() + cs.size()) Bad(ci, "矢印コードが不正です");
      ar.code = code;
    } else if (c.name == "ANNOTATION_TEXT_OCCURRENCE") {
      // The text's own colour is read into a variable that isn't used further, since the dimension
      // records hold a single set of attributes, taken from the dimension line.
      Text(ci, &text, &textColour);
      textShown = Str(ci, 0) == "1" ? 1 : 0;
    }
  }
  auto line = [&](double* x1, double* y1, double* x2, double* y2) {
    // Called for the three straight dimensions only; the angular one goes through CurveFeature
    // below.
    if (curve.name != "POLYLINE") Bad(dc->inst, "寸法線が折れ線ではありません");
    std::vector<double> xs, ys;
    Arity(curve.inst, 2);
    Poly(curve.inst, &xs, &ys);
    if (xs.size() != 2) Bad(curve.inst, "寸法線の頂点数が不正です");
    *x1 = xs[0], *y1 = ys[0], *x2 = xs[1], *y2 = ys[1];
  };
  if (n.name == "LINEAR_DIMENSION") {
    SxfLinearDimRec r;
    r.a = a;
    line(&r.x1, &r.y1, &r.x2, &r.y2);
    r.ext[0] = ext[0], r.ext[1] = ext[1], r.arrow[0] = arrows[0], r.arrow[1] = arrows[1];
    r.textShown = textShown;
    r.text = text;
    return Named(SXF_LINEAR_DIMENSION, Make(r));
  }
  if (n.name == "RADIUS_DIMENSION") {
    SxfRadiusDimRec r;
    r.a = a;
    line(&r.x1, &r.y1, &r.x2, &r.y2);
    r.arrow = arrows[0];
    r.textShown = textShown;
    r.text = text;
    return Named(SXF_RADIUS_DIMENSION, Make(r));
  }
  if (n.name == "DIAMETER_DIMENSION") {
    SxfDiameterDimRec r;
    r.a = a;
    line(&r.x1, &r.y1, &r.x2, &r.y2);
    r.arrow[0] = arrows[0], r.arrow[1] = arrows[1];
    r.textShown = textShown;
    r.text = text;
    return Named(SXF_DIAMETER_DIMENSION, Make(r));
  }
  SxfAngularDimRec r;
  r.a = a;
  // Reads the dimension line like any other curve, and the kind is then checked to be an arc. Its
  // direction is not kept, as the record has no use for it here.
  const sxf202::Feature arc = CurveFeature(curve, a);
  if (arc.kind != SXF_ARC) Bad(dc->inst, "角度寸法の寸法線が円弧ではありません");
  const auto& ar = *static_cast<const SxfArcRec*>(arc.rec.get());
  r.cx = ar.cx, r.cy = ar.cy, r.radius = ar.radius, r.start = ar.start, r.end = ar.end;
  r.ext[0] = ext[0], r.ext[1] = ext[1], r.arrow[0] = arrows[0], r.arrow[1] = arrows[1];
  r.textShown = textShown;
  r.text = text;
  return Named(SXF_ANGULAR_DIMENSION, Make(r));
}

sxf202::Feature GraphReader::Leader(const Node& n) const {
  const Inst& d = n.inst;
  Arity(d, 2);
  // Settled before the parts are read, because the name alone decides which record is made.
  const bool balloon = Str(d, 0) == "balloon";
  SxfAttrs a;
  std::vector<double> xs, ys;
  std::int32_t code = 0, textShown = 0, textColour = 0;
  double size = 0, cx = 0, cy = 0, radius = 0;
  SxfTextBlock text;
  bool haveCurve = false;
  for (const Node& c : RefList(d, 1)) {
    const Inst& ci = c.inst;
    if (c.name == "LEADER_CURVE") {
      Arity(ci, 3);
      a = OccAttrs(ci);
      Poly(Ref(ci, 2, {"POLYLINE"}, 2), &xs, &ys);
      haveCurve = true;
    } else if (c.name == "LEADER_TERMINATOR") {
      Arity(ci, 4);
      const Inst& box = Ref(ci, 2, {"PLANAR_BOX"}, 4);
      size = Num(box, 1);
      const std::string cs = Str(ci, 0);
      const auto r = std::from_chars(cs.data(), cs.data() + cs.size(), code);
      if (r.ec != std::errc() || r.ptr != cs.data() + cs.size()) Bad(ci, "矢印コードが不正です");
    } else if (c.name == "ANNOTATION_CURVE_OCCURRENCE") {
      Arity(ci, 3);
      // The only curve besides the leader itself is the balloon's circle. For a label it would be
      // read as well but go into no record.
      const Inst& circle = Ref(ci, 2, {"CIRCLE"}, 3);
      double ang = 0;
      Axis(circle, 1, &cx, &cy, &ang);
      radius = Num(circle, 2);
    } else if (c.name == "ANNOTATION_TEXT_OCCURRENCE") {
      Text(ci, &text, &textColour);
      textShown = Str(ci, 0) == "1" ? 1 : 0;
    }
  }
  // A label needs a leader of two vertices; for a balloon one is enough.
  if (!haveCurve || xs.size() < (balloon ? 1u : 2u)) Bad(d, "引出線がありません");
  if (balloon) {
    SxfBalloonRec r;
    r.a = a;
    r.xs = xs, r.ys = ys;
    r.count = static_cast<std::int32_t>(xs.size());
    r.cx = cx, r.cy = cy, r.radius = radius;
    r.arrowCode = code, r.arrowSize = size, r.textShown = textShown, r.text = text;
    return Named(SXF_BALLOON, Make(std::move(r)));
  }
  SxfLabelRec r;
  r.a = a;
  r.xs = xs, r.ys = ys;
  r.count = static_cast<std::int32_t>(xs.size());
  r.arrowCode = code, r.arrowSize = size, r.textShown = textShown, r.text = text;
  return Named(SXF_LABEL, Make(std::move(r)));
}

sxf202::Feature GraphReader::Fill(const Node& n) const {
  const Inst& occ = n.inst;
  Arity(occ, 4);
  const Inst& area = Ref(occ, 2, {"ANNOTATION_FILL_AREA"}, 2);
  const auto bounds = RefList(area, 1);
  // Tested before bounds[0] is used: the first entry is the boundary, and the loop below turns the
  // others into holes.
  if (bounds.empty()) Bad(area, "境界がありません");
  std::int32_t boundary = CurveNumber(bounds[0], area);
  std::vector<std::int32_t> holes;
  for (std::size_t k = 1; k < bounds.size(); ++k) holes.push_back(CurveNumber(bounds[k], area));
  const std::int32_t layer = LayerOf(occ.id);
  std::int32_t colour = 0;
  // The style list is gathered first and the kind of fill decided afterwards: hatch lines win over
  // tiles, and tiles over a plain colour.
  std::vector<Inst> hatch;
  std::optional<Inst> tiles;
  for (const Node& s : RefList(occ, 1)) {
    if (s.name != "PRESENTATION_STYLE_ASSIGNMENT") continue;
    Arity(s.inst, 1);
    for (const Node& fs : RefList(s.inst, 0)) {
      if (fs.name != "FILL_AREA_STYLE") continue;
      Arity(fs.inst, 2);
      for (const Node& e : RefList(fs.inst, 1)) {
        if (e.name == "FILL_AREA_STYLE_COLOUR") {
          Arity(e.inst, 2);
          colour = ColourOfRef(e.inst, 1);
        } else if (e.name == "FILL_AREA_STYLE_HATCHING") {
          Arity(e.inst, 6);
          hatch.push_back(e.inst);
        } else if (e.name == "FILL_AREA_STYLE_TILES") {
          Arity(e.inst, 4);
          tiles = e.inst;
        }
      }
    }
  }
  if (!hatch.empty()) {
    // The record holds four lines, so a fifth is an error and not dropped, unlike on the writing
    // side.
    if (hatch.size() > 4) Bad(occ, "ハッチング線が多すぎます");
    SxfFillHatchRec r;
    r.layer = layer;
    r.lines = static_cast<std::int32_t>(hatch.size());
    for (std::size_t k = 0; k < hatch.size(); ++k) {
      const Inst& h = hatch[k];
      const SxfAttrs a = CurveStyleAttrs(Ref(h, 1, {"CURVE_STYLE"}, 4));
      r.colour[k] = a.colour, r.lineType[k] = a.lineType, r.width[k] = a.width;
      const Inst& rep = Ref(h, 2, {"ONE_DIRECTION_REPEAT_FACTOR"}, 2);
      const Inst& vec = Ref(rep, 1, {"VECTOR"}, 3);
      // The spacing is the length of the repeat vector. Its direction isn't read, because the
      // line's angle comes from the last parameter.
      r.spacing[k] = Num(vec, 2);
      Point(h, 3, &r.startX[k], &r.startY[k]);
      r.angle[k] = Num(h, 5);
    }
    r.boundary = boundary;
    r.holes = holes;
    r.holeCount = static_cast<std::int32_t>(holes.size());
    return Named(SXF_FILL_HATCHING, Make(std::move(r)));
  }
  if (tiles) {
    SxfFillTilesRec r;
    r.layer = layer;
    r.colour = colour;
    Copy(r.name, Str(*tiles, 0));
    const Inst& rep = Ref(*tiles, 1, {"TWO_DIRECTION_REPEAT_FACTOR"}, 3);
    const Inst& v1 = Ref(rep, 1, {"VECTOR"}, 3);
    const Inst& v2 = Ref(rep, 2, {"VECTOR"}, 3);
    r.angle1 = DirAngle(v1, 1);
    r.vector1 = Num(v1, 2);
    r.angle2 = DirAngle(v2, 1);
    r.vector2 = Num(v2, 2);
    const auto targets = RefList(*tiles, 2);
    // Exactly one placement of the symbol is supported, which is what the writer produces.
    if (targets.size() != 1 || targets[0].name != "SYMBOL_TARGET")
      Bad(*tiles, "タイルの配置が不正です");
    const Inst& t = targets[0].inst;
    Arity(t, 4);
    Axis(t, 1, &r.x, &r.y, &r.angle);
    r.scaleX = Num(t, 2);
    r.scaleY = Num(t, 3);
    r.boundary = boundary;
    r.holes = holes;
    r.holeCount = static_cast<std::int32_t>(holes.size());
    return Named(SXF_FILL_TILES, Make(std::move(r)));
  }
  // Also reached when the style had none of the three known elements; the colour is then 0.
  SxfFillColourRec r;
  r.layer = layer;
  r.colour = colour;
  r.boundary = boundary;
  r.holes = holes;
  r.holeCount = static_cast<std::int32_t>(holes.size());
  return Named(SXF_FILL_COLOUR, Make(std::move(r)));
}

sxf202::Feature GraphReader::Locate(const Node& n) const {
  const Inst& m = n.inst;
  Arity(m, 3);
  SxfSfigLocateRec r;
  std::string name = Str(m, 0);
  // The name of the figure behind the map takes precedence; the item's own name serves when the
  // map is unset.
  if (const std::optional<Node> map = RefOrNull(m, 1)) {
    if (map->name != "REPRESENTATION_MAP") Bad(m, "配置元が表現写像ではありません");
    Arity(map->inst, 2);
    const Inst& rep = Ref(map->inst, 1, {"DRAUGHTING_SUBFIGURE_REPRESENTATION"}, 3);
    name = Str(rep, 0);
  }
  Copy(r.name, name);
  r.layer = LayerOf(m.id);
  const Inst& op = Ref(m, 2, {"CARTESIAN_TRANSFORMATION_OPERATOR_2D"}, 6);
  Point(op, 4, &r.x, &r.y);
  double c = 1, s = 0, ex = 0, ey = 1;
  r.angle = DirAngle(op, 2, &c, &s);
  const double len = std::hypot(c, s);
  // The first axis need not have length 1, so it is normalised before the second is measured
  // against it. A zero vector is left alone.
  if (len > 0) c /= len, s /= len;
  DirAngle(op, 3, &ex, &ey);
  // A missing second axis is the first turned by 90 degrees, which makes q below equal to 1 and
  // the two ratios equal.
  if (Param(op, 3).kind == Value::Unset) ex = -s, ey = c;
  r.ratioX = Param(op, 5).kind == Value::Unset ? 1.0 : Num(op, 5);
  // The part of the second axis that lies across the first, the reverse of the writer's step. For
  // angle 90 and second axis (-1.5, 0), c is 0 and s is 1, so q is 1.5; with ratioX 2, ratioY
  // becomes 3. A mirrored axis gives a negative ratio.
  const double q = -s * ex + c * ey;
  r.ratioY = r.ratioX != 0 ? q * r.ratioX : q;
  return Named(SXF_SFIG_LOCATE, Make(r));
}

// Chooses the method by the entity's name and adds the layer, which hangs on the id of the
// outermost instance. An unknown entity comes back with its name only and doesn't stop the read.
sxf202::Feature GraphReader::FeatureOf(const Node& n) const {
  const Inst& i = n.inst;
  if (n.name == "ANNOTATION_CURVE_OCCURRENCE") {
    Arity(i, 3);
    SxfAttrs a = OccAttrs(i);
    // Set after OccAttrs, whose result is shared between occurrences on different layers.
    a.layer = LayerOf(i.id);
    const std::optional<Node> item = RefOrNull(i, 2);
    if (!item) Bad(i, "図形がありません");
    return CurveFeature(*item, a);
  }
  if (n.name == "ANNOTATION_SYMBOL_OCCURRENCE") {
    Arity(i, 3);
    SxfPointMarkerRec r;
    r.layer = LayerOf(i.id);
    Axis(i, 2, &r.x, &r.y, &r.angle);
    r.colour = 0;
    r.code = 0;
    for (const Node& s : RefList(i, 1)) {
      if (s.name != "PRESENTATION_STYLE_ASSIGNMENT") continue;
      Arity(s.inst, 1);
      for (const Node& ps : RefList(s.inst, 0)) {
        if (ps.name != "POINT_STYLE") continue;
        Arity(ps.inst, 4);
        const std::string mk = Enum(ps.inst, 1);
        for (int k = 0; k < 7; ++k)
          if (mk == kMarkers[k]) r.code = k + 1;
        // Tells an unknown marker name from a missing point style, which the test after the loops
        // reports.
        if (!r.code) Bad(ps.inst, "マーカーの種類が不正です");
        r.scale = Num(ps.inst, 2);
        r.colour = ColourOfRef(ps.inst, 3);
      }
    }
    if (!r.code) Bad(i, "点の様式がありません");
    return Named(SXF_POINT_MARKER, Make(r));
  }
  if (n.name == "ANNOTATION_TEXT_OCCURRENCE") {
    SxfTextBlock t;
    std::int32_t colour = 0;
    Text(i, &t, &colour);
    SxfTextRec r;
    r.layer = LayerOf(i.id);
    r.colour = colour;
    r.font = t.font;
    // Source and target are fields of the same size, so the bytes are copied whole, with the
    // terminator.
    std::memcpy(r.text, t.text, sizeof r.text);
    r.x = t.x, r.y = t.y, r.height = t.height, r.width = t.width, r.spacing = t.spacing;
    r.angle = t.angle, r.slant = t.slant, r.basePoint = t.basePoint, r.direction = t.direction;
    return Named(SXF_TEXT, Make(r));
  }
  if (n.name == "LINEAR_DIMENSION" || n.name == "RADIUS_DIMENSION" ||
      n.name == "DIAMETER_DIMENSION" || n.name == "ANGULAR_DIMENSION") {
    sxf202::Feature f = Dimension(n);
    // The layer lists the dimension as a whole, not its curves, so it is filled in from this id
    // and not from the dimension line's.
    AttrsOf(f.kind, f.rec.get())->layer = LayerOf(i.id);
    return f;
  }
  if (n.name == "LEADER_DIRECTED_CALLOUT") {
    sxf202::Feature f = Leader(n);
    AttrsOf(f.kind, f.rec.get())->layer = LayerOf(i.id);
    return f;
  }
  if (n.name == "ANNOTATION_FILL_AREA_OCCURRENCE") return Fill(n);
  if (n.name == "MAPPED_ITEM") return Locate(n);
  sxf202::Feature f;
  f.name = std::string(n.name);
  return f;
}

void GraphReader::Run() {
  const std::size_t count = f_.size();
  const std::size_t duplicate = f_.FirstDuplicate();
  // FirstDuplicate gives a position among the instances; a result below their count means there is
  // one. Stopping here means that each id stands for one instance from now on.
  if (duplicate < count)
    Fail(Where(NodeAt(f_, f_.Record(duplicate)).inst) + J("インスタンス番号が重複しています"));
  auto node = [&](std::size_t k) { return NodeAt(f_, f_.Record(k)); };
  // What each name of the file is to the passes below, found once per name
  // rather than once per instance.
  enum : std::uint8_t {
    kTableName = 1,  // a name the pass over the tables reads
    kSheetName = 2,
    kSubfigureName = 4,
    kInvisibilityName = 8,
    kCurveOccurrenceName = 16,
    kCompositeCurveName = 32,
  };
  // Indexed by name code. Spellings that differ in case have separate codes but the same
  // upper-case name, so they end with the same role.
  std::vector<std::uint8_t> roles(f_.Names());
  for (std::uint32_t code = 0; code < roles.size(); ++code) {
    const std::string_view nm = f_.Name(code);
    std::uint8_t r = 0;
    for (const char* t : {"PRESENTATION_LAYER_ASSIGNMENT", "DRAUGHTING_PRE_DEFINED_COLOUR",
                          "COLOUR_RGB", "DRAUGHTING_PRE_DEFINED_CURVE_FONT", "CURVE_STYLE_FONT",
                          "LENGTH_MEASURE_WITH_UNIT", "EXTERNALLY_DEFINED_TEXT_FONT",
                          "DRAUGHTING_PRE_DEFINED_TEXT_FONT", "PRE_DEFINED_TEXT_FONT",
                          "COMPOSITE_CURVE"})
      if (nm == t) r |= kTableName;
    if (nm == "DRAWING_SHEET_REVISION") r |= kSheetName;
    if (nm == "DRAUGHTING_SUBFIGURE_REPRESENTATION") r |= kSubfigureName;
    if (nm == "INVISIBILITY") r |= kInvisibilityName;
    if (nm == "ANNOTATION_CURVE_OCCURRENCE") r |= kCurveOccurrenceName;
    // Composite curves have two roles: the table pass numbers them, and a later pass reads their
    // segments.
    if (nm == "COMPOSITE_CURVE") r |= kCompositeCurveName;
    roles[code] = r;
  }
  // Every reference must name an instance of the file; each instance's
  // roles kept on the way, for the passes below.
  std::vector<std::uint8_t> roleAt(count);
  // The references are checked before anything is built, so a file with a missing target fails
  // even if the broken instance would not be used.
  for (std::size_t at = 0; at < count; ++at) {
    const Node nd = node(at);
    roleAt[at] = roles[nd.code];
    CheckRefs(nd);
  }
  auto role = [&](std::size_t k) { return roleAt[k]; };
  bool sheet = false;
  // Looked for before the tables, so a file without a sheet fails early.
  for (std::size_t at = 0; at < count && !sheet; ++at)
    sheet = (role(at) & kSheetName) != 0;
  if (!sheet) Fail(J("図面シート (DRAWING_SHEET_REVISION) がありません"));

  // Tables, in file order.
  std::vector<std::int64_t> layers;  // their ids
  std::int32_t userColours = 0, userFonts = 0, widths = 0, fonts = 0, predefinedColours = 0,
               predefinedFonts = 0;
  for (std::size_t at = 0; at < count; ++at) {
    if (!(role(at) & kTableName)) continue;
    const Node nd = node(at);
    const Inst& i = nd.inst;
    const std::string_view nm = nd.name;
    if (nm == "PRESENTATION_LAYER_ASSIGNMENT") {
      Arity(i, 3);
      layers.push_back(i.id);
      auto r = std::make_shared<SxfLayerRec>();
      Copy(r->name, Str(i, 0));
      r->shown = 1;
      out_.tables[SXF_TABLE_LAYER].push_back(r);
      // Layers are numbered from 1 in file order, and tables[SXF_TABLE_LAYER] has the same order,
      // so number n is entry n - 1.
      const std::int32_t no = static_cast<std::int32_t>(layers.size());
      for (const Val& v : List(i, 2)) {
        if (v.kind != Value::Ref) Bad(i, "リストに参照以外があります");
        At(v.integer, i);
        // emplace keeps the first entry, so an item listed by two layers belongs to the one
        // standing earlier in the file.
        layerOf_.emplace(v.integer, no);
      }
    } else if (nm == "DRAUGHTING_PRE_DEFINED_COLOUR") {
      PredefinedEntry<SxfColourRec>(i, SXF_TABLE_COLOUR, kSxfColourNames, &predefinedColours,
                                    colour_);
    } else if (nm == "COLOUR_RGB") {
      Arity(i, 4);
      auto r = std::make_shared<SxfUserColourRec>();
      std::int32_t* c[3] = {&r->red, &r->green, &r->blue};
      for (int k = 0; k < 3; ++k) {
        const double v = Num(i, static_cast<std::size_t>(k + 1));
        // A margin around 0 to 1 is allowed. The limit also keeps the product with 255 between
        // -255 and 510, well inside the integer range.
        if (v < -1 || v > 2) Bad(i, "色の値が範囲外です");
        *c[k] = static_cast<std::int32_t>(std::lround(v * 255));
      }
      out_.tables[SXF_TABLE_USER_COLOUR].push_back(r);
      // User colours go on after the pre-defined names. This fits the writer's numbering as long
      // as kSxfColourNames has 16 entries.
      colour_[i.id] = 17 + userColours++;
    } else if (nm == "DRAUGHTING_PRE_DEFINED_CURVE_FONT") {
      PredefinedEntry<SxfLineTypeRec>(i, SXF_TABLE_LINETYPE, kSxfLineTypeNames, &predefinedFonts,
                                      lineType_);
    } else if (nm == "CURVE_STYLE_FONT") {
      Arity(i, 2);
      auto r = std::make_shared<SxfUserLineTypeRec>();
      Copy(r->name, Str(i, 0));
      const auto patterns = RefList(i, 1);
      // Each pattern fills two of the eight pitches, so more than four would run past the array.
      if (patterns.size() > 4) Bad(i, "ピッチが多すぎます");
      int n = 0;
      for (const Node& p : patterns) {
        if (p.name != "CURVE_STYLE_FONT_PATTERN") Bad(i, "線種の繰り返しが不正です");
        Arity(p.inst, 2);
        r->pitch[n++] = Num(p.inst, 0);
        r->pitch[n++] = Num(p.inst, 1);
      }
      if (n > 0 && r->pitch[n - 1] == 0) --n;  // an odd count ends in a zero gap
      r->segments = n;
      out_.tables[SXF_TABLE_USER_LINETYPE].push_back(r);
      // Like the user colours, but starting at 16, which goes with 15 names in kSxfLineTypeNames.
      lineType_[i.id] = 16 + userFonts++;
    } else if (nm == "LENGTH_MEASURE_WITH_UNIT") {
      Arity(i, 2);
      auto r = std::make_shared<SxfWidthRec>();
      r->width = Num(i, 0);
      out_.tables[SXF_TABLE_WIDTH].push_back(r);
      // Widths and fonts have no pre-defined names, so their numbers are plain positions in the
      // file from 1.
      width_[i.id] = ++widths;
    } else if (nm == "EXTERNALLY_DEFINED_TEXT_FONT" || nm == "DRAUGHTING_PRE_DEFINED_TEXT_FONT" ||
               nm == "PRE_DEFINED_TEXT_FONT") {
      auto r = std::make_shared<SxfFontRec>();
      // These three entities differ in their number of parameters; only the name, which comes
      // first, is needed.
      if (i.params.empty()) Bad(i, "引数が足りません");
      Copy(r->name, Str(i, 0));
      out_.tables[SXF_TABLE_FONT].push_back(r);
      font_[i.id] = ++fonts;
    } else if (nm == "COMPOSITE_CURVE") {
      Arity(i, 3);
      curveNo_[i.id] = static_cast<std::int32_t>(curveNo_.size()) + 2;
    }
  }
  // What is not shown.
  std::unordered_set<std::int64_t> hidden;
  // The whole file is searched before any visibility is applied, since the list may stand before
  // or after the things it hides.
  for (std::size_t at = 0; at < count; ++at)
    if (role(at) & kInvisibilityName) {
      const Node nd = node(at);
      const Inst& i = nd.inst;
      Arity(i, 1);
      for (const Val& v : List(i, 0)) {
        if (v.kind != Value::Ref) Bad(i, "リストに参照以外があります");
        At(v.integer, i);
        hidden.insert(v.integer);
      }
    }
  // layers and the layer table were filled side by side, so the same k means the same layer in
  // both.
  for (std::size_t k = 0; k < layers.size(); ++k)
    if (hidden.count(layers[k]))
      static_cast<SxfLayerRec*>(out_.tables[SXF_TABLE_LAYER][k].get())->shown = 0;

  // Composite curves: their occurrences give the attributes.
  std::unordered_map<std::int64_t, Inst> curveOcc;
  // The whole pass is skipped in a file without composite curves. Otherwise it notes the first
  // occurrence that points at each of them.
  for (std::size_t at = 0; at < count && !curveNo_.empty(); ++at) {
    if (!(role(at) & kCurveOccurrenceName)) continue;
    const Inst i = node(at).inst;
    if (i.params.size() == 3 && i.params[2].kind == Value::Ref &&
        curveNo_.count(i.params[2].integer))
      curveOcc.emplace(i.params[2].integer, i);
  }
  for (std::size_t at = 0; at < count && !curveNo_.empty(); ++at) {
    if (!(role(at) & kCompositeCurveName)) continue;
    const Node nd = node(at);
    const Inst& i = nd.inst;
    Assembly as;
    as.kind = SXF_ASM_CURVE;
    auto rec = std::make_shared<SxfCurveRec>();
    const auto occ = curveOcc.find(i.id);
    // A curve without an occurrence keeps the record's default attributes and visibility.
    if (occ != curveOcc.end()) {
      const SxfAttrs a = OccAttrs(occ->second);
      rec->colour = a.colour, rec->lineType = a.lineType, rec->width = a.width;
      rec->visible = hidden.count(occ->second.id) ? 0 : 1;
    }
    as.rec = rec;
    // The elements of a composite curve have no styles in the file; they get the curve's own, with
    // layer 0.
    const SxfAttrs elementAttrs{0, rec->colour, rec->lineType, rec->width};
    for (const Node& seg : RefList(i, 1)) {
      if (seg.name != "COMPOSITE_CURVE_SEGMENT") Bad(i, "複合曲線の要素が不正です");
      Arity(seg.inst, 3);
      const std::optional<Node> g = RefOrNull(seg.inst, 2);
      if (!g) Bad(seg.inst, "要素の曲線がありません");
      as.features.push_back(CurveFeature(*g, elementAttrs));
    }
    out_.assemblies[SXF_ASM_CURVE].push_back(std::move(as));
  }

  // Sub-figures and sheets.
  for (std::size_t at = 0; at < count; ++at) {
    const std::uint8_t r = role(at);
    const bool sheet = (r & kSheetName) != 0;
    if (!sheet && !(r & kSubfigureName)) continue;
    const Node nd = node(at);
    const Inst& i = nd.inst;
    // A sheet has a revision text as its fourth parameter, which a sub-figure lacks.
    Arity(i, sheet ? 4 : 3);
    Assembly as;
    as.kind = sheet ? SXF_ASM_SHEET : SXF_ASM_SUBFIG;
    std::shared_ptr<SxfSheetRec> sh;
    std::shared_ptr<SxfSubfigRec> sf;
    if (sheet) {
      sh = std::make_shared<SxfSheetRec>();
      Copy(sh->name, Str(i, 0));
      // Stands when the sheet has no "size" item; one found below replaces it.
      sh->size = 9;
      as.rec = sh;
    } else {
      sf = std::make_shared<SxfSubfigRec>();
      Copy(sf->name, Str(i, 0));
      as.rec = sf;
    }
    // A sheet lists every feature: room for them at once, and no list of
    // their nodes beside them.
    as.features.reserve(List(i, 1).size());
    // The function returns false throughout, so the list is read to its end; descriptive items and
    // the paper box go into the record, the rest become features.
    ForRefs(i, 1, [&](const Node& item) {
      const Inst& ii = item.inst;
      if (item.name == "DESCRIPTIVE_REPRESENTATION_ITEM") {
        Arity(ii, 2);
        const std::string key = Str(ii, 0), val = Str(ii, 1);
        std::int32_t v = 0;
        const auto r = std::from_chars(val.data(), val.data() + val.size(), v);
        // Applies to every descriptive item, also one whose key isn't used: its text must be a
        // whole number.
        if (r.ec != std::errc() || r.ptr != val.data() + val.size()) Bad(ii, "整数が不正です");
        if (sheet && key == "size") sh->size = v;
        else if (sheet && key == "orientation") sh->orientation = v;
        else if (!sheet && key == "kind") sf->kind = v;
        return false;
      }
      if (sheet && item.name == "PLANAR_BOX") {
        Arity(ii, 4);
        // The box's sides are read as numbers and rounded, because the record keeps the paper size
        // in integers.
        sh->width = Int(ii, 1);
        sh->height = Int(ii, 2);
        return false;
      }
      as.features.push_back(FeatureOf(item));
      return false;
    });
    // A store may hold several sheets; each becomes an assembly of its own.
    out_.assemblies[as.kind].push_back(std::move(as));
  }
}

// UTF-8 into code points; a bad sequence gives '?'.
std::vector<std::uint32_t> CodePoints(std::string_view s) {
  std::vector<std::uint32_t> r;
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The number of bytes that follow the lead byte, or -1 for a byte that can't start a sequence.
    const int n = c < 0x80             ? 0
                  : (c & 0xE0) == 0xC0 ? 1
                  : (c & 0xF0) == 0xE0 ? 2
                  : (c & 0xF8) == 0xF0 ? 3
                                       : -1;
    std::uint32_t v = n == 0 ? c : n == 1 ? (c & 0x1Fu) : n == 2 ? (c & 0x0Fu) : (c & 0x07u);
    // The sequence must end inside the text; this is settled before the bytes behind the lead byte
    // are read.
    bool ok = n >= 0 && i + static_cast<std::size_t>(n) < s.size();
    for (int k = 1; ok && k <= n; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) ok = false;
      v = (v << 6) | (t & 0x3Fu);
    }
    if (!ok) {
      r.push_back('?');
      // Only one byte is passed over after a bad sequence, so a good character right behind it is
      // still found.
      ++i;
      continue;
    }
    r.push_back(v);
    i += static_cast<std::size_t>(n) + 1;
  }
  return r;
}

}  // namespace

std::string QuoteText(std::string_view cp932) {
  std::string out = "'";
  bool ascii = true;
  for (char c : cp932)
    if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20)
      ascii = false;
  // Pure ASCII bytes are their own code points, so the conversion to UTF-8 is left out for them.
  const std::vector<std::uint32_t> cps =
      ascii ? std::vector<std::uint32_t>(cp932.begin(), cp932.end())
            : CodePoints(cw::Cp932ToUtf8(cp932));
  static const char kHex[] = "0123456789ABCDEF";
  bool wide = false;
  auto hex4 = [&](std::uint32_t u) {
    for (int s = 12; s >= 0; s -= 4) out.push_back(kHex[(u >> s) & 0xF]);
  };
  for (std::uint32_t cp : cps) {
    const bool plain = cp >= 0x20 && cp < 0x7F;
    // Ends the hexadecimal run before a plain character, which would otherwise be read as one of
    // its digits.
    if (plain && wide) {
      out += "\\X0\\";
      wide = false;
    }
    if (plain) {
      if (cp == '\'') out += "''";
      else if (cp == '\\') out += "\\\\";
      else out.push_back(static_cast<char>(cp));
      continue;
    }
    if (!wide) {
      out += "\\X2\\";
      wide = true;
    }
    // Code points beyond four hexadecimal digits are split into a surrogate pair: 0x10000 gives
    // D800 DC00.
    if (cp >= 0x10000) {
      const std::uint32_t v = cp - 0x10000;
      hex4(0xD800 + (v >> 10));
      hex4(0xDC00 + (v & 0x3FF));
    } else {
      hex4(cp);
    }
  }
  // A text that ends in a wide character still has its run open here.
  if (wide) out += "\\X0\\";
  out += '\'';
  return out;
}

Store::Store() = default;
Store::~Store() = default;

void Store::Reserve(std::size_t n) { at_.reserve(n); }

// Room for n bytes of a record, which never straddles two chunks.
unsigned char* Store::Room(std::size_t n) {
  // Starting a new chunk leaves the rest of the old one unused. Chunks never move once allocated,
  // so the record pointers in at_ and the views into them stay valid while more is added.
  if (n > left_) {
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    // A record larger than the usual 1 MiB gets a chunk of its own size.
    const std::size_t size = std::max(kChunk, n);
    chunks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(size));
    free_ = chunks_.back().get();
    left_ = size;
  }
  unsigned char* r = free_;
  free_ += n;
  left_ -= n;
  return r;
}

std::uint32_t Store::NameCode(std::string_view raw) {
  // A few names make most of a file: they are found by a cheap hash of
  // their length and ends first.
  const std::size_t n = raw.size();
  const std::size_t slot =
      n == 0 ? 0
             : (n * 31 + static_cast<unsigned char>(raw[0]) * 7 +
                static_cast<unsigned char>(raw[n - 1]) * 3 + static_cast<unsigned char>(raw[n / 2])) %
                   kRecent;
  // The slot's code is stored plus 1, so a zeroed slot reads as empty. The name is compared too,
  // as different names can share a slot.
  if (recent_[slot].code != 0 && recent_[slot].name == raw) return recent_[slot].code - 1;
  std::uint32_t code;
  const auto it = codes_.find(raw);
  if (it != codes_.end()) {
    code = it->second;
  } else {
    // The new code is the position the name takes in upper_, and raw_ grows in step, so one number
    // indexes both.
    code = static_cast<std::uint32_t>(upper_.size());
    upper_.push_back(Upper(raw));
    raw_.emplace_back(raw);
    codes_.emplace(raw_.back(), code);
  }
  // The slot holds a view of the text in raw_, not of the caller's bytes, which may be gone by the
  // next call; that text must therefore stay in place as raw_ grows.
  recent_[slot] = {std::string_view(raw_[code]), code + 1};
  return code;
}

void Store::Add(std::int64_t id, std::string_view name, std::string_view packed) {
  const auto place = static_cast<std::uint32_t>(at_.size());
  // Ids are found through a table while they stay below a few times the
  // count of instances (as files number them), through a hash beyond.
  bool seen = false;
  // The limit rises with the count: ids below 4096 qualify from the start, and after 10000
  // instances those below 24096. One huge id can't make the table huge.
  if (id >= 0 && static_cast<std::uint64_t>(id) < 2 * static_cast<std::uint64_t>(place) + 4096) {
    const auto k = static_cast<std::size_t>(id);
    if (k >= dense_.size()) {
      // The capacity is at least doubled, so ids arriving in rising order don't cause an
      // allocation each.
      if (k >= dense_.capacity()) dense_.reserve(std::max(k + 1, dense_.capacity() * 2));
      while (dense_.size() <= k) dense_.push_back(0);
    }
    // The id may have gone into the hash earlier, when the limit was still below it, so both
    // places are asked.
    seen = dense_[k] != 0 || (!sparse_.empty() && sparse_.count(id));
    // Stored plus 1, as 0 marks an unused place. A repeated id leaves the first instance's entry
    // alone.
    if (!seen) dense_[k] = place + 1;
  } else {
    seen = (id >= 0 && static_cast<std::uint64_t>(id) < dense_.size() &&
            dense_[static_cast<std::size_t>(id)] != 0) ||
           !sparse_.emplace(id, place).second;
  }
  // Only the first repetition is noted, by its place. Adding goes on, and the reader reports it
  // later.
  if (seen && !hasDuplicate_) {
    hasDuplicate_ = true;
    duplicate_ = place;
  }

  // Two variable-length numbers of at most ten bytes each.
  unsigned char head[20];
  unsigned char* h = PutVarint(head, static_cast<std::uint64_t>(id));
  h = PutVarint(h, NameCode(name));
  const auto n = static_cast<std::size_t>(h - head);
  // Header and parameters go into one piece of memory, because NodeAt reads straight on from one
  // to the other.
  unsigned char* r = Room(n + packed.size());
  std::memcpy(r, head, n);
  std::memcpy(r + n, packed.data(), packed.size());
  // Also done for a repeated id, so that the places counted above always match the positions in
  // at_.
  at_.push_back(r);
}

const unsigned char* Store::FindSparse(std::int64_t id) const {
  const auto it = sparse_.find(id);
  return it == sparse_.end() ? nullptr : at_[it->second];
}

bool ReadGraph(const Store& store, Content* out, std::string* error) {
  try {
    GraphReader(store, out).Run();
    return true;
  } catch (const Stop& s) {
    *error = s.why;
  } catch (const std::bad_alloc&) {
    *error = J("メモリが足りません");
  }
  // A failed read may have filled some tables and assemblies already; the caller gets them back
  // empty.
  for (auto& t : out->tables) t.clear();
  for (auto& a : out->assemblies) a.clear();
  return false;
}

bool WriteGraph(const Content& content, const Header& h, std::string* out, std::string* error,
                const std::function<void(std::string*)>& spill) {
  std::string& f = *out;
  // The header is appended directly, since its form is fixed and it has no instance numbers; only
  // its texts need quoting.
  f += "ISO-10303-21;\r\nHEADER;\r\n";
  f += "FILE_DESCRIPTION(('SXF level2 AP202'),'2;1');\r\n";
  f += "FILE_NAME(" + QuoteText(h.fileName) + "," + QuoteText(h.time) + ",(" + QuoteText(h.author) +
       "),(" + QuoteText(h.organisation) + ")," + QuoteText(h.text3) + "," + QuoteText(h.text4) +
       ",'');\r\n";
  f += "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\nENDSEC;\r\nDATA;\r\n";
  try {
    GraphWriter(content, out, spill).Run();
  } catch (const Stop& s) {
    *error = s.why;
    // What was written up to the failure stays in *out or has been handed to spill already, so on
    // false the caller must discard it.
    return false;
  }
  f += "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
  // Run hands over only when enough text has gathered, so the remainder and the closing lines go
  // out here.
  if (spill) spill(out);
  return true;
}

}  // namespace tv::sxf202
