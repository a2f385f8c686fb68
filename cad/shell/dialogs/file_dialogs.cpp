/*
 * Builds the open and save dialogs on Qt's own file dialog, with extra controls for each kind.
 * MakeFileDialog picks the class, the first show event calls its OnInitDone to add controls to
 * Qt's grid, and Result() turns the outcome into plain data after the dialog ends. Picking a
 * folder from the history also ends it, as a rejection that Result() reports as FolderPicked.
 * Buttons that need the rest of the program go through the shared FileDialogHooks(), whose
 * functions may be empty.
 */
#include "cad/shell/dialogs/file_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QStringDecoder>

#include <algorithm>

#include "cad/res/res.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/widgets/file_type_names.h"
#include "platform/cp932.h"

namespace tv {


namespace {

constexpr unsigned kCmdProperties = 33161;
constexpr unsigned kCmdConvertSettings = 33085;
constexpr unsigned kMsgFolderSwitchFailed = 985;

QString Str(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

template <class W>
W* Named(W* w, int id) {
  w->setObjectName(QString::number(id));
  return w;
}

void SendCommand(unsigned id) {
  FileDialogServices& h = FileDialogHooks();
  if (h.sendCommand) h.sendCommand(id);
}

}  // namespace

// One set of hooks shared by all the dialogs. They are looked up at each click, but a button
// greyed out for a missing hook has that decided once, in OnInitDone.
FileDialogServices& FileDialogHooks() {
  static FileDialogServices services;
  return services;
}

// Qt reads the patterns from the last parentheses, separated by blanks. So "Plan (*.a;*.b)" with
// "*.a;*.b" becomes "Plan (*.a *.b)"; a description without '(' is used whole.
QString QtNameFilter(const std::pair<std::string, std::string>& row) {
  QString desc = QString::fromStdString(row.first);
  const qsizetype open = desc.lastIndexOf(QLatin1Char('('));
  if (open >= 0) desc = desc.left(open).trimmed();
  QString patterns = QString::fromStdString(row.second);
  patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
  return desc + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

// ---------------------------------------------------------------------------
// CFileDialogEx

CFileDialogEx::CFileDialogEx(const FileDialogSetup& setup, QWidget* parent)
    : QFileDialog(parent, QString::fromStdString(setup.title),
                  QString::fromStdString(setup.initialFolder)),
      setup_(setup) {
  // Qt's own dialog, the same on every desktop, with room for our controls.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setSizeGripEnabled(true);
  setAcceptMode(setup.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  setFileMode(setup.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!setup.open) setOption(QFileDialog::DontConfirmOverwrite, false);
  // Must keep the order of setup.filters, because FilterIndex, accept and OnConvert use a position
  // here to find the row there. Of two rows with the same text the first is found.
  for (const auto& row : setup.filters) filters_ << QtNameFilter(row);
  if (!filters_.isEmpty()) setNameFilters(filters_);
  // selectedFilter counts from 1; 0 or a number past the end selects nothing here.
  if (setup.selectedFilter >= 1 && setup.selectedFilter <= filters_.size())
    selectNameFilter(filters_[setup.selectedFilter - 1]);
  setDefaultSuffix(QString::fromStdString(setup.defaultExt));
  if (!setup.fileName.empty()) selectFile(QString::fromStdString(setup.fileName));
  // Every drawing format named in the type column, the columns as wide as
  // their contents.
  NameFileTypes(this);
}

void CFileDialogEx::accept() {
  // A name typed without an extension takes the chosen type's, not the one
  // the dialog opened with; "*.*" keeps that one.
  const qsizetype i = filters_.indexOf(selectedNameFilter());
  if (i >= 0 && static_cast<std::size_t>(i) < setup_.filters.size()) {
    const std::string& patterns = setup_.filters[static_cast<std::size_t>(i)].second;
    // Only the first pattern counts: "*.abc;*.abd" gives the suffix "abc", so a typed "plan"
    // becomes "plan.abc". "*.*" fails on its second '*' and "*." on its length, and both leave the
    // suffix as it was.
    const std::string first = patterns.substr(0, patterns.find(';'));
    if (first.size() > 2 && first.compare(0, 2, "*.") == 0 && first.find('*', 2) == std::string::npos)
      setDefaultSuffix(QString::fromStdString(first.substr(2)));
  }
  QFileDialog::accept();
}

// Found by the object name Qt's widget dialog gives its own parts, so it depends on the native
// dialog being off. The callers here test for null.
QLineEdit* CFileDialogEx::FileNameBox() const {
  return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QComboBox* CFileDialogEx::FileTypeCombo() const {
  return findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

QPushButton* CFileDialogEx::OkButton() const {
  auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  if (!box) return nullptr;
  if (QPushButton* b = box->button(QDialogButtonBox::Open)) return b;
  return box->button(QDialogButtonBox::Save);
}

QPushButton* CFileDialogEx::CancelButton() const {
  auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  return box ? box->button(QDialogButtonBox::Cancel) : nullptr;
}

QGridLayout* CFileDialogEx::Grid() const { return qobject_cast<QGridLayout*>(layout()); }

// The count grows once something is put in the returned row. Callers that fill several columns
// keep the number, as a second call would give the next row.
int CFileDialogEx::NextRow() const {
  QGridLayout* g = Grid();
  return g ? g->rowCount() : 0;
}

// The controls are added at the first show because a call from the base constructor couldn't reach
// the derived OnInitDone. initDone_ keeps a later show from adding them twice.
void CFileDialogEx::showEvent(QShowEvent* e) {
  if (!initDone_) {
    initDone_ = true;
    OnInitDone();
    // The added controls take the dialog's font, and show with it unless
    // the variant hid them.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (w->isWindow()) continue;
      w->setFont(font());
      // Children made during the show event come too late to appear with the dialog, so they are
      // shown by hand. An earlier setVisible(false) has set this attribute, which keeps those
      // hidden.
      if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->show();
    }
    if (layout()) layout()->activate();
    // The history's folder member is emptied once the dialog is set up.
    setup_.historyFolder.clear();
  }
  QFileDialog::showEvent(e);
}

QLabel* CFileDialogEx::AddLabel(int row, int id, const QString& text) {
  auto* label = Named(new QLabel(text, this), id);
  if (QGridLayout* g = Grid()) g->addWidget(label, row, 0);
  return label;
}

QComboBox* CFileDialogEx::AddHistory(int row) {
  history_ = Named(new QComboBox(this), 1522);
  history_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  history_->setMinimumContentsLength(20);
  // The display texts are used only when there is one for each folder. A pick is looked up by
  // position in folderHistory, so both lists must run in the same order.
  const auto& shown = setup_.folderHistoryDisplay.size() == setup_.folderHistory.size()
                          ? setup_.folderHistoryDisplay
                          : setup_.folderHistory;
  for (const std::string& f : shown) history_->addItem(QString::fromStdString(f));
  // Nothing is preselected unless historyFolder equals an entry; with duplicates the last one
  // wins. This is why showEvent may empty historyFolder only after OnInitDone.
  history_->setCurrentIndex(-1);
  for (std::size_t i = 0; i < setup_.folderHistory.size(); ++i)
    if (!setup_.historyFolder.empty() && setup_.folderHistory[i] == setup_.historyFolder)
      history_->setCurrentIndex(static_cast<int>(i));
  if (QGridLayout* g = Grid()) g->addWidget(history_, row, 1);
  // activated comes only from the user, also when the current entry is picked again, so the
  // preselection above doesn't end the dialog.
  connect(history_, &QComboBox::activated, this, [this](int i) { OnHistoryPick(i); });
  return history_;
}

void CFileDialogEx::OnHistoryPick(int index) {
  if (index < 0 || index >= static_cast<int>(setup_.folderHistory.size())) return;
  EndWithFolder(setup_.folderHistory[static_cast<std::size_t>(index)]);
}

// Ends the dialog through reject(), as no file was chosen; folderPicked_ lets Result() tell this
// from a cancel, and the name typed so far goes along in typedName. If the folder is gone the
// dialog stays open and folderPicked_ stays false, so the picked_ begun here isn't handed out.
void CFileDialogEx::EndWithFolder(const std::string& folder) {
  picked_ = {};
  picked_.typedName = FileNameBox() ? FileNameBox()->text().toStdString() : std::string();
  QFileInfo fi(QString::fromStdString(folder));
  if (!folder.empty() && fi.exists()) {
    picked_.outcome = FileDialogResult::FolderPicked;
    picked_.pickedFolder = folder;
    folderPicked_ = true;
    reject();
    return;
  }
  // The folder is gone: stay, with nothing selected in the history.
  if (history_) history_->setCurrentIndex(-1);
  const QString text = Str(res::String(kMsgFolderSwitchFailed));
  if (FileDialogHooks().message) FileDialogHooks().message(this, text);
  else QMessageBox::warning(this, QStringLiteral("Tevara7"), text);
}

// Counts from 1 like selectedFilter; a filter not in the list gives -1 + 1 = 0.
int CFileDialogEx::FilterIndex() const {
  return static_cast<int>(filters_.indexOf(selectedNameFilter())) + 1;
}

FileDialogResult CFileDialogEx::Result() const {
  // Tested first, since a folder pick leaves the dialog rejected and the next test would return an
  // empty result.
  if (folderPicked_) return picked_;
  FileDialogResult r;
  if (result() != QDialog::Accepted || selectedFiles().isEmpty()) return r;
  r.outcome = FileDialogResult::Ok;
  const QString path = selectedFiles().constFirst();
  r.path = path.toStdString();
  r.selectedFilter = FilterIndex();
  r.currentFolder = QFileInfo(path).absolutePath().toStdString();
  AddResult(r);
  return r;
}

// ---------------------------------------------------------------------------
// CFileCustomDlg

void CFileCustomDlg::OnInitDone() {
  QGridLayout* g = Grid();
  if (!g) return;
  const bool save = !setup_.open;
  const bool exportOnly = save && setup_.saveMode == 3;
  if (save) {
    // "..." as a square beside the file-name box.
    QLineEdit* name = FileNameBox();
    auto* dots = Named(new QPushButton(QStringLiteral("..."), this), 1769);
    const int side = name ? name->sizeHint().height() : 22;
    dots->setFixedSize(side, side);
    dots->setEnabled(static_cast<bool>(FileDialogHooks().runCadFileNameDlg));
    connect(dots, &QPushButton::clicked, this, &CFileCustomDlg::OnCadFileName);
    if (name) {
      int row = 0, col = 0, rs = 0, cs = 0;
      const int at = g->indexOf(name);
      if (at >= 0) {
        // The cell is noted before the name box is taken out. A row with the box and the button
        // then goes into the same cell with the same span, so the rest of Qt's grid keeps its
        // place.
        g->getItemPosition(at, &row, &col, &rs, &cs);
        g->removeWidget(name);
        auto* box = new QHBoxLayout;
        box->setSpacing(5);
        box->addWidget(name, 1);
        box->addWidget(dots);
        g->addLayout(box, row, col, rs, cs);
      }
    }
    dots->setVisible(!exportOnly);
    const int row = NextRow();
    auto* props = Named(new QPushButton(QStringLiteral("プロパティ(&P)..."), this), 1689);
    connect(props, &QPushButton::clicked, this, &CFileCustomDlg::OnProperties);
    g->addWidget(props, row, 2);
    props->setVisible(!exportOnly);
  }
  const int row = NextRow();
  AddLabel(row, 1027, QStringLiteral("フォルダの履歴(&H):"))->setBuddy(AddHistory(row));
  auto* convert = Named(new QPushButton(QStringLiteral("変換方法(&G)..."), this), 1480);
  connect(convert, &QPushButton::clicked, this, &CFileCustomDlg::OnConvert);
  g->addWidget(convert, row, 2);
  // Saving hides the button only in mode 3, opening only with openAlt.
  convert->setVisible(save ? !exportOnly : !setup_.openAlt);
}

void CFileCustomDlg::OnCadFileName() {
  auto& run = FileDialogHooks().runCadFileNameDlg;
  QLineEdit* name = FileNameBox();
  if (!run || !name) return;
  std::string text = name->text().toStdString();
  // The hook edits text in place; a false return leaves the name box as it was.
  if (run(text)) name->setText(QString::fromStdString(text));
}

void CFileCustomDlg::OnProperties() { SendCommand(kCmdProperties); }

void CFileCustomDlg::OnConvert() {
  // 0 when the selected filter isn't in the list: the request then carries index 1 but an empty
  // pattern.
  const int index = FilterIndex();
  ConvertRequest from;
  from.filterIndex = std::max(1, index);
  from.open = setup_.open;
  from.saveMode = setup_.saveMode;
  from.pattern = index >= 1 && index <= static_cast<int>(setup_.filters.size())
                     ? setup_.filters[static_cast<std::size_t>(index - 1)].second
                     : std::string();
  FileDialogServices& h = FileDialogHooks();
  if (h.sendConvertCommand) h.sendConvertCommand(kCmdConvertSettings, from);
  else SendCommand(kCmdConvertSettings);
}

// ---------------------------------------------------------------------------
// CPartSaveDlg

void CPartSaveDlg::OnInitDone() {
  QGridLayout* g = Grid();
  if (!g) return;
  int row = NextRow();
  comment_ = Named(new QLineEdit(QString::fromStdString(setup_.comment), this), 1289);
  AddLabel(row, 1027, QStringLiteral("コメント(&C):"))->setBuddy(comment_);
  g->addWidget(comment_, row, 1);
  row = NextRow();
  AddLabel(row, 1028, QStringLiteral("フォルダの履歴(&H):"))->setBuddy(AddHistory(row));
}

QString CPartSaveDlg::Comment() const { return comment_ ? comment_->text() : QString(); }

void CPartSaveDlg::OnHistoryPick(int index) {
  if (index < 0 || index >= static_cast<int>(setup_.folderHistory.size())) return;
  // EndWithFolder starts by clearing picked_, so the comment can be stored there only after it
  // returns.
  const std::string comment = Comment().toStdString();
  EndWithFolder(setup_.folderHistory[static_cast<std::size_t>(index)]);
  picked_.comment = comment;
}

// ---------------------------------------------------------------------------
// CFileBatDlg

QString CFileBatDlg::FirstLine(const QString& path) {
  // At most 4096 bytes are read, so a longer first line is cut there. The bytes are taken as CP932
  // only if they aren't valid UTF-8. A directory or a file that won't open gives an empty text.
  QFile f(path);
  if (QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = f.read(4096);
  const qsizetype end = bytes.indexOf('\n');
  if (end >= 0) bytes.truncate(end);
  if (bytes.endsWith('\r')) bytes.chop(1);
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  if (utf8.hasError()) text = QString::fromStdString(cw::Cp932ToUtf8(bytes.toStdString()));
  return text;
}

void CFileBatDlg::OnFileNameChange(const QString& path) {
  if (!preview_) return;
  if (QFileInfo(path).isFile()) {
    // FirstLine returns the same empty text for an unreadable file and an empty first line. The
    // probe tells them apart, so an unreadable file leaves the last preview standing, as a folder
    // does.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) return;
    preview_->setText(FirstLine(path));
  }
}

void CFileBatDlg::OnInitDone() {
  QGridLayout* g = Grid();
  if (!g) return;
  int row = NextRow();
  AddLabel(row, 1027, QStringLiteral("フォルダの履歴(&H):"))->setBuddy(AddHistory(row));
  // Without a match the first entry is shown. Setting the index doesn't emit activated, so no
  // folder is picked by this.
  if (history_->count() > 0 && history_->currentIndex() < 0) history_->setCurrentIndex(0);
  row = NextRow();
  preview_ = Named(new QLineEdit(this), 1289);
  preview_->setReadOnly(true);
  g->addWidget(preview_, row, 0, 1, 2);
  connect(this, &QFileDialog::currentChanged, this, &CFileBatDlg::OnFileNameChange);
}

// ---------------------------------------------------------------------------
// CFileObjDlg

void CFileObjDlg::OnInitDone() {
  QGridLayout* g = Grid();
  if (!g) return;
  const int row = NextRow();
  auto* link = Named(new QCheckBox(QStringLiteral("リンク(&L)"), this), 1793);
  // The box starts from link_ and writes each change back, so link_ holds the choice however the
  // dialog ends.
  link->setChecked(link_);
  connect(link, &QCheckBox::toggled, this, [this](bool on) { link_ = on; });
  g->addWidget(link, row, 1);
  auto* objects = Named(new QPushButton(QStringLiteral("オブジェクト(&B)..."), this), 1243);
  objects->setEnabled(static_cast<bool>(FileDialogHooks().runObjectDlg));
  connect(objects, &QPushButton::clicked, this, [this] {
    if (FileDialogHooks().runObjectDlg) FileDialogHooks().runObjectDlg(this);
  });
  g->addWidget(objects, row, 2);
}

// ---------------------------------------------------------------------------

CFileDialogEx* MakeFileDialog(const FileDialogSetup& setup, QWidget* parent) {
  // With a null parent the caller has to delete the dialog. A kind without its own case gets
  // CFileCustomDlg.
  switch (setup.kind) {
    case FileDialogSetup::PartSave:
      return new CPartSaveDlg(setup, parent);
    case FileDialogSetup::BatchOpen:
      return new CFileBatDlg(setup, parent);
    case FileDialogSetup::ObjectOpen:
      return new CFileObjDlg(setup, parent);
    case FileDialogSetup::Drawing:
    default:
      return new CFileCustomDlg(setup, parent);
  }
}

int FsBrowseForFolder(bool rootRestricted, QWidget* owner, std::string& path,
                      const std::string& initialFolder) {
  (void)rootRestricted;
  QFileDialog dlg(owner, QStringLiteral("フォルダを選択してください"),
                  initialFolder.empty() ? QDir::homePath() : QString::fromStdString(initialFolder));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  dlg.setFileMode(QFileDialog::Directory);
  // 2 means nothing was chosen and path is untouched; 1 means path holds the folder.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return 2;
  path = dlg.selectedFiles().constFirst().toStdString();
  return 1;
}

}  // namespace tv
