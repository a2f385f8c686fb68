#pragma once
// The fitting commands: a fitting of the option data placed in plan or
// section against a wall line or between two points (33118-33121), an
// elevation at a point or in a rectangle (33153, 33154), and the three
// commands a dropped symbol starts (33114-33116), which read the option
// file first.
//
//   FittingCommands fit(engine, snap, selection);
//   fit.Register(docCommands);
//   fit.Hooks().takeSizes = [] { … };   // depth and frame width of strip 538

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

#include "cad/engine/command_set.h"
#include "cad/parts/fit_draw.h"
#include "cad/parts/fit_option_data.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class DrawContext;

inline constexpr int kPromptFitPlanLine = 682;  // "[建具平面] 基準線を指定", then +1 … +4
inline constexpr int kPromptFitSectionLine = 687;  // "[建具断面] 基準線を指定", then +1 … +4
inline constexpr int kPromptFitElevation = 692;  // "[建具立面] 配置位置を指定"
inline constexpr int kPromptFitElevationRect = 693;  // "[建具立面] 建具立面の対角点を指定"
inline constexpr int kStripFitBase = 538;
inline constexpr int kStripFitPlace = 540;

// What the fitting commands ask of the outside.  Each may stay unset.
struct FittingHooks {
  // Strip 538's depth and frame width into the fitting settings (entering
  // steps 4 and 5).
  std::function<void()> takeSizes;
  // The check boxes and lists of the shown strip into the fitting settings
  // (every placement and preview).
  std::function<void()> takeFlags;
  // After the data was read: the bar shows the settings again.
  std::function<void()> refreshOptions;
  // A note on the message line (CP932).
  std::function<void(const std::string&)> message;
  // The document's current text format (texts of elevations).
  std::function<int()> currentTextFormat;
};

class FittingCommands : public CommandSet {
 public:
  FittingCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  FittingHooks& Hooks() { return m_hooks; }
  FitOptionData& Data() { return m_data; }
  const FitPlanFrame& Frame() const { return m_frame; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  void OnFittingPlanDrop();
  void OnFittingSectionDrop();
  void OnFittingElevationDrop();
  void OnFittingPlanByLine();
  void OnFittingPlanByPoint();
  void OnFittingSectionByLine();
  void OnFittingSectionByPoint();
  void OnFittingElevation();
  void OnFittingElevationRect();

  // Step routines: event 1 a click, 0 a step back.
  void StepFittingByLine(int event);
  void StepFittingByPoint(int event);
  void StepFittingElevation(int event);
  void StepFittingElevationRect(int event);

  // The prompt of the plan and section steps.
  void FitShowPrompt();
  // The preview of drag modes 32 and 33 at a point (nothing when no
  // fitting command runs).
  void DrawPreview(DrawContext* dc, int mode, const tagBPOINT& point);
  // Commits the plan/section or elevation at a point (the steps' draw).
  void PlaceAt(const tagBPOINT& point);

 private:
  // The program's fitting settings.
  FitSettings& Fit();
  // Reads the option data for a drop (kind 1-3); false when nothing to draw.
  bool ReadDropped(int kind);
  // Data of kind for a menu command; false (with a note) when none.
  bool EnsureData(int kind);
  void Begin(int command);
  bool IsPlanCommand() const;
  int PromptBase() const;
  void SetBaseLine(const tagBLINE& line);
  void AfterBaseLine();
  void EnterPlacementStep(int step);
  // The strip shown, then the bar refreshed from the settings.
  void ShowStrip(int strip);
  // The end line's depth and frame width into the fitting settings, when
  // the data has them.
  void TakeEndSizes();
  // The plan/section or elevation of the running command at point.
  void DrawFitting(const tagBPOINT& point, FitEmitter& out);
  void TakeFlags() {
    if (m_hooks.takeFlags) m_hooks.takeFlags();
  }

  FittingHooks m_hooks;
  FitOptionData m_data;
  FitPlanFrame m_frame;
  tagBPOINT m_corner{};
  bool m_justPlaced = false;
};

}  // namespace tv
