/*
 * Works out where and how the figures of a part file land in a drawing. The user's factors are
 * divided by the scale ratio into effective factors, the rotation is kept as sine and cosine, and
 * points, lengths, arcs and ellipses are then mapped through that shared state. PrepareDrag needs
 * Scale and NamedPoints filled in beforehand, and OriginForCursor needs the rectangle, handle and
 * rotation PrepareDrag leaves. PartFigurePlacement passes the text reader's calls on to a
 * PartPlacer, so a drag and a real placement use the same arithmetic.
 */
#include "cad/parts/part_placement.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "cad/engine/axis_angle.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/record_ops.h"
#include "common/geometry/num.h"

namespace tv {

namespace {

constexpr double kDegPerRad = 57.29577951471995;

// The settings of a placer no owner handed any.
const PartSettings kFreshPartSettings{};

// Changes only A to Z, whatever the locale; other bytes pass through.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// ---- settings -----------------------------------------------------------------------------------

void ResetPlacementSettings(PartSettings& s) {
  s.PartAngle = 0;
  s.PartXFactor = 1.0;
  s.PartYFactor = 1.0;
  s.PartRefPosition = -1;
  s.PartScaleTexts = 0;
  s.PartOffsetX = 0;
  s.PartOffsetY = 0;
}

void PartSavePlacementFactors(PartSettings& s, int save, PartSavedFactors& saved) {
  if (save) {
    // Saving twice without a restore between would store 1, 1 and 3 here, and the user's factors
    // would be lost.
    saved = {s.PartXFactor, s.PartYFactor, s.PartLayerMode};
    s.PartXFactor = 1.0;
    s.PartYFactor = 1.0;
    s.PartLayerMode = 3;
  } else {
    s.PartXFactor = saved.x;
    s.PartYFactor = saved.y;
    s.PartLayerMode = saved.layerMode;
  }
}

bool PartFileExists(PartSettings& s) {
  std::error_code ec;
  // The error_code overload keeps a failed lookup from throwing; such a path counts as missing,
  // and the part is forgotten.
  if (!s.PartPath.empty() && std::filesystem::is_regular_file(s.PartPath, ec)) return true;
  s.PartPath.clear();
  s.PartName.clear();
  return false;
}

int PartFileKindOf(const std::string& path) {
  // extension() takes the last suffix with its dot, so "a.pt.JWS" gives ".jws".
  const std::string ext = LowerAscii(std::filesystem::path(path).extension().string());
  if (ext == ".pt") return kPartFileText;
  if (ext == ".jwk") return kPartFileJwk;
  if (ext == ".jws") return kPartFileJws;
  return -1;
}

void SetPartFile(PartSettings& s, int kind, const std::string& path, const std::string& name) {
  s.PartFileKind = kind;
  s.PartPath = path;
  // stem() drops the last suffix only: "door.v2.pt" becomes "door.v2".
  s.PartName = name.empty() ? std::filesystem::path(path).stem().string() : name;
}

// A drawing at 100 and a part at 50 give 2; since the factors are divided by the ratio, the part
// comes out half as large. With docScale 1 and s 50 the result is 1, but 0.02 when changingPaper
// is set.
double PartScaleRatioFor(double docScale, double s, bool changingPaper) {
  double r = 1.0;
  if (changingPaper) r = docScale / s;
  else if (docScale == 1.0) r = 1.0;
  else if (s != 1.0) r = docScale / s;
  // A damaged scale (0, infinite) is taken as no rescaling.
  if (!std::isfinite(r) || r == 0) r = 1.0;
  return r;
}

// With w 40 and h 20, position 0 gives (20, -10), the way from the corner at (-20, 10) to the
// centre; position 4 gives (0, 0).
tagBPOINT PartRefHandle(int position, double w, double h) {
  if (position < 0 || position > 8) return {0, 0};
  const int row = position / 3, col = position % 3;
  const double x = col == 0 ? w / 2 : col == 1 ? 0.0 : -w / 2;
  const double y = row == 0 ? -h / 2 : row == 1 ? 0.0 : h / 2;
  return {x, y};
}

// ---- placement state ----------------------------------------------------------------------------

const PartSettings& PartPlacer::Settings() const {
  return settings ? *settings : kFreshPartSettings;
}

void PartPlacer::SetPartScale(const char* scaleText, double docScale, double defaultPartScale) {
  // Only a null text selects the default; a value that is not finite or not above 0 becomes 1.
  double s = scaleText ? NumParseFactor(scaleText) : defaultPartScale;
  if (!std::isfinite(s) || s <= 0) s = 1.0;
  Scale = s;
  ratio = PartScaleRatioFor(docScale, s, changingPaper);
  // The flags depend on the settings' factors alone, so a new ratio changes just these two values.
  effX = Settings().PartXFactor / ratio;
  effY = Settings().PartYFactor / ratio;
}

// Uses the ratio as it stands, so ratio has to be set first. Factors 1 and -1 count as equal,
// mirrored and negative; -1 and -1 are equal and negative but not mirrored, being a half turn.
void PartPlacer::UpdatePlacementFlags() {
  const double x = Settings().PartXFactor, y = Settings().PartYFactor;
  equal = std::fabs(std::fabs(x) - std::fabs(y)) < 0.01;
  mirrored = x * y < 0;
  negative = x < 0 || y < 0;
  effX = x / ratio;
  effY = y / ratio;
}

void PartPlacer::SetPlacementRatio(double x, double y) {
  // Signs are dropped here because mirroring is handled elsewhere: X 2 and Y -2 give 1, which is
  // uniform. X 0 also gives 1 instead of a division by zero.
  yxRatio = x != 0 ? std::fabs(y / x) : 1.0;
  if (!std::isfinite(yxRatio)) yxRatio = 1.0;
  nonUniform = std::fabs(yxRatio - 1.0) >= 0.001;
}

double PartPlacer::UserAngleToDrawing(double userAngle, const DrawContext* dc) {
  // The convention's sign goes on before the axis angle comes in, so it affects the user's part
  // alone.
  double a = AngleConventionSign(userAngle);
  if (dc && IsAxisAngleOn(dc)) a = AngleWithAxis(dc, 1, a);
  return GeoNormalizeAngle(a);
}

void PartPlacer::SetPlacementAngle(double angle) {
  const double a = std::isfinite(angle) ? GeoNormalizeAngle(angle) : 0.0;
  // With the rotation off, points skip the sine and cosine products and keep their exact values.
  if (a == 0) {
    ResetPlacementRotation();
    return;
  }
  rotationOn = true;
  rotDegrees = a;
  rotSin = std::sin(a / kDegPerRad);
  rotCos = std::cos(a / kDegPerRad);
}

void PartPlacer::ResetPlacementRotation() {
  rotationOn = false;
  rotDegrees = 0;
  // These must be 0 and 1 even with rotationOn false, because the ellipse code passes them to
  // TransformEllipse without testing the flag.
  rotSin = 0;
  rotCos = 1;
}

double PartPlacer::RotationDegrees() const { return rotationOn ? rotDegrees : 0.0; }

tagBPOINT PartPlacer::RotateByPlacement(const tagBPOINT& v, const tagBPOINT* at) const {
  tagBPOINT r = v;
  // Turns counterclockwise: at 90 degrees (1, 0) becomes (0, 1).
  if (rotationOn) r = {v.x * rotCos - v.y * rotSin, v.y * rotCos + v.x * rotSin};
  if (at) {
    r.x += at->x;
    r.y += at->y;
  }
  return r;
}

tagBPOINT PartPlacer::MapPartPoint(const tagBPOINT& p) const {
  // Scaling comes before turning because the factors run along the file's own axes. With effX 2,
  // effY 1, 90 degrees and origin (10, 0), the point (3, 1) goes to (6, 1), then (-1, 6), then (9,
  // 6).
  return RotateByPlacement({p.x * effX, p.y * effY}, &origin);
}

tagBPOINT PartPlacer::MapPartVector(const tagBPOINT& v) const {
  return RotateByPlacement({effX < 0 ? -v.x : v.x, effY < 0 ? -v.y : v.y}, &origin);
}

double PartPlacer::PartScaleLength(double length) const {
  // Lengths follow the X factor alone; a differing Y factor reaches arcs through yxRatio.
  return length * std::fabs(Settings().PartXFactor) / ratio;
}

double PartPlacer::PlaceArcStart(const tagBCIRC& arc) const {
  tagBCIRC a = arc;
  if (a.sweep != 360.0) XformMirrorArcAngles(effX, effY, &a);
  return GeoNormalizeAngle(a.start + RotationDegrees());
}

PlacedArc PartPlacer::PlaceArcGeometry(const tagBCIRC& arc) const {
  PlacedArc out;
  const tagBPOINT c = MapPartPoint({arc.cx, arc.cy});
  if (!nonUniform) {
    out.arc = {c.x, c.y, PartScaleLength(arc.r), PlaceArcStart(arc), arc.sweep};
    // Written as a negation so that a radius that is not a number is dropped as well.
    out.dropped = !(out.arc.r >= 0.001);
    return out;
  }
  // Non-uniform: an elliptic arc whose a is the radius along the file's x
  // axis, turned by the rotation; its start stays in the ellipse's own
  // frame (mirrored only).
  tagBCIRC a = arc;
  if (a.sweep != 360.0) XformMirrorArcAngles(effX, effY, &a);
  out.elliptic = true;
  // Factors X 2 and Y 1 at ratio 1 turn radius 10 into a = 20 with ratio 0.5, so b = 10.
  out.arc = {c.x, c.y, arc.r * std::fabs(effX), GeoNormalizeAngle(a.start), arc.sweep};
  out.ratio = yxRatio;
  out.tilt = RotationDegrees();
  // The second test catches a Y factor of 0, which would flatten the arc to a line.
  out.dropped = !(out.arc.r >= 0.001) || !(out.arc.r * out.ratio > 0);
  return out;
}

int PartPlacer::PlacePartArc(CDrawDoc& doc, const tagFIGCIRC& rec, int* newStep) const {
  const PlacedArc placed = PlaceArcGeometry(rec.circ);
  if (placed.dropped) return -2;
  tagFIGCIRC c = rec;
  c.head.state = 1;
  c.circ = placed.arc;
  if (placed.elliptic) {
    const int index = AddEllipseFromArc(1, doc, &c, placed.ratio, placed.tilt);
    if (index < 0) return index;
    // A null newStep means the caller wants no undo record.
    if (newStep) {
      doc.RecordEllipseChange(UNDO_ADDED, index);
      *newStep = 0;
    }
    return index;
  }
  const int index = doc.AppendCircle(&c);
  if (index < 0) return -1;
  if (newStep) {
    doc.RecordCircleChange(UNDO_ADDED, index);
    *newStep = 0;
  }
  return index;
}

int PartPlacer::PlacePartEllipse(CDrawDoc& doc, const tagFIGELLIPSE& rec, int* newStep) const {
  tagFIGELLIPSE e = rec;
  const tagBPOINT c = MapPartPoint({e.arc.cx, e.arc.cy});
  e.arc.cx = c.x;
  e.arc.cy = c.y;
  e.head.state = 1;
  const int made = TransformEllipse(&e, nullptr, effX, effY, rotSin, rotCos, doc);
  if (made == ELLIPSE_XFORM_CIRCLE) {
    // A round result is stored as a circle record built afresh, taking over just the attributes of
    // the ellipse.
    tagFIGCIRC circle;
    FigInitHead(&circle.head);
    FigAssignAttrs(&circle.head, &e.head);
    circle.head.state = 1;
    circle.circ = e.arc;
    const int index = doc.AppendCircle(&circle);
    if (index < 0) return 0;
    if (newStep) {
      doc.RecordCircleChange(UNDO_ADDED, index);
      *newStep = 0;
    }
    return 1;
  }
  if (made != ELLIPSE_XFORM_ELLIPSE) return -2;
  // The copied outline belongs to the shape before the transform, so it is emptied and built again
  // from the new geometry.
  e.points.clear();
  e.nPoints = 0;
  e.outlineOnDemand = 0;
  const int built = doc.BuildEllipsePoints(&e, 1);
  if (built == 0) return 0;
  if (built < 0) return -2;
  const int index = doc.AppendEllipse(&e, false);
  if (index < 0) return 0;
  if (newStep) {
    doc.RecordEllipseChange(UNDO_ADDED, index);
    *newStep = 0;
  }
  return 1;
}

void PartPlacer::PrepareDrag(double docScale, const tagBPOINT& offsetDrawing, double angleDrawing) {
  const double s = std::isfinite(Scale) && Scale > 0 ? Scale : 1.0;
  // The ratio has to be set before UpdatePlacementFlags, which divides the factors by it.
  ratio = PartScaleRatioFor(docScale, s, changingPaper);
  UpdatePlacementFlags();
  SetPlacementRatio(Settings().PartXFactor, Settings().PartYFactor);
  const PartNamedPoints& n = NamedPoints;
  // A negative factor swaps the ends, so dragMin.x may exceed dragMax.x; the sizes use fabs, and
  // the centre is not affected.
  dragMin = {n.A * effX, n.C * effY};
  dragMax = {n.B * effX, n.D * effY};
  dragWidth = std::fabs(dragMax.x - dragMin.x);
  dragHeight = std::fabs(dragMax.y - dragMin.y);
  const tagBPOINT centre{(dragMin.x + dragMax.x) / 2, (dragMin.y + dragMax.y) / 2};
  // Position -1: the base point (the handle is the centre, so the origin
  // lands on the cursor); 0-8: a point of the rectangle, as a vector from
  // that point to the centre.
  const int position = Settings().PartRefPosition;
  const bool onRect = position >= 0 && position <= 8;
  handle = onRect ? PartRefHandle(position, dragWidth, dragHeight) : centre;
  handle.x -= offsetDrawing.x;
  handle.y -= offsetDrawing.y;
  SetPlacementAngle(angleDrawing);
}

tagBPOINT PartPlacer::OriginForCursor(const tagBPOINT& p) const {
  const tagBPOINT centre{(dragMin.x + dragMax.x) / 2, (dragMin.y + dragMax.y) / 2};
  // For extents -10 to 30 by 0 to 20 and position 0, the centre is (10, 10) and the handle (20,
  // -10). The origin is then p + (10, -20), which puts the corner (-10, 20) exactly on p. The
  // difference is turned too, so this holds under rotation.
  return RotateByPlacement({handle.x - centre.x, handle.y - centre.y}, &p);
}

// ---- the reader's placement ----------------------------------------------------------------------

void PartFigurePlacement::UpdateFlags() {
  m_p.UpdatePlacementFlags();
  // Sets nonUniform, which decides between circle and elliptic arc; UpdatePlacementFlags leaves it
  // alone.
  m_p.SetPlacementRatio(m_p.Settings().PartXFactor, m_p.Settings().PartYFactor);
}

void PartFigurePlacement::SetPartScale(std::string_view scaleText) {
  // A string_view need not end in a zero byte, so it is copied before c_str() is passed on.
  const std::string text(scaleText);
  m_p.SetPartScale(text.c_str(), m_docScale, m_defaultScale);
}

tagBPOINT PartFigurePlacement::MapVector(const tagBPOINT& v) const {
  // Unlike MapPartVector, this scales by the factors and adds no origin.
  return m_p.RotateByPlacement({v.x * m_p.effX, v.y * m_p.effY}, nullptr);
}

bool PartFigurePlacement::PlaceArc(const tagBCIRC& in, tagBCIRC* out, double* ratio,
                                   double* tilt) const {
  const PlacedArc placed = m_p.PlaceArcGeometry(in);
  *out = placed.arc;
  if (ratio) *ratio = placed.ratio;
  if (tilt) *tilt = placed.tilt;
  return placed.elliptic;
}

bool PartFigurePlacement::PlaceEllipse(tagFIGELLIPSE* ellipse) const {
  const tagBPOINT c = m_p.MapPartPoint({ellipse->arc.cx, ellipse->arc.cy});
  // Work goes on in a copy, so the caller's record is unchanged when false is returned.
  tagFIGELLIPSE e = *ellipse;
  e.arc.cx = c.x;
  e.arc.cy = c.y;
  const int made = TransformEllipse(&e, nullptr, m_p.effX, m_p.effY, m_p.rotSin, m_p.rotCos, m_doc);
  if (made == ELLIPSE_XFORM_CIRCLE) {
    e.ratio = 1.0;
    e.tilt = 0.0;
  } else if (made != ELLIPSE_XFORM_ELLIPSE) {
    return false;
  }
  *ellipse = std::move(e);
  return true;
}

}  // namespace tv
