// Record images of the native tables, both directions.

#include "cad/formats/native_records.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "cad/formats/native_format.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_images.h"
#include "cad/model/record_ops.h"
#include "platform/archive.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

// Moves single records of the drawing between memory and the archive, with each record method
// serving both directions. For fixed-size parts such as a line or an entity head, loading asks
// LoadImage for all the bytes at once and decodes them through Image; storing, or a load that gets
// no image, passes the fields one by one. Strings and point lists vary in length and are handled
// apart from those images. References become ordinals on storing and are compared with m_nSubfigs,
// m_nGroups and m_nParts on loading, so these counts must be known before entities are read. Bad
// references and numbers throw rather than return a status.
[[noreturn]] void ThrowBadIndex(const cw::CArchive& ar) {
  ar.ThrowError(cw::CArchiveException::badIndex);
}

// The file name of a path without folder and extension; both separators
// count, and a backslash that is the second byte of a double-byte
// character does not.
std::string PartNameFromPath(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); i = cw::MbCharNext(path, i)) {
    // Each separator found moves the start on, so the last one decides; a path ending in a
    // separator gives an empty name.
    if (cw::MbCharLength(path, i) == 1 && (path[i] == '\\' || path[i] == '/')) start = i + 1;
  }
  std::string_view name = path.substr(start);
  std::size_t dot = std::string_view::npos;
  for (std::size_t i = 0; i < name.size(); i = cw::MbCharNext(name, i)) {
    // The last dot wins: "bolt.v2.tvd" gives "bolt.v2". Without a dot the position stays npos and
    // substr keeps the whole name.
    if (cw::MbCharLength(name, i) == 1 && name[i] == '.') dot = i;
  }
  return std::string(name.substr(0, dot));
}

}  // namespace

// ---- record images read whole ---------------------------------------------------

class NativeRecordIo::Image {
 public:
  // Holds no length and checks none: the caller must have asked LoadImage for at least as many
  // bytes as it then takes out.
  Image(NativeRecordIo& io, const std::uint8_t* p) : m_io(io), m_p(p) {}
  std::uint8_t U8() { return *m_p++; }
  std::int32_t I32() { return static_cast<std::int32_t>(Le<std::uint32_t>()); }
  // A real: NaN and the infinities are damage, as in F64.
  double F64() {
    const std::uint64_t bits = Le<std::uint64_t>();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return m_io.Finite(v);
  }
  void PointXY(tagBPOINT* p) {
    p->x = F64();
    p->y = F64();
  }
  void Circ(tagBCIRC* c) {
    c->cx = F64();
    c->cy = F64();
    c->r = F64();
    c->start = F64();
    c->sweep = F64();
  }

 private:
  template <class U>
  U Le() {
    const U v = cw::LoadLe<U>(m_p);
    m_p += sizeof v;
    return v;
  }

  NativeRecordIo& m_io;
  const std::uint8_t* m_p;
};

// A null result sends the caller down its field-by-field path. It is always null while storing, so
// code inside an image branch runs only on loading.
inline const std::uint8_t* NativeRecordIo::LoadImage(std::size_t n) {
  return m_ar.IsLoading() ? m_ar.ReadSpan(n) : nullptr;
}

// ---- primitives --------------------------------------------------------------------

void NativeRecordIo::U8(std::uint8_t* v) {
  if (m_ar.IsStoring()) m_ar.WriteU8(*v);
  else *v = m_ar.ReadU8();
}

void NativeRecordIo::I32(std::int32_t* v) {
  if (m_ar.IsStoring()) m_ar.WriteI32(*v);
  else *v = m_ar.ReadI32();
}

void NativeRecordIo::F64(double* v) {
  if (m_ar.IsStoring()) m_ar.WriteDouble(*v);
  else *v = Finite(m_ar.ReadDouble());
}

// Coordinates and sizes read are numbers: NaN and the infinities are
// refused as damage, before any of them reaches the drawing.
double NativeRecordIo::Finite(double v) {
  if (!std::isfinite(v)) ThrowBadIndex(m_ar);
  return v;
}

void NativeRecordIo::Bytes(void* data, std::size_t size) {
  if (m_ar.IsStoring()) m_ar.Write(data, size);
  else m_ar.Read(data, size);
}

void NativeRecordIo::Str(FigString* s, std::size_t maxBytes) {
  if (m_ar.IsStoring()) {
    cw::ArchiveWriteString(m_ar, s->nullable_c_str());
    return;
  }
  // A false return resets the field instead of assigning an empty text; Part relies on this when
  // it tests sourcePath.
  if (cw::ArchiveReadString(m_ar, &m_scratch, maxBytes))
    s->assign(m_scratch.data(), m_scratch.size());
  else s->reset();
}

void NativeRecordIo::PointXY(tagBPOINT* p) {
  F64(&p->x);
  F64(&p->y);
}

void NativeRecordIo::LineXY(tagBLINE* l) {
  PointXY(&l->p1);
  PointXY(&l->p2);
}

void NativeRecordIo::Circ(tagBCIRC* c) {
  F64(&c->cx);
  F64(&c->cy);
  F64(&c->r);
  F64(&c->start);
  F64(&c->sweep);
}

template <class Arr>
void NativeRecordIo::PointsOf(std::int32_t* count, Arr* points) {
  if (m_ar.IsStoring()) {
    // The same n is written and drives the loop, so the count in the file matches the points that
    // follow it.
    const std::size_t n = FigArrayCount(*count, *points);
    m_ar.WriteI32(static_cast<std::int32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
      m_ar.WriteDouble((*points)[i].x);
      m_ar.WriteDouble((*points)[i].y);
    }
    return;
  }
  // The 16 is the size of one point, two doubles, which lets the count be checked against the
  // remaining bytes before memory is taken for it.
  const std::uint32_t n = m_ar.ReadInt32Count(16);
  // The polylines' points go into shared blocks: a heap block each would
  // add its header and rounding to every polyline.
  if constexpr (std::is_same_v<Arr, FigPoints>) points->ResizeFrom(m_pointPool, n);
  else points->resize(n);
  // The points in runs of images (the count was checked against the bytes
  // left, so every run is there).
  constexpr std::uint32_t kRun = 4096;
  for (std::uint32_t i = 0; i < n;) {
    // For 10000 points the runs are 4096, 4096 and 1808; a full run is 65536 bytes.
    const std::uint32_t run = std::min(n - i, kRun);
    const std::uint8_t* image = LoadImage(std::size_t{16} * run);
    // There is no field-by-field path here, so a missing image ends the load.
    if (!image) m_ar.ThrowError(cw::CArchiveException::endOfFile);
    Image in(*this, image);
    for (const std::uint32_t end = i + run; i < end; ++i) in.PointXY(&(*points)[i]);
  }
  *count = static_cast<std::int32_t>(n);
}

void NativeRecordIo::Points(std::int32_t* count, std::vector<tagBPOINT>* points) {
  PointsOf(count, points);
}
void NativeRecordIo::Points(std::int32_t* count, FigPoints* points) { PointsOf(count, points); }

// ---- references ----------------------------------------------------------------------

// An entity's partial drawing: one that names none is outside the store.
// One whose partial drawing was deleted is stored in the sheet's: the file
// names stored partial drawings only.
std::int32_t NativeRecordIo::HeadSubfigOrdinal(std::int32_t subfig) {
  if (subfig < 0) throw std::invalid_argument("entity outside the partial drawings");
  const std::int32_t ordinal = SubfigOrdinal(subfig);
  return ordinal < 0 ? 0 : ordinal;
}

std::int32_t NativeRecordIo::SubfigOrdinal(std::int32_t subfig) {
  // A negative value means no partial drawing and passes unchanged, which ScaleArea needs.
  // Otherwise state holds the ordinal in the file, so the renumbering by MarkUsedItems must come
  // before any storing.
  if (subfig < 0) return subfig;
  return m_doc.m_Subfigs.At(subfig).state;
}

std::int32_t NativeRecordIo::CheckSubfig(std::int32_t subfig) {
  // Only the upper end is refused. Negative values pass, and each caller settles them: HeadRefs
  // turns them into 0, ScaleArea keeps them.
  if (subfig >= m_nSubfigs) ThrowBadIndex(m_ar);
  return subfig;
}

void NativeRecordIo::HeadA(tagFIGHEAD* head) {
  if (m_ar.IsStoring()) {
    // Four bytes each for the two references and one for each of the four attributes make the 12
    // of NATIVE_HEAD_A_SIZE.
    m_ar.WriteI32(HeadSubfigOrdinal(head->subfig));
    m_ar.WriteI32(m_doc.GetLinkOrdinal(head->link));
    m_ar.WriteU8(head->layer);
    m_ar.WriteU8(head->lineType);
    m_ar.WriteU8(head->lineWidth);
    m_ar.WriteU8(head->color);
    return;
  }
  ReadHeadRefs(head);
  head->layer = m_ar.ReadU8();
  head->lineType = m_ar.ReadU8();
  head->lineWidth = m_ar.ReadU8();
  head->color = m_ar.ReadU8();
}

void NativeRecordIo::HeadA(Image& in, tagFIGHEAD* head) {
  // Read into a local first: C++ does not fix the order in which arguments are evaluated, so two
  // reads within one call could swap the references.
  const std::int32_t subfig = in.I32();
  HeadRefs(subfig, in.I32(), head);
  head->layer = in.U8();
  head->lineType = in.U8();
  head->lineWidth = in.U8();
  head->color = in.U8();
}

void NativeRecordIo::HeadRefs(std::int32_t subfig, std::int32_t link, tagFIGHEADS* head) {
  // An entity stored without a partial drawing (files whose entities were
  // left in a deleted one hold -1) is read into the sheet's.
  head->subfig = std::max(CheckSubfig(subfig), 0);
  // Positive links are limited by the group count and negative ones by the part count; 0 passes.
  // With 3 parts, -3 is accepted and -4 refused. INT32_MIN is caught first because negating it
  // would overflow.
  if (link > m_nGroups || (link < 0 && (link == INT32_MIN || -link > m_nParts)))
    ThrowBadIndex(m_ar);
  head->link = link;
}

void NativeRecordIo::ReadHeadRefs(tagFIGHEADS* head) {
  const std::int32_t subfig = m_ar.ReadI32();
  if (subfig >= m_nSubfigs) ThrowBadIndex(m_ar);  // before the link is read, as always
  HeadRefs(subfig, m_ar.ReadI32(), head);
}

// The shorter head, without line type and width: 10 bytes, as in NATIVE_HEAD_B_SIZE.
void NativeRecordIo::HeadB(tagFIGHEADS* head) {
  if (m_ar.IsStoring()) {
    m_ar.WriteI32(HeadSubfigOrdinal(head->subfig));
    m_ar.WriteI32(m_doc.GetLinkOrdinal(head->link));
    m_ar.WriteU8(head->layer);
    m_ar.WriteU8(head->color);
    return;
  }
  ReadHeadRefs(head);
  head->layer = m_ar.ReadU8();
  head->color = m_ar.ReadU8();
}

void NativeRecordIo::HeadB(Image& in, tagFIGHEADS* head) {
  const std::int32_t subfig = in.I32();
  HeadRefs(subfig, in.I32(), head);
  head->layer = in.U8();
  head->color = in.U8();
}

// The leader's form of the text attributes: unlike Text, it carries neither the reserved byte nor
// the line spacing.
void NativeRecordIo::TextPart(tagTEXTATTR* attr) {
  U8(&attr->format);
  U8(&attr->hAlign);
  U8(&attr->vAlign);
  PointXY(&attr->pos);
  F64(&attr->angle);
  Str(&attr->text);
}

// ---- organisation tables ----------------------------------------------------------------

void NativeRecordIo::Subfig(tagSUBFIG* rec) {
  if (m_ar.IsStoring()) {
    // The stored length counts the closing NUL: "A1" is written as 3, then the two characters and
    // a zero. Longer names are cut at 257 bytes.
    const std::size_t len = strnlen(rec->name, NATIVE_SUBFIG_NAME_BYTES - 1);
    m_ar.WriteI32(static_cast<std::int32_t>(len + 1));
    m_ar.Write(rec->name, len);
    m_ar.WriteU8(0);
  } else {
    cw::ArchiveReadString(m_ar, &m_scratch, NATIVE_SUBFIG_NAME_BYTES);
    // Clears the whole field, so nothing of an earlier name remains behind a shorter one.
    std::memset(rec->name, 0, sizeof rec->name);
    std::memcpy(rec->name, m_scratch.data(), m_scratch.size());
  }
  U8(&rec->coordMode);
  I32(&rec->layer);
  F64(&rec->originX);
  F64(&rec->originY);
  F64(&rec->angle);
  F64(&rec->scale);
}

void NativeRecordIo::LayerGroup(tagLAYERGROUP* rec) {
  std::uint8_t image[LAYERGROUP_IMAGE_SIZE];
  if (m_ar.IsStoring()) {
    LayerGroupToImage(rec, image);
    m_ar.Write(image, sizeof image);
  } else {
    m_ar.Read(image, sizeof image);
    LayerGroupFromImage(image, rec);
  }
}

void NativeRecordIo::Layer(CDraftLayer* rec) {
  std::uint8_t image[DRAFTLAYER_IMAGE_SIZE];
  if (m_ar.IsStoring()) {
    DraftLayerToImage(rec, image);
    m_ar.Write(image, sizeof image);
  } else {
    m_ar.Read(image, sizeof image);
    DraftLayerFromImage(image, rec);
  }
  // The long name has no fixed size, so it follows the image instead of being part of it.
  Str(&rec->longName);
}

void NativeRecordIo::Part(tagFIGPART* rec) {
  Str(&rec->sourcePath);
  Str(&rec->linkText);
  if (m_ar.IsStoring()) {
    // Fixed values go out in place of the record's own: origin (0, 0), angle 0, both scales 1 and
    // a reserved -1. Their order and sizes must match the reads below.
    for (double v : {0.0, 0.0, 0.0, 1.0, 1.0}) m_ar.WriteDouble(v);
    m_ar.WriteI32(-1);
    return;
  }
  PointXY(&rec->origin);
  F64(&rec->angle);
  F64(&rec->xScale);
  F64(&rec->yScale);
  I32(&rec->reserved);
  // The name is not in the file; it is derived from the source path again on each load.
  if (rec->sourcePath) rec->name = PartNameFromPath(rec->sourcePath.view());
  else rec->name.reset();
}

void NativeRecordIo::Group(tagFIGGROUP* rec) {
  Str(&rec->name);
  Str(&rec->linkText);
}

void NativeRecordIo::ScaleArea(tagSCALEAREA* rec) {
  F64(&rec->scale);
  for (tagBPOINT& p : rec->outline) PointXY(&p);
  if (m_ar.IsStoring()) {
    // The reference exists only in minor version 2. Reader and writer must agree on m_minor, or
    // all that follows is off by four bytes.
    if (m_minor == 2) m_ar.WriteI32(SubfigOrdinal(rec->subfig));
    return;
  }
  // The active flag is not stored, so an area that was read counts as active.
  rec->active = 1;
  rec->subfig = m_minor == 2 ? CheckSubfig(m_ar.ReadI32()) : -1;
}

void NativeRecordIo::TextFormat(tagTEXTFORMAT* rec) {
  // These fields take 29 bytes (4 + 3 * 8 + 1), which leaves 60 of NATIVE_TEXTFORMAT_SIZE for the
  // font image.
  I32(&rec->state);
  F64(&rec->height);
  F64(&rec->spacing);
  F64(&rec->width);
  U8(&rec->direction);
  std::uint8_t image[LOGFONT_IMAGE_SIZE];
  if (m_ar.IsStoring()) {
    LogFontToImage(&rec->font, image);
    m_ar.Write(image, sizeof image);
  } else {
    m_ar.Read(image, sizeof image);
    LogFontFromImage(image, &rec->font);
  }
}

// ---- entities ---------------------------------------------------------------------------------

void NativeRecordIo::Line(tagFIGLINE* rec) {
  // The pattern of the fixed-size entities: the image branch and the code after it must take the
  // same fields in the same order, and the size must be their sum, here 12 for the head and 4 * 8
  // for the coordinates. A field added to one branch only would shift everything read after it.
  if (const std::uint8_t* image = LoadImage(NATIVE_LINE_SIZE)) {
    Image in(*this, image);
    HeadA(in, &rec->head);
    in.PointXY(&rec->line.p1);
    in.PointXY(&rec->line.p2);
    return;
  }
  HeadA(&rec->head);
  LineXY(&rec->line);
}

void NativeRecordIo::Polyline(tagFIGPOLY* rec) {
  // Only the head has a fixed size; the points follow with their own count in both directions.
  if (const std::uint8_t* image = LoadImage(NATIVE_HEAD_A_SIZE)) {
    Image in(*this, image);
    HeadA(in, &rec->head);
  } else {
    HeadA(&rec->head);
  }
  Points(&rec->nPoints, &rec->points);
}

void NativeRecordIo::Circle(tagFIGCIRC* rec) {
  if (const std::uint8_t* image = LoadImage(NATIVE_CIRCLE_SIZE)) {
    Image in(*this, image);
    HeadA(in, &rec->head);
    in.Circ(&rec->circ);
    return;
  }
  HeadA(&rec->head);
  Circ(&rec->circ);
}

void NativeRecordIo::Ellipse(tagFIGELLIPSE* rec) {
  // The circle's 52 bytes plus ratio and tilt, 68 in all.
  if (const std::uint8_t* image = LoadImage(NATIVE_ELLIPSE_SIZE)) {
    Image in(*this, image);
    HeadA(in, &rec->head);
    in.Circ(&rec->arc);
    rec->ratio = in.F64();
    rec->tilt = in.F64();
    return;
  }
  HeadA(&rec->head);
  Circ(&rec->arc);
  F64(&rec->ratio);
  F64(&rec->tilt);
}

void NativeRecordIo::Point(tagFIGMARK* rec) {
  // 10 for the head, 16 for the position, 1 for the kind and 16 for size and angle give 43.
  if (const std::uint8_t* image = LoadImage(NATIVE_POINT_SIZE)) {
    Image in(*this, image);
    HeadB(in, &rec->head);
    in.PointXY(&rec->pos);
    rec->kind = in.U8();
    rec->size = in.F64();
    rec->angle = in.F64();
    return;
  }
  HeadB(&rec->head);
  PointXY(&rec->pos);
  U8(&rec->kind);
  F64(&rec->size);
  F64(&rec->angle);
}

void NativeRecordIo::Text(tagFIGTEXT* rec) {
  // The image before the string: head, four bytes and four reals.
  if (const std::uint8_t* image = LoadImage(NATIVE_HEAD_B_SIZE + 4 + 32)) {
    Image in(*this, image);
    HeadB(in, &rec->head);
    rec->attr.format = in.U8();
    rec->attr.hAlign = in.U8();
    rec->attr.vAlign = in.U8();
    rec->attr.reserved = in.U8();
    in.PointXY(&rec->attr.pos);
    rec->attr.angle = in.F64();
    rec->attr.lineSpacing = in.F64();
    Str(&rec->attr.text);
    return;
  }
  HeadB(&rec->head);
  U8(&rec->attr.format);
  U8(&rec->attr.hAlign);
  U8(&rec->attr.vAlign);
  U8(&rec->attr.reserved);
  PointXY(&rec->attr.pos);
  F64(&rec->attr.angle);
  F64(&rec->attr.lineSpacing);
  Str(&rec->attr.text);
}

void NativeRecordIo::DimCore(tagFIGDIMCORE* rec) {
  HeadA(&rec->head);
  // Each end takes 77 bytes, as in NATIVE_DIM_END_SIZE, and all of end 0 comes before end 1,
  // although the record keeps the ends in parallel arrays.
  for (int e = 0; e < 2; ++e) {
    U8(&rec->endGiven[e]);
    U8(&rec->extShown[e]);
    PointXY(&rec->endPoint[e]);
    LineXY(&rec->extLine[e]);
    U8(&rec->arrowSet[e]);
    U8(&rec->arrowKind[e]);
    U8(&rec->arrowDir[e]);
    PointXY(&rec->arrowPos[e]);
    F64(&rec->arrowSize[e]);
  }
  U8(&rec->dimKind);
  U8(&rec->textKind);
  // Three strings of varying length sit in the middle of the record, so what follows them has no
  // fixed offset.
  Str(&rec->value);
  Str(&rec->prefix);
  Str(&rec->suffix);
  U8(&rec->text.format);
  U8(&rec->text.hAlign);
  U8(&rec->text.vAlign);
  PointXY(&rec->text.pos);
  F64(&rec->text.angle);
}

void NativeRecordIo::Dim(tagFIGDIM* rec) {
  DimCore(rec);
  LineXY(&rec->dimLine);
}

void NativeRecordIo::AngDim(tagFIGANGDIM* rec) {
  DimCore(rec);
  Circ(&rec->dimArc);
}

void NativeRecordIo::Leader(tagFIGLEADER* rec) {
  HeadA(&rec->head);
  Points(&rec->vertexCount, &rec->vertices);
  U8(&rec->arrowKind);
  U8(&rec->hasText);
  F64(&rec->arrowSize);
  TextPart(&rec->text);
  // The marks are not in the file; clearing them keeps none from the record's earlier use beside
  // the new vertices.
  if (m_ar.IsLoading()) rec->vertexMarks.clear();
}

void NativeRecordIo::Balloon(tagFIGBALLOON* rec) {
  // A balloon is stored as a complete leader followed by its circle, so any change to Leader
  // changes this record too.
  Leader(rec);
  Circ(&rec->balloon);
}

bool HatchNumbersInRange(const tagFIGHATCH& h) {
  for (double v : {h.ref.x, h.ref.y, h.param1, h.param2, h.angle})
    if (!(std::fabs(v) <= kHatchMaxMagnitude)) return false;
  return true;
}

bool HatchNumbersInRange(const tagHATCHEDGE& e) {
  return std::fabs(e.x) <= kHatchMaxMagnitude && std::fabs(e.y) <= kHatchMaxMagnitude;
}

void NativeRecordIo::Hatch(tagFIGHATCH* rec) {
  if (const std::uint8_t* image = LoadImage(NATIVE_HATCH_SIZE)) {
    Image in(*this, image);
    HeadA(in, &rec->head);
    rec->pattern = in.U8();
    rec->refMode = in.U8();
    in.PointXY(&rec->ref);
    rec->param1 = in.F64();
    rec->param2 = in.F64();
    rec->angle = in.F64();
    rec->firstEdge = in.I32();
    rec->edgeCount = in.I32();
    // Finite numbers alone are not enough for a hatch: their magnitude is limited too, and a
    // larger one counts as damage.
    if (!HatchNumbersInRange(*rec)) ThrowBadIndex(m_ar);
    return;
  }
  HeadA(&rec->head);
  U8(&rec->pattern);
  U8(&rec->refMode);
  PointXY(&rec->ref);
  F64(&rec->param1);
  F64(&rec->param2);
  F64(&rec->angle);
  if (m_ar.IsStoring()) {
    // A hatch without outline elements names none; otherwise its whole
    // range must be stored elements, as the reader checks it.
    std::int32_t first = rec->firstEdge;
    if (rec->edgeCount < 0) throw std::invalid_argument("hatch outline range");
    // With no edges, firstEdge may point outside the store. It is looked up only if the store has
    // it and is otherwise written as it stands.
    if (rec->edgeCount > 0 || m_doc.m_HatchEdges.Has(first))
      first = m_doc.m_HatchEdges.At(first).state;
    if (rec->edgeCount > 0) {
      // Computed in 64 bits because the sum of two int32 values could overflow.
      const long long last = static_cast<long long>(rec->firstEdge) + rec->edgeCount - 1;
      // The ordinals must run without a gap. For firstEdge 10 and edgeCount 4, last is 13; if edge
      // 10 has ordinal 7, edge 13 must have 10. Were an edge between them left out of the file,
      // the difference would be 2 instead of 3 and the save would throw.
      if (first < 0 || last >= m_doc.m_HatchEdges.Size() ||
          m_doc.m_HatchEdges.At(static_cast<int>(last)).state - first != rec->edgeCount - 1)
        throw std::invalid_argument("hatch outline range");
    }
    m_ar.WriteI32(first);
    m_ar.WriteI32(rec->edgeCount);
    return;
  }
  I32(&rec->firstEdge);
  I32(&rec->edgeCount);
  // Storing has returned above, so this covers only a load that got no image.
  if (!HatchNumbersInRange(*rec)) ThrowBadIndex(m_ar);
}

void NativeRecordIo::HatchEdge(tagHATCHEDGE* rec) {
  if (const std::uint8_t* image = LoadImage(NATIVE_HATCHEDGE_SIZE)) {
    Image in(*this, image);
    rec->kind = in.U8();
    rec->edge = in.U8();
    rec->x = in.F64();
    rec->y = in.F64();
    if (!HatchNumbersInRange(*rec)) ThrowBadIndex(m_ar);
    return;
  }
  U8(&rec->kind);
  U8(&rec->edge);
  F64(&rec->x);
  F64(&rec->y);
  // Storing reaches this line as well, hence the test for loading.
  if (m_ar.IsLoading() && !HatchNumbersInRange(*rec)) ThrowBadIndex(m_ar);
}

void NativeRecordIo::Curve(tagFIGCURVE* rec) {
  HeadA(&rec->head);
  U8(&rec->kind);
  U8(&rec->closed);
  I32(&rec->divisions);
  // Only the control points are stored; the computed points of a curve come from
  // NativeHooks::buildCurvePoints or its built-in replacement.
  Points(&rec->nControl, &rec->control);
}

}  // namespace tv
