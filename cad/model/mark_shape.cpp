/*
 * Computes a marker's drawable outline from its record: a circle for the two round kinds,
 * otherwise the table's unit points scaled, turned and then moved.
 */
#include "cad/model/mark_shape.h"

#include <cmath>

#include "common/geometry/geo.h"

void MarkInit(tagFIGMARK* mark) {
  mark->kind = MARK_DOT;
  mark->size = 1.0;
  mark->angle = 0.0;
}

int MarkPointCount(const tagFIGMARK* mark) {
  return mark->kind < 8 ? MarkerShapeTable[mark->kind].count : 0;
}

MarkOutline MarkGetOutline(const tagFIGMARK* mark) {
  MarkOutline out;
  if (mark->kind == MARK_DOT || mark->kind == MARK_CIRCLE) {
    double r = mark->size * (mark->kind == MARK_DOT ? MARK_DOT_RADIUS : MARK_CIRCLE_RADIUS);
    out.circle = tagBCIRC{mark->pos.x, mark->pos.y, r, 0.0, 360.0};
    return out;
  }
  if (mark->kind >= 8) return out;
  const MarkerShape& shape = MarkerShapeTable[mark->kind];
  double c = 1.0, s = 0.0;
  if (mark->angle != 0.0) {
    double rad = mark->angle / GEO_DEG_PER_RAD;
    c = std::cos(rad);
    s = std::sin(rad);
  }
  out.count = shape.count;
  for (int i = 0; i < shape.count; ++i) {
    double x = shape.points[i].x * mark->size;
    double y = shape.points[i].y * mark->size;
    // The turn is about the marker's own position: at size 2 and angle 90, unit point (1.25, 0)
    // becomes (2.5, 0) and lands at offset (0, 2.5).
    out.points[i] = tagBPOINT{mark->pos.x + x * c - y * s, mark->pos.y + x * s + y * c};
  }
  return out;
}
