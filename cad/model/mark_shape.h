#pragma once
// Outline of point markers: the unit shape of each marker kind, scaled by
// the marker's size, turned by its angle and moved to its position.

#include "cad/model/fig_records.h"

struct MarkerShape {
  int count;  // outline points of the kind
  tagBPOINT points[6];  // unit points
};

// Unit shapes of kinds 0..7.  Kinds 0 and 1 are circles (no points), 2 and 3
// closed polylines, 4 to 6 strokes between points 1-2, 3-4 and 5-6, 7 none.
inline constexpr MarkerShape MarkerShapeTable[8] = {
    {0, {}},  // 0 dot: circle of radius 0.5 x size, filled
    {0, {}},  // 1 circle of radius 1.25 x size
    {5, {{-1.25, -1.25}, {1.25, -1.25}, {1.25, 1.25}, {-1.25, 1.25}, {-1.25, -1.25}}},
    {4, {{-1.44, -0.83}, {1.44, -0.83}, {0, 1.67}, {-1.44, -0.83}}},
    {6, {{0, -1.25}, {0, 1.25}, {-1.08, -0.63}, {1.08, 0.63}, {-1.08, 0.63}, {1.08, -0.63}}},
    {4, {{0, -1.25}, {0, 1.25}, {-1.25, 0}, {1.25, 0}}},
    {4, {{-0.88, -0.88}, {0.88, 0.88}, {-0.88, 0.88}, {0.88, -0.88}}},
    {0, {}},  // 7 nothing
};

// Circle radius per size unit of kinds 0 and 1.
inline constexpr double MARK_DOT_RADIUS = 0.5;
inline constexpr double MARK_CIRCLE_RADIUS = 1.25;

// Kind 0, size 1.0, angle 0.
void MarkInit(tagFIGMARK* mark);
// The outline of a marker, computed from its position, kind, size and angle
// where it is drawn: for kinds 0 and 1 the full circle around the position,
// for kinds 2 to 6 the transformed table points.  Kinds 7 and above have no
// outline (no points, a zero circle).
struct MarkOutline {
  int count = 0;  // outline points (MarkPointCount)
  tagBPOINT points[6]{};
  tagBCIRC circle{};
};
MarkOutline MarkGetOutline(const tagFIGMARK* mark);
// The table's point count for the marker's kind (0 for kinds without points).
int MarkPointCount(const tagFIGMARK* mark);
