#pragma once
// Dialog 475 "数値の設定": the number tables of the six kinds (history
// and fixed values) and the combos' display order, over the engine's
// NumberDlgData.  OK copies the working tables into the application's;
// Cancel discards them.
#include <QString>

#include <filesystem>
#include <functional>

#include "cad/engine/number_input.h"
#include "cad/shell/widgets/dialog_base.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tv {

class CNumberDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CNumberDlg(QWidget* parent = nullptr);

  // Message 721 (tests replace the message box).
  std::function<void(const QString&)> showMessage;
  // The template chooser of "開く" (tests replace the file dialog); an
  // empty path cancels.
  std::function<std::filesystem::path()> chooseTemplate;
  // Reads the six number sections of a drawing-settings template into
  // g_NumberTables (the template reader's; unset: "開く" reads nothing).
  std::function<bool(const std::filesystem::path& file)> readTemplateNumbers;

  const NumberDlgData& Data() const { return data_; }
  void accept() override;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void Refill();
  void ShowCountsMessage();
  void OnKindChanged(int kind);
  void OnApplyCounts();
  void OnReplace(bool fixed);
  void OnKeypad();
  void OnOpen();
  void SelectEntry(bool fixed, int row);

  NumberDlgData data_;
  QComboBox* kind_;
  QSpinBox* historyCount_;
  QSpinBox* fixedCount_;
  QListWidget* historyList_;
  QListWidget* fixedList_;
  QLineEdit* historyEdit_;
  QLineEdit* fixedEdit_;
  QPushButton* historyReplace_;
  QPushButton* fixedReplace_;
  QRadioButton* orderHistory_;
  QRadioButton* orderFixed_;
  // The edit the keypad fills: 1292, 1291 or none.
  QLineEdit* active_ = nullptr;
};

// Runs dialog 475 modally: 1 (OK) or 2.  numberOrderSetting (may be null)
// takes the display order on OK (the profile's "Number_Table" value).
int RunNumberDialog(QWidget* parent, int* numberOrderSetting = nullptr);

}  // namespace tv
