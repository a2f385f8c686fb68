/*
 * Paints small pixmaps in code and hands them out as pane images and command icons. PaneImages
 * fills a list with the drawing helpers on its first request and returns the same cached vector
 * from then on. CommandIcon keeps no cache: it prefers a compiled-in SVG and otherwise paints one
 * character on a rounded tile. Both use the same two background colours for layers and layer
 * groups, so a change of colour has to be made in both places. QPixmap needs a running
 * QGuiApplication, so neither may be called during static initialisation.
 */
#include "cad/shell/frame/shell_images.h"

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <map>

#include "cad/res/res.h"
#include "cad/shell/frame/ui_globals.h"
#include "cad/res/ids/command_ids.h"

namespace tv {
namespace {

// A new QPixmap has undefined pixels; the fill makes everything the caller does not paint
// transparent.
QPixmap Blank(int size) {
  QPixmap p(size, size);
  p.fill(Qt::transparent);
  return p;
}

QPixmap NoteImage(int kind) {
  QPixmap p = Blank(14);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  QFont f;
  f.setPixelSize(10);
  f.setBold(true);
  g.setFont(f);
  if (kind == 1) {  // warning: yellow triangle
    QPainterPath path;
    path.moveTo(7, 1);
    path.lineTo(13, 13);
    path.lineTo(1, 13);
    path.closeSubpath();
    g.fillPath(path, QColor(0xF0, 0xC0, 0x20));
    g.setPen(QColor(0x80, 0x60, 0x00));
    g.drawPath(path);
    g.setPen(Qt::black);
    // The text box starts 3 pixels down, which puts the mark in the wide lower part of the
    // triangle.
    g.drawText(QRect(0, 3, 14, 11), Qt::AlignCenter, QStringLiteral("!"));
  } else {  // note (blue) or hint (green)
    g.setBrush(kind == 0 ? QColor(0x30, 0x70, 0xD0) : QColor(0x30, 0xA0, 0x40));
    g.setPen(Qt::NoPen);
    g.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, 14, 14), Qt::AlignCenter,
               kind == 0 ? QStringLiteral("i") : QStringLiteral("?"));
  }
  return p;
}

// The number is written in hexadecimal so that 0 to 15 stay one character wide: 10 gives "A", 15
// gives "F".
QPixmap NumberImage(int n, QColor back) {
  QPixmap p = Blank(13);
  QPainter g(&p);
  g.fillRect(QRect(0, 0, 13, 13), back);
  g.setPen(QColor(0x40, 0x40, 0x40));
  // A one-pixel outline reaches one pixel beyond the rectangle's size, so 12 by 12 frames the
  // whole 13 by 13 image.
  g.drawRect(QRect(0, 0, 12, 12));
  QFont f;
  f.setPixelSize(10);
  f.setBold(true);
  g.setFont(f);
  g.setPen(Qt::black);
  g.drawText(QRect(0, 0, 13, 13), Qt::AlignCenter, QString::number(n, 16).toUpper());
  return p;
}

QPixmap PartialDrawingImage() {
  QPixmap p = Blank(13);
  QPainter g(&p);
  g.fillRect(QRect(1, 1, 11, 11), Qt::white);
  g.setPen(QColor(0x40, 0x40, 0x40));
  g.drawRect(QRect(0, 0, 12, 12));
  g.fillRect(QRect(3, 3, 5, 5), QColor(0x60, 0x90, 0xD0));
  return p;
}

// Both lines start at (2, 11); n only sets how high the second one ends. With n = 1 it runs to
// (11, 2), a 45 degree slope, and with n = 0 it lies on the base line.
QPixmap AxisImage(int n, bool dark) {
  QPixmap p = Blank(13);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(dark ? QColor(0xE0, 0xE0, 0xE0) : QColor(0x20, 0x60, 0x20), 1.5));
  g.drawLine(QPointF(2, 11), QPointF(12, 11));
  // 0 axis off, 1 axis on, 2 and 3 the two kinds of set angle.
  double y = n == 0 ? 11 : (n == 1 ? 2 : (n == 2 ? 5 : 8));
  g.drawLine(QPointF(2, 11), QPointF(11, y));
  return p;
}

}  // namespace

// The returned reference stays valid, because std::map does not move its elements and nothing is
// erased from the cache.
const std::vector<QPixmap>& PaneImages(PaneImageList list) {
  static std::map<PaneImageList, std::vector<QPixmap>> cache;
  auto it = cache.find(list);
  if (it != cache.end()) return it->second;
  std::vector<QPixmap> v;
  switch (list) {
    case PaneImageList::Note:
      for (int i = 0; i < 3; ++i) v.push_back(NoteImage(i));
      break;
    case PaneImageList::LayerGroup:
      for (int i = 0; i < 16; ++i) v.push_back(NumberImage(i, QColor(0xFF, 0xF0, 0xC0)));
      v.push_back(PartialDrawingImage());
      break;
    case PaneImageList::Layer:
      for (int i = 0; i < 16; ++i) v.push_back(NumberImage(i, QColor(0xD8, 0xE8, 0xFF)));
      v.push_back(PartialDrawingImage());
      break;
    case PaneImageList::Axis:
      // The remainder picks the shape and the upper half the light colour: i = 6 draws shape 2 in
      // light strokes.
      for (int i = 0; i < 8; ++i) v.push_back(AxisImage(i % 4, i >= 4));
      break;
  }
  return cache.emplace(list, std::move(v)).first->second;
}

QIcon CommandIcon(unsigned id, int size) {
  // A picture of the resources, when one is compiled in.
  const QString path = QStringLiteral(":/icons/%1.svg").arg(id);
  // The size argument plays no part here, since QIcon scales the picture to whatever size is asked
  // for.
  if (QFile::exists(path)) return QIcon(path);

  QString glyph;
  QColor back(0xF4, 0xF4, 0xF4);
  if (id >= ID_LAYER_FIRST && id <= ID_LAYER_FIRST + 15) {
    glyph = QString::number(id - ID_LAYER_FIRST, 16).toUpper();
    back = QColor(0xD8, 0xE8, 0xFF);
  } else if (id >= ID_LAYER_GROUP_FIRST && id <= ID_LAYER_GROUP_FIRST + 15) {
    glyph = QString::number(id - ID_LAYER_GROUP_FIRST, 16).toUpper();
    back = QColor(0xFF, 0xF0, 0xC0);
  } else if (id == ID_CHANGE_ALL_LAYER_GROUPS || id == ID_CHANGE_ALL_LAYERS) {
    glyph = QStringLiteral("全");
    back = id == ID_CHANGE_ALL_LAYER_GROUPS ? QColor(0xFF, 0xF0, 0xC0) : QColor(0xD8, 0xE8, 0xFF);
  } else {
    const res::CommandInfo* c = res::FindCommand(id);
    // An id without a command entry gives an empty name, and the tile is then drawn without a
    // glyph.
    QString name =
        c ? QString::fromUtf8(c->name.data(), static_cast<qsizetype>(c->name.size())) : QString();
    if (!name.isEmpty()) glyph = name.left(1);
  }
  const qreal dpr = 2.0;  // drawn at twice the size so that scaled screens stay sharp
  // For size 16 the pixmap has 32 by 32 pixels; once the ratio is set, the painter's coordinates
  // still run from 0 to 16.
  QPixmap p(QSize(size, size) * dpr);
  p.setDevicePixelRatio(dpr);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setRenderHint(QPainter::TextAntialiasing);
  g.setPen(QColor(0x90, 0x90, 0x90));
  g.setBrush(back);
  g.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), 2, 2);
  QFont f(QString::fromStdString(g_UiFontFace));
  // Qt accepts only pixel sizes above 0, so size has to be larger than 4.
  f.setPixelSize(size - 4);
  g.setFont(f);
  g.setPen(QColor(0x20, 0x20, 0x20));
  g.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, glyph);
  g.end();
  return QIcon(p);
}

}  // namespace tv
