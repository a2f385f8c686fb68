/*
 * Encodes DXF groups as text or binary bytes and passes them to a sink in large blocks. Str, Real
 * and Int first call Code and then append the value to one shared buffer, so groups must be issued
 * in file order, with the sentinel before them. The buffer goes out once a finished value brings
 * it to the threshold; what remains at the end needs an explicit Flush. Once the sink refuses a
 * block, the failure sticks and later bytes are dropped.
 */
#include "cad/formats/dxf/dxf_write_groups.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

#include "cad/model/meas_format.h"

namespace tv {

const char kDxfBinarySentinel[kDxfBinarySentinelSize] = {
    'A', 'u', 't', 'o', 'C', 'A', 'D', ' ', 'B', 'i', 'n', 'a', 'r', 'y', ' ', 'D', 'X', 'F', '\r',
    '\n', '\x1a', '\0'};

namespace {

constexpr std::size_t kFlushAt = 1u << 20;

int ClampDecimals(int n) { return n < 0 ? 0 : (n > 16 ? 16 : n); }

// Right-aligned in `width` characters (as "%*d").
void AppendPadded(std::string& out, std::int64_t v, int width) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, v);
  const int len = static_cast<int>(r.ptr - digits);
  for (int i = len; i < width; ++i) out += ' ';
  out.append(digits, static_cast<std::size_t>(len));
}

template <class T>
void AppendLittleEndian(std::string& out, T v) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
  }
  out.append(reinterpret_cast<const char*>(b), sizeof(T));
}

}  // namespace

// The buffer holds the longest finite double: a sign, 309 digits, the point and 16 decimals.
// Rounding can leave a lone sign: -0.001 with 2 places prints as "-0.00", is trimmed to "-0" and
// becomes "0".
std::string DxfFormatReal(double value, int decimals) {
  const int n = ClampDecimals(decimals);
  if (!std::isfinite(value)) return "0";
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, n);
  if (r.ec != std::errc()) return "0";
  std::string s(buf, r.ptr);
  MeasTrimZeros(s);
  if (s == "-0") s = "0";
  return s;
}

DxfGroupWriter::DxfGroupWriter(const DxfByteSink& sink, bool binary, int decimals)
    : sink_(sink), binary_(binary), decimals_(ClampDecimals(decimals)) {
  buf_.reserve(kFlushAt + 4096);
}

// Hands nothing to the sink: bytes not flushed by now are lost.
DxfGroupWriter::~DxfGroupWriter() = default;

void DxfGroupWriter::Put(const char* p, std::size_t n) {
  buf_.append(p, n);
  if (buf_.size() >= kFlushAt) Flush();
}

// An empty sink counts as a refusal. The buffer is cleared on failure too, so it does not grow
// while the caller runs on, and total_ counts accepted bytes only.
bool DxfGroupWriter::Flush() {
  if (failed_) {
    buf_.clear();
    return false;
  }
  if (!buf_.empty()) {
    if (!sink_ || !sink_(buf_.data(), buf_.size())) failed_ = true;
    else total_ += buf_.size();
    buf_.clear();
  }
  return !failed_;
}

void DxfGroupWriter::Line(std::string_view s) {
  buf_.append(s);
  buf_ += "\r\n";
  if (buf_.size() >= kFlushAt) Flush();
}

void DxfGroupWriter::Sentinel() {
  if (binary_) Put(kDxfBinarySentinel, kDxfBinarySentinelSize);
}

// Code 255 already takes the long form, because its single byte would be the escape itself. Code
// 1000 becomes FF E8 03; in text, code 62 becomes " 62".
void DxfGroupWriter::Code(int code) {
  if (binary_) {
    if (code >= 0 && code < 255) {
      buf_ += static_cast<char>(code);
    } else {
      buf_ += '\xff';
      AppendLittleEndian(buf_, static_cast<std::int16_t>(code));
    }
    return;
  }
  AppendPadded(buf_, code, 3);
  buf_ += "\r\n";
}

void DxfGroupWriter::Str(int code, std::string_view text) {
  Code(code);
  // A value never holds a line end or (binary) a NUL: those bytes become
  // blanks so that the groups after it stay in step.
  const std::size_t at = buf_.size();
  buf_.append(text);
  for (std::size_t i = at; i < buf_.size(); ++i)
    if (buf_[i] == '\r' || buf_[i] == '\n' || buf_[i] == '\0') buf_[i] = ' ';
  if (binary_) buf_ += '\0';
  else buf_ += "\r\n";
  if (buf_.size() >= kFlushAt) Flush();
}

void DxfGroupWriter::Real(int code, double value) {
  Code(code);
  if (binary_) {
    // Infinity and NaN become 0, as in the text form.
    AppendLittleEndian(buf_, std::isfinite(value) ? value : 0.0);
    if (buf_.size() >= kFlushAt) Flush();
    return;
  }
  Line(DxfFormatReal(value, decimals_));
}

void DxfGroupWriter::Int(int code, std::int32_t value) {
  Code(code);
  if (binary_) {
    if (code >= 90) AppendLittleEndian(buf_, value);
    else AppendLittleEndian(buf_, static_cast<std::int16_t>(value));
    if (buf_.size() >= kFlushAt) Flush();
    return;
  }
  AppendPadded(buf_, value, 6);
  buf_ += "\r\n";
  if (buf_.size() >= kFlushAt) Flush();
}

}  // namespace tv
