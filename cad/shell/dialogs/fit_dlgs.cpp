/*
 * Shows the settings of a fitting for editing and gives them back only when the values are
 * accepted. Each dialog copies FitSettings into m_settings, turns them into texts for its
 * controls, and on OK gathers the texts into a data struct that FitOpt1Accept or FitOpt3Accept
 * checks. A refused value keeps the dialog open at the box concerned, with m_settings unchanged.
 * Distances are typed in editable combos that offer the distance history and can be filled from
 * the keypad. Callers read m_settings after an accepted close.
 */
#include "cad/shell/dialogs/fit_dlgs.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "cad/engine/number_input.h"
#include "cad/shell/dialogs/custom_dlg_util.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// An editable combo of the distance history with a value.
QComboBox* DistanceCombo(QWidget* parent, int id, const std::string& valueCp932) {
  // The value is set after the history, because adding the first item to an empty combo selects it
  // and would replace the text. NoInsert keeps Enter from adding typed text to the list, and
  // without a completer a typed number is not completed to an older one.
  auto* c = DlgControl(new QComboBox(parent), id);
  c->setEditable(true);
  c->setCompleter(nullptr);
  c->setInsertPolicy(QComboBox::NoInsert);
  FillDistanceCombo([c](const std::string& t) {
    c->addItem(QString::fromStdString(cw::Cp932ToUtf8(t)));
  });
  SetCp932Text(c, valueCp932);
  return c;
}

// OK and "キャンセル"; Enter is OK whichever button has the focus.
void AddOkCancel(QDialog* d, QBoxLayout* top) {
  QDialogButtonBox* box = DlgOkCancel(d);
  // Qt makes an auto-default button the default while it has the focus, so with the flag left on,
  // Enter on "キャンセル" would cancel.
  for (QAbstractButton* b : box->buttons())
    if (auto* p = qobject_cast<QPushButton*>(b)) p->setAutoDefault(false);
  top->addWidget(box);
}

}  // namespace

// ---- 建具平面･断面 --------------------------------------------------------------------------

COpt1SetDlg::COpt1SetDlg(const FitSettings& s, bool coded, QWidget* parent)
    : CNumberFieldsDlg(539, parent), m_settings(s), coded_(coded) {
  setWindowTitle(QStringLiteral("建具平面･断面"));
  const COpt1SetDlgData d = FitOpt1FromSettings(s, coded);
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  inner_ = DistanceCombo(this, 1219, d.innerWidth);
  innerMouse_ = DlgControl(new QCheckBox(QStringLiteral("ﾏｳｽで指定する(&M)"), this), 1509);
  distance_ = DistanceCombo(this, 1223, d.distance);
  distanceMouse_ = DlgControl(new QCheckBox(QStringLiteral("ﾏｳｽで指定する(&S)"), this), 1510);
  innerProj_ = DistanceCombo(this, 1511, d.innerProjection);
  outerProj_ = DistanceCombo(this, 1512, d.outerProjection);
  innerMouse_->setChecked(d.innerByMouse != 0);
  distanceMouse_->setChecked(d.distanceByMouse != 0);
  grid->addWidget(Buddy(QStringLiteral("内法寸法(&W):"), inner_), 0, 0);
  grid->addWidget(inner_, 0, 1);
  grid->addWidget(innerMouse_, 0, 2);
  grid->addWidget(Buddy(QStringLiteral("基準線との間隔(&D):"), distance_), 1, 0);
  grid->addWidget(distance_, 1, 1);
  grid->addWidget(distanceMouse_, 1, 2);
  grid->addWidget(Buddy(QStringLiteral("内側出寸法(&I):"), innerProj_), 2, 0);
  grid->addWidget(innerProj_, 2, 1);
  grid->addWidget(Buddy(QStringLiteral("外側出寸法(&O):"), outerProj_), 3, 0);
  grid->addWidget(outerProj_, 3, 1);
  grid->setColumnStretch(1, 1);
  top->addLayout(grid);
  auto* row = new QHBoxLayout;
  AddKeyUnitButtons(row);
  top->addLayout(row);
  AddOkCancel(this, top);
  for (QComboBox* c : {inner_, distance_, innerProj_, outerProj_}) TrackKeypadTarget(c);
  // Gives the keypad a box to write to before any box has had the focus.
  m_pKeypadTarget = inner_->lineEdit();
  connect(innerMouse_, &QCheckBox::toggled, this, [this] { SyncEnabled(); });
  connect(distanceMouse_, &QCheckBox::toggled, this, [this] { SyncEnabled(); });
  // The check marks were set before the signals were connected, so the first state of the boxes
  // has to be worked out here.
  SyncEnabled();
}

// A size taken with the mouse needs no typed value, so its box is disabled while the check is on.
// The projections depend on coded_, which the dialog never changes.
void COpt1SetDlg::SyncEnabled() {
  inner_->setEnabled(!innerMouse_->isChecked());
  distance_->setEnabled(!distanceMouse_->isChecked());
  innerProj_->setEnabled(coded_);
  outerProj_->setEnabled(coded_);
}

// Reads the texts of disabled boxes as well and passes the mouse flags and coded_ along, so
// FitOpt1Accept can tell which of them count.
void COpt1SetDlg::accept() {
  COpt1SetDlgData d;
  d.innerWidth = Cp932Text(inner_);
  d.innerByMouse = innerMouse_->isChecked() ? 1 : 0;
  d.distance = Cp932Text(distance_);
  d.distanceByMouse = distanceMouse_->isChecked() ? 1 : 0;
  d.innerProjection = Cp932Text(innerProj_);
  d.outerProjection = Cp932Text(outerProj_);
  d.coded = coded_;
  // The rules work on a copy, so a refusal cannot leave m_settings half changed.
  FitSettings s = m_settings;
  // The result is 0 for success or the control id of the refused box: 1223, for instance, leads to
  // the distance box. An id not tested for here falls to the outer projection.
  if (const int bad = FitOpt1Accept(d, s)) {
    QComboBox* box = bad == 1219 ? inner_ : bad == 1223 ? distance_ : bad == 1511 ? innerProj_
                                                                                   : outerProj_;
    return Refuse(box);
  }
  m_settings = s;
  QDialog::accept();
}

// ---- 建具立面 -------------------------------------------------------------------------------

COpt3SetDlg::COpt3SetDlg(const FitSettings& s, QWidget* parent)
    : CNumberFieldsDlg(555, parent), m_settings(s) {
  setWindowTitle(QStringLiteral("建具立面"));
  const COpt3SetDlgData d = FitOpt3FromSettings(s);
  auto* top = new QVBoxLayout(this);
  auto* modes = new QHBoxLayout;
  auto* group = new QButtonGroup(this);
  const QString captions[3] = {QStringLiteral("寸法入力(&Z)"), QStringLiteral("ﾏｳｽ横縦(&M)"),
                               QStringLiteral("ﾏｳｽ横=縦(&E)")};
  const int ids[3] = {1569, 1120, 1121};
  for (int k = 0; k < 3; ++k) {
    modes_[k] = DlgControl(new QRadioButton(captions[k], this), ids[k]);
    // The index in modes_, the button id and the stored mode are the same number, so the three
    // must keep one order.
    group->addButton(modes_[k], k);
    modes->addWidget(modes_[k]);
  }
  // A mode outside 0 to 2 selects the first radio instead of indexing past the array.
  modes_[d.mode >= 0 && d.mode <= 2 ? d.mode : 0]->setChecked(true);
  top->addLayout(modes);
  auto* grid = new QGridLayout;
  width_ = DistanceCombo(this, 1212, d.width);
  height_ = DistanceCombo(this, 1213, d.height);
  grid->addWidget(Buddy(QStringLiteral("横(&X):"), width_), 0, 0);
  grid->addWidget(width_, 0, 1);
  grid->addWidget(Buddy(QStringLiteral("縦(&Y):"), height_), 1, 0);
  grid->addWidget(height_, 1, 1);
  grid->setColumnStretch(1, 1);
  top->addLayout(grid);
  auto* row = new QHBoxLayout;
  AddKeyUnitButtons(row);
  top->addLayout(row);
  AddOkCancel(this, top);
  TrackKeypadTarget(width_);
  TrackKeypadTarget(height_);
  m_pKeypadTarget = width_->lineEdit();
}

void COpt3SetDlg::accept() {
  COpt3SetDlgData d;
  for (int k = 0; k < 3; ++k)
    if (modes_[k]->isChecked()) d.mode = k;
  d.width = Cp932Text(width_);
  d.height = Cp932Text(height_);
  FitSettings s = m_settings;
  // FitOpt3Accept names the refused box by its id: 1212 is the width, and any other nonzero result
  // puts the focus on the height.
  if (const int bad = FitOpt3Accept(d, s)) return Refuse(bad == 1212 ? width_ : height_);
  // Reached only after the check has passed; a caller that sees a cancelled dialog still finds the
  // old settings.
  m_settings = s;
  QDialog::accept();
}

}  // namespace tv
