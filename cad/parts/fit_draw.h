#pragma once
// The fitting drawers and their settings: the plan/section drawer builds a
// fitting of the option data along a base line in a wall, the elevation
// drawer builds an elevation in a rectangle.  Each runs in two modes:
// commit (one new group and one undo step of records in the document) and
// preview (the same lines and arcs drawn into a drawing context, nothing
// added).
//
//   FitEmitter out(doc, true, nullptr, settings.FitJw);
//   FitDrawPlan(cursor, frame, data, out);

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "cad/engine/fit_settings.h"
#include "cad/model/fig_records.h"
#include "cad/parts/fit_option_data.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;
class DrawContext;

// The fitting settings (FitSettings) and the Jw_cad conversion settings
// the drawers read (FitJwSettings) are the program's (fit_settings.h).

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
  // jw: the program's Jw_cad conversion settings the record attributes
  // follow.
  FitEmitter(CDrawDoc& doc, bool commit, DrawContext* dc, const FitJwSettings& jw);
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
  FitJwSettings m_jw;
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
