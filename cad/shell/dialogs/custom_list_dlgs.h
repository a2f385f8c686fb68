#pragma once
// The list editors of the custom command set, 534 "カスタムの設定"
// (`CCustomDlg`, command 33104), and of the launcher, 559 "ランチャーの設定"
// (`CFigureAttrDlg`, command 33101).  They edit the application's lists in
// place (there is no Cancel: "閉じる" asks to save a modified list first),
// open, add, save and temporarily link list files, and run the entry
// double-clicked.  The folder and row rules are free functions so that they
// can be checked without windows.
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cad/shell/custom/custom_items.h"
#include "cad/shell/custom/custom_run.h"
#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

namespace tv {

class CDrawDoc;
class CListCtrlEx;
class CommandMap;
class CMainFrame;
class CDrawApp;
class DrawAppSettings;

// ---- folder rules -------------------------------------------------------------

// The end entry of the folder starting at start: scanning forward, each
// further start goes one level down and each end one up; the first end at
// the starting level.  -1 when none.
template <class Item>
int FolderEndFor(const std::vector<Item>& v, int start) {
  int depth = 0;
  for (int i = start + 1; i < static_cast<int>(v.size()); ++i) {
    const int k = v[static_cast<std::size_t>(i)].kind;
    if (k == CUSTOM_KIND_FOLDER) ++depth;
    else if (k == CUSTOM_KIND_FOLDER_END && depth-- == 0) return i;
  }
  return -1;
}
// The start entry of the folder ending at end, scanning backward.
template <class Item>
int FolderStartFor(const std::vector<Item>& v, int end) {
  int depth = 0;
  for (int i = end - 1; i >= 0; --i) {
    const int k = v[static_cast<std::size_t>(i)].kind;
    if (k == CUSTOM_KIND_FOLDER_END) ++depth;
    else if (k == CUSTOM_KIND_FOLDER && depth-- == 0) return i;
  }
  return -1;
}
// Removes row (and the other marker of a folder, the contents staying one
// level up); the row to select after it (-1: the list is empty).
template <class Item>
int DeleteListEntry(std::vector<Item>& v, int row) {
  if (row < 0 || row >= static_cast<int>(v.size())) return v.empty() ? -1 : 0;
  const int k = v[static_cast<std::size_t>(row)].kind;
  int other = -1;
  if (k == CUSTOM_KIND_FOLDER) other = FolderEndFor(v, row);
  else if (k == CUSTOM_KIND_FOLDER_END) other = FolderStartFor(v, row);
  const int hi = std::max(row, other), lo = std::min(row, other);
  v.erase(v.begin() + hi);
  if (lo >= 0 && lo != hi) v.erase(v.begin() + lo);
  if (v.empty()) return -1;
  return std::min(row, static_cast<int>(v.size()) - 1);
}
// Where a new entry goes: after the selected row, at the end when none or
// the last row is selected.
inline int InsertRowAfter(int selected, int size) {
  return selected < 0 || selected >= size - 1 ? size : selected + 1;
}
// Folder markers do not move; others move up unless first, down unless last.
template <class Item>
bool CanMoveEntry(const std::vector<Item>& v, int row, bool up) {
  if (row < 0 || row >= static_cast<int>(v.size())) return false;
  const int k = v[static_cast<std::size_t>(row)].kind;
  if (k == CUSTOM_KIND_FOLDER || k == CUSTOM_KIND_FOLDER_END) return false;
  return up ? row > 0 : row < static_cast<int>(v.size()) - 1;
}
// Swaps row with its neighbour; the row it is now on (row when it cannot
// move).
template <class Item>
int MoveListEntry(std::vector<Item>& v, int row, bool up) {
  if (!CanMoveEntry(v, row, up)) return row;
  const int to = up ? row - 1 : row + 1;
  std::swap(v[static_cast<std::size_t>(row)], v[static_cast<std::size_t>(to)]);
  return to;
}

// ---- row texts ----------------------------------------------------------------

// One row of the lists: the six column texts and the image (bitmap 198).
struct EntryRow {
  QStringList texts;
  int image = 0;
};
// The layer column: "%X" of the layer with the group kept, "[%X]" of a
// group, "[%X] %X" of group and layer; empty when both are kept.
QString EntryLayerText(int group, int layer);
// The name column: the name, "name<K>" with a Shift key, "name(K)" with a
// plain key.
QString EntryNameText(const std::string& name, char key, int shift);
EntryRow CustomRow(const tagCUSTOMITEM& e);
// linkKind: the entry's kind (-1 unknown: the last image).
EntryRow LauncherRow(const tagLAUNCHITEM& e);
// The file-name field: the main name, " + " and the linked name.
QString ListFileNames(const std::string& main, const std::string& linked);

// ---- the dialogs --------------------------------------------------------------

// What both list dialogs share; the derived dialogs bind it to their list.
class CEntryListDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CEntryListDlg(int templateId, CustomLists& lists, QWidget* parent);
  bool m_bModified = false;  // the list differs from its file
  bool m_bChanged = false;  // the tree must be rebuilt
  int m_nSelected = -1;
  unsigned m_nDropButton = 0;  // the button whose drop-down was opened

  // Hooks (tests answer them; unset: the toolkit's dialogs).
  std::function<QString(const QString& start)> openFileName;
  std::function<QString(const QString& start)> saveFileName;
  std::function<int()> askSaveAs;  // 773: QMessageBox::Yes / No / Cancel
  std::function<void(const QString&)> showMessage;
  // The recent files of the drop-downs (newest first) and the path that
  // joins them.  Unset: the keyed list of settings.
  std::function<QStringList()> recentFiles;
  std::function<void(const QString&)> addRecent;
  // The program's settings with the keyed recent lists; null: none.
  DrawAppSettings* settings = nullptr;

  CListCtrlEx* List() const { return list_; }
  QToolBar* EditBar() const { return bar1_; }
  QToolBar* FileBar() const { return bar2_; }

  void FillList(int row);
  void UpdateMoveButtons(int row);
  void ShowFileNames();
  // Before new, open, the open drop-down and closing: false abandons them.
  bool QuerySave();
  // A tool button (1348, 1249, 1250, 1349, 1350, 1248, 1285, 1286, 1613,
  // 1624, 1625).
  void OnButton(unsigned id);
  // The drop-down of 1285, 1613 or 1624 (the recent menu opens after it).
  bool OnDropDown(unsigned id);
  // Command 1589 from the recent list: the picked path for the button
  // whose drop-down was opened.
  void OnRecentPicked(const QString& path);
  void OnDoubleClick(int row);
  // 1 written, 2 not written.
  int SaveFile(const QString& path);
  bool OpenFile(const QString& path, bool replace);
  bool LinkFile(const QString& path);
  void accept() override;  // "閉じる"
  void reject() override;  // Escape and the close box close as "閉じる"

 protected:
  CustomLists& lists_;
  void Build(const QString& caption);
  // The frames around the strip of bar 1 and around the list.
  void paintEvent(QPaintEvent* e) override;
  // The list binding.
  virtual int Count() const = 0;
  virtual EntryRow Row(int i) const = 0;
  virtual int Kind(int i) const = 0;
  virtual bool AddEntry(int position) = 0;  // the item dialog; false on Cancel
  virtual bool EditEntry(int row) = 0;
  virtual void DeleteEntry(int row) = 0;
  virtual int MoveEntry(int row, bool up) = 0;
  virtual void ClearMain() = 0;
  virtual void ClearLinked() = 0;
  virtual std::string& MainName() = 0;
  virtual std::string& LinkedName() = 0;
  virtual bool ReadInto(const QString& path, int target, bool clear, std::string* message) = 0;
  virtual bool WriteMain(const QString& path, std::string* message) = 0;
  virtual void AfterOpen(const QString& path) { (void)path; }
  virtual bool DoubleClickRuns(int row) const = 0;
  virtual void SetRunIndex(int row) = 0;
  virtual int RecentKey() const = 0;
  virtual bool RecentOnSave() const = 0;
  virtual std::string Filter() const = 0;
  virtual QString ColumnOneTitle() const = 0;
  QCheckBox* sameTime_ = nullptr;  // the custom dialog's layer-name check

 private:
  void Message(const QString& text);
  QString AskOpen(const QString& start);
  QString AskSave(const QString& start);
  void AddRecent(const QString& path);
  QMenu* RecentMenu(unsigned button);
  void EnableEdit(bool any);
  CListCtrlEx* list_ = nullptr;
  QToolBar* bar1_ = nullptr;
  QToolBar* bar2_ = nullptr;
  QLineEdit* files_ = nullptr;
};

// 534 "カスタムの設定".
class CCustomDlg : public CEntryListDlg {
  Q_OBJECT
 public:
  CCustomDlg(CustomLists& lists, CDrawDoc* doc, QWidget* parent = nullptr);
  // "ﾚｲﾔ名称ﾌｧｲﾙも開く(&F)" (in: the application's flag; read after closing).
  bool SameTime() const;
  // The item dialog of add and edit (in: the starting values, folder check
  // enabled or not); true on OK.  Unset: CAddCustomDlg.
  std::function<bool(tagCUSTOMITEM& e, bool folderEnabled)> runItemDialog;
  // The display-layer dialog of edit.  Unset: CViewNameDlg.
  std::function<bool(tagCUSTOMITEM& e)> runViewNameDialog;
  // The folder-name dialog ("フォルダ名").  Unset: an input dialog.
  std::function<bool(std::string& name)> runFolderNameDialog;
  // Reads "<set>.nam" into the drawing's layer names; true when read.
  // Unset: the layer-name file reader over the document.
  std::function<bool(const QString& path)> readLayerNames;

  int SaveSetFile(const QString& path) { return SaveFile(path); }
  bool OpenSetFile(const QString& path, bool replace) { return OpenFile(path, replace); }
  bool LinkSetFile(const QString& path) { return LinkFile(path); }

 protected:
  int Count() const override;
  EntryRow Row(int i) const override;
  int Kind(int i) const override;
  bool AddEntry(int position) override;
  bool EditEntry(int row) override;
  void DeleteEntry(int row) override;
  int MoveEntry(int row, bool up) override;
  void ClearMain() override;
  void ClearLinked() override;
  std::string& MainName() override;
  std::string& LinkedName() override;
  bool ReadInto(const QString& path, int target, bool clear, std::string* message) override;
  bool WriteMain(const QString& path, std::string* message) override;
  void AfterOpen(const QString& path) override;
  bool DoubleClickRuns(int row) const override;
  void SetRunIndex(int row) override;
  int RecentKey() const override { return 263; }
  bool RecentOnSave() const override { return true; }
  std::string Filter() const override;
  QString ColumnOneTitle() const override { return QStringLiteral("コマンド"); }

 private:
  CDrawDoc* doc_;
};

// 559 "ランチャーの設定".
class CFigureAttrDlg : public CEntryListDlg {
  Q_OBJECT
 public:
  CFigureAttrDlg(CustomLists& lists, QWidget* parent = nullptr);
  // The item dialog of add and edit (in: the starting values, folder check
  // enabled or not); true on OK.  Unset: CAddFigureDlg.
  std::function<bool(tagLAUNCHITEM& e, bool folderEnabled)> runItemDialog;
  std::function<bool(std::string& name)> runFolderNameDialog;

  int SaveLauncherFile(const QString& path) { return SaveFile(path); }
  bool OpenLauncherFile(const QString& path, bool replace) { return OpenFile(path, replace); }
  bool LinkLauncherFile(const QString& path) { return LinkFile(path); }

 protected:
  int Count() const override;
  EntryRow Row(int i) const override;
  int Kind(int i) const override;
  bool AddEntry(int position) override;
  bool EditEntry(int row) override;
  void DeleteEntry(int row) override;
  int MoveEntry(int row, bool up) override;
  void ClearMain() override;
  void ClearLinked() override;
  std::string& MainName() override;
  std::string& LinkedName() override;
  bool ReadInto(const QString& path, int target, bool clear, std::string* message) override;
  bool WriteMain(const QString& path, std::string* message) override;
  bool DoubleClickRuns(int row) const override;
  void SetRunIndex(int row) override;
  int RecentKey() const override { return 264; }
  bool RecentOnSave() const override { return false; }
  std::string Filter() const override;
  QString ColumnOneTitle() const override { return QStringLiteral("ファイル"); }
};

// ---- entry points -------------------------------------------------------------

// The custom entry dialog over an entry (command memory, the list's add and
// edit): fixedCommand disables the command choice, folderEnabled the
// folder check.  true on OK with the entry changed.  lists: the set whose
// entry holding the chosen key the dialogs name (null: none is named).
bool RunCustomItemDialog(QWidget* parent, tagCUSTOMITEM* item, bool fixedCommand,
                         bool folderEnabled = false, const CustomLists* lists = nullptr);
// The display-layer dialog: name, key and Shift of the entry.
bool RunViewNameDialog(QWidget* parent, tagCUSTOMITEM* item, const CustomLists* lists = nullptr);
// The launcher entry dialog over an entry.
bool RunLauncherItemDialog(QWidget* parent, tagLAUNCHITEM* item, bool folderEnabled,
                           const CustomLists* lists = nullptr);
// The history dialog: stores the length as the maximum; the chosen entry's
// index or -1.
int RunHistoryDialog(QWidget* parent, CustomLists& lists);

// 33104 and 33101 as the program runs them: the run index is reset, the
// dialog runs over the lists; afterwards 33107 (33108) goes
// out when anything changed and 33105 (33157) when an entry was chosen.
// send: the command sender (unset: nothing is sent).  Returns whether
// anything changed.
// settings: the recent lists of the dialogs' files (null: none).
bool RunCustomListDialog(CustomLists& lists, QWidget* parent, CDrawDoc* doc,
                         const std::function<void(unsigned)>& send = {},
                         DrawAppSettings* settings = nullptr);
bool RunLauncherListDialog(CustomLists& lists, QWidget* parent,
                           const std::function<void(unsigned)>& send = {},
                           DrawAppSettings* settings = nullptr);

// Fills the entry runner's dialog hooks (command memory, display-layer
// memory, history) with the dialogs above over lists, owned by parent.
void InstallCustomRunDialogs(CustomRunHooks& hooks, const CustomLists& lists, QWidget* parent);

// Registers 33104, 33101, 33178, 33123 and 33189's dialogs with the main
// frame, over the application's custom set and runner.
void RegisterCustomDialogCommands(CommandMap& map, CMainFrame& frame, CDrawApp& app);

}  // namespace tv
