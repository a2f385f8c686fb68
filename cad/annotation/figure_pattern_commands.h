#pragma once
// The figure-pattern commands of the family "図形パターンを描く": the
// remembered part file's figure is tiled over an outline and cut at it
// (figure_pattern.h).  The diagonal pattern takes the outline as two
// corners of a rectangle, then the placement position of one copy.
//
//   FigurePatternCommands patterns(engine, snap, selection);
//   patterns.Hooks().loadFigure = …;   // the part file into a figure
//   patterns.Register(docCommands);

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/annotation/figure_pattern.h"
#include "cad/commands/command_set.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;

// Status message of a figure without lines and circles.
inline constexpr unsigned kStatusFigurePatternEmpty = 900;

struct FigurePatternHooks {
  // Whether a part file is remembered.  Default: false.
  std::function<bool()> partFileExists;
  // The part dialog; true on OK.  Default: false (the family ends).
  std::function<bool()> choosePartFile;
  // The remembered part's lines and circles (base point at (0, 0)), its
  // extents and the pattern factors; false when the file gave nothing.
  // Default: false.
  std::function<bool(FigurePatternFigure*)> loadFigure;
  // The pattern angle in drawing terms (degrees).  Default: 0.
  std::function<double()> patternAngle;
  // The drag preview of the figure at the placement step (it returns the
  // drag kind to show).  Default: none (the snapped cursor).
  std::function<int()> showPlacement;
  // The option bar's current values into the settings.  Default: nothing.
  std::function<void()> takeOptions;
};

class FigurePatternCommands : public CommandSet {
 public:
  FigurePatternCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  FigurePatternHooks& Hooks() { return m_hooks; }
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // The sub-command the family restarts (0 diagonal .. 3 traced).
  int mode = 0;

  // The figure to tile: false (message 900) when it has no line and no
  // circle.
  bool LoadFigurePattern(FigurePatternFigure* figure);
  // Tiles the figure over the closed outline of `vertices` with the base
  // point `base`; false when nothing could be tiled or the tiling stopped.
  bool TileOverOutline(const std::vector<tagBPOINT>& vertices, const FigurePatternFigure& figure,
                       const tagBPOINT& base);

  void OnFigurePattern();
  void OnDiagonalFigurePattern();
  void StepDiagonalFigurePattern(int event);

 private:
  void PromptDiagonal();
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }

  FigurePatternHooks m_hooks;
  int m_lastMade = -1;  // non-negative after a diagonal pattern was made
};

}  // namespace tv
