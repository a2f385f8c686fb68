/*
 * Edits the axis angle settings in a modal dialog and writes them back to the caller's data when
 * they are accepted. The constructor fills the controls from CSetAngleDlgData, and OnOK gathers
 * them into a copy, lets the copy's own OnOK judge it, and assigns it to the original on success.
 * Both the OK button and the button that takes the angle from a line end in OnOK, differing in the
 * bFromLine flag they leave in the data. RunAxisAngleDialog wraps construction, the history
 * callback and the modal run.
 */
#include "cad/shell/dialogs/axis_angle_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "cad/shell/frame/main_frame.h"
#include "platform/cp932.h"

namespace tv {

// data_ is a reference, so the caller's object must outlive the dialog.
CSetAngleDlg::CSetAngleDlg(CSetAngleDlgData& data, QWidget* parent)
    : CBaseDialog(kDlgAxisAngle, parent), data_(data) {
  setWindowTitle(QStringLiteral("軸角度の設定"));
  auto* top = new QVBoxLayout(this);

  enable_ =
      DlgControl(new QCheckBox(QStringLiteral("軸角度を有効にする(&E)"), this), kIdcAxisEnable);
  enable_->setChecked(data.bEnabled != 0);
  top->addWidget(enable_);

  auto* angleRow = new QHBoxLayout;
  angle_ = DlgControl(new QComboBox(this), kIdcAxisAngle);
  angle_->setEditable(true);
  // Without a completer the typed angle text stays exactly as entered instead of being extended
  // from the combo's items.
  angle_->setCompleter(nullptr);
  angle_->setEditText(QString::fromStdString(data.angleText));
  auto* angleLabel = new QLabel(QStringLiteral("角度:"), this);
  angleLabel->setBuddy(angle_);
  angleRow->addWidget(angleLabel);
  angleRow->addWidget(angle_, 1);
  keypad_ = DlgControl(new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this), kIdcAxisKeypad);
  // A push button in a dialog is auto-default and would take over the Enter key when focused;
  // turning that off keeps Enter on OK.
  keypad_->setAutoDefault(false);
  keypad_->setEnabled(static_cast<bool>(g_OpenKeypadForItem));
  connect(keypad_, &QPushButton::clicked, this, [this] {
    // The callback is a global that can change while the dialog is open, so it is tested again at
    // the click and not just when the button is enabled.
    if (g_OpenKeypadForItem) g_OpenKeypadForItem(angle_->lineEdit(), this, nullptr);
  });
  angleRow->addWidget(keypad_);
  top->addLayout(angleRow);

  auto* conv = new QGroupBox(QStringLiteral("座標系"), this);
  auto* convLayout = new QHBoxLayout(conv);
  math_ = DlgControl(new QRadioButton(QStringLiteral("数学座標(&M)"), conv), kIdcAxisMath);
  survey_ = DlgControl(new QRadioButton(QStringLiteral("測量座標(&C)"), conv), kIdcAxisSurvey);
  (data.bSurvey ? survey_ : math_)->setChecked(true);
  convLayout->addWidget(math_);
  convLayout->addWidget(survey_);
  top->addWidget(conv);

  toGridPass_ = DlgControl(new QCheckBox(QStringLiteral("線端点をｸﾞﾘｯﾄﾞ通過点にする(&G)"), this),
                           kIdcAxisToGridPass);
  toGridPass_->setChecked(data.bToGridPass != 0);
  toOrigin_ = DlgControl(new QCheckBox(QStringLiteral("線端点を図面原点にする(&O)"), this),
                         kIdcAxisToOrigin);
  toOrigin_->setChecked(data.bToOrigin != 0);
  top->addWidget(toGridPass_);
  top->addWidget(toOrigin_);

  auto* rangeRow = new QHBoxLayout;
  range_ = DlgControl(new QComboBox(this), kIdcAxisRange);
  for (int i = 0; i < 2; ++i)
    range_->addItem(QString::fromStdString(cw::Cp932ToUtf8(CSetAngleDlgData::RangeText(i))));
  // Any stored value other than 1 selects the first range, and OnOK likewise writes back just 0 or
  // 1.
  range_->setCurrentIndex(data.nRange == 1 ? 1 : 0);
  auto* rangeLabel = new QLabel(QStringLiteral("線角度(&V):"), this);
  rangeLabel->setBuddy(range_);
  rangeRow->addWidget(rangeLabel);
  rangeRow->addWidget(range_, 1);
  auto* fromLine =
      DlgControl(new QPushButton(QStringLiteral("線軸角度(&L)"), this), kIdcAxisFromLine);
  fromLine->setAutoDefault(false);
  connect(fromLine, &QPushButton::clicked, this, [this] { OnOK(true); });
  rangeRow->addWidget(fromLine);
  top->addLayout(rangeRow);

  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("2"));
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(false); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(buttons);
}

void CSetAngleDlg::OnInitDialog() { MoveDialogToAnchor(this); }

void CSetAngleDlg::OnOK(bool bFromLine) {
  // Working on a copy means that a refused angle, or a later cancel, leaves the caller's data as
  // it was.
  CSetAngleDlgData d = data_;
  d.bEnabled = enable_->isChecked() ? 1 : 0;
  d.angleText = angle_->currentText().trimmed().toStdString();
  d.bSurvey = survey_->isChecked() ? 1 : 0;
  d.bToGridPass = toGridPass_->isChecked() ? 1 : 0;
  d.bToOrigin = toOrigin_->isChecked() ? 1 : 0;
  d.nRange = range_->currentIndex() == 1 ? 1 : 0;
  d.bFromLine = bFromLine ? 1 : 0;
  // The copy's rule may refuse the input; it is handed the beep and the history callback. On
  // refusal the angle text is selected so that the user can retype it directly.
  if (!d.OnOK([] { QApplication::beep(); }, addHistory)) {
    angle_->setFocus();
    angle_->lineEdit()->selectAll();
    return;
  }
  data_ = d;
  // The base method is called by name because accept() in this class leads back to OnOK and would
  // recurse without end.
  QDialog::accept();
}

int RunAxisAngleDialog(CSetAngleDlgData& data, QWidget* parent,
                       const std::function<void(const std::string&)>& addHistory) {
  CSetAngleDlg dlg(data, parent);
  dlg.addHistory = addHistory;
  return dlg.DoModal() == QDialog::Accepted ? 1 : 2;
}

}  // namespace tv
