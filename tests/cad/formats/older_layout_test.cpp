// The older native layout (" (V4)"): its header, the writer's attribute
// maps, what a round trip keeps and what it turns into, the document left
// as it was by the save, and damaged files refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "cad/formats/older_layout.h"
#include "cad/model/attr_tables.h"
#include "platform/archive.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/native_test_util.h"

namespace {

class OlderLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.Create("tvold"));
    for (int i = 0; i < tv::ATTR_FIXED_COLORS; ++i)
      env.app.colorTable[static_cast<std::size_t>(i)] = tv::kFixedPalette[static_cast<std::size_t>(i)];
    tvtest::FillSampleDrawing(doc, &env.state);
  }
  std::filesystem::path P(const char* name) const { return dir.Path() / name; }
  // Saves doc in the older layout; the program's choice goes back to the
  // current layout afterwards.
  bool SaveOlder(const char* name) {
    env.app.saveVersionMode = 2;
    const bool ok = tvtest::Save(doc, env, P(name));
    env.app.saveVersionMode = 0;
    return ok;
  }
  std::unique_ptr<tv::CDrawDoc> RoundTrip() {
    if (!SaveOlder("old.tvd")) return nullptr;
    return tvtest::Load(env, P("old.tvd"));
  }

  cw::TempDir dir;
  tvtest::NativeEnv env;
  tv::CDrawDoc doc;
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped{&reports};
};

TEST_F(OlderLayout, HeaderIsGenerationSevenMinorZeroAfterTheMagic) {
  ASSERT_TRUE(SaveOlder("old.tvd"));
  const auto bytes = tvtest::ReadContents(P("old.tvd"));
  ASSERT_GT(bytes.size(), 10u + tv::OLDER_SETTINGS_SIZE);
  EXPECT_EQ(0, std::memcmp(bytes.data(), "[Tevara]", 8));
  EXPECT_EQ(7, bytes[8]);
  EXPECT_EQ(0, bytes[9]);
  // The settings block is followed by the write layer group.
  std::int32_t group = 0;
  std::memcpy(&group, bytes.data() + 10 + tv::OLDER_SETTINGS_SIZE, 4);
  EXPECT_EQ(doc.m_nCurLayer / 16, group);
}

TEST_F(OlderLayout, SavingLeavesTheDocumentAsItWas) {
  ASSERT_TRUE(tvtest::Save(doc, env, P("before.tvd")));
  ASSERT_TRUE(SaveOlder("old.tvd"));
  ASSERT_TRUE(tvtest::Save(doc, env, P("after.tvd")));
  const auto before = tvtest::ReadContents(P("before.tvd"));
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before, tvtest::ReadContents(P("after.tvd")));
}

TEST(OlderLayoutMaps, LineTypes) {
  const int cases[][2] = {{0, 0}, {3, 3},  {7, 7},  {8, 4},  {9, 6},  {10, 4},
                          {11, 6}, {12, 7}, {13, 6}, {14, 6}, {99, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(c[1], tv::OlderLineType(c[0])) << c[0];
}

TEST(OlderLayoutMaps, ColoursAboveFourteenTakeTheNearestBaseColour) {
  std::uint32_t table[256]{};
  for (int i = 0; i < 15; ++i) table[i] = static_cast<std::uint32_t>(i * 0x111111);
  table[200] = 9 * 0x111111 + 0x000001;  // next to 9
  table[201] = 0x0B0B0B;  // 6 from 1 (0x11), 11 from 0
  table[202] = 0x080808;  // 8 from 0, 9 from 1
  table[203] = 0x888888;  // equal to 8
  struct Case {
    int in, out;
  } cases[] = {{0, 0}, {14, 14}, {200, 9}, {201, 1}, {202, 0}, {203, 8}};
  for (const Case& c : cases) EXPECT_EQ(c.out, tv::OlderColor(c.in, table)) << c.in;
  // Ties go to the lower index.
  table[204] = 0x000000;
  table[3] = 0x000000;
  EXPECT_EQ(0, tv::OlderColor(204, table));
}

TEST(OlderLayoutMaps, WidthsByIndexThenByNearestValue) {
  const std::array<int, 5> older{1, 2, 3, 4, 5};
  double mm[17]{};
  for (int i = 1; i < 17; ++i) mm[i] = 0.25 * i;
  struct Case {
    int width, expected;
  } cases[] = {{1, 1}, {5, 5}, {9, 5}, {0, 1}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, tv::OlderWidth(c.width, older, mm, 17)) << c.width;
  // Ties: the first older width.
  const std::array<int, 5> twins{2, 4, 4, 6, 8};
  EXPECT_EQ(1, tv::OlderWidth(3, twins, mm, 17));  // 0.75 is 0.25 from 0.5 and 1.0
  EXPECT_EQ(2, tv::OlderWidth(4, twins, mm, 17));
  // Back again.
  EXPECT_EQ(6, tv::WidthFromOlder(4, twins));
  EXPECT_EQ(0, tv::WidthFromOlder(0, twins));
}

TEST_F(OlderLayout, AttributesAreMappedOnTheWrittenCopyOnly) {
  tagBLINE l{{1, 1}, {2, 2}};
  const int i = doc.AppendLineGeom(&l, 0);
  doc.m_Lines[i].head.color = 200;
  doc.m_Lines[i].head.lineType = 12;
  env.app.colorTable[200] = env.app.colorTable[6] ^ 0x000001;
  auto back = RoundTrip();
  ASSERT_TRUE(back);
  EXPECT_EQ(200, doc.m_Lines[i].head.color);
  EXPECT_EQ(12, doc.m_Lines[i].head.lineType);
  bool found = false;
  for (const tagFIGLINE& r : back->m_Lines)
    if (r.line.p1.x == 1 && r.line.p2.y == 2) {
      found = true;
      EXPECT_EQ(6, r.head.color);
      EXPECT_EQ(7, r.head.lineType);
    }
  EXPECT_TRUE(found);
}

TEST_F(OlderLayout, SolidFillOfAnExtendedColourComesBackWithThatColour) {
  doc.m_ColorTable[230] = 0x00123456;
  env.app.colorTable[230] = 0x00123456;
  const int e = doc.AppendHatchEdgeAt(0, 1, 50, 50);
  doc.AppendHatchEdgeAt(0, 1, 60, 50);
  doc.AppendHatchEdgeAt(0, 0, 60, 60);
  tagFIGHATCH h;
  h.head = tvtest::Head(doc);
  h.head.color = 230;
  h.pattern = HATCH_SOLID;
  h.firstEdge = e;
  h.edgeCount = 3;
  doc.AppendHatch(&h);
  auto back = RoundTrip();
  ASSERT_TRUE(back);
  int solids = 0;
  for (const tagFIGHATCH& r : back->m_Hatches) {
    if (r.pattern != HATCH_SOLID) {
      EXPECT_EQ(r.head.color, doc.m_Hatches[0].head.color);
      continue;
    }
    ++solids;
    EXPECT_GE(r.head.color, tv::ATTR_FIXED_COLORS);
    EXPECT_EQ(0x00123456u, back->m_ColorTable[r.head.color]);
    // The reference point is the first outline element.
    EXPECT_EQ(0, r.refMode);
    EXPECT_EQ(50, r.ref.x);
  }
  EXPECT_EQ(1, solids);
}

TEST_F(OlderLayout, AReferencedHatchIsWrittenAsThePatternLinesItsHookGives) {
  const int e = doc.AppendHatchEdgeAt(0, 1, 500, 500);
  doc.AppendHatchEdgeAt(0, 1, 600, 500);
  doc.AppendHatchEdgeAt(0, 0, 600, 600);
  tagFIGHATCH h;
  h.head = tvtest::Head(doc);
  h.pattern = 0;
  h.refMode = 1;
  h.firstEdge = e;
  h.edgeCount = 3;
  doc.AppendHatch(&h);
  const auto hatchLine = [](const tagFIGLINE& l) { return l.line.p1.x == 510 && l.line.p2.x == 590; };
  env.io.hooks.exportHooks.hatchLines = [](tv::CDrawDoc&, int, std::vector<tagBLINE>* out) {
    out->push_back({{510, 520}, {590, 520}});
    return true;
  };
  auto back = RoundTrip();
  ASSERT_TRUE(back);
  EXPECT_EQ(1, std::count_if(back->m_Lines.begin(), back->m_Lines.end(), hatchLine));
  // Without the hook such a hatch has no lines to be written as.
  env.io.hooks.exportHooks.hatchLines = nullptr;
  back = RoundTrip();
  ASSERT_TRUE(back);
  EXPECT_EQ(0, std::count_if(back->m_Lines.begin(), back->m_Lines.end(), hatchLine));
}

TEST_F(OlderLayout, RoundTripKeepsWhatTheLayoutHolds) {
  auto back = RoundTrip();
  ASSERT_TRUE(back) << (reports.entries.empty() ? "" : reports.entries[0].message);
  EXPECT_EQ(" (V4)", env.app.formatLabel);
  EXPECT_EQ(4, env.state.fileVersion);
  // 1:50 gains its partial drawing, and every entity is in the current one.
  ASSERT_EQ(2, back->m_Subfigs.Size());
  EXPECT_EQ(50, back->m_Subfigs[1].scale);
  EXPECT_EQ(1, back->m_nCurSubfig);
  for (const tagFIGLINE& l : back->m_Lines) EXPECT_EQ(back->m_nCurSubfig, l.head.subfig);
  for (const tagFIGTEXT& t : back->m_Texts) EXPECT_EQ(back->m_nCurSubfig, t.head.subfig);
  // Only the five tables of the layout come back.
  EXPECT_EQ(0, back->m_Polylines.Size());
  EXPECT_EQ(0, back->m_Ellipses.Size());
  EXPECT_EQ(0, back->m_Dims.Size());
  EXPECT_EQ(0, back->m_Curves.Size());
  EXPECT_GT(back->m_Lines.Size(), 4);
  // Points are plain markers of the default size.
  bool point = false;
  for (const tagFIGMARK& m : back->m_Marks) {
    EXPECT_EQ(MARK_DOT, m.kind);
    EXPECT_EQ(1.0, m.size);
    EXPECT_EQ(0.0, m.angle);
    if (m.pos.x == 3 && m.pos.y == 4) point = true;
  }
  EXPECT_TRUE(point);
  // Parts have a path and a name, groups neither name nor link text.
  ASSERT_EQ(1, back->m_Parts.Size());
  EXPECT_EQ("door", back->m_Parts[0].name.value_or(""));
  EXPECT_FALSE(back->m_Parts[0].linkText);
  ASSERT_GE(back->m_Groups.Size(), 2);
  for (const tagFIGGROUP& g : back->m_Groups) EXPECT_FALSE(g.name);
  // The line linked to a group keeps its link, type and colour.
  bool linked = false;
  for (const tagFIGLINE& l : back->m_Lines)
    if (l.head.link > 0 && l.head.lineType == 3 && l.head.color == 7) linked = true;
  EXPECT_TRUE(linked);
  // Settings: paper, scales, grid, line type dashes.
  EXPECT_EQ(doc.m_nPaper, back->m_nPaper);
  EXPECT_EQ(50, back->m_dDisplayScale);
  EXPECT_EQ(5, back->m_Grid.pitchX);
  EXPECT_EQ(2, back->m_LineTypes[3].count);
  EXPECT_EQ(1.5, back->m_LineTypes[3].lengths[1]);
  EXPECT_EQ(9, env.state.gridReserved[7]);
  // Texts keep their strings.
  bool text = false;
  for (const tagFIGTEXT& t : back->m_Texts)
    if (t.attr.text && t.attr.text.view() == cw::Utf8ToCp932("寸法 ABC")) text = t.attr.angle == 15;
  EXPECT_TRUE(text);
  // Saved again in the current layout and read, nothing is lost.
  ASSERT_TRUE(tvtest::Save(*back, env, P("again.tvd")));
  auto again = tvtest::Load(env, P("again.tvd"));
  ASSERT_TRUE(again);
  EXPECT_EQ(back->m_Lines.Size(), again->m_Lines.Size());
  EXPECT_EQ(back->m_Hatches.Size(), again->m_Hatches.Size());
}

TEST_F(OlderLayout, WidthsGoThroughTheCorrespondence) {
  env.app.olderWidths = {3, 6, 9, 12, 15};
  tagBLINE l{{7, 7}, {8, 8}};
  const int i = doc.AppendLineGeom(&l, 0);
  doc.m_Lines[i].head.lineWidth = 9;
  auto back = RoundTrip();
  ASSERT_TRUE(back);
  bool found = false;
  for (const tagFIGLINE& r : back->m_Lines)
    if (r.line.p1.x == 7) {
      found = true;
      EXPECT_EQ(9, r.head.lineWidth);
    }
  EXPECT_TRUE(found);
}

TEST_F(OlderLayout, DamagedFilesAreRefusedAndChangeNothing) {
  ASSERT_TRUE(SaveOlder("old.tvd"));
  const auto good = tvtest::ReadContents(P("old.tvd"));
  ASSERT_FALSE(good.empty());
  auto refused = [&](const std::vector<std::uint8_t>& bytes) {
    EXPECT_TRUE(tvtest::WriteContents(P("bad.tvd"), bytes));
    env.app.formatLabel = "unchanged";
    env.state.minor = 77;
    tv::NativeFileResult r;
    auto d = tvtest::Load(env, P("bad.tvd"), &r);
    if (r.ok) return false;
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ("unchanged", env.app.formatLabel);
    EXPECT_EQ(77, env.state.minor);
    return true;
  };
  // Every truncation inside the tables is refused.
  const std::size_t step = good.size() / 120 + 1;
  for (std::size_t n = 10; n + 4 < good.size(); n += step) {
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
    EXPECT_TRUE(refused(cut)) << n;
  }
  // Huge counts right after the settings block and in the tables.
  for (std::size_t at : {10 + tv::OLDER_SETTINGS_SIZE, good.size() - 8}) {
    auto big = good;
    const std::int32_t huge = 0x7FFFFFF0;
    std::memcpy(big.data() + at, &huge, 4);
    refused(big);  // refused or read; never a crash
  }
  // Random damage: never a crash, a refusal always has its message.
  std::mt19937 rng(7);
  for (int k = 0; k < 80; ++k) {
    auto bad = good;
    for (int j = 0; j < 4; ++j) bad[10 + rng() % (bad.size() - 10)] = static_cast<std::uint8_t>(rng());
    refused(bad);
  }
}

// Hatch numbers no drawing holds (an outline element, whose first one is
// the reference, pitches and the angle near 1e293) refuse the file; the
// same hatch with its numbers in range loads.
TEST_F(OlderLayout, HatchNumbersBeyondAnyDrawingAreRefused) {
  struct Case {
    const char* what;
    double x, pitch, angle;
    bool loads;
  } cases[] = {{"in range", 50, 4, 45, true},
               {"outline element", 1e293, 4, 45, false},
               {"outline element, negative", -1e293, 4, 45, false},
               {"pitch", 50, 1e293, 45, false},
               {"angle", 50, 4, 1e293, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tv::CDrawDoc d;
    const int e = d.AppendHatchEdgeAt(0, 1, c.x, 50);
    d.AppendHatchEdgeAt(0, 1, 60, 50);
    d.AppendHatchEdgeAt(0, 0, 60, 60);
    tagFIGHATCH h;
    h.head = tvtest::Head(d);
    h.pattern = 1;
    h.param1 = c.pitch;
    h.angle = c.angle;
    h.firstEdge = e;
    h.edgeCount = 3;
    d.AppendHatch(&h);
    d.SyncStoreCounts();
    env.app.saveVersionMode = 2;
    const bool saved = tvtest::Save(d, env, P("hatch.tvd"));
    env.app.saveVersionMode = 0;
    ASSERT_TRUE(saved);
    tv::NativeFileResult r;
    auto back = tvtest::Load(env, P("hatch.tvd"), &r);
    EXPECT_EQ(r.ok, c.loads) << r.message;
    if (!c.loads) {
      EXPECT_FALSE(r.message.empty());
    }
  }
}

TEST_F(OlderLayout, VersionSixFiveIsReadAsTheOlderLayout) {
  ASSERT_TRUE(SaveOlder("old.tvd"));
  auto bytes = tvtest::ReadContents(P("old.tvd"));
  bytes[8] = 6;
  bytes[9] = 5;
  ASSERT_TRUE(tvtest::WriteContents(P("v65.tvd"), bytes));
  auto d = tvtest::Load(env, P("v65.tvd"));
  ASSERT_TRUE(d);
  EXPECT_EQ(" (V4)", env.app.formatLabel);
}

}  // namespace
