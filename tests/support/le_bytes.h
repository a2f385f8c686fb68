// Builds little-endian byte images field by field, for tests that make
// binary files of the siblings' formats by hand.
#ifndef CW_TESTS_SUPPORT_LE_BYTES_H
#define CW_TESTS_SUPPORT_LE_BYTES_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace cwtest {

struct LeBytes {
  std::vector<std::uint8_t> b;
  LeBytes& raw(const char* s, std::size_t n) {
    const std::size_t at = b.size();
    b.resize(at + n);
    if (n > 0) std::memcpy(b.data() + at, s, n);
    return *this;
  }
  LeBytes& u8(int v) {
    b.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  LeBytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  LeBytes& i32(std::int32_t v) { return u16(v & 0xFFFF).u16((v >> 16) & 0xFFFF); }
  LeBytes& f32(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    return i32(static_cast<std::int32_t>(v));
  }
  // A length byte, then the bytes.
  LeBytes& str(const std::string& s) {
    u8(static_cast<int>(s.size()));
    return raw(s.data(), s.size());
  }
};

}  // namespace cwtest

#endif
