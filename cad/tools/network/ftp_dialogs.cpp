/*
 * Lets the user keep a list of FTP sites and fetch a file from one of them. Choosing a server
 * connects the shared client, lists the login folder and fills the rows; opening a row either
 * moves to another folder or downloads a file. A drawing of a listed type goes to the temporary
 * folder and ends the dialog, after which OpenFetchedDrawing hands it to the program and removes
 * it. Site edits work on a copy of the list, and password changes reach the store only on OK.
 * Requests run synchronously under a wait cursor.
 */
#include "cad/tools/network/ftp_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "cad/res/res.h"

namespace tv::net {

namespace {

// The length is passed explicitly because a string_view need not end in a null character.
QString Text(unsigned id) {
  const std::string_view s = res::String(id);
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Sets the numeric control id as the object name, so a control can be found by that number, and
// returns the same pointer so that creation and naming fit in one expression.
template <class W>
W* Named(W* w, int id) {
  w->setObjectName(QString::number(id));
  return w;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Extension with its dot, ASCII letters lowered: "PLAN.DXF" gives ".dxf", "a.b.SFC" gives ".sfc".
// A name without a dot gives an empty string, which matches no listed type.
std::string LowerExt(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  std::string e = name.substr(dot);
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return e;
}

// A failed request in the user's words: lead, why (when known) and the
// server's own reply as the detail.  The FTP library's texts are not shown.
QString FailureText(const QString& lead, const FtpClient& client) {
  QString text = lead;
  QString why;
  switch (client.Failure()) {
    case FtpFailure::LoginRefused:
      why = QStringLiteral("アカウントまたはパスワードが違います。");
      break;
    case FtpFailure::Secure:
      why = QStringLiteral("暗号化した接続ができません。");
      break;
    case FtpFailure::TimedOut:
      why = QStringLiteral("FTPサーバから応答がありません。");
      break;
    case FtpFailure::NoConnection:
      why = QStringLiteral("FTPサーバとの接続ができないか、途中で切れました。");
      break;
    case FtpFailure::Refused:
      why = QStringLiteral("FTPサーバが要求を断りました。");
      break;
    case FtpFailure::Partial:
      why = QStringLiteral("転送が途中で終わりました。");
      break;
    case FtpFailure::LocalFile:
      why = Q(client.LocalFileError());
      break;
    // The remaining kinds add no reason line; the message is then the lead and, if there is one,
    // the server's reply.
    default:
      break;
  }
  if (!why.isEmpty()) text += u'\n' + why;
  if (!client.ServerReply().empty())
    text += QStringLiteral("\n\nサーバの応答: ") + Q(client.ServerReply());
  return text;
}

}  // namespace

// --- CFtpSiteDlg --------------------------------------------------------

CFtpSiteDlg::CFtpSiteDlg(const std::vector<FtpSite>& sites, PasswordStore& passwords,
                         QWidget* parent)
    : QDialog(parent), sites_(sites), passwords_(passwords) {
  setObjectName(QString::number(kTemplate));
  setWindowTitle(QStringLiteral("FTPサーバの追加/変更"));
  auto* grid = new QGridLayout(this);
  // The list spans grid rows 1 to 6. Beside it the three label and edit pairs take rows 0 to 5 and
  // the buttons row 6, which leaves row 7 for the OK and Cancel box.
  list_ = Named(new QListWidget(this), kList);
  server_ = Named(new QLineEdit(this), kServer);
  account_ = Named(new QLineEdit(this), kAccount);
  password_ = Named(new QLineEdit(this), kPassword);
  password_->setEchoMode(QLineEdit::Password);
  add_ = Named(new QPushButton(QStringLiteral("追加(&A)"), this), kAdd);
  change_ = Named(new QPushButton(QStringLiteral("変更(&M)"), this), kChange);
  delete_ = Named(new QPushButton(QStringLiteral("削除(&R)"), this), kDelete);
  auto* listLabel = new QLabel(QStringLiteral("FTPｻｰﾊﾞ(&S):"), this);
  listLabel->setBuddy(list_);
  grid->addWidget(listLabel, 0, 0);
  grid->addWidget(list_, 1, 0, 6, 1);
  const std::pair<const char*, QLineEdit*> edits[] = {{"FTPｻｰﾊﾞ名(&N):", server_},
                                                      {"ｱｶｳﾝﾄ(&U):", account_},
                                                      {"ﾊﾟｽﾜｰﾄﾞ(&P):", password_}};
  int row = 0;
  for (const auto& [label, edit] : edits) {
    auto* l = new QLabel(QString::fromUtf8(label), this);
    l->setBuddy(edit);
    grid->addWidget(l, row++, 1);
    grid->addWidget(edit, row++, 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add_);
  buttons->addWidget(change_);
  buttons->addWidget(delete_);
  grid->addLayout(buttons, row++, 1);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  grid->addWidget(box, row, 0, 1, 2);
  connect(box, &QDialogButtonBox::accepted, this, &CFtpSiteDlg::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // textEdited fires for the user's typing but not for setText or clear, so filling the edits from
  // a row or emptying them does not run OnServerEdited.
  connect(server_, &QLineEdit::textEdited, this, &CFtpSiteDlg::OnServerEdited);
  connect(list_, &QListWidget::itemSelectionChanged, this, &CFtpSiteDlg::OnRowSelected);
  connect(add_, &QPushButton::clicked, this, &CFtpSiteDlg::OnAdd);
  connect(change_, &QPushButton::clicked, this, &CFtpSiteDlg::OnChange);
  connect(delete_, &QPushButton::clicked, this, &CFtpSiteDlg::OnDelete);
  // List rows and sites_ share their indexes from here on; OnAdd and OnDelete must change both
  // together.
  for (const FtpSite& s : sites_) list_->addItem(Q(s.server));
  add_->setEnabled(false);
  change_->setEnabled(false);
  delete_->setEnabled(false);
}

// Exact, case-sensitive match. The result is also a list row, and -1 for "not found" is the value
// that clears the list's current row.
int CFtpSiteDlg::FindServer(const std::string& server) const {
  for (size_t i = 0; i < sites_.size(); ++i)
    if (sites_[i].server == server) return static_cast<int>(i);
  return -1;
}

// Back to the starting state: with no server text there is nothing to add, change or delete.
void CFtpSiteDlg::ClearEdits() {
  server_->clear();
  account_->clear();
  password_->clear();
  add_->setEnabled(false);
  change_->setEnabled(false);
  delete_->setEnabled(false);
}

// Keeps the buttons in step with the typed server: a known one can be changed or deleted, a new
// non-empty one can be added. The typed account and password stay untouched.
void CFtpSiteDlg::OnServerEdited() {
  const std::string server = server_->text().toStdString();
  const int at = FindServer(server);
  {
    // Without the blocker, selecting the matching row would run OnRowSelected, which overwrites
    // the account and password the user may already have typed.
    const QSignalBlocker block(list_);
    list_->setCurrentRow(at);
  }
  add_->setEnabled(at < 0 && !server.empty());
  change_->setEnabled(at >= 0);
  delete_->setEnabled(at >= 0);
}

void CFtpSiteDlg::OnRowSelected() {
  const int row = list_->currentRow();
  // The row is -1 when nothing is current, for instance after the selection was cleared.
  if (row < 0 || row >= static_cast<int>(sites_.size())) return;
  const FtpSite& s = sites_[static_cast<size_t>(row)];
  server_->setText(Q(s.server));
  account_->setText(Q(s.account));
  std::string pw;
  // A password entered in this session but not yet stored comes before the store's, so a row
  // selected again shows the latest edit. If neither has one, the field is left empty.
  const auto pending = pending_.find(PasswordKey(s));
  if (pending != pending_.end()) pw = pending->second;
  else if (!passwords_.Read(PasswordKey(s), &pw)) pw.clear();
  password_->setText(Q(pw));
  add_->setEnabled(false);
  change_->setEnabled(true);
  delete_->setEnabled(true);
}

// Checks again after trimming, because the Add button was enabled on the raw text: "host " counts
// as new in OnServerEdited, yet becomes "host" here and is turned down if that site exists. Empty
// names and names with an inner space are ignored as well.
void CFtpSiteDlg::OnAdd() {
  FtpSite s{server_->text().trimmed().toStdString(), account_->text().toStdString()};
  if (s.server.empty() || s.server.find(' ') != std::string::npos || FindServer(s.server) >= 0)
    return;
  pending_[PasswordKey(s)] = password_->text().toStdString();
  sites_.push_back(s);
  list_->addItem(Q(s.server));
  ClearEdits();
}

void CFtpSiteDlg::OnChange() {
  const int at = FindServer(server_->text().toStdString());
  if (at < 0) return;
  FtpSite& s = sites_[static_cast<size_t>(at)];
  // The account must be set before PasswordKey is called, so that the password is filed under the
  // site as it now stands.
  s.account = account_->text().toStdString();
  pending_[PasswordKey(s)] = password_->text().toStdString();
}

void CFtpSiteDlg::OnDelete() {
  const int at = FindServer(server_->text().toStdString());
  if (at < 0) return;
  // The key has to be taken while the site still exists; the erase below destroys the entry.
  removed_.push_back(PasswordKey(sites_[static_cast<size_t>(at)]));
  sites_.erase(sites_.begin() + at);
  // takeItem hands ownership of the row to the caller, hence the delete. Removing a row can move
  // the selection and so refill the edits through OnRowSelected, which is why ClearEdits comes
  // last.
  delete list_->takeItem(at);
  ClearEdits();
}

// The one place where this dialog changes the password store; Cancel drops pending_ and removed_
// with the dialog. Removals run before writes, so a site deleted and then added again under the
// same key ends up with its new password.
void CFtpSiteDlg::accept() {
  for (const std::string& key : removed_) passwords_.Remove(key);
  for (const auto& [key, pw] : pending_) passwords_.Write(key, pw);
  QDialog::accept();
}

// --- CFtpFileDlg --------------------------------------------------------

const std::vector<std::pair<std::string, QString>>& CFtpFileDlg::FileTypes() {
  // The order matters: FileKind turns a position in this table into a row kind. Extensions must be
  // lower case with the dot, as LowerExt returns them.
  static const std::vector<std::pair<std::string, QString>> types = {
      {".tvd", QStringLiteral("Tevara図面ﾌｧｲﾙ (*.tvd)")},
      {".sfc", QStringLiteral("SFCﾌｧｲﾙ (*.sfc)")},
      {".p21", QStringLiteral("P21ﾌｧｲﾙ (*.p21)")},
      {".dxf", QStringLiteral("DXFﾌｧｲﾙ (*.dxf)")},
      {".jwc", QStringLiteral("JW_CADﾌｧｲﾙ (*.jwc)")},
  };
  return types;
}

// Position in FileTypes plus kFirstType: ".tvd" gives 3, ".p21" gives 5 and ".jwc" gives 7.
// Anything else, including a name without an extension, gives kOtherFile (2), so every file kind
// is at least 2 and every listed drawing at least 3.
int CFtpFileDlg::FileKind(const std::string& name) {
  const std::string ext = LowerExt(name);
  const auto& types = FileTypes();
  for (size_t i = 0; i < types.size(); ++i)
    if (types[i].first == ext) return kFirstType + static_cast<int>(i);
  return kOtherFile;
}

CFtpFileDlg::CFtpFileDlg(std::vector<FtpSite> sites, PasswordStore& passwords,
                         FtpDialogHooks hooks, QWidget* parent)
    : QDialog(parent), sites_(std::move(sites)), passwords_(passwords), hooks_(std::move(hooks)) {
  setObjectName(QString::number(kTemplate));
  setWindowTitle(QStringLiteral("FTPサイトから開く"));
  auto* grid = new QGridLayout(this);
  server_ = Named(new QComboBox(this), kServer);
  folderEdit_ = Named(new QLineEdit(this), kFolder);
  folderEdit_->setReadOnly(true);
  list_ = Named(new QTreeWidget(this), kList);
  list_->setColumnCount(3);
  list_->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("サイズ"),
                          QStringLiteral("更新日時")});
  list_->setRootIsDecorated(false);
  list_->setSortingEnabled(false);
  list_->setColumnWidth(0, 150);
  // The size column takes the spare width. Stretching of the last section is switched off so that
  // the date column keeps its 108 pixels.
  list_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  list_->header()->setStretchLastSection(false);
  list_->setColumnWidth(2, 108);
  list_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  list_->setMinimumSize(460, 240);
  name_ = Named(new QLineEdit(this), kName);
  type_ = Named(new QComboBox(this), kType);
  active_ = new QCheckBox(QStringLiteral("ｱｸﾃｨﾌﾞﾓｰﾄﾞ"), this);
  active_->setObjectName(QStringLiteral("active"));
  open_ = Named(new QPushButton(QStringLiteral("開く(&O)"), this), kOpen);
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
  // Pressing Enter in the file name field triggers this button.
  open_->setDefault(true);

  const std::pair<const char*, QWidget*> top[] = {{"FTPｻｰﾊﾞ名(&F):", server_},
                                                  {"ﾌｧｲﾙの場所(&I):", folderEdit_}};
  int row = 0;
  for (const auto& [label, w] : top) {
    auto* l = new QLabel(QString::fromUtf8(label), this);
    l->setBuddy(w);
    grid->addWidget(l, row, 0);
    grid->addWidget(w, row++, 1, 1, 2);
  }
  grid->addWidget(list_, row++, 0, 1, 3);
  auto* nameLabel = new QLabel(QStringLiteral("ﾌｧｲﾙ名(&N):"), this);
  nameLabel->setBuddy(name_);
  grid->addWidget(nameLabel, row, 0);
  grid->addWidget(name_, row, 1);
  grid->addWidget(open_, row++, 2);
  auto* typeLabel = new QLabel(QStringLiteral("ﾌｧｲﾙの種類(&T):"), this);
  typeLabel->setBuddy(type_);
  grid->addWidget(typeLabel, row, 0);
  grid->addWidget(type_, row, 1);
  grid->addWidget(cancel, row++, 2);
  grid->addWidget(active_, row, 1);

  // Each entry carries its extension as item data, which ListFolder reads as the filter. The last
  // entry carries an empty string, meaning no filter, and is the one selected at the start.
  for (const auto& [ext, text] : FileTypes()) type_->addItem(text, Q(ext));
  type_->addItem(QStringLiteral("すべてのファイル"), QString());
  type_->setCurrentIndex(type_->count() - 1);
  FillServers();

  connect(server_, &QComboBox::activated, this, &CFtpFileDlg::ChooseServer);
  connect(type_, &QComboBox::activated, this, &CFtpFileDlg::OnTypeChanged);
  connect(open_, &QPushButton::clicked, this, &CFtpFileDlg::OnOpen);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // OnOpen prefers the name field over the current row. The field may still hold a file clicked
  // earlier, so it is emptied first and the double-clicked row decides.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] {
    name_->clear();
    OnOpen();
  });
  // Only file rows fill the name field; the parent row and folders leave it as it is. The item is
  // null when the list loses its current row, such as on clear.
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item && item->data(0, Qt::UserRole).toInt() >= kOtherFile) name_->setText(item->text(0));
  });
}

CFtpFileDlg::~CFtpFileDlg() = default;

bool CFtpFileDlg::ActiveMode() const { return active_->isChecked(); }
void CFtpFileDlg::SetActiveMode(bool active) { active_->setChecked(active); }

void CFtpFileDlg::Message(const QString& text) {
  if (hooks_.message) hooks_.message(text);
  else QMessageBox::warning(this, windowTitle(), text);
}

// Entry 0 is the site editor, so sites_[i] sits at entry i + 1. Nothing is selected afterwards; a
// caller that wants a selection sets it itself.
void CFtpFileDlg::FillServers() {
  const QSignalBlocker block(server_);
  server_->clear();
  server_->addItem(QStringLiteral("(FTPｻｰﾊﾞの追加/変更)"));
  for (const FtpSite& s : sites_) server_->addItem(Q(s.server));
  server_->setCurrentIndex(-1);
}

// Opens the site editor for entry 0; for a site it moves the site to the front, obtains a
// password, connects and lists the login folder. Each failure on the way empties the list, so rows
// of an earlier server do not stay on view.
void CFtpFileDlg::ChooseServer(int index) {
  if (index == 0) {
    CFtpSiteDlg editor(sites_, passwords_, this);
    if (editor.exec() == QDialog::Accepted) {
      sites_ = editor.Sites();
      FillServers();
    }
    // Runs after Cancel too, so the editor entry does not remain shown as if it were the chosen
    // server.
    server_->setCurrentIndex(-1);
    return;
  }
  if (index < 1 || index > static_cast<int>(sites_.size())) return;
  client_.Close();
  // A copy, since the erase below would leave a reference invalid. With sites A, B, C and index 3,
  // C is taken from position 2 and put first, giving C, A, B, and the combo is then set to entry
  // 1.
  const FtpSite site = sites_[static_cast<size_t>(index - 1)];
  sites_.erase(sites_.begin() + (index - 1));
  sites_.insert(sites_.begin(), site);
  FillServers();
  {
    const QSignalBlocker block(server_);
    server_->setCurrentIndex(1);
  }
  const FtpServer server = ParseFtpServer(site.server);
  if (!server.ok) {
    Message(Text(790));
    list_->clear();
    return;
  }
  // A password typed now is kept only once the login took it; a refused
  // one is forgotten, so the next choice of the site asks again.
  const std::string key = PasswordKey(site);
  std::string password;
  bool typedNow = false;
  // Asks only when the store has no password and the account is a named one. An empty account,
  // "anonymous" and "ftp" go on without a question.
  if (!passwords_.Read(key, &password) && !site.account.empty() &&
      site.account != "anonymous" && site.account != "ftp") {
    QString typed;
    bool given = false;
    if (hooks_.askPassword) {
      given = hooks_.askPassword(Q(site.server), Q(site.account), &typed);
    } else {
      typed = QInputDialog::getText(this, windowTitle(),
                                    QStringLiteral("%1 のﾊﾟｽﾜｰﾄﾞ:").arg(Q(site.account)),
                                    QLineEdit::Password, QString(), &given);
    }
    if (!given) {
      list_->clear();
      return;
    }
    password = typed.toStdString();
    typedNow = true;
  }
  // The checkbox is read here, at connect time, so ticking it during a session takes effect when a
  // server is next chosen.
  FtpOptions options = hooks_.options;
  options.activeMode = ActiveMode();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = client_.Connect(server, site.account, password, options);
  // Override cursors stack, so each set needs its own restore. This one comes before any message,
  // which would otherwise appear under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (!ok) {
    list_->clear();
    // Applies to a password read from the store as well as to a typed one. Other failures, such as
    // a timeout, say nothing about the password and leave the stored one in place.
    if (client_.Failure() == FtpFailure::LoginRefused) passwords_.Remove(key);
    Message(FailureText(Text(791), client_));
    return;
  }
  if (typedNow) passwords_.Write(key, password);
  QApplication::beep();
  ListFolder("");
}

// Makes folder the current one and rebuilds the rows from a fresh server listing. Without a
// connection it leaves the list empty and no server selected, which also covers a file type chosen
// before any server.
void CFtpFileDlg::ListFolder(const std::string& folder) {
  list_->clear();
  list_->setFocus();
  if (!client_.Connected()) {
    server_->setCurrentIndex(-1);
    return;
  }
  folder_ = folder;
  folderEdit_->setText(folder.empty() ? QStringLiteral("/") : Q(folder));
  QStyle* st = style();
  // Added before the request, so that a folder whose listing fails still offers the way back up.
  if (!folder.empty()) {
    auto* up = new QTreeWidgetItem(list_, {QStringLiteral("..")});
    up->setIcon(0, st->standardIcon(QStyle::SP_FileDialogToParent));
    up->setData(0, Qt::UserRole, kParentRow);
  }
  std::vector<FtpEntry> entries;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = client_.List(folder, &entries);
  QApplication::restoreOverrideCursor();
  if (!ok) {
    Message(FailureText(QStringLiteral("フォルダの内容を読み込めません。"), client_));
    return;
  }
  const std::string ext = type_->currentData().toString().toStdString();
  // These point into entries, which must not change until the rows are built.
  std::vector<const FtpEntry*> folders, files;
  for (const FtpEntry& e : entries) {
    if (PlainRemoteName(e.name) != e.name) continue;  // names that could leave the folder
    // The type filter applies to files alone; folders stay visible so that the user can still
    // browse.
    if (e.isFolder) folders.push_back(&e);
    else if (ext.empty() || LowerExt(e.name) == ext) files.push_back(&e);
  }
  // Compared as QString without regard to case, so "b.dxf" sorts between "A.dxf" and "C.dxf"
  // rather than after both.
  const auto byName = [](const FtpEntry* a, const FtpEntry* b) {
    return Q(a->name).compare(Q(b->name), Qt::CaseInsensitive) < 0;
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  for (const FtpEntry* e : folders) {
    auto* item = new QTreeWidgetItem(list_, {Q(e->name), QString(), Q(e->modified)});
    item->setIcon(0, st->standardIcon(QStyle::SP_DirIcon));
    item->setData(0, Qt::UserRole, kFolderRow);
  }
  for (const FtpEntry* e : files) {
    // An unknown size (-1) shows as a blank cell, while an empty file shows "0".
    auto* item = new QTreeWidgetItem(
        list_, {Q(e->name), e->size >= 0 ? Q(ThousandsSeparated(e->size)) : QString(),
                Q(e->modified)});
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setIcon(0, st->standardIcon(QStyle::SP_FileIcon));
    // OnOpen and the selection handler decide by this number, not by the row's text or icon.
    item->setData(0, Qt::UserRole, FileKind(e->name));
  }
}

// The filter is applied while the rows are built, so a new type means listing the folder again.
void CFtpFileDlg::OnTypeChanged() { ListFolder(folder_); }

// A typed name wins over the current row. Otherwise the row's kind decides: go up, go into the
// folder, or download the file.
void CFtpFileDlg::OnOpen() {
  const QString typed = name_->text().trimmed();
  if (!typed.isEmpty()) {
    Download(typed.toStdString());
    return;
  }
  QTreeWidgetItem* item = list_->currentItem();
  if (!item) return;
  const int kind = item->data(0, Qt::UserRole).toInt();
  const std::string name = item->text(0).toStdString();
  if (kind == kParentRow) {
    // Cuts the last path part: "/a/b" becomes "/a", and "/a" becomes "", the login folder. Going
    // down reverses this, as "" plus "/" plus "a" gives "/a".
    const size_t cut = folder_.rfind('/');
    ListFolder(cut == std::string::npos ? std::string() : folder_.substr(0, cut));
  } else if (kind == kFolderRow) {
    ListFolder(folder_ + "/" + name);
  } else {
    Download(name);
  }
}

void CFtpFileDlg::Download(const std::string& typedName) {
  // A typed path is reduced to its last part, so "sub/a.dxf" is looked up as "a.dxf" in the
  // current folder.
  const std::string name = PlainRemoteName(typedName);
  const QString notFound = u'\n' + Text(789) + QStringLiteral("\n正しいファイル名を指定したか調べてください。");
  if (name.empty() || !client_.Connected()) {
    Message(notFound);
    return;
  }
  std::vector<FtpEntry> entries;
  bool found = false;
  long long listedSize = -1;
  // Lists the folder again instead of trusting the rows, since a typed name may be hidden by the
  // type filter or be absent. The match is case-sensitive and skips folders. It also yields the
  // size that the transfer is checked against; a failed listing ends as "not found".
  if (client_.List(folder_, &entries))
    for (const FtpEntry& e : entries)
      if (!e.isFolder && e.name == name) {
        found = true;
        listedSize = e.size;
      }
  if (!found) {
    Message(notFound);
    return;
  }
  const int kind = FileKind(name);
  std::string local;
  // Listed drawings go to the temporary folder without a question, and are refused when no such
  // folder is set. Other files are saved where the user chooses.
  if (kind >= kFirstType) {
    if (hooks_.tempFolder.empty()) {
      Message(Text(791));
      return;
    }
    // One fixed name per type: "PLAN.DXF" is stored as "__ftp__.dxf", so a later fetch of the same
    // type replaces an earlier one. The remote name is kept separately in remoteName_.
    local = (std::filesystem::path(hooks_.tempFolder) / ("__ftp__" + LowerExt(name))).string();
  } else {
    const QString start = hooks_.saveFolder.empty() ? QDir::homePath() : Q(hooks_.saveFolder);
    const QString chosen = hooks_.saveAs ? hooks_.saveAs(Q(name))
                                         : QFileDialog::getSaveFileName(
                                               this, QString(), QDir(start).filePath(Q(name)));
    if (chosen.isEmpty()) return;
    local = chosen.toStdString();
  }
  // A file of the user's own is replaced by a transfer that cannot be
  // checked only when the user says so; the private copy of a drawing is
  // ours to replace.
  const bool own = kind < kFirstType;
  const QString unchecked =
      Q(name) + QStringLiteral("\nファイルの大きさが分からないため、全部受け取れたか確かめられません。");
  bool asked = false;
  // Called from within the download, while the wait cursor is on. The cursor is taken off for the
  // question and put back afterwards, so that the restore after the download still finds its
  // match.
  auto replaceUnchecked = [&] {
    if (!own) return true;
    QApplication::restoreOverrideCursor();
    // Remembers that the user has already read the warning about the unknown size, which is not
    // repeated after the transfer.
    asked = true;
    const QString q = unchecked + QStringLiteral("\n") + Q(local) + QStringLiteral(" を置き換えますか？");
    const bool yes = hooks_.ask ? hooks_.ask(q)
                                : QMessageBox::question(this, windowTitle(), q) == QMessageBox::Yes;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return yes;
  };
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = client_.Download(folder_, name, local, listedSize, replaceUnchecked);
  QApplication::restoreOverrideCursor();
  if (!ok && client_.Failure() == FtpFailure::Unchecked) return;  // the user kept the file
  if (!ok) {
    Message(FailureText(Q(name) + QStringLiteral("\nファイルを受け取れませんでした。"), client_));
    return;
  }
  // No size to hold the transfer against: the file is kept, and the user
  // hears that it may not be whole (unless the replace question said so).
  if (!client_.SizeChecked() && !asked) Message(unchecked);
  // Only a fetched drawing sets the results and ends the dialog with OK; after saving another file
  // the dialog stays open for more.
  if (kind >= kFirstType) {
    localPath_ = local;
    remoteName_ = name;
    accept();
  }
}

void OpenFetchedDrawing(const std::string& localPath, const std::string& remoteName,
                        const std::function<bool(const std::string& path,
                                                 const std::string& title)>& openUntitled,
                        const std::function<void()>& fileNew) {
  // openUntitled has to be done with the file when it returns, because the file is removed right
  // after. An unset openUntitled counts as not opened and leads to fileNew.
  const bool opened = openUntitled && openUntitled(localPath, remoteName);
  if (!opened && fileNew) fileNew();
  // With an error_code, remove reports a failure there instead of throwing; the result is ignored,
  // so a file that cannot be removed does not disturb the opened drawing.
  std::error_code ec;
  std::filesystem::remove(localPath, ec);
}

}  // namespace tv::net
