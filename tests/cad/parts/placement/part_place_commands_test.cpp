// Open part and Paste figures through the command harness.  The reader is
// replaced here by a small one that places a fixed figure (a line from the
// base point and a circle) through the placement, so that these tests see
// the commands' own work: the dialog, the part or group, the undo step, the
// settings and the drag.

#include "cad/parts/part_place_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cad/engine/temp_figures.h"
#include "cad/model/record_ops.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "tests/cad/commands/command_fixture.h"

namespace tv {
namespace {

using cmdtest::CommandFixture;

struct PlaceFixture : CommandFixture {
  PartPlaceCommands& parts = *s.partPlaceCommands;
  PartSettings& part = s.settings.part;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "cw_part_place_test";
  std::filesystem::path file = dir / "door.pt";
  int dialogs = 0;
  bool dialogAnswer = false;
  std::vector<int> modes;  // the reader's modes, in order

  PlaceFixture() {
    Route(parts);
    ResetPlacementSettings(part);
    part.PartAsGroup = 0;
    part.PartLayerMode = 0;
    parts.Placer().Scale = 1;
    parts.Placer().NamedPoints = {0, 10, 0, 4};
    part.PartPath.clear();
    part.PartName.clear();
    std::filesystem::create_directories(dir);
    std::ofstream(file) << "data:\n";
    s.settings.part.CopyFilePath = (dir / "_copys_.pt").string();
    std::ofstream(s.settings.part.CopyFilePath) << "data:\n";
    PartPlaceHooks& k = parts.Hooks();
    k.choosePartFile = [this](bool) {
      ++dialogs;
      if (dialogAnswer) SetPartFile(part, kPartFileText, file.string());
      return dialogAnswer;
    };
    k.readFigureText = [this](CDrawDoc& d, const std::string&, int mode, PartPlacer& pl) {
      modes.push_back(mode);
      if (mode < 0) {
        d.m_TempLines.push_back({{0, 0}, {10, 0}});
        return;
      }
      const tagBLINE l{pl.MapPartPoint({0, 0}), pl.MapPartPoint({10, 0})};
      const int i = d.AppendLineGeom(&l, pl.newLink);
      d.RecordLineChange(UNDO_ADDED, i);
      tagFIGCIRC c;
      FigInitHead(&c.head);
      d.FillFigHeadLinked(&c.head, pl.newLink);
      c.circ = {5, 0, 2, 0, 360};
      int step = 1;
      pl.PlacePartArc(d, c, &step);
    };
  }
  ~PlaceFixture() {
    ResetPlacementSettings(part);
    part.PartPath.clear();
    part.PartName.clear();
    std::filesystem::remove_all(dir);
  }
};

TEST(PartPlaceCommands, RememberedPartPlacesAgainWithoutTheDialog) {
  PlaceFixture f;
  SetPartFile(f.part, kPartFileText, f.file.string());
  f.cmd(ID_OPEN_PART);
  EXPECT_EQ(f.dialogs, 0);
  EXPECT_EQ(f.engine.nCommand, ID_OPEN_PART);
  EXPECT_EQ(f.prompt(), kPromptPlacePart);
  ASSERT_EQ(f.modes, std::vector<int>{kReadDragFull});
  // The base point goes under the click; the part holds name and path.
  f.click(100, 50);
  cmdtest::ExpectLines(f.LiveLines(), {{100, 50, 110, 50}}, "placed");
  ASSERT_EQ(f.doc.m_Parts.Count(), 1);
  const tagFIGPART& part = f.doc.m_Parts[0];
  EXPECT_EQ(part.name.value_or(""), "door");
  EXPECT_EQ(part.sourcePath.value_or(""), f.file.string());
  EXPECT_EQ(f.doc.m_Lines[0].head.link, -1);
  // Placed again at the next click; the command stays.
  f.click(0, 0);
  EXPECT_EQ(f.LiveLines().size(), 2u);
  EXPECT_EQ(f.doc.m_Parts.Count(), 2);
  EXPECT_EQ(f.engine.nCommand, ID_OPEN_PART);
  EXPECT_EQ(f.prompt(), kPromptPlacePart);
  // Each placement joins the undo step of its part.
  EXPECT_EQ(f.modes.back(), kReadPlaceJoin);
}

TEST(PartPlaceCommands, DialogCancelledEndsTheCommand) {
  PlaceFixture f;
  f.cmd(ID_OPEN_PART);
  EXPECT_EQ(f.dialogs, 1);
  EXPECT_NE(f.engine.nCommand, ID_OPEN_PART);
  EXPECT_TRUE(f.modes.empty());
  // A remembered part that is gone is forgotten and the dialog is shown.
  SetPartFile(f.part, kPartFileText, (f.dir / "gone.pt").string());
  f.dialogAnswer = true;
  f.cmd(ID_OPEN_PART);
  EXPECT_EQ(f.dialogs, 2);
  EXPECT_EQ(f.part.PartPath, f.file.string());
  EXPECT_EQ(f.engine.nCommand, ID_OPEN_PART);
}

TEST(PartPlaceCommands, AsGroupIsUndoneInOneStep) {
  PlaceFixture f;
  SetPartFile(f.part, kPartFileText, f.file.string());
  f.part.PartAsGroup = 1;
  f.part.PartXFactor = 2;
  f.part.PartYFactor = 1;  // the circle becomes an ellipse
  const cmdtest::Snapshot before = f.Snap();
  f.cmd(ID_OPEN_PART);
  f.click(20, 30);
  ASSERT_EQ(f.doc.m_Groups.Count(), 1);
  EXPECT_EQ(f.doc.m_Groups[0].name.value_or(""), "door");
  EXPECT_EQ(f.doc.m_Parts.Count(), 0);
  cmdtest::ExpectLines(f.LiveLines(), {{20, 30, 40, 30}}, "placed");
  EXPECT_EQ(f.doc.m_Lines[0].head.link, 1);
  ASSERT_EQ(f.doc.m_Ellipses.Count(), 1);
  EXPECT_EQ(f.doc.m_Ellipses[0].head.link, 1);
  EXPECT_DOUBLE_EQ(f.doc.m_Ellipses[0].ratio, 0.5);
  f.back();  // one step back takes the group and its figures
  EXPECT_EQ(f.Snap(), before);
  EXPECT_LT(f.doc.m_Ellipses[0].head.state, 0);
}

TEST(PartPlaceCommands, PasteResetsTheSettingsAndKeepsFileLinks) {
  PlaceFixture f;
  f.part.PartXFactor = 3;
  f.part.PartAngle = 45;
  f.part.PartRefPosition = 4;
  f.part.PartLayerMode = 2;
  f.cmd(ID_PASTE_FIGURE_FILE);
  EXPECT_EQ(f.prompt(), kPromptPasteFigures);
  EXPECT_EQ(f.part.PartXFactor, 1);
  EXPECT_EQ(f.part.PartAngle, 0);
  EXPECT_EQ(f.part.PartRefPosition, -1);
  EXPECT_EQ(f.part.PartLayerMode, 2);
  EXPECT_EQ(f.parts.Placer().KeepFileLinks, 1);
  f.click(50, 40);
  // No part or group of its own: the read starts the undo step.
  EXPECT_EQ(f.modes.back(), kReadPlaceNewStep);
  EXPECT_EQ(f.doc.m_Parts.Count(), 0);
  EXPECT_EQ(f.doc.m_Groups.Count(), 0);
  cmdtest::ExpectLines(f.LiveLines(), {{50, 40, 60, 40}}, "pasted");
}

TEST(PartPlaceCommands, DragFiguresFollowTheCursor) {
  PlaceFixture f;
  SetPartFile(f.part, kPartFileText, f.file.string());
  f.part.PartRefPosition = 8;  // bottom right of (0, 0)-(10, 4)
  f.cmd(ID_OPEN_PART);
  TempFigures& t = f.s.selection.temps;
  ASSERT_EQ(t.LineCount(), 1);
  t.placement.point = {50, 60};
  t.SetupPartPlacement();
  tagBPOINT q;
  t.MapPartPoint({10, 0}, &q);
  EXPECT_NEAR(q.x, 50, 1e-9);
  EXPECT_NEAR(q.y, 60, 1e-9);
  // "原点" steps through the positions and round to the base point.
  for (int want : {-1, 0, 1}) {
    f.parts.StepRefPosition();
    EXPECT_EQ(f.part.PartRefPosition, want);
  }
  f.part.PartRefPosition = -1;
  f.parts.SettingsChanged();
  t.MapPartPoint({0, 0}, &q);
  EXPECT_NEAR(q.x, 50, 1e-9);
  EXPECT_NEAR(q.y, 60, 1e-9);
}

TEST(PartPlaceCommands, FigureDragOffDragsTheExtentsBox) {
  struct Case {
    int figureDrag;
    int position;
    int dragMode;
    int anchor;  // of the box (rows from the bottom)
  };
  const Case cases[] = {
      {1, 0, 38, -9}, {0, 0, 20, 6}, {0, 8, 20, 2}, {0, 4, 20, 4}, {0, -1, 20, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "figure drag " << c.figureDrag << " position " << c.position);
    PlaceFixture f;
    f.s.drag.fields.box = {0, 0, -9, 0};
    f.part.PartFigureDrag = c.figureDrag;
    SetPartFile(f.part, kPartFileText, f.file.string());
    f.part.PartRefPosition = c.position;
    f.part.PartXFactor = 2;
    f.part.PartAngle = 30;
    f.cmd(ID_OPEN_PART);
    f.part.PartFigureDrag = 1;
    EXPECT_EQ(f.h.dragMode(), c.dragMode);
    EXPECT_EQ(f.s.drag.fields.box.anchor, c.anchor);
    if (c.figureDrag) continue;
    EXPECT_NEAR(f.s.drag.fields.box.width, 20, 1e-9);  // (0, 0)-(10, 4) at factors 2 and 1
    EXPECT_NEAR(f.s.drag.fields.box.height, 4, 1e-9);
    EXPECT_EQ(f.s.drag.fields.box.angle, 30);
  }
}

TEST(PartPlaceCommands, PartButtonText) {
  PlaceFixture f;
  SetPartFile(f.part, kPartFileText, f.file.string());
  f.parts.Placer().Scale = 50;
  EXPECT_EQ(f.parts.PartButtonText(), "door 1:50");
  f.part.PartFileKind = kPartFileJwk;
  EXPECT_EQ(f.parts.PartButtonText(), "door");
}

}  // namespace
}  // namespace tv
