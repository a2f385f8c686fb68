// Write, read back with the program's own DXF reader, write again: the
// second file holds the entities, layers and texts of the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// Checks that drawings survive the DXF writer and reader together. One test writes a mixed
// drawing, reads it into a second document, writes that again and compares summaries of the two
// files. The other looks at the document read back instead, and compares its texts with the typed
// ones. Both go through real files in a temporary folder.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Summary {
  std::map<std::string, int> counts;
  std::vector<std::string> layers;
  std::vector<std::string> texts;
};

// Sorting makes the comparison independent of the order in the file, while duplicates still count
// because the lists are vectors.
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
  // The reporter is declared before the scope that points to it, so it is destroyed after it.
  cw::ScopedErrorReporter scoped{&reports};
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc, 1);
  doc.m_Layers[0x01].SetName("WALL", false);
  doc.m_Layers[0x02].SetName(cw::Utf8ToCp932("通り芯").c_str(), false);
  doc.m_nCurLayer = 0x01;
  // Each line gets another colour and its own place: i = 0 runs from (0,10) to (8,60), i = 4 from
  // (40,10) to (48,60).
  for (int i = 0; i < 5; ++i) {
    doc.m_nCurColor = i;
    tagBLINE l{{10.0 * i, 10}, {10.0 * i + 8, 60}};
    doc.AppendLineGeom(&l, 0);
  }
  // A full circle and an arc share a centre; the summary counts by entity type, so one coming back
  // as the other would show.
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
  // Mode 1 writes the layers' own names, so WALL and the Japanese name both have to pass through
  // the file.
  o.outName = 1;
  const auto first = dir.Path() / "first.dxf";
  const auto second = dir.Path() / "second.dxf";
  ASSERT_TRUE(tv::WriteDxfFile(doc, first, {}, o, {}));

  tv::CDrawDoc back;
  dxftest::MakeDrawing(back);
  tv::DxfProgram program;
  program.options = o;
  // Only the reader's copy of the options changes; both writes use the same o, so differences
  // between the files come from the drawing.
  program.options.autoPaper = 0;
  const tv::DxfReadResult r = tv::ReadDxf(back, first, program);
  ASSERT_EQ(0, r.error);
  ASSERT_TRUE(tv::WriteDxfFile(back, second, {}, o, {}));

  const Summary s1 = Summarise(ReadAll(first));
  const Summary s2 = Summarise(ReadAll(second));
  EXPECT_EQ(s1.counts, s2.counts);
  EXPECT_EQ(s1.texts, s2.texts);
  EXPECT_EQ(s1.layers, s2.layers);
  // Guards against two equally empty summaries passing; at() throws if no LINE was written at all.
  EXPECT_EQ(5, s1.counts.at("LINE"));
}

}  // namespace

namespace {

// Texts that hold the DXF's own "%%" sequences literally are read back as
// they were typed; the program's own symbol characters stay symbols, and
// blanks stay, trailing ones and texts of blanks only included.
TEST(DxfWriteRoundTrip, TypedPercentSequencesComeBackAsTyped) {
  cw::test::TempFolder dir{"tv-dxfpct"};
  ASSERT_FALSE(dir.Path().empty());
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped{&reports};
  const std::vector<std::string> texts = {
      "%%c30",     "R%%d",   "%%p0.5", "%%%",   "%%",    "50%",    "%",
      "a%%%%b",    "%%u%%o", "%%C%%D", cw::Utf8ToCp932("φ30 45ﾟ ±1"),
      cw::Utf8ToCp932("径%%c大"), "100%%c", "AB  ", cw::Utf8ToCp932("　　"),
      cw::Utf8ToCp932("図　"), "  "};
  for (const bool divide : {false, true}) {
    tv::CDrawDoc doc;
    dxftest::MakeDrawing(doc, 1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // Each text gets its own row, y = 10 for the first, 20 for the second and so on, which later
      // restores the order of the list.
      const tagBPOINT at{20, 10.0 + 10.0 * static_cast<double>(i)};
      doc.AppendTextAt(1, texts[i].c_str(), 0, 0, &at);
    }
    tv::DxfOptions o;
    o.textDivide = divide ? 1 : 0;
    // Both passes use the same file name, so the second write replaces the first file.
    const auto file = dir.Path() / "pct.dxf";
    ASSERT_TRUE(tv::WriteDxfFile(doc, file, {}, o, {}));
    tv::CDrawDoc back;
    dxftest::MakeDrawing(back);
    tv::DxfProgram program;
    // The reader is not given the textDivide setting used for writing; it has to cope with both
    // kinds of file by itself.
    program.options.autoPaper = 0;
    ASSERT_EQ(0, tv::ReadDxf(back, file, program).error);
    // The runs of a divided text come back as texts of their own: joined
    // in the order of their places.
    std::map<double, std::map<double, std::string>> rows;
    for (int i = 0; i < back.m_Texts.Count(); ++i) {
      const tagTEXTATTR& a = back.m_Texts[i].attr;
      // Rounding y gathers the runs of one text under one key, and rows 10 apart cannot merge. The
      // x key stays exact, so runs keep their order from left to right; two runs at the same place
      // would overwrite each other.
      rows[std::round(a.pos.y)][a.pos.x] = a.text.value_or("");
    }
    std::vector<std::string> got;
    // The map yields rows by rising y, which is the order of texts. A text lost on the way, such
    // as one of blanks only, leaves got shorter and fails the comparison.
    for (const auto& [y, runs] : rows) {
      std::string line;
      for (const auto& [x, run] : runs) line += run;
      got.push_back(line);
    }
    EXPECT_EQ(got, texts) << "divided " << divide;
  }
}

}  // namespace
