/*
 * Edits the size factor of each point marker, the marker line width and the current kind. The
 * constructor copies the caller's data into work_ and the widgets act on that copy; accept alone
 * assigns it back to data_, so a cancel leaves the caller's data as it was. Choosing a row passes
 * through work_.SelectRow into the factor box, and the change button takes the text back through
 * OnChange into work_ and the row. The referenced data must outlive the dialog.
 */
#include "cad/shell/dialogs/point_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

// A small picture of a marker kind: dot, circle, square, triangle, star,
// plus, cross.
QIcon MarkerIcon(int kind) {
  QPixmap pm(16, 16);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  const QPointF c(8, 8);
  // Only the dot sets a brush; the other closed shapes are drawn as outlines. Kind 6 and any
  // unknown number fall to the diagonal cross.
  switch (kind) {
    case 0:
      p.setBrush(Qt::black);
      p.drawEllipse(c, 1.5, 1.5);
      break;
    case 1:
      p.drawEllipse(c, 5, 5);
      break;
    case 2:
      p.drawRect(QRectF(3, 3, 10, 10));
      break;
    case 3:
      p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(14, 13), QPointF(2, 13)}));
      break;
    case 4: {
      QPolygonF star;
      for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 2.5 : 6.5;
        // Ten corners, 36 degrees apart, alternate between an outer and an inner radius. Corner 0
        // is at 90 degrees with radius 6.5, which gives (8, 1.5), the top tip; corner 1 is at 126
        // degrees with radius 2.5, about (6.5, 6.0). The sine is subtracted because y grows
        // downwards in a pixmap.
        const double a = (90 + 36 * i) * 3.14159265358979 / 180;
        star << QPointF(8 + r * std::cos(a), 8 - r * std::sin(a));
      }
      p.drawPolygon(star);
      break;
    }
    case 5:
      p.drawLine(QPointF(8, 2), QPointF(8, 14));
      p.drawLine(QPointF(2, 8), QPointF(14, 8));
      break;
    default:
      p.drawLine(QPointF(3, 3), QPointF(13, 13));
      p.drawLine(QPointF(13, 3), QPointF(3, 13));
      break;
  }
  return QIcon(pm);
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

CPointDlg::CPointDlg(CPointDlgData& data, QWidget* parent)
    : CBaseDialog(0, parent), data_(data), work_(data) {
  setWindowTitle(QStringLiteral("点の設定"));
  auto* top = new QVBoxLayout(this);

  auto* listLabel = new QLabel(QStringLiteral("一覧(&L):"), this);
  list_ = new QTreeWidget(this);
  list_->setObjectName(QStringLiteral("list"));
  list_->setRootIsDecorated(false);
  list_->setColumnCount(2);
  list_->setHeaderLabels({QStringLiteral("種類"), QStringLiteral("倍率")});
  // Rows are added in kind order and the row index serves as the kind elsewhere in this class, so
  // the list must not be sorted or filtered.
  for (int k = 0; k < kPointMarkerKinds; ++k) {
    auto* item = new QTreeWidgetItem(list_);
    item->setIcon(0, MarkerIcon(k));
    item->setText(0, Q(CPointDlgData::KindName(k)));
    item->setText(1, Q(CPointDlgData::NumberText(work_.factors[static_cast<std::size_t>(k)])));
  }
  list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  listLabel->setBuddy(list_);
  top->addWidget(listLabel);
  top->addWidget(list_, 1);

  auto* factorRow = new QHBoxLayout;
  factor_ = new QLineEdit(this);
  factor_->setObjectName(QStringLiteral("factor"));
  auto* factorLabel = new QLabel(QStringLiteral("倍率(&S):"), this);
  factorLabel->setBuddy(factor_);
  auto* change = new QPushButton(QStringLiteral("変更(&C)"), this);
  change->setObjectName(QStringLiteral("change"));
  // Keeps Enter in the factor box from pressing this button; OK is the default button.
  change->setAutoDefault(false);
  connect(change, &QPushButton::clicked, this, [this] { OnChange(); });
  factorRow->addWidget(factorLabel);
  factorRow->addWidget(factor_, 1);
  factorRow->addWidget(change);
  top->addLayout(factorRow);

  auto* widthRow = new QHBoxLayout;
  width_ = new QComboBox(this);
  width_->setObjectName(QStringLiteral("width"));
  for (double w : work_.widthsMm) width_->addItem(Q(CPointDlgData::NumberText(w)));
  width_->setCurrentIndex(work_.WidthItem());
  auto* widthLabel = new QLabel(QStringLiteral("表示線太さ(&W):"), this);
  widthLabel->setBuddy(width_);
  widthRow->addWidget(widthLabel);
  widthRow->addWidget(width_, 1);
  widthRow->addWidget(new QLabel(QStringLiteral("mm"), this));
  top->addLayout(widthRow);

  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("2"));
  auto* keypad = buttons->addButton(QStringLiteral("数値ｷｰ(&K)..."), QDialogButtonBox::ActionRole);
  keypad->setAutoDefault(false);
  // The keypad hook is a global that may be unset. The button is enabled by its state at
  // construction, and the click tests it again before the call.
  keypad->setEnabled(static_cast<bool>(g_OpenKeypadForItem));
  connect(keypad, &QPushButton::clicked, this, [this] {
    if (g_OpenKeypadForItem) g_OpenKeypadForItem(factor_, this, nullptr);
  });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(buttons);

  // The factor box shows kind 0's factor until a row is chosen.
  factor_->setText(Q(CPointDlgData::NumberText(work_.factors[0])));
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // The current item can become null, for example when the list is emptied, and there is then no
    // row to look up.
    if (!item) return;
    factor_->setText(Q(work_.SelectRow(list_->indexOfTopLevelItem(item))));
  });
}

// Selects the stored kind without disturbing the factor box. setCurrentItem fires the handler
// connected in the constructor, which replaces the box text, so the text is saved before and put
// back after. A kind below 0 selects the first row and one that is too large the last.
void CPointDlg::OnInitDialog() {
  const int kind = std::clamp(work_.kind, 0, kPointMarkerKinds - 1);
  const std::string keep = factor_->text().toStdString();
  list_->setCurrentItem(list_->topLevelItem(kind));
  list_->scrollToItem(list_->topLevelItem(kind));
  work_.kind = kind;
  factor_->setText(Q(keep));
}

void CPointDlg::OnChange() {
  if (!work_.ChangeFactor(factor_->text().trimmed().toStdString())) {
    QApplication::beep();
    return;
  }
  // The row is refreshed from the stored factor and not from the typed text, so it shows the
  // number in the same form as the other rows.
  if (QTreeWidgetItem* item = list_->topLevelItem(work_.kind))
    item->setText(
        1, Q(CPointDlgData::NumberText(work_.factors[static_cast<std::size_t>(work_.kind)])));
}

// The width is taken from the combo box only now. The factor box is not read here: a factor typed
// but not applied with the change button is not part of the result.
void CPointDlg::accept() {
  work_.SetWidthItem(width_->currentIndex());
  data_ = work_;
  QDialog::accept();
}

int RunPointDialog(CPointDlgData& data, QWidget* parent) {
  CPointDlg dlg(data, parent);
  // Whatever ends the dialog other than OK, Escape included, gives 2.
  return dlg.DoModal() == QDialog::Accepted ? 1 : 2;
}

}  // namespace tv
