#pragma once
// The paper, scale and unit dialogs over their data (cad/commands/
// paper_scale_commands.h): "用紙と縮尺の設定", "用紙の設定", "縮尺の設定",
// "単位と有効桁の設定" (its "測定桁" opens the digits dialog of
// position_dlgs.h) and "用紙と縮尺の変更".
// Controls carry their numbers as object names.  Each Run… function runs
// its dialog modally: 1 OK, 2 Cancel (the paper dialog also 3 when closed
// with "設定(&O)").
#include <functional>

#include "cad/commands/paper_scale_commands.h"
#include "cad/shell/widgets/dialog_base.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tv {

struct MeasSettings;
struct OptionValues;

class CPaperScaleDlg : public CBaseDialog {
  Q_OBJECT
 public:
  // options: "ｵﾌﾟｼｮﾝ(&O)..." (disabled when unset).
  CPaperScaleDlg(CPaperScaleDlgData& data, std::function<void()> options,
                 QWidget* parent = nullptr);
  void accept() override;

 private:
  void Sync();
  CPaperScaleDlgData& data_;
  CPaperScaleDlgData work_;
  QButtonGroup* orient_ = nullptr;
  QComboBox* paper_ = nullptr;
  QButtonGroup* anchor_ = nullptr;
  QButtonGroup* kind_ = nullptr;
  QComboBox* scale_ = nullptr;
  QComboBox* unit_ = nullptr;
  QComboBox* digits_ = nullptr;
  QCheckBox* figures_ = nullptr;
  QComboBox* groups_ = nullptr;
};

class CPaperDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CPaperDlg(CPaperDlgData& data, QWidget* parent = nullptr);
  void accept() override;
  // "設定(&O)": the data taken, the dialog closed with 3.
  void OnPickOrigin();

 private:
  void Take();
  CPaperDlgData& data_;
  CPaperDlgData work_;
  QButtonGroup* orient_ = nullptr;
  QComboBox* paper_ = nullptr;
  QButtonGroup* anchor_ = nullptr;
};

class CScaleDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CScaleDlg(CScaleDlgData& data, std::function<void()> options, QWidget* parent = nullptr);
  void accept() override;

 private:
  CScaleDlgData& data_;
  QButtonGroup* kind_ = nullptr;
  QComboBox* scale_ = nullptr;
  QCheckBox* figures_ = nullptr;
  QComboBox* groups_ = nullptr;
};

class CUnitDlg : public CBaseDialog {
  Q_OBJECT
 public:
  // bars: the option values whose digits the bars show (the measuring
  // digits' dialog sets them; null: none); meas: the number settings the
  // measuring digits' dialog edits (null: the button does nothing).
  CUnitDlg(CUnitDlgData& data, QWidget* parent = nullptr, OptionValues* bars = nullptr,
           MeasSettings* meas = nullptr);
  void accept() override;

 private:
  CUnitDlgData& data_;
  QComboBox* digits_ = nullptr;
  QComboBox* unit_ = nullptr;
};

class CChangeScaleDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CChangeScaleDlg(CChangeScaleDlgData& data, QWidget* parent = nullptr);
  void accept() override;
  void reject() override;
  // "尺度計算(&C)".
  void OnCalculate();
  // "↓詳細(&L)" / "↑通常(&L)".
  void OnDetails();

 private:
  void Take();
  void ShowDetails();
  CChangeScaleDlgData& data_;
  CChangeScaleDlgData work_;
  QComboBox* paper_ = nullptr;
  QButtonGroup* orient_ = nullptr;
  QComboBox* scale_ = nullptr;
  QButtonGroup* kind_ = nullptr;
  QCheckBox* text_ = nullptr;
  QCheckBox* defaultText_ = nullptr;
  QCheckBox* ends_ = nullptr;
  QCheckBox* dimValues_ = nullptr;
  QCheckBox* markers_ = nullptr;
  QPushButton* details_ = nullptr;
  QGroupBox* detailBox_ = nullptr;
};

int RunPaperScaleDialog(CPaperScaleDlgData& data, std::function<void()> options, QWidget* parent);
int RunPaperDialog(CPaperDlgData& data, QWidget* parent);
int RunScaleDialog(CScaleDlgData& data, std::function<void()> options, QWidget* parent);
int RunUnitDialog(CUnitDlgData& data, QWidget* parent, OptionValues* bars = nullptr,
                  MeasSettings* meas = nullptr);
int RunChangeScaleDialog(CChangeScaleDlgData& data, QWidget* parent);

}  // namespace tv
