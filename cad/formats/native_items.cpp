// The stream of placed pictures beside the native drawing's "Contents".

#include <cmath>
#include <cstring>
#include <limits>

#include "cad/formats/native_format.h"
#include "cad/model/cntr_items.h"
#include "cad/model/draw_doc.h"
#include "platform/compound_file.h"
#include "platform/error_report.h"

namespace tv {

namespace {

// Converts the document's picture list to one byte string and back, apart from the main archive.
// Saving runs from WriteImageItemsStream, which checks the sizes, to EncodeImageItems, which
// appends each item field by field. Loading runs from ReadImageItemsStream to DecodeImageItems,
// which passes one bounds-checked Reader to ReadItem for each record in turn. EncodeImageItems and
// ReadItem must keep the same field order, because nothing in the stream marks where a field
// starts.
constexpr const char kDamagedItems[] =
    "図面に貼り付けた画像のデータが壊れています。それより前の画像だけを読み込みました。";

// The fixed part of an item record before its bytes.
constexpr std::size_t kItemHead = 8;
// The placement stored for every layout.
constexpr std::size_t kTailRects = 16 + 32;

// Shifting out the low byte first fixes the order whatever the host's own is: 0x0102 becomes 02 01
// 00 00.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutI32(std::string& out, std::int32_t v) { PutU32(out, static_cast<std::uint32_t>(v)); }
void PutI16(std::string& out, std::int16_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  out.push_back(static_cast<char>(u & 0xFF));
  out.push_back(static_cast<char>(u >> 8));
}
void PutF64(std::string& out, double v) {
  // The bit pattern is copied, not the value converted, so a double comes back exactly; 1.0
  // becomes six zero bytes, then F0 3F.
  std::uint64_t u = 0;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Reads little-endian values; every read checks what is left.
class Reader {
 public:
  explicit Reader(const std::string& s) : m_s(s) {}
  // Cannot wrap below zero, since m_pos moves only after a read has checked that its bytes are
  // there.
  std::size_t Left() const { return m_s.size() - m_pos; }
  bool U32(std::uint32_t* v) {
    if (Left() < 4) return false;
    std::uint32_t r = 0;
    for (int i = 0; i < 4; ++i)
      r |= static_cast<std::uint32_t>(static_cast<unsigned char>(m_s[m_pos + i])) << (8 * i);
    m_pos += 4;
    *v = r;
    return true;
  }
  bool I32(std::int32_t* v) {
    std::uint32_t u = 0;
    if (!U32(&u)) return false;
    *v = static_cast<std::int32_t>(u);
    return true;
  }
  bool I16(std::int16_t* v) {
    if (Left() < 2) return false;
    // The casts to unsigned char keep a byte such as 0x80 from being sign-extended and spilling
    // ones into the upper half.
    const auto u = static_cast<std::uint16_t>(static_cast<unsigned char>(m_s[m_pos]) |
                                              static_cast<unsigned char>(m_s[m_pos + 1]) << 8);
    m_pos += 2;
    *v = static_cast<std::int16_t>(u);
    return true;
  }
  bool F64(double* v) {
    if (Left() < 8) return false;
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
      u |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_s[m_pos + i])) << (8 * i);
    m_pos += 8;
    std::memcpy(v, &u, 8);
    return true;
  }
  bool Bytes(std::size_t n, std::string* out) {
    // Tested before the copy, so a damaged length, however large, allocates nothing.
    if (Left() < n) return false;
    out->assign(m_s, m_pos, n);
    m_pos += n;
    return true;
  }

 private:
  // A reference, not a copy: the string must outlive the reader.
  const std::string& m_s;
  std::size_t m_pos = 0;
};

// Fills the item as it goes, so after false it is half-filled and must be dropped, as
// DecodeImageItems does.
bool ReadItem(Reader& in, CDrawCntrItem* item, int generation, int minor) {
  std::uint32_t tag = 0, length = 0;
  if (!in.U32(&tag) || !in.U32(&length)) return false;
  // The range is tested on the raw number, before the cast, so m_format gets no value outside Jpeg
  // to Tiff.
  if (tag < static_cast<std::uint32_t>(PictureFormat::Jpeg) ||
      tag > static_cast<std::uint32_t>(PictureFormat::Tiff))
    return false;
  item->m_format = static_cast<PictureFormat>(tag);
  if (!in.Bytes(length, &item->m_bytes)) return false;
  // The flag is 1 until the file says otherwise.
  item->m_bBehind = 1;
  CntrRect& r = item->m_rect;
  if (!in.I32(&r.left) || !in.I32(&r.top) || !in.I32(&r.right) || !in.I32(&r.bottom))
    return false;
  if (!in.F64(&item->x1) || !in.F64(&item->y1) || !in.F64(&item->x2) || !in.F64(&item->y2))
    return false;
  for (double v : {item->x1, item->y1, item->x2, item->y2})
    if (!std::isfinite(v)) return false;
  // Files of a lower generation end the record after the world rectangle; their scale values are
  // worked out from it instead.
  if (generation >= NATIVE_GENERATION) {
    if (!in.F64(&item->m_dNaturalHeight) || !in.F64(&item->m_dNaturalWidth) ||
        !in.I32(&item->m_bKeepProportions) || !in.I16(&item->m_nVScale) ||
        !in.I16(&item->m_nHScale))
      return false;
    if (!std::isfinite(item->m_dNaturalHeight) || !std::isfinite(item->m_dNaturalWidth) ||
        item->m_dNaturalHeight < 0 || item->m_dNaturalWidth < 0)
      return false;
    // An out-of-range scale is brought into range, while a bad size above rejects the record.
    item->m_nVScale = ClampCntrScale(item->m_nVScale);
    item->m_nHScale = ClampCntrScale(item->m_nHScale);
    if (minor != 0 && !in.I16(&item->m_bBehind)) return false;
    // Any nonzero stored value becomes 1.
    item->m_bBehind = item->m_bBehind != 0 ? 1 : 0;
  } else {
    item->ScaleFromWorldRect();
  }
  return true;
}

}  // namespace

std::string EncodeImageItems(const CDrawDoc& doc, int saveVersionMode) {
  const CntrItemList& items = DocCntrItemsView(doc);
  const bool older = saveVersionMode == 2;
  // Must give the minor version the reader will be passed: a mismatch shifts each later record by
  // the two bytes of the flag.
  const int minor = older ? 0 : ChooseFileMinorVersion(doc, saveVersionMode);
  std::string out;
  PutU32(out, static_cast<std::uint32_t>(items.Count()));
  for (int i = 0; i < items.Count(); ++i) {
    const CDrawCntrItem& it = *items.At(i);
    PutU32(out, static_cast<std::uint32_t>(it.m_format));
    PutU32(out, static_cast<std::uint32_t>(it.m_bytes.size()));
    out += it.m_bytes;
    PutI32(out, it.m_rect.left);
    PutI32(out, it.m_rect.top);
    PutI32(out, it.m_rect.right);
    PutI32(out, it.m_rect.bottom);
    PutF64(out, it.x1);
    PutF64(out, it.y1);
    PutF64(out, it.x2);
    PutF64(out, it.y2);
    // Beyond the picture bytes, an item takes 56 bytes here, 80 with the sizes and scales, and 82
    // with the flag.
    if (older) continue;
    PutF64(out, it.m_dNaturalHeight);
    PutF64(out, it.m_dNaturalWidth);
    PutI32(out, it.m_bKeepProportions);
    PutI16(out, it.m_nVScale);
    PutI16(out, it.m_nHScale);
    if (minor != 0) PutI16(out, it.m_bBehind);
  }
  return out;
}

bool WriteImageItemsStream(const CDrawDoc& doc, cw::CompoundWriter& writer, int saveVersionMode) {
  const CntrItemList& items = DocCntrItemsView(doc);
  if (items.Empty()) return true;
  // EncodeImageItems narrows each length to 32 bits, so a larger picture must fail the save here.
  for (int i = 0; i < items.Count(); ++i)
    if (items.At(i)->m_bytes.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  const std::string bytes = EncodeImageItems(doc, saveVersionMode);
  return writer.WriteStream(kImageItemsStreamName, bytes.data(), bytes.size());
}

int DecodeImageItems(CDrawDoc& doc, const std::string& bytes, int generation, int minor,
                     std::string* warning) {
  Reader in(bytes);
  std::uint32_t count = 0;
  if (!in.U32(&count)) {
    if (warning) *warning = kDamagedItems;
    return 0;
  }
  CntrItemList& list = DocCntrItems(doc);
  int read = 0;
  // The count is only an upper limit and reserves nothing; an absurd one ends as soon as the bytes
  // run out.
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each record needs at least its head and rectangles.
    if (in.Left() < kItemHead + kTailRects) break;
    auto item = std::make_unique<CDrawCntrItem>();
    item->m_pDocument = &doc;
    if (!ReadItem(in, item.get(), generation, minor)) break;
    list.Add(std::move(item));
    ++read;
  }
  // With a count of 5 and a damaged third record, read is 2 and the warning is set.
  if (static_cast<std::uint32_t>(read) != count && warning) *warning = kDamagedItems;
  return read;
}

void ReadImageItemsStream(CDrawDoc& doc, const cw::CompoundStorage& root, int generation,
                          int minor, const std::string& file) {
  // No stream simply means no pictures, so nothing is reported.
  if (!root.Find(kImageItemsStreamName)) return;
  std::string bytes;
  std::string warning;
  if (!root.ReadStream(kImageItemsStreamName, &bytes)) warning = kDamagedItems;
  else DecodeImageItems(doc, bytes, generation, minor, &warning);
  if (!warning.empty()) cw::ReportError(warning, file, cw::ReportIcon::Exclamation);
}

}  // namespace tv
