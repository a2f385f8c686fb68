/*
 * Replaces or copies picked figures by running their defining points, or for circles and ellipses
 * their whole shape, through one affine matrix. TransformSelection first has SetUp derive the
 * operation's state in m_op, then runs one routine per figure kind; these read that state, append
 * new records to the document and pass each change through Log. Lines, polylines, points and
 * curves go through XformPoint, whole circles and ellipses through XformEllipseShape and
 * EmitRound. The free placement, the origin and the stretch marks are read during the run, so they
 * must be set before it.
 */
#include "cad/commands/transform_engine.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "cad/commands/transform_annot.h"
#include "cad/commands/trim_commands.h"
#include "cad/engine/area_select.h"
#include "cad/engine/pick_list.h"
#include "cad/model/curve_geom.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"

namespace tv {

namespace {

// Exact degree conversions: the results are compared with other programs'
// transforms to 1e-9.
constexpr double kDegPerRad = 180.0 / std::numbers::pi;

double Rad(double deg) { return deg / kDegPerRad; }
double Deg(double rad) { return rad * kDegPerRad; }

// fmod keeps the sign of a, so -30 comes back as -30 and becomes 330. The last test is needed
// because a tiny negative such as -1e-20 plus 360 rounds to exactly 360, which would break the [0,
// 360) range.
double Norm360(double a) {
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  if (a >= 360.0) a -= 360.0;
  return a;
}

double AngleOf(double dx, double dy) { return Norm360(Deg(std::atan2(dy, dx))); }

bool Whole(double sweep) { return sweep >= 360.0 - 1e-9; }

// The ratio of a circle: within this of 1 the image is stored as a circle.
constexpr double kRoundTol = 0.00001;

// w above one turn brought into (0, 360] with whole turns taken off in one
// step: an angle far from zero (as a file may hold) would take for ever a
// turn at a time.
double WithinOneTurn(double w) {
  // Written as a negated comparison so that a NaN comes back unchanged. A remainder of 0 means
  // whole turns, so 720 gives 360, a full sweep, and not an empty one.
  if (!(w > 360.0)) return w;
  w = std::fmod(w, 360.0);
  return w == 0 ? 360.0 : w;
}

// Start and sweep of an arc whose part-th end moved to direction moved
// (degrees, [0, 360)), the other end kept.
void MoveEnd(double start, double sweep, int part, double moved, double* outStart,
             double* outSweep) {
  // The kept end is start + sweep, and the new sweep runs counter-clockwise from the moved start
  // to it. With start 30, sweep 60 and the start moved to 350, e is 90, which is not above 350, so
  // the sweep is 90 - 350 + 360 = 100.
  if (part == 1) {
    const double e = start + sweep;
    const double w = WithinOneTurn(e > moved ? e - moved : e - moved + 360.0);
    *outStart = moved;
    *outSweep = w;
    return;
  }
  // Here the start stays, and an end direction below it is taken as lying one turn further on.
  // With start 350 and the end moved to 10, a becomes 370 and the sweep 20.
  double a = moved;
  if (a < start) a += 360.0;
  const double w = WithinOneTurn(a - start);
  *outStart = start;
  *outSweep = w;
}

// The matrix maps x to a x + b y + c and y to d x + e y + f, so only these four terms decide
// orientation. A negative result means that counter-clockwise becomes clockwise.
double Det(const tagGEOMATRIX& m) { return m.a * m.e - m.b * m.d; }

}  // namespace

// ---- pure geometry -------------------------------------------------------------------------------

bool XformEllipseShape(const tagGEOMATRIX& m, const XformEllipseParams& in,
                       XformEllipseParams* out) {
  // The negated tests turn away NaN together with zero and negative sizes.
  if (!(in.a > 0) || !(in.ratio > 0)) return false;
  const double ct = std::cos(Rad(in.tilt)), st = std::sin(Rad(in.tilt));
  const double b = in.a * in.ratio;
  // Conjugate semi-diameters of the image: the images of the two axes.
  const double ux = in.a * ct, uy = in.a * st;
  const double vx = -b * st, vy = b * ct;
  const double Ux = m.a * ux + m.b * uy, Uy = m.d * ux + m.e * uy;
  const double Vx = m.a * vx + m.b * vy, Vy = m.d * vx + m.e * vy;
  const double uu = Ux * Ux + Uy * Uy, vv = Vx * Vx + Vy * Vy, uv = Ux * Vx + Uy * Vy;
  const double det = Ux * Vy - Uy * Vx;
  if (!(uu > 0) || !(vv > 0) || !std::isfinite(det)) return false;
  // The parameter t0 of the image's a axis: 0 when the images are already
  // perpendicular, else the maximum of |U cos t + V sin t|.
  double t0 = 0;
  // The squared length of U cos t + V sin t varies as (uu - vv)/2 cos 2t + uv sin 2t, which peaks
  // at 2t = atan2(2uv, uu - vv). For a unit circle sheared by x + y, U is (1, 0) and V is (1, 1),
  // so t0 is about 58.28 degrees and the semi-axes come out near 1.618 and 0.618. The threshold is
  // relative to the lengths, so it works alike at any drawing scale.
  if (std::fabs(uv) > 1e-12 * std::sqrt(uu * vv)) t0 = 0.5 * std::atan2(2 * uv, uu - vv);
  const double c0 = std::cos(t0), s0 = std::sin(t0);
  const double Ax = Ux * c0 + Vx * s0, Ay = Uy * c0 + Vy * s0;
  const double Bx = -Ux * s0 + Vx * c0, By = -Uy * s0 + Vy * c0;
  const double na = std::hypot(Ax, Ay), nb = std::hypot(Bx, By);
  // Flatness is judged relative to the image's own size, so a tiny but well-shaped ellipse passes
  // while one squeezed to a line fails. It returns before out is written, so callers keep their
  // last good shape.
  if (!(na > 0) || !(nb > 1e-12 * na) || std::fabs(det) <= 1e-12 * uu) return false;
  XformEllipseParams r;
  GeoMatrixApplyTo(&m, &in.centre, &r.centre);
  r.a = na;
  // The ratio may exceed 1: perpendicular images keep t0 at 0, so a circle scaled by 1 in X and 2
  // in Y gets ratio 2 with tilt 0.
  r.ratio = nb / na;
  r.tilt = AngleOf(Ax, Ay);
  r.sweep = in.sweep;
  // For a circular arc from 30 with sweep 60 mirrored about the X axis, t0 is 0 and det is
  // negative, so the new start is 0 - 30 - 60 = -90, stored as 270. The sweep stays 60 and the arc
  // ends at 330, the image of the old start.
  const double t0d = Deg(t0);
  // Orientation kept: t' = t - t0; reversed: t' = t0 - t, so the old end
  // becomes the new start.
  r.start = det > 0 ? Norm360(in.start - t0d) : Norm360(t0d - in.start - in.sweep);
  *out = r;
  return true;
}

double SelectionTransform::XformCircleRadii(tagBCIRC* circle, const tagGEOMATRIX& m, double b) {
  // All three points are taken from the old circle before any field is overwritten. With radius 1,
  // b 1 and factors 2 and 3, the new radius is 2 and the result 1.5. An image radius of 0 gives 0,
  // which avoids dividing by it.
  const tagBPOINT c{circle->cx, circle->cy};
  const tagBPOINT p{c.x + circle->r, c.y}, q{c.x, c.y + b};
  tagBPOINT c2, p2, q2;
  GeoMatrixApplyTo(&m, &c, &c2);
  GeoMatrixApplyTo(&m, &p, &p2);
  GeoMatrixApplyTo(&m, &q, &q2);
  circle->cx = c2.x;
  circle->cy = c2.y;
  circle->r = std::hypot(p2.x - c2.x, p2.y - c2.y);
  return circle->r > 0 ? std::hypot(q2.x - c2.x, q2.y - c2.y) / circle->r : 0.0;
}

double SelectionTransform::XformCircle(tagBCIRC* arc, const tagGEOMATRIX& m, double mirrorTerm) {
  const double ratio = XformCircleRadii(arc, m, arc->r);
  if (!Whole(arc->sweep)) {
    if (m.kind == GEO_MATRIX_MIRROR_LINE) {
      // With mirrorTerm 2 (90 - angle) this reduces to 2 angle - (start + sweep): the old end,
      // reflected, becomes the new start because a reflection reverses the arc. About a horizontal
      // line the term is 180, so start 30 with sweep 60 gives 180 - 90 - 180 = -90, normalised to
      // 270 below.
      arc->start = 180.0 - (arc->start + arc->sweep) - mirrorTerm;
    } else if (m.kind == GEO_MATRIX_POINT_MIRROR) {
      arc->start += 180.0;
    } else {
      arc->start += m.angle;
      XformMirrorArcAngles(m.sx, m.sy, arc);
    }
  }
  arc->start = Norm360(arc->start);
  return ratio;
}

void XformMirrorMatrix(const tagBLINE& line, tagGEOMATRIX* out) {
  // The reflection is built from the line's direction and first point, so
  // a line through the drawing's origin is as exact as any other.
  GeoMatrixInit(out);
  GeoMatrixMirrorLine(&line, out);
  // SetUp tests this kind to mark the operation as mirrored and computes the mirror term from the
  // angle, so a reflection about a line needs both fields set.
  out->kind = GEO_MATRIX_MIRROR_LINE;
  out->angle = GeoLineAngle360(&line);
}

// ---- the engine -----------------------------------------------------------------------------------

SelectionTransform::SelectionTransform(CDrawDoc& doc, PickLists& lists, const DimSettings& dim)
    : m_doc(doc), m_lists(lists), m_dim(dim) {
  // Gives m_freeM and the inherited display fields a valid identity placement from the start,
  // since M() and XformPoint fall back on m_freeM whenever no matrix is given.
  SetFreePlacement(FreePlacement{});
}

namespace {

// target + R(angle) diag(fx, fy) R(-axis) (q - origin), as a matrix.
tagGEOMATRIX PlacementMatrix(const FreePlacement& p, double fx, double fy) {
  // The three factors are multiplied out by hand: turn by minus axisAngle, then scale, then turn
  // by angle. The order matters once the factors differ, because the scaling then acts along the
  // turned axes.
  const double ca = std::cos(Rad(p.angle)), sa = std::sin(Rad(p.angle));
  const double cr = p.axisTurn ? std::cos(Rad(-p.axisAngle)) : 1.0;
  const double sr = p.axisTurn ? std::sin(Rad(-p.axisAngle)) : 0.0;
  tagGEOMATRIX m;
  GeoMatrixInit(&m);
  m.a = ca * fx * cr - sa * fy * sr;
  m.b = -ca * fx * sr - sa * fy * cr;
  m.d = sa * fx * cr + ca * fy * sr;
  m.e = -sa * fx * sr + ca * fy * cr;
  // The shift is solved so that origin lands exactly on target. With origin (1, 0), target (5, 5),
  // angle 90 and both factors 2, a is 0 and d is 2, so c is 5 and f is 3, and origin maps to (5, 2
  // + 3).
  m.c = p.target.x - (m.a * p.origin.x + m.b * p.origin.y);
  m.f = p.target.y - (m.d * p.origin.x + m.e * p.origin.y);
  // The recorded angle leaves out the axis turn, which is present only in the four coefficients.
  // Code that needs it must read axisAngle, as PlaceCircle does.
  m.angle = p.angle;
  m.sx = fx;
  m.sy = fy;
  return m;
}

}  // namespace

void SelectionTransform::SetFreePlacement(const FreePlacement& p) {
  m_free = p;
  // The stored factors already include the scale ratio, so code reading m_freeM must not apply it
  // again: scaleX 2 with ratio 0.5 is stored as factor 1.
  m_freeM = PlacementMatrix(p, p.scaleX * p.scaleRatio, p.scaleY * p.scaleRatio);
  // The drag display reads the placement through the base fields.
  base = p.origin;
  target = p.target;
  xFactor = m_freeM.sx;
  yFactor = m_freeM.sy;
  angle = p.angle;
}

void SelectionTransform::XformPoint(const tagGEOMATRIX* m, const tagBPOINT& in, tagBPOINT* out) {
  // Callers such as XformLine pass the same point as in and out, so the mapping must read both
  // coordinates before it writes either.
  GeoMatrixApplyTo(m ? m : &m_freeM, &in, out);
}

double SelectionTransform::XformArcScaled(const tagBCIRC& in, tagBCIRC* out) {
  *out = in;
  return PlaceCircle(out);
}

void SelectionTransform::PlacePoint(tagBPOINT* p) const { GeoMatrixApply(&m_freeM, p); }

void SelectionTransform::PlacePointBySign(tagBPOINT* p) const {
  // Rebuilds the placement with each factor cut down to its sign, so -2 and 3 become -1 and 1.
  // Origin still goes to target and both turns still apply, but distances are kept. A factor of 0
  // counts as positive.
  const tagGEOMATRIX m =
      PlacementMatrix(m_free, m_freeM.sx < 0 ? -1.0 : 1.0, m_freeM.sy < 0 ? -1.0 : 1.0);
  GeoMatrixApply(&m, p);
}

double SelectionTransform::PlaceCircle(tagBCIRC* arc) const {
  // The start angle follows the same order as PlacementMatrix: axis turn, then mirroring, then the
  // placement angle. Mirroring before the axis turn would reflect the arc about the wrong axes.
  double turn = m_free.axisTurn ? -m_free.axisAngle : 0.0;
  arc->start += turn;
  tagBPOINT c{arc->cx, arc->cy};
  PlacePoint(&c);
  arc->cx = c.x;
  arc->cy = c.y;
  arc->r *= std::fabs(m_freeM.sx);
  if (!Whole(arc->sweep)) {
    XformMirrorArcAngles(m_freeM.sx, m_freeM.sy, arc);
    if (std::fabs(std::fabs(m_freeM.sx) - std::fabs(m_freeM.sy)) < 0.01) arc->start += m_free.angle;
  }
  arc->start = Norm360(arc->start);
  return m_free.angle;
}

void SelectionTransform::XformLine(const tagGEOMATRIX* m, tagBLINE* line) {
  XformPoint(m, line->p1, &line->p1);
  XformPoint(m, line->p2, &line->p2);
}

void SelectionTransform::XformLineEnd(int part, tagBLINE* line, const tagGEOMATRIX* m) {
  if (part == 1) XformPoint(m, line->p1, &line->p1);
  else if (part == 2) XformPoint(m, line->p2, &line->p2);
}

void SelectionTransform::XformArcEnd(const tagBCIRC& arc, tagBCIRC* out, const tagGEOMATRIX* m,
                                     int part) {
  // Only the moved end's point goes through the matrix. The new radius applies to the whole arc,
  // so the other end keeps its direction but not its position: for radius 10 from 0 to 90, moving
  // the end up by 10 gives radius 20, and the start slides from (10, 0) to (20, 0).
  const double t = part == 1 ? arc.start : arc.start + arc.sweep;
  const tagBPOINT p{arc.cx + arc.r * std::cos(Rad(t)), arc.cy + arc.r * std::sin(Rad(t))};
  tagBPOINT q;
  XformPoint(m, p, &q);
  // The result is built in a local because DoCircles passes the same arc as input and output, and
  // the old values are needed until MoveEnd has run.
  tagBCIRC o = arc;
  o.r = std::hypot(q.x - arc.cx, q.y - arc.cy);
  MoveEnd(arc.start, arc.sweep, part, AngleOf(q.x - arc.cx, q.y - arc.cy), &o.start, &o.sweep);
  *out = o;
}

void SelectionTransform::XformEllipseArcEnd(tagFIGELLIPSE* out, const tagFIGELLIPSE& e,
                                            const tagGEOMATRIX* m, int part) {
  const double t = Rad(part == 1 ? e.arc.start : e.arc.start + e.arc.sweep);
  const double ct = std::cos(Rad(e.tilt)), st = std::sin(Rad(e.tilt));
  const double x = e.arc.r * std::cos(t), y = e.arc.r * e.ratio * std::sin(t);
  const tagBPOINT p{e.arc.cx + x * ct - y * st, e.arc.cy + x * st + y * ct};
  tagBPOINT q;
  XformPoint(m, p, &q);
  const double dx = q.x - e.arc.cx, dy = q.y - e.arc.cy;
  // Turns the offset back into the ellipse's own axes and stretches Y by 1/ratio, which makes the
  // ellipse a circle whose radius is the semi-axis a and whose angle is the parameter. With tilt
  // 0, ratio 0.5 and offset (0, 5), ly is 10, so a is 10 and the parameter 90.
  const double lx = dx * ct + dy * st;
  const double ly = e.ratio != 0 ? (-dx * st + dy * ct) / e.ratio : 0.0;
  // out may be e itself, as in DoEllipses. MoveEnd takes the old start and sweep by value, so
  // writing the new ones through out cannot disturb its input.
  if (out != &e) *out = e;
  out->arc.r = std::hypot(lx, ly);
  MoveEnd(e.arc.start, e.arc.sweep, part, AngleOf(lx, ly), &out->arc.start, &out->arc.sweep);
}

int SelectionTransform::Log(int kind, int op, int index) {
  int r = 0;
  switch (kind) {
    case FIG_LINE:
      r = m_doc.RecordLineChange(op, index);
      break;
    case FIG_POLYLINE:
      r = m_doc.RecordPolylineChange(op, index);
      break;
    case FIG_CIRCLE:
      r = m_doc.RecordCircleChange(op, index);
      break;
    case FIG_ELLIPSE:
      r = m_doc.RecordEllipseChange(op, index);
      break;
    case FIG_POINT:
      r = m_doc.RecordPointChange(op, index);
      break;
    case FIG_TEXT:
      r = m_doc.RecordTextChange(op, index);
      break;
    case FIG_DIM:
      r = m_doc.RecordDimChange(op, index);
      break;
    case FIG_ANGDIM:
      r = m_doc.RecordAngDimChange(op, index);
      break;
    case FIG_LEADER:
      r = m_doc.RecordLeaderChange(op, index);
      break;
    case FIG_BALLOON:
      r = m_doc.RecordBalloonChange(op, index);
      break;
    case FIG_HATCH:
      r = m_doc.RecordHatchChange(op, index);
      break;
    case FIG_CURVE:
      r = m_doc.RecordCurveChange(op, index);
      break;
    default:
      // New groups and parts logged by CopyLinkMade come through here. AddUndoRecord takes the
      // index before the operation, the reverse of the calls above.
      r = m_doc.AddUndoRecord(kind, index, op);
      break;
  }
  // The first change that is logged clears the flag, and TransformSelection returns it when a link
  // filter is set.
  if (r > 0) m_op.newStep = false;
  return r > 0 ? 1 : 0;
}

// ---- links of copies -------------------------------------------------------------------------------

int SelectionTransform::CopyLink(int link) {
  // The sign of a link tells its type: positive is a group, negative a part. A link of -4 goes to
  // CopyPartLink as 4 and is looked up again as -4, so group 4 and part 4 never share an entry.
  if (link == 0 || !m_doc.m_bGroupPick) return 0;
  return link > 0 ? CopyGroupLink(link) : CopyPartLink(-link);
}

int SelectionTransform::CopyGroupLink(int group) {
  if (group <= 0) return 0;
  return CopyLinkMade(group, FIG_GROUP);
}

int SelectionTransform::CopyPartLink(int part) {
  if (part <= 0) return 0;
  return CopyLinkMade(-part, FIG_PART);
}

// The copy of link made in this operation, made and logged on first use.
int SelectionTransform::CopyLinkMade(int link, int kind) {
  // The table is keyed by source link alone, so members of one group stay together in the copy,
  // and with several copies they all join the same new link. SetUp empties the table, so the next
  // operation makes fresh links.
  for (const auto& [from, to] : m_copyLinks)
    if (from == link) return to;
  const int made = m_doc.NewLinkLike(link);
  if (made == 0) return 0;
  Log(kind, UNDO_ADDED, made > 0 ? made : -made);
  m_copyLinks.emplace_back(link, made);
  return made;
}

// ---- set-up and clean-up ---------------------------------------------------------------------------

void SelectionTransform::SetUp(const tagGEOMATRIX* matrix, int count, int linkFilter,
                               bool newStep) {
  m_op = XformOp{};
  m_op.matrix = matrix;
  m_op.count = count;
  m_op.linkFilter = linkFilter;
  m_op.newStep = newStep;
  m_op.copies = count == 0 ? 1 : std::abs(count);
  m_op.groupsAtStart = m_doc.m_Groups.Count();
  m_op.partsAtStart = m_doc.m_Parts.Count();
  m_copyLinks.clear();
  m_lists.ClearPreviousFigures();
  double sx, sy;
  if (matrix) {
    sx = matrix->sx;
    sy = matrix->sy;
    // Reflections (about a line or a point) mirror; a shear does not.
    if (matrix->kind == GEO_MATRIX_MIRROR_LINE || matrix->kind == GEO_MATRIX_POINT_MIRROR)
      m_op.mirrored = true;
    // Gives 180 for a horizontal mirror line and 0 for a vertical one, the form XformCircle
    // subtracts.
    if (matrix->kind == GEO_MATRIX_MIRROR_LINE) m_op.mirrorTerm = 2.0 * (90.0 - matrix->angle);
  } else {
    sx = m_freeM.sx;
    sy = m_freeM.sy;
  }
  m_op.sx = sx;
  m_op.sy = sy;
  m_op.uniform = std::fabs(std::fabs(sx) - std::fabs(sy)) < 0.01;
  if (!m_op.mirrored && (sx < 0 || sy < 0)) {
    m_op.mirrored = true;
    if (matrix) {
      // Needed only with a matrix, since the free placement has PlacePointBySign for this. The
      // transform is built about m_origin, so SetOrigin must have been called before.
      m_op.hasSign = true;
      GeoMatrixInit(&m_op.sign);
      GeoMatrixScale(&m_origin, sx < 0 ? -1.0 : 1.0, sy < 0 ? -1.0 : 1.0, &m_op.sign);
    }
  }
  // Not the same as mirrored: factors of -1 and -1, or a point reflection, are mirrored but have a
  // positive determinant and keep the orientation. M() reads m_op.matrix, so this must come after
  // that field is set.
  m_op.reversed = Det(M()) < 0;
  // Factors within 0.01 of 1 in size count as unchanged, so 1.005 does not set the flag and
  // neither does -1.
  m_op.sizeChanged =
      !(std::fabs(std::fabs(sx) - 1.0) < 0.01 && std::fabs(std::fabs(sy) - 1.0) < 0.01);
}

void SelectionTransform::ClearPartialSelection() {
  // A partly picked item has its kind's base value plus a smaller number, such as FIG_LINE + 1 for
  // the first end. Items already moved hold -1, fall outside the range and stay marked as used.
  auto whole = [](auto& list, int bit) {
    for (auto& it : list)
      if (it.kind > bit && it.kind < 2 * bit) it.kind = bit;
  };
  whole(m_lists.lines, FIG_LINE);
  whole(m_lists.polylines, FIG_POLYLINE);
  whole(m_lists.circles, FIG_CIRCLE);
  whole(m_lists.ellipses, FIG_ELLIPSE);
  whole(m_lists.hatches, FIG_HATCH);
  whole(m_lists.curves, FIG_CURVE);
  if (m_stretch) m_stretch->Clear();
}

bool SelectionTransform::Takes(int link) const {
  // The filter binds moves only; copies take every link whatever linkFilter says.
  return !(Moving() && m_op.linkFilter != 0 && link != m_op.linkFilter);
}

bool SelectionTransform::VertexMarks(int kind, int index, const FigFlags& own,
                                     std::vector<std::uint8_t>* out) const {
  // An entry in the stretch table wins over the flags stored in the record. With neither, the
  // caller skips the item and leaves the figure as it was.
  if (m_stretch)
    if (const auto* f = m_stretch->Find(kind, index)) {
      *out = *f;
      return true;
    }
  if (own.empty()) return false;
  out->assign(own.begin(), own.end());
  return true;
}

int SelectionTransform::TransformSelection(const tagGEOMATRIX* matrix, int count, int linkFilter,
                                           bool newStep) {
  UndoStepGuard step(m_doc);
  SetUp(matrix, count, linkFilter, newStep);
  // The chain stops at the first routine that fails, so later kinds are not touched. Group members
  // are still updated after it, because records may have been appended by then.
  const bool done = DoLines() && DoPolylines() && DoCircles() && DoEllipses() && DoPoints() &&
                    TransformPickedTexts(*this) && TransformPickedDims(*this) &&
                    TransformPickedAngDims(*this) && TransformPickedLeaders(*this) &&
                    TransformPickedBalloons(*this) && TransformPickedHatches(*this) && DoCurves();
  // The new records join the groups and parts their links name.
  m_doc.PickHost().UpdateGroupMembers(m_doc);
  if (!done) return 0;
  if (count < 0) return linkFilter != 0 ? (m_op.newStep ? 1 : 0) : 1;
  ClearPartialSelection();
  // Under a link filter the pick lists are kept, so a further call with another link can still
  // take the items this one passed over.
  if (linkFilter != 0) return m_op.newStep ? 1 : 0;
  m_lists.ClearPickMarks(true);
  m_lists.hatches.Clear(true);
  if (count == 0) {
    // The moved texts and annotations are gone: only their frames go.
    auto frames = [this](auto& list) {
      for (const tagPICKFRAME& it : list)
        if (it.kind >= 0) m_lists.DrawTextFrame(it.frame, false);
      list.clear();
    };
    frames(m_lists.texts);
    frames(m_lists.dims);
    frames(m_lists.angDims);
    frames(m_lists.leaders);
    frames(m_lists.balloons);
  }
  m_lists.ClearAllPicks(count != 0);
  return 1;
}

// ---- the kinds ---------------------------------------------------------------------------------------

int SelectionTransform::DoLines() {
  const tagGEOMATRIX* m = m_op.matrix;
  auto& list = m_lists.lines;
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    const int kind = list[static_cast<std::size_t>(i)].kind;
    const int index = list[static_cast<std::size_t>(i)].index;
    if (kind < FIG_LINE || kind > FIG_LINE + 2 || index < 0) continue;
    const int part = kind - FIG_LINE;
    const DocLines lines(m_doc);
    // A segment of a polyline that an earlier item took apart is read as
    // the free line it became.
    const int now = lines.FreeLineOf(index);
    const int at = now >= 0 ? now : index;
    tagFIGLINE rec = lines.Record(at);
    const int link = rec.head.link;
    if (rec.head.state < 0 || !Takes(link)) continue;
    if (Moving()) {
      // A segment line moved alone takes its polyline apart first; its
      // other segments stay where they are as free lines.
      if (lines.OwnerOf(index) >= 0 && DissolvePolylineKeepLines(m_doc, index, 1) == 0)
        m_op.newStep = false;
      // Looked up again because taking the polyline apart can change which free line stands for
      // the segment. The geometry and link were copied into rec beforehand, so they do not depend
      // on it.
      const int free = lines.FreeLineOf(index);
      if (free < 0 || !Log(FIG_LINE, UNDO_DELETED, free)) return 0;
    }
    rec.head.state = 1;
    // rec is transformed in place, so each pass starts from the previous result: a shift of 10
    // with three copies lands at 10, 20 and 30. A degenerate result is skipped without an append,
    // and in a move the line is then simply gone.
    for (int k = 0; k < m_op.copies; ++k) {
      if (part) XformLineEnd(part, &rec.line, m);
      else XformLine(m, &rec.line);
      if (GeoLineIsDegenerate(&rec.line)) continue;
      if (!Moving()) rec.head.link = CopyLink(link);
      const int made = m_doc.AppendLine(&rec);
      if (made < 0) return 0;
      if (!Log(FIG_LINE, UNDO_ADDED, made)) return 0;
      if (Moving()) m_lists.AddPreviousFigure(FIG_LINE, made);
    }
    // Marking the item -1 keeps a later pass over the same list from moving it twice. The previous
    // figures get the new records after a move but the sources after a copy.
    if (Moving()) list[static_cast<std::size_t>(i)].kind = -1;
    else m_lists.AddPreviousFigure(FIG_LINE, at);
  }
  return 1;
}

int SelectionTransform::DoPolylines() {
  const tagGEOMATRIX* m = m_op.matrix;
  auto& list = m_lists.polylines;
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    const int kind = list[static_cast<std::size_t>(i)].kind;
    const int index = list[static_cast<std::size_t>(i)].index;
    if (kind < FIG_POLYLINE || kind >= 2 * FIG_POLYLINE || index < 0) continue;
    // All that is needed from src is copied before the first append, so the loop does not rely on
    // this reference staying valid while the store grows.
    const tagFIGPOLY& src = m_doc.m_Polylines.At(index);
    const int link = src.head.link;
    if (src.head.state < 0 || !Takes(link)) continue;
    const bool marks = kind != FIG_POLYLINE;
    std::vector<std::uint8_t> flags;
    if (marks && !VertexMarks(FIG_POLYLINE, index, src.stretchFlags, &flags)) continue;
    tagFIGPOLY rec;
    rec.head = src.head;
    rec.head.state = 1;
    rec.firstSegment = -1;
    std::vector<tagBPOINT> pts(
        src.points.begin(),
        src.points.begin() + static_cast<std::ptrdiff_t>(FigArrayCount(src.nPoints, src.points)));
    if (Moving() && !Log(FIG_POLYLINE, UNDO_DELETED, index)) return 0;
    for (int k = 0; k < m_op.copies; ++k) {
      // For a stretch only flagged vertices move, and any vertex beyond the end of the flags stays
      // where it is.
      for (std::size_t v = 0; v < pts.size(); ++v)
        if (!marks || (v < flags.size() && flags[v])) XformPoint(m, pts[v], &pts[v]);
      if (!Moving()) rec.head.link = CopyLink(link);
      const int made = m_doc.AppendPolyline(static_cast<int>(pts.size()), &rec, pts.data());
      if (made < 0 || !m_doc.ExplodePolyline(made)) return 0;
      if (!Log(FIG_POLYLINE, UNDO_ADDED, made)) return 0;
      if (Moving()) m_lists.AddPreviousFigure(FIG_POLYLINE, made);
    }
    if (Moving()) list[static_cast<std::size_t>(i)].kind = -1;
    else m_lists.AddPreviousFigure(FIG_POLYLINE, index);
  }
  return 1;
}

int SelectionTransform::EmitRound(const tagFIGHEAD& head, const XformEllipseParams& s) {
  // A circle record has no tilt, so for an arc the tilt is added to the start: start 30 with tilt
  // 90 becomes 120. The caller's shape is not altered, so later copies build on the exact ratio.
  if (std::fabs(s.ratio - 1.0) <= kRoundTol) {
    tagFIGCIRC c;
    c.head = head;
    c.head.state = 1;
    c.circ = {s.centre.x, s.centre.y, s.a, Whole(s.sweep) ? s.start : Norm360(s.start + s.tilt),
              s.sweep};
    const int made = m_doc.AppendCircle(&c);
    if (made < 0) return 0;
    if (!Log(FIG_CIRCLE, UNDO_ADDED, made)) return 0;
    if (Moving()) m_lists.AddPreviousFigure(FIG_CIRCLE, made);
    return 1;
  }
  tagFIGELLIPSE e;
  e.head = head;
  e.head.state = 1;
  e.arc = {s.centre.x, s.centre.y, s.a, s.start, s.sweep};
  e.ratio = s.ratio;
  e.tilt = s.tilt;
  const int built = m_doc.BuildEllipsePoints(&e, 1);
  if (built == 0) return 0;
  // A negative result means there is nothing to draw, which counts as success so that the
  // remaining figures are still handled; 0 is a real failure and ends the operation.
  if (built < 0) return 1;
  const int made = m_doc.AppendEllipse(&e, false);
  if (made < 0) return 0;
  if (!Log(FIG_ELLIPSE, UNDO_ADDED, made)) return 0;
  if (Moving()) m_lists.AddPreviousFigure(FIG_ELLIPSE, made);
  return 1;
}

int SelectionTransform::DoCircles() {
  const tagGEOMATRIX* m = m_op.matrix;
  auto& list = m_lists.circles;
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    const int kind = list[static_cast<std::size_t>(i)].kind;
    const int index = list[static_cast<std::size_t>(i)].index;
    if (kind < FIG_CIRCLE || kind > FIG_CIRCLE + 2 || index < 0) continue;
    const int part = kind - FIG_CIRCLE;
    tagFIGCIRC rec = m_doc.m_Circles.At(index);
    const int link = rec.head.link;
    if (rec.head.state < 0 || !Takes(link)) continue;
    if (Moving() && !Log(FIG_CIRCLE, UNDO_DELETED, index)) return 0;
    rec.head.state = 1;
    // The circle enters as an ellipse of ratio 1 and is carried from copy to copy in this form, so
    // a second unequal scaling works on the ellipse the first one made.
    XformEllipseParams shape{
        {rec.circ.cx, rec.circ.cy}, rec.circ.r, 1.0, 0.0, rec.circ.start, rec.circ.sweep};
    bool flat = false;
    for (int k = 0; k < m_op.copies && !flat; ++k) {
      if (!Moving()) rec.head.link = CopyLink(link);
      if (part) {
        XformArcEnd(rec.circ, &rec.circ, m, part);
        // An end moved onto the centre leaves no arc.
        if (!(rec.circ.r >= GEO_TOL)) continue;
        const int made = m_doc.AppendCircle(&rec);
        if (made < 0) return 0;
        if (!Log(FIG_CIRCLE, UNDO_ADDED, made)) return 0;
        if (Moving()) m_lists.AddPreviousFigure(FIG_CIRCLE, made);
        continue;
      }
      XformEllipseParams next;
      // XformEllipseShape needs a real matrix, so M() is passed here, while XformArcEnd accepts
      // the null that stands for the free placement.
      if (!XformEllipseShape(M(), shape, &next)) {
        flat = true;  // nothing is left of it, nor of the copies after it
        continue;
      }
      shape = next;
      if (!EmitRound(rec.head, shape)) return 0;
    }
    if (Moving()) list[static_cast<std::size_t>(i)].kind = -1;
    else m_lists.AddPreviousFigure(FIG_CIRCLE, index);
  }
  return 1;
}

int SelectionTransform::DoEllipses() {
  const tagGEOMATRIX* m = m_op.matrix;
  auto& list = m_lists.ellipses;
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    const int kind = list[static_cast<std::size_t>(i)].kind;
    const int index = list[static_cast<std::size_t>(i)].index;
    if (kind < FIG_ELLIPSE || kind > FIG_ELLIPSE + 2 || index < 0) continue;
    const int part = kind - FIG_ELLIPSE;
    const tagFIGELLIPSE& src = m_doc.m_Ellipses.At(index);
    // Only the defining fields are copied; EmitRound has the outline points built anew for each
    // result.
    tagFIGELLIPSE rec;
    rec.head = src.head;
    rec.arc = src.arc;
    rec.ratio = src.ratio;
    rec.tilt = src.tilt;
    const int link = rec.head.link;
    if (src.head.state < 0 || !Takes(link)) continue;
    if (Moving() && !Log(FIG_ELLIPSE, UNDO_DELETED, index)) return 0;
    rec.head.state = 1;
    XformEllipseParams shape{
        {rec.arc.cx, rec.arc.cy}, rec.arc.r, rec.ratio, rec.tilt, rec.arc.start, rec.arc.sweep};
    bool flat = false;
    for (int k = 0; k < m_op.copies && !flat; ++k) {
      if (!Moving()) rec.head.link = CopyLink(link);
      if (part) {
        XformEllipseArcEnd(&rec, rec, m, part);
        // Moving an end changes rec, not shape, so shape is refreshed before EmitRound reads it.
        shape = {
            {rec.arc.cx, rec.arc.cy}, rec.arc.r, rec.ratio, rec.tilt, rec.arc.start, rec.arc.sweep};
        if (!(shape.a >= GEO_TOL)) continue;
      } else {
        XformEllipseParams next;
        if (!XformEllipseShape(M(), shape, &next)) {
          flat = true;
          continue;
        }
        shape = next;
      }
      if (!EmitRound(rec.head, shape)) return 0;
    }
    if (Moving()) list[static_cast<std::size_t>(i)].kind = -1;
    else m_lists.AddPreviousFigure(FIG_ELLIPSE, index);
  }
  return 1;
}

int SelectionTransform::DoPoints() {
  const tagGEOMATRIX* m = m_op.matrix;
  auto& list = m_lists.marks;
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    const int kind = list[static_cast<std::size_t>(i)].kind;
    const int index = list[static_cast<std::size_t>(i)].index;
    if (kind != FIG_POINT || index < 0) continue;
    tagFIGMARK rec = m_doc.m_Marks.At(index);
    const int link = rec.head.link;
    if (rec.head.state < 0 || !Takes(link)) continue;
    if (Moving() && !Log(FIG_POINT, UNDO_DELETED, index)) return 0;
    rec.head.state = 1;
    for (int k = 0; k < m_op.copies; ++k) {
      // Updates rec.pos itself, so successive copies step onward from one another.
      XformPoint(m, rec.pos, &rec.pos);
      if (!Moving()) rec.head.link = CopyLink(link);
      const int made = m_doc.AppendMark(&rec);
      if (made < 0) return 0;
      if (!Log(FIG_POINT, UNDO_ADDED, made)) return 0;
      if (Moving()) m_lists.AddPreviousFigure(FIG_POINT, made);
    }
    if (Moving()) list[static_cast<std::size_t>(i)].kind = -1;
    else m_lists.AddPreviousFigure(FIG_POINT, index);
  }
  return 1;
}

int SelectionTransform::DoCurves() {
  const tagGEOMATRIX* m = m_op.matrix;
  auto& list = m_lists.curves;
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
    const int kind = list[static_cast<std::size_t>(i)].kind;
    const int index = list[static_cast<std::size_t>(i)].index;
    if (kind < FIG_CURVE || kind >= 2 * FIG_CURVE || index < 0) continue;
    const tagFIGCURVE& src = m_doc.m_Curves.At(index);
    const int link = src.head.link;
    if (src.head.state < 0 || !Takes(link)) continue;
    const bool marks = kind != FIG_CURVE;
    std::vector<std::uint8_t> flags;
    if (marks && !VertexMarks(FIG_CURVE, index, src.stretchFlags, &flags)) continue;
    tagFIGCURVE rec;
    rec.head = src.head;
    rec.head.state = 1;
    rec.kind = src.kind;
    rec.closed = src.closed;
    rec.divisions = src.divisions;
    rec.control.assign(src.control.begin(),
                       src.control.begin() +
                           static_cast<std::ptrdiff_t>(FigArrayCount(src.nControl, src.control)));
    // Set from the copied array so that the count and the control points agree.
    rec.nControl = static_cast<std::int32_t>(rec.control.size());
    if (Moving() && !Log(FIG_CURVE, UNDO_DELETED, index)) return 0;
    for (int k = 0; k < m_op.copies; ++k) {
      for (std::size_t v = 0; v < rec.control.size(); ++v)
        if (!marks || (v < flags.size() && flags[v]))
          XformPoint(m, rec.control[v], &rec.control[v]);
      // The computed points are rebuilt from the transformed control points on each pass. A result
      // of 0 ends the operation, while a curve that yields no points is skipped and the next copy
      // still builds on its control points.
      const int built = rec.kind == 3 ? BuildBezierPoints(&rec) : CurveBuildSplinePoints(&rec);
      if (built == 0) return 0;
      if (FigArrayCount(rec.nComputed, rec.computed) == 0) continue;
      if (!Moving()) rec.head.link = CopyLink(link);
      const int made = m_doc.AppendCurve(&rec, true);
      if (made < 0) return 0;
      if (!Log(FIG_CURVE, UNDO_ADDED, made)) return 0;
      if (Moving()) m_lists.AddPreviousFigure(FIG_CURVE, made);
    }
    if (Moving()) list[static_cast<std::size_t>(i)].kind = -1;
    else m_lists.AddPreviousFigure(FIG_CURVE, index);
  }
  return 1;
}

}  // namespace tv
