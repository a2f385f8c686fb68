#pragma once
// The transform engine: every command that moves, copies, rotates, scales,
// mirrors, shears or stretches existing entities hands the picked lists to
// SelectionTransform::TransformSelection with a matrix (or none for the
// free placement of the free move and copy).  It is also the drag
// display's TransformEngine, so previews and results agree.
//
// Kinds are taken in this order: lines, polylines, circles and arcs,
// ellipses, points, texts, dimensions, angular dimensions, leaders,
// balloons, hatches (those six in transform_annot.h), curves.  Each picked
// list is walked from its last item to its first.  A circle or ellipse
// goes through the exact affine image of its outline: it turns into an
// ellipse when the image is not round and back into a circle when it is.
#include <cstdint>
#include <utility>
#include <vector>

#include "cad/engine/dim_settings_data.h"
#include "cad/engine/temp_figures.h"
#include "cad/engine/text_display_settings.h"
#include "common/geometry/geo_matrix.h"

namespace tv {

class CDrawDoc;
class PickLists;
class StretchMarks;

// The free placement: the picked figures go from origin to target, their
// offsets from origin (first turned by minus axisAngle when axisTurn)
// scaled by the placement factors scaleX and scaleY (each times
// scaleRatio) and turned by angle.
struct FreePlacement {
  tagBPOINT origin{0, 0};
  tagBPOINT target{0, 0};
  double scaleX = 1.0;  // the free move's X and Y factors
  double scaleY = 1.0;
  double angle = 0.0;  // degrees
  bool axisTurn = false;  // turn by minus axisAngle about origin first
  double axisAngle = 0.0;
  double scaleRatio = 1.0;  // the drawing's scale ratio the factors are multiplied by
};

// The state of one operation: set up by TransformSelection, read by the
// per-kind routines (transform_annot.h) and by the drag preview.
struct XformOp {
  const tagGEOMATRIX* matrix = nullptr;  // null: the free placement
  double sx = 1.0, sy = 1.0;  // the X and Y factors
  bool uniform = true;  // ||sx| - |sy|| < 0.01
  bool mirrored = false;  // a reflection (line or point) or a negative factor
  bool reversed = false;  // orientation reversed
  bool sizeChanged = false;
  double mirrorTerm = 0.0;  // 2 (90 - angle) for a reflection about a line
  bool hasSign = false;  // the sign transform of negative factors
  tagGEOMATRIX sign{};
  int copies = 1;  // 1 for a move, |count| for copies
  int count = 0;  // as passed to TransformSelection
  int linkFilter = 0;
  bool newStep = true;  // the next logged record opens the undo step
  int groupsAtStart = 0;  // store sizes noted at set-up: later ones are the copies'
  int partsAtStart = 0;
};

// An ellipse (or circle, ratio 1) by its parameters: the point at parameter
// t is centre + R(tilt) (a cos t, a ratio sin t); start and sweep are
// parameters in degrees, sweep 360 (or more) whole.
struct XformEllipseParams {
  tagBPOINT centre{0, 0};
  double a = 0;
  double ratio = 1;
  double tilt = 0;
  double start = 0;
  double sweep = 360;
};

// The affine image of the shape under m: the centre mapped, the axes of the
// mapped outline (the image of the a axis stays the a axis when the images
// of the two axes are perpendicular, else the longer axis becomes a), the
// arc's parameters moved so that its ends are the images of the old ends,
// counter-clockwise.  False (out untouched) when the image is flat.
bool XformEllipseShape(const tagGEOMATRIX& m, const XformEllipseParams& in,
                       XformEllipseParams* out);

class SelectionTransform : public TransformEngine {
 public:
  // dim: the dimension settings the moved dimensions and leaders rebuild
  // their heads and value texts by (kept by reference).
  SelectionTransform(CDrawDoc& doc, PickLists& lists, const DimSettings& dim);

  // Applies matrix (null: the free placement) to every picked entity.
  // count 0 moves; n != 0 makes |n| copies, copy k transformed k times; a
  // negative count leaves the picks and partial marks in place.
  // linkFilter > 0 (group) or < 0 (negated part): a move takes only the
  // entities of that link.  newStep opens the undo step with the first
  // record.  Returns 0 when an append failed; with a link filter the
  // new-step flag at the end (1 when nothing was written); otherwise 1.
  // The whole call is one undo step (or joins the caller's open one).
  int TransformSelection(const tagGEOMATRIX* matrix, int count, int linkFilter, bool newStep);

  void SetFreePlacement(const FreePlacement& p);
  const FreePlacement& Free() const { return m_free; }
  // The free placement as a matrix (kind 0, angle the placement angle,
  // factors the placement factors).
  const tagGEOMATRIX& FreeMatrix() const { return m_freeM; }
  // The point the command picked as the operation's origin.
  void SetOrigin(const tagBPOINT& p) { m_origin = p; }
  const tagBPOINT& Origin() const { return m_origin; }
  // The side table of the stretch selection's vertex marks (polylines,
  // curves, leaders, balloons, hatch outlines); null: none.
  void SetStretchMarks(StretchMarks* marks) { m_stretch = marks; }
  StretchMarks* Stretch() const { return m_stretch; }
  // The program's text display settings (TextKeepUpright: moved and copied
  // texts turned to read upright); null: none, texts keep their angle.
  void SetTextSettings(const TextDisplaySettings* settings) { m_textSettings = settings; }
  bool KeepTextsUpright() const { return m_textSettings && m_textSettings->TextKeepUpright != 0; }

  // Puts partly selected items back to whole ones and drops vertex marks.
  void ClearPartialSelection();

  bool Uniform() const { return m_op.uniform; }
  bool Mirrored() const { return m_op.mirrored; }
  bool Reversed() const { return m_op.reversed; }
  XformOp& Op() { return m_op; }
  const XformOp& Op() const { return m_op; }

  // The link of a copy of a record linked to link (its group's or part's
  // copy made in this operation, made when missing; 0 when the selection
  // was not made by whole groups and parts).
  int CopyLink(int link);
  int CopyGroupLink(int group);
  int CopyPartLink(int part);

  // The free placement of a point, and with the signs of the factors only.
  void PlacePoint(tagBPOINT* p) const;
  void PlacePointBySign(tagBPOINT* p) const;
  // The free placement of an arc (centre, radius by |X factor|, angles
  // mirrored for negative factors, turned with equal factors); returns the
  // placement angle.
  double PlaceCircle(tagBCIRC* arc) const;
  // The placement factors (scale ratio applied).
  double PlacementFx() const { return m_freeM.sx; }
  double PlacementFy() const { return m_freeM.sy; }

  // Both points of a line, or only its first (part 1) or second (part 2).
  void XformLine(const tagGEOMATRIX* m, tagBLINE* line);
  void XformLineEnd(int part, tagBLINE* line, const tagGEOMATRIX* m);
  // One end of an arc moved (part 1 the start, 2 the end), the centre kept:
  // the radius and the moved end's angle from the moved point.
  void XformArcEnd(const tagBCIRC& arc, tagBCIRC* out, const tagGEOMATRIX* m, int part);
  // One end of an elliptic arc moved, centre, ratio and tilt kept.
  void XformEllipseArcEnd(tagFIGELLIPSE* out, const tagFIGELLIPSE& ellipse, const tagGEOMATRIX* m,
                          int part);

  // The circle's centre and radius by m, with a second radius b along Y:
  // returns the image's Y/X ratio |C'Q'| / |C'P'| (P = C + (r, 0),
  // Q = C + (0, b)); the new radius is |C'P'|.
  static double XformCircleRadii(tagBCIRC* circle, const tagGEOMATRIX& m, double b);
  // The arc by m along the drawing's axes (hatch outlines): radii as
  // XformCircleRadii, the start by the matrix's kind (reflection about a
  // line: its mirror term; point reflection: + 180; others: + the matrix
  // angle and XformMirrorArcAngles of record_ops.h).  Returns the Y/X ratio.
  // Entities go through XformEllipseShape, which also holds for shears.
  static double XformCircle(tagBCIRC* arc, const tagGEOMATRIX& m, double mirrorTerm);

  // Logs a change of the operation (op UNDO_DELETED or UNDO_ADDED) and
  // clears the new-step flag; 0 when it could not be logged.
  int Log(int kind, int op, int index);

  CDrawDoc& Doc() { return m_doc; }
  const DimSettings& Dim() const { return m_dim; }
  PickLists& Lists() { return m_lists; }

  // TransformEngine: the point by m, or by the free placement.
  void XformPoint(const tagGEOMATRIX* m, const tagBPOINT& in, tagBPOINT* out) override;
  double XformArcScaled(const tagBCIRC& in, tagBCIRC* out) override;

 private:
  int CopyLinkMade(int link, int kind);
  void SetUp(const tagGEOMATRIX* matrix, int count, int linkFilter, bool newStep);
  const tagGEOMATRIX& M() const { return m_op.matrix ? *m_op.matrix : m_freeM; }
  bool Moving() const { return m_op.count == 0; }
  // False when a move with a link filter skips a record of this link.
  bool Takes(int link) const;
  // The vertex marks of a partly picked path (the stretch's, else the
  // record's own); false when it has none.
  bool VertexMarks(int kind, int index, const FigFlags& own, std::vector<std::uint8_t>* out) const;
  // Appends a circle or ellipse record for the shape with the source's
  // attributes; 1 done or skipped (degenerate), 0 failure.
  int EmitRound(const tagFIGHEAD& head, const XformEllipseParams& s);
  int DoLines();
  int DoPolylines();
  int DoCircles();
  int DoEllipses();
  int DoPoints();
  int DoCurves();

  CDrawDoc& m_doc;
  PickLists& m_lists;
  const DimSettings& m_dim;
  StretchMarks* m_stretch = nullptr;
  const TextDisplaySettings* m_textSettings = nullptr;
  FreePlacement m_free;
  tagGEOMATRIX m_freeM{};
  tagBPOINT m_origin{0, 0};
  XformOp m_op;
  // Source link -> its copy's link, made during this operation.
  std::vector<std::pair<int, int>> m_copyLinks;
};

// The reflection about the infinite line through line's two points (kind
// 1, angle the line's direction), also for a line through the origin.
void XformMirrorMatrix(const tagBLINE& line, tagGEOMATRIX* out);

}  // namespace tv
