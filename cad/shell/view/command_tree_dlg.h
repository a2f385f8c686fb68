#pragma once
// The command tree's settings (command 33080, template 527 "コマンド ツリーの
// 設定"): which menu groups the standard tree shows and in which order, and
// the tree options.  The group lists act on the tree list at once; the
// caller applies the check boxes with ApplyTreeSettings (command_tree_model.h).
#include <array>

#include "cad/shell/view/command_tree_model.h"
#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QListWidget;
class QPushButton;

namespace tv {

inline constexpr int kDlgUserTree = 527;
inline constexpr int kIdcTreeAvailable = 1444;
inline constexpr int kIdcTreeList = 1445;
inline constexpr int kIdcTreeAdd = 1348;
inline constexpr int kIdcTreeRemove = 1250;
inline constexpr int kIdcTreeUp = 1349;
inline constexpr int kIdcTreeDown = 1350;
inline constexpr int kIdcTreeStandard = 1332;
inline constexpr int kIdcTreeCollapse = 1442;
inline constexpr int kIdcTreeExpand = 1725;
inline constexpr int kIdcTreeLarge = 1628;
inline constexpr int kIdcTreeLeft = 1576;
inline constexpr int kIdcTreeTabSwitch = 1783;
inline constexpr int kIdcTreeRememberTab = 1325;

class CUserTreeDlg : public CBaseDialog {
  Q_OBJECT
 public:
  // values: the options shown, and the check boxes when the dialog closes
  // (either way); tree: the application's tree list, changed at once.
  CUserTreeDlg(TreeSettingsValues& values, std::array<int, kTreeListSize>& tree,
               QWidget* parent = nullptr);
  bool ListChanged() const { return lists_.Changed(); }
  void done(int r) override;

  void OnAdd();
  void OnRemove();
  void OnUp();
  void OnDown();
  void OnStandard();

 private:
  void Fill(int availableRow, int treeRow);
  void UpdateButtons();
  TreeSettingsValues& values_;
  UserTreeLists lists_;
  QListWidget* available_ = nullptr;
  QListWidget* tree_ = nullptr;
  QPushButton *add_ = nullptr, *remove_ = nullptr, *up_ = nullptr, *down_ = nullptr;
  QCheckBox *collapse_ = nullptr, *expand_ = nullptr, *large_ = nullptr, *left_ = nullptr,
            *tab_ = nullptr, *remember_ = nullptr;
};

// Runs the dialog; true when it closed with OK.  values holds its check
// boxes afterwards; listChanged whether the tree list changed.
bool RunUserTreeDialog(TreeSettingsValues& values, std::array<int, kTreeListSize>& tree,
                       bool& listChanged, QWidget* parent);

}  // namespace tv
