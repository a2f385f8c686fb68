#pragma once
// The continuous page "連続" of the print method sheet: the list of drawings
// printed one after another, its ".tvn" files, one job or one per file, and
// the tiling.
#include "cad/shell/dialogs/print_sheet_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolBar;

namespace tv {

class CPrintSeqPage : public CPrintPage {
  Q_OBJECT
 public:
  explicit CPrintSeqPage(PrintSheetEnv& env, QWidget* parent = nullptr);
  bool OnKillActive() override;

  void Refill(int select);
  void UpdateButtons();
  int Selected() const;
  // The add rule over each path; refills with the new last entry selected
  // when any was added.
  void AddPaths(const QStringList& paths);
  void DeleteSelected();
  void SetAllChecks(int flag);
  void Reverse();
  void MoveSelected(int delta);
  void ClearAll();
  void ReadFile(const QString& path);
  void WriteFile(const QString& path);
  void OnOpen();
  void OnSave();

  PrintList list;
  int tileMode = 0;
  bool oneJob = false;

  QListWidget* listWidget = nullptr;
  QToolBar* bar = nullptr;
  QComboBox* tileCombo = nullptr;
  QCheckBox* oneJobCheck = nullptr;
  QLineEdit* fileEdit = nullptr;
  QLineEdit* positionEdit = nullptr;
  QPushButton* clearButton = nullptr;
  QPushButton* saveButton = nullptr;

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  QAction* Action(int id) const;
  bool filling_ = false;
};

}  // namespace tv
