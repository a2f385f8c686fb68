#include "cad/model/mark_shape.h"

#include <cmath>

#include "common/geometry/geo.h"

const MarkerShape g_MarkerShapeTable[8] = {
    {0, {}},  // 0 dot: circle of radius 0.5 x size, filled
    {0, {}},  // 1 circle of radius 1.25 x size
    {5, {{-1.25, -1.25}, {1.25, -1.25}, {1.25, 1.25}, {-1.25, 1.25}, {-1.25, -1.25}}},
    {4, {{-1.44, -0.83}, {1.44, -0.83}, {0, 1.67}, {-1.44, -0.83}}},
    {6, {{0, -1.25}, {0, 1.25}, {-1.08, -0.63}, {1.08, 0.63}, {-1.08, 0.63}, {1.08, -0.63}}},
    {4, {{0, -1.25}, {0, 1.25}, {-1.25, 0}, {1.25, 0}}},
    {4, {{-0.88, -0.88}, {0.88, 0.88}, {-0.88, 0.88}, {0.88, -0.88}}},
    {0, {}},  // 7 nothing
};

void MarkInit(tagFIGMARK* mark) {
  mark->kind = MARK_DOT;
  mark->size = 1.0;
  mark->angle = 0.0;
}

int MarkPointCount(const tagFIGMARK* mark) {
  return mark->kind < 8 ? g_MarkerShapeTable[mark->kind].count : 0;
}

MarkOutline MarkGetOutline(const tagFIGMARK* mark) {
  MarkOutline out;
  if (mark->kind == MARK_DOT || mark->kind == MARK_CIRCLE) {
    double r = mark->size * (mark->kind == MARK_DOT ? MARK_DOT_RADIUS : MARK_CIRCLE_RADIUS);
    out.circle = tagBCIRC{mark->pos.x, mark->pos.y, r, 0.0, 360.0};
    return out;
  }
  if (mark->kind >= 8) return out;
  const MarkerShape& shape = g_MarkerShapeTable[mark->kind];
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
    out.points[i] = tagBPOINT{mark->pos.x + x * c - y * s, mark->pos.y + x * s + y * c};
  }
  return out;
}
