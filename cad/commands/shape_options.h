#pragma once
// The option values of the shape commands (rectangles, regular polygons,
// triangles): program-wide settings that the option bar's controls write
// and the step routines read.  Lengths are in the user's length unit,
// angles in degrees of the user's angle convention.

#include <functional>

namespace tv {

struct OptionValues;

// Rectangles (bar 417).
extern int g_RectangleBySides;  // "座標": by side lengths instead of corners
extern double g_RectangleWidth;  // "XY辺"
extern double g_RectangleHeight;
extern int g_RectangleAnchor;  // 0-8: 左上 中央上 右上 / 左中央 中央 右中央 / 左下 中央下 右下
extern int g_ShapeAsLines;  // "線分化": separate lines instead of one polyline
// Regular polygons (bar 416).
extern int g_PolygonSizeIsSide;  // 0 "半径", 1 "辺長さ"
extern double g_PolygonSize;
extern int g_PolygonCorners;  // "角数"
extern int g_PolygonUseStartAngle;  // "始角"
extern double g_PolygonStartAngle;
// Triangles (bar 532).
extern int g_TriangleBySides;  // "辺長さ"

// Control ids of the shape commands' check boxes.
enum : int {
  kIdcRectangleBySides = 1420,
  kIdcShapeAsLines = 1781,
  kIdcPolygonStartAngle = 1610,
  kIdcTriangleBySides = 1471,
};

// Takes the option bar's read-back values into the settings above;
// checkState(id) gives a check box's state (-1 when the shown strip lacks
// it, which leaves its setting).
void TakeShapeOptions(const OptionValues& v, const std::function<int(int id)>& checkState);

// The settings back at their defaults.
void ResetShapeOptions();

}  // namespace tv
