#pragma once
// The browser's commands on selected files and folders: open with the
// associated program, delete to the trash, rename, copy and export names,
// send-to entries, favourites, history, sort orders and the about box;
// and the update rules that enable or check their menu items.  Talks to
// the user through replaceable hooks so that tests answer for it.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "browser/core/browser_cmds.h"

class QMenu;
class QWidget;

namespace lm {

class CViewerApp;
class CMainFrame;

namespace vcmd {
enum : int {
  kFileInfo = 32776, kPaneRename = 32777, kOpenWithApp = 32778, kDelete = 32779,
  kOpenInTevara = 32887, kOpenInQuonz = 32888, kOpenInWistan = 32889, kRename = 32894,
  kCopyNames = 57634, kExportNames = 32861, kSortFirst = 32866, kSortLast = 32871,
  kFavoriteLast = 32838, kHistoryLast = 32855, kSendToFirst = 33000, kSendToLast = 33050,
  kConnectDrive = 32811, kDisconnectDrive = 32812, kSelectAll = 57642,
};
}

class CViewerCommands : public QObject {
  Q_OBJECT
 public:
  explicit CViewerCommands(CViewerApp& app, QObject* parent = nullptr);

  // Runs a command of this set; false when the id is not one of them.
  bool Run(int id);
  // Enables and checks the frame's actions by the current state.
  void UpdateActions(CMainFrame& frame);

  // Paths of the selected files in index order (panes or list).
  std::vector<std::string> SelectedPaths() const;

  void OnOpenWithApplication();
  void OnDelete(bool permanent);
  void OnCopyFileNames();
  void OnExportFileNames();
  bool ExportFileNames(const std::vector<std::string>& paths, const QString& file);
  void OnRename();
  void OnAddFavorite();
  void OnFavoriteFolder(int id);
  void OnHistoryFolder(int id);
  void OnClearHistory();
  void OnSortOrder(int id);
  void OnSendTo(int id);
  void OnAbout();

  // The send-to entries of the user's folder ($XDG_DATA_HOME/CW/Lumeno7/SendTo).
  QString SendToFolder() const;
  const std::vector<SendToEntry>& SendTo() const { return sendTo_; }
  void LoadSendToList();
  // Adds the "送る(&N)" submenu before the first separator of a menu.
  QMenu* AddSendToMenu(QMenu& popup);
  // Adapts a file context menu (items carry their command id as data) to
  // the programs that open the file: "Tevara7で開く" and the siblings in
  // place of or beside "アプリケーションで開く".  name: the single selected
  // file, empty with several.
  void AddOpenInMenuItems(QMenu& popup, const QString& name);
  // Enables the items of a context menu (command id as data) as the frame's
  // commands of the same ids are enabled now.
  void EnableMenuItems(QMenu& popup);

  struct Hooks {
    std::function<bool(const QString&)> ask;                 // yes / no
    std::function<void(const QString&)> message;
    std::function<void()> beep;
    std::function<bool(const QString&)> openUrl;
    std::function<bool(const QString& program, const QStringList& args)> startProgram;
    std::function<bool(const QString& path)> moveToTrash;
    std::function<QString()> saveFileName;                   // the ".tvn" file to write
    std::function<bool(QString& name)> renameDialog;        // in: stem, out: typed
    std::function<bool()> shiftHeld;
    std::function<void(const QString&)> setClipboard;
    std::function<bool(const QString& folder)> folderExists;
    std::function<int(QWidget&)> runDialog;
  };
  Hooks& GetHooks() { return hooks_; }

  // The file and pane that asked for a rename (set before 32894).
  QString renamePath;

 private:
  CViewerApp& app_;
  Hooks hooks_;
  std::vector<SendToEntry> sendTo_;
};

}  // namespace lm
