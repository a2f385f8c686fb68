#pragma once
// The tool-bar settings dialog (template 426 "ツールバー"): the six tool
// bars in a check list, the button-name and large-button switches, and the
// default set: "既定表示(&V)" checks the bars of the default set,
// "既定に設定(&D)" makes the checked bars the default set at once, and
// "閉じる" takes the checks as the bars' visibility.
#include <QStringList>

#include "cad/shell/frame/frame_input.h"
#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QListWidget;

namespace tv {

inline constexpr int kDlgToolBar = 426;
inline constexpr int kIdcToolBarList = 1243;  // "ﾂｰﾙﾊﾞｰの一覧(&T):"
inline constexpr int kIdcToolBarNames = 1259;  // "ﾎﾞﾀﾝ名を表示(&V)"
inline constexpr int kIdcToolBarLarge = 1682;  // "大きなﾎﾞﾀﾝ(&B)"
inline constexpr int kIdcToolBarShowDefault = 1332;  // "既定表示(&V)"
inline constexpr int kIdcToolBarSetDefault = 1480;  // "既定に設定(&D)"

class CToolBarDlg : public CBaseDialog {
  Q_OBJECT
 public:
  // names: the six bars' names in the frame's order.  The choice is read
  // now; "既定に設定(&D)" writes its default set at once, "閉じる" the rest.
  CToolBarDlg(ToolBarChoice& choice, const QStringList& names, QWidget* parent = nullptr);
  void accept() override;
  void OnShowDefault();
  void OnSetDefault();

 private:
  ToolBarChoice& choice_;
  QListWidget* list_ = nullptr;
  QCheckBox* names_ = nullptr;
  QCheckBox* large_ = nullptr;
};

// Runs the dialog modally.  Afterwards the choice holds what to apply:
// closed with "閉じる" the checks and the two switches; otherwise what it
// held before, except the default set, which "既定に設定(&D)" changes at
// once whichever way the dialog closes.  Always true (apply the choice).
bool RunToolBarDialog(ToolBarChoice& choice, const QStringList& names, QWidget* parent);

}  // namespace tv
