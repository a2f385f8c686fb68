// Layer names between reads and saves: what one DXF read leaves never names
// another drawing's layers in a later save, and a drawing read from DXF
// saves back with every entity on the layer it came from.  Files are made
// and judged by ezdxf.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/formats/format_settings.h"
#include "cad/layers/layer_renumber.h"
#include "cad/model/draw_doc.h"
#include "platform/error_report.h"
#include "tests/cad/formats/dxf_write_util.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// "make FILE LAYER ..." writes an R12 drawing with one line per layer, the
// n-th from (10 n, 0) to (10 n, 5); "show FILE" prints every model-space
// entity as "TYPE n LAYER", n its place from left to right.
const char* kScript =
    "import sys, ezdxf\n"
    "if sys.argv[1] == 'make':\n"
    "    d = ezdxf.new('R12')\n"
    "    for n, name in enumerate(sys.argv[3:]):\n"
    "        if name not in d.layers: d.layers.add(name)\n"
    "        d.modelspace().add_line((10 * n, 0), (10 * n, 5), dxfattribs={'layer': name})\n"
    "    d.saveas(sys.argv[2])\n"
    "else:\n"
    "    d = ezdxf.readfile(sys.argv[2])\n"
    "    rows = []\n"
    "    for e in d.modelspace():\n"
    "        x = 0.0\n"
    "        for a in ('start', 'center', 'insert', 'location'):\n"
    "            if e.dxf.hasattr(a):\n"
    "                x = getattr(e.dxf, a).x\n"
    "                break\n"
    "        rows.append((round(x, 6), e.dxftype(), e.dxf.layer))\n"
    "    for n, (x, t, layer) in enumerate(sorted(rows)):\n"
    "        print(t, n, layer)\n";

bool MakeDxf(const fs::path& file, const std::vector<std::string>& layers) {
  std::vector<std::string> args{CW_PYTHON, "-c", kScript, "make", file.string()};
  args.insert(args.end(), layers.begin(), layers.end());
  int status = -1;
  cw::test::RunProgram(args, &status);
  return status == 0;
}

// "TYPE n" -> layer, as ezdxf reads the file.
std::map<std::string, std::string> LayersOf(const fs::path& file) {
  int status = -1;
  const std::string out =
      cw::test::RunProgram({CW_PYTHON, "-c", kScript, "show", file.string()}, &status);
  std::map<std::string, std::string> m;
  if (status != 0) return m;
  std::istringstream in(out);
  std::string type, n, layer;
  while (in >> type >> n >> layer) m[type + " " + n] = layer;
  return m;
}

int Entities(const tv::CDrawDoc& doc) {
  return doc.m_Lines.used + doc.m_Circles.used + doc.m_Texts.used + doc.m_Polylines.used;
}

// The format settings a test hands to its reads and writes, and the DXF
// options they start with.
struct DxfLayerStateSettings {
  tv::FormatSettings formats;
  tv::DxfOptions options = formats.dxf.options;
};

bool Python() {
  int status = -1;
  cw::test::RunProgram({CW_PYTHON, "-c", "import ezdxf"}, &status);
  return status == 0;
}

// A drawing read from a Jw_cad file is saved with the same layer names
// before and after a DXF of other layers was opened.
TEST(DxfLayerState, AReadDoesNotNameTheLayersOfAJwwDrawing) {
  if (!Python()) GTEST_SKIP() << "ezdxf not available";
  const fs::path jww = fs::path(CW_TESTDATA_DIR) / "jww" / "Test2.jww";
  if (!fs::exists(jww)) GTEST_SKIP() << "no test drawings";
  cw::test::TempFolder dir{"tv-dxfls"};
  ASSERT_FALSE(dir.Path().empty());
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped{&reports};
  DxfLayerStateSettings keep;
  keep.formats.dxf.hooks = {};
  tv::DocFileApp app;
  app.formats = &keep.formats;
  auto saveJww = [&](const std::string& name) {
    tv::CDrawDoc doc;
    EXPECT_TRUE(tv::OpenDocument(doc, jww.string(), app));
    const fs::path out = dir.Path() / name;
    EXPECT_TRUE(tv::WriteDxfDocument(doc, out, app));
    return LayersOf(out);
  };
  const auto before = saveJww("before.dxf");
  ASSERT_GT(before.size(), 10u);
  const fs::path other = dir.Path() / "other.dxf";
  ASSERT_TRUE(MakeDxf(other, {"Defpoints", "WALL", "DOOR"}));
  tv::CDrawDoc read;
  ASSERT_TRUE(tv::OpenDocument(read, other.string(), app));
  EXPECT_EQ(saveJww("after.dxf"), before);
}

// A new drawing saved before and after a DXF of other layers was opened
// gives the same file, and reads back whole each time.
TEST(DxfLayerState, AReadDoesNotNameTheLayersOfAnotherDrawing) {
  if (!Python()) GTEST_SKIP() << "ezdxf not available";
  cw::test::TempFolder dir{"tv-dxfls"};
  ASSERT_FALSE(dir.Path().empty());
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped{&reports};
  DxfLayerStateSettings keep;
  keep.formats.dxf.hooks = {};
  tv::DocFileApp app;
  app.formats = &keep.formats;

  tv::CDrawDoc fresh;
  dxftest::MakeDrawing(fresh);
  fresh.m_nCurLayer = 0;
  tagBLINE l{{0, 0}, {50, 0}};
  fresh.AppendLineGeom(&l, 0);
  tagBCIRC c{100, 50, 20, 0, 360};
  fresh.AppendCircleGeom(0, &c);
  const tagBPOINT at{200, 50};
  fresh.AppendTextAt(1, "ABC", 0, 0, &at);

  const fs::path before = dir.Path() / "before.dxf";
  ASSERT_TRUE(tv::WriteDxfDocument(fresh, before, app));
  const auto layersBefore = LayersOf(before);
  ASSERT_EQ(layersBefore.size(), 3u);
  for (const auto& [entity, layer] : layersBefore) EXPECT_EQ(layer, "0-0") << entity;
  {
    tv::CDrawDoc back;
    ASSERT_TRUE(tv::OpenDocument(back, before.string(), app));
    EXPECT_EQ(Entities(back), 3);
  }

  // Another drawing read in between, with the layers a CAD program of its
  // own makes.
  const fs::path other = dir.Path() / "other.dxf";
  ASSERT_TRUE(MakeDxf(other, {"Defpoints", "WALL", "DOOR"}));
  tv::CDrawDoc read;
  ASSERT_TRUE(tv::OpenDocument(read, other.string(), app));

  const fs::path after = dir.Path() / "after.dxf";
  ASSERT_TRUE(tv::WriteDxfDocument(fresh, after, app));
  EXPECT_EQ(LayersOf(after), layersBefore);
  tv::CDrawDoc back;
  ASSERT_TRUE(tv::OpenDocument(back, after.string(), app));
  EXPECT_EQ(Entities(back), 3);
  EXPECT_TRUE(reports.entries.empty());
}

// Layers that the read sorts by name: each line is saved on the layer it
// was read from, and the layers stay so through further round trips.
TEST(DxfLayerState, ADrawingReadFromDxfSavesBackOnItsOwnLayers) {
  if (!Python()) GTEST_SKIP() << "ezdxf not available";
  cw::test::TempFolder dir{"tv-dxfls"};
  ASSERT_FALSE(dir.Path().empty());
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped{&reports};
  DxfLayerStateSettings keep;
  tv::DocFileApp app;
  app.formats = &keep.formats;
  const struct {
    std::vector<std::string> layers;
    bool sort;
  } cases[] = {
      {{"ZZZ", "AAA", "MMM"}, true},
      {{"ZZZ", "AAA", "MMM"}, false},
      {{"_2-3_WALL", "_0-1_DOOR", "GRID"}, true},
      {{"_2-3_WALL", "_0-1_DOOR"}, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.layers.front() + (k.sort ? " sorted" : " in file order"));
    // The program's layer routines, as the program installs them: sorting
    // by name, and "_G-L_" names back to their layers.
    keep.formats.dxf.hooks = {};
    if (k.sort) {
      keep.formats.dxf.hooks.placeLayersByNamePrefix = [](tv::CDrawDoc& doc) {
        return tv::PlaceLayersByNamePrefix(doc);
      };
      keep.formats.dxf.hooks.sortLayersByName = [](tv::CDrawDoc& doc) {
        tv::LayerSortByName(doc, 0, tv::kLayerCount);
      };
    }
    keep.formats.dxf.options = keep.options;
    keep.formats.dxf.options.sortLayer = k.sort ? 1 : 0;

    fs::path file = dir.Path() / "source.dxf";
    ASSERT_TRUE(MakeDxf(file, k.layers));
    const auto source = LayersOf(file);
    for (int cycle = 1; cycle <= 3; ++cycle) {
      tv::CDrawDoc doc;
      ASSERT_TRUE(tv::OpenDocument(doc, file.string(), app)) << cycle;
      ASSERT_EQ(Entities(doc), static_cast<int>(k.layers.size())) << cycle;
      const fs::path out = dir.Path() / ("cycle" + std::to_string(cycle) + ".dxf");
      ASSERT_TRUE(tv::WriteDxfDocument(doc, out, app)) << cycle;
      EXPECT_EQ(LayersOf(out), source) << "cycle " << cycle;
      file = out;
    }
  }
}

}  // namespace
