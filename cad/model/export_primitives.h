#pragma once
// Temporary plain primitives for writers whose formats know no composite
// entities: dimensions, angular dimensions, leaders and balloons become
// lines, arcs, polylines, point markers and texts; hatches become their
// pattern lines; ellipses and curves become polylines.  Every function takes
// the writer's EntityCheckpoint, so the primitives exist only inside its
// scope and go again when it ends (also on an exception); changes the
// preparation makes to existing records are remembered in it as well.
//
//   {
//     EntityCheckpoint cp(doc);
//     if (!AddExportPrimitives(cp, 1, EXPORT_HATCHES, 0, hooks)) return false;
//     ... write ...
//   }
#include <functional>
#include <string>
#include <vector>

#include "common/geometry/geo.h"

struct tagFIGTEXT;

namespace tv {

class CDrawDoc;
class EntityCheckpoint;

// The kinds argument: which of the optional sources become primitives
// (dimensions, angular dimensions, leaders and balloons always do).
inline constexpr unsigned EXPORT_ELLIPSES = 0x20;
inline constexpr unsigned EXPORT_HATCHES = 0x10000;
inline constexpr unsigned EXPORT_CURVES = 0x20000;

struct ExportHooks {
  // The pattern lines of the hatch at index; false when its outline or
  // its region cannot be built.  Unset: hatches give no lines.
  std::function<bool(CDrawDoc&, int hatchIndex, std::vector<tagBLINE>* lines)> hatchLines;
};

// mode > 0: only shown records; 0: all; < 0: all, each source put into a
// group (a new one when it had none) so that its primitives stay together.
// option > 0: arrowheads of kinds 5 and 9 become solid fills; option 2
// also marks filled arrowheads (kinds 4, 8: negative point count; kind 7:
// negative radius) for the PDF writer.  False as soon as an append failed
// (after the store reported it).
bool AddExportPrimitives(EntityCheckpoint& cp, int mode, unsigned kinds, int option,
                         const ExportHooks& hooks = {});
// The pattern lines of every live hatch that is no solid fill, each line
// carrying the hatch's head and, in its state, the hatch's sequence number
// (1, 2, ...; the hatch takes it too, 0 when it gave no line).  mode < 0:
// only hatches whose reference mode byte is non-zero, grouped as above;
// mode > 0: only shown hatches.
bool AddHatchPrimitives(EntityCheckpoint& cp, int mode, const ExportHooks& hooks = {});
// Leaders and balloons without an arrowhead (kind 0) as primitives; with
// bVisibleOnly only the shown ones.
bool AddSxfLeaderPrimitives(EntityCheckpoint& cp, bool bVisibleOnly);
// The preparation for the older native layout: ellipses and curves as
// polylines, hatches as lines, degenerate records purged, used items
// marked; zero-length polyline segments are marked deleted and the live
// counts of lines and hatches set for that layout.
bool DecomposeForOlderFormat(EntityCheckpoint& cp, const ExportHooks& hooks = {});

// One line of a text set on its own base line: from the text frame's left
// side (start) to its right side (end).
struct TextLineBase {
  std::string text;  // CP932, without its line end
  tagBPOINT start, end;
};
// The lines of a text (CR LF, a lone CR or a lone LF ends one) and their
// base lines in the text's frame; height is the character height of the
// text's format.  Empty lines are kept.
std::vector<TextLineBase> TextLineBases(const CDrawDoc& doc, const tagFIGTEXT& text, double height);

}  // namespace tv
