/*
 * Lets the user tick which tool bars are visible and manage a default set of ticks. List row i
 * stands for entry i of both `visible` and `defaultBar`, so the default set needs at least as many
 * entries as the visibility set. The default-set button writes into the choice at once, while the
 * visibility and the two switches wait for `accept`. `RunToolBarDialog` gives the dialog a copy
 * and decides afterwards how much of it goes back to the caller.
 */
#include "cad/shell/dialogs/toolbar_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv {

namespace {

// Auto-default is switched off so that Enter stays with the closing button.
QPushButton* Button(const QString& text, int id, QWidget* parent) {
  auto* b = DlgControl(new QPushButton(text, parent), id);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

CToolBarDlg::CToolBarDlg(ToolBarChoice& choice, const QStringList& names, QWidget* parent)
    : CBaseDialog(kDlgToolBar, parent), choice_(choice) {
  setWindowTitle(QStringLiteral("ツールバー"));
  auto* top = new QVBoxLayout(this);
  list_ = DlgControl(new QListWidget(this), kIdcToolBarList);
  auto* label = new QLabel(QStringLiteral("ﾂｰﾙﾊﾞｰの一覧(&T):"), this);
  label->setBuddy(list_);
  top->addWidget(label);
  auto* row = new QHBoxLayout;
  row->addWidget(list_, 1);
  auto* side = new QVBoxLayout;
  auto* showDefault = Button(QStringLiteral("既定表示(&V)"), kIdcToolBarShowDefault, this);
  auto* setDefault = Button(QStringLiteral("既定に設定(&D)"), kIdcToolBarSetDefault, this);
  side->addWidget(showDefault);
  side->addWidget(setDefault);
  side->addStretch(1);
  row->addLayout(side);
  top->addLayout(row);
  // The number of rows comes from `visible`, not from the names; a bar without a name still gets a
  // row, with empty text, which keeps the indexes aligned.
  for (int i = 0; i < static_cast<int>(choice.visible.size()); ++i) {
    auto* item = new QListWidgetItem(i < names.size() ? names[i] : QString(), list_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(choice.visible[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
  }
  list_->setCurrentRow(0);
  names_ = DlgControl(new QCheckBox(QStringLiteral("ﾎﾞﾀﾝ名を表示(&V)"), this), kIdcToolBarNames);
  names_->setChecked(choice.toolTips);
  large_ = DlgControl(new QCheckBox(QStringLiteral("大きなﾎﾞﾀﾝ(&B)"), this), kIdcToolBarLarge);
  large_->setChecked(choice.largeIcons);
  top->addWidget(names_);
  top->addWidget(large_);
  auto* box = new QDialogButtonBox(this);
  auto* close =
      DlgControl(box->addButton(QStringLiteral("閉じる"), QDialogButtonBox::AcceptRole), 1);
  close->setDefault(true);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  top->addWidget(box);
  connect(showDefault, &QPushButton::clicked, this, &CToolBarDlg::OnShowDefault);
  connect(setDefault, &QPushButton::clicked, this, &CToolBarDlg::OnSetDefault);
}

// Changes the ticks only; the visibility follows when `accept` reads them.
void CToolBarDlg::OnShowDefault() {
  for (int i = 0; i < list_->count(); ++i)
    list_->item(i)->setCheckState(choice_.defaultBar[static_cast<std::size_t>(i)] ? Qt::Checked
                                                                                  : Qt::Unchecked);
}

// Leaves `visible` alone, so the bars on screen do not depend on this button.
void CToolBarDlg::OnSetDefault() {
  for (int i = 0; i < list_->count(); ++i)
    choice_.defaultBar[static_cast<std::size_t>(i)] =
        list_->item(i)->checkState() == Qt::Checked ? 1 : 0;
}

void CToolBarDlg::accept() {
  for (int i = 0; i < list_->count(); ++i)
    choice_.visible[static_cast<std::size_t>(i)] =
        list_->item(i)->checkState() == Qt::Checked ? 1 : 0;
  choice_.toolTips = names_->isChecked();
  choice_.largeIcons = large_->isChecked();
  CBaseDialog::accept();
}

bool RunToolBarDialog(ToolBarChoice& choice, const QStringList& names, QWidget* parent) {
  // The default set is written at once by its button, also when the
  // dialog is then closed otherwise: the caller gets it back either way.
  ToolBarChoice work = choice;
  // The dialog keeps a reference to `work`, which must therefore outlive it. If the user unticks
  // the first bar, presses the default-set button and then Escape, the new default set lacks that
  // bar while its visibility stays as before.
  CToolBarDlg dlg(work, names, parent);
  const bool ok = dlg.DoModal() == QDialog::Accepted;
  if (ok) choice = work;
  else choice.defaultBar = work.defaultBar;
  return true;
}

}  // namespace tv
