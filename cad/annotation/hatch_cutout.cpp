/*
 * Edits the outline of a stored hatch by working on a copy of its element list. HatchElements
 * reads the list out; SpliceHatchHole or CopyOutlineWithVertex builds a changed one, the latter at
 * a place found by ChooseHatchVertex or ChooseHatchEdge. ReplaceHatchOutline then appends the
 * result as a new hatch, tests that it draws, and only then records it as the replacement. An
 * element's edge flag belongs to the side that leaves it, so hidden sides can join a hole to the
 * outer loop in one list.
 */
#include "cad/annotation/hatch_cutout.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "cad/annotation/hatch_engine.h"
#include "cad/model/draw_doc.h"

namespace tv {

namespace {

tagHATCHEDGE Element(int kind, int visible, const tagBPOINT& p) {
  tagHATCHEDGE e;
  e.state = 1;
  e.kind = static_cast<std::uint8_t>(kind);
  e.edge = static_cast<std::uint8_t>(visible);
  e.x = p.x;
  e.y = p.y;
  return e;
}

tagHATCHEDGE WithVisible(tagHATCHEDGE e, int visible) {
  e.edge = static_cast<std::uint8_t>(visible);
  return e;
}

tagBPOINT At(const tagHATCHEDGE& e) { return {e.x, e.y}; }

// A spliced hole leaves hidden elements inside the list, so the two Choose functions use this to
// refuse such outlines.
bool AnyHidden(const std::vector<tagHATCHEDGE>& el) {
  // The closing element of the outer loop may carry either flag.
  for (std::size_t i = 0; i + 1 < el.size(); ++i)
    if (el[i].edge == 0) return true;
  return false;
}

}  // namespace

// False when each odd place holds an arc centre, as in start, centre, end, centre, end.
bool HatchHasPlainVertexAtOddPlaces(const tagHATCHEDGE* first, int count) {
  for (int i = 1; i < count; i += 2)
    if (first[i].kind == HATCHEDGE_VERTEX) return true;
  return false;
}

// The last point gets flag 0 because the side leaving it is the way back to the outer loop. The
// points must therefore repeat the first one at the end if the hole's last side is to show.
std::vector<tagHATCHEDGE> HatchHoleFromPoints(const std::vector<tagBPOINT>& points) {
  std::vector<tagHATCHEDGE> hole;
  hole.reserve(points.size());
  for (std::size_t i = 0; i < points.size(); ++i)
    hole.push_back(Element(HATCHEDGE_VERTEX, i + 1 < points.size() ? 1 : 0, points[i]));
  return hole;
}

// Inserts the hole at one outer vertex, which then appears twice. Outline A B C D A with hole p q
// r p becomes A B p q r p B C D A: the first B is hidden and leads in, the second carries on round
// the outline.
std::vector<tagHATCHEDGE> SpliceHatchHole(const tagHATCHEDGE* old, int count,
                                          const std::vector<tagHATCHEDGE>& hole) {
  std::vector<tagHATCHEDGE> out;
  if (count <= 0) return out;
  out.reserve(static_cast<std::size_t>(count) + hole.size() + 2);
  const bool oddVertex = HatchHasPlainVertexAtOddPlaces(old, count);
  bool in = false;
  auto putHole = [&](const tagHATCHEDGE& v) {
    out.push_back(WithVisible(v, 0));
    out.insert(out.end(), hole.begin(), hole.end());
    in = true;
  };
  out.push_back(WithVisible(old[0], 1));
  out.back().kind = HATCHEDGE_VERTEX;
  int i = 1;
  while (i < count) {
    const tagHATCHEDGE& e = old[i];
    if (e.kind != HATCHEDGE_VERTEX && i + 1 < count) {
      out.push_back(e);
      const tagHATCHEDGE& end = old[i + 1];
      // With arcs only, the hole goes in at the first arc's end. Otherwise arcs are passed over
      // until a plain vertex turns up, and the centre stays directly before its end vertex either
      // way.
      if (!oddVertex && !in) putHole(end);
      out.push_back(end);
      i += 2;
    } else {
      if (!in) putHole(e);
      out.push_back(e);
      i += 1;
    }
  }
  for (tagHATCHEDGE& e : out) {
    e.state = 1;
    e.stretch = 0;
  }
  return out;
}

bool HatchRecordDraws(const CDrawDoc& doc, int index) {
  const tagFIGHATCH& h = doc.m_Hatches.At(index);
  HatchEngine engine;
  // Zero elements count as failure too, so an empty outline never passes as drawable.
  if (engine.BuildHatchOutlineAt(doc, index, 0) <= 0) return false;
  if (h.pattern == HATCH_SOLID) {
    engine.ClearHatchEdges();
    return true;
  }
  if (h.pattern >= HATCH_KIND_COUNT || !engine.AllocHatchRegionBuffers()) {
    engine.ClearHatchEdges();
    return false;
  }
  tagBPOINT lo, hi;
  engine.GetHatchOutlineBounds(&lo, &hi);
  engine.env.paper = {lo, hi};
  // The bounds of the outline stand in for the paper; a 10 by 5 box gives a long line of 61.
  engine.env.longLine = 4.0 * (std::fabs(hi.x - lo.x) + std::fabs(hi.y - lo.y)) + 1.0;
  // One run is proof enough: the first stops the scan.
  bool run = false;
  engine.out.exportSegment = [&run](const tagBPOINT&, const tagBPOINT&) {
    run = true;
    return false;
  };
  engine.out.warn = [](const std::string&) {};
  const double pitch[2] = {h.param1, h.param2};
  bool ok = false;
  try {
    ok = engine.FillHatchPattern(HATCH_OUT_EXPORT, h.pattern, nullptr, h.refMode != 0, &h.ref,
                                 pitch, h.angle);
  } catch (const std::invalid_argument&) {
    ok = false;
  }
  engine.ClearHatchEdges();
  // Stopping the scan from the callback may make the fill report failure, so a run that was seen
  // counts by itself.
  return run || ok;
}

std::vector<tagHATCHEDGE> HatchElements(const CDrawDoc& doc, int hatch) {
  const tagFIGHATCH& h = doc.m_Hatches.At(hatch);
  std::vector<tagHATCHEDGE> el;
  // The sum is taken in long long so that a damaged record cannot overflow int; a bad range yields
  // an empty list.
  if (h.firstEdge < 0 || h.edgeCount <= 0 ||
      static_cast<long long>(h.firstEdge) + h.edgeCount > doc.m_HatchEdges.Count())
    return el;
  el.reserve(static_cast<std::size_t>(h.edgeCount));
  for (int i = 0; i < h.edgeCount; ++i) el.push_back(doc.m_HatchEdges[h.firstEdge + i]);
  return el;
}

int ReplaceHatchOutline(CDrawDoc& doc, int hatch, const std::vector<tagHATCHEDGE>& elements) {
  // Held by value, since hatches are appended to the same store below.
  const tagFIGHATCH old = doc.m_Hatches.At(hatch);
  if (elements.empty()) return kHatchCutFailed;
  const int first = doc.m_HatchEdges.Count();
  for (const tagHATCHEDGE& e : elements) {
    if (doc.AppendHatchEdge(&e) < 0) {
      doc.RemoveHatchEdges(doc.m_HatchEdges.Count(), first);
      return kHatchCutFailed;
    }
  }
  tagFIGHATCH copy = old;
  if (copy.head.state < 0) copy.head.state = 1;
  copy.firstEdge = first;
  copy.edgeCount = static_cast<int>(elements.size());
  // Done after the new element range is set, so the reference point is worked out with the copy
  // already describing the new outline.
  if (copy.refMode == 0) doc.SetHatchRefPoint(&copy);
  const int index = doc.AppendHatch(&copy);
  if (index < 0) {
    doc.RemoveHatchEdges(doc.m_HatchEdges.Count(), first);
    return kHatchCutFailed;
  }
  // The draw test needs a stored record, hence append first and remove on failure. The old hatch
  // is not replaced until the test has passed.
  if (!HatchRecordDraws(doc, index)) {
    doc.RemoveLastHatch();
    return kHatchCutNotDrawn;
  }
  doc.RecordHatchReplace(hatch, index);
  return index;
}

int CutHoleInHatch(CDrawDoc& doc, int hatch, const std::vector<tagHATCHEDGE>& hole) {
  const std::vector<tagHATCHEDGE> old = HatchElements(doc, hatch);
  if (old.empty() || hole.size() < 3) return kHatchCutFailed;
  return ReplaceHatchOutline(doc, hatch,
                             SpliceHatchHole(old.data(), static_cast<int>(old.size()), hole));
}

// The list ends with a repeat of its first vertex, so stepping back from 0 skips that repeat: with
// A B C D A, count 5, it lands on 3, which is D. Arc centres and hidden elements give -1.
int HatchNeighbourVertex(int place, int count, const std::vector<tagHATCHEDGE>& el, int dir) {
  if (count <= 1 || count > static_cast<int>(el.size())) return -1;
  int j = place + dir;
  if (j < 0) j = count - 2;
  if (j >= count) j = 0;
  if (j < 0 || j >= count) return -1;
  if (el[j].kind != HATCHEDGE_VERTEX || el[j].edge == 0) return -1;
  return j;
}

int ChooseHatchVertex(const std::vector<tagHATCHEDGE>& el, const tagBPOINT& pt, tagBPOINT* prev,
                      tagBPOINT* next) {
  const int n = static_cast<int>(el.size());
  if (n < 3 || AnyHidden(el)) return -1;
  int best = -1;
  double bestD = std::numeric_limits<double>::infinity();
  for (int i = 0; i < n; ++i) {
    if (el[i].kind != HATCHEDGE_VERTEX) continue;
    const tagBPOINT p = At(el[i]);
    const double d = GeoDistance(&p, &pt);
    // Strict comparison keeps the first of equal distances, so the start vertex wins over its
    // repeat at the end.
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  if (best < 0) return -1;
  const int a = HatchNeighbourVertex(best, n, el, -1);
  const int b = HatchNeighbourVertex(best, n, el, +1);
  // A nearest vertex next to an arc centre is refused outright; the next nearest is not tried.
  if (a < 0 || b < 0) return -1;
  if (prev) *prev = At(el[a]);
  if (next) *next = At(el[b]);
  return best;
}

int ChooseHatchEdge(const std::vector<tagHATCHEDGE>& el, const tagBPOINT& pt, tagBPOINT* a,
                    tagBPOINT* b) {
  const int n = static_cast<int>(el.size());
  if (n < 3 || AnyHidden(el)) return -1;
  int best = -1;
  double bestD = std::numeric_limits<double>::infinity();
  for (int i = 0; i + 1 < n; ++i) {
    // Only straight sides qualify. The returned index is the side's start, which is the place
    // CopyOutlineWithVertex inserts after.
    if (el[i].kind != HATCHEDGE_VERTEX || el[i + 1].kind != HATCHEDGE_VERTEX) continue;
    tagBLINE l{At(el[i]), At(el[i + 1])};
    if (GeoPointsEqual(&l.p1, &l.p2)) continue;
    const double d = GeoDistanceToLine(&pt, &l);
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  if (best < 0) return -1;
  if (a) *a = At(el[best]);
  if (b) *b = At(el[best + 1]);
  return best;
}

std::vector<tagHATCHEDGE> CopyOutlineWithVertex(const std::vector<tagHATCHEDGE>& el, int place,
                                                const tagBPOINT& p, bool bMove) {
  std::vector<tagHATCHEDGE> out;
  out.reserve(el.size() + 1);
  const int n = static_cast<int>(el.size());
  for (int i = 0; i < n; ++i) {
    tagHATCHEDGE e = el[i];
    e.state = 1;
    e.stretch = 0;
    if (e.kind != HATCHEDGE_VERTEX && i + 1 < n) {
      // An arc's centre and its end vertex stay together, never moved.
      out.push_back(e);
      tagHATCHEDGE end = el[i + 1];
      end.state = 1;
      end.stretch = 0;
      out.push_back(end);
      // Now i is the arc's end vertex, so an insertion there follows the whole arc.
      ++i;
      if (!bMove && i == place) out.push_back(Element(HATCHEDGE_VERTEX, 1, p));
      continue;
    }
    // Moving place 0 moves the closing repeat as well, which keeps the outline closed.
    if (bMove && (i == place || (place == 0 && i == n - 1))) {
      e.x = p.x;
      e.y = p.y;
    }
    out.push_back(e);
    if (!bMove && i == place) out.push_back(Element(HATCHEDGE_VERTEX, 1, p));
  }
  return out;
}

}  // namespace tv
