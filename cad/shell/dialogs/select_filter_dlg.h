#pragma once
// Dialog 579 "選択図形の設定": the kinds an area selection takes, the
// current-attribute and individual-attribute filters and the add mode, over
// CSelmodeDlg.
#include "cad/engine/select_filter.h"
#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tv {

class CSelmodeDialog : public CBaseDialog {
  Q_OBJECT
 public:
  // The state's list entries and radio are set up here (OnInitDialog).
  CSelmodeDialog(CSelmodeDlg& state, QWidget* parent = nullptr);

  // The current text-format number and point marker for OK.
  std::function<int()> currentTextFormat;
  std::function<int()> currentMarker;

  // "閉じる": the controls into the state and its OK rule; closes when the
  // settings took them.
  void accept() override;

 private:
  void ReadControls();
  void ShowState();

  CSelmodeDlg& s_;
  QListWidget* list_ = nullptr;
  QPushButton* all_ = nullptr;
  QPushButton* none_ = nullptr;
  QCheckBox* colour_ = nullptr;
  QCheckBox* lineType_ = nullptr;
  QCheckBox* width_ = nullptr;
  QRadioButton* radio_[3]{};
  QCheckBox* addMode_ = nullptr;
  bool showing_ = false;
};

// Runs the dialog modally over the state: 1 (closed) or 2 (cancelled).
int RunSelectionFilterDialog(CSelmodeDlg& state, QWidget* parent,
                             const std::function<int()>& textFormat,
                             const std::function<int()>& marker);

}  // namespace tv
