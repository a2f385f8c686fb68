#pragma once
// Temporary figures: geometry drawn in the view during a command that
// belongs to no entity store (drag previews of the selection being moved,
// copied, scaled or stretched, the frame of the selection, a part being
// placed, construction lines).  Five arrays: solid lines, arcs and points
// are the document's (m_TempLines, m_TempCircles, m_TempPoints), the
// dotted lines and arcs are kept here.  The drag display draws them through
// the current drawing context, transformed by the drag's transform.
//
// The transform engine of the move/copy/scale commands and the part
// placement are reached through TransformEngine and PartPlacement; both
// have working defaults (identity transform, a placement by factors,
// rotation and reference point).

#include <functional>
#include <string>
#include <vector>

#include "cad/engine/area_select.h"
#include "cad/engine/pick_list.h"
#include "cad/model/dim_records.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

class CDrawDoc;
class DrawContext;

// More temporary lines than this and only the lines are drawn.
inline constexpr int kTempLineDrawLimit = 1000;

// The transform engine's current transform (scale and placement).
class TransformEngine {
 public:
  virtual ~TransformEngine() = default;
  // The point by m, or by the current transform when m is null.
  virtual void XformPoint(const tagGEOMATRIX* m, const tagBPOINT& in, tagBPOINT* out);
  // The arc by the current transform; returns the tilt of the elliptic arc
  // it becomes under unequal factors.
  virtual double XformArcScaled(const tagBCIRC& in, tagBCIRC* out);
  // Current transform: x' = c + xFactor (x - base) turned by angle about c.
  tagBPOINT base{0, 0};
  tagBPOINT target{0, 0};
  double xFactor = 1.0;
  double yFactor = 1.0;
  double angle = 0.0;
};

// The part placement settings and state.
struct PartPlacement {
  // Settings (the part loaders and the option bar fill them).
  double partScale = 1.0;  // the part's drawing scale
  double xFactor = 1.0;  // placement factors
  double yFactor = 1.0;
  tagBPOINT frame1{0, 0};  // the part's frame
  tagBPOINT frame2{0, 0};
  int refCode = -1;  // negative: centre; 0-8 anchor position
  double xOffset = 0;  // in the length unit
  double yOffset = 0;
  double angleSetting = 0;  // degrees, in the user's convention
  tagBPOINT point{0, 0};  // where the part goes (the cursor)

  // The part-preview records the loaders fill.
  std::vector<tagFIGLINE> previewLines;
  std::vector<tagFIGCIRC> previewArcs;
  std::vector<tagFIGELLIPSE> previewEllipses;
  std::vector<tagBPOINT> previewPoints;

  // State computed by SetupPartPlacement.
  double scaleRatio = 1.0;
  double fx = 1.0, fy = 1.0;
  double placementRatio = 1.0;
  bool ratioNotOne = false;
  tagBPOINT scaledFrame1{0, 0};
  tagBPOINT scaledFrame2{0, 0};
  double width = 0, height = 0;
  tagBPOINT ref{0, 0};
  double angle = 0;  // the stored placement angle
  bool rotationOn = false;
  double rotSin = 0, rotCos = 1;
  tagBPOINT refOffset{0, 0};
};

class TempFigures {
 public:
  TempFigures(CDrawDoc& doc, PickLists& lists, StretchMarks& stretch);
  TempFigures(const TempFigures&) = delete;
  TempFigures& operator=(const TempFigures&) = delete;

  void SetContext(DrawContext* dc) { m_dc = dc; }
  DrawContext* Context() const;
  // Null restores the identity default.
  void SetTransformEngine(TransformEngine* x) { m_xform = x ? x : &m_defXform; }
  TransformEngine& Xform() { return *m_xform; }

  std::vector<tagBLINE> dottedLines;
  std::vector<tagBCIRC> dottedArcs;
  int bUniformScale = 1;  // X and Y factors equal within 0.01
  PartPlacement placement;
  // The memory report of a failed add; default ReportAndDeleteException.
  std::function<void()> reportMemory;
  // The selection's bounding box into the document's extents (ForEachPicked 0).
  std::function<void()> computeSelectionBox;
  // The part placement services that belong to the part loaders; defaults
  // use the placement state.
  std::function<void(const tagBPOINT& in, tagBPOINT* out)> mapPartPoint;
  std::function<int(const tagBCIRC& arc)> placePartArc;
  std::function<void(const char* scaleText)> setPartScale;
  // A part kept outside the temp arrays draws itself in the scaled part
  // drag; true when it did (the temp arrays are then not drawn).
  std::function<bool()> drawPartFigures;

  // ---- adds -----------------------------------------------------------------------------------
  int AddTempLine(const tagBLINE& l);
  int AddTempArc(const tagBCIRC& a);
  int AddTempPoint(const tagBPOINT& p);
  int AddTempDottedLine(const tagBLINE& l);
  int AddTempDottedArc(const tagBCIRC& a);
  // The last add's result; negative after a failure.
  int AddTempFrameSides(const tagPICKFRAME& item);
  int AddTempDimExtLines(const tagFIGDIMCORE& dim);
  int AddTempVertexLines(const tagFIGLEADER& leader);
  void ClearTempFigures();
  int SetTempRectangle();
  void AddPartRecordsAsTemp(bool bAll);

  // ---- drawing ----------------------------------------------------------------------------------
  void DrawTempFigures(const tagGEOMATRIX* m);
  void DrawTempArcScaled(const tagBCIRC& arc);
  void DrawPickedTransformed(const tagGEOMATRIX* m);
  void SetupPartPlacement();
  int DrawTempFiguresAsPart();
  int DrawTempFiguresAsPartScaled();

  // ---- placement services ---------------------------------------------------------------------
  void SetPlacementRatio(double x, double y);
  void SetPlacementRotation(double angle);
  void RotateByPlacement(tagBPOINT* out, const tagBPOINT* origin, const tagBPOINT& v) const;
  double UnitToDrawingLength(double length) const;
  double PartScaleLength(double length) const;
  void MapPartPoint(const tagBPOINT& in, tagBPOINT* out);
  int PlacePartArc(const tagBCIRC& arc);

  int LineCount() const;
  int ArcCount() const;
  int PointCount() const;

 private:
  template <class F>
  int Add(F f);
  void Segment(const tagBPOINT& a, const tagBPOINT& b);
  void DrawPointsXf(const std::vector<tagBPOINT>& pts, int count, const tagGEOMATRIX* m,
                    const std::vector<std::uint8_t>* flags);
  void DrawEllipseChords(tagFIGELLIPSE& e);

  CDrawDoc& m_doc;
  PickLists& m_lists;
  StretchMarks& m_stretch;
  DrawContext* m_dc = nullptr;
  TransformEngine m_defXform;
  TransformEngine* m_xform = &m_defXform;
};

}  // namespace tv
