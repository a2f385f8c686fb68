// The content stream's pieces packed by igzip and joined into one zlib
// stream: zlib (the judge of what a PDF reader inflates) must give back
// exactly the pieces' text one after the other, whatever the pieces hold.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cad/output/pdf/pdf_deflate.h"

namespace {

std::uint64_t NextRandom(std::uint64_t& seed) {
  seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
  return seed >> 11;
}

// Drawing operators: numbers, as the page's content stream has them.
std::string Operators(std::size_t bytes, std::uint64_t seed) {
  std::string s;
  while (s.size() < bytes) {
    s += std::to_string(NextRandom(seed) % 300000 / 100.0).substr(0, 7) + " " +
         std::to_string(NextRandom(seed) % 2000) + ".5 m " + std::to_string(NextRandom(seed) % 900) +
         " 12.25 l S\r\n";
    if (NextRandom(seed) % 13 == 0) s += "0.2401 w\r\n[6 3] 0 d\r\n";
  }
  s.resize(bytes);
  return s;
}

std::string Noise(std::size_t bytes, std::uint64_t seed) {
  std::string s(bytes, '\0');
  for (char& c : s) c = static_cast<char>(NextRandom(seed) & 0xFF);
  return s;
}

// The pieces packed and joined behind a zlib header, the Adler-32 of the
// whole text after them.
std::string Join(const std::vector<std::string>& pieces, int level) {
  tv::PdfPieceDeflater deflater(level);
  EXPECT_TRUE(deflater.Ready());
  std::string out = "\x78\x01";
  uLong adler = adler32(0, nullptr, 0);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string& p = pieces[i];
    std::vector<std::uint8_t> buf(deflater.Bound(p.size()));
    const std::size_t n =
        deflater.Pack(p.data(), p.size(), i + 1 == pieces.size(), buf.data(), buf.size());
    EXPECT_GT(n, 0u) << "piece " << i;
    out.append(reinterpret_cast<const char*>(buf.data()), n);
    adler = adler32_z(adler, reinterpret_cast<const Bytef*>(p.data()), p.size());
  }
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xFF);
  return out;
}

std::string Inflate(const std::string& packed, std::size_t expected, int* status) {
  std::string back(expected + 64, '\0');
  uLongf size = static_cast<uLongf>(back.size());
  *status = uncompress(reinterpret_cast<Bytef*>(back.data()), &size,
                       reinterpret_cast<const Bytef*>(packed.data()),
                       static_cast<uLong>(packed.size()));
  back.resize(size);
  return back;
}

struct JoinCase {
  const char* name;
  std::vector<std::string> pieces;
};

std::vector<JoinCase> JoinCases() {
  std::vector<JoinCase> cases;
  // Pieces of many blocks each, as the writer cuts the page (a quarter of
  // a megabyte), then the shorter pieces of the stream's end.
  JoinCase page{"page", {}};
  for (int i = 0; i < 12; ++i) page.pieces.push_back(Operators(262144, 100 + i));
  for (int i = 0; i < 5; ++i) page.pieces.push_back(Operators(65536, 200 + i));
  page.pieces.push_back(Operators(777, 300));
  cases.push_back(page);
  // Short pieces of every length up to a few hundred bytes: their last
  // block ends at every bit of a byte.
  JoinCase shortOnes{"short pieces", {}};
  for (std::size_t n = 1; n < 400; n += 7) shortOnes.pieces.push_back(Operators(n, n));
  cases.push_back(shortOnes);
  // Data that goes out stored as it is.
  cases.push_back({"stored", {Noise(100000, 1), Operators(5000, 2), Noise(70000, 3), Noise(10, 4)}});
  // Long runs: few, long matches.
  cases.push_back({"runs", {std::string(300000, 'a'), std::string(70000, ' ') + "1 J", "x"}});
  // Empty pieces anywhere, the last one too.
  cases.push_back({"empty", {"", Operators(1000, 5), "", "", Operators(3, 6), ""}});
  cases.push_back({"one piece", {Operators(500000, 7)}});
  return cases;
}

}  // namespace

TEST(PdfDeflateJoin, PiecesInflateToTheirTextOneAfterTheOther) {
  for (const JoinCase& c : JoinCases()) {
    std::string text;
    for (const std::string& p : c.pieces) text += p;
    for (int level : {1, 6}) {
      const std::string packed = Join(c.pieces, level);
      int status = 0;
      const std::string back = Inflate(packed, text.size(), &status);
      EXPECT_EQ(Z_OK, status) << c.name << " level " << level;
      EXPECT_TRUE(back == text) << c.name << " level " << level << ": " << back.size() << " of "
                                << text.size();
    }
  }
}

// A piece gives the same bytes whatever the deflater packed before it: the
// writer's threads each keep one and take the pieces in any order.
TEST(PdfDeflateJoin, APieceGivesTheSameBytesAfterAnyOther) {
  const std::string piece = Operators(262144, 11);
  auto pack = [&](tv::PdfPieceDeflater& d, const std::string& text, bool last) {
    std::vector<std::uint8_t> buf(tv::PdfPieceDeflater::Bound(text.size()));
    buf.resize(d.Pack(text.data(), text.size(), last, buf.data(), buf.size()));
    return buf;
  };
  for (bool last : {false, true}) {
    tv::PdfPieceDeflater fresh(1);
    const std::vector<std::uint8_t> alone = pack(fresh, piece, last);
    ASSERT_FALSE(alone.empty());
    tv::PdfPieceDeflater used(1);
    pack(used, Noise(70000, 12), false);
    pack(used, Operators(262144, 13), true);
    EXPECT_TRUE(pack(used, piece, last) == alone) << "last " << last;
  }
}
