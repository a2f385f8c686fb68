// DXF files as other exporters write them by default, read end to end:
// CP932 names and texts under a "ANSI_1252" header, header extents that
// are not set, HATCH entities.  ezdxf writes the files (dxf_gen.py) and
// judges what the writer makes of the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cad/formats/dxf/dxf_groups.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/formats/dxf/dxf_write.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "tests/cad/formats/dxf_read_util.h"
#include "tests/support/test_support.h"

namespace {

using dxftest::Groups;

std::string Jp(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// A drawing read with the program's default settings, message boxes
// collected.
struct ExporterRead {
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope{&reports};
  tv::CDrawDoc doc;
  tv::DxfProgram program;
  tv::DxfReadResult result;

  explicit ExporterRead(const std::filesystem::path& file) { result = tv::ReadDxf(doc, file, program); }

  std::vector<std::string> LayerNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < tv::DOC_LAYERS; ++i) names.push_back(doc.m_Layers[i].GetName());
    return names;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (int i = 0; i < doc.m_Texts.Count(); ++i)
      if (doc.m_Texts[i].attr.text) texts.push_back(*doc.m_Texts[i].attr.text);
    return texts;
  }
  bool HasLayer(const std::string& name) const {
    const auto names = LayerNames();
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  bool HasText(const std::string& text) const {
    const auto texts = Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
};

// ---- CP932 under a 1252 header -------------------------------------------------------------------

TEST(DxfExporterCodePage, Cp932TextIsToldFromWesternText) {
  const std::string metal = "M\xE9tal";          // é then t: E9 74 is also a CP932 pair
  const std::string fuer = "f\xFCr";             // FC 72 likewise
  const std::string quote = "it\x92s";           // 1252 apostrophe before a letter
  const struct {
    const char* what;
    std::vector<std::string> values;
    bool cp932;
  } cases[] = {
      {"dimension text", {Jp("寸法 1200")}, true},
      {"layer name", {Jp("_1-A_壁")}, true},
      {"katakana", {Jp("ドア")}, true},
      {"accented small letter before a letter", {metal}, false},
      {"German", {fuer, "Gr\xF6\xDF" "e"}, false},
      {"accent at the end of a word", {"caf\xE9 au lait"}, false},
      {"apostrophe", {quote}, false},
      {"half-width kana alone", {Jp("ｶﾅ")}, false},
      {"ASCII", {"WALL", "A-01"}, false},
      {"UTF-8 values are UTF-8 anyway", {"壁"}, false},
      {"Japanese file with a Western word", {Jp("寸法"), Jp("壁の高さ"), metal}, true},
      {"Western file with one stray pair", {metal, fuer, "\x90\xA1"}, false},
      {"a byte CP932 has no text for", {Jp("寸法"), "\xF6\xDF"}, false},
  };
  for (const auto& c : cases) {
    std::vector<std::string_view> views(c.values.begin(), c.values.end());
    EXPECT_EQ(tv::DxfValuesLookCp932(views.data(), views.size()), c.cp932) << c.what;
  }
}

TEST(DxfExporterCodePage, A1252HeaderOverCp932ValuesReadsCp932TextAndBinary) {
  const Groups header{{0, "SECTION"}, {2, "HEADER"},    {9, "$ACADVER"}, {1, "AC1015"},
                      {9, "$DWGCODEPAGE"}, {3, "ANSI_1252"}, {0, "ENDSEC"}};
  const struct {
    const char* what;
    std::string layer, text;
    std::string layerRead, textRead;
  } cases[] = {
      {"Japanese", Jp("_1-A_壁"), Jp("寸法 1200"), Jp("_1-A_壁"), Jp("寸法 1200")},
      {"Western", "M\xE9tal", "f\xFCr 12", tv::DxfValueToCp932("M\xE9tal", 1),
       tv::DxfValueToCp932("f\xFCr 12", 1)},
  };
  for (const auto& c : cases) {
    const Groups body = dxftest::Join(
        {header, dxftest::Section("ENTITIES", {{0, "TEXT"}, {8, c.layer}, {10, "0"}, {20, "0"},
                                               {40, "3"}, {1, c.text}}),
         dxftest::Eof()});
    for (int mode : {0, 1, 2}) {
      dxftest::Reader r(mode == 0 ? dxftest::Text(body) : dxftest::Binary(body, mode));
      r.Run();
      ASSERT_EQ(r.doc.m_Texts.Count(), 1) << c.what << " " << mode;
      EXPECT_EQ(*r.doc.m_Texts[0].attr.text, c.textRead) << c.what << " " << mode;
      EXPECT_EQ(r.options.layerMap[0].name, c.layerRead) << c.what << " " << mode;
    }
  }
}

// ezdxf's default header with its CP932 output: the names and texts come
// in as written, and a DXF written from the drawing gives ezdxf the same
// layer name back.
TEST(DxfExporterCodePage, EzdxfCp932UnderItsDefaultHeaderRoundTrips) {
  const auto& dir = dxftest::CasesDir();
  if (dir.empty()) GTEST_SKIP() << "ezdxf generator not available";
  cw::test::TempFolder out("dxf-exp");
  for (const char* name : {"jp_as_1252.dxf", "jp_as_1252_r12.dxf"}) {
    ExporterRead r(dir / name);
    ASSERT_EQ(r.result.error, 0) << name;
    EXPECT_TRUE(r.HasLayer(Jp("_1-A_壁"))) << name;
    EXPECT_TRUE(r.HasText(Jp("寸法 1200"))) << name;
    tv::DxfOptions options;
    options.outName = 1;
    const auto written = out.Path() / (std::string("back_") + name);
    ASSERT_TRUE(tv::WriteDxfFile(r.doc, written, tv::DxfWriteParams{}, options, tv::DxfWriteHooks{}));
    const auto facts = dxftest::Facts(written);
    std::string layers;
    for (const std::string& f : facts)
      if (f.rfind("layer ", 0) == 0) layers += f + "\n";
    EXPECT_NE(layers.find("layer _1-A_壁 "), std::string::npos) << name << "\n" << layers;
  }
  // Real 1252 stays 1252: é and ö have no CP932 character.
  ExporterRead w(dir / "western_1252.dxf");
  ASSERT_EQ(w.result.error, 0);
  EXPECT_TRUE(w.HasLayer(tv::DxfValueToCp932("M\xE9tal", 1)));
  EXPECT_TRUE(w.HasText(tv::DxfValueToCp932("f\xFCr Gr\xF6\xDF" "e 12", 1)));
}

// ---- header extents that are not set -----------------------------------------------------------

// ezdxf leaves $EXTMIN at 1e20: the paper is fitted to the entities, the
// drawing centred on it, at the file's $DIMSCALE.
TEST(DxfExporterExtents, UnsetHeaderExtentsFitThePaperToTheEntities) {
  const auto& dir = dxftest::CasesDir();
  if (dir.empty()) GTEST_SKIP() << "ezdxf generator not available";
  const struct {
    const char* name;
    int paper;
    double scale;
  } cases[] = {{"no_extents.dxf", 4, 100.0}, {"no_extents_small.dxf", 3, 1.0}};
  for (const auto& c : cases) {
    ExporterRead r(dir / c.name);
    ASSERT_EQ(r.result.error, 0) << c.name;
    EXPECT_EQ(r.doc.m_nPaper, c.paper) << c.name;
    EXPECT_EQ(r.doc.m_dCurScale, c.scale) << c.name;
    tagBLINE paper{};
    PaperGetSize(c.paper, &paper);
    const double* f = r.doc.m_Native.paperFrame;
    EXPECT_EQ(f[0], 0) << c.name;
    EXPECT_EQ(f[1], 0) << c.name;
    EXPECT_EQ(f[2], paper.p2.x) << c.name;
    EXPECT_EQ(f[3], paper.p2.y) << c.name;
    // Everything lies on the paper, centred.
    ASSERT_GT(r.doc.m_Lines.Count(), 0) << c.name;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int i = 0; i < r.doc.m_Lines.Count(); ++i) {
      for (const tagBPOINT& p : {r.doc.m_Lines[i].line.p1, r.doc.m_Lines[i].line.p2}) {
        lo[0] = std::min(lo[0], p.x);
        lo[1] = std::min(lo[1], p.y);
        hi[0] = std::max(hi[0], p.x);
        hi[1] = std::max(hi[1], p.y);
      }
    }
    EXPECT_GE(lo[0], 0) << c.name;
    EXPECT_GE(lo[1], 0) << c.name;
    EXPECT_LE(hi[0], paper.p2.x) << c.name;
    EXPECT_LE(hi[1], paper.p2.y) << c.name;
    EXPECT_NEAR((lo[0] + hi[0]) / 2, paper.p2.x / 2, 1e-6) << c.name;
    EXPECT_NEAR((lo[1] + hi[1]) / 2, paper.p2.y / 2, 1e-6) << c.name;
    EXPECT_TRUE(r.reports.entries.empty()) << c.name;
  }
}

TEST(DxfExporterExtents, HeaderExtentsAreUsableOnlyWhenSet) {
  const struct {
    double min[2], max[2];
    bool usable;
  } cases[] = {
      {{0, 0}, {400, 250}, true},
      {{-5000, -3000}, {15000, 9000}, true},
      {{1e20, 1e20}, {-1e20, -1e20}, false},   // ezdxf's "not set"
      {{-1e20, -1e20}, {1e20, 1e20}, false},
      {{0, 0}, {0, 0}, false},
      {{0, 0}, {400, 0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tv::DxfExtentsUsable(c.min, c.max), c.usable) << c.min[0] << " " << c.max[0];
}

}  // namespace
