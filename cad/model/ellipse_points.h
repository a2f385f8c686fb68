#pragma once
// The polyline approximation of an ellipse or elliptic arc, the outline that
// drawing, picking, export and the transforms read.  The document's
// BuildEllipsePoints forwards here; its preview modes hand the chords to the
// document through the chord sink.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "cad/model/fig_records.h"

// Receives one chord of the approximation (preview modes).
using EllipseChordSink = std::function<void(const tagBPOINT& from, const tagBPOINT& to)>;

// Number of segments n of the approximation: half the arc length of the major
// semi-axis in drawing units, truncated, limited to 20..360 and rounded down
// to even; halved for previews (10..180).
int EllipseSegmentCount(const tagFIGELLIPSE* ellipse, bool preview);

// Builds the approximation of the record.
//  mode -2 or -1: each chord of the preview approximation goes to the sink
//    (when one is given); returns 0.  The record is not changed.
//  mode >= 0: the record's point count and points are replaced (the record
//    then holds its outline); returns 1, -1 when fewer than 2 points
//    resulted (count 0, no points), 0 after reporting memory exhaustion.
// Chords whose ends coincide within 0.001 are dropped.  A whole ellipse has
// n + 1 points, its first and last equal.
int BuildEllipsePoints(tagFIGELLIPSE* ellipse, int mode, const EllipseChordSink& sink = {});

// As BuildEllipsePoints mode 1, but the record keeps only the count and is
// marked to make its outline on demand (the form of the document's stores):
// its points are freed.  Returns as BuildEllipsePoints; on -1 and 0 the
// record is left with count 0 and no points, as there.
int SetEllipseOutlineOnDemand(tagFIGELLIPSE* ellipse);

// The outline of an ellipse record as read by drawing, picking, snapping
// and the transforms: the points the record holds (as many as both its
// count and its array name), or, for a record made on demand, the
// approximation of its parameters (none when its count is 0).  The chain stays
// valid while this object lives, whatever happens to the record or to
// other chains meanwhile.
class EllipseChain {
 public:
  EllipseChain() = default;
  EllipseChain(const tagBPOINT* pts, std::size_t n,
               std::shared_ptr<const std::vector<tagBPOINT>> keep = {})
      : m_keep(std::move(keep)), m_pts(pts), m_n(pts ? n : 0) {}

  const tagBPOINT* data() const { return m_pts; }
  std::size_t size() const { return m_n; }
  bool empty() const { return m_n == 0; }
  const tagBPOINT& operator[](std::size_t i) const { return m_pts[i]; }
  const tagBPOINT& front() const { return m_pts[0]; }
  const tagBPOINT& back() const { return m_pts[m_n - 1]; }
  const tagBPOINT* begin() const { return m_pts; }
  const tagBPOINT* end() const { return m_pts + m_n; }

 private:
  std::shared_ptr<const std::vector<tagBPOINT>> m_keep;  // a made outline, shared with the cache
  const tagBPOINT* m_pts = nullptr;
  std::size_t m_n = 0;
};

// Made outlines are kept in a small cache per thread, keyed by the
// parameters, so that redrawing or picking the same ellipses again does not
// make them anew.  Memory exhaustion while making one yields an empty chain.
EllipseChain EllipseOutline(const tagFIGELLIPSE& ellipse);

// The half width and half height of the upright box about the centre that
// holds the whole ellipse of the record's parameters, with room for
// rounding: every outline made from the parameters lies inside.  Not
// finite when the parameters are not.
void EllipseHalfExtents(const tagFIGELLIPSE& ellipse, double* hx, double* hy);

// The pre-test of picking and snapping: false only when the point is
// farther than r (and the exact tests' tolerance) from that box, so that
// the outline need not be made.  A record holding its outline always
// passes.
bool EllipseBoxNear(const tagFIGELLIPSE& ellipse, const tagBPOINT& pt, double r);

// Gives a record whose outline is made on demand its points, as
// BuildEllipsePoints mode 1 leaves it (for working copies that edit them);
// a record holding its points stays as it is.  May throw std::bad_alloc.
void EllipseHoldOutline(tagFIGELLIPSE* ellipse);
