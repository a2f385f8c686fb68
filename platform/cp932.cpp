#include "platform/cp932.h"

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include <iconv.h>

namespace cw {
namespace {

// One pair of conversion descriptors per thread, opened on first use.
class Converters {
 public:
  Converters() = default;
  Converters(const Converters&) = delete;
  Converters& operator=(const Converters&) = delete;
  ~Converters() {
    if (to_utf8_ != Invalid()) iconv_close(to_utf8_);
    if (to_cp932_ != Invalid()) iconv_close(to_cp932_);
  }

  iconv_t ToUtf8() { return Get(to_utf8_, "UTF-8", "CP932"); }
  iconv_t ToCp932() { return Get(to_cp932_, "CP932", "UTF-8"); }

 private:
  static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

  static iconv_t Get(iconv_t& cd, const char* to, const char* from) {
    if (cd == Invalid()) {
      cd = iconv_open(to, from);
      if (cd == Invalid()) {
        throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
      }
    } else {
      iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    }
    return cd;
  }

  iconv_t to_utf8_ = Invalid();
  iconv_t to_cp932_ = Invalid();
};

Converters& ThreadConverters() {
  thread_local Converters converters;
  return converters;
}

// Length of the well-formed UTF-8 sequence at s[0..n), or 0 when the bytes
// there do not form one (stray continuation byte, overlong form, surrogate,
// value above U+10FFFF, or a sequence cut short).
std::size_t Utf8SequenceLength(const unsigned char* s, std::size_t n) {
  if (n == 0) return 0;
  const unsigned char c = s[0];
  if (c < 0x80) return 1;
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (n < len) return 0;
  if (s[1] < lo || s[1] > hi) return 0;
  for (std::size_t i = 2; i < len; ++i) {
    if (s[i] < 0x80 || s[i] > 0xBF) return 0;
  }
  return len;
}

// Runs cd over the input.  On a sequence iconv rejects, skip(in, left)
// tells how many input bytes to pass over and the replacement is appended.
template <typename SkipFn>
std::string Convert(iconv_t cd, std::string_view input, std::string_view replacement,
                    std::size_t* replaced, SkipFn skip) {
  std::string out;
  out.resize(input.size() * 3 / 2 + 16);
  std::size_t used = 0;
  std::size_t count = 0;
  char* in = const_cast<char*>(input.data());
  std::size_t in_left = input.size();

  while (in_left > 0) {
    char* out_ptr = out.data() + used;
    std::size_t out_left = out.size() - used;
    const std::size_t r = iconv(cd, &in, &in_left, &out_ptr, &out_left);
    used = out.size() - out_left;
    if (r != static_cast<std::size_t>(-1)) break;
    const int err = errno;
    if (err == E2BIG) {
      out.resize(out.size() * 2 + 16);
      continue;
    }
    // EILSEQ (not convertible here) or EINVAL (cut short at the end):
    // replace and go on after the offending bytes.
    std::size_t n = skip(reinterpret_cast<const unsigned char*>(in), in_left);
    if (n == 0 || n > in_left) n = 1;
    in += n;
    in_left -= n;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (out.size() - used < replacement.size()) out.resize(out.size() * 2 + 16);
    out.replace(used, replacement.size(), replacement);
    used += replacement.size();
    ++count;
  }
  // Flush any shift state (none for these encodings, but cheap to be exact).
  for (;;) {
    char* out_ptr = out.data() + used;
    std::size_t out_left = out.size() - used;
    const std::size_t r = iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
    used = out.size() - out_left;
    if (r != static_cast<std::size_t>(-1) || errno != E2BIG) break;
    out.resize(out.size() * 2 + 16);
  }
  out.resize(used);
  if (replaced) *replaced = count;
  return out;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932, std::size_t* replaced) {
  // A lead byte with a proper second byte is one (unassigned) character and
  // is replaced whole; a lead byte followed by anything else is replaced
  // alone and the byte after it is decoded anew.
  return Convert(ThreadConverters().ToUtf8(), cp932, kUtf8Replacement, replaced,
                 [](const unsigned char* s, std::size_t n) {
                   const bool lead =
                       (s[0] >= 0x81 && s[0] <= 0x9F) || (s[0] >= 0xE0 && s[0] <= 0xFC);
                   const bool trail = n >= 2 && s[1] >= 0x40 && s[1] <= 0xFC && s[1] != 0x7F;
                   return std::size_t{lead && trail ? 2u : 1u};
                 });
}

std::string Utf8ToCp932(std::string_view utf8, std::size_t* replaced) {
  // A well-formed character CP932 lacks is replaced whole; ill-formed input
  // byte by byte.
  return Convert(ThreadConverters().ToCp932(), utf8, std::string_view(&kCp932Replacement, 1),
                 replaced, [](const unsigned char* s, std::size_t n) {
                   const std::size_t len = Utf8SequenceLength(s, n);
                   return len == 0 ? std::size_t{1} : len;
                 });
}

}  // namespace cw
