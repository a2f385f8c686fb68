// The linear dimension commands.

#include "cad/commands/dim_commands.h"

#include <algorithm>
#include <cmath>

#include "cad/engine/command_engine.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_measure.h"

namespace tv {

namespace {

constexpr int kCursorPosition = 11;
constexpr int kCursorPick = 13;

// Prompts.
constexpr int kPromptLineExtStart = 484;
constexpr int kPromptLineExtDimPos = 485;
constexpr int kPromptLineExtLine = 486;
constexpr int kPromptLineExtSide = 487;
constexpr int kPromptLineDim = 488;
constexpr int kPromptLineDimReference = 489;
constexpr int kPromptPointExtReference = 490;
constexpr int kPromptPointExtStart = 491;
constexpr int kPromptPointExtDimPos = 492;
constexpr int kPromptPointExtPoint = 493;
constexpr int kPromptPointExtSide = 497;
constexpr int kPromptTwoStart = 498;
constexpr int kPromptTwoEnd = 499;

// Construction lines are intersected as infinite lines, so the length does not limit where a chain
// can reach; it only keeps the two points well apart.
constexpr double kConstructionLength = 100.0;

tagBPOINT Sub(const tagBPOINT& a, const tagBPOINT& b) { return {a.x - b.x, a.y - b.y}; }
double Dot(const tagBPOINT& a, const tagBPOINT& b) { return a.x * b.x + a.y * b.y; }
tagBPOINT Unit(const tagBLINE& l) {
  const double dx = l.p2.x - l.p1.x, dy = l.p2.y - l.p1.y, n = std::hypot(dx, dy);
  // A line without length gets the direction (1, 0) instead of a division by zero. From (0, 0) to
  // (3, 4) the result is (0.6, 0.8).
  return n > 0 ? tagBPOINT{dx / n, dy / n} : tagBPOINT{1, 0};
}
// The line through p perpendicular to direction u, kConstructionLength long.
tagBLINE PerpendicularThrough(const tagBPOINT& p, const tagBPOINT& u) {
  // Turns u by a quarter turn, (x, y) to (-y, x): with p (0, 0) and u (1, 0) the line runs to (0,
  // 100).
  return {p, {p.x - u.y * kConstructionLength, p.y + u.x * kConstructionLength}};
}
// The line through p along u.
tagBLINE Through(const tagBPOINT& p, const tagBPOINT& u) {
  return {p, {p.x + u.x * kConstructionLength, p.y + u.y * kConstructionLength}};
}

}  // namespace

DimCommands::DimCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& DimCommands::CommandIds() {
  static const std::vector<int> ids = {ID_LINE_EXTENSION_DIMENSION,
                                       ID_LINE_EXTENSION_DIMENSION_SPACED,
                                       ID_LINE_DIMENSION,
                                       ID_LINE_DIMENSION_PARALLEL,
                                       ID_POINT_EXTENSION_DIMENSION,
                                       ID_POINT_EXTENSION_DIMENSION_SPACED,
                                       ID_TWO_POINT_DIMENSION};
  return ids;
}

std::size_t DimCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
// The method's name is also the key looked up in the command table, so the two must be renamed
// together.
#define TV_DIM_HANDLER(N) \
  if (name == #N) return [this] { N(); };
    TV_DIM_HANDLER(OnLineExtensionDimension)
    TV_DIM_HANDLER(OnLineExtensionDimensionSpaced)
    TV_DIM_HANDLER(OnLineDimension)
    TV_DIM_HANDLER(OnLineDimensionParallel)
    TV_DIM_HANDLER(OnPointExtensionDimension)
    TV_DIM_HANDLER(OnPointExtensionDimensionSpaced)
    TV_DIM_HANDLER(OnTwoPointDimension)
#undef TV_DIM_HANDLER
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
// Ties StepId::N to the method StepN; the id and the method must share the name.
#define TV_DIM_STEP(N) steps.Set(StepId::N, [this](CommandEngine&, int e) { Step##N(e); });
  TV_DIM_STEP(LineExtensionDimension)
  TV_DIM_STEP(LineExtensionDimensionSpaced)
  TV_DIM_STEP(LineDimension)
  TV_DIM_STEP(LineDimensionParallel)
  TV_DIM_STEP(PointExtensionDimension)
  TV_DIM_STEP(PointExtensionDimensionSpaced)
  TV_DIM_STEP(TwoPointDimension)
#undef TV_DIM_STEP
  return n;
}

// ---- helpers ------------------------------------------------------------------------------------

bool DimCommands::Begin(int command, int prompt, int cursor) {
  if (!StartCommand(command)) return false;
  // Cleared only after StartCommand succeeded, so a refused start leaves the chain and picks as
  // they were.
  Reset();
  m_twoBuilt = false;
  m_engine.SetCommandPrompt(prompt, 0, 0, cursor, 0);
  ShowCommandStrip(command);
  return true;
}

void DimCommands::Prompt(int prompt, int cursor) {
  m_engine.SetCommandPrompt(prompt, 0, 0, cursor, 0);
}

void DimCommands::TakeOptions() {
  if (m_hooks.readSettings) m_hooks.readSettings(m_settings);
  if (m_hooks.takeOptions) m_hooks.takeOptions();
}

DimBuildEnv DimCommands::MakeEnv() {
  DimBuildEnv env(Doc(), m_engine.Settings().dim);
  env.settings = m_settings;
  env.picks = &m_sel.lists;
  // Reads the key when the build asks for it, not when the environment is made.
  env.ctrlDown = [this] { return m_engine.Host().IsKeyDown(kKeyControl); };
  env.currentTextFormat = m_hooks.currentTextFormat;
  if (!env.currentTextFormat) {
    // The document's current text format.
    CDrawDoc* doc = &Doc();
    // Asks the document at the time of the call, so the environment must not outlive the document.
    env.currentTextFormat = [doc] { return doc->m_Native.currentTextFormat; };
  }
  env.rowAttributes = m_hooks.rowAttributes;
  // A copy: ExtDimExtensionLines shifts the points in the work area, while m_chain keeps the
  // picked ones for a second build.
  env.work.chain = m_chain;
  env.work.extensionMode = m_options.extensionMode;
  return env;
}

void DimCommands::Reset() {
  // Only the chain and its picks are cleared. The reference, the construction line and the
  // positions stay until new picks overwrite them, and the builders set the step back themselves.
  m_chain.clear();
  m_pickedLines.clear();
  m_pickedGeom.clear();
  m_sel.lists.ClearPickMarks(true);
  m_sel.lists.ClearPickedLines(true);
}

void DimCommands::BackAtFirstStep() {
  CDrawDoc& d = Doc();
  // Going back stops at the undo mark: with the mark at 7, a counter of 9 allows an undo and a
  // counter of 7 does not.
  if (d.UndoStepCounter() > m_engine.State().undoMark) UndoLast();
}

void DimCommands::RemoveLastPick(bool mark) {
  if (!m_chain.empty()) m_chain.pop_back();
  // Index, geometry and highlight of a line are removed together, so that m_pickedGeom[i] remains
  // the line that gave m_chain[i].
  if (!m_pickedLines.empty()) {
    m_pickedLines.pop_back();
    m_pickedGeom.pop_back();
    m_sel.lists.UnpickLastLine();
  }
  // The caller passes true only where the pick also set a mark; otherwise a mark of an earlier
  // step would be lost.
  if (mark) RemoveLastMark();
}

void DimCommands::UpdateCtrlHint() {
  DimBuildEnv env = MakeEnv();
  // The last argument turns true with the second chain point, when there is a first segment to
  // build.
  DimArrowCtrlHint(env, m_settings.Arrow_Type[0], m_chain.size() > 1);
}

int DimCommands::PickLine(tagBLINE* line) {
  int kind = 0;
  const int i = m_engine.PickEntity(m_engine.State().clickPoint, FIG_LINE, &kind);
  // A miss or another kind of entity gives -1 and leaves *line unwritten.
  if (i < 0 || kind != FIG_LINE) return -1;
  *line = DocLines(Doc())[i].line;
  return i;
}

int DimCommands::DimPickParallelReference(tagBLINE* line) {
  // The result is a line index or, from the search below, an index into the dimensions. The two
  // cannot be told apart, so it serves only as a test for success.
  const int i = PickLine(line);
  if (i >= 0) {
    m_sel.lists.AddPickedLine(FIG_LINE, i, *line);
    return i;
  }
  // A dimension whose dimension line is under the click.
  CDrawDoc& d = Doc();
  const tagBPOINT& p = m_engine.State().clickPoint;
  const double tol = m_engine.snapRadius;
  for (int k = 0; k < d.m_Dims.Size(); ++k) {
    const tagFIGDIM& dim = d.m_Dims[k];
    if (dim.head.state < 0) continue;
    // The first dimension in store order within the snap radius is taken, not the nearest one.
    if (GeoPointOnLineTol(&p, &dim.dimLine, tol)) {
      *line = dim.dimLine;
      m_sel.lists.AddPickedTempLine(*line);
      return k;
    }
  }
  return -1;
}

bool DimCommands::TakeReference(int& step) {
  tagBLINE ref;
  // A miss changes neither the stored reference nor the step, so the same prompt comes again.
  if (DimPickParallelReference(&ref) < 0) return false;
  m_reference = ref;
  step = 2;
  return true;
}

bool DimCommands::BackToReference(int& step) {
  // Deals with going back at steps 1 and 2. From step 3 on it returns false, and the caller has to
  // remove its own pick and lower the step.
  if (step <= 1) {
    BackAtFirstStep();
  } else if (step == 2) {
    m_sel.lists.ClearPickedLines(true);
    step = 1;
  } else {
    return false;
  }
  return true;
}

void DimCommands::TakeExtensionStart(int& step) {
  tagBPOINT p;
  Snapped(&p);
  m_start = p;
  Mark(p, 0, -1);
  ++step;
}

void DimCommands::TakeDimensionPosition(int& step) {
  tagBPOINT p;
  Snapped(&p);
  // A position within 0.001 of the start gives the extension lines no length; it is ignored and
  // the step stays.
  if (GeoPointsNear(&p, &m_start, 0.001)) return;
  m_dimPos = p;
  Mark(p, 0, -1);
  ++step;
}

bool DimCommands::AcceptChainPoint(const tagBPOINT& p) {
  // Distances count from the first point and must grow by at least 0.001: with points at 0 and 50,
  // one at 30 is refused and one at 80 joins.
  const double dist = GeoDistance(&m_chain.front().pt, &p);
  const DimChainPoint& prev = m_chain.back();
  if (dist < prev.dist + 0.001) return false;
  if (m_chain.size() >= 2) {
    // Onward from the previous point, in the chain's direction.
    const tagBPOINT along = Sub(m_chain[1].pt, m_chain[0].pt);
    // Distance alone would let a point on the far side through. With points at 0 and 50, one at
    // -80 is 80 away, but its way from 50 runs against the chain, so the dot product is negative
    // and it is refused.
    if (Dot(Sub(p, prev.pt), along) <= 0) return false;
  }
  // prev refers into m_chain and must not be used after this, since the append can move the
  // elements.
  m_chain.push_back({p, dist});
  return true;
}

bool DimCommands::LineDimNextPoint(int index, const tagBLINE& line) {
  // Clicking the line picked last once more adds nothing.
  if (!m_pickedLines.empty() && m_pickedLines.back() == index) return false;
  tagBPOINT p;
  // A line parallel to the construction line has no crossing and cannot join.
  if (!GeoIntersectInfiniteLines(&line, &m_construction, &p)) return false;
  // Tested before anything is stored, so a refused point leaves the chain, the line lists and the
  // highlight matching.
  if (!AcceptChainPoint(p)) return false;
  m_pickedLines.push_back(index);
  m_pickedGeom.push_back(line);
  m_sel.lists.AddPickedLine(FIG_LINE, index, line);
  return true;
}

bool DimCommands::PointDimExtensionPoint(const tagBPOINT& p) {
  tagBPOINT foot;
  // The chain receives the foot on the construction line, while the mark is set at the point
  // picked.
  GeoPerpendicularFoot(&p, &m_construction, &foot);
  if (!AcceptChainPoint(foot)) return false;
  Mark(p, 0, -1);
  return true;
}

void DimCommands::BuildChain(int command) {
  const int n = static_cast<int>(m_chain.size());
  DimBuildEnv env = MakeEnv();
  {
    // The group and its dimensions share one undo step, so one step back removes the whole chain.
    UndoStepGuard guard(Doc());
    const int group = DimNewGroupFor(env, n);
    DimBuildChain(env, n, group, command);
  }
  DimArrowCtrlHint(env, 0, false);
  Reset();
  StepRef() = 1;
}

void DimCommands::ExtDimExtensionLines(DimBuildEnv& env, int count, const tagBPOINT& u, double b,
                                       double c, double overshoot) {
  // Moves each chain point by b along u onto the dimension line and gives it an extension line.
  // With point (0, 0), u (0, 1), b 20, c 15 and overshoot 2, the moved point is (0, 20) and the
  // line runs from (0, 5) to (0, 22).
  DimWork& w = env.work;
  w.endPoints.assign(static_cast<std::size_t>(count), {});
  w.extLines.assign(static_cast<std::size_t>(count), {});
  w.extShown.assign(static_cast<std::size_t>(count), 0);
  const tagBPOINT off{u.x * b, u.y * b};
  // Toward the object: against the offset.
  const double sb = b < 0 ? -1 : 1;
  const tagBPOINT back{-u.x * sb, -u.y * sb};
  // Measured starts need one picked line for each chain point; with fewer, the plain length c is
  // used for all.
  const bool measured = m_useMeasured && m_pickedGeom.size() >= static_cast<std::size_t>(count);
  for (int i = 0; i < count; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    DimChainPoint& cp = w.chain[k];
    // The unshifted point is saved before cp.pt is overwritten below.
    w.endPoints[k] = cp.pt;
    const tagBPOINT q{cp.pt.x + off.x, cp.pt.y + off.y};
    cp.pt = q;
    const tagBPOINT beyond{q.x - back.x * overshoot, q.y - back.y * overshoot};
    const tagBPOINT end = overshoot > 0.001 ? beyond : q;
    if (c > 0.001) {
      tagBPOINT objectSide{q.x + back.x * c, q.y + back.y * c};
      if (measured) {
        // Start just beyond the end of the measured line nearest the
        // dimension line.
        const tagBLINE& l = m_pickedGeom[k];
        // Distances run from the dimension line toward the object, so the smaller one belongs to
        // the nearer end. With the dimension line at 30, line ends at 12 and 0 and a gap of 2: t1
        // is 18, t2 is 30, t is 16, and the extension line starts at 14.
        const double t1 = Dot(Sub(l.p1, q), back), t2 = Dot(Sub(l.p2, q), back);
        const double t = GeoLineIsDegenerate(&l) ? Dot(Sub(cp.pt, q), back) + m_settings.Length[2]
                                                 : std::min(t1, t2) - m_settings.Length[2];
        objectSide = {q.x + back.x * t, q.y + back.y * t};
        // A line without length is treated as the chain point itself: with b 30 and a gap of 2 the
        // extension line starts 28 back from the dimension line, 2 short of the point.
        if (GeoLineIsDegenerate(&l))
          objectSide = {q.x + back.x * (std::fabs(b) - m_settings.Length[2]),
                        q.y + back.y * (std::fabs(b) - m_settings.Length[2])};
      }
      w.extLines[k] = {objectSide, end};
      w.extShown[k] = 1;
    } else if (overshoot > 0.001) {
      // Without a length toward the object only the overshoot is drawn. With neither, extShown
      // stays 0 and there is no line.
      w.extLines[k] = {q, end};
      w.extShown[k] = 1;
    }
  }
}

void DimCommands::ExtDimBuildAll(const tagBPOINT& u, double b, double c, int command) {
  const int count = static_cast<int>(m_chain.size());
  const DimBuildSettings& s = m_settings;
  // Spans both builds below, so the row of single dimensions and the overall one are undone
  // together.
  UndoStepGuard guard(Doc());
  // Mode 1 builds a row of single dimensions and then an overall one from first to last point.
  // With only two points the overall one would repeat the single one, so that case takes the plain
  // branch.
  if (m_options.extensionMode == 1 && count > 2) {
    {
      DimBuildEnv env = MakeEnv();
      ExtDimExtensionLines(env, count, u, b, c, 0);
      const int group = DimNewGroupFor(env, count);
      DimBuildChain(env, count, group, command);
    }
    DimBuildEnv env = MakeEnv();
    // Distances count from the first point, so the last point's value is already right for the
    // pair.
    env.work.chain = {m_chain.front(), m_chain.back()};
    // The overall dimension stands Length[4] farther out on either side: with 8, b 20 becomes 28
    // and -20 becomes -28. c grows by the same 8, so the extension lines still start at the same
    // place.
    const double tb = b + (b < 0 ? -s.Length[4] : s.Length[4]);
    const double tc = c + s.Length[4];
    // Cut down to the same two ends as the chain, because geometry and chain are matched by index.
    // The member can be changed here, as FinishExtension clears it after the build.
    if (m_pickedGeom.size() >= 2) m_pickedGeom = {m_pickedGeom.front(), m_pickedGeom.back()};
    ExtDimExtensionLines(env, 2, u, tb, tc, s.Length[3]);
    const int group = DimNewGroupFor(env, 2);
    DimBuildChain(env, 2, group, command);
  } else {
    DimBuildEnv env = MakeEnv();
    ExtDimExtensionLines(env, count, u, b, c, s.Length[0]);
    const int group = DimNewGroupFor(env, count);
    DimBuildChain(env, count, group, command);
  }
}

// The extension-line build of the line and point commands.  The lines run
// along u, the unit direction from the chain toward the dimension line.
void DimCommands::FinishExtension(int command, bool fixed) {
  if (m_chain.size() < 2) return;
  const tagBPOINT p0 = m_chain.front().pt;
  const tagBPOINT along = Sub(m_chain[1].pt, p0);
  const double len = std::hypot(along.x, along.y);
  // Written this way round so that a length that is not a number leaves here too, before the
  // division below.
  if (!(len > 0)) return;
  // Perpendicular to the chain.
  tagBPOINT u{-along.y / len, along.x / len};
  double b = 0, c = 0;
  // Tells ExtDimExtensionLines whether to start at the measured lines' own ends or to use the
  // fixed length.
  m_useMeasured = fixed && !m_settings.Length_Fix;
  if (fixed) {
    // Toward the side given; far enough to clear every measured line.
    if (Dot(Sub(m_dimPos, p0), u) < 0) u = {-u.x, -u.y};
    // Starts at 0, so lines lying wholly on the other side do not bring the dimension line closer
    // than the chain.
    double e = 0;
    for (const tagBLINE& l : m_pickedGeom)
      e = std::max({e, Dot(Sub(l.p1, p0), u), Dot(Sub(l.p2, p0), u)});
    // With Length[1] 10, Length[2] 2 and the farthest line end 5 out, b is 17 and c is 10, so a
    // fixed extension line starts at 7, the gap of 2 beyond that end.
    b = m_settings.Length[1] + m_settings.Length[2] + e;
    c = m_settings.Length[1];
    // Dropped only now, after the loop above has used the geometry to find e.
    if (m_settings.Length_Fix) m_pickedGeom.clear();
  } else {
    const double dPos = Dot(Sub(m_dimPos, p0), u);
    // The side goes into u and b is made positive, so the build always offsets along u.
    if (dPos < 0) u = {-u.x, -u.y};
    b = std::fabs(dPos);
    // The extension line reaches back as far as the start point lies from the position, measured
    // along u: a start 5 out and a position 20 out give b 20 and c 15.
    c = std::fabs(Dot(Sub(m_dimPos, m_start), u));
  }
  {
    DimBuildEnv env = MakeEnv();
    DimArrowCtrlHint(env, 0, false);
  }
  ExtDimBuildAll(u, b, c, command);
  Reset();
  StepRef() = 1;
  m_lineStep = fixed ? 2 : 3;
}

// ---- the rubber figure --------------------------------------------------------------------------

bool DimCommands::PreviewAt(const tagBPOINT& p, DimPreview* out) {
  const int cmd = m_engine.nCommand;
  const int step = StepRef();
  const int kind = m_settings.Arrow_Type[0];
  switch (cmd) {
    case ID_TWO_POINT_DIMENSION:
      // Before step 2 there is no start point to draw from.
      if (step != 2) return false;
      DimPreviewAddLinear(out, {m_twoStart, p}, m_settings.Type2[0], m_settings.Type2[1],
                          m_engine.Settings().dim, m_options.dimLineBox != 0);
      return !out->Empty();
    case ID_LINE_EXTENSION_DIMENSION:
    case ID_POINT_EXTENSION_DIMENSION: {
      // The rubber line from the extension-line start to the dimension
      // line's position.
      const int posStep = cmd == ID_LINE_EXTENSION_DIMENSION ? 2 : 3;
      if (step == posStep) {
        if (!GeoPointsNear(&m_start, &p, 0.001)) out->lines.push_back({m_start, p});
        return !out->Empty();
      }
      break;
    }
    case ID_LINE_EXTENSION_DIMENSION_SPACED:
    case ID_LINE_DIMENSION:
    case ID_LINE_DIMENSION_PARALLEL:
    case ID_POINT_EXTENSION_DIMENSION_SPACED:
      break;
    default:
      return false;
  }
  // Also covers the steps before the first chain pick, where there is no segment to show.
  if (m_chain.empty()) return false;
  // The point the next pick would add: the foot on the construction line.
  tagBPOINT next;
  GeoPerpendicularFoot(&p, &m_construction, &next);
  // With extension lines placed by a position the dimension line stands
  // at that position's distance from the chain.
  tagBPOINT shift{0, 0};
  if (cmd == ID_LINE_EXTENSION_DIMENSION || cmd == ID_POINT_EXTENSION_DIMENSION) {
    const tagBPOINT u = Unit(m_construction);
    const tagBPOINT n{-u.y, u.x};
    // The signed distance keeps the side. With the construction line along (1, 0) and the position
    // 20 above the chain, the shift is (0, 20).
    const double d = Dot(Sub(m_dimPos, m_chain.front().pt), n);
    shift = {n.x * d, n.y * d};
  }
  auto moved = [&shift](const tagBPOINT& q) { return tagBPOINT{q.x + shift.x, q.y + shift.y}; };
  // Compares i + 1 with the size, so a chain of one point makes no pass; its only segment is the
  // one to the cursor drawn below.
  for (std::size_t i = 0; i + 1 < m_chain.size(); ++i)
    DimPreviewAddLinear(out, {moved(m_chain[i].pt), moved(m_chain[i + 1].pt)}, kind, kind,
                        m_engine.Settings().dim);
  DimPreviewAddLinear(out, {moved(m_chain.back().pt), moved(next)}, kind, kind,
                      m_engine.Settings().dim);
  return !out->Empty();
}

// ---- 32845, 32846: between lines --------------------------------------------------------------

void DimCommands::OnLineDimension() {
  // Read before Begin, because the parallel option decides which of the two commands is started.
  TakeOptions();
  if (m_options.parallel) {
    OnLineDimensionParallel();
    return;
  }
  Begin(ID_LINE_DIMENSION, kPromptLineDim, kCursorPick);
}

void DimCommands::TakeChainLine(int& step, bool markPoints) {
  // The line under the cursor joins the chain: the first one at the foot
  // of the click, with the construction line square to it; later ones where
  // they cross that construction line.  A point added moves the step on.
  tagBLINE line;
  const int i = PickLine(&line);
  if (i < 0) return;
  bool taken = false;
  if (m_chain.empty()) {
    tagBPOINT foot;
    GeoPerpendicularFoot(&m_engine.State().clickPoint, &line, &foot);
    m_chain.push_back({foot, 0});
    // The chain runs square to the first line, so the distance to a parallel line is the true gap
    // between the two.
    m_construction = PerpendicularThrough(foot, Unit(line));
    m_pickedLines.push_back(i);
    m_pickedGeom.push_back(line);
    m_sel.lists.AddPickedLine(FIG_LINE, i, line);
    taken = true;
  } else {
    taken = LineDimNextPoint(i, line);
  }
  if (taken) {
    // Without marks here, the step back must call RemoveLastPick(false); the two have to agree.
    if (markPoints) Mark(m_chain.back().pt, 0, -1);
    // One step for each accepted line, so that each step back takes exactly one off the chain.
    ++step;
  }
  UpdateCtrlHint();
}

void DimCommands::TakeChainPoint(int& step, const tagBPOINT& p) {
  // The first point starts the chain and its construction line along the
  // reference; later ones join where they fall on it.
  bool taken = true;
  if (m_chain.empty()) {
    m_chain.push_back({p, 0});
    // Running along the reference makes each dimension measure only the part of the distance
    // parallel to it.
    m_construction = Through(p, Unit(m_reference));
    Mark(p, 0, -1);
  } else {
    taken = PointDimExtensionPoint(p);
  }
  if (taken) ++step;
  UpdateCtrlHint();
}

void DimCommands::StepLineDimension(int event) {
  int& step = StepRef();
  if (event == kEventPoint) {
    TakeOptions();
    TakeChainLine(step, true);
  } else if (event == kEventFinish) {
    // One point makes no segment; Enter then leaves the picks and the step as they are.
    if (m_chain.size() >= 2) BuildChain(ID_LINE_DIMENSION);
  } else if (event == kEventBack) {
    if (step <= 1) {
      BackAtFirstStep();
    } else {
      RemoveLastPick(true);
      --step;
    }
  }
  Prompt(kPromptLineDim, kCursorPick);
}

void DimCommands::OnLineDimensionParallel() {
  Begin(ID_LINE_DIMENSION_PARALLEL, kPromptLineDimReference, kCursorPick);
}

void DimCommands::StepLineDimensionParallel(int event) {
  int& step = StepRef();
  if (event == kEventPoint) {
    TakeOptions();
    if (step == 1) {
      if (TakeReference(step)) {
        const tagBPOINT& click = m_engine.State().clickPoint;
        const tagBLINE& ref = m_reference;
        tagBLINE moved;
        // The construction line is the reference moved by Length_D to the side clicked on. The
        // chain lies where the picked lines cross it, so the first point here is a crossing and
        // not the foot of the click.
        GeoOffsetLine(&ref, GeoIsRightOfLine(&click, &ref) ? GEO_SIDE_RIGHT : GEO_SIDE_LEFT,
                      m_settings.Length_D, &moved);
        m_construction = moved;
      }
    } else {
      tagBLINE line;
      const int i = PickLine(&line);
      if (i >= 0) {
        if (m_chain.empty()) {
          tagBPOINT p;
          // A line that does not cross the construction line cannot start the chain; the step
          // stays.
          if (GeoIntersectInfiniteLines(&line, &m_construction, &p)) {
            m_chain.push_back({p, 0});
            m_pickedLines.push_back(i);
            m_pickedGeom.push_back(line);
            m_sel.lists.AddPickedLine(FIG_LINE, i, line);
            Mark(p, 0, -1);
            ++step;
          }
        } else if (LineDimNextPoint(i, line)) {
          Mark(m_chain.back().pt, 0, -1);
          ++step;
        }
        UpdateCtrlHint();
      }
    }
  } else if (event == kEventFinish) {
    if (m_chain.size() >= 2) BuildChain(ID_LINE_DIMENSION_PARALLEL);
  } else if (event == kEventBack) {
    // Steps 1 and 2 are dealt with in the call; later steps each took one line and set one mark.
    if (!BackToReference(step)) {
      RemoveLastPick(true);
      --step;
    }
  }
  Prompt(step == 1 ? kPromptLineDimReference : kPromptLineDim, kCursorPick);
}

// ---- 32843, 32844: between lines with extension lines -------------------------------------------

void DimCommands::OnLineExtensionDimension() {
  TakeOptions();
  if (m_options.spaced) {
    OnLineExtensionDimensionSpaced();
    return;
  }
  m_lineStep = 3;
  Begin(ID_LINE_EXTENSION_DIMENSION, kPromptLineExtStart, kCursorPosition);
}

void DimCommands::OnLineExtensionDimensionSpaced() {
  m_lineStep = 2;
  Begin(ID_LINE_EXTENSION_DIMENSION_SPACED, kPromptLineExtSide, kCursorPosition);
}

void DimCommands::StepLineExtensionDimension(int event) {
  int& step = StepRef();
  if (event == kEventPoint) {
    TakeOptions();
    if (step == 1) {
      TakeExtensionStart(step);
    } else if (step == 2) {
      TakeDimensionPosition(step);
    } else {
      TakeChainLine(step, false);
    }
  } else if (event == kEventFinish) {
    if (m_chain.size() >= 2) {
      m_lineStep = 3;
      FinishExtension(ID_LINE_EXTENSION_DIMENSION, false);
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      BackAtFirstStep();
    } else if (step <= 3) {
      // Steps 2 and 3 each follow a marked point, the start or the position. From step 4 on the
      // last pick is a line, which set no mark here.
      RemoveLastMark();
      --step;
    } else {
      RemoveLastPick(false);
      --step;
    }
  }
  if (step == 1) Prompt(kPromptLineExtStart, kCursorPosition);
  else if (step == 2) Prompt(kPromptLineExtDimPos, kCursorPosition);
  else Prompt(kPromptLineExtLine, kCursorPick);
}

void DimCommands::StepLineExtensionDimensionSpaced(int event) {
  int& step = StepRef();
  if (event == kEventPoint) {
    TakeOptions();
    if (step == 1) {
      tagBPOINT p;
      Snapped(&p);
      // Only tells FinishExtension which side to build on. It sets no mark, so going back from
      // step 2 has nothing to remove.
      m_dimPos = p;
      step = 2;
    } else {
      TakeChainLine(step, false);
    }
  } else if (event == kEventFinish) {
    if (m_chain.size() >= 2) FinishExtension(ID_LINE_EXTENSION_DIMENSION_SPACED, true);
  } else if (event == kEventBack) {
    if (step <= 1) {
      BackAtFirstStep();
    } else if (step == 2) {
      step = 1;
    } else {
      RemoveLastPick(false);
      --step;
    }
  }
  Prompt(step == 1 ? kPromptLineExtSide : kPromptLineExtLine,
         step == 1 ? kCursorPosition : kCursorPick);
}

// ---- 32847, 32848: between points with extension lines ------------------------------------------

void DimCommands::OnPointExtensionDimension() {
  TakeOptions();
  if (m_options.spaced) {
    OnPointExtensionDimensionSpaced();
    return;
  }
  Begin(ID_POINT_EXTENSION_DIMENSION, kPromptPointExtReference, kCursorPick);
}

void DimCommands::OnPointExtensionDimensionSpaced() {
  Begin(ID_POINT_EXTENSION_DIMENSION_SPACED, kPromptPointExtReference, kCursorPick);
}

void DimCommands::StepPointExtensionDimension(int event) {
  int& step = StepRef();
  if (event == kEventPoint) {
    TakeOptions();
    if (step == 1) {
      TakeReference(step);
    } else if (step == 2) {
      TakeExtensionStart(step);
    } else if (step == 3) {
      TakeDimensionPosition(step);
    } else {
      tagBPOINT p;
      Snapped(&p);
      TakeChainPoint(step, p);
    }
  } else if (event == kEventFinish) {
    if (m_chain.size() >= 2) FinishExtension(ID_POINT_EXTENSION_DIMENSION, false);
  } else if (event == kEventBack) {
    if (!BackToReference(step)) {
      RemoveLastMark();
      // Up to step 4 the last mark is the start or the position. From step 5 on it belongs to a
      // chain point, which has to go with it.
      if (step > 4 && !m_chain.empty()) m_chain.pop_back();
      --step;
    }
  }
  if (step == 1) Prompt(kPromptPointExtReference, kCursorPick);
  else if (step == 2) Prompt(kPromptPointExtStart, kCursorPosition);
  else if (step == 3) Prompt(kPromptPointExtDimPos, kCursorPosition);
  else Prompt(kPromptPointExtPoint, kCursorPosition);
}

void DimCommands::StepPointExtensionDimensionSpaced(int event) {
  int& step = StepRef();
  if (event == kEventPoint) {
    TakeOptions();
    tagBPOINT p;
    if (step == 1) {
      TakeReference(step);
    } else if (step == 2) {
      Snapped(&p);
      m_dimPos = p;
      step = 3;
    } else {
      Snapped(&p);
      TakeChainPoint(step, p);
    }
  } else if (event == kEventFinish) {
    if (m_chain.size() >= 2) FinishExtension(ID_POINT_EXTENSION_DIMENSION_SPACED, true);
  } else if (event == kEventBack) {
    if (!BackToReference(step)) {
      // The side position set no mark, so only the step changes; later steps remove a mark and its
      // chain point together.
      if (step == 3) {
        step = 2;
      } else {
        RemoveLastMark();
        if (!m_chain.empty()) m_chain.pop_back();
        --step;
      }
    }
  }
  if (step == 1) Prompt(kPromptPointExtReference, kCursorPick);
  else if (step == 2) Prompt(kPromptPointExtSide, kCursorPosition);
  else Prompt(kPromptPointExtPoint, kCursorPosition);
}

// ---- 32849: two points -------------------------------------------------------------------

void DimCommands::OnTwoPointDimension() {
  TakeOptions();
  Begin(ID_TWO_POINT_DIMENSION, kPromptTwoStart, kCursorPosition);
}

void DimCommands::StepTwoPointDimension(int event) {
  int& step = StepRef();
  if (event == kEventPoint) {
    TakeOptions();
    tagBPOINT p;
    Snapped(&p);
    if (step == 1) {
      m_twoStart = p;
      ClearMarks();
      Mark(p, 0, -1);
      m_twoBuilt = false;
      step = 2;
      DimBuildEnv env = MakeEnv();
      // The hint goes by the first of the two end types that is an arrow, else by the second one
      // as it stands.
      DimArrowCtrlHint(
          env, DimKindIsArrow(m_settings.Type2[0]) ? m_settings.Type2[0] : m_settings.Type2[1],
          true);
    } else if (!GeoPointsEqual(&p, &m_twoStart)) {
      DimBuildEnv env = MakeEnv();
      // The chain is made on the spot from the two points, replacing the copy of m_chain that
      // MakeEnv put in.
      env.work.chain = {{m_twoStart, 0}, {p, GeoDistance(&m_twoStart, &p)}};
      {
        UndoStepGuard guard(Doc());
        if (m_options.dimLineBox) {
          const int group = DimNewGroupFor(env, 2);
          DimBuildChain(env, -2, group, ID_TWO_POINT_DIMENSION);
        } else {
          // With both end types 0 no group is opened and the build is given group 0.
          const int group =
              (m_settings.Type2[0] != 0 || m_settings.Type2[1] != 0) ? Doc().NewGroupStep() : 0;
          DimBuildChain(env, -2, group, 0);
        }
      }
      DimArrowCtrlHint(env, 0, false);
      ClearMarks();
      // The end point stays marked after the build until the next start point clears it.
      Mark(p, 0, -1);
      m_twoBuilt = true;
      step = 1;
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      // Going back right after a build undoes it and returns to step 2. m_twoStart still holds, so
      // another end point can be given at once; the flag is cleared so that this happens once for
      // each build.
      if (m_twoBuilt) {
        BackAtFirstStep();
        m_twoBuilt = false;
        step = 2;
      } else {
        BackAtFirstStep();
      }
    } else {
      ClearMarks();
      step = 1;
    }
  }
  Prompt(step == 1 ? kPromptTwoStart : kPromptTwoEnd, kCursorPosition);
}

}  // namespace tv
