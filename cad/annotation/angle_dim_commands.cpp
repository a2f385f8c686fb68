// The angular and arc-length dimension commands.

#include "cad/annotation/angle_dim_commands.h"

#include <algorithm>
#include <cmath>

#include "cad/engine/command_engine.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/fig_index.h"
#include "cad/model/line_view.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_intersect.h"

namespace tv {

namespace {

// One tolerance for three uses: points this close count as the same, arc radii below it are
// refused, and it stands in as the pick tolerance of the previews when the engine's snap radius is
// not positive.
constexpr double kSame = 0.001;
constexpr int kCursorPick = 13;
constexpr int kCursorPoint = 11;
constexpr int kMaskLines = 2;
constexpr int kMaskCircles = FIG_CIRCLE;

constexpr int kPromptAngle = 501;
constexpr int kPromptCentre = 766;
constexpr int kPromptStart = 767;
constexpr int kPromptEnd = 768;
constexpr int kPromptExtStart = 823;
constexpr int kPromptArcPos = 824;
constexpr int kPromptLinesCcw = 825;
constexpr int kPromptArcCircle = 652;
constexpr int kPromptArcExtStart = 653;
constexpr int kPromptArcArcPos = 654;
constexpr int kPromptArcFrom = 655;
constexpr int kPromptArcTo = 656;

// The guard used before a direction is taken between two points: two points that coincide give no
// usable angle.
bool Same(const tagBPOINT& a, const tagBPOINT& b) { return GeoPointsNear(&a, &b, kSame) != 0; }

tagBPOINT Foot(const tagBPOINT& p, const tagBLINE& l) {
  tagBPOINT f;
  GeoPerpendicularFoot(&p, &l, &f);
  return f;
}

tagBPOINT Polar(const tagBPOINT& c, double angle, double d) {
  tagBPOINT q;
  GeoPolarPoint(&c, angle, d, &q);
  return q;
}

// The direction from x along line l toward the side of the pick p (the far
// end when the pick's foot is x itself).
double SideAngle(const tagBLINE& l, const tagBPOINT& x, const tagBPOINT& p) {
  tagBPOINT f = Foot(p, l);
  // A foot within kSame of x gives no direction, so the end farther from x decides; at equal
  // distances p1 wins. For a line (0,0)-(10,0) with x at (0,0), a pick at (7,1) has its foot at
  // (7,0), while a pick at (0,3) has its foot on x and falls back to (10,0). Both give the
  // direction of +x.
  if (Same(f, x)) {
    const tagBPOINT* far = GeoDistance(&l.p1, &x) >= GeoDistance(&l.p2, &x) ? &l.p1 : &l.p2;
    f = *far;
  }
  return GeoAngleTo(&x, &f);
}

// The larger distance of the line's ends from x.
double Extent(const tagBLINE& l, const tagBPOINT& x) {
  return std::max(GeoDistance(&l.p1, &x), GeoDistance(&l.p2, &x));
}

// The live line under the cursor as the next pick would find it, other
// than `skip`: its index, else -1.  Through the spatial index on large
// drawings: this runs on every mouse move.
int LineUnderCursor(CDrawDoc& d, const tagBPOINT& p, double tol, int skip, tagBLINE* line) {
  std::vector<int> near;
  // The list counts only when this returns true; otherwise the loop below walks all lines of the
  // document.
  const bool indexed = FigSpatialIndex::Of(d).Candidates(d, FIG_LINE, p, tol, &near);
  const DocLines lines(d);
  auto hit = [&](int i) {
    // Leaving out `skip` lets the search go on to another line that lies at the same place as the
    // first picked one, instead of stopping at a line that cannot be the second.
    if (i == skip || !lines.Has(i)) return false;
    const LineView f = lines[i];
    // A candidate is only near the cursor; this test decides. The first line to pass wins, not the
    // closest one.
    if (f.head.state < 0 || !GeoPointOnLineTol(&p, &f.line, tol)) return false;
    *line = f.line;
    return true;
  };
  if (indexed) {
    for (int i : near)
      if (hit(i)) return i;
  } else {
    for (int i = lines.First(); i >= 0; i = lines.Next(i))
      if (hit(i)) return i;
  }
  return -1;
}

// The counter-clockwise arc around c from p0 to p1 at radius r.
tagBCIRC ArcBetween(const tagBPOINT& c, double r, const tagBPOINT& p0, const tagBPOINT& p1) {
  // The sweep is normalized after the subtraction so that arcs across angle 0 come out right: from
  // 350 to 20 degrees the difference is -330, which becomes a sweep of 30.
  const double a0 = GeoNormalizeAngle(GeoAngleTo(&c, &p0));
  return {c.x, c.y, r, a0, GeoNormalizeAngle(GeoAngleTo(&c, &p1) - a0)};
}

}  // namespace

AngleDimCommands::AngleDimCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : DimCommandSet(engine, snap, selection) {}

const std::vector<int>& AngleDimCommands::CommandIds() {
  static const std::vector<int> ids = {
      ID_ANGLE_DIMENSION,           ID_ANGLE_DIMENSION_BY_POINTS,
      ID_ANGLE_EXTENSION_DIMENSION, ID_ANGLE_EXTENSION_DIMENSION_SPACED,
      ID_ARC_LENGTH_DIMENSION,      ID_ARC_LENGTH_DIMENSION_SPACED};
  return ids;
}

// Connects the menu handlers, looked up by name, and the step functions, looked up by StepId. The
// lambdas hold `this`, so this object must outlive both the map and the engine's step registry.
// The result is what RegisterFromTable returned; the steps are not part of it.
std::size_t AngleDimCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnAngleDimension") return [this] { OnAngleDimension(); };
    if (name == "OnAngleDimensionByPoints") return [this] { OnAngleDimensionByPoints(); };
    if (name == "OnAngleExtensionDimension") return [this] { OnAngleExtensionDimension(); };
    if (name == "OnAngleExtensionDimensionSpaced")
      return [this] { OnAngleExtensionDimensionSpaced(); };
    if (name == "OnArcLengthDimension") return [this] { OnArcLengthDimension(); };
    if (name == "OnArcLengthDimensionSpaced") return [this] { OnArcLengthDimensionSpaced(); };
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::AngleDimension, [this](CommandEngine&, int e) { StepAngleDimension(e); });
  steps.Set(StepId::AngleDimensionByPoints,
            [this](CommandEngine&, int e) { StepAngleDimensionByPoints(e); });
  steps.Set(StepId::AngleExtensionDimension,
            [this](CommandEngine&, int e) { StepAngleExtensionDimension(e); });
  steps.Set(StepId::AngleExtensionDimensionSpaced,
            [this](CommandEngine&, int e) { StepAngleExtensionDimensionSpaced(e); });
  steps.Set(StepId::ArcLengthDimension,
            [this](CommandEngine&, int e) { StepArcLengthDimension(e); });
  steps.Set(StepId::ArcLengthDimensionSpaced,
            [this](CommandEngine&, int e) { StepArcLengthDimensionSpaced(e); });
  return n;
}

// ---- shared -----------------------------------------------------------------------------------

int AngleDimCommands::PickLineAt(const tagBPOINT& p, tagBLINE* line) {
  int kind = 0;
  const int i = m_engine.PickEntity(p, kMaskLines, &kind);
  const DocLines lines(Doc());
  // An index means nothing without its kind, as lines and circles are held separately; both are
  // checked before the index is used on the lines.
  if (i < 0 || kind != FIG_LINE || !lines.Has(i)) return -1;
  *line = lines[i].line;
  return i;
}

// The counterpart of PickLineAt for circles, with the same rule: *circ is left as it was when the
// result is -1.
int AngleDimCommands::PickCircleAt(const tagBPOINT& p, tagBCIRC* circ) {
  int kind = 0;
  const int i = m_engine.PickEntity(p, kMaskCircles, &kind);
  if (i < 0 || kind != FIG_CIRCLE || !Doc().m_Circles.Has(i)) return -1;
  *circ = Doc().GetCircleAt(i)->circ;
  return i;
}

// Builds and commits one dimension for all commands of this class. p0 and p1 are the vertices on
// l0 and l1. Only with ext set are a (the dimension arc's radius) and s (the distance from the
// centre that the extension lines are measured from) read, so the plain commands pass 0. An
// arcRadius above 0 makes it an arc-length dimension. On false the callers keep their step or
// start over.
bool AngleDimCommands::Build(const tagBLINE& l0, const tagBLINE& l1, const tagBPOINT& p0,
                             const tagBPOINT& p1, bool ext, double a, double s, double arcRadius) {
  CDrawDoc& d = Doc();
  DimBuildEnv env(d, m_engine.Settings().dim);
  PrepareEnv(env);
  // AngDimBuild gets its geometry through env, so the lines and vertices must be in place before
  // the call.
  env.work.measuredLines = {l0, l1};
  env.work.vertices = {p0, p1};
  tagFIGANGDIM rec;
  UndoStepGuard guard(d);
  double r = arcRadius;
  if (AngDimBuild(env, &rec, arcRadius > 0 ? &r : nullptr, 0) < 0) return false;
  // The extension lines go into the record between build and commit; after the commit they would
  // come too late for it.
  if (ext) {
    const tagBLINE lines[2] = {l0, l1};
    AngDimSetExtLines(env, &rec, a, s, lines);
  }
  return AngDimCommit(env, &rec, arcRadius > 0 ? 0 : 1) != 0;
}

// ---- 32853: two lines ----------------------------------------------------------------------------

void AngleDimCommands::OnAngleDimension() {
  TakeOptions();
  const OptionValues& v = OptionBarValues();
  if (v.bAngleDimExtLine) {
    OnAngleExtensionDimension();
    return;
  }
  if (v.nAngleDimTarget == 1) {
    OnAngleDimensionByPoints();
    return;
  }
  if (Begin(ID_ANGLE_DIMENSION, kPromptAngle, kCursorPick)) PromptAngle();
}

void AngleDimCommands::PromptAngle() {
  Prompt(kPromptAngle, kCursorPick);
  // In each prompt function here the last argument is true just at the step whose next click
  // builds the dimension, the step in which the preview shows it. A change to the step numbers
  // must be carried into both.
  CtrlHint(CurrentSettings().Arrow_Type[3], StepRef() == 2);
}

// Step 1 waits for the first line, step 2 for the second, and step 3 means a dimension was just
// built. A pick at step 3 starts the next dimension just as at step 1; the separate value exists
// so that a step back can undo the build and return to the second pick.
void AngleDimCommands::StepAngleDimension(int event) {
  int& step = StepRef();
  PickLists& lists = m_sel.lists;
  const tagBPOINT click = m_engine.State().clickPoint;
  if (event == kEventPoint) {
    TakeOptions();
    tagBLINE l;
    const int i = PickLineAt(click, &l);
    if (i >= 0) {
      if (step != 2) {
        ClearMarks();
        lists.ClearPickedLines(true);
        lists.PickLine(i, &l);
        Mark(Foot(click, l), FIG_LINE, i);
        step = 2;
      } else if (!lists.marks.empty() && !lists.lines.empty()) {
        // Taken by value, because the lists are added to and cleared below while the build still
        // needs the first line and its point.
        const tagBLINE l0 = lists.lines[0].line;
        const tagBPOINT p0 = lists.marks[0].pt;
        const tagBPOINT p1 = Foot(click, l);
        lists.PickLine(i, &l);
        Mark(p1, FIG_LINE, i);
        const bool built = Build(l0, l, p0, p1, false, 0, 0, 0);
        // The picked lines are dropped whether or not the build worked, but the marks stay after a
        // success: stepping back from step 3 reads the first line's index and point from marks[0].
        lists.ClearPickedLines(true);
        if (built) {
          step = 3;
        } else {
          ClearMarks();
          step = 1;
        }
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLastBuild();
    } else if (step == 2) {
      ClearMarks();
      lists.ClearPickedLines(true);
      step = 1;
    } else {
      // The first pick must be read before ClearMarks empties the list it is kept in.
      const int first = lists.marks.empty() ? -1 : lists.marks[0].index;
      const tagBPOINT p0 = lists.marks.empty() ? tagBPOINT{} : lists.marks[0].pt;
      ClearMarks();
      UndoLastBuild();
      // Checked after the undo, since the index comes from a mark set before it. Without that line
      // the command falls back to step 1.
      if (first >= 0 && DocLines(Doc()).Has(first)) {
        tagBLINE l;
        lists.PickLine(first, &l);
        Mark(p0, FIG_LINE, first);
        step = 2;
      } else {
        step = 1;
      }
    }
  }
  PromptAngle();
}

// ---- 33222: centre and two points ------------------------------------------------------------------

void AngleDimCommands::OnAngleDimensionByPoints() {
  m_sense = 0;
  if (Begin(ID_ANGLE_DIMENSION_BY_POINTS, kPromptCentre, kCursorPoint)) PromptByPoints();
}

void AngleDimCommands::PromptByPoints() {
  const int step = StepRef();
  Prompt(step <= 1 ? kPromptCentre : step == 2 ? kPromptStart : kPromptEnd, kCursorPoint);
  CtrlHint(CurrentSettings().Arrow_Type[3], step == 3);
}

// Fixes the direction of the arc from the first side of the start ray the cursor is found on, and
// then leaves it alone until m_sense is set back to 0. This is what allows angles over 180
// degrees: the cursor can cross the ray's extension without the arc flipping to the other side.
void AngleDimCommands::TrackCursor(const tagBPOINT& p) {
  if (m_engine.nCommand != ID_ANGLE_DIMENSION_BY_POINTS || StepRef() != 3 || m_sense != 0) return;
  const tagBLINE ray{m_centre, m_start};
  const int side = GeoSideOfLine(&p, &ray);
  // -1 runs the arc from the cursor to the start, 1 from the start to the cursor. Other results of
  // GeoSideOfLine leave the sense open for the next move.
  if (side == 1) m_sense = -1;
  else if (side == 0) m_sense = 1;
}

// Takes the centre, the start and the end, in steps 1 to 3. A point that coincides with the
// centre, or an end that coincides with the start, is ignored and the step stays, as no angle can
// be formed from it.
void AngleDimCommands::StepAngleDimensionByPoints(int event) {
  int& step = StepRef();
  CommandState& st = m_engine.State();
  if (event == kEventPoint) {
    tagBPOINT p;
    const int code = Snapped(&p);
    if (step <= 1) {
      m_centre = p;
      ClearMarks();
      Mark(p, code, -1);
      // A new centre overwrites m_centre, so a later step back must no longer restore the points
      // of the previous dimension.
      st.lastCreated = -1;
      step = 2;
    } else if (step == 2) {
      if (!Same(p, m_centre)) {
        m_start = p;
        Mark(p, code, -1);
        // A sense tracked for an earlier start ray does not hold for this one.
        m_sense = 0;
        step = 3;
      }
    } else if (!Same(p, m_centre) && !Same(p, m_start)) {
      const double r = GeoDistance(&m_centre, &m_start);
      bool built;
      // The order of the two lines carries the sense: the arc runs counter-clockwise from the
      // first to the second. In both branches the first vertex is at distance r from the centre:
      // m_start by definition, and the end point once it is moved along its ray to q.
      if (m_sense <= 0) {
        const tagBPOINT q = Polar(m_centre, GeoAngleTo(&m_centre, &p), r);
        built = Build({m_centre, p}, {m_centre, m_start}, q, m_start, false, 0, 0, 0);
      } else {
        built = Build({m_centre, m_start}, {m_centre, p}, m_start, p, false, 0, 0, 0);
      }
      if (built) {
        ClearMarks();
        st.lastCreated = 1;
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      // Right after a build, one step back undoes it and returns to the choice of the end point,
      // with m_centre and m_start still held from before. lastCreated is then reset, so further
      // steps back at step 1 only undo.
      if (UndoLastBuild() && st.lastCreated == 1) {
        ClearMarks();
        Mark(m_centre, -1, -1);
        Mark(m_start, -1, -1);
        m_sense = 0;
        step = 3;
      }
      st.lastCreated = -1;
    } else if (step == 2) {
      ClearMarks();
      step = 1;
    } else {
      RemoveLastMark();
      step = 2;
    }
  }
  PromptByPoints();
}

// ---- the rubber figure ------------------------------------------------------------------------------

bool AngleDimCommands::PreviewAt(const tagBPOINT& p, DimPreview* out) {
  const int step = StepRef();
  const int kind = CurrentSettings().Arrow_Type[3];
  if (m_engine.nCommand == ID_ANGLE_DIMENSION) {
    const PickLists& lists = m_sel.lists;
    if (step != 2 || lists.lines.empty() || lists.marks.empty()) return false;
    const tagBLINE l0 = lists.lines[0].line;
    const tagBPOINT p0 = lists.marks[0].pt;
    // The line under the cursor, as the next pick would find it.
    CDrawDoc& d = Doc();
    const double tol = m_engine.snapRadius > 0 ? m_engine.snapRadius : kSame;
    // Through the spatial index on large drawings: this runs on every
    // mouse move.
    std::vector<int> near;
    const bool indexed = FigSpatialIndex::Of(d).Candidates(d, FIG_LINE, p, tol, &near);
    const DocLines lines(d);
    // Adds the arc to the line numbered i when the cursor is on it.
    auto arcTo = [&](int i) {
      const LineView f = lines[i];
      if (f.head.state < 0 || !GeoPointOnLineTol(&p, &f.line, tol)) return false;
      tagBPOINT c;
      // Parallel lines have no crossing and so no angle; returning false lets the search go on to
      // another line under the cursor.
      if (!GeoIntersectInfiniteLines(&l0, &f.line, &c)) return false;
      // The arc passes through the foot of the first pick, and the second line only sets the
      // sweep. With the crossing at (0,0), p0 at (5,0) and the second foot at (0,8), the radius is
      // 5, the start 0 and the sweep 90 degrees.
      const double r = GeoDistance(&c, &p0);
      const tagBPOINT p1 = Foot(p, f.line);
      if (r < kSame || Same(p1, c)) return false;
      const double a0 = GeoAngleTo(&c, &p0);
      const double sweep = GeoNormalizeAngle(GeoAngleTo(&c, &p1) - a0);
      DimPreviewAddAngular(out, {c.x, c.y, r, GeoNormalizeAngle(a0), sweep}, kind,
                           m_engine.Settings().dim);
      return true;
    };
    if (indexed) {
      for (int i : near)
        if (arcTo(i)) return !out->Empty();
    } else {
      for (int i = lines.First(); i >= 0; i = lines.Next(i))
        if (arcTo(i)) return !out->Empty();
    }
    return false;
  }
  const int cmd = m_engine.nCommand;
  if (cmd == ID_ANGLE_EXTENSION_DIMENSION || cmd == ID_ANGLE_EXTENSION_DIMENSION_SPACED)
    return PreviewExtensionAt(p, out);
  if (cmd == ID_ARC_LENGTH_DIMENSION || cmd == ID_ARC_LENGTH_DIMENSION_SPACED)
    return PreviewArcLengthAt(p, out);
  if (m_engine.nCommand != ID_ANGLE_DIMENSION_BY_POINTS) return false;
  if (step == 2) {
    if (!Same(p, m_centre)) out->lines.push_back({m_centre, p});
    return !out->Empty();
  }
  if (step != 3 || Same(p, m_centre)) return false;
  const double r = GeoDistance(&m_centre, &m_start);
  const double aStart = GeoAngleTo(&m_centre, &m_start);
  const double aEnd = GeoAngleTo(&m_centre, &p);
  // The sense tracked so far; none yet: the side of the ray the cursor is on.
  int sense = m_sense;
  // Worked out in a local variable, so that drawing does not fix the sense; that is left to
  // TrackCursor.
  if (sense == 0) {
    const tagBLINE ray{m_centre, m_start};
    sense = GeoSideOfLine(&p, &ray) == 0 ? 1 : -1;
  }
  tagBCIRC arc{m_centre.x, m_centre.y, r, 0, 0};
  // With the start at 30 degrees and the cursor at 100, a positive sense gives an arc from 30 with
  // sweep 70, a negative one an arc from 100 with sweep 290. The two always complete the circle.
  if (sense < 0) {
    arc.start = GeoNormalizeAngle(aEnd);
    arc.sweep = GeoNormalizeAngle(aStart - aEnd);
  } else {
    arc.start = GeoNormalizeAngle(aStart);
    arc.sweep = GeoNormalizeAngle(aEnd - aStart);
  }
  out->lines.push_back({m_centre, m_start});
  // The ray reaches at least to the arc, so the two meet even with the cursor close to the centre:
  // for r = 10, a cursor at distance 4 gives a ray of length 10, one at 25 a ray of length 25.
  out->lines.push_back({m_centre, Polar(m_centre, aEnd, std::max(r, GeoDistance(&m_centre, &p)))});
  DimPreviewAddAngular(out, arc, kind, m_engine.Settings().dim);
  return !out->Empty();
}

// Must follow the same geometry as BuildToSecondAngleLine and the radius functions its two callers
// pass, or the figure shown would differ from the dimension the click builds.
bool AngleDimCommands::PreviewExtensionAt(const tagBPOINT& p, DimPreview* out) {
  const int step = StepRef();
  const bool spaced = m_engine.nCommand == ID_ANGLE_EXTENSION_DIMENSION_SPACED;
  if (!spaced && step == 2) {
    // The rubber line from the extension start to the dimension-arc place.
    if (!Same(p, m_extStart)) out->lines.push_back({m_extStart, p});
    return !out->Empty();
  }
  // The second line is taken at step 2 with fixed spacing and at step 4 otherwise, where the two
  // placing points come first.
  if (step != (spaced ? 2 : 4) || m_line0Index < 0) return false;
  // The second line under the cursor: the dimension as its pick builds it.
  const double tol = m_engine.snapRadius > 0 ? m_engine.snapRadius : kSame;
  tagBLINE l;
  if (LineUnderCursor(Doc(), p, tol, m_line0Index, &l) < 0) return false;
  tagBPOINT x;
  if (!GeoIntersectInfiniteLines(&m_line0, &l, &x)) return false;
  const DimBuildSettings s = CurrentSettings();
  double r, from;
  if (spaced) {
    r = s.Length[2] + s.Length[1] + std::max(Extent(m_line0, x), Extent(l, x));
    from = r - s.Length[1];
  } else {
    r = GeoDistance(&x, &m_arcPos);
    from = GeoDistance(&m_extStart, &x);
  }
  if (r < kSame) return false;
  const tagBPOINT p0 = Polar(x, SideAngle(m_line0, x, m_pick0), r);
  const tagBPOINT p1 = Polar(x, SideAngle(l, x, p), r);
  const tagBLINE lines[2] = {{x, p0}, {x, p1}};
  DimPreviewAddAngular(out, ArcBetween(x, r, p0, p1), s.Arrow_Type[3], m_engine.Settings().dim);
  DimPreviewAddRadialExtLines(out, x, lines, r, from, s.Length[0]);
  return !out->Empty();
}

// Mirrors StepArcLength: the radius, the extension distance and the refusal of coinciding ends are
// the same there and must be changed together.
bool AngleDimCommands::PreviewArcLengthAt(const tagBPOINT& p, DimPreview* out) {
  const int step = StepRef();
  const bool spaced = m_engine.nCommand == ID_ARC_LENGTH_DIMENSION_SPACED;
  const tagBPOINT centre{m_circle.cx, m_circle.cy};
  // Before step 2 no circle has been picked for this dimension, so m_circle may still be that of
  // the previous one.
  if (step < 2 || Same(p, centre)) return false;
  const DimBuildSettings s = CurrentSettings();
  if (!spaced && step == 2) return false;  // the extension start: a plain point
  if (!spaced && step == 3) {
    // The rubber line from the extension start and the circle the
    // dimension arc will lie on.
    if (!Same(p, m_extStart)) out->lines.push_back({m_extStart, p});
    out->arcs.push_back({centre.x, centre.y, GeoDistance(&centre, &p), 0, 360});
    return !out->Empty();
  }
  const double dimR =
      spaced ? m_circle.r + s.Length[2] + s.Length[1] : GeoDistance(&centre, &m_arcPos);
  if (dimR < kSame) return false;
  // Only the cursor's direction from the centre counts; its distance is replaced by the dimension
  // radius.
  const tagBPOINT q = Polar(centre, GeoAngleTo(&centre, &p), dimR);
  if (step == (spaced ? 2 : 4)) {
    // The start's radial line.
    out->lines.push_back({centre, q});
    return true;
  }
  if (step != (spaced ? 3 : 5)) return false;
  const tagBPOINT p0 = Polar(centre, GeoAngleTo(&centre, &m_arcStart), dimR);
  if (Same(p0, q)) return false;
  const tagBLINE lines[2] = {{centre, p0}, {centre, q}};
  const double from = spaced ? dimR - s.Length[1] : GeoDistance(&m_extStart, &centre);
  DimPreviewAddAngular(out, ArcBetween(centre, dimR, p0, q), s.Arrow_Type[2],
                       m_engine.Settings().dim);
  DimPreviewAddRadialExtLines(out, centre, lines, dimR, from, s.Length[0]);
  return !out->Empty();
}

// ---- 33354: extension lines from a picked start ---------------------------------------------------

void AngleDimCommands::OnAngleExtensionDimension() {
  TakeOptions();
  if (OptionBarValues().bExtLineSpacing) {
    OnAngleExtensionDimensionSpaced();
    return;
  }
  if (Begin(ID_ANGLE_EXTENSION_DIMENSION, kPromptExtStart, kCursorPoint)) PromptExtension();
}

void AngleDimCommands::PromptExtension() {
  const int step = StepRef();
  if (m_engine.nCommand == ID_ANGLE_EXTENSION_DIMENSION_SPACED) {
    Prompt(kPromptLinesCcw, kCursorPick);
    CtrlHint(CurrentSettings().Arrow_Type[3], step == 2);
    return;
  }
  Prompt(step <= 1   ? kPromptExtStart
         : step == 2 ? kPromptArcPos
                     : kPromptLinesCcw,
         step <= 2 ? kCursorPoint : kCursorPick);
  CtrlHint(CurrentSettings().Arrow_Type[3], step == 4);
}

// Steps 1 and 2 take the extension start and the arc's place as snapped points; steps 3 and 4 take
// the two lines by picking. The lines come last because both distances are measured from their
// crossing, which is unknown until the second pick.
void AngleDimCommands::StepAngleExtensionDimension(int event) {
  int& step = StepRef();
  PickLists& lists = m_sel.lists;
  const tagBPOINT click = m_engine.State().clickPoint;
  if (event == kEventPoint) {
    TakeOptions();
    if (step <= 2) {
      tagBPOINT p;
      const int code = Snapped(&p);
      if (step <= 1) {
        ClearMarks();
        m_extStart = p;
        Mark(p, code, -1);
        step = 2;
      } else if (!Same(p, m_extStart)) {
        m_arcPos = p;
        Mark(p, code, -1);
        step = 3;
      }
    } else {
      tagBLINE l;
      const int i = PickLineAt(click, &l);
      // A click at step 3 that hits no line goes on to the call below, which refuses the index -1
      // and leaves the step as it is.
      if (i >= 0 && step == 3) {
        TakeFirstAngleLine(i, &l, click);
        step = 4;
      } else if (BuildToSecondAngleLine(i, l, click,
                                        [this](const tagBPOINT& x, double* r, double* ext) {
                                          *r = GeoDistance(&x, &m_arcPos);
                                          *ext = GeoDistance(&m_extStart, &x);
                                          return *r >= kSame;
                                        })) {
        ClearMarks();
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLastBuild();
    } else if (step == 2) {
      ClearMarks();
      step = 1;
    } else if (step == 3) {
      RemoveLastMark();
      step = 2;
    } else {
      // Only the first line is given up; the marks of the two placing points stay, as they are
      // still in use at step 3.
      lists.ClearPickedLines(true);
      step = 3;
    }
  }
  PromptExtension();
}

// ---- 33355: fixed extension lengths ------------------------------------------------------------------

void AngleDimCommands::OnAngleExtensionDimensionSpaced() {
  if (Begin(ID_ANGLE_EXTENSION_DIMENSION_SPACED, kPromptLinesCcw, kCursorPick)) PromptExtension();
}

// The short form with two picks: the settings give the radius and the extension lines, so no
// points are marked.
void AngleDimCommands::StepAngleExtensionDimensionSpaced(int event) {
  int& step = StepRef();
  PickLists& lists = m_sel.lists;
  const tagBPOINT click = m_engine.State().clickPoint;
  if (event == kEventPoint) {
    TakeOptions();
    tagBLINE l;
    const int i = PickLineAt(click, &l);
    if (i >= 0 && step <= 1) {
      lists.ClearPickedLines(true);
      TakeFirstAngleLine(i, &l, click);
      step = 2;
    } else if (BuildToSecondAngleLine(i, l, click,
                                      [this, &l](const tagBPOINT& x, double* r, double* ext) {
                                        const DimBuildSettings s = CurrentSettings();
                                        // The arc is placed beyond the farthest end of both lines.
                                        // If that end is 100 from the crossing, with Length[2] = 2
                                        // and Length[1] = 5, the radius is 107 and the extension
                                        // distance 102. PreviewExtensionAt repeats this sum.
                                        const double e = std::max(Extent(m_line0, x), Extent(l, x));
                                        *r = s.Length[2] + s.Length[1] + e;
                                        *ext = *r - s.Length[1];
                                        return true;
                                      })) {
      step = 1;
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLastBuild();
    } else {
      lists.ClearPickedLines(true);
      step = 1;
    }
  }
  PromptExtension();
}

// ---- 33142 / 33143: arc length ------------------------------------------------------------------------

void AngleDimCommands::OnArcLengthDimension() {
  TakeOptions();
  if (OptionBarValues().bExtLineSpacing) {
    OnArcLengthDimensionSpaced();
    return;
  }
  if (Begin(ID_ARC_LENGTH_DIMENSION, kPromptArcCircle, kCursorPick)) PromptArcLength();
}

void AngleDimCommands::OnArcLengthDimensionSpaced() {
  if (Begin(ID_ARC_LENGTH_DIMENSION_SPACED, kPromptArcCircle, kCursorPick)) PromptArcLengthSpaced();
}

void AngleDimCommands::PromptArcLength() {
  static constexpr int kPrompts[] = {kPromptArcCircle, kPromptArcExtStart, kPromptArcArcPos,
                                     kPromptArcFrom, kPromptArcTo};
  // Keeps the table index in range whatever the step holds.
  const int step = std::clamp(StepRef(), 1, 5);
  Prompt(kPrompts[step - 1], step == 1 ? kCursorPick : kCursorPoint);
  CtrlHint(CurrentSettings().Arrow_Type[2], step == 5);
}

void AngleDimCommands::PromptArcLengthSpaced() {
  static constexpr int kPrompts[] = {kPromptArcCircle, kPromptArcFrom, kPromptArcTo};
  const int step = std::clamp(StepRef(), 1, 3);
  Prompt(kPrompts[step - 1], step == 1 ? kCursorPick : kCursorPoint);
  CtrlHint(CurrentSettings().Arrow_Type[2], step == 3);
}

// Keeps copies of the line, its index and the click, which the preview and the second pick use.
// The click matters as well as the line: it tells which side of the crossing the angle is measured
// on.
void AngleDimCommands::TakeFirstAngleLine(int index, tagBLINE* line, const tagBPOINT& click) {
  m_sel.lists.PickLine(index, line);
  m_line0 = *line;
  m_line0Index = index;
  m_pick0 = click;
}

// Finishes both extension-line commands. The crossing x is found first and handed to `arc`, which
// returns the radius and the extension distance or refuses. On false the first line stays picked,
// so the user can simply click another second line.
bool AngleDimCommands::BuildToSecondAngleLine(
    int index, const tagBLINE& line, const tagBPOINT& click,
    const std::function<bool(const tagBPOINT& x, double* radius, double* extension)>& arc) {
  // Covers a click that hit no line and a second click on the first line, which makes no angle
  // with itself.
  if (index < 0 || index == m_line0Index) return false;
  tagBPOINT x;
  if (!GeoIntersectInfiniteLines(&m_line0, &line, &x)) return false;
  double r = 0, ext = 0;
  if (!arc(x, &r, &ext)) return false;
  // Both vertices are put on the dimension arc, each on the side of the crossing where its line
  // was clicked. Of the four angles two crossing lines form, the clicks thus choose one.
  const tagBPOINT p0 = Polar(x, SideAngle(m_line0, x, m_pick0), r);
  const tagBPOINT p1 = Polar(x, SideAngle(line, x, click), r);
  if (!Build({x, p0}, {x, p1}, p0, p1, true, r, ext, 0)) return false;
  m_sel.lists.ClearPickedLines(true);
  return true;
}

// A click that hits no circle returns before anything is cleared, so it changes nothing. After a
// hit, leftover lines and circles are removed first, so that the list holds just the new circle.
bool AngleDimCommands::PickArcLengthCircle(const tagBPOINT& click, bool clearMarks) {
  tagBCIRC c;
  const int i = PickCircleAt(click, &c);
  if (i < 0) return false;
  if (clearMarks) ClearMarks();
  PickLists& lists = m_sel.lists;
  lists.ClearPickedLines(true);
  lists.circles.Clear(true);
  lists.AddPickedCircle(FIG_CIRCLE, i, c);
  m_circle = c;
  return true;
}

// Keeps the point as clicked, because later only its direction from the centre is used. The
// temporary radial line shows the chosen start and is removed by ClearPickedLines, after the build
// or on a step back.
bool AngleDimCommands::TakeArcLengthStart(const tagBPOINT& p, const tagBPOINT& centre,
                                          double dimR) {
  if (Same(p, centre)) return false;
  m_arcStart = p;
  m_sel.lists.AddPickedTempLine({centre, Polar(centre, GeoAngleTo(&centre, &p), dimR)});
  return true;
}

// Moves both ends onto the dimension arc and builds from the start counter-clockwise to p. Ends in
// the same direction are refused, as the sweep would be zero. Passing the circle's own radius to
// Build is what makes this a length and not an angle.
bool AngleDimCommands::BuildArcLengthTo(const tagBPOINT& p, const tagBPOINT& centre, double dimR,
                                        double extDistance) {
  if (Same(p, centre)) return false;
  const tagBPOINT p0 = Polar(centre, GeoAngleTo(&centre, &m_arcStart), dimR);
  const tagBPOINT p1 = Polar(centre, GeoAngleTo(&centre, &p), dimR);
  if (Same(p0, p1) ||
      !Build({centre, p0}, {centre, p1}, p0, p1, true, dimR, extDistance, m_circle.r))
    return false;
  m_sel.lists.ClearPickedLines(true);
  m_sel.lists.circles.Clear(true);
  return true;
}

// The arc-length steps: the circle; with extension lines placed by points
// the extension start and the dimension arc's place; then the arc's two
// ends.  With fixed spacing the settings give the dimension arc's radius
// and the extension lines, and the two placing steps are left out.
void AngleDimCommands::StepArcLength(int event, bool spaced) {
  int& step = StepRef();
  PickLists& lists = m_sel.lists;
  const tagBPOINT click = m_engine.State().clickPoint;
  // At step 1 this is not yet the centre of the circle about to be picked. That does no harm,
  // since the pick does not use it and the next event computes it again.
  const tagBPOINT centre{m_circle.cx, m_circle.cy};
  // The step that takes the arc's start; the next one its end.
  const int startStep = spaced ? 2 : 4;
  if (event == kEventPoint) {
    TakeOptions();
    if (step <= 1) {
      if (PickArcLengthCircle(click, !spaced)) step = 2;
    } else {
      tagBPOINT p;
      const int code = Snapped(&p);
      // Never true with fixed spacing, where startStep is 2 and step 1 is handled above.
      if (step < startStep) {
        if (step == 2) {
          m_extStart = p;
          Mark(p, code, -1);
          step = 3;
        } else if (!Same(p, m_extStart) && !Same(p, centre)) {
          m_arcPos = p;
          Mark(p, code, -1);
          step = 4;
        }
      } else {
        double dimR = 0, extDistance = 0;
        if (spaced) {
          const DimBuildSettings s = CurrentSettings();
          // A circle of radius 50 with Length[2] = 2 and Length[1] = 5 gives a dimension radius of
          // 57 and an extension distance of 52.
          dimR = m_circle.r + s.Length[2] + s.Length[1];
          extDistance = dimR - s.Length[1];
        } else {
          dimR = GeoDistance(&centre, &m_arcPos);
          extDistance = GeoDistance(&m_extStart, &centre);
        }
        if (step == startStep) {
          if (TakeArcLengthStart(p, centre, dimR)) step = startStep + 1;
        } else if (BuildArcLengthTo(p, centre, dimR, extDistance)) {
          if (!spaced) ClearMarks();
          step = 1;
        }
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLastBuild();
    } else if (step == 2) {
      lists.circles.Clear(true);
      // Steps back undo just what the step before added: the circle from step 2, a placing mark
      // from steps 3 and 4 when points are placed, and the start's radial line from the last step.
      // With fixed spacing the middle case does not occur, and step 3 goes straight to the last
      // one.
      step = 1;
    } else if (step <= startStep) {
      RemoveLastMark();
      --step;
    } else {
      lists.ClearPickedLines(true);
      step = startStep;
    }
  }
  if (spaced) PromptArcLengthSpaced();
  else PromptArcLength();
}

void AngleDimCommands::StepArcLengthDimension(int event) { StepArcLength(event, false); }

void AngleDimCommands::StepArcLengthDimensionSpaced(int event) { StepArcLength(event, true); }

}  // namespace tv
