// Colours across formats, through the program's open and save: a drawing's
// own colours reach DXF and SXF from whatever the drawing was opened from
// (a ".tvd" opened by a program that never held its colours included), and
// DXF and SXF drawings are stable after one cycle: every DXF colour number
// and every own colour, written and read again, keeps what the first read
// made of it, and a second cycle writes the same bytes from the entities on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/dxf/dxf_entities.h"
#include "cad/formats/format_settings.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "platform/error_report.h"
#include "tests/cad/formats/dxf_write_util.h"
#include "tests/support/test_support.h"

namespace xcolours {

namespace fs = std::filesystem;
using tv::CDrawDoc;

constexpr std::uint32_t Rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
         static_cast<std::uint32_t>(b) << 16;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file from its entities on: a DXF from its ENTITIES section, an SXF
// file from its DATA section (the header carries the time of the save).
std::string FromEntities(const std::string& bytes, bool dxf) {
  const std::size_t at = bytes.find(dxf ? "ENTITIES" : "DATA;");
  return at == std::string::npos ? std::string() : bytes.substr(at);
}

// The program's open and save with its formats' settings.
struct Program {
  tv::FormatSettings formats;
  tv::DocFileApp app;
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope{&reports};
  Program() { app.formats = &formats; }
  bool Open(CDrawDoc& doc, const fs::path& p) { return tv::OpenDocumentFile(doc, p.string(), app); }
  bool Save(CDrawDoc& doc, const fs::path& p) { return tv::WriteFileByType(doc, p.string(), app); }
};

// The colour index of every live line, circle and text by its first x
// coordinate (whole units), in the order the stores hold them.
std::vector<std::pair<long, int>> ColoursByX(const CDrawDoc& doc) {
  std::vector<std::pair<long, int>> v;
  for (int i = 0; i < doc.m_Lines.Count(); ++i)
    if (doc.m_Lines[i].head.state >= 0)
      v.emplace_back(std::lround(doc.m_Lines[i].line.p1.x), doc.m_Lines[i].head.color);
  for (int i = 0; i < doc.m_Circles.Count(); ++i)
    if (doc.m_Circles[i].head.state >= 0)
      v.emplace_back(std::lround(doc.m_Circles[i].circ.cx), doc.m_Circles[i].head.color);
  std::sort(v.begin(), v.end());
  return v;
}

// The user colours an SXF feature-comment file defines, as RGB values.
std::set<std::uint32_t> SfcUserColours(const std::string& sfc) {
  std::set<std::uint32_t> out;
  static const std::regex re(R"(user_defined_colour_feature\('(\d+)','(\d+)','(\d+)'\))");
  for (auto it = std::sregex_iterator(sfc.begin(), sfc.end(), re); it != std::sregex_iterator(); ++it)
    out.insert(Rgb(std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3])));
  return out;
}

// Colours a Jw_cad drawing may bring of its own (none of the program's
// fixed palette), a few fixed ones among them.
const std::vector<std::uint32_t> kOwnColours = {
    Rgb(128, 128, 128), Rgb(192, 192, 192), Rgb(255, 127, 0), Rgb(127, 63, 0),
    Rgb(0, 165, 165),   Rgb(165, 0, 82),    Rgb(63, 127, 0),  Rgb(10, 200, 30),
    Rgb(0xFF, 0, 0),    Rgb(0x33, 0x99, 0xCC)};

// A ".tvd" holding colours of its own, opened by a program whose colour
// table never held them (a later run), saved as DXF and SFC: every entity
// keeps its colour (ezdxf judges the DXF's colour numbers by its palette;
// the SFC defines each user colour by its value).
TEST(ExchangeColours, AnOpenedTvdKeepsItsColoursInDxfAndSfc) {
  cw::test::TempFolder dir("xcol-tvd");
  Program program;
  {
    CDrawDoc doc;
    dxftest::MakeDrawing(doc);
    for (std::size_t i = 0; i < kOwnColours.size(); ++i) {
      const int index = tv::AttrColorIndexOrAdd(kOwnColours[i]);
      doc.m_ColorTable[static_cast<std::size_t>(index)] = kOwnColours[i];
      doc.m_nCurColor = index;
      const double x = 20.0 * static_cast<double>(i);
      tagBLINE l{{x, 0}, {x + 10, 10}};
      doc.AppendLineGeom(&l, 0);
    }
    ASSERT_TRUE(program.Save(doc, dir.Path() / "own.tvd"));
  }
  tv::AttrClearExtendedColors();  // the next run of the program
  CDrawDoc doc;
  ASSERT_TRUE(program.Open(doc, dir.Path() / "own.tvd"));
  ASSERT_TRUE(program.Save(doc, dir.Path() / "own.dxf"));
  ASSERT_TRUE(program.Save(doc, dir.Path() / "own.sfc"));

  const std::string script =
      "import sys, ezdxf\n"
      "from ezdxf.colors import aci2rgb\n"
      "for e in ezdxf.readfile(sys.argv[1]).modelspace():\n"
      "    if e.dxftype() == 'LINE':\n"
      "        r, g, b = aci2rgb(e.dxf.color)\n"
      "        print(int(round(e.dxf.start.x)), e.dxf.color, r, g, b)\n";
  int status = -1;
  const std::string out =
      cw::test::RunProgram({CW_PYTHON, "-c", script, (dir.Path() / "own.dxf").string()}, &status);
  ASSERT_EQ(status, 0) << out;
  std::istringstream in(out);
  int x = 0, aci = 0, r = 0, g = 0, b = 0, seen = 0;
  while (in >> x >> aci >> r >> g >> b) {
    ++seen;
    const std::uint32_t src = kOwnColours[static_cast<std::size_t>(x / 20)];
    const int sr = static_cast<int>(src & 0xFF), sg = static_cast<int>((src >> 8) & 0xFF),
              sb = static_cast<int>((src >> 16) & 0xFF);
    EXPECT_LE(std::max({std::abs(r - sr), std::abs(g - sg), std::abs(b - sb)}), 52)
        << "line at " << x << " colour " << aci;
  }
  EXPECT_EQ(seen, static_cast<int>(kOwnColours.size()));

  const std::set<std::uint32_t> user = SfcUserColours(Slurp(dir.Path() / "own.sfc"));
  for (std::uint32_t c : kOwnColours) {
    if (tv::AttrColorIndexOf(c) >= 0 && tv::AttrColorIndexOf(c) < tv::ATTR_FIXED_COLORS &&
        tv::kFixedPalette[static_cast<std::size_t>(tv::AttrColorIndexOf(c))] == c)
      continue;  // a fixed colour: pre-defined, or a user colour of its value
    EXPECT_EQ(user.count(c), 1u) << std::hex << c;
  }
  EXPECT_EQ(user.count(Rgb(255, 255, 255)), 0u);
}

// The DXF read table reaches some own colours; the writer gives each of
// those a number that reads back as the same colour, in both colour
// settings: every DXF number 1-255 (CIRCLEs) and every own colour 0-255
// (LINEs, the extended entries filled) go round once and come back as the
// first read made them, and the second cycle writes the bytes of the first.
TEST(ExchangeColours, DxfColoursAreStableAfterOneCycle) {
  cw::test::TempFolder dir("xcol-dxf");
  std::string source =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
      "  0\nSECTION\n  2\nENTITIES\n";
  for (int n = 1; n <= 255; ++n)
    source += "  0\nCIRCLE\n  8\n0\n 62\n" + std::to_string(n) + "\n 10\n" + std::to_string(10 * n) +
              "\n 20\n0\n 40\n2\n";
  source += "  0\nENDSEC\n  0\nEOF\n";
  std::ofstream(dir.Path() / "aci.dxf", std::ios::binary) << source;

  for (const int sixteen : {0, 1}) {
    SCOPED_TRACE(sixteen ? "sixteen colours" : "eight colours");
    Program program;
    program.formats.dxf.options.outColor16 = sixteen;
    program.formats.dxf.options.autoPaper = 0;

    // Every DXF number.
    CDrawDoc a, b, c;
    ASSERT_TRUE(program.Open(a, dir.Path() / "aci.dxf"));
    const auto first = ColoursByX(a);
    ASSERT_EQ(first.size(), 255u);
    for (const auto& [x, colour] : first)
      EXPECT_EQ(colour, tv::DxfColorToOwn(static_cast<int>(x / 10))) << "DXF colour " << x / 10;
    ASSERT_TRUE(program.Save(a, dir.Path() / "w1.dxf"));
    ASSERT_TRUE(program.Open(b, dir.Path() / "w1.dxf"));
    EXPECT_EQ(ColoursByX(b), first);
    ASSERT_TRUE(program.Save(b, dir.Path() / "w2.dxf"));
    ASSERT_TRUE(program.Open(c, dir.Path() / "w2.dxf"));
    EXPECT_EQ(ColoursByX(c), first);
    EXPECT_EQ(FromEntities(Slurp(dir.Path() / "w1.dxf"), true),
              FromEntities(Slurp(dir.Path() / "w2.dxf"), true));

    // Every own colour, the extended ones filled.
    CDrawDoc own;
    dxftest::MakeDrawing(own);
    std::set<int> reached;
    for (int n = 1; n <= 255; ++n) reached.insert(tv::DxfColorToOwn(n));
    for (int i = 0; i < 256; ++i) {
      if (i >= tv::DOC_EXT_COLOR_FIRST)
        own.m_ColorTable[static_cast<std::size_t>(i)] = Rgb((i * 37) & 255, (i * 91) & 255, (i * 13) & 255);
      own.m_nCurColor = i;
      tagBLINE l{{10.0 * i, 0}, {10.0 * i + 5, 5}};
      own.AppendLineGeom(&l, 0);
    }
    ASSERT_TRUE(program.Save(own, dir.Path() / "own1.dxf"));
    CDrawDoc back, again;
    ASSERT_TRUE(program.Open(back, dir.Path() / "own1.dxf"));
    const auto once = ColoursByX(back);
    ASSERT_EQ(once.size(), 256u);
    for (const auto& [x, colour] : once) {
      const int written = static_cast<int>(x / 10);
      if (reached.count(written)) {
        EXPECT_EQ(colour, written) << "own colour " << written;
      }
    }
    ASSERT_TRUE(program.Save(back, dir.Path() / "own2.dxf"));
    ASSERT_TRUE(program.Open(again, dir.Path() / "own2.dxf"));
    EXPECT_EQ(ColoursByX(again), once);
    ASSERT_TRUE(program.Save(again, dir.Path() / "own3.dxf"));
    EXPECT_EQ(FromEntities(Slurp(dir.Path() / "own2.dxf"), true),
              FromEntities(Slurp(dir.Path() / "own3.dxf"), true));
  }
}

// Real Jw_cad drawings written as DXF and as SFC, then read and written
// again twice: the second cycle writes the first one's bytes from the
// entities on, and the colours the first read made stay.
TEST(ExchangeColours, RealDrawingsAreStableAfterOneCycle) {
  const fs::path folder = fs::path(CW_TESTDATA_DIR) / "jww";
  if (!fs::exists(folder)) GTEST_SKIP() << "no test drawings";
  cw::test::TempFolder dir("xcol-real");
  int drawings = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().extension() != ".jww") continue;
    ++drawings;
    for (const char* ext : {".dxf", ".sfc"}) {
      SCOPED_TRACE(e.path().filename().string() + ext);
      const bool dxf = std::string(ext) == ".dxf";
      Program program;
      program.formats.dxf.options.autoPaper = 0;
      CDrawDoc jww;
      ASSERT_TRUE(program.Open(jww, e.path()));
      const fs::path w0 = dir.Path() / (std::string("w0") + ext);
      const fs::path w1 = dir.Path() / (std::string("w1") + ext);
      const fs::path w2 = dir.Path() / (std::string("w2") + ext);
      ASSERT_TRUE(program.Save(jww, w0));
      CDrawDoc a, b, c;
      ASSERT_TRUE(program.Open(a, w0));
      ASSERT_TRUE(program.Save(a, w1));
      ASSERT_TRUE(program.Open(b, w1));
      ASSERT_TRUE(program.Save(b, w2));
      EXPECT_EQ(ColoursByX(b), ColoursByX(a));
      const std::string one = FromEntities(Slurp(w1), dxf), two = FromEntities(Slurp(w2), dxf);
      ASSERT_FALSE(one.empty());
      if (one != two) {
        std::size_t at = 0;
        while (at < one.size() && at < two.size() && one[at] == two[at]) ++at;
        ADD_FAILURE() << "differs at byte " << at << ":\n"
                      << one.substr(at >= 200 ? at - 200 : 0, 400) << "\n-----\n"
                      << two.substr(at >= 200 ? at - 200 : 0, 400);
      }
    }
  }
  EXPECT_GT(drawings, 0);
}

}  // namespace xcolours
