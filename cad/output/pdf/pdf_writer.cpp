#include "cad/output/pdf/pdf_writer.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sys/mman.h>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "cad/output/pdf/pdf_deflate.h"
#include "platform/atomic_file.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "platform/file_error.h"

namespace tv {
namespace {

constexpr double kRad = 3.1415926535 / 180.0;
constexpr std::size_t kFirstBuffer = 65536;
// The content stream's /Length: its digits padded with spaces to this
// width, so that a file can get the number once the stream is written.
constexpr std::size_t kPdfLengthRoom = 12;

std::string PdfLengthField(std::uint64_t n) {
  std::string s = std::to_string(n);
  if (s.size() < kPdfLengthRoom) s.append(kPdfLengthRoom - s.size(), ' ');
  return s;
}
// The content stream is deflated in pieces of this many bytes of operators
// (small enough for the text to be written and packed in the cache).
constexpr std::size_t kPdfPieceBytes = std::size_t{1} << 18;
// Room in a piece's block past kPdfPieceBytes for the write that fills it.
constexpr std::size_t kPdfPieceSlack = 32768;
// The text left at the end of the stream goes in pieces of at most this
// many bytes, packed side by side while the drawing thread waits for them.
constexpr std::size_t kPdfTailPieceBytes = std::size_t{1} << 16;
// With the worker count left to the machine, workers start only once this
// much text has gone into the stream: packing a smaller stream on the
// drawing thread alone costs less CPU than starting threads and handing
// pieces over, and takes little longer.
constexpr std::size_t kPdfWorkersFromBytes = std::size_t{24} << 20;
// Room for one formatted point: two numbers of up to 64 characters.
constexpr int kPdfPointRoom = 136;

struct FontRow {
  const char* name;
  char encoding;
  int italicAngle;
};
constexpr FontRow kFonts[PDF_FONT_SLOTS] = {
    {"MS-Gothic", 'H', 0},          {"MS-Mincho", 'H', 0},
    {"MS-Gothic,Italic", 'H', -11}, {"MS-Mincho,Italic", 'H', -11},
    {"@MS-Gothic", 'V', 0},         {"@MS-Mincho", 'V', 0},
    {"@MS-Gothic,Italic", 'V', -11}, {"@MS-Mincho,Italic", 'V', -11},
};

// The two digits of 0-99, for writing numbers a pair of digits at a time.
constexpr char kPdfDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the decimal digits of n (below 10^10) at p; returns the end.
char* PutPdfDigits(char* p, std::uint32_t n) {
  if (n < 10) {
    *p = static_cast<char>('0' + n);
    return p + 1;
  }
  if (n < 100) {
    std::memcpy(p, kPdfDigitPairs + 2 * n, 2);
    return p + 2;
  }
  if (n < 10000) {
    const std::uint32_t high = n / 100, low = n % 100;
    if (high < 10) {
      *p++ = static_cast<char>('0' + high);
    } else {
      std::memcpy(p, kPdfDigitPairs + 2 * high, 2);
      p += 2;
    }
    std::memcpy(p, kPdfDigitPairs + 2 * low, 2);
    return p + 2;
  }
  static constexpr std::uint32_t kTens[] = {10,      100,      1000,      10000,     100000,
                                            1000000, 10000000, 100000000, 1000000000};
  int digits = 5;
  while (digits < 10 && n >= kTens[digits - 1]) ++digits;
  char* end = p + digits;
  char* d = end;
  while (n >= 100) {
    d -= 2;
    std::memcpy(d, kPdfDigitPairs + 2 * (n % 100), 2);
    n /= 100;
  }
  if (n >= 10) {
    d -= 2;
    std::memcpy(d, kPdfDigitPairs + 2 * n, 2);
  } else {
    d[-1] = static_cast<char>('0' + n);
  }
  return end;
}

// The thousandths 1-999 as they follow a number's whole part: the point
// and the digits without trailing zeros (".5" for 500, ".025" for 25), in
// four characters, and how many of them are written.
struct PdfThousandths {
  char text[1000][4];
  unsigned char size[1000];
  constexpr PdfThousandths() : text(), size() {
    for (int f = 1; f < 1000; ++f) {
      int digits = 3, v = f;
      while (v % 10 == 0) {
        v /= 10;
        --digits;
      }
      text[f][0] = '.';
      for (int k = digits; k >= 1; --k) {
        text[f][k] = static_cast<char>('0' + v % 10);
        v /= 10;
      }
      size[f] = static_cast<unsigned char>(digits + 1);
    }
  }
};
constexpr PdfThousandths kPdfThousandths;

// Writes q / 1000 with its three decimals, "." and the decimals left out
// from the trailing zeros on; returns the end.  A whole part below 10000 is
// written as one word of two digit pairs, the first character lowest,
// shifted down past its leading zeros (the last digit always stays).  The
// room of 64 characters takes the four bytes written in any case.
[[gnu::always_inline]] inline char* PutPdfThousandths(char* p, std::uint32_t q) {
  const std::uint32_t w = q / 1000, f = q - w * 1000;
  if (w < 10000) {
    const std::uint32_t high = w / 100, low = w - high * 100;
    std::uint16_t a, b;
    std::memcpy(&a, kPdfDigitPairs + 2 * high, 2);
    std::memcpy(&b, kPdfDigitPairs + 2 * low, 2);
    const std::uint32_t word = a | static_cast<std::uint32_t>(b) << 16;
    const unsigned zeros =
        static_cast<unsigned>(std::countr_zero((word - 0x30303030u) | 0x01000000u)) >> 3;
    const std::uint32_t digits = word >> (8 * zeros);
    std::memcpy(p, &digits, 4);
    p += 4 - zeros;
  } else {
    p = PutPdfDigits(p, w);
  }
  std::memcpy(p, kPdfThousandths.text[f], 4);
  return p + kPdfThousandths.size[f];
}

// Writes q / 10^D with its D decimals, "." and the decimals left out from
// the trailing zeros on; returns the end.
template <int D>
char* PutPdfScaled(char* p, std::uint32_t q) {
  if constexpr (D == 3) {
    return PutPdfThousandths(p, q);
  } else {
    static constexpr std::uint32_t kUnit = D == 1 ? 10 : D == 2 ? 100 : 10000;
    p = PutPdfDigits(p, q / kUnit);
    std::uint32_t f = q % kUnit;
    if (f == 0) return p;
    int digits = D;
    while (f % 10 == 0) {
      f /= 10;
      --digits;
    }
    *p++ = '.';
    char* end = p + digits;
    for (char* d = end; d != p;) {
      *--d = static_cast<char>('0' + f % 10);
      f /= 10;
    }
    return end;
  }
}

// PutTrimmed through std::to_chars, for the values its integer path
// leaves: large ones, near-ties and more than four decimals.
[[gnu::noinline]] char* PutTrimmedByLibrary(char* p, double v, int decimals) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) {
    *p++ = '0';
    return p;
  }
  char* end = r.ptr;
  if (std::memchr(buf, '.', static_cast<std::size_t>(end - buf))) {
    while (end != buf && end[-1] == '0') --end;
    if (end != buf && end[-1] == '.') --end;
  }
  if (end - buf == 2 && buf[0] == '-' && buf[1] == '0') {
    *p++ = '0';
    return p;
  }
  std::memcpy(p, buf, static_cast<std::size_t>(end - buf));
  return p + (end - buf);
}

// The scaled value (not negative) rounded to the nearest whole number when
// that is sure: below 4e9 the product is within 5e-7 of the exact one, so
// a fraction further than 1e-6 from a half rounds the same either way.
// False (q unset) otherwise, or for a negative value.
[[gnu::always_inline]] inline bool RoundScaled(double scaled, std::uint32_t* q) {
  if (!(scaled >= 0 && scaled < 4e9)) return false;
  // Truncation is the floor of a value that is not negative.
  const auto whole = static_cast<std::uint32_t>(scaled);
  const double frac = scaled - static_cast<double>(whole);
  if (std::fabs(frac - 0.5) <= 1e-6) return false;
  // At most 4e9: within 32 bits.
  *q = whole + (frac > 0.5 ? 1u : 0u);
  return true;
}

// Writes "%.Nf" of v with the trailing zeros (and then a trailing point)
// removed, "-0" as "0", at p (room for 64 characters); returns the end.  A
// value too large for 64 characters is written as "0".  The common case (a
// value below 4e9 in its last digit that is not within a hair of a tie) is
// rounded and printed as an integer with the point put in, which gives the
// same digits as the correctly rounded "%.Nf"; the rest go through
// std::to_chars.
char* PutTrimmed(char* p, double v, int decimals) {
  static constexpr double kScale[] = {1, 10, 100, 1000, 10000};
  const double scaled = decimals >= 0 && decimals <= 4 ? std::fabs(v) * kScale[decimals] : -1;
  std::uint32_t q = 0;
  if (!RoundScaled(scaled, &q)) return PutTrimmedByLibrary(p, v, decimals);
  if (q == 0) {
    *p++ = '0';
    return p;
  }
  if (v < 0) *p++ = '-';
  switch (decimals) {
    case 0: return PutPdfDigits(p, q);
    case 1: return PutPdfScaled<1>(p, q);
    case 2: return PutPdfScaled<2>(p, q);
    case 3: return PutPdfScaled<3>(p, q);
    default: return PutPdfScaled<4>(p, q);
  }
}

// PutTrimmed with three decimals, the page's usual number, put in where
// it is called (the same text).
[[gnu::always_inline]] inline char* PutTrimmed3(char* p, double v) {
  std::uint32_t q = 0;
  if (!RoundScaled(std::fabs(v) * 1000, &q)) return PutTrimmedByLibrary(p, v, 3);
  if (q == 0) {
    *p++ = '0';
    return p;
  }
  if (v < 0) *p++ = '-';
  return PutPdfThousandths(p, q);
}

// Room for the four numbers of a text matrix and the spaces between.
constexpr int kPdfMatrixRoom = 4 * 64 + 8;

// Writes the four numbers a b c d of a text matrix, three decimals each,
// separated by spaces, at p (room for kPdfMatrixRoom); returns the end.
char* PutPdfMatrix(char* p, double a, double b, double c, double d) {
  p = PutTrimmed(p, a, 3);
  *p++ = ' ';
  p = PutTrimmed(p, b, 3);
  *p++ = ' ';
  p = PutTrimmed(p, c, 3);
  *p++ = ' ';
  return PutTrimmed(p, d, 3);
}

std::string Trimmed(double v, int decimals) {
  char buf[64];
  return std::string(buf, PutTrimmed(buf, v, decimals));
}

// The 256 values of a colour channel as operands: the channel's share of
// 255 with three decimals, written once by PutTrimmed.
struct PdfChannelTexts {
  char text[256][8];
  unsigned char size[256];
  PdfChannelTexts() {
    for (int c = 0; c < 256; ++c) {
      char buf[64];
      const char* end = PutTrimmed(buf, c / 255.0, 3);
      size[c] = static_cast<unsigned char>(end - buf);
      std::memcpy(text[c], buf, size[c]);
    }
  }
};

// Writes "r g b" of the colour 0x00BBGGRR followed by op at p (room for
// 3 * 8 + 2 characters and op); returns the text.
std::string_view PutColorOperator(char* p, std::uint32_t v, std::string_view op) {
  static const PdfChannelTexts channels;
  char* const start = p;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned c = (v >> shift) & 0xFF;
    if (shift != 0) *p++ = ' ';
    std::memcpy(p, channels.text[c], channels.size[c]);
    p += channels.size[c];
  }
  std::memcpy(p, op.data(), op.size());
  p += op.size();
  return std::string_view(start, static_cast<std::size_t>(p - start));
}

// The cosine and sine of the whole quarter turns from -4 to 12 (-360 to
// 1080 degrees), the same values std::cos and std::sin give for them: a
// circle and the pieces of an arc after its first quarter end on them.
struct PdfQuarterTurns {
  static constexpr int kFirst = -4, kLast = 12;
  double cosine[kLast - kFirst + 1];
  double sine[kLast - kFirst + 1];
  PdfQuarterTurns() {
    // Worked out by the library at run time like every other angle, never
    // folded by the compiler (whose rounding may differ in the last bit).
    volatile double quarter = 90.0;
    for (int k = kFirst; k <= kLast; ++k) {
      const double angle = k * quarter;
      cosine[k - kFirst] = std::cos(angle * kRad);
      sine[k - kFirst] = std::sin(angle * kRad);
    }
  }
};
const PdfQuarterTurns kPdfQuarterTurns;

// The cosine and sine of an angle in degrees, from the table for whole
// quarter turns.
void PdfCosSin(double angleDeg, double* c, double* s) {
  const double turns = angleDeg / 90.0;
  if (turns >= PdfQuarterTurns::kFirst && turns <= PdfQuarterTurns::kLast) {
    const int k = static_cast<int>(turns);
    if (k * 90.0 == angleDeg) {
      const int at = k - PdfQuarterTurns::kFirst;
      *c = kPdfQuarterTurns.cosine[at];
      *s = kPdfQuarterTurns.sine[at];
      return;
    }
  }
  *c = std::cos(angleDeg * kRad);
  *s = std::sin(angleDeg * kRad);
}

tagBPOINT Along(const tagBPOINT& p, double length, double angleDeg) {
  double c, s;
  PdfCosSin(angleDeg, &c, &s);
  return {p.x + length * c, p.y + length * s};
}

// The handle length of a cubic piece of a quarter circle per unit radius.
const double kPdfQuarterHandle = [] {
  volatile double quarter = 90.0;
  return 4.0 / 3.0 * std::tan(quarter * kRad / 4.0);
}();

// Where the system keeps the IPA fonts the screen draws texts in: the
// Gothic and the Mincho face, the first file found.
const char* const kPdfGothicFiles[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
};
const char* const kPdfMinchoFiles[] = {
    "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf",
    "/usr/share/fonts/truetype/ipafont-mincho/ipam.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-mincho.ttf",
};

// Worker threads for the content stream's deflate: the processors the
// machine leaves idle (its load over the last minute taken as busy ones)
// besides the drawing thread, at most seven.  On a busy machine the drawing
// thread packs the pieces itself: threads there would only take turns.
int PdfIdleWorkers() {
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  double load = 0.0;
  const int busy = getloadavg(&load, 1) == 1 && load > 0 ? static_cast<int>(std::lround(load)) : 0;
  return std::clamp(processors - 1 - busy, 0, 7);
}

}  // namespace

int PdfFontSlot(const char* faceName, bool italic, bool vertical) {
  const bool mincho = faceName && std::strstr(faceName, "\x96\xbe\x92\xa9") != nullptr;  // 明朝
  return (mincho ? 1 : 0) + (italic ? 2 : 0) + (vertical ? 4 : 0);
}

const char* PdfFontName(int slot) {
  return slot >= 0 && slot < PDF_FONT_SLOTS ? kFonts[slot].name : "";
}

std::string PdfNumber(double v, int decimals) { return Trimmed(v, decimals); }

// ---- the file ---------------------------------------------------------------------------------

struct CPdfWriter::FileTarget {
  cw::AtomicFile file;
  std::filesystem::path target;
};

// Blocks of memory for the pieces' text, cut from 2 MB stretches the
// system is asked to back with large pages: filling a piece then costs a
// fault or two instead of one per 4 kB page, which on a virtual machine
// costs tens of microseconds each.  The blocks live as long as the pool.
class PdfTextBlockPool {
 public:
  static constexpr std::size_t kBlock = kPdfPieceBytes + kPdfPieceSlack;
  static constexpr std::size_t kSlab = std::size_t{1} << 21;
  PdfTextBlockPool() = default;
  PdfTextBlockPool(const PdfTextBlockPool&) = delete;
  PdfTextBlockPool& operator=(const PdfTextBlockPool&) = delete;
  ~PdfTextBlockPool() {
    for (void* slab : slabs_) std::free(slab);
  }
  // A block of kBlock bytes; null when no memory can be had.
  char* Take() {
    if (free_.empty()) {
      void* slab = std::aligned_alloc(kSlab, kSlab);
      if (!slab) return nullptr;
      ::madvise(slab, kSlab, MADV_HUGEPAGE);
      slabs_.push_back(slab);
      for (std::size_t at = 0; at + kBlock <= kSlab; at += kBlock)
        free_.push_back(static_cast<char*>(slab) + at);
    }
    char* block = free_.back();
    free_.pop_back();
    return block;
  }

 private:
  std::vector<void*> slabs_;
  std::vector<char*> free_;
};

// The text of one piece: in a block of the pool while it fits, copied to
// memory of its own when a piece outgrows it.  The block is only borrowed:
// Forget lets go of it before its pool goes.
class PdfPieceText {
 public:
  PdfPieceText() = default;
  PdfPieceText(const PdfPieceText&) = delete;
  PdfPieceText& operator=(const PdfPieceText&) = delete;
  PdfPieceText(PdfPieceText&& o) noexcept { swap(o); }
  PdfPieceText& operator=(PdfPieceText&& o) noexcept {
    swap(o);
    return *this;
  }
  char* data() { return data_; }
  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    size_ = 0;
    if (block_ && own_) {
      own_.reset();
      data_ = block_;
      capacity_ = PdfTextBlockPool::kBlock;
    }
  }
  // Gives the text a block of the pool (null: memory of its own).
  void UseBlock(char* block) {
    if (!block || block_) return;
    block_ = block;
    if (size_ == 0) {
      own_.reset();
      data_ = block_;
      capacity_ = PdfTextBlockPool::kBlock;
    }
  }
  void Forget() {
    block_ = nullptr;
    own_.reset();
    data_ = nullptr;
    size_ = capacity_ = 0;
  }
  void append(const char* text, std::size_t n) {
    if (capacity_ - size_ < n) {
      std::size_t room = std::max<std::size_t>(capacity_ * 2, kPdfPieceBytes + 4096);
      while (room - size_ < n) room *= 2;
      auto bigger = std::make_unique_for_overwrite<char[]>(room);
      if (size_ > 0) std::memcpy(bigger.get(), data_, size_);
      own_ = std::move(bigger);
      data_ = own_.get();
      capacity_ = room;
    }
    std::memcpy(data_ + size_, text, n);
    size_ += n;
  }
  void swap(PdfPieceText& o) noexcept {
    std::swap(data_, o.data_);
    std::swap(size_, o.size_);
    std::swap(capacity_, o.capacity_);
    std::swap(own_, o.own_);
    std::swap(block_, o.block_);
  }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::unique_ptr<char[]> own_;
  char* block_ = nullptr;
};

// The deflate state of one thread that packs pieces, set up once for all
// the pieces it packs: igzip, and zlib for a piece igzip could
// not pack.  Their buffers stay with the thread instead of going back to
// the system and coming in fresh again.
struct PdfZStream {
  std::unique_ptr<PdfPieceDeflater> fast;
  // igzip at the level; null when it cannot be set up.
  PdfPieceDeflater* Fast(int level) {
    if (!fast) fast = std::make_unique<PdfPieceDeflater>(level);
    return fast->Ready() ? fast.get() : nullptr;
  }

  z_stream z{};
  bool ready = false;
  PdfZStream() = default;
  PdfZStream(const PdfZStream&) = delete;
  PdfZStream& operator=(const PdfZStream&) = delete;
  ~PdfZStream() { Drop(); }
  // Ready for a new piece; false when zlib cannot be set up.
  bool Start(int level) {
    if (ready && deflateReset(&z) == Z_OK) return true;
    Drop();
    z = z_stream{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    ready = true;
    return true;
  }
  void Drop() {
    if (ready) deflateEnd(&z);
    ready = false;
  }
};

// A piece's deflated bytes: memory deflate writes into, not cleared first,
// so that only the pages written are ever touched.
struct PdfPackBuffer {
  std::unique_ptr<char[]> data;
  std::size_t size = 0;
  // At least n bytes, the first used kept.
  void Grow(std::size_t n, std::size_t used) {
    if (n <= size) return;
    auto bigger = std::make_unique_for_overwrite<char[]>(n);
    if (used > 0) std::memcpy(bigger.get(), data.get(), used);
    data = std::move(bigger);
    size = n;
  }
};

// The content stream's deflate.  The operators are cut into pieces of
// kPdfPieceBytes, the text left at the end into pieces of at most
// kPdfTailPieceBytes; each piece is deflated on its own by igzip (raw
// deflate, ended on a byte boundary by an empty stored block as zlib's sync
// flush ends it, the last one finished), so that worker threads pack the pieces
// while the page is still being drawn, and the drawing thread packs those
// no worker has started when it would otherwise wait.  Behind the zlib
// header the pieces' outputs one after the other, followed by the Adler-32
// of the whole text, make one zlib stream.  The pieces are cut by size
// alone and each is packed the same way wherever it runs: a page gives the
// same bytes whatever the threads do.  A stream of one tail piece never
// starts a thread.
class CPdfWriter::Deflater {
 public:
  struct Piece {
    PdfPieceText input;
    bool last = false;
    std::size_t inputSize = 0;
    PdfPackBuffer output;  // its first outputSize bytes
    std::size_t outputSize = 0;
    uLong adler = 1;
    bool ok = false;
    bool done = false;
  };

  // Workers start with the first piece when workersFrom is 0, else once
  // that many bytes of text have been handed over.
  Deflater(int level, int workers, std::size_t workersFrom)
      : level_(level), workers_(workers), workersFrom_(workersFrom) {
    staged_.UseBlock(blocks_.Take());
  }

  // The text of the piece being filled.
  PdfPieceText& Staged() { return staged_; }
  ~Deflater() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Hands the next piece over; input becomes an empty buffer to fill
  // next.  The last piece is packed on the calling thread, as is every
  // piece when there are no workers.
  void Submit(PdfPieceText& input, bool last) {
    auto piece = std::make_unique<Piece>();
    if (!spareOutputs_.empty()) {
      piece->output = std::move(spareOutputs_.back());
      spareOutputs_.pop_back();
    }
    piece->last = last;
    piece->inputSize = input.size();
    submitted_ += input.size();
    piece->input.swap(input);
    input.clear();
    if (!spareInputs_.empty()) {
      input.swap(spareInputs_.back());
      spareInputs_.pop_back();
    } else {
      input.UseBlock(blocks_.Take());
    }
    Piece* p = piece.get();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_.push_back(std::move(piece));
    }
    if (threads_.empty() && !last && workers_ > 0 && submitted_ >= workersFrom_) {
      try {
        for (int i = 0; i < workers_; ++i) threads_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        // No more threads to be had: those started do the work.
      }
      workers_ = static_cast<int>(threads_.size());
    }
    if (last || threads_.empty()) {
      Pack(*p, callerZ_);
      std::lock_guard<std::mutex> lock(mutex_);
      p->done = true;
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(p);
    }
    wake_.notify_one();
  }

  std::size_t Pending() const { return pending_.size(); }

  // Packs the oldest piece no worker has taken yet on the calling thread;
  // false when there is none.
  bool PackQueued() {
    Piece* p = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.empty()) return false;
      p = queue_.front();
      queue_.pop_front();
    }
    PackAndMark(*p, callerZ_);
    return true;
  }

  // A piece's buffers, once its output is taken, serve the pieces after it.
  void Recycle(std::unique_ptr<Piece> p) {
    p->input.clear();
    spareInputs_.push_back(std::move(p->input));
    spareOutputs_.push_back(std::move(p->output));
  }

  // The oldest piece once it is packed (waits for it when wait); null when
  // there is none or it is not packed yet.
  std::unique_ptr<Piece> TakeOldest(bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (pending_.empty()) return nullptr;
    if (wait) done_.wait(lock, [this] { return pending_.front()->done; });
    if (!pending_.front()->done) return nullptr;
    std::unique_ptr<Piece> p = std::move(pending_.front());
    pending_.pop_front();
    return p;
  }

  // How many pieces may wait packed or unpacked before the writer waits
  // for the oldest.
  std::size_t MaxPending() { return static_cast<std::size_t>(2 * Workers() + 2); }

 private:
  int Workers() const { return workers_; }

  // Packs a piece taken from the queue and tells the writer it is done.
  void PackAndMark(Piece& p, PdfZStream& zs) {
    Pack(p, zs);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      p.done = true;
    }
    done_.notify_all();
  }

  void Work() {
    PdfZStream zs;
    for (;;) {
      Piece* p = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        p = queue_.front();
        queue_.pop_front();
      }
      PackAndMark(*p, zs);
    }
  }

  // Packs one piece in the thread's deflate state; ok stays false when
  // deflate or memory failed.
  void Pack(Piece& p, PdfZStream& zs) const {
    try {
      PackOrThrow(p, zs);
    } catch (const std::bad_alloc&) {
      p.ok = false;
    }
    // A failed deflate is set up anew for the next piece.
    if (!p.ok) zs.Drop();
  }

  void PackOrThrow(Piece& p, PdfZStream& zs) const {
    p.adler = isal_adler32(1, reinterpret_cast<const unsigned char*>(p.input.data()), p.input.size());
    if (PdfPieceDeflater* fast = zs.Fast(level_)) {
      // A recycled buffer keeps its size: only a larger one is filled anew.
      p.output.Grow(fast->Bound(p.input.size()), 0);
      p.outputSize = fast->Pack(p.input.data(), p.input.size(), p.last,
                                reinterpret_cast<std::uint8_t*>(p.output.data.get()), p.output.size);
      p.ok = p.outputSize > 0;
      if (p.ok) return;
    }
    // zlib packs what igzip did not: a raw deflate of the piece alone.
    if (!zs.Start(level_)) return;
    z_stream& z = zs.z;
    bool ok = true;
    const int flush = p.last ? Z_FINISH : Z_SYNC_FLUSH;
    // A recycled buffer keeps its size: only a larger one is filled anew.
    const std::size_t bound = deflateBound(&z, static_cast<uLong>(p.input.size())) + 64;
    p.output.Grow(bound, 0);
    z.next_in = reinterpret_cast<Bytef*>(p.input.data());
    z.avail_in = static_cast<uInt>(p.input.size());
    std::size_t used = 0;
    while (ok) {
      if (p.output.size - used < 64) p.output.Grow(p.output.size * 2, used);
      z.next_out = reinterpret_cast<Bytef*>(p.output.data.get() + used);
      z.avail_out = static_cast<uInt>(p.output.size - used);
      const uInt room = z.avail_out;
      const int r = deflate(&z, flush);
      used += room - z.avail_out;
      if (p.last && r == Z_STREAM_END) break;
      if (r != Z_OK && r != Z_BUF_ERROR) ok = false;
      // A sync flush is complete when deflate left room unused.
      else if (!p.last && z.avail_in == 0 && z.avail_out != 0) break;
    }
    p.outputSize = used;
    p.ok = ok;
  }

  int level_;
  int workers_;
  std::size_t workersFrom_;
  std::size_t submitted_ = 0;  // bytes of text handed over
  PdfTextBlockPool blocks_;  // before the texts that borrow its blocks
  std::vector<PdfPieceText> spareInputs_;
  PdfPieceText staged_;
  std::vector<PdfPackBuffer> spareOutputs_;
  PdfZStream callerZ_;  // the deflate state of the thread that submits
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  bool stop_ = false;
  std::deque<std::unique_ptr<Piece>> pending_;  // in stream order
  std::deque<Piece*> queue_;                    // not yet taken by a worker
  std::vector<std::thread> threads_;
};

CPdfWriter::CPdfWriter() = default;
CPdfWriter::~CPdfWriter() = default;

void CPdfWriter::Fail(const std::string& message) {
  if (error_) return;
  error_ = true;
  errorMessage_ = message;
  cw::ReportError(message, name_, cw::ReportIcon::Exclamation);
}

bool CPdfWriter::Open(const std::filesystem::path& path) {
  auto target = std::make_unique<FileTarget>();
  target->target = path;
  cw::CFileException fe;
  if (!target->file.Create(path, &fe)) {
    cw::ReportException(fe);
    return false;
  }
  file_ = std::move(target);
  const int fd = file_->file.Handle();
  const std::string name = path.string();
  const bool opened = Open(
      [file = &file_->file](const char* data, std::size_t n) {
        return file->Write(std::string_view(data, n));
      },
      name);
  // A file takes the content stream as it is deflated, its length written
  // into the room left for it afterwards.
  patch_ = [fd](std::uint64_t offset, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t w = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(w));
      offset += static_cast<std::uint64_t>(w);
    }
    return true;
  };
  return opened;
}

bool CPdfWriter::Open(Sink sink, std::string name) {
  sink_ = std::move(sink);
  patch_ = nullptr;
  name_ = std::move(name);
  error_ = false;
  for (bool& f : fontUsed_) f = false;
  for (int face = 0; face < 2; ++face) {
    faces_[face].reset();
    faceTried_[face] = false;
  }
  level_ = PDF_CONTENT_LEVEL;
  pos_ = 0;
  offsets_.clear();
  RawWrite("%PDF-1.3\r\n");
  return true;
}

void CPdfWriter::FlushOut() {
  if (out_.empty()) return;
  if (!error_ && sink_ && !sink_(out_.data(), out_.size())) {
    const int e = errno != 0 ? errno : EIO;
    Fail(cw::CFileException::FromErrno(e, name_).GetErrorMessage());
  }
  out_.clear();
}

void CPdfWriter::RawWrite(std::string_view bytes) {
  if (error_) return;
  pos_ += bytes.size();
  if (bytes.size() >= (1u << 16)) {
    // A large piece (the content stream) goes to the sink as it is.
    FlushOut();
    if (!error_ && sink_ && !sink_(bytes.data(), bytes.size())) {
      const int e = errno != 0 ? errno : EIO;
      Fail(cw::CFileException::FromErrno(e, name_).GetErrorMessage());
    }
    return;
  }
  out_.append(bytes);
  if (out_.size() >= (1u << 16)) FlushOut();
}

void CPdfWriter::BeginObject(int n) {
  if (error_) return;
  offsets_.push_back(pos_);
  RawWrite(std::to_string(n) + " 0 obj\r\n");
}

void CPdfWriter::EndObject() { RawWrite("endobj\r\n"); }

void CPdfWriter::WriteDictObject(int n, std::string_view body) {
  BeginObject(n);
  RawWrite("<<\r\n");
  RawWrite(body);
  RawWrite(">>\r\n");
  EndObject();
}

bool CPdfWriter::BeginStream() {
  strokeColor_ = 0;
  fillColor_ = 0;
  dashIndex_ = 0;
  widthIndex_ = -1;
  explicitWidth_ = -1.0;
  buffer_.assign(kFirstBuffer, 0);
  bufferUsed_ = 0;
  spilled_ = 0;
  buffering_ = true;
  deflating_ = false;
  direct_ = false;
  if (level_ != 0) {
    if (level_ < 1 || level_ > 9) {
      Fail("圧縮が失敗しました。(deflateInit)");
      return false;
    }
    z_ = deflateWorkers_ >= 0
             ? std::make_unique<Deflater>(level_, std::min(deflateWorkers_, 16), 0)
             : std::make_unique<Deflater>(level_, PdfIdleWorkers(), kPdfWorkersFromBytes);
    deflating_ = true;
    adler_ = 1;
    // The zlib header: deflate with a 32 kB window, the level's class.
    unsigned header = 0x7800u | (level_ < 2 ? 0u : level_ < 6 ? 1u : level_ == 6 ? 2u : 3u) << 6;
    header += 31 - header % 31;
    buffer_[0] = static_cast<unsigned char>(header >> 8);
    buffer_[1] = static_cast<unsigned char>(header & 0xFF);
    bufferUsed_ = 2;
  }
  if (patch_ && !error_) {
    // Straight to the file: the dictionary with room for the length, then
    // the data a buffer at a time.
    direct_ = true;
    RawWrite("<< /Length ");
    lengthAt_ = pos_;
    RawWrite(PdfLengthField(0));
    RawWrite(deflating_ ? " /Filter /FlateDecode >>\r\nstream\r\n" : " >>\r\nstream\r\n");
  }
  return !error_;
}

void CPdfWriter::PutDeflated(const char* data, std::size_t n) {
  if (direct_ && buffer_.size() - bufferUsed_ < n) {
    SpillStream();
    if (n > buffer_.size()) {
      RawWrite(std::string_view(data, n));
      spilled_ += n;
      return;
    }
  }
  if (buffer_.size() - bufferUsed_ < n) {
    std::size_t size = buffer_.size();
    while (size - bufferUsed_ < n) size *= 2;
    buffer_.resize(size);
  }
  std::memcpy(buffer_.data() + bufferUsed_, data, n);
  bufferUsed_ += n;
}

void CPdfWriter::TakePackedPieces(bool all) {
  while (z_->Pending() > 0) {
    const bool wait = all || z_->Pending() > z_->MaxPending();
    std::unique_ptr<Deflater::Piece> p = z_->TakeOldest(false);
    if (!p) {
      if (!wait) return;
      // Rather than wait, the drawing thread packs a piece no worker has
      // started on; it waits only while the workers have them all.
      if (z_->PackQueued()) continue;
      p = z_->TakeOldest(true);
      if (!p) return;
    }
    if (!p->ok) {
      Fail("圧縮が失敗しました。(deflate)");
      continue;
    }
    adler_ = adler32_combine(adler_, p->adler, static_cast<z_off_t>(p->inputSize));
    if (!error_) PutDeflated(p->output.data.get(), p->outputSize);
    z_->Recycle(std::move(p));
  }
}

void CPdfWriter::StreamWrite(std::string_view text) {
  if (deflating_) {
    PdfPieceText& staged = z_->Staged();
    staged.append(text.data(), text.size());
    if (staged.size() >= kPdfPieceBytes) {
      z_->Submit(staged, false);
      TakePackedPieces(false);
    }
    return;
  }
  PutDeflated(text.data(), text.size());
}

void CPdfWriter::SpillStream() {
  RawWrite(std::string_view(reinterpret_cast<const char*>(buffer_.data()), bufferUsed_));
  spilled_ += bufferUsed_;
  bufferUsed_ = 0;
}

void CPdfWriter::Write(std::string_view text) {
  if (error_) return;
  if (buffering_) StreamWrite(text);
  else RawWrite(text);
}

bool CPdfWriter::EndStream() {
  const bool compressed = deflating_;
  if (deflating_ && !error_) {
    PdfPieceText& staged = z_->Staged();
    if (staged.size() > kPdfTailPieceBytes) {
      // The rest of the text in smaller pieces, for the workers and this
      // thread to pack together; cut by size alone like the others.
      const std::string rest(staged.data(), staged.size());
      std::size_t at = 0;
      for (; rest.size() - at > kPdfTailPieceBytes; at += kPdfTailPieceBytes) {
        staged.clear();
        staged.append(rest.data() + at, kPdfTailPieceBytes);
        z_->Submit(staged, false);
      }
      staged.clear();
      staged.append(rest.data() + at, rest.size() - at);
    }
    z_->Submit(staged, true);
    TakePackedPieces(true);
    const unsigned char trailer[4] = {
        static_cast<unsigned char>(adler_ >> 24), static_cast<unsigned char>(adler_ >> 16),
        static_cast<unsigned char>(adler_ >> 8), static_cast<unsigned char>(adler_)};
    if (!error_) PutDeflated(reinterpret_cast<const char*>(trailer), 4);
  }
  z_.reset();
  buffering_ = deflating_ = false;
  if (direct_) {
    SpillStream();
    FlushOut();
    const std::string length = PdfLengthField(spilled_);
    if (!error_ && (length.size() != kPdfLengthRoom || !patch_(lengthAt_, length))) {
      const int e = errno != 0 ? errno : EIO;
      Fail(cw::CFileException::FromErrno(e, name_).GetErrorMessage());
    }
    direct_ = false;
  } else {
    const std::size_t n = bufferUsed_;
    RawWrite("<< /Length " + PdfLengthField(n) +
             (compressed ? " /Filter /FlateDecode >>\r\n" : " >>\r\n"));
    RawWrite("stream\r\n");
    RawWrite(std::string_view(reinterpret_cast<const char*>(buffer_.data()), n));
  }
  RawWrite("\r\nendstream\r\n");
  buffer_.clear();
  buffer_.shrink_to_fit();
  bufferUsed_ = 0;
  dashes_.clear();
  widths_.clear();
  return !error_;
}

void CPdfWriter::WriteDeflatedStream(int n, const std::string& dict, const std::string& data) {
  if (error_) return;
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                9) != Z_OK) {
    Fail("圧縮が失敗しました。(compress)");
    return;
  }
  packed.resize(size);
  BeginObject(n);
  RawWrite("<< /Length " + std::to_string(size) + " /Filter /FlateDecode" + dict + " >>\r\nstream\r\n");
  RawWrite(packed);
  RawWrite("\r\nendstream\r\n");
  EndObject();
}

void CPdfWriter::WriteFonts() {
  // The embedded faces' objects come after the slots' ones.
  int next = 7;
  bool faceUsed[2] = {false, false};
  for (int slot = 0; slot < PDF_FONT_SLOTS; ++slot) {
    if (!fontUsed_[slot]) continue;
    next += 3;
    if (FontEmbedded(slot)) faceUsed[slot & 1] = true;
  }
  int faceObject[2] = {0, 0};
  for (int face = 0; face < 2; ++face) {
    if (!faceUsed[face]) continue;
    faces_[face]->BuildSubset();
    faceObject[face] = next;
    next += 3;
  }
  int a = 7;
  for (int slot = 0; slot < PDF_FONT_SLOTS; ++slot) {
    if (!fontUsed_[slot]) continue;
    const FontRow& f = kFonts[slot];
    const bool embedded = FontEmbedded(slot);
    const std::string name = embedded ? faces_[slot & 1]->SubsetName() : std::string(f.name);
    const std::string encoding =
        embedded ? std::string("Identity-") + f.encoding : std::string("90ms-RKSJ-") + f.encoding;
    const int fo = faceObject[slot & 1];
    BeginObject(a);
    RawWrite("<<\r\n/Type /Font\r\n/Subtype /Type0\r\n/BaseFont /" + name +
             (embedded ? "-" + encoding : std::string()) + "\r\n/Name /F" + std::to_string(slot) +
             "\r\n/Encoding /" + encoding + "\r\n/DescendantFonts [" + std::to_string(a + 1) +
             " 0 R]\r\n" + (embedded ? "/ToUnicode " + std::to_string(fo + 2) + " 0 R\r\n" : "") +
             ">>\r\n");
    EndObject();
    BeginObject(a + 1);
    if (embedded) {
      RawWrite("<<\r\n/Type /Font\r\n/Subtype /CIDFontType2\r\n/BaseFont /" + name +
               "\r\n/CIDSystemInfo << /Registry (Adobe)/Ordering (Identity)/Supplement 0 >>\r\n"
               "/DW 1000\r\n/W " +
               faces_[slot & 1]->WidthArray() + "\r\n/CIDToGIDMap " + std::to_string(fo + 1) +
               " 0 R\r\n/FontDescriptor " + std::to_string(a + 2) + " 0 R\r\n>>\r\n");
    } else {
      RawWrite("<<\r\n/Type /Font\r\n/Subtype /CIDFontType2\r\n/BaseFont /" + name +
               "\r\n/WinCharSet /128\r\n"
               "/CIDSystemInfo << /Registry (Adobe)/Ordering (Japan1)/Supplement 2 >>\r\n"
               "/DW 1000\r\n/W [231 631 500]\r\n/FontDescriptor " +
               std::to_string(a + 2) + " 0 R\r\n>>\r\n");
    }
    EndObject();
    BeginObject(a + 2);
    if (embedded) {
      const PdfFontSubset& fs = *faces_[slot & 1];
      const int* b = fs.BBox();
      RawWrite("<<\r\n/Type /FontDescriptor\r\n/FontName /" + name + "\r\n/Flags " +
               std::string((slot & 1) ? "7" : "5") + "\r\n/Ascent " + std::to_string(fs.Ascent()) +
               "\r\n/CapHeight " + std::to_string(fs.Ascent()) + "\r\n/Descent " +
               std::to_string(fs.Descent()) + "\r\n/StemV 78\r\n/ItalicAngle " +
               std::to_string(f.italicAngle) + "\r\n/FontBBox [" + std::to_string(b[0]) + " " +
               std::to_string(b[1]) + " " + std::to_string(b[2]) + " " + std::to_string(b[3]) +
               "]\r\n/FontFile2 " + std::to_string(fo) + " 0 R\r\n>>\r\n");
    } else {
      RawWrite("<<\r\n/Type /FontDescriptor\r\n/FontName /" + name +
               "\r\n/Flags 5\r\n/Ascent 859\r\n/CapHeight 859\r\n/Descent -141\r\n"
               "/MissingWidth 500\r\n/StemV 78\r\n/ItalicAngle " +
               std::to_string(f.italicAngle) + "\r\n/FontBBox [0 -141 1000 859]\r\n>>\r\n");
    }
    EndObject();
    a += 3;
  }
  for (int face = 0; face < 2; ++face) {
    if (!faceUsed[face]) continue;
    const PdfFontSubset& fs = *faces_[face];
    const std::string& program = fs.FontProgram();
    WriteDeflatedStream(faceObject[face], " /Length1 " + std::to_string(program.size()), program);
    WriteDeflatedStream(faceObject[face] + 1, "", fs.CidToGidMap());
    WriteDeflatedStream(faceObject[face] + 2, "", fs.ToUnicodeCMap());
  }
}

void CPdfWriter::WriteXref() {
  const std::uint64_t at = pos_;
  const std::size_t n = offsets_.size();
  std::string x = "xref\r\n0 " + std::to_string(n + 1) + "\r\n0000000000 65535 f\r\n";
  for (std::uint64_t off : offsets_) {
    char line[32];
    std::snprintf(line, sizeof line, "%010llu 00000 n\r\n", static_cast<unsigned long long>(off));
    x += line;
  }
  x += "trailer\r\n<<\r\n/Size " + std::to_string(n + 1) +
       "\r\n/Info 1 0 R\r\n/Root 2 0 R\r\n>>\r\nstartxref\r\n" + std::to_string(at) + "\r\n";
  RawWrite(x);
}

bool CPdfWriter::Close() {
  RawWrite("%%EOF\r\n");
  FlushOut();
  offsets_.clear();
  bool ok = !error_;
  if (file_) {
    if (ok) {
      cw::CFileException fe;
      if (!file_->file.Commit(&fe)) {
        error_ = true;
        cw::ReportException(fe);
        ok = false;
      }
    } else {
      file_->file.Abandon();
    }
    file_.reset();
  }
  sink_ = nullptr;
  return ok;
}

// ---- set-up -----------------------------------------------------------------------------------

void CPdfWriter::SetPageTransform(double scale, const tagBPOINT& pageCentre,
                                  const tagBPOINT& drawingCentre) {
  // A scale of about 1 is written as it stands, unless the drawing's
  // paper frame does not sit on the page's own place (a frame drawn round
  // a drawing that has no paper): it is then moved there at scale 1.
  const bool unit = !std::isfinite(scale) || std::fabs(scale - 1.0) < 0.001;
  const bool moved = std::isfinite(pageCentre.x) && std::isfinite(pageCentre.y) &&
                     std::isfinite(drawingCentre.x) && std::isfinite(drawingCentre.y) &&
                     (std::fabs(pageCentre.x - drawingCentre.x) > 1e-6 ||
                      std::fabs(pageCentre.y - drawingCentre.y) > 1e-6);
  if (unit && !moved) {
    transformOn_ = false;
    scale_ = 1.0;
    return;
  }
  transformOn_ = true;
  scale_ = unit ? 1.0 : scale;
  pageCentre_ = pageCentre;
  drawingCentre_ = drawingCentre;
}

bool CPdfWriter::GetTextScale(double* scale) const {
  if (scale) *scale = scale_;
  return transformOn_;
}

std::string CPdfWriter::WidthOperator(double mm) const {
  double v = transformOn_ ? mm * scale_ : mm;
  if (!(v >= 0.01)) v = 0.01;
  return Trimmed(v * PDF_PT_PER_MM, 4) + " w\r\n";
}

void CPdfWriter::BuildWidthTable(bool byPen, const double* widths) {
  widths_.assign(PDF_WIDTHS, std::string());
  for (int i = byPen ? 0 : 1; i < PDF_WIDTHS; ++i) widths_[i] = WidthOperator(widths[i]);
}

void CPdfWriter::BuildDashTable(const tagLINETYPE* types) {
  dashes_.assign(PDF_DASHES, "[] 0 d\r\n");
  for (int t = 1; t < PDF_DASHES; ++t) {
    const tagLINETYPE& lt = types[t];
    const int count = std::min(std::max(lt.count, 0), LINETYPE_MAX_LENGTHS);
    if (count == 0) continue;
    std::string s = "[";
    int first = 0;
    for (int i = 0; i < count; ++i) {
      const double len = std::fabs(lt.lengths[i]) * PDF_PT_PER_MM + 0.5;
      const int v = std::isfinite(len) && len < 1e9 ? static_cast<int>(len) : 0;
      if (i == 0) first = v;
      if (i > 0) s += ' ';
      s += std::to_string(v);
    }
    s += "] " + std::to_string(count >= 3 ? first / 2 : 0) + " d\r\n";
    dashes_[t] = s;
  }
}

// ---- primitives -------------------------------------------------------------------------------

tagBPOINT CPdfWriter::Map(const tagBPOINT& pt) const {
  if (!transformOn_) return pt;
  return {(pt.x - drawingCentre_.x) * scale_ + pageCentre_.x,
          (pt.y - drawingCentre_.y) * scale_ + pageCentre_.y};
}

char* CPdfWriter::PutPoint(char* p, const tagBPOINT& pt) const {
  const tagBPOINT m = Map(pt);
  const double x = m.x * PDF_PT_PER_MM, y = m.y * PDF_PT_PER_MM;
  if (!std::isfinite(x) || !std::isfinite(y)) return nullptr;
  if (decimals_ == 3) {
    p = PutTrimmed3(p, x);
    *p++ = ' ';
    return PutTrimmed3(p, y);
  }
  p = PutTrimmed(p, x, decimals_);
  *p++ = ' ';
  return PutTrimmed(p, y, decimals_);
}

std::string CPdfWriter::FormatPoint(const tagBPOINT& pt) const {
  char buf[kPdfPointRoom];
  char* end = PutPoint(buf, pt);
  return end ? std::string(buf, end) : std::string();
}

void CPdfWriter::MoveTo(const tagBPOINT& pt) {
  char buf[kPdfPointRoom + 8];
  char* end = PutPoint(buf, pt);
  if (!end) return;
  std::memcpy(end, " m\r\n", 4);
  Write(std::string_view(buf, static_cast<std::size_t>(end + 4 - buf)));
}

void CPdfWriter::LineTo(const tagBPOINT& pt) {
  char buf[kPdfPointRoom + 8];
  char* end = PutPoint(buf, pt);
  if (!end) return;
  std::memcpy(end, " l\r\n", 4);
  Write(std::string_view(buf, static_cast<std::size_t>(end + 4 - buf)));
}

void CPdfWriter::DrawLine(const tagBLINE& line) {
  char buf[2 * kPdfPointRoom + 16];
  char* a = PutPoint(buf, line.p1);
  if (!a) return;
  std::memcpy(a, " m ", 3);
  char* b = a + 3;
  char* end = PutPoint(b, line.p2);
  if (!end || std::string_view(buf, static_cast<std::size_t>(a - buf)) ==
                  std::string_view(b, static_cast<std::size_t>(end - b)))
    return;
  std::memcpy(end, " l S\r\n", 6);
  Write(std::string_view(buf, static_cast<std::size_t>(end + 6 - buf)));
}

void CPdfWriter::DrawPolyline(int count, const tagBPOINT* points) {
  if (!points) return;
  const bool filled = count < 0;
  if (filled) count = -count;
  // The path is put together in scratch_: each kept point's "x y", a point
  // that formats as the one before it left out.
  std::string& s = scratch_;
  s.clear();
  std::size_t n = 0, lastAt = 0, lastSize = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t at = s.size();
    s.resize(at + kPdfPointRoom + 8);
    char* const begin = s.data() + at;
    char* end = PutPoint(begin, points[i]);
    const auto size = end ? static_cast<std::size_t>(end - begin) : 0;
    if (!end || (n > 0 && size == lastSize && std::memcmp(begin, s.data() + lastAt, size) == 0)) {
      s.resize(at);
      continue;
    }
    std::memcpy(end, n == 0 ? " m\r\n" : " l\r\n", 4);
    s.resize(at + size + 4);
    lastAt = at;
    lastSize = size;
    ++n;
  }
  if (!(n > 3 || (n > 1 && !filled))) return;
  if (filled) {
    // White whatever the colour mode.
    if (fillColor_ != 0xFFFFFF) {
      Write("1 1 1 rg\r\n");
      fillColor_ = 0xFFFFFF;
    }
  }
  s += filled ? "B\r\n" : "S\r\n";
  Write(s);
}

void CPdfWriter::DrawArc(const tagBCIRC& arc) {
  tagBCIRC a = arc;
  const bool filled = a.r < 0;
  if (filled) a.r = -a.r;
  if (!std::isfinite(a.cx) || !std::isfinite(a.cy) || !std::isfinite(a.r) ||
      !std::isfinite(a.start) || !std::isfinite(a.sweep) || a.r <= 0 || a.sweep <= 0)
    return;
  if (filled && fillColor_ != 0xFFFFFF) {
    Write("1 1 1 rg\r\n");
    fillColor_ = 0xFFFFFF;
  }
  const tagBPOINT start = Along({a.cx, a.cy}, a.r, a.start);
  MoveTo(start);
  AppendArc(a, start, true);
  Write(filled ? "B\r\n" : "S\r\n");
}

void CPdfWriter::AppendArc(const tagBCIRC& arc, const tagBPOINT& startPt, bool forwards) {
  const double r = std::fabs(arc.r);
  double w = arc.sweep;
  if (!std::isfinite(r) || !std::isfinite(w) || !std::isfinite(arc.start) || r <= 0 || w <= 0)
    return;
  if (w > 360) w = 360;
  const tagBPOINT c{arc.cx, arc.cy};
  const double length = r * w * kRad;
  const double step = (w <= 90 && length > 100) ? w / 4 : 90;
  double a, turn;
  if (forwards) {
    a = arc.start;
    turn = 90;
  } else {
    a = std::fmod(arc.start + w, 360.0);
    if (a < 0) a += 360;
    turn = -90;
  }
  tagBPOINT cur = startPt;
  double remaining = w;
  // Up to five pieces of three points each (a sweep of 360 in quarters,
  // the first one cut short); more go out as they fill the buffer.
  char s[16 * kPdfPointRoom];
  char* at = s;
  int guard = 0;
  while (remaining > 0 && guard++ < 4096) {
    double d = std::fabs(std::fmod(step - a, step));
    if (d < 0.001) d = step;
    if (d > remaining) d = remaining;
    // The handle that keeps a cubic piece closest to the circle.
    const double h = (d == 90.0 ? kPdfQuarterHandle : 4.0 / 3.0 * std::tan(d * kRad / 4.0)) * r;
    const tagBPOINT c1 = Along(cur, h, a + turn);
    const double next = forwards ? a + d : a - d;
    const tagBPOINT end = Along(c, r, next);
    const tagBPOINT c2 = Along(end, h, next - turn);
    if (at - s > static_cast<std::ptrdiff_t>(sizeof s) - 4 * kPdfPointRoom) {
      Write(std::string_view(s, static_cast<std::size_t>(at - s)));
      at = s;
    }
    char* p = PutPoint(at, c1);
    if (p) *p++ = ' ';
    if (p) p = PutPoint(p, c2);
    if (p) *p++ = ' ';
    if (p) p = PutPoint(p, end);
    if (!p) return;  // nothing of an arc that leaves the numbers
    std::memcpy(p, " c\r\n", 4);
    at = p + 4;
    remaining -= d;
    cur = end;
    a = next;
  }
  Write(std::string_view(s, static_cast<std::size_t>(at - s)));
}

void CPdfWriter::DrawBezierCurve(const tagBPOINT* points, int count) {
  if (!points || count < 2) return;
  if ((count - 1) % 3 != 0) {
    DrawPolyline(count, points);
    return;
  }
  // Nothing of a curve with a point that is not finite.
  std::string& s = scratch_;
  s.clear();
  for (int i = 0; i < count; ++i) {
    const std::size_t at = s.size();
    s.resize(at + kPdfPointRoom + 8);
    char* const begin = s.data() + at;
    char* end = PutPoint(begin, points[i]);
    if (!end) return;
    // After the first point, three to a piece.
    const char* tail = i == 0 ? " m\r\n" : i % 3 == 0 ? " c\r\n" : " ";
    const std::size_t tailSize = std::strlen(tail);
    std::memcpy(end, tail, tailSize);
    s.resize(at + static_cast<std::size_t>(end - begin) + tailSize);
  }
  s += "S\r\n";
  Write(s);
}

void CPdfWriter::DrawDot(const tagBPOINT& pt) {
  char buf[kPdfPointRoom + 24];
  char* end = PutPoint(buf, pt);
  if (!end) return;
  static constexpr char kTail[] = " 0.06 -0.06 re f\r\n";
  std::memcpy(end, kTail, sizeof kTail - 1);
  Write(std::string_view(buf, static_cast<std::size_t>(end + sizeof kTail - 1 - buf)));
}

void CPdfWriter::SetTextMatrix(double angle, bool vertical) {
  if (vertical) angle += 90;
  vertical_ = vertical;
  textAngle_ = angle;
  if (std::isfinite(angle) && std::fmod(angle, 360.0) != 0) {
    double c, s;
    PdfCosSin(angle, &c, &s);
    char m[kPdfMatrixRoom];
    textMatrix_.assign(m, PutPdfMatrix(m, c, s, -s, c));
  } else {
    textMatrix_.clear();
  }
  if (!vertical) PdfCosSin(angle + 90, &baseDx_, &baseDy_);
}

void CPdfWriter::DrawText(const tagBPOINT& pos, const std::string& fontText,
                          const std::string& scaleText, double height, const std::string& bytes,
                          int slot) {
  tagBPOINT p = pos;
  if (!vertical_) {
    p.x += 0.141 * height * baseDx_;
    p.y += 0.141 * height * baseDy_;
  }
  char at[kPdfPointRoom];
  char* const atEnd = PutPoint(at, p);
  if (!atEnd || bytes.empty()) return;
  const std::string_view position(at, static_cast<std::size_t>(atEnd - at));
  static const char kHex[] = "0123456789ABCDEF";
  std::string& s = scratch_;
  s.clear();
  s.append(fontText).append(" BT ").append(scaleText).append(" ");
  if (FontEmbedded(slot) && (slot & 6) == 2 && std::isfinite(textAngle_)) {
    // An embedded face has no italic of its own: the glyphs of a line lean
    // as on the screen, their tops a fifth of the height forward.  (In a
    // column the slant would carry each glyph sideways from the last one:
    // columns stay upright.)
    constexpr double kSlant = 0.2;
    const double c = std::cos(textAngle_ * kRad), n = std::sin(textAngle_ * kRad);
    char m[kPdfMatrixRoom];
    const char* e = PutPdfMatrix(m, c, n, kSlant * c - n, kSlant * n + c);
    s.append(m, static_cast<std::size_t>(e - m)).append(" ").append(position).append(" Tm");
  } else if (!textMatrix_.empty()) {
    s.append(textMatrix_).append(" ").append(position).append(" Tm");
  } else {
    s.append(position).append(" Td");
  }
  s += '<';
  if (FontEmbedded(slot)) {
    faces_[slot & 1]->AppendHex(s, bytes, (slot & 4) != 0);
  } else {
    for (unsigned char ch : bytes) {
      const char pair[2] = {kHex[ch >> 4], kHex[ch & 15]};
      s.append(pair, 2);
    }
  }
  s += "> Tj ET\r\n";
  Write(s);
}

// ---- colours and pens -------------------------------------------------------------------------

void CPdfWriter::SetStrokeColor(std::uint32_t colour) {
  if (!colorOn_ || colour == strokeColor_) return;
  // The operators of the colours met are kept, each in one of sixteen
  // slots picked by a multiplicative hash of the colour (a page mostly has
  // a handful of colours).
  StrokeText& t = strokeTexts_[(colour * 0x9E3779B1u) >> 28];
  if (!t.used || t.colour != colour) {
    char text[48];
    const std::string_view op = PutColorOperator(text, colour, " RG\r\n");
    std::memcpy(t.text, op.data(), op.size());
    t.size = static_cast<unsigned char>(op.size());
    t.colour = colour;
    t.used = true;
  }
  Write(std::string_view(t.text, t.size));
  strokeColor_ = colour;
}

void CPdfWriter::SetFillColor(std::uint32_t colour) {
  if (static_cast<std::int64_t>(colour) == fillColor_) return;
  char text[48];
  Write(PutColorOperator(text, colour, " rg\r\n"));
  fillColor_ = colour;
}

void CPdfWriter::SetSolidFillColor(std::uint32_t colour) {
  if (colorOn_) SetFillColor(colour);
  else if (fillColor_ != 0) SetFillColor(0);
}

void CPdfWriter::SetTextFillColor(std::uint32_t colour) {
  if (colorOn_) {
    SetFillColor(colour);
  } else if (!textFillSet_) {
    SetFillColor(0);
    textFillSet_ = true;
  }
}

void CPdfWriter::ResetFillState() {
  fillColor_ = -1;
  textFillSet_ = false;
}

void CPdfWriter::SetWidth(int index) {
  if (!widthsOn_ || index == widthIndex_) return;
  if (index >= 0 && index < static_cast<int>(widths_.size())) Write(widths_[index]);
  widthIndex_ = index;
}

void CPdfWriter::SetEntityPen(int widthIndex, std::uint32_t colour, int pen, int lineType) {
  if (lineType != dashIndex_ && lineType >= 0 && lineType < static_cast<int>(dashes_.size())) {
    // Line types with the same pattern (unset types are all solid) share
    // the dash state: it is written only when the pattern changes.
    if (dashIndex_ < 0 || dashIndex_ >= static_cast<int>(dashes_.size()) ||
        dashes_[lineType] != dashes_[dashIndex_])
      Write(dashes_[lineType]);
    dashIndex_ = lineType;
  }
  if (widthByPen_ && pen >= 0) widthIndex = pen;
  SetStrokeColor(colour);
  SetWidth(widthIndex);
  explicitWidth_ = -1.0;
}

void CPdfWriter::SetOverlayPen(std::uint32_t colour, double widthMm) {
  if (dashIndex_ != 0 && !dashes_.empty()) {
    Write(dashes_[0]);
    dashIndex_ = 0;
  }
  SetStrokeColor(colour);
  SetExplicitWidth(widthMm);
}

void CPdfWriter::SetExplicitWidth(double widthMm) {
  if (!widthsOn_ || widthMm == explicitWidth_) return;
  Write(WidthOperator(widthMm));
  explicitWidth_ = widthMm;
  widthIndex_ = -1;  // the next width index is written again
}

void CPdfWriter::UseFont(int slot) {
  if (slot < 0 || slot >= PDF_FONT_SLOTS) return;
  fontUsed_[slot] = true;
  const int face = slot & 1;
  if (faceTried_[face]) return;
  faceTried_[face] = true;
  auto font = std::make_unique<PdfFontSubset>();
  bool loaded = false;
  if (!faceFiles_[face].empty()) {
    loaded = font->Load(faceFiles_[face]);
  } else {
    for (const char* file : face ? kPdfMinchoFiles : kPdfGothicFiles)
      if ((loaded = font->Load(file))) break;
  }
  if (loaded) faces_[face] = std::move(font);
}

bool CPdfWriter::FontEmbedded(int slot) const {
  return slot >= 0 && slot < PDF_FONT_SLOTS && fontUsed_[slot] && faces_[slot & 1] != nullptr;
}

void CPdfWriter::SetFontFiles(const std::filesystem::path& gothic,
                              const std::filesystem::path& mincho) {
  faceFiles_[0] = gothic;
  faceFiles_[1] = mincho;
}

}  // namespace tv
