/*
 * Shows and edits the drawing's layer groups and layers: display state, write layer, names, scales
 * and flags. CLayerDlg writes into the document as the user clicks, and records in displayChanged_
 * and namesChanged_ what kind of change was made. Some work waits for the end: RunLayerSettings
 * fills the dialog's hooks, runs it, and calls ApplyLayerDlgClose, which rescales figures, sets
 * the write layer and decides on a redraw. The small name and scale dialogs serve it through
 * AskGroupName, AskLayerName and ScaleGroups. Text is CP932 in the model and is converted at the
 * widgets.
 */
#include "cad/shell/dialogs/layer_dlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "cad/commands/transform_engine.h"
#include "cad/layers/layer_name_file.h"
#include "cad/layers/layer_state.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/attr_dlgs.h"
#include "cad/shell/dialogs/attr_settings_dlgs.h"
#include "cad/shell/dialogs/cad_layer_name_dlg.h"
#include "cad/shell/dialogs/dim_settings_sheet.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/settings_table.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/widgets/combo_fill.h"
#include "common/geometry/geo_matrix.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

QString U(std::string_view cp932) {
  return QString::fromStdString(cw::Cp932ToUtf8(std::string(cp932)));
}
std::string C(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }

// The length is bounded, so a name that fills its field without a terminating zero is still read
// correctly.
std::string_view GroupName(const tagLAYERGROUP& g) {
  return std::string_view(g.name, strnlen(g.name, LAYERGROUP_NAME_MAX));
}

constexpr int kNamLatest = 262;  // the recent list "Nam List"
const QString kNamFilter = QStringLiteral("レイヤ名称ファイル (*.nam);;すべてのファイル (*)");

// Without a remembered file the start path is empty and the file chooser picks its own folder.
QString LayerNameStart(const std::string* lastFile) {
  return lastFile ? QString::fromStdString(*lastFile) : QString();
}

// The connections name QDialog::accept, but the slot is virtual, so OK reaches the accept override
// of the dialog passed in.
QDialogButtonBox* OkCancel(QDialog* d) {
  auto* buttons = new QDialogButtonBox(d);
  auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  auto* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("2"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return buttons;
}

// The mark of a display state: editable "○", display only "／", hidden
// empty; "◎" for the write layer.
QString StateMark(bool shown, bool editable, bool write) {
  if (!shown) return QString();
  if (write) return QStringLiteral("◎");
  return editable ? QStringLiteral("○") : QStringLiteral("／");
}

QString Mark(bool on) { return on ? QStringLiteral("○") : QString(); }

}  // namespace

// ---------------------------------------------------------------------------
// 525 "レイヤグループ名"

CClassNameDlg::CClassNameDlg(QWidget* parent) : CBaseDialog(525, parent) {
  setWindowTitle(QStringLiteral("レイヤグループ名"));
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("名称(&N):"), this));
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("1393"));
  row->addWidget(name_);
  top->addLayout(row);
  top->addWidget(OkCancel(this));
}

// A caller may set m_strCaption to replace the title given in the constructor. The name is
// selected so that typing replaces it.
void CClassNameDlg::OnInitDialog() {
  if (!m_strCaption.isEmpty()) setWindowTitle(m_strCaption);
  name_->setText(U(m_strName));
  name_->selectAll();
}

void CClassNameDlg::accept() {
  // The limit is applied after conversion, so it counts CP932 bytes: a full-width character uses
  // two of them.
  m_strName = cw::MbTruncate(C(name_->text()), static_cast<std::size_t>(m_nMaxLength));
  CBaseDialog::accept();
}

// ---------------------------------------------------------------------------
// 526 "レイヤ名"

CLayerNameDlg::CLayerNameDlg(QWidget* parent) : CBaseDialog(526, parent) {
  setWindowTitle(QStringLiteral("レイヤ名"));
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("名称(&N):"), this), 0, 0);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("1393"));
  grid->addWidget(name_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("ﾛﾝｸﾞ(L):"), this), 1, 0);
  long_ = new QLineEdit(this);
  long_->setObjectName(QStringLiteral("1052"));
  long_->setMinimumWidth(280);
  grid->addWidget(long_, 1, 1);
  top->addLayout(grid);
  top->addWidget(OkCancel(this));
}

void CLayerNameDlg::OnInitDialog() {
  name_->setText(U(m_strName));
  long_->setText(U(m_strLongName));
  name_->selectAll();
}

// The short and the long name have separate limits, both counted on the CP932 text. The members
// change only here, so a cancelled dialog leaves them as they were.
void CLayerNameDlg::accept() {
  m_strName = cw::MbTruncate(C(name_->text()), LAYER_NAME_MAX);
  m_strLongName = cw::MbTruncate(C(long_->text()), kLayerNameFileLongMax);
  CBaseDialog::accept();
}

// ---------------------------------------------------------------------------
// 657 "縮尺"

QString LayerScaleText(double scale) {
  char buf[64];
  NumFormatScale(scale, buf, sizeof buf);
  return QString::fromLatin1(buf);
}

// Splits a scale into a whole number and the choice between 縮尺 and 倍尺. A scale of 50 gives "50"
// with enlarge false; 0.5 gives "2" with enlarge true.
void LayerScaleToDialog(double scale, QString* text, bool* enlarge) {
  *enlarge = scale > 0 && scale < 1;
  const double v = *enlarge ? 1.0 / scale : scale;
  *text = QString::number(std::round(v), 'f', 0);
}

// The reverse of LayerScaleToDialog: "2" with enlarge set gives 0.5. On false, *scale is left
// untouched.
bool LayerScaleFromDialog(const QString& text, bool enlarge, double* scale) {
  const std::string s = text.trimmed().toStdString();
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number has to take up the whole text. "1/50" is refused because parsing stops at the
  // slash.
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  // Written as a negated test so that NaN, which from_chars accepts as text, is refused along with
  // zero, negative and huge values. It also protects the division below.
  if (!(v > 0 && v <= 1e15)) return false;
  *scale = enlarge ? 1.0 / v : v;
  return true;
}

CScaleClassDlg::CScaleClassDlg(QWidget* parent) : CBaseDialog(657, parent) {
  setWindowTitle(QStringLiteral("縮尺"));
  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("尺度(&S):"), this));
  scale_ = new QComboBox(this);
  scale_->setObjectName(QStringLiteral("1232"));
  scale_->setEditable(true);
  // The built-in completer of an editable combo would fill in list entries while the user types,
  // turning a typed number into a listed one.
  scale_->setCompleter(nullptr);
  ComboAddScaleList(scale_);
  row->addWidget(scale_);
  top->addLayout(row);
  auto* kinds = new QHBoxLayout;
  reduce_ = new QRadioButton(QStringLiteral("縮尺(&A)"), this);
  reduce_->setObjectName(QStringLiteral("1276"));
  enlarge_ = new QRadioButton(QStringLiteral("倍尺(&B)"), this);
  enlarge_->setObjectName(QStringLiteral("1120"));
  kinds->addWidget(reduce_);
  kinds->addWidget(enlarge_);
  top->addLayout(kinds);
  figures_ = new QCheckBox(QStringLiteral("図形も変更する(&Z)"), this);
  figures_->setObjectName(QStringLiteral("1360"));
  top->addWidget(figures_);
  top->addWidget(OkCancel(this));
}

void CScaleClassDlg::OnInitDialog() {
  QString text;
  bool enlarge = false;
  LayerScaleToDialog(m_dScale, &text, &enlarge);
  scale_->setEditText(text);
  (enlarge ? enlarge_ : reduce_)->setChecked(true);
  figures_->setChecked(m_bChangeFigures);
}

// Unusable text beeps, returns the focus to the field and keeps the dialog open. Both members are
// assigned only after the scale has been accepted.
void CScaleClassDlg::accept() {
  double v = 0;
  if (!LayerScaleFromDialog(scale_->currentText(), enlarge_->isChecked(), &v)) {
    if (beep) beep();
    else QApplication::beep();
    scale_->setFocus();
    return;
  }
  m_dScale = v;
  m_bChangeFigures = figures_->isChecked();
  CBaseDialog::accept();
}

// ---------------------------------------------------------------------------
// 403 "レイヤの設定"

CLayerDlg::CLayerDlg(CDrawDoc& doc, LayerState& layers, QWidget* parent)
    : CBaseDialog(403, parent), doc_(doc), state_(layers) {
  setWindowTitle(QStringLiteral("レイヤの設定"));
  // m_nCurLayer counts across all groups, so 37 belongs to group 2. curGroup_ is the group marked
  // "*", while listedGroup_ is the one whose layers the right-hand list shows; they start equal
  // and can differ later.
  curGroup_ = std::clamp(doc_.m_nCurLayer, 0, DOC_LAYERS - 1) / 16;
  listedGroup_ = curGroup_;
  colorMode_ = state_.colorMode;
  keepWriteLayer = state_.options.keepWriteLayer;
  // ScaleGroups overwrites the scales in the document at once, so the old ones are kept here for
  // ApplyLayerDlgClose to compare with.
  for (int g = 0; g < DOC_LAYER_GROUPS; ++g) savedScales_[g] = doc_.m_LayerGroups[g].scale;
  // Runs the actions that Defer puts off, one per start.
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { RunPendingAction(); });

  auto* top = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  auto makeList = [this](const char* id, const QStringList& headers) {
    auto* list = new QTreeWidget(this);
    list->setObjectName(QString::fromLatin1(id));
    list->setRootIsDecorated(false);
    // Several rows can be selected; the header clicks for scale and layer flags act on all of
    // them.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setHeaderLabels(headers);
    list->header()->setSectionsClickable(true);
    list->header()->setStretchLastSection(false);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
  };
  groups_ = makeList("1443", {QStringLiteral("ALL"), QStringLiteral("*"), QStringLiteral("名称"),
                              QStringLiteral("▽"), QStringLiteral("縮尺")});
  layers_ = makeList("1205", {QStringLiteral("ALL"), QStringLiteral("*"), QStringLiteral("名称"),
                              QStringLiteral("▽"), QStringLiteral("更新"), QStringLiteral("印刷"),
                              QStringLiteral("KEY")});
  const int gw[] = {34, 20, 150, 30, 70};
  for (int c = 0; c < 5; ++c) groups_->setColumnWidth(c, gw[c]);
  const int lw[] = {34, 20, 110, 30, 40, 40, 40};
  for (int c = 0; c < 7; ++c) layers_->setColumnWidth(c, lw[c]);
  auto* gbox = new QVBoxLayout;
  gbox->addWidget(new QLabel(QStringLiteral("ﾚｲﾔｸﾞﾙｰﾌﾟ(&G):"), this));
  gbox->addWidget(groups_);
  auto* lbox = new QVBoxLayout;
  lbox->addWidget(new QLabel(QStringLiteral("ﾚｲﾔ(&L):"), this));
  lbox->addWidget(layers_);
  lists->addLayout(gbox);
  lists->addLayout(lbox);
  top->addLayout(lists);

  connect(groups_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* it, int col) { GroupClick(groups_->indexOfTopLevelItem(it), col); });
  connect(groups_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it, int col) {
    GroupDoubleClick(groups_->indexOfTopLevelItem(it), col);
  });
  // Follows the current row however it moves, by keyboard too. A mouse click may reach SelectGroup
  // from here and from GroupClick, and the second call returns at once.
  connect(groups_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* it, QTreeWidgetItem*) {
            if (it) SelectGroup(groups_->indexOfTopLevelItem(it));
          });
  // The context menu signal serves as a plain right-click command; no menu opens.
  connect(groups_, &QWidget::customContextMenuRequested, this, [this] { GroupRightClick(); });
  connect(groups_->header(), &QHeaderView::sectionClicked, this,
          [this](int col) { GroupHeaderClick(col); });
  connect(layers_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* it, int col) { LayerClick(layers_->indexOfTopLevelItem(it), col); });
  connect(layers_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it, int col) {
    LayerDoubleClick(layers_->indexOfTopLevelItem(it), col);
  });
  connect(layers_, &QWidget::customContextMenuRequested, this, [this] { LayerRightClick(); });
  connect(layers_->header(), &QHeaderView::sectionClicked, this,
          [this](int col) { LayerHeaderClick(col); });

  auto* bottom = new QHBoxLayout;
  tools_ = new QToolBar(this);
  tools_->setObjectName(QStringLiteral("toolbar283"));
  QAction* open = tools_->addAction(QStringLiteral("開く"));
  open->setObjectName(QStringLiteral("1285"));
  open->setToolTip(QStringLiteral("開く"));
  QAction* save = tools_->addAction(QStringLiteral("保存"));
  save->setObjectName(QStringLiteral("1286"));
  save->setToolTip(QStringLiteral("保存"));
  QAction* names = tools_->addAction(QStringLiteral("名称"));
  names->setObjectName(QStringLiteral("1368"));
  names->setToolTip(QStringLiteral("名称"));
  connect(names, &QAction::triggered, this, [this] { DrawingLayerNames(); });
  // The open button's drop-down: the recent layer-name files.
  if (auto* button = qobject_cast<QToolButton*>(tools_->widgetForAction(open))) {
    button->setPopupMode(QToolButton::MenuButtonPopup);
    // The list is fetched through a lambda because recentLists is assigned only after the
    // constructor has run.
    button->setMenu(AttrRecentMenu(
        this, [this] { return AttrRecentFiles(recentLists, kNamLatest); },
        [this](const QString& file) { OpenNameFile(file); }));
  }
  connect(open, &QAction::triggered, this, [this] {
    const QString file = QFileDialog::getOpenFileName(this, QString(), LayerNameStart(lastNameFile), kNamFilter);
    // A cancelled chooser returns an empty name.
    if (!file.isEmpty()) OpenNameFile(file);
  });
  connect(save, &QAction::triggered, this, [this] {
    const QString file = QFileDialog::getSaveFileName(this, QString(), LayerNameStart(lastNameFile), kNamFilter);
    if (!file.isEmpty()) SaveNameFile(file);
  });
  bottom->addWidget(tools_);
  bottom->addStretch(1);
  bottom->addWidget(new QLabel(QStringLiteral("色対応(&R):"), this));
  colorCombo_ = new QComboBox(this);
  colorCombo_->setObjectName(QStringLiteral("1451"));
  colorCombo_->addItems({QStringLiteral("なし"), QStringLiteral("1ﾚｲﾔｸﾞﾙｰﾌﾟ"),
                         QStringLiteral("ﾚｲﾔｸﾞﾙｰﾌﾟごと")});
  colorCombo_->setCurrentIndex(std::clamp(colorMode_, 0, 2));
  // Connected after the initial index is set, so opening the dialog does not write the colour mode
  // back.
  connect(colorCombo_, &QComboBox::currentIndexChanged, this, [this](int i) { SetColorMode(i); });
  bottom->addWidget(colorCombo_);
  auto* colors = new QPushButton(QStringLiteral("色とﾚｲﾔ(&Z)..."), this);
  colors->setObjectName(QStringLiteral("1448"));
  // The hook is looked up at each click, because RunLayerSettings assigns it after construction.
  connect(colors, &QPushButton::clicked, this, [this] {
    if (openColorAndLayer) openColorAndLayer();
  });
  bottom->addWidget(colors);
  auto* options = new QPushButton(QStringLiteral("ｵﾌﾟｼｮﾝ(&O)..."), this);
  options->setObjectName(QStringLiteral("1635"));
  connect(options, &QPushButton::clicked, this, [this] {
    if (openOptions) openOptions();
  });
  bottom->addWidget(options);
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName(QStringLiteral("1"));
  close->setDefault(true);
  // The dialog has no cancel button: edits are already in the document, and this only ends it.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  bottom->addWidget(close);
  top->addLayout(bottom);

  FillGroupList();
  FillLayerList();
}

// The hook gets the listed group and returns the one to show next, which is brought into range
// before it is used as a row.
void CLayerDlg::DrawingLayerNames() {
  if (!openDrawingLayerNames) return;
  const int group = std::clamp(openDrawingLayerNames(listedGroup_), 0, DOC_LAYER_GROUPS - 1);
  // Layers may have been renumbered with their entities.
  namesChanged_ = displayChanged_ = true;
  FillGroupList();
  groups_->setCurrentItem(groups_->topLevelItem(group));
  SelectGroup(group);
  // SelectGroup does nothing when the group has not changed, yet its layers may have. The list is
  // therefore filled again in any case.
  FillLayerList();
}

void CLayerDlg::OnInitDialog() {
  groups_->setCurrentItem(groups_->topLevelItem(listedGroup_));
  groups_->scrollToItem(groups_->topLevelItem(listedGroup_));
  // All 16 rows and every column show without scrolling.
  for (QTreeWidget* list : {groups_, layers_}) {
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QRect row = list->visualItemRect(list->topLevelItem(0));
    // Before the first layout the row rectangle can be empty, so the font height plus 2 serves as
    // the least row height.
    const int rowH = std::max(row.height(), list->fontMetrics().height() + 2);
    int width = 0;
    // With the column widths set in the constructor this comes to 304 for the groups and 314 for
    // the layers. The scroll bars are off, so a column left out of the sum would be cut off.
    for (int c = 0; c < list->columnCount(); ++c) width += list->columnWidth(c);
    const int frame = 2 * list->frameWidth();
    list->setMinimumSize(width + frame + 2,
                         list->header()->sizeHint().height() + 16 * rowH + frame + 4);
  }
  adjustSize();
}

void CLayerDlg::Beep() {
  if (beep) beep();
  else QApplication::beep();
}

void CLayerDlg::FillGroupList() {
  // Blocked so that rebuilding rows does not raise currentItemChanged and switch the listed group.
  const QSignalBlocker block(groups_);
  // Rows are created once; later calls only renew their texts, which keeps the selection.
  if (groups_->topLevelItemCount() != DOC_LAYER_GROUPS) {
    groups_->clear();
    for (int g = 0; g < DOC_LAYER_GROUPS; ++g) {
      auto* it = new QTreeWidgetItem(groups_);
      it->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
      it->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  for (int g = 0; g < DOC_LAYER_GROUPS; ++g) UpdateGroupRow(g);
}

void CLayerDlg::FillLayerList() {
  const QSignalBlocker block(layers_);
  if (layers_->topLevelItemCount() != 16) {
    layers_->clear();
    for (int n = 0; n < 16; ++n) {
      auto* it = new QTreeWidgetItem(layers_);
      for (int c = 3; c < 7; ++c) it->setTextAlignment(c, Qt::AlignCenter);
    }
  }
  // The row numbers may now stand for layers of another group, so a selection made before must not
  // carry over to them.
  layers_->clearSelection();
  for (int n = 0; n < 16; ++n) UpdateLayerRow(n);
}

// Groups are shown by one hexadecimal digit, so group 10 appears as "A". Every change to a group
// needs this call, since the list keeps its own copy of the texts.
void CLayerDlg::UpdateGroupRow(int g) {
  QTreeWidgetItem* it = groups_->topLevelItem(g);
  if (!it) return;
  const tagLAYERGROUP& lg = doc_.m_LayerGroups[g];
  it->setText(0, QStringLiteral("%1 %2")
                     .arg(StateMark(lg.shown, lg.editable, false), QString::number(g, 16).toUpper()));
  it->setText(1, g == curGroup_ ? QStringLiteral("*") : QString());
  it->setText(2, U(GroupName(lg)));
  it->setText(3, Mark(lg.used));
  it->setText(4, LayerScaleText(lg.scale));
}

void CLayerDlg::UpdateLayerRow(int n) {
  QTreeWidgetItem* it = layers_->topLevelItem(n);
  if (!it) return;
  // Row n of the list is layer listedGroup_ * 16 + n of the document: row 5 of group 2 is layer
  // 37.
  const CDraftLayer& l = doc_.m_Layers[listedGroup_ * 16 + n];
  const bool write = n == doc_.m_LayerGroups[listedGroup_].writeLayer % 16;
  it->setText(0, QStringLiteral("%1 %2")
                     .arg(StateMark(l.shown, l.editable, false), QString::number(n, 16).toUpper()));
  // Layers that cannot be modified are written in the palette's mid colour.
  it->setForeground(0, l.IsModifiable() ? palette().text() : palette().mid());
  it->setText(1, write ? QStringLiteral("*") : QString());
  it->setText(2, U(std::string_view(l.name, strnlen(l.name, LAYER_NAME_MAX))));
  it->setText(3, Mark(l.used));
  it->setText(4, Mark(l.IsModifiable()));
  it->setText(5, Mark(l.printed));
  it->setText(6, Mark(l.keyPlan));
}

// Returns the rows in ascending order, so rows[0] is the topmost selected row and not the one
// clicked first.
std::vector<int> CLayerDlg::SelectedRows(QTreeWidget* list) const {
  std::vector<int> rows;
  for (int r = 0; r < list->topLevelItemCount(); ++r)
    if (list->topLevelItem(r)->isSelected()) rows.push_back(r);
  return rows;
}

void CLayerDlg::SelectGroup(int row) {
  // Returning for the group already listed matters, because FillLayerList would clear the
  // selection in the layer list.
  if (row < 0 || row >= DOC_LAYER_GROUPS || row == listedGroup_) return;
  listedGroup_ = row;
  FillLayerList();
}

void CLayerDlg::CycleGroup(int g) {
  // Under keepWriteLayer the current group keeps its state.
  if (keepWriteLayer && g == curGroup_) return;
  tagLAYERGROUP& lg = doc_.m_LayerGroups[g];
  const bool wasShown = lg.shown;
  LayerCycleState(&lg.shown, &lg.editable);
  // Only a change between shown and hidden counts as a display change; a step that alters just the
  // editable flag leaves displayChanged_ alone.
  if (wasShown != static_cast<bool>(lg.shown)) displayChanged_ = true;
  UpdateGroupRow(g);
}

bool CLayerDlg::IsProtectedLayer(int n) const {
  // Under "Write_Layer" the listed group's own write layer keeps its state.
  return keepWriteLayer && n == doc_.m_LayerGroups[listedGroup_].writeLayer % 16;
}

// Follows the rules of CycleGroup for one layer of the listed group, with IsProtectedLayer as the
// guard.
void CLayerDlg::CycleLayer(int n) {
  if (IsProtectedLayer(n)) return;
  CDraftLayer& l = doc_.m_Layers[listedGroup_ * 16 + n];
  const bool wasShown = l.shown;
  LayerCycleState(&l.shown, &l.editable);
  if (wasShown != static_cast<bool>(l.shown)) displayChanged_ = true;
  UpdateLayerRow(n);
}

void CLayerDlg::GroupClick(int row, int column) {
  if (row < 0 || row >= DOC_LAYER_GROUPS) return;
  SelectGroup(row);
  if (column == 0) CycleGroup(row);
}

void CLayerDlg::GroupDoubleClick(int row, int column) {
  if (row < 0 || row >= DOC_LAYER_GROUPS) return;
  switch (column) {
    case 0:
      // The first click of a double click has already cycled the state in GroupClick, so this
      // moves it one step further.
      CycleGroup(row);
      break;
    case 1:
      MakeCurrentGroup(row);
      break;
    case 2:
      RenameGroup(row);
      break;
    case 4:
      // ScaleGroups works on the selection, which is cut down to the row that was double-clicked.
      groups_->clearSelection();
      groups_->topLevelItem(row)->setSelected(true);
      ScaleGroups();
      break;
    default:
      break;
  }
}

void CLayerDlg::GroupRightClick() {
  const std::vector<int> rows = SelectedRows(groups_);
  // Needs exactly one selected row, since only one group can be current.
  if (rows.size() == 1) MakeCurrentGroup(rows[0]);
}

void CLayerDlg::GroupHeaderClick(int column) {
  const std::vector<int> rows = SelectedRows(groups_);
  switch (column) {
    case 0: {
      // The topmost selected group, or group 0 without a selection, sets the pattern. If that is
      // the protected current group, the next one takes its place, and 15 wraps round to 0.
      int ref = rows.empty() ? 0 : rows[0];
      if (keepWriteLayer && ref == curGroup_) ref = (ref + 1) % DOC_LAYER_GROUPS;
      CycleGroup(ref);
      const tagLAYERGROUP& r = doc_.m_LayerGroups[ref];
      // Only the reference group is cycled; the others copy its result, so groups in mixed states
      // end up alike. The protected current group is left out.
      for (int g = 0; g < DOC_LAYER_GROUPS; ++g) {
        if (g == ref || (keepWriteLayer && g == curGroup_)) continue;
        tagLAYERGROUP& lg = doc_.m_LayerGroups[g];
        if (lg.shown != r.shown) displayChanged_ = true;
        lg.shown = r.shown;
        lg.editable = r.editable;
        UpdateGroupRow(g);
      }
      break;
    }
    case 1:
      if (rows.size() == 1) MakeCurrentGroup(rows[0]);
      break;
    case 2:
      // The dialogs for names and scales are put off until the header has finished handling its
      // click.
      if (rows.size() == 1) Defer(10);
      break;
    case 3:
      groups_->selectAll();
      break;
    case 4:
      if (!rows.empty()) Defer(20);
      break;
    default:
      break;
  }
}

void CLayerDlg::MakeCurrentGroup(int g) {
  // Colour mode 1, "1ﾚｲﾔｸﾞﾙｰﾌﾟ" in the combo, does not allow a change of the current group.
  if (colorMode_ == 1) {
    Beep();
    return;
  }
  const int old = curGroup_;
  // Only the dialog's own marker moves here. ApplyLayerDlgClose hands the dialog's current group
  // to SetWriteLayer after closing.
  curGroup_ = g;
  tagLAYERGROUP& lg = doc_.m_LayerGroups[g];
  // The current group has to be shown and editable, so a hidden or display-only one is opened up.
  if (!lg.shown || !lg.editable) {
    lg.shown = lg.editable = 1;
    displayChanged_ = true;
  }
  UpdateGroupRow(old);
  UpdateGroupRow(g);
}

void CLayerDlg::RenameGroup(int g) {
  if (!AskGroupName(this, doc_.m_LayerGroups[g], editGroupName)) return;
  namesChanged_ = true;
  UpdateGroupRow(g);
}

// Gives all selected groups one scale, starting from that of the topmost row. Only the number in
// the document changes here; entities are rescaled after closing, and only if the figures option
// is set.
void CLayerDlg::ScaleGroups() {
  const std::vector<int> rows = SelectedRows(groups_);
  if (rows.empty()) return;
  double scale = doc_.m_LayerGroups[rows[0]].scale;
  bool figures = layerScaleOption;
  bool ok;
  if (editScale) {
    ok = editScale(scale, figures);
  } else {
    CScaleClassDlg dlg(this);
    dlg.m_dScale = scale;
    dlg.m_bChangeFigures = figures;
    ok = dlg.DoModal() == QDialog::Accepted;
    scale = dlg.m_dScale;
    figures = dlg.m_bChangeFigures;
  }
  if (!ok) return;
  // Remembered for the next call, and also the switch that ApplyLayerDlgClose reads, so the last
  // answer holds for all groups changed during this run.
  layerScaleOption = figures;
  for (int g : rows) {
    doc_.m_LayerGroups[g].scale = scale;
    UpdateGroupRow(g);
  }
  namesChanged_ = true;
}

void CLayerDlg::LayerClick(int row, int column) {
  if (row < 0 || row >= 16) return;
  if (column == 0) CycleLayer(row);
}

void CLayerDlg::LayerDoubleClick(int row, int column) {
  if (row < 0 || row >= 16) return;
  switch (column) {
    case 0:
      CycleLayer(row);
      break;
    case 1:
      MakeWriteLayer(row);
      break;
    case 2:
      RenameLayer(row);
      break;
    case 4:
    case 5:
    case 6:
      // Acts on every selected row, not just on the one under the pointer.
      ToggleLayerFlag(column);
      break;
    default:
      break;
  }
}

void CLayerDlg::LayerRightClick() {
  const std::vector<int> rows = SelectedRows(layers_);
  if (rows.size() == 1) MakeWriteLayer(rows[0]);
}

void CLayerDlg::LayerHeaderClick(int column) {
  const std::vector<int> rows = SelectedRows(layers_);
  switch (column) {
    case 0: {
      const int skip =
          keepWriteLayer ? doc_.m_LayerGroups[curGroup_].writeLayer % 16 : -1;
      // The topmost selected row, or row 0 without a selection, is taken as the reference.
      int ref = rows.empty() ? 0 : rows[0];
      if (ref == skip) ref = (ref + 1) % 16;
      CDraftLayer& r = doc_.m_Layers[listedGroup_ * 16 + ref];
      const bool wasShown = r.shown;
      LayerCycleState(&r.shown, &r.editable);
      if (wasShown != static_cast<bool>(r.shown)) displayChanged_ = true;
      for (int n = 0; n < 16; ++n) {
        if (n == ref || n == skip) continue;
        CDraftLayer& l = doc_.m_Layers[listedGroup_ * 16 + n];
        if (l.shown != r.shown) displayChanged_ = true;
        l.shown = r.shown;
        l.editable = r.editable;
      }
      for (int n = 0; n < 16; ++n) UpdateLayerRow(n);
      break;
    }
    case 1:
      if (rows.size() == 1) MakeWriteLayer(rows[0]);
      break;
    case 2:
      if (rows.size() == 1) Defer(30);
      break;
    case 3:
      layers_->selectAll();
      break;
    case 4:
    case 5:
    case 6:
      ToggleLayerFlag(column);
      break;
    default:
      break;
  }
}

// Each group has its own write layer, so this changes only the listed group and leaves curGroup_
// alone. A layer that cannot be modified is refused with a beep.
void CLayerDlg::MakeWriteLayer(int n) {
  tagLAYERGROUP& lg = doc_.m_LayerGroups[listedGroup_];
  if (n == lg.writeLayer % 16) return;
  CDraftLayer& l = doc_.m_Layers[listedGroup_ * 16 + n];
  if (!l.IsModifiable()) {
    Beep();
    return;
  }
  const int old = lg.writeLayer % 16;
  // Under keepWriteLayer the clicks no longer change the write layer's state, so it is opened up
  // at the moment it takes on that role.
  if (keepWriteLayer && (!l.shown || !l.editable)) {
    l.shown = l.editable = 1;
    displayChanged_ = true;
  }
  lg.writeLayer = static_cast<std::uint8_t>(n);
  // Both rows are renewed, because the "*" moves from the old one to the new one.
  UpdateLayerRow(old);
  UpdateLayerRow(n);
}

void CLayerDlg::RenameLayer(int n) {
  CDraftLayer& l = doc_.m_Layers[listedGroup_ * 16 + n];
  // A cancelled dialog returns before namesChanged_ is set, so it causes no redraw on closing.
  if (!AskLayerName(this, l, editLayerName)) return;
  namesChanged_ = true;
  UpdateLayerRow(n);
}

// Columns 4, 5 and 6 stand for the update, print and key plan flags. The topmost selected row
// decides the new value and the others follow it, so rows with 1 and 0 both become 0.
void CLayerDlg::ToggleLayerFlag(int column) {
  const std::vector<int> rows = SelectedRows(layers_);
  if (rows.empty()) return;
  const int base = listedGroup_ * 16;
  const int write = doc_.m_LayerGroups[listedGroup_].writeLayer % 16;
  if (column == 4) {
    const bool value = !doc_.m_Layers[base + rows[0]].mayUpdate;
    for (int n : rows) {
      // The write layer is passed over, so its update flag stays as it is.
      if (n == write) continue;
      doc_.m_Layers[base + n].mayUpdate = value;
      UpdateLayerRow(n);
    }
    return;
  }
  // Flags for single layers mean nothing while the key plan follows the shown layers, so the user
  // is asked first. No leaves everything unchanged; yes switches the mode through the hook, after
  // which the question does not come up again.
  if (column == 6 && keyPlanFollowsShown && keyPlanFollowsShown()) {
    const QString q = QStringLiteral(
        "キープランに表示するレイヤを表示レイヤから\n指定したレイヤ表示に変更しますか？");
    const bool yes = askYesNo ? askYesNo(q)
                              : QMessageBox::question(this, QApplication::applicationName(), q) ==
                                    QMessageBox::Yes;
    if (!yes) return;
    if (keyPlanToSpecified) keyPlanToSpecified();
  }
  // Returns a reference, so the same lambda reads the first row's flag and sets the others.
  auto flag = [&](int n) -> std::uint8_t& {
    return column == 5 ? doc_.m_Layers[base + n].printed : doc_.m_Layers[base + n].keyPlan;
  };
  const std::uint8_t value = flag(rows[0]) ? 0 : 1;
  for (int n : rows) {
    flag(n) = value;
    UpdateLayerRow(n);
  }
}

// Written to the layer state at once. Code that needs the mode from before the dialog has to save
// it beforehand, as RunLayerSettings does.
void CLayerDlg::SetColorMode(int mode) {
  colorMode_ = std::clamp(mode, 0, 2);
  state_.colorMode = colorMode_;
}

// Holds one action at a time: a second call within the 10 ms replaces the first and restarts the
// timer. The codes are 10 to rename a group, 20 to scale groups and 30 to rename a layer.
void CLayerDlg::Defer(int action) {
  pending_ = action;
  timer_.start(10);
}

void CLayerDlg::RunPendingAction() {
  timer_.stop();
  const int action = pending_;
  // Cleared before the action runs, since its dialog may stay open for long and a later Defer must
  // not be wiped out.
  pending_ = 0;
  // The selection is read again here, because it may have changed since the header click.
  const std::vector<int> groups = SelectedRows(groups_);
  const std::vector<int> layers = SelectedRows(layers_);
  switch (action) {
    case 10:
      if (groups.size() == 1) RenameGroup(groups[0]);
      break;
    case 20:
      ScaleGroups();
      break;
    case 30:
      if (layers.size() == 1) RenameLayer(layers[0]);
      break;
    default:
      break;
  }
}

bool CLayerDlg::OpenNameFile(const QString& file) {
  // A file that could not be read has been reported by the callee and leaves both lists as they
  // are.
  if (!ReadLayerNameFileOrWarn(this, doc_, file, lastNameFile, recentLists)) return false;
  namesChanged_ = true;
  FillGroupList();
  FillLayerList();
  groups_->setCurrentItem(groups_->topLevelItem(listedGroup_));
  return true;
}

bool CLayerDlg::SaveNameFile(const QString& file) {
  return WriteLayerNameFileOrWarn(this, doc_, file, lastNameFile, recentLists);
}

// The file is remembered as the last one and added to the recent list only after it was read. Both
// pointers are optional to the extent that a null lastFile is skipped here.
bool ReadLayerNameFileOrWarn(QWidget* parent, CDrawDoc& doc, const QString& file,
                             std::string* lastFile, RecentLists* recent) {
  std::string error;
  if (!LayerReadNameFile(file.toStdString(), doc, &error)) {
    QMessageBox::warning(parent, QApplication::applicationName(),
                         QStringLiteral("%1\nファイルを開けません。").arg(file));
    return false;
  }
  if (lastFile) *lastFile = file.toStdString();
  AttrAddRecentFile(recent, kNamLatest, file);
  return true;
}

// Keeps the same order as reading: a file that could not be written is reported and does not enter
// the recent list.
bool WriteLayerNameFileOrWarn(QWidget* parent, CDrawDoc& doc, const QString& file,
                              std::string* lastFile, RecentLists* recent) {
  std::string error;
  if (!LayerWriteNameFile(file.toStdString(), doc, &error)) {
    QMessageBox::warning(parent, QApplication::applicationName(),
                         QStringLiteral("%1\nファイルを作成できません。").arg(file));
    return false;
  }
  if (lastFile) *lastFile = file.toStdString();
  AttrAddRecentFile(recent, kNamLatest, file);
  return true;
}

// ---------------------------------------------------------------------------
// 32796

void RescaleLayerGroup(DrawSession& s, int group, double factor) {
  // Does nothing without a transform engine or for a group number out of range.
  if (!s.transform || group < 0 || group >= DOC_LAYER_GROUPS) return;
  PickLists& lists = s.selection.lists;
  // Emptied first, so that entities the user had picked before are not scaled along with the
  // group.
  lists.ClearAllPicks(false);
  // The bulk pick hands every entity of a layer to the pick host: the
  // selection's lists for this walk.
  IPickHost& previous = s.doc.PickHost();
  s.doc.SetPickHost(&lists);
  // Walks the group's 16 layers; group 2 covers layers 32 to 47.
  for (int k = 0; k < 16; ++k) s.doc.ApplyToAllFigs(BULK_PICK_LAYER, group * 16 + k, 0);
  // The document gets its own pick host back before the transformation starts.
  s.doc.SetPickHost(&previous);
  tagGEOMATRIX m{};
  const tagBPOINT origin{0, 0};
  // Scales about the origin (0, 0) by the same factor in both directions.
  GeoMatrixScale(&origin, factor, factor, &m);
  s.transform->TransformSelection(&m, 0, 0, true);
  // Leaves nothing selected, as the picks were only the means of reaching the entities.
  lists.ClearAllPicks(false);
}

void ApplyLayerDlgClose(CLayerDlg& dlg, DrawSession& session, const LayerSettingsServices& svc,
                        int oldColorMode) {
  CDrawDoc& doc = session.doc;
  LayerState& layers = session.layers;
  // Groups whose scale changed rescale their entities when asked.
  bool rescaled = false;
  if (dlg.layerScaleOption && svc.rescaleGroup) {
    for (int g = 0; g < DOC_LAYER_GROUPS; ++g) {
      const double oldScale = dlg.SavedScales()[g];
      const double newScale = doc.m_LayerGroups[g].scale;
      // Differences below 0.001 count as no change. Scales of zero or less are passed over, which
      // also keeps the division below from meeting a zero.
      if (std::fabs(oldScale - newScale) < 0.001 || newScale <= 0 || oldScale <= 0) continue;
      // Going from 100 to 50 gives the factor 2: at half the reduction, figures have to be drawn
      // twice as large.
      svc.rescaleGroup(g, oldScale / newScale);
      rescaled = true;
    }
  }
  if (rescaled) {
    if (svc.endCommand) svc.endCommand();
    // Steps recorded before the rescale can no longer be undone.
    doc.ClearUndoLog();
  }
  // The old mode comes in as a parameter, because the layer state already holds the new one by
  // now.
  if (dlg.ColorMode() != oldColorMode && svc.partPlacementRunning && svc.partPlacementRunning() &&
      svc.reshowPartPlacementBar)
    svc.reshowPartPlacementBar();
  layers.colorMode = dlg.ColorMode();
  layers.SetWriteLayer(dlg.CurrentGroup(), -1);
  layers.ApplyWriteLayerAttributes(true, doc.m_nCurLayer);
  // Comes after the write layer is set, as does the display below, so both work with the new
  // m_nCurLayer.
  doc.UpdateLayersInUse(true);
  if (layers.hooks.showWriteLayer) layers.hooks.showWriteLayer(doc.m_nCurLayer);
  const int split = svc.splitMode ? svc.splitMode() : 0;
  // A rescale always asks for a redraw. Otherwise it depends on the split mode: 0 redraws for a
  // changed display, 1 and 2 for changed names or scales.
  const bool redraw = rescaled || (split == 0 && dlg.DisplayChanged()) ||
                      ((split == 1 || split == 2) && dlg.NamesChanged());
  if (redraw && svc.redraw) svc.redraw();
  if (svc.clearMessage) svc.clearMessage();
}

void RunLayerOptions(DrawSession& session, DrawAppSettings& app, QWidget* parent) {
  AppSettings& v = app.values;
  LayerAccessOptions layer;
  layer.writeLayer = v.papers.Write_Layer != 0;
  layer.viewLayer = v.papers.View_Layer != 0;
  layer.editLayer = v.papers.Edit_Layer != 0;
  layer.layerData = v.papers.Layer_Data != 0;
  int scale = v.dimensions.Scale, writeScale = v.papers.Write_Scale;
  // Works on local copies up to here, so cancelling leaves settings and session untouched.
  if (!RunLayerAndScaleOptions(&layer, &scale, &writeScale, parent)) return;
  v.papers.Write_Layer = layer.writeLayer ? 1 : 0;
  v.papers.View_Layer = layer.viewLayer ? 1 : 0;
  v.papers.Edit_Layer = layer.editLayer ? 1 : 0;
  v.papers.Layer_Data = layer.layerData ? 1 : 0;
  // The call takes no values of its own, so the four flags have to be assigned before it, and the
  // two scale settings before LoadSaveScaleOptions.
  app.LoadSaveSettings(kGroupOptions);
  v.dimensions.Scale = scale;
  v.papers.Write_Scale = writeScale;
  app.LoadSaveScaleOptions(true);
  // The drawing follows at once.
  session.layers.options.keepWriteLayer = layer.writeLayer;
  session.layers.options.writeScale = writeScale;
  session.docSettings.layersShownReadable = layer.viewLayer;
  session.docSettings.layersShownEditable = layer.editLayer;
  // An open layer dialog holds its own keepWriteLayer and would go on with the old rule. For
  // another parent the cast gives null.
  if (auto* dlg = qobject_cast<CLayerDlg*>(parent)) dlg->keepWriteLayer = layer.writeLayer;
}

void RunLayerSettings(DrawSession& session, DrawAppSettings& settings, QWidget* parent,
                      const LayerSettingsServices& svc,
                      const std::function<void()>& keyPlanToSpecified) {
  // Brings the used flags up to date, which the "▽" columns show.
  session.doc.UpdateLayersInUse(true);
  // Taken before the dialog opens, because its colour combo writes straight into session.layers.
  const int oldColorMode = session.layers.colorMode;
  CLayerDlg dlg(session.doc, session.layers, parent);
  dlg.lastNameFile = svc.lastNameFile;
  dlg.recentLists = &settings.recent;
  // The hooks refer to the session, the settings and dlg itself, all of which outlast the modal
  // run.
  dlg.keyPlanFollowsShown = [&session] { return session.docSettings.keyPlanFollowsShown; };
  dlg.keyPlanToSpecified = keyPlanToSpecified;
  dlg.openColorAndLayer = [&session, &dlg] { RunFigureColorAndLayerDialog(session.doc, &dlg); };
  AppSettings::PapersSection& papers = settings.values.papers;
  dlg.layerScaleOption = papers.Layer_Scale != 0;
  dlg.openDrawingLayerNames = [&session, &dlg, &papers, last = svc.lastNameFile,
                               recent = &settings.recent](int group) {
    // The setting is an integer, so it travels through a bool and is written back as 0 or 1 after
    // the call.
    bool attrToo = papers.Same_Time[2] != 0;
    group = RunDrawingLayerNames(session, &dlg, group, &attrToo, last, recent);
    papers.Same_Time[2] = attrToo ? 1 : 0;
    return group;
  };
  dlg.openOptions = [&session, &settings, &dlg] { RunLayerOptions(session, settings, &dlg); };
  dlg.DoModal();
  // The option is written back whichever way the dialog was closed.
  papers.Layer_Scale = dlg.layerScaleOption ? 1 : 0;
  ApplyLayerDlgClose(dlg, session, svc, oldColorMode);
}

// Edits copies of both names, by the hook if there is one and by the dialog otherwise. The layer
// is touched only after OK; false means nothing changed.
bool AskLayerName(QWidget* parent, CDraftLayer& l,
                  const std::function<bool(std::string& name, std::string& longName)>& hook) {
  std::string name(l.name, strnlen(l.name, LAYER_NAME_MAX));
  std::string full = l.longName.str();
  bool ok;
  if (hook) {
    ok = hook(name, full);
  } else {
    CLayerNameDlg dlg(parent);
    dlg.m_strName = name;
    dlg.m_strLongName = full;
    ok = dlg.DoModal() == QDialog::Accepted;
    name = dlg.m_strName;
    full = dlg.m_strLongName;
  }
  if (!ok) return false;
  // The whole field is zeroed first, so a shorter name leaves no bytes of the old one behind it.
  std::memset(l.name, 0, sizeof l.name);
  cw::MbCopyToField(l.name, cw::MbTruncate(name, LAYER_NAME_MAX));
  // An empty long name is passed as null and not as an empty string.
  l.SetLongName(full.empty() ? nullptr : full.c_str());
  return true;
}

bool AskGroupName(QWidget* parent, tagLAYERGROUP& g, const std::function<bool(std::string& name)>& hook) {
  std::string name(GroupName(g));
  bool ok;
  if (hook) {
    ok = hook(name);
  } else {
    CClassNameDlg dlg(parent);
    dlg.m_strName = name;
    ok = dlg.DoModal() == QDialog::Accepted;
    name = dlg.m_strName;
  }
  if (!ok) return false;
  std::memset(g.name, 0, sizeof g.name);
  // The size given is one more than the longest name, which leaves room for the terminating zero.
  cw::MbCopyToField(g.name, LAYERGROUP_NAME_MAX + 1, name);
  return true;
}

}  // namespace tv
