#pragma once
// The outline fonts that glyph runs are drawn in: the faces a drawing names
// mapped to the installed IPA fonts, one QRawFont per face, pixel size and
// style, the glyph outlines drawn so far, and the vertical forms of the
// faces (the fonts' `vert` substitutions, looked up through HarfBuzz).

#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace tv {

// The installed family a face name of a drawing (CP932, a leading "@"
// ignored) is drawn in: the Gothic and Mincho faces and their proportional
// forms go to the IPA font of the same kind, every other face to IPAGothic.
QString GlyphFamilyForFace(std::string_view faceCp932);

// A font of one family, pixel size and style with its metrics in pixels.
struct GlyphFace {
  QRawFont raw;
  double ascent = 0;
  double descent = 0;
  double em = 0;  // the em in pixels (the raw font's pixel size)
  bool bold = false;
  // The glyph outline at the raw font's size, widened for bold faces; an
  // empty path for glyph 0.
  const QPainterPath& Outline(std::uint32_t glyph);

 private:
  std::unordered_map<std::uint32_t, QPainterPath> m_outlines;
};

// The glyph of a CP932 character in a family (0: none), in its vertical
// form when `vertical` is set and the font has one.
std::uint32_t GlyphOfCode(const QString& family, std::uint16_t code, bool vertical);

// The face to draw a line of `lineSize` pixels in: the raw font's pixel size
// makes its ascent plus descent about `lineSize`.
GlyphFace& GlyphFaceFor(const QString& family, double lineSize, bool bold, bool italic);

// How the face cache has been used (for tests and benchmarks).
struct GlyphFaceStats {
  long long lookups = 0;
  long long loads = 0;  // lookups that made a new QRawFont
};
GlyphFaceStats GlyphFaceCacheStats();
void ClearGlyphFaceCache();

}  // namespace tv
