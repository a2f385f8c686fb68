// Operations over every entity of the drawing: the layer and
// partial-drawing bulk operations, the extents, the used-item passes and
// the hatch draw-order swaps.

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "cad/model/doc_internal.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/record_ops.h"
#include "cad/model/report.h"

namespace tv {

using detail::VisitEntityStores;

// ---- per-entity steps -------------------------------------------------------------------

int FigApplyBulkOp(tagFIGHEADS* head, int key, int value, int op) {
  // What the result means depends on the operation. For draw and erase, 0 asks the caller to paint
  // the entity; for copy, 1 says the head was changed and the copy is wanted. Move and delete
  // return 1 whether or not the key matched.
  switch (op) {
    case BULK_DRAW_LAYER:
    case BULK_DRAW_LAYER_OWN:
    case BULK_ERASE_LAYER:
      return head->layer == key ? 0 : 1;
    case BULK_DRAW_SUBFIG_OWN:
      return head->subfig == key ? 0 : 1;
    case BULK_ERASE_OTHER_LAYERS:
      return head->layer != key ? 0 : 1;
    case BULK_MOVE_LAYER:
      if (head->layer == key) head->layer = static_cast<std::uint8_t>(value);
      return 1;
    case BULK_COPY_LAYER:
      // The layer is overwritten in the head passed in, so a copy operation must hand over a
      // scratch record, as CopyStore does, or the source itself would move.
      if (head->layer == key) {
        head->layer = static_cast<std::uint8_t>(value);
        return 1;
      }
      return 0;
    case BULK_DELETE_LAYER:
      // Deletion only marks the record. It keeps its place in the store, so the indexes of other
      // records stay valid, and the loops here skip it by its negative state.
      if (head->layer == key) head->state = -1;
      return 1;
    case BULK_MOVE_SUBFIG:
      if (head->subfig == key) head->subfig = value;
      return 1;
    case BULK_COPY_SUBFIG:
      if (head->subfig == key) {
        head->subfig = value;
        return 1;
      }
      return 0;
    case BULK_DELETE_SUBFIG:
      if (head->subfig == key) head->state = -1;
      return 1;
    default:
      return 1;
  }
}

// This test changes nothing and returns 1 for a match, the reverse of what FigApplyBulkOp returns
// for drawing. ApplyToAllFigs uses it for the raster image, which is in none of the entity stores.
int FigBulkKeyTest(int key, int op, const tagFIGHEADS* head) {
  switch (op) {
    case BULK_EXTENTS:
      return 1;
    case BULK_DRAW_LAYER:
    case BULK_DRAW_LAYER_OWN:
    case BULK_ERASE_LAYER:
    case BULK_MOVE_LAYER:
    case BULK_COPY_LAYER:
    case BULK_DELETE_LAYER:
      return head->layer == key ? 1 : 0;
    case BULK_ERASE_OTHER_LAYERS:
      return head->layer != key ? 1 : 0;
    case BULK_DRAW_SUBFIG_OWN:
    case BULK_MOVE_SUBFIG:
    case BULK_COPY_SUBFIG:
    case BULK_DELETE_SUBFIG:
      return head->subfig == key ? 1 : 0;
    default:
      return 0;
  }
}

int FigBulkSelectTest(const tagFIGHEADS* head, int key) {
  // A negative link refers to a part, so members of parts are left out, while unlinked entities
  // and group members pass.
  return head->layer == key && head->link >= 0 ? 1 : 0;
}

// ---- extents ----------------------------------------------------------------------------------

void CDrawDoc::ExtendExtents(double x, double y) {
  // The four tests are independent, with no else: the first point after a reset may have to set
  // both the minimum and the maximum. A NaN coordinate fails the comparisons and changes nothing.
  if (x < m_ExtMin.x) m_ExtMin.x = x;
  if (y < m_ExtMin.y) m_ExtMin.y = y;
  if (x > m_ExtMax.x) m_ExtMax.x = x;
  if (y > m_ExtMax.y) m_ExtMax.y = y;
}

void CDrawDoc::ExtendExtentsBySegment(const tagBLINE* line) {
  ExtendExtents(line->p1.x, line->p1.y);
  ExtendExtents(line->p2.x, line->p2.y);
}

void CDrawDoc::ExtendExtentsByArc(const tagBCIRC* circ) {
  const double cx = circ->cx, cy = circ->cy, r = circ->r;
  double start = circ->start, sweep = circ->sweep;
  // A start of 90 with a sweep of -60 becomes a start of 30 with a sweep of 60, so the code below
  // can assume a sweep that is not negative.
  if (sweep < 0) {  // the same arc run counter-clockwise
    start += sweep;
    sweep = -sweep;
  }
  if (sweep >= 360.0) {
    ExtendExtents(cx - r, cy - r);
    ExtendExtents(cx + r, cy + r);
    return;
  }
  auto pointAt = [&](double deg) {
    double a = deg / GEO_DEG_PER_RAD;
    ExtendExtents(cx + r * std::cos(a), cy + r * std::sin(a));
  };
  // The two end points alone do not bound an arc that bulges past an axis direction; the loop
  // below adds those extremes.
  pointAt(start);
  pointAt(start + sweep);
  // fmod keeps the sign of its first operand, so -30 stays -30 and is then raised to 330. The
  // tests bring a into the range from 0 up to but not including 360.
  double a = std::fmod(start, 360.0);
  if (a < 0) a += 360.0;
  if (a >= 360.0) a = 0;
  // The first axis direction after the start: floor(a / 90) + 1 (a start
  // exactly on an axis counts its own direction as passed).
  int i = static_cast<int>(std::floor(a / 90.0)) + 1;
  // s is the angle from the last axis passed to the end of the arc, and each full 90 in it crosses
  // one more axis. Start 30 and sweep 100 give i = 1 and s = 130: the top point is added, s falls
  // to 40 and the loop ends.
  double s = std::fmod(a, 90.0) + sweep;
  // The axis directions are tabulated so the extremes are exact; a cosine of 90 degrees computed
  // in doubles is not quite zero.
  static const double kAxisX[4] = {1, 0, -1, 0};
  static const double kAxisY[4] = {0, 1, 0, -1};
  while (s >= 90.0) {
    int k = i % 4;
    ExtendExtents(cx + r * kAxisX[k], cy + r * kAxisY[k]);
    ++i;
    s -= 90.0;
  }
}

// The kind decides which stored geometry counts: one circle, two circles or the outline points.
// Data left in the other fields has no effect on the extents.
void CDrawDoc::ExtendExtentsByTerminator(int kind, const tagBCIRC circles[2], int count,
                                         const tagBPOINT* outline) {
  switch (kind) {
    case 0:
      return;
    case 1:
    case 6:
    case 7:
      ExtendExtentsByArc(&circles[0]);
      return;
    case 11:
      ExtendExtentsByArc(&circles[0]);
      ExtendExtentsByArc(&circles[1]);
      return;
    default:
      // The count comes from the record, while the outline arrays hold DIM_OUTLINE_MAX points, so
      // it is limited before it is used as a loop bound.
      count = std::clamp(count, 0, DIM_OUTLINE_MAX);
      for (int i = 0; i < count; ++i) ExtendExtents(outline[i].x, outline[i].y);
  }
}

void CDrawDoc::ExtendExtentsByDimParts(const tagFIGDIMCORE* dim) {
  for (int e = 0; e < 2; ++e) {
    if (dim->extShown[e]) ExtendExtentsBySegment(&dim->extLine[e]);
    if (dim->arrowDir[e])
      ExtendExtentsByTerminator(dim->arrowKind[e], dim->arrowCircles[e], dim->outlineCount[e],
                                dim->arrowOutline[e]);
  }
  if (dim->textKind != 0) {
    tagBPOINT f[5];
    m_pText->GetFrame(*this, &dim->text, f);
    ExtendExtents(f[0].x, f[0].y);
    ExtendExtents(f[2].x, f[2].y);
  }
}

void CDrawDoc::ExtendExtentsByDim(const tagFIGDIM* dim) {
  ExtendExtentsBySegment(&dim->dimLine);
  ExtendExtentsByDimParts(dim);
}

void CDrawDoc::ExtendExtentsByAngDim(const tagFIGANGDIM* dim) {
  ExtendExtentsByArc(&dim->dimArc);
  ExtendExtentsByDimParts(dim);
}

void CDrawDoc::ExtendExtentsByLeader(const tagFIGLEADER* leader) {
  std::size_t n = FigArrayCount(leader->vertexCount, leader->vertices);
  for (std::size_t i = 0; i < n; ++i) ExtendExtents(leader->vertices[i].x, leader->vertices[i].y);
  // A leader has no direction field like that of a dimension, so kind 0 is what keeps its
  // terminator out of the extents.
  ExtendExtentsByTerminator(leader->arrowKind, leader->arrowCircles, leader->outlineCount,
                            leader->arrowOutline);
  if (leader->hasText) {
    tagBPOINT f[5];
    m_pText->GetFrame(*this, &leader->text, f);
    ExtendExtents(f[0].x, f[0].y);
    ExtendExtents(f[2].x, f[2].y);
  }
}

void CDrawDoc::ExtendExtentsByBalloon(const tagFIGBALLOON* balloon) {
  ExtendExtentsByArc(&balloon->balloon);
  ExtendExtentsByLeader(balloon);
}

void CDrawDoc::ExtendExtentsByHatch(const tagFIGHATCH* hatch) {
  if (hatch->edgeCount <= 0 || hatch->firstEdge < 0 || hatch->firstEdge >= m_HatchEdges.Size())
    return;
  const int first = hatch->firstEdge;
  // The sum is formed in 64 bits and cut at the store's size, so a damaged edgeCount can neither
  // overflow nor lead past the last element.
  const int end = static_cast<int>(
      std::min<long long>(static_cast<long long>(first) + hatch->edgeCount, m_HatchEdges.Size()));
  for (int i = first; i < end; ++i) {
    const tagHATCHEDGE& e = m_HatchEdges[i];
    if (e.kind == HATCHEDGE_VERTEX) {
      ExtendExtents(e.x, e.y);
      continue;
    }
    // An arc centre between the vertices before and after it.
    if (i == first || i + 1 >= end) continue;
    const tagHATCHEDGE& a = m_HatchEdges[i - 1];
    const tagHATCHEDGE& b = m_HatchEdges[i + 1];
    tagBPOINT c{e.x, e.y}, pa{a.x, a.y}, pb{b.x, b.y};
    // The arc starts out as a full circle through the preceding vertex and stays one when both
    // neighbours coincide, where the angles could not tell a full turn from none.
    tagBCIRC arc{e.x, e.y, GeoDistance(&c, &pa), 0, 360.0};
    if (!GeoPointsEqual(&pa, &pb)) {
      double a1 = GeoAngleTo360(&c, &pa), a2 = GeoAngleTo360(&c, &pb);
      // A clockwise arc from pa to pb covers the same points as a counter-clockwise one from pb to
      // pa. With angles 10 and 350 the swap gives 10 - 350 = -340, and adding 360 makes a sweep of
      // 20.
      if (e.kind == HATCHEDGE_ARC_CW) std::swap(a1, a2);
      double sw = a2 - a1;
      if (sw <= 0) sw += 360.0;
      arc.start = a1;
      arc.sweep = sw;
    }
    ExtendExtentsByArc(&arc);
  }
}

// ---- the bulk dispatcher ----------------------------------------------------------------------------

namespace {

constexpr bool IsCopyOp(int op) { return op == BULK_COPY_LAYER || op == BULK_COPY_SUBFIG; }

}  // namespace

// A link above 0 is a group's index plus one, and a link below 0 is a part's index plus one,
// negated. The result uses the same coding, with 0 for no link or a failure.
int CDrawDoc::NewLinkLike(int link) {
  if (link > 0) {
    if (link > m_Groups.Count()) return 0;
    // A copy of the source: the new group is appended to the same store.
    tagFIGGROUP src = m_Groups[link - 1];
    return NewNamedGroup(src.name ? src.name.c_str() : nullptr,
                         src.linkText ? src.linkText.c_str() : nullptr);
  }
  // INT32_MIN is refused before the negation, since its positive counterpart does not fit in an
  // int.
  if (link == 0 || link == INT32_MIN || -link > m_Parts.Count()) return 0;
  tagFIGPART src = m_Parts[-link - 1];
  const int num = NewPart();
  if (num <= 0) return 0;
  tagFIGPART& p = m_Parts[num - 1];
  // The member lists are not copied: they name the source's entities. CopyStore fills the new
  // lists as it appends each copy.
  p.name = src.name;
  p.linkText = src.linkText;
  p.sourcePath = src.sourcePath;
  p.origin = src.origin;
  p.angle = src.angle;
  p.xScale = src.xScale;
  p.yScale = src.yScale;
  p.reserved = src.reserved;
  return -num;
}

int CDrawDoc::CopyLinkFor(int link) {
  if (link == 0 || !m_bGroupPick) return 0;
  // The map makes the members of one source share one copy. If three lines carry link 2 and the
  // first creates link 7, the other two find 7 here. A failed creation is not stored, so the next
  // member tries again.
  for (const auto& [from, to] : m_CopyLinks)
    if (from == link) return to;
  const int made = NewLinkLike(link);
  if (made == 0) return 0;
  m_CopyLinks.emplace_back(link, made);
  return made;
}

template <class T, class AppendFn>
int CDrawDoc::CopyStore(CFigStore<T>& store, int kind, int op, int key, int value,
                        AppendFn append) {
  // Copies land at the end of the store; the loop stops at the count taken
  // before it, so they are never copied again.
  const int n = store.Count();
  for (int i = 0; i < n; ++i) {
    if (store[i].head.state < 0) continue;
    // The record is copied by value because append adds to this same store, which may move its
    // records; a reference into the store could then dangle.
    T scratch = store[i];
    if (FigApplyBulkOp(&scratch.head, key, value, op) != 1) continue;
    // The new link must be in place before append stores the record. The member entry has to wait
    // until afterwards, since it needs the new index r.
    scratch.head.link = CopyLinkFor(scratch.head.link);
    int r = append(scratch);
    if (r < 0) return r;
    // The copy is a member of the group or part copy it is linked to.
    if (scratch.head.link > 0) {
      if (tagFIGGROUP* g = m_Groups.Find(scratch.head.link - 1)) FigGroupAddMember(kind, g, r);
    } else if (scratch.head.link < 0) {
      if (tagFIGPART* p = m_Parts.Find(-scratch.head.link - 1)) FigGroupAddMember(kind, p, r);
    }
  }
  return 0;
}

int CDrawDoc::ApplyToAllFigs(int op, int key, int value) {
  ++m_nChangeCounter;
  bool began = false;
  // This depends on the numeric order of the operation constants: those below
  // BULK_ERASE_OTHER_LAYERS paint with drawMode true, the erase operations with false.
  bool drawMode = op < BULK_ERASE_OTHER_LAYERS;
  bool ownColor = op == BULK_DRAW_LAYER_OWN || op == BULK_DRAW_SUBFIG_OWN;
  switch (op) {
    case BULK_EXTENTS:
      GeoBoundsInit(&m_ExtMin, &m_ExtMax);
      break;
    case BULK_DRAW_LAYER:
    case BULK_ERASE_OTHER_LAYERS:
    case BULK_ERASE_LAYER:
      // The exit comes before BeginViewDraw, so no EndViewDraw is owed. The change counter has
      // already advanced by then.
      if (m_pPainter->IsSplitDisplayOn(*this)) return 0;
      [[fallthrough]];
    case BULK_DRAW_LAYER_OWN:
    case BULK_DRAW_SUBFIG_OWN:
      m_pPainter->BeginViewDraw(*this);
      began = true;
      break;
    case BULK_COPY_LAYER:
    case BULK_COPY_SUBFIG:
      // CopyLinkFor returns 0 while m_bGroupPick is clear. Emptying the map keeps links made by an
      // earlier bulk copy from being reused for this one.
      m_bGroupPick = 1;
      m_CopyLinks.clear();
      break;
    default:
      break;
  }

  // The raster image.
  if (SxfImageIsLive(&m_SxfImage) && FigBulkKeyTest(key, op, &m_SxfImage.head)) {
    switch (op) {
      case BULK_EXTENTS:
        ExtendExtents(m_SxfImage.corners[0].x, m_SxfImage.corners[0].y);
        ExtendExtents(m_SxfImage.corners[2].x, m_SxfImage.corners[2].y);
        break;
      case BULK_DRAW_LAYER:
        if (IsFigVisible(&m_SxfImage.head)) m_pPainter->DrawSxfImage(*this, false);
        break;
      case BULK_DRAW_LAYER_OWN:
      case BULK_DRAW_SUBFIG_OWN:
        m_pPainter->DrawSxfImage(*this, true);
        break;
      case BULK_ERASE_LAYER:
        m_pPainter->InvalidateSxfImage(*this);
        break;
      case BULK_MOVE_LAYER:
        m_SxfImage.head.layer = static_cast<std::uint8_t>(value);
        break;
      case BULK_DELETE_LAYER:
      case BULK_DELETE_SUBFIG:
        SxfImageFreeRecord(&m_SxfImage);
        break;
      case BULK_MOVE_SUBFIG:
        m_SxfImage.head.subfig = value;
        break;
      default:
        break;
    }
  }

  if (IsCopyOp(op)) {
    int r = 0;
    auto run = [&](auto& store, int kind, auto append) {
      // Once a store reports a negative result the remaining stores are skipped. Copies made up to
      // that point stay in the drawing.
      if (r >= 0) r = CopyStore(store, kind, op, key, value, append);
    };
    run(m_Lines, FIG_LINE, [&](tagFIGLINE& c) {
      return AppendLine(&c);
    });
    run(m_Polylines, FIG_POLYLINE, [&](tagFIGPOLY& c) {
      // The copy must not refer to the source's segments, so the index is reset and
      // ExplodePolyline is run for the new polyline.
      c.firstSegment = -1;
      int n = static_cast<int>(FigArrayCount(c.nPoints, c.points));
      if (n <= 0) return -1;
      int i = AppendPolyline(n, &c, c.points.data());
      if (i >= 0 && !ExplodePolyline(i)) return -1;
      return i;
    });
    run(m_Circles, FIG_CIRCLE, [&](tagFIGCIRC& c) { return AppendCircle(&c); });
    run(m_Ellipses, FIG_ELLIPSE, [&](tagFIGELLIPSE& c) { return AppendEllipse(&c, false); });
    run(m_Marks, FIG_POINT, [&](tagFIGMARK& c) { return AppendMark(&c); });
    run(m_Texts, FIG_TEXT, [&](tagFIGTEXT& c) { return AppendText(nullptr, &c); });
    run(m_Dims, FIG_DIM, [&](tagFIGDIM& c) { return AppendDim(&c, false); });
    run(m_AngDims, FIG_ANGDIM, [&](tagFIGANGDIM& c) { return AppendAngDim(&c, false); });
    run(m_Leaders, FIG_LEADER, [&](tagFIGLEADER& c) { return AppendLeader(nullptr, &c, true); });
    run(m_Balloons, FIG_BALLOON,
        [&](tagFIGBALLOON& c) { return AppendBalloon(nullptr, &c, true); });
    run(m_Hatches, FIG_HATCH, [&](tagFIGHATCH& c) {
      // The outline elements are copied first.
      if (c.edgeCount > 0 && c.firstEdge >= 0 && c.firstEdge < m_HatchEdges.Size()) {
        int end = static_cast<int>(std::min<long long>(
            static_cast<long long>(c.firstEdge) + c.edgeCount, m_HatchEdges.Size()));
        int first = m_HatchEdges.Size();
        for (int e = c.firstEdge; e < end; ++e) {
          // The element is copied to a local first, because appending to the same store may move
          // the element being read.
          tagHATCHEDGE copy = m_HatchEdges[e];
          if (AppendHatchEdge(&copy) < 0) return -1;
        }
        c.firstEdge = first;
        // The count is taken from what was appended, which is fewer than the stored edgeCount when
        // the range was cut at the end of the store.
        c.edgeCount = m_HatchEdges.Size() - first;
      } else {
        c.edgeCount = 0;
      }
      return AppendHatch(&c);
    });
    run(m_Curves, FIG_CURVE, [&](tagFIGCURVE& c) { return AppendCurve(&c, true); });
    return r < 0 ? r : 0;
  }

  // One generic lambda serves the different record types: the constexpr chain picks the extents
  // code for the exact type at compile time, so a balloon does not match the leader branch
  // although it derives from it.
  auto visit = [&](int kind, auto& store) {
    const int n = store.Count();
    auto it = store.begin();
    for (int i = 0; i < n; ++i, ++it) {
      auto& rec = *it;
      if (rec.head.state < 0) continue;
      using T = std::remove_reference_t<decltype(rec)>;
      if (op == BULK_EXTENTS) {
        if constexpr (std::is_same_v<T, tagFIGLINE>) {
          ExtendExtentsBySegment(&rec.line);
        } else if constexpr (std::is_same_v<T, tagFIGPOLY>) {
          std::size_t k = FigArrayCount(rec.nPoints, rec.points);
          for (std::size_t j = 0; j < k; ++j) ExtendExtents(rec.points[j].x, rec.points[j].y);
        } else if constexpr (std::is_same_v<T, tagFIGCIRC>) {
          ExtendExtentsByArc(&rec.circ);
        } else if constexpr (std::is_same_v<T, tagFIGELLIPSE>) {
          for (const tagBPOINT& q : EllipseOutline(rec)) ExtendExtents(q.x, q.y);
        } else if constexpr (std::is_same_v<T, tagFIGMARK>) {
          ExtendExtents(rec.pos.x, rec.pos.y);
        } else if constexpr (std::is_same_v<T, tagFIGTEXT>) {
          tagBPOINT f[5];
          GetTextFrame(&rec, f);
          for (int j = 0; j < 4; ++j) ExtendExtents(f[j].x, f[j].y);
        } else if constexpr (std::is_same_v<T, tagFIGDIM>) {
          ExtendExtentsByDim(&rec);
        } else if constexpr (std::is_same_v<T, tagFIGANGDIM>) {
          ExtendExtentsByAngDim(&rec);
        } else if constexpr (std::is_same_v<T, tagFIGBALLOON>) {
          ExtendExtentsByBalloon(&rec);
        } else if constexpr (std::is_same_v<T, tagFIGLEADER>) {
          ExtendExtentsByLeader(&rec);
        } else if constexpr (std::is_same_v<T, tagFIGHATCH>) {
          ExtendExtentsByHatch(&rec);
        } else if constexpr (std::is_same_v<T, tagFIGCURVE>) {
          // The computed points are used, not the control points, which can lie well off the
          // curve.
          std::size_t k = FigArrayCount(rec.nComputed, rec.computed);
          for (std::size_t j = 0; j < k; ++j) ExtendExtents(rec.computed[j].x, rec.computed[j].y);
        }
        continue;
      }
      if (op == BULK_PICK_LAYER) {
        if (FigBulkSelectTest(&rec.head, key)) m_pPick->PickEntityAt(*this, kind, i);
        continue;
      }
      // Move and delete operations take effect inside this call and return 1, so only draw and
      // erase operations reach the painter.
      if (FigApplyBulkOp(&rec.head, key, value, op) == 0) {
        if (ownColor) m_pPainter->DrawEntityOwnColor(*this, kind, i);
        else m_pPainter->DrawEntityAt(*this, kind, i, drawMode);
      }
    }
  };
  VisitEntityStores(*this, visit);

  if (began) m_pPainter->EndViewDraw(*this);
  return 0;
}

// ---- used-item passes -----------------------------------------------------------------------

void CDrawDoc::ClearUsedPenTables() {
  m_UsedColors.fill(0);
  m_UsedLineTypes.fill(0);
  m_UsedWidths.fill(0);
}

void CDrawDoc::MarkFigUsed(tagFIGHEADS* head) {
  m_Layers[head->layer].used = 1;
  // A link that MarkLinkUsed does not accept is cleared in the entity itself, so this pass can
  // alter records as well as flags.
  if (!MarkLinkUsed(head->link)) head->link = 0;
  if (tagSUBFIG* s = m_Subfigs.Find(head->subfig)) s->used = 1;
}

int CDrawDoc::MarkFigPenUsed(const tagFIGHEADS*, int color, int lineType, int width,
                             bool bSkipZeroWidth) {
  // Indexes beyond a table (from a file) mark nothing in that table.
  bool widthKnown = width >= 0 && width < DOC_WIDTHS;
  if (bSkipZeroWidth) {
    double v = 0;
    if (widthKnown) {
      auto w = static_cast<std::size_t>(width);
      // The pixel width takes precedence and the millimetre width counts only when it is zero. An
      // index outside the table leaves v at 0, so such a pen is skipped and marks nothing.
      v = m_WidthPx[w] != 0 ? m_WidthPx[w] : m_WidthMm[w];
    }
    if (v == 0) return 0;
  }
  if (color >= 0 && color < DOC_COLORS) m_UsedColors[static_cast<std::size_t>(color)] = 1;
  if (lineType >= 0 && lineType < DOC_LINETYPES)
    m_UsedLineTypes[static_cast<std::size_t>(lineType)] = 1;
  if (widthKnown) m_UsedWidths[static_cast<std::size_t>(width)] = 1;
  return 1;
}

int CDrawDoc::MarkFigPenUsed(const tagFIGHEAD* head, bool bSkipZeroWidth) {
  return MarkFigPenUsed(head, head->color, head->lineType, head->lineWidth, bSkipZeroWidth);
}

// A positive mode takes in every live entity and leaves the pen tables alone, a negative one only
// visible entities, and 0 live entities whether visible or not. The resets in steps 1 to 3 must
// precede step 4, which sets the marks again.
void CDrawDoc::MarkUsedItems(int mode, bool bSkipZeroWidth) {
  // 1. Partial drawings.
  int nSub = 0;
  for (int i = 0; i < m_Subfigs.Count(); ++i) {
    tagSUBFIG& s = m_Subfigs[i];
    s.used = 0;
    // Live entries are renumbered without gaps: states 0, -1, 5 become 0, -1, 1.
    if (s.state >= 0) s.state = nSub++;
  }
  m_Subfigs.live = nSub;

  // 2. Layers, groups and parts, outline elements.
  for (auto& g : m_LayerGroups) g.used = 0;
  for (auto& l : m_Layers) l.used = 0;
  ResetGroupPartMarks(FIG_GROUP | FIG_PART);
  // All outline elements start as dead; MarkStoreUsed revives those that a live hatch refers to,
  // so orphaned ones stay at -1.
  for (int i = 0; i < m_HatchEdges.Size(); ++i) m_HatchEdges[i].state = -1;

  // 3. Pen tables.
  if (mode <= 0) ClearUsedPenTables();

  // 4. Entities, from the last down.
  MarkStoreUsed(m_Lines, mode, bSkipZeroWidth, mode > 0);
  MarkStoreUsed(m_Polylines, mode, bSkipZeroWidth, true);
  MarkStoreUsed(m_Circles, mode, bSkipZeroWidth, true);
  MarkStoreUsed(m_Ellipses, mode, bSkipZeroWidth, true);
  MarkStoreUsed(m_Marks, mode, bSkipZeroWidth, mode > 0);
  MarkStoreUsed(m_Texts, mode, bSkipZeroWidth, mode > 0);
  MarkStoreUsed(m_Dims, mode, bSkipZeroWidth, true);
  MarkStoreUsed(m_AngDims, mode, bSkipZeroWidth, true);
  MarkStoreUsed(m_Leaders, mode, bSkipZeroWidth, true);
  MarkStoreUsed(m_Balloons, mode, bSkipZeroWidth, true);
  MarkStoreUsed(m_Hatches, mode, bSkipZeroWidth, mode > 0);
  MarkStoreUsed(m_Curves, mode, bSkipZeroWidth, true);

  // 5. Parts, then groups: ordinals of the marked ones.
  int n = 0;
  // These ordinals start at 1, unlike those of the partial drawings and outline elements, which
  // start at 0.
  for (int i = 0; i < m_Parts.Count(); ++i)
    if (m_Parts[i].state >= 0) m_Parts[i].state = ++n;
  m_Parts.live = n;
  n = 0;
  for (int i = 0; i < m_Groups.Count(); ++i)
    if (m_Groups[i].state >= 0) m_Groups[i].state = ++n;
  m_Groups.live = n;

  // 6. Layer groups of used layers.
  for (int l = 0; l < DOC_LAYERS; ++l)
    if (m_Layers[l].used) m_LayerGroups[l / 16].used = 1;

  // 7. The full pass renumbers outline elements and recounts the tables.
  if (mode > 0) {
    n = 0;
    for (int i = 0; i < m_HatchEdges.Count(); ++i)
      if (m_HatchEdges[i].state >= 0) m_HatchEdges[i].state = n++;
    m_HatchEdges.live = n;
    n = 0;
    for (int i = 0; i < m_ScaleAreas.Count(); ++i)
      if (m_ScaleAreas[i].active) ++n;
    m_ScaleAreas.live = n;
    n = 0;
    for (int i = 0; i < m_TextFormats.Count(); ++i)
      if (m_TextFormats[i].state >= 0) ++n;
    m_TextFormats.live = n;
  }
}

template <class T>
void CDrawDoc::MarkStoreUsed(CFigStore<T>& store, int mode, bool bSkipZeroWidth, bool bCountLive) {
  int live = 0;
  for (int i = store.Count() - 1; i >= 0; --i) {
    T& rec = store[i];
    if (rec.head.state < 0) continue;
    if constexpr (std::is_same_v<T, tagFIGHATCH>) {
      // The outline of every live hatch is live.
      if (rec.edgeCount > 0 && rec.firstEdge >= 0 && rec.firstEdge < m_HatchEdges.Size()) {
        int end = static_cast<int>(std::min<long long>(
            static_cast<long long>(rec.firstEdge) + rec.edgeCount, m_HatchEdges.Size()));
        // This runs before the mode and visibility tests, so the outline of a hidden hatch is kept
        // as well.
        for (int e = rec.firstEdge; e < end; ++e) m_HatchEdges[e].state = 1;
      }
    }
    if (mode > 0) {
      MarkFigUsed(&rec.head);
      ++live;
      continue;
    }
    if (mode < 0 && !IsFigVisible(&rec.head)) continue;
    // Points and texts mark their colour but no line type or width, so bSkipZeroWidth does not
    // affect them.
    if constexpr (std::is_same_v<T, tagFIGMARK> || std::is_same_v<T, tagFIGTEXT>) {
      m_UsedColors[rec.head.color] = 1;
      MarkFigUsed(&rec.head);
      ++live;
    } else {
      bool marked;
      if constexpr (std::is_same_v<T, tagFIGHATCH>) {
        if (rec.pattern == HATCH_SOLID) {
          if (rec.param1 != 0) continue;
          // A solid fill is marked with line type 0 and width 1 in place of its own, and the
          // zero-width test is off, so this call returns 1.
          marked = MarkFigPenUsed(&rec.head, rec.head.color, 0, 1, false) != 0;
        } else {
          marked = MarkFigPenUsed(&rec.head, bSkipZeroWidth) != 0;
        }
      } else {
        marked = MarkFigPenUsed(&rec.head, bSkipZeroWidth) != 0;
      }
      if (!marked) continue;
      MarkFigUsed(&rec.head);
      ++live;
    }
  }
  store.live = bCountLive ? live : 0;
}

void CDrawDoc::MarkUsedItemsAndCurrentSubfig() {
  MarkUsedItems(1, false);
  // The raster image is outside the entity stores, and MarkUsedItems clears the used flags first,
  // so its partial drawing has to be marked afterwards.
  if (SxfImageIsLive(&m_SxfImage))
    if (tagSUBFIG* s = m_Subfigs.Find(m_SxfImage.head.subfig)) s->used = 1;
}

void CDrawDoc::UpdateLayersInUse(bool bRefreshBars) {
  for (auto& g : m_LayerGroups) g.used = 0;
  for (auto& l : m_Layers) l.used = 0;
  VisitEntityStores(*this, [&](int, auto& store) {
    const int n = store.Count();
    for (int i = 0; i < n; ++i) {
      auto& rec = store[i];
      if (rec.head.state < 0) continue;
      m_Layers[rec.head.layer].used = 1;
    }
  });
  if (SxfImageIsLive(&m_SxfImage)) m_Layers[m_SxfImage.head.layer].used = 1;
  // A layer group covers 16 consecutive layers: layer 37 marks group 2.
  for (int l = 0; l < DOC_LAYERS; ++l)
    if (m_Layers[l].used) m_LayerGroups[l / 16].used = 1;
  if (bRefreshBars) {
    m_pLayerBar->RefreshGroupButtons(*this);
    m_pLayerBar->RefreshLayerButtons(*this);
  }
}

// ---- hatch draw order -------------------------------------------------------------------------

namespace {

// Member entries of a hatch follow it when two hatches exchange indexes.
void SwapHatchMembers(tagFIGGROUP& g, int a, int b) {
  // The kinds and indexes are parallel arrays, so only entries present in both are examined.
  std::size_t n = std::min(g.memberKinds.size(), g.memberIndexes.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (g.memberKinds[i] != FIG_HATCH) continue;
    if (g.memberIndexes[i] == a) g.memberIndexes[i] = b;
    else if (g.memberIndexes[i] == b) g.memberIndexes[i] = a;
  }
}

}  // namespace

static void SwapHatchRecords(CDrawDoc& d, int a, int b) {
  d.NoteFigChange(FIG_HATCH);
  // The swap comes first, so the links read below are those of the records in their new places;
  // which of the two is a or b does not matter to the fix.
  d.m_Hatches.Swap(a, b);
  const tagFIGHATCH& ha = d.m_Hatches[a];
  const tagFIGHATCH& hb = d.m_Hatches[b];
  auto fix = [&](int link) {
    if (link > 0) {
      if (tagFIGGROUP* g = d.m_Groups.Find(link - 1)) SwapHatchMembers(*g, a, b);
    } else if (link < 0 && link != INT32_MIN) {
      if (tagFIGPART* p = d.m_Parts.Find(-link - 1)) SwapHatchMembers(*p, a, b);
    }
  };
  fix(ha.head.link);
  // When both hatches share a link, one pass already exchanges both entries. A second pass over
  // the same list would exchange them back.
  if (hb.head.link != ha.head.link) fix(hb.head.link);
}

int CDrawDoc::HatchSwapNext(int index) {
  m_Hatches.At(index);
  // Deleted hatches are passed over, so the exchange is with the next live one. The result is the
  // index the hatch now has, or -1 when it was already last.
  for (int j = index + 1; j < m_Hatches.Count(); ++j) {
    if (m_Hatches[j].head.state < 0) continue;
    SwapHatchRecords(*this, index, j);
    return j;
  }
  return -1;
}

int CDrawDoc::HatchSwapPrevious(int index) {
  m_Hatches.At(index);
  for (int j = std::min(index, m_Hatches.Count()) - 1; j >= 0; --j) {
    if (m_Hatches[j].head.state < 0) continue;
    SwapHatchRecords(*this, index, j);
    return j;
  }
  return -1;
}

}  // namespace tv
