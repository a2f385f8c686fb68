// What an SXF file keeps of a drawing's organisation: the sheet's name,
// every partial drawing with its frame (an empty one too), hidden layers
// and the layers of a hidden layer group, written as ".sfc" and as ".p21"
// and read back by our reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "cad/formats/sxf/sxf_read.h"
#include "cad/formats/sxf/sxf_write.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "platform/cp932.h"
#include "platform/temp_dir.h"

namespace tv {
namespace sxf_layers_rt {

std::string U8(const char* utf8) { return cw::Utf8ToCp932(utf8); }

class SxfLayersRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.Create("sxflayers"));
    doc_.ResetForLoad();
    doc_.ResetDocumentState(true);
    doc_.EnsureStandardTextFormats();
    doc_.m_nPaper = 3;
    doc_.m_nCurWidth = 1;
  }

  void AddLine(int layer, int subfig, double x1, double y1, double x2, double y2) {
    tagFIGLINE l;
    FigInitLine(&l);
    doc_.FillFigHead(&l.head);
    l.head.state = 1;
    l.head.layer = static_cast<std::uint8_t>(layer);
    l.head.color = 1;
    l.head.lineType = 0;
    l.head.lineWidth = 1;
    l.head.subfig = subfig;
    l.line = {{x1, y1}, {x2, y2}};
    doc_.AppendLine(&l);
  }

  // Named groups at their own scales, a hidden layer, a hidden group, the
  // sheet named, a partial drawing with a figure and an empty one.
  void Build() {
    std::strcpy(doc_.m_LayerGroups[0].name, U8("平面").c_str());
    doc_.m_LayerGroups[0].scale = 100;
    std::strcpy(doc_.m_LayerGroups[1].name, U8("詳細").c_str());
    doc_.m_LayerGroups[1].scale = 20;
    doc_.m_LayerGroups[2].shown = 0;
    doc_.m_Layers[0].SetName("base", true);
    doc_.m_Layers[3].SetName("hid", true);
    doc_.m_Layers[3].shown = 0;
    doc_.m_Layers[17].SetName(U8("壁").c_str(), true);
    doc_.m_Layers[33].SetName("g2", true);
    FigSubfigSetName(doc_.GetSubfigAt(0), U8("平面図"));
    const int s1 = doc_.AppendNamedSubfig("S1");
    ASSERT_GT(s1, 0);
    doc_.m_Subfigs[s1].scale = 20;
    doc_.m_Subfigs[s1].originX = 100;
    doc_.m_Subfigs[s1].originY = 50;
    const int empty = doc_.AppendNamedSubfig(U8("空").c_str());
    ASSERT_GT(empty, 0);
    doc_.m_Subfigs[empty].scale = 5;
    doc_.m_Subfigs[empty].originX = 10;
    doc_.m_Subfigs[empty].originY = 20;
    doc_.m_Subfigs[empty].angle = 15;
    doc_.m_Subfigs[empty].coordMode = 2;
    doc_.m_Subfigs[empty].layer = 17;
    AddLine(0, 0, 0, 0, 10, 10);
    AddLine(3, 0, 0, 10, 10, 20);
    AddLine(33, 0, 0, 20, 10, 30);
    AddLine(17, s1, 100, 50, 110, 60);
  }

  CDrawDoc doc_;
  cw::TempDir dir_;
};

int LayerNamed(const CDrawDoc& d, const std::string& name) {
  for (int n = 0; n < DOC_LAYERS; ++n)
    if (d.m_Layers[n].GetName() == name) return n;
  return -1;
}

const tagSUBFIG* SubfigNamed(const CDrawDoc& d, const std::string& name) {
  for (int i = 0; i < d.m_Subfigs.Size(); ++i)
    if (d.m_Subfigs[i].state >= 0 && std::string(d.m_Subfigs[i].name) == name) return &d.m_Subfigs[i];
  return nullptr;
}

TEST_F(SxfLayersRoundTrip, SheetPartialDrawingsAndHiddenLayersComeBack) {
  Build();
  struct Case {
    const char* file;
    int kindFlag;
    bool layerNumbers;
  };
  const Case cases[] = {
      {"plain.sfc", 1, false},
      {"numbered.sfc", 1, true},
      {"plain.p21", 0, false},
      {"numbered.p21", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SxfWriteOptions options;
    options.layerNumbers = c.layerNumbers;
    const auto path = dir_.Path() / c.file;
    const SxfWriteResult w = WriteSxfTo(doc_, path, c.kindFlag, options, SxfWriteHooks{});
    ASSERT_EQ(w.status, 0) << cw::Cp932ToUtf8(w.message);
    CDrawDoc back;
    back.ResetForLoad();
    back.ResetDocumentState(true);
    const SxfReadResult r = ReadSxfInto(back, path, c.kindFlag, SxfOptions{}, SxfReadHooks{});
    ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);

    // The sheet's own name.
    EXPECT_EQ(std::string(back.m_Subfigs[0].name), U8("平面図"));
    // Both partial drawings with their frames, the empty one included.
    const tagSUBFIG* s1 = SubfigNamed(back, "S1");
    ASSERT_NE(s1, nullptr);
    EXPECT_NEAR(s1->scale, 20, 1e-9);
    EXPECT_NEAR(s1->originX, 100, 1e-9);
    const tagSUBFIG* empty = SubfigNamed(back, U8("空"));
    ASSERT_NE(empty, nullptr);
    EXPECT_NEAR(empty->scale, 5, 1e-9);
    EXPECT_NEAR(empty->originX, 10, 1e-9);
    EXPECT_NEAR(empty->originY, 20, 1e-9);
    EXPECT_NEAR(empty->angle, 15, 1e-9);
    EXPECT_EQ(empty->coordMode, 2);
    const int wall = LayerNamed(back, U8("壁"));
    ASSERT_GE(wall, 0);
    EXPECT_EQ(empty->layer, wall);
    // Hidden layers stay hidden, so do the layers of a hidden group.
    const int base = LayerNamed(back, "base"), hid = LayerNamed(back, "hid"), g2 = LayerNamed(back, "g2");
    ASSERT_GE(base, 0);
    ASSERT_GE(hid, 0);
    ASSERT_GE(g2, 0);
    EXPECT_TRUE(back.IsLayerShown(base));
    EXPECT_FALSE(back.IsLayerShown(hid));
    EXPECT_FALSE(back.IsLayerShown(g2));
    EXPECT_TRUE(back.IsLayerShown(wall));
    if (c.layerNumbers) {
      // The number prefixes put every layer back into its group.
      EXPECT_EQ(base, 0);
      EXPECT_EQ(hid, 3);
      EXPECT_EQ(wall, 17);
      EXPECT_EQ(g2, 33);
    }
  }
}

// A sheet name that only repeats a paper (as a read SXF sheet leaves
// partial drawing 0) is made again from the paper the drawing has now.
TEST_F(SxfLayersRoundTrip, APaperSheetNameFollowsThePaper) {
  AddLine(0, 0, 0, 0, 10, 10);
  FigSubfigSetName(doc_.GetSubfigAt(0), U8("A3 横"));
  doc_.m_nPaper = 4;  // A4 landscape
  const auto path = dir_.Path() / "paper.sfc";
  ASSERT_EQ(WriteSxfTo(doc_, path, 1, SxfWriteOptions{}, SxfWriteHooks{}).status, 0);
  CDrawDoc back;
  back.ResetForLoad();
  back.ResetDocumentState(true);
  ASSERT_EQ(ReadSxfInto(back, path, 1, SxfOptions{}, SxfReadHooks{}).status, 0);
  EXPECT_EQ(std::string(back.m_Subfigs[0].name), U8("A4 横"));
  EXPECT_TRUE(SxfIsPaperSheetName(U8("FREE 縦")));
  EXPECT_FALSE(SxfIsPaperSheetName(U8("A5 横")));
  EXPECT_FALSE(SxfIsPaperSheetName(U8("平面図")));
}

}  // namespace sxf_layers_rt
}  // namespace tv
