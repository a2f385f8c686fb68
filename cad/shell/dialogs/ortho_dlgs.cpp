/*
 * Two option dialogs that work on their own copy of the orthographic settings, m_Settings. Each
 * constructor only builds the controls; OnInitDialog loads most values and moves the dialog next
 * to the button that opened it, and accept writes the controls back into the copy. Colours are the
 * exception: the buttons get them in the constructor and OnColor stores a new one at once.
 */
#include "cad/shell/dialogs/ortho_dlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "cad/model/attr_tables.h"
#include "cad/shell/dialogs/attr_color_button.h"
#include "cad/shell/widgets/palette_dlgs.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// The side value that puts a dialog below its button; any other nonzero side puts it above.
constexpr int kSideTop = 10240;

template <class W>
W* Named(W* w, int id) {
  w->setObjectName(QString::number(id));
  return w;
}

// The object names 1 and 2 are the ids of OK and Cancel. Both go through the dialog's virtual
// accept and reject, so the overrides below run.
QDialogButtonBox* OkCancel(QDialog* dlg) {
  auto* buttons = new QDialogButtonBox(dlg);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName("1");
  buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)->setObjectName("2");
  QObject::connect(buttons, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
  return buttons;
}

// Side 0 or a null rectangle leaves the position to the toolkit. adjustSize comes first because
// placing above the button needs the final height.
void Place(QDialog* dlg, const QRect& button, int side) {
  if (side == 0 || button.isNull()) return;
  dlg->adjustSize();
  dlg->move(OrthoDialogPosition(button, side, dlg->size()));
}

// The order matters: the item index is stored as the marker number.
void FillMarkers(QComboBox* c) {
  for (const char* name : {"点", "円", "四角", "三角", "星", "十字", "斜め十字"})
    c->addItem(QString::fromUtf8(name));
}

}  // namespace

// QRect::bottom() is the last row inside the button, hence the + 1: top 50 and height 20 give
// bottom 69 and a dialog at 70. Above, a button at 600 and a dialog 200 high give 400, so the
// dialog ends where the button starts.
QPoint OrthoDialogPosition(const QRect& button, int side, QSize size) {
  if (side == kSideTop) return {button.left(), button.bottom() + 1};
  return {button.left(), button.top() - size.height()};
}

// ---- 703 ----------------------------------------------------------------------------------------

CDxf3SaveDlg::CDxf3SaveDlg(const OrthoSettings& s, QWidget* parent)
    : CBaseDialog(703, parent), m_Settings(s) {
  setWindowTitle(QStringLiteral("正投影図DXF"));
  auto* top = new QVBoxLayout(this);
  auto* save = new QGroupBox(QStringLiteral("DXF保存"), this);
  auto* sv = new QVBoxLayout(save);
  sketchUp_ = Named(new QRadioButton(QStringLiteral("SketchUp用(&S)"), save), 1242);
  autoCad_ = Named(new QRadioButton(QStringLiteral("AutoCAD互換用(&A)"), save), 1460);
  sv->addWidget(sketchUp_);
  sv->addWidget(autoCad_);
  top->addWidget(save);
  auto* attrs = new QGroupBox(QStringLiteral("属性保存"), this);
  auto* av = new QVBoxLayout(attrs);
  layers_ = Named(new QCheckBox(QStringLiteral("ﾚｲﾔ(&L)"), attrs), 1434);
  colors_ = Named(new QCheckBox(QStringLiteral("色(&C)"), attrs), 1436);
  lineTypes_ = Named(new QCheckBox(QStringLiteral("線種(&T)"), attrs), 1437);
  av->addWidget(layers_);
  av->addWidget(colors_);
  av->addWidget(lineTypes_);
  top->addWidget(attrs);
  top->addWidget(OkCancel(this));
  connect(sketchUp_, &QRadioButton::toggled, this, [this] { Enable(); });
  connect(autoCad_, &QRadioButton::toggled, this, [this] { Enable(); });
}

void CDxf3SaveDlg::OnInitDialog() {
  (m_Settings.AutoCad() ? autoCad_ : sketchUp_)->setChecked(true);
  layers_->setChecked(m_Settings.layers);
  colors_->setChecked(m_Settings.colors);
  lineTypes_->setChecked(m_Settings.lineTypes);
  Enable();
  Place(this, m_rcButton, m_nSide);
}

// Colours and line types can be chosen only for the AutoCAD target. Their check marks are kept
// while disabled.
void CDxf3SaveDlg::Enable() {
  const bool acad = autoCad_->isChecked();
  colors_->setEnabled(acad);
  lineTypes_->setEnabled(acad);
}

// Disabled boxes are stored as well, so the colour and line type choices survive a switch to
// SketchUp and back.
void CDxf3SaveDlg::accept() {
  m_Settings.target = autoCad_->isChecked() ? 1 : 0;
  m_Settings.layers = layers_->isChecked();
  m_Settings.colors = colors_->isChecked();
  m_Settings.lineTypes = lineTypes_->isChecked();
  CBaseDialog::accept();
}

// ---- 704 ----------------------------------------------------------------------------------------

CDxf3AttrDlg::CDxf3AttrDlg(const OrthoSettings& s, QWidget* parent)
    : CBaseDialog(704, parent), m_Settings(s) {
  setWindowTitle(QStringLiteral("立上げ位置の属性"));
  auto* top = new QVBoxLayout(this);
  // Adds a titled box to the dialog and returns its grid. The controls are created with the dialog
  // as parent and move into the box when the grid takes them.
  auto group = [&](const QString& title) {
    auto* g = new QGroupBox(title, this);
    auto* grid = new QGridLayout(g);
    top->addWidget(g);
    return grid;
  };
  QGridLayout* plan = group(QStringLiteral("基準点"));
  planColor_ = MakeAttrColorButton(this, 1544, s.planColor);
  planMarker_ = Named(new QComboBox(this), 1090);
  FillMarkers(planMarker_);
  plan->addWidget(new QLabel(QStringLiteral("色:"), this), 0, 0);
  plan->addWidget(planColor_, 0, 1);
  plan->addWidget(new QLabel(QStringLiteral("点の種類:"), this), 1, 0);
  plan->addWidget(planMarker_, 1, 1);
  QGridLayout* line = group(QStringLiteral("基準線"));
  lineType_ = Named(new QComboBox(this), 1229);
  // Items are added in index order, so the combo's index is the line type itself.
  for (int t = 0; t < ATTR_LINE_TYPES; ++t)
    lineType_->addItem(QString::fromStdString(cw::Cp932ToUtf8(AttrLineTypeName(t))));
  line->addWidget(new QLabel(QStringLiteral("線種:"), this), 0, 0);
  line->addWidget(lineType_, 0, 1);
  QGridLayout* elev = group(QStringLiteral("立面基準点"));
  elevColor_ = MakeAttrColorButton(this, 1545, s.elevColor);
  elevMarker_ = Named(new QComboBox(this), 1091);
  FillMarkers(elevMarker_);
  elev->addWidget(new QLabel(QStringLiteral("色:"), this), 0, 0);
  elev->addWidget(elevColor_, 0, 1);
  elev->addWidget(new QLabel(QStringLiteral("点の種類:"), this), 1, 0);
  elev->addWidget(elevMarker_, 1, 1);
  top->addWidget(OkCancel(this));
  connect(planColor_, &QPushButton::clicked, this, [this] { OnColor(1544); });
  connect(elevColor_, &QPushButton::clicked, this, [this] { OnColor(1545); });
}

void CDxf3AttrDlg::OnInitDialog() {
  // Stored numbers are clamped to the lists: a marker of 9 shows the last of the seven, index 6,
  // and OK then stores 6.
  planMarker_->setCurrentIndex(std::clamp(m_Settings.planMarker, 0, planMarker_->count() - 1));
  elevMarker_->setCurrentIndex(std::clamp(m_Settings.elevMarker, 0, elevMarker_->count() - 1));
  lineType_->setCurrentIndex(std::clamp(m_Settings.refLineType, 0, lineType_->count() - 1));
  Place(this, m_rcButton, m_nSide);
}

// Serves both colour buttons; the id selects the button and the setting that belong together.
void CDxf3AttrDlg::OnColor(int id) {
  AttrColorButton* b = id == 1544 ? planColor_ : elevColor_;
  int& value = id == 1544 ? m_Settings.planColor : m_Settings.elevColor;
  // The chooser works on a copy, so a cancelled choice or an index outside 0-255 changes neither
  // the setting nor the button.
  int index = value;
  const bool ok = chooseColor ? chooseColor(index) : PickBasicOr216Color(this, b, index);
  if (!ok || index < 0 || index > 255) return;
  value = index;
  b->SetColorIndex(index);
}

void CDxf3AttrDlg::accept() {
  // A combo without a selection reports -1, which is stored as 0. The colours are already in
  // m_Settings.
  m_Settings.planMarker = std::max(0, planMarker_->currentIndex());
  m_Settings.elevMarker = std::max(0, elevMarker_->currentIndex());
  m_Settings.refLineType = std::max(0, lineType_->currentIndex());
  CBaseDialog::accept();
}

}  // namespace tv
