#include "cad/formats/sxf/sxf_p21.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include <unistd.h>

#include "platform/cp932.h"
#include "platform/mbcs.h"
#include "platform/utf8.h"

namespace tv::p21 {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Appends a code point as CP932.
void AppendCodePoint(std::string* out, std::uint32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
    return;
  }
  std::string u;
  cw::AppendUtf8(&u, c);
  *out += cw::Utf8ToCp932(u);
}

// Decodes "\X2\hhhh...\X0\" (width 4) or "\X4\hhhhhhhh...\X0\" (width 8)
// starting at body[i] (just after "\X2\"); returns the position after the
// closing "\X0\" or npos when the run is malformed.
std::size_t DecodeWideRun(std::string_view body, std::size_t i, int width, std::string* out) {
  std::u16string units;
  while (i < body.size()) {
    if (body[i] == '\\') {
      if (body.substr(i, 4) == "\\X0\\") {
        i += 4;
        break;
      }
      return std::string_view::npos;
    }
    if (i + width > body.size()) return std::string_view::npos;
    std::uint32_t v = 0;
    for (int k = 0; k < width; ++k) {
      const int d = HexDigit(body[i + k]);
      if (d < 0) return std::string_view::npos;
      v = v * 16 + static_cast<std::uint32_t>(d);
    }
    i += width;
    if (width == 8) {
      AppendCodePoint(out, v > 0x10FFFF ? '?' : v);
      continue;
    }
    // UTF-16: pair surrogates, a lone one becomes '?'.
    if (v >= 0xD800 && v <= 0xDBFF) {
      units.push_back(static_cast<char16_t>(v));
      continue;
    }
    if (v >= 0xDC00 && v <= 0xDFFF) {
      if (!units.empty()) {
        const std::uint32_t hi = units.back();
        units.pop_back();
        AppendCodePoint(out, 0x10000 + ((hi - 0xD800) << 10) + (v - 0xDC00));
      } else {
        out->push_back('?');
      }
      continue;
    }
    if (!units.empty()) {
      out->push_back('?');
      units.clear();
    }
    AppendCodePoint(out, v);
  }
  if (!units.empty()) out->push_back('?');
  return i;
}

// The parser works on a window of the file: the whole file for Parse, a
// part of it for InstanceStream.  In a part (final_ false) every look at
// the bytes past its end marks the step short_: the stream then gives the
// step the window again, larger, from where the step began, so that each
// step decides on the same bytes as over the whole file.
// The character classes of the format (ASCII, whatever the locale).
constexpr bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Eight bytes at once, for runs of digits: the bytes at p as one word (the
// first in its low byte).
inline std::uint64_t Load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
// How many of the word's bytes, from its first, are ASCII digits.  A byte is
// a digit when it and the byte six above it both lie in 0x30-0x3F; a carry
// out of a byte only reaches later bytes, so every byte up to the first that
// is no digit is judged rightly.
inline int LeadingDigits(std::uint64_t w) {
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u, kThirties = 0x3030303030303030u,
                          kSixes = 0x0606060606060606u;
  const std::uint64_t other = ((w & kHigh) ^ kThirties) | (((w + kSixes) & kHigh) ^ kThirties);
  return other ? __builtin_ctzll(other) / 8 : 8;
}
// The value of the word's first n digits (1 to 8, the first the most
// significant): moved to the word's top bytes with zeros before them, then
// pairs, fours and eights of them summed as lanes of the word.
inline std::uint64_t DigitsValue(std::uint64_t w, int n) {
  std::uint64_t d = (w & 0x0F0F0F0F0F0F0F0Fu) << (8 * (8 - n));
  d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFu;
  d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFu;
  return (d * 10000 + (d >> 32)) & 0xFFFFFFFFu;
}

// The end of the number token at p (a sign, digits, a point and an
// exponent with its sign, in any order, as the parse has always taken
// them), at most end; *real when it has a point or an exponent.
const char* ScanNumber(const char* p, const char* end, bool* real) {
  if (p < end && (*p == '+' || *p == '-')) ++p;
  *real = false;
  while (p < end) {
    const char ch = *p;
    if (IsDigit(ch)) {
      ++p;
      while (end - p >= 8) {
        const int n = LeadingDigits(Load8(p));
        p += n;
        if (n < 8) break;
      }
    } else if (ch == '.' || ch == 'E' || ch == 'e') {
      *real = true;
      ++p;
      if ((ch == 'E' || ch == 'e') && p < end && (*p == '+' || *p == '-')) ++p;
    } else {
      break;
    }
  }
  return p;
}
constexpr bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAlnum(char c) { return IsDigit(c) || IsAlpha(c); }

// Bytes of a keyword, and of a string that needs no decoding (ASCII
// other than the quote and the backslash).
struct ByteClasses {
  bool name[256]{}, plain[256]{};
  constexpr ByteClasses() {
    for (int c = 0; c < 256; ++c) {
      name[c] = IsAlnum(static_cast<char>(c)) || c == '_';
      plain[c] = c < 0x80 && c != '\'' && c != '\\';
    }
  }
};
constexpr ByteClasses kByteClasses;
constexpr const bool (&kNameChar)[256] = kByteClasses.name;
constexpr const bool (&kPlainChar)[256] = kByteClasses.plain;

// std::from_chars of an integer, with its common form (up to eighteen
// digits, which cannot overflow) read at once; the first eight digits at
// once when the window holds eight bytes.
std::from_chars_result Number(const char* b, const char* e, std::int64_t* out) {
  const char* p = b;
  std::int64_t v = 0;
  if (e - b >= 8) {
    const std::uint64_t w = Load8(b);
    const int digits = LeadingDigits(w);
    if (digits == 0) return std::from_chars(b, e, *out);
    const std::uint64_t d = DigitsValue(w, digits);
    v = static_cast<std::int64_t>(d);
    p = b + digits;
    if (digits < 8) {
      *out = v;
      return {p, std::errc()};
    }
  }
  while (p < e && p - b < 18 && IsDigit(*p)) v = v * 10 + (*p++ - '0');
  if (p == b || (p < e && IsDigit(*p))) return std::from_chars(b, e, *out);
  *out = v;
  return {p, std::errc()};
}

// A growing buffer of packed parameters (the layout of Pack).
class Packer {
 public:
  void Clear() { at_ = 0; }
  std::size_t size() const { return at_; }
  void Truncate(std::size_t n) { at_ = n; }
  std::string_view View() const { return {buf_.data(), at_}; }

  void Byte(unsigned char c) {
    *Need(1) = static_cast<char>(c);
    ++at_;
  }
  void Varint(std::uint64_t v) { at_ = static_cast<std::size_t>(VarintAt(Need(10), v) - buf_.data()); }
  void Number(std::int64_t v) {
    Varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
  }
  void Real(double d) {
    std::memcpy(Need(sizeof d), &d, sizeof d);
    at_ += sizeof d;
  }
  void Text(std::string_view t) {
    Varint(t.size());
    std::memcpy(Need(t.size()), t.data(), t.size());
    at_ += t.size();
  }
  // A list begins: room for its count and length, each below 128 as a rule.
  std::size_t Open() {
    Need(2);
    at_ += 2;
    return at_ - 2;
  }
  // The list opened at head ends here, with count items.
  void Close(std::size_t head, std::size_t count) {
    const std::size_t length = at_ - head - 2;
    if (count < 0x80 && length < 0x80) {
      buf_[head] = static_cast<char>(count);
      buf_[head + 1] = static_cast<char>(length);
      return;
    }
    char h[20];
    const auto n = static_cast<std::size_t>(VarintAt(VarintAt(h, count), length) - h);
    Need(n - 2);
    char* b = buf_.data() + head;
    std::memmove(b + n, b + 2, length);
    std::memcpy(b, h, n);
    at_ += n - 2;
  }

 private:
  char* Need(std::size_t n) {
    if (at_ + n > buf_.size()) [[unlikely]]
      Grow(n);
    return buf_.data() + at_;
  }
  [[gnu::noinline]] void Grow(std::size_t n) { buf_.resize(std::max(buf_.size() * 2, at_ + n + 256)); }
  static char* VarintAt(char* p, std::uint64_t v) {
    while (v >= 0x80) {
      *p++ = static_cast<char>(v | 0x80);
      v >>= 7;
    }
    *p++ = static_cast<char>(v);
    return p;
  }

  std::string buf_;
  std::size_t at_ = 0;
};

void PackValues(const std::vector<Value>& items, Packer* out);

void PackValue(const Value& v, Packer* out) {
  out->Byte(v.kind);
  switch (v.kind) {
    case Value::String:
    case Value::Enum:
    case Value::Binary:
      out->Text(v.text);
      break;
    case Value::Integer:
    case Value::Ref:
      out->Number(v.integer);
      break;
    case Value::Real:
      out->Real(v.real);
      break;
    case Value::Unset:
    case Value::Derived:
      break;
    case Value::Typed:
      out->Text(v.text);
      PackValues(v.items, out);
      break;
    case Value::List:
      PackValues(v.items, out);
      break;
  }
}

void PackValues(const std::vector<Value>& items, Packer* out) {
  const std::size_t head = out->Open();
  for (const Value& v : items) PackValue(v, out);
  out->Close(head, items.size());
}

// A real of the common form [-]digits[.digits], of at most 53 bits of
// digits and 22 after the point, read at once: the digits and the power of
// ten are doubles exactly, so that their quotient is the double nearest to
// the number, as std::from_chars gives it.  False for anything else.
bool PlainReal(std::string_view t, double* out) {
  static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = t.data();
  const char* const e = p + t.size();
  const bool negative = p < e && *p == '-';
  if (negative) ++p;
  std::uint64_t digits = 0;
  int count = 0;
  const char* const first = p;
  while (p < e && IsDigit(*p)) {
    if (++count > 19) return false;
    digits = digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
  }
  if (p == first) return false;
  int after = 0;
  if (p < e && *p == '.') {
    ++p;
    while (p < e && IsDigit(*p)) {
      if (++count > 19) return false;
      digits = digits * 10 + static_cast<std::uint64_t>(*p++ - '0');
      ++after;
    }
  }
  if (p != e || digits > (std::uint64_t{1} << 53) || after > 22) return false;
  double v = static_cast<double>(digits);
  if (after) v /= kTens[after];
  *out = negative ? -v : v;
  return true;
}

class Parser {
 public:
  Parser(std::string_view s, const Limits& lim, std::string* err) : s_(s), lim_(lim), err_(err) {}

  bool Run(File* out) {
    if (!Head(&out->header)) return false;
    // Any number of DATA sections.
    for (;;) {
      SkipSpace();
      if (Keyword("DATA")) {
        if (!DataStart()) return false;
        // Room for the instances that start a line, counted ahead: a large
        // file is not moved again and again as it grows.
        if (out->data.empty()) {
          std::size_t lines = 0;
          for (std::size_t at = s_.find("\n#", pos_); at != std::string_view::npos;
               at = s_.find("\n#", at + 2))
            ++lines;
          out->data.reserve(std::min(lines + 1, lim_.maxInstances));
        }
        if (!Entities(&out->data, true)) return false;
        continue;
      }
      if (Keyword("END-ISO-10303-21")) return Expect(';');
      return Fail("END-ISO-10303-21 がありません");
    }
  }

  // ---- the steps of a stream ----
  // The start of the file up to and with its header section.
  bool Head(std::vector<Instance>* header) {
    SkipSpace();
    if (!Keyword("ISO-10303-21")) return Fail("ISO-10303-21 がありません");
    if (!Expect(';')) return false;
    SkipSpace();
    if (!Keyword("HEADER")) return Fail("HEADER がありません");
    if (!Expect(';')) return false;
    return Entities(header, false);
  }
  // The next data instance into *inst, across section ends and starts:
  // 1 an instance, 0 the end of the file, -1 an error.  `count` instances
  // were read before.
  int NextData(Instance* inst, std::size_t count) {
    for (;;) {
      if (!inData_) {
        SkipSpace();
        if (Keyword("DATA")) {
          if (!DataStart()) return -1;
          inData_ = true;
          continue;
        }
        if (Keyword("END-ISO-10303-21")) return Expect(';') ? 0 : -1;
        return Fail("END-ISO-10303-21 がありません") ? 0 : -1;
      }
      SkipSpace();
      if (AtEnd()) return Fail("ENDSEC がありません") ? 0 : -1;
      // An instance starts with '#': the keyword is looked for only at an 'E'.
      if (s_[pos_] == 'E' && Keyword("ENDSEC")) {
        if (!Expect(';')) return -1;
        inData_ = false;
        continue;
      }
      if (count >= lim_.maxInstances) return Fail("インスタンスが多すぎます") ? 0 : -1;
      return Instance1(inst, true) ? 1 : -1;
    }
  }
  // One data instance at the current position (a '#'), without what
  // follows it: for reading an instance again.
  bool Again(Instance* inst) {
    inst->line = 0;
    inst->name.clear();
    if (Peek() != '#') return Fail("'#' がありません");
    return Body(inst, true);
  }

  // ---- the window ----
  struct State {
    std::size_t pos, line, linePos;
    int sxfDepth;
    bool inData;
  };
  State Save() const { return {pos_, line_, linePos_, sxfDepth_, inData_}; }
  void Restore(const State& st) {
    pos_ = st.pos;
    line_ = st.line;
    linePos_ = st.linePos;
    sxfDepth_ = st.sxfDepth;
    inData_ = st.inData;
  }
  // The lines up to pos_ counted (before the window moves on from pos_).
  void CountLines() { LineHere(); }
  void SetWindow(std::string_view window, bool final, std::size_t pos) {
    s_ = window;
    final_ = final;
    pos_ = pos;
    linePos_ = pos;
  }
  std::size_t Pos() const { return pos_; }
  std::size_t InstanceStart() const { return instStart_; }
  bool Final() const { return final_; }
  bool Short() const { return short_; }
  void ClearShort() { short_ = false; }
  // Texts of simple instances go to *texts (views into the window), not
  // into their parameters; null: into the parameters.
  void TextsTo(std::vector<std::string_view>* texts) { texts_ = texts; }
  // Data instances' parameters packed into *pack, not parsed into values;
  // null: into values.
  void PackTo(Packer* pack) { pack_ = pack; }
  // The name of the last data instance packed, as written (in the window,
  // or in the instance's name when it was read step by step; empty for a
  // complex instance).
  std::string_view PackedName() const { return packedName_; }
  bool LastSimple() const { return lastSimple_; }
  // Whether the last instance read had no comment or SXF block mark
  // between its '#' and its closing parenthesis.
  bool LastPlain() const { return lastPlain_; }

 private:
  // The n bytes at pos_ (fewer at the end of the window).
  std::string_view Look(std::size_t n) {
    if (pos_ + n > s_.size()) {
      if (!final_) short_ = true;
      return pos_ < s_.size() ? s_.substr(pos_) : std::string_view();
    }
    return s_.substr(pos_, n);
  }
  std::size_t Find(std::string_view what, std::size_t from) {
    const std::size_t at = s_.find(what, from);
    if (at == std::string_view::npos && !final_) short_ = true;
    return at;
  }
  std::size_t Find(char what, std::size_t from) {
    const std::size_t at = s_.find(what, from);
    if (at == std::string_view::npos && !final_) short_ = true;
    return at;
  }
  bool Has(std::size_t i) {
    if (i < s_.size()) return true;
    if (!final_) short_ = true;
    return false;
  }

  char Peek() { return Has(pos_) ? s_[pos_] : '\0'; }
  bool AtEnd() { return !Has(pos_); }

  bool Fail(const char* what) {
    if (err_ && err_->empty()) *err_ = cw::Utf8ToCp932(std::to_string(LineHere()) + "行: " + what);
    return false;
  }

  bool DataStart() {
    SkipSpace();
    if (Peek() == '(') {  // DATA('name',('schema'));
      Value v;
      if (!ParseList(&v, 0)) return false;
    }
    return Expect(';');
  }

  // Skips white space and comments; the markers of an SXF block are
  // skipped while its inside is read.
  void SkipSpace() {
    // Blanks and line ends, and nothing else to skip, the common cases,
    // decided inline.
    while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
    if (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c != '/' && c != 'S') return;
    }
    SkipSpaceSlow();
  }

  void SkipSpaceSlow() {
    for (;;) {
      while (Has(pos_) && IsSpace(s_[pos_])) ++pos_;
      if (!Has(pos_)) return;
      // Only a '/' or, inside a block, an 'S' can start a comment or mark.
      const char c = s_[pos_];
      if (c != '/' && (c != 'S' || sxfDepth_ == 0)) return;
      if (Look(5) == "/*SXF") {
        pos_ += 5;
        ++sxfDepth_;
        ++marks_;
        continue;
      }
      if (sxfDepth_ > 0 && Look(5) == "SXF*/") {
        pos_ += 5;
        --sxfDepth_;
        ++marks_;
        continue;
      }
      if (Look(2) == "/*") {
        const std::size_t e = Find("*/", pos_ + 2);
        pos_ = e == std::string_view::npos ? s_.size() : e + 2;
        ++marks_;
        continue;
      }
      return;
    }
  }

  bool Keyword(std::string_view k) {
    if (Look(k.size()) != k) return false;
    const std::size_t after = pos_ + k.size();
    if (Has(after)) {
      const char c = s_[after];
      if (IsAlnum(c) || c == '_' || c == '-') return false;
    }
    pos_ = after;
    return true;
  }

  bool Expect(char c) {
    SkipSpace();
    if (Peek() != c) return Missing(c);
    ++pos_;
    return true;
  }
  [[gnu::noinline]] bool Missing(char c) {
    std::string m(1, '\'');
    m += c;
    m += "' がありません";
    return Fail(m.c_str());
  }

  bool Name(std::string* out) {
    std::string_view name;
    if (!NameView(&name)) return false;
    if (*out != name) out->assign(name);  // the name of the instance before, often
    return true;
  }
  // The name at pos_ (after blanks), as a view into the window.
  bool NameView(std::string_view* out) {
    SkipSpace();
    const std::size_t b = pos_;
    const char* p = s_.data() + pos_;
    const char* const e = s_.data() + s_.size();
    if (p < e && *p == '!') ++p;  // user-defined keyword
    while (p < e && kNameChar[static_cast<unsigned char>(*p)]) ++p;
    if (p == e && !final_) short_ = true;  // the name may go on past the window
    pos_ = static_cast<std::size_t>(p - s_.data());
    if (pos_ == b || (pos_ == b + 1 && s_[b] == '!')) return Fail("名前がありません");
    *out = s_.substr(b, pos_ - b);
    return true;
  }

  // Header entities or data instances up to "ENDSEC;".
  bool Entities(std::vector<Instance>* out, bool data) {
    for (;;) {
      SkipSpace();
      if (AtEnd()) return Fail("ENDSEC がありません");
      if (Keyword("ENDSEC")) return Expect(';');
      if (out->size() >= lim_.maxInstances) return Fail("インスタンスが多すぎます");
      Instance inst;
      if (!Instance1(&inst, data)) return false;
      out->push_back(std::move(inst));
    }
  }

  // One header entity or data instance with its terminating ';'.
  bool Instance1(Instance* inst, bool data) {
    instStart_ = pos_;
    inst->line = LineHere();
    inst->id = 0;
    inst->name.clear();
    if (data && Peek() != '#') return Fail("'#' がありません");
    if (!Body(inst, data)) return false;
    // The terminating ';' is optional inside an SXF block.
    SkipSpace();
    if (Peek() == ';') ++pos_;
    else if (!data) return Fail("';' がありません");
    return true;
  }

  // An instance from its '#' (data) or its name (header) to its closing
  // parenthesis.
  bool Body(Instance* inst, bool data) {
    const std::size_t marks = marks_;
    if (data) {
      ++pos_;
      std::int64_t id = 0;
      const char* b = s_.data() + pos_;
      const auto r = Number(b, s_.data() + s_.size(), &id);
      if (r.ptr == s_.data() + s_.size() && !final_) short_ = true;
      if (r.ec != std::errc() || id <= 0) return Fail("インスタンス番号が不正です");
      pos_ += static_cast<std::size_t>(r.ptr - b);
      inst->id = id;
      if (!Expect('=')) return false;
      SkipSpace();
      if (pack_) return PackBody(inst, marks);
    }
    if (!(data && Peek() == '(') && Simple(inst)) {
      lastPlain_ = true;
      lastSimple_ = true;
      return true;
    }
    lastSimple_ = false;
    if (data && Peek() == '(') {  // complex instance: (A(..) B(..))
      inst->params.clear();
      ++pos_;
      for (;;) {
        SkipSpace();
        if (Peek() == ')') {
          ++pos_;
          break;
        }
        if (AtEnd()) return Fail("')' がありません");
        inst->params.emplace_back();
        Value& part = inst->params.back();
        part.kind = Value::Typed;
        if (!Name(&part.text)) return false;
        SkipSpace();
        if (!ParseItems(&part.items, 0)) return false;
      }
    } else {
      if (!Name(&inst->name)) return false;
      SkipSpace();
      if (!ParseItems(&inst->params, 0)) return false;
    }
    lastPlain_ = marks_ == marks;
    return true;
  }

  // The common form of an instance, read at once: NAME('text',...) with
  // nothing between the tokens and plain ASCII texts.  The values the
  // parameters held before are reused.  False, with nothing taken, for
  // anything else (the general parse reads it then).
  bool Simple(Instance* inst) {
    if (lim_.maxDepth < 0) return false;
    const char* p = s_.data() + pos_;
    const char* const e = s_.data() + s_.size();
    const char* const nameBegin = p;
    while (p < e && kNameChar[static_cast<unsigned char>(*p)]) ++p;
    if (p == nameBegin || p >= e || *p != '(') return false;
    const char* const nameEnd = p;
    ++p;
    std::vector<Value>& params = inst->params;
    std::size_t k = 0;
    if (texts_) texts_->clear();
    if (p < e && *p == ')') {
      ++p;
    } else {
      for (;;) {
        if (p >= e || *p != '\'') return false;
        const char* const b = ++p;
        while (p < e && kPlainChar[static_cast<unsigned char>(*p)]) ++p;
        if (p + 1 >= e || *p != '\'' || p[1] == '\'') return false;
        if (texts_) {
          texts_->emplace_back(b, static_cast<std::size_t>(p - b));
        } else {
          if (k == params.size()) params.emplace_back();
          Value& v = params[k++];
          v.kind = Value::String;
          v.text.assign(b, static_cast<std::size_t>(p - b));
          v.integer = 0;
          v.real = 0;
          v.items.clear();
        }
        ++p;
        if (*p == ',') {
          ++p;
          continue;
        }
        if (*p == ')') {
          ++p;
          break;
        }
        return false;
      }
    }
    params.resize(k);
    inst->name.assign(nameBegin, static_cast<std::size_t>(nameEnd - nameBegin));
    pos_ = static_cast<std::size_t>(p - s_.data());
    return true;
  }

  // ---- the packed form: the parse above, step by step, its values packed ----
  // A data instance's body after its '=' (and blanks).
  bool PackBody(Instance* inst, std::size_t marks) {
    Packer& o = *pack_;
    o.Clear();
    packedName_ = {};
    if (Peek() != '(' && PackPlain()) {
      lastPlain_ = true;
      lastSimple_ = false;
      return true;
    }
    lastSimple_ = false;
    if (Peek() == '(') {  // complex instance: (A(..) B(..))
      ++pos_;
      const std::size_t head = o.Open();
      std::size_t count = 0;
      for (;;) {
        SkipSpace();
        if (Peek() == ')') {
          ++pos_;
          break;
        }
        if (AtEnd()) return Fail("')' がありません");
        ++count;
        o.Byte(Value::Typed);
        std::string_view name;
        if (!NameView(&name)) return false;
        o.Text(name);
        SkipSpace();
        if (!PackItems(0)) return false;
      }
      o.Close(head, count);
    } else {
      if (!Name(&inst->name)) return false;
      packedName_ = inst->name;
      SkipSpace();
      if (!PackItems(0)) return false;
    }
    lastPlain_ = marks_ == marks;
    return true;
  }

  // The common form of an instance, read at once: NAME(values) with nothing
  // between the tokens, its values plain ASCII texts, references, numbers,
  // enumerations, unset and derived values and lists of them.  False, with
  // nothing packed, for anything else: the parse step by step reads it
  // then, and finds what is wrong with it.
  bool PackPlain() {
    const char* p = s_.data() + pos_;
    const char* const e = s_.data() + s_.size();
    const char* const nameBegin = p;
    while (p < e && kNameChar[static_cast<unsigned char>(*p)]) ++p;
    if (p == nameBegin || p >= e || *p != '(') return false;
    const std::string_view name(nameBegin, static_cast<std::size_t>(p - nameBegin));
    const std::size_t start = pack_->size();
    if (!PlainItems(&p, e, 0)) {
      pack_->Truncate(start);
      return false;
    }
    packedName_ = name;
    pos_ = static_cast<std::size_t>(p - s_.data());
    return true;
  }
  // The list at *pp (its '(') up to e, packed, at the depth of lists given;
  // *pp then after its ')'.
  bool PlainItems(const char** pp, const char* const e, int depth) {
    if (depth > lim_.maxDepth) return false;
    const char* p = *pp + 1;
    Packer& o = *pack_;
    const std::size_t head = o.Open();
    if (p < e && *p == ')') {
      *pp = p + 1;
      o.Close(head, 0);
      return true;
    }
    for (std::size_t count = 1;; ++count) {
      if (p >= e) return false;
      const char c = *p;
      if (c == '\'') {
        const char* const b = ++p;
        while (p < e && kPlainChar[static_cast<unsigned char>(*p)]) ++p;
        if (p + 1 >= e || *p != '\'' || p[1] == '\'') return false;
        o.Byte(Value::String);
        o.Text(std::string_view(b, static_cast<std::size_t>(p - b)));
        ++p;
      } else if (c == '#') {
        std::int64_t id = 0;
        const auto r = Number(p + 1, e, &id);
        if (r.ec != std::errc() || id <= 0 || r.ptr >= e) return false;
        o.Byte(Value::Ref);
        o.Number(id);
        p = r.ptr;
      } else if (c == '(') {
        o.Byte(Value::List);
        if (!PlainItems(&p, e, depth + 1)) return false;
      } else if (c == '$' || c == '*') {
        o.Byte(c == '$' ? Value::Unset : Value::Derived);
        ++p;
      } else if (c == '.') {
        const auto* const d =
            static_cast<const char*>(std::memchr(p + 1, '.', static_cast<std::size_t>(e - p - 1)));
        if (!d) return false;
        o.Byte(Value::Enum);
        o.Text(std::string_view(p + 1, static_cast<std::size_t>(d - p - 1)));
        p = d + 1;
      } else if (c == '+' || c == '-' || IsDigit(c)) {
        const char* const b = p;
        bool real = false;
        p = ScanNumber(p, e, &real);
        if (p >= e) return false;
        std::string_view t(b, static_cast<std::size_t>(p - b));
        if (t[0] == '+') t.remove_prefix(1);
        if (real) {
          double v = 0;
          if (!PlainReal(t, &v)) {
            const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
            if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
          }
          o.Byte(Value::Real);
          o.Real(v);
        } else {
          std::int64_t v = 0;
          const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
          if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
          o.Byte(Value::Integer);
          o.Number(v);
        }
      } else {
        return false;
      }
      if (p >= e) return false;
      if (*p == ',') {
        ++p;
        continue;
      }
      if (*p != ')') return false;
      *pp = p + 1;
      o.Close(head, count);
      return true;
    }
  }

  // ParseItems, packed.
  bool PackItems(int depth) {
    if (depth > lim_.maxDepth) return Fail("リストが深すぎます");
    SkipSpace();
    if (Peek() != '(') return Fail("'(' がありません");
    ++pos_;
    Packer& o = *pack_;
    const std::size_t head = o.Open();
    SkipSpace();
    if (Peek() == ')') {
      ++pos_;
      o.Close(head, 0);
      return true;
    }
    for (std::size_t count = 1;; ++count) {
      if (!PackValue(depth + 1)) return false;
      SkipSpace();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      if (Peek() == ')') {
        ++pos_;
        o.Close(head, count);
        return true;
      }
      return Fail("',' か ')' がありません");
    }
  }

  // ParseValue, packed.
  bool PackValue(int depth) {
    Packer& o = *pack_;
    SkipSpace();
    const char c = Peek();
    if (c == '\'') return PackString(false);
    if (c == '\\' && Has(pos_ + 1) && s_[pos_ + 1] == '\'') {
      ++pos_;
      return PackString(true);
    }
    if (c == '(') {
      o.Byte(Value::List);
      return PackItems(depth);
    }
    if (c == '$') {
      ++pos_;
      o.Byte(Value::Unset);
      return true;
    }
    if (c == '*') {
      ++pos_;
      o.Byte(Value::Derived);
      return true;
    }
    if (c == '#') {
      std::int64_t id = 0;
      if (!ReadRef(&id)) return false;
      o.Byte(Value::Ref);
      o.Number(id);
      return true;
    }
    if (c == '.' || c == '"') {
      std::string_view text;
      if (!ReadDelimited(&text)) return false;
      o.Byte(c == '.' ? Value::Enum : Value::Binary);
      o.Text(text);
      return true;
    }
    if (c == '+' || c == '-' || IsDigit(c)) {
      bool real = false;
      std::int64_t integer = 0;
      double value = 0;
      if (!ReadNumber(&real, &integer, &value)) return false;
      if (real) {
        o.Byte(Value::Real);
        o.Real(value);
      } else {
        o.Byte(Value::Integer);
        o.Number(integer);
      }
      return true;
    }
    if (IsAlpha(c) || c == '_' || c == '!') {
      o.Byte(Value::Typed);
      std::string_view name;
      if (!NameView(&name)) return false;
      o.Text(name);
      return PackItems(depth);
    }
    return Fail("値がありません");
  }

  bool PackString(bool backslashQuoted) {
    std::size_t b = 0, i = 0;
    bool plain = true;
    if (!ReadString(backslashQuoted, &b, &i, &plain)) return false;
    pack_->Byte(Value::String);
    if (plain) pack_->Text(s_.substr(b, i - b));
    else pack_->Text(DecodeString(s_.substr(b, i - b), backslashQuoted));
    pos_ = i + (backslashQuoted ? 2 : 1);
    return true;
  }

  std::size_t LineHere() {
    // Counted incrementally: lines up to pos_.
    const std::size_t to = std::min(pos_, s_.size());
    if (linePos_ < to) {
      const char* p = s_.data() + linePos_;
      const char* const e = s_.data() + to;
      while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p))))) {
        ++line_;
        if (++p >= e) break;
      }
      linePos_ = to;
    }
    return line_;
  }

  bool ParseList(Value* out, int depth) {
    out->kind = Value::List;
    return ParseItems(&out->items, depth);
  }

  // "(a, b, ...)" into items, in place of what they held.  The values held
  // before are used again (their storage: an instance read after another
  // of its kind takes no memory), each cleared to a new value's state.
  bool ParseItems(std::vector<Value>* items, int depth) {
    std::size_t k = 0;
    const bool ok = ParseItemsInto(items, depth, &k);
    items->resize(k);
    // Nor the room a long list left behind when a shorter one took its place.
    if (items->capacity() > 256 && items->capacity() > 2 * k) items->shrink_to_fit();
    return ok;
  }
  bool ParseItemsInto(std::vector<Value>* items, int depth, std::size_t* k) {
    if (depth > lim_.maxDepth) return Fail("リストが深すぎます");
    SkipSpace();
    if (Peek() != '(') return Fail("'(' がありません");
    ++pos_;
    SkipSpace();
    if (Peek() == ')') {
      ++pos_;
      return true;
    }
    for (;;) {
      if (*k == items->size()) {
        items->emplace_back();
      } else {
        Value& v = (*items)[*k];
        v.kind = Value::Unset;
        v.text.clear();
        v.integer = 0;
        v.real = 0;
        // A long list (a sheet's items) is not kept for the next one.
        if (v.items.capacity() > 256) std::vector<Value>().swap(v.items);
        else v.items.clear();
      }
      if (!ParseValue(&(*items)[(*k)++], depth + 1)) return false;
      SkipSpace();
      if (Peek() == ',') {
        ++pos_;
        continue;
      }
      if (Peek() == ')') {
        ++pos_;
        return true;
      }
      return Fail("',' か ')' がありません");
    }
  }

  bool ParseValue(Value* v, int depth) {
    SkipSpace();
    const char c = Peek();
    if (c == '\'') return ParseString(v, false);
    if (c == '\\' && Has(pos_ + 1) && s_[pos_ + 1] == '\'') {
      ++pos_;
      return ParseString(v, true);
    }
    if (c == '(') return ParseList(v, depth);
    if (c == '$') {
      ++pos_;
      v->kind = Value::Unset;
      return true;
    }
    if (c == '*') {
      ++pos_;
      v->kind = Value::Derived;
      return true;
    }
    if (c == '#') {
      if (!ReadRef(&v->integer)) return false;
      v->kind = Value::Ref;
      return true;
    }
    if (c == '.' || c == '"') {
      std::string_view text;
      if (!ReadDelimited(&text)) return false;
      v->kind = c == '.' ? Value::Enum : Value::Binary;
      v->text.assign(text);
      return true;
    }
    if (c == '+' || c == '-' || IsDigit(c)) return ParseNumber(v);
    if (IsAlpha(c) || c == '_' || c == '!') {
      v->kind = Value::Typed;
      if (!Name(&v->text)) return false;
      return ParseItems(&v->items, depth);
    }
    return Fail("値がありません");
  }

  // At '#': the reference's number into *id, pos_ past it.
  bool ReadRef(std::int64_t* id) {
    ++pos_;
    const char* b = s_.data() + pos_;
    const auto r = Number(b, s_.data() + s_.size(), id);
    if (r.ptr == s_.data() + s_.size() && !final_) short_ = true;
    if (r.ec != std::errc() || *id <= 0) return Fail("参照が不正です");
    pos_ += static_cast<std::size_t>(r.ptr - b);
    return true;
  }

  // At the '.' of an enumeration or the '"' of a binary: the text up to the
  // same character closing it, pos_ past that.
  bool ReadDelimited(std::string_view* text) {
    const char mark = s_[pos_];
    const std::size_t e = Find(mark, pos_ + 1);
    if (e == std::string_view::npos)
      return Fail(mark == '.' ? "列挙値が閉じていません" : "バイナリ値が閉じていません");
    *text = s_.substr(pos_ + 1, e - pos_ - 1);
    pos_ = e + 1;
    return true;
  }

  bool ParseNumber(Value* v) {
    bool real = false;
    if (!ReadNumber(&real, &v->integer, &v->real)) return false;
    v->kind = real ? Value::Real : Value::Integer;
    return true;
  }
  // A number at pos_: *real, and *value (a real) or *integer and *value (an
  // integer).
  bool ReadNumber(bool* isReal, std::int64_t* integer, double* value) {
    const char* const end = s_.data() + s_.size();
    bool real = false;
    const char* const p = ScanNumber(s_.data() + pos_, end, &real);
    if (p == end && !final_) short_ = true;  // the number may go on past the window
    const auto e = static_cast<std::size_t>(p - s_.data());
    std::string_view t = s_.substr(pos_, e - pos_);
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    *isReal = real;
    if (real && PlainReal(t, value)) {
      pos_ = e;
      return true;
    }
    if (real) {
      const auto r = std::from_chars(t.data(), t.data() + t.size(), *value);
      if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return Fail("数値が不正です");
    } else {
      const auto r = std::from_chars(t.data(), t.data() + t.size(), *integer);
      if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return Fail("数値が不正です");
      *value = static_cast<double>(*integer);
    }
    pos_ = e;
    return true;
  }

  // At the opening quote (the quote after the backslash for \'…\').
  bool ParseString(Value* v, bool backslashQuoted) {
    std::size_t b = 0, i = 0;
    bool plain = true;
    if (!ReadString(backslashQuoted, &b, &i, &plain)) return false;
    v->kind = Value::String;
    if (plain) v->text.assign(s_.substr(b, i - b));
    else v->text = DecodeString(s_.substr(b, i - b), backslashQuoted);
    pos_ = i + (backslashQuoted ? 2 : 1);
    return true;
  }
  // The string at pos_ (its opening quote): its body from *begin to *end,
  // *plain when it needs no decoding; pos_ is moved past the opening quote.
  bool ReadString(bool backslashQuoted, std::size_t* begin, std::size_t* end, bool* isPlain) {
    ++pos_;
    const std::size_t b = pos_;
    std::size_t i = pos_;
    bool plain = true;  // nothing to decode: the bytes are the text
    for (;;) {
      if (!Has(i)) return Fail("文字列が閉じていません");
      const unsigned char ch = static_cast<unsigned char>(s_[i]);
      if (cw::IsDBCSLeadByte(ch) && Has(i + 1)) {
        i += 2;
        continue;
      }
      if (backslashQuoted) {
        if (ch == '\\') {
          plain = false;
          if (Has(i + 1) && s_[i + 1] == '\'') break;
          i += (Has(i + 1) && s_[i + 1] == '\\') ? 2 : 1;
          continue;
        }
        ++i;
        continue;
      }
      if (ch == '\\') {
        plain = false;
        i += (Has(i + 1) && s_[i + 1] == '\\') ? 2 : 1;
        continue;
      }
      if (ch == '\'') {
        if (Has(i + 1) && s_[i + 1] == '\'') {
          plain = false;
          i += 2;
          continue;
        }
        break;
      }
      ++i;
    }
    *begin = b;
    *end = i;
    *isPlain = plain;
    return true;
  }

  std::string_view s_;
  Limits lim_;
  std::string* err_;
  std::size_t pos_ = 0;
  int sxfDepth_ = 0;
  std::size_t line_ = 1;
  std::size_t linePos_ = 0;
  bool final_ = true;  // the window ends where the file ends
  bool short_ = false;  // the step looked past the end of a window that is not final
  bool inData_ = false;  // between "DATA;" and its "ENDSEC;" (streams)
  std::size_t marks_ = 0;  // comments and SXF block marks skipped so far
  bool lastPlain_ = true;
  std::size_t instStart_ = 0;  // where the last instance began
  std::vector<std::string_view>* texts_ = nullptr;
  Packer* pack_ = nullptr;
  bool lastSimple_ = false;
  std::string_view packedName_;
};

}  // namespace

std::string DecodeString(std::string_view body, bool backslashQuoted) {
  std::string out;
  out.reserve(body.size());
  std::size_t i = 0;
  while (i < body.size()) {
    const unsigned char ch = static_cast<unsigned char>(body[i]);
    if (cw::IsDBCSLeadByte(ch) && i + 1 < body.size()) {
      out.append(body.substr(i, 2));
      i += 2;
      continue;
    }
    if (ch == '\'' && !backslashQuoted && i + 1 < body.size() && body[i + 1] == '\'') {
      out.push_back('\'');
      i += 2;
      continue;
    }
    if (ch != '\\') {
      out.push_back(static_cast<char>(ch));
      ++i;
      continue;
    }
    const std::string_view rest = body.substr(i);
    if (rest.substr(0, 2) == "\\\\") {
      out.push_back('\\');
      i += 2;
    } else if (rest.substr(0, 4) == "\\X2\\" || rest.substr(0, 4) == "\\X4\\") {
      const std::size_t e = DecodeWideRun(body, i + 4, rest[2] == '2' ? 4 : 8, &out);
      if (e == std::string_view::npos) {
        out.push_back('\\');
        ++i;
      } else {
        i = e;
      }
    } else if (rest.substr(0, 3) == "\\X\\" && rest.size() >= 5 && HexDigit(rest[3]) >= 0 &&
               HexDigit(rest[4]) >= 0) {
      AppendCodePoint(&out, static_cast<std::uint32_t>(HexDigit(rest[3]) * 16 + HexDigit(rest[4])));
      i += 5;
    } else if (rest.substr(0, 3) == "\\S\\" && rest.size() >= 4) {
      AppendCodePoint(&out, static_cast<unsigned char>(rest[3]) % 128u + 128u);
      i += 4;
    } else if (rest.size() >= 3 && rest[1] == 'P' && rest[2] != '\\' && rest.size() >= 4 &&
               rest[3] == '\\') {
      i += 4;  // code page switch: the text is decoded as CP932 anyway
    } else {
      out.push_back('\\');
      ++i;
    }
  }
  return out;
}

void Pack(const std::vector<Value>& params, std::string* out) {
  Packer p;
  PackValues(params, &p);
  out->append(p.View());
}

bool Parse(std::string_view bytes, File* out, std::string* error, const Limits& limits) {
  std::string local;
  if (!error) error = &local;
  error->clear();
  *out = File{};
  Parser p(bytes, limits, error);
  if (!p.Run(out)) {
    if (error->empty()) *error = cw::Utf8ToCp932("ファイルの形式が違います");
    return false;
  }
  return true;
}

}  // namespace tv::p21

namespace tv::p21 {

struct InstanceStream::Impl {
  Impl(int f, std::uint64_t n, const Limits& l, std::size_t w)
      : kWindow(w ? w : std::size_t{4} << 20), kAhead(kWindow / 16), fd(f), size(n), lim(l),
        p({}, lim, &err) {}
  ~Impl() {
    if (fd >= 0) ::close(fd);
  }

  // The window at file offset from, of at least want bytes (or to the end
  // of the file).  False when the file cannot be read.
  bool Load(std::uint64_t from, std::size_t want) {
    if (from > size) from = size;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(want, size - from));
    buf.resize(n);
    std::size_t got = 0;
    while (got < n) {
      const ssize_t r = ::pread(fd, buf.data() + got, n - got, static_cast<off_t>(from + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;  // a file that shrank ends where it ends now
      got += static_cast<std::size_t>(r);
    }
    if (got < n) {
      buf.resize(got);
      size = from + got;
    }
    base = from;
    return true;
  }

  // One step of the parser over the window, taken again over a larger
  // window from the same place while it looked past the window's end.
  template <class Step>
  auto Run(Step step) {
    for (;;) {
      // Enough of the file ahead of the step, as a rule.
      if (!p.Final() && buf.size() - p.Pos() < kAhead) Move(p.Pos(), kWindow);
      const auto st = p.Save();
      err.clear();
      p.ClearShort();
      const auto r = step();
      if (!p.Short() || p.Final()) return r;
      p.Restore(st);
      Move(st.pos, std::max(kWindow, buf.size() * 2));
    }
  }

  // The window moved to start at pos of the current one.
  void Move(std::size_t pos, std::size_t want) {
    p.CountLines();  // up to pos, in the old window
    Load(base + pos, want);
    p.SetWindow(buf, base + buf.size() >= size, 0);
  }

  // The window's usual size and the part of it left ahead of a step below
  // which the window moves on.
  const std::size_t kWindow, kAhead;
  int fd;
  std::uint64_t size;
  Limits lim;
  std::string err;
  std::string buf;
  std::uint64_t base = 0;
  std::size_t count = 0;
  bool textsOnly = false;
  std::vector<std::string_view> texts;
  Packer packed;
  Parser p;
};

InstanceStream::InstanceStream(int fd, std::uint64_t size, const Limits& limits, std::size_t window)
    : impl_(std::make_unique<Impl>(fd, size, limits, window)) {
  impl_->Load(0, impl_->kWindow);
  impl_->p.SetWindow(impl_->buf, impl_->buf.size() >= impl_->size, 0);
}

InstanceStream::~InstanceStream() = default;

bool InstanceStream::Header(std::vector<Instance>* header, std::string* error) {
  Impl& m = *impl_;
  m.p.TextsTo(nullptr);
  const bool ok = m.Run([&] {
    header->clear();
    return m.p.Head(header);
  });
  if (!ok) *error = m.err.empty() ? cw::Utf8ToCp932("ファイルの形式が違います") : m.err;
  return ok;
}

int InstanceStream::Next(Instance* inst, std::uint64_t* at, bool* plain, std::string* error) {
  Impl& m = *impl_;
  std::uint64_t start = 0;
  m.p.TextsTo(m.textsOnly ? &m.texts : nullptr);
  const int r = m.Run([&] {
    const int got = m.p.NextData(inst, m.count);
    start = m.base + m.p.InstanceStart();
    return got;
  });
  if (r < 0) {
    *error = m.err.empty() ? cw::Utf8ToCp932("ファイルの形式が違います") : m.err;
    return -1;
  }
  if (r == 1) {
    ++m.count;
    *at = start;
    *plain = m.p.LastPlain();
  }
  return r;
}

int InstanceStream::NextPacked(Instance* inst, std::uint64_t* at, std::string_view* name,
                               std::string_view* packed, std::string* error) {
  Impl& m = *impl_;
  std::uint64_t start = 0;
  m.p.TextsTo(nullptr);
  m.p.PackTo(&m.packed);
  const int r = m.Run([&] {
    const int got = m.p.NextData(inst, m.count);
    start = m.base + m.p.InstanceStart();
    return got;
  });
  m.p.PackTo(nullptr);
  if (r < 0) {
    *error = m.err.empty() ? cw::Utf8ToCp932("ファイルの形式が違います") : m.err;
    return -1;
  }
  if (r == 1) {
    ++m.count;
    *at = start;
    *name = m.p.PackedName();
    *packed = m.packed.View();
  }
  return r;
}

bool InstanceStream::Again(std::uint64_t at, Instance* inst, std::string* error) {
  Impl& m = *impl_;
  if (at < m.base || at >= m.base + m.buf.size()) {
    m.Load(at, m.kWindow);
    m.p.SetWindow(m.buf, m.base + m.buf.size() >= m.size, 0);
  } else {
    m.p.SetWindow(m.buf, m.base + m.buf.size() >= m.size, static_cast<std::size_t>(at - m.base));
  }
  m.p.TextsTo(m.textsOnly ? &m.texts : nullptr);
  const bool ok = m.Run([&] { return m.p.Again(inst); });
  if (!ok) *error = m.err.empty() ? cw::Utf8ToCp932("ファイルの形式が違います") : m.err;
  return ok;
}

void InstanceStream::SetTextsOnly(bool on) { impl_->textsOnly = on; }
bool InstanceStream::Simple() const { return impl_->textsOnly && impl_->p.LastSimple(); }
const std::vector<std::string_view>& InstanceStream::Texts() const { return impl_->texts; }

}  // namespace tv::p21
