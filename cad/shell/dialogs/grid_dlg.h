#pragma once
// The grid's dialogs: 402 "グリッドの設定" over CGridDlgData and 583
// "用紙の分割数" (the paper divided into nx by ny intervals).  A bad value
// beeps, focuses its field and keeps the dialog open; Cancel changes
// nothing.
#include "cad/engine/grid_commands.h"
#include "cad/shell/dialogs/param_dlgs.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QSpinBox;

namespace tv {

class CGridDivideDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CGridDivideDlg(QWidget* parent = nullptr);
  int m_nX = 2;
  int m_nY = 2;
  void accept() override;

 private:
  QSpinBox* x_ = nullptr;
  QSpinBox* y_ = nullptr;
};

class CGridDlg : public CNumberFieldsDlg {
  Q_OBJECT
 public:
  // The data is read when the dialog is made and written back only when
  // it closes with OK.
  CGridDlg(CGridDlgData& data, QWidget* parent = nullptr);
  // OK with a range mode (0, or 10, 20, 30 of the three range buttons).
  void OnOK(int rangeMode);
  void accept() override { OnOK(0); }
  // "分割数(&D)...": runs the division dialog (unset: CGridDivideDlg
  // modally); 1 with the counts on OK.
  std::function<int(int* nx, int* ny)> runDivide;
  void OnDivide();

 private:
  void ToControls(const CGridDlgData& d);
  void FromControls(CGridDlgData* d) const;

  CGridDlgData& data_;
  QComboBox* x_ = nullptr;
  QComboBox* y_ = nullptr;
  QComboBox* angle_ = nullptr;
  QCheckBox* realSize_ = nullptr;
  QCheckBox* shown_ = nullptr;
  QCheckBox* whole_ = nullptr;
  QCheckBox* zoomedOnly_ = nullptr;
  QCheckBox* snapHidden_ = nullptr;
  QCheckBox* fractions_ = nullptr;
  QRadioButton* dots_ = nullptr;
  QRadioButton* lines_ = nullptr;
};

// Runs dialog 402 modally over the data: 1 (OK) or 2 (cancel).
int RunGridDialog(CGridDlgData& data, QWidget* parent);

}  // namespace tv
