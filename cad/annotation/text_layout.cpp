/*
 * Measures CP932 text by cutting each line into tokens and adding up their advances, then turns
 * the block size into a rotated frame. A line passes through TextShownLine, TextMetricsOf,
 * TextApplyFitCode, TextTokenize and TextMeasureTokens in that order, all driven by
 * TextMeasureLine. The widest line is stored in the text record, and TextGetBlockSize and
 * TextGetFrame read that stored width back, so it must be recomputed before they are used after a
 * text or format change. The display switches come from the metrics plug held by the document.
 */
#include "cad/annotation/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/engine/text_codes.h"
#include "cad/model/draw_doc.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;
// Full-width codes are lead byte * 256 + trail byte, the same packing as TextTok::ch, so tokens
// compare with them directly.
constexpr std::uint16_t kFullStop = 0x8144;  // ．
constexpr std::uint16_t kComma = 0x8143;  // ，
constexpr std::uint16_t kMiddleDot = 0x8145;  // ・
constexpr unsigned char kHalfMiddleDot = 0xA5;  // ･

// Only upper-case digits count. In "^$a" the result is -1, so the tokenizer emits the '^' and what
// follows as ordinary characters.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsStyleCode(char c) { return c == '!' || c == '/' || c == '_' || c == '-' || c == '#'; }

// Start offsets of the characters of s.
std::vector<std::size_t> CharStarts(std::string_view s) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < s.size(); i = cw::MbCharNext(s, i)) starts.push_back(i);
  return starts;
}

// Has to agree with the number of lines TextSplitLines returns: one more than the line ends, so an
// empty text is one line and "a\r\n" is two. A lone LF does not end a line.
int CountLines(std::string_view text) {
  int n = 1;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\r') {
      ++n;
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  return n;
}

}  // namespace

// The zero test comes first because strchr also finds the terminating zero of its string.
bool TextIsLayoutCode(char c) { return c != 0 && std::strchr("udocbBn", c) != nullptr; }

bool TextIsFullWidthPunct(const char* p) {
  if (!p || !p[0] || !p[1]) return false;
  const std::uint16_t ch = static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) << 8 |
                                                      static_cast<unsigned char>(p[1]));
  return ch == kFullStop || ch == kComma;
}

int TextMbcsSafeLength(int n, const char* s) {
  // A null string gives n back unchanged, and a negative n gives 0.
  if (!s || n <= 0) return n < 0 ? 0 : n;
  const std::size_t len = std::strlen(s);
  if (static_cast<std::size_t>(n) >= len) return n;
  std::size_t i = 0;
  const std::string_view v(s, len);
  while (i < len) {
    const std::size_t next = cw::MbCharNext(v, i);
    // Stops before the first character that would end beyond n. With a two-byte character followed
    // by 'a', n = 1 gives 0 and n = 2 gives 2.
    if (next > static_cast<std::size_t>(n)) break;
    i = next;
  }
  return static_cast<int>(i);
}

std::vector<std::string> TextSplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The loop runs one step past the last byte so that the final line, which has no CR, is stored
    // too. It may be empty.
    if (i == text.size() || text[i] == '\r') {
      lines.emplace_back(text.substr(start, i - start));
      if (i < text.size() && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  return lines;
}

// Turns bytes into tokens from left to right; a '^' that forms no valid code becomes an ordinary
// character. With codes on, "^^!" therefore gives a drawn '^' followed by the bold code.
std::vector<TextTok> TextTokenize(std::string_view line, bool vertical) {
  std::vector<TextTok> toks;
  bool codesOn = true;
  const std::size_t n = line.size();
  auto charAt = [&](std::size_t i, TextTok* t) {
    const std::size_t len = cw::MbCharLength(line, i);
    if (len == 2) {
      t->ch = static_cast<std::uint16_t>(static_cast<unsigned char>(line[i]) << 8 |
                                         static_cast<unsigned char>(line[i + 1]));
      t->wide = true;
    } else {
      t->ch = static_cast<unsigned char>(line[i]);
      t->wide = false;
    }
    return len;
  };
  std::size_t i = 0;
  while (i < n) {
    TextTok t;
    // A '^' in the last byte has no second character and is drawn as it stands.
    if (line[i] == '^' && i + 1 < n) {
      const char c2 = line[i + 1];
      if (codesOn) {
        if (IsStyleCode(c2)) {
          t.kind = TextTokKind::Style;
          t.code = c2;
          toks.push_back(t);
          i += 2;
          continue;
        }
        if (c2 == '$' && i + 2 < n && HexDigit(line[i + 2]) >= 0) {
          t.kind = TextTokKind::Color;
          t.color = HexDigit(line[i + 2]);
          toks.push_back(t);
          i += 3;
          continue;
        }
        if (c2 == '*') {
          t.kind = TextTokKind::Toggle;
          t.code = '*';
          toks.push_back(t);
          codesOn = false;
          i += 2;
          continue;
        }
      } else if (c2 == '^') {
        // Only reached with codes off, so "^^" is a toggle there and nowhere else.
        t.kind = TextTokKind::Toggle;
        t.code = '^';
        toks.push_back(t);
        codesOn = true;
        i += 2;
        continue;
      }
      // Outside the codesOn test, so layout codes keep working after ^*. The code also needs a
      // character to place: "^c" at the end of a line is two ordinary characters.
      if (!vertical && TextIsLayoutCode(c2) && i + 2 < n) {
        t.kind = TextTokKind::Layout;
        t.code = c2;
        // The placed character is taken raw and belongs to this token, so in "^c^!" the second '^'
        // is what gets placed and '!' is ordinary text.
        i += 2 + charAt(i + 2, &t);
        toks.push_back(t);
        continue;
      }
    }
    i += charAt(i, &t);
    toks.push_back(t);
  }
  return toks;
}

TextDisplaySettings TextSettingsOf(const CDrawDoc& doc) {
  const auto* plug = dynamic_cast<const TextLayoutMetrics*>(&doc.TextMetrics());
  return plug && plug->Settings() ? *plug->Settings() : TextDisplaySettings();
}

// With C = 10 and S = 2 this is 7, or 6 when the spacing is halved. Only in the halved case do two
// half-width characters take as much room as one full-width character (12).
double TextLineMetrics::Half() const { return C / 2 + (halveHalfWidth ? S / 2 : S); }

TextLineMetrics TextMetricsOf(const tagTEXTFORMAT& format, const TextDisplaySettings& settings) {
  TextLineMetrics m;
  m.halveHalfWidth = settings.HalveHalfWidthSpacing != 0;
  m.narrowPunctuation = settings.NarrowPunctuation != 0;
  m.overstrikeShift = settings.OverstrikeShift;
  m.vertical = format.direction != TEXTFORMAT_HORIZONTAL;
  m.H = format.height;
  // Vertical writing advances by the height and stacks its lines by the width, so C and lineSize
  // swap roles.
  m.C = m.vertical ? format.height : format.width;
  m.S = format.spacing;
  m.lineSize = m.vertical ? format.width : format.height;
  m.italic = format.font.lfItalic != 0;
  return m;
}

// Must run before tokenizing, which would otherwise turn the two code characters into drawn ones.
// On false both the line and the metrics are untouched.
bool TextApplyFitCode(std::string* line, TextLineMetrics* m) {
  const std::size_t n = line->size();
  if (n < 3) return false;
  const char d = (*line)[n - 1];
  if (d < '1' || d > '9' || (*line)[n - 2] != '^') return false;
  // The '^' must start a character (it may be a trail byte).
  const std::vector<std::size_t> starts = CharStarts(*line);
  if (starts.size() < 2 || starts[starts.size() - 2] != n - 2 || starts.back() != n - 1)
    return false;
  // The remaining bytes stand for half-width columns, since a two-byte character fills two.
  // "abcdefgh^2" has t = 8 and r = 6 / 8 = 0.75. The length check above keeps t at 1 or more.
  const double t = static_cast<double>(n - 2);
  double r = (t - (d - '0')) / t;
  // A digit equal to the remaining length would shrink the line to nothing, so the code is dropped
  // without scaling. A larger digit is no fit code and stays in the text.
  if (r == 0) r = 1;
  if (r < 0) return false;
  line->resize(n - 2);
  m->C *= r;
  m->S *= r;
  m->fitRatio = r;
  return true;
}

// TextMeasureLine does not call this, so a measured width still counts the dots as characters,
// which is the length the remaining ones are spread over. A line ending in a blank is left alone.
void TextApplyTrailingDots(std::string* line, TextLineMetrics* m, double P) {
  if (line->empty() || line->back() == ' ') return;
  const std::vector<TextTok> toks = TextTokenize(*line, m->vertical);
  int n = 0;
  for (const TextTok& t : toks)
    if (t.kind == TextTokKind::Char || t.kind == TextTokKind::Layout) ++n;
  const bool halfDot =
      !toks.empty() && toks.back().kind == TextTokKind::Char && toks.back().ch == kHalfMiddleDot;
  int k = 0;
  // Counts full-width dots backwards from the end, stepping over one half-width dot if it is last.
  // Any other token, even a style code, ends the run.
  for (std::size_t i = toks.size() - (halfDot ? 1 : 0); i-- > 0;) {
    if (toks[i].kind == TextTokKind::Char && toks[i].ch == kMiddleDot) ++k;
    else break;
  }
  const double S = m->S;
  const double halfGap = (P + S * (m->halveHalfWidth ? 2 : 1)) * 0.5;
  if (k > 0) {
    // Gaps between the characters that remain. With none, as for a single character before the
    // dots, the dots stay in the line.
    const int g = n - k - 1 - (halfDot ? 1 : 0);
    if (g <= 0) return;
    // With P = 10, S = 2, three full-width characters and two dots: g = 2, extra = 12 * 2 / 2 = 12
    // and S becomes 14. The three then measure 3 * 24 - 14 = 58, as did the five at 5 * 12 - 2.
    double extra = (P + S) * k / g;
    // A half-width character takes just half of S under this setting, so the share of a single gap
    // is doubled after one S is taken off. Only the first byte of the line is looked at.
    if (g == 1 && m->halveHalfWidth && !cw::IsDBCSLeadByte((*line)[0]))
      extra = (extra - S) * 2;
    std::size_t cut = line->size() - static_cast<std::size_t>(2 * k);
    if (halfDot) {
      extra += halfGap / g;
      cut -= 1;
    }
    line->resize(cut);
    m->S = S + extra;
  } else if (halfDot) {
    // A lone half-width dot is shared over an even number of gaps: n = 5 leaves three gaps, and g
    // becomes 2.
    int g = n - 2;
    if (g % 2 != 0) g = n - 3;
    if (g <= 0) return;
    m->S = S + halfGap / g;
    line->pop_back();
  }
}

// x sums the advances, each including the spacing after it; c is the correction that takes the
// last spacing off again. With C = 10, S = 2 and halved spacing, a full-width and a half-width
// character give 12 + 6 - 1 = 17.
double TextMeasureTokens(const std::vector<TextTok>& toks, const TextLineMetrics& m) {
  const double A = m.Full(), a = m.Half(), S = m.S;
  const double oneByteC = m.halveHalfWidth ? -S / 2 : -S;
  // Punctuation is narrowed only in horizontal lines whose spacing is below the character size.
  const bool narrow = m.narrowPunctuation && !m.vertical && S < m.C;
  enum { None, One, Two } last = None;
  bool italic = m.italic;
  double x = 0, c = 0;
  auto adv = [&](const TextTok& t) { return t.wide ? A : a; };
  for (std::size_t i = 0; i < toks.size(); ++i) {
    const TextTok& t = toks[i];
    switch (t.kind) {
      case TextTokKind::Char:
        if (t.wide) {
          x += narrow && (t.ch == kFullStop || t.ch == kComma) ? 0.45 * A : A;
          c = -S;
          last = Two;
        } else {
          x += narrow && (t.ch == '.' || t.ch == ',') ? 0.65 * a : a;
          c = oneByteC;
          last = One;
        }
        break;
      case TextTokKind::Style:
        if (t.code == '/') italic = true;
        else if (t.code == '#') italic = m.italic;
        c = oneByteC;
        break;
      case TextTokKind::Color:
      case TextTokKind::Toggle:
        c = oneByteC;
        break;
      case TextTokKind::Layout:
        c = oneByteC;
        switch (t.code) {
          case 'b':
          case 'B':
            // An overstruck character lies over the one before it and adds width only at the end
            // of the line, where part of it sticks out. With a shift of 0.5, ^b adds 0.5 and ^B
            // 0.35 of its advance.
            if (i + 1 == toks.size())
              x += (1 - (m.overstrikeShift + (t.code == 'B' ? 0.15 : 0))) * adv(t);
            break;
          case 'c':
            x += adv(t) + m.H / 4;
            last = t.wide ? Two : One;
            break;
          case 'u':
          case 'd':
            // After an upright character the raised or lowered one is drawn in by a tenth of a.
            // With a = 6 a one-byte character adds -0.6 + 3.6 = 3. Clearing last keeps a second
            // one from being drawn in again, and c = 0 because no spacing was added.
            if (last != None && !italic) x -= 0.1 * a;
            x += t.wide ? a : 0.6 * a;
            last = None;
            c = 0;
            break;
          default:  // n, o
            break;
        }
        break;
    }
  }
  // Room for the slant of the last character leaning past its advance.
  if (italic) x += last == One ? 0.3 * a : 0.25 * a;
  // A line of codes alone takes no room (its trailing correction would be negative).
  return std::max(0.0, x + c);
}

std::string TextShownLine(const CDrawDoc& doc, std::string_view line, bool expand, bool* expanded) {
  if (expanded) *expanded = false;
  if (!expand) return std::string(line);
  if (IsEmbeddedTextCandidate(line)) {
    // The expansion only reads the document.
    CDrawDoc& d = const_cast<CDrawDoc&>(doc);
    std::string out;
    // When the expansion fails, the line can still be a link and is tried as one below.
    if (ExpandEmbeddedText(line, EmbeddedTextSourceOf(d), &out)) {
      if (expanded) *expanded = true;
      return out;
    }
  }
  std::string_view label;
  if (SplitLinkText(line, &label, nullptr)) return std::string(label);
  return std::string(line);
}

double TextMeasureLine(const CDrawDoc& doc, const tagTEXTFORMAT& format, std::string_view line,
                       bool expand) {
  if (line.empty()) return 0;
  bool expanded = false;
  std::string shown = TextShownLine(doc, line, expand, &expanded);
  TextLineMetrics m = TextMetricsOf(format, TextSettingsOf(doc));
  // Expanded text keeps an ending such as "^2" as characters. A link label does not set expanded,
  // so its fit code still applies.
  if (!expanded) TextApplyFitCode(&shown, &m);
  return TextMeasureTokens(TextTokenize(shown, m.vertical), m);
}

void TextRecomputeWidth(const tagTEXTFORMAT* format, const CDrawDoc& doc, tagTEXTATTR* attr) {
  const tagTEXTFORMAT* f = format ? format : doc.FindTextFormat(attr->format);
  if (!f || !attr->text) {
    attr->width = 0;
    return;
  }
  const bool expand = TextSettingsOf(doc).AlwaysExpandEmbedded != 0;
  double widest = 0;
  for (const std::string& line : TextSplitLines(attr->text.view()))
    widest = std::max(widest, TextMeasureLine(doc, *f, line, expand));
  attr->width = widest;
}

void TextRecomputeAllWidths(CDrawDoc& doc) {
  // A negative state marks a deleted record; its stored width is left as it is.
  auto live = [](const tagFIGHEADS& h) { return h.state >= 0; };
  for (int i = 0; i < doc.m_Texts.Count(); ++i) {
    tagFIGTEXT& t = doc.m_Texts.At(i);
    if (live(t.head)) TextRecomputeWidth(nullptr, doc, &t.attr);
  }
  for (int i = 0; i < doc.m_Dims.Count(); ++i) {
    tagFIGDIM& d = doc.m_Dims.At(i);
    if (live(d.head) && d.textKind != 0) TextRecomputeWidth(nullptr, doc, &d.text);
  }
  for (int i = 0; i < doc.m_AngDims.Count(); ++i) {
    tagFIGANGDIM& d = doc.m_AngDims.At(i);
    if (live(d.head) && d.textKind != 0) TextRecomputeWidth(nullptr, doc, &d.text);
  }
  for (int i = 0; i < doc.m_Leaders.Count(); ++i) {
    tagFIGLEADER& l = doc.m_Leaders.At(i);
    if (live(l.head) && l.hasText) TextRecomputeWidth(nullptr, doc, &l.text);
  }
  for (int i = 0; i < doc.m_Balloons.Count(); ++i) {
    tagFIGBALLOON& b = doc.m_Balloons.At(i);
    if (live(b.head) && b.hasText) TextRecomputeWidth(nullptr, doc, &b.text);
  }
}

void TextMeasureBlock(std::string_view text, const CDrawDoc& doc, const tagTEXTFORMAT& format,
                      double* width, double* height, double lineSpacing) {
  const bool expand = TextSettingsOf(doc).AlwaysExpandEmbedded != 0;
  double widest = 0;
  const std::vector<std::string> lines = TextSplitLines(text);
  for (const std::string& line : lines)
    widest = std::max(widest, TextMeasureLine(doc, format, line, expand));
  const int n = static_cast<int>(lines.size());
  // The line size depends on the format alone, so the default settings are enough here.
  const double lineSize = TextMetricsOf(format).lineSize;
  if (width) *width = widest;
  // Three lines of size 5 with spacing 2 are 15 + 4 = 19 high. The line count is at least 1, so an
  // empty text is one line high.
  if (height) *height = n * lineSize + (n - 1) * lineSpacing;
}

void TextMeasureBlockAt(std::string_view text, const CDrawDoc& doc, int format, double* width,
                        double* height, double lineSpacing) {
  const tagTEXTFORMAT* f = doc.FindTextFormat(format);
  if (!f) {
    if (width) *width = 0;
    if (height) *height = 0;
    return;
  }
  TextMeasureBlock(text, doc, *f, width, height, lineSpacing);
}

// Nothing is measured here: the width is the stored one and only the lines are counted. Without a
// format the line size is 0 and just the line spacing adds height.
void TextGetBlockSize(const CDrawDoc& doc, const tagTEXTATTR* attr, double* width, double* height) {
  const tagTEXTFORMAT* f = doc.FindTextFormat(attr->format);
  const int n = attr->text ? CountLines(attr->text.view()) : 1;
  const double lineSize = f ? TextMetricsOf(*f).lineSize : 0;
  if (width) *width = attr->width;
  if (height) *height = n * lineSize + (n - 1) * attr->lineSpacing;
}

// Works in the text's own axes, u along the writing and v at +90 degrees, then rotates about the
// anchor. At 90 degrees with anchor (0, 0), width 10, height 4 and both offsets 0, the second
// corner is (0, 10) and the third (-4, 10).
void TextBuildFrame(double angle, double width, double height, int hAlign, const tagBPOINT& anchor,
                    int vAlign, tagBPOINT out[5]) {
  const double a = angle * kRad;
  const double dx = std::cos(a), dy = std::sin(a);
  const double nx = -dy, ny = dx;  // +90 degrees
  double s0 = 0;  // start of the base segment along d
  if (hAlign == TEXT_RIGHT) s0 = -width;
  else if (hAlign == TEXT_CENTER) s0 = -width / 2;
  double b = 0;  // offset of the bottom edge along n
  if (vAlign == TEXT_TOP) b = -height;
  else if (vAlign == TEXT_MIDDLE) b = -height / 2;
  auto at = [&](double u, double v) {
    return tagBPOINT{anchor.x + u * dx + v * nx, anchor.y + u * dy + v * ny};
  };
  out[0] = at(s0, b);
  out[1] = at(s0 + width, b);
  out[2] = at(s0 + width, b + height);
  out[3] = at(s0, b + height);
  out[4] = out[0];
}

void TextGetFrame(const tagTEXTATTR* attr, tagBPOINT out[5], const CDrawDoc& doc) {
  double w = 0, h = 0;
  TextGetBlockSize(doc, attr, &w, &h);
  TextBuildFrame(attr->angle, w, h, attr->hAlign, attr->pos, attr->vAlign, out);
}

void TextGetFrameFor(const tagTEXTATTR* attr, const tagTEXTFORMAT& format, const CDrawDoc& doc,
                     tagBPOINT out[5]) {
  double w = 0, h = 0;
  // Measured afresh with the given format, since the record's stored width may not belong to this
  // text or format yet.
  TextMeasureBlock(attr->text ? attr->text.view() : std::string_view(), doc, format, &w, &h,
                   attr->lineSpacing);
  TextBuildFrame(attr->angle, w, h, attr->hAlign, attr->pos, attr->vAlign, out);
}

void TextLayoutMetrics::RecomputeWidth(const CDrawDoc& doc, tagTEXTATTR* attr,
                                       const tagTEXTFORMAT* format) {
  // The switches are looked up again through the document's plug, not taken from this object, so
  // they match only when this object is the one the document holds.
  TextRecomputeWidth(format, doc, attr);
}

void TextLayoutMetrics::GetFrame(const CDrawDoc& doc, const tagTEXTATTR* attr, tagBPOINT out[5]) {
  TextGetFrame(attr, out, doc);
}

}  // namespace tv
