/*
 * Writes a document as an SXF drawing through the library, in one fixed order that later steps
 * depend on. Prepare finds which layers, colours, line types and widths are in use, and Tables
 * writes those and fills the maps from our numbers to the file's. Boundaries then writes the
 * outlines of fills, Groups turns parts and groups into sub-figures, Subfigure writes each partial
 * drawing, and Sheet comes last and places them by name. Each feature passes through the frame
 * last set by SetFrame, which turns paper coordinates into those of the partial drawing being
 * written. A library error or a bad attribute number is thrown, and WriteSxfTo catches it and
 * discards the write.
 */
#include "cad/formats/sxf/sxf_write.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <unordered_set>

#include "cad/formats/file_types.h"
#include "cad/formats/format_settings.h"
#include "cad/formats/sxf/sxf_codes.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/model/entity_checkpoint.h"
#include "cad/model/record_ops.h"
#include "common/geometry/geo.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "platform/mbcs.h"

namespace tv {

using namespace sxf;

namespace {

// Degrees. Arc ends closer than this count as meeting in Circle, Ellipse and WriteLoop.
constexpr double kTol = 0.001;
constexpr std::size_t kNameMax = SXF_NAME_SIZE - 1;  // 256 bytes

// The literals here are UTF-8, while the messages and names handed to the library and to the
// caller are CP932.
std::string J(const char* utf8) { return cw::Utf8ToCp932(utf8); }
double Norm(double a) { return GeoNormalizeAngle(a); }

// A library error or a refused value: the write stops with this message.
struct SxfWriteStop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Our values -> SXF codes, the reader's tables in reverse.
struct ReverseCodes {
  // In each table our value is the index and the SXF code the content. Codes count from 1, so
  // position t of the reader's table becomes code t + 1.
  int lineType[DOC_LINETYPES]{};
  int marker[7]{};
  int arrow[12]{};
  int baseH[9]{}, baseV[9]{};
  ReverseCodes() {
    for (int t = 0; t < 15; ++t) lineType[kSxfLineType[t]] = t + 1;
    for (int c = 0; c < 7; ++c) marker[kMarkerKind[c]] = c + 1;
    // Codes 1-11 name arrowheads 1-11; kind 0 is written as code 1.
    arrow[0] = 1;
    for (int c = 1; c < 12; ++c) arrow[kArrowKind[c]] = c;
    for (int b = 0; b < 9; ++b) {
      baseH[kAlignH[b]] = b + 1;
      baseV[kAlignV[b]] = b + 1;
    }
  }
};
// Built on the first call and constant afterwards.
const ReverseCodes& Codes() {
  static const ReverseCodes codes;
  return codes;
}

void CopyName(char (&field)[SXF_NAME_SIZE], std::string_view s) {
  cw::MbCopyToField(field, SXF_NAME_SIZE, s.substr(0, kNameMax));
}

// Returns at least one line, and empty lines are kept: "a\r\n\r\nb" gives "a", "" and "b".
// TextPiece multiplies the line's position by the pitch, so a dropped empty line would move up all
// that follow.
std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t cr = s.find("\r\n", at);
    if (cr == std::string::npos) {
      lines.push_back(s.substr(at));
      return lines;
    }
    lines.push_back(s.substr(at, cr - at));
    at = cr + 2;
  }
}

// The entities of one kind bit, by store.
template <class F>
void EachStore(CDrawDoc& d, F&& f) {
  // The order of the stores matters. Entities builds its sorted list with one pass of this
  // function and reads it back with another, relying on the kinds coming in the same sequence both
  // times.
  f(FIG_POINT, d.m_Marks);
  f(FIG_LINE, d.m_Lines);
  f(FIG_POLYLINE, d.m_Polylines);
  f(FIG_CIRCLE, d.m_Circles);
  f(FIG_ELLIPSE, d.m_Ellipses);
  f(FIG_TEXT, d.m_Texts);
  f(FIG_CURVE, d.m_Curves);
  f(FIG_DIM, d.m_Dims);
  f(FIG_ANGDIM, d.m_AngDims);
  f(FIG_LEADER, d.m_Leaders);
  f(FIG_BALLOON, d.m_Balloons);
  f(FIG_HATCH, d.m_Hatches);
}

// The document, options and hooks are held by reference and must outlive the writer. One object
// serves one write: the maps, the taken names, the curve counter and the outline ids build up from
// step to step and are not reset.
class SxfWriter {
 public:
  SxfWriter(CDrawDoc& doc, int kindFlag, const SxfWriteOptions& o, const SxfWriteHooks& h)
      : d_(doc), kindFlag_(kindFlag), o_(o), h_(h) {}

  // False when no partial drawing has figures (nothing is opened).
  bool Prepare();
  // Runs after Prepare and before anything that writes entities. Until it has filled widthMap_,
  // CheckWidth refuses every entity that has a width.
  void Tables();
  void Boundaries();
  void Groups();
  void Subfigure(int i);
  void Sheet();
  int SubfigCount() const { return d_.m_Subfigs.Size(); }
  // Valid only after Prepare, which sizes the vector.
  bool HasFigures(int i) const { return hasFigures_[static_cast<std::size_t>(i)]; }
  // Partial drawing i (1 and more) is written as a sub-figure: every live
  // one, the empty ones too (their name, frame and SXF layer come back as
  // an empty sub-figure), except a hidden empty one when only shown
  // figures are written.
  bool WritesSubfig(int i) const {
    const tagSUBFIG* s = d_.m_Subfigs.Find(i);
    if (!s || s->state < 0) return false;
    return HasFigures(i) || o_.outputLayer != 1 || s->shown;
  }

 private:
  // ---- filter and frame ----
  bool Live(const tagFIGHEADS& h) const { return h.state >= 0; }
  template <class T>
  bool ShouldWrite(int subfig, const T& rec, int kind) const;
  // Whether the entity's width was given a number in the file; an entity that fails is left out.
  bool CheckWidth(int kind, const tagFIGHEADS& head) const;
  void SetFrame(int i);
  tagBPOINT Local(tagBPOINT p) const;
  // Takes the frame's rotation off, so that the placement in Sheet can add it back.
  double Angle(double a) const { return Norm(a - frameAngle_); }
  // Paper length to the partial drawing's own length. At scale 100 a paper length of 5 is written
  // as 500, and the ratio 1 / 100 of the placement in Sheet brings it back to 5.
  double Len(double v) const { return v * frameScale_; }

  // ---- attributes ----
  template <class H>
  SxfAttrs AttrsOf(const H& head) const;
  int LayerOf(int layer) const;
  int ColourOf(int colour) const;

  // ---- features ----
  void Feature(int kind, const void* rec);
  void WriteMember(int kind, int index);
  void Entities(int subfig);
  void Mark(const tagFIGMARK& m);
  void Line(const tagFIGLINE& l);
  void Polyline(const tagFIGHEAD& head, const tagBPOINT* pts, std::size_t n);
  void Circle(const tagFIGCIRC& c);
  void Ellipse(const tagFIGELLIPSE& e);
  void Curve(const tagFIGCURVE& c);
  void Text(const tagFIGTEXT& t);
  void TextPiece(const tagFIGHEADS& head, const tagTEXTATTR& attr, const tagTEXTFORMAT& f);
  void TextRecord(const tagFIGHEADS& head, const tagTEXTFORMAT& f, const std::string& s,
                  tagBPOINT pos, double angle, int basePoint);
  // One text feature of attr; basePoint > 0 replaces the format's.
  void TextFeature(const tagFIGHEADS& head, const tagTEXTATTR& attr, const tagTEXTFORMAT& f,
                   int basePoint);
  void TextBlock(const tagTEXTATTR& attr, const tagTEXTFORMAT* f, SxfTextBlock* b) const;
  void Dim(const tagFIGDIM& src);
  void AngDim(const tagFIGANGDIM& src);
  template <class L>
  void LeaderCommon(const L& l, SxfAttrs* a, std::int32_t* count, std::vector<double>* xs,
                    std::vector<double>* ys, std::int32_t* code, double* size,
                    std::int32_t* shown, SxfTextBlock* text) const;
  void Arrow(const tagFIGDIMCORE& d, int end, SxfArrow* out) const;
  void ExtLine(const tagFIGDIMCORE& d, int end, SxfExtLine* out) const;
  void DimText(const tagFIGDIMCORE& d, std::int32_t* shown, SxfTextBlock* text) const;
  void Fill(int index, const tagFIGHATCH& h);

  // ---- fill outlines ----
  void WriteCurves(const tagFIGHATCH& h, std::vector<int>* ids);
  void WriteLoop(const tagFIGHATCH& h, const std::vector<const tagHATCHEDGE*>& loop,
                 const SxfAttrs& a);

  int FontOfFace(const char* face) const;
  const std::vector<SxfTextPiece>* PiecesOf(int index);

  CDrawDoc& d_;
  int kindFlag_;
  const SxfWriteOptions& o_;
  const SxfWriteHooks& h_;

  std::vector<bool> hasFigures_;
  std::array<bool, DOC_LAYERS> layerUsed_{};
  std::array<bool, DOC_COLORS> colourUsed_{};
  std::array<bool, DOC_LINETYPES> lineTypeUsed_{};
  std::array<bool, DOC_WIDTHS> widthUsed_{};

  std::array<int, DOC_LAYERS> layerMap_{};  // 0 not written
  std::array<int, DOC_COLORS> colourMap_{};
  std::array<int, DOC_WIDTHS> widthMap_{};  // 0 not written
  std::vector<std::string> fonts_;  // faces in order of first use
  std::vector<int> formatFont_;  // text format -> SXF font number

  // A group's sub-figure, under its final unique name, and the partial drawing that has to place
  // it. Groups fills the list; Subfigure and Sheet write the placements.
  struct GroupSub {
    int subfig;
    std::string name;
  };
  std::vector<GroupSub> groupSubs_;
  std::unordered_set<std::string> takenNames_;
  int uniqueCounter_ = 0;
  // Entities written as members of a group or part sub-figure.
  std::unordered_set<long long> written_;
  // The kind sits in the upper 32 bits and the index in the lower. The cast to unsigned keeps the
  // sign bits of a negative index from running into the kind.
  static long long Key(int kind, int index) { return (static_cast<long long>(kind) << 32) | static_cast<unsigned>(index); }

  std::vector<std::vector<int>> boundaries_;  // per hatch: outer id, then holes; empty none
  // The entities (kind, index) of each partial drawing, made at the first
  // need when there are many.
  std::vector<std::vector<std::pair<int, int>>> bySubfig_;
  // The number of the last composite curve written. Fill refers to outlines by this number, so
  // each curve assembly must raise it exactly once, in the order of writing.
  int curveCounter_ = 0;
  std::vector<std::vector<SxfTextPiece>> pieces_;
  // Per text: 0 not asked yet, 1 the hook gave pieces, -1 the hook declined.
  std::vector<signed char> piecesMade_;

  tagBPOINT frameOrigin_{0, 0};
  // The cosine and sine belong to the negated angle, ready for Local to turn points back.
  double frameScale_ = 1, frameAngle_ = 0, frameCos_ = 1, frameSin_ = 0;
};

// The library reports failure with a negative result; its message is fetched at once and carried
// by the exception to WriteSxfTo.
void Check(int r, int kindFlag) {
  if (r < 0) throw SxfWriteStop(SxfPopMessage(kindFlag));
}

// ---- preparation --------------------------------------------------------------------------

template <class T>
bool SxfWriter::ShouldWrite(int subfig, const T& rec, int kind) const {
  const tagFIGHEADS& h = rec.head;
  if (!Live(h)) return false;
  if constexpr (std::is_same_v<T, tagFIGLINE>) {
  }
  // With outputLayer 1 only visible entities go out. Prepare applies the same test, so the used
  // marks and the entities written agree.
  if (o_.outputLayer == 1 && !d_.IsFigVisible(&h)) return false;
  if constexpr (std::is_same_v<T, tagFIGHATCH>) {
    // A solid fill with a first parameter other than 0 is not written. The others skip the width
    // test, because WriteCurves gives their outline a fixed width instead of the hatch's own.
    if (rec.pattern == HATCH_SOLID && rec.param1 != 0) return false;
    if (rec.pattern != HATCH_SOLID && !CheckWidth(kind, h)) return false;
  } else {
    if (!CheckWidth(kind, h)) return false;
  }
  // With -1 only the filters above count. With a partial drawing's number the entity must also
  // belong to it and be in no group or part. The calls here pass -1 and sort out ownership
  // themselves.
  return subfig == -1 || (h.subfig == subfig && h.link == 0);
}

bool SxfWriter::CheckWidth(int kind, const tagFIGHEADS& head) const {
  // Texts and points have no line width in their head, so they must return before the cast below,
  // which reads the longer head.
  if (kind == FIG_TEXT || kind == FIG_POINT) return true;
  const int w = static_cast<const tagFIGHEAD&>(head).lineWidth;
  // Widths 0 and 10 get no number in Tables, nor does a user width without a positive size, so
  // entities using them are left out here.
  return w >= 0 && w < DOC_WIDTHS && widthMap_[static_cast<std::size_t>(w)] != 0;
}

// Only reads the document and marks what will be needed. It returns false when no live partial
// drawing has a figure to write, and the caller then stops before a file is opened.
bool SxfWriter::Prepare() {
  const int nSub = d_.m_Subfigs.Size();
  // There is at least one entry, but in a document without partial drawings it stays false, so
  // such a document counts as having nothing to write.
  hasFigures_.assign(static_cast<std::size_t>(std::max(nSub, 1)), false);
  // The used tables, the layers in use and the partial drawings with
  // figures, on our own tables: the document's marks stay as they are.
  EachStore(d_, [&](int kind, auto& store) {
    using T = std::remove_reference_t<decltype(store[0])>;
    for (int i = 0; i < store.Size(); ++i) {
      const T& rec = store[i];
      const tagFIGHEADS& h = rec.head;
      if (!Live(h)) continue;
      if constexpr (std::is_same_v<T, tagFIGLINE>) {
      }
      // Marked before the visibility test: a layer whose entities are all hidden still counts as
      // used for usedLayersOnly, while colours, line types and widths count only when something
      // visible uses them.
      layerUsed_[h.layer] = true;
      if (o_.outputLayer == 1 && !d_.IsFigVisible(&h)) continue;
      if (h.subfig >= 0 && h.subfig < nSub) hasFigures_[static_cast<std::size_t>(h.subfig)] = true;
      else if (nSub > 0 && h.subfig < 0) hasFigures_[0] = true;
      colourUsed_[h.color] = true;
      if constexpr (std::is_same_v<T, tagFIGMARK> || std::is_same_v<T, tagFIGTEXT>) {
        (void)kind;
      } else if constexpr (std::is_same_v<T, tagFIGHATCH>) {
        // WriteCurves outlines a solid fill with its own fixed line type and width, so those are
        // marked here in place of the hatch's.
        if (rec.pattern == HATCH_SOLID) {
          lineTypeUsed_[0] = true;
          widthUsed_[1] = true;
        } else {
          if (rec.head.lineType < DOC_LINETYPES) lineTypeUsed_[rec.head.lineType] = true;
          if (rec.head.lineWidth < DOC_WIDTHS) widthUsed_[rec.head.lineWidth] = true;
        }
      } else {
        if (rec.head.lineType < DOC_LINETYPES) lineTypeUsed_[rec.head.lineType] = true;
        if (rec.head.lineWidth < DOC_WIDTHS) widthUsed_[rec.head.lineWidth] = true;
      }
    }
  });
  // A deleted partial drawing counts as empty whatever entities still name it.
  for (int i = 0; i < nSub; ++i)
    if (d_.m_Subfigs[i].state < 0) hasFigures_[static_cast<std::size_t>(i)] = false;
  return std::find(hasFigures_.begin(), hasFigures_.end(), true) != hasFigures_.end();
}

// ---- tables -------------------------------------------------------------------------------

void SxfWriter::Tables() {
  // Layers.
  std::vector<bool> subfigLayer(DOC_LAYERS, false);
  // The layer of a partial drawing that will be written goes out even when it is hidden or unused,
  // because the placement in Sheet refers to it.
  for (int i = 0; i < d_.m_Subfigs.Size(); ++i) {
    const tagSUBFIG& s = d_.m_Subfigs[i];
    const bool written = i == 0 ? s.state >= 0 && HasFigures(0) : WritesSubfig(i);
    if (written && s.layer >= 0 && s.layer < DOC_LAYERS)
      subfigLayer[static_cast<std::size_t>(s.layer)] = true;
  }
  std::vector<std::string> written;
  for (int n = 0; n < DOC_LAYERS; ++n) {
    if (!subfigLayer[static_cast<std::size_t>(n)]) {
      if (o_.outputLayer == 1 && !d_.IsLayerShown(n)) continue;
      if (o_.usedLayersOnly && !layerUsed_[static_cast<std::size_t>(n)]) continue;
    }
    std::string name = SxfLayerName(n, d_.m_Layers[n].GetName(), o_.layerNumbers);
    // Two layers may come out with the same name. The later one gets its own number: a second "X"
    // on layer 5 is written as "X_5".
    if (std::find(written.begin(), written.end(), name) != written.end())
      name += "_" + std::to_string(n);
    // Tested after the suffix is added. CopyName would cut the name silently, so an over-long one
    // stops the write instead.
    if (name.size() > kNameMax) throw SxfWriteStop(J("レイヤ名が半角256文字以上です。"));
    SxfLayerRec rec;
    CopyName(rec.name, name);
    rec.shown = d_.IsLayerShown(n) ? 1 : 0;
    Check(SxfWriteTable(kindFlag_, SXF_TABLE_LAYER, &rec), kindFlag_);
    written.push_back(name);
    // The file's layer number is the position in the table, from 1. When only layers 0, 3 and 7
    // are written they become 1, 2 and 3.
    layerMap_[static_cast<std::size_t>(n)] = static_cast<int>(written.size());
  }

  // Pre-defined colours, then user colours.
  std::array<bool, DOC_COLORS> predefined{};
  for (int c = 0; c < 16; ++c) {
    const int idx = AttrColorIndexOf(Rgb(kSxfRgb[c][0], kSxfRgb[c][1], kSxfRgb[c][2]));
    // When two pre-defined colours fall on the same entry of ours, the first one keeps it.
    if (idx < 0 || idx >= DOC_COLORS || !colourUsed_[static_cast<std::size_t>(idx)] ||
        predefined[static_cast<std::size_t>(idx)])
      continue;
    SxfColourRec rec;
    CopyName(rec.name, kSxfColourNames[c]);
    Check(SxfWriteTable(kindFlag_, SXF_TABLE_COLOUR, &rec), kindFlag_);
    // Unlike a layer, a pre-defined colour keeps its fixed number c + 1 however few of them are
    // written.
    colourMap_[static_cast<std::size_t>(idx)] = c + 1;
    predefined[static_cast<std::size_t>(idx)] = true;
  }
  // User colours follow the 16 pre-defined ones and are numbered in the order they are written.
  int user = 17;
  for (int c = 0; c < DOC_COLORS; ++c) {
    if (!colourUsed_[static_cast<std::size_t>(c)] || predefined[static_cast<std::size_t>(c)]) continue;
    // The drawing's own colour (a free entry, which nothing should use, as black).
    std::uint32_t rgb = AttrDocColor(d_, c);
    if (rgb == kFreeColor) rgb = 0;
    SxfUserColourRec rec;
    // Red is the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
    rec.red = static_cast<std::int32_t>(rgb & 0xFF);
    rec.green = static_cast<std::int32_t>((rgb >> 8) & 0xFF);
    rec.blue = static_cast<std::int32_t>((rgb >> 16) & 0xFF);
    Check(SxfWriteTable(kindFlag_, SXF_TABLE_USER_COLOUR, &rec), kindFlag_);
    colourMap_[static_cast<std::size_t>(c)] = user++;
  }

  // Line types: features carry the pre-defined number directly.
  for (int t = 0; t < DOC_LINETYPES; ++t) {
    if (!lineTypeUsed_[static_cast<std::size_t>(t)]) continue;
    SxfLineTypeRec rec;
    CopyName(rec.name, kSxfLineTypeNames[Codes().lineType[t] - 1]);
    Check(SxfWriteTable(kindFlag_, SXF_TABLE_LINETYPE, &rec), kindFlag_);
  }

  // Widths.  The library numbers width records by their position, so the
  // numbers 1-9 are kept by writing every width up to the highest used one
  // (and up to 10 when user widths follow); width 10 itself is never used.
  int last = 0;
  for (int w = 1; w <= 9; ++w)
    if (widthUsed_[static_cast<std::size_t>(w)]) last = w;
  bool userWidths = false;
  // A user width counts only with a positive size, the same rule as in the loop that writes them.
  // Otherwise the places up to 10 would be filled for nothing.
  for (int w = 11; w < DOC_WIDTHS; ++w)
    if (widthUsed_[static_cast<std::size_t>(w)] && d_.m_WidthMm[static_cast<std::size_t>(w)] > 0)
      userWidths = true;
  if (userWidths) last = 10;
  for (int w = 1; w <= last; ++w) {
    SxfWidthRec rec;
    const double v = d_.m_WidthMm[static_cast<std::size_t>(w)];
    // A width inside the run needs a record even when unused, to hold its place. With widths 2 and
    // 5 in use, records 1 to 5 are written but only 2 and 5 enter the map. A missing or infinite
    // size is written as 0.13.
    rec.width = v > 0 && std::isfinite(v) ? v : 0.13;
    Check(SxfWriteTable(kindFlag_, SXF_TABLE_WIDTH, &rec), kindFlag_);
    if (w <= 9 && widthUsed_[static_cast<std::size_t>(w)]) widthMap_[static_cast<std::size_t>(w)] = w;
  }
  // Ten records stand before the first user width, so numbering starts at 11 and closes up the
  // gaps: used widths 12 and 15 become 11 and 12.
  int next = 11;
  for (int w = 11; w < DOC_WIDTHS; ++w) {
    const double v = d_.m_WidthMm[static_cast<std::size_t>(w)];
    // Written as a negated comparison so that a size that is not a number is skipped as well.
    if (!widthUsed_[static_cast<std::size_t>(w)] || !(v > 0)) continue;
    SxfWidthRec rec;
    rec.width = v;
    Check(SxfWriteTable(kindFlag_, SXF_TABLE_WIDTH, &rec), kindFlag_);
    widthMap_[static_cast<std::size_t>(w)] = next++;
  }

  // Fonts: the faces of the live text formats, and of the text pieces.
  formatFont_.assign(static_cast<std::size_t>(d_.m_TextFormats.Size()), 1);
  // Returns the face's number, counted from 1, and adds the face if it is new. The length is
  // bounded by the field, since a face name may fill it without a terminator.
  auto add = [&](const char* face) {
    const std::string f(face, ::strnlen(face, LF_FACESIZE));
    for (std::size_t k = fonts_.size(); k-- > 0;)
      if (fonts_[k] == f) return static_cast<int>(k) + 1;
    fonts_.push_back(f);
    return static_cast<int>(fonts_.size());
  };
  for (int i = 0; i < d_.m_TextFormats.Size(); ++i) {
    const tagTEXTFORMAT& f = d_.m_TextFormats[i];
    if (f.state < 0) continue;
    formatFont_[static_cast<std::size_t>(i)] = add(f.font.lfFaceName);
  }
  // Pieces can use faces that no text format has. They must be in the table now, because
  // FontOfFace falls back to font 1 for a face it cannot find once features are being written.
  if (o_.splitTexts && h_.textPieces) {
    for (int i = 0; i < d_.m_Texts.Size(); ++i) {
      if (!ShouldWrite(-1, d_.m_Texts[i], FIG_TEXT)) continue;
      if (const auto* pieces = PiecesOf(i))
        for (const SxfTextPiece& p : *pieces) add(p.format.font.lfFaceName);
    }
  }
  // Font 1 is the fallback of FontOfFace and of text blocks without a format, so at least one
  // record has to exist.
  if (fonts_.empty()) add("");
  for (const std::string& face : fonts_) {
    SxfFontRec rec;
    CopyName(rec.name, face);
    Check(SxfWriteTable(kindFlag_, SXF_TABLE_FONT, &rec), kindFlag_);
  }
}

int SxfWriter::FontOfFace(const char* face) const {
  const std::string f(face, ::strnlen(face, LF_FACESIZE));
  for (std::size_t k = fonts_.size(); k-- > 0;)
    if (fonts_[k] == f) return static_cast<int>(k) + 1;
  return 1;
}

// Returns the pieces of a text, or null when splitting is off or the hook declines. The hook runs
// once per text, so the faces Tables collected and the pieces WriteMember writes come from the
// same result. The pointer is good until the cache is sized again.
const std::vector<SxfTextPiece>* SxfWriter::PiecesOf(int index) {
  if (!o_.splitTexts || !h_.textPieces) return nullptr;
  const std::size_t n = static_cast<std::size_t>(d_.m_Texts.Size());
  // When the number of texts has changed, the whole cache is dropped and refilled on demand.
  if (pieces_.size() != n) {
    pieces_.assign(n, {});
    piecesMade_.assign(n, 0);
  }
  const std::size_t i = static_cast<std::size_t>(index);
  if (!piecesMade_[i]) {
    piecesMade_[i] = h_.textPieces(d_, d_.m_Texts[index], &pieces_[i]) ? 1 : -1;
  }
  return piecesMade_[i] > 0 ? &pieces_[i] : nullptr;
}

// ---- frame and attributes ---------------------------------------------------------------

void SxfWriter::SetFrame(int i) {
  // Must run before Local, Angle or Len is used for a partial drawing; the frame stays until the
  // next call. A missing one gets origin 0, scale 1 and angle 0, and a scale that is not positive
  // and finite counts as 1.
  const tagSUBFIG* s = d_.m_Subfigs.Find(i);
  frameOrigin_ = s ? tagBPOINT{s->originX, s->originY} : tagBPOINT{0, 0};
  frameScale_ = s && s->scale > 0 && std::isfinite(s->scale) ? s->scale : 1.0;
  frameAngle_ = s && std::isfinite(s->angle) ? s->angle : 0.0;
  if (i == 0) {
    // The sheet is paper space as it is.
    frameOrigin_ = {0, 0};
    frameScale_ = 1;
    frameAngle_ = 0;
  }
  // Degrees to radians, negated to turn points back by the frame's rotation.
  const double r = -frameAngle_ / GEO_DEG_PER_RAD;
  frameCos_ = std::cos(r);
  frameSin_ = std::sin(r);
}

// Moves, scales, then turns back. With origin (100, 50), scale 100 and angle 90, the paper point
// (100, 52) becomes (0, 200) after scaling and (200, 0) after the turn.
tagBPOINT SxfWriter::Local(tagBPOINT p) const {
  const double x = (p.x - frameOrigin_.x) * frameScale_, y = (p.y - frameOrigin_.y) * frameScale_;
  if (frameAngle_ == 0) return {x, y};
  return {x * frameCos_ - y * frameSin_, x * frameSin_ + y * frameCos_};
}

int SxfWriter::LayerOf(int layer) const {
  // An index outside the table throws, and WriteSxfTo reports it as an attribute number out of
  // range. A valid layer that was not written falls back to the first layer of the file.
  if (layer < 0 || layer >= DOC_LAYERS) throw std::invalid_argument("layer");
  const int n = layerMap_[static_cast<std::size_t>(layer)];
  return n > 0 ? n : 1;
}

int SxfWriter::ColourOf(int colour) const {
  if (colour < 0 || colour >= DOC_COLORS) throw std::invalid_argument("colour");
  const int n = colourMap_[static_cast<std::size_t>(colour)];
  return n > 0 ? n : 1;
}

template <class H>
SxfAttrs SxfWriter::AttrsOf(const H& head) const {
  SxfAttrs a;
  a.layer = LayerOf(head.layer);
  a.colour = ColourOf(head.color);
  if (head.lineType >= DOC_LINETYPES) throw std::invalid_argument("line type");
  a.lineType = Codes().lineType[head.lineType];
  if (head.lineWidth >= DOC_WIDTHS) throw std::invalid_argument("width");
  a.width = std::max(1, widthMap_[head.lineWidth]);
  return a;
}

void SxfWriter::Feature(int kind, const void* rec) {
  // The record passes as an untyped pointer, so its struct has to match the kind. It belongs to
  // the assembly whose name was written last, which is why each assembly writes its name before
  // its features.
  Check(SxfWriteNextFeature(kindFlag_, SxfFeatureName(kind), rec), kindFlag_);
}

// ---- assemblies ---------------------------------------------------------------------------

void SxfWriter::Groups() {
  // Writes one group or part as a sub-figure, which is started only when the first member passes
  // the filters. A group with nothing to write therefore leaves no empty sub-figure and no
  // placement.
  auto one = [&](tagFIGGROUP& g, const char* fallback) {
    // The kinds and indexes are parallel lists; when their lengths differ, the surplus is ignored.
    const std::size_t n = std::min(g.memberKinds.size(), g.memberIndexes.size());
    bool started = false;
    for (std::size_t m = 0; m < n; ++m) {
      const int kind = g.memberKinds[m], index = g.memberIndexes[m];
      tagFIGHEADS* head = nullptr;
      // A member whose kind or index the document refuses is skipped, and the rest of the group is
      // still written.
      try {
        head = d_.GetFigAt(index, kind);
      } catch (const std::invalid_argument&) {
        head = nullptr;
      }
      // An entity goes out once, with the first group that holds it.
      if (!head || written_.count(Key(kind, index))) continue;
      bool pass = false;
      // Finds the typed store for the kind, since ShouldWrite looks at fields that differ by
      // record type.
      EachStore(d_, [&](int k, auto& store) {
        if (k == kind) pass = ShouldWrite(-1, store[index], kind);
      });
      if (!pass) continue;
      if (!started) {
        started = true;
        const std::string base = g.name && !g.name.empty() ? g.name.str() : std::string(fallback);
        // Three unnamed groups become "Group", "Group_1" and "Group_2": the counter is shared by
        // all calls and goes on from name to name.
        const std::string name = SxfMakeUniqueName(
            base, [this](const std::string& n) { return takenNames_.count(n) != 0; },
            &uniqueCounter_);
        SxfSubfigRec rec;
        CopyName(rec.name, name);
        // Names that begin with one of the two markers are written as kind 3, everything else as
        // kind 4. The reader brings both kinds back as groups.
        rec.kind = name.rfind("$$CONTOUR$$", 0) == 0 || name.rfind("$$RASTER$$", 0) == 0 ? 3 : 4;
        Check(SxfWriteAssemblyName(kindFlag_, SXF_ASM_SUBFIG, &rec), kindFlag_);
        takenNames_.insert(name);
        // The first member that passes decides the partial drawing for the whole group: it sets
        // the frame for all members and names who places the sub-figure. A number out of range
        // means the sheet.
        const int subfig = head->subfig >= 0 && head->subfig < d_.m_Subfigs.Size() ? head->subfig : 0;
        groupSubs_.push_back({subfig, name});
        SetFrame(subfig);
      }
      written_.insert(Key(kind, index));
      WriteMember(kind, index);
    }
  };
  // Parts go first, so an entity that is in both a part and a group is written with the part.
  for (int i = 0; i < d_.m_Parts.Size(); ++i) one(d_.m_Parts[i], "Group");
  for (int i = 0; i < d_.m_Groups.Size(); ++i) one(d_.m_Groups[i], "Group");
}

void SxfWriter::Subfigure(int i) {
  const tagSUBFIG& s = d_.m_Subfigs[i];
  SxfSubfigRec rec;
  CopyName(rec.name, s.name);
  // Coordinate mode 2 gives kind 2, and any other mode kind 1.
  rec.kind = s.coordMode == 2 ? 2 : 1;
  Check(SxfWriteAssemblyName(kindFlag_, SXF_ASM_SUBFIG, &rec), kindFlag_);
  // Groups already wrote these members in this partial drawing's own coordinates, so the placement
  // sets only layer and name.
  for (const GroupSub& g : groupSubs_) {
    if (g.subfig != i) continue;
    SxfSfigLocateRec p;
    p.layer = s.layer >= 0 && s.layer < DOC_LAYERS ? layerMap_[static_cast<std::size_t>(s.layer)] : 0;
    CopyName(p.name, g.name);
    Feature(SXF_SFIG_LOCATE, &p);
  }
  // Groups and Boundaries leave the frame on whatever they handled last, so it is set again before
  // the loose entities.
  SetFrame(i);
  Entities(i);
}

void SxfWriter::Sheet() {
  SxfSheetRec sheet;
  const double* f = d_.m_Native.paperFrame;
  // Two corners of the paper frame, used by SxfSheetOf when the paper itself gives no size.
  const tagBLINE frame{{f[0], f[1]}, {f[2], f[3]}};
  SxfSheetOf(d_.m_nPaper, &sheet, &frame);
  // The sheet is partial drawing 0: a name of its own is the sheet's name
  // (one that only repeats a paper, as a read SXF sheet leaves it, is made
  // again from today's paper).
  if (const tagSUBFIG* main = d_.m_Subfigs.Find(0)) {
    // The name field may be full without a terminator, so the length is bounded.
    const std::string own(main->name, ::strnlen(main->name, sizeof main->name));
    if (!own.empty() && !SxfIsPaperSheetName(own)) CopyName(sheet.name, own);
  }
  Check(SxfWriteAssemblyName(kindFlag_, SXF_ASM_SHEET, &sheet), kindFlag_);
  for (const GroupSub& g : groupSubs_) {
    if (g.subfig != 0) continue;
    SxfSfigLocateRec p;
    p.layer = 0;
    CopyName(p.name, g.name);
    Feature(SXF_SFIG_LOCATE, &p);
  }
  // The same test as in the loop of WriteSxfTo, so each placement names a sub-figure that has been
  // written.
  for (int i = 1; i < d_.m_Subfigs.Size(); ++i) {
    const tagSUBFIG& s = d_.m_Subfigs[i];
    if (!WritesSubfig(i)) continue;
    SxfSfigLocateRec p;
    p.layer = s.layer >= 0 && s.layer < DOC_LAYERS ? layerMap_[static_cast<std::size_t>(s.layer)] : 0;
    CopyName(p.name, s.name);
    p.x = s.originX;
    p.y = s.originY;
    // A negative angle is brought up by one turn: -30 is written as 330.
    p.angle = s.angle < 0 ? s.angle + 360 : s.angle;
    const double scale = s.scale > 0 && std::isfinite(s.scale) ? s.scale : 1.0;
    // The inverse of the scale that Len and Local multiply by; the two must stay in step or the
    // drawing changes size. A bad scale counts as 1 here just as in SetFrame.
    p.ratioX = p.ratioY = 1.0 / scale;
    Feature(SXF_SFIG_LOCATE, &p);
  }
  SetFrame(0);
  Entities(0);
}

// Writes the entities of one partial drawing that did not already go out with a group. The frame
// must be set by the caller.
void SxfWriter::Entities(int subfig) {
  const int nSub = d_.m_Subfigs.Size();
  // An entity that names no partial drawing, a deleted one or one out of range is taken as the
  // sheet's, so it is still written.
  auto own = [&](const tagFIGHEADS& h) {
    const int s = h.subfig;
    return s < 0 || s >= nSub || d_.m_Subfigs[s].state < 0 ? 0 : s;
  };
  auto emit = [&](int kind, int i, const auto& rec) {
    // A linked entity is skipped only if its group really wrote it. One whose group did not take
    // it is written here as a loose entity.
    if (!ShouldWrite(-1, rec, kind)) return;
    // Members of a group or part went with its sub-figure.
    if (rec.head.link != 0 && written_.count(Key(kind, i))) return;
    WriteMember(kind, i);
  };
  if (nSub <= 2) {
    EachStore(d_, [&](int kind, auto& store) {
      for (int i = 0; i < store.Size(); ++i)
        if (own(store[i].head) == subfig) emit(kind, i, store[i]);
    });
    return;
  }
  // Many partial drawings: the entities are sorted by partial drawing once
  // (in the order of the stores and their records), not looked over for
  // each of them.
  if (bySubfig_.empty()) {
    bySubfig_.resize(static_cast<std::size_t>(nSub));
    EachStore(d_, [&](int kind, auto& store) {
      for (int i = 0; i < store.Size(); ++i)
        bySubfig_[static_cast<std::size_t>(own(store[i].head))].push_back({kind, i});
    });
  }
  if (subfig < 0 || subfig >= nSub) return;
  const auto& list = bySubfig_[static_cast<std::size_t>(subfig)];
  std::size_t at = 0;
  EachStore(d_, [&](int kind, auto& store) {
    // One running position is enough, because the list was filled in the same order of stores that
    // this pass visits.
    for (; at < list.size() && list[at].first == kind; ++at) emit(kind, list[at].second, store[list[at].second]);
  });
}

// ---- features -----------------------------------------------------------------------------

void SxfWriter::WriteMember(int kind, int index) {
  // The single dispatch from a kind to its feature, used for loose entities and for group members.
  // The frame of the entity's partial drawing must already be set.
  switch (kind) {
    case FIG_POINT: Mark(d_.m_Marks.At(index)); break;
    case FIG_LINE: Line(d_.m_Lines.At(index)); break;
    case FIG_POLYLINE: {
      const tagFIGPOLY& p = d_.m_Polylines.At(index);
      Polyline(p.head, p.points.data(), FigArrayCount(p.nPoints, p.points));
      break;
    }
    case FIG_CIRCLE: Circle(d_.m_Circles.At(index)); break;
    case FIG_ELLIPSE: Ellipse(d_.m_Ellipses.At(index)); break;
    case FIG_TEXT: {
      const tagFIGTEXT& t = d_.m_Texts.At(index);
      const auto* pieces = PiecesOf(index);
      // No pieces, or an empty list, means the text is written whole.
      if (!pieces || pieces->empty()) {
        Text(t);
      } else if (pieces->size() == 1) {
        // One piece keeps the text's own position and alignment.
        tagTEXTATTR a = t.attr;
        a.text = (*pieces)[0].text.attr.text;
        TextPiece(t.head, a, (*pieces)[0].format);
      } else {
        for (const SxfTextPiece& p : *pieces) TextPiece(t.head, p.text.attr, p.format);
      }
      break;
    }
    case FIG_DIM: Dim(d_.m_Dims.At(index)); break;
    case FIG_ANGDIM: AngDim(d_.m_AngDims.At(index)); break;
    case FIG_LEADER: {
      const tagFIGLEADER& l = d_.m_Leaders.At(index);
      // A leader without an arrowhead is not written, nor is a balloon.
      if (l.arrowKind == 0) break;
      SxfLabelRec r;
      LeaderCommon(l, &r.a, &r.count, &r.xs, &r.ys, &r.arrowCode, &r.arrowSize, &r.textShown,
                   &r.text);
      // A label needs at least two points, while a balloon gets by with one, since its circle is
      // the other end of the line.
      if (r.count >= 2) Feature(SXF_LABEL, &r);
      break;
    }
    case FIG_BALLOON: {
      const tagFIGBALLOON& b = d_.m_Balloons.At(index);
      if (b.arrowKind == 0) break;
      SxfBalloonRec r;
      LeaderCommon(b, &r.a, &r.count, &r.xs, &r.ys, &r.arrowCode, &r.arrowSize, &r.textShown,
                   &r.text);
      const tagBPOINT c = Local({b.balloon.cx, b.balloon.cy});
      r.cx = c.x;
      r.cy = c.y;
      r.radius = Len(b.balloon.r);
      if (r.count >= 1) Feature(SXF_BALLOON, &r);
      break;
    }
    case FIG_HATCH: Fill(index, d_.m_Hatches.At(index)); break;
    case FIG_CURVE: Curve(d_.m_Curves.At(index)); break;
    default: throw SxfWriteStop(J("保存できない図形があります"));
  }
}

void SxfWriter::Mark(const tagFIGMARK& m) {
  SxfPointMarkerRec r;
  r.layer = LayerOf(m.head.layer);
  r.colour = ColourOf(m.head.color);
  const tagBPOINT p = Local(m.pos);
  r.x = p.x;
  r.y = p.y;
  // A marker kind outside the table is written as code 1.
  r.code = m.kind < 7 ? Codes().marker[m.kind] : 1;
  r.angle = Angle(m.angle);
  // The size goes out unscaled, unlike positions.
  r.scale = m.size;
  Feature(SXF_POINT_MARKER, &r);
}

void SxfWriter::Line(const tagFIGLINE& l) {
  SxfLineRec r;
  r.a = AttrsOf(l.head);
  const tagBPOINT p = Local(l.line.p1), q = Local(l.line.p2);
  r.x1 = p.x;
  r.y1 = p.y;
  r.x2 = q.x;
  r.y2 = q.y;
  Feature(SXF_LINE, &r);
}

void SxfWriter::Polyline(const tagFIGHEAD& head, const tagBPOINT* pts, std::size_t n) {
  SxfPolylineRec r;
  r.a = AttrsOf(head);
  r.xs.reserve(n);
  r.ys.reserve(n);
  tagBPOINT last{};
  for (std::size_t i = 0; i < n; ++i) {
    const tagBPOINT p = Local(pts[i]);
    // Points are compared after the change to local coordinates. The comparison is with the last
    // point kept, not the last one seen, so a run of tiny steps is not swallowed whole.
    if (i > 0 && GeoPointsEqual(&p, &last)) continue;
    r.xs.push_back(p.x);
    r.ys.push_back(p.y);
    last = p;
  }
  // Fewer than two distinct points make no line, and nothing is written.
  if (r.xs.size() < 2) return;
  r.count = static_cast<std::int32_t>(r.xs.size());
  Feature(SXF_POLYLINE, &r);
}

void SxfWriter::Circle(const tagFIGCIRC& c) {
  const tagBPOINT p = Local({c.circ.cx, c.circ.cy});
  const double sweep = c.circ.sweep;
  bool full = sweep >= 360;
  double start = 0, end = 0;
  if (!full) {
    start = Angle(c.circ.start);
    // The frame turns the start only. The sweep does not change under rotation, so the end follows
    // from it.
    end = Norm(start + sweep);
    // Ends that meet (modulo 360) make a full circle, or nothing.
    double gap = std::fabs(end - start);
    // The gap is measured both ways round: start 0 and sweep 359.9995 give an end of 359.9995 and
    // a gap of 0.0005, so a full circle is written.
    gap = std::min(gap, 360 - gap);
    if (gap < kTol) {
      if (sweep == 0) return;
      full = true;
    }
  }
  if (full) {
    SxfCircleRec r;
    r.a = AttrsOf(c.head);
    r.cx = p.x;
    r.cy = p.y;
    r.radius = Len(c.circ.r);
    Feature(SXF_CIRCLE, &r);
    return;
  }
  SxfArcRec r;
  r.a = AttrsOf(c.head);
  r.cx = p.x;
  r.cy = p.y;
  r.radius = Len(c.circ.r);
  // Direction 0 is counter-clockwise, as in WriteLoop.
  r.direction = 0;
  r.start = start;
  r.end = end;
  Feature(SXF_ARC, &r);
}

void SxfWriter::Ellipse(const tagFIGELLIPSE& e) {
  const tagBPOINT p = Local({e.arc.cx, e.arc.cy});
  // The ratio applies to the radius already scaled, so the second radius must not go through Len
  // again.
  const double rx = Len(e.arc.r), ry = rx * e.ratio, rot = Angle(e.tilt);
  bool full = e.arc.sweep >= 360;
  double start = 0, end = 0;
  if (!full) {
    // Unlike in Circle, start and end are not turned by the frame: they count from the ellipse's
    // own axis, and the rotation field already carries that turn.
    start = Norm(e.arc.start);
    end = Norm(start + e.arc.sweep);
    double gap = std::fabs(end - start);
    gap = std::min(gap, 360 - gap);
    if (gap < kTol) {
      if (e.arc.sweep == 0) return;
      full = true;
    }
  }
  if (full) {
    SxfEllipseRec r;
    r.a = AttrsOf(e.head);
    r.cx = p.x;
    r.cy = p.y;
    r.rx = rx;
    r.ry = ry;
    r.rotation = rot;
    Feature(SXF_ELLIPSE, &r);
    return;
  }
  SxfEllipseArcRec r;
  r.a = AttrsOf(e.head);
  r.cx = p.x;
  r.cy = p.y;
  r.rx = rx;
  r.ry = ry;
  r.direction = 0;
  r.rotation = rot;
  r.start = start;
  r.end = end;
  Feature(SXF_ELLIPSE_ARC, &r);
}

void SxfWriter::Curve(const tagFIGCURVE& c) {
  // Splines through their points (what the reader makes of a SPLINE) and
  // Bezier curves go as splines; others as the polyline they stand for.
  if (c.kind == 1 || c.kind == 3) {
    SxfSplineRec r;
    r.a = AttrsOf(c.head);
    r.open = c.closed ? 0 : 1;
    const std::size_t n = FigArrayCount(c.nControl, c.control);
    for (std::size_t i = 0; i < n; ++i) {
      const tagBPOINT p = Local(c.control[i]);
      r.xs.push_back(p.x);
      r.ys.push_back(p.y);
    }
    // A spline of fewer than two points is dropped.
    if (n < 2) return;
    r.count = static_cast<std::int32_t>(n);
    Feature(SXF_SPLINE, &r);
    return;
  }
  Polyline(c.head, c.computed.data(), FigArrayCount(c.nComputed, c.computed));
}

// ---- texts -------------------------------------------------------------------------------

void SxfWriter::Text(const tagFIGTEXT& t) {
  // A text whose format cannot be found is not written.
  const tagTEXTFORMAT* f = d_.FindTextFormat(t.attr.format);
  if (!f) return;
  TextPiece(t.head, t.attr, *f);
}

void SxfWriter::TextBlock(const tagTEXTATTR& attr, const tagTEXTFORMAT* f, SxfTextBlock* b) const {
  // Without a format the block still gets font, base point and direction 1, so a dimension without
  // text carries codes counted from 1.
  if (!f) {
    b->font = 1;
    b->basePoint = 1;
    b->direction = 1;
    return;
  }
  // The width is measured again on a copy, so the record in the document keeps its stored value.
  tagTEXTATTR measured = attr;
  d_.TextRecomputeWidth(&measured, f);
  const bool vertical = f->direction != TEXTFORMAT_HORIZONTAL;
  // Kept within 0 to 8, because it indexes tables of nine entries.
  const int code = std::clamp(TextAttrAlignCode(&attr), 0, 8);
  b->font = FontOfFace(f->font.lfFaceName);
  CopyName(b->text, attr.text ? attr.text.view() : std::string_view());
  b->basePoint = vertical ? Codes().baseV[code] : Codes().baseH[code];
  b->spacing = Len(std::max(f->spacing, 0.0));
  b->slant = f->font.lfItalic ? 15 : 0;
  if (!vertical) {
    b->height = Len(f->height);
    b->width = Len(measured.width);
    b->angle = Angle(attr.angle);
    b->direction = 1;
  } else {
    // For vertical text the sides swap: the measured length of the run becomes the height and the
    // format's width the width. The angle gains 90, so a stored 30 goes out as 120 in an unturned
    // frame.
    b->height = Len(measured.width);
    b->width = Len(f->width);
    b->angle = Angle(attr.angle + 90);
    b->direction = 2;
  }
  const tagBPOINT p = Local(attr.pos);
  b->x = p.x;
  b->y = p.y;
}

void SxfWriter::TextRecord(const tagFIGHEADS& head, const tagTEXTFORMAT& f, const std::string& s,
                           tagBPOINT pos, double angle, int basePoint) {
  // Makes a bare text of one chunk, with its own position, angle and base point and without the
  // alignment of the text it came from.
  tagTEXTATTR a;
  a.text = s;
  a.pos = pos;
  a.angle = angle;
  a.lineSpacing = -1;
  TextFeature(head, a, f, basePoint);
}

void SxfWriter::TextFeature(const tagFIGHEADS& head, const tagTEXTATTR& attr,
                            const tagTEXTFORMAT& f, int basePoint) {
  SxfTextBlock b;
  TextBlock(attr, &f, &b);
  SxfTextRec r;
  r.layer = LayerOf(head.layer);
  r.colour = ColourOf(head.color);
  r.font = b.font;
  std::memcpy(r.text, b.text, sizeof r.text);
  r.x = b.x;
  r.y = b.y;
  r.height = b.height;
  r.width = b.width;
  r.spacing = b.spacing;
  r.angle = b.angle;
  r.slant = b.slant;
  // Chunks bring their own base point, because TextPiece computes their position from a corner of
  // the frame and not from the text's alignment.
  r.basePoint = basePoint > 0 ? basePoint : b.basePoint;
  r.direction = b.direction;
  Feature(SXF_TEXT, &r);
}

void SxfWriter::TextPiece(const tagFIGHEADS& head, const tagTEXTATTR& attr, const tagTEXTFORMAT& f) {
  const std::string text = attr.text ? attr.text.str() : std::string();
  if (text.empty()) return;
  const bool breaks = text.find("\r\n") != std::string::npos;
  const bool vertical = f.direction != TEXTFORMAT_HORIZONTAL;
  // A text that fits in one field goes out in a single feature with its own position and
  // alignment.
  if (!breaks && text.size() <= kNameMax) {
    TextFeature(head, attr, f, 0);
    return;
  }
  // Long or multi-line: each line from the top corner of the laid-out
  // frame, each chunk from the end of the one before.
  tagTEXTATTR measured = attr;
  // The width must be right before GetTextFrame is asked for the corners that the lines start
  // from.
  d_.TextRecomputeWidth(&measured, &f);
  tagBPOINT frame[5];
  tagFIGTEXT probe;
  probe.head = static_cast<const tagFIGHEADS&>(head);
  probe.attr = measured;
  d_.GetTextFrame(&probe, frame);
  const double a = attr.angle / GEO_DEG_PER_RAD;
  const double ux = std::cos(a), uy = std::sin(a);  // along the text
  // At angle 0 with a pitch of 5, the third line (k = 2) of horizontal text starts 10 lower, and
  // that of vertical text 10 further left.
  const double pitch = attr.lineSpacing > 0 ? attr.lineSpacing : f.height;
  const bool fromRight = vertical && breaks;
  // Only multi-line vertical text starts from the other corner, with base point 9; everything else
  // uses frame[3] and base point 7. Corner and base point must be changed together.
  tagBPOINT origin = fromRight ? frame[2] : frame[3];
  const int basePoint = fromRight ? 9 : 7;
  const std::vector<std::string> lines = SplitLines(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // Lines follow one another down the frame (leftwards for vertical text).
    tagBPOINT at = vertical ? tagBPOINT{origin.x - ux * pitch * static_cast<double>(k),
                                        origin.y - uy * pitch * static_cast<double>(k)}
                            : tagBPOINT{origin.x + uy * pitch * static_cast<double>(k),
                                        origin.y - ux * pitch * static_cast<double>(k)};
    // An empty line writes nothing, but k still counts it, so the lines below keep their places.
    if (lines[k].empty()) continue;
    for (const std::string& chunk : SxfTextChunks(lines[k])) {
      TextRecord(head, f, chunk, at, attr.angle, basePoint);
      tagTEXTATTR m;
      m.text = chunk;
      // The chunk is measured by itself to find where the next one starts. At angle 0 a chunk 40
      // wide moves horizontal text 40 to the right and vertical text 40 down.
      d_.TextRecomputeWidth(&m, &f);
      if (vertical) {
        at.x += uy * m.width;
        at.y -= ux * m.width;
      } else {
        at.x += ux * m.width;
        at.y += uy * m.width;
      }
    }
  }
}

// ---- dimensions, leaders ------------------------------------------------------------------

void SxfWriter::Arrow(const tagFIGDIMCORE& d, int end, SxfArrow* out) const {
  const std::size_t e = static_cast<std::size_t>(end);
  // An end without a direction has no arrowhead, and the record keeps its defaults.
  if (d.arrowDir[e] == 0) return;
  out->code = d.arrowKind[e] < 12 ? Codes().arrow[d.arrowKind[e]] : 1;
  out->shown = 1;
  const tagBPOINT p = Local(d.arrowPos[e]);
  out->x = p.x;
  out->y = p.y;
  // The size is written as stored, without the frame's scale.
  out->size = d.arrowSize[e];
}

void SxfWriter::ExtLine(const tagFIGDIMCORE& d, int end, SxfExtLine* out) const {
  const std::size_t e = static_cast<std::size_t>(end);
  // An end whose line is not shown leaves the record at its defaults.
  if (!d.extShown[e]) return;
  out->shown = 1;
  const tagBPOINT b = Local(d.endPoint[e]), p = Local(d.extLine[e].p1), q = Local(d.extLine[e].p2);
  out->baseX = b.x;
  out->baseY = b.y;
  out->x1 = p.x;
  out->y1 = p.y;
  out->x2 = q.x;
  out->y2 = q.y;
}

void SxfWriter::DimText(const tagFIGDIMCORE& d, std::int32_t* shown, SxfTextBlock* text) const {
  *shown = d.textKind != DIM_TEXT_NONE ? 1 : 0;
  // A dimension without text passes no format, so TextBlock takes its fallback.
  TextBlock(d.text, d.textKind != DIM_TEXT_NONE ? d_.FindTextFormat(d.text.format) : nullptr, text);
}

void SxfWriter::Dim(const tagFIGDIM& src) {
  tagFIGDIM d = src;  // the end-point check works on a copy
  const tagBPOINT p = Local(d.dimLine.p1), q = Local(d.dimLine.p2);
  if (d.dimKind == DIM_DIAMETER) {
    SxfDiameterDimRec r;
    r.a = AttrsOf(d.head);
    r.x1 = p.x, r.y1 = p.y, r.x2 = q.x, r.y2 = q.y;
    Arrow(d, 0, &r.arrow[0]);
    Arrow(d, 1, &r.arrow[1]);
    DimText(d, &r.textShown, &r.text);
    Feature(SXF_DIAMETER_DIMENSION, &r);
  } else if (d.dimKind == DIM_RADIUS) {
    SxfRadiusDimRec r;
    r.a = AttrsOf(d.head);
    r.x1 = p.x, r.y1 = p.y, r.x2 = q.x, r.y2 = q.y;
    // A radius dimension has one arrowhead, the one at end 1.
    Arrow(d, 1, &r.arrow);
    DimText(d, &r.textShown, &r.text);
    Feature(SXF_RADIUS_DIMENSION, &r);
  } else {
    // The hook may adjust the copy, so it runs before the extension lines and arrows are read from
    // it. The dimension line was taken above, before the hook.
    if (h_.checkDimEndPoints) h_.checkDimEndPoints(&d, o_.tolLength);
    SxfLinearDimRec r;
    r.a = AttrsOf(d.head);
    r.x1 = p.x, r.y1 = p.y, r.x2 = q.x, r.y2 = q.y;
    ExtLine(d, 0, &r.ext[0]);
    ExtLine(d, 1, &r.ext[1]);
    Arrow(d, 0, &r.arrow[0]);
    Arrow(d, 1, &r.arrow[1]);
    DimText(d, &r.textShown, &r.text);
    Feature(SXF_LINEAR_DIMENSION, &r);
  }
}

void SxfWriter::AngDim(const tagFIGANGDIM& src) {
  tagFIGANGDIM d = src;  // extension lines are oriented on a copy
  SxfAngularDimRec r;
  r.a = AttrsOf(d.head);
  const tagBPOINT c = Local({d.dimArc.cx, d.dimArc.cy});
  r.cx = c.x;
  r.cy = c.y;
  r.radius = Len(d.dimArc.r);
  r.start = Angle(d.dimArc.start);
  // The start is already turned by the frame, so the sweep is added without turning again.
  r.end = Norm(r.start + d.dimArc.sweep);
  for (int e = 0; e < 2; ++e) {
    tagBLINE& l = d.extLine[e];
    // Makes p1 the end nearer to the measured point, so that ExtLine writes the line outwards from
    // there.
    const tagBPOINT* nearer = GeoNearerEnd(&l, &d.endPoint[e]);
    if (nearer == &l.p2) std::swap(l.p1, l.p2);
    ExtLine(d, e, &r.ext[e]);
  }
  Arrow(d, 0, &r.arrow[0]);
  Arrow(d, 1, &r.arrow[1]);
  r.textShown = d.textKind != DIM_TEXT_NONE ? 1 : 0;
  if (r.textShown) TextBlock(d.text, d_.FindTextFormat(d.text.format), &r.text);
  else r.text = SxfTextBlock{0, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Feature(SXF_ANGULAR_DIMENSION, &r);
}

// The part that labels and balloons share. The callers decide whether there are enough points; the
// arrow size is passed on unscaled.
template <class L>
void SxfWriter::LeaderCommon(const L& l, SxfAttrs* a, std::int32_t* count, std::vector<double>* xs,
                             std::vector<double>* ys, std::int32_t* code, double* size,
                             std::int32_t* shown, SxfTextBlock* text) const {
  *a = AttrsOf(l.head);
  const std::size_t n = FigArrayCount(l.vertexCount, l.vertices);
  for (std::size_t i = 0; i < n; ++i) {
    const tagBPOINT p = Local(l.vertices[i]);
    xs->push_back(p.x);
    ys->push_back(p.y);
  }
  *count = static_cast<std::int32_t>(n);
  *code = l.arrowKind < 12 ? Codes().arrow[l.arrowKind] : 1;
  *size = l.arrowSize;
  *shown = l.hasText ? 1 : 0;
  TextBlock(l.text, l.hasText ? d_.FindTextFormat(l.text.format) : nullptr, text);
}

// ---- fills --------------------------------------------------------------------------------

void SxfWriter::Boundaries() {
  // Outlines must exist before any fill refers to them, and a fill may sit in a group, so this
  // runs ahead of Groups. The filter is the one used for the entities, and each hatch sets its own
  // partial drawing's frame.
  boundaries_.assign(static_cast<std::size_t>(d_.m_Hatches.Size()), {});
  for (int i = 0; i < d_.m_Hatches.Size(); ++i) {
    const tagFIGHATCH& h = d_.m_Hatches[i];
    if (!ShouldWrite(-1, h, FIG_HATCH)) continue;
    const int subfig = h.head.subfig >= 0 && h.head.subfig < d_.m_Subfigs.Size() ? h.head.subfig : 0;
    SetFrame(subfig);
    WriteCurves(h, &boundaries_[static_cast<std::size_t>(i)]);
  }
}

void SxfWriter::WriteCurves(const tagFIGHATCH& h, std::vector<int>* ids) {
  const int first = h.firstEdge, count = h.edgeCount;
  // An outline that starts outside the table or has fewer than two elements leaves ids empty, and
  // Fill then writes nothing for the hatch.
  if (first < 0 || count < 2 || first >= d_.m_HatchEdges.Size()) return;
  // Added in 64 bits, as start plus count could overflow an int, and then limited to the elements
  // there are.
  const int end = static_cast<int>(std::min<long long>(static_cast<long long>(first) + count,
                                                        d_.m_HatchEdges.Size()));
  // Split the outline into the outer loop and the hole loops: an element
  // after a bridge element (flag 0) starts a hole, which runs to its own
  // element of flag 0.
  std::vector<const tagHATCHEDGE*> outer;
  std::vector<std::vector<const tagHATCHEDGE*>> holes;
  for (int i = first; i < end; ++i) {
    const tagHATCHEDGE& e = d_.m_HatchEdges[i];
    outer.push_back(&e);
    // With elements A B C D H1 H2 H3 E, where D and H3 are vertices of flag 0, D opens the hole H1
    // H2 H3, and E goes on with the outer loop, giving A B C D E. A flag on the last element opens
    // nothing.
    if (e.edge != 0 || e.kind != HATCHEDGE_VERTEX || i + 1 >= end) continue;
    std::vector<const tagHATCHEDGE*> hole;
    int j = i + 1;
    for (; j < end; ++j) {
      const tagHATCHEDGE& k = d_.m_HatchEdges[j];
      hole.push_back(&k);
      if (k.edge == 0 && k.kind == HATCHEDGE_VERTEX) break;
    }
    if (j >= end) {
      // No closing element: the rest belongs to the outer loop.
      for (const tagHATCHEDGE* k : hole) outer.push_back(k);
      break;
    }
    holes.push_back(std::move(hole));
    i = j;
  }
  SxfAttrs a;
  a.layer = LayerOf(h.head.layer);
  a.colour = ColourOf(h.head.color);
  if (h.pattern == HATCH_SOLID) {
    a.lineType = 1;
    a.width = 1;
  } else {
    if (h.head.lineType >= DOC_LINETYPES) throw std::invalid_argument("line type");
    a.lineType = Codes().lineType[h.head.lineType];
    a.width = std::max(1, widthMap_[h.head.lineWidth]);
  }
  SxfCurveRec c;
  c.colour = a.colour;
  c.lineType = a.lineType;
  c.width = a.width;
  // The outline serves only as the edge of the fill and is not drawn itself.
  c.visible = 0;
  Check(SxfWriteAssemblyName(kindFlag_, SXF_ASM_CURVE, &c), kindFlag_);
  // The outer loop's number comes first and the holes follow; Fill relies on that order.
  ids->push_back(++curveCounter_);
  WriteLoop(h, outer, a);
  for (const auto& hole : holes) {
    Check(SxfWriteAssemblyName(kindFlag_, SXF_ASM_CURVE, &c), kindFlag_);
    ids->push_back(++curveCounter_);
    WriteLoop(h, hole, a);
  }
}

void SxfWriter::WriteLoop(const tagFIGHATCH&, const std::vector<const tagHATCHEDGE*>& loop,
                          const SxfAttrs& a) {
  auto pt = [](const tagHATCHEDGE* e) { return tagBPOINT{e->x, e->y}; };
  auto segment = [&](tagBPOINT p, tagBPOINT q) {
    const tagBPOINT lp = Local(p), lq = Local(q);
    if (GeoPointsEqual(&lp, &lq)) return;
    SxfPolylineRec r;
    r.a = a;
    r.count = 2;
    r.xs = {lp.x, lq.x};
    r.ys = {lp.y, lq.y};
    Feature(SXF_POLYLINE, &r);
  };
  // Writes one arc of the outline. The radius comes from the starting point, in paper units, and
  // is scaled by Len.
  auto arc = [&](tagBPOINT from, tagBPOINT centre, int kind, tagBPOINT to) {
    const double radius = std::hypot(from.x - centre.x, from.y - centre.y);
    const tagBPOINT c = Local(centre);
    SxfArcRec r;
    r.a = a;
    r.cx = c.x;
    r.cy = c.y;
    r.radius = Len(radius);
    r.direction = kind == HATCHEDGE_ARC_CCW ? 0 : 1;
    // Ends that coincide mean a full circle, which the gap test below would drop. It goes out as
    // two halves, 0 to 180 and 180 to 0, which together cover the circle in either direction.
    if (GeoPointsEqual(&from, &to)) {
      r.start = 0;
      r.end = 180;
      Feature(SXF_ARC, &r);
      r.start = 180;
      r.end = 0;
      Feature(SXF_ARC, &r);
      return;
    }
    r.start = Angle(std::atan2(from.y - centre.y, from.x - centre.x) * GEO_DEG_PER_RAD);
    r.end = Angle(std::atan2(to.y - centre.y, to.x - centre.x) * GEO_DEG_PER_RAD);
    double gap = std::fabs(r.end - r.start);
    if (std::min(gap, 360 - gap) < kTol) return;
    Feature(SXF_ARC, &r);
  };
  if (loop.empty()) return;
  // The loop has to start at a vertex; arc centres in front of the first one are skipped.
  std::size_t i = 0;
  while (i < loop.size() && loop[i]->kind != HATCHEDGE_VERTEX) ++i;
  if (i >= loop.size()) return;
  const tagBPOINT start = pt(loop[i]);
  tagBPOINT cur = start;
  for (++i; i < loop.size(); ++i) {
    const tagHATCHEDGE* e = loop[i];
    // An arc element holds the centre, and the element after it the end point, so both are
    // consumed. A (0,0), centre (5,0), B (10,0), C gives an arc of radius 5 from A to B, a line
    // from B to C and a closing line from C to A.
    if (e->kind != HATCHEDGE_VERTEX) {
      // A centre with no end point after it is ignored, and the loop closes from the last point
      // reached.
      if (i + 1 >= loop.size()) break;
      const tagBPOINT to = pt(loop[i + 1]);
      arc(cur, pt(e), e->kind, to);
      cur = to;
      ++i;
      continue;
    }
    segment(cur, pt(e));
    cur = pt(e);
  }
  // A loop that does not come back to its start is closed here.
  segment(cur, start);
}

void SxfWriter::Fill(int index, const tagFIGHATCH& h) {
  if (static_cast<std::size_t>(index) >= boundaries_.size()) return;
  std::vector<int>& ids = boundaries_[static_cast<std::size_t>(index)];
  if (ids.empty()) return;
  const int outer = ids[0];
  const std::vector<std::int32_t> holes(ids.begin() + 1, ids.end());
  // Already relative to the frame, so the angles derived from it below are only normalised, not
  // turned again.
  const double angle = Angle(h.angle);
  const double pitch = Len(h.param1), second = Len(h.param2);
  const tagBPOINT start = Local(h.ref);
  if (h.pattern == HATCH_SOLID) {
    SxfFillColourRec r;
    r.layer = LayerOf(h.head.layer);
    r.colour = ColourOf(h.head.color);
    r.boundary = outer;
    r.holeCount = static_cast<std::int32_t>(holes.size());
    r.holes = holes;
    Feature(SXF_FILL_COLOUR, &r);
  } else if (h.pattern == 4 || h.pattern == 5) {
    SxfFillTilesRec r;
    r.layer = LayerOf(h.head.layer);
    CopyName(r.name, sxf::kBrickTileName);
    r.colour = ColourOf(h.head.color);
    tagBPOINT o = start;
    // Pattern 4 starts one course away from the hatch's own start, at right angles to the courses.
    if (h.pattern == 4) GeoPolarPoint(&start, angle + 90, pitch, &o);
    r.x = o.x;
    r.y = o.y;
    // With pitch 100, length 200 and angle 0 this gives vectors of 200 at 90 degrees and 200 at 0,
    // and both scales 1. SxfBrickFromTiles recognises a brick by these relations, so a change here
    // has to be matched there.
    r.vector1 = pitch * 2;
    r.angle1 = Norm(angle + 90);
    r.vector2 = second;
    r.angle2 = angle;
    r.scaleX = second / 200;
    r.scaleY = pitch / 100;
    r.angle = h.pattern == 5 ? Norm(angle + 90) : angle;
    r.boundary = outer;
    r.holeCount = static_cast<std::int32_t>(holes.size());
    r.holes = holes;
    Feature(SXF_FILL_TILES, &r);
  } else {
    SxfFillHatchRec r;
    r.layer = LayerOf(h.head.layer);
    const SxfAttrs a = AttrsOf(h.head);
    auto line = [&](int k, double ang, double spacing, tagBPOINT at) {
      r.colour[k] = a.colour;
      r.lineType[k] = a.lineType;
      r.width[k] = a.width;
      r.startX[k] = at.x;
      r.startY[k] = at.y;
      r.spacing[k] = spacing;
      r.angle[k] = Norm(ang);
    };
    switch (h.pattern) {
      case 1: r.lines = 1, line(0, angle + 90, pitch, start); break;
      case 2: r.lines = 1, line(0, angle + 45, pitch, start); break;
      // Two crossing sets of lines, the second spaced by the second parameter.
      case 3:
        r.lines = 2;
        line(0, angle, pitch, start);
        line(1, angle + 90, second, start);
        break;
      case 6:
      case 7: {
        // Pattern 7 is a double line and 6 a triple one. The lines run at 45 degrees to the hatch
        // angle, and each set starts the second distance further on, at right angles to the one
        // before.
        r.lines = h.pattern == 7 ? 2 : 3;
        tagBPOINT at = start;
        for (int k = 0; k < r.lines; ++k) {
          line(k, angle + 45, pitch, at);
          tagBPOINT next;
          GeoPolarPoint(&at, angle + 45 + 90, second, &next);
          at = next;
        }
        break;
      }
      default: r.lines = 1, line(0, angle, pitch, start); break;
    }
    r.boundary = outer;
    r.holeCount = static_cast<std::int32_t>(holes.size());
    r.holes = holes;
    Feature(SXF_FILL_HATCHING, &r);
  }
  // The numbers are used up, so a second call for the same hatch writes nothing.
  ids.clear();
}

}  // namespace

// ---- helpers --------------------------------------------------------------------------------

std::string SxfLayerName(int n, const std::string& name, bool layerNumbers) {
  // The layer's number as two hexadecimal digits: layer 18 gives "_1-2_".
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "_%X-%X_", n / 16, n % 16);
  const std::string p = prefix;
  if (name.empty() || name == p) return p;
  // A name in the default style, such as "_12", is replaced by the prefix. One with a prefix of
  // this form gets today's number, so "_0-3_WALL" on layer 18 becomes "_1-2_WALL". Other names
  // starting with an underscore stay as they are, even with layerNumbers on.
  if (name[0] == '_') {
    const std::string rest = name.substr(1);
    if (!rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) {
          return c >= '0' && c <= '9';
        }))
      return p;
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    if (name.size() >= 5 && hex(name[1]) && name[2] == '-' && hex(name[3]) && name[4] == '_')
      return p + name.substr(5);
    return name;
  }
  return layerNumbers ? p + name : name;
}

std::string SxfMakeUniqueName(const std::string& name, const std::vector<std::string>& taken,
                              int* counter) {
  return SxfMakeUniqueName(
      name,
      [&](const std::string& s) { return std::find(taken.begin(), taken.end(), s) != taken.end(); },
      counter);
}

std::string SxfMakeUniqueName(const std::string& name,
                              const std::function<bool(const std::string&)>& isTaken, int* counter) {
  // Cut to the field's size without splitting a double-byte character, as CP932 text needs.
  std::string result = name.substr(0, cw::MbSafeLength(name, kNameMax));
  while (isTaken(result)) {
    const std::string suffix = "_" + std::to_string(++*counter);
    // The suffix is put on the given name and not on the last attempt, so "Group_1" is followed by
    // "Group_2". The name gives up the bytes the suffix needs.
    const std::size_t keep = cw::MbSafeLength(name, kNameMax - suffix.size());
    result = name.substr(0, keep) + suffix;
  }
  return result;
}

namespace {
// A side in whole millimetres the reader takes; 0 when there is none.
std::int32_t SheetSide(double length) {
  length = std::fabs(length);
  // Anything under 0.5 would round to 0, which the caller reads as no size. Longer sides are
  // rounded, 296.6 to 297, and capped.
  if (!std::isfinite(length) || length < 0.5) return 0;
  return static_cast<std::int32_t>(std::lround(std::min<double>(length, kSxfSheetMaxSide)));
}
}  // namespace

void SxfSheetOf(int paper, SxfSheetRec* sheet, const tagBLINE* frame) {
  int rotated = 0;
  // Positions 0 to 4 are A0 to A4, and 5 and above are free sizes that need a width and height.
  int position = PaperSplitIndex(paper, &rotated);
  std::int32_t width = 0, height = 0;
  if (position >= 5) {
    tagBLINE r{};
    PaperGetSize(paper, &r);
    // Paper without an area of its own takes the size of the frame, when one was given.
    if (!(r.p2.x - r.p1.x > 0 && r.p2.y - r.p1.y > 0) && frame) r = *frame;
    width = SheetSide(r.p2.x - r.p1.x);
    height = SheetSide(r.p2.y - r.p1.y);
    // Without a usable side on both axes the sheet falls back to an unrotated A3.
    if (width == 0 || height == 0) position = 3, rotated = 0;
  }
  // 1 is landscape and 0 portrait.
  const int orientation = 1 - rotated;
  const std::string word = J(orientation == 1 ? "横" : "縦");
  char buf[64];
  if (position < 5) {
    std::snprintf(buf, sizeof buf, "A%d %s", position, word.c_str());
    sheet->size = position;
    sheet->width = sheet->height = 0;
  } else {
    std::snprintf(buf, sizeof buf, "FREE %s", word.c_str());
    sheet->size = 9;
    sheet->width = width;
    sheet->height = height;
  }
  sheet->orientation = orientation;
  CopyName(sheet->name, buf);
}

// Recognises exactly the names SxfSheetOf makes; the two must be kept in step, or Sheet would take
// an old paper name for one of the user's own.
bool SxfIsPaperSheetName(const std::string& name) {
  for (const char* word : {"横", "縦"}) {
    const std::string w = J(word);
    if (name == "FREE " + w) return true;
    for (int a = 0; a <= 4; ++a)
      if (name == "A" + std::to_string(a) + " " + w) return true;
  }
  return false;
}

std::vector<std::string> SxfTextChunks(const std::string& line) {
  std::vector<std::string> chunks;
  std::size_t at = 0;
  while (at < line.size()) {
    // Cuts between whole characters. At least one byte is taken each time, since a length of 0
    // would keep the loop from ending. Joined together, the chunks give the line again.
    std::size_t n = cw::MbSafeLength(std::string_view(line).substr(at), kNameMax);
    if (n == 0) n = 1;
    chunks.push_back(line.substr(at, n));
    at += n;
  }
  return chunks;
}

// ---- the write ------------------------------------------------------------------------------

SxfWriteResult WriteSxfTo(CDrawDoc& doc, const std::filesystem::path& path, int kindFlag,
                          const SxfWriteOptions& options, const SxfWriteHooks& hooks) {
  SxfWriteResult res;
  // What the preparation appends goes again when the write ends.
  EntityCheckpoint checkpoint(doc);
  SxfWriter w(doc, kindFlag, options, hooks);
  // Tested before the open, so a drawing with nothing to write does not touch the target.
  // WriteSxfDocument knows status 670 and reports it without a path.
  if (!w.Prepare()) {
    res.status = 670;
    res.message = J("保存する図形データがありません。");
    return res;
  }
  char author[SXF_HEADER_SIZE]{}, org[SXF_HEADER_SIZE]{}, t3[SXF_HEADER_SIZE]{}, t4[SXF_HEADER_SIZE]{};
  cw::MbCopyToField(author, SXF_HEADER_SIZE, std::string_view(options.author).substr(0, kNameMax));
  cw::MbCopyToField(org, SXF_HEADER_SIZE, std::string_view(options.organisation).substr(0, kNameMax));
  const std::string program = "Tevara" + options.versionText.substr(0, 128);
  cw::MbCopyToField(t3, SXF_HEADER_SIZE, program);
  const std::string p = path.string();
  // kindFlag 1 writes ".sfc", anything else ".p21". The close must be the one that belongs to the
  // open, here and at the end.
  const int opened = kindFlag == 1
                         ? SXFopen_part21(p.c_str(), 1, options.tolLength, options.tolAngle, 0.0, 2,
                                          1, author, org, t3, t4)
                         : SXFopen_AP202(p.c_str(), 1, options.tolLength, options.tolAngle, 0.0, 2,
                                         2, author, org, t3, t4);
  // The message is fetched before the close, and the close is called even though the open failed.
  if (opened < 0) {
    res.message = SxfPopMessage(kindFlag);
    // Another program saving the same file is said as for every format.
    if (const int os = SxfWriteOpenError(kindFlag); os == EALREADY)
      res.message = cw::Utf8ToCp932(cw::CFileException::FromErrno(os, p).GetErrorMessage());
    if (kindFlag == 1) SXFclose_part21();
    else SXFclose_AP202();
    return res;
  }
  std::string progress = J("%sを保存しています...");
  const std::size_t at = progress.find("%s");
  if (at != std::string::npos) progress.replace(at, 2, cw::Utf8ToCp932(p));
  doc.StatusProgress(progress, 1);
  bool complete = false;
  try {
    doc.StatusProgress(progress, 2);
    w.Tables();
    doc.StatusProgress(progress, 3);
    w.Boundaries();
    doc.StatusProgress(progress, 4);
    w.Groups();
    const int n = w.SubfigCount();
    // Partial drawing 0 is the sheet and is left to Sheet, which needs all the sub-figures it
    // places to be written already.
    for (int i = 1; i < n; ++i) {
      if (!w.WritesSubfig(i)) continue;
      w.Subfigure(i);
      doc.StatusProgress(progress, 4 + i / std::max(1, n / 5));
    }
    doc.StatusProgress(progress, 9);
    w.Sheet();
    complete = true;
  } catch (const SxfWriteStop& e) {
    res.message = e.what();
  } catch (const std::invalid_argument&) {
    res.message = J("図形の属性番号が範囲外です");
  } catch (const std::bad_alloc&) {
    res.message = J("メモリが足りません");
  }
  doc.StatusProgress(progress, 10);
  // The discard has to come before the close. The close itself runs on both paths.
  if (!complete) SxfDiscardWrite();
  const int closed = kindFlag == 1 ? SXFclose_part21() : SXFclose_AP202();
  // The write counts as done only when the close succeeds as well.
  if (complete && closed < 0) {
    complete = false;
    res.message = SxfPopMessage(kindFlag);
  }
  doc.StatusProgress(std::string(), -1);
  if (complete) res.status = 0;
  return res;
}


bool WriteSxfDocument(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app) {
  const SxfWriteProgram program = FormatSettingsArea(app, &FormatSettings::sxfWrite);
  // Any other extension is written as ".p21".
  const int kindFlag = FileTypeOf(path) == "sfc" ? 1 : 0;
  const SxfWriteResult r = WriteSxfTo(doc, path, kindFlag, program.Options(), program.hooks);
  if (r.status == 0) return true;
  // The message is CP932 and the report takes UTF-8. An empty drawing is reported without the
  // path, as the file has nothing to do with it.
  cw::ReportError(cw::Cp932ToUtf8(r.message), r.status == 670 ? std::string_view() : path.string(),
                  cw::ReportIcon::Exclamation);
  return false;
}

}  // namespace tv
