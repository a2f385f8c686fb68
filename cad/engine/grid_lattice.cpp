/*
 * Lays a grid of nodes over a rectangle or the paper frame, snaps points to it and draws it. Both
 * layout calls end in GridAlign, which settles the origin, signed pitches and counts, shifts the
 * origin so that a node falls on areaStart, and then builds the matrix. Snapping works from
 * origin, pitches, counts and the adjusted angle alone, so GridAlign can call it before the matrix
 * is renewed. GridDraw goes by the stored matrix instead, so a new angle or origin needs a layout
 * before drawing.
 */
#include "cad/engine/grid_lattice.h"

#include <algorithm>
#include <cmath>

#include "cad/engine/line_types.h"

namespace {

void RotateAbout(tagBPOINT* p, const tagBPOINT* centre, double angle) {
  if (angle == 0) return;
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  GeoMatrixRotate(centre, angle, &m);
  GeoMatrixApply(&m, p);
}

// A square turn maps the lattice directions onto each other, so only the part below 90 degrees is
// kept: 100 becomes 10. fmod keeps the sign, so -30 stays -30. A non-finite angle counts as 0.
double AlignAngle(const tv::DrawContext* dc, const tagGRID* grid) {
  const double b = std::fmod(DcAdjustAngle(dc, grid->angle), 90.0);
  return std::isfinite(b) ? b : 0.0;
}

// Index of the node nearest to offset d along one axis.
int NearestIndex(double d, double pitch, int count) {
  if (!(pitch != 0) || !std::isfinite(pitch) || !std::isfinite(d) || count <= 1) return 0;
  const double q = d / pitch;
  if (!(q > 0)) return 0;
  // Tested before the cast, so that a huge quotient never reaches the int conversion.
  if (q >= count) return count - 1;
  int i = static_cast<int>(q);
  // A point exactly midway stays with the lower index: with pitch 10, offset 25 gives 2 and 26
  // gives 3.
  if (q - i > 0.5) ++i;
  return std::min(i, count - 1);
}

int ClampCount(double v) {
  // Written as a negation so that NaN also yields 1; both limits come before the cast to int.
  if (!(v >= 1)) return 1;
  if (v > GRID_MAX_COUNT) return GRID_MAX_COUNT;
  return static_cast<int>(v);
}

}  // namespace

int GridCountSteps(double from, double to, double* pitch) {
  const double p = std::fabs(*pitch);
  *pitch = from >= to ? -p : p;
  if (!(p > 0) || !std::isfinite(p)) return 1;
  // The added half lets the lattice run up to half a pitch past the far side: from 0 to 95 at
  // pitch 10 gives 11 nodes, to 94 gives 10.
  const double n = std::trunc(std::fabs(to - from) / p + 0.5) + 1;
  return ClampCount(n);
}

void GridLayoutInRect(const tagBLINE* rect, const tv::DrawContext* dc, tagGRID* grid) {
  tagBLINE r = grid->wholePaper ? dc->mapping.frameRect : *rect;
  if (!grid->wholePaper) {
    grid->origin = r.p1;
    // GridAlign moves the lattice onto this point, so it must be set before the call below.
    grid->areaStart = r.p1;
    const double a = DcAdjustAngle(dc, grid->angle);
    tagBPOINT far = r.p2;
    GeoMatrixInit(&grid->matrix);
    if (a != 0) {
      GeoMatrixRotate(&grid->origin, -a, &grid->matrix);
      GeoMatrixApply(&grid->matrix, &far);
    }
    const double px = std::fabs(grid->xPitch), py = std::fabs(grid->yPitch);
    grid->xPitch = far.x <= grid->origin.x ? -px : px;
    grid->yPitch = far.y <= grid->origin.y ? -py : py;
    grid->xCount = px > 0 ? ClampCount(std::trunc(std::fabs(far.x - grid->origin.x) / px) + 1) : 1;
    grid->yCount = py > 0 ? ClampCount(std::trunc(std::fabs(far.y - grid->origin.y) / py) + 1) : 1;
  }
  GridAlign(&r, grid, dc, grid->wholePaper);
}

// Without wholePaper the record's pitches and counts stay, apart from the count limits, and only
// the origin, reference indices and matrix are renewed.
void GridLayout(tagGRID* grid, const tv::DrawContext* dc) {
  if (grid->wholePaper) GridLayoutInRect(&dc->mapping.frameRect, dc, grid);
  else GridAlign(nullptr, grid, dc, -2);
}

void GridAlign(const tagBLINE* rect, tagGRID* grid, const tv::DrawContext* dc, int mode) {
  const double b = AlignAngle(dc, grid);
  if (rect && mode != -2) {
    tagBPOINT first = rect->p1, far = rect->p2;
    if (b != 0) {
      // The rectangle at angle b that encloses the area's bounding box; its
      // corner on the side of the given first corner becomes the origin.
      const double xmin = std::min(rect->p1.x, rect->p2.x), xmax = std::max(rect->p1.x, rect->p2.x);
      const double ymin = std::min(rect->p1.y, rect->p2.y), ymax = std::max(rect->p1.y, rect->p2.y);
      const double rad = b / GEO_DEG_PER_RAD, c = std::cos(rad), s = std::sin(rad);
      auto u = [&](double x, double y) { return x * c + y * s; };
      auto v = [&](double x, double y) { return -x * s + y * c; };
      const double xs[4] = {xmin, xmax, xmax, xmin}, ys[4] = {ymin, ymin, ymax, ymax};
      double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
      for (int i = 0; i < 4; ++i) {
        umin = std::min(umin, u(xs[i], ys[i]));
        umax = std::max(umax, u(xs[i], ys[i]));
        vmin = std::min(vmin, v(xs[i], ys[i]));
        vmax = std::max(vmax, v(xs[i], ys[i]));
      }
      // The direction from p1 to p2 along each turned axis picks the corner that becomes node (0,
      // 0), and so the signs of the pitches.
      const bool uUp = u(rect->p2.x, rect->p2.y) >= u(rect->p1.x, rect->p1.y);
      const bool vUp = v(rect->p2.x, rect->p2.y) >= v(rect->p1.x, rect->p1.y);
      const double u0 = uUp ? umin : umax, u1 = uUp ? umax : umin;
      const double v0 = vUp ? vmin : vmax, v1 = vUp ? vmax : vmin;
      first = {u0 * c - v0 * s, u0 * s + v0 * c};
      // The far corner in the frame turned by -b about the first corner.
      far = {first.x + (u1 - u0), first.y + (v1 - v0)};
    }
    grid->origin = first;
    grid->xCount = GridCountSteps(first.x, far.x, &grid->xPitch);
    grid->yCount = GridCountSteps(first.y, far.y, &grid->yPitch);
  }
  // Without the branch above the counts come straight from the record, where they may be 0.
  grid->xCount = std::clamp(grid->xCount, 1, GRID_MAX_COUNT);
  grid->yCount = std::clamp(grid->yCount, 1, GRID_MAX_COUNT);
  tagBPOINT node;
  // Forced, so that a hidden grid is aligned as well.
  GridSnapPoint(&grid->areaStart, grid, dc, &node, 1);
  // Moving the origin moves the whole lattice by the same step, which puts the node just found on
  // areaStart.
  grid->origin.x += grid->areaStart.x - node.x;
  grid->origin.y += grid->areaStart.y - node.y;
  tagBPOINT local = grid->areaStart;
  RotateAbout(&local, &grid->origin, -b);
  const double px = std::fabs(grid->xPitch), py = std::fabs(grid->yPitch);
  // After the shift areaStart is a node, so the quotient is whole but for rounding; the cap of 1e9
  // keeps it within int.
  grid->refColumn =
      px > 0
          ? static_cast<int>(std::lround(std::min(std::fabs(local.x - grid->origin.x) / px, 1e9)))
          : 0;
  grid->refRow =
      py > 0
          ? static_cast<int>(std::lround(std::min(std::fabs(local.y - grid->origin.y) / py, 1e9)))
          : 0;
  // Built last, because it turns about the shifted origin.
  GeoMatrixInit(&grid->matrix);
  GeoMatrixRotate(&grid->origin, b, &grid->matrix);
}

int GridSnapPoint(const tagBPOINT* pt, const tagGRID* grid, const tv::DrawContext* dc,
                  tagBPOINT* out, int bForce) {
  if (!bForce && !grid->shown) {
    *out = *pt;
    return 0;
  }
  // The point is turned into the unrotated frame, each axis is rounded on its own, and the node is
  // turned back. At angle 0, origin (0, 0) and pitch 10, the point (23, 47) snaps to (20, 50) if
  // the counts reach that far; points beyond the lattice go to its edge.
  const double a = AlignAngle(dc, grid);
  tagBPOINT p = *pt;
  RotateAbout(&p, &grid->origin, -a);
  const int i = NearestIndex(p.x - grid->origin.x, grid->xPitch, grid->xCount);
  const int j = NearestIndex(p.y - grid->origin.y, grid->yPitch, grid->yCount);
  tagBPOINT node{grid->origin.x + grid->xPitch * i, grid->origin.y + grid->yPitch * j};
  RotateAbout(&node, &grid->origin, a);
  *out = node;
  return 1;
}

namespace {

// Index range [lo, hi] of the nodes along one axis whose lattice coordinate
// lies within [cmin, cmax] (offsets from the origin); empty when lo > hi.
void VisibleRange(double cmin, double cmax, double pitch, int count, int* lo, int* hi) {
  *lo = 0;
  *hi = count - 1;
  if (!(pitch != 0) || !std::isfinite(pitch)) {
    *hi = std::min(*hi, 0);
    return;
  }
  double a = cmin / pitch, b = cmax / pitch;
  if (a > b) std::swap(a, b);
  // The limits are rounded outward: offsets 12 to 38 at pitch 10 give nodes 1 to 4. NaN fails
  // these comparisons and yields an empty range.
  if (!(b >= 0) || !(a <= count - 1)) {
    *lo = 1;
    *hi = 0;
    return;
  }
  *lo = std::max(0, static_cast<int>(std::floor(std::max(a, -1.0))));
  *hi = std::min(count - 1, static_cast<int>(std::ceil(std::min(b, count - 1.0))));
}

}  // namespace

int GridDraw(tv::DrawContext* dc, const tagGRID* grid) {
  const int nx = std::clamp(grid->xCount, 0, GRID_MAX_COUNT);
  const int ny = std::clamp(grid->yCount, 0, GRID_MAX_COUNT);
  if (nx <= 0 || ny <= 0) return 1;
  auto node = [&](int i, int j) {
    tagBPOINT p{grid->origin.x + i * grid->xPitch, grid->origin.y + j * grid->yPitch};
    GeoMatrixApply(&grid->matrix, &p);
    return p;
  };
  auto segment = [&](const tagBPOINT& a, const tagBPOINT& b) {
    DcDrawSegment(a.x, a.y, b.x, b.y, dc);
  };
  // Only the nodes and lines that can meet the clip window are visited; the
  // window's corners are taken into the lattice frame for that.
  tagGEOMATRIX inverse;
  GeoMatrixInit(&inverse);
  GeoMatrixRotate(&grid->origin, -grid->matrix.angle, &inverse);
  const tagBPOINT corners[4] = {{dc->mapping.clip.xmin, dc->mapping.clip.ymin},
                                {dc->mapping.clip.xmax, dc->mapping.clip.ymin},
                                {dc->mapping.clip.xmax, dc->mapping.clip.ymax},
                                {dc->mapping.clip.xmin, dc->mapping.clip.ymax}};
  double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
  for (tagBPOINT c : corners) {
    if (grid->matrix.angle != 0) GeoMatrixApply(&inverse, &c);
    umin = std::min(umin, c.x - grid->origin.x);
    umax = std::max(umax, c.x - grid->origin.x);
    vmin = std::min(vmin, c.y - grid->origin.y);
    vmax = std::max(vmax, c.y - grid->origin.y);
  }
  int i0, i1, j0, j1;
  // A lattice finer than the pixels would only fill the view: its dots and
  // lines are not walked (nodes from a file may be 10^12 in the view).
  const double pxX = std::fabs(grid->xPitch) * dc->mapping.s,
               pxY = std::fabs(grid->yPitch) * dc->mapping.s;
  // A direction with one node is exempt; a NaN spacing counts as too fine. Pitch 5 at a scale of
  // 0.1 is half a pixel and is skipped.
  const bool tooFine = (nx > 1 && !(pxX >= 1)) || (ny > 1 && !(pxY >= 1));
  VisibleRange(umin, umax, grid->xPitch, nx, &i0, &i1);
  VisibleRange(vmin, vmax, grid->yPitch, ny, &j0, &j1);
  // The reference lines are six at most, so mode -1 is drawn at any scale.
  if (dc->marks.gridDrawMode != -1 && tooFine) return 1;
  if (dc->marks.gridDrawMode == 1) {
    long index = 0;
    for (int j = j0; j <= j1; ++j, ++index) {
      if (index % 512 == 0 && tv::IsDrawAbortRequested()) return 0;
      segment(node(0, j), node(nx - 1, j));
    }
    for (int i = i0; i <= i1; ++i, ++index) {
      if (index % 512 == 0 && tv::IsDrawAbortRequested()) return 0;
      segment(node(i, 0), node(i, ny - 1));
    }
    return 1;
  }
  if (dc->marks.gridDrawMode == -1) {
    const int cols[3] = {0, std::clamp(grid->refColumn, 0, nx - 1), nx - 1};
    const int rows[3] = {0, std::clamp(grid->refRow, 0, ny - 1), ny - 1};
    for (int c : cols) segment(node(c, 0), node(c, ny - 1));
    for (int r : rows) segment(node(0, r), node(nx - 1, r));
    return 1;
  }
  long index = 0;
  for (int j = j0; j <= j1; ++j) {
    for (int i = i0; i <= i1; ++i, ++index) {
      if (index % 512 == 0 && tv::IsDrawAbortRequested()) return 0;
      const tagBPOINT p = node(i, j);
      DcDrawPoint(&p, dc);
    }
  }
  return 1;
}
