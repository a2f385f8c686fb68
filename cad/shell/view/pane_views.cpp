#include "cad/shell/view/pane_views.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

#include "cad/annotation/text_entry.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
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
  if (w <= 0 || h <= 0) {
    w = 420;
    h = 297;
  }
  const QRectF inner = area.adjusted(margin, margin, -margin, -margin);
  if (inner.width() <= 0 || inner.height() <= 0) return {};
  const double s = std::min(inner.width() / w, inner.height() / h);
  const QSizeF size(w * s, h * s);
  return QRectF(inner.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

}  // namespace

CommandPane::CommandPane(const int* groups, int count, QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("CommandTree"));
  setHeaderHidden(true);
  setRootIsDecorated(true);
  for (int i = 0; i < count && groups[i] != 0; ++i) {
    const res::Menu* m = res::FindMenu(static_cast<unsigned>(groups[i]));
    if (!m || m->items.empty() || m->items.front().kind != res::MenuItemKind::Popup) continue;
    auto* group = new QTreeWidgetItem(
        this, {QString::fromUtf8(m->name.data(), static_cast<qsizetype>(m->name.size()))});
    for (const res::MenuItem& it : res::Children(m->items.front())) {
      if (it.kind != res::MenuItemKind::Item) continue;
      const res::CommandInfo* c = res::FindCommand(it.id);
      std::string_view name = c ? c->name : it.text;
      auto* item = new QTreeWidgetItem(
          group, {QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))});
      item->setData(0, Qt::UserRole, it.id);
    }
  }
  connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) {
    const unsigned id = item->data(0, Qt::UserRole).toUInt();
    if (id != 0 && runCommand && (item->flags() & Qt::ItemIsEnabled)) runCommand(id);
  });
}

void CommandPane::UpdateCommandState(const CommandRouter& router) {
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* g = topLevelItem(i);
    for (int j = 0; j < g->childCount(); ++j) {
      QTreeWidgetItem* item = g->child(j);
      const bool on = router.Query(item->data(0, Qt::UserRole).toUInt()).enabled;
      item->setDisabled(!on);
    }
  }
}

void CommandPane::keyPressEvent(QKeyEvent* e) {
  TextImeOnViewKeyDown((e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0, false);
  QTreeWidget::keyPressEvent(e);
}

void CommandPane::keyReleaseEvent(QKeyEvent* e) {
  if (!e->isAutoRepeat()) TextImeOnViewKeyUp();
  QTreeWidget::keyReleaseEvent(e);
}

void CommandPane::SetBackColor(unsigned bgr) {
  QPalette p = palette();
  p.setColor(QPalette::Base, ColorFromRef(bgr));
  setPalette(p);
}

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
