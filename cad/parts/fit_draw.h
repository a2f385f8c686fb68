#pragma once
// The fitting drawers and their settings: the plan/section drawer builds a
// fitting of the option data along a base line in a wall, the elevation
// drawer builds an elevation in a rectangle.  Each runs in two modes:
// commit (one new group and one undo step of records in the document) and
// preview (the same lines and arcs drawn into a drawing context, nothing
// added).
//
//   FitEmitter out(doc, true, nullptr);
//   FitDrawPlan(cursor, frame, data, out);

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cad/model/fig_records.h"
#include "cad/parts/fit_option_data.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;
class DrawContext;

// The fitting settings (application-wide; lengths in the drawing's length
// unit as typed).
struct FitSettings {
  double depth = 75.0;  // "見込"
  double frameWidth = 35.0;  // "枠幅"
  double innerWidth = 1800.0;  // "内法寸法"
  int innerByMouse = 0;
  double distance = 0;  // "基準線との間隔"
  int distanceByMouse = 0;
  double innerProjection = 75.0;  // "内側出寸法"
  double outerProjection = 75.0;  // "外側出寸法"
  int twoPoint = 0;  // by two points ("2点") instead of a base line
  int core = 0;  // "建具心" 0-4
  int basePoint = 1;  // "基準点" 0-2
  int flip = 0;  // "建具反転"
  int leftRight = 0;  // "左右"
  // Elevations.
  int elevMode = 0;  // 0 typed size, 1 width and height by mouse, 2 by mouse, height = width
  double elevWidth = 1800.0;  // "横"
  double elevHeight = 1800.0;  // "縦"
  int elevBaseX = 0;  // "基点横" 0-4
  int elevBaseY = 4;  // "縦" 0-4
  int elevUpDown = 0, elevLeftRight = 0;
  double elevAngle = 0;  // degrees
};
extern FitSettings g_Fit;

// The Jw_cad conversion settings the drawers read: the auxiliary-line
// layer (0-15 in the current group, -1 none), line type and colour, and
// the colour index of each Jw_cad pen 1-6.
struct FitJwSettings {
  int auxLayer = -1;
  int auxLineType = 8;
  int auxColour = 8;
  std::array<int, 6> penColour{1, 2, 3, 4, 5, 6};
};
extern FitJwSettings g_FitJw;

// The base line of a plan or section and the rest of its frame.
struct FitPlanFrame {
  tagBLINE base{};  // direction in [0, 180)
  double angle = 0;  // its direction, degrees
  tagBPOINT start{};  // the fitting's start point (width by mouse)
  tagBLINE guide{};  // perpendicular through the start point, length 1000
};

// Where records go: the document (commit, with the record attributes) or a
// drawing context (preview, current pen).
class FitEmitter {
 public:
  FitEmitter(CDrawDoc& doc, bool commit, DrawContext* dc);
  ~FitEmitter();
  FitEmitter(const FitEmitter&) = delete;
  FitEmitter& operator=(const FitEmitter&) = delete;

  // The text format taken when a text's own is out of range.
  int currentTextFormat = 0;

  bool commit() const { return m_commit; }
  CDrawDoc& doc() { return m_doc; }
  DrawContext* dc() { return m_dc; }
  // Commit: a new group logged as a new undo step (the guard lives with
  // the emitter).  The group number, 0 when none was made.
  int BeginPlacement();
  int group() const { return m_group; }
  bool failed() const { return m_failed; }

  // The record attributes by line-type field, pen field and layer text;
  // false: the record is skipped.
  bool RecordAttrs(int lineTypeField, int penField, std::string_view layerText);
  // Chosen attributes (editable layer, current partial drawing, group).
  void HeadAttrs(tagFIGHEAD* head) const;
  void SetAttrs(int layer, int colour, int lineType, int width);
  int layer() const { return m_layer; }
  int colour() const { return m_colour; }

  // Adds (commit) or draws (preview); the new index or -1 (preview: 0).
  int AddLine(const tagBPOINT& a, const tagBPOINT& b);
  int AddArc(const tagBCIRC& c);
  int AddEllipse(const tagBCIRC& arc, double ratio, double tilt);
  int AddText(const tagBPOINT& at, double angle, const std::string& text, int format, int align);
  int AddPoint(const tagBPOINT& at, int kind, double size);
  // A plain solid fill over a closed polygon (commit; the preview draws its
  // edges dotted), and a solid disc or ring (inner radius > 0).
  int AddSolidPolygon(const std::vector<tagBPOINT>& pts);
  int AddSolidCircle(double innerRadius, const tagBCIRC& c);
  // Preview only: dotted segments.
  void DrawDotted(const tagBPOINT& a, const tagBPOINT& b);

 private:
  CDrawDoc& m_doc;
  bool m_commit;
  DrawContext* m_dc;
  struct Guard;
  Guard* m_guard = nullptr;
  int m_group = 0;
  bool m_failed = false;
  int m_layer = 0, m_colour = 0, m_lineType = 0, m_width = 1;
  // The chosen layer, or the current one when the chosen is not editable.
  int WriteLayer() const;
};

// Chooses the attributes of a record (see FitEmitter::RecordAttrs): 0 skip,
// 1 use.
int FitRecordAttrs(int lineTypeField, int penField, FitEmitter& out, std::string_view layerText);
// Copies the chosen attributes into a record head.
void FitHeadAttrs(const FitEmitter& out, tagFIGHEAD* head);

// p turned about the origin by deg degrees (p itself for 0).
tagBPOINT FitRotate(const tagBPOINT& p, double deg);

// Scales a point, negates x and y as flagged, turns it by angle (degrees)
// when that is not 0 and adds the base point.
tagBPOINT FitTransformPoint(const tagBPOINT& p, double scale, bool flipX, bool flipY,
                            double angle, const tagBPOINT& base);

// The vertical counterpart of text format index: index itself when that
// format is missing or vertical already, else a live vertical format of
// the same sizes, else a vertical copy added to the document (index when
// it could not be added).
int FitVerticalTextFormat(CDrawDoc& doc, int index);

// A length of the settings in drawing units (current unit, 1/scale).
double FitDrawingLength(const CDrawDoc& doc, double v);
// A length of the settings in real millimetres (current unit only).
double FitRealLength(const CDrawDoc& doc, double v);

// The plan and section drawer at the cursor point.
void FitDrawPlan(const tagBPOINT& cursor, const FitPlanFrame& frame, const FitOptionData& data,
                 const FitSettings& s, FitEmitter& out);
// The elevation drawer at the cursor point (corner: the first corner of
// the mouse modes).
void FitDrawElevation(const tagBPOINT& cursor, const tagBPOINT& corner, const FitOptionData& data,
                      const FitSettings& s, FitEmitter& out);

}  // namespace tv
