/*
 * Builds the conversion sheet's pages for JWC, SXF, DWG, PDF, WEB, NVD, images and file opening,
 * and moves their values between widgets and settings. A constructor only creates and connects
 * controls; OnInitPage then loads the saved values, and OnKillActive checks the input and writes
 * it back, so loading has to come before leaving. The JWC, SXF, PDF, WEB and NVD pages share the
 * conversion store and set visited once their values are in it. The DWG, image and opening pages
 * use the application settings instead and save their own group at once. Buttons for defaults
 * change controls, not stored settings.
 */
#include "cad/shell/dialogs/conversion_other_pages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "cad/formats/dwg_route.h"
#include "cad/engine/number_parse.h"
#include "cad/formats/older_layout.h"
#include "cad/model/attr_tables.h"
#include "cad/shell/dialogs/attr_color_button.h"
#include "cad/shell/dialogs/ortho_dlgs.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/widgets/combo_fill.h"
#include "cad/shell/widgets/list_controls.h"
#include "cad/shell/widgets/palette_colors.h"
#include "cad/shell/widgets/palette_dlgs.h"
#include "cad/shell/widgets/picture_combo.h"
#include "cad/tools/settings/conversion_settings.h"
#include "common/geometry/numfmt.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

// The conversion hook is dereferenced without a test, so it must be set before a page that uses
// the store is loaded or left.
ConversionStore& Store() { return *ConvHooks().conversion; }

// Stored page texts are CP932 bytes while Qt holds Unicode, so Q goes on the way into a widget and
// C on the way out. The DWG folder path bypasses both and stays UTF-8.
QString Q(const std::string& cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932)); }
std::string C(const QString& s) { return cw::Utf8ToCp932(s.toStdString()); }

// The object name is the control number in decimal, so a control can be looked up by number.
// Numbers such as 1120 recur on several pages, so a lookup has to start from the page. Returning
// the pointer with its own type lets creation and naming share one expression.
template <class W>
W* Named(W* w, int id) {
  w->setObjectName(QString::number(id));
  return w;
}
QRadioButton* Radio(QWidget* p, int id, const QString& t) { return Named(new QRadioButton(t, p), id); }
QCheckBox* Check(QWidget* p, int id, const QString& t) { return Named(new QCheckBox(t, p), id); }
QPushButton* Button(QWidget* p, int id, const QString& t) { return Named(new QPushButton(t, p), id); }

// Moves the items into a new box and lays them out in a column, or in a row when across is set.
// The change of parent matters for radio buttons: Qt makes those with the same parent exclude each
// other, so separate boxes keep two choices on one page independent.
QGroupBox* Group(QWidget* parent, const QString& title, std::initializer_list<QWidget*> items,
                 bool across = false) {
  auto* g = new QGroupBox(title, parent);
  QBoxLayout* l = across ? static_cast<QBoxLayout*>(new QHBoxLayout(g))
                         : static_cast<QBoxLayout*>(new QVBoxLayout(g));
  for (QWidget* w : items) {
    w->setParent(g);
    l->addWidget(w);
  }
  // The stretch takes the spare width, which keeps the items of a row together at the left.
  if (across) l->addStretch();
  return g;
}

// The buddy receives the focus when the label's "&" shortcut is pressed; with a null buddy the
// label is text only.
QLabel* Label(QWidget* parent, const QString& text, QWidget* buddy) {
  auto* l = new QLabel(text, parent);
  if (buddy) l->setBuddy(buddy);
  return l;
}

// Returns a row that has no parent yet, so the caller must add it to a layout. The page is the
// context of the connection, which ends the callback's life with the page whose this pointer it
// captured.
QHBoxLayout* DefaultsRow(QWidget* page, const QString& text, std::function<void()> f) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* b = Button(page, 1209, text);
  QObject::connect(b, &QPushButton::clicked, page, std::move(f));
  row->addWidget(b);
  return row;
}

// Without an application there is nothing to save to, and the call does nothing. The values must
// already be in the settings when it is called.
void SaveGroup(int group) {
  if (DrawAppSettings* app = ConvHooks().app) app->LoadSaveSettings(group);
}

// Null when the sheet runs without an application; callers then show built-in defaults and skip
// storing.
AppSettings* Values() { return ConvHooks().app ? &ConvHooks().app->values : nullptr; }

// The item at index n stands for pen n + 1. Indexes 6 to 11 are the circled numbers, pens 7 to 12,
// and the box for other colours offers just these.
const QStringList kPenItems = {
    QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
    QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("①"), QStringLiteral("②"),
    QStringLiteral("③"), QStringLiteral("④"), QStringLiteral("⑤"), QStringLiteral("⑥")};

}  // namespace

// Adds widths 1 to 9 in order, so index and width number differ by one: width 3 is at index 2.
// Loading and storing code relies on that offset.
void FillWidthChoices(QComboBox* combo) {
  for (int w = 1; w <= 9; ++w) combo->addItem(Q(WidthText(w)));
}

// ---- "JWC" -------------------------------------------------------------------------------------

CJwcPenPage::CJwcPenPage(QWidget* parent) : CConvPage(547, QStringLiteral("JWC"), parent) {
  auto* g = new QGridLayout(this);
  all = Radio(this, 1450, QStringLiteral("全図形(&L)"));
  shown = Radio(this, 1120, QStringLiteral("表示図形(&V)"));
  g->addWidget(Group(this, QStringLiteral("JWC保存対象図形"), {all, shown}), 0, 0);
  auto* aux = new QGroupBox(QStringLiteral("補助線"), this);
  auto* ag = new QGridLayout(aux);
  layer = Named(new QComboBox(aux), 1481);
  // Indexes 0 to 15 are layer numbers; index 16 means no auxiliary layer and is stored as -1.
  ComboAddLayerNumbers(17, layer);
  color = MakeAttrColorButton(aux, 1278, 0);
  auto* lines = new CLineComboBox(aux);
  lines->setObjectName(QStringLiteral("1229"));
  CLineComboBox::AddLineTypes(lines, 0);
  lineType = lines;
  ag->addWidget(Label(aux, QStringLiteral("ﾚｲﾔ(&Y):"), layer), 0, 0);
  ag->addWidget(layer, 0, 1);
  ag->addWidget(Label(aux, QStringLiteral("色:"), color), 1, 0);
  ag->addWidget(color, 1, 1);
  ag->addWidget(Label(aux, QStringLiteral("線種(&N):"), lineType), 2, 0);
  ag->addWidget(lineType, 2, 1);
  g->addWidget(aux, 1, 0);
  auto* open = new QGroupBox(QStringLiteral("JWCを開く"), this);
  auto* og = new QGridLayout(open);
  sameScale = Check(open, 1578, QStringLiteral("縮尺を同一で開く(&K)"));
  dims = Check(open, 1688, QStringLiteral("寸法情報を開く(&U)"));
  rise = Check(open, 1815, QStringLiteral("立上げ位置を変換(&R)"));
  auto* riseAttr = Button(open, 1812, QStringLiteral("..."));
  og->addWidget(sameScale, 0, 0, 1, 2);
  og->addWidget(dims, 1, 0, 1, 2);
  og->addWidget(rise, 2, 0);
  og->addWidget(riseAttr, 2, 1);
  g->addWidget(open, 2, 0);
  auto* pensBox = new QGroupBox(QStringLiteral("JWC色とﾍﾟﾝ番号 (丸数字は保存用)"), this);
  auto* pg = new QGridLayout(pensBox);
  for (int n = 0; n < 16; ++n) {
    const auto i = static_cast<std::size_t>(n);
    // The label shows the colour number as one hexadecimal digit, so 10 appears as A. The object
    // numbers run with n, swatches from 1027 and pen boxes from 1090, which puts the box for other
    // colours at 1106, right after the last pen.
    swatches_[i] = Named(new QLabel(QString::number(n, 16).toUpper(), pensBox), 1027 + n);
    swatches_[i]->setMinimumSize(28, 18);
    swatches_[i]->setAlignment(Qt::AlignCenter);
    pens[i] = Named(new QComboBox(pensBox), 1090 + n);
    pens[i]->addItems(kPenItems);
    // Two blocks of eight rows, each a swatch column and a pen column: n = 10 lands in row 2,
    // columns 2 and 3.
    pg->addWidget(swatches_[i], n % 8, (n / 8) * 2);
    pg->addWidget(pens[i], n % 8, (n / 8) * 2 + 1);
  }
  otherPen = Named(new QComboBox(pensBox), 1106);
  // The list starts at pen 7, so this box converts with an offset of 7 where the sixteen others
  // use 1.
  otherPen->addItems(kPenItems.mid(6));
  pg->addWidget(Label(pensBox, QStringLiteral("その他の色(&O):"), otherPen), 8, 0, 1, 2);
  pg->addWidget(otherPen, 8, 2, 1, 2);
  g->addWidget(pensBox, 0, 1, 3, 1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* stdColors = Button(this, 1332, QStringLiteral("標準色(&X)"));
  auto* defaults = Button(this, 1209, QStringLiteral("すべて標準(&S)"));
  row->addWidget(stdColors);
  row->addWidget(defaults);
  g->addLayout(row, 3, 0, 1, 2);
  // Connected after the layer list is filled and the other controls exist, because UpdateAuxiliary
  // uses the colour button and the line type box.
  connect(layer, &QComboBox::currentIndexChanged, this, [this] { UpdateAuxiliary(); });
  connect(color, &QPushButton::clicked, this, [this] { OnColor(); });
  connect(stdColors, &QPushButton::clicked, this, [this] { OnStandardPens(); });
  connect(defaults, &QPushButton::clicked, this, [this] { OnAllDefaults(); });
  connect(riseAttr, &QPushButton::clicked, this, [this] {
    if (ConvHooks().riseAttributes) ConvHooks().riseAttributes(this);
  });
}

// Loads the stored values and clamps those used as indexes, so a damaged setting still selects an
// existing entry.
void CJwcPenPage::OnInitPage() {
  const JwcConvSettings& j = Store().jwc;
  (j.outputLayer ? shown : all)->setChecked(true);
  colorIndex = std::clamp(j.addi[1], 0, 255);
  color->SetColorIndex(colorIndex);
  lineType->setCurrentIndex(std::clamp(j.addi[2], 0, 14));
  // A negative layer selects the entry for none; a number above 15 falls back to 15.
  layer->setCurrentIndex(j.addi[0] < 0 ? 16 : std::min(j.addi[0], 15));
  sameScale->setChecked(j.openScale != 0);
  dims->setChecked(j.openDim != 0);
  rise->setChecked(j.open25D != 0);
  // Pens are stored from 1 and shown from 0: pen 8 gives index 7, the circled 2.
  for (std::size_t n = 0; n < 16; ++n) pens[n]->setCurrentIndex(std::clamp(j.pens[n], 1, 12) - 1);
  // A value below 7 is raised to 7 first. Pen 9 gives index 2, the circled 3, and 3 gives index 0.
  otherPen->setCurrentIndex(std::clamp(j.pens[16], 7, 12) - 7);
  // The index signal comes only when the index really changes, so the enabling is set here
  // explicitly for the case that the layer was already selected.
  UpdateAuxiliary();
}

// Colour and line type apply to the auxiliary layer alone, so they are greyed when none is chosen.
// Their values are kept and still stored.
void CJwcPenPage::UpdateAuxiliary() {
  const bool on = layer->currentIndex() != 16;
  color->setEnabled(on);
  lineType->setEnabled(on);
}

// The chooser works on a copy of the index, so cancelling or a result outside 0 to 255 leaves the
// current colour alone. A hook, when set, replaces the built-in palette dialog.
void CJwcPenPage::OnColor() {
  int index = colorIndex;
  const bool ok = ConvHooks().chooseColor ? ConvHooks().chooseColor(index)
                                          : PickBasicOr216Color(this, color, index);
  if (!ok || index < 0 || index > 255) return;
  colorIndex = index;
  color->SetColorIndex(index);
  color->update();
}

// Picks one of two standard tables: B when the palette differs from the default colours, A
// otherwise. Without the hook, the first basic colour alone decides whether the palette counts as
// changed.
void CJwcPenPage::OnStandardPens() {
  const PaletteColors pc = ProgramPalette();
  const bool changed = ConvHooks().paletteChanged ? ConvHooks().paletteChanged()
                                                  : pc.basic[0] != kDefaultDrawingColors[0];
  const std::array<int, 16>& t = changed ? kJwcPenTableB : kJwcPenTableA;
  // The tables hold pen numbers from 1, hence the subtraction; their entries must stay within 1 to
  // 12 to hit an item.
  for (std::size_t n = 0; n < 16; ++n) pens[n]->setCurrentIndex(t[n] - 1);
  // Index 5 is pen 12 in this box, as 5 + 7 = 12.
  otherPen->setCurrentIndex(5);
}

// Resets controls only; the store changes when the page is left. The auxiliary colour and line
// type stay as they are, since the layer is set to none and they are disabled.
void CJwcPenPage::OnAllDefaults() {
  all->setChecked(true);
  sameScale->setChecked(false);
  dims->setChecked(false);
  rise->setChecked(false);
  layer->setCurrentIndex(16);
  UpdateAuxiliary();
  OnStandardPens();
}

// The reverse of OnInitPage. There is no free text on this page, so nothing can be refused and the
// result is true.
bool CJwcPenPage::OnKillActive() {
  JwcConvSettings& j = Store().jwc;
  j.outputLayer = shown->isChecked() ? 1 : 0;
  j.openScale = sameScale->isChecked() ? 1 : 0;
  j.openDim = dims->isChecked() ? 1 : 0;
  j.open25D = rise->isChecked() ? 1 : 0;
  const int l = layer->currentIndex();
  // The entry for none and an empty selection are both stored as -1, which OnInitPage turns back
  // into index 16.
  j.addi[0] = l == 16 || l < 0 ? -1 : l;
  j.addi[1] = colorIndex;
  j.addi[2] = std::max(0, lineType->currentIndex());
  for (std::size_t n = 0; n < 16; ++n) j.pens[n] = pens[n]->currentIndex() + 1;
  // Undoes the offset of 7: index 2 is stored as pen 9.
  j.pens[16] = otherPen->currentIndex() + 7;
  visited = true;
  return true;
}

// The swatches take their colours from the palette at each paint, so a palette changed while the
// sheet is open shows up with the next repaint and no notification is needed.
void CJwcPenPage::paintEvent(QPaintEvent* e) {
  CConvPage::paintEvent(e);
  const PaletteColors pc = ProgramPalette();
  for (std::size_t n = 0; n < 16; ++n) {
    QLabel* s = swatches_[n];
    const std::uint32_t c = pc.basic[n];
    QPalette p = s->palette();
    // The lowest byte is red and the third is blue: 0x0000FF gives red and 0xFF0000 gives blue.
    p.setColor(QPalette::Window, QColor(static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                                        static_cast<int>(c >> 16 & 0xFF)));
    // A label does not fill its own background by default, so without this the palette colour
    // would stay invisible.
    s->setAutoFillBackground(true);
    s->setPalette(p);
  }
}

// ---- "SXF" -------------------------------------------------------------------------------------

CSxfPage::CSxfPage(QWidget* parent) : CConvPage(601, QStringLiteral("SXF"), parent) {
  auto* g = new QGridLayout(this);
  author = Named(new QLineEdit(this), 1054);
  organization = Named(new QLineEdit(this), 1055);
  author->setMaxLength(256);
  organization->setMaxLength(256);
  g->addWidget(Label(this, QStringLiteral("作成者名(&N):"), author), 0, 0);
  g->addWidget(author, 0, 1);
  g->addWidget(Label(this, QStringLiteral("作成者所属(&A):"), organization), 1, 0);
  g->addWidget(organization, 1, 1);
  all = Radio(this, 1450, QStringLiteral("全図形(&L)"));
  shown = Radio(this, 1120, QStringLiteral("表示図形(&V)"));
  g->addWidget(Group(this, QString(), {all, shown}, true), 2, 0, 1, 2);
  layerName = Check(this, 1611, QStringLiteral("図形のあるﾚｲﾔ名のみをSFC保存(&O)"));
  g->addWidget(layerName, 3, 0, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("※ P21の仕様は「図形のあるﾚｲﾔ名のみを保存」"), this), 4, 0, 1, 2);
  layerNo = Check(this, 1434, QStringLiteral("ﾚｲﾔ名の前に番号を付ける(&B)"));
  g->addWidget(layerNo, 5, 0, 1, 2);
  text = Check(this, 1326, QStringLiteral("埋め込み文字を展開、制御文字を分解して保存(&T)  ※寸法図形は除く"));
  g->addWidget(text, 6, 0, 1, 2);
  // These are check boxes and not radio buttons because both ways of grouping may be on together,
  // as they are in the defaults.
  groupStandard = Check(this, 1685, QStringLiteral("&CAD製図基準(案)ﾚｲﾔ名で分ける"));
  groupNo = Check(this, 1435, QStringLiteral("ﾚｲﾔ名の番号から分ける(&G)"));
  g->addWidget(Group(this, QStringLiteral("開く時のﾚｲﾔｸﾞﾙｰﾌﾟ分け"), {groupStandard, groupNo}), 7, 0, 1, 2);
  auto* tol = new QGroupBox(QStringLiteral("許容誤差"), this);
  auto* tg = new QGridLayout(tol);
  length = Named(new QLineEdit(tol), 1052);
  angle = Named(new QLineEdit(tol), 1053);
  tg->addWidget(Label(tol, QStringLiteral("長さ許容誤差(&E):"), length), 0, 0);
  tg->addWidget(length, 0, 1);
  tg->addWidget(Label(tol, QStringLiteral("角度許容誤差(&K):"), angle), 1, 0);
  tg->addWidget(angle, 1, 1);
  g->addWidget(tol, 8, 0, 1, 2);
  logfile = Check(this, 1464, QStringLiteral("警告があればﾛｸﾞﾌｧｲﾙを開く(&W)"));
  g->addWidget(logfile, 9, 0, 1, 2);
  // The lambda captures this, which is valid for as long as the page, the connection's context,
  // exists.
  g->addLayout(DefaultsRow(this, QStringLiteral("すべて標準(&S)"), [this] { OnAllDefaults(); }), 10, 0, 1, 2);
  g->setRowStretch(11, 1);
}

void CSxfPage::OnInitPage() {
  const SxfConvSettings& s = Store().sxf;
  author->setText(Q(s.author));
  organization->setText(Q(s.organization));
  (s.outputLayer ? shown : all)->setChecked(true);
  layerName->setChecked(s.layerName != 0);
  layerNo->setChecked(s.layerNo != 0);
  text->setChecked(s.text != 0);
  groupStandard->setChecked(s.layerGroup != 0);
  groupNo->setChecked(s.layerGroupNo != 0);
  length->setText(QString::fromStdString(NumText(s.length)));
  angle->setText(QString::fromStdString(NumText(s.angle)));
  logfile->setChecked(s.logfile != 0);
}

// The author's name and organization are personal entries and keep their text; the tolerances,
// choices and check boxes are reset.
void CSxfPage::OnAllDefaults() {
  length->setText(QStringLiteral("0.001"));
  angle->setText(QStringLiteral("0.001"));
  all->setChecked(true);
  layerName->setChecked(true);
  layerNo->setChecked(false);
  text->setChecked(true);
  groupStandard->setChecked(true);
  groupNo->setChecked(true);
  logfile->setChecked(false);
}

bool CSxfPage::OnKillActive() {
  // Tolerances must be numbers above 0.
  double len = 0, ang = 0;
  const std::string lt = C(length->text()), at = C(angle->text());
  // The test is written as a negated "above 0 and finite" so that a NaN, for which a comparison is
  // false, is refused like 0 or an infinite value. Both tolerances are checked before the store is
  // touched, so a refusal leaves the old settings whole.
  if (NumScanDouble(lt.c_str(), &len) != 1 || !(len > 0 && std::isfinite(len))) return Refuse(length);
  if (NumScanDouble(at.c_str(), &ang) != 1 || !(ang > 0 && std::isfinite(ang))) return Refuse(angle);
  SxfConvSettings& s = Store().sxf;
  // The edit's limit of 256 counts characters, while the stored text is CP932, where a full-width
  // character takes two bytes: 200 of them make 400 bytes. The limit is therefore applied again
  // after the conversion.
  s.author = cw::MbTruncate(C(author->text()), 256);
  s.organization = cw::MbTruncate(C(organization->text()), 256);
  s.outputLayer = shown->isChecked() ? 1 : 0;
  s.layerName = layerName->isChecked() ? 1 : 0;
  s.layerNo = layerNo->isChecked() ? 1 : 0;
  s.text = text->isChecked() ? 1 : 0;
  s.layerGroup = groupStandard->isChecked() ? 1 : 0;
  s.layerGroupNo = groupNo->isChecked() ? 1 : 0;
  s.length = len;
  s.angle = ang;
  s.logfile = logfile->isChecked() ? 1 : 0;
  // Reached only when both tolerances were accepted; a refusal returns earlier and leaves the flag
  // as it was.
  visited = true;
  return true;
}

// ---- "DWG" -------------------------------------------------------------------------------------

CEtcExportPage::CEtcExportPage(QWidget* parent) : CConvPage(594, QStringLiteral("DWG"), parent) {
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("File Converterの場所(&D)"), this);
  auto* bg = new QGridLayout(box);
  folder = Named(new QLineEdit(box), 1658);
  auto* browse = Button(box, 1657, QStringLiteral("..."));
  found = Named(new QLineEdit(box), 1052);
  found->setReadOnly(true);
  bg->addWidget(folder, 0, 0);
  bg->addWidget(browse, 0, 1);
  bg->addWidget(found, 1, 0, 1, 2);
  v->addWidget(box);
  auto* row = new QHBoxLayout;
  version = Named(new QComboBox(this), 1526);
  // Starts with the version names of converter kind 2; CheckFolder swaps the list when it finds
  // another kind.
  for (const std::string& s : DwgVersionLabels(2)) version->addItem(QString::fromStdString(s));
  row->addWidget(Label(this, QStringLiteral("DWG保存ﾊﾞｰｼﾞｮﾝ(&V):"), version));
  row->addWidget(version);
  row->addStretch();
  v->addLayout(row);
  auto* note = new QLabel(
      QStringLiteral("Open Design Alliance の File Converter を使用して、DWGの[開く]と[保存]が可能になります。"),
      this);
  note->setWordWrap(true);
  v->addWidget(note);
  v->addStretch();
  // Typing and the folder button both end in a text change, so the converter is looked for again
  // after either.
  connect(folder, &QLineEdit::textChanged, this, [this] { CheckFolder(); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

void CEtcExportPage::OnInitPage() {
  const AppSettings* a = Values();
  // Zero marks a page that has not shown a converter yet. CheckFolder uses it to tell the first
  // fill, which keeps the saved version, from a later change of folder.
  shownKind = 0;
  {
    // With signals on, setting the text would run CheckFolder before the saved version is
    // selected. It is blocked here and called once at the end instead.
    QSignalBlocker block(folder);
    folder->setText(a ? QString::fromStdString(a->dxf.WexlarPath) : QString());
  }
  version->setCurrentIndex(a ? std::clamp(a->dxf.WexlarDwg, 0, version->count() - 1) : 0);
  CheckFolder();
}

// Looks for a converter in the typed folder and adapts the page to the kind found. An empty folder
// counts as kind 0 without a search. A kind above 0 shows the program's file name, and from kind 2
// on the version can be chosen.
void CEtcExportPage::CheckFolder() {
  found->clear();
  DwgRoute route;
  const std::string dir = folder->text().toStdString();
  if (!dir.empty()) DetectDwgConverter(dir, std::string(), &route);
  const int kind = dir.empty() ? 0 : route.kind;
  if (kind > 0) found->setText(QString::fromStdString(route.program.filename().string()));
  if (kind >= 2) {
    version->setEnabled(true);
    if (kind != shownKind) {
      // Read before the list is cleared, because clearing resets the current index to -1.
      int item = version->currentIndex();
      version->clear();
      for (const std::string& s : DwgVersionLabels(kind)) version->addItem(QString::fromStdString(s));
      // After a change of converter the old index no longer fits the new list, so a default is
      // taken: index 1 for kind 2, index 3 for a higher kind. On the first fill shownKind is 0 and
      // the saved index survives.
      if (shownKind != 0) item = kind == 2 ? 1 : 3;
      version->setCurrentIndex(std::clamp(item, 0, version->count() - 1));
      shownKind = kind;
    }
  } else {
    version->setEnabled(false);
    // Remembers that the page opened without a selectable converter. If it starts with an empty
    // folder, shownKind becomes 1, and a kind 2 folder typed later gets default index 1 instead of
    // the saved one.
    if (shownKind == 0) shownKind = 1;
  }
}

// The current folder goes in as the starting value, and the string is taken back only when the
// hook returns true. Setting the text then triggers CheckFolder through the edit's signal.
void CEtcExportPage::OnBrowse() {
  std::string dir = folder->text().toStdString();
  if (ConvHooks().chooseFolder && ConvHooks().chooseFolder(this, dir))
    folder->setText(QString::fromStdString(dir));
}

// The folder is stored as typed, even when no converter was found in it, so leaving the page is
// not refused.
bool CEtcExportPage::OnKillActive() {
  const std::string dir = folder->text().toStdString();
  if (AppSettings* a = Values()) {
    a->dxf.WexlarPath = dir;
    a->dxf.WexlarDwg = std::max(0, version->currentIndex());
  }
  // The version index is kept twice, in the saved settings and in the route of the running
  // program; both have to change together or the new choice would not reach the route in this run.
  if (ConvHooks().app) ConvHooks().app->formats.dwgRoute.versionIndex = std::max(0, version->currentIndex());
  // Told after the settings hold the new folder, and on each leaving of the page, whether or not
  // the folder changed.
  if (ConvHooks().dwgFolderChanged) ConvHooks().dwgFolderChanged(dir);
  SaveGroup(kGroupDwgConverter);
  return true;
}

// ---- "PDF" -------------------------------------------------------------------------------------

CPdfPage::CPdfPage(QWidget* parent) : CConvPage(655, QStringLiteral("PDF"), parent) {
  auto* g = new QGridLayout(this);
  standard = Radio(this, 1242, QStringLiteral("標準保存(&S)"));
  simple = Radio(this, 1120, QStringLiteral("簡易保存(&E)"));
  g->addWidget(Group(this, QStringLiteral("ﾓｰﾄﾞ"), {standard, simple}, true), 0, 0, 1, 2);
  paper = Named(new QComboBox(this), 1226);
  // The drawing's own size must be added first: index 0 is what UpdateEnabling tests and what the
  // defaults select.
  paper->addItem(QStringLiteral("図面ｻｲｽﾞ"));
  ComboAddPrintPapers(1, paper);
  g->addWidget(Label(this, QStringLiteral("用紙ｻｲｽﾞ(&O)"), paper), 1, 0);
  g->addWidget(paper, 1, 1);
  textSize = Check(this, 1326, QStringLiteral("文字ｻｲｽﾞを変更する(&M)"));
  g->addWidget(textSize, 2, 0, 1, 2);
  points = Check(this, 1645, QStringLiteral("点を保存(&P)"));
  hatching = Check(this, 1329, QStringLiteral("ﾊｯﾁﾝｸﾞを保存(&H)"));
  g->addWidget(points, 3, 0);
  g->addWidget(hatching, 3, 1);
  printColors = Radio(this, 1378, QStringLiteral("印刷色で保存(&C)"));
  black = Radio(this, 1121, QStringLiteral("黒で保存(&B)"));
  g->addWidget(Group(this, QString(), {printColors, black}, true), 4, 0, 1, 2);
  widths = Check(this, 1629, QStringLiteral("線太さを保存(&W)"));
  g->addWidget(widths, 5, 0, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("印刷図形をPDF出力します。"), this), 6, 0, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("※ 埋め込みオブジェクトは出力できません。"), this), 7, 0, 1, 2);
  g->addLayout(DefaultsRow(this, QStringLiteral("すべて標準(&A)"), [this] { OnAllDefaults(); }), 8, 0, 1, 2);
  g->setRowStretch(9, 1);
  // The two mode buttons exclude each other, so watching one of them notices a change in either
  // direction.
  connect(standard, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
  connect(paper, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabling(); });
}

// The small arrays have fixed places: papers holds the paper index and the text size flag, figure
// holds points and hatching, attrib holds black and line widths. OnKillActive must use the same
// order.
void CPdfPage::OnInitPage() {
  const PdfConvSettings& p = Store().pdf;
  (p.mode ? simple : standard)->setChecked(true);
  paper->setCurrentIndex(std::clamp(p.papers[0], 0, paper->count() - 1));
  textSize->setChecked(p.papers[1] != 0);
  points->setChecked(p.figure[0] != 0);
  hatching->setChecked(p.figure[1] != 0);
  (p.attrib[0] ? black : printColors)->setChecked(true);
  widths->setChecked(p.attrib[1] != 0);
  UpdateEnabling();
}

// Simple mode greys the colour, width, point and hatching choices, and the drawing's own paper
// size greys the text size option. Greyed values are not cleared; they are stored as they stand
// and return when the mode is switched back.
void CPdfPage::UpdateEnabling() {
  const bool on = standard->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{printColors, black, widths, points, hatching})
    w->setEnabled(on);
  textSize->setEnabled(paper->currentIndex() != 0);
}

void CPdfPage::OnAllDefaults() {
  standard->setChecked(true);
  paper->setCurrentIndex(0);
  textSize->setChecked(false);
  points->setChecked(true);
  hatching->setChecked(true);
  printColors->setChecked(true);
  widths->setChecked(true);
  // Called directly because the signals stay silent when mode and paper already had their default
  // values.
  UpdateEnabling();
}

bool CPdfPage::OnKillActive() {
  PdfConvSettings& p = Store().pdf;
  p.mode = simple->isChecked() ? 1 : 0;
  p.papers[0] = std::max(0, paper->currentIndex());
  p.papers[1] = textSize->isChecked() ? 1 : 0;
  p.figure[0] = points->isChecked() ? 1 : 0;
  p.figure[1] = hatching->isChecked() ? 1 : 0;
  p.attrib[0] = black->isChecked() ? 1 : 0;
  p.attrib[1] = widths->isChecked() ? 1 : 0;
  visited = true;
  return true;
}

// ---- "WEB" -------------------------------------------------------------------------------------

namespace {
// The index is the stored method: 0 leaves the line type out, 1 saves it, 2 saves it as a solid
// line.
const QStringList kWebMethods = {QStringLiteral("保存しない"), QStringLiteral("保存する"),
                                 QStringLiteral("実線で保存する")};
}

CWebExportPage::CWebExportPage(QWidget* parent) : CConvPage(581, QStringLiteral("WEB"), parent) {
  auto* g = new QGridLayout(this);
  all = Radio(this, 1450, QStringLiteral("全図形(&L)"));
  shown = Radio(this, 1121, QStringLiteral("表示図形(&V)"));
  g->addWidget(Group(this, QString(), {all, shown}, true), 0, 0, 1, 2);
  points = Check(this, 1645, QStringLiteral("点を保存(&P)"));
  texts = Check(this, 1326, QStringLiteral("文字を保存(&T)"));
  hatching = Check(this, 1329, QStringLiteral("ﾊｯﾁﾝｸﾞを保存(&H)"));
  g->addWidget(Group(this, QString(), {points, texts, hatching}, true), 1, 0, 1, 2);
  vmlSize = Named(new QLineEdit(this), 1684);
  g->addWidget(Label(this, QStringLiteral("VMLｻｲｽﾞ(&S):"), vmlSize), 2, 0);
  auto* sizeRow = new QHBoxLayout;
  sizeRow->addWidget(vmlSize);
  sizeRow->addWidget(new QLabel(QStringLiteral("ﾎﾟｲﾝﾄ"), this));
  g->addLayout(sizeRow, 2, 1);
  list = Named(new CListCtrlEx(this), 1243);
  list->setColumnCount(2);
  list->setHeaderLabels({QStringLiteral("線種"), QStringLiteral("出力")});
  list->setRootIsDecorated(false);
  // The filter sees a key before the list does, which eventFilter needs to blank the method ahead
  // of any row change.
  list->installEventFilter(this);
  g->addWidget(Label(this, QStringLiteral("線種(&N):"), list), 3, 0, Qt::AlignTop);
  g->addWidget(list, 3, 1);
  method = Named(new QComboBox(this), 1229);
  method->addItems(kWebMethods);
  g->addWidget(Label(this, QStringLiteral("保存方法(&O):"), method), 4, 0);
  g->addWidget(method, 4, 1);
  svgWidth = Named(new QComboBox(this), 1218);
  FillWidthChoices(svgWidth);
  g->addWidget(Label(this, QStringLiteral("SVG線太さ(&W):"), svgWidth), 5, 0);
  auto* wRow = new QHBoxLayout;
  wRow->addWidget(svgWidth);
  wRow->addWidget(new QLabel(QStringLiteral("mm 以上に変換"), this));
  g->addLayout(wRow, 5, 1);
  g->addLayout(DefaultsRow(this, QStringLiteral("すべて標準(&A)"), [this] { OnAllDefaults(); }), 6, 0, 1, 2);
  connect(list, &QTreeWidget::currentItemChanged, this, [this] { OnRowChosen(); });
  // The activated signal comes from the user's choice only, so OnRowChosen can set the combo for a
  // new row without writing that value back into the methods.
  connect(method, &QComboBox::activated, this, [this](int m) { OnMethodChosen(m); });
}

void CWebExportPage::OnInitPage() {
  const WebConvSettings& w = Store().web;
  (w.outputLayer ? shown : all)->setChecked(true);
  points->setChecked(w.figure[0] != 0);
  texts->setChecked(w.figure[1] != 0);
  hatching->setChecked(w.figure[2] != 0);
  vmlSize->setText(QString::number(w.vmlSize));
  // The methods are edited in a working copy and reach the store in OnKillActive. The copy is
  // filled before the rows because selecting a row already reads it.
  for (std::size_t n = 0; n < methods.size(); ++n) methods[n] = std::clamp(w.lineType[n], 0, 2);
  list->clear();
  // Rows are made for line types 1 to 14, so row 0 is line type 1 and slot 0 of the methods has no
  // row.
  for (int n = 1; n < 15; ++n) {
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, Q(AttrLineTypeName(n)));
    item->setText(1, kWebMethods[methods[static_cast<std::size_t>(n)]]);
  }
  list->setCurrentItem(list->topLevelItem(0));
  OnRowChosen();
  // A negative width selects the last entry, index 8 of the nine. Otherwise width 3 gives index 2,
  // and a 0 is raised to index 0.
  svgWidth->setCurrentIndex(w.svgWide < 0 ? svgWidth->count() - 1
                                          : std::clamp(w.svgWide - 1, 0, svgWidth->count() - 1));
}

void CWebExportPage::OnRowChosen() {
  const int row = list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : -1;
  // Row r belongs to line type r + 1; without a current row the combo is left blank.
  method->setCurrentIndex(row < 0 ? -1 : methods[static_cast<std::size_t>(row + 1)]);
}

void CWebExportPage::OnMethodChosen(int m) {
  const int row = list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : -1;
  // Without a current row there is no line type to change, so the choice is dropped.
  if (row < 0 || m < 0) return;
  methods[static_cast<std::size_t>(row + 1)] = m;
  list->currentItem()->setText(1, kWebMethods[m]);
}

bool CWebExportPage::eventFilter(QObject* o, QEvent* e) {
  // A key in the list clears the method until a row is chosen again.
  if (o == list && e->type() == QEvent::KeyPress) method->setCurrentIndex(-1);
  // The key still goes on to the list. If it moves the selection, the row signal fills the method
  // in again.
  return CConvPage::eventFilter(o, e);
}

// Updates the working methods and the visible rows together, since the row text is not derived
// from the array afterwards. The rows must exist, so OnInitPage has to have run.
void CWebExportPage::OnAllDefaults() {
  all->setChecked(true);
  points->setChecked(true);
  texts->setChecked(true);
  hatching->setChecked(true);
  vmlSize->setText(QStringLiteral("600"));
  svgWidth->setCurrentIndex(0);
  for (int n = 1; n < 15; ++n) {
    methods[static_cast<std::size_t>(n)] = 1;
    list->topLevelItem(n - 1)->setText(1, kWebMethods[1]);
  }
  method->setCurrentIndex(1);
}

bool CWebExportPage::OnKillActive() {
  bool ok = false;
  // Surrounding blanks are accepted, but the rest must be a whole number: "600.5" and an empty
  // field are refused, as are 0 and negative values. This happens before the store is touched.
  const int size = vmlSize->text().trimmed().toInt(&ok);
  if (!ok || size <= 0) return Refuse(vmlSize);
  WebConvSettings& w = Store().web;
  w.outputLayer = shown->isChecked() ? 1 : 0;
  w.figure[0] = points->isChecked() ? 1 : 0;
  w.figure[1] = texts->isChecked() ? 1 : 0;
  w.figure[2] = hatching->isChecked() ? 1 : 0;
  w.vmlSize = size;
  // Starts at 1 because slot 0 cannot be edited here; the stored value there stays unchanged.
  for (std::size_t n = 1; n < methods.size(); ++n) w.lineType[n] = methods[n];
  w.svgWide = AttrWidthIndexFromCombo(std::max(0, svgWidth->currentIndex()));
  visited = true;
  return true;
}

// ---- "NVD" -------------------------------------------------------------------------------------

CPdaPage::CPdaPage(QWidget* parent) : CConvPage(661, QStringLiteral("NVD"), parent) {
  auto* g = new QGridLayout(this);
  all = Radio(this, 1450, QStringLiteral("全図形(&A)"));
  shown = Radio(this, 1121, QStringLiteral("表示図形(&V)"));
  g->addWidget(Group(this, QString(), {all, shown}, true), 0, 0, 1, 2);
  points = Named(new QComboBox(this), 1228);
  // The index itself is stored as the point setting, so the order of these three items must not
  // change.
  points->addItems({QStringLiteral("保存しない"), QStringLiteral("保存する"), QStringLiteral("・で保存する")});
  g->addWidget(Label(this, QStringLiteral("点(&P)"), points), 1, 0);
  g->addWidget(points, 1, 1);
  hatching = Check(this, 1329, QStringLiteral("ﾊｯﾁﾝｸﾞを保存(&H)"));
  g->addWidget(hatching, 2, 0, 1, 2);
  blackBack = Radio(this, 1833, QStringLiteral("黒(B)"));
  whiteBack = Radio(this, 1122, QStringLiteral("白(&W)"));
  g->addWidget(Group(this, QStringLiteral("背景色"), {blackBack, whiteBack}, true), 3, 0, 1, 2);
  figureColors = Radio(this, 1378, QStringLiteral("図形色で保存(&C)"));
  oneColor = Radio(this, 1120, QStringLiteral("単色で保存(&S)"));
  g->addWidget(Group(this, QString(), {figureColors, oneColor}, true), 4, 0, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("塗潰し･網かけは保存しません。"), this), 5, 0, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("線太さは固定です。"), this), 6, 0, 1, 2);
  auto* site = Button(this, 1758, QStringLiteral("Durazi/Ysora..."));
  connect(site, &QPushButton::clicked, this, [] {
    QString base = ConvHooks().app ? QString::fromStdString(ConvHooks().app->webAddress) : QString();
    if (base.isEmpty()) base = QStringLiteral("https://www.calderwyn.jp/");
    // The address may be configured with or without a final slash; adding it when absent lets the
    // path be appended directly.
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    if (ConvHooks().openUrl) ConvHooks().openUrl(base + QStringLiteral("software/ysora/"));
  });
  auto* row = DefaultsRow(this, QStringLiteral("すべて標準(&S)"), [this] { OnAllDefaults(); });
  // Inserted before the stretch, which puts this button at the left edge and the defaults button
  // at the right.
  row->insertWidget(0, site);
  g->addLayout(row, 7, 0, 1, 2);
  g->setRowStretch(8, 1);
}

void CPdaPage::OnInitPage() {
  const PdaConvSettings& p = Store().pda;
  (p.outputLayer ? shown : all)->setChecked(true);
  points->setCurrentIndex(std::clamp(p.figure[0], 0, 2));
  hatching->setChecked(p.figure[1] != 0);
  (p.backColor ? whiteBack : blackBack)->setChecked(true);
  (p.attrib ? oneColor : figureColors)->setChecked(true);
}

void CPdaPage::OnAllDefaults() {
  points->setCurrentIndex(1);
  hatching->setChecked(true);
  blackBack->setChecked(true);
  figureColors->setChecked(true);
}

// The flags mean 1 for shown figures only, a white background and a single colour, matching the
// tests in OnInitPage. An empty point selection is stored as 0.
bool CPdaPage::OnKillActive() {
  PdaConvSettings& p = Store().pda;
  p.outputLayer = shown->isChecked() ? 1 : 0;
  p.figure[0] = std::max(0, points->currentIndex());
  p.figure[1] = hatching->isChecked() ? 1 : 0;
  p.backColor = whiteBack->isChecked() ? 1 : 0;
  p.attrib = oneColor->isChecked() ? 1 : 0;
  visited = true;
  return true;
}

// ---- "画像" ------------------------------------------------------------------------------------

CImgExportPage::CImgExportPage(QWidget* parent) : CConvPage(688, QStringLiteral("画像"), parent) {
  auto* g = new QGridLayout(this);
  view = Radio(this, 1768, QStringLiteral("作図ﾋﾞｭｰを保存(&V)"));
  byPixels = Radio(this, 1120, QStringLiteral("図面長辺のﾋﾟｸｾﾙを指定して保存(&P)"));
  byDpi = Radio(this, 1121, QStringLiteral("dpiを指定して図面全体を保存(&D)"));
  pixels = Named(new QComboBox(this), 1787);
  pixels->setEditable(true);
  // The standard completer of an editable combo would extend a typed 32 to 320; without it the
  // number stays as entered.
  pixels->setCompleter(nullptr);
  pixels->addItems({QStringLiteral("320"), QStringLiteral("640"), QStringLiteral("800"),
                    QStringLiteral("1024"), QStringLiteral("1280"), QStringLiteral("1600"),
                    QStringLiteral("2048"), QStringLiteral("3200"), QStringLiteral("3840")});
  dpi = Named(new QComboBox(this), 1788);
  dpi->setEditable(true);
  dpi->setCompleter(nullptr);
  dpi->addItems({QStringLiteral("72"), QStringLiteral("96"), QStringLiteral("120"),
                 QStringLiteral("200"), QStringLiteral("300"), QStringLiteral("400")});
  auto* method = new QGroupBox(this);
  auto* mg = new QGridLayout(method);
  // Group puts its items in a single line, so this box is built by hand as a grid. The three radio
  // buttons still need the common parent to exclude each other.
  for (QWidget* w : std::initializer_list<QWidget*>{view, byPixels, byDpi, pixels, dpi}) w->setParent(method);
  mg->addWidget(view, 0, 0, 1, 3);
  mg->addWidget(byPixels, 1, 0);
  mg->addWidget(pixels, 1, 1);
  mg->addWidget(new QLabel(QStringLiteral("pixel"), method), 1, 2);
  mg->addWidget(byDpi, 2, 0);
  mg->addWidget(dpi, 2, 1);
  mg->addWidget(new QLabel(QStringLiteral("dpi"), method), 2, 2);
  g->addWidget(method, 0, 0, 1, 2);
  colour = Radio(this, 1378, QStringLiteral("ｶﾗｰで保存(&C)"));
  mono = Radio(this, 1122, QStringLiteral("ﾓﾉｸﾛで保存(&M)"));
  g->addWidget(Group(this, QString(), {colour, mono}, true), 1, 0, 1, 2);
  jpeg = Named(new QComboBox(this), 1789);
  jpeg->addItems({QStringLiteral("低 (高圧縮)"), QStringLiteral("中"), QStringLiteral("高"),
                  QStringLiteral("最高 (低圧縮)")});
  g->addWidget(Label(this, QStringLiteral("JPEG画質(&J):"), jpeg), 2, 0);
  g->addWidget(jpeg, 2, 1);
  emfColour = Radio(this, 1379, QStringLiteral("ｶﾗｰで保存(&F)"));
  emfWhiteBlack = Radio(this, 1123, QStringLiteral("白を黒にしｶﾗｰで保存(&W)"));
  emfBlack = Radio(this, 1124, QStringLiteral("黒で保存(&B)"));
  g->addWidget(Group(this, QStringLiteral("拡張ﾒﾀﾌｧｲﾙ"), {emfColour, emfWhiteBlack, emfBlack}), 3, 0, 1, 2);
  g->setRowStretch(4, 1);
  // All three are watched, because a switch between two of them gives no signal from the third.
  for (QRadioButton* r : {view, byPixels, byDpi})
    connect(r, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
}

// Without an application the page shows saving the view, 800 pixels, 96 dpi, colour and quality
// index 2.
void CImgExportPage::OnInitPage() {
  const AppSettings* a = Values();
  const int method = a ? a->papers.Export_Image : 0;
  (method == 1 ? byPixels : method == 2 ? byDpi : view)->setChecked(true);
  // The value is set as text, so a saved size that is not in the list, such as 1000, is still
  // shown.
  pixels->setEditText(QString::number(a ? a->papers.Export_Pixcel : 800));
  dpi->setEditText(QString::number(a ? a->papers.Export_Dpi : 96));
  ((a && a->papers.Image_Color) ? mono : colour)->setChecked(true);
  jpeg->setCurrentIndex(std::clamp(a ? a->papers.Jpeg_Quality : 2, 0, 3));
  const int emf = a ? a->papers.Emf_Color : 0;
  (emf == 1 ? emfWhiteBlack : emf == 2 ? emfBlack : emfColour)->setChecked(true);
  UpdateEnabling();
}

// Each number belongs to its own method, and the choice between colour and monochrome is offered
// for saving by dpi only.
void CImgExportPage::UpdateEnabling() {
  pixels->setEnabled(byPixels->isChecked());
  dpi->setEnabled(byDpi->isChecked());
  colour->setEnabled(byDpi->isChecked());
  mono->setEnabled(byDpi->isChecked());
}

bool CImgExportPage::OnKillActive() {
  AppSettings* a = Values();
  // Begin with the saved numbers and replace only the one whose method is selected. A half-typed
  // number in the other, greyed box is thus ignored and neither blocks leaving the page nor
  // overwrites its setting.
  int px = a ? a->papers.Export_Pixcel : 800;
  int dp = a ? a->papers.Export_Dpi : 96;
  bool ok = false;
  if (byPixels->isChecked()) {
    px = pixels->currentText().trimmed().toInt(&ok);
    // Both ends are allowed, so 32 and 3840 pass while 31 is refused. The upper limit also keeps
    // the number within the 16-bit setting it is stored in.
    if (!ok || px < 32 || px > 3840) return Refuse(pixels);
  } else if (byDpi->isChecked()) {
    dp = dpi->currentText().trimmed().toInt(&ok);
    if (!ok || dp < 72 || dp > 400) return Refuse(dpi);
  }
  // The input is checked even without an application; there is just no place to store it.
  if (!a) return true;
  a->papers.Export_Image = byPixels->isChecked() ? 1 : byDpi->isChecked() ? 2 : 0;
  a->papers.Export_Pixcel = static_cast<std::int16_t>(px);
  a->papers.Export_Dpi = static_cast<std::int16_t>(dp);
  a->papers.Image_Color = mono->isChecked() ? 1 : 0;
  a->papers.Jpeg_Quality = std::max(0, jpeg->currentIndex());
  a->papers.Emf_Color = emfWhiteBlack->isChecked() ? 1 : emfBlack->isChecked() ? 2 : 0;
  SaveGroup(kGroupExportImage);
  return true;
}

// ---- "開く" ------------------------------------------------------------------------------------

CTvdPage::CTvdPage(QWidget* parent) : CConvPage(361, QStringLiteral("開く"), parent) {
  auto* v = new QVBoxLayout(this);
  printInfo = Check(this, 1829, QStringLiteral("Tevara5以降の印刷情報を開く(&P)"));
  openAttr = Check(this, 1435, QStringLiteral("ﾃﾞﾌｫﾙﾄ ﾃﾝﾌﾟﾚｰﾄの「図形色とﾚｲﾔの設定」を開く(&D)"));
  v->addWidget(Group(this, QStringLiteral("Tevara形式を開く"), {printInfo, openAttr}));
  auto* start = new QGroupBox(QStringLiteral("Tevara起動時"), this);
  auto* sg = new QGridLayout(start);
  recent = Named(new QSpinBox(start), 1233);
  // The range of the spin box does the checking, so OnKillActive can store the number without a
  // test of its own.
  recent->setRange(4, 16);
  sg->addWidget(Label(start, QStringLiteral("図面ﾌｧｲﾙ数(&N):"), recent), 0, 0);
  sg->addWidget(recent, 0, 1);
  sg->addWidget(new QLabel(QStringLiteral("最近使った図面 (4～16)"), start), 0, 2);
  openLast = Check(start, 1834, QStringLiteral("最後に編集したﾌｧｲﾙを開く(&F)"));
  sg->addWidget(openLast, 1, 0, 1, 3);
  v->addWidget(start);
  auto* other = new QGroupBox(QStringLiteral("Tevara形式以外を開く"), this);
  auto* og = new QGridLayout(other);
  og->addWidget(new QLabel(QStringLiteral("Tevara.4.70以前の線太さ"), other), 0, 0, 1, 4);
  // The five boxes get object numbers 1090 to 1094, and their labels make the digits 1 to 5 the
  // shortcuts that move to them.
  for (int n = 0; n < 5; ++n) {
    auto* c = Named(new QComboBox(other), 1090 + n);
    FillWidthChoices(c);
    widths[static_cast<std::size_t>(n)] = c;
    og->addWidget(Label(other, QStringLiteral("&%1").arg(n + 1), c), 1 + n, 0);
    og->addWidget(c, 1 + n, 1);
  }
  og->addWidget(new QLabel(QStringLiteral("単位: mm"), other), 6, 1);
  v->addWidget(other);
  v->addStretch();
}

void CTvdPage::OnInitPage() {
  const AppSettings* a = Values();
  // This option lives with the native format and not in the settings values, so it is loaded and
  // stored apart from the others. Without an application it shows as on.
  printInfo->setChecked(!ConvHooks().app || ConvHooks().app->formats.native.openPrintInfo);
  openAttr->setChecked(a && a->papers.Open_Attr != 0);
  recent->setValue(a ? std::clamp(a->papers.Recent_File, 4, 16) : 8);
  openLast->setChecked(a && a->papers.Open_Last != 0);
  for (std::size_t n = 0; n < widths.size(); ++n) {
    // Without settings the widths default to 1 to 5 in order. The index is one less than the
    // width, so a stored 3 selects index 2, and values outside the list are clamped to its ends.
    const int w = a ? a->displays.Wide_Old[n] : static_cast<int>(n) + 1;
    widths[n]->setCurrentIndex(std::clamp(w - 1, 0, widths[n]->count() - 1));
  }
}

bool CTvdPage::OnKillActive() {
  if (ConvHooks().app) ConvHooks().app->formats.native.openPrintInfo = printInfo->isChecked();
  AppSettings* a = Values();
  if (!a) return true;
  a->papers.Recent_File = recent->value();
  a->papers.Open_Attr = openAttr->isChecked() ? 1 : 0;
  a->papers.Open_Last = openLast->isChecked() ? 1 : 0;
  // Adds back the one that OnInitPage subtracted; a box without a selection counts as the first
  // entry and stores width 1.
  for (std::size_t n = 0; n < widths.size(); ++n)
    a->displays.Wide_Old[n] = std::max(0, widths[n]->currentIndex()) + 1;
  SaveGroup(kGroupFileOptions);
  // Called last, so that a listener reading the settings finds the new values already in place.
  if (ConvHooks().openOptionsChanged) ConvHooks().openOptionsChanged();
  return true;
}

}  // namespace tv
