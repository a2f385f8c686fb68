// Raw deflate of a content stream's pieces with ISA-L's igzip, each piece
// on its own (no history from the piece before it), so that pieces packed
// on any thread give the same bytes.  Every piece but the stream's last
// ends in an empty stored block on a byte boundary (what zlib's full flush
// writes): the pieces' outputs one after the other are one deflate stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct isal_zstream;

namespace tv {

// igzip at one level, packing pieces one after the other on one thread;
// its state and hash tables stay for the next piece.
class PdfPieceDeflater {
 public:
  explicit PdfPieceDeflater(int zlibLevel);
  ~PdfPieceDeflater();
  PdfPieceDeflater(const PdfPieceDeflater&) = delete;
  PdfPieceDeflater& operator=(const PdfPieceDeflater&) = delete;

  // False when the deflater could not be set up (no memory).
  bool Ready() const { return stream_ != nullptr && levelBuffer_ != nullptr; }
  // The bytes Pack may need for n bytes of input.
  static std::size_t Bound(std::size_t n);
  // Packs n bytes of input into out (room bytes, at least Bound(n)): a
  // complete raw deflate stream when last, else a joinable piece (ended by
  // an empty stored block on a byte boundary).  Returns the bytes written,
  // 0 when it could not be packed.
  std::size_t Pack(const void* input, std::size_t n, bool last, std::uint8_t* out,
                   std::size_t room);

 private:
  int level_;
  std::size_t levelBufferSize_;
  std::unique_ptr<isal_zstream> stream_;
  std::unique_ptr<std::uint8_t[]> levelBuffer_;
};

}  // namespace tv
