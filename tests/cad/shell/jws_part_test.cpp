// A Jw_cad part (".jws", written by the test generator) through the whole
// part path: converted into a scratch document with its reference point at
// the origin, moved into the part import work, brought to the scale of its
// used layer groups, previewed, and committed into a drawing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <filesystem>
#include <string>

#include "cad/engine/draw_context.h"
#include "cad/engine/recording_device.h"
#include "cad/formats/jww/jww_convert_open.h"
#include "cad/model/draw_doc.h"
#include "cad/parts/part_dlg_data.h"
#include "cad/parts/part_import_work.h"
#include "cad/parts/part_placement.h"
#include "platform/temp_dir.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

TEST(JwsPart, ReadMovedNormalisedAndCommitted) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("jwspart"));
  int status = -1;
  const std::string out = cw::test::RunProgram(
      {CW_PYTHON, std::string(CW_SOURCE_DIR) + "/tests/cad/formats/jww_gen.py", "cases",
       dir.Path().string()},
      &status);
  ASSERT_EQ(status, 0) << out;
  const std::filesystem::path path = dir.Path() / "part600.jws";
  ASSERT_TRUE(std::filesystem::exists(path));

  CDrawDoc scratch;
  scratch.ResetDocumentState(true);
  PartImportWork work;
  JwsPartInfo info;
  int arrows = 0;
  ASSERT_TRUE(ConvertJwsPart(scratch, path, JwwProgram{},
                             [&](const jww::JwwArrowItem&) {
                               ++arrows;
                               return true;
                             },
                             &info));
  EXPECT_DOUBLE_EQ(info.groupScales[0], 50);
  EXPECT_DOUBLE_EQ(info.groupScales[1], 100);
  EXPECT_DOUBLE_EQ(info.reference.x, 12.5);
  work.groupScales = info.groupScales;
  EXPECT_GT(work.MoveAddedToPartWork(scratch, {}, true), 5);
  EXPECT_EQ(scratch.m_Lines.Size(), 0);
  // Every record of the part lies on group 1 (1:100).
  EXPECT_TRUE(work.groupUsed[1]);
  EXPECT_FALSE(work.groupUsed[0]);
  work.placementScale = work.PlacementScaleFromGroups();
  EXPECT_DOUBLE_EQ(work.placementScale, 100);
  work.NormalizePartWork(true);
  // The part's first line (0, 0)-(100, 50) with its reference point at
  // the origin.
  ASSERT_FALSE(work.lines.empty());
  EXPECT_NEAR(work.lines[0].rec.line.p1.x, -12.5, 1e-9);
  EXPECT_NEAR(work.lines[0].rec.line.p2.y, 57.5, 1e-9);
  ASSERT_TRUE(work.hasExtent);
  EXPECT_GE(work.extMax.x, 87.5);

  // The dialog's preview draws the work itself: one line call at least
  // for each of its lines.
  auto shared = std::make_shared<PartImportWork>(work);
  PartPreview preview;
  PartWorkPreview(shared, true, &preview);
  EXPECT_TRUE(preview.hasWindow);
  ASSERT_TRUE(preview.draw);
  {
    DrawContext dc;
    DcInit(&dc, nullptr, 1.0);
    DcSetDeviceRect(&dc, 0, 0, 400, 300);
    DcSetWorldWindow(&dc, preview.window.p1.x, preview.window.p1.y, preview.window.p2.x,
                     preview.window.p2.y);
    DcFitWindow(&dc, nullptr);
    RecordingDevice dev(400, 300);
    ASSERT_TRUE(DcPushDC(&dc, &dev));
    std::array<std::uint32_t, 256> colours{};
    preview.draw(&dc, colours);
    DcPopDC(&dc);
    DcFree(&dc);
    EXPECT_GE(dev.Count(DevOp::Line) + dev.Count(DevOp::Polyline),
              static_cast<int>(work.lines.size()));
  }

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
  EXPECT_GT(added, 5);
  ASSERT_GE(doc.m_Lines.Size(), 1);
  EXPECT_NEAR(doc.m_Lines[0].line.p1.x, 87.5, 1e-9);
  EXPECT_EQ(doc.m_Lines[0].head.layer, 16 + 3);
  EXPECT_EQ(doc.m_Texts.Size(), static_cast<int>(work.texts.size()));
  doc.UndoStep(false);
  EXPECT_LT(doc.m_Lines[0].head.state, 0);
}

}  // namespace
}  // namespace tv
