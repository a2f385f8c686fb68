#pragma once
// "用紙の設定" of the range pick: the paper whose frame the pick places,
// by its position in the list (A0-A4, B4, B5) and its orientation.
#include "cad/shell/widgets/dialog_base.h"

class QComboBox;
class QRadioButton;

namespace tv {

class CPrintPaperDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CPrintPaperDlg(QWidget* parent = nullptr);
  void OnInitDialog() override;
  void accept() override;

  // Opens at left with its top at top, or (above) with its bottom there.
  void PlaceAt(int left, int top, bool above);

  int orientation = 0;  // 0 landscape, 1 portrait
  int position = 0;  // 0 A0 .. 6 B5

  // The paper index of the choice.
  int PaperIndex() const;
  // Position and orientation of a paper index (A0 landscape for one that
  // is not in the list).
  void SetPaperIndex(int index);

  QComboBox* paper = nullptr;
  QRadioButton* landscapeRadio = nullptr;
  QRadioButton* portraitRadio = nullptr;
};

}  // namespace tv
