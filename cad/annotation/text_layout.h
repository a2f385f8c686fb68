#pragma once
// Text layout: how a text of a text format is measured, framed and cut into
// drawable tokens.
//
// A text is CP932, its lines separated by CR LF.  A '^' starts a
// two-character control code: style codes (^! bold, ^/ italic, ^_ underline,
// ^- strike-out, ^# the format's own font), colour codes (^$0 .. ^$F), ^*
// (codes off until ^^), the layout codes of horizontal writing (^n over the
// previous character, ^b / ^B overstrike, ^c small raised, ^u superscript,
// ^d subscript, ^o half size above the previous one) and, as the last two
// characters of a line, the fit code ^1 .. ^9 (the line shrinks by that many
// half-width characters).  Trailing full-width middle dots "・" spread the
// characters before them over the length the dots would take.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cad/engine/text_display_settings.h"
#include "cad/model/doc_services.h"
#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"

namespace tv {

class CDrawDoc;

// ---- Settings read by the text layout -----------------------------------------------
// The text display settings of the document's text metrics plug when it is
// a TextLayoutMetrics with settings, else the defaults.  Every layout and
// drawing routine below that takes a document reads its switches here.
TextDisplaySettings TextSettingsOf(const CDrawDoc& doc);

// ---- Tokens of a line ----------------------------------------------------------------
enum class TextTokKind : std::uint8_t {
  Char,  // a character: ch, wide
  Style,  // code is one of "!/_-#"
  Color,  // color is 0..15
  Toggle,  // ^* (codes off) or ^^ with codes off (codes on)
  Layout,  // code is one of "nbBcudo"; ch, wide the character it places
};

struct TextTok {
  TextTokKind kind = TextTokKind::Char;
  char code = 0;
  int color = 0;
  std::uint16_t ch = 0;  // one byte, or lead * 256 + trail
  bool wide = false;
};

// The tokens of one line (no CR LF); vertical writing has no layout codes.
std::vector<TextTok> TextTokenize(std::string_view line, bool vertical);

// True for the letters of the layout codes ("udocbBn").
bool TextIsLayoutCode(char c);
// True when the text at p starts with "．" or "，".
bool TextIsFullWidthPunct(const char* p);

// The largest length not above n that does not cut a two-byte character; n
// itself when the string is shorter.
int TextMbcsSafeLength(int n, const char* s);

// ---- Line metrics ---------------------------------------------------------------------
// The character size and spacing a line is set with.
struct TextLineMetrics {
  double H = 0;  // format height
  double C = 0;  // character size along the line (W horizontal, H vertical)
  double S = 0;  // spacing
  double lineSize = 0;  // height horizontal, width vertical
  bool vertical = false;
  bool italic = false;  // the format's own italic
  double fitRatio = 1;  // the fit code's factor (1 without one)
  // From the display settings: half-width characters take half the
  // spacing; narrow commas and full stops; the overstrike shift of ^b.
  bool halveHalfWidth = false;
  bool narrowPunctuation = false;
  double overstrikeShift = 0.5;
  double Full() const { return C + S; }
  double Half() const;
};

TextLineMetrics TextMetricsOf(const tagTEXTFORMAT& format,
                              const TextDisplaySettings& settings = TextDisplaySettings());

// Drops a valid fit code from the end of the line and scales C and S of m.
// Returns true when the line had one.
bool TextApplyFitCode(std::string* line, TextLineMetrics* m);

// Applies the trailing middle dots (drawing and layout): drops them and
// widens the spacing of m.  P is W horizontal, H vertical.
void TextApplyTrailingDots(std::string* line, TextLineMetrics* m, double P);

// The width of the tokens set with m (no fit code, no dots processing).
double TextMeasureTokens(const std::vector<TextTok>& toks, const TextLineMetrics& m);

// The line as shown: its embedded-text expansion or link label when expand
// is set (expanded true when a code was expanded), else the line itself.
std::string TextShownLine(const CDrawDoc& doc, std::string_view line, bool expand, bool* expanded);

// Drawn width of one line (no CR LF) in a format.
double TextMeasureLine(const CDrawDoc& doc, const tagTEXTFORMAT& format, std::string_view line,
                       bool expand);

// Sets attr->width to the largest TextMeasureLine of its lines (expand =
// AlwaysExpandEmbedded of the document's settings); a null format means the record's own format
// (none in the table: width 0).
void TextRecomputeWidth(const tagTEXTFORMAT* format, const CDrawDoc& doc, tagTEXTATTR* attr);
// Every live text, dimension and angular dimension with a shown text, leader
// and balloon with a text.
void TextRecomputeAllWidths(CDrawDoc& doc);

// Width of the widest line and n x line size + (n - 1) x line spacing.
void TextMeasureBlock(std::string_view text, const CDrawDoc& doc, const tagTEXTFORMAT& format,
                      double* width, double* height, double lineSpacing);
// The same by format number (no such format: 0 x 0).
void TextMeasureBlockAt(std::string_view text, const CDrawDoc& doc, int format, double* width,
                        double* height, double lineSpacing);
// The stored width and the block height with the record's line spacing.
void TextGetBlockSize(const CDrawDoc& doc, const tagTEXTATTR* attr, double* width, double* height);

// Frame corners bottom-start, bottom-end, top-end, top-start, bottom-start.
void TextBuildFrame(double angle, double width, double height, int hAlign, const tagBPOINT& anchor,
                    int vAlign, tagBPOINT out[5]);
void TextGetFrame(const tagTEXTATTR* attr, tagBPOINT out[5], const CDrawDoc& doc);
// A string not stored yet, measured in `format`.
void TextGetFrameFor(const tagTEXTATTR* attr, const tagTEXTFORMAT& format, const CDrawDoc& doc,
                     tagBPOINT out[5]);

// The document's text metrics plug: appends store these widths and frames.
// It measures with the program's text display settings it is given (none:
// the defaults); the settings outlive it.
class TextLayoutMetrics : public ITextMetrics {
 public:
  explicit TextLayoutMetrics(const TextDisplaySettings* settings = nullptr)
      : m_settings(settings) {}
  const TextDisplaySettings* Settings() const { return m_settings; }
  void RecomputeWidth(const CDrawDoc& doc, tagTEXTATTR* attr, const tagTEXTFORMAT* format) override;
  void GetFrame(const CDrawDoc& doc, const tagTEXTATTR* attr, tagBPOINT out[5]) override;

 private:
  const TextDisplaySettings* m_settings = nullptr;
};

// The lines of a CR LF separated text (a lone CR also ends a line).
std::vector<std::string> TextSplitLines(std::string_view text);

}  // namespace tv
