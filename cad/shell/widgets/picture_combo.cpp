/*
 * Draws line patterns, markers and arrowheads as combo box entries and fills the combos that offer
 * them. An entry carries a number as item data; ItemData reads it and the virtual DrawItem turns
 * it into a picture, both for the popup rows, through PictureDelegate, and for the closed field,
 * through paintEvent. The line samples are computed as pixel runs, while markers and arrows are
 * painted into small transparent pixmaps first. Arrowheads take their outline from
 * ArrowheadBuildShape, the geometry of the dimensions themselves. The numbers are 1-based, so the
 * fill functions and the drawing functions have to agree on their ranges.
 */
#include "cad/shell/widgets/picture_combo.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <cmath>
#include <cstdlib>

#include "cad/annotation/dim_geometry.h"
#include "cad/engine/dim_settings_data.h"

namespace tv {

// ---- line samples ---------------------------------------------------------------------

std::vector<int> LineSamplePattern(int p) {
  // Positive entries are dashes and negative ones gaps, in pixels. Each non-empty pattern starts
  // with a dash and ends with a gap, which LineComboPatternRuns relies on when it halves the first
  // dash and closes with a final one. An empty pattern means a solid line, also for p out of
  // range.
  static const std::vector<int> kPatterns[kLineSamplePatterns] = {
      {},
      {2, -2},
      {3, -2},
      {5, -3},
      {15, -2, 2, -2},
      {40, -2, 2, -2},
      {15, -2, 2, -2, 2, -2},
      {40, -2, 2, -2, 2, -2},
      {8, -2, 2, -2},
      {8, -2, 2, -2, 2, -2},
      {8, -2, 8, -2, 2, -2},
      {8, -2, 8, -2, 2, -2, 2, -2},
      {40, -2, 2, -2, 2, -2, 2, -2},
      {8, -2, 2, -2, 2, -2, 2, -2},
      {8, -2, 8, -2, 2, -2, 2, -2, 2, -2},
  };
  return p >= 0 && p < kLineSamplePatterns ? kPatterns[p] : std::vector<int>{};
}

// Splits x1 to x2 into dashes, with each run's x2 exclusive. Pattern {2, -2} over 0 to 11 has
// period 4, so n = 2 and rest = 3; the first dash shrinks to (2 + 3) / 2 = 2, giving 0-2 and 4-6,
// and the tail fills 8-11. An empty or reversed range gives no runs.
std::vector<PixelRun> LineComboPatternRuns(int p, int x1, int x2) {
  std::vector<PixelRun> runs;
  if (x2 <= x1) return runs;
  const std::vector<int> entries = LineSamplePattern(p);
  if (entries.empty()) {
    runs.push_back({x1, x2});
    return runs;
  }
  int period = 0;
  for (int e : entries) period += std::abs(e);
  const int n = (x2 - x1) / period;
  const int rest = (x2 - x1) % period;
  int x = x1;
  for (int k = 0; k < n; ++k) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      int e = entries[i];
      // The first dash and the remainder are shared between both ends: about half goes here, and
      // the other half is left over for the closing run after the loop.
      if (k == 0 && i == 0) e = (e + rest) / 2;  // centres the sample
      if (e > 0) {
        runs.push_back({x, x + e});
        x += e;
      } else {
        // e is negative or zero here, so subtracting it moves x forward over the gap.
        x -= e;
      }
    }
  }
  // If the width is smaller than one period the loop does not run and this makes the whole sample
  // solid, as for {40, -2, 2, -2} with period 46 in 30 pixels.
  if (x < x2) runs.push_back({x, x2});
  return runs;
}

// Takes just the colour from the pen. Filling one-pixel-high rectangles keeps the run lengths
// exact, whatever the pen's width or cap style.
void LineComboDrawPattern(QPainter& g, int p, int x1, int x2, int y) {
  const QColor c = g.pen().color();
  for (const PixelRun& r : LineComboPatternRuns(p, x1, x2))
    if (r.x2 > r.x1) g.fillRect(QRect(r.x1, y, r.x2 - r.x1, 1), c);
}

// Data 1 to 15 selects pattern data - 1, and 16 or more the crossed box. With -1 not even the
// background is touched, while 0 leaves a plain background.
void LineComboDrawItem(QPainter& g, const QRect& rect, int data, PictureItemState state,
                       const QPalette& palette) {
  if (data == -1) return;
  const QPalette::ColorGroup grp = state.enabled ? QPalette::Active : QPalette::Disabled;
  g.save();
  g.fillRect(rect, palette.color(grp, state.selected ? QPalette::Highlight : QPalette::Base));
  const QColor ink =
      palette.color(grp, state.selected ? QPalette::HighlightedText : QPalette::Text);
  g.setPen(QPen(ink, 1));
  g.setBrush(Qt::NoBrush);
  if (data >= 16) {
    // "No line": an empty box with both diagonals.
    const QRect r = rect.adjusted(1, 1, -1, -1);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // so the box is reduced by one to make its corners meet the ends of the diagonals.
    g.drawRect(r.adjusted(0, 0, -1, -1));
    g.drawLine(r.topLeft(), r.bottomRight());
    g.drawLine(r.topRight(), r.bottomLeft());
  } else if (data >= 1) {
    const int y = (rect.top() + rect.top() + rect.height()) / 2;
    LineComboDrawPattern(g, data - 1, rect.left(), rect.left() + rect.width(), y);
  }
  g.restore();
}

// ---- pictures -----------------------------------------------------------------------------

int PictureCount(PictureSet set) { return set == PictureSet::Marker ? 7 : 23; }

namespace {

QPixmap MarkerPixmap(int n) {
  QPixmap pm(16, 16);
  // Transparent, so the row's background shows through and the selection tint in
  // BitmapComboDrawItem can tell the drawn pixels from the empty ones.
  pm.fill(Qt::transparent);
  QPainter g(&pm);
  g.setPen(QPen(Qt::black, 1));
  const QPoint c(7, 7);
  switch (n) {
    case 1:  // dot
      // The shapes are centred on pixel (7, 7): this dot covers 6 to 8, and the square's outline
      // below runs from 3 to 11.
      g.fillRect(QRect(6, 6, 3, 3), Qt::black);
      break;
    case 2:  // plus
      g.drawLine(c.x() - 4, c.y(), c.x() + 4, c.y());
      g.drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
      break;
    case 3:  // cross
      g.drawLine(c.x() - 4, c.y() - 4, c.x() + 4, c.y() + 4);
      g.drawLine(c.x() - 4, c.y() + 4, c.x() + 4, c.y() - 4);
      break;
    case 4:  // circle
      g.drawEllipse(c, 4, 4);
      break;
    case 5:  // square
      g.drawRect(3, 3, 8, 8);
      break;
    case 6:  // triangle
      g.drawPolygon(QPolygon({QPoint(7, 2), QPoint(12, 11), QPoint(2, 11)}));
      break;
    case 7:  // filled circle
      g.setBrush(Qt::black);
      g.drawEllipse(c, 4, 4);
      break;
    default:
      break;
  }
  return pm;
}

// The head of arrowhead kind k at the start of a dimension line running to
// the right from x = 9 on the middle row: the outline the records are built
// with (at size 1, 2 pixels to the millimetre) and the fill the drawing
// gives each kind (entity colour black, background white), drawn after the
// line so a background fill hides it.
void DrawArrowHead(QPainter& g, int k) {
  constexpr double kPixelsPerMm = 2.0;
  const QPointF tip(9, 7);
  const DimSettings dims;
  tagBPOINT out[DIM_OUTLINE_MAX];
  tagBCIRC circles[2]{};
  // n is the number of outline points; entries of out beyond it are uninitialised and must not be
  // read. The circles start zeroed, so an unused one has radius 0.
  const int n = ArrowheadBuildShape(k, 0, tagBPOINT{0, 0}, 1, 0, 1.0, out, circles, dims);
  // Scales millimetres to pixels around the tip and flips y, since pixel rows grow downwards: the
  // point (3, 1) becomes (9 + 6, 7 - 2) = (15, 5).
  auto at = [&](double x, double y) {
    return QPointF(tip.x() + x * kPixelsPerMm, tip.y() - y * kPixelsPerMm);
  };
  QPolygonF outline;
  for (int i = 0; i < n; ++i) outline << at(out[i].x, out[i].y);
  auto box = [&](const tagBCIRC& c) {
    return QRectF(at(c.cx - c.r, c.cy + c.r), at(c.cx + c.r, c.cy - c.r));
  };
  g.setPen(QPen(Qt::black, 1));
  g.setBrush(Qt::NoBrush);
  switch (k) {
    case 1:  // filled dot
      g.setBrush(Qt::black);
      g.drawEllipse(box(circles[0]));
      break;
    case 4:  // closed, background
    case 8:
      g.setBrush(Qt::white);
      g.drawPolygon(outline);
      break;
    case 5:  // closed, filled
    case 9:
      g.setBrush(Qt::black);
      g.drawPolygon(outline);
      break;
    case 6:  // circle
      g.drawEllipse(box(circles[0]));
      break;
    case 7:  // circle, background
      g.setBrush(Qt::white);
      g.drawEllipse(box(circles[0]));
      break;
    case 11:  // wave
      // The wave consists of arcs; a circle left at radius 0 is skipped. drawArc counts in
      // sixteenths of a degree, so 90 degrees are passed as 1440.
      for (const tagBCIRC& c : circles)
        if (c.r > 0)
          g.drawArc(box(c), static_cast<int>(std::lround(c.start * 16)),
                    static_cast<int>(std::lround(c.sweep * 16)));
      break;
    default:  // open arrow, closed outline, oblique stroke
      // drawPolyline does not join the last point to the first, so an open arrow stays open and a
      // closed outline has to bring its closing point along. Fewer than two points draw nothing.
      if (n > 1) g.drawPolyline(outline);
      break;
  }
}

QPixmap ArrowPixmap(int n) {
  QPixmap pm(32, 16);
  pm.fill(Qt::transparent);
  {
    QPainter g(&pm);
    g.setPen(QPen(Qt::black, 1));
    // Picture 1 is the bare line over nearly the full width; the others start at x = 9, where the
    // tip sits, leaving room for heads that reach past it.
    g.drawLine(QPointF(n > 1 ? 9 : 2, 7), QPointF(29, 7));
    if (n > 1) DrawArrowHead(g, ArrowPictureKind(n));
  }
  // The second set points the other way.
  if (n >= 13) return QPixmap::fromImage(pm.toImage().mirrored(true, false));
  return pm;
}

}  // namespace

// Maps picture numbers to arrowhead kinds: 1 is kind 0, 2 to 12 are kinds 1 to 11, and 13 to 23
// are kinds 1 to 11 again. So 12 gives 11 and 13 gives 1; other numbers give -1.
int ArrowPictureKind(int n) {
  if (n < 1 || n > 23) return -1;
  if (n == 1) return 0;
  return n <= 12 ? n - 1 : n - 12;
}

// The reverse of ArrowPictureKind: kind 3 is picture 4 in the first set and 15 in the second. Kind
// 0 has one picture, so secondSet has no effect on it.
QPixmap ArrowKindPixmap(int kind, bool secondSet) {
  if (kind < 0 || kind > 11) return QPixmap();
  if (kind == 0) return ArrowPixmap(1);
  return ArrowPixmap(secondSet ? kind + 12 : kind + 1);
}

QPixmap PicturePixmap(PictureSet set, int n) {
  // Numbers out of range give a null pixmap, which BitmapComboDrawItem tests for before drawing.
  if (n < 1 || n > PictureCount(set)) return QPixmap();
  return set == PictureSet::Marker ? MarkerPixmap(n) : ArrowPixmap(n);
}

void BitmapComboDrawItem(QPainter& g, const QRect& rect, PictureSet set, int picture,
                         PictureItemState state, const QPalette& palette) {
  const QPixmap pm = PicturePixmap(set, picture);
  const int y = rect.top() + (rect.height() - 13) / 2;
  const QPalette::ColorGroup grp = state.enabled ? QPalette::Active : QPalette::Disabled;
  g.save();
  if (state.selected) {
    const QColor hi = palette.color(grp, QPalette::Highlight);
    g.fillRect(rect, palette.color(grp, QPalette::Base));
    if (!pm.isNull()) {
      QPixmap blended = pm;
      QPainter b(&blended);
      // SourceAtop keeps the destination's alpha, so the half-transparent highlight tints the
      // drawn lines and leaves the transparent surroundings clear. The tint goes onto a copy, and
      // its painter is ended before the copy is drawn.
      b.setCompositionMode(QPainter::CompositionMode_SourceAtop);
      QColor half = hi;
      half.setAlpha(128);
      b.fillRect(blended.rect(), half);
      b.end();
      g.drawPixmap(rect.left(), y, blended);
    }
    g.setPen(QPen(hi, 1));
    g.setBrush(Qt::NoBrush);
    g.drawRect(rect.adjusted(0, 0, -1, -1));
  } else {
    g.fillRect(rect, palette.color(grp, QPalette::Base));
    // An unselected picture is left out when disabled, so the closed field of a disabled combo
    // shows just its background.
    if (!pm.isNull() && state.enabled) g.drawPixmap(rect.left(), y, pm);
  }
  g.restore();
}

// ---- the combo boxes --------------------------------------------------------------------

namespace {

class PictureDelegate : public QStyledItemDelegate {
 public:
  // The combo is the delegate's parent as well as its data source, so combo_ stays valid until the
  // combo destroys the delegate.
  explicit PictureDelegate(CPictureComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}
  // Does not call the base class, so text, icon and focus frame of the standard delegate do not
  // appear and DrawItem is responsible for the whole row.
  void paint(QPainter* g, const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    PictureItemState st;
    st.selected = (o.state & QStyle::State_Selected) != 0;
    st.enabled = (o.state & QStyle::State_Enabled) != 0;
    combo_->DrawItem(*g, o.rect, combo_->ItemData(index.row()), st);
  }
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(o, index).width(), kPictureItemHeight};
  }

 private:
  CPictureComboBox* combo_;
};

class HeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(o, index).width(), kPictureItemHeight};
  }
};

}  // namespace

void SetPictureItemHeight(QComboBox* combo) {
  // The delegate is a child of the combo and goes away with it. It changes the row height and
  // leaves the standard painting in place.
  if (combo) combo->setItemDelegate(new HeightDelegate(combo));
}

CPictureComboBox::CPictureComboBox(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new PictureDelegate(this));
}

// Item data comes first, then the item's text read as a number, so an entry added as plain "5"
// also works. A bad index or non-numeric text gives -1.
int CPictureComboBox::ItemData(int index) const {
  if (index < 0 || index >= count()) return -1;
  const QVariant v = itemData(index);
  if (v.isValid()) return v.toInt();
  bool ok = false;
  const int n = itemText(index).toInt(&ok);
  return ok ? n : -1;
}

void CPictureComboBox::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  // Text and icon are cleared so that the style contributes only the frame and the arrow button;
  // the picture is drawn over the edit field afterwards.
  opt.currentText.clear();
  opt.currentIcon = QIcon();
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  // The picture strip is limited to the field's height and centred in it, so a low combo does not
  // paint over its frame. Without a current entry the field stays empty.
  const int h = std::min(ComboItemHeight, field.height());
  const QRect r(field.left(), field.top() + (field.height() - h) / 2, field.width(), h);
  if (currentIndex() >= 0) {
    PictureItemState st;
    st.enabled = isEnabled();
    DrawItem(p, r, ItemData(currentIndex()), st);
  }
}

void CLineComboBox::DrawItem(QPainter& g, const QRect& rect, int data,
                             PictureItemState state) const {
  LineComboDrawItem(g, rect, data, state, palette());
}

// Appends without clearing, so a second call on the same combo would double the entries. An extra
// of 16 or more shows as the crossed box; 0 adds nothing.
void CLineComboBox::AddLineTypes(CLineComboBox* combo, int extra) {
  if (!combo) return;
  for (int i = 1; i <= 15; ++i) combo->addItem(QString(), i);
  if (extra != 0) combo->addItem(QString(), extra);
}

CBitmapComboBox::CBitmapComboBox(PictureSet set, QWidget* parent)
    : CPictureComboBox(parent), set_(set) {}

void CBitmapComboBox::DrawItem(QPainter& g, const QRect& rect, int data,
                               PictureItemState state) const {
  BitmapComboDrawItem(g, rect, set_, data, state, palette());
}

// Clears first, so it can be called again to refill. selection is a position in the list, not a
// picture number: 0 selects picture 1 and -1 nothing.
bool CMarkerComboBox::SubclassMarkerCombo(CMarkerComboBox* combo, int selection) {
  if (!combo) return false;
  combo->clear();
  for (int n = 1; n <= 7; ++n) combo->addItem(QString(), n);
  combo->setCurrentIndex(selection);
  return true;
}

// The heads are pictures 2 to 12 or 13 to 23 in the same order of kinds, so a position means the
// same kind in both sets. The plain line at the top shifts them by one: kind 1 is at position 1
// with it and at 0 when hasNoNone is true.
bool CArrowComboBox::SubclassArrowCombo(CArrowComboBox* combo, int selection, bool hasNoNone,
                                        bool secondSet) {
  if (!combo) return false;
  combo->clear();
  if (!hasNoNone) combo->addItem(QString(), 1);
  const int first = secondSet ? 13 : 2;
  for (int n = first; n < first + 11; ++n) combo->addItem(QString(), n);
  combo->setCurrentIndex(selection);
  return true;
}

// Leaves out the plain line, so selection counts from kind 1 at position 0.
void CArrowComboBox::RefillArrows(bool secondSet, CArrowComboBox* combo, int selection) {
  SubclassArrowCombo(combo, selection, true, secondSet);
}

}  // namespace tv
