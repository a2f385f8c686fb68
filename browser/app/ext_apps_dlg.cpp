/*
 * Starts other programs on the selected files and edits the list that ties extensions to
 * applications. UserApps holds that list in memory; CComdlistDlg changes it in place, using
 * CCommandDlg to ask for one entry, and OnApplicationSettings saves it once the dialog has closed.
 * A row of the list widget and an entry of the vector share one index, so each change to the
 * vector is followed by FillList. OnStartApplication looks programs up in the same list, while
 * OnOpenIn is given its program.
 */
#include "browser/app/ext_apps_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

#include "browser/app/archive_cmd.h"
#include "browser/app/file_info_dlg.h"
#include "browser/app/folder_view.h"
#include "browser/app/main_frame.h"
#include "browser/app/viewer_app.h"
#include "launcher/family_programs.h"
#include "browser/core/viewer_settings.h"

namespace lm {

// An unset startProcess counts as a program that did not start.
bool ExtStartProcess(CViewerApp& app, const QString& program, const QStringList& args) {
  return app.startProcess && app.startProcess(program, args);
}

// The profile is read once for each application object; later calls return the same list with its
// unsaved edits. References to std::map values survive further insertions, so callers may hold the
// result while a dialog runs.
std::vector<tagEXTAPP>& UserApps(CViewerApp& app) {
  static std::map<CViewerApp*, std::vector<tagEXTAPP>> lists;
  auto it = lists.find(&app);
  if (it == lists.end()) it = lists.emplace(&app, LoadApplications(app.Profile())).first;
  return it->second;
}

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Cuts the first character, so ".dwg" gives "dwg"; an entry with nothing after it is left out.
std::vector<std::string> TypeExtensions(const ViewerSettings& s) {
  std::vector<std::string> v;
  for (int i = 0; i < s.typeCount; ++i)
    if (s.types[static_cast<size_t>(i)].ext.size() > 1) v.push_back(s.types[static_cast<size_t>(i)].ext.substr(1));
  return v;
}

// Texts for the codes CheckApplication returns; an unlisted code gives an empty text.
const char* MessageOf(int code) {
  switch (code) {
    case 162: return "拡張子を入力してください。";
    case 163: return "既に定義済みの拡張子です。";
    case 164: return "アプリケーション名を入力してください。";
    default: return "";
  }
}

}  // namespace

// apps is kept by reference for the check in accept, so the caller's list must outlive the dialog
// and stay unchanged while it is open.
CCommandDlg::CCommandDlg(bool addMode, const std::vector<std::string>& typeExts, const std::vector<tagEXTAPP>& apps,
                         QWidget* parent)
    : QDialog(parent), add_(addMode), apps_(apps) {
  setWindowTitle(addMode ? QStringLiteral("アプリケーションの追加") : QStringLiteral("アプリケーションの編集"));
  auto* grid = new QGridLayout(this);
  ext_ = new QComboBox(this);
  ext_->setEditable(true);
  // An editable box completes from its list by default, which could turn a short typed extension
  // into a longer listed one.
  ext_->setCompleter(nullptr);
  for (const auto& e : typeExts) ext_->addItem(Q(e).toUpper());
  // Adding items made the first one current; this lets the field start blank.
  ext_->setEditText(QString());
  // An existing entry keeps its extension; only program and check box can be edited.
  ext_->setEnabled(addMode);
  program_ = new QLineEdit(this);
  auto* browse = new QPushButton(QStringLiteral("..."), this);
  long_ = new QCheckBox(QStringLiteral("ﾛﾝｸﾞ ﾌｧｲﾙ名で渡す(&L)"), this);
  long_->setChecked(true);
  grid->addWidget(new QLabel(QStringLiteral("拡張子(&E):"), this), 0, 0);
  grid->addWidget(ext_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("実行したいｱﾌﾟﾘｹｰｼｮﾝ名を入力します。"), this), 1, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("名前(&N):"), this), 2, 0);
  grid->addWidget(program_, 2, 1);
  grid->addWidget(browse, 2, 2);
  grid->addWidget(long_, 3, 1);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  grid->addWidget(box, 4, 0, 1, 3);
  connect(box, &QDialogButtonBox::accepted, this, &CCommandDlg::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(browse, &QPushButton::clicked, this, [this] {
    const QString f = QFileDialog::getOpenFileName(this, QString(), program_->text());
    if (!f.isEmpty()) program_->setText(f);
  });
}

// Brings the extension into its stored form before checking it and writes it back to the box,
// because OnAdd and OnEdit read it from there: " .DWG " becomes "dwg".
void CCommandDlg::accept() {
  QString ext = ext_->currentText().trimmed();
  if (ext.startsWith('.')) ext.remove(0, 1);
  ext = ext.toLower();
  ext_->setEditText(ext);
  const int code = CheckApplication(apps_, ext.toStdString(), program_->text().trimmed().toStdString(), add_);
  // Code 164 concerns the program field and the others the extension, so the focus goes to the
  // field to correct. Returning without QDialog::accept keeps the dialog open.
  if (code) {
    (code == 164 ? static_cast<QWidget*>(program_) : static_cast<QWidget*>(ext_))->setFocus();
    if (refuse) refuse(QString::fromUtf8(MessageOf(code)));
    return;
  }
  QDialog::accept();
}

CComdlistDlg::CComdlistDlg(CViewerApp& app, QWidget* parent) : QDialog(parent), app_(app) {
  setWindowTitle(QStringLiteral("アプリケーションの設定"));
  auto* lay = new QHBoxLayout(this);
  list_ = new QTreeWidget(this);
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({QStringLiteral("拡張子"), QStringLiteral("アプリケーション")});
  list_->setColumnWidth(0, 60);
  list_->setMinimumWidth(320);
  lay->addWidget(list_, 1);
  auto* col = new QVBoxLayout;
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  auto* add = new QPushButton(QStringLiteral("追加(&A)..."), this);
  delete_ = new QPushButton(QStringLiteral("削除(D)"), this);
  edit_ = new QPushButton(QStringLiteral("編集(&E)..."), this);
  for (QPushButton* b : {close, add, delete_, edit_}) col->addWidget(b);
  col->addStretch();
  lay->addLayout(col);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(add, &QPushButton::clicked, this, &CComdlistDlg::OnAdd);
  connect(delete_, &QPushButton::clicked, this, &CComdlistDlg::OnDelete);
  connect(edit_, &QPushButton::clicked, this, &CComdlistDlg::OnEdit);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
  FillList(0);
}

// Rebuilds all rows and selects the one at index, limited to the valid range. After deleting row 4
// of five, the call with 4 selects row 3, the new last one.
void CComdlistDlg::FillList(int index) {
  list_->clear();
  const auto& apps = UserApps(app_);
  for (std::size_t i = 0; i < apps.size(); ++i) {
    const std::string& p = apps[i].program;
    // Only the part after the last slash is shown: "/opt/tools/draw" appears as "draw". A name
    // without a slash is shown whole.
    const auto slash = p.rfind('/');
    list_->addTopLevelItem(new QTreeWidgetItem(
        QStringList{Q(apps[i].ext).toUpper(), Q(slash == std::string::npos ? p : p.substr(slash + 1))}));
  }
  const bool any = !apps.empty();
  // With no entries the upper limit of the clamp would be -1, below its lower limit, which
  // std::clamp does not allow.
  if (any) {
    QTreeWidgetItem* it = list_->topLevelItem(std::clamp(index, 0, static_cast<int>(apps.size()) - 1));
    list_->setCurrentItem(it);
    list_->scrollToItem(it);
    list_->setFocus();
  }
  edit_->setEnabled(any);
  delete_->setEnabled(any);
}

void CComdlistDlg::OnAdd() {
  auto& apps = UserApps(app_);
  CCommandDlg d(true, TypeExtensions(app_.Settings()), apps, this);
  d.refuse = app_.showMessage;
  if (app_.runDialog(d) != QDialog::Accepted) return;
  // The extension was already normalised by the dialog's accept. The program is trimmed again,
  // since accept trims only the copy it checks.
  apps.push_back({d.ExtBox()->currentText().toStdString(), d.ProgramEdit()->text().trimmed().toStdString(),
                  d.LongCheck()->isChecked() ? 1 : 0});
  FillList(static_cast<int>(apps.size()) - 1);
}

void CComdlistDlg::OnDelete() {
  auto& apps = UserApps(app_);
  const int i = list_->indexOfTopLevelItem(list_->currentItem());
  // No current row gives -1, which ends here.
  if (i < 0 || i >= static_cast<int>(apps.size())) return;
  apps.erase(apps.begin() + i);
  FillList(i);
}

void CComdlistDlg::OnEdit() {
  auto& apps = UserApps(app_);
  const int i = list_->indexOfTopLevelItem(list_->currentItem());
  if (i < 0 || i >= static_cast<int>(apps.size())) return;
  CCommandDlg d(false, TypeExtensions(app_.Settings()), apps, this);
  d.refuse = app_.showMessage;
  // Upper case is for display only; accept lowers it again before the entry is replaced.
  d.ExtBox()->setEditText(Q(apps[static_cast<size_t>(i)].ext).toUpper());
  d.ProgramEdit()->setText(Q(apps[static_cast<size_t>(i)].program));
  d.LongCheck()->setChecked(apps[static_cast<size_t>(i)].passLong != 0);
  if (app_.runDialog(d) != QDialog::Accepted) return;
  apps[static_cast<size_t>(i)] = {d.ExtBox()->currentText().toStdString(), d.ProgramEdit()->text().trimmed().toStdString(),
                                  d.LongCheck()->isChecked() ? 1 : 0};
  FillList(i);
}

// Does nothing without a program. Each start passes only its first argument, so every ProgramStart
// needs at least one. The first failure ends the loop: ten files with a missing program give one
// message, not ten.
void OnOpenIn(CViewerApp& app, const std::string& program) {
  if (program.empty()) return;
  // A program that does not start is said once.
  for (const ProgramStart& s : OpenSelectedIn(program, SelectedPaths(app)))
    if (!ExtStartProcess(app, Q(s.program), {Q(s.args.front())})) {
      app.showMessage(cw::launcher::ProgramNotStartedText(s.program));
      return;
    }
}

// Files with a matching application are started even if others have none; the message about those
// comes once, after the loop.
void OnStartApplication(CViewerApp& app) {
  bool unmatched = false;
  for (const ProgramStart& s : StartApplications(UserApps(app), SelectedPaths(app), &unmatched))
    ExtStartProcess(app, Q(s.program), {Q(s.args.front())});
  if (unmatched)
    app.showMessage(QStringLiteral("［ツール］メニューの［アプリケーションの設定］で\n拡張子に対応するアプリケーションが設定されていません。 "));
}

void OnApplicationSettings(CViewerApp& app) {
  // Taken before the dialog runs, because the list is edited in place and its old length is gone
  // afterwards. The dialog's result is not looked at: edits are saved however it was closed.
  const int before = static_cast<int>(UserApps(app).size());
  CComdlistDlg d(app, app.Frame());
  app.runDialog(d);
  SaveApplications(UserApps(app), before, app.Profile());
}

// Trailing slashes are cut before the path is passed on, so "/data/plans/" becomes "/data/plans";
// the length test keeps the root "/" whole.
void OnFolderProperties(CViewerApp& app) {
  // The folder the tree's menu was opened on, else the current one.
  std::string folder = app.FolderView() ? app.FolderView()->FolderMenuPath() : std::string();
  if (folder.empty()) folder = app.Settings().curFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  CInformationDlg d(Q(folder), app.Settings(), app.Frame());
  app.runDialog(d);
}

}  // namespace lm
