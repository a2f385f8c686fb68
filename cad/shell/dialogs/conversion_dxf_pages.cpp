/*
 * Builds the conversion sheet's DXF pages and their dialogs, and reads and writes the layer-name
 * list file. The pages work on one shared DxfOptions inside the store that ConvHooks supplies:
 * OnInitPage copies it into the controls, and on the saving, opening and text style pages
 * OnKillActive checks the controls and copies them back. The layer and line type pages differ,
 * since their edits go to the shared options at once. Loading a template replaces the options
 * under the open sheet, so the sheet is then closed with its control values discarded. File
 * choosing, messages and beeps try a hook before falling back to Qt.
 */
#include "cad/shell/dialogs/conversion_dxf_pages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdio>
#include <fstream>

#include "cad/commands/paper_scale_commands.h"
#include "cad/engine/number_parse.h"
#include "cad/model/attr_tables.h"
#include "cad/model/doc_file_state.h"
#include "cad/res/res.h"
#include "cad/shell/dialogs/number_keypad.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/widgets/combo_fill.h"
#include "cad/shell/widgets/list_controls.h"
#include "cad/tools/settings/conversion_settings.h"
#include "common/geometry/paper.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

// The conversion hook must be set before a page is shown, because the pointer is used here without
// a test. The result is a reference to the one shared store, so a write through it is seen by the
// other pages.
ConversionStore& DxfPagesStore() { return *ConvHooks().conversion; }
DxfOptions& Dxf() { return DxfPagesStore().dxf; }

// What the current drawing's own DXF read found: the names it gave or
// matched per layer and the names it found nothing for.  Another
// drawing's read is none of these pages' business.
const DocFileInfo* DxfPagesDrawingFile() {
  // The hook is tested before it is called, and it may itself give null. Callers take either case
  // as a drawing with no DXF read: empty lists of undefined names and no layer marked as named.
  return ConvHooks().docFile ? ConvHooks().docFile() : nullptr;
}
std::vector<std::string> DxfPagesUndefinedLayers() {
  const DocFileInfo* f = DxfPagesDrawingFile();
  return f ? f->dxfUndefined.layers : std::vector<std::string>();
}
std::vector<std::string> DxfPagesUndefinedLineTypes() {
  const DocFileInfo* f = DxfPagesDrawingFile();
  return f ? f->dxfUndefined.lineTypes : std::vector<std::string>();
}
// True when the read gave layer n a name. The list of imported names may be shorter than the layer
// map, so an n past its end counts as unnamed, as does an empty entry.
bool DxfPagesLayerReadNamed(int n) {
  const DocFileInfo* f = DxfPagesDrawingFile();
  return f && n >= 0 && static_cast<std::size_t>(n) < f->importLayerNames.size() &&
         !f->importLayerNames[static_cast<std::size_t>(n)].empty();
}

// Names in the DXF options are CP932 bytes while the widgets hold QString, so texts cross through
// Q on the way to a control and through C on the way back. Length checks made after C therefore
// count CP932 bytes, not characters.
QString Q(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }
std::string C(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }
// For resource texts, which are UTF-8. The length is passed along, so the view need not end in a
// zero byte.
QString U(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

template <class W>
W* Named(W* w, int id) {
  // The control id becomes the object name, which is how a control can be found by number.
  // CDxfStylePage also reads it back with toInt to remember which edit was used last, so the name
  // has to stay a plain number. The same pointer is returned so that creation, naming and
  // assignment fit in one expression.
  w->setObjectName(QString::number(id));
  return w;
}

QRadioButton* Radio(QWidget* parent, int id, const QString& text) {
  return Named(new QRadioButton(text, parent), id);
}
QCheckBox* Check(QWidget* parent, int id, const QString& text) {
  return Named(new QCheckBox(text, parent), id);
}
// Declared ahead of its definition because the template below calls it, and a name in this unnamed
// namespace must be visible where the template is written.
QPushButton* Button(QWidget* parent, int id, const QString& text);

// The buttons under the list of a name page: "編集" (withEdit), "未定義",
// then "標準" and "すべて標準" on the right; a double click in the list
// edits too.
template <class Page>
QHBoxLayout* DxfNamePageButtons(Page* page, bool withEdit) {
  // The page's list must exist before this is called, since its double click is connected here.
  // Page has to offer list, undefButton, OnEdit, OnUndefined, OnDefault and OnAllDefaults. The
  // returned layout has no parent yet, so the caller must add it to its own layout. The layer page
  // passes withEdit as false because its edit command sits in the toolbar.
  auto* buttons = new QHBoxLayout;
  QPushButton* edit = withEdit ? Button(page, 1249, QStringLiteral("編集(&E)...")) : nullptr;
  page->undefButton = Button(page, 1331, QStringLiteral("未定義(&U)..."));
  auto* def = Button(page, 1332, QStringLiteral("標準(&X)"));
  auto* all = Button(page, 1209, QStringLiteral("すべて標準(&S)"));
  if (edit) buttons->addWidget(edit);
  buttons->addWidget(page->undefButton);
  buttons->addStretch();
  buttons->addWidget(def);
  buttons->addWidget(all);
  QObject::connect(page->list, &QTreeWidget::itemDoubleClicked, page, [page] { page->OnEdit(); });
  if (edit) QObject::connect(edit, &QPushButton::clicked, page, [page] { page->OnEdit(); });
  QObject::connect(page->undefButton, &QPushButton::clicked, page, [page] { page->OnUndefined(); });
  QObject::connect(def, &QPushButton::clicked, page, [page] { page->OnDefault(); });
  QObject::connect(all, &QPushButton::clicked, page, [page] { page->OnAllDefaults(); });
  return buttons;
}

QPushButton* Button(QWidget* parent, int id, const QString& text) {
  return Named(new QPushButton(text, parent), id);
}

// A group box of two radios side by side.
QGroupBox* RadioPair(QWidget* parent, const QString& title, QRadioButton* a, QRadioButton* b) {
  // Radio buttons exclude one another among children of the same parent. The pages create them as
  // children of the page, so they move into the group here; left there, the eight radios of the
  // saving page would form a single set with one choice between them.
  auto* g = new QGroupBox(title, parent);
  auto* l = new QHBoxLayout(g);
  a->setParent(g);
  b->setParent(g);
  l->addWidget(a);
  l->addWidget(b);
  l->addStretch();
  return g;
}

QString NumG(double v) { return QString::fromStdString(NumText(v)); }

// "text|*.ext|text|*.*||" as a Qt name filter list.
QString QtFilter(std::string_view table) {
  // Skipping empty parts removes the closing bars, leaving description and pattern in turn.
  // "Text|*.a;*.b||" gives the parts "Text" and "*.a;*.b" and becomes "Text (*.a *.b)", as Qt
  // separates patterns with spaces. A description that already holds a bracket is taken as it
  // stands, and a last part without a partner is dropped by the loop's i + 1 test.
  const QStringList parts = U(table).split(QLatin1Char('|'), Qt::SkipEmptyParts);
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString pat = parts[i + 1];
    pat.replace(QLatin1Char(';'), QLatin1Char(' '));
    QString desc = parts[i];
    if (!desc.contains(QLatin1Char('('))) desc += QStringLiteral(" (") + pat + QLatin1Char(')');
    out << desc;
  }
  return out.join(QStringLiteral(";;"));
}

QString ChooseFile(QWidget* parent, bool save, unsigned filterId, const QString& ext,
                   const QString& start) {
  // The chooseFile hook gets the filter in its raw form with bars; QtFilter's conversion is for
  // the Qt dialog alone. An empty result from the dialog means the user cancelled, and callers
  // stop quietly on it.
  const QString filter = U(res::String(filterId));
  if (ConvHooks().chooseFile) return ConvHooks().chooseFile(parent, save, filter, ext, start);
  QFileDialog d(parent);
  d.setOption(QFileDialog::DontUseNativeDialog, true);
  d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  d.setNameFilter(QtFilter(res::String(filterId)));
  d.setDefaultSuffix(ext);
  if (!start.isEmpty()) d.selectFile(start);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return {};
  return d.selectedFiles().first();
}

void Message(QWidget* parent, const QString& text) {
  if (ConvHooks().message) ConvHooks().message(parent, text);
  else QMessageBox::warning(parent, QStringLiteral("Tevara7"), text);
}

// The file-exception message of a file that cannot be opened.
void FileFailed(QWidget* parent, const QString& path) {
  Message(parent, path + QStringLiteral("\nファイルを開けません。"));
}

QDialogButtonBox* OkCancel(QDialog* d) {
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
  // QDialog::accept is virtual, so the OK button reaches the overriding accept of a dialog that
  // has one. That is how a bad scale or line type list keeps its dialog open.
  QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
  return box;
}

}  // namespace

// ---- the ".dxl" file -----------------------------------------------------------------------

bool ReadDxfLayerList(const std::filesystem::path& path, DxfOptions& o) {
  // Nothing in the options changes until the file has opened, so false leaves the names as they
  // were. Line n of the file names layer n.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  int n = 0;
  std::string line;
  // The count is tested before getline, so lines beyond the map are never read. The file is opened
  // in binary mode, which leaves the carriage return of a CRLF line in place, and it is removed
  // here; files with plain line feeds read the same way.
  while (n < kDxfLayerMapSize && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    o.layerMap[static_cast<std::size_t>(n)].name = cw::MbTruncate(line, 1023);
    ++n;
  }
  // A file with too few lines is no error: n continues from where reading stopped and the layers
  // left over get their default names. An empty file thus resets the whole map and still returns
  // true.
  for (; n < kDxfLayerMapSize; ++n) o.layerMap[static_cast<std::size_t>(n)].name = DxfDefaultLayerName(n);
  return true;
}

bool WriteDxfLayerList(const std::filesystem::path& path, const DxfOptions& o) {
  std::string bytes;
  // One line is written for each layer, with the default name in place of an empty one, because
  // ReadDxfLayerList goes by line position. The full text is collected first and handed to one
  // atomic write.
  for (int n = 0; n < kDxfLayerMapSize; ++n) {
    const std::string& name = o.layerMap[static_cast<std::size_t>(n)].name;
    bytes += name.empty() ? DxfDefaultLayerName(n) : name;
    bytes += "\r\n";
  }
  return cw::WriteFileAtomically(path, bytes);
}

// True for a comma-separated list without empty items. "DOT,HIDDEN" passes. "DOT,,HIDDEN" fails
// when the second comma is found at the start of its item, and "DOT," fails because the last item
// starts at the end of the text. Blanks count as characters here, so a list item of one space
// passes.
bool DxfLineListValid(const std::string& text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string::npos ? text.size() : comma;
    if (end == start) return false;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// ---- "保存" ----------------------------------------------------------------------------------

CDxfExportPage::CDxfExportPage(QWidget* parent) : CConvPage(459, QStringLiteral("保存"), parent) {
  // The constructor only builds and connects the controls; their values come from OnInitPage.
  auto* g = new QGridLayout(this);
  all = Radio(this, 1450, QStringLiteral("全図形(&L)"));
  shown = Radio(this, 1121, QStringLiteral("表示図形(&V)"));
  g->addWidget(RadioPair(this, QStringLiteral("保存対象図形"), all, shown), 0, 0);
  ascii = Radio(this, 1340, QStringLiteral("ASCII(&A)"));
  binary = Radio(this, 1124, QStringLiteral("ﾊﾞｲﾅﾘ(&B)"));
  g->addWidget(RadioPair(this, QStringLiteral("保存形式"), ascii, binary), 0, 1);
  outData = Check(this, 1611, QStringLiteral("ﾚｲﾔに図形あれば保存(&O)"));
  g->addWidget(outData, 1, 0);
  auto* nameRow = new QHBoxLayout;
  outName = Named(new QComboBox(this), 1481);
  // The item order is part of the settings, since the index, 0 to 2, is stored as outName. A new
  // entry belongs at the end, or saved settings would change their meaning.
  outName->addItems({QStringLiteral("[画層名]ﾀﾌﾞ"), QStringLiteral("ﾚｲﾔ名"), QStringLiteral("番号とﾚｲﾔ名")});
  auto* nameLabel = new QLabel(QStringLiteral("画層名(&N):"), this);
  nameLabel->setBuddy(outName);
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(outName, 1);
  g->addLayout(nameRow, 2, 0);
  allData = Radio(this, 1242, QStringLiteral("全ﾃﾞｰﾀ(&Z)"));
  figureData = Radio(this, 1120, QStringLiteral("図形ﾃﾞｰﾀ のみ(&E) …AutoCAD上のｱﾌﾟﾘｹｰｼｮﾝ"));
  auto* mode = new QGroupBox(QStringLiteral("ASCII保存方法"), this);
  auto* ml = new QVBoxLayout(mode);
  // Moved into this box so that the pair excludes only each other, as in RadioPair, which cannot
  // be used here because these two stand one above the other.
  allData->setParent(mode);
  figureData->setParent(mode);
  ml->addWidget(allData);
  ml->addWidget(figureData);
  g->addWidget(mode, 1, 1, 2, 1);
  acadVer = Check(this, 1798, QStringLiteral("$ACADVERを出力(&C)"));
  g->addWidget(acadVer, 3, 1);
  colors8 = Radio(this, 1342, QStringLiteral("8色(&8)"));
  colors16 = Radio(this, 1122, QStringLiteral("16色(&1)"));
  g->addWidget(RadioPair(this, QStringLiteral("保存色"), colors8, colors16), 3, 0);
  text = Check(this, 1326, QStringLiteral("埋め込み文字を展開、制御文字を分解(&T)"));
  g->addWidget(text, 4, 0, 1, 2);
  polyline = Check(this, 1610, QStringLiteral("POLYLINEを使用して保存(&N)"));
  g->addWidget(polyline, 5, 0, 1, 2);
  auto* pointRow = new QHBoxLayout;
  toCircle = Check(this, 1333, QStringLiteral("点を円に変換(&P)"));
  radiusLabel = new QLabel(QStringLiteral("円の半径(&R):"), this);
  radius = Named(new QLineEdit(this), 1293);
  radiusLabel->setBuddy(radius);
  guide = Button(this, 1335, QStringLiteral("目安値(&M)"));
  pointRow->addWidget(toCircle);
  pointRow->addWidget(radiusLabel);
  pointRow->addWidget(radius);
  pointRow->addWidget(guide);
  g->addLayout(pointRow, 6, 0, 1, 2);
  auto* bottom = new QHBoxLayout;
  auto* underLabel = new QLabel(QStringLiteral("有効桁(&U):"), this);
  under = Named(new QSpinBox(this), 1233);
  // The range of the spin box is the only check on the digit count; OnKillActive stores the value
  // as it is.
  under->setRange(0, 16);
  underLabel->setBuddy(under);
  bottom->addWidget(underLabel);
  bottom->addWidget(under);
  bottom->addStretch();
  auto* defaults = Button(this, 1209, QStringLiteral("すべて標準(&S)"));
  bottom->addWidget(defaults);
  g->addLayout(bottom, 7, 0, 1, 2);
  g->setRowStretch(8, 1);
  connect(toCircle, &QCheckBox::toggled, this, [this] { UpdateRadius(); });
  connect(guide, &QPushButton::clicked, this, [this] { radius->setText(QStringLiteral("0.35")); });
  connect(defaults, &QPushButton::clicked, this, [this] { OnSetDefaults(); });
}

void CDxfExportPage::OnInitPage() {
  const DxfOptions& o = Dxf();
  (o.outputLayer == 1 ? shown : all)->setChecked(true);
  outData->setChecked(o.outData != 0);
  outName->setCurrentIndex(o.outName);
  (o.binary ? binary : ascii)->setChecked(true);
  (o.outMode ? figureData : allData)->setChecked(true);
  acadVer->setChecked(o.acadVer != 0);
  (o.outColor16 ? colors16 : colors8)->setChecked(true);
  text->setChecked(o.text != 0);
  polyline->setChecked(o.polyline != 0);
  toCircle->setChecked(o.circToPoint != 0);
  // A stored radius of 0 means that points are not converted. It ticks no box and leaves the
  // edit's text alone instead of showing a 0.
  if (o.circToPoint != 0) radius->setText(NumG(o.circToPoint));
  under->setValue(o.under);
  // Called directly because toggled is not emitted when setChecked leaves the state as it was. On
  // a new page with the conversion off, the radius controls would otherwise stay enabled.
  UpdateRadius();
}

void CDxfExportPage::UpdateRadius() {
  const bool on = toCircle->isChecked();
  radiusLabel->setEnabled(on);
  radius->setEnabled(on);
  guide->setEnabled(on);
}

// Changes the controls only; the options follow when OnKillActive stores the page. The radius text
// is kept, so ticking the box again brings back the former value.
void CDxfExportPage::OnSetDefaults() {
  all->setChecked(true);
  outData->setChecked(true);
  outName->setCurrentIndex(0);
  ascii->setChecked(true);
  allData->setChecked(true);
  acadVer->setChecked(true);
  colors8->setChecked(true);
  text->setChecked(true);
  polyline->setChecked(true);
  toCircle->setChecked(false);
  under->setValue(4);
  UpdateRadius();
}

// The radius is the one entry that can fail, and it is checked before the first write, so a
// refused page leaves the options untouched. With the box off the text is not looked at, and a bad
// radius there does not hold the user on the page.
bool CDxfExportPage::OnKillActive() {
  double r = 0;
  if (toCircle->isChecked() && !NumParseNonNegative(C(radius->text()).c_str(), &r))
    return Refuse(radius);
  DxfOptions& o = Dxf();
  o.outputLayer = shown->isChecked() ? 1 : 0;
  o.outData = outData->isChecked() ? 1 : 0;
  // A combo box without a current item gives -1, which is stored as the first entry.
  o.outName = std::max(0, outName->currentIndex());
  o.binary = binary->isChecked() ? 1 : 0;
  o.outMode = figureData->isChecked() ? 1 : 0;
  o.acadVer = acadVer->isChecked() ? 1 : 0;
  o.outColor16 = colors16->isChecked() ? 1 : 0;
  o.text = text->isChecked() ? 1 : 0;
  o.polyline = polyline->isChecked() ? 1 : 0;
  // Zero is the stored form of "off", the form OnInitPage tests. The page for opening files reads
  // and writes this same field for its circle-to-point radius.
  o.circToPoint = toCircle->isChecked() ? r : 0;
  o.under = under->value();
  return true;
}

// ---- "開く" ----------------------------------------------------------------------------------

CDxfInportPage::CDxfInportPage(QWidget* parent) : CConvPage(460, QStringLiteral("開く"), parent) {
  auto* v = new QVBoxLayout(this);
  auto* layers = new QGroupBox(QStringLiteral("画層名とﾚｲﾔ"), this);
  auto* lg = new QGridLayout(layers);
  autoLayer = Check(layers, 1375, QStringLiteral("自動的に割付ける(&A)"));
  setLayer = Check(layers, 1486, QStringLiteral("画層名をﾚｲﾔ名にする(&N)"));
  sortNo = Check(layers, 1435, QStringLiteral("ﾚｲﾔ名の番号から分ける(&G)"));
  sort = Check(layers, 1685, QStringLiteral("ﾚｲﾔ名を昇順に並替える(&O)"));
  defpoints = Check(layers, 1645, QStringLiteral("画層DEFPOINTSを開く(&D)"));
  lg->addWidget(autoLayer, 0, 0);
  lg->addWidget(setLayer, 1, 0);
  lg->addWidget(sortNo, 2, 0);
  lg->addWidget(sort, 3, 0);
  lg->addWidget(defpoints, 4, 0);
  auto* undefBox = new QGroupBox(QStringLiteral("未定義画層"), layers);
  auto* ug = new QGridLayout(undefBox);
  undef = Check(undefBox, 1336, QStringLiteral("変換する(&Y)"));
  undefLabel = new QLabel(QStringLiteral("ﾚｲﾔ番号(&L):"), undefBox);
  undefLayer = Named(new QLineEdit(undefBox), 1338);
  undefLabel->setBuddy(undefLayer);
  ug->addWidget(undef, 0, 0, 1, 2);
  ug->addWidget(undefLabel, 1, 0);
  ug->addWidget(undefLayer, 1, 1);
  lg->addWidget(undefBox, 0, 1, 5, 1);
  v->addWidget(layers);
  logfile = Check(this, 1464, QStringLiteral("警告があればﾛｸﾞﾌｧｲﾙを開く(&W)"));
  v->addWidget(logfile);
  auto* paperRow = new QHBoxLayout;
  auto* paperLabel = new QLabel(QStringLiteral("用紙と縮尺値(&P):"), this);
  paperMode = Named(new QComboBox(this), 1226);
  // The index is stored as autoPaper. Entry 2 is the one that enables the summary and its button
  // in UpdateEnabling, and entry 1 is the default, so a change of order has to be followed in both
  // places.
  paperMode->addItems({QStringLiteral("割付けない"), QStringLiteral("A4からA0を割付ける"), QStringLiteral("指定する")});
  paperLabel->setBuddy(paperMode);
  summary = Named(new QLabel(this), 1027);
  summary->setFrameShape(QFrame::StyledPanel);
  paperButton = Button(this, 1480, QStringLiteral("..."));
  paperRow->addWidget(paperLabel);
  paperRow->addWidget(paperMode);
  paperRow->addWidget(summary, 1);
  paperRow->addWidget(paperButton);
  v->addLayout(paperRow);
  auto* rg = new QGridLayout;
  toPoint = Check(this, 1314, QStringLiteral("円を点に変換する(&C)"));
  circleLabel = new QLabel(QStringLiteral("円の半径(&R):"), this);
  circleRadius = Named(new QLineEdit(this), 1293);
  circleLabel->setBuddy(circleRadius);
  toLine = Check(this, 1312, QStringLiteral("円弧を線に変換する(&E)"));
  arcLabel = new QLabel(QStringLiteral("円弧の半径(&K):"), this);
  arcRadius = Named(new QLineEdit(this), 1318);
  arcLabel->setBuddy(arcRadius);
  auto* guide = Button(this, 1335, QStringLiteral("目安値(&M)"));
  rg->addWidget(toPoint, 0, 0);
  rg->addWidget(circleLabel, 0, 1);
  rg->addWidget(circleRadius, 0, 2);
  rg->addWidget(toLine, 1, 0);
  rg->addWidget(arcLabel, 1, 1);
  rg->addWidget(arcRadius, 1, 2);
  rg->addWidget(guide, 0, 3, 2, 1);
  v->addLayout(rg);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  auto* defaults = Button(this, 1209, QStringLiteral("すべて標準(&S)"));
  bottom->addWidget(defaults);
  v->addLayout(bottom);
  v->addStretch();
  for (QCheckBox* c : {autoLayer, setLayer, undef, toPoint, toLine})
    connect(c, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  // Connected after the items were added and the summary label was made. Filling an empty combo
  // box already changes its current index, and UpdateSummary would then run on a label that does
  // not exist yet.
  connect(paperMode, &QComboBox::currentIndexChanged, this, [this] {
    UpdateEnabling();
    UpdateSummary();
  });
  connect(paperButton, &QPushButton::clicked, this, [this] { OnPaperButton(); });
  connect(guide, &QPushButton::clicked, this, [this] {
    circleRadius->setText(QStringLiteral("0.35"));
    arcRadius->setText(QStringLiteral("0.25"));
  });
  connect(defaults, &QPushButton::clicked, this, [this] { OnSetDefaults(); });
}

void CDxfInportPage::OnInitPage() {
  const DxfOptions& o = Dxf();
  autoLayer->setChecked(o.autoLayer != 0);
  setLayer->setChecked(o.setLayer != 0);
  sortNo->setChecked(o.sortLayerNo != 0);
  sort->setChecked(o.sortLayer != 0);
  defpoints->setChecked(o.defpoints != 0);
  // One number carries both the switch and the layer. A stored -1 shows as an unticked box with
  // "0" in the edit; a stored 12 shows as a ticked box with "12".
  undef->setChecked(o.undefLayer >= 0);
  undefLayer->setText(QString::number(std::max(0, o.undefLayer)));
  logfile->setChecked(o.logfile != 0);
  // The page keeps its own copies of these three. The paper dialog changes the copies and
  // OnKillActive stores them. They are set before paperMode because a change of its index runs
  // UpdateSummary, which reads them.
  paper = o.inPaper;
  position = o.inPosition;
  scale = o.inScale;
  paperMode->setCurrentIndex(o.autoPaper);
  toPoint->setChecked(o.circToPoint != 0);
  if (o.circToPoint != 0) circleRadius->setText(NumG(o.circToPoint));
  toLine->setChecked(o.arcToLine != 0);
  if (o.arcToLine != 0) arcRadius->setText(NumG(o.arcToLine));
  UpdateEnabling();
  UpdateSummary();
}

// The switches form a chain: naming layers needs automatic assignment, and both sorting options
// need the two of them. Disabling a box does not clear it, so its tick is still stored and returns
// when the chain is switched on again.
void CDxfInportPage::UpdateEnabling() {
  const bool a = autoLayer->isChecked();
  setLayer->setEnabled(a);
  const bool an = a && setLayer->isChecked();
  sort->setEnabled(an);
  sortNo->setEnabled(an);
  undefLabel->setEnabled(undef->isChecked());
  undefLayer->setEnabled(undef->isChecked());
  circleLabel->setEnabled(toPoint->isChecked());
  circleRadius->setEnabled(toPoint->isChecked());
  arcLabel->setEnabled(toLine->isChecked());
  arcRadius->setEnabled(toLine->isChecked());
  const bool given = paperMode->currentIndex() == 2;
  summary->setEnabled(given);
  paperButton->setEnabled(given);
}

void CDxfInportPage::UpdateSummary() {
  char buf[64] = {};
  NumFormatScale(scale, buf, sizeof buf);
  summary->setText(Q(PaperGetName(paper)) + QLatin1Char(' ') + QString::fromLatin1(buf) +
                   QLatin1Char(' ') + (position == 0 ? QStringLiteral("左下") : QStringLiteral("中央")));
}

void CDxfInportPage::OnPaperButton() {
  CDxfPaperScaleDlg d(this);
  // The paper index holds size and orientation together. PaperSplitIndex separates them for the
  // dialog, and PaperIndexFromPosition joins them again after OK.
  d.position = PaperSplitIndex(paper, &d.rotated);
  // The dialog lists five sizes, positions 0 to 4, so a size beyond them is shown as the last one.
  if (d.position > 4) d.position = 4;
  d.placement = position;
  char buf[128] = {};
  d.enlarge = PaperFormatScale(buf, scale) != 0;
  d.scaleText = QString::fromLatin1(buf);
  if (Exec(d) != QDialog::Accepted) return;
  const int index = PaperIndexFromPosition(d.position, d.rotated);
  // A negative index means that the size and orientation have no paper of their own; the former
  // paper is then kept, while placement and scale are still taken over.
  if (index >= 0) paper = index;
  position = d.placement;
  // The page keeps one scale number for both directions. A parsed value of 2 is stored as 2 for a
  // reduction and as 0.5 for an enlargement.
  scale = d.enlarge ? 1.0 / d.value : d.value;
  UpdateSummary();
}

// The paper, position and scale chosen in the paper dialog are not reset. They show up again as
// soon as the mode is set back to the third entry.
void CDxfInportPage::OnSetDefaults() {
  autoLayer->setChecked(true);
  setLayer->setChecked(true);
  sortNo->setChecked(true);
  sort->setChecked(true);
  defpoints->setChecked(false);
  undef->setChecked(true);
  paperMode->setCurrentIndex(1);
  toPoint->setChecked(false);
  toLine->setChecked(false);
  logfile->setChecked(false);
  undefLayer->setText(QStringLiteral("0"));
  UpdateEnabling();
  UpdateSummary();
}

bool CDxfInportPage::OnKillActive() {
  // Stays at -1, the stored form of "do not convert", unless the box is ticked. A ticked box needs
  // a whole number from 0 to 255: " 12 " is accepted after trimming, while "300", "1.5" and an
  // empty text are refused.
  int layer = -1;
  if (undef->isChecked()) {
    bool ok = false;
    layer = undefLayer->text().trimmed().toInt(&ok);
    if (!ok || layer < 0 || layer > 255) return Refuse(undefLayer);
  }
  // Both radii stay 0 when their boxes are off, which is what OnInitPage reads as "off". The
  // checks come before the first write below, so a refusal at the second radius does not leave the
  // options half changed.
  double circle = 0, arc = 0;
  if (toPoint->isChecked() && !NumParseNonNegative(C(circleRadius->text()).c_str(), &circle))
    return Refuse(circleRadius);
  if (toLine->isChecked() && !NumParseNonNegative(C(arcRadius->text()).c_str(), &arc))
    return Refuse(arcRadius);
  DxfOptions& o = Dxf();
  o.undefLayer = layer;
  o.circToPoint = circle;
  o.arcToLine = arc;
  o.autoLayer = autoLayer->isChecked() ? 1 : 0;
  o.setLayer = setLayer->isChecked() ? 1 : 0;
  o.sortLayerNo = sortNo->isChecked() ? 1 : 0;
  o.sortLayer = sort->isChecked() ? 1 : 0;
  o.defpoints = defpoints->isChecked() ? 1 : 0;
  o.logfile = logfile->isChecked() ? 1 : 0;
  o.autoPaper = std::max(0, paperMode->currentIndex());
  o.inPaper = paper;
  o.inPosition = position;
  o.inScale = scale;
  return true;
}

// ---- "用紙と縮尺値" ----------------------------------------------------------------------------

CDxfPaperScaleDlg::CDxfPaperScaleDlg(QWidget* parent) : CBaseDialog(691, parent) {
  setWindowTitle(QStringLiteral("用紙と縮尺値"));
  auto* g = new QGridLayout(this);
  paper = Named(new QComboBox(this), 1226);
  // The combo box is cut down to its first five entries right after filling, so that its index
  // equals the position the caller passes in and reads back.
  ComboAddPaperSizes(paper, true);
  while (paper->count() > 5) paper->removeItem(paper->count() - 1);
  auto* paperLabel = new QLabel(QStringLiteral("用紙(&P):"), this);
  paperLabel->setBuddy(paper);
  g->addWidget(paperLabel, 0, 0);
  g->addWidget(paper, 0, 1);
  across = Radio(this, 1275, QStringLiteral("横(&Y)"));
  upright = Radio(this, 1120, QStringLiteral("縦(&T)"));
  g->addWidget(RadioPair(this, QString(), across, upright), 1, 0, 1, 2);
  lowerLeft = Radio(this, 1239, QStringLiteral("左下(&L)"));
  centre = Radio(this, 1122, QStringLiteral("中央(&C)"));
  g->addWidget(RadioPair(this, QString(), lowerLeft, centre), 2, 0, 1, 2);
  scaleBox = Named(new QComboBox(this), 1232);
  scaleBox->setEditable(true);
  // Without a completer the text stays as typed; an editable combo box would otherwise complete it
  // to a matching list entry.
  scaleBox->setCompleter(nullptr);
  ComboAddScaleList(scaleBox);
  auto* scaleLabel = new QLabel(QStringLiteral("尺度(&S):"), this);
  scaleLabel->setBuddy(scaleBox);
  g->addWidget(scaleLabel, 3, 0);
  g->addWidget(scaleBox, 3, 1);
  reduce = Radio(this, 1276, QStringLiteral("縮尺(&A)"));
  enlargeRadio = Radio(this, 1121, QStringLiteral("倍尺(&B)"));
  g->addWidget(RadioPair(this, QString(), reduce, enlargeRadio), 4, 0, 1, 2);
  auto* keypad = Button(this, 1265, QStringLiteral("数値ｷｰ(&K)..."));
  connect(keypad, &QPushButton::clicked, this,
          [this] { OpenKeypadForEdit(scaleBox->lineEdit(), this); });
  g->addWidget(keypad, 5, 0);
  g->addWidget(OkCancel(this), 5, 1);
}

// The caller sets position, rotated, placement, scaleText and enlarge before running the dialog,
// and they reach the controls here. The clamp keeps the paper index within the five entries.
void CDxfPaperScaleDlg::OnInitDialog() {
  paper->setCurrentIndex(std::clamp(position, 0, 4));
  (rotated ? upright : across)->setChecked(true);
  (placement == 0 ? lowerLeft : centre)->setChecked(true);
  scaleBox->setEditText(scaleText);
  (enlarge ? enlargeRadio : reduce)->setChecked(true);
}

// The public fields are written only once the scale has parsed. A bad scale beeps, returns the
// focus to the box and keeps the dialog open, so the caller may use value only after the dialog
// was accepted.
void CDxfPaperScaleDlg::accept() {
  double v = 0;
  if (!NumParseScale(C(scaleBox->currentText()).c_str(), &v)) {
    if (ConvHooks().beep) ConvHooks().beep();
    else QApplication::beep();
    scaleBox->setFocus(Qt::OtherFocusReason);
    return;
  }
  position = paper->currentIndex();
  rotated = upright->isChecked() ? 1 : 0;
  placement = lowerLeft->isChecked() ? 0 : 1;
  scaleText = scaleBox->currentText();
  enlarge = enlargeRadio->isChecked();
  value = v;
  CBaseDialog::accept();
}

// ---- "画層名" ----------------------------------------------------------------------------------

QString CDxfLayerPage::lastPath;

CDxfLayerPage::CDxfLayerPage(QWidget* parent) : CConvPage(451, QStringLiteral("画層名"), parent) {
  auto* v = new QVBoxLayout(this);
  bar = new QToolBar(this);
  const struct {
    int id;
    const char* text;
  } tools[] = {{1449, "図面レイヤ名"}, {1249, "編集"}, {1285, "開く"}, {1286, "保存"}};
  for (const auto& t : tools) {
    QAction* a = bar->addAction(QString::fromUtf8(t.text));
    a->setObjectName(QString::number(t.id));
    a->setToolTip(QString::fromUtf8(t.text));
    // The id is copied into the lambda because the table is local to the constructor and is gone
    // when the action fires. The last branch takes any id not tested before it, so a new tool
    // needs its own test ahead of OnSave.
    connect(a, &QAction::triggered, this, [this, id = t.id] {
      if (id == 1449) OnDrawingNames();
      else if (id == 1249) OnEdit();
      else if (id == 1285) OnOpen();
      else OnSave();
    });
  }
  v->addWidget(bar);
  list = Named(new CListCtrlEx(this), 1243);
  list->setColumnCount(3);
  list->setHeaderLabels({QStringLiteral("レイヤ"), QStringLiteral("画層名"), QStringLiteral("定義")});
  list->setRootIsDecorated(false);
  // Several rows can be selected, and edit, default and undefined name then apply to each of them.
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setColumnWidth(0, 60);
  list->setColumnWidth(1, 220);
  list->headerItem()->setTextAlignment(2, Qt::AlignCenter);
  v->addWidget(list, 1);
  v->addLayout(DxfNamePageButtons(this, false));
}

void CDxfLayerPage::OnInitPage() {
  FillList();
  if (list->topLevelItemCount() > 0) {
    list->setCurrentItem(list->topLevelItem(0));
    list->topLevelItem(0)->setSelected(true);
  }
  // The button is of use only when the drawing's own DXF read left layer names without a match.
  // OnUndefined tests the same list again, so calling it otherwise does nothing.
  undefButton->setEnabled(!DxfPagesUndefinedLayers().empty());
}

void CDxfLayerPage::FillList() {
  const DxfOptions& o = Dxf();
  // The rows are created once and later calls only replace their texts. This keeps the selection
  // and the scroll position when the list is refreshed after an edit.
  if (list->topLevelItemCount() != kDxfLayerMapSize) {
    list->clear();
    for (int n = 0; n < kDxfLayerMapSize; ++n) {
      auto* item = new QTreeWidgetItem(list);
      item->setText(0, QString::fromStdString(DxfDefaultLayerName(n)));
      item->setTextAlignment(2, Qt::AlignCenter);
    }
  }
  for (int n = 0; n < kDxfLayerMapSize; ++n) {
    QTreeWidgetItem* item = list->topLevelItem(n);
    const DxfLayerName& e = o.layerMap[static_cast<std::size_t>(n)];
    item->setText(1, Q(e.name));
    // The mark comes from the drawing's read, not from the name map, so editing a name neither
    // sets nor clears it.
    item->setText(2, DxfPagesLayerReadNamed(n) ? QStringLiteral("○") : QString());
  }
}

// Row numbers come back in rising order and equal the layer numbers. The first one supplies the
// name that OnEdit offers.
std::vector<int> CDxfLayerPage::SelectedRows() const {
  std::vector<int> rows;
  for (int n = 0; n < list->topLevelItemCount(); ++n)
    if (list->topLevelItem(n)->isSelected()) rows.push_back(n);
  return rows;
}

void CDxfLayerPage::OnEdit() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty()) return;
  CChangeDxfLayerDlg d(this);
  d.name->setText(Q(Dxf().layerMap[static_cast<std::size_t>(rows.front())].name));
  if (Exec(d) != QDialog::Accepted) return;
  // The edit's limit of 32 counts characters, but the name is stored in CP932. Twenty full-width
  // characters pass the edit and take 40 bytes, so the name is cut again after the conversion.
  const std::string name = cw::MbTruncate(C(d.name->text()), 32);
  // The entered name goes to every selected layer. An empty entry means "default", worked out for
  // each row, so the rows get the defaults of their own numbers and not one common text.
  for (int n : rows)
    DxfPagesStore().SetDxfLayerName(
        name.empty() ? DxfDefaultLayerName(n).c_str() : name.c_str(), n);
  FillList();
}

void CDxfLayerPage::OnDefault() {
  for (int n : SelectedRows())
    DxfPagesStore().SetDxfLayerName(DxfDefaultLayerName(n).c_str(), n);
  FillList();
}

void CDxfLayerPage::OnAllDefaults() {
  for (int n = 0; n < kDxfLayerMapSize; ++n)
    DxfPagesStore().SetDxfLayerName(DxfDefaultLayerName(n).c_str(), n);
  FillList();
}

// Needs both a selected row and a name to offer. The one chosen name is given to each selected
// layer, replacing what it had.
void CDxfLayerPage::OnUndefined() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty() || DxfPagesUndefinedLayers().empty()) return;
  CDxfUnNameDlg d(453, QStringLiteral("未定義画層名"), DxfPagesUndefinedLayers(), this);
  if (Exec(d) != QDialog::Accepted) return;
  const std::string chosen = d.Chosen();
  if (chosen.empty()) return;
  for (int n : rows) DxfPagesStore().SetDxfLayerName(chosen.c_str(), n);
  FillList();
}

void CDxfLayerPage::OnDrawingNames() {
  // The hook gives the drawing's own name for a layer number. If it is not set, or gives an empty
  // name, that layer takes its default, so this command replaces the whole map in either case.
  const auto& name = ConvHooks().docLayerName;
  for (int n = 0; n < kDxfLayerMapSize; ++n) {
    std::string s = name ? cw::MbTruncate(name(n), 8) : std::string();
    if (s.empty()) s = DxfDefaultLayerName(n);
    DxfPagesStore().SetDxfLayerName(s.c_str(), n);
  }
  FillList();
}

void CDxfLayerPage::OnOpen() {
  const QString path = ChooseFile(this, false, 720, QStringLiteral("dxl"), lastPath);
  if (path.isEmpty()) return;
  if (!ReadDxfLayerList(path.toStdString(), Dxf())) {
    FileFailed(this, path);
    return;
  }
  // Remembered only after the file was read, so a failed attempt does not change where the next
  // file dialog starts. The path is static and is shared by opening and saving, also across page
  // instances.
  lastPath = path;
  FillList();
  DxfPagesStore().LoadSaveDxfLayerMap(true, nullptr);
}

void CDxfLayerPage::OnSave() {
  const QString path = ChooseFile(this, true, 720, QStringLiteral("dxl"), lastPath);
  if (path.isEmpty()) return;
  // The names were put into the shared options as they were edited, so the file can be written
  // from there without first reading the list control.
  if (!WriteDxfLayerList(path.toStdString(), Dxf())) {
    FileFailed(this, path);
    return;
  }
  lastPath = path;
  DxfPagesStore().LoadSaveDxfLayerMap(true, nullptr);
}

void CDxfLayerPage::paintEvent(QPaintEvent* e) {
  // The base class paints first, as the toolbar's frame is drawn on top of the page background.
  CConvPage::paintEvent(e);
  QPainter g(this);
  DlgDrawPageToolBarFrame(this, bar, g);
}

CChangeDxfLayerDlg::CChangeDxfLayerDlg(QWidget* parent) : CBaseDialog(452, parent) {
  setWindowTitle(QStringLiteral("画層名の編集"));
  auto* g = new QGridLayout(this);
  name = Named(new QLineEdit(this), 1289);
  name->setMaxLength(32);
  auto* label = new QLabel(QStringLiteral("画層名(&N):"), this);
  label->setBuddy(name);
  g->addWidget(label, 0, 0);
  g->addWidget(name, 0, 1);
  g->addWidget(OkCancel(this), 1, 0, 1, 2);
}

CDxfUnNameDlg::CDxfUnNameDlg(int templateId, const QString& caption,
                             const std::vector<std::string>& names, QWidget* parent)
    : CBaseDialog(templateId, parent), names_(names) {
  setWindowTitle(caption);
  auto* v = new QVBoxLayout(this);
  list = Named(new QListWidget(this), 1243);
  for (const std::string& n : names_) list->addItem(Q(n));
  // The first name is selected in advance, so OK without a click still gives a result. With an
  // empty list there is no current row and Chosen returns an empty string, on which callers change
  // nothing.
  if (list->count() > 0) list->setCurrentRow(0);
  connect(list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  v->addWidget(list);
  v->addWidget(OkCancel(this));
}

std::string CDxfUnNameDlg::Chosen() const {
  // The row number is the index into names_, because the list is filled in that order and not
  // sorted. Taking the name from there returns the stored CP932 bytes without a trip through the
  // displayed text.
  const int row = list->currentRow();
  return row >= 0 && row < static_cast<int>(names_.size()) ? names_[static_cast<std::size_t>(row)]
                                                           : std::string();
}

// ---- "線種名" ----------------------------------------------------------------------------------

CDxfLinePage::CDxfLinePage(QWidget* parent) : CConvPage(455, QStringLiteral("線種名"), parent) {
  auto* v = new QVBoxLayout(this);
  list = Named(new CListCtrlEx(this), 1243);
  list->setColumnCount(2);
  list->setHeaderLabels({QStringLiteral("線種"), QStringLiteral("線種名")});
  list->setRootIsDecorated(false);
  list->setColumnWidth(0, 90);
  v->addWidget(list, 1);
  v->addWidget(new QLabel(QStringLiteral("各項目の最初の線種名を出力"), this));
  v->addLayout(DxfNamePageButtons(this, true));
}

// The rows are rebuilt on each call. Row n, line type n and lineNames[n] belong together, and the
// other methods of the page rely on that order.
void CDxfLinePage::OnInitPage() {
  list->clear();
  for (int n = 0; n < kDxfLineTypeLists; ++n) {
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, Q(AttrLineTypeName(n)));
    FillRow(n);
  }
  list->setCurrentItem(list->topLevelItem(0));
  undefButton->setEnabled(!DxfPagesUndefinedLineTypes().empty());
}

void CDxfLinePage::FillRow(int row) {
  // topLevelItem gives null for a row outside the list, which makes such a call harmless.
  if (QTreeWidgetItem* item = list->topLevelItem(row))
    item->setText(1, Q(Dxf().lineNames[static_cast<std::size_t>(row)]));
}

// A selected row goes before the current one, which is used only when nothing is selected. The
// result is -1 when there is neither, and callers then return without a change.
int CDxfLinePage::FirstSelected() const {
  for (int n = 0; n < list->topLevelItemCount(); ++n)
    if (list->topLevelItem(n)->isSelected()) return n;
  return list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : -1;
}

void CDxfLinePage::OnEdit() {
  const int row = FirstSelected();
  if (row < 0) return;
  // A reference into the shared options, so the assignment after OK is the store itself. The
  // dialog works on a copy of the text, and cancelling leaves the list of names unchanged.
  auto& names = Dxf().lineNames[static_cast<std::size_t>(row)];
  CChangeDxfLineDlg d(Q(AttrLineTypeName(row)), Q(names), this);
  if (Exec(d) != QDialog::Accepted) return;
  names = C(d.edit->text());
  FillRow(row);
}

void CDxfLinePage::OnDefault() {
  const int row = FirstSelected();
  if (row < 0) return;
  Dxf().lineNames[static_cast<std::size_t>(row)] = DxfDefaultLineNames(row);
  FillRow(row);
}

void CDxfLinePage::OnAllDefaults() {
  for (int n = 0; n < kDxfLineTypeLists; ++n) {
    Dxf().lineNames[static_cast<std::size_t>(n)] = DxfDefaultLineNames(n);
    FillRow(n);
  }
}

void CDxfLinePage::OnUndefined() {
  const int row = FirstSelected();
  if (row < 0 || DxfPagesUndefinedLineTypes().empty()) return;
  const std::vector<std::string> names = DxfPagesUndefinedLineTypes();
  CDxfUnNameDlg d(457, QStringLiteral("未定義線種名"), names, this);
  if (Exec(d) != QDialog::Accepted) return;
  const std::string chosen = d.Chosen();
  if (chosen.empty()) return;
  auto& list = Dxf().lineNames[static_cast<std::size_t>(row)];
  // The name goes to the end because the first name of a list is the one written to a DXF file.
  // "CENTER" with "AXIS" chosen becomes "CENTER,AXIS": output keeps using CENTER. The local
  // reference hides the page's list control of the same name, which FillRow updates afterwards.
  list = list + "," + chosen;
  FillRow(row);
}

CChangeDxfLineDlg::CChangeDxfLineDlg(const QString& caption, const QString& names, QWidget* parent)
    : CBaseDialog(620, parent) {
  setWindowTitle(caption);
  auto* g = new QGridLayout(this);
  edit = Named(new QLineEdit(names, this), 1289);
  auto* label = new QLabel(QStringLiteral("線種名(&N):"), this);
  label->setBuddy(edit);
  g->addWidget(label, 0, 0);
  g->addWidget(edit, 0, 1, 1, 2);
  list = Named(new QListWidget(this), 1243);
  static const char* const kStandard[] = {
      "CONTINUOUS", "BORDER", "BORDER2", "BORDERX2", "CENTER", "CENTER2", "CENTERX2",
      "DASHDOT", "DASHDOT2", "DASHDOTX2", "DASHED", "DASHED2", "DASHEDX2", "DIVIDE", "DIVIDE2",
      "DIVIDEX2", "DOT", "DOT2", "DOTX2", "HIDDEN", "HIDDEN2", "HIDDENX2", "PHANTOM", "PHANTOM2",
      "PHANTOMX2"};
  for (const char* n : kStandard) list->addItem(QString::fromLatin1(n));
  // The number is padded to two digits with a zero, giving ACAD_ISO02W100 for 2 up to
  // ACAD_ISO15W100 for 15.
  for (int i = 2; i <= 15; ++i)
    list->addItem(QStringLiteral("ACAD_ISO%1W100").arg(i, 2, 10, QLatin1Char('0')));
  auto* listLabel = new QLabel(QStringLiteral("一覧(&L):"), this);
  listLabel->setBuddy(list);
  g->addWidget(listLabel, 1, 0);
  g->addWidget(list, 1, 1);
  add = Button(this, 1348, QStringLiteral("追加(&A)"));
  add->setEnabled(false);
  g->addWidget(add, 1, 2, Qt::AlignTop);
  g->addWidget(OkCancel(this), 2, 0, 1, 3);
  // The row is -1 when no entry is current, so the button follows whether OnAdd has something to
  // append.
  connect(list, &QListWidget::currentRowChanged, this, [this](int r) { add->setEnabled(r >= 0); });
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnAdd(); });
}

// The entry is appended after a comma and the earlier names keep their places: "DOT" with HIDDEN
// added becomes "DOT,HIDDEN". Text typed by hand stays, as the list only adds to it.
void CChangeDxfLineDlg::OnAdd() {
  if (!list->currentItem()) return;
  edit->setText(edit->text() + QLatin1Char(',') + list->currentItem()->text());
}

void CChangeDxfLineDlg::accept() {
  // The check runs on the text as it will be stored. A refused list beeps and leaves the dialog
  // open with the text intact, so what the caller stores after OK has at least one name and no
  // empty items.
  if (!DxfLineListValid(C(edit->text()))) {
    if (ConvHooks().beep) ConvHooks().beep();
    else QApplication::beep();
    edit->setFocus(Qt::OtherFocusReason);
    return;
  }
  CBaseDialog::accept();
}

// ---- "字体名" ----------------------------------------------------------------------------------

CDxfStylePage::CDxfStylePage(QWidget* parent) : CConvPage(458, QStringLiteral("字体名"), parent) {
  auto* g = new QGridLayout(this);
  horizontal = Named(new QLineEdit(this), 1052);
  vertical = Named(new QLineEdit(this), 1053);
  ratio = Named(new QLineEdit(this), 1054);
  const struct {
    QLineEdit* e;
    const char* label;
  } rows[] = {{horizontal, "横書(&Y):"}, {vertical, "縦書(&T):"}, {ratio, "半角縦横比(&R):"}};
  int r = 0;
  for (const auto& row : rows) {
    auto* l = new QLabel(QString::fromUtf8(row.label), this);
    l->setBuddy(row.e);
    g->addWidget(l, r, 0);
    g->addWidget(row.e, r, 1);
    // The id set by Named is read back to tell the edits apart. Typing records the edit as the
    // last one used, and so does focus entering it, through the connection at the end of the
    // constructor.
    const int id = row.e->objectName().toInt();
    connect(row.e, &QLineEdit::textEdited, this, [this, id] { lastEdit = id; });
    ++r;
  }
  divide = Check(this, 1326, QStringLiteral("DXF出力で半角と全角文字分解する(&D)"));
  doubleWidth = Check(this, 1678, QStringLiteral("DXF入力で半角文字列の文字幅を倍にする(&B)"));
  g->addWidget(divide, r++, 0, 1, 2);
  g->addWidget(doubleWidth, r++, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* def = Button(this, 1332, QStringLiteral("標準(&X)"));
  auto* all = Button(this, 1209, QStringLiteral("すべて標準(&S)"));
  // Clicking the button leaves the cursor in the edit that it is about to reset.
  def->setFocusPolicy(Qt::NoFocus);
  buttons->addWidget(def);
  buttons->addWidget(all);
  g->addLayout(buttons, r++, 0, 1, 2);
  g->setRowStretch(r, 1);
  connect(def, &QPushButton::clicked, this, [this] { OnDefault(); });
  connect(all, &QPushButton::clicked, this, [this] { OnAllDefaults(); });
  // Focus entering an edit makes it the one "標準(&X)" resets.
  for (QLineEdit* e : {horizontal, vertical, ratio})
    connect(qApp, &QApplication::focusChanged, e, [this, e](QWidget*, QWidget* now) {
      // The signal reports focus changes of the whole application, hence the comparison with this
      // edit. With the edit as the context object, the connection ends when the edit is destroyed.
      if (now == e) lastEdit = e->objectName().toInt();
    });
}

void CDxfStylePage::OnInitPage() {
  const DxfOptions& o = Dxf();
  // Index 0 of style is the horizontal name and index 1 the vertical one; OnKillActive stores them
  // in the same order.
  horizontal->setText(Q(o.style[0]));
  vertical->setText(Q(o.style[1]));
  ratio->setText(NumG(o.textRate));
  divide->setChecked(o.textDivide != 0);
  doubleWidth->setChecked(o.inAscii != 0);
}

// Resets the edit used last. The ratio is the fallback for any id other than the two style names,
// including the state before an edit was touched if lastEdit holds neither id.
void CDxfStylePage::OnDefault() {
  if (lastEdit == 1052) horizontal->setText(QStringLiteral("STANDARD"));
  else if (lastEdit == 1053) vertical->setText(QStringLiteral("TATEGAKI"));
  else ratio->setText(QStringLiteral("0.5"));
}

void CDxfStylePage::OnAllDefaults() {
  horizontal->setText(QStringLiteral("STANDARD"));
  vertical->setText(QStringLiteral("TATEGAKI"));
  ratio->setText(QStringLiteral("0.5"));
  divide->setChecked(false);
  doubleWidth->setChecked(false);
}

bool CDxfStylePage::OnKillActive() {
  // The names are converted first so that the limit of 32 applies to the stored CP932 bytes.
  // Sixteen full-width characters fill it, and a seventeenth makes the name too long.
  const std::string h = C(horizontal->text());
  const std::string v = C(vertical->text());
  if (h.empty() || h.size() > 32) return Refuse(horizontal);
  if (v.empty() || v.size() > 32) return Refuse(vertical);
  // Horizontal and vertical text must have different style names. The message box takes the focus
  // away, so it is set on the vertical name once more after the box has closed.
  if (h == v) {
    Refuse(vertical);
    Message(this, U(res::String(783)));
    vertical->setFocus(Qt::OtherFocusReason);
    return false;
  }
  double r = 0;
  // The limits are widened by 1e-12 so that the ends 0.1 and 1 are accepted themselves in spite of
  // rounding. An entry of 0.5 passes and 1.2 is refused.
  if (!NumDecimalInside(C(ratio->text()), 0.1 - 1e-12, 1 + 1e-12, &r)) return Refuse(ratio);
  DxfOptions& o = Dxf();
  o.style = {h, v};
  o.textRate = r;
  o.textDivide = divide->isChecked() ? 1 : 0;
  o.inAscii = doubleWidth->isChecked() ? 1 : 0;
  return true;
}

// ---- "テンプレート" ------------------------------------------------------------------------------

namespace {

// A chosen recent template: the sheet closes, the template loads and the
// sheet opens again.
class TemplateRecentHost : public RecentCommandHost {
 public:
  // Created on the stack for a single recent-file command, so it must not be kept after
  // OnRecentCommand returns. The page serves only as the parent of messages.
  explicit TemplateRecentHost(CDxfTemplatePage& page) : page_(page) {}
  void CloseOwner() override {
    if (CConvSheet* s = OpenConversionSheet()) s->CloseDiscarding();
  }
  void LoadDxfSettings(const std::string& path) override {
    const std::filesystem::path p(path);
    DxfPagesStore().LoadSaveDxfSettings(0, &p);
  }
  void PostToMainWindow(int command) override {
    if (ConvHooks().postCommand) ConvHooks().postCommand(static_cast<unsigned>(command));
  }
  void ShowMessage(int stringId) override {
    Message(&page_, U(res::String(static_cast<unsigned>(stringId))));
  }

 private:
  CDxfTemplatePage& page_;
};

}  // namespace

CDxfTemplatePage::CDxfTemplatePage(QWidget* parent)
    : CConvPage(621, QStringLiteral("テンプレート"), parent) {
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("DXFﾃﾝﾌﾟﾚｰﾄ ﾌｧｲﾙ"), this);
  auto* h = new QHBoxLayout(box);
  auto* open = Button(box, 1285, QStringLiteral("開く(&O)..."));
  auto* save = Button(box, 1286, QStringLiteral("保存(&S)..."));
  recentButton = Button(box, 1657, QStringLiteral("▼"));
  h->addWidget(open);
  h->addWidget(recentButton);
  h->addWidget(save);
  h->addStretch();
  v->addWidget(box);
  v->addStretch();
  connect(open, &QPushButton::clicked, this, [this] { OnOpen(); });
  connect(save, &QPushButton::clicked, this, [this] { OnSave(); });
  auto* menu = new QMenu(recentButton);
  recentButton->setMenu(menu);
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    // The menu is filled anew each time it opens, so files added since the last time appear.
    // Clearing also deletes the old actions together with their connections.
    menu->clear();
    RecentFileList* l = nullptr;
    if (ConvHooks().app) l = ConvHooks().app->recent.RecentListPrepare(259, this);
    bool any = false;
    for (int i = 0; l && i < l->GetSize(); ++i) {
      // Empty slots are skipped, but the others keep their slot number. With slot 0 empty, the
      // file in slot 1 is still shown as 2 and sends FirstCommand() + 1; counting only the visible
      // entries would open the wrong file.
      if ((*l)[i].empty()) continue;
      any = true;
      QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QString::fromStdString((*l)[i])));
      const int command = l->FirstCommand() + i;
      connect(a, &QAction::triggered, this, [this, command] {
        TemplateRecentHost host(*this);
        if (ConvHooks().app) ConvHooks().app->OnRecentCommand(command, host);
      });
    }
    // The disabled entry tells the user that there are no recent templates. It is also added when
    // the application hook is missing, since no list was obtained then.
    if (!any) menu->addAction(QStringLiteral("(なし)"))->setEnabled(false);
  });
}

void CDxfTemplatePage::OnOpen() {
  const QString path = ChooseFile(this, false, 806, QStringLiteral("dxt"), QString());
  if (!path.isEmpty()) LoadAndReopen(path);
}

void CDxfTemplatePage::LoadAndReopen(const QString& path) {
  const std::filesystem::path p(path.toStdString());
  // Loading comes before closing, so a file that cannot be read leaves the sheet open with its
  // values in place.
  if (!DxfPagesStore().LoadSaveDxfSettings(0, &p)) {
    FileFailed(this, path);
    return;
  }
  // The controls still show the settings from before the load. Storing them on the way out would
  // overwrite the loaded template, so the sheet closes without taking them over. The command is
  // posted only after that.
  if (CConvSheet* s = OpenConversionSheet()) s->CloseDiscarding();
  if (ConvHooks().postCommand) ConvHooks().postCommand(33085);
}

void CDxfTemplatePage::OnSave() {
  const QString path = ChooseFile(this, true, 806, QStringLiteral("dxt"), QString());
  if (path.isEmpty()) return;
  const std::filesystem::path p(path.toStdString());
  // Saves what the store holds, with 1 as the direction where loading passes 0. Entries in the
  // controls are included once their page's OnKillActive has stored them.
  if (!DxfPagesStore().LoadSaveDxfSettings(1, &p)) FileFailed(this, path);
}

}  // namespace tv
