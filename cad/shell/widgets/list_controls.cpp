/*
 * Paints the program's lists and list boxes, fills the drive box, runs the rich edit's context
 * menu and writes text files. CListCtrlEx gathers a row's texts, widths, icon and state into a
 * ListRow for PaintListRow, and can have PaintListBackground lay stripes and grid lines beneath
 * the rows. CListBoxEx paints through a delegate that asks PictureOf for an index into m_Images.
 * The painting functions take values and no widget, so anything that should change the picture
 * must reach them through their arguments.
 */
#include "cad/shell/widgets/list_controls.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileIconProvider>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QStorageInfo>
#include <QTextEdit>

#include <algorithm>
#include <cstdlib>

#include "cad/res/res.h"
#include "cad/shell/frame/menu_bar.h"
#include "cad/shell/widgets/palette_colors.h"
#include "cad/shell/widgets/pixel_rects.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "platform/ini_file.h"

namespace tv {

namespace {

constexpr int kItemHeight = 15;
// The colour of the odd rows (even rows are white).
const QColor kListStripeColor(240, 240, 240);
// New lists draw a solid selection bar (not a gradient).
constexpr bool kListFlatSelection = true;
const QColor kGridColor(192, 192, 192);

using pixel::Bottom;
using pixel::FrameRect;
using pixel::Right;

void VLine(QPainter& g, int x, int top, int bottom, const QColor& c) {
  if (bottom > top) g.fillRect(QRect(x, top, 1, bottom - top), c);
}

// Reads leading digits as atoi does: text that does not start with a number gives 0.
int AtoI(const QString& s) { return std::atoi(s.toLatin1().constData()); }

}  // namespace

// Cuts characters off the end until the rest, the dots and the margin fit. With 8 pixels a
// character, dots of 24, width 60 and margin 4, a text of ten characters is cut to four, as 32 +
// 24 + 4 = 60. One character is kept even if the result is then wider than the cell.
QString ListFitText(const std::function<int(const QString&)>& measure, const QString& text,
                    int width, int margin) {
  if (measure(text) + margin <= width) return text;
  const int dots = measure(QStringLiteral("..."));
  QString copy = text;
  while (copy.size() > 1 && measure(copy) + dots + margin > width) copy.chop(1);
  return copy + QStringLiteral("...");
}

QString ListFitText(const QFontMetrics& fm, const QString& text, int width, int margin) {
  return ListFitText([&fm](const QString& s) { return fm.horizontalAdvance(s); }, text, width,
                     margin);
}

ListColors ListColors::FromPalette(const QPalette& p) {
  ListColors c;
  // The Active group is named outright, so the selection colours do not change when the window is
  // inactive.
  c.highlight = p.color(QPalette::Active, QPalette::Highlight);
  c.highlightText = p.color(QPalette::Active, QPalette::HighlightedText);
  c.windowText = p.color(QPalette::Text);
  c.shadow = p.color(QPalette::Dark);
  c.stripe = kListStripeColor;
  return c;
}

// Adds the same amount to the three channels and stops at 255, so a bright colour may shift in
// hue. The amount is expected not to be negative, as there is no lower bound.
QColor ColorLighten(const QColor& c, int amount) {
  return QColor(std::min(255, c.red() + amount), std::min(255, c.green() + amount),
                std::min(255, c.blue() + amount));
}

// Paints from back to front: row background, icon with its tint, first column, the other columns,
// then the focus rectangle. Swapping steps would hide the earlier ones, since the background fill
// covers the row. Text beyond the given texts counts as empty, and alignments missing from the
// list count as left.
void PaintListRow(QPainter& g, const ListRow& r, const ListColors& c) {
  const QFontMetrics fm = g.fontMetrics();
  const int top = r.bounds.y(), bottom = Bottom(r.bounds);
  const int iconW = r.hasIcons ? 18 : 0;
  const int col0 = r.widths.empty() ? r.bounds.width() : r.widths[0];
  // The first column's label.
  QRect label(r.bounds.x() + r.stateImageWidth + iconW - (r.hasIcons ? 0 : 1), top, 0,
              r.bounds.height());
  // QRect's right edge is inclusive, hence the -1. In a 100 pixel column at x 0 without a state
  // image the label runs from 18 to 99 with icons, and from -1 to 99 without.
  label.setRight(r.bounds.x() + col0 - 1);
  QRect row = r.bounds;
  // With no first text the fill starts at the label, leaving the state image and icon strip
  // unpainted.
  if (r.texts.empty() || r.texts[0].isEmpty()) row.setLeft(label.x());
  // Background of the row.
  if (r.selectedLook) {
    if (r.flat) {
      g.fillRect(row, c.highlight);
    } else {
      // Runs from a highlight 48 steps lighter at the top to the plain highlight at the bottom.
      QLinearGradient grad(0, top, 0, bottom);
      grad.setColorAt(0, ColorLighten(c.highlight, 48));
      grad.setColorAt(1, c.highlight);
      g.fillRect(row, grad);
    }
  } else {
    g.fillRect(row, (r.row % 2) ? c.stripe : QColor(255, 255, 255));
  }
  const QColor textColor = r.selectedLook ? c.highlightText : c.windowText;
  // The item's picture.
  if (r.hasIcons && r.bounds.width() > 1 && !r.icon.isNull()) {
    // Centres the 16 pixel icon in the row's height: a row 18 high leaves one pixel above and
    // below.
    const QRect iconRect(r.bounds.x() + r.stateImageWidth, top + (r.bounds.height() - 16) / 2, 16,
                         16);
    r.icon.paint(&g, iconRect);
    if (r.selectedLook) {
      g.save();
      // Half-covers the icon with the highlight; save and restore keep the opacity from reaching
      // the text drawn later.
      g.setOpacity(0.5);
      g.fillRect(iconRect, c.highlight);
      g.restore();
    }
  }
  const QColor sep = r.selectedLook ? ColorLighten(c.highlight, 32) : kGridColor;
  // First column.
  g.save();
  g.setPen(textColor);
  if (!r.texts.empty()) {
    // The margin of 4 matches the 2 pixels left free on either side by the rectangle in the next
    // statement.
    const QString t = ListFitText(fm, r.texts[0], label.width(), 4);
    g.drawText(QRect(label.x() + 2, top, label.width() - 4, r.bounds.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, t);
  }
  // On a selected row the line is left out if the label is at most 2 pixels wide.
  if (!r.selectedLook || label.width() > 2) VLine(g, Right(label) - 1, top, bottom, sep);
  // The other columns.
  int x = Right(label);
  for (std::size_t col = 1; col < r.widths.size(); ++col) {
    const QRect cell(x, top, r.widths[col], r.bounds.height());
    // Advanced before the early continues below, so that an empty or coloured cell still moves the
    // next one along.
    x += r.widths[col];
    VLine(g, Right(cell) - 1, top, bottom, sep);
    const QString text = col < r.texts.size() ? r.texts[col] : QString();
    if (text.isEmpty()) continue;
    const QRect in = cell.adjusted(6, 0, -6, 0);
    // In this column the text is a decimal colour number, shown as a framed swatch instead of
    // being written out.
    if (static_cast<int>(col) == r.colorColumn) {
      const QRect sw = in.adjusted(0, 2, 0, -2);
      FrameRect(g, sw, r.selectedLook ? c.highlightText : c.shadow);
      const QRect fill = sw.adjusted(1, 1, -1, -1);
      // The cell loses 6 pixels on either side and the frame takes one more, so a narrow column
      // may leave nothing to fill.
      if (fill.width() > 0 && fill.height() > 0)
        g.fillRect(fill, PaletteQColor(static_cast<std::uint32_t>(AtoI(text))));
      continue;
    }
    // The 12 pixels are the 6 cut from either side of the cell above.
    const QString t = ListFitText(fm, text, cell.width(), 12);
    Qt::Alignment align = col < r.aligns.size() ? r.aligns[col] : Qt::AlignLeft;
    // A shortened text goes to the left whatever the column's alignment, so that its beginning
    // stays in place.
    if (t != text) align = Qt::AlignLeft;
    // Drops vertical flags, since the text is always centred vertically, and falls back to left if
    // no horizontal flag remains.
    align &= Qt::AlignHorizontal_Mask;
    if (!align) align = Qt::AlignLeft;
    g.drawText(in, align | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, t);
  }
  g.restore();
  if (r.focusRect) {
    g.save();
    g.setPen(QPen(Qt::black, 0, Qt::DotLine));
    g.setBrush(Qt::NoBrush);
    // drawRect's outline reaches one pixel beyond the given width and height, so both are reduced
    // to keep it inside the row.
    g.drawRect(row.adjusted(0, 0, -1, -1));
    g.restore();
  }
}

// Starts at row firstRow with its top at y and goes down to the end of the clip. For firstRow 3,
// top -5 and height 15, row 3 is striped at -5 and row 4 is white at 10. A row height of zero or
// less skips the stripes, which would otherwise loop without end, but still draws the grid.
void PaintListBackground(QPainter& g, const QRect& clip, int top, int rowHeight, int firstRow,
                         const std::vector<int>& widths, int xOffset, const QColor& stripe) {
  if (rowHeight > 0) {
    int row = firstRow;
    for (int y = top; y < Bottom(clip); y += rowHeight, ++row) {
      // Rows above the clip are not painted but still counted, which keeps the odd and even
      // colours in step with the rows.
      if (y + rowHeight <= clip.y()) continue;
      g.fillRect(QRect(clip.x(), y, clip.width(), rowHeight),
                 (row % 2) ? stripe : QColor(255, 255, 255));
    }
  }
  // Scrolling shifts the lines left: widths 100 and 50 with an offset of 30 give lines at x 69 and
  // 119, the last pixel of each column.
  int x = -xOffset;
  for (int w : widths) {
    x += w;
    VLine(g, x - 1, clip.y(), Bottom(clip), kGridColor);
  }
}

// ---------------------------------------------------------------------------

CListCtrlEx::CListCtrlEx(QWidget* parent) : QTreeWidget(parent) {
  // Makes a flat list of the tree widget. Rows must be top-level items, because drawRow and
  // RowToPaint take an index's row as the top-level position.
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  const QPalette& p = palette();
  m_clrHighlight = p.color(QPalette::Active, QPalette::Highlight);
  m_clrHighlightText = p.color(QPalette::Active, QPalette::HighlightedText);
  m_clrWindowText = p.color(QPalette::Text);
  m_clrShadow = p.color(QPalette::Dark);
  m_GridPen = QPen(kGridColor, 1);
  m_FramePen = QPen(ColorLighten(m_clrHighlight, 32), 1);
  m_bFlatSelection = kListFlatSelection;
  // The end of a divider drag repaints the whole list.
  connect(header(), &QHeaderView::sectionResized, this, [this] { viewport()->update(); });
}

// Uses the member colours rather than the palette, so that a change to the members shows at the
// next paint.
ListColors CListCtrlEx::Colors() const {
  ListColors c;
  c.highlight = m_clrHighlight;
  c.highlightText = m_clrHighlightText;
  c.windowText = m_clrWindowText;
  c.shadow = m_clrShadow;
  c.stripe = kListStripeColor;
  return c;
}

void CListCtrlEx::SetSmallImageList(const std::vector<QIcon>* icons) {
  m_bHasIcons = icons != nullptr;
  // The icons are copied, so the caller's vector need not outlive the call.
  icons_ = icons ? *icons : std::vector<QIcon>{};
  setIconSize(m_bHasIcons ? QSize(16, 16) : QSize(1, 1));
  // A row has to exist for sizeHintForRow to measure, so an item is added for the purpose when the
  // list is empty.
  auto* probe = new QTreeWidgetItem(this);
  m_nRowHeight = std::max(sizeHintForRow(0), fontMetrics().height() + 2);
  // Leaves room for the 16 pixel icon with a pixel above and below.
  if (m_bHasIcons) m_nRowHeight = std::max(m_nRowHeight, 18);
  (void)probe;
  // Removes the probe and with it any items already in the list, so the image list must be set
  // before filling.
  clear();
}

void CListCtrlEx::SelectItemVisible(int item) {
  // An index outside the list gives null, and the selection is left alone.
  QTreeWidgetItem* it = topLevelItem(item);
  if (!it) return;
  setCurrentItem(it);
  it->setSelected(true);
  scrollToItem(it);
}

// Collects what PaintListRow needs for one row. The entries of widths, texts and aligns stay
// parallel by column, and a row that does not exist yields empty texts.
ListRow CListCtrlEx::RowToPaint(int row) const {
  ListRow r;
  r.row = row;
  QTreeWidgetItem* it = topLevelItem(row);
  const int n = columnCount();
  int total = 0;
  for (int col = 0; col < n; ++col) {
    // A hidden column stays in the vectors with width 0, so that column numbers such as
    // m_nColorColumn remain valid.
    const int w = header()->isSectionHidden(col) ? 0 : header()->sectionSize(col);
    r.widths.push_back(w);
    total += w;
    r.texts.push_back(it ? it->text(col) : QString());
    const QVariant a = headerItem() ? headerItem()->data(col, Qt::TextAlignmentRole) : QVariant();
    r.aligns.push_back(a.isValid() ? Qt::Alignment(a.toInt()) : Qt::AlignLeft);
  }
  QRect vr = it ? visualItemRect(it) : QRect();
  // Starts at the first section's place in the viewport, which goes negative when scrolled right,
  // and spans the summed widths.
  r.bounds = QRect(header()->sectionViewportPosition(0), vr.y(), total, vr.height());
  const bool selected = it && it->isSelected();
  // A selected row loses its bar when the list loses focus, unless m_bShowSelAlways is set.
  r.selectedLook = selected && (hasFocus() || m_bShowSelAlways);
  // The dotted rectangle marks the current row where no selection bar shows it already.
  r.focusRect = it && currentItem() == it && !r.selectedLook && hasFocus();
  r.flat = m_bFlatSelection;
  r.hasIcons = m_bHasIcons;
  if (it && m_bHasIcons) {
    r.icon = it->icon(0);
    const QVariant image = it->data(0, Qt::UserRole);
    // An item's own icon comes first; otherwise its user data is taken as an index into icons_,
    // and an index out of range leaves no picture.
    if (r.icon.isNull() && image.isValid()) {
      const int k = image.toInt();
      if (k >= 0 && k < static_cast<int>(icons_.size()))
        r.icon = icons_[static_cast<std::size_t>(k)];
    }
  }
  r.stateImageWidth = m_nStateImageWidth;
  r.colorColumn = m_nColorColumn;
  return r;
}

void CListCtrlEx::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
  ListRow r = RowToPaint(index.row());
  // setY moves the top edge and keeps the bottom, which changes the height, so setHeight has to
  // come second.
  r.bounds.setY(option.rect.y());
  r.bounds.setHeight(option.rect.height());
  PaintListRow(*painter, r, Colors());
}

void CListCtrlEx::paintEvent(QPaintEvent* e) {
  if (m_bExtendPaint) {
    // This painter ends with the block, before the base class opens its own on the same viewport;
    // two may not be active at once. The base call then draws the rows over the stripes.
    QPainter g(viewport());
    std::vector<int> widths;
    for (int col = 0; col < columnCount(); ++col)
      widths.push_back(header()->isSectionHidden(col) ? 0 : header()->sectionSize(col));
    int rowHeight = m_nRowHeight > 0 ? m_nRowHeight : fontMetrics().height() + 2;
    int top = 0, first = 0;
    if (topLevelItemCount() > 0) {
      // The row under the top corner fixes where the stripes begin and with which colour, so they
      // line up with the real rows.
      const QModelIndex idx = indexAt(QPoint(1, 1));
      if (idx.isValid()) {
        const QRect vr = visualRect(idx);
        top = vr.y();
        first = idx.row();
        if (vr.height() > 0) rowHeight = vr.height();
      } else {
        const QRect last = visualItemRect(topLevelItem(topLevelItemCount() - 1));
        if (last.height() > 0) rowHeight = last.height();
        // No row lies at the top corner, so the stripes begin below the last row and go on with
        // its numbering: after five rows the next is row 5, a striped one.
        top = Bottom(last);
        first = topLevelItemCount();
      }
    }
    PaintListBackground(g, e->rect(), top, rowHeight, first, widths, horizontalOffset(),
                        kListStripeColor);
  }
  QTreeWidget::paintEvent(e);
}

void CListCtrlEx::focusInEvent(QFocusEvent* e) {
  QTreeWidget::focusInEvent(e);
  // RowToPaint depends on the focus, so the selected rows have to be drawn again when it comes or
  // goes.
  if (m_bRedrawSelOnFocus) viewport()->update();
}

void CListCtrlEx::focusOutEvent(QFocusEvent* e) {
  QTreeWidget::focusOutEvent(e);
  if (m_bRedrawSelOnFocus) viewport()->update();
}

// ---------------------------------------------------------------------------

namespace {

// Draws a CListBoxEx row with the box's own pictures and colours, read at each paint. The box is
// also its parent and deletes it, so box_ stays valid while the list is in use.
class ListBoxExDelegate : public QStyledItemDelegate {
 public:
  explicit ListBoxExDelegate(CListBoxEx* box) : QStyledItemDelegate(box), box_(box) {}
  void paint(QPainter* g, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const int pic = box_->PictureOf(index.row());
    // An index outside m_Images gives a null pixmap, for which PaintListBoxItem draws text alone.
    const QPixmap p = pic >= 0 && pic < static_cast<int>(box_->m_Images.size())
                          ? box_->m_Images[static_cast<std::size_t>(pic)]
                          : QPixmap();
    PaintListBoxItem(*g, option.rect, index.data().toString(), p,
                     option.state.testFlag(QStyle::State_Selected), box_->m_clrHighlight,
                     box_->m_clrHighlightText, box_->m_clrWindow, box_->m_clrWindowText);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Keeps the width measured by the base class but fixes the height.
    s.setHeight(kItemHeight);
    return s;
  }

 private:
  CListBoxEx* box_;
};

// The pictures of the folder list: 0 the way up (".."), 1 a folder.
QPixmap FolderPicture(bool up) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setPen(QColor(128, 96, 0));
  g.setBrush(QColor(255, 214, 92));
  g.drawRect(1, 4, 13, 9);
  g.drawRect(1, 2, 5, 2);
  // Adds the upward arrow over the folder: a stem at x 8 and two strokes meeting at its top.
  if (up) {
    g.setPen(QPen(QColor(0, 0, 128), 2));
    g.drawLine(8, 11, 8, 6);
    g.drawLine(8, 6, 5, 9);
    g.drawLine(8, 6, 11, 9);
  }
  return p;
}

QPixmap IconPicture() {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setPen(QColor(64, 64, 64));
  g.setBrush(QColor(255, 255, 255));
  g.drawRect(3, 1, 10, 13);
  g.drawLine(5, 5, 11, 5);
  g.drawLine(5, 8, 11, 8);
  g.drawLine(5, 11, 9, 11);
  return p;
}

}  // namespace

void PaintListBoxItem(QPainter& g, const QRect& r, const QString& text, const QPixmap& picture,
                      bool selected, const QColor& highlight, const QColor& highlightText,
                      const QColor& window, const QColor& windowText) {
  // The first 18 pixels are kept for the picture and are not filled here, so the selection bar
  // covers just the text part.
  const QRect textArea(r.x() + 18, r.y(), r.width() - 18, r.height());
  g.fillRect(textArea, selected ? highlight : window);
  if (!picture.isNull()) {
    g.drawPixmap(r.x() + 1, r.y() + 1, picture);
    if (selected) {
      g.save();
      // Tints the picture a quarter towards the highlight, weaker than the half used for list
      // rows.
      g.setOpacity(0.25);
      g.fillRect(QRect(QPoint(r.x() + 1, r.y() + 1), picture.size()), highlight);
      g.restore();
    }
  }
  g.save();
  g.setPen(selected ? highlightText : windowText);
  g.drawText(textArea.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             text);
  g.restore();
}

CListBoxEx::CListBoxEx(QWidget* parent) : QListWidget(parent) {
  const QPalette& p = palette();
  m_clrHighlight = p.color(QPalette::Active, QPalette::Highlight);
  m_clrHighlightText = p.color(QPalette::Active, QPalette::HighlightedText);
  m_clrWindow = p.color(QPalette::Base);
  m_clrWindowText = p.color(QPalette::Text);
  setItemDelegate(new ListBoxExDelegate(this));
  setUniformItemSizes(true);
}

// Takes the place of the widget under parent whose object name is the id: its parent, geometry,
// layout slot, name and visibility. Items of the old widget are not carried over. Returns true at
// once if this list already holds the id, and false when parent is null or nothing has that name.
bool CListBoxEx::SubclassList(QWidget* parent, int id) {
  if (!parent) return false;
  QWidget* old = parent->findChild<QWidget*>(QString::number(id));
  if (!old || old == this) return old == this;
  QWidget* host = old->parentWidget();
  setParent(host);
  setGeometry(old->geometry());
  if (host && host->layout())
    if (QLayoutItem* item = host->layout()->replaceWidget(old, this)) delete item;
  // The old widget lives on until the event loop deletes it, so its name is cleared to let a
  // search by id find the new list.
  old->setObjectName(QString());
  setObjectName(QString::number(id));
  // setParent has hidden this list. isHidden tells whether the old widget was hidden explicitly,
  // which also holds while the dialog itself is not yet on screen.
  setVisible(!old->isHidden());
  old->hide();
  old->deleteLater();
  return true;
}

CFolderListBox::CFolderListBox(QWidget* parent) : CListBoxEx(parent) {
  m_Images = {FolderPicture(true), FolderPicture(false)};
}

int CFolderListBox::PictureOf(int row) const {
  const QListWidgetItem* it = item(row);
  // The comparison binds before the choice, so a missing row gets the plain folder picture, as any
  // name but ".." does.
  return it && it->text() == QStringLiteral("..") ? 0 : 1;
}

CIconListBox::CIconListBox(QWidget* parent) : CListBoxEx(parent) { m_Images = {IconPicture()}; }

// ---------------------------------------------------------------------------

std::vector<DriveEntry> DriveEntries(const std::vector<DriveEntry>& mounts,
                                     const std::vector<QByteArray>& fileSystemTypes,
                                     const QString& home) {
  static const char* const kVirtual[] = {
      "proc",        "sysfs",          "devtmpfs", "devpts",   "tmpfs",      "cgroup",
      "cgroup2",     "pstore",         "debugfs",  "tracefs",  "configfs",   "fusectl",
      "mqueue",      "hugetlbfs",      "overlay",  "squashfs", "autofs",     "bpf",
      "binfmt_misc", "nsfs",           "ramfs",    "efivarfs", "securityfs", "rpc_pipefs",
      "fuse.portal", "fuse.gvfsd-fuse"};
  // Mounts at or below these folders are left out as well, whatever their file system type.
  static const char* const kSystemFolders[] = {"/proc", "/sys", "/dev", "/run", "/snap", "/boot"};
  std::vector<DriveEntry> out;
  auto known = [&out](const QString& root) {
    return std::any_of(out.begin(), out.end(),
                       [&root](const DriveEntry& e) { return e.root == root; });
  };
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    // A mount without a matching type entry is treated as an ordinary file system.
    const QByteArray type = i < fileSystemTypes.size() ? fileSystemTypes[i] : QByteArray();
    if (std::any_of(std::begin(kVirtual), std::end(kVirtual),
                    [&type](const char* v) { return type == v; }))
      continue;
    const QString& root = mounts[i].root;
    // "/run/media/user/STICK" stays in the list despite "/run", as removable media are mounted
    // there. The added slash makes "/dev" match "/dev/shm" but not "/devices".
    const bool system =
        !root.startsWith(QStringLiteral("/run/media/")) &&
        std::any_of(std::begin(kSystemFolders), std::end(kSystemFolders), [&root](const char* f) {
          const QString folder = QString::fromLatin1(f);
          return root == folder || root.startsWith(folder + QLatin1Char('/'));
        });
    // When a root is mounted more than once, the first entry and its label are kept.
    if (system || root.isEmpty() || known(root)) continue;
    out.push_back(mounts[i]);
  }
  // The home folder is added last, unless a mount has exactly that root.
  if (!home.isEmpty() && !known(home)) out.push_back({QDir(home).dirName(), home});
  return out;
}

CDrvComboBox::CDrvComboBox(QWidget* parent) : QComboBox(parent) {}

int CDrvComboBox::FillDrives() {
  const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
  // Returns before clear, so the box keeps its former entries.
  if (volumes.isEmpty()) return -2;
  std::vector<DriveEntry> mounts;
  std::vector<QByteArray> types;
  for (const QStorageInfo& v : volumes) {
    if (!v.isValid()) continue;
    QString label = v.displayName();
    if (label.isEmpty()) label = v.rootPath();
    // mounts and types grow together, because DriveEntries pairs them by index.
    mounts.push_back({label, v.rootPath()});
    types.push_back(v.fileSystemType());
  }
  m_Drives = DriveEntries(mounts, types, QDir::homePath());
  clear();
  QFileIconProvider icons;
  for (const DriveEntry& d : m_Drives) {
    const bool isHome = d.root == QDir::homePath();
    addItem(icons.icon(isHome ? QFileIconProvider::Folder : QFileIconProvider::Drive), d.label,
            d.root);
  }
  // This last entry carries no path as data, which tells it from the drives. It is included in the
  // returned count but has no counterpart in m_Drives.
  addItem(QStringLiteral("フォルダ選択..."));
  return count();
}

// ---------------------------------------------------------------------------

namespace {
// These must equal the ids used in menu 237, since the states are set and the choice is carried
// out by id.
constexpr unsigned kUndo = 57643, kCut = 57635, kCopy = 57634, kPaste = 57637, kClear = 57632,
                   kSelectAll = 57642;
}

CRichEditX::CRichEditX(QWidget* parent) : QTextEdit(parent) {}

// Builds the menu from the first item of menu 237 and enables its commands for the present
// selection, clipboard and undo state. Returns null when the resource is absent or empty. The
// caller deletes the menu after use.
QMenu* CRichEditX::BuildContextMenu() {
  const res::Menu* m = res::FindMenu(237);
  if (!m || m->items.empty()) return nullptr;
  QMenu* menu = BuildPopupMenu(m->items.front(), this);
  const bool selection = textCursor().hasSelection();
  const std::pair<unsigned, bool> states[] = {{kUndo, document()->isUndoAvailable()},
                                              {kCut, selection},
                                              {kCopy, selection},
                                              {kPaste, canPaste()},
                                              {kClear, selection},
                                              {kSelectAll, !document()->isEmpty()}};
  for (const auto& [id, on] : states)
    if (QAction* a = FindMenuAction(menu, id)) a->setEnabled(on);
  return menu;
}

void CRichEditX::OnMenuCommand(unsigned id) {
  switch (id) {
    case kUndo:
      undo();
      break;
    case kCut:
      cut();
      break;
    case kCopy:
      copy();
      break;
    case kPaste:
      paste();
      break;
    case kClear:
      // Removes the selection without touching the clipboard, unlike cut.
      textCursor().removeSelectedText();
      break;
    case kSelectAll:
      selectAll();
      break;
    default:
      break;
  }
}

void CRichEditX::contextMenuEvent(QContextMenuEvent* e) {
  const QPoint at =
      e->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(5, 5)) : e->globalPos();
  QMenu* menu = BuildContextMenu();
  if (!menu) return;
  m_bMenuOpen = true;
  viewport()->setCursor(Qt::ArrowCursor);
  unsigned id = 0;
  // When set, this callback picks the id in place of the blocking exec.
  if (chooseForTest) {
    id = chooseForTest(menu, at);
  } else if (QAction* a = menu->exec(at)) {
    id = a->data().toUInt();
  }
  viewport()->setCursor(Qt::IBeamCursor);
  m_bMenuOpen = false;
  // The id was copied out beforehand, as the action goes with the menu. The command runs last,
  // with the cursor and m_bMenuOpen already restored; 0 means that nothing was chosen.
  delete menu;
  if (id) OnMenuCommand(id);
}

// ---------------------------------------------------------------------------

std::string TextFileBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  std::size_t start = 0;
  // Copies the text up to a CR, writes CR LF and goes on behind the pair. For "ab", CR LF, "cd"
  // the CR is at 2, start becomes 4 and "cd" is appended after the loop. Text without a CR passes
  // unchanged.
  for (;;) {
    const std::size_t cr = text.find('\r', start);
    if (cr == std::string_view::npos) break;
    out.append(text.substr(start, cr - start));
    out.append("\r\n");
    start = cr + 2;  // the CR and the character after it
    // Needed for a CR as the last character: start would lie beyond the end, and substr would
    // throw.
    if (start >= text.size()) return out;
  }
  out.append(text.substr(start));
  return out;
}

// A given text wins over the window and is written as the bytes it holds, without conversion to
// CP932. Without text the window's content is converted, and with neither an empty file is
// written.
bool FsWriteTextFile(const std::string* text, QWidget* window, const std::filesystem::path& path) {
  std::string bytes;
  if (text) {
    bytes = *text;
  } else if (window) {
    QString t;
    if (auto* te = qobject_cast<QTextEdit*>(window)) t = te->toPlainText();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(window)) t = pe->toPlainText();
    else if (auto* le = qobject_cast<QLineEdit*>(window)) t = le->text();
    else t = window->windowTitle();
    // The window's lines as an edit control holds them: CR LF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The pairs were reduced to LF first; otherwise an existing CR LF would turn into CR CR LF
    // here.
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    bytes = cw::Utf8ToCp932(t.toStdString());
  }
  // On failure the user is told the path here, so the caller need not report it again.
  if (!cw::WriteFileAtomically(path, TextFileBytes(bytes))) {
    cw::ReportError("ファイルに書き込めません。", path.string());
    return false;
  }
  return true;
}

}  // namespace tv
