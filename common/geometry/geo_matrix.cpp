// Affine transforms: building, composing and applying.

#include "common/geometry/geo_matrix.h"

#include <cmath>

void GeoMatrixInit(tagGEOMATRIX* m) {
  *m = tagGEOMATRIX{};
  m->sx = 1.0;
  m->sy = 1.0;
}

tagGEOMATRIX* GeoMatrixTranslate(const tagBPOINT* v, tagGEOMATRIX* m) {
  m->a = m->e = 1.0;
  m->c = v->x;
  m->f = v->y;
  return (v->x == 0.0 && v->y == 0.0) ? nullptr : m;
}

tagGEOMATRIX* GeoMatrixRotate(const tagBPOINT* centre, double angle, tagGEOMATRIX* m) {
  m->angle = angle;
  const double r = angle / GEO_DEG_PER_RAD;
  const double c = std::cos(r), s = std::sin(r);
  m->a = m->e = c;
  m->b = -s;
  m->d = s;
  m->c = (1.0 - c) * centre->x + s * centre->y;
  m->f = (1.0 - c) * centre->y - s * centre->x;
  return angle == 0.0 ? nullptr : m;
}

tagGEOMATRIX* GeoMatrixScale(const tagBPOINT* centre, double sx, double sy, tagGEOMATRIX* m) {
  m->sx = sx;
  m->sy = sy;
  m->a = sx;
  m->e = sy;
  m->c = (1.0 - sx) * centre->x;
  m->f = (1.0 - sy) * centre->y;
  return (sx == 1.0 && sy == 1.0) ? nullptr : m;
}

void GeoMatrixPointMirror(const tagBPOINT* p, tagGEOMATRIX* m) {
  m->kind = GEO_MATRIX_POINT_MIRROR;
  m->a = m->e = -1.0;
  m->c = 2.0 * p->x;
  m->f = 2.0 * p->y;
}

int GeoMatrixMirrorLine(const tagBLINE* line, tagGEOMATRIX* m) {
  m->kind = GEO_MATRIX_MIRROR_LINE;
  // Reflection built from the line's direction (s, c) and its first point:
  // the linear part is [[c^2 - s^2, 2sc], [2sc, s^2 - c^2]] and the first
  // point stays fixed.  Unlike a construction from the normal through the
  // origin, this needs no division by the origin's distance, so lines through
  // or near the origin come out as exact as any other.  A line shorter than
  // 0.001 counts as horizontal, as everywhere in Geo.
  double s, c;
  GeoLineDirection(line, &s, &c);
  const double cos2 = c * c - s * s;
  const double sin2 = 2.0 * s * c;
  const double x1 = line->p1.x, y1 = line->p1.y;
  m->a = cos2;
  m->b = sin2;
  m->d = sin2;
  m->e = -cos2;
  m->c = x1 - (cos2 * x1 + sin2 * y1);
  m->f = y1 - (sin2 * x1 - cos2 * y1);
  m->angle = GeoLineAngle360(line);
  return 1;
}

void GeoMatrixShearX(const tagBPOINT* p, double k, tagGEOMATRIX* m) {
  m->kind = GEO_MATRIX_SHEAR;
  m->a = m->e = 1.0;
  m->b = k;
  m->c = -k * p->y;
}

void GeoMatrixShearY(const tagBPOINT* p, double k, tagGEOMATRIX* m) {
  m->kind = GEO_MATRIX_SHEAR;
  m->a = m->e = 1.0;
  m->d = k;
  m->f = -k * p->x;
}

void GeoMatrixCompose(const tagGEOMATRIX* m1, const tagGEOMATRIX* m2, tagGEOMATRIX* out) {
  const double a = m1->a * m2->a + m1->d * m2->b;
  const double b = m1->b * m2->a + m1->e * m2->b;
  const double c = m1->c * m2->a + m1->f * m2->b + m2->c;
  const double d = m1->a * m2->d + m1->d * m2->e;
  const double e = m1->b * m2->d + m1->e * m2->e;
  const double f = m1->c * m2->d + m1->f * m2->e + m2->f;
  const double sx = m1->sx * m2->sx;
  const double sy = m1->sy * m2->sy;
  out->a = a;
  out->b = b;
  out->c = c;
  out->d = d;
  out->e = e;
  out->f = f;
  out->sx = sx;
  out->sy = sy;
}

const tagGEOMATRIX* GeoMatrixApplyTo(const tagGEOMATRIX* m, const tagBPOINT* in, tagBPOINT* out) {
  const tagBPOINT p{m->a * in->x + m->b * in->y + m->c, m->d * in->x + m->e * in->y + m->f};
  *out = p;
  return m;
}

const tagGEOMATRIX* GeoMatrixApply(const tagGEOMATRIX* m, tagBPOINT* pt) {
  return GeoMatrixApplyTo(m, pt, pt);
}

void GeoMatrixApplyLine(const tagGEOMATRIX* m, tagBLINE* line) {
  GeoMatrixApply(m, &line->p1);
  GeoMatrixApply(m, &line->p2);
}

tagBCIRC* GeoMatrixApplyArc(tagBCIRC* out, const tagGEOMATRIX* m, const tagBCIRC* in) {
  tagBCIRC arc = *in;
  tagBPOINT centre{in->cx, in->cy};
  GeoMatrixApply(m, &centre);
  arc.cx = centre.x;
  arc.cy = centre.y;
  arc.start = GeoReduceAngle(in->start + m->angle);
  *out = arc;
  return out;
}

void GeoPointToLocal(tagBPOINT* pt, const tagGEOMATRIX* m, const tagBPOINT* origin) {
  GeoPointSub(pt, origin);
  if (m) GeoMatrixApply(m, pt);
}
