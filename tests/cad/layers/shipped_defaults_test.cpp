// The default files the installer ships beside Tevara7 (setup/data/payload/
// Program): the drawing-settings template is exactly what a new drawing
// without a template writes, and reading it gives a new drawing the same
// settings again; the layer-name file is one the program reads and writes
// back byte for byte.  A template that no longer matches is written to the
// test's folder for the shipped copy to be replaced with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/template_file.h"
#include "cad/layers/layer_name_file.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"
#include "platform/ini_file.h"
#include "platform/temp_dir.h"

namespace shipped_defaults_test {
namespace fs = std::filesystem;

fs::path ShippedProgramFolder() {
  return fs::path(std::string(CW_SOURCE_DIR) + "/setup/data/payload/Program");
}

// The template of a new drawing made with programFolder as the program's
// folder (its Default.tvt read when there is one).
std::string NewDrawingTemplate(const fs::path& programFolder) {
  tv::CDrawDoc doc;
  tv::DocFileApp app;
  app.programFolder = programFolder;
  tv::NumberTables numbers = tv::InitialNumberTables();
  app.templ.numbers = &numbers;
  EXPECT_TRUE(tv::NewDocument(doc, app));
  tv::TemplateProgram out;
  tv::NumberTables outNumbers = numbers;
  out.numbers = &outNumbers;
  out.lengthUnit = app.templ.lengthUnit;
  out.decimals = app.templ.decimals;
  return tv::FormatTemplate(doc, out);
}

TEST(ShippedDefaults, TemplateIsTheNewDrawingsOwn) {
  cw::TempDir empty;
  ASSERT_TRUE(empty.Create("no-template"));
  const std::string builtIn = NewDrawingTemplate(empty.Path());
  ASSERT_FALSE(builtIn.empty());
  const std::string shipped = cw::ReadWholeFile(ShippedProgramFolder() / "Default.tvt").value_or("");
  if (shipped != builtIn) {
    const fs::path fresh = fs::current_path() / "Default.tvt";
    std::ofstream(fresh, std::ios::binary) << builtIn;
    ADD_FAILURE() << "the shipped Default.tvt differs from a new drawing's template; the current one is "
                  << fresh;
  }
  // A drawing started from the shipped template has the built-in settings.
  EXPECT_EQ(NewDrawingTemplate(ShippedProgramFolder()), builtIn);
  EXPECT_NE(shipped.find("[layer]\r\n"), std::string::npos);
}

TEST(ShippedDefaults, LayerNamesReadAndWriteBack) {
  const fs::path file = ShippedProgramFolder() / "Default.nam";
  const auto bytes = cw::ReadWholeFile(file);
  ASSERT_TRUE(bytes);
  tv::CDrawDoc doc;
  std::string error;
  ASSERT_TRUE(tv::LayerReadNameFile(file, doc, &error)) << error;
  EXPECT_EQ(std::string(doc.m_LayerGroups[2].name), cw::Utf8ToCp932("平面図"));
  EXPECT_EQ(std::string(doc.m_Layers[0x2A].name), cw::Utf8ToCp932("文字"));
  EXPECT_EQ(tv::LayerNameFileText(doc), *bytes);
}

}  // namespace shipped_defaults_test
