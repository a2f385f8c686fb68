#pragma once
// "図形整理": the figure clean-up.  Over the picked lines, polylines,
// circles and arcs, ellipses, points and curves it removes zero-size and
// (on request) short entities, removes duplicated points, lines, circles
// and ellipses, merges collinear lines and concentric arcs that overlap,
// and in join mode also joins those that touch end to end.  Records are
// changed in place without undo records; the run empties the undo log, and
// the automatic backup written when the command starts is the way back
// (the command refuses to run when that backup could not be written).
//
//   CleanUpCommands cleanUp(engine, snap, selection);
//   cleanUp.Register(docCommands);
//
// The pair passes keep the order of an all-pairs comparison (each entity
// from the last picked to the second against every earlier one, from the
// nearest earlier down); buckets only skip pairs that cannot match.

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

// The option values of strip 569 (the engine's settings' OptionValues):
// nCleanupKind "重複線(&Q)" (0: duplicates only) or "連結･重複線(&W)" (1:
// join and duplicates); cleanupLength "削除する長さ(&3):" in mm (0 to 5), a
// length typed at the drawing's scale as every typed length: entities up
// to this long are removed too; 0 removes only zero-size ones.

// A line of the clean-up's work list.
struct CleanUpLine {
  int index = -1;  // the line record
  tagBLINE box{};  // the line's bounding box: p1 (xmin, ymin), p2 (xmax, ymax)
  int cls = 0;  // GEO_LINE_VERTICAL, _HORIZONTAL or _OBLIQUE; -1 removed
  double angle = 0;  // direction 0..360 of an oblique line
};

// The work item of line `line`: its box, class and direction.
CleanUpLine CleanUpLineOf(int index, const tagBLINE& line);

// How two work lines lie, by their boxes and the class of i: 0 not on one
// line, -1 apart or only touching, 1 overlapping, 3 equal.
int CleanUpCompareLines(const CleanUpLine& i, const CleanUpLine& j);

// The work lists a run compares: lines (free lines and polyline segments),
// circles and arcs, ellipses and points, by record index in pick order.
struct CleanUpWork {
  std::vector<CleanUpLine> lines;
  std::vector<int> circles;
  std::vector<int> ellipses;
  std::vector<int> points;
};

// Progress of a pass: called with the item being compared (every 200
// lines, every 100 circles or ellipses).
using CleanUpProgress = std::function<void(int item)>;

// The passes over the document's records; each returns the number of
// records removed.  A removed record gets state -1; a grown line or arc is
// rewritten in place.  Without `buckets` the lines are compared pair by
// pair (the reference the buckets must agree with).
int CleanUpPoints(CDrawDoc& doc, const std::vector<int>& points);
int CleanUpLines(CDrawDoc& doc, std::vector<CleanUpLine>& lines, bool join,
                 const CleanUpProgress& progress = {}, bool buckets = true);
int CleanUpCircles(CDrawDoc& doc, const std::vector<int>& circles, bool join,
                   const CleanUpProgress& progress = {});
int CleanUpEllipses(CDrawDoc& doc, const std::vector<int>& ellipses, bool join,
                    const CleanUpProgress& progress = {});

struct CleanUpCommandHooks {
  // The option bar's current values into the option values nCleanupKind and
  // cleanupLength (the engine reads the bar before the run too).
  std::function<void()> takeOptions;
  // A message box (CP932 text, the class library's MB_ flags) and the
  // button pressed (IDYES 6 ...).  Default: the engine host's.
  std::function<int(const std::string& text, unsigned flags)> messageBox;
};

class CleanUpCommands : public CommandSet {
 public:
  CleanUpCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection);

  CleanUpCommandHooks& Hooks() { return m_hooks; }

  std::size_t Register(CommandMap& docMap);
  static const std::vector<int>& CommandIds();

  // The first pass over the picks (taken off first): zero-size and short
  // entities removed, the work lists of what stays (the picked polylines'
  // segments join the lines, the picked curves only take part in the
  // length test).
  CleanUpWork CleanUpPrepare();
  // The whole run over the picks; the number of records removed.  The
  // picks are dropped, the undo log is emptied and the command ends.
  int RunCleanUp();

 private:
  void OnCleanUpFigures();
  void StepCleanUp(int event);
  void Progress(const char* what, int item);
  int Message(unsigned stringId, unsigned flags);

  CleanUpCommandHooks m_hooks;
  // The automatic backup was written as the running clean-up began.
  bool m_backupWritten = false;
};

}  // namespace tv
