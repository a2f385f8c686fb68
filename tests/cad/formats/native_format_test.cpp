// The native drawing file: header and version bytes, the settings block,
// renumbered references, round trips, refusals and the values recomputed
// on loading.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "cad/formats/native_format.h"
#include "cad/model/ellipse_points.h"
#include "cad/model/line_view.h"
#include "cad/model/mark_shape.h"
#include "platform/archive.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/native_test_util.h"

namespace {

using tvtest::Load;
using tvtest::NativeEnv;
using tvtest::ReadContents;
using tvtest::Save;
using tvtest::WriteContents;

class NativeFormat : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.Create("tvd")); }
  std::filesystem::path P(const char* name) const { return dir.Path() / name; }
  cw::TempDir dir;
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped{&reports};
};

std::int32_t I32At(const std::vector<std::uint8_t>& b, std::size_t off) {
  std::int32_t v;
  std::memcpy(&v, b.data() + off, 4);
  return v;
}

TEST_F(NativeFormat, HeaderAndSettingsBlockSizes) {
  struct Case {
    bool subfigArea;
    int saveMode;
    std::uint8_t bytes[4];
  } cases[] = {
      {true, 0, {8, 2, 7, 0}},
      {false, 0, {8, 0, 5, 0}},
      {true, 1, {8, 0, 5, 0}},
  };
  for (const Case& c : cases) {
    NativeEnv env;
    env.app.saveVersionMode = c.saveMode;
    tv::CDrawDoc doc;
    if (c.subfigArea) {
      tvtest::FillSampleDrawing(doc, &env.state);
    }
    ASSERT_TRUE(Save(doc, env, P("h.tvd")));
    auto b = ReadContents(P("h.tvd"));
    ASSERT_GT(b.size(), tv::NATIVE_HEADER_SIZE + tv::NATIVE_SETTINGS_SIZE);
    EXPECT_EQ(0, std::memcmp(b.data(), "[Tevara]", 8));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.bytes[i], b[8 + static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(c.bytes[1], env.state.minor);
    if (!c.subfigArea) {
      // Empty drawing: settings, current partial drawing 0 and count 1,
      // 16 layer groups, 256 layers with no long names, reserved, 17 empty
      // tables (text formats after their current format) except for the
      // ten standard text formats, no OLE items.
      const std::size_t expect = 12 + 2146 + 8 + 4 + 16 * 30 + 4 + 256 * (18 + 4) + 4 + 4 * 3 + 8 +
                                 13 * 4 + 4 + 10 * tv::NATIVE_TEXTFORMAT_SIZE;
      EXPECT_EQ(expect, b.size());
      EXPECT_EQ(1, I32At(b, 12 + 2146 + 4));
    }
  }
}

TEST_F(NativeFormat, WriteReadWriteIsByteExact) {
  NativeEnv env;
  tv::CDrawDoc doc;
  tvtest::FillSampleDrawing(doc, &env.state);
  env.summary.SetTitle(cw::Utf8ToCp932("図面タイトル"));
  ASSERT_TRUE(Save(doc, env, P("a.tvd")));
  auto loaded = Load(env, P("a.tvd"));
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(Save(*loaded, env, P("b.tvd")));
  auto again = Load(env, P("b.tvd"));
  ASSERT_TRUE(again);
  ASSERT_TRUE(Save(*again, env, P("c.tvd")));
  EXPECT_EQ(ReadContents(P("a.tvd")), ReadContents(P("b.tvd")));
  EXPECT_EQ(ReadContents(P("b.tvd")), ReadContents(P("c.tvd")));
  EXPECT_EQ(cw::Utf8ToCp932("図面タイトル"), env.summary.GetTitle());
  EXPECT_TRUE(reports.entries.empty());
}

// Point markers keep no outline in memory: what is saved, opened and saved
// again is the same file, and an opened marker is outlined where the saved
// one was, for every kind, size and angle.
TEST_F(NativeFormat, MarkersRoundTripAndOutlineAsSaved) {
  struct Case {
    std::uint8_t kind;
    double size, angle;
    tagBPOINT pos;
  } cases[] = {
      {MARK_DOT, 1, 0, {0, 0}},      {MARK_CIRCLE, 2.5, 0, {-3, 7}},
      {MARK_SQUARE, 1, 45, {1, 2}},  {MARK_TRIANGLE, 3, 120, {1e5, -1e5}},
      {MARK_STAR, 0.5, 10, {4, 4}},  {MARK_PLUS, 2, 0, {9, 1}},
      {MARK_CROSS, 1, 270, {-8, 0}}, {MARK_NONE, 1, 0, {2, 3}},
  };
  NativeEnv env;
  tv::CDrawDoc doc;
  for (const Case& c : cases) {
    tagFIGMARK m;
    FigInitHead(&m.head);
    m.head.subfig = 0;
    m.kind = c.kind;
    m.size = c.size;
    m.angle = c.angle;
    m.pos = c.pos;
    ASSERT_GE(doc.AppendMark(&m), 0);
  }
  ASSERT_TRUE(Save(doc, env, P("m1.tvd")));
  auto loaded = Load(env, P("m1.tvd"));
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(Save(*loaded, env, P("m2.tvd")));
  EXPECT_EQ(ReadContents(P("m1.tvd")), ReadContents(P("m2.tvd")));
  ASSERT_EQ(std::size(cases), static_cast<std::size_t>(loaded->m_Marks.Size()));
  for (int i = 0; i < loaded->m_Marks.Size(); ++i) {
    const MarkOutline want = MarkGetOutline(&doc.m_Marks[i]);
    const MarkOutline got = MarkGetOutline(&loaded->m_Marks[i]);
    ASSERT_EQ(want.count, got.count) << i;
    for (int k = 0; k < want.count; ++k) {
      EXPECT_EQ(want.points[k].x, got.points[k].x) << i << "/" << k;
      EXPECT_EQ(want.points[k].y, got.points[k].y) << i << "/" << k;
    }
    EXPECT_EQ(want.circle.cx, got.circle.cx) << i;
    EXPECT_EQ(want.circle.cy, got.circle.cy) << i;
    EXPECT_EQ(want.circle.r, got.circle.r) << i;
    EXPECT_EQ(want.circle.sweep, got.circle.sweep) << i;
  }
  EXPECT_TRUE(reports.entries.empty());
}

// Ellipses keep no outline in memory: one held by its record and one made
// on demand are saved alike, the opened records hold only the count, their
// outlines are the saved ones point for point, and saving again gives the
// same file.
TEST_F(NativeFormat, EllipsesRoundTripWithOutlinesMadeOnDemand) {
  struct Case {
    tagBCIRC arc;
    double ratio, tilt;
    bool held;
  } cases[] = {
      {{0, 0, 100, 0, 360}, 0.5, 0, true},    {{0, 0, 100, 0, 360}, 0.5, 0, false},
      {{5, -3, 10, 30, 120}, 0.3, 25, false}, {{-7, 8, 40, 300, 100}, 2.5, 170, true},
      {{1e4, 2, 5000, 10, 350}, 0.9, 359, false},
  };
  NativeEnv env;
  tv::CDrawDoc doc;
  for (const Case& c : cases) {
    tagFIGELLIPSE e;
    FigInitEllipse(&e);
    doc.FillFigHead(&e.head);
    e.arc = c.arc;
    e.ratio = c.ratio;
    e.tilt = c.tilt;
    if (c.held) {
      ASSERT_EQ(BuildEllipsePoints(&e, 1), 1);
    }
    ASSERT_GE(doc.AppendEllipse(&e, !c.held), 0);
  }
  ASSERT_TRUE(Save(doc, env, P("e1.tvd")));
  auto loaded = Load(env, P("e1.tvd"));
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(Save(*loaded, env, P("e2.tvd")));
  EXPECT_EQ(ReadContents(P("e1.tvd")), ReadContents(P("e2.tvd")));
  ASSERT_EQ(std::size(cases), static_cast<std::size_t>(loaded->m_Ellipses.Size()));
  for (int i = 0; i < loaded->m_Ellipses.Size(); ++i) {
    const tagFIGELLIPSE& got = loaded->m_Ellipses[i];
    EXPECT_TRUE(got.points.empty()) << i;
    EXPECT_EQ(got.nPoints, doc.m_Ellipses[i].nPoints) << i;
    const EllipseChain a = EllipseOutline(doc.m_Ellipses[i]);
    const EllipseChain b = EllipseOutline(got);
    ASSERT_EQ(a.size(), b.size()) << i;
    ASSERT_GE(a.size(), 2u) << i;
    for (std::size_t k = 0; k < a.size(); ++k) {
      EXPECT_EQ(a[k].x, b[k].x) << i << "/" << k;
      EXPECT_EQ(a[k].y, b[k].y) << i << "/" << k;
    }
  }
  EXPECT_TRUE(reports.entries.empty());
}

// Saving streams the archive into "Contents" in chunks and opening reads
// it back in chunks: for a drawing of several chunks the file is byte for
// byte the one made by writing the whole archive image at once, and it
// opens to the same drawing.
TEST_F(NativeFormat, LargeDrawingStreamsToTheSameFile) {
  NativeEnv env;
  env.summary.SetTitle("big");
  tv::CDrawDoc doc;
  tvtest::FillSampleDrawing(doc, &env.state);
  for (int i = 0; i < 60000; ++i) {
    const double x = i % 300, y = i / 300;
    tagBLINE l{{x, y}, {x + 1, y + 2}};
    doc.AppendLineGeom(&l, 0);
    if (i % 10 == 0) {
      tagBPOINT p[3] = {{x, y}, {x + 1, y}, {x + 1, y + 1}};
      doc.ExplodePolyline(doc.AppendPolyline(3, nullptr, p));
      tagBPOINT at{x, y};
      doc.AppendTextAt(0, "TEXT", 0, 0, &at);
    }
  }
  ASSERT_TRUE(Save(doc, env, P("streamed.tvd")));

  // The same drawing written the way a whole image is written.
  {
    cw::CompoundWriter w;
    ASSERT_TRUE(w.Create(P("whole.tvd")));
    cw::CArchive ar;
    tv::NativeIo io = env.io;
    io.writer = &w;
    tv::SerializeNative(doc, ar, io);
    ASSERT_GT(ar.GetBuffer().size(), 3 * cw::CArchive::kDefaultChunk);
    ASSERT_TRUE(w.WriteStream(cw::kContentsStreamName, ar.GetBuffer()));
    ASSERT_TRUE(w.Commit());
  }
  auto fileBytes = [](const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(f), {});
  };
  EXPECT_EQ(fileBytes(P("streamed.tvd")), fileBytes(P("whole.tvd")));

  auto loaded = Load(env, P("streamed.tvd"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->m_Polylines.Size(), doc.m_Polylines.Size());
  EXPECT_EQ(env.summary.GetTitle(), "big");
  ASSERT_TRUE(Save(*loaded, env, P("again.tvd")));
  EXPECT_EQ(ReadContents(P("again.tvd")), ReadContents(P("streamed.tvd")));
  EXPECT_TRUE(reports.entries.empty());
}

// Segment lines are rebuilt after the free lines, polyline by polyline, each
// with its polyline's attributes and points.
TEST_F(NativeFormat, SegmentLinesFollowTheFreeLinesInPolylineOrder) {
  NativeEnv env;
  tv::CDrawDoc doc;
  const std::vector<std::vector<tagBPOINT>> polys = {
      {{0, 0}, {4, 0}},
      {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}},
      {{5, 5}, {6, 7}, {9, 8}},
  };
  for (std::size_t i = 0; i < polys.size(); ++i) {
    tagBLINE l{{10.0 * static_cast<double>(i), 0}, {10.0 * static_cast<double>(i), 3}};
    doc.AppendLineGeom(&l, 0);
    const int p = doc.AppendPolyline(static_cast<int>(polys[i].size()), nullptr, polys[i].data());
    doc.m_Polylines[p].head.color = static_cast<std::uint8_t>(3 + i);
    ASSERT_TRUE(doc.ExplodePolyline(p));
  }
  ASSERT_TRUE(Save(doc, env, P("seg.tvd")));
  auto d = Load(env, P("seg.tvd"));
  ASSERT_TRUE(d);

  const tv::DocLines lines(*d);
  ASSERT_EQ(3, d->m_Lines.Size());
  ASSERT_EQ(3 + 1 + 4 + 2, lines.Total());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(-1, lines.OwnerOf(i));
  ASSERT_EQ(3, d->m_Polylines.Size());
  // The walk: the free lines, then the segments polyline by polyline.
  int next = lines.First();
  for (int i = 0; i < 3; ++i, next = lines.Next(next)) EXPECT_EQ(i, next);
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const tagFIGPOLY& poly = d->m_Polylines[p];
    const auto& pts = polys[static_cast<std::size_t>(p)];
    EXPECT_EQ(next, poly.firstSegment);
    for (std::size_t k = 0; k + 1 < pts.size(); ++k, next = lines.Next(next)) {
      ASSERT_GE(next, 0);
      const tv::LineView seg = lines.At(next);
      EXPECT_EQ(p, seg.owner);
      EXPECT_EQ(static_cast<int>(k), seg.Segment());
      EXPECT_LT(0, seg.head.state);
      EXPECT_EQ(3 + p, seg.head.color);
      EXPECT_EQ(pts[k].x, seg.line.p1.x);
      EXPECT_EQ(pts[k].y, seg.line.p1.y);
      EXPECT_EQ(pts[k + 1].x, seg.line.p2.x);
      EXPECT_EQ(pts[k + 1].y, seg.line.p2.y);
    }
  }
  EXPECT_EQ(-1, next);
  EXPECT_EQ(d->m_Lines.Size(), d->m_Lines.live);
  ASSERT_TRUE(Save(*d, env, P("seg2.tvd")));
  EXPECT_EQ(ReadContents(P("seg.tvd")), ReadContents(P("seg2.tvd")));
}

// A polyline of a read drawing replaced by one with its points edited, as
// one undo step.  Returns the new polyline's index.
template <class Edit>
int ReplacePolylinePoints(tv::CDrawDoc& d, int i, Edit edit) {
  tagFIGPOLY copy = d.m_Polylines[i];
  edit(copy.points);
  copy.nPoints = static_cast<std::int32_t>(copy.points.size());
  copy.firstSegment = -1;
  tv::UndoStepGuard step(d);
  const int added = d.AppendPolyline(copy.nPoints, &copy, copy.points.data());
  EXPECT_TRUE(d.ExplodePolyline(added));
  d.RecordPolylineChange(tv::UNDO_DELETED, i);
  d.RecordPolylineChange(tv::UNDO_ADDED, added);
  return added;
}

// The polylines of an opened drawing hold their points in the reader's
// shared room.  The same edits, undos and redos made to the drawing as
// built and to the drawing as read (points changed in place, polylines
// replaced by longer and shorter ones, deleted and brought back) save the
// same file, which reads back to itself; a copy of a polyline outlives the
// drawing it was read into.
TEST_F(NativeFormat, PolylinesReadIntoSharedRoomEditAsBuiltOnes) {
  NativeEnv env;
  tv::CDrawDoc built;
  tvtest::FillSampleDrawing(built, &env.state);
  const int first = built.m_Polylines.Size();
  constexpr int kPolys = 5000;
  for (int i = 0; i < kPolys; ++i) {
    std::vector<tagBPOINT> pts;
    const int n = 2 + i % 7;
    for (int k = 0; k < n; ++k) pts.push_back({i * 0.5 + k, (i % 13) * 2.0 - k * 0.25});
    const int p = built.AppendPolyline(n, nullptr, pts.data());
    ASSERT_TRUE(built.ExplodePolyline(p));
  }
  // One with more points than a shared block takes.
  std::vector<tagBPOINT> many;
  for (int k = 0; k < 20000; ++k) many.push_back({k * 0.125, (k % 5) * 1.0});
  ASSERT_TRUE(built.ExplodePolyline(built.AppendPolyline(20000, nullptr, many.data())));
  ASSERT_TRUE(Save(built, env, P("poly.tvd")));
  auto read = Load(env, P("poly.tvd"));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->m_Polylines.Size(), built.m_Polylines.Size());
  EXPECT_TRUE(read->m_Polylines[first].points.InPool());
  EXPECT_TRUE(read->m_Polylines[first + kPolys - 1].points.InPool());
  EXPECT_FALSE(read->m_Polylines[first + kPolys].points.InPool());
  tagFIGPOLY kept = read->m_Polylines[first + 3];

  for (tv::CDrawDoc* d : {&built, read.get()}) {
    SCOPED_TRACE(d == &built ? "built" : "read");
    tv::CDrawDoc& doc = *d;
    // In place.
    doc.m_Polylines[first + 10].points[1].x += 3.5;
    doc.m_Polylines[first + 11].points.back() = tagBPOINT{-7, 8};
    // Longer, undone, redone, undone.
    ReplacePolylinePoints(doc, first + 20, [](FigPoints& p) {
      p.push_back({100, 100});
      p.insert(p.begin() + 1, tagBPOINT{50, -50});
    });
    doc.UndoStep(false);
    doc.OnEditRedo();
    doc.UndoStep(false);
    // Shorter, kept.
    ReplacePolylinePoints(doc, first + 30, [](FigPoints& p) { p.erase(p.begin() + 1); });
    // Longer, kept, then edited again.
    const int longer =
        ReplacePolylinePoints(doc, first + 40, [](FigPoints& p) { p.push_back({1, 2}); });
    ReplacePolylinePoints(doc, longer, [](FigPoints& p) { p.front() = tagBPOINT{9, 9}; });
    // Deleted and brought back; deleted for good.
    {
      tv::UndoStepGuard step(doc);
      doc.RecordPolylineChange(tv::UNDO_DELETED, first + 50);
    }
    doc.UndoStep(false);
    {
      tv::UndoStepGuard step(doc);
      doc.RecordPolylineChange(tv::UNDO_DELETED, first + 60);
    }
  }
  ASSERT_TRUE(Save(built, env, P("built.tvd")));
  ASSERT_TRUE(Save(*read, env, P("read.tvd")));
  const std::vector<std::uint8_t> bytes = ReadContents(P("built.tvd"));
  EXPECT_EQ(bytes, ReadContents(P("read.tvd")));
  EXPECT_NE(bytes, ReadContents(P("poly.tvd")));
  read.reset();
  auto again = Load(env, P("read.tvd"));
  ASSERT_TRUE(again);
  ASSERT_TRUE(Save(*again, env, P("again.tvd")));
  EXPECT_EQ(bytes, ReadContents(P("again.tvd")));
  EXPECT_TRUE(kept.points == built.m_Polylines[first + 3].points);
  EXPECT_TRUE(reports.entries.empty());
}

TEST_F(NativeFormat, LiveContentWithRenumberedReferences) {
  NativeEnv env;
  tv::CDrawDoc doc;
  const int linked = tvtest::FillSampleDrawing(doc, &env.state);
  const tagFIGLINE original = doc.m_Lines[linked];
  ASSERT_EQ(3, original.head.link);
  ASSERT_TRUE(Save(doc, env, P("r.tvd")));
  auto d = Load(env, P("r.tvd"));
  ASSERT_TRUE(d);

  // Partial drawings: 0, A, C (B deleted); C current and shown again.
  ASSERT_EQ(3, d->m_Subfigs.Size());
  EXPECT_EQ(2, d->m_nCurSubfig);
  EXPECT_STREQ("A", d->m_Subfigs[1].name);
  EXPECT_EQ(cw::Utf8ToCp932("部分図C"), d->m_Subfigs[2].name);
  EXPECT_EQ(1, d->m_Subfigs[2].shown);
  EXPECT_EQ(7, d->m_Subfigs[2].layer);
  EXPECT_EQ(12.5, d->m_Subfigs[2].originX);

  // Groups: the unused first one is gone; group 3 is stored as 2.
  ASSERT_EQ(2, d->m_Groups.Size());
  EXPECT_EQ("g2", d->m_Groups[0].name.view());
  EXPECT_EQ("", d->m_Groups[0].linkText.view());
  EXPECT_EQ("g3", d->m_Groups[1].name.view());
  EXPECT_FALSE(d->m_Groups[0].name == std::nullopt);
  // Lines: free 0, linked to group 3, linked to the part; then 3 segments.
  const tv::DocLines lines(*d);
  ASSERT_EQ(3, d->m_Lines.Size());
  ASSERT_EQ(3 + 3, lines.Total());
  EXPECT_EQ(2, d->m_Lines[1].head.link);
  EXPECT_EQ(3, d->m_Lines[1].head.lineType);
  EXPECT_EQ(7, d->m_Lines[1].head.color);
  EXPECT_EQ(-1, d->m_Lines[2].head.link);
  EXPECT_EQ(2, d->m_Lines[0].head.subfig);  // current partial drawing 3 -> 2
  int segments = 0;
  for (int n = lines.Next(2); n >= 0; n = lines.Next(n), ++segments) {
    EXPECT_EQ(0, lines.OwnerOf(n));
    EXPECT_EQ(d->m_Polylines[0].firstSegment + segments, n);
  }
  EXPECT_EQ(3, segments);

  // The part: path and link text kept, name from the path, placement reset.
  ASSERT_EQ(1, d->m_Parts.Size());
  EXPECT_EQ("door", d->m_Parts[0].name.view());
  EXPECT_EQ("C:\\parts\\door.tvp", d->m_Parts[0].sourcePath.view());
  EXPECT_EQ(1.0, d->m_Parts[0].xScale);
  EXPECT_EQ(-1, d->m_Parts[0].reserved);

  // Scale areas: only the active one, naming partial drawing 1.
  ASSERT_EQ(1, d->m_ScaleAreas.Size());
  EXPECT_EQ(1, d->m_ScaleAreas[0].subfig);
  EXPECT_EQ(1, d->m_ScaleAreas[0].active);
  // Text formats: the deleted one is kept deleted.
  ASSERT_EQ(2, d->m_TextFormats.Size());
  EXPECT_LT(d->m_TextFormats[1].state, 0);
  EXPECT_EQ(cw::Utf8ToCp932("ＭＳ ゴシック"), d->m_TextFormats[0].font.lfFaceName);

  // Degenerate circle gone; ellipse and marker recomputed.
  EXPECT_EQ(1, d->m_Circles.Size());
  ASSERT_EQ(1, d->m_Ellipses.Size());
  EXPECT_GT(d->m_Ellipses[0].nPoints, 2);
  EXPECT_EQ(doc.m_Ellipses[0].points.size(), d->m_Ellipses[0].points.size());
  ASSERT_EQ(1, d->m_Marks.Size());
  const MarkOutline mo = MarkGetOutline(&d->m_Marks[0]);
  EXPECT_NE(0.0, mo.points[0].x + mo.points[0].y + mo.circle.r);
  EXPECT_EQ(1, d->m_Marks[0].head.subfig);

  // Texts: a text, an empty text, no text.
  ASSERT_EQ(3, d->m_Texts.Size());
  EXPECT_EQ(cw::Utf8ToCp932("寸法 ABC"), d->m_Texts[0].attr.text.view());
  ASSERT_TRUE(d->m_Texts[1].attr.text);
  EXPECT_EQ("", d->m_Texts[1].attr.text.view());
  EXPECT_FALSE(d->m_Texts[2].attr.text);

  // Dimensions: shown texts rebuilt; end points 10 beyond the extension.
  ASSERT_EQ(2, d->m_Dims.Size());
  EXPECT_EQ("L=100mm", d->m_Dims[0].text.text.view());
  EXPECT_EQ("", d->m_Dims[1].text.text.view());
  EXPECT_FALSE(d->m_Dims[1].suffix);
  EXPECT_EQ(5.0, d->m_Dims[0].endPoint[0].y);
  EXPECT_EQ(2.5, d->m_Dims[0].arrowSize[0]);
  EXPECT_EQ("45", d->m_AngDims[0].text.text.view());
  EXPECT_EQ(45.0, d->m_AngDims[0].dimArc.sweep);

  // Leaders and balloons: no stretch marks after loading.
  ASSERT_EQ(1, d->m_Leaders.Size());
  EXPECT_EQ(3, d->m_Leaders[0].vertexCount);
  EXPECT_TRUE(d->m_Leaders[0].vertexMarks.empty());
  EXPECT_EQ("note", d->m_Leaders[0].text.text.view());
  EXPECT_EQ(4.0, d->m_Balloons[0].balloon.r);

  // The hatch names its elements by their new positions.
  ASSERT_EQ(3, d->m_HatchEdges.Size());
  EXPECT_EQ(0, d->m_Hatches[0].firstEdge);
  EXPECT_EQ(3, d->m_Hatches[0].edgeCount);
  EXPECT_EQ(10.0, d->m_HatchEdges[2].y);
  EXPECT_EQ(0, d->m_HatchEdges[2].edge);

  // The curve with points computed.
  ASSERT_EQ(1, d->m_Curves.Size());
  EXPECT_GE(d->m_Curves[0].nComputed, 2);
  EXPECT_GE(d->m_Curves[0].head.state, 0);

  // Layers and settings.
  EXPECT_STREQ("Group1", d->m_LayerGroups[1].name);
  EXPECT_STREQ("L17", d->m_Layers[17].name);
  EXPECT_EQ(cw::Utf8ToCp932("とても長いレイヤ名"), d->m_Layers[18].longName.view());
  EXPECT_FALSE(d->m_Layers[17].longName);
  EXPECT_EQ(18, d->m_nCurLayer);
  EXPECT_EQ(2, d->m_LineTypes[3].count);
  EXPECT_EQ(1.5, d->m_LineTypes[3].lengths[1]);
  EXPECT_EQ(0.35, d->m_WidthMm[2]);
  EXPECT_EQ(2, d->m_WidthPx[2]);
  EXPECT_EQ(5.0, d->m_Grid.pitchX);
  EXPECT_EQ(3, d->m_nPaper);
  EXPECT_EQ(50.0, d->m_dDisplayScale);
  EXPECT_EQ(0x00123456u, d->m_ColorTable[230]);
  EXPECT_EQ(0.75, env.state.printSettings.penWidths[16]);
  EXPECT_EQ(297.0, env.state.paperFrame[3]);
  EXPECT_EQ(1, env.state.currentTextFormat);
  EXPECT_EQ(" (V7)", env.app.formatLabel);
  EXPECT_EQ(7, env.state.fileVersion);
}

TEST_F(NativeFormat, NamesCutToTheirFields) {
  NativeEnv env;
  tv::CDrawDoc doc;
  // A layer group name of 17 characters in the image keeps 16.
  std::memcpy(doc.m_LayerGroups[2].name, "ABCDEFGHIJKLMNOPQ", 17);
  std::memcpy(doc.m_Layers[5].name, "ABCDEFGH", 8);
  ASSERT_TRUE(Save(doc, env, P("n.tvd")));
  auto d = Load(env, P("n.tvd"));
  ASSERT_TRUE(d);
  EXPECT_STREQ("ABCDEFGHIJKLMNOP", d->m_LayerGroups[2].name);
  EXPECT_STREQ("ABCDEFGH", d->m_Layers[5].name);
}

// Patches the version bytes of a saved empty drawing.
std::vector<std::uint8_t> WithVersion(std::vector<std::uint8_t> b, int gen, int minor, int b10,
                                      int b11) {
  b[8] = static_cast<std::uint8_t>(gen);
  b[9] = static_cast<std::uint8_t>(minor);
  b[10] = static_cast<std::uint8_t>(b10);
  b[11] = static_cast<std::uint8_t>(b11);
  return b;
}

TEST_F(NativeFormat, VersionRouting) {
  NativeEnv env;
  tv::CDrawDoc doc;
  ASSERT_TRUE(Save(doc, env, P("v.tvd")));
  const auto base = ReadContents(P("v.tvd"));
  struct Case {
    int gen, minor, b10, b11;
    bool ok;
    std::string message;
    std::string label;
  } cases[] = {
      {8, 3, 8, 0, false, tv::NativeNewerVersionMessage(8, 0), ""},
      {9, 0, 9, 5, false, tv::NativeNewerVersionMessage(9, 5), ""},
      {7, 1, 0, 0, true, "", " (V6)"},
      {8, 1, 6, 0, true, "", " (V6)"},
  };
  EXPECT_EQ("新しいバージョンのファイルは開けませんので、 \nTevara8.00 以降で開いてください。",
            tv::NativeNewerVersionMessage(8, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gen * 10 + c.minor);
    ASSERT_TRUE(WriteContents(P("w.tvd"), WithVersion(base, c.gen, c.minor, c.b10, c.b11)));
    reports.entries.clear();
    const std::string labelBefore = env.app.formatLabel;
    tv::NativeFileResult r;
    auto d = Load(env, P("w.tvd"), &r);
    EXPECT_EQ(c.ok, r.ok);
    if (c.ok) {
      EXPECT_EQ(c.label, env.app.formatLabel);
      EXPECT_TRUE(reports.entries.empty());
      continue;
    }
    ASSERT_EQ(1u, reports.entries.size());
    EXPECT_EQ(cw::ReportIcon::Exclamation, reports.entries[0].icon);
    if (!c.message.empty()) {
      EXPECT_EQ(c.message, reports.entries[0].message);
    }
    EXPECT_EQ(labelBefore, env.app.formatLabel);  // a refused file changes nothing
  }
  // Not the magic: message 553.
  auto bad = base;
  bad[0] = '(';
  ASSERT_TRUE(WriteContents(P("m.tvd"), bad));
  reports.entries.clear();
  EXPECT_FALSE(Load(env, P("m.tvd")));
  ASSERT_EQ(1u, reports.entries.size());
  EXPECT_EQ("Tevara形式のファイルではありません。", reports.entries[0].message);

  // The save-format choice 2 writes the older layout (read back through the
  // same routing; older_layout_test.cpp has the layout itself).
  env.app.saveVersionMode = 2;
  tv::NativeFileResult r = tv::SaveNativeDrawing(doc, P("old.tvd"), env.io);
  env.app.saveVersionMode = 0;
  ASSERT_TRUE(r.ok);
  const auto older = ReadContents(P("old.tvd"));
  ASSERT_GT(older.size(), 10u);
  EXPECT_EQ(7, older[8]);
  EXPECT_EQ(0, older[9]);
  reports.entries.clear();
  EXPECT_TRUE(Load(env, P("old.tvd")));
  EXPECT_EQ(" (V4)", env.app.formatLabel);
  EXPECT_TRUE(reports.entries.empty());
}

TEST_F(NativeFormat, OlderMinorGivesScaleAreasNoPartialDrawing) {
  NativeEnv env;
  env.app.saveVersionMode = 1;
  tv::CDrawDoc doc;
  tvtest::FillSampleDrawing(doc, &env.state);
  ASSERT_TRUE(Save(doc, env, P("m1.tvd")));
  env.app.saveVersionMode = 0;
  auto d = Load(env, P("m1.tvd"));
  ASSERT_TRUE(d);
  ASSERT_EQ(1, d->m_ScaleAreas.Size());
  EXPECT_EQ(-1, d->m_ScaleAreas[0].subfig);
  EXPECT_EQ(0, env.state.minor);
}

TEST_F(NativeFormat, SaveRemovesDegenerateFiguresAndReferencesAreChecked) {
  NativeEnv env;
  tv::CDrawDoc doc;
  tagBLINE l{{1, 1}, {1, 1}};
  doc.AppendLineGeom(&l, 0);
  ASSERT_TRUE(Save(doc, env, P("z.tvd")));
  EXPECT_LT(doc.m_Lines[0].head.state, 0);
  auto d = Load(env, P("z.tvd"));
  ASSERT_TRUE(d);
  EXPECT_EQ(0, d->m_Lines.Size());

  // A line whose partial drawing does not exist cannot be saved; the old
  // file stays.
  tagBLINE ok{{0, 0}, {1, 1}};
  doc.m_Lines[doc.AppendLineGeom(&ok, 0)].head.subfig = 99;
  reports.entries.clear();
  EXPECT_FALSE(tv::SaveNativeDrawing(doc, P("z.tvd"), env.io).ok);
  EXPECT_EQ(1u, reports.entries.size());
  EXPECT_TRUE(Load(env, P("z.tvd")));
}

TEST_F(NativeFormat, HatchOutlineRangeIsCheckedOnSaving) {
  NativeEnv env;
  tv::CDrawDoc doc;
  const int first = doc.AppendHatchEdgeAt(0, 1, 0, 0);
  doc.AppendHatchEdgeAt(0, 1, 10, 0);
  doc.AppendHatchEdgeAt(0, 0, 10, 10);
  tagFIGHATCH h;
  FigInitHead(&h.head);
  h.pattern = 2;
  h.param1 = 2.5;
  h.firstEdge = first;
  h.edgeCount = 3;
  const int hatch = doc.AppendHatch(&h);
  ASSERT_TRUE(Save(doc, env, P("h.tvd")));
  const auto before = ReadContents(P("h.tvd"));
  ASSERT_TRUE(Load(env, P("h.tvd")));

  // The range runs past the last element, starts before the first or has
  // a negative length: no save, the message, the old file as it was.
  struct Case {
    const char* what;
    int firstEdge, edgeCount;
  } cases[] = {
      {"past the end", first + 1, 3},
      {"before the start", -1, 2},
      {"negative length", first, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.m_Hatches[hatch].firstEdge = c.firstEdge;
    doc.m_Hatches[hatch].edgeCount = c.edgeCount;
    reports.entries.clear();
    const tv::NativeFileResult r = tv::SaveNativeDrawing(doc, P("h.tvd"), env.io);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(1u, reports.entries.size());
    EXPECT_EQ(before, ReadContents(P("h.tvd")));
  }
}

TEST_F(NativeFormat, UnplacedEntitiesGoToTheCurrentPartialDrawing) {
  NativeEnv env;
  tv::CDrawDoc doc;
  doc.AppendNamedSubfig("p1");
  const int cur = doc.m_nCurSubfig;
  ASSERT_GT(cur, 0);
  // Records made by the initialisers name no partial drawing until they are
  // appended.
  tagFIGCIRC c;
  FigInitHead(&c.head);
  ASSERT_EQ(-1, c.head.subfig);
  c.circ = {0, 0, 5, 0, 360};
  const int ci = doc.AppendCircle(&c);
  EXPECT_EQ(cur, doc.m_Circles[ci].head.subfig);
  tagFIGTEXT t;
  FigInitText(&t);
  const int ti = doc.AppendText("a", &t);
  EXPECT_EQ(cur, doc.m_Texts[ti].head.subfig);
  tagFIGPOLY poly;
  FigInitPolyline(&poly);
  const tagBPOINT pts[2] = {{0, 0}, {1, 1}};
  const int pi = doc.AppendPolyline(2, &poly, pts);
  EXPECT_EQ(cur, doc.m_Polylines[pi].head.subfig);
  ASSERT_TRUE(Save(doc, env, P("u.tvd")));
  const auto before = ReadContents(P("u.tvd"));
  auto d = Load(env, P("u.tvd"));
  ASSERT_TRUE(d);
  ASSERT_EQ(1, d->m_Circles.Size());
  EXPECT_EQ(1, d->m_Circles[0].head.subfig);

  // One that still names none stops the save; the old file stays.
  doc.m_Circles[ci].head.subfig = -1;
  reports.entries.clear();
  const tv::NativeFileResult r = tv::SaveNativeDrawing(doc, P("u.tvd"), env.io);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(1u, reports.entries.size());
  EXPECT_EQ(before, ReadContents(P("u.tvd")));
}

TEST_F(NativeFormat, OleItemListStopsCleanly) {
  NativeEnv env;
  tv::CDrawDoc doc;
  tagBLINE l{{0, 0}, {3, 4}};
  doc.AppendLineGeom(&l, 0);
  ASSERT_TRUE(Save(doc, env, P("o.tvd")));
  auto b = ReadContents(P("o.tvd"));
  ASSERT_EQ(0, I32At(b, b.size() - 4));
  b[b.size() - 4] = 2;  // two items follow (not there)
  ASSERT_TRUE(WriteContents(P("o2.tvd"), b));
  reports.entries.clear();
  auto d = Load(env, P("o2.tvd"));
  ASSERT_TRUE(d);
  EXPECT_EQ(1, d->m_Lines.Size());
  ASSERT_EQ(1u, reports.entries.size());
  EXPECT_EQ(cw::ReportIcon::Exclamation, reports.entries[0].icon);
}

TEST_F(NativeFormat, OleItemCountWidths) {
  NativeEnv env;
  tv::CDrawDoc doc;
  tagBLINE l{{0, 0}, {3, 4}};
  doc.AppendLineGeom(&l, 0);
  ASSERT_TRUE(Save(doc, env, P("w.tvd")));
  const auto saved = ReadContents(P("w.tvd"));
  ASSERT_EQ(0, I32At(saved, saved.size() - 4));

  // An empty list counted in 16 bits: read without a word.
  auto b = saved;
  b.resize(b.size() - 2);
  ASSERT_TRUE(WriteContents(P("w16.tvd"), b));
  reports.entries.clear();
  auto d = Load(env, P("w16.tvd"));
  ASSERT_TRUE(d);
  EXPECT_EQ(1, d->m_Lines.Size());
  EXPECT_TRUE(reports.entries.empty());

  // A 16-bit count that is not empty, and a negative 32-bit one: what was
  // read stays, with the warning.
  b[b.size() - 2] = 1;
  ASSERT_TRUE(WriteContents(P("w16n.tvd"), b));
  reports.entries.clear();
  d = Load(env, P("w16n.tvd"));
  ASSERT_TRUE(d);
  EXPECT_EQ(1, d->m_Lines.Size());
  ASSERT_EQ(1u, reports.entries.size());
  EXPECT_EQ(cw::ReportIcon::Exclamation, reports.entries[0].icon);

  b = saved;
  for (std::size_t i = b.size() - 4; i < b.size(); ++i) b[i] = 0xFF;
  ASSERT_TRUE(WriteContents(P("wneg.tvd"), b));
  reports.entries.clear();
  d = Load(env, P("wneg.tvd"));
  ASSERT_TRUE(d);
  EXPECT_EQ(1, d->m_Lines.Size());
  ASSERT_EQ(1u, reports.entries.size());
  EXPECT_EQ(cw::ReportIcon::Exclamation, reports.entries[0].icon);
}

TEST_F(NativeFormat, RecordImageSizes) {
  // One record of each fixed-size table in an otherwise empty drawing: the
  // file grows by the image size (plus the strings of variable images).
  NativeEnv env;
  tv::CDrawDoc empty;
  ASSERT_TRUE(Save(empty, env, P("e.tvd")));
  const std::size_t base = ReadContents(P("e.tvd")).size();
  struct Case {
    const char* what;
    void (*add)(tv::CDrawDoc&);
    std::size_t size;
  } cases[] = {
      {"line",
       [](tv::CDrawDoc& d) {
         tagBLINE l{{0, 0}, {1, 0}};
         d.AppendLineGeom(&l, 0);
       },
       44},
      {"circle",
       [](tv::CDrawDoc& d) {
         tagBCIRC c{0, 0, 1, 0, 360};
         d.AppendCircleGeom(0, &c);
       },
       52},
      {"ellipse",
       [](tv::CDrawDoc& d) {
         tagFIGELLIPSE e;
         e.head = tvtest::Head(d);
         e.arc = {0, 0, 5, 0, 360};
         e.ratio = 1;
         d.AppendEllipse(&e, true);
       },
       68},
      {"point",
       [](tv::CDrawDoc& d) {
         tagBPOINT p{1, 1};
         d.AppendMarkGeom(&p, 0);
       },
       43},
      {"text format",
       [](tv::CDrawDoc& d) {
         tagTEXTFORMAT f;
         d.AppendTextFormat(&f);
       },
       89},
      {"hatch and 1 element",
       [](tv::CDrawDoc& d) {
         int e = d.AppendHatchEdgeAt(0, 0, 1, 1);
         tagFIGHATCH h;
         h.head = tvtest::Head(d);
         h.firstEdge = e;
         h.edgeCount = 1;
         d.AppendHatch(&h);
       },
       62 + 18},
      {"text 'ab'",
       [](tv::CDrawDoc& d) {
         tagBPOINT p{1, 1};
         d.AppendTextAt(0, "ab", 0, 0, &p);
       },
       10 + 4 + 32 + 4 + 3},
      {"polyline of 2",
       [](tv::CDrawDoc& d) {
         tagBPOINT p[2] = {{0, 0}, {1, 1}};
         d.AppendPolyline(2, nullptr, p);
         d.ExplodePolyline(0);
       },
       12 + 4 + 32},
      {"dimension without strings",
       [](tv::CDrawDoc& d) {
         tagFIGDIM dim;
         FigInitDim(&dim);
         d.m_Dims.Append(dim);
       },
       12 + 2 * 77 + 2 + 12 + 3 + 24 + 32},
      {"curve of 2",
       [](tv::CDrawDoc& d) {
         tagFIGCURVE c;
         CurveInitRecord(&c);
         c.control = {{0, 0}, {1, 1}};
         c.nControl = 2;
         c.computed = c.control;
         c.nComputed = 2;
         d.AppendCurve(&c, false);
       },
       12 + 2 + 4 + 4 + 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tv::CDrawDoc doc;
    c.add(doc);
    ASSERT_TRUE(Save(doc, env, P("s.tvd")));
    EXPECT_EQ(base + c.size, ReadContents(P("s.tvd")).size());
  }
}

}  // namespace

namespace {

// Records the progress steps shown on the status bar.
class ProgressBar : public tv::IStatusBar {
 public:
  std::string GetMessagePaneText() const override { return {}; }
  void SetMessagePaneText(const std::string&) override {}
  void SetPromptPane(const std::string&, int) override {}
  void SetProgress(const std::string&, int step) override { steps.push_back(step); }
  void SetPaneTextById(int, const std::string&) override {}
  void SetPaneTip(int, const std::string&) override {}
  void ShowLayerPanes(int, const std::string&, int, const std::string&) override {}
  void ShowGridPitchPane(const std::string&, int) override {}
  std::vector<int> steps;
};

TEST_F(NativeFormat, ProgressStepsOneToTen) {
  NativeEnv env;
  ProgressBar bar;
  tv::CDrawDoc doc;
  doc.SetStatusBar(&bar);
  tvtest::FillSampleDrawing(doc, &env.state);
  ASSERT_TRUE(Save(doc, env, P("p.tvd")));
  const std::vector<int> tenSteps{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(tenSteps, bar.steps);
  bar.steps.clear();
  tv::CDrawDoc fresh;
  fresh.SetStatusBar(&bar);
  ASSERT_TRUE(tv::LoadNativeDrawing(P("p.tvd"), fresh, env.io).ok);
  EXPECT_EQ(tenSteps, bar.steps);
  fresh.SetStatusBar(nullptr);
  doc.SetStatusBar(nullptr);
}

}  // namespace
