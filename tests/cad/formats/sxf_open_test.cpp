// SXF drawings through the open dispatch: the ".sfc" row, the golden file
// becoming the document, a damaged file refused with one message while the
// open drawing stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/file_types.h"
#include "cad/formats/sxf/sxf_read.h"
#include "cad/model/draw_doc.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/sxf_nested_gen.h"

namespace tv {
namespace {

std::filesystem::path Data(const char* name) {
  return std::filesystem::path(CW_SOURCE_DIR) / "tests" / "cad" / "formats" / "data" / "sxf" / name;
}

TEST(SxfOpen, TheOpenDispatchOpensTheGoldenFile) {
  const FileTypeEntry* sfc = FileTypes().FindByExtension(".SFC");
  ASSERT_NE(sfc, nullptr);
  EXPECT_EQ(sfc->label, "SXF (*.sfc)");
  EXPECT_TRUE(sfc->read);
  const FileTypeEntry* p21 = FileTypes().FindByExtension("P21");
  ASSERT_NE(p21, nullptr);
  EXPECT_TRUE(p21->read && p21->write);
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  CDrawDoc doc;
  DocFileApp app;
  std::string status;
  const std::string path = Data("golden.sfc").string();
  ASSERT_TRUE(OpenDocumentFile(doc, path, app, &status));
  EXPECT_TRUE(reports.entries.empty());
  EXPECT_EQ(doc.m_File.fileType, "sfc");
  EXPECT_EQ(doc.GetPathName(), path);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_GT(doc.m_Lines.Count(), 3);
  // A damaged file is refused with one message and the drawing stays.
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("sxfopen"));
  const auto bad = dir.Path() / "bad.sfc";
  std::ofstream(bad, std::ios::binary) << "ISO-10303-21;\r\nHEADER;\r\n";
  EXPECT_FALSE(OpenDocumentFile(doc, bad.string(), app, &status));
  EXPECT_EQ(reports.entries.size(), 1u);
  EXPECT_EQ(doc.GetPathName(), path);
}

// Records the scale options the document asks the application for.
struct ScaleOptionsHost : IAppHost {
  std::vector<int> values;
  void SetScaleOptions(CDrawDoc&, int value) override { values.push_back(value); }
};

TEST(SxfOpen, AnOpenedDrawingSetsTheApplicationsScaleOptionsToTwo) {
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  ScaleOptionsHost host;
  CDrawDoc doc;
  doc.SetAppHost(&host);
  DocFileApp app;
  std::string status;
  ASSERT_TRUE(OpenDocumentFile(doc, Data("golden.sfc").string(), app, &status));
  ASSERT_FALSE(host.values.empty());
  EXPECT_EQ(2, host.values.back());
  // A new drawing restores the user's own.
  doc.ResetDocumentState(false);
  EXPECT_EQ(-1, host.values.back());
}


// A drawing whose placements the reader's caps cut opens with one message
// that says what was left out and how many; a file whose placements
// multiply past the cap is refused with one message that says why.
TEST(SxfOpen, WhatTheCapsLeaveOutIsReportedOnce) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("sxfcaps"));
  const struct {
    const char* name;
    int levels, fanout;
    bool opens;
    const char* says;
  } cases[] = {
      {"deep.sfc", 1040, 1, true, "入れ子が 1000 段より深い部分図の配置 1 個"},
      {"exploding.sfc", 40, 2, false, "部分図の配置が"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir.Path() / c.name;
    std::ofstream(path, std::ios::binary) << testgen::SxfNestedFile(c.levels, c.fanout, true);
    cw::CollectingReporter reports;
    cw::ScopedErrorReporter scope(&reports);
    CDrawDoc doc;
    DocFileApp app;
    std::string status;
    EXPECT_EQ(OpenDocumentFile(doc, path.string(), app, &status), c.opens);
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_NE(reports.entries[0].message.find(c.says), std::string::npos)
        << reports.entries[0].message;
  }
}

}  // namespace
}  // namespace tv
