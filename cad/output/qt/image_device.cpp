#include "cad/output/qt/image_device.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <QPolygon>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/cp932.h"

namespace tv {

QColor FigColorToQColor(FigColor c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

FigColor QColorToFigColor(const QColor& c) {
  return static_cast<FigColor>(c.red()) | (static_cast<FigColor>(c.green()) << 8) |
         (static_cast<FigColor>(c.blue()) << 16);
}

namespace {

// A FigColor as an RGB32 pixel.
std::uint32_t PixelOf(FigColor c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

QPainter::CompositionMode ModeOf(RasterOp op) {
  switch (op) {
    case RasterOp::Xor:
      return QPainter::RasterOp_SourceXorDestination;
    case RasterOp::NotXor:
      return QPainter::RasterOp_NotSourceXorDestination;
    default:
      return QPainter::CompositionMode_SourceOver;
  }
}

// Rounded n / d for d > 0 (halves away from minus infinity).
std::int64_t RoundDiv(std::int64_t n, std::int64_t d) {
  const std::int64_t num = 2 * n + d;
  const std::int64_t den = 2 * d;
  std::int64_t q = num / den;
  if ((num % den != 0) && ((num < 0) != (den < 0))) --q;
  return q;
}

// Device coordinates handed to QPainter stay in a range its fixed-point
// rasteriser handles.
constexpr int kQtLimit = 1 << 23;

bool InQtRange(const DevRect& r) {
  return std::abs(r.left) < kQtLimit && std::abs(r.right) < kQtLimit &&
         std::abs(r.top) < kQtLimit && std::abs(r.bottom) < kQtLimit;
}

}  // namespace

ImageDevice::ImageDevice(QImage* image, double pxPerMmX, double pxPerMmY, bool printer)
    : m_image(image) {
  m_caps.pxPerMmX = pxPerMmX;
  m_caps.pxPerMmY = pxPerMmY;
  m_caps.printer = printer;
  m_caps.width = image->width();
  m_caps.height = image->height();
  m_painter.begin(image);
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  m_painter.setRenderHint(QPainter::TextAntialiasing, true);
  m_painter.setBrush(Qt::NoBrush);
  ApplyPen();
}

ImageDevice::~ImageDevice() { End(); }

void ImageDevice::End() {
  if (m_painter.isActive()) m_painter.end();
}

DevCaps ImageDevice::Caps() const { return m_caps; }

DevRect ImageDevice::ClipBox() const { return {0, 0, m_caps.width, m_caps.height}; }

void ImageDevice::ApplyPen() {
  if (!m_painter.isActive()) return;
  if (m_pen.style == PenStyle::Null) {
    m_painter.setPen(Qt::NoPen);
    return;
  }
  Qt::PenStyle style = Qt::SolidLine;
  switch (m_pen.style) {
    case PenStyle::Dash:
      style = Qt::DashLine;
      break;
    case PenStyle::Dot:
      style = Qt::DotLine;
      break;
    case PenStyle::DashDot:
      style = Qt::DashDotLine;
      break;
    case PenStyle::DashDotDot:
      style = Qt::DashDotDotLine;
      break;
    default:
      break;
  }
  QPen pen(FigColorToQColor(m_pen.color));
  pen.setStyle(style);
  pen.setWidth(m_pen.width <= 1 ? 0 : m_pen.width);
  if (m_pen.geometric) {
    pen.setJoinStyle(Qt::BevelJoin);
    pen.setCapStyle(m_pen.flatEnds ? Qt::FlatCap : Qt::RoundCap);
  } else {
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
  }
  m_painter.setPen(pen);
}

void ImageDevice::SetPen(const DevPen& pen) {
  m_pen = pen;
  ApplyPen();
}

void ImageDevice::SetBrush(const DevBrush& brush) {
  if (!m_painter.isActive()) return;
  if (brush.null) m_painter.setBrush(Qt::NoBrush);
  else m_painter.setBrush(FigColorToQColor(brush.color));
}

void ImageDevice::SetRasterOp(RasterOp op) {
  m_rop = op;
  if (m_painter.isActive()) m_painter.setCompositionMode(ModeOf(op));
}

void ImageDevice::SetTextColor(FigColor color) { m_text = color; }

void ImageDevice::SetBackground(bool transparent, FigColor color) {
  m_bkTransparent = transparent;
  m_bk = color;
}

void ImageDevice::Line(DevPoint a, DevPoint b) {
  if (!m_painter.isActive()) return;
  if (a == b) return;
  if (m_pen.style == PenStyle::Null) return;
  if (m_pen.width > 1 || m_pen.style != PenStyle::Solid) {
    m_painter.drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
    return;
  }
  // One-pixel solid lines are set here, pixel by pixel, from a to b with b
  // left out, in the raster operation in force.  The pixel of each step is
  // computed from the whole line, so clipping to the image keeps them.
  const int W = m_image->width(), H = m_image->height();
  if (W <= 0 || H <= 0) return;
  const std::uint32_t src = PixelOf(m_pen.color) & 0x00FFFFFFu;
  auto* bits = m_image->bits();
  const qsizetype bpl = m_image->bytesPerLine();
  auto plot = [&](std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    auto* px = reinterpret_cast<std::uint32_t*>(bits + y * bpl) + x;
    switch (m_rop) {
      case RasterOp::Copy:
        *px = src | 0xFF000000u;
        break;
      case RasterOp::Xor:
        *px = (*px ^ src) | 0xFF000000u;
        break;
      case RasterOp::NotXor:
        *px = ~(*px ^ src) | 0xFF000000u;
        break;
    }
  };
  const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
  if (std::llabs(dx) >= std::llabs(dy)) {
    const std::int64_t step = dx > 0 ? 1 : -1;
    // x runs from a.x towards b.x, b.x excluded; limit to the image columns.
    std::int64_t lo = dx > 0 ? a.x : std::int64_t{b.x} + 1;
    std::int64_t hi = dx > 0 ? std::int64_t{b.x} - 1 : a.x;
    lo = std::max<std::int64_t>(lo, 0);
    hi = std::min<std::int64_t>(hi, W - 1);
    if (lo > hi) return;
    const std::int64_t adx = std::llabs(dx);
    std::int64_t x = step > 0 ? lo : hi;
    const std::int64_t stop = step > 0 ? hi : lo;
    for (;; x += step) {
      const std::int64_t t = (x - a.x) * step;
      plot(x, a.y + RoundDiv(t * dy, adx));
      if (x == stop) break;
    }
  } else {
    const std::int64_t step = dy > 0 ? 1 : -1;
    std::int64_t lo = dy > 0 ? a.y : std::int64_t{b.y} + 1;
    std::int64_t hi = dy > 0 ? std::int64_t{b.y} - 1 : a.y;
    lo = std::max<std::int64_t>(lo, 0);
    hi = std::min<std::int64_t>(hi, H - 1);
    if (lo > hi) return;
    const std::int64_t ady = std::llabs(dy);
    std::int64_t y = step > 0 ? lo : hi;
    const std::int64_t stop = step > 0 ? hi : lo;
    for (;; y += step) {
      const std::int64_t t = (y - a.y) * step;
      plot(a.x + RoundDiv(t * dx, ady), y);
      if (y == stop) break;
    }
  }
}

void ImageDevice::Polyline(const DevPoint* points, int count) {
  for (int i = 0; i + 1 < count; ++i) Line(points[i], points[i + 1]);
}

void ImageDevice::Polygon(const DevPoint* points, int count) {
  if (!m_painter.isActive() || count < 2) return;
  QPolygon poly;
  poly.reserve(count);
  for (int i = 0; i < count; ++i) {
    if (std::abs(points[i].x) >= kQtLimit || std::abs(points[i].y) >= kQtLimit) return;
    poly << QPoint(points[i].x, points[i].y);
  }
  m_painter.drawPolygon(poly);
}

bool ImageDevice::Ellipse(const DevRect& box) {
  if (!m_painter.isActive()) return true;
  if (!InQtRange(box)) return false;
  m_painter.drawEllipse(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top));
  return true;
}

bool ImageDevice::Arc(const DevRect& box, DevPoint start, DevPoint end) {
  if (!m_painter.isActive()) return true;
  if (!InQtRange(box)) return false;
  const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
  const double a0 = std::atan2(-(start.y - cy), start.x - cx) * 180.0 / M_PI;
  const double a1 = std::atan2(-(end.y - cy), end.x - cx) * 180.0 / M_PI;
  double span = std::fmod(a1 - a0, 360.0);
  if (span <= 0) span += 360.0;
  m_painter.drawArc(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top),
                    static_cast<int>(std::lround(a0 * 16)),
                    static_cast<int>(std::lround(span * 16)));
  return true;
}

void ImageDevice::Rectangle(const DevRect& box) {
  if (!m_painter.isActive() || !InQtRange(box)) return;
  m_painter.drawRect(QRect(box.left, box.top, box.right - box.left - 1, box.bottom - box.top - 1));
}

void ImageDevice::SetPixel(DevPoint p, FigColor color) {
  if (!m_painter.isActive()) return;
  if (p.x < 0 || p.y < 0 || p.x >= m_image->width() || p.y >= m_image->height()) return;
  auto* px =
      reinterpret_cast<std::uint32_t*>(m_image->bits() + p.y * m_image->bytesPerLine()) + p.x;
  const std::uint32_t src = PixelOf(color) & 0x00FFFFFFu;
  switch (m_rop) {
    case RasterOp::Copy:
      *px = src | 0xFF000000u;
      break;
    case RasterOp::Xor:
      *px = (*px ^ src) | 0xFF000000u;
      break;
    case RasterOp::NotXor:
      *px = ~(*px ^ src) | 0xFF000000u;
      break;
  }
}

namespace {

// The characters of a vertical line, one string each (surrogate pairs kept
// together); the long-vowel mark and the full-width minus stand upright as
// a vertical bar.
std::vector<QString> VerticalCharacters(const QString& str) {
  std::vector<QString> out;
  for (qsizetype i = 0; i < str.size(); ++i) {
    QChar ch = str[i];
    if (ch == QChar(0x30FC) || ch == QChar(0xFF0D)) ch = QChar(0xFF5C);
    if (ch.isHighSurrogate() && i + 1 < str.size()) {
      out.push_back(str.mid(i, 2));
      ++i;
    } else {
      out.emplace_back(ch);
    }
  }
  return out;
}

}  // namespace

void ImageDevice::Text(const DevText& text) {
  if (!m_painter.isActive() || text.text.empty()) return;
  if (std::abs(text.origin.x) >= kQtLimit || std::abs(text.origin.y) >= kQtLimit) return;
  const QString str = QString::fromUtf8(cw::Cp932ToUtf8(text.text).c_str());
  QFont font;
  if (!text.font.face.empty())
    font.setFamily(QString::fromUtf8(cw::Cp932ToUtf8(text.font.face).c_str()));
  font.setPixelSize(std::max(1, std::min(text.font.height > 0 ? text.font.height : 12, 4096)));
  font.setWeight(text.font.weight >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(text.font.italic);
  font.setUnderline(text.font.underline);
  font.setStrikeOut(text.font.strikeOut);
  const QFontMetricsF fm(font);
  const double cell = fm.ascent() + fm.descent();
  if (text.vertical) {
    VerticalText(text, str, font, fm);
    return;
  }
  const double natural = fm.horizontalAdvance(str);
  if (natural <= 0 || cell <= 0) return;
  const double kx = text.advance > 0 ? text.advance / natural : 1.0;
  const double ky = text.height > 0 ? text.height / cell : 1.0;
  if (!(kx > 0) || !(ky > 0) || kx > 1e4 || ky > 1e4) return;
  m_painter.save();
  m_painter.setFont(font);
  m_painter.setPen(FigColorToQColor(m_text));
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  QTransform t;
  t.translate(text.origin.x, text.origin.y);
  t.rotate(-text.angle);
  t.scale(kx, ky);
  m_painter.setTransform(t);
  if (!m_bkTransparent) {
    m_painter.fillRect(QRectF(0, -cell, natural, cell), FigColorToQColor(m_bk));
  }
  m_painter.drawText(QPointF(0, -fm.descent()), str);
  m_painter.restore();
}

void ImageDevice::VerticalText(const DevText& text, const QString& str, const QFont& font,
                               const QFontMetricsF& fm) {
  // Upright, the column runs down from the origin, `height` pixels wide to
  // its right; each character gets an equal share of the advance and is
  // centred in it, a full-width character filling the column's width.
  const std::vector<QString> chars = VerticalCharacters(str);
  const double cell = fm.ascent() + fm.descent();
  const double em = fm.horizontalAdvance(QChar(0x3042)) > 0 ? fm.horizontalAdvance(QChar(0x3042))
                                                            : font.pixelSize();
  if (chars.empty() || cell <= 0 || em <= 0) return;
  const double size = font.pixelSize();
  const double step = text.advance > 0 ? text.advance / static_cast<double>(chars.size()) : size;
  const double width = text.height > 0 ? text.height : size;
  const double kx = width / em, ky = std::min(size, step) / cell;
  if (!(kx > 0) || !(ky > 0) || kx > 1e4 || ky > 1e4) return;
  m_painter.save();
  m_painter.setFont(font);
  m_painter.setPen(FigColorToQColor(m_text));
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  QTransform box;
  box.translate(text.origin.x, text.origin.y);
  box.rotate(-text.angle);
  if (!m_bkTransparent) {
    m_painter.setTransform(box);
    m_painter.fillRect(QRectF(0, 0, width, step * static_cast<double>(chars.size())),
                       FigColorToQColor(m_bk));
  }
  for (std::size_t k = 0; k < chars.size(); ++k) {
    QTransform t = box;
    t.translate(width / 2, step * (static_cast<double>(k) + 0.5));
    t.scale(kx, ky);
    m_painter.setTransform(t);
    const double advance = fm.horizontalAdvance(chars[k]);
    m_painter.drawText(QPointF(-advance / 2, (fm.ascent() - fm.descent()) / 2), chars[k]);
  }
  m_painter.restore();
}

void ImageDevice::Image(const DevRect& dst, const std::uint32_t* pixels, int w, int h, int stride) {
  if (!m_painter.isActive() || !pixels || w <= 0 || h <= 0 || stride < w || !InQtRange(dst)) return;
  const QImage img(reinterpret_cast<const uchar*>(pixels), w, h, stride * 4, QImage::Format_RGB32);
  m_painter.drawImage(QRect(dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top), img);
}

void ImageDevice::Fill(FigColor color) {
  if (!m_painter.isActive()) return;
  m_painter.save();
  m_painter.setCompositionMode(QPainter::CompositionMode_Source);
  m_painter.fillRect(m_image->rect(), FigColorToQColor(color));
  m_painter.restore();
}

}  // namespace tv
