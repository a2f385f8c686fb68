#pragma once
// The print dialog of option pages ("印刷"): which pages (all pages of the
// kind or the current one), the date stamp, colour or one colour, and the
// printer part shared with Lumeno7 (name, paper, orientation, set-up).
#include "browser/app/print_dlgs.h"

class QButtonGroup;
class QCheckBox;

namespace orvix {

class CPrintOptDlg : public lm::CPrintBaseDlg {
  Q_OBJECT
 public:
  CPrintOptDlg(QPrinter* printer, QWidget* parent = nullptr);
  // In before OnInitDialog, out after OK.  -1: no radio chosen.
  int scope = -1;  // 0 all pages, 1 the current page
  int printDate = 0;
  int colour = -1;  // 0 one colour, 1 colour
  void OnInitDialog();
  void accept() override;

  QButtonGroup* ScopeRadios() const { return scope_; }
  QButtonGroup* ColourRadios() const { return colour_; }
  QCheckBox* DateCheck() const { return date_; }

 private:
  QButtonGroup* scope_ = nullptr;
  QButtonGroup* colour_ = nullptr;
  QCheckBox* date_ = nullptr;
};

}  // namespace orvix
