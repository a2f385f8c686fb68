// The plan/section and elevation drawers of fittings, and the emitter that
// turns their figures into records or preview strokes.

#include "cad/parts/fit_draw.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "cad/engine/draw_context.h"
#include "cad/engine/line_types.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/record_ops.h"

namespace tv {

namespace {

// Only the first letter counts, in either case; an empty shape field means a straight line.
bool IsArcShape(const std::string& shape) {
  return !shape.empty() && (shape[0] == 'E' || shape[0] == 'e');
}

// The text after the first double quote of a line (empty without one).
std::string QuotedRest(const std::string& line) {
  const std::size_t q = line.find('"');
  return q == std::string::npos ? std::string() : line.substr(q + 1);
}

}  // namespace

// ---- the emitter ----------------------------------------------------------------------------

struct FitEmitter::Guard {
  // Holds the undo step open for as long as the emitter lives, and keeps the guard's type out of
  // the header.
  explicit Guard(CDrawDoc& d) : step(d) {}
  UndoStepGuard step;
};

// The attributes start as the document's current ones, so figures added before RecordAttrs or
// SetAttrs take those. The document is held by reference and must outlive the emitter.
FitEmitter::FitEmitter(CDrawDoc& doc, bool commit, DrawContext* dc, const FitJwSettings& jw)
    : m_doc(doc), m_commit(commit), m_dc(dc), m_jw(jw) {
  m_layer = doc.m_nCurLayer;
  m_colour = doc.m_nCurColor;
  m_lineType = doc.m_nCurLineType;
  m_width = doc.m_nCurWidth;
}

FitEmitter::~FitEmitter() { delete m_guard; }

// Call this before adding figures, since they take their group from m_group. A second call on the
// same emitter makes a new group but keeps the first guard.
int FitEmitter::BeginPlacement() {
  if (!m_commit) return 0;
  if (!m_guard) m_guard = new Guard(m_doc);
  m_group = m_doc.NewGroupStep();
  return m_group;
}

void FitEmitter::SetAttrs(int layer, int colour, int lineType, int width) {
  m_layer = layer;
  m_colour = colour;
  m_lineType = lineType;
  m_width = width;
}

// Line-type fields 1 to 8 map to types 0 to 7, and 9 means an auxiliary line. Any other value
// takes the current type, which counts as auxiliary too when it is 8.
bool FitEmitter::RecordAttrs(int lineTypeField, int penField, std::string_view layerText) {
  const CDrawDoc& d = m_doc;
  // Layers come in groups of 16, and a record stays in the current group: with current layer 35
  // the group is 2, and layer text "A" gives 2 * 16 + 10 = 42.
  const int group = d.m_nCurLayer / 16;
  bool aux = lineTypeField == 9;
  if (lineTypeField >= 1 && lineTypeField <= 8) m_lineType = lineTypeField - 1;
  else if (!aux) {
    m_lineType = d.m_nCurLineType;
    aux = m_lineType == 8;
  }
  if (aux) {
    // A negative auxiliary layer drops auxiliary records altogether; otherwise its low four bits
    // pick the layer within the current group.
    if (m_jw.auxLayer < 0) return false;
    m_layer = group * 16 + (m_jw.auxLayer & 15);
    m_lineType = m_jw.auxLineType;
    m_colour = m_jw.auxColour;
    m_width = d.m_nCurWidth;
    return true;
  }
  // Pens 1 to 6 go through the conversion table. Pen 10 leaves m_colour alone, so the record keeps
  // the colour chosen before it; other pens take the current colour.
  if (penField >= 1 && penField <= 6)
    m_colour = m_jw.penColour[static_cast<std::size_t>(penField - 1)];
  else if (penField != 10) m_colour = d.m_nCurColor;
  m_layer = d.m_nCurLayer;
  if (!layerText.empty() && layerText != "-") {
    unsigned v = 0;
    const auto r = std::from_chars(layerText.data(), layerText.data() + layerText.size(), v, 16);
    // The text must be hexadecimal to its last character: "1F" is 31 and gives layer 15 of the
    // group, while "1G" is ignored and the current layer stays.
    if (r.ec == std::errc{} && r.ptr == layerText.data() + layerText.size())
      m_layer = group * 16 + static_cast<int>(v % 16);
  }
  m_width = d.m_nCurWidth;
  return true;
}

// Checked at each write, so m_layer keeps the chosen layer even while records go to the current
// one.
int FitEmitter::WriteLayer() const {
  return m_doc.IsLayerEditable(m_layer) ? m_layer : m_doc.m_nCurLayer;
}

void FitEmitter::HeadAttrs(tagFIGHEAD* head) const {
  FigInitHead(head);
  head->layer = static_cast<std::uint8_t>(WriteLayer());
  head->color = static_cast<std::uint8_t>(m_colour);
  head->lineType = static_cast<std::uint8_t>(m_lineType);
  head->lineWidth = static_cast<std::uint8_t>(m_width);
  head->subfig = m_doc.m_nCurSubfig;
  head->link = m_group;
}

// The pattern of the other Add methods: a preview strokes into the context, if there is one, and
// returns 0; a commit appends the record and logs it for undo. After a failed append m_failed
// stays set, later adds return -1, and the drawers leave their loops.
int FitEmitter::AddLine(const tagBPOINT& a, const tagBPOINT& b) {
  if (!m_commit) {
    if (m_dc) DcDrawSegment(a.x, a.y, b.x, b.y, m_dc);
    return 0;
  }
  if (m_failed) return -1;
  tagFIGLINE rec;
  FigInitLine(&rec);
  HeadAttrs(&rec.head);
  rec.line = {a, b};
  const int i = m_doc.AppendLine(&rec);
  if (i < 0) m_failed = true;
  else m_doc.RecordLineChange(UNDO_ADDED, i);
  return i;
}

int FitEmitter::AddArc(const tagBCIRC& c) {
  if (!m_commit) {
    if (m_dc) DcDrawArc(&c, m_dc);
    return 0;
  }
  if (m_failed) return -1;
  tagFIGCIRC rec;
  HeadAttrs(&rec.head);
  rec.circ = c;
  const int i = m_doc.AppendCircle(&rec);
  if (i < 0) m_failed = true;
  else m_doc.RecordCircleChange(UNDO_ADDED, i);
  return i;
}

int FitEmitter::AddEllipse(const tagBCIRC& arc, double ratio, double tilt) {
  if (!m_commit) {
    if (!m_dc) return 0;
    // A chord approximation in the tilted frame.
    const double sweep = arc.sweep <= 0 || arc.sweep >= 360 ? 360 : arc.sweep;
    const int n = 48;
    tagBPOINT prev{};
    for (int k = 0; k <= n; ++k) {
      // The angle is the ellipse's parameter, not the direction seen from the centre: ratio
      // shrinks only the second axis, and the tilt is applied afterwards. A full ellipse gets 48
      // chords of 7.5 degrees.
      const double t = (arc.start + sweep * k / n) / GEO_DEG_PER_RAD;
      const tagBPOINT local = FitRotate({arc.r * std::cos(t), arc.r * ratio * std::sin(t)}, tilt);
      const tagBPOINT p{arc.cx + local.x, arc.cy + local.y};
      if (k > 0) DcDrawSegment(prev.x, prev.y, p.x, p.y, m_dc);
      prev = p;
    }
    return 0;
  }
  if (m_failed) return -1;
  tagFIGCIRC source;
  HeadAttrs(&source.head);
  source.circ = arc;
  const int i = AddEllipseFromArc(1, m_doc, &source, ratio, tilt);
  if (i < 0) {
    // Only -1 counts as a failure that stops the placement; another negative result skips this
    // ellipse alone.
    if (i == -1) m_failed = true;
    return -1;
  }
  m_doc.RecordEllipseChange(UNDO_ADDED, i);
  return i;
}

int FitEmitter::AddText(const tagBPOINT& at, double angle, const std::string& text, int format,
                        int align) {
  // Texts have no preview: nothing is drawn and 0 is returned. After a failure a commit returns
  // -1.
  if (!m_commit || m_failed) return m_commit ? -1 : 0;
  const int i = m_doc.AppendTextAt(format, text.c_str(), angle, m_group, &at);
  if (i < 0) {
    m_failed = true;
    return -1;
  }
  tagFIGTEXT* t = m_doc.GetTextAt(i);
  // The append already received the group, so only layer and colour are set here. A negative align
  // leaves the alignment as the append made it.
  t->head.layer = static_cast<std::uint8_t>(WriteLayer());
  t->head.color = static_cast<std::uint8_t>(m_colour);
  if (align >= 0) FigTextSetAlignCode(align, t);
  m_doc.RecordTextChange(UNDO_ADDED, i);
  return i;
}

int FitEmitter::AddPoint(const tagBPOINT& at, int kind, double size) {
  if (!m_commit || m_failed) return m_commit ? -1 : 0;
  tagFIGMARK rec;
  FigInitHead(&rec.head);
  rec.head.layer = static_cast<std::uint8_t>(WriteLayer());
  rec.head.color = static_cast<std::uint8_t>(m_colour);
  rec.head.subfig = m_doc.m_nCurSubfig;
  rec.head.link = m_group;
  rec.kind = static_cast<std::uint8_t>(kind);
  rec.size = size;
  rec.pos = at;
  const int i = m_doc.AppendMark(&rec);
  if (i < 0) m_failed = true;
  else m_doc.RecordPointChange(UNDO_ADDED, i);
  return i;
}

int FitEmitter::AddSolidPolygon(const std::vector<tagBPOINT>& pts) {
  // Too few points is refused in both modes without setting m_failed, so the placement can go on.
  if (pts.size() < 3) return -1;
  if (!m_commit) {
    for (std::size_t k = 0; k + 1 < pts.size(); ++k) DrawDotted(pts[k], pts[k + 1]);
    return 0;
  }
  if (m_failed) return -1;
  tagFIGHEAD head;
  HeadAttrs(&head);
  const int i = m_doc.AppendSolidFillPolygon(pts.data(), static_cast<int>(pts.size()), &head);
  if (i < 0) m_failed = true;
  else m_doc.RecordHatchChange(UNDO_ADDED, i);
  return i;
}

int FitEmitter::AddSolidCircle(double innerRadius, const tagBCIRC& c) {
  if (!m_commit) {
    if (m_dc) {
      DcDrawArc(&c, m_dc);
      if (innerRadius > 0) {
        tagBCIRC in = c;
        in.r = innerRadius;
        DcDrawArc(&in, m_dc);
      }
    }
    return 0;
  }
  if (m_failed) return -1;
  const int i = m_doc.AppendHatchForCircle(innerRadius, &c);
  if (i < 0) {
    m_failed = true;
    return -1;
  }
  tagFIGHEAD head;
  // The chosen attributes replace the whole head of the appended hatch, so its state is carried
  // over first.
  HeadAttrs(&head);
  tagFIGHATCH* h = m_doc.GetHatchAt(i);
  head.state = h->head.state;
  h->head = head;
  m_doc.RecordHatchChange(UNDO_ADDED, i);
  return i;
}

void FitEmitter::DrawDotted(const tagBPOINT& a, const tagBPOINT& b) {
  if (m_commit || !m_dc) return;
  // Every other tenth of the segment.
  for (int k = 0; k < 10; k += 2) {
    // The dashes scale with the segment: a length of 50 gives five dashes of 5 with gaps of 5, the
    // last one ending at 45.
    const double t0 = k / 10.0, t1 = (k + 1) / 10.0;
    DcDrawSegment(a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0, a.x + (b.x - a.x) * t1,
                  a.y + (b.y - a.y) * t1, m_dc);
  }
}

int FitRecordAttrs(int lineTypeField, int penField, FitEmitter& out, std::string_view layerText) {
  return out.RecordAttrs(lineTypeField, penField, layerText) ? 1 : 0;
}

void FitHeadAttrs(const FitEmitter& out, tagFIGHEAD* head) { out.HeadAttrs(head); }

// ---- helpers --------------------------------------------------------------------------------

tagBPOINT FitRotate(const tagBPOINT& p, double deg) {
  // Returning early keeps unturned points exact, free of rounding from the sine and cosine.
  if (deg == 0) return p;
  const double a = deg / GEO_DEG_PER_RAD;
  const double c = std::cos(a), s = std::sin(a);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

tagBPOINT FitTransformPoint(const tagBPOINT& p, double scale, bool flipX, bool flipY,
                            double angle, const tagBPOINT& base) {
  tagBPOINT q{p.x * scale, p.y * scale};
  // The flips come before the turn so that they mirror about the symbol's own axes, not the
  // drawing's.
  if (flipX) q.x = -q.x;
  if (flipY) q.y = -q.y;
  if (angle != 0) q = FitRotate(q, angle);
  return {q.x + base.x, q.y + base.y};
}

double FitRealLength(const CDrawDoc& doc, double v) {
  if (doc.m_nLengthUnit == 1) return v * 10.0;
  if (doc.m_nLengthUnit == 2) return v * 1000.0;
  return v;
}

// With unit 1 and a scale of 50, a setting of 90 becomes 900 mm and then 18 on the drawing. A
// scale of 0 leaves the length undivided.
double FitDrawingLength(const CDrawDoc& doc, double v) {
  v = FitRealLength(doc, v);
  return doc.m_dCurScale != 0 ? v / doc.m_dCurScale : v;
}

// ---- plan and section -----------------------------------------------------------------------

void FitDrawPlan(const tagBPOINT& cursor, const FitPlanFrame& frame, const FitOptionData& data,
                 const FitSettings& s, FitEmitter& out) {
  const int n = static_cast<int>(data.lines.size());
  if (n < 2) return;
  const CDrawDoc& doc = out.doc();
  const double S = doc.m_dCurScale != 0 ? doc.m_dCurScale : 1.0;
  int N = 0;
  FitLeadingInt(data.lines[0], &N);
  double d0 = 70.0, f0 = 25.0;
  int first = 1;
  bool sFlag = false;
  if (FitFields f; FitSLineFields(data.lines[1], "ffd", &f)) {
    if (f.n >= 1) d0 = f.f[0];
    if (f.n >= 2) f0 = f.f[1];
    first = 2;
    sFlag = data.coordMode == 2;
  }
  double depth = s.depth, fw = s.frameWidth;
  if (data.endSizes) {
    depth = data.endDepth;
    fw = data.endFrameWidth;
  }
  // Taken before the conversion to drawing units, so the sizes are compared as entered: a depth of
  // 105 against data drawn for 70 stretches by 1.5.
  const double depthRatio = d0 != 0 ? depth / d0 : 1.0;
  const double frameRatio = f0 != 0 ? fw / f0 : 1.0;
  depth = FitDrawingLength(doc, depth);
  fw = FitDrawingLength(doc, fw);

  const tagBLINE& base = frame.base;
  tagBPOINT F;
  GeoPerpendicularFoot(&cursor, &base, &F);
  double W = 0;
  tagBPOINT P = F;
  if (s.innerByMouse) {
    // With core 0 the two frame widths come off the measured length: 100 on the drawing with a
    // frame of 5 leaves W = 90.
    W = GeoDistance(&frame.start, &F) - (s.core == 0 ? 2 * fw : 0);
    // On the right of the guide the fitting is anchored at the start point, otherwise at W along
    // the way to the foot. The test on len avoids a division by zero.
    if (GeoIsRightOfLine(&cursor, &frame.guide)) {
      P = frame.start;
    } else {
      const double len = GeoDistance(&frame.start, &F);
      P = frame.start;
      if (len > 0) P = {frame.start.x + (F.x - frame.start.x) * W / len,
                        frame.start.y + (F.y - frame.start.y) * W / len};
    }
  } else {
    W = FitDrawingLength(doc, s.innerWidth);
  }
  // Leaving before BeginPlacement means a zero width creates neither a group nor an undo step.
  if (W == 0) return;
  // The unit normal on the left of the base line.
  const tagBPOINT nrm = FitRotate({1, 0}, frame.angle + 90);
  const double distance = FitDrawingLength(doc, s.distance);
  if (s.distanceByMouse) {
    if (s.innerByMouse) {
      // P lies on the base line here, so the cursor's distance is added along the normal, with its
      // sign from the cursor's side. With a typed width the cursor itself is the anchor.
      const double d = GeoDistanceToLine(&cursor, &base);
      const double side = GeoIsRightOfLine(&cursor, &base) ? -1.0 : 1.0;
      P = {P.x + nrm.x * d * side, P.y + nrm.y * d * side};
    } else {
      P = cursor;
    }
  }
  if (distance != 0) P = {P.x + nrm.x * distance, P.y + nrm.y * distance};
  double innerFace = 0, outerFace = 0;
  if (data.coordMode != 0) {
    // Face positions for coded y values, in drawing units. At scale 1, depth 70, frame 25 and
    // projections 80 and 110 give -10 and 15.
    innerFace = depth - FitDrawingLength(doc, s.innerProjection);
    outerFace = FitDrawingLength(doc, s.outerProjection) - depth - fw;
    // Here the distance runs from the foot towards the cursor, so the cursor picks the side; this
    // replaces the shift along the normal. A cursor on the base line keeps the earlier P.
    if (sFlag && distance != 0) {
      const double len = GeoDistance(&F, &cursor);
      if (len > 0) P = {F.x + (cursor.x - F.x) * distance / len, F.y + (cursor.y - F.y) * distance / len};
    }
  }

  out.BeginPlacement();
  // One mirror reverses the direction an arc runs in; two together are a half turn and keep it.
  const bool oneFlip = (s.leftRight != 0) != (s.flip != 0);
  tagBPOINT arcEnds[2]{};
  int arcCount = 0;
  for (int k = first; k < n - 1 && !out.failed(); ++k) {
    const FitFields f = FitParseFields(data.lines[k], "ddffffddssfd");
    // Two codes and four coordinates are required; the fields after them get defaults when the
    // line is short.
    if (f.n < 6) continue;
    const int c1 = static_cast<int>(f.i[0]), c2 = static_cast<int>(f.i[1]);
    const int pen = f.n >= 7 ? static_cast<int>(f.i[2]) : 0;
    const int lt = f.n >= 8 ? static_cast<int>(f.i[3]) : 0;
    const std::string layerText = f.n >= 9 ? f.s[0] : std::string();
    const std::string shape = f.n >= 10 ? f.s[1] : std::string();
    const double angleField = f.n >= 11 ? f.f[4] : 0;
    const int variant = f.n >= 12 ? static_cast<int>(f.i[4]) : 0;
    // RecordAttrs both sets the attributes for the coming adds and may reject the record. A
    // preview needs no attributes and just leaves out line types above 8.
    if (out.commit()) {
      if (!out.RecordAttrs(lt, pen, layerText)) continue;
    } else if (lt > 8) {
      continue;
    }
    tagBPOINT pts[2];
    const int codes[2] = {c1, c2};
    const double xs[2] = {f.f[0], f.f[2]}, ys[2] = {f.f[1] / S, f.f[3] / S};
    for (int j = 0; j < 2; ++j) {
      int high = 0;
      // The low part of the code picks the column for x, the high part the face for y.
      const int low = FitSplitCode(codes[j], &high);
      // Subtracting W / 2 puts x = 0 at the middle of the opening, so the left-right flip mirrors
      // about it. The core offset follows the flip and is not mirrored itself.
      double x = FitColumnX(W, frameRatio, xs[j] / S, low, N) - W / 2;
      if (s.leftRight) x = -x;
      x = FitCoreOffset(s.core, W / 2, fw, x);
      double y = ys[j];
      // A y without a face code is stretched with the depth and centred: at scale 1 and depth 105
      // (ratio 1.5), 0 and 70 become -52.5 and 52.5.
      if (high != 0) y = FitFaceY(high, innerFace, outerFace, y);
      else y = y * depthRatio - depth / 2;
      if (s.flip) y = -y;
      // Applied after the flip, so turning the fitting over does not move its base point to the
      // other side.
      y = FitBasePointY(s.basePoint, depth / 2, y);
      const tagBPOINT r = FitRotate({x, y}, frame.angle);
      pts[j] = {r.x + P.x, r.y + P.y};
    }
    if (IsArcShape(shape)) {
      const tagBPOINT& c = pts[0];
      // For an arc the first point is the centre and the second the point it starts from, both
      // already mirrored and turned.
      const double radius = GeoDistance(&pts[0], &pts[1]);
      double start = GeoNormalizeAngle(GeoAngleTo(&pts[0], &pts[1]));
      double sweep = angleField;
      bool reversed = false;
      // Arcs are stored with a positive sweep. An arc from 30 over 90 degrees, mirrored left to
      // right, starts at 150 and runs back to 60, so 60 becomes the start and reversed remembers
      // the swap.
      if (oneFlip) {
        start -= sweep;
        reversed = !reversed;
      }
      // A negative sweep is turned round likewise: start 0 with -90 becomes 270 with 90. After one
      // flip the two swaps cancel out.
      if (sweep < 0) {
        start += sweep;
        sweep = -sweep;
        reversed = !reversed;
      }
      if (start < 0) start += 360;
      // Only the last digit counts. 0 to 3 draw the arc; 1, 3, 5 and 7 add the line from the
      // centre to the figure's start, and 2, 3, 6 and 7 the one to its end. So 7 gives both lines
      // without the arc.
      const int v = variant % 10;
      // The figure's own start and end (the arc runs from one to the other).
      const double a0 = reversed ? start + sweep : start;
      const double a1 = reversed ? start : start + sweep;
      const tagBPOINT p0 = {c.x + radius * std::cos(a0 / GEO_DEG_PER_RAD),
                            c.y + radius * std::sin(a0 / GEO_DEG_PER_RAD)};
      const tagBPOINT p1 = {c.x + radius * std::cos(a1 / GEO_DEG_PER_RAD),
                            c.y + radius * std::sin(a1 / GEO_DEG_PER_RAD)};
      if (v >= 0 && v <= 3 && radius > 0 && sweep > 0) out.AddArc({c.x, c.y, radius, start, sweep});
      if (v == 1 || v == 3 || v == 5 || v == 7) out.AddLine(c, p0);
      if (v == 2 || v == 3 || v == 6 || v == 7) out.AddLine(c, p1);
      // Joins the ends of the two preceding arc records; the count makes sure both exist.
      if (v == 8 && arcCount >= 2) out.AddLine(arcEnds[0], arcEnds[1]);
      // Every arc record that gets this far moves the pair on, even one that drew no arc.
      arcEnds[0] = arcEnds[1];
      arcEnds[1] = p1;
      ++arcCount;
    } else {
      out.AddLine(pts[0], pts[1]);
    }
  }
}

// ---- elevation ------------------------------------------------------------------------------

namespace {

// The text format and alignment of an elevation or line-symbol text by its
// line-type field; the vertical format is found or added.
int TextFormatOf(CDrawDoc& doc, int L, int current, int* align) {
  // The field packs three values: 1203 means vertical, alignment 2 and format index 2, because the
  // last two digits count from 1. A missing or dead format falls back to the current one.
  bool vertical = false;
  if (L >= 1000) {
    vertical = true;
    L %= 1000;
  }
  *align = L / 100;
  int index = L % 100 - 1;
  if (index < 0 || !doc.FindTextFormat(index) || doc.FindTextFormat(index)->state < 0)
    index = current;
  return vertical ? FitVerticalTextFormat(doc, index) : index;
}

}  // namespace

int FitVerticalTextFormat(CDrawDoc& doc, int index) {
  const tagTEXTFORMAT* base = doc.FindTextFormat(index);
  if (!base || base->direction != 0) return index;
  for (int k = 0; k < doc.m_TextFormats.Count(); ++k) {
    const tagTEXTFORMAT* f = doc.FindTextFormat(k);
    // Looking for a match first keeps repeated placements from adding a new format each time.
    if (k != index && f && f->state >= 0 && f->direction != 0 && TextFormatSameSizes(f, base))
      return k;
  }
  // The copy starts with no uses, since no text refers to it yet.
  tagTEXTFORMAT copy = *base;
  copy.direction = 3;
  copy.useCount = 0;
  const int added = doc.AppendTextFormat(&copy);
  return added >= 0 ? added : index;
}

void FitDrawElevation(const tagBPOINT& cursor, const tagBPOINT& corner, const FitOptionData& data,
                      const FitSettings& s, FitEmitter& out) {
  const int n = static_cast<int>(data.lines.size());
  if (n < 2) return;
  CDrawDoc& doc = out.doc();
  const double S = doc.m_dCurScale != 0 ? doc.m_dCurScale : 1.0;
  int N = 0;
  FitLeadingInt(data.lines[0], &N);
  int first = 1;
  double h = 10;
  if (FitFields f; FitSLineFields(data.lines[1], "d", &f)) {
    // h is the height the data's y values are drawn for: the number on this line, 100 when it
    // doesn't hold one, 10 without such a line. Zero also becomes 10, as h divides below.
    h = f.n == 1 ? static_cast<double>(f.i[0]) : 100.0;
    first = 2;
  }
  if (h == 0) h = 10;
  const double a = doc.Angles().AngleWithAxis(1, s.elevAngle);
  double width = 0, height = 0;
  bool leftRight = s.elevLeftRight != 0, upDown = s.elevUpDown != 0;
  tagBPOINT B = cursor;
  if (s.elevMode == 0) {
    // Width, height and the base offsets stay in real millimetres until the division by S further
    // down; mouse distances are multiplied by S to match.
    width = FitRealLength(doc, s.elevWidth);
    height = FitRealLength(doc, s.elevHeight);
  } else {
    tagBLINE l1;
    GeoLineFromPointAngle(&corner, a, 1000, &l1);
    // In the mouse modes the cursor's side of the corner decides both flips, overriding the
    // settings.
    upDown = GeoIsRightOfLine(&cursor, &l1) != 0;
    tagBPOINT f1;
    GeoPerpendicularFoot(&cursor, &l1, &f1);
    // With base 0 the dragged rectangle includes the data's outer extents, which are taken off: 20
    // on the drawing at scale 50 is 1000, and extents of 80 leave a width of 920.
    width = GeoDistance(&corner, &f1) * S - (s.elevBaseX == 0 ? data.maxX - data.minX : 0);
    tagBLINE l2;
    GeoLineFromPointAngle(&corner, a + 90, 1000, &l2);
    leftRight = GeoSideOfLine(&cursor, &l2) == 0;
    if (s.elevMode == 1) {
      tagBPOINT f2;
      GeoPerpendicularFoot(&cursor, &l2, &f2);
      height = GeoDistance(&corner, &f2) * S - (s.elevBaseY == 0 ? data.maxY - data.minY : 0);
    } else {
      height = width;
    }
    B = corner;
  }
  const double t = height / h;
  double u = 0, v = 0;
  // u and v are the base point in the symbol's own frame, from the outer edge on one side through
  // the centre to the other.
  switch (s.elevBaseX) {
    case 0: u = data.minX; break;
    case 1: u = 0; break;
    case 2: u = width / 2; break;
    case 3: u = width; break;
    default: u = width + data.maxX; break;
  }
  switch (s.elevBaseY) {
    // Typed sizes count the vertical base from the top: height 900 and maxY 40 give 940. In the
    // mouse modes, bases 0 and 1 refer to the bottom instead.
    case 0: v = s.elevMode == 0 ? height + data.maxY : data.minY; break;
    case 1: v = s.elevMode == 0 ? height : 0; break;
    case 2: v = height / 2; break;
    case 3: v = 0; break;
    default: v = data.minY; break;
  }
  u /= S;
  v /= S;
  if (leftRight) u = -u;
  if (upDown) v = -v;
  const tagBPOINT uv = FitRotate({u, v}, a);
  // The base point gets the same flips and turn as the figures, so subtracting it puts it exactly
  // on B however the symbol is mirrored.
  const tagBPOINT origin{B.x - uv.x, B.y - uv.y};

  out.BeginPlacement();
  double r = 1;
  for (int k = first; k < n - 1 && !out.failed(); ++k) {
    const std::string& line = data.lines[k];
    const FitFields f = FitParseFields(line, "ddffffddssff");
    // A 700 record draws nothing; its second number is the multiple used by the lines after it,
    // until another 700 record.
    if (f.n >= 2 && f.i[0] == 700) {
      r = static_cast<double>(f.i[1]);
      continue;
    }
    if (f.n < 6) continue;
    const int c1 = static_cast<int>(f.i[0]), c2 = static_cast<int>(f.i[1]);
    const int pen = f.n >= 7 ? static_cast<int>(f.i[2]) : 0;
    const int lt = f.n >= 8 ? static_cast<int>(f.i[3]) : 0;
    const std::string layerText = f.n >= 9 ? f.s[0] : std::string();
    const std::string shape = f.n >= 10 ? f.s[1] : std::string();
    const double k1 = f.n >= 11 ? f.f[4] : 0, k2 = f.n >= 12 ? f.f[5] : 0;
    // Pens above 9999 mark texts and points, which the emitter does not preview.
    if (pen > 9999 && !out.commit()) continue;
    if (pen == 10000 || pen == 30000) {
      // For these records the pen field is the kind and the line-type field may hold a text
      // format, so neither may choose attributes; only the layer text is used.
      if (!out.RecordAttrs(0, 0, layerText)) continue;
    } else if (out.commit()) {
      if (!out.RecordAttrs(lt, pen, layerText)) continue;
    } else if (lt > 8) {
      continue;
    }
    auto place = [&](double x, double y, int code) {
      // Columns and multiples are worked out in real millimetres; the transform then scales,
      // flips, turns and moves the point.
      const double px = FitColumnXElevation(width, x, r, FitSplitCode(code, nullptr), N);
      const double py = FitMultipleY(y, t, r);
      return FitTransformPoint({px, py}, 1.0 / S, leftRight, upDown, a, origin);
    };
    const tagBPOINT p1 = place(f.f[0], f.f[1], c1);
    if (pen <= 9999) {
      if (IsArcShape(shape)) {
        if (k1 == 0) continue;
        // A negative k1 is a share of the width: -0.5 with width 800 and k2 = 10 gives 410, or 8.2
        // at scale 50. A positive one is a length.
        const double radius = ((k1 < 0 ? std::fabs(k1) * width : k1) + k2) / S;
        // In elevations the second pair of coordinates holds the start and end angles, so 350 to
        // 20 sweeps 30 degrees. Equal angles mean a full circle.
        double start = f.f[2];
        double sweep = f.f[3] - f.f[2];
        if (sweep < 0) sweep += 360;
        if (std::fabs(sweep) < 0.001) sweep = 360;
        // Mirrored by the flips in the symbol's own frame, then turned.
        if (leftRight && upDown) start += 180;
        else if (leftRight) start = 180 - (start + sweep);
        else if (upDown) start = -(start + sweep);
        // The symbol's turn is added after the mirroring: start 30 with sweep 60, flipped left to
        // right, gives 180 - 90 = 90 before the turn.
        start = GeoNormalizeAngle(start + a);
        if (radius > 0) out.AddArc({p1.x, p1.y, radius, start, sweep});
      } else {
        out.AddLine(p1, place(f.f[2], f.f[3], c2));
      }
    } else if (pen == 10000) {
      // The second point serves only for the text's direction, measured after the flips and the
      // turn.
      const tagBPOINT p2 = place(f.f[2], f.f[3], c2);
      int align = 0;
      const int format = TextFormatOf(doc, lt, out.currentTextFormat, &align);
      out.AddText(p1, GeoAngleTo(&p1, &p2), QuotedRest(line), format, align);
    } else if (pen == 30000) {
      // Clamped because the kind is also the index into the marker sizes.
      const int kind = std::clamp(doc.Settings().markerKind, 0, 7);
      out.AddPoint(p1, kind, doc.Settings().markerSizes[static_cast<std::size_t>(kind)]);
    }
  }
}

}  // namespace tv
