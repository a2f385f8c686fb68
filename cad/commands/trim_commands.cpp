// The envelope and the trim-at-an-intersection commands.

#include "cad/commands/trim_commands.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cad/engine/command_engine.h"
#include "cad/engine/command_settings.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_intersect.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/line_view.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "common/geometry/geo_arc.h"
#include "common/geometry/geo_intersect.h"

namespace tv {

// Just the first entry of the read-back counts: 1 stays 1, and whatever else arrives is stored as
// 2. RunEnvelope tests for 1 alone, which limits it to lines whose lineType is 0; with 2 it takes
// lines of every type.
void TakeEnvelopeOptions(EditSettings& s, const OptionValues& v) {
  s.EnvelopeLineTypes = v.envelopeLineKind[0] == 1 ? 1 : 2;
}

namespace {

constexpr int kPromptEnvelope = 469;
constexpr int kPromptTrim = 470;
constexpr int kDragPoint = 11;
constexpr int kDragRect = 27;
constexpr int kDragPick = 13;
// Lines (polyline segments too), circles and arcs, ellipses.
constexpr int kMaskTrim = 50;
// Distance in drawing units up to which two points count as one. It decides whether collinear
// lines touch, which end of a line a meeting belongs to, and which pieces are too short to keep.
constexpr double kSame = 0.001;

bool IsFull(double sweep) { return sweep >= 360.0; }

double Dist(const tagBPOINT& a, const tagBPOINT& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The position of p along the line, 0 at p1 and 1 at p2.
double Along(const tagBLINE& l, const tagBPOINT& p) {
  const double dx = l.p2.x - l.p1.x, dy = l.p2.y - l.p1.y;
  const double len2 = dx * dx + dy * dy;
  // A line without length has no direction, so each point gets position 0 instead of a division by
  // zero. Otherwise p is projected: for the line (0,0)-(10,0) and p (5,3) the result is 50 / 100 =
  // 0.5. Points beyond the ends give values below 0 or above 1.
  if (len2 <= 0) return 0;
  return ((p.x - l.p1.x) * dx + (p.y - l.p1.y) * dy) / len2;
}

// Collinear lines that overlap or share an end point.
bool OverlapOrTouch(const tagBLINE& a, const tagBLINE& b) {
  // A positive answer settles it as overlapping and 0 as not joinable. Only a negative answer goes
  // on to the end points, where one pair within kSame is enough.
  const int r = GeoLinesOverlap(&a, &b);
  if (r > 0) return true;
  if (r == 0) return false;
  for (const tagBPOINT* p : {&a.p1, &a.p2})
    for (const tagBPOINT* q : {&b.p1, &b.p2})
      if (Dist(*p, *q) <= kSame) return true;
  return false;
}

// A point of the ellipse's circle space back in drawing coordinates.
tagBPOINT FromEllipseCircle(const tagFIGELLIPSE& e, tagBPOINT p) {
  // The circle has the radius of the longer half axis, so just the shorter direction is scaled
  // down. With ratio 0.5 the point (0,10) becomes (0,5); with ratio 2 the point (10,0) becomes
  // (5,0). The scaling has to come before the tilt, because it works along the ellipse's own axes.
  if (e.ratio > 1.0) p.x /= e.ratio;
  else p.y *= e.ratio;
  const double t = e.tilt * M_PI / 180.0;
  const double c = std::cos(t), s = std::sin(t);
  return {e.arc.cx + p.x * c - p.y * s, e.arc.cy + p.x * s + p.y * c};
}

// The end of the elliptic arc nearer to x (the start on equal distances).
tagBPOINT EllipseEndNearer(const tagFIGELLIPSE& e, const tagBPOINT& x) {
  tagBCIRC c{};
  if (!FigMapToEllipseCircle(&e, &c, 0, nullptr)) return x;
  // The mapped start and sweep are degrees in circle space, so the two ends are computed there on
  // radius c.r and then brought back. The comparison with x is made in drawing coordinates, where
  // distances are not distorted by the ratio.
  const double a0 = c.start * M_PI / 180.0, a1 = (c.start + c.sweep) * M_PI / 180.0;
  const tagBPOINT s = FromEllipseCircle(e, {c.r * std::cos(a0), c.r * std::sin(a0)});
  const tagBPOINT t = FromEllipseCircle(e, {c.r * std::cos(a1), c.r * std::sin(a1)});
  return Dist(s, x) <= Dist(t, x) ? s : t;
}

struct Hit {
  tagBPOINT pt;
  double key;
};

void SortHits(std::vector<Hit>* hits) {
  std::stable_sort(hits->begin(), hits->end(),
                   [](const Hit& a, const Hit& b) { return a.key < b.key; });
}

// A line with an end inside the closed five-point area or crossing its
// outline.
bool TouchesArea(const tagBLINE& l, const tagBPOINT area[5], double rayLength) {
  // Any nonzero answer counts here, while EnvelopeBatch accepts only 1 as inside. This test merely
  // decides whether a segment takes part, so it is the more generous of the two.
  if (GeoPointInPolygon(&l.p1, area, 5, rayLength) != 0) return true;
  if (GeoPointInPolygon(&l.p2, area, 5, rayLength) != 0) return true;
  tagBPOINT x{};
  // Four edges are enough for five points, since the last point repeats the first.
  for (int i = 0; i < 4; ++i) {
    const tagBLINE edge{area[i], area[i + 1]};
    if (GeoIntersectLines(&l, &edge, &x) != GEO_CROSS_NONE) return true;
  }
  return false;
}

void AddPiece(std::vector<EnvelopeSegment>* segs, const tagBPOINT& a, const tagBPOINT& b,
              int source) {
  // Pieces shorter than kSame are dropped, so a cut that falls on the end of a line leaves no tiny
  // leftover. The push can move the vector's storage, which is why the passes below work on copies
  // of a segment's line and source, not on references.
  if (Dist(a, b) < kSame) return;
  segs->push_back({{a, b}, 3, source});
}

}  // namespace

void EnvelopeMergeCollinear(const tagBLINE& a, const tagBLINE& b, tagBLINE* out) {
  // The end points are copied before anything is written, so out may be the same object as a or b;
  // RunEnvelope relies on this to grow a line in place. For (0,0)-(10,0) and (5,0)-(15,0) the
  // farthest pair is 0 and 15, giving (0,0)-(15,0).
  const tagBPOINT p[4] = {a.p1, a.p2, b.p1, b.p2};
  int bi = 0, bj = 1;
  double best = -1;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (i == j) continue;
      const double d = Dist(p[i], p[j]);
      if (d > best) {
        best = d;
        bi = i;
        bj = j;
      }
    }
  *out = {p[bi], p[bj]};
}

int DissolvePolylineKeepLines(CDrawDoc& doc, int line, int newStep) {
  const DocLines lines(doc);
  const int poly = lines.OwnerOf(line);
  if (poly < 0 || poly >= doc.m_Polylines.Count()) return newStep;
  // A polyline that is already dissolved returns here. That makes it harmless to call this once
  // for each of several segments of the same polyline, as the envelope and the trim both do.
  if (doc.m_Polylines[poly].head.state < 0) return newStep;
  // A grouped polyline's member lists are brought up to date first, so that
  // undo puts it back into its group.
  if (doc.m_Polylines[poly].head.link > 0) doc.PickHost().UpdateGroupMembers(doc);
  // The record is logged before the state changes, and without it nothing is touched. Callers
  // notice the refusal by FreeLineOf giving a negative index, not by the return value.
  if (!doc.AddUndoRecord(FIG_POLYLINE, poly, UNDO_POLYLINE_SPLIT)) return newStep;
  IFigPainter& painter = doc.Painter();
  painter.DrawEntityAt(doc, FIG_POLYLINE, poly, false);
  // Its segment lines become free lines of the polyline's group; all but
  // the caller's are drawn as such.
  std::vector<int> others;
  // The segment indices are gathered while the polyline is still live; after SetPolylineState each
  // one is translated to its free line for drawing.
  lines.ForEachSegmentOf(poly, [&](const LineView& s) {
    if (s.index != line) others.push_back(s.index);
  });
  doc.SetPolylineState(poly, -1);
  for (int s : others) {
    const int freeLine = lines.FreeLineOf(s);
    if (freeLine >= 0 && doc.m_Lines[freeLine].head.state >= 0)
      painter.DrawEntityAt(doc, FIG_LINE, freeLine, true);
  }
  return 0;
}

int DissolvePolylineOfLine(int line, CDrawDoc& doc, int newStep) {
  return DissolvePolylineKeepLines(doc, line, newStep);
}

std::vector<EnvelopeSegment> EnvelopeBatch(const std::vector<EnvelopeSegment>& lines,
                                           const tagBPOINT area[5], double rayLength) {
  auto inside = [&](const tagBPOINT& p) { return GeoPointInPolygon(&p, area, 5, rayLength) == 1; };
  std::vector<EnvelopeSegment> segs;
  segs.reserve(lines.size() * 2);
  for (const EnvelopeSegment& s : lines) {
    EnvelopeSegment w = s;
    const bool in1 = inside(s.line.p1), in2 = inside(s.line.p2);
    if (in1 && in2) {
      w.endClass = 0;
    } else if (in1 || in2) {
      w.endClass = 1;
      // The ends are swapped so that p1 is the outside one. The passes for class 1 depend on this:
      // they hold p1 fixed and move p2. The reversed direction is also why RunEnvelope compares
      // results with the old line both ways round.
      if (in1) std::swap(w.line.p1, w.line.p2);
    } else {
      w.endClass = 2;
    }
    segs.push_back(w);
  }
  // n counts the input segments only. The outer loops stop there, so pieces appended by a pass are
  // never split again themselves, though later inner loops that run to segs.size() do see them as
  // partners. With fewer than two segments nothing can meet, and the input goes back as
  // classified.
  const std::size_t n = segs.size();
  if (n < 2) return segs;
  std::vector<Hit> hits;
  tagBPOINT x{};

  // The crossings of segment i with the other segments' infinite lines that
  // lie inside the area, keyed by `key`.
  auto infiniteHits = [&](std::size_t i, auto key) {
    // The hits list and x are shared by all passes, so each result must be used before the next
    // segment is examined. Lines moved by an earlier step still give the same crossings here,
    // because their ends only slide along their own infinite line.
    hits.clear();
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      if (GeoIntersectInfiniteLines(&segs[i].line, &segs[j].line, &x) && inside(x))
        hits.push_back({x, key(x)});
    }
    SortHits(&hits);
  };

  // Whole segments inside: from the first to the last crossing along them.
  for (std::size_t i = 0; i < n; ++i) {
    if (segs[i].endClass != 0) continue;
    const tagBLINE l = segs[i].line;
    infiniteHits(i, [&](const tagBPOINT& p) { return Along(l, p); });
    // This can shorten or lengthen the line. With the line from 0 to 10 and crossings at 2, 6 and
    // 12 the keys are 0.2, 0.6 and 1.2, and the line becomes 2 to 12. A single crossing gives no
    // second end, so the line stays.
    if (hits.size() >= 2) segs[i].line = {hits.front().pt, hits.back().pt};
  }
  // One end inside: that end goes to the farthest crossing.
  for (std::size_t i = 0; i < n; ++i) {
    if (segs[i].endClass != 1) continue;
    const tagBPOINT from = segs[i].line.p1;
    infiniteHits(i, [&](const tagBPOINT& p) { return Dist(from, p); });
    // The outside end stays put. With p1 at 0, the inside end at 7 and crossings at 5 and 9, p2
    // moves to 9; the next pass then looks for the nearest real meeting on that longer line. All
    // class 1 lines must be extended first, or two of them might not reach each other yet.
    if (!hits.empty()) segs[i].line.p2 = hits.back().pt;
  }
  // … and is cut back to the nearest crossing or corner with another.
  for (std::size_t i = 0; i < n; ++i) {
    if (segs[i].endClass != 1) continue;
    const tagBPOINT from = segs[i].line.p1;
    hits.clear();
    // The source of the partner is not checked, so segments that this pass has already cut still
    // count at their full extended length. The outcome therefore does not hinge on which of two
    // crossing lines comes first.
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i) continue;
      const int r = GeoIntersectLines(&segs[i].line, &segs[j].line, &x);
      if (r != GEO_CROSS_NONE && r != GEO_CROSS_END_ONE && inside(x))
        hits.push_back({x, Dist(from, x)});
    }
    if (hits.empty()) continue;
    SortHits(&hits);
    const int src = segs[i].source;
    // Source -1 retires the segment, and the new piece carries the original index on. If the
    // nearest meeting lies within kSame of the outside end, no piece follows and the line
    // disappears from the result.
    segs[i].source = -1;
    if (Dist(from, hits.front().pt) >= kSame) segs.push_back({{from, hits.front().pt}, 3, src});
  }
  // Both ends outside: the part between the first and the last crossing
  // inside the area is taken out.
  for (std::size_t i = 0; i < n; ++i) {
    if (segs[i].endClass != 2) continue;
    const tagBLINE l = segs[i].line;
    hits.clear();
    for (std::size_t j = 0; j < segs.size(); ++j) {
      if (j == i) continue;
      // Retired class 1 segments are passed over, as their shortened pieces at the end of the list
      // stand in for them. Retired class 2 segments still count, so two through lines crossing
      // each other are both opened whichever is handled first.
      if (segs[j].source < 0 && segs[j].endClass != 2) continue;
      const int r = GeoIntersectLines(&l, &segs[j].line, &x);
      if (r == GEO_CROSS_NONE) continue;
      if (r == GEO_CROSS_END_ONE && segs[j].endClass == 0) continue;
      if (inside(x)) hits.push_back({x, Dist(l.p1, x)});
    }
    // An opening needs two sides, so a line with one hit stays whole. With a line from 0 to 20 and
    // hits at 8 and 12, the pieces 0-8 and 12-20 replace it and the stretch between them is gone.
    if (hits.size() < 2) continue;
    SortHits(&hits);
    const int src = segs[i].source;
    segs[i].source = -1;
    AddPiece(&segs, l.p1, hits.front().pt, src);
    AddPiece(&segs, hits.back().pt, l.p2, src);
  }
  // Whole segments inside that cross another and meet others at their ends.
  for (std::size_t i = 0; i < n; ++i) {
    if (segs[i].endClass != 0 || segs[i].source < 0) continue;
    const tagBLINE l = segs[i].line;
    bool crossed = false;
    // The searches start from the opposite ends, so the first inner crossing replaces both.
    // Meetings at an end do not count as crossings; they are noted in end1 and end2, where the
    // larger code wins if several lines meet there.
    tagBPOINT nearest = l.p2, farthest = l.p1;
    double dn = Dist(l.p1, l.p2), df = 0;
    int end1 = 0, end2 = 0;
    for (std::size_t j = 0; j < segs.size(); ++j) {
      if (j == i || segs[j].source < 0) continue;
      const int r = GeoIntersectLines(&l, &segs[j].line, &x);
      if (r == GEO_CROSS_INSIDE) {
        crossed = true;
        const double d = Dist(l.p1, x);
        if (d < dn) dn = d, nearest = x;
        if (d > df) df = d, farthest = x;
      } else if (r == GEO_CROSS_ENDS || r == GEO_CROSS_END_ONE) {
        if (Dist(x, l.p1) <= kSame) end1 = std::max(end1, r);
        else if (Dist(x, l.p2) <= kSame) end2 = std::max(end2, r);
      }
    }
    // Without an inner crossing the line is already in its final form and keeps its source.
    if (!crossed) continue;
    const int src = segs[i].source;
    if (end1 == GEO_CROSS_END_ONE && end2 == GEO_CROSS_END_ONE) {
      segs[i].source = -1;
    } else if (end1 == GEO_CROSS_ENDS) {
      segs[i].source = -1;
      AddPiece(&segs, l.p1, nearest, src);
      if (end2 == GEO_CROSS_ENDS) AddPiece(&segs, farthest, l.p2, src);
    } else if (end2 == GEO_CROSS_ENDS) {
      segs[i].source = -1;
      AddPiece(&segs, farthest, l.p2, src);
    }
  }
  // Retired segments are still in the list with source -1. Callers have to pick results by source,
  // as RunEnvelope does, and one source can own no, one or two pieces.
  return segs;
}

// ---- the command family --------------------------------------------------------------------

TrimCommands::TrimCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& TrimCommands::CommandIds() {
  static const std::vector<int> ids = {ID_ENVELOPE, ID_ENVELOPE_LINES, ID_TRIM};
  return ids;
}

std::size_t TrimCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The handlers and the step functions below capture this, so the object must outlive both the
  // command map and the engine's step registry. Names that belong to other command sets get an
  // empty handler.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnEnvelope") return [this] { OnEnvelope(); };
    if (name == "OnEnvelopeLines") return [this] { OnEnvelopeLines(); };
    if (name == "OnTrim") return [this] { OnTrim(); };
    return nullptr;
  });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::Envelope, [this](CommandEngine&, int e) { StepEnvelope(e); });
  steps.Set(StepId::Trim, [this](CommandEngine&, int e) { StepTrim(e); });
  return n;
}

int TrimCommands::StoreLine(const tagFIGLINE& rec) {
  // A hook, when set, replaces the document's append entirely. Both paths must report failure with
  // a negative index, since the callers roll back on that.
  return m_hooks.appendLine ? m_hooks.appendLine(rec) : Doc().AppendLine(&rec);
}

int TrimCommands::StoreCircle(const tagFIGCIRC& rec) {
  return m_hooks.appendCircle ? m_hooks.appendCircle(rec) : Doc().AppendCircle(&rec);
}

int TrimCommands::StoreEllipse(tagFIGELLIPSE& rec) {
  return m_hooks.appendEllipse ? m_hooks.appendEllipse(rec) : Doc().AppendEllipse(&rec, true);
}

bool TrimCommands::Editable(int kind, int index) { return m_sel.CheckEditable(kind, index) != 0; }

// ---- envelope ---------------------------------------------------------------------------------

void TrimCommands::OnEnvelope() {
  if (!StartCommand(ID_ENVELOPE)) return;
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  m_engine.SetCommandPrompt(kPromptEnvelope, 1, 2, kDragPoint, 0);
  ShowCommandStrip(ID_ENVELOPE);
}

void TrimCommands::OnEnvelopeLines() {
  // Started over a running command, the envelope runs once and gives the
  // drawing back to it.
  const int running = m_engine.nCommand;
  if (running == kCmdIdle || running == kCmdSelecting || running == ID_ENVELOPE ||
      running == ID_ENVELOPE_LINES) {
    if (!StartCommand(ID_ENVELOPE_LINES)) return;
  } else {
    // The running command is set aside before the envelope begins; StepEnvelope makes the matching
    // call with false when the envelope has run or is backed out of. A command missing from the
    // table starts with family 0.
    m_engine.InterruptCommand(true, ID_ENVELOPE_LINES);
    const res::CommandInfo* info = res::FindCommand(static_cast<unsigned>(ID_ENVELOPE_LINES));
    m_engine.BeginCommandCore(ID_ENVELOPE_LINES, info ? static_cast<int>(info->family) : 0);
  }
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  m_engine.SetCommandPrompt(kPromptEnvelope, 1, 2, kDragPoint, 0);
  ShowCommandStrip(ID_ENVELOPE_LINES);
}

void TrimCommands::SetArea(const tagBPOINT& c1, const tagBPOINT& c2) {
  const double a = AxisAngle() * M_PI / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  // The diagonal in the axis' frame.
  const double dx = c2.x - c1.x, dy = c2.y - c1.y;
  // u and v are the diagonal's parts along and across the axis, and either may be negative. With
  // the axis at 0 degrees, corners (0,0) and (4,3) give u = 4, v = 3 and the outline (0,0), (4,0),
  // (4,3), (0,3), (0,0). At 90 degrees u = 3 and v = -4, so the same rectangle runs round the
  // other way.
  const double u = dx * c + dy * s, v = -dx * s + dy * c;
  m_area[0] = c1;
  m_area[1] = {c1.x + u * c, c1.y + u * s};
  m_area[2] = c2;
  m_area[3] = {c1.x - v * s, c1.y + v * c};
  m_area[4] = c1;
}

void TrimCommands::StepEnvelope(int event) {
  int& step = StepRef();
  CommandState& st = m_engine.State();
  if (event == kEventPoint) {
    // The first click fixes a snapped corner and moves to step 2; the second takes the click point
    // as it is and runs the envelope. Going back from step 2 only forgets the corner, while at
    // step 1 it undoes the last change or, for ID_ENVELOPE_LINES, ends the envelope.
    if (step <= 1) {
      tagBPOINT p{};
      Snapped(&p);
      ClearMarks();
      Mark(p, 0, -1);
      st.areaStart = p;
      st.dragBasePoint = p;
      step = 2;
      m_engine.SetCommandPrompt(kPromptEnvelope, 2, 2, kDragRect, 0);
      return;
    }
    SetArea(st.areaStart, st.clickPoint);
    ClearMarks();
    RunEnvelope();
    // The step is reset before the interrupted command is resumed, and the early return keeps the
    // envelope's prompt from being set over that command's.
    step = 1;
    if (m_engine.nCommand == ID_ENVELOPE_LINES) {
      m_engine.InterruptCommand(false, 0);
      return;
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      if (m_engine.nCommand == ID_ENVELOPE_LINES) {
        m_engine.InterruptCommand(false, 0);
        return;
      }
      UndoLast();
    } else {
      RemoveLastMark();
      step = 1;
    }
  }
  m_engine.SetCommandPrompt(kPromptEnvelope, 1, 2, kDragPoint, 0);
}

int TrimCommands::RunEnvelope() {
  CDrawDoc& d = Doc();
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  PickLists& lists = m_sel.lists;
  const int lineTypes = m_engine.Settings().edit.EnvelopeLineTypes;
  d.PickHost().UpdateGroupMembers(d);
  const DocLines lines(d);
  // Filter for both sources of lines: live, of an allowed line type, on an editable layer and with
  // a link that is not negative.
  auto takes = [&](const tagFIGHEAD& h) {
    if (h.state < 0) return false;
    if (lineTypes == 1 && h.lineType != 0) return false;
    return d.IsLayerEditable(h.layer) && h.link >= 0;
  };
  // The lines the envelope may change.
  std::vector<int> pool;
  for (const tagPICKLINE& item : lists.lines) {
    if (item.kind != FIG_LINE || !lines.Has(item.index)) continue;
    if (!takes(lines[item.index].head)) continue;
    // A line may be listed more than once, and a duplicate in the pool would be merged with itself
    // and stored twice.
    if (std::find(pool.begin(), pool.end(), item.index) == pool.end()) pool.push_back(item.index);
  }
  const double ray = m_engine.longLineLength;
  // The area selection takes free lines only; the polyline segments inside
  // or crossing the area join them here.
  lines.ForEach([&](const LineView& v) {
    if (!v.IsSegment() || !takes(v.head)) return;
    if (!TouchesArea(v.line, m_area, ray)) return;
    if (std::find(pool.begin(), pool.end(), v.index) == pool.end()) pool.push_back(v.index);
  });
  // The highlights go before any line is erased: taking one off draws the
  // line as it was.
  lists.ClearPickedLines(true);
  int written = 0;
  int newStep = 1;
  // The guard spans the whole loop, so the changes of all batches are recorded within one undo
  // step.
  UndoStepGuard undo(d);
  while (!pool.empty()) {
    // One batch: the lines of the first one's layer, colour, type and width.
    const tagFIGHEAD h0 = lines[pool.front()].head;
    std::vector<int> batch, rest;
    for (int i : pool) {
      const tagFIGHEAD& h = lines[i].head;
      const bool same = h.layer == h0.layer && h.color == h0.color && h.lineType == h0.lineType &&
                        h.lineWidth == h0.lineWidth;
      (same ? batch : rest).push_back(i);
    }
    pool = std::move(rest);
    // A line with no partner of equal attributes stays as it is. The loop still ends, because each
    // round takes at least the front line out of the pool.
    if (batch.size() < 2) continue;

    // Collinear lines overlapping or touching become one.
    std::vector<tagBLINE> geo;
    for (int i : batch) geo.push_back(lines.Line(i));
    std::vector<bool> merged(batch.size(), false), grown(batch.size(), false);
    tagBPOINT tmp{};
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (merged[i]) continue;
      for (std::size_t j = i + 1; j < batch.size(); ++j) {
        // Lines whose infinite lines cross are not parallel and cannot be merged. geo[i] grows as
        // the loop goes on, so later candidates are tested against the merged line: 0-5, 5-8 and
        // 8-12 become 0-8 and then 0-12.
        if (merged[j] || GeoIntersectInfiniteLines(&geo[i], &geo[j], &tmp)) continue;
        if (!OverlapOrTouch(geo[i], geo[j])) continue;
        EnvelopeMergeCollinear(geo[i], geo[j], &geo[i]);
        merged[j] = true;
        grown[i] = true;
      }
    }
    std::vector<EnvelopeSegment> work;
    for (std::size_t i = 0; i < batch.size(); ++i)
      if (!merged[i]) work.push_back({geo[i], 0, batch[i]});
    const std::vector<EnvelopeSegment> out = EnvelopeBatch(work, m_area, ray);

    // The lines that change: merged ones, and those whose result is not
    // their own line as it stands.
    std::vector<int> replaced;
    std::vector<const EnvelopeSegment*> results;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const int src = batch[i];
      if (merged[i]) {
        replaced.push_back(src);
        continue;
      }
      std::vector<const EnvelopeSegment*> own;
      for (const EnvelopeSegment& s : out)
        if (s.source == src) own.push_back(&s);
      const tagBLINE old = lines.Line(src);
      // An unchanged line keeps its record and, if it is a segment, its polyline. A grown line is
      // always rewritten, because the lines merged into it are deleted. A line with no pieces left
      // fails the size test and is deleted without a successor.
      const bool same =
          !grown[i] && own.size() == 1 &&
          ((Dist(own[0]->line.p1, old.p1) < 1e-9 && Dist(own[0]->line.p2, old.p2) < 1e-9) ||
           (Dist(own[0]->line.p1, old.p2) < 1e-9 && Dist(own[0]->line.p2, old.p1) < 1e-9));
      if (same) continue;
      replaced.push_back(src);
      results.insert(results.end(), own.begin(), own.end());
    }
    if (replaced.empty()) continue;

    // Store the new lines first; a failure takes them back and leaves the
    // batch as it was.
    const int lineCount = d.m_Lines.Count();
    std::vector<int> added;
    bool failed = false;
    for (const EnvelopeSegment* s : results) {
      // The new record starts as a copy of the source line's, which carries over its attributes;
      // only the geometry and the state are set anew.
      tagFIGLINE rec = lines.Record(s->source);
      rec.line = s->line;
      rec.head.state = 1;
      const int k = StoreLine(rec);
      if (k < 0) {
        failed = true;
        break;
      }
      added.push_back(k);
    }
    if (failed) {
      // Nothing of this batch has been dissolved or logged yet, so cutting the line list back is
      // enough. The loop ends here, but batches finished earlier stay changed.
      d.m_Lines.Truncate(lineCount);
      break;
    }
    for (int src : replaced) newStep = DissolvePolylineOfLine(src, d, newStep);
    // The replaced lines as free lines now (several can be segments of one
    // polyline).  A polyline that could not be taken apart keeps its
    // segments: the batch's new lines go again and the envelope stops.
    std::vector<int> freed;
    for (int src : replaced) {
      const int freeLine = lines.FreeLineOf(src);
      if (freeLine < 0) break;
      freed.push_back(freeLine);
    }
    if (freed.size() < replaced.size()) {
      for (int k : added) d.SetFigState(k, FIG_LINE, -1);
      break;
    }
    for (int freeLine : freed) d.RecordLineChange(UNDO_DELETED, freeLine);
    for (int k : added) d.RecordLineChange(UNDO_ADDED, k);
    // Only new lines are counted, so an envelope that merely removes lines adds nothing to the
    // result.
    written += static_cast<int>(added.size());
  }
  lists.ClearWorkPoints();
  lists.ClearWorkSegments();
  lists.ClearPickedLines(true);
  d.PickHost().UpdateGroupMembers(d);
  return written;
}

// ---- trim ----------------------------------------------------------------------------------------

void TrimCommands::OnTrim() {
  if (!StartCommand(ID_TRIM)) return;
  TrimPrompt();
  ShowCommandStrip(ID_TRIM);
}

void TrimCommands::TrimPrompt() { m_engine.SetCommandPrompt(kPromptTrim, 0, 0, kDragPick, 1); }

void TrimCommands::StepTrim(int event) {
  int& step = StepRef();
  PickLists& lists = m_sel.lists;
  if (event == kEventPoint) {
    const tagBPOINT p = m_engine.State().clickPoint;
    int kind = 0;
    const int index = m_engine.PickEntity(p, kMaskTrim, &kind);
    if (index >= 0 && Editable(kind, index)) {
      // The first figure is only marked and highlighted. From then on the last mark is the partner
      // for the next click, and step is one more than the number of figures in the chain.
      if (step <= 1 || lists.marks.empty()) {
        Mark(p, kind, index);
        lists.PickEntityAt(kind, index);
        // When TrimPair fails it may already have set the step back to 1 through DropTrim, so the
        // step must go up only on success.
        step = 2;
      } else if (TrimPair(kind, index, p)) {
        ++step;
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) {
      UndoLast();
    } else if (step == 2) {
      ClearAllPicks();
      ClearMarks();
      step = 1;
    } else {
      // Undoes one link of the chain. The highlights go before the undo changes the records, and
      // the previous mark is picked again afterwards, when the figure it refers to has been
      // restored by the undo.
      RemoveLastMark();
      lists.lines.Clear(true);
      lists.circles.Clear(true);
      lists.ellipses.Clear(true);
      UndoLast();
      if (!lists.marks.empty()) {
        const tagPICKMARK& m = lists.marks.back();
        lists.PickEntityAt(m.kind, m.index);
      }
      --step;
    }
  } else if (event == kEventFinish) {
    ClearAllPicks();
    ClearMarks();
    step = 1;
  }
  TrimPrompt();
}

void TrimCommands::ClearHighlights() {
  // Before the records change: taking a highlight off draws the line as it
  // was.
  m_sel.lists.lines.Clear(true);
  m_sel.lists.circles.Clear(true);
  m_sel.lists.ellipses.Clear(true);
}

bool TrimCommands::DropTrim() {
  ClearAllPicks();
  ClearMarks();
  StepRef() = 1;
  return false;
}

bool TrimCommands::TrimPair(int kind, int index, const tagBPOINT& p) {
  CDrawDoc& d = Doc();
  PickLists& lists = m_sel.lists;
  // A copy, because the marks change further down. Clicking the same figure again is ignored and
  // leaves the chain as it is.
  const tagPICKMARK e = lists.marks.back();
  if (e.kind == kind && e.index == index) return false;
  const int kinds[2] = {e.kind, kind};
  const int idx[2] = {e.index, index};
  const tagBPOINT figPt[2] = {e.pt, p};
  for (int i = 0; i < 2; ++i) {
    const tagFIGHEADS* h = d.GetFigAt(idx[i], kinds[i]);
    if (!h || h->state < 0) return false;
  }
  auto full = [&](int i) {
    if (kinds[i] == FIG_CIRCLE) return IsFull(d.m_Circles[idx[i]].circ.sweep);
    if (kinds[i] == FIG_ELLIPSE) return IsFull(d.m_Ellipses[idx[i]].arc.sweep);
    return false;
  };
  // A full circle or ellipse has no end to cut or extend, so it serves only as the boundary for
  // the other figure. Two of them leave nothing to change.
  if (full(0) && full(1)) return false;

  const DocLines docLines(d);
  tagBLINE lines[2]{};
  tagBCIRC circs[2]{};
  tagFIGELLIPSE recs[2];
  for (int i = 0; i < 2; ++i) {
    if (kinds[i] == FIG_LINE) lines[i] = docLines.Line(idx[i]);
    else if (kinds[i] == FIG_CIRCLE) circs[i] = d.m_Circles[idx[i]].circ;
    else if (kinds[i] == FIG_ELLIPSE) recs[i] = d.m_Ellipses[idx[i]];
  }
  tagBPOINT x{};
  const bool meet =
      IntersectPickedPair(d, kinds, lines, circs, recs, &p, &x, m_engine.longLineLength) == 1;

  int result = -1;  // N's piece
  if (!meet) {
    // Two lines on one line are joined.
    if (kinds[0] != FIG_LINE || kinds[1] != FIG_LINE) return false;
    // Any nonzero answer is accepted here, so unlike in OverlapOrTouch a negative one needs no
    // shared end point. The joined line spans the farthest ends: 0-4 and 6-10 become 0-10. It
    // takes its attributes from the line picked first.
    if (GeoLinesOverlap(&lines[0], &lines[1]) == 0) return false;
    tagFIGLINE rec = docLines.Record(idx[0]);
    EnvelopeMergeCollinear(lines[0], lines[1], &rec.line);
    rec.head.state = 1;
    const int k = StoreLine(rec);
    if (k < 0) return DropTrim();
    ClearHighlights();
    bool kept = false;
    {
      // The inner block closes the undo step before DropTrim or the final marking runs.
      UndoStepGuard undo(d);
      int flag = 1;
      flag = DissolvePolylineKeepLines(d, idx[0], flag);
      flag = DissolvePolylineKeepLines(d, idx[1], flag);
      // Both picked lines as free lines now; they can be two segments of
      // one polyline.
      const int freed[2] = {docLines.FreeLineOf(idx[0]), docLines.FreeLineOf(idx[1])};
      kept = freed[0] < 0 || freed[1] < 0;
      if (kept) {
        // A polyline that could not be taken apart keeps its segment, and
        // the joined line goes again.
        d.SetFigState(k, FIG_LINE, -1);
      } else {
        d.RecordLineChange(UNDO_DELETED, freed[0]);
        d.RecordLineChange(UNDO_DELETED, freed[1]);
        d.RecordLineChange(UNDO_ADDED, k);
      }
    }
    if (kept) return DropTrim();
    result = k;
  } else {
    // Each figure cut or extended to x on the side of its point.
    tagFIGLINE newLine[2];
    tagFIGCIRC newCirc[2];
    tagFIGELLIPSE newEll[2];
    bool changes[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
      // This loop only computes. A failed cut returns false before anything is stored, so the
      // drawing, the marks and the step stay as they were.
      if (full(i)) continue;
      changes[i] = true;
      if (kinds[i] == FIG_LINE) {
        newLine[i] = docLines.Record(idx[i]);
        if (!GeoCutLineAtPoint(&lines[i], &newLine[i].line, &x, 1, &figPt[i])) return false;
      } else if (kinds[i] == FIG_CIRCLE) {
        newCirc[i] = d.m_Circles[idx[i]];
        if (!GeoCutArcAtPoint(&circs[i], 1, &x, &figPt[i], &newCirc[i].circ)) return false;
      } else {
        newEll[i] = d.m_Ellipses[idx[i]];
        const tagFIGELLIPSE& old = d.m_Ellipses[idx[i]];
        // The first point is the meeting point, the second tells the side to keep. For the figure
        // marked earlier that is the arc end nearer to x; for the one just clicked it is the
        // click.
        tagBPOINT pts[2] = {x, i == 0 ? EllipseEndNearer(old, x) : figPt[i]};
        tagBCIRC c{}, cut{};
        // Both points are mapped into the circle space together with the arc, where an ordinary
        // arc cut applies. Only start and sweep are taken back; centre, radius, ratio and tilt
        // remain those of the old record.
        if (!FigMapToEllipseCircle(&old, &c, 2, pts)) return false;
        if (!GeoCutArcAtPoint(&c, 1, &pts[0], &pts[1], &cut)) return false;
        newEll[i].arc.start = cut.start;
        newEll[i].arc.sweep = cut.sweep;
        // The copied points belong to the old sweep, so the new record starts with none.
        newEll[i].points.clear();
        newEll[i].nPoints = 0;
      }
    }
    // Store both pieces; when the second cannot be stored the first is
    // taken back and nothing changes.
    int made[2] = {-1, -1};
    const int counts[3] = {d.m_Lines.Count(), d.m_Circles.Count(), d.m_Ellipses.Count()};
    for (int i = 0; i < 2; ++i) {
      if (!changes[i]) continue;
      if (kinds[i] == FIG_LINE) made[i] = StoreLine(newLine[i]);
      else if (kinds[i] == FIG_CIRCLE) made[i] = StoreCircle(newCirc[i]);
      else made[i] = StoreEllipse(newEll[i]);
      if (made[i] < 0) {
        // All three lists are cut back to their earlier lengths, whichever kinds were involved; a
        // list that did not grow is already at its length.
        d.m_Lines.Truncate(counts[0]);
        d.m_Circles.Truncate(counts[1]);
        d.m_Ellipses.Truncate(counts[2]);
        return DropTrim();
      }
    }
    ClearHighlights();
    bool kept = false;
    {
      UndoStepGuard undo(d);
      int flag = 1;
      for (int i = 0; i < 2; ++i)
        if (changes[i] && kinds[i] == FIG_LINE) flag = DissolvePolylineKeepLines(d, idx[i], flag);
      // The picked lines as free lines now; they can be two segments of one
      // polyline.  A polyline that could not be taken apart keeps its
      // segment, and the new pieces go again.
      int old[2] = {idx[0], idx[1]};
      for (int i = 0; i < 2; ++i) {
        if (!changes[i] || kinds[i] != FIG_LINE) continue;
        old[i] = docLines.FreeLineOf(idx[i]);
        if (old[i] < 0) kept = true;
      }
      // Either both figures change or neither does: if one line could not be freed, every new
      // piece is struck out and the loop that logs the changes is skipped.
      for (int i = 0; i < 2 && kept; ++i)
        if (changes[i]) d.SetFigState(made[i], kinds[i], -1);
      for (int i = 0; i < 2 && !kept; ++i) {
        if (!changes[i]) continue;
        const int k = kinds[i] == FIG_LINE ? FIG_LINE : kinds[i];
        if (k == FIG_LINE) {
          d.RecordLineChange(UNDO_DELETED, old[i]);
          d.RecordLineChange(UNDO_ADDED, made[i]);
        } else if (k == FIG_CIRCLE) {
          d.RecordCircleChange(UNDO_DELETED, idx[i]);
          d.RecordCircleChange(UNDO_ADDED, made[i]);
        } else {
          d.RecordEllipseChange(UNDO_DELETED, idx[i]);
          d.RecordEllipseChange(UNDO_ADDED, made[i]);
        }
      }
    }
    if (kept) return DropTrim();
    // A full circle or ellipse clicked second was not replaced, so it stands for itself in the
    // next pair.
    result = changes[1] ? made[1] : index;
  }
  d.PickHost().UpdateGroupMembers(d);
  // The new mark names the stored piece, not the record it replaced, so the next click trims
  // against what is now in the drawing. Clicking A, B and C joins A with B, then B's new piece
  // with C.
  Mark(p, kind, result);
  lists.PickEntityAt(kind, result);
  return true;
}

}  // namespace tv
