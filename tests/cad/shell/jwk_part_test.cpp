// A Jw_cad symbol (".jwk", built from the published layout) through the
// part path the program takes: read into a scratch document at its own
// coordinates, moved into the part import work, divided by the symbol's
// scale factor and committed into a drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cad/formats/jwc/jwc_format.h"
#include "cad/model/draw_doc.h"
#include "cad/parts/part_import_work.h"
#include "cad/parts/part_placement.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/jwc_fixture.h"

namespace tv {
namespace {

TEST(JwkPart, ReadMovedScaledAndCommitted) {
  jwctest::Symbol s;
  s.scale = 50;
  s.d.Line(0, 0, 1000, 0, 1, 1, 3);
  s.d.Circle(500, 500, 250, 10000, 0, 0, 0, 1, 2, 3);
  s.d.Text(0, 100, 500, 100, 0, 1, 3);
  s.strings = {"W1000"};
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("jwk"));
  const auto path = dir.Path() / "door.jwk";
  const auto bytes = s.Build();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  CDrawDoc scratch;
  scratch.ResetDocumentState(true);
  scratch.EnsureStandardTextFormats();
  jwc::JwcProgram program;
  const jwc::JwcReadResult r = jwc::ReadJwc(scratch, jwc::kJwcReadPart, path, program);
  ASSERT_EQ(r.status, 0) << r.message;
  PartImportWork work;
  work.partScale = r.partScale;
  EXPECT_EQ(work.MoveAddedToPartWork(scratch, {}, true), 3);
  work.placementScale = r.partScale;
  work.NormalizePartWork(false);
  ASSERT_EQ(work.lines.size(), 1u);
  EXPECT_NEAR(work.lines[0].rec.line.p2.x, 20, 1e-9);  // 1000 / 50
  ASSERT_EQ(work.circles.size(), 1u);
  EXPECT_NEAR(work.circles[0].rec.circ.r, 5, 1e-9);
  ASSERT_EQ(work.texts.size(), 1u);
  EXPECT_EQ(work.texts[0].rec.attr.text.view(), "W1000");
  ASSERT_TRUE(work.hasExtent);

  CDrawDoc doc;
  doc.ResetDocumentState(true);
  PartPlacer placer;
  placer.origin = {100, 100};
  placer.UpdatePlacementFlags();
  int added = 0;
  {
    UndoStepGuard step(doc);
    added = work.CommitPartWork(doc, placer, 3, 0);
  }
  EXPECT_EQ(added, 3);
  EXPECT_EQ(doc.m_Lines.Count(), 1);
  EXPECT_NEAR(doc.m_Lines[0].line.p2.x, 120, 1e-9);
}

}  // namespace
}  // namespace tv
