/*
 * Writes a drawing as DXF LINE entities, either as one orthographic view or as a 3-D assembly in
 * which some layers stand upright on the plan. Both public file functions go through WriteFile,
 * which hooks WriteOrthoSections into the general DXF writer. There an OrthoWriter makes two
 * passes: the first measures the figures and settles layer names, the second turns each figure
 * into a chain of points and writes one LINE per link. The measuring has to come first, because
 * the header, the tables and the chord length of circles all depend on the extents.
 */
#include "cad/formats/dxf/dxf_ortho.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cad/formats/dxf/dxf_options.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/formats/dxf/dxf_write_groups.h"
#include "cad/formats/dxf/dxf_write_names.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/line_view.h"

namespace tv {

namespace {

// Degrees to radians: angles are kept in degrees and multiplied by this just before a sine or
// cosine.
constexpr double kRad = 1.0 / GEO_DEG_PER_RAD;

int Clamp(int v, int lo, int hi) { return std::clamp(v, lo, hi); }

// One figure as chains of points with its head.
struct Chain {
  const tagFIGHEAD* head = nullptr;
  std::vector<tagBPOINT> pts;
};

// A box that starts empty.
struct Box {
  // The inverted infinite limits make the first Add set both sides at once, and Empty stays true
  // until a finite point arrives. A single point gives a box of zero size that is not empty.
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
  double x1 = -x0, y1 = -x0;
  void Add(double x, double y) {
    // A point with one bad coordinate is dropped whole, so neither NaN nor infinity reaches the
    // limits.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  bool Empty() const { return !(x0 <= x1 && y0 <= y1); }
};

// The same scheme as Box for a single axis; it collects the heights of an assembly.
struct Range {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  void Add(double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool Empty() const { return !(lo <= hi); }
};

bool LiveLine(const CDrawDoc& /*doc*/, const tagFIGLINE& l) {
  return l.head.state >= 0;
}

// Describes the same arc with a positive radius and a counter-clockwise sweep: start 90 with sweep
// -30 becomes start 60 with sweep 30. OrthoArcPoints relies on this, as it uses only the size of
// the sweep.
tagBCIRC NormalArc(tagBCIRC a) {
  a.r = std::fabs(a.r);
  if (a.sweep < 0) {
    a.start += a.sweep;
    a.sweep = -a.sweep;
  }
  if (a.sweep > 360) a.sweep = 360;
  return a;
}

// The chains of one figure (kind FIG_*); empty for other kinds, dead or
// missing ones.  Circles need unit (one hundredth of the larger limit side).
bool FigureChain(const CDrawDoc& doc, int kind, int index, double unit, Chain& out) {
  // Callers reuse one Chain for many figures, so old points must go first. A false return may
  // still leave a head or a lone point behind; go by the result, not by the contents.
  out.pts.clear();
  switch (kind) {
    case FIG_LINE: {
      const DocLines lines(doc);
      if (!lines.Has(index)) return false;
      const LineView l = lines[index];
      if (l.head.state < 0) return false;
      out.head = &l.head;
      out.pts = {l.line.p1, l.line.p2};
      return true;
    }
    case FIG_POLYLINE: {
      const tagFIGPOLY* p = doc.m_Polylines.Find(index);
      if (!p || p->head.state < 0) return false;
      out.head = &p->head;
      // Fewer than two points make no segment, so such a polyline counts as no chain.
      const std::size_t n = FigArrayCount(p->nPoints, p->points);
      out.pts.assign(p->points.data(), p->points.data() + n);
      return n >= 2;
    }
    case FIG_CIRCLE: {
      const tagFIGCIRC* c = doc.m_Circles.Find(index);
      if (!c || c->head.state < 0) return false;
      // A radius that is not finite or is below the tolerance would give only degenerate chords.
      if (!std::isfinite(c->circ.r) || std::fabs(c->circ.r) < GEO_TOL) return false;
      out.head = &c->head;
      out.pts = OrthoArcPoints(NormalArc(c->circ), unit);
      return out.pts.size() >= 2;
    }
    case FIG_ELLIPSE: {
      const tagFIGELLIPSE* e = doc.m_Ellipses.Find(index);
      if (!e || e->head.state < 0) return false;
      out.head = &e->head;
      const EllipseChain chain = EllipseOutline(*e);
      out.pts.assign(chain.begin(), chain.end());
      return out.pts.size() >= 2;
    }
    case FIG_CURVE: {
      const tagFIGCURVE* c = doc.m_Curves.Find(index);
      if (!c || c->head.state < 0) return false;
      out.head = &c->head;
      // The curve's computed points are taken as they stand; nothing is calculated here, so a
      // curve without them gives no chain.
      const std::size_t n = FigArrayCount(c->nComputed, c->computed);
      out.pts.assign(c->computed.data(), c->computed.data() + n);
      return n >= 2;
    }
    default:
      return false;
  }
}

// Every written figure of the assembly in store order: free lines without
// the reference-line attributes, polylines, ellipses, curves, circles.
template <class F>
void ForEachAssemblyFigure(const CDrawDoc& doc, const OrthoSettings& s,
                           const std::array<tagDXFASSEMBLYLAYER, 256>& layers, F f) {
  auto written = [&](const tagFIGHEADS& h) {
    // The states come from OrthoAssemblyLayers: 1 is a flat layer, 3 one with both of its marks. A
    // layer at 2 has only part of what it needs to be stood up and is left out altogether.
    const int st = layers[h.layer].state;
    return h.state >= 0 && (st == 1 || st == 3);
  };
  for (int i = 0, n = doc.m_Lines.Count(); i < n; ++i) {
    const tagFIGLINE& l = doc.m_Lines[i];
    if (!LiveLine(doc, l) || !written(l.head)) continue;
    // Lines with both reference attributes only say where an elevation stands, so they are not
    // drawn, not even on a flat layer.
    if (l.head.color == s.planColor && l.head.lineType == s.refLineType) continue;
    f(FIG_LINE, i);
  }
  for (int i = 0, n = doc.m_Polylines.Count(); i < n; ++i)
    if (written(doc.m_Polylines[i].head)) f(FIG_POLYLINE, i);
  for (int i = 0, n = doc.m_Ellipses.Count(); i < n; ++i)
    if (written(doc.m_Ellipses[i].head)) f(FIG_ELLIPSE, i);
  for (int i = 0, n = doc.m_Curves.Count(); i < n; ++i)
    if (written(doc.m_Curves[i].head)) f(FIG_CURVE, i);
  for (int i = 0, n = doc.m_Circles.Count(); i < n; ++i)
    if (written(doc.m_Circles[i].head)) f(FIG_CIRCLE, i);
}

// Writes one file's sections.
class OrthoWriter {
 public:
  OrthoWriter(CDrawDoc& doc, DxfGroupWriter& g, const DxfOptions& o, const OrthoSettings& s)
      : doc_(doc), g_(g), o_(o), s_(s) {
    scale_ = doc.m_dDisplayScale;
    // A scale of zero, below zero or not finite would collapse, mirror or spoil every coordinate,
    // so 1 is used in its place.
    if (!std::isfinite(scale_) || scale_ <= 0) scale_ = 1.0;
    ltypes_ = DxfLineTypeNames(o);
    colours_ = DxfColorNumbers(doc, o.outColor16 != 0);
  }

  bool View(const OrthoView& v);
  bool Assembly();

 private:
  // Despite its name this scales y and z values as well; everything up to the call is in drawing
  // units.
  double X(double v) const { return v * scale_; }
  void Names(const std::array<bool, 256>& used);
  void Header(const Box& ext, const Range* height, int plane);
  void Tables(const Box& limits, int plane);
  void Head(const tagFIGHEAD& h);
  int Color(int index) const { return colours_[static_cast<std::size_t>(index & 255)]; }

  CDrawDoc& doc_;
  DxfGroupWriter& g_;
  const DxfOptions& o_;
  const OrthoSettings& s_;
  double scale_ = 1.0;
  std::array<std::string, 15> ltypes_;
  std::array<int, 256> colours_{};  // DXF number of each own colour
  std::array<std::string, 256> layers_;
  std::array<bool, 256> written_{};
};

// Must run before Tables and Head, which read layers_ and written_. With outData set, only layers
// marked in used are written; otherwise all 256 are.
void OrthoWriter::Names(const std::array<bool, 256>& used) {
  for (int i = 0; i < 256; ++i) written_[i] = o_.outData ? used[i] : true;
  layers_ = DxfLayerNames(doc_, o_, written_);
}

// A non-null height means an assembly: the box is x and y, and the range gives z. Otherwise the
// box lies in the view's plane and its two axes are spread over the matching DXF axes, so for a
// front view the box's y goes out as z (group 30).
void OrthoWriter::Header(const Box& ext, const Range* height, int plane) {
  g_.Str(0, "SECTION");
  g_.Str(2, "HEADER");
  g_.Str(9, "$ACADVER");
  // AC1009 is the R12 format, whose entities need neither handles nor subclass markers; Head
  // writes none.
  g_.Str(1, "AC1009");
  g_.Str(9, "$DWGCODEPAGE");
  g_.Str(3, "ANSI_932");
  // An empty box still holds infinities, which must not reach the file, so the extents become
  // zero.
  const bool empty = ext.Empty();
  const double x0 = empty ? 0 : ext.x0, x1 = empty ? 0 : ext.x1;
  const double y0 = empty ? 0 : ext.y0, y1 = empty ? 0 : ext.y1;
  auto point = [&](double x, double y, double z, bool three) {
    g_.Real(10, X(x));
    g_.Real(20, X(y));
    if (three) g_.Real(30, X(z));
  };
  g_.Str(9, "$EXTMIN");
  if (height) {
    point(x0, y0, height->Empty() ? 0 : height->lo, true);
  } else if (plane == kOrthoPlan) {
    point(x0, y0, 0, false);
  } else if (plane == kOrthoFront || plane == kOrthoBack) {
    point(x0, 0, y0, true);
  } else {
    point(0, x0, y0, true);
  }
  g_.Str(9, "$EXTMAX");
  if (height) {
    point(x1, y1, height->Empty() ? 0 : height->hi, true);
  } else if (plane == kOrthoPlan) {
    point(x1, y1, 0, false);
  } else if (plane == kOrthoFront || plane == kOrthoBack) {
    point(x1, 0, y1, true);
  } else {
    point(0, x1, y1, true);
  }
  // The limits get a margin of 5% on each side: a box from 0 to 200 gives -10 to 210. View and
  // Assembly work out the same margin for the box they hand to Tables.
  const double dx = (x1 - x0) * 0.05, dy = (y1 - y0) * 0.05;
  g_.Str(9, "$LIMMIN");
  g_.Real(10, X(x0 - dx));
  g_.Real(20, X(y0 - dy));
  g_.Str(9, "$LIMMAX");
  g_.Real(10, X(x1 + dx));
  g_.Real(20, X(y1 + dy));
  g_.Str(0, "ENDSEC");
}

void OrthoWriter::Tables(const Box& limits, int plane) {
  const bool acad = s_.AutoCad();
  const bool ltypes = s_.WriteLineTypes();
  // Without any table to write, the whole section is left out instead of being written empty.
  if (!acad && !ltypes && !s_.layers) return;
  g_.Str(0, "SECTION");
  g_.Str(2, "TABLES");
  if (acad) {
    // View directions indexed by plane, in the same order as the suffixes of OrthoSuffix: plan
    // from above, front from -y, right from +x, left from -x, back from +y.
    static const double kDir[5][3] = {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}};
    const double* dir = kDir[Clamp(plane, 0, 4)];
    g_.Str(0, "TABLE");
    g_.Str(2, "VPORT");
    g_.Int(70, 1);
    g_.Str(0, "VPORT");
    g_.Str(2, "*ACTIVE");
    g_.Int(70, 0);
    g_.Real(10, 0);
    g_.Real(20, 0);
    g_.Real(11, 1);
    g_.Real(21, 1);
    const bool empty = limits.Empty();
    g_.Real(12, empty ? 0 : X((limits.x0 + limits.x1) * 0.5));
    g_.Real(22, empty ? 0 : X((limits.y0 + limits.y1) * 0.5));
    g_.Real(16, dir[0]);
    g_.Real(26, dir[1]);
    g_.Real(36, dir[2]);
    // Group 40 is the view height. The lower bound keeps it positive when all figures lie on one
    // horizontal line.
    g_.Real(40, empty ? 1 : std::max(1e-6, X(limits.y1 - limits.y0)));
    g_.Real(41, 1.5);
    g_.Str(0, "ENDTAB");
  }
  if (ltypes) {
    DxfWriteLineTypeTable(g_, doc_, ltypes_);
  }
  if (s_.layers) DxfWriteLayerTable(g_, layers_, written_);
  if (acad) {
    g_.Str(0, "TABLE");
    g_.Str(2, "STYLE");
    g_.Int(70, 1);
    DxfWriteStyleEntry(g_, "STANDARD", 0, "");
    g_.Str(0, "ENDTAB");
  }
  g_.Str(0, "ENDSEC");
}

// Starts a new LINE entity, so it must come directly before the coordinates of each segment.
// Without the AutoCAD target only the layer is written, and only if layers are wanted.
void OrthoWriter::Head(const tagFIGHEAD& h) {
  g_.Str(0, "LINE");
  if (s_.AutoCad()) {
    // Layer "0" exists in every DXF drawing, so it needs no entry in the layer table.
    g_.Str(8, s_.layers ? layers_[h.layer] : std::string("0"));
    if (s_.WriteColors()) g_.Int(62, Color(h.color));
    if (s_.WriteLineTypes())
      g_.Str(6, h.lineType < 15 ? ltypes_[h.lineType] : std::string("CONTINUOUS"));
  } else if (s_.layers) {
    g_.Str(8, layers_[h.layer]);
  }
}

// Writes the picked figures as seen in one plane. Their points are moved to the reference point
// and mirrored by OrthoViewPoint in both passes, so the extents match the coordinates written
// later.
bool OrthoWriter::View(const OrthoView& v) {
  const int plane = Clamp(v.plane, 0, 4);
  // Extents of the picked figures in the view's plane (circles exactly by
  // their boxes, so the chord unit does not depend on itself).
  Box ext;
  std::array<bool, 256> used{};
  Chain c;
  for (const tagFIGREF& f : v.figures) {
    if (f.kind == FIG_CIRCLE) {
      const tagFIGCIRC* ci = doc_.m_Circles.Find(f.index);
      if (!ci || ci->head.state < 0) continue;
      const tagBCIRC a = NormalArc(ci->circ);
      // The chord points with a fine unit bound the arc closely enough.
      for (const tagBPOINT& p : OrthoArcPoints(a, std::max(a.r, GEO_TOL) * 0.01)) {
        const tagBPOINT q = OrthoViewPoint(p, v.ref, plane);
        ext.Add(q.x, q.y);
      }
      used[ci->head.layer] = used[ci->head.layer] || doc_.IsFigVisible(&ci->head);
      continue;
    }
    // The unit of 1 has no effect here: only circles use it, and they were dealt with above.
    if (!FigureChain(doc_, f.kind, f.index, 1, c)) continue;
    for (const tagBPOINT& p : c.pts) {
      const tagBPOINT q = OrthoViewPoint(p, v.ref, plane);
      ext.Add(q.x, q.y);
    }
    // Once marked, a layer stays marked. Lines mark theirs without the visibility test the other
    // kinds must pass.
    used[c.head->layer] = used[c.head->layer] || f.kind == FIG_LINE || doc_.IsFigVisible(c.head);
  }
  Names(used);
  Box limits = ext;
  if (!ext.Empty()) {
    const double dx = (ext.x1 - ext.x0) * 0.05, dy = (ext.y1 - ext.y0) * 0.05;
    limits = {ext.x0 - dx, ext.y0 - dy, ext.x1 + dx, ext.y1 + dy};
  }
  const double side = limits.Empty() ? 0 : std::max(limits.x1 - limits.x0, limits.y1 - limits.y0);
  // Chords are about a hundredth of the larger side, margin included: a box 200 wide has limits
  // 220 wide and a unit of 2.2. Without an area to measure, 1 is used.
  const double unit = side > 0 ? side / 100 : 1;

  Header(ext, nullptr, plane);
  Tables(limits, plane);
  g_.Str(0, "SECTION");
  g_.Str(2, "ENTITIES");
  const bool acad = s_.AutoCad();
  for (const tagFIGREF& f : v.figures) {
    if (!FigureChain(doc_, f.kind, f.index, unit, c)) continue;
    // Adding to k instead of subtracting from the unsigned size keeps the loop from wrapping on an
    // empty chain; n points give n - 1 lines.
    for (std::size_t k = 0; k + 1 < c.pts.size(); ++k) {
      const tagBPOINT a = OrthoViewPoint(c.pts[k], v.ref, plane);
      const tagBPOINT b = OrthoViewPoint(c.pts[k + 1], v.ref, plane);
      Head(*c.head);
      if (plane == kOrthoPlan) {
        g_.Real(10, X(a.x));
        g_.Real(20, X(a.y));
        g_.Real(11, X(b.x));
        g_.Real(21, X(b.y));
      } else if (plane == kOrthoFront || plane == kOrthoBack) {
        // In front and back views the horizontal axis is X and the vertical one Z. The constant Y
        // is written only for the AutoCAD target.
        g_.Real(10, X(a.x));
        if (acad) g_.Real(20, 0);
        g_.Real(30, X(a.y));
        g_.Real(11, X(b.x));
        if (acad) g_.Real(21, 0);
        g_.Real(31, X(b.y));
      } else {
        // In side views the horizontal axis is Y, and here X is the constant one.
        if (acad) g_.Real(10, 0);
        g_.Real(20, X(a.x));
        g_.Real(30, X(a.y));
        if (acad) g_.Real(11, 0);
        g_.Real(21, X(b.x));
        g_.Real(31, X(b.y));
      }
    }
  }
  g_.Str(0, "ENDSEC");
  // Write errors are not checked on the way; the writer is asked once at the end.
  return !g_.Failed();
}

bool OrthoWriter::Assembly() {
  const std::array<tagDXFASSEMBLYLAYER, 256> layers = OrthoAssemblyLayers(doc_, s_);
  std::array<bool, 256> used{};
  // Exactly the layers that ForEachAssemblyFigure lets through are named and listed; outData plays
  // no part here, unlike in Names.
  for (int i = 0; i < 256; ++i) used[i] = layers[i].state == 1 || layers[i].state == 3;
  written_ = used;
  layers_ = DxfLayerNames(doc_, o_, written_);

  // First pass: extents of the flat layers, heights of the stood-up ones
  // (circles measured with a fine unit of their own).
  Box ext;
  Range height;
  Chain c;
  // Flat layers alone set the box, and with it the limits and the chord unit; a stood-up layer
  // adds only the z of its assembled points.
  auto measure = [&](int kind, int index, double unit) {
    if (!FigureChain(doc_, kind, index, unit, c)) return;
    const tagDXFASSEMBLYLAYER& L = layers[c.head->layer];
    for (const tagBPOINT& p : c.pts) {
      if (L.state == 3) {
        double q[3];
        OrthoAssemble(L, p, q);
        height.Add(q[2]);
      } else {
        ext.Add(p.x, p.y);
      }
    }
  };
  ForEachAssemblyFigure(doc_, s_, layers, [&](int kind, int index) {
    double unit = 1;
    if (kind == FIG_CIRCLE) {
      const tagFIGCIRC* ci = doc_.m_Circles.Find(index);
      // The common unit is not known until the extents are, so each circle is measured with a
      // hundredth of its own radius, held above zero by the tolerance.
      unit = ci ? std::max(std::fabs(ci->circ.r), GEO_TOL) * 0.01 : 1;
    }
    measure(kind, index, unit);
  });
  Box limits = ext;
  if (!ext.Empty()) {
    const double dx = (ext.x1 - ext.x0) * 0.05, dy = (ext.y1 - ext.y0) * 0.05;
    limits = {ext.x0 - dx, ext.y0 - dy, ext.x1 + dx, ext.y1 + dy};
  }
  const double side = limits.Empty() ? 0 : std::max(limits.x1 - limits.x0, limits.y1 - limits.y0);
  const double unit = side > 0 ? side / 100 : 1;

  Header(ext, &height, kOrthoPlan);
  Tables(limits, kOrthoPlan);
  g_.Str(0, "SECTION");
  g_.Str(2, "ENTITIES");
  // The second pass uses the same walk and filter as the first, so it meets the same figures in
  // the same order.
  ForEachAssemblyFigure(doc_, s_, layers, [&](int kind, int index) {
    if (!FigureChain(doc_, kind, index, unit, c)) return;
    const tagDXFASSEMBLYLAYER& L = layers[c.head->layer];
    for (std::size_t k = 0; k + 1 < c.pts.size(); ++k) {
      Head(*c.head);
      // Stood-up segments carry all three coordinates. Flat ones omit z, which DXF readers take as
      // zero.
      if (L.state == 3) {
        double a[3], b[3];
        OrthoAssemble(L, c.pts[k], a);
        OrthoAssemble(L, c.pts[k + 1], b);
        g_.Real(10, X(a[0]));
        g_.Real(20, X(a[1]));
        g_.Real(30, X(a[2]));
        g_.Real(11, X(b[0]));
        g_.Real(21, X(b[1]));
        g_.Real(31, X(b[2]));
      } else {
        g_.Real(10, X(c.pts[k].x));
        g_.Real(20, X(c.pts[k].y));
        g_.Real(11, X(c.pts[k + 1].x));
        g_.Real(21, X(c.pts[k + 1].y));
      }
    }
  });
  g_.Str(0, "ENDSEC");
  return !g_.Failed();
}

// Runs the general DXF writer with its orthographic hook set to this module's sections. The view
// may be null only for an assembly.
bool WriteFile(CDrawDoc& doc, const std::filesystem::path& path, int mode, const OrthoSettings& s,
               const OrthoView* view, const DxfSaveSettings& save) {
  const DxfOptions& options = save.options;
  // Works on a copy, so the caller's hooks stay as they were. The lambda holds references to this
  // call's arguments and must not be called after the function returns.
  DxfWriteHooks hooks = save.hooks;
  hooks.orthographic = [&](CDrawDoc& d, int m, DxfGroupWriter& g) {
    return WriteOrthoSections(d, m, g, options, s, view);
  };
  DxfWriteParams params;
  params.mode = mode;
  params.figureDataOnly = false;
  // The file is always text, whatever the binary setting in the options says.
  params.binary = false;
  return WriteDxfFile(doc, path, params, options, hooks);
}

}  // namespace

// Values out of range are pulled in rather than refused, so a stored colour of 300 becomes 255 and
// a target of 7 becomes 1. Any non-zero switch counts as on.
OrthoSettings OrthoSettings::FromInts(const int dxf3[4], const int attr[5]) {
  OrthoSettings s;
  s.target = Clamp(dxf3[0], 0, 1);
  s.layers = dxf3[1] != 0;
  s.colors = dxf3[2] != 0;
  s.lineTypes = dxf3[3] != 0;
  s.planColor = Clamp(attr[0], 0, 255);
  s.planMarker = Clamp(attr[1], 0, 255);
  s.refLineType = Clamp(attr[2], 0, 255);
  s.elevColor = Clamp(attr[3], 0, 255);
  s.elevMarker = Clamp(attr[4], 0, 255);
  return s;
}

// Keeps the element order of FromInts, so the two must change together; switches come back as
// exactly 0 or 1.
void OrthoSettings::ToInts(int dxf3[4], int attr[5]) const {
  dxf3[0] = target;
  dxf3[1] = layers ? 1 : 0;
  dxf3[2] = colors ? 1 : 0;
  dxf3[3] = lineTypes ? 1 : 0;
  attr[0] = planColor;
  attr[1] = planMarker;
  attr[2] = refLineType;
  attr[3] = elevColor;
  attr[4] = elevMarker;
}

const char* OrthoSuffix(int plane) {
  static const char* const kSuffix[5] = {"_P", "_F", "_R", "_L", "_B"};
  return kSuffix[Clamp(plane, 0, 4)];
}

std::string OrthoViewFileName(const std::string& docPath, int plane) {
  std::filesystem::path p(docPath.empty() ? std::string("untitled") : docPath);
  // Only the last extension goes, and the suffix is added to the text, so inner dots survive:
  // "a.b.dat" for the front plane becomes "a.b_F.dxf".
  p.replace_extension();
  return p.string() + OrthoSuffix(plane) + ".dxf";
}

tagBPOINT OrthoViewPoint(const tagBPOINT& p, const tagBPOINT& ref, int plane) {
  tagBPOINT q{p.x - ref.x, p.y - ref.y};
  // Left and back are seen from the opposite side and come after right in the plane order, so they
  // are mirrored about the reference point: x 30 with the reference at 10 gives 20 from the right
  // and -20 from the left.
  if (plane > kOrthoRight) q.x = -q.x;
  return q;
}

// Splits the arc into equal chords about one unit long and adds the exact end point. Bad numbers
// or a zero sweep give an empty list.
std::vector<tagBPOINT> OrthoArcPoints(const tagBCIRC& arc, double unit) {
  std::vector<tagBPOINT> pts;
  const double sweep = std::min(std::fabs(arc.sweep), 360.0);
  const double r = std::fabs(arc.r);
  if (!std::isfinite(r) || !std::isfinite(sweep) || !std::isfinite(arc.start) || sweep <= 0) return pts;
  const double length = r * sweep * kRad;
  // For r 50, sweep 90 and unit 2.2 the arc is 78.5 long, which makes 35 chords. An unusable unit
  // asks for the minimum of 3.
  double nd = unit > 0 && std::isfinite(unit) ? std::floor(length / unit) : 3;
  // A bound on the work a tiny unit could ask for.
  nd = std::clamp(nd, 3.0, 100000.0);
  int n = static_cast<int>(nd);
  double step = sweep / n;
  // Keeps small arcs round: a full circle cut down to 3 chords gets 12 of 30 degrees. The last
  // chord takes what is left over, so a sweep of 100 gives points at 0, 30, 60 and 100.
  if (step > 30) {
    step = 30;
    n = std::max(1, static_cast<int>(std::floor(sweep / 30)));
  }
  pts.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i < n; ++i) {
    const double a = (arc.start + i * step) * kRad;
    pts.push_back({arc.cx + r * std::cos(a), arc.cy + r * std::sin(a)});
  }
  // Computed from the sweep, not from the steps, so the chain ends at the arc's own end however
  // the steps came out.
  const double e = (arc.start + sweep) * kRad;
  pts.push_back({arc.cx + r * std::cos(e), arc.cy + r * std::sin(e)});
  return pts;
}

// Decides for each layer whether it is skipped, drawn flat or stood up, and gathers the marks and
// the reference line that place it. Reference lines are collected before the marks are read,
// because a plan mark counts only on a layer that has one.
std::array<tagDXFASSEMBLYLAYER, 256> OrthoAssemblyLayers(const CDrawDoc& doc,
                                                          const OrthoSettings& s) {
  std::array<tagDXFASSEMBLYLAYER, 256> layers{};
  std::array<bool, 256> inUse{};
  auto use = [&](const tagFIGHEADS& h) {
    if (h.state >= 0) inUse[h.layer] = true;
  };
  for (int i = 0, n = doc.m_Lines.Count(); i < n; ++i) use(doc.m_Lines[i].head);
  for (int i = 0, n = doc.m_Polylines.Count(); i < n; ++i) use(doc.m_Polylines[i].head);
  for (int i = 0, n = doc.m_Circles.Count(); i < n; ++i) use(doc.m_Circles[i].head);
  for (int i = 0, n = doc.m_Ellipses.Count(); i < n; ++i) use(doc.m_Ellipses[i].head);
  for (int i = 0, n = doc.m_Curves.Count(); i < n; ++i) use(doc.m_Curves[i].head);
  for (int i = 0, n = doc.m_Marks.Count(); i < n; ++i) use(doc.m_Marks[i].head);
  // A layer starts at 1 if it is shown and holds a live figure, marks included. An elevation mark
  // and a plan mark add one each, which makes 3.
  for (int i = 0; i < 256; ++i) layers[i].state = inUse[i] && doc.IsLayerShown(i) ? 1 : 0;

  // The last live reference line of each layer.
  std::array<int, 256> refLine;
  refLine.fill(-1);
  for (int i = 0, n = doc.m_Lines.Count(); i < n; ++i) {
    const tagFIGLINE& l = doc.m_Lines[i];
    if (!LiveLine(doc, l)) continue;
    if (l.head.color == s.planColor && l.head.lineType == s.refLineType) refLine[l.head.layer] = i;
  }
  for (int i = 0, n = doc.m_Marks.Count(); i < n; ++i) {
    const tagFIGMARK& m = doc.m_Marks[i];
    if (m.head.state < 0) continue;
    tagDXFASSEMBLYLAYER& L = layers[m.head.layer];
    if (L.state == 0) continue;
    if (m.head.color == s.elevColor && m.kind == s.elevMarker) {
      ++L.state;
      L.elevation = m.pos;
    } else if (m.head.color == s.planColor && m.kind == s.planMarker && refLine[m.head.layer] >= 0) {
      ++L.state;
      L.plan = m.pos;
      L.referenceIndex = refLine[m.head.layer];
      const tagBLINE& r = doc.m_Lines[L.referenceIndex].line;
      const tagBPOINT ends[2] = {r.p1, r.p2};
      const int near = GeoNearestPointIndex(&m.pos, ends, 2);
      // Turns the line so that it starts at the end nearer the plan mark, since its direction
      // decides which way the elevation runs. For a line from (0,0) to (10,0) with the mark at
      // (9,0), the direction becomes 180 degrees.
      L.reference = near == 1 ? tagBLINE{r.p2, r.p1} : r;
    }
  }
  return layers;
}

// Distance right of the elevation mark becomes distance along the reference line from the plan
// mark, and distance above it becomes height. With elevation (100,50), plan (10,20) and a line at
// 90 degrees, the point (130,75) lands at (10,50,25). Only meaningful for a layer whose marks and
// reference line are filled in.
void OrthoAssemble(const tagDXFASSEMBLYLAYER& L, const tagBPOINT& p, double out[3]) {
  const double angle = GeoLineAngle(&L.reference) * kRad;
  const double u = p.x - L.elevation.x;
  out[0] = L.plan.x + u * std::cos(angle);
  out[1] = L.plan.y + u * std::sin(angle);
  out[2] = p.y - L.elevation.y;
}

bool WriteOrthoSections(CDrawDoc& doc, int mode, DxfGroupWriter& g, const DxfOptions& options,
                        const OrthoSettings& s, const OrthoView* view) {
  OrthoWriter w(doc, g, options, s);
  // View mode without a view fails before anything is written, as does a mode that is neither of
  // the two.
  if (mode == DXF_WRITE_VIEW) return view && w.View(*view);
  if (mode == DXF_WRITE_ASSEMBLY) return w.Assembly();
  return false;
}

bool WriteOrthoViewFile(CDrawDoc& doc, const std::filesystem::path& path, const OrthoView& view,
                        const OrthoSettings& s, const DxfSaveSettings& save) {
  return WriteFile(doc, path, DXF_WRITE_VIEW, s, &view, save);
}

bool WriteOrthoAssemblyFile(CDrawDoc& doc, const std::filesystem::path& path,
                            const OrthoSettings& s, const DxfSaveSettings& save) {
  return WriteFile(doc, path, DXF_WRITE_ASSEMBLY, s, nullptr, save);
}

}  // namespace tv
