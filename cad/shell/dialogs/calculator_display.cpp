/*
 * Paints a calculator readout and wraps it in a widget. The painting function works on any painter
 * and rectangle and keeps no state; the widget stores the last values given to Show and passes
 * them on at each paint event.
 */
#include "cad/shell/dialogs/calculator_display.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

namespace tv {

namespace {

QFont DisplayFont(int weight, int pixelHeight) {
  QFont f(QStringLiteral("Arial"));
  f.setWeight(static_cast<QFont::Weight>(weight));
  // Qt refuses pixel sizes below 1, which a very low face would otherwise give.
  f.setPixelSize(pixelHeight < 1 ? 1 : pixelHeight);
  return f;
}

}  // namespace

void CalcPaintDisplay(QPainter& g, const QString& text, bool pair, const QString& prefix,
                      bool memory, const QRect& outer) {
  // Edges as exclusive coordinates: right and bottom are one past the face.
  const int left = outer.left() + 2;
  const int top = outer.top() + 2;
  const int right = outer.left() + outer.width() - 2;
  const int bottom = outer.top() + outer.height() - 2;
  const int height = bottom - top;
  if (right <= left || height <= 0) return;
  g.save();
  g.setClipRect(QRect(left, top, right - left, height));
  g.fillRect(QRect(left, top, right - left, height), Qt::black);
  const QColor green(0, 255, 0);

  const QFont big = DisplayFont(700, height - 4);
  g.setFont(big);
  g.setPen(green);
  const int textRight = right - 20;
  // The rectangle starts far to the left, so a text wider than the face loses its leading digits
  // at the clip edge and keeps the last ones.
  g.drawText(QRect(left - 4096, top, textRight - (left - 4096), height),
             Qt::AlignRight | Qt::AlignBottom, text);

  // Ticks under every third digit of the integer part.
  const QFontMetrics fm(big);
  const int point = text.indexOf(QLatin1Char('.'));
  const QString integer = point > 0 ? text.left(point) : text;
  const QString fraction = point > 0 ? text.mid(point) : QString();
  // Right edge of the integer part, found by stepping back over the point and the decimals.
  const int x0 = textRight - fm.horizontalAdvance(fraction);
  int e = static_cast<int>(integer.size());
  // The sign is no digit: "-123456" counts as 6.
  if (text.startsWith(QLatin1Char('-'))) --e;
  if (e > 3) {
    const int w = fm.horizontalAdvance(QStringLiteral("000"));
    g.setPen(QPen(green, 1));
    // No tick stands before the first digit: 6 digits give (6 - 1) / 3 = 1 tick, 7 digits give 2.
    for (int k = 1; k <= (e - 1) / 3; ++k) {
      const int x = x0 - 1 - k * w;
      g.drawLine(x, bottom - 5, x, bottom - 1);
    }
  }

  if (memory || pair) {
    // Two thirds of the digit size: a face 36 high has digits of 32 pixels and marks of 21.
    g.setFont(DisplayFont(600, 2 * (height - 4) / 3));
    g.setPen(green);
    if (memory)
      g.drawText(QRect(left, top, right - 2 - left, height), Qt::AlignRight | Qt::AlignTop,
                 QStringLiteral("M"));
    if (pair)
      g.drawText(QRect(left + 2, top, right - left - 2, height), Qt::AlignLeft | Qt::AlignTop,
                 prefix);
  }
  g.restore();
}

CCalcDisplay::CCalcDisplay(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("1027"));
  setMinimumHeight(40);
  // The painting leaves a two-pixel border untouched, so Qt must still fill the background first.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CCalcDisplay::Show(const QString& text, bool pair, const QString& prefix, bool memory) {
  text_ = text;
  pair_ = pair;
  prefix_ = prefix;
  memory_ = memory;
  // Only schedules the repaint, so several calls in a row can end in one painting of the last
  // values.
  update();
}

void CCalcDisplay::paintEvent(QPaintEvent*) {
  QPainter g(this);
  CalcPaintDisplay(g, text_, pair_, prefix_, memory_, rect());
}

}  // namespace tv
