/*
 * Reads short descriptions out of many file formats: version, title, author, image size, Exif data
 * and the like. GetFileInfoColumns gives a version and two texts for a file list, and
 * FileProperties gives labelled rows; both pick a reader by the type number that GetFileType
 * returns for the extension, each with its own table. The readers take little more than a file's
 * head or its summary properties, check signatures and lengths first, and answer with empty text
 * when the content does not fit. Text leaves as UTF-8, mostly through DisplayText or a direct
 * CP932 conversion. The shared state is libtiff's handlers, which QuietTiff swaps under a mutex.
 */
#include "browser/core/file_info.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <fstream>
#include <mutex>

#include "browser/core/file_set.h"
#include "browser/preview/pv_readers.h"
#include "cad/model/doc_summary.h"
#include "platform/compound_file.h"
#include "platform/cp932.h"
#include "platform/jpeg_library.h"
#include "platform/property_set.h"
#include "platform/tiff_library.h"

namespace lm {
namespace {

// Reads up to n bytes from the start of the file.
std::vector<std::uint8_t> ReadHead(const std::filesystem::path& path, std::size_t n) {
  // An unopened file gives an empty vector and a short file a shorter one, so callers test the
  // size before they index into the bytes.
  std::vector<std::uint8_t> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  out.resize(n);
  std::size_t got = std::fread(out.data(), 1, n, f);
  std::fclose(f);
  out.resize(got);
  return out;
}

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | (p[1] << 8u); }
std::uint32_t Le32(const std::uint8_t* p) {
  // The top byte is widened first: as a plain int, a value of 0x80 or more shifted by 24 would run
  // into the sign bit. The caller must have made sure that four bytes are there.
  return p[0] | (p[1] << 8u) | (p[2] << 16u) | (static_cast<std::uint32_t>(p[3]) << 24u);
}
std::uint32_t Be16(const std::uint8_t* p) { return (p[0] << 8u) | p[1]; }
std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24u) | (p[1] << 16u) | (p[2] << 8u) | p[3];
}

// The long long parameters hold both the signed sizes of a bitmap and the unsigned 32-bit sizes of
// the other formats. With 640, 480 and a blank the text is "640 x 480".
std::string SizeText(long long w, long long h, const std::string& sep) {
  return std::to_string(w) + sep + "x" + sep + std::to_string(h);
}

// printf's %g.
std::string G(double v) {
  char buf[64];
  // Unlike printf, to_chars ignores the locale, so the decimal sign is a point everywhere. It
  // writes no terminating zero, hence the string is built up to r.ptr.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

// Checks that each lead byte is followed by its continuation bytes; empty text and plain ASCII
// count as valid. The multi flag means something only when the result is true, since a failure may
// come after it was set.
bool ValidUtf8(std::string_view s, bool* multi) {
  *multi = false;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The leading bits give the sequence length: 0xE3 shifted right by 4 is 14, so three bytes. A
    // stray continuation byte gives 0 and is refused. 0xC0 and 0xC1 could only encode ASCII in an
    // overlong form, so they are refused too.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || (n == 2 && c < 0xC2) || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    if (n > 1) *multi = true;
    i += n;
  }
  return true;
}

std::string TrimLine(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

std::string TrimBlanks(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return std::string(s.substr(a, b - a));
}

// The first lines of a file (at most maxBytes read, each line at most
// lineMax bytes as a line reader with a fixed buffer gives them).
std::vector<std::string> HeadLines(const std::filesystem::path& path, std::size_t maxBytes, std::size_t lineMax) {
  std::vector<std::uint8_t> head = ReadHead(path, maxBytes);
  std::vector<std::string> lines;
  std::string cur;
  for (std::uint8_t c : head) {
    if (c == '\n') {
      // Blank lines are kept, because callers that read lines in pairs or look at the line after a
      // key depend on the positions.
      lines.push_back(TrimLine(cur));
      cur.clear();
      continue;
    }
    cur.push_back(static_cast<char>(c));
    // A line longer than the limit is cut here, and its remainder continues as the next element.
    if (cur.size() >= lineMax) {
      lines.push_back(cur);
      cur.clear();
    }
  }
  // The last line without a line break is kept only when the file ended before maxBytes; otherwise
  // the read may have cut it in the middle.
  if (!cur.empty() && head.size() < maxBytes) lines.push_back(TrimLine(cur));
  return lines;
}

// ---- Exif ----

struct ExifEntry {
  // tag, type and count are already in host order, but value keeps the four raw bytes: depending
  // on type and count they hold the data itself or an offset to it.
  std::uint16_t tag, type;
  std::uint32_t count;
  std::uint8_t value[4];
};

// A view of the Exif data that borrows the bytes, so they must outlive it. Offsets count from the
// byte order mark at base_. U16, U32 and At do no range check; a caller asks Has first when the
// offset comes from the file.
class ExifBlock {
 public:
  ExifBlock(const std::uint8_t* base, std::size_t size, bool le) : base_(base), size_(size), le_(le) {}
  // Written as a subtraction so that a huge offset or length from the file cannot wrap around, as
  // off + n could.
  bool Has(std::size_t off, std::size_t n) const { return off <= size_ && n <= size_ - off; }
  std::uint32_t U16(const std::uint8_t* p) const { return le_ ? Le16(p) : Be16(p); }
  std::uint32_t U32(const std::uint8_t* p) const { return le_ ? Le32(p) : Be32(p); }
  const std::uint8_t* At(std::size_t off) const { return base_ + off; }

  // Appends to out without clearing it, which lets the caller collect the main directory and its
  // sub-directories in one list. An offset outside the block adds nothing.
  void ReadDirectory(std::uint32_t off, std::vector<ExifEntry>& out) const {
    if (!Has(off, 2)) return;
    std::uint32_t count = U16(At(off));
    // A directory is a 2-byte count followed by 12-byte entries. With 50 bytes and off 8, 40 bytes
    // remain, which is room for 3 entries whatever the count claims.
    std::size_t room = (size_ - off - 2) / 12;  // never more entries than bytes allow
    if (count > room) count = static_cast<std::uint32_t>(room);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* e = At(off + 2 + i * 12u);
      ExifEntry x;
      x.tag = static_cast<std::uint16_t>(U16(e));
      x.type = static_cast<std::uint16_t>(U16(e + 2));
      x.count = U32(e + 4);
      std::memcpy(x.value, e + 8, 4);
      out.push_back(x);
    }
  }

  // A 16-bit value (type 3) fills the first two of the four bytes. Read as 32 bits in big-endian
  // data, 00 64 00 00 would give 6553600 instead of 100.
  std::uint32_t Number(const ExifEntry& e) const { return e.type == 3 ? U16(e.value) : U32(e.value); }

  std::string Ascii(const ExifEntry& e) const {
    if (e.type != 2) return {};
    std::string s;
    // Up to four characters sit in the entry itself; longer text lies at an offset, which must fit
    // in the block with its full count. The text ends at the first zero byte, so "N" stored with
    // its terminator comes out as "N".
    if (e.count <= 4) {
      s.assign(reinterpret_cast<const char*>(e.value), e.count);
    } else {
      std::uint32_t off = U32(e.value);
      if (!Has(off, e.count)) return {};
      s.assign(reinterpret_cast<const char*>(At(off)), e.count);
    }
    if (auto z = s.find('\0'); z != std::string::npos) s.resize(z);
    return DisplayText(s);
  }

  std::string Rational(const ExifEntry& e, bool exposure) const {
    // Accepting only counts 1 and 3 also keeps 8 * count from overflowing and the loop within q.
    if (e.type != 5 || (e.count != 1 && e.count != 3)) return {};
    std::uint32_t off = U32(e.value);
    if (!Has(off, 8u * e.count)) return {};
    double q[3] = {};
    for (std::uint32_t i = 0; i < e.count; ++i) {
      double num = U32(At(off + 8 * i)), den = U32(At(off + 8 * i + 4));
      if (e.count == 1 && exposure) {
        if (num == 0) return {};
        // An exposure time is shown as a fraction of a second: 10/1250 gives 1250/10 = 125, thus
        // "1/125". The numerator is the divisor here, so it is the one tested for zero.
        return "1/" + G(den / num);
      }
      if (den == 0) return {};
      q[i] = num / den;
    }
    if (e.count == 1) return G(q[0]);
    return G(q[0]) + "." + G(q[1]) + "." + G(q[2]);
  }

 private:
  const std::uint8_t* base_;
  std::size_t size_;
  bool le_;
};

struct FlashText {
  int code;
  const char* text;
};
constexpr FlashText kFlash[] = {
    {0, "非発光"}, {1, "発光"}, {5, "発光 ﾘﾀｰﾝ未検出"}, {7, "発光 ﾘﾀｰﾝ検出"}, {9, "強制発光"},
    {13, "強制発光 ﾘﾀｰﾝ未検出"}, {15, "強制発光 ﾘﾀｰﾝ検出"}, {16, "発光禁止"}, {24, "非発光(自動)"},
    {25, "自動発光"}, {29, "自動発光 ﾘﾀｰﾝ未検出"}, {31, "自動発光 ﾘﾀｰﾝ検出"}, {32, "なし"},
    {65, "発光 赤目軽減"}, {69, "発光 赤目軽減 ﾘﾀｰﾝ未検出"}, {71, "発光 赤目軽減 ﾘﾀｰﾝ検出"},
    {73, "強制発光 赤目軽減"}, {77, "強制発光 赤目軽減 ﾘﾀｰﾝ未検出"}, {79, "強制発光 赤目軽減 ﾘﾀｰﾝ検出"},
    {89, "自動発光 赤目軽減"}, {93, "自動発光 赤目軽減 ﾘﾀｰﾝ未検出"}, {95, "自動発光 赤目軽減 ﾘﾀｰﾝ検出"},
};

// ---- JPEG library with silent errors ----

struct JpegErr {
  // mgr must stay the first member: libjpeg hands back a pointer to it, and JpegErrorExit casts
  // that pointer to the whole struct to reach jump.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
// libjpeg expects this handler not to return, and its default one ends the process. The jump goes
// back to the setjmp in ReadJpegSize, whose frame must still be active.
void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErr*>(cinfo->err)->jump, 1); }
void JpegSilent(j_common_ptr) {}

// libtiff's warning and error handlers are global to the process, so the code that swaps them
// takes turns on this one mutex.
std::mutex& TiffMutex() {
  static std::mutex m;
  return m;
}

// Quiet libtiff while it lives; the handlers before it come back on every
// way out.
class QuietTiff {
 public:
  // The lock is taken before the handlers are swapped. The destructor restores them in its body,
  // before the lock member is released. The mutex is not recursive, so a thread must not create a
  // second QuietTiff while one lives.
  explicit QuietTiff(const cw::TiffCalls& tiff) : tiff_(tiff), lock_(TiffMutex()) {
    warn_ = tiff_.TIFFSetWarningHandler(nullptr);
    err_ = tiff_.TIFFSetErrorHandler(nullptr);
  }
  ~QuietTiff() {
    tiff_.TIFFSetWarningHandler(warn_);
    tiff_.TIFFSetErrorHandler(err_);
  }

 private:
  const cw::TiffCalls& tiff_;
  std::lock_guard<std::mutex> lock_;
  TIFFErrorHandler warn_;
  TIFFErrorHandler err_;
};

bool ReadJwwHead(const std::filesystem::path& path, std::uint32_t* version, std::string* memo) {
  // Header, version, then the memo as an archive string: its length in one
  // byte, or 0xFF and 16 bits, or 0xFFFF and 32 bits.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{f};
  std::uint8_t b[8];
  if (std::fread(b, 1, 8, f) != 8) return false;
  // Without the "JwwData." mark, the version lies behind 192 further bytes, at offset 200 instead
  // of 8.
  if (std::memcmp(b, "JwwData.", 8) != 0 && std::fseek(f, 192, SEEK_CUR) != 0) return false;
  if (std::fread(b, 1, 4, f) != 4) return false;
  *version = Le32(b);
  // From here on a failure returns false with *version already set, and GetFileInfoColumns still
  // shows that version.
  std::uint32_t len = 0;
  if (std::fread(b, 1, 1, f) != 1) return false;
  len = b[0];
  // A length of 300 is stored as FF 2C 01; lengths below 255 take the single byte.
  if (len == 0xFF) {
    if (std::fread(b, 1, 2, f) != 2) return false;
    len = Le16(b);
    if (len == 0xFFFF) {
      if (std::fread(b, 1, 4, f) != 4) return false;
      len = Le32(b);
    }
  }
  // Never allocate more than the file still holds.
  long here = std::ftell(f);
  if (std::fseek(f, 0, SEEK_END) != 0) return false;
  long end = std::ftell(f);
  // The length comes from the file, so it is compared with the bytes left before memory is taken
  // for it.
  if (here < 0 || end < here || len > static_cast<std::uint64_t>(end - here)) return false;
  std::fseek(f, here, SEEK_SET);
  memo->resize(len);
  // An empty memo is a success and needs no read.
  return len == 0 || std::fread(memo->data(), 1, len, f) == len;
}

// The contents stream starts with eight signature bytes, then the major and the minor version. A
// missing or shorter stream gives an empty label. Without checkSignature the two version bytes
// alone decide.
std::string NativeLabelFromContents(const cw::CompoundStorage& root, bool checkSignature) {
  cw::CompoundStreamReader in;
  if (!root.OpenStream(cw::kContentsStreamName, &in) || in.size() < 10) return {};
  std::uint8_t b[10];
  if (!in.Read(b, 10)) return {};
  if (checkSignature && std::memcmp(b, "[Tevara]", 8) != 0) return {};
  return TevaraVersionLabel(b[8], b[9]);
}

// Null when the summary section is absent, and callers also check the result before they look at
// the property's type.
const cw::CProperty* SummaryProp(const tv::CDocSummaryProps& s, std::uint32_t id) {
  const cw::CPropertySection* sec = s.GetSection(cw::kFmtidSummaryInformation);
  return sec ? sec->Get(id) : nullptr;
}

std::string SummaryDate(const tv::CDocSummaryProps& s, std::uint32_t id) {
  std::string out;
  s.FormatDate(id, &out);
  return out;
}

bool ReadSummary(const std::filesystem::path& path, tv::CDocSummaryProps* props, cw::CompoundStorage* rootOut) {
  // The open checks the file it reads (a file of another kind is refused).
  cw::CompoundStorage root = cw::OpenCompoundFile(path);
  if (!root.valid()) return false;
  // A compound file without a readable summary still counts as read: the properties are emptied
  // and the result is true, so the caller can take the version label from the root storage. False
  // means that the file did not open as a compound file.
  if (!props->ReadFromStorage(&root)) props->RemoveAll();
  if (rootOut) *rootOut = root;
  return true;
}

}  // namespace

std::string DisplayText(std::string_view bytes) {
  bool multi = false;
  // UTF-8 is tried first because its strict byte pattern seldom fits CP932 text by chance. The
  // CP932 bytes 83 65, for instance, start with a continuation byte and fail at once. ASCII is the
  // same in both.
  if (ValidUtf8(bytes, &multi)) return std::string(bytes);
  return cw::Cp932ToUtf8(bytes);
}

std::string GetBmpImageSize(const std::filesystem::path& path, const std::string& sep) {
  auto h = ReadHead(path, 54);
  if (h.size() < 54 || h[0] != 'B' || h[1] != 'M') return {};
  // Both fields are signed: a bitmap stored top-down has a negative height, which would otherwise
  // show as a number above four billion.
  auto w = static_cast<std::int32_t>(Le32(&h[18]));
  auto hh = static_cast<std::int32_t>(Le32(&h[22]));
  return SizeText(w, hh, sep);
}

std::string GetGifImageSize(const std::filesystem::path& path, const std::string& sep) {
  auto h = ReadHead(path, 10);
  if (h.size() < 10 || std::memcmp(h.data(), "GIF", 3) != 0) return {};
  // Bytes 6 to 9 hold the size of the logical screen, little-endian.
  return SizeText(Le16(&h[6]), Le16(&h[8]), sep);
}

std::string GetPngImageSize(const std::filesystem::path& path, const std::string& sep) {
  static const std::uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto h = ReadHead(path, 24);
  // The IHDR chunk comes first in a PNG: 8 signature bytes, 4 of length and 4 of type put the
  // width at 16 and the height at 20, both big-endian.
  if (h.size() < 24 || std::memcmp(h.data(), kSig, 8) != 0 || std::memcmp(&h[12], "IHDR", 4) != 0) return {};
  return SizeText(Be32(&h[16]), Be32(&h[20]), sep);
}

namespace {

// The size in a JPEG header.  libjpeg's error exit jumps back into this
// frame, so nothing here has a destructor to skip and the results go out
// through the pointers only.
bool ReadJpegSize(std::FILE* f, unsigned* width, unsigned* height) {
  const cw::JpegCalls* jpeg = cw::Jpeg();
  if (!jpeg) return false;
  jpeg_decompress_struct cinfo;
  JpegErr err;
  cinfo.err = jpeg->jpeg_std_error(&err.mgr);
  // These two replace handlers that jpeg_std_error has just filled in, so they must be set after
  // it.
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.output_message = JpegSilent;
  // volatile because it changes after setjmp: a plain local would have an indeterminate value
  // after a longjmp.
  volatile bool ok = false;
  if (setjmp(err.jump) == 0) {
    // The version and the struct size let the library detect a mismatch with these headers, which
    // it reports through the error exit, so the jump must be armed before this call.
    jpeg->jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof(cinfo));
    jpeg->jpeg_stdio_src(&cinfo, f);
    if (jpeg->jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
      *width = cinfo.image_width;
      *height = cinfo.image_height;
      ok = true;
    }
  }
  // Reached after success and after a jump alike, so the decompressor's memory is released both
  // ways.
  jpeg->jpeg_destroy_decompress(&cinfo);
  return ok;
}

}  // namespace

std::string GetJpegImageSize(const std::filesystem::path& path, const std::string& sep) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  unsigned width = 0, height = 0;
  const bool ok = ReadJpegSize(f, &width, &height);
  // The file is opened and closed out here, so a jump inside ReadJpegSize cannot skip the close.
  std::fclose(f);
  return ok ? SizeText(width, height, sep) : std::string();
}

std::string GetTiffImageSize(const std::filesystem::path& path, const std::string& sep) {
  const cw::TiffCalls* tiff = cw::Tiff();
  if (!tiff) return {};
  // Declared before the open so that the messages of TIFFOpen are silenced too, and the handlers
  // return only after TIFFClose.
  QuietTiff quiet(*tiff);
  TIFF* t = tiff->TIFFOpen(path.c_str(), "r");
  if (!t) return {};
  std::uint32_t w = 0, h = 0;
  std::string out;
  if (tiff->TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) && tiff->TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h))
    out = SizeText(w, h, sep);
  tiff->TIFFClose(t);
  return out;
}

std::string GetPdfVersion(const std::filesystem::path& path) {
  auto h = ReadHead(path, 2048);
  std::string_view s(reinterpret_cast<const char*>(h.data()), h.size());
  if (s.substr(0, 5) != "%PDF-") return {};
  s.remove_prefix(5);
  // The version runs to the line end or to a comment that follows directly: "%PDF-1.4" and a line
  // break give "1.4". With no such character the rest of the head is taken.
  std::size_t end = s.find_first_of("%\r\n");
  return std::string(s.substr(0, end));
}

std::string ReadExifInfo(const std::filesystem::path& path, std::vector<std::string>& labels,
                         std::vector<std::string>& values, bool detailed) {
  // The Exif block is one APP1 segment (at most 64 KiB) near the start.
  auto h = ReadHead(path, 2 + 2 + 16 + 4 + 65536);
  return ReadExifInfoBytes(h.data(), h.size(), labels, values, detailed);
}

// Appends to labels and values without clearing them. Detailed mode adds matching pairs; otherwise
// labels gets at most the pixel dimensions and values at most the position, so the two are then
// not pairs. The result is the Exif version, empty when no block is found or the block names none.
std::string ReadExifInfoBytes(const std::uint8_t* d, std::size_t n, std::vector<std::string>& labels,
                              std::vector<std::string>& values, bool detailed) {
  if (n < 4 || Be16(d) != 0xFFD8) return {};
  std::size_t pos = 2;
  std::uint32_t marker = Be16(d + pos);
  pos += 2;
  // One APP0 segment of the usual 16 bytes may stand before the Exif segment: the next marker is
  // then read at offset 20. Other orders are not searched.
  if (marker == 0xFFE0) {
    pos += 16;
    if (pos + 2 > n) return {};
    marker = Be16(d + pos);
    pos += 2;
  }
  if (marker != 0xFFE1 || pos + 8 > n) return {};
  // The segment length counts its own two bytes, so it is added before pos moves past them. The
  // minimum keeps a false length inside the buffer.
  std::size_t segEnd = std::min(n, pos + Be16(d + pos));
  pos += 2;
  if (std::memcmp(d + pos, "Exif\0", 5) != 0) return {};
  // The name is followed by two zero bytes, six bytes in all.
  pos += 6;
  if (pos + 8 > segEnd) return {};
  const std::uint8_t* base = d + pos;
  bool le;
  // The number 42 follows the byte order mark. It is read big-endian here in both cases, so
  // little-endian data shows it as 0x2A00.
  if (base[0] == 'I' && base[1] == 'I' && Be16(base + 2) == 0x2A00) le = true;
  else if (base[0] == 'M' && base[1] == 'M' && Be16(base + 2) == 0x002A) le = false;
  else return {};
  ExifBlock blk(base, segEnd - pos, le);
  std::vector<ExifEntry> entries;
  blk.ReadDirectory(blk.U32(base + 4), entries);
  // The count is fixed before sub-directories are appended, so their entries are not followed in
  // turn and a directory that points to itself cannot loop.
  const std::size_t first = entries.size();
  for (std::size_t i = 0; i < first; ++i) {
    // A copy, not a reference: ReadDirectory appends to the same vector and may move its elements.
    const ExifEntry e = entries[i];
    // These two tags hold the offsets of the Exif and the GPS directory.
    if (e.type == 4 && (e.tag == 34665 || e.tag == 34853)) blk.ReadDirectory(blk.U32(e.value), entries);
  }
  // When a tag occurs more than once, the last one wins. The pointers stay good because entries no
  // longer grows from here on.
  auto find = [&](int tag) -> const ExifEntry* {
    const ExifEntry* hit = nullptr;
    for (const ExifEntry& e : entries)
      if (e.tag == tag) hit = &e;
    return hit;
  };
  auto add = [&](const char* label, std::string value) {
    labels.push_back(label);
    values.push_back(std::move(value));
  };
  const ExifEntry* latRef = find(1);
  const ExifEntry* lat = find(2);
  const ExifEntry* lonRef = find(3);
  const ExifEntry* lon = find(4);
  if (detailed) {
    if (auto e = find(272)) add("ﾓﾃﾞﾙ名", blk.Ascii(*e));
    if (auto e = find(306)) add("撮影日時", blk.Ascii(*e));
    // Needs both the reference and the value. A reference other than "N" is labelled as south, and
    // the longitude below treats anything but "E" as west.
    if (latRef && lat) add(blk.Ascii(*latRef) == "N" ? "北緯" : "南緯", blk.Rational(*lat, false));
    if (lonRef && lon) add(blk.Ascii(*lonRef) == "E" ? "東経" : "西経", blk.Rational(*lon, false));
    if (auto e = find(33434)) {
      std::string r = blk.Rational(*e, true);
      // The unit is added only to a value that could be read; the row itself appears either way,
      // so labels and values stay level.
      add("露出時間", r.empty() ? r : r + " 秒");
    }
    if (auto e = find(33437)) {
      std::string r = blk.Rational(*e, false);
      add("絞り", r.empty() ? r : "F " + r);
    }
    if (auto e = find(34855)) add("ISO感度", std::to_string(blk.Number(*e)));
    if (auto e = find(37385)) {
      std::string t;
      const std::uint32_t v = blk.Number(*e);
      // A flash code that is not in the table leaves the text empty.
      for (const FlashText& f : kFlash)
        if (static_cast<std::uint32_t>(f.code) == v) {
          t = f.text;
          break;
        }
      add("ﾌﾗｯｼｭ", t);
    }
    if (auto e = find(37386)) {
      std::string r = blk.Rational(*e, false);
      add("焦点距離", r.empty() ? r : r + " mm");
    }
  } else {
    std::string dims;
    if (auto x = find(40962)) {
      dims = std::to_string(blk.Number(*x));
      if (auto y = find(40963)) dims += " x " + std::to_string(blk.Number(*y));
    }
    if (!dims.empty()) labels.push_back(dims);
    std::string gps;
    if (lat) {
      gps = blk.Rational(*lat, false);
      // The longitude is added only when the latitude has its reference letter.
      if (latRef) {
        gps += blk.Ascii(*latRef);
        if (lon) {
          gps += " " + blk.Rational(*lon, false);
          if (lonRef) gps += blk.Ascii(*lonRef);
        }
      }
    }
    if (!gps.empty()) values.push_back(gps);
  }
  std::string version;
  // The version is four characters held in the entry itself: "0230" gives the second and third,
  // "2.3".
  if (auto v = find(0x9000); v && v->count >= 3) {
    version.push_back(static_cast<char>(v->value[1]));
    version.push_back('.');
    version.push_back(static_cast<char>(v->value[2]));
  }
  return version;
}

bool LoadMonochromeTiff(const std::filesystem::path& path, MonoImage* out) {
  const cw::TiffCalls* tiff = cw::Tiff();
  if (!tiff) return false;
  QuietTiff quiet(*tiff);
  TIFF* t = tiff->TIFFOpen(path.c_str(), "r");
  if (!t) return false;
  struct Closer {
    const cw::TiffCalls& tiff;
    TIFF* t;
    ~Closer() { tiff.TIFFClose(t); }
  } closer{*tiff, t};
  std::uint32_t w = 0, h = 0;
  if (!tiff->TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) || !tiff->TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h)) return false;
  // The size is stored before the remaining checks, so after a false result out may already hold
  // width and height without usable bits.
  out->width = static_cast<int>(w);
  out->height = static_cast<int>(h);
  std::uint16_t bits = 0, spp = 0, photo = 0;
  float xres = 0;
  // Just one form is accepted: one bit, one sample, zero for white, with a horizontal resolution
  // given.
  if (!tiff->TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits) || bits != 1) return false;
  if (!tiff->TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp) || spp != 1) return false;
  if (!tiff->TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photo) || photo != PHOTOMETRIC_MINISWHITE) return false;
  if (!tiff->TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres)) return false;
  const std::uint32_t longer = std::max(w, h), shorter = std::min(w, h);
  // The limits bound the buffer below: the largest accepted image needs about 31 MB.
  if (w == 0 || h == 0 || longer > 18724 || shorter >= 13245) return false;
  // Rows are padded to whole 32-bit words: a width of 100 gives 131 / 32 = 4 words, so 16 bytes
  // where 13 would hold the pixels.
  out->stride = static_cast<int>((w + 31) / 32 * 4);
  out->bits.assign(static_cast<std::size_t>(out->stride) * h, 0);
  const tmsize_t scan = tiff->TIFFScanlineSize(t);
  // TIFFReadScanline writes a full scanline, so one longer than the stride would run past the last
  // row.
  if (scan <= 0 || scan > out->stride) return false;
  // A row that cannot be read ends the loop but not the load: the remaining rows stay zero, which
  // is white in this form.
  for (std::uint32_t row = 0; row < h; ++row)
    if (tiff->TIFFReadScanline(t, out->bits.data() + static_cast<std::size_t>(row) * out->stride, row, 0) < 0) break;
  return true;
}

std::string TevaraVersionLabel(int major, int minor) {
  if (major == 6 && minor == 5) return "L";
  if (major == 7 && minor == 0) return "4";
  if (major == 8 && minor == 0) return "5";
  if (major == 8 && minor == 1) return "6";
  if (major == 8 && minor == 2) return "7";
  return {};
}

// Compares the last save with the last print: empty when never printed, "<" when the print is as
// new as the save, "=" when the save came at most the given span later, ">" beyond that. With 5
// minutes, a save 200 seconds after the print gives "=" and one 301 seconds after gives ">".
std::string PrintMark(std::uint64_t saved, std::uint64_t printed, int printSpanMinutes) {
  if (printed == 0) return {};
  // FILETIMEs count 100 ns; whole seconds, rounded.
  const long double diff = (static_cast<long double>(saved) - static_cast<long double>(printed)) / 1e7L;
  // The difference is taken in floating point because the unsigned values would wrap when the
  // print is the later one. A save 0.4 seconds after the print rounds to 0 and counts as printed.
  const long long d = std::llround(static_cast<double>(diff));
  if (d <= 0) return "<";
  if (d <= static_cast<long long>(printSpanMinutes) * 60) return "=";
  return ">";
}

// Fills the five fields in one of two layouts. Summary mode gives title, subject, author, keywords
// and comments; the other gives created, saved, print mark, printed and title. When the file does
// not open as a compound file, fields is left untouched and the result is empty.
std::string GetTevaraFileInfo(const std::filesystem::path& path, std::array<std::string, 5>& fields,
                              bool summaryMode, int printSpanMinutes) {
  tv::CDocSummaryProps props;
  cw::CompoundStorage root;
  if (!ReadSummary(path, &props, &root)) return {};
  const bool has = props.GetSection(cw::kFmtidSummaryInformation) != nullptr;
  auto text = [&](const std::string& s) { return has ? cw::Cp932ToUtf8(s) : std::string(); };
  if (summaryMode) {
    fields = {text(props.GetTitle()), text(props.GetSubject()), text(props.GetAuthor()),
              text(props.GetKeywords()), text(props.GetComments())};
  } else {
    std::uint64_t saved = 0, printed = 0;
    // The type is checked before the value is read as a time; a property of another type leaves 0,
    // which PrintMark takes as never printed in the case of the print time.
    if (auto p = SummaryProp(props, tv::CDocSummaryProps::PID_LASTSAVE_DTM); p && p->type == cw::VT_FILETIME)
      saved = p->filetime();
    if (auto p = SummaryProp(props, tv::CDocSummaryProps::PID_LASTPRINTED); p && p->type == cw::VT_FILETIME)
      printed = p->filetime();
    fields = {SummaryDate(props, tv::CDocSummaryProps::PID_CREATE_DTM),
              SummaryDate(props, tv::CDocSummaryProps::PID_LASTSAVE_DTM),
              has ? PrintMark(saved, printed, printSpanMinutes) : std::string(),
              SummaryDate(props, tv::CDocSummaryProps::PID_LASTPRINTED), text(props.GetTitle())};
  }
  return NativeLabelFromContents(root, true);
}

std::string DwgReleaseText(const std::string& code) {
  static const char* kReleases[] = {
      "AC1021 (2007/2008/2009)", "AC1018 (2004/2005/2006)", "AC1015 (2000/2000i/2002)",
      "AC1014 (R14/LT97/LT98)",  "AC1012 (R13/LT95)",       "AC1009 (R12/GX-5/LT2)",
      "AC1006 (GX-Ⅲ)",
  };
  for (const char* r : kReleases)
    if (std::string_view(r).substr(0, code.size()) == code) return r;
  return code;
}

// Guesses the encoding by ruling out in order: an escape byte means JIS, no high byte means ASCII,
// then valid UTF-8, then EUC-JP, and Shift-JIS is what remains. The order matters because a byte
// run can fit more than one of them.
KanjiCode StrDetectKanjiCode(std::string_view s) {
  bool high = false;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c == 0x1B) return KanjiCode::Jis;
    if (c >= 0x80) high = true;
  }
  if (!high) return KanjiCode::Ascii;
  bool multi = false;
  if (ValidUtf8(s, &multi)) return KanjiCode::Utf8;
  // EUC-JP: every high byte in a pair of 0xA1-0xFE (or 0x8E + kana); a byte
  // of 0x80-0xA0 (other than 0x8E) can only be Shift-JIS.
  bool euc = true;
  for (std::size_t i = 0; i < s.size() && euc; ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) continue;
    // A high byte at the very end has no partner and so cannot be EUC-JP.
    if (i + 1 >= s.size()) {
      euc = false;
      break;
    }
    auto d = static_cast<unsigned char>(s[i + 1]);
    if (c == 0x8E) euc = d >= 0xA1 && d <= 0xDF;
    else if (c >= 0xA1 && c <= 0xFE) euc = d >= 0xA1 && d <= 0xFE;
    else euc = false;
    // Steps over the second byte of the pair; the loop's own increment then moves to the next
    // character. The bytes B1 B2 pass as EUC-JP, while 83 65 fails at 83 and leaves Shift-JIS.
    ++i;
  }
  return euc ? KanjiCode::EucJp : KanjiCode::ShiftJis;
}

// Returns a count of bytes, not characters. The full-width blank is 81 40 in Shift-JIS and E3 80
// 80 in UTF-8, so the encoding must be known to skip it; for other codes just blanks and tabs are
// skipped.
std::size_t StrSkipLeadingBlanks(std::string_view s, KanjiCode code) {
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ' || s[i] == '\t') {
      ++i;
    } else if (code == KanjiCode::ShiftJis && i + 1 < s.size() && static_cast<unsigned char>(s[i]) == 0x81 &&
               static_cast<unsigned char>(s[i + 1]) == 0x40) {
      i += 2;
    } else if (code == KanjiCode::Utf8 && s.substr(i, 3) == "\xE3\x80\x80") {
      i += 3;
    } else {
      break;
    }
  }
  return i;
}

// Returns the version text and puts up to two further texts into info1 and info2, which are
// cleared first so that a failed read leaves no old values. Types without a reader of their own
// fall through to the text preview at the end.
std::string GetFileInfoColumns(const std::filesystem::path& path, std::string& info1, std::string& info2,
                               const std::function<bool(const std::string&)>& isTextExt) {
  info1.clear();
  info2.clear();
  const std::string ext = FsExtensionNoDotLower(path.string());
  const int type = GetFileType(ext, FileTypeTable::ListColumns);
  switch (type) {
    case 0: case 1: {  // native drawings
      tv::CDocSummaryProps props;
      cw::CompoundStorage root;
      if (!ReadSummary(path, &props, &root)) return {};
      if (props.GetSection(cw::kFmtidSummaryInformation)) {
        info1 = cw::Cp932ToUtf8(props.GetTitle());
        info2 = cw::Cp932ToUtf8(props.GetSubject());
      }
      // The signature is not checked here, unlike in GetTevaraFileInfo.
      return NativeLabelFromContents(root, false);
    }
    case 2: {
      PvHeaderInfo h = QuonzFileInfo(path);
      info1 = h.texts[0];
      info2 = h.texts[1];
      return h.version;
    }
    case 3: {
      PvHeaderInfo h = NuvoFileInfo(path);
      info1 = h.texts[0];
      info2 = h.texts[1];
      return h.version;
    }
    case 31: {
      PvHeaderInfo h = PocketFileInfo(path);
      info1 = h.texts[0];
      info2 = h.texts[1];
      return h.version;
    }
    case 6: {
      PvHeaderInfo h = WistanFileInfo(path);
      info1 = h.texts[0];
      info2 = h.texts[1];
      return h.version;
    }
    case 4: {  // figure texts
      std::string version;
      auto lines = HeadLines(path, 1 << 16, 256);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // A value stands on the line after its key and begins with a tab. The search ends at
        // "comment:", so a version is found only before it.
        if (lines[i] == "version:" && i + 1 < lines.size() && !lines[i + 1].empty() && lines[i + 1][0] == '\t')
          version = DisplayText(lines[i + 1].substr(1));
        if (lines[i] == "comment:") {
          if (i + 1 < lines.size() && !lines[i + 1].empty() && lines[i + 1][0] == '\t')
            info1 = DisplayText(lines[i + 1].substr(1));
          break;
        }
      }
      return version;
    }
    case 5: {  // parametric parts
      for (const std::string& l : HeadLines(path, 1 << 16, 256)) {
        // The closing brace ends the search, so a '!' line behind it is not taken as the comment.
        if (l == "}") break;
        if (!l.empty() && l[0] == '!') {
          info1 = DisplayText(l.substr(1));
          break;
        }
      }
      return {};
    }
    case 7: case 8: {
      std::uint32_t version = 0;
      std::string memo;
      bool ok = ReadJwwHead(path, &version, &memo);
      // A version that was read counts even when the memo behind it could not be.
      if (version == 0 && !ok) return {};
      char buf[32];
      // The number is the version times 100: 351 gives "3.51" and 700 gives "7.00".
      std::snprintf(buf, sizeof buf, "%u.%02u", version / 100, version % 100);
      if (ok) {
        std::size_t crlf = memo.find("\r\n");
        info1 = DisplayText(memo.substr(0, crlf));
        // The first line of the memo goes to info1, and the whole remainder, with any further line
        // breaks, to info2.
        if (crlf != std::string::npos) info2 = DisplayText(memo.substr(crlf + 2));
      }
      return buf;
    }
    case 9: {
      auto h = ReadHead(path, 200);
      if (h.size() < 200 || std::memcmp(h.data(), "jw_cad(c)data", 13) != 0) return {};
      // Two fields of 32 bytes, at 40 and 72, each cut at its first zero byte.
      std::string a(reinterpret_cast<const char*>(&h[40]), 32);
      if (auto z = a.find('\0'); z != std::string::npos) a.resize(z);
      std::string b(reinterpret_cast<const char*>(&h[72]), 32);
      if (auto z = b.find('\0'); z != std::string::npos) b.resize(z);
      info1 = DisplayText(a);
      info2 = DisplayText(b);
      return {};
    }
    case 11: {
      auto h = ReadHead(path, 22);
      // The binary form is recognised by its 22-byte sentinel, whose closing zero byte is why the
      // length is spelled out; "B" then stands in place of a version.
      if (h.size() == 22 && std::memcmp(h.data(), "AutoCAD Binary DXF\r\n\x1a\0", 22) == 0) return "B";
      auto lines = HeadLines(path, 1 << 14, 4096);
      std::string version;
      // DXF text alternates a group code line and a value line, so the loop steps by two through
      // at most eleven pairs. Group 1 near the start carries the version, and 999 is a comment.
      for (std::size_t i = 0; i + 1 < lines.size() && i < 22; i += 2) {
        std::string code = TrimBlanks(lines[i]);
        if (code == "1") version = DisplayText(TrimBlanks(lines[i + 1]));
        else if (code == "999") info1 = DisplayText(TrimBlanks(lines[i + 1]));
      }
      return version;
    }
    case 12: {
      auto h = ReadHead(path, 6);
      if (h.size() == 6 && h[0] == 'A' && h[1] == 'C') return std::string(h.begin(), h.end());
      return {};
    }
    case 14: case 15: {
      std::string who, system;
      std::string v = PvSxfFileInfo(path, &who, &system);
      info1 = who;
      info2 = system;
      return v;
    }
    case 16: info1 = GetBmpImageSize(path, " "); return {};
    case 19: info1 = GetGifImageSize(path, " "); return {};
    case 20: info1 = GetTiffImageSize(path, " "); return {};
    case 23: info1 = GetPngImageSize(path, " "); return {};
    case 17: case 18: {
      std::vector<std::string> a, b;
      std::string v = ReadExifInfo(path, a, b, false);
      // The dimensions stored in the Exif data are preferred; the JPEG header is read when there
      // are none.
      info1 = a.empty() ? GetJpegImageSize(path, " ") : a.front();
      if (!b.empty()) info2 = b.front();
      return v;
    }
    case 24: case 25: case 26: {
      tv::CDocSummaryProps props;
      if (ReadSummary(path, &props, nullptr) && props.GetSection(cw::kFmtidSummaryInformation)) {
        info1 = cw::Cp932ToUtf8(props.GetTitle());
        info2 = cw::Cp932ToUtf8(props.GetSubject());
      }
      return {};
    }
    case 27: return GetPdfVersion(path);
    case 29: case 30: return {};  // no version resources on this system
    default: break;
  }
  // An empty function object is allowed and means no text preview; calling it would throw.
  if (!isTextExt || !isTextExt(ext)) return {};
  for (const std::string& raw : HeadLines(path, 1 << 16, 1 << 16)) {
    if (raw.empty()) continue;
    KanjiCode code = StrDetectKanjiCode(raw);
    // The encoding is judged line by line. A line in another encoding drops what was gathered so
    // far, so no half-readable preview is shown.
    if (code != KanjiCode::Ascii && code != KanjiCode::ShiftJis && code != KanjiCode::Utf8) {
      info1.clear();
      info2.clear();
      break;
    }
    std::string line = raw.substr(StrSkipLeadingBlanks(raw, code));
    // Lines of nothing but blanks are passed over, so the two columns get the first two lines with
    // content.
    if (line.empty()) continue;
    std::string t = code == KanjiCode::ShiftJis ? cw::Cp932ToUtf8(line) : line;
    if (info1.empty()) {
      info1 = t;
    } else {
      info2 = t;
      break;
    }
  }
  return {};
}

}  // namespace lm

namespace lm {
namespace {

std::string LocalTimeText(std::int64_t t) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  // localtime_r fills the caller's struct, so threads do not share the static buffer of localtime.
  localtime_r(&tt, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace

std::vector<PropertyRow> FileProperties(const std::filesystem::path& path) {
  std::vector<PropertyRow> rows;
  auto add = [&rows](const char* label, std::string value) { rows.push_back({label, std::move(value)}); };
  struct statx sx {};
  std::uint64_t size = 0;
  // statx is used because plain stat has no creation time.
  bool ok = statx(AT_FDCWD, path.c_str(), 0, STATX_SIZE | STATX_MTIME | STATX_BTIME, &sx) == 0;
  if (ok) size = sx.stx_size;
  add("保存場所", path.parent_path().string());
  // A failed query and an empty file both leave size 0; the three rows are then still added, with
  // empty values.
  if (size != 0) {
    std::string digits = std::to_string(size), sep;
    for (std::size_t i = 0; i < digits.size(); ++i) {
      // A comma goes in where the digits left are a multiple of three: 1234567 gets one with 6
      // left and one with 3 left, giving "1,234,567".
      if (i > 0 && (digits.size() - i) % 3 == 0) sep += ',';
      sep += digits[i];
    }
    add("サイズ", sep + " Bytes");
    // Not every file system records a creation time; the returned mask tells whether the field was
    // filled.
    add("作成日時", (sx.stx_mask & STATX_BTIME) ? LocalTimeText(sx.stx_btime.tv_sec) : std::string());
    add("更新日時", LocalTimeText(sx.stx_mtime.tv_sec));
  } else {
    add("サイズ", "");
    add("作成日時", "");
    add("更新日時", "");
  }
  const std::string ext = FsExtensionNoDotLower(path.string());
  const int type = GetFileType(ext, FileTypeTable::Information);
  std::string i1, i2;
  switch (type) {
    case 0: case 1: case 31: {
      std::array<std::string, 5> f;
      std::string v = GetTevaraFileInfo(path, f, true, 5);
      add("バージョン", v);
      add("表題", f[0]);
      add("副題", f[1]);
      add("作成者", f[2]);
      add("キーワード", f[3]);
      add("説明", f[4]);
      std::array<std::string, 5> d;
      // A second call is needed because one call fills one layout. In this one d[0] is the
      // creation date and d[3] the last print.
      GetTevaraFileInfo(path, d, false, 5);
      add("図面作成日時", d[0]);
      add("最終印刷日時", d[3]);
      break;
    }
    case 7: case 8: {
      // The empty last argument switches off the text preview.
      std::string v = GetFileInfoColumns(path, i1, i2, {});
      add("バージョン", v);
      if (type == 7) {
        add("表題", i1);
        add("副題", i2);
      }
      break;
    }
    case 9:
      GetFileInfoColumns(path, i1, i2, {});
      add("表題", i1);
      add("副題", i2);
      break;
    case 11: {
      std::string v = GetFileInfoColumns(path, i1, i2, {});
      add("バージョン", v);
      add("表題", i1);
      break;
    }
    case 12: {
      std::string v = GetFileInfoColumns(path, i1, i2, {});
      add("バージョン", DwgReleaseText(v));
      break;
    }
    case 14: case 15: {
      std::string v = GetFileInfoColumns(path, i1, i2, {});
      add("バージョン", v);
      add("作成者", i1);
      add("Application", i2);
      break;
    }
    case 2: case 3: case 4: case 5: case 6: case 32: {
      std::string v = GetFileInfoColumns(path, i1, i2, {});
      // These types get a row only for what was found, while the cases above add their rows even
      // when empty.
      if (!v.empty()) add("バージョン", v);
      if (!i1.empty()) add("表題", i1);
      if (!i2.empty()) add("副題", i2);
      break;
    }
    case 16: case 17: case 18: case 19: case 20: case 23: {
      std::string s = type == 16   ? GetBmpImageSize(path, " ")
                      : type == 19 ? GetGifImageSize(path, " ")
                      : type == 20 ? GetTiffImageSize(path, " ")
                      : type == 23 ? GetPngImageSize(path, " ")
                                   : GetJpegImageSize(path, " ");
      if (!s.empty()) add("画像サイズ", s);
      if (type == 17 || type == 18) {
        std::vector<std::string> labels, values;
        ReadExifInfo(path, labels, values, true);
        // Detailed mode adds labels and values in step, so equal indexes belong together.
        for (std::size_t k = 0; k < labels.size() && k < values.size(); ++k)
          rows.push_back({labels[k], values[k]});
      }
      break;
    }
    case 24: case 25: case 26: {
      tv::CDocSummaryProps props;
      if (ReadSummary(path, &props, nullptr) && props.GetSection(cw::kFmtidSummaryInformation)) {
        add("表題", cw::Cp932ToUtf8(props.GetTitle()));
        add("副題", cw::Cp932ToUtf8(props.GetSubject()));
        add("作成者", cw::Cp932ToUtf8(props.GetAuthor()));
        add("キーワード", cw::Cp932ToUtf8(props.GetKeywords()));
        add("説明", cw::Cp932ToUtf8(props.GetComments()));
      }
      break;
    }
    case 27: add("バージョン", GetPdfVersion(path)); break;
    default: break;
  }
  return rows;
}

}  // namespace lm
