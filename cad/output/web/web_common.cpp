/*
 * Turns drawing data into the strings and yes/no answers that a page builder needs, and runs such
 * a builder to produce a file. The helpers keep no state: what they return depends on the
 * document, the options and, for the time text, the clock. Number output goes through one routine
 * that removes non-finite values and negative zeros, so the three formats agree. Link texts are
 * split first and their targets judged separately, so a caller has to do both. ExportWebPage holds
 * the finished page in memory and writes it only after the builder has succeeded.
 */
#include "cad/output/web/web_common.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <new>
#include <vector>

#include "cad/formats/doc_file_io.h"
#include "cad/model/draw_doc.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/error_report.h"

namespace tv {


std::string WebColor(FigColor c) {
  static const char* kHex = "0123456789abcdef";
  // The lowest byte is red, so the bytes come out in reverse of the hex notation: 0x00123456 gives
  // "#563412". The top byte is ignored.
  const unsigned bytes[3] = {c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu};
  std::string s = "#";
  for (unsigned b : bytes) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

std::string WebColorOf(const CDrawDoc& doc, int colour) {
  if (colour < 0 || colour >= DOC_COLORS) return WebColor(0);
  return WebColor(doc.m_ColorTable[static_cast<std::size_t>(colour)] & 0xFFFFFFu);
}

const char* WebDashStyle(int lineType) {
  static const char* kClass[8] = {"", "dot", "dash", "longdash", "dashdot", "longdashdot",
                                  "dashdot", "longdashdot"};
  // Several line types share a class: types 4, 8 and 10 map to class 4, and type 12 maps to class
  // 7, "longdashdot".
  static const int kTypeClass[15] = {0, 1, 2, 3, 4, 5, 6, 7, 4, 6, 4, 6, 7, 6, 6};
  if (lineType < 0 || lineType > 14) return "";
  return kClass[kTypeClass[lineType]];
}

std::string WebGenerator(const WebOptions& o) { return "Calderwyn Tevara" + o.versionText; }

std::string WebNow(const WebOptions& o) {
  if (o.now) return o.now();
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
  return buf;
}

tagBLINE WebPaperFrame(const CDrawDoc& doc) {
  const double* f = doc.m_Native.paperFrame;
  tagBLINE r{{f[0], f[1]}, {f[2], f[3]}};
  // The stored frame is used at once only when the paper number is negative and the frame has a
  // positive width and height. Otherwise the sheet of that number wins, and the frame is the
  // fallback when the sheet has no width.
  if (doc.m_nPaper >= 0 || !(r.p2.x > r.p1.x && r.p2.y > r.p1.y)) {
    tagBLINE sheet{};
    PaperGetSize(doc.m_nPaper, &sheet);
    if (sheet.p2.x > sheet.p1.x) return sheet;
  }
  if (!(r.p2.x > r.p1.x && r.p2.y > r.p1.y)) PaperGetSize(4, &r);  // A4 when nothing is known
  return r;
}

bool WebLive(const CDrawDoc& doc, const tagFIGHEADS& head, const WebOptions& o) {
  if (head.state < 0) return false;
  return o.outputLayer != 1 || doc.IsFigVisible(&head);
}

int WebLineTypeMode(const WebOptions& o, int lineType) {
  if (lineType == 0) return 2;
  if (lineType < 0 || lineType > 14) return 0;
  const int m = o.lineTypeModes[static_cast<std::size_t>(lineType)];
  // A setting outside 0-2 counts as 1, so a bad value keeps the line and its dashes instead of
  // dropping it.
  return m >= 0 && m <= 2 ? m : 1;
}

// The line type is not looked at here; a caller must also ask WebLineTypeMode, where 0 leaves the
// line out.
bool WebLineWritten(const CDrawDoc& doc, const tagFIGHEAD& head, const WebOptions& o) {
  if (!WebLive(doc, head, o)) return false;
  if (head.lineWidth >= DOC_WIDTHS) return false;
  return doc.m_WidthMm[head.lineWidth] > 0;
}

namespace {

std::string Chars(double v, std::chars_format f, int precision) {
  if (!std::isfinite(v)) v = 0;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, f, precision);
  std::string s(buf, r.ptr);
  // Rounding can leave a bare minus sign: -0.04 with one decimal prints "-0.0", which becomes
  // "0.0" here and "0" in WebFixed1.
  if (s == "-0" || s == "-0.0" || s == "-0.000") s.erase(0, 1);
  return s;
}

}  // namespace

std::string WebFixed1(double v) {
  std::string s = Chars(v, std::chars_format::fixed, 1);
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

std::string WebG(double v) { return Chars(v, std::chars_format::general, 6); }

std::string WebFixed3(double v) { return Chars(v, std::chars_format::fixed, 3); }

std::u32string WebCodePoints(std::string_view cp932) {
  const std::string utf8 = cw::Cp932ToUtf8(cp932);
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the sequence length; 0 marks a byte that cannot start one. Such a byte,
    // or a sequence cut off by the end of the text, advances by one byte, so the loop still ends.
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + static_cast<std::size_t>(n) > utf8.size()) {
      ++i;
      continue;
    }
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    // Each following byte adds six bits: E3 81 82 goes from 3 to 0xC1 to 0x3042.
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += c;
    i += static_cast<std::size_t>(n);
  }
  return out;
}

void WebAppendUtf8(std::string* out, char32_t c) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string WebXmlEscape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // The break leaves the switch, not the loop, so the character is dropped and the scan goes
        // on. Tabs and line ends go too: "a", tab, "b" gives "ab".
        if (c < 0x20 || c == 0x7F) break;  // no control characters in XML
        out += ch;
    }
  }
  return out;
}

bool WebSafeLink(std::string_view s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return false;
  // The scheme: letters, digits, + - . before the first ':' that comes
  // before any '/', '?' or '#'.
  const std::size_t colon = s.find(':');
  const std::size_t stop = s.find_first_of("/?#");
  // A colon after a slash, question mark or hash belongs to the path, so "a/b:c" is relative while
  // "b:c/a" is tested for its scheme.
  if (colon == std::string_view::npos || (stop != std::string_view::npos && stop < colon))
    return true;  // relative
  std::string scheme;
  for (char ch : s.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (scheme.size() == 1 && std::isalpha(static_cast<unsigned char>(scheme[0])))
    return true;  // a drive letter: a file
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "file";
}

std::string WebSplitLinkText(const std::string& text, std::string* target) {
  target->clear();
  auto lower = [](std::string_view v) {
    std::string r(v);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
  };
  std::size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  // Skips blanks, then matches word in any case; word itself must be lower-case. The position
  // moves past the word only on a match.
  auto take = [&](std::string_view word) {
    skip();
    if (lower(std::string_view(text).substr(i, word.size())) != word) return false;
    i += word.size();
    return true;
  };
  if (!take("<a") || !take("href") || !take("=")) return text;
  skip();
  if (i >= text.size() || text[i] != '"') return text;
  const std::size_t q = text.find('"', i + 1);
  if (q == std::string::npos) return text;
  const std::string href = text.substr(i + 1, q - i - 1);
  i = q + 1;
  if (!take(">")) return text;
  // Lower-casing keeps the length, so the offset found also fits the original text. The last
  // closing tag is taken, and only blanks may follow it.
  const std::size_t end = lower(text).rfind("</a>");
  if (end == std::string::npos || end < i) return text;
  for (std::size_t k = end + 4; k < text.size(); ++k)
    if (text[k] != ' ' && text[k] != '\t') return text;
  *target = href;
  return text.substr(i, end - i);
}

bool ExportWebPage(CDrawDoc& doc, const std::filesystem::path& path, const WebOptions& o,
                   bool (*build)(CDrawDoc&, const WebOptions&, std::string*)) {
  doc.StatusProgress(cw::Utf8ToCp932(path.filename().string() + "を保存しています..."), 0);
  // Ends the progress display on each way out, including an exception that is not caught below.
  struct EndProgress {
    CDrawDoc& d;
    ~EndProgress() { d.StatusProgress(std::string(), -1); }
  } end{doc};
  std::string text;
  bool built = false;
  try {
    built = build(doc, o, &text);
  } catch (const std::bad_alloc&) {
    built = false;
  }
  if (!built) {
    cw::ReportError(path.filename().string() + " が作成できませんでした。", path.string(),
                    cw::ReportIcon::Exclamation);
    return false;
  }
  return WriteBytesAtomically(path, std::vector<std::uint8_t>(text.begin(), text.end())) == 0;
}

}  // namespace tv
