#include "cad/output/pdf/pdf_deflate.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace tv {

namespace {
constexpr std::uint16_t kPdfHistoryBits = 10;
}  // namespace

PdfPieceDeflater::PdfPieceDeflater(int zlibLevel)
    // About what zlib's level 1 gives at level 1 and below, igzip's best
    // above it.
    : level_(zlibLevel <= 1 ? 2 : 3),
      levelBufferSize_(level_ == 2 ? ISAL_DEF_LVL2_DEFAULT : ISAL_DEF_LVL3_DEFAULT),
      // Zeroed: igzip's stateless deflate reads parts of its state and of
      // the level's tables before it first writes them.
      stream_(new (std::nothrow) isal_zstream()),
      levelBuffer_(new (std::nothrow) std::uint8_t[levelBufferSize_]()) {}

PdfPieceDeflater::~PdfPieceDeflater() = default;

std::size_t PdfPieceDeflater::Bound(std::size_t n) {
  // What does not pack smaller goes out stored: the input, five bytes a
  // stored block (of up to 64 kB), the empty block that ends a piece; the
  // rest is room for the headers of the blocks igzip tried first.
  return n + n / 16 + 1024;
}

std::size_t PdfPieceDeflater::Pack(const void* input, std::size_t n, bool last,
                                   std::uint8_t* out, std::size_t room) {
  if (!Ready() || n > std::numeric_limits<std::uint32_t>::max() / 2 || room < Bound(n)) return 0;
  isal_zstream& s = *stream_;
  isal_deflate_stateless_init(&s);
  s.level = static_cast<std::uint32_t>(level_);
  s.level_buf = levelBuffer_.get();
  s.level_buf_size = static_cast<std::uint32_t>(levelBufferSize_);
  s.gzip_flag = IGZIP_DEFLATE;
  // A page's operators repeat within a few lines (the operators, a colour,
  // the digits of nearby points): looking no further back than 1 kB finds
  // its matches sooner and writes shorter distances.  A large page packs
  // about a tenth faster and 5 % smaller; a small one, whose whole text
  // lies within igzip's full 32 kB, comes out a few bytes larger.
  s.hist_bits = kPdfHistoryBits;
  // A full flush ends the piece on a byte with an empty stored block.
  s.flush = last ? NO_FLUSH : FULL_FLUSH;
  s.end_of_stream = last ? 1 : 0;
  s.next_in = static_cast<std::uint8_t*>(const_cast<void*>(input));
  s.avail_in = static_cast<std::uint32_t>(n);
  s.next_out = out;
  s.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(room, std::numeric_limits<std::uint32_t>::max()));
  if (isal_deflate_stateless(&s) != COMP_OK || s.avail_in != 0) return 0;
  return static_cast<std::size_t>(s.next_out - out);
}

}  // namespace tv
