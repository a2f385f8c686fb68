// Glyph runs on the image device: each character's outline scaled into its
// cell and filled in the text colour.

#include <QBrush>
#include <QGlyphRun>
#include <QPen>
#include <QVector>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "cad/output/qt/glyph_fonts.h"
#include "cad/output/qt/image_device.h"

namespace tv {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The slant of synthetic italics: along the line per unit across it.
constexpr double kItalicSlant = 0.2;
constexpr double kLimit = 1 << 23;
// Glyphs up to this size in pixels are drawn from QPainter's glyph images.
constexpr double kCachedGlyphs = 48;

bool Overlaps(const DevRect& a, const DevRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool CellMeetsClip(const DevGlyphRun& run, const DevGlyphCell& cell, const DevRect& clip) {
  const DevGlyphCorners c = GlyphCellCorners(run, cell);
  const double x0 = std::min({c.x[0], c.x[1], c.x[2], c.x[3]});
  const double x1 = std::max({c.x[0], c.x[1], c.x[2], c.x[3]});
  const double y0 = std::min({c.y[0], c.y[1], c.y[2], c.y[3]});
  const double y1 = std::max({c.y[0], c.y[1], c.y[2], c.y[3]});
  return x1 >= clip.left - 1 && x0 <= clip.right + 1 && y1 >= clip.top - 1 && y0 <= clip.bottom + 1;
}

}  // namespace

void ImageDevice::GlyphRun(const DevGlyphRun& run) {
  if (!m_painter.isActive() || run.cells.empty()) return;
  FlushLines();
  const double line = run.font.lineSize, half = run.font.halfWidth;
  if (!(line > 0) || !(half > 0) || line > kLimit || half > kLimit) return;
  const DevRect bounds = GlyphRunBounds(run);
  if (!Overlaps(bounds, ClipBox())) return;

  const QString family = GlyphFamilyForFace(run.font.face);
  GlyphFace& face = GlyphFaceFor(family, line, run.font.bold, run.font.italic);
  const double cell = face.ascent + face.descent;
  if (!(cell > 0) || !(face.em > 0)) return;
  // Across the line ascent + descent fill the line; along it half an em
  // takes halfWidth.
  const double sAcross = line / cell, sAlong = 2 * half / face.em;
  const double k = run.font.italic ? kItalicSlant : 0.0;
  const double r = run.angle * kPi / 180.0;
  const double ax = std::cos(r), ay = -std::sin(r);  // along the run
  const double nx = ay, ny = -ax;  // across it, to the left

  // Glyph space (x right, y down from the base line) into the cell.  Lying
  // glyphs stand on the run's base line, their descent above the cell's
  // lower edge; upright glyphs of a column have their em box centred
  // across the column, its top at the start of the cell.
  const QTransform lying(sAlong * ax, sAlong * ay, -sAlong * k * ax - sAcross * nx,
                         -sAlong * k * ay - sAcross * ny, sAcross * face.descent * nx,
                         sAcross * face.descent * ny);
  const double offAcross = (line - face.em * sAcross) / 2;
  const QTransform upright(
      sAcross * nx, sAcross * ny, sAlong * ax - sAcross * k * nx, sAlong * ay - sAcross * k * ny,
      offAcross * nx + sAlong * face.ascent * ax, offAcross * ny + sAlong * face.ascent * ay);

  m_painter.save();
  const QColor colour = FigColorToQColor(m_text);
  const QBrush ink(colour);
  // Inverting operations stay exact without antialiasing.
  m_painter.setRenderHint(QPainter::Antialiasing, m_rop == RasterOp::Copy);
  m_painter.setRenderHint(QPainter::TextAntialiasing, m_rop == RasterOp::Copy);
  // Small plain faces go through QPainter's glyph runs (cached glyph images
  // when the cells are not turned off the axes); large glyphs, which QPainter
  // would outline anew each time, and synthetic bold and italic fill the
  // cached outlines.
  const bool outlines =
      run.font.bold || run.font.italic || std::max(line, 2 * half) > kCachedGlyphs;
  m_painter.setPen(outlines ? QPen(Qt::NoPen) : QPen(colour));
  const DevRect clip = ClipBox();
  QVector<quint32> glyphs;
  QVector<QPointF> positions;
  // The first and last cells drawn (cells wholly outside the image are
  // passed over, so far-off coordinates never reach QPainter).
  const DevGlyphCell* shownFirst = nullptr;
  const DevGlyphCell* shownLast = nullptr;
  std::size_t i = 0;
  while (i < run.cells.size()) {
    // A stretch of cells of one orientation, placed from its first shown
    // cell.
    const bool up = run.vertical && run.cells[i].Wide();
    std::size_t end = i + 1;
    while (end < run.cells.size() && (run.vertical && run.cells[end].Wide()) == up) ++end;
    const QTransform& g = up ? upright : lying;
    bool invertible = false;
    const QTransform back =
        QTransform(g.m11(), g.m12(), g.m21(), g.m22(), 0, 0).inverted(&invertible);
    const DevGlyphCell* origin = nullptr;
    glyphs.clear();
    positions.clear();
    for (std::size_t k = i; k < end && invertible; ++k) {
      const DevGlyphCell& c = run.cells[k];
      if (!CellMeetsClip(run, c, clip)) continue;
      if (!shownFirst) shownFirst = &c;
      shownLast = &c;
      const std::uint32_t glyph = GlyphOfCode(family, c.code, up);
      if (glyph == 0) continue;
      if (outlines) {
        const QPainterPath& outline = face.Outline(glyph);
        if (outline.isEmpty()) continue;
        m_painter.setTransform(g * QTransform::fromTranslate(c.x, c.y));
        m_painter.fillPath(outline, ink);
        continue;
      }
      if (!origin) origin = &c;
      glyphs.push_back(glyph);
      positions.push_back(back.map(QPointF(c.x - origin->x, c.y - origin->y)));
    }
    if (!glyphs.isEmpty()) {
      QGlyphRun glyphRun;
      glyphRun.setRawFont(face.raw);
      glyphRun.setGlyphIndexes(glyphs);
      glyphRun.setPositions(positions);
      m_painter.setTransform(g * QTransform::fromTranslate(origin->x, origin->y));
      m_painter.drawGlyphRun(QPointF(0, 0), glyphRun);
    }
    i = end;
  }
  if ((run.font.underline || run.font.strikeOut) && shownFirst) {
    // Lines along the cells shown: the underline just under the base line
    // of lying glyphs, the strike-out through the middle of the line.
    const DevGlyphCell& first = *shownFirst;
    const DevGlyphCell& last = *shownLast;
    const double length = (last.x - first.x) * ax + (last.y - first.y) * ay + last.advance;
    const double thick = std::max(1.0, line / 20);
    QTransform frame(ax, ay, -nx, -ny, first.x, first.y);  // x along, y down across
    m_painter.setTransform(frame);
    if (run.font.underline)
      m_painter.fillRect(QRectF(0, -sAcross * face.descent / 2 - thick / 2, length, thick), ink);
    if (run.font.strikeOut)
      m_painter.fillRect(QRectF(0, -line * 0.45 - thick / 2, length, thick), ink);
  }
  m_painter.restore();
}

}  // namespace tv
