#pragma once
// The hatch region engine: a hatch's outline elements become a work list of
// straight and arc edges, and the engine lays the hatch's pattern inside
// them, clips lines and segments against them and tells where a point lies.
// The pattern lines are never stored; they are regenerated from the outline
// and the pattern values each time they are needed (view, printer, dialog
// preview, conversion to lines, writers of formats without hatches).
//
// One outline at a time: build it (BuildHatchOutline / BuildHatchOutlineAt /
// BuildRectHatchOutline), allocate the region buffers, run any number of
// fills, clips and tests, then ClearHatchEdges.  Not re-entrant; one engine
// per user.
//
// Outline form.  Elements first .. first+count-1 form one closed path: two
// consecutive vertices make a straight edge, vertex, arc centre, vertex an
// arc.  A hole is spliced in after an outer vertex V as V (hidden), the
// hole's closed vertex list (its last vertex hidden), V again; the hidden
// bridge edges lie on each other and cancel in every parity count.  The
// older form with V repeated once more before the hidden copy is read the
// same way (the zero-length edge is dropped).  A list that does not return
// to its first vertex is read as loops, each ending at an element whose
// visible flag is 0 and closed back to its own first vertex.

#include <functional>
#include <string>
#include <vector>

#include "cad/engine/draw_context.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

class CDrawDoc;

// Output modes of FillHatchPattern: what a run (p, q) of a pattern line
// becomes.
inline constexpr int HATCH_OUT_SCAN_UP = 0;  // solid-fill scan into the context
inline constexpr int HATCH_OUT_DRAW = 1;  // a segment drawn into the context
inline constexpr int HATCH_OUT_LINES = 2;  // a line entity (HatchOutput::addLine)
inline constexpr int HATCH_OUT_REGION_A = 3;  // the closed-region hatch, code 0
inline constexpr int HATCH_OUT_REGION_B = 4;  // the closed-region hatch, code 1
inline constexpr int HATCH_OUT_REGION_JOINTS = 5;  // the closed-region hatch, code 2
inline constexpr int HATCH_OUT_EXPORT = 6;  // a temporary export segment

// Element kinds of the outline reference list.
inline constexpr int HATCH_REF_LINE = 4;
inline constexpr int HATCH_REF_ARC = 16;

// Pattern kinds (the hatch record's `pattern`).
inline constexpr int HATCH_KIND_PARALLEL = 0;
inline constexpr int HATCH_KIND_VERTICAL = 1;
inline constexpr int HATCH_KIND_DIAGONAL = 2;
inline constexpr int HATCH_KIND_GRID = 3;
inline constexpr int HATCH_KIND_BRICK_H = 4;
inline constexpr int HATCH_KIND_BRICK_V = 5;
inline constexpr int HATCH_KIND_RC = 6;
inline constexpr int HATCH_KIND_ALC = 7;
inline constexpr int HATCH_KIND_SCREEN = 8;
inline constexpr int HATCH_KIND_COUNT = 9;

// Most scan lines one family (and the dot screen) lays; more are cut off
// with a warning.
inline constexpr int kHatchMaxScanLines = 1000000;

// One outline reference: HATCH_REF_LINE or HATCH_REF_ARC and the index in
// the line or arc work list.
struct HatchOutlineRef {
  int kind = HATCH_REF_LINE;
  int index = 0;
};

// Where the runs go in the modes without a drawing context.  A hook that
// returns false ends the scan (the fill then reports failure).
struct HatchOutput {
  // Mode 2: one line entity from p to q.
  std::function<bool(const tagBPOINT& p, const tagBPOINT& q)> addLine;
  // Mode 6: one temporary export segment.
  std::function<bool(const tagBPOINT& p, const tagBPOINT& q)> exportSegment;
  // Modes 3-5: code 0, 1 or 2, the run, the probe line (mode 5) and the
  // bound value (pitch[1] in mode 5, else 0).
  std::function<bool(int code, const tagBPOINT& p, const tagBPOINT& q, const tagBLINE& probe,
                     double bound)>
      region;
  // Modes 3-5: the side a family scan is on (1 for side 0, 2 for side 1),
  // published before its first run; reset is true at the start of side 0
  // in mode 5.
  std::function<void(int side, bool reset)> regionSide;
  // Mode 5: the probe line of the closed-region hatch for a family angle.
  std::function<tagBLINE(double angle)> probeLine;
  // The dots of the screen pattern when there is no drawing context.
  std::function<void(const tagBPOINT& p)> exportPoint;
  // A family skipped or cut off (pitch too small, too many lines).
  std::function<void(const std::string& what)> warn;
};

// The document values the engine reads; their owners set them before a run.
struct HatchEnvironment {
  double longLine = 0;  // 4 x (paper width + height); widened to span the outline
  tagBLINE paper{{0, 0}, {0, 0}};  // the paper rectangle (corners)
  double printShadingPitch = 0.1;  // solid fill pitch on a printer (mm)
  bool printerCanBlit = true;  // false: no dot screen on the printer
  bool outputRotation = false;  // the printed drawing is turned
  tagGEOMATRIX outputTransform{};  // applied to the clip window when turned
};

// The arc of an outline step: start vertex, centre, direction 1 (counter-
// clockwise) or 2 (clockwise), end vertex.  Radius from the start vertex;
// start and end equal within 0.001 give a full circle.  The sweep is always
// counter-clockwise from `start`.
tagBCIRC HatchArcFromEdges(const tagBPOINT& start, const tagBPOINT& centre, int direction,
                           const tagBPOINT& end);

// Whether any element of the hatch has visible 0 (the hatch has holes or
// hidden edges), or any element is an arc centre.
bool HatchHasHiddenEdges(const tagFIGHATCH& hatch, const CDrawDoc& doc);
bool HatchHasArcCentres(const tagFIGHATCH& hatch, const CDrawDoc& doc);

// Where a point lies in hatch #index of the document: 1 inside or on its
// outline, 0 outside, -1 when the hatch has no outline to build.
int HatchRegionLocate(const CDrawDoc& doc, int hatchIndex, const tagBPOINT& pt);

// Mode 2 into the document: a line p-q with the hatch's layer, partial
// drawing, line type, width and colour, its link set to groupLink, logged
// as added in the open undo step.  0 when the append failed.
int AddHatchPatternLine(CDrawDoc& doc, const tagFIGHATCH& hatch, int groupLink, const tagBPOINT& p,
                        const tagBPOINT& q);
// Mode 6: a temporary line p-q with the hatch's whole head, not logged;
// its index, or -1.
int AddHatchExportSegment(CDrawDoc& doc, const tagFIGHATCH& hatch, const tagBPOINT& p,
                          const tagBPOINT& q);
// The pattern lines of hatch #index for writers whose formats know no
// hatches (the form of ExportHooks::hatchLines): a solid fill, or a hatch
// whose outline cannot be built, gives none.
bool HatchPatternLines(CDrawDoc& doc, int index, std::vector<tagBLINE>* lines);

class HatchEngine {
 public:
  HatchEnvironment env;
  HatchOutput out;

  // ---- the outline work lists ----
  // Appends the edges of `count` elements (mode 1: only the edges whose
  // start element is visible).  Returns the number of edges built.
  int BuildHatchOutline(const tagHATCHEDGE* elements, int count, int mode);
  // The same for elements first .. first+count-1 of the document's element
  // store; an index outside the store throws std::invalid_argument.
  int BuildHatchOutline(int first, const CDrawDoc& doc, int count, int mode);
  // The outline of hatch #index; an index outside the hatch store throws
  // std::invalid_argument.
  int BuildHatchOutlineAt(const CDrawDoc& doc, int index, int mode);
  // The rectangle of two corners as four line edges, buffers allocated.
  bool BuildRectHatchOutline(const tagBPOINT& a, const tagBPOINT& b);
  // Appends one edge to the work lists.
  void AddOutlineLine(const tagBLINE& line);
  void AddOutlineArc(const tagBCIRC& arc);

  bool AllocHatchRegionBuffers();
  void FreeHatchRegionBuffers();
  // Empties the work lists and frees the buffers.
  void ClearHatchEdges();
  // BuildHatchOutline (mode 0), the region buffers and the clip buffer;
  // the number of edges, or -1 when none was built.
  int PrepareHatchClip(int first, const CDrawDoc& doc, int count);

  const std::vector<HatchOutlineRef>& Refs() const { return m_refs; }
  const std::vector<tagBLINE>& Lines() const { return m_lines; }
  const std::vector<tagBCIRC>& Arcs() const { return m_arcs; }
  // The inside runs or kept pieces of the last clip: pairs (0,1), (2,3) ...
  const std::vector<tagBPOINT>& RegionPoints() const { return m_points; }
  std::vector<double>& ClipBuffer() { return m_clip; }

  // The bounding box of the work lists (min > max when empty).
  void GetHatchOutlineBounds(tagBPOINT* minOut, tagBPOINT* maxOut) const;
  // The line edges that may come within the box lo-hi (or within the
  // tolerances of a point in it), as indexes into Lines() in ascending
  // order; every line edge when the outline has few.
  void LineEdgesNear(const tagBPOINT& lo, const tagBPOINT& hi, std::vector<int>* out) const;

  // ---- the pattern ----
  // Lays pattern `kind` (0-8) inside the outline.  dc may be null (modes
  // 2-6).  Returns true on success; false when an output failed, or when
  // the origin is given and no family line meets the outline (true then in
  // mode 2).  A kind outside 0-8 throws std::invalid_argument.
  bool FillHatchPattern(int mode, int kind, DrawContext* dc, bool originGiven,
                        const tagBPOINT* origin, const double pitch[2], double angle);
  // The dot screen of kind 8 (always true).
  bool DrawHatchDotScreen(DrawContext* dc, double pitch);

  // ---- clipping and location ----
  // Inside runs of the oriented line in RegionPoints(); returns 2r-1 for r
  // runs, 0 for none.
  int ClipHatchScanLine(const tagBLINE* line);
  // Pieces of the segment whose inside flag differs from side (1: the
  // pieces outside, 0: the pieces inside), in RegionPoints(); 2r-1 or 0.
  int ClipSegmentToOutline(const tagBLINE* segment, int side);
  // 0 outside, 1 inside, 2 on the outline (within 0.001), -1 undecided.
  int LocatePointInOutline(const tagBPOINT* pt) const;
  // Inside or on the outline; undecided counts as outside.
  bool IsPointInOutline(const tagBPOINT* pt) const;
  // Moves a family line by whole pitches onto the outline; false when no
  // line of the family meets it (the line is then left as it was).
  bool AlignHatchLine(tagBLINE* line, double pitch) const;
  // The dashes [F + (2k-1)c, F + 2kc] of the oriented line through p-q,
  // F the foot of the dash origin, emitted in mode (1 draw, 2 lines,
  // 6 export); false when an emission failed.
  bool EmitHatchDashes(int mode, const tagBPOINT& p, const tagBPOINT& q, const tagBLINE& line,
                       const tagBPOINT& dashOrigin, double dashLength, DrawContext* dc);

 private:
  double Extent() const;
  double RayLength() const;
  void ProjectExtent(double nx, double ny, double* lo, double* hi) const;
  int CollectHits(const tagBLINE& s, bool forClip, bool* irregular);
  int MakeRuns(const tagBLINE& s, int count, bool irregular, int side, bool segmentMode);
  int ParityRuns(const tagBLINE& s);
  int ScanFamily(int mode, DrawContext* dc, double angle, double pitch, const tagBPOINT& origin,
                 double dashLength, const tagBPOINT* dashOrigin, double bound, bool solidScan,
                 const tagBLINE& probe, double probeBound);
  bool EmitRun(int mode, const tagBPOINT& p, const tagBPOINT& q, DrawContext* dc,
               const tagBLINE& probe, double bound);
  void Warn(const std::string& what) const;
  bool FamilyPitchUsable(double pitch) const;

  // A uniform grid over the line edges, built on first use for outlines of
  // many edges: the clips and the point test visit only the edges filed in
  // the cells that a segment's box, a point or an axis-parallel ray covers;
  // every answer is the one a scan over all edges gives.
  struct EdgeGrid {
    bool valid = false;
    bool used = false;  // false: few edges (or very long ones), all are scanned
    int nx = 0, ny = 0;
    double x0 = 0, y0 = 0, cw = 1, ch = 1, margin = 0;
    std::vector<int> first;  // nx * ny + 1 offsets into `edges`
    std::vector<int> edges;  // line edge indexes by cell
    std::vector<unsigned> seen;  // by line edge: the visit that met it
    unsigned visit = 0;
  };
  const EdgeGrid& Grid() const;
  int CellX(double x) const;
  int CellY(double y) const;
  // Calls f(index) once for each line edge filed in cells [cx0, cx1] x
  // [cy0, cy1].
  template <class F>
  void ForEdgesInCells(int cx0, int cx1, int cy0, int cy1, F&& f) const;

  std::vector<HatchOutlineRef> m_refs;
  std::vector<tagBLINE> m_lines;
  std::vector<tagBCIRC> m_arcs;
  std::vector<tagBPOINT> m_points;
  std::vector<double> m_ts;
  std::vector<int> m_flags;
  std::vector<double> m_flagsT;
  std::vector<double> m_clip;
  bool m_buffers = false;
  mutable bool m_boxValid = false;
  mutable tagBPOINT m_boxMin{0, 0}, m_boxMax{0, 0};
  mutable EdgeGrid m_grid;
};

}  // namespace tv
