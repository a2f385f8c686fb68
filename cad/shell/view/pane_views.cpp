/*
 * Draws the plain key plan: a background and the paper's outline, centred and scaled to the pane.
 * The fit is worked out anew on each paint from the widget's current size, so nothing has to be
 * updated on a resize.
 */
#include "cad/shell/view/pane_views.h"

#include <QPainter>

#include "common/geometry/paper.h"

namespace tv {

QColor ColorFromRef(unsigned bgr) {
  return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

namespace {

// The paper of the index fitted into the area with a margin.
QRectF FitPaper(int paper, const QRectF& area, double margin) {
  tagBLINE r{};
  PaperGetSize(paper, &r);
  double w = r.p2.x - r.p1.x, h = r.p2.y - r.p1.y;
  // A width or height of zero would break the divisions below.
  if (w <= 0 || h <= 0) {
    w = 420;
    h = 297;
  }
  const QRectF inner = area.adjusted(margin, margin, -margin, -margin);
  if (inner.width() <= 0 || inner.height() <= 0) return {};
  // The smaller ratio makes both sides fit: 420 x 297 in an area of 200 x 200 gives 200 / 420 and
  // a frame about 200 x 141.
  const double s = std::min(inner.width() / w, inner.height() / h);
  const QSizeF size(w * s, h * s);
  return QRectF(inner.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

}  // namespace

KeyPlanPane::KeyPlanPane(int paperIndex, unsigned backColor, unsigned frameColor, QWidget* parent)
    : QWidget(parent), paper_(paperIndex), back_(backColor), frame_(frameColor) {
  setObjectName(QStringLiteral("KeyPlan"));
  setMinimumSize(0, 0);
}

void KeyPlanPane::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.fillRect(rect(), ColorFromRef(back_));
  g.setPen(ColorFromRef(frame_));
  const QRectF r = FitPaper(paper_, QRectF(rect()), 6);
  if (!r.isEmpty()) g.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace tv
