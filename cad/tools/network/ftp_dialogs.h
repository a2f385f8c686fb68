#pragma once
// "FTPサイトから開く" (dialog 595) and "FTPサーバの追加/変更" (dialog 596).
//
// The file dialog browses an FTP server like a file dialog: a server combo
// (entry 0 opens the site editor), the current folder, the rows (the parent
// folder "..", folders, then files, each group sorted), a file name, a file
// type and "開く".  A drawing of a listed type is fetched into a private
// temporary file and the dialog ends with OK; another file is saved where
// the user chooses and the dialog stays open.  The caller applies the
// program's dialog font before showing these dialogs.
#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad/tools/network/ftp_client.h"
#include "cad/tools/network/ftp_sites.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tv::net {

// What the dialogs ask of the program; unset hooks use plain Qt dialogs.
struct FtpDialogHooks {
  std::function<void(const QString& text)> message;
  // The password of an account the store does not know; false: cancelled.
  std::function<bool(const QString& server, const QString& account, QString* password)>
      askPassword;
  // Where to save a file of no listed type (proposed: the remote name);
  // empty: cancelled.
  std::function<QString(const QString& proposed)> saveAs;
  // A Yes/No question (a message box without it); true: Yes.
  std::function<bool(const QString& text)> ask;
  // The folder that save dialog starts in (the user's drawing folder);
  // empty: the home folder.
  std::string saveFolder;
  std::string tempFolder;  // private folder of the "__ftp__" files
  FtpOptions options;
};

class CFtpSiteDlg : public QDialog {
 public:
  static constexpr int kTemplate = 596;
  static constexpr int kList = 1243, kServer = 1692, kAccount = 1393, kPassword = 1490;
  static constexpr int kAdd = 1348, kChange = 1249, kDelete = 1250;

  CFtpSiteDlg(const std::vector<FtpSite>& sites, PasswordStore& passwords,
              QWidget* parent = nullptr);
  const std::vector<FtpSite>& Sites() const { return sites_; }

  void OnServerEdited();
  void OnRowSelected();
  void OnAdd();
  void OnChange();
  void OnDelete();
  void accept() override;

 private:
  int FindServer(const std::string& server) const;
  void ClearEdits();
  std::vector<FtpSite> sites_;
  PasswordStore& passwords_;
  std::map<std::string, std::string> pending_;  // key → password, stored on OK
  std::vector<std::string> removed_;
  QListWidget* list_ = nullptr;
  QLineEdit* server_ = nullptr;
  QLineEdit* account_ = nullptr;
  QLineEdit* password_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* change_ = nullptr;
  QPushButton* delete_ = nullptr;
};

class CFtpFileDlg : public QDialog {
 public:
  static constexpr int kTemplate = 595;
  static constexpr int kServer = 1690, kFolder = 1658, kList = 1243, kName = 1393, kType = 1526;
  static constexpr int kOpen = 1691;
  // Row images (item data): the parent row, a folder, an unlisted file,
  // then one per listed type.
  enum RowKind { kParentRow = 0, kFolderRow = 1, kOtherFile = 2, kFirstType = 3 };

  CFtpFileDlg(std::vector<FtpSite> sites, PasswordStore& passwords, FtpDialogHooks hooks,
              QWidget* parent = nullptr);
  ~CFtpFileDlg() override;

  // The site list after the dialog (most recently used first).
  const std::vector<FtpSite>& Sites() const { return sites_; }
  // After OK: the downloaded file and the remote name it had.
  const std::string& LocalPath() const { return localPath_; }
  const std::string& RemoteName() const { return remoteName_; }
  const std::string& CurrentFolder() const { return folder_; }
  bool ActiveMode() const;
  void SetActiveMode(bool active);

  // Server combo entry n (0: the site editor).
  void ChooseServer(int index);
  void ListFolder(const std::string& folder);
  void OnOpen();
  void OnTypeChanged();

  // The listed file types: extension (".tvd" ...) and the combo's text.
  static const std::vector<std::pair<std::string, QString>>& FileTypes();
  // The row kind of a file name.
  static int FileKind(const std::string& name);

 private:
  void FillServers();
  void Download(const std::string& name);
  void Message(const QString& text);
  std::vector<FtpSite> sites_;
  PasswordStore& passwords_;
  FtpDialogHooks hooks_;
  FtpClient client_;
  std::string folder_;  // "" root, "/a/b"
  std::string localPath_, remoteName_;
  QComboBox* server_ = nullptr;
  QLineEdit* folderEdit_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QLineEdit* name_ = nullptr;
  QComboBox* type_ = nullptr;
  QCheckBox* active_ = nullptr;
  QPushButton* open_ = nullptr;
};

// Opens a drawing fetched by the dialog as a new, untitled, modified
// document titled with the remote name (openUntitled), or runs File New
// (fileNew) when it cannot be opened; the fetched file is removed either way.
void OpenFetchedDrawing(const std::string& localPath, const std::string& remoteName,
                        const std::function<bool(const std::string& path,
                                                 const std::string& title)>& openUntitled,
                        const std::function<void()>& fileNew);

}  // namespace tv::net
