/*
 * Lets the user choose and order the columns of a CSV export, then runs it. The dialog shows an
 * output list and a list of the columns still available; an item carries its column number as user
 * data, so moving the item moves the column, and Values reads the output list back in row order.
 * OnExportCsv fills the dialog from the settings, stores accepted values there, asks for a file
 * name unless each folder gets its own file, and builds the export options from the stored
 * settings.
 */
#include "browser/app/csv_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

#include "browser/app/find_dlgs.h"
#include "browser/app/main_frame.h"
#include "browser/app/viewer_app.h"
#include "browser/core/csv_export.h"

namespace lm {

// The save-file chooser of the export (replaceable by tests): the chosen
// path, or empty on cancel.
std::function<QString(QWidget*, const QString& initial)> g_csvSaveName = [](QWidget* parent, const QString& initial) {
  QFileDialog d(parent, QStringLiteral("CSV形式でエクスポート"), initial,
                QStringLiteral("CSVファイル (*.csv);;すべてのファイル (*)"));
  d.setAcceptMode(QFileDialog::AcceptSave);
  // Added by Qt when the typed name has no suffix: "list" becomes "list.csv".
  d.setDefaultSuffix(QStringLiteral("csv"));
  return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().front() : QString();
};

namespace {

// Column numbers start at 1, so 0 is free to mean "no item".
int ColumnOf(const QListWidgetItem* it) { return it ? it->data(Qt::UserRole).toInt() : 0; }

// Column numbers are 1-based and the table is 0-based: column 1 reads kCsvColumns[0], so column
// must be at least 1. The item is created without a list; the list it is put into takes ownership.
QListWidgetItem* ItemOf(int column) {
  auto* it = new QListWidgetItem(QString::fromUtf8(kCsvColumns[column - 1].listText));
  it->setData(Qt::UserRole, column);
  return it;
}

}  // namespace

CCsvDlg::CCsvDlg(const CsvDialogValues& v, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("CSV形式でエクスポート"));
  auto* grid = new QGridLayout(this);
  out_ = new QListWidget(this);
  avail_ = new QListWidget(this);
  grid->addWidget(new QLabel(QStringLiteral("項目(&L):"), this), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("出力する項目(&O):"), this), 0, 2);
  grid->addWidget(avail_, 1, 0);
  grid->addWidget(out_, 1, 2);
  auto* mid = new QVBoxLayout;
  add_ = new QPushButton(QStringLiteral(">"), this);
  remove_ = new QPushButton(QStringLiteral("<"), this);
  addAll_ = new QPushButton(QStringLiteral(">>"), this);
  removeAll_ = new QPushButton(QStringLiteral("<<"), this);
  mid->addStretch();
  for (QPushButton* b : {add_, remove_, addAll_, removeAll_}) mid->addWidget(b);
  mid->addStretch();
  grid->addLayout(mid, 1, 1);
  title_ = new QCheckBox(QStringLiteral("1行目にﾀｲﾄﾙを出力する(&T)"), this);
  year4_ = new QCheckBox(QStringLiteral("西暦を 4桁で出力する(&Y)"), this);
  name_ = new QLineEdit(this);
  mode_ = new QComboBox(this);
  mode_->addItems({QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞは出力しない"), QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞも出力する"),
                   QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞごとに出力する")});
  grid->addWidget(title_, 2, 0, 1, 3);
  grid->addWidget(year4_, 3, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("ｻﾌﾞﾌｫﾙﾀﾞ(&S):"), this), 4, 0);
  grid->addWidget(mode_, 4, 2);
  grid->addWidget(new QLabel(QStringLiteral("ﾌｧｲﾙ名(&F):"), this), 5, 0);
  grid->addWidget(name_, 5, 2);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  grid->addWidget(box, 6, 0, 1, 3);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(add_, &QPushButton::clicked, this, &CCsvDlg::OnAdd);
  connect(remove_, &QPushButton::clicked, this, &CCsvDlg::OnRemove);
  connect(addAll_, &QPushButton::clicked, this, &CCsvDlg::OnAddAll);
  connect(removeAll_, &QPushButton::clicked, this, &CCsvDlg::OnRemoveAll);
  // Index 2 is the one-file-per-folder mode, where this name is used; the other modes ask for a
  // path in the save dialog.
  connect(mode_, &QComboBox::currentIndexChanged, this, [this](int i) { name_->setEnabled(i == 2); });

  // The given order is the output order and is kept, while the remaining columns are listed
  // ascending. With {3, 1} the output list shows 3, 1 and the other list 2, 4, 5 up to 17.
  for (int c : v.columns) out_->addItem(ItemOf(c));
  for (int c = 1; c <= 17; ++c)
    if (std::find(v.columns.begin(), v.columns.end(), c) == v.columns.end()) avail_->addItem(ItemOf(c));
  if (out_->count()) out_->setCurrentRow(0);
  if (avail_->count()) avail_->setCurrentRow(0);
  title_->setChecked(v.title);
  year4_->setChecked(v.year4);
  // A stored mode outside the three entries is pulled to the nearest one, 5 to 2 for example.
  mode_->setCurrentIndex(std::clamp(v.mode, 0, 2));
  name_->setText(QString::fromStdString(v.name));
  // Needed besides the connection above: filling the box already made index 0 current, so setting
  // mode 0 changes nothing, sends no signal and would leave the name field enabled.
  name_->setEnabled(mode_->currentIndex() == 2);
  UpdateButtons();
}

void CCsvDlg::UpdateButtons() {
  add_->setEnabled(avail_->count() > 0);
  addAll_->setEnabled(avail_->count() > 0);
  remove_->setEnabled(out_->count() > 0);
  removeAll_->setEnabled(out_->count() > 0);
}

// takeItem gives up ownership and addItem hands it to the other list, so the item is neither
// copied nor leaked. Columns are appended, so the order of adding becomes the order of output.
void CCsvDlg::OnAdd() {
  const int row = avail_->currentRow();
  if (row < 0) return;
  QListWidgetItem* it = avail_->takeItem(row);
  out_->addItem(it);
  out_->setCurrentItem(it);
  // The selection stays on the same row, or moves to the new last one: taking row 4 of five rows
  // leaves four and selects min(4, 3) = 3.
  if (avail_->count()) avail_->setCurrentRow(std::min(row, avail_->count() - 1));
  UpdateButtons();
}

void CCsvDlg::OnRemove() {
  const int row = out_->currentRow();
  if (row < 0) return;
  QListWidgetItem* it = out_->takeItem(row);
  // The item goes before the first column with a higher number, which keeps the available list
  // ascending: 5 returning to 2, 4, 7 lands at row 2. With no higher number it goes to the end.
  int at = avail_->count();
  for (int i = 0; i < avail_->count(); ++i)
    if (ColumnOf(avail_->item(i)) > ColumnOf(it)) {
      at = i;
      break;
    }
  avail_->insertItem(at, it);
  avail_->setCurrentItem(it);
  if (out_->count()) out_->setCurrentRow(std::min(row, out_->count() - 1));
  UpdateButtons();
}

// Appends the remaining columns in their ascending order behind those already chosen, whose order
// is not touched.
void CCsvDlg::OnAddAll() {
  while (avail_->count()) out_->addItem(avail_->takeItem(0));
  if (out_->currentRow() < 0 && out_->count()) out_->setCurrentRow(0);
  UpdateButtons();
}

void CCsvDlg::OnRemoveAll() {
  // clear deletes the items, so the full list is built anew, already in ascending order.
  out_->clear();
  avail_->clear();
  for (int c = 1; c <= 17; ++c) avail_->addItem(ItemOf(c));
  avail_->setCurrentRow(0);
  UpdateButtons();
}

CsvDialogValues CCsvDlg::Values() const {
  CsvDialogValues v;
  for (int i = 0; i < out_->count(); ++i) v.columns.push_back(ColumnOf(out_->item(i)));
  v.title = title_->isChecked();
  v.year4 = year4_->isChecked();
  v.mode = mode_->currentIndex();
  v.name = name_->text().trimmed().toStdString();
  // A blank name falls back to the default only in per-folder mode; otherwise it is returned
  // blank.
  if (v.mode == 2 && v.name.empty()) v.name = "Lumeno.csv";
  return v;
}

void OnExportCsv(CViewerApp& app) {
  ViewerSettings& s = app.Settings();
  QString output;
  // The settings are written only after the name check, so a refused name brings the dialog back
  // with the last stored values, while a cancelled save dialog brings it back with the values just
  // accepted.
  while (true) {
    CsvDialogValues v;
    v.columns = CsvColumnsFromBytes(s.csv);
    v.title = s.csvTitle != 0;
    v.year4 = s.csvYear4 != 0;
    v.mode = s.csvSub;
    v.name = s.csvName;
    CCsvDlg dlg(v, app.Frame());
    if (app.runDialog(dlg) != QDialog::Accepted) return;
    v = dlg.Values();
    if (v.mode == 2 && !IsValidCsvName(v.name)) {
      app.showMessage(QStringLiteral("ファイル名に使用できない文字が含まれています。"));
      continue;
    }
    s.csv = CsvColumnsToBytes(v.columns);
    s.csvTitle = v.title;
    s.csvYear4 = v.year4;
    s.csvSub = v.mode;
    s.csvName = v.name;
    if (v.mode == 2) break;
    // The name is joined directly to the folder, which relies on curFolder ending in a slash.
    output = g_csvSaveName(app.Frame(), QString::fromStdString(s.curFolder) + QStringLiteral("Lumeno.csv"));
    if (!output.isEmpty()) break;
  }
  CsvExportOptions o;
  o.columns = CsvColumnsFromBytes(s.csv);
  o.title = s.csvTitle != 0;
  o.year4 = s.csvYear4 != 0;
  o.mode = s.csvSub;
  o.perFolderName = s.csvName;
  o.showHidden = s.viewHide != 0;
  o.accept = CsvFilterOf(s);
  int stop = 0;
  WalkEventPump pump(&stop);
  // Passed by reference, so pump and stop must outlive the export; both are locals of this
  // function and do.
  o.pump = std::ref(pump);
  QWidget* main = app.Frame();
  // Keeps mouse and keyboard input away from the main window until the export returns.
  if (main) main->setEnabled(false);
  if (o.mode == 2) {
    ExportCsvPerFolder(s.curFolder, o);
  } else {
    std::string error;
    if (!ExportCsv(s.curFolder, output.toStdString(), o, &error)) app.showMessage(QString::fromStdString(error));
  }
  if (main) main->setEnabled(true);
}

}  // namespace lm
