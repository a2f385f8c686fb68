#pragma once
// Orvix7's application object: the current folder, the option-file kind
// and its 26 pages, the page shown in the document, the display modes
// (pages: the symbol grid beside the text; the file list in list or
// details style), the folder commands, the list's selection status, and
// the commands reached from menus, tool bar and keys.
#include <QObject>
#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "optbrowser/app/page_choice.h"
#include "optbrowser/core/option_doc.h"
#include "optbrowser/core/option_pages.h"
#include "optbrowser/core/option_settings.h"

class QAction;
class QDialog;
class QPainter;
class QPrinter;
class QWidget;

namespace cw {
class Profile;
namespace launcher {
class PeerServer;
}
}  // namespace cw

namespace orvix {

class CMainFrame;
class CDrawView;
class LineSource;
class CTextView;
class CFileListCtrl;
class CFindFolderDlg;
class LookController;

class CViewerApp : public QObject {
  Q_OBJECT
 public:
  // profileFolder: where Orvix7.ini lives (empty: the user's own).
  explicit CViewerApp(const std::filesystem::path& profileFolder = {});
  ~CViewerApp() override;

  // Start-up: settings, frame, panes, the start folder.  args: the
  // command-line arguments after the program name; a folder among them is
  // the start folder.  shiftHeld: the window layout is forgotten;
  // shiftCtrlHeld: the frame takes 0, 0, 1092 x 728.
  bool InitInstance(const QStringList& args, bool shiftHeld, bool shiftCtrlHeld = false);
  // Saves the settings (once).
  void ExitInstance();

  CMainFrame* Frame() { return frame_; }
  CDrawView* DrawView();
  cw::Profile& Profile() { return *profile_; }

  OptSettings& S() { return s_; }
  CDrawDoc& Doc() { return doc_; }
  const PageSet& Pages() const { return pages_; }
  int CurrentPage() const { return currentPage_; }
  const std::filesystem::path& CurrentFile() const { return curFile_; }
  // The loaded page's file (empty: none).
  const std::filesystem::path& CurrentPageFile() const { return curPageFile_; }
  bool Busy() const { return busy_; }
  bool Printing() const { return printing_; }
  void SetPrinting(bool on) { printing_ = on; }
  bool PrevAvailable() const { return prevAvail_; }
  bool NextAvailable() const { return nextAvail_; }
  const QString& StatusText() const { return statusText_; }
  const QString& CountText() const { return countText_; }
  // Status pane 175's text: " #<count>" appended once when a page holds
  // more symbols than the grid (the grid's layout calls it).
  std::string* StatusTextSink() { return &statusCp_; }
  void StatusTextChanged();

  // ---- pages --------------------------------------------------------------
  void BuildPageSet(const std::string& folder, bool load);
  void LoadCurrentPage();
  void ResetPageSet();
  void SwitchToPage(int index, const QString& label);
  void SetKind(int kind);
  void ChangeFolder(const std::string& folder);
  void OnNextPage();
  void OnPreviousPage();
  // The grid's scroll bar ended at rank.
  void GoToRank(int rank);

  // ---- display modes ------------------------------------------------------
  void OnPageDisplay();
  void OnDetailsStyle();
  void OnListStyle();

  // ---- the list's selection ------------------------------------------------
  // count and bytes of the selected files; singlePath: the one selected file
  // (empty unless exactly one).
  void SetListSelection(int count, double bytes, const std::string& singlePath);
  void UpdateSelectionStatus();
  void SetFileCountText(int count);

  // ---- folders ------------------------------------------------------------
  void OnSpecialFolder(int command);
  void OnFavoriteFolder(int index);
  void OnHistoryFolder(int index);
  void OnAddFavorite();
  void OnOrganizeFavorites();
  void OnExplorer(bool contextFolder);
  void SaveFavorites();
  void AddFolderHistory(const std::string& folder);

  // ---- commands -----------------------------------------------------------
  // Runs a command; false when no one handles it.
  bool OnCommand(int id);
  // The help (目次, F1): the contents page of the help folder beside the
  // program, in the program's own help window.
  void ShowHelp();
  // The help folder: helpFolder when set, else help-orvix beside the program.
  QString HelpFolder() const;
  QString helpFolder;
  // Enabled and checked states of a command's action.
  void UpdateCommand(int id, QAction* action);
  // Whether printing is possible now (page display with a page file).
  bool CanPrint() const;

  // The text view's lines (the grid and the drag read them).
  LineSource& Lines();
  // Saves the page text (57603 / 57604); false when nothing was written.
  bool OnSave(bool saveAs);
  // Asks about unsaved changes before the page text is replaced; false:
  // cancelled.
  bool SaveModified();
  void OnWindowUpdate();
  void OnEditMode();
  void UpdateEditState();
  void OnEditorOpen();
  void OnEditorNew();
  // F8 on an unchanged text: the display mode is entered again, which
  // reloads the page or the list from disk.
  void ReloadDisplayMode();
  // The favourites organiser (tests replace it): the chosen entry or -1.
  std::function<int(std::vector<std::string>& favorites)> organizeFavorites;

  // The tray launcher reaches the program through its socket: the folder
  // shown (once a folder is loaded), raising the window, closing it.
  void ListenForLauncher();

  // Page turning by the wheel over the grid.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Replaceable by tests: messages, modal dialogs, the warning beep.
  std::function<void(const QString&)> showMessage;
  std::function<int(QDialog&)> runDialog;
  std::function<void()> beep;
  // Opens a file (empty: a new text) in the text editor.
  std::function<void(const std::string& file)> openInEditor;
  CTextView* TextView() { return textView_; }
  CFileListCtrl* FileList() { return list_; }
  CFindFolderDlg* FindFolderDialog() { return findDlg_; }
  LookController& Looks() { return *looks_; }

  // Printing (print_job.cpp).
  void OnFilePrint();
  bool ContinuePrintingPage(int page);
  QPrinter* Printer();
  std::function<bool(QPrinter&)> selectDefaultPrinter;
  const std::vector<int>& PrintPages() const { return printPages_; }
  // One sheet of the current page.
  void PrintSheet(QPainter& painter, QPrinter& printer);
  // A print job ended with this many sheets (tests count them).
  std::function<void(int sheets)> printed;

 signals:
  void PageLoaded();
  void StateChanged();

 private:
  // Goes to entry index of a folder list (favourites, history); an entry
  // whose folder is gone beeps and is dropped (true).
  bool GoToListedFolder(std::vector<std::string>& list, int index);
  // The file list in details (0) or list style (1): from the pages, or a
  // reload when it already shows that style.
  void ShowFileList(int listView);
  void LoadSettings();
  void SaveSettings();
  void ExpandFolderPane();
  void ShowStatus();

  std::unique_ptr<cw::Profile> profile_;
  std::unique_ptr<cw::Profile> cadProfile_;
  OptSettings s_;
  CDrawDoc doc_;
  CTextView* textView_ = nullptr;
  CFileListCtrl* list_ = nullptr;
  CFindFolderDlg* findDlg_ = nullptr;
  std::unique_ptr<LookController> looks_;
  std::unique_ptr<cw::launcher::PeerServer> launcherLink_;
  CMainFrame* frame_ = nullptr;
  PageSet pages_;
  int currentPage_ = 0;
  std::filesystem::path curFile_, curPageFile_;
  QString statusText_, countText_;
  std::string statusCp_;  // UTF-8 copy the grid appends to
  bool busy_ = false, printing_ = false, prevAvail_ = false, nextAvail_ = false;
  bool findShown_ = false;
  bool followTree_ = true, exited_ = false, settingsLoaded_ = false;
  int selCount_ = 0;
  double selBytes_ = 0;
  std::unique_ptr<QPrinter> printer_;
  std::vector<int> printPages_;
};

}  // namespace orvix
