#pragma once
// The browser's main window: menu bar, the tool bar with its two combo
// boxes and drop-down menus, the status bar's three panes, the page scroll
// bar along the right edge, and the looks.
#include <QMainWindow>
#include <functional>
#include <map>

class QComboBox;
class QLabel;
class QScrollBar;
class QSplitter;
class QToolBar;
class QAction;
class QMenu;
class QStackedWidget;
class QUrl;

namespace lm {

class CViewerApp;
class CFolderView;

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  explicit CMainFrame(CViewerApp& app, QWidget* parent = nullptr);
  ~CMainFrame() override;

  CFolderView* FolderView() { return folderView_; }
  // The area right of the tree where the file list or the panes go.
  QStackedWidget* PaneArea() { return paneArea_; }
  QToolBar* ToolBar() { return toolBar_; }
  QComboBox* TypeCombo() { return typeCombo_; }
  QComboBox* FileSwitchCombo() { return fileCombo_; }
  QScrollBar* PageScrollBar() { return pageBar_; }
  QLabel* StatusPane(int n) { return panes_[n]; }

  // Runs a command by number (menus, tool bar, keys, right clicks).
  void RunCommand(int command);
  QAction* Action(int command) const;

  // Looks 0..8 (a negative look applies the stored one without storing).
  void SetApplicationLook(int look);
  int ApplicationLook() const { return look_; }
  void SetLargeButtons(bool on);
  bool LargeButtons() const { return largeButtons_; }

  void SelectFileTypeItem(int row);
  void ClearFileSwitchCombo(bool enable);
  void AddFileSwitchItem(const QString& text);
  int SelectFileSwitchItem(const QString& text);
  // Shows the page scroll bar with the range 0..max at pos, or hides it
  // (max < 0).
  void ShowPageScrollBar(int max, int pos);
  // The first file shown and the pane count, for the scroll bar's snap.
  std::function<int()> firstShown;
  std::function<void(int first)> showPage;
  std::function<bool()> busy;

  // Fills the favourites (32820) and history (32857) menus.
  void FillFolderMenu(QMenu* menu, bool favorites);
  // The drop-down menu of a tool-bar button (192 favourites, 193 history, 190 sort).
  QMenu* ButtonMenu(int command);
  // The pane-area size available to the panes.
  QSize GetPaneAreaSize() const;
  void SetStatusTexts(const QString& selection, const QString& files, const QString& page);

  // The file-types dialog (32898); true on OK.  Replaceable by tests.
  std::function<bool()> fileTypesDialog;
  // Options sheet (32810): runs it; returns true on OK.
  bool OnOptions();

  // Help: opens the page of a help id (the frame's own id 0x20080 gives the
  // contents page) in the program's help window, or through openUrl when
  // set (tests).
  void WinHelpInternal(unsigned data);
  std::function<bool(const QUrl&)> openUrl;
  // The help folder: helpFolder when set, else help-lumeno beside the program.
  QString HelpFolder() const;
  QString helpFolder;

  // Saves the bars' and window layout to the profile's "Workspace".
  void SaveWorkspace();
  void RestoreWorkspace();

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The first show fits the frame, title bar included, into the work area.
  void showEvent(QShowEvent* e) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildToolBar();
  void BuildStatusBar();
  void OnTypeComboActivated(int row);
  void OnPageScroll(int action);
  void OnPageScrollEnd();
  int RightClickButton(const QPoint& globalPos) const;

  CViewerApp& app_;
  bool firstFit_ = true;
  std::map<int, QAction*> actions_;
  QToolBar* toolBar_ = nullptr;
  QComboBox* typeCombo_ = nullptr;
  QComboBox* fileCombo_ = nullptr;
  QScrollBar* pageBar_ = nullptr;
  QSplitter* splitter_ = nullptr;
  CFolderView* folderView_ = nullptr;
  QStackedWidget* paneArea_ = nullptr;
  QLabel* panes_[3] = {};
  std::vector<int> barCommands_;  // command per button index (0 separator)
  int rightDown_ = -1;
  int look_ = 1;
  int lastTypeRow_ = 0;
  bool largeButtons_ = false;
  bool fileComboEnabled_ = false;
};

}  // namespace lm
