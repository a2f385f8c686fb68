#pragma once
// The shortest text of a real as std::to_chars gives it (the fixed or the
// scientific form, whichever is shorter, fixed on a tie), with a quick way
// for whole numbers, which most coordinates of a drawing are.  Used by the
// SXF writers, whose files must stay byte for byte what to_chars makes.
#include <charconv>
#include <cmath>
#include <cstdint>

namespace tv::sxf {

// Writes v into [first, last) (at least 32 bytes); the end.
inline char* ShortestReal(char* first, char* last, double v) {
  if (std::fabs(v) < 1e15 && v != 0 && v == static_cast<double>(static_cast<std::int64_t>(v))) {
    const std::int64_t n = static_cast<std::int64_t>(v);
    std::uint64_t m = n < 0 ? static_cast<std::uint64_t>(-n) : static_cast<std::uint64_t>(n);
    int digits = 0, zeros = 0;
    bool inZeros = true;
    for (std::uint64_t k = m; k; k /= 10) {
      ++digits;
      if (inZeros && k % 10 == 0) ++zeros;
      else inZeros = false;
    }
    // "d.ddde+XX": the kept digits, the point when more than one, "e+"
    // and an exponent of two digits (below 1e15).
    const int kept = digits - zeros;
    const int scientific = kept + (kept > 1 ? 1 : 0) + 4;
    if (scientific >= digits) return std::to_chars(first, last, n).ptr;
  }
  return std::to_chars(first, last, v).ptr;
}

}  // namespace tv::sxf
