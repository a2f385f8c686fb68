// The hatch drawing commands and the closed-region hatch.

#include "cad/annotation/hatch_commands.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cad/annotation/hatch_engine.h"
#include "cad/annotation/hatch_region.h"
#include "cad/annotation/hatch_settings.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/line_types.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/model/line_view.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/paper.h"

namespace tv {

namespace {

// Points nearer than this count as one: it decides whether a click repeats the last point, whether
// chain corners coincide and how far outside a rectangle a boundary may lie.
constexpr double kSame = 0.001;
// Prompts and the status hint.
constexpr int kPromptDiagonal = 551;
constexpr int kPromptDiagonalOrigin = 735;
constexpr int kPromptOutline = 554;
constexpr int kPromptOutlineOrigin = 736;
constexpr int kPromptPoints = 557;
constexpr int kPromptPointsOrigin = 737;
constexpr int kPromptTraced = 563;
constexpr int kPromptTracedOrigin = 738;
constexpr int kPromptRegionRef = 579;
constexpr int kPromptRegionArea = 580;
constexpr int kPromptRegionOrigin = 739;
constexpr unsigned kHintCtrlPick = 821;
// Drag modes: the snapped cursor, the picking cursor, the rectangle and
// the rubber line from the previous point.
constexpr int kDragPoint = 11;
constexpr int kDragPick = 13;
constexpr int kDragRect = 27;
constexpr int kDragLine = 14;
// Lines (polyline segments too) and circles or arcs.
constexpr int kMaskLinesArcs = 18;

bool Same(const tagBPOINT& a, const tagBPOINT& b) { return GeoPointsNear(&a, &b, kSame) != 0; }

// Packs either a vertex or an arc centre; for a centre, the kind carries the turning direction and
// the neighbouring vertices give the arc's ends.
tagHATCHEDGE Element(int kind, int visible, const tagBPOINT& p) {
  tagHATCHEDGE e;
  e.state = 1;
  e.kind = static_cast<std::uint8_t>(kind);
  e.edge = static_cast<std::uint8_t>(visible);
  e.x = p.x;
  e.y = p.y;
  return e;
}

void Vertex(std::vector<tagHATCHEDGE>* out, const tagBPOINT& p, int visible = 1) {
  out->push_back(Element(HATCHEDGE_VERTEX, visible, p));
}

// The angle is in degrees and needs no wrapping, so callers may pass start + sweep beyond 360.
tagBPOINT ArcPoint(const tagBCIRC& c, double deg) {
  const double a = deg / GEO_DEG_PER_RAD;
  return {c.cx + c.r * std::cos(a), c.cy + c.r * std::sin(a)};
}

// Where p projects onto the point list: segment index plus the fraction
// along it, of the nearest segment.
double PolylineParam(const std::vector<tagBPOINT>& pts, const tagBPOINT& p) {
  // For (0,0), (10,0), (10,10) and p = (10,4), segment 0 gives t = 1 at distance 4 and segment 1
  // gives t = 0.4 at distance 0, so the result is 1.4. A list without segments gives 0.
  double best = 1e300, param = 0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const double dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y;
    const double len2 = dx * dx + dy * dy;
    // A segment of zero length takes t = 0, which avoids dividing by zero when the list holds a
    // doubled point.
    double t = len2 > 0 ? ((p.x - pts[i].x) * dx + (p.y - pts[i].y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const tagBPOINT f{pts[i].x + t * dx, pts[i].y + t * dy};
    const double d = GeoDistance(&f, &p);
    // The small margin lets the earlier segment win a tie. At a shared vertex both describe the
    // same position: segment 0 with t = 1 and segment 1 with t = 0 are both 1.0.
    if (d < best - 1e-12) {
      best = d;
      param = static_cast<double>(i) + t;
    }
  }
  return param;
}

// The vertices of the point list strictly between a's and b's positions,
// in the direction from a to b.
std::vector<tagBPOINT> InnerVertices(const std::vector<tagBPOINT>& pts, const tagBPOINT& a,
                                     const tagBPOINT& b) {
  std::vector<tagBPOINT> out;
  if (pts.size() < 2) return out;
  // Both ends become positions along the list, and their order gives the walking direction. With
  // ta = 0.5 and tb = 2.3 the vertices 1 and 2 come out in that order; with a and b exchanged they
  // come out as 2, 1. The 1e-9 margins leave out a vertex lying at a or b itself, since the
  // callers add the corners on their own.
  const double ta = PolylineParam(pts, a), tb = PolylineParam(pts, b);
  const int n = static_cast<int>(pts.size());
  if (ta <= tb) {
    for (int i = 0; i < n; ++i)
      if (i > ta + 1e-9 && i < tb - 1e-9) out.push_back(pts[static_cast<std::size_t>(i)]);
  } else {
    for (int i = n - 1; i >= 0; --i)
      if (i < ta - 1e-9 && i > tb + 1e-9) out.push_back(pts[static_cast<std::size_t>(i)]);
  }
  return out;
}

// Inside or on the convex counter-clockwise polygon poly[0..3].
bool InConvex(const tagBPOINT& p, const tagBPOINT poly[5]) {
  // The polygon must repeat its first point in poly[4], because side 3 runs from poly[3] to
  // poly[4].
  for (int i = 0; i < 4; ++i) {
    const tagBPOINT& a = poly[i];
    const tagBPOINT& b = poly[i + 1];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    // The cross product is the distance from the side times its length, so the tolerance is scaled
    // by the length too. On a side of length 100, a point 0.0005 outside gives -0.05, which is
    // above the limit of -0.1 and passes. Sides shorter than 1 keep the plain limit of 0.001.
    if (cross < -kSame * std::max(len, 1.0)) return false;
  }
  return true;
}

// The whole arc inside the rectangle: its ends and, for each side, its
// point farthest out across that side.
bool ArcInConvex(const tagBCIRC& c, const tagBPOINT poly[5]) {
  // Ends inside are not enough, as an arc can bulge over a side between them; the loop below tests
  // for that.
  if (!InConvex(ArcPoint(c, c.start), poly) || !InConvex(ArcPoint(c, c.start + c.sweep), poly))
    return false;
  for (int i = 0; i < 4; ++i) {
    const tagBPOINT& a = poly[i];
    const tagBPOINT& b = poly[i + 1];
    // The outward normal of a counter-clockwise side points right.
    const double out = GeoAtan2Deg(-(b.x - a.x), b.y - a.y);
    // For the bottom side from (0,0) to (10,0) the outward normal is (0,-10), so the point tested
    // is the arc's lowest one.
    const tagBPOINT far = ArcPoint(c, out);
    // An arc that does not sweep through this point reaches its farthest place at one of its ends,
    // which were tested above. A full circle passes through it in any case.
    if ((c.sweep >= 360.0 || GeoPointInArcSweep(&far, &c)) && !InConvex(far, poly)) return false;
  }
  return true;
}

}  // namespace

// ---- the command family --------------------------------------------------------------------

HatchCommands::HatchCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection), m_chain(engine.Doc(), selection.lists) {}

// The list is built on the first call and stays alive, so callers may keep the reference.
const std::vector<int>& HatchCommands::CommandIds() {
  static const std::vector<int> ids = {ID_DRAW_HATCH,           ID_DIAGONAL_HATCH, ID_OUTLINE_HATCH,
                                       ID_OUTLINE_POINTS_HATCH, ID_TRACED_HATCH,   ID_REGION_HATCH};
  return ids;
}

std::size_t HatchCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The table supplies handler names and the lambda answers those of this family; nullptr tells it
  // that a name is not handled here. The handlers and the steps below capture this object, so it
  // must outlive their use by the map and the registry.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnHatch") return [this] { OnHatch(); };
    if (name == "OnDiagonalHatch") return [this] { OnDiagonalHatch(); };
    if (name == "OnOutlineHatch") return [this] { OnOutlineHatch(); };
    if (name == "OnOutlinePointsHatch") return [this] { OnOutlinePointsHatch(); };
    if (name == "OnTracedHatch") return [this] { OnTracedHatch(); };
    if (name == "OnRegionHatch") return [this] { OnRegionHatch(); };
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::DiagonalHatch, [this](CommandEngine&, int e) { StepDiagonalHatch(e); });
  // The outline and traced commands share one step routine; the flag selects how a click adds to
  // the chain and which prompts appear.
  steps.Set(StepId::OutlineHatch, [this](CommandEngine&, int e) { StepChainHatch(e, false); });
  steps.Set(StepId::TracedHatch, [this](CommandEngine&, int e) { StepChainHatch(e, true); });
  steps.Set(StepId::OutlinePointsHatch,
            [this](CommandEngine&, int e) { StepOutlinePointsHatch(e); });
  steps.Set(StepId::RegionHatch, [this](CommandEngine&, int e) { StepRegionHatch(e); });
  return n;
}

bool HatchCommands::AsksForOrigin() const {
  // A screen pattern skips the origin stage even when the bar is set to a picked origin. The
  // region command does not use this test, because it replaces the screen pattern with parallel
  // lines.
  return OptionBarValues().nHatchOrigin == HATCH_ORIGIN_PICK &&
         CurrentHatchPattern(OptionBarValues()) != HATCH_KIND_SCREEN;
}

void HatchCommands::SyncChainSettings() {
  // Copied at each chain step, so a snap radius or long-line length changed between two clicks
  // applies to the next pick.
  m_chain.snapTolerance = m_engine.snapRadius;
  m_chain.longLine = m_engine.longLineLength;
}

tagBLINE HatchCommands::Paper() const {
  // A hook, when set, replaces the document's paper size. Callers take the minimum of both
  // corners, so the rectangle may come with its corners in either order.
  if (m_hooks.paperRect) return m_hooks.paperRect();
  tagBLINE r{};
  PaperGetSize(m_engine.Doc().m_nPaper, &r);
  return r;
}

bool HatchCommands::Begin(int command, int prompt, int drag) {
  // When the command cannot start, nothing below is touched and the remembered sub-command stays
  // as it was.
  if (!StartCommand(command)) return false;
  // The family command restarts the sub-command used last.
  const int sub = command == ID_TRACED_HATCH ? 1 : command - ID_DIAGONAL_HATCH;
  OptionBarValues().nHatchKind = sub;
  m_engine.Settings().hatch.nSubCommand = sub;
  m_savedStep = 1;
  // Clearing this keeps Back in the new command from reopening the input of a hatch made by an
  // earlier one.
  m_made = false;
  m_previewLines = 0;
  m_refIndex = -1;
  if (command == ID_OUTLINE_HATCH) Doc().StatusNotice(kHintCtrlPick, 2);
  m_engine.SetCommandPrompt(prompt, 1, 0, drag, 0);
  ShowCommandStrip(command);
  return true;
}

void HatchCommands::OnHatch() {
  int sub = OptionBarValues().nHatchKind;
  // A remembered number outside the family's range falls back to the diagonal hatch, so no command
  // foreign to the family is posted.
  if (sub < 0 || sub > ID_PERSPECTIVE_HATCH - ID_DIAGONAL_HATCH) sub = 0;
  m_engine.Host().PostCommand(ID_DIAGONAL_HATCH + sub);
}

void HatchCommands::OnDiagonalHatch() { Begin(ID_DIAGONAL_HATCH, kPromptDiagonal, kDragPoint); }

void HatchCommands::OnOutlineHatch() {
  // In trace mode the outline command hands over before Begin, so the traced command is the one
  // started and remembered.
  if (m_engine.bTraceMode) {
    OnTracedHatch();
    return;
  }
  Begin(ID_OUTLINE_HATCH, kPromptOutline, kDragPick);
}

void HatchCommands::OnOutlinePointsHatch() {
  Begin(ID_OUTLINE_POINTS_HATCH, kPromptPoints, kDragPoint);
}

void HatchCommands::OnTracedHatch() { Begin(ID_TRACED_HATCH, kPromptTraced, kDragPick); }

void HatchCommands::OnRegionHatch() { Begin(ID_REGION_HATCH, kPromptRegionRef, kDragPick); }

// ---- making a hatch -----------------------------------------------------------------------

void HatchCommands::ApplyHatchKindLayer(int index) {
  CDrawDoc& d = Doc();
  if (index < 0 || index >= d.m_Hatches.Count()) return;
  const DocNativeState& st = d.m_Native;
  const int layer = st.itemLayers[FIGKIND_HATCH];
  // A negative item layer means that hatches have no layer of their own, and the new hatch keeps
  // the one it was appended with.
  if (layer < 0) return;
  const int group = st.itemLayerGroups[FIGKIND_HATCH];
  // Layers are numbered through in groups of 16. Group 2 with layer 5 gives 2 * 16 + 5 = 37; with
  // a negative group and current layer 20, the current group 20 / 16 = 1 is used and the result is
  // 21.
  const int target = (group >= 0 ? group : d.m_nCurLayer / 16) * 16 + layer;
  // A target out of range or not editable leaves the hatch on its present layer instead of
  // failing.
  if (target >= 0 && target < DOC_LAYERS && d.IsLayerEditable(target))
    d.m_Hatches.At(index).head.layer = static_cast<std::uint8_t>(target);
}

void HatchCommands::SetHatchOrigin(int index, const tagBPOINT* picked) {
  CDrawDoc& d = Doc();
  if (index < 0 || index >= d.m_Hatches.Count()) return;
  tagFIGHATCH& h = d.m_Hatches.At(index);
  const int option = OptionBarValues().nHatchOrigin;
  // A solid fill has no line pattern to place, and the first-vertex option keeps the reference the
  // hatch was appended with.
  if (h.pattern == HATCH_SOLID || option == HATCH_ORIGIN_FIRST_VERTEX) return;
  if (option == HATCH_ORIGIN_PICK) {
    // Without a picked point, as when the origin stage was ended by the finish event, the
    // reference and its mode both stay unchanged.
    if (!picked) return;
    h.ref = *picked;
  } else if (option == HATCH_ORIGIN_PAPER_CORNER) {
    const tagBLINE paper = Paper();
    // The smaller x and the smaller y give the lower left corner, whichever way round the
    // rectangle is stored.
    h.ref = {std::min(paper.p1.x, paper.p2.x), std::min(paper.p1.y, paper.p2.y)};
  } else {
    return;
  }
  // The mode is written after the reference point was set, so the two stay in agreement on each
  // path through here.
  h.refMode = static_cast<std::uint8_t>(option);
}

int HatchCommands::MakeHatch(const std::vector<tagHATCHEDGE>& elements, const tagBPOINT* picked) {
  CDrawDoc& d = Doc();
  // Returns the new hatch's index, or -1 with the edge table brought back to its former size. The
  // elements must already form a closed path, since no closing edge is added here.
  if (elements.size() < 2) return -1;
  // Remembers where this hatch's edges begin: both the append below and the clean-up after a
  // failure need it.
  const int first = d.m_HatchEdges.Size();
  for (const tagHATCHEDGE& e : elements) {
    if (d.AppendHatchEdgeAt(e.kind, e.edge, e.x, e.y) < 0) {
      // Drops the edges added before the one that failed, so that none remain without a hatch.
      d.RemoveHatchEdges(d.m_HatchEdges.Size(), first);
      return -1;
    }
  }
  const int index = d.AppendHatchFromEdges(first, static_cast<int>(elements.size()), 0);
  if (index < 0) {
    d.RemoveHatchEdges(d.m_HatchEdges.Size(), first);
    return -1;
  }
  tagFIGHATCH& h = d.m_Hatches.At(index);
  const int pattern = CurrentHatchPattern(OptionBarValues());
  const tagHATCHSETTING& s = HatchSettingAt(pattern, m_engine.Settings().hatch);
  // The pattern must be set before SetHatchOrigin runs, because that method reads it to recognise
  // a solid fill.
  h.pattern = static_cast<std::uint8_t>(pattern);
  h.param1 = s.pitch[0];
  h.param2 = s.pitch[1];
  // The bar's angle goes through the survey conversion and the axis angle before it is stored; a
  // solid fill stores 0.
  h.angle = pattern == HATCH_SOLID
                ? 0
                : d.Angles().AngleWithAxis(
                      1, d.Angles().AngleToSurvey(CurrentHatchAngle(OptionBarValues())));
  ApplyHatchKindLayer(index);
  SetHatchOrigin(index, picked);
  // Recorded last, when pattern, angle, layer and origin are all in place.
  d.RecordHatchChange(UNDO_ADDED, index);
  m_engine.State().lastCreated = index;
  // Lets the next Back return to this hatch's input after undoing it, where the command supports
  // that.
  m_made = true;
  return index;
}

// ---- the diagonal hatch ----------------------------------------------------------------------

void HatchCommands::PromptDiagonal() {
  // Step 1 waits for the first corner, step 2 for the opposite one and step 3 for the pattern's
  // origin.
  const int step = StepRef();
  if (step == 3) m_engine.SetCommandPrompt(kPromptDiagonalOrigin, 0, 0, kDragPoint, 0);
  else if (step == 2) m_engine.SetCommandPrompt(kPromptDiagonal, 2, 2, kDragRect, 0);
  else m_engine.SetCommandPrompt(kPromptDiagonal, 1, 2, kDragPoint, 0);
}

void HatchCommands::StepDiagonalHatch(int event) {
  // The bar's values are read before the click is handled, because AsksForOrigin and MakeHatch
  // depend on them.
  if (event == kEventPoint) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  PickLists& lists = m_sel.lists;
  if (event == kEventPoint) {
    tagBPOINT p;
    const int kind = Snapped(&p);
    // An empty mark list also starts afresh, which protects the access to marks[0] below.
    if (step <= 1 || lists.marks.empty()) {
      ClearMarks();
      Mark(p, kind, -1);
      st.dragBasePoint = p;
      st.lastCreated = -1;
      m_made = false;
      step = 2;
    } else {
      const tagBPOINT a = lists.marks[0].pt;
      // At step 2 the click itself is the second corner. At step 3 both corners come from the
      // marks and the click is the origin.
      const tagBPOINT b = step == 2 || lists.marks.size() < 2 ? p : lists.marks[1].pt;
      // Corners closer than 0.001 span no rectangle; the click is ignored and the step stays.
      if (GeoDistance(&a, &b) >= kSame) {
        if (step == 2) Mark(p, kind, -1);
        if (step == 3 || !AsksForOrigin()) {
          tagBPOINT rect[5];
          CmdAxisRectFromCorners(b, nullptr, rect, a, AxisAngle());
          std::vector<tagHATCHEDGE> el;
          // All five points go in, the last repeating the first, which closes the path.
          for (const tagBPOINT& v : rect) Vertex(&el, v);
          MakeHatch(el, step == 3 ? &p : nullptr);
          // The marks are kept on purpose: Back at step 1 needs them, and the next first corner
          // clears them.
          step = 1;
        } else {
          step = 3;
        }
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLast();
      // After undoing a hatch just made, Back reopens its input. With an origin stage only the
      // origin is asked again; otherwise the second corner is dropped and the rectangle is dragged
      // from the first.
      if (m_made && lists.marks.size() >= 2) {
        if (AsksForOrigin()) {
          step = 3;
        } else {
          RemoveLastMark();
          st.dragBasePoint = lists.marks[0].pt;
          step = 2;
        }
      }
      // Cleared so that a second Back undoes further without reopening these corners again.
      m_made = false;
      st.lastCreated = -1;
    } else if (step == 2) {
      ClearMarks();
      step = 1;
    } else {
      RemoveLastMark();
      step = 2;
    }
  }
  PromptDiagonal();
}

// ---- the outline chain ----------------------------------------------------------------------

tagBPOINT HatchCommands::FreeEnd(int n, const tagBPOINT& corner) const {
  // Picks the end of element n farther from the corner where it meets its neighbour. A line from
  // (0,0) to (10,0) with its corner at (9,0) has distances 9 and 1, so (0,0) is free. At equal
  // distances the first end wins, and an element without points returns the corner itself.
  ChainGeometry g;
  m_chain.GetChainElement(n, &g);
  tagBPOINT a{}, b{};
  switch (g.kind) {
    case FIG_LINE:
      a = g.line.p1;
      b = g.line.p2;
      break;
    case FIG_CIRCLE:
      a = ArcPoint(g.circ, g.circ.start);
      b = ArcPoint(g.circ, g.circ.start + g.circ.sweep);
      break;
    default:
      if (g.points.empty()) return corner;
      a = g.points.front();
      b = g.points.back();
      break;
  }
  return GeoDistance(&a, &corner) >= GeoDistance(&b, &corner) ? a : b;
}

bool HatchCommands::GetClosedElementStart(tagBPOINT* out) {
  // Tells whether one picked figure closes by itself and gives the outline's starting point: a
  // point on the curve for a full shape, the centre for an arc or elliptic arc, which becomes a
  // sector.
  if (m_chain.Count() != 1) return false;
  ChainGeometry g;
  if (!m_chain.GetChainElementSource(0, &g)) return false;
  switch (g.kind) {
    case FIG_CIRCLE:
      *out = g.circ.sweep >= 360.0 ? tagBPOINT{g.circ.cx + g.circ.r, g.circ.cy}
                                   : tagBPOINT{g.circ.cx, g.circ.cy};
      return g.circ.r > kSame;
    case FIG_POLYLINE:
    case FIG_CURVE:
    case FIG_ELLIPSE:
      if (g.points.size() < 3) return false;
      // Polylines and curves must end where they begin. Ellipses are exempt, since an open one is
      // closed through its centre.
      if (g.kind != FIG_ELLIPSE && !GeoPointsEqual(&g.points.front(), &g.points.back()))
        return false;
      *out = g.kind == FIG_ELLIPSE && g.ellipse.arc.sweep < 360.0
                 ? tagBPOINT{g.ellipse.arc.cx, g.ellipse.arc.cy}
                 : g.points.front();
      return true;
    default:
      return false;
  }
}

bool HatchCommands::AppendChainElementEdges(int count, int n, const tagBPOINT corners[2],
                                            int visible, std::vector<tagHATCHEDGE>* out) {
  (void)count;
  ChainGeometry g;
  // Appends what follows corners[0] up to and including corners[1]. The caller has already written
  // corners[0], so neighbouring elements do not double their common corner.
  if (!m_chain.GetChainElement(n, &g)) return false;
  const tagBPOINT& a = corners[0];
  const tagBPOINT& b = corners[1];
  switch (g.kind) {
    case FIG_LINE:
      Vertex(out, b, visible);
      return true;
    case FIG_CIRCLE: {
      const tagBPOINT c{g.circ.cx, g.circ.cy};
      // Coinciding corners give no chord to choose a side by. A full circle then runs round once,
      // and an arc becomes a sector through its centre.
      if (Same(a, b)) {
        if (g.circ.sweep >= 360.0) {
          out->push_back(Element(HATCHEDGE_ARC_CW, 1, c));
          Vertex(out, b, visible);
        } else {
          Vertex(out, ArcPoint(g.circ, g.circ.start));
          out->push_back(Element(HATCHEDGE_ARC_CCW, 1, c));
          Vertex(out, ArcPoint(g.circ, g.circ.start + g.circ.sweep));
          Vertex(out, c, visible);
        }
        return true;
      }
      const tagBLINE chord{a, b};
      const tagBPOINT pick = m_chain.PickPoint(n);
      // The pick tells which of the two arcs over the chord is meant. With centre (0,0), a =
      // (10,0), b = (0,10) and a pick near (7,7), the pick lies right of the chord from a to b, so
      // the arc runs counter-clockwise through the quarter that was clicked.
      const int kind = GeoIsRightOfLine(&pick, &chord) ? HATCHEDGE_ARC_CCW : HATCHEDGE_ARC_CW;
      out->push_back(Element(kind, 1, c));
      Vertex(out, b, visible);
      return true;
    }
    default: {
      if (g.points.size() < 2) return false;
      // Only the final vertex takes the caller's visibility; the bends between the corners use the
      // default of 1.
      for (const tagBPOINT& v : InnerVertices(g.points, a, b)) Vertex(out, v);
      Vertex(out, b, visible);
      return true;
    }
  }
}

int HatchCommands::BuildChainOutline(std::vector<tagHATCHEDGE>* out) {
  // Returns 1 for a finished outline, -2 when the picks do not close, so that the chain may be
  // continued, and -1 when an element's edges could not be written.
  out->clear();
  const int k = m_chain.Count();
  if (k <= 0) return -2;
  if (k == 1 && !m_closeRequest) {
    tagBPOINT s;
    if (!GetClosedElementStart(&s)) return -2;
    ChainGeometry g;
    m_chain.GetChainElementSource(0, &g);
    Vertex(out, s);
    if (g.kind == FIG_CIRCLE) {
      const tagBPOINT c{g.circ.cx, g.circ.cy};
      if (g.circ.sweep >= 360.0) {
        // A full circle is written as start, centre, start: both vertices are the same point and
        // the centre between them makes the arc.
        out->push_back(Element(HATCHEDGE_ARC_CW, 1, c));
        Vertex(out, s);
      } else {
        // A sector is written as centre, arc start, arc centre, arc end, centre. The centre thus
        // appears as a vertex at both ends and once as the arc's element.
        Vertex(out, ArcPoint(g.circ, g.circ.start));
        out->push_back(Element(HATCHEDGE_ARC_CCW, 1, c));
        Vertex(out, ArcPoint(g.circ, g.circ.start + g.circ.sweep));
        Vertex(out, c);
      }
    } else {
      const bool sector = g.kind == FIG_ELLIPSE && g.ellipse.arc.sweep < 360.0;
      // A closed figure's first point is already written as s, so the loop starts at 1. For an
      // elliptic sector s is the centre, and point 0 is still needed.
      for (std::size_t i = sector ? 0 : 1; i < g.points.size(); ++i) Vertex(out, g.points[i]);
      // Closes the path unless the last point already coincides with the start, which would add an
      // edge of no length.
      if (sector || !GeoPointsEqual(&s, &g.points.back())) Vertex(out, s);
    }
    return 1;
  }
  tagBPOINT s{};
  std::vector<tagBPOINT> corners;
  // Corner i joins elements i and i + 1 and sits in mark 2 * i + 1; three elements take their two
  // inner corners from marks 1 and 3.
  for (int i = 0; i + 1 < k; ++i) corners.push_back(m_chain.MarkPoint(2 * i + 1));
  if (m_closeRequest) {
    // Closed with a straight edge between the two free ends.
    if (k < 2) return -2;
    const int k0 = m_chain.GetChainElementKind(0), kn = m_chain.GetChainElementKind(k - 1);
    if (k0 > FIG_POLYLINE || kn > FIG_POLYLINE) return -2;
    // The straight closing edge runs between the outer ends of the first and last elements, so
    // these ends serve as the first and last corners.
    s = FreeEnd(0, corners.front());
    corners.push_back(FreeEnd(k - 1, corners.back()));
  } else {
    ChainGeometry first, last;
    if (!m_chain.GetChainElement(0, &first) || !m_chain.GetChainElement(k - 1, &last)) return -2;
    const tagBPOINT ref = FreeEnd(0, corners.front());
    // Without a close request the last element must meet the first. The free end of the first one
    // is passed as the reference point for that intersection.
    if (!m_chain.IntersectPieces(last, first, ref, &s)) return -2;
    // Two straight lines crossing once would give this corner and the previous one at the same
    // point, which encloses nothing.
    if (Same(s, corners.back())) return -2;
    corners.push_back(s);
  }
  // From here each element runs from the previous corner to its own, and the end of one becomes
  // the start of the next.
  Vertex(out, s);
  tagBPOINT a = s;
  for (int i = 0; i < k; ++i) {
    const tagBPOINT ab[2] = {a, corners[static_cast<std::size_t>(i)]};
    if (!AppendChainElementEdges(k, i, ab, 1, out)) return -1;
    a = ab[1];
  }
  // Draws the requested closing edge. Without a request the last corner is s itself and the path
  // is already closed.
  if (m_closeRequest) Vertex(out, s);
  return 1;
}

int HatchCommands::BuildChainHatch(const tagBPOINT* picked) {
  // The request is taken from the bar and cleared at once, so it holds for one attempt and does
  // not close a later outline by surprise.
  m_closeRequest = OptionBarValues().bCloseOutline != 0;
  OptionBarValues().bCloseOutline = 0;
  if (m_closeRequest && m_chain.Count() < 2) {
    m_closeRequest = false;
    return -2;
  }
  std::vector<tagHATCHEDGE> el;
  const int r = BuildChainOutline(&el);
  const bool closing = m_closeRequest;
  // Reset before the result is examined, so a failed attempt leaves no request behind in the
  // shared outline builder.
  m_closeRequest = false;
  if (r < 0) return closing && r == -2 ? -2 : r;
  // A failure here is -1, not -2, so the caller clears the chain just as it does after success.
  return MakeHatch(el, picked);
}

void HatchCommands::PromptChain(bool traced) {
  const int step = StepRef();
  // Step -1 is the origin stage, placed outside the pick count; the hint about the control key is
  // taken away there.
  if (step == -1) {
    Doc().StatusNotice(0, 2);
    m_engine.SetCommandPrompt(traced ? kPromptTracedOrigin : kPromptOutlineOrigin, 0, 0, kDragPoint,
                              0);
    return;
  }
  if (!traced) Doc().StatusNotice(kHintCtrlPick, 2);
  m_engine.SetCommandPrompt(traced ? kPromptTraced : kPromptOutline, step, 0, kDragPick,
                            step >= 2 ? 1 : 0);
}

void HatchCommands::StepChainHatch(int event, bool traced) {
  // While picking, the step is one more than the number of chained elements; -1 is the origin
  // stage, with the picking step kept in m_savedStep.
  int& step = StepRef();
  SyncChainSettings();
  bool finish = event == kEventFinish;
  tagBPOINT origin{};
  const tagBPOINT* picked = nullptr;
  if (event == kEventPoint || event == kEventFinish) TakeOptions();
  if (event == kEventPoint) {
    if (step == -1) {
      Snapped(&origin);
      picked = &origin;
      finish = true;
    } else {
      int kind = 0;
      // Figures are picked at the raw click position. Only the origin is snapped.
      const tagBPOINT p = m_engine.State().clickPoint;
      if (traced) {
        const int index = m_engine.PickEntity(p, kMaskLinesArcs, &kind);
        if (index >= 0) step = TraceHatchOutline(m_chain, kind, index, p, false);
      } else {
        const bool ctrl = m_engine.Host().IsKeyDown(kKeyControl);
        const int index = m_engine.PickEntity(p, CmdPickMaskByCtrl(ctrl), &kind);
        // A pick the chain does not accept leaves the step unchanged, so the user can simply click
        // another figure.
        if (index >= 0 && m_chain.AddChainElement(step, kind, index, p, false) == kChainAdded)
          step = m_chain.Count() + 1;
      }
    }
  }
  if (finish) {
    if (step == -1) {
      // The right button at the origin stage makes the hatch without one.
      step = m_savedStep;
    } else if (AsksForOrigin() && m_chain.Count() >= 1) {
      // The chain is left untouched while the origin is asked, so Back or an outline that does not
      // close can resume at this step.
      m_savedStep = step;
      step = -1;
      PromptChain(traced);
      return;
    }
    // With -2 the chain and its step stay for more picks. Any other result, a failure included,
    // starts a new outline.
    if (BuildChainHatch(picked) != -2) {
      m_chain.Clear();
      step = 1;
    }
  } else if (event == kEventBack) {
    // Leaves the origin stage without dropping a pick; the next Back takes away the last element.
    if (step == -1) step = m_savedStep;
    else if (step <= 1) UndoLast();
    else step = m_chain.StepBackChainPick(1);
  } else if (event == kEventReset) {
    m_chain.Clear();
    step = 1;
  }
  PromptChain(traced);
}

// ---- the outline points ---------------------------------------------------------------------

bool HatchCommands::AddOutlinePoint(const tagBPOINT& p, int snapKind) {
  // Returns true when the click closes the outline. The closing click is not marked, as the first
  // point takes its place.
  PickLists& lists = m_sel.lists;
  const std::size_t n = lists.marks.size();
  if (n >= 1) {
    const tagBPOINT prev = lists.marks.back().pt;
    // A second click on the same spot is dropped, since it would add an edge of no length.
    if (GeoDistance(&prev, &p) < kSame) return false;
    const tagBPOINT first = lists.marks.front().pt;
    // Closing needs three marked points, the least that enclose an area. With marks (0,0), (10,0),
    // (10,10) and a snap radius of 1, a click at (0.5,0) is 0.5 from the first point and closes
    // the outline.
    if (n >= 3 && GeoDistance(&first, &p) <= m_engine.snapRadius) {
      // Near the first point: the outline closes there.
      lists.AddPickedTempLine({prev, first});
      return true;
    }
    lists.AddPickedTempLine({prev, p});
  }
  Mark(p, snapKind, -1);
  return false;
}

int HatchCommands::AppendPointOutline(const tagBPOINT* picked) {
  PickLists& lists = m_sel.lists;
  std::vector<tagHATCHEDGE> el;
  // The points are copied first, because the marks are cleared before MakeHatch runs.
  for (std::size_t i = 0; i < lists.marks.size(); ++i) Vertex(&el, lists.marks[i].pt);
  // Returns before anything is cleared, so too few points stay available for continuing.
  if (el.size() < 3) return -1;
  const tagBPOINT first = lists.marks.front().pt, last = lists.marks.back().pt;
  // Adds the closing vertex when the last point is not already the first: three points give four
  // elements.
  if (!GeoPointsEqual(&first, &last)) Vertex(&el, first);
  const int n = static_cast<int>(el.size());
  ClearMarks();
  lists.ClearPickedLines(true);
  return MakeHatch(el, picked) >= 0 ? n : -1;
}

bool HatchCommands::PreviewAt(const tagBPOINT& p, std::vector<tagBLINE>* lines) const {
  lines->clear();
  if (m_engine.nCommand != ID_OUTLINE_POINTS_HATCH || m_engine.State().step < 2) return false;
  const PickLists& lists = m_sel.lists;
  // Three marks are the same minimum that AddOutlinePoint needs for closing, so the closing edge
  // appears once a closing click is possible.
  if (lists.marks.size() < 3) return false;
  lines->push_back({p, lists.marks.front().pt});
  return true;
}

void HatchCommands::DrawPreview(DrawContext* dc, const tagBPOINT& p) const {
  std::vector<tagBLINE> lines;
  if (!PreviewAt(p, &lines)) return;
  for (const tagBLINE& l : lines) DcDrawSegment(l.p1.x, l.p1.y, l.p2.x, l.p2.y, dc);
}

void HatchCommands::PromptPoints() {
  const int step = StepRef();
  if (step == -1) m_engine.SetCommandPrompt(kPromptPointsOrigin, 0, 0, kDragPoint, 0);
  else if (step <= 1) m_engine.SetCommandPrompt(kPromptPoints, 1, 0, kDragPoint, 0);
  else m_engine.SetCommandPrompt(kPromptPoints, step, 0, kDragLine, step >= 4 ? 1 : 0);
}

void HatchCommands::StepOutlinePointsHatch(int event) {
  // While points are entered, the step is the number of marks plus one; -1 is the origin stage.
  int& step = StepRef();
  CommandState& st = m_engine.State();
  PickLists& lists = m_sel.lists;
  if (event == kEventPoint || event == kEventFinish) TakeOptions();
  bool finish = event == kEventFinish;
  tagBPOINT origin{};
  const tagBPOINT* picked = nullptr;
  if (event == kEventPoint) {
    tagBPOINT p;
    const int kind = Snapped(&p);
    if (step == -1) {
      origin = p;
      picked = &origin;
      finish = true;
    } else {
      // Starting a new outline removes any marks and rubber lines left from the previous one.
      if (step <= 1) {
        ClearMarks();
        lists.ClearPickedLines(true);
      }
      // A closing click goes straight on to the finish below, as if the finish event had come.
      if (AddOutlinePoint(p, kind)) {
        finish = true;
      } else {
        step = static_cast<int>(lists.marks.size()) + 1;
        if (!lists.marks.empty()) st.dragBasePoint = lists.marks.back().pt;
      }
    }
  }
  if (finish) {
    if (step == -1) {
      step = m_savedStep;
    } else if (lists.marks.size() > 2 && AsksForOrigin()) {
      // Kept so that the finish, or Back from the origin stage, returns to the point count reached
      // here.
      m_savedStep = step;
      step = -1;
      PromptPoints();
      return;
    }
    // With one or two points the finish event does nothing and the points stay for more clicks.
    if (lists.marks.size() > 2) {
      AppendPointOutline(picked);
      step = 1;
    }
  } else if (event == kEventBack) {
    if (step == -1) {
      step = m_savedStep;
    } else if (step <= 1) {
      UndoLast();
    } else {
      RemoveLastMark();
      // Each point after the first came with a line from its predecessor, so both go together; the
      // first has no line, hence the test.
      if (!lists.lines.empty()) lists.UnpickLastLine();
      step = static_cast<int>(lists.marks.size()) + 1;
      if (!lists.marks.empty()) st.dragBasePoint = lists.marks.back().pt;
    }
  }
  PromptPoints();
}

// ---- the closed region ----------------------------------------------------------------------

void HatchCommands::PickReference(bool pick) {
  CDrawDoc& d = Doc();
  PickLists& lists = m_sel.lists;
  // Clears the reference's highlight together with any other picked lines and circles.
  if (!pick) {
    lists.ClearPickedLines(true);
    lists.circles.Clear(true);
    return;
  }
  // The index is checked again because the document may have changed since the figure was picked,
  // for instance through an undo.
  if (m_refKind == FIG_LINE && DocLines(d).Has(m_refIndex)) {
    tagBLINE l;
    lists.PickLine(m_refIndex, &l);
  } else if (m_refKind == FIG_CIRCLE && m_refIndex >= 0 && m_refIndex < d.m_Circles.Count()) {
    lists.AddPickedCircle(FIG_CIRCLE, m_refIndex, d.m_Circles[m_refIndex].circ);
  }
}

bool HatchCommands::HatchRegion(const tagBPOINT* picked) {
  CDrawDoc& d = Doc();
  PickLists& lists = m_sel.lists;
  // Mark 0 is the reference figure; marks 1 and 2 are the corners of the area.
  if (lists.marks.size() < 3) return false;
  const tagBPOINT a = lists.marks[1].pt, b = lists.marks[2].pt;
  tagBPOINT rect[5];
  CmdAxisRectFromCorners(b, nullptr, rect, a, AxisAngle());
  // Counter-clockwise: the first corner's neighbour lies right of the diagonal.
  const tagBLINE diag{rect[0], rect[2]};
  // InConvex needs a counter-clockwise rectangle. For corners (0,0), (0,10), (10,10), (10,0), the
  // second lies left of the diagonal, so it is exchanged with the fourth.
  if (!GeoIsRightOfLine(&rect[1], &diag)) std::swap(rect[1], rect[3]);
  // Written after the exchange so that the closing point matches the final order.
  rect[4] = rect[0];
  const tagFIGHEAD* ref = nullptr;
  const DocLines lines(d);
  if (m_refKind == FIG_LINE && lines.Has(m_refIndex))
    ref = &lines[m_refIndex].head;
  else if (m_refKind == FIG_CIRCLE && m_refIndex >= 0 && m_refIndex < d.m_Circles.Count())
    ref = &d.m_Circles[m_refIndex].head;
  RegionHatch region;
  if (ref) {
    lines.ForEach([&](const LineView& l) {
      // Boundaries are the live, readable lines whose attributes match the reference figure's.
      if (l.head.state < 0 || !d.IsFigReadable(&l.head) || !FigSameAttrs(ref, &l.head)) return;
      // The rectangle is convex, so a line with both ends inside lies wholly inside.
      if (InConvex(l.line.p1, rect) && InConvex(l.line.p2, rect))
        region.boundaryLines.push_back(l.line);
    });
    for (int i = 0; i < d.m_Circles.Count(); ++i) {
      const tagFIGCIRC& c = d.m_Circles[i];
      if (c.head.state < 0 || !d.IsFigReadable(&c.head) || !FigSameAttrs(ref, &c.head)) continue;
      if (ArcInConvex(c.circ, rect)) region.boundaryArcs.push_back(c.circ);
    }
  }
  if (region.boundaryLines.empty() && region.boundaryArcs.empty()) {
    // Drops both corners but keeps the reference mark, which fits the caller's return to step 2. A
    // reference that no longer exists ends here too.
    RemoveLastMark();
    RemoveLastMark();
    return false;
  }
  const int option = OptionBarValues().nHatchOrigin;
  // The middle of the rectangle serves unless the bar asks for a picked point or the paper corner.
  tagBPOINT origin{(a.x + b.x) / 2, (a.y + b.y) / 2};
  if (option == HATCH_ORIGIN_PICK && picked) {
    origin = *picked;
  } else if (option == HATCH_ORIGIN_PAPER_CORNER) {
    const tagBLINE paper = Paper();
    origin = {std::min(paper.p1.x, paper.p2.x), std::min(paper.p1.y, paper.p2.y)};
  }
  int pattern = CurrentHatchPattern(OptionBarValues());
  // The region is filled with ordinary drawing lines, and a screen pattern is replaced by parallel
  // ones for this.
  if (pattern == HATCH_KIND_SCREEN) pattern = HATCH_KIND_PARALLEL;
  const tagHATCHSETTING& s = HatchSettingAt(pattern, m_engine.Settings().hatch);
  const double angle =
      d.Angles().AngleWithAxis(1, d.Angles().AngleToSurvey(CurrentHatchAngle(OptionBarValues())));
  // The pieces made in one run share this group number.
  const int group = d.NewGroupStep();
  // Lines from this index on are the ones the run appended; the loop below records them for undo.
  const int from = d.m_Lines.Count();
  region.addLine = [&d, group](const tagBLINE& piece) {
    return d.AppendLineGeom(&piece, group) >= 0;
  };
  region.Run(rect, pattern, s.pitch, angle, option != HATCH_ORIGIN_FIRST_VERTEX, origin,
             m_engine.longLineLength);
  if (group > 0) d.PickHost().UpdateGroupMembers(d);
  for (int i = from; i < d.m_Lines.Count(); ++i) {
    d.RecordLineChange(UNDO_ADDED, i);
    m_engine.State().lastCreated = i;
  }
  // Kept because the marks are cleared next, and Back rebuilds the area input from this corner.
  m_lastCorner = a;
  PickReference(false);
  ClearMarks();
  m_made = true;
  return true;
}

void HatchCommands::PromptRegion() {
  // Step 1 asks for the reference figure, steps 2 and 3 for the area's corners and step 4 for the
  // origin.
  const int step = StepRef();
  if (step == 4) m_engine.SetCommandPrompt(kPromptRegionOrigin, 0, 0, kDragPoint, 0);
  else if (step == 3) m_engine.SetCommandPrompt(kPromptRegionArea, 2, 2, kDragRect, 0);
  else if (step == 2) m_engine.SetCommandPrompt(kPromptRegionArea, 1, 2, kDragPoint, 0);
  else m_engine.SetCommandPrompt(kPromptRegionRef, 0, 0, kDragPick, 0);
}

void HatchCommands::StepRegionHatch(int event) {
  if (event == kEventPoint) TakeOptions();
  int& step = StepRef();
  CommandState& st = m_engine.State();
  PickLists& lists = m_sel.lists;
  // Takes away as many lines from the end of the pick list as the preview added, leaving the
  // reference's highlight, which was picked earlier.
  auto removePreview = [&] {
    for (; m_previewLines > 0; --m_previewLines)
      if (!lists.lines.empty()) lists.UnpickLastLine();
  };
  if (event == kEventPoint) {
    if (step <= 1) {
      int kind = 0;
      const tagBPOINT p = st.clickPoint;
      const int index = m_engine.PickEntity(p, kMaskLinesArcs, &kind);
      // The line and circle mask can be answered with another figure kind; the reference must be a
      // line or a circle, as HatchRegion handles no others.
      if (index >= 0 && (kind == FIG_LINE || kind == FIG_CIRCLE)) {
        ClearAllPicks();
        m_refKind = kind;
        m_refIndex = index;
        m_refPick = p;
        Mark(p, kind, index);
        PickReference(true);
        m_made = false;
        step = 2;
      }
    } else {
      tagBPOINT p;
      const int kind = Snapped(&p);
      if (step == 2) {
        Mark(p, kind, -1);
        st.dragBasePoint = p;
        step = 3;
      } else if (step == 3 && lists.marks.size() >= 2 &&
                 GeoDistance(&lists.marks[1].pt, &p) >= kSame) {
        Mark(p, kind, -1);
        // Tests the option alone and not AsksForOrigin: a screen pattern becomes parallel lines
        // here, so its origin matters as well.
        if (OptionBarValues().nHatchOrigin == HATCH_ORIGIN_PICK) {
          tagBPOINT r[5];
          CmdAxisRectFromCorners(p, nullptr, r, lists.marks[1].pt, AxisAngle());
          // The rubber rectangle disappears with the drag mode at step 4, so its sides are shown
          // as temporary lines while the origin is asked.
          for (int i = 0; i < 4; ++i) lists.AddPickedTempLine({r[i], r[i + 1]});
          m_previewLines = 4;
          step = 4;
        } else {
          step = HatchRegion(nullptr) ? 1 : 2;
        }
      } else if (step == 4) {
        // Must precede HatchRegion, whose failure path keeps the picked lines and would leave the
        // rectangle on show.
        removePreview();
        step = HatchRegion(&p) ? 1 : 2;
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLast();
      // HatchRegion cleared the picks, so the reference and the first corner are put back in the
      // order it expects, marks 0 and 1, and the second corner is asked again.
      if (m_made && m_refIndex >= 0) {
        ClearAllPicks();
        Mark(m_refPick, m_refKind, m_refIndex);
        PickReference(true);
        Mark(m_lastCorner, 0, -1);
        st.dragBasePoint = m_lastCorner;
        step = 3;
      }
      m_made = false;
    } else if (step == 2) {
      ClearAllPicks();
      step = 1;
    } else if (step == 3) {
      RemoveLastMark();
      step = 2;
    } else {
      removePreview();
      // Removes the second corner, so step 3 can place it anew from the first.
      RemoveLastMark();
      step = 3;
    }
  }
  PromptRegion();
}

}  // namespace tv
