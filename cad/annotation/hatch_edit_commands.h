#pragma once
// The commands that edit existing hatches.
//
// Draw order (the entity menu's "順序" items on a hatch): "最前面へ" makes the
// hatch the last live hatch of the store (drawn over every other), "最背面へ"
// the first, "前面へ" and "背面へ" exchange it with the next or previous live
// hatch; each move is one undo step of its own kind (UNDO_HATCH_TO_FRONT …).
//
// Cut-out (中ぬき): the hatch to cut is picked first, then the hole is given
// by two diagonal corners, by a chain of outline figures (optionally traced)
// or by clicked outline points; the hatch is replaced by a copy with the
// hole spliced in (hatch_cutout.h).
//
// "ハッチング変更" gives the picked hatches the current pattern, angle or
// both; "ハッチング線分化" replaces them by their pattern lines (in the
// hatch's group, or a new one); "ハッチング頂点" moves a vertex between two
// straight edges or inserts one into a straight edge.  Every change is one
// undo step and replaces the record (the old stays in the store, deleted).
//
//   HatchEditCommands hatchEdit(engine, snap, selection);
//   hatchEdit.Register(docCommands);

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;
struct OptionValues;
struct DragDisplayFields;
class OutlineChain;

// The entity menu's order items on a hatch.
inline constexpr int kCmdHatchToFront = 33242;  // "最前面へ(&T)"
inline constexpr int kCmdHatchToBack = 33243;  // "最背面へ(&K)"
inline constexpr int kCmdHatchForward = 33244;  // "前面へ(&F)"
inline constexpr int kCmdHatchBackward = 33245;  // "背面へ(&B)"

struct HatchEditHooks {
  // Reads the option bar into the option values before a command starts
  // or acts.  Unset: the values stay as they are.
  std::function<void()> takeOptions;
  // The hatch the entity menu was opened on; -1 none.
  std::function<int()> contextHatch;
  // The drag display's fields (the vertex commands' second rubber line).
  DragDisplayFields* dragFields = nullptr;
  // The two pitches of the pattern setting of a kind (0-8), in place.
  // Unset: the program's pattern settings (HatchSettingAt).
  std::function<void(int kind, double pitch[2])> patternPitches;
};

// Converts every live picked hatch (the selection's hatch list) except
// solid fills and dot screens into lines of its pattern: the lines take the
// hatch's attributes and its group or part link, or a new group (logged as
// added) for a hatch without one; the hatch is logged as deleted.  The
// first converted hatch starts a new undo step when *newStep is true (it
// is then cleared), the others join it.  False when an outline could not
// be built or a line could not be stored (later hatches stay).  *converted
// counts the hatches converted.
bool ConvertHatchesToLines(CDrawDoc& doc, std::vector<int> hatches, bool* newStep,
                           int* converted = nullptr);

class HatchEditCommands : public CommandSet {
 public:
  HatchEditCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);
  ~HatchEditCommands();

  HatchEditHooks& Hooks() { return m_hooks; }
  // The option values the commands read (default: the program's).
  void SetOptions(OptionValues* options);

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // Moves hatch #hatch as the order command says (kCmdHatchToFront …) and
  // logs the move; the number of exchanges made (0: nothing moved, nothing
  // logged).  The caller redraws the view.
  int MoveHatchInOrder(int command, int hatch);
  // Gives the live picked hatches the current pattern (mode 0), angle (1)
  // or both (2); the number of hatches replaced.
  int ChangePickedHatches(int mode);

 private:
  OptionValues& Options();
  void TakeOptions();
  void OnHatchDrawOrder(int command);
  void OnHatchCutout();
  void OnCutout(int command);
  void OnChangeHatch();
  void OnHatchToLines();
  void OnHatchVertex(int command);
  void StepDiagonalCutout(int event);
  void StepPointsCutout(int event);
  void StepChainCutout(int event, bool traced);
  void StepChangeHatch(int event);
  void StepHatchToLines(int event);
  void StepHatchVertex(int event, bool move);
  void CutoutPrompt();
  void VertexPrompt(bool move);
  bool PickHatchToEdit();
  void UnpickHatch();
  void FinishPointsCutout();
  void FinishChainCutout();
  OutlineChain& Chain();

  HatchEditHooks m_hooks;
  OptionValues* m_options = nullptr;
  int m_command = 0;  // the running cut-out or vertex command
  int m_hatch = -1;  // the picked hatch
  bool m_justCut = false;  // the last step made a cut (the step back returns to its corner)
  tagBPOINT m_first{0, 0};  // the first corner
  std::vector<tagBPOINT> m_points;  // the hole's clicked points
  int m_vertexPlace = -1;  // the picked vertex or edge start (element place)
  // The hole's outline chain (in the pick lists; it keeps the trace reference).
  std::unique_ptr<OutlineChain> m_chain;
};

}  // namespace tv
