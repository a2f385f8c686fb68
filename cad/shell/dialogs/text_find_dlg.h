#pragma once
// Dialog 713 "文字検索": the string to find, from the typed-text history,
// and "完全一致", over CTextFindDlgData.
#include "cad/annotation/text_edit_commands.h"
#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QComboBox;

namespace tv {

inline constexpr int kDlgTextFind = 713;

class CTextFindDlg : public CBaseDialog {
  Q_OBJECT
 public:
  // The data is read when the dialog is made and written back on OK.
  CTextFindDlg(CTextFindDlgData& data, QWidget* parent = nullptr);
  void accept() override;

 private:
  CTextFindDlgData& data_;
  QComboBox* text_ = nullptr;
  QCheckBox* exact_ = nullptr;
};

// Runs the dialog modally over the data: 1 (OK) or 2 (cancel).
int ShowTextFindDialog(CTextFindDlgData& data, QWidget* parent);

// Installs the dialog as the program's find dialog (TextFindRunDialog).
void InstallTextFindDialog(QWidget* parent);

}  // namespace tv
