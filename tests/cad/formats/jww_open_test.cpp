// Jw_cad drawings through the open dispatch: ".jww" opens as the drawing
// (a fresh document that takes the old one's place only when the read
// succeeded), ".jws" is handed to the part placement, a refused or damaged
// file leaves the open drawing as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/format_settings.h"
#include "cad/formats/jww/jww_convert_open.h"
#include "cad/model/draw_doc.h"
#include "common/geometry/paper.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/jww_read_util.h"

namespace {

using tv::CDrawDoc;

TEST(JwwOpen, TheOpenDispatchKnowsBothTypes) {
  const tv::FileTypeEntry* jww = tv::FileTypes().FindByExtension(".JWW");
  ASSERT_NE(jww, nullptr);
  EXPECT_TRUE(jww->read);
  EXPECT_FALSE(jww->write);
  const tv::FileTypeEntry* jws = tv::FileTypes().FindByExtension("jws");
  ASSERT_NE(jws, nullptr);
  // A part chosen in File > Open goes to the part placement; the drawing
  // stays.
  std::string handed;
  tv::FormatSettings formats;
  formats.jww.openPart = [&](const std::string& p) {
    handed = p;
    return true;
  };
  CDrawDoc doc;
  tv::DocFileApp app;
  app.formats = &formats;
  EXPECT_FALSE(tv::OpenDocument(doc, "/x/part.jws", app));
  EXPECT_EQ(handed, "/x/part.jws");
  formats.jww.openPart = nullptr;
}

TEST(JwwOpen, ARealDrawingBecomesTheDocument) {
  const std::filesystem::path path = std::filesystem::path(CW_TESTDATA_DIR) / "jww" / "木造平面例.jww";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no test drawings";
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  CDrawDoc doc;
  tv::DocFileApp app;
  std::string status;
  ASSERT_TRUE(tv::OpenDocumentFile(doc, path.string(), app, &status));
  EXPECT_TRUE(reports.entries.empty());
  EXPECT_EQ(doc.m_File.fileType, "jww");
  EXPECT_EQ(doc.GetPathName(), path.string());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_GT(doc.m_Lines.Count(), 100);
  EXPECT_GT(doc.m_Texts.Count(), 5);
  EXPECT_NE(status.find("Jw_cad"), std::string::npos) << status;
  EXPECT_TRUE(doc.UndoLog().empty());
}

// Damaged copies of a real drawing: each opens or is refused with one
// message; a refused one leaves the open drawing as it was.
TEST(JwwOpen, DamagedDrawingsOpenOrAreRefused) {
  const std::filesystem::path source = std::filesystem::path(CW_TESTDATA_DIR) / "jww" / "blocks" / "out1_in2.jww";
  std::ifstream in(source, std::ios::binary);
  if (!in) GTEST_SKIP() << "no test drawings";
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("jwwopen"));
  const std::filesystem::path bad = dir.Path() / "damaged.jww";
  std::uint32_t seed = 777;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  int refused = 0;
  for (int trial = 0; trial < 100; ++trial) {
    std::string damaged = bytes;
    const int hits = 1 + static_cast<int>(next() % 8);
    for (int h = 0; h < hits; ++h)
      damaged[next() % damaged.size()] = static_cast<char>(next() & 0xFF);
    if (trial % 5 == 0) damaged.resize(next() % damaged.size());
    std::ofstream(bad, std::ios::binary | std::ios::trunc) << damaged;
    cw::CollectingReporter reports;
    cw::ScopedErrorReporter scope(&reports);
    CDrawDoc doc;
    tagBLINE l{{0, 0}, {1, 1}};
    doc.AppendLineGeom(&l, 0);
    doc.SetPathAndTitle("/before.tvd", false);
    tv::DocFileApp app;
    if (tv::ReadJwwDocument(doc, bad, app, tv::JwwProgram{})) continue;
    ++refused;
    EXPECT_EQ(reports.entries.size(), 1u) << trial;
    EXPECT_EQ(doc.m_Lines.Size(), 1) << trial;
    EXPECT_EQ(doc.GetPathName(), "/before.tvd");
  }
  EXPECT_GT(refused, 0);
}

// Blocks that the conversion's limits leave out open the rest of the
// drawing and say so once.
TEST(JwwOpen, WhatTheBlockLimitsLeaveOutIsTold) {
  ASSERT_FALSE(jwwtest::CasesDir().empty());
  struct Row {
    int depth;
    std::size_t entities;
    const char* told;
  };
  const Row rows[] = {
      {10, 4'000'000, "ブロック図形の入れ子が 10 段を超えたため、その部分を読み込みませんでした。"},
      {32, 5, "図形の数が上限の 5 に達したため、残りを読み込みませんでした。"},
      {32, 4'000'000, nullptr},
  };
  for (const Row& row : rows) {
    cw::CollectingReporter reports;
    cw::ScopedErrorReporter scope(&reports);
    tv::JwwProgram program;
    program.limits.maxBlockDepth = row.depth;
    program.limits.maxEntities = row.entities;
    CDrawDoc doc;
    tv::DocFileApp app;
    ASSERT_TRUE(tv::ReadJwwDocument(doc, jwwtest::Case("chain20.jww"), app, program));
    EXPECT_GT(doc.m_Lines.Count(), 0);
    if (!row.told) {
      EXPECT_TRUE(reports.entries.empty());
      continue;
    }
    ASSERT_EQ(reports.entries.size(), 1u) << row.told;
    EXPECT_NE(reports.entries[0].message.find(row.told), std::string::npos)
        << reports.entries[0].message;
  }
}

// A plan's walls as Jw_cad writes them (each solid's corners in outline
// order), a triangle and a wall inside a block: each fill runs round its
// outline without crossing itself, in a drawing and in a symbol file.
TEST(JwwOpen, WallSolidsFillTheirOutline) {
  ASSERT_FALSE(jwwtest::CasesDir().empty());
  const std::vector<jwwtest::WallSolid>& want = jwwtest::WallSolids();
  auto check = [&](const CDrawDoc& doc, tagBPOINT at, const char* what) {
    ASSERT_EQ(doc.m_Hatches.Count(), static_cast<int>(want.size())) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
      const std::vector<tagBPOINT> got = jwwtest::FillOutline(doc, static_cast<int>(i));
      EXPECT_TRUE(jwwtest::Simple(got)) << what << " solid " << i << " crosses itself";
      EXPECT_NEAR(jwwtest::Area(got), want[i].area, 1e-6) << what << " solid " << i;
      ASSERT_EQ(got.size(), want[i].outline.size()) << what << " solid " << i;
      for (std::size_t k = 0; k < got.size(); ++k) {
        const tagBPOINT& w = want[i].outline[k];
        EXPECT_NEAR(got[k].x, w.x + at.x, 1e-9) << what << " solid " << i << " corner " << k;
        EXPECT_NEAR(got[k].y, w.y + at.y, 1e-9) << what << " solid " << i << " corner " << k;
      }
    }
  };
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  {
    CDrawDoc doc;
    tv::DocFileApp app;
    ASSERT_TRUE(tv::ReadJwwDocument(doc, jwwtest::Case("walls.jww"), app, tv::JwwProgram{}));
    tagBLINE paper{};
    PaperGetSize(doc.m_nPaper, &paper);
    check(doc, {(paper.p1.x + paper.p2.x) / 2, (paper.p1.y + paper.p2.y) / 2}, "walls.jww");
  }
  {
    CDrawDoc scratch;
    scratch.ResetDocumentState(true);
    tv::JwsPartInfo info;
    ASSERT_TRUE(tv::ConvertJwsPart(scratch, jwwtest::Case("walls.jws"), tv::JwwProgram{},
                                   [](const tv::jww::JwwArrowItem&) { return true; }, &info));
    check(scratch, {0, 0}, "walls.jws");
  }
  EXPECT_TRUE(reports.entries.empty());
}

TEST(JwwOpen, ARefusedFileLeavesTheDocument) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("jwwopen"));
  const std::filesystem::path bad = dir.Path() / "bad.jww";
  {
    std::ofstream out(bad, std::ios::binary);
    out << "JwwData.";
    const std::uint32_t v = 250;
    out.write(reinterpret_cast<const char*>(&v), 4);
  }
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  CDrawDoc doc;
  tagBLINE l{{0, 0}, {1, 1}};
  doc.AppendLineGeom(&l, 0);
  tv::DocFileApp app;
  EXPECT_FALSE(tv::ReadJwwDocument(doc, bad, app, tv::JwwProgram{}));
  ASSERT_EQ(reports.entries.size(), 1u);
  EXPECT_NE(reports.entries[0].message.find("250"), std::string::npos);
  EXPECT_EQ(doc.m_Lines.Size(), 1);
}

}  // namespace
