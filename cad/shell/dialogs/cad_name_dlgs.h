#pragma once
// The drafting-standard file-name dialog 665 "ファイル名" (`CCadFileNameDlg`,
// the save dialog's "..." button) and its drawing-list dialog 666 "図面一覧"
// (`CCadListDlg`).  The kind list comes from "Standard/CadKind.std" in the
// installation folder.  Names are CP932 bytes (ASCII in practice).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cad/formats/cad_name.h"
#include "cad/shell/widgets/dialog_base.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace tv {

// 666: the design stages in 1770, the kind lines of the chosen one in 1243.
class CCadListDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CCadListDlg(std::vector<CadKindSection> list, QWidget* parent = nullptr);
  std::string m_strCode;  // out: the first two characters of the chosen line
  void accept() override;
  QComboBox* Stages() const { return stages_; }
  QListWidget* Lines() const { return lines_; }

 protected:
  void OnInitDialog() override;

 private:
  void OnStage(int index);
  std::vector<CadKindSection> list_;
  QComboBox* stages_ = nullptr;
  QListWidget* lines_ = nullptr;
};

class CCadFileNameDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CCadFileNameDlg(std::vector<CadKindSection> list, QWidget* parent = nullptr);
  std::string m_strCurrent;  // in
  std::string m_strNew;  // out
  void accept() override;

  // Picking from the drawing list (default: CCadListDlg).
  std::function<bool(const std::vector<CadKindSection>&, std::string& code)> chooseFromList;

  QLineEdit* NewName() const { return newName_; }
  QComboBox* LifeCycle() const { return life_; }
  QComboBox* Serial() const { return serial_; }
  QComboBox* Kind() const { return kind_; }
  QLineEdit* Number() const { return number_; }
  QComboBox* Revision() const { return revision_; }
  QListWidget* KindNames() const { return names_; }
  void OnDrawingList();  // 1642

 protected:
  void OnInitDialog() override;

 private:
  void Show();
  void OnKind(int index);
  std::vector<CadKindSection> list_;
  CadNameEdit edit_;
  bool initDone_ = false;
  QLineEdit* current_ = nullptr;
  QLineEdit* newName_ = nullptr;
  QComboBox* life_ = nullptr;
  QComboBox* serial_ = nullptr;
  QComboBox* kind_ = nullptr;
  QLineEdit* number_ = nullptr;
  QSpinBox* spin_ = nullptr;
  QComboBox* revision_ = nullptr;
  QListWidget* allLines_ = nullptr;  // 1603, hidden
  QListWidget* names_ = nullptr;
};

// Runs 665 on a file name (the name box's text: a path or a bare name, with
// or without extension): the bare name goes in, and on OK the new name
// replaces it, keeping the folder and extension typed.  true on OK.
bool RunCadFileNameDlg(const std::filesystem::path& kindFile, std::string& text,
                       QWidget* parent = nullptr);

// Points the save dialog's "..." button at 665 with the list of the
// installation folder.
void InstallCadFileNameHook(const std::filesystem::path& installFolder);

}  // namespace tv
