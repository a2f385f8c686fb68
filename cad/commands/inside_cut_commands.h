#pragma once
// 内側切取り: removes the parts of lines, polylines, circles and arcs that
// lie inside a closed outline.  The outline comes from picked outline
// figures (外周線切取り), clicked corner points (外周点切取り) or a trace
// from one picked figure (自動切取り); the hatch region engine
// (cad/annotation/hatch_engine.h) turns it into the region the figures are
// clipped against.  Ellipses, curves and the other kinds are not cut.
//
//   InsideCutCommands cuts(engine, snap, selection);
//   cuts.Register(docCommands);

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "cad/engine/command_set.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;
class HatchEngine;
class HatchCommands;
class OutlineChain;

// The entities an inside cut clips, by index.
struct InsideCutTargets {
  std::vector<int> lines, polylines, circles;
};

// Cuts the targets by the prepared region of `region`: lines and arcs lose
// their inside parts (a line or arc kept whole stays as it is; arcs are
// cut by ClipCircleToOutline, figure_pattern_clip.h), every polyline
// touched is replaced by free lines carrying its link (its outside pieces
// and untouched segments).  Polyline segment lines among the lines are
// left to their polyline.  Changes are logged in the caller's undo step;
// false when an append failed (what was done so far stays).
bool CutTargetsInsideOutline(CDrawDoc& doc, const HatchEngine& region,
                             const InsideCutTargets& targets);

struct InsideCutHooks {
  // The option bar's current values into the program's option values.
  std::function<void()> takeOptions;
};

class InsideCutCommands : public CommandSet {
 public:
  InsideCutCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);
  ~InsideCutCommands();

  InsideCutHooks& Hooks() { return m_hooks; }
  OutlineChain& Chain();

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // Builds the outline from the chain and cuts inside it; false when the
  // chain gives no outline (nothing changes, the picks stay).  The work
  // edges are gone afterwards either way.
  bool FinishOutlineCut();
  // The cut, with the region of `region` prepared: selects what the
  // outline's box touches (beside the present picks) and clips it, in one
  // undo step.  False when an append failed.
  bool CutInsideOutline(HatchEngine& region);
  // The present picks as targets: lines sorted, the owners of picked
  // polyline segments added to the polylines, circles sorted.
  InsideCutTargets PrepareOutlineCutPicks();

 private:
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  bool Begin(int command, int prompt, int drag);
  void SyncChainSettings();
  void OnInsideCut();
  void OnCutByOutlineLines();
  void OnCutByOutlinePoints();
  void OnAutoCut();
  void StepCutByOutlineLines(int event);
  void StepCutByOutlinePoints(int event);
  void StepAutoCut(int event);
  void FinishPointOutline();
  void PromptLines();
  void PromptPoints();
  void PromptTraced();

  InsideCutHooks m_hooks;
  // The outline builder shared with the hatch commands (its chain and its
  // outline points); it is never registered.
  std::unique_ptr<HatchCommands> m_outline;
};

}  // namespace tv
