#pragma once
// Builds ".qnz" check-overlay images field by field for the reader's tests.
#include <cstdint>
#include <string>
#include <vector>

namespace tvtest {

// Builds a ".qnz" image field by field.
struct Qnz {
  std::vector<std::uint8_t> b;
  void Bytes(const void* p, std::size_t n) {
    const auto* c = static_cast<const std::uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  }
  void U8(int v) { b.push_back(static_cast<std::uint8_t>(v)); }
  void I32(std::int32_t v) { Bytes(&v, 4); }
  void U64(std::uint64_t v) { Bytes(&v, 8); }
  void F64(double v) { Bytes(&v, 8); }
  void Str(const std::string& s) {  // short strings only
    U8(static_cast<int>(s.size()));
    Bytes(s.data(), s.size());
  }
  void Zeros(std::size_t n) { b.insert(b.end(), n, 0); }
};

struct Line {
  double width;
  int start, end;
  double x1, y1, x2, y2;
};

inline Qnz Header(int major, int minor, const std::string& drawing, int needMajor = 7,
           int needMinor = 5) {
  Qnz q;
  q.Bytes("Calderwyn(c)Quonz", 17);
  q.U8(major);
  q.U8(minor);
  q.U8(needMajor);
  q.U8(needMinor);
  q.Str("title");
  q.Str("sub");
  q.Str("author");
  q.Str("checker");
  q.I32(12);
  q.U64(0);
  q.U64(0);
  q.Zeros(8);
  q.Str(drawing);
  q.Zeros(150);
  return q;
}

// A 1.0 file with two lines, a polyline, a circle and two texts.
inline Qnz Sample(const std::string& drawing) {
  Qnz q = Header(1, 0, drawing);
  const Line lines[] = {{2.0, 1, 1, 0, 0, 100, 0}, {1.0, 0, 1, 0, 10, 0, 90}};
  q.I32(2);
  for (const Line& l : lines) {
    q.F64(l.width);
    q.U8(l.start);
    q.U8(l.end);
    for (double v : {l.x1, l.y1, l.x2, l.y2}) q.F64(v);
  }
  q.I32(1);
  q.F64(1.8);
  q.U8(1);
  q.U8(0);
  q.I32(3);
  for (double v : {0.0, 0.0, 50.0, 50.0, 200.0, -20.0}) q.F64(v);
  q.I32(1);
  q.F64(1.0);
  for (double v : {10.0, 10.0, 5.0, 0.0, 360.0}) q.F64(v);
  q.I32(2);
  q.U8(0);
  q.U8(0);
  for (double v : {30.0, 40.0, 0.0}) q.F64(v);
  q.I32(3);
  q.Bytes("abc", 3);  // no NUL in the file
  q.U8(6);
  q.U8(24);
  for (double v : {0.0, 0.0, 90.0}) q.F64(v);
  q.I32(0);
  q.I32(0);
  return q;
}

inline Qnz Empty(const std::string& drawing) {
  Qnz q = Header(1, 0, drawing);
  for (int i = 0; i < 5; ++i) q.I32(0);
  return q;
}

}  // namespace tvtest
