/*
 * Paints push buttons that draw their own face and runs the dialogs and menus behind them. A paint
 * goes from paintEvent through Render, which takes a snapshot from ItemState and hands it to the
 * class's DrawItem; the frame is painted first and returns the content rectangle for the swatch,
 * picture or letter. The free functions get their input as arguments, so the same rules work on
 * any painter. Colour buttons store a new colour only after their dialog, or the hook set in its
 * place, reports OK. Each Subclass call starts with SubclassDlgItem and sets its own fields only
 * if that succeeds.
 */
#include "cad/shell/widgets/owner_buttons.h"

#include <QColorDialog>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

#include "cad/res/res.h"
#include "cad/shell/frame/menu_bar.h"
#include "cad/shell/frame/shell_images.h"
#include "cad/shell/frame/ui_globals.h"
#include "cad/shell/widgets/palette_colors.h"
#include "cad/shell/widgets/palette_dlgs.h"
#include "cad/shell/widgets/pixel_rects.h"

namespace tv {

namespace {

using pixel::Bottom;
using pixel::Edges;
using pixel::FrameRect;
using pixel::Right;

// Two-colour edge: top and left in a, bottom and right in b.
void Edge(QPainter& g, const QRect& r, const QColor& a, const QColor& b) {
  if (r.width() <= 0 || r.height() <= 0) return;
  // The a lines stop one pixel short, so the top-right and bottom-left corners belong to b. A
  // rectangle 2 pixels wide becomes one column of each colour, which DrawColorIndexContent uses
  // for its separator.
  g.fillRect(QRect(r.x(), r.y(), r.width() - 1, 1), a);
  g.fillRect(QRect(r.x(), r.y(), 1, r.height() - 1), a);
  g.fillRect(QRect(r.x(), Bottom(r) - 1, r.width(), 1), b);
  g.fillRect(QRect(Right(r) - 1, r.y(), 1, r.height()), b);
}

// A line from p0 up to, not including, p1 (horizontal, vertical or 45°).
void LineTo(QPainter& g, int x0, int y0, int x1, int y1) {
  // drawLine paints both end points, so the end moves back one step towards the start. From (10,
  // 5) to (5, 0) the step is (-1, -1) and the last pixel is (6, 1). Equal ends give no step and
  // nothing is drawn.
  const int dx = (x1 > x0) - (x1 < x0), dy = (y1 > y0) - (y1 < y0);
  if (dx == 0 && dy == 0) return;
  g.drawLine(x0, y0, x1 - dx, y1 - dy);
}

void DrawFocusRect(QPainter& g, const QRect& r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  QPen pen(Qt::black, 0, Qt::DotLine);
  g.save();
  g.setPen(pen);
  g.setBrush(Qt::NoBrush);
  // The outline of drawRect reaches one pixel past the rectangle's width and height; the shrink
  // keeps the dots inside r.
  g.drawRect(r.adjusted(0, 0, -1, -1));
  g.restore();
}

}  // namespace

OwnerBtnColors OwnerBtnColors::FromPalette(const QPalette& p) {
  OwnerBtnColors c;
  c.face = p.color(QPalette::Button);
  c.shadow = p.color(QPalette::Dark);
  c.darkShadow = p.color(QPalette::Shadow);
  c.light = p.color(QPalette::Midlight);
  c.highlight = p.color(QPalette::Light);
  c.text = p.color(QPalette::ButtonText);
  c.grayText = p.color(QPalette::Disabled, QPalette::ButtonText);
  return c;
}

// Two separate paths: a style paints the whole bevel from the option flags and ignores c, while a
// null style paints the classic face from c alone. Callers must place their drawing by the
// returned rectangle, since it depends on the path, the pressed state and the focus.
QRect DrawOwnerFrame(QPainter& g, const OwnerItemState& s, const OwnerBtnColors& c, QStyle* style,
                     const QWidget* w) {
  QRect content = s.rect;
  if (style) {
    QStyleOptionButton opt;
    opt.rect = s.rect;
    opt.palette = w ? w->palette() : QPalette();
    opt.state = QStyle::State_Raised;
    if (!s.disabled) opt.state |= QStyle::State_Enabled;
    if (s.selected) opt.state |= QStyle::State_Sunken | QStyle::State_On;
    if (s.hover) opt.state |= QStyle::State_MouseOver;
    if (s.focus || s.focusAction) opt.state |= QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_PushButtonBevel, &opt, &g, w);
    return content.adjusted(1, 0, -1, 0);
  }
  const bool focused = s.focus || s.focusAction;
  if (s.selected) {
    g.fillRect(s.rect.adjusted(2, 2, -2, -2), c.face);
    // The pressed content keeps the full item size and moves one pixel right and down, so whatever
    // is placed by it moves along.
    content.translate(1, 1);
  } else {
    QRect r = s.rect;
    // Focus pushes the raised edges in by one pixel. An 80 x 24 item returns content at (2, 2) of
    // 76 x 20 without focus, and at (3, 3) of 74 x 18 with it.
    if (focused) r = r.adjusted(1, 1, -1, -1);
    if (s.disabled) {
      FrameRect(g, r, c.shadow);
      g.fillRect(r.adjusted(1, 1, -1, -1), c.face);
    } else {
      Edge(g, r, c.highlight, c.darkShadow);
      Edge(g, r.adjusted(1, 1, -1, -1), c.light, c.shadow);
      g.fillRect(r.adjusted(2, 2, -2, -2), c.face);
    }
    content = r.adjusted(2, 2, -2, -2);
  }
  if (focused) {
    DrawFocusRect(g, content.adjusted(4, 4, -4, -4));
    FrameRect(g, content, c.darkShadow);
    if (s.selected) FrameRect(g, content.adjusted(1, 1, -1, -1), c.shadow);
  }
  return content;
}

void DrawColorBtnItem(QPainter& g, const OwnerItemState& s, const OwnerBtnColors& c,
                      std::uint32_t color, QStyle* style, const QWidget* w) {
  const QRect content = DrawOwnerFrame(g, s, c, style, w);
  // The frame is already painted here, so a disabled button or one without a colour shows a bare
  // face.
  if (s.disabled || color == kFreeColor) return;
  const QRect r = content.adjusted(4, 4, -4, -4);
  FrameRect(g, r, QColor(128, 128, 128));
  const QRect in = r.adjusted(1, 1, -1, -1);
  if (in.width() > 0 && in.height() > 0) g.fillRect(in, PaletteQColor(color));
}

void DrawColorIndexContent(QPainter& g, const QRect& content, bool enabled, int index,
                           const std::uint32_t* table, const OwnerBtnColors& c) {
  const int right = Right(content), bottom = Bottom(content);
  Edge(g, Edges(right - 13, content.y() + 4, right - 11, bottom - 3), enabled ? c.text : c.grayText,
       c.highlight);
  g.save();
  g.setPen(QPen(enabled ? c.text : c.grayText, 0));
  // The centre is counted from coordinate 0, so content must be in item coordinates: a bottom of
  // 22 gives m = 11.
  const int m = bottom / 2;
  // The exclusive ends make the cross symmetric: both strokes cover x from right - 9 to right - 5
  // and y from m - 2 to m + 2, a 5 x 5 figure around m.
  LineTo(g, right - 5, m + 2, right - 10, m - 3);
  LineTo(g, right - 5, m - 2, right - 10, m + 3);
  g.restore();
  // The separator and cross are drawn in every state; only the swatch needs a colour. The range
  // check guards the read of table[index], so a table must cover each index from 0 to 255 that is
  // used with it.
  if (!enabled || index < 0 || index > 255 || !table) return;
  const QRect r = Edges(content.x() + 5, content.y() + 4, right - 16, bottom - 4);
  FrameRect(g, r, c.darkShadow);
  const QRect in = r.adjusted(1, 1, -1, -1);
  if (in.width() > 0 && in.height() > 0) g.fillRect(in, PaletteQColor(table[index]));
}

std::vector<QLine> MenuArrowLines(QSize item, bool right, double scale) {
  // Sizes are rounded to the nearest pixel: scale 1 gives 4 lines with a base of 7, scale 1.5
  // gives 6 lines with a base of 11.
  const int a = static_cast<int>(std::floor(4 * scale + 0.5));
  const int b = static_cast<int>(std::floor(7 * scale + 0.5));
  const int cx = item.width() / 2, cy = item.height() / 2;
  std::vector<QLine> lines;
  for (int k = 0; k < a; ++k) {
    if (!right) {
      // Each line loses one pixel at both ends, which forms the triangle. For a 40 x 20 item at
      // scale 1, x0 is 16 and the lines at y = 8 to 11 are 7, 5, 3 and 1 pixels long. At scale 2
      // the last line has equal ends, and LineTo skips it.
      const int y = cy - a / 2 + k, x0 = cx - 1 - b / 2;
      lines.emplace_back(x0 + k, y, x0 + b - k, y);
    } else {
      const int x = cx - a / 2 + k, y0 = cy - b / 2;
      lines.emplace_back(x, y0 + k, x, y0 + b - k);
    }
  }
  return lines;
}

QPoint MenuButtonMenuPoint(const QRect& button, bool right) {
  return right ? QPoint(Right(button), button.y()) : QPoint(button.x(), Bottom(button));
}

BmpButtonLayout LayoutBmpButton(const QRect& content, QSize bitmap) {
  BmpButtonLayout l;
  // floor rounds down for negative values too: a bitmap of 18 in a content of 15 gives -2, where
  // integer division would give -1. The bitmap then starts above the content, while the margin
  // stays at 6 or more.
  const int free = static_cast<int>(std::floor((content.height() - bitmap.height()) / 2.0));
  l.y = content.y() + free;
  l.margin = std::max(free, 6);
  l.x = content.x() + l.margin;
  l.textRect = content;
  // Only the left edge moves; the right edge stays. With a content height of 20 and a 16 x 16
  // bitmap, free is 2, margin 6 and the text starts 3 + 16 = 19 pixels in. Without a bitmap,
  // margin is 10 and the text starts 5 pixels in.
  l.textRect.setLeft(content.x() + l.margin / 2 + bitmap.width());
  return l;
}

QImage BmpTransparent(const QImage& bitmap) {
  // This format keeps colour unmultiplied by alpha, four bytes a pixel, so the loop can compare
  // raw values. Writing goes to img's own pixels and leaves the caller's bitmap unchanged; a null
  // bitmap has no rows and comes back null.
  QImage img = bitmap.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & 0xFFFFFF) == 0xC0C0C0) line[x] = 0;
  }
  return img;
}

void DrawBmpContent(QPainter& g, const QRect& content, const QImage& bitmap, const QString& caption,
                    bool enabled, const OwnerBtnColors& c, const QColor& under) {
  const BmpButtonLayout l = LayoutBmpButton(content, bitmap.size());
  if (!bitmap.isNull()) {
    const QImage pic = BmpTransparent(bitmap);
    if (enabled) {
      g.drawImage(l.x, l.y, pic);
    } else {
      // The picture is first laid on an opaque ground of the colour under, then the whole tile is
      // faded. Where under matches the face behind it, the see-through parts blend into that face
      // and no box shows.
      QImage tmp(bitmap.size(), QImage::Format_ARGB32);
      tmp.fill(under);
      {
        // The inner scope ends this painter before tmp is drawn as a source.
        QPainter t(&tmp);
        t.drawImage(0, 0, pic);
      }
      g.save();
      g.setOpacity(112 / 255.0);
      g.drawImage(l.x, l.y, tmp);
      g.restore();
    }
  }
  g.save();
  g.setPen(enabled ? c.text : c.grayText);
  g.drawText(l.textRect, Qt::AlignCenter | Qt::TextSingleLine, caption);
  g.restore();
}

// ---------------------------------------------------------------------------

COwnerBtn::COwnerBtn(QWidget* parent) : QPushButton(parent) {
  const QPalette& p = palette();
  // These three colours are fixed at construction, and Colors() lays them over the current
  // palette. A later palette change therefore reaches the light, highlight and text colours but
  // not these, until someone sets the members.
  m_clrFace = p.color(QPalette::Button);
  m_clrShadow = p.color(QPalette::Dark);
  m_clrDkShadow = p.color(QPalette::Shadow);
  // Without tracking, move events come only while a mouse button is held, and mouseMoveEvent could
  // not notice a plain hover.
  setMouseTracking(true);
}

OwnerBtnColors COwnerBtn::Colors() const {
  OwnerBtnColors c = OwnerBtnColors::FromPalette(palette());
  c.face = m_clrFace;
  c.shadow = m_clrShadow;
  c.darkShadow = m_clrDkShadow;
  return c;
}

OwnerItemState COwnerBtn::ItemState() const {
  OwnerItemState s;
  s.rect = rect();
  // A checkable button that is checked looks the same as one held down.
  s.selected = isDown() || (isCheckable() && isChecked());
  s.focus = hasFocus();
  s.disabled = !isEnabled();
  s.hover = m_bHover;
  return s;
}

QRect COwnerBtn::DrawFrame(QPainter& g, const OwnerItemState& s) {
  return DrawOwnerFrame(g, s, Colors(), m_bThemed ? style() : nullptr, this);
}

void COwnerBtn::Render(QPainter& g) { DrawItem(g, ItemState()); }

void COwnerBtn::paintEvent(QPaintEvent*) {
  QPainter g(this);
  Render(g);
}

void COwnerBtn::mouseMoveEvent(QMouseEvent* e) {
  // Only the first move after entering asks for a repaint; leaveEvent resets the flag for the next
  // entry.
  if (!m_bHover) {
    m_bHover = true;
    ++m_nHoverRepaints;
    update();
  }
  QPushButton::mouseMoveEvent(e);
}

void COwnerBtn::leaveEvent(QEvent* e) {
  if (m_bHover) {
    m_bHover = false;
    ++m_nHoverRepaints;
    update();
  }
  QPushButton::leaveEvent(e);
}

// Swaps this button in for an existing child. The order matters: the old control's place, text and
// states are read while it is still intact, then its name is passed on, and last it is hidden and
// deleted. Being called again once this button holds the id returns true and changes nothing.
bool COwnerBtn::SubclassDlgItem(QWidget* parent, int id) {
  if (!parent) return false;
  QWidget* old = parent->findChild<QWidget*>(QString::number(id));
  if (!old || old == this) return old == this;
  // The control may sit deeper than parent, as findChild searches the whole tree. Its geometry is
  // relative to its direct parent, so this button must go to that same parent.
  QWidget* host = old->parentWidget();
  setParent(host);
  setGeometry(old->geometry());
  if (auto* b = qobject_cast<QAbstractButton*>(old)) {
    setText(b->text());
    setCheckable(b->isCheckable());
  }
  setEnabled(old->isEnabled());
  setToolTip(old->toolTip());
  if (host && host->layout()) {
    // replaceWidget hands back the layout item of the old widget, which the caller has to delete;
    // null means that the layout did not hold it.
    if (QLayoutItem* item = host->layout()->replaceWidget(old, this)) delete item;
  }
  // The old widget lives on until deleteLater takes effect. Clearing its name first keeps a search
  // for this id from finding it instead of the new button.
  old->setObjectName(QString());
  setObjectName(QString::number(id));
  // setParent hid this button, so it must be shown again. isHidden tells whether the control
  // itself was hidden; isVisible would also be false just because the dialog is not yet open. This
  // has to be read before old->hide().
  setVisible(!old->isHidden());
  old->hide();
  old->deleteLater();
  return true;
}

// ---------------------------------------------------------------------------

bool CColorBtn::SubclassColorItem(QWidget* parent, int id, std::uint32_t color) {
  if (!SubclassDlgItem(parent, id)) return false;
  m_Color = color;
  return true;
}

void CColorBtn::DrawItem(QPainter& g, const OwnerItemState& s) {
  // DrawColorBtnItem paints the frame itself, so DrawFrame is not called here.
  DrawColorBtnItem(g, s, Colors(), m_Color, m_bThemed ? style() : nullptr, this);
}

// Qt's dialog always shows its custom colours: fullOpen asks nothing more.
bool RunColorDialog(std::uint32_t& rgb, bool /*fullOpen*/, QWidget* parent) {
  QColorDialog dlg(PaletteQColor(rgb), parent);
  dlg.setOption(QColorDialog::DontUseNativeDialog, true);
  // On cancel rgb keeps its value; on OK PaletteRef stores red, green and blue and drops alpha.
  if (dlg.exec() != QDialog::Accepted) return false;
  rgb = PaletteRef(dlg.selectedColor());
  return true;
}

CColorStdBtn::CColorStdBtn(QWidget* parent) : CColorBtn(parent) {
  connect(this, &QPushButton::clicked, this, &CColorStdBtn::OnClicked);
}

void CColorStdBtn::OnClicked() {
  std::uint32_t rgb = 0;
  const bool ok =
      runColorDialog ? runColorDialog(rgb, false, window()) : RunColorDialog(rgb, false, window());
  if (!ok) return;
  SetColor(rgb);
}

CColor256Btn::CColor256Btn(QWidget* parent) : CColorBtn(parent) {
  connect(this, &QPushButton::clicked, this, &CColor256Btn::OnClicked);
}

void CColor256Btn::OnClicked() {
  PaletteColors pc = ProgramPalette();
  int index = -1;
  // Free entries read as kFreeColor, so without this test a button without a colour would match
  // the first free entry. If several entries hold the colour, the lowest index wins; if none does,
  // index stays -1.
  if (m_Color != kFreeColor)
    for (int i = 0; i < 256; ++i)
      if (pc.At(i) == m_Color) {
        index = i;
        break;
      }
  bool ok;
  if (runPalette) {
    ok = runPalette(index, window());
  } else {
    CPalletDlg dlg(pc, window());
    dlg.m_nCurrent = index;
    ok = dlg.DoModal() == QDialog::Accepted;
    index = dlg.m_nCurrent;
  }
  // OK with nothing chosen leaves the colour alone. An index of a free entry gives kFreeColor,
  // which is painted as a bare face.
  if (!ok || index < 0) return;
  SetColor(pc.At(index));
}

CColorIndexBtn::CColorIndexBtn(QWidget* parent) : COwnerBtn(parent) {
  const QPalette& p = palette();
  m_clrText = p.color(QPalette::ButtonText);
  m_clrGrayText = p.color(QPalette::Disabled, QPalette::ButtonText);
  m_clrHighlight = p.color(QPalette::Light);
}

bool CColorIndexBtn::SubclassWithIndex(QWidget* parent, int id, const std::uint32_t* table,
                                       int index) {
  if (!SubclassDlgItem(parent, id)) return false;
  // Only the pointer is kept: the table must outlive the button or be replaced before it goes.
  m_pColorTable = table;
  m_nColorIndex = index;
  return true;
}

void CColorIndexBtn::SetColorIndex(int index) {
  m_nColorIndex = index;
  update();
}

void CColorIndexBtn::DrawItem(QPainter& g, const OwnerItemState& s) {
  const QRect content = DrawFrame(g, s);
  OwnerBtnColors c = Colors();
  c.text = m_clrText;
  c.grayText = m_clrGrayText;
  c.highlight = m_clrHighlight;
  const std::uint32_t* table = m_pColorTable;
  PaletteColors pc;
  // The program's palette is fetched again at each paint, so the swatch follows changes to its
  // entries after the next repaint.
  if (!table) {
    pc = ProgramPalette();
    table = pc.table ? pc.table->data() : nullptr;
  }
  DrawColorIndexContent(g, content, !s.disabled, m_nColorIndex, table, c);
}

void CClearButton::DrawItem(QPainter& g, const OwnerItemState& s) {
  const QRect content = DrawFrame(g, s).adjusted(2, 3, -2, -3);
  // The letter's size comes from the content height, known only at a paint. The first paint fixes
  // it, and later size changes keep that font: a content 24 high, less 3 at top and bottom, gives
  // 18 pixels.
  if (!m_bFontMade) {
    m_bFontMade = true;
    m_Font = QFont(QStringLiteral("Arial"));
    m_Font.setWeight(QFont::ExtraBold);
    m_Font.setPixelSize(std::max(1, content.height()));
    setFont(m_Font);
  }
  g.save();
  g.setFont(m_Font);
  g.setPen(QColor(255, 0, 0));
  g.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("C"));
  g.restore();
}

CMenuButton::CMenuButton(QWidget* parent) : COwnerBtn(parent) {}

bool CMenuButton::SubclassMenuItem(QWidget* parent, int id, bool openRight) {
  if (!SubclassDlgItem(parent, id)) return false;
  m_bOpenRight = openRight;
  return true;
}

void CMenuButton::DrawItem(QPainter& g, const OwnerItemState& s) {
  const QRect content = DrawFrame(g, s);
  const OwnerBtnColors c = Colors();
  g.save();
  g.setPen(QPen(s.disabled ? c.grayText : c.text, 0));
  const QPoint shift = content != s.rect ? QPoint(1, 1) : QPoint(0, 0);
  // The arrow is centred on the whole item, not on the content, so the kind of frame does not
  // change its place.
  for (const QLine& l : MenuArrowLines(s.rect.size(), m_bOpenRight, g_UiScale))
    LineTo(g, l.x1() + shift.x(), l.y1() + shift.y(), l.x2() + shift.x(), l.y2() + shift.y());
  g.restore();
}

unsigned CMenuButton::TrackMenu(unsigned menuId, const std::function<void(unsigned)>& target) {
  const QPoint at = MenuButtonMenuPoint(QRect(mapToGlobal(QPoint(0, 0)), size()), m_bOpenRight);
  unsigned chosen = 0;
  // The hook replaces both the resource lookup and the menu, yet its answer still goes to target
  // below.
  if (chooseForTest) {
    chosen = chooseForTest(at);
  } else {
    const res::Menu* m = res::FindMenu(menuId);
    if (!m || m->items.empty()) return 0;
    QMenu* menu = BuildPopupMenu(m->items.front(), this);
    // exec waits until the menu closes and returns null if it was dismissed. The command is read
    // from the action before the menu is deleted.
    if (QAction* a = menu->exec(at)) chosen = a->data().toUInt();
    delete menu;
  }
  // 0 stands for no choice, so a command numbered 0 never reaches target.
  if (chosen && target) target(chosen);
  return chosen;
}

CBmpButton::CBmpButton(QWidget* parent) : COwnerBtn(parent) {
  const QPalette& p = palette();
  m_clrText = p.color(QPalette::ButtonText);
  m_clrGrayText = p.color(QPalette::Disabled, QPalette::ButtonText);
}

bool CBmpButton::SubclassWithBitmap(QWidget* parent, int id, unsigned bitmapId) {
  if (!SubclassDlgItem(parent, id)) return false;
  const QIcon icon = CommandIcon(bitmapId);
  // An unknown id leaves m_Bitmap as it was, and the button still gets its caption.
  if (!icon.isNull()) m_Bitmap = icon.pixmap(16, 16).toImage();
  // text() was taken from the replaced control just above. DrawItem paints this copy, so a later
  // setText does not change the visible caption.
  m_strCaption = text();
  return true;
}

void CBmpButton::DrawItem(QPainter& g, const OwnerItemState& s) {
  const QRect content = DrawFrame(g, s);
  OwnerBtnColors c = Colors();
  c.text = m_clrText;
  c.grayText = m_clrGrayText;
  QColor under = m_clrFace;
  // Pixels can be read back only when painting into a QImage. That must come after DrawFrame, so
  // the sample is the finished face at the picture's corner; on other devices m_clrFace stands in.
  if (auto* img = dynamic_cast<QImage*>(g.device())) {
    const BmpButtonLayout l = LayoutBmpButton(content, m_Bitmap.size());
    if (img->valid(l.x, l.y)) under = img->pixelColor(l.x, l.y);
  }
  DrawBmpContent(g, content, m_Bitmap, m_strCaption, !s.disabled, c, under);
}

void CExtIcon::FitToIcon() {
  const int n = static_cast<int>(std::floor(32 * g_UiScale));
  resize(n, n);
}

void CExtIcon::paintEvent(QPaintEvent*) {
  // The base class is not called, so no push-button face appears: only the icon, in the largest
  // square that fits, at the top left.
  if (m_Icon.isNull()) return;
  QPainter g(this);
  const int n = std::min(width(), height());
  g.drawPixmap(0, 0, m_Icon.pixmap(n, n));
}

}  // namespace tv
