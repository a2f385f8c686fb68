/*
 * Puts the selection filter on screen as a thin view over a CSelmodeDlg, which holds the values
 * and the rules. ReadControls copies the widgets into that state and ShowState copies it back. A
 * button or radio click reads, runs one method of the state and shows the result, so the widgets
 * follow whatever the state decides. Closing with the button reads once more and lets the state
 * accept or refuse.
 */
#include "cad/shell/dialogs/select_filter_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/cp932.h"

namespace tv {

// Keeps a reference to the caller's state, not a copy, so the state must outlive the dialog and is
// edited in place.
CSelmodeDialog::CSelmodeDialog(CSelmodeDlg& state, QWidget* parent)
    : CBaseDialog(kDlgSelectionFilter, parent), s_(state) {
  setWindowTitle(QStringLiteral("選択図形の設定"));
  auto* top = new QHBoxLayout(this);

  auto* kinds = new QGroupBox(QStringLiteral("図形(&Z)"), this);
  auto* kindsLayout = new QVBoxLayout(kinds);
  list_ = DlgControl(new QListWidget(kinds), kIdcSelKinds);
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  // Stops at the first null text, so the list can hold fewer than kSelKindCount rows. That is why
  // the loops in ReadControls and ShowState also check the list's count.
  for (int i = 0; i < kSelKindCount && SelKindTexts[i]; ++i)
    list_->addItem(QString::fromStdString(cw::Cp932ToUtf8(SelKindTexts[i])));
  kindsLayout->addWidget(list_);
  auto* listButtons = new QHBoxLayout;
  all_ = DlgControl(new QPushButton(QStringLiteral("全て選択(&A)"), kinds), kIdcSelAll);
  none_ = DlgControl(new QPushButton(QStringLiteral("全て解除(&R)"), kinds), kIdcSelNone);
  // Push buttons in a dialog become automatic defaults in Qt; switching this off keeps Enter on
  // the close button.
  all_->setAutoDefault(false);
  none_->setAutoDefault(false);
  listButtons->addWidget(all_);
  listButtons->addWidget(none_);
  kindsLayout->addLayout(listButtons);
  top->addWidget(kinds);

  auto* right = new QVBoxLayout;
  auto* attrs = new QGroupBox(QStringLiteral("現在の属性"), this);
  auto* attrsLayout = new QVBoxLayout(attrs);
  colour_ = DlgControl(new QCheckBox(QStringLiteral("色(&C)"), attrs), kIdcSelColour);
  lineType_ = DlgControl(new QCheckBox(QStringLiteral("線種(&L)"), attrs), kIdcSelLineType);
  width_ = DlgControl(new QCheckBox(QStringLiteral("線太さ(&W)"), attrs), kIdcSelWidth);
  auto* allAttrs =
      DlgControl(new QPushButton(QStringLiteral("全属性(&Z)"), attrs), kIdcSelAllAttrs);
  allAttrs->setAutoDefault(false);
  attrsLayout->addWidget(colour_);
  attrsLayout->addWidget(lineType_);
  attrsLayout->addWidget(width_);
  attrsLayout->addWidget(allAttrs);
  right->addWidget(attrs);

  auto* single = new QGroupBox(QStringLiteral("個別の属性"), this);
  auto* singleLayout = new QVBoxLayout(single);
  radio_[0] = DlgControl(new QRadioButton(QStringLiteral("なし(&N)"), single), kIdcSelRadioNone);
  radio_[1] = DlgControl(new QRadioButton(QStringLiteral("文字ｻｲｽﾞ(&S)"), single), kIdcSelTextSize);
  radio_[2] = DlgControl(new QRadioButton(QStringLiteral("ﾏｰｶｰ(&M)"), single), kIdcSelMarker);
  // The order of radio_ matters: the index is the nRadio value, 0 for none, 1 for text size, 2 for
  // marker.
  for (QRadioButton* r : radio_) singleLayout->addWidget(r);
  right->addWidget(single);

  auto* area = new QGroupBox(QStringLiteral("選択範囲"), this);
  auto* areaLayout = new QVBoxLayout(area);
  addMode_ = DlgControl(new QCheckBox(QStringLiteral("追加ﾓｰﾄﾞ(&T)"), area), kIdcSelAddMode);
  areaLayout->addWidget(addMode_);
  right->addWidget(area);

  auto* buttons = new QDialogButtonBox(this);
  auto* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::AcceptRole);
  close->setObjectName(QStringLiteral("1"));
  close->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &CSelmodeDialog::accept);
  right->addStretch(1);
  right->addWidget(buttons);
  top->addLayout(right);

  // The state prepares itself before it is shown, because ShowState takes the values and enabled
  // flags from it.
  s_.OnInitDialog();
  ShowState();

  // The buttons act on the state (after reading what the user changed).
  auto act = [this](void (CSelmodeDlg::*fn)()) {
    // Reading comes first, so that list and check box changes made since the last click are not
    // overwritten when ShowState runs afterwards. The showing_ test ignores actions raised while
    // the widgets are being filled.
    return [this, fn] {
      if (showing_) return;
      ReadControls();
      (s_.*fn)();
      ShowState();
    };
  };
  connect(all_, &QPushButton::clicked, this, act(&CSelmodeDlg::OnSelectAll));
  connect(none_, &QPushButton::clicked, this, act(&CSelmodeDlg::OnDeselectAll));
  connect(allAttrs, &QPushButton::clicked, this, act(&CSelmodeDlg::OnAllAttributes));
  connect(radio_[0], &QRadioButton::clicked, this, act(&CSelmodeDlg::OnRadioNone));
  connect(radio_[1], &QRadioButton::clicked, this, act(&CSelmodeDlg::OnRadioTextSize));
  connect(radio_[2], &QRadioButton::clicked, this, act(&CSelmodeDlg::OnRadioMarker));
}

// Plain list and check box changes reach the state only here, on the next button click or on
// closing.
void CSelmodeDialog::ReadControls() {
  for (int i = 0; i < kSelKindCount && i < list_->count(); ++i)
    s_.selected[i] = list_->item(i)->isSelected();
  s_.bColour = colour_->isChecked() ? 1 : 0;
  s_.bLineType = lineType_->isChecked() ? 1 : 0;
  s_.bWidth = width_->isChecked() ? 1 : 0;
  s_.nRadio = radio_[1]->isChecked() ? 1 : radio_[2]->isChecked() ? 2 : 0;
  s_.bAddMode = addMode_->isChecked() ? 1 : 0;
}

void CSelmodeDialog::ShowState() {
  showing_ = true;
  for (int i = 0; i < kSelKindCount && i < list_->count(); ++i)
    list_->item(i)->setSelected(s_.selected[i]);
  list_->setEnabled(s_.listEnabled);
  all_->setEnabled(s_.selectAllEnabled);
  none_->setEnabled(s_.deselectAllEnabled);
  colour_->setChecked(s_.bColour != 0);
  lineType_->setChecked(s_.bLineType != 0);
  width_->setChecked(s_.bWidth != 0);
  // An nRadio outside 0 to 2 shows as "none".
  radio_[s_.nRadio >= 0 && s_.nRadio <= 2 ? s_.nRadio : 0]->setChecked(true);
  addMode_->setChecked(s_.bAddMode != 0);
  showing_ = false;
}

// The current text format and marker are asked for at closing time, so the values are fresh; a
// callback that is not set counts as 0. When OnOK returns false the dialog stays open with the
// focus on the list of kinds.
void CSelmodeDialog::accept() {
  ReadControls();
  const int textFormat = currentTextFormat ? currentTextFormat() : 0;
  const int marker = currentMarker ? currentMarker() : 0;
  if (!s_.OnOK([] { QApplication::beep(); }, textFormat, marker)) {
    list_->setFocus();
    return;
  }
  QDialog::accept();
}

// Returns 1 when the dialog was accepted and 2 otherwise. The callbacks are set before DoModal
// because accept uses them while the dialog runs.
int RunSelectionFilterDialog(CSelmodeDlg& state, QWidget* parent,
                             const std::function<int()>& textFormat,
                             const std::function<int()>& marker) {
  CSelmodeDialog dlg(state, parent);
  dlg.currentTextFormat = textFormat;
  dlg.currentMarker = marker;
  return dlg.DoModal() == QDialog::Accepted ? 1 : 2;
}

}  // namespace tv
