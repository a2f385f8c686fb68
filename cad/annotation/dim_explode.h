#pragma once
// Dissolving dimension figures (dimensions, angular dimensions, leaders and
// balloons) into plain entities, or only taking their value texts out as
// separate texts.
//
// ExplodeDimensions works on the live entries of the pick lists; the
// command "寸法図形を解く" (and its one-shot on the figure under the
// cursor) fills them, the rectangle cut calls it for the figures crossing
// its border.  The pieces of one figure share its group (or a new one).
//
//   DimBuildEnv env(doc, dims);
//   bool newStep = true;
//   ExplodeDimensions(env, selection.lists, &newStep, false, false);

#include <cstddef>
#include <vector>

#include "cad/annotation/dim_command_set.h"

namespace tv {

class CommandMap;
class PickLists;

// Walks the picked dimensions, angular dimensions, leaders and balloons
// (each list from its last entry to its first, dead entries skipped) and
// replaces each figure by its pieces in one group: the figure's own group
// when it has one, else a new group logged as added.  useKindAttrs: the
// pieces take the attribute rows of env (env.rowAttributes), else the
// figure's layer, partial drawing and colour.  valueOnly: only the shown
// text is taken out as a text entity (the figure stays, without text);
// figures without a shown text are left alone.  Every processed entry is
// marked dead.  The records join one undo step (the caller's when a guard
// is open); *newStep becomes false once anything was logged.  1, or 0 when
// a piece could not be stored (what was done stays logged).
int ExplodeDimensions(DimBuildEnv& env, PickLists& picks, bool* newStep, bool useKindAttrs,
                      bool valueOnly);

// Figures ExplodeDimensions acts on: their pick mask.
inline constexpr int kDimFigureMask = 0xF000;

// The command "寸法図形を解く" (pick or range) and the one-shot of the
// view's menu on the figure under the cursor.
class DimExplodeCommands : public DimCommandSet {
 public:
  DimExplodeCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // The one-shot: when the figure (kind, index) may be edited, interrupts
  // the running command, explodes the figure completely (both options
  // off) in a new undo step and starts the interrupted command again.
  // False when the figure was refused.
  bool ExplodeFigureNow(int kind, int index);

  // The picked figures exploded in the caller's undo step (the rectangle
  // cut's hook): both options off.
  bool ExplodePicked();

 private:
  void OnExplodeDimensions();
  void StepExplodeDimensions(int event);
};

}  // namespace tv
