#pragma once
// The arc commands: the arc from its centre, start and end (its sense
// follows the cursor's path), the arc through three points or touching
// three lines, the arc from two end points and a radius (dialog 490), the
// quarter arc, and the two edits of a picked arc or elliptic arc: "円化"
// (the whole circle or ellipse) and "扇化" (a sector: the arc and two radii
// in one group).  Each result is one undo step; the life cycle is the line
// commands'.
//
//   ArcCommands arcs(engine, snap, selection);
//   arcs.Register(docCommands);
//   arcs.TrackCursor(world);   // on every mouse move over the view

#include <cstddef>
#include <functional>
#include <vector>

#include "cad/commands/arc_dialogs.h"
#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
struct DragDisplayFields;

// OptionValues::nArcKind, the option bar's radio buttons "中心点" (0),
// "通過点" (1), "半径" (2), picks the arc command the arc family runs;
// OptionCommandSettings::ArcHalfCircle keeps "半円" as last confirmed in
// dialog 490.

// The sense of the arc from centre C through start S while the cursor
// moves: -1 undecided, 0 counter-clockwise from S (the cursor first left S
// to the left of the segment C-S), 1 clockwise.  An undecided sense is
// taken from the cursor's side of C-S; a movement that crosses the segment
// C-S makes it undecided again (so the side after the crossing decides).
struct ArcSenseTracker {
  int flag = -1;
  bool hasLast = false;
  tagBPOINT last{0, 0};
  void Reset() {
    flag = -1;
    hasLast = false;
  }
  void Update(const tagBPOINT& centre, const tagBPOINT& start, const tagBPOINT& cursor);
};

// The arc about c through s, ended in the direction of e, running
// counter-clockwise from s (flag 0) or clockwise (flag 1): start and sweep
// in [0, 360).  The radius is |cs|.
tagBCIRC CmdArcFromCentre(const tagBPOINT& c, const tagBPOINT& s, const tagBPOINT& e, int flag);

// The arc through s, p and e: it runs between s and e and passes on p's
// side of the chord.  False when the points lie on one line (or two
// coincide).
bool CmdArcThroughThreePoints(const tagBPOINT& s, const tagBPOINT& e, const tagBPOINT& p,
                              tagBCIRC* out);

// The arc touching three lines a, b, c (clicked at s, e, p): the centre is
// where the bisectors of the corner a-c (arms towards s and p) and of the
// corner c-b (arms towards the first corner and e) meet; s, e and p become
// the touching points.  False when a corner or the crossing cannot be
// formed or the distances to the three lines differ by more than 0.001.
bool CmdArcTangentToThreeLines(const tagBLINE& a, const tagBLINE& b, const tagBLINE& c,
                               tagBPOINT* s, tagBPOINT* e, tagBPOINT* p, tagBCIRC* out);

// The arc of radius r between the ends s and e bulging towards the click:
// with half, centred at the midpoint and spanning the directions of the
// ends; otherwise through both ends, centred on the far side of the chord
// (the minor arc).  False when no circle of radius r passes through both
// ends.
bool CmdArcFromEndsRadius(const tagBPOINT& s, const tagBPOINT& e, double r, bool half,
                          const tagBPOINT& click, tagBCIRC* out);

// The quarter arc about c of radius r starting in the direction of t, or
// ending there when the click lies to the right of the line c-t.
tagBCIRC CmdQuarterArc(const tagBPOINT& c, const tagBPOINT& t, double r, const tagBPOINT& click);

// What the arc commands ask of the outside.  Each has a default.
struct ArcCommandHooks {
  // Dialog 490 opened near a world point: 1 (OK) with the data taken, 2
  // (Cancel).  Default: the engine host's RunDialog answer with the preset
  // data through its OK rule.
  std::function<int(CArc4DlgData&, const tagBPOINT& near)> runArc4Dialog;
  // A length in the user's unit in drawing units, and back.  Default: the
  // document's scale and length unit.
  std::function<double(double)> unitToDrawing;
  std::function<double(double)> drawingToUnit;
  // The option bar's current values into the settings.
  std::function<void()> takeOptions;
  // The drag display's fields (the rubber band's arc), or null.
  DragDisplayFields* dragFields = nullptr;
};

class ArcCommands : public CommandSet {
 public:
  ArcCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  ArcCommandHooks& Hooks() { return m_hooks; }

  // The handlers into the document's map by the handler names of the
  // command table, and the step routines into the engine.  Returns how many
  // handlers were registered.
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // The cursor moved to a world point: while the arc from the centre waits
  // for its end, the arc's sense follows the path (ArcSenseTracker) and the
  // rubber band's arc is updated.
  void TrackCursor(const tagBPOINT& world);
  // The sense the next end click of the arc from the centre takes (-1:
  // undecided, the click's side decides).
  int ArcSense() const { return m_sense.flag; }

 private:
  struct Input {
    tagBPOINT pt{0, 0};
    int kind = 0;
    int index = -1;
  };

  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  bool Begin(int command, int prompt, int drag);
  void Prompt(int prompt, int drag);
  double Len(double v) const;
  double ToUnit(double v) const;
  int RunArc4Dialog(CArc4DlgData& data, const tagBPOINT& near);
  int AppendArc(const tagBCIRC& arc);
  void UpdatePreview();
  Input FormInput(const tagBPOINT& cursor);
  void Highlight(int kind, int index);
  void Unhighlight(int kind);

  void OnArc();
  void OnArcThreePoints();
  void OnArcEndsRadius();
  void OnQuarterArc();
  void OnArcToCircle();
  void OnArcToSector();

  void StepArcCenter(int event);
  void StepArcThreePoints(int event);
  void StepArcEndsRadius(int event);
  void StepQuarterArc(int event);
  void StepArcToCircle(int event);
  void StepArcToSector(int event);

  // The picked arc or elliptic arc (mask 48) when editable and not whole;
  // its kind (FIG_CIRCLE or FIG_ELLIPSE), else -1.
  int PickPartialArc(int* kind);
  void MakeSector(int kind, int index);

  ArcCommandHooks m_hooks;
  bool m_made = false;  // this command made an arc since it began

  // The centre and start of the arc from the centre, its sense.
  tagBPOINT m_centre{0, 0};
  tagBPOINT m_start{0, 0};
  ArcSenseTracker m_sense;
  // The inputs of the three-point arc.
  Input m_inputs[3];
  // The ends, radius and half flag of the arc from two ends.
  tagBPOINT m_ends[2]{};
  double m_radius = 0;
  bool m_half = false;
  // The quarter arc's touching point and the entity it came from.
  Input m_touch;
};

}  // namespace tv
