/*
 * Lays out and paints a row of panes in place of QStatusBar's own content, and reports clicks on
 * them. Painting, hit tests, tool tips and progress bars all take their rectangles from PaneRects,
 * which works them out anew from panes_ at every call, so no stored layout can go stale. Setters
 * that can alter the layout end in Changed, while text and icon setters repaint just their pane. A
 * click is a press and a release on the same pane and goes out through onPaneClick.
 * StatusPaneAction is a stateless table that the bar itself does not consult.
 */
#include "cad/shell/frame/status_bar.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>

#include "cad/shell/frame/print_job.h"
#include "cad/shell/frame/ui_globals.h"
#include "cad/res/ids/command_ids.h"

namespace tv {
namespace {
constexpr int kPad = 3;  // inner margin each side of a pane
constexpr int kGap = 2;  // between panes
constexpr int kIconPart = 16;  // the icon part of a pane, for clicks
}  // namespace

// The last pane is judged by its left edge alone: neither p.y() nor lowest is looked at for it.
// Panes of width 0 elsewhere contain no point and so are passed over.
int PaneHitTest(const std::vector<QRect>& rects, QPoint p, int lowest) {
  const int n = static_cast<int>(rects.size());
  if (n == 0) return -1;
  const QRect& last = rects[static_cast<std::size_t>(n - 1)];
  if (p.x() >= last.left()) return n - 1;
  for (int i = n - 2; i >= std::max(lowest, 0); --i) {
    if (rects[static_cast<std::size_t>(i)].contains(p)) return i;
  }
  return -1;
}

// Maps a click to an action without carrying it out. For pane 107, a left click on the icon part
// gives ID_CHOOSE_LAYER_GROUP and a right click there gives menu 291. An id that is not in the
// table gives the kind None.
StatusClickAction StatusPaneAction(unsigned paneId, bool right, bool iconPart, bool unitStatus) {
  using K = StatusClickAction;
  auto cmd = [](unsigned id) { return StatusClickAction{K::Command, id}; };
  auto menu = [](unsigned id) { return StatusClickAction{K::Menu, id}; };
  switch (paneId) {
    case 0:
      return right ? StatusClickAction{} : cmd(ID_HELP);
    case 106:
      return right ? StatusClickAction{} : StatusClickAction{K::NoteMessage, 0};
    case 107:
      if (!right) return cmd(iconPart ? ID_CHOOSE_LAYER_GROUP : ID_LAYER_LIST);
      return iconPart ? menu(291) : cmd(ID_LAYER_GROUP_SPLIT_DISPLAY_MODE);
    case 108:
      if (!right) return cmd(iconPart ? ID_CHOOSE_LAYER : ID_LAYER_SETTINGS);
      return iconPart ? menu(290) : cmd(ID_LAYER_SPLIT_DISPLAY_MODE);
    case 109:
      if (!right)
        return cmd(iconPart ? ID_SELECT_WRITE_PARTIAL_DRAWING : ID_PARTIAL_DRAWING_SETTINGS);
      return iconPart ? menu(292) : cmd(ID_PARTIAL_DRAWING_SPLIT_DISPLAY_MODE);
    case 110:
    case 111:
      return right ? StatusClickAction{} : cmd(ID_DRAG_DISPLAY_SETTINGS);
    case 112:
      return cmd(right ? ID_CHANGE_PAPER_AND_SCALE : ID_PAPER_SETTING);
    case 113:
      return cmd(right ? ID_SCALE_OPTIONS : ID_SCALE_SETTINGS);
    case 114:
      // The right button is settled first, so unitStatus matters for left clicks only.
      if (right) return cmd(ID_CYCLE_UNITS_AND_ZOOM);
      return unitStatus ? cmd(ID_UNITS_SETTINGS) : menu(277);
    case 115:
      if (right) return cmd(ID_TOGGLE_AXIS_ANGLE);
      return cmd(iconPart ? ID_TOGGLE_AXIS_ANGLE : ID_AXIS_ANGLE_SETTINGS);
    default:
      return {};
  }
}

CKoStatusBar::CKoStatusBar(QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(false);
  setMouseTracking(false);
}

CKoStatusBar::~CKoStatusBar() = default;

// Replaces all panes. The new ones have width 0 and the normal style, so they take up no room
// until a width or the stretch style is set.
bool CKoStatusBar::SetIndicators(const std::vector<unsigned>& ids) {
  // The progress bars are child widgets of the status bar; clearing the vector alone would leave
  // them on screen.
  for (Pane& p : panes_) delete p.progress;
  panes_.clear();
  for (unsigned id : ids) {
    Pane p;
    p.id = id;
    panes_.push_back(p);
  }
  Changed();
  return true;
}

// With duplicate ids the first pane wins. The -1 for an unknown id can go straight into the index
// methods, which reject it through Valid.
int CKoStatusBar::CommandToIndex(unsigned id) const {
  for (int i = 0; i < GetCount(); ++i)
    if (panes_[static_cast<std::size_t>(i)].id == id) return i;
  return -1;
}

// The 0 for a bad index is also an id that StatusPaneAction handles, so the result alone does not
// reveal a bad index.
unsigned CKoStatusBar::GetItemID(int index) const {
  return Valid(index) ? panes_[static_cast<std::size_t>(index)].id : 0;
}

// The width is that of the content, without the margins that PaneRects adds. Negative widths
// become 0, which hides the pane unless it is the stretch pane.
void CKoStatusBar::SetPaneInfo(int index, unsigned id, unsigned style, int width) {
  if (!Valid(index)) return;
  Pane& p = panes_[static_cast<std::size_t>(index)];
  p.id = id;
  p.style = style;
  p.width = std::max(width, 0);
  Changed();
}

// A bad index leaves the three outputs as they were, so the caller should initialise them.
void CKoStatusBar::GetPaneInfo(int index, unsigned& id, unsigned& style, int& width) const {
  if (!Valid(index)) return;
  const Pane& p = panes_[static_cast<std::size_t>(index)];
  id = p.id;
  style = p.style;
  width = p.width;
}

unsigned CKoStatusBar::GetPaneStyle(int index) const {
  return Valid(index) ? panes_[static_cast<std::size_t>(index)].style : 0;
}

void CKoStatusBar::SetPaneStyle(int index, unsigned style) {
  if (!Valid(index)) return;
  panes_[static_cast<std::size_t>(index)].style = style;
  Changed();
}

int CKoStatusBar::GetPaneWidth(int index) const {
  return Valid(index) ? panes_[static_cast<std::size_t>(index)].width : 0;
}

void CKoStatusBar::SetPaneWidth(int index, int width) {
  if (!Valid(index)) return;
  panes_[static_cast<std::size_t>(index)].width = std::max(width, 0);
  Changed();
}

QString CKoStatusBar::GetPaneText(int index) const {
  return Valid(index) ? panes_[static_cast<std::size_t>(index)].text : QString();
}

// The text does not influence the pane's width, so repainting the pane is enough. Setting the same
// text again costs no repaint, which suits frequent updates.
void CKoStatusBar::SetPaneText(int index, const QString& text) {
  if (!Valid(index)) return;
  Pane& p = panes_[static_cast<std::size_t>(index)];
  if (p.text == text) return;
  p.text = text;
  update(GetItemRect(index));
}

void CKoStatusBar::SetPaneIcon(int index, const QPixmap& icon) {
  if (!Valid(index)) return;
  panes_[static_cast<std::size_t>(index)].icon = icon;
  update(GetItemRect(index));
}

QPixmap CKoStatusBar::GetPaneIcon(int index) const {
  return Valid(index) ? panes_[static_cast<std::size_t>(index)].icon : QPixmap();
}

void CKoStatusBar::SetTipText(int index, const QString& tip) {
  if (Valid(index)) panes_[static_cast<std::size_t>(index)].tip = tip;
}

QString CKoStatusBar::GetTipText(int index) const {
  return Valid(index) ? panes_[static_cast<std::size_t>(index)].tip : QString();
}

// In a bar 400 wide with a stretch pane followed by panes of width 50 and 100, fixed is 2 + 58 +
// 108 = 168 and the stretch pane gets 400 - 168 - 2 = 230. The panes then start at x = 2, 234 and
// 292, and the last one ends 2 pixels before the right edge.
std::vector<QRect> CKoStatusBar::PaneRects() const {
  std::vector<QRect> rects(panes_.size());
  const int top = 2;
  const int h = std::max(height() - 3, 1);
  // Fixed panes first; the stretch pane takes what is left.
  int fixed = kGap;
  int stretch = -1;
  for (std::size_t i = 0; i < panes_.size(); ++i) {
    const Pane& p = panes_[i];
    // Only the first pane with this style stretches; further ones count with their own width.
    if ((p.style & SBPS_STRETCH) && stretch < 0) {
      stretch = static_cast<int>(i);
      continue;
    }
    if (p.width > 0) fixed += p.width + 2 * kPad + kGap;
  }
  int x = kGap;
  for (std::size_t i = 0; i < panes_.size(); ++i) {
    const Pane& p = panes_[i];
    int w = p.width > 0 ? p.width + 2 * kPad : 0;
    // The pane's own width is its minimum, so in a narrow bar the panes after it run past the
    // right edge.
    if (static_cast<int>(i) == stretch) w = std::max(w, width() - fixed - kGap);
    rects[i] = QRect(x, top, w, h);
    // A hidden pane uses neither width nor gap but keeps its entry, so that rectangle and pane
    // indexes match.
    if (w > 0) x += w + kGap;
  }
  return rects;
}

QRect CKoStatusBar::GetItemRect(int index) const {
  if (!Valid(index)) return {};
  return PaneRects()[static_cast<std::size_t>(index)];
}

// Calling this again for a pane that has a bar reuses it with the new range and starts again at 0.
void CKoStatusBar::EnablePaneProgressBar(int index, int total, bool displayText) {
  if (!Valid(index)) return;
  Pane& p = panes_[static_cast<std::size_t>(index)];
  if (total <= 0) {
    delete p.progress;
    p.progress = nullptr;
    update();
    return;
  }
  if (!p.progress) p.progress = new QProgressBar(this);
  p.progress->setRange(0, total);
  p.progress->setValue(0);
  p.progress->setTextVisible(displayText);
  // The bar gets its place before it is shown, so that it does not appear at a default position
  // first.
  PlaceProgressBars();
  p.progress->show();
}

void CKoStatusBar::SetPaneProgress(int index, int pos) {
  if (Valid(index) && panes_[static_cast<std::size_t>(index)].progress)
    panes_[static_cast<std::size_t>(index)].progress->setValue(pos);
}

QProgressBar* CKoStatusBar::PaneProgressBar(int index) const {
  return Valid(index) ? panes_[static_cast<std::size_t>(index)].progress : nullptr;
}

int CKoStatusBar::TextWidth(const QString& text) const {
  return fontMetrics().horizontalAdvance(text);
}

QSize CKoStatusBar::sizeHint() const {
  const int h = std::max(fontMetrics().height(), 16) + 8;
  return QSize(400, h);
}

// A minimum width of 0 lets the bar shrink below the total width of its panes.
QSize CKoStatusBar::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

// The inset of 1 pixel keeps the pane's border visible around the progress bar.
void CKoStatusBar::PlaceProgressBars() {
  std::vector<QRect> rects = PaneRects();
  for (std::size_t i = 0; i < panes_.size(); ++i) {
    if (panes_[i].progress) panes_[i].progress->setGeometry(rects[i].adjusted(1, 1, -1, -1));
  }
}

void CKoStatusBar::Changed() {
  PlaceProgressBars();
  update();
}

void CKoStatusBar::resizeEvent(QResizeEvent* e) {
  QStatusBar::resizeEvent(e);
  PlaceProgressBars();
}

// QStatusBar's own painting is not called, so text given to showMessage does not appear.
void CKoStatusBar::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.fillRect(rect(), palette().window());
  const std::vector<QRect> rects = PaneRects();
  const QColor shadow = palette().color(QPalette::Mid);
  const QColor light = palette().color(QPalette::Light);
  for (std::size_t i = 0; i < panes_.size(); ++i) {
    const Pane& p = panes_[i];
    const QRect r = rects[i];
    if (r.width() <= 0) continue;
    // Dark lines at the top and left with light ones at the bottom and right make the pane look
    // sunken.
    if (!(p.style & SBPS_NOBORDERS)) {
      g.setPen(shadow);
      g.drawLine(r.topLeft(), r.topRight());
      g.drawLine(r.topLeft(), r.bottomLeft());
      g.setPen(light);
      g.drawLine(r.bottomLeft(), r.bottomRight());
      g.drawLine(r.topRight(), r.bottomRight());
    }
    if (p.progress) continue;
    int x = r.left() + kPad;
    if (!p.icon.isNull()) {
      // The size is taken in device-independent pixels: an icon of 32 pixels with a ratio of 2
      // takes up 16.
      const QSize s = p.icon.deviceIndependentSize().toSize();
      g.drawPixmap(x, r.top() + (r.height() - s.height()) / 2, p.icon);
      x += s.width() + 2;
    }
    // The disabled style suppresses the text only; the icon has already been drawn.
    if ((p.style & SBPS_DISABLED) || p.text.isEmpty()) continue;
    g.setPen(palette().color(QPalette::WindowText));
    const QRect tr(x, r.top(), r.right() - kPad - x + 1, r.height());
    // Clipping keeps a long text out of the next pane, and it must be off again before that pane's
    // border is drawn.
    g.setClipRect(r);
    g.drawText(tr, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, p.text);
    g.setClipping(false);
  }
}

void CKoStatusBar::mousePressEvent(QMouseEvent* e) {
  if (clicksIgnored && clicksIgnored()) return;
  if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
    m_nPressedPane = HitTest(e->position().toPoint(), 0);
}

void CKoStatusBar::mouseReleaseEvent(QMouseEvent* e) {
  if (clicksIgnored && clicksIgnored()) return;
  const bool right = e->button() == Qt::RightButton;
  if (!right && e->button() != Qt::LeftButton) return;
  const QPoint pt = e->position().toPoint();
  // For the right button the search stops at index 2, so panes 0 and 1 do not react to it unless
  // one of them is the last pane.
  const int hit = HitTest(pt, right ? 2 : 0);
  const int pressed = m_nPressedPane;
  // Cleared before the callback, which may open a menu and so run further events before it
  // returns.
  m_nPressedPane = -1;
  if (hit < 0 || hit != pressed) return;
  const QRect r = GetItemRect(hit);
  // Measured from the pane's left edge, whether or not the pane has an icon at the time.
  const bool iconPart = pt.x() - r.left() < kIconPart;
  if (onPaneClick) onPaneClick(hit, right, iconPart);
}

bool CKoStatusBar::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* he = static_cast<QHelpEvent*>(e);
    if (tipsEnabled && !tipsEnabled()) {
      QToolTip::hideText();
      e->ignore();
      return true;
    }
    const int hit = HitTest(he->pos(), 0);
    const QString tip = hit >= 0 ? GetTipText(hit) : QString();
    if (tip.isEmpty()) {
      QToolTip::hideText();
      e->ignore();
    } else {
      // Given the pane's rectangle, Qt hides the tip as soon as the cursor leaves the pane.
      QToolTip::showText(he->globalPos(), tip, this, GetItemRect(hit));
    }
    return true;
  }
  return QStatusBar::event(e);
}

}  // namespace tv
