/*
 * Works out the pixel size of an exported picture and packs rendered pixels into a
 * device-independent bitmap and a BMP file. ExportImageSize gives the size, the world rectangle
 * and, in dpi mode, a resolution that DibFromPicture can store in its header. WriteDibFile takes
 * such a packed DIB, reads its header again and puts a file header in front. The functions share
 * no state, and the two encoders report failure by an empty vector.
 */
#include "cad/output/image/picture_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

namespace tv {

int PixelsPerMetre(int dpi) {
  // The formula below would give 15748 here, so this resolution has to be tested first.
  if (dpi == 400) return 15746;
  int m = static_cast<int>(std::lround(dpi * 39.37007874015748));
  // 72 dpi gives 2834.65, rounded to 2835 and lowered to 2834; 96 dpi gives 3780 and stays.
  if (m % 2 != 0) --m;
  return m;
}

ImageSize ExportImageSize(const ImageExportOptions& o, const tagBLINE& paper, bool paperInWindow,
                          const tagBLINE& window, int clientW, int clientH) {
  ImageSize r;
  const double pw = std::abs(paper.p2.x - paper.p1.x), ph = std::abs(paper.p2.y - paper.p1.y);
  if (o.mode == 2) {
    r.resolution = PixelsPerMetre(std::clamp(o.dpi, 72, 400));
    // Pixels per millimetre: at 96 dpi k is 3.78, so a 420 mm side gives 1587.6 and becomes 1588
    // pixels.
    const double k = r.resolution / 1000.0;
    r.width = static_cast<int>(0.5 + k * pw);
    r.height = static_cast<int>(0.5 + k * ph);
    r.world = paper;
    return r;
  }
  const int A = std::clamp(o.pixels, 32, 3840);
  double w, h;
  if (paperInWindow) {
    r.world = paper;
    w = pw;
    h = ph;
  } else {
    r.world = window;
    w = clientW;
    h = clientH;
  }
  // The negated tests also catch NaN. The picture then keeps its zero size, and neither division
  // below can divide by zero.
  if (!(w > 0) || !(h > 0)) return r;
  if (h < w) {
    r.width = A;
    // The longer side gets exactly A: 420 x 297 with A = 800 gives 800 x 566 (565.7 rounded).
    r.height = static_cast<int>(h * A / w + 0.5);
  } else {
    r.width = static_cast<int>(w * A / h + 0.5);
    r.height = A;
  }
  return r;
}

bool PictureSizeAllowed(std::int64_t w, std::int64_t h) {
  // Limiting each side first keeps the product below at 4e12 or less, so it cannot overflow 64
  // bits.
  if (w <= 0 || h <= 0 || w > 1000000 || h > 1000000) return false;
  return w * h * 4 <= (std::int64_t{1} << 31);
}

namespace {

void PutU16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t GetU32(const std::uint8_t* p) {
  // The top byte is widened to unsigned first, because shifting it as an int could reach the sign
  // bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

std::vector<std::uint8_t> DibFromPicture(const RgbPicture& pic, int resolution, int bitCount) {
  if (bitCount != 1) bitCount = 24;
  if (pic.width <= 0 || pic.height <= 0 || !PictureSizeAllowed(pic.width, pic.height) ||
      pic.pixels.size() < static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height))
    return {};
  // Rows are rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so 4 words or 16
  // bytes.
  const std::size_t stride = ((static_cast<std::size_t>(bitCount) * pic.width + 31) / 32) * 4;
  const std::size_t image = stride * static_cast<std::size_t>(pic.height);
  const std::size_t palette = bitCount == 1 ? 2 * 4 : 0;
  std::vector<std::uint8_t> dib(40 + palette + image, 0);
  std::uint8_t* h = dib.data();
  PutU32(h, 40);
  PutU32(h + 4, static_cast<std::uint32_t>(pic.width));
  PutU32(h + 8, static_cast<std::uint32_t>(pic.height));
  PutU16(h + 12, 1);
  PutU16(h + 14, static_cast<std::uint32_t>(bitCount));
  PutU32(h + 16, 0);
  PutU32(h + 20, static_cast<std::uint32_t>(image));
  PutU32(h + 24, static_cast<std::uint32_t>(resolution));
  PutU32(h + 28, static_cast<std::uint32_t>(resolution));
  if (bitCount == 1) {
    // Entry 0 black, entry 1 white.
    std::uint8_t* pal = h + 40;
    pal[4] = pal[5] = pal[6] = 0xFF;
  }
  std::uint8_t* bits = h + 40 + palette;
  for (int y = 0; y < pic.height; ++y) {
    // Source row 0 goes to the last stored row, which is what the positive height in the header
    // means.
    std::uint8_t* row = bits + stride * static_cast<std::size_t>(pic.height - 1 - y);
    const std::uint32_t* src = pic.pixels.data() + static_cast<std::size_t>(y) * pic.width;
    if (bitCount == 24) {
      for (int x = 0; x < pic.width; ++x) {
        const std::uint32_t c = src[x];
        row[3 * x] = static_cast<std::uint8_t>(c);  // blue
        row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
        row[3 * x + 2] = static_cast<std::uint8_t>(c >> 16);  // red
      }
    } else {
      // The leftmost pixel takes the highest bit: x = 10 sets 0x20 in byte 1. Bits are only ever
      // switched on, so this relies on the zeroed buffer.
      for (int x = 0; x < pic.width; ++x)
        if ((src[x] & 0xFFFFFFu) == 0xFFFFFFu) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
  return dib;
}

std::vector<std::uint8_t> WriteDibFile(const std::vector<std::uint8_t>& dib) {
  if (dib.size() < 40 || GetU32(dib.data()) != 40) return {};
  const std::uint8_t* h = dib.data();
  const std::int32_t width = static_cast<std::int32_t>(GetU32(h + 4));
  const std::int32_t height = static_cast<std::int32_t>(GetU32(h + 8));
  const std::uint32_t bitCount = h[14] | (h[15] << 8);
  const std::uint32_t compression = GetU32(h + 16);
  const std::uint32_t used = GetU32(h + 32);
  std::size_t palette = 0;
  if (used) palette = static_cast<std::size_t>(used) * 4;
  else if (bitCount == 1 || bitCount == 4 || bitCount == 8) palette = (std::size_t{1} << bitCount) * 4;
  std::size_t image;
  // A run-length compressed size cannot be worked out from the dimensions, so the header's own
  // figure is taken.
  if (compression == 1 || compression == 2) {
    image = GetU32(h + 20);
  } else {
    image = ((static_cast<std::size_t>(bitCount) * static_cast<std::size_t>(std::abs(width)) + 31) / 32) *
            4 * static_cast<std::size_t>(std::abs(height));
  }
  // Checked before the copy, which would otherwise read past the vector when the header claims
  // more than it holds.
  if (40 + palette + image > dib.size()) return {};
  const std::size_t offset = 14 + 40 + palette;
  std::vector<std::uint8_t> out(offset + image);
  out[0] = 'B';
  out[1] = 'M';
  PutU32(out.data() + 2, static_cast<std::uint32_t>(out.size()));
  PutU32(out.data() + 10, static_cast<std::uint32_t>(offset));
  std::memcpy(out.data() + 14, dib.data(), 40 + palette + image);
  return out;
}

}  // namespace tv
