#include "cad/model/ellipse_geom.h"

#include <cmath>
#include <new>

#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/record_ops.h"
#include "cad/model/report.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/num.h"

int FigMapToEllipseCircle(const tagFIGELLIPSE* ellipse, tagBCIRC* circle, int count,
                          tagBPOINT* points) {
  return EllipseToCircleFrame(ellipse, circle, count, points);
}

double EllipseRotateAngle(double angle, double length, double sine, double cosine) {
  if (length == 0.0) return GeoNormalizeAngle(angle);
  const double rad = angle / GEO_DEG_PER_RAD;
  const double x = length * std::cos(rad);
  const double y = length * std::sin(rad);
  return GeoNormalizeAngle(GeoAtan2Deg(x * sine + y * cosine, x * cosine - y * sine));
}

void EllipseTrimArcToPoint(const tagBPOINT* end, const tagBPOINT* pick, tagFIGELLIPSE* ellipse,
                           int flag) {
  tagBPOINT pts[2] = {*end, *pick};
  tagBCIRC circle;
  if (!FigMapToEllipseCircle(ellipse, &circle, 2, pts)) return;
  tagBCIRC trimmed;
  GeoTrimArcToPoint(&circle, &pts[0], &pts[1], &trimmed, flag);
  ellipse->arc.start = trimmed.start;
  ellipse->arc.sweep = trimmed.sweep;
}

namespace tv {

namespace {

bool Positive(double v) { return std::isfinite(v) && v > 0.0; }

// Gives a record changed in place the outline its new parameters make, in
// the form it had (held points or made on demand).
void RefreshOutline(tagFIGELLIPSE* e) {
  if (e->outlineOnDemand) SetEllipseOutlineOnDemand(e);
  else if (!e->points.empty()) BuildEllipsePoints(e, 1);
}

}  // namespace

int AddEllipse(CDrawDoc& doc, const tagBPOINT& centre, double a, double b, double tilt,
               const EllipseArcRange* range) {
  if (!Positive(a) || !Positive(b) || !std::isfinite(tilt)) return -1;
  if (range && !(std::isfinite(range->start) && Positive(range->sweep))) return -1;
  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  e.arc = {centre.x, centre.y, a, 0.0, 360.0};
  if (range && range->sweep < 360.0) {
    e.arc.start = GeoNormalizeAngle(range->start);
    e.arc.sweep = range->sweep;
  }
  e.ratio = b / a;
  e.tilt = GeoNormalizeAngle(tilt);
  if (doc.BuildEllipsePoints(&e, 1) != 1) return -1;
  doc.FillFigHead(&e.head);
  const int index = doc.AppendEllipse(&e, false);
  if (index < 0) return -1;
  doc.RecordEllipseChange(UNDO_ADDED, index);
  return index;
}

int AddEllipseFromArc(int mode, CDrawDoc& doc, const tagFIGCIRC* source, double ratio, double tilt,
                      std::vector<tagFIGELLIPSE>* workList) {
  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  e.arc = source->circ;
  e.ratio = ratio;
  e.tilt = GeoNormalizeAngle(tilt);
  const bool sound = Positive(e.arc.r) && Positive(ratio) && std::isfinite(e.tilt) &&
                     std::isfinite(e.arc.start) && Positive(e.arc.sweep);
  if (mode < 0) {
    if (sound) doc.BuildEllipsePoints(&e, -1);
    return 1;
  }
  if (!sound) return -2;
  const int built = doc.BuildEllipsePoints(&e, 1);
  if (built == 0) return -1;
  if (built < 0) return -2;
  FigAssignAttrs(&e.head, &source->head);
  if (mode == 1) return doc.AppendEllipse(&e, false);
  if (!workList) return -1;
  try {
    workList->push_back(std::move(e));
  } catch (const std::bad_alloc& ex) {
    ReportAndDeleteException(ex);
    return -1;
  }
  return static_cast<int>(workList->size()) - 1;
}

int TransformEllipse(tagFIGELLIPSE* ellipse, int* newStep, double sx, double sy, double sine,
                     double cosine, CDrawDoc& doc) {
  if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0.0 || sy == 0.0)
    return ELLIPSE_XFORM_DEGENERATE;

  // Negative factors are a mirror followed by positive ones.
  tagBCIRC arc = ellipse->arc;
  double tilt = ellipse->tilt;
  if (sx < 0.0 || sy < 0.0) {
    if (arc.sweep != 360.0) XformMirrorArcAngles(sx, sy, &arc);
    if (sx < 0.0) tilt = 360.0 - tilt;
    if (sy < 0.0) tilt = 360.0 - tilt;
    sx = std::fabs(sx);
    sy = std::fabs(sy);
  }

  // The scaled shape is the linear map M = diag(sx, sy) R(tilt) diag(A, B)
  // applied to the unit circle.  Written as R(psi) diag(a', b') R(t), its
  // new semi-axes are a' and b', its axis direction psi, and a point's
  // parameter grows by t.  M is split into the sum of a turn and a
  // reflection-like part (two circles turning against each other), whose
  // lengths give a' and b' without a division, so that a round result is
  // as sound as any other.
  const double A = arc.r;
  const double B = arc.r * ellipse->ratio;
  const double phi = tilt / GEO_DEG_PER_RAD;
  const double m00 = sx * A * std::cos(phi), m01 = -sx * B * std::sin(phi);
  const double m10 = sy * A * std::sin(phi), m11 = sy * B * std::cos(phi);
  const double e = (m00 + m11) / 2.0, f = (m00 - m11) / 2.0;
  const double g = (m10 + m01) / 2.0, h = (m10 - m01) / 2.0;
  const double turnPart = std::hypot(e, h), mirrorPart = std::hypot(f, g);
  const double alpha = std::atan2(h, e), beta = std::atan2(g, f);
  const double t = (alpha - beta) / 2.0;
  const double psi = (alpha + beta) / 2.0;
  const double newA = turnPart + mirrorPart;
  const double newRatio = (turnPart - mirrorPart) / newA;
  // A flat or undefined result has no ellipse to store.
  if (!Positive(newA) || !std::isfinite(newRatio) || newRatio < 1e-9)
    return ELLIPSE_XFORM_DEGENERATE;
  const double psiDeg = GeoNormalizeAngle(psi * GEO_DEG_PER_RAD);
  const double tDeg = t * GEO_DEG_PER_RAD;

  if (!NumDiffersFromOne(newRatio)) {
    // A circle: its start is a direction, that of the ellipse's start point.
    tagBCIRC circle{arc.cx, arc.cy, newA, 0.0, 360.0};
    if (arc.sweep != 360.0) {
      circle.start = EllipseRotateAngle(psiDeg + tDeg + arc.start, newA, sine, cosine);
      circle.sweep = arc.sweep;
    }
    if (!newStep) {
      ellipse->arc = circle;
      return ELLIPSE_XFORM_CIRCLE;
    }
    tagFIGCIRC rec;
    FigInitHead(&rec.head);
    FigAssignAttrs(&rec.head, &ellipse->head);
    rec.circ = circle;
    const int index = doc.AppendCircle(&rec);
    if (index < 0) return ELLIPSE_XFORM_FAILED;
    doc.RecordCircleChange(UNDO_ADDED, index);
    *newStep = 0;
    return ELLIPSE_XFORM_CIRCLE;
  }

  tagFIGELLIPSE out = *ellipse;
  out.arc = arc;
  out.arc.r = newA;
  out.ratio = newRatio;
  if (arc.sweep != 360.0) out.arc.start = GeoNormalizeAngle(tDeg + arc.start);
  out.tilt = GeoNormalizeAngle(EllipseRotateAngle(psiDeg, newA, sine, cosine));
  if (!newStep) {
    *ellipse = std::move(out);
    RefreshOutline(ellipse);
    return ELLIPSE_XFORM_ELLIPSE;
  }
  out.points.clear();
  out.nPoints = 0;
  out.outlineOnDemand = 0;
  const int built = doc.BuildEllipsePoints(&out, 1);
  if (built == 0) return ELLIPSE_XFORM_FAILED;
  if (built < 0) return ELLIPSE_XFORM_DEGENERATE;
  out.head.state = 1;
  const int index = doc.AppendEllipse(&out, false);
  if (index < 0) return ELLIPSE_XFORM_FAILED;
  doc.RecordEllipseChange(UNDO_ADDED, index);
  *newStep = 0;
  return ELLIPSE_XFORM_ELLIPSE;
}

}  // namespace tv
