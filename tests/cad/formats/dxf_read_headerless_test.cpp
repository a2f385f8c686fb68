// DXF files without a HEADER section, as many exporters write them:
// ENTITIES alone (the R12 minimum, with or without TABLES and BLOCKS), text
// and binary.  They open with their entities, the drawing's extents and
// frame from those entities, and texts in the CP932 default.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cad/formats/dxf/dxf_read.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "tests/cad/formats/dxf_read_util.h"
#include "tests/support/test_support.h"

namespace dxf_headerless {

using dxftest::Groups;
using dxftest::Join;
using dxftest::Section;

std::string Sjis(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// A line from (1000, 1000) to (1200, 1100), a CP932 text and a UTF-8 text
// inside it.
Groups HeaderlessEntities(bool withInsert) {
  Groups g{{0, "LINE"}, {8, "A"}, {10, "1000"}, {20, "1000"}, {11, "1200"}, {21, "1100"},
           {0, "TEXT"}, {8, "A"}, {10, "1050"}, {20, "1040"}, {40, "5"}, {1, Sjis("壁の厚さ")},
           {0, "TEXT"}, {8, "A"}, {10, "1050"}, {20, "1060"}, {40, "5"}, {1, "ドア"}};
  if (withInsert)
    g.insert(g.end(), {{0, "INSERT"}, {8, "A"}, {2, "B"}, {10, "1100"}, {20, "1050"}});
  return g;
}

TEST(DxfHeaderless, EntitiesAloneOpenWithTheirExtentsAndCp932Texts) {
  const Groups layerTable{{0, "TABLE"}, {2, "LAYER"}, {70, "1"}, {0, "LAYER"}, {2, "A"},
                          {70, "0"},    {62, "1"},    {6, "CONTINUOUS"},      {0, "ENDTAB"}};
  const Groups block{{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"},
                     {0, "LINE"},  {8, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "10"},
                     {0, "ENDBLK"}, {8, "0"}};
  const struct {
    const char* what;
    Groups groups;
    int lines;
  } cases[] = {
      {"entities and EOF", Join({Section("ENTITIES", HeaderlessEntities(false)),
                                          Groups{{0, "EOF"}}}),
       1},
      {"a comment, then entities",
       Join({{{999, "exported"}}, Section("ENTITIES", HeaderlessEntities(false)),
                      Groups{{0, "EOF"}}}),
       1},
      {"tables and entities",
       Join({Section("TABLES", layerTable),
                      Section("ENTITIES", HeaderlessEntities(false)), Groups{{0, "EOF"}}}),
       1},
      {"blocks and entities",
       Join({Section("BLOCKS", block),
                      Section("ENTITIES", HeaderlessEntities(true)), Groups{{0, "EOF"}}}),
       2},
      {"entities without ENDSEC",
       [] {
         Groups g = Section("ENTITIES", HeaderlessEntities(false));
         g.back() = {0, "EOF"};
         return g;
       }(),
       1},
      {"tables, blocks and entities",
       Join({Section("TABLES", layerTable), Section("BLOCKS", block),
                      Section("ENTITIES", HeaderlessEntities(true)), Groups{{0, "EOF"}}}),
       2},
  };
  cw::test::TempFolder folder("dxf-headerless");
  int n = 0;
  for (const auto& c : cases) {
    for (int mode : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (mode ? " binary" : " text"));
      const auto file = folder.Path() / ("h" + std::to_string(n++) + ".dxf");
      {
        std::ofstream out(file, std::ios::binary);
        out << (mode == 0 ? dxftest::Text(c.groups, "\r\n") : dxftest::Binary(c.groups, 1));
      }
      cw::CollectingReporter reports;
      cw::ScopedErrorReporter scope(&reports);
      tv::CDrawDoc doc;
      tv::DxfProgram program;
      const tv::DxfReadResult r = tv::ReadDxf(doc, file, program);
      ASSERT_EQ(r.error, 0);
      EXPECT_TRUE(reports.entries.empty());
      EXPECT_EQ(doc.m_Lines.Count(), c.lines);
      ASSERT_EQ(doc.m_Texts.Count(), 2);
      EXPECT_EQ(*doc.m_Texts[0].attr.text, Sjis("壁の厚さ"));
      EXPECT_EQ(*doc.m_Texts[1].attr.text, Sjis("ドア"));
      // The frame holds the entities: no paper was named.
      const double* f = doc.m_Native.paperFrame;
      EXPECT_LE(f[0], 1000);
      EXPECT_LE(f[1], 1000);
      EXPECT_GE(f[2], 1200);
      EXPECT_GE(f[3], 1100);
      EXPECT_LT(f[2] - f[0], 300);
      EXPECT_LE(doc.m_ExtMin.x, 1000);
      EXPECT_GE(doc.m_ExtMax.x, 1200);
    }
  }
}

}  // namespace dxf_headerless
