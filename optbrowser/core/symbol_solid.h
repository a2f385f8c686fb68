#pragma once
// Solids of line symbols: an outline of vertices and arc centres is turned
// into line and arc elements and filled by horizontal scan lines one device
// pixel apart, each clipped to the inside by crossing counts.  Also the
// point lists of flattened, turned (elliptic) arcs and their rings.
//
//   SolidOutline s;
//   s.SetRayLength(40);
//   s.BuildArcFillOutline(arc, 0);   // a sector
//   s.FillSolid(pc);                 // with the pen the caller selected
#include <cstdint>
#include <vector>

#include "browser/preview/pv_context.h"
#include "common/geometry/geo.h"

namespace orvix {

// One vertex of an outline: kind 0 a vertex, 1 or 2 the centre of an arc
// from the previous vertex to the next (1 counter-clockwise from the
// previous, 2 counter-clockwise from the next).
struct tagSOLIDPOINT {
  std::int16_t kind = 0;
  std::int32_t value = 0;
  tagBPOINT pt{};
};

// One element of the outline in order: kind 0 line, 1 arc; index into the
// line or the arc list.
struct tagTEMPTYPE {
  int kind = 0;
  int index = 0;
};

// An arc by its centre, radius and start and end angles (degrees).
struct OptArcRecord {
  tagBPOINT centre{};
  double radius = 0;
  double start = 0;
  double end = 0;
};

// The arc about centre from prev to next (kind 1) or from next to prev
// (kind 2); a full circle when prev and next coincide.
void OptArcFromCentre(int kind, const tagBPOINT& prev, const tagBPOINT& centre,
                      const tagBPOINT& next, tagBCIRC* out);
// Orders the two points of a line along its longer axis.
void OptOrientLine(tagBLINE* line);

class SolidOutline {
 public:
  // Limits of the working lists (a vertex beyond them is refused).
  static constexpr int kMaxVertices = 4096;
  static constexpr int kMaxPoints = 8192;

  void SetRayLength(double length) { m_rayLength = length; }
  double RayLength() const { return m_rayLength; }

  // Index of the new vertex, -1 when the list is full.
  int AddSolidPoint(const tagBPOINT& point, int kind);
  // Lines and arcs of the vertex list, their bounds; the element count.
  int BuildOutlineElements(tagBPOINT* min, tagBPOINT* max);
  // The ring sector between arc and the same arc at radius outer; 1 or -1.
  int BuildRingSectorOutline(const tagBCIRC& arc, double outer);
  // Mode 0 sector, 5 segment, -1 corner of the end tangents, other the
  // arc's own outline; a full circle always the disc.  1 or -1.
  int BuildArcFillOutline(const tagBCIRC& arc, int mode);
  // Appends (or, when the list holds points, inserts backward) the points
  // of the arc flattened by `flattening` in y and turned by `rotation`
  // degrees about its centre.  Returns the meeting point of the end
  // tangents, (0, 0) for a whole ellipse; *corner receives it too.
  tagBPOINT AddEllipticArcPoints(tagBPOINT* corner, const OptArcRecord& arc, double flattening,
                                 double rotation);
  // Adds the list moved toward centre by distance, backward, and closes it.
  void OffsetPointList(const tagBPOINT& centre, double distance);
  // Turns the point list into the outline of shape f (2 sector, 3 segment,
  // 4 tangent corner, 5 and 6 rings).  Returns 1.
  int ClosePointListOutline(int shape, const OptArcRecord& arc, const tagBPOINT& corner);
  // The point list as a polyline with the context's pen; empties it.
  void DrawPointList(lm::PreviewContext& pc);
  // Fills the outline with scan lines in the context's pen; empties every list.
  void FillSolid(lm::PreviewContext& pc);
  // Scan lines from `scan` upward by step while at or below top: 1 done, 0
  // stopped by a failed clip, -1 out of memory.
  int HatchOutline(lm::PreviewContext& pc, tagBLINE scan, int side, double step, double top);
  // Start and end points of the inside pieces of line; index of the last
  // point written (0: nothing inside), -1 out of memory.
  int ClipLineToOutline(const tagBLINE& line, std::vector<tagBPOINT>* out) const;
  // 1 inside, 0 outside, 2 on the outline, -1 undecided.
  int PointInOutline(const tagBPOINT& point) const;

  void Clear();
  // At most this many scan lines per fill (the cell height + 2).
  void SetScanLineLimit(int lines) { m_scanLimit = lines; }

  const std::vector<tagSOLIDPOINT>& Vertices() const { return m_vertices; }
  const std::vector<tagTEMPTYPE>& Elements() const { return m_order; }
  const std::vector<tagBLINE>& Lines() const { return m_lines; }
  const std::vector<tagBCIRC>& Arcs() const { return m_arcs; }
  std::vector<tagBPOINT>& Points() { return m_points; }
  const std::vector<tagBPOINT>& Points() const { return m_points; }
  // Scan lines drawn by the last fill.
  int LastScanLines() const { return m_lastScanLines; }

 private:
  std::vector<tagSOLIDPOINT> m_vertices;
  std::vector<tagTEMPTYPE> m_order;
  std::vector<tagBLINE> m_lines;
  std::vector<tagBCIRC> m_arcs;
  std::vector<tagBPOINT> m_points;
  double m_rayLength = 40;
  int m_scanLimit = 1 << 16;
  int m_lastScanLines = 0;
};

}  // namespace orvix
