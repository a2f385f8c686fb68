// Lossless CP932 text of option files and the line sources over it.

#include "optbrowser/core/option_text.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/cp932.h"
#include "platform/mbcs.h"
#include "platform/utf8.h"

namespace orvix {

namespace {

// Converts CP932 to UTF-8 and back without losing a byte, and cuts text into lines. One Tables
// object, built on first use, serves both directions: DecodeInto looks up pairs in it and
// EncodeInto looks up characters. A pair gets a character only if that character encodes to the
// same pair; other bytes become reserved code points. The public functions add the handling of
// line ends, the end mark and length limits around these two loops.
bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// The character tables: every double-byte code to its code point (0: no
// character that comes back as the same two bytes), and every BMP code
// point back to its CP932 code (0: none; one-byte codes below 0x100).
struct Tables {
  // Both tables span all 16-bit values, so a lead and trail byte combined, or a BMP code point,
  // can index them without a range check.
  std::vector<std::uint16_t> pairToCp = std::vector<std::uint16_t>(65536, 0);
  std::vector<std::uint16_t> cpToCode = std::vector<std::uint16_t>(65536, 0);

  Tables() {
    // Half-width katakana.
    for (unsigned b = 0xA1; b <= 0xDF; ++b)
      cpToCode[0xFF61 + (b - 0xA1)] = static_cast<std::uint16_t>(b);
    // Every pair at once: the decoder gives exactly one character per pair
    // (U+FFFD for a pair without one).
    std::vector<std::uint16_t> codes;
    // The pairs are decoded in one string, with codes holding the same pairs in the same order, so
    // that cps[k] belongs to codes[k]. This holds only while each pair yields exactly one
    // character, which the size comparison below checks.
    std::string all;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!cw::IsDBCSLeadByte(static_cast<unsigned char>(lead))) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (!IsTrailByte(static_cast<unsigned char>(trail))) continue;
        codes.push_back(static_cast<std::uint16_t>(lead << 8 | trail));
        all.push_back(static_cast<char>(lead));
        all.push_back(static_cast<char>(trail));
      }
    }
    std::vector<char32_t> cps = CodePoints(cw::Cp932ToUtf8(all));
    if (cps.size() != codes.size()) {
      // Not one character per pair: decode them one by one.
      cps.clear();
      for (std::uint16_t c : codes) {
        const char two[2] = {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
        const std::vector<char32_t> one = CodePoints(cw::Cp932ToUtf8(std::string_view(two, 2)));
        cps.push_back(one.size() == 1 ? one[0] : 0xFFFD);
      }
    }
    std::map<char32_t, std::vector<std::uint16_t>> byCp;
    for (std::size_t k = 0; k < codes.size(); ++k) {
      const char32_t cp = cps[k];
      if (cp == 0xFFFD || cp < 0x80 || cp >= 0x10000) continue;
      // A pair whose character lies in the reserved range must stay raw, since the encoder would
      // turn that character into a single byte.
      if (cp >= kRawByteBase && cp < kRawByteBase + 0x100) continue;
      if (cpToCode[cp] != 0 && cpToCode[cp] < 0x100) continue;  // a one-byte character
      byCp[cp].push_back(codes[k]);
    }
    for (const auto& [cp, list] : byCp) {
      // Codes were collected in ascending order, so the lowest one is kept unless the system
      // encoder names another member of the list.
      std::uint16_t chosen = list.front();
      if (list.size() > 1) {
        // Several codes share the character: the one the system encoder
        // writes decodes to it; the others stay raw bytes.
        std::string u;
        cw::AppendUtf8(&u, static_cast<std::uint32_t>(cp));
        const std::string e = cw::Utf8ToCp932(u);
        if (e.size() == 2) {
          const auto c = static_cast<std::uint16_t>(static_cast<unsigned char>(e[0]) << 8 |
                                                    static_cast<unsigned char>(e[1]));
          for (std::uint16_t x : list)
            if (x == c) chosen = c;
        }
      }
      // Both directions are set together for the same code. This makes the tables inverse to each
      // other, and the lossless round trip rests on it.
      pairToCp[chosen] = static_cast<std::uint16_t>(cp);
      cpToCode[cp] = chosen;
    }
  }

  static std::vector<char32_t> CodePoints(std::string_view u) {
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < u.size()) {
      const auto c = static_cast<unsigned char>(u[i]);
      char32_t cp = 0;
      std::size_t n = 1;
      if (c < 0x80) cp = c;
      else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        n = 2;
      } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        n = 3;
      } else {
        cp = c & 0x07;
        n = 4;
      }
      // A sequence cut off by the end of the text is shortened so that the loop does not read past
      // it.
      if (i + n > u.size()) n = u.size() - i;
      for (std::size_t k = 1; k < n; ++k)
        cp = cp << 6 | (static_cast<unsigned char>(u[i + k]) & 0x3F);
      out.push_back(cp);
      i += n;
    }
    return out;
  }
};

const Tables& T() {
  // The local static is built on the first call, and C++ guarantees that this happens once even
  // with several threads.
  static const Tables tables;
  return tables;
}

void AppendRaw(std::string* out, unsigned char b) { cw::AppendUtf8(out, kRawByteBase + b); }

// Decodes one piece; crlf: "\r\n" becomes '\n' (else every CR is raw).
void DecodeInto(std::string_view in, bool lineEnds, bool crlf, std::string* out) {
  const Tables& t = T();
  // A double-byte character usually grows from two bytes to three, hence half as much again: 100
  // bytes reserve 150.
  out->reserve(out->size() + in.size() + in.size() / 2);
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b == '\r') {
      // Only a CR LF in a file whose line ends are all CR LF is folded. Any other CR becomes
      // U+F70D, so a '\n' in the result stands for one known line end.
      if (lineEnds && crlf && i + 1 < in.size() && in[i + 1] == '\n') {
        out->push_back('\n');
        i += 2;
      } else {
        AppendRaw(out, b);
        ++i;
      }
      continue;
    }
    if (b == 0) {
      AppendRaw(out, b);
      ++i;
      continue;
    }
    if (b < 0x80) {
      out->push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    if (cw::IsKanaByte(b)) {
      // The byte offset carries over to the Unicode block: 0xB1 gives 0xFF61 + 0x10 = 0xFF71.
      cw::AppendUtf8(out, 0xFF61u + (b - 0xA1u));
      ++i;
      continue;
    }
    if (cw::IsDBCSLeadByte(b) && i + 1 < in.size()) {
      const auto c = static_cast<unsigned char>(in[i + 1]);
      const std::uint16_t cp = t.pairToCp[static_cast<std::size_t>(b << 8 | c)];
      if (cp != 0) {
        cw::AppendUtf8(out, cp);
        i += 2;
        continue;
      }
    }
    // Only the current byte is made raw. After a lead byte without a valid pair, the next byte is
    // examined afresh and may be ASCII or start a pair itself; the bytes still come back in order.
    AppendRaw(out, b);
    ++i;
  }
}

// Writes UTF-8 as CP932. A null newline leaves '\n' as it is, and replaced may be null; otherwise
// it is increased, not reset, so the caller sets it to zero.
void EncodeInto(std::string_view u, const char* newline, std::string* out, std::size_t* replaced) {
  const Tables& t = T();
  out->reserve(out->size() + u.size());
  std::size_t i = 0;
  while (i < u.size()) {
    const auto c = static_cast<unsigned char>(u[i]);
    if (c < 0x80) {
      if (c == '\n' && newline) out->append(newline);
      else out->push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // One UTF-8 sequence; an ill-formed one is one '?' per byte.
    std::size_t n = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
      n = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
      n = 4;
      cp = c & 0x07;
    }
    // n stays 0 for a byte that cannot start a sequence, such as a stray continuation byte, and a
    // sequence running past the end also fails.
    bool ok = n != 0 && i + n <= u.size();
    for (std::size_t k = 1; ok && k < n; ++k) {
      const auto x = static_cast<unsigned char>(u[i + k]);
      if ((x & 0xC0) != 0x80) ok = false;
      cp = cp << 6 | (x & 0x3F);
    }
    // Rejects overlong forms and values above U+10FFFF, which have the right bit pattern but are
    // not valid UTF-8.
    if (ok && ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))) ok = false;
    if (!ok) {
      out->push_back('?');
      if (replaced) ++*replaced;
      ++i;
      continue;
    }
    // The position moves on before the character is written, which is why the fallback below takes
    // its sequence from i - n.
    i += n;
    // This comes before the table lookup so that reserved code points return as their bytes.
    if (cp >= kRawByteBase && cp < kRawByteBase + 0x100) {
      out->push_back(static_cast<char>(cp - kRawByteBase));
      continue;
    }
    const std::uint16_t code = cp < 0x10000 ? t.cpToCode[cp] : 0;
    if (code == 0) {
      // No code reads back as this character; the system encoder may still
      // write one (U+301C as the wave dash 0x8160 ...), else '?'.
      std::size_t bad = 0;
      const std::string e = cw::Utf8ToCp932(u.substr(i - n, n), &bad);
      if (bad == 0 && !e.empty() && e.size() <= 2) {
        out->append(e);
      } else {
        out->push_back('?');
        if (replaced) ++*replaced;
      }
    } else if (code < 0x100) {
      out->push_back(static_cast<char>(code));
    } else {
      out->push_back(static_cast<char>(code >> 8));
      out->push_back(static_cast<char>(code & 0xFF));
    }
  }
}

}  // namespace

OptionText DecodeOptionText(std::string_view cp932) {
  OptionText t;
  // The mark is taken off before the line ends are examined and decoded; EncodeOptionText adds it
  // back after the last byte.
  if (!cp932.empty() && cp932.back() == '\x1A') {
    t.eofMark = true;
    cp932.remove_suffix(1);
  }
  // One bare LF decides for the whole file. "a\r\nb\n" becomes Lf, its CR is kept as U+F70D, and
  // encoding with plain "\n" restores the mixture.
  bool crlf = true;
  for (std::size_t i = 0; i < cp932.size(); ++i) {
    if (cp932[i] == '\n' && (i == 0 || cp932[i - 1] != '\r')) {
      crlf = false;
      break;
    }
  }
  t.lineEnd = crlf ? LineEnd::CrLf : LineEnd::Lf;
  DecodeInto(cp932, true, crlf, &t.utf8);
  return t;
}

std::string EncodeOptionText(const OptionText& text) {
  std::string out;
  EncodeInto(text.utf8, text.lineEnd == LineEnd::CrLf ? "\r\n" : "\n", &out, nullptr);
  if (text.eofMark) out.push_back('\x1A');
  return out;
}

std::string DecodeCp932Lossless(std::string_view cp932) {
  std::string out;
  DecodeInto(cp932, false, false, &out);
  return out;
}

std::string EncodeCp932Lossless(std::string_view utf8, std::size_t* replaced) {
  if (replaced) *replaced = 0;
  std::string out;
  EncodeInto(utf8, nullptr, &out, replaced);
  return out;
}

std::string CutLine(std::string_view cp932, std::size_t maxBytes) {
  return cw::MbTruncate(cp932, maxBytes);
}

std::string Cp932LineOfUtf8(std::string_view utf8Line, std::size_t maxBytes) {
  std::string line = EncodeCp932Lossless(utf8Line);
  // U+F70D also encodes to '\r', so a raw carriage return at the end of the line is dropped too.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return CutLine(line, maxBytes);
}

int VectorLineSource::LineCount() const {
  return lines_.size() > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(lines_.size());
}

std::string VectorLineSource::Line(int i, std::size_t maxBytes) const {
  if (i < 0 || static_cast<std::size_t>(i) >= lines_.size()) return {};
  return CutLine(lines_[static_cast<std::size_t>(i)], maxBytes);
}

std::vector<std::string> SplitCp932Lines(std::string_view cp932) {
  if (!cp932.empty() && cp932.back() == '\x1A') cp932.remove_suffix(1);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < cp932.size()) {
    std::size_t end = cp932.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = cp932.size();
    std::size_t stop = end;
    // The test against start keeps an empty line from reaching back into the previous one.
    // "a\r\n\r\nb" gives "a", "" and "b"; a last line without LF keeps its CR.
    if (!last && stop > start && cp932[stop - 1] == '\r') --stop;
    lines.emplace_back(cp932.substr(start, stop - start));
    start = last ? end : end + 1;
  }
  return lines;
}

std::vector<std::string> LinesOfText(const OptionText& text) {
  std::vector<std::string> lines;
  std::string_view u = text.utf8;
  std::size_t start = 0;
  while (start < u.size()) {
    std::size_t end = u.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = u.size();
    lines.push_back(EncodeCp932Lossless(u.substr(start, end - start)));
    // Unlike SplitCp932Lines, this also drops a CR from a last line that has no line end.
    if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
    start = last ? end : end + 1;
  }
  return lines;
}

}  // namespace orvix
