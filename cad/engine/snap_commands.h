#pragma once
// The snap and selection mode commands: menu, tool-bar and key commands
// that switch the snap modes of the snap engine (lasting and one-shot
// modes, the pending two-click modes, the next/previous mode cycle, the
// offset mode, the grid snap) and the selection modes of picking and area
// selection (group mode, continuous picking, area criterion), with their
// update handlers (checked, enabled).  The selection modes are those of
// the selection settings (selection.h); the snap modes the snap engine's.

#include <functional>
#include "cad/res/ids/command_ids.h"

namespace tv {

class CommandMap;
class SnapEngine;
struct CmdUI;

// Command ids besides the snap modes of snap.h.
inline constexpr int kCmdOnFigureOnce = ID_SNAP_ON_FIGURE_ONCE;  // 図形上1度
inline constexpr int kCmdMidPointOnce = ID_SNAP_MIDPOINT_ONCE;  // 中点1度
inline constexpr int kCmdCentreOnce = ID_SNAP_CENTER_ONCE;  // 中心点1度
inline constexpr int kCmdEighthOnce = ID_SNAP_EIGHTH_POINT_ONCE;  // 円周8分点1度
inline constexpr int kCmdTextPointOnce = ID_SNAP_TEXT_BASE_POINT_ONCE;  // 文字基準点1度
inline constexpr int kCmdDimEndSnap = ID_SNAP_DIMENSION_END;  // 寸法端点
inline constexpr int kCmdDimEndOnce = ID_SNAP_DIMENSION_END_ONCE;  // 寸法端点1度
inline constexpr int kCmdTwoPoints = ID_SNAP_BETWEEN_TWO_POINTS;  // 2点間
inline constexpr int kCmdTwoPointsOnce = ID_SNAP_BETWEEN_TWO_POINTS_ONCE;  // 2点間1度
inline constexpr int kCmdVirtualCross = ID_SNAP_VIRTUAL_INTERSECTION;  // 仮想交点
inline constexpr int kCmdVirtualCrossOnce = ID_SNAP_VIRTUAL_INTERSECTION_ONCE;  // 仮想交点1度
inline constexpr int kCmdCancelPending =
    ID_CANCEL_VIRTUAL_INTERSECTION;  // 仮想交点の取消 (internal)
inline constexpr int kCmdGridSnap = ID_SNAP_GRID;  // グリッド
inline constexpr int kCmdEndAndGrid = ID_SNAP_END_INTERSECTION_AND_GRID;  // 端交点とグリッド
inline constexpr int kCmdNextSnapMode = ID_NEXT_SNAP_MODE;  // 次の点検出モード
inline constexpr int kCmdPrevSnapMode = ID_PREVIOUS_SNAP_MODE;  // 前の点検出モード
inline constexpr int kCmdOffsetMode = ID_SNAP_OFFSET;  // オフセット
inline constexpr int kCmdOffsetOnce = ID_SNAP_OFFSET_ONCE;  // オフセット モード1度
inline constexpr int kCmdSingleFigureMode = ID_PICK_SINGLE_MODE;  // 個別図形モード
inline constexpr int kCmdContinuousPick = ID_CONTINUOUS_PICK_MODE;  // 連続指定モード
inline constexpr int kCmdAreaInside = ID_AREA_MODE_INSIDE;  // 完全内部モード
inline constexpr int kCmdAreaPartly = ID_AREA_MODE_PARTLY_INSIDE;  // 部分内部モード

class SnapModeCommands {
 public:
  explicit SnapModeCommands(SnapEngine& snap);

  // ---- selection modes -----------------------------------------------------------------------
  // The program's selection settings (the snap engine's command engine's
  // Settings().selection), which the command engine and the area selection
  // read.
  int& nAreaMode;  // area criterion: 1 fully inside, 2 partly inside
  int& bGroupMode;  // a click on a grouped entity picks the whole group or part
  int& bContinuousPick;  // picks accumulate until the selection end
  // The application setting that enables "連続指定モード".
  bool bContinuousPickAllowed = true;

  // The grid: whether "グリッド" is enabled (grid shown or the grid
  // setting on) and showing it.  Defaults: enabled, nothing shown.
  std::function<bool()> gridAvailable;
  std::function<void()> showGrid;
  // Called when "文字基準点" became or stopped being the snap mode (texts
  // show their frames and centre crosses while it is).
  std::function<void()> textPointModeChanged;

  // ---- operations --------------------------------------------------------------------------
  void SelectSnapMode(int mode);
  void SetSnapOnce(int mode);
  void ToggleTwoPointMode(bool bCancelVirtual);

  // Runs a command of this family, then stores the lasting snap modes
  // (SnapEngine::StoreSettings); false for any other id.
  bool OnCommand(int id);
  // Fills enabled and checked for a command of this family; false for any
  // other id.
  bool OnUpdate(int id, bool* enabled, bool* checked) const;
  // Every command id handled here.
  static const int* CommandIds(int* count);
  // Registers the handlers and update handlers in a map (the application's).
  void Register(CommandMap& map);

 private:
  void SendCancelIfVirtual();
  void SetupVirtualPending();
  void CycleMode(bool forward);
  bool Run(int id);

  SnapEngine& m_snap;
};

}  // namespace tv
