// The chamfer and round-corner commands.

#include "cad/commands/corner_commands.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "cad/commands/trim_commands.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/command_settings.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_corner.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_measure.h"

namespace tv {

// Cuts or rounds the corner between two picked figures. The handlers start a command and show its
// prompt and strip; step 1 marks the base, and step 2 passes the second figure to ChamferSecond or
// RoundSecond. These work from the corner settings, append changed copies while the originals
// still stand, then dissolve owning polylines and log the exchange as one undo step. The base
// travels between the steps in the shared pick lists, and lastCreated remembers it so that a step
// back can take it up again.
void TakeCornerOptions(CornerSettings& s, const OptionValues& v) {
  s.ChamferMethod = v.chamferMethod;
  s.ChamferAngle = v.chamferAngle;
  if (v.chamferMethod % 2 == 0) {
    s.ChamferLength = v.chamferLength;
  } else {
    s.ChamferLength = v.chamferPair[0];
    s.ChamferLength2 = v.chamferPair[1];
  }
  s.CornerChangeFirst = v.bCornerChangeFirst;
  s.RoundRadius = v.filletRadius;
  s.RoundReverse = v.bReverseFillet;
}

// Gives a new figure the look of an existing one. With equal kinds the whole record is copied,
// geometry included; otherwise the target gets the attributes and keeps its default geometry, so
// the caller must set it. Only the output pointer for targetKind is written, so the other may be
// null. A missing entity throws.
int MakeRecordFromEntity(int index, int sourceKind, tagFIGLINE* lineOut, CDrawDoc& doc,
                         int targetKind, tagFIGCIRC* circOut) {
  const bool fromLine = sourceKind == FIG_LINE;
  const DocLines lines(doc);
  if (fromLine ? !lines.Has(index) : !doc.m_Circles.Has(index))
    throw std::invalid_argument("no entity to copy the record from");
  if (targetKind == FIG_LINE) {
    if (fromLine) {
      *lineOut = lines.Record(index);
    } else {
      tagFIGLINE rec;
      rec.head.state = 1;
      FigAssignAttrs(&rec.head, &doc.GetCircleAt(index)->head);
      *lineOut = rec;
    }
  } else if (fromLine) {
    tagFIGCIRC rec;
    rec.head.state = 1;
    FigAssignAttrs(&rec.head, &lines[index].head);
    *circOut = rec;
  } else {
    *circOut = *doc.GetCircleAt(index);
  }
  return 1;
}

namespace {

// Lengths, radii and angles below this count as not set: a radius of 0.0005 gives a plain corner
// without an arc.
constexpr double kMin = 0.001;
// Prompts.
constexpr int kPromptChamfer = 465;
constexpr int kPromptChamferBase = 466;
constexpr int kPromptRound = 467;
constexpr int kPromptRoundBase = 468;
constexpr int kDragCorner = 13;
// Pick masks: lines (polyline segments too); lines and circles/arcs.
constexpr int kMaskLines = 2;
constexpr int kMaskLinesCircles = 0x12;

// The point at distance d from x along line toward p.
tagBPOINT Setback(const tagBLINE& line, const tagBPOINT& x, const tagBPOINT& p, double d) {
  tagBPOINT q;
  GeoPointAlong(&line, &x, &p, d, &q);
  return q;
}

// Methods 0 and 2: the chamfer from Q1 at the set angle to line b; false
// when there is none.
bool ChamferByAngle(const tagBLINE& a, const tagBLINE& b, const tagBPOINT& x, const tagBPOINT& p1,
                    const tagBPOINT& p2, double l1, double angle, tagBPOINT* q1, tagBPOINT* q2) {
  *q1 = Setback(a, x, p1, l1);
  // Runs from Q1 back to the corner, so the set angle is measured at Q1 against the part that is
  // cut away.
  const tagBLINE toCorner{*q1, x};
  const double t = GeoLineAngle(&toCorner);
  // The side on which the second line was picked decides the sign, so the ray leans toward the
  // picked part.
  const double dir = GeoIsRightOfLine(&p2, &toCorner) ? t - angle : t + angle;
  tagBLINE ray;
  // The length 100 has no effect on the result, because the ray is intersected as an infinite
  // line.
  GeoLineFromPointAngle(q1, dir, 100, &ray);
  if (!GeoIntersectInfiniteLines(&ray, &b, q2)) return false;
  // The infinite lines can also meet beyond the corner. A Q2 on the other side of a than the pick
  // is refused.
  return GeoIsRightOfLine(q2, &a) == GeoIsRightOfLine(&p2, &a);
}

}  // namespace

CornerCommands::CornerCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& CornerCommands::CommandIds() {
  static const std::vector<int> ids = {ID_CHAMFER, ID_ROUND_CORNER};
  return ids;
}

std::size_t CornerCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnChamfer") return [this] { OnChamfer(); };
    if (name == "OnRoundCorner") return [this] { OnRoundCorner(); };
    // Names other than these two are left without a handler from here.
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::Chamfer, [this](CommandEngine&, int e) { StepChamfer(e); });
  steps.Set(StepId::RoundCorner, [this](CommandEngine&, int e) { StepRoundCorner(e); });
  return n;
}

// The hook, when set, takes the place of the document's own conversion.
double CornerCommands::Len(double v) const {
  if (m_hooks.unitToDrawing) return m_hooks.unitToDrawing(v);
  return DocLength(v);
}

void CornerCommands::Prompt(bool chamfer) {
  const int step = StepRef();
  const int numbered = chamfer ? kPromptChamfer : kPromptRound;
  // When both figures change, one numbered prompt serves both steps. Otherwise the base is only a
  // reference, and step 1 has a prompt of its own.
  if (m_engine.Settings().corner.CornerChangeFirst)
    m_engine.SetCommandPrompt(numbered, step, 2, kDragCorner, 0);
  else
    m_engine.SetCommandPrompt(
        step <= 1 ? (chamfer ? kPromptChamferBase : kPromptRoundBase) : numbered, 0, 0, kDragCorner,
        0);
}

void CornerCommands::OnChamfer() {
  if (m_hooks.takeModes) m_hooks.takeModes();
  // Choosing the command again while it runs does not restart it, so the step and the base stay;
  // only prompt and strip are refreshed. The modes are taken first because the strip depends on
  // the method.
  if (m_engine.nCommand != ID_CHAMFER) {
    if (!StartCommand(ID_CHAMFER)) return;
  }
  Prompt(true);
  // The even methods have the angle strip, the odd ones the pair strip.
  m_engine.ShowOptionBar(m_engine.Settings().corner.ChamferMethod % 2 ? 586 : 585, 0, 0);
}

void CornerCommands::OnRoundCorner() {
  if (m_hooks.takeModes) m_hooks.takeModes();
  if (m_engine.nCommand != ID_ROUND_CORNER) {
    if (!StartCommand(ID_ROUND_CORNER)) return;
  }
  Prompt(false);
  ShowCommandStrip(ID_ROUND_CORNER);
}

// Returns the index of the free line that the segment has become. A negative result means the
// polyline could not be taken apart, and callers must then withdraw their new figures.
int CornerCommands::DissolveOwner(int index) {
  // As every command that edits one segment: the polyline is erased from
  // the view and its other segments are drawn as the free lines they become.
  DissolvePolylineKeepLines(Doc(), index, 0);
  return DocLines(Doc()).FreeLineOf(index);
}

// ---- chamfer ----------------------------------------------------------------------------------

void CornerCommands::StepChamfer(int event) {
  // A reference into the command's state: assigning to it moves the command on.
  int& step = StepRef();
  CommandState& st = m_engine.State();
  PickLists& lists = m_sel.lists;
  if (event == kEventPoint) {
    TakeOptions();
    const tagBPOINT p = st.clickPoint;
    int kind = 0;
    const int i = m_engine.PickEntity(p, kMaskLines, &kind);
    if (i >= 0 && kind == FIG_LINE && m_sel.CheckEditable(FIG_LINE, i)) {
      if (step <= 1) {
        ClearMarks();
        // A new base ends the link to the previous corner, so a later step back will not pick that
        // base up again.
        st.lastCreated = -1;
        tagBLINE l;
        lists.PickLine(i, &l);
        Mark(p, FIG_LINE, i);
        // The second pick is accepted from here on. If ChamferSecond returns false, the step stays
        // at 2 and another line can be picked for the same base.
        step = 2;
      } else if (ChamferSecond(i, p)) {
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLast();
      // After the undo the former base is a line of the document again. Picking it returns the
      // user to the second pick; the existence check covers an index that no longer holds a line.
      if (st.lastCreated >= 0 && DocLines(Doc()).Has(st.lastCreated)) {
        tagBLINE l;
        lists.PickLine(st.lastCreated, &l);
        step = 2;
      }
      st.lastCreated = -1;
    } else {
      lists.UnpickLastLine();
      RemoveLastMark();
      step = 1;
    }
  }
  Prompt(true);
}

// Joins the line at index to the marked base. False refuses the pick and keeps the base; true ends
// the pair, even if nothing was changed. Each false return comes before the first append, so a
// refused pick leaves the document as it was.
bool CornerCommands::ChamferSecond(int index, const tagBPOINT& p2) {
  PickLists& lists = m_sel.lists;
  if (lists.marks.empty()) return false;
  const int base = lists.marks[0].index;
  CDrawDoc& d = Doc();
  const DocLines docLines(d);
  if (!docLines.Has(base)) return false;
  tagBLINE a = docLines.Line(base);
  // Searches from the end, so the latest highlighted copy of the base wins over the stored record.
  for (std::size_t n = lists.lines.size(); n-- > 0;)
    if (lists.lines[n].kind > 0 && lists.lines[n].index == base) {
      a = lists.lines[n].line;
      break;
    }
  const tagBPOINT p1 = lists.marks[0].pt;
  const tagBLINE b = docLines.Line(index);
  tagBPOINT x;
  // The same line twice or two parallel lines have no corner.
  if (index == base || !GeoIntersectInfiniteLines(&a, &b, &x)) return false;

  double l1 = Len(m_engine.Settings().corner.ChamferLength);
  bool has1 = false, has2 = false;
  tagBPOINT q1{}, q2{};
  std::vector<tagBLINE> added;
  if (m_engine.Settings().corner.ChamferMethod % 2 == 0) {
    const double angle = m_engine.Settings().corner.ChamferAngle;
    if (l1 >= kMin && std::fabs(angle) >= kMin) {
      bool ok = ChamferByAngle(a, b, x, p1, p2, l1, angle, &q1, &q2);
      if (ok && m_engine.Settings().corner.ChamferMethod == 0) {
        // Once more with the setback scaled so that the chamfer line gets
        // the set length.
        const double c = GeoDistance(&q1, &q2);
        // The chamfer grows in proportion to its setback, so one correction is enough. If setback
        // 10 gives a line of 20 and 10 is wanted, 10 * 10 / 20 = 5 gives a line of 10. A zero
        // length yields 0, which the next test refuses.
        l1 = c > 0 ? l1 * l1 / c : 0;
        ok = l1 >= kMin && ChamferByAngle(a, b, x, p1, p2, l1, angle, &q1, &q2);
      }
      // Without a valid chamfer both flags stay false, and the lines are brought to the plain
      // corner below.
      if (ok) {
        has1 = has2 = true;
        added.push_back({q1, q2});
      }
    }
  } else {
    // The two setbacks are independent. If just one is set, that line ends at its setback, the
    // other at the corner, and no joining line is made.
    const double l2 = Len(m_engine.Settings().corner.ChamferLength2);
    if (l1 >= kMin) {
      has1 = true;
      q1 = Setback(a, x, p1, l1);
    }
    if (l2 >= kMin) {
      has2 = true;
      q2 = Setback(b, x, p2, l2);
    }
    if (has1 && has2) {
      if (m_engine.Settings().corner.ChamferMethod == 1) {
        added.push_back({q1, q2});
      } else {
        // Makes a notch from two lines parallel to a and b. With the corner at (0, 0), a along x,
        // b along y, l1 = 3 and l2 = 2, Q1 is (3, 0), Q2 is (0, 2) and they meet at (3, 2).
        tagBLINE a2, b2;
        GeoOffsetLine(&a, GeoIsRightOfLine(&q2, &a) ? GEO_SIDE_RIGHT : GEO_SIDE_LEFT, l2, &a2);
        GeoOffsetLine(&b, GeoIsRightOfLine(&q1, &b) ? GEO_SIDE_RIGHT : GEO_SIDE_LEFT, l1, &b2);
        tagBPOINT c;
        if (!GeoIntersectInfiniteLines(&a2, &b2, &c)) return false;
        added.push_back({q1, c});
        added.push_back({q2, c});
      }
    }
  }

  // The trimmed lines: the base (when it changes too), then the second.
  struct Item {
    int index;
    tagBLINE line;
    tagBPOINT pick;
    // q may be used only when this is true; otherwise the line is cut at the corner, and pick is
    // passed along for the cut.
    bool has;
    tagBPOINT q;
  };
  std::vector<Item> items;
  if (m_engine.Settings().corner.CornerChangeFirst) items.push_back({base, a, p1, has1, q1});
  items.push_back({index, b, p2, has2, q2});

  CommandState& st = m_engine.State();
  std::vector<std::pair<int, int>> replaced;  // old, new
  std::vector<int> made;
  bool failed = false;
  for (std::size_t k = 0; k < items.size() && !failed; ++k) {
    const Item& it = items[k];
    tagBLINE out = it.line;
    if (it.has) GeoTrimLineFromCorner(&it.line, &out, &it.q, &x);
    else GeoCutLineAtPoint(&it.line, &out, &x, 1, &it.pick);
    // A line that already ends in the right place gets no new record and no undo entry.
    if (GeoLinesEqual(&out, &it.line)) continue;
    tagFIGLINE rec;
    // The full copy carries the attributes over; only the geometry is replaced after it.
    MakeRecordFromEntity(it.index, FIG_LINE, &rec, d, FIG_LINE, nullptr);
    rec.line = out;
    const int n = d.AppendLine(&rec);
    if (n < 0) {
      failed = true;
      break;
    }
    replaced.emplace_back(it.index, n);
    // This is the old index of the base, not the new line, because the undo brings the old one
    // back for a further pick.
    if (k == 0) st.lastCreated = base;
  }
  for (const tagBLINE& l : added) {
    if (failed) break;
    tagFIGLINE rec;
    // The joining lines take the attributes of the base, even when the base itself is not changed.
    MakeRecordFromEntity(base, FIG_LINE, &rec, d, FIG_LINE, nullptr);
    rec.line = l;
    const int n = d.AppendLine(&rec);
    if (n < 0) break;
    made.push_back(n);
  }
  lists.ClearPickedLines(true);
  lists.circles.Clear(true);
  // Leaves before the guard, so an attempt without effect opens no undo step.
  if (replaced.empty() && made.empty()) {
    RemoveLastMark();
    return true;
  }
  UndoStepGuard undo(d);
  // The changed lines as free lines now (both can be segments of one
  // polyline).  A polyline that could not be taken apart keeps its segment,
  // and the new lines go again.
  std::vector<int> freed;
  // All owners are dissolved before anything is logged, so a failure can still be answered by
  // withdrawing the new lines. freed[k] belongs to replaced[k], and the two must stay in step.
  for (const auto& [oldIndex, newIndex] : replaced) freed.push_back(DissolveOwner(oldIndex));
  if (std::find(freed.begin(), freed.end(), -1) != freed.end()) {
    for (const auto& [oldIndex, newIndex] : replaced) d.SetFigState(newIndex, FIG_LINE, -1);
    for (int n : made) d.SetFigState(n, FIG_LINE, -1);
    return true;
  }
  for (std::size_t k = 0; k < replaced.size(); ++k)
    d.RecordLineReplace(freed[k], replaced[k].second);
  // Joining lines replace nothing and are logged as additions.
  for (int n : made) d.RecordLineChange(UNDO_ADDED, n);
  return true;
}

// ---- round corner ------------------------------------------------------------------------------

void CornerCommands::StepRoundCorner(int event) {
  int& step = StepRef();
  CommandState& st = m_engine.State();
  PickLists& lists = m_sel.lists;
  if (event == kEventPoint) {
    TakeOptions();
    const tagBPOINT p = st.clickPoint;
    int kind = 0;
    const int i = m_engine.PickEntity(p, kMaskLinesCircles, &kind);
    if (i >= 0 && (kind == FIG_LINE || kind == FIG_CIRCLE) && m_sel.CheckEditable(kind, i)) {
      if (step <= 1) {
        ClearMarks();
        Mark(p, kind, i);
        st.lastCreated = -1;
        // Must follow Mark, since it takes the figure from mark 0.
        lists.RepickFromMark(0);
        step = 2;
      } else if (RoundSecond(kind, i, p)) {
        step = 1;
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLast();
      // The base is picked again through its mark, so the mark must still be there as well as the
      // remembered index.
      if (st.lastCreated >= 0 && !lists.marks.empty()) {
        lists.RepickFromMark(0);
        step = 2;
      }
      st.lastCreated = -1;
    } else {
      // The kind is read from the mark, so the marks can be cleared only afterwards.
      if (!lists.marks.empty()) lists.UnpickLastOfKind(lists.marks[0].kind);
      ClearMarks();
      step = 1;
    }
  }
  Prompt(false);
}

// Rounds the corner between the marked base and a second line or circle. As in ChamferSecond,
// false refuses the pick before anything is stored, and true ends the pair. In the arrays below,
// slot 0 is the base and slot 1 the second figure.
bool CornerCommands::RoundSecond(int kind1, int index1, const tagBPOINT& p1) {
  PickLists& lists = m_sel.lists;
  if (lists.marks.empty()) return false;
  const tagPICKMARK m0 = lists.marks[0];
  // Kind and index are compared together, because a line and a circle can have the same index.
  if (m0.kind == kind1 && m0.index == index1) return false;
  CDrawDoc& d = Doc();
  const DocLines docLines(d);
  if (m0.kind == FIG_LINE ? !docLines.Has(m0.index)
                          : (m0.kind != FIG_CIRCLE || !d.m_Circles.Has(m0.index)))
    return false;
  const int kinds[2] = {m0.kind, kind1};
  const int indices[2] = {m0.index, index1};
  const tagBPOINT picks[2] = {m0.pt, p1};
  tagBLINE lines[2]{};
  tagBCIRC circles[2]{};
  // The base from its highlight, the second from its record.
  if (kinds[0] == FIG_LINE) {
    lines[0] = docLines.Line(indices[0]);
    for (std::size_t n = lists.lines.size(); n-- > 0;)
      if (lists.lines[n].kind > 0 && lists.lines[n].index == indices[0]) {
        lines[0] = lists.lines[n].line;
        break;
      }
  } else {
    circles[0] = d.GetCircleAt(indices[0])->circ;
    for (std::size_t n = lists.circles.size(); n-- > 0;)
      if (lists.circles[n].kind > 0 && lists.circles[n].index == indices[0]) {
        circles[0] = lists.circles[n].circ;
        break;
      }
  }
  if (kinds[1] == FIG_LINE) lines[1] = docLines.Line(index1);
  else circles[1] = d.GetCircleAt(index1)->circ;

  tagBPOINT x;
  if (!GeoIntersectElementPair(kinds, lines, circles, &picks[0], &x)) return false;
  const double radius = m_engine.Settings().corner.RoundRadius;
  bool fillet = false;
  tagBCIRC arc{}, wide{};
  tagBPOINT tangents[2], wideTangents[2];
  // Without a usable radius fillet stays false, and the figures are cut at their intersection x.
  if (radius >= kMin) {
    const double r = Len(radius);
    if (!GeoFilletArc(picks, kinds, lines, circles, &arc, tangents, r)) return false;
    const bool anyCircle = kinds[0] == FIG_CIRCLE || kinds[1] == FIG_CIRCLE;
    // A second fillet, larger by 0.5, touches the circle a little further along. That point later
    // tells the arc cut which side to work on; two lines do not need it.
    if (anyCircle && !GeoFilletArc(picks, kinds, lines, circles, &wide, wideTangents, r + 0.5))
      return false;
    fillet = true;
  }
  tagFIGCIRC filletRec;
  if (fillet) {
    MakeRecordFromEntity(indices[0], kinds[0], nullptr, d, FIG_CIRCLE, &filletRec);
    filletRec.circ = arc;
    // Only the stored record is flipped. arc itself stays as it was, because the cuts below still
    // intersect with it.
    if (m_engine.Settings().corner.RoundReverse) GeoArcFlipOverChord(&arc, &filletRec.circ);
  }

  CommandState& st = m_engine.State();
  struct Done {
    int kind, oldIndex, newIndex;
  };
  std::vector<Done> done;
  bool failed = false;
  // Starts at the base or at the second figure, depending on whether the base may change.
  const int first = m_engine.Settings().corner.CornerChangeFirst ? 0 : 1;
  for (int k = first; k < 2 && !failed; ++k) {
    if (kinds[k] == FIG_LINE) {
      tagBLINE out = lines[k];
      if (fillet) GeoTrimLineFromCorner(&lines[k], &out, &tangents[k], &x);
      else GeoCutLineAtPoint(&lines[k], &out, &x, 1, &picks[k]);
      tagFIGLINE rec;
      MakeRecordFromEntity(indices[k], FIG_LINE, &rec, d, FIG_LINE, nullptr);
      rec.line = out;
      const int n = d.AppendLine(&rec);
      if (n < 0) failed = true;
      else done.push_back({FIG_LINE, indices[k], n});
    } else if (circles[k].sweep < 360.0) {
      // These values serve the plain corner: cut at x, with the pick naming the side. Full circles
      // do not come here and stay whole.
      tagBPOINT y = x, z = picks[k];
      if (fillet) {
        tagBPOINT pts[2];
        // Where the fillet meets the arc, and the side beyond it.
        if (GeoIntersectArcs(&arc, &circles[k], pts) > 0) y = pts[0];
        else y = tangents[k];
        if (GeoIntersectArcs(&wide, &circles[k], pts) > 0) z = pts[0];
        else z = wideTangents[k];
      }
      tagBCIRC out;
      // Stays -1 when the cut gives no arc. The entry is still noted, and the old arc is then
      // logged as deleted with nothing in its place.
      int n = -1;
      if (GeoCutArcAtPoint(&circles[k], 1, &y, &z, &out)) {
        tagFIGCIRC rec;
        MakeRecordFromEntity(indices[k], FIG_CIRCLE, nullptr, d, FIG_CIRCLE, &rec);
        rec.circ = out;
        n = d.AppendCircle(&rec);
        if (n < 0) failed = true;
      }
      if (!failed) done.push_back({FIG_CIRCLE, indices[k], n});
    }
    if (k == first) st.lastCreated = indices[0];
  }
  int filletIndex = -1;
  if (fillet && !failed) filletIndex = d.AppendCircle(&filletRec);
  lists.ClearPickedLines(true);
  lists.circles.Clear(true);
  // Nothing was made or removed, so no undo step is opened.
  if (done.empty() && filletIndex < 0) return true;
  UndoStepGuard undo(d);
  // The changed lines as free lines now (both can be segments of one
  // polyline).  A polyline that could not be taken apart keeps its segment,
  // and the new figures go again.
  bool kept = false;
  for (Done& e : done)
    if (e.kind == FIG_LINE && e.newIndex >= 0) {
      // The segment's index is replaced by that of its free line, which the undo entries below
      // must name. Circles and arcs keep their index.
      e.oldIndex = DissolveOwner(e.oldIndex);
      if (e.oldIndex < 0) kept = true;
    }
  // Nothing has been logged at this point, so setting the state of the new figures is enough to
  // withdraw them.
  if (kept) {
    for (const Done& e : done)
      if (e.newIndex >= 0) d.SetFigState(e.newIndex, e.kind, -1);
    if (filletIndex >= 0) d.SetFigState(filletIndex, FIG_CIRCLE, -1);
    return true;
  }
  // The old figure is logged as deleted before its replacement as added; an index of -1 means
  // there is no replacement.
  for (const Done& e : done) {
    if (e.kind == FIG_LINE) {
      d.RecordLineChange(UNDO_DELETED, e.oldIndex);
      if (e.newIndex >= 0) d.RecordLineChange(UNDO_ADDED, e.newIndex);
    } else {
      d.RecordCircleChange(UNDO_DELETED, e.oldIndex);
      if (e.newIndex >= 0) d.RecordCircleChange(UNDO_ADDED, e.newIndex);
    }
  }
  // The index is -1 when there was no radius, a store failed before it or the arc itself could not
  // be stored.
  if (filletIndex >= 0) d.RecordCircleChange(UNDO_ADDED, filletIndex);
  return true;
}

}  // namespace tv
