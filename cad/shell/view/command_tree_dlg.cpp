/*
 * Shows the tree settings dialog: two group lists with buttons that move entries, and check boxes
 * for the tree options. The constructor builds the widgets, connects them and fills the lists. The
 * button handlers change the UserTreeLists model first and then call Fill with the rows to select,
 * so the list widgets are rebuilt from the model and not edited directly. List edits reach the
 * caller's array at once and survive Cancel, while the check boxes are copied to the caller's
 * values in done.
 */
#include "cad/shell/view/command_tree_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv {

namespace {

QPushButton* Button(const char* text, int id, QWidget* parent) {
  auto* b = DlgControl(new QPushButton(QString::fromUtf8(text), parent), id);
  // Qt makes push buttons in a dialog auto-default, so without this Enter could press a list
  // button in place of OK.
  b->setAutoDefault(false);
  return b;
}

QCheckBox* Check(const char* text, int id, int value, QWidget* parent) {
  auto* c = DlgControl(new QCheckBox(QString::fromUtf8(text), parent), id);
  c->setChecked(value != 0);
  return c;
}

QVBoxLayout* Labelled(const char* text, QListWidget* list) {
  auto* col = new QVBoxLayout;
  auto* label = new QLabel(QString::fromUtf8(text));
  // The buddy lets the label's mnemonic, such as Alt+V, move the focus to the list.
  label->setBuddy(list);
  col->addWidget(label);
  col->addWidget(list, 1);
  return col;
}

}  // namespace

// Both values and tree are kept by reference, so they must outlive the dialog.
CUserTreeDlg::CUserTreeDlg(TreeSettingsValues& values, std::array<int, kTreeListSize>& tree,
                           QWidget* parent)
    : CBaseDialog(kDlgUserTree, parent), values_(values), lists_(tree) {
  setWindowTitle(QStringLiteral("コマンド ツリーの設定"));
  auto* top = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  available_ = DlgControl(new QListWidget(this), kIdcTreeAvailable);
  tree_ = DlgControl(new QListWidget(this), kIdcTreeList);
  lists->addLayout(Labelled("利用できるｺﾏﾝﾄﾞ(&V);", available_), 1);
  auto* middle = new QVBoxLayout;
  add_ = Button("追加(&A) ->", kIdcTreeAdd, this);
  remove_ = Button("<- 削除(&R)", kIdcTreeRemove, this);
  middle->addStretch(1);
  middle->addWidget(add_);
  middle->addWidget(remove_);
  middle->addStretch(1);
  lists->addLayout(middle);
  lists->addLayout(Labelled("ﾂﾘｰのｺﾏﾝﾄﾞ(&T):", tree_), 1);
  auto* side = new QVBoxLayout;
  up_ = Button("上へ移動(&U)", kIdcTreeUp, this);
  down_ = Button("下へ移動(&D)", kIdcTreeDown, this);
  auto* standard = Button("標準(&E)", kIdcTreeStandard, this);
  side->addStretch(1);
  side->addWidget(up_);
  side->addWidget(down_);
  side->addWidget(standard);
  side->addStretch(1);
  lists->addLayout(side);
  top->addLayout(lists, 1);

  collapse_ = Check("他のｺﾏﾝﾄﾞを自動的に閉じる(&C)", kIdcTreeCollapse, values.collapse, this);
  expand_ = Check("起動時に先頭を開く(&O)", kIdcTreeExpand, values.expand, this);
  large_ = Check("大きいｱｲｺﾝで表示する(&B)", kIdcTreeLarge, values.large, this);
  tab_ = Check("右ｸﾘｯｸでﾀﾌﾞを切替える(&R)", kIdcTreeTabSwitch, values.tab, this);
  remember_ = Check("現在のﾀﾌﾞを記憶する(&S)", kIdcTreeRememberTab, values.rememberTab, this);
  for (QCheckBox* c : {collapse_, expand_, large_, tab_, remember_}) top->addWidget(c);
  auto* restart = new QGroupBox(QStringLiteral("Tevara7再起動で有効"), this);
  auto* rl = new QVBoxLayout(restart);
  left_ = Check("ｺﾏﾝﾄﾞ ﾂﾘｰを左に表示する(&L)", kIdcTreeLeft, values.treeLR, restart);
  rl->addWidget(left_);
  top->addWidget(restart);

  auto* box = new QDialogButtonBox(this);
  DlgControl(box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), 1)
      ->setDefault(true);
  DlgControl(box->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole), 2);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(box);

  connect(add_, &QPushButton::clicked, this, &CUserTreeDlg::OnAdd);
  connect(remove_, &QPushButton::clicked, this, &CUserTreeDlg::OnRemove);
  connect(up_, &QPushButton::clicked, this, &CUserTreeDlg::OnUp);
  connect(down_, &QPushButton::clicked, this, &CUserTreeDlg::OnDown);
  connect(standard, &QPushButton::clicked, this, &CUserTreeDlg::OnStandard);
  connect(tree_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  connect(available_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  // Large icons take effect in the dialog at once: no collapse, no expand.
  connect(large_, &QCheckBox::toggled, this, [this](bool on) {
    // A disabled box keeps its check mark, so done still stores the collapse and expand values
    // while large icons are on.
    collapse_->setEnabled(!on);
    expand_->setEnabled(!on);
  });
  // Check set the start state before toggled was connected, so the enabling is done once by hand.
  collapse_->setEnabled(!large_->isChecked());
  expand_->setEnabled(!large_->isChecked());
  Fill(0, 0);
}

void CUserTreeDlg::Fill(int availableRow, int treeRow) {
  // Clearing and refilling would fire currentRowChanged while the lists are half built, so signals
  // are held back and UpdateButtons runs once at the end.
  const QSignalBlocker b1(available_), b2(tree_);
  available_->clear();
  tree_->clear();
  for (int g : lists_.Available())
    available_->addItem(QString::fromStdString(TreeGroupCaption(g)));
  for (int g : lists_.Tree()) tree_->addItem(QString::fromStdString(TreeGroupCaption(g)));
  // The wanted row can lie past the end after a move, or be -1 without a selection. If row 2 of 3
  // entries is added to the tree, 2 entries remain and the selection is clamped to row 1.
  if (available_->count() > 0)
    available_->setCurrentRow(std::clamp(availableRow, 0, available_->count() - 1));
  if (tree_->count() > 0) tree_->setCurrentRow(std::clamp(treeRow, 0, tree_->count() - 1));
  UpdateButtons();
}

void CUserTreeDlg::UpdateButtons() {
  const int row = tree_->currentRow();
  add_->setEnabled(lists_.CanAdd());
  remove_->setEnabled(lists_.CanRemove());
  up_->setEnabled(lists_.CanMoveUp(row));
  down_->setEnabled(lists_.CanMoveDown(row));
}

void CUserTreeDlg::OnAdd() {
  const int row = available_->currentRow();
  const int at = lists_.Add(row);
  if (at >= 0) Fill(row, at);
}

void CUserTreeDlg::OnRemove() {
  const int row = tree_->currentRow();
  const int at = lists_.Remove(row);
  // Selects the removed group at the end of the available list; the tree keeps its row number,
  // which now holds the group that followed.
  if (at >= 0) Fill(at, row);
}

// MoveUp returns the same row when it cannot move, so the selection stays put.
void CUserTreeDlg::OnUp() { Fill(available_->currentRow(), lists_.MoveUp(tree_->currentRow())); }

void CUserTreeDlg::OnDown() {
  Fill(available_->currentRow(), lists_.MoveDown(tree_->currentRow()));
}

void CUserTreeDlg::OnStandard() {
  lists_.Standard();
  Fill(0, tree_->currentRow());
}

// Accept and reject both come through here, so the values are written on Cancel too;
// ApplyTreeSettings takes the large-icon value in that case as well.
void CUserTreeDlg::done(int r) {
  values_.collapse = collapse_->isChecked() ? 1 : 0;
  values_.expand = expand_->isChecked() ? 1 : 0;
  values_.large = large_->isChecked() ? 1 : 0;
  values_.treeLR = left_->isChecked() ? 1 : 0;
  values_.tab = tab_->isChecked() ? 1 : 0;
  values_.rememberTab = remember_->isChecked() ? 1 : 0;
  CBaseDialog::done(r);
}

bool RunUserTreeDialog(TreeSettingsValues& values, std::array<int, kTreeListSize>& tree,
                       bool& listChanged, QWidget* parent) {
  CUserTreeDlg dlg(values, tree, parent);
  const bool ok = dlg.DoModal() == QDialog::Accepted;
  // Read whatever the result, since list edits made before a Cancel have already changed the
  // caller's array.
  listChanged = dlg.ListChanged();
  return ok;
}

}  // namespace tv
