// Colour numbers the DXF writer gives colours of the drawing that are not
// among its candidate colours: the nearest of the whole colour-index
// palette, judged by ezdxf's own palette, so that greys (Jw_cad's grey
// solid fills among them) and the extended colours keep their look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cad/formats/dxf/dxf_write.h"
#include "cad/formats/dxf/dxf_write_names.h"
#include "cad/model/attr_tables.h"
#include "tests/cad/formats/dxf_write_util.h"
#include "tests/support/test_support.h"

namespace {

constexpr std::uint32_t DxfColRgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b) << 16;
}

TEST(DxfWriteColours, NearestPaletteIndex) {
  const struct {
    std::uint32_t rgb;
    int aci;
  } cases[] = {
      {DxfColRgb(128, 128, 128), 8},   {DxfColRgb(192, 192, 192), 9},
      {DxfColRgb(255, 0, 0), 1},       {DxfColRgb(0, 0, 255), 5},
      {DxfColRgb(51, 51, 51), 250},    {DxfColRgb(130, 130, 130), 253},
      {DxfColRgb(255, 127, 127), 11},  {DxfColRgb(255, 127, 0), 30},
      {DxfColRgb(127, 63, 0), 34},     {DxfColRgb(250, 250, 250), 7},
      {DxfColRgb(5, 5, 5), 7},
  };
  for (const auto& c : cases) EXPECT_EQ(tv::DxfNearestAci(c.rgb), c.aci) << std::hex << c.rgb;
  // The program's colours that the reader makes of DXF numbers get a
  // number that reads back as themselves: the standard pen (light grey)
  // the light grey 9, its grey 8 (formerly 7, then 253, which read back as
  // other colours).
  const tv::CDrawDoc doc;
  EXPECT_EQ(tv::DxfColorOfIndex(doc, 0, false), 9);
  EXPECT_EQ(tv::DxfColorOfIndex(doc, tv::AttrColorIndexOf(DxfColRgb(0x99, 0x99, 0x99)), false), 8);
  EXPECT_EQ(tv::DxfColorOfIndex(doc, tv::AttrColorIndexOf(DxfColRgb(255, 0, 0)), false), 1);
  // The palette's own colours are their own nearest (or an earlier index
  // of the same colour: 10 is red like 1).
  for (int aci = 1; aci <= 255; ++aci)
    EXPECT_EQ(tv::DxfAciRgb(tv::DxfNearestAci(tv::DxfAciRgb(aci))), tv::DxfAciRgb(aci)) << aci;
}

// A drawing in colours outside the candidate list, lines and solid fills,
// written and read by ezdxf: every colour keeps its own number, each near
// its source by ezdxf's palette, the grey of Jw_cad's fills grey.
TEST(DxfWriteColours, EzdxfFindsTheNearestColours) {
  const std::vector<std::uint32_t> sources = {
      DxfColRgb(128, 128, 128), DxfColRgb(192, 192, 192), DxfColRgb(80, 80, 80),
      DxfColRgb(255, 127, 0),   DxfColRgb(127, 63, 0),    DxfColRgb(0, 165, 165),
      DxfColRgb(165, 0, 82),    DxfColRgb(63, 127, 0),    DxfColRgb(190, 190, 190),
      DxfColRgb(105, 105, 105)};
  cw::test::TempFolder dir("dxf-col");
  tv::CDrawDoc doc;
  dxftest::MakeDrawing(doc);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    doc.m_nCurColor = tv::AttrColorIndexOrAdd(sources[i]);
    doc.m_ColorTable[static_cast<std::size_t>(doc.m_nCurColor)] = sources[i];
    const double x = 20.0 * static_cast<double>(i);
    tagBLINE l{{x, 0}, {x + 10, 10}};
    doc.AppendLineGeom(&l, 0);
    const tagBPOINT sq[] = {{x, 20}, {x + 10, 20}, {x + 10, 30}, {x, 30}, {x, 20}};
    tagFIGHEAD head;
    doc.FillFigHead(&head);
    doc.AppendSolidFillPolygon(sq, 5, &head);
  }
  const auto file = dir.Path() / "colours.dxf";
  tv::DxfOptions options;
  ASSERT_TRUE(tv::WriteDxfFile(doc, file, tv::DxfWriteParams{}, options, tv::DxfWriteHooks{}));
  tv::AttrClearExtendedColors();

  const std::string script =
      "import sys, ezdxf\n"
      "from ezdxf.colors import aci2rgb\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "for e in doc.modelspace():\n"
      "    if e.dxftype() in ('LINE', 'SOLID'):\n"
      "        r, g, b = aci2rgb(e.dxf.color)\n"
      "        print(e.dxftype(), int(e.dxf.vtx0.x if e.dxftype() == 'SOLID' else e.dxf.start.x),"
      " e.dxf.color, r, g, b)\n";
  int status = -1;
  const std::string out = cw::test::RunProgram({CW_PYTHON, "-c", script, file.string()}, &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream in(out);
  std::string kind;
  int x = 0, aci = 0, r = 0, g = 0, b = 0;
  std::set<int> lineNumbers;
  int seen = 0;
  while (in >> kind >> x >> aci >> r >> g >> b) {
    ++seen;
    const std::uint32_t src = sources[static_cast<std::size_t>(x / 20)];
    const int sr = static_cast<int>(src & 0xFF), sg = static_cast<int>((src >> 8) & 0xFF),
              sb = static_cast<int>((src >> 16) & 0xFF);
    // Near the source in every component (palettes differ a little from
    // program to program, most in the six greys).
    EXPECT_LE(std::max({std::abs(r - sr), std::abs(g - sg), std::abs(b - sb)}), 24)
        << kind << " at " << x << " colour " << aci;
    if (kind == "LINE") lineNumbers.insert(aci);
    if (src == DxfColRgb(128, 128, 128)) {
      EXPECT_EQ(aci, 8) << kind;
    }
  }
  EXPECT_GE(seen, static_cast<int>(2 * sources.size()));
  EXPECT_EQ(lineNumbers.size(), sources.size());
}

}  // namespace
