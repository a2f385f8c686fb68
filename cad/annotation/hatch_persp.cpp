// The perspective hatch: its count dialog, the frame's line arrays, the
// clipping of the pattern lines and the command 32835.

#include "cad/annotation/hatch_persp.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cad/annotation/hatch_engine.h"
#include "cad/annotation/hatch_settings.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"
#include "common/geometry/geo_intersect.h"
#include "common/geometry/geo_measure.h"
#include "common/geometry/num.h"
#include "common/geometry/numfmt.h"

namespace tv {

namespace {

// Four picked drawing lines become a perspective frame, whose dividing lines are cut at the
// boundary and stored as plain lines. StepPerspectiveHatch gathers the edges click by click in the
// shared pick list, with the step number telling which edge is due; the fourth click builds the
// frame, runs the count dialog and calls Run. Run collects the boundary from the document and
// passes it to PerspectiveHatchLines, which is pure geometry and gets its output from
// PerspectivePieces. Accepted counts stay in m_x and m_y for the next dialog. Register must come
// first, as it ties the command and its step handler to the object.
constexpr int kPromptVertical = 559;  // the two vertical edges
constexpr int kPromptOther = 560;  // the two other edges
constexpr int kMaskLines = 2;
// Two vertical edges closer than this are one.
constexpr double kSameX = 0.001;
// Crossings this close to a pattern line's ends (as a fraction) are its ends.
constexpr double kEndT = 1e-9;

tagBPOINT Lerp(const tagBPOINT& a, const tagBPOINT& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The parameter of pt along the segment (0 at p1, 1 at p2).
double ParamOn(const tagBLINE& l, const tagBPOINT& pt) {
  const double dx = l.p2.x - l.p1.x, dy = l.p2.y - l.p1.y;
  const double len2 = dx * dx + dy * dy;
  // A line without length has no direction to project on; 0 avoids the division and is later
  // dropped as an end of the line.
  if (len2 == 0) return 0;
  return ((pt.x - l.p1.x) * dx + (pt.y - l.p1.y) * dy) / len2;
}

// The comparisons are strict, so boxes that merely touch still meet. Both boxes must come with
// their low corner first.
bool BoxesMeet(const tagBLINE& box, double x0, double y0, double x1, double y1) {
  return !(x1 < box.p1.x || x0 > box.p2.x || y1 < box.p1.y || y0 > box.p2.y);
}

}  // namespace

// ---- the dialog ----------------------------------------------------------------------------

void CHatPersDlgData::Load(bool xEnabled, bool yEnabled) {
  bXEnabled = xEnabled ? 1 : 0;
  bYEnabled = yEnabled ? 1 : 0;
  // Clamping precedes the texts, so the edits start with counts OnOK accepts: 0 shows as 1 and 250
  // as 100.
  xCount = std::clamp(xCount, 1, kHatPersMaxCount);
  yCount = std::clamp(yCount, 1, kHatPersMaxCount);
  xText = std::to_string(xCount);
  yText = std::to_string(yCount);
  lastFocus = bXEnabled ? kIdcHatPersX : kIdcHatPersY;
}

bool CHatPersDlgData::OnOK(const std::function<void()>& beep, int* focusId) {
  const auto read = [](const std::string& text, int* out) {
    if (NumCheckInteger(text.c_str()) <= 0) return false;
    const int n = NumAtoi(text.c_str());
    if (n < 1 || n > kHatPersMaxCount) return false;
    *out = n;
    return true;
  };
  // Work on copies and store them only after both checks pass: a bad Y leaves xCount as it was
  // too. A disabled edit is not read, so its count survives whatever its text says.
  int x = xCount, y = yCount;
  int bad = 0;
  // X is checked first, so when both texts are bad the focus goes to X.
  if (bXEnabled && !read(xText, &x)) bad = kIdcHatPersX;
  else if (bYEnabled && !read(yText, &y)) bad = kIdcHatPersY;
  if (bad) {
    if (focusId) *focusId = bad;
    if (beep) beep();
    return false;
  }
  xCount = x;
  yCount = y;
  return true;
}

// ---- the construction ----------------------------------------------------------------------

bool PerspectivePatternAllowed(int kind) {
  return kind == HATCH_KIND_PARALLEL || kind == HATCH_KIND_VERTICAL || kind == HATCH_KIND_GRID ||
         kind == HATCH_KIND_BRICK_H || kind == HATCH_KIND_BRICK_V;
}

void PerspectiveCountsEnabled(int kind, bool* x, bool* y) {
  // HATCH_KIND_PARALLEL gives x false and y true, HATCH_KIND_VERTICAL x true and y false, and
  // other kinds give both true. This must match the families PerspectiveHatchLines draws.
  const bool one = kind == HATCH_KIND_PARALLEL || kind == HATCH_KIND_VERTICAL;
  *x = !(one && kind != HATCH_KIND_VERTICAL);
  *y = !(one && kind == HATCH_KIND_VERTICAL);
}

bool MakePerspectiveFrame(const tagBLINE edges[4], PerspectiveFrame* out) {
  PerspectiveFrame f;
  // The ordering is done on a local copy, so the caller's edges stay as they are and *out is
  // written only on success.
  std::copy(edges, edges + 4, f.edge);
  double lengths[2];
  if (!GeoPerspectiveFrame(f.edge, &f.box, lengths)) return false;
  // The right side must lie at least kSameX to the right of the left one. Written as a negated >=,
  // the test also refuses a NaN coordinate.
  if (!(f.edge[1].p1.x - f.edge[0].p1.x >= kSameX)) return false;
  *out = f;
  return true;
}

std::vector<tagBLINE> PerspectiveCourseLines(const PerspectiveFrame& f, int n) {
  std::vector<tagBLINE> out;
  // Keeps the division by n below from seeing zero.
  if (n < 1) return out;
  out.reserve(static_cast<std::size_t>(n) + 1);
  const tagBLINE& l = f.edge[0];
  const tagBLINE& r = f.edge[1];
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    out.push_back({Lerp(l.p1, l.p2, t), Lerp(r.p1, r.p2, t)});
  }
  // The end lines are the frame's own edges, exactly.
  out.front() = {l.p1, r.p1};
  out.back() = {l.p2, r.p2};
  return out;
}

std::vector<tagBLINE> PerspectiveVerticalLines(const PerspectiveFrame& f, int n) {
  std::vector<tagBLINE> out;
  if (n < 1) return out;
  const std::vector<tagBLINE> guides = PerspectiveCourseLines(f, n);
  // All n + 1 slots must exist before the call, which gets a raw pointer. Slot 0 starts as the
  // left edge, and the last slot is set to the right edge afterwards.
  out.assign(static_cast<std::size_t>(n) + 1, f.edge[0]);
  GeoPerspectiveHatchLines(out.data(), n, f.edge, guides.data() + 1);
  out.back() = f.edge[1];
  return out;
}

std::vector<tagBLINE> PerspectivePieces(const tagBLINE& line, const std::vector<tagBLINE>& lines,
                                        const std::vector<tagBCIRC>& arcs,
                                        const std::vector<tagBLINE>* courses, bool parity) {
  // Split points: (t, kind) with kind 0 a boundary crossing, 1 a course line.
  std::vector<std::pair<double, int>> cuts;
  // Crossings at the line's ends must not count: one at t = 0 would switch the hatch off at once
  // and invert every piece after it.
  const auto add = [&](const tagBPOINT& p, int kind) {
    const double t = ParamOn(line, p);
    if (t > kEndT && t < 1 - kEndT) cuts.emplace_back(t, kind);
  };
  for (const tagBLINE& b : lines) {
    tagBPOINT x;
    if (GeoIntersectLines(&line, &b, &x) != GEO_CROSS_NONE) add(x, 0);
  }
  for (const tagBCIRC& a : arcs) {
    tagBPOINT x[2];
    const int n = GeoIntersectLineArc(&line, &a, x);
    for (int k = 0; k < n && k < 2; ++k) add(x[k], 0);
  }
  if (courses) {
    // The first and last courses are frame edges, not joints between bands, so they are left out
    // of the band count.
    for (std::size_t j = 1; j + 1 < courses->size(); ++j) {
      tagBPOINT x;
      // The lines are crossed as infinite ones; add drops what falls beyond the pattern line's
      // ends.
      if (GeoIntersectInfiniteLines(&line, &(*courses)[j], &x)) add(x, 1);
    }
  }
  // The walk below needs the cuts in order along the line. At equal t the boundary crossing comes
  // first, and emit drops the empty piece between the two.
  std::sort(cuts.begin(), cuts.end());
  std::vector<tagBLINE> out;
  bool inside = true;
  int band = 0;
  double from = 0;
  // Closes the piece from the last cut up to `to`, judged by the current inside and band values.
  // Without courses, boundary cuts at 0.3 and 0.6 keep 0 to 0.3 and 0.6 to 1.
  const auto emit = [&](double to) {
    if (to - from <= kEndT) return;
    if (!inside) return;
    if (courses && ((band % 2 == 0) != parity)) return;
    out.push_back({Lerp(line.p1, line.p2, from), Lerp(line.p1, line.p2, to)});
  };
  for (const auto& [t, kind] : cuts) {
    // Emit before changing the state, since the piece ending at t belongs to the state before the
    // cut.
    emit(t);
    from = t;
    if (kind == 0) inside = !inside;
    else ++band;
  }
  // The stretch after the last cut; with no cuts this is the whole line.
  emit(1);
  // Pieces that meet end to end (a course crossing inside a kept run of
  // the non-brick families never splits; joints keep their own ends).
  return out;
}

std::vector<tagBLINE> PerspectiveHatchLines(int kind, const PerspectiveFrame& f, int x, int y,
                                            const std::vector<tagBLINE>& lines,
                                            const std::vector<tagBCIRC>& arcs) {
  std::vector<tagBLINE> out;
  // Both counts must be at least 1 even for a pattern that draws one family, because both families
  // are built below.
  if (!PerspectivePatternAllowed(kind) || x < 1 || y < 1) return out;
  const std::vector<tagBLINE> verticals = PerspectiveVerticalLines(f, x);
  const std::vector<tagBLINE> courses = PerspectiveCourseLines(f, y);
  const bool two =
      kind == HATCH_KIND_GRID || kind == HATCH_KIND_BRICK_H || kind == HATCH_KIND_BRICK_V;
  const bool brick = kind == HATCH_KIND_BRICK_H || kind == HATCH_KIND_BRICK_V;
  // For bricks, family 0 holds the unbroken courses and family 1 the joints that are cut at them,
  // so the order of the two matters.
  const std::vector<tagBLINE>& family0 =
      kind == HATCH_KIND_VERTICAL || kind == HATCH_KIND_BRICK_V ? verticals : courses;
  const std::vector<tagBLINE>& family1 = kind == HATCH_KIND_BRICK_V ? courses : verticals;
  for (int m = 0; m < (two ? 2 : 1); ++m) {
    const std::vector<tagBLINE>& fam = m == 0 ? family0 : family1;
    const bool joints = brick && m == 1;
    // Lines 0 and count lie on the frame.
    for (std::size_t i = 1; i + 1 < fam.size(); ++i) {
      // Neighbouring joints take opposite parities, which staggers the bricks: with five lines in
      // the family, joint 2 keeps bands 0 and 2 while joints 1 and 3 keep bands 1 and 3.
      const std::vector<tagBLINE> pieces =
          PerspectivePieces(fam[i], lines, arcs, joints ? &family0 : nullptr, i % 2 == 0);
      out.insert(out.end(), pieces.begin(), pieces.end());
    }
  }
  return out;
}

// ---- the command -------------------------------------------------------------------------

PerspectiveHatchCommands::PerspectiveHatchCommands(CommandEngine& engine, SnapEngine& snap,
                                                   DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& PerspectiveHatchCommands::CommandIds() {
  static const std::vector<int> ids = {ID_PERSPECTIVE_HATCH};
  return ids;
}

std::size_t PerspectiveHatchCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // Both handlers capture this, so the object must outlive any call from the map or the engine.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnPerspectiveHatch") return [this] { OnPerspectiveHatch(); };
    return nullptr;
  });
  m_engine.Steps().Set(StepId::PerspectiveHatch,
                       [this](CommandEngine&, int e) { StepPerspectiveHatch(e); });
  return n;
}

void PerspectiveHatchCommands::Prompt() {
  // Steps 1 and 2 count within the first prompt; steps 3 and 4 start again at 1 and 2 within the
  // second.
  const int step = std::clamp(StepRef(), 1, 4);
  if (step <= 2) m_engine.SetCommandPrompt(kPromptVertical, step, 2, 0, 0);
  else m_engine.SetCommandPrompt(kPromptOther, step - 2, 2, 0, 0);
}

void PerspectiveHatchCommands::OnPerspectiveHatch() {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  if (!StartCommand(ID_PERSPECTIVE_HATCH)) return;
  Prompt();
  ShowCommandStrip(ID_PERSPECTIVE_HATCH);
}

// A refused click repeats the prompt and leaves the step and the picks alone, so the user can
// simply click another line.
void PerspectiveHatchCommands::StepPerspectiveHatch(int event) {
  int& step = StepRef();
  PickLists& lists = m_sel.lists;
  CommandState& st = m_engine.State();
  if (step < 1 || step > 4) step = 1;
  if (event == kEventPoint) {
    // The pattern is read again at each click, so the one set at the fourth click is drawn.
    if (m_hooks.takeOptions) m_hooks.takeOptions();
    const int kind = CurrentHatchPattern(OptionBarValues());
    if (!PerspectivePatternAllowed(kind)) {
      Prompt();
      return;
    }
    int figKind = 0;
    const int index = m_engine.PickEntity(st.clickPoint, kMaskLines, &figKind);
    if (index < 0 || figKind != FIG_LINE || !DocLines(Doc()).Has(index)) {
      Prompt();
      return;
    }
    // The edges picked so far.
    std::vector<tagBLINE> edges;
    std::vector<int> indices;
    // Entries with a negative kind are skipped; edges and indices are filled together, so equal
    // positions mean the same line.
    for (const tagPICKLINE& it : lists.lines)
      if (it.kind >= 0) {
        edges.push_back(it.line);
        indices.push_back(it.index);
      }
    if (std::find(indices.begin(), indices.end(), index) != indices.end()) {
      Prompt();
      return;
    }
    const tagBLINE l = DocLines(Doc())[index].line;
    const bool vertical = GeoClassifyLine(&l) == GEO_LINE_VERTICAL;
    bool take = false;
    if (step == 1) {
      take = vertical;
    } else if (step == 2) {
      take = vertical && !edges.empty() && std::fabs(l.p1.x - edges[0].p1.x) >= kSameX;
    } else if (step == 3) {
      tagBPOINT x;
      // The third edge need not touch the vertical ones; it only has to cross both when extended,
      // which rules out a parallel line.
      take = !vertical && edges.size() >= 2 && GeoIntersectInfiniteLines(&l, &edges[0], &x) &&
             GeoIntersectInfiniteLines(&l, &edges[1], &x);
    } else {
      PerspectiveFrame f;
      if (!vertical && edges.size() >= 3) {
        const tagBLINE four[4] = {edges[0], edges[1], edges[2], l};
        if (MakePerspectiveFrame(four, &f)) {
          tagBLINE tmp;
          // The fourth edge joins the pick list before the dialog, so a cancel must take it out
          // again. The step stays at 4 and another fourth edge can be clicked.
          lists.PickLine(index, &tmp);
          bool ex = true, ey = true;
          PerspectiveCountsEnabled(kind, &ex, &ey);
          CHatPersDlgData d;
          d.xCount = m_x;
          d.yCount = m_y;
          d.Load(ex, ey);
          const int r = m_hooks.runDialog ? m_hooks.runDialog(d, st.clickPoint) : 2;
          if (r != 1) {
            lists.UnpickLastLine();
            Prompt();
            return;
          }
          // Only a count the dialog asked for is taken over; the other keeps its earlier value for
          // a later pattern.
          if (d.bXEnabled) m_x = d.xCount;
          if (d.bYEnabled) m_y = d.yCount;
          // These follow the order of picking, not the order in f.edge; Run takes the boundary
          // attributes from entry 0, the first edge picked.
          const int frameIndex[4] = {indices[0], indices[1], indices[2], index};
          Run(kind, f, m_x, m_y, frameIndex);
          // Clearing the picks and returning to step 1 lets the next face be picked without
          // restarting the command.
          ClearAllPicks();
          step = 1;
        }
      }
      Prompt();
      return;
    }
    if (take) {
      tagBLINE tmp;
      lists.PickLine(index, &tmp);
      ++step;
    }
  } else if (event == kEventBack) {
    // With no edge picked, back undoes the last step instead, and lastCreated is reset so it does
    // not point at a line that undo removed.
    if (step <= 1) {
      UndoLast();
      st.lastCreated = -1;
    } else {
      lists.UnpickLastLine();
      --step;
    }
  }
  Prompt();
}

bool PerspectiveHatchCommands::Run(int kind, const PerspectiveFrame& f, int x, int y,
                                   const int frameIndex[4]) {
  CDrawDoc& doc = Doc();
  // The boundary: lines and arcs of the first edge's attributes in the
  // frame's box, the frame edges aside.
  const tagFIGHEAD attr = DocLines(doc).At(frameIndex[0]).head;
  const auto same = [&attr](const tagFIGHEAD& h) {
    return h.layer == attr.layer && h.color == attr.color && h.lineType == attr.lineType &&
           h.lineWidth == attr.lineWidth;
  };
  std::vector<tagBLINE> lines;
  std::vector<tagBCIRC> arcs;
  DocLines(doc).ForEach([&](const LineView& l) {
    if (l.head.state < 0 || !same(l.head) ||
        std::find(frameIndex, frameIndex + 4, l.index) != frameIndex + 4)
      return;
    // A line may run in any direction, so its corners are sorted first. The test is coarse: a
    // figure in the box but outside the face does no harm, as only real crossings cut a pattern
    // line.
    if (BoxesMeet(f.box, std::min(l.line.p1.x, l.line.p2.x), std::min(l.line.p1.y, l.line.p2.y),
                  std::max(l.line.p1.x, l.line.p2.x), std::max(l.line.p1.y, l.line.p2.y)))
      lines.push_back(l.line);
  });
  for (int i = 0; i < doc.m_Circles.Count(); ++i) {
    const tagFIGCIRC& c = doc.m_Circles[i];
    if (c.head.state < 0 || !same(c.head)) continue;
    const tagBCIRC& a = c.circ;
    // An arc is tested by its whole circle, so some are taken whose drawn part misses the box; the
    // crossing test settles those later.
    if (BoxesMeet(f.box, a.cx - a.r, a.cy - a.r, a.cx + a.r, a.cy + a.r)) arcs.push_back(a);
  }
  const std::vector<tagBLINE> pieces = PerspectiveHatchLines(kind, f, x, y, lines, arcs);
  // Nothing to draw counts as success, and returning here avoids an empty undo step and group.
  if (pieces.empty()) return true;
  UndoStepGuard guard(doc);
  const int group = doc.NewGroupStep();
  if (group <= 0) return false;
  int last = -1;
  for (const tagBLINE& p : pieces) {
    const int i = doc.AppendLineGeom(&p, group);
    if (i < 0) return false;
    doc.RecordLineChange(UNDO_ADDED, i);
    last = i;
  }
  m_engine.State().lastCreated = last;
  return true;
}

}  // namespace tv
