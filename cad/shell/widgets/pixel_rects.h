#pragma once
// Pixel-exact rectangle helpers of the owner-drawn controls: edges in the
// classic right/bottom-exclusive sense and one-pixel frames filled, never
// stroked, so they land on the same pixels on every style and scale.
#include <QColor>
#include <QPainter>
#include <QRect>

namespace tv::pixel {

// The rectangle from (l, t) up to but not including (r, b).
inline QRect Edges(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }
inline int Right(const QRect& r) { return r.x() + r.width(); }
inline int Bottom(const QRect& r) { return r.y() + r.height(); }

// A one-pixel frame on the rectangle's outermost pixels.
inline void FrameRect(QPainter& g, const QRect& r, const QColor& c) {
  if (r.width() <= 0 || r.height() <= 0) return;
  g.fillRect(QRect(r.x(), r.y(), r.width(), 1), c);
  g.fillRect(QRect(r.x(), Bottom(r) - 1, r.width(), 1), c);
  g.fillRect(QRect(r.x(), r.y(), 1, r.height()), c);
  g.fillRect(QRect(Right(r) - 1, r.y(), 1, r.height()), c);
}

}  // namespace tv::pixel
