/*
 * Builds the bytes of a drawing or a symbol in memory, so that tests can feed the reader without a
 * file. The entity methods append fixed-size entries to separate blocks and raise the matching
 * count; Build() then writes the header records, tables, blocks and names in file order. Strings
 * are not added along with a text: the caller fills the pool and sets its end, or lists a symbol's
 * strings. Nothing checks that these agree, which lets a test state a contradictory file.
 */
#pragma once
// Hand-built JWC drawings and JWK symbols from the published layout (not
// through the program's writer): records, body blocks and names, each
// settable on its own so that a test can state exactly the bytes it reads.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace jwctest {

class Bytes {
 public:
  std::vector<std::uint8_t> v;
  void U8(unsigned b) { v.push_back(static_cast<std::uint8_t>(b)); }
  // Low byte first; bits above the sixteenth are dropped.
  void U16(unsigned w) {
    U8(w & 0xFF);
    U8(w >> 8);
  }
  void U32(std::uint32_t d) {
    U16(d & 0xFFFF);
    U16(d >> 16);
  }
  void F(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    U32(u);
  }
  void Str(const std::string& s) { v.insert(v.end(), s.begin(), s.end()); }
  void Fill(std::uint8_t b, std::size_t n) { v.insert(v.end(), n, b); }
};

// A 200-byte record: the text, a zero byte, blanks, a line feed.
inline void Record(Bytes& b, const std::string& text) {
  // The text may be 198 bytes at most: its zero must fall before byte 199, which the line feed
  // takes.
  std::string r(200, ' ');
  std::memcpy(r.data(), text.data(), text.size());
  r[text.size()] = '\0';
  r[199] = '\n';
  b.Str(r);
}

struct Drawing {
  // Stored at byte 22 of the first record. An 'f' makes Build() write floatScales (64 bytes) in
  // place of wordScales (32 bytes), which moves everything behind them.
  char mark = '.';
  std::string title, subject;
  int nl = 0, nc = 0, nt = 0, np = 0;
  // Fields 10 on of record 2 ("%lf,%d,%d," and the rest).
  std::string scaleAndRest = "1.0,0,3,2,1,0,0,5,10,0,0,0,0,1,2,3,5,5,0,0,0,420";
  std::string record3 = "7,1,2,3,0,1,2,3,0,2,0.0";
  std::string record4;  // empty: the pool's pointers from poolStart/poolEnd
  // Written as high and low hex words: an end of 25 becomes "0000:0019".
  std::uint32_t poolStart = 0, poolEnd = 0;
  std::uint16_t kindPens[10] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5};
  // Build() writes this table three times, the third time divided by ten in whole numbers, so 25
  // becomes 2.
  std::uint16_t kindTenths[10] = {20, 25, 30, 35, 40, 50, 60, 70, 80, 100};
  std::vector<float> floatScales = std::vector<float>(16, 100.0f);
  std::vector<std::int16_t> wordScales = std::vector<std::int16_t>(16, 100);
  // Group editable flags are at 0, layer editable flags at 16, group shown flags at 272 and layer
  // shown flags at 288. A layer's place within its part is group * 16 + layer.
  std::vector<std::uint8_t> flags = std::vector<std::uint8_t>(560, 1);
  Bytes lines, circles, texts, pool, points;
  std::vector<std::string> layerNames = std::vector<std::string>(256);
  std::vector<std::string> groupNames = std::vector<std::string>(16);

  void Line(float x1, float y1, float x2, float y2, int style, int pen, int layer) {
    lines.F(x1), lines.F(y1), lines.F(x2), lines.F(y2);
    lines.U8(style), lines.U8(pen), lines.U8(layer), lines.Fill(0, 3);
    ++nl;
  }
  // Takes 32 bytes. Angles are degrees times 65536, so 90 is stored as 5898240; they must not be
  // negative, since the conversion is to an unsigned type. A flat of 10000 is a round circle.
  void Circle(float cx, float cy, float r, int flat, double start, double end, double tilt,
              int style = 1, int pen = 1, int layer = 0) {
    circles.F(cx), circles.F(cy), circles.F(r), circles.U16(flat);
    circles.U32(static_cast<std::uint32_t>(start * 65536)), circles.U32(static_cast<std::uint32_t>(end * 65536));
    circles.U32(static_cast<std::uint32_t>(tilt * 65536));
    circles.U8(style), circles.U8(pen), circles.U8(layer), circles.Fill(0, 3);
    ++nc;
  }
  // Takes 24 bytes and stores the offset alone, not the string.
  void Text(float x1, float y1, float x2, float y2, std::uint32_t offset, int kind, int layer = 0,
            int flags = 0) {
    texts.F(x1), texts.F(y1), texts.F(x2), texts.F(y2), texts.U32(offset);
    texts.U8(kind), texts.U8(layer), texts.U8(flags), texts.U8(0);
    ++nt;
  }
  void Point(float x, float y, int layer, int pen) {
    points.F(x), points.F(y), points.U8(layer), points.U8(pen), points.Fill(0, 2);
    ++np;
  }

  std::vector<std::uint8_t> Build() const {
    Bytes b;
    std::string r1 = "jw_cad(c)data.......a...m...............";
    r1[22] = mark;
    std::string rec(200, ' ');
    std::memcpy(rec.data(), r1.data(), r1.size());
    std::memset(rec.data() + 40, 0, 64);
    // The title has 32 bytes before the subject begins at 72; a longer one would be overwritten
    // there.
    std::memcpy(rec.data() + 40, title.data(), title.size());
    std::memcpy(rec.data() + 72, subject.data(), subject.size());
    rec[199] = '\n';
    b.Str(rec);
    Record(b, std::to_string(nl) + "," + std::to_string(nc) + "," + std::to_string(nt) + "," +
                  std::to_string(np) + ",0,1,1,1,1," + scaleAndRest);
    Record(b, record3);
    auto hex = [](unsigned v) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%04x", v);
      return std::string(buf);
    };
    Record(b, record4.empty() ? hex(poolStart >> 16) + ":" + hex(poolStart & 0xFFFF) + "," +
                                    hex(poolEnd >> 16) + ":" + hex(poolEnd & 0xFFFF)
                              : record4);
    // Brings the file to byte 1709, where the pen and size tables start. They take 88 bytes, so
    // the scales start at 1797.
    b.Fill(0, 909);
    b.U16(0);
    for (auto p : kindPens) b.U16(p);
    for (int a = 0; a < 3; ++a) {
      // An unused word comes first in each table, so kind 1 is at index 1.
      b.U16(0);
      for (auto t : kindTenths) b.U16(a == 2 ? t / 10 : t);
    }
    if (mark == 'f')
      for (float s : floatScales) b.F(s);
    else
      for (std::int16_t s : wordScales) b.U16(static_cast<std::uint16_t>(s));
    b.v.insert(b.v.end(), flags.begin(), flags.end());
    for (const Bytes* block : {&lines, &circles, &texts, &pool, &points})
      b.v.insert(b.v.end(), block->v.begin(), block->v.end());
    for (const auto& n : layerNames) {
      std::string f(8, '\0');
      // Longer names are clipped, and a name of exactly eight bytes has no closing zero.
      std::memcpy(f.data(), n.data(), std::min<std::size_t>(8, n.size()));
      b.Str(f);
    }
    for (const auto& n : groupNames) {
      std::string f(16, '\0');
      std::memcpy(f.data(), n.data(), std::min<std::size_t>(16, n.size()));
      b.Str(f);
    }
    return b.v;
  }
};

// A JWK symbol: two records, from byte 400 lines, circles, points, texts,
// then the texts' strings one after another.
struct Symbol {
  Drawing d;  // its blocks are reused
  double scale = 50;
  std::vector<std::string> strings;
  std::vector<std::uint8_t> Build() const {
    Bytes b;
    Record(b, "jw_cad(c)sym");
    // Points are counted before texts here, the reverse of a drawing's record, and the blocks
    // below follow the same order.
    Record(b, std::to_string(d.nl) + "," + std::to_string(d.nc) + "," + std::to_string(d.np) + "," +
                  std::to_string(d.nt) + ",0,0,0,0," + std::to_string(scale));
    for (const Bytes* block : {&d.lines, &d.circles, &d.points, &d.texts})
      b.v.insert(b.v.end(), block->v.begin(), block->v.end());
    for (const auto& s : strings) {
      b.Str(s);
      b.U8(0);
    }
    return b.v;
  }
};

}  // namespace jwctest
