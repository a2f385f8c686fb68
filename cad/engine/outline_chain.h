#pragma once
// The outline chain: an ordered list of picked figures (lines, polylines,
// circles/arcs, curves and, where the ellipse trimming is available,
// ellipses) that together form a path, each copy trimmed to the corners it
// shares with its neighbours.  The offset commands build it by picking; the
// tracer builds it by following connected figures of one attribute set.
//
// The chain keeps no record of its own: it lives in the document's pick
// lists.  Element e (0-based) owns two pick marks:
//   mark 2e    {kind of the element (FIG_LINE, FIG_POLYLINE, FIG_CIRCLE,
//               FIG_ELLIPSE, FIG_CURVE; negated when added with the closure
//               test), its position in the picked list of its kind, the pick
//               point}
//   mark 2e+1  the corner after it {kind -1 while open, 0 once known; -1;
//               the corner}
// and its trimmed copy lies in the picked list of its kind.  The element
// count is half the mark count; a command's step counter is that plus 1.
//
//   OutlineChain chain(doc, selection.lists);
//   chain.AddChainElement(1, FIG_LINE, 0, pick, false);
//   chain.AddChainElement(2, FIG_LINE, 1, pick2, false);  // corner at their crossing
//   if (chain.IsChainClosed(chain.Count())) ...

#include <functional>
#include <vector>

#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;
class PickLists;

// AddChainElement's answers.
inline constexpr int kChainAdded = 0;
inline constexpr int kChainRefused = -1;
inline constexpr int kChainClosedOnItself = -2;

// The geometry of one element: a line, a circle/arc, or the points of a
// polyline, curve or ellipse outline (with the ellipse record).
struct ChainGeometry {
  int kind = 0;
  tagBLINE line{};
  tagBCIRC circ{};
  std::vector<tagBPOINT> points;
  tagFIGELLIPSE ellipse;
};

// An ellipse's circle space: the circle of radius a (arc.r) about its
// centre in which the record's start and sweep are plain arc angles.
tagBPOINT EllipseToCircleSpace(const tagFIGELLIPSE& e, const tagBPOINT& p);
tagBPOINT EllipseFromCircleSpace(const tagFIGELLIPSE& e, const tagBPOINT& q);
// Moves one end of the elliptic arc to pt's parameter, keeping the pick's
// side (EllipseTrimArcToPoint); the outline is left for rebuilding.
void EllipseTrimToPoint(tagFIGELLIPSE& e, const tagBPOINT& pt, const tagBPOINT& pick, int flag);

// The polyline from corner a towards the pick point b's side of the point
// list (closed when its first and last points coincide): a first, then the
// vertices in that direction up to the list's end (around to a again for a
// closed list).  Empty when a and b coincide on one segment.
std::vector<tagBPOINT> PolylineBetweenPoints(const std::vector<tagBPOINT>& pts, const tagBPOINT& a,
                                             const tagBPOINT& b, double longLine);
// Cuts the list at q: the first segment i holding q gets q as its end and
// the list ends there; q on no segment replaces the first point when it
// lies on the backward extension of the first segment, else the last.
// Returns the new count.
int TrimPolylineAtPoint(const tagBPOINT& q, std::vector<tagBPOINT>& pts, double longLine);

class OutlineChain {
 public:
  OutlineChain(CDrawDoc& doc, PickLists& lists) : m_doc(doc), m_lists(lists) {}

  // How far a pick may lie off a polyline's segment, and the long-line
  // length of the extended intersections.
  double snapTolerance = 1.0;
  double longLine = 1.0e6;

  int Count() const;
  // The number of lines and circles in the stores (what a trace may visit).
  int FigureCount() const;

  // Adds the entity as element n (counted from 1, the step counter); see
  // kChainAdded …  A refused pick leaves the chain unchanged.
  int AddChainElement(int n, int kind, int index, tagBPOINT pick, bool bCheckClosure);
  // Removes the last element; the corner after the one left becomes open
  // when keep is below the new step counter.  Returns the new step counter.
  int StepBackChainPick(int keep);
  // Element n's trimmed copy; its kind (0 when there is none).
  int GetChainElement(int n, ChainGeometry* out) const;
  // Element n's kind (absolute value of its mark's kind).
  int GetChainElementKind(int n) const;
  // Element n's untrimmed entity from its store.
  int GetChainElementSource(int n, ChainGeometry* out) const;
  int ElementIndex(int n) const;
  tagBPOINT PickPoint(int n) const;
  // Mark m's point (the corner after element (m-1)/2 for odd m).
  tagBPOINT MarkPoint(int m) const;
  // 1 when the chain of `count` elements closes on its first element.
  int IsChainClosed(int count) const;
  // The crossing of two pieces nearest ref: on the pieces first, else on
  // their extensions.
  bool IntersectPieces(const ChainGeometry& a, const ChainGeometry& b, const tagBPOINT& ref,
                       tagBPOINT* out) const {
    return Corner(a, b, ref, out);
  }
  // Clears the chain's marks and copies.
  void Clear();

  // ---- tracing --------------------------------------------------------------------------
  // The mark index (2 or more) of a line or circle element of that entity
  // whose trimmed copy holds the point, or -1.
  int FindChainElementAt(int kind, int index, const tagBPOINT& pt) const;
  // Cuts the chain back to the element of mark m with pt as its open end.
  // Returns the new step counter.
  int TruncateChainAt(int m, const tagBPOINT& pt);
  // Sets the reference whose attributes traced figures must share.
  void SetTraceReference(int kind, int markNumber, int index, int stepCounter);
  // 0 or 1: whether the outline turns right after element n.
  int TraceSide(int n) const;
  // The element following element n (trimmed copy starting at e) on side
  // s: *kind, *index and *pick; returns the number of candidates (0: the
  // trace ends).
  int FindNextTraceElement(int n, int s, const tagBPOINT& e, int* kind, int* index,
                           tagBPOINT* pick);
  // The trace reference (FIG_LINE or FIG_CIRCLE and its index).
  int traceReferenceKind = 0;
  int traceReferenceIndex = -1;

 private:
  bool LoadSource(int kind, int index, ChainGeometry* g) const;
  bool ProjectPick(const ChainGeometry& g, tagBPOINT* pick) const;
  bool Corner(const ChainGeometry& a, const ChainGeometry& b, const tagBPOINT& ref,
              tagBPOINT* out) const;
  void WriteCopy(int n, const ChainGeometry& g);
  void AppendCopy(const ChainGeometry& g, int index);
  void RemoveCopy(int kind);
  int ListSize(int kind) const;
  bool TrimEnd(int n, const tagBPOINT& c, ChainGeometry* g) const;
  bool TrimStart(const tagBPOINT& c, const tagBPOINT& pick, ChainGeometry* g) const;
  bool RebuildEllipse(ChainGeometry* g) const;
  const tagFIGHEAD* ReferenceHead() const;
  bool SameAttrsAsTraceRef(const tagFIGHEAD& h) const;
  void CollectTraceCandidates(const ChainGeometry& el, const tagBPOINT& e, int selfKind,
                              int selfIndex, bool byAngle, bool ccw);
  void AddWorkPointByAngle(const tagBCIRC& c, const tagBPOINT& e, const tagBPOINT& p, bool ccw,
                           int a, int b);

  CDrawDoc& m_doc;
  PickLists& m_lists;
};

// Traces an outline from the entity the user picked (kind FIG_LINE or
// FIG_CIRCLE): an entity already in the chain cuts the chain back to it;
// else it becomes the next element, and from the second element on the
// connected figures are followed and added until none is found or the
// outline closes.  With bKeepLast the element whose corner closed the
// outline stays, else it is dropped.  Returns the new step counter.
int TraceHatchOutline(OutlineChain& chain, int kind, int index, const tagBPOINT& pick,
                      bool bKeepLast);

}  // namespace tv
