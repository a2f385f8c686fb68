/*
 * Writes a drawing document as DXF, in text or binary groups, through a byte sink. The writer
 * first settles the scale, layer names, line type names and colour numbers, then writes the
 * sections in file order, with its section methods sharing those tables and one group writer.
 * Coordinates are multiplied by the display scale on their way out, angles are not. Curves and
 * ellipses become point lists, solid fills become SOLIDs, circles or wide polylines, and
 * dimensions become temporary primitives that a checkpoint takes back. Failures are checked
 * between steps and end the run with false, and the file-level functions commit the target file
 * only after a complete write.
 */
#include "cad/formats/dxf/dxf_write.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>

#include "cad/engine/annotation_draw.h"
#include "cad/engine/pick_list.h"
#include "cad/formats/dxf/dxf_options.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/formats/dxf/dxf_write_groups.h"
#include "cad/formats/dxf/dxf_write_names.h"
#include "cad/formats/format_settings.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/entity_checkpoint.h"
#include "common/geometry/geo_textbox.h"
#include "common/geometry/paper.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "platform/mbcs.h"

namespace tv {
namespace {

constexpr double kRad = 1.0 / GEO_DEG_PER_RAD;

// ---- solid fills as SOLID entities ----------------------------------------------------------

struct Seg {
  double x1, y1, x2, y2;
};

// The straight and arc edges of an outline as segments (arcs in steps of
// at most 5 degrees).
std::vector<Seg> OutlineSegments(const HatchOutline& outline) {
  // Whole-circle outlines that Solid cannot write as a disc or ring also come through here, so an
  // arc may close on itself.
  std::vector<Seg> segs;
  for (const HatchOutlineEdge& e : outline.edges) {
    if (!e.arc) {
      segs.push_back({e.line.p1.x, e.line.p1.y, e.line.p2.x, e.line.p2.y});
      continue;
    }
    const tagBCIRC& c = e.circ;
    double sweep = std::fabs(c.sweep);
    // An arc with a radius or sweep that is not finite is left out, since the step count below
    // could not be computed from it.
    if (!std::isfinite(sweep) || !std::isfinite(c.r)) continue;
    if (sweep > 360) sweep = 360;
    // At least two steps, so that even a short arc keeps a point off its chord: a sweep of 7
    // degrees gives 2 steps of 3.5, a sweep of 90 gives 18 steps of 5. The sign of the sweep only
    // sets the direction of travel.
    const int n = std::max(2, static_cast<int>(std::ceil(sweep / 5.0)));
    const double dir = c.sweep < 0 ? -1.0 : 1.0;
    double px = c.cx + c.r * std::cos(c.start * kRad);
    double py = c.cy + c.r * std::sin(c.start * kRad);
    for (int i = 1; i <= n; ++i) {
      const double a = (c.start + dir * sweep * i / n) * kRad;
      const double qx = c.cx + c.r * std::cos(a), qy = c.cy + c.r * std::sin(a);
      segs.push_back({px, py, qx, qy});
      px = qx;
      py = qy;
    }
  }
  return segs;
}

// The even-odd inside of the segments as trapezoids between the heights
// of their end points: each quadrilateral as (bottom left, bottom right,
// top left, top right), the order of a SOLID's four corners.
template <class Out>
void FillTrapezoids(const std::vector<Seg>& segs, Out out) {
  // The end heights cut the outline into bands, and in each band the crossing edges are paired
  // from left to right. For a square from 0 to 10 with a square hole from 3 to 7 the heights are
  // 0, 3, 7 and 10. The middle band has crossings at x 0, 3, 7 and 10, which pair to 0-3 and 7-10
  // and leave the hole open.
  std::vector<double> ys;
  ys.reserve(segs.size() * 2);
  for (const Seg& s : segs) {
    // One value that is not finite drops the whole fill before anything is handed out. A NaN among
    // the heights would also break the ordering that the sort below relies on.
    if (!std::isfinite(s.x1) || !std::isfinite(s.y1) || !std::isfinite(s.x2) ||
        !std::isfinite(s.y2))
      return;
    ys.push_back(s.y1);
    ys.push_back(s.y2);
  }
  std::sort(ys.begin(), ys.end());
  // Heights closer than 1e-9 count as one, so rounding differences between edges that meet do not
  // produce sliver bands.
  ys.erase(std::unique(ys.begin(), ys.end(),
                       [](double a, double b) { return std::fabs(a - b) <= 1e-9; }),
           ys.end());
  struct Cross {
    double xm, x0, x1;
  };
  std::vector<Cross> cross;
  for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
    const double y0 = ys[k], y1 = ys[k + 1];
    if (y1 - y0 <= 1e-9) continue;
    const double ym = (y0 + y1) / 2;
    cross.clear();
    for (const Seg& s : segs) {
      const double lo = std::min(s.y1, s.y2), hi = std::max(s.y1, s.y2);
      // Edges are tested at the middle of the band, so one that merely touches the band's border
      // is not counted. Level edges are skipped because xAt divides by their height difference;
      // their ends have already served as band heights.
      if (hi - lo <= 1e-9 || lo > ym || hi < ym) continue;
      const auto xAt = [&](double y) { return s.x1 + (s.x2 - s.x1) * (y - s.y1) / (s.y2 - s.y1); };
      cross.push_back({xAt(ym), xAt(y0), xAt(y1)});
    }
    std::sort(cross.begin(), cross.end(), [](const Cross& a, const Cross& b) { return a.xm < b.xm; });
    // Pairs of crossings are the even-odd rule: inside begins at the first of a pair and ends at
    // the second. A crossing left without a partner, as from an outline that is not closed, draws
    // nothing.
    for (std::size_t i = 0; i + 1 < cross.size(); i += 2) {
      const Cross& a = cross[i];
      const Cross& b = cross[i + 1];
      if (b.xm - a.xm <= 1e-9) continue;
      const tagBPOINT q[4] = {{a.x0, y0}, {b.x0, y0}, {a.x1, y1}, {b.x1, y1}};
      out(q);
    }
  }
}

// ---- the writer ------------------------------------------------------------------------------

// A text as a TEXT value: "%%" followed by a letter or a third '%' is a
// control sequence there ("%%c" diameter, "%%d" degree, "%%%" percent ...),
// so every '%' the text has before another '%' is written as "%%%".  No
// CP932 trail byte is a '%'.
std::string DxfEscapePercents(const std::string& text) {
  if (text.find("%%") == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The text A%%c becomes A%%%%c: the first percent sign is followed by another and turns into
    // three, the second is followed by c and stays single. A reader then takes %%% as one percent
    // sign and the remaining %c as plain characters.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') out += "%%%";
    else out += text[i];
  }
  return out;
}

// Holds references to everything it is given, so it must not outlive the call that made it. Run is
// the one entry, and the other methods rely on the tables that Run fills before the first section.
class Writer {
 public:
  Writer(CDrawDoc& doc, const DxfWriteParams& p, const DxfOptions& o, const DxfWriteHooks& h,
         DxfGroupWriter& g)
      : doc_(doc), p_(p), o_(o), h_(h), g_(g) {}

  bool Run();

 private:
  // Shown-only filter and width rule.
  bool Shown(const tagFIGHEADS& head) const { return !shownOnly_ || doc_.IsFigVisible(&head); }
  // A pixel width other than 0 takes precedence over the millimetre width of the same number. An
  // entity is left out when its width number is outside the table or when the width found is not
  // above 0.
  bool HasWidth(const tagFIGHEAD& head) const {
    const int w = head.lineWidth;
    if (w < 0 || w >= DOC_WIDTHS) return false;
    const double v = doc_.m_WidthPx[static_cast<std::size_t>(w)] != 0
                         ? doc_.m_WidthPx[static_cast<std::size_t>(w)]
                         : doc_.m_WidthMm[static_cast<std::size_t>(w)];
    return v > 0;
  }
  // The full test for lines, point lists, circles and hatches. Points and Texts apply only the
  // state and visibility parts, so marks and texts are written whatever their width number says.
  bool Written(const tagFIGHEAD& head) const {
    return head.state >= 0 && Shown(head) && HasWidth(head);
  }
  const std::string& Layer(int layer) const { return layers_[static_cast<std::size_t>(layer & 255)]; }
  int Color(int index) const { return colours_[static_cast<std::size_t>(index & 255)]; }
  // Numbers outside 0 to 14 fall back to a continuous line. The fallback string is static because
  // the method returns a reference.
  const std::string& LineType(int n) const {
    static const std::string kCont = "CONTINUOUS";
    return n >= 0 && n < 15 ? ltypes_[static_cast<std::size_t>(n)] : kCont;
  }
  // The groups shared by most drawn entities. The caller must have written the entity's group 0
  // first, since that group starts a new record.
  void Common(const tagFIGHEAD& head) {
    g_.Str(8, Layer(head.layer));
    g_.Int(62, Color(head.color));
    g_.Str(6, LineType(head.lineType));
  }
  void Progress(const char* caption, int step) { doc_.StatusProgress(caption, step); }
  // From document units to file units. Angles and width ratios must not pass through here, and the
  // text methods below TextLine receive positions that are already scaled.
  double X(double v) const { return v * s_; }

  void LayerFilter();
  void Header();
  void Tables();
  bool Blocks();
  bool Entities();
  void HatchInserts();
  void Lines();
  void PointLists();
  void PointList(const tagFIGHEAD& head, const tagBPOINT* pts, std::size_t n);
  void Circles();
  void Points();
  void Solids();
  void Solid(const tagFIGHATCH& h, int index);
  bool Texts();
  void Text(const tagFIGTEXT& t, const tagTEXTFORMAT& f);
  void TextLine(const tagFIGHEADS& head, const tagTEXTFORMAT& f, double angle, bool vertical,
                const std::string& line, tagBPOINT start, const tagBPOINT& halfAdv,
                const tagBPOINT& fullAdv);
  void TextEntity(const tagFIGHEADS& head, int style, const tagBPOINT& at, double h, double ratio,
                  double angle, const std::string& text);

  CDrawDoc& doc_;
  const DxfWriteParams& p_;
  const DxfOptions& o_;
  const DxfWriteHooks& h_;
  DxfGroupWriter& g_;
  double s_ = 1.0;
  bool shownOnly_ = false;
  bool fullFile_ = true;
  std::array<bool, 256> written_{};
  std::array<std::string, 256> layers_;
  std::array<std::string, 15> ltypes_;
  std::array<int, 256> colours_{};  // DXF number of each own colour
  // Header leaves the paper here rather than the drawing's extents, and Tables builds its view
  // from that, so Header has to run first.
  tagBPOINT extMin_{0, 0}, extMax_{0, 0};
  std::vector<int> hatchBlocks_;  // block number of each hatch, 0 none
};

// The order of the setup matters: LayerFilter reads shownOnly_, and DxfLayerNames needs the
// written_ flags that LayerFilter sets. A display scale that is zero, negative or not finite is
// replaced by 1, so the file never collapses to a point.
bool Writer::Run() {
  s_ = doc_.m_dDisplayScale;
  if (!std::isfinite(s_) || s_ <= 0) s_ = 1.0;
  shownOnly_ = o_.outputLayer != 0;
  fullFile_ = !p_.figureDataOnly;
  ltypes_ = DxfLineTypeNames(o_);
  colours_ = DxfColorNumbers(doc_, o_.outColor16 != 0);
  LayerFilter();
  layers_ = DxfLayerNames(doc_, o_, written_);

  // The orthographic export writes its own sections with this writer.
  if (p_.mode != DXF_WRITE_DRAWING) {
    if (!h_.orthographic) return false;
    g_.Sentinel();
    if (!h_.orthographic(doc_, p_.mode, g_)) return false;
    g_.Str(0, "EOF");
    return g_.Flush();
  }
  // HEADER, TABLES and BLOCKS, except for figure data only in text,
  // which is the ENTITIES section alone.
  if (!(p_.figureDataOnly && !p_.binary)) {
    g_.Sentinel();
    Header();
    Tables();
    if (fullFile_ && !Blocks()) return false;
  }
  if (g_.Failed()) return false;
  if (!Entities()) return false;
  g_.Str(0, "EOF");
  return g_.Flush();
}

// Which layers the LAYER table holds: with "DXF_OutData" only layers an
// entity lies on (a shown one with the shown-only flag); with the
// shown-only flag only shown layers of shown groups.
void Writer::LayerFilter() {
  // One entity is enough to mark a layer, so entities on a layer already marked are passed over
  // without another visibility test.
  std::array<bool, 256> used{};
  if (o_.outData) {
    auto mark = [&](const auto& store) {
      const int n = store.Count();
      for (int i = 0; i < n; ++i) {
        const tagFIGHEADS& head = store[i].head;
        if (head.state < 0 || used[head.layer]) continue;
        if (shownOnly_ && !doc_.IsFigVisible(&head)) continue;
        used[head.layer] = true;
      }
    };
    {
      const int n = doc_.m_Lines.Count();
      for (int i = 0; i < n; ++i) {
        const tagFIGLINE& l = doc_.m_Lines[i];
        if (l.head.state < 0 || used[l.head.layer]) continue;
        if (shownOnly_ && !doc_.IsFigVisible(&l.head)) continue;
        used[l.head.layer] = true;
      }
    }
    mark(doc_.m_Polylines);
    mark(doc_.m_Circles);
    mark(doc_.m_Ellipses);
    mark(doc_.m_Marks);
    mark(doc_.m_Texts);
    mark(doc_.m_Dims);
    mark(doc_.m_AngDims);
    mark(doc_.m_Leaders);
    mark(doc_.m_Balloons);
    mark(doc_.m_Hatches);
    mark(doc_.m_Curves);
  }
  // The two options narrow the set together: with both on, a layer must be used and shown. With
  // neither, all 256 layers go into the table.
  for (int i = 0; i < 256; ++i) {
    bool pass = true;
    if (o_.outData && !used[static_cast<std::size_t>(i)]) pass = false;
    if (shownOnly_ && !doc_.IsLayerShown(i)) pass = false;
    written_[static_cast<std::size_t>(i)] = pass;
  }
}

void Writer::Header() {
  Progress("HEADER SECTION", 1);
  // The extents of every entity, taken without leaving them in the document.
  const tagBPOINT keepMin = doc_.m_ExtMin, keepMax = doc_.m_ExtMax;
  // This call puts its result into the document's own extents, which is why they are saved before
  // it and restored after it.
  doc_.ApplyToAllFigs(BULK_EXTENTS, 0, 0);
  extMin_ = doc_.m_ExtMin;
  extMax_ = doc_.m_ExtMax;
  doc_.m_ExtMin = keepMin;
  doc_.m_ExtMax = keepMax;
  // The comparisons are negated so that a NaN fails them as well as a minimum above its maximum.
  // In both cases the header gets 0,0 for both corners.
  if (!(extMin_.x <= extMax_.x) || !(extMin_.y <= extMax_.y)) extMin_ = extMax_ = {0, 0};

  g_.Str(0, "SECTION");
  g_.Str(2, "HEADER");
  if (o_.acadVer || g_.Binary()) {
    g_.Str(9, "$ACADVER");
    g_.Str(1, "AC1009");
  }
  g_.Str(9, "$DWGCODEPAGE");
  g_.Str(3, "ANSI_932");
  g_.Str(9, "$EXTMIN");
  g_.Real(10, X(extMin_.x));
  g_.Real(20, X(extMin_.y));
  g_.Str(9, "$EXTMAX");
  g_.Real(10, X(extMax_.x));
  g_.Real(20, X(extMax_.y));
  // The limits are the paper; from here on the paper also stands for the
  // extents (the view of the VPORT table).
  tagBLINE paper{};
  PaperGetSize(doc_.m_nPaper, &paper);
  g_.Str(9, "$LIMMIN");
  g_.Real(10, X(paper.p1.x));
  g_.Real(20, X(paper.p1.y));
  g_.Str(9, "$LIMMAX");
  g_.Real(10, X(paper.p2.x));
  g_.Real(20, X(paper.p2.y));
  extMin_ = paper.p1;
  extMax_ = paper.p2;
  // All coordinates grow by s_, and the line type scale carries the same factor, so that a reader
  // enlarges the dash lengths along with the drawing.
  g_.Str(9, "$LTSCALE");
  g_.Real(40, s_);
  g_.Str(0, "ENDSEC");
}

void Writer::Tables() {
  Progress("TABLES SECTION", 2);
  g_.Str(0, "SECTION");
  g_.Str(2, "TABLES");

  g_.Str(0, "TABLE");
  g_.Str(2, "APPID");
  g_.Int(70, 1);
  g_.Str(0, "APPID");
  g_.Str(2, "Tevara7");
  g_.Int(70, 0);
  g_.Str(0, "ENDTAB");

  g_.Str(0, "TABLE");
  g_.Str(2, "VPORT");
  g_.Int(70, 2);
  g_.Str(0, "VPORT");
  g_.Str(2, "*ACTIVE");
  g_.Int(70, 0);
  g_.Real(10, 0);
  g_.Real(20, 0);
  g_.Real(11, 1);
  g_.Real(21, 1);
  // The view is centred on the paper that Header left in extMin_ and extMax_. A paper from 0,0 to
  // 420,297 at scale 2 gives the centre 420,297 and the height 594 in group 40.
  g_.Real(12, (extMin_.x + extMax_.x) * s_ * 0.5);
  g_.Real(22, (extMin_.y + extMax_.y) * s_ * 0.5);
  g_.Real(13, 0);
  g_.Real(23, 0);
  g_.Real(14, 1);
  g_.Real(24, 1);
  g_.Real(15, 0);
  g_.Real(25, 0);
  g_.Real(16, 0);
  g_.Real(26, 0);
  g_.Real(36, 1);
  g_.Real(17, 1);
  g_.Real(27, 0);
  g_.Real(37, 0);
  g_.Real(40, extMax_.y * s_);
  g_.Real(41, 1.5);
  g_.Real(42, 50);
  g_.Real(43, 0);
  g_.Real(44, 0);
  g_.Real(50, 0);
  g_.Real(51, 0);
  g_.Int(71, 0);
  g_.Int(72, 100);
  g_.Int(73, 1);
  g_.Int(74, 1);
  g_.Int(75, 0);
  g_.Int(76, 0);
  g_.Int(77, 0);
  g_.Int(78, 0);
  g_.Str(0, "ENDTAB");

  DxfWriteLineTypeTable(g_, doc_, ltypes_);

  DxfWriteLayerTable(g_, layers_, written_);

  g_.Str(0, "TABLE");
  g_.Str(2, "STYLE");
  g_.Int(70, 2);
  // The position in this list is what TextEntity receives as its style: 0 for ordinary text, 1 for
  // the double-byte runs of a vertical column.
  for (int n = 0; n < 2; ++n)
    DxfWriteStyleEntry(g_, o_.style[static_cast<std::size_t>(n)], n == 0 ? 0 : 4, "extfont.shx");
  g_.Str(0, "ENDTAB");
  g_.Str(0, "ENDSEC");
}

// One block "H<n>" per patterned hatch that has pattern lines.
bool Writer::Blocks() {
  Progress("BLOCKS SECTION", 3);
  g_.Str(0, "SECTION");
  g_.Str(2, "BLOCKS");
  const int nh = doc_.m_Hatches.Count();
  hatchBlocks_.assign(static_cast<std::size_t>(nh), 0);
  int block = 0;
  std::vector<tagBLINE> lines;
  // Without the hook that supplies pattern lines no block is written, and HatchInserts then finds
  // only zeros. A hook that returns false ends the whole write.
  for (int i = 0; i < nh && h_.exportHooks.hatchLines; ++i) {
    const tagFIGHATCH& h = doc_.m_Hatches[i];
    if (!Written(h.head) || h.pattern == HATCH_SOLID) continue;
    lines.clear();
    if (!h_.exportHooks.hatchLines(doc_, i, &lines)) return false;
    if (lines.empty()) continue;
    // Only hatches that gave lines use up a number. With a solid hatch followed by two patterned
    // ones the entries are 0, 1 and 2, and the blocks are H1 and H2.
    hatchBlocks_[static_cast<std::size_t>(i)] = ++block;
    // The hatch is looked up again because the hook was handed the document and the earlier
    // reference may no longer hold.
    const tagFIGHATCH& hh = doc_.m_Hatches[i];
    g_.Str(0, "BLOCK");
    g_.Str(8, "0");
    g_.Str(2, "H" + std::to_string(block));
    g_.Int(70, 64);
    // The block's base point is 0,0 and its lines keep their drawing coordinates. HatchInserts
    // places the block at 0,0 to match, so the two must change together.
    g_.Real(10, 0);
    g_.Real(20, 0);
    g_.Str(3, "H" + std::to_string(block));
    for (const tagBLINE& l : lines) {
      g_.Str(0, "LINE");
      Common(hh.head);
      g_.Real(10, X(l.p1.x));
      g_.Real(20, X(l.p1.y));
      g_.Real(11, X(l.p2.x));
      g_.Real(21, X(l.p2.y));
    }
    g_.Str(0, "ENDBLK");
    g_.Str(8, "0");
    if (g_.Failed()) return false;
  }
  g_.Str(0, "ENDSEC");
  return !g_.Failed();
}

bool Writer::Entities() {
  Progress("ENTITIES SECTION", 5);
  g_.Str(0, "SECTION");
  g_.Str(2, "ENTITIES");
  if (fullFile_) HatchInserts();
  // Dimensions, leaders and balloons (and, for figure data only, hatches)
  // as temporary primitives; they go when the checkpoint ends.
  EntityCheckpoint cp(doc_);
  // In a full file the patterned hatches are already there as INSERTs, so they are not requested
  // here; with the hatch flag set they would appear twice. The loops that follow read the
  // document's stores, temporary primitives included, and must therefore stay inside the
  // checkpoint's lifetime.
  if (!AddExportPrimitives(cp, shownOnly_ ? 1 : 0, fullFile_ ? 0u : EXPORT_HATCHES, 0,
                           h_.exportHooks))
    return false;
  Progress("ENTITIES SECTION", 6);
  Lines();
  if (g_.Failed()) return false;
  Progress("ENTITIES SECTION", 7);
  PointLists();
  if (g_.Failed()) return false;
  Progress("ENTITIES SECTION", 8);
  Circles();
  if (g_.Failed()) return false;
  Progress("ENTITIES SECTION", 9);
  Points();
  Solids();
  if (g_.Failed()) return false;
  Progress("ENTITIES SECTION", 10);
  if (!Texts()) return false;
  g_.Str(0, "ENDSEC");
  return !g_.Failed();
}

void Writer::HatchInserts() {
  for (std::size_t i = 0; i < hatchBlocks_.size(); ++i) {
    if (hatchBlocks_[i] == 0) continue;
    const tagFIGHATCH& h = doc_.m_Hatches[static_cast<int>(i)];
    g_.Str(0, "INSERT");
    g_.Str(8, Layer(h.head.layer));
    g_.Str(2, "H" + std::to_string(hatchBlocks_[i]));
    g_.Real(10, 0);
    g_.Real(20, 0);
  }
}

void Writer::Lines() {
  const int n = doc_.m_Lines.Count();
  for (int i = 0; i < n; ++i) {
    const tagFIGLINE& l = doc_.m_Lines[i];
    if (!Written(l.head)) continue;
    if (GeoPointsEqual(&l.line.p1, &l.line.p2)) continue;
    g_.Str(0, "LINE");
    Common(l.head);
    g_.Real(10, X(l.line.p1.x));
    g_.Real(20, X(l.line.p1.y));
    g_.Real(11, X(l.line.p2.x));
    g_.Real(21, X(l.line.p2.y));
  }
}

// An open list of 4 points gives one POLYLINE with 4 vertices, or 3 separate LINEs without the
// polyline option. Fewer than two points write nothing, which also protects the access to the
// first and last point.
void Writer::PointList(const tagFIGHEAD& head, const tagBPOINT* pts, std::size_t n) {
  if (n < 2) return;
  if (o_.polyline) {
    g_.Str(0, "POLYLINE");
    Common(head);
    // Group 66 announces that VERTEX records follow, and they run until SEQEND. The zeros in
    // groups 10 and 20 are placeholders, not a position.
    g_.Int(66, 1);
    g_.Real(10, 0);
    g_.Real(20, 0);
    // A list that returns to its start is flagged as closed. The repeated last point is still
    // written, so a square stored as 5 points gives 5 vertices.
    if (std::fabs(pts[0].x - pts[n - 1].x) <= GEO_TOL && std::fabs(pts[0].y - pts[n - 1].y) <= GEO_TOL)
      g_.Int(70, 1);
    const std::string& layer = Layer(head.layer);
    for (std::size_t k = 0; k < n; ++k) {
      g_.Str(0, "VERTEX");
      g_.Str(8, layer);
      g_.Real(10, X(pts[k].x));
      g_.Real(20, X(pts[k].y));
    }
    g_.Str(0, "SEQEND");
    g_.Str(8, layer);
    return;
  }
  for (std::size_t k = 0; k + 1 < n; ++k) {
    g_.Str(0, "LINE");
    Common(head);
    g_.Real(10, X(pts[k].x));
    g_.Real(20, X(pts[k].y));
    g_.Real(11, X(pts[k + 1].x));
    g_.Real(21, X(pts[k + 1].y));
  }
}

void Writer::PointLists() {
  for (int i = 0, n = doc_.m_Polylines.Count(); i < n; ++i) {
    const tagFIGPOLY& p = doc_.m_Polylines[i];
    if (!Written(p.head)) continue;
    PointList(p.head, p.points.data(), FigArrayCount(p.nPoints, p.points));
  }
  for (int i = 0, n = doc_.m_Ellipses.Count(); i < n; ++i) {
    const tagFIGELLIPSE& e = doc_.m_Ellipses[i];
    if (!Written(e.head)) continue;
    const EllipseChain chain = EllipseOutline(e);
    PointList(e.head, chain.data(), chain.size());
  }
  for (int i = 0, n = doc_.m_Curves.Count(); i < n; ++i) {
    const tagFIGCURVE& c = doc_.m_Curves[i];
    if (!Written(c.head)) continue;
    PointList(c.head, c.computed.data(), FigArrayCount(c.nComputed, c.computed));
  }
}

void Writer::Circles() {
  for (int i = 0, n = doc_.m_Circles.Count(); i < n; ++i) {
    const tagFIGCIRC& c = doc_.m_Circles[i];
    if (!Written(c.head)) continue;
    // Works on a copy, because the radius and angles are normalised below and the document must
    // stay as it is.
    tagBCIRC a = c.circ;
    if (!std::isfinite(a.r) || std::fabs(a.r) < GEO_TOL || std::fabs(a.sweep) < GEO_TOL) continue;
    a.r = std::fabs(a.r);
    // A DXF arc runs counter-clockwise from group 50 to group 51, so a clockwise arc is described
    // from its other end. Start 90 with sweep -30 becomes start 60 with sweep 30, written as 60
    // and 90.
    if (a.sweep < 0) {
      a.start += a.sweep;
      a.sweep = -a.sweep;
    }
    if (a.sweep >= 360) {
      g_.Str(0, "CIRCLE");
      Common(c.head);
      g_.Real(10, X(a.cx));
      g_.Real(20, X(a.cy));
      g_.Real(40, X(a.r));
      continue;
    }
    const double end = a.start + a.sweep;
    // A sweep can be so small that both angles print as the same text, and a reader could no
    // longer tell the arc from a whole circle. Its chord is written as a LINE instead. Binary
    // files store the numbers unrounded and skip this test.
    if (!g_.Binary() && g_.RealText(a.start) == g_.RealText(end)) {
      g_.Str(0, "LINE");
      Common(c.head);
      g_.Real(10, X(a.cx + a.r * std::cos(a.start * kRad)));
      g_.Real(20, X(a.cy + a.r * std::sin(a.start * kRad)));
      g_.Real(11, X(a.cx + a.r * std::cos(end * kRad)));
      g_.Real(21, X(a.cy + a.r * std::sin(end * kRad)));
      continue;
    }
    g_.Str(0, "ARC");
    Common(c.head);
    g_.Real(10, X(a.cx));
    g_.Real(20, X(a.cy));
    g_.Real(40, X(a.r));
    g_.Real(50, a.start);
    g_.Real(51, end);
  }
}

void Writer::Points() {
  // With a positive radius in this option, marks are written as circles of that size, which is in
  // document units and scaled like any length. Otherwise they become POINT entities.
  const double r = o_.circToPoint;
  for (int i = 0, n = doc_.m_Marks.Count(); i < n; ++i) {
    const tagFIGMARK& m = doc_.m_Marks[i];
    if (m.head.state < 0 || !Shown(m.head)) continue;
    if (r > 0 && std::isfinite(r)) {
      g_.Str(0, "CIRCLE");
      g_.Str(8, Layer(m.head.layer));
      g_.Int(62, Color(m.head.color));
      g_.Str(6, "CONTINUOUS");
      g_.Real(10, X(m.pos.x));
      g_.Real(20, X(m.pos.y));
      g_.Real(40, X(r));
      continue;
    }
    g_.Str(0, "POINT");
    g_.Str(8, Layer(m.head.layer));
    g_.Int(62, Color(m.head.color));
    g_.Real(10, X(m.pos.x));
    g_.Real(20, X(m.pos.y));
  }
}

void Writer::Solids() {
  for (int i = 0, n = doc_.m_Hatches.Count(); i < n; ++i) {
    const tagFIGHATCH& h = doc_.m_Hatches[i];
    if (h.pattern != HATCH_SOLID || !Written(h.head)) continue;
    Solid(h, i);
  }
}

void Writer::Solid(const tagFIGHATCH& h, int index) {
  HatchOutline outline;
  // A hatch whose outline is empty or cannot be built is left out, and the rest of the file is
  // still written.
  try {
    if (BuildHatchOutlineOf(doc_, index, &outline) <= 0) return;
  } catch (const std::exception&) {
    return;
  }
  const auto full = [](const HatchOutlineEdge& e) {
    return e.arc && std::fabs(e.circ.sweep) >= 360 - GEO_TOL && std::fabs(e.circ.r) > GEO_TOL;
  };
  std::vector<const HatchOutlineEdge*> circles;
  int straight = 0;
  for (const HatchOutlineEdge& e : outline.edges) {
    if (full(e)) circles.push_back(&e);
    else if (!e.arc) ++straight;
  }
  // An outline of a single edge that is a whole circle. Together with the ring below, it can be
  // written exactly instead of being cut into trapezoids.
  const bool disc = outline.edges.size() == 1 && circles.size() == 1;
  // A ring: two whole circles about one centre joined by at most two
  // straight bridge edges.
  const bool ring = circles.size() == 2 && straight <= 2 &&
                    outline.edges.size() == circles.size() + static_cast<std::size_t>(straight) &&
                    std::fabs(circles[0]->circ.cx - circles[1]->circ.cx) <= GEO_TOL &&
                    std::fabs(circles[0]->circ.cy - circles[1]->circ.cy) <= GEO_TOL;
  if (disc || ring) {
    const tagBCIRC& c1 = circles[0]->circ;
    const double r1 = std::fabs(c1.r);
    // Without the polyline option only the one or two circles are written, as outlines without a
    // filling.
    if (!o_.polyline) {
      for (const HatchOutlineEdge* e : circles) {
        g_.Str(0, "CIRCLE");
        Common(h.head);
        g_.Real(10, X(e->circ.cx));
        g_.Real(20, X(e->circ.cy));
        g_.Real(40, X(std::fabs(e->circ.r)));
      }
      return;
    }
    // A ring given inner circle first has a negative difference: its
    // width is the difference's size either way.
    const double w = disc ? r1 : std::fabs(r1 - std::fabs(circles[1]->circ.r));
    // The band is drawn along a circle of radius mid with width w. A disc of radius 10 gets mid 5
    // and width 10 and so covers 0 to 10; a ring of radii 10 and 6 gets mid 8 and width 4 and
    // covers 6 to 10.
    const double mid = disc ? r1 / 2 : (r1 + std::fabs(circles[1]->circ.r)) / 2;
    tagFIGHEAD head = h.head;
    head.lineType = 0;
    g_.Str(0, "POLYLINE");
    Common(head);
    g_.Int(66, 1);
    g_.Real(10, 0);
    g_.Real(20, 0);
    g_.Real(40, X(w));
    g_.Real(41, X(w));
    g_.Int(70, 1);
    const std::string& layer = Layer(h.head.layer);
    for (int side = -1; side <= 1; side += 2) {
      g_.Str(0, "VERTEX");
      g_.Str(8, layer);
      g_.Real(10, X(c1.cx + side * mid));
      g_.Real(20, X(c1.cy));
      // Group 42 is the tangent of a quarter of the arc's angle, so 1 stands for a half circle.
      // The two vertices lie opposite each other, and with the closed flag their two halves make
      // the full turn.
      g_.Real(42, 1);
    }
    g_.Str(0, "SEQEND");
    g_.Str(8, layer);
    return;
  }
  // Any other solid fill: its inside as SOLID quadrilaterals and triangles.
  const std::string& layer = Layer(h.head.layer);
  const int colour = Color(h.head.color);
  FillTrapezoids(OutlineSegments(outline), [&](const tagBPOINT q[4]) {
    g_.Str(0, "SOLID");
    g_.Str(8, layer);
    g_.Int(62, colour);
    // The corners go out in the order FillTrapezoids gives them, as groups 10 to 13 and 20 to 23.
    // SOLID expects the upper pair in the same left-to-right order as the lower one; going round
    // the outline instead would draw a bow tie.
    for (int k = 0; k < 4; ++k) {
      g_.Real(10 + k, X(q[k].x));
      g_.Real(20 + k, X(q[k].y));
    }
  });
}

bool Writer::Texts() {
  std::vector<DxfTextPiece> pieces;
  // Pieces from all texts are collected in one list that is not emptied in between, so the hook
  // has to append to it. They are written after the loop, behind the texts that were not cut.
  const bool split = o_.text && h_.textPieces;
  for (int i = 0, n = doc_.m_Texts.Count(); i < n; ++i) {
    const tagFIGTEXT& t = doc_.m_Texts[i];
    if (t.head.state < 0 || !Shown(t.head) || !t.attr.text || t.attr.text.empty()) continue;
    const tagTEXTFORMAT* f = doc_.FindTextFormat(t.attr.format);
    // A text the layout cannot cut (no format) is written whole.
    if (split && h_.textPieces(doc_, t, &pieces)) continue;
    if (f) Text(t, *f);
  }
  for (const DxfTextPiece& p : pieces) Text(p.text, p.format);
  return !g_.Failed();
}

// A text (or one piece of it): its lines, each laid out from its start.
void Writer::Text(const tagFIGTEXT& t, const tagTEXTFORMAT& f) {
  // The height must be above 0 because the width ratios here and in TextLine divide by it.
  if (!t.attr.text || !(f.height > 0) || !std::isfinite(f.height) || !std::isfinite(f.width))
    return;
  const std::string_view all = t.attr.text.view();
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Only a CR LF pair separates lines. Two pairs in a row give an empty line, which writes nothing
  // but still takes up its place in the spacing below.
  for (;;) {
    const std::size_t cr = all.find("\r\n", from);
    lines.emplace_back(
        all.substr(from, cr == std::string_view::npos ? std::string_view::npos : cr - from));
    if (cr == std::string_view::npos) break;
    from = cr + 2;
  }
  const bool vertical = f.direction != TEXTFORMAT_HORIZONTAL;
  const double a0 = std::isfinite(t.attr.angle) ? t.attr.angle : 0.0;
  // The direction in which characters follow each other, for columns too. A column at angle 270
  // runs straight down, its across direction points right, and each further column is placed to
  // the left of the one before.
  const double dx = std::cos(a0 * kRad), dy = std::sin(a0 * kRad);
  const double ux = -dy, uy = dx;  // across the line, toward its top
  const double spacing = t.attr.lineSpacing > 0 ? t.attr.lineSpacing : 0.0;
  const double gap = f.spacing;
  // Advances along the line of a single-byte and of a double-byte character.
  const double full = vertical ? f.height + gap : f.width + gap;
  // With width 4, height 5 and spacing 1, a horizontal line advances 5 for a double-byte and 3 for
  // a single-byte character; a column advances 6 and 3.5. The scale is applied here because the
  // start points are in file units as well.
  const double half = vertical ? f.height / 2 + gap : f.width / 2 + gap;
  const tagBPOINT halfAdv{dx * half * s_, dy * half * s_};
  const tagBPOINT fullAdv{dx * full * s_, dy * full * s_};

  // A single horizontal line gets its start from its own alignment: pos goes in as the text's
  // position and is used afterwards as the start of the line.
  if (lines.size() == 1 && !vertical) {
    tagGEOTEXTLAYOUT lay{};
    lay.dirCos = dx;
    lay.dirSin = dy;
    lay.size = f.height;
    lay.fullFactor = f.width / f.height;
    lay.halfFactor = f.width / 2 / f.height;
    lay.gapFactor = gap / f.height;
    lay.layout = GEO_TEXT_LEFT_TO_RIGHT;
    lay.hAlign = t.attr.hAlign;
    lay.vAlign = t.attr.vAlign;
    tagBPOINT pos = t.attr.pos;
    GeoTextBoxLayout(&lay, lines[0].c_str(), &pos, nullptr, nullptr);
    TextLine(t.head, f, a0, false, lines[0], {X(pos.x), X(pos.y)}, halfAdv, fullAdv);
    return;
  }
  // Several lines, or a column: from the frame's top-left corner.
  tagBPOINT frame[5];
  doc_.GetTextFrame(&t, frame);
  const tagBPOINT top{X(frame[3].x), X(frame[3].y)};
  const double lineSize = vertical ? f.width : f.height;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // The distance from the top edge to a baseline, or to the centre line of a column. Height 5
    // with line spacing 2 puts the lines at 5, 12 and 19; columns of width 4 with the same spacing
    // lie at 2, 8 and 14.
    const double across = (vertical ? lineSize / 2 : lineSize) + k * (lineSize + spacing);
    if (lines[k].empty()) continue;
    const tagBPOINT start{top.x - ux * across * s_, top.y - uy * across * s_};
    TextLine(t.head, f, a0, vertical, lines[k], start, halfAdv, fullAdv);
  }
}

void Writer::TextLine(const tagFIGHEADS& head, const tagTEXTFORMAT& f, double a0, bool vertical,
                      const std::string& line, tagBPOINT start, const tagBPOINT& halfAdv,
                      const tagBPOINT& fullAdv) {
  const double h = f.height * s_;
  const double ratio = f.width / f.height;
  bool hasDouble = false;
  // Stepping byte by byte is enough here: the search stops at the first lead byte, so it never
  // lands on a trail byte. A lead byte at the very end of the line counts as a single-byte
  // character.
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (cw::IsDBCSLeadByte(line[i]) && i + 1 < line.size()) {
      hasDouble = true;
      break;
    }
  }
  // A horizontal line stays one entity unless dividing is on. One width ratio then serves the
  // whole line: that of the format if it has a double-byte character, the option's rate if not.
  if (!vertical && !o_.textDivide) {
    TextEntity(head, 0, start, h, hasDouble ? ratio : o_.textRate, a0, line);
    return;
  }
  const double rad = a0 * kRad;
  std::size_t i = 0;
  // Cuts the line into runs of equal character size and moves start past each one. Two
  // single-byte, two double-byte and one more single-byte character, with advances of 3 and 5,
  // give runs starting at 0, 6 and 16.
  while (i < line.size()) {
    const bool dbl = cw::IsDBCSLeadByte(line[i]) && i + 1 < line.size();
    std::size_t j = i;
    int chars = 0;
    while (j < line.size()) {
      const bool d = cw::IsDBCSLeadByte(line[j]) && j + 1 < line.size();
      if (d != dbl) break;
      j += d ? 2 : 1;
      ++chars;
    }
    const std::string run = line.substr(i, j - i);
    if (dbl) {
      // Double-byte characters in a column are turned by 90 degrees against the column's
      // direction, so in a column at 270 they stand upright.
      TextEntity(head, vertical ? 1 : 0, start, h, ratio, vertical ? a0 + 90 : a0, run);
      start.x += fullAdv.x * chars;
      start.y += fullAdv.y * chars;
    } else {
      tagBPOINT at = start;
      if (vertical) {
        // Single-byte characters lie along the column, and start is on its centre line. The
        // baseline is moved by half the character width away from the top side of the text, which
        // is 2 for a width of 4 at scale 1.
        at.x += std::sin(rad) * ratio * h * 0.5;
        at.y += -std::cos(rad) * ratio * h * 0.5;
      }
      TextEntity(head, 0, at, h, o_.textRate, a0, run);
      start.x += halfAdv.x * chars;
      start.y += halfAdv.y * chars;
    }
    i = j;
  }
}

// Takes its position and height in file units. Percent signs are escaped only here, after the runs
// were cut, so the added characters do not disturb the advances counted in TextLine.
void Writer::TextEntity(const tagFIGHEADS& head, int style, const tagBPOINT& at, double h,
                        double ratio, double angle, const std::string& text) {
  if (text.empty()) return;
  g_.Str(0, "TEXT");
  g_.Str(8, Layer(head.layer));
  g_.Int(62, Color(head.color));
  g_.Str(7, o_.style[static_cast<std::size_t>(style)]);
  g_.Real(10, at.x);
  g_.Real(20, at.y);
  g_.Real(40, h);
  // A ratio that is zero, negative or not finite is written as 1, which covers an unusable rate
  // from the options.
  g_.Real(41, std::isfinite(ratio) && ratio > 0 ? ratio : 1.0);
  g_.Real(50, angle);
  g_.Str(1, DxfEscapePercents(text));
}

}  // namespace

bool WriteDxf(CDrawDoc& doc, const DxfWriteParams& params, const DxfOptions& options,
              const DxfWriteHooks& hooks, const DxfByteSink& sink) {
  DxfGroupWriter g(sink, params.binary, options.under);
  // Running out of memory is reported as a failed write. The sink may already have received part
  // of the file by then, so the caller has to discard the output on false.
  try {
    Writer w(doc, params, options, hooks, g);
    return w.Run() && !g.Failed();
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool WriteDxfFile(CDrawDoc& doc, const std::filesystem::path& path, const DxfWriteParams& params,
                  const DxfOptions& options, const DxfWriteHooks& hooks) {
  std::string text = doc.LoadString(859);
  const std::size_t at = text.find("%s");
  // The path replaces the placeholder directly and not through a formatting call, so percent signs
  // in a file name do no harm.
  if (at != std::string::npos) text.replace(at, 2, cw::Utf8ToCp932(path.string()));
  doc.StatusProgress(text, 0);
  // Ends the progress display on every way out of the function, the early returns included.
  struct EndProgress {
    CDrawDoc& d;
    ~EndProgress() { d.StatusProgress(std::string(), -1); }
  } endProgress{doc};
  cw::AtomicFile out;
  cw::CFileException error;
  if (!out.Create(path, &error)) {
    cw::ReportException(error);
    return false;
  }
  int writeErrno = 0;
  const int fd = out.Handle();
  // A write may take fewer bytes than asked, so the loop continues with the rest: if 1000 of 4096
  // are taken, 3096 remain. An interrupted call is repeated. The error number is saved at once,
  // because later calls can overwrite errno.
  const DxfByteSink sink = [fd, &writeErrno](const char* p, std::size_t n) {
    while (n > 0) {
      const ssize_t k = ::write(fd, p, n);
      if (k < 0) {
        if (errno == EINTR) continue;
        writeErrno = errno;
        return false;
      }
      p += k;
      n -= static_cast<std::size_t>(k);
    }
    return true;
  };
  if (!WriteDxf(doc, params, options, hooks, sink)) {
    out.Abandon();
    // An error number of 0 means that the system accepted every write and the failure came from
    // elsewhere, such as a hook or lack of memory; the general message is used then.
    if (writeErrno != 0) cw::ReportException(cw::CFileException::FromErrno(writeErrno, path.string()));
    else cw::ReportError("ファイルを保存できませんでした。", path.string());
    return false;
  }
  if (!out.Commit(&error)) {
    cw::ReportException(error);
    return false;
  }
  return true;
}

// The writing side's own option source takes precedence. Without one, the read options serve as
// the base, and their loader, if set, updates the copy.
DxfSaveSettings DxfSaveSettingsOf(const DxfWriteProgram& write, const DxfProgram& read) {
  DxfSaveSettings out;
  out.hooks = write.hooks;
  if (write.options) {
    out.options = write.options();
  } else {
    // Loaded into a copy: the reader's settings stay as they were.
    out.options = read.options;
    if (read.hooks.loadOptions) read.hooks.loadOptions(out.options);
  }
  return out;
}

bool WriteDxfDocument(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
  const DxfSaveSettings save = DxfSaveSettingsOf(FormatSettingsArea(app, &FormatSettings::dxfWrite),
                                                 FormatSettingsArea(app, &FormatSettings::dxf));
  DxfWriteParams params;
  params.figureDataOnly = save.options.outMode != 0;
  params.binary = save.options.binary != 0;
  return WriteDxfFile(doc, path, params, save.options, save.hooks);
}

// Uses default parameters, so the user's output mode and binary setting, which WriteDxfDocument
// applies, have no influence on these parameters. The remaining options and the hooks are the same
// as for an ordinary save.
bool WriteDxfForDwg(CDrawDoc& doc, const std::filesystem::path& path, const DocFileApp& app) {
  const DxfSaveSettings save = DxfSaveSettingsOf(FormatSettingsArea(app, &FormatSettings::dxfWrite),
                                                 FormatSettingsArea(app, &FormatSettings::dxf));
  return WriteDxfFile(doc, path, DxfWriteParams{}, save.options, save.hooks);
}

}  // namespace tv
