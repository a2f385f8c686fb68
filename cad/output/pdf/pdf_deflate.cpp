#include "cad/output/pdf/pdf_deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace tv {

// A Huffman code's decoding table.  The next kPrimary bits of the stream
// (first bit lowest) index the symbol << 4 | the code's length of a code
// of up to kPrimary bits; kLong where a longer code starts (those are
// decoded bit by bit, in canonical order), 0 where no code starts.  The
// table is small enough to stay in the first-level cache.
struct PdfHuffTable {
  static constexpr int kPrimary = 10;
  static constexpr std::uint16_t kLong = 0xFFF0;
  static constexpr std::uint32_t kMask = (1u << kPrimary) - 1;
  std::array<std::uint16_t, 1u << kPrimary> entries;
  std::array<std::uint16_t, 16> perLength;
  std::array<std::uint16_t, 320> sorted;  // symbols by code length, then value

  // False when the lengths over-fill the code.
  bool Build(const std::uint8_t* lengths, int count) {
    perLength.fill(0);
    for (int i = 0; i < count; ++i) ++perLength[lengths[i]];
    perLength[0] = 0;
    std::uint16_t offset[16] = {};
    for (int len = 1; len < 15; ++len)
      offset[len + 1] = static_cast<std::uint16_t>(offset[len] + perLength[len]);
    for (int sym = 0; sym < count; ++sym)
      if (lengths[sym] != 0) sorted[offset[lengths[sym]]++] = static_cast<std::uint16_t>(sym);
    entries.fill(0);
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
      std::uint32_t reversed = 0;
      for (int i = 0; i < len; ++i, c >>= 1) reversed = reversed << 1 | static_cast<std::uint32_t>(c & 1);
      if (len > kPrimary) {
        entries[reversed & kMask] = kLong;
        continue;
      }
      for (std::uint32_t i = reversed; i <= kMask; i += 1u << len)
        entries[i] = static_cast<std::uint16_t>(sym << 4 | len);
    }
    return true;
  }

  // The entry of the code at the start of v: the table's, or a long code
  // decoded bit by bit; 0 when no code starts there.
  std::uint16_t Decode(std::uint64_t v) const {
    const std::uint16_t e = entries[v & kMask];
    if (e != kLong) return e;
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= 15; ++len, v >>= 1) {
      code |= static_cast<int>(v & 1);
      const int n = perLength[len];
      if (code - first < n) return static_cast<std::uint16_t>(sorted[index + code - first] << 4 | len);
      index += n;
      first = (first + n) << 1;
      code <<= 1;
    }
    return 0;
  }
};

// Extra bits of the length symbols 257-285.
constexpr std::uint8_t kPdfLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

int PdfDistanceExtra(int sym) { return sym < 4 ? 0 : sym / 2 - 1; }

// What the walk steps over for the next kBits bits of a block's symbols:
// the bits to skip (low byte) and what they hold (above it): one or two
// literals (kLiterals), a length with its extra bits (kLength), the end of
// the block (kEnd), or a code the table does not hold (kSlow: a long one,
// decoded by its PdfHuffTable, or none).  A distance table holds the bits
// of a distance code with its extra bits (kLiterals), or kSlow.
struct PdfStepTable {
  static constexpr int kBits = 11;
  static constexpr std::uint32_t kMask = (1u << kBits) - 1;
  static constexpr std::uint32_t kLiterals = 0, kLength = 0x100, kEnd = 0x200, kSlow = 0x300;
  std::array<std::uint32_t, 1u << kBits> entries;

  // literal: the literal/length code; else the distance code.
  void Build(const std::uint8_t* lengths, int count, bool literal) {
    entries.fill(kSlow);
    int perLength[16] = {};
    for (int i = 0; i < count; ++i) ++perLength[lengths[i]];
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
      if (len > kBits || c >= (1 << len)) continue;
      std::uint32_t reversed = 0;
      for (int i = 0; i < len; ++i, c >>= 1) reversed = reversed << 1 | static_cast<std::uint32_t>(c & 1);
      std::uint32_t e = kSlow;
      if (!literal) {
        if (sym <= 29) e = static_cast<std::uint32_t>(len + PdfDistanceExtra(sym));
      } else if (sym < 256) {
        e = static_cast<std::uint32_t>(len);
      } else if (sym == 256) {
        e = kEnd | static_cast<std::uint32_t>(len);
      } else if (sym <= 285) {
        e = kLength | static_cast<std::uint32_t>(len + kPdfLengthExtra[sym - 257]);
      }
      for (std::uint32_t i = reversed; i <= kMask; i += 1u << len) entries[i] = e;
    }
    if (!literal) return;
    // A literal whose bits leave room for a second one takes both.
    const std::array<std::uint32_t, 1u << kBits> single = entries;
    for (std::uint32_t i = 0; i <= kMask; ++i) {
      const std::uint32_t first = single[i];
      if (first >= kLength) continue;
      const std::uint32_t second = single[i >> first];
      if (second < kLength && first + second <= kBits) entries[i] = first + second;
    }
  }
};

struct PdfWalkTables {
  PdfHuffTable literals, distances, codeLengths;
  PdfStepTable literalSteps, distanceSteps;
};

namespace {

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
    const std::uint16_t e = codeLengths.Decode(in.Peek());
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
bool PdfSkipSymbols(PdfBitReader& in, const PdfWalkTables& t) {
  const std::size_t limit = 8 * in.bytes;
  const std::uint8_t* data = in.data;
  std::size_t bit = in.bit;
  for (;;) {
    if (bit > limit) return false;
    std::uint64_t v;
    std::memcpy(&v, data + (bit >> 3), sizeof v);
    v >>= bit & 7;
    int avail = 56;
    // Literals while the bits loaded last hold another code (15 bits); a
    // length and its distance load afresh.
    for (;;) {
      const std::uint32_t e = t.literalSteps.entries[v & PdfStepTable::kMask];
      if (e < PdfStepTable::kLength) {
        v >>= e;
        avail -= static_cast<int>(e);
        bit += e;
        if (avail < 15) break;
        continue;
      }
      if (e >= PdfStepTable::kSlow) {
        const std::uint16_t d = t.literals.Decode(v);
        const int len = d & 15;
        const int sym = d >> 4;
        if (len == 0 || sym > 285) return false;
        if (sym < 256) {
          v >>= len;
          avail -= len;
          bit += static_cast<std::size_t>(len);
          if (avail < 15) break;
          continue;
        }
        bit += static_cast<std::size_t>(len);
        if (sym == 256) {
          in.bit = bit;
          return bit <= limit;
        }
        bit += kPdfLengthExtra[sym - 257];
      } else if (e >= PdfStepTable::kEnd) {
        bit += e & 0xFF;
        in.bit = bit;
        return bit <= limit;
      } else {
        bit += e & 0xFF;
      }
      if (bit > limit) return false;
      std::memcpy(&v, data + (bit >> 3), sizeof v);
      v >>= bit & 7;
      std::uint32_t d = t.distanceSteps.entries[v & PdfStepTable::kMask];
      if (d >= PdfStepTable::kSlow) {
        const std::uint16_t code = t.distances.Decode(v);
        const int len = code & 15;
        const int sym = code >> 4;
        if (len == 0 || sym > 29) return false;
        d = static_cast<std::uint32_t>(len + PdfDistanceExtra(sym));
      }
      bit += d;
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
      if (!t.literals.Build(lengths, literalCount) || !t.distances.Build(lengths + 288, distanceCount))
        return end;
      t.literalSteps.Build(lengths, literalCount, true);
      t.distanceSteps.Build(lengths + 288, distanceCount, false);
      if (!PdfSkipSymbols(in, t)) return end;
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

namespace {

// The input libdeflate packs in one block at the fastest level: it ends a
// block at 8192 matches (of three bytes or more) or at about 64 kB of input.
// Longer pieces are packed in parts of this length; a part that still
// comes out in more blocks is walked.
constexpr std::size_t kPdfOneBlockBytes = 3 * 8191;

// For a raw deflate stream of n bytes that is one block (its first block
// is final): whether the block ends with fewer than three bits of its last
// byte left (1) or more (0), told from the end-of-block code of its header
// that ends it; -1 when that does not tell (a fixed-code block, or ends
// that fit more than one place), or when it is more than one block.
int PdfOneBlockTail(const std::uint8_t* data, std::size_t n, PdfWalkTables& t) {
  if (n == 0 || (data[0] & 1) == 0) return -1;
  const unsigned type = (data[0] >> 1) & 3;
  if (type == 0) {
    // Stored: ends on a byte.
    if (n < 5) return -1;
    const unsigned len = data[1] | unsigned{data[2]} << 8, nlen = data[3] | unsigned{data[4]} << 8;
    return (len ^ 0xFFFFu) == nlen && len + 5 == n ? 1 : -1;
  }
  if (type != 2) return -1;
  PdfBitReader in{data, n};
  in.bit = 3;
  std::uint8_t lengths[320] = {};
  int literalCount = 0, distanceCount = 0;
  if (!PdfReadDynamicHeader(in, t.codeLengths, lengths, literalCount, distanceCount)) return -1;
  const int eobLength = lengths[256];
  if (eobLength == 0) return -1;
  // The end-of-block code: after the codes of its length for symbols below
  // it; in the stream its first bit lowest.
  int perLength[16] = {};
  for (int i = 0; i < literalCount; ++i) ++perLength[lengths[i]];
  perLength[0] = 0;
  int code = 0;
  for (int len = 1; len <= eobLength; ++len) code = (code + perLength[len - 1]) << 1;
  for (int sym = 0; sym < 256; ++sym) code += lengths[sym] == eobLength ? 1 : 0;
  std::uint64_t pattern = 0;
  for (int i = 0; i < eobLength; ++i, code >>= 1) pattern = pattern << 1 | static_cast<std::uint64_t>(code & 1);
  const std::size_t base = n >= 8 ? n - 8 : 0;
  std::uint64_t window = 0;
  std::memcpy(&window, data + base, n - base);
  // Every end in the last byte where the code stands with zero bits after it.
  int verdict = -1;
  for (std::size_t end = 8 * n - 7; end <= 8 * n; ++end) {
    if (end < in.bit + static_cast<std::size_t>(eobLength)) continue;
    const std::size_t at = end - 8 * base;
    if (at < 64 && (window >> at) != 0) continue;
    if (((window >> (at - static_cast<std::size_t>(eobLength))) &
         ((std::uint64_t{1} << eobLength) - 1)) != pattern)
      continue;
    const int tail = 8 * n - end < 3 ? 1 : 0;
    if (verdict >= 0 && verdict != tail) return -1;
    verdict = tail;
  }
  return verdict;
}

}  // namespace

std::size_t PdfPieceDeflater::Bound(std::size_t n) const {
  // Each part's: the empty stored block (5 bytes at most) and the 8 bytes
  // the walk reads past the end.
  const std::size_t parts = std::max<std::size_t>(1, (n + kPdfOneBlockBytes - 1) / kPdfOneBlockBytes);
  return parts * (libdeflate_deflate_compress_bound(compressor_, std::min(n, kPdfOneBlockBytes)) + 16);
}

std::size_t PdfPieceDeflater::Pack(const void* input, std::size_t n, bool last, std::uint8_t* out,
                                   std::size_t room) {
  if (!Ready()) return 0;
  const auto* in = static_cast<const std::uint8_t*>(input);
  std::size_t used = 0, from = 0;
  do {
    const std::size_t part = std::min(kPdfOneBlockBytes, n - from);
    const std::size_t size =
        PackPart(in + from, part, last && from + part == n, out + used, room - used);
    if (size == 0) return 0;
    used += size;
    from += part;
  } while (from < n);
  return used;
}

std::size_t PdfPieceDeflater::PackPart(const std::uint8_t* input, std::size_t n, bool last,
                                       std::uint8_t* out, std::size_t room) {
  if (room < 16) return 0;
  const std::size_t size = libdeflate_deflate_compress(compressor_, input, n, out, room - 16);
  if (size == 0 || last) return size;
  // One block (as a rule): its header is the stream's first bit.
  std::size_t finalHeaderBit = 0;
  int tail = PdfOneBlockTail(out, size, *tables_);
  if (tail < 0) {
    const PdfDeflateEnd end = PdfWalk(out, size, *tables_);
    if (!end.ok) return 0;
    finalHeaderBit = end.finalHeaderBit;
    tail = 8 * size - end.endBit < 3 ? 1 : 0;
    if ((end.endBit & 7) != 0) out[size - 1] &= static_cast<std::uint8_t>((1u << (end.endBit & 7)) - 1);
  }
  // The final block made an ordinary one.
  out[finalHeaderBit >> 3] &= static_cast<std::uint8_t>(~(1u << (finalHeaderBit & 7)));
  // An empty stored block: its three header bits (zero) in the last byte
  // when they fit there, else in a byte of their own; then its lengths on
  // the next byte boundary.
  std::size_t at = size;
  if (tail == 1) out[at++] = 0;
  out[at++] = 0x00;
  out[at++] = 0x00;
  out[at++] = 0xFF;
  out[at++] = 0xFF;
  return at;
}

}  // namespace tv
