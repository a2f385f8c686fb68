/*
 * Reads the version mark of a DWG file and, on request, the small bitmap stored in it.
 * ReadDwgImage checks the mark through a Reader, then ReadImage follows an address near the start
 * of the file to a list of entries and loads the uncompressed bitmap one of them points to.
 * PvDib::ToArgb later turns that bitmap into opaque 32-bit pixels, top row first. A bitmap that
 * fails a check leaves the version result intact.
 */
#include "browser/preview/pv_dwg.h"

#include <cstdlib>
#include <fstream>

#include "browser/preview/pv_plain_file.h"

namespace lm {

namespace {

// Sequential little-endian reads over a binary file. The size is taken once on opening and serves
// as the limit for Seek and for the ranges that ReadImage checks.
class Reader {
 public:
  explicit Reader(const std::filesystem::path& p) {
    // Anything but a plain file sets the fail bit, so callers see it through ok() just like a
    // failed opening.
    if (PvIsPlainFile(p)) in_.open(p, std::ios::binary);
    else in_.setstate(std::ios::failbit);
    if (in_) {
      in_.seekg(0, std::ios::end);
      size_ = static_cast<std::uint64_t>(in_.tellg());
      in_.seekg(0);
    }
  }
  bool ok() const { return static_cast<bool>(in_); }
  std::uint64_t size() const { return size_; }
  bool Seek(std::uint64_t at) {
    if (at > size_) return false;
    // A short read leaves the stream failed, and seeking would then fail too until the state is
    // cleared.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(at));
    return static_cast<bool>(in_);
  }
  bool Bytes(void* out, std::size_t n) {
    in_.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
    return in_.gcount() == static_cast<std::streamsize>(n);
  }
  bool U8(std::uint32_t& v) { return Le(v, 1); }
  bool U16(std::uint32_t& v) { return Le(v, 2); }
  bool U32(std::uint32_t& v) { return Le(v, 4); }

 private:
  bool Le(std::uint32_t& v, int n) {
    unsigned char b[4] = {};
    if (!Bytes(b, static_cast<std::size_t>(n))) return false;
    v = 0;
    // Starts from the highest byte, so the bytes 34 12 (hex) give 0x1234 on any host.
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[i];
    return true;
  }
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

// May leave dib partly filled when it returns false; the caller then discards it.
bool ReadImage(Reader& r, PvDib& dib, bool black) {
  std::uint32_t address = 0, count = 0;
  // The address is widened to 64 bits first, so that adding 20 cannot wrap around.
  if (!r.Seek(13) || !r.U32(address) || !r.Seek(std::uint64_t{address} + 20) || !r.U8(count)) return false;
  std::uint64_t start = 0, length = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t code = 0, s = 0, n = 0;
    if (!r.U8(code) || !r.U32(s) || !r.U32(n)) return false;
    // Entries with other codes are read and passed over; if several have code 2, the last one
    // counts.
    if (code == 2) {
      start = s;
      length = n;
    }
  }
  if (start == 0 || start + length > r.size()) return false;
  std::uint32_t headerSize = 0, w = 0, h = 0, planes = 0, bits = 0, compression = 0, imageSize = 0,
                xd = 0, yd = 0, used = 0, important = 0;
  if (!r.Seek(start) || !r.U32(headerSize) || headerSize != 40) return false;
  if (!r.U32(w) || !r.U32(h) || !r.U16(planes) || !r.U16(bits) || !r.U32(compression) ||
      !r.U32(imageSize) || !r.U32(xd) || !r.U32(yd) || !r.U32(used) || !r.U32(important))
    return false;
  // Read as signed, so a negative height, which marks a bitmap stored top row first, is refused
  // here.
  const int sw = static_cast<std::int32_t>(w), sh = static_cast<std::int32_t>(h);
  if (compression != 0 || sw < 1 || sw > 8192 || sh < 1 || sh > 8192) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (used > 256) return false;
  const std::uint64_t stride = static_cast<std::uint64_t>(DibStride(static_cast<std::uint16_t>(bits), sw));
  // Checked before any buffer is sized, so the header cannot demand more than the entry holds. For
  // 100 by 50 pixels at 24 bits the stride is 300 and the need 40 + 15000 = 15040 bytes.
  const std::uint64_t need = 40 + 4ull * used + stride * static_cast<std::uint64_t>(sh);
  if (need > length) return false;
  dib.width = sw;
  dib.height = sh;
  dib.bits = static_cast<std::uint16_t>(bits);
  dib.palette.assign(used, 0);
  for (std::uint32_t i = 0; i < used; ++i) {
    std::uint32_t v = 0;
    if (!r.U32(v)) return false;
    v &= 0xFFFFFFu;
    // Swaps black and white for a dark background. This works on the palette alone, so images with
    // direct colours stay unchanged.
    if (black && v == 0) v = 0xFFFFFF;
    else if (black && v == 0xFFFFFF) v = 0;
    dib.palette[i] = v;
  }
  dib.pixels.assign(static_cast<std::size_t>(stride * static_cast<std::uint64_t>(sh)), 0);
  if (!r.Bytes(dib.pixels.data(), dib.pixels.size())) return false;
  return true;
}

}  // namespace

// Bitmap rows are padded to a multiple of four bytes: 10 pixels at 1 bit need 2 bytes and take 4,
// 5 pixels at 24 bits need 15 and take 16.
int DibStride(std::uint16_t bits, int width) {
  if (width <= 0 || bits == 0) return 0;
  long long bytes = bits >= 8 ? static_cast<long long>(width) * (bits / 8)
                              : (width + (8 / bits) - 1) / (8 / bits);
  bytes = (bytes + 3) / 4 * 4;
  return static_cast<int>(bytes);
}

// Returns an empty vector when there is no image or the pixel data is shorter than its dimensions
// require.
std::vector<std::uint32_t> PvDib::ToArgb() const {
  std::vector<std::uint32_t> out;
  if (Empty()) return out;
  const int stride = DibStride(bits, width);
  if (pixels.size() < static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)) return out;
  out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
  // An index beyond the palette gives opaque black.
  auto pal = [&](unsigned i) { return 0xFF000000u | (i < palette.size() ? palette[i] : 0u); };
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom first, so the output's top row comes from the last stored one.
    const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride;
    std::uint32_t* dst = out.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      switch (bits) {
        // The leftmost pixel sits in the highest bit, and below, at 4 bits, in the upper half of
        // the byte.
        case 1: dst[x] = pal((row[x >> 3] >> (7 - (x & 7))) & 1); break;
        case 4: dst[x] = pal((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15); break;
        case 8: dst[x] = pal(row[x]); break;
        case 16: {
          const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
          const unsigned r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
          // Stretches five bits to eight: 31 becomes 255 and 16 becomes 131.
          dst[x] = 0xFF000000u | ((r5 * 255 / 31) << 16) | ((g5 * 255 / 31) << 8) | (b5 * 255 / 31);
          break;
        }
        case 24: dst[x] = 0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x]; break;
        // The fourth byte is ignored; the result is opaque.
        case 32: dst[x] = 0xFF000000u | (row[4 * x + 2] << 16) | (row[4 * x + 1] << 8) | row[4 * x]; break;
        default: break;
      }
    }
  }
  return out;
}

// Without a readable file that starts with "AC", the probe comes back in its default state.
PvDwgProbe ReadDwgImage(const std::filesystem::path& path, bool readImage, bool blackBackground) {
  PvDwgProbe probe;
  Reader r(path);
  if (!r.ok()) return probe;
  char head[6];
  if (!r.Bytes(head, 6) || head[0] != 'A' || head[1] != 'C') return probe;
  probe.version.assign(head, 6);
  // "AC1015" gives 1015. Without digits the number is 0, which also rules out the image below.
  probe.number = std::atoi(std::string(head + 2, 4).c_str());
  if (readImage && probe.number >= 1012 && !ReadImage(r, probe.image, blackBackground))
    probe.image = PvDib{};
  return probe;
}

}  // namespace lm
