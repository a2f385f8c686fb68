#pragma once
// The group encoder of the DXF writer.  Text: the code as "%3d" on one line
// and the value on the next (integers "%6d", reals fixed-point with N
// decimals, trailing zeros and then a trailing point removed when N > 0),
// lines ending in CR LF.  Binary: the 22-byte sentinel, then per group the
// code as one byte (codes of 255 and more: 0xFF and the code as 16 bits,
// little-endian) and the value: a text with its NUL, a real as 8 bytes
// IEEE little-endian, an integer as 16 bits below code 90 and 32 bits from
// 90 on.  Bytes are gathered in a buffer and handed to the sink in blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cad/formats/dxf/dxf_write.h"

namespace tv {

// "AutoCAD Binary DXF" CR LF SUB NUL.
inline constexpr std::size_t kDxfBinarySentinelSize = 22;
extern const char kDxfBinarySentinel[kDxfBinarySentinelSize];

// A real as the text writer prints it with `decimals` places (0..16;
// outside: clamped).  A value that prints as minus zero gives "0"; a value
// that is not finite gives "0".
std::string DxfFormatReal(double value, int decimals);

class DxfGroupWriter {
 public:
  DxfGroupWriter(const DxfByteSink& sink, bool binary, int decimals);
  ~DxfGroupWriter();
  DxfGroupWriter(const DxfGroupWriter&) = delete;
  DxfGroupWriter& operator=(const DxfGroupWriter&) = delete;

  bool Binary() const { return binary_; }
  int Decimals() const { return decimals_; }

  void Sentinel();
  void Str(int code, std::string_view text);
  void Real(int code, double value);
  void Int(int code, std::int32_t value);
  // The text of a real as this writer prints it (text output).
  std::string RealText(double value) const { return DxfFormatReal(value, decimals_); }

  // Hands the buffered bytes to the sink; false once the sink refused.
  bool Flush();
  bool Failed() const { return failed_; }
  std::uint64_t BytesWritten() const { return total_; }

 private:
  void Code(int code);
  void Put(const char* p, std::size_t n);
  void Line(std::string_view s);

  DxfByteSink sink_;
  bool binary_;
  int decimals_;
  bool failed_ = false;
  std::uint64_t total_ = 0;
  std::string buf_;
};

}  // namespace tv
