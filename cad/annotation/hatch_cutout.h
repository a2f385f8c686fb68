#pragma once
// Holes cut into hatches (中ぬき) and the outline edits of hatches.
//
// A hatch is never changed in place: its outline elements are copied with
// the change into new elements at the end of the element store, a copy of
// the record takes them over, and the old record is logged as deleted and
// the copy as added in one undo step.  A hole is spliced into the copy as
// the hatch engine reads it (hatch_engine.h): at the first plain vertex V
// after element 0 the copy holds V (hidden), the hole's closed vertex list
// (its last vertex hidden) and V again; an outline of arcs only takes the
// hole after the end vertex of its first arc.
//
//   std::vector<tagHATCHEDGE> hole = HatchHoleFromPoints(rect5);
//   int copy = CutHoleInHatch(doc, hatch, hole);  // new index, -1, -2

#include <vector>

#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;

// CutHoleInHatch's answers besides the new index.
inline constexpr int kHatchCutFailed = -1;  // an element or the record could not be stored
inline constexpr int kHatchCutNotDrawn = -2;  // the copy would not draw; nothing changed

// 1 when an element at place 1, 3, 5 ... of the list is a vertex.
bool HatchHasPlainVertexAtOddPlaces(const tagHATCHEDGE* first, int count);

// The hole elements of a closed point list (its last point repeats the
// first): every point a visible vertex, the last one hidden.
std::vector<tagHATCHEDGE> HatchHoleFromPoints(const std::vector<tagBPOINT>& points);

// The elements of outline `old` with the hole spliced in (see above).
std::vector<tagHATCHEDGE> SpliceHatchHole(const tagHATCHEDGE* old, int count,
                                          const std::vector<tagHATCHEDGE>& hole);

// Whether hatch #index draws: its outline has edges and, for the pattern
// kinds, a line of its pattern meets the outline (a hatch with a chosen
// origin may lose every line).  Decided on the outline alone, whatever the
// view shows.  An index outside the store throws std::invalid_argument.
bool HatchRecordDraws(const CDrawDoc& doc, int index);

// Appends a copy of hatch #hatch whose outline is `elements` (the record's
// other fields kept), and logs the replacement as one undo step when the
// copy draws.  The copy's index, kHatchCutFailed, or kHatchCutNotDrawn
// (the copy is taken out again, the store is as before).  An index outside
// the store throws std::invalid_argument.
int ReplaceHatchOutline(CDrawDoc& doc, int hatch, const std::vector<tagHATCHEDGE>& elements);

// The hole spliced into hatch #hatch (ReplaceHatchOutline).
int CutHoleInHatch(CDrawDoc& doc, int hatch, const std::vector<tagHATCHEDGE>& hole);

// The outline elements of hatch #hatch (empty when its range lies outside
// the element store).
std::vector<tagHATCHEDGE> HatchElements(const CDrawDoc& doc, int hatch);

// The vertex element nearest the previous (dir -1) or next (dir +1) place
// of `place` in the closed list: place - 1 below 0 wraps to count - 2,
// place + 1 at count wraps to 0 (the closing element repeats element 0).
// The element index (0-based in the list) when that element is a visible
// vertex and the edge between them is straight, else -1.
int HatchNeighbourVertex(int place, int count, const std::vector<tagHATCHEDGE>& elements, int dir);

// The vertex the vertex move takes for a point: the vertex element nearest
// it (the first of equal distances) whose two neighbours are visible plain
// vertices.  -1 for a hatch with hidden edges or arcs beside the vertex.
// The neighbours go to *prev and *next.
int ChooseHatchVertex(const std::vector<tagHATCHEDGE>& elements, const tagBPOINT& pt,
                      tagBPOINT* prev, tagBPOINT* next);

// The straight edge an insert takes: the one whose infinite line lies
// nearest the point (arcs are never chosen); the place of its start
// element, its ends to *a and *b; -1 when there is none or the list has
// hidden edges.
int ChooseHatchEdge(const std::vector<tagHATCHEDGE>& elements, const tagBPOINT& pt, tagBPOINT* a,
                    tagBPOINT* b);

// The outline with element `place` moved to p (the closing repeat too when
// place is 0), or with a visible vertex p inserted after it (bMove false).
std::vector<tagHATCHEDGE> CopyOutlineWithVertex(const std::vector<tagHATCHEDGE>& elements,
                                                int place, const tagBPOINT& p, bool bMove);

}  // namespace tv
