/*
 * Checks the 2D transform records filled by the GeoMatrix functions, mostly by sending known
 * points through them. The tests start from a freshly initialised record, let a builder fill it
 * and compare where points land, together with the stored angle, kind and scale factors. In a
 * record, a, b, d and e form the linear part, while c and f are the translation. Line mirrors are
 * also compared with a second derivation, and composition with applying two transforms in turn,
 * both on random input from fixed seeds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/geometry/geo_matrix.h"

namespace {

tagBPOINT Apply(const tagGEOMATRIX& m, double x, double y) {
  tagBPOINT in{x, y}, out;
  GeoMatrixApplyTo(&m, &in, &out);
  return out;
}

// GeoMatrixInit zeroes the coefficients but sets sx and sy to 1, so the result is not an identity.
// A builder has to run before the record maps points to anything but the origin.
tagGEOMATRIX Fresh() {
  tagGEOMATRIX m;
  m.a = m.b = m.c = m.d = m.e = m.f = 7;  // must all be cleared
  m.angle = 7;
  m.kind = 7;
  GeoMatrixInit(&m);
  return m;
}

TEST(GeoMatrix, InitTranslateRotateScale) {
  tagGEOMATRIX m = Fresh();
  EXPECT_EQ(m.sx, 1.0);
  EXPECT_EQ(m.sy, 1.0);
  EXPECT_EQ(m.kind, 0);
  EXPECT_EQ(m.angle, 0.0);
  tagBPOINT p = Apply(m, 12, -3);  // only initialised: everything to the origin
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);

  // A zero shift returns null, yet it still writes the identity: a and e go from 0 to 1. A null
  // result therefore does not mean that the record was left untouched.
  tagBPOINT zero{0, 0}, v{3, 4};
  EXPECT_EQ(GeoMatrixTranslate(&zero, &m), nullptr);
  EXPECT_EQ(m.a, 1.0);
  EXPECT_EQ(m.e, 1.0);
  m = Fresh();
  EXPECT_EQ(GeoMatrixTranslate(&v, &m), &m);
  p = Apply(m, 1, 1);
  EXPECT_EQ(p.x, 4);
  EXPECT_EQ(p.y, 5);

  // Angles are in degrees, counter-clockwise about c. In the first row (20, 0) lies 10 to the
  // right of (10, 0), so a quarter turn puts it 10 above, at (10, 10).
  struct Rot {
    tagBPOINT c;
    double angle;
    tagBPOINT in, out;
    bool identity;
  } rots[] = {
      {{10, 0}, 90, {20, 0}, {10, 10}, false},
      {{0, 0}, 0, {5, 6}, {5, 6}, true},
      {{1, 1}, 180, {2, 1}, {0, 1}, false},
      {{0, 0}, -90, {0, 5}, {5, 0}, false},
  };
  for (const Rot& r : rots) {
    m = Fresh();
    tagGEOMATRIX* res = GeoMatrixRotate(&r.c, r.angle, &m);
    EXPECT_EQ(res == nullptr, r.identity) << r.angle;
    EXPECT_EQ(m.angle, r.angle);
    p = Apply(m, r.in.x, r.in.y);
    EXPECT_NEAR(p.x, r.out.x, 1e-6) << r.angle;
    EXPECT_NEAR(p.y, r.out.y, 1e-6) << r.angle;
  }
  m = Fresh();
  tagBPOINT c0{0, 0};
  GeoMatrixRotate(&c0, 0, &m);
  EXPECT_EQ(m.a, 1.0);  // the identity rotation is left in the record
  EXPECT_EQ(m.e, 1.0);

  tagBPOINT c{10, 10};
  m = Fresh();
  EXPECT_EQ(GeoMatrixScale(&c, 1.0, 1.0, &m), nullptr);
  m = Fresh();
  EXPECT_EQ(GeoMatrixScale(&c, 2.0, 1.0, &m), &m);
  EXPECT_EQ(m.sx, 2.0);
  EXPECT_EQ(m.sy, 1.0);
  // Only the distance from the centre is scaled: 10 + (11 - 10) * 2 = 12.
  p = Apply(m, 11, 10);
  EXPECT_EQ(p.x, 12);
  EXPECT_EQ(p.y, 10);
}

// The construction from the unit normal through the origin (only valid away
// from the origin), kept here as an independent reference.
void NormalMirror(const tagBLINE& l, tagGEOMATRIX* m) {
  // t is the step along the line from p1 to the foot of the perpendicular from the origin, and
  // that foot divided by its distance is the unit normal. For the line y = 5 the normal is (0, 1),
  // so a = 1, e = -1 and f = 10, which sends (3, 7) to (3, 3).
  double s, c;
  GeoLineDirection(&l, &s, &c);
  const double dist = std::fabs(s * l.p1.x - c * l.p1.y);
  const double t = -(l.p1.x * c + l.p1.y * s);
  const double nx = (l.p1.x + c * t) / dist, ny = (l.p1.y + s * t) / dist;
  m->a = ny * ny - nx * nx;
  m->b = m->d = -2 * nx * ny;
  m->e = nx * nx - ny * ny;
  m->c = 2 * dist * nx;
  m->f = 2 * dist * ny;
}

TEST(GeoMatrix, MirrorLine) {
  // The angle runs from p1 towards p2, so the x axis drawn right to left counts as 180. The line
  // at x = 0.0004 must not be snapped to the axis: 2 * 0.0004 - 3 = -2.9992.
  struct Case {
    tagBLINE l;
    tagBPOINT in, out;
    double angle;
  } cases[] = {
      {{{0, 5}, {10, 5}}, {3, 7}, {3, 3}, 0},
      {{{-5, -5}, {5, 5}}, {3, 1}, {1, 3}, 45},  // through the origin
      {{{0, -5}, {0, 5}}, {3, 1}, {-3, 1}, 90},  // the y axis
      {{{10, 0}, {-10, 0}}, {3, 1}, {3, -1}, 180},  // the x axis
      {{{0.0004, 0}, {0.0004, 5}}, {3, 1}, {-2.9992, 1}, 90},
      {{{4, 0}, {0, 4}}, {0, 0}, {4, 4}, 135},
  };
  for (const Case& c : cases) {
    tagGEOMATRIX m = Fresh();
    EXPECT_EQ(GeoMatrixMirrorLine(&c.l, &m), 1);
    EXPECT_EQ(m.kind, GEO_MATRIX_MIRROR_LINE);
    EXPECT_NEAR(m.angle, c.angle, 1e-8);  // degrees by 57.29577951471995
    const tagBPOINT p = Apply(m, c.in.x, c.in.y);
    EXPECT_NEAR(p.x, c.out.x, 1e-9) << c.l.p1.x << "," << c.l.p1.y;
    EXPECT_NEAR(p.y, c.out.y, 1e-9) << c.l.p1.x << "," << c.l.p1.y;
  }

  // Away from the origin the coefficients equal the normal construction.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-100, 100);
  for (int i = 0; i < 200; ++i) {
    const tagBLINE l{{u(rng), u(rng)}, {u(rng), u(rng)}};
    double s, cs;
    // The reference divides by the distance from the origin, so lines closer than 1 are skipped,
    // as are lines shorter than 1.
    if (GeoLineDirection(&l, &s, &cs) < 1 || std::fabs(s * l.p1.x - cs * l.p1.y) < 1) continue;
    tagGEOMATRIX m = Fresh(), ref = Fresh();
    GeoMatrixMirrorLine(&l, &m);
    NormalMirror(l, &ref);
    EXPECT_NEAR(m.a, ref.a, 1e-9);
    EXPECT_NEAR(m.b, ref.b, 1e-9);
    EXPECT_NEAR(m.c, ref.c, 1e-9);
    EXPECT_NEAR(m.d, ref.d, 1e-9);
    EXPECT_NEAR(m.e, ref.e, 1e-9);
    EXPECT_NEAR(m.f, ref.f, 1e-9);
  }
}

TEST(GeoMatrix, MirrorTwiceIsIdentity) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1000, 1000);
  for (int i = 0; i < 500; ++i) {
    tagBLINE l{{u(rng), u(rng)}, {u(rng), u(rng)}};
    if (i % 5 == 0) l.p2 = {-l.p1.x * 0.5, -l.p1.y * 0.5};  // through the origin
    tagGEOMATRIX m = Fresh(), twice = Fresh();
    GeoMatrixMirrorLine(&l, &m);
    GeoMatrixCompose(&m, &m, &twice);
    EXPECT_NEAR(twice.a, 1, 1e-12);
    EXPECT_NEAR(twice.e, 1, 1e-12);
    EXPECT_NEAR(twice.b, 0, 1e-12);
    EXPECT_NEAR(twice.d, 0, 1e-12);
    // The translation terms grow with the coordinates, here up to 1000, and so get a wider
    // tolerance than the linear part.
    EXPECT_NEAR(twice.c, 0, 1e-9);
    EXPECT_NEAR(twice.f, 0, 1e-9);
    // Points of the line stay where they are.
    const tagBPOINT q = Apply(m, l.p2.x, l.p2.y);
    EXPECT_NEAR(q.x, l.p2.x, 1e-9);
    EXPECT_NEAR(q.y, l.p2.y, 1e-9);
  }
}

TEST(GeoMatrix, PointMirrorAndShear) {
  tagGEOMATRIX m = Fresh();
  tagBPOINT c{1, 2};
  GeoMatrixPointMirror(&c, &m);
  EXPECT_EQ(m.kind, GEO_MATRIX_POINT_MIRROR);
  // Mirroring in (1, 2) gives 2 * 1 - 3 = -1 and 2 * 2 - 5 = -1.
  tagBPOINT p = Apply(m, 3, 5);
  EXPECT_EQ(p.x, -1);
  EXPECT_EQ(p.y, -1);

  tagBPOINT o{0, 1};
  m = Fresh();
  GeoMatrixShearX(&o, 2, &m);
  EXPECT_EQ(m.kind, GEO_MATRIX_SHEAR);
  // The shift in x is the factor times the height above o: 1 + 2 * (3 - 1) = 5. ShearY below
  // mirrors this: 2 + 0.5 * (5 - 1) = 4.
  p = Apply(m, 1, 3);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 3);
  tagBPOINT o2{1, 0};
  m = Fresh();
  GeoMatrixShearY(&o2, 0.5, &m);
  p = Apply(m, 5, 2);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 4);
}

TEST(GeoMatrix, ComposeEqualsApplyingInTurn) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-50, 50);
  auto make = [&](int kind) {
    tagGEOMATRIX m = Fresh();
    const tagBPOINT c{u(rng), u(rng)};
    switch (kind % 6) {
      case 0:
        GeoMatrixTranslate(&c, &m);
        break;
      case 1:
        GeoMatrixRotate(&c, u(rng) * 7, &m);
        break;
      case 2:
        GeoMatrixScale(&c, u(rng) / 10, u(rng) / 10, &m);
        break;
      case 3:
        GeoMatrixPointMirror(&c, &m);
        break;
      case 4: {
        const tagBLINE l{c, {u(rng), u(rng)}};
        GeoMatrixMirrorLine(&l, &m);
        break;
      }
      default:
        GeoMatrixShearX(&c, u(rng) / 20, &m);
        break;
    }
    return m;
  };
  for (int i = 0; i < 300; ++i) {
    // The first index steps through the six kinds while the second changes every six rounds, so
    // the first 36 rounds already cover each ordered pair of kinds.
    const tagGEOMATRIX m1 = make(i), m2 = make(i / 6 + 1);
    tagGEOMATRIX out = Fresh();
    out.angle = 33;
    out.kind = 2;
    GeoMatrixCompose(&m1, &m2, &out);
    EXPECT_EQ(out.angle, 33);  // left alone
    EXPECT_EQ(out.kind, 2);
    EXPECT_DOUBLE_EQ(out.sx, m1.sx * m2.sx);
    EXPECT_DOUBLE_EQ(out.sy, m1.sy * m2.sy);
    for (int k = 0; k < 4; ++k) {
      tagBPOINT p{u(rng), u(rng)}, a = p, b;
      // Applying m1 before m2 pins the argument order of GeoMatrixCompose: its first input acts
      // first.
      GeoMatrixApply(&m1, &a);
      GeoMatrixApply(&m2, &a);
      GeoMatrixApplyTo(&out, &p, &b);
      EXPECT_NEAR(a.x, b.x, 1e-9 * (1 + std::fabs(a.x)));
      EXPECT_NEAR(a.y, b.y, 1e-9 * (1 + std::fabs(a.y)));
    }
  }
  // In place: out may be the first input.
  tagGEOMATRIX r = Fresh(), t = Fresh();
  tagBPOINT c{0, 0}, v{1, 0};
  // The turn takes (1, 0) to (0, 1) and the shift takes that to (1, 1). In the other order the
  // point would end at (0, 2).
  GeoMatrixRotate(&c, 90, &r);
  GeoMatrixTranslate(&v, &t);
  GeoMatrixCompose(&r, &t, &r);
  const tagBPOINT p = Apply(r, 1, 0);
  EXPECT_NEAR(p.x, 1, 1e-9);
  EXPECT_NEAR(p.y, 1, 1e-9);
}

TEST(GeoMatrix, ApplyLineArcAndLocal) {
  tagGEOMATRIX m = Fresh();
  tagBPOINT c{0, 0};
  GeoMatrixRotate(&c, 30, &m);
  // Turning by 30 takes the start angle to 370, which must come back as 10. Radius and sweep do
  // not change under a rotation.
  const tagBCIRC arc{10, 0, 5, 340, 50};
  tagBCIRC out;
  EXPECT_EQ(GeoMatrixApplyArc(&out, &m, &arc), &out);
  EXPECT_NEAR(out.start, 10, 1e-9);
  EXPECT_EQ(out.r, 5);
  EXPECT_EQ(out.sweep, 50);
  EXPECT_NEAR(out.cx, 10 * std::cos(30 / GEO_DEG_PER_RAD), 1e-9);
  EXPECT_NEAR(out.cy, 10 * std::sin(30 / GEO_DEG_PER_RAD), 1e-9);
  tagBCIRC same = arc;
  GeoMatrixApplyArc(&same, &m, &same);  // in place
  EXPECT_NEAR(same.start, 10, 1e-9);

  tagBLINE l{{1, 0}, {0, 1}};
  // m still holds the turn by 30. The new rotation replaces it instead of adding to it, as (1, 0)
  // must land on (0, 1).
  GeoMatrixRotate(&c, 90, &m);
  GeoMatrixApplyLine(&m, &l);
  EXPECT_NEAR(l.p1.x, 0, 1e-9);
  EXPECT_NEAR(l.p1.y, 1, 1e-9);
  EXPECT_NEAR(l.p2.x, -1, 1e-9);
  EXPECT_NEAR(l.p2.y, 0, 1e-9);

  tagBPOINT p{5, 7}, origin{2, 3};
  // Without a matrix only the origin is subtracted. p is changed in place, so the second call
  // starts from (3, 4).
  GeoPointToLocal(&p, nullptr, &origin);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);
  GeoPointToLocal(&p, &m, &origin);  // (1, 1) turned by 90
  EXPECT_NEAR(p.x, -1, 1e-9);
  EXPECT_NEAR(p.y, 1, 1e-9);
}

}  // namespace
