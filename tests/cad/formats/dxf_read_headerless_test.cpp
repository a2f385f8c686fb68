// DXF files without a HEADER section, as many exporters write them:
// ENTITIES alone (the R12 minimum, with or without TABLES and BLOCKS), text
// and binary.  They open with their entities, the drawing's extents and
// frame from those entities, and texts in the CP932 default.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cmath>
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
      EXPECT_EQ(doc.m_Texts[0].attr.text.view(), Sjis("壁の厚さ"));
      EXPECT_EQ(doc.m_Texts[1].attr.text.view(), Sjis("ドア"));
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

// A header without usable extents (ezdxf's 1e20, others nothing): the paper
// is fitted to the entities' own extents.  Read that way a drawing must
// come out exactly as the same drawing whose header names those extents:
// the same paper, the same origin offset, every record at the same
// coordinates to the last bit, whichever entities come first (free lines
// and circles alone, or a text, an insertion, a point, a line shorter than
// the reader keeps or a circle made a point among them), text or binary.
namespace dxf_fit_wait {

using dxftest::Groups;
using dxftest::Join;
using dxftest::Section;

// The header: extents as given, or ezdxf's "none" (1e20 / -1e20).
Groups FitWaitHeader(const char* minX, const char* minY, const char* maxX, const char* maxY,
                     const char* dimScale) {
  Groups g{{9, "$ACADVER"}, {1, "AC1015"},  {9, "$EXTMIN"}, {10, minX}, {20, minY},
           {30, "0"},       {9, "$EXTMAX"}, {10, maxX},     {20, maxY}, {30, "0"}};
  if (dimScale) g.insert(g.end(), {{9, "$DIMSCALE"}, {40, dimScale}});
  return Section("HEADER", g);
}

Groups FitWaitLine(const char* x1, const char* y1, const char* x2, const char* y2) {
  return {{0, "LINE"}, {8, "A"}, {10, x1}, {20, y1}, {11, x2}, {21, y2}};
}

// The frame every case draws (its extents, 1013.25 .. 1431.5 by
// -207.125 .. 80.0625, all exact in binary).
Groups FitWaitFrame() {
  return Join({FitWaitLine("1013.25", "-207.125", "1431.5", "-207.125"),
               FitWaitLine("1431.5", "-207.125", "1431.5", "80.0625"),
               FitWaitLine("1431.5", "80.0625", "1013.25", "80.0625"),
               FitWaitLine("1013.25", "80.0625", "1013.25", "-207.125")});
}

// Lines and circles inside the frame, at coordinates with many digits.
Groups FitWaitInside() {
  return Join({FitWaitLine("1100.123456789", "-100.987654321", "1300.314159265", "50.271828182"),
               Groups{{0, "CIRCLE"},
                      {8, "A"},
                      {10, "1200.7071067811865"},
                      {20, "-50.5772"},
                      {40, "33.3333333333"}},
               Groups{{0, "ARC"},
                      {8, "A"},
                      {10, "1150.1"},
                      {20, "0.3"},
                      {40, "20.25"},
                      {50, "12.5"},
                      {51, "291.75"}},
               // A line shorter than the reader keeps.
               FitWaitLine("1111.0", "-111.0", "1111.0000001", "-111.0")});
}

struct FitWaitCase {
  const char* what;
  Groups entities;
  const char* dimScale = nullptr;
  double circToPoint = 0.0;
};

void ExpectSameRecords(const tv::CDrawDoc& a, const tv::CDrawDoc& b) {
  auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  EXPECT_EQ(a.m_nPaper, b.m_nPaper);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(same(a.m_Native.paperFrame[i], b.m_Native.paperFrame[i])) << "frame " << i;
  EXPECT_TRUE(same(a.m_dCurScale, b.m_dCurScale));
  ASSERT_EQ(a.m_Lines.Size(), b.m_Lines.Size());
  for (int i = 0; i < a.m_Lines.Size(); ++i) {
    const tagFIGLINE &p = a.m_Lines[i], &q = b.m_Lines[i];
    EXPECT_TRUE(same(p.line.p1.x, q.line.p1.x) && same(p.line.p1.y, q.line.p1.y) &&
                same(p.line.p2.x, q.line.p2.x) && same(p.line.p2.y, q.line.p2.y))
        << "line " << i << ": " << p.line.p1.x << " " << p.line.p1.y << " / " << q.line.p1.x << " "
        << q.line.p1.y;
    EXPECT_EQ(p.head.subfig, q.head.subfig);
    EXPECT_EQ(p.head.link, q.head.link);
  }
  ASSERT_EQ(a.m_Circles.Size(), b.m_Circles.Size());
  for (int i = 0; i < a.m_Circles.Size(); ++i) {
    const tagBCIRC &p = a.m_Circles[i].circ, &q = b.m_Circles[i].circ;
    EXPECT_TRUE(same(p.cx, q.cx) && same(p.cy, q.cy) && same(p.r, q.r) && same(p.start, q.start) &&
                same(p.sweep, q.sweep))
        << "circle " << i;
  }
  ASSERT_EQ(a.m_Marks.Size(), b.m_Marks.Size());
  for (int i = 0; i < a.m_Marks.Size(); ++i)
    EXPECT_TRUE(same(a.m_Marks[i].pos.x, b.m_Marks[i].pos.x) &&
                same(a.m_Marks[i].pos.y, b.m_Marks[i].pos.y))
        << "mark " << i;
  ASSERT_EQ(a.m_Texts.Size(), b.m_Texts.Size());
  for (int i = 0; i < a.m_Texts.Size(); ++i)
    EXPECT_TRUE(same(a.m_Texts[i].attr.pos.x, b.m_Texts[i].attr.pos.x) &&
                same(a.m_Texts[i].attr.pos.y, b.m_Texts[i].attr.pos.y))
        << "text " << i;
}

TEST(DxfFitWait, EntitiesReadBeforeTheFitLandAsWithHeaderExtents) {
  const Groups text{{0, "TEXT"}, {8, "A"}, {10, "1200.5"}, {20, "-20.25"}, {40, "2.5"}, {1, "W1"}};
  const Groups insert{{0, "INSERT"}, {8, "A"}, {2, "B"}, {10, "1250.125"}, {20, "-60.375"}};
  const Groups point{{0, "POINT"}, {8, "A"}, {10, "1222.2222"}, {20, "-33.3333"}};
  const Groups smallCircle{{0, "CIRCLE"}, {8, "A"}, {10, "1300.3"}, {20, "-100.1"}, {40, "0.5"}};
  // Ends 0.001 apart within rounding: kept or dropped as the final
  // coordinates decide.
  const Groups nearLimit = FitWaitLine("1234.5678", "-99.5", "1234.5688", "-99.5");
  const Groups paperSpace{{0, "LINE"}, {8, "A"},     {67, "1"},   {10, "0"},
                          {20, "0"},   {11, "5000"}, {21, "5000"}};
  const FitWaitCase cases[] = {
      {"free lines and circles alone", Join({FitWaitFrame(), FitWaitInside()})},
      {"a text after them", Join({FitWaitFrame(), FitWaitInside(), text, FitWaitInside()})},
      {"an insertion after them", Join({FitWaitInside(), insert, FitWaitFrame(), FitWaitInside()})},
      {"a point first", Join({point, FitWaitFrame(), FitWaitInside()})},
      {"a line at the 0.001 limit", Join({FitWaitInside(), nearLimit, FitWaitFrame()})},
      {"a circle made a point", Join({FitWaitFrame(), smallCircle, FitWaitInside()}), nullptr, 1.0},
      {"a paper-space line", Join({FitWaitFrame(), paperSpace, FitWaitInside()})},
      {"a scale in the header", Join({FitWaitFrame(), FitWaitInside(), text}), "2"},
  };
  const Groups block{{0, "BLOCK"},  {8, "0"},       {2, "B"},      {70, "0"},   {10, "0"},
                     {20, "0"},     {0, "LINE"},    {8, "0"},      {10, "1.5"}, {20, "2.5"},
                     {11, "30.25"}, {21, "40.125"}, {0, "ENDBLK"}, {8, "0"}};
  cw::test::TempFolder folder("dxf-fit-wait");
  int n = 0;
  for (const FitWaitCase& c : cases) {
    for (int mode : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (mode ? " binary" : " text"));
      tv::CDrawDoc docs[2];
      for (int named = 0; named < 2; ++named) {
        const Groups header =
            named ? FitWaitHeader("1013.25", "-207.125", "1431.5", "80.0625", c.dimScale)
                  : FitWaitHeader("1e+20", "1e+20", "-1e+20", "-1e+20", c.dimScale);
        const Groups all = Join({header, Section("BLOCKS", block), Section("ENTITIES", c.entities),
                                 Groups{{0, "EOF"}}});
        const auto file = folder.Path() / ("w" + std::to_string(n++) + ".dxf");
        {
          std::ofstream out(file, std::ios::binary);
          out << (mode == 0 ? dxftest::Text(all) : dxftest::Binary(all, 1));
        }
        cw::CollectingReporter reports;
        cw::ScopedErrorReporter scope(&reports);
        tv::DxfProgram program;
        program.automation = true;
        program.options.circToPoint = c.circToPoint;
        ASSERT_EQ(tv::ReadDxf(docs[named], file, program).error, 0);
      }
      // The paper was fitted, and the drawing moved onto it.
      EXPECT_GE(docs[0].m_nPaper, 0);
      ASSERT_GT(docs[0].m_Lines.Size(), 3);
      EXPECT_NE(docs[0].m_Lines[0].line.p1.x, 1013.25);
      ExpectSameRecords(docs[0], docs[1]);
    }
  }
}

// A drawing larger than the largest paper keeps its DXF coordinates.
TEST(DxfFitWait, DrawingBeyondEveryPaperStaysWhereItIs) {
  const Groups all = Join(
      {FitWaitHeader("1e+20", "1e+20", "-1e+20", "-1e+20", nullptr),
       Section("ENTITIES",
               Join({FitWaitLine("-5000.5", "-3000.25", "7000.75", "4000.125"), FitWaitInside()})),
       Groups{{0, "EOF"}}});
  cw::test::TempFolder folder("dxf-fit-wait-big");
  const auto file = folder.Path() / "big.dxf";
  {
    std::ofstream out(file, std::ios::binary);
    out << dxftest::Text(all);
  }
  tv::CDrawDoc doc;
  tv::DxfProgram program;
  program.automation = true;
  ASSERT_EQ(tv::ReadDxf(doc, file, program).error, 0);
  ASSERT_EQ(doc.m_Lines.Size(), 2);
  EXPECT_EQ(doc.m_Lines[0].line.p1.x, -5000.5);
  EXPECT_EQ(doc.m_Lines[0].line.p2.y, 4000.125);
  EXPECT_EQ(doc.m_Lines[1].line.p1.x, 1100.123456789);
  ASSERT_EQ(doc.m_Circles.Size(), 2);
  EXPECT_EQ(doc.m_Circles[0].circ.cx, 1200.7071067811865);
}

// A file that breaks off among the entities read while the fit waited:
// the read fails and the document keeps the extents it had.
TEST(DxfFitWait, BrokenReadLeavesTheDocumentsExtents) {
  std::string text = dxftest::Text(
      Join({FitWaitHeader("1e+20", "1e+20", "-1e+20", "-1e+20", nullptr),
            Groups{{0, "SECTION"}, {2, "ENTITIES"}}, FitWaitFrame(), FitWaitInside()}));
  text += " 10\n";  // a code without its value, then the end
  dxftest::Reader r(text);
  const tagBPOINT min0{-3.5, -4.5}, max0{7.25, 8.125};
  r.doc.m_ExtMin = min0;
  r.doc.m_ExtMax = max0;
  r.Run();
  EXPECT_NE(r.ctx.error, 0);
  EXPECT_FALSE(r.ctx.fitPending);
  EXPECT_EQ(r.doc.m_ExtMin.x, min0.x);
  EXPECT_EQ(r.doc.m_ExtMin.y, min0.y);
  EXPECT_EQ(r.doc.m_ExtMax.x, max0.x);
  EXPECT_EQ(r.doc.m_ExtMax.y, max0.y);
}

}  // namespace dxf_fit_wait
