/*
 * Carries out the engine's drawing calls on a QPainter that belongs to the caller. The constructor
 * saves the painter's state and the destructor restores it, so the painter must outlive this
 * object and saves made in between must be balanced. A pen goes through m_pen into the painter at
 * once, while the text and background colours are only remembered until Text needs them. Drawing
 * calls do nothing when the painter is null or inactive.
 */
#include "cad/output/qt/painter_device.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QPolygon>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

#include "cad/output/qt/image_device.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// Coordinates beyond this are left alone (QPainter's fixed-point limits).
constexpr int kLimit = 1 << 23;

// The limit itself is out: 8388607 passes, 8388608 does not.
bool InRange(const DevRect& r) {
  return std::abs(r.left) < kLimit && std::abs(r.right) < kLimit && std::abs(r.top) < kLimit &&
         std::abs(r.bottom) < kLimit;
}

QPolygon PolygonOf(const DevPoint* points, int count) {
  QPolygon poly(count);
  for (int i = 0; i < count; ++i) poly[i] = QPoint(points[i].x, points[i].y);
  return poly;
}

}  // namespace

PainterDevice::PainterDevice(QPainter* painter, bool printer, double pxPerMmX, double pxPerMmY)
    : m_painter(painter) {
  QPaintDevice* device = painter ? painter->device() : nullptr;
  m_caps.printer = printer;
  if (device) {
    m_caps.width = device->width();
    m_caps.height = device->height();
    // A resolution not given comes from the logical dpi: 600 dpi / 25.4 is about 23.6 pixels per
    // mm. Without a device it ends up as 1.0 below.
    if (pxPerMmX <= 0) pxPerMmX = device->logicalDpiX() / 25.4;
    if (pxPerMmY <= 0) pxPerMmY = device->logicalDpiY() / 25.4;
  }
  m_caps.pxPerMmX = pxPerMmX > 0 ? pxPerMmX : 1.0;
  m_caps.pxPerMmY = pxPerMmY > 0 ? pxPerMmY : 1.0;
  if (m_painter && m_painter->isActive()) {
    // Pairs with the restore in the destructor, which is skipped if the painter has been ended by
    // then.
    m_painter->save();
    m_painter->setRenderHint(QPainter::Antialiasing, printer);
    m_painter->setRenderHint(QPainter::TextAntialiasing, true);
    m_painter->setBrush(Qt::NoBrush);
    ApplyPen();
  }
}

PainterDevice::~PainterDevice() {
  if (m_painter && m_painter->isActive()) m_painter->restore();
}

void PainterDevice::ApplyPen() {
  if (!m_painter || !m_painter->isActive()) return;
  if (m_pen.style == PenStyle::Null) {
    m_painter->setPen(Qt::NoPen);
    return;
  }
  QPen pen(FigColorToQColor(m_pen.color));
  pen.setStyle(QtPenStyleOf(m_pen.style));
  // One-pixel pens are hairlines: one dot of the device however fine.
  if (m_pen.width <= 1) {
    // A cosmetic pen ignores the painter's transform, so the line stays one dot wide on a scaled
    // painter too.
    pen.setCosmetic(true);
    pen.setWidth(0);
  } else {
    pen.setWidth(m_pen.width);
  }
  // flatEnds counts for geometric pens only; the others get round ends and joins.
  if (m_pen.geometric) {
    pen.setJoinStyle(Qt::BevelJoin);
    pen.setCapStyle(m_pen.flatEnds ? Qt::FlatCap : Qt::RoundCap);
  } else {
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
  }
  m_painter->setPen(pen);
}

void PainterDevice::SetPen(const DevPen& pen) {
  m_pen = pen;
  ApplyPen();
}

void PainterDevice::SetBrush(const DevBrush& brush) {
  if (!m_painter || !m_painter->isActive()) return;
  if (brush.null) m_painter->setBrush(Qt::NoBrush);
  else m_painter->setBrush(FigColorToQColor(brush.color));
}

void PainterDevice::SetRasterOp(RasterOp op) {
  if (!m_painter || !m_painter->isActive()) return;
  const bool raster = m_painter->paintEngine() &&
                      m_painter->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
  if (!raster) return;
  switch (op) {
    case RasterOp::Xor:
      m_painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      break;
    case RasterOp::NotXor:
      m_painter->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
      break;
    // This is also the way back: an operation other than the two inverting ones returns to plain
    // drawing.
    default:
      m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
      break;
  }
}

// Of the drawing methods only Text uses these, to fill the box behind its letters. Gaps in dashed
// lines stay open in either mode.
void PainterDevice::SetBackground(bool transparent, FigColor color) {
  m_bkTransparent = transparent;
  m_bk = color;
}

void PainterDevice::Line(DevPoint a, DevPoint b) {
  if (!m_painter || !m_painter->isActive() || m_pen.style == PenStyle::Null) return;
  // The two ends pass as rectangle corners just to share the range test. A line with either end
  // out of range is dropped whole, not clipped.
  if (!InRange({a.x, a.y, b.x, b.y})) return;
  if (a == b) {
    // A dot for a zero-length line of a wide pen (its round cap).
    if (m_pen.width > 1) m_painter->drawPoint(QPoint(a.x, a.y));
    return;
  }
  m_painter->drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
}

void PainterDevice::Polyline(const DevPoint* points, int count) {
  if (!m_painter || !m_painter->isActive() || !points || count < 2) return;
  m_painter->drawPolyline(PolygonOf(points, count));
}

void PainterDevice::Polygon(const DevPoint* points, int count) {
  if (!m_painter || !m_painter->isActive() || !points || count < 2) return;
  // drawPolygon closes the figure and by default fills by the odd-even rule, so parts covered
  // twice stay hollow.
  m_painter->drawPolygon(PolygonOf(points, count));
}

bool PainterDevice::Ellipse(const DevRect& box) {
  if (!m_painter || !m_painter->isActive()) return true;
  // False tells the caller that nothing was painted because the box is out of range; an inactive
  // painter returns true.
  if (!InRange(box)) return false;
  m_painter->drawEllipse(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top));
  return true;
}

bool PainterDevice::Arc(const DevRect& box, DevPoint start, DevPoint end) {
  if (!m_painter || !m_painter->isActive()) return true;
  if (!InRange(box)) return false;
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  // Only the directions of start and end from the centre count. Device y runs down and Qt's angles
  // run counterclockwise, hence the minus. In a box from 0,0 to 100,100, start (100,50) gives 0
  // degrees and end (50,0) gives 90.
  const double a0 = std::atan2(-(start.y - cy), start.x - cx);
  const double a1 = std::atan2(-(end.y - cy), end.x - cx);
  double span = std::fmod((a1 - a0) * 180.0 / M_PI, 360.0);
  // The arc runs counterclockwise from start to end, so a negative span gains a turn: -90 becomes
  // 270. Equal directions give 0 and so the whole ellipse.
  if (span <= 0) span += 360.0;
  // drawArc counts in sixteenths of a degree: 90 degrees are 1440.
  m_painter->drawArc(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top),
                     static_cast<int>(std::lround(a0 * 180.0 / M_PI * 16)),
                     static_cast<int>(std::lround(span * 16)));
  return true;
}

void PainterDevice::Rectangle(const DevRect& box) {
  if (!m_painter || !m_painter->isActive() || !InRange(box)) return;
  // A one-dot outline covers one pixel more than the QRect's size. A box from 0 to 10 gives size 9
  // and pixels 0 to 9, which keeps the right and bottom edges outside.
  m_painter->drawRect(QRect(box.left, box.top, box.right - box.left - 1, box.bottom - box.top - 1));
}

void PainterDevice::SetPixel(DevPoint p, FigColor color) {
  if (!m_painter || !m_painter->isActive()) return;
  // A fill ignores the current pen and brush, so neither needs changing here.
  m_painter->fillRect(QRect(p.x, p.y, 1, 1), FigColorToQColor(color));
}

// Sets the string at its natural size in a local frame at the origin, turned counterclockwise by
// angle, and scales that frame to the wanted advance and height. Level text has the bottom left of
// its cell on the origin; vertical text is placed character by character.
void PainterDevice::Text(const DevText& text) {
  if (!m_painter || !m_painter->isActive() || text.text.empty()) return;
  if (std::abs(text.origin.x) >= kLimit || std::abs(text.origin.y) >= kLimit) return;
  QFont font;
  if (!text.font.face.empty())
    font.setFamily(QString::fromUtf8(cw::Cp932ToUtf8(text.font.face).c_str()));
  font.setPixelSize(std::clamp(text.font.height > 0 ? text.font.height : 12, 1, 1 << 16));
  font.setWeight(text.font.weight >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(text.font.italic);
  font.setUnderline(text.font.underline);
  font.setStrikeOut(text.font.strikeOut);
  const QFontMetricsF fm(font, m_painter->device());
  const QString str = QString::fromUtf8(cw::Cp932ToUtf8(text.text).c_str());
  const double cell = fm.ascent() + fm.descent();
  if (cell <= 0) return;
  m_painter->save();
  m_painter->setFont(font);
  m_painter->setPen(FigColorToQColor(m_text));
  QTransform box;
  box.translate(text.origin.x, text.origin.y);
  box.rotate(-text.angle);
  if (!text.vertical) {
    const double natural = fm.horizontalAdvance(str);
    // Natural width 80 with advance 100 gives kx 1.25; height 24 over a cell of 16 gives ky 1.5.
    // An advance or height of 0 leaves that direction unscaled.
    const double kx = text.advance > 0 && natural > 0 ? text.advance / natural : 1.0;
    const double ky = text.height > 0 ? text.height / cell : 1.0;
    if (kx > 0 && ky > 0 && kx < 1e4 && ky < 1e4) {
      box.scale(kx, ky);
      // The true combines this with the transform already on the painter, so the caller's page
      // offset and scale still apply.
      m_painter->setTransform(box, true);
      if (!m_bkTransparent) m_painter->fillRect(QRectF(0, -cell, natural, cell), FigColorToQColor(m_bk));
      // drawText wants the baseline, which lies one descent above the cell's bottom at y = 0.
      m_painter->drawText(QPointF(0, -fm.descent()), str);
    }
  } else {
    // A column running down from the origin, `height` wide to its right.
    const int n = static_cast<int>(str.size());
    const double size = font.pixelSize();
    // The characters share the advance equally: 120 for 4 characters is 30 each.
    const double step = text.advance > 0 && n > 0 ? text.advance / n : size;
    const double width = text.height > 0 ? text.height : size;
    m_painter->setTransform(box, true);
    if (!m_bkTransparent)
      m_painter->fillRect(QRectF(0, 0, width, step * n), FigColorToQColor(m_bk));
    const QTransform base = m_painter->transform();
    // Characters are squeezed into a short step but not stretched over a long one: size 20, step
    // 10 and cell 25 give 0.4.
    const double ky = std::min(size, step) / cell;
    for (int k = 0; k < n; ++k) {
      // Each character starts again from base; otherwise the moves and scales would pile up.
      QTransform t = base;
      t.translate(width / 2, step * (k + 0.5));
      t.scale(width / std::max(1.0, size), ky);
      m_painter->setTransform(t);
      const QString ch = str.mid(k, 1);
      m_painter->drawText(QPointF(-fm.horizontalAdvance(ch) / 2, (fm.ascent() - fm.descent()) / 2),
                          ch);
    }
  }
  m_painter->restore();
}

void PainterDevice::Image(const DevRect& dst, const std::uint32_t* pixels, int w, int h,
                          int stride) {
  if (!m_painter || !m_painter->isActive() || !pixels || w <= 0 || h <= 0 || stride < w ||
      !InRange(dst))
    return;
  // QImage wraps the caller's pixels without copying them. The stride counts pixels, so it is
  // multiplied by 4 to give bytes.
  QImage img(reinterpret_cast<const uchar*>(pixels), w, h, stride * 4, QImage::Format_RGB32);
  const QRect target(dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top);
  if (m_whiteTransparent) {
    // The conversion makes a copy, so the caller's pixels stay as they are. Only exact white is
    // cleared; 0xFEFFFF remains opaque.
    QImage masked = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < masked.height(); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(masked.scanLine(y));
      for (int x = 0; x < masked.width(); ++x)
        if ((row[x] & 0xFFFFFFu) == 0xFFFFFFu) row[x] = 0;
    }
    m_painter->drawImage(target, masked);
    return;
  }
  m_painter->drawImage(target, img);
}

}  // namespace tv
