// The entity loop of the DXF reader, the attributes every record takes and
// the geometric kinds.  Texts are in dxf_entities_text.cpp, insertions in
// dxf_insert.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cad/formats/dxf/dxf_entities_impl.h"
#include "cad/formats/dxf/dxf_hatch.h"
#include "cad/formats/dxf/dxf_tables.h"
#include "cad/model/curve_geom.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_ops.h"
#include "platform/cp932.h"

namespace tv {

namespace dxfent {

namespace {

bool Finite(const tagBPOINT& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Whether two names are the same bytes: the sizes and the end bytes are
// compared first (layer names mostly differ in their last character).
inline bool SameName(const std::string& a, const std::string& b) {
  const std::size_t n = a.size();
  return n == b.size() &&
         (n == 0 || (a[0] == b[0] && a[n - 1] == b[n - 1] &&
                     (n <= 2 || std::memcmp(a.data() + 1, b.data() + 1, n - 2) == 0)));
}

// The test is per axis, not by distance: points 0.0009 apart in both x and y count as near
// although they lie about 0.0013 apart.
bool Near(const tagBPOINT& a, const tagBPOINT& b) {
  return std::fabs(a.x - b.x) < 0.001 && std::fabs(a.y - b.y) < 0.001;
}

// Whether Near gives a and b, read in DXF units, the answer it gives them
// once a waiting paper fit has moved them: moved, they lie on a paper of a
// metre or so, where the offset's rounding is far below the margin here.
bool NearStaysAfterFit(const tagBPOINT& a, const tagBPOINT& b) {
  constexpr double kLimit = 0.001, kMargin = 1e-9;
  auto settled = [](double d) {
    d = std::fabs(d);
    return d < kLimit - kMargin || d > kLimit + kMargin;
  };
  auto apart = [](double d) { return std::fabs(d) > kLimit + kMargin; };
  const double dx = a.x - b.x, dy = a.y - b.y;
  // One axis clearly beyond the limit settles the answer whatever the other does. With dx = 0.001
  // and dy = 5 the result is true; with dx = 0.001 and dy = 0 rounding could tip Near either way,
  // so it is false and Line settles the fit first.
  return (settled(dx) && settled(dy)) || apart(dx) || apart(dy);
}

// The most points one polyline, spline, leader or multi-line takes.
constexpr std::size_t kMaxVertices = 1'000'000;

}  // namespace

// With an insertion the records come from that insertion's block, otherwise from the file.
Reader::Reader(DxfReadContext& c, Run& r, int sp, const DxfXform& x, const DxfInsert* i, int d)
    : ctx(c), run(r), space(sp), xf(x), ins(i), depth(d), source(i ? i->block : kDxfFromFile) {}

// ---- the loop ---------------------------------------------------------------------------

void Reader::Read() {
  // The read position inside a block is shared through ctx, so a read of a block starts at 0 and
  // puts the old position back at the end. Without that an enclosing block could not go on where
  // it stopped.
  const int keepPos = ctx.blockReadPos;
  if (ins) ctx.blockReadPos = 0;
  int code = ctx.DxfReadGroupToStore(source);
  while (ctx.error == 0) {
    // Groups where an entity was due are passed over.
    while (code != 0 && ctx.error == 0) code = ctx.DxfReadGroupToStore(source);
    if (ctx.error != 0) break;
    const int kw = DxfEntityKeyword(ctx.value);
    // This relies on the order of the keyword values: those up to DXF_KW_ENDSEC end the loop, so a
    // new entity keyword must be numbered above it.
    if (kw <= DXF_KW_ENDSEC) break;
    // HATCH shares the keyword of the kinds passed over.
    const bool hatch = kw == DXF_KW_SKIPPED && ctx.value == "HATCH";
    // A kind without a conversion is counted by its name (told at the end).
    std::string unknownKind;
    if (kw == DXF_KW_OTHER) unknownKind = ctx.value;
    // The groups of one entity are stored up to the next code 0. From here on ctx.value already
    // holds the name of the following record, while the store holds the current entity.
    ctx.ClearGroups();
    code = ctx.DxfReadGroupToStore(source);
    while (code != 0 && ctx.error == 0) {
      ctx.StoreReadGroup(code);
      code = ctx.DxfReadGroupToStore(source);
    }
    if (ctx.error != 0) break;
    ctx.FlipDownwardExtrusion(kw);
    // The cap on what one file makes: the rest is read and passed over.
    if (++ctx.entitiesMade > ctx.maxEntities) {
      ++ctx.entitiesCut;
      if (!run.capNoted) {
        run.capNoted = true;
        ctx.WriteLogLine(cw::Utf8ToCp932("図形の数が上限に達したため、残りの図形は読み込みませんでした"));
      }
      if (ins) break;
      continue;
    }
    // While the paper fit waits, free lines, circles and arcs are read in
    // DXF units; any other kind needs the fit first.
    if (ctx.fitPending && kw != DXF_KW_LINE && kw != DXF_KW_3DLINE && kw != DXF_KW_CIRCLE &&
        kw != DXF_KW_ARC)
      DxfSettlePendingFit(ctx, false);
    // The code-0 value after the entity; nested reads change ctx.value.
    std::string next = ctx.value;
    switch (kw) {
      case DXF_KW_LINE:
      case DXF_KW_3DLINE: Line(); break;
      case DXF_KW_POINT: PointKind(); break;
      case DXF_KW_CIRCLE: Circle(false); break;
      case DXF_KW_ARC: Circle(true); break;
      case DXF_KW_TRACE: Trace(); break;
      case DXF_KW_SOLID: Solid(); break;
      case DXF_KW_3DFACE: Face3d(); break;
      case DXF_KW_TEXT:
      case DXF_KW_ATTRIB: Text(); break;
      case DXF_KW_MTEXT: Mtext(); break;
      case DXF_KW_INSERT: Insert(); break;
      case DXF_KW_DIMENSION: Dimension(); break;
      case DXF_KW_POLYLINE:
        // A POLYLINE reads its own vertices and SEQEND, so the name saved above is out of date and
        // is taken again from where it stopped.
        Polyline(&code);
        next = ctx.value;
        break;
      case DXF_KW_LWPOLYLINE: LwPolyline(); break;
      case DXF_KW_ELLIPSE: Ellipse(); break;
      case DXF_KW_MLINE: Mline(); break;
      case DXF_KW_LEADER: Leader(); break;
      case DXF_KW_SPLINE: Spline(); break;
      case DXF_KW_XLINE: Xline(false); break;
      case DXF_KW_RAY: Xline(true); break;
      default:
        if (hatch) Hatch();
        // ATTDEF, SHAPE, unknown kinds, a VERTEX outside a POLYLINE and
        // the structural BLOCK, ENDBLK and SEQEND are passed over; an
        // unknown kind is counted as left out.
        if (kw == DXF_KW_OTHER) NoteUnknownKind(unknownKind);
        break;
    }
    if (ctx.error != 0) break;
    ctx.value = std::move(next);
    // The loop head expects code 0 with the record name in ctx.value; both are set here whatever
    // the handler did to them.
    code = 0;
  }
  if (ins) ctx.blockReadPos = keepPos;
}

// ---- attributes -------------------------------------------------------------------------

bool Reader::Head(tagFIGHEAD* head, int* dxfColor) {
  long sv = 0;
  const int spaceValue = ctx.IntOf(67, &sv) && sv == 1 ? 1 : 0;
  // space names the space that is passed over, not the one wanted: with space 1, a record whose
  // group 67 is 1 is left out and counted; with space 0, the records without that mark are left
  // out.
  if (spaceValue == space) {
    if (spaceValue == 1) {
      ctx.otherSpaceSkipped = true;
      ++ctx.otherSpaceLeftOut;
    }
    return false;
  }
  const int undef = ctx.options.undefLayer;
  int layer = -1;
  const std::string* name = ctx.TextOf(8);
  // A missing name is logged, and so is an empty one outside an insertion. Inside a block an empty
  // name goes to the undefined layer silently, and layer "0" takes the layer of the insertion.
  if (!name || (name->empty() && !ins)) {
    ctx.WriteLogMessage(16);
    layer = undef;
  } else if (name->empty()) {
    layer = undef;
  } else if (ins && *name == "0") {
    layer = ins->layer;
  } else if (DxfEqualNoCase(*name, "DEFPOINTS") && !ctx.options.defpoints) {
    // Layer names compare without case in DXF; "Defpoints" is as common.
    return false;
  } else {
    // The lookup goes from cheap to dear: the layer of the last entity, a short list of recent
    // ones, then the map. A name that cannot be mapped is stored with its negative number too, so
    // it is noted once per run and later entities only fall back to undef.
    if (!run.lastLayer || !SameName(run.lastLayer->first, *name)) {
      const std::pair<const std::string, int>* entry = nullptr;
      for (const std::pair<const std::string, int>* recent : run.recentLayers) {
        if (SameName(recent->first, *name)) {
          entry = recent;
          break;
        }
      }
      if (!entry) {
        auto known = run.layers.find(*name);
        if (known == run.layers.end()) {
          const int mapped = ctx.MapLayer(*name);
          if (mapped < 0) ctx.NoteUndefinedLayer(*name);
          known = run.layers.emplace(*name, mapped).first;
        }
        entry = &*known;  // entries stay where they are while the map grows
        if (run.recentLayers.size() < Run::kRecentLayers) run.recentLayers.push_back(entry);
      }
      run.lastLayer = entry;
    }
    layer = run.lastLayer->second >= 0 ? run.lastLayer->second : undef;
  }
  // A negative undefined layer means that entities without a usable layer are left out. The test
  // must come before the cut to 255, which fits the number into the head's 8-bit field.
  if (layer < 0) return false;
  layer = std::min(layer, 255);
  const DxfLayerAttr attr = ctx.layerAttrs.size() > static_cast<std::size_t>(layer)
                                ? ctx.layerAttrs[static_cast<std::size_t>(layer)]
                                : DxfLayerAttr{};
  int color = attr.color;
  long c = 0;
  // The layer's colour stands unless group 62 replaces it. 0 takes the insertion's colour, 1 to
  // 255 is the entity's own, 256 and above is logged and keeps the layer's, and a negative value
  // keeps it without a message.
  if (ctx.IntOf(62, &c)) {
    if (c == 0) {
      if (ins) color = ins->color;
      else ctx.WriteLogMessage(27);
    } else if (c >= 1 && c <= 255) {
      color = static_cast<int>(c);
    } else if (c >= 256) {
      ctx.WriteLogMessage(17);
    }
  }
  int lineType = attr.lineType;
  // The line type follows the same pattern: BYBLOCK takes the insertion's, BYLAYER or a missing
  // group keeps the layer's, and a name that cannot be mapped is logged and also keeps the
  // layer's.
  if (const std::string* lt = ctx.TextOf(6)) {
    if (DxfEqualNoCase(*lt, "BYBLOCK")) {
      if (ins) lineType = ins->lineType;
      else ctx.WriteLogMessage(27);
    } else if (!DxfEqualNoCase(*lt, "BYLAYER")) {
      const int mapped = ctx.MapLineType(*lt);
      if (mapped < 0) ctx.WriteLogMessage(2);
      else lineType = mapped;
    }
  }
  FigInitHead(head);
  head->state = 1;
  head->subfig = ctx.doc.m_nCurSubfig;
  head->link = ins ? ins->groupLink : 0;
  head->layer = static_cast<std::uint8_t>(layer);
  head->color = static_cast<std::uint8_t>(DxfColorToOwn(color));
  head->lineType = static_cast<std::uint8_t>(std::clamp(lineType, 0, DOC_LINETYPES - 1));
  head->lineWidth = static_cast<std::uint8_t>(std::clamp(ctx.lineWidth, 0, DOC_WIDTHS - 1));
  // The caller gets the colour as a DXF number, before DxfColorToOwn has changed it for the head.
  if (dxfColor) *dxfColor = color;
  return true;
}

void Reader::NoteUnknownKind(const std::string& kind) {
  // A viewport is a window onto model space, no figure of its own.
  if (kind == "VIEWPORT") return;
  long sv = 0;
  const int spaceValue = ctx.IntOf(67, &sv) && sv == 1 ? 1 : 0;
  if (spaceValue == space) {
    // An entity of the other space: paper space's are counted with the
    // rest of paper space; the paper-space reading passes model space over.
    if (spaceValue == 1) ++ctx.otherSpaceLeftOut;
    return;
  }
  ctx.NoteKindLeftOut(kind);
}

// Transforms a direction or a difference, without the offset, in the fixed order of first
// rotation, scaling, second rotation. With factors 2 and 1 and a second rotation of 90 degrees,
// (1, 0) becomes (2, 0) and then (0, 2). AppendArc splits its angles in the same order, so the two
// must agree.
tagBPOINT Reader::V(const tagBPOINT& p) const {
  double x = p.x, y = p.y;
  if (xf.preRotation != 0) {
    x = p.x * xf.preCosine - p.y * xf.preSine;
    y = p.x * xf.preSine + p.y * xf.preCosine;
  }
  x *= xf.xFactor;
  y *= xf.yFactor;
  if (xf.rotation != 0) {
    const double rx = x * xf.cosine - y * xf.sine;
    const double ry = x * xf.sine + y * xf.cosine;
    x = rx;
    y = ry;
  }
  return {x, y};
}

// Transforms a position: V plus the offset. Passing a direction through here would shift it by the
// offset.
tagBPOINT Reader::X(const tagBPOINT& p) const {
  const tagBPOINT v = V(p);
  return {v.x + xf.offset.x, v.y + xf.offset.y};
}

// Gives the nth point of the stored entity already transformed, so it must not go through X again.
// A missing or non-finite point is logged; one that overflows in the transform fails without a
// message.
bool Reader::Point(int n, tagBPOINT* out) {
  tagBPOINT p;
  if (!ctx.PointOf(n, &p) || !Finite(p)) {
    ctx.WriteLogMessage(9);
    return false;
  }
  *out = X(p);
  return Finite(*out);
}

double Reader::Scale() const { return std::min(std::fabs(xf.xFactor), std::fabs(xf.yFactor)); }

// The header extents are divided by the import scale and shifted by the origin offset before the
// comparison: a minimum of 100 with scale 10 and offset 5 gives a bound of 15. The bounds
// themselves count as inside, and without valid extents no point is refused.
bool Reader::InsideExtents(const tagBPOINT& p) const {
  if (!ctx.headerExtentsValid) return true;
  const double s = ctx.importScale != 0 ? ctx.importScale : 1.0;
  const double x0 = ctx.extMin[0] / s + ctx.originOffset.x, y0 = ctx.extMin[1] / s + ctx.originOffset.y;
  const double x1 = ctx.extMax[0] / s + ctx.originOffset.x, y1 = ctx.extMax[1] / s + ctx.originOffset.y;
  return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

// Turns a failed append into ctx.error, which ends the entity loop. Callers must stop when this
// returns false.
bool Reader::Stored(int index) {
  if (index >= 0) return true;
  ctx.error = 1;
  return false;
}

// Takes ends that are already transformed. A true result means that reading may go on, not that a
// line was stored: a line with a non-finite end is dropped and still returns true. False comes
// from a failed store.
bool Reader::AppendLine(const tagFIGHEAD& head, const tagBPOINT& a, const tagBPOINT& b) {
  if (!Finite(a) || !Finite(b)) return true;
  tagFIGLINE line;
  FigInitLine(&line);
  line.head = head;
  line.line = {a, b};
  if (ctx.measuring) {
    // Only the extents are wanted: a free line adds its ends, as the
    // extents of the stored record would.
    if (line.head.state >= 0) ctx.doc.ExtendExtentsBySegment(&line.line);
    ++ctx.measuredLines;
    return true;
  }
  // While the paper fit waits the line is stored in DXF units, and the extents are extended by
  // hand after a successful append. A state below 0 keeps a record out of the extents.
  if (ctx.fitPending) DxfSizePendingStores(ctx);
  const int index = ctx.doc.AppendLine(&line);
  if (ctx.fitPending && index >= 0 && line.head.state >= 0)
    ctx.doc.ExtendExtentsBySegment(&line.line);
  return Stored(index);
}

// As with lines, a mark that is dropped, here for a non-finite position or one outside the header
// extents, returns true so that reading goes on.
bool Reader::AppendMark(const tagFIGHEAD& head, const tagBPOINT& p) {
  if (!Finite(p)) return true;
  if (!InsideExtents(p)) return true;
  tagFIGMARK mark;
  MarkInit(&mark);
  mark.head = head;
  mark.pos = p;
  return Stored(ctx.doc.AppendMark(&mark));
}

// Takes the arc before the transform and applies the transform itself, unlike AppendLine. The
// radius follows the x factor; a different y factor is made up for below by the axis ratio of an
// ellipse.
bool Reader::AppendArc(const tagFIGHEAD& head, tagBCIRC c) {
  const tagBPOINT centre = X({c.cx, c.cy});
  c.cx = centre.x;
  c.cy = centre.y;
  c.r *= std::fabs(xf.xFactor);
  if (!Finite(centre) || !std::isfinite(c.r) || !(c.r > 0)) return true;
  const bool full = c.sweep >= 360.0;
  if (full) {
    c.start = 0;
    c.sweep = 360.0;
  } else {
    // The first rotation goes in before the mirror and the second after it, matching the order in
    // V. A full circle needs neither, so its angles are fixed at 0 and 360.
    c.start = GeoNormalizeAngle(c.start + xf.preRotation);
    XformMirrorArcAngles(xf.xFactor, xf.yFactor, &c);
  }
  tagFIGCIRC rec;
  rec.head = head;
  // Factors 2 and 1 give a radius of 2r and a ratio of 0.5, stored as an ellipse tilted by the
  // second rotation. Ratios within 1e-9 of 1 stay circles and arcs.
  const double ratio = xf.xFactor != 0 ? std::fabs(xf.yFactor / xf.xFactor) : 1.0;
  if (std::fabs(ratio - 1.0) > 1e-9) {
    rec.circ = c;
    const int made = AddEllipseFromArc(1, ctx.doc, &rec, ratio, xf.rotation);
    if (made == -1) ctx.error = 1;
    return made != -1;
  }
  if (!full) c.start = GeoNormalizeAngle(c.start + xf.rotation);
  // An arc with a radius below the limit becomes its chord: radius 1 around (0, 0) from 0 to 90
  // degrees gives a line from (1, 0) to (0, 1).
  const double toLine = ctx.options.arcToLine;
  if (toLine != 0 && c.r < toLine) {
    const double a0 = c.start / GEO_DEG_PER_RAD, a1 = (c.start + c.sweep) / GEO_DEG_PER_RAD;
    return AppendLine(head, {c.cx + c.r * std::cos(a0), c.cy + c.r * std::sin(a0)},
                      {c.cx + c.r * std::cos(a1), c.cy + c.r * std::sin(a1)});
  }
  rec.circ = c;
  if (ctx.measuring) {
    if (rec.head.state >= 0) ctx.doc.ExtendExtentsByArc(&rec.circ);
    ++ctx.measuredCircles;
    return true;
  }
  if (ctx.fitPending) DxfSizePendingStores(ctx);
  const int index = ctx.doc.AppendCircle(&rec);
  if (ctx.fitPending && index >= 0 && rec.head.state >= 0)
    ctx.doc.ExtendExtentsByArc(&rec.circ);
  return Stored(index);
}

// Takes transformed points. One non-finite point drops the whole run, two points become a plain
// line, and a longer run is stored as a polyline and then exploded; a failure of either step ends
// the read.
bool Reader::AppendPointRun(const tagFIGHEAD& head, const std::vector<tagBPOINT>& pts) {
  if (pts.size() < 2) return true;
  for (const tagBPOINT& p : pts)
    if (!Finite(p)) return true;
  if (pts.size() == 2) return AppendLine(head, pts[0], pts[1]);
  tagFIGPOLY poly;
  poly.head = head;
  poly.firstSegment = -1;
  const int index = ctx.doc.AppendPolyline(static_cast<int>(pts.size()), &poly, pts.data());
  if (!Stored(index)) return false;
  if (!ctx.doc.ExplodePolyline(index)) {
    ctx.error = 1;
    return false;
  }
  return true;
}

// Inside an insertion the parts stay in the insertion's group; outside, each call opens a new
// group, so a caller asks once and reuses the number.
int Reader::SharedGroup() {
  if (ins) return ins->groupLink;
  return ctx.doc.NewGroup();
}

// ---- kinds ------------------------------------------------------------------------------

void Reader::Line() {
  tagFIGHEAD head;
  if (!Head(&head)) return;
  tagBPOINT a, b;
  if (!Point(0, &a) || !Point(1, &b)) return;
  if (ctx.fitPending && !NearStaysAfterFit(a, b)) {
    DxfSettlePendingFit(ctx, false);
    // Both points were placed before the fit was settled, so they are read again to go through the
    // settled transform.
    if (!Point(0, &a) || !Point(1, &b)) return;
  }
  if (Near(a, b)) return;
  AppendLine(head, a, b);
}

void Reader::PointKind() {
  tagFIGHEAD head;
  if (!Head(&head)) return;
  tagBPOINT p;
  if (!Point(0, &p)) return;
  AppendMark(head, p);
}

void Reader::Circle(bool arc) {
  tagFIGHEAD head;
  if (!Head(&head)) return;
  tagBPOINT c;
  // The centre is read without the transform because AppendArc applies it; Point would transform
  // it twice.
  if (!ctx.PointOf(0, &c) || !Finite(c)) {
    ctx.WriteLogMessage(9);
    return;
  }
  double r = 0;
  if (!ctx.RealOf(40, &r)) {
    ctx.WriteLogMessage(21);
    return;
  }
  if (!std::isfinite(r)) return;
  // A circle made a point or an arc made a line is placed as it is read:
  // the paper fit cannot wait for it.
  if (ctx.fitPending) {
    const double toPoint = ctx.options.circToPoint, toLine = ctx.options.arcToLine;
    if ((!arc && toPoint != 0 && !(r > toPoint)) || (toLine != 0 && r < toLine))
      DxfSettlePendingFit(ctx, false);
  }
  double start = 0, sweep = 360;
  if (arc) {
    double a0 = 0, a1 = 0;
    if (!ctx.RealOf(50, &a0) || !ctx.RealOf(51, &a1)) {
      ctx.WriteLogMessage(22);
      return;
    }
    if (!std::isfinite(a0) || !std::isfinite(a1)) return;
    a0 = GeoNormalizeAngle(a0);
    a1 = GeoNormalizeAngle(a1);
    // Angles run counter-clockwise through 0: from 350 to 10 the sweep is 360 - 350 + 10 = 20.
    // Equal angles give 360, a full circle.
    sweep = a0 < a1 ? a1 - a0 : 360.0 - a0 + a1;
    start = a0;
  } else {
    const double scaled = r * std::fabs(xf.xFactor);
    const double toPoint = ctx.options.circToPoint;
    // The limit is compared with the radius after scaling, and a radius equal to it also becomes a
    // mark. Arcs do not take this path.
    if (toPoint != 0 && !(scaled > toPoint)) {
      AppendMark(head, X(c));
      return;
    }
  }
  AppendArc(head, {c.x, c.y, r, start, sweep});
}

void Reader::Trace() {
  tagFIGHEAD head;
  if (!Head(&head)) return;
  tagBPOINT p[4];
  for (int i = 0; i < 4; ++i)
    if (!Point(i, &p[i])) return;
  // The trace becomes its centre line, one width slot wider where that slot has a width set.
  // Corners (0, 0), (0, 2), (10, 0), (10, 2) give a line from (0, 1) to (10, 1).
  const int w = head.lineWidth;
  if (w < 16 && ctx.doc.m_WidthMm[static_cast<std::size_t>(w + 1)] != 0)
    head.lineWidth = static_cast<std::uint8_t>(w + 1);
  AppendLine(head, {(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2},
             {(p[2].x + p[3].x) / 2, (p[2].y + p[3].y) / 2});
}

void Reader::Solid() {
  tagFIGHEAD head;
  if (!Head(&head)) return;
  tagBPOINT p[4];
  for (int i = 0; i < 4; ++i)
    if (!Point(i, &p[i])) return;
  std::vector<tagBPOINT> outline;
  // The third and fourth corners of a SOLID lie crosswise, so they are swapped to walk round the
  // edge: (0, 0), (1, 0), (0, 1), (1, 1) would otherwise make a bow tie. A fourth corner on the
  // third makes a triangle. Either outline ends on its first point.
  if (Near(p[2], p[3])) outline = {p[0], p[1], p[2], p[0]};
  else outline = {p[0], p[1], p[3], p[2], p[0]};
  Stored(ctx.doc.AppendSolidFillPolygon(outline.data(), static_cast<int>(outline.size()), &head));
}

void Reader::Hatch() {
  tagFIGHEAD head;
  if (!Head(&head)) return;
  DxfHatchShape shape;
  int kind = HATCH_SOLID;
  // A hatch that cannot be parsed, or whose line families match no known pattern, is counted and
  // left out; it does not stop the read.
  if (!DxfParseHatch(ctx, &shape) ||
      (!shape.solid && (kind = DxfHatchKind(shape.families)) < 0)) {
    ++ctx.hatchesSkipped;
    return;
  }
  tagFIGHATCH h;
  h.head = head;
  if (shape.solid) {
    FigHatchMakeSolid(&h);
  } else {
    // The families through the transform: direction, and the distance
    // between neighbouring lines.
    double pitch[2] = {0.0, 0.0};
    for (std::size_t k = 0; k < shape.families.size() && k < 2; ++k) {
      const DxfHatchFamily& f = shape.families[k];
      const double a = f.angle / GEO_DEG_PER_RAD;
      const tagBPOINT d = V({std::cos(a), std::sin(a)});
      const tagBPOINT o = V({f.dx, f.dy});
      const double len = std::hypot(d.x, d.y);
      if (!(len > 0)) {
        ++ctx.hatchesSkipped;
        return;
      }
      // The cross product over the length of the direction leaves the part of the offset at right
      // angles to the lines. For angle 0, offset (1, 2) and a y factor of 3, the offset becomes
      // (1, 6) and the pitch 6.
      pitch[k] = std::fabs(d.x * o.y - d.y * o.x) / len;
      if (k == 0) h.angle = GeoNormalizeAngle(GeoAtan2Deg(d.y, d.x));
    }
    h.pattern = static_cast<std::uint8_t>(kind);
    h.param1 = pitch[0];
    h.param2 = kind == 3 ? pitch[1] : 0.0;
  }

  // The outline: each loop closed on its first vertex, bulges as arc
  // centres (as short chords where the transform is not conformal), the
  // loops after the first spliced in after its first vertex with hidden
  // bridges.
  struct Element {
    int kind;
    tagBPOINT p;
  };
  // Only factors of equal size keep a circular arc circular; then a centre is enough to describe
  // the edge.
  const bool conformal =
      std::fabs(std::fabs(xf.xFactor) - std::fabs(xf.yFactor)) <=
      1e-12 * std::max(std::fabs(xf.xFactor), std::fabs(xf.yFactor));
  // A single negative factor reverses the turning direction of the arcs; two cancel out and amount
  // to a half turn.
  const bool mirrored = (xf.xFactor < 0) != (xf.yFactor < 0);
  std::vector<std::vector<Element>> loops;
  for (const auto& loop : shape.loops) {
    std::vector<Element> el;
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i) {
      const DxfHatchVertex& v = loop[i];
      el.push_back({HATCHEDGE_VERTEX, X({v.x, v.y})});
      // As for polylines: an included angle below 0.001 degrees is straight.
      if (std::fabs(4.0 * std::atan(v.bulge) * GEO_DEG_PER_RAD) < 0.001) continue;
      const DxfHatchVertex& w = loop[(i + 1) % n];
      const double dx = w.x - v.x, dy = w.y - v.y;
      // The centre lies off the middle of the chord by h2 times the chord turned through 90
      // degrees. From (0, 0) to (2, 0) with a bulge of about 0.4142, a quarter circle, h2 is 0.5
      // and the centre (1, 1). The test above has already sent a zero bulge away, which would
      // divide by 0.
      const double h2 = (1.0 - v.bulge * v.bulge) / (4.0 * v.bulge);
      const tagBPOINT c{(v.x + w.x) / 2 - dy * h2, (v.y + w.y) / 2 + dx * h2};
      if (conformal) {
        const bool ccw = (v.bulge > 0) != mirrored;
        el.push_back({ccw ? HATCHEDGE_ARC_CCW : HATCHEDGE_ARC_CW, X(c)});
        continue;
      }
      const double r = std::hypot(v.x - c.x, v.y - c.y);
      const double a0 = std::atan2(v.y - c.y, v.x - c.x);
      const double sweep = 4.0 * std::atan(v.bulge);
      // One chord covers about 5 degrees, within 2 to 72 chords: a sweep of 92 degrees gives 18.
      // The loop adds the inner points alone, since both ends are vertices of the loop itself.
      const int steps = std::clamp(static_cast<int>(std::fabs(sweep) * GEO_DEG_PER_RAD / 5), 2, 72);
      for (int k = 1; k < steps; ++k) {
        const double t = a0 + sweep * k / steps;
        el.push_back({HATCHEDGE_VERTEX, X({c.x + r * std::cos(t), c.y + r * std::sin(t)})});
      }
    }
    el.push_back({HATCHEDGE_VERTEX, el.front().p});
    for (const Element& e : el)
      if (!Finite(e.p)) {
        ++ctx.hatchesSkipped;
        return;
      }
    loops.push_back(std::move(el));
  }
  CDrawDoc& doc = ctx.doc;
  // The edges go into an array shared by the document's hatches, so the start is kept: the record
  // refers to its range by first index and count, and a failed append uses it to take the partial
  // outline back out.
  const int first = doc.m_HatchEdges.Size();
  auto add = [&](const Element& e, int visible) {
    if (doc.AppendHatchEdgeAt(e.kind, visible, e.p.x, e.p.y) >= 0) return true;
    doc.RemoveHatchEdges(doc.m_HatchEdges.Size(), first);
    ctx.error = 1;
    return false;
  };
  const std::vector<Element>& outer = loops.front();
  for (std::size_t i = 0; i < outer.size(); ++i) {
    // The flag 0 sits on the vertex where a bridge leaves. An outline A B C with a hole P Q R is
    // stored as A B C A P Q R P A, with 0 on the second A and the second P. With more holes the
    // returns to A in between are hidden too.
    const bool last = i + 1 == outer.size();
    if (!add(outer[i], last && loops.size() > 1 ? 0 : 1)) return;
  }
  for (std::size_t k = 1; k < loops.size(); ++k) {
    const std::vector<Element>& hole = loops[k];
    for (std::size_t i = 0; i < hole.size(); ++i)
      if (!add(hole[i], i + 1 == hole.size() ? 0 : 1)) return;
    if (!add(outer.front(), k + 1 == loops.size() ? 1 : 0)) return;
  }
  h.firstEdge = first;
  h.edgeCount = doc.m_HatchEdges.Size() - first;
  h.refMode = 0;
  h.ref = outer.front().p;
  const int index = doc.AppendHatch(&h);
  if (index < 0) doc.RemoveHatchEdges(doc.m_HatchEdges.Size(), first);
  Stored(index);
}

void Reader::Face3d() {
  tagFIGHEAD head;
  if (!Head(&head)) return;
  tagBPOINT p[4];
  for (int i = 0; i < 4; ++i)
    if (!Point(i, &p[i])) return;
  long flags = 0;
  ctx.IntOf(70, &flags);
  const int n = Near(p[2], p[3]) ? 3 : 4;
  for (int i = 0; i < n; ++i) {
    // Bit i of group 70 hides the edge that starts at corner i: a value of 2 leaves out the edge
    // from the second corner to the third.
    if (flags & (1L << i)) continue;
    const tagBPOINT& a = p[i];
    const tagBPOINT& b = p[(i + 1) % n];
    if (Near(a, b)) continue;
    if (!AppendLine(head, a, b)) return;
  }
}

// ---- polylines --------------------------------------------------------------------------

void Reader::BulgedRun(const tagFIGHEAD& head, const std::vector<tagBPOINT>& pts,
                       const std::vector<double>& bulges, bool closed) {
  struct Seg {
    tagBPOINT a, b;
    bool arc;
    tagBCIRC c;
  };
  std::vector<Seg> segs;
  const std::size_t n = pts.size();
  if (n < 2) return;
  // A closed run has one more segment, from the last point back to the first, reached through the
  // modulo below.
  const std::size_t last = closed ? n : n - 1;
  bool anyArc = false;
  int straight = 0;
  for (std::size_t i = 0; i < last; ++i) {
    const tagBPOINT& a = pts[i];
    const tagBPOINT& b = pts[(i + 1) % n];
    if (!Finite(a) || !Finite(b) || Near(a, b)) continue;
    Seg s{a, b, false, {}};
    // Arcs are worked out from the untransformed points, as AppendArc expects them. The bulge at
    // index i belongs to the segment leaving point i, and a missing one counts as straight.
    s.arc = DxfBulgeArc(a, b, i < bulges.size() ? bulges[i] : 0.0, &s.c);
    anyArc = anyArc || s.arc;
    if (!s.arc) ++straight;
    segs.push_back(s);
  }
  if (segs.empty()) return;
  // A run with an arc, or with a single segment, is stored piece by piece, its parts joined by one
  // group number when there are several. Two or more straight segments go through AppendPointRun
  // instead.
  if (anyArc || straight < 2) {
    tagFIGHEAD h = head;
    if (segs.size() > 1) {
      const int link = SharedGroup();
      if (link > 0 || ins) h.link = link;
    }
    for (const Seg& s : segs) {
      const bool ok = s.arc ? AppendArc(h, s.c) : AppendLine(h, X(s.a), X(s.b));
      if (!ok || ctx.error) return;
    }
    return;
  }
  std::vector<tagBPOINT> run;
  run.reserve(segs.size() + 1);
  run.push_back(X(segs.front().a));
  for (const Seg& s : segs) run.push_back(X(s.b));
  AppendPointRun(head, run);
}

void Reader::Polyline(int* code) {
  tagFIGHEAD head;
  // The answer is kept instead of returning at once: the vertices must be read even for a polyline
  // that is left out. This and the flags come before the loop, because ClearGroups there wipes the
  // POLYLINE's own groups.
  const bool take = Head(&head);
  long flags = 0;
  ctx.IntOf(70, &flags);
  const bool closed = (flags & 1) != 0;
  std::vector<tagBPOINT> pts;
  std::vector<double> bulges;
  // Its vertices follow as entities of their own, then SEQEND.
  while (ctx.error == 0 && DxfEntityKeyword(ctx.value) == DXF_KW_VERTEX) {
    ctx.ClearGroups();
    *code = ctx.DxfReadGroupToStore(source);
    while (*code != 0 && ctx.error == 0) {
      ctx.StoreReadGroup(*code);
      *code = ctx.DxfReadGroupToStore(source);
    }
    if (ctx.error != 0) return;
    // Vertices that are no points of the line: the frame of a fitted
    // spline (its fitted vertices follow) and the face records of a
    // polyface mesh (their point is no vertex).
    long vflags = 0;
    ctx.IntOf(70, &vflags);
    if (((flags & 4) && (vflags & 16)) || ((vflags & 128) && !(vflags & 64))) continue;
    tagBPOINT p;
    if (!ctx.PointOf(0, &p) || !Finite(p)) {
      ctx.WriteLogMessage(9);
      continue;
    }
    double b = 0;
    ctx.RealOf(42, &b);
    // Vertices beyond the limit are still read, so that the reader ends up behind the polyline,
    // but they are not kept.
    if (pts.size() < kMaxVertices) {
      pts.push_back(p);
      bulges.push_back(std::isfinite(b) ? b : 0.0);
    }
  }
  if (DxfEntityKeyword(ctx.value) == DXF_KW_SEQEND) {
    ctx.ClearGroups();
    *code = ctx.DxfReadGroup(source);
    while (*code != 0 && ctx.error == 0) *code = ctx.DxfReadGroup(source);
  } else {
    ctx.WriteLogMessage(28);
  }
  if (ctx.error != 0 || !take) return;
  // Read takes ctx.value as the name of the next record when this returns, so it is saved across
  // the storing of the segments.
  const std::string next = ctx.value;
  BulgedRun(head, pts, bulges, closed);
  if (ctx.error == 0) ctx.value = next;
}

void Reader::LwPolyline() {
  tagFIGHEAD head;
  if (!Head(&head)) return;
  long count = 0;
  // Group 90 must be present, but its number is not used: the vertices are counted as their groups
  // arrive.
  if (!ctx.IntOf(90, &count)) {
    ctx.WriteLogMessage(36);
    return;
  }
  long flags = 0;
  ctx.IntOf(70, &flags);
  std::vector<tagBPOINT> pts;
  std::vector<double> bulges;
  bool haveX = false;
  double x = 0;
  // The groups are taken in file order: 10 opens a vertex, 20 completes it and 42 sets the bulge
  // of the vertex completed last. 10=0, 20=0, 42=1, 10=2, 20=0 gives (0, 0) with bulge 1 and (2,
  // 0) with bulge 0.
  for (const DxfNumberGroup& g : ctx.numbers) {
    if (pts.size() >= kMaxVertices) break;
    if (g.code == 10) {
      x = g.real;
      haveX = true;
    } else if (g.code == 20 && haveX) {
      pts.push_back({x, g.real});
      bulges.push_back(0.0);
      haveX = false;
    } else if (g.code == 42 && !bulges.empty()) {
      bulges.back() = std::isfinite(g.real) ? g.real : 0.0;
    }
  }
  BulgedRun(head, pts, bulges, (flags & 1) != 0);
}

// ---- ellipses, multi-lines, leaders, splines, construction lines ------------------------

void Reader::Ellipse() {
  tagFIGHEAD head;
  if (!Head(&head)) return;
  tagBPOINT c, axis;
  if (!Point(0, &c)) return;
  if (!ctx.PointOf(1, &axis) || !Finite(axis)) {
    ctx.WriteLogMessage(9);
    return;
  }
  double ratio = 0;
  if (!ctx.RealOf(40, &ratio)) {
    ctx.WriteLogMessage(35);
    return;
  }
  double p0 = 0, p1 = 0;
  if (!ctx.RealOf(41, &p0) || !ctx.RealOf(42, &p1)) {
    ctx.WriteLogMessage(22);
    return;
  }
  if (!std::isfinite(ratio) || !std::isfinite(p0) || !std::isfinite(p1)) return;
  // The end of the major axis is given relative to the centre, so it goes through V without the
  // offset; its length is the half axis and its direction the tilt.
  const tagBPOINT v = V(axis);
  const double a = std::hypot(v.x, v.y);
  if (!(a > 0) || !std::isfinite(a)) return;
  const double tilt = GeoNormalizeAngle(std::atan2(v.y, v.x) * GEO_DEG_PER_RAD);
  double start = GeoNormalizeAngle(p0 * GEO_DEG_PER_RAD);
  // The start is already normalised and the end is not, so the sweep can come out negative:
  // parameters from -90 to 90 degrees give a start of 270 and a sweep of -180, which the steps
  // below turn into 180. Equal parameters give a full ellipse.
  double sweep = p1 * GEO_DEG_PER_RAD - start;
  // The angles are the ellipse's own parameters; the tilt of the
  // transformed axis already holds the insertion's rotation.
  if (std::fabs(sweep - 360.0) < 0.001) {
    start = 0;
    sweep = 360;
  } else {
    // Whole turns come off in one step: a parameter far beyond a turn
    // would never be brought down by subtracting one turn at a time.
    if (!std::isfinite(sweep)) return;
    if (sweep < 0) {
      sweep = std::fmod(sweep, 360.0);
      if (sweep < 0) sweep += 360.0;
    } else if (sweep > 360.0) {
      sweep = std::fmod(sweep, 360.0);
      if (sweep == 0) sweep = 360.0;
    }
    if (sweep == 0) {
      start = 0;
      sweep = 360;
    }
    // Under a mirror the ellipse runs the other way round.
    if (xf.xFactor * xf.yFactor < 0) start = GeoNormalizeAngle(-(start + sweep));
  }
  const double axisRatio = ratio * (xf.xFactor != 0 ? std::fabs(xf.yFactor / xf.xFactor) : 1.0);
  tagFIGCIRC rec;
  rec.head = head;
  rec.circ = {c.x, c.y, a, start, sweep};
  if (AddEllipseFromArc(1, ctx.doc, &rec, axisRatio, tilt) == -1) ctx.error = 1;
}

void Reader::Mline() {
  tagFIGHEAD head;
  if (!Head(&head)) return;
  long flags = 0, count = 0;
  if (!ctx.IntOf(71, &flags)) {
    ctx.WriteLogMessage(37);
    return;
  }
  if (!ctx.IntOf(72, &count)) {
    ctx.WriteLogMessage(36);
    return;
  }
  std::vector<tagBPOINT> pts;
  // The count comes from the file, so the memory reserved ahead is limited; the list grows further
  // only with vertices that are there.
  if (count > 0) pts.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), 4096));
  int at = 0;
  for (long i = 0; i < count && pts.size() < kMaxVertices; ++i) {
    // The search for y begins at the x just found and the next vertex starts behind that y, so a
    // pair cannot mix two vertices. A missing coordinate drops the multi-line, whereas Leader
    // keeps the points it has.
    const int xi = ctx.NextOf(11, at);
    const int yi = xi < 0 ? -1 : ctx.NextOf(21, xi);
    if (xi < 0 || yi < 0) {
      ctx.WriteLogMessage(9);
      return;
    }
    const tagBPOINT p = X({ctx.numbers[static_cast<std::size_t>(xi)].real,
                           ctx.numbers[static_cast<std::size_t>(yi)].real});
    pts.push_back(p);
    at = yi + 1;
  }
  if (flags == 3 && pts.size() >= 2) pts.push_back(pts.front());
  AppendPointRun(head, pts);
}

void Reader::Leader() {
  tagFIGHEAD head;
  if (!Head(&head)) return;
  long count = 0;
  if (!ctx.IntOf(76, &count)) {
    ctx.WriteLogMessage(36);
    return;
  }
  std::vector<tagBPOINT> pts;
  int at = 0;
  for (long i = 0; i < count && pts.size() < kMaxVertices; ++i) {
    const int xi = ctx.NextOf(10, at);
    const int yi = xi < 0 ? -1 : ctx.NextOf(20, xi);
    if (xi < 0 || yi < 0) break;
    pts.push_back(X({ctx.numbers[static_cast<std::size_t>(xi)].real,
                     ctx.numbers[static_cast<std::size_t>(yi)].real}));
    at = yi + 1;
  }
  double reach = 0;
  // Group 41 sets the length of the last segment and keeps its direction: from (0, 0) to (10, 0)
  // with 4, the end moves to (4, 0).
  if (pts.size() >= 2 && ctx.RealOf(41, &reach) && std::isfinite(reach)) {
    const tagBPOINT& a = pts[pts.size() - 2];
    tagBPOINT& b = pts.back();
    const double d = std::hypot(b.x - a.x, b.y - a.y);
    if (d > 0) b = {a.x + (b.x - a.x) / d * reach, a.y + (b.y - a.y) / d * reach};
  }
  if (pts.size() < 2) return;
  // A leader of several segments gets a group of its own; inside an insertion the head already
  // carries the insertion's.
  if (pts.size() > 2 && !ins) {
    const int link = ctx.doc.NewGroup();
    if (link > 0) head.link = link;
  }
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    if (Near(pts[i], pts[i + 1])) continue;
    if (!AppendLine(head, pts[i], pts[i + 1])) return;
  }
}

void Reader::Spline() {
  tagFIGHEAD head;
  if (!Head(&head)) return;
  long flags = 0;
  if (!ctx.IntOf(70, &flags)) {
    ctx.WriteLogMessage(38);
    return;
  }
  long fit = 0, control = 0;
  const bool haveFit = ctx.IntOf(74, &fit);
  const bool haveControl = ctx.IntOf(73, &control);
  int xc = 10, yc = 20;
  long count = 0;
  // Fit points in groups 11 and 21 are preferred when their count is not 0; otherwise the control
  // points in 10 and 20 are used. The choice also decides the kind of curve below.
  if (haveFit && fit != 0) {
    xc = 11;
    yc = 21;
    count = fit;
  } else if (haveControl) {
    count = control;
  } else {
    ctx.WriteLogMessage(36);
    return;
  }
  if (count <= 0) return;
  std::vector<tagBPOINT> pts;
  int at = 0;
  for (long i = 0; i < count && pts.size() < kMaxVertices; ++i) {
    const int xi = ctx.NextOf(xc, at);
    const int yi = xi < 0 ? -1 : ctx.NextOf(yc, xi);
    if (xi < 0 || yi < 0) {
      ctx.WriteLogMessage(9);
      return;
    }
    pts.push_back(X({ctx.numbers[static_cast<std::size_t>(xi)].real,
                     ctx.numbers[static_cast<std::size_t>(yi)].real}));
    at = yi + 1;
  }
  for (const tagBPOINT& p : pts)
    if (!Finite(p)) return;
  const bool closed = (flags & 1) != 0;
  const std::vector<tagBPOINT> kept = DxfThinSplinePoints(pts, closed);
  if (kept.size() < 2) return;
  tagFIGCURVE curve;
  CurveInitRecord(&curve);
  // Fit points are passed through; control points steer the curve.
  curve.kind = xc == 11 ? 1 : 2;
  curve.closed = closed ? 1 : 0;
  curve.control = kept;
  curve.nControl = static_cast<std::int32_t>(kept.size());
  // When no curve can be built from the points, the drawing still gets straight segments through
  // them.
  if (CurveBuildPoints(&curve) <= 0) {
    AppendPointRun(head, kept);
    return;
  }
  curve.head = head;
  Stored(ctx.doc.AppendCurve(&curve, false));
}

// A construction line has no ends to store, so it is collected here with its base, angle and kind
// and cut later by DxfPlaceConstructionLines, when the paper rectangle is known. A base outside
// the header extents or a zero direction leaves it out.
void Reader::Xline(bool ray) {
  tagFIGHEAD head;
  if (!Head(&head)) return;
  tagBPOINT base, dir;
  if (!Point(0, &base)) return;
  if (!InsideExtents(base)) return;
  if (!ctx.PointOf(1, &dir) || !Finite(dir) || (dir.x == 0 && dir.y == 0)) return;
  DxfConstructionLine line;
  line.head = head;
  line.base = base;
  const tagBPOINT d = V(dir);
  line.angle = GeoNormalizeAngle(std::atan2(d.y, d.x) * GEO_DEG_PER_RAD);
  line.ray = ray;
  if (ctx.constructionLines.size() < kMaxVertices) ctx.constructionLines.push_back(line);
}

}  // namespace dxfent

// ---- entry points -------------------------------------------------------------------------

void DxfReadEntities(DxfReadContext& ctx, int space, const DxfXform& xform,
                     const DxfInsert* insert) {
  // The layer lookups and the note about the entity limit live in Run, so they start fresh with
  // each call.
  dxfent::Run run;
  dxfent::Reader reader(ctx, run, space, xform, insert, insert ? 1 : 0);
  reader.Read();
}

// Call this after the final pass, since it cuts the collected lines at the paper frame. A frame
// without width or height falls back to the drawing's extents, and empty extents to a square
// reaching 1e20 each way. Lines that miss the rectangle are left out.
void DxfPlaceConstructionLines(DxfReadContext& ctx) {
  CDrawDoc& doc = ctx.doc;
  // The paper rectangle the final pass set; the extents when it has none.
  const double* f = doc.m_Native.paperFrame;
  tagBPOINT lo{f[0], f[1]}, hi{f[2], f[3]};
  if (!(hi.x > lo.x) || !(hi.y > lo.y)) {
    lo = doc.m_ExtMin;
    hi = doc.m_ExtMax;
  }
  if (!(hi.x > lo.x) || !(hi.y > lo.y)) {
    lo = {-1e20, -1e20};
    hi = {1e20, 1e20};
  }
  for (const DxfConstructionLine& c : ctx.constructionLines) {
    tagFIGLINE line;
    FigInitLine(&line);
    line.head = c.head;
    line.head.state = 1;
    if (!DxfLineAcrossRect(lo, hi, c.base, c.angle, c.ray, &line.line)) continue;
    if (doc.AppendLine(&line) < 0) break;
  }
  // The list is emptied even after a failed append, so a second call does not place the same lines
  // again.
  ctx.constructionLines.clear();
}

}  // namespace tv
