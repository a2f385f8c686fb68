/*
 * Runs three pages of the print sheet, for the print method, raster output and pen settings, and
 * the dialog that picks a print range. The method page keeps its state in form: ShowForm puts it
 * into the controls, and TakeControls must read them back before form is saved, copied or
 * replaced. The raster page moves three values the same way, while the last page writes straight
 * to the settings. OnKillActive runs the checks for leaving a page and can refuse on the method
 * and raster pages; OnCancelPage takes what it can read and does not refuse. Printer access and
 * file choosers are reached through Print().
 */
#include "cad/shell/dialogs/print_mode_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <charconv>

#include "cad/engine/number_parse.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/res/res.h"
#include "cad/shell/dialogs/number_keypad.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/settings_table.h"
#include "cad/shell/widgets/combo_fill.h"
#include "common/geometry/geo_textbox.h"
#include "common/geometry/num.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"

namespace tv {

namespace {

// Key of the recent-file list. The menu, the open button's start folder and both file actions must
// share it, or a saved file would not turn up in the menu.
constexpr int kRecentPmd = 300;

// Six significant digits: a move of 12.3456789 is shown, and read back by TakeControls, as
// 12.3457.
QString G(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
}

QString Res(int id) {
  const std::string_view t = res::String(static_cast<unsigned>(id));
  // The length is passed because a string_view need not end in a null character.
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// Null becomes an empty text, so a name lookup without a result can be shown directly.
QString Sj(const char* cp932) { return QString::fromStdString(cw::Cp932ToUtf8(cp932 ? cp932 : "")); }

// An integer text (sign allowed) within [lo, hi].
bool IntIn(const QString& text, int lo, int hi, int* out) {
  const std::string t = text.trimmed().toStdString();
  if (t.empty() || NumCheckInteger(t.c_str()) <= 0) return false;
  const char* b = t.c_str();
  // from_chars takes a minus sign but no plus, so "+25" has its sign skipped first.
  if (*b == '+') ++b;
  long long v = 0;
  auto r = std::from_chars(b, t.c_str() + t.size(), v);
  // The range is tested in long long before narrowing, and a number too long even for that fails
  // through ec. On failure *out keeps its value, which callers rely on to keep the old setting.
  if (r.ec != std::errc() || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

bool RealOf(const QString& text, double* out) {
  const std::string t = text.trimmed().toStdString();
  return NumParseSigned(t.c_str(), out) != 0;
}

// Builds the arrow button with its recent-file menu. hooks is captured by reference and must
// outlive the page; pick is copied into the handlers.
QToolButton* RecentButton(QWidget* page, const PrintSheetHooks& hooks, int key,
                          const std::function<void(const QString&)>& pick) {
  auto* recent = new QToolButton(page);
  recent->setObjectName(QStringLiteral("1657"));
  recent->setArrowType(Qt::DownArrow);
  recent->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(recent);
  // The entries are rebuilt each time the menu opens, so files added since the last time appear.
  QObject::connect(menu, &QMenu::aboutToShow, page, [menu, &hooks, key, pick] {
    menu->clear();
    const QStringList files = hooks.recentFiles ? hooks.recentFiles(key) : QStringList();
    for (int i = 0; i < files.size(); ++i) {
      // Each action needs its own copy of the path, because files is gone by the time one is
      // triggered.
      const QString f = files[i];
      QObject::connect(menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(f)),
                       &QAction::triggered, menu, [pick, f] { pick(f); });
    }
    // A disabled entry tells the user the list is empty and cannot be picked.
    if (files.isEmpty()) menu->addAction(QStringLiteral("(なし)"))->setEnabled(false);
  });
  recent->setMenu(menu);
  return recent;
}

void FillWidthCombo(QComboBox* c) {
  for (int pos = 0; pos < 10; ++pos) {
    // A negative width index stands for no width and gets the text なし instead of a lookup in
    // WidthText.
    const int w = AttrWidthIndexFromCombo(pos);
    c->addItem(w < 0 ? QStringLiteral("なし") : QString::fromStdString(cw::Cp932ToUtf8(WidthText(w))));
  }
}

// Turns a width index into a combo position: 1 gives 0, 9 gives 8 and a negative index gives 9,
// the last entry. Zero and values above 9 fall back to the first entry.
int ComboOfWidth(int index) {
  if (index < 0) return 9;
  return index >= 1 && index <= 9 ? index - 1 : 0;
}

}  // namespace

// ---- method page -----------------------------------------------------------------------

CPrintModePage::CPrintModePage(PrintSheetEnv& env, QWidget* parent) : CPrintPage(480, env, parent) {
  setWindowTitle(QStringLiteral("方法"));
  auto* top = new QVBoxLayout(this);
  auto* rangeRow = new QHBoxLayout;
  whole = new QRadioButton(QStringLiteral("全体印刷(&A)"), this);
  whole->setObjectName(QStringLiteral("1242"));
  range = new QRadioButton(QStringLiteral("範囲印刷(&B)"), this);
  range->setObjectName(QStringLiteral("1460"));
  rangeText = new QLabel(this);
  rangeText->setObjectName(QStringLiteral("1027"));
  rangeText->setMinimumWidth(140);
  rangeText->setFrameShape(QFrame::StyledPanel);
  areaButton = new QPushButton(QStringLiteral("..."), this);
  areaButton->setObjectName(QStringLiteral("1480"));
  rangeRow->addWidget(whole);
  rangeRow->addWidget(range);
  rangeRow->addWidget(rangeText);
  rangeRow->addWidget(areaButton);
  rangeRow->addStretch();
  top->addLayout(rangeRow);

  auto* grid = new QGridLayout;
  method = new QComboBox(this);
  method->setObjectName(QStringLiteral("1232"));
  // The order is the meaning of form.method: 0 prints at the same size, 1 converts to a paper
  // size, 2 uses the factor. UpdateEnabling and OnKillActive test these numbers, so entries cannot
  // be reordered alone.
  method->addItems({QStringLiteral("等倍"), QStringLiteral("用紙変換"), QStringLiteral("倍率指定")});
  paper = new QComboBox(this);
  paper->setObjectName(QStringLiteral("1226"));
  // form.paper is the plain position in this list.
  ComboAddPrintPapers(0, paper);
  factor = new QLineEdit(this);
  factor->setObjectName(QStringLiteral("1359"));
  grid->addWidget(new QLabel(QStringLiteral("指定方法(&M):"), this), 0, 0);
  grid->addWidget(method, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("変換ｻｲｽﾞ(&Z):"), this), 1, 0);
  grid->addWidget(paper, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("倍率(&C):"), this), 2, 0);
  auto* fRow = new QHBoxLayout;
  fRow->addWidget(factor);
  fRow->addWidget(new QLabel(QStringLiteral("%"), this));
  grid->addLayout(fRow, 2, 1);
  moveX = new QLineEdit(this);
  moveX->setObjectName(QStringLiteral("1235"));
  moveY = new QLineEdit(this);
  moveY->setObjectName(QStringLiteral("1236"));
  grid->addWidget(new QLabel(QStringLiteral("&X方向:"), this), 3, 0);
  grid->addWidget(moveX, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("&Y方向:"), this), 4, 0);
  grid->addWidget(moveY, 4, 1);
  rotate = new QCheckBox(QStringLiteral("90度回転(&9)"), this);
  rotate->setObjectName(QStringLiteral("1366"));
  fills = new QCheckBox(QStringLiteral("塗潰し・網かけを印刷(&K)"), this);
  fills->setObjectName(QStringLiteral("1328"));
  sameSize = new QCheckBox(QStringLiteral("線太さ･ﾋﾟｯﾁは等倍で印刷(&E)"), this);
  sameSize->setObjectName(QStringLiteral("1629"));
  grid->addWidget(rotate, 5, 0, 1, 2);
  grid->addWidget(fills, 6, 0, 1, 2);
  grid->addWidget(sameSize, 7, 0, 1, 2);
  top->addLayout(grid);

  auto* printerBox = new QGroupBox(QStringLiteral("プリンタ"), this);
  auto* pg = new QGridLayout(printerBox);
  printerName = new QLabel(printerBox);
  printerName->setObjectName(QStringLiteral("1028"));
  printerName->setToolTip(QStringLiteral("プリンタの設定..."));
  printerPaper = new QLabel(printerBox);
  printerPaper->setObjectName(QStringLiteral("1029"));
  printerPaper->setToolTip(QStringLiteral("プリンタの設定..."));
  // Radio buttons exclude each other among siblings. With printerBox as parent, the orientation
  // pair stays independent of the range pair, which belongs to the page.
  portrait = new QRadioButton(QStringLiteral("縦(&T)"), printerBox);
  portrait->setObjectName(QStringLiteral("1275"));
  landscape = new QRadioButton(QStringLiteral("横(&L)"), printerBox);
  landscape->setObjectName(QStringLiteral("1120"));
  auto* setup = new QPushButton(QStringLiteral("ﾌﾟﾘﾝﾀの設定(&P)..."), printerBox);
  setup->setObjectName(QStringLiteral("1483"));
  pg->addWidget(printerName, 0, 0, 1, 3);
  pg->addWidget(printerPaper, 1, 0, 1, 3);
  pg->addWidget(portrait, 2, 0);
  pg->addWidget(landscape, 2, 1);
  pg->addWidget(setup, 2, 2);
  top->addWidget(printerBox);

  auto* bottom = new QHBoxLayout;
  auto* preview = new QPushButton(QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ(&V)"), this);
  preview->setObjectName(QStringLiteral("1736"));
  preview->setEnabled(false);  // the preview comes with printing
  auto* def = new QPushButton(QStringLiteral("既定値に設定(&D)"), this);
  def->setObjectName(QStringLiteral("1332"));
  bottom->addWidget(preview);
  bottom->addWidget(def);
  bottom->addStretch();
  bottom->addWidget(RecentButton(this, Print().hooks, kRecentPmd, [this](const QString& f) { ReadFile(f); }));
  auto* open = new QPushButton(QStringLiteral("開く(&O)..."), this);
  open->setObjectName(QStringLiteral("1285"));
  auto* save = new QPushButton(QStringLiteral("保存(&S)..."), this);
  save->setObjectName(QStringLiteral("1286"));
  bottom->addWidget(open);
  bottom->addWidget(save);
  top->addLayout(bottom);
  top->addStretch();

  // Watching one button of the exclusive pair is enough, since choosing either one toggles whole.
  connect(whole, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
  // activated reports only the user's choice; code that sets the index, such as ShowForm, has to
  // call UpdateEnabling itself.
  connect(method, &QComboBox::activated, this, [this] { UpdateEnabling(); });
  // clicked rather than toggled, so that setChecked in ReadPrinterInfo does not send the
  // orientation back to the printer. The printer counts 1 for portrait and 2 for landscape, while
  // the page's orientation counts 0 and 1.
  connect(portrait, &QRadioButton::clicked, this, [this] { Print().SetOrientation(1); });
  connect(landscape, &QRadioButton::clicked, this, [this] { Print().SetOrientation(2); });
  connect(areaButton, &QPushButton::clicked, this, [this] { OnAreaButton(); });
  connect(def, &QPushButton::clicked, this, [this] { OnSetDefaults(); });
  connect(setup, &QPushButton::clicked, this, [this] { OnPrinterSetup(); });
  // A label has no clicked signal; the event filter turns a click on either one into the printer
  // set-up.
  for (QLabel* l : {printerName, printerPaper}) {
    l->setCursor(Qt::PointingHandCursor);
    l->installEventFilter(this);
  }
  connect(open, &QPushButton::clicked, this, [this] {
    QString start;
    const QStringList r = Print().hooks.recentFiles ? Print().hooks.recentFiles(kRecentPmd) : QStringList();
    // The chooser starts in the folder of the first recent file, or gets an empty start when there
    // is none.
    if (!r.isEmpty()) start = QFileInfo(r.front()).absolutePath();
    const QString f = Print().hooks.openFile(this, Res(925), start);
    if (!f.isEmpty()) ReadFile(f);
  });
  connect(save, &QPushButton::clicked, this, [this] {
    QString f = Print().hooks.saveFile(this, Res(925), QString());
    if (f.isEmpty()) return;
    // Only a name without a suffix is extended: "plan" becomes "plan.pmd", "plan.txt" stays.
    if (QFileInfo(f).suffix().isEmpty()) f += QStringLiteral(".pmd");
    WriteFile(f);
  });
  initDone = true;
}

void CPrintModePage::OnPrinterSetup() {
  // Without a printer of the system the set-up still offers the PDF writer.
  Print().Port().SetupDialog(this, Print().Printer());
  // Read again whatever the dialog's outcome, so that labels and orientation match the printer now
  // chosen.
  ReadPrinterInfo();
}

// Acts on release of the left button over the two printer labels and consumes that event;
// everything else goes on to the base class.
bool CPrintModePage::eventFilter(QObject* watched, QEvent* e) {
  if ((watched == printerName || watched == printerPaper) &&
      e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    OnPrinterSetup();
    return true;
  }
  return CPrintPage::eventFilter(watched, e);
}

void CPrintModePage::ShowForm() {
  // Both buttons are set because the checked one of an exclusive pair cannot be unchecked
  // directly; the call with true makes the switch.
  whole->setChecked(form.range == 0);
  range->setChecked(form.range != 0);
  fills->setChecked(form.fills != 0);
  rotate->setChecked(form.rotate != 0);
  // An index outside the list shows the first entry. form keeps the odd value until TakeControls
  // reads the combo back.
  paper->setCurrentIndex(form.paper >= 0 && form.paper < paper->count() ? form.paper : 0);
  moveX->setText(G(form.moveX));
  moveY->setText(G(form.moveY));
  method->setCurrentIndex(form.method >= 0 && form.method <= 2 ? form.method : 0);
  factor->setText(QString::number(form.factor));
  sameSize->setChecked(form.sameSizeWidths != 0);
  QString text;
  if (form.byCorners) text = QStringLiteral("対角2点");
  else text = Sj(PaperGetName(form.areaPaper));
  rangeText->setText(text + QStringLiteral(" ") + Sj(GetAnchorName(form.areaAnchor)));
  // The setters above need not fire the connected signals, so the enabling is brought up to date
  // here.
  UpdateEnabling();
}

// The range text and its button need range printing, the paper size needs method 1 and the factor
// needs method 2.
void CPrintModePage::UpdateEnabling() {
  const bool r = range->isChecked();
  rangeText->setEnabled(r);
  areaButton->setEnabled(r);
  const int m = method->currentIndex();
  paper->setEnabled(m == 1);
  factor->setEnabled(m == 2);
}

void CPrintModePage::ReadPrinterInfo() {
  if (!Print().HasPrinter()) {
    portrait->setEnabled(false);
    landscape->setEnabled(false);
    printerName->clear();
    printerPaper->clear();
    // -1 marks an unknown paper; WriteFile passes it on as the paper code.
    keptPaperCode = -1;
    return;
  }
  const PrinterChoice& c = Print().Printer();
  // A shared printer's path is cut to its last part: \\srv\Laser shows as Laser. Without a
  // backslash the whole name is shown.
  const std::size_t slash = c.name.find_last_of('\\');
  printerName->setText(QString::fromStdString(slash == std::string::npos ? c.name : c.name.substr(slash + 1)));
  portrait->setEnabled(c.orientationKnown);
  landscape->setEnabled(c.orientationKnown);
  // Orientation 1 is portrait; any other value shows as landscape.
  portrait->setChecked(c.orientation == 1);
  landscape->setChecked(c.orientation != 1);
  // The code counts only together with a paper name, so an empty name also gives -1.
  keptPaperCode = c.paperName.empty() ? -1 : c.paperCode;
  printerPaper->setText(QString::fromStdString(c.paperName));
}

// Reads the controls into form and orientation. With checkRange it refuses a bad factor while the
// factor method is chosen, and does so before form is changed; without it the call succeeds
// whatever the fields hold.
bool CPrintModePage::TakeControls(bool checkRange) {
  int f = form.factor;
  const bool factorOk = IntIn(factor->text(), 1, 10000, &f);
  // The factor is read only when it is used: a drawing's unset factor in
  // the disabled field never holds up the sheet.
  const bool byFactor = method->currentIndex() == 2;
  if (checkRange && !factorOk && byFactor) {
    Beep();
    factor->setFocus();
    return false;
  }
  // An unreadable factor needs a substitute. With "abc" in the field and 50 stored, leaving the
  // page under another method keeps 50, while a call without checkRange stores 100.
  if (!factorOk)
    f = checkRange && form.factor >= 1 && form.factor <= 10000 ? form.factor : 100;
  form.range = range->isChecked() ? 1 : 0;
  form.fills = fills->isChecked() ? 1 : 0;
  form.rotate = rotate->isChecked() ? 1 : 0;
  form.paper = paper->currentIndex();
  double v = 0;
  // Text that does not parse leaves the stored move as it was.
  if (RealOf(moveX->text(), &v)) form.moveX = v;
  if (RealOf(moveY->text(), &v)) form.moveY = v;
  form.method = method->currentIndex();
  form.factor = f;
  form.sameSizeWidths = sameSize->isChecked() ? 1 : 0;
  // 0 is portrait and 1 landscape here, one less than the printer's own numbers.
  orientation = portrait->isChecked() ? 0 : 1;
  return true;
}

// Refuses to leave while the factor method has a factor outside 1 to 10000; otherwise form holds
// the page's entries on return.
bool CPrintModePage::OnKillActive() {
  if (!TakeControls(true)) return false;
  if (form.method == 2 && form.factor <= 0) {
    Beep();
    factor->setFocus();
    return false;
  }
  // A factor of 100 percent is the same as printing at the same size, so it is stored as method 0
  // and the combo follows.
  if (form.method == 2 && form.factor == 100) {
    form.method = 0;
    method->setCurrentIndex(0);
  }
  Print().sheet.batchPageActive = false;
  return true;
}

// The result is not needed: without the range check a bad factor cannot hold up the cancel.
void CPrintModePage::OnCancelPage() { TakeControls(false); }

void CPrintModePage::OnAreaButton() {
  // ShowForm at the end rewrites all the controls, so entries not yet in form would be lost
  // without this.
  TakeControls(false);
  // The dialog works on a copy, so cancelling leaves the range in form untouched.
  PrintMethodForm f = form;
  int r = 0;
  if (runAreaDialog) {
    r = runAreaDialog(f, this);
  } else {
    CPrintAreaDlg dlg(this);
    dlg.byCorners = f.byCorners != 0;
    int rotated = 0;
    // form stores paper and orientation as one index, while the dialog shows them apart.
    // PaperSplitIndex separates them and PaperIndexFromPosition joins them again after acceptance.
    dlg.position = PaperSplitIndex(f.areaPaper, &rotated);
    dlg.orientation = rotated;
    dlg.anchor = f.areaAnchor;
    r = dlg.DoModal();
    if (r == QDialog::Accepted) {
      f.byCorners = dlg.byCorners ? 1 : 0;
      const int idx = PaperIndexFromPosition(dlg.position, dlg.orientation);
      // A negative index means the pair matches no paper, and the previous one stays.
      if (idx >= 0) f.areaPaper = idx;
      f.areaAnchor = dlg.anchor;
    }
  }
  if (r != QDialog::Accepted) return;
  // Only the three range fields come back, even if runAreaDialog changed others in its copy.
  form.byCorners = f.byCorners;
  form.areaPaper = f.areaPaper;
  form.areaAnchor = f.areaAnchor;
  ShowForm();
}

// Stores the page's entries as defaults for later use. The print range, with its corners, paper
// and anchor, is not among them.
void CPrintModePage::OnSetDefaults() {
  TakeControls(false);
  auto& P = env_.settings->prints;
  // Mind the names: P.Factor takes the method, 0 to 2, and the percentage goes to P.Percent.
  P.Factor = form.method;
  P.Factor_Paper = form.paper;
  P.Percent = form.factor;
  P.Print_90 = form.rotate;
  P.Move[0] = form.moveX;
  P.Move[1] = form.moveY;
  P.Ami = form.fills;
  P.Wide_Equ = form.sameSizeWidths;
  P.Orientation = orientation;
  // The program's defaults are derived from the settings, so they are rebuilt after the fields
  // above have changed.
  if (env_.program) env_.program->defaults = PrintDefaultsOf(*env_.settings);
  if (env_.saveGroup) env_.saveGroup(kGroupPrintLayout);
}

void CPrintModePage::ReadFile(const QString& path) {
  PrintMethodPrinter p;
  // Brings form up to the present entries before the load writes into it.
  TakeControls(false);
  if (!LoadPmdFile(path.toStdString(), form, &p)) return;
  ShowForm();
  // The file counts orientation from 0 and SelectPrinter from 1, hence the + 1. The page takes
  // over the file's orientation only if the file names a printer and selecting it succeeds.
  if (!p.name.empty() && Print().SelectPrinter(p.name, p.paperCode, p.orientation + 1, this)) {
    orientation = p.orientation;
  }
  // Shows the printer actually in use, whether or not the selection above succeeded.
  ReadPrinterInfo();
  if (Print().hooks.addRecent) Print().hooks.addRecent(kRecentPmd, path);
}

void CPrintModePage::WriteFile(const QString& path) {
  TakeControls(false);
  // Starts without a name, so with no printer the file is written with an empty one.
  PrintMethodPrinter p;
  if (Print().HasPrinter()) p.name = Print().Printer().name;
  p.paperCode = keptPaperCode;
  p.orientation = orientation;
  bool withPrinter = false;
  if (!SavePmdFile(path.toStdString(), form, p, &withPrinter)) return;
  // The form is saved even when the printer part is not. The user is warned, and the file still
  // joins the recent list.
  if (!withPrinter) Warn(927);
  if (Print().hooks.addRecent) Print().hooks.addRecent(kRecentPmd, path);
}

// ---- range dialog ----------------------------------------------------------------------

CPrintAreaDlg::CPrintAreaDlg(QWidget* parent) : CBaseDialog(693, parent) {
  setWindowTitle(QStringLiteral("範囲印刷"));
  auto* top = new QVBoxLayout(this);
  corners = new QCheckBox(QStringLiteral("対角2点(&2)"), this);
  corners->setObjectName(QStringLiteral("1523"));
  top->addWidget(corners);
  auto* row = new QHBoxLayout;
  paper = new QComboBox(this);
  paper->setObjectName(QStringLiteral("1226"));
  // This position is only half of the choice: together with the orientation radios it makes up the
  // index kept in areaPaper.
  ComboAddPrintPapers(1, paper);
  landscapeRadio = new QRadioButton(QStringLiteral("横(&Y)"), this);
  landscapeRadio->setObjectName(QStringLiteral("1275"));
  portraitRadio = new QRadioButton(QStringLiteral("縦(&T)"), this);
  portraitRadio->setObjectName(QStringLiteral("1120"));
  row->addWidget(paper);
  row->addWidget(landscapeRadio);
  row->addWidget(portraitRadio);
  top->addLayout(row);
  auto* box = new QGroupBox(QStringLiteral("原点(&O)"), this);
  auto* g = new QGridLayout(box);
  // The button ids are the anchor values 0 to 8, so checkedId can be stored as it is.
  anchors = new QButtonGroup(this);
  // The first number is out of sequence with the rest, so the names come from a table rather than
  // from adding a to a base.
  static constexpr int kIds[9] = {1239, 1121, 1122, 1123, 1124, 1125, 1126, 1127, 1128};
  for (int a = 0; a < 9; ++a) {
    auto* r = new QRadioButton(Sj(GetAnchorName(a)), box);
    r->setObjectName(QString::number(kIds[a]));
    anchors->addButton(r, a);
    // Three anchors a row: anchor 5 sits in row 1, column 2.
    g->addWidget(r, a / 3, a % 3);
  }
  top->addWidget(box);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  top->addWidget(buttons);
  connect(corners, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
}

// Shows byCorners, position, orientation and anchor, so the caller must set them before running
// the dialog. A position or anchor out of range shows as the first one.
void CPrintAreaDlg::OnInitDialog() {
  corners->setChecked(byCorners);
  paper->setCurrentIndex(position >= 0 && position < paper->count() ? position : 0);
  landscapeRadio->setChecked(orientation == 0);
  portraitRadio->setChecked(orientation != 0);
  if (QAbstractButton* b = anchors->button(anchor >= 0 && anchor < 9 ? anchor : 0)) b->setChecked(true);
  UpdateEnabling();
}

void CPrintAreaDlg::UpdateEnabling() {
  // Two corners define the range without a paper, so size and orientation are locked; the anchor
  // stays open to choice.
  const bool free = !corners->isChecked();
  paper->setEnabled(free);
  landscapeRadio->setEnabled(free);
  portraitRadio->setEnabled(free);
}

void CPrintAreaDlg::accept() {
  byCorners = corners->isChecked();
  // Read even while the combo is disabled, so the paper choice survives a switch to two corners.
  position = paper->currentIndex();
  orientation = portraitRadio->isChecked() ? 1 : 0;
  // checkedId is -1 when no button is checked; that becomes anchor 0.
  anchor = std::max(0, anchors->checkedId());
  CBaseDialog::accept();
}

// ---- raster page -----------------------------------------------------------------------

CPrintRevPage::CPrintRevPage(PrintSheetEnv& env, QWidget* parent) : CPrintPage(699, env, parent) {
  setWindowTitle(QStringLiteral("検図"));
  auto* g = new QGridLayout(this);
  formCombo = new QComboBox(this);
  formCombo->setObjectName(QStringLiteral("1802"));
  formCombo->addItems({QStringLiteral("すべてﾗｽﾀｰ形式で印刷"), QStringLiteral("ﾗｽﾀｰとﾍﾞｸﾀｰ形式で印刷")});
  precisionCombo = new QComboBox(this);
  precisionCombo->setObjectName(QStringLiteral("1803"));
  // The list offers steps of ten, but a value in between, such as 75, can be typed.
  precisionCombo->setEditable(true);
  // With completion left on, typing 2 could be filled out to the listed 20.
  precisionCombo->setCompleter(nullptr);
  for (int p = 100; p >= 20; p -= 10) precisionCombo->addItem(QString::number(p));
  bitsCombo = new QComboBox(this);
  bitsCombo->setObjectName(QStringLiteral("1225"));
  bitsCombo->addItems({QStringLiteral("16 ﾋﾞｯﾄ"), QStringLiteral("24 ﾋﾞｯﾄ"), QStringLiteral("32 ﾋﾞｯﾄ")});
  g->addWidget(new QLabel(QStringLiteral("形式(&F):"), this), 0, 0);
  g->addWidget(formCombo, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("精度(&E):"), this), 1, 0);
  g->addWidget(precisionCombo, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("ﾗｽﾀｰ色(&C):"), this), 2, 0);
  g->addWidget(bitsCombo, 2, 1);
  g->setRowStretch(3, 1);
}

void CPrintRevPage::OnInitPage() {
  // Any form other than 0 shows the second entry, and a colour choice out of range shows position
  // 1, 24 bits.
  formCombo->setCurrentIndex(form == 0 ? 0 : 1);
  precisionCombo->setEditText(QString::number(precision));
  bitsCombo->setCurrentIndex(colorBits >= 0 && colorBits <= 2 ? colorBits : 1);
  // Set only once the controls hold the stored values; before that OnKillActive must not read
  // them.
  initDone = true;
}

// Accepts whole numbers from 20 to 100 and leaves *out alone on failure. Blanks are not trimmed
// here.
bool CPrintRevPage::ParsePrecision(int* out) const {
  const std::string t = precisionCombo->currentText().toStdString();
  if (t.empty() || NumCheckUnsigned(t.c_str()) <= 0) return false;
  int v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  // The pointer test demands that the number uses up the whole text, and the limits turn away 19
  // and 101.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || v < 20 || v > 100) return false;
  *out = v;
  return true;
}

bool CPrintRevPage::OnKillActive() {
  // A page that was not initialised has nothing to take over; reading its controls would overwrite
  // the stored values.
  if (!initDone) return true;
  int p = 0;
  if (!ParsePrecision(&p)) {
    Beep();
    precisionCombo->setFocus();
    return false;
  }
  // Nothing is stored until the precision has passed, so a refusal leaves all three values as they
  // were.
  precision = p;
  form = formCombo->currentIndex();
  colorBits = bitsCombo->currentIndex();
  Print().sheet.batchPageActive = false;
  return true;
}

void CPrintRevPage::OnCancelPage() {
  int p = 0;
  // A bad precision keeps the previous one, while the other two choices are still taken.
  if (ParsePrecision(&p)) precision = p;
  form = formCombo->currentIndex();
  colorBits = bitsCombo->currentIndex();
}

// ---- other page -----------------------------------------------------------------------

CPrintEtcPage::CPrintEtcPage(PrintSheetEnv& env, QWidget* parent) : CPrintPage(484, env, parent) {
  setWindowTitle(QStringLiteral("その他"));
  const auto& P = env_.settings->prints;
  auto* g = new QGridLayout(this);
  flatEnds = new QCheckBox(QStringLiteral("単線の端を平らにする(&F)"), this);
  flatEnds->setObjectName(QStringLiteral("1751"));
  markerWidth = new QComboBox(this);
  markerWidth->setObjectName(QStringLiteral("1228"));
  referenceWidth = new QComboBox(this);
  referenceWidth->setObjectName(QStringLiteral("1227"));
  strokeWidth = new QComboBox(this);
  strokeWidth->setObjectName(QStringLiteral("1218"));
  FillWidthCombo(markerWidth);
  FillWidthCombo(referenceWidth);
  FillWidthCombo(strokeWidth);
  fillWidth = new QLineEdit(this);
  fillWidth->setObjectName(QStringLiteral("1052"));
  oleWidth = new QLineEdit(this);
  oleWidth->setObjectName(QStringLiteral("1053"));
  stroke = new QCheckBox(QStringLiteral("文字をｽﾄﾛｰｸで印刷(&F)"), this);
  stroke->setObjectName(QStringLiteral("1258"));
  int row = 0;
  g->addWidget(flatEnds, row++, 0, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("ﾏｰｶｰの線太さ(&P):"), this), row, 0);
  g->addWidget(markerWidth, row++, 1);
  g->addWidget(new QLabel(QStringLiteral("参照の線太さ(&R):"), this), row, 0);
  g->addWidget(referenceWidth, row++, 1);
  g->addWidget(new QLabel(QStringLiteral("塗潰し太さ(&N):"), this), row, 0);
  g->addWidget(fillWidth, row++, 1);
  g->addWidget(stroke, row++, 0, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("ｽﾄﾛｰｸ文字太さ(&S):"), this), row, 0);
  g->addWidget(strokeWidth, row++, 1);
  g->addWidget(new QLabel(QStringLiteral("OLE貼り付け太さ倍率(O):"), this), row, 0);
  g->addWidget(oleWidth, row++, 1);
  auto* buttons = new QHBoxLayout;
  auto* keypad = new QPushButton(QStringLiteral("数値ｷｰ(&K)..."), this);
  keypad->setObjectName(QStringLiteral("1265"));
  auto* all = new QPushButton(QStringLiteral("すべて標準(&A)"), this);
  all->setObjectName(QStringLiteral("1209"));
  auto* def = new QPushButton(QStringLiteral("既定値に設定(&D)"), this);
  def->setObjectName(QStringLiteral("1332"));
  buttons->addWidget(keypad);
  buttons->addStretch();
  buttons->addWidget(all);
  buttons->addWidget(def);
  g->addLayout(buttons, row++, 0, 1, 2);
  // row now points past the last used row; that empty row takes the spare height and keeps the
  // controls at the top.
  g->setRowStretch(row, 1);

  // The controls are filled here from the settings, so the page is ready without a separate
  // initialisation step.
  flatEnds->setChecked(P.Pen_Flat != 0);
  markerWidth->setCurrentIndex(ComboOfWidth(P.Marker_Wide));
  referenceWidth->setCurrentIndex(ComboOfWidth(P.Refer_Wide));
  fillWidth->setText(QString::number(P.Ami_Wide));
  stroke->setChecked(P.Stroke != 0);
  strokeWidth->setCurrentIndex(ComboOfWidth(P.Stroke_Wide));
  oleWidth->setText(QString::number(P.OLE_Wide));
  // Stroke printing needs its font. Without it these controls are locked, and Apply leaves their
  // settings alone.
  stroke->setEnabled(env_.strokeFontFound);
  strokeWidth->setEnabled(env_.strokeFontFound);

  // The handlers run after the constructor has ended, so the box last typed in is held in shared
  // storage. It starts with fillWidth, which gives the keypad a target before anything is typed.
  auto lastEdit = std::make_shared<QLineEdit*>(fillWidth);
  connect(fillWidth, &QLineEdit::textEdited, this, [this, lastEdit] { *lastEdit = fillWidth; });
  connect(oleWidth, &QLineEdit::textEdited, this, [this, lastEdit] { *lastEdit = oleWidth; });
  connect(keypad, &QPushButton::clicked, this, [lastEdit] { OpenKeypadForEdit(*lastEdit, nullptr); });
  connect(all, &QPushButton::clicked, this, [this] { OnAllStandard(); });
  connect(def, &QPushButton::clicked, this, [this] {
    // The entries must reach the settings first, because saveGroup gets only the group and not the
    // values.
    Apply();
    if (env_.saveGroup) env_.saveGroup(kGroupPrintPens);
  });
  initDone = true;
}

// Writes the controls to the settings. Leaving, cancelling and the defaults button all go through
// here.
void CPrintEtcPage::Apply() {
  auto& P = env_.settings->prints;
  P.Pen_Flat = flatEnds->isChecked() ? 1 : 0;
  P.Marker_Wide = AttrWidthIndexFromCombo(markerWidth->currentIndex());
  P.Refer_Wide = AttrWidthIndexFromCombo(referenceWidth->currentIndex());
  int v = 0;
  // A width outside 1 to 50, an OLE factor outside 1 to 20 or unreadable text keeps the old
  // setting; the page stays quiet about it.
  if (IntIn(fillWidth->text(), 1, 50, &v)) P.Ami_Wide = v;
  if (IntIn(oleWidth->text(), 1, 20, &v)) P.OLE_Wide = v;
  if (env_.strokeFontFound) {
    P.Stroke = stroke->isChecked() ? 1 : 0;
    P.Stroke_Wide = AttrWidthIndexFromCombo(strokeWidth->currentIndex());
  }
}

// Apply passes over bad numbers, so this page does not refuse to be left.
bool CPrintEtcPage::OnKillActive() {
  Apply();
  Print().sheet.batchPageActive = false;
  return true;
}

// Cancelling writes the entries to the settings just as leaving the page does.
void CPrintEtcPage::OnCancelPage() { Apply(); }

// Changes the controls only; the settings follow at the next Apply. The marker and stroke widths
// take the display's base width, and the stroke check box keeps its state.
void CPrintEtcPage::OnAllStandard() {
  const int base = env_.settings->displays.Wide_Base;
  flatEnds->setChecked(false);
  markerWidth->setCurrentIndex(ComboOfWidth(base));
  // Width 5 is position 4 of the combo.
  referenceWidth->setCurrentIndex(ComboOfWidth(5));
  fillWidth->setText(QStringLiteral("1"));
  if (env_.strokeFontFound) strokeWidth->setCurrentIndex(ComboOfWidth(base));
  oleWidth->setText(QStringLiteral("10"));
}

}  // namespace tv
