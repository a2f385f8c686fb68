// The DWG route's converter detection, version codes and argument lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "cad/formats/dwg_route.h"
#include "cad/formats/file_types.h"

namespace {
namespace fs = std::filesystem;

// The stream is a temporary, closed at the end of its statement, so the file is complete before
// its mode is set. The script is never run; its name and execute bit are what count.
void MakeProgram(const fs::path& p) {
  std::ofstream(p) << "#!/bin/sh\n";
  ::chmod(p.c_str(), 0755);
}

TEST(DwgRoute, DetectionPrefersTheNewestKindAndNeedsAProgram) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("tv_dwg_detect_" + std::to_string(::getpid()));
  struct Case {
    std::vector<std::string> present;
    bool executable;
    int kind;
  };
  // Where two programs are present the higher kind wins, whatever their order in the list: wexlar
  // (1) beside WexlarCon (2) gives 2.
  const Case cases[] = {
      {{}, true, 0},
      {{"wexlar"}, true, 1},
      {{"wexlar", "WexlarCon"}, true, 2},
      {{"EveryDWG", "WexlarCon"}, true, 3},
      {{"TeighaFileConverter", "EveryDWG"}, true, 4},
      {{"ODAFileConverter"}, true, 4},
      {{"ODAFileConverter"}, false, 0},
      // Names copied from a Windows folder.
      {{"WexlarCon.exe"}, true, 2},
      {{"WexlarCon.exe", "TeighaFileConverter.exe"}, true, 4},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty folder. A TeighaFileConverter left by an earlier case would
    // still give kind 4 where 0 is expected.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const std::string& n : c.present) {
      MakeProgram(dir / n);
      if (!c.executable) ::chmod((dir / n).c_str(), 0644);
    }
    tv::DwgRoute r;
    tv::DetectDwgConverter(dir, "", &r);
    EXPECT_EQ(r.kind, c.kind) << (c.present.empty() ? "" : c.present[0]);
    // With no folder configured the converter is looked for on PATH.
    tv::DwgRoute onPath;
    // The search has to get past a first entry that does not exist and reach the second, with the
    // same result as the configured folder.
    tv::DetectDwgConverter("", "/nonexistent:" + dir.string(), &onPath);
    EXPECT_EQ(onPath.kind, c.kind);
  }
  fs::remove_all(dir);
}

TEST(DwgRoute, VersionCodesAndArguments) {
  struct Case {
    int kind;
    int index;
    std::vector<std::string> exportArgs;
  };
  // An index outside the list falls back to the first version: for kind 4, 99 gives ACAD2010 just
  // as 0 does. Kind 1 takes no version code at all.
  const Case cases[] = {
      {1, 0, {"temp.dxf", "DWG"}},
      {2, 0, {"temp.dxf", "-acad15", "-dwg"}},
      {2, 5, {"temp.dxf", "-acad9", "-dwg"}},
      {3, 1, {"/t", "/u/backup", "ACAD2004", "DWG", "0", "0"}},
      {4, 0, {"/t", "/u/backup", "ACAD2010", "DWG", "0", "0"}},
      {4, 6, {"/t", "/u/backup", "ACAD12", "DWG", "0", "0"}},
      {4, 99, {"/t", "/u/backup", "ACAD2010", "DWG", "0", "0"}},
  };
  for (const Case& c : cases) {
    tv::DwgRoute r;
    r.kind = c.kind;
    r.versionIndex = c.index;
    r.tempFolder = "/t";
    r.userFolder = "/u";
    EXPECT_EQ(tv::DwgExportArgs(r), c.exportArgs) << c.kind << " " << c.index;
  }
  // Seven labels make 0 to 6 the valid indexes for kind 4, which is why index 6 above still has
  // its own code, ACAD12.
  EXPECT_EQ(tv::DwgVersionLabels(4).size(), 7u);
  EXPECT_EQ(tv::DwgVersionLabels(1).size(), 0u);

  struct ImportCase {
    int kind;
    std::vector<std::string> args;
  };
  // Kind 1 is given the output folder, kind 2 the full output path, and kind 3 an input and an
  // output folder without the drawing's name. Kind 0 gives an empty list.
  const ImportCase imports[] = {
      {1, {"a.dwg", "DXF", "/t"}},
      {2, {"a.dwg", "/t/a.dxf", "-acad14", "-dxf"}},
      {3, {"/u/backup", "/t", "ACAD14", "DXF", "0", "0"}},
      {0, {}},
  };
  for (const ImportCase& c : imports) {
    tv::DwgRoute r;
    r.kind = c.kind;
    r.tempFolder = "/t";
    r.userFolder = "/u";
    EXPECT_EQ(tv::DwgImportArgs(r, "a.dwg", "/t/a.dxf"), c.args) << c.kind;
  }
}

TEST(DwgRoute, TheTypeIsRegisteredOnlyWithAConverterAndDxf) {
  tv::DwgRoute found;
  found.kind = 2;
  tv::FileTypeEntry dxf;
  dxf.type = "dxf";
  dxf.extensions = {"dxf"};
  // No drawing is opened here, so a stub is enough to fill the row's read and write.
  dxf.read = [](tv::CDrawDoc&, const fs::path&, tv::DocFileApp&) { return true; };
  dxf.write = dxf.read;
  struct Case {
    bool converter;
    bool dxfRow;
    bool registered;
  };
  const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const Case& c : cases) {
    // A fresh registry for each case, so that a dwg row registered by one cannot satisfy the next.
    tv::FileTypeRegistry types;
    if (c.dxfRow) types.Register(dxf);
    tv::RegisterDwgType(types, c.converter ? found : tv::DwgRoute{});
    EXPECT_EQ(types.Find("dwg") != nullptr, c.registered);
  }
}

}  // namespace
