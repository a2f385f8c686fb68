// 内側切取り and its three ways.
#include "cad/commands/inside_cut_commands.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cad/annotation/figure_pattern_clip.h"
#include "cad/annotation/hatch_commands.h"
#include "cad/annotation/hatch_engine.h"
#include "cad/commands/extend_commands.h"
#include "cad/commands/selection_keeper.h"
#include "cad/engine/area_select.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/outline_chain.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"
#include "common/geometry/geo_intersect.h"

namespace tv {

namespace {

// In degrees: how far a clipped arc may differ from its source and still count as untouched.
constexpr double kSame = 0.001;
// 内側切取り: starts the way chosen on the bar.
constexpr int kInsideCut = 33464;
constexpr int kPromptLines = 906;
constexpr int kPromptPoints = 907;
constexpr int kPromptTraced = 908;
constexpr unsigned kHintCtrlPick = 821;
constexpr int kDragPoint = 11;
constexpr int kDragPick = 13;
constexpr int kDragLine = 19;
// Lines (polyline segments too) and circles or arcs.
constexpr int kMaskLinesArcs = 18;
// What the cut selects inside the outline's box.
constexpr int kMaskCut = FIG_LINE | FIG_POLYLINE | FIG_CIRCLE;

// Gives the new index, the failed append's negative result, or -2 for a piece whose ends coincide.
// Callers stop only on -1, so a degenerate piece is dropped without ending the cut.
int AddLine(CDrawDoc& doc, const tagFIGLINE& rec, const tagBLINE& piece) {
  if (GeoPointsEqual(&piece.p1, &piece.p2)) return -2;
  tagFIGLINE copy = rec;
  copy.line = piece;
  copy.head.state = 1;
  const int i = doc.AppendLine(&copy);
  if (i >= 0) doc.RecordLineChange(UNDO_ADDED, i);
  return i;
}

// The pieces of seg the cut keeps: those outside the region and those
// lying on its outline (the outline's own figures stay).  Ordered along
// seg; adjacent pieces merged.
std::vector<tagBLINE> KeptPieces(HatchEngine& region, const tagBLINE& seg) {
  const double ex = seg.p2.x - seg.p1.x, ey = seg.p2.y - seg.p1.y;
  const double len2 = ex * ex + ey * ey;
  std::vector<tagBLINE> out;
  // Written as a negation so that NaN is caught as well as zero length; param divides by len2.
  if (!(len2 > 0)) return out;
  // Position along seg by projection, 0 at p1 and 1 at p2. On a segment from (0,0) to (10,0) the
  // point (4,0) gives 40/100 = 0.4.
  auto param = [&](const tagBPOINT& p) {
    return ((p.x - seg.p1.x) * ex + (p.y - seg.p1.y) * ey) / len2;
  };
  auto at = [&](double t) { return tagBPOINT{seg.p1.x + t * ex, seg.p1.y + t * ey}; };
  const int n = region.ClipSegmentToOutline(&seg, 1);
  // This refers to the engine's own buffer, so the points are turned into parameters before the
  // region is queried again.
  const std::vector<tagBPOINT>& pts = region.RegionPoints();
  std::vector<std::pair<double, double>> kept;
  // Points come in pairs, the two ends of one outside piece. Both n and the buffer size bound the
  // loop.
  for (int i = 0; i + 1 <= n && i + 1 < static_cast<int>(pts.size()); i += 2) {
    double a = param(pts[static_cast<std::size_t>(i)]);
    double b = param(pts[static_cast<std::size_t>(i) + 1]);
    // A pair may run against the direction of seg, and rounding may put it slightly beyond the
    // ends; swapping and clamping give ordered ranges within 0 to 1.
    if (a > b) std::swap(a, b);
    kept.emplace_back(std::clamp(a, 0.0, 1.0), std::clamp(b, 0.0, 1.0));
  }
  std::sort(kept.begin(), kept.end());
  // The gaps between them: given back where they lie on the outline.
  std::vector<std::pair<double, double>> all;
  double t = 0;
  auto gap = [&](double a, double b) {
    if (b - a <= 1e-12) return;
    // Only the midpoint is tested, which stands for the whole gap: between two neighbouring
    // outside pieces it is taken to lie either inside or along the outline.
    const tagBPOINT mid = at(0.5 * (a + b));
    if (region.LocatePointInOutline(&mid) == 2) all.emplace_back(a, b);
  };
  // t is the end of the part covered so far. With kept ranges 0-0.2 and 0.7-1, the only gap is
  // 0.2-0.7, probed at 0.45. The max keeps t from moving back when ranges overlap.
  for (const auto& k : kept) {
    gap(t, k.first);
    all.push_back(k);
    t = std::max(t, k.second);
  }
  // With no outside piece at all this tests the full segment: one lying on the outline is kept
  // whole, one inside gives an empty result.
  gap(t, 1.0);
  std::sort(all.begin(), all.end());
  std::vector<std::pair<double, double>> merged;
  // Ranges 0-0.4 and 0.4-1 join into 0-1, so a segment that merely touches the outline is not
  // split in two.
  for (const auto& k : all) {
    if (!merged.empty() && k.first <= merged.back().second + 1e-12)
      merged.back().second = std::max(merged.back().second, k.second);
    else merged.push_back(k);
  }
  for (const auto& k : merged) {
    // The original segment is returned instead of recomputed ends, so that the callers' comparison
    // with GeoLinesEqual recognises an untouched line without rounding differences.
    if (k.first <= 1e-12 && k.second >= 1 - 1e-12) out.push_back(seg);
    else out.push_back({at(k.first), at(k.second)});
  }
  return out;
}

// The pieces of seg outside the region (the whole segment when untouched);
// false when an append failed.
bool AddOutsidePieces(CDrawDoc& doc, HatchEngine& region, const tagFIGLINE& rec) {
  for (const tagBLINE& piece : KeptPieces(region, rec.line))
    if (AddLine(doc, rec, piece) == -1) return false;
  return true;
}

}  // namespace

// Works in three passes, free lines, polylines, then circles and arcs, each from the highest index
// down. A figure the cut leaves whole is neither replaced nor logged. The result is false at the
// first failed append, and changes made up to then stay logged in the caller's undo step.
bool CutTargetsInsideOutline(CDrawDoc& doc, const HatchEngine& constRegion,
                             const InsideCutTargets& t) {
  // The clip writes the engine's result buffer only.
  HatchEngine& region = const_cast<HatchEngine&>(constRegion);
  const DocLines lines(doc);
  for (auto it = t.lines.rbegin(); it != t.lines.rend(); ++it) {
    const int index = *it;
    // A segment is cut with its polyline, below.
    if (!lines.Has(index) || lines.OwnerOf(index) >= 0) continue;
    // A copy, because the record is marked deleted and others are appended while its attributes
    // are still needed.
    const tagFIGLINE rec = lines.Record(index);
    if (rec.head.state < 0) continue;
    const std::vector<tagBLINE> pieces = KeptPieces(region, rec.line);
    if (pieces.size() == 1 && GeoLinesEqual(&pieces[0], &rec.line)) continue;
    // For a line entirely inside the region the list of pieces is empty: it is deleted and nothing
    // takes its place.
    doc.RecordLineChange(UNDO_DELETED, index);
    for (const tagBLINE& p : pieces)
      if (AddLine(doc, rec, p) == -1) return false;
  }

  for (auto it = t.polylines.rbegin(); it != t.polylines.rend(); ++it) {
    const int index = *it;
    if (index < 0 || index >= doc.m_Polylines.Count()) continue;
    const tagFIGPOLY poly = *doc.GetPolylineAt(index);
    if (poly.head.state < 0) continue;
    const int n = static_cast<int>(FigArrayCount(poly.nPoints, poly.points));
    // The pieces take the attributes of their segments, where there are
    // segments, else the polyline's.
    std::vector<tagFIGHEAD> heads;
    // Gathered before the polyline is logged deleted, in the order of the point pairs below.
    lines.ForEachSegmentOf(index, [&](const LineView& s) { heads.push_back(s.head); });
    std::vector<tagFIGLINE> segs;
    bool touched = false;
    for (int i = 0; i + 1 < n; ++i) {
      tagFIGLINE rec;
      FigInitLine(&rec);
      rec.head = static_cast<std::size_t>(i) < heads.size() ? heads[static_cast<std::size_t>(i)]
                                                            : poly.head;
      // The pieces stay in the group or part of the polyline, whatever link their segment carried.
      rec.head.link = poly.head.link;
      rec.head.state = 1;
      rec.line = {poly.points[static_cast<std::size_t>(i)],
                  poly.points[static_cast<std::size_t>(i) + 1]};
      // This pass only finds out whether any segment is affected; the pieces are computed again
      // when they are added.
      const std::vector<tagBLINE> pieces = KeptPieces(region, rec.line);
      if (pieces.size() != 1 || !GeoLinesEqual(&pieces[0], &rec.line)) touched = true;
      // Untouched segments are collected too, since the polyline is replaced as a whole: if one of
      // three segments is crossed, the other two also come back as separate lines.
      segs.push_back(rec);
    }
    if (!touched) continue;
    doc.RecordPolylineChange(UNDO_DELETED, index);
    for (const tagFIGLINE& s : segs)
      if (!AddOutsidePieces(doc, region, s)) return false;
  }

  std::vector<ArcPiece> pieces;
  for (auto it = t.circles.rbegin(); it != t.circles.rend(); ++it) {
    const int index = *it;
    if (index < 0 || index >= doc.m_Circles.Count()) continue;
    const tagFIGCIRC rec = *doc.GetCircleAt(index);
    if (rec.head.state < 0) continue;
    tagBCIRC g;
    if (!doc.GetCircleGeometry(index, &g)) continue;
    // A sweep of zero or less stands for a full circle here. Start and sweep are then set to 0 and
    // 360 so that the comparison below has one form to deal with.
    const bool full = g.sweep >= 360.0 - 1e-9 || g.sweep <= 0;
    if (full) {
      g.start = 0;
      g.sweep = 360.0;
    }
    // Outside pieces; the pieces along the outline (its own figures) stay.
    const int n = ClipCircleToOutline(region, g, 0, &pieces, kOnOutlineOutside);
    // A single piece with the same sweep may be the untouched figure: an arc from 30 with sweep 90
    // comes back as 30 to 120, and 120 - 30 - 90 is 0.
    if (n == 1 && std::fabs(pieces[0].second - pieces[0].first - g.sweep) < kSame) {
      const double from = std::fabs(GeoNormalizeAngle(pieces[0].first) - GeoNormalizeAngle(g.start));
      // A full circle is the same from any start, so its start is not compared. The second limit
      // covers the wrap at zero: 359.9999 against 0.0001 differs by 359.9998, yet both are the
      // same direction.
      if (full || from < kSame || from > 360.0 - kSame) continue;
    }
    doc.RecordCircleChange(UNDO_DELETED, index);
    for (const ArcPiece& p : pieces) {
      tagFIGCIRC copy = rec;
      copy.head.state = 1;
      copy.circ.start = GeoNormalizeAngle(p.first);
      // Taken from the unnormalised ends, so passing 360 does no harm: a piece from 370 to 400 is
      // stored with start 10 and sweep 30.
      copy.circ.sweep = p.second - p.first;
      const int i = doc.AppendCircle(&copy);
      if (i < 0) return false;
      doc.RecordCircleChange(UNDO_ADDED, i);
    }
  }
  return true;
}

// ---- the commands ---------------------------------------------------------------------------

InsideCutCommands::InsideCutCommands(CommandEngine& engine, SnapEngine& snap,
                                     DocSelection& selection)
    : CommandSet(engine, snap, selection),
      m_outline(std::make_unique<HatchCommands>(engine, snap, selection)) {}

InsideCutCommands::~InsideCutCommands() = default;

// The chain belongs to the hatch helper, so figures picked here are the ones its BuildChainOutline
// later joins.
OutlineChain& InsideCutCommands::Chain() { return m_outline->Chain(); }

const std::vector<int>& InsideCutCommands::CommandIds() {
  static const std::vector<int> ids = {kInsideCut, ID_CUT_BY_OUTLINE_LINES,
                                       ID_CUT_BY_OUTLINE_POINTS, ID_AUTO_CUT};
  return ids;
}

std::size_t InsideCutCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The table supplies the handler names; a name not served here gets an empty handler.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnInsideCut") return [this] { OnInsideCut(); };
    if (name == "OnCutByOutlineLines") return [this] { OnCutByOutlineLines(); };
    if (name == "OnCutByOutlinePoints") return [this] { OnCutByOutlinePoints(); };
    if (name == "OnAutoCut") return [this] { OnAutoCut(); };
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::CutByOutlineLines, [this](CommandEngine&, int e) { StepCutByOutlineLines(e); });
  steps.Set(StepId::CutByOutlinePoints,
            [this](CommandEngine&, int e) { StepCutByOutlinePoints(e); });
  steps.Set(StepId::AutoCut, [this](CommandEngine&, int e) { StepAutoCut(e); });
  return n;
}

// Called at each step of the two chain commands, so a changed snap radius or line length takes
// effect at the next event.
void InsideCutCommands::SyncChainSettings() {
  Chain().snapTolerance = m_engine.snapRadius;
  Chain().longLine = m_engine.longLineLength;
}

bool InsideCutCommands::Begin(int command, int prompt, int drag) {
  if (!StartCommand(command)) return false;
  if (command == ID_CUT_BY_OUTLINE_LINES) Doc().StatusNotice(kHintCtrlPick, 2);
  m_engine.SetCommandPrompt(prompt, 1, 0, drag, 0);
  ShowCommandStrip(command);
  return true;
}

void InsideCutCommands::OnInsideCut() {
  // The way is added to the id of the lines command, so way 1 posts the id right after it and the
  // two must stay consecutive. A value outside 0 to 1 counts as 0.
  int way = OptionBarValues().nInsideCutWay;
  if (way < 0 || way > 1) way = 0;
  m_engine.Host().PostCommand(ID_CUT_BY_OUTLINE_LINES + way);
}

void InsideCutCommands::OnCutByOutlineLines() {
  // In trace mode the lines command runs as the traced one, with that command's id and step.
  if (m_engine.bTraceMode) {
    OnAutoCut();
    return;
  }
  Begin(ID_CUT_BY_OUTLINE_LINES, kPromptLines, kDragPick);
}

void InsideCutCommands::OnCutByOutlinePoints() {
  Begin(ID_CUT_BY_OUTLINE_POINTS, kPromptPoints, kDragPoint);
}

void InsideCutCommands::OnAutoCut() { Begin(ID_AUTO_CUT, kPromptTraced, kDragPick); }

// Turns the pick lists into sorted index lists without duplicates, the order
// CutTargetsInsideOutline relies on to walk from the highest index down.
InsideCutTargets InsideCutCommands::PrepareOutlineCutPicks() {
  CDrawDoc& d = Doc();
  const PickLists& L = m_sel.lists;
  InsideCutTargets t;
  auto sortedUnique = [](std::vector<int>* v) {
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
  };
  for (const auto& it : L.lines)
    if (it.kind > 0 && it.index >= 0) t.lines.push_back(it.index);
  sortedUnique(&t.lines);
  for (const auto& it : L.polylines)
    if (it.kind > 0 && it.index >= 0) t.polylines.push_back(it.index);
  const DocLines lines(d);
  // A picked segment brings in its whole polyline. Its own index stays among the lines, where the
  // cut skips it because it has an owner. Segments 4 and 5 of polyline 2 add 2 twice, hence the
  // second sorting.
  for (int i : t.lines) {
    const int owner = lines.OwnerOf(i);
    if (owner >= 0) t.polylines.push_back(owner);
  }
  sortedUnique(&t.polylines);
  for (const auto& it : L.circles)
    if (it.kind > 0 && it.index >= 0) t.circles.push_back(it.index);
  sortedUnique(&t.circles);
  return t;
}

bool InsideCutCommands::CutInsideOutline(HatchEngine& region) {
  CDrawDoc& d = Doc();
  // Lives until the function returns, so the changes to all the figures fall under one guard.
  UndoStepGuard step(d);
  tagBPOINT lo, hi;
  region.GetHatchOutlineBounds(&lo, &hi);
  if (lo.x <= hi.x && lo.y <= hi.y) {
    SelectionKeeper keep(m_sel, m_engine);
    SelectionSettings& s = m_sel.Settings();
    // Figures that only cross the box are needed too: a long line through the outline can have
    // both ends outside it.
    s.nAreaMode = kAreaPartly;
    // Grouped figures are taken one by one, as free ones (a group taken as
    // a unit would pass only the members the pick filter names, and the cut
    // runs without one); parts only as a whole, which a cut cannot take:
    // they stay, with the status warning.
    d.m_bGroupPick = 0;
    s.nPickCheckMode = 3;
    s.bTogglePicks = 0;
    s.bAddMode = 1;
    s.bKeepPicked = 1;
    s.nLineMatchMode = 2;
    d.ResetGroupPartMarks(FIG_GROUP | FIG_PART);
    // The box only gathers candidates. A figure in the box but clear of the outline comes back
    // whole from the clip and is left alone.
    m_sel.SelectInArea(kMaskCut, &lo, &hi);
  }
  const InsideCutTargets t = PrepareOutlineCutPicks();
  return CutTargetsInsideOutline(d, region, t);
}

namespace {

// Gives the positive result of the outline build, or -1 when there are no elements or no outline
// comes of them. Callers cut only on a positive result.
int PrepareRegion(HatchEngine& region, const std::vector<tagHATCHEDGE>& el) {
  if (el.empty()) return -1;
  const int n = region.BuildHatchOutline(el.data(), static_cast<int>(el.size()), 0);
  if (n <= 0) return -1;
  region.AllocHatchRegionBuffers();
  // Two values per counted element and four spare: n = 4 gives 12.
  region.ClipBuffer().assign(2 * static_cast<std::size_t>(n) + 4, 0.0);
  return n;
}

}  // namespace

bool InsideCutCommands::FinishOutlineCut() {
  const bool close = OptionBarValues().bCloseOutline != 0;
  // The close request is good for one attempt: it is cleared as soon as it is read, whatever the
  // outcome.
  OptionBarValues().bCloseOutline = 0;
  if (close && Chain().Count() < 2) return false;
  m_outline->SetCloseRequest(close);
  std::vector<tagHATCHEDGE> el;
  const int r = m_outline->BuildChainOutline(&el);
  // Withdrawn before the result is looked at, so that the early return cannot leave the request
  // set in the helper.
  m_outline->SetCloseRequest(false);
  // On false the chain and its picks stay as they are and the callers keep their step, so the user
  // can go on adding figures.
  if (r < 0) return false;
  HatchEngine region;
  if (PrepareRegion(region, el) > 0) CutInsideOutline(region);
  region.ClearHatchEdges();
  Chain().Clear();
  m_sel.lists.ClearAllPicks(true);
  return true;
}

void InsideCutCommands::PromptLines() {
  Doc().StatusNotice(kHintCtrlPick, 2);
  const int step = StepRef();
  // The last argument becomes 1 from step 2, that is, once the chain holds a figure.
  m_engine.SetCommandPrompt(kPromptLines, step, 0, kDragPick, step >= 2 ? 1 : 0);
}

void InsideCutCommands::PromptTraced() {
  const int step = StepRef();
  m_engine.SetCommandPrompt(kPromptTraced, step, 0, kDragPick, step >= 2 ? 1 : 0);
}

void InsideCutCommands::PromptPoints() {
  const int step = StepRef();
  // Step is one more than the number of corners. The last argument becomes 1 at step 4, with three
  // corners placed, the fewest FinishPointOutline cuts with.
  if (step <= 1) m_engine.SetCommandPrompt(kPromptPoints, 1, 0, kDragPoint, 0);
  else m_engine.SetCommandPrompt(kPromptPoints, step, 0, kDragLine, step >= 4 ? 1 : 0);
}

void InsideCutCommands::StepCutByOutlineLines(int event) {
  int& step = StepRef();
  SyncChainSettings();
  // The options are read in first because FinishOutlineCut looks at the close choice.
  if (event == kEventPoint || event == kEventFinish) TakeOptions();
  if (event == kEventPoint) {
    int kind = 0;
    const tagBPOINT p = m_engine.State().clickPoint;
    const bool ctrl = m_engine.Host().IsKeyDown(kKeyControl);
    const int index = m_engine.PickEntity(p, CmdPickMaskByCtrl(ctrl), &kind);
    // The step follows the chain's count, so a figure the chain refuses leaves it unchanged.
    if (index >= 0 && Chain().AddChainElement(step, kind, index, p, false) == kChainAdded)
      step = Chain().Count() + 1;
  } else if (event == kEventFinish) {
    if (FinishOutlineCut()) step = 1;
  } else if (event == kEventBack) {
    // With nothing picked, back undoes the last change; otherwise it takes back a pick and the
    // chain tells which step to return to.
    if (step <= 1) UndoLast();
    else step = Chain().StepBackChainPick(1);
  } else if (event == kEventReset) {
    Chain().Clear();
    ClearAllPicks();
    step = 1;
  }
  PromptLines();
}

void InsideCutCommands::StepAutoCut(int event) {
  int& step = StepRef();
  SyncChainSettings();
  if (event == kEventPoint || event == kEventFinish) TakeOptions();
  if (event == kEventPoint) {
    int kind = 0;
    const tagBPOINT p = m_engine.State().clickPoint;
    const int index = m_engine.PickEntity(p, kMaskLinesArcs, &kind);
    // One click can add several figures to the chain, so the step comes from the trace and is not
    // counted up here.
    if (index >= 0) step = TraceHatchOutline(Chain(), kind, index, p, false);
  } else if (event == kEventFinish) {
    if (FinishOutlineCut()) step = 1;
  } else if (event == kEventBack) {
    if (step <= 1) UndoLast();
    else step = Chain().StepBackChainPick(1);
  } else if (event == kEventReset) {
    Chain().Clear();
    ClearAllPicks();
    step = 1;
  }
  PromptTraced();
}

void InsideCutCommands::FinishPointOutline() {
  PickLists& L = m_sel.lists;
  std::vector<tagBPOINT> corners;
  // The corners are copied out because ClearAllPicks below empties the marks.
  for (const auto& m : L.marks) corners.push_back(m.pt);
  HatchEngine region;
  if (corners.size() > 2) {
    std::vector<tagHATCHEDGE> el;
    auto vertex = [&el](const tagBPOINT& p) {
      tagHATCHEDGE e;
      e.state = 1;
      e.kind = static_cast<std::uint8_t>(HATCHEDGE_VERTEX);
      e.edge = 1;
      e.x = p.x;
      e.y = p.y;
      el.push_back(e);
    };
    for (const tagBPOINT& p : corners) vertex(p);
    // The ring is closed by repeating the first corner: four separate clicks give five vertices.
    // When the last click already fell on the first corner nothing is added.
    if (!GeoPointsEqual(&corners.front(), &corners.back())) vertex(corners.front());
    if (PrepareRegion(region, el) > 0) CutInsideOutline(region);
  }
  // Has to come before the dotted lines are added, as it would remove them again. It also runs
  // with fewer than three corners, where nothing is cut and the command starts over.
  ClearAllPicks();
  // The outline stays shown dotted until the next click.
  for (const tagBLINE& l : region.Lines()) L.AddPickedTempLine(l);
  // Only now, since the loop above still reads the region's lines.
  region.ClearHatchEdges();
  StepRef() = 1;
}

void InsideCutCommands::StepCutByOutlinePoints(int event) {
  int& step = StepRef();
  PickLists& L = m_sel.lists;
  if (event == kEventPoint) {
    // Removes the dotted outline left by the previous cut before a new one is begun.
    if (step <= 1) ClearAllPicks();
    tagBPOINT p;
    const int snapKind = Snapped(&p);
    const std::size_t before = L.marks.size();
    // True means this point completed the outline, and the cut follows at once. Otherwise the step
    // advances only if a mark was really added, so a refused point changes nothing.
    if (m_outline->AddOutlinePoint(p, snapKind)) {
      FinishPointOutline();
    } else if (L.marks.size() > before) {
      step = static_cast<int>(L.marks.size()) + 1;
    }
  } else if (event == kEventFinish) {
    FinishPointOutline();
  } else if (event == kEventBack) {
    if (step <= 1) {
      ClearAllPicks();
      UndoLast();
    } else {
      RemoveLastMark();
      --step;
      // Each corner after the first brought a line with it, which goes with its mark. Once the
      // first mark is removed, no line is left to unpick.
      if (!L.marks.empty()) L.UnpickLastLine();
    }
  } else if (event == kEventReset) {
    ClearAllPicks();
    step = 1;
  }
  PromptPoints();
}

}  // namespace tv
