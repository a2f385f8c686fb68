#pragma once
// "保存の設定" (the automatic save and the overwrite options) and
// "バックアップを開く" (the list of automatic copies).
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "cad/formats/auto_save.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace tv {

// The five values of settings group 10 the dialog edits.
struct AutoSaveValues {
  bool autoSave = true;  // "AutoSave"
  int span = 30;  // "AutoSave_Span", 1-60 minutes
  int files = 1;  // "Backup_Files", 1-20
  bool ask = false;  // "Save"
  bool backup = false;  // "Backup"
};

class CAutoSaveDlg : public QDialog {
  Q_OBJECT
 public:
  CAutoSaveDlg(const AutoSaveValues& values, const QString& backupFolder,
               QWidget* parent = nullptr);
  AutoSaveValues Values() const;
  // "削除(&D)": asks (Yes/No) before the copies are deleted; unset: a
  // message box asks.
  std::function<bool(const QString& question)> confirmDelete;
  std::string backupFolder;  // the folder whose copies "削除" deletes

 private:
  void OnDeleteBackups();
  QCheckBox* autoSave_;
  QSpinBox* span_;
  QCheckBox* ask_;
  QSpinBox* files_;
  QCheckBox* backup_;
};

class CBackupDlg : public QDialog {
  Q_OBJECT
 public:
  CBackupDlg(std::string backupFolder, const QString& folderText, QWidget* parent = nullptr);
  // Fills the list (newest first) and the clock.
  void FillBackupList();
  // The copy chosen (empty until OK or browse).
  const std::string& ChosenPath() const { return chosen_; }
  const std::vector<BackupEntry>& Entries() const { return entries_; }
  QListWidget* List() const { return list_; }
  QPushButton* OpenButton() const { return open_; }

  // "参照(&B)...": a file dialog for ".tvb" files (empty: cancelled);
  // "設定(&S)...": the save-settings dialog.  Unset: the buttons do
  // nothing.
  std::function<std::string()> browse;
  std::function<void()> settings;
  // The moment the ages are counted from (unset: now).
  std::function<std::time_t()> now;

  void accept() override;

 private:
  std::string folder_;
  std::string chosen_;
  std::vector<BackupEntry> entries_;
  QListWidget* list_;
  QLabel* clock_;
  QPushButton* open_;
};

}  // namespace tv
