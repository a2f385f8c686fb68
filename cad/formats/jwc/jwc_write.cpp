// Writing ".jwc" drawings, and the ".jwc"/".jwk" rows of the file types.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "cad/formats/jwc/jwc_format.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/entity_checkpoint.h"
#include "cad/model/export_primitives.h"
#include "common/geometry/geo.h"
#include "common/geometry/paper.h"
#include "platform/archive.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"

namespace tv::jwc {

// Build reports this when the text pool reaches kJwcPoolLimit; it returns before any byte of the
// drawing is produced.
const char kJwcTooManyChars[] = "文字数が多すぎて保存できません。";

namespace {

constexpr const char kPrepareFailed[] = "図形を登録できませんでした。";
// WriteHeader copies this to the start of record 1 and then sets byte 22 to 'f' or '.', so the
// characters must keep their places. Bytes from 40 on belong to the title and the subject.
constexpr const char kRecord1[] = "jw_cad(c)data.......a...m...............";
// The two default tails end records 2 and 3 when the drawing brings no kept JWC tail of its own.
constexpr const char kDefaultTail2[] = "2,1,0,0,5,10,0,0,0,0,1,2,3,5,5,0,0,0,518";
constexpr const char kDefaultTail3[] =
    "0.0,0.0,0.0,0.0,0.0,0.0,0,0,0,1000.000,1000.000,100.000,200.000,300.000,500.000,0,0,1";

// The file's numbers are single-precision.
void F32(cw::CArchive& o, double v) { o.WriteFloat(static_cast<float>(v)); }
void Fill(cw::CArchive& o, std::uint8_t b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) o.WriteU8(b);
}
// A fixed field: the bytes of s (at most n), zero-padded.
void Field(cw::CArchive& o, const std::string& s, std::size_t n) {
  // Text that fills the field has no zero byte after it: "ABC" in 8 bytes gives three letters and
  // five zeros, while eight letters give no zero at all.
  const std::size_t k = std::min(s.size(), n);
  o.Write(s.data(), k);
  Fill(o, 0, n - k);
}

// std::to_chars ignores the locale, so the decimal sign stays a point. A decimal comma would split
// a number in two, because the header records separate their fields with commas.
std::string Fmt(double v, std::chars_format f, int precision) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, f, precision);
  return std::string(buf, r.ptr);
}
// Six decimals, 100 giving "100.000000"; a value that is not finite becomes 0, so that no "inf" or
// "nan" gets into a record.
std::string Fixed6(double v) { return Fmt(std::isfinite(v) ? v : 0.0, std::chars_format::fixed, 6); }
std::string G(double v) { return Fmt(std::isfinite(v) ? v : 0.0, std::chars_format::general, 6); }
// Lower-case hex padded to at least four digits: 31 gives "001f".
std::string Hex4(unsigned v) {
  char buf[8];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  std::string s(buf, r.ptr);
  return std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
}

// Sizes count as equal when they round to the same tenth, the precision WriteBody stores: 2.96 and
// 3.04 both give 30, but 3.04 and 3.06 give 30 and 31. Fonts are not compared.
bool SameFormat(const tagTEXTFORMAT& a, const tagTEXTFORMAT& b) {
  auto tenth = [](double v) { return std::llround(v * 10); };
  return (a.direction != 0) == (b.direction != 0) && tenth(a.width) == tenth(b.width) &&
         tenth(a.spacing) == tenth(b.spacing) && tenth(a.height) == tenth(b.height);
}

// Coordinates here have already gone through X and Y; style and pen are JWC numbers, not the
// document's line type and colour.
struct LineRec {
  double x1, y1, x2, y2;
  int style, pen, layer;
};
// flat is the axis ratio in ten-thousandths, and the three angles are degrees times 65536, so 90
// degrees is stored as 5898240.
struct CircleRec {
  double cx, cy, r;
  int flat;
  std::uint32_t start, end, tilt;
  int style, pen, layer;
};
// The two points are the ends of the base line, and offset is where the text starts in pool_.
struct TextRec {
  double x1, y1, x2, y2;
  std::uint32_t offset;
  int kind, layer, flags;
};
struct PointRec {
  double x, y;
  int layer, pen;
};

// Gathers the whole drawing into record vectors first and writes afterwards, since the header
// needs the final counts. One Writer serves one Build; the vectors are not emptied for a second
// run.
class Writer {
 public:
  Writer(CDrawDoc& doc, JwcProgram& program)
      : doc_(doc), program_(program), set_(program.Settings()) {}

  // The order is fixed: Frame sets the unit factor that Collect uses through X and Y, and
  // WriteHeader needs the collected counts and sets floats_ for WriteBody. out is assigned only on
  // success.
  bool Build(std::vector<std::uint8_t>* out, JwcWriteResult* res) {
    res_ = res;
    // The checkpoint must exist before AddExportPrimitives adds its entities, so that each way out
    // of this method undoes them.
    EntityCheckpoint cp(doc_);
    if (!AddExportPrimitives(cp, set_.shownOnly ? 1 : 0, EXPORT_HATCHES | EXPORT_CURVES, 0,
                             program_.exportHooks)) {
      res->status = 1;
      res->message = kPrepareFailed;
      return false;
    }
    Frame();
    Collect();
    res->texts = texts_.size();
    res->poolSize = pool_.size();
    if (pool_.size() >= kJwcPoolLimit) {
      res->status = 1;
      res->message = kJwcTooManyChars;
      return false;
    }
    cw::CArchive o;
    WriteHeader(o);
    WriteBody(o);
    *out = o.TakeBuffer();
    return true;
    // The checkpoint removes the primitives and restores the store counts.
  }

 private:
  // Negative states are deleted entities. With shownOnly set, a figure must also be visible to be
  // written.
  bool Saved(const tagFIGHEADS& h) const {
    return h.state >= 0 && (!set_.shownOnly || doc_.IsFigVisible(&h));
  }

  // A pen of width 0 makes a figure auxiliary by itself. Otherwise all four marks must agree: the
  // auxiliary layer within its group, a layer that is not printed, the line type and the colour.
  // Layer 37 is layer 5 of its group, as 37 % 16 is 5.
  bool IsAux(const tagFIGHEAD& h) const {
    if (h.lineWidth < DOC_WIDTHS && doc_.m_WidthMm[h.lineWidth] == 0) return true;
    const auto& c = set_.convert;
    return c.auxLayer >= 0 && h.layer % 16 == c.auxLayer && !doc_.m_Layers[h.layer].printed &&
           h.lineType == c.auxLineType && h.color == c.auxColor;
  }

  void StyleAndPen(const tagFIGHEAD& h, int* style, int* pen) const {
    *style = JwcPenStyleOfLineType(h.lineType);
    *pen = JwcPenOfColour(set_, h.color);
    const auto& c = set_.convert;
    // The rise lines are tested before the auxiliary ones, because both get style 9 and only the
    // rise lines also need pen 5.
    if (c.risePositions && h.color == c.riseColor[0] && h.lineType == c.riseLineType) {
      *style = 9;
      *pen = 5;
    } else if (IsAux(h)) {
      *style = 9;
    }
  }

  // The JWC paper code, the paper's rectangle and the unit factor.
  void Frame() {
    // When the JWC code stands for another paper than the document's, the size is taken from the
    // paper of the code, so that the unit factor fits the paper the file names.
    const int d = doc_.m_nPaper;
    code_ = JwcPaperCodeOf(d);
    tagBLINE rect{};
    if (d < 0) PaperGetSize(26, &rect);
    else if (d < 20 && code_ != d) PaperGetSize(JwcPaperIndexOfCode(code_), &rect);
    else PaperGetSize(d, &rect);
    // A missing or empty rectangle, NaN included, falls back to paper 3; the width is a divisor
    // below.
    if (!(rect.p2.x - rect.p1.x > 0)) PaperGetSize(3, &rect);
    // The kept tails and drawing width are reused only for a drawing that was read from a JWC file
    // and still has its second tail.
    fromJwc_ = doc_.m_File.fileType == "jwc" && !doc_.m_File.jwcKept.tail2.empty();
    const int width = fromJwc_ && doc_.m_File.jwcKept.drawingWidth > 0 ? doc_.m_File.jwcKept.drawingWidth
                                                                 : kJwcDefaultDrawingWidth;
    // File units per paper unit: a kept width of 800 on a paper 400 wide gives 2.
    unit_ = width / (rect.p2.x - rect.p1.x);
    // Only a negative paper edge shifts the drawing. With a left edge of -10, x = -10 is written
    // as 0 and x = 0 as 10 * unit_.
    ox_ = doc_.m_Native.paperFrame[0] < 0 ? doc_.m_Native.paperFrame[0] : 0;
    oy_ = doc_.m_Native.paperFrame[1] < 0 ? doc_.m_Native.paperFrame[1] : 0;
  }

  double X(double x) const { return (x - ox_) * unit_; }
  double Y(double y) const { return (y - oy_) * unit_; }

  // JWC numbers its text kinds 1 to 10, so the first ten formats map straight to index + 1. Others
  // take the first kind of equal sizes, else the one nearest in height; an unknown format gives
  // kind 1.
  int TextKind(int format) const {
    if (format >= 0 && format < 10) return format + 1;
    const tagTEXTFORMAT* f = doc_.m_TextFormats.Find(format);
    if (!f) return 1;
    for (int i = 0; i < 10; ++i) {
      const tagTEXTFORMAT* g = doc_.m_TextFormats.Find(i);
      if (g && g->state >= 0 && SameFormat(*f, *g)) return i + 1;
    }
    int best = 1;
    double diff = -1;
    for (int i = 0; i < 10; ++i) {
      const tagTEXTFORMAT* g = doc_.m_TextFormats.Find(i);
      if (!g || g->state < 0) continue;
      const double dd = std::fabs(g->height - f->height);
      if (diff < 0 || dd < diff) {
        diff = dd;
        best = i + 1;
      }
    }
    return best;
  }

  // A line with an end that is not finite is dropped here, before the counts in the header are
  // taken.
  void AddLine(const tagFIGHEAD& h, const tagBPOINT& a, const tagBPOINT& b) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
      return;
    LineRec r{X(a.x), Y(a.y), X(b.x), Y(b.y), 0, 0, h.layer};
    StyleAndPen(h, &r.style, &r.pen);
    lines_.push_back(r);
  }

  // Angles arrive in degrees. The end angle is start plus sweep and is not wrapped: start 350 with
  // sweep 20 ends at 370 * 65536. Equal start and end stand for the full circle.
  void AddArc(const tagFIGHEAD& h, double cx, double cy, double radius, double start,
              double sweep, double ratio, double tilt) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius) || !(radius > 0)) return;
    CircleRec r{};
    r.cx = X(cx);
    r.cy = Y(cy);
    r.r = radius * unit_;
    // The flatness is kept at 1 or more, so that a very thin ellipse does not turn into a ratio of
    // 0.
    r.flat = std::clamp(static_cast<int>(std::lround(ratio * 10000)), 1, 10000);
    const double s = GeoNormalizeAngle(std::isfinite(start) ? start : 0);
    r.start = static_cast<std::uint32_t>(std::llround(s * 65536));
    // Written as a negation so that a NaN sweep counts as a full circle too.
    const bool full = !(sweep < 360.0);
    r.end = full ? r.start
                 : r.start + static_cast<std::uint32_t>(std::llround(std::max(sweep, 0.0) * 65536));
    r.tilt = static_cast<std::uint32_t>(std::llround(GeoNormalizeAngle(tilt) * 65536));
    r.layer = h.layer;
    StyleAndPen(h, &r.style, &r.pen);
    circles_.push_back(r);
  }

  // The outline of a fill: each loop (up to the element whose edge flag is
  // 0, or the last) goes from vertex to vertex and back to its first; an
  // arc centre between two vertices makes the way between them an arc.
  void AddOutline(const tagFIGHATCH& h) {
    const CDrawDoc& d = doc_;
    if (h.edgeCount <= 0 || !d.m_HatchEdges.Has(h.firstEdge)) return;
    // The sum is made in 64 bits and cut to the store's size, so a range that runs past the edge
    // store cannot be read.
    const int end = static_cast<int>(std::min<long long>(
        static_cast<long long>(h.firstEdge) + h.edgeCount, d.m_HatchEdges.Size()));
    for (int first = h.firstEdge; first < end;) {
      int last = first;
      while (last < end - 1 && d.m_HatchEdges[last].edge != 0) ++last;
      const int m = last - first + 1;
      for (int s = 0; s < m; ++s) {
        const tagHATCHEDGE& a = d.m_HatchEdges[first + s];
        // Arc centres are passed over as starting points; they are consumed below as the element
        // after a vertex. The indices wrap with % m, which closes the loop.
        if (a.kind != HATCHEDGE_VERTEX) continue;
        const tagHATCHEDGE& next = d.m_HatchEdges[first + (s + 1) % m];
        const tagBPOINT pa{a.x, a.y};
        if (next.kind == HATCHEDGE_VERTEX) {
          const tagBPOINT pb{next.x, next.y};
          if (!GeoPointsEqual(&pa, &pb)) AddLine(h.head, pa, pb);
          continue;
        }
        const tagHATCHEDGE& to = d.m_HatchEdges[first + (s + 2) % m];
        if (to.kind != HATCHEDGE_VERTEX) continue;
        const tagBPOINT c{next.x, next.y}, pb{to.x, to.y};
        double sweep = 360, start = 0;
        // Equal end points around a centre mean a whole circle. Otherwise arcs are stored
        // counter-clockwise, so a clockwise one swaps its ends: from 90 to 0 clockwise becomes
        // start 0, sweep 90. The same ends counter-clockwise give -90, corrected to 270.
        if (!GeoPointsEqual(&pa, &pb)) {
          double a1 = GeoAngleTo360(&c, &pa), a2 = GeoAngleTo360(&c, &pb);
          if (next.kind == HATCHEDGE_ARC_CW) std::swap(a1, a2);
          sweep = a2 - a1;
          if (sweep <= 0) sweep += 360.0;
          start = a1;
        }
        AddArc(h.head, c.x, c.y, GeoDistance(&c, &pa), start, sweep, 1.0, 0.0);
      }
      first = last + 1;
    }
  }

  void Collect() {
    CDrawDoc& d = doc_;
    for (int i = 0; i < d.m_Lines.Size(); ++i) {
      const tagFIGLINE& l = d.m_Lines[i];
      // Segment lines are written from their polyline.
      if (!Saved(l.head)) continue;
      AddLine(l.head, l.line.p1, l.line.p2);
    }
    for (int i = 0; i < d.m_Polylines.Size(); ++i) {
      const tagFIGPOLY& p = d.m_Polylines[i];
      if (!Saved(p.head)) continue;
      const std::size_t n = FigArrayCount(p.nPoints, p.points);
      for (std::size_t k = 1; k < n; ++k) AddLine(p.head, p.points[k - 1], p.points[k]);
    }
    for (int i = 0; i < d.m_Circles.Size(); ++i) {
      const tagFIGCIRC& c = d.m_Circles[i];
      if (!Saved(c.head)) continue;
      AddArc(c.head, c.circ.cx, c.circ.cy, c.circ.r, c.circ.start, c.circ.sweep, 1.0, 0.0);
    }
    for (int i = 0; i < d.m_Ellipses.Size(); ++i) {
      const tagFIGELLIPSE& e = d.m_Ellipses[i];
      if (!Saved(e.head) || !(e.ratio > 0) || !std::isfinite(e.ratio)) continue;
      // A ratio above 1 swaps the axes: radius 10 with ratio 2 becomes radius 20 with ratio 0.5.
      // The tilt gains 90 degrees and the start loses 90, so the arc stays in place.
      double a = e.arc.r, ratio = e.ratio, tilt = e.tilt, start = e.arc.start;
      if (ratio > 1) {
        // The flatness holds ratios up to 1: the other axis is the major one.
        a *= ratio;
        ratio = 1 / ratio;
        tilt += 90;
        start -= 90;
      }
      AddArc(e.head, e.arc.cx, e.arc.cy, a, start, e.arc.sweep, ratio, tilt);
    }
    // JWC holds no fills: a solid fill keeps its outline, as lines and arcs
    // (the lines of the other hatches came with the export primitives).
    for (int i = 0; i < d.m_Hatches.Size(); ++i) {
      const tagFIGHATCH& h = d.m_Hatches[i];
      if (Saved(h.head) && h.pattern == HATCH_SOLID) AddOutline(h);
    }
    // Texts: one record per line, the pool in record order.    // Texts: one record per line, the pool in record order.
    std::array<int, 10> kindPen{};
    for (int i = 0; i < d.m_Texts.Size(); ++i) {
      const tagFIGTEXT& t = d.m_Texts[i];
      if (!Saved(t.head) || !t.attr.text || t.attr.text.empty()) continue;
      const tagTEXTFORMAT* f = d.m_TextFormats.Find(t.attr.format);
      const int kind = TextKind(t.attr.format);
      // The first text saved in each of the first ten formats decides that kind's pen; 0 means
      // none was seen yet. Texts of later formats that TextKind maps to a kind do not count.
      if (t.attr.format < 10 && kindPen[static_cast<std::size_t>(t.attr.format)] == 0)
        kindPen[static_cast<std::size_t>(t.attr.format)] = JwcPenOfColour(set_, t.head.color);
      for (const TextLineBase& line : TextLineBases(d, t, f ? f->height : 0)) {
        if (line.text.empty()) continue;
        const tagBPOINT& a = line.start;
        const tagBPOINT& b = line.end;
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
          continue;
        // The offset is the pool size before the text goes in. For "AB" and then "C" the offsets
        // are 0 and 3 and the pool ends at 5 bytes, zero bytes included.
        TextRec r{X(a.x), Y(a.y), X(b.x), Y(b.y), static_cast<std::uint32_t>(pool_.size()), kind,
                  t.head.layer, f && f->direction != 0 ? 0x20 : 0};
        texts_.push_back(r);
        pool_.insert(pool_.end(), line.text.begin(), line.text.end());
        pool_.push_back(0);
      }
    }
    for (int k = 0; k < 10; ++k)
      kindPen_[static_cast<std::size_t>(k)] = kindPen[static_cast<std::size_t>(k)] ? kindPen[static_cast<std::size_t>(k)] : 2;
    const auto& c = set_.convert;
    for (int i = 0; i < d.m_Marks.Size(); ++i) {
      const tagFIGMARK& m = d.m_Marks[i];
      if (!Saved(m.head) || !std::isfinite(m.pos.x) || !std::isfinite(m.pos.y)) continue;
      // With rise positions on, a mark whose colour and kind both match entry 0 gets pen 5, and
      // one matching entry 1 gets pen 6.
      int pen = JwcPenOfColour(set_, m.head.color);
      if (c.risePositions) {
        for (int j = 0; j < 2; ++j)
          if (m.head.color == c.riseColor[static_cast<std::size_t>(j)] &&
              m.kind == c.riseMarker[static_cast<std::size_t>(j)])
            pen = 5 + j;
      }
      points_.push_back({X(m.pos.x), Y(m.pos.y), m.head.layer, pen});
    }
  }

  // The record's text from its start, blank-filled, a line feed as its
  // last byte; the text (with its zero byte) never reaches the line feed.
  static void Record(cw::CArchive& o, const std::string& text) {
    std::string t = text.substr(0, kJwcRecordSize - 2);
    std::string rec(kJwcRecordSize, ' ');
    std::memcpy(rec.data(), t.data(), t.size());
    rec[t.size()] = '\0';
    rec[kJwcRecordSize - 1] = '\n';
    o.Write(rec.data(), rec.size());
  }

  // True when any scale is not a whole number from 1 to 32767, as 0.5 or 40000; NaN counts too.
  // One such scale switches all group scales in the body to floats.
  bool FloatScales() const {
    auto odd = [](double s) { return !(s >= 1 && s <= 32767) || s != std::floor(s); };
    if (odd(doc_.m_dCurScale)) return true;
    for (const tagLAYERGROUP& g : doc_.m_LayerGroups)
      if (odd(g.scale)) return true;
    return false;
  }

  void WriteHeader(cw::CArchive& o) {
    // Record 1: the mark, the title and the subject.
    std::string r1(kRecord1);
    floats_ = FloatScales();
    r1[22] = floats_ ? 'f' : '.';
    std::string title, subject;
    if (CDocSummaryProps* s = doc_.Summary()) {
      title = cw::MbTruncate(s->GetTitle(), 32);
      subject = cw::MbTruncate(s->GetSubject(), 32);
    }
    {
      // Title and subject take 32 bytes each from bytes 40 and 72. They are cut to that length
      // above because memcpy does not check it here.
      std::string rec(kJwcRecordSize, ' ');
      std::memcpy(rec.data(), r1.data(), r1.size());
      std::memset(rec.data() + 40, 0, 64);
      std::memcpy(rec.data() + 40, title.data(), title.size());
      std::memcpy(rec.data() + 72, subject.data(), subject.size());
      rec[kJwcRecordSize - 1] = '\n';
      o.Write(rec.data(), rec.size());
    }
    // Record 2: counts, scale, current layer, paper, the rest.
    const int wg = std::clamp(doc_.m_nCurLayer / 16, 0, 15);
    // A group scale that is zero, negative or not finite gives way to the document's current
    // scale.
    double scale = doc_.m_LayerGroups[wg].scale;
    if (!(scale > 0) || !std::isfinite(scale)) scale = doc_.m_dCurScale;
    // The four counts come in the order lines, circles, texts, points, and must equal the number
    // of records WriteBody writes for each.
    std::string r2 = std::to_string(lines_.size()) + "," + std::to_string(circles_.size()) + "," +
                     std::to_string(texts_.size()) + "," + std::to_string(points_.size()) +
                     ",0,1,1,1,1," + Fixed6(scale) + "," +
                     std::to_string(std::clamp(doc_.m_nCurLayer, 0, 255)) + "," +
                     std::to_string(code_) + ",";
    r2 += fromJwc_ ? doc_.m_File.jwcKept.tail2 : std::string(kDefaultTail2);
    Record(o, r2);
    // Record 3: the dimension settings.
    JwcDimValues dv;
    // Without a dimensions hook the defaults stay, except that the length unit is taken from the
    // document.
    if (program_.dimensions) dv = program_.dimensions();
    else dv.values[4] = doc_.m_nLengthUnit != 0 ? 1 : 0;
    std::string r3;
    for (double v : dv.lengths) r3 += G(v) + ",";
    for (int v : dv.values) r3 += std::to_string(v) + ",";
    r3 += fromJwc_ && !doc_.m_File.jwcKept.tail3.empty() ? doc_.m_File.jwcKept.tail3 : std::string(kDefaultTail3);
    Record(o, r3);
    // Record 4: the pool's far pointers.
    const std::size_t size = pool_.size();
    std::string r4 = "0000:0000," + Hex4(static_cast<unsigned>(size / 65535)) + ":" +
                     Hex4(static_cast<unsigned>(size % 65535));
    if (fromJwc_) r4 += "," + doc_.m_File.jwcKept.tail4;
    Record(o, r4);
    // Pads the four records with zeros so that the body starts at kJwcBodyOffset.
    Fill(o, 0, kJwcBodyOffset - 4 * kJwcRecordSize);
  }

  void WriteBody(cw::CArchive& o) {
    CDrawDoc& d = doc_;
    // Text kinds: pens, widths, heights, spacings (entry 0 unused).
    o.WriteU16(0);
    for (int k = 0; k < 10; ++k) o.WriteU16(static_cast<unsigned>(kindPen_[static_cast<std::size_t>(k)]));
    // Sizes go out as tenths in 16 bits, 3.5 as 35, limited to 0 to 65535. A missing or deleted
    // format yields the given fallback instead.
    auto tenths = [&](int k, double tagTEXTFORMAT::*field, unsigned missing) {
      const tagTEXTFORMAT* f = d.m_TextFormats.Find(k);
      if (!f || f->state < 0) return missing;
      const double v = f->*field;
      return static_cast<unsigned>(std::clamp<long long>(std::llround(std::isfinite(v) ? v * 10 : 0), 0, 65535));
    };
    o.WriteU16(0);
    for (int k = 0; k < 10; ++k) o.WriteU16(tenths(k, &tagTEXTFORMAT::width, static_cast<unsigned>(k)));
    o.WriteU16(0);
    for (int k = 0; k < 10; ++k) o.WriteU16(tenths(k, &tagTEXTFORMAT::height, static_cast<unsigned>(k)));
    o.WriteU16(0);
    for (int k = 0; k < 10; ++k) o.WriteU16(tenths(k, &tagTEXTFORMAT::spacing, 0));
    // Group scales.
    for (const tagLAYERGROUP& g : d.m_LayerGroups) {
      const double s = std::isfinite(g.scale) && g.scale > 0 ? g.scale : 1.0;
      if (floats_) F32(o, s);
      else o.WriteU16(static_cast<unsigned>(std::clamp(static_cast<int>(s), 1, 32767)));
    }
    // Layer and group flags.
    if (set_.shownOnly) {
      Fill(o, 1, 544);
    } else {
      for (const tagLAYERGROUP& g : d.m_LayerGroups) o.WriteU8(g.editable ? 1 : 0);
      for (const CDraftLayer& l : d.m_Layers) o.WriteU8((l.editable ? 1 : 0) + (l.mayUpdate ? 0 : 2));
      for (const tagLAYERGROUP& g : d.m_LayerGroups) o.WriteU8(g.shown ? 1 : 0);
      for (const CDraftLayer& l : d.m_Layers) o.WriteU8(l.shown ? 1 : 0);
    }
    for (int g = 0; g < 16; ++g) o.WriteU8(static_cast<unsigned>(g << 4));
    // Each line record closes with three zero bytes after style, pen and layer. Order and padding
    // here are the file layout, so fields cannot be moved.
    for (const LineRec& r : lines_) {
      F32(o, r.x1);
      F32(o, r.y1);
      F32(o, r.x2);
      F32(o, r.y2);
      o.WriteU8(static_cast<unsigned>(r.style));
      o.WriteU8(static_cast<unsigned>(r.pen));
      o.WriteU8(static_cast<unsigned>(r.layer));
      Fill(o, 0, 3);
    }
    for (const CircleRec& r : circles_) {
      F32(o, r.cx);
      F32(o, r.cy);
      F32(o, r.r);
      o.WriteU16(static_cast<unsigned>(r.flat));
      o.WriteU32(r.start);
      o.WriteU32(r.end);
      o.WriteU32(r.tilt);
      o.WriteU8(static_cast<unsigned>(r.style));
      o.WriteU8(static_cast<unsigned>(r.pen));
      o.WriteU8(static_cast<unsigned>(r.layer));
      Fill(o, 0, 3);
    }
    for (const TextRec& r : texts_) {
      F32(o, r.x1);
      F32(o, r.y1);
      F32(o, r.x2);
      F32(o, r.y2);
      o.WriteU32(r.offset);
      o.WriteU8(static_cast<unsigned>(r.kind));
      o.WriteU8(static_cast<unsigned>(r.layer));
      o.WriteU8(static_cast<unsigned>(r.flags));
      o.WriteU8(0);
    }
    // The pool stands between the texts and the points, in the order in which the text offsets
    // were handed out.
    o.Write(pool_.data(), pool_.size());
    for (const PointRec& r : points_) {
      F32(o, r.x);
      F32(o, r.y);
      o.WriteU8(static_cast<unsigned>(r.layer));
      o.WriteU8(static_cast<unsigned>(r.pen));
      Fill(o, 0, 2);
    }
    // strnlen stops at the field width, since a name that fills its array may have no zero byte.
    for (const CDraftLayer& l : d.m_Layers) Field(o, std::string(l.name, strnlen(l.name, 8)), 8);
    for (const tagLAYERGROUP& g : d.m_LayerGroups)
      Field(o, std::string(g.name, strnlen(g.name, LAYERGROUP_NAME_MAX)), 16);
  }

  CDrawDoc& doc_;
  JwcProgram& program_;
  // A copy taken when the Writer is made, so the settings stay the same for one whole run.
  JwcSettings set_;
  JwcWriteResult* res_ = nullptr;
  int code_ = 0;
  double unit_ = 1, ox_ = 0, oy_ = 0;
  bool fromJwc_ = false;
  bool floats_ = false;
  std::vector<LineRec> lines_;
  std::vector<CircleRec> circles_;
  std::vector<TextRec> texts_;
  std::vector<PointRec> points_;
  std::vector<std::uint8_t> pool_;
  std::array<int, 10> kindPen_{};
};

}  // namespace

// On failure out keeps its old contents and result carries the status and message. On success the
// status and message are left as the caller set them.
bool BuildJwcBytes(CDrawDoc& doc, JwcProgram& program, std::vector<std::uint8_t>* out,
                   JwcWriteResult* result) {
  Writer w(doc, program);
  return w.Build(out, result);
}

}  // namespace tv::jwc
