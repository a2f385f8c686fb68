#pragma once
// Affine transforms: x' = a x + b y + c, y' = d x + e y + f.

#include <cstdint>

#include "common/geometry/geo.h"

struct tagGEOMATRIX {
  double a, b, c;
  double d, e, f;
  double angle;  // rotation angle, or the mirror line's direction in [0, 360)
  double sx;  // x scale factor (1.0 after GeoMatrixInit)
  double sy;  // y scale factor (1.0 after GeoMatrixInit)
  std::int32_t kind;  // GEO_MATRIX_*
};

inline constexpr std::int32_t GEO_MATRIX_UNSET = 0;
inline constexpr std::int32_t GEO_MATRIX_MIRROR_LINE = 1;
inline constexpr std::int32_t GEO_MATRIX_POINT_MIRROR = 2;
inline constexpr std::int32_t GEO_MATRIX_SHEAR = 3;

// Clears every field (the coefficients become 0, not the identity), then
// sx = sy = 1.  Every builder expects a freshly initialised matrix and writes
// only its own coefficients.
void GeoMatrixInit(tagGEOMATRIX* m);
// Each returns m, or null when the transform is the identity (the fields are
// written either way).
tagGEOMATRIX* GeoMatrixTranslate(const tagBPOINT* v, tagGEOMATRIX* m);
tagGEOMATRIX* GeoMatrixRotate(const tagBPOINT* centre, double angle, tagGEOMATRIX* m);
tagGEOMATRIX* GeoMatrixScale(const tagBPOINT* centre, double sx, double sy, tagGEOMATRIX* m);
void GeoMatrixPointMirror(const tagBPOINT* p, tagGEOMATRIX* m);
// Reflection about the infinite line.  Returns 1; a line through the origin is
// handled like any other.
int GeoMatrixMirrorLine(const tagBLINE* line, tagGEOMATRIX* m);
void GeoMatrixShearX(const tagBPOINT* p, double k, tagGEOMATRIX* m);  // x' = x + k (y - py)
void GeoMatrixShearY(const tagBPOINT* p, double k, tagGEOMATRIX* m);  // y' = y + k (x - px)
// out applies first, then second; out may be either input.  angle and kind of
// out are left as they are.
void GeoMatrixCompose(const tagGEOMATRIX* first, const tagGEOMATRIX* second, tagGEOMATRIX* out);
const tagGEOMATRIX* GeoMatrixApplyTo(const tagGEOMATRIX* m, const tagBPOINT* in, tagBPOINT* out);
const tagGEOMATRIX* GeoMatrixApply(const tagGEOMATRIX* m, tagBPOINT* pt);
void GeoMatrixApplyLine(const tagGEOMATRIX* m, tagBLINE* line);
// Copies the arc, transforms its centre and turns its start by the matrix
// angle; radius and sweep are kept.  Returns out.
tagBCIRC* GeoMatrixApplyArc(tagBCIRC* out, const tagGEOMATRIX* m, const tagBCIRC* in);
// Subtracts the origin, then applies m when it is not null.
void GeoPointToLocal(tagBPOINT* pt, const tagGEOMATRIX* m, const tagBPOINT* origin);
