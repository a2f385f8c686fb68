#pragma once
// The corner commands: "角取り" cuts the corner of two lines with a chamfer
// line (by its length and angle, two setbacks, a setback and an angle, or
// an L-shaped notch) and trims the lines to it; "角丸め" joins two lines,
// circles or arcs with a fillet arc and trims them to it.  The first pick is
// the base; the second element is always trimmed, the base only with
// "最初の線も変更".  A length or radius of 0 joins the elements at their
// corner.  Each edit is one undo step; a step back right after it restores
// the elements and offers the base again.
//
//   CornerCommands corners(engine, snap, selection);
//   corners.Register(docCommands);

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

struct tagFIGLINE;
struct tagFIGCIRC;

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;
struct OptionValues;
struct CornerSettings;

// Takes the option bar's read-back values into the chamfer and round corner
// settings (CornerSettings of command_settings.h).
void TakeCornerOptions(CornerSettings& s, const OptionValues& v);

// A record for new geometry made from entity `index` of kind `sourceKind`
// (FIG_LINE or FIG_CIRCLE) as a record of `targetKind`: a line from a line
// copies the record (owner -1); a line from a circle, and a circle from a
// line, take state 1 and the attributes (a line's owner -1); a circle from
// a circle copies the record.  Returns 1; an index outside its store throws
// std::invalid_argument.
int MakeRecordFromEntity(int index, int sourceKind, tagFIGLINE* lineOut, CDrawDoc& doc,
                         int targetKind, tagFIGCIRC* circOut);

struct CornerCommandHooks {
  // The option bar's current texts into the settings.
  std::function<void()> takeOptions;
  // The strip's method and "最初の線も変更" without reading its fields
  // (a strip being switched may not show them): when a handler starts or
  // restarts a command.
  std::function<void()> takeModes;
  // A length in the user's unit in drawing units.  Default: the document's
  // scale and length unit.
  std::function<double(double)> unitToDrawing;
};

class CornerCommands : public CommandSet {
 public:
  CornerCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  CornerCommandHooks& Hooks() { return m_hooks; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

 private:
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  double Len(double v) const;
  void Prompt(bool chamfer);

  void OnChamfer();
  void OnRoundCorner();
  void StepChamfer(int event);
  void StepRoundCorner(int event);
  // Step 2 of each: true when the click made its edit (or was taken), false
  // when the command stays at step 2.
  bool ChamferSecond(int index, const tagBPOINT& p2);
  bool RoundSecond(int kind, int index, const tagBPOINT& p1);
  // Dissolves the polyline owning line `index` (logged) when it has one;
  // the free line `index` is then (DocLines::FreeLineOf), -1 when the
  // polyline could not be logged and stays whole.
  int DissolveOwner(int index);

  CornerCommandHooks m_hooks;
};

}  // namespace tv
