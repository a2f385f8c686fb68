// The document's entity and organisation stores: lookup, appends, builders
// from the current settings, deletion and removal, partial drawings, group
// and part links, visibility and permission tests.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "cad/model/doc_internal.h"
#include "cad/model/draw_doc.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_ops.h"
#include "cad/model/report.h"

namespace tv {

using detail::VisitEntityStores;

// ---- lookup -------------------------------------------------------------------------

tagFIGHEADS* CDrawDoc::GetFigAt(int index, int kind) {
  // Returns a pointer into the store, not a copy, so writes through it change the figure. A kind
  // not listed here gives null, while a segment number that names nothing throws
  // std::invalid_argument; callers have to allow for both outcomes.
  switch (kind) {
    case FIG_LINE:
      if (index >= kSegmentBase) {
        // A segment is read through its polyline, or through the free line
        // it was made into.
        const int freed = FreedLineOf(index);
        // The freed line has to be tried before the polyline: SegmentOwner still finds an owner
        // for a segment that was made into a free line, and the polyline's head would then be
        // returned in place of the line's own.
        if (freed >= 0) return &m_Lines[freed].head;
        const int poly = SegmentOwner(index);
        if (poly < 0) throw std::invalid_argument("no such segment");
        return &m_Polylines[poly].head;
      }
      return &m_Lines.At(index).head;
    case FIG_POLYLINE:
      return &m_Polylines.At(index).head;
    case FIG_CIRCLE:
      return &m_Circles.At(index).head;
    case FIG_ELLIPSE:
      return &m_Ellipses.At(index).head;
    case FIG_POINT:
      return &m_Marks.At(index).head;
    case FIG_TEXT:
      return &m_Texts.At(index).head;
    case FIG_DIM:
      return &m_Dims.At(index).head;
    case FIG_ANGDIM:
      return &m_AngDims.At(index).head;
    case FIG_LEADER:
      return &m_Leaders.At(index).head;
    case FIG_BALLOON:
      return &m_Balloons.At(index).head;
    case FIG_HATCH:
      return &m_Hatches.At(index).head;
    case FIG_CURVE:
      return &m_Curves.At(index).head;
    default:
      return nullptr;
  }
}

// Works by value, since a polyline segment has no tagBLINE of its own: it is put together from two
// neighbouring vertices. Segment k runs from point k to point k + 1, so the third segment (k = 2)
// joins points 2 and 3. SegmentOwner keeps k below the segment count, which makes k + 1 a valid
// point.
tagBLINE* CDrawDoc::GetLineGeometry(int index, tagBLINE* out) {
  if (index >= kSegmentBase) {
    const int freed = FreedLineOf(index);
    if (freed >= 0) {
      *out = m_Lines[freed].line;
      return out;
    }
    int k = 0;
    const int poly = SegmentOwner(index, &k);
    if (poly < 0) throw std::invalid_argument("no such segment");
    const FigPoints& pts = m_Polylines[poly].points;
    *out = tagBLINE{pts[static_cast<std::size_t>(k)], pts[static_cast<std::size_t>(k) + 1]};
    return out;
  }
  *out = m_Lines.At(index).line;
  return out;
}

tagBCIRC* CDrawDoc::GetCircleGeometry(int index, tagBCIRC* out) {
  *out = m_Circles.At(index).circ;
  return out;
}

// A link packs two stores into one signed number, offset by one so that 0 can mean no link: 3 is
// m_Groups[2] and -3 is m_Parts[2]. A part comes back through the group type, so the caller sees
// just what the two have in common.
tagFIGGROUP* CDrawDoc::GetGroupOrPart(int link) {
  if (link >= 1) return &m_Groups.At(link - 1);
  if (link <= -1) {
    // -link overflows for INT_MIN; such a link names nothing.
    if (link == INT32_MIN) throw std::invalid_argument("link out of range");
    return &m_Parts.At(-link - 1);
  }
  throw std::invalid_argument("link 0 names no group or part");
}

int CDrawDoc::GetFigLayer(int index, int kind) {
  tagFIGHEADS* h = GetFigAt(index, kind);
  return h ? h->layer : 0;
}

int CDrawDoc::GetFigLink(int index, int kind) {
  tagFIGHEADS* h = GetFigAt(index, kind);
  return h ? h->link : 0;
}

std::string CDrawDoc::GetSubfigName(int index) {
  return SubfigDisplayName(index, &m_Subfigs.At(index));
}

tagBLINE* CDrawDoc::GetHatchEdgeLineAt(int index) {
  // m_HatchEdgeLines is indexed directly here, so the range is tested by hand and a bad index
  // throws instead of reading past the end.
  if (index < 0 || index >= static_cast<int>(m_HatchEdgeLines.size()))
    throw std::invalid_argument("hatch outline segment index out of range");
  return &m_HatchEdgeLines[static_cast<std::size_t>(index)];
}

// ---- appends --------------------------------------------------------------------------

namespace {

// Appends rec to store; -1 after reporting memory exhaustion.  An entity
// not yet placed (partial drawing -1) goes to the partial drawing `subfig`.
template <class T>
int StoreAppend(const CDrawDoc& doc, CFigStore<T>& store, T&& rec, int subfig = -1) {
  // The appends in this file end here, except AppendPolyline, which repeats the same steps.
  // SettleFigIndex runs before the store changes; keep that order when adding an append.
  doc.SettleFigIndex();
  // Decided at compile time, so records without a head, such as hatch outline elements, can share
  // this function.
  if constexpr (requires { rec.head.subfig; }) {
    if (rec.head.subfig == -1) rec.head.subfig = subfig;
  }
  try {
    return store.Append(std::move(rec));
  } catch (const std::bad_alloc& e) {
    ReportAndDeleteException(e);
    return -1;
  }
}

// A copy of rec, or false after reporting memory exhaustion.
template <class T>
bool CopyRecord(const T* rec, T* out) {
  // Copying a record may allocate for its strings and arrays. Catching that here lets the append
  // functions return -1 before the store has been touched.
  try {
    *out = *rec;
    return true;
  } catch (const std::bad_alloc& e) {
    ReportAndDeleteException(e);
    return false;
  }
}

}  // namespace

int CDrawDoc::AppendLine(const tagFIGLINE* rec) {
  return StoreAppend(*this, m_Lines, tagFIGLINE(*rec), m_nCurSubfig);
}

int CDrawDoc::AppendPolyline(int n, const tagFIGPOLY* rec, const tagBPOINT* pts) {
  // A count of 0 stands for the number of vertices in the work list, and a null pts takes the
  // points from that list too. AppendPolyline(0, nullptr, nullptr) therefore turns the whole work
  // list into a polyline with the current settings.
  if (n == 0) n = static_cast<int>(m_VertexWork.size());
  if (n < 0) return -1;
  // Without points the vertex work list supplies them; it must hold n.
  if (!pts && n > static_cast<int>(m_VertexWork.size())) return -1;
  try {
    tagFIGPOLY poly;
    if (rec) {
      poly.head = rec->head;
      poly.firstSegment = rec->firstSegment;
    } else {
      FillFigHead(&poly.head);
      // -1 lies outside the segment numbers, so SegmentRange reports no segments until
      // ExplodePolyline hands some out.
      poly.firstSegment = -1;
    }
    const tagBPOINT* src = pts ? pts : m_VertexWork.data();
    poly.points.assign(src, src + n);
    poly.nPoints = n;
    if (poly.head.subfig == -1) poly.head.subfig = m_nCurSubfig;
    SettleFigIndex();
    return m_Polylines.Append(std::move(poly));
  } catch (const std::bad_alloc& e) {
    ReportAndDeleteException(e);
    return -1;
  }
}

int CDrawDoc::AppendCircle(const tagFIGCIRC* rec) {
  return StoreAppend(*this, m_Circles, tagFIGCIRC(*rec), m_nCurSubfig);
}

// Non-negative modes go to SetEllipseOutlineOnDemand. Negative modes run the global builder, whose
// callback adds each piece of the outline to m_TempLines; earlier entries there are kept.
int CDrawDoc::BuildEllipsePoints(tagFIGELLIPSE* e, int mode) {
  if (mode >= 0) return SetEllipseOutlineOnDemand(e);
  return ::BuildEllipsePoints(e, mode, [this](const tagBPOINT& a, const tagBPOINT& b) {
    m_TempLines.push_back(tagBLINE{a, b});
  });
}

int CDrawDoc::AppendEllipse(tagFIGELLIPSE* rec, bool bBuild) {
  // The build works on the caller's record before it is copied, so the caller sees the result as
  // well. A result of 0 or less refuses the ellipse and nothing is stored.
  if (bBuild && BuildEllipsePoints(rec, 1) <= 0) return -1;
  tagFIGELLIPSE copy;
  if (!CopyRecord(rec, &copy)) return -1;
  return StoreAppend(*this, m_Ellipses, std::move(copy), m_nCurSubfig);
}

int CDrawDoc::AppendMark(const tagFIGMARK* rec) {
  return StoreAppend(*this, m_Marks, tagFIGMARK(*rec), m_nCurSubfig);
}

int CDrawDoc::AppendText(const char* text, const tagFIGTEXT* rec) {
  tagFIGTEXT copy;
  if (!CopyRecord(rec, &copy)) return -1;
  // A null text keeps the string that came with rec. The width is measured after this choice,
  // because it has to match the string that is finally stored.
  if (text) {
    copy.attr.text = DupString(text);
    if (!copy.attr.text) return -1;
  }
  TextRecomputeWidth(&copy.attr, nullptr);
  return StoreAppend(*this, m_Texts, std::move(copy), m_nCurSubfig);
}

int CDrawDoc::AppendHatch(const tagFIGHATCH* rec) {
  return StoreAppend(*this, m_Hatches, tagFIGHATCH(*rec), m_nCurSubfig);
}

int CDrawDoc::AppendHatchEdge(const tagHATCHEDGE* rec) {
  return StoreAppend(*this, m_HatchEdges, tagHATCHEDGE(*rec));
}

namespace {

// Shared by linear and angular dimensions. Strings are copied first, then the text is built, then
// its width is measured, each step using the result of the one before. On false the caller drops
// its local copy and the store stays as it was.
template <class D>
bool PrepareDim(CDrawDoc* doc, D* copy, bool bCopyStrings) {
  if (bCopyStrings) {
    if (!FigDimCopyStrings(copy)) return false;
    if (!FigDimBuildText(copy)) return false;
  }
  if (copy->text.text) doc->TextRecomputeWidth(&copy->text, nullptr);
  return true;
}

}  // namespace

int CDrawDoc::AppendDim(const tagFIGDIM* rec, bool bCopyStrings) {
  tagFIGDIM copy;
  if (!CopyRecord(rec, &copy) || !PrepareDim(this, &copy, bCopyStrings)) return -1;
  return StoreAppend(*this, m_Dims, std::move(copy), m_nCurSubfig);
}

int CDrawDoc::AppendAngDim(const tagFIGANGDIM* rec, bool bCopyStrings) {
  tagFIGANGDIM copy;
  if (!CopyRecord(rec, &copy) || !PrepareDim(this, &copy, bCopyStrings)) return -1;
  return StoreAppend(*this, m_AngDims, std::move(copy), m_nCurSubfig);
}

namespace {

// Shared by leaders and balloons. A null text leaves both the copied string and its width as they
// came, so the width is measured only for a replaced string.
template <class L>
bool PrepareLeader(CDrawDoc* doc, const char* text, L* copy) {
  if (text) {
    copy->text.text = DupString(text);
    if (!copy->text.text) return false;
    doc->TextRecomputeWidth(&copy->text, nullptr);
  }
  // The record owns its vertex array by value; the stretch flags are
  // never carried into the store.
  copy->vertexMarks.clear();
  return true;
}

}  // namespace

int CDrawDoc::AppendLeader(const char* text, const tagFIGLEADER* rec, bool /*bCopy*/) {
  tagFIGLEADER copy;
  if (!CopyRecord(rec, &copy) || !PrepareLeader(this, text, &copy)) return -1;
  return StoreAppend(*this, m_Leaders, std::move(copy), m_nCurSubfig);
}

int CDrawDoc::AppendBalloon(const char* text, const tagFIGBALLOON* rec, bool /*bCopy*/) {
  tagFIGBALLOON copy;
  if (!CopyRecord(rec, &copy) || !PrepareLeader(this, text, &copy)) return -1;
  return StoreAppend(*this, m_Balloons, std::move(copy), m_nCurSubfig);
}

int CDrawDoc::AppendCurve(const tagFIGCURVE* rec, bool /*bCopy*/) {
  tagFIGCURVE copy;
  if (!CopyRecord(rec, &copy)) return -1;
  copy.stretchFlags.clear();
  return StoreAppend(*this, m_Curves, std::move(copy), m_nCurSubfig);
}

int CDrawDoc::AppendSubfig(const tagSUBFIG* rec) {
  int i = StoreAppend(*this, m_Subfigs, tagSUBFIG(*rec));
  // The new partial drawing becomes the current one, so figures appended later with subfig -1 land
  // in it. Only the index changes here; SelectWritePartialDrawing is what also brings in the
  // scale, convention and axis angle.
  if (i >= 0) m_nCurSubfig = i;
  return i;
}

int CDrawDoc::AppendScaleArea(const tagSCALEAREA* rec) {
  int i = StoreAppend(*this, m_ScaleAreas, tagSCALEAREA(*rec));
  if (i >= 0) {
    SetModifiedFlag();
    // The live count is kept by hand for this store, so it rises only once the append has
    // succeeded.
    ++m_ScaleAreas.live;
  }
  return i;
}

int CDrawDoc::AppendTextFormat(const tagTEXTFORMAT* rec) {
  tagTEXTFORMAT copy = *rec;
  // The stored copy is marked live whatever state the caller's record had, since
  // ValidateTextFormatIndex turns away formats with a negative state.
  copy.state = 1;
  int i = StoreAppend(*this, m_TextFormats, std::move(copy));
  if (i >= 0) SetModifiedFlag();
  return i;
}

int CDrawDoc::NewGroup() {
  tagFIGGROUP g;
  FigInitGroup(&g);
  int i = StoreAppend(*this, m_Groups, std::move(g));
  if (i < 0) {
    StatusWarn(406);
    return 0;
  }
  // Returns the one-based number that figures store as their link, so index 0 becomes group 1.
  // That leaves 0 free to report failure.
  return i + 1;
}

int CDrawDoc::NewPart() {
  tagFIGPART p;
  FigInitPart(&p);
  int i = StoreAppend(*this, m_Parts, std::move(p));
  // The number is positive, as for groups; a figure's link to the part is its negative. The part
  // at index 0 is number 1 and is reached through link -1.
  return i < 0 ? 0 : i + 1;
}

// ---- builders ----------------------------------------------------------------------------

void CDrawDoc::FillFigHead(tagFIGHEAD* head) const {
  // The initialiser runs first and the current settings are then laid over it, so head fields not
  // named here keep their initial values.
  FigInitHead(head);
  head->layer = static_cast<std::uint8_t>(m_nCurLayer);
  head->subfig = m_nCurSubfig;
  head->color = static_cast<std::uint8_t>(m_nCurColor);
  head->lineType = static_cast<std::uint8_t>(m_nCurLineType);
  head->lineWidth = static_cast<std::uint8_t>(m_nCurWidth);
}

void CDrawDoc::FillFigHeadLinked(tagFIGHEAD* head, int link) const {
  FillFigHead(head);
  head->link = link;
}

int CDrawDoc::AppendLineGeom(const tagBLINE* line, int link) {
  tagFIGLINE rec;
  FigInitLine(&rec);
  FillFigHeadLinked(&rec.head, link);
  rec.line = *line;
  return StoreAppend(*this, m_Lines, std::move(rec), m_nCurSubfig);
}

int CDrawDoc::AppendCircleGeom(int link, const tagBCIRC* circ) {
  tagFIGCIRC rec;
  FillFigHeadLinked(&rec.head, link);
  rec.circ = *circ;
  return StoreAppend(*this, m_Circles, std::move(rec), m_nCurSubfig);
}

int CDrawDoc::AppendMarkGeom(const tagBPOINT* pt, int link) {
  tagFIGMARK rec;
  // The head is filled by hand rather than through FillFigHead, so a mark keeps the initial line
  // type and width and takes only layer, colour, partial drawing and link from the document.
  FigInitHead(&rec.head);
  rec.head.layer = static_cast<std::uint8_t>(m_nCurLayer);
  rec.head.color = static_cast<std::uint8_t>(m_nCurColor);
  rec.head.subfig = m_nCurSubfig;
  rec.head.link = link;
  const DocSettings& s = Settings();
  // The clamp keeps the index into markerSizes within 0 to 7: a stored kind of 9 is drawn as 7,
  // and -1 as 0.
  int kind = std::clamp(s.markerKind, 0, 7);
  rec.kind = static_cast<std::uint8_t>(kind);
  rec.size = s.markerSizes[static_cast<std::size_t>(kind)];
  rec.angle = 0;
  rec.pos = *pt;
  return StoreAppend(*this, m_Marks, std::move(rec), m_nCurSubfig);
}

int CDrawDoc::AppendTextAt(int format, const char* text, double angle, int link,
                           const tagBPOINT* pos) {
  tagFIGTEXT rec;
  FigInitText(&rec);
  rec.head.layer = static_cast<std::uint8_t>(m_nCurLayer);
  rec.head.color = static_cast<std::uint8_t>(m_nCurColor);
  rec.head.subfig = m_nCurSubfig;
  rec.head.link = link;
  TextAttrSetAlignCode(Settings().textAlignCode, &rec.attr);
  rec.attr.format = static_cast<std::uint8_t>(format);
  rec.attr.pos = *pos;
  rec.attr.angle = angle;
  // Line spacing matters only for text with more than one line, which is recognised by a carriage
  // return; other text gets -1.
  rec.attr.lineSpacing = (text && std::strchr(text, '\r')) ? Settings().lineSpacing : -1;
  return AppendText(text, &rec);
}

int CDrawDoc::AppendHatchEdgeAt(int kind, int flag, double x, double y) {
  tagHATCHEDGE e;
  FigInitState(&e);
  e.kind = static_cast<std::uint8_t>(kind);
  e.edge = static_cast<std::uint8_t>(flag);
  e.x = x;
  e.y = y;
  return StoreAppend(*this, m_HatchEdges, std::move(e));
}

void CDrawDoc::SetHatchRefPoint(tagFIGHATCH* hatch) {
  // Needs hatch->firstEdge to be set and that element to be in the store already, so callers
  // append the outline and fill in firstEdge before coming here.
  const tagHATCHEDGE& e = m_HatchEdges.At(hatch->firstEdge);
  hatch->refMode = 0;
  hatch->ref = tagBPOINT{e.x, e.y};
}

int CDrawDoc::AppendHatchFromEdges(int first, int count, int link) {
  // Comparing first with Size() - count avoids the sum first + count, which could overflow. With
  // 10 elements and a count of 4, the largest accepted first is 6.
  if (count <= 0 || first < 0 || first > m_HatchEdges.Size() - count) return -1;
  for (int i = first; i + 1 < first + count; ++i) {
    tagBPOINT a{m_HatchEdges[i].x, m_HatchEdges[i].y};
    tagBPOINT b{m_HatchEdges[i + 1].x, m_HatchEdges[i + 1].y};
    // Two neighbouring elements at the same position refuse the outline. The elements stay in the
    // store on this path; whoever appended them has to take them out, as AppendHatchForCircle
    // does.
    if (GeoPointsEqual(&a, &b)) return -1;
  }
  const DocSettings& s = Settings();
  tagFIGHATCH h;
  FillFigHeadLinked(&h.head, link);
  h.pattern = static_cast<std::uint8_t>(s.hatchNumber);
  h.param1 = s.hatchPitch1;
  h.param2 = s.hatchPitch2;
  // A solid fill has no pattern direction, so its angle is fixed at 0. Other patterns store the
  // set angle after it has passed through the survey and axis conversions.
  h.angle = h.pattern == HATCH_SOLID
                ? 0
                : Angles().AngleWithAxis(1, Angles().AngleToSurvey(s.hatchAngle));
  h.firstEdge = first;
  h.edgeCount = count;
  SetHatchRefPoint(&h);
  return AppendHatch(&h);
}

int CDrawDoc::AppendSolidFillPolygon(const tagBPOINT* pts, int count, const tagFIGHEAD* attrs) {
  if (count <= 0 || !pts) return -1;
  // The outline goes in first and the hatch refers to it by start index and count, so the size
  // before the loop is the hatch's firstEdge. It also marks how far to cut back if a later step
  // fails, which leaves the element store as it was.
  int first = m_HatchEdges.Size();
  for (int i = 0; i < count; ++i) {
    if (AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, pts[i].x, pts[i].y) < 0) {
      RemoveHatchEdges(m_HatchEdges.Size(), first);
      return -1;
    }
  }
  tagFIGHATCH h;
  if (attrs) {
    h.head = *attrs;
    // The attributes may come from a figure in another state; the new hatch is live regardless.
    h.head.state = 1;
  } else {
    FillFigHead(&h.head);
  }
  FigHatchMakeSolid(&h);
  // firstEdge must be set before SetHatchRefPoint, which looks up that element.
  h.firstEdge = first;
  h.edgeCount = count;
  SetHatchRefPoint(&h);
  int r = AppendHatch(&h);
  if (r < 0) RemoveHatchEdges(m_HatchEdges.Size(), first);
  return r;
}

// Describes a disc, ring, pie slice or ring section as an element list and hands it to
// AppendHatchFromEdges. An inner radius of 0 or less means no hole. Elements of kind 0 carry
// points on the outline; those of kind 1 and 2 sit between two points and carry the centre.
int CDrawDoc::AppendHatchForCircle(double innerRadius, const tagBCIRC* circ) {
  struct E {
    int kind;
    int flag;
    tagBPOINT p;
  };
  const tagBPOINT c{circ->cx, circ->cy};
  auto at = [&](double r, double deg) {
    // Angles are in degrees in the circle record and turned into radians here. With centre (0,0),
    // radius 10, start 0 and sweep 90, the outer ends come out as (10,0) and (0,10).
    double a = deg / GEO_DEG_PER_RAD;
    return tagBPOINT{circ->cx + r * std::cos(a), circ->cy + r * std::sin(a)};
  };
  std::vector<E> el;
  const double w = innerRadius;
  if (circ->sweep >= 360.0) {
    tagBPOINT p{circ->cx + circ->r, circ->cy};
    if (w > 0) {
      tagBPOINT in{circ->cx + w, circ->cy};
      // A full ring goes round the outer circle, over to the inner one, round that, and back to p.
      // The centre elements keep equal points apart, so the check for equal neighbours passes,
      // unless the inner radius matches the outer one: p and in then coincide and the hatch is
      // refused.
      el = {{0, 1, p}, {2, 1, c}, {0, 0, p}, {0, 1, in}, {2, 1, c}, {0, 0, in}, {0, 1, p}};
    } else {
      el = {{0, 1, p}, {2, 1, c}, {0, 1, p}};
    }
  } else {
    tagBPOINT s = at(circ->r, circ->start);
    tagBPOINT e = at(circ->r, circ->start + circ->sweep);
    if (w > 0) {
      tagBPOINT s2 = at(w, circ->start);
      tagBPOINT e2 = at(w, circ->start + circ->sweep);
      // For a 90 degree section with radii 10 and 4 the path is (10,0), arc, (0,10), (0,4), arc,
      // (4,0), (10,0). The inner arc is run backwards, hence kind 2 instead of kind 1.
      el = {{0, 1, s}, {1, 1, c}, {0, 1, e}, {0, 1, e2}, {2, 1, c}, {0, 1, s2}, {0, 1, s}};
    } else {
      // Without a hole the path starts and ends at the centre, which adds the two straight sides
      // of the slice.
      el = {{0, 1, c}, {0, 1, s}, {1, 1, c}, {0, 1, e}, {0, 1, c}};
    }
  }
  const int first = m_HatchEdges.Size();
  for (const E& x : el) {
    if (AppendHatchEdgeAt(x.kind, x.flag, x.p.x, x.p.y) < 0) {
      RemoveHatchEdges(m_HatchEdges.Size(), first);
      return -1;
    }
  }
  int r = AppendHatchFromEdges(first, static_cast<int>(el.size()), 0);
  // A refused outline leaves no orphan elements behind.
  if (r < 0) RemoveHatchEdges(m_HatchEdges.Size(), first);
  return r;
}

int CDrawDoc::AppendMainSubfig() {
  tagSUBFIG s;
  FigInitSubfig(&s);
  s.coordMode = 0;
  return AppendSubfig(&s);
}

int CDrawDoc::AppendScaleSubfig(bool bSetMode) {
  // At scale 1 no separate partial drawing is made; -1 here means nothing was appended and the
  // current one stays current.
  if (m_dCurScale == 1.0) return -1;
  tagSUBFIG s;
  FigInitSubfig(&s);
  FigSubfigSetName(&s, MakeSubfigName());
  s.scale = m_dCurScale;
  if (m_Origin.x != 0 || m_Origin.y != 0) {
    s.originX = m_Origin.x;
    s.originY = m_Origin.y;
  }
  // Stores the survey convention shifted by one: 0 becomes mode 1 and 1 becomes mode 2.
  // SelectWritePartialDrawing reads it back by testing for 2, so the two places must agree.
  s.coordMode = static_cast<std::uint8_t>(bSetMode ? 1 + Angles().SurveyConvention() : 1);
  return AppendSubfig(&s);
}

int CDrawDoc::AppendNamedSubfig(const char* name) {
  tagSUBFIG s;
  FigInitSubfig(&s);
  FigSubfigSetName(&s, name ? std::string(name) : std::string());
  s.scale = m_dCurScale;
  if (m_Origin.x != 0 || m_Origin.y != 0) {
    s.originX = m_Origin.x;
    s.originY = m_Origin.y;
  }
  s.coordMode = static_cast<std::uint8_t>(1 + Angles().SurveyConvention());
  return AppendSubfig(&s);
}

int CDrawDoc::NewNamedGroup(const char* name, const char* linkText) {
  FigString n = DupString(name);
  FigString l = DupString(linkText);
  // The strings are duplicated before NewGroup, so running out of memory leaves no unnamed group
  // behind. A null argument is allowed and leaves that field empty; only a failed copy of a given
  // string is an error.
  if ((name && !n) || (linkText && !l)) return 0;
  int num = NewGroup();
  if (num <= 0) return 0;
  tagFIGGROUP& g = m_Groups[num - 1];
  g.name = std::move(n);
  g.linkText = std::move(l);
  return num;
}

int CDrawDoc::NewNamedPart(const char* name, const char* sourcePath, const char* linkText) {
  // Unlike a group, a part needs a name; the source path and link text may be null.
  if (!name) return 0;
  FigString n = DupString(name);
  FigString p = DupString(sourcePath);
  FigString l = DupString(linkText);
  if (!n || (sourcePath && !p) || (linkText && !l)) return 0;
  int num = NewPart();
  if (num <= 0) return 0;
  tagFIGPART& part = m_Parts[num - 1];
  part.name = std::move(n);
  part.sourcePath = std::move(p);
  part.linkText = std::move(l);
  return num;
}

// ---- deleting and removing -------------------------------------------------------------------

int CDrawDoc::DeleteSubfig(int index) {
  // Only marks the record, because figures refer to partial drawings by index and erasing one in
  // the middle would shift those after it. Only the last one is really taken out. Of three,
  // deleting index 1 marks it and returns 0; deleting index 2 erases it and returns 1.
  m_Subfigs.At(index).state = -1;
  if (index == m_Subfigs.used - 1) {
    m_Subfigs.Erase(index, index + 1);
    return 1;
  }
  return 0;
}

int CDrawDoc::DeleteTextFormat(int index) {
  // Same scheme as DeleteSubfig: later formats keep their indices, so a format in the middle is
  // marked and only the last one is erased.
  m_TextFormats.At(index).state = -1;
  if (index == m_TextFormats.used - 1) {
    m_TextFormats.Erase(index, index + 1);
    return 1;
  }
  return 0;
}

void CDrawDoc::TruncateTextFormats(int count) {
  if (count < 0) count = 0;
  if (count < m_TextFormats.Size()) m_TextFormats.Truncate(count);
  m_TextFormats.used = std::min(count, m_TextFormats.Size());
}

void CDrawDoc::FreeTextFormats() {
  SettleFigIndex();
  m_TextFormats.Clear();
}

void CDrawDoc::FreeScaleAreasAndTextFormats() {
  m_ScaleAreas.Clear();
  m_ScaleAreas.live = 0;
  FreeTextFormats();
}

void CDrawDoc::RemoveLastHatch() {
  NoteFigChange(FIG_HATCH);
  int last = m_Hatches.Count() - 1;
  if (last < 0) return;
  const tagFIGHATCH& h = m_Hatches[last];
  if (h.edgeCount > 0 && h.firstEdge >= 0 && h.firstEdge < m_HatchEdges.Size()) {
    // The sum is formed in 64 bits and cut to the store's size, so a record with an oversized edge
    // count cannot overflow or reach past the end.
    long long end = static_cast<long long>(h.firstEdge) + h.edgeCount;
    // The outline goes before the hatch itself, since h refers into m_Hatches and is gone after
    // the Erase below.
    RemoveHatchEdges(static_cast<int>(std::min<long long>(end, m_HatchEdges.Size())), h.firstEdge);
  }
  m_Hatches.Erase(last, last + 1);
}

// Mind the parameter order: end comes first, then first, and end is exclusive. Both are clipped to
// the store, so callers can pass Size() to cut off the tail.
void CDrawDoc::RemoveHatchEdges(int end, int first) {
  NoteFigChange(FIG_HATCH);
  if (first < 0) first = 0;
  if (end > m_HatchEdges.Size()) end = m_HatchEdges.Size();
  if (first >= end) {
    m_HatchEdges.Sync();
    return;
  }
  m_HatchEdges.Erase(first, end);
  // Hatches over later elements keep pointing at their own outline.
  const int n = end - first;
  for (int i = 0; i < m_Hatches.Size(); ++i) {
    tagFIGHATCH& h = m_Hatches[i];
    // Removing elements 4 to 7 (first 4, end 8) moves a hatch that starts at 8 to 4, and one that
    // starts at 12 to 8. Hatches that start before end are left alone.
    if (h.firstEdge >= end) h.firstEdge -= n;
  }
}

void CDrawDoc::FreeTexts() {
  NoteFigChange(FIG_TEXT);
  m_Texts.Clear();
}

void CDrawDoc::SyncStoreCounts() {
  m_Subfigs.Sync();
  m_Parts.Sync();
  m_Groups.Sync();
  m_ScaleAreas.Sync();
  m_TextFormats.Sync();
  VisitEntityStores(*this, [](int, auto& store) { store.Sync(); });
  m_HatchEdges.Sync();
}

// Empties the figure stores together with groups and parts. Text formats and scale areas stay, as
// FreeScaleAreasAndTextFormats handles them, and partial drawings go only on request.
void CDrawDoc::DeleteAllFigs(bool bSubfigs) {
  SettleFigIndex();
  NoteFigChange();
  SyncStoreCounts();
  SxfImageFreeRecord(&m_SxfImage);
  m_Curves.Clear();
  m_HatchEdges.Clear();
  m_Hatches.Clear();
  m_Balloons.Clear();
  m_Leaders.Clear();
  m_AngDims.Clear();
  m_Dims.Clear();
  m_Texts.Clear();
  m_Marks.Clear();
  m_Ellipses.Clear();
  m_Circles.Clear();
  m_Polylines.Clear();
  m_Lines.Clear();
  // Runs and freed-line records name polylines by index, so they must go along with the polylines,
  // or new polylines at the same indices could be taken for the old ones. Numbering can then start
  // again at the base.
  m_SegmentRuns.clear();
  m_nNextSegment = kSegmentBase;
  m_FreedLines.clear();
  m_Groups.Clear();
  m_Parts.Clear();
  if (bSubfigs) m_Subfigs.Clear();
  // The pick state is refreshed last, when the stores it is handed are already empty.
  m_pPick->UpdateGroupMembers(*this);
  m_pPick->ClearPreviousFigures(*this);
}

void CDrawDoc::PurgeDegenerateFigs() {
  // Marks figures too small to draw as deleted rather than erasing them, so the indices of the
  // others hold. That covers lines with equal ends, circles with next to no radius or sweep, and
  // curves without computed points.
  ++m_nChangeCounter;
  for (int i = m_Lines.Count() - 1; i >= 0; --i) {
    tagFIGLINE& l = m_Lines[i];
    if (l.head.state >= 0 && GeoPointsEqual(&l.line.p1, &l.line.p2))
      l.head.state = -1;
  }
  for (int i = m_Circles.Count() - 1; i >= 0; --i) {
    tagFIGCIRC& c = m_Circles[i];
    if (c.head.state >= 0 && (std::fabs(c.circ.r) < GEO_TOL || std::fabs(c.circ.sweep) < GEO_TOL))
      c.head.state = -1;
  }
  for (int i = m_Curves.Count() - 1; i >= 0; --i) {
    tagFIGCURVE& c = m_Curves[i];
    if (c.head.state >= 0 && FigArrayCount(c.nComputed, c.computed) == 0) c.head.state = -1;
  }
}

void CDrawDoc::NormalizeFigs() {
  NoteFigChange();
  for (int i = 0; i < m_AngDims.Count(); ++i) {
    tagFIGANGDIM& d = m_AngDims[i];
    for (int e = 0; e < 2; ++e) {
      // An extension line that is shown without a given end point has nothing to run to, so it is
      // switched off and its geometry zeroed.
      if (d.extShown[e] && !d.endGiven[e]) {
        d.endGiven[e] = 0;
        d.extShown[e] = 0;
        d.endPoint[e] = tagBPOINT{0, 0};
        d.extLine[e] = tagBLINE{};
      }
    }
  }
  for (int i = 0; i < m_Hatches.Count(); ++i) {
    tagFIGHATCH& h = m_Hatches[i];
    // Reference modes above 2 fall back to the outline's first element. The Has test comes first
    // because SetHatchRefPoint looks that element up.
    if (h.refMode > 2 && m_HatchEdges.Has(h.firstEdge)) SetHatchRefPoint(&h);
  }
}

namespace {

// The points a polyline's segments run through: its point count (negative
// for a filled polygon of the writers), no more than it holds.
long long SegmentPointCount(const tagFIGPOLY& p) {
  // The count is widened before it is negated, so the lowest int does not overflow. A stored -5
  // with five points held gives 5; a stored 8 with only six held gives 6.
  const long long n = p.nPoints < 0 ? -static_cast<long long>(p.nPoints) : p.nPoints;
  return std::min<long long>(n, static_cast<long long>(p.points.size()));
}

}  // namespace

bool CDrawDoc::SegmentRange(const tagFIGPOLY* poly, int* first, int* end) const {
  // Gives a half-open range of numbers: 4 points make 3 segments, so end is first + 3, cut off at
  // the numbers handed out so far. False means the polyline has no usable numbers, and the outputs
  // may then hold an empty range.
  const long long n = SegmentPointCount(*poly);
  if (poly->firstSegment < kSegmentBase || n < 2 || poly->firstSegment >= m_nNextSegment)
    return false;
  *first = poly->firstSegment;
  *end = static_cast<int>(std::min<long long>(poly->firstSegment + n - 1, m_nNextSegment));
  return *first < *end;
}

// Leaves the polyline whole and only gives its segments a block of numbers: 5 points take 4
// numbers. Returns 1 also when fewer than two points leave nothing to number, and 0 when numbers
// or memory run out.
int CDrawDoc::ExplodePolyline(int index) {
  tagFIGPOLY& poly = m_Polylines.At(index);
  const int n = static_cast<int>(FigArrayCount(poly.nPoints, poly.points));
  if (n < 2) return 1;
  // Written as a subtraction so that the later addition to m_nNextSegment cannot overflow.
  if (m_nNextSegment > std::numeric_limits<int>::max() - (n - 1)) return 0;
  try {
    // The run is recorded before the polyline is changed, so a failed push leaves both untouched.
    // Runs are added with rising first numbers, and RunOf's binary search depends on that order.
    m_SegmentRuns.push_back(SegmentRun{m_nNextSegment, index});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  poly.firstSegment = m_nNextSegment;
  m_nNextSegment += n - 1;
  ++m_nChangeCounter;
  return 1;
}

namespace {

// The number of segments run r still names: those of its polyline while
// the polyline keeps the run's numbers, no more than the numbers the run
// was given; 0 when it names nothing.
int RunSegments(const CDrawDoc& d, std::size_t r) {
  const CDrawDoc::SegmentRun& run = d.m_SegmentRuns[r];
  if (run.poly < 0 || run.poly >= d.m_Polylines.Size()) return 0;
  const tagFIGPOLY& p = d.m_Polylines[run.poly];
  // Numbering a polyline again gives it a new firstSegment. Its older run stays in the list, fails
  // this test and from then on names nothing.
  if (p.firstSegment != run.first) return 0;
  const long long n = SegmentPointCount(p) - 1;
  const int end =
      r + 1 < d.m_SegmentRuns.size() ? d.m_SegmentRuns[r + 1].first : d.m_nNextSegment;
  // A run given 4 numbers still names 4 if its polyline has grown to 7 points, and 2 if it has
  // shrunk to 3 points. The cap keeps it from reaching into the next run's numbers.
  return n >= 1 ? static_cast<int>(std::min<long long>(n, end - run.first)) : 0;
}

// The run whose numbers hold `number`; -1 for none.
std::ptrdiff_t RunOf(const CDrawDoc& d, int number) {
  const auto& runs = d.m_SegmentRuns;
  // Finds the first run that starts beyond the number and steps back one. With runs starting at
  // base, base + 4 and base + 9, the number base + 6 gives run 1.
  const auto it = std::upper_bound(runs.begin(), runs.end(), number,
                                   [](int n, const CDrawDoc::SegmentRun& r) { return n < r.first; });
  return it == runs.begin() ? -1 : (it - runs.begin()) - 1;
}

}  // namespace

int CDrawDoc::SegmentOwner(int number, int* segment) const {
  if (number < kSegmentBase || number >= m_nNextSegment) return -1;
  const std::ptrdiff_t r = RunOf(*this, number);
  if (r < 0) return -1;
  const std::size_t ru = static_cast<std::size_t>(r);
  const int k = number - m_SegmentRuns[ru].first;
  // The number lies in the run's block, but the polyline may have lost points since, so the offset
  // is checked against what the run still names.
  if (k >= RunSegments(*this, ru)) return -1;
  if (segment) *segment = k;
  return m_SegmentRuns[ru].poly;
}

int CDrawDoc::FreedLineOf(int number) const {
  int k = 0;
  const int poly = SegmentOwner(number, &k);
  if (poly < 0) return -1;
  const auto it = m_FreedLines.find(poly);
  if (it == m_FreedLines.end() || !it->second.active) return -1;
  const FreedLines& f = it->second;
  // The freed-line record counts only for the numbering it was made under. Once the polyline has
  // been numbered again, its segments are read from the polyline. Segment k is the line at
  // firstLine + k.
  if (f.firstSegment != m_Polylines[poly].firstSegment || k >= f.count) return -1;
  return m_Lines.Has(f.firstLine + k) ? f.firstLine + k : -1;
}

// Starts a walk over the segment numbers in use, which NextSegmentNumber carries on until it
// returns -1. Runs that no longer name anything are passed over.
int CDrawDoc::FirstSegmentNumber() const {
  for (std::size_t r = 0; r < m_SegmentRuns.size(); ++r)
    if (RunSegments(*this, r) > 0) return m_SegmentRuns[r].first;
  return -1;
}

int CDrawDoc::NextSegmentNumber(int number) const {
  if (number < kSegmentBase || number >= m_nNextSegment) return -1;
  const std::ptrdiff_t r = RunOf(*this, number);
  if (r < 0) return -1;
  std::size_t ru = static_cast<std::size_t>(r);
  // Stays within the run while it still names the next number. In a run of 4 segments, offset 2
  // leads to offset 3, and offset 3 moves on to the first later run that still names something.
  if (number + 1 - m_SegmentRuns[ru].first < RunSegments(*this, ru)) return number + 1;
  for (++ru; ru < m_SegmentRuns.size(); ++ru)
    if (RunSegments(*this, ru) > 0) return m_SegmentRuns[ru].first;
  return -1;
}

int CDrawDoc::SegmentNumberCount() const {
  long long n = 0;
  for (std::size_t r = 0; r < m_SegmentRuns.size(); ++r) n += RunSegments(*this, r);
  return static_cast<int>(std::min<long long>(n, std::numeric_limits<int>::max()));
}

// ---- partial drawings ---------------------------------------------------------------------

std::string CDrawDoc::MakeSubfigName() const {
  // The number in the name is the index of the first deleted partial drawing, or the count if none
  // is deleted. With three held and index 1 deleted it is 1; with none deleted it is 3.
  int n = m_Subfigs.Count();
  for (int i = 0; i < m_Subfigs.Count(); ++i) {
    if (m_Subfigs[i].state < 0) {
      n = i;
      break;
    }
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, detail::kSubfigNameFormat, n);
  return buf;
}

void CDrawDoc::CountSubfigs() {
  int n = 0;
  for (int i = 0; i < m_Subfigs.Count(); ++i)
    if (m_Subfigs[i].state >= 0) ++n;
  m_Subfigs.live = n;
}

bool CDrawDoc::IsFigInCurrentSubfig(int index, int kind) {
  if (index < 0) return false;
  tagFIGHEADS* h = nullptr;
  try {
    h = GetFigAt(index, kind);
  } catch (const std::invalid_argument&) {
    // An index that no longer names a figure is an ordinary answer for this test, so the exception
    // ends here as false.
    return false;
  }
  return h && h->state >= 0 && h->subfig == m_nCurSubfig;
}

void CDrawDoc::SelectFigSubfig(int index, int kind) {
  tagFIGHEADS* h = GetFigAt(index, kind);
  if (!h || h->subfig == m_nCurSubfig) return;
  // A partial drawing the store does not hold cannot become current.
  if (!m_Subfigs.Has(h->subfig)) return;
  SelectWritePartialDrawing(h->subfig);
}

void CDrawDoc::SelectWritePartialDrawing(int n) {
  // The record is looked up before anything is assigned, so a lookup that throws leaves the
  // current partial drawing unchanged.
  const tagSUBFIG& s = m_Subfigs.At(n);
  m_nCurSubfig = n;
  // The drawing scale follows the partial drawing unless the settings hold it fixed; a scale of 0
  // or less is not taken over.
  if (!Settings().keepScaleOnSubfig && s.scale > 0) m_dCurScale = m_dDisplayScale = s.scale;
  // Partial drawing 0 uses convention 0 whatever its mode says. For the others mode 2 means 1, the
  // reverse of the shift made when they were created.
  Angles().SetSurveyConvention(n == 0 ? 0 : (s.coordMode == 2 ? 1 : 0));
  Angles().ApplyStoredAxisAngle(*this, s.angle);
}

// ---- groups and parts ------------------------------------------------------------------------

int CDrawDoc::MarkLinkUsed(int link) {
  // Works with ResetGroupPartMarks, which sets every mark to -1: after each figure's link has been
  // passed here, groups and parts still at -1 are unused. A link out of range returns 0 instead of
  // throwing, as it does in GetGroupOrPart.
  if (link == 0) return 1;
  if (link > 0) {
    if (link > m_Groups.Count()) return 0;
    m_Groups[link - 1].state = 1;
    return 1;
  }
  // The lowest int is ruled out first, because negating it would overflow.
  if (link == INT32_MIN || -link > m_Parts.Count()) return 0;
  m_Parts[-link - 1].state = 1;
  return 1;
}

int CDrawDoc::GetLinkOrdinal(int link) {
  if (link == 0) return 0;
  if (link > 0) return GetGroupByNumber(link)->state;
  // The sign keeps telling parts from groups: link -2 to a part whose state holds 3 gives -3.
  return -GetGroupOrPart(link)->state;
}

tagFIGGROUP* CDrawDoc::SetLinkLive(tagFIGGROUP* rec, int link) {
  // With link 0 the caller's own record comes back untouched. A link that names nothing throws,
  // unlike in MarkLinkUsed.
  if (link == 0) return rec;
  tagFIGGROUP* g = GetGroupOrPart(link);
  g->state = 1;
  return g;
}

void CDrawDoc::ResetGroupPartMarks(int flags) {
  if (flags & FIG_GROUP)
    for (int i = 0; i < m_Groups.Count(); ++i) m_Groups[i].state = -1;
  if (flags & FIG_PART)
    for (int i = 0; i < m_Parts.Count(); ++i) m_Parts[i].state = -1;
}

void CDrawDoc::ValidateTextFormatIndex(int* index) const {
  // Unknown and deleted formats fall back to format 0.
  if (*index < 0 || *index >= m_TextFormats.Count() || m_TextFormats[*index].state < 0) *index = 0;
}

// ---- visibility and permission -------------------------------------------------------------------

bool CDrawDoc::IsLayerShown(int layer) const {
  if (layer < 0 || layer >= DOC_LAYERS) return false;
  // Layers are switched in groups of 16, so layer 35 belongs to group 2, and both switches must be
  // on. The range test above also guards the array accesses in IsLayerReadable and
  // IsLayerEditable, which call this first.
  return m_LayerGroups[layer / 16].shown && m_Layers[layer].shown;
}

namespace {

// A partial drawing the store does not hold hides nothing.
bool SubfigShown(const CFigStore<tagSUBFIG>& subfigs, int index) {
  const tagSUBFIG* s = subfigs.Find(index);
  return !s || s->shown;
}

}  // namespace

bool CDrawDoc::IsFigVisible(const tagFIGHEADS* head) const {
  // Says nothing about deletion: head->state is not looked at, so callers who care test it
  // themselves, as IsFigPrinted does.
  return SubfigShown(m_Subfigs, head->subfig) && IsLayerShown(head->layer);
}

bool CDrawDoc::IsLayerReadable(int layer) const {
  if (!IsLayerShown(layer)) return false;
  // The setting makes a shown layer readable without its editable flags; otherwise both the layer
  // and its group must have them.
  return Settings().layersShownReadable ||
         (m_LayerGroups[layer / 16].editable && m_Layers[layer].editable);
}

bool CDrawDoc::IsFigReadable(const tagFIGHEADS* head) const {
  return head->state >= 0 && SubfigShown(m_Subfigs, head->subfig) && IsLayerReadable(head->layer);
}

bool CDrawDoc::IsLayerEditable(int layer) const {
  // IsModifiable must hold even when the settings make shown layers editable, so that setting
  // cannot override it.
  if (!IsLayerShown(layer) || !m_Layers[layer].IsModifiable()) return false;
  return Settings().layersShownEditable ||
         (m_Layers[layer].editable && m_LayerGroups[layer / 16].editable);
}

bool CDrawDoc::IsFigInKeyPlan(const tagFIGHEADS* head) const {
  if (head->state < 0) return false;
  if (Settings().keyPlanFollowsShown) return IsFigVisible(head);
  // When the key plan does not follow visibility, the layer's own flag alone decides, so a figure
  // on a hidden layer can still appear in it.
  return m_Layers[head->layer].keyPlan != 0;
}

bool CDrawDoc::IsFigPrinted(const tagFIGHEADS* head) const {
  return head->state >= 0 && IsFigVisible(head) && m_Layers[head->layer].printed;
}

bool CDrawDoc::IsFigPrintedWithWidth(const tagFIGHEAD* head) const {
  if (!IsFigPrinted(head)) return false;
  int w = head->lineWidth;
  if (w >= DOC_WIDTHS) return false;
  // A pixel width other than 0 takes precedence over the millimetre one. With 0 pixels and 0.25 mm
  // the figure prints; with both at 0 it does not.
  double v = m_WidthPx[static_cast<std::size_t>(w)] != 0 ? m_WidthPx[static_cast<std::size_t>(w)]
                                                         : m_WidthMm[static_cast<std::size_t>(w)];
  return v > 0;
}

// ---- text widths ------------------------------------------------------------------------------------

void CDrawDoc::RecomputeTextWidth(int index, const tagTEXTFORMAT* format) {
  m_pText->RecomputeWidth(*this, &m_Texts.At(index).attr, format);
}

}  // namespace tv
