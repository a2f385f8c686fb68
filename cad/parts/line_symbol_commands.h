#pragma once
// "線記号変形" (33117): places a line symbol of the option data (kind 4) by
// one of four input routines chosen from the symbol's codes: at a point or
// on a line's end (number 0), on a base line at a position (1), at the
// crossing of a base line and a second line (2), or scaled by two points
// (3).  Each placement is one group and one undo step.
//
//   LineSymbolCommands ls(engine, snap, selection);
//   ls.Register(docCommands);

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/command_set.h"
#include "cad/parts/fit_option_data.h"
#include "cad/parts/line_symbol.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class DrawContext;

inline constexpr int kPromptLsBaseLine = 694;  // "[線記号変形] 基準線を指定"
inline constexpr int kPromptLsPosition = 695;  // "[線記号変形] 位置を指定"
inline constexpr int kPromptLsScale = 978;  // "[線記号変形] 倍率位置を指定"
inline constexpr int kStripLsBaseLine = 556;
inline constexpr int kStripLsPoint = 710;

struct LineSymbolHooks {
  // The bar's "倍率" (x, y; a zero part keeps the previous) and "角度"
  // (degrees, before the axis angle) into the state.
  std::function<void(double* sx, double* sy, double* angle)> takeOptions;
  // The bar shows the symbol's name (1570).
  std::function<void(const std::string& nameCp932)> showName;
  // The one-line text dialog (CText1Dlg) with a proposed text (CP932).
  std::function<bool(std::string& text)> textDialog;
  std::function<void(const std::string&)> message;
  std::function<int()> currentTextFormat;
};

class LineSymbolCommands : public CommandSet {
 public:
  LineSymbolCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  LineSymbolHooks& Hooks() { return m_hooks; }
  FitOptionData& Data() { return m_data; }
  LsState& State() { return m_state; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  void OnLineSymbol();
  // The four step routines; the engine's one entry dispatches by number.
  void StepLineSymbol(int event);
  void StepLineSymbolOnLine(int event);
  void StepLineSymbolLinePosition(int event);
  void StepLineSymbolIntersection(int event);
  void StepLineSymbolScaled(int event);
  // The preview of drag mode 34.
  void DrawPreview(DrawContext* dc, int mode, const tagBPOINT& point);

 private:
  bool PickBaseLine();
  void Draw(const tagBPOINT& point, bool commit, DrawContext* dc);
  void ShowPrompt();
  void StepBackToFirstPick();
  void TakeOptions();

  LineSymbolHooks m_hooks;
  FitOptionData m_data;
  LsState m_state;
};

}  // namespace tv
