/*
 * Builds the dialogs that set up printing of preview pages and of the file list, and asks for the
 * output file of a PDF job. CPrintOptDlg and CPrintListDlg get their printer box from
 * CPrintBaseDlg and exchange data through public fields: OnInitDialog loads the fields into the
 * widgets, and accept copies the widgets back. Orientation clicks and the printer set-up work
 * differently: they act on the shared QPrinter at once, without waiting for OK. PdfJobFile stands
 * apart from the dialogs: Ask puts a file name on the printer and the destructor takes it off, so
 * the object has to live until its job is finished.
 */
#include "browser/app/print_dlgs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "browser/app/shell_utils.h"
#include "browser/core/print_layout.h"
#include "cad/output/qt/pdf_printer.h"

namespace lm {

// ---------------------------------------------------------------- printer part

QRadioButton* CPrintBaseDlg::Radio(const char* text, QButtonGroup* group, int id,
                                   const char* name) {
  auto* r = new QRadioButton(QString::fromUtf8(text));
  r->setObjectName(QString::fromUtf8(name));
  // The group does not own the button; it gets its parent when the caller puts it into a layout.
  group->addButton(r, id);
  return r;
}

// Checking a button from code does not emit idClicked, so filling the dialog through here never
// reaches OnOrientationClicked or the printer.
void CPrintBaseDlg::Check(QButtonGroup* g, int id) {
  if (QAbstractButton* b = g->button(id)) {
    b->setChecked(true);
  } else {
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while all
    // are cleared.
    g->setExclusive(false);
    for (QAbstractButton* x : g->buttons()) x->setChecked(false);
    g->setExclusive(true);
  }
}

CPrintBaseDlg::CPrintBaseDlg(QPrinter* printer, QWidget* parent) : QDialog(parent), printer_(printer) {
  runSetup = [](QDialog& d) { return d.exec(); };
}

// Creates orient_ and both labels, so it has to run in the derived constructor before
// ShowPrinterInfo, TakeOrientation or a Check on OrientationRadios.
QWidget* CPrintBaseDlg::BuildPrinterBox() {
  auto* box = new QGroupBox(QStringLiteral("プリンタ"));
  auto* g = new QGridLayout(box);
  printerLabel_ = new QLabel;
  printerLabel_->setObjectName(QStringLiteral("printerName"));
  paperLabel_ = new QLabel;
  paperLabel_->setObjectName(QStringLiteral("paperName"));
  orient_ = new QButtonGroup(this);
  auto* portrait = Radio("縦(&T)", orient_, 0, "portrait");
  auto* landscape = Radio("横(&Y)", orient_, 1, "landscape");
  setup_ = new QPushButton(QStringLiteral("ﾌﾟﾘﾝﾀの設定(&P)..."));
  setup_->setObjectName(QStringLiteral("printerSetup"));
  // Push buttons in a QDialog are auto-default; without this, Enter could open the set-up instead
  // of confirming the dialog.
  setup_->setAutoDefault(false);
  g->addWidget(printerLabel_, 0, 0, 1, 2);
  g->addWidget(paperLabel_, 1, 0, 1, 2);
  g->addWidget(portrait, 2, 0);
  g->addWidget(landscape, 2, 1);
  g->addWidget(setup_, 3, 0, 1, 2);
  connect(setup_, &QPushButton::clicked, this, &CPrintBaseDlg::OnPrinterSetup);
  connect(orient_, &QButtonGroup::idClicked, this, &CPrintBaseDlg::OnOrientationClicked);
  return box;
}

void CPrintBaseDlg::ShowPrinterInfo() {
  const bool have = printer_ && printer_->isValid();
  for (QAbstractButton* b : orient_->buttons()) b->setEnabled(have);
  if (!have) return;
  printerName = printer_->printerName();
  QString shown = printerName;
  // A PDF printer may have no printer name: its output file's name is shown then, and failing that
  // the PDF printer's fixed name. The printerName field stays empty in both cases.
  if (shown.isEmpty() && printer_->outputFormat() == QPrinter::PdfFormat)
    shown = QFileInfo(printer_->outputFileName()).fileName();
  if (shown.isEmpty() && tv::IsPdfPrinter(*printer_)) shown = QString::fromUtf8(tv::kPdfPrinterName);
  // Drops the path of a network printer for display only: "\\server\Laser" shows as "Laser".
  // Without a backslash lastIndexOf gives -1, so mid(0) keeps the whole name.
  printerLabel_->setText(shown.mid(shown.lastIndexOf(QLatin1Char('\\')) + 1));
  const QPageLayout layout = printer_->pageLayout();
  Check(orient_, layout.orientation() == QPageLayout::Portrait ? 0 : 1);
  orientation = orient_->checkedId();
  const QPageSize size = layout.pageSize();
  // A custom size has no Windows number, so it counts as unknown; A4, for example, gives 9.
  if (size.isValid() && size.id() != QPageSize::Custom) {
    paperLabel_->setText(size.name());
    paperSize = size.windowsId();
  } else {
    paperLabel_->clear();
    paperSize = -1;
  }
}

bool PdfJobFile::Ask() {
  // A later call repeats the first answer without a dialog, so a cancelled job stays cancelled.
  if (state_ != 0) return state_ > 0;
  state_ = 1;
  // asked_ stays false on this path, so the destructor leaves a printer with its own file name, or
  // one that is not a PDF writer, as it was.
  if (printer_.outputFormat() != QPrinter::PdfFormat || !printer_.outputFileName().isEmpty()) return true;
  // The PDF writer without a file: the file is asked for this job only.
  QFileDialog dlg(parent_, QStringLiteral("PDF ファイルに出力"), QString(),
                  QStringLiteral("PDF (*.pdf)"));
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setDefaultSuffix(QStringLiteral("pdf"));
  const int answer = run_ ? run_(dlg) : dlg.exec();
  if (answer != QDialog::Accepted || dlg.selectedFiles().isEmpty()) {
    state_ = -1;
    return false;
  }
  printer_.setOutputFileName(dlg.selectedFiles().front());
  asked_ = true;
  return true;
}

PdfJobFile::~PdfJobFile() {
  if (!asked_) return;
  // Clearing the name makes Qt switch from PDF back to the native format, which is why
  // UsePdfPrinter comes second.
  printer_.setOutputFileName(QString());
  tv::UsePdfPrinter(printer_, {});
}

void PreparePrinterSetupDialog(QPrintDialog& dlg) {
  // The PDF writer stays in the list: the printer of a system without one.
  dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
  dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
  dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dlg.setOption(QAbstractPrintDialog::PrintShowPageSize, true);
  dlg.setWindowTitle(QStringLiteral("プリンタの設定"));
}

void CPrintBaseDlg::OnPrinterSetup() {
  if (!printer_) return;
  QPrintDialog dlg(printer_, this);
  PreparePrinterSetupDialog(dlg);
  // The answer is not looked at: the info is read afresh from the printer after a cancel too. An
  // empty runSetup skips the dialog only.
  if (runSetup) runSetup(dlg);
  ShowPrinterInfo();
}

void CPrintBaseDlg::OnOrientationClicked(int id) {
  orientation = id;
  if (printer_) printer_->setPageOrientation(id == 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
}

void CPrintBaseDlg::TakeOrientation() {
  // checkedId is -1 when no radio is checked; the earlier value is kept then.
  if (orient_->checkedId() >= 0) orientation = orient_->checkedId();
}

// ---------------------------------------------------------------- 印刷

CPrintOptDlg::CPrintOptDlg(QPrinter* printer, int selectedCount, QWidget* parent)
    : CPrintBaseDlg(printer, parent), selected_(selectedCount) {
  setWindowTitle(QStringLiteral("印刷"));
  auto* lay = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* rangeBox = new QGroupBox(QStringLiteral("印刷範囲"));
  auto* rl = new QVBoxLayout(rangeBox);
  // The ids of the radios are the values stored in range, so the two must change together.
  range_ = new QButtonGroup(this);
  rl->addWidget(Radio("全ﾍﾟｰｼﾞ(&A)", range_, 0, "rangeAll"));
  rl->addWidget(Radio("現在のﾍﾟｰｼﾞ(&G)", range_, 1, "rangeCurrent"));
  rl->addWidget(Radio("選択した図面(&S)", range_, 2, "rangeSelected"));
  left->addWidget(rangeBox);
  date_ = new QCheckBox(QStringLiteral("印刷日付をつける(&D)"));
  date_->setObjectName(QStringLiteral("printDate"));
  fileDate_ = new QCheckBox(QStringLiteral("ﾌｧｲﾙ日付をつける(&F)"));
  fileDate_->setObjectName(QStringLiteral("fileDate"));
  left->addWidget(date_);
  left->addWidget(fileDate_);
  auto* colourBox = new QGroupBox(QStringLiteral("色"));
  auto* cl = new QHBoxLayout(colourBox);
  colour_ = new QButtonGroup(this);
  cl->addWidget(Radio("単色(&B)", colour_, 0, "mono"));
  cl->addWidget(Radio("ｶﾗｰ(&C)", colour_, 1, "colour"));
  left->addWidget(colourBox);
  top->addLayout(left);
  top->addWidget(BuildPrinterBox());
  // The widgets collected in top have no parent until this call; joining the dialog's own layout
  // hands them to the dialog.
  lay->addLayout(top);
  lay->addWidget(OkCancel(this));
}

void CPrintOptDlg::OnInitDialog() {
  range = PrintRangeForDialog(range, selected_);
  // With no drawing selected, choice 2 cannot be picked.
  range_->button(2)->setEnabled(selected_ > 0);
  Check(range_, range);
  date_->setChecked(printDate != 0);
  fileDate_->setChecked(printFileDate != 0);
  Check(colour_, colour ? 1 : 0);
  // This value lasts only without a valid printer; otherwise ShowPrinterInfo replaces it with the
  // printer's own orientation, so it must come after.
  Check(OrientationRadios(), orientation ? 1 : 0);
  ShowPrinterInfo();
}

void CPrintOptDlg::accept() {
  // No checked radio gives -1, which is taken as the current page.
  range = range_->checkedId() < 0 ? 1 : range_->checkedId();
  printDate = date_->isChecked() ? 1 : 0;
  printFileDate = fileDate_->isChecked() ? 1 : 0;
  colour = colour_->checkedId() == 1 ? 1 : 0;
  TakeOrientation();
  QDialog::accept();
}

// ---------------------------------------------------------------- 一覧印刷

namespace {

// Items with a check box and a width box: (item, check text, min, max).
struct ListItemRow {
  // Index into checks_, spins_, items and sizes alike.
  int item;
  const char* check;  // null: always printed (the name)
  int lo, hi;  // width range; lo 0: no width box
  const char* name;
};
// The version row makes a check box and a width box of 1 to 8. The modified row has lo 0, so
// spins_[3] stays null, and the name row has no text, so checks_[1] stays null; code that walks
// these arrays must test for null.
const ListItemRow kListRows[] = {
    {0, "連番(&B)", 2, 5, "serial"},      {1, nullptr, 12, 256, "name"},
    {2, "ｻｲｽﾞ(&S)", 7, 10, "size"},       {3, "更新日時(&U)", 0, 0, "modified"},
    {4, "属性(&Z)", 0, 0, "attributes"}, {5, "ﾊﾞｰｼﾞｮﾝ(&V)", 1, 8, "version"},
    {6, "表題(&C)", 1, 256, "title"},     {7, "副題(&K)", 1, 256, "subtitle"},
};
// Suggestions only: the box is editable, and accept judges whatever text it holds.
const int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 26, 28};

}  // namespace

CPrintListDlg::CPrintListDlg(QPrinter* printer, QWidget* parent) : CPrintBaseDlg(printer, parent) {
  setWindowTitle(QStringLiteral("一覧印刷"));
  beep = [] { QApplication::beep(); };
  auto* lay = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* itemsBox = new QGroupBox(QStringLiteral("印刷項目"));
  auto* g = new QGridLayout(itemsBox);
  int row = 0;
  for (const ListItemRow& r : kListRows) {
    const auto i = static_cast<std::size_t>(r.item);
    if (r.check) {
      checks_[i] = new QCheckBox(QString::fromUtf8(r.check));
      checks_[i]->setObjectName(QStringLiteral("item_%1").arg(QString::fromUtf8(r.name)));
      g->addWidget(checks_[i], row, 0);
    } else {
      g->addWidget(new QLabel(QStringLiteral("ファイル名")), row, 0);
    }
    if (r.lo > 0) {
      spins_[i] = new QSpinBox;
      spins_[i]->setObjectName(QStringLiteral("width_%1").arg(QString::fromUtf8(r.name)));
      spins_[i]->setRange(r.lo, r.hi);
      g->addWidget(spins_[i], row, 1);
    }
    ++row;
  }
  top->addWidget(itemsBox);
  auto* right = new QVBoxLayout;
  auto* fontBox = new QGroupBox(QStringLiteral("フォント"));
  auto* fl = new QGridLayout(fontBox);
  font_ = new QButtonGroup(this);
  fl->addWidget(Radio("明朝(&M)", font_, 0, "mincho"), 0, 0);
  fl->addWidget(Radio("ｺﾞｼｯｸ(&G)", font_, 1, "gothic"), 0, 1);
  fontSize_ = new QComboBox;
  fontSize_->setObjectName(QStringLiteral("fontSize"));
  fontSize_->setEditable(true);
  // An editable combo box completes from its list by default, which could turn a typed 1 into 10.
  // The completer belongs to the line edit, so this has to follow setEditable.
  fontSize_->setCompleter(nullptr);
  for (int s : kFontSizes) fontSize_->addItem(QString::number(s));
  fl->addWidget(new QLabel(QStringLiteral("サイズ")), 1, 0);
  fl->addWidget(fontSize_, 1, 1);
  right->addWidget(fontBox);
  sub_ = new QCheckBox(QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞも印刷する(&F)"));
  sub_->setObjectName(QStringLiteral("subfolders"));
  date_ = new QCheckBox(QStringLiteral("印刷日付をつける(&D)"));
  date_->setObjectName(QStringLiteral("printDate"));
  right->addWidget(sub_);
  right->addWidget(date_);
  right->addWidget(BuildPrinterBox());
  defaults_ = new QPushButton(QStringLiteral("すべてを標準(&A)"));
  defaults_->setObjectName(QStringLiteral("allDefaults"));
  defaults_->setAutoDefault(false);
  connect(defaults_, &QPushButton::clicked, this, &CPrintListDlg::OnAllDefaults);
  right->addWidget(defaults_);
  right->addStretch(1);
  top->addLayout(right);
  lay->addLayout(top);
  lay->addWidget(OkCancel(this));
}

void CPrintListDlg::OnInitDialog() {
  for (std::size_t i = 0; i < 8; ++i) {
    if (checks_[i]) checks_[i]->setChecked(items[i] != 0);
    // The spin box clamps to its range: a name width of 300 becomes 256. Widths without a box,
    // such as sizes[3], pass through the dialog unchanged.
    if (spins_[i]) spins_[i]->setValue(sizes[i]);
  }
  Check(font_, font ? 1 : 0);
  fontSize_->setEditText(QString::number(fontSize));
  sub_->setChecked(subfolders != 0);
  date_->setChecked(printDate != 0);
  Check(OrientationRadios(), orientation ? 1 : 0);
  ShowPrinterInfo();
}

// Changes widgets only; the fields follow in accept, so a cancel discards the defaults. Printer
// and orientation are not touched.
void CPrintListDlg::OnAllDefaults() {
  for (QCheckBox* c : checks_)
    if (c) c->setChecked(true);
  // Same numbers as the initial sizes in the header. Entries 3 and 4 have no width box and are
  // skipped.
  const std::array<int, 8> widths{3, 12, 9, 19, 4, 4, 40, 40};
  for (std::size_t i = 0; i < 8; ++i)
    if (spins_[i]) spins_[i]->setValue(widths[i]);
  sub_->setChecked(false);
  date_->setChecked(true);
  Check(font_, 1);
  fontSize_->setEditText(QStringLiteral("12"));
}

void CPrintListDlg::accept() {
  // Checked before any field is written, so a rejected size leaves all values as they were and the
  // dialog open.
  const FontSizeCheck fs = CheckListFontSize(fontSize_->currentText().toStdString());
  if (fs.result == FontSizeCheck::Reject) {
    if (beep) beep();
    fontSize_->setFocus();
    return;
  }
  // Any result other than Reject or Take goes on with the previous fontSize.
  if (fs.result == FontSizeCheck::Take) fontSize = fs.size;
  for (std::size_t i = 0; i < 8; ++i) {
    if (checks_[i]) items[i] = checks_[i]->isChecked() ? 1 : 0;
    if (spins_[i]) {
      // Settles text still being typed, such as 5 in the name width with its minimum of 12, to a
      // value within the range before it is read.
      spins_[i]->interpretText();
      sizes[i] = spins_[i]->value();
    }
  }
  // The name has no check box, so it is switched on here whatever the caller passed in.
  items[1] = 1;
  font = font_->checkedId() == 0 ? 0 : 1;
  subfolders = sub_->isChecked() ? 1 : 0;
  printDate = date_->isChecked() ? 1 : 0;
  TakeOrientation();
  QDialog::accept();
}

}  // namespace lm
