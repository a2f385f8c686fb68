/*
 * Draws text as line segments from a stroke font file, with one font and one glyph cache shared by
 * the whole program. StrokeFontOpen must succeed before anything is drawn. DcDrawStrokeText turns
 * each character into a two-byte code, StrokeSeekGlyph finds its points in the cache or the file,
 * and StrokeReadPoint hands them out until the last one. Each point is then sheared, scaled and
 * rotated with the values in dc->strokeText, so the size, width, slant and direction setters have
 * to run before drawing.
 */
#include "cad/engine/stroke_font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "cad/engine/draw_context.h"
#include "cad/engine/line_types.h"
#include "common/geometry/geo_textbox.h"
#include "platform/filea.h"
#include "platform/file_error.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

constexpr double kUnitsPerHeight = 32.0;
constexpr int kCacheMaxKB = 60;
constexpr int kCacheStepKB = 4;
constexpr std::size_t kDirEntryBytes = 8;  // code (2), unused (2), data start (4)

// The cache: directory entries grow upwards from the buffer start, the
// glyphs' point pairs downwards from its end; a glyph is read back from
// its first pair downwards.
struct GlyphCache {
  std::vector<std::uint8_t> buffer;
  int sizeKB = 0;
  std::size_t dirEnd = 0;  // first byte after the directory
  // Signed because an empty buffer makes StrokeCacheAlloc set it to -2.
  std::int64_t dataEnd = 0;  // where the next pair goes
  int entries = 0;
};

struct StrokeFontState {
  // Index and points lie in the same file, but each has its own handle, so an index lookup does
  // not move the position the points are read from.
  cw::CFile index;  // the index lookups
  cw::CFile data;  // the point reads
  bool open = false;
  GlyphCache cache;
  bool cacheMode = false;  // the current glyph is read from the cache
  // Buffer offset of the next pair in cache mode; it moves down by 2 with each point.
  std::int64_t readPtr = 0;
};

StrokeFontState& Font() {
  static StrokeFontState state;
  return state;
}

// Writes at dirEnd but does not advance it; the caller checks the room first and commits
// afterwards. The code is stored high byte first and the start low byte first: code 0x8162 at
// 61438 (0xEFFE) becomes 81 62 00 00 FE EF 00 00.
void PutEntry(GlyphCache& c, unsigned code, std::uint32_t start) {
  std::uint8_t* e = c.buffer.data() + c.dirEnd;
  e[0] = static_cast<std::uint8_t>(code >> 8);
  e[1] = static_cast<std::uint8_t>(code);
  e[2] = e[3] = 0;
  for (int i = 0; i < 4; ++i) e[4 + i] = static_cast<std::uint8_t>(start >> (8 * i));
}

// A linear search. StrokeSeekGlyph adds a code only after this has failed, so a code is not
// entered twice.
bool FindEntry(const GlyphCache& c, unsigned code, std::int64_t* start) {
  for (int i = 0; i < c.entries; ++i) {
    const std::uint8_t* e = c.buffer.data() + static_cast<std::size_t>(i) * kDirEntryBytes;
    if (((unsigned{e[0]} << 8) | e[1]) != code) continue;
    std::uint32_t s = 0;
    for (int b = 0; b < 4; ++b) s |= std::uint32_t{e[4 + b]} << (8 * b);
    *start = s;
    return true;
  }
  return false;
}

// The top bits are flags and the low seven bits the coordinate, so coordinates run from 0 to 127.
// Both flags together must be tested first, or such a pair would pass as a pen-up move. The pair
// 0x85, 0x10 is a pen-up move to (5, 16).
int Classify(std::uint8_t bx, std::uint8_t by) {
  if ((bx & 0x80) && (by & 0x80)) return STROKE_ERROR;
  if (bx & 0x80) return STROKE_PEN_UP;
  if (by & 0x80) return STROKE_LAST;
  return STROKE_POINT;
}

// One byte from the data handle; false at the end of the file or on an error.
bool ReadByte(std::uint8_t* out) {
  try {
    return Font().data.Read(out, 1) == 1;
  } catch (const cw::CException&) {
    return false;
  }
}

// Vertical text: the long-vowel mark and the full-width minus become a
// vertical bar; small kana have no replacement but sit up and right.
constexpr unsigned kVerticalBar = 0x8162;  // ｜
constexpr unsigned kSmallKana[22] = {0x829F, 0x82A1, 0x82A3, 0x82A5, 0x82A7, 0x82C1, 0x82E1, 0x82E3,
                                     0x82E5, 0x82EC, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8362,
                                     0x8383, 0x8385, 0x8387, 0x838E, 0x8395, 0x8396};

unsigned VerticalForm(unsigned code, bool* small) {
  *small = false;
  if (code == 0x815B || code == 0x817C) return kVerticalBar;  // ー, －
  *small = std::find(std::begin(kSmallKana), std::end(kSmallKana), code) != std::end(kSmallKana);
  return code;
}

bool BoxesOverlap(const DcClipRect& clip, const tagBPOINT corners[4]) {
  // An all-zero clip rectangle means no clipping, so every glyph is drawn.
  if (clip.xmin == 0 && clip.xmax == 0 && clip.ymin == 0 && clip.ymax == 0) return true;
  double xmin = corners[0].x, xmax = xmin, ymin = corners[0].y, ymax = ymin;
  for (int i = 1; i < 4; ++i) {
    xmin = std::min(xmin, corners[i].x);
    xmax = std::max(xmax, corners[i].x);
    ymin = std::min(ymin, corners[i].y);
    ymax = std::max(ymax, corners[i].y);
  }
  // Compares the upright box around the turned glyph cell, so a slanted glyph slightly outside may
  // still be drawn. Touching edges count as overlap.
  return xmax >= clip.xmin && xmin <= clip.xmax && ymax >= clip.ymin && ymin <= clip.ymax;
}

}  // namespace

// Numbers the double-byte codes without gaps, 188 to a lead byte. Leads from 0xE0 move down to
// follow 0x9F, and trails from 0x80 move down over the unused 0x7F. Code 0x8140 gives 129 * 188 +
// 64 - 24316 = 0, and 0x889F gives 136 * 188 + 158 - 24316 = 1410. A single-byte code comes out
// negative, which StrokeSeekGlyph rejects.
int StrokeGlyphIndex(unsigned code) {
  int lead = static_cast<int>((code >> 8) & 0xFF);
  int trail = static_cast<int>(code & 0xFF);
  if (lead >= 0xE0) lead -= 0x40;
  if (trail >= 0x80) trail -= 1;
  return lead * 188 + trail - 24316;
}

// Half-width characters live under lead byte 0x85. The offset changes at 0x60 so that trail byte
// 0x7F is skipped: 0x41 gives 0x8560, 0x5F gives 0x857E and 0x60 gives 0x8580. From 0x80 on, 0xB1
// gives 0x85AF.
unsigned StrokeCharToCode(unsigned char c) {
  if (c <= 0x5F) return 0x8500u + c + 0x1F;
  if (c <= 0x7F) return 0x8500u + c + 0x20;
  return (0x8500u + c - 2) & 0xFFFF;
}

bool StrokeFontOpen(const std::string& path, int minGlyphPixels, DrawContext* dc,
                    std::string* error) {
  // The font in use is closed first, so when the new file fails to open no font is left open.
  StrokeFontClose();
  StrokeFontState& f = Font();
  const unsigned flags = cw::CFile::modeRead | cw::CFile::shareDenyWrite | cw::CFile::typeBinary;
  cw::CFileException e;
  if (!f.index.Open(path, flags, &e) || !f.data.Open(path, flags, &e)) {
    if (error) *error = e.GetErrorMessage();
    StrokeFontClose();
    return false;
  }
  f.open = true;
  StrokeCacheAlloc(kCacheMaxKB);
  // The pixel limit is kept in the given context only; other contexts retain their own.
  if (dc) dc->strokeText.minGlyphPixels = minGlyphPixels;
  return true;
}

void StrokeFontClose() {
  StrokeFontState& f = Font();
  f.index.Abort();
  f.data.Abort();
  f.open = false;
  // The cached glyphs belong to the file being closed; kept, they would be drawn in place of the
  // next font's.
  f.cache = GlyphCache{};
  f.cacheMode = false;
}

bool StrokeFontIsOpen() { return Font().open; }

void StrokeCacheAlloc(int maxKB) {
  GlyphCache& c = Font().cache;
  c = GlyphCache{};
  // Retries with 4 KB less each time memory runs out, from 60 down to 4. If nothing can be had,
  // sizeKB stays 0 and glyphs are read from the file.
  for (int kb = std::min(maxKB, kCacheMaxKB); kb > 0; kb -= kCacheStepKB) {
    try {
      c.buffer.assign(static_cast<std::size_t>(kb) * 1024, 0);
      c.sizeKB = kb;
      break;
    } catch (const std::bad_alloc&) {
      c.buffer.clear();
    }
  }
  c.dirEnd = 0;
  // The first pair takes the last two bytes of the buffer, which for 60 KB is offset 61438.
  c.dataEnd = static_cast<std::int64_t>(c.buffer.size()) - 2;
  c.entries = 0;
}

int StrokeCacheSizeKB() { return Font().cache.sizeKB; }
int StrokeCacheGlyphCount() { return Font().cache.entries; }

// Sets up the source for StrokeReadPoint and returns 1, or returns 0 when the glyph is missing or
// cannot be read. A cache hit needs no file access.
int StrokeSeekGlyph(unsigned code) {
  StrokeFontState& f = Font();
  if (!f.open) return 0;
  GlyphCache& c = f.cache;
  const bool caching = c.sizeKB > 0;
  if (caching) {
    std::int64_t start = 0;
    if (FindEntry(c, code, &start)) {
      f.cacheMode = true;
      f.readPtr = start;
      return 1;
    }
  }
  f.cacheMode = false;
  const int k = StrokeGlyphIndex(code);
  if (k < 0) return 0;
  std::uint32_t offset = 0;
  try {
    std::uint8_t b[3]{};
    // The file begins with three-byte entries, low byte first, holding offsets from the start of
    // the file. Glyph 1410 has its entry at byte 4230; an offset of 0 means the font lacks the
    // glyph.
    f.index.Seek(3 * static_cast<std::int64_t>(k), cw::CFile::begin);
    if (f.index.Read(b, 3) != 3) return 0;
    offset = b[0] | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16);
    if (offset == 0) return 0;
    f.data.Seek(offset, cw::CFile::begin);
  } catch (const cw::CException&) {
    return 0;
  }
  // With no room left the data handle already stands at the glyph, so it can be read straight from
  // the file.
  if (!caching || static_cast<std::int64_t>(c.dirEnd + kDirEntryBytes) > c.dataEnd) return 1;
  // Copy the glyph into the cache; when it does not fit the glyph is read
  // from the file after all.
  const std::int64_t start = c.dataEnd;
  std::int64_t at = start;
  for (;;) {
    // The pairs must stay above the directory, including the entry still to be written. Copying
    // has moved the handle on, so it goes back to the glyph's start. As dirEnd and dataEnd are not
    // yet changed, the bytes already copied count as free space again.
    if (at < static_cast<std::int64_t>(c.dirEnd + kDirEntryBytes)) {
      try {
        f.data.Seek(offset, cw::CFile::begin);
      } catch (const cw::CException&) {
        return 0;
      }
      return 1;
    }
    std::uint8_t bx = 0, by = 0;
    if (!ReadByte(&bx) || !ReadByte(&by)) return 0;
    c.buffer[static_cast<std::size_t>(at)] = bx;
    c.buffer[static_cast<std::size_t>(at) + 1] = by;
    at -= 2;
    // Tested after the pair is stored, so the cached copy keeps its end mark and StrokeReadPoint
    // stops at the same point as in the file.
    if (Classify(bx, by) >= STROKE_LAST) break;
  }
  // Committed only once the whole glyph is copied, so a read error midway leaves no partial entry
  // behind.
  PutEntry(c, code, static_cast<std::uint32_t>(start));
  c.dirEnd += kDirEntryBytes;
  ++c.entries;
  c.dataEnd = at;
  f.cacheMode = true;
  f.readPtr = start;
  return 1;
}

// Needs a successful StrokeSeekGlyph first. With raw set the flag bits stay in the coordinates. On
// STROKE_ERROR x and y are not written.
int StrokeReadPoint(bool raw, int* x, int* y) {
  StrokeFontState& f = Font();
  std::uint8_t bx = 0, by = 0;
  if (f.cacheMode) {
    if (f.readPtr < 0) return STROKE_ERROR;
    bx = f.cache.buffer[static_cast<std::size_t>(f.readPtr)];
    by = f.cache.buffer[static_cast<std::size_t>(f.readPtr) + 1];
    f.readPtr -= 2;
  } else if (!f.open || !ReadByte(&bx) || !ReadByte(&by)) {
    return STROKE_ERROR;
  }
  const int kind = Classify(bx, by);
  if (kind == STROKE_ERROR) return kind;
  *x = raw ? bx : (bx & 0x7F);
  *y = raw ? by : (by & 0x7F);
  return kind;
}

// ---- Text state ---------------------------------------------------------------------

void DcSetTextDirection(DrawContext* dc, double a, double b) {
  DcStrokeText& st = dc->strokeText;
  // Skips the trigonometry for an unchanged direction. A zero vector is worked out each time, as
  // it may merely be the initial state with no cosine and sine computed yet.
  if (st.dirVector[0] == a && st.dirVector[1] == b && (a != 0 || b != 0)) return;
  st.dirVector[0] = a;
  st.dirVector[1] = b;
  // The vector points up the glyphs, not along the line: (0, 1) gives angle 0, and (-1, 0) gives
  // 90 degrees, text running upwards.
  st.dirAngle = std::atan2(-a, b);
  st.textCos = std::cos(st.dirAngle);
  st.textSin = std::sin(st.dirAngle);
}

void DcSetTextCharMode(DrawContext* dc, int mode) {
  // Vertical and horizontal text keep separate modes, so DcSetStrokeTextSize has to set the
  // orientation before this is called.
  dc->strokeText.charMode[dc->strokeText.vertical ? 0 : 1] = mode;
}

void DcSetTextWidthFactor(double factor, DrawContext* dc) {
  dc->strokeText.widthFactor = factor;
  dc->strokeText.halfWidthFactor = factor / 2;
}

void DcSetTextSlant(DrawContext* dc, int degrees) {
  dc->strokeText.slant = degrees;
  dc->strokeText.slantTan = std::tan(degrees * 3.14159265358979323846 / 180);
}

void DcSetStrokeTextSize(DrawContext* dc, double height, double spacingFactor, bool vertical) {
  dc->strokeText.charHeight = height;
  dc->strokeText.spacingFactor = spacingFactor;
  dc->strokeText.vertical = vertical ? 3 : 0;
}

void DcPrepareShear(DrawContext* dc) {
  DcStrokeText& st = dc->strokeText;
  // A slant of 0 ignores slantTan. With width factor 0.5 and tangent 0.2, the point (16, 32)
  // becomes (14.4, 32) in horizontal text, leaning sideways, and (8, 33.6) in vertical text, where
  // the slant lifts it instead.
  const double wf = st.widthFactor, t = st.slant != 0 ? st.slantTan : 0;
  if (st.vertical) {
    st.shear[0] = wf, st.shear[1] = 0, st.shear[2] = wf * t, st.shear[3] = 1;
  } else {
    st.shear[0] = wf, st.shear[1] = t, st.shear[2] = 0, st.shear[3] = 1;
  }
}

void DcApplyShear(const DrawContext* dc, double* x, double* y) {
  const double* m = dc->strokeText.shear;
  // Both inputs are copied first, because the first result overwrites *x before the second one
  // needs it.
  const double px = *x, py = *y;
  *x = m[0] * px + m[1] * py;
  *y = m[2] * px + m[3] * py;
}

void DcDrawStrokeText(DrawContext* dc, const char* text, double x, double y) {
  if (!text || !StrokeFontIsOpen() || !dc->output.current) return;
  DcStrokeText& st = dc->strokeText;
  const double H = st.charHeight;
  // Written as a negated comparison so that a NaN height is refused too.
  if (!(H > 0) || !std::isfinite(H)) return;
  const bool vertical = st.vertical != 0;
  const double W = H * st.widthFactor, Wh = H * st.halfWidthFactor, gap = H * st.spacingFactor;
  const double c = st.textCos, s = st.textSin;
  int nh = 0, nf = 0;
  StrCountHalfFullWidth(text, &nh, &nf);
  tagGEOTEXTLAYOUT layout{c,
                          s,
                          H,
                          st.widthFactor,
                          st.halfWidthFactor,
                          st.spacingFactor,
                          vertical ? GEO_TEXT_COLUMN_DOWN : GEO_TEXT_LEFT_TO_RIGHT,
                          GEO_TEXT_HALIGN_LEFT,
                          GEO_TEXT_VALIGN_BOTTOM};
  tagBPOINT unused{0, 0}, halfAdvance{0, 0}, fullAdvance{0, 0};
  GeoTextBoxLayout(&layout, text, &unused, &halfAdvance, &fullAdvance);
  // Along the line and across it (up for horizontal text, to the right of
  // the column for vertical text).
  const tagBPOINT along = vertical ? tagBPOINT{s, -c} : tagBPOINT{c, s};
  const tagBPOINT across = vertical ? tagBPOINT{c, s} : tagBPOINT{-s, c};

  // Text too small to read on a screen becomes a cross over its whole length, 0.8 of the height
  // tall; printers get real glyphs at any size. The pixel height is truncated: height 2.5 at scale
  // 3 counts as 7.
  if (!dc->output.current->Caps().printer &&
      static_cast<int>(H * std::fabs(dc->mapping.sy)) < st.minGlyphPixels) {
    const double L =
        vertical ? GeoTextLengthUniform(nh, nf, H, gap) : GeoTextLength(nh, nf, Wh, W, gap);
    const double r = 0.8 * H;
    const tagBPOINT end{x + L * along.x, y + L * along.y};
    DcDrawSegment(x, y, end.x + r * across.x, end.y + r * across.y, dc);
    DcDrawSegment(end.x, end.y, x + r * across.x, y + r * across.y, dc);
    return;
  }

  DcPrepareShear(dc);
  const double u = H / kUnitsPerHeight;
  const bool mixed = nh > 0 && nf > 0;
  tagBPOINT p{x, y};
  const char* t = text;
  while (*t && *t != '\r') {
    const unsigned char b = static_cast<unsigned char>(*t);
    unsigned code;
    bool full = false;
    // A lead byte just before the end or a carriage return is taken as a single byte, so the step
    // of two cannot jump over the terminator.
    if (cw::IsDBCSLeadByte(b) && t[1] != '\0' && t[1] != '\r') {
      code = (unsigned{b} << 8) | static_cast<unsigned char>(t[1]);
      full = true;
      t += 2;
    } else {
      ++t;
      if (b == ' ') {
        p.x += halfAdvance.x;
        p.y += halfAdvance.y;
        continue;
      }
      code = StrokeCharToCode(b);
    }
    // The lower-left corner of the glyph square.
    tagBPOINT o = p;
    // In a column p is the top of the cell, so the corner lies one height further down. Half-width
    // characters are centred only when full-width ones share the column: widths 10 and 5 shift
    // them by 2.5.
    if (vertical) {
      o.x += H * along.x;  // one height down the column
      o.y += H * along.y;
      if (!full && mixed) {
        o.x += (W - Wh) / 2 * c;
        o.y += (W - Wh) / 2 * s;
      }
    }
    bool small = false;
    if (vertical && full) code = VerticalForm(code, &small);
    if (small) {
      // Moves the small kana a fifth of the width to the right and a sixth of the height up, in
      // the turned axes; for a width and height of 12 that is 2.4 and 2.
      o.x += W / 5 * c - H / 6 * s;
      o.y += W / 5 * s + H / 6 * c;
    }
    const double cellW = full ? W : Wh;
    const tagBPOINT corners[4] = {o,
                                  {o.x + cellW * c, o.y + cellW * s},
                                  {o.x + cellW * c - H * s, o.y + cellW * s + H * c},
                                  {o.x - H * s, o.y + H * c}};
    // The clip test comes first so that glyphs out of view cost no lookup. A glyph clipped or
    // missing still advances the position below.
    if (BoxesOverlap(dc->mapping.clipUntransformed, corners) && StrokeSeekGlyph(code)) {
      // The pen starts at the cell's corner, so a glyph beginning elsewhere needs a pen-up pair
      // first.
      tagBPOINT prev = o;
      for (;;) {
        int px = 0, py = 0;
        const int kind = StrokeReadPoint(false, &px, &py);
        // A bad pair or a failed read ends the whole string, not just this glyph.
        if (kind == STROKE_ERROR) return;
        double gx = px, gy = py;
        DcApplyShear(dc, &gx, &gy);
        // Scales font units by u, 32 to the height, and rotates about the corner: at height 8 one
        // unit is 0.25.
        const tagBPOINT w{o.x + gx * u * c - gy * u * s, o.y + gx * u * s + gy * u * c};
        if (kind != STROKE_PEN_UP) DcDrawSegment(prev.x, prev.y, w.x, w.y, dc);
        prev = w;
        if (kind == STROKE_LAST) break;
      }
    }
    const tagBPOINT& adv = full ? fullAdvance : halfAdvance;
    p.x += adv.x;
    p.y += adv.y;
  }
}

}  // namespace tv
