/*
 * Small dialogs that open beside a button and return one choice or a few display settings. A
 * palette constructor sets m_nIndex before it adds the radios, because AddRadio checks the one
 * that matches; a click then runs OnRadio, which stores the index and ends the palette. m_Anchor
 * must be filled in before OnInitDialog runs, as the window is moved there. The digits dialog
 * shares the anchor logic but has OK and Cancel, and changes m_Digits only on OK.
 */
#include "cad/shell/dialogs/position_dlgs.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace tv {

namespace {

// The control ids of the nine position radios, index 0-8 (row by row, the
// centre at index 4).
constexpr int kPositionIds[9] = {1239, 1120, 1121, 1122, 1123, 1124, 1125, 1126, 1127};

// Index i goes to row i / 3 and column i % 3, so index 5 is the right end of the middle row. The
// radios come from a callback because AddRadio is a protected member that this free function
// cannot call.
void AddPositionGrid(QGridLayout* grid, const std::function<QRadioButton*(int, int)>& add) {
  for (int i = 0; i < 9; ++i) grid->addWidget(add(i, kPositionIds[i]), i / 3, i % 3);
}

}  // namespace

QPoint PalettePosition(const PaletteAnchor& a, int height) {
  // With bottom at 600 and a height of 120 the palette's top is at 480, so it ends exactly at the
  // anchor's bottom.
  return QPoint(a.left, a.flag == 0x2800 ? a.top : a.bottom - height);
}

CPositionPalette::CPositionPalette(int templateId, QWidget* parent)
    : CToolDialog(templateId, parent), group_(new QButtonGroup(this)) {}

void CPositionPalette::OnInitDialog() {
  // The frame height includes the title bar, which keeps the whole window above the anchor's
  // bottom edge. Without an anchor the window is not moved.
  if (m_Anchor.set) move(PalettePosition(m_Anchor, frameGeometry().height()));
}

QRadioButton* CPositionPalette::AddRadio(int index, int id, const QString& text) {
  auto* r = DlgControl(new QRadioButton(text, this), id);
  group_->addButton(r, index);
  if (index == m_nIndex) r->setChecked(true);
  // clicked is emitted for user action and not by setChecked, so preselecting a radio does not
  // close the palette, while clicking the one already selected still confirms it.
  connect(r, &QRadioButton::clicked, this, [this, index] { OnRadio(index); });
  return r;
}

void CPositionPalette::OnRadio(int index) {
  // Stored before EndTool so that the choice is in place when the dialog ends.
  m_nIndex = index;
  EndTool(QDialog::Accepted);
}

COrgposDlg::COrgposDlg(int index, QWidget* parent) : CPositionPalette(488, parent) {
  setWindowTitle(QStringLiteral("原点の位置"));
  m_nIndex = index;
  auto* grid = new QGridLayout(this);
  AddPositionGrid(grid, [this](int i, int id) { return AddRadio(i, id, QString()); });
}

CTextAlignDlg::CTextAlignDlg(int index, QWidget* parent) : CPositionPalette(463, parent) {
  setWindowTitle(QStringLiteral("揃える位置"));
  m_nIndex = index;
  auto* grid = new QGridLayout(this);
  // 上 above 下 with 左 and 右 beside them; the two centres below.
  grid->addWidget(AddRadio(0, 1341, QStringLiteral("上(&U)")), 0, 1);
  grid->addWidget(AddRadio(1, 1120, QStringLiteral("左(&L)")), 1, 0);
  grid->addWidget(AddRadio(2, 1121, QStringLiteral("下(&D)")), 2, 1);
  grid->addWidget(AddRadio(3, 1122, QStringLiteral("右(&R)")), 1, 2);
  // The two centre choices span all three columns below the cross of four.
  grid->addWidget(AddRadio(4, 1123, QStringLiteral("縦中央(&T)")), 3, 0, 1, 3);
  grid->addWidget(AddRadio(5, 1124, QStringLiteral("横中央(&Y)")), 4, 0, 1, 3);
}

COrgpartDlg::COrgpartDlg(int index, bool original, QWidget* parent)
    : CPositionPalette(517, parent), m_bOriginal(original ? 1 : 0) {
  setWindowTitle(QStringLiteral("部品原点の位置"));
  // The check and a position exclude each other: with the original origin the index is -1 and no
  // radio starts checked.
  m_nIndex = original ? -1 : index;
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  AddPositionGrid(grid, [this](int i, int id) { return AddRadio(i, id, QString()); });
  top->addLayout(grid);
  original_ = DlgControl(new QCheckBox(QStringLiteral("ｵﾘｼﾞﾅﾙ(&O)"), this), 1414);
  original_->setChecked(original);
  top->addWidget(original_);
  connect(original_, &QCheckBox::clicked, this, [this](bool checked) {
    // Checked: no position; unchecked: the centre.
    group_->setExclusive(false);
    // An exclusive button group does not let its checked button be unchecked, so exclusivity is
    // off for this loop and restored after it.
    for (QAbstractButton* b : group_->buttons()) b->setChecked(false);
    group_->setExclusive(true);
    m_bOriginal = checked ? 1 : 0;
    // The former position is not remembered: with index 7 chosen, ticking the box gives -1, and
    // unticking it in a reopened palette gives 4.
    m_nIndex = checked ? -1 : 4;
    if (!checked) group_->button(4)->setChecked(true);
    EndTool(QDialog::Accepted);
  });
}

// setChecked does not emit clicked, so the check box handler above does not run and cannot replace
// the index with 4. Both members are settled before the base class ends the palette.
void COrgpartDlg::OnRadio(int index) {
  original_->setChecked(false);
  m_bOriginal = 0;
  CPositionPalette::OnRadio(index);
}

// ---- 584 -------------------------------------------------------------------------

CInqunderDlg::CInqunderDlg(const MeasureDigits& digits, QWidget* parent)
    : CBaseDialog(584, parent), m_Digits(digits) {
  setWindowTitle(QStringLiteral("少数点有効桁"));
  auto* top = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  const int ids[3] = {1585, 1586, 1657};
  const QString labels[3] = {QStringLiteral("座標と距離(&X):"), QStringLiteral("角度(&A):"),
                             QStringLiteral("面積(&S):")};
  const int values[3] = {digits.coord, digits.angle, digits.area};
  for (int i = 0; i < 3; ++i) {
    combos_[i] = DlgControl(new QComboBox(this), ids[i]);
    for (int d = 0; d <= 4; ++d) combos_[i]->addItem(QString::number(d));
    // Item d stands for d digits, so index and value are the same number. A value outside 0 to 4
    // shows as 0, and OK then stores that 0.
    combos_[i]->setCurrentIndex(values[i] >= 0 && values[i] <= 4 ? values[i] : 0);
    auto* l = new QLabel(labels[i], this);
    l->setBuddy(combos_[i]);
    form->addRow(l, combos_[i]);
  }
  top->addLayout(form);
  tsubo_ = DlgControl(new QCheckBox(QStringLiteral("面積を坪表示する(&T)"), this), 1666);
  truncate_ =
      DlgControl(new QCheckBox(QStringLiteral("面積の有効桁以下を切捨てる(&C)"), this), 1637);
  tsubo_->setChecked(digits.bTsubo != 0);
  truncate_->setChecked(digits.bTruncate != 0);
  top->addWidget(tsubo_);
  top->addWidget(truncate_);
  auto* box = new QDialogButtonBox(this);
  auto* ok = DlgControl(box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), 1);
  ok->setDefault(true);
  DlgControl(box->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole), 2);
  // accept is virtual, so this connection still reaches the override below, which collects the
  // values.
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(box);
}

void CInqunderDlg::OnInitDialog() {
  if (m_Anchor.set) move(PalettePosition(m_Anchor, frameGeometry().height()));
}

// The only place that writes m_Digits after construction; after a cancel it still holds the values
// passed in.
void CInqunderDlg::accept() {
  m_Digits.coord = combos_[0]->currentIndex();
  m_Digits.angle = combos_[1]->currentIndex();
  m_Digits.area = combos_[2]->currentIndex();
  m_Digits.bTsubo = tsubo_->isChecked() ? 1 : 0;
  m_Digits.bTruncate = truncate_->isChecked() ? 1 : 0;
  QDialog::accept();
}

}  // namespace tv
