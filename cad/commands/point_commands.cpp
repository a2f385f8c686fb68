// The point commands: free, intersection, division and coordinate points,
// the coordinate line and the change of points.

#include "cad/commands/point_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "cad/commands/line_options.h"
#include "cad/commands/point_options.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/pick.h"
#include "cad/engine/pick_intersect.h"
#include "cad/engine/program_settings.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/line_view.h"
#include "cad/model/meas_format.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_measure.h"

namespace tv {

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Prompts.
constexpr int kPromptFree = 456;
constexpr int kPromptCross = 799;
constexpr int kPromptCrossChoose = 801;
constexpr int kPromptDivide = 595;
constexpr int kPromptDivideArc = 713;
constexpr int kPromptDivideArcPoints = 714;
constexpr int kPromptDivideEntity = 723;
constexpr int kPromptCoordPoint = 449;
constexpr int kPromptModify = 813;
constexpr int kPromptCoordLine = 422;

// Option bars.
constexpr int kBarCoordPoint = 498;
constexpr int kBarCoordLine = 410;

// Pick masks.
constexpr int kMaskCross = kPickAnyLine | FIG_CIRCLE | FIG_ELLIPSE;
constexpr int kMaskRound = FIG_CIRCLE | FIG_ELLIPSE;
// Circles are left out because the step builds its chain from line, polyline, ellipse and curve
// records only.
constexpr int kMaskDivide = FIG_LINE | FIG_POLYLINE | FIG_ELLIPSE | FIG_CURVE;

// Rotates about the origin, turning the x axis towards the y axis for positive degrees: (1, 0) by
// 90 gives (0, 1). Passing a negated tilt takes a drawing offset into an ellipse's own axes.
tagBPOINT Turned(double x, double y, double degrees) {
  const double c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  return {x * c - y * s, x * s + y * c};
}

// The sweep counted as a full turn when two points coincide or the
// difference rounds to nothing.
double SweepFrom(double a, double b) {
  // The sweep runs from a to b in the direction of growing angles, also across zero: from 350 to
  // 10 the difference -340 normalizes to 20, not to 340.
  const double w = GeoNormalizeAngle(b - a);
  return w < 1e-9 ? 360.0 : w;
}

// The whole ellipse of a record with its outline held.
bool WholeEllipse(const tagFIGELLIPSE& rec, tagFIGELLIPSE* out) {
  *out = rec;
  out->arc.start = 0;
  out->arc.sweep = 360;
  // The copied outline belongs to the record's own arc, so it is dropped before the outline of the
  // full turn is built.
  out->points.clear();
  out->nPoints = 0;
  out->outlineOnDemand = 0;
  return BuildEllipsePoints(out, 1) == 1;
}

}  // namespace

// ---- geometry ----------------------------------------------------------------------------

std::vector<tagBPOINT> PolylineDivisionPoints(const tagBPOINT* pts, int count, int n) {
  std::vector<tagBPOINT> out;
  if (!pts || count < 2 || n < 2) return out;
  const double total = GeoPolylineLength(pts, count);
  // Written as a negated test so that a NaN length is refused along with zero.
  if (!(total > 0) || !std::isfinite(total)) return out;
  const double s = total / n;
  const int want = n - 1;
  out.reserve(static_cast<std::size_t>(want));
  // Walks the segments carrying over the length already used. For (0,0), (3,0), (3,3) and n = 3
  // the spacing is 2: the first segment gives (2,0) and leaves c = 1, so the second needs only 1
  // more and gives (3,1).
  double c = 0;  // length since the last point made
  for (int i = 0; i + 1 < count && static_cast<int>(out.size()) < want; ++i) {
    const tagBPOINT& a = pts[i];
    const tagBPOINT& b = pts[i + 1];
    const double l = GeoDistance(&a, &b);
    // The comparison is strict, so a division point that falls exactly on a vertex is made at the
    // end of this segment and c restarts at 0.
    if (s > c + l) {
      c += l;
      continue;
    }
    double e = s - c;
    for (;;) {
      const double f = l > 0 ? e / l : 0;
      out.push_back({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f});
      // The limit on the number made keeps rounding from adding the polyline's end as an extra
      // division point; the other test ends the segment when the next spacing no longer fits.
      if (static_cast<int>(out.size()) >= want || s > l - e) break;
      e += s;
    }
    c = l - e;
  }
  return out;
}

// Picks one of two routes: lines and circles alone go to the unbounded intersection, while a
// single ellipse among the two sends both through the outline-based one. An unsupported kind, a
// failed load or a failed outline gives an empty result, the same as no crossing.
std::vector<tagBPOINT> IntersectWholeEntities(CDrawDoc& doc, const int kinds[2],
                                              const int indices[2], double longLine) {
  int k[2] = {kinds[0], kinds[1]};
  tagBLINE lines[2]{};
  tagBCIRC circs[2]{};
  tagFIGELLIPSE recs[2];
  int pointBased[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    if (k[i] != FIG_LINE && k[i] != FIG_CIRCLE && k[i] != FIG_ELLIPSE) return {};
    tagFIGELLIPSE loaded;
    if (!LoadEntityGeometry(indices[i], doc, k[i], &lines[i], &circs[i], &loaded)) return {};
    if (k[i] == FIG_CIRCLE) {
      // An arc counts as its full circle, so crossings outside the drawn part are found too.
      circs[i].start = 0;
      circs[i].sweep = 360;
    } else if (k[i] == FIG_ELLIPSE) {
      if (!WholeEllipse(loaded, &recs[i])) return {};
      pointBased[i] = 1;
    }
  }
  PointList found;
  if (!pointBased[0] && !pointBased[1]) {
    CmdIntersectUnbounded(circs, k, lines, &found);
  } else {
    // A line meets a chain as a long line through it.
    for (int i = 0; i < 2; ++i) {
      // A degenerate line has no direction to extend along, so it is passed on as it is.
      if (k[i] != FIG_LINE || GeoLineIsDegenerate(&lines[i])) continue;
      tagBPOINT mid;
      GeoLineMidpoint(&lines[i], &mid);
      GeoCenteredLine(&mid, GeoLineAngle(&lines[i]), 2.0 * longLine, &lines[i]);
    }
    CmdIntersectByPoints(&found, recs, pointBased, nullptr, k, lines, circs);
  }
  std::vector<tagBPOINT> out;
  for (const tagBPOINT& p : found) {
    // The first of several equal points is kept and the order stays as found. The intersection
    // command depends on this, since it asks for a choice only when exactly two points remain.
    const bool seen = std::any_of(out.begin(), out.end(),
                                  [&p](const tagBPOINT& q) { return GeoPointsEqual(&p, &q); });
    if (!seen) out.push_back(p);
  }
  return out;
}

// Undoes centre and tilt, then stretches y by the ratio so that the ellipse becomes a circle on
// which the plain angle is the parameter. With ratio 0.5 and no tilt, the offset (1, 0.5) becomes
// (1, 1) and gives 45, although its direction in the drawing is about 26.6.
double EllipseParamAngle(const tagFIGELLIPSE& e, const tagBPOINT& p) {
  const tagBPOINT local = Turned(p.x - e.arc.cx, p.y - e.arc.cy, -e.tilt);
  // A ratio of zero would divide by zero below, so such a record is treated as a circle.
  const double ratio = e.ratio != 0 ? e.ratio : 1.0;
  return GeoNormalizeAngle(GeoAtan2Deg(local.y / ratio, local.x));
}

// ---- the family --------------------------------------------------------------------------

PointCommands::PointCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& PointCommands::CommandIds() {
  static const std::vector<int> ids = {
      ID_FREE_POINT,           ID_INTERSECTION_POINT,   ID_DIVISION_POINTS,
      ID_DIVIDE_ARC_POINTS,    ID_DIVIDE_ENTITY_POINTS, ID_COORDINATE_POINT,
      ID_MODIFY_POINT,         ID_COORDINATE_LINE,      kCmdCreateCoordinatePoint,
      kCmdCreateCoordinateLine};
  return ids;
}

// The handlers and step routines registered here capture this object by pointer, so it has to live
// as long as the map and the engine can call them.
std::size_t PointCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // Returning nullptr declines a name, so table entries that belong to other command families get
  // no handler from here.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
#define TV_POINT_HANDLER(N) \
  if (name == #N) return [this] { N(); };
    TV_POINT_HANDLER(OnFreePoint)
    TV_POINT_HANDLER(OnIntersectionPoint)
    TV_POINT_HANDLER(OnDivisionPoints)
    TV_POINT_HANDLER(OnDivideArcPoints)
    TV_POINT_HANDLER(OnDivideEntityPoints)
    TV_POINT_HANDLER(OnCoordinatePoint)
    TV_POINT_HANDLER(OnModifyPoint)
    TV_POINT_HANDLER(OnCoordinateLine)
#undef TV_POINT_HANDLER
    return nullptr;
  });
  // The two create buttons are bound by id and are not part of the returned count.
  docMap.On(kCmdCreateCoordinatePoint, [this] { OnCreateCoordinatePoint(); });
  docMap.On(kCmdCreateCoordinateLine, [this] { OnCreateCoordinateLine(); });
  StepRegistry& steps = m_engine.Steps();
// The macro pastes one name into both the StepId value and the Step method, so the two must be
// spelled alike.
#define TV_POINT_STEP(N) steps.Set(StepId::N, [this](CommandEngine&, int e) { Step##N(e); });
  TV_POINT_STEP(FreePoint)
  TV_POINT_STEP(IntersectionPoint)
  TV_POINT_STEP(DivisionPoints)
  TV_POINT_STEP(DivideArcPoints)
  TV_POINT_STEP(DivideEntityPoints)
  TV_POINT_STEP(CoordinatePoint)
  TV_POINT_STEP(CoordinateLine)
  TV_POINT_STEP(ModifyPoint)
#undef TV_POINT_STEP
  return n;
}

// ---- helpers ---------------------------------------------------------------------------

bool PointCommands::Begin(int command, int prompt, int n1, int n2, int drag, int param) {
  // When the command can't start, prompt and strip stay untouched and the false result tells the
  // caller to skip its own set-up.
  if (!StartCommand(command)) return false;
  m_engine.SetCommandPrompt(prompt, n1, n2, drag, param);
  ShowCommandStrip(command);
  return true;
}

void PointCommands::Prompt(int prompt, int n1, int n2, int drag, int param) {
  m_engine.SetCommandPrompt(prompt, n1, n2, drag, param);
}

void PointCommands::ShowBar(int strip, int value) { m_engine.ShowOptionBar(strip, value, 0); }

double PointCommands::Len(double v) const {
  if (m_hooks.unitToDrawing) return m_hooks.unitToDrawing(v);
  // The settings are held by reference, so the document's length unit written here stays in the
  // engine's settings after the call, even though the method is const.
  MeasSettings& m = m_engine.Settings().meas;
  m.lengthUnit = m_engine.Doc().m_nLengthUnit;
  return UnitToDrawingLength(m, m_engine.Doc(), v);
}

// The lower limit of 2 guarantees at least one division point; an entry of 0 or 1 counts as 2, and
// 5000 counts as 1000.
int PointCommands::DivisionCount() const {
  return std::clamp(OptionBarValues().divisionCount, 2, 1000);
}

// Opens no undo step itself; the step routines hold an UndoStepGuard around their calls, so that
// several points made by one click are undone together.
int PointCommands::StorePoint(const tagBPOINT& p) {
  CDrawDoc& d = Doc();
  const int i = d.AppendMarkGeom(&p, 0);
  if (i < 0) return -1;
  tagFIGMARK& m = d.m_Marks[i];
  // The clamped kind also serves as the index into markerSizes, so the range has to match that
  // table.
  const int kind = std::clamp(OptionBarValues().nMarkerKind, 0, 7);
  m.kind = static_cast<std::uint8_t>(kind);
  m.size = d.Settings().markerSizes[static_cast<std::size_t>(kind)];
  // The hook runs before the change is noted and logged, so both see the record with its final
  // attributes.
  if (m_hooks.applyPointAttributes) m_hooks.applyPointAttributes(i);
  d.NoteFigChange(FIG_POINT, i);
  d.RecordPointChange(UNDO_ADDED, i);
  return i;
}

int PointCommands::AddPolylineDivisionPoints(const tagBPOINT* pts, int count, int n, bool newStep) {
  CDrawDoc& d = Doc();
  std::optional<UndoStepGuard> guard;
  // The optional keeps the guard alive until the method returns; without newStep it stays empty
  // and the points go into the step the caller has open.
  if (newStep) guard.emplace(d);
  for (const tagBPOINT& p : PolylineDivisionPoints(pts, count, n))
    if (StorePoint(p) < 0) return 0;
  return 1;
}

// ---- free point ---------------------------------------------------------------------------

void PointCommands::OnFreePoint() { Begin(ID_FREE_POINT, kPromptFree, 0, 0, 11); }

void PointCommands::StepFreePoint(int event) {
  if (event == kEventPoint) {
    TakeOptions();
    tagBPOINT p;
    const int code = Snapped(&p);
    UndoStepGuard guard(Doc());
    // The marks change only when the point was stored, so the one mark left is that of the latest
    // new point.
    if (StorePoint(p) >= 0) {
      ClearMarks();
      Mark(p, code != 0 ? code : -1, -1);
    }
  } else if (event == kEventBack) {
    ClearMarks();
    UndoLast();
  }
  Prompt(kPromptFree, 0, 0, 11);
}

// ---- intersection point ------------------------------------------------------------------

void PointCommands::OnIntersectionPoint() { Begin(ID_INTERSECTION_POINT, kPromptCross, 1, 2, 13); }

// The picks are cleared before p is read, so p must not refer into the mark list; the callers pass
// points from local copies. Whatever the outcome, the command is ready for a new first entity.
void PointCommands::MakeIntersectionPoint(const tagBPOINT& p) {
  ClearAllPicks();
  UndoStepGuard guard(Doc());
  StorePoint(p);
  StepRef() = 1;
}

// The mark list carries the state between clicks. In step 2 mark 0 is the first entity; in step 3
// mark 1 is the second entity and marks 2 and 3 are the two candidate crossings, of which the next
// click chooses the nearer.
void PointCommands::StepIntersectionPoint(int event) {
  int& step = StepRef();
  const CommandState& st = m_engine.State();
  auto& marks = m_sel.lists.marks;
  if (event == kEventPoint) {
    TakeOptions();
    if (step == 1) {
      int kind = 0;
      const int i = m_engine.PickEntity(st.clickPoint, kMaskCross, &kind);
      if (i >= 0) {
        ClearMarks();
        Mark(st.clickPoint, kind, i);
        m_sel.lists.RepickFromMark(0);
        step = 2;
      }
    } else if (step == 2 && !marks.empty()) {
      const int baseKind = marks[0].kind, baseIndex = marks[0].index;
      int kind = 0, i = -1;
      // Picking again at the same place moves on to the next entity there,
      // so a click on a crossing reaches the other one.
      for (int attempt = 0; attempt < 3; ++attempt) {
        i = m_engine.PickEntity(st.clickPoint, kMaskCross, &kind);
        if (i < 0 || kind != baseKind || i != baseIndex) break;
      }
      // Three attempts may still end on the first entity, when nothing else lies under the click;
      // it can't be crossed with itself, so the click is then ignored.
      if (i >= 0 && !(kind == baseKind && i == baseIndex)) {
        const int kinds[2] = {baseKind, kind};
        const int indices[2] = {baseIndex, i};
        const std::vector<tagBPOINT> pts =
            IntersectWholeEntities(Doc(), kinds, indices, m_engine.longLineLength);
        // Two crossings need a decision from the user. With none, the step stays at 2 and another
        // second entity can be picked without starting over.
        if (pts.size() == 2) {
          Mark(st.clickPoint, kind, i);
          m_sel.lists.RepickFromMark(1);
          Mark(pts[0], 0, -1);
          Mark(pts[1], 0, -1);
          step = 3;
        } else if (!pts.empty()) {
          MakeIntersectionPoint(pts[0]);
        }
      }
    } else if (step == 3 && marks.size() >= 4) {
      // Copied out of the list because making the point clears the marks.
      const tagBPOINT two[2] = {marks[2].pt, marks[3].pt};
      const int k = GeoNearestPointIndex(&st.clickPoint, two, 2);
      // An index other than 1 falls back to the first candidate, so the array is never read out of
      // range.
      MakeIntersectionPoint(two[k == 1 ? 1 : 0]);
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      UndoLast();
    } else if (step == 2) {
      m_sel.lists.UnpickFromMark(0, true);
      step = 1;
    } else {
      // Unpicking starts at mark 1, so the first entity keeps mark 0, which step 2 reads.
      m_sel.lists.UnpickFromMark(1, true);
      step = 2;
    }
  }
  if (step == 3) Prompt(kPromptCrossChoose, 0, 0, 11);
  else Prompt(kPromptCross, step, 2, 13);
}

// ---- division points between two points --------------------------------------------------

void PointCommands::OnDivisionPoints() {
  // One command serves three targets: 1 hands over to the circle and ellipse command, 2 to the
  // entity command, and other values divide between two clicked points. The called handler starts
  // its own command id, so its step routine gets the later clicks.
  if (OptionBarValues().nDivisionTarget == 1) {
    OnDivideArcPoints();
    return;
  }
  if (OptionBarValues().nDivisionTarget == 2) {
    OnDivideEntityPoints();
    return;
  }
  Begin(ID_DIVISION_POINTS, kPromptDivide, 1, 2, 11);
}

void PointCommands::StepDivisionPoints(int event) {
  int& step = StepRef();
  auto& marks = m_sel.lists.marks;
  if (event == kEventPoint) {
    TakeOptions();
    tagBPOINT p;
    const int code = Snapped(&p);
    if (step == 1) {
      ClearMarks();
      Mark(p, code, -1);
      m_engine.State().dragBasePoint = p;
      step = 2;
    } else if (!marks.empty()) {
      // Taken as a copy, since adding the second mark may move the list's storage and clearing it
      // would end the element.
      const tagBPOINT a = marks[0].pt;
      // Two equal points have no length to divide, so the click is refused and the step keeps
      // waiting for a different second point.
      if (GeoPointsEqual(&a, &p)) {
        Prompt(kPromptDivide, step, 2, 11);
        return;
      }
      Mark(p, code, -1);
      const int n = DivisionCount();
      bool ok = true;
      {
        UndoStepGuard guard(Doc());
        if (OptionBarValues().bBothEnds) ok = StorePoint(a) >= 0 && StorePoint(p) >= 0;
        // The parts run by fraction, k = 1 to n - 1: with n = 4 from (0,0) to (8,0) the points lie
        // at x = 2, 4 and 6. The first failed store ends the loop through ok.
        for (int k = 1; ok && k < n; ++k) {
          const double f = static_cast<double>(k) / n;
          ok = StorePoint({a.x + (p.x - a.x) * f, a.y + (p.y - a.y) * f}) >= 0;
        }
      }
      // With both ends stored, real points stand where the marks were. Otherwise the two marks
      // stay to show the ends until the next first click clears them.
      if (OptionBarValues().bBothEnds || !ok) ClearMarks();
      step = 1;
    } else {
      step = 1;
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      ClearMarks();
      UndoLast();
    } else {
      RemoveLastMark();
      step = 1;
    }
  }
  Prompt(kPromptDivide, step, 2, 11);
}

// ---- division points on a circle or ellipse ---------------------------------------------

void PointCommands::OnDivideArcPoints() { Begin(ID_DIVIDE_ARC_POINTS, kPromptDivideArc, 0, 0, 13); }

// Step 1 picks the circle or ellipse as mark 0, step 2 sets the start as mark 1 together with a
// temporary line from the centre, and step 3 sets the end and makes the points. The start and end
// clicks are projected onto the whole figure, so they may lie outside a drawn arc.
void PointCommands::StepDivideArcPoints(int event) {
  int& step = StepRef();
  CDrawDoc& d = Doc();
  const CommandState& st = m_engine.State();
  auto& marks = m_sel.lists.marks;
  if (event == kEventPoint) {
    TakeOptions();
    if (step == 1) {
      int kind = 0;
      const int i = m_engine.PickEntity(st.clickPoint, kMaskRound, &kind);
      if (i >= 0) {
        // Also removes the start and end marks that a finished run may have left, so the entity is
        // sure to become mark 0.
        ClearAllPicks();
        Mark(st.clickPoint, kind, i);
        m_sel.lists.RepickFromMark(0);
        step = 2;
      }
    } else if (!marks.empty()) {
      const int kind = marks[0].kind, index = marks[0].index;
      tagBPOINT p;
      Snapped(&p);
      // The click carried onto the whole circle or ellipse.
      tagBCIRC circ{};
      tagFIGELLIPSE ell;
      tagBPOINT centre{};
      tagBPOINT on{};
      bool found = false;
      if (kind == FIG_CIRCLE && index >= 0 && index < d.m_Circles.Count()) {
        circ = d.m_Circles[index].circ;
        circ.start = 0;
        circ.sweep = 360;
        centre = {circ.cx, circ.cy};
        GeoCircPointAt(&circ, GeoArcAngleOfPoint360(&circ, &p), &on);
        found = true;
      } else if (kind == FIG_ELLIPSE && index >= 0 && index < d.m_Ellipses.Count()) {
        ell = d.m_Ellipses[index];
        centre = {ell.arc.cx, ell.arc.cy};
        found = EllipsePointToward(&p, &ell, &on, d, m_engine.longLineLength) == 1;
      }
      // The figure is looked up again on each click; if its index is out of range or no point on
      // it is found, the command returns to picking.
      if (!found) {
        ClearAllPicks();
        step = 1;
      } else if (step == 2) {
        Mark(on, 0, -1);
        m_sel.lists.AddPickedTempLine({centre, on});
        step = 3;
      } else if (marks.size() >= 2) {
        const tagBPOINT s = marks[1].pt, e = on;
        // Clicking the start again as the end means the full turn; without this test the sweep
        // would depend on how two nearly equal angles round.
        const bool full = GeoPointsEqual(&s, &e) != 0;
        const int n = DivisionCount();
        bool ok = true;
        {
          UndoStepGuard guard(d);
          if (kind == FIG_CIRCLE) {
            const double a0 = GeoArcAngleOfPoint360(&circ, &s);
            const double w = full ? 360.0 : SweepFrom(a0, GeoArcAngleOfPoint360(&circ, &e));
            if (OptionBarValues().bBothEnds) {
              ok = StorePoint(s) >= 0;
              // On a full turn the end coincides with the start, so it is stored once only.
              if (ok && w != 360.0) ok = StorePoint(e) >= 0;
            }
            for (int k = 1; ok && k < n; ++k) {
              tagBPOINT q;
              // The angle may pass 360: from 350 to 80 the sweep is 90, and n = 3 gives 380 and
              // 410, which are the positions at 20 and 50 degrees.
              GeoCircPointAt(&circ, a0 + w * k / n, &q);
              ok = StorePoint(q) >= 0;
            }
          } else {
            const double t0 = EllipseParamAngle(ell, s);
            const double w = full ? 360.0 : SweepFrom(t0, EllipseParamAngle(ell, e));
            if (OptionBarValues().bBothEnds) {
              ok = StorePoint(s) >= 0;
              if (ok && w != 360.0) ok = StorePoint(e) >= 0;
            }
            // Equal steps of the parameter would not be equally long on an ellipse, so the chosen
            // stretch is built as an outline of its own and divided by length. The last argument
            // is false because the guard above already holds the undo step.
            tagFIGELLIPSE copy = ell;
            copy.arc.start = t0;
            copy.arc.sweep = w;
            copy.points.clear();
            copy.nPoints = 0;
            copy.outlineOnDemand = 0;
            if (ok && BuildEllipsePoints(&copy, 1) == 1)
              ok = AddPolylineDivisionPoints(copy.points.data(),
                                             static_cast<int>(copy.points.size()), n, false) != 0;
          }
        }
        if (ok) ClearAllPicks();
        // The mark list is read live here: it is empty only if the points were made and the picks
        // cleared just above. Then, when the ends were not stored as points, marks show them;
        // after a failure everything is cleared instead.
        if (marks.empty() && !OptionBarValues().bBothEnds) {
          Mark(s, 0, -1);
          Mark(e, 0, -1);
        } else {
          ClearAllPicks();
        }
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    if (step == 1) {
      ClearAllPicks();
      UndoLast();
    } else if (step == 2) {
      m_sel.lists.UnpickFromMark(0, true);
      step = 1;
    } else {
      // The start mark and its line from the centre were added together, so they are taken back
      // together; the entity remains picked.
      RemoveLastMark();
      m_sel.lists.UnpickLastLine();
      step = 2;
    }
  }
  if (step == 1) Prompt(kPromptDivideArc, 0, 0, 13);
  else Prompt(kPromptDivideArcPoints, step - 1, 2, 11);
}

// ---- division points along an entity ----------------------------------------------------

void PointCommands::OnDivideEntityPoints() {
  Begin(ID_DIVIDE_ENTITY_POINTS, kPromptDivideEntity, 0, 0, 13);
}

// Each click is complete in itself: the picked entity is reduced to a chain of points, and the
// same length division serves the different kinds.
void PointCommands::StepDivideEntityPoints(int event) {
  CDrawDoc& d = Doc();
  if (event == kEventPoint) {
    TakeOptions();
    int kind = 0;
    const int i = m_engine.PickEntity(m_engine.State().clickPoint, kMaskDivide, &kind);
    std::vector<tagBPOINT> chain;
    if (i >= 0 && kind == FIG_LINE) {
      const tagBLINE l = DocLines(d)[i].line;
      chain = {l.p1, l.p2};
    } else if (i >= 0 && kind == FIG_POLYLINE) {
      chain = d.m_Polylines[i].points;
    } else if (i >= 0 && kind == FIG_ELLIPSE) {
      const tagFIGELLIPSE& e = d.m_Ellipses[i];
      // A whole ellipse has no ends to divide between.
      if (std::fabs(e.arc.sweep) < 360.0 - 1e-9) {
        const EllipseChain outline = EllipseOutline(e);
        chain.assign(outline.begin(), outline.end());
      }
    } else if (i >= 0 && kind == FIG_CURVE) {
      // A curve is divided along its computed points, so the spacing is measured on that chain.
      chain = d.m_Curves[i].computed;
    }
    // A missed pick or a whole ellipse leaves the chain empty, and no undo step is opened for it.
    if (chain.size() >= 2) {
      const int n = DivisionCount();
      UndoStepGuard guard(d);
      bool ok = true;
      if (OptionBarValues().bBothEnds)
        ok = StorePoint(chain.front()) >= 0 && StorePoint(chain.back()) >= 0;
      // The division points join the step opened above, so a single undo removes them together
      // with the ends.
      if (ok) AddPolylineDivisionPoints(chain.data(), static_cast<int>(chain.size()), n, true);
    }
  } else if (event == kEventBack) {
    UndoLast();
  }
  Prompt(kPromptDivideEntity, 0, 0, 13);
}

// ---- coordinate point -----------------------------------------------------------------------

void PointCommands::OnCoordinatePoint() {
  if (!Begin(ID_COORDINATE_POINT, kPromptCoordPoint, 0, 0, 11)) return;
  OptionBarValues().coordPoint[0] = OptionBarValues().coordPoint[1] = 0;
  ShowBar(kBarCoordPoint, 0);
  // The next point will get this index, which makes it the lower limit for the search when going
  // back.
  m_firstPoint = Doc().m_Marks.Count();
}

void PointCommands::OnCreateCoordinatePoint() {
  // The button's message can arrive while another command is running; it is then ignored.
  if (m_engine.nCommand != ID_COORDINATE_POINT) return;
  // The button calls the step routine directly, so the view drawing is opened and closed here; if
  // it can't be opened, nothing is made.
  if (!m_engine.Host().BeginViewDraw()) return;
  StepCoordinatePoint(kEventExecute);
  m_engine.Host().EndViewDraw();
}

void PointCommands::StepCoordinatePoint(int event) {
  CDrawDoc& d = Doc();
  auto& marks = m_sel.lists.marks;
  if (event == kEventPoint) {
    TakeOptions();
    // A click stores no point; it only replaces the base from which a relative entry is measured.
    ClearMarks();
    tagBPOINT p;
    const int code = Snapped(&p);
    Mark(p, code, -1);
    ShowBar(kBarCoordPoint, 1);
  } else if (event == kEventExecute) {
    const double dx = Len(OptionBarValues().coordPoint[0]),
                 dy = Len(OptionBarValues().coordPoint[1]);
    tagBPOINT q;
    // A relative entry follows the axis angle: from base (10, 5) an offset of (3, 0) in drawing
    // units at 90 degrees gives (10, 8). Without a base, or for an absolute entry, the offset is
    // added to the drawing origin unturned.
    if (!marks.empty() && OptionBarValues().nCoordKind) {
      const tagBPOINT v = Turned(dx, dy, AxisAngle());
      q = {marks[0].pt.x + v.x, marks[0].pt.y + v.y};
    } else {
      q = {d.m_Origin.x + dx, d.m_Origin.y + dy};
    }
    int i = -1;
    {
      UndoStepGuard guard(d);
      i = StorePoint(q);
    }
    if (i >= 0) {
      ClearMarks();
      Mark(q, 0, -1);
      ShowBar(kBarCoordPoint, 1);
    }
  } else if (event == kEventBack) {
    UndoLast();
    ClearMarks();
    if (m_firstPoint >= 0) {
      int found = -1;
      // Records with a negative state are still in the list, so the search runs from the end to
      // the newest live point of this run, which becomes the base again. Points older than the run
      // are not considered.
      for (int i = d.m_Marks.Count() - 1; i >= m_firstPoint; --i) {
        if (d.m_Marks[i].head.state < 0) continue;
        Mark(d.m_Marks[i].pos, 0, -1);
        found = i;
        break;
      }
      if (found < 0 || found == m_firstPoint) ShowBar(kBarCoordPoint, 0);
    }
  }
  Prompt(kPromptCoordPoint, 0, 0, 11);
}

// ---- coordinate line ----------------------------------------------------------------------

void PointCommands::OnCoordinateLine() {
  if (!Begin(ID_COORDINATE_LINE, kPromptCoordLine, 0, 0, 11)) return;
  OptionBarValues().coordPoint[0] = OptionBarValues().coordPoint[1] = 0;
  ShowBar(kBarCoordLine, 0);
  m_firstLine = Doc().m_Lines.Count();
}

void PointCommands::OnCreateCoordinateLine() {
  if (m_engine.nCommand != ID_COORDINATE_LINE) return;
  if (!m_engine.Host().BeginViewDraw()) return;
  StepCoordinateLine(kEventExecute);
  m_engine.Host().EndViewDraw();
}

// Like the coordinate point, but a base must exist before a line can be made. A click or the first
// typed entry sets it, and each new line's end then becomes the start of the next.
void PointCommands::StepCoordinateLine(int event) {
  CDrawDoc& d = Doc();
  auto& marks = m_sel.lists.marks;
  if (event == kEventPoint) {
    TakeOptions();
    ClearMarks();
    tagBPOINT p;
    const int code = Snapped(&p);
    Mark(p, code, -1);
    // A new start begins a new run, so going back won't take up lines drawn before this click.
    m_firstLine = d.m_Lines.Count();
    ShowBar(kBarCoordLine, 1);
  } else if (event == kEventExecute) {
    const double dx = Len(OptionBarValues().coordPoint[0]),
                 dy = Len(OptionBarValues().coordPoint[1]);
    if (!marks.empty()) {
      const tagBPOINT start = marks[0].pt;
      tagBPOINT end;
      if (OptionBarValues().nCoordKind) {
        const tagBPOINT v = Turned(dx, dy, AxisAngle());
        end = {start.x + v.x, start.y + v.y};
      } else {
        end = {d.m_Origin.x + dx, d.m_Origin.y + dy};
      }
      const tagBLINE l{start, end};
      // A zero offset, or an absolute entry equal to the start, would give a line without length;
      // it is refused and the base stays for another entry.
      if (!GeoLineIsDegenerate(&l)) {
        int i = -1;
        {
          UndoStepGuard guard(d);
          i = AppendLogged(l);
        }
        if (i >= 0) {
          ClearMarks();
          Mark(end, 0, -1);
        }
      }
    } else {
      // Without a base the entry places the start, measured from the origin, and draws nothing.
      // With the origin at (0, 0) and lengths in drawing units, entering (2, 3) and then absolute
      // (5, 3) draws from (2, 3) to (5, 3).
      Mark({d.m_Origin.x + dx, d.m_Origin.y + dy}, 0, -1);
      ShowBar(kBarCoordLine, 1);
    }
  } else if (event == kEventBack) {
    UndoLast();
    ClearMarks();
    if (m_firstLine >= 0) {
      for (int i = d.m_Lines.Count() - 1; i >= m_firstLine; --i) {
        const tagFIGLINE& l = d.m_Lines[i];
        if (l.head.state >= 0) {
          Mark(l.line.p2, 0, -1);
          break;
        }
        // No line of the run is live any more, so the base returns to the start of its first line,
        // read from the record still in the list.
        if (i == m_firstLine) {
          Mark(l.line.p1, 0, -1);
          m_firstLine = -1;
          break;
        }
      }
    }
    if (m_firstLine < 0) ShowBar(kBarCoordLine, 0);
  } else if (event == kEventFinish) {
    // Finishing ends only the chain; the command goes on and waits for a new start.
    ClearMarks();
    ShowBar(kBarCoordLine, 0);
    m_firstLine = d.m_Lines.Count();
  }
  // The parameter tells whether a start is set, and is read after the event has changed the marks.
  Prompt(kPromptCoordLine, 0, 0, 11, marks.empty() ? 0 : 1);
}

// ---- modify point ---------------------------------------------------------------------------

void PointCommands::OnModifyPoint() {
  if (!Begin(ID_MODIFY_POINT, kPromptModify, 0, 0, 13, 1)) return;
  m_engine.SetPickKindMask(FIG_POINT);
}

void PointCommands::StepModifyPoint(int event) {
  CDrawDoc& d = Doc();
  PickLists& lists = m_sel.lists;
  // The points to change come from the pick list, not from the click position; without picked
  // entities the event only renews the prompt.
  if (event == kEventPoint && lists.HasPickedEntities()) {
    TakeOptions();
    lists.ClearPreviousFigures();
    const IAngleSystem& ang = d.Angles();
    const double a = ang.AngleWithAxis(1, ang.AngleToSurvey(OptionCommands().PointAngle));
    // Mode 0 changes the marker, 1 the angle and 2 both.
    const int mode = std::clamp(OptionBarValues().nPointModifyMode, 0, 2);
    const int markerKind = std::clamp(OptionBarValues().nMarkerKind, 0, 7);
    std::vector<int> picked;
    // The indices are gathered first, leaving out marks that carry no entity or point past the
    // list.
    for (const auto& m : lists.marks)
      if (m.kind >= 0 && m.index >= 0 && m.index < d.m_Marks.Count()) picked.push_back(m.index);
    UndoStepGuard guard(d);
    for (int index : picked) {
      tagFIGMARK rec = d.m_Marks[index];
      if (mode == 0 || mode == 2) {
        rec.kind = static_cast<std::uint8_t>(markerKind);
        rec.size = d.Settings().markerSizes[static_cast<std::size_t>(markerKind)];
      }
      // Only kinds from MARK_SQUARE on take an angle. In mode 2 the test sees the new kind, so a
      // point changed to such a marker is turned in the same pass.
      if ((mode == 1 || mode == 2) && rec.kind >= MARK_SQUARE && rec.angle != a) rec.angle = a;
      const tagFIGMARK& old = d.m_Marks[index];
      const bool changed = rec.kind != old.kind || rec.size != old.size || rec.angle != old.angle;
      // An unchanged point gets no new record and no undo entry, but still counts among the
      // previous figures.
      if (!changed) {
        lists.AddPreviousFigure(FIG_POINT, index);
        continue;
      }
      // The change is made as a new record that replaces the old one in the undo log. Appending
      // may move the list's storage, so the reference to the old record must not be used after
      // this line.
      const int ni = d.AppendMark(&rec);
      if (ni < 0) break;
      d.RecordPointReplace(index, ni);
      lists.AddPreviousFigure(FIG_POINT, ni);
    }
    ClearAllPicks();
  } else if (event == kEventBack) {
    d.CancelSelectionOrUndo();
  }
  Prompt(kPromptModify, 0, 0, 13, 1);
}

}  // namespace tv
