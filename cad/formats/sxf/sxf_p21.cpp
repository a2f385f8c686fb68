#include "cad/formats/sxf/sxf_p21.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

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

class Parser {
 public:
  Parser(std::string_view s, const Limits& lim, std::string* err) : s_(s), lim_(lim), err_(err) {}

  bool Run(File* out) {
    SkipSpace();
    if (!Keyword("ISO-10303-21")) return Fail("ISO-10303-21 がありません");
    if (!Expect(';')) return false;
    SkipSpace();
    if (!Keyword("HEADER")) return Fail("HEADER がありません");
    if (!Expect(';')) return false;
    if (!Entities(&out->header, false)) return false;
    // Any number of DATA sections.
    for (;;) {
      SkipSpace();
      if (Keyword("DATA")) {
        SkipSpace();
        if (Peek() == '(') {  // DATA('name',('schema'));
          Value v;
          if (!ParseList(&v, 0)) return false;
        }
        if (!Expect(';')) return false;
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
      if (Keyword("END-ISO-10303-21")) {
        if (!Expect(';')) return false;
        return true;
      }
      return Fail("END-ISO-10303-21 がありません");
    }
  }

 private:
  char Peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  bool AtEnd() const { return pos_ >= s_.size(); }

  bool Fail(const char* what) {
    if (err_ && err_->empty()) *err_ = cw::Utf8ToCp932(std::to_string(LineHere()) + "行: " + what);
    return false;
  }

  // Skips white space and comments; the markers of an SXF block are
  // skipped while its inside is read.
  void SkipSpace() {
    for (;;) {
      while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
      if (s_.substr(pos_, 5) == "/*SXF") {
        pos_ += 5;
        ++sxfDepth_;
        continue;
      }
      if (sxfDepth_ > 0 && s_.substr(pos_, 5) == "SXF*/") {
        pos_ += 5;
        --sxfDepth_;
        continue;
      }
      if (s_.substr(pos_, 2) == "/*") {
        const std::size_t e = s_.find("*/", pos_ + 2);
        pos_ = e == std::string_view::npos ? s_.size() : e + 2;
        continue;
      }
      return;
    }
  }

  bool Keyword(std::string_view k) {
    if (s_.substr(pos_, k.size()) != k) return false;
    const std::size_t after = pos_ + k.size();
    if (after < s_.size()) {
      const char c = s_[after];
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') return false;
    }
    pos_ = after;
    return true;
  }

  bool Expect(char c) {
    SkipSpace();
    if (Peek() != c) {
      std::string m(1, '\'');
      m += c;
      m += "' がありません";
      return Fail(m.c_str());
    }
    ++pos_;
    return true;
  }

  bool Name(std::string* out) {
    SkipSpace();
    const std::size_t b = pos_;
    if (pos_ < s_.size() && s_[pos_] == '!') ++pos_;  // user-defined keyword
    while (pos_ < s_.size() &&
           (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_'))
      ++pos_;
    if (pos_ == b || (pos_ == b + 1 && s_[b] == '!')) return Fail("名前がありません");
    out->assign(s_.substr(b, pos_ - b));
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
      inst.line = LineHere();
      if (data) {
        if (Peek() != '#') return Fail("'#' がありません");
        ++pos_;
        std::int64_t id = 0;
        const char* b = s_.data() + pos_;
        const auto r = std::from_chars(b, s_.data() + s_.size(), id);
        if (r.ec != std::errc() || id <= 0) return Fail("インスタンス番号が不正です");
        pos_ += static_cast<std::size_t>(r.ptr - b);
        inst.id = id;
        if (!Expect('=')) return false;
        SkipSpace();
      }
      if (data && Peek() == '(') {  // complex instance: (A(..) B(..))
        ++pos_;
        for (;;) {
          SkipSpace();
          if (Peek() == ')') {
            ++pos_;
            break;
          }
          if (AtEnd()) return Fail("')' がありません");
          Value part;
          part.kind = Value::Typed;
          if (!Name(&part.text)) return false;
          SkipSpace();
          Value list;
          if (!ParseList(&list, 0)) return false;
          part.items = std::move(list.items);
          inst.params.push_back(std::move(part));
        }
      } else {
        if (!Name(&inst.name)) return false;
        SkipSpace();
        Value list;
        if (!ParseList(&list, 0)) return false;
        inst.params = std::move(list.items);
      }
      // The terminating ';' is optional inside an SXF block.
      SkipSpace();
      if (Peek() == ';') ++pos_;
      else if (!data) return Fail("';' がありません");
      out->push_back(std::move(inst));
    }
  }

  std::size_t LineHere() {
    // Counted incrementally: lines up to pos_.
    for (; linePos_ < pos_ && linePos_ < s_.size(); ++linePos_)
      if (s_[linePos_] == '\n') ++line_;
    return line_;
  }

  bool ParseList(Value* out, int depth) {
    if (depth > lim_.maxDepth) return Fail("リストが深すぎます");
    SkipSpace();
    if (Peek() != '(') return Fail("'(' がありません");
    ++pos_;
    out->kind = Value::List;
    SkipSpace();
    if (Peek() == ')') {
      ++pos_;
      return true;
    }
    for (;;) {
      Value v;
      if (!ParseValue(&v, depth + 1)) return false;
      out->items.push_back(std::move(v));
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
    if (c == '\\' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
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
      ++pos_;
      const char* b = s_.data() + pos_;
      const auto r = std::from_chars(b, s_.data() + s_.size(), v->integer);
      if (r.ec != std::errc() || v->integer <= 0) return Fail("参照が不正です");
      pos_ += static_cast<std::size_t>(r.ptr - b);
      v->kind = Value::Ref;
      return true;
    }
    if (c == '.') {
      const std::size_t e = s_.find('.', pos_ + 1);
      if (e == std::string_view::npos) return Fail("列挙値が閉じていません");
      v->kind = Value::Enum;
      v->text.assign(s_.substr(pos_ + 1, e - pos_ - 1));
      pos_ = e + 1;
      return true;
    }
    if (c == '"') {
      const std::size_t e = s_.find('"', pos_ + 1);
      if (e == std::string_view::npos) return Fail("バイナリ値が閉じていません");
      v->kind = Value::Binary;
      v->text.assign(s_.substr(pos_ + 1, e - pos_ - 1));
      pos_ = e + 1;
      return true;
    }
    if (c == '+' || c == '-' || std::isdigit(static_cast<unsigned char>(c))) return ParseNumber(v);
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '!') {
      v->kind = Value::Typed;
      if (!Name(&v->text)) return false;
      Value list;
      if (!ParseList(&list, depth)) return false;
      v->items = std::move(list.items);
      return true;
    }
    return Fail("値がありません");
  }

  bool ParseNumber(Value* v) {
    std::size_t e = pos_;
    if (e < s_.size() && (s_[e] == '+' || s_[e] == '-')) ++e;
    bool real = false;
    while (e < s_.size()) {
      const char ch = s_[e];
      if (std::isdigit(static_cast<unsigned char>(ch))) {
        ++e;
      } else if (ch == '.' || ch == 'E' || ch == 'e') {
        real = true;
        ++e;
        if ((ch == 'E' || ch == 'e') && e < s_.size() && (s_[e] == '+' || s_[e] == '-')) ++e;
      } else {
        break;
      }
    }
    std::string_view t = s_.substr(pos_, e - pos_);
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    if (real) {
      const auto r = std::from_chars(t.data(), t.data() + t.size(), v->real);
      if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return Fail("数値が不正です");
      v->kind = Value::Real;
    } else {
      const auto r = std::from_chars(t.data(), t.data() + t.size(), v->integer);
      if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return Fail("数値が不正です");
      v->kind = Value::Integer;
      v->real = static_cast<double>(v->integer);
    }
    pos_ = e;
    return true;
  }

  // At the opening quote (the quote after the backslash for \'…\').
  bool ParseString(Value* v, bool backslashQuoted) {
    ++pos_;
    const std::size_t b = pos_;
    std::size_t i = pos_;
    for (;;) {
      if (i >= s_.size()) return Fail("文字列が閉じていません");
      const unsigned char ch = static_cast<unsigned char>(s_[i]);
      if (cw::IsDBCSLeadByte(ch) && i + 1 < s_.size()) {
        i += 2;
        continue;
      }
      if (backslashQuoted) {
        if (ch == '\\') {
          if (i + 1 < s_.size() && s_[i + 1] == '\'') break;
          i += (i + 1 < s_.size() && s_[i + 1] == '\\') ? 2 : 1;
          continue;
        }
        ++i;
        continue;
      }
      if (ch == '\\') {
        i += (i + 1 < s_.size() && s_[i + 1] == '\\') ? 2 : 1;
        continue;
      }
      if (ch == '\'') {
        if (i + 1 < s_.size() && s_[i + 1] == '\'') {
          i += 2;
          continue;
        }
        break;
      }
      ++i;
    }
    v->kind = Value::String;
    v->text = DecodeString(s_.substr(b, i - b), backslashQuoted);
    pos_ = i + (backslashQuoted ? 2 : 1);
    return true;
  }

  std::string_view s_;
  Limits lim_;
  std::string* err_;
  std::size_t pos_ = 0;
  int sxfDepth_ = 0;
  std::size_t line_ = 1;
  std::size_t linePos_ = 0;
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
