#pragma once
// Orthographic DXF: views drawn side by side in the plan become DXF for 3D
// programs.  A view file (mode 1 of WriteDxf) holds the picked figures of
// one view mapped into its plane (plan, front, right, left, back) around a
// reference point; the assembly file (mode 2) holds every layer, elevations
// stood up along the reference lines their rising markers tie them to.
// Everything is written as straight LINE entities; arcs and circles are cut
// into chords.  The sections come through WriteDxf's orthographic hook, so
// the files are written atomically like every DXF.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/engine/pick_list.h"
#include "cad/formats/dxf/dxf_write.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;
class DxfGroupWriter;
struct DxfOptions;

// The "DXF3" and "DXF3_Attr" settings.
struct OrthoSettings {
  int target = 0;  // 0 SketchUp, 1 AutoCAD compatible
  bool layers = true;
  bool colors = true;
  bool lineTypes = true;
  int planColor = 5;  // reference line and plan marker
  int planMarker = 0;
  int refLineType = 1;
  int elevColor = 6;  // elevation marker
  int elevMarker = 0;

  bool AutoCad() const { return target == 1; }
  bool WriteColors() const { return AutoCad() && colors; }
  bool WriteLineTypes() const { return AutoCad() && lineTypes; }
  // From and to the two settings' integer lists (out-of-range values are
  // clamped).
  static OrthoSettings FromInts(const int dxf3[4], const int attr[5]);
  void ToInts(int dxf3[4], int attr[5]) const;
};

// Projection planes.
inline constexpr int kOrthoPlan = 0;
inline constexpr int kOrthoFront = 1;
inline constexpr int kOrthoRight = 2;
inline constexpr int kOrthoLeft = 3;
inline constexpr int kOrthoBack = 4;
// "_P", "_F", "_R", "_L", "_B" (plane clamped to 0..4).
const char* OrthoSuffix(int plane);
// The document's path without its extension, the plane's suffix and ".dxf";
// "untitled" when the drawing has no path yet.
std::string OrthoViewFileName(const std::string& docPath, int plane);
// A drawing point of plane's view relative to ref: (x - ref.x, y - ref.y),
// x negated for the left and back views.
tagBPOINT OrthoViewPoint(const tagBPOINT& p, const tagBPOINT& ref, int plane);

// One view export: the plane, the reference point and the figures (lines,
// polylines, circles, ellipses, curves by FIG_* kind and index).
struct OrthoView {
  int plane = kOrthoPlan;
  tagBPOINT ref{0, 0};
  std::vector<tagFIGREF> figures;
};

// The chord points of an arc or circle: n = arc length / unit (at least
// 3); a step over 30 degrees becomes 30 with n = sweep / 30; the points at
// start + i step (i < n) and the end point.
std::vector<tagBPOINT> OrthoArcPoints(const tagBCIRC& arc, double unit);

// A layer of the assembly: state 0 left out, 1 flat, 3 stood up (other
// values left out), the elevation and plan points and the reference line
// whose first end is the one nearer the plan point.
struct tagDXFASSEMBLYLAYER {
  int state = 0;
  tagBPOINT elevation{0, 0};
  tagBPOINT plan{0, 0};
  tagBLINE reference{};
  int referenceIndex = -1;  // in the line store
};
std::array<tagDXFASSEMBLYLAYER, 256> OrthoAssemblyLayers(const CDrawDoc& doc,
                                                          const OrthoSettings& s);
// Where a point (x, y) of a stood-up layer goes: (X, Y, Z).
void OrthoAssemble(const tagDXFASSEMBLYLAYER& layer, const tagBPOINT& p, double out[3]);

// The sections of mode 1 (view must be given) or 2 through g.
bool WriteOrthoSections(CDrawDoc& doc, int mode, DxfGroupWriter& g, const DxfOptions& options,
                        const OrthoSettings& s, const OrthoView* view);
// The two files, atomically (text DXF, not figure data only), with the
// DXF save settings read as the save starts (default: the defaults).
bool WriteOrthoViewFile(CDrawDoc& doc, const std::filesystem::path& path, const OrthoView& view,
                        const OrthoSettings& s, const DxfSaveSettings& save = {});
bool WriteOrthoAssemblyFile(CDrawDoc& doc, const std::filesystem::path& path,
                            const OrthoSettings& s, const DxfSaveSettings& save = {});

}  // namespace tv
