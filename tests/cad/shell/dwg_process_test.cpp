// The DWG route through a converter process: a fake converter script of the
// second kind copies its input to the output name it is given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/dwg_route.h"
#include "cad/formats/file_types.h"
#include "cad/model/draw_doc.h"
#include "cad/formats/file_lock.h"
#include "cad/shell/frame/dwg_process.h"

namespace {
namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct DwgFixture : testing::Test {
  fs::path dir = fs::temp_directory_path() / ("tv_dwg_proc_" + std::to_string(::getpid()));
  tv::DwgRoute r;
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir / "conv");
    fs::create_directories(dir / "tmp");
    fs::create_directories(dir / "work dir");
  }
  void TearDown() override { fs::remove_all(dir); }
  // A converter that does body; "$@" are its arguments.
  void Converter(const std::string& body) {
    const fs::path p = dir / "conv" / "WexlarCon";
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
    tv::DetectDwgConverter(dir / "conv", "", &r);
    r.tempFolder = dir / "tmp";
    r.userFolder = dir / "tmp";
    r.run = tv::RunProcessAndWait;
  }
};

TEST_F(DwgFixture, ImportAndExportThroughTheConverter) {
  // Import: source, output, -acad14, -dxf; export (in the temporary
  // folder): temp.dxf, -acadNN, -dwg.
  Converter("if [ \"$3\" = -dwg ]; then cp \"$1\" temp.dwg; else cp \"$1\" \"$2\"; fi");
  ASSERT_EQ(r.kind, 2);
  const fs::path dwg = dir / "work dir" / "a b.dwg";
  std::ofstream(dwg) << "drawing";
  const fs::path dxf = tv::ConvertDwgToDxf(r, dwg);
  ASSERT_FALSE(dxf.empty());
  EXPECT_EQ(dxf, dir / "tmp" / "a b.dxf");
  EXPECT_EQ(Read(dxf), "drawing");

  const fs::path target = dir / "work dir" / "out.dwg";
  std::ofstream(target) << "old";
  ASSERT_TRUE(tv::ConvertDxfToDwg(r, target, [](const fs::path& p) {
    std::ofstream(p) << "0\nSECTION\n";
    return true;
  }));
  EXPECT_EQ(Read(target), "0\nSECTION\n");
  EXPECT_FALSE(fs::exists(dir / "tmp" / "temp.dxf"));
  EXPECT_FALSE(fs::exists(dir / "tmp" / "temp.dwg"));
}

// A drawing opened through the converter is the DWG file: its path and name
// are not those of the temporary DXF.
TEST_F(DwgFixture, AnOpenedDrawingIsNamedAfterTheDwg) {
  Converter("cp \"$1\" \"$2\"");
  tv::FileTypeRegistry types;
  tv::FileTypeEntry dxf;
  dxf.type = "dxf";
  dxf.extensions = {"dxf"};
  dxf.read = [](tv::CDrawDoc& doc, const fs::path& p, tv::DocFileApp&) {
    doc.m_File.fileName = p.filename().string();
    doc.SetPathAndTitle(p.string(), false);
    return true;
  };
  dxf.write = [](tv::CDrawDoc&, const fs::path&, tv::DocFileApp&) { return true; };
  types.Register(dxf);
  tv::RegisterDwgType(types, r);
  const tv::FileTypeEntry* dwgRow = types.Find("dwg");
  ASSERT_NE(dwgRow, nullptr);
  const fs::path dwg = dir / "work dir" / "plan.dwg";
  std::ofstream(dwg) << "drawing";
  tv::CDrawDoc doc;
  tv::DocFileApp app;
  ASSERT_TRUE(dwgRow->read(doc, dwg, app));
  EXPECT_EQ(doc.GetPathName(), dwg.string());
  EXPECT_EQ(doc.m_File.fileName, "plan.dwg");
}

TEST_F(DwgFixture, AConverterThatLeavesNothingChangesNothing) {
  Converter("exit 3");
  const fs::path dwg = dir / "work dir" / "a.dwg";
  std::ofstream(dwg) << "drawing";
  EXPECT_TRUE(tv::ConvertDwgToDxf(r, dwg).empty());
  const fs::path target = dir / "work dir" / "out.dwg";
  std::ofstream(target) << "old";
  EXPECT_FALSE(tv::ConvertDxfToDwg(r, target, [](const fs::path& p) {
    std::ofstream(p) << "dxf";
    return true;
  }));
  EXPECT_EQ(Read(target), "old");
  EXPECT_FALSE(fs::exists(dir / "tmp" / "temp.dxf"));
}

// The version chosen in the settings reaches the converter; a target that
// another program holds open is not written (the converter does not even
// run), while the drawing this program holds may be written over.
TEST_F(DwgFixture, VersionCodeAndLockedTarget) {
  Converter("echo \"$2\" > \"$0.args\"; cp \"$1\" temp.dwg");
  r.versionIndex = 1;  // R14 in the second kind's list
  const fs::path target = dir / "work dir" / "out.dwg";
  std::ofstream(target) << "old";
  auto write = [](const fs::path& p) {
    std::ofstream(p) << "dxf";
    return true;
  };
  ASSERT_TRUE(tv::ConvertDxfToDwg(r, target, write));
  EXPECT_EQ(Read(r.program.string() + ".args"), "-acad14\n");

  fs::remove(r.program.string() + ".args");
  std::ofstream(target) << "old";
  tv::DocFileLock other;
  ASSERT_TRUE(other.Hold(target));
  EXPECT_FALSE(tv::ConvertDxfToDwg(r, target, write));
  EXPECT_EQ(Read(target), "old");
  EXPECT_FALSE(fs::exists(r.program.string() + ".args"));
  EXPECT_TRUE(tv::ConvertDxfToDwg(r, target, write, target));
  EXPECT_EQ(Read(target), "dxf");
}

TEST_F(DwgFixture, AMissingProgramIsNoCrash) {
  r.kind = 2;
  r.program = dir / "conv" / "missing";
  r.tempFolder = dir / "tmp";
  r.run = tv::RunProcessAndWait;
  const fs::path dwg = dir / "work dir" / "a.dwg";
  std::ofstream(dwg) << "drawing";
  EXPECT_TRUE(tv::ConvertDwgToDxf(r, dwg).empty());
}

}  // namespace
