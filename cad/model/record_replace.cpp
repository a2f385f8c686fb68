/*
 * Maps an entity kind to the document's matching replace call, passing both indices through
 * unchanged and unchecked. It keeps no state and returns nothing, so a caller cannot tell when a
 * kind was skipped.
 */
#include "cad/model/record_replace.h"

#include "cad/model/draw_doc.h"

namespace tv {

void RecordReplaceOfKind(CDrawDoc& d, int kind, int oldIndex, int newIndex) {
  switch (kind) {
    case FIG_LINE:
      d.RecordLineReplace(oldIndex, newIndex);
      break;
    case FIG_CIRCLE:
      d.RecordCircleReplace(oldIndex, newIndex);
      break;
    case FIG_ELLIPSE:
      d.RecordEllipseReplace(oldIndex, newIndex);
      break;
    case FIG_POINT:
      d.RecordPointReplace(oldIndex, newIndex);
      break;
    case FIG_TEXT:
      d.RecordTextReplace(oldIndex, newIndex);
      break;
    case FIG_DIM:
      d.RecordDimReplace(oldIndex, newIndex);
      break;
    case FIG_ANGDIM:
      d.RecordAngDimReplace(oldIndex, newIndex);
      break;
    case FIG_LEADER:
      d.RecordLeaderReplace(oldIndex, newIndex);
      break;
    case FIG_BALLOON:
      d.RecordBalloonReplace(oldIndex, newIndex);
      break;
    case FIG_HATCH:
      d.RecordHatchReplace(oldIndex, newIndex);
      break;
    case FIG_CURVE:
      d.RecordCurveReplace(oldIndex, newIndex);
      break;
    // A new FIG_ kind needs its own case above; otherwise its replacement ends here silently and
    // undo has no record of it.
    default:
      break;
  }
}

}  // namespace tv
