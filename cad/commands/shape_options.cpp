#include "cad/commands/shape_options.h"

#include "cad/engine/option_readback.h"

namespace tv {

int g_RectangleBySides = 0;
double g_RectangleWidth = 0;
double g_RectangleHeight = 0;
int g_RectangleAnchor = 4;
int g_ShapeAsLines = 0;
int g_PolygonSizeIsSide = 0;
double g_PolygonSize = 0;
int g_PolygonCorners = 3;
int g_PolygonUseStartAngle = 0;
double g_PolygonStartAngle = 0;
int g_TriangleBySides = 0;

void TakeShapeOptions(const OptionValues& v, const std::function<int(int id)>& checkState) {
  g_RectangleWidth = v.rectSize[0];
  g_RectangleHeight = v.rectSize[1];
  g_RectangleAnchor = v.nRectAnchor;
  g_PolygonSizeIsSide = v.bPolygonSizeIsSide ? 1 : 0;
  g_PolygonSize = v.polygonRadius;
  g_PolygonCorners = v.polygonCorners;
  g_PolygonStartAngle = v.polygonStartAngle;
  if (!checkState) return;
  auto take = [&](int id, int* setting) {
    const int s = checkState(id);
    if (s >= 0) *setting = s ? 1 : 0;
  };
  take(kIdcRectangleBySides, &g_RectangleBySides);
  take(kIdcShapeAsLines, &g_ShapeAsLines);
  take(kIdcPolygonStartAngle, &g_PolygonUseStartAngle);
  take(kIdcTriangleBySides, &g_TriangleBySides);
}

void ResetShapeOptions() {
  g_RectangleBySides = 0;
  g_RectangleWidth = g_RectangleHeight = 0;
  g_RectangleAnchor = 4;
  g_ShapeAsLines = 0;
  g_PolygonSizeIsSide = 0;
  g_PolygonSize = 0;
  g_PolygonCorners = 3;
  g_PolygonUseStartAngle = 0;
  g_PolygonStartAngle = 0;
  g_TriangleBySides = 0;
}

}  // namespace tv
