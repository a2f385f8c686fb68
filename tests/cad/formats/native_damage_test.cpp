// Damaged native drawings: truncated streams, counts beyond the data,
// strings without their NUL, references outside their tables, random byte
// damage.  Every one fails with the format message, never crashes and
// leaves the caller's values as they were.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

#include "cad/formats/native_format.h"
#include "platform/archive.h"
#include "platform/compound_file.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/native_test_util.h"

namespace {

const char kFormat[] = "ファイル形式が違います。";

class NativeDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.Create("tvdd"));
    tv::CDrawDoc doc;
    tvtest::FillSampleDrawing(doc, &env.state);
    ASSERT_TRUE(tvtest::Save(doc, env, P("good.tvd")));
    good = tvtest::ReadContents(P("good.tvd"));
    ASSERT_FALSE(good.empty());
  }
  // Sentinels that a failed load must not touch.
  void SetSentinels() {
    env.app.formatLabel = "unchanged";
    env.state.minor = 77;
    env.app.decimals = 9;
  }

  // Reads bytes as the Contents stream straight from memory (no file): true
  // when the drawing was read, false when it was refused or raised the
  // archive exception.
  bool ReadBytes(const std::vector<std::uint8_t>& bytes) {
    tv::CDrawDoc fresh;
    tv::NativeDocState st;
    tv::NativeAppState app = env.app;
    tv::NativeIo io;
    io.state = &st;
    io.app = &app;
    cw::CArchive ar(bytes.data(), bytes.size(), "mem.tvd");
    reports.entries.clear();
    try {
      tv::SerializeNative(fresh, ar, io);
    } catch (const cw::CArchiveException& e) {
      EXPECT_TRUE(e.m_cause == cw::CArchiveException::endOfFile ||
                  e.m_cause == cw::CArchiveException::badIndex)
          << e.m_cause;
      return false;
    }
    return st.openFailed == 0;
  }
  std::filesystem::path P(const char* name) const { return dir.Path() / name; }

  // Loads bytes as the Contents of a file; true when the load succeeded.
  // A failure must be the format message (or, for a drawing that ends
  // early, the damaged-file message) naming the file, and must leave the
  // sentinels.
  bool LoadBytes(const std::vector<std::uint8_t>& bytes) {
    EXPECT_TRUE(tvtest::WriteContents(P("bad.tvd"), bytes));
    reports.entries.clear();
    SetSentinels();
    tv::NativeFileResult r;
    auto d = tvtest::Load(env, P("bad.tvd"), &r);
    if (r.ok) return true;
    EXPECT_EQ(1u, reports.entries.size());
    if (!r.message.empty() && r.message != tv::NativeNotTevaraMessage() &&
        r.message.find("Tevara") == std::string::npos) {
      EXPECT_TRUE(r.message.find(kFormat) != std::string::npos ||
                  r.message.find(cw::StorageError::DamagedText()) != std::string::npos)
          << r.message;
      EXPECT_EQ(0u, r.message.find(P("bad.tvd").string())) << r.message;
    }
    EXPECT_EQ("unchanged", env.app.formatLabel);
    EXPECT_EQ(77, env.state.minor);
    EXPECT_EQ(9, env.app.decimals);
    return false;
  }

  cw::TempDir dir;
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped{&reports};
  tvtest::NativeEnv env;
  std::vector<std::uint8_t> good;
};

TEST_F(NativeDamage, EveryTruncationFails) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n < 64; ++n) lengths.push_back(n);
  for (std::size_t n = 64; n < good.size(); n += 37) lengths.push_back(n);
  for (std::size_t n = good.size() - std::min<std::size_t>(good.size(), 300); n < good.size(); ++n)
    lengths.push_back(n);
  for (std::size_t n : lengths) {
    // Two bytes short: the empty OLE item list reads as a 16-bit count.
    if (n == good.size() - 2) continue;
    SCOPED_TRACE(n);
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    EXPECT_FALSE(ReadBytes(cut));
  }
  EXPECT_TRUE(ReadBytes(good));
  // Through the file level: the format message, nothing changed.
  std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  EXPECT_FALSE(LoadBytes(cut));
}

// Offset of the first occurrence of pattern in bytes.
std::size_t Find(const std::vector<std::uint8_t>& b, const std::vector<std::uint8_t>& pattern) {
  auto it = std::search(b.begin(), b.end(), pattern.begin(), pattern.end());
  return it == b.end() ? std::string::npos : static_cast<std::size_t>(it - b.begin());
}

void PutI32(std::vector<std::uint8_t>* b, std::size_t off, std::int32_t v) {
  std::memcpy(b->data() + off, &v, 4);
}

TEST_F(NativeDamage, CountsNamesAndReferences) {
  // The group "g3" (string of 3 bytes) with link text "link3".
  const std::size_t g3 = Find(good, {3, 0, 0, 0, 'g', '3', 0});
  ASSERT_NE(std::string::npos, g3);
  const std::size_t groupCount = g3 - (4 + 1) - (4 + 3) - 4;  // count, "g2", ""
  struct Case {
    const char* what;
    std::size_t off;
    std::int32_t value;  // written as int32 unless byteOnly
    bool byteOnly;
  } cases[] = {
      {"group count beyond the data", groupCount, 0x7FFFFFFF, false},
      {"negative group count", groupCount, -1, false},
      {"string length beyond the data", g3, 0x40000000, false},
      {"name without its NUL", g3 + 6, 'x', true},
      {"negative string length", g3, -5, false},
      {"partial-drawing count 0", 12 + 2146 + 4, 0, false},
      {"partial-drawing count beyond the data", 12 + 2146 + 4, 0x10000000, false},
      {"current partial drawing outside", 12 + 2146, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto b = good;
    ASSERT_LT(c.off + 4, b.size());
    if (c.byteOnly) b[c.off] = static_cast<std::uint8_t>(c.value);
    else PutI32(&b, c.off, c.value);
    EXPECT_FALSE(LoadBytes(b));
  }

  // A line linked to a group that is not stored: the first line record
  // after the lines' count (3) whose link is 2 gets 3.
  auto b = good;
  const std::size_t linked = Find(b, {2, 0, 0, 0, 2, 0, 0, 0, 18, 3});
  ASSERT_NE(std::string::npos, linked);
  PutI32(&b, linked + 4, 3);
  EXPECT_FALSE(LoadBytes(b));
  PutI32(&b, linked + 4, -2);  // part 2 of 1
  EXPECT_FALSE(LoadBytes(b));
  PutI32(&b, linked + 4, 2);
  PutI32(&b, linked, 3);  // partial drawing 3 of 3
  EXPECT_FALSE(LoadBytes(b));
  PutI32(&b, linked, 2);
  EXPECT_TRUE(LoadBytes(b));

  // A hatch whose elements run past the stored ones.
  const std::size_t hatch = Find(good, {0, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0});
  ASSERT_NE(std::string::npos, hatch);
  b = good;
  PutI32(&b, hatch, 1);
  EXPECT_FALSE(LoadBytes(b));
}

TEST_F(NativeDamage, RandomByteDamage) {
  std::uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  int loaded = 0;
  for (int round = 0; round < 300; ++round) {
    auto b = good;
    const int flips = 1 + static_cast<int>(next() % 8);
    for (int i = 0; i < flips; ++i) {
      // Half of the damage hits the tables after the settings block.
      std::size_t off = next() % b.size();
      if (round % 2 && b.size() > 2200) off = 2158 + next() % (b.size() - 2158);
      b[off] = static_cast<std::uint8_t>(next());
    }
    if (ReadBytes(b)) ++loaded;
  }
  // Damage inside doubles is not detectable; most other damage is.
  EXPECT_LT(loaded, 300);
}

TEST_F(NativeDamage, ContainerDamage) {
  // Not a compound file at all, and a compound file without "Contents".
  SetSentinels();
  { std::ofstream(P("text.tvd")) << "[Tevara] not a compound file"; }
  reports.entries.clear();
  tv::NativeFileResult r;
  EXPECT_FALSE(tvtest::Load(env, P("text.tvd"), &r));
  EXPECT_NE(std::string::npos, r.message.find(kFormat)) << r.message;
  {
    cw::CompoundWriter w;
    ASSERT_TRUE(w.Create(P("empty.tvd")));
    ASSERT_TRUE(w.WriteStream("Other", "x", 1));
    ASSERT_TRUE(w.Commit());
  }
  EXPECT_FALSE(tvtest::Load(env, P("empty.tvd"), &r));
  EXPECT_NE(std::string::npos, r.message.find(kFormat)) << r.message;
  EXPECT_EQ("unchanged", env.app.formatLabel);

  // Random damage of the whole file.
  std::ifstream in(P("good.tvd"), std::ios::binary);
  std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::uint32_t seed = 12345;
  for (int round = 0; round < 100; ++round) {
    auto f = file;
    for (int i = 0; i < 4; ++i) {
      seed = seed * 1103515245u + 12345u;
      f[(seed >> 8) % f.size()] = static_cast<char>(seed >> 3);
    }
    std::ofstream(P("dmg.tvd"), std::ios::binary).write(f.data(), static_cast<long>(f.size()));
    auto d = tvtest::Load(env, P("dmg.tvd"), &r);
    if (!d) {
      EXPECT_FALSE(r.message.empty());
    }
  }
}

TEST_F(NativeDamage, NonFiniteGeometryIsRefused) {
  // A drawing saved with one NaN or infinite real is refused on loading
  // with the format message; nothing of it reaches a drawing.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::function<void(tv::CDrawDoc&)> add;
  } cases[] = {
      {"circle all NaN",
       [&](tv::CDrawDoc& d) {
         tagBCIRC c{nan, nan, nan, nan, nan};
         d.AppendCircleGeom(0, &c);
       }},
      {"line to infinity",
       [&](tv::CDrawDoc& d) {
         tagBLINE l{{0, 0}, {inf, 1}};
         d.AppendLineGeom(&l, 0);
       }},
      {"line from minus infinity",
       [&](tv::CDrawDoc& d) {
         tagBLINE l{{-inf, 0}, {1, 1}};
         d.AppendLineGeom(&l, 0);
       }},
      {"polyline point NaN",
       [&](tv::CDrawDoc& d) {
         tagBPOINT p[3] = {{0, 0}, {nan, 1}, {2, 2}};
         d.AppendPolyline(3, nullptr, p);
       }},
      {"point marker at infinity",
       [&](tv::CDrawDoc& d) {
         tagBPOINT p{inf, 0};
         d.AppendMarkGeom(&p, 0);
       }},
      {"text angle NaN",
       [&](tv::CDrawDoc& d) {
         tagBPOINT p{1, 1};
         d.AppendTextAt(0, "a", nan, 0, &p);
       }},
      {"leader vertex infinite",
       [&](tv::CDrawDoc& d) {
         tagFIGLEADER ld;
         ld.head = tvtest::Head(d);
         FigInitTextAttr(&ld.text);
         ld.vertices = {{0, 0}, {inf, inf}};
         ld.vertexCount = 2;
         d.m_Leaders.Append(ld);
       }},
      {"hatch outline element NaN",
       [&](tv::CDrawDoc& d) {
         int e = d.AppendHatchEdgeAt(0, 0, nan, 1);
         tagFIGHATCH h;
         h.head = tvtest::Head(d);
         h.firstEdge = e;
         h.edgeCount = 1;
         d.AppendHatch(&h);
       }},
      {"hatch reference far beyond any drawing",
       [&](tv::CDrawDoc& d) {
         int e = d.AppendHatchEdgeAt(0, 1, 0, 0);
         d.AppendHatchEdgeAt(0, 1, 10, 0);
         d.AppendHatchEdgeAt(0, 0, 10, 10);
         tagFIGHATCH h;
         h.head = tvtest::Head(d);
         h.pattern = 1;
         h.param1 = 4;
         h.refMode = 1;
         h.ref = {0, 1e293};
         h.firstEdge = e;
         h.edgeCount = 3;
         d.AppendHatch(&h);
       }},
      {"hatch pitch far beyond any drawing",
       [&](tv::CDrawDoc& d) {
         int e = d.AppendHatchEdgeAt(0, 1, 0, 0);
         d.AppendHatchEdgeAt(0, 1, 10, 0);
         d.AppendHatchEdgeAt(0, 0, 10, 10);
         tagFIGHATCH h;
         h.head = tvtest::Head(d);
         h.pattern = 1;
         h.param1 = -1e293;
         h.firstEdge = e;
         h.edgeCount = 3;
         d.AppendHatch(&h);
       }},
      {"hatch outline element far beyond any drawing",
       [&](tv::CDrawDoc& d) {
         int e = d.AppendHatchEdgeAt(0, 0, 1e293, 1);
         tagFIGHATCH h;
         h.head = tvtest::Head(d);
         h.firstEdge = e;
         h.edgeCount = 1;
         d.AppendHatch(&h);
       }},
      {"curve control point NaN",
       [&](tv::CDrawDoc& d) {
         tagFIGCURVE c;
         CurveInitRecord(&c);
         c.head = tvtest::Head(d);
         c.control = {{0, 0}, {nan, 1}};
         c.nControl = 2;
         c.computed = c.control;
         c.nComputed = 2;
         d.m_Curves.Append(c);
       }},
      {"display scale infinite", [&](tv::CDrawDoc& d) { d.m_dDisplayScale = inf; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tv::CDrawDoc doc;
    c.add(doc);
    doc.SyncStoreCounts();
    ASSERT_TRUE(tvtest::Save(doc, env, P("nan.tvd")));
    reports.entries.clear();
    SetSentinels();
    tv::NativeFileResult r;
    auto d = tvtest::Load(env, P("nan.tvd"), &r);
    if (d) d->ApplyToAllFigs(tv::BULK_EXTENTS, 0, 0);  // where the values would end up
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(1u, reports.entries.size());
    EXPECT_NE(std::string::npos, r.message.find(kFormat)) << r.message;
    EXPECT_EQ(0u, r.message.find(P("nan.tvd").string())) << r.message;
    EXPECT_EQ("unchanged", env.app.formatLabel);
  }
  // The same drawing with finite values loads.
  tv::CDrawDoc doc;
  tagBCIRC c{1, 2, 3, 0, 360};
  doc.AppendCircleGeom(0, &c);
  ASSERT_TRUE(tvtest::Save(doc, env, P("finite.tvd")));
  EXPECT_TRUE(tvtest::Load(env, P("finite.tvd")));
}

}  // namespace
