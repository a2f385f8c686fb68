/*
 * Lets the user replace text in the selected drawings or convert them to another format. Both runs
 * first ask the drawing program for its version, then show a modal dialog that refuses OK until
 * its input is usable, and copy the answers into the settings. Only then do they open the
 * connection or pick the converter that does the work, while a status window reports progress and
 * takes a cancel. What went wrong is gathered in a BatchResult and shown as one message at the
 * end. The program and the converter are reached through BatchHooksOf, and the list file name and
 * plain author live in function statics shared by later runs.
 */
#include "browser/app/batch_dlgs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "browser/app/archive_cmd.h"
#include "browser/app/doc_driver_dbus.h"
#include "browser/app/main_frame.h"
#include "browser/app/viewer_app.h"
#include "browser/app/viewer_dialogs.h"
#include "browser/core/viewer_settings.h"

namespace lm {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A folder as the dialogs show it: no trailing '/' unless it is the root.
std::string FolderText(std::string f) {
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}
// Gives the folder exactly one trailing '/': "/a" and "/a//" both become "/a/", and the root stays
// "/". An empty string would also become "/", so the dialogs check for an empty folder before
// their text gets here.
std::string WithSlash(std::string f) {
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  if (f != "/") f += '/';
  return f;
}

// Blank text is ruled out separately, and surrounding spaces are ignored. Callers that use the
// path afterwards must therefore trim it too, or they would work on a different name than the one
// tested.
bool IsFolder(const QString& text) {
  const QFileInfo fi(text.trimmed());
  return !text.trimmed().isEmpty() && fi.isDir();
}

// The user's own list file of the "変数" page, kept while the program runs.
std::string& ReplaceListName() {
  // Empty until the first run with a list file. The reference lets ReplaceTextInFiles assign the
  // new name directly.
  static std::string name;
  return name;
}

std::string UserName() {
  const QByteArray u = qgetenv("USER");
  return u.isEmpty() ? std::string() : u.toStdString();
}

// The author used for formats that carry one (changed by CAuthorDlg for
// the rest of the program's run).
std::string& PlainAuthor() {
  // Filled from the environment on the first call only; after that only OnAuthor changes it.
  static std::string a = UserName();
  return a;
}

// The callbacks hold app and status by reference, so the returned object must not outlive either
// of them. Asking for cancellation also pumps the status window's messages, which is what lets a
// click on its cancel button be noticed during a run.
BatchUi UiOf(CViewerApp& app, CStatusDlg& status) {
  BatchUi ui;
  ui.cancelled = [&status] { return status.PumpMessages() != 0; };
  ui.askOverwrite = [&app](const std::string& target) {
    CCheckSaveDlg d(Q(target), app.Frame());
    app.runDialog(d);
    // The answer is read from the dialog rather than from its result code, since Yes and YesToAll
    // both accept. Closing the window without pressing a button leaves the initial Cancel.
    return d.Answer();
  };
  ui.progress = [&status](const std::string& a, const std::string& b, int n) {
    status.SetProgress(Q(a), Q(b), n);
  };
  return ui;
}

// Builds up to three sections, each with its heading only when it has content: a communication
// error, skipped files, and files converted from incomplete input. A run without any of these
// shows no message.
void Report(CViewerApp& app, const BatchResult& r) {
  QString text;
  if (!r.error.empty()) text += QStringLiteral("Tevara7 との通信に失敗しました。\n") + Q(r.error) + "\n";
  if (!r.skipped.empty()) {
    text += QStringLiteral("次のファイルは処理できませんでした。\n");
    for (const std::string& s : r.skipped) text += Q(s) + "\n";
  }
  if (!r.incomplete.empty()) {
    text += QStringLiteral("次のファイルは一部を読み込めないまま変換しました。\n");
    for (const std::string& s : r.incomplete) text += Q(s) + "\n";
  }
  if (!text.isEmpty()) app.showMessage(text.trimmed());
}

// Returns 0 both when no connection can be made and when it breaks on the way. The dialogs still
// open with 0; the conversion dialog then keeps its author row disabled because 0 is below 600.
int Probe(const std::string& program) {
  std::string error;
  std::unique_ptr<DrawDocConnection> c = BatchHooksOf().connect(program, &error);
  if (!c) return 0;
  c->Init();
  const int v = c->GetVersion();
  c->Quit();
  // Checked after Quit, so a break in any of the three calls discards the version read.
  return c->Broken() ? 0 : v;
}

void FolderPicker(QWidget* parent, QLineEdit* edit) {
  const QString chosen =
      QFileDialog::getExistingDirectory(parent, QStringLiteral("フォルダを選択してください"), edit->text());
  // A cancelled chooser returns an empty string, which must not wipe the folder already entered.
  if (!chosen.isEmpty()) edit->setText(chosen);
}

}  // namespace

// The hooks are built once and handed out by reference, so replacing a member affects every later
// call made through them.
BatchHooks& BatchHooksOf() {
  static BatchHooks hooks{
      [](const std::string& program, std::string* error) -> std::unique_ptr<DrawDocConnection> {
        auto d = std::make_unique<CDrawDocDriver>();
        if (!d->Connect(Q(program))) {
          if (error) *error = d->Error();
          return nullptr;
        }
        return d;
      },
      [](const std::string& program, const std::vector<std::string>& args) {
        QStringList list;
        for (const auto& a : args) list << Q(a);
        QProcess p;
        // Nothing reads the output here. QProcess collects both streams in its own buffer, so a
        // talkative program does not stall on a full pipe.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(Q(program), list);
        if (!p.waitForStarted()) return -1;
        // Waits in slices of 50 ms so that windows keep repainting while the program runs. User
        // input is held back during these slices.
        while (!p.waitForFinished(50)) {
          QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
          // The process may end while events are being processed. waitForFinished returns false
          // for a process that is no longer running, so without this check the loop would not end.
          if (p.state() == QProcess::NotRunning) break;
        }
        // A crash gives -1, the same value as a program that could not be started.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
      },
  };
  return hooks;
}

// ---------------------------------------------------------------------------

CCheckSaveDlg::CCheckSaveDlg(const QString& path, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("上書きの確認"));
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(new QLabel(path, this));
  lay->addWidget(new QLabel(QStringLiteral("上書きしますか？"), this));
  auto* row = new QHBoxLayout;
  lay->addLayout(row);
  const struct {
    const char* text;
    OverwriteAnswer a;
  } kButtons[] = {{"はい", OverwriteAnswer::Yes},
                  {"すべて上書き", OverwriteAnswer::YesToAll},
                  {"いいえ", OverwriteAnswer::No},
                  {"キャンセル", OverwriteAnswer::Cancel}};
  for (const auto& b : kButtons) {
    auto* btn = new QPushButton(QString::fromUtf8(b.text), this);
    btn->setObjectName(QString::fromUtf8(b.text));
    // Copied by value because the lambda runs long after the local button table is gone.
    const OverwriteAnswer a = b.a;
    connect(btn, &QPushButton::clicked, this, [this, a] { Choose(a); });
    row->addWidget(btn);
  }
}

// Stores the answer before closing, so it is in place when runDialog returns. No and Cancel both
// reject and differ only in Answer().
void CCheckSaveDlg::Choose(OverwriteAnswer a) {
  answer_ = a;
  if (a == OverwriteAnswer::Yes || a == OverwriteAnswer::YesToAll)
    QDialog::accept();
  else
    QDialog::reject();
}

// ---------------------------------------------------------------------------

CTextReplaceDlg::CTextReplaceDlg(int version, const std::string& sourceFolder, bool saveUnchanged,
                                 const std::vector<std::string>& history, const std::string& listFile,
                                 QWidget* parent)
    : QDialog(parent), source_(sourceFolder) {
  setWindowTitle(QStringLiteral("文字置換え"));
  auto* lay = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  auto* p1 = new QWidget;
  auto* f1 = new QFormLayout(p1);
  search_ = new QComboBox(p1);
  search_->setEditable(true);
  // An editable combo box completes typed text from its items by default. Switching that off keeps
  // a search text from being altered by a similar history entry.
  search_->setCompleter(nullptr);
  replace_ = new QComboBox(p1);
  replace_->setEditable(true);
  replace_->setCompleter(nullptr);
  for (const auto& h : history) {
    search_->addItem(Q(h));
    replace_->addItem(Q(h));
  }
  // The first history entry is offered as the search text, and an empty history selects nothing.
  search_->setCurrentIndex(history.empty() ? -1 : 0);
  // Adding the first item to an empty combo box selects it, so the replacement has to be cleared
  // explicitly. Otherwise an old text would be inserted into the drawings by a plain OK.
  replace_->setCurrentIndex(-1);
  replace_->setEditText(QString());
  f1->addRow(QStringLiteral("検索する文字列(&N):"), search_);
  f1->addRow(QStringLiteral("置換後の文字列(&P):"), replace_);
  pages_->addTab(p1, QStringLiteral("文字"));
  auto* p2 = new QWidget;
  auto* g2 = new QGridLayout(p2);
  list_ = new QLineEdit(Q(listFile), p2);
  auto* browse = new QPushButton(QStringLiteral("..."), p2);
  edit_ = new QPushButton(QStringLiteral("編集(&E)..."), p2);
  g2->addWidget(new QLabel(QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ名(&N):"), p2), 0, 0);
  g2->addWidget(list_, 0, 1);
  g2->addWidget(browse, 0, 2);
  g2->addWidget(edit_, 1, 2);
  pages_->addTab(p2, QStringLiteral("変数"));
  lay->addWidget(pages_);
  auto* row = new QHBoxLayout;
  target_ = new QLineEdit(Q(sourceFolder), this);
  auto* pick = new QPushButton(QStringLiteral("..."), this);
  row->addWidget(new QLabel(QStringLiteral("保存先の場所(&I):"), this));
  row->addWidget(target_, 1);
  row->addWidget(pick);
  lay->addLayout(row);
  save_ = new QCheckBox(QStringLiteral("置換えされなくても保存する(&S)"), this);
  save_->setChecked(saveUnchanged);
  lay->addWidget(save_);
  // The version is held in hundredths: 750 is shown as 7.50, and a failed probe as 0.00.
  lay->addWidget(new QLabel(QStringLiteral("Tevara%1").arg(version / 100.0, 0, 'f', 2), this));
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  lay->addWidget(box);
  connect(box, &QDialogButtonBox::accepted, this, &CTextReplaceDlg::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(target_, &QLineEdit::textChanged, this, &CTextReplaceDlg::UpdateSaveAlways);
  connect(pick, &QPushButton::clicked, this, [this] { FolderPicker(this, target_); });
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString f = QFileDialog::getOpenFileName(this, QString(), list_->text(),
                                                   QStringLiteral("テキスト ファイル (*.txt);;すべてのファイル (*)"));
    if (!f.isEmpty()) list_->setText(f);
  });
  auto updateEdit = [this] { edit_->setEnabled(IsListFileValid(list_->text().toStdString())); };
  connect(list_, &QLineEdit::textChanged, this, updateEdit);
  connect(edit_, &QPushButton::clicked, this, [this] {
    // An empty std::function throws when called, so refuse is tested first. It is assigned only
    // after construction.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(list_->text())) && refuse)
      refuse(QStringLiteral("アプリケーションでファイルが開けませんでした。"));
  });
  // The fields got their text before the signals were connected, so the initial state of the
  // button and the check box is set by hand.
  updateEdit();
  UpdateSaveAlways();
}

// Saving unchanged drawings can be chosen only when the target differs from the source. The
// comparison is on plain text; both start as the same string, so the box starts disabled.
// Disabling keeps its check mark, and SaveUnchanged still returns it.
void CTextReplaceDlg::UpdateSaveAlways() { save_->setEnabled(target_->text().toStdString() != source_); }

int CTextReplaceDlg::ActivePage() const { return pages_->currentIndex(); }
QString CTextReplaceDlg::Search() const { return search_->currentText(); }
QString CTextReplaceDlg::Replacement() const { return replace_->currentText(); }
QString CTextReplaceDlg::ListFile() const { return list_->text(); }
QString CTextReplaceDlg::TargetFolder() const { return target_->text().trimmed(); }
bool CTextReplaceDlg::SaveUnchanged() const { return save_->isChecked(); }

// Checks only the page in front, then the target folder, which both pages share. Each refusal puts
// the focus on the field to correct and leaves the dialog open.
void CTextReplaceDlg::accept() {
  if (ActivePage() == 0) {
    if (Search().isEmpty()) {
      QApplication::beep();
      search_->setFocus();
      return;
    }
    // Uses the function that later builds the temporary list file, so a pair accepted here can
    // also be written there.
    if (!ReplaceListLine(Search().toStdString(), Replacement().toStdString())) {
      search_->setFocus();
      if (refuse) refuse(QStringLiteral("検索する文字列に \" と % を同時に使うことはできません。"));
      return;
    }
  } else if (!IsListFileValid(ListFile().toStdString())) {
    QApplication::beep();
    list_->setFocus();
    return;
  }
  // The folder must already exist; it is not created here.
  if (!IsFolder(TargetFolder())) {
    QApplication::beep();
    target_->setFocus();
    return;
  }
  QDialog::accept();
}

// ---------------------------------------------------------------------------

CAuthorDlg::CAuthorDlg(bool sxf, const QString& name, const QString& organization, const QString& userName,
                       QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("作成者名"));
  auto* form = new QFormLayout(this);
  name_ = new QLineEdit(name, this);
  org_ = new QLineEdit(organization, this);
  auto* user = new QPushButton(QStringLiteral("ﾕｰｻﾞｰ名(&U)"), this);
  auto* orgLabel = new QLabel(QStringLiteral("作成者所属(&A):"), this);
  form->addRow(QStringLiteral("作成者名(&N):"), name_);
  form->addRow(orgLabel, org_);
  form->addRow(QString(), user);
  // Only the sxf formats carry an organization. For the others the field is greyed but still
  // returns its text, so the caller has to ignore it.
  orgLabel->setEnabled(sxf);
  org_->setEnabled(sxf);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  form->addRow(box);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Only fills the field; nothing is stored until the caller reads the name after OK.
  connect(user, &QPushButton::clicked, this, [this, userName] { name_->setText(userName); });
}

QString CAuthorDlg::Name() const { return name_->text(); }
QString CAuthorDlg::Organization() const { return org_->text(); }

// ---------------------------------------------------------------------------

CFileConvertDlg::CFileConvertDlg(CViewerApp& app, int version, int converterKind, const std::string& sourceExt,
                                 QWidget* parent)
    : QDialog(parent), app_(app), version_(version) {
  setWindowTitle(QStringLiteral("図面変換"));
  auto* form = new QFormLayout(this);
  // Drops the leading dot and shows capitals: ".dwg" appears as "DWG". An empty extension or a
  // single character is left as it is.
  auto* cur = new QLineEdit(Q(sourceExt.size() > 1 ? sourceExt.substr(1) : sourceExt).toUpper(), this);
  cur->setReadOnly(true);
  form->addRow(QStringLiteral("現在拡張子"), cur);
  ext_ = new QComboBox(this);
  for (const std::string& e : TargetExtensions(sourceExt, converterKind)) ext_->addItem(Q(e));
  form->addRow(QStringLiteral("変換拡張子(&E):"), ext_);
  auto* row = new QHBoxLayout;
  target_ = new QLineEdit(Q(FolderText(app.Settings().curFolder)), this);
  auto* pick = new QPushButton(QStringLiteral("..."), this);
  row->addWidget(target_, 1);
  row->addWidget(pick);
  form->addRow(QStringLiteral("変換先の場所(&I):"), row);
  byDate_ = new QCheckBox(QStringLiteral("ﾌｧｲﾙの更新日時から変換する(&T)"), this);
  form->addRow(byDate_);
  auto* arow = new QHBoxLayout;
  authorText_ = new QLineEdit(this);
  authorText_->setReadOnly(true);
  authorBtn_ = new QPushButton(QStringLiteral("作成者名(&N)..."), this);
  authorBtn_->setEnabled(false);
  arow->addWidget(authorText_, 1);
  arow->addWidget(authorBtn_);
  form->addRow(QStringLiteral("作成者"), arow);
  form->addRow(new QLabel(QStringLiteral("Tevara%1").arg(version / 100.0, 0, 'f', 2), this));
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  form->addRow(box);
  connect(box, &QDialogButtonBox::accepted, this, &CFileConvertDlg::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(pick, &QPushButton::clicked, this, [this] { FolderPicker(this, target_); });
  // activated is sent for the user's choices only, not for setCurrentIndex, so the constructor
  // calls OnSelectExtension itself for the first entry.
  connect(ext_, &QComboBox::activated, this, [this] { OnSelectExtension(); });
  connect(authorBtn_, &QPushButton::clicked, this, &CFileConvertDlg::OnAuthor);
  ext_->setCurrentIndex(0);
  OnSelectExtension();
}

// Brings the author row in line with the chosen format. Below version 600 it returns at once,
// leaving the button disabled and sxf_ false as constructed.
void CFileConvertDlg::OnSelectExtension() {
  if (version_ < 600) return;
  const int i = AuthorIndex(ext_->currentText().toStdString());
  if (i < 0) {
    authorText_->clear();
    authorBtn_->setEnabled(false);
    return;
  }
  // AuthorIndex is negative for formats without an author. Indexes 0 and 1 take author and
  // organization from the settings, shown as "name@organization"; from 2 on the plain author of
  // this program run is used.
  sxf_ = i < 2;
  const ViewerSettings& s = app_.Settings();
  authorText_->setText(sxf_ ? Q(s.author + "@" + s.organization) : Q(PlainAuthor()));
  authorBtn_->setEnabled(true);
}

// Edits whichever author OnSelectExtension picked. An accepted change is stored at once, so it
// stays even if the conversion dialog is cancelled afterwards. The final call refreshes the text
// shown.
void CFileConvertDlg::OnAuthor() {
  ViewerSettings& s = app_.Settings();
  CAuthorDlg d(sxf_, Q(sxf_ ? s.author : PlainAuthor()), Q(s.organization), Q(UserName()), this);
  if (app_.runDialog(d) != QDialog::Accepted) return;
  if (sxf_) {
    s.author = d.Name().toStdString();
    s.organization = d.Organization().toStdString();
  } else {
    PlainAuthor() = d.Name().toStdString();
  }
  OnSelectExtension();
}

// Turns the entry into the form ConvertFiles compares with: "DWG" gives ".dwg".
std::string CFileConvertDlg::TargetExt() const { return "." + ext_->currentText().toLower().toStdString(); }

void CFileConvertDlg::accept() {
  if (!IsFolder(target_->text())) {
    QApplication::beep();
    target_->setFocus();
    if (refuse) refuse(QStringLiteral("変換先の場所が見つかりません。"));
    return;
  }
  QDialog::accept();
}

// ---------------------------------------------------------------------------

void ReplaceTextInFiles(CViewerApp& app, const std::vector<std::string>& paths) {
  ViewerSettings& s = app.Settings();
  const std::string source = FolderText(s.curFolder);
  // The probe closes its own connection before the dialog opens, so the drawing program is not
  // held while the user types.
  const int version = Probe(s.cadExe);
  CTextReplaceDlg dlg(version, source, s.saveFile != 0, s.findText, ReplaceListName(), app.Frame());
  dlg.refuse = app.showMessage;
  if (app.runDialog(dlg) != QDialog::Accepted) return;
  const bool ownList = dlg.ActivePage() == 1;
  if (!ownList) {
    // An empty replacement is valid, as it deletes the text found, but it is kept out of the
    // history.
    if (!dlg.Replacement().isEmpty()) AddFindText(s.findText, dlg.Replacement().toStdString());
    AddFindText(s.findText, dlg.Search().toStdString());
  } else {
    ReplaceListName() = dlg.ListFile().toStdString();
  }
  // From here on the choices are stored, even if the connection below fails.
  s.saveFile = dlg.SaveUnchanged() ? 1 : 0;
  const std::string target = WithSlash(dlg.TargetFolder().toStdString());

  std::string error;
  std::unique_ptr<DrawDocConnection> c = BatchHooksOf().connect(s.cadExe, &error);
  if (!c) {
    app.showMessage(QStringLiteral("オートメーション サーバー Tevara が起動できません。"));
    return;
  }
  c->Init();
  // For the list page this is the name stored just above; for the text page it is replaced by the
  // temporary file.
  std::string listFile = ReplaceListName();
  // Deletes the temporary list file on leaving the function. The path is set only once that file
  // is fully written, so the user's own list file is not touched.
  struct ListRemover {
    std::string path;
    ~ListRemover() {
      if (!path.empty()) std::remove(path.c_str());
    }
  } remover;
  if (!ownList) {
    listFile = (app.TempFolder() / "_Lumeno.txt").string();
    const auto line = ReplaceListLine(dlg.Search().toStdString(), dlg.Replacement().toStdString());
    std::FILE* f = std::fopen(listFile.c_str(), "wb");
    // The order of the tests matters: line is dereferenced only after it is known to hold a value.
    // A short write counts as failure, and the partial file is removed by hand because remover
    // does not know it yet.
    if (!f || !line || std::fwrite(line->data(), 1, line->size(), f) != line->size()) {
      if (f) std::fclose(f);
      std::remove(listFile.c_str());
      c->Quit();
      app.showMessage(QStringLiteral("一時ファイルが作成できません。"));
      return;
    }
    std::fclose(f);
    remover.path = listFile;
  }
  CStatusDlg status(app.Frame());
  status.SetTitle(QStringLiteral("変数置換えしています..."));
  status.BeginTask(s.curFolder, target, static_cast<int>(paths.size()) + 1);
  status.show();
  const BatchResult r = RunTextReplace(*c, paths, target, listFile, s.saveFile != 0, UiOf(app, status));
  status.hide();
  c->Quit();
  // Releases the connection before the report, which may wait for the user.
  c.reset();
  Report(app, r);
}

void ConvertFiles(CViewerApp& app, const std::vector<std::string>& paths) {
  ViewerSettings& s = app.Settings();
  const int version = Probe(s.cadExe);
  std::string converter;
  const int kind = DetectConverter(s.converterDir, &converter);
  // A row outside 0 to typeCount - 1 gives an empty extension instead of an access beyond the
  // table.
  const std::string sourceExt =
      s.typeRow >= 0 && s.typeRow < s.typeCount ? s.types[static_cast<size_t>(s.typeRow)].ext : std::string();
  CFileConvertDlg dlg(app, version, kind, sourceExt, app.Frame());
  dlg.refuse = app.showMessage;
  if (app.runDialog(dlg) != QDialog::Accepted) return;
  // Filled after the dialog closes, because its author button may have changed both the settings
  // and the plain author.
  ConvertJob job;
  job.targetFolder = WithSlash(dlg.TargetEdit()->text().trimmed().toStdString());
  job.targetExt = dlg.TargetExt();
  job.byDate = dlg.ByDateCheck()->isChecked();
  job.version = version;
  job.useSxfAuthor = dlg.UseSxfAuthor();
  job.author = PlainAuthor();
  job.sxfAuthor = s.author;
  job.sxfOrganization = s.organization;
  // DWG on either side needs the outside converter: ".dwg" to ".dxf" goes there just like ".dxf"
  // to ".dwg". Other pairs go through the drawing program.
  const bool useConverter = job.targetExt == ".dwg" || sourceExt == ".dwg";
  CStatusDlg status(app.Frame());
  status.BeginTask(s.curFolder, job.targetFolder, static_cast<int>(paths.size()) + 1);
  BatchResult r;
  if (useConverter) {
    // Kind 0 means that no converter was found. This and the failed connection below return before
    // the status window is shown.
    if (!kind) {
      app.showMessage(QStringLiteral("DWG 変換プログラムが見つかりません。"));
      return;
    }
    status.show();
    r = RunConvertConverter(paths, job, kind, converter, s.curFolder, app.TempFolder().string(),
                            BatchHooksOf().run, UiOf(app, status));
  } else {
    std::string error;
    std::unique_ptr<DrawDocConnection> c = BatchHooksOf().connect(s.cadExe, &error);
    if (!c) {
      app.showMessage(QStringLiteral("オートメーション サーバー Tevara が起動できません。"));
      return;
    }
    c->Init();
    status.show();
    r = RunConvertAutomation(*c, paths, job, UiOf(app, status));
    c->Quit();
  }
  status.hide();
  Report(app, r);
  // New files in the folder on display appear only after a reload. The match needs curFolder to
  // end in '/', as WithSlash writes it.
  if (r.written > 0 && WithSlash(job.targetFolder) == s.curFolder) app.LoadFolder();
}

// The selection is copied before the dialog opens, so later changes to it do not affect the run.
void OnTextReplace(CViewerApp& app) { ReplaceTextInFiles(app, SelectedPaths(app)); }
void OnConvertDrawings(CViewerApp& app) { ConvertFiles(app, SelectedPaths(app)); }

}  // namespace lm
