/*
 * Draws a preview document through a PreviewContext in two steps: the figures (fills, lines,
 * polylines, arcs), then the texts followed by the pen strokes. DrawFigures and DrawPrintFigures
 * share one routine and differ only in how it picks pens. Each list is walked from its end, so the
 * first record is drawn last within its kind. The context needs its line types beforehand, for
 * instance from InitBuiltinContext, because record styles select among them.
 */
#include "browser/preview/pv_draw.h"

#include <cmath>
#include <cstring>

#include "common/geometry/geo_measure.h"
#include "common/geometry/geo_textbox.h"

namespace lm {

// "ＭＳ ゴシック" and its vertical form.
const char kPvTextFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
const char kPvVerticalFace[] = "@\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

namespace {

// The mask on the index keeps it within the 256 entries; the mask on the colour turns a free entry
// 0xFFFFFFFF into plain white.
ColorRef TableColour(const PvDoc& doc, int index) { return doc.colors[index & 0xFF] & 0xFFFFFFu; }

tagBPOINT Mid(const tagBPOINT& a, const tagBPOINT& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

double Distance(const tagBPOINT& a, const tagBPOINT& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Length of one line of text in the format (as the text box measures it).
double LineLength(const char* begin, const char* end, const PvTextFmt& f) {
  // The copy ends the line with a null, since the counting function takes no length.
  std::string line(begin, end);
  int nh = 0, nf = 0;
  StrCountHalfFullWidth(line.c_str(), &nh, &nf);
  if (nh + nf == 0) return 0;
  const bool vertical = f.direction != 0;
  const double w = vertical ? f.height : f.width;
  return vertical ? GeoTextLengthUniform(nh, nf, w, f.spacing) : GeoTextLength(nh, nf, w / 2, w, f.spacing);
}

// In mode 2 the pen's colour is not touched, only its line type, so the caller selects the one pen
// before printing.
void DrawRecordLines(const PvDoc& doc, PreviewContext& pc, const PvDrawOptions& o, int mode) {
  // mode 0 screen, 1 colour print, 2 one-colour print
  auto pen = [&](const PvHead& h) {
    if (mode == 0) pc.SelectEntityPen(TableColour(doc, h.color), h.style);
    else if (mode == 1) pc.SelectColourPen(GetPrintColour(doc, h.color, o), h.style);
    else pc.SetLineType(h.style);
  };
  // Fills first: the figures stay visible on them.
  for (auto it = doc.fills.rbegin(); it != doc.fills.rend(); ++it) {
    if (!PvIsLayerShown(doc, it->head.layer, o)) continue;
    pen(it->head);
    // Fills need a colour of their own in each mode; with one-colour printing they come out black.
    const ColorRef fill = mode == 0   ? TableColour(doc, it->head.color)
                          : mode == 1 ? GetPrintColour(doc, it->head.color, o)
                                      : 0x000000u;
    pc.FillWorldPolygon(fill, it->points);
  }
  for (auto it = doc.lines.rbegin(); it != doc.lines.rend(); ++it) {
    if (!PvIsLayerShown(doc, it->head.layer, o)) continue;
    pen(it->head);
    pc.DrawClippedSegment(it->line.p1.x, it->line.p1.y, it->line.p2.x, it->line.p2.y);
  }
  for (auto it = doc.polys.rbegin(); it != doc.polys.rend(); ++it) {
    if (!PvIsLayerShown(doc, it->head.layer, o) || it->points.size() < 2) continue;
    pen(it->head);
    // DrawPolyline takes the number of segments, one less than the points, which is why shorter
    // lists are skipped above.
    pc.DrawPolyline(static_cast<int>(it->points.size()) - 1, it->points.data());
  }
  for (auto it = doc.circs.rbegin(); it != doc.circs.rend(); ++it) {
    if (!PvIsLayerShown(doc, it->head.layer, o)) continue;
    pen(it->head);
    pc.DrawArc(it->arc);
  }
}

}  // namespace

// The option overrides the document's flags for drawing only; ComputeExtents still goes by the
// flags.
bool PvIsLayerShown(const PvDoc& doc, int layer, const PvDrawOptions& o) {
  if (o.viewLayer != 0 || layer < 0) return true;
  return doc.IsLayerShown(layer);
}

// With the default options white prints as black and other colours stay as they are. Both sides
// are masked to 24 bits before the comparison.
ColorRef GetPrintColour(const PvDoc& doc, int index, const PvDrawOptions& o) {
  const ColorRef c = TableColour(doc, index);
  return c == (o.substFrom & 0xFFFFFFu) ? (o.substTo & 0xFFFFFFu) : c;
}

void DrawFigures(const PvDoc& doc, PreviewContext& pc, const PvDrawOptions& o) {
  DrawRecordLines(doc, pc, o, 0);
}

void DrawPrintFigures(const PvDoc& doc, PreviewContext& pc, const PvDrawOptions& o) {
  DrawRecordLines(doc, pc, o, o.printColour ? 1 : 2);
}

// Places each text by the box from GetTextBox, so that drawing agrees with the extents. Depending
// on its size on the device, a text becomes characters, a simple mark, or nothing.
void DrawTexts(const PvDoc& doc, PreviewContext& pc, bool printing, const PvDrawOptions& o) {
  tv::Device* dev = pc.GetDC();
  for (auto it = doc.texts.rbegin(); it != doc.texts.rend(); ++it) {
    const PvText& t = *it;
    if (!PvIsLayerShown(doc, t.head.layer, o)) continue;
    PvTextFmt f;
    if (t.head.style < doc.textFmts.size()) f = doc.textFmts[t.head.style];
    const bool vertical = f.direction != 0;
    const double s = PvTextFmtSize(f);
    const int height = pc.WorldToDeviceLength(s);
    // On paper a text under 3 device units high is dropped; on the screen it is still marked by a
    // line or an outline.
    if (printing && height < 3) continue;
    tagBPOINT box[5];
    doc.GetTextBox(t, box);
    const ColorRef c = TableColour(doc, t.head.color);
    const bool multi = t.text.find('\r') != std::string::npos;
    if (height < 3) {
      pc.SelectEntityPen(c, 0);
      if (multi) {
        pc.DrawPolyline(4, box);
      } else {
        // box[4] repeats box[0], so this line joins the middles of the left and right edges.
        const tagBPOINT a = Mid(box[3], box[4]), b = Mid(box[1], box[2]);
        pc.DrawSegment(a.x, a.y, b.x, b.y);
      }
      continue;
    }
    // The marks above go through the context, but characters need a device.
    if (!dev) continue;
    // One-colour printing sets no text colour, so the one already on the device applies.
    if (!printing) dev->SetTextColor(c);
    else if (o.printColour) dev->SetTextColor(GetPrintColour(doc, t.head.color, o));
    tv::DevText dt;
    dt.font.face = vertical ? kPvVerticalFace : kPvTextFace;
    dt.font.height = height;
    dt.height = height;
    dt.vertical = vertical;
    // Device angles run counter-clockwise as seen; a column stands upright
    // at 90 degrees to its flow.
    dt.angle = vertical ? t.angle + 90 : t.angle;
    // The unit vectors along the text and across it (towards its top).
    const double along = Distance(box[0], box[1]);
    // A box without length has no direction of its own, so the text angle supplies it; 57.29... is
    // degrees per radian.
    const double ax = along > 0 ? (box[1].x - box[0].x) / along : std::cos(t.angle / 57.29577951471995);
    const double ay = along > 0 ? (box[1].y - box[0].y) / along : std::sin(t.angle / 57.29577951471995);
    // Draws one line with its lower-left corner at the given point. The font, height and angle in
    // dt are shared by all lines; only text, advance and origin change. An empty line draws
    // nothing, yet the loop below still moves on by one pitch.
    auto emit = [&](const char* b, const char* e, const tagBPOINT& lowerLeft) {
      if (b == e) return;
      dt.text.assign(b, e);
      const double len = LineLength(b, e, f);
      dt.advance = len * pc.Scale();
      dt.origin = pc.WorldToDevice(lowerLeft.x, lowerLeft.y);
      dev->Text(dt);
    };
    if (multi) {
      // Line by line down from the upper-left corner, one pitch apart.
      const double pitch = s + std::max(0.0, t.lineSpacing);
      const double down = Distance(box[3], box[0]);
      // If the box has no height, the downward direction is the text direction turned clockwise by
      // a right angle: (1, 0) gives (0, -1).
      const double dx = down > 0 ? (box[0].x - box[3].x) / down : ay;
      const double dy = down > 0 ? (box[0].y - box[3].y) / down : -ax;
      tagBPOINT start = box[3];
      const char* p = t.text.c_str();
      const char* end = p + t.text.size();
      for (;;) {
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        const char* stop = cr ? cr : end;
        // start is the upper-left corner of the line while emit wants the lower left, one
        // character size further down. With size 4 and spacing 1 the pitch is 5, so the lower
        // edges lie 4, 9 and 14 below the top, matching a box of height 14.
        emit(p, stop, {start.x + dx * s, start.y + dy * s});
        if (!cr) break;
        start = {start.x + dx * pitch, start.y + dy * pitch};
        p = cr + 1;
        if (p < end && *p == '\n') ++p;
      }
    } else {
      emit(t.text.data(), t.text.data() + t.text.size(), box[0]);
    }
  }
  // The strokes carry no head, hence no layer test and one common solid pen. One-colour printing
  // again keeps the pen and only resets the line type that the figures left behind.
  if (!printing) {
    pc.SelectEntityPen(o.refer, 0);
  } else if (o.printColour) {
    pc.SelectPen(o.refer, 1);
    pc.SetLineType(0);
  } else {
    pc.SetLineType(0);
  }
  for (auto it = doc.strokes.rbegin(); it != doc.strokes.rend(); ++it)
    if (it->size() >= 2) pc.DrawPolyline(static_cast<int>(it->size()) - 1, it->data());
}

void InitBuiltinContext(PreviewContext& pc) {
  PvLineTypeDef table[PreviewContext::kSlots];
  // Slots past the last built-in type would become solid, as PvBuiltinLineType answers unknown
  // numbers with type 0.
  for (int i = 0; i < PreviewContext::kSlots; ++i) table[i] = PvBuiltinLineType(i);
  pc.Init(table, 1.0);
}

}  // namespace lm
