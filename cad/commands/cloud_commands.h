#pragma once
// Cloud marks (雲マーク): revision clouds, a row of small arcs along the
// edges of a rectangle (two diagonal corners), a closed polygon or an open
// polyline.  The arcs are ordinary arc records in one new group; each cloud
// is one undo step.  The life cycle is the line commands'.
//
//   CloudCommands clouds(engine, snap, selection);
//   clouds.Register(docCommands);
//
// The base arc (chord and bow height, paper millimetres, not scaled by the
// drawing scale) is scaled to each chord: an edge of length d gets
// n = int(d / chord + 0.5) (at least 1) arcs of chord d / n.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/command_set.h"
#include "common/geometry/geo.h"

namespace tv {

class CommandEngine;
class CommandMap;
class DocSelection;
class SnapEngine;
class CDrawDoc;

// The option values of bar 663 (fields of the program's OptionValues):
// nCloudType 0 "対角", 1 "多角形", 2 "連続線"; nCloudConvex 0 "凸", 1 "凹";
// the base arc's chord length cloudChord and bow height cloudHeight (mm).

// The most arcs one cloud makes; a larger cloud is refused with a status
// message and nothing is made.
inline constexpr long long kMaxCloudArcs = 100000;

// The arcs of a cloud along the outline pts (closed: the last point equals
// the first).  The bulges go outwards of a closed outline (to the left of
// an open one), inwards with concave.  Edges shorter than 0.001 and chords
// that give no arc are skipped.  Returns the number of arcs, or -1 (out
// untouched) when there would be more than maxArcs.
long long CloudArcsAlong(const std::vector<tagBPOINT>& pts, bool closed, bool concave, double chord,
                         double height, double bisectorLength, std::vector<tagBCIRC>* out,
                         long long maxArcs = kMaxCloudArcs);

// What the cloud commands ask of the outside.  Each has a default.
struct CloudCommandHooks {
  // The option bar's current values into the settings.
  std::function<void()> takeOptions;
};

class CloudCommands : public CommandSet {
 public:
  CloudCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  CloudCommandHooks& Hooks() { return m_hooks; }

  // The handlers into the document's map by the handler names of the
  // command table, and the step routines into the engine.  Returns how many
  // handlers were registered.
  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // Turns the document's vertex work list into a cloud: a new group in a
  // new undo step, one logged arc per chord, each in the group.  1 when
  // done; 0 when the group or an arc could not be stored (the arcs made so
  // far stay) or the cloud would have too many arcs (nothing made, status
  // message).
  int AddCloudArcs(bool closed);

 private:
  void TakeOptions() {
    if (m_hooks.takeOptions) m_hooks.takeOptions();
  }
  bool Begin(int command, int prompt, int n1, int n2, int drag);
  void Prompt(int prompt, int n1, int n2, int drag, int param = 0);

  void OnCloudMark();
  void OnPolygonCloudMark();
  void OnPolylineCloudMark();
  void StepCloudMark(int event);
  void StepPolygonCloudMark(int event) { StepCloudPoints(event, 3); }
  void StepPolylineCloudMark(int event) { StepCloudPoints(event, 2); }
  void StepCloudPoints(int event, int minimum);
  void FinishCloudPoints(int minimum);

  CloudCommandHooks m_hooks;
  bool m_made = false;  // this command made a cloud since it began
  std::string m_note;  // a message shown after the next prompt (CP932)
};

}  // namespace tv
