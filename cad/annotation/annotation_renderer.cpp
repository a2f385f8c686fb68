/*
 * Draws annotation texts on a device context and hands dimensions, leaders, balloons and marks on
 * to AnnotationDraw. A text is expanded if needed, measured into a frame and tested against the
 * clip window; it then goes out as glyph runs, as a frame or diagonals when simplified, or as
 * strokes. The stroke path first cuts the text into pieces of one format, using the same shifts
 * for the layout codes as the glyph path, so a change to those factors belongs in both. Layout is
 * done in world units, and glyph cells become device coordinates only when they are added to a
 * run.
 */
#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/dim_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cad/annotation/text_layout.h"
#include "cad/engine/device.h"
#include "cad/engine/hyperlink.h"
#include "cad/engine/line_types.h"
#include "cad/engine/stroke_font.h"
#include "cad/engine/text_codes.h"
#include "cad/model/draw_doc.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;

struct Vec {
  double x = 0, y = 0;
};

// Device coordinates of a world point, unrounded.
Vec ToDevice(const DrawContext* dc, double x, double y) {
  const DcMapping& m = dc->mapping;
  return {(x - m.cx) * m.sx + m.dcx, m.devTopPlusBottom - (y - m.cy) * m.sy - m.dcy};
}

// True when all four corners lie beyond the same side of the clip window.
bool FrameOutsideClip(const DrawContext* dc, const tagBPOINT f[5]) {
  const DcClipRect& c = dc->mapping.clip;
  // An all-zero clip rectangle counts as no window, so nothing is rejected. Without this test a
  // text away from the origin would be dropped.
  if (c.xmin == 0 && c.xmax == 0 && c.ymin == 0 && c.ymax == 0) return false;
  // Looks at f[0] to f[3] only. A frame near a corner of the window can be outside and still pass,
  // which costs some drawing but loses no text.
  auto all = [&](auto pred) { return std::all_of(f, f + 4, pred); };
  return all([&](const tagBPOINT& p) { return p.x < c.xmin; }) ||
         all([&](const tagBPOINT& p) { return p.x > c.xmax; }) ||
         all([&](const tagBPOINT& p) { return p.y < c.ymin; }) ||
         all([&](const tagBPOINT& p) { return p.y > c.ymax; });
}

// The font state the style codes change.
struct Style {
  bool bold = false, italic = false, underline = false, strikeOut = false;
};

Style StyleOf(const tagTEXTFORMAT& f) {
  return {f.font.lfWeight >= 700, f.font.lfItalic != 0, f.font.lfUnderline != 0,
          f.font.lfStrikeOut != 0};
}

// Cells gathered into runs of one font and sent to the device.
struct RunWriter {
  DrawContext* dc = nullptr;
  std::string face;
  double angle = 0;  // degrees, world
  bool vertical = false;
  Vec dir{}, up{};  // unit vectors along and across the line (world)
  DevGlyphRun run;

  // Sizes come in world units and are scaled to device units here. Waiting cells are left in
  // place.
  void Begin(const Style& s, double lineSize, double halfWidth) {
    run.font.face = face;
    run.font.lineSize = lineSize * dc->mapping.s;
    run.font.halfWidth = halfWidth * dc->mapping.s;
    run.font.bold = s.bold;
    run.font.italic = s.italic;
    run.font.underline = s.underline;
    run.font.strikeOut = s.strikeOut;
    run.angle = angle;
    run.vertical = vertical;
  }
  // The position is along the writing direction plus raise across it, from the line's origin, so
  // turned text needs no special case.
  void Add(const tagBPOINT& origin, double along, double raise, double advance,
           std::uint16_t code) {
    const Vec p = ToDevice(dc, origin.x + along * dir.x + raise * up.x,
                           origin.y + along * dir.y + raise * up.y);
    run.cells.push_back({p.x, p.y, advance * dc->mapping.s, code});
  }
  // An empty run is not sent. The cells are dropped even when there is no output, so the writer
  // can be used again.
  void Flush() {
    if (!run.cells.empty() && dc->output.current) dc->output.current->GlyphRun(run);
    run.cells.clear();
  }
};

// A run writer for a text of the format at angle (degrees): its face (the
// "@" face for vertical writing) and its directions.
RunWriter MakeRunWriter(DrawContext* dc, const tagTEXTFORMAT& format, double angle,
                        bool vertical) {
  RunWriter w;
  w.dc = dc;
  // The length is bounded by the array because a face name that fills it has no terminating zero.
  w.face.assign(format.font.lfFaceName,
                strnlen(format.font.lfFaceName, sizeof format.font.lfFaceName));
  if (vertical && (w.face.empty() || w.face[0] != '@')) w.face = "@" + w.face;
  w.angle = angle;
  w.vertical = vertical;
  const double a = angle * kRad;
  w.dir = {std::cos(a), std::sin(a)};
  // The writing direction turned a quarter counter-clockwise: at angle 0, dir is (1, 0) and up is
  // (0, 1).
  w.up = {-w.dir.y, w.dir.x};
  return w;
}

}  // namespace

// Joins the middles of opposite sides, not the corners. For corners (0,0), (10,0), (10,4), (0,4)
// the lines run from (5,0) to (5,4) and from (10,2) to (0,2).
void TextDrawFrameCross(const tagBPOINT* frame, DrawContext* dc) {
  if (!frame || !dc) return;
  const auto mid = [&](int i, int j) {
    return tagBPOINT{(frame[i].x + frame[j].x) / 2, (frame[i].y + frame[j].y) / 2};
  };
  const tagBPOINT a = mid(0, 1), b = mid(2, 3), c = mid(1, 2), d = mid(3, 0);
  DcDrawSegment(a.x, a.y, b.x, b.y, dc);
  DcDrawSegment(c.x, c.y, d.x, d.y, dc);
}

// The early exits are ordered: nothing to show, outside the window, printed as strokes, frame
// only, too small, too large, erased. Glyphs are laid out only for a text that passes them all.
// The text colour set on the way is put back at the end.
void TextDraw(const CDrawDoc& doc, const tagTEXTATTR* attr, const tagTEXTFORMAT& format,
              FigColor colour, DrawContext* dc, bool frameCross, bool erasing) {
  if (!attr || !attr->text || attr->text.empty() || !dc || !dc->output.current) return;
  const TextDisplaySettings ts = TextSettingsOf(doc);
  if (ts.TextDisplayMode == 0) return;
  const bool printing = dc->output.current->Caps().printer;
  // The text as shown: a code's expansion (measured again) or a link's label.
  std::string shown = attr->text.str();
  bool expanded = false;
  // The stored width holds as long as the shown text equals the stored one; only a changed text is
  // measured again.
  double width = attr->width;
  if (printing || ts.AlwaysExpandEmbedded) {
    shown = TextShownLine(doc, attr->text.view(), true, &expanded);
    if (shown != attr->text.view()) width = TextMeasureLine(doc, format, shown, false);
  }
  const TextLineMetrics base = TextMetricsOf(format, ts);
  // Written as a negated comparison so that a NaN size is refused too; the second test refuses
  // infinity.
  if (!(base.lineSize > 0) || !std::isfinite(base.lineSize)) return;
  const std::vector<std::string> lines = TextSplitLines(shown);
  const int n = static_cast<int>(lines.size());
  // There is one gap fewer than lines: three lines of size 5 with spacing 2 are 19 high. For a
  // single line the spacing drops out, so a negative value does no harm there.
  const double height = n * base.lineSize + (n - 1) * attr->lineSpacing;
  tagBPOINT frame[5];
  TextBuildFrame(attr->angle, width, height, attr->hAlign, attr->pos, attr->vAlign, frame);
  if (FrameOutsideClip(dc, frame)) return;
  if (printing && StrokeFontIsOpen()) {
    // Printed with the open stroke font.
    tagFIGTEXT t;
    // The stored attributes are passed on, not the expanded text, because the stroke layout
    // expands the codes itself. The head keeps its default colour, and pieces with that same
    // colour index are drawn in the given colour.
    t.attr = *attr;
    TextDrawAsStrokes(doc, t, format, colour, dc);
    return;
  }
  if (dc->pen.pensEnabled) DcSetTextColour(dc, colour);
  // The frame and cross are screen aids and are left out in print. Mode 2 shows the frame in place
  // of the text.
  if (!printing && (frameCross || ts.TextDisplayMode == 2)) {
    DcSelectThinPen(dc, colour);
    DcDrawPolyline(dc, 4, frame);
    if (frameCross) TextDrawFrameCross(frame, dc);
    if (ts.TextDisplayMode == 2) return;
  }
  const double fontPx = base.lineSize * dc->mapping.s;
  // Text too small to read on screen is replaced by its diagonals: one below 2 pixels, both from 2
  // pixels up to the limit.
  if (!printing && fontPx <= ts.SimpleTextDots) {
    DcSelectThinPen(dc, colour);
    DcDrawSegment(frame[0].x, frame[0].y, frame[2].x, frame[2].y, dc);
    if (fontPx >= 2) DcDrawSegment(frame[1].x, frame[1].y, frame[3].x, frame[3].y, dc);
    return;
  }
  if (fontPx > 1e5) return;
  // Erasing on screen: smoothed glyph edges drawn again in the background
  // would leave a grey outline, so the frame (a pixel to spare) is filled.
  erasing = erasing && !printing;
  if ((ts.EraseUnderText && n == 1) || erasing) {
    // The frame widened by the margins (negative narrows), filled with the
    // background first.
    const double px = dc->mapping.s > 0 ? 1.5 / dc->mapping.s : 0.0;
    const bool under = ts.EraseUnderText && n == 1;
    // While erasing, a negative margin is raised to 0 before the spare pixels are added, so the
    // fill cannot end up smaller than the text. Otherwise the setting is used as it is.
    const double marginLR =
        erasing ? std::max(under ? ts.EraseMarginLeftRight : 0.0, 0.0) + px : ts.EraseMarginLeftRight;
    const double marginUD =
        erasing ? std::max(under ? ts.EraseMarginUpDown : 0.0, 0.0) + px : ts.EraseMarginUpDown;
    tagBPOINT wide[5];
    // s0 and b lead from the text's position to the frame's lower start corner, measured along and
    // across the text. A centred text 10 wide has s0 -5; left and bottom alignment leave 0.
    double s0 = 0, b = 0;
    if (attr->hAlign == TEXT_RIGHT) s0 = -width;
    else if (attr->hAlign == TEXT_CENTER) s0 = -width / 2;
    if (attr->vAlign == TEXT_TOP) b = -height;
    else if (attr->vAlign == TEXT_MIDDLE) b = -height / 2;
    const double a0 = attr->angle * kRad, dx = std::cos(a0), dy = std::sin(a0);
    // The corner is moved out by the margins in the text's own axes and then turned by its angle.
    // The wide frame is built from there as left and bottom aligned, whatever the text's own
    // alignment.
    const tagBPOINT anchor{attr->pos.x + (s0 - marginLR) * dx - (b - marginUD) * dy,
                           attr->pos.y + (s0 - marginLR) * dy + (b - marginUD) * dx};
    TextBuildFrame(attr->angle, width + 2 * marginLR, height + 2 * marginUD, TEXT_LEFT, anchor,
                   TEXT_BOTTOM, wide);
    DevPoint pts[4];
    for (int i = 0; i < 4; ++i) pts[i] = DcWorldToDevice(dc, &wide[i]);
    // When erasing, the colour handed in is already the background colour, so the fill takes it
    // directly.
    const FigColor bk = erasing ? colour : dc->output.current->BackgroundColor();
    DcSelectThinPen(dc, bk);
    DcSelectBrush(dc, bk);
    dc->output.current->Polygon(pts, 4);
    // The brush is emptied again so that closed figures drawn later are not filled.
    DcSelectNullBrush(dc);
    if (erasing) return;
  }

  RunWriter w = MakeRunWriter(dc, format, attr->angle, base.vertical);
  const double H = format.height;
  // In vertical writing characters follow one another along their height, so the height takes the
  // place of the width.
  const double P = base.vertical ? format.height : format.width;

  // Line starts: a single line at the bottom-start corner, more lines from
  // one line size below the top-start corner.
  tagBPOINT start = frame[0];
  // With line size 5 and spacing 2, two lines make a frame 12 high: the first starts 7 above the
  // bottom corner and the second, one pitch of 7 lower, exactly on it.
  if (n > 1) start = {frame[3].x - base.lineSize * w.up.x, frame[3].y - base.lineSize * w.up.y};
  const double pitch = base.lineSize + attr->lineSpacing;
  const Style own = StyleOf(format);
  for (int li = 0; li < n; ++li) {
    const tagBPOINT origin{start.x - li * pitch * w.up.x, start.y - li * pitch * w.up.y};
    std::string line = lines[static_cast<std::size_t>(li)];
    TextLineMetrics m = base;
    if (!expanded) {
      // Both calls can change the line and its metrics, so the advances below are read only after
      // them.
      TextApplyTrailingDots(&line, &m, P);
      TextApplyFitCode(&line, &m);
    }
    const double A = m.Full(), ha = m.Half();
    // Punctuation is narrowed only in horizontal text whose spacing is less than the character
    // size.
    const bool narrow = m.narrowPunctuation && !m.vertical && m.S < m.C;
    // Styles start afresh from the format on every line, while a colour set by a code stays in
    // force for the lines after it.
    Style style = own;
    w.Begin(style, m.lineSize, m.C / 2);
    double cur = 0, prevAdv = 0;
    bool prevNone = true;
    for (const TextTok& t : TextTokenize(line, m.vertical)) {
      switch (t.kind) {
        case TextTokKind::Char: {
          double adv = t.wide ? A : ha;
          // With a full advance of 10, a narrowed wide mark moves the position on by 4.5 instead
          // of 10.
          if (narrow && t.wide && (t.ch == 0x8144 || t.ch == 0x8143)) adv = 0.45 * A;
          if (narrow && !t.wide && (t.ch == '.' || t.ch == ',')) adv = 0.65 * ha;
          w.Add(origin, cur, 0, adv, t.ch);
          cur += adv;
          prevAdv = t.wide ? A : ha;
          prevNone = false;
          break;
        }
        case TextTokKind::Style:
          // The cells gathered so far must go out in the old style before Begin changes the font.
          w.Flush();
          switch (t.code) {
            case '!':
              style.bold = true;
              break;
            case '/':
              style.italic = true;
              break;
            case '_':
              style.underline = true;
              break;
            case '-':
              style.strikeOut = true;
              break;
            default:
              // The four codes above add to one another; another code drops them all and returns
              // to the format's own style.
              style = own;
              break;
          }
          w.Begin(style, m.lineSize, m.C / 2);
          break;
        case TextTokKind::Color: {
          w.Flush();
          const int index = ts.TextColorSwitch[static_cast<std::size_t>(t.color)];
          // An index beyond the colour table leaves the current text colour as it is.
          if (dc->pen.pensEnabled && index < static_cast<int>(doc.m_ColorTable.size()))
            DcSetTextColour(dc, doc.m_ColorTable[static_cast<std::size_t>(index)]);
          break;
        }
        case TextTokKind::Toggle:
          break;
        // A layout code draws one character with its own size and place, so it gets a run to
        // itself: flushed before, flushed after, then the normal font is set again.
        case TextTokKind::Layout: {
          w.Flush();
          const double adv = t.wide ? A : ha;
          double scaleH = 1, scaleW = 1, along = cur, raise = 0;
          switch (t.code) {
            case 'n':
            case 'b':
            case 'B': {
              // The shift is a multiple of the previous character's advance. With cur at 20 and a
              // previous advance of 10, 'n' draws at 10. cur does not move, so the next character
              // follows as if this one were not there.
              const double f = t.code == 'n' ? 1 : m.overstrikeShift + (t.code == 'B' ? 0.15 : 0);
              along = cur - f * prevAdv;
              break;
            }
            // The small character is raised but keeps a whole cell, so the following text stays on
            // its usual grid.
            case 'c':
              scaleH = t.wide ? 0.5 : 0.6;
              scaleW = t.wide ? 0.5 : 0.8;
              raise = H / 4;
              along = cur + (t.wide ? 0.1 * A : 0);
              break;
            case 'u':
            case 'd':
              scaleH = scaleW = t.wide ? 0.5 : 0.7;
              // The first small character after an ordinary one is drawn a little closer, unless
              // the style is italic. prevNone is set after it, so a second one in a row is not
              // pulled in again.
              if (!prevNone && !style.italic) cur -= 0.1 * ha;
              along = cur;
              raise = t.code == 'u' ? 0.4 * H : 0;
              break;
            default:  // 'o'
              scaleH = scaleW = 0.5;
              // Lies over the character before it. For a wide one with A 10 and cur 10 it starts
              // at 2.5 and is 5 wide, which centres it on the cell from 0 to 10.
              along = cur - (t.wide ? 0.75 : 0.6) * A;
              raise = H / 4;
              break;
          }
          w.Begin(style, m.lineSize * scaleH, m.C / 2 * scaleW);
          w.Add(origin, along, raise, adv * scaleW, t.ch);
          w.Flush();
          if (t.code == 'c') {
            cur += adv;
            prevAdv = adv;
            prevNone = false;
          } else if (t.code == 'u' || t.code == 'd') {
            // With a half advance of 5, a wide small character takes 5 and a narrow one 3. The
            // previous advance becomes 0, so an overstrike code right after it does not shift
            // back.
            cur += t.wide ? ha : 0.6 * ha;
            prevNone = true;
            prevAdv = 0;
          }
          w.Begin(style, m.lineSize, m.C / 2);
          break;
        }
      }
    }
    w.Flush();
  }
  // Colour codes may have changed the text colour, so the text's own is set again for whatever is
  // drawn next.
  if (dc->pen.pensEnabled) DcSetTextColour(dc, colour);
}

// Draws the stored characters as they are: codes are neither expanded nor obeyed, and the format's
// style holds throughout. Text at or below the small-text limit becomes its frame, on printers
// too.
void TextDrawSimple(DrawContext* dc, const tagTEXTATTR* attr, const CDrawDoc& doc,
                    const tagTEXTFORMAT& format, FigColor colour) {
  if (!attr || !attr->text || attr->text.empty() || !dc || !dc->output.current) return;
  const TextDisplaySettings ts = TextSettingsOf(doc);
  const TextLineMetrics m = TextMetricsOf(format, ts);
  if (!(m.lineSize > 0) || !std::isfinite(m.lineSize)) return;
  tagBPOINT frame[5];
  TextGetFrameFor(attr, format, doc, frame);
  if (FrameOutsideClip(dc, frame)) return;
  const double fontPx = m.lineSize * dc->mapping.s;
  if (fontPx <= ts.SimpleTextDots) {
    DcSelectThinPen(dc, colour);
    DcDrawPolyline(dc, 4, frame);
    return;
  }
  if (fontPx > 1e5) return;
  if (dc->pen.pensEnabled) DcSetTextColour(dc, colour);
  RunWriter w = MakeRunWriter(dc, format, attr->angle, m.vertical);
  const std::vector<std::string> lines = TextSplitLines(attr->text.view());
  tagBPOINT start = frame[0];
  if (lines.size() > 1)
    start = {frame[3].x - m.lineSize * w.up.x, frame[3].y - m.lineSize * w.up.y};
  const double pitch = m.lineSize + attr->lineSpacing;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const double k = static_cast<double>(li) * pitch;
    const tagBPOINT origin{start.x - k * w.up.x, start.y - k * w.up.y};
    w.Begin(StyleOf(format), m.lineSize, m.C / 2);
    // No control codes: every byte or byte pair is a character, the
    // spacing after each.
    const std::string& line = lines[li];
    double cur = 0;
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t len = cw::MbCharLength(line, i);
      // A byte pair is packed with the first byte high: 0x82 and 0xA0 give 0x82A0. The cast to
      // unsigned char keeps bytes above 0x7F from being sign-extended.
      const std::uint16_t code =
          len == 2 ? static_cast<std::uint16_t>(static_cast<unsigned char>(line[i]) << 8 |
                                                static_cast<unsigned char>(line[i + 1]))
                   : static_cast<unsigned char>(line[i]);
      // The spacing follows wide and narrow characters alike: with C 10 and S 1 they advance by 11
      // and 6.
      const double adv = (len == 2 ? m.C : m.C / 2) + m.S;
      w.Add(origin, cur, 0, adv, code);
      cur += adv;
      i += len;
    }
    w.Flush();
  }
}

// Underlines only a text with negative line spacing, no link in its head and content that
// classifies as a hyperlink. The text pointer is used unchecked, so callers must not pass null.
void TextDrawLinkUnderline(FigColor colour, const tagFIGTEXT* text, const CDrawDoc& doc,
                           const tagTEXTFORMAT& format, DrawContext* dc) {
  const tagTEXTATTR& attr = text->attr;
  if (!attr.text || attr.lineSpacing >= 0 || text->head.link != 0) return;
  if (ClassifyHyperlink(nullptr, attr.text.view(), false) < 0) return;
  tagBPOINT frame[5];
  TextGetFrameFor(&attr, format, doc, frame);
  // The stored width is the measure of the shown text.
  if (attr.width > 0) {
    double h = 0;
    TextGetBlockSize(doc, &attr, nullptr, &h);
    TextBuildFrame(attr.angle, attr.width, h, attr.hAlign, attr.pos, attr.vAlign, frame);
  }
  DcSelectPen(0, 1, colour, dc);
  // Corners 0 and 1 are the ends of the frame's bottom side, so the line turns with the text.
  DcDrawSegment(frame[0].x, frame[0].y, frame[1].x, frame[1].y, dc);
}

// Looks the format up by the text's own reference; when none is found the layout returns false.
bool TextLayoutPieces(const CDrawDoc& doc, const tagFIGTEXT& text, bool splitStyles,
                      std::vector<TextPiece>* out) {
  return TextLayoutPiecesIn(doc, text, doc.FindTextFormat(text.attr.format), splitStyles, out);
}

// Appends to out without clearing it, and returns false before adding anything when the format,
// the text or out is missing. Codes are always expanded here, and the frame takes the widest
// measured line instead of the stored width.
bool TextLayoutPiecesIn(const CDrawDoc& doc, const tagFIGTEXT& text, const tagTEXTFORMAT* fmt,
                        bool splitStyles, std::vector<TextPiece>* out) {
  const tagTEXTATTR& attr = text.attr;
  if (!fmt || !attr.text || !out) return false;
  bool expanded = false;
  const std::string shown = TextShownLine(doc, attr.text.view(), true, &expanded);
  const TextDisplaySettings ts = TextSettingsOf(doc);
  const TextLineMetrics base = TextMetricsOf(*fmt, ts);
  const std::vector<std::string> lines = TextSplitLines(shown);
  const int n = static_cast<int>(lines.size());
  double width = 0;
  for (const std::string& l : lines) width = std::max(width, TextMeasureLine(doc, *fmt, l, false));
  const double height = n * base.lineSize + (n - 1) * attr.lineSpacing;
  tagBPOINT frame[5];
  TextBuildFrame(attr.angle, width, height, attr.hAlign, attr.pos, attr.vAlign, frame);
  const double a = attr.angle * kRad;
  const Vec dir{std::cos(a), std::sin(a)}, up{-dir.y, dir.x};
  tagBPOINT start = frame[0];
  if (n > 1) start = {frame[3].x - base.lineSize * up.x, frame[3].y - base.lineSize * up.y};
  const double pitch = base.lineSize + attr.lineSpacing;
  const double P = base.vertical ? fmt->height : fmt->width;
  const double H = fmt->height;
  std::uint8_t colour = text.head.color;
  // Style codes alter this copy, so the caller's format stays untouched and serves to reset the
  // font.
  tagTEXTFORMAT work = *fmt;
  auto setStyle = [&](char code) {
    switch (code) {
      case '!':
        work.font.lfWeight = 700;
        break;
      case '/':
        work.font.lfItalic = 1;
        break;
      case '_':
        work.font.lfUnderline = 1;
        break;
      case '-':
        work.font.lfStrikeOut = 1;
        break;
      default:
        work.font = fmt->font;
        break;
    }
  };
  for (int li = 0; li < n; ++li) {
    const tagBPOINT origin{start.x - li * pitch * up.x, start.y - li * pitch * up.y};
    std::string line = lines[static_cast<std::size_t>(li)];
    TextLineMetrics m = base;
    if (!expanded) {
      TextApplyTrailingDots(&line, &m, P);
      TextApplyFitCode(&line, &m);
    }
    const double A = m.Full(), ha = m.Half();
    std::string chars;
    double pieceStart = 0, cur = 0, prevAdv = 0;
    bool prevNone = true;
    // Turns a string into a text of its own, aligned left and bottom at its shifted place on the
    // line, so that it can be drawn without the rest. An empty string adds nothing, which lets
    // callers flush freely.
    auto flush = [&](const std::string& s, double along, double raise, double scaleH,
                     double scaleW) {
      if (s.empty()) return;
      TextPiece p;
      p.text.head = text.head;
      p.text.head.color = colour;
      p.text.attr.format = attr.format;
      p.text.attr.hAlign = TEXT_LEFT;
      p.text.attr.vAlign = TEXT_BOTTOM;
      p.text.attr.pos = {origin.x + along * dir.x + raise * up.x,
                         origin.y + along * dir.y + raise * up.y};
      p.text.attr.angle = attr.angle;
      p.text.attr.text = s;
      p.text.attr.lineSpacing = -1;
      p.format = work;
      p.format.spacing = m.S;
      // scaleW acts along the line and scaleH across it. In vertical writing the line runs along
      // the character's height, so the two sizes change places.
      if (m.vertical) {
        p.format.height = m.C * scaleW;
        p.format.width = m.lineSize * scaleH;
      } else {
        p.format.height = m.lineSize * scaleH;
        p.format.width = m.C * scaleW;
      }
      // Measured last, because the width depends on the size and spacing just set.
      p.text.attr.width = TextMeasureLine(doc, p.format, s, false);
      out->push_back(std::move(p));
    };
    for (const TextTok& t : TextTokenize(line, m.vertical)) {
      switch (t.kind) {
        case TextTokKind::Char: {
          // Puts the character back into bytes, the high one first, as the text stores it.
          if (t.wide) chars += static_cast<char>(t.ch >> 8);
          chars += static_cast<char>(t.ch & 0xFF);
          prevAdv = t.wide ? A : ha;
          cur += prevAdv;
          prevNone = false;
          break;
        }
        case TextTokKind::Style:
        case TextTokKind::Color:
          // Without splitStyles a style or colour code does not end a piece, and colour codes are
          // passed over; pieces then end only at layout codes and line ends.
          if (splitStyles) {
            flush(chars, pieceStart, 0, 1, 1);
            chars.clear();
            pieceStart = cur;
            if (t.kind == TextTokKind::Color)
              colour = ts.TextColorSwitch[static_cast<std::size_t>(t.color)];
          }
          if (t.kind == TextTokKind::Style) setStyle(t.code);
          break;
        case TextTokKind::Toggle:
          break;
        case TextTokKind::Layout: {
          // The characters waiting must go out first, at their own start; the next piece then
          // starts from cur as the code leaves it.
          flush(chars, pieceStart, 0, 1, 1);
          chars.clear();
          std::string one;
          if (t.wide) one += static_cast<char>(t.ch >> 8);
          one += static_cast<char>(t.ch & 0xFF);
          const double adv = t.wide ? A : ha;
          switch (t.code) {
            case 'n':
            case 'b':
            case 'B': {
              const double f = t.code == 'n' ? 1 : m.overstrikeShift + (t.code == 'B' ? 0.15 : 0);
              flush(one, cur - f * prevAdv, 0, 1, 1);
              break;
            }
            case 'c':
              flush(one, cur + (t.wide ? 0.1 * A : 0), H / 4, t.wide ? 0.5 : 0.6,
                    t.wide ? 0.5 : 0.8);
              cur += adv;
              prevAdv = adv;
              prevNone = false;
              break;
            case 'u':
            case 'd': {
              const double k = t.wide ? 0.5 : 0.7;
              if (!prevNone && !work.font.lfItalic) cur -= 0.1 * ha;
              flush(one, cur, t.code == 'u' ? 0.4 * H : 0, k, k);
              cur += t.wide ? ha : 0.6 * ha;
              prevNone = true;
              prevAdv = 0;
              break;
            }
            default:  // 'o'
              flush(one, cur - (t.wide ? 0.75 : 0.6) * A, H / 4, 0.5, 0.5);
              break;
          }
          pieceStart = cur;
          break;
        }
      }
    }
    flush(chars, pieceStart, 0, 1, 1);
  }
  return true;
}

// Sets direction, size, width factor, slant and pen before the one drawing call, which relies on
// them all.
void TextDrawPieceStrokes(const TextPiece& piece, FigColor colour, DrawContext* dc) {
  const tagTEXTFORMAT& f = piece.format;
  // The height divides the spacing and the width below, so zero, negative and NaN heights are
  // refused.
  if (!piece.text.attr.text || !(f.height > 0)) return;
  const bool vertical = f.direction != TEXTFORMAT_HORIZONTAL;
  // The direction passed on is the characters' up vector, (0, 1) for level text. The extra 90
  // degrees keep vertical characters upright: a column running down at -90 gives (0, 1) again.
  const double sa = (piece.text.attr.angle + (vertical ? 90 : 0)) * kRad;
  DcSetTextDirection(dc, -std::sin(sa), std::cos(sa));
  DcSetStrokeTextSize(dc, f.height, f.spacing / f.height, vertical);
  // A width that is not positive falls back to the factor 1.
  DcSetTextWidthFactor(f.width > 0 ? f.width / f.height : 1.0, dc);
  DcSetTextSlant(dc, f.font.lfItalic ? 15 : 0);
  DcSelectThinPen(dc, colour);
  DcDrawStrokeText(dc, piece.text.attr.text.c_str(), piece.text.attr.pos.x, piece.text.attr.pos.y);
}

void TextDrawAsStrokes(const CDrawDoc& doc, const tagFIGTEXT& text, const tagTEXTFORMAT& format,
                       FigColor colour, DrawContext* dc) {
  std::vector<TextPiece> pieces;
  if (!TextLayoutPiecesIn(doc, text, &format, true, &pieces)) return;
  for (const TextPiece& p : pieces) {
    FigColor c = colour;
    // A piece whose colour differs from the text's was coloured by a code and takes its table
    // entry; an index beyond the table keeps the given colour.
    if (p.text.head.color != text.head.color && p.text.head.color < doc.m_ColorTable.size())
      c = doc.m_ColorTable[p.text.head.color];
    TextDrawPieceStrokes(p, c, dc);
  }
}

void AnnotationRenderer::TextDraw(const tagTEXTATTR* attr, const tagTEXTFORMAT* format,
                                  FigColor colour, DrawContext* dc) {
  // The tv:: prefix is needed because the member of the same name hides the free function. Both
  // callbacks may be unset and then count as false.
  if (format)
    tv::TextDraw(m_doc, attr, *format, colour, dc, frameCrossShown && frameCrossShown(),
                 isEraseColour && isEraseColour(colour));
}

void AnnotationRenderer::DrawTextLinkUnderline(FigColor colour, const tagFIGTEXT* text,
                                               const tagTEXTFORMAT* format, DrawContext* dc) {
  // The null test on the text belongs here, since the function called reads it at once.
  if (format && text) tv::TextDrawLinkUnderline(colour, text, m_doc, *format, dc);
}

namespace {

bool Printing(const DrawContext* dc) { return dc && dc->print.printSettings && dc->output.current; }

// The background the filled heads take: the output's own while printing
// (a print mapping is set), else the view's.
FigColor HeadBackground(FigColor view, const DrawContext* dc) {
  if (Printing(dc)) return dc->output.current->BackgroundColor();
  return view;
}

// While printing, the pens of dimensions, leaders and balloons take the
// print mapping's pen multiplier, as the print variants of the lines do
// (DcSelectScaledPen); the width table is given back afterwards.
class PrintPenScale {
 public:
  explicit PrintPenScale(DrawContext* dc)
      : m_dc(Printing(dc) && dc->print.penMultiplier > 1 ? dc : nullptr) {
    if (!m_dc) return;
    for (int i = 0; i < DC_WIDTHS; ++i) {
      m_saved[i] = m_dc->pen.widthTable[i];
      // Width 3 with multiplier 4 becomes 12, while a width of 0 is raised to 1.
      m_dc->pen.widthTable[i] = std::max(1, m_saved[i] * m_dc->print.penMultiplier);
    }
  }
  ~PrintPenScale() {
    if (m_dc)
      for (int i = 0; i < DC_WIDTHS; ++i) m_dc->pen.widthTable[i] = m_saved[i];
  }
  // A copy would write the saved widths back a second time, possibly over a later change, so
  // copying is ruled out.
  PrintPenScale(const PrintPenScale&) = delete;
  PrintPenScale& operator=(const PrintPenScale&) = delete;

 private:
  DrawContext* m_dc;
  int m_saved[DC_WIDTHS]{};
};

}  // namespace

void AnnotationRenderer::DimDrawLinear(FigColor colour, FigColor background, const tagFIGDIM* dim,
                                       DrawContext* dc) {
  // The named object keeps the scaled widths until the function returns, so they cover the whole
  // drawing call. The three functions below rely on the same.
  const PrintPenScale pens(dc);
  AnnotationDraw::DimDrawLinear(colour, HeadBackground(background, dc), dim, dc);
}

void AnnotationRenderer::DimDrawAngular(FigColor colour, FigColor background,
                                        const tagFIGANGDIM* dim, DrawContext* dc) {
  const PrintPenScale pens(dc);
  AnnotationDraw::DimDrawAngular(colour, HeadBackground(background, dc), dim, dc);
}

void AnnotationRenderer::LeaderDraw(FigColor colour, FigColor background,
                                    const tagFIGLEADER* leader, DrawContext* dc) {
  const PrintPenScale pens(dc);
  AnnotationDraw::LeaderDraw(colour, HeadBackground(background, dc), leader, dc);
}

void AnnotationRenderer::LeaderDrawBalloon(FigColor colour, FigColor background,
                                           const tagFIGBALLOON* balloon, DrawContext* dc) {
  const PrintPenScale pens(dc);
  AnnotationDraw::LeaderDrawBalloon(colour, HeadBackground(background, dc), balloon, dc);
}

// Tries the forms in order and stops at the first that reports it has drawn the mark: the small
// form, the outline when a marker width is supplied, then the ordinary form.
void AnnotationRenderer::MarkDraw(FigColor colour, const tagFIGMARK* mark, DrawContext* dc) {
  if (MarkDrawSmall(colour, mark, dc)) return;
  if (markerWidth && MarkDrawOutline(colour, mark, markerWidth(), dc)) return;
  AnnotationDraw::MarkDraw(colour, mark, dc);
}

}  // namespace tv
