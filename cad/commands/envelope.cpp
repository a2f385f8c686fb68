// The envelope of double lines.

#include "cad/commands/envelope.h"

#include <algorithm>
#include <cmath>

#include "cad/commands/line_geometry.h"
#include "cad/model/doc_cut.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo_intersect.h"

namespace tv {

namespace {

// A crossing on the new line, with its distance from the line's first end as the sort key.
struct WorkPoint {
  tagBPOINT pt;
  double key;
};

// The comparisons are strict, so boxes that just touch are not apart and go on to the exact test.
bool BoxesApart(const tagBLINE& a, const tagBPOINT& lo, const tagBPOINT& hi) {
  return std::fmax(a.p1.x, a.p2.x) < lo.x || std::fmin(a.p1.x, a.p2.x) > hi.x ||
         std::fmax(a.p1.y, a.p2.y) < lo.y || std::fmin(a.p1.y, a.p2.y) > hi.y;
}

// A failed append gives -1 with nothing logged and *added unchanged.
int AddLogged(CDrawDoc& doc, const tagBLINE& l, int link, std::vector<int>* added) {
  const int i = doc.AppendLineGeom(&l, link);
  if (i < 0) return -1;
  doc.RecordLineChange(UNDO_ADDED, i);
  if (added) added->push_back(i);
  return i;
}

}  // namespace

// Crossings are gathered in order along l; with an even number of them the line is walked from
// point to point, adding every other piece. A line from 0 to 10 crossed at 3 and 7 gives 0-3 and
// 7-10.
int AppendLineEnveloped(CDrawDoc& doc, const tagBLINE& l, std::vector<int>* added) {
  tagFIGHEAD head;
  doc.FillFigHead(&head);
  const tagBPOINT& a = l.p1;
  const tagBPOINT& b = l.p2;
  tagBPOINT lo{std::fmin(a.x, b.x) - GEO_TOL, std::fmin(a.y, b.y) - GEO_TOL};
  tagBPOINT hi{std::fmax(a.x, b.x) + GEO_TOL, std::fmax(a.y, b.y) + GEO_TOL};
  std::vector<WorkPoint> work;
  int count = 0;
  int flags = 0;
  const DocLines lines(doc);
  for (int i = lines.First(); i >= 0; i = lines.Next(i)) {
    const LineView rec = lines[i];
    if (rec.head.state < 0 || BoxesApart(rec.line, lo, hi)) continue;
    if (!FigSameAttrs(&rec.head, &head)) continue;
    tagBPOINT p;
    const int r = GeoIntersectLines(&rec.line, &l, &p);
    if (r == GEO_CROSS_ENDS) {
      // Meeting at an end of both: counted when the other line goes on to
      // the right.
      const tagBPOINT& far = GeoPointsEqual(&rec.line.p1, &p) ? rec.line.p2 : rec.line.p1;
      if (GeoSideOfLine(&far, &l) != 1) continue;
    } else if (r != GEO_CROSS_INSIDE && r != GEO_CROSS_END_ONE) {
      continue;
    }
    // Bit 1 marks a crossing at l's first end, bit 2 one at its second end; together they decide
    // how the walk below starts.
    if (GeoPointsEqual(&p, &a)) flags |= 1;
    if (GeoPointsEqual(&p, &b)) flags |= 2;
    const double key = GeoDistance(&a, &p);
    auto at =
        std::find_if(work.begin(), work.end(), [key](const WorkPoint& w) { return w.key >= key; });
    // A crossing equal to the one it is inserted before is stored too but not counted, so two
    // lines meeting l at one point do not upset the even count.
    const bool same = at != work.end() && GeoPointsEqual(&at->pt, &p);
    work.insert(at, {p, key});
    if (!same) ++count;
  }

  bool walk = false, backward = false, drawn = true;
  if (count > 0 && count % 2 == 0) {
    switch (flags) {
      case 0:
      case 2:
        walk = true;
        break;
      // With crossings at 0 and 4 on a line from 0 to 10, the walk must start at the far end: 10-4
      // is added and 4-0 left out.
      case 1:
        walk = true;
        backward = true;
        break;
      default:
        // Crossings at both ends: the walk starts with a gap, so 0, 3, 7, 10 gives only 3-7. With
        // just the two end crossings the line is added whole.
        if (count > 2) {
          walk = true;
          drawn = false;
        }
    }
  }
  int made = 0;
  if (!walk) {
    if (AddLogged(doc, l, 0, added) < 0) return 0;
    return 1;
  }
  work.insert(work.begin(), {a, 0});
  work.push_back({b, GeoLineLength(&l)});
  if (backward) std::reverse(work.begin(), work.end());
  for (std::size_t i = 0; i + 1 < work.size(); ++i) {
    const tagBPOINT& p = work[i].pt;
    const tagBPOINT& q = work[i + 1].pt;
    // Zero-length steps come from equal crossings or a crossing at an end; they must not toggle
    // drawn, or the gaps would change places.
    if (GeoPointsEqual(&p, &q)) continue;
    if (drawn) {
      const tagBLINE piece{p, q};
      if (AddLogged(doc, piece, 0, added) < 0) return made > 0 ? 1 : 0;
      ++made;
    }
    drawn = !drawn;
  }
  return made > 0 ? 1 : 0;
}

// Opposite directions give the same band, so half turns are folded away: a reduced angle of 200
// goes to -160 and then to 20, while 90 and -90 stay.
double FoldBandAngle(double direction) {
  double a = GeoReduceAngle(direction);
  if (a > 180) a -= 360;
  if (a < -180) a += 360;
  if (a > 90) a -= 180;
  else if (a < -90) a += 180;
  return a;
}

bool CutOutlineFromEditable(CDrawDoc& doc, const tagBPOINT outline[5], double angle, bool* cut) {
  *cut = false;
  const CutArea area = CutArea::FromOutline(outline, angle);
  // The lines and polylines the outline touches (inside or crossing) that
  // may be edited: free lines, and polylines through their points.
  tagBPOINT lo, hi;
  GeoBoundsInit(&lo, &hi);
  for (int i = 0; i < 4; ++i) GeoBoundsAddPoint(&outline[i], &lo, &hi);
  auto touches = [&](const tagBLINE& w) {
    if (BoxesApart(w, lo, hi)) return false;
    // The line is tested in the area's own frame, where the turned outline is the plain rectangle
    // area.rect.
    tagBLINE g = w;
    if (area.turned) GeoMatrixApplyLine(&area.toFrame, &g);
    tagBLINE out[2];
    return GeoClipLineToRect(1, &g, &area.rect, out) != -1;
  };
  // Records with a negative link are passed over here; a polyline is tested through its own points
  // instead.
  auto editable = [&](const tagFIGHEAD& h) {
    return h.state >= 0 && h.link >= 0 && doc.IsLayerEditable(h.layer) && doc.IsFigVisible(&h);
  };
  CutTargets targets;
  const int nl = doc.m_Lines.Count();
  for (int i = 0; i < nl; ++i) {
    const tagFIGLINE& rec = doc.m_Lines[i];
    if (!editable(rec.head)) continue;
    if (touches(rec.line)) targets.lines.push_back(i);
  }
  const int np = doc.m_Polylines.Count();
  for (int i = 0; i < np; ++i) {
    const tagFIGPOLY& poly = doc.m_Polylines[i];
    if (!editable(poly.head)) continue;
    const int n = static_cast<int>(FigArrayCount(poly.nPoints, poly.points));
    for (int k = 0; k + 1 < n; ++k) {
      const tagBLINE seg{poly.points[static_cast<std::size_t>(k)],
                         poly.points[static_cast<std::size_t>(k) + 1]};
      // One touching segment is enough; stopping here lists each polyline once.
      if (touches(seg)) {
        targets.polylines.push_back(i);
        break;
      }
    }
  }
  if (targets.lines.empty() && targets.polylines.empty()) return true;
  // Starts at 1, so *cut becomes true only when the cut sets it to 0.
  int newStep = 1;
  if (!CutPickedByRect(doc, area, 1, targets, &newStep)) return false;
  *cut = newStep == 0;
  return true;
}

// The band is cut before the sides are added, since sides already stored would themselves be found
// touching the outline.
int AddDoubleLine(CDrawDoc& doc, const tagBLINE sides[2], bool envelope, const DoubleLineBand& band,
                  std::vector<int>* added) {
  UndoStepGuard step(doc);
  bool cut = false;
  if (envelope) {
    // The halves put the anchor in the middle of the band, so that band.centre is its centre.
    const CmdRectSize size{band.length, band.width, band.length / 2, band.width / 2};
    tagBPOINT outline[5];
    CmdRectOutlineAtAnchor(size, band.angle, band.centre, outline);
    if (!CutOutlineFromEditable(doc, outline, band.angle, &cut)) return 0;
  }
  if (!cut) {
    const int group = doc.NewGroupStep();
    for (int s = 0; s < 2; ++s) {
      const int i = AddLogged(doc, sides[s], group, added);
      if (i < 0) return 0;
    }
    if (group > 0) doc.PickHost().UpdateGroupMembers(doc);
    return 1;
  }
  for (int s = 0; s < 2; ++s)
    if (!AppendLineEnveloped(doc, sides[s], added)) return 0;
  return 1;
}

}  // namespace tv
