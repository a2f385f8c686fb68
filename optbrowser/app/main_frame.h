#pragma once
// Orvix7's main window: menu bar, the tool bar "標準" with the kind box
// (32800) and the page box (32782), the status bar with the selection pane
// (175) and the file-count pane (177), and the client area: the folder tree
// at the left, the symbol grid above the text at the right.
#include <QMainWindow>
#include <functional>
#include <map>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;

namespace lm {
class CFolderView;
}

namespace orvix {

class CViewerApp;
class CDrawView;

class CMainFrame : public QMainWindow {
  Q_OBJECT
 public:
  // textView: the page text's view, placed below the grid.
  CMainFrame(CViewerApp& app, QWidget* textView, QWidget* parent = nullptr);
  ~CMainFrame() override;

  lm::CFolderView* FolderView() { return folderView_; }
  CDrawView* DrawView() { return drawView_; }
  QWidget* TextView() { return textView_; }
  QToolBar* ToolBar() { return toolBar_; }
  QComboBox* KindBox() { return kindBox_; }
  QComboBox* PageBox() { return pageBox_; }
  QSplitter* OuterSplitter() { return outer_; }
  QSplitter* InnerSplitter() { return inner_; }
  QLabel* StatusPane(int id);  // 175 or 177
  int StatusIcon() const { return statusIcon_; }

  // Places the window: the work area less its left tenth, or 0, 0 and
  // 1092 x 728 (Shift and Ctrl held at start).
  void PlaceWindow(bool shiftCtrl);
  // The folder pane's width (Drive_X; 0: a fifth of the client width,
  // which is then stored).
  void SizePanes(int* driveX);

  // Runs a command by number (menus, tool bar, keys, context menus).
  void RunCommand(int id);
  QAction* Action(int id) const;
  // Updates every action's enabled and checked state.
  void UpdateActions();

  // The page box.
  void ResetPageBox(bool enable);
  void AddPageEntry(const QString& text);
  QString GetPageTitle(int page) const;
  void SelectPage(int page);
  void SelectKind(int kind);
  bool PageBoxEnabled() const { return pageBoxEnabled_; }

  void SetStatusIcon(int index);
  void SetStatusTexts(const QString& selection, const QString& count);
  // Shows submenu 0 of a menu id (133, 154, 169, 170, 174, 175) at a screen point.
  void ShowPopupMenu(int menuId, const QPoint& at);
  QMenu* PopupMenu(int menuId);
  // The point below a tool-bar button where its drop-down menu opens.
  QPoint ButtonMenuPoint(int id) const;

  void SetLargeButtons(bool on);

 protected:
  void closeEvent(QCloseEvent* e) override;
  // The first show fits the frame, title bar included, into the work area.
  void showEvent(QShowEvent* e) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildToolBar();
  void BuildStatusBar();
  void FillFolderMenu(QMenu* menu, bool favorites);

  CViewerApp& app_;
  bool firstFit_ = true;
  std::map<int, QAction*> actions_;
  std::map<int, QMenu*> popups_;
  QToolBar* toolBar_ = nullptr;
  QComboBox* kindBox_ = nullptr;
  QComboBox* pageBox_ = nullptr;
  QSplitter* outer_ = nullptr;
  QSplitter* inner_ = nullptr;
  lm::CFolderView* folderView_ = nullptr;
  CDrawView* drawView_ = nullptr;
  QWidget* textView_ = nullptr;
  QLabel* pane175_ = nullptr;
  QLabel* pane177_ = nullptr;
  QLabel* icon175_ = nullptr;
  QLabel* icon177_ = nullptr;
  int statusIcon_ = -1;
  bool pageBoxEnabled_ = true;
  bool filling_ = false;
};

}  // namespace orvix
