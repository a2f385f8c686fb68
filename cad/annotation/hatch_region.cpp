// The closed-region hatch: pattern runs split at the boundary crossings.

#include "cad/annotation/hatch_region.h"

#include <algorithm>
#include <cmath>

#include "cad/annotation/hatch_engine.h"
#include "common/geometry/geo_intersect.h"

namespace tv {

namespace {

constexpr double kSame = 0.001;

}  // namespace

void RegionHatch::SetSide(int side, bool reset) {
  m_side = side;
  if (reset) {
    m_runCounter = 0;
    m_firstRuns = true;
    m_prevLength = 0;
  }
}

int RegionHatch::AddUniqueWorkPoint(const tagBPOINT& pt, int tag) {
  for (std::size_t i = 0; i < m_work.size(); ++i)
    if (GeoPointsNear(&m_work[i].pt, &pt, kSame)) return static_cast<int>(i);
  m_work.push_back({pt, tag});
  return static_cast<int>(m_work.size()) - 1;
}

bool RegionHatch::CollectRegionCrossings(int code, const tagBLINE& run) {
  m_work.clear();
  m_work.push_back({run.p1, -2});
  tagBPOINT x{};
  const double rx = run.p2.x - run.p1.x, ry = run.p2.y - run.p1.y;
  const double rlen = std::hypot(rx, ry);
  // Which side of the run a point lies on: 1 left, -1 right, 0 on its line.
  auto side = [&](const tagBPOINT& pt) {
    const double c = rx * (pt.y - run.p1.y) - ry * (pt.x - run.p1.x);
    const double tol = 1e-9 * std::max(1.0, rlen) * std::max(1.0, rlen);
    return c > tol ? 1 : c < -tol ? -1 : 0;
  };
  for (const tagBLINE& l : boundaryLines) {
    if (code == 2) {
      // The joints pair their pieces by the courses they cross; every
      // boundary meeting counts once.
      if (GeoIntersectLines(&run, &l, &x) != GEO_CROSS_NONE) AddUniqueWorkPoint(x, -2);
      continue;
    }
    const int s1 = side(l.p1), s2 = side(l.p2);
    if (s1 != 0 && s2 != 0) {
      if (s1 != s2 && GeoIntersectLines(&run, &l, &x) != GEO_CROSS_NONE) AddUniqueWorkPoint(x, -2);
      continue;
    }
    // An end on the run's line counts only when the line leaves to the
    // left: a vertex the boundary passes through is one crossing, a vertex
    // it touches none or two, and an edge along the run none, so the
    // pieces keep pairing up on outlines whose edges run along the pattern.
    if (s1 == s2 || s1 + s2 < 0) continue;
    const tagBPOINT& on = s1 == 0 ? l.p1 : l.p2;
    const double t =
        rlen > 0 ? ((on.x - run.p1.x) * rx + (on.y - run.p1.y) * ry) / (rlen * rlen) : -1;
    if (t < 0 || t > 1) continue;
    m_work.push_back({on, -2});
  }
  for (const tagBCIRC& a : boundaryArcs) {
    tagBPOINT xs[2];
    const int n = GeoIntersectLineArc(&run, &a, xs);
    for (int k = 0; k < n; ++k) AddUniqueWorkPoint(xs[k], -2);
  }
  if (code == 2)
    for (const tagBLINE& s : m_segments)
      if (GeoIntersectLines(&run, &s, &x) != GEO_CROSS_NONE) AddUniqueWorkPoint(x, -1);
  // Along the run: by x up to 45 degrees, else by y, in the run's direction.
  const double dx = run.p2.x - run.p1.x, dy = run.p2.y - run.p1.y;
  const bool byY = std::fabs(dy) > std::fabs(dx);
  const bool up = byY ? dy > 0 : dx > 0;
  std::stable_sort(m_work.begin() + 1, m_work.end(),
                   [byY, up](const RegionWorkPoint& a, const RegionWorkPoint& b) {
                     const double va = byY ? a.pt.y : a.pt.x, vb = byY ? b.pt.y : b.pt.x;
                     return up ? va < vb : va > vb;
                   });
  if (!GeoPointsNear(&m_work.back().pt, &run.p2, kSame)) m_work.push_back({run.p2, -2});
  // A crossing counted once where two were due (a vertex): the pieces pair
  // up again without the middle one.
  if (code != 2 && m_work.size() % 2 == 1)
    m_work.erase(m_work.begin() + static_cast<std::ptrdiff_t>(m_work.size() / 2));
  return true;
}

int RegionHatch::RegionHatchRun(int code, const tagBPOINT& p, const tagBPOINT& q,
                                const tagBLINE& probe, double courseHeight) {
  const tagBLINE run{p, q};
  if (!CollectRegionCrossings(code, run)) return -1;
  if (m_work.size() < 2) {
    m_work.clear();
    return 0;
  }
  if (code == 2 && m_firstRuns) {
    // The joint pass finds the side its courses start on from the first
    // runs: a run longer than the one before means the scan entered the
    // rectangle from a corner.
    const double len = GeoDistance(&p, &q);
    if (m_runCounter >= 1 && len - m_prevLength > kSame) {
      if (m_runCounter != 1) m_side = 2;
      m_firstRuns = false;
    }
    m_prevLength = len;
    ++m_runCounter;
  }
  m_side = m_side == 1 ? 2 : 1;
  bool skipNext = true;
  for (std::size_t i = 0; i + 1 < m_work.size(); ++i) {
    const RegionWorkPoint& a = m_work[i];
    const RegionWorkPoint& b = m_work[i + 1];
    bool add = false, decided = false;
    if (code == 2 && a.tag == -2) {
      if (b.tag == -2) {
        skipNext = true;
        continue;
      }
      if (courseHeight > 0) {
        const double d = GeoDistanceToLine(&b.pt, &probe);
        double n = std::trunc(d / courseHeight);
        if (d - n * courseHeight > 0.0001) n += 1;
        const bool even = std::fmod(n, 2.0) == 0;
        if ((m_side == 1 && even) || (m_side == 2 && !even)) {
          add = true;
          decided = true;
        }
      }
    }
    if (!decided) {
      add = !skipNext;
      skipNext = add;
    } else {
      skipNext = true;
    }
    if (!add) continue;
    const tagBLINE piece{a.pt, b.pt};
    if (GeoDistance(&piece.p1, &piece.p2) < kSame) continue;
    if (addLine && !addLine(piece)) {
      m_work.clear();
      return -1;
    }
    if (code == 1) m_segments.push_back(piece);
  }
  m_work.clear();
  return 1;
}

tagBLINE RegionHatch::ComputeRegionProbe(double a0) const {
  const tagBPOINT* P = m_rect;
  const double a = GeoNormalizeAngle(a0 + 90);
  tagBLINE probe;
  GeoLineFromPointAngle(&P[0], a, m_longLine, &probe);
  const tagBLINE e30{P[3], P[4]}, e01{P[0], P[1]};
  const int r1 = GeoIsRightOfLine(&probe.p2, &e30) ? 1 : 0;
  const int r2 = GeoIsRightOfLine(&probe.p2, &e01) ? 1 : 0;
  if (r1 == r2) {
    const bool onEdge = !r1 && (GeoDistanceToLine(&probe.p2, &e30) <= kSame ||
                                GeoDistanceToLine(&probe.p2, &e01) <= kSame);
    if (!onEdge) GeoLineFromPointAngle(a < 90 ? &P[1] : &P[3], a, m_longLine, &probe);
  }
  return probe;
}

bool RegionHatch::Run(const tagBPOINT rect[5], int kind, const double pitch[2], double angle,
                      bool originGiven, const tagBPOINT& origin, double longLine) {
  if (kind < 0 || kind >= HATCH_KIND_SCREEN) return false;
  std::copy(rect, rect + 5, m_rect);
  m_rect[4] = m_rect[0];
  m_longLine = longLine > 0 ? longLine : 1.0e6;
  m_segments.clear();
  m_work.clear();
  HatchEngine engine;
  for (int i = 0; i < 4; ++i) engine.AddOutlineLine({m_rect[i], m_rect[i + 1]});
  engine.env.longLine = m_longLine;
  engine.AllocHatchRegionBuffers();
  engine.out.region = [this](int code, const tagBPOINT& p, const tagBPOINT& q,
                             const tagBLINE& probe, double bound) {
    return RegionHatchRun(code, p, q, probe, bound) >= 0;
  };
  engine.out.regionSide = [this](int side, bool reset) { SetSide(side, reset); };
  engine.out.probeLine = [this](double a) { return ComputeRegionProbe(a); };
  const bool brick = kind == HATCH_KIND_BRICK_H || kind == HATCH_KIND_BRICK_V;
  const int mode = brick ? HATCH_OUT_REGION_B : HATCH_OUT_REGION_A;
  const int first = !brick                       ? kind
                    : kind == HATCH_KIND_BRICK_H ? HATCH_KIND_PARALLEL
                                                 : HATCH_KIND_VERTICAL;
  bool ok = engine.FillHatchPattern(mode, first, nullptr, originGiven, &origin, pitch, angle);
  if (ok && brick) {
    // The joints, half a brick apart, between the courses just laid.
    const double joints[2] = {pitch[1] * 0.5, pitch[0]};
    const int jointKind = kind == HATCH_KIND_BRICK_H ? HATCH_KIND_VERTICAL : HATCH_KIND_PARALLEL;
    ok = engine.FillHatchPattern(HATCH_OUT_REGION_JOINTS, jointKind, nullptr, originGiven, &origin,
                                 joints, angle);
  }
  engine.ClearHatchEdges();
  m_segments.clear();
  m_work.clear();
  return ok;
}

}  // namespace tv
