// Raw deflate of a content stream's pieces with libdeflate, each piece made
// joinable: every piece but the stream's last ends in a non-final block
// followed by an empty stored block on a byte boundary (what zlib's sync
// flush writes), so that the pieces' outputs one after the other are one
// deflate stream.  libdeflate compresses whole buffers only and always ends
// with a final block whose end it does not say.  Pieces are packed in
// parts short enough to come out as one block, whose end is told from its
// header's end-of-block code; where that does not tell (or a part came out
// in more blocks) the join walks the blocks' codes to the final one.
#pragma once

#include <cstddef>
#include <cstdint>

struct libdeflate_compressor;

namespace tv {

// Where a raw deflate stream's final block starts and where it ends, in
// bits from the start; ok is false when data is not one complete stream
// ending in its last byte.
struct PdfDeflateEnd {
  std::size_t finalHeaderBit = 0;
  std::size_t endBit = 0;
  bool ok = false;
};

// Walks the blocks of the raw deflate stream of n bytes at data.  The 8
// bytes after data + n must be readable (their values do not matter).
PdfDeflateEnd PdfFindDeflateEnd(const std::uint8_t* data, std::size_t n);

struct PdfWalkTables;

// libdeflate at one level, packing pieces one after the other on one
// thread; its tables stay for the next piece.
class PdfPieceDeflater {
 public:
  explicit PdfPieceDeflater(int level);
  ~PdfPieceDeflater();
  PdfPieceDeflater(const PdfPieceDeflater&) = delete;
  PdfPieceDeflater& operator=(const PdfPieceDeflater&) = delete;

  // False when libdeflate could not be set up (no memory).
  bool Ready() const { return compressor_ != nullptr && tables_ != nullptr; }
  // The bytes Pack may need for n bytes of input.
  std::size_t Bound(std::size_t n) const;
  // Packs n bytes of input into out (room bytes, at least Bound(n)): a
  // complete raw deflate stream when last, else a joinable piece (ended by
  // an empty stored block on a byte boundary).  Returns the bytes written,
  // 0 when libdeflate could not pack it or the join found no final block.
  std::size_t Pack(const void* input, std::size_t n, bool last, std::uint8_t* out,
                   std::size_t room);

 private:
  std::size_t PackPart(const std::uint8_t* input, std::size_t n, bool last, std::uint8_t* out,
                       std::size_t room);
  libdeflate_compressor* compressor_ = nullptr;
  PdfWalkTables* tables_ = nullptr;
};

}  // namespace tv
