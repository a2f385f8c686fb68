// Overlays and estimates written here byte by byte over a native drawing
// from the program's writer.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "browser/preview/pv_load.h"
#include "browser/preview/pv_readers.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/native_test_util.h"

namespace lm {
namespace {

// Builds overlay and estimate files byte by byte, loads them through the preview and checks the
// result down to single arrowhead points. Out collects the bytes through chained calls, and Save
// writes them to disk. The fixture first saves a one-line native drawing as base.tvd; the built
// files name it without a folder, so they are saved beside it.
struct Out {
  std::vector<std::uint8_t> b;
  Out& raw(const void* p, std::size_t n) {
    const auto* c = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) b.push_back(c[i]);
    return *this;
  }
  Out& u8(int v) {
    b.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  // Low byte first. i32 and f64 copy the host's own byte order, so the two agree only on a
  // little-endian machine.
  Out& u16(int v) { return u8(v & 0xFF).u8(v >> 8); }
  Out& i32(std::int32_t v) { return raw(&v, 4); }
  Out& f64(double v) { return raw(&v, 8); }
  // One length byte and no closing zero, so a string can hold at most 255 bytes.
  Out& cstr(const std::string& s) {
    u8(static_cast<int>(s.size()));
    return raw(s.data(), s.size());
  }
  Out& zeros(std::size_t n) {
    b.resize(b.size() + n, 0);
    return *this;
  }
  void Save(const std::filesystem::path& p) const {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
};

class PvOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.Create("pvqnz"));
    tvtest::NativeEnv env;
    tv::CDrawDoc doc;
    tagBLINE l{{0, 0}, {100, 0}};
    doc.AppendLineGeom(&l, 0);
    ASSERT_TRUE(tvtest::Save(doc, env, dir.Path() / "base.tvd"));
  }
  // The format numbers major and minor sit in the header, apart from the version text "2.5", so a
  // test can tell which of the two a reader reports.
  Out Quonz(int major, int minor) {
    Out o;
    o.raw("Calderwyn(c)Quonz", 17).u8(major).u8(minor).u16(0);
    o.cstr("t1").cstr("t2").cstr("me").cstr("2.5");
    o.i32(3).zeros(24).cstr("base.tvd").zeros(150);
    o.i32(1).f64(0).u8(1).u8(1).f64(0).f64(0).f64(10).f64(0);  // a line with two arrows
    o.i32(0).i32(0);  // polylines, circles
    // The text's length 3 counts the closing zero of "ok".
    o.i32(1).u8(0).u8(8).f64(1).f64(2).f64(0).i32(3).raw("ok", 3);
    return o;
  }
  cw::TempDir dir;
};

TEST_F(PvOverlay, OverlayOnItsBaseDrawing) {
  Quonz(1, 0).Save(dir.Path() / "a.qnz");
  const PvDoc doc = LoadPreview(dir.Path() / "a.qnz");
  EXPECT_EQ(doc.title, "a.qnz");
  EXPECT_EQ(doc.version, "2.5");
  EXPECT_EQ(doc.info1, "t1");
  ASSERT_EQ(doc.lines.size(), 2u);
  EXPECT_EQ(doc.lines[0].head.color, 0);  // the base in grey
  EXPECT_EQ(doc.colors[0], 0x888888u);
  EXPECT_EQ(doc.lines[1].head.color, 1);  // the remark in the reference colour
  ASSERT_EQ(doc.polys.size(), 2u);  // two arrowheads
  // The head at the line's end (10, 0) reaches back 3.75 to x = 6.25 and 0.625 to either side; the
  // fourth point repeats the first to close the outline.
  const double want[4][2] = {{6.25, -0.625}, {10, 0}, {6.25, 0.625}, {6.25, -0.625}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(doc.polys[0].points[i].x, want[i][0], 1e-9);
    EXPECT_NEAR(doc.polys[0].points[i].y, want[i][1], 1e-9);
  }
  ASSERT_EQ(doc.texts.size(), 1u);
  EXPECT_EQ(doc.texts[0].text, "ok");
}

// The body is the same as for 1.0, yet the version now comes from the header numbers instead of
// "2.5", and not even the base's line is loaded.
TEST_F(PvOverlay, NewerOverlayShowsOnlyItsLabel) {
  Quonz(1, 1).Save(dir.Path() / "b.qnz");
  const PvDoc doc = LoadPreview(dir.Path() / "b.qnz");
  EXPECT_EQ(doc.version, "1.1");
  EXPECT_EQ(doc.RecordCount(), 0u);
}

TEST_F(PvOverlay, EstimateVersionsAndBase) {
  // After the pair 2, 0 a second pair gives the version shown; a minor number of 0 is dropped, so
  // 3, 0 reads "3" and 3, 2 reads "3.2".
  for (const auto& c : std::vector<std::pair<std::vector<int>, std::string>>{
           {{1, 0}, "1"}, {{2, 0, 3, 0}, "3"}, {{2, 0, 3, 2}, "3.2"}}) {
    Out o;
    o.raw("Calderwyn(c)Wistan", 19);
    for (int v : c.first) o.u8(v);
    for (const char* t : {"t1", "t2", "t3", "t4"}) o.u16(2).raw(t, 2);
    // The base name's length 9 includes its closing zero, while the four texts above are stored
    // without one.
    o.i32(1).zeros(24).u16(9).raw("base.tvd", 9).u8(3);
    o.Save(dir.Path() / "e.wsn");
    const PvDoc doc = LoadPreview(dir.Path() / "e.wsn");
    EXPECT_EQ(doc.version, c.second);
    EXPECT_EQ(doc.info1, "t1");
    EXPECT_EQ(doc.lines.size(), 1u);
    EXPECT_EQ(doc.title, "e.wsn");
  }
}

TEST_F(PvOverlay, HeaderInfo) {
  Quonz(1, 0).Save(dir.Path() / "h.qnz");
  const PvHeaderInfo q = QuonzFileInfo(dir.Path() / "h.qnz");
  EXPECT_EQ(q.version, "1");
  EXPECT_EQ(q.texts[0], "t1");
  EXPECT_EQ(q.texts[2], "me");
  EXPECT_EQ(QuonzFileInfo(dir.Path() / "base.tvd").version, "");
}

// Cuts the 312-byte overlay at every third length from 0 to 309. Nothing is asserted about the
// result: the test passes if each load returns.
TEST_F(PvOverlay, DamageNeverCrashes) {
  const Out o = Quonz(1, 0);
  for (std::size_t cut = 0; cut < o.b.size(); cut += 3) {
    Out t = o;
    t.b.resize(cut);
    t.Save(dir.Path() / "c.qnz");
    LoadPreview(dir.Path() / "c.qnz");
  }
}

}  // namespace
}  // namespace lm
