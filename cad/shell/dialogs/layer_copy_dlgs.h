#pragma once
// The dialogs that start the whole-layer operations by number: 602
// "レイヤ移動・コピー" (`CLayerCopyDlg`, command 32952) and 698 "レイヤ削除"
// (`CLayerDeleteDlg`, command 33488), their loops (each opens again after
// a refusal or a deletion until it is closed), and the registration of the
// layer dialogs' commands 32796, 33213, 32952 and 33488 on the frame.
#include <functional>

#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace tv {

class CDrawApp;
class CMainFrame;
class CommandMap;
class DrawSession;

// Results that start the split display.
inline constexpr int kLayerSplitCommand = 33000;
inline constexpr int kLayerGroupSplitCommand = 33100;

struct LayerCopyValues {
  int copy = 0;  // 0 move, 1 copy
  int groupNames = 0;  // 0 "変更なし", 1 "移動", 2 "コピー"
  int layerNames = 0;
  int sourceGroup = 0, destGroup = 0;  // -1: none chosen
  int sourceLayer = 0, destLayer = -1;
  int target = 1;  // 0 layer group, 1 layer
};

class CLayerCopyDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CLayerCopyDlg(const LayerCopyValues& v, QWidget* parent = nullptr);
  // 0 closed, 33000 / 33100 split display, 33197 groups, 33198 layers.
  int Result() const { return result_; }
  const LayerCopyValues& Values() const { return v_; }
  // "実行(&X)" is enabled.
  bool CanExecute() const;
  void Execute();
  void SplitDisplay();
  QComboBox* Combo(int id) const;
  QRadioButton* TargetRadio(int target) const { return target ? layerTarget_ : groupTarget_; }
  QRadioButton* CopyRadio() const { return copyRadio_; }
  QPushButton* ExecuteButton() const { return execute_; }

 private:
  void Take();
  void UpdateEnabling();
  LayerCopyValues v_;
  int result_ = 0;
  QRadioButton *moveRadio_ = nullptr, *copyRadio_ = nullptr;
  QRadioButton *groupTarget_ = nullptr, *layerTarget_ = nullptr;
  QComboBox *groupNames_ = nullptr, *layerNames_ = nullptr;
  QComboBox *srcGroup_ = nullptr, *dstGroup_ = nullptr, *srcLayer_ = nullptr, *dstLayer_ = nullptr;
  QPushButton* execute_ = nullptr;
};

struct LayerDeleteValues {
  int target = 1;  // 0 layer group, 1 layer, 2 hidden layers
  int group = 0;
  int layer = 0;
  bool deleteGroupName = false;
  bool deleteLayerNames = false;
};

class CLayerDeleteDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CLayerDeleteDlg(const LayerDeleteValues& v, QWidget* parent = nullptr);
  // 0 closed, 1 group, 2 layer, 3 hidden layers, 33000 / 33100.
  int Result() const { return result_; }
  const LayerDeleteValues& Values() const { return v_; }
  void Execute();
  void SplitDisplay();
  QComboBox* GroupCombo() const { return group_; }
  QComboBox* LayerCombo() const { return layer_; }
  QRadioButton* TargetRadio(int target) const { return targets_[target]; }
  QCheckBox* GroupNameCheck() const { return groupName_; }
  QCheckBox* LayerNameCheck() const { return layerName_; }

 private:
  void Take();
  void UpdateEnabling();
  LayerDeleteValues v_;
  int result_ = 0;
  QRadioButton* targets_[3] = {};
  QComboBox *group_ = nullptr, *layer_ = nullptr;
  QCheckBox *groupName_ = nullptr, *layerName_ = nullptr;
};

// What the two loops need beside the session.
struct LayerOpServices {
  // One run of a dialog: its result and values (tests script it).
  std::function<int(LayerCopyValues&)> runCopyDialog;
  std::function<int(LayerDeleteValues&)> runDeleteDialog;
  std::function<void()> endCommand;
  std::function<void(int command)> postCommand;
};

// 32952: the move dialog until an operation succeeds or it is closed.
void RunLayerMove(DrawSession& session, QWidget* parent, const LayerOpServices& svc);
// 33488: the delete dialog until it is closed.
void RunLayerDelete(DrawSession& session, QWidget* parent, const LayerOpServices& svc);

// 32796, 33213, 32952 and 33488 on the frame's map, on the frame's drawing.
void RegisterLayerDialogCommands(CommandMap& map, CMainFrame& frame, CDrawApp& app);

}  // namespace tv
