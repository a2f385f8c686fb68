/*
 * Writes a drawing as a one-page PDF with fixed object numbers: 1 info, 2 catalog, 3 outlines, 4
 * pages, 5 the page, 6 its content stream, and fonts from 7 on. ExportPdfTo gathers everything in
 * a Job, adds temporary primitives to the document and lays out the texts before any object is
 * written, because the page object must name the fonts that the content stream uses later. The
 * content stream paints solids, entities, point marks, texts and the check overlay in that order,
 * so later items cover earlier ones.
 */
#include "cad/output/pdf/pdf_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <utility>

#include "cad/formats/file_types.h"
#include "cad/model/check_overlay.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/entity_checkpoint.h"
#include "cad/model/mark_shape.h"
#include "cad/model/print_settings.h"
#include "cad/model/record_ops.h"
#include "cad/output/pdf/pdf_writer.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/large_block.h"

namespace tv {
namespace {

// Along multiplies by this factor and AngleOf divides by it, so an angle passed through both comes
// back unchanged despite the shortened pi.
constexpr double kRad = 3.1415926535 / 180.0;

tagBPOINT Along(const tagBPOINT& p, double length, double angleDeg) {
  return {p.x + length * std::cos(angleDeg * kRad), p.y + length * std::sin(angleDeg * kRad)};
}

double AngleOf(const tagBPOINT& from, const tagBPOINT& to) {
  return std::atan2(to.y - from.y, to.x - from.x) / kRad;
}

double Positive360(double a) {
  // fmod keeps the sign of its dividend: -450 gives -90, which then becomes 270.
  a = std::fmod(a, 360.0);
  return a < 0 ? a + 360.0 : a;
}

// Writes "%.2f" of v in the C locale ("0.00" for a value that is not
// finite or too long for 64 characters) at p (room for 64 characters);
// returns the end.  Below 4e9 hundredths and away from a tie the rounded
// hundredths are printed as an integer, the same digits as the correctly
// rounded form; the rest go through std::to_chars.
char* PdfPutFixed2(char* p, double v) {
  if (!std::isfinite(v)) v = 0.0;
  const double scaled = std::fabs(v) * 100;
  // The limit keeps whole + 1 within 32 bits.
  if (scaled < 4e9) {
    const auto whole = static_cast<std::uint32_t>(scaled);
    const double frac = scaled - static_cast<double>(whole);
    // The multiplication by 100 rounds, so close to a half it no longer shows on which side v
    // lies. 1.005 is stored slightly below its decimal value and scales to 100.49999999999999; it
    // takes the slow path and gives 1.00.
    if (std::fabs(frac - 0.5) > 1e-6) {
      // 12.346 scales to 1234.6, so q is 1235 and the digits come out as 12, 3 and 5.
      const std::uint32_t q = whole + (frac > 0.5 ? 1u : 0u);
      // The sign bit is tested instead of v < 0, so that negative zero prints as -0.00, as printf
      // does.
      if (std::signbit(v)) *p++ = '-';
      p = std::to_chars(p, p + 16, q / 100).ptr;
      *p++ = '.';
      *p++ = static_cast<char>('0' + q % 100 / 10);
      *p++ = static_cast<char>('0' + q % 10);
      return p;
    }
  }
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  if (r.ec != std::errc()) {
    std::memcpy(p, "0.00", 4);
    return p + 4;
  }
  std::memcpy(p, buf, static_cast<std::size_t>(r.ptr - buf));
  return p + (r.ptr - buf);
}

// What the export is about to write, worked out once.
struct Job {
  Job(CDrawDoc& d, CPdfWriter& writer, const PdfExportOptions& opt, const PdfExportHooks& h)
      : doc(d), w(writer), o(opt), hooks(h) {}
  CDrawDoc& doc;
  CPdfWriter& w;
  const PdfExportOptions& o;
  const PdfExportHooks& hooks;
  // True for export mode 0. Otherwise solids and point marks are left out, and colours and widths
  // are switched off in the writer.
  bool standard = true;
  PdfPage page;
  // LayOutTexts fills the list, WritePage gives each piece its font slot, and WriteTexts draws it;
  // the three have to run in that order.
  std::vector<PdfTextPiece> pieces;
  // Despite its name it also colours the overlay's lines, polylines, circles and arrows.
  std::uint32_t overlayTextColour = 0;

  bool PenPrints(int colorIndex) const {
    return IsPenPrinted(doc, GetPrintPen(doc, o.printRules, colorIndex));
  }
  // The reference layer's colour wins over the print pen's. Texts, which have no line width, pass
  // -1 as widthIndex.
  std::uint32_t PointColour(const tagFIGHEADS& head, int widthIndex) const {
    if (IsReferenceLayerForPrint(doc, o.printRules, head.layer)) return o.printRules.referenceColor;
    return GetPrintColor(doc, widthIndex, GetPrintPen(doc, o.printRules, head.color), head.color);
  }
};

// ---- text pieces -------------------------------------------------------------------------------

bool LayOutTexts(Job& j) {
  // Without a hook the export succeeds with no text at all, the overlay's included.
  if (!j.hooks.textPieces) return true;
  CDrawDoc& doc = j.doc;
  // The pieces stay until the page is written: room for about one a line
  // (and an eighth more) is made at once, so that the list is not moved to
  // fresh memory each time it outgrows its room.
  std::size_t lines = 0;
  for (int i = 0; i < doc.m_Texts.Count(); ++i) {
    const FigString& text = doc.m_Texts[i].attr.text;
    if (text) lines += 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  }
  j.pieces.reserve(lines + lines / 8);
  cw::AdviseLargeBlock(j.pieces.data(), j.pieces.capacity() * sizeof(PdfTextPiece));
  for (int i = 0; i < doc.m_Texts.Count(); ++i) {
    const tagFIGTEXT& t = doc.m_Texts[i];
    if (!doc.IsFigPrinted(&t.head) || !j.PenPrints(t.head.color)) continue;
    if (!t.attr.text || t.attr.text.empty()) continue;
    if (!j.hooks.textPieces(doc, t, nullptr, &j.pieces)) return false;
  }
  const CheckOverlay* o = doc.m_File.overlay.get();
  if (o && !o->texts.empty()) {
    for (const OverlayText& ot : o->texts) {
      if (!ot.text || ot.text.empty()) continue;
      tagFIGTEXT t;
      // An overlay text has no record of its own, so a temporary one is built around it. Negative
      // states mark deleted records, hence a positive one here.
      t.head.state = 1;
      t.attr = OverlayTextAttr(ot);
      // Whatever the hook adds from this index on belongs to the overlay text. The flag makes
      // WriteTexts use the overlay colour and skip the pen test.
      const std::size_t before = j.pieces.size();
      if (!j.hooks.textPieces(doc, t, &o->textFormat, &j.pieces)) return false;
      for (std::size_t k = before; k < j.pieces.size(); ++k) j.pieces[k].overlay = true;
    }
  }
  return true;
}

void WriteTextPiece(Job& j, const PdfTextPiece& p) {
  const tagTEXTFORMAT& f = p.format;
  double h = f.height, wd = f.width, sp = f.spacing;
  double s = 1;
  // Height, width and spacing are scaled together, so the width ratio worked out below is the same
  // with or without the scale.
  if (j.o.changeTextSize && j.w.GetTextScale(&s)) {
    h *= s;
    wd *= s;
    sp *= s;
  }
  // Also turns away NaN, and keeps the division by h below from meeting zero.
  if (!(h > 0) || !std::isfinite(h)) return;
  const bool vertical = f.direction != 0;
  const double angle = p.text.attr.angle;
  tagBPOINT start = p.text.attr.pos;
  // Vertical text starts half its size across the writing direction. At angle 0 with a size of 5
  // the start moves up by 2.5.
  if (vertical) {
    const tagBPOINT across = Along(start, TextFormatGetSize(&f), angle + 90);
    start = {(start.x + across.x) / 2, (start.y + across.y) / 2};
  }
  // "/Fn h Tf s Tc"
  char fontOps[2 * 64 + 40];
  char* q = fontOps;
  std::memcpy(q, "/F", 2);
  q = std::to_chars(q + 2, q + 16, p.slot).ptr;
  *q++ = ' ';
  q = PdfPutFixed2(q, h * PDF_PT_PER_MM);
  std::memcpy(q, " Tf ", 4);
  // In vertical writing PDF moves down the page, towards negative y, so extra space between
  // characters needs a negative Tc.
  q = PdfPutFixed2(q + 4, (vertical ? -sp : sp) * PDF_PT_PER_MM);
  std::memcpy(q, " Tc", 3);
  const std::string font(fontOps, q + 3);
  const double ratio = wd / h * 100;
  // Tz is the horizontal scale in percent, cut to a whole number: width 3 over height 4 gives 75.
  // The range test comes before the cast because converting a non-finite or huge double to long is
  // undefined.
  const long tz = std::isfinite(ratio) && std::fabs(ratio) < 1e6 ? static_cast<long>(ratio) : 100;
  j.w.SetTextMatrix(angle, vertical);
  j.w.DrawText(start, font, std::to_string(tz) + " Tz", h, p.text.attr.text.value_or(""), p.slot);
}

// ---- solids ------------------------------------------------------------------------------------

// The arc of an outline step from start around centre to end (direction 1
// counter-clockwise, 2 clockwise); *forwards tells whether it runs from
// start.
tagBCIRC StepArc(const tagBPOINT& start, const tagBPOINT& centre, int direction,
                 const tagBPOINT& end, bool* full) {
  tagBCIRC a{centre.x, centre.y, std::hypot(start.x - centre.x, start.y - centre.y), 0, 0};
  const double a1 = AngleOf(centre, start), a2 = AngleOf(centre, end);
  *full = std::fabs(start.x - end.x) <= 0.001 && std::fabs(start.y - end.y) <= 0.001;
  // Coinciding ends mean a whole circle. Worked out from the angles, the sweep would come to about
  // 0 instead.
  if (*full) {
    a.start = a1;
    a.sweep = 360;
  } else if (direction == 2) {
    // A circle arc is held counter-clockwise with a positive sweep, so a clockwise step swaps its
    // ends: from 90 down to 0 degrees becomes start 0, sweep 90.
    a.start = a2;
    a.sweep = Positive360(a1 - a2);
  } else {
    a.start = a1;
    a.sweep = Positive360(a2 - a1);
  }
  return a;
}

// Turns one hatch's run of edge elements into filled paths. A nonzero edge links an element to the
// next and a zero edge ends the loop; loops are taken alternately as outer boundary and hole.
// Outer has to run before Holes, because holes are made by painting white over the filled area.
class SolidTracer {
 public:
  SolidTracer(CPdfWriter& w, const CDrawDoc& doc, int first, int count)
      : w_(w), doc_(doc), first_(first), end_(first + count) {}

  // The outer boundary: every loop but the holes, one path.
  void Outer() {
    bool started = false;
    int i = first_;
    while (i < end_) {
      if (!started) {
        w_.MoveTo(Pt(i));
        started = true;
      } else {
        // A further outer loop is joined to the same path by a line, so that the single fill at
        // the end covers them all.
        w_.LineTo(Pt(i));
      }
      i = Walk(i);
      // i is a loop's end: the loop after it is a hole.
      i = SkipLoop(i + 1);
    }
    if (started) w_.Write("f\r\n");
  }

  // Each hole as its own path filled white.
  void Holes() {
    int i = first_;
    while (i < end_) {
      // Follows the outer loop without drawing it; the element after its end starts the hole.
      i = Walk(i, false) + 1;
      if (i >= end_) break;
      w_.SetFillColor(0xFFFFFF);
      w_.MoveTo(Pt(i));
      // The index is kept apart from i, since the next outer loop begins just after the hole's
      // last element.
      const int last = Walk(i);
      w_.Write("f\r\n");
      i = last + 1;
    }
  }

 private:
  const tagHATCHEDGE& E(int i) const { return doc_.m_HatchEdges[i]; }
  tagBPOINT Pt(int i) const { return {E(i).x, E(i).y}; }

  // Draws (or only follows) the pieces from element i while elements link
  // to the next; returns the loop's last element.
  int Walk(int i, bool draw = true) {
    // Leaves i on the last element of the loop, which callers step past. The i + 1 test ends a
    // loop whose last element still links onwards at the end of the run.
    while (i < end_ && E(i).edge != 0 && i + 1 < end_) {
      const int next = i + 1;
      if (E(next).kind == HATCHEDGE_VERTEX) {
        if (draw) w_.LineTo(Pt(next));
        i = next;
      } else if (next + 1 < end_) {
        // An arc takes two elements: next holds its centre and, as its kind, the direction; the
        // one after holds its end point. That is why i moves on by two.
        bool full = false;
        const tagBPOINT s = Pt(i), e = Pt(next + 1);
        const tagBCIRC arc = StepArc(s, Pt(next), E(next).kind, e, &full);
        if (draw) {
          // StepArc has turned a clockwise step into a counter-clockwise arc, so it is appended
          // backwards to carry on from the current point s. A full circle begins and ends at s and
          // always runs forwards.
          if (full || E(next).kind != HATCHEDGE_ARC_CW) w_.AppendArc(arc, s, true);
          else w_.AppendArc(arc, s, false);
        }
        i = next + 1;
      } else {
        // An arc whose end point would lie outside the run is not drawn, and the loop ends here.
        break;
      }
    }
    return std::min(i, end_ - 1);
  }

  // The index after the loop that starts at i.
  int SkipLoop(int i) {
    while (i < end_ && E(i).edge != 0) ++i;
    // May go past end_, for instance when the last loop has no hole after it; Outer's loop test
    // then stops.
    return i + 1;
  }

  CPdfWriter& w_;
  const CDrawDoc& doc_;
  int first_, end_;
};

void WriteSolids(Job& j) {
  CDrawDoc& doc = j.doc;
  for (int i = 0; i < doc.m_Hatches.Count(); ++i) {
    const tagFIGHATCH& h = doc.m_Hatches[i];
    if (h.pattern != HATCH_SOLID || !doc.IsFigPrintedWithWidth(&h.head)) continue;
    std::uint32_t colour = 0;
    if (doc.GetPrintPenColor(j.o.printRules, h.head, &colour) < 0) continue;
    // The sum is made in 64 bits, so that large values cannot wrap round and pass the range test.
    if (h.firstEdge < 0 || h.edgeCount <= 0 ||
        h.firstEdge + static_cast<long long>(h.edgeCount) > doc.m_HatchEdges.Count())
      continue;
    j.w.SetSolidFillColor(colour);
    // A nonzero param1 makes the solid a field of dots instead of a filled area. If it is negative
    // or not finite, or there is no hook, nothing is drawn for this hatch.
    if (h.param1 != 0) {
      if (j.hooks.solidDots && std::isfinite(h.param1) && h.param1 > 0)
        j.hooks.solidDots(doc, i, h.param1, [&](const tagBPOINT& p) { j.w.DrawDot(p); });
      continue;
    }
    SolidTracer t(j.w, doc, h.firstEdge, h.edgeCount);
    t.Outer();
    t.Holes();
  }
}

// ---- entities ----------------------------------------------------------------------------------

// The pens of the entities' heads.  What the print rules make of a head
// (whether it prints, its colour and print pen) depends on its being live,
// its partial drawing, layer, colour and width alone, none of which change
// while the page is written: the answers are kept by those fields and the
// line type, in a table looked up by them.  A head with the same
// fields as the one before keeps the pen already set: between entities
// only the drawing of the entity goes to the writer, which leaves the
// stroke colour, width and dash as they were.
class EntityPens {
 public:
  explicit EntityPens(Job& j) : j_(j) {}

  // Sets the pen of an entity with this head; false when it does not print.
  bool Set(const tagFIGHEAD& head) {
    // A deleted record never prints.
    if (head.state < 0) return false;
    const std::uint64_t key = Key(head);
    // haveLast_ is needed because 0 is a possible key, so lastKey_ alone cannot tell that no head
    // has been seen yet.
    if (haveLast_ && key == lastKey_) return lastPrints_;
    haveLast_ = true;
    lastKey_ = key;
    // The top 8 bits of the product give an index from 0 to 255. Heads that share an entry replace
    // each other, which costs a new look-up but never gives a wrong answer, since the whole key is
    // compared.
    Entry& e = table_[(key * 0x9E3779B97F4A7C15ULL) >> (64 - kEntryBits)];
    if (!e.used || e.key != key) {
      e.used = true;
      e.key = key;
      e.prints = false;
      if (j_.doc.IsFigPrintedWithWidth(&head)) {
        const int p = j_.doc.GetPrintPenColor(j_.o.printRules, head, &e.colour);
        e.prints = p >= 0;
        // A result of PRINT_NO_PEN or above still prints in the colour found, but reaches the
        // writer as pen -1.
        e.pen = p >= PRINT_NO_PEN ? -1 : p;
      }
    }
    lastPrints_ = e.prints;
    if (e.prints) j_.w.SetEntityPen(head.lineWidth, e.colour, e.pen, head.lineType);
    return e.prints;
  }

 private:
  // 256 entries, picked by a multiplicative hash of the fields.
  static constexpr int kEntryBits = 8;
  static constexpr std::size_t kEntries = std::size_t{1} << kEntryBits;
  struct Entry {
    std::uint64_t key = 0;
    bool used = false;
    bool prints = false;
    std::uint32_t colour = 0;
    int pen = -1;
  };
  // Every field the pen of a live head depends on, each in bits of its own.
  static std::uint64_t Key(const tagFIGHEAD& head) {
    // Layer 2 with colour 3 gives 0x0302 in the low bits. The first four fields must each fit in 8
    // bits, or they would run into their neighbours and different heads could share a key.
    return static_cast<std::uint64_t>(head.layer) | static_cast<std::uint64_t>(head.color) << 8 |
           static_cast<std::uint64_t>(head.lineType) << 16 |
           static_cast<std::uint64_t>(head.lineWidth) << 24 |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(head.subfig)) << 32;
  }
  Job& j_;
  Entry table_[kEntries];
  bool haveLast_ = false;
  std::uint64_t lastKey_ = 0;
  bool lastPrints_ = false;
};

// Draws kind by kind: lines, polylines, circles, ellipses, then curves. The single EntityPens is
// shared by all loops, so its last pen carries over from one kind to the next.
void WriteEntities(Job& j) {
  CDrawDoc& doc = j.doc;
  EntityPens pens(j);
  auto pen = [&pens](const tagFIGHEAD& head) { return pens.Set(head); };
  for (int i = 0; i < doc.m_Lines.Count(); ++i) {
    const tagFIGLINE& l = doc.m_Lines[i];
    if (pen(l.head)) j.w.DrawLine(l.line);
  }
  for (int i = 0; i < doc.m_Polylines.Count(); ++i) {
    const tagFIGPOLY& p = doc.m_Polylines[i];
    if (!pen(p.head)) continue;
    // The sign of nPoints is kept for DrawPolyline while its size is limited to the points really
    // stored: -5 with 4 points gives -4.
    const int n = static_cast<int>(std::min<std::size_t>(
        p.points.size(), static_cast<std::size_t>(std::abs(static_cast<long>(p.nPoints)))));
    j.w.DrawPolyline(p.nPoints < 0 ? -n : n, p.points.data());
  }
  for (int i = 0; i < doc.m_Circles.Count(); ++i) {
    const tagFIGCIRC& c = doc.m_Circles[i];
    if (pen(c.head)) j.w.DrawArc(c.circ);
  }
  for (int i = 0; i < doc.m_Ellipses.Count(); ++i) {
    const tagFIGELLIPSE& e = doc.m_Ellipses[i];
    if (!pen(e.head)) continue;
    const EllipseChain chain = EllipseOutline(e);
    j.w.DrawPolyline(static_cast<int>(chain.size()), chain.data());
  }
  for (int i = 0; i < doc.m_Curves.Count(); ++i) {
    const tagFIGCURVE& c = doc.m_Curves[i];
    if (!pen(c.head)) continue;
    // Kind 3 is written as a true Bezier curve from its control points; other kinds are drawn
    // through the points already computed for them.
    if (c.kind == 3) {
      j.w.DrawBezierCurve(c.control.data(),
                          static_cast<int>(FigArrayCount(c.nControl, c.control)));
    } else {
      j.w.DrawPolyline(static_cast<int>(FigArrayCount(c.nComputed, c.computed)),
                       c.computed.data());
    }
  }
}

void WritePointMark(Job& j, const tagFIGMARK& m, std::uint32_t colour) {
  const MarkOutline o = MarkGetOutline(&m);
  if (m.kind == MARK_DOT) {
    const tagBCIRC& c = o.circle;
    // A zero, negative or NaN radius leaves nothing to fill, so the path is not even begun.
    if (!(c.r > 0)) return;
    j.w.SetSolidFillColor(colour);
    // The path has to begin on the circle at the arc's own start angle, as AppendArc is told to
    // continue from s.
    const tagBPOINT s = Along({c.cx, c.cy}, c.r, c.start);
    j.w.MoveTo(s);
    j.w.AppendArc(c, s, true);
    j.w.Write("f\r\n");
  } else if (m.kind == MARK_CIRCLE) {
    j.w.SetStrokeColor(colour);
    j.w.DrawArc(o.circle);
  } else if (m.kind == MARK_SQUARE || m.kind == MARK_TRIANGLE) {
    j.w.SetStrokeColor(colour);
    j.w.DrawPolyline(o.count, o.points);
  } else {
    j.w.SetStrokeColor(colour);
    // The other kinds are separate strokes made of point pairs 0-1, 2-3 and 4-5, so at most three
    // lines. An odd last point is ignored.
    for (int k = 0; k + 1 < o.count && k + 1 < 6; k += 2) j.w.DrawLine({o.points[k], o.points[k + 1]});
  }
}

void WritePoints(Job& j) {
  CDrawDoc& doc = j.doc;
  // Set once for all marks, since WritePointMark changes only colours. The same index is passed to
  // PointColour below.
  j.w.SetWidth(j.o.markerWidth);
  for (int i = 0; i < doc.m_Marks.Count(); ++i) {
    const tagFIGMARK& m = doc.m_Marks[i];
    if (!doc.IsFigPrinted(&m.head) || !j.PenPrints(m.head.color)) continue;
    WritePointMark(j, m, j.PointColour(m.head, j.o.markerWidth));
  }
}

void WriteTexts(Job& j) {
  // Solids, their white holes and dot marks have set fill colours of their own in this stream, so
  // the texts start from a reset state.
  j.w.ResetFillState();
  for (const PdfTextPiece& p : j.pieces) {
    if (p.overlay) {
      j.w.SetTextFillColor(j.overlayTextColour);
    } else {
      // The pen is tested again on the piece's own head, beyond the test LayOutTexts made on the
      // text it came from.
      if (!j.PenPrints(p.text.head.color)) continue;
      j.w.SetTextFillColor(j.PointColour(p.text.head, -1));
    }
    WriteTextPiece(j, p);
  }
}

void WriteOverlayArrows(Job& j, const tagBPOINT* pts, int count, bool startArrow, bool endArrow,
                        double width) {
  // An arrow head needs at least two points to have a direction.
  if (!j.hooks.overlayArrows || count < 2) return;
  // The last end first, as the items are.
  for (int end : {2, 1}) {
    if (!(end == 2 ? endArrow : startArrow)) continue;
    for (const std::vector<tagBPOINT>& head : j.hooks.overlayArrows(pts, count, end, width))
      j.w.DrawPolyline(static_cast<int>(head.size()), head.data());
  }
}

void WriteOverlay(Job& j) {
  const CheckOverlay* o = j.doc.m_File.overlay.get();
  if (!o) return;
  const std::uint32_t c = j.overlayTextColour;
  // Each list is walked backwards, so its first item is drawn last and lies on top.
  for (auto it = o->lines.rbegin(); it != o->lines.rend(); ++it) {
    j.w.SetOverlayPen(c, it->width);
    j.w.DrawLine(it->line);
    const tagBPOINT pts[2] = {it->line.p1, it->line.p2};
    WriteOverlayArrows(j, pts, 2, it->startArrow, it->endArrow, it->width);
  }
  for (auto it = o->polylines.rbegin(); it != o->polylines.rend(); ++it) {
    j.w.SetOverlayPen(c, it->width);
    const int n = static_cast<int>(it->points.size());
    j.w.DrawPolyline(n, it->points.data());
    WriteOverlayArrows(j, it->points.data(), n, it->startArrow, it->endArrow, it->width);
  }
  for (auto it = o->circles.rbegin(); it != o->circles.rend(); ++it) {
    j.w.SetOverlayPen(c, it->width);
    j.w.DrawArc(it->circ);
  }
}

bool WriteContents(Job& j) {
  CPdfWriter& w = j.w;
  w.BeginObject(6);
  if (!w.BeginStream()) return false;
  // Round line caps and round joins for the whole page.
  w.Write("1 J\r\n1 j\r\n");
  // Solids go first, because the white paint of their holes would cover anything already drawn
  // there.
  if (j.standard && j.o.saveHatches) WriteSolids(j);
  WriteEntities(j);
  if (j.standard && j.o.savePoints) WritePoints(j);
  // Texts, like entities and the overlay, are written in every mode; only solids and point marks
  // depend on standard.
  WriteTexts(j);
  WriteOverlay(j);
  if (!w.EndStream()) return false;
  w.EndObject();
  return true;
}

// ---- objects 1-5 -------------------------------------------------------------------------------

void WriteInfo(Job& j) {
  std::string body = "<<\r\n/Creator " + PdfTextString(j.o.creator) + "\r\n";
  if (const CDocSummaryProps* s = j.doc.Summary()) {
    const std::pair<const char*, std::string> rows[] = {{"Title", s->GetTitle()},
                                                        {"Subject", s->GetSubject()},
                                                        {"Author", s->GetAuthor()},
                                                        {"Keywords", s->GetKeywords()}};
    for (const auto& [key, text] : rows)
      if (!text.empty()) body += "/" + std::string(key) + " " + PdfTextString(text) + "\r\n";
  }
  char when[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (localtime_r(&now, &tm)) std::strftime(when, sizeof when, "%Y%m%d%H%M%S", &tm);
  body += "/CreationDate (D:" + std::string(when) + ")\r\n/ModDate (D:" + std::string(when) +
          ")\r\n>>\r\n";
  j.w.BeginObject(1);
  j.w.Write(body);
  j.w.EndObject();
}

void WritePage(Job& j) {
  for (auto it = j.pieces.rbegin(); it != j.pieces.rend(); ++it) {
    const tagTEXTFORMAT& f = it->format;
    // The slot depends on face name, italic and direction. It is stored in the piece because
    // WriteTextPiece later writes it as the /F number, which must match the resources listed here.
    it->slot = PdfFontSlot(f.font.lfFaceName, f.font.lfItalic != 0, f.direction != 0);
    j.w.UseFont(it->slot);
  }
  // Rounds to whole points by adding a half: 841.89 is written as 842.
  auto pt = [](double mm) { return std::to_string(static_cast<long>(mm * PDF_PT_PER_MM + 0.5)); };
  std::string s = "<<\r\n/Type /Page\r\n/Parent 4 0 R\r\n/MediaBox [0 0 " + pt(j.page.width) +
                  " " + pt(j.page.height) + "]\r\n/Contents 6 0 R\r\n/Resources\r\n <<\r\n";
  int used = 0;
  std::string fonts;
  for (int slot = 0; slot < PDF_FONT_SLOTS; ++slot) {
    if (!j.w.FontUsed(slot)) continue;
    // Each used font is given three object numbers, starting at 7: with slots 0 and 4 in use, /F0
    // is object 7 and /F4 object 10. WriteFonts has to number its objects the same way.
    fonts += "  /F" + std::to_string(slot) + " " + std::to_string(7 + 3 * used) + " 0 R\r\n";
    ++used;
  }
  if (used) s += " /Font\r\n  <<\r\n" + fonts + "  >>\r\n";
  s += " /ProcSet [/PDF /Text]\r\n >>\r\n>>\r\n";
  j.w.BeginObject(5);
  j.w.Write(s);
  j.w.EndObject();
}

void SetupPage(Job& j) {
  CDrawDoc& doc = j.doc;
  CPdfWriter& w = j.w;
  j.page = PdfPageOf(doc, j.o);
  // The middle of the drawing's paper frame is placed on the middle of the page, so any margin
  // left by the scale is equal on opposite sides.
  w.SetPageTransform(j.page.scale, {j.page.width / 2, j.page.height / 2}, j.page.drawingCentre);
  w.SetNumberFormat(j.standard ? 3 : 1);
  const tagPRINTSET& ps = doc.m_Native.printSettings;
  w.SetColorOn(j.standard && j.o.colour == 0 && !ps.monochrome);
  w.SetWidthsOn(j.standard && j.o.saveWidths);
  // Decides whether the table below holds one width per print pen or one per width index; the
  // writer is told the same choice, so that both read the table alike.
  const bool byPen = ps.widthMode == 1;
  w.SetWidthByPen(byPen);
  double widths[PDF_WIDTHS];
  for (int i = 0; i < PDF_WIDTHS; ++i)
    widths[i] = byPen ? ps.penWidths[static_cast<std::size_t>(i)]
                      : doc.m_WidthMm[static_cast<std::size_t>(i)];
  w.BuildWidthTable(byPen, widths);
  w.BuildDashTable(doc.m_LineTypes.data());
}

}  // namespace

// ---- public -----------------------------------------------------------------------------------


std::string PdfTextString(const std::string& cp932) {
  const std::string u = cw::Cp932ToUtf8(cp932);
  static const char kHex[] = "0123456789ABCDEF";
  // The leading FEFF marks the string as big-endian UTF-16. Written in hex, it needs no escaping
  // of brackets or backslashes.
  std::string out = "<FEFF";
  auto unit = [&](unsigned v) {
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 15];
  };
  for (std::size_t i = 0; i < u.size();) {
    const unsigned char c = static_cast<unsigned char>(u[i]);
    // Kept for a byte that starts no complete sequence; only that byte is skipped, so the loop
    // always moves on.
    unsigned cp = 0xFFFD;
    int len = 1;
    if (c < 0x80) cp = c;
    else if ((c >> 5) == 6 && i + 1 < u.size()) cp = (c & 0x1F) << 6 | (u[i + 1] & 0x3F), len = 2;
    else if ((c >> 4) == 14 && i + 2 < u.size())
      cp = (c & 0x0F) << 12 | (u[i + 1] & 0x3F) << 6 | (u[i + 2] & 0x3F), len = 3;
    else if ((c >> 3) == 30 && i + 3 < u.size())
      cp = (c & 0x07) << 18 | (u[i + 1] & 0x3F) << 12 | (u[i + 2] & 0x3F) << 6 | (u[i + 3] & 0x3F),
      len = 4;
    i += static_cast<std::size_t>(len);
    if (cp >= 0x10000) {
      // Above U+FFFF two surrogates are needed: U+20BB7 less 0x10000 is 0x10BB7, which gives D842
      // and DFB7.
      cp -= 0x10000;
      unit(0xD800 | (cp >> 10));
      unit(0xDC00 | (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out + ">";
}

PdfPage PdfPageOf(const CDrawDoc& doc, const PdfExportOptions& options) {
  PdfPage page;
  const double* f = doc.m_Native.paperFrame;
  page.drawingCentre = {(f[0] + f[2]) / 2, (f[1] + f[3]) / 2};
  // The drawing's paper: its number's size, or the frame's when it has none.
  double pw = std::fabs(f[2] - f[0]), ph = std::fabs(f[3] - f[1]);
  tagBLINE rect{};
  PaperGetSize(doc.m_nPaper, &rect);
  if (doc.m_nPaper >= 0 && rect.p2.x > 0 && rect.p2.y > 0) {
    pw = rect.p2.x;
    ph = rect.p2.y;
  }
  int paper = doc.m_nPaper;
  // 1 to 7 choose a paper by its position in the list, with the rotation of the drawing's own
  // paper passed along. Any other value follows the drawing.
  if (options.paper >= 1 && options.paper <= 7) {
    int rotated = 0;
    PaperSplitIndex(doc.m_nPaper, &rotated);
    paper = PaperIndexFromPosition(options.paper - 1, rotated);
  } else if (paper < 0 || rect.p2.x <= 0) {
    // The smallest A size in landscape that holds the drawing.
    paper = -1;
    // Runs from the smallest size up, so the first that holds the drawing wins. Only landscape is
    // tried: 200 wide by 290 high is too tall for A4 and gets A3.
    for (int a = 4; a >= 0; --a) {
      tagBLINE r{};
      PaperGetSize(a, &r);
      if (r.p2.x >= pw && r.p2.y >= ph) {
        paper = a;
        break;
      }
    }
  }
  tagBLINE size{};
  if (paper >= 0) PaperGetSize(paper, &size);
  if (size.p2.x > 0 && size.p2.y > 0) {
    page.width = size.p2.x;
    page.height = size.p2.y;
  } else {
    // Larger than A0 without a paper: the drawing made to fit A0, turned
    // the way the drawing is, since a page of the drawing at scale 1 may
    // pass the page size every reader opens (14,400 units a side).
    PaperGetSize(0, &size);
    const bool tall = ph > pw;
    page.width = tall ? size.p2.y : size.p2.x;
    page.height = tall ? size.p2.x : size.p2.y;
  }
  // The last resort is A3 landscape, so that a page always has a finite, positive size.
  if (!(page.width > 0) || !(page.height > 0) || !std::isfinite(page.width) ||
      !std::isfinite(page.height)) {
    page.width = 420;
    page.height = 297;
  }
  // The smaller ratio makes both sides fit: 600 x 300 on 420 x 297 gives 0.7. A drawing smaller
  // than the page is enlarged, as the ratio may exceed 1.
  page.scale = (pw > 0 && ph > 0) ? std::min(page.width / pw, page.height / ph) : 1.0;
  if (!std::isfinite(page.scale) || page.scale <= 0) page.scale = 1.0;
  return page;
}

bool ExportPdfTo(CDrawDoc& doc, CPdfWriter& w, const PdfExportOptions& options,
                 const PdfExportHooks& hooks) {
  Job j(doc, w, options, hooks);
  j.standard = options.mode == 0;
  const tagPRINTSET& ps = doc.m_Native.printSettings;
  // White would not show on white paper, so it becomes black, as everything does when the print
  // settings are monochrome.
  j.overlayTextColour = ps.monochrome ? 0 : (options.overlayColour == 0xFFFFFF ? 0 : options.overlayColour);
  // Done before the checkpoint is made, so the checkpoint starts from the cleaned lists.
  doc.PurgeDegenerateFigs();
  {
    // The temporary primitives go again when this scope ends, whatever
    // happens in it.
    EntityCheckpoint cp(doc);
    const bool hatches = j.standard && options.saveHatches;
    doc.StatusProgress(std::string(), 1);
    // From here on the document holds extra primitives for the export, so everything that reads
    // its entities has to stay inside this scope.
    if (!AddExportPrimitives(cp, 1, hatches ? EXPORT_HATCHES : 0, hatches ? 2 : 0,
                             hooks.exportHooks)) {
      w.Fail("ファイルを保存できませんでした。");
    } else if (!LayOutTexts(j)) {
      w.Fail("ファイルを保存できませんでした。");
    } else {
      // The transform, number format and pen tables have to be in place before WriteContents draws
      // with them.
      SetupPage(j);
      doc.StatusProgress(std::string(), 2);
      WriteInfo(j);
      doc.StatusProgress(std::string(), 3);
      // Objects refer to each other by these fixed numbers, so renumbering one means changing its
      // references here and in WritePage.
      w.WriteDictObject(2, "/Type /Catalog\r\n/Outlines 3 0 R\r\n/Pages 4 0 R\r\n");
      doc.StatusProgress(std::string(), 4);
      w.WriteDictObject(3, "/Type /Outlines\r\n/Count 0\r\n");
      doc.StatusProgress(std::string(), 5);
      w.WriteDictObject(4, "/Type /Pages\r\n/Kids [5 0 R]\r\n/Count 1\r\n");
      doc.StatusProgress(std::string(), 6);
      // Has to come before WriteContents, which writes the font slots chosen here, and before
      // WriteFonts.
      WritePage(j);
      doc.StatusProgress(std::string(), 7);
      if (WriteContents(j)) {
        doc.StatusProgress(std::string(), 8);
        w.WriteFonts();
        doc.StatusProgress(std::string(), 9);
        w.WriteXref();
        doc.StatusProgress(std::string(), 10);
      } else if (!w.Failed()) {
        // Reached only if the writer has recorded no failure itself, so a more exact message is
        // not replaced.
        w.Fail("ファイルを保存できませんでした。");
      }
    }
  }
  // Runs on success and failure alike, and its result alone decides what the caller is told.
  const bool ok = w.Close();
  doc.StatusProgress(std::string(), -1);
  return ok;
}

bool ExportPdf(CDrawDoc& doc, const std::filesystem::path& path, const PdfExportOptions& options,
               const PdfExportHooks& hooks) {
  CPdfWriter w;
  // Leaves before the first progress message, since the closing one is sent only by ExportPdfTo.
  if (!w.Open(path)) return false;
  doc.StatusProgress(cw::Utf8ToCp932(path.string() + "を保存しています..."), 0);
  return ExportPdfTo(doc, w, options, hooks);
}

void RegisterPdfTypes(FileTypeRegistry& types, PdfProgram program) {
  types.Register({"pdf",
                  {"pdf"},
                  "PDF (*.pdf)",
                  {},
                  [program = std::move(program)](CDrawDoc& doc, const std::filesystem::path& path,
                                                 DocFileApp&) {
                    // Options() is called at each save, so the export uses the settings of that
                    // moment and not those at registration.
                    return ExportPdf(doc, path, program.Options(), program.hooks);
                  },
                  false,
                  true});
}

}  // namespace tv
