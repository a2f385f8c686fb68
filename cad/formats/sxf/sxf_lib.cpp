#include "cad/formats/sxf/sxf_lib.h"

#include <fcntl.h>

#include <array>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "cad/formats/sxf/sxf_ap202.h"
#include "cad/formats/sxf/sxf_codes.h"
#include "cad/formats/sxf/sxf_number.h"
#include "cad/formats/sxf/sxf_p21.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/file_error.h"
#include "platform/ini_file.h"
#include "platform/mbcs.h"
#include "platform/regular_file.h"

namespace tv {

namespace {

// ---- error codes of SXFPopMsg ----------------------------------------------------------
enum : int {
  kErrState = -1,  // call out of order
  kErrOpen = -2,  // file cannot be read or written
  kErrFormat = -3,  // not a well-formed file
  kErrRecord = -4,  // a record with bad fields
  kErrName = -5,  // unknown feature or kind
  kErrId = -6,  // a composite curve id that names none
  kErrNoVariant = -7,  // the open of one form asked for the other
};

std::string J(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// ---- fields ---------------------------------------------------------------------------------

// The common forms, read at once: "-"? digits for an integer of at most
// nine digits; "-"? digits ("." digits)? of at most fifteen digits for a
// real, whose value is then its digits over a power of ten, both exact in
// a double, so one division gives the correctly rounded value that
// from_chars gives.  False for anything else (read the general way).
bool QuickInt(std::string_view t, std::int32_t* out) {
  std::size_t i = 0;
  const bool minus = !t.empty() && t[0] == '-';
  if (minus) ++i;
  if (t.size() - i < 1 || t.size() - i > 9) return false;
  std::int32_t v = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = minus ? -v : v;
  return true;
}

bool QuickReal(std::string_view t, double* out) {
  static constexpr double kTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = t.data();
  const char* const e = p + t.size();
  const bool minus = p < e && *p == '-';
  if (minus) ++p;
  // The digits before and after the point in one number (wrapping past
  // sixteen digits is harmless: more than fifteen are refused below).
  std::uint64_t digits = 0;
  const char* const whole = p;
  while (p < e && static_cast<unsigned char>(*p - '0') < 10) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
  const std::ptrdiff_t wholeCount = p - whole;
  if (wholeCount == 0) return false;  // "", "-", ".5"
  std::ptrdiff_t decimals = 0;
  if (p < e) {
    if (*p != '.') return false;
    const char* const fraction = ++p;
    while (p < e && static_cast<unsigned char>(*p - '0') < 10) digits = digits * 10 + static_cast<unsigned>(*p++ - '0');
    if (p != e) return false;
    decimals = p - fraction;
    if (decimals == 0) return false;  // "5."
  }
  if (wholeCount + decimals > 15) return false;
  double v = static_cast<double>(digits);
  if (decimals > 0) v /= kTen[decimals];
  *out = minus ? -v : v;
  return true;
}

bool ParseInt(std::string_view t, std::int32_t* out) {
  if (QuickInt(t, out)) return true;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  std::int64_t v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

bool ParseReal(std::string_view t, double* out) {
  if (QuickReal(t, out)) return true;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v))
    return false;
  *out = v;
  return true;
}

// "(a,b,c)" into its items; false when not a parenthesised list.
bool SplitList(std::string_view t, std::vector<std::string_view>* items) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (t.size() < 2 || t.front() != '(' || t.back() != ')') return false;
  t = t.substr(1, t.size() - 2);
  items->clear();
  std::size_t b = 0;
  bool blank = true;
  for (char c : t)
    if (c != ' ') blank = false;
  if (blank) return true;
  for (;;) {
    const std::size_t e = t.find(',', b);
    items->push_back(t.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
    if (e == std::string_view::npos) break;
    b = e + 1;
  }
  return true;
}

void AppendReal(std::string* out, double v) {
  if (v == 0) v = 0;  // no "-0"
  char buf[64];
  out->append(buf, static_cast<std::size_t>(sxf::ShortestReal(buf, buf + sizeof buf, v) - buf));
}

void AppendInt(std::string* out, std::int64_t v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out->append(buf, static_cast<std::size_t>(r.ptr - buf));
}

// A text in the \'…\' form: CP932 bytes as they are, a single-byte
// backslash doubled.
void AppendText(std::string* out, std::string_view s) {
  out->append("\\'");
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (cw::IsDBCSLeadByte(c) && i + 1 < s.size()) {
      out->append(s.substr(i, 2));
      ++i;
      continue;
    }
    if (c == '\\') out->push_back('\\');
    if (c == '\r' || c == '\n') {
      out->push_back(' ');
      continue;
    }
    out->push_back(static_cast<char>(c));
  }
  out->append("\\'");
}

// The parameters as the fields see them: their texts, and which are
// strings (all when `strings` is null).
struct Args {
  const std::string_view* text = nullptr;
  const std::uint8_t* strings = nullptr;
  std::size_t size = 0;
};

// The arguments of an instance: views of the stream's simple texts, or of
// the parameters (kept in the two scratch vectors).
struct ArgScratch {
  std::vector<std::string_view> texts;
  std::vector<std::uint8_t> strings;
};

Args ArgsOf(const std::vector<p21::Value>& params, ArgScratch* scratch) {
  scratch->texts.clear();
  scratch->strings.clear();
  for (const p21::Value& v : params) {
    scratch->texts.push_back(v.text);
    scratch->strings.push_back(v.kind == p21::Value::String ? 1 : 0);
  }
  return {scratch->texts.data(), scratch->strings.data(), params.size()};
}

// The arguments of the instance the stream read last.
Args ArgsOf(const p21::InstanceStream& in, const p21::Instance& inst, ArgScratch* scratch) {
  if (in.Simple()) return {in.Texts().data(), nullptr, in.Texts().size()};
  return ArgsOf(inst.params, scratch);
}

// Reads the fields of a record from the instance's parameters, in order.
class FieldReader {
 public:
  explicit FieldReader(const Args& params) : params_(params) {}
  bool ok() const { return ok_ && i_ == params_.size; }
  bool okSoFar() const { return ok_; }
  const std::string& error() const { return err_; }
  void Fail(const char* why) {
    if (ok_) err_ = J(why) + " (" + std::to_string(i_) + ")";
    ok_ = false;
  }

  void I(std::int32_t& v) {
    const std::string_view* t = Next();
    if (t && !ParseInt(*t, &v)) Fail("整数が不正です");
  }
  void D(double& v) {
    const std::string_view* t = Next();
    if (t && !ParseReal(*t, &v)) Fail("実数が不正です");
  }
  void S(char (&f)[SXF_NAME_SIZE]) {
    const std::string_view* t = Next();
    if (t) cw::MbCopyToField(f, *t);
  }
  void L(std::vector<double>& v) {
    const std::string_view* t = Next();
    if (!t) return;
    if (!SplitList(*t, &items_)) return Fail("リストが不正です");
    v.assign(items_.size(), 0.0);
    for (std::size_t k = 0; k < items_.size(); ++k)
      if (!ParseReal(items_[k], &v[k])) return Fail("実数が不正です");
  }
  void N(std::vector<std::int32_t>& v) {
    const std::string_view* t = Next();
    if (!t) return;
    if (!SplitList(*t, &items_)) return Fail("リストが不正です");
    v.assign(items_.size(), 0);
    for (std::size_t k = 0; k < items_.size(); ++k)
      if (!ParseInt(items_[k], &v[k])) return Fail("整数が不正です");
  }
  // A list of exactly `count` (1..max) numbers.
  void IA(std::int32_t* a, int max, std::int32_t count) {
    std::vector<std::int32_t> v;
    N(v);
    if (!ok_) return;
    if (count < 0 || count > max || v.size() != static_cast<std::size_t>(count))
      return Fail("個数がリストと合いません");
    std::copy(v.begin(), v.end(), a);
  }
  void DA(double* a, int max, std::int32_t count) {
    std::vector<double> v;
    L(v);
    if (!ok_) return;
    if (count < 0 || count > max || v.size() != static_cast<std::size_t>(count))
      return Fail("個数がリストと合いません");
    std::copy(v.begin(), v.end(), a);
  }

 private:
  const std::string_view* Next() {
    if (!ok_) return nullptr;
    if (i_ >= params_.size) {
      Fail("引数が足りません");
      return nullptr;
    }
    const std::size_t i = i_++;
    if (params_.strings && !params_.strings[i]) {
      Fail("引数が文字列ではありません");
      return nullptr;
    }
    return &params_.text[i];
  }
  const Args params_;
  std::size_t i_ = 0;
  bool ok_ = true;
  std::string err_;
  std::vector<std::string_view> items_;
};

// Writes the fields of a record as the instance's parameters.
class FieldWriter {
 public:
  explicit FieldWriter(std::string* out) : out_(out) {}
  // A number in quotes, made in one piece.
  void I(const std::int32_t& v) {
    char buf[32];
    char* at = Head(buf);
    at = std::to_chars(at, buf + sizeof buf - 1, v).ptr;
    *at++ = '\'';
    out_->append(buf, static_cast<std::size_t>(at - buf));
  }
  void D(const double& v) {
    char buf[64];
    char* at = Head(buf);
    at = sxf::ShortestReal(at, buf + sizeof buf - 1, v == 0 ? 0.0 : v);  // no "-0"
    *at++ = '\'';
    out_->append(buf, static_cast<std::size_t>(at - buf));
  }
  void S(const char (&f)[SXF_NAME_SIZE]) {
    Sep();
    AppendText(out_, std::string_view(f, strnlen(f, SXF_NAME_SIZE)));
  }
  void L(const std::vector<double>& v) {
    Open();
    out_->push_back('(');
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (k) out_->push_back(',');
      AppendReal(out_, v[k]);
    }
    out_->push_back(')');
    Close();
  }
  void N(const std::vector<std::int32_t>& v) {
    Open();
    out_->push_back('(');
    for (std::size_t k = 0; k < v.size(); ++k) {
      if (k) out_->push_back(',');
      AppendInt(out_, v[k]);
    }
    out_->push_back(')');
    Close();
  }
  void IA(const std::int32_t* a, int max, std::int32_t count) {
    const int n = count < 0 ? 0 : count > max ? max : count;
    N(std::vector<std::int32_t>(a, a + n));
  }
  void DA(const double* a, int max, std::int32_t count) {
    const int n = count < 0 ? 0 : count > max ? max : count;
    L(std::vector<double>(a, a + n));
  }

 private:
  void Sep() {
    if (!first_) out_->push_back(',');
    first_ = false;
  }
  // The separator and the opening quote into buf; the end.
  char* Head(char* buf) {
    if (!first_) *buf++ = ',';
    first_ = false;
    *buf++ = '\'';
    return buf;
  }
  void Open() {
    Sep();
    out_->push_back('\'');
  }
  void Close() { out_->push_back('\''); }
  std::string* out_;
  bool first_ = true;
};

// ---- the records' fields, in file order (one visit serves reading and writing) ------------
// SxfFields(v, f...) visits each field by its type: an integer, a real, a
// name, a list of reals or integers, or one of the groups of fields the
// records share.  The counted arrays go through v.IA and v.DA.
template <class V, class... F>
void SxfFields(V& v, F&... f);

template <class V>
void SxfField(V& v, std::int32_t& f) {
  v.I(f);
}
template <class V>
void SxfField(V& v, double& f) {
  v.D(f);
}
template <class V>
void SxfField(V& v, char (&f)[SXF_NAME_SIZE]) {
  v.S(f);
}
template <class V>
void SxfField(V& v, std::vector<double>& f) {
  v.L(f);
}
template <class V>
void SxfField(V& v, std::vector<std::int32_t>& f) {
  v.N(f);
}
template <class V>
void SxfField(V& v, SxfAttrs& a) {
  SxfFields(v, a.layer, a.colour, a.lineType, a.width);
}
template <class V>
void SxfField(V& v, SxfTextBlock& t) {
  SxfFields(v, t.font, t.text, t.x, t.y, t.height, t.width, t.spacing, t.angle, t.slant, t.basePoint,
         t.direction);
}
template <class V>
void SxfField(V& v, SxfExtLine& e) {
  SxfFields(v, e.shown, e.baseX, e.baseY, e.x1, e.y1, e.x2, e.y2);
}
template <class V>
void SxfField(V& v, SxfArrow& a) {
  SxfFields(v, a.code, a.shown, a.x, a.y, a.size);
}

template <class V, class... F>
void SxfFields(V& v, F&... f) {
  (SxfField(v, f), ...);
}

template <class V>
void Visit(V& v, SxfLayerRec& r) {
  SxfFields(v, r.name, r.shown);
}
template <class V>
void Visit(V& v, SxfColourRec& r) {
  SxfFields(v, r.name);
}
template <class V>
void Visit(V& v, SxfUserColourRec& r) {
  SxfFields(v, r.red, r.green, r.blue);
}
template <class V>
void Visit(V& v, SxfLineTypeRec& r) {
  SxfFields(v, r.name);
}
template <class V>
void Visit(V& v, SxfUserLineTypeRec& r) {
  SxfFields(v, r.name, r.segments);
  v.DA(r.pitch, 8, r.segments);
}
template <class V>
void Visit(V& v, SxfWidthRec& r) {
  SxfFields(v, r.width);
}
template <class V>
void Visit(V& v, SxfFontRec& r) {
  SxfFields(v, r.name);
}
template <class V>
void Visit(V& v, SxfSheetRec& r) {
  SxfFields(v, r.name, r.size, r.orientation, r.width, r.height);
}
template <class V>
void Visit(V& v, SxfSubfigRec& r) {
  SxfFields(v, r.name, r.kind);
}
template <class V>
void Visit(V& v, SxfCurveRec& r) {
  SxfFields(v, r.colour, r.lineType, r.width, r.visible);
}
template <class V>
void Visit(V& v, SxfPointMarkerRec& r) {
  SxfFields(v, r.layer, r.colour, r.x, r.y, r.code, r.angle, r.scale);
}
template <class V>
void Visit(V& v, SxfLineRec& r) {
  SxfFields(v, r.a, r.x1, r.y1, r.x2, r.y2);
}
template <class V>
void Visit(V& v, SxfPolylineRec& r) {
  SxfFields(v, r.a, r.count, r.xs, r.ys);
}
template <class V>
void Visit(V& v, SxfCircleRec& r) {
  SxfFields(v, r.a, r.cx, r.cy, r.radius);
}
template <class V>
void Visit(V& v, SxfArcRec& r) {
  SxfFields(v, r.a, r.cx, r.cy, r.radius, r.direction, r.start, r.end);
}
template <class V>
void Visit(V& v, SxfEllipseRec& r) {
  SxfFields(v, r.a, r.cx, r.cy, r.rx, r.ry, r.rotation);
}
template <class V>
void Visit(V& v, SxfEllipseArcRec& r) {
  SxfFields(v, r.a, r.cx, r.cy, r.rx, r.ry, r.direction, r.rotation, r.start, r.end);
}
template <class V>
void Visit(V& v, SxfTextRec& r) {
  SxfFields(v, r.layer, r.colour, r.font, r.text, r.x, r.y, r.height, r.width, r.spacing, r.angle,
         r.slant, r.basePoint, r.direction);
}
template <class V>
void Visit(V& v, SxfSplineRec& r) {
  SxfFields(v, r.a, r.open, r.count, r.xs, r.ys);
}
template <class V>
void Visit(V& v, SxfLinearDimRec& r) {
  SxfFields(v, r.a, r.x1, r.y1, r.x2, r.y2, r.ext[0], r.ext[1], r.arrow[0], r.arrow[1], r.textShown,
         r.text);
}
template <class V>
void Visit(V& v, SxfRadiusDimRec& r) {
  SxfFields(v, r.a, r.x1, r.y1, r.x2, r.y2, r.arrow, r.textShown, r.text);
}
template <class V>
void Visit(V& v, SxfDiameterDimRec& r) {
  SxfFields(v, r.a, r.x1, r.y1, r.x2, r.y2, r.arrow[0], r.arrow[1], r.textShown, r.text);
}
template <class V>
void Visit(V& v, SxfAngularDimRec& r) {
  SxfFields(v, r.a, r.cx, r.cy, r.radius, r.start, r.end, r.ext[0], r.ext[1], r.arrow[0], r.arrow[1],
         r.textShown, r.text);
}
template <class V>
void Visit(V& v, SxfLabelRec& r) {
  SxfFields(v, r.a, r.count, r.xs, r.ys, r.arrowCode, r.arrowSize, r.textShown, r.text);
}
template <class V>
void Visit(V& v, SxfBalloonRec& r) {
  SxfFields(v, r.a, r.count, r.xs, r.ys, r.cx, r.cy, r.radius, r.arrowCode, r.arrowSize, r.textShown,
         r.text);
}
template <class V>
void Visit(V& v, SxfFillColourRec& r) {
  SxfFields(v, r.layer, r.colour, r.boundary, r.holeCount, r.holes);
}
template <class V>
void Visit(V& v, SxfFillHatchRec& r) {
  SxfFields(v, r.layer, r.lines);
  v.IA(r.colour, 4, r.lines);
  v.IA(r.lineType, 4, r.lines);
  v.IA(r.width, 4, r.lines);
  v.DA(r.startX, 4, r.lines);
  v.DA(r.startY, 4, r.lines);
  v.DA(r.spacing, 4, r.lines);
  v.DA(r.angle, 4, r.lines);
  SxfFields(v, r.boundary, r.holeCount, r.holes);
}
template <class V>
void Visit(V& v, SxfFillTilesRec& r) {
  SxfFields(v, r.layer, r.name, r.colour, r.x, r.y, r.vector1, r.angle1, r.vector2, r.angle2, r.scaleX,
         r.scaleY, r.angle, r.boundary, r.holeCount, r.holes);
}
template <class V>
void Visit(V& v, SxfSfigLocateRec& r) {
  SxfFields(v, r.layer, r.name, r.x, r.y, r.angle, r.ratioX, r.ratioY);
}

// Counts that must agree with their lists.
template <class R>
const char* CheckCounts(const R&) {
  return nullptr;
}
template <class R>
const char* CheckVertices(const R& r, int min) {
  if (r.count < min || r.xs.size() != static_cast<std::size_t>(r.count) ||
      r.ys.size() != r.xs.size())
    return "頂点数がリストと合いません";
  return nullptr;
}
const char* CheckCounts(const SxfPolylineRec& r) { return CheckVertices(r, 2); }
const char* CheckCounts(const SxfSplineRec& r) { return CheckVertices(r, 2); }
const char* CheckCounts(const SxfLabelRec& r) { return CheckVertices(r, 2); }
const char* CheckCounts(const SxfBalloonRec& r) { return CheckVertices(r, 1); }
template <class R>
const char* CheckHoles(const R& r) {
  if (r.holeCount < 0 || r.holes.size() != static_cast<std::size_t>(r.holeCount))
    return "穴の数がリストと合いません";
  return nullptr;
}
const char* CheckCounts(const SxfFillColourRec& r) { return CheckHoles(r); }
const char* CheckCounts(const SxfFillHatchRec& r) {
  if (r.lines < 1 || r.lines > 4) return "ハッチング線の数が不正です";
  return CheckHoles(r);
}
const char* CheckCounts(const SxfFillTilesRec& r) { return CheckHoles(r); }
const char* CheckCounts(const SxfUserLineTypeRec& r) {
  if (r.segments < 0 || r.segments > 8) return "ピッチの数が不正です";
  return nullptr;
}

// The type-erased operations of one record type.
struct RecordOps {
  const char* fileName;  // instance name in the file
  std::shared_ptr<void> (*parse)(const Args&, std::string* err);
  // As parse, into a heap record of the caller's (destroy), or null.
  void* (*make)(const Args&, std::string* err);
  // As parse, the record only checked.
  bool (*valid)(const Args&, std::string* err);
  // As parse, into a record of blank()'s, made afresh first.
  bool (*into)(const Args&, void* rec, std::string* err);
  std::shared_ptr<void> (*blank)();
  void (*write)(const void*, std::string* out);
  void* (*clone)(const void*);
  std::shared_ptr<void> (*share)(const void*);  // a copy with its count in one block
  void (*destroy)(void*);
  void (*copyTo)(const void*, void*);
  const char* (*check)(const void*);
};

// The fields of params into rec; false with *err.
template <class R>
bool ReadRecord(const Args& params, R* rec, std::string* err) {
  FieldReader rd(params);
  Visit(rd, *rec);
  if (!rd.okSoFar()) {
    *err = rd.error();
    return false;
  }
  if (!rd.ok()) {
    *err = J("引数が多すぎます");
    return false;
  }
  if (const char* why = CheckCounts(*rec)) {
    *err = J(why);
    return false;
  }
  return true;
}

template <class R>
RecordOps MakeOps(const char* fileName) {
  RecordOps ops;
  ops.fileName = fileName;
  ops.parse = [](const Args& params, std::string* err) -> std::shared_ptr<void> {
    auto rec = std::make_shared<R>();
    if (!ReadRecord(params, rec.get(), err)) return nullptr;
    return rec;
  };
  ops.make = [](const Args& params, std::string* err) -> void* {
    auto rec = std::make_unique<R>();
    if (!ReadRecord(params, rec.get(), err)) return nullptr;
    return rec.release();
  };
  ops.valid = [](const Args& params, std::string* err) {
    R rec;
    return ReadRecord(params, &rec, err);
  };
  ops.into = [](const Args& params, void* rec, std::string* err) {
    R& r = *static_cast<R*>(rec);
    r = R{};
    return ReadRecord(params, &r, err);
  };
  ops.blank = []() -> std::shared_ptr<void> { return std::make_shared<R>(); };
  ops.write = [](const void* rec, std::string* out) {
    FieldWriter w(out);
    Visit(w, *const_cast<R*>(static_cast<const R*>(rec)));
  };
  ops.clone = [](const void* rec) -> void* { return new R(*static_cast<const R*>(rec)); };
  ops.share = [](const void* rec) -> std::shared_ptr<void> {
    return std::make_shared<R>(*static_cast<const R*>(rec));
  };
  ops.destroy = [](void* rec) { delete static_cast<R*>(rec); };
  ops.copyTo = [](const void* from, void* to) { *static_cast<R*>(to) = *static_cast<const R*>(from); };
  ops.check = [](const void* rec) { return CheckCounts(*static_cast<const R*>(rec)); };
  return ops;
}

const RecordOps& TableOps(int kind) {  // 1-7
  static const RecordOps ops[7] = {
      MakeOps<SxfLayerRec>("layer_feature"),
      MakeOps<SxfColourRec>("pre_defined_colour_feature"),
      MakeOps<SxfUserColourRec>("user_defined_colour_feature"),
      MakeOps<SxfLineTypeRec>("pre_defined_font_feature"),
      MakeOps<SxfUserLineTypeRec>("user_defined_font_feature"),
      MakeOps<SxfWidthRec>("width_feature"),
      MakeOps<SxfFontRec>("text_font_feature"),
  };
  return ops[kind - 1];
}

const RecordOps& AssemblyOps(int kind) {  // 1-3
  static const RecordOps ops[3] = {
      MakeOps<SxfSheetRec>("drawing_sheet_feature"),
      MakeOps<SxfSubfigRec>("sfig_org_feature"),
      MakeOps<SxfCurveRec>("composite_curve_org_feature"),
  };
  return ops[kind - 1];
}

constexpr const char* kFeatureNames[SXF_FEATURE_KINDS] = {
    "POINT_MARKER",
    "LINE",
    "POLYLINE",
    "CIRCLE",
    "ARC",
    "ELLIPSE",
    "ELLIPSE_ARC",
    "TEXT",
    "SPLINE",
    "LINEAR_DIMENSION",
    "RADIUS_DIMENSION",
    "DIAMETER_DIMENSION",
    "ANGULAR_DIMENSION",
    "LABEL",
    "BALLOON",
    "FILL_AREA_STYLE_COLOUR",
    "FILL_AREA_STYLE_HATCHING",
    "FILL_AREA_STYLE_TILES",
    "SFIG_LOCATE",
};

const RecordOps& FeatureOps(int kind) {
  static const RecordOps ops[SXF_FEATURE_KINDS] = {
      MakeOps<SxfPointMarkerRec>("point_marker_feature"),
      MakeOps<SxfLineRec>("line_feature"),
      MakeOps<SxfPolylineRec>("polyline_feature"),
      MakeOps<SxfCircleRec>("circle_feature"),
      MakeOps<SxfArcRec>("arc_feature"),
      MakeOps<SxfEllipseRec>("ellipse_feature"),
      MakeOps<SxfEllipseArcRec>("ellipse_arc_feature"),
      MakeOps<SxfTextRec>("text_feature"),
      MakeOps<SxfSplineRec>("spline_feature"),
      MakeOps<SxfLinearDimRec>("linear_dimension_feature"),
      MakeOps<SxfRadiusDimRec>("radius_dimension_feature"),
      MakeOps<SxfDiameterDimRec>("diameter_dimension_feature"),
      MakeOps<SxfAngularDimRec>("angular_dimension_feature"),
      MakeOps<SxfLabelRec>("label_feature"),
      MakeOps<SxfBalloonRec>("balloon_feature"),
      MakeOps<SxfFillColourRec>("fill_area_style_colour_feature"),
      MakeOps<SxfFillHatchRec>("fill_area_style_hatching_feature"),
      MakeOps<SxfFillTilesRec>("fill_area_style_tiles_feature"),
      MakeOps<SxfSfigLocateRec>("sfig_locate_feature"),
  };
  return ops[kind];
}

// The curve numbers a fill record carries.
template <class R>
bool MapCurveIds(R* r, const std::function<bool(std::int32_t*)>& map) {
  if (!map(&r->boundary)) return false;
  for (std::int32_t& h : r->holes)
    if (!map(&h)) return false;
  return true;
}
bool MapFillIds(int kind, void* rec, const std::function<bool(std::int32_t*)>& map) {
  switch (kind) {
    case SXF_FILL_COLOUR: return MapCurveIds(static_cast<SxfFillColourRec*>(rec), map);
    case SXF_FILL_HATCHING: return MapCurveIds(static_cast<SxfFillHatchRec*>(rec), map);
    case SXF_FILL_TILES: return MapCurveIds(static_cast<SxfFillTilesRec*>(rec), map);
    default: return true;
  }
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}
std::string Upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

// ---- the file being written -----------------------------------------------------------------
// The temporary file of an atomic save, filled through a buffer as the
// records come, so that a drawing of any size never stands in memory as a
// whole file: it replaces the target only at Commit, and goes (the target
// untouched) when the state is cleared without it.  A failed write is kept
// (with its errno) and reported at the close; later bytes are dropped.
class OutFile {
 public:
  static constexpr std::size_t kSpill = std::size_t{1} << 18;  // bytes buffered before a write

  // false with *osError the system's reason when the file cannot be made.
  bool Create(const std::string& path, int* osError) {
    file_ = std::make_unique<cw::AtomicFile>();
    cw::CFileException fe;
    if (file_->Create(path, &fe)) return true;
    *osError = fe.m_lOsError;
    file_.reset();
    return false;
  }
  bool IsOpen() const { return file_ != nullptr; }
  // The buffer to append to; Spill() after appending.
  std::string& Buf() { return buf_; }
  void Spill() {
    if (buf_.size() >= kSpill) Flush();
  }
  // Where the next byte appended lands in the file.
  std::uint64_t Offset() const { return size_ + buf_.size(); }
  void Flush() {
    if (!buf_.empty()) PutAt(size_, buf_);
    size_ += buf_.size();
    buf_.clear();
  }
  // Reserves n bytes at the current end (written later with Splice).
  void Skip(std::uint64_t n) {
    Flush();
    size_ += n;
  }
  // Replaces the `was` bytes at `at` by bytes, moving everything after
  // them; the bytes appended so far are flushed first.
  void Splice(std::uint64_t at, std::uint64_t was, std::string_view bytes) {
    Flush();
    if (failed_) return;
    const std::uint64_t tail = at + was, end = size_;
    const auto grow = static_cast<std::int64_t>(bytes.size()) - static_cast<std::int64_t>(was);
    std::string chunk(std::min<std::uint64_t>(kSpill, end - std::min(end, tail)), '\0');
    if (grow > 0) {
      for (std::uint64_t pos = end; pos > tail && !failed_;) {
        const std::uint64_t n = std::min<std::uint64_t>(chunk.size(), pos - tail);
        pos -= n;
        GetAt(pos, &chunk[0], n);
        PutAt(pos + static_cast<std::uint64_t>(grow), std::string_view(chunk.data(), n));
      }
    } else if (grow < 0) {
      for (std::uint64_t pos = tail; pos < end && !failed_;) {
        const std::uint64_t n = std::min<std::uint64_t>(chunk.size(), end - pos);
        GetAt(pos, &chunk[0], n);
        PutAt(pos - static_cast<std::uint64_t>(-grow), std::string_view(chunk.data(), n));
        pos += n;
      }
      if (!failed_ && ::ftruncate(file_->Handle(), static_cast<off_t>(end + grow)) != 0) Failed();
    }
    PutAt(at, bytes);
    size_ = end + grow;
  }
  // Written, flushed and made the target; false with errno set.
  bool Commit() {
    Flush();
    if (failed_) {
      errno = errno_;
      return false;
    }
    cw::CFileException error;
    if (file_->Commit(&error)) return true;
    errno = error.m_lOsError ? static_cast<int>(error.m_lOsError) : EIO;
    return false;
  }

 private:
  void Failed() {
    if (!failed_) errno_ = errno ? errno : EIO;
    failed_ = true;
  }
  void PutAt(std::uint64_t at, std::string_view bytes) {
    while (!failed_ && !bytes.empty()) {
      const ssize_t n = ::pwrite(file_->Handle(), bytes.data(), bytes.size(), static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Failed();
      bytes.remove_prefix(static_cast<std::size_t>(n));
      at += static_cast<std::uint64_t>(n);
    }
  }
  void GetAt(std::uint64_t at, char* to, std::uint64_t n) {
    while (!failed_ && n > 0) {
      const ssize_t r = ::pread(file_->Handle(), to, n, static_cast<off_t>(at));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return Failed();
      to += r;
      at += static_cast<std::uint64_t>(r);
      n -= static_cast<std::uint64_t>(r);
    }
  }

  std::unique_ptr<cw::AtomicFile> file_;
  std::string buf_;
  std::uint64_t size_ = 0;  // bytes in the file (written or reserved)
  bool failed_ = false;
  int errno_ = 0;
};

// ---- the library's state -------------------------------------------------------------------
using Feature = sxf202::Feature;
using Assembly = sxf202::Assembly;

// An assembly as read: its features as entries, each either a feature of
// the plain form read again from the file when it is served (its kind in
// the low byte, its offset in the file above) or one kept whole in `kept`
// (kKeptEntry in the low byte, its index in `kept` above): those of the
// AP202 form, fills, features the library has no record for, and
// instances with a comment inside.
struct ReadAssembly {
  int kind = 0;
  std::shared_ptr<void> rec;
  std::vector<std::uint64_t> entries;
  std::vector<Feature> kept;
};
constexpr std::uint64_t kKeptEntry = 0xFF;

struct LibState {
  int mode = -1;  // -1 closed, 0 reading, 1 writing
  // last error
  bool hasMsg = false;
  std::string msgSource, msgText;
  int msgCode = 0;
  // reading
  std::vector<std::shared_ptr<void>> tables[8];
  std::size_t tablePos[8]{};
  std::vector<ReadAssembly> assemblies[4];
  std::size_t asmPos[4]{};
  const ReadAssembly* current = nullptr;
  std::size_t featurePos = 0;
  std::unique_ptr<p21::InstanceStream> stream;  // the plain form's file, for the features
  p21::Instance again;  // the instance read again (its storage reused)
  std::shared_ptr<void> lent[SXF_FEATURE_KINDS];  // the records lent, one of each kind
  ArgScratch scratch;
  // writing
  std::string path;
  int openOsError = 0;  // why the file could not be made (errno value)
  std::string headerTexts[3];
  // The plain form goes to the file as it is written: the header's place
  // is kept (its time is the close's), tables written while an assembly
  // is open are moved in before that assembly's features.
  std::shared_ptr<OutFile> out;
  std::uint64_t headerBytes = 0;  // the place kept for the header
  std::uint64_t pendingAt = 0;  // where the open assembly's features begin
  int pendingKind = 0;
  std::shared_ptr<void> pendingRec;
  std::int64_t nextId = 1;
  std::vector<std::int64_t> curveIds;  // instance id of curve k (k from 1)
  bool writeFailed = false;
  // the AP202 form: what was written, made into the graph at the close
  sxf202::Content content;
  std::size_t curvesWritten = 0;
};

// The two forms are two libraries with a state each; the "_AP202" calls
// run the shared code on the second state.
bool g_ap202 = false;
LibState& S() {
  static LibState plain, ap202;
  return g_ap202 ? ap202 : plain;
}
class UseAp202 {
 public:
  UseAp202() : was_(g_ap202) { g_ap202 = true; }
  ~UseAp202() { g_ap202 = was_; }
  UseAp202(const UseAp202&) = delete;
  UseAp202& operator=(const UseAp202&) = delete;

 private:
  bool was_;
};
// A call of the shared code on the AP202 state.
template <class F, class... A>
auto OnAp202(F f, A&&... a) {
  UseAp202 use;
  return f(std::forward<A>(a)...);
}
// A call on the state of the form a kind flag names (1 plain, else AP202).
template <class F, class... A>
auto OnForm(int kindFlag, F f, A&&... a) {
  if (kindFlag == 1) return f(std::forward<A>(a)...);
  return OnAp202(f, std::forward<A>(a)...);
}
std::string& TimeText() {
  static std::string t;
  return t;
}
std::size_t& InstanceLimit() {
  static std::size_t n = 20'000'000;
  return n;
}

int Error(const char* source, int code, const std::string& text) {
  LibState& s = S();
  s.hasMsg = true;
  s.msgSource = source;
  if (g_ap202 && s.msgSource.find("AP202") == std::string::npos) {
    if (s.msgSource == "SXFopen_part21") s.msgSource = "SXFopen";
    if (s.msgSource == "SXFclose_part21") s.msgSource = "SXFclose";
    s.msgSource += "_AP202";
  }
  s.msgCode = code;
  s.msgText = text;
  return code;
}

void ClearState() {
  LibState& s = S();
  const bool hasMsg = s.hasMsg;
  std::string src = std::move(s.msgSource), text = std::move(s.msgText);
  const int code = s.msgCode;
  s = LibState{};
  s.hasMsg = hasMsg;
  s.msgSource = std::move(src);
  s.msgText = std::move(text);
  s.msgCode = code;
}

void CopyHeader(char* buf, std::string_view text) {
  if (!buf) return;
  const std::size_t n = cw::MbSafeLength(text, SXF_HEADER_SIZE - 1);
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
}

// The first string of a header parameter (a string or a list of strings).
std::string HeaderText(const p21::Instance* inst, std::size_t i) {
  if (!inst || i >= inst->params.size()) return {};
  const p21::Value& v = inst->params[i];
  if (v.kind == p21::Value::String) return v.text;
  if (v.kind == p21::Value::List && !v.items.empty() && v.items[0].kind == p21::Value::String)
    return v.items[0].text;
  return {};
}

// The texts of the header's FILE_NAME into the caller's buffers (empty
// without one).
void CopyFileNameTexts(const std::vector<p21::Instance>& header, char* author, char* organisation,
                       char* text3, char* text4) {
  const p21::Instance* fileName = nullptr;
  for (const p21::Instance& h : header)
    if (Upper(h.name) == "FILE_NAME") fileName = &h;
  CopyHeader(author, HeaderText(fileName, 2));
  CopyHeader(organisation, HeaderText(fileName, 3));
  CopyHeader(text3, HeaderText(fileName, 4));
  CopyHeader(text4, HeaderText(fileName, 5));
}

// The largest file read: more than a drawing can hold.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

// Instance ids seen: a bit each for the small ones, a set for the rest.
class IdSet {
 public:
  // False when id was there already.
  bool Insert(std::int64_t id) {
    if (id >= 0 && id < kBits) {
      const auto i = static_cast<std::size_t>(id);
      if (i / 64 >= bits_.size()) bits_.resize(std::max(i / 64 + 1, bits_.size() * 2), 0);
      const std::uint64_t m = std::uint64_t{1} << (i % 64);
      if (bits_[i / 64] & m) return false;
      bits_[i / 64] |= m;
      return true;
    }
    return rest_.insert(id).second;
  }

 private:
  static constexpr std::int64_t kBits = std::int64_t{1} << 27;  // 16 MB of bits at most
  std::vector<std::uint64_t> bits_;
  std::unordered_set<std::int64_t> rest_;
};

// Opens path for reading: its descriptor and size, or an error of the
// open (and -1).
int OpenForRead(const char* kSrc, const std::string& pathText, std::uint64_t* size, int* error) {
  const int fd = cw::OpenRegularFileForReading(pathText);
  if (fd < 0) {
    *error = Error(kSrc, kErrOpen, J("ファイルを開けません: ") + pathText);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    *error = Error(kSrc, kErrOpen, J("ファイルを開けません: ") + pathText);
    return -1;
  }
  *size = static_cast<std::uint64_t>(st.st_size > 0 ? st.st_size : 0);
  // A file larger than any drawing is refused before it is read.
  if (*size > kMaxFileBytes) {
    ::close(fd);
    *error = Error(kSrc, kErrOpen, J("ファイルが大きすぎます: ") + pathText);
    return -1;
  }
  return fd;
}

// The file at path as a stream of instances under the open's limits; null
// with *error (the library's code, its message set) when it cannot be read.
std::unique_ptr<p21::InstanceStream> OpenStream(const char* kSrc, const char* path,
                                                std::uint64_t* size, int* error) {
  const int fd = OpenForRead(kSrc, path ? path : "", size, error);
  if (fd < 0) return nullptr;
  p21::Limits lim;
  lim.maxInstances = InstanceLimit();
  return std::make_unique<p21::InstanceStream>(fd, *size, lim);
}

// The AP202 form: the whole file parsed (through the stream: the file's
// bytes are not held beside its instances) into the compact store, then
// its graph.
int OpenReadGraph(const char* path, char* author, char* organisation, char* text3, char* text4) {
  static const char kSrc[] = "SXFopen_part21";
  LibState& s = S();
  std::uint64_t size = 0;
  int openError = 0;
  std::unique_ptr<p21::InstanceStream> in = OpenStream(kSrc, path, &size, &openError);
  if (!in) return openError;
  std::vector<p21::Instance> header;
  auto store = std::make_unique<sxf202::Store>();
  std::string err;
  {
    const std::size_t maxInstances = InstanceLimit();
    if (!in->Header(&header, &err)) return Error(kSrc, kErrFormat, err);
    p21::Instance inst;
    for (;;) {
      std::uint64_t at = 0;
      std::string_view name, packed;
      const int r = in->NextPacked(&inst, &at, &name, &packed, &err);
      if (r < 0) return Error(kSrc, kErrFormat, err);
      if (r == 0) break;
      // Room for the rest, judged from the bytes the first instances took:
      // the list is not moved again and again as it grows.
      if (store->size() == 1000 && at > 0)
        store->Reserve(std::min<std::uint64_t>(size / at * 1100 + 1000, maxInstances));
      store->Add(inst.id, name, packed);
    }
    in.reset();
  }

  CopyFileNameTexts(header, author, organisation, text3, text4);

  sxf202::Content content;
  const bool read = sxf202::ReadGraph(*store, &content, &err);
  store.reset();
  if (!read) return Error(kSrc, kErrRecord, err);
  for (int k = 1; k <= 7; ++k) s.tables[k] = std::move(content.tables[k]);
  for (int k = 1; k <= 3; ++k)
    for (Assembly& a : content.assemblies[k]) {
      ReadAssembly r;
      r.kind = a.kind;
      r.rec = std::move(a.rec);
      r.kept = std::move(a.features);
      r.entries.reserve(r.kept.size());
      for (std::size_t i = 0; i < r.kept.size(); ++i)
        r.entries.push_back(static_cast<std::uint64_t>(i) << 8 | kKeptEntry);
      s.assemblies[k].push_back(std::move(r));
    }
  s.mode = 0;
  return 0;
}

// The plain form, read instance by instance: the tables and assemblies are
// kept as records, the features as where they are in the file (they are
// read again when served), so that a large file is never held whole.  A
// bad record is reported once the rest of the file has parsed: a file that
// is not well formed is reported as such first, as when it was parsed
// whole before its records were read.
int OpenRead(const char* path, char* author, char* organisation, char* text3, char* text4) {
  if (g_ap202) return OpenReadGraph(path, author, organisation, text3, text4);
  static const char kSrc[] = "SXFopen_part21";
  LibState& s = S();
  std::uint64_t size = 0;
  int openError = 0;
  std::unique_ptr<p21::InstanceStream> stream = OpenStream(kSrc, path, &size, &openError);
  if (!stream) return openError;
  stream->SetTextsOnly(true);
  std::vector<p21::Instance> header;
  std::string err;
  if (!stream->Header(&header, &err)) return Error(kSrc, kErrFormat, err);

  std::unordered_map<std::string, std::pair<int, int>> names;  // file name -> (group, kind)
  for (int k = 1; k <= 7; ++k) names[TableOps(k).fileName] = {0, k};
  for (int k = 1; k <= 3; ++k) names[AssemblyOps(k).fileName] = {1, k};
  for (int k = 0; k < SXF_FEATURE_KINDS; ++k) names[FeatureOps(k).fileName] = {2, k};

  std::unordered_map<std::int64_t, int> curveOrdinal;  // instance id -> curve number
  IdSet seen;
  ReadAssembly open;  // features waiting for their assembly
  int badCode = 0;  // the first bad record: its code and message
  std::string badText;
  const auto bad = [&](int code, const p21::Instance& inst, const std::string& why) {
    badCode = code;
    badText = "#" + std::to_string(inst.id) + " (" + std::to_string(inst.line) + J("行") + "): " + why;
  };
  p21::Instance inst;
  ArgScratch scratch;
  struct SeenName {
    std::string name, lower;
    decltype(names)::const_iterator it;
  };
  constexpr std::size_t kSeenNames = 16;
  std::vector<SeenName> seenNames;
  seenNames.reserve(kSeenNames);
  SeenName fresh;
  for (;;) {
    std::uint64_t at = 0;
    bool plain = false;
    const int r = stream->Next(&inst, &at, &plain, &err);
    if (r < 0) return Error(kSrc, kErrFormat, err);
    if (r == 0) break;
    if (badCode) continue;  // only the rest's form is checked
    if (!seen.Insert(inst.id)) {
      bad(kErrId, inst, J("インスタンス番号が重複しています"));
      continue;
    }
    // A drawing uses few names: those met first are looked up once.
    const SeenName* known = nullptr;
    for (const SeenName& n : seenNames)
      if (n.name == inst.name) {
        known = &n;
        break;
      }
    if (!known) {
      fresh.name = inst.name;
      fresh.lower = Lower(inst.name);
      fresh.it = names.find(fresh.lower);
      if (seenNames.size() < kSeenNames) seenNames.push_back(fresh);
      known = &fresh;
    }
    const std::string& lname = known->lower;
    const auto it = known->it;
    if (it == names.end()) {
      // Another feature of the format: passed on by name, without record.
      Feature f;
      std::string served = inst.name;
      if (lname.size() > 8 && lname.compare(lname.size() - 8, 8, "_feature") == 0)
        served.resize(served.size() - 8);
      f.name = Upper(served);
      open.entries.push_back(static_cast<std::uint64_t>(open.kept.size()) << 8 | kKeptEntry);
      open.kept.push_back(std::move(f));
      continue;
    }
    const auto [group, kind] = it->second;
    const bool fill = group == 2 && (kind == SXF_FILL_COLOUR || kind == SXF_FILL_HATCHING ||
                                     kind == SXF_FILL_TILES);
    const Args args = ArgsOf(*stream, inst, &scratch);
    if (group == 2 && plain && !fill) {
      // Checked now, read again when served.
      if (!FeatureOps(kind).valid(args, &err)) {
        bad(kErrRecord, inst, err);
        continue;
      }
      open.entries.push_back(at << 8 | static_cast<std::uint64_t>(kind));
      continue;
    }
    const RecordOps& ops =
        group == 0 ? TableOps(kind) : group == 1 ? AssemblyOps(kind) : FeatureOps(kind);
    std::shared_ptr<void> rec = ops.parse(args, &err);
    if (!rec) {
      bad(kErrRecord, inst, err);
      continue;
    }
    if (group == 0) {
      s.tables[kind].push_back(std::move(rec));
    } else if (group == 1) {
      open.kind = kind;
      open.rec = std::move(rec);
      if (kind == SXF_ASM_CURVE)
        curveOrdinal[inst.id] = static_cast<int>(s.assemblies[SXF_ASM_CURVE].size()) + 1;
      s.assemblies[kind].push_back(std::move(open));
      open = ReadAssembly{};
    } else {
      Feature f;
      f.kind = kind;
      f.name = kFeatureNames[kind];
      f.rec = std::move(rec);
      open.entries.push_back(static_cast<std::uint64_t>(open.kept.size()) << 8 | kKeptEntry);
      open.kept.push_back(std::move(f));
    }
  }

  CopyFileNameTexts(header, author, organisation, text3, text4);
  if (badCode) return Error(kSrc, badCode, badText);

  if (!open.entries.empty())
    return Error(kSrc, kErrFormat, J("アセンブリに属さない要素があります"));
  // Fill records: instance ids into curve numbers.
  for (auto& list : s.assemblies)
    for (ReadAssembly& a : list)
      for (Feature& f : a.kept) {
        if (!f.rec) continue;
        const bool ok = MapFillIds(f.kind, f.rec.get(), [&](std::int32_t* id) {
          const auto c = curveOrdinal.find(*id);
          if (c == curveOrdinal.end()) return false;
          *id = c->second;
          return true;
        });
        if (!ok)
          return Error(kSrc, kErrId, J("複合曲線の番号が不正です: ") + f.name);
      }
  for (auto& list : s.assemblies) list.shrink_to_fit();
  s.stream = std::move(stream);
  s.mode = 0;
  return 0;
}

void AppendInstance(std::string* out, std::int64_t id, const RecordOps& ops, const void* rec) {
  *out += "/*SXF\r\n#";
  AppendInt(out, id);
  *out += " = ";
  *out += ops.fileName;
  *out += '(';
  ops.write(rec, out);
  *out += ")\r\nSXF*/\r\n";
}

// An instance at the end of the plain file.
void PutInstance(std::int64_t id, const RecordOps& ops, const void* rec) {
  OutFile& out = *S().out;
  AppendInstance(&out.Buf(), id, ops, rec);
  out.Spill();
}

void FlushAssembly() {
  LibState& s = S();
  if (!s.pendingKind) return;
  const std::int64_t id = s.nextId++;
  PutInstance(id, AssemblyOps(s.pendingKind), s.pendingRec.get());
  if (s.pendingKind == SXF_ASM_CURVE) s.curveIds.push_back(id);
  s.pendingKind = 0;
  s.pendingRec.reset();
}

std::string NowText() {
  if (!TimeText().empty()) return TimeText();
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// A header string in plain quotes.
void AppendPlain(std::string* out, std::string_view s) {
  out->push_back('\'');
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (cw::IsDBCSLeadByte(c) && i + 1 < s.size()) {
      out->append(s.substr(i, 2));
      ++i;
      continue;
    }
    if (c == '\'' || c == '\\') out->push_back(static_cast<char>(c));
    out->push_back(static_cast<char>(c));
  }
  out->push_back('\'');
}

// The plain file up to its data: the header with the time given.
std::string PlainHeader(const LibState& s, const std::string& time) {
  std::string file = "ISO-10303-21;\r\nHEADER;\r\n";
  file += "FILE_DESCRIPTION(('SXF feature comment file'),'2;1');\r\n";
  file += "FILE_NAME(";
  AppendPlain(&file, std::filesystem::path(s.path).filename().string());
  file += ',';
  AppendPlain(&file, time);
  file += ",(";
  AppendPlain(&file, s.headerTexts[0]);
  file += "),(";
  AppendPlain(&file, s.headerTexts[1]);
  file += "),";
  AppendPlain(&file, s.headerTexts[2]);
  file += ",'SXF Ver3.1 CW','');\r\n";
  file += "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\nENDSEC;\r\nDATA;\r\n";
  return file;
}

int OpenWrite(const char* path, const char* author, const char* organisation, const char* text3) {
  LibState& s = S();
  s.path = path ? path : "";
  s.headerTexts[0] = author ? author : "";
  s.headerTexts[1] = organisation ? organisation : "";
  s.headerTexts[2] = text3 ? text3 : "";
  // The temporary file is made now; the target itself is only replaced
  // when the close has the whole file.
  s.out = std::make_shared<OutFile>();
  if (!s.out->Create(s.path, &s.openOsError)) {
    s.out.reset();
    return Error("SXFopen_part21", kErrOpen, J("ファイルを作成できません: ") + s.path);
  }
  if (!g_ap202) {
    // The header's place, as long as it is now; the close writes it with
    // its own time (and moves the data should the length differ).
    s.headerBytes = PlainHeader(s, NowText()).size();
    s.out->Skip(s.headerBytes);
  }
  s.mode = 1;
  return 0;
}

// The file could not be written: the system's reason (a full disk ...)
// before the library's own text.
int WriteFailed(const char* source) {
  const int err = errno;
  const std::string& path = S().path;
  std::string text;
  if (err != 0) text = cw::Utf8ToCp932(cw::CFileException::FromErrno(err, path).GetErrorMessage()) + " ";
  return Error(source, kErrOpen, text + J("ファイルに書き込めません: ") + path);
}

int CloseWriteGraph() {
  LibState& s = S();
  sxf202::Header h;
  h.fileName = std::filesystem::path(s.path).filename().string();
  h.time = NowText();
  h.author = s.headerTexts[0];
  h.organisation = s.headerTexts[1];
  h.text3 = s.headerTexts[2];
  h.text4 = "SXF Ver3.1 CW";
  std::string err;
  OutFile& out = *s.out;
  const bool made = sxf202::WriteGraph(s.content, h, &out.Buf(), &err, [&out](std::string*) {
    out.Spill();
  });
  if (!made) return Error("SXFclose_AP202", kErrRecord, err);
  if (!out.Commit()) return WriteFailed("SXFclose_AP202");
  return 0;
}

int CloseWrite() {
  if (g_ap202) return CloseWriteGraph();
  LibState& s = S();
  FlushAssembly();
  OutFile& out = *s.out;
  out.Buf() += "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
  out.Splice(0, s.headerBytes, PlainHeader(s, NowText()));
  if (!out.Commit()) return WriteFailed("SXFclose_part21");
  return 0;
}

}  // namespace

const char* SxfFeatureName(int kind) {
  return kind >= 0 && kind < SXF_FEATURE_KINDS ? kFeatureNames[kind] : nullptr;
}

int SxfFeatureKindOf(std::string_view name) {
  // The names as views, measured once.
  static const auto names = [] {
    std::array<std::string_view, SXF_FEATURE_KINDS> v;
    for (int k = 0; k < SXF_FEATURE_KINDS; ++k) v[static_cast<std::size_t>(k)] = kFeatureNames[k];
    return v;
  }();
  for (int k = 0; k < SXF_FEATURE_KINDS; ++k)
    if (name == names[static_cast<std::size_t>(k)]) return k;
  return -1;
}

namespace {

// The open of either form on the state in use: `kindOk` whether the call
// asked for this form, `wrongKind` the message when it did not.
int OpenEitherForm(const char* src, bool kindOk, const char* wrongKind, const char* path, int mode,
                   char* author, char* organisation, char* text3, char* text4) {
  ClearState();
  S().hasMsg = false;
  if (!kindOk) return Error(src, kErrNoVariant, J(wrongKind));
  if (mode == 0) return OpenRead(path, author, organisation, text3, text4);
  if (mode == 1) return OpenWrite(path, author, organisation, text3);
  return Error(src, kErrState, J("モードが不正です"));
}

}  // namespace

int SXFopen_part21(const char* path, int mode, double, double, double, int, int kind, char* author,
                   char* organisation, char* text3, char* text4) {
  return OpenEitherForm("SXFopen_part21", kind == 1, "AP202 形式は SXFopen_AP202 で開きます", path,
                        mode, author, organisation, text3, text4);
}

int SXFopen_AP202(const char* path, int mode, double, double, double, int, int kind, char* author,
                  char* organisation, char* text3, char* text4) {
  UseAp202 use;
  return OpenEitherForm("SXFopen_AP202", kind == 2, "AP202 形式のモードではありません", path, mode,
                        author, organisation, text3, text4);
}

// The number the features give a table record: a pre-defined colour or
// line type is known by its name (1-16, 1-15) wherever the table lists it;
// user colours follow from 17 and user line types from 16 in table order;
// the other kinds are numbered by position.  0: a pre-defined name the
// format does not have.
static int TableCode(int kind, const void* record, std::size_t position) {
  const int at = static_cast<int>(position);
  switch (kind) {
    case SXF_TABLE_COLOUR: {
      const char* name = static_cast<const SxfColourRec*>(record)->name;
      for (int k = 0; k < 16; ++k)
        if (std::strncmp(name, sxf::kSxfColourNames[k], SXF_NAME_SIZE) == 0) return k + 1;
      return 0;
    }
    case SXF_TABLE_USER_COLOUR: return 16 + at;
    case SXF_TABLE_LINETYPE: {
      const char* name = static_cast<const SxfLineTypeRec*>(record)->name;
      for (int k = 0; k < 15; ++k)
        if (std::strncmp(name, sxf::kSxfLineTypeNames[k], SXF_NAME_SIZE) == 0) return k + 1;
      return 0;
    }
    case SXF_TABLE_USER_LINETYPE: return 15 + at;
    default: return at;
  }
}

int SXFread_table(int kind, void* record, int* end) {
  static const char kSrc[] = "SXFread_table";
  LibState& s = S();
  if (end) *end = 0;
  if (s.mode != 0) return Error(kSrc, kErrState, J("読み込み中ではありません"));
  if (kind < 1 || kind > 7 || !record) return Error(kSrc, kErrName, J("表の種類が不正です"));
  auto& list = s.tables[kind];
  std::size_t& pos = s.tablePos[kind];
  if (pos >= list.size()) {
    if (end) *end = 1;
    return 0;
  }
  TableOps(kind).copyTo(list[pos].get(), record);
  ++pos;
  if (end && pos >= list.size()) *end = 1;
  const int code = TableCode(kind, record, pos);
  if (code > 0) return code;
  const char* name = kind == SXF_TABLE_COLOUR ? static_cast<const SxfColourRec*>(record)->name
                                              : static_cast<const SxfLineTypeRec*>(record)->name;
  return Error(kSrc, kErrRecord,
               J(kind == SXF_TABLE_COLOUR ? "既定義色の名前が不正です: "
                                          : "既定義線種の名前が不正です: ") +
                   std::string(name, ::strnlen(name, SXF_NAME_SIZE)));
}

int SXFread_assembly_name(int kind, void*& record, int* end) {
  static const char kSrc[] = "SXFread_assembly_name";
  LibState& s = S();
  record = nullptr;
  if (end) *end = 0;
  if (s.mode != 0) return Error(kSrc, kErrState, J("読み込み中ではありません"));
  if (kind < 1 || kind > 3) return Error(kSrc, kErrName, J("アセンブリの種類が不正です"));
  auto& list = s.assemblies[kind];
  std::size_t& pos = s.asmPos[kind];
  if (pos >= list.size()) {
    if (end) *end = 1;
    s.current = nullptr;
    return 0;
  }
  s.current = &list[pos];
  s.featurePos = 0;
  record = AssemblyOps(kind).clone(list[pos].rec.get());
  ++pos;
  return static_cast<int>(pos);
}

int SXFdelete_assembly(int kind, void* record) {
  if (!record) return 0;
  if (kind < 1 || kind > 3) return Error("SXFdelete_assembly", kErrName, J("アセンブリの種類が不正です"));
  AssemblyOps(kind).destroy(record);
  return 0;
}

namespace {

// The next feature of the assembly read last; its record only when want
// says so for its kind (null: always).  With lend, the record is the
// library's own, valid until the next call (the caller does not delete
// it), and *kindOut its kind (-1 for a feature without record).
int ReadNextFeatureOf(char* name, void*& record, int* end, bool (*want)(int), bool* hasRecord,
                      bool lend, int* kindOut) {
  static const char kSrc[] = "SXFread_next_feature";
  LibState& s = S();
  record = nullptr;
  if (end) *end = 0;
  if (name) name[0] = '\0';
  if (hasRecord) *hasRecord = false;
  if (kindOut) *kindOut = -1;
  if (s.mode != 0 || !s.current) return Error(kSrc, kErrState, J("アセンブリを読んでいません"));
  if (s.featurePos >= s.current->entries.size()) {
    if (end) *end = 1;
    return 0;
  }
  const std::uint64_t e = s.current->entries[s.featurePos++];
  if ((e & 0xFF) == kKeptEntry) {
    const Feature& f = s.current->kept[static_cast<std::size_t>(e >> 8)];
    if (name) cw::MbCopyToField(name, SXF_NAME_SIZE, f.name);
    if (hasRecord) *hasRecord = f.rec != nullptr;
    if (kindOut && f.rec) *kindOut = f.kind;
    if (f.rec && (!want || want(f.kind)))
      record = lend ? f.rec.get() : FeatureOps(f.kind).clone(f.rec.get());
    return static_cast<int>(s.featurePos);
  }
  const int kind = static_cast<int>(e & 0xFF);
  if (name) cw::MbCopyToField(name, SXF_NAME_SIZE, kFeatureNames[kind]);
  if (hasRecord) *hasRecord = true;
  if (kindOut) *kindOut = kind;
  if (!want || want(kind)) {
    std::string err;
    if (!s.stream || !s.stream->Again(e >> 8, &s.again, &err))
      return Error(kSrc, kErrFormat, err);
    const RecordOps& ops = FeatureOps(kind);
    const Args args = ArgsOf(*s.stream, s.again, &s.scratch);
    if (lend) {
      std::shared_ptr<void>& r = s.lent[kind];
      if (!r) r = ops.blank();
      if (!ops.into(args, r.get(), &err)) return Error(kSrc, kErrRecord, err);
      record = r.get();
    } else {
      record = ops.make(args, &err);
      if (!record) return Error(kSrc, kErrRecord, err);
    }
  }
  return static_cast<int>(s.featurePos);
}

int ReadNextFeature(char* name, void*& record, int* end, bool (*want)(int), bool* hasRecord) {
  return ReadNextFeatureOf(name, record, end, want, hasRecord, false, nullptr);
}

bool AllPlainFeatures() {
  const LibState& s = S();
  if (s.mode != 0 || !s.current) return false;
  for (const std::uint64_t e : s.current->entries) {
    const std::uint64_t k = e & 0xFF;
    if (k == kKeptEntry || k == static_cast<std::uint64_t>(SXF_SFIG_LOCATE)) return false;
  }
  return true;
}

int RewindAssembly(int kind, int number) {
  static const char kSrc[] = "SXFread_assembly_name";
  LibState& s = S();
  if (s.mode != 0) return Error(kSrc, kErrState, J("読み込み中ではありません"));
  if (kind < 1 || kind > 3) return Error(kSrc, kErrName, J("アセンブリの種類が不正です"));
  if (number < 1 || static_cast<std::size_t>(number) > s.assemblies[kind].size())
    return Error(kSrc, kErrName, J("アセンブリの番号が不正です"));
  s.current = &s.assemblies[kind][static_cast<std::size_t>(number - 1)];
  s.featurePos = 0;
  return 0;
}

}  // namespace

int SXFread_next_feature(char* name, void*& record, int* end) {
  return ReadNextFeature(name, record, end, nullptr, nullptr);
}

int SXFdelete_feature(const char* name, void* record) {
  if (!record) return 0;
  const int kind = SxfFeatureKindOf(name ? name : "");
  if (kind < 0) return Error("SXFdelete_feature", kErrName, J("要素名が不正です"));
  FeatureOps(kind).destroy(record);
  return 0;
}

int SXFwrite_table(int kind, const void* record) {
  static const char kSrc[] = "SXFwrite_table";
  LibState& s = S();
  if (s.mode != 1) return Error(kSrc, kErrState, J("書き込み中ではありません"));
  if (kind < 1 || kind > 7 || !record) return Error(kSrc, kErrName, J("表の種類が不正です"));
  if (const char* why = TableOps(kind).check(record)) return Error(kSrc, kErrRecord, J(why));
  if (g_ap202) {
    s.content.tables[kind].emplace_back(TableOps(kind).clone(record), TableOps(kind).destroy);
    return 0;
  }
  const std::int64_t id = s.nextId++;
  OutFile& out = *s.out;
  if (s.pendingKind && out.Offset() > s.pendingAt) {
    // Before the features of the assembly still open.
    std::string inst;
    AppendInstance(&inst, id, TableOps(kind), record);
    out.Splice(s.pendingAt, 0, inst);
    s.pendingAt += inst.size();
    return 0;
  }
  PutInstance(id, TableOps(kind), record);
  s.pendingAt = out.Offset();
  return 0;
}

int SXFwrite_assembly_name(int kind, const void* record) {
  static const char kSrc[] = "SXFwrite_assembly_name";
  LibState& s = S();
  if (s.mode != 1) return Error(kSrc, kErrState, J("書き込み中ではありません"));
  if (kind < 1 || kind > 3 || !record) return Error(kSrc, kErrName, J("アセンブリの種類が不正です"));
  if (g_ap202) {
    Assembly a;
    a.kind = kind;
    a.rec.reset(AssemblyOps(kind).clone(record), AssemblyOps(kind).destroy);
    s.content.written.push_back(std::move(a));
    if (kind == SXF_ASM_CURVE) ++s.curvesWritten;
    s.pendingKind = kind;
    return 0;
  }
  FlushAssembly();
  s.pendingKind = kind;
  s.pendingRec.reset(AssemblyOps(kind).clone(record), AssemblyOps(kind).destroy);
  s.pendingAt = s.out->Offset();
  return 0;
}

int SXFwrite_next_feature(const char* name, const void* record) {
  static const char kSrc[] = "SXFwrite_next_feature";
  LibState& s = S();
  if (s.mode != 1 || !s.pendingKind) return Error(kSrc, kErrState, J("アセンブリがありません"));
  const int kind = SxfFeatureKindOf(name ? name : "");
  if (kind < 0 || !record) return Error(kSrc, kErrName, J("要素名が不正です: ") + (name ? name : ""));
  if (const char* why = FeatureOps(kind).check(record)) return Error(kSrc, kErrRecord, J(why));
  if (g_ap202) {
    // Fills may name only the curves written so far (1, 2, ...).
    std::shared_ptr<void> copy = FeatureOps(kind).share(record);
    const bool ok = MapFillIds(kind, copy.get(), [&](std::int32_t* n) {
      return *n >= 1 && static_cast<std::size_t>(*n) <= s.curvesWritten;
    });
    if (!ok) return Error(kSrc, kErrId, J("複合曲線の番号が不正です"));
    Feature f;
    f.kind = kind;
    f.name = kFeatureNames[kind];
    f.rec = std::move(copy);
    s.content.written.back().features.push_back(std::move(f));
    return 0;
  }
  if (kind == SXF_FILL_COLOUR || kind == SXF_FILL_HATCHING || kind == SXF_FILL_TILES) {
    std::unique_ptr<void, void (*)(void*)> copy(FeatureOps(kind).clone(record),
                                                FeatureOps(kind).destroy);
    const bool ok = MapFillIds(kind, copy.get(), [&](std::int32_t* n) {
      if (*n < 1 || static_cast<std::size_t>(*n) > s.curveIds.size()) return false;
      *n = static_cast<std::int32_t>(s.curveIds[*n - 1]);
      return true;
    });
    if (!ok) return Error(kSrc, kErrId, J("複合曲線の番号が不正です"));
    PutInstance(s.nextId++, FeatureOps(kind), copy.get());
    return 0;
  }
  PutInstance(s.nextId++, FeatureOps(kind), record);
  return 0;
}

int SXFclose_part21() {
  LibState& s = S();
  int r = 0;
  if (s.mode == 1) r = CloseWrite();
  ClearState();
  return r;
}

int SXFclose_AP202() {
  UseAp202 use;
  return SXFclose_part21();
}

int SXFread_table_AP202(int kind, void* record, int* end) {
  return OnAp202(SXFread_table, kind, record, end);
}
int SXFread_assembly_name_AP202(int kind, void*& record, int* end) {
  return OnAp202(SXFread_assembly_name, kind, record, end);
}
int SXFdelete_assembly_AP202(int kind, void* record) {
  return OnAp202(SXFdelete_assembly, kind, record);
}
int SXFread_next_feature_AP202(char* name, void*& record, int* end) {
  return OnAp202(SXFread_next_feature, name, record, end);
}
int SXFdelete_feature_AP202(const char* name, void* record) {
  return OnAp202(SXFdelete_feature, name, record);
}
int SXFwrite_table_AP202(int kind, const void* record) {
  return OnAp202(SXFwrite_table, kind, record);
}
int SXFwrite_assembly_name_AP202(int kind, const void* record) {
  return OnAp202(SXFwrite_assembly_name, kind, record);
}
int SXFwrite_next_feature_AP202(const char* name, const void* record) {
  return OnAp202(SXFwrite_next_feature, name, record);
}
void SXFPopMsg_AP202(const char*& source, int* code, const char*& text) {
  OnAp202(SXFPopMsg, source, code, text);
}

void SXFPopMsg(const char*& source, int* code, const char*& text) {
  LibState& s = S();
  source = s.hasMsg ? s.msgSource.c_str() : nullptr;
  text = s.msgText.c_str();
  if (code) *code = s.msgCode;
}

int SxfReadTable(int kindFlag, int kind, void* record, int* end) {
  return OnForm(kindFlag, SXFread_table, kind, record, end);
}
int SxfReadAssemblyName(int kindFlag, int kind, void*& record, int* end) {
  return OnForm(kindFlag, SXFread_assembly_name, kind, record, end);
}
int SxfDeleteAssembly(int kindFlag, int kind, void* record) {
  return OnForm(kindFlag, SXFdelete_assembly, kind, record);
}
int SxfReadNextFeature(int kindFlag, char* name, void*& record, int* end) {
  return OnForm(kindFlag, SXFread_next_feature, name, record, end);
}
int SxfReadNextFeatureIf(int kindFlag, char* name, void*& record, int* end, bool (*want)(int kind),
                         bool* hasRecord) {
  return OnForm(kindFlag, ReadNextFeature, name, record, end, want, hasRecord);
}
int SxfLendNextFeatureIf(int kindFlag, char* name, int* kind, const void*& record, int* end,
                         bool (*want)(int kind), bool* hasRecord) {
  void* rec = nullptr;
  const int r = OnForm(kindFlag, ReadNextFeatureOf, name, rec, end, want, hasRecord, true, kind);
  record = rec;
  return r;
}
bool SxfAllPlainFeatures(int kindFlag) { return OnForm(kindFlag, AllPlainFeatures); }
int SxfRewindAssembly(int kindFlag, int kind, int number) {
  return OnForm(kindFlag, RewindAssembly, kind, number);
}
int SxfDeleteFeature(int kindFlag, const char* name, void* record) {
  return OnForm(kindFlag, SXFdelete_feature, name, record);
}
int SxfWriteTable(int kindFlag, int kind, const void* record) {
  return OnForm(kindFlag, SXFwrite_table, kind, record);
}
int SxfWriteAssemblyName(int kindFlag, int kind, const void* record) {
  return OnForm(kindFlag, SXFwrite_assembly_name, kind, record);
}
int SxfWriteNextFeature(int kindFlag, const char* name, const void* record) {
  return OnForm(kindFlag, SXFwrite_next_feature, name, record);
}

std::string SxfPopMessage(int kindFlag) {
  const char* source = nullptr;
  const char* text = nullptr;
  int code = 0;
  OnForm(kindFlag, SXFPopMsg, source, &code, text);
  if (!source) return "?";
  return std::string(source) + ": " + std::to_string(code) + " " + (text ? text : "");
}

int SxfWriteOpenError(int kindFlag) {
  return OnForm(kindFlag, [] { return S().openOsError; });
}

void SxfSetWriteTimeText(std::string_view text) { TimeText() = std::string(text); }

void SxfDiscardWrite() {
  if (S().mode == 1) ClearState();
  UseAp202 use;
  if (S().mode == 1) ClearState();
}
void SxfSetInstanceLimit(std::size_t limit) { InstanceLimit() = limit ? limit : 1; }

}  // namespace tv
