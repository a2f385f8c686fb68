#pragma once
// The snap and selection mode commands: menu, tool-bar and key commands
// that switch the snap modes of the snap engine (lasting and one-shot
// modes, the pending two-click modes, the next/previous mode cycle, the
// offset mode, the grid snap) and the selection modes of picking and area
// selection (group mode, continuous picking, area criterion), with their
// update handlers (checked, enabled).  The selection modes are those of
// the selection settings (selection.h); the snap modes the snap engine's.

#include <functional>

namespace tv {

class CommandMap;
class SnapEngine;
struct CmdUI;

// Command ids besides the snap modes of snap.h.
inline constexpr int kCmdOnFigureOnce = 33201;     // 図形上1度
inline constexpr int kCmdMidPointOnce = 33202;     // 中点1度
inline constexpr int kCmdCentreOnce = 33225;       // 中心点1度
inline constexpr int kCmdEighthOnce = 33203;       // 円周8分点1度
inline constexpr int kCmdTextPointOnce = 33204;    // 文字基準点1度
inline constexpr int kCmdDimEndSnap = 33187;       // 寸法端点
inline constexpr int kCmdDimEndOnce = 32979;       // 寸法端点1度
inline constexpr int kCmdTwoPoints = 33122;        // 2点間
inline constexpr int kCmdTwoPointsOnce = 33171;    // 2点間1度
inline constexpr int kCmdVirtualCross = 33492;     // 仮想交点
inline constexpr int kCmdVirtualCrossOnce = 33493; // 仮想交点1度
inline constexpr int kCmdCancelPending = 33494;    // 仮想交点の取消 (internal)
inline constexpr int kCmdGridSnap = 32776;         // グリッド
inline constexpr int kCmdEndAndGrid = 33172;       // 端交点とグリッド
inline constexpr int kCmdNextSnapMode = 32988;     // 次の点検出モード
inline constexpr int kCmdPrevSnapMode = 32841;     // 前の点検出モード
inline constexpr int kCmdOffsetMode = 33075;       // オフセット
inline constexpr int kCmdOffsetOnce = 33099;       // オフセット モード1度
inline constexpr int kCmdSingleFigureMode = 32931; // 個別図形モード
inline constexpr int kCmdContinuousPick = 32944;   // 連続指定モード
inline constexpr int kCmdAreaInside = 32929;       // 完全内部モード
inline constexpr int kCmdAreaPartly = 32930;       // 部分内部モード

class SnapModeCommands {
 public:
  explicit SnapModeCommands(SnapEngine& snap);

  // ---- selection modes -----------------------------------------------------------------------
  // The program's selection settings (the snap engine's command engine's
  // Settings().selection), which the command engine and the area selection
  // read.
  int& nAreaMode;             // area criterion: 1 fully inside, 2 partly inside
  int& bGroupMode;            // a click on a grouped entity picks the whole group or part
  int& bContinuousPick;       // picks accumulate until the selection end
  // The application setting that enables "連続指定モード".
  bool bContinuousPickAllowed = true;

  // The grid: whether "グリッド" is enabled (grid shown or the grid
  // setting on) and showing it.  Defaults: enabled, nothing shown.
  std::function<bool()> gridAvailable;
  std::function<void()> showGrid;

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
