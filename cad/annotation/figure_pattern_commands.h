#pragma once
// The figure-pattern commands of the family "図形パターンを描く": the
// remembered part file's figure is tiled over an outline and cut at it
// (figure_pattern.h).  The outline is given as for a hatch: two corners
// of a rectangle (対角), a chain of picked outline figures (外周線), clicked
// outline points (外周点) or a trace from picked boundary figures (自動);
// then the placement position of one copy.  The chain and the points are
// built by the hatch commands' outline routines over the shared picks.
//
//   FigurePatternCommands patterns(engine, snap, selection);
//   patterns.Hooks().loadFigure = …;   // the part file into a figure
//   patterns.Register(docCommands);

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "cad/annotation/figure_pattern.h"
#include "cad/engine/command_set.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class HatchCommands;
class SnapEngine;

// Status message of a figure without lines and circles.
inline constexpr unsigned kStatusFigurePatternEmpty = 900;

// The entity kind bit of kind number n for the area selection's walk over
// the kinds: 2 (any line, polyline segments too), FIG_LINE, FIG_POLYLINE,
// FIG_CIRCLE, FIG_ELLIPSE, FIG_POINT, FIG_TEXT, FIG_DIM, FIG_ANGDIM,
// FIG_LEADER, FIG_BALLOON, FIG_HATCH, FIG_CURVE; -1 from n = 13 on (and
// below 0), which ends the walk.
int FigKindBit(int n);

// Drops the figure's lines and circles of line type 10 (the Jw_cad parts'
// auxiliary figures, which a pattern leaves out).
void DropLineType10DragFigures(FigurePatternFigure* figure);

struct FigurePatternHooks {
  // Whether a part file is remembered.  Default: false.
  std::function<bool()> partFileExists;
  // The part dialog; true on OK.  Default: false (the family ends).
  std::function<bool()> choosePartFile;
  // Whether the remembered part is a Jw_cad part (its line type 10
  // figures are left out).  Default: false.
  std::function<bool()> isJwPart;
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
  // The settings into the option bar (angle, factor, part name) when a
  // command starts.  Default: nothing.
  std::function<void()> refreshOptions;
};

class FigurePatternCommands : public CommandSet {
 public:
  FigurePatternCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);
  ~FigurePatternCommands();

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
  // The same over outline elements (vertices and arc centres, one closed
  // path).
  bool TileOverElements(const std::vector<tagHATCHEDGE>& elements,
                        const FigurePatternFigure& figure, const tagBPOINT& base);
  // The chain's outline tiled with the figure at `base`: false when the
  // chain gives no closed outline (the chain stays for more picks and the
  // step goes back to the picking step saved at the finish); otherwise
  // the picks are cleared, whether or not anything was made.
  bool PlaceChainFigurePattern(const FigurePatternFigure& figure, const tagBPOINT& base);
  // Releases what one placement attempt used: the drag figures of the
  // preview and the outline's work state.
  void EndFigurePatternOutline();

  // The bar's part-name button: the part dialog, then the bar and the
  // placement preview follow the new part.
  void OnPartNameButton();

  void OnFigurePattern();
  void OnDiagonalFigurePattern();
  void OnOutlineFigurePattern();
  void OnOutlinePointsFigurePattern();
  void OnTracedFigurePattern();
  void StepDiagonalFigurePattern(int event);
  void StepOutlineFigurePattern(int event) { StepChainFigurePattern(event, false); }
  void StepOutlinePointsFigurePattern(int event);
  void StepTracedFigurePattern(int event) { StepChainFigurePattern(event, true); }
  // Whether one of the four figure-pattern commands runs.
  bool Running() const;

 private:
  void PromptCurrent();
  bool Begin(int command, int prompt, int drag);
  void SyncChainSettings();
  void StepChainFigurePattern(int event, bool traced);
  void PromptDiagonal();
  void PromptChain(bool traced);
  void PromptPoints();
  int PlacementDrag();
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }

  FigurePatternHooks m_hooks;
  // The outline builder shared with the hatch commands (its chain, the
  // close request and the outline points); it is never registered.
  std::unique_ptr<HatchCommands> m_outline;
  int m_lastMade = -1;  // non-negative after a diagonal pattern was made
  int m_savedStep = 1;  // the picking step before the placement step (-1)
  bool m_clickClosed = false;  // the points' outline was closed by a click
};

}  // namespace tv
