/*
 * Turns an SXF drawing, read through the library's open, read and close calls, into the figures,
 * layers, groups and partial drawings of a CDrawDoc. ReadSxfInto opens the file and runs SxfReader
 * in a fixed order: tables, sheet, sub-figures, curves, then expansion. Conversion depends on that
 * order, because it looks up the number maps, the named sub-figures and the boundary curves
 * gathered before it. Expansion walks the placements recursively, keeping the current frame in the
 * Assembly being placed and the current group in group_. Bad data throws out of whatever depth it
 * is found at, and ReadSxfInto turns it into a status and message and closes the library. The
 * functions after the class are stateless conversions of angles, fonts, paper sizes and fill
 * patterns.
 */
#include "cad/formats/sxf/sxf_read.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "cad/formats/sxf/sxf_codes.h"
#include "cad/formats/sxf/sxf_log.h"
#include "cad/model/attr_tables.h"
#include "cad/model/curve_geom.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/ellipse_geom.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_hatch.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/mbcs.h"
#include "platform/temp_dir.h"

namespace tv {

namespace {

// Literals are written in UTF-8, while the log, the messages and the document's texts are CP932,
// so a message passes through here before it is joined to names from the file.
std::string J(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// One absolute tolerance serves lengths, scale ratios and angles in degrees alike; changing it
// shifts all of those tests together.
constexpr double kTol = 0.001;

// A bad value from the file: the read stops with this message.
struct SxfBadData : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The throw leaves the whole nested expansion at once. Nothing is rolled back: figures already
// appended stay in the document, and the caller learns of it from status 1.
[[noreturn]] void Bad(const std::string& cp932) { throw SxfBadData(cp932); }


double Norm(double a) { return GeoNormalizeAngle(a); }
bool Finite(double v) { return std::isfinite(v); }

using namespace sxf;

// A cached feature: its kind and a copy of the library's record.
struct CachedFeature {
  // A feature kind (SXF_LINE and so on); -1 stands for none or unknown.
  int kind = -1;
  // Either owns a copy made by CopyFeature, or, for the sheet, merely points at a record lent by
  // the library. A lent one must be used before the next read.
  std::shared_ptr<void> rec;
  // The cast is unchecked: R must be the record type that belongs to kind, so call this only
  // inside the matching case of a switch on kind.
  template <class R>
  const R& As() const {
    return *static_cast<const R*>(rec.get());
  }
};

template <class R>
std::shared_ptr<void> CopyOf(const void* p) {
  // make_shared stores the destructor of R with the record, so it is destroyed as an R although it
  // is held as a pointer to void.
  return std::make_shared<R>(*static_cast<const R*>(p));
}

// Copies a library record so that it outlives the SxfDeleteFeature call that follows in
// ReadFeatures. A kind without a case yields null, which As would dereference, so a kind added to
// Convert must be added here too.
std::shared_ptr<void> CopyFeature(int kind, const void* p) {
  switch (kind) {
    case SXF_POINT_MARKER: return CopyOf<SxfPointMarkerRec>(p);
    case SXF_LINE: return CopyOf<SxfLineRec>(p);
    case SXF_POLYLINE: return CopyOf<SxfPolylineRec>(p);
    case SXF_CIRCLE: return CopyOf<SxfCircleRec>(p);
    case SXF_ARC: return CopyOf<SxfArcRec>(p);
    case SXF_ELLIPSE: return CopyOf<SxfEllipseRec>(p);
    case SXF_ELLIPSE_ARC: return CopyOf<SxfEllipseArcRec>(p);
    case SXF_TEXT: return CopyOf<SxfTextRec>(p);
    case SXF_SPLINE: return CopyOf<SxfSplineRec>(p);
    case SXF_LINEAR_DIMENSION: return CopyOf<SxfLinearDimRec>(p);
    case SXF_RADIUS_DIMENSION: return CopyOf<SxfRadiusDimRec>(p);
    case SXF_DIAMETER_DIMENSION: return CopyOf<SxfDiameterDimRec>(p);
    case SXF_ANGULAR_DIMENSION: return CopyOf<SxfAngularDimRec>(p);
    case SXF_LABEL: return CopyOf<SxfLabelRec>(p);
    case SXF_BALLOON: return CopyOf<SxfBalloonRec>(p);
    case SXF_FILL_COLOUR: return CopyOf<SxfFillColourRec>(p);
    case SXF_FILL_HATCHING: return CopyOf<SxfFillHatchRec>(p);
    case SXF_FILL_TILES: return CopyOf<SxfFillTilesRec>(p);
    case SXF_SFIG_LOCATE: return CopyOf<SxfSfigLocateRec>(p);
    default: return nullptr;
  }
}

// This test and the next split the sheet's features between two passes: ReadFeatures is lent the
// placements, and Expand is lent the rest.
bool IsPlacement(int kind) { return kind == SXF_SFIG_LOCATE; }
bool IsNotPlacement(int kind) { return kind != SXF_SFIG_LOCATE; }

// The sheet or one sub-figure. The frame (position, angle, ratios and what follows from them)
// belongs to the placement being expanded and is overwritten by the next one, so read it only
// while the assembly is on active_.
struct Assembly {
  std::string name;
  // Kinds 1 and 2 open a partial drawing when placed and 3 and 4 a group; other values do neither.
  int kind = 0;
  double x = 0, y = 0, angle = 0, ratioX = 1, ratioY = 1;
  // Derived from angle and the ratios by ExpandAssembly: cosine and sine of angle, and |ratioY /
  // ratioX|. They must be recomputed whenever those change.
  double cs = 1, sn = 0, ratioYX = 1;
  // True when ratioYX is off 1 by at least kTol. Circles then have to become ellipses, and angular
  // dimensions are skipped.
  bool nonUniform = false;
  int placeLayer = 0;  // layer number of the placement (0 none)
  // Stays empty for the sheet, whose features Expand converts straight from the library.
  std::vector<CachedFeature> features;
  std::vector<SxfSfigLocateRec> placements;
};

struct Curve {
  SxfCurveRec rec;
  int first = 0, count = 0;  // outline range of its last use
  std::vector<CachedFeature> elements;
};

// Holds the state of one read. Call ReadTables, ReadSheet, ReadSubfigs, ReadCurves and Expand in
// that order, once, while the library has the file open; LeftOut and PlacementsTried use only the
// reader's own counters and still work after the file is closed.
class SxfReader {
 public:
  // The document, options, hooks, limits and log are kept by reference and must outlive the
  // reader.
  SxfReader(CDrawDoc& doc, int kindFlag, const SxfOptions& opt, const SxfReadHooks& hooks,
            const SxfLimits& limits, SxfLog& log)
      : d_(doc), kindFlag_(kindFlag), opt_(opt), hooks_(hooks), lim_(limits), log_(log) {}

  void ReadTables();
  // False when the sheet could not be read.
  bool ReadSheet();
  void ReadSubfigs();
  void ReadCurves();
  void Expand();
  // What the expansion left out, one line each (CP932); empty when nothing.
  std::string LeftOut() const;
  // Also meaningful after a read that stopped on an error, since it counts as the placements are
  // tried.
  std::size_t PlacementsTried() const { return tried_; }

 private:
  // ---- reading ----
  // into null: the features are only looked over (placements taken,
  // unsupported ones logged); the sheet's are converted from the library
  // again in Expand.
  void ReadFeatures(Assembly* a, std::vector<CachedFeature>* into, bool curve);
  // Calls use(record, record number) for each record of table kind; a
  // library error is logged and the table goes on.
  template <class Rec, class Use>
  void EachTableRecord(int kind, Use&& use);
  void LogLibError() { log_.WriteLine(SxfPopMessage(kindFlag_)); }

  // ---- placement ----
  tagBPOINT Xf(const Assembly* a, double x, double y) const {
    // Null means the sheet, whose coordinates pass unchanged. Otherwise the point is scaled, then
    // turned, then moved: with ratios 2, angle 90 and origin (10, 0), the point (1, 0) becomes (2,
    // 0), then (0, 2), then (10, 2).
    if (!a) return {x, y};
    const double px = a->ratioX * x, py = a->ratioY * y;
    if (a->angle == 0) return {px + a->x, py + a->y};
    return {a->x + px * a->cs - py * a->sn, a->y + px * a->sn + py * a->cs};
  }
  // Adds the placement's rotation alone; the ratios do not enter. TransformAngle is the variant
  // that takes unequal ratios into account.
  double AnglePlus(const Assembly* a, double angle) const {
    return a ? Norm(angle + a->angle) : Norm(angle);
  }
  // The length of a segment of the given direction after the two ratios stretched it. With ratioX
  // 2 and ratioY 3, a length of 10 becomes 20 at 0 degrees and 30 at 90 degrees.
  double ScaledLength(const Assembly* a, double len, double angleDeg) const {
    if (!a) return len;
    const double r = angleDeg / GEO_DEG_PER_RAD;
    return std::hypot(a->ratioX * len * std::cos(r), a->ratioY * len * std::sin(r));
  }
  double TransformAngle(const Assembly* a, double angle, double width) const;
  void ExpandAssembly(Assembly* a, const SxfSfigLocateRec* place, const Assembly* parent, int depth);
  bool PlaceSubfig(const SxfSfigLocateRec& place, Assembly* a, int* savedGroup);
  void EndPlacement(const Assembly* a, int savedGroup, int savedSubfig);
  // Places and expands the sub-figures named by placement p (the first
  // only, or every one of that name) inside parent's frame.
  void PlaceChildren(const SxfSfigLocateRec& p, const Assembly* parent, int depth, bool firstOnly);

  // ---- attributes ----
  int Layer(const Assembly* a, int sxfLayer) const;
  int Colour(int sxfColour) const;
  int LineType(int sxfType) const;
  int Width(int sxfWidth) const;
  void Attrs(const Assembly* a, const SxfAttrs& s, tagFIGHEAD* h) const;
  void AttrsS(const Assembly* a, int layer, int colour, tagFIGHEADS* h) const;
  void Member(int kind, int index);

  // ---- features ----
  void Convert(const CachedFeature& f, Assembly* a);
  void AddCircle(const tagFIGHEAD& h, const Assembly* a, tagBCIRC c);
  void AddEllipse(const tagFIGHEAD& h, const Assembly* a, double cx, double cy, double rx,
                  double ry, double rot, int direction, double start, double end, bool full);
  int TextFormatOf(const char* text, int font, const Assembly* a, double height, double width,
                   double spacing, double angle, double slant, bool vertical);
  void MakeTextAttr(const SxfTextBlock& t, const Assembly* a, tagTEXTATTR* attr);
  void Arrow(tagFIGDIMCORE* d, int end, const SxfArrow& ar, const Assembly* a);
  void ExtLine(tagFIGDIMCORE* d, int end, const SxfExtLine& e, const Assembly* a);
  template <class R>
  void DimText(tagFIGDIMCORE* d, const R& r, const Assembly* a);
  template <class R>
  void Leader(tagFIGLEADER* l, const R& r, const Assembly* a);
  int AppendPolylineEntity(const tagFIGHEAD& h, const std::vector<tagBPOINT>& pts);

  // ---- fills ----
  using Outline = std::vector<tagHATCHEDGE>;
  Curve& CurveOf(int id);
  void BuildBoundary(Curve& c, const Assembly* a, int layer, Outline* out);
  // The outer outline with every hole bridged in; empty when the boundary
  // gave no element.
  Outline FillOutline(int boundary, const std::vector<std::int32_t>& holes, const Assembly* a,
                      int layer);
  int StoreOutline(const Outline& o, int* first);
  void HatchLines(const SxfFillHatchRec& r, const Outline& o, const Assembly* a, int layer);

  CDrawDoc& d_;
  int kindFlag_;
  const SxfOptions& opt_;
  const SxfReadHooks& hooks_;
  const SxfLimits& lim_;
  SxfLog& log_;

  // Indexed by the SXF colour number 1-256, giving the document's colour index; entry 0 is unused.
  // Numbers that no table defines keep the fill value 3.
  std::array<int, 257> colourMap_{};
  // Indexed by the SXF line type number 1-32; entry 0 is unused, and undefined numbers give 0.
  std::array<int, 33> lineTypeMap_{};
  std::vector<std::string> fonts_{std::string()};  // font number -> face (entry 0 unused)
  std::vector<int> layerMap_;  // SXF layer number - 1 -> document layer

  // Held by pointer so that an Assembly keeps its address while the vector grows; active_ and the
  // parent arguments are plain pointers to them.
  std::vector<std::unique_ptr<Assembly>> assemblies_;  // 0 the sheet
  std::vector<int> sheetNumbers_;  // the library's numbers of the sheet assemblies
  // Holds positions in assemblies_. Several sub-figures may share a name, and their positions are
  // kept in the order read.
  std::unordered_map<std::string, std::vector<std::size_t>> byName_;  // sub-figures by name
  // In the order read, which is what CurveOf counts on to turn a curve number into an index.
  std::vector<Curve> curves_;
  std::vector<const Assembly*> active_;  // being expanded (cycle guard)
  // Counts the features handed to Convert, not the figures made from them: one hatching may give
  // many lines.
  std::size_t converted_ = 0;
  // Once set it stays set; the loops of the expansion test it and wind down, so what was converted
  // before the limit is kept.
  bool capped_ = false;
  std::size_t tried_ = 0;  // placements tried, refused ones included
  std::size_t tooDeep_ = 0, selfPlaced_ = 0;  // placements refused
  bool xyDiffer_ = false;
  // The document's number of the group that new figures join, 0 for none. PlaceSubfig and
  // HatchLines change it and it must be put back afterwards.
  int group_ = 0;  // current SXF group
};

// ---- tables ------------------------------------------------------------------------------

template <class Rec, class Use>
void SxfReader::EachTableRecord(int kind, Use&& use) {
  // A bad record is logged and the table goes on with the next one; the
  // library moves past it, so a run of errors only ends early when the
  // library stops answering.
  constexpr int kMaxErrors = 256;
  int end = 0, errors = 0;
  while (!end) {
    // A fresh record on each turn, so that no field of the previous one is carried over.
    Rec rec;
    // Negative is an error, 0 the end of the table, and a positive result the record's own number,
    // which the callbacks use as the SXF number of the colour, line type or width.
    const int r = SxfReadTable(kindFlag_, kind, &rec, &end);
    if (r < 0) {
      LogLibError();
      if (++errors >= kMaxErrors) return;
      continue;
    }
    if (r == 0) return;
    use(rec, r);
  }
}

// Fills the maps from SXF numbers to the document's layers, colours, line types and fonts, and
// sets the user widths. Convert and BuildBoundary look everything up there, so this has to run
// first. A colour or width out of range stops the read.
void SxfReader::ReadTables() {
  // Layers: the first 256 name document layers.
  std::vector<std::string> names;
  std::vector<int> shown;
  EachTableRecord<SxfLayerRec>(SXF_TABLE_LAYER, [&](const SxfLayerRec& rec, int) {
    if (names.size() < DOC_LAYERS) {
      names.emplace_back(rec.name);
      shown.push_back(rec.shown);
    }
  });
  // By default the n-th layer of the table becomes the n-th layer of the document.
  layerMap_.assign(names.size(), 0);
  for (std::size_t i = 0; i < names.size(); ++i) layerMap_[i] = static_cast<int>(i);
  // Names the writer gave a "_G-L_" prefix go back to their group and layer
  // when every name carries one and no two name the same layer.
  if (opt_.layerGroupNo && !names.empty()) {
    // The result is built in copies, because one unsuitable name found late must leave the plain
    // numbering and the names untouched.
    std::vector<int> target(names.size(), -1);
    std::vector<std::string> stripped(names.size());
    std::vector<bool> taken(DOC_LAYERS, false);
    bool ok = true;
    for (std::size_t i = 0; i < names.size() && ok; ++i) {
      unsigned g = 0, l = 0;
      int used = 0;
      const std::string& s = names[i];
      // sscanf returns 2 even when the closing underscore is missing, so used, set by %n only
      // after the underscore matched, proves the prefix complete. "_1-A_Walls" gives g 1, l 10 and
      // used 5: the layer becomes 1 * 16 + 10 = 26 and the name "Walls".
      if (s.size() > 4 && s[0] == '_' && std::sscanf(s.c_str(), "_%X-%X_%n", &g, &l, &used) == 2 &&
          used > 0 && g < 16 && l < 16 && !taken[g * 16 + l]) {
        // Marks the layer as used; a second name with the same group and layer makes the whole
        // attempt fail, as two SXF layers would otherwise merge into one.
        taken[g * 16 + l] = true;
        target[i] = static_cast<int>(g * 16 + l);
        stripped[i] = s.substr(static_cast<std::size_t>(used));
      } else {
        ok = false;
      }
    }
    if (ok) {
      layerMap_ = target;
      names = stripped;
    }
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    CDraftLayer& layer = d_.m_Layers[layerMap_[i]];
    layer.SetName(names[i].c_str(), true);
    // A hidden layer also becomes not editable.
    layer.shown = layer.editable = shown[i] != 0 ? 1 : 0;
  }

  // Colours: features give the pre-defined colours their fixed numbers
  // 1-16, whether or not the table lists them and in whatever order, and
  // user colours 17, 18, ... in table order: the numbers the library gives
  // the records.
  colourMap_.fill(3);
  // The colour table is global to the program, so the extended colours are cleared before this
  // file's user colours are added; the loop below copies the outcome into the document.
  AttrClearExtendedColors();
  for (int c = 0; c < 16; ++c) {
    // A negative index means the colour is not in the table; 0 is used then.
    const int idx = AttrColorIndexOf(Rgb(kSxfRgb[c][0], kSxfRgb[c][1], kSxfRgb[c][2]));
    colourMap_[static_cast<std::size_t>(c + 1)] = idx < 0 ? 0 : idx;
  }
  // The records are dropped, since the pre-defined numbers are mapped above; reading them still
  // brings the table's errors into the log.
  EachTableRecord<SxfColourRec>(SXF_TABLE_COLOUR, [](const SxfColourRec&, int) {});
  EachTableRecord<SxfUserColourRec>(SXF_TABLE_USER_COLOUR, [&](const SxfUserColourRec& rec, int n) {
    // Checked before the conversion to unsigned, where a negative component would turn into a huge
    // one.
    if (rec.red < 0 || rec.red > 255 || rec.green < 0 || rec.green > 255 || rec.blue < 0 ||
        rec.blue > 255)
      Bad(J("ユーザ定義色の値が範囲外です"));
    // Keeps the fixed entries 1-16 from being overwritten and the index within the 257 entries of
    // the map.
    if (n >= 17 && n <= 256) {
      const int idx = AttrColorIndexOrAdd(Rgb(static_cast<std::uint32_t>(rec.red),
                                              static_cast<std::uint32_t>(rec.green),
                                              static_cast<std::uint32_t>(rec.blue)));
      colourMap_[static_cast<std::size_t>(n)] = idx < 0 ? 0 : idx;
    }
  });
  // The extended colours the tables took are the drawing's; the fixed ones
  // stay as the drawing set them (black shown white on a black background).
  for (int i = ATTR_FIXED_COLORS; i < DOC_COLORS; ++i)
    d_.m_ColorTable[static_cast<std::size_t>(i)] = g_ColorTable[i];

  // Line types the same way: the pre-defined ones are 1-15 by name, user
  // line types 16, 17, ... in table order.
  lineTypeMap_.fill(0);
  for (int t = 0; t < 15; ++t) lineTypeMap_[static_cast<std::size_t>(t + 1)] = kSxfLineType[t];
  EachTableRecord<SxfLineTypeRec>(SXF_TABLE_LINETYPE, [](const SxfLineTypeRec&, int) {});
  EachTableRecord<SxfUserLineTypeRec>(
      SXF_TABLE_USER_LINETYPE, [&](const SxfUserLineTypeRec& rec, int n) {
        // The map ends at 32. A user line type has no exact counterpart in the document: the
        // nearest is looked for from its first pitch and its number of segments, with pitch 0 when
        // it has none.
        if (n >= 16 && n <= 32)
          lineTypeMap_[static_cast<std::size_t>(n)] =
              NearestLineType(d_, rec.segments > 0 ? rec.pitch[0] : 0, rec.segments);
      });

  // Widths 11-16 are the document's user widths.
  for (int w = 11; w < DOC_WIDTHS; ++w) d_.m_WidthMm[static_cast<std::size_t>(w)] = 0;
  EachTableRecord<SxfWidthRec>(SXF_TABLE_WIDTH, [&](const SxfWidthRec& rec, int r) {
    if (r >= 11 && r < DOC_WIDTHS) {
      // Written as a negated comparison so that a NaN width is refused as well as zero and
      // negative ones.
      if (!(rec.width > 0) || !Finite(rec.width) || rec.width > 1000)
        Bad(J("線幅の値が範囲外です"));
      d_.m_WidthMm[static_cast<std::size_t>(r)] = rec.width;
    }
  });

  // Fonts.
  EachTableRecord<SxfFontRec>(SXF_TABLE_FONT, [&](const SxfFontRec& rec, int) {
    // Entry 0 is already filled, so the first font read gets index 1, the number that texts refer
    // to.
    fonts_.push_back(SxfFaceName(rec.name, hooks_.faceInstalled));
  });
}

// ---- sheet, sub-figures, curves ------------------------------------------------------------

bool SxfReader::ReadSheet() {
  // The sheet must take index 0 before ReadSubfigs appends anything, because Expand looks for it
  // there.
  assemblies_.push_back(std::make_unique<Assembly>());
  Assembly* sheet = assemblies_[0].get();
  int end = 0;
  // With several sheets in the file the name and paper of the last one win, while the placements
  // of all gather in the one Assembly and the features of each are expanded through sheetNumbers_.
  while (!end) {
    void* rec = nullptr;
    const int r = SxfReadAssemblyName(kindFlag_, SXF_ASM_SHEET, rec, &end);
    // Unlike an error among sub-figures or curves, which ends just that list, an error here fails
    // the read.
    if (r < 0) {
      LogLibError();
      return false;
    }
    if (r == 0 || !rec) break;
    sheetNumbers_.push_back(r);
    // Copied out first, since the next call gives the record back to the library.
    const SxfSheetRec s = *static_cast<const SxfSheetRec*>(rec);
    SxfDeleteAssembly(kindFlag_, SXF_ASM_SHEET, rec);
    sheet->name = s.name;
    tagSUBFIG& main = *d_.GetSubfigAt(0);
    cw::MbCopyToField(main.name, SUBFIG_NAME_SIZE, std::string_view(s.name).substr(0, SUBFIG_NAME_MAX));
    d_.m_dDisplayScale = d_.m_dCurScale = 1.0;
    // Sizes 0-4 are the standard sheets and 9 is a free size with its own width and height;
    // SxfPaperCode below relies on these being the only ones.
    if (s.size != 9 && (s.size < 0 || s.size > 4)) Bad(J("用紙サイズが不正です"));
    if (s.size == 9 && (s.width <= 0 || s.height <= 0 || s.width > kSxfSheetMaxSide || s.height > kSxfSheetMaxSide))
      Bad(J("用紙の大きさが不正です"));
    d_.m_nPaper = SxfPaperCode(s);
    tagBLINE paper{};
    // A free size is taken from the record itself, because its paper code is -1 when no known
    // sheet matches.
    if (s.size == 9) paper = {{0, 0}, {static_cast<double>(s.width), static_cast<double>(s.height)}};
    else PaperGetSize(d_.m_nPaper, &paper);
    d_.m_Origin = paper.p1;
    d_.m_Native.paperFrame[0] = d_.m_Native.appliedPaperFrame[0] = paper.p1.x;
    d_.m_Native.paperFrame[1] = d_.m_Native.appliedPaperFrame[1] = paper.p1.y;
    d_.m_Native.paperFrame[2] = d_.m_Native.appliedPaperFrame[2] = paper.p2.x;
    d_.m_Native.paperFrame[3] = d_.m_Native.appliedPaperFrame[3] = paper.p2.y;
    // Nothing to find there when the sheet holds neither placements nor
    // features without record (the common large drawing).
    if (!SxfAllPlainFeatures(kindFlag_)) ReadFeatures(sheet, nullptr, false);
  }
  return true;
}

// Keeps a copy of each sub-figure's features and placements. They cannot be streamed like the
// sheet's, since one sub-figure may be placed many times.
void SxfReader::ReadSubfigs() {
  int end = 0;
  while (!end) {
    void* rec = nullptr;
    const int r = SxfReadAssemblyName(kindFlag_, SXF_ASM_SUBFIG, rec, &end);
    if (r < 0) {
      LogLibError();
      break;  // the library does not move on after an error
    }
    if (r == 0 || !rec) break;
    const SxfSubfigRec s = *static_cast<const SxfSubfigRec*>(rec);
    SxfDeleteAssembly(kindFlag_, SXF_ASM_SUBFIG, rec);
    auto a = std::make_unique<Assembly>();
    a->name = s.name;
    a->kind = s.kind;
    // ReadFeatures is not told which assembly to read: it takes the features of the one named
    // last, so no other assembly may be read in between.
    ReadFeatures(a.get(), &a->features, false);
    // The position is noted before the push_back, so the current size is the index the new
    // assembly will get.
    byName_[a->name].push_back(assemblies_.size());
    assemblies_.push_back(std::move(a));
  }
}

// Reads the composite curves that fills use as boundaries. They are drawn, if at all, when a fill
// refers to them in BuildBoundary.
void SxfReader::ReadCurves() {
  int end = 0;
  while (!end) {
    void* rec = nullptr;
    const int r = SxfReadAssemblyName(kindFlag_, SXF_ASM_CURVE, rec, &end);
    if (r < 0) {
      LogLibError();
      break;
    }
    if (r == 0 || !rec) break;
    Curve c;
    c.rec = *static_cast<const SxfCurveRec*>(rec);
    SxfDeleteAssembly(kindFlag_, SXF_ASM_CURVE, rec);
    // No Assembly is passed, because a curve cannot hold placements; the last argument limits the
    // elements to those BuildBoundary understands.
    ReadFeatures(nullptr, &c.elements, true);
    curves_.push_back(std::move(c));
  }
}

// Walks the features of the current assembly in one of two modes. With into given, records are
// read, copied and deleted one by one; without it, just the placements are kept and unsupported
// features are logged.
void SxfReader::ReadFeatures(Assembly* a, std::vector<CachedFeature>* into, bool curve) {
  char name[SXF_NAME_SIZE];
  int end = 0;
  while (!end) {
    void* rec = nullptr;
    const void* lent = nullptr;
    bool has = false;
    int kind = -1;
    // Looking over: only the placements' records are read, and lent.
    const int r = into ? SxfReadNextFeature(kindFlag_, name, rec, &end)
                       : SxfLendNextFeatureIf(kindFlag_, name, &kind, lent, &end, IsPlacement, &has);
    if (r < 0) {
      LogLibError();
      break;
    }
    if (r == 0) break;
    if (into) {
      // The two library calls report differently: here the presence of a record and the kind are
      // worked out from the pointer and the name, so that the tests below serve both modes.
      has = rec != nullptr;
      kind = SxfFeatureKindOf(name);
    }
    // These four kinds must match the cases of BuildBoundary; an element let through here without
    // a case there would vanish from the outline without a log line.
    const bool curveKind = kind == SXF_POLYLINE || kind == SXF_ARC || kind == SXF_ELLIPSE_ARC ||
                           kind == SXF_SPLINE;
    // An unsuitable element is dropped and logged, and the rest of the curve is still read.
    if (curve && (!curveKind || !has)) {
      log_.WriteLine(J("複合曲線未対応要素 ") + name);
    } else if (!curve && kind == SXF_SFIG_LOCATE && has && a) {
      a->placements.push_back(*static_cast<const SxfSfigLocateRec*>(into ? rec : lent));
    } else if (kind < 0 || !has) {
      // When merely looking over, lent is empty for features other than placements, so has, not
      // the pointer, tells whether a record exists.
      log_.WriteLine(J("未対応要素 ") + name);
    } else if (into) {
      into->push_back({kind, CopyFeature(kind, rec)});
    }
    // Must follow the copy above. In the look-over mode rec is still null, since the lent record
    // belongs to the library.
    SxfDeleteFeature(kindFlag_, name, rec);
  }
}

// ---- expansion ------------------------------------------------------------------------------

void SxfReader::Expand() {
  if (assemblies_.empty()) return;
  // The sheet's own figures go into the main drawing, number 0.
  d_.m_nCurSubfig = 0;
  group_ = 0;
  Assembly* sheet = assemblies_[0].get();
  active_.push_back(sheet);
  // The sheet's features from the library again, in the order read, each
  // converted and let go (they are not kept: a large sheet is never held
  // twice); the placements were taken when they were read.
  // Each record is lent by the library, valid until the next read: none
  // is made or deleted here.
  for (const int number : sheetNumbers_) {
    if (capped_ || SxfRewindAssembly(kindFlag_, SXF_ASM_SHEET, number) < 0) break;
    int end = 0;
    while (!end && !capped_) {
      const void* rec = nullptr;
      bool has = false;
      int kind = -1;
      const int r = SxfLendNextFeatureIf(kindFlag_, nullptr, &kind, rec, &end, IsNotPlacement, &has);
      // The file no longer holds what the open read (it changed since):
      // nothing is taken from it.
      if (r < 0) Bad(SxfPopMessage(kindFlag_));
      if (r == 0) break;
      // The shared_ptr is built with an empty owner, so it points at the lent record without ever
      // deleting it. The const_cast is needed for the pointer type alone: As hands the record out
      // as const.
      if (kind >= 0 && kind != SXF_SFIG_LOCATE && rec)
        Convert({kind, std::shared_ptr<void>(std::shared_ptr<void>(), const_cast<void*>(rec))}, nullptr);
    }
  }
  // The sheet's placements use the first sub-figure of a name, while nested ones in ExpandAssembly
  // place every sub-figure of that name. Depth counts from 1 here.
  for (const SxfSfigLocateRec& p : sheet->placements) PlaceChildren(p, nullptr, 1, true);
  active_.pop_back();
}

// Builds the summary from the counters that Expand and PlaceChildren left, with lines joined by a
// newline and none at the end.
std::string SxfReader::LeftOut() const {
  std::string out;
  const auto line = [&](const std::string& text) {
    if (!out.empty()) out += "\n";
    out += text;
  };
  if (tooDeep_ > 0)
    line(J("入れ子が ") + std::to_string(lim_.maxDepth) + J(" 段より深い部分図の配置 ") +
         std::to_string(tooDeep_) + J(" 個を展開しませんでした。"));
  if (selfPlaced_ > 0)
    line(J("自身を配置している部分図の配置 ") + std::to_string(selfPlaced_) +
         J(" 個を展開しませんでした。"));
  if (capped_)
    line(J("要素が ") + std::to_string(lim_.maxEntities) +
         J(" 個を超えたため、それより後の要素を展開しませんでした。"));
  return out;
}

// Looks the name up and runs place, expand and end for each match. A name that no sub-figure has
// places nothing and does not count as tried.
void SxfReader::PlaceChildren(const SxfSfigLocateRec& p, const Assembly* parent, int depth,
                              bool firstOnly) {
  const auto found = byName_.find(p.name);
  if (found == byName_.end()) return;
  for (const std::size_t i : found->second) {
    if (capped_) return;
    // Every placement tried counts, the refused ones too: a few levels that
    // each place the one below several times multiply past any drawing.
    if (++tried_ > lim_.maxPlacements)
      Bad(J("部分図の配置が ") + std::to_string(lim_.maxPlacements) +
          J(" 回を超えるため開けません（入れ子の部分図が何重にも配置されています）"));
    Assembly* child = assemblies_[i].get();
    // If A places B and B places A, active_ holds the sheet, A and B when A comes up again, and it
    // is refused. This test comes before the depth test, so such a loop is reported as placing
    // itself and not as nested too deep.
    if (std::find(active_.begin(), active_.end(), child) != active_.end()) {
      ++selfPlaced_;
      log_.WriteLine(J("部分図「") + p.name + J("」は自身を配置しているため展開しません"));
    } else if (depth > lim_.maxDepth) {
      // With a limit of 3, depths 1, 2 and 3 are expanded and a placement at depth 4 is refused;
      // its siblings still go on.
      ++tooDeep_;
      log_.WriteLine(J("部分図「") + p.name + J("」は入れ子が深すぎるため展開しません"));
    } else {
      int savedGroup = group_;
      // Noted before PlaceSubfig, which may append a partial drawing; EndPlacement puts it back so
      // that what follows lands in the parent's drawing.
      const int savedSubfig = d_.m_nCurSubfig;
      if (PlaceSubfig(p, child, &savedGroup)) {
        ExpandAssembly(child, &p, parent, depth);
        EndPlacement(child, savedGroup, savedSubfig);
      }
    }
    // Returns after the first match even when that one was refused.
    if (firstOnly) return;
  }
}

// Opens what the sub-figure's kind asks for: a partial drawing for 1 and 2, a group for 3 and 4.
// The placement's numbers are checked here, before ExpandAssembly computes a frame from them.
bool SxfReader::PlaceSubfig(const SxfSfigLocateRec& p, Assembly* a, int* savedGroup) {
  // The ratios are divided by below and in ExpandAssembly, so values next to zero are refused
  // along with infinities and NaN. Negative ratios pass, as the magnitude is tested.
  if (!Finite(p.ratioX) || !Finite(p.ratioY) || std::fabs(p.ratioX) < 1e-12 ||
      std::fabs(p.ratioY) < 1e-12 || !Finite(p.x) || !Finite(p.y) || !Finite(p.angle))
    Bad(J("部分図「") + p.name + J("」の配置が不正です"));
  // Layer 0 means that the placement names no layer.
  if (p.layer < 0 || p.layer > 256) Bad(J("部分図「") + p.name + J("」のレイヤ番号が範囲外です"));
  *savedGroup = group_;
  if (a->kind == 1 || a->kind == 2) {
    tagSUBFIG sf{};
    sf.state = 1;
    cw::MbCopyToField(sf.name, SUBFIG_NAME_SIZE, std::string_view(p.name).substr(0, SUBFIG_NAME_MAX));
    sf.coordMode = static_cast<std::uint8_t>(a->kind);
    sf.shown = sf.shown2 = 1;
    // The parent's frame is not passed, so the drawing gets the layer this placement names, or -1
    // when it names none.
    sf.layer = p.layer > 0 ? Layer(nullptr, p.layer) : -1;
    sf.originX = p.x;
    sf.originY = p.y;
    sf.angle = p.angle;
    // A drawing's scale is the inverse of the ratio: 0.01 gives 100, a drawing at 1:100.
    sf.scale = 1.0 / p.ratioX;
    xyDiffer_ = std::fabs(p.ratioX - p.ratioY) >= kTol;
    // A partial drawing has one scale, so the X ratio is used and the difference is logged: ratios
    // 0.01 and 0.02 are reported as 1:100 and 1:50, with 1:100 taken.
    if (xyDiffer_) {
      char buf[128];
      std::snprintf(buf, sizeof buf, "%g, 1:%g)", 1.0 / p.ratioX, 1.0 / p.ratioY);
      std::string line = J("部分図「") + p.name + J("」はXY異縮尺(1:") + buf + J("のため縮尺を 1:");
      std::snprintf(buf, sizeof buf, "%g", 1.0 / p.ratioX);
      log_.WriteLine(line + buf);
    }
    if (d_.AppendSubfig(&sf) < 0) throw std::bad_alloc();
    return true;
  }
  if (a->kind == 3 || a->kind == 4) {
    // Only the outermost group sub-figure creates a group; those nested in it add their figures to
    // the same one.
    if (group_ == 0) {
      const int g = d_.NewNamedGroup(a->name.c_str(), nullptr);
      if (g <= 0) throw std::bad_alloc();
      group_ = g;
    }
    return true;
  }
  return true;  // other kinds: expanded without a partial drawing or group
}

// Undoes PlaceSubfig and must be called once for each placement it accepted, after the expansion.
// Partial drawings leave group_ as it was, so just the group kinds restore it.
void SxfReader::EndPlacement(const Assembly* a, int savedGroup, int savedSubfig) {
  if (a->kind == 3 || a->kind == 4) group_ = savedGroup;
  d_.m_nCurSubfig = savedSubfig;
}

// Computes the frame of this placement, converts the sub-figure's features in it, then descends
// into its own placements.
void SxfReader::ExpandAssembly(Assembly* a, const SxfSfigLocateRec* p, const Assembly* parent,
                               int depth) {
  if (p) {
    a->x = p->x;
    a->y = p->y;
    a->angle = p->angle;
    a->ratioX = p->ratioX;
    a->ratioY = p->ratioY;
    a->placeLayer = p->layer;
    if (parent) {
      // The origin goes through the parent's frame, angles add up and ratios multiply. With the
      // parent at (100, 0), angle 90 and ratios 2, a placement at (5, 0), angle 30 and ratios 3
      // gives origin (100, 10), angle 120 and ratios 6.
      const tagBPOINT o = Xf(parent, p->x, p->y);
      a->x = o.x;
      a->y = o.y;
      a->angle = p->angle + parent->angle;
      a->ratioX = p->ratioX * parent->ratioX;
      a->ratioY = p->ratioY * parent->ratioY;
      // A placement without a layer takes its parent's, so a layer named further up reaches down
      // until a nested placement names another.
      if (a->placeLayer <= 0) a->placeLayer = parent->placeLayer;
    }
    // Must come after the parent's angle was added, since Xf uses the cached sine and cosine and
    // not the angle itself.
    const double r = a->angle / GEO_DEG_PER_RAD;
    a->cs = std::cos(r);
    a->sn = std::sin(r);
    a->ratioYX = std::fabs(a->ratioY / a->ratioX);
    a->nonUniform = std::fabs(a->ratioYX - 1) >= kTol;
  }
  // From here to the pop_back the assembly counts as being expanded, which lets PlaceChildren
  // refuse it further down.
  active_.push_back(a);
  for (const CachedFeature& f : a->features) {
    if (capped_) break;
    Convert(f, p ? a : nullptr);
  }
  if (p) {
    // The child placements are read relative to this placement.  a stays on
    // the active list meanwhile, so nothing below places it again: its frame
    // and its placement list hold still.
    for (const SxfSfigLocateRec& c : a->placements) PlaceChildren(c, a, depth + 1, false);
  }
  active_.pop_back();
}

// While xyDiffer_ is set, the direction is found by sending a vector of the given length through
// scaling and rotation and measuring its angle again. With ratios 1 and 2 and no rotation, 45
// degrees becomes atan2(2, 1), about 63.4 degrees. Otherwise the rotation is simply added.
double SxfReader::TransformAngle(const Assembly* a, double angle, double width) const {
  if (!a) return angle;
  if (xyDiffer_) {
    const double r = angle / GEO_DEG_PER_RAD;
    const double vx = a->ratioX * width * std::cos(r), vy = a->ratioY * width * std::sin(r);
    const double wx = vx * a->cs - vy * a->sn, wy = vx * a->sn + vy * a->cs;
    // A vector of no length, as from a text of width 0, has no direction to measure, so the plain
    // sum is used.
    if (std::fabs(wx) < 1e-12 && std::fabs(wy) < 1e-12) return AnglePlus(a, angle);
    return Norm(std::atan2(wy, wx) * GEO_DEG_PER_RAD);
  }
  return AnglePlus(a, angle);
}

// ---- attributes ------------------------------------------------------------------------------

int SxfReader::Layer(const Assembly* a, int sxfLayer) const {
  // A layer given by the placement overrides the layers of the features inside it.
  const int n = a && a->placeLayer > 0 ? a->placeLayer : sxfLayer;
  if (n < 1 || n > DOC_LAYERS) Bad(J("レイヤ番号が範囲外です: ") + std::to_string(n));
  // Numbers within the table go through the map; later ones stand for themselves. With 10 layers
  // in the table, layer 3 gives layerMap_[2] and layer 12 gives document layer 11.
  if (static_cast<std::size_t>(n - 1) < layerMap_.size()) return layerMap_[static_cast<std::size_t>(n - 1)];
  return n - 1;
}

// The bounds are those of colourMap_; a number outside them stops the read instead of indexing
// past the array.
int SxfReader::Colour(int c) const {
  if (c < 1 || c > 256) Bad(J("色番号が範囲外です: ") + std::to_string(c));
  return colourMap_[static_cast<std::size_t>(c)];
}

int SxfReader::LineType(int t) const {
  if (t < 1 || t > 32) Bad(J("線種番号が範囲外です: ") + std::to_string(t));
  return lineTypeMap_[static_cast<std::size_t>(t)];
}

// Width numbers are the same in the file and the document, so the number is checked and passed
// through.
int SxfReader::Width(int w) const {
  if (w < 1 || w >= DOC_WIDTHS) Bad(J("線幅番号が範囲外です: ") + std::to_string(w));
  return w;
}

// FigInitHead resets the head, so it comes first. The lookups throw on numbers out of range before
// the results are narrowed to a byte.
void SxfReader::Attrs(const Assembly* a, const SxfAttrs& s, tagFIGHEAD* h) const {
  FigInitHead(h);
  h->state = 1;
  h->layer = static_cast<std::uint8_t>(Layer(a, s.layer));
  h->color = static_cast<std::uint8_t>(Colour(s.colour));
  h->lineType = static_cast<std::uint8_t>(LineType(s.lineType));
  h->lineWidth = static_cast<std::uint8_t>(Width(s.width));
  h->link = group_;
}

// The short head of markers and texts, which takes no line type or width.
void SxfReader::AttrsS(const Assembly* a, int layer, int colour, tagFIGHEADS* h) const {
  FigInitHead(h);
  h->state = 1;
  h->layer = static_cast<std::uint8_t>(Layer(a, layer));
  h->color = static_cast<std::uint8_t>(Colour(colour));
  h->link = group_;
}

// Takes the result of an append, where a negative index is treated as out of memory. A figure's
// head.link and the group's member list have to agree, so call this for each appended figure while
// group_ is still the value its head was given.
void SxfReader::Member(int kind, int index) {
  if (index < 0) throw std::bad_alloc();
  if (group_ > 0) FigGroupAddMember(kind, d_.GetGroupByNumber(group_), index);
}

// ---- conversion -------------------------------------------------------------------------------

void SxfReader::AddCircle(const tagFIGHEAD& h, const Assembly* a, tagBCIRC c) {
  // c is the caller's circle by value and is turned into the placed one here; a sweep of 360 marks
  // a full circle.
  if (a) {
    const tagBPOINT p = Xf(a, c.cx, c.cy);
    c.cx = p.x;
    c.cy = p.y;
    c.r *= std::fabs(a->ratioX);
    // Unequal ratios make an ellipse. The circle handed on is already moved and scaled by the X
    // ratio, so the ellipse needs just the ratio of the axes and the tilt.
    if (a->nonUniform) {
      tagFIGCIRC src;
      src.head = h;
      src.circ = c;
      const int i = AddEllipseFromArc(1, d_, &src, a->ratioYX, a->angle);
      // -1 is treated as out of memory; other negative results mean that there is nothing to draw,
      // and the figure is left out.
      if (i == -1) throw std::bad_alloc();
      if (i >= 0) Member(FIG_ELLIPSE, i);
      return;
    }
    // The start of a full circle does not matter, so just arcs are turned.
    if (c.sweep < 360) c.start = AnglePlus(a, c.start);
  }
  // Also refuses a NaN radius, which a test for zero or less would let through.
  if (!(c.r > 0)) return;
  tagFIGCIRC rec;
  rec.head = h;
  rec.circ = c;
  Member(FIG_CIRCLE, d_.AppendCircle(&rec));
}

void SxfReader::AddEllipse(const tagFIGHEAD& h, const Assembly* a, double cx, double cy, double rx,
                           double ry, double rot, int direction, double start, double end,
                           bool full) {
  if (!(rx > 0) || !(ry > 0)) return;
  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  e.head = h;
  e.arc.cx = cx;
  e.arc.cy = cy;
  e.arc.r = rx;
  if (full) {
    e.arc.start = 0;
    e.arc.sweep = 360;
  } else {
    SxfArcAngles(direction, start, end, &e.arc.start, &e.arc.sweep);
  }
  // The record keeps the X radius and the ratio of the axes: radii 4 and 2 become radius 4 and
  // ratio 0.5.
  e.ratio = ry / rx;
  e.tilt = rot;
  if (a) {
    // Worked out from the original centre, and written over whatever centre TransformEllipse
    // leaves.
    const tagBPOINT p = Xf(a, cx, cy);
    if (a->nonUniform) {
      const int r = TransformEllipse(&e, nullptr, a->ratioX, a->ratioY, a->sn, a->cs, d_);
      e.arc.cx = p.x;
      e.arc.cy = p.y;
      if (r == ELLIPSE_XFORM_DEGENERATE) return;
      // The scaling can cancel the flattening; the result is then stored as a circle or arc.
      if (r == ELLIPSE_XFORM_CIRCLE) {
        tagFIGCIRC c;
        c.head = h;
        c.circ = e.arc;
        c.circ.cx = p.x;
        c.circ.cy = p.y;
        Member(FIG_CIRCLE, d_.AppendCircle(&c));
        return;
      }
    } else {
      e.arc.cx = p.x;
      e.arc.cy = p.y;
      e.arc.r *= std::fabs(a->ratioX);
      e.tilt = AnglePlus(a, e.tilt);
    }
  }
  if (!full && std::fabs(e.ratio - 1) < 1e-9) {
    // A circular arc: the tilt turns its start.
    tagFIGCIRC c;
    c.head = h;
    c.circ = e.arc;
    c.circ.start = Norm(c.circ.start + e.tilt);
    Member(FIG_CIRCLE, d_.AppendCircle(&c));
    return;
  }
  // Must run before AppendEllipse, which takes the finished record. A negative result drops the
  // figure, and 0 is treated as out of memory.
  const int b = d_.BuildEllipsePoints(&e, 1);
  if (b < 0) return;
  if (b == 0) throw std::bad_alloc();
  Member(FIG_ELLIPSE, d_.AppendEllipse(&e, false));
}

int SxfReader::AppendPolylineEntity(const tagFIGHEAD& h, const std::vector<tagBPOINT>& pts) {
  // A single point is no line; -2 tells that nothing was appended, and no group membership is
  // recorded.
  if (pts.size() < 2) return -2;
  tagFIGPOLY poly;
  FigInitPolyline(&poly);
  poly.head = h;
  const int i = d_.AppendPolyline(static_cast<int>(pts.size()), &poly, pts.data());
  if (i < 0) throw std::bad_alloc();
  if (!d_.ExplodePolyline(i)) throw std::bad_alloc();
  Member(FIG_POLYLINE, i);
  return i;
}

// Finds or makes the format for a text. The file gives the size of the whole text block while a
// format holds the size of one full-width character, so the text is walked to count widths and
// gaps. Returns the index in the document's format table.
int SxfReader::TextFormatOf(const char* text, int font, const Assembly* a, double height,
                            double width, double spacing, double angle, double slant,
                            bool vertical) {
  // Entry 0 is a filler, so valid font numbers start at 1.
  if (font < 1 || static_cast<std::size_t>(font) >= fonts_.size())
    Bad(J("フォント番号が範囲外です: ") + std::to_string(font));
  const std::string& face = fonts_[static_cast<std::size_t>(font)];
  const double sp = ScaledLength(a, spacing, 0);
  // The height is measured across the writing direction, hence the 90 degrees; with unequal ratios
  // it scales differently from the width.
  const double ht = ScaledLength(a, height, angle + 90);
  const double wd = ScaledLength(a, width, angle);
  // Walk the text.
  static const std::string kFullStop = J("．"), kComma = J("，");
  const std::string_view s(text);
  double units = 0, gaps = 0, lastGap = 0, narrowUnits = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t len = cw::MbCharLength(s, i);
    const std::string_view ch = s.substr(i, len);
    // A double-byte character counts as one unit and a single-byte one as half a unit.
    if (len == 2) {
      units += 1;
      lastGap = sp;
      if (opt_.narrowPunctuation && (ch == kFullStop || ch == kComma)) narrowUnits += 0.55;
    } else {
      units += 0.5;
      lastGap = opt_.halfSpacingSingleByte ? sp / 2 : sp;
      if (opt_.narrowPunctuation && (ch == "." || ch == ",")) narrowUnits += 0.175;
    }
    gaps += lastGap;
    // Steps on by at least one byte, so the loop ends even if a length of 0 comes back.
    i += len ? len : 1;
  }
  // There is no gap after the last character. For one double-byte and two single-byte characters
  // with spacing 1, units is 2 and gaps 3 - 1 = 2; a block 22 wide then gives a character width of
  // (22 - 2) / 2 = 10. An empty text leaves both at 0.
  gaps -= lastGap;
  tagTEXTFORMAT f;
  FigInitState(&f);
  f.state = 1;
  f.spacing = sp;
  if (!vertical) {
    f.direction = TEXTFORMAT_HORIZONTAL;
    f.height = ht;
    f.width = units > 0 ? (wd - gaps) / units : wd;
    // Punctuation marks count for less than their cell, which leaves fewer units to share the same
    // width. The last test keeps the divisor above zero.
    if (opt_.narrowPunctuation && f.width > sp && units - narrowUnits > 0)
      f.width = (wd - gaps) / (units - narrowUnits);
  } else {
    f.direction = TEXTFORMAT_VERTICAL;
    f.width = wd;
    f.height = units > 0 ? (ht - gaps) / units : ht;
  }
  if (!Finite(f.width) || !Finite(f.height)) Bad(J("文字の大きさが不正です"));
  // The remaining font settings come from the document's default font; just the face and the
  // italic flag are set from the file.
  f.font = d_.m_DefaultFont.lfFaceName[0] ? d_.m_DefaultFont : d_.Settings().defaultFont;
  LogFontSetFaceName(&f.font, face);
  f.font.lfItalic = slant != 0 ? 1 : 0;
  f.useCount = 0;
  auto& store = d_.m_TextFormats;
  int chosen = -1;
  for (int i = 0; i < store.Size() && chosen < 0; ++i) {
    const tagTEXTFORMAT& g = store[i];
    if (g.state < 0) continue;
    // An equal format is shared instead of added, with the italic flag and the face name compared
    // as well.
    if (TextFormatEqual(&g, &f) && g.font.lfItalic == f.font.lfItalic &&
        std::strncmp(g.font.lfFaceName, f.font.lfFaceName, LF_FACESIZE) == 0)
      chosen = i;
  }
  // A text stores its format index in one byte, so the table is not grown past 256. The entry of
  // the same writing direction whose height and width differ least in sum is used instead, or
  // entry 0 if no entry has that direction.
  if (chosen < 0 && store.Size() >= 256) {
    double best = -1;
    for (int i = 0; i < store.Size(); ++i) {
      const tagTEXTFORMAT& g = store[i];
      if (g.state < 0 || (g.direction != 0) != (f.direction != 0)) continue;
      const double diff = std::fabs(g.height - f.height) + std::fabs(g.width - f.width);
      if (best < 0 || diff < best) {
        best = diff;
        chosen = i;
      }
    }
    if (chosen < 0) chosen = 0;
  }
  if (chosen < 0) {
    chosen = d_.AppendTextFormat(&f);
    if (chosen < 0) throw std::bad_alloc();
  }
  if (tagTEXTFORMAT* g = store.Find(chosen)) ++g->useCount;
  return chosen;
}

// Fills the text attributes shared by plain texts, dimensions and leaders.
void SxfReader::MakeTextAttr(const SxfTextBlock& t, const Assembly* a, tagTEXTATTR* attr) {
  // Direction 1 is horizontal; other values are treated as vertical.
  const bool vertical = t.direction != 1;
  const int code = SxfAlignCode(t.basePoint, vertical);
  if (code < 0) Bad(J("文字の基点が範囲外です: ") + std::to_string(t.basePoint));
  const int format =
      TextFormatOf(t.text, t.font, a, t.height, t.width, t.spacing, t.angle, t.slant, vertical);
  FigInitTextAttr(attr);
  attr->format = static_cast<std::uint8_t>(std::clamp(format, 0, 255));
  attr->text = std::string(t.text);
  TextAttrSetAlignCode(code, attr);
  attr->pos = Xf(a, t.x, t.y);
  attr->angle = TransformAngle(a, t.angle, t.width);
  // For vertical text the document's angle is 90 degrees less than the file's.
  if (vertical) attr->angle = Norm(attr->angle - 90);
  attr->lineSpacing = -1;
  // Comes last, since the width follows from the text and the format set above.
  d_.TextRecomputeWidth(attr, d_.FindTextFormat(format));
}

void SxfReader::Arrow(tagFIGDIMCORE* d, int end, const SxfArrow& ar, const Assembly* a) {
  // The code indexes kArrowKind, which is why it is checked even for an arrow that turns out to be
  // hidden or too small.
  if (ar.code < 0 || ar.code > 11) Bad(J("矢印の種類が範囲外です: ") + std::to_string(ar.code));
  // Below the tolerance the end keeps the state FigInitDim gave it, without an arrow.
  if (ar.size < kTol) return;
  const std::size_t e = static_cast<std::size_t>(end);
  d->arrowDir[e] = static_cast<std::uint8_t>(std::clamp(ar.shown, 0, 2));
  if (ar.shown != 0) {
    d->arrowKind[e] = static_cast<std::uint8_t>(kArrowKind[ar.code]);
    d->arrowPos[e] = Xf(a, ar.x, ar.y);
    d->arrowSize[e] = ar.size;
    d->arrowSet[e] = 1;
  }
}

// end is 0 or 1, the two ends of the dimension line. A hidden line leaves its end untouched, so
// endGiven stays as initialised.
void SxfReader::ExtLine(tagFIGDIMCORE* d, int end, const SxfExtLine& x, const Assembly* a) {
  if (x.shown == 0) return;
  const std::size_t e = static_cast<std::size_t>(end);
  d->endPoint[e] = Xf(a, x.baseX, x.baseY);
  d->extLine[e] = {Xf(a, x.x1, x.y1), Xf(a, x.x2, x.y2)};
  d->endGiven[e] = 1;
  d->extShown[e] = 1;
}

// A template because the dimension records have no common base; it needs just the fields textShown
// and text.
template <class R>
void SxfReader::DimText(tagFIGDIMCORE* d, const R& r, const Assembly* a) {
  d->textKind = static_cast<std::uint8_t>(r.textShown != 0 ? DIM_TEXT_COMPOSED : DIM_TEXT_NONE);
  if (r.textShown != 0) {
    MakeTextAttr(r.text, a, &d->text);
    if (!FigDimSetStrings(nullptr, r.text.text, d, nullptr)) throw std::bad_alloc();
  } else {
    FigInitTextAttr(&d->text);
  }
}

// Serves labels and balloons, whose records share these field names. Vertices go through the
// placement here, while the balloon's circle is left to Convert.
template <class R>
void SxfReader::Leader(tagFIGLEADER* l, const R& r, const Assembly* a) {
  if (r.arrowCode < 0 || r.arrowCode > 11) Bad(J("矢印の種類が範囲外です"));
  Attrs(a, r.a, &l->head);
  l->vertexCount = r.count;
  l->vertices.resize(static_cast<std::size_t>(r.count));
  for (int i = 0; i < r.count; ++i)
    l->vertices[static_cast<std::size_t>(i)] = Xf(a, r.xs[static_cast<std::size_t>(i)], r.ys[static_cast<std::size_t>(i)]);
  const double size = r.arrowSize;
  // The hook is called just for leaders with at least two vertices; otherwise kind and size are
  // set directly.
  if (hooks_.leaderSetArrowhead && r.count >= 2) {
    hooks_.leaderSetArrowhead(l, kArrowKind[r.arrowCode], size);
  } else {
    l->arrowKind = size < kTol ? 0 : static_cast<std::uint8_t>(kArrowKind[r.arrowCode]);
    l->arrowSize = size;
  }
  l->hasText = r.textShown != 0 ? 1 : 0;
  if (r.textShown != 0) MakeTextAttr(r.text, a, &l->text);
  else FigInitTextAttr(&l->text);
}

// Makes the document's figures from one feature; a is the placement's frame, or null for the
// sheet. It reads the group and the current partial drawing as they stand, so both must be set
// before the call.
void SxfReader::Convert(const CachedFeature& f, Assembly* a) {
  // With a limit of N, N features are converted and the next one sets capped_; the message is
  // logged the first time.
  if (++converted_ > lim_.maxEntities) {
    if (!capped_) log_.WriteLine(J("要素が多すぎるため展開を打ち切りました"));
    capped_ = true;
    return;
  }
  switch (f.kind) {
    case SXF_POINT_MARKER: {
      const auto& r = f.As<SxfPointMarkerRec>();
      // kMarkerKind has its first entry for code 1, so the code is checked before 1 is taken off.
      if (r.code < 1 || r.code > 7) Bad(J("点マーカの種類が範囲外です"));
      tagFIGMARK m;
      AttrsS(a, r.layer, r.colour, &m.head);
      m.pos = Xf(a, r.x, r.y);
      m.kind = static_cast<std::uint8_t>(kMarkerKind[r.code - 1]);
      m.size = r.scale;
      m.angle = AnglePlus(a, r.angle);
      Member(FIG_POINT, d_.AppendMark(&m));
      break;
    }
    case SXF_LINE: {
      const auto& r = f.As<SxfLineRec>();
      tagFIGLINE l;
      FigInitLine(&l);
      Attrs(a, r.a, &l.head);
      l.line = {Xf(a, r.x1, r.y1), Xf(a, r.x2, r.y2)};
      Member(FIG_LINE, d_.AppendLine(&l));
      break;
    }
    case SXF_POLYLINE: {
      const auto& r = f.As<SxfPolylineRec>();
      tagFIGHEAD h;
      Attrs(a, r.a, &h);
      std::vector<tagBPOINT> pts(static_cast<std::size_t>(r.count));
      for (std::size_t i = 0; i < pts.size(); ++i) pts[i] = Xf(a, r.xs[i], r.ys[i]);
      AppendPolylineEntity(h, pts);
      break;
    }
    case SXF_CIRCLE: {
      const auto& r = f.As<SxfCircleRec>();
      tagFIGHEAD h;
      Attrs(a, r.a, &h);
      AddCircle(h, a, {r.cx, r.cy, r.radius, 0, 360});
      break;
    }
    case SXF_ARC: {
      const auto& r = f.As<SxfArcRec>();
      tagFIGHEAD h;
      Attrs(a, r.a, &h);
      tagBCIRC c{r.cx, r.cy, r.radius, 0, 0};
      // The file gives a direction with start and end, the document a start with a
      // counter-clockwise sweep.
      SxfArcAngles(r.direction, r.start, r.end, &c.start, &c.sweep);
      AddCircle(h, a, c);
      break;
    }
    case SXF_ELLIPSE: {
      const auto& r = f.As<SxfEllipseRec>();
      tagFIGHEAD h;
      Attrs(a, r.a, &h);
      AddEllipse(h, a, r.cx, r.cy, r.rx, r.ry, r.rotation, 0, 0, 0, true);
      break;
    }
    case SXF_ELLIPSE_ARC: {
      const auto& r = f.As<SxfEllipseArcRec>();
      tagFIGHEAD h;
      Attrs(a, r.a, &h);
      AddEllipse(h, a, r.cx, r.cy, r.rx, r.ry, r.rotation, r.direction, r.start, r.end, false);
      break;
    }
    case SXF_TEXT: {
      const auto& r = f.As<SxfTextRec>();
      // An empty text gives no figure and adds no format.
      if (!r.text[0]) break;
      // MakeTextAttr expects the block form used in dimensions, so the separate fields of the text
      // record are copied into one.
      SxfTextBlock t;
      t.font = r.font;
      std::memcpy(t.text, r.text, sizeof t.text);
      t.x = r.x;
      t.y = r.y;
      t.height = r.height;
      t.width = r.width;
      t.spacing = r.spacing;
      t.angle = r.angle;
      t.slant = r.slant;
      t.basePoint = r.basePoint;
      t.direction = r.direction;
      tagFIGTEXT text;
      FigInitText(&text);
      AttrsS(a, r.layer, r.colour, &text.head);
      MakeTextAttr(t, a, &text.attr);
      Member(FIG_TEXT, d_.AppendText(r.text, &text));
      break;
    }
    case SXF_SPLINE: {
      const auto& r = f.As<SxfSplineRec>();
      tagFIGCURVE c;
      CurveInitRecord(&c);
      Attrs(a, r.a, &c.head);
      c.kind = 1;
      c.closed = r.open == 0 ? 1 : 0;
      c.nControl = r.count;
      c.control.resize(static_cast<std::size_t>(r.count));
      for (std::size_t i = 0; i < c.control.size(); ++i) c.control[i] = Xf(a, r.xs[i], r.ys[i]);
      // Computes the drawn points from the placed control points, so it has to follow their
      // transformation. Without a usable result the spline is left out.
      if (CurveBuildPoints(&c) <= 0) break;
      Member(FIG_CURVE, d_.AppendCurve(&c, false));
      break;
    }
    case SXF_LINEAR_DIMENSION:
    case SXF_RADIUS_DIMENSION:
    case SXF_DIAMETER_DIMENSION: {
      tagFIGDIM d;
      FigInitDim(&d);
      if (f.kind == SXF_LINEAR_DIMENSION) {
        const auto& r = f.As<SxfLinearDimRec>();
        Attrs(a, r.a, &d.head);
        d.dimKind = DIM_LINEAR;
        d.dimLine = {Xf(a, r.x1, r.y1), Xf(a, r.x2, r.y2)};
        ExtLine(&d, 0, r.ext[0], a);
        ExtLine(&d, 1, r.ext[1], a);
        Arrow(&d, 0, r.arrow[0], a);
        Arrow(&d, 1, r.arrow[1], a);
        DimText(&d, r, a);
      } else if (f.kind == SXF_RADIUS_DIMENSION) {
        const auto& r = f.As<SxfRadiusDimRec>();
        Attrs(a, r.a, &d.head);
        d.dimKind = DIM_RADIUS;
        d.dimLine = {Xf(a, r.x1, r.y1), Xf(a, r.x2, r.y2)};
        // A radius dimension has one arrow, kept at end 1; end 0 still needs a position and gets
        // the start of the line.
        d.arrowPos[0] = d.dimLine.p1;
        Arrow(&d, 1, r.arrow, a);
        DimText(&d, r, a);
      } else {
        const auto& r = f.As<SxfDiameterDimRec>();
        Attrs(a, r.a, &d.head);
        d.dimKind = DIM_DIAMETER;
        d.dimLine = {Xf(a, r.x1, r.y1), Xf(a, r.x2, r.y2)};
        Arrow(&d, 0, r.arrow[0], a);
        Arrow(&d, 1, r.arrow[1], a);
        DimText(&d, r, a);
      }
      // The hook runs when line, arrows and text are in place, and before the record is appended.
      if (hooks_.updateLinearArrowheads) hooks_.updateLinearArrowheads(&d);
      Member(FIG_DIM, d_.AppendDim(&d, false));
      break;
    }
    case SXF_ANGULAR_DIMENSION: {
      // Under unequal ratios the dimension's arc would become part of an ellipse, which this
      // record cannot hold.
      if (a && a->nonUniform) {
        log_.WriteLine(J("XY異縮尺のため角度寸法をスキップ"));
        break;
      }
      const auto& r = f.As<SxfAngularDimRec>();
      tagFIGANGDIM d;
      FigInitDim(&d);
      Attrs(a, r.a, &d.head);
      d.dimKind = DIM_ANGULAR;
      // The sweep is normalised, so a dimension from 350 to 20 degrees spans 30.
      const tagBPOINT c = Xf(a, r.cx, r.cy);
      d.dimArc = {c.x, c.y, a ? r.radius * std::fabs(a->ratioX) : r.radius, AnglePlus(a, r.start),
                  Norm(r.end - r.start)};
      ExtLine(&d, 0, r.ext[0], a);
      ExtLine(&d, 1, r.ext[1], a);
      Arrow(&d, 0, r.arrow[0], a);
      Arrow(&d, 1, r.arrow[1], a);
      DimText(&d, r, a);
      if (hooks_.updateAngularArrowheads) hooks_.updateAngularArrowheads(&d);
      Member(FIG_ANGDIM, d_.AppendAngDim(&d, false));
      break;
    }
    case SXF_LABEL: {
      const auto& r = f.As<SxfLabelRec>();
      tagFIGLEADER l;
      Leader(&l, r, a);
      Member(FIG_LEADER, d_.AppendLeader(nullptr, &l, false));
      break;
    }
    case SXF_BALLOON: {
      const auto& r = f.As<SxfBalloonRec>();
      tagFIGBALLOON b;
      Leader(&b, r, a);
      const tagBPOINT c = Xf(a, r.cx, r.cy);
      b.balloon = {c.x, c.y, a ? r.radius * std::fabs(a->ratioX) : r.radius, 0, 360};
      Member(FIG_BALLOON, d_.AppendBalloon(nullptr, &b, false));
      break;
    }
    case SXF_FILL_COLOUR: {
      const auto& r = f.As<SxfFillColourRec>();
      tagFIGHATCH h;
      tagFIGHEAD head;
      // A colour fill has no line type or width; 1 is in range for both, so Attrs accepts it.
      SxfAttrs at{r.layer, r.colour, 1, 1};
      Attrs(a, at, &head);
      // Besides giving the outline, this may append the visible boundary curves as figures, even
      // when the outline turns out empty.
      const Outline o = FillOutline(r.boundary, r.holes, a, head.layer);
      if (o.empty()) break;
      FigHatchMakeSolid(&h);
      h.head.state = 1;
      h.head.subfig = -1;
      h.head.layer = head.layer;
      h.head.color = head.color;
      h.head.link = group_;
      h.head.lineType = 0;
      h.head.lineWidth = 1;
      h.pattern = HATCH_SOLID;
      // The outline's edges live in the document's own table and the hatch keeps just the first
      // index and the count. SetHatchRefPoint comes after this, when the range is set.
      h.edgeCount = StoreOutline(o, &h.firstEdge);
      d_.SetHatchRefPoint(&h);
      Member(FIG_HATCH, d_.AppendHatch(&h));
      break;
    }
    case SXF_FILL_HATCHING: {
      const auto& r = f.As<SxfFillHatchRec>();
      const int layer = Layer(a, r.layer);
      const Outline o = FillOutline(r.boundary, r.holes, a, layer);
      if (o.empty()) break;
      double distance = 0, angle = 0;
      const int kind = SxfHatchKind(r, &distance, &angle);
      // The lines form no pattern the document has, so they are drawn one by one.
      if (kind < 0) {
        HatchLines(r, o, a, layer);
        break;
      }
      tagFIGHATCH h;
      FigInitHead(&h.head);
      h.head.state = 1;
      h.head.layer = static_cast<std::uint8_t>(layer);
      h.head.color = static_cast<std::uint8_t>(Colour(r.colour[0]));
      h.head.lineType = static_cast<std::uint8_t>(LineType(r.lineType[0]));
      h.head.lineWidth = static_cast<std::uint8_t>(Width(r.width[0]));
      h.head.link = group_;
      h.pattern = static_cast<std::uint8_t>(kind);
      h.refMode = 1;
      h.ref = Xf(a, r.startX[0], r.startY[0]);
      // Lengths in the pattern are scaled by the X ratio alone, since a hatch holds single numbers
      // for them.
      const double k = a ? std::fabs(a->ratioX) : 1.0;
      h.param1 = r.spacing[0] * k;
      h.param2 = distance * k;
      h.angle = AnglePlus(a, angle);
      h.edgeCount = StoreOutline(o, &h.firstEdge);
      Member(FIG_HATCH, d_.AppendHatch(&h));
      break;
    }
    case SXF_FILL_TILES: {
      const auto& r = f.As<SxfFillTilesRec>();
      const int layer = Layer(a, r.layer);
      const int colour = Colour(r.colour);
      const Outline o = FillOutline(r.boundary, r.holes, a, layer);
      if (o.empty()) break;
      SxfBrick brick;
      // True when the tiles describe a brick pattern that can be turned back into the document's
      // own hatch with its exact numbers.
      const bool ours = SxfBrickFromTiles(r, &brick);
      // That name from another program is a symbol we cannot draw.
      if (!ours && std::strcmp(r.name, sxf::kBrickTileName) == 0) break;
      tagFIGHATCH h;
      FigInitHead(&h.head);
      h.head.state = 1;
      h.head.layer = static_cast<std::uint8_t>(layer);
      h.head.color = static_cast<std::uint8_t>(colour);
      h.head.lineType = static_cast<std::uint8_t>(LineType(1));
      h.head.lineWidth = 1;
      h.head.link = group_;
      h.pattern = 4;
      h.refMode = 1;
      const double k = a ? std::fabs(a->ratioX) : 1.0;
      if (ours) {
        h.pattern = static_cast<std::uint8_t>(brick.pattern);
        h.param1 = brick.pitch * k;
        h.param2 = brick.length * k;
        h.angle = AnglePlus(a, brick.angle);
        h.ref = Xf(a, brick.x, brick.y);
      } else {
        // Tiles under other names become pattern 4, with sizes taken from the X scale: 0.5 gives
        // 50 and 100.
        h.param1 = r.scaleX * 100 * k;
        h.param2 = r.scaleX * 200 * k;
        h.angle = AnglePlus(a, r.angle);
        const tagBPOINT p = Xf(a, r.x, r.y);
        GeoPolarPoint(&p, h.angle, h.param1, &h.ref);
      }
      h.edgeCount = StoreOutline(o, &h.firstEdge);
      Member(FIG_HATCH, d_.AppendHatch(&h));
      break;
    }
    default: break;
  }
}

// ---- fill outlines ---------------------------------------------------------------------------

Curve& SxfReader::CurveOf(int id) {
  // Curve numbers start at 1 for kind 1 and at 2 otherwise, so number 5 is index 4 or 3. The
  // subtraction is done in long long so that an extreme number cannot overflow before the range
  // check.
  const long long index = static_cast<long long>(id) - (kindFlag_ == 1 ? 1 : 2);
  if (index < 0 || index >= static_cast<long long>(curves_.size()))
    Bad(J("複合曲線の番号が範囲外です: ") + std::to_string(id));
  return curves_[static_cast<std::size_t>(index)];
}

namespace {
// One entry of an outline: a vertex, or the centre of an arc between its two neighbours. flag is 1
// when the edge starting here belongs to the outline and 0 for a bridge to a hole.
tagHATCHEDGE Edge(int kind, int flag, tagBPOINT p) {
  tagHATCHEDGE e;
  FigInitState(&e);
  e.state = 1;
  e.kind = static_cast<std::uint8_t>(kind);
  e.edge = static_cast<std::uint8_t>(flag);
  e.x = p.x;
  e.y = p.y;
  return e;
}
// Consecutive elements share an end point, so the first point of an element is dropped when it
// equals the last one stored. begin keeps the comparison within the current outline.
void AddVertex(std::vector<tagHATCHEDGE>* out, std::size_t begin, tagBPOINT p, bool first) {
  if (first && out->size() > begin) {
    const tagBPOINT last{out->back().x, out->back().y};
    if (GeoPointsEqual(&last, &p)) return;
  }
  out->push_back(Edge(HATCHEDGE_VERTEX, 1, p));
}
}  // namespace

// Appends the curve's elements to *out as one outline, in the given frame, and adds them to the
// document as figures too when the curve is visible. A fill that uses the same curve again builds
// it again.
void SxfReader::BuildBoundary(Curve& c, const Assembly* a, int layer, Outline* out) {
  const std::size_t begin = out->size();
  tagFIGHEAD h;
  FigInitHead(&h);
  h.state = 1;
  h.layer = static_cast<std::uint8_t>(layer);
  h.color = static_cast<std::uint8_t>(Colour(c.rec.colour));
  h.lineType = static_cast<std::uint8_t>(LineType(c.rec.lineType));
  h.lineWidth = static_cast<std::uint8_t>(Width(c.rec.width));
  h.link = group_;
  const bool visible = c.rec.visible != 0;
  auto ellipsePoints = [&](double cx, double cy, double rx, double ry, double rot, int dir,
                           double s, double e) {
    tagFIGELLIPSE el;
    FigInitEllipse(&el);
    el.head = h;
    el.arc = {cx, cy, rx, 0, 0};
    SxfArcAngles(dir, s, e, &el.arc.start, &el.arc.sweep);
    el.ratio = ry / rx;
    el.tilt = rot;
    if (a) {
      const tagBPOINT p = Xf(a, cx, cy);
      if (a->nonUniform) {
        // A result that became a circle or degenerate keeps the scaled
        // parameters all the same.
        TransformEllipse(&el, nullptr, a->ratioX, a->ratioY, a->sn, a->cs, d_);
      } else {
        el.arc.r *= std::fabs(a->ratioX);
        el.tilt = AnglePlus(a, el.tilt);
      }
      el.arc.cx = p.x;
      el.arc.cy = p.y;
    }
    // An element that yields no points adds nothing to the outline, and the other elements still
    // do.
    if (d_.BuildEllipsePoints(&el, 1) <= 0) return;
    const EllipseChain chain = EllipseOutline(el);
    std::vector<tagBPOINT> pts(chain.begin(), chain.end());
    // For a non-zero direction SxfArcAngles swapped the ends, so the points run from end to start;
    // reversing them lets the outline continue from the previous element.
    if (dir != 0) std::reverse(pts.begin(), pts.end());
    for (std::size_t i = 0; i < pts.size(); ++i) AddVertex(out, begin, pts[i], i == 0);
    if (visible) Member(FIG_ELLIPSE, d_.AppendEllipse(&el, false));
  };
  auto arc = [&](double cx, double cy, double r, int dir, double s, double e) {
    // Stretched unequally, a circular arc is no longer one, so it is followed as points of an
    // ellipse.
    if (a && a->nonUniform) {
      ellipsePoints(cx, cy, r, r, 0, dir, s, e);
      return;
    }
    const double sr = s / GEO_DEG_PER_RAD, er = e / GEO_DEG_PER_RAD;
    // An arc takes three entries: start vertex, centre with the sense of rotation, end vertex.
    // Radius 5 about (0, 0) from 0 to 90 degrees gives (5, 0), the centre (0, 0) and (0, 5).
    // FillOutline and HatchLines rely on this order.
    AddVertex(out, begin, Xf(a, cx + r * std::cos(sr), cy + r * std::sin(sr)), true);
    out->push_back(Edge(dir == 0 ? HATCHEDGE_ARC_CCW : HATCHEDGE_ARC_CW, 1, Xf(a, cx, cy)));
    out->push_back(Edge(HATCHEDGE_VERTEX, 1, Xf(a, cx + r * std::cos(er), cy + r * std::sin(er))));
    if (visible) AddCircle(h, a, [&] {
        tagBCIRC cc{cx, cy, r, 0, 0};
        SxfArcAngles(dir, s, e, &cc.start, &cc.sweep);
        return cc;
      }());
  };
  for (const CachedFeature& f : c.elements) {
    switch (f.kind) {
      case SXF_POLYLINE: {
        const auto& r = f.As<SxfPolylineRec>();
        std::vector<tagBPOINT> pts(static_cast<std::size_t>(r.count));
        for (std::size_t i = 0; i < pts.size(); ++i) {
          pts[i] = Xf(a, r.xs[i], r.ys[i]);
          AddVertex(out, begin, pts[i], i == 0);
        }
        if (visible) AppendPolylineEntity(h, pts);
        break;
      }
      case SXF_ARC: {
        const auto& r = f.As<SxfArcRec>();
        arc(r.cx, r.cy, r.radius, r.direction, r.start, r.end);
        break;
      }
      case SXF_ELLIPSE_ARC: {
        const auto& r = f.As<SxfEllipseArcRec>();
        if (!(r.rx > 0) || !(r.ry > 0)) break;
        // With equal radii the element is a plain arc and its rotation is added to both angles.
        if (std::fabs(r.ry / r.rx - 1) >= 1e-9)
          ellipsePoints(r.cx, r.cy, r.rx, r.ry, r.rotation, r.direction, r.start, r.end);
        else
          arc(r.cx, r.cy, r.rx, r.direction, r.start + r.rotation, r.end + r.rotation);
        break;
      }
      case SXF_SPLINE: {
        const auto& r = f.As<SxfSplineRec>();
        tagFIGCURVE cv;
        CurveInitRecord(&cv);
        cv.head = h;
        cv.kind = 1;
        cv.closed = r.open == 0 ? 1 : 0;
        cv.nControl = r.count;
        cv.control.resize(static_cast<std::size_t>(r.count));
        for (std::size_t i = 0; i < cv.control.size(); ++i) cv.control[i] = Xf(a, r.xs[i], r.ys[i]);
        if (CurveBuildPoints(&cv) <= 0) break;
        const std::size_t n = FigArrayCount(cv.nComputed, cv.computed);
        for (std::size_t i = 0; i < n; ++i) AddVertex(out, begin, cv.computed[i], i == 0);
        if (visible) Member(FIG_CURVE, d_.AppendCurve(&cv, false));
        break;
      }
      default: break;
    }
  }
  c.first = static_cast<int>(begin);
  c.count = static_cast<int>(out->size() - begin);
}

// Gives one closed outline, with holes joined to the outer one by bridges that run in and out
// along the same path.
SxfReader::Outline SxfReader::FillOutline(int boundary, const std::vector<std::int32_t>& holes,
                                          const Assembly* a, int layer) {
  Outline outer;
  Curve& oc = CurveOf(boundary);
  BuildBoundary(oc, a, layer, &outer);
  if (outer.empty()) return outer;
  if (holes.empty()) return outer;
  // Each hole is bridged in just before the first plain vertex after the
  // start: the bridge runs from the midpoint of the edge that ends at that
  // vertex.  Nested bridges share that edge, so the combined outline of all
  // holes is made in one pass: start, then for the newest hole first its
  // midpoint, its loop and the midpoint again, down to the first hole, then
  // the rest of the outer outline.
  std::size_t j = 0;
  for (std::size_t i = 1; i < outer.size(); ++i) {
    if (outer[i].kind != HATCHEDGE_VERTEX) {
      ++i;  // the arc's end vertex goes with its centre
      continue;
    }
    j = i;
    break;
  }
  std::vector<Outline> loops(holes.size());
  std::vector<tagBPOINT> mids(holes.size());
  // With no plain vertex to use, j is 0 and the bridges start on the closing edge, from the last
  // entry back to the first.
  const tagBPOINT from = j ? tagBPOINT{outer[j - 1].x, outer[j - 1].y}
                           : tagBPOINT{outer.back().x, outer.back().y};
  tagBPOINT to = j ? tagBPOINT{outer[j].x, outer[j].y} : tagBPOINT{outer[0].x, outer[0].y};
  for (std::size_t k = 0; k < holes.size(); ++k) {
    BuildBoundary(CurveOf(holes[k]), a, layer, &loops[k]);
    // Each midpoint becomes the end for the next hole, so the points close in on from. Between (0,
    // 0) and (8, 0) three holes get x = 4, 2 and 1; emitting the newest first then passes 1, 2 and
    // 4 in order along the edge.
    mids[k] = {(from.x + to.x) / 2, (from.y + to.y) / 2};
    to = mids[k];
    // The edge leaving the loop's last vertex is the way back over the bridge, so it is flagged as
    // not drawn.
    if (!loops[k].empty()) loops[k].back().edge = 0;
  }
  Outline out;
  std::size_t total = outer.size() + 1;
  for (const Outline& l : loops) total += l.size() + 2;
  out.reserve(total);
  // Entries before split come ahead of the holes and the rest after them; without a plain vertex
  // the holes go to the end.
  const std::size_t split = j ? j : outer.size();
  out.insert(out.end(), outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(split));
  for (std::size_t k = holes.size(); k-- > 0;) {
    if (loops[k].empty()) continue;
    // Flag 0 here, as the way to the loop is a bridge; the midpoint after the loop has flag 1,
    // because from there the real outer edge goes on.
    out.push_back(Edge(HATCHEDGE_VERTEX, 0, mids[k]));
    out.insert(out.end(), loops[k].begin(), loops[k].end());
    out.push_back(Edge(HATCHEDGE_VERTEX, 1, mids[k]));
  }
  out.insert(out.end(), outer.begin() + static_cast<std::ptrdiff_t>(split), outer.end());
  return out;
}

// Returns the count and gives the index of the first edge. The edges of a hatch must lie side by
// side in the table, so nothing else may append edges in between.
int SxfReader::StoreOutline(const Outline& o, int* first) {
  *first = d_.m_HatchEdges.Size();
  for (const tagHATCHEDGE& e : o)
    if (d_.AppendHatchEdge(&e) < 0) throw std::bad_alloc();
  return static_cast<int>(o.size());
}

// Draws a hatching as separate lines, for patterns SxfHatchKind does not recognise. Each pattern
// line is repeated across the outline at its spacing, and the parts inside are found from its
// crossings with the outline's edges.
void SxfReader::HatchLines(const SxfFillHatchRec& r, const Outline& o, const Assembly* a, int layer) {
  // The outline's drawn edges as segments (arcs as chords).
  std::vector<tagBLINE> edges;
  const std::size_t n = o.size();
  // Wraps around, so the last vertex connects to the first and closes the outline.
  auto pt = [&](std::size_t i) { return tagBPOINT{o[i % n].x, o[i % n].y}; };
  for (std::size_t i = 0; i < n; ++i) {
    if (o[i].kind != HATCHEDGE_VERTEX) continue;
    std::size_t next = i + 1;
    if (next < n && o[next].kind != HATCHEDGE_VERTEX && o[i].edge) {
      // Arc from vertex i around centre next to vertex next + 1.
      const tagBPOINT c = pt(next), p = pt(i), q = pt(next + 1);
      const double rad = std::hypot(p.x - c.x, p.y - c.y);
      double s = std::atan2(p.y - c.y, p.x - c.x), e = std::atan2(q.y - c.y, q.x - c.x);
      double sweep = e - s;
      // atan2 leaves the sign of the sweep open, so full turns are added or taken off until it
      // fits the arc's sense. Equal ends give a full circle.
      if (o[next].kind == HATCHEDGE_ARC_CCW) {
        while (sweep <= 0) sweep += 2 * GEO_PI;
      } else {
        while (sweep >= 0) sweep -= 2 * GEO_PI;
      }
      // About one chord per 0.1 radian, between 2 and 720: a half circle gives 31 + 1 = 32 chords.
      const int steps = std::clamp(static_cast<int>(std::fabs(sweep) / 0.1) + 1, 2, 720);
      tagBPOINT prev = p;
      for (int k = 1; k <= steps; ++k) {
        const double t = s + sweep * k / steps;
        const tagBPOINT cur{c.x + rad * std::cos(t), c.y + rad * std::sin(t)};
        edges.push_back({prev, cur});
        prev = cur;
      }
      continue;
    }
    // Bridges are left out, so they cannot cut a hatch line.
    if (o[i].edge) edges.push_back({pt(i), pt(i + 1)});
  }
  if (edges.empty()) return;
  // The lines join the current group, or form a group of their own.
  const int savedGroup = group_;
  if (group_ == 0) {
    const int g = d_.NewNamedGroup(nullptr, nullptr);
    if (g <= 0) throw std::bad_alloc();
    group_ = g;
  }
  const double k = a ? std::fabs(a->ratioX) : 1.0;
  std::size_t made = 0;
  for (int li = 0; li < r.lines; ++li) {
    tagFIGLINE line;
    FigInitLine(&line);
    SxfAttrs at{r.layer, r.colour[li], r.lineType[li], r.width[li]};
    Attrs(a, at, &line.head);
    line.head.layer = static_cast<std::uint8_t>(layer);
    const double spacing = r.spacing[li] * k;
    const double ang = AnglePlus(a, r.angle[li]) / GEO_DEG_PER_RAD;
    // Tested before the divisions below; the negated form catches NaN too.
    if (!(spacing > 1e-9)) Bad(J("ハッチングの間隔が不正です"));
    const tagBPOINT start = Xf(a, r.startX[li], r.startY[li]);
    // The pattern frame: u along the lines, v across.
    const GeoHatchFrame frame{start, std::cos(ang), std::sin(ang)};
    double vmin = 0, vmax = 0;
    GeoHatchSpan(frame, edges, &vmin, &vmax);
    // Lines are numbered from the start point, number 0 passing through it. With spacing 5 and v
    // from -7 to 12, k0 is -1 and k1 is 2, giving lines at v = -5, 0, 5 and 10.
    const double k0 = std::ceil(vmin / spacing), k1 = std::floor(vmax / spacing);
    if (k1 - k0 > 200000) Bad(J("ハッチングの線が多すぎます"));
    // Line numbers past what a double counts exactly: the spacing is far
    // too small for the distance of the outline from the start point.
    if (!(std::fabs(k0) < 1e15) || !(std::fabs(k1) < 1e15)) Bad(J("ハッチングの間隔が不正です"));
    std::vector<double> us;
    // An outline that lies between two lines has k1 below k0 and gets none. The cast relies on the
    // limits checked above.
    const long long count = k1 >= k0 ? static_cast<long long>(k1 - k0) + 1 : 0;
    for (long long n = 0; n < count; ++n) {
      // Computed from the line's number instead of adding the spacing each time, so rounding
      // errors do not pile up.
      const double v = (k0 + static_cast<double>(n)) * spacing;
      GeoHatchCrossings(frame, edges, v, &us);
      // Crossings are taken in pairs, from entering to leaving: 2, 5, 7 and 9 give the pieces 2-5
      // and 7-9. A last one without a partner is ignored.
      for (std::size_t q = 0; q + 1 < us.size(); q += 2) {
        if (us[q + 1] - us[q] < kTol) continue;
        line.line.p1 = frame.At(us[q], v);
        line.line.p2 = frame.At(us[q + 1], v);
        Member(FIG_LINE, d_.AppendLine(&line));
        // Counts the pieces of this hatching over its pattern lines; they do not pass through
        // Convert and so are not in converted_.
        if (++made > lim_.maxEntities) Bad(J("ハッチングの線が多すぎます"));
      }
    }
  }
  group_ = savedGroup;
}

}  // namespace

// ---- helpers ---------------------------------------------------------------------------------

void SxfArcAngles(int direction, double start, double end, double* outStart, double* outSweep) {
  double s, sweep;
  // A non-zero direction runs the other way round, so the ends are swapped to get a
  // counter-clockwise sweep: from 90 to 0 becomes start 0, sweep 90.
  if (direction == 0) {
    s = start;
    sweep = end - start;
  } else {
    s = end;
    sweep = start - end;
  }
  // An arc across 0 degrees has a negative difference: 350 to 10 gives -340, and so 20.
  if (sweep < 0) sweep += 360;
  // Equal angles mean a full circle, so 0 becomes 360; a difference of 450 is reduced to 90.
  if (sweep <= 0 || sweep > 360) sweep = std::fmod(sweep, 360.0) == 0 ? 360 : std::fmod(sweep, 360.0);
  *outStart = GeoNormalizeAngle(s);
  *outSweep = sweep;
}

// The tables start with base point 1; -1 reports a number outside 1-9, which MakeTextAttr turns
// into an error.
int SxfAlignCode(int basePoint, bool vertical) {
  if (basePoint < 1 || basePoint > 9) return -1;
  return vertical ? kAlignV[basePoint - 1] : kAlignH[basePoint - 1];
}

std::string SxfFaceName(const std::string& name,
                        const std::function<bool(const std::string&)>& installed) {
  std::string face = name;
  // Strips one "-digits" suffix (digits and points); npos when there is none.
  auto suffix = [](const std::string& s) -> std::size_t {
    const std::size_t dash = s.rfind('-');
    if (dash == std::string::npos || dash + 1 >= s.size()) return std::string::npos;
    for (std::size_t i = dash + 1; i < s.size(); ++i)
      if (!(std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) return std::string::npos;
    // The dash must not be the trail byte of a double-byte character.
    if (cw::MbIsTrailByte(s, dash)) return std::string::npos;
    return dash;
  };
  const std::size_t a = suffix(face);
  if (a != std::string::npos) {
    // The name is cut only when two numeric suffixes follow each other: "Name-12-3.5" becomes
    // "Name", while "Name-12" stays whole.
    const std::size_t b = suffix(face.substr(0, a));
    if (b != std::string::npos) face.resize(b);
  }
  // Without the callback the face is kept unchecked; with it, a font that is not installed is
  // replaced by a standard one.
  if (installed && !installed(face)) return J("ＭＳ ゴシック");
  return face;
}

// Standard sizes keep their number when orientation is 1 and get 5 more otherwise: size 3 gives 3
// or 8. A free size is compared with the sheets 20-23, and -1 means that none matches.
int SxfPaperCode(const SxfSheetRec& s) {
  if (s.size >= 0 && s.size <= 4) return s.orientation == 1 ? s.size : s.size + 5;
  if (s.size != 9) return -1;
  const tagBPOINT corner{static_cast<double>(s.width), static_cast<double>(s.height)};
  for (int code = 20; code <= 23; ++code) {
    tagBLINE r{};
    PaperGetSize(code, &r);
    if (GeoPointsEqual(&r.p2, &corner)) return code;
  }
  return -1;
}

// Checks whether a tile record has precisely the form of a brick pattern and, if so, recovers its
// numbers. Returns false at the first mismatch, leaving *out untouched.
bool SxfBrickFromTiles(const SxfFillTilesRec& r, SxfBrick* out) {
  if (std::strcmp(r.name, sxf::kBrickTileName) != 0) return false;
  // NaN makes comparisons false, so it would slip past the tolerance tests below; such values are
  // refused first.
  const double values[] = {r.x, r.y, r.vector1, r.angle1, r.vector2, r.angle2, r.scaleX, r.scaleY, r.angle};
  for (double v : values)
    if (!std::isfinite(v)) return false;
  auto sameAngle = [](double a, double b) {
    // Angles next to 0 and 360 count as equal: 359.9995 against 0 leaves 0.0005 once taken from
    // 360.
    const double d = Norm(a - b);
    return d < kTol || 360 - d < kTol;
  };
  // Courses twice the course height apart across them, bricks along them;
  // the scales are those lengths over 200.
  if (!(r.vector1 > kTol) || r.vector2 < 0) return false;
  // A vector1 of 100 thus requires a scaleY of 0.5.
  if (std::fabs(r.vector1 - r.scaleY * 200) >= kTol || std::fabs(r.vector2 - r.scaleX * 200) >= kTol)
    return false;
  if (!sameAngle(r.angle1, r.angle2 + 90)) return false;
  SxfBrick b;
  // The tile's own angle tells the two patterns apart: along the bricks it is 4, along the other
  // axis 5.
  if (sameAngle(r.angle, r.angle2)) b.pattern = 4;
  else if (sameAngle(r.angle, r.angle1)) b.pattern = 5;
  else return false;
  b.pitch = r.vector1 / 2;
  b.length = r.vector2;
  b.angle = Norm(r.angle2);
  tagBPOINT start{r.x, r.y};
  // Horizontal bricks are placed one course height across the courses.
  if (b.pattern == 4) {
    const tagBPOINT origin = start;
    // Undoes that shift: at angle 0 with a pitch of 50, a start of (0, 0) moves to (0, -50).
    GeoPolarPoint(&origin, b.angle - 90, b.pitch, &start);
  }
  b.x = start.x;
  b.y = start.y;
  *out = b;
  return true;
}

// Takes the single digit after the first "Ver", so "Ver3.1" gives 3; without it, or with nothing
// following, the result is 0.
int SxfVersionOf(const std::string& fourthText) {
  const std::size_t v = fourthText.find("Ver");
  if (v == std::string::npos || v + 3 >= fourthText.size()) return 0;
  return fourthText[v + 3] - '0';
}

// Matches the hatching against the document's own patterns and returns the pattern number, or -1
// when it must be drawn line by line. distance and angle stay 0 where a pattern does not need
// them.
int SxfHatchKind(const SxfFillHatchRec& r, double* distance, double* angle) {
  auto eq = [](double x, double y) { return std::fabs(x - y) < kTol; };
  *distance = 0;
  *angle = 0;
  // A single line at 90 or 45 degrees has a pattern of its own; other angles use pattern 0 with
  // the angle given.
  if (r.lines == 1) {
    const double a = GeoNormalizeAngle(r.angle[0]);
    if (eq(a, 90)) return 1;
    if (eq(a, 45)) return 2;
    *angle = r.angle[0];
    return 0;
  }
  if (r.lines == 2 && r.colour[0] == r.colour[1] && r.lineType[0] == r.lineType[1] &&
      r.width[0] == r.width[1] && eq(r.startX[0], r.startX[1]) && eq(r.startY[0], r.startY[1])) {
    // Two like lines from the same start that cross at right angles, such as 30 and 120 degrees,
    // make pattern 3, with the second line's spacing as distance. 270 is the same crossing with
    // the lines in the other order.
    const double d = GeoNormalizeAngle(GeoNormalizeAngle(r.angle[1]) - GeoNormalizeAngle(r.angle[0]));
    if (eq(d, 90) || eq(d, 270)) {
      *distance = r.spacing[1];
      *angle = r.angle[0];
      return 3;
    }
  }
  if (r.lines == 2 || r.lines == 3) {
    // What remains are two or three parallel lines of equal spacing, told apart by their start
    // points.
    for (int i = 1; i < r.lines; ++i)
      if (!eq(r.spacing[i], r.spacing[0]) ||
          !eq(GeoNormalizeAngle(r.angle[i]), GeoNormalizeAngle(r.angle[0])))
        return -1;
    const double d01 = std::hypot(r.startX[1] - r.startX[0], r.startY[1] - r.startY[0]);
    if (r.lines == 3) {
      const double d12 = std::hypot(r.startX[2] - r.startX[1], r.startY[2] - r.startY[1]);
      // Pattern 6 has one distance for its three lines, so both gaps must be equal.
      if (!eq(d01, d12)) return -1;
    }
    *distance = d01;
    *angle = GeoNormalizeAngle(r.angle[0] - 45);
    return r.lines == 2 ? 7 : 6;
  }
  return -1;
}

// ---- the read --------------------------------------------------------------------------------

SxfReadResult ReadSxfInto(CDrawDoc& doc, const std::filesystem::path& path, int kindFlag,
                          const SxfOptions& options, const SxfReadHooks& hooks,
                          const SxfLimits& limits) {
  // The status is -1 when the file could not be opened, 1 when the read stopped on an error and 0
  // when it went through. After a 1 the document may hold part of the drawing.
  SxfReadResult res;
  char author[SXF_HEADER_SIZE]{}, org[SXF_HEADER_SIZE]{}, t3[SXF_HEADER_SIZE]{}, t4[SXF_HEADER_SIZE]{};
  const std::string p = path.string();
  const int opened = kindFlag == 1
                         ? SXFopen_part21(p.c_str(), 0, options.tolLength, options.tolAngle, 0.0, 2,
                                          1, author, org, t3, t4)
                         : SXFopen_AP202(p.c_str(), 0, options.tolLength, options.tolAngle, 0.0, 2,
                                         2, author, org, t3, t4);
  if (opened < 0) {
    res.status = -1;
    res.message = SxfPopMessage(kindFlag);
    // The library is closed after a failed open too, and the message is fetched before that.
    if (kindFlag == 1) SXFclose_part21();
    else SXFclose_AP202();
    return res;
  }
  // Comments: the file name and the header texts.
  std::string comment = cw::Utf8ToCp932(path.filename().string());
  if (author[0]) comment += std::string("\r\n") + author;
  if (org[0]) comment += std::string("\r\n") + org;
  comment += std::string("\r\n") + t3 + "\r\n" + t4;
  if (CDocSummaryProps* s = doc.Summary()) s->SetComments(comment);
  doc.m_File.importHeader[0] = t3;
  doc.m_File.importHeader[1] = t4;
  res.version = SxfVersionOf(t4);

  SxfLog log;
  // Set before the log is opened, so the limit covers the whole read.
  log.SetMaxLines(limits.maxLogLines);
  log.Open(J("StepLog.txt"), cw::Utf8ToCp932(p) + J("を開いています..."));
  SxfReader reader(doc, kindFlag, options, hooks, limits, log);
  // The library must be closed whatever happens, so the exceptions the reader raises are caught
  // here instead of passing the close below.
  try {
    reader.ReadTables();
    if (!reader.ReadSheet()) {
      res.status = 1;
      res.message = SxfPopMessage(kindFlag);
    } else {
      reader.ReadSubfigs();
      reader.ReadCurves();
      reader.Expand();
    }
  } catch (const SxfBadData& e) {
    res.status = 1;
    res.message = e.what();
    log.WriteLine(e.what());
  } catch (const std::bad_alloc&) {
    // Besides real allocation failures this covers the document's append calls, whose failure the
    // reader throws as bad_alloc.
    res.status = 1;
    res.message = J("メモリが足りません");
  } catch (const std::invalid_argument&) {
    res.status = 1;
    res.message = J("ファイルの番号が範囲外です");
  }
  // Not before this point, because Expand still draws the sheet's records from the open file.
  if (kindFlag == 1) SXFclose_part21();
  else SXFclose_AP202();
  res.placementsTried = reader.PlacementsTried();
  if (res.status == 0) res.leftOut = reader.LeftOut();
  // These two run after a failed read as well, as figures may have been appended before it
  // stopped.
  doc.ClearUsedPenTables();
  doc.SyncStoreCounts();
  if (res.status == 0) {
    doc.m_nCurLayer = 0;
    doc.m_nCurLayerInGroup = 0;
    // Drawing 0 is the main one, so 1 is the first partial drawing, if the file gave one.
    doc.SelectWritePartialDrawing(doc.m_Subfigs.Size() > 1 ? 1 : 0);
    for (tagLAYERGROUP& g : doc.m_LayerGroups) g.scale = doc.m_dCurScale;
    if (hooks.splitByCadStandard) hooks.splitByCadStandard(doc, options.layerGroup);
    if (hooks.normalizeTextFormats) hooks.normalizeTextFormats(doc);
  }
  // Comes before the lines are taken, so that the note about dropped lines is among them.
  log.WriteDroppedCount();
  res.log = log.Lines();
  res.logPath = log.Close();
  // The log is shown just when there is a file with lines in it, the option asks for it and the
  // caller gave a way to show it.
  if (!res.logPath.empty() && !res.log.empty() && options.logFile && hooks.openLog)
    hooks.openLog(res.logPath);
  return res;
}

}  // namespace tv
