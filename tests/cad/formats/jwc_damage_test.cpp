// Damaged JWC drawings and JWK symbols (truncated at many offsets, random
// damage, impossible counts) are refused with a message and never read
// beyond their bytes; run under ASan and UBSan too.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "cad/formats/jwc/jwc_format.h"
#include "cad/model/draw_doc.h"
#include "jwc_fixture.h"

namespace {

using tv::CDrawDoc;
using namespace tv::jwc;

JwcReadResult Read(CDrawDoc& doc, const std::vector<std::uint8_t>& bytes, JwcProgram& p,
                   int mode = kJwcReadDrawing) {
  // Text formats are dropped before the bytes are read, so that formats already in the document
  // play no part in the result.
  doc.FreeTextFormats();
  return ReadJwcBytes(doc, mode, bytes.data(), bytes.size(), p);
}

struct Env {
  // Shared by the reads of a test, so whatever a refused read leaves in it is met by the next one.
  JwcProgram program;
};

TEST(JwcRead, DamagedFilesAreRefusedWithoutHarm) {
  Env env;
  jwctest::Drawing d;
  d.mark = 'f';
  for (int i = 0; i < 20; ++i) d.Line(i, 0, i, 50, 1 + i % 8, 1 + i % 6, i);
  d.Circle(100, 100, 20, 10000, 0, 90, 0);
  d.Circle(100, 100, 20, 3000, 10, 300, 20);
  d.Text(10, 10, 50, 10, 0, 1);
  d.Text(10, 30, 50, 30, 4, 2);
  // The pool is 4 + 5 = 9 bytes with the zeros counted, which is why the second text has offset 4
  // and poolEnd is 9.
  d.pool.Str(std::string("abc") + '\0' + "defg" + '\0');
  d.poolEnd = 9;
  d.Point(3, 4, 5, 6);
  const std::vector<std::uint8_t> good = d.Build();
  {
    // The undamaged bytes must read first; otherwise the refusals below would prove nothing about
    // the damage.
    CDrawDoc doc;
    ASSERT_EQ(Read(doc, good, env.program).status, 0);
  }
  // Every truncation is refused.
  for (std::size_t n = 0; n < good.size(); n += (n < 1800 ? 37 : 5)) {
    // The copy holds n bytes and no more, so a read past the cut leaves the allocation and the
    // sanitizers can see it.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    CDrawDoc doc;
    const JwcReadResult r = Read(doc, cut, env.program);
    EXPECT_EQ(r.status, 1) << n;
    EXPECT_FALSE(r.message.empty());
  }
  // Random damage reads or is refused, never more.
  std::mt19937 rng(7);
  // The seed is fixed, so a failing round comes back on the next run. Both statuses pass because a
  // changed byte may land in a coordinate or a name, where the file stays readable.
  for (int k = 0; k < 300; ++k) {
    std::vector<std::uint8_t> bad = good;
    for (int j = 0; j < 8; ++j) bad[rng() % bad.size()] = static_cast<std::uint8_t>(rng());
    CDrawDoc doc;
    const JwcReadResult r = Read(doc, bad, env.program);
    EXPECT_TRUE(r.status == 0 || r.status == 1);
  }
  // Huge and negative counts.
  for (const std::string counts : {"2000000000,0,0,0", "0,0,0,-5", "20,2,2,99999999"}) {
    // Record 2 fills bytes 200 to 399, and only that record is replaced. In the last case the 20
    // lines, 2 circles and 2 texts are the true counts, so the point count alone is impossible.
    jwctest::Drawing h = d;
    std::vector<std::uint8_t> bad = h.Build();
    std::string rec(200, ' ');
    const std::string text = counts + ",0,1,1,1,1," + h.scaleAndRest;
    std::memcpy(rec.data(), text.data(), text.size());
    rec[text.size()] = '\0';
    rec[199] = '\n';
    std::memcpy(bad.data() + 200, rec.data(), 200);
    CDrawDoc doc;
    EXPECT_EQ(Read(doc, bad, env.program).status, 1) << counts;
  }
}

TEST(JwcRead, DamagedSymbolsAreRefusedWithoutHarm) {
  Env env;
  jwctest::Symbol s;
  for (int i = 0; i < 5; ++i) s.d.Line(i, 0, i, 5, 1, 1, 0);
  s.d.Circle(1, 1, 1, 10000, 0, 0, 0);
  s.d.Point(2, 2, 0, 1);
  s.d.Text(0, 0, 1, 0, 0, 1);
  s.d.Text(0, 1, 1, 1, 0, 1);
  s.strings = {"AB", "CD"};
  const std::vector<std::uint8_t> good = s.Build();
  {
    CDrawDoc doc;
    ASSERT_EQ(Read(doc, good, env.program, kJwcReadPart).status, 0);
  }
  // A symbol is small (400 + 110 + 32 + 12 + 48 + 6 = 608 bytes), so each length is tried. At 607
  // just the zero of the last string is gone, and that is refused too.
  for (std::size_t n = 0; n < good.size(); ++n) {
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    CDrawDoc doc;
    EXPECT_EQ(Read(doc, cut, env.program, kJwcReadPart).status, 1) << n;
  }
  std::mt19937 rng(11);
  for (int k = 0; k < 300; ++k) {
    std::vector<std::uint8_t> bad = good;
    for (int j = 0; j < 6; ++j) bad[rng() % bad.size()] = static_cast<std::uint8_t>(rng());
    CDrawDoc doc;
    const JwcReadResult r = Read(doc, bad, env.program, kJwcReadPart);
    EXPECT_TRUE(r.status == 0 || r.status == 1);
  }
}

}  // namespace
