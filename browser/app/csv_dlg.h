#pragma once
// "CSV形式でエクスポート": the column chooser with its title-line, year and
// sub-folder settings, and the export command over browser/core's writer.
#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lm {

class CViewerApp;

struct CsvDialogValues {
  std::vector<int> columns;
  bool title = true;
  bool year4 = false;
  int mode = 0;
  std::string name = "Lumeno.csv";
};

class CCsvDlg : public QDialog {
  Q_OBJECT
 public:
  CCsvDlg(const CsvDialogValues& v, QWidget* parent = nullptr);
  CsvDialogValues Values() const;

  void OnAdd();
  void OnRemove();
  void OnAddAll();
  void OnRemoveAll();

  QListWidget* OutputList() const { return out_; }
  QListWidget* AvailableList() const { return avail_; }
  QComboBox* ModeBox() const { return mode_; }
  QLineEdit* NameEdit() const { return name_; }

 private:
  void UpdateButtons();
  QListWidget* out_ = nullptr;
  QListWidget* avail_ = nullptr;
  QCheckBox* title_ = nullptr;
  QCheckBox* year4_ = nullptr;
  QLineEdit* name_ = nullptr;
  QComboBox* mode_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* addAll_ = nullptr;
  QPushButton* removeAll_ = nullptr;
};

// Command 32819: the dialog, the save dialog (modes 0 and 1) and the export.
void OnExportCsv(CViewerApp& app);

}  // namespace lm
