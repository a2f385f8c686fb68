#pragma once
// The program's open and save dialogs: Qt's own (not the desktop's) file
// dialog, resizable, with controls of each variant added below the standard
// ones and lined up with their columns (labels under the file-type label,
// fields under the file-type box, buttons under OK):
//  - CFileCustomDlg: drawings, with the folder history 1522, "..." 1769
//    (save), "プロパティ(&P)..." 1689 (save) and "変換方法(&G)..." 1480;
//  - CPartSaveDlg: part save with the comment 1289 and the history;
//  - CFileBatDlg: external-program open with the history and the first
//    line of the selected file in 1289;
//  - CFileObjDlg: insert-object open with "リンク(&L)" 1793 and
//    "オブジェクト(&B)..." 1243.
// Picking a history folder ends the dialog (FolderPicked) so that its
// caller reopens it there with the typed name; a folder that is gone gives
// message 985 instead.  Controls carry their ids as object names.
#include <QFileDialog>
#include <QString>

#include <functional>
#include <string>

#include "cad/shell/frame/ui_globals.h"
#include "cad/shell/settings/file_dialog.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

// Services the dialogs call; unset ones leave their button disabled.
struct FileDialogServices {
  // The drafting-standard file-name dialog: true with the new name.
  std::function<bool(std::string& name)> runCadFileNameDlg;
  // The insertable-object information dialog.
  std::function<void(QWidget* parent)> runObjectDlg;
  // Sends a command to the main window (33161); the application installs
  // it while it runs.  Unset: nothing is sent.
  std::function<void(unsigned id)> sendCommand;
  // Sends the conversion command (33085) with where it was asked for;
  // the application installs it (it runs the command with the request in
  // its UI state).  Unset: the command is sent through sendCommand.
  std::function<void(unsigned id, const ConvertRequest& from)> sendConvertCommand;
  // Shows a message (the dialogs' message 985); unset: a message box.
  std::function<void(QWidget* parent, const QString& text)> message;
};
FileDialogServices& FileDialogHooks();

// "SXF (*.sfc;*.p21)" as Qt's name filter "SXF (*.sfc *.p21)".
QString QtNameFilter(const std::pair<std::string, std::string>& row);

class CFileDialogEx : public QFileDialog {
  Q_OBJECT
 public:
  CFileDialogEx(const FileDialogSetup& setup, QWidget* parent = nullptr);
  // A bare name takes the extension of the chosen type.
  void accept() override;

  // The standard controls.
  QLineEdit* FileNameBox() const;
  QComboBox* FileTypeCombo() const;
  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;

  // The outcome after the dialog closed.
  FileDialogResult Result() const;
  // The filter row shown selected (1-based).
  int FilterIndex() const;

 protected:
  // Adds the variant's controls (once, when first shown).
  virtual void OnInitDone() {}
  // Adds the variant's own values to an OK result.
  virtual void AddResult(FileDialogResult& r) const { (void)r; }
  void showEvent(QShowEvent* e) override;
  // The grid of the standard dialog and its first free row.
  QGridLayout* Grid() const;
  int NextRow() const;
  // A label in the label column (control id), a field in the field column.
  QLabel* AddLabel(int row, int id, const QString& text);
  // The folder history: combo 1522 filled with the display texts, the entry
  // equal to selectFolder selected; picking an entry runs OnHistoryPick.
  QComboBox* AddHistory(int row);
  virtual void OnHistoryPick(int index);
  void EndWithFolder(const std::string& folder);

  FileDialogSetup setup_;
  FileDialogResult picked_;
  bool folderPicked_ = false;
  QComboBox* history_ = nullptr;

 private:
  bool initDone_ = false;
  QStringList filters_;
};

class CFileCustomDlg : public CFileDialogEx {
  Q_OBJECT
 public:
  using CFileDialogEx::CFileDialogEx;
  void OnCadFileName();  // 1769
  void OnProperties();  // 1689
  void OnConvert();  // 1480

 protected:
  void OnInitDone() override;
};

class CPartSaveDlg : public CFileDialogEx {
  Q_OBJECT
 public:
  using CFileDialogEx::CFileDialogEx;
  QString Comment() const;

 protected:
  void OnInitDone() override;
  void OnHistoryPick(int index) override;
  void AddResult(FileDialogResult& r) const override { r.comment = Comment().toStdString(); }
  QLineEdit* comment_ = nullptr;
};

class CFileBatDlg : public CFileDialogEx {
  Q_OBJECT
 public:
  using CFileDialogEx::CFileDialogEx;
  // The first line of the file (empty when it cannot be read).
  static QString FirstLine(const QString& path);
  void OnFileNameChange(const QString& path);

 protected:
  void OnInitDone() override;
  QLineEdit* preview_ = nullptr;
};

class CFileObjDlg : public CFileDialogEx {
  Q_OBJECT
 public:
  using CFileDialogEx::CFileDialogEx;
  bool Link() const { return link_; }

 protected:
  void OnInitDone() override;
  void AddResult(FileDialogResult& r) const override { r.link = link_; }
  bool link_ = false;
};

// The dialog of the setup's kind (caller owns it).
CFileDialogEx* MakeFileDialog(const FileDialogSetup& setup, QWidget* parent);

// The folder chooser "フォルダを選択してください" (file-system folders
// only): 1 with the folder in path, 2 when cancelled.  It starts in
// initialFolder (empty: the home folder).  rootRestricted is kept for the
// callers; every folder of the file system can be reached either way.
int FsBrowseForFolder(bool rootRestricted, QWidget* owner, std::string& path,
                      const std::string& initialFolder);

}  // namespace tv
