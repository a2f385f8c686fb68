#pragma once
// The browser's two modeless search windows: "フォルダを検索" (F4) finds
// the folders that directly hold files of one extension, "図面を検索" (F3)
// finds drawings by name and document information and refines the last
// result.  Both walk on the user-interface thread, letting events through
// at most every 50 ms, with the main window disabled and a stop button.
#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <string>
#include <vector>

#include "browser/core/find_files.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace lm {

class CViewerApp;

// Lets events through at most every 50 ms while a walk runs; answers the
// stop flag.
class WalkEventPump {
 public:
  explicit WalkEventPump(const int* stop) : stop_(stop) { timer_.start(); }
  bool operator()();

 private:
  const int* stop_;
  QElapsedTimer timer_;
};

class CFindFolderDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CFindFolderDlg(CViewerApp& app, QWidget* parent);

  // Prepares a search from folder with extension (empty: the box's text).
  void SetStartPlace(const std::string& folder, const std::string& ext);
  void OnSearchStart();
  void OnSearchStop();
  void OnGoToFolder();
  void OnBrowse();

  QComboBox* PlaceBox() const { return place_; }
  QComboBox* ExtBox() const { return ext_; }
  QListWidget* Results() const { return list_; }
  QLabel* Status() const { return status_; }
  QPushButton* StartButton() const { return start_; }
  QPushButton* StopButton() const { return stopBtn_; }
  QPushButton* GoButton() const { return go_; }
  bool Searching() const { return stop_ == 0; }
  // The folder picker (replaceable by tests).
  std::function<QString(const QString& start)> pickFolder;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  CViewerApp& app_;
  QComboBox* place_ = nullptr;
  QComboBox* ext_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* go_ = nullptr;
  QPushButton* stopBtn_ = nullptr;
  int stop_ = 1;
  std::string searchExt_;
};

class CFindFileDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CFindFileDlg(CViewerApp& app, QWidget* parent);

  void SetStartPlace(const std::string& folder, const std::string& ext);
  void SetItemChoices(int format);
  void EnablePlaceControls(bool on);
  void OnSearchStart();
  void OnSearchStop();
  void OnColumnClick(int column);
  void OnOpenInCad();
  void OnOpen();
  void OnShowDrawing();
  void SetCurrentItem(int row);

  QRadioButton* NewRadio() const { return newRadio_; }
  QRadioButton* RefineRadio() const { return refineRadio_; }
  QComboBox* PlaceBox() const { return place_; }
  QCheckBox* SubfolderCheck() const { return sub_; }
  QComboBox* NameBox() const { return name_; }
  QComboBox* ExtBox() const { return ext_; }
  QComboBox* ItemBox() const { return item_; }
  QComboBox* TextBox() const { return text_; }
  QLabel* Status() const { return status_; }
  QTreeWidget* Results() const { return results_; }
  QTreeWidget* Info() const { return info_; }
  QPushButton* CadButton() const { return cad_; }
  QPushButton* OpenButton() const { return open_; }
  QPushButton* ShowButton() const { return show_; }
  QPushButton* StopButton() const { return stopBtn_; }
  const std::vector<std::string>& ResultPaths() const { return paths_; }
  int SortColumn() const { return sortColumn_; }
  bool SortAscending() const { return sortAsc_[sortColumn_] != 0; }
  std::function<QString(const QString& start)> pickFolder;
  // Starts a program on a file (replaceable by tests).
  std::function<bool(const QString& program, const QStringList& args)> startProgram;
  std::function<bool(const QString& path)> openFile;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void RememberCriteria(const QString& name, const QString& text);
  void FillResultList();
  void SortResults();
  void ShowFileInfo();
  std::string CurrentPath() const;

  CViewerApp& app_;
  QRadioButton* newRadio_ = nullptr;
  QRadioButton* refineRadio_ = nullptr;
  QComboBox* place_ = nullptr;
  QCheckBox* sub_ = nullptr;
  QComboBox* name_ = nullptr;
  QComboBox* ext_ = nullptr;
  QComboBox* item_ = nullptr;
  QComboBox* text_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stopBtn_ = nullptr;
  QTreeWidget* results_ = nullptr;
  QTreeWidget* info_ = nullptr;
  QPushButton* cad_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* show_ = nullptr;
  int stop_ = 1;
  int current_ = -1;
  bool listReady_ = true;
  bool opensInCad_ = false;
  int sortColumn_ = 1;
  int sortAsc_[3] = {0, 0, 0};
  std::vector<std::string> paths_;
  std::vector<FoundRow> rows_;
};

// Shows the window of F4 / F3 for the current folder and type (made once,
// kept by the main window).
CFindFolderDlg* ShowFindFolderDlg(CViewerApp& app);
CFindFileDlg* ShowFindFileDlg(CViewerApp& app);

// Makes folder current with the type filter of a lower-case extension
// without dot ("*": all files; an extension of no row: the user's own).
void ShowFolderWithType(CViewerApp& app, const std::string& folder, const std::string& ext);

}  // namespace lm
