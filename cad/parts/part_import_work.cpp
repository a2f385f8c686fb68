/*
 * Carries an imported part from reading to placing. Records read into a document are lifted out by
 * MoveAddedToPartWork into the work's own lists, each with a factor; NormalizePartWork then
 * divides them to the part's scale and measures the extent. From there DrawPartWork shows them,
 * with or without a placer, and CommitPartWork appends placed copies to the drawing, mapping
 * layers, widths and text formats and linking the copies to a group or part. Hatches refer to the
 * shared hatchEdges list by index, so both lists are filled and freed together. PartWorkPreview
 * hands the work to the part dialog as a drawing function.
 */
#include "cad/parts/part_import_work.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/engine/draw_context.h"
#include "cad/engine/line_types.h"
#include "cad/engine/record_draw.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/line_view.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_ops.h"
#include "cad/parts/part_dlg_data.h"
#include "cad/parts/part_placement.h"

namespace tv {

// Empty until a reader is installed; LoadPartPreview tests it before calling.
std::function<bool(const std::string& path, bool figures, bool full, PartPreview* out)>
    g_JwsPartPreview;

namespace {

std::vector<tagBPOINT> ArcPath(const tagBCIRC& a, double ratio, double tilt) {
  const double sweep = a.sweep > 0 && a.sweep < 360 ? a.sweep : 360.0;
  // About 5 degrees a step, between 8 and 72: a quarter turn gives 18 steps, a full one 72. The
  // loop runs to n inclusive, so a full circle ends on its first point and looks closed without a
  // closing step.
  const int n = std::clamp(static_cast<int>(sweep / 5.0), 8, 72);
  const double ct = std::cos(tilt / GEO_DEG_PER_RAD), st = std::sin(tilt / GEO_DEG_PER_RAD);
  std::vector<tagBPOINT> pts;
  for (int i = 0; i <= n; ++i) {
    const double t = (a.start + sweep * i / n) / GEO_DEG_PER_RAD;
    const double x = a.r * std::cos(t), y = a.r * ratio * std::sin(t);
    pts.push_back({a.cx + x * ct - y * st, a.cy + x * st + y * ct});
  }
  return pts;
}


constexpr int kLineTypeAuxiliary = 10;
constexpr int kMaxTextFormats = 64;

bool Finite(const tagBPOINT& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

tagBPOINT Div(const tagBPOINT& p, double f) {
  // A factor of 1, 0, below 0, NaN or infinity leaves the point as it is, so an unset scale cannot
  // blow up the coordinates. With 50, (100, 200) becomes (2, 4).
  if (f == 1.0 || !(f > 0) || !std::isfinite(f)) return p;
  return {p.x / f, p.y / f};
}

double DivLen(double v, double f) {
  if (f == 1.0 || !(f > 0) || !std::isfinite(f)) return v;
  return v / f;
}

// The text's frame corners from its position, width, format height and
// angle (bottom-left alignment is what the part's texts carry).
void TextCorners(const tagFIGTEXT& t, const tagTEXTFORMAT* f, tagBPOINT out[4]) {
  const double h = f ? f->height : 0;
  const double w = t.attr.width > 0 ? t.attr.width : 0;
  const double a = t.attr.angle / GEO_DEG_PER_RAD;
  const double c = std::cos(a), s = std::sin(a);
  const tagBPOINT p = t.attr.pos;
  // Top-aligned text hangs below its position, so the frame starts at -h; other alignments are
  // framed upwards from it. The corners run round the frame, ready for a closed path.
  const double dy = t.attr.vAlign == TEXT_TOP ? -h : 0;
  const tagBPOINT local[4] = {{0, dy}, {w, dy}, {w, dy + h}, {0, dy + h}};
  for (int i = 0; i < 4; ++i)
    out[i] = {p.x + local[i].x * c - local[i].y * s, p.y + local[i].x * s + local[i].y * c};
}

// The format in doc equal to f (or a new one); the nearest when the store
// is full; 0 when nothing fits.
int FindOrAddFormat(CDrawDoc& doc, const tagTEXTFORMAT& f) {
  auto& store = doc.m_TextFormats;
  for (int i = 0; i < store.Size(); ++i) {
    const tagTEXTFORMAT& g = store[i];
    if (g.state < 0 || (g.direction != 0) != (f.direction != 0)) continue;
    // Sizes match within 0.05: heights 3.00 and 3.04 share a format, 3.00 and 3.06 do not. Font
    // face, weight and slant must be equal.
    if (std::fabs(g.height - f.height) < 0.05 && std::fabs(g.width - f.width) < 0.05 &&
        std::fabs(g.spacing - f.spacing) < 0.05 && g.font.lfItalic == f.font.lfItalic &&
        g.font.lfWeight == f.font.lfWeight &&
        std::strncmp(g.font.lfFaceName, f.font.lfFaceName, LF_FACESIZE) == 0)
      return i;
  }
  if (store.Size() < kMaxTextFormats) {
    tagTEXTFORMAT copy = f;
    // The copy is new to this document, so the count from the part's document must not come along.
    copy.useCount = 0;
    const int i = doc.AppendTextFormat(&copy);
    if (i >= 0) {
      doc.AddUndoRecord(FIG_TEXTFORMAT, i, UNDO_ADDED);
      return i;
    }
  }
  // Table full or append refused: the entry with the smallest sum of height and width differences
  // is taken, whatever its font or direction. -1 in diff means none has been measured yet.
  int best = 0;
  double diff = -1;
  for (int i = 0; i < store.Size(); ++i) {
    const tagTEXTFORMAT& g = store[i];
    if (g.state < 0) continue;
    const double d = std::fabs(g.height - f.height) + std::fabs(g.width - f.width);
    if (diff < 0 || d < diff) {
      diff = d;
      best = i;
    }
  }
  return best;
}

// The width index in doc of width w of the part's table.
int MapWidth(CDrawDoc& doc, const std::array<double, 17>& source, int w) {
  // Indexes below 11 pass through unchanged; from 11 on the width is matched by its millimetres,
  // since the two tables may hold different values in the same slot.
  if (w < 11 || w >= DOC_WIDTHS) return std::clamp(w, 0, DOC_WIDTHS - 1);
  const double mm = source[static_cast<std::size_t>(w)];
  auto& t = doc.m_WidthMm;
  if (!(mm > 0)) return std::clamp(w, 0, DOC_WIDTHS - 1);
  for (int i = 1; i < DOC_WIDTHS; ++i)
    if (t[static_cast<std::size_t>(i)] > 0 && std::fabs(t[static_cast<std::size_t>(i)] - mm) <= 0.0001) return i;
  // No equal width exists, so a slot from 11 up that still holds 0 is given this one. This changes
  // the document's table, and the next record of the same width finds it in the search above. A
  // width of 0.35 from the part's slot 12 may so land in slot 11.
  for (int i = 11; i < DOC_WIDTHS; ++i)
    if (t[static_cast<std::size_t>(i)] == 0) {
      t[static_cast<std::size_t>(i)] = mm;
      return i;
    }
  int best = 1;
  double diff = -1;
  for (int i = 1; i < DOC_WIDTHS; ++i) {
    const double v = t[static_cast<std::size_t>(i)];
    if (v <= 0) continue;
    if (diff < 0 || std::fabs(v - mm) < diff) {
      diff = std::fabs(v - mm);
      best = i;
    }
  }
  return best;
}

}  // namespace

namespace {

// Every record added since cp, as its kind and index, to link: polylines
// as themselves (their segment lines are not members), free lines, arcs,
// ellipses, points, texts and hatches.
void LinkAddedSince(const CDrawDoc& doc, const PartWorkCheckpoint& cp,
                    const std::function<void(int, int)>& link) {
  // One flag for each line added since cp, set when a new polyline owns it. The polylines have to
  // be walked first, or their segments would be linked as free lines as well.
  std::vector<bool> segment(static_cast<std::size_t>(std::max(0, doc.m_Lines.Size() - cp.lines)));
  const DocLines lines(doc);
  for (int i = cp.polylines; i < doc.m_Polylines.Size(); ++i) {
    link(FIG_POLYLINE, i);
    lines.ForEachSegmentOf(i, [&](const LineView& l) {
      if (l.index >= cp.lines && l.index < doc.m_Lines.Size())
        segment[static_cast<std::size_t>(l.index - cp.lines)] = true;
    });
  }
  for (int i = cp.lines; i < doc.m_Lines.Size(); ++i)
    if (!segment[static_cast<std::size_t>(i - cp.lines)]) link(FIG_LINE, i);
  for (int i = cp.circles; i < doc.m_Circles.Size(); ++i) link(FIG_CIRCLE, i);
  for (int i = cp.ellipses; i < doc.m_Ellipses.Size(); ++i) link(FIG_ELLIPSE, i);
  for (int i = cp.marks; i < doc.m_Marks.Size(); ++i) link(FIG_POINT, i);
  for (int i = cp.texts; i < doc.m_Texts.Size(); ++i) link(FIG_TEXT, i);
  for (int i = cp.hatches; i < doc.m_Hatches.Size(); ++i) link(FIG_HATCH, i);
}

}  // namespace

PartWorkCheckpoint PartWorkCheckpoint::Of(const CDrawDoc& doc) {
  PartWorkCheckpoint c;
  c.lines = doc.m_Lines.Size();
  c.polylines = doc.m_Polylines.Size();
  c.circles = doc.m_Circles.Size();
  c.ellipses = doc.m_Ellipses.Size();
  c.marks = doc.m_Marks.Size();
  c.texts = doc.m_Texts.Size();
  c.hatches = doc.m_Hatches.Size();
  c.hatchEdges = doc.m_HatchEdges.Size();
  return c;
}

tagBPOINT ScaleDownByPartFactor(const tagBPOINT& p, double partScale, tagBPOINT* extMin,
                                tagBPOINT* extMax, bool* hasExtent) {
  const tagBPOINT q = Div(p, partScale);
  // The extent is kept when all three pointers are given. A point that is not finite is returned
  // but not measured, since an infinite one would stretch the box without end.
  if (extMin && extMax && hasExtent && Finite(q)) {
    if (!*hasExtent) {
      *extMin = *extMax = q;
      *hasExtent = true;
    } else {
      extMin->x = std::min(extMin->x, q.x);
      extMin->y = std::min(extMin->y, q.y);
      extMax->x = std::max(extMax->x, q.x);
      extMax->y = std::max(extMax->y, q.y);
    }
  }
  return q;
}

// ---- freeing ------------------------------------------------------------------------------------

void PartImportWork::FreeImportWork() {
  FreeImportLinesCircles();
  FreeImportHatches();
  // Swapping with an empty vector gives the memory back, which clear need not do. The scales and
  // the width table are not reset here.
  std::vector<PartWorkItem<tagFIGELLIPSE>>().swap(ellipses);
  std::vector<PartWorkItem<tagFIGTEXT>>().swap(texts);
  std::vector<PartWorkItem<tagFIGMARK>>().swap(marks);
  std::vector<PartWorkItem<tagPARTARROW>>().swap(arrows);
  formats.clear();
  groupUsed.fill(false);
  hasExtent = false;
  extMin = extMax = {0, 0};
}

void PartImportWork::FreeImportHatches() {
  std::vector<PartWorkItem<tagFIGHATCH>>().swap(hatches);
  std::vector<tagHATCHEDGE>().swap(hatchEdges);
}

void PartImportWork::FreeImportLinesCircles() {
  std::vector<PartWorkItem<tagFIGLINE>>().swap(lines);
  std::vector<PartWorkItem<tagFIGCIRC>>().swap(circles);
}

bool PartImportWork::Empty() const {
  return lines.empty() && circles.empty() && ellipses.empty() && texts.empty() &&
         marks.empty() && arrows.empty() && hatches.empty();
}

// ---- moving -------------------------------------------------------------------------------------

void PartImportWork::MarkPartGroupUsed(int layer) {
  if (layer >= 0 && layer < 256) groupUsed[static_cast<std::size_t>(GroupOf(layer))] = true;
}

int PartImportWork::AddPartArrowItem(const tagPARTARROW& item) {
  arrows.push_back({item, 1.0});
  MarkPartGroupUsed(item.head.layer);
  return static_cast<int>(arrows.size()) - 1;
}

int PartImportWork::MoveAddedToPartWork(CDrawDoc& doc, const PartWorkCheckpoint& cp,
                                        bool everyKind) {
  int moved = 0;
  auto live = [](const tagFIGHEADS& h) { return h.state >= 0; };
  for (int i = std::max(cp.lines, 0); i < doc.m_Lines.Size(); ++i) {
    const tagFIGLINE& l = doc.m_Lines[i];
    if (!live(l.head)) continue;
    lines.push_back({l, 1.0});
    MarkPartGroupUsed(l.head.layer);
    ++moved;
  }
  for (int i = std::max(cp.polylines, 0); i < doc.m_Polylines.Size(); ++i) {
    const tagFIGPOLY& p = doc.m_Polylines[i];
    if (!live(p.head)) continue;
    const std::size_t n = FigArrayCount(p.nPoints, p.points);
    // A polyline is broken into single lines with its own head: 4 points give 3 lines, though it
    // counts once in the result. k + 1 < n is written this way because n - 1 would wrap round at n
    // = 0.
    for (std::size_t k = 0; k + 1 < n; ++k) {
      tagFIGLINE l;
      FigInitLine(&l);
      l.head = p.head;
      l.line = {p.points[k], p.points[k + 1]};
      lines.push_back({l, 1.0});
    }
    MarkPartGroupUsed(p.head.layer);
    ++moved;
  }
  for (int i = std::max(cp.circles, 0); i < doc.m_Circles.Size(); ++i) {
    const tagFIGCIRC& c = doc.m_Circles[i];
    if (!live(c.head)) continue;
    circles.push_back({c, 1.0});
    MarkPartGroupUsed(c.head.layer);
    ++moved;
  }
  if (everyKind) {
    for (int i = std::max(cp.ellipses, 0); i < doc.m_Ellipses.Size(); ++i) {
      const tagFIGELLIPSE& e = doc.m_Ellipses[i];
      if (!live(e.head)) continue;
      ellipses.push_back({e, 1.0});
      MarkPartGroupUsed(e.head.layer);
      ++moved;
    }
    for (int i = std::max(cp.texts, 0); i < doc.m_Texts.Size(); ++i) {
      const tagFIGTEXT& t = doc.m_Texts[i];
      if (!live(t.head)) continue;
      texts.push_back({t, 1.0});
      MarkPartGroupUsed(t.head.layer);
      ++moved;
    }
    for (int i = std::max(cp.marks, 0); i < doc.m_Marks.Size(); ++i) {
      const tagFIGMARK& m = doc.m_Marks[i];
      if (!live(m.head)) continue;
      marks.push_back({m, 1.0});
      MarkPartGroupUsed(m.head.layer);
      ++moved;
    }
    // Elements are copied in one run before the hatches, so one offset renumbers them. With 6
    // elements already in the work and the new ones starting at 10 in doc, a first index of 14
    // becomes 14 - 10 + 6 = 10.
    const int edgeBase = static_cast<int>(hatchEdges.size());
    const int firstEdge = std::max(cp.hatchEdges, 0);
    for (int i = firstEdge; i < doc.m_HatchEdges.Size(); ++i) hatchEdges.push_back(doc.m_HatchEdges[i]);
    for (int i = std::max(cp.hatches, 0); i < doc.m_Hatches.Size(); ++i) {
      tagFIGHATCH h = doc.m_Hatches[i];
      if (!live(h.head)) continue;
      // Outline elements taken along are renumbered into the work's own.
      if (h.firstEdge < firstEdge || h.edgeCount <= 0 ||
          h.firstEdge - firstEdge + h.edgeCount > static_cast<int>(hatchEdges.size()) - edgeBase)
        continue;
      h.firstEdge = h.firstEdge - firstEdge + edgeBase;
      hatches.push_back({h, 1.0});
      MarkPartGroupUsed(h.head.layer);
      ++moved;
    }
    // The formats the texts name, so that the work stands on its own.
    formats.clear();
    // Copied in order, entries with a negative state included, because a text names its format by
    // index.
    for (int i = 0; i < doc.m_TextFormats.Size(); ++i) formats.push_back(doc.m_TextFormats[i]);
  }
  widthMm = doc.m_WidthMm;
  // Cutting comes last, after the copies are made. With everyKind off the other kinds stay in doc.
  doc.m_Lines.Truncate(std::max(cp.lines, 0));
  doc.m_Polylines.Truncate(std::max(cp.polylines, 0));
  doc.m_Circles.Truncate(std::max(cp.circles, 0));
  if (everyKind) {
    doc.m_Ellipses.Truncate(std::max(cp.ellipses, 0));
    doc.m_Texts.Truncate(std::max(cp.texts, 0));
    doc.m_Marks.Truncate(std::max(cp.marks, 0));
    doc.m_Hatches.Truncate(std::max(cp.hatches, 0));
    doc.m_HatchEdges.Truncate(std::max(cp.hatchEdges, 0));
  }
  doc.SyncStoreCounts();
  doc.NoteFigChange();
  return moved;
}

// ---- scale --------------------------------------------------------------------------------------

double PartImportWork::PlacementScaleFromGroups() const {
  double best = -1.0;
  for (int g = 15; g >= 0; --g) {
    const double s = groupScales[static_cast<std::size_t>(g)];
    // The largest scale among groups in use wins: groups at 50 and 100 give 100. Groups without
    // records, and scales that are not finite, do not count.
    if (groupUsed[static_cast<std::size_t>(g)] && std::isfinite(s) && s > best) best = s;
  }
  return best > 0 ? best : -1.0;
}

void PartImportWork::SetPartFactorByGroup() {
  auto factor = [this](int layer) {
    const double s = groupScales[static_cast<std::size_t>(GroupOf(layer))];
    // Without a usable scale on either side the factor is 1 and the record keeps its size. For a
    // placement scale of 100 a group at 50 gets 2, and its coordinates are later halved.
    if (!(placementScale > 0) || !(s > 0)) return 1.0;
    return placementScale / s;
  };
  for (auto& x : lines) x.factor = factor(x.rec.head.layer);
  for (auto& x : circles) x.factor = factor(x.rec.head.layer);
  for (auto& x : ellipses) x.factor = factor(x.rec.head.layer);
  for (auto& x : texts) x.factor = factor(x.rec.head.layer);
  for (auto& x : marks) x.factor = factor(x.rec.head.layer);
  for (auto& x : arrows) x.factor = factor(x.rec.head.layer);
  for (auto& x : hatches) x.factor = factor(x.rec.head.layer);
}

void PartImportWork::Widen(const tagBPOINT& p) {
  ScaleDownByPartFactor(p, 1.0, &extMin, &extMax, &hasExtent);
}

void PartImportWork::NormalizePartWork(bool perGroupFactors) {
  // Factors must be ready before the first division. A second call would divide the same
  // coordinates again, so the work is to be normalised once after it is filled.
  if (perGroupFactors) SetPartFactorByGroup();
  auto f = [&](double recordFactor) { return perGroupFactors ? recordFactor : partScale; };
  for (auto& x : lines) {
    x.rec.line.p1 = Div(x.rec.line.p1, f(x.factor));
    x.rec.line.p2 = Div(x.rec.line.p2, f(x.factor));
  }
  for (auto& x : circles) {
    const tagBPOINT c = Div({x.rec.circ.cx, x.rec.circ.cy}, f(x.factor));
    x.rec.circ.cx = c.x;
    x.rec.circ.cy = c.y;
    x.rec.circ.r = DivLen(x.rec.circ.r, f(x.factor));
  }
  for (auto& x : ellipses) {
    const tagBPOINT c = Div({x.rec.arc.cx, x.rec.arc.cy}, f(x.factor));
    x.rec.arc.cx = c.x;
    x.rec.arc.cy = c.y;
    x.rec.arc.r = DivLen(x.rec.arc.r, f(x.factor));
    for (tagBPOINT& p : x.rec.points) p = Div(p, f(x.factor));
  }
  // The position alone is divided; the text's width and its format's height stay as they are.
  for (auto& x : texts) x.rec.attr.pos = Div(x.rec.attr.pos, f(x.factor));
  for (auto& x : marks) x.rec.pos = Div(x.rec.pos, f(x.factor));
  for (auto& x : arrows) x.rec.pos = Div(x.rec.pos, f(x.factor));
  for (auto& x : hatches) {
    // The shared elements are changed in place, which relies on hatches not having elements in
    // common: an element in two ranges would be divided twice.
    const double hf = f(x.factor);
    for (int i = 0; i < x.rec.edgeCount; ++i) {
      const std::size_t k = static_cast<std::size_t>(x.rec.firstEdge + i);
      if (k >= hatchEdges.size()) break;
      const tagBPOINT p = Div({hatchEdges[k].x, hatchEdges[k].y}, hf);
      hatchEdges[k].x = p.x;
      hatchEdges[k].y = p.y;
    }
    x.rec.ref = Div(x.rec.ref, hf);
  }
  // The coordinates now belong to the placement scale, so partScale has to name it too.
  if (perGroupFactors && placementScale > 0) partScale = placementScale;

  // The extent of everything, circles by their whole circle.
  hasExtent = false;
  for (const auto& x : lines) {
    Widen(x.rec.line.p1);
    Widen(x.rec.line.p2);
  }
  for (const auto& x : circles) {
    const tagBCIRC& c = x.rec.circ;
    Widen({c.cx - c.r, c.cy - c.r});
    Widen({c.cx + c.r, c.cy + c.r});
  }
  for (const auto& x : ellipses) {
    // The longer half axis is used both ways, which holds the ellipse at any tilt: r 10 with ratio
    // 0.5 gives 10, with ratio 2 gives 20.
    const double r = x.rec.arc.r * std::max(1.0, std::fabs(x.rec.ratio));
    Widen({x.rec.arc.cx - r, x.rec.arc.cy - r});
    Widen({x.rec.arc.cx + r, x.rec.arc.cy + r});
  }
  for (const auto& x : texts) {
    tagBPOINT corners[4];
    const std::size_t fi = x.rec.attr.format;
    TextCorners(x.rec, fi < formats.size() ? &formats[fi] : nullptr, corners);
    for (const tagBPOINT& p : corners) Widen(p);
  }
  for (const auto& x : marks) Widen(x.rec.pos);
  for (const auto& x : arrows) Widen(x.rec.pos);
  for (const auto& x : hatches)
    for (int i = 0; i < x.rec.edgeCount; ++i) {
      const std::size_t k = static_cast<std::size_t>(x.rec.firstEdge + i);
      if (k < hatchEdges.size()) Widen({hatchEdges[k].x, hatchEdges[k].y});
    }
}

bool PartImportWork::PartHatchHasFlaggedEdge(const tagFIGHATCH& hatch) const {
  for (int i = 0; i < hatch.edgeCount; ++i) {
    const std::size_t k = static_cast<std::size_t>(hatch.firstEdge + i);
    if (k >= hatchEdges.size()) break;
    if (hatchEdges[k].stretch != 0) return true;
  }
  return false;
}

// ---- preview ------------------------------------------------------------------------------------

void PartImportWork::DrawPartWork(const CDrawDoc& doc, DrawContext* dc, bool detailed,
                                  const PartPlacer* placer) const {
  DrawPartWork(doc.m_ColorTable, dc, detailed, placer);
}

void PartImportWork::DrawPartWork(const std::array<std::uint32_t, DOC_COLORS>& colours,
                                  DrawContext* dc, bool detailed, const PartPlacer* placer) const {
  if (!dc) return;
  auto colour = [&colours](int index) { return colours[static_cast<std::size_t>(index & 255)]; };
  auto map = [placer](const tagBPOINT& p) { return placer ? placer->MapPartPoint(p) : p; };
  auto path = [&](int index, std::vector<tagBPOINT> pts, bool closed) {
    if (pts.size() < 2) return;
    for (tagBPOINT& p : pts) p = map(p);
    if (closed) pts.push_back(pts.front());
    DcSelectSolidPen(dc, colour(index));
    DcDrawPolyline(dc, static_cast<int>(pts.size()) - 1, pts.data());
  };
  // Auxiliary figures are never placed, so they are not shown either.
  for (const auto& x : lines) {
    if (x.rec.head.lineType == kLineTypeAuxiliary) continue;
    tagFIGLINE l = x.rec;
    l.line.p1 = map(l.line.p1);
    l.line.p2 = map(l.line.p2);
    FigDrawLine(colour(l.head.color), &l, dc);
  }
  for (const auto& x : circles) {
    if (x.rec.head.lineType == kLineTypeAuxiliary) continue;
    tagFIGCIRC c = x.rec;
    if (placer) {
      // Placement may drop an arc or, with elliptic set, turn it into an ellipse. ArcPath gives
      // points that are already placed, so they go straight to the context; path would map them
      // again.
      const PlacedArc placed = placer->PlaceArcGeometry(c.circ);
      if (placed.dropped) continue;
      if (placed.elliptic) {
        DcSelectSolidPen(dc, colour(c.head.color));
        const std::vector<tagBPOINT> pts = ArcPath(placed.arc, placed.ratio, placed.tilt);
        DcDrawPolyline(dc, static_cast<int>(pts.size()) - 1, pts.data());
        continue;
      }
      c.circ = placed.arc;
    }
    FigDrawCircle(colour(c.head.color), &c, dc);
  }
  for (const auto& x : arrows) {
    const tagBPOINT p = map(x.rec.pos);
    DcDrawCrossMarkPen(dc, &p, colour(x.rec.head.color));
  }
  if (!detailed) return;
  for (const auto& x : ellipses) {
    if (x.rec.head.lineType == kLineTypeAuxiliary) continue;
    const EllipseChain pts = EllipseOutline(x.rec);
    path(x.rec.head.color, std::vector<tagBPOINT>(pts.begin(), pts.end()), false);
  }
  for (const auto& x : texts) {
    tagBPOINT c[4];
    const std::size_t fi = x.rec.attr.format;
    TextCorners(x.rec, fi < formats.size() ? &formats[fi] : nullptr, c);
    path(x.rec.head.color, {c[0], c[1], c[2], c[3]}, true);
  }
  for (const auto& x : hatches) {
    std::vector<tagBPOINT> pts;
    for (int i = 0; i < x.rec.edgeCount; ++i) {
      const std::size_t k = static_cast<std::size_t>(x.rec.firstEdge + i);
      if (k >= hatchEdges.size()) break;
      if (hatchEdges[k].kind == HATCHEDGE_VERTEX) pts.push_back({hatchEdges[k].x, hatchEdges[k].y});
    }
    path(x.rec.head.color, std::move(pts), true);
  }
  for (const auto& x : marks) {
    const tagBPOINT p = map(x.rec.pos);
    DcSelectSolidPen(dc, colour(x.rec.head.color));
    DcDrawPoint(&p, dc);
  }
}

// ---- commit -------------------------------------------------------------------------------------

int PartImportWork::CommitPartWork(
    CDrawDoc& doc, const PartPlacer& placer, int layerMode, int newLink,
    const std::function<int(CDrawDoc&, const tagPARTARROW&)>& arrowLines) {
  const int write = doc.m_nCurLayer;
  auto layerOf = [&](int file) {
    int out = write;
    bool check = true;
    // Mode 1 keeps the layer's place but moves it into the current group: with current layer 35
    // and file layer 20 the result is 32 + 4 = 36. Modes 0 and 2 take the current and the file's
    // layer. Other values, such as -1 from a disabled combo, take the file's layer with no test
    // for editing.
    switch (layerMode) {
      case 0:
        out = write;
        break;
      case 1:
        out = (write / 16) * 16 + file % 16;
        break;
      case 2:
        out = file;
        break;
      default:
        out = file;
        check = false;
        break;
    }
    if (out < 0 || out > 255) out = write;
    // When the layer is not editable the record goes to the current one, which is itself not
    // tested.
    if (check && out != write && !doc.IsLayerEditable(out)) out = write;
    return out;
  };
  auto head = [&](auto& h) {
    h.state = 1;
    h.layer = static_cast<std::uint8_t>(layerOf(h.layer));
    h.link = newLink;
    h.subfig = doc.m_nCurSubfig;
  };
  auto penHead = [&](tagFIGHEAD& h) {
    head(h);
    // MapWidth may fill a slot of doc's width table, so this is used for records drawn with a pen;
    // texts and marks go through head alone.
    h.lineWidth = static_cast<std::uint8_t>(MapWidth(doc, widthMm, h.lineWidth));
  };
  auto link = [&](int kind, int index) {
    // The sign says what owns the records: 3 is the group at index 2, -3 the part at index 2, 0
    // neither. The owner has to exist in doc already; when Find gives null, the member is not
    // listed.
    if (newLink > 0) {
      if (tagFIGGROUP* g = doc.m_Groups.Find(newLink - 1)) {
        g->memberKinds.push_back(kind);
        g->memberIndexes.push_back(index);
      }
    } else if (newLink < 0) {
      if (tagFIGPART* p = doc.m_Parts.Find(-newLink - 1)) {
        p->memberKinds.push_back(kind);
        p->memberIndexes.push_back(index);
      }
    }
  };
  int added = 0;
  for (const auto& x : lines) {
    if (x.rec.head.lineType == kLineTypeAuxiliary) continue;
    tagFIGLINE l = x.rec;
    penHead(l.head);
    l.line.p1 = placer.MapPartPoint(l.line.p1);
    l.line.p2 = placer.MapPartPoint(l.line.p2);
    const int i = doc.AppendLine(&l);
    // A refused append ends the commit at once. What was added before stays in doc, so the caller
    // has to deal with a result of -1.
    if (i < 0) return -1;
    doc.RecordLineChange(UNDO_ADDED, i);
    link(FIG_LINE, i);
    ++added;
  }
  for (const auto& x : circles) {
    if (x.rec.head.lineType == kLineTypeAuxiliary) continue;
    tagFIGCIRC c = x.rec;
    penHead(c.head);
    // PlacePartArc returns an index without saying of which store. Growth of the ellipse store
    // shows that the arc became an ellipse. -2 means nothing was placed and is no failure.
    const int ne = doc.m_Ellipses.Size();
    int step = 1;
    const int i = placer.PlacePartArc(doc, c, &step);
    if (i == -2) continue;
    if (i < 0) return -1;
    link(doc.m_Ellipses.Size() > ne ? FIG_ELLIPSE : FIG_CIRCLE, i);
    ++added;
  }
  for (const auto& x : ellipses) {
    if (x.rec.head.lineType == kLineTypeAuxiliary) continue;
    tagFIGELLIPSE e = x.rec;
    penHead(e.head);
    // The reverse case: an ellipse may come out as a circle, and the store that grew names the
    // kind. Here 0 is the failure and a negative result a skip, unlike PlacePartArc.
    const int nc = doc.m_Circles.Size(), ne = doc.m_Ellipses.Size();
    int step = 1;
    const int r = placer.PlacePartEllipse(doc, e, &step);
    if (r == 0) return -1;
    if (r < 0) continue;
    if (doc.m_Circles.Size() > nc) link(FIG_CIRCLE, doc.m_Circles.Size() - 1);
    else if (doc.m_Ellipses.Size() > ne) link(FIG_ELLIPSE, doc.m_Ellipses.Size() - 1);
    ++added;
  }
  for (const auto& x : texts) {
    tagFIGTEXT t = x.rec;
    head(t.head);
    const std::size_t fi = t.attr.format;
    int format = 0;
    if (fi < formats.size()) {
      tagTEXTFORMAT f = formats[fi];
      const double len = placer.PartScaleLength(1.0);
      // Texts keep their size unless the setting asks for scaling; then height, width and spacing
      // share one factor, which keeps the letters' proportions.
      if (placer.Settings().PartScaleTexts && std::isfinite(len) && len > 0) {
        f.height *= len;
        f.width *= len;
        f.spacing *= len;
      }
      format = FindOrAddFormat(doc, f);
    }
    t.attr.format = static_cast<std::uint8_t>(std::clamp(format, 0, 255));
    t.attr.pos = placer.MapPartPoint(t.attr.pos);
    double a = t.attr.angle;
    // Mirroring is applied to the angle before the rotation. For 30 degrees, X alone gives 150 and
    // Y alone -30; both give -150, the same direction as 30 + 180.
    if (placer.effX < 0) a = 180.0 - a;
    if (placer.effY < 0) a = -a;
    t.attr.angle = GeoNormalizeAngle(a + placer.RotationDegrees());
    const int i = doc.AppendText(nullptr, &t);
    if (i < 0) return -1;
    doc.RecordTextChange(UNDO_ADDED, i);
    link(FIG_TEXT, i);
    ++added;
  }
  for (const auto& x : marks) {
    tagFIGMARK m = x.rec;
    head(m.head);
    m.pos = placer.MapPartPoint(m.pos);
    m.angle = GeoNormalizeAngle(m.angle + placer.RotationDegrees());
    const int i = doc.AppendMark(&m);
    if (i < 0) return -1;
    doc.RecordPointChange(UNDO_ADDED, i);
    link(FIG_POINT, i);
    ++added;
  }
  if (arrowLines) {
    for (const auto& x : arrows) {
      tagPARTARROW a = x.rec;
      penHead(a.head);
      a.pos = placer.MapPartPoint(a.pos);
      a.angle = GeoNormalizeAngle(a.angle + placer.RotationDegrees());
      a.scale = placer.PartScaleLength(a.scale);
      // Taken right before the call, because arrowLines reports a count and not which records it
      // added.
      const PartWorkCheckpoint before = PartWorkCheckpoint::Of(doc);
      const int r = arrowLines(doc, a);
      // The arrow's records are members of the placed part like the rest
      // (a polyline as itself, not its segment lines), so moving or
      // deleting the part takes them along.
      LinkAddedSince(doc, before, link);
      // Tested after the linking, so that records added before a failure still belong to the part.
      if (r < 0) return -1;
      added += r;
    }
  }
  for (const auto& x : hatches) {
    tagFIGHATCH h = x.rec;
    penHead(h.head);
    // The elements are appended ahead of their hatch, which needs their start index. This mark
    // lets a failed outline be taken back whole.
    const int first = doc.m_HatchEdges.Size();
    bool ok = true;
    for (int k = 0; k < h.edgeCount; ++k) {
      const std::size_t e = static_cast<std::size_t>(x.rec.firstEdge + k);
      if (e >= hatchEdges.size()) {
        ok = false;
        break;
      }
      tagHATCHEDGE el = hatchEdges[e];
      const tagBPOINT p = placer.MapPartPoint({el.x, el.y});
      el.x = p.x;
      el.y = p.y;
      el.stretch = 0;
      // A mirror turns the arcs' direction.
      if (placer.mirrored && el.kind != HATCHEDGE_VERTEX)
        el.kind = el.kind == HATCHEDGE_ARC_CCW ? HATCHEDGE_ARC_CW : HATCHEDGE_ARC_CCW;
      if (doc.AppendHatchEdge(&el) < 0) {
        ok = false;
        break;
      }
    }
    // One broken outline drops its hatch and the commit goes on, while a refused hatch record
    // below ends it.
    if (!ok) {
      doc.RemoveHatchEdges(doc.m_HatchEdges.Size(), first);
      continue;
    }
    h.firstEdge = first;
    h.ref = placer.MapPartPoint(h.ref);
    const int i = doc.AppendHatch(&h);
    if (i < 0) {
      doc.RemoveHatchEdges(doc.m_HatchEdges.Size(), first);
      return -1;
    }
    doc.RecordHatchChange(UNDO_ADDED, i);
    link(FIG_HATCH, i);
    ++added;
  }
  return added;
}

// ---- the part dialog's preview -------------------------------------------------------------------


void PartWorkPreview(std::shared_ptr<const PartImportWork> w, bool full, PartPreview* out) {
  if (!w) return;
  if (w->hasExtent) {
    out->hasWindow = true;
    // With the base point at the origin, an extent from 10 to 50 becomes 0 to 50.
    out->window = {{std::min(w->extMin.x, 0.0), std::min(w->extMin.y, 0.0)},
                   {std::max(w->extMax.x, 0.0), std::max(w->extMax.y, 0.0)}};
  }
  // The lambda shares ownership, so the work lives as long as the preview's draw. No placer is
  // passed, which shows the part in the same coordinates as window.
  out->draw = [w = std::move(w), full](DrawContext* dc,
                                       const std::array<std::uint32_t, 256>& colours) {
    w->DrawPartWork(colours, dc, full);
  };
}

}  // namespace tv
