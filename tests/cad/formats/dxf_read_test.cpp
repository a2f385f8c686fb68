// The DXF reader's file layer: groups (text, binary with one- and two-byte
// codes), section order, HEADER with the paper fit, the tables, block
// recording, the layer and line-type maps, the final pass, and whole files
// written by ezdxf.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <locale.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/dwg_route.h"
#include "cad/formats/dxf/dxf_register.h"
#include "cad/formats/dxf/dxf_log.h"
#include "cad/formats/file_types.h"
#include "cad/formats/format_settings.h"
#include "cad/model/attr_tables.h"
#include "cad/model/doc_services.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "tests/cad/formats/dxf_read_util.h"

namespace {

using dxftest::Binary;
using dxftest::EmptyEntities;
using dxftest::Eof;
using dxftest::Groups;
using dxftest::Join;
using dxftest::Reader;
using dxftest::Section;
using dxftest::Text;

std::string Sjis(const char* utf8) { return cw::Utf8ToCp932(utf8); }

Groups LayerTable(const std::vector<std::string>& names) {
  Groups g{{0, "TABLE"}, {2, "LAYER"}, {70, std::to_string(names.size())}};
  for (const std::string& n : names) {
    g.insert(g.end(), {{0, "LAYER"}, {2, n}, {70, "0"}, {62, "3"}, {6, "CONTINUOUS"}});
  }
  g.push_back({0, "ENDTAB"});
  return g;
}

TEST(DxfKeywords, TablesMapValuesExactly) {
  struct Case {
    int (*fn)(std::string_view);
    const char* value;
    int kw;
  } cases[] = {
      {tv::DxfTopKeyword, "SECTION", 2},      {tv::DxfTopKeyword, "EOF", 0},
      {tv::DxfTopKeyword, "section", 42},     {tv::DxfSectionKeyword, "CLASSES", 41},
      {tv::DxfSectionKeyword, "THUMBNAILIMAGE", 1}, {tv::DxfTableKeyword, "APPID", 16},
      {tv::DxfTableKeyword, "VPORT", 42},     {tv::DxfEntityKeyword, "LWPOLYLINE", 36},
      {tv::DxfEntityKeyword, "HATCH", 41},    {tv::DxfEntityKeyword, "WIPEOUT", 42},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fn(c.value), c.kw) << c.value;
}

TEST(DxfGroups, TextLinesEndAtCrLfOrCrLf) {
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    Reader r(Text({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}}, eol));
    EXPECT_EQ(r.ctx.DxfReadGroup(-1), 0);
    EXPECT_EQ(r.ctx.value, "SECTION");
    EXPECT_EQ(r.ctx.DxfReadGroup(-1), 2);
    EXPECT_EQ(r.ctx.value, "ENTITIES");
    EXPECT_EQ(r.ctx.sourceLine, 4);
  }
}

TEST(DxfGroups, ALongValueIsCutAndTheRestOfItsLineSkipped) {
  Reader r(std::string("1\n") + std::string(10000, 'x') + "\r\n  2\nNEXT\n");
  EXPECT_EQ(r.ctx.DxfReadGroup(-1), 1);
  EXPECT_EQ(r.ctx.value.size(), 1024u);
  EXPECT_EQ(r.ctx.DxfReadGroup(-1), 2);
  EXPECT_EQ(r.ctx.value, "NEXT");
}

TEST(DxfGroups, NumbersParseLikeTheCLibraryWithoutLocale) {
  struct Case {
    const char* text;
    double real;
    long integer;
  } cases[] = {{"  1.5", 1.5, 1},      {"-2e3", -2000, -2}, {"+7", 7, 7},     {"abc", 0, 0},
               {"12abc", 12, 12},     {"nan", 0, 0},       {"1e999", 1.7976931348623157e308, 1},
               {"99999999999", 99999999999.0, 2147483647}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(tv::DxfParseReal(c.text), c.real) << c.text;
    EXPECT_EQ(tv::DxfParseInt(c.text), c.integer) << c.text;
  }
}

// The same layers and block through text and both binary code widths.
TEST(DxfGroups, OneAndTwoByteBinaryCodesReadAlike) {
  const Groups body = Join({Section("TABLES", LayerTable({"WALL", "DOOR"})),
                            Section("BLOCKS", {{0, "BLOCK"}, {8, "0"}, {2, "B1"}, {70, "0"},
                                               {10, "0.0"}, {20, "0.0"}, {0, "POINT"}, {8, "WALL"},
                                               {10, "1.5"}, {20, "2.5"}, {0, "ENDBLK"}}),
                            EmptyEntities(), Eof()});
  for (const std::string& data : {Text(body), Binary(body, 1), Binary(body, 2)}) {
    Reader r(data);
    r.Run();
    EXPECT_TRUE(r.entities);
    EXPECT_EQ(r.ctx.error, 0);
    EXPECT_EQ(r.options.layerMap[0].name, "WALL");
    EXPECT_EQ(r.options.layerMap[1].name, "DOOR");
    EXPECT_EQ(r.ctx.layerAttrs[1].color, 3);
    ASSERT_EQ(r.ctx.blocks.size(), 1u);
    EXPECT_EQ(r.BlockLines(0), (std::vector<std::string>{"0", "POINT", "8", "WALL", "10", "1.5",
                                                         "20", "2.5", "0", "ENDSEC"}));
    EXPECT_EQ(r.Count(1), 0);
  }
  // Mode is told by the byte after the first code.
  EXPECT_EQ(Reader(Binary(body, 1)).ctx.groupMode, tv::DXF_GROUPS_BINARY1);
  EXPECT_EQ(Reader(Binary(body, 2)).ctx.groupMode, tv::DXF_GROUPS_BINARY2);
}

TEST(DxfGroups, BinaryCodesOutsideThePartsTableAreReadNotEndOfFile) {
  const Groups g{{0, "LINE"},   {160, "123456789012"}, {310, "\x01\x02\xff"}, {420, "16711680"},
                 {440, "5"},    {1004, "ab"},          {1071, "70000"},        {290, "1"},
                 {280, "3"},    {10, "1.0"},           {0, "EOF"}};
  for (int mode : {1, 2}) {
    Reader r(Binary(g, mode));
    int code = r.ctx.DxfReadGroup(-1);
    std::vector<int> codes{code};
    while (!(code == 0 && r.ctx.value == "EOF") && codes.size() < 20) {
      code = r.ctx.DxfReadGroup(-1);
      codes.push_back(code);
    }
    EXPECT_EQ(codes, (std::vector<int>{0, 160, 310, 420, 440, 1004, 1071, 290, 280, 10, 0}))
        << "mode " << mode;
    EXPECT_EQ(r.Count(1), 0);
  }
}

TEST(DxfGroups, AnUnknownBinaryCodeEndsTheFileWithMessageOne) {
  std::string data = Binary({{0, "SECTION"}}, 2);
  data += std::string("\x58\x02", 2);  // code 600: no table holds it
  Reader r(data);
  EXPECT_EQ(r.ctx.DxfReadGroup(-1), 0);
  EXPECT_EQ(r.ctx.DxfReadGroup(-1), 0);
  EXPECT_EQ(r.ctx.value, "EOF");
  EXPECT_EQ(r.Count(1), 1);
  EXPECT_EQ(r.ctx.error, 0);  // a binary file ending early is not an error
}

TEST(DxfGroups, StoreKeepsFirstOccurrenceAndLogsRepeatedTexts) {
  Reader r(Text({{8, "A"}, {8, "B"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}, {330, "1F"},
                 {0, "X"}}));
  int code;
  while ((code = r.ctx.DxfReadGroup(-1)) != 0) r.ctx.StoreGroup(code);
  EXPECT_EQ(*r.ctx.TextOf(8), "A");
  EXPECT_EQ(r.Count(3), 1);
  tagBPOINT p{};
  ASSERT_TRUE(r.ctx.PointOf(0, &p));
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(r.ctx.NextOf(10, 1), 2);
  EXPECT_EQ(r.ctx.NextOf(10, 3), -1);
  EXPECT_FALSE(r.ctx.PointOf(1, nullptr));
  EXPECT_EQ(r.ctx.numbers.size(), 4u);  // the handle is not stored
}

// ---- sections ----------------------------------------------------------------------------------

TEST(DxfSections, OrderRulesLogTheirMessages) {
  const Groups tables = Section("TABLES", {});
  const Groups header = Section("HEADER", {{9, "$DIMSCALE"}, {40, "50"}});
  struct Case {
    const char* what;
    Groups file;
    int message;
    int count;
  } cases[] = {
      {"header after tables", Join({tables, header, EmptyEntities(), Eof()}), 4, 1},
      {"second tables", Join({tables, tables, EmptyEntities(), Eof()}), 30, 1},
      {"unknown section", Join({Section("THUMBNAILIMAGE", {{90, "3"}}), EmptyEntities(), Eof()}),
       29, 1},
      {"no section name", Join({{{0, "SECTION"}, {70, "1"}, {0, "ENDSEC"}}, EmptyEntities(), Eof()}),
       8, 1},
      {"junk at top level", Join({{{0, "JUNK"}, {8, "x"}}, EmptyEntities(), Eof()}), 5, 1},
      {"groups before the first code 0", Join({{{8, "x"}}, EmptyEntities(), Eof()}), 7, 1},
      {"section not closed", Join({{{0, "SECTION"}, {2, "TABLES"}, {0, "SECTION"}},
                                   {{2, "ENTITIES"}, {0, "ENDSEC"}}, Eof()}),
       6, 1},
      {"clean", Join({header, tables, EmptyEntities(), Eof()}), 4, 0},
  };
  for (const Case& c : cases) {
    Reader r(Text(c.file));
    r.Run();
    EXPECT_EQ(r.Count(c.message), c.count) << c.what;
    EXPECT_TRUE(r.entities) << c.what;
    EXPECT_EQ(r.ctx.error, 0) << c.what;
  }
  // The late header was skipped: its scale never arrived.
  Reader late(Text(Join({tables, header, EmptyEntities(), Eof()})));
  late.options.autoPaper = 0;
  late.Run();
  EXPECT_EQ(late.ctx.importScale, 1.0);
}

TEST(DxfSections, TextEndingBeforeEofFailsWithMessageOne) {
  Reader r(Text(Join({Section("TABLES", {}), {{0, "SECTION"}, {2, "ENTITIES"}}})));
  r.Run();
  EXPECT_EQ(r.ctx.error, 1);
  EXPECT_EQ(r.Count(1), 1);
}

TEST(DxfSections, ObjectsEndsTheRead) {
  Reader r(Text(Join({EmptyEntities(), Section("OBJECTS", {{0, "DICTIONARY"}}), {{0, "JUNK"}}})));
  r.Run();
  EXPECT_TRUE(r.entities);
  EXPECT_EQ(r.Count(5), 0);
}

// ---- header ---------------------------------------------------------------------------------------

Groups Header(double x0, double y0, double x1, double y1, const char* dimscale) {
  Groups g{{9, "$ACADVER"}, {1, "AC1009"}, {9, "$EXTMIN"}, {10, std::to_string(x0)},
           {20, std::to_string(y0)}, {30, "0"}, {9, "$EXTMAX"}, {10, std::to_string(x1)},
           {20, std::to_string(y1)}, {30, "0"}};
  if (dimscale) g.insert(g.end(), {{9, "$DIMSCALE"}, {40, dimscale}});
  return Section("HEADER", g);
}

TEST(DxfHeader, PaperScaleAndOffset) {
  struct Case {
    const char* what;
    int autoPaper;
    Groups header;
    int paper;
    double scale;
    tagBPOINT offset;
  } cases[] = {
      // 400 x 250 at 1:1 fits A3 landscape (420 x 297), centred.
      {"fit A3", 1, Header(0, 0, 400, 250, nullptr), 3, 1.0, {10, 23.5}},
      {"fit A4", 1, Header(100, 100, 300, 200, nullptr), 4, 1.0, {148.5 - 200, 105 - 150}},
      {"too large for A0", 1, Header(0, 0, 5000, 5000, nullptr), -1, 1.0, {0, 0}},
      {"dimscale 0 stays 1", 1, Header(0, 0, 400, 250, "0"), 3, 1.0, {10, 23.5}},
      {"dimscale 10 fits A4", 1, Header(0, 0, 2000, 1000, "10"), 4, 10.0, {48.5, 55}},
      {"scale without a paper falls back", 0, Header(0, 0, 400, 250, "50"), -1, 1.0, {0, 0}},
      {"flat extents give no paper", 1, Header(0, 0, 400, 0, nullptr), -1, 1.0, {0, 0}},
  };
  for (const Case& c : cases) {
    Reader r(Text(Join({c.header, EmptyEntities(), Eof()})));
    r.options.autoPaper = c.autoPaper;
    r.Run();
    EXPECT_EQ(r.ctx.paper, c.paper) << c.what;
    EXPECT_EQ(r.ctx.importScale, c.scale) << c.what;
    EXPECT_NEAR(r.ctx.originOffset.x, c.offset.x, 1e-9) << c.what;
    EXPECT_NEAR(r.ctx.originOffset.y, c.offset.y, 1e-9) << c.what;
    EXPECT_EQ(r.ctx.sourceVersion, "AC1009") << c.what;
  }
}

TEST(DxfHeader, GivenPaperAndScale) {
  // Mode 2: A3 at 1:100, lower-left corner at the paper's origin.
  Reader r(Text(Join({Header(1000, 2000, 31000, 22000, nullptr), EmptyEntities(), Eof()})));
  r.options.autoPaper = 2;
  r.options.inPaper = 3;
  r.options.inScale = 100;
  r.options.inPosition = 0;
  r.Run();
  EXPECT_EQ(r.ctx.paper, 3);
  EXPECT_EQ(r.ctx.importScale, 100);
  EXPECT_DOUBLE_EQ(r.ctx.originOffset.x, -10);
  EXPECT_DOUBLE_EQ(r.ctx.originOffset.y, -20);
  // A scale partial drawing was added for 1:100.
  bool found = false;
  for (int i = 0; i < r.doc.m_Subfigs.Count(); ++i) found = found || r.doc.m_Subfigs[i].scale == 100;
  EXPECT_TRUE(found);
  // Without extents: message 40.
  Reader none(Text(Join({Section("HEADER", {{9, "$ACADVER"}, {1, "AC1009"}}), EmptyEntities(), Eof()})));
  none.options.autoPaper = 2;
  none.Run();
  EXPECT_EQ(none.Count(40), 1);
  EXPECT_EQ(none.ctx.paper, -1);
}

TEST(DxfHeader, CodePageChoosesTheTextEncoding) {
  struct Case {
    const char* codePage;
    const char* version;
    int encoding;
  } cases[] = {{"ANSI_932", "AC1009", 0}, {"dos932", "AC1009", 0}, {"ANSI_1252", "AC1015", 1},
               {"", "AC1021", 2},          {"ANSI_1252", "AC1027", 2}, {"", "AC1009", 0}};
  for (const Case& c : cases) EXPECT_EQ(tv::DxfEncodingOf(c.codePage, c.version), c.encoding) << c.codePage;
  struct Text {
    std::string in;
    int encoding;
    std::string out;
  } texts[] = {
      {Sjis("壁"), 0, Sjis("壁")},
      {"壁", 0, Sjis("壁")},  // valid UTF-8 is taken as UTF-8
      {"壁", 2, Sjis("壁")},
      {"\\U+58c1A", 1, Sjis("壁") + "A"},
      {"\xE9", 1, "?"},  // é has no CP932 character
      {"\x93\x5f", 1, Sjis("“") + "_"},  // 1252 quotes exist in CP932
      {"plain", 2, "plain"},
  };
  for (const Text& t : texts) EXPECT_EQ(tv::DxfValueToCp932(t.in, t.encoding), t.out) << t.in;
}

// ---- tables ---------------------------------------------------------------------------------------

TEST(DxfTables, AutoLayerMapsZeroToTheLastEntryAndOthersInOrder) {
  Reader r(Text(Join({Section("TABLES", LayerTable({"0", "A", "B"})), EmptyEntities(), Eof()})));
  r.Run();
  EXPECT_EQ(r.options.layerMap[255].name, "0");
  EXPECT_EQ(r.options.layerMap[0].name, "A");
  EXPECT_EQ(r.options.layerMap[1].name, "B");
  EXPECT_TRUE(r.options.layerMap[255].defined);
  EXPECT_EQ(r.doc.m_Layers[0].GetName(), "A");
  EXPECT_EQ(r.doc.m_Layers[1].GetName(), "B");
  EXPECT_EQ(r.ctx.MapLayer("A"), 0);
  EXPECT_EQ(r.ctx.MapLayer("a"), 2);  // case counts: a new entry
}

TEST(DxfTables, FixedMapLeavesUnknownLayersUndefined) {
  Reader r(Text(Join({Section("TABLES", LayerTable({"0-1", "X", "X2", "X"})), EmptyEntities(), Eof()})),
           false);
  r.Run();
  EXPECT_EQ(r.ctx.MapLayer("0-1"), 1);
  EXPECT_EQ(r.options.undefinedLayers, (std::vector<std::string>{"X", "X2"}));
}

TEST(DxfTables, LayerEntryFaultsAreLogged) {
  const Groups table{{0, "TABLE"},       {2, "LAYER"},   {0, "LAYER"},       {2, "NOCOLOR"},
                     {6, "CONTINUOUS"},  {0, "LAYER"},   {2, "OFF"},         {62, "-5"},
                     {6, "NOSUCHTYPE"},  {0, "LAYER"},   {2, "NOTYPE"},      {62, "300"},
                     {0, "LAYER"},       {70, "0"},      {0, "ENDTAB"}};
  Reader r(Text(Join({Section("TABLES", table), EmptyEntities(), Eof()})));
  r.Run();
  EXPECT_EQ(r.Count(11), 1);  // no colour
  EXPECT_EQ(r.Count(17), 2);  // -5 and 300
  EXPECT_EQ(r.Count(2), 1);   // unknown line type
  EXPECT_EQ(r.Count(12), 1);  // no line type
  EXPECT_EQ(r.Count(10), 1);  // no name ends the table
  EXPECT_EQ(r.ctx.layerAttrs[1].color, 7);
}

TEST(DxfTables, UndefinedLineTypesTakeTheNearestRatio) {
  Reader r(Text(Join(
      {Section("TABLES",
               {{0, "TABLE"}, {2, "LTYPE"}, {0, "LTYPE"}, {2, "BYLAYER"}, {73, "0"},
                {0, "LTYPE"}, {2, "DASHED"}, {73, "2"}, {49, "1"}, {49, "-1"},
                {0, "LTYPE"}, {2, "MY3"}, {73, "4"}, {49, "2"}, {49, "-0.5"}, {49, "1"}, {49, "-0.5"},
                {0, "LTYPE"}, {2, "SOLIDISH"}, {73, "0"},
                {0, "LTYPE"}, {2, "LONG"}, {73, "12"}, {49, "1"}, {49, "-1"},
                {0, "ENDTAB"},
                {0, "TABLE"}, {2, "LAYER"}, {0, "LAYER"}, {2, "L"}, {62, "1"}, {6, "MY3"},
                {0, "LAYER"}, {2, "M"}, {62, "1"}, {6, "my3"},
                {0, "ENDTAB"}}),
       EmptyEntities(), Eof()})));
  // Own 4-element types with ratios 2, 3.2 and 2.8: 2.8 and 3.2 are
  // equally near 3; the first of them (type 5) keeps it.
  auto set = [&](int t, std::vector<double> l) {
    tagLINETYPE& lt = r.doc.m_LineTypes[static_cast<std::size_t>(t)];
    lt = tagLINETYPE{};
    lt.count = static_cast<int>(l.size());
    std::copy(l.begin(), l.end(), lt.lengths);
  };
  for (int t = 1; t < 15; ++t) set(t, {1, -1});
  set(3, {2, -1, 2, -1});
  set(5, {2.8, -0.5, 2.8, -1.5});
  set(9, {3.2, -1, 3.2, -1});
  const std::filesystem::path logPath = std::filesystem::temp_directory_path() / "h5-lt-log.txt";
  ASSERT_TRUE(r.log.Open(logPath, "first"));
  r.Run();
  r.log.Close();
  ASSERT_EQ(r.options.undefinedLineTypes.size(), 3u);
  EXPECT_EQ(r.options.undefinedLineTypes[0].name, "MY3");
  EXPECT_DOUBLE_EQ(r.options.undefinedLineTypes[0].ratio, 3.0);
  EXPECT_EQ(r.options.undefinedLineTypes[0].lineType, 5);
  EXPECT_EQ(r.options.undefinedLineTypes[1].lineType, 0);   // no elements: solid
  EXPECT_EQ(r.options.undefinedLineTypes[2].lineType, 14);  // above 10 elements
  EXPECT_EQ(r.ctx.MapLineType("dashed"), 3);                  // by the name lists
  EXPECT_EQ(r.ctx.layerAttrs[0].lineType, 5);  // through the undefined list
  EXPECT_EQ(r.ctx.layerAttrs[1].lineType, 0);  // that list compares bytes
  EXPECT_EQ(r.Count(2), 1);
  const std::string text = dxftest::ReadFile(logPath);
  EXPECT_NE(text.find("線種名'MY3'は" + cw::Cp932ToUtf8(tv::AttrLineTypeName(5)) + "にしました"),
            std::string::npos)
      << text;
  std::filesystem::remove(logPath);
}

TEST(DxfTables, VerticalStylesAndTheSourceApplication) {
  Reader r(Text(Join({Section("TABLES", {{0, "TABLE"}, {2, "STYLE"},
                                         {0, "STYLE"}, {2, "TATE"}, {70, "4"}, {3, "msmincho.ttf"},
                                         {0, "STYLE"}, {2, "ATFONT"}, {70, "0"}, {3, "@MS Gothic"},
                                         {0, "STYLE"}, {2, "PLAIN"}, {70, "0"}, {3, "txt"},
                                         {0, "STYLE"}, {2, "NOFLAGS"}, {3, "@x"},
                                         {0, "STYLE"}, {2, "TATE"}, {70, "4"},
                                         {0, "ENDTAB"},
                                         {0, "TABLE"}, {2, "APPID"},
                                         {0, "APPID"}, {2, "ACAD"}, {70, "0"},
                                         {0, "APPID"}, {2, "OTHER"}, {70, "0"},
                                         {0, "ENDTAB"}}),
                      EmptyEntities(), Eof()})));
  r.Run();
  ASSERT_EQ(r.ctx.verticalStyles.size(), 2u);
  EXPECT_EQ(r.ctx.verticalStyles[0].name, "TATE");
  EXPECT_EQ(r.ctx.verticalStyles[0].flag, 1);
  EXPECT_EQ(r.ctx.verticalStyles[1].name, "ATFONT");
  EXPECT_EQ(r.ctx.verticalStyles[1].flag, 0);
  EXPECT_EQ(r.ctx.sourceApplication, "ACAD");
}

// ---- blocks ---------------------------------------------------------------------------------------

TEST(DxfBlocks, RecordedLinesReplayShiftedAtFullPrecision) {
  const Groups blocks{
      {0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "10"}, {20, "20"},
      {0, "LINE"}, {8, "0"}, {62, "3"}, {10, "11.23456789"}, {20, "20"}, {11, "10"}, {21, "25"},
      {0, "CIRCLE"}, {8, "0"}, {10, "10"}, {20, "20"},                       // no radius: 21
      {0, "ARC"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "1"}, {210, "1"}, {220, "0"}, {230, "0"},
      {50, "0"}, {51, "90"},                                          // on its edge: 39 twice
      {0, "WIPEOUT"}, {8, "0"},                                                // unknown: skipped
      {0, "LWPOLYLINE"}, {8, "0"}, {90, "2"}, {10, "10"}, {20, "20"}, {42, "1"}, {10, "12"}, {20, "20"},
      {0, "ENDBLK"}, {8, "0"}};
  Reader r(Text(Join({Section("BLOCKS", blocks), EmptyEntities(), Eof()})));
  r.Run();
  ASSERT_EQ(r.ctx.blocks.size(), 1u);
  EXPECT_EQ(r.BlockLines(0),
            (std::vector<std::string>{"0", "LINE", "8", "0", "62", "3", "11", "0", "21", "5",
                                      "10", tv::DxfFormatG(11.23456789 - 10), "20", "0", "0", "LWPOLYLINE", "8", "0",
                                      "90", "2", "10", "0", "20", "0", "42", "1", "10", "2",
                                      "20", "0", "0", "ENDSEC"}));
  EXPECT_EQ(r.Count(21), 1);
  EXPECT_EQ(r.Count(39), 2);
  // Replay through the group reader, as a text file.
  r.ctx.blockReadPos = 0;
  EXPECT_EQ(r.ctx.DxfReadGroup(0), 0);
  EXPECT_EQ(r.ctx.value, "LINE");
  int code = 0;
  for (int i = 0; i < 5; ++i) code = r.ctx.DxfReadGroup(0);
  EXPECT_EQ(code, 10);
  r.ctx.ClearGroups();
  r.ctx.StoreGroup(code);
  double x = 0;
  ASSERT_TRUE(r.ctx.RealOf(10, &x));
  EXPECT_EQ(x, 11.23456789 - 10);
  r.ctx.blockReadPos = 1000;
  EXPECT_EQ(r.ctx.DxfReadGroup(0), 0);
  EXPECT_EQ(r.ctx.value, "ENDSEC");
}

// Block contents come out of an insertion with every digit they had.
TEST(DxfBlocks, InsertedContentsKeepFullPrecision) {
  const struct {
    const char* x;
    const char* y;
  } points[] = {{"123456.789", "98765.4321"}, {"0.1", "-0.30000000000000004"},
                {"1e-9", "987654321.123456"}, {"-2.5e+15", "3.14159265358979"}};
  for (const auto& p : points) {
    const Groups blocks{{0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "0"}, {20, "0"},
                        {0, "LINE"}, {8, "0"}, {10, p.x}, {20, p.y}, {11, "0"}, {21, "0"},
                        {0, "ENDBLK"}, {8, "0"}};
    const Groups entities{{0, "INSERT"}, {8, "0"}, {2, "B"}, {10, "0"}, {20, "0"}};
    Reader r(Text(Join({Section("BLOCKS", blocks), Section("ENTITIES", entities), Eof()})));
    r.Run();
    ASSERT_EQ(r.doc.m_Lines.Count(), 1) << p.x;
    const tagBLINE& l = r.doc.m_Lines[0].line;
    EXPECT_EQ(l.p1.x, std::strtod(p.x, nullptr)) << p.x;
    EXPECT_EQ(l.p1.y, std::strtod(p.y, nullptr)) << p.y;
  }
}

// Insertions are followed however deep they nest; only a chain deeper
// than the stack allows is cut, and a block that inserts itself is not
// followed into itself.  Whatever is left out is told when the open ends,
// through the automation too (its open answers with what was told).
TEST(DxfBlocks, InsertionsBeyondTheNestingLimitAreTold) {
  cw::test::TempFolder folder("h5-dxf");
  const struct {
    int levels;
    bool lineOnEveryLevel;
    int lines;  // lines the drawing gets
    long cut;   // insertions left out
    bool cycle = false;  // the last block inserts the first again
  } cases[] = {{15, true, 15, 0}, {16, true, 16, 0}, {17, true, 17, 0}, {20, false, 1, 0},
               {200, true, 200, 0}, {3000, false, 0, 1}, {2, true, 2, 1, true}};
  for (const auto& c : cases) {
    // Block Bn draws a line at y = n and inserts B(n+1); the last block
    // always draws its line.
    Groups blocks;
    for (int n = 0; n < c.levels; ++n) {
      const std::string y = std::to_string(n);
      Groups b{{0, "BLOCK"}, {8, "0"}, {2, "B" + y}, {70, "0"}, {10, "0"}, {20, "0"}};
      if (c.lineOnEveryLevel || n + 1 == c.levels)
        b.insert(b.end(), {{0, "LINE"}, {8, "0"}, {10, "0"}, {20, y}, {11, "5"}, {21, y}});
      if (n + 1 < c.levels || c.cycle)
        b.insert(b.end(), {{0, "INSERT"}, {8, "0"}, {2, "B" + std::to_string((n + 1) % c.levels)},
                           {10, "0"}, {20, "0"}});
      b.push_back({0, "ENDBLK"});
      blocks.insert(blocks.end(), b.begin(), b.end());
    }
    Groups entities{{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "-1"}, {11, "5"}, {21, "-1"},
                    {0, "INSERT"}, {8, "0"}, {2, "B0"}, {10, "0"}, {20, "0"}};
    const auto path = folder.Path() / "deep.dxf";
    std::ofstream(path, std::ios::binary)
        << Text(Join({Section("BLOCKS", blocks), Section("ENTITIES", entities), Eof()}));
    cw::CollectingReporter reports;
    cw::ScopedErrorReporter scope(&reports);
    tv::CDrawDoc doc;
    tv::DxfProgram program;
    program.options.autoPaper = 0;
    const tv::DxfReadResult r = tv::ReadDxf(doc, path, program);
    ASSERT_EQ(r.error, 0) << c.levels;
    EXPECT_EQ(doc.m_Lines.Count(), 1 + c.lines) << c.levels;
    EXPECT_EQ(c.cycle ? r.insertsCycled : r.insertsCut, c.cut) << c.levels;
    if (c.cut == 0) {
      EXPECT_TRUE(reports.entries.empty()) << c.levels;
      continue;
    }
    ASSERT_EQ(reports.entries.size(), 1u) << c.levels;
    EXPECT_NE(reports.entries[0].message.find(c.cycle ? "自身を挿入" : "1000 段"), std::string::npos)
        << c.levels;
    EXPECT_NE(reports.entries[0].message.find(std::to_string(c.cut) + " 個の挿入"),
              std::string::npos)
        << reports.entries[0].message;
    EXPECT_EQ(reports.entries[0].icon, cw::ReportIcon::Information);
    // Through automation the same is told.
    program.automation = true;
    tv::CDrawDoc quiet;
    reports.entries.clear();
    const tv::DxfReadResult q = tv::ReadDxf(quiet, path, program);
    EXPECT_EQ(c.cycle ? q.insertsCycled : q.insertsCut, c.cut);
    EXPECT_EQ(reports.entries.size(), 1u);
  }
}

TEST(DxfBlocks, NamelessAndRedefinedBlocks) {
  const Groups blocks{{0, "BLOCK"}, {8, "0"}, {70, "0"}, {0, "POINT"}, {8, "0"}, {10, "0"}, {20, "0"},
                      {0, "ENDBLK"},
                      {0, "BLOCK"}, {2, "A"}, {0, "ENDBLK"},
                      {0, "BLOCK"}, {2, "A"}, {0, "ENDBLK"},
                      {0, "BLOCK"}, {2, "C"}, {0, "ENDBLK"}};
  Reader r(Text(Join({Section("BLOCKS", blocks), EmptyEntities(), Eof()})));
  r.Run();
  EXPECT_EQ(r.Count(20), 1);
  EXPECT_EQ(r.Count(26), 1);
  ASSERT_EQ(r.ctx.blocks.size(), 1u);  // the redefinition ends the section
  EXPECT_EQ(r.ctx.blocks[0].name, "A");
  EXPECT_TRUE(r.entities);
}

TEST(DxfBlocks, UndefinedLayersInBlocksAreRecordedEmpty) {
  const Groups blocks{{0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"},
                      {0, "POINT"}, {8, "GONE"}, {10, "0"}, {20, "0"},
                      {0, "POINT"}, {10, "0"}, {20, "0"},
                      {0, "ENDBLK"}};
  Reader r(Text(Join({Section("BLOCKS", blocks), EmptyEntities(), Eof()})), false);
  r.Run();
  const auto lines = r.BlockLines(0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "8"), 2);
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(r.options.undefinedLayers, std::vector<std::string>{"GONE"});
  EXPECT_EQ(r.Count(16), 1);
}

// ---- final pass -----------------------------------------------------------------------------------

TEST(DxfFinalPass, ExtentsBecomeThePaperRectangle) {
  struct Case {
    const char* what;
    std::vector<tagBLINE> lines;
    std::vector<tagBPOINT> points;
    int paper;   // expected paper index
    double rect[4];
  } cases[] = {
      // A single point: no rectangle from the extents, the current paper stays.
      {"single point", {}, {{5, 5}}, 2, {0, 0, 594, 420}},
      {"horizontal line", {{{0, 0}, {100, 0}}}, {}, -1, {0, 0, 0, 0}},
      {"box", {{{0, 0}, {100, 50}}}, {}, -1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Reader r("");
    r.doc.m_nPaper = 2;
    for (const tagBLINE& l : c.lines) r.doc.AppendLineGeom(&l, 0);
    for (const tagBPOINT& p : c.points) r.doc.AppendMarkGeom(&p, 0);
    tv::DxfFinalPass(r.ctx, r.program);
    EXPECT_EQ(r.doc.m_nPaper, c.paper) << c.what;
    if (c.paper >= 0) {
      for (int i = 0; i < 4; ++i) EXPECT_EQ(r.doc.m_Native.paperFrame[i], c.rect[i]) << c.what;
    }
  }
  // The horizontal line: y widened by 0.35 x 100 each side, then 5 % of
  // the diagonal more at both ends.
  Reader r("");
  const tagBLINE l{{0, 0}, {100, 0}};
  r.doc.AppendLineGeom(&l, 0);
  tv::DxfFinalPass(r.ctx, r.program);
  const double dx = 100, dy = 70, d = 0.05;
  EXPECT_NEAR(r.doc.m_Native.paperFrame[0], -dx * d, 1e-9);
  EXPECT_NEAR(r.doc.m_Native.paperFrame[1], -35 - dy * d, 1e-9);
  EXPECT_NEAR(r.doc.m_Native.paperFrame[2], 100 + dx * d, 1e-9);
  EXPECT_NEAR(r.doc.m_Native.paperFrame[3], 35 + dy * d, 1e-9);
}

TEST(DxfFinalPass, ScalesAndLayerArrangementHooks) {
  Reader r("");
  r.ctx.paper = 3;
  r.ctx.importScale = 50;
  int placed = 0, sorted = 0;
  r.program.hooks.placeLayersByNamePrefix = [&](tv::CDrawDoc&) {
    ++placed;
    return false;
  };
  r.program.hooks.sortLayersByName = [&](tv::CDrawDoc&) { ++sorted; };
  tv::DxfFinalPass(r.ctx, r.program);
  EXPECT_EQ(r.doc.m_nPaper, 3);
  EXPECT_EQ(r.doc.m_dCurScale, 50);
  EXPECT_EQ(r.doc.m_LayerGroups[15].scale, 50);
  EXPECT_EQ(r.doc.m_Native.paperFrame[2], 420);
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(sorted, 1);
  r.options.sortLayerNo = 0;
  tv::DxfFinalPass(r.ctx, r.program);
  EXPECT_EQ(placed, 1);
}

// ---- whole files ----------------------------------------------------------------------------------

TEST(DxfReadFile, RegisteredForOpen) {
  const tv::FileTypeEntry* e = tv::FileTypes().FindByExtension(".DXF");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->read);
}

TEST(DxfReadFile, LogGoesToThePrivateFolderWithAbsolutePath) {
  cw::test::TempFolder folder("h5-dxf");
  const auto path = folder.Path() / "late.dxf";
  std::ofstream(path) << Text(Join({Section("TABLES", {}), Header(0, 0, 1, 1, nullptr),
                                    EmptyEntities(), Eof()}));
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  tv::CDrawDoc doc;
  tv::DxfProgram program;
  const tv::DxfReadResult res = tv::ReadDxf(doc, path, program);
  EXPECT_EQ(res.error, 0);
  ASSERT_FALSE(res.logPath.empty());
  EXPECT_TRUE(res.logPath.is_absolute());
  EXPECT_EQ(res.logPath.filename(), "DxfLog.txt");
  EXPECT_NE(res.logPath.parent_path(), std::filesystem::current_path());
  EXPECT_EQ(res.logState, 10);
  const std::string log = dxftest::ReadFile(res.logPath);
  EXPECT_EQ(log.rfind(path.string() + "を開いています...\n", 0), 0u) << log;
  EXPECT_NE(log.find("行目: セクションの順序が違います"), std::string::npos) << log;
}

TEST(DxfReadFile, RefusedFilesAreReported) {
  cw::test::TempFolder folder("h5-dxf");
  struct Case {
    const char* what;
    std::string data;
    int error;
    bool report;
  } cases[] = {
      {"no entities", Text(Join({Section("TABLES", {}), Eof()})), -1, true},
      {"empty", "", -1, true},
      {"truncated text", Text({{0, "SECTION"}, {2, "ENTITIES"}}), 1, false},
  };
  for (const Case& c : cases) {
    const auto path = folder.Path() / "x.dxf";
    std::ofstream(path, std::ios::binary) << c.data;
    cw::CollectingReporter reports;
    cw::ScopedErrorReporter scope(&reports);
    tv::CDrawDoc doc;
    tv::DxfProgram program;
    EXPECT_EQ(tv::ReadDxf(doc, path, program).error, c.error) << c.what;
    EXPECT_EQ(!reports.entries.empty(), c.report) << c.what;
    if (c.report) {
      ASSERT_FALSE(reports.entries.empty());
      EXPECT_EQ(reports.entries[0].message, "ENTITIES セクションがありません");
    }
    // Through the automation interface the same is told: its open answers
    // with what was reported (the program shows no box meanwhile).
    cw::CollectingReporter quiet;
    cw::ScopedErrorReporter scope2(&quiet);
    program.automation = true;
    EXPECT_EQ(tv::ReadDxf(doc, path, program).error, c.error) << c.what;
    EXPECT_EQ(!quiet.entries.empty(), c.report) << c.what;
  }
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  tv::CDrawDoc doc;
  tv::DxfProgram program;
  EXPECT_EQ(tv::ReadDxf(doc, folder.Path() / "missing.dxf", program).error, -1);
  EXPECT_EQ(reports.entries.size(), 1u);
}

TEST(DxfReadFile, TheOpenDispatchReadsIntoAFreshDocument) {
  cw::test::TempFolder folder("h5-dxf");
  const auto path = folder.Path() / "plan.dxf";
  std::ofstream(path) << Text(Join({Header(0, 0, 400, 250, nullptr),
                                    Section("TABLES", LayerTable({"WALL"})), EmptyEntities(), Eof()}));
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  tv::CDrawDoc doc;
  tv::DocFileApp app;
  tv::FormatSettings formats;
  app.formats = &formats;
  int loads = 0, stores = 0;
  formats.dxf.hooks.loadOptions = [&](tv::DxfOptions&) { ++loads; };
  formats.dxf.hooks.storeOptions = [&](const tv::DxfOptions&) { ++stores; };
  ASSERT_TRUE(tv::OpenDocument(doc, path.string(), app));
  formats.dxf.hooks = {};
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(stores, 1);
  EXPECT_TRUE(reports.entries.empty());
  EXPECT_EQ(doc.m_File.fileType, "dxf");
  EXPECT_EQ(doc.m_File.importHeader[1], "AC1009");
  EXPECT_EQ(doc.m_nPaper, 3);
  EXPECT_EQ(doc.m_Layers[0].GetName(), "WALL");
  EXPECT_EQ(doc.GetPathName(), path.string());
  // A refused file leaves the drawing as it was.
  std::ofstream(path, std::ios::trunc) << Text(Join({Section("TABLES", {}), Eof()}));
  EXPECT_FALSE(tv::OpenDocument(doc, path.string(), app));
  EXPECT_EQ(doc.m_Layers[0].GetName(), "WALL");
}

// The settings handed to an open stay as they were: the read loads its
// options and the run's state into a copy of its own.
TEST(DxfReadFile, AnOpenLeavesTheHandedSettingsAsTheyWere) {
  cw::test::TempFolder folder("h5-dxf");
  const auto path = folder.Path() / "plan.dxf";
  std::ofstream(path) << Text(Join({Header(0, 0, 400, 250, nullptr),
                                    Section("TABLES", LayerTable({"WALL"})), EmptyEntities(), Eof()}));
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  tv::FormatSettings formats;
  const tv::DxfOptions before = formats.dxf.options;
  int loads = 0;
  formats.dxf.hooks.loadOptions = [&](tv::DxfOptions& o) {
    ++loads;
    o.sortLayer = before.sortLayer ? 0 : 1;
    o.binary = before.binary ? 0 : 1;
  };
  formats.dxf.hooks.loadRunState = [](int&, bool& automation) { automation = true; };
  tv::DocFileApp app;
  app.formats = &formats;
  tv::CDrawDoc doc;
  ASSERT_TRUE(tv::OpenDocument(doc, path.string(), app));
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(formats.dxf.options.sortLayer, before.sortLayer);
  EXPECT_EQ(formats.dxf.options.binary, before.binary);
  EXPECT_FALSE(formats.dxf.automation);
  EXPECT_EQ(formats.dxf.drawingSpace, 1);
}

// A DWG comes in through its converter's DXF: the drawing is the DWG
// (name, type word, size) and a paper space found in it goes to a second
// instance as a DWG read, whose private copy outlives the converter's file.
TEST(DxfReadFile, ADwgReadsAsTheDwgAndHandsItsPaperSpaceOn) {
  cw::test::TempFolder folder("h5-dxf");
  std::filesystem::create_directories(folder / "tmp");
  const auto dxf = folder / "made.dxf";
  std::ofstream(dxf) << Text(Join({Header(0, 0, 400, 250, nullptr),
                                   Section("ENTITIES", {{0, "LINE"}, {8, "0"}, {67, "1"},
                                                        {10, "0"}, {20, "0"}, {11, "9"}, {21, "9"},
                                                        {0, "LINE"}, {8, "0"}, {10, "0"},
                                                        {20, "0"}, {11, "5"}, {21, "5"}}),
                                   Eof()}));
  const auto dwg = folder / "plan.dwg";
  std::ofstream(dwg) << "not a DXF";
  tv::DwgRoute route;
  route.kind = 2;
  route.program = folder / "converter";
  route.tempFolder = folder / "tmp";
  route.run = [&](const std::filesystem::path&, const std::vector<std::string>& args,
                  const std::filesystem::path&) {
    std::filesystem::copy_file(dxf, args.at(1));
    return 0;
  };
  tv::FileTypeRegistry types;
  tv::RegisterDxfTypes(types);
  tv::RegisterDwgType(types, route);
  const tv::FileTypeEntry* row = types.Find("dwg");
  ASSERT_NE(row, nullptr);
  std::vector<std::string> words;
  bool readable = false;
  tv::FormatSettings formats;
  formats.dxf.hooks.startOtherSpace = [&](const std::string& word,
                                          const std::filesystem::path& file) {
    words.push_back(word);
    readable = std::filesystem::exists(file);
  };
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  tv::CDrawDoc doc;
  tv::DocFileApp app;
  app.formats = &formats;
  const bool ok = row->read(doc, dwg, app);
  formats.dxf.hooks = {};
  ASSERT_TRUE(ok);
  EXPECT_EQ(words, std::vector<std::string>{"dwg"});
  EXPECT_TRUE(readable);
  EXPECT_TRUE(formats.dxf.dwgSource.empty());
  EXPECT_TRUE(app.convertedFrom.empty());
  EXPECT_EQ(doc.m_File.fileType, "dwg");
  EXPECT_EQ(doc.m_File.fileName, "plan.dwg");
  EXPECT_EQ(doc.m_File.fileSize, std::filesystem::file_size(dwg));
  EXPECT_EQ(doc.GetPathName(), dwg.string());
}

// ezdxf's files: R12 and R2000, text and binary, give the layers, colours,
// blocks and recorded entity counts ezdxf itself reads.
TEST(DxfReadFile, EzdxfCasesAgreeWithEzdxf) {
  const auto& dir = dxftest::CasesDir();
  if (dir.empty()) GTEST_SKIP() << "ezdxf generator not available";
  for (const char* name : {"r12.dxf", "r12_bin.dxf", "r2000.dxf", "r2000_bin.dxf", "cp932.dxf",
                           "r2007.dxf"}) {
    const auto file = dir / name;
    Reader r(dxftest::ReadFile(file));
    r.Run();
    EXPECT_EQ(r.ctx.error, 0) << name;
    EXPECT_TRUE(r.entities) << name;
    EXPECT_EQ(r.Count(1), 0) << name;
    int layers = 0, blocks = 0;
    for (const std::string& line : dxftest::Facts(file)) {
      std::istringstream in(line);
      std::string kind;
      in >> kind;
      if (kind == "version") {
        std::string v;
        in >> v;
        EXPECT_EQ(r.ctx.sourceVersion, v) << name;
      } else if (kind == "layer") {
        std::string layer, word;
        int color = 0;
        in >> layer >> word >> color;
        const int idx = r.ctx.MapLayer(cw::Utf8ToCp932(layer));
        ASSERT_GE(idx, 0) << name << " " << layer;
        EXPECT_EQ(r.ctx.layerAttrs[static_cast<std::size_t>(idx)].color, color) << name << " " << layer;
        // "0" lands on the map entry already named so: no layer is named.
        if (layer != "0") {
          EXPECT_EQ(r.doc.m_Layers[idx].GetName(), cw::Utf8ToCp932(layer)) << name;
        }
        ++layers;
      } else if (kind == "block") {
        std::string block;
        int count = 0;
        in >> block >> count;
        auto it = std::find_if(r.ctx.blocks.begin(), r.ctx.blocks.end(),
                               [&](const tv::DxfBlock& b) { return b.name == block; });
        ASSERT_NE(it, r.ctx.blocks.end()) << name << " " << block;
        const auto lines = r.BlockLines(static_cast<std::size_t>(it - r.ctx.blocks.begin()));
        int recorded = 0;
        for (std::size_t i = 0; i + 1 < lines.size(); i += 2) recorded += lines[i] == "0";
        EXPECT_EQ(recorded - 1, count) << name << " " << block;  // less the terminator
        ++blocks;
      }
    }
    EXPECT_GE(layers, 3) << name;
    if (std::string(name).rfind("r", 0) == 0 && std::string(name) != "r2007.dxf") {
      EXPECT_EQ(blocks, 2) << name;
    }
  }
  // The Japanese names became CP932 names of our layers.
  for (const char* name : {"cp932.dxf", "r2007.dxf"}) {
    Reader r(dxftest::ReadFile(dir / name));
    r.Run();
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) names.push_back(r.doc.m_Layers[i].GetName());
    EXPECT_NE(std::find(names.begin(), names.end(), Sjis("壁")), names.end()) << name;
    EXPECT_NE(std::find(names.begin(), names.end(), Sjis("ｶﾅ層")), names.end()) << name;
  }
  // R12 text written by ezdxf escapes the names in its 1252 file.
  Reader esc(Text(Join({Section("TABLES", LayerTable({"\\U+58c1"})), EmptyEntities(), Eof()})));
  esc.Run();
  EXPECT_EQ(esc.options.layerMap[0].name, Sjis("壁"));
}

}  // namespace

// ---- the quick paths of the reader -----------------------------------------------------------
// Each against the slower way it stands for: plain decimals against the C
// library's strtod, the eight-bytes-at-a-time line splitting and the
// code-line shortcut against values of every length and line end, the file
// read against the bytes on disk, and the extents measured for a header
// without them against the same file whose header gives the extents of its
// entities.

namespace dxf_fast_paths {

using dxftest::EmptyEntities;
using dxftest::Eof;
using dxftest::Groups;
using dxftest::Join;
using dxftest::Reader;
using dxftest::Section;
using dxftest::Text;

// strtod in the C locale: the judge of what a number text is worth.
double FastPathsCStrtod(const std::string& s) {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(s.c_str(), nullptr, c);
}

bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One group on its two lines: the code printed by form, then the value,
// each ended by eol.
void AppendGroup(std::string& text, const char* form, int code, const std::string& value,
                 const char* eol) {
  char codeText[32];
  std::snprintf(codeText, sizeof codeText, form, code);
  text += codeText;
  text += eol;
  text += value;
  text += eol;
}

TEST(DxfFastNumbers, PlainDecimalsReadAsStrtodReadsThem) {
  std::mt19937_64 rnd(7);
  std::vector<std::string> texts = {"0",       "-0",       "-0.0",   "0.000",  "1.",
                                    "-1.",     "+2.5",     "1600",   "0.1",    "0.3",
                                    "2.675",   "1e0",      "123.456", "-987654.3210987",
                                    "9007199254740992", "9007199254740993", "0.1234567890123456789",
                                    "12345678901234567890", "4503599627370497.5",
                                    "0.0000000000000000000001", "0.00000000000000000000001"};
  for (int i = 0; i < 20000; ++i) {
    std::string s;
    const int sign = static_cast<int>(rnd() % 3);
    if (sign == 1) s += '-';
    if (sign == 2) s += '+';
    const int whole = 1 + static_cast<int>(rnd() % 12), fraction = static_cast<int>(rnd() % 20);
    for (int k = 0; k < whole; ++k) s += static_cast<char>('0' + rnd() % 10);
    if (fraction > 0 || rnd() % 4 == 0) s += '.';
    for (int k = 0; k < fraction; ++k) s += static_cast<char>('0' + rnd() % 10);
    texts.push_back(s);
  }
  for (const std::string& t : texts) {
    for (const std::string& s : {t, "  " + t, t + " ", t + "x"}) {
      const double want = FastPathsCStrtod(s);
      EXPECT_TRUE(SameDouble(tv::DxfParseReal(s), want)) << "\"" << s << "\"";
      double real = -1;
      long integer = -1;
      tv::DxfParseRealInt(s, &real, &integer);
      EXPECT_TRUE(SameDouble(real, want)) << "\"" << s << "\"";
      EXPECT_EQ(integer, tv::DxfParseInt(s)) << "\"" << s << "\"";
    }
  }
}

// Shortest round-trip texts (17 significant digits and fewer), texts of 18
// and 19 digits, leading zeros, and texts that lie within a hair of the
// point halfway between two doubles, where only exact rounding tells
// which double a text stands for.
TEST(DxfFastNumbers, LongDecimalsReadAsStrtodReadsThem) {
  std::mt19937_64 rnd(19);
  std::vector<std::string> texts = {"0.031493497773316115", "-0.15051025578971178",
                                    "9007199254740993",     "9007199254740993.0",
                                    "18446744073709551615", "9999999999999999999",
                                    "1234567890123456789",  "0.0000000000000000000000123",
                                    "000000000000000000000012.5", "0.1000000000000000055511151231257827"};
  auto text = [](double v, int precision) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    return std::string(buf, r.ptr);
  };
  for (int i = 0; i < 60000; ++i) {
    // A double of some magnitude files hold.
    const double scale = std::ldexp(1.0, static_cast<int>(rnd() % 60) - 30);
    const double v = (static_cast<double>(rnd() >> 11) / 9007199254740992.0) * scale *
                     (rnd() % 2 ? 1 : -1);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest
    texts.emplace_back(buf, r.ptr);
    // 18 and 19 significant digits.
    const int whole = std::fabs(v) < 1 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
    const int lead = std::fabs(v) < 1 && v != 0 ? -static_cast<int>(std::floor(std::log10(std::fabs(v)))) - 1 : 0;
    for (int sig : {18, 19}) {
      const int precision = std::clamp(sig - whole + lead, 0, 22);
      texts.push_back(text(v, precision));
    }
    // Halfway between v and the next double, to 19 significant digits.
    const double next = std::nextafter(v, v > 0 ? 1e300 : -1e300);
    const long double half = (static_cast<long double>(v) + static_cast<long double>(next)) / 2;
    char hb[80];
    std::snprintf(hb, sizeof hb, "%.*Lf", std::clamp(19 - whole + lead, 0, 22), half);
    texts.emplace_back(hb);
  }
  for (const std::string& s : texts) {
    const double want = FastPathsCStrtod(s);
    ASSERT_TRUE(SameDouble(tv::DxfParseReal(s), want)) << "\"" << s << "\"";
    double real = 0;
    long integer = 0;
    tv::DxfParseRealInt(s, &real, &integer);
    ASSERT_TRUE(SameDouble(real, want)) << "\"" << s << "\"";
  }
}

TEST(DxfFastNumbers, RealAndIntegerTogetherMatchEachAlone) {
  const char* texts[] = {"",           " ",           "-",           "+",          ".5",
                         "-.5",        "5.",          "1e5",         "1.5E-3",     "2e",
                         "12abc",      "nan",         "inf",         "-inf",       "1e999",
                         "1e-999",     "\t7.25",      "\r\n3.5",     "+-3",        "--3",
                         "2147483647", "2147483648",  "-2147483648", "-2147483649", "2147483647.9",
                         "-2147483648.5", "99999999999999999999", "0x1A", "1.5.2", "007.50"};
  for (const char* t : texts) {
    double real = -1;
    long integer = -1;
    tv::DxfParseRealInt(t, &real, &integer);
    EXPECT_TRUE(SameDouble(real, tv::DxfParseReal(t))) << "\"" << t << "\"";
    EXPECT_EQ(integer, tv::DxfParseInt(t)) << "\"" << t << "\"";
  }
}

// Values of every length up to past two words and around the value cap,
// with each line end, code lines written right-aligned, left-aligned and
// with other blanks, and a last line with and without its line end.
TEST(DxfFastLines, EveryLengthAndLineEndReadsBack) {
  const char* codeForms[] = {"%d", "%3d", "%-3d", "\t%d", "+%d", "%06d"};
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 40; ++n) lengths.push_back(n);
  for (std::size_t n : {1022u, 1023u, 1024u, 1025u, 1031u, 1032u, 1033u, 5000u}) lengths.push_back(n);
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    for (const char* form : codeForms) {
      std::string text;
      std::vector<std::pair<int, std::string>> want;
      int code = 0;
      for (std::size_t n : lengths) {
        code = (code + 37) % 1072;
        std::string value;
        for (std::size_t k = 0; k < n; ++k) value += static_cast<char>('a' + (k * 7 + n) % 26);
        AppendGroup(text, form, code, value, eol);
        want.push_back({code, value.substr(0, tv::kDxfValueMax)});
      }
      for (bool lastEol : {true, false}) {
        Reader r(lastEol ? text : text.substr(0, text.size() - std::strlen(eol)));
        for (const auto& [c, v] : want) {
          ASSERT_EQ(r.ctx.DxfReadGroup(-1), c) << "form " << form << ", length " << v.size();
          ASSERT_EQ(r.ctx.value, v) << "form " << form << ", code " << c;
        }
        EXPECT_EQ(r.ctx.error, 0);
        EXPECT_EQ(r.ctx.DxfReadGroup(-1), 0);
        EXPECT_EQ(r.ctx.value, "EOF");
      }
    }
  }
}

// The record gatherer's group read takes the usual group where it stands
// and hands every other one to the general read: either way the code, the
// value, the stored groups, the position and the line count must be what
// reading the groups one by one and storing each gives.
TEST(DxfFastLines, GroupsReadForTheStoreMatchTheGroupsReadOneByOne) {
  const char* codeForms[] = {"%3d", "%d", "%-3d", "%06d", " %3d"};
  const int codes[] = {0, 5, 8, 9, 10, 20, 30, 11, 40, 59, 60, 62, 70, 99, 100, 210, 220, 230, 330, 999, 1000, 1071};
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 40; ++n) lengths.push_back(n);
  for (std::size_t n : {1023u, 1024u, 1025u, 1030u}) lengths.push_back(n);
  const std::string digits = "-0123456789.5";
  for (const char* eol : {"\n", "\r\n", "\r"}) {
    for (const char* form : codeForms) {
      std::string text;
      std::size_t groups = 0;
      for (std::size_t i = 0; i < lengths.size(); ++i) {
        for (int code : codes) {
          const std::size_t n = lengths[(i + static_cast<std::size_t>(code)) % lengths.size()];
          std::string value;
          for (std::size_t k = 0; k < n; ++k)
            value += code >= 10 && code < 100 ? digits[(k * 5 + n) % digits.size()]
                                              : static_cast<char>('a' + (k * 7 + n) % 26);
          AppendGroup(text, form, code, value, eol);
          ++groups;
        }
      }
      for (bool lastEol : {true, false}) {
        const std::string input = lastEol ? text : text.substr(0, text.size() - std::strlen(eol));
        Reader store(input), single(input);
        // The groups, then the read past the end (code 0, "EOF").
        for (std::size_t g = 0; g <= groups; ++g) {
          if (g == groups) {
            EXPECT_EQ(store.ctx.error, 0);
            EXPECT_EQ(single.ctx.error, 0);
          }
          const int a = store.ctx.DxfReadGroupToStore(tv::kDxfFromFile);
          store.ctx.ClearGroups();
          store.ctx.StoreReadGroup(a);
          const int b = single.ctx.DxfReadGroup(tv::kDxfFromFile);
          single.ctx.ClearGroups();
          single.ctx.StoreGroup(b);
          ASSERT_EQ(a, b) << "form " << form << ", group " << g;
          if (a < 10) {
            ASSERT_EQ(store.ctx.value, single.ctx.value) << "group " << g;
          }
          ASSERT_EQ(store.ctx.pos, single.ctx.pos) << "group " << g;
          ASSERT_EQ(store.ctx.sourceLine, single.ctx.sourceLine) << "group " << g;
          ASSERT_EQ(store.ctx.numbers.size(), single.ctx.numbers.size()) << "group " << g;
          for (std::size_t k = 0; k < store.ctx.numbers.size(); ++k) {
            EXPECT_EQ(store.ctx.numbers[k].code, single.ctx.numbers[k].code);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(store.ctx.numbers[k].real),
                      std::bit_cast<std::uint64_t>(single.ctx.numbers[k].real))
                << "group " << g;
            EXPECT_EQ(store.ctx.numbers[k].integer, single.ctx.numbers[k].integer);
          }
          ASSERT_EQ(store.ctx.strings.size(), single.ctx.strings.size()) << "group " << g;
          for (std::size_t k = 0; k < store.ctx.strings.size(); ++k)
            EXPECT_EQ(store.ctx.strings[k].text, single.ctx.strings[k].text) << "group " << g;
          EXPECT_EQ(store.ctx.Extruded(), single.ctx.Extruded()) << "group " << g;
        }
        EXPECT_EQ(store.ctx.value, "EOF");
        EXPECT_EQ(store.ctx.error, single.ctx.error);
      }
    }
  }
}

TEST(DxfFastInput, TheFileIsReadAsItIsOnDisk) {
  cw::test::TempFolder folder("dxf-input");
  std::mt19937 rnd(3);
  // Sizes up to the block of one huge page and over several (the block is
  // then whole huge pages), all below the size from which files are mapped.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{65536},
                           std::size_t{65537}, std::size_t{300000}, (std::size_t{2} << 20) - 65537,
                           (std::size_t{2} << 20) - 65536, (std::size_t{5} << 20) + 3,
                           tv::DxfInputBytes::kMapFrom - 1}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rnd());
    const std::filesystem::path file = folder.Path() / ("f" + std::to_string(size));
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    tv::DxfInputBytes in;
    ASSERT_TRUE(in.ReadFile(file)) << size;
    ASSERT_EQ(in.size(), size);
    EXPECT_FALSE(in.Mapped()) << size;
    EXPECT_TRUE(std::string_view(in) == bytes) << size;
  }
  tv::DxfInputBytes in;
  errno = 0;
  EXPECT_FALSE(in.ReadFile(folder.Path() / "missing"));
  EXPECT_EQ(errno, ENOENT);
  const std::filesystem::path fifo = folder.Path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(in.ReadFile(fifo));  // refused, not waited on
  EXPECT_TRUE(in.empty());
}

// A file written with bytes that tell their own offset, of size bytes.
std::filesystem::path FastInputNumberedFile(const std::filesystem::path& file, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + (i * 7 + i / 4096) % 26);
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
  return file;
}

TEST(DxfFastInput, AMappedFileThatShrinksUnderTheReaderReadsAsZeroBytes) {
  cw::test::TempFolder folder("dxf-input-cut");
  // The least file mapped, and a larger one, cut while helper threads bring
  // their parts in.
  struct Case {
    std::size_t size;
    std::vector<std::size_t> keeps;
  };
  constexpr std::size_t kLeast = tv::DxfInputBytes::kMapFrom;
  const Case cases[] = {
      {kLeast, {0, 100, 5000, 700001, kLeast - 4096}},
      {std::size_t{17} << 20, {5000, (std::size_t{9} << 20) + 1}},
  };
  for (const Case& c : cases) {
    for (std::size_t keep : c.keeps) {
      const std::size_t size = c.size;
      ASSERT_GE(size, tv::DxfInputBytes::kMapFrom);
      const auto file = FastInputNumberedFile(folder.Path() / "big", size);
      const auto other = FastInputNumberedFile(folder.Path() / "other", size);
      const std::string whole = dxftest::ReadFile(file);
      tv::DxfInputBytes in, untouched;
      ASSERT_TRUE(in.ReadFile(file));
      ASSERT_TRUE(untouched.ReadFile(other));
      ASSERT_TRUE(in.Mapped());
      ASSERT_EQ(in.size(), size);
      ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(keep)), 0);
      // Every byte is read as a reader would: what is left as it was, the
      // rest as zero bytes, and the program goes on.
      std::size_t same = 0, zeros = 0;
      for (std::size_t i = 0; i < size; ++i) {
        if (in[i] == whole[i] && i < keep) ++same;
        else if (in[i] == 0 && i >= keep) ++zeros;
      }
      EXPECT_EQ(same, keep) << keep;
      EXPECT_EQ(zeros, size - keep) << keep;
      EXPECT_TRUE(in.CutShort()) << keep;
      EXPECT_TRUE(std::string_view(untouched) == whole) << keep;
      EXPECT_FALSE(untouched.CutShort()) << keep;
      // Handed to another input as the measuring read does, it is still cut.
      tv::DxfInputBytes moved;
      moved.swap(in);
      EXPECT_TRUE(moved.CutShort()) << keep;
      EXPECT_FALSE(in.CutShort()) << keep;
      moved.clear();
      EXPECT_FALSE(moved.CutShort());
      EXPECT_TRUE(moved.empty());
    }
  }
  // Smaller files are read, as files that stat cannot size are.
  const auto small = FastInputNumberedFile(folder.Path() / "small", kLeast - 1);
  tv::DxfInputBytes in;
  ASSERT_TRUE(in.ReadFile(small));
  EXPECT_FALSE(in.Mapped());
}

TEST(DxfFastInput, AFaultOutsideTheReadersFilesStillEndsTheProgram) {
  cw::test::TempFolder folder("dxf-input-fault");
  const auto file = FastInputNumberedFile(folder.Path() / "big", tv::DxfInputBytes::kMapFrom);
  const auto foreign = FastInputNumberedFile(folder.Path() / "foreign", 1 << 20);
  // SIGBUS itself, or the report of a sanitizer that took it.
  const auto ended = [](int status) {
    return WIFSIGNALED(status) ? WTERMSIG(status) == SIGBUS
                               : WIFEXITED(status) && WEXITSTATUS(status) != 0;
  };
  EXPECT_EXIT(
      {
        tv::DxfInputBytes in;
        if (!in.ReadFile(file) || !in.Mapped()) std::_Exit(0);
        const int fd = ::open(foreign.c_str(), O_RDONLY);
        void* p = ::mmap(nullptr, 1 << 20, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED || ::truncate(foreign.c_str(), 0) != 0) std::_Exit(0);
        volatile const char* bytes = static_cast<const char*>(p);
        std::_Exit(bytes[12345] == 'x' ? 0 : 0);
      },
      ended, "");
  EXPECT_EXIT(
      {
        tv::DxfInputBytes in;
        if (!in.ReadFile(file) || !in.Mapped()) std::_Exit(0);
        ::raise(SIGBUS);
        std::_Exit(0);
      },
      ended, "");
}

// The lines of text from byte from on that hold just word, a line starting
// at from or after LF: the judge of the counts.
long FastInputWordLines(std::string_view text, std::size_t from, std::string_view word) {
  long n = 0;
  for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
    if (i != from && text[i - 1] != '\n') continue;
    const std::size_t after = i + word.size();
    if (text.compare(i, word.size(), word) == 0 &&
        (after == text.size() || text[after] == '\n' || text[after] == '\r'))
      ++n;
  }
  return n;
}

TEST(DxfFastInput, WordLinesCountedAheadAreTheLinesOfTheText) {
  cw::test::TempFolder folder("dxf-input-count");
  const char* const vocabulary[] = {"LINE", "CIRCLE", "ARC",   "LINES",  "XLINE", "ARCS", "CIRCLE ",
                                    "  0",  "10",     "1.5",   "AC1015", "A",     "LIN",  "",
                                    "2F",   "ARC2",   "ENDSEC", "LINE\tX"};
  const char* const ends[] = {"\n", "\n", "\n", "\r\n", "\r"};
  std::mt19937 rnd(11);
  // Sizes of whole parts and parts cut at different places.
  for (std::size_t size : {tv::DxfInputBytes::kMapFrom, tv::DxfInputBytes::kMapFrom + 1,
                           tv::DxfInputBytes::kMapFrom + (std::size_t{5} << 20) + 3}) {
    std::string text;
    text.reserve(size + 16);
    while (text.size() < size) {
      text += vocabulary[rnd() % std::size(vocabulary)];
      text += ends[rnd() % std::size(ends)];
    }
    text.resize(size);
    const auto file = folder.Path() / "count.dxf";
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(size));
    std::vector<std::size_t> froms = {0, size / 2, size};
    for (int k = 0; k < 1; ++k) {
      // Just after a lone CR, and just after a LF.
      const std::size_t cr = text.find("\rA", rnd() % size);
      if (cr != std::string::npos) froms.push_back(cr + 1);
      const std::size_t lf = text.find('\n', rnd() % size);
      if (lf != std::string::npos) froms.push_back(lf + 1);
    }
    for (std::size_t from : froms) {
      tv::DxfInputBytes in;
      ASSERT_TRUE(in.ReadFile(file));
      ASSERT_TRUE(in.Mapped());
      long counted[tv::kDxfCountedWordCount] = {};
      ASSERT_TRUE(in.CountedWordLines(from, counted)) << size;
      const std::string_view rest = std::string_view(text).substr(from);
      for (int w = 0; w < tv::kDxfCountedWordCount; ++w) {
        const long want = FastInputWordLines(text, from, tv::kDxfCountedWords[w]);
        EXPECT_EQ(counted[w], want) << size << " from " << from << " " << tv::kDxfCountedWords[w];
        EXPECT_EQ(tv::DxfCountWordLines(rest, 0, rest.size(), tv::kDxfCountedWords[w]), want)
            << size << " from " << from;
      }
      EXPECT_FALSE(in.CountedWordLines(from, counted));  // one answer only
    }
  }
}

// Cuts a file short once the read has gone part of the way through it.
class FastInputCutter : public tv::IStatusBar {
 public:
  std::string GetMessagePaneText() const override { return {}; }
  void SetMessagePaneText(const std::string&) override {}
  void SetPromptPane(const std::string&, int) override {}
  void SetProgress(const std::string&, int step) override {
    if (step == cutAtStep && !cut) cut = ::truncate(path.c_str(), keep) == 0;
  }
  void SetPaneTextById(int, const std::string&) override {}
  void SetPaneTip(int, const std::string&) override {}
  void ShowLayerPanes(int, const std::string&, int, const std::string&) override {}
  void ShowGridPitchPane(const std::string&, int) override {}
  std::filesystem::path path;
  off_t keep = 0;
  int cutAtStep = 3;
  bool cut = false;
};

TEST(DxfFastInput, AFileCutShortWhileItIsReadFailsTheRead) {
  cw::test::TempFolder folder("dxf-input-cut-read");
  // Enough lines for a file that is mapped.
  constexpr int kLines = 360000;
  Groups lines;
  for (int i = 0; i < kLines; ++i) {
    const std::string y = std::to_string(i);
    lines.insert(lines.end(), {{0, "LINE"}, {8, "0"}, {10, "0.125"}, {20, y}, {11, "50.5"}, {21, y}});
  }
  // With extents in the header and without (a measuring read first).
  const Groups headers[] = {Section("HEADER", {{9, "$EXTMIN"}, {10, "0"}, {20, "0"},
                                               {9, "$EXTMAX"}, {10, "51"}, {20, std::to_string(kLines)}}),
                            Section("HEADER", {{9, "$ACADVER"}, {1, "AC1015"}})};
  struct Case {
    int header;
    int step;        // progress step that cuts the file; 0 none
    double keep;     // the part of the file left
  };
  const Case cases[] = {{0, 0, 1.0}, {1, 0, 1.0}, {0, 3, 0.0}, {0, 3, 0.1},
                        {0, 5, 0.5}, {1, 2, 0.0}, {1, 6, 0.3}, {1, 9, 0.85}};
  const std::string texts[] = {Text(Join({headers[0], Section("ENTITIES", lines), Eof()})),
                               Text(Join({headers[1], Section("ENTITIES", lines), Eof()}))};
  for (const Case& c : cases) {
    const std::string& text = texts[c.header];
    ASSERT_GE(text.size(), tv::DxfInputBytes::kMapFrom);
    const auto path = folder.Path() / "cut.dxf";
    std::ofstream(path, std::ios::binary) << text;
    FastInputCutter bar;
    bar.path = path;
    bar.keep = static_cast<off_t>(c.keep * static_cast<double>(text.size()));
    bar.cutAtStep = c.step != 0 ? c.step : 1000;
    tv::CDrawDoc doc;
    doc.SetStatusBar(&bar);
    tv::DxfProgram program;
    program.automation = true;
    const tv::DxfReadResult r = tv::ReadDxf(doc, path, program);
    doc.SetStatusBar(nullptr);
    const std::string what = std::to_string(c.header) + "/" + std::to_string(c.step);
    EXPECT_EQ(bar.cut, c.step != 0) << what;
    if (c.step == 0) {
      EXPECT_EQ(r.error, 0) << what;
      EXPECT_EQ(doc.m_Lines.Count(), kLines) << what;
    } else {
      EXPECT_EQ(r.error, 1) << what;
    }
  }
}

// ---- extents measured for the paper fit ---------------------------------------------------------

std::string FastPathsNumber(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

Groups FastPathsHeader(const tagBPOINT& lo, const tagBPOINT& hi) {
  return Section("HEADER", {{9, "$ACADVER"},
                            {1, "AC1015"},
                            {9, "$EXTMIN"},
                            {10, FastPathsNumber(lo.x)},
                            {20, FastPathsNumber(lo.y)},
                            {30, "0"},
                            {9, "$EXTMAX"},
                            {10, FastPathsNumber(hi.x)},
                            {20, FastPathsNumber(hi.y)},
                            {30, "0"}});
}

// Lines, circles and arcs (one whose box is not its circle's, one mirrored
// by its extrusion), a bulged light polyline, a block of lines and an arc
// inserted turned and scaled, and an entity of the paper space that counts
// for nothing.
Groups FastPathsBlocks() {
  return Section("BLOCKS", {{0, "BLOCK"}, {8, "0"}, {2, "K"}, {70, "0"}, {10, "0"}, {20, "0"},
                            {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "40"}, {21, "5"},
                            {0, "ARC"}, {8, "0"}, {10, "10"}, {20, "10"}, {40, "7.5"},
                            {50, "200"}, {51, "330"}, {0, "ENDBLK"}, {8, "0"}});
}

Groups FastPathsEntities(double dx) {
  auto x = [dx](double v) { return FastPathsNumber(v + dx); };
  return Section("ENTITIES",
                 {{0, "LINE"},   {8, "A"},     {10, x(12.25)}, {20, "-3.5"}, {11, x(180)},
                  {21, "44"},    {0, "CIRCLE"}, {8, "A"},      {10, x(-20)}, {20, "60"},
                  {40, "12.125"}, {0, "ARC"},   {8, "B"},      {10, x(150)}, {20, "90"},
                  {40, "30"},    {50, "10"},   {51, "80"},     {0, "ARC"},   {8, "B"},
                  {10, x(90)},   {20, "-10"},  {40, "4"},      {50, "30"},   {51, "60"},
                  {210, "0"},    {220, "0"},   {230, "-1"},    {0, "LWPOLYLINE"}, {8, "C"},
                  {90, "3"},     {70, "0"},    {10, x(0)},     {20, "0"},    {42, "0.7"},
                  {10, x(30)},   {20, "-25"},  {10, x(60)},    {20, "0"},    {0, "INSERT"},
                  {8, "A"},      {2, "K"},     {10, x(200)},   {20, "120"},  {41, "1.5"},
                  {42, "1.5"},   {50, "33"},   {0, "LINE"},    {8, "A"},     {67, "1"},
                  {10, x(-9000)}, {20, "-9000"}, {11, x(9000)}, {21, "9000"}});
}

TEST(DxfFastMeasure, UnsetExtentsFitAsTheEntitiesOwnExtentsInTheHeader) {
  for (double dx : {0.0, 1000.0, -333.3}) {
    const Groups unset = FastPathsHeader({1e20, 1e20}, {-1e20, -1e20});
    // The entities' extents in drawing units, from their stored records.
    Reader units(Text(Join({unset, FastPathsBlocks(), FastPathsEntities(dx), Eof()})));
    units.options.autoPaper = 0;
    units.Run();
    ASSERT_TRUE(units.entities);
    units.doc.ApplyToAllFigs(tv::BULK_EXTENTS, 0, 0);
    const tagBPOINT lo = units.doc.m_ExtMin, hi = units.doc.m_ExtMax;
    ASSERT_LT(lo.x, hi.x);

    Reader measured(Text(Join({unset, FastPathsBlocks(), FastPathsEntities(dx), Eof()})));
    measured.Run();
    Reader given(Text(Join({FastPathsHeader(lo, hi), FastPathsBlocks(), FastPathsEntities(dx), Eof()})));
    given.Run();
    ASSERT_TRUE(measured.entities);
    ASSERT_TRUE(given.entities);
    EXPECT_EQ(measured.ctx.extMin[0], lo.x) << dx;
    EXPECT_EQ(measured.ctx.extMin[1], lo.y) << dx;
    EXPECT_EQ(measured.ctx.extMax[0], hi.x) << dx;
    EXPECT_EQ(measured.ctx.extMax[1], hi.y) << dx;
    EXPECT_EQ(measured.ctx.paper, given.ctx.paper) << dx;
    EXPECT_EQ(measured.ctx.importScale, given.ctx.importScale) << dx;
    EXPECT_EQ(measured.ctx.originOffset.x, given.ctx.originOffset.x) << dx;
    EXPECT_EQ(measured.ctx.originOffset.y, given.ctx.originOffset.y) << dx;
    ASSERT_EQ(measured.doc.m_Lines.Count(), given.doc.m_Lines.Count()) << dx;
    ASSERT_EQ(measured.doc.m_Circles.Count(), given.doc.m_Circles.Count()) << dx;
    for (int i = 0; i < measured.doc.m_Lines.Count(); ++i) {
      EXPECT_EQ(measured.doc.m_Lines[i].line.p1.x, given.doc.m_Lines[i].line.p1.x) << i;
      EXPECT_EQ(measured.doc.m_Lines[i].line.p2.y, given.doc.m_Lines[i].line.p2.y) << i;
    }
    for (int i = 0; i < measured.doc.m_Circles.Count(); ++i)
      EXPECT_EQ(measured.doc.m_Circles[i].circ.cx, given.doc.m_Circles[i].circ.cx) << i;
  }
}

}  // namespace dxf_fast_paths
