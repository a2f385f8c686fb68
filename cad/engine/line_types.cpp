/*
 * Draws segments, polylines, arcs, points, marks and feedback shapes on the context's current
 * output device. Segments and arcs are turned by the print rotation when it is on, clipped to the
 * context's window, converted to pixels and sent out solid or broken up by the current line type.
 * Line types have two tables: dots in device units for single segments, and pitches in world units
 * for polylines and arcs. DcCentrePattern fits a pattern to a length for segments and polylines.
 * Cursor marks and rotated boxes are stored by a Set call and drawn by a later Draw call.
 */
#include "cad/engine/line_types.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/geometry/geo_intersect.h"

using tv::DevPoint;
using tv::DevRect;
using tv::DrawContext;

namespace {

constexpr double kRadPerDeg = 1.0 / GEO_DEG_PER_RAD;
// Walking a pattern never takes more steps than this; what is left is drawn
// solid (a pattern that fine is below a pixel anyway).
constexpr long kMaxPatternSteps = 1L << 20;

tv::Device* Out(DrawContext* dc) { return dc->output.current; }

bool PrintRotated(const DrawContext* dc) {
  return dc->mapping.screenMode == 0 && dc->print.rotateOn;
}

// The slot of the current line type when it has a pattern, else null.
const tv::CLineDot* CurrentDots(const DrawContext* dc) {
  const int lt = dc->pen.lineType;
  // Type 0 is solid and has no pattern here, which DcDrawPolyline relies on to draw its dashes
  // unbroken.
  if (lt <= 0 || lt >= static_cast<int>(dc->lineTypes.dots.size())) return nullptr;
  const tv::CLineDot& d = dc->lineTypes.dots[static_cast<std::size_t>(lt)];
  if (d.count <= 0 || d.total <= 0 || d.lengths.empty()) return nullptr;
  return &d;
}

const tv::CLinePitch* CurrentPitch(const DrawContext* dc) {
  const int lt = dc->pen.lineType;
  if (lt <= 0 || lt >= static_cast<int>(dc->lineTypes.pitches.size())) return nullptr;
  const tv::CLinePitch& p = dc->lineTypes.pitches[static_cast<std::size_t>(lt)];
  if (p.count <= 0 || !(p.total > 0) || p.lengths.empty()) return nullptr;
  return &p;
}

DevPoint ArcPoint(const DrawContext* dc, const tagBCIRC* a, double angle) {
  const double rad = angle * kRadPerDeg;
  return DcWorldToDevice(dc, a->cx + a->r * std::cos(rad), a->cy + a->r * std::sin(rad));
}

DevRect ArcBox(const DrawContext* dc, const tagBCIRC* a, int* rxOut) {
  const DevPoint c = DcWorldToDevice(dc, a->cx, a->cy);
  const int rx = DcWorldToDeviceLengthX(dc, a->r);
  const int ry = DcWorldToDeviceLengthY(dc, a->r);
  if (rxOut) *rxOut = rx;
  return {c.x - rx, c.y - ry, c.x + rx, c.y + ry};
}

bool Same(DevPoint a, DevPoint b) { return a.x == b.x && a.y == b.y; }

// DcClipCode without the call: the segment loop of a redraw asks it twice
// a line.
inline int ClipCode(const tv::DcClipRect& c, double x, double y) {
  int code = 0;
  if (x < c.xmin) code |= 1;
  else if (x > c.xmax) code |= 2;
  if (y < c.ymin) code |= 4;
  else if (y > c.ymax) code |= 8;
  return code;
}

// Liang-Barsky parameters of the part of (x1,y1)-(x2,y2) inside the clip
// window; false when nothing is inside.
bool ClipParams(const tv::DcClipRect& c, double x1, double y1, double x2, double y2, double* u0,
                double* u1) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - c.xmin, c.xmax - x1, y1 - c.ymin, c.ymax - y1};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: the segment is out altogether or not limited by it.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the segment enters across this edge and raises t0; a positive one means
    // it leaves and lowers t1. From x = -5 to 15 against a window of 0 to 10, t0 becomes 0.25 and
    // t1 0.75.
    if (p[i] < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  if (!(t0 <= t1)) return false;
  *u0 = t0;
  *u1 = t1;
  return true;
}

}  // namespace

// ---- Slots ------------------------------------------------------------------------------

const tv::CLinePitch& DcGetPitch(const DrawContext* dc, int lineType) {
  if (lineType < 0 || lineType >= static_cast<int>(dc->lineTypes.pitches.size()))
    throw std::invalid_argument("line type out of range: " + std::to_string(lineType));
  return dc->lineTypes.pitches[static_cast<std::size_t>(lineType)];
}

const tv::CLineDot& DcGetDots(const DrawContext* dc, int lineType) {
  if (lineType < 0 || lineType >= static_cast<int>(dc->lineTypes.dots.size()))
    throw std::invalid_argument("line type out of range: " + std::to_string(lineType));
  return dc->lineTypes.dots[static_cast<std::size_t>(lineType)];
}

double DcGetPitchLength(const DrawContext* dc, int lineType, int element) {
  const tv::CLinePitch& p = DcGetPitch(dc, lineType);
  if (element < 0 || element >= static_cast<int>(p.lengths.size()))
    throw std::invalid_argument("pattern element out of range: " + std::to_string(element));
  return p.lengths[static_cast<std::size_t>(element)];
}

// Fits a pattern of total t into length d so that both ends look alike. l0 is the first element,
// negative for a gap. With d = 25, t = 10 and elements 6 and -4, there are 2 repetitions and first
// is (5 + 6) / 2 = 5.5; the walk ends at 19.5, and the last 5.5 are left for the caller to draw
// solid. Zero repetitions mean a solid line.
void DcCentrePattern(double d, double t, double l0, int* repetitions, double* first) {
  *repetitions = 0;
  *first = l0;
  if (!(t > 0) || !(d > 0)) return;
  double r;
  double f;
  // Slightly short of one repetition: what is left of the first element is shared between both
  // ends. d = 8 in the same pattern gives 1 repetition and a first dash of 2, then the gap of 4
  // and a closing 2.
  if (d < t && d - t + l0 >= 0) {
    r = 1;
    f = (d - t + l0) / 2;
  } else {
    r = std::floor(d / t);
    const double rem = d - r * t;
    // The first element keeps its kind: a leading gap is centred as a gap.
    f = l0 >= 0 ? (rem + l0) / 2 : -(rem - l0) / 2;
  }
  if (r > kMaxPatternSteps) r = 0;  // finer than a pixel over that length: solid
  *repetitions = static_cast<int>(r);
  *first = f;
}

// ---- Segments -------------------------------------------------------------------------

void DcDrawSegment(double x1, double y1, double x2, double y2, DrawContext* dc) {
  // Printing with pen width 0 draws nothing. The print rotation comes before the clipping, since
  // the clip window is compared with the turned coordinates.
  if (dc->mapping.screenMode == 0) {
    if (dc->pen.penWidth == 0) return;
    if (dc->print.rotateOn) {
      tagBPOINT a{x1, y1}, b{x2, y2};
      GeoMatrixApply(&dc->print.rotation, &a);
      GeoMatrixApply(&dc->print.rotation, &b);
      x1 = a.x;
      y1 = a.y;
      x2 = b.x;
      y2 = b.y;
    }
  }
  const tagBLINE seg{{x1, y1}, {x2, y2}};
  DcDrawClippedSegment(&seg, dc);
}

void DcDrawClippedSegment(const tagBLINE* segment, DrawContext* dc) {
  double x1 = segment->p1.x, y1 = segment->p1.y, x2 = segment->p2.x, y2 = segment->p2.y;
  // NaN would pass the clip codes as inside, since its comparisons fail, and reach the device
  // conversion.
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  const tv::DcClipRect& c = dc->mapping.clip;
  int c1 = ClipCode(c, x1, y1), c2 = ClipCode(c, x2, y2);
  bool swapped = false;
  // Each pass brings one end onto one edge; the limit of 8 ends the loop if rounding keeps a code
  // set.
  for (int guard = 0; guard < 8; ++guard) {
    if ((c1 | c2) == 0) break;
    if (c1 & c2) return;
    // The end to be moved is kept in the first place, and swapped notes whether to turn the
    // segment back afterwards.
    if (c1 == 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      std::swap(c1, c2);
      swapped = !swapped;
    }
    if (c1 & 3) {
      const double x = (c1 & 1) ? c.xmin : c.xmax;
      // x2 - x1 is not 0 here: the first end lies beyond this edge and the second does not, or the
      // test of c1 & c2 would have returned.
      y1 = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
      x1 = x;
    } else {
      const double y = (c1 & 4) ? c.ymin : c.ymax;
      x1 = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
      y1 = y;
    }
    c1 = ClipCode(c, x1, y1);
  }
  if ((c1 | c2) != 0) return;
  if (swapped) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  tv::Device* out = Out(dc);
  if (!out) return;
  const DevPoint a = DcWorldToDevice(dc, x1, y1), b = DcWorldToDevice(dc, x2, y2);
  // The pattern is centred on the clipped part, in device units, so its dashes move when the clip
  // window cuts elsewhere.
  if (CurrentDots(dc)) DcDashDeviceSegment(a, b, dc);
  else out->Line(a, b);
}

void DcDashDeviceSegment(DevPoint a, DevPoint b, DrawContext* dc) {
  tv::Device* out = Out(dc);
  if (!out) return;
  const tv::CLineDot* dots = CurrentDots(dc);
  if (!dots) {
    out->Line(a, b);
    return;
  }
  const bool axis = a.x == b.x || a.y == b.y;
  // Horizontal and vertical lines run towards larger coordinates, so the dashes fall on the same
  // pixels whichever end was given first.
  if (axis && (a.x > b.x || a.y > b.y)) std::swap(a, b);
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double D = axis ? std::fabs(dx) + std::fabs(dy) : std::sqrt(dx * dx + dy * dy);
  if (D <= 0) return;
  const double ux = dx / D, uy = dy / D;
  auto at = [&](double dist) -> DevPoint {
    if (axis) {
      const int k = static_cast<int>(dist);
      return {a.x + (dx != 0 ? k : 0), a.y + (dy != 0 ? k : 0)};
    }
    return {static_cast<int>(a.x + ux * dist), static_cast<int>(a.y + uy * dist)};
  };
  auto piece = [&](double d0, double d1) {
    const DevPoint p = at(d0), q = at(d1);
    if (!Same(p, q)) out->Line(p, q);
  };
  const int n = dots->count < static_cast<int>(dots->lengths.size())
                    ? dots->count
                    : static_cast<int>(dots->lengths.size());
  int reps = 0;
  double first = 0;
  DcCentrePattern(D, dots->total, dots->lengths[0], &reps, &first);
  double dist = 0;
  for (int r = 0; r < reps; ++r) {
    for (int k = 0; k < n; ++k) {
      const double L = (r == 0 && k == 0) ? first : dots->lengths[static_cast<std::size_t>(k)];
      if (L > 0) piece(dist, std::min(dist + L, D));
      // Gaps are stored as negative lengths: they draw nothing but still advance.
      dist += std::fabs(L);
    }
  }
  // The rest after the last repetition is solid; with 0 repetitions that is the whole segment.
  if (dist < D) piece(dist, D);
}

int DcClipSegmentKeepDirection(const DrawContext* dc, tagBLINE* segment) {
  double u0, u1;
  // Both new ends are computed from the copy, because p1 is overwritten first. A segment outside
  // the window is left unchanged.
  const tagBLINE s = *segment;
  if (!ClipParams(dc->mapping.clip, s.p1.x, s.p1.y, s.p2.x, s.p2.y, &u0, &u1)) return 0;
  const double dx = s.p2.x - s.p1.x, dy = s.p2.y - s.p1.y;
  segment->p1 = {s.p1.x + dx * u0, s.p1.y + dy * u0};
  segment->p2 = {s.p1.x + dx * u1, s.p1.y + dy * u1};
  return 1;
}

void DcDrawPolyline(DrawContext* dc, int n, const tagBPOINT* pts) {
  // n counts segments, so pts must hold n + 1 points.
  if (n < 1 || !pts) return;
  const tv::CLinePitch* pitch = CurrentPitch(dc);
  if (!pitch) {
    for (int i = 0; i < n; ++i) DcDrawSegment(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, dc);
    return;
  }
  dc->lineTypes.segLengths.resize(static_cast<std::size_t>(n));
  double D = 0;
  for (int i = 0; i < n; ++i) {
    const double L = GeoDistance(&pts[i], &pts[i + 1]);
    // A length that is not finite counts as 0, so that it does not spoil the total, and the dashed
    // walk skips that segment.
    dc->lineTypes.segLengths[static_cast<std::size_t>(i)] = std::isfinite(L) ? L : 0;
    D += dc->lineTypes.segLengths[static_cast<std::size_t>(i)];
  }
  const int count = std::min<int>(pitch->count, static_cast<int>(pitch->lengths.size()));
  const double T = pitch->total;
  const double l0 = pitch->lengths[0];
  int reps = 0;
  double first = 0;
  DcCentrePattern(D, T, l0, &reps, &first);
  const int savedType = dc->pen.lineType;
  // Line type 0 makes DcDrawSegment draw each dash whole instead of dashing it again; the saved
  // type is put back on both ways out.
  dc->pen.lineType = 0;
  if (reps == 0) {
    for (int i = 0; i < n; ++i) DcDrawSegment(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, dc);
    dc->pen.lineType = savedType;
    return;
  }
  // The pattern is laid along the whole polyline: position t from the start
  // maps to v = t + shift on an endless pattern (the first element is
  // shortened by shift), up to the end of the last repetition.
  std::vector<double> prefix(static_cast<std::size_t>(count) + 1, 0.0);
  for (int k = 0; k < count; ++k)
    prefix[static_cast<std::size_t>(k) + 1] =
        prefix[static_cast<std::size_t>(k)] +
        std::fabs(pitch->lengths[static_cast<std::size_t>(k)]);
  // With l0 = 6 and first = 5.5, shift is 0.5 and two repetitions of 10 end at t = 19.5. shift is
  // negative when the first element was lengthened, for instance from 2 to 5.
  const double shift = std::fabs(l0) - std::fabs(first);
  const double tEnd = reps * T - shift;
  const std::vector<double> lengths = pitch->lengths;  // the pen calls below may not touch it
  double start = 0;  // t at the start of the segment
  for (int i = 0; i < n; ++i) {
    const double Ls = dc->lineTypes.segLengths[static_cast<std::size_t>(i)];
    if (Ls <= 0) continue;
    const tagBPOINT& p = pts[i];
    const tagBPOINT& q = pts[i + 1];
    // Only the visible part of the segment is walked.
    tagBPOINT vp = p, vq = q;
    // Clipping needs the turned ends, but the dashes keep the unturned ones because DcDrawSegment
    // turns them itself. A rotation keeps ratios along the segment, so u0 and u1 hold for both.
    if (PrintRotated(dc)) {
      GeoMatrixApply(&dc->print.rotation, &vp);
      GeoMatrixApply(&dc->print.rotation, &vq);
    }
    double u0, u1;
    if (ClipParams(dc->mapping.clip, vp.x, vp.y, vq.x, vq.y, &u0, &u1)) {
      auto pointAt = [&](double t) -> tagBPOINT {
        const double u = (t - start) / Ls;
        return {p.x + (q.x - p.x) * u, p.y + (q.y - p.y) * u};
      };
      auto dash = [&](double t0, double t1) {
        const tagBPOINT a = pointAt(t0), b = pointAt(t1);
        DcDrawSegment(a.x, a.y, b.x, b.y, dc);
      };
      // The walk begins at the window's edge rather than at the segment's start, so a long hidden
      // stretch costs no steps.
      double t = start + u0 * Ls;
      const double tb = start + u1 * Ls;
      // Locate the element at t.
      int rep = 0, k = 0;
      const double v = t + shift;
      // Positions before |l0| belong to the first element, also with a negative v after a
      // lengthened start.
      if (v >= std::fabs(l0)) {
        rep = static_cast<int>(std::floor(v / T));
        double within = v - rep * T;
        if (within < 0) within = 0;
        // Finds the last border not beyond within: for lengths 6 and -4 the borders are 0, 6 and
        // 10, and 7 gives element 1, the gap.
        k = static_cast<int>(std::upper_bound(prefix.begin(), prefix.end(), within) -
                             prefix.begin()) -
            1;
        k = std::clamp(k, 0, count - 1);
      }
      long steps = 0;
      while (t < tb) {
        // Past the last repetition, or after too many steps, the rest of the visible part is drawn
        // as one dash.
        if (rep >= reps || t >= tEnd || ++steps > kMaxPatternSteps) {
          dash(t, tb);
          break;
        }
        const double endT = rep * T + prefix[static_cast<std::size_t>(k) + 1] - shift;
        const double e = std::min(endT, tb);
        if (lengths[static_cast<std::size_t>(k)] > 0 && e > t) dash(t, e);
        // The element goes on into the next segment, which finds it again from its own start.
        if (endT >= tb) break;
        t = std::max(t, endT);
        if (++k == count) {
          k = 0;
          ++rep;
        }
      }
    }
    // Counted for clipped segments too, so that the pattern keeps its place along the polyline.
    start += Ls;
  }
  dc->pen.lineType = savedType;
}

// ---- Arcs ----------------------------------------------------------------------------

void DcDrawArc(const tagBCIRC* arc, DrawContext* dc) {
  tagBCIRC a = *arc;
  // Turning an arc means turning its centre and adding the rotation to its start; radius and sweep
  // stay.
  if (dc->mapping.screenMode == 0 && dc->print.rotateOn && dc->pen.penWidth != 0) {
    tagBPOINT c{a.cx, a.cy};
    GeoMatrixApply(&dc->print.rotation, &c);
    a.cx = c.x;
    a.cy = c.y;
    a.start = GeoNormalizeAngle(a.start + dc->print.rotation.angle);
  }
  if (!(a.r > 0) || !std::isfinite(a.r)) return;
  // A sweep of exactly 360 marks a full circle here and in the routines below.
  if (a.sweep != 360.0) a.start = GeoNormalizeAngle(a.start);
  const tagBLINE rect{{dc->mapping.clip.xmin, dc->mapping.clip.ymin},
                      {dc->mapping.clip.xmax, dc->mapping.clip.ymax}};
  tagBCIRC pieces[GEO_CLIP_ARC_MAX];
  int k = GeoClipArcToRect(1, &a, &rect, pieces);
  // A result of 0 draws the arc unclipped, a negative one draws nothing.
  if (k < 0) return;
  if (k == 0) {
    pieces[0] = a;
    k = 1;
  }
  const bool dashed = CurrentPitch(dc) != nullptr;
  for (int i = 0; i < k; ++i) {
    const tagBCIRC& p = pieces[i];
    if (!dashed) {
      DcDrawSolidArc(dc, &p);
    } else if (p.sweep != 360.0 && p.start + p.sweep > 360.0) {
      // Split at 0 degrees, each part with a pattern of its own: start 300 and sweep 120 become
      // 300 with 60 and 0 with 60.
      tagBCIRC first = p, second = p;
      first.sweep = 360.0 - p.start;
      second.start = 0;
      second.sweep = p.start + p.sweep - 360.0;
      DcDashArc(dc, &first);
      DcDashArc(dc, &second);
    } else {
      DcDashArc(dc, &p);
    }
  }
}

void DcDrawCircleXY(double x, double y, double r, DrawContext* dc) {
  const tagBCIRC c{x, y, r, 0, 360};
  DcDrawArc(&c, dc);
}

void DcDrawArcXY(double x, double y, double r, double start, double sweep, DrawContext* dc) {
  const tagBCIRC c{x, y, r, start, sweep};
  DcDrawArc(&c, dc);
}

void DcDrawArcPolyline(DrawContext* dc, const tagBCIRC* arc) {
  tv::Device* out = Out(dc);
  if (!out) return;
  const double sweepRad = std::fabs(arc->sweep) * kRadPerDeg;
  // Pieces by the device length: a huge radius never means a huge count.
  const double devLength = arc->r * std::max(dc->mapping.sx, dc->mapping.sy) * sweepRad;
  double nd = std::isfinite(devLength) ? std::floor(devLength / 3) : DC_ARC_PIECES_MAX;
  if (nd > DC_ARC_PIECES_MAX + 1) nd = DC_ARC_PIECES_MAX + 1;
  int n = static_cast<int>(nd);
  // At least 4 chords, else about one for three pixels: 300 pixels come to 100 and so 99 chords,
  // if the cap allows.
  n = n < 5 ? 4 : n - 1;
  const double step = arc->sweep / n;
  DevPoint last = ArcPoint(dc, arc, arc->start);
  for (int i = 1; i < n; ++i) {
    const DevPoint p = ArcPoint(dc, arc, arc->start + step * i);
    // last moves on only when a line was drawn, so short chords add up until they reach another
    // pixel.
    if (!Same(p, last)) {
      out->Line(last, p);
      last = p;
    }
  }
  const DevPoint end = ArcPoint(dc, arc, arc->start + arc->sweep);
  if (!Same(end, last)) out->Line(last, end);
}

void DcDrawSolidArc(DrawContext* dc, const tagBCIRC* arc) {
  tv::Device* out = Out(dc);
  if (!out) return;
  int rx = 0;
  const DevRect box = ArcBox(dc, arc, &rx);
  if (arc->sweep == 360.0) {
    if (!out->Ellipse(box)) DcDrawArcPolyline(dc, arc);
    return;
  }
  const double end = arc->start + arc->sweep;
  const DevPoint ps = ArcPoint(dc, arc, arc->start);
  const DevPoint pe = ArcPoint(dc, arc, end);
  const int dist = std::abs(pe.x - ps.x) + std::abs(pe.y - ps.y);
  const long twice = 2L * rx - 3;
  // The device's own arc is used only with the ends at least 2 pixels apart, a sweep over 12
  // degrees and a diameter within the limit; other arcs go to chords or to the tiny cases below.
  if (dist >= 2 && twice >= 0 && twice <= 32763 && arc->sweep > 12.0) {
    double m = std::fmod(end, 90.0);
    if (m < 0) m += 90.0;
    // An end up to 1.1 degrees past a quarter is drawn as an arc to the quarter and a straight
    // line for the rest: an end at 180.8 has m = 0.8, and its arc stops at 180.
    if (m > 0 && m <= 1.1) {
      const DevPoint p90 = ArcPoint(dc, arc, end - m);
      if (out->Arc(box, ps, p90)) {
        if (!Same(p90, pe)) out->Line(p90, pe);
        return;
      }
    } else if (out->Arc(box, ps, pe)) {
      return;
    }
  } else if (Same(ps, pe)) {
    // Both ends on one pixel fit a tiny arc as well as a nearly closed one; the middle point and
    // the arc length tell them apart.
    const DevPoint pm = ArcPoint(dc, arc, arc->start + arc->sweep / 2);
    if (Same(pm, ps)) {
      out->Line(ps, {ps.x + 1, ps.y});
      return;
    }
    if (arc->r * dc->mapping.s * std::fabs(arc->sweep) * kRadPerDeg < 2) {
      out->Line(ps, pm);
      return;
    }
  }
  DcDrawArcPolyline(dc, arc);
}

void DcDashArc(DrawContext* dc, const tagBCIRC* arc) {
  tv::Device* out = Out(dc);
  if (!out) return;
  const tv::CLinePitch* pitch = CurrentPitch(dc);
  if (!pitch || !(arc->r > 0)) {
    DcDrawSolidArc(dc, arc);
    return;
  }
  const int count = std::min<int>(pitch->count, static_cast<int>(pitch->lengths.size()));
  const double T = pitch->total;
  const double l0 = pitch->lengths[0];
  const bool full = arc->sweep == 360.0;
  double sweep = arc->sweep;
  const double end = arc->start + arc->sweep;
  bool tail = false;
  double m = std::fmod(end, 90.0);
  if (m < 0) m += 90.0;
  // A short tail past a quarter, under one repetition long, is taken out of the pattern and added
  // as a straight line at the end, much as in DcDrawSolidArc.
  if (m > 0 && m <= 1.1 && m < sweep && m * kRadPerDeg * arc->r < T) {
    sweep -= m;
    tail = true;
  }
  const double r = arc->r;
  const double length = r * sweep * kRadPerDeg;
  double repsD = std::floor(length / T);
  const double rem = length - repsD * T;
  // The same centring as DcCentrePattern, without its case for lengths just short of one
  // repetition.
  const double first = l0 >= 0 ? (l0 + rem) / 2 : (l0 - rem) / 2;
  // Too many repetitions count as none; the closing piece below then covers the arc if the pattern
  // begins with a dash.
  if (repsD > kMaxPatternSteps) repsD = 0;
  const long reps = static_cast<long>(repsD);
  const long diameter = std::lround(2 * r * dc->mapping.s);
  const bool arcsFit = diameter >= 2 && diameter <= 32766;
  int rx = 0;
  const DevRect box = ArcBox(dc, arc, &rx);
  // The dash ends walk round the arc by rotating their direction through
  // each element's angle instead of a sine and cosine per end; every few
  // elements the direction is taken afresh from its angle, so that the
  // rounding of the rotations never gathers.
  struct Dir {
    double c, s;
  };
  auto at = [](double angle) {
    const double rad = angle * kRadPerDeg;
    return Dir{std::cos(rad), std::sin(rad)};
  };
  auto turn = [](Dir d, Dir by) { return Dir{d.c * by.c - d.s * by.s, d.s * by.c + d.c * by.s}; };
  auto point = [&](Dir d) { return DcWorldToDevice(dc, arc->cx + r * d.c, arc->cy + r * d.s); };
  // p and q: the device ends at a0 and a0 + angle.
  auto piece = [&](double a0, double angle, DevPoint p, DevPoint q) {
    if (Same(p, q)) return;
    // angle is in degrees; 0.0698 radians is about 4 degrees. Shorter dashes, oversized circles
    // and refused arcs are drawn as chords.
    if (arcsFit && angle * kRadPerDeg > 0.0698 && out->Arc(box, p, q)) return;
    tagBCIRC sub = *arc;
    sub.start = a0;
    sub.sweep = angle;
    DcDrawArcPolyline(dc, &sub);
  };
  double a = arc->start;
  Dir d = at(a);
  DevPoint pd = point(d);
  if (reps > 0) {
    // Each element's angle and its turn (slot count: the centred first
    // element of the first repetition); arcs shorter than one repetition
    // need none.
    thread_local std::vector<double> steps;
    thread_local std::vector<Dir> turns;
    steps.resize(static_cast<std::size_t>(count) + 1);
    turns.resize(static_cast<std::size_t>(count) + 1);
    for (int k = 0; k <= count; ++k) {
      const double L = k == count ? first : pitch->lengths[static_cast<std::size_t>(k)];
      steps[static_cast<std::size_t>(k)] = std::fabs(L) / r * GEO_DEG_PER_RAD;
      turns[static_cast<std::size_t>(k)] = at(steps[static_cast<std::size_t>(k)]);
    }
    long walked = 0;
    for (long rep = 0; rep < reps; ++rep) {
      for (int k = 0; k < count; ++k) {
        // The extra slot holds the centred first element, used once in the first repetition.
        const int e = (rep == 0 && k == 0) ? count : k;
        const double L = e == count ? first : pitch->lengths[static_cast<std::size_t>(k)];
        const double angle = steps[static_cast<std::size_t>(e)];
        const Dir next =
            (++walked & 31) == 0 ? at(a + angle) : turn(d, turns[static_cast<std::size_t>(e)]);
        const DevPoint pn = point(next);
        if (L > 0) piece(a, angle, pd, pn);
        // Gaps advance a, d and pd as well, so the next dash begins where the gap ends.
        a += angle;
        d = next;
        pd = pn;
      }
    }
  }
  const double stop = arc->start + sweep;
  // The remainder closes the pattern with a dash when it begins with one; after a leading gap it
  // stays open, except on a full circle.
  if ((l0 > 0 || full) && a < stop) piece(a, stop - a, pd, ArcPoint(dc, arc, stop));
  if (tail) {
    const DevPoint p = ArcPoint(dc, arc, end - m), q = ArcPoint(dc, arc, end);
    if (!Same(p, q)) out->Line(p, q);
  }
}

// ---- Points and marks -------------------------------------------------------------------

void DcDrawPoint(const tagBPOINT* pt, DrawContext* dc) {
  tv::Device* out = Out(dc);
  if (!out) return;
  if (dc->mapping.screenMode != 0) {
    if (DcIsOutsideWindow(dc, pt->x, pt->y)) return;
    out->SetPixel(DcWorldToDevice(dc, pt), dc->pen.penColour);
    return;
  }
  if (dc->pen.penWidth == 0) return;
  tagBPOINT p = *pt;
  // Turned before the window test, which is made in printed coordinates.
  if (dc->print.rotateOn) GeoMatrixApply(&dc->print.rotation, &p);
  if (DcIsOutsideWindow(dc, p.x, p.y)) return;
  const DevPoint d = DcWorldToDevice(dc, &p);
  if (dc->marks.pointsAsPixels == 0 && dc->marks.dotSize != 1) {
    out->Ellipse({d.x, d.y, d.x + dc->marks.dotSize, d.y + dc->marks.dotSize});
  } else {
    out->SetPixel(
        d, dc->pen.brushColour == tv::DC_NULL_BRUSH ? dc->pen.penColour : dc->pen.brushColour);
  }
}

void DcDrawPointDot(const tagBPOINT* pt, DrawContext* dc) {
  if (!Out(dc) || DcIsOutsideWindow(dc, pt->x, pt->y)) return;
  const DevPoint d = DcWorldToDevice(dc, pt);
  Out(dc)->Ellipse({d.x - 2, d.y - 2, d.x + 2, d.y + 2});
}

void DcDrawCrossMark(const tagBPOINT* pt, DrawContext* dc) {
  if (!Out(dc)) return;
  const DevPoint d = DcWorldToDevice(dc, pt);
  const int m = dc->marks.markSize;
  Out(dc)->Line({d.x - m, d.y - m}, {d.x + m + 1, d.y + m + 1});
  Out(dc)->Line({d.x - m, d.y + m}, {d.x + m + 1, d.y - m - 1});
}

void DcDrawCircleMark(const tagBPOINT* pt, DrawContext* dc) {
  if (!Out(dc)) return;
  const DevPoint d = DcWorldToDevice(dc, pt);
  const int m = dc->marks.markSize;
  Out(dc)->Ellipse({d.x - m, d.y - m, d.x + m, d.y + m});
}

void DcDrawSquareMark(const tagBPOINT* pt, DrawContext* dc) {
  if (!Out(dc)) return;
  const DevPoint d = DcWorldToDevice(dc, pt);
  const int m = dc->marks.markSize;
  Out(dc)->Rectangle({d.x - m, d.y - m, d.x + m, d.y + m});
}

void DcDrawCrossMarkPen(DrawContext* dc, const tagBPOINT* pt, FigColor colour) {
  // The thin pen stays selected after the call; the caller's pen is not restored.
  DcSelectThinPen(dc, colour);
  DcDrawCrossMark(pt, dc);
}

void DcDrawCircleMarkPen(DrawContext* dc, const tagBPOINT* pt, FigColor colour) {
  DcSelectThinPen(dc, colour);
  DcDrawCircleMark(pt, dc);
}

int DcGetMarkRect(const DrawContext* dc, const tagBPOINT* pt, DevRect* out) {
  if (DcIsOutsideWindow(dc, pt->x, pt->y)) {
    *out = {};
    return 0;
  }
  const DevPoint d = DcWorldToDevice(dc, pt);
  const int m = dc->marks.markSize;
  *out = {d.x - m, d.y - m, d.x + m + 1, d.y + m + 1};
  return 1;
}

void DcFillPolygon(const tagBPOINT* points, DrawContext* dc, FigColor colour, int count) {
  if (!Out(dc) || count < 3) return;
  // dev has room for 4 points, so further ones are ignored.
  if (count > 4) count = 4;
  DevPoint dev[4];
  for (int i = 0; i < count; ++i) {
    tagBPOINT p = points[i];
    if (PrintRotated(dc)) GeoMatrixApply(&dc->print.rotation, &p);
    dev[i] = DcWorldToDevice(dc, &p);
  }
  DcSelectBrush(dc, colour);
  Out(dc)->Polygon(dev, count);
  // Leaves the null brush, not the caller's brush, so that later outlines are not filled.
  DcSelectNullBrush(dc);
}

void DcDrawRecordRules(DrawContext* dc, FigColor colour, const tagBPOINT points[4], int count) {
  DcSelectPen(0, 1, colour, dc);
  DcDrawSegment(points[0].x, points[0].y, points[2].x, points[2].y, dc);
  if (count >= 2) DcDrawSegment(points[1].x, points[1].y, points[3].x, points[3].y, dc);
}

void DcDrawWorldRect(const tagBPOINT* p1, const tagBPOINT* p2, DrawContext* dc) {
  const tagBPOINT c[4] = {*p1, {p2->x, p1->y}, *p2, {p1->x, p2->y}};
  for (int i = 0; i < 4; ++i) {
    // Goes straight to the clipped routine, without the print rotation and the test for pen width
    // 0.
    const tagBLINE e{c[i], c[(i + 1) % 4]};
    DcDrawClippedSegment(&e, dc);
  }
}

void DcDrawDeviceRect(DrawContext* dc, const DevRect& r) {
  if (!Out(dc)) return;
  Out(dc)->Rectangle({std::min(r.left, r.right), std::min(r.top, r.bottom),
                      std::max(r.left, r.right), std::max(r.top, r.bottom)});
}

namespace {

// An axis-parallel device line limited to the device rectangle.
void DeviceAxisLine(DrawContext* dc, DevPoint a, DevPoint b) {
  const DevRect& d = dc->mapping.dev;
  if (a.y == b.y) {
    if (a.y < d.top || a.y > d.bottom) return;
    // Ends beyond the same side clamp to one point, and the last test then draws nothing.
    a.x = std::clamp(a.x, d.left, d.right);
    b.x = std::clamp(b.x, d.left, d.right);
  } else {
    if (a.x < d.left || a.x > d.right) return;
    a.y = std::clamp(a.y, d.top, d.bottom);
    b.y = std::clamp(b.y, d.top, d.bottom);
  }
  if (!Same(a, b)) dc->output.current->Line(a, b);
}

}  // namespace

void DcDrawPaperFrame(DrawContext* dc, FigColor colour, const tagBLINE* paper, FigColor shadow) {
  if (!Out(dc)) return;
  const DevPoint a = DcWorldToDevice(dc, &paper->p1), b = DcWorldToDevice(dc, &paper->p2);
  const int l = std::min(a.x, b.x), r = std::max(a.x, b.x);
  const int t = std::min(a.y, b.y), btm = std::max(a.y, b.y);
  DcSelectWidthPen(dc, colour, 1);
  DeviceAxisLine(dc, {l, t}, {r, t});
  DeviceAxisLine(dc, {r, t}, {r, btm});
  DeviceAxisLine(dc, {r, btm}, {l, btm});
  DeviceAxisLine(dc, {l, btm}, {l, t});
  DcSelectWidthPen(dc, shadow, 1);
  // Three lines at 2, 3 and 4 pixels form the shadow to the right of and below the frame; the
  // shadow pen stays selected.
  for (int k = 2; k <= 4; ++k) {
    DeviceAxisLine(dc, {r + k, t + k}, {r + k, btm + k + 1});
    DeviceAxisLine(dc, {l + k, btm + k}, {r + k, btm + k});
  }
}

// ---- Stored feedback shapes ----------------------------------------------------------

void DcSetCrossCursor(DrawContext* dc, int x, int y) {
  const DevRect& d = dc->mapping.dev;
  int x0 = d.left, x1 = d.right, y0 = d.top, y1 = d.bottom;
  // A crossHalf of 0 or less spans the whole device rectangle; otherwise each arm is cut at its
  // edges.
  if (dc->feedback.crossHalf > 0) {
    x0 = std::max(d.left, x - dc->feedback.crossHalf);
    x1 = std::min(d.right, x + dc->feedback.crossHalf);
    y0 = std::max(d.top, y - dc->feedback.crossHalf);
    y1 = std::min(d.bottom, y + dc->feedback.crossHalf);
  }
  dc->feedback.cursor[0] = {x0, y};
  dc->feedback.cursor[1] = {x1, y};
  dc->feedback.cursor[2] = {x, y0};
  dc->feedback.cursor[3] = {x, y1};
  dc->feedback.cursorValid = 1;
}

void DcSetXCursor(DrawContext* dc, const tagBPOINT* pt) {
  const DevPoint p = DcWorldToDevice(dc, pt);
  const int c = dc->feedback.cursorSize;
  // Shares the slots with the cross cursor, so the later Set call wins; points 0-1 and 2-3 are the
  // two strokes.
  dc->feedback.cursor[0] = {p.x - c, p.y - c};
  dc->feedback.cursor[1] = {p.x + c, p.y + c};
  dc->feedback.cursor[2] = {p.x - c, p.y + c};
  dc->feedback.cursor[3] = {p.x + c, p.y - c};
  dc->feedback.cursorValid = 1;
}

void DcDrawCursorMark(DrawContext* dc) {
  if (!dc->feedback.cursorValid || !Out(dc)) return;
  Out(dc)->Line(dc->feedback.cursor[0], dc->feedback.cursor[1]);
  Out(dc)->Line(dc->feedback.cursor[2], dc->feedback.cursor[3]);
}

void DcSetRotatedRect(DrawContext* dc, int bAdjust, double x1, double y1, double x2, double y2,
                      double angle) {
  const double a = (bAdjust ? DcAdjustAngle(dc, angle) : angle) * kRadPerDeg;
  const double ux = std::cos(a), uy = std::sin(a);
  const double dx = x2 - x1, dy = y2 - y1;
  // du is the diagonal's share along the turned axis; going that far from each given corner finds
  // the other two. At angle 0, du is dx and the corners found are (x2, y1) and (x1, y2).
  const double du = dx * ux + dy * uy;
  const tagBPOINT c[4] = {
      {x1, y1}, {x1 + du * ux, y1 + du * uy}, {x2, y2}, {x2 - du * ux, y2 - du * uy}};
  for (int i = 0; i < 4; ++i) dc->feedback.rect5[i] = DcWorldToDevice(dc, &c[i]);
  dc->feedback.rect5[4] = dc->feedback.rect5[0];
}

void DcDrawRotatedRect(DrawContext* dc) {
  if (Out(dc)) Out(dc)->Polyline(dc->feedback.rect5, 5);
}

void DcSetRotatedBox(DrawContext* dc, int bAdjust, double x, double y, double dx, double dy,
                     double hx, double hy, double angle) {
  const double a = (bAdjust ? DcAdjustAngle(dc, angle) : angle) * kRadPerDeg;
  const double ca = std::cos(a), sa = std::sin(a);
  // (dx, dy) is the box centre measured from (x, y) before the turn, and hx and hy are its half
  // sizes; the turn is about (x, y).
  const double local[4][2] = {
      {dx - hx, dy - hy}, {dx + hx, dy - hy}, {dx + hx, dy + hy}, {dx - hx, dy + hy}};
  for (int i = 0; i < 4; ++i) {
    const double px = local[i][0] * ca - local[i][1] * sa + x;
    const double py = local[i][0] * sa + local[i][1] * ca + y;
    dc->feedback.box5[i] = DcWorldToDevice(dc, px, py);
  }
  dc->feedback.box5[4] = dc->feedback.box5[0];
  dc->feedback.boxCount = 5;
  // A box without width has corners 0 and 1 on one pixel and is reduced to a single line from
  // corner 2 to corner 1; without height the line runs from 0 to 1. A closed outline would run
  // there and back over the same pixels.
  if (Same(dc->feedback.box5[0], dc->feedback.box5[1])) {
    dc->feedback.box5[0] = dc->feedback.box5[2];
    dc->feedback.boxCount = 2;
  } else if (Same(dc->feedback.box5[0], dc->feedback.box5[3])) {
    dc->feedback.boxCount = 2;
  }
}

void DcDrawRotatedBox(DrawContext* dc) {
  if (Out(dc)) Out(dc)->Polyline(dc->feedback.box5, dc->feedback.boxCount);
}
