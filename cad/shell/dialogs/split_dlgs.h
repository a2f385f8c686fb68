#pragma once
// The split display's question box "部分図も削除する" (`CDivSubfigDlg`,
// template 677): the question of a move or delete of a partial drawing's
// entities with the warning icon, the check that deletes the partial
// drawing itself as well, and the buttons "はい" and "いいえ".  Its hooks
// for the split commands (and their rename dialogs) are installed by
// InstallSplitDialogs.
#include <string>

#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QLabel;

namespace tv {

class SplitDisplayCommands;

class CDivSubfigDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CDivSubfigDlg(QWidget* parent = nullptr);
  std::string m_strText;  // the question (CP932)
  bool m_bDeleteSubfig = false;  // "部分図も削除する(&D)"
  QCheckBox* DeleteCheck() const { return check_; }
  QLabel* TextLabel() const { return text_; }
  void accept() override;

 protected:
  void OnInitDialog() override;

 private:
  QLabel* text_ = nullptr;
  QCheckBox* check_ = nullptr;
};

// Runs the question over *check (in and out); true for "はい".
bool RunDivSubfigDialog(const std::string& text, bool* check, QWidget* parent);

// The split commands' dialogs over a parent window: the question box, "レ
// イヤ名" for a layer's names and "レイヤグループ名" for a group's or a
// partial drawing's name.
void InstallSplitDialogs(SplitDisplayCommands& split, QWidget* parent);

}  // namespace tv
