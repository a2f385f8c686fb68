#pragma once
// Dialog "点の設定": the size factor of each point-marker kind (a list with
// the kinds' pictures), the width markers are drawn with and the current
// kind, over CPointDlgData (cad/commands/point_settings.h).
#include "cad/commands/point_settings.h"
#include "cad/shell/widgets/dialog_base.h"

class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace tv {

class CPointDlg : public CBaseDialog {
  Q_OBJECT
 public:
  // The data is read when the dialog is made and written back only when it
  // closes with OK.
  CPointDlg(CPointDlgData& data, QWidget* parent = nullptr);

  // "変更(&C)": the factor box into the selected row; a refused text beeps.
  void OnChange();
  void accept() override;

 protected:
  void OnInitDialog() override;

 private:
  CPointDlgData& data_;
  CPointDlgData work_;
  QTreeWidget* list_ = nullptr;
  QLineEdit* factor_ = nullptr;
  QComboBox* width_ = nullptr;
};

// Runs the dialog modally over the data: 1 (OK) or 2 (cancel).
int RunPointDialog(CPointDlgData& data, QWidget* parent);

}  // namespace tv
