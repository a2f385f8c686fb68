// Write, read back with the program's own DXF reader, write again: the
// second file holds the entities, layers and texts of the first.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cad/formats/dxf/dxf_read.h"
#include "cad/model/record_ops.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "tests/cad/formats/dxf_write_util.h"
#include "tests/support/test_support.h"

namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Summary {
  std::map<std::string, int> counts;
  std::vector<std::string> layers;
  std::vector<std::string> texts;
};

Summary Summarise(const std::string& file) {
  Summary s;
  for (const auto& e : dxftest::Section(file, "ENTITIES")) {
    ++s.counts[e.type];
    if (e.type == "TEXT") s.texts.push_back(e.Get(1));
  }
  for (const auto& e : dxftest::OfType(dxftest::Section(file, "TABLES"), "LAYER"))
    s.layers.push_back(e.Get(2));
  std::sort(s.texts.begin(), s.texts.end());
  std::sort(s.layers.begin(), s.layers.end());
  return s;
}

TEST(DxfWriteRoundTrip, WriteReadWriteKeepsTheEntities) {
  cw::test::TempFolder dir{"tv-dxfrt"};
  ASSERT_FALSE(dir.Path().empty());
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped{&reports};
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc, 1);
  doc.m_Layers[0x01].SetName("WALL", false);
  doc.m_Layers[0x02].SetName(cw::Utf8ToCp932("通り芯").c_str(), false);
  doc.m_nCurLayer = 0x01;
  for (int i = 0; i < 5; ++i) {
    doc.m_nCurColor = i;
    tagBLINE l{{10.0 * i, 10}, {10.0 * i + 8, 60}};
    doc.AppendLineGeom(&l, 0);
  }
  tagBCIRC c{150, 100, 20, 0, 360};
  doc.AppendCircleGeom(0, &c);
  tagBCIRC a{150, 100, 30, 20, 100};
  doc.AppendCircleGeom(0, &a);
  doc.m_nCurLayer = 0x02;
  tagBPOINT pt{200, 50};
  doc.AppendMarkGeom(&pt, 0);
  tagFIGPOLY p;
  FigInitPolyline(&p);
  doc.FillFigHead(&p.head);
  p.firstSegment = -1;
  const tagBPOINT pts[] = {{220, 20}, {260, 20}, {260, 60}};
  doc.AppendPolyline(3, &p, pts);
  const tagBPOINT at{20, 150};
  doc.AppendTextAt(1, cw::Utf8ToCp932("通り芯 X1").c_str(), 0, 0, &at);

  tv::DxfOptions o;
  o.outName = 1;
  const auto first = dir.Path() / "first.dxf";
  const auto second = dir.Path() / "second.dxf";
  ASSERT_TRUE(tv::WriteDxfFile(doc, first, {}, o, {}));

  tv::CDrawDoc back;
  dxftest::MakeDrawing(back);
  tv::DxfProgram program;
  program.options = o;
  program.options.autoPaper = 0;
  const tv::DxfReadResult r = tv::ReadDxf(back, first, program);
  ASSERT_EQ(0, r.error);
  ASSERT_TRUE(tv::WriteDxfFile(back, second, {}, o, {}));

  const Summary s1 = Summarise(ReadAll(first));
  const Summary s2 = Summarise(ReadAll(second));
  EXPECT_EQ(s1.counts, s2.counts);
  EXPECT_EQ(s1.texts, s2.texts);
  EXPECT_EQ(s1.layers, s2.layers);
  EXPECT_EQ(5, s1.counts.at("LINE"));
}

}  // namespace
