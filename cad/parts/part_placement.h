#pragma once
// Part placement: the settings every reading of a figure file into the
// drawing uses (factors, angle, reference position, layer mode …, kept by
// the application for the whole run), and the placement arithmetic the
// reader applies to every coordinate, length and angle of the file.
//
// The settings are the program's (`PartSettings`, handed to the placer by
// its owner); the placement state
// (`PartPlacer`) belongs to one drawing and is set anew before each read,
// and keeps what the drawing's last read of a file left (its scale,
// extents and comment):
//
//   PartPlacer& pl = …;
//   pl.SetPartScale(nullptr, doc.m_dCurScale, 1.0);   // the file's "scale" line
//   pl.UpdatePlacementFlags();
//   pl.SetPlacementAngle(pl.UserAngleToDrawing(settings.PartAngle, dc));
//   pl.origin = pl.OriginForCursor(click);
//   tagBPOINT q = pl.MapPartPoint(p);

#include <string>

#include "cad/engine/program_settings.h"
#include "cad/model/fig_records.h"
#include "cad/parts/figure_text.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;
class DrawContext;

// ---- settings -----------------------------------------------------------------------------------

// The part file kinds.
inline constexpr int kPartFileText = 0;  // figure text ".pt"
inline constexpr int kPartFileJwk = 1;  // Jw_cad part ".jwk" (read as JWC)
inline constexpr int kPartFileJws = 2;  // Jw_cad part ".jws"

// The extents of a figure file's entities relative to its base point.
struct PartNamedPoints {
  double A = 0;  // smallest x
  double B = 0;  // largest x
  double C = 0;  // smallest y
  double D = 0;  // largest y
};

// Angle 0, factors 1 and 1, reference position -1, no text scaling, offset
// (0, 0); the layer mode is left as it is.
void ResetPlacementSettings(PartSettings& s);
// The factors and layer mode PartSavePlacementFactors keeps.
struct PartSavedFactors {
  double x = 1.0, y = 1.0;
  int layerMode = 0;
};
// Non-zero: saves the factors and the layer mode into saved and sets them
// to 1, 1 and 3 (the copy file read back internally); zero: restores them
// from saved.
void PartSavePlacementFactors(PartSettings& s, int save, PartSavedFactors& saved);
// True when s.PartPath names an existing file; otherwise forgets the part
// (path and name cleared).
bool PartFileExists(PartSettings& s);
// The part kind of a path by its extension (".pt", ".jwk", ".jws", any
// case); -1 for anything else.
int PartFileKindOf(const std::string& path);
// Remembers a part file: kind, path and its title (the file name without
// folder and extension when name is empty).
void SetPartFile(PartSettings& s, int kind, const std::string& path, const std::string& name = {});

// The scale ratio of a part of drawing scale s placed into a drawing of
// scale docScale: docScale / s, except that a drawing at 1:1 or a part
// at 1:1 is never rescaled (ratio 1).  changingPaper: the change of paper
// and scale, which always rescales.
double PartScaleRatioFor(double docScale, double s, bool changingPaper = false);

// The drag handle of a reference position: the point of the extents
// rectangle (w wide, h high, centred on the origin) that follows the
// cursor, as a vector from the rectangle's centre; position -1 (and any
// value outside 0-8) gives the centre itself.
tagBPOINT PartRefHandle(int position, double w, double h);

// ---- placement state ----------------------------------------------------------------------------

// An arc placed: a circle record, or (non-uniform factors) an elliptic arc.
struct PlacedArc {
  bool dropped = false;  // radius below 0.001 after scaling
  bool elliptic = false;
  tagBCIRC arc{};  // circle: absolute start; ellipse: a, start relative to the tilt
  double ratio = 1;  // ellipse: b / a
  double tilt = 0;  // ellipse: degrees
};

class PartPlacer {
 public:
  // The program's part settings the placement reads (factors, reference
  // position, text scaling), handed by the placer's owner; null: the
  // settings of a fresh program.
  const PartSettings* settings = nullptr;
  const PartSettings& Settings() const;

  // ---- state (set before a read) ----
  tagBPOINT origin{0, 0};  // where the file's base point goes
  double ratio = 1;  // the scale ratio in use
  double effX = 1, effY = 1;  // X factor / ratio, Y factor / ratio
  bool rotationOn = false;
  double rotSin = 0, rotCos = 1;
  double rotDegrees = 0;  // the rotation's angle, [0, 360)
  bool equal = true;  // ||X| - |Y|| < 0.01
  bool mirrored = false;  // X × Y < 0
  bool negative = false;  // X < 0 or Y < 0
  double yxRatio = 1;  // |Y / X|
  bool nonUniform = false;  // |yxRatio - 1| ≥ 0.001
  bool changingPaper = false;  // the change of paper and scale is reading
  int newLink = 0;  // link for new entities: -part, +group, 0
  std::string linkText;  // a part file's "link:" text
  // The drag: extents rectangle of the drag figures and its handle vector.
  tagBPOINT dragMin{0, 0}, dragMax{0, 0};
  double dragWidth = 0, dragHeight = 0;
  tagBPOINT handle{0, 0};

  // ---- what the drawing's last read of a file left ----
  PartNamedPoints NamedPoints;  // the file's extents
  double Scale = 1.0;  // the file's scale denominator
  std::string Comment;  // the remembered part's comment (read or saved)
  // 1: the reads take entity links from the file (Paste figures, and the
  // copy file just written with its links); 0: Open part.
  int KeepFileLinks = 0;

  // The file's scale text (a leading '*' means the reciprocal) or, with
  // none, defaultPartScale: Scale, then ratio by the ratio rule, then the
  // effective factors recomputed.
  void SetPartScale(const char* scaleText, double docScale, double defaultPartScale);
  // Flags and effective factors from the settings' factors and ratio.
  void UpdatePlacementFlags();
  // yxRatio := |y / x|, nonUniform by it.
  void SetPlacementRatio(double x, double y);
  // The user's angle (degrees) in drawing terms: the angle convention's
  // sign, the axis angle of dc when it is on, normalised.
  static double UserAngleToDrawing(double userAngle, const DrawContext* dc);
  // The rotation (drawing terms, degrees); 0 resets it.
  void SetPlacementAngle(double angle);
  void ResetPlacementRotation();
  // The rotation in degrees [0, 360).
  double RotationDegrees() const;

  tagBPOINT MapPartPoint(const tagBPOINT& p) const;
  // Signs flipped by negative factors, turned and offset by the origin;
  // not scaled.
  tagBPOINT MapPartVector(const tagBPOINT& v) const;
  // v turned by the rotation, plus *at when given.
  tagBPOINT RotateByPlacement(const tagBPOINT& v, const tagBPOINT* at) const;
  double PartScaleLength(double length) const;
  // An arc's start angle mirrored by negative factors and turned by the
  // rotation (full circles only turned), normalised.
  double PlaceArcStart(const tagBCIRC& arc) const;
  // The arc's placed geometry.
  PlacedArc PlaceArcGeometry(const tagBCIRC& arc) const;
  // Places an arc record into the document (link and partial drawing as
  // given in the record): a circle, or an elliptic arc under non-uniform
  // factors; logged as added with *newStep (cleared after).  Returns the
  // new index, -2 when nothing was to be added (not an error), -1 on a
  // failed append.
  int PlacePartArc(CDrawDoc& doc, const tagFIGCIRC& rec, int* newStep) const;
  // Places an ellipse record: centre mapped, shape by the effective
  // factors and the rotation, mirrored for negative factors; appended and
  // logged.  Returns 1, 0 on a failed append, -2 for a degenerate result.
  int PlacePartEllipse(CDrawDoc& doc, const tagFIGELLIPSE& rec, int* newStep) const;

  // Drag preparation from the settings: ratio from Scale (the
  // document's scale docScale), effective factors, the rectangle of
  // NamedPoints, the handle of the settings' reference position less the
  // offset (offsetDrawing: their offset in drawing units), rotation
  // angleDrawing (degrees, drawing terms).
  void PrepareDrag(double docScale, const tagBPOINT& offsetDrawing, double angleDrawing);
  // The origin that puts the handle under the cursor point p.
  tagBPOINT OriginForCursor(const tagBPOINT& p) const;
};

// The figure text reader's placement through a PartPlacer: the reader maps
// every point, length, angle, arc and ellipse of the file by it.
class PartFigurePlacement : public FigurePlacement {
 public:
  // docScale: the drawing's scale; defaultPartScale: the scale of a file
  // without a "scale" line.
  PartFigurePlacement(PartPlacer& placer, CDrawDoc& doc, double docScale,
                      double defaultPartScale = 1.0)
      : m_p(placer), m_doc(doc), m_docScale(docScale), m_defaultScale(defaultPartScale) {}

  void UpdateFlags() override;
  void SetPartScale(std::string_view scaleText) override;
  tagBPOINT MapPoint(const tagBPOINT& p) const override { return m_p.MapPartPoint(p); }
  // The linear part of the placement (factors and rotation, no origin).
  tagBPOINT MapVector(const tagBPOINT& v) const override;
  double ScaleLength(double length) const override { return m_p.PartScaleLength(length); }
  double ScaleRatio() const override { return m_p.ratio; }
  double Rotation() const override { return m_p.RotationDegrees(); }
  double XFactor() const override { return m_p.effX; }
  double YFactor() const override { return m_p.effY; }
  bool NonUniform() const override { return m_p.nonUniform; }
  bool ScaleTexts() const override { return m_p.Settings().PartScaleTexts != 0; }
  bool PlaceArc(const tagBCIRC& in, tagBCIRC* out, double* ratio, double* tilt) const override;
  // A result that is round becomes an ellipse record of ratio 1 and tilt
  // 0, whose start is then the absolute direction.
  bool PlaceEllipse(tagFIGELLIPSE* ellipse) const override;

 private:
  PartPlacer& m_p;
  CDrawDoc& m_doc;
  double m_docScale;
  double m_defaultScale;
};

}  // namespace tv
