/*
 * Builds the modal paper, scale and unit dialogs in code and carries their values between the
 * widgets and data structs owned by the caller. File-local helpers make the parts the dialogs
 * share, and each constructor fills its widgets from the data before it connects their signals.
 * The three paper dialogs edit a private copy, work_, and let its methods decide what a new paper
 * size means for the orientation; the scale and unit dialogs read their widgets only when
 * accepted. The data is held by reference, so it must outlive the dialog. The Run functions at the
 * end show a dialog and turn its end code into 1, 2 or 3.
 */
#include "cad/shell/dialogs/paper_dlgs.h"

#include <QApplication>
#include <QButtonGroup>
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

#include <algorithm>
#include <cstdio>

#include "cad/shell/dialogs/inquiry_dlg.h"
#include "cad/shell/widgets/combo_fill.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// The data structs hold CP932 text and the widgets hold Unicode; Q and Cp are the two directions,
// each going through UTF-8.
QString Q(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }
std::string Cp(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }

// Gives back the pointer in its own type, so a control can be created, named and assigned in one
// expression.
template <class W>
W* Named(W* w, const char* id) {
  w->setObjectName(QString::fromLatin1(id));
  return w;
}

// Two radios in a row as a group (ids 0, 1).
QButtonGroup* RadioPair(QWidget* owner, QBoxLayout* into, const char* idA, const QString& a,
                        const char* idB, const QString& b, int checked) {
  // Radios under one parent exclude each other by default. The group of its own keeps this pair
  // apart from the dialog's other pairs, so choosing an orientation can't clear the scale kind.
  auto* g = new QButtonGroup(owner);
  auto* row = new QHBoxLayout;
  auto* ra = Named(new QRadioButton(a, owner), idA);
  auto* rb = Named(new QRadioButton(b, owner), idB);
  g->addButton(ra, 0);
  g->addButton(rb, 1);
  (checked == 1 ? rb : ra)->setChecked(true);
  row->addWidget(ra);
  row->addWidget(rb);
  row->addStretch(1);
  into->addLayout(row);
  return g;
}

// The nine anchors of the origin in a 3 x 3 grid; ids 0-8 (top left to
// bottom right), tab order as the controls 1239, 1128, 1121-1127.
QButtonGroup* AnchorGrid(QWidget* owner, QBoxLayout* into, int checked) {
  static const char* const kIds[9] = {"1239", "1128", "1121", "1122", "1123",
                                      "1124", "1125", "1126", "1127"};
  auto* box = new QGroupBox(QStringLiteral("原点"), owner);
  auto* grid = new QGridLayout(box);
  auto* g = new QButtonGroup(owner);
  // Exclusion is off both in the group and in each radio (below), because an exclusive set can't
  // go back to having none checked, which a free origin needs.
  g->setExclusive(false);
  for (int i = 0; i < 9; ++i) {
    auto* r = Named(new QRadioButton(box), kIds[i]);
    r->setAutoExclusive(false);
    g->addButton(r, i);
    // The id gives the cell: 5 goes to row 5 / 3 = 1, column 5 % 3 = 2, the right end of the
    // middle row.
    grid->addWidget(r, i / 3, i % 3);
    r->setChecked(i == checked);
  }
  // One at most: a free origin (-1) shows none.
  QObject::connect(g, &QButtonGroup::idClicked, owner, [g](int id) {
    // Does the exclusion by hand. It also sets the clicked radio again, since without exclusion a
    // second click on it would switch it off. Only user clicks come here, not setChecked from
    // code.
    for (int i = 0; i < 9; ++i) g->button(i)->setChecked(i == id);
  });
  into->addWidget(box);
  return g;
}

// Reverse of the checked argument of AnchorGrid: the id 0-8, or -1 when no radio is on.
int CheckedAnchor(QButtonGroup* g) {
  for (int i = 0; i < 9; ++i)
    if (g->button(i)->isChecked()) return i;
  return -1;
}

QComboBox* LabeledCombo(QWidget* owner, QBoxLayout* into, const QString& label, const char* id,
                        bool editable) {
  auto* row = new QHBoxLayout;
  auto* c = Named(new QComboBox(owner), id);
  c->setEditable(editable);
  // An editable combo completes typed text from its list by default; without the completer the
  // text stays as typed.
  if (editable) c->setCompleter(nullptr);
  auto* l = new QLabel(label, owner);
  l->setBuddy(c);
  row->addWidget(l);
  row->addWidget(c, 1);
  into->addLayout(row);
  return c;
}

QComboBox* ScaleCombo(QWidget* owner, QBoxLayout* into, const ScaleChoice& s) {
  QComboBox* c = LabeledCombo(owner, into, QStringLiteral("尺度(&S):"), "1232", true);
  ComboAddScaleList(c);
  // Set after the list is filled, because a combo that gets its first item also takes over that
  // item's text.
  c->setEditText(Q(s.text));
  return c;
}

QComboBox* GroupModeCombo(QWidget* owner, QBoxLayout* into, int mode) {
  QComboBox* c = LabeledCombo(owner, into, QStringLiteral("ﾚｲﾔｸﾞﾙｰﾌﾟ(&G):"), "1485", false);
  c->addItems({QStringLiteral("変更しない"), QStringLiteral("書込みﾚｲﾔｸﾞﾙｰﾌﾟのみ"),
               QStringLiteral("すべてのﾚｲﾔｸﾞﾙｰﾌﾟ")});
  // The index is the stored mode: 0 no change, 1 the writing layer group only, 2 all layer groups.
  // A mode outside this is pulled in, so 7 shows as 2 and -1 as 0.
  c->setCurrentIndex(std::clamp(mode, 0, 2));
  return c;
}

QComboBox* DigitsCombo(QWidget* owner, QBoxLayout* into, const QString& label, const char* id,
                       int digits) {
  QComboBox* c = LabeledCombo(owner, into, label, id, false);
  for (int i = 0; i <= 4; ++i) c->addItem(QString::number(i));
  // Entry n reads "n", so callers take the index as the digit count without parsing any text.
  c->setCurrentIndex(std::clamp(digits, 0, 4));
  return c;
}

QPushButton* AddButton(QDialogButtonBox* box, const QString& text, const char* id) {
  // The action role neither accepts nor rejects the dialog, so the caller must connect clicked
  // itself. Auto-default is off so that Enter stays with OK.
  auto* b = Named(box->addButton(text, QDialogButtonBox::ActionRole), id);
  b->setAutoDefault(false);
  return b;
}

QDialogButtonBox* OkCancel(QDialog* d, QBoxLayout* into) {
  auto* buttons = new QDialogButtonBox(d);
  auto* ok = Named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), "1");
  ok->setDefault(true);
  Named(buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole), "2");
  // accept and reject are virtual, so these connections reach the overrides of the dialog classes
  // below.
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  into->addWidget(buttons);
  return buttons;
}

void KeypadButton(QDialog* d, QDialogButtonBox* box, QComboBox* target) {
  QPushButton* b = AddButton(box, QStringLiteral("数値ｷｰ(&K)..."), "1265");
  // The hook is looked at twice: here for the button's look, and again on the click, in case it
  // has been cleared since. The target must be editable, or it has no line edit to hand over.
  b->setEnabled(static_cast<bool>(g_OpenKeypadForItem));
  QObject::connect(b, &QPushButton::clicked, d, [d, target] {
    if (g_OpenKeypadForItem && target->lineEdit()) g_OpenKeypadForItem(target->lineEdit(), d, nullptr);
  });
}

void OptionsButton(QDialog* d, QDialogButtonBox* box, const std::function<void()>& options) {
  QPushButton* b = AddButton(box, QStringLiteral("ｵﾌﾟｼｮﾝ(&O)..."), "1635");
  b->setEnabled(static_cast<bool>(options));
  // The lambda keeps its own copy of the function, because the reference parameter is gone when
  // the button is clicked.
  QObject::connect(b, &QPushButton::clicked, d, [options] {
    if (options) options();
  });
}

// A refused scale text: beep, focus on the scale box.
bool TakeScale(QComboBox* scale, QButtonGroup* kind, ScaleChoice* s) {
  // Text and kind go into *s before the check, so *s is changed even when false is returned. A
  // caller that must keep its old scale on a refusal passes a copy.
  s->text = Cp(scale->currentText().trimmed());
  s->kind = kind->checkedId() == 1 ? 1 : 0;
  if (s->Ok()) return true;
  QApplication::beep();
  scale->setFocus();
  return false;
}

}  // namespace

// ---- 469 --------------------------------------------------------------------------------------

CPaperScaleDlg::CPaperScaleDlg(CPaperScaleDlgData& data, std::function<void()> options,
                               QWidget* parent)
    : CBaseDialog(469, parent), data_(data), work_(data) {
  setWindowTitle(QStringLiteral("用紙と縮尺の設定"));
  auto* top = new QVBoxLayout(this);
  paper_ = LabeledCombo(this, top, QStringLiteral("用紙(&P):"), "1226", false);
  ComboAddPaperSizes(paper_, false);
  paper_->setCurrentIndex(std::clamp(work_.position, 0, paper_->count() - 1));
  orient_ = RadioPair(this, top, "1275", QStringLiteral("横(&Y)"), "1120", QStringLiteral("縦(&T)"),
                      work_.orientation);
  anchor_ = AnchorGrid(this, top, work_.anchor);
  kind_ = RadioPair(this, top, "1276", QStringLiteral("縮尺(&A)"), "1129", QStringLiteral("倍尺(&B)"),
                    work_.scale.kind);
  scale_ = ScaleCombo(this, top, work_.scale);
  unit_ = LabeledCombo(this, top, QStringLiteral("単位(&m):"), "1268", false);
  unit_->addItems({QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("m")});
  unit_->setCurrentIndex(std::clamp(work_.unit, 0, 2));
  digits_ = DigitsCombo(this, top, QStringLiteral("小数点有効桁(&U):"), "1585", work_.digits);
  groups_ = GroupModeCombo(this, top, work_.groupMode);
  figures_ = Named(new QCheckBox(QStringLiteral("図形も変更する(&Z)"), this), "1360");
  figures_->setChecked(work_.changeFigures != 0);
  top->addWidget(figures_);
  QDialogButtonBox* buttons = OkCancel(this, top);
  KeypadButton(this, buttons, scale_);
  OptionsButton(this, buttons, options);
  // Connected only after the initial values are in, so filling the combo above doesn't run
  // OnPaperChanged on the caller's stored settings.
  connect(paper_, &QComboBox::currentIndexChanged, this, [this](int i) {
    work_.position = i;
    // Nothing follows the orientation radios as they are clicked, so their state is fetched here
    // before OnPaperChanged works on it.
    work_.orientation = orient_->checkedId();
    work_.OnPaperChanged();
    Sync();
  });
  connect(groups_, &QComboBox::currentIndexChanged, this, [this](int i) {
    work_.groupMode = i;
    Sync();
  });
  Sync();
}

// Shows what work_ now holds: the orientation radios and the figures box are enabled as it says,
// and the radio is set again because OnPaperChanged may have changed the orientation.
void CPaperScaleDlg::Sync() {
  const bool on = work_.OrientationEnabled();
  orient_->button(0)->setEnabled(on);
  orient_->button(1)->setEnabled(on);
  orient_->button(work_.orientation == 1 ? 1 : 0)->setChecked(true);
  figures_->setEnabled(work_.ChangeFiguresEnabled());
}

void CPaperScaleDlg::accept() {
  // The scale is the only input that can be refused, so it comes first. On a refusal work_.scale
  // already has the bad text, but data_ is untouched and the dialog stays open.
  if (!TakeScale(scale_, kind_, &work_.scale)) return;
  work_.position = paper_->currentIndex();
  work_.orientation = orient_->checkedId() == 1 ? 1 : 0;
  // Needs the position and orientation just stored, so it must come after both.
  work_.OnPaperChanged();
  work_.anchor = CheckedAnchor(anchor_);
  work_.unit = unit_->currentIndex();
  work_.digits = digits_->currentIndex();
  work_.groupMode = groups_->currentIndex();
  // A disabled box keeps its tick, and the tick is stored as it stands, whatever the layer group
  // mode.
  work_.changeFigures = figures_->isChecked() ? 1 : 0;
  data_ = work_;
  QDialog::accept();
}

// ---- 434 --------------------------------------------------------------------------------------

CPaperDlg::CPaperDlg(CPaperDlgData& data, QWidget* parent)
    : CBaseDialog(434, parent), data_(data), work_(data) {
  setWindowTitle(QStringLiteral("用紙の設定"));
  auto* top = new QVBoxLayout(this);
  paper_ = LabeledCombo(this, top, QStringLiteral("用紙(&P):"), "1226", false);
  ComboAddPaperSizes(paper_, false);
  paper_->setCurrentIndex(std::clamp(work_.position, 0, paper_->count() - 1));
  orient_ = RadioPair(this, top, "1275", QStringLiteral("横(&Y)"), "1120", QStringLiteral("縦(&T)"),
                      work_.orientation);
  anchor_ = AnchorGrid(this, top, work_.anchor);
  auto* info = Named(new QLineEdit(Q(work_.info), this), "1052");
  info->setReadOnly(true);
  top->addWidget(info);
  QDialogButtonBox* buttons = OkCancel(this, top);
  QPushButton* pick = AddButton(buttons, QStringLiteral("設定(&O)"), "1298");
  connect(pick, &QPushButton::clicked, this, [this] { OnPickOrigin(); });
  // Captures only this, so the copy held by the connection below works on the same widgets and the
  // same work_ as the direct call.
  auto sync = [this] {
    const bool on = work_.OrientationEnabled();
    orient_->button(0)->setEnabled(on);
    orient_->button(1)->setEnabled(on);
    orient_->button(work_.orientation == 1 ? 1 : 0)->setChecked(true);
  };
  connect(paper_, &QComboBox::currentIndexChanged, this, [this, sync](int i) {
    work_.position = i;
    work_.orientation = orient_->checkedId();
    work_.OnPaperChanged();
    sync();
  });
  sync();
}

// Moves the widgets' state through work_ into the caller's data. Nothing here can be refused, so
// both ways of closing that keep the input, OK and the origin button, share it.
void CPaperDlg::Take() {
  work_.position = paper_->currentIndex();
  work_.orientation = orient_->checkedId() == 1 ? 1 : 0;
  work_.OnPaperChanged();
  work_.anchor = CheckedAnchor(anchor_);
  data_ = work_;
}

void CPaperDlg::accept() {
  Take();
  QDialog::accept();
}

void CPaperDlg::OnPickOrigin() {
  Take();
  // Ends the modal loop with a code of its own, so the caller can tell this end from OK and Cancel
  // although the data was taken in both cases. The code must differ from QDialog::Accepted, which
  // Result tests first.
  done(kPaperDlgPickOrigin);
}

// ---- 435 --------------------------------------------------------------------------------------

CScaleDlg::CScaleDlg(CScaleDlgData& data, std::function<void()> options, QWidget* parent)
    : CBaseDialog(435, parent), data_(data) {
  setWindowTitle(QStringLiteral("縮尺の設定"));
  auto* top = new QVBoxLayout(this);
  kind_ = RadioPair(this, top, "1276", QStringLiteral("縮尺(&A)"), "1120", QStringLiteral("倍尺(&B)"),
                    data.scale.kind);
  scale_ = ScaleCombo(this, top, data.scale);
  groups_ = GroupModeCombo(this, top, data.groupMode);
  figures_ = Named(new QCheckBox(QStringLiteral("図形も変更する(&Z)"), this), "1360");
  figures_->setChecked(data.changeFigures != 0);
  top->addWidget(figures_);
  QDialogButtonBox* buttons = OkCancel(this, top);
  KeypadButton(this, buttons, scale_);
  OptionsButton(this, buttons, options);
  // Index 0 is "変更しない": with no layer group changed there are no figures to change either. The
  // signal's index argument is dropped and the combo read instead, so the same lambda serves for
  // the first call.
  auto sync = [this] { figures_->setEnabled(groups_->currentIndex() != 0); };
  connect(groups_, &QComboBox::currentIndexChanged, this, sync);
  sync();
}

void CScaleDlg::accept() {
  // There is no work_ here, and TakeScale writes even when it refuses; the copy keeps a refused
  // text out of the caller's data.
  ScaleChoice s = data_.scale;
  if (!TakeScale(scale_, kind_, &s)) return;
  data_.scale = s;
  data_.groupMode = groups_->currentIndex();
  data_.changeFigures = figures_->isChecked() ? 1 : 0;
  QDialog::accept();
}

// ---- 436 ------------------------------------------------------------------------------

CUnitDlg::CUnitDlg(CUnitDlgData& data, QWidget* parent, OptionValues* bars, MeasSettings* meas)
    : CBaseDialog(436, parent), data_(data) {
  setWindowTitle(QStringLiteral("単位と有効桁の設定"));
  auto* top = new QVBoxLayout(this);
  digits_ = DigitsCombo(this, top, QStringLiteral("小数点有効桁(&U):"), "1585", data.digits);
  unit_ = LabeledCombo(this, top, QStringLiteral("単位(&m):"), "1268", false);
  unit_->addItems({QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("m")});
  unit_->setCurrentIndex(std::clamp(data.unit, 0, 2));
  QDialogButtonBox* buttons = OkCancel(this, top);
  QPushButton* measure = AddButton(buttons, QStringLiteral("測定桁(&I)..."), "1643");
  // Both pointers are kept as they are until the click, so what they point to must live as long as
  // the dialog.
  connect(measure, &QPushButton::clicked, this, [this, bars, meas] {
    // Its own OK keeps what it edits, whatever this dialog's end.
    if (meas) RunMeasureDigitsDialog(this, *meas, bars);
  });
}

void CUnitDlg::accept() {
  data_.digits = digits_->currentIndex();
  data_.unit = unit_->currentIndex();
  QDialog::accept();
}

// ---- 470 --------------------------------------------------------------------------------------

CChangeScaleDlg::CChangeScaleDlg(CChangeScaleDlgData& data, QWidget* parent)
    : CBaseDialog(470, parent), data_(data), work_(data) {
  setWindowTitle(QStringLiteral("用紙と縮尺の変更"));
  auto* top = new QVBoxLayout(this);
  char buf[64];
  auto* sizes = new QHBoxLayout;
  // Three decimals, rounded: 1234.5678 shows as "X: 1234.568". snprintf cuts a longer number off
  // at the end of the buffer.
  std::snprintf(buf, sizeof buf, "X: %.3f", work_.areaWidth);
  sizes->addWidget(Named(new QLabel(QString::fromLatin1(buf), this), "1308"));
  std::snprintf(buf, sizeof buf, "Y: %.3f", work_.areaHeight);
  sizes->addWidget(Named(new QLabel(QString::fromLatin1(buf), this), "1309"));
  top->addLayout(sizes);
  paper_ = LabeledCombo(this, top, QStringLiteral("用紙(&P):"), "1226", false);
  ComboAddPaperSizes(paper_, true);
  // Without the postcard "指定なし" is the last entry.
  if (paper_->count() > CChangeScaleDlgData::kUnspecified)
    paper_->removeItem(CChangeScaleDlgData::kUnspecified);
  // Must follow the removal above: that shifts the later entries and lowers the count that bounds
  // the position.
  paper_->setCurrentIndex(std::clamp(work_.position, 0, paper_->count() - 1));
  orient_ = RadioPair(this, top, "1275", QStringLiteral("横(&Y)"), "1120", QStringLiteral("縦(&T)"),
                      work_.orientation);
  kind_ = RadioPair(this, top, "1276", QStringLiteral("縮尺(&A)"), "1121", QStringLiteral("倍尺(&B)"),
                    work_.scale.kind);
  scale_ = ScaleCombo(this, top, work_.scale);
  text_ = Named(new QCheckBox(QStringLiteral("文字ｻｲｽﾞを変更する(&M)"), this), "1326");
  text_->setChecked(work_.changeTextSize != 0);
  defaultText_ = Named(new QCheckBox(QStringLiteral("文字ｻｲｽﾞをﾃﾞﾌｫﾙﾄにする(&D)"), this), "1656");
  defaultText_->setChecked(work_.defaultTextSize != 0);
  top->addWidget(text_);
  top->addWidget(defaultText_);
  auto* row = new QHBoxLayout;
  auto* calc = Named(new QPushButton(QStringLiteral("尺度計算(&C)"), this), "1357");
  calc->setAutoDefault(false);
  details_ = Named(new QPushButton(this), "1209");
  details_->setAutoDefault(false);
  row->addWidget(calc);
  row->addStretch(1);
  row->addWidget(details_);
  top->addLayout(row);
  detailBox_ = Named(new QGroupBox(QStringLiteral("点"), this), "1263");
  auto* dl = new QVBoxLayout(detailBox_);
  ends_ = Named(new QCheckBox(QStringLiteral("端部の倍率を変更する(&R)"), detailBox_), "1584");
  dimValues_ = Named(new QCheckBox(QStringLiteral("寸法値の位置を変更する(&V)"), detailBox_), "1688");
  markers_ = Named(new QCheckBox(QStringLiteral("ﾏｰｶｰの倍率を変更する(&P)"), detailBox_), "1645");
  ends_->setChecked(work_.changeEndMarks != 0);
  dimValues_->setChecked(work_.moveDimValues != 0);
  markers_->setChecked(work_.changeMarkers != 0);
  dl->addWidget(ends_);
  dl->addWidget(dimValues_);
  dl->addWidget(markers_);
  top->addWidget(detailBox_);
  QDialogButtonBox* buttons = OkCancel(this, top);
  KeypadButton(this, buttons, scale_);
  connect(calc, &QPushButton::clicked, this, [this] { OnCalculate(); });
  connect(details_, &QPushButton::clicked, this, [this] { OnDetails(); });
  auto syncOrient = [this] {
    const bool on = work_.OrientationEnabled();
    orient_->button(0)->setEnabled(on);
    orient_->button(1)->setEnabled(on);
    orient_->button(work_.orientation == 1 ? 1 : 0)->setChecked(true);
  };
  connect(paper_, &QComboBox::currentIndexChanged, this, [this, syncOrient](int i) {
    work_.position = i;
    // As in the other paper dialogs, the radios are read before OnPaperChanged and shown again
    // after it.
    work_.orientation = orient_->checkedId();
    work_.OnPaperChanged();
    syncOrient();
  });
  connect(text_, &QCheckBox::toggled, defaultText_, &QWidget::setEnabled);
  // toggled fires only on a change, so the starting state has to be set once by hand.
  defaultText_->setEnabled(text_->isChecked());
  syncOrient();
  ShowDetails();
}

// Makes the dialog match work_.details. The button names what the next click does, so it reads
// "通常" while the details are open. adjustSize comes last, so that the window fits the box just
// shown or hidden.
void CChangeScaleDlg::ShowDetails() {
  const bool on = work_.details != 0;
  details_->setText(on ? QStringLiteral("↑通常(&L)") : QStringLiteral("↓詳細(&L)"));
  detailBox_->setVisible(on);
  ends_->setEnabled(on);
  dimValues_->setEnabled(on);
  markers_->setEnabled(on);
  adjustSize();
}

void CChangeScaleDlg::OnDetails() {
  // Only work_ changes here; accept and reject both carry the flag to the caller. Any nonzero
  // value counts as open and becomes 0.
  work_.details = work_.details ? 0 : 1;
  ShowDetails();
}

// Proposes a scale for the paper chosen now, so the paper and orientation are fetched first. If no
// scale comes out, the boxes keep what they show. The result only fills the boxes: the user may
// still edit it, and accept reads and checks it again.
void CChangeScaleDlg::OnCalculate() {
  work_.position = paper_->currentIndex();
  work_.orientation = orient_->checkedId() == 1 ? 1 : 0;
  work_.OnPaperChanged();
  if (!work_.CalculateScale()) return;
  scale_->setEditText(Q(work_.scale.text));
  kind_->button(work_.scale.kind == 1 ? 1 : 0)->setChecked(true);
}

// Collects all but the scale, which accept checks separately, and the details flag, which
// OnDetails keeps current. Ticks in a closed detail box are taken too.
void CChangeScaleDlg::Take() {
  work_.position = paper_->currentIndex();
  work_.orientation = orient_->checkedId() == 1 ? 1 : 0;
  work_.OnPaperChanged();
  work_.changeTextSize = text_->isChecked() ? 1 : 0;
  work_.defaultTextSize = defaultText_->isChecked() ? 1 : 0;
  work_.changeEndMarks = ends_->isChecked() ? 1 : 0;
  work_.moveDimValues = dimValues_->isChecked() ? 1 : 0;
  work_.changeMarkers = markers_->isChecked() ? 1 : 0;
}

void CChangeScaleDlg::accept() {
  // A copy, so a refused text changes neither work_ nor data_; the accepted one is put into work_
  // after Take and goes out with the rest.
  ScaleChoice s = work_.scale;
  if (!TakeScale(scale_, kind_, &s)) return;
  Take();
  work_.scale = s;
  data_ = work_;
  QDialog::accept();
}

void CChangeScaleDlg::reject() {
  // The detail part's state is kept after Cancel too.
  data_.details = work_.details;
  QDialog::reject();
}

// ---- runners ----------------------------------------------------------------------------------

namespace {
// Accepted gives 1, the origin button's code 3, and any other end 2.
int Result(int r) { return r == QDialog::Accepted ? 1 : (r == kPaperDlgPickOrigin ? 3 : 2); }
}  // namespace

// The dialog lives only for this call and writes into data before DoModal returns, so the caller
// can use data at once on 1. On 2 it is as it was.
int RunPaperScaleDialog(CPaperScaleDlgData& data, std::function<void()> options, QWidget* parent) {
  CPaperScaleDlg dlg(data, std::move(options), parent);
  return Result(dlg.DoModal());
}

int RunPaperDialog(CPaperDlgData& data, QWidget* parent) {
  CPaperDlg dlg(data, parent);
  return Result(dlg.DoModal());
}

int RunScaleDialog(CScaleDlgData& data, std::function<void()> options, QWidget* parent) {
  CScaleDlg dlg(data, std::move(options), parent);
  return Result(dlg.DoModal());
}

int RunUnitDialog(CUnitDlgData& data, QWidget* parent, OptionValues* bars, MeasSettings* meas) {
  CUnitDlg dlg(data, parent, bars, meas);
  return Result(dlg.DoModal());
}

// Here a return of 2 can still leave a change in data: the details flag, written by reject.
int RunChangeScaleDialog(CChangeScaleDlgData& data, QWidget* parent) {
  CChangeScaleDlg dlg(data, parent);
  return Result(dlg.DoModal());
}

}  // namespace tv
