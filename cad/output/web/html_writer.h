#pragma once
// The HTML page with the drawing as one VML group (Shift-JIS): the paper
// as a filled rectangle, then lines, polylines, circles and arcs, point
// markers, ellipses, curves and texts as VML shapes in a 21600 x 21600
// coordinate space.  Solids are not written.
#include <filesystem>
#include <string>

#include "cad/output/web/web_common.h"

namespace tv {

class CDrawDoc;

// The mapping of drawing points into the VML space.
struct VmlMap {
  double s = 1;  // units per millimetre
  double cx = 0;  // paper centre x
  double y0 = 0;  // paper top
  double half = 0;  // half the paper width in units
  double p = 1;  // points per millimetre of text sizes
  int X(double x) const { return static_cast<int>((x - cx) * s + half + 0.5); }
  int Y(double y) const { return -static_cast<int>((y - y0) * s + 0.5); }
  int Len(double length) const { return static_cast<int>(s * length); }
};
VmlMap MakeVmlMap(const CDrawDoc& doc, int vmlSize);

// "<v:polyline points=\"x,y,...\"" (no closing).
void VmlWritePolyline(const VmlMap& map, const tagBPOINT* points, std::size_t count,
                      std::string* out);
// The rest of a shape: not filled, its stroke colour and, with a dash
// style, its stroke element and end tag.
void VmlCloseShape(const char* dashStyle, const char* shape, const std::string& colour,
                   std::string* out);

// The whole page (CP932 bytes); false when the export primitives could
// not be added.
bool BuildHtml(CDrawDoc& doc, const WebOptions& options, std::string* out);
bool ExportHtml(CDrawDoc& doc, const std::filesystem::path& path, const WebOptions& options);

}  // namespace tv
