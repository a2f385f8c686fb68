#include "cad/output/pdf/pdf_deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace tv {

// A Huffman code's decoding table, indexed by the next `bits` bits of the
// stream (first bit lowest): the symbol << 4 | the code's length, 0 where
// no code of the table starts.
struct PdfHuffTable {
  std::array<std::uint16_t, 1u << 15> entries;
  int bits = 1;
  std::uint32_t mask = 1;

  // False when the lengths over-fill the code.
  bool Build(const std::uint8_t* lengths, int count) {
    int perLength[16] = {};
    int longest = 0;
    for (int i = 0; i < count; ++i) {
      ++perLength[lengths[i]];
      longest = std::max<int>(longest, lengths[i]);
    }
    bits = std::max(longest, 1);
    mask = (1u << bits) - 1;
    const std::size_t size = std::size_t{1} << bits;
    std::memset(entries.data(), 0, size * sizeof(std::uint16_t));
    perLength[0] = 0;
    int next[16] = {};
    int code = 0;
    for (int len = 1; len <= 15; ++len) {
      code = (code + perLength[len - 1]) << 1;
      next[len] = code;
    }
    for (int sym = 0; sym < count; ++sym) {
      const int len = lengths[sym];
      if (len == 0) continue;
      int c = next[len]++;
      if (c >= (1 << len)) return false;
      std::size_t reversed = 0;
      for (int i = 0; i < len; ++i, c >>= 1) reversed = reversed << 1 | static_cast<std::size_t>(c & 1);
      for (std::size_t i = reversed; i < size; i += std::size_t{1} << len)
        entries[i] = static_cast<std::uint16_t>(sym << 4 | len);
    }
    return true;
  }
};

struct PdfWalkTables {
  PdfHuffTable literals, distances, codeLengths;
};

namespace {

// Extra bits of the length symbols 257-285.
constexpr std::uint8_t kPdfLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The order of the code-length code's lengths in a dynamic block header.
constexpr std::uint8_t kPdfCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                  11, 4,  12, 3, 13, 2, 14, 1, 15};

// The stream's bits from a position (the 8 bytes after the end readable).
struct PdfBitReader {
  const std::uint8_t* data;
  std::size_t bytes;
  std::size_t bit = 0;

  // At least 56 bits from the position; 0 past the end.
  std::uint64_t Peek() const {
    const std::size_t at = bit >> 3;
    if (at > bytes) return 0;
    std::uint64_t v;
    std::memcpy(&v, data + at, sizeof v);
    return v >> (bit & 7);
  }
  std::uint32_t Take(int n) {
    const auto v = static_cast<std::uint32_t>(Peek() & ((std::uint64_t{1} << n) - 1));
    bit += static_cast<std::size_t>(n);
    return v;
  }
  bool Past() const { return bit > 8 * bytes; }
};

// Reads a dynamic block's code lengths into lengths (literal/length code
// in [0, 288), distance code in [288, 320)); false on a bad header.
bool PdfReadDynamicHeader(PdfBitReader& in, PdfHuffTable& codeLengths, std::uint8_t* lengths,
                          int& literalCount, int& distanceCount) {
  literalCount = static_cast<int>(in.Take(5)) + 257;
  distanceCount = static_cast<int>(in.Take(5)) + 1;
  const int codeLengthCount = static_cast<int>(in.Take(4)) + 4;
  std::uint8_t clLengths[19] = {};
  for (int i = 0; i < codeLengthCount; ++i)
    clLengths[kPdfCodeLengthOrder[i]] = static_cast<std::uint8_t>(in.Take(3));
  if (!codeLengths.Build(clLengths, 19)) return false;
  std::uint8_t all[320] = {};
  const int total = literalCount + distanceCount;
  for (int i = 0; i < total;) {
    if (in.Past()) return false;
    const std::uint16_t e = codeLengths.entries[in.Peek() & codeLengths.mask];
    if ((e & 15) == 0) return false;
    in.bit += e & 15;
    const int sym = e >> 4;
    if (sym < 16) {
      all[i++] = static_cast<std::uint8_t>(sym);
      continue;
    }
    std::uint8_t value = 0;
    int repeat;
    if (sym == 16) {
      if (i == 0) return false;
      value = all[i - 1];
      repeat = 3 + static_cast<int>(in.Take(2));
    } else if (sym == 17) {
      repeat = 3 + static_cast<int>(in.Take(3));
    } else {
      repeat = 11 + static_cast<int>(in.Take(7));
    }
    if (i + repeat > total) return false;
    while (repeat-- > 0) all[i++] = value;
  }
  std::memcpy(lengths, all, static_cast<std::size_t>(literalCount));
  std::memcpy(lengths + 288, all + literalCount, static_cast<std::size_t>(distanceCount));
  return !in.Past();
}

// Steps over the Huffman-coded symbols of a block up to its end-of-block
// code; false when the data does not decode.
bool PdfSkipSymbols(PdfBitReader& in, const PdfHuffTable& literals, const PdfHuffTable& distances) {
  const std::size_t limit = 8 * in.bytes;
  const std::uint8_t* data = in.data;
  std::size_t bit = in.bit;
  for (;;) {
    if (bit > limit) return false;
    std::uint64_t v;
    std::memcpy(&v, data + (bit >> 3), sizeof v);
    v >>= bit & 7;
    int avail = 56;
    // Literals while the bits loaded last for another code; a length and
    // its distance load afresh.
    for (;;) {
      const std::uint16_t e = literals.entries[v & literals.mask];
      const int len = e & 15;
      const int sym = e >> 4;
      if (len == 0) return false;
      bit += static_cast<std::size_t>(len);
      if (sym < 256) {
        v >>= len;
        avail -= len;
        if (avail < 15) break;
        continue;
      }
      if (sym == 256) {
        in.bit = bit;
        return bit <= limit;
      }
      if (sym > 285 || bit > limit) return false;
      std::memcpy(&v, data + (bit >> 3), sizeof v);
      v >>= bit & 7;
      const int extra = kPdfLengthExtra[sym - 257];
      v >>= extra;
      const std::uint16_t d = distances.entries[v & distances.mask];
      const int dlen = d & 15;
      const int dsym = d >> 4;
      if (dlen == 0 || dsym > 29) return false;
      bit += static_cast<std::size_t>(extra + dlen + (dsym < 4 ? 0 : dsym / 2 - 1));
      break;
    }
  }
}

PdfDeflateEnd PdfWalk(const std::uint8_t* data, std::size_t n, PdfWalkTables& t) {
  PdfDeflateEnd end;
  PdfBitReader in{data, n};
  for (;;) {
    const std::size_t header = in.bit;
    const std::uint32_t h = in.Take(3);
    const bool final = (h & 1) != 0;
    const std::uint32_t type = h >> 1;
    if (type == 0) {
      in.bit = (in.bit + 7) & ~std::size_t{7};
      const std::uint32_t len = in.Take(16);
      const std::uint32_t nlen = in.Take(16);
      if ((len ^ 0xFFFFu) != nlen) return end;
      in.bit += 8 * std::size_t{len};
    } else if (type == 3) {
      return end;
    } else {
      std::uint8_t lengths[320] = {};
      int literalCount = 288, distanceCount = 30;
      if (type == 1) {
        std::memset(lengths, 8, 144);
        std::memset(lengths + 144, 9, 112);
        std::memset(lengths + 256, 7, 24);
        std::memset(lengths + 280, 8, 8);
        std::memset(lengths + 288, 5, 30);
      } else if (!PdfReadDynamicHeader(in, t.codeLengths, lengths, literalCount, distanceCount)) {
        return end;
      }
      if (!t.literals.Build(lengths, literalCount) ||
          !t.distances.Build(lengths + 288, distanceCount) ||
          !PdfSkipSymbols(in, t.literals, t.distances))
        return end;
    }
    if (in.Past()) return end;
    if (final) {
      end.finalHeaderBit = header;
      end.endBit = in.bit;
      end.ok = (in.bit + 7) / 8 == n;
      return end;
    }
  }
}

}  // namespace

PdfDeflateEnd PdfFindDeflateEnd(const std::uint8_t* data, std::size_t n) {
  auto tables = std::make_unique<PdfWalkTables>();
  return PdfWalk(data, n, *tables);
}

PdfPieceDeflater::PdfPieceDeflater(int level)
    : compressor_(libdeflate_alloc_compressor(level)), tables_(new (std::nothrow) PdfWalkTables) {}

PdfPieceDeflater::~PdfPieceDeflater() {
  if (compressor_) libdeflate_free_compressor(compressor_);
  delete tables_;
}

std::size_t PdfPieceDeflater::Bound(std::size_t n) const {
  // The empty stored block (5 bytes at most) and the 8 bytes the walk
  // reads past the end.
  return libdeflate_deflate_compress_bound(compressor_, n) + 16;
}

std::size_t PdfPieceDeflater::Pack(const void* input, std::size_t n, bool last, std::uint8_t* out,
                                   std::size_t room) {
  if (!Ready() || room < 16) return 0;
  const std::size_t size = libdeflate_deflate_compress(compressor_, input, n, out, room - 16);
  if (size == 0 || last) return size;
  const PdfDeflateEnd end = PdfWalk(out, size, *tables_);
  if (!end.ok) return 0;
  // The final block made an ordinary one, the bits after its end cleared.
  out[end.finalHeaderBit >> 3] &= static_cast<std::uint8_t>(~(1u << (end.finalHeaderBit & 7)));
  if ((end.endBit & 7) != 0) out[size - 1] &= static_cast<std::uint8_t>((1u << (end.endBit & 7)) - 1);
  // An empty stored block: its three header bits (zero) in the last byte
  // when they fit there, else in a byte of their own; then its lengths on
  // the next byte boundary.
  std::size_t at = size;
  if (8 * size - end.endBit < 3) out[at++] = 0;
  out[at++] = 0x00;
  out[at++] = 0x00;
  out[at++] = 0xFF;
  out[at++] = 0xFF;
  return at;
}

}  // namespace tv
