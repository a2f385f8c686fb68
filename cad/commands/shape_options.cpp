/*
 * Copies the option bar's values into the shape settings: sizes, anchor and angles directly, then
 * the check boxes, where a state read from the shown strip wins over the kept value.
 */
#include "cad/commands/shape_options.h"

#include "cad/engine/command_settings.h"
#include "cad/engine/option_readback.h"

namespace tv {

void TakeShapeOptions(ShapeSettings& s, const OptionValues& v,
                      const std::function<int(int id)>& checkState) {
  s.RectangleWidth = v.rectSize[0];
  s.RectangleHeight = v.rectSize[1];
  s.RectangleAnchor = v.nRectAnchor;
  s.PolygonSizeIsSide = v.bPolygonSizeIsSide ? 1 : 0;
  s.PolygonSize = v.polygonRadius;
  s.PolygonCorners = v.polygonCorners;
  s.PolygonStartAngle = v.polygonStartAngle;
  // Without a reader the four check-box settings stay as they were, even where the bar keeps a
  // value.
  if (!checkState) return;
  auto take = [&](int id, int* setting, const int* kept) {
    const int state = checkState(id);
    if (state >= 0) *setting = state ? 1 : 0;
    else if (kept) *setting = *kept ? 1 : 0;
  };
  take(kIdcRectangleBySides, &s.RectangleBySides, &v.bRectCoord);
  take(kIdcShapeAsLines, &s.ShapeAsLines, nullptr);
  take(kIdcPolygonStartAngle, &s.PolygonUseStartAngle, &v.bPolygonStartAngle);
  take(kIdcTriangleBySides, &s.TriangleBySides, &v.bTriangleSide);
}

}  // namespace tv
