#pragma once
// The option bar's read-back into the shape commands' settings
// (ShapeSettings of command_settings.h: rectangles, regular polygons,
// triangles).

#include <functional>

namespace tv {

struct OptionValues;
struct ShapeSettings;

// Control ids of the shape commands' check boxes.
enum : int {
  kIdcRectangleBySides = 1420,
  kIdcShapeAsLines = 1781,
  kIdcPolygonStartAngle = 1610,
  kIdcTriangleBySides = 1471,
};

// Takes the option bar's read-back values into `s`; checkState(id) gives a
// check box's state (-1 when the shown strip lacks it).  A check box that
// restarts its command with the other form ("座標", "始角", "辺長さ") is
// taken as the bar keeps it when the strip shown lacks it (a command
// started while another strip, or none, is up); "線分化" then keeps its
// setting.
void TakeShapeOptions(ShapeSettings& s, const OptionValues& v,
                      const std::function<int(int id)>& checkState);

}  // namespace tv
