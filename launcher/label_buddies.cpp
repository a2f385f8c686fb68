#include "launcher/label_buddies.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QWidget>

namespace cw::launcher {

namespace {

// The layout (anywhere under layout) that holds w directly.
QLayout* LayoutHolding(QLayout* layout, QWidget* w) {
  if (!layout) return nullptr;
  if (layout->indexOf(w) >= 0) return layout;
  for (int i = 0; i < layout->count(); ++i) {
    if (QLayout* inner = layout->itemAt(i)->layout()) {
      if (QLayout* found = LayoutHolding(inner, w)) return found;
    }
  }
  return nullptr;
}

bool TakesFocus(QWidget* w) {
  return w && !qobject_cast<QLabel*>(w) && w->focusPolicy() != Qt::NoFocus;
}

// The first focus-taking widget of a layout item (a widget, the first one
// of a plain container widget, or a nested layout's first such widget).
QWidget* FocusWidgetOf(QLayoutItem* item) {
  if (!item) return nullptr;
  if (QWidget* w = item->widget()) {
    if (TakesFocus(w)) return w;
    // A plain container (a row of controls in a widget of its own), not a
    // control made of others (a button box).
    if (w->layout() && w->metaObject() == &QWidget::staticMetaObject) {
      for (int i = 0; i < w->layout()->count(); ++i)
        if (QWidget* c = FocusWidgetOf(w->layout()->itemAt(i))) return c;
    }
    return nullptr;
  }
  if (QLayout* inner = item->layout()) {
    for (int i = 0; i < inner->count(); ++i) {
      if (QWidget* w = FocusWidgetOf(inner->itemAt(i))) return w;
    }
  }
  return nullptr;
}

QWidget* FollowingControl(QLayout* layout, QWidget* label) {
  const int index = layout->indexOf(label);
  if (auto* form = qobject_cast<QFormLayout*>(layout)) {
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::LabelRole;
    form->getItemPosition(index, &row, &role);
    if (row < 0) return nullptr;
    if (role == QFormLayout::LabelRole) {
      if (QWidget* w = FocusWidgetOf(form->itemAt(row, QFormLayout::FieldRole))) return w;
    }
    return row + 1 < form->rowCount() ? FocusWidgetOf(form->itemAt(row + 1, QFormLayout::FieldRole))
                                      : nullptr;
  }
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    int row = 0, col = 0, rowSpan = 1, colSpan = 1;
    grid->getItemPosition(index, &row, &col, &rowSpan, &colSpan);
    // The first occupied cell to the right (a gap column may lie between).
    for (int c = col + colSpan; c < grid->columnCount(); ++c) {
      QLayoutItem* item = grid->itemAtPosition(row, c);
      if (!item) continue;
      if (QWidget* w = FocusWidgetOf(item)) return w;
      break;
    }
    return FocusWidgetOf(grid->itemAtPosition(row + rowSpan, col));
  }
  return FocusWidgetOf(layout->itemAt(index + 1));
}

bool NeedsBuddy(QLabel* label) {
  return !label->buddy() && label->textFormat() != Qt::RichText && HasMnemonic(label->text());
}

// Attaches the buddies of every window as it first shows.
class BuddyRule : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType()) {
      auto* w = static_cast<QWidget*>(o);
      if (w->isWindow()) AttachLabelBuddies(w);
    }
    return false;
  }
};

}  // namespace

bool HasMnemonic(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return true;
  }
  return false;
}

int AttachLabelBuddies(QWidget* root) {
  if (!root) return 0;
  int attached = 0;
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (!NeedsBuddy(label)) continue;
    QWidget* holder = label->parentWidget();
    QLayout* layout = holder ? LayoutHolding(holder->layout(), label) : nullptr;
    if (!layout) continue;
    if (QWidget* buddy = FollowingControl(layout, label)) {
      label->setBuddy(buddy);
      ++attached;
    }
  }
  return attached;
}

QList<QLabel*> LabelsWithoutBuddy(QWidget* root) {
  QList<QLabel*> out;
  if (!root) return out;
  for (QLabel* label : root->findChildren<QLabel*>())
    if (NeedsBuddy(label)) out.push_back(label);
  return out;
}

void InstallLabelBuddies(QApplication& app) {
  if (app.findChild<QObject*>(QStringLiteral("cwLabelBuddies"), Qt::FindDirectChildrenOnly)) return;
  auto* rule = new BuddyRule(&app);
  rule->setObjectName(QStringLiteral("cwLabelBuddies"));
  app.installEventFilter(rule);
}

}  // namespace cw::launcher
