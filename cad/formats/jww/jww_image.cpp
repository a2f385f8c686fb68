/*
 * Places the bitmap named by a drawing text on the sheet as a picture item, cutting it first when
 * the text shows only a part. The file is loaded whole into a string; one layout reader checks its
 * headers against the real byte count, and both the size query and the cutter depend on that
 * check. Cutting builds a new bitmap with the source's headers and palette around the copied rows.
 * A picture that cannot be used counts as success, so the conversion goes on.
 */
#include "cad/formats/jww/jww_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "cad/model/cntr_items.h"
#include "cad/model/draw_doc.h"
#include "platform/regular_file.h"

namespace tv::jww {

namespace {

// The DIB header, which begins with its own size, follows directly after these bytes.
constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;
// Larger sides than any picture placed on a drawing; keeps every product
// below far from overflow.
constexpr std::int64_t kMaxSide = 1 << 16;

// Little-endian, through unsigned char so that bytes above 0x7F do not sign-extend: 34 12 gives
// 0x1234. The caller must know that at + 1 lies inside b.
std::uint32_t U16(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

std::uint32_t U32(const std::string& b, std::size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

void Put16(std::string& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// The layout of an uncompressed bitmap.
struct BmpLayout {
  std::uint32_t dibSize = 0;  // 12 (core header) or 40 and more
  std::int64_t width = 0, height = 0;  // height without its sign
  bool topDown = false;
  int bpp = 0;
  std::size_t pixels = 0;  // offset of the pixel rows
  std::size_t stride = 0;  // bytes per row, padded to 4
};

// True only when every row the headers promise lies inside b. On false, l may be partly filled.
bool ReadLayout(const std::string& b, BmpLayout* l) {
  if (b.size() < kFileHeader + 12 || b[0] != 'B' || b[1] != 'M') return false;
  l->pixels = U32(b, 10);
  l->dibSize = U32(b, 14);
  std::uint32_t compression = kBiRgb;
  // The core header has unsigned 16-bit sides and no compression field, so compression stays
  // kBiRgb and the rows bottom-up.
  if (l->dibSize == 12) {
    l->width = U16(b, 18);
    l->height = U16(b, 20);
    l->bpp = static_cast<int>(U16(b, 24));
  } else if (l->dibSize >= 40 && l->dibSize <= 124 && b.size() >= kFileHeader + 40) {
    l->width = static_cast<std::int32_t>(U32(b, 18));
    const auto h = static_cast<std::int32_t>(U32(b, 22));
    l->topDown = h < 0;
    // Widened first, because the lowest 32-bit value has no positive 32-bit counterpart; the
    // kMaxSide test then rejects it.
    l->height = std::llabs(static_cast<long long>(h));
    l->bpp = static_cast<int>(U16(b, 28));
    compression = U32(b, 30);
  } else {
    return false;
  }
  const bool masks = compression == kBiBitfields || compression == kBiAlphaBitfields;
  if (compression != kBiRgb && !masks) return false;  // run-length, JPEG or PNG inside
  if (masks && l->bpp != 16 && l->bpp != 32) return false;
  if (l->bpp != 1 && l->bpp != 4 && l->bpp != 8 && l->bpp != 16 && l->bpp != 24 && l->bpp != 32)
    return false;
  if (l->width <= 0 || l->height <= 0 || l->width > kMaxSide || l->height > kMaxSide) return false;
  // Rows are padded to 32 bits: 10 pixels at 24 bits are 240 bits, and 271 / 32 * 4 gives 32
  // bytes.
  l->stride = static_cast<std::size_t>((l->width * l->bpp + 31) / 32 * 4);
  // Also keeps the subtraction below from wrapping around.
  if (l->pixels < kFileHeader + l->dibSize || l->pixels > b.size()) return false;
  return (b.size() - l->pixels) / l->stride >= static_cast<std::size_t>(l->height);
}

// Bits [bit, bit + bpp) of a row (bpp 1, 4 or 8: never across a byte).
unsigned GetBits(const char* row, std::size_t bit, int bpp) {
  const auto byte = static_cast<unsigned char>(row[bit / 8]);
  // The leftmost pixel sits in the high bits: with bpp 4, bit 0 gives shift 4 and bit 4 gives
  // shift 0.
  const int shift = 8 - bpp - static_cast<int>(bit % 8);
  return (byte >> shift) & ((1u << bpp) - 1);
}

// Replaces one pixel and keeps its neighbours in the same byte; surplus bits of v are masked off.
void SetBits(char* row, std::size_t bit, int bpp, unsigned v) {
  auto& byte = reinterpret_cast<unsigned char&>(row[bit / 8]);
  const int shift = 8 - bpp - static_cast<int>(bit % 8);
  const unsigned mask = ((1u << bpp) - 1) << shift;
  byte = static_cast<unsigned char>((byte & ~mask) | ((v << shift) & mask));
}

bool ReadBitmapFile(const std::filesystem::path& path, std::string* out) {
  const int fd = cw::OpenRegularFileForReading(path);
  if (fd < 0) return false;
  struct stat st {};
  // The size is tested before the buffer is allocated, so an oversized file costs no memory.
  if (::fstat(fd, &st) != 0 || st.st_size <= 0 ||
      static_cast<std::uintmax_t>(st.st_size) > kJwMaxImageBytes) {
    ::close(fd);
    return false;
  }
  try {
    out->resize(static_cast<std::size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    ::close(fd);
    return false;
  }
  std::size_t got = 0;
  while (got < out->size()) {
    const ssize_t n = ::read(fd, out->data() + got, out->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // Trimmed to what arrived, so that zeros from the resize above never pass for file content.
  out->resize(got);
  return got > 0;
}

}  // namespace

bool JwBmpSize(const std::string& bmp, int* width, int* height) {
  BmpLayout l;
  if (!ReadLayout(bmp, &l)) return false;
  *width = static_cast<int>(l.width);
  *height = static_cast<int>(l.height);
  return true;
}

// *out is assigned only at the end, so a failed cut leaves it as it was.
bool JwCropBmp(const std::string& bmp, const JwImageCrop& r, std::string* out) {
  BmpLayout l;
  if (!r.valid || !ReadLayout(bmp, &l)) return false;
  if (r.left < 0 || r.bottom < 0 || r.width <= 0 || r.height <= 0 || r.left + r.width > l.width ||
      r.bottom + r.height > l.height)
    return false;
  // The cut rows get a padding of their own: 3 pixels at 8 bits take 4 bytes, whatever the source
  // stride is.
  const std::size_t stride = static_cast<std::size_t>((std::int64_t{r.width} * l.bpp + 31) / 32 * 4);
  const std::size_t size = l.pixels + stride * static_cast<std::size_t>(r.height);
  // The file size field written below has only 32 bits.
  if (size > 0xFFFFFFFFu) return false;
  std::string cut;
  try {
    cut.assign(bmp, 0, l.pixels);  // headers, masks and palette as they are
    // The zeros remain as row padding, which the copy loop does not write.
    cut.resize(size, '\0');
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Only the size fields change; the pixel offset stays right because everything before the pixels
  // is copied unchanged.
  Put32(cut, 2, static_cast<std::uint32_t>(size));
  if (l.dibSize == 12) {
    Put16(cut, 18, static_cast<std::uint32_t>(r.width));
    Put16(cut, 20, static_cast<std::uint32_t>(r.height));
  } else {
    Put32(cut, 18, static_cast<std::uint32_t>(r.width));
    // The sign is kept, so the cut has the row order of its source.
    const std::int32_t h = l.topDown ? -r.height : r.height;
    Put32(cut, 22, static_cast<std::uint32_t>(h));
    Put32(cut, 34, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(r.height)));
  }
  for (int k = 0; k < r.height; ++k) {
    // Row k counted from the bottom of the region, in both pictures'
    // storage order (bottom-up unless the height is negative).
    const std::int64_t fromBottom = r.bottom + k;
    // With height 10, bottom 2 and k 0, a top-down source gives row 7 and a bottom-up one row 2.
    const std::int64_t src = l.topDown ? l.height - 1 - fromBottom : fromBottom;
    const std::int64_t dst = l.topDown ? r.height - 1 - k : k;
    const char* from = bmp.data() + l.pixels + static_cast<std::size_t>(src) * l.stride;
    char* to = cut.data() + l.pixels + static_cast<std::size_t>(dst) * stride;
    if (l.bpp >= 8) {
      const std::size_t bytes = static_cast<std::size_t>(l.bpp / 8);
      std::memcpy(to, from + static_cast<std::size_t>(r.left) * bytes,
                  static_cast<std::size_t>(r.width) * bytes);
    } else {
      // The region may begin inside a byte, such as left 3 at 1 bit, while the cut row starts at
      // bit 0; so pixels move one by one.
      for (int x = 0; x < r.width; ++x)
        SetBits(to, static_cast<std::size_t>(x) * l.bpp, l.bpp,
                GetBits(from, static_cast<std::size_t>(r.left + x) * l.bpp, l.bpp));
    }
  }
  *out = std::move(cut);
  return true;
}

bool PlaceJwImageItem(CDrawDoc& doc, const JwwImagePlacement& image) {
  const JwImageText& t = image.text;
  const double x = image.origin.x, y = image.origin.y;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(t.width) ||
      !std::isfinite(t.height) || t.width == 0 || t.height == 0)
    return true;
  // A relative name would depend on the working directory of the process, so it is skipped.
  if (image.file.empty() || !image.file.is_absolute()) return true;
  std::string bytes;
  if (!ReadBitmapFile(image.file, &bytes)) return true;
  // With no offset and scale 1 the bytes stay as read, so the cutter's limits on compression and
  // depth do not apply.
  if (t.cropX != 0 || t.cropY != 0 || t.scale != 1) {
    // Only part of the picture is shown: that part becomes the picture.
    int w = 0, h = 0;
    if (!JwBmpSize(bytes, &w, &h)) return true;
    std::string cut;
    if (!JwCropBmp(bytes, JwImageCropRegion(w, h, t), &cut)) return true;
    bytes = std::move(cut);
  }
  // The first look at the content of a picture that was not cut.
  if (PictureFormatOfBytes(bytes) != PictureFormat::Bmp) return true;
  try {
    auto item = std::make_unique<CDrawCntrItem>(&doc, x, y);
    // From the text's start point by the width and the height.
    item->x1 = std::min(x, x + t.width);
    // A negative width or height runs left or down from the start point: x 100 with width -30
    // gives x1 70 and x2 100.
    item->x2 = std::max(x, x + t.width);
    item->y1 = std::min(y, y + t.height);
    item->y2 = std::max(y, y + t.height);
    item->m_format = PictureFormat::Bmp;
    item->m_bytes = std::move(bytes);
    item->ScaleFromWorldRect();
    DocCntrItems(doc).Add(std::move(item));
  } catch (const std::bad_alloc&) {
    // The one case that returns false: memory ran out while the item was made or stored.
    return false;
  }
  return true;
}

}  // namespace tv::jww
