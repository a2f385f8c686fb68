#pragma once
// The linear dimension commands: between picked lines (with or without
// extension lines, parallel to a reference), between picked points with
// extension lines, and between two points.  Each step routine collects the
// chain points, extension lines, pick marks and highlighted lines and hands
// them to DimBuildChain (cad/annotation/dim_builders.h); one build is one
// undo step, and stepping back at step 1 takes the last build back.
//
//   DimCommands dims(engine, snap, selection);
//   dims.Register(docCommands);

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/annotation/dim_builders.h"
#include "cad/annotation/dim_preview.h"
#include "cad/engine/command_set.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;

// The option-bar values of the linear dimension commands.
struct DimLinearOptions {
  int parallel = 0;  // 平行 (strip 502): 32845 runs as 32846
  int spaced = 0;  // 補助線間隔 (strips 503, 504): 32843/32847 run as 32844/32848
  int extensionMode = 0;  // their mode button: 1 a total dimension, 2 progressive
  int dimLineBox = 1;  // 寸法線 (strip 505): 32849 draws the dimension line
};

struct DimCommandHooks {
  // The option bar's values into Options() and Settings() (after
  // readSettings).  Default: none.
  std::function<void()> takeOptions;
  // The dimension settings model into the builder settings.  Default: none.
  std::function<void(DimBuildSettings&)> readSettings;
  // The current text format.  Default: the document's current one.
  std::function<int()> currentTextFormat;
  // Row attributes of new entities.  Default: the current ones.
  std::function<void(DimRow, tagFIGHEAD*)> rowAttributes;
};

class DimCommands : public CommandSet {
 public:
  DimCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  DimCommandHooks& Hooks() { return m_hooks; }
  DimLinearOptions& Options() { return m_options; }
  // The builder settings the next build uses (after readSettings).
  DimBuildSettings& Settings() { return m_settings; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // The rubber figure of the running command with the cursor at p (world):
  // the chain's dimension lines up to the point the next pick would add,
  // the dimension line of 32849 from its start, the rubber line to the
  // dimension-line position.  False when the command shows none now.
  bool PreviewAt(const tagBPOINT& p, DimPreview* out);

 private:
  void OnLineExtensionDimension();
  void OnLineExtensionDimensionSpaced();
  void OnLineDimension();
  void OnLineDimensionParallel();
  void OnPointExtensionDimension();
  void OnPointExtensionDimensionSpaced();
  void OnTwoPointDimension();

  void StepLineExtensionDimension(int event);
  void StepLineExtensionDimensionSpaced(int event);
  void StepLineDimension(int event);
  void StepLineDimensionParallel(int event);
  void StepPointExtensionDimension(int event);
  void StepPointExtensionDimensionSpaced(int event);
  void StepTwoPointDimension(int event);

  bool Begin(int command, int prompt, int cursor);
  void Prompt(int prompt, int cursor);
  void TakeOptions();
  DimBuildEnv MakeEnv();
  void Reset();
  void BackAtFirstStep();
  // The last chain point and picked line (and, with mark, pick mark).
  void RemoveLastPick(bool mark);
  void UpdateCtrlHint();

  // A line picked at the click: its index (-1 none) and geometry.
  int PickLine(tagBLINE* line);
  // A line or a dimension's line under the click, highlighted; -1 none.
  int DimPickParallelReference(tagBLINE* line);
  // The first step of the commands measured along a reference: the
  // reference under the click becomes m_reference and the step moves on
  // to 2; false (nothing changed) when there is none.
  bool TakeReference(int& step);
  // Back in those commands before the chain: at the first step the last
  // build undone, at the second the reference dropped.  False at a later
  // step (nothing done).
  bool BackToReference(int& step);
  // The extension lines' start at the snapped click, marked; the step
  // moves on.
  void TakeExtensionStart(int& step);
  // The dimension line's position at the snapped click, marked; the step
  // moves on unless it falls on the extension lines' start.
  void TakeDimensionPosition(int& step);
  // Adds the chain point where `line` (index) crosses the construction
  // line; false when rejected.
  bool LineDimNextPoint(int index, const tagBLINE& line);
  // Picks a line for the chain (its point marked with `markPoints`).
  void TakeChainLine(int& step, bool markPoints);
  // Takes a clicked point for the point chain; a point added moves the step on.
  void TakeChainPoint(int& step, const tagBPOINT& p);
  // Adds the foot of p on the construction line; false when rejected.
  bool PointDimExtensionPoint(const tagBPOINT& p);
  bool AcceptChainPoint(const tagBPOINT& p);
  // Builds the chain with extension lines (variant 0 or 1, 2 or 3 for the
  // point commands) from offset direction u (unit, along the extension
  // lines, toward the dimension line), b and c.
  void ExtDimBuildAll(const tagBPOINT& u, double b, double c, int command);
  void ExtDimExtensionLines(DimBuildEnv& env, int count, const tagBPOINT& u, double b, double c,
                            double overshoot);
  void BuildChain(int command);
  void FinishExtension(int command, bool fixed);

  DimCommandHooks m_hooks;
  DimLinearOptions m_options;
  DimBuildSettings m_settings;

  // The run's collected input.
  std::vector<DimChainPoint> m_chain;
  std::vector<int> m_pickedLines;  // line indices, in picking order
  std::vector<tagBLINE> m_pickedGeom;
  tagBLINE m_construction{};  // the line chain points lie on
  tagBLINE m_reference{};  // 32846/32847/32848: the reference line
  tagBPOINT m_start{};  // extension-line start position
  tagBPOINT m_dimPos{};  // dimension-line position or side
  int m_lineStep = 1;  // the step where lines or points begin
  tagBPOINT m_twoStart{};  // 32849
  bool m_twoBuilt = false;
  // Extension lines start near their own measured lines (32844).
  bool m_useMeasured = false;
};

}  // namespace tv
