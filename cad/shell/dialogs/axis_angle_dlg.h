#pragma once
// Dialog 405 "軸角度の設定": the axis angle, the angle convention and the
// options of taking the axis from a line, over CSetAngleDlgData.
#include "cad/engine/axis_angle.h"
#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace tv {

class CSetAngleDlg : public CBaseDialog {
  Q_OBJECT
 public:
  // The data is read when the dialog is made and written back only when
  // it closes with OK.
  CSetAngleDlg(CSetAngleDlgData& data, QWidget* parent = nullptr);

  // The angle history added to by OK (may be unset).
  std::function<void(const std::string&)> addHistory;

  // OK: the controls into a copy of the data, its OK rule; on success the
  // data takes the copy and the dialog closes.  bFromLine: closed by
  // "線軸角度(&L)".
  void OnOK(bool bFromLine = false);
  void accept() override { OnOK(false); }

 protected:
  // Opens at the remembered anchor of the small dialogs.
  void OnInitDialog() override;

 private:
  CSetAngleDlgData& data_;
  QCheckBox* enable_ = nullptr;
  QComboBox* angle_ = nullptr;
  QRadioButton* math_ = nullptr;
  QRadioButton* survey_ = nullptr;
  QCheckBox* toGridPass_ = nullptr;
  QCheckBox* toOrigin_ = nullptr;
  QComboBox* range_ = nullptr;
  QPushButton* keypad_ = nullptr;
};

// Runs the dialog modally over the data: 1 (OK) or 2 (cancel).
int RunAxisAngleDialog(CSetAngleDlgData& data, QWidget* parent,
                       const std::function<void(const std::string&)>& addHistory = {});

}  // namespace tv
