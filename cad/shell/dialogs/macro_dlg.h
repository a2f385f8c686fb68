#pragma once
// The macro window "マクロの記録/実行/編集" (589): the steps of the macro
// in a two-column list and the tool bar of the macro controller's buttons.
// Modeless; created hidden with the main window and shown by the macro
// commands.  The logic is cad/shell/custom/macro_run.h.
#include <functional>

#include "cad/shell/widgets/dialog_base.h"

class QAction;
class QToolBar;

namespace tv {

class CListCtrlEx;
class MacroController;
struct tagCUSTOMITEM;

class CMacroDlg : public CModelessDialog {
  Q_OBJECT
 public:
  CMacroDlg(MacroController& macro, QWidget* parent);

  // Refills the list, the buttons and the caption from the controller.
  void Refresh();
  // The custom item dialog of "追加" and "編集" (unset: nothing is added).
  std::function<bool(tagCUSTOMITEM* item)> editItem;

  CListCtrlEx* List() const { return list_; }
  // The tool-bar button of a control id (1669-1674, 1670, 1348, 1289,
  // 1250, 1349, 1350).
  QAction* Button(int id) const;

 protected:
  void reject() override;  // Escape
  void closeEvent(QCloseEvent* e) override;

 private:
  MacroController& macro_;
  CListCtrlEx* list_;
  QToolBar* bar_;
  bool refreshing_ = false;
};

}  // namespace tv
