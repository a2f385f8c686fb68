/*
 * Builds command tool bars around the id stored in each action's data: lookup, left clicks, tips
 * and status texts start from it. SetButtons fills a bar, and the actionEvent this sets off puts
 * the bar's event filter on the widget of each new action. That filter turns hovering and right
 * clicks into calls of the hooks set by the frame. The right-button tables are indexed by position
 * in actions(), so adding or removing a button shifts what they refer to. The rest draws button
 * icons and makes the line combos.
 */
#include "cad/shell/frame/tool_bar.h"

#include <QActionEvent>
#include <QComboBox>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>

#include <cstdio>

#include "cad/shell/frame/shell_images.h"
#include "cad/shell/widgets/picture_combo.h"
#include "common/geometry/numfmt.h"

namespace tv {

CmdWidgetAction::CmdWidgetAction(unsigned id, QWidget* widget, QObject* parent)
    : QWidgetAction(parent) {
  // The id lets ActionCommand and FindButton treat the control like a button; the action owns the
  // default widget from here on.
  setData(id);
  setDefaultWidget(widget);
}

unsigned ActionCommand(const QAction* action) {
  if (!action || action->isSeparator()) return 0;
  bool ok = false;
  unsigned id = action->data().toUInt(&ok);
  return ok ? id : 0;
}

CKoToolBar::CKoToolBar(unsigned barId, const QString& title, QWidget* parent)
    : QToolBar(title, parent), barId_(barId) {
  setObjectName(QStringLiteral("ToolBar%1").arg(barId));
  setIconSize(QSize(16, 16));
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}

namespace {

// The picture of a held button: blank, but a picture all the same, so that
// the button measures and lays out as it will with its own.  (Kept to the
// end of the process: it must not outlive the application object's
// clean-up as a static would.)
const QIcon& HeldPicture() {
  // One icon serves every call, so its cache key stays the same; HoldPictures needs that to
  // recognise blank buttons.
  static const QIcon* const blank = [] {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    return new QIcon(p);
  }();
  return *blank;
}

}  // namespace

void CKoToolBar::SetButtons(std::span<const unsigned> ids) {
  clear();
  for (unsigned id : ids) {
    if (id == 0) {
      addSeparator();
      continue;
    }
    QAction* a = addAction(holdPictures_ ? HeldPicture() : CommandIcon(id), QString());
    // addAction has already sent ActionAdded by now, so actionEvent runs before the id is set and
    // cannot read it.
    a->setData(id);
    // Both lambdas read the member at the moment of the click, so a hook assigned or replaced
    // after the buttons were made still takes effect.
    if (sendCommand) connect(a, &QAction::triggered, this, [this, id] { sendCommand(id); });
    else
      connect(a, &QAction::triggered, this, [this, id] {
        if (sendCommand) sendCommand(id);
      });
  }
}

void CKoToolBar::HoldPictures(bool hold) {
  const bool release = holdPictures_ && !hold;
  holdPictures_ = hold;
  if (!release) return;
  // Copies of an icon share its cache key, so equality means the blank is still in place. A button
  // given another icon while held, such as one from SetLayerButtonImage, has a different key and
  // keeps it.
  const qint64 held = HeldPicture().cacheKey();
  for (QAction* a : actions()) {
    if (a->isSeparator() || qobject_cast<QWidgetAction*>(a) || a->icon().cacheKey() != held)
      continue;
    if (const unsigned id = ActionCommand(a)) a->setIcon(CommandIcon(id));
  }
}

std::vector<unsigned> CKoToolBar::ButtonIds() const {
  std::vector<unsigned> ids;
  for (QAction* a : actions()) ids.push_back(ActionCommand(a));
  return ids;
}

QAction* CKoToolBar::FindButton(unsigned id) const {
  for (QAction* a : actions())
    if (ActionCommand(a) == id) return a;
  return nullptr;
}

void CKoToolBar::RemoveButtonsAfter(unsigned id) {
  QList<QAction*> list = actions();
  int pos = -1;
  for (int i = 0; i < list.size(); ++i)
    if (ActionCommand(list[i]) == id) {
      pos = i;
      break;
    }
  if (pos < 0) return;
  for (int i = static_cast<int>(list.size()) - 1; i > pos; --i) {
    removeAction(list[i]);
    list[i]->deleteLater();
  }
}

void CKoToolBar::UpdateButtonTip(unsigned id, const QString& text) {
  if (QAction* a = FindButton(id)) a->setToolTip(text);
}

CmdWidgetAction* CKoToolBar::ReplaceWithWidget(unsigned id, QWidget* widget) {
  QAction* old = FindButton(id);
  auto* wa = new CmdWidgetAction(id, widget, this);
  // The control goes in before the old button, which is then taken out, so it gets the same
  // position and the right-button tables still fit. With no such button, insertAction gets null
  // and appends the control at the end.
  insertAction(old, wa);
  if (old) {
    removeAction(old);
    old->deleteLater();
  }
  return wa;
}

int CKoToolBar::ButtonAt(QPoint p) const {
  const QList<QAction*> list = actions();
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    // Separators are passed over but still counted: with button, separator, button, the second
    // button is at 2, and the right-button tables need an entry for the separator.
    if (list[i]->isSeparator() || !list[i]->isVisible()) continue;
    if (actionGeometry(list[i]).contains(p)) return i;
  }
  return -1;
}

void CKoToolBar::actionEvent(QActionEvent* e) {
  // The base class creates the button's widget while handling the event; before that,
  // widgetForAction would find nothing to filter.
  QToolBar::actionEvent(e);
  if (e->type() == QEvent::ActionAdded) {
    if (QWidget* w = widgetForAction(e->action())) w->installEventFilter(this);
  }
}

bool CKoToolBar::eventFilter(QObject* watched, QEvent* e) {
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w) return QToolBar::eventFilter(watched, e);
  if (e->type() == QEvent::ToolTip) {
    if (tipsEnabled && !tipsEnabled()) return true;  // no tip at all
    const int pos = ButtonAt(w->mapTo(this, static_cast<QHelpEvent*>(e)->pos()));
    if (pos < 0) return false;
    const QString tip = TipText(actions()[pos]);
    if (tip.isEmpty()) return true;
    QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), tip, w);
    return true;
  }
  if ((e->type() == QEvent::Enter || e->type() == QEvent::Leave) && showStatus) {
    QAction* over = nullptr;
    // The action is found by its widget, not by position: on Leave the pointer may already be
    // outside the button.
    for (QAction* a : actions())
      if (widgetForAction(a) == w) over = a;
    if (over && !over->isSeparator()) {
      showStatus(e->type() == QEvent::Enter ? StatusText(over) : QString());
    }
    return QToolBar::eventFilter(watched, e);
  }
  if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() != Qt::RightButton || (rightCommands.empty() && rightMenus.empty()))
      return QToolBar::eventFilter(watched, e);
    const int pos = ButtonAt(w->mapTo(this, me->position().toPoint()));
    if (pos < 0) return false;
    if (e->type() == QEvent::MouseButtonPress) {
      // The press only notes the position; the action waits for a release over the same button.
      // Pressing on 3 and releasing on 4 runs nothing and resets the note to -1.
      m_nRightPressed = pos;
      return true;
    }
    if (pos == m_nRightPressed) {
      const auto idx = static_cast<std::size_t>(pos);
      // The tables may be shorter than the bar; positions past their end count as 0. A command
      // takes precedence, and the menu opens only when the command is 0.
      unsigned cmd = idx < rightCommands.size() ? rightCommands[idx] : 0;
      unsigned menu = idx < rightMenus.size() ? rightMenus[idx] : 0;
      if (cmd) {
        if (postCommand) postCommand(cmd);
      } else if (menu && showMenu) {
        const QRect r = actionGeometry(actions()[pos]);
        showMenu(menu, mapToGlobal(r.bottomLeft()));
      }
    }
    m_nRightPressed = -1;
    return true;
  }
  return QToolBar::eventFilter(watched, e);
}

QString CKoToolBar::TipText(QAction* a) const {
  if (!a) return QString();
  QString tip = a->toolTip();
  const unsigned id = ActionCommand(a);
  if (buttonTip) {
    const QString t = buttonTip(id);
    if (!t.isEmpty()) tip = t;
  }
  if (tip.isEmpty()) return tip;
  const QString d = buttonDescription ? buttonDescription(id) : QString();
  // A description equal to the tip would only show the same line twice.
  if (!d.isEmpty() && d != tip) tip += QLatin1Char('\n') + d;
  return tip;
}

QString CKoToolBar::StatusText(QAction* a) const {
  if (!a || !buttonDescription) return QString();
  QString d = buttonDescription(ActionCommand(a));
  return d.replace(QLatin1Char('\n'), QStringLiteral("  "));
}

CKoColorButton::CKoColorButton(QAction* action, QObject* parent)
    : QObject(parent), action_(action) {
  action_->setText(QStringLiteral("Color..."));
  SetColor(QColor(0, 0, 0));
}

void CKoColorButton::SetColor(QColor c) {
  color_ = c;
  const qreal dpr = 2.0;
  QPixmap p(QSize(16, 16) * dpr);
  p.setDevicePixelRatio(dpr);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.fillRect(QRectF(1, 1, 14, 14), c);
  g.setPen(QColor(0x80, 0x80, 0x80));
  g.drawLine(QPointF(1, 1), QPointF(14, 1));
  g.drawLine(QPointF(1, 1), QPointF(1, 14));
  g.setPen(QColor(0xFF, 0xFF, 0xFF));
  g.drawLine(QPointF(1, 15), QPointF(15, 15));
  g.drawLine(QPointF(15, 1), QPointF(15, 15));
  g.end();
  action_->setIcon(QIcon(p));
}

QIcon LayerButtonIcon(int image, int number) {
  // The index is decoded in two ranges. Below 64 the states are added bits: 49 = 32 + 16 + 1 is
  // display only and holds entities. From 64 on the lowest bit means entities, and the pairs give
  // the state: 66 and 67 locked, 68 and 69 locked and display only, 70 and 71 locked and hidden.
  const bool hidden = image == 64 || image == 65 || image == 70 || image == 71;
  const bool locked = image >= 66;
  const bool used = image >= 64 ? (image & 1) != 0 : (image & 16) != 0;
  const bool displayOnly = (image >= 32 && image < 64) || image == 68 || image == 69;
  const qreal dpr = 2.0;
  QPixmap p(QSize(16, 16) * dpr);
  p.setDevicePixelRatio(dpr);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing, false);
  const QRectF box(1.5, 1.5, 13, 13);
  if (hidden) {
    // A dotted frame with the number in grey: still the button of its
    // layer or group.
    g.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1, Qt::DotLine));
    g.drawRect(box);
    QFont f = g.font();
    f.setPixelSize(11);
    g.setFont(f);
    g.setPen(locked ? QColor(0xD0, 0x90, 0x90) : QColor(0x98, 0x98, 0x98));
    g.drawText(box, Qt::AlignCenter, QString::number(number & 15, 16).toUpper());
  } else {
    g.fillRect(box, displayOnly ? QColor(0xD8, 0xD8, 0xD8) : QColor(0xFF, 0xFF, 0xFF));
    g.setPen(QColor(0x40, 0x40, 0x40));
    g.drawRect(box);
    QFont f = g.font();
    f.setPixelSize(11);
    f.setBold(!displayOnly);
    g.setFont(f);
    g.setPen(locked ? QColor(0xB0, 0x20, 0x20)
                    : displayOnly ? QColor(0x70, 0x70, 0x70) : QColor(0, 0, 0));
    g.drawText(box, Qt::AlignCenter, QString::number(number & 15, 16).toUpper());
  }
  if (used) {
    // A corner mark: the group or layer holds entities.
    const QPointF tri[3] = {{15, 10}, {15, 15}, {10, 15}};
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0x20, 0x60, 0xC0));
    g.drawPolygon(tri, 3);
  }
  if (locked) {
    g.setPen(QPen(QColor(0xB0, 0x20, 0x20), 1));
    g.drawLine(QPointF(2, 14), QPointF(14, 2));
  }
  g.end();
  return QIcon(p);
}

bool SetLayerButtonImage(CKoToolBar* bar, unsigned id, int image, int number) {
  QAction* a = bar ? bar->FindButton(id) : nullptr;
  if (!a) return false;
  // The index last drawn is kept on the action, so a new button has none and is drawn at the first
  // call, even for image 0, because an unset property is not valid. number is used only when the
  // index changes.
  const QVariant last = a->property("layerImage");
  if (last.isValid() && last.toInt() == image) return false;
  a->setProperty("layerImage", image);
  a->setIcon(LayerButtonIcon(image, number));
  return true;
}

QComboBox* MakeLineTypeCombo(int width, QWidget* parent) {
  auto* c = new CLineComboBox(parent);
  CLineComboBox::AddLineTypes(c, 0);
  c->setCurrentIndex(0);
  c->setFixedWidth(width);
  c->setFocusPolicy(Qt::NoFocus);
  return c;
}

QComboBox* MakeLineWidthCombo(const double* widths, int count, int width, QWidget* parent) {
  auto* c = new QComboBox(parent);
  SetPictureItemHeight(c);
  // widths[0] is skipped, so item 0 is widths[1]; with count 5 the items are widths 1 to 4, and a
  // count below 2 leaves the combo empty.
  for (int i = 1; i <= 9 && i < count; ++i)
    c->addItem(QString::fromStdString(NumToStringG(widths[i])));
  int sel = c->findText(QStringLiteral("0.25"));
  if (sel >= 0) c->setCurrentIndex(sel);
  c->setFixedWidth(width);
  c->setFocusPolicy(Qt::NoFocus);
  return c;
}

}  // namespace tv
