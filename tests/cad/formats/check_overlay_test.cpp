// The ".qnz" check-overlay reader: versions, header texts, the drawing
// path, the element arrays with their arrowheads, damaged files, and the
// open that loads the drawing behind the overlay.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cad/formats/check_overlay.h"
#include "cad/model/draw_doc.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/qnz_test_util.h"

namespace {

using namespace tvtest;

class CheckOverlayRead : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.Create("qnz")); }
  std::filesystem::path Write(const char* name, const std::vector<std::uint8_t>& bytes) {
    const auto p = dir.Path() / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  // Every call rewrites the same file and reads into the same overlay, so a test can see what a
  // later read does to the result of an earlier one.
  tv::CheckOverlayResult Read(const std::vector<std::uint8_t>& bytes) {
    return tv::ReadCheckOverlay(Write("t.qnz", bytes), &overlay);
  }

  cw::TempDir dir;
  tv::CheckOverlay overlay;
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped{&reports};
};

TEST_F(CheckOverlayRead, VersionOneZeroIsRead) {
  const auto r = Read(Sample("/x/a.tvd").b);
  ASSERT_TRUE(r.ok) << r.message;
  EXPECT_EQ(1, overlay.major);
  EXPECT_EQ(0, overlay.minor);
  ASSERT_EQ(2u, overlay.lines.size());
  EXPECT_EQ(100, overlay.lines[0].line.p2.x);
  ASSERT_EQ(1u, overlay.polylines.size());
  EXPECT_EQ(3u, overlay.polylines[0].points.size());
  ASSERT_EQ(1u, overlay.circles.size());
  EXPECT_EQ(5, overlay.circles[0].circ.r);
  ASSERT_EQ(2u, overlay.texts.size());
  // A text may be absent, which is not the same as empty. value_or keeps a missing one from being
  // dereferenced and shows "?" in the failure instead.
  EXPECT_EQ("abc", overlay.texts[0].text.value_or("?"));
  EXPECT_FALSE(overlay.texts[1].text);
  EXPECT_EQ(6, overlay.texts[1].hAlign);
  EXPECT_EQ(0, overlay.highlighter);
  EXPECT_EQ("/x/a.tvd", overlay.drawingPath);
  EXPECT_EQ("title", overlay.header[tv::OVERLAY_TITLE]);
  EXPECT_EQ("sub", overlay.header[tv::OVERLAY_SUBTITLE]);
  EXPECT_EQ("author", overlay.header[tv::OVERLAY_AUTHOR]);
  EXPECT_EQ("checker", overlay.header[tv::OVERLAY_SAVED_BY]);
  EXPECT_EQ("12", overlay.header[tv::OVERLAY_REVISION]);
  EXPECT_EQ("", overlay.header[tv::OVERLAY_CREATED]);
  EXPECT_EQ("t.qnz", overlay.header[tv::OVERLAY_FILE_NAME]);
  // The size is that of the bytes written to disk, so it follows the sample when the sample
  // changes.
  EXPECT_EQ(std::to_string(Sample("/x/a.tvd").b.size()) + " Bytes",
            overlay.header[tv::OVERLAY_FILE_SIZE]);
}

TEST_F(CheckOverlayRead, ArrowheadsFollowTheWidth) {
  ASSERT_TRUE(Read(Sample("/x/a.tvd").b).ok);
  struct Case {
    double width, size;
  } cases[] = {{2.0, 1.0}, {1.8, 1.0}, {1.0, 0.5}, {1.79, 0.5}};
  // The limit of 1.8 belongs to the larger size: 1.8 gives 1.0 while 1.79 gives 0.5.
  for (const Case& c : cases) EXPECT_EQ(c.size, tv::OverlayArrowSize(c.width)) << c.width;
  EXPECT_EQ(1.0, overlay.lines[0].arrowSize);  // width 2.0, both ends
  EXPECT_EQ(1, overlay.lines[0].startArrow);
  EXPECT_EQ(1, overlay.lines[0].endArrow);
  EXPECT_EQ(0.5, overlay.lines[1].arrowSize);  // width 1.0
  // The polyline sits exactly on the limit, which checks that the reader applies the same rule to
  // polylines as to lines.
  EXPECT_EQ(1.0, overlay.polylines[0].arrowSize);  // width 1.8
}

TEST_F(CheckOverlayRead, Versions) {
  struct Case {
    // Everything up to 1.0 is read, whatever the minor number under major 0; 1.1 is already too
    // new, so the minor number counts from major 1 on.
    int major, minor;
    bool ok;
  } cases[] = {{0, 0, true}, {0, 9, true}, {1, 0, true}, {1, 1, false}, {2, 0, false}};
  for (const Case& c : cases) {
    Qnz q = Header(c.major, c.minor, "/x/a.tvd");
    // Five zero counts make a complete, empty body: four for the element arrays and the last for
    // the strokes.
    for (int i = 0; i < 5; ++i) q.I32(0);
    const auto r = Read(q.b);
    EXPECT_EQ(c.ok, r.ok) << c.major << "." << c.minor;
    if (!c.ok) {
      EXPECT_NE(std::string::npos, r.message.find("Tevara7.05")) << r.message;
    }
  }
}

TEST_F(CheckOverlayRead, RefusalsAndTheirMessages) {
  Qnz wrong = Sample("/x/a.tvd");
  // One changed byte at the very start is enough for the file to be taken as another format.
  wrong.b[0] = 'c';
  auto r = Read(wrong.b);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ("ファイル形式が違います。", r.message);
  // No drawing path: refused without a message.
  r = Read(Empty("").b);
  EXPECT_FALSE(r.ok);
  // An empty message does not mean success, so a caller has to test ok and cannot go by the text.
  EXPECT_TRUE(r.message.empty());
  // A file that is not there.
  r = tv::ReadCheckOverlay(dir.Path() / "none.qnz", &overlay);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.message.empty());
}

TEST_F(CheckOverlayRead, RelativeDrawingPathIsTakenFromTheOverlaysFolder) {
  // The stored path uses a backslash, which has to be turned into a folder step for the platform.
  // Both sides are normalised before they are compared.
  ASSERT_TRUE(Read(Empty("sub\\a.tvd").b).ok);
  EXPECT_EQ((dir.Path() / "sub" / "a.tvd").lexically_normal().string(), overlay.drawingPath);
  ASSERT_TRUE(Read(Empty("a.tvd").b).ok);
  EXPECT_EQ((dir.Path() / "a.tvd").lexically_normal().string(), overlay.drawingPath);
}

TEST_F(CheckOverlayRead, StrokesAreReportedAbsent) {
  Qnz q = Header(1, 0, "/x/a.tvd");
  for (int i = 0; i < 4; ++i) q.I32(0);
  // The four empty arrays come first, then a stroke count of 3 with data behind it.
  q.I32(3);
  q.Str("ink data");
  ASSERT_TRUE(Read(q.b).ok);
  // The count is kept with its sign turned, so -3 says that three strokes were in the file but
  // were not loaded. They do not add to Count() either.
  EXPECT_EQ(-3, overlay.highlighter);
  EXPECT_EQ(0u, overlay.Count());
}

TEST_F(CheckOverlayRead, DamagedFilesAreRefusedAndKeepTheOldOverlay) {
  const auto good = Sample("/x/a.tvd").b;
  ASSERT_TRUE(Read(good).ok);
  // Noted from the good read, to prove that each refused read leaves the earlier overlay in place.
  const std::size_t lines = overlay.lines.size();
  // The last four bytes are the optional stroke count.
  for (std::size_t n = 0; n + 4 < good.size(); n += 3) {
    // Cuts grow by 3 bytes from an empty file, so they fall inside four-byte fields as well as
    // between them. A cut that removes just the last four bytes is left out by the loop's limit,
    // because such a file is still complete.
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    const auto r = Read(cut);
    EXPECT_FALSE(r.ok) << n;
    EXPECT_FALSE(r.message.empty()) << n;
    EXPECT_EQ(lines, overlay.lines.size());
  }
  // Huge counts.
  std::size_t linesAt = Header(1, 0, "/x/a.tvd").b.size();
  // The line count comes right after the header, so the header's length is its offset in the
  // sample.
  auto big = good;
  const std::int32_t huge = 0x7FFFFFFF;
  std::memcpy(big.data() + linesAt, &huge, 4);
  // The count promises far more lines than the file has bytes for, so it must be refused rather
  // than believed.
  EXPECT_FALSE(Read(big).ok);
  const std::int32_t negative = -5;
  std::memcpy(big.data() + linesAt, &negative, 4);
  // A negative count must not pass as small enough, nor turn into a huge size when converted to
  // unsigned.
  EXPECT_FALSE(Read(big).ok);
  // Random damage: never a crash (a damaged path may end the read silently).
  std::mt19937 rng(11);
  for (int k = 0; k < 200; ++k) {
    // Starts again from the good bytes, so damage does not pile up and most of each file stays
    // readable.
    auto bad = good;
    for (int j = 0; j < 3; ++j) bad[rng() % bad.size()] = static_cast<std::uint8_t>(rng());
    (void)Read(bad);
  }
}

TEST_F(CheckOverlayRead, ExtentsCoverEveryElement) {
  ASSERT_TRUE(Read(Sample("/x/a.tvd").b).ok);
  // Works on the overlay just read and fills extMin and extMax in place, so the elements have to
  // be there first.
  tv::ComputeOverlayExtents(overlay);
  // The middle-aligned text at the origin, turned by 90 degrees, reaches
  // half its height (3) to the left.
  EXPECT_EQ(-3, overlay.extMin.x);
  EXPECT_EQ(-20, overlay.extMin.y);
  EXPECT_EQ(200, overlay.extMax.x);
  EXPECT_EQ(90, overlay.extMax.y);
}

}  // namespace
