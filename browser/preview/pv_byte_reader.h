#pragma once
// Little-endian reads over bytes in memory that throw PvReadError instead of
// reading past the end.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace lm {

struct PvReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class PvByteReader {
 public:
  PvByteReader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

  std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }
  void Need(std::size_t n) const {
    if (n > Left()) throw PvReadError("end of data");
  }
  void Skip(std::size_t n) {
    Need(n);
    p_ += n;
  }
  std::uint8_t U8() {
    Need(1);
    return *p_++;
  }
  std::uint16_t U16() {
    Need(2);
    std::uint16_t v = static_cast<std::uint16_t>(p_[0] | (p_[1] << 8));
    p_ += 2;
    return v;
  }
  std::uint32_t U32() {
    Need(4);
    std::uint32_t v = static_cast<std::uint32_t>(p_[0]) | (static_cast<std::uint32_t>(p_[1]) << 8) |
                      (static_cast<std::uint32_t>(p_[2]) << 16) |
                      (static_cast<std::uint32_t>(p_[3]) << 24);
    p_ += 4;
    return v;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  double F64() {
    Need(8);
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p_[i];
    p_ += 8;
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  }
  float F32() {
    const std::uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  // The class library's string: a byte length below 0xFF, else 0xFF and a
  // 16-bit length below 0xFFFF, else 0xFFFF and a 32-bit length.  A 16-bit
  // character string (after the 0xFFFE mark) keeps the low bytes.
  std::string CStr() {
    std::uint32_t n = U8();
    bool wide = false;
    if (n == 0xFF) {
      n = U16();
      if (n == 0xFFFE) {
        wide = true;
        n = U8();
        if (n == 0xFF) {
          n = U16();
          if (n == 0xFFFF) n = U32();
        }
      } else if (n == 0xFFFF) {
        n = U32();
      }
    }
    if (!wide) return Bytes(n);
    Need(static_cast<std::size_t>(n) * 2);
    std::string s;
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint16_t c = U16();
      s += static_cast<char>(c < 0x80 ? c : '?');
    }
    return s;
  }
  std::string Bytes(std::size_t n) {
    Need(n);
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

}  // namespace lm
