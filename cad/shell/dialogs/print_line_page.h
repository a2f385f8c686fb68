#pragma once
// The line pitch page "線ピッチ" of the print method sheet and the pitch
// dialogs that edit one dashed line type.
#include <QString>

#include "cad/model/fig_records.h"
#include "cad/shell/dialogs/print_sheet_page.h"
#include "cad/shell/widgets/dialog_base.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tv {

// The list text of a pattern (the lengths as stored, gaps negative).
QString PitchListText(const tagLINETYPE& t);
// The pitch dialog's template id (610-616) for a line type 1-14; 0 outside.
int PitchDialogId(int lineType);

class CPrintLinePage : public CPrintPage {
  Q_OBJECT
 public:
  explicit CPrintLinePage(PrintSheetEnv& env, QWidget* parent = nullptr);
  bool OnKillActive() override;
  void Refill(int select);
  void EditRow(int row);
  void OnAllStandard();
  void OnSetDefaults();
  void OnOpenTemplate();

  QTreeWidget* list = nullptr;
  // Runs a pitch dialog (tests answer it); unset: the dialog.
  std::function<int(class CPitchDlg& dlg)> runPitch;
};

// One pitch dialog; its layout (610-616) follows the line type's count.
class CPitchDlg : public CKeyUnitDlg {
  Q_OBJECT
 public:
  CPitchDlg(int lineType, const tagLINETYPE& record, QWidget* parent = nullptr);
  void OnInitDialog() override;
  void accept() override;
  int LineType() const { return lineType_; }
  int BoxCount() const { return count_; }

  tagLINETYPE record;
  std::vector<QLineEdit*> boxes;
  std::function<void()> beep;

 private:
  int lineType_;
  int count_;
};

}  // namespace tv
