#pragma once
// The browser's application object: owns the settings and the run-time
// state, builds the main frame and the folder pane at start-up, opens the
// start folder, turns pages with the wheel and saves everything at exit.
#include <QObject>
#include <QStringList>
#include <functional>

class QDialog;
class QPrinter;
#include <memory>
#include <string>
#include <vector>

#include "browser/core/file_set.h"
#include "browser/core/viewer_settings.h"
#include "platform/profile.h"
#include "platform/temp_dir.h"

namespace cw::launcher {
class PeerServer;
}

namespace lm {

class CMainFrame;
class CFolderView;
class PvPanePage;
class CFileListView;
class CCounterDlg;
class CViewerCommands;

class CViewerApp : public QObject {
  Q_OBJECT
 public:
  // profileFolder: where the profiles live (empty: the user's own).
  explicit CViewerApp(const std::filesystem::path& profileFolder = {});
  ~CViewerApp() override;

  // Start-up: settings, frame, folder pane, start folder.  args: the
  // command-line arguments after the program name.  shiftHeld: the layout
  // of bars and windows is forgotten.
  bool InitInstance(const QStringList& args, bool shiftHeld);
  // Saves the settings and removes the temporary folder (once).
  void ExitInstance();

  ViewerSettings& Settings() { return s_; }
  cw::Profile& Profile() { return *profile_; }
  CMainFrame* Frame() { return frame_; }
  // The page of preview panes in the frame's pane area.
  PvPanePage* Panes() { return panes_; }
  CFolderView* FolderView();
  const std::filesystem::path& TempFolder() const { return temp_.Path(); }

  // Makes folder (ending in '/') the current one; refresh reloads it.
  void SetCurrentFolder(const std::string& folder, bool refresh);
  // Applies a type-filter row.
  void SetTypeFilter(int row);
  // Loads the files of the current folder (the title shows the folder).
  void LoadFolder();
  bool FollowTree() const { return followTree_; }
  // Jumps to a folder (history, favourites).
  void JumpToFolder(const std::string& folder);

  // The file list: its page of the pane area, the style (0 list, 1 details,
  // 2 summary, 3 date; -1 keeps the current one) and what it reports.
  CFileListView* FileList() { return fileList_; }
  // The files the preview panes page through (loaded while panes show).
  CFileSet& Files() { return files_; }
  void SetListStyle(int style);
  void SetFileCount(int count);
  void SetListSelection(int count, std::uint64_t bytes, const std::string& singlePath);
  // The status bar's selection text: count and total size ("%d 個のファイルを選択 %s").
  void SetSelectionText(int count, std::uint64_t bytes);
  QString SelectionText() const { return selText_; }
  const std::string& FileToSelect() const { return fileToSelect_; }

  // Commands handled by the application.
  void OnDivideSettings();
  void OnTextExtensions();
  void OnDivide(int command);
  void OnNewFolder();
  void OnOrganizeFavorites();
  // Special folders and the file manager from the folder menu.
  void OnFolderMenu(int command);
  // The desktop's file manager on a folder.
  void OpenExplorer(const std::string& folder);
  // Opens a file with its program (OpenFileWithProgram), as Enter and a
  // double-click do; a failure the desktop's opener reports later is shown
  // through showMessage.  false when nothing could be started.
  bool OpenFile(const QString& path);
  // The plug-in settings dialog (image plug-in folder, DWG and DWF choices).
  void OnPluginSettings();
  // Pages, folder switches and the commands on selected files
  // (viewer_pages.cpp).
  CCounterDlg* Counter() { return counter_; }
  CViewerCommands* Commands() { return commands_; }
  // Empties the panes and switches the tree and the browser to folder.
  void ChangeFolder(const std::string& folder);
  // Shows one found file alone: its folder, the type row of its extension,
  // the single-pane layout at the file.
  void ShowFoundFile(const std::string& folder, const std::string& file);
  // Shows the page holding the file of index (the file-switch box).
  void GoToFile(int index);
  // Reopens the panes whose files changed (the window became active).
  void ReloadChangedPanes();
  // Runs the commands of the page and the selected files; false when the
  // id is not one of them.
  bool RunViewerCommand(int id);
  // Shows a message of the browser (replaceable by tests).
  std::function<void(const QString&)> showMessage;
  // Runs a modal dialog (replaceable by tests, which answer it).
  std::function<int(QDialog&)> runDialog;
  // Starts a program with its arguments without waiting: the outside
  // applications of the tools menu (replaceable by tests).
  std::function<bool(const QString& program, const QStringList& args)> startProcess;
  // The tray launcher reaches the browser through its socket: the folder
  // shown, raising the window, closing it.
  void ListenForLauncher();

  // Printing (57607): pages of panes (all, the current one or the selected
  // drawings) or, in list mode, the file list as text.
  void OnPrint();
  // 57606: the printer, paper and orientation set up ahead of a print.
  void OnPrintSetup();
  void PrintFileList();
  // Builds the panes of a printed page (1-based); false when it does not exist.
  bool PreparePrintPage(int page);
  bool BuildPrintList();
  bool ShowPrintListPage();
  void PrintSubfolderLists(const std::string& folder);
  // Whether the print command is enabled (a printable layout with files).
  bool CanPrint() const;
  // Makes the application's printer the default one; false when there is
  // none (tests print to a PDF file instead).
  std::function<bool(QPrinter&)> selectDefaultPrinter;
  // Printing of a page or a list ends here (tests count the jobs).
  std::function<void(const QString& what, int pages)> printed;
  QPrinter* Printer();
  // The printer, paper and orientation of the print settings.
  void PreparePrinter(QPrinter& printer);
  const std::vector<std::string>& PrintList() const { return printList_; }

  // Page turning by the wheel (the pane layout connects to it).
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  void FolderLoaded(const QString& folder);
  void PageTurn(int direction);  // -1 previous, +1 next
  void LayoutChanged();  // the pane count changed

 private:
  std::unique_ptr<cw::Profile> profile_;
  std::unique_ptr<cw::Profile> cadProfile_;
  ViewerSettings s_;
  cw::TempDir temp_;
  CMainFrame* frame_ = nullptr;
  PvPanePage* panes_ = nullptr;
  std::unique_ptr<cw::launcher::PeerServer> launcherLink_;
  bool followTree_ = true;
  bool exited_ = false;
  CFileListView* fileList_ = nullptr;
  CFileSet files_;
  std::string fileToSelect_;
  QString selText_, countText_;
  CCounterDlg* counter_ = nullptr;
  CViewerCommands* commands_ = nullptr;
  void InitPages();
  // Reads the panes' file set on a worker thread while the counter window
  // (after 3 seconds) shows the files found and offers a cancel.
  void ScanFileSet();
  // Printing.
  std::unique_ptr<QPrinter> printer_;
  std::vector<std::string> printList_;
  int printPage_ = 0;  // the page the print loop is on
  std::vector<std::string> printSavedFiles_;  // the panes' files while the print list shows
  std::function<void(const std::string& folder)> printListFolder_;  // during a list print
};

}  // namespace lm
