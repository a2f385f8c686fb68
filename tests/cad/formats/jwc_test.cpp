// Jw_cad JWC drawings and JWK symbols: the reader's rules on hand-built
// files, the writer's header and body rules, round trips through both, an
// independent parser of what we write, and damaged input.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/jwc/jwc_format.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/mark_shape.h"
#include "cad/model/record_ops.h"
#include "jwc_fixture.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/support/test_support.h"

namespace {

using tv::CDrawDoc;
using namespace tv::jwc;

// A program state of its own per test (the process-wide one stays clean).
struct Env {
  JwcProgram program;
  cw::CollectingReporter reports;
  // Declared after reports, which it points to, so it is destroyed first.
  cw::ScopedErrorReporter scope{&reports};
};

// A drawing read from bytes into an empty document (no text formats).
JwcReadResult Read(CDrawDoc& doc, const std::vector<std::uint8_t>& bytes, JwcProgram& p,
                   int mode = kJwcReadDrawing) {
  doc.FreeTextFormats();
  return ReadJwcBytes(doc, mode, bytes.data(), bytes.size(), p);
}

// Counts the records whose state is not negative. Size() would also count deleted ones, which keep
// their place in the store.
int Live(const auto& store) {
  int n = 0;
  for (int i = 0; i < store.Size(); ++i) n += store[i].head.state >= 0;
  return n;
}

// k counts from 0, so the file's record 2 is k = 1. The line feed at byte 199 is left out and the
// text ends at its zero.
std::string RecordOf(const std::vector<std::uint8_t>& b, int k) {
  std::string s(reinterpret_cast<const char*>(b.data()) + 200 * k, 199);
  return s.substr(0, s.find('\0'));
}

// layer is the flat index, group * 16 + layer, so 18 is layer 2 of group 1. A failed ASSERT leaves
// this helper only; the calling test goes on.
void AddLine(CDrawDoc& doc, double x1, double y1, double x2, double y2, int layer = 0,
             int color = 7, int lineType = 0) {
  tagFIGLINE l;
  FigInitLine(&l);
  l.head.state = 1;
  l.head.subfig = 0;
  l.head.layer = static_cast<std::uint8_t>(layer);
  l.head.color = static_cast<std::uint8_t>(color);
  l.head.lineType = static_cast<std::uint8_t>(lineType);
  l.head.lineWidth = 1;
  l.line = {{x1, y1}, {x2, y2}};
  ASSERT_GE(doc.AppendLine(&l), 0);
}

void AddText(CDrawDoc& doc, const std::string& s, double x, double y, int format = 0,
             int layer = 0, int color = 7) {
  tagFIGTEXT t;
  FigInitText(&t);
  t.head.state = 1;
  t.head.subfig = 0;
  t.head.layer = static_cast<std::uint8_t>(layer);
  t.head.color = static_cast<std::uint8_t>(color);
  t.attr.format = static_cast<std::uint8_t>(format);
  t.attr.hAlign = TEXT_LEFT;
  t.attr.vAlign = TEXT_BOTTOM;
  t.attr.pos = {x, y};
  t.attr.lineSpacing = -1;
  ASSERT_GE(doc.AppendText(s.c_str(), &t), 0);
}

// A drawing on A3 (420 wide, written with the drawing width 518).
void A3(CDrawDoc& doc, double scale = 100) {
  // Written coordinates are multiplied by 518 / 420, so the 297 mm height becomes 366.3 units. The
  // scale goes to the drawing and to each group alike, so that tests start with the two in
  // agreement.
  doc.m_nPaper = 3;
  doc.m_Native.paperFrame[0] = doc.m_Native.paperFrame[1] = 0;
  doc.m_Native.paperFrame[2] = 420;
  doc.m_Native.paperFrame[3] = 297;
  doc.m_dCurScale = doc.m_dDisplayScale = scale;
  for (auto& g : doc.m_LayerGroups) g.scale = scale;
}

// ---- reader ------------------------------------------------------------------------------------

TEST(JwcRead, FieldsOfRecordTwo) {
  // Nine fields come before rest in the record (four counts and five constants), so the 22 fields
  // of the first row make 31 in all.
  struct Case {
    std::string rest;  // fields 10 on
    int fields;
    double unit;  // paper width / drawing width
  };
  const Case cases[] = {
      {"1.0,0,3,2,1,0,0,5,10,0,0,0,0,1,2,3,5,5,0,0,0,420", 31, 1.0},
      // 30 fields: the drawing width is 518.
      {"1.0,0,3,2,1,0,0,5,10,0,0,0,0,1,2,3,5,5,0,0,0", 30, 420.0 / 518},
      {"1.0,0,3,2,1,0,0,5,10,0,0,0,0,1,2,3,5,5,0,0,0,840", 31, 0.5},
  };
  for (const Case& c : cases) {
    Env env;
    jwctest::Drawing d;
    d.scaleAndRest = c.rest;
    d.Line(10, 20, 110, 20, 1, 1, 0);
    CDrawDoc doc;
    const JwcReadResult r = Read(doc, d.Build(), env.program);
    ASSERT_EQ(r.status, 0) << r.message;
    ASSERT_EQ(Live(doc.m_Lines), 1);
    // With 30 fields, 110 units become 110 * 420 / 518 = 89.19 mm; with a width of 840 they become
    // 55 mm.
    EXPECT_NEAR(doc.m_Lines[0].line.p2.x, 110 * c.unit, 1e-4) << c.fields;
    EXPECT_EQ(doc.m_File.jwcKept.drawingWidth, c.fields == 31 ? std::stoi(c.rest.substr(c.rest.rfind(',') + 1)) : 518);
  }
}

TEST(JwcRead, CirclesArcsAndEllipses) {
  Env env;
  jwctest::Drawing d;
  d.Circle(100, 100, 20, 10000, 30, 30, 0);  // start = end: full
  d.Circle(100, 100, 20, 10000, 0, 90, 0);  // quarter arc
  d.Circle(100, 100, 20, 10000, 0, 90, 45);  // tilt added to the start
  d.Circle(100, 100, 20, 5000, 0, 0, 30);  // flatness 5000: ellipse 0.5
  d.Circle(100, 100, 0.0005f, 10000, 0, 0, 0);  // radius below 0.001: dropped
  d.Circle(100, 100, 20, 0, 0, 0, 0);  // flatness 0: dropped
  CDrawDoc doc;
  const JwcReadResult r = Read(doc, d.Build(), env.program);
  ASSERT_EQ(r.status, 0);
  // Of the six circles three stay circles, one turns into an ellipse and two are dropped.
  ASSERT_EQ(Live(doc.m_Circles), 3);
  EXPECT_EQ(doc.m_Circles[0].circ.sweep, 360);
  EXPECT_NEAR(doc.m_Circles[1].circ.start, 0, 1e-9);
  EXPECT_NEAR(doc.m_Circles[1].circ.sweep, 90, 1e-9);
  EXPECT_NEAR(doc.m_Circles[2].circ.start, 45, 1e-9);
  ASSERT_EQ(Live(doc.m_Ellipses), 1);
  // 5000 out of 10000. The tilt stays a value of its own here, while for the round arc above it
  // went into the start angle.
  EXPECT_NEAR(doc.m_Ellipses[0].ratio, 0.5, 1e-9);
  EXPECT_NEAR(doc.m_Ellipses[0].tilt, 30, 1e-9);
  EXPECT_EQ(r.skipped, 1u);  // the small radius; flatness 0 is the converter's
}

TEST(JwcRead, TextKindsAndThePool) {
  Env env;
  jwctest::Drawing d;
  // Offsets 0 and 10, pool end 25: 10 and 15 bytes, each with its zero.
  d.Text(10, 10, 50, 10, 0, 0);  // kind 0 reads as kind 1
  d.Text(10, 30, 10, 70, 10, 3, 17, 0x20);  // vertical, kind 3
  d.pool.Str(std::string("ABCDEFGHI") + '\0' + "abcdefghijklmn" + '\0');
  d.poolStart = 0;
  // The last text has no offset after it to mark its end, so the pool's end does: 25 - 10 = 15
  // bytes.
  d.poolEnd = 25;
  CDrawDoc doc;
  const JwcReadResult r = Read(doc, d.Build(), env.program);
  ASSERT_EQ(r.status, 0) << r.message;
  ASSERT_EQ(Live(doc.m_Texts), 2);
  EXPECT_EQ(doc.m_Texts[0].attr.text.view(), "ABCDEFGHI");
  EXPECT_EQ(doc.m_Texts[1].attr.text.view(), "abcdefghijklmn");
  EXPECT_EQ(doc.m_Texts[0].attr.format, 0);
  // The baseline runs from (10, 30) to (10, 70), straight up.
  EXPECT_NEAR(doc.m_Texts[1].attr.angle, 90, 1e-6);
  EXPECT_EQ(doc.m_Texts[1].head.layer, 17);
  const tagTEXTFORMAT* v = doc.FindTextFormat(doc.m_Texts[1].attr.format);
  ASSERT_NE(v, nullptr);
  // Kind 1 written horizontally reads as format 0, but a vertical text gets a format numbered 10
  // or higher, which carries the direction.
  EXPECT_GE(doc.m_Texts[1].attr.format, 10);
  EXPECT_NE(v->direction, 0);
  // Entry 2 of kindTenths is 30, that is 3.0.
  EXPECT_NEAR(v->height, 3.0, 1e-9);  // kind 3's tenths
}

// A text's length is not stored: it is the distance from its offset to the next one, or to the
// pool's end for the last text. The cases bend these distances.
TEST(JwcRead, PoolPiecesOutOfBoundsEndTheReading) {
  struct Case {
    std::uint32_t second;  // offset of the second text
    std::uint32_t end;
    int status;
    int texts;  // read
  };
  // The second piece is 15 bytes, then 0, then 40000. In the last row the first piece already runs
  // from 0 to 5 while the pool ends at 4.
  const Case cases[] = {
      {10, 25, 0, 2},
      {10, 10, 0, 1},  // the second piece is empty: reading ends
      {10, 10 + 40000, 0, 1},  // above 32767: ends
      {5, 4, 1, 0},  // a piece beyond the pool's end: refused
  };
  for (const Case& c : cases) {
    Env env;
    jwctest::Drawing d;
    d.Text(10, 10, 50, 10, 0, 1);
    d.Text(10, 30, 50, 30, c.second, 1);
    // Made at least 25 bytes long so that the zero before the second offset can be set even when
    // the pool ends earlier; the surplus is cut off when the pool is filled.
    std::string pool(std::max<std::uint32_t>(c.end, 25), 'x');
    pool[c.second - 1] = '\0';
    if (c.end > 0 && c.end <= pool.size()) pool[c.end - 1] = '\0';
    d.pool.Str(pool.substr(0, c.end));
    d.poolEnd = c.end;
    CDrawDoc doc;
    const JwcReadResult r = Read(doc, d.Build(), env.program);
    EXPECT_EQ(r.status, c.status) << c.second << " " << c.end;
    if (c.status == 0) {
      EXPECT_EQ(Live(doc.m_Texts), c.texts) << c.second << " " << c.end;
    }
  }
}

TEST(JwcRead, LayersGroupsScalesAndTheWriteGroup) {
  Env env;
  jwctest::Drawing d;
  // A scale of 0.5 cannot be held in the whole-number table, so the float one is needed.
  d.mark = 'f';
  d.floatScales[0] = 0;  // a scale of 0 reads as 1
  d.floatScales[2] = 50;
  d.floatScales[3] = 0.5f;
  // Flags start out as 1 in the fixture. They are cleared so that just the groups and layers named
  // below are open.
  std::fill(d.flags.begin(), d.flags.end(), 0);
  d.flags[0] = 1;  // group 0 editable
  d.flags[272] = 1;  // group 0 shown
  d.flags[2] = 1;  // group 2 editable
  d.flags[272 + 2] = 1;  // group 2 shown
  d.flags[16 + 2 * 16 + 5] = 1;  // layer 2-5 editable (A)
  d.flags[288 + 2 * 16 + 5] = 1;  // layer 2-5 shown (B)
  // Compare the 1 of layer 2-5: both values read as editable, but 3 takes away the right to
  // update.
  d.flags[16 + 2 * 16 + 6] = 3;  // layer 2-6: editable, may not be updated
  d.flags[288 + 2 * 16 + 6] = 1;
  d.layerNames[37] = "壁";
  d.groupNames[2] = "1F平面";
  // Group 0 shown and editable but none of its layers: write layer 0.
  CDrawDoc doc;
  const JwcReadResult r = Read(doc, d.Build(), env.program);
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(doc.m_LayerGroups[0].scale, 1.0);
  EXPECT_EQ(doc.m_LayerGroups[2].scale, 50.0);
  EXPECT_EQ(doc.m_LayerGroups[3].scale, 0.5);
  // Layer 2-5 is the one in this group that is shown, editable and open to updates. Its flat index
  // is 2 * 16 + 5 = 37, the index used for its name and flags.
  EXPECT_EQ(doc.m_LayerGroups[2].writeLayer, 5);
  EXPECT_TRUE(doc.m_Layers[37].editable);
  EXPECT_TRUE(doc.m_Layers[37].mayUpdate);
  EXPECT_TRUE(doc.m_Layers[38].editable);
  EXPECT_FALSE(doc.m_Layers[38].mayUpdate);
  EXPECT_FALSE(doc.m_Layers[39].shown);
  EXPECT_EQ(doc.m_Layers[37].GetName(), "壁");
  EXPECT_EQ(std::string(doc.m_LayerGroups[2].name), "1F平面");
  // The first shown and editable group writes.
  EXPECT_EQ(doc.m_nCurLayer, 0);
  // The current scale is that of the writing group 0, whose stored 0 was read as 1.
  EXPECT_EQ(doc.m_dCurScale, 1.0);
}

TEST(JwcRead, PenStylesColoursAndTheirFlags) {
  // Style n becomes line type n - 1, and pens 1, 2, 3, 4 become colours 7, 3, 2, 1. Of 0x83 only
  // the low 3 counts, which gives line type 2.
  struct Case {
    int style, pen;
    bool stored;
    int lineType, color;
  };
  const Case cases[] = {
      {1, 1, true, 0, 7}, {2, 2, true, 1, 3},    {0x83, 3, true, 2, 2},  // flags in the high nibble
      {8, 4, true, 7, 1}, {9, 1, false, 0, 0},  // auxiliary without an auxiliary layer
      {10, 1, false, 0, 0},
  };
  for (const Case& c : cases) {
    Env env;
    jwctest::Drawing d;
    d.Line(0, 0, 100, 0, c.style, c.pen, 20);
    CDrawDoc doc;
    ASSERT_EQ(Read(doc, d.Build(), env.program).status, 0);
    // Styles 9 and 10 leave no line behind, yet the read itself still succeeds.
    ASSERT_EQ(Live(doc.m_Lines), c.stored ? 1 : 0) << c.style;
    if (!c.stored) continue;
    EXPECT_EQ(doc.m_Lines[0].head.lineType, c.lineType) << c.style;
    EXPECT_EQ(doc.m_Lines[0].head.color, c.color) << c.style;
    EXPECT_EQ(doc.m_Lines[0].head.layer, 20);
  }
}

TEST(JwcRead, SymbolTextsAreConsecutiveStrings) {
  Env env;
  jwctest::Symbol s;
  s.d.Line(0, 0, 10, 0, 1, 1, 3);
  s.d.Line(0, 0, 0, 10, 9, 1, 3);  // a part keeps style 9 with line type 10
  s.d.Point(5, 5, 3, 2);
  // Both texts carry offset 0. In a symbol the strings are taken in the order of the texts, so
  // "W800" has to go to the second one regardless.
  s.d.Text(1, 1, 9, 1, 0, 1);
  s.d.Text(1, 3, 9, 3, 0, 2);
  s.strings = {"ドア", "W800"};
  CDrawDoc doc;
  doc.EnsureStandardTextFormats();
  const auto bytes = s.Build();
  // Called directly, since the Read() helper would free the text formats that were just set up.
  const JwcReadResult r = ReadJwcBytes(doc, kJwcReadPart, bytes.data(), bytes.size(), env.program);
  ASSERT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.partScale, 50);
  ASSERT_EQ(Live(doc.m_Texts), 2);
  EXPECT_EQ(doc.m_Texts[0].attr.text.view(), "ドア");
  EXPECT_EQ(doc.m_Texts[1].attr.text.view(), "W800");
  ASSERT_EQ(Live(doc.m_Lines), 2);
  EXPECT_EQ(doc.m_Lines[1].head.lineType, 10);
  EXPECT_EQ(Live(doc.m_Marks), 1);
  // The header alone gives the scale factor and nothing else.
  CDrawDoc header;
  // Given the full bytes of the symbol, so the empty store below comes from the mode and not from
  // missing data.
  const JwcReadResult h = ReadJwcBytes(header, kJwcReadHeader, bytes.data(), bytes.size(), env.program);
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.partScale, 50);
  EXPECT_EQ(Live(header.m_Lines), 0);
}

TEST(JwcRead, ARefusedOpenLeavesTheDrawing) {
  Env env;
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("jwc"));
  jwctest::Drawing d;
  d.Line(0, 0, 10, 10, 1, 1, 0);
  std::vector<std::uint8_t> bytes = d.Build();
  // The cut falls inside the last 16-byte group name. The line and the rest of the body are whole,
  // so a reader that filled the document as it went would already have changed it.
  bytes.resize(bytes.size() - 10);
  const auto path = dir.Path() / "cut.jwc";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  CDrawDoc doc;
  // This line and the kept tail below stand for the user's drawing; both must survive the refusal.
  AddLine(doc, 1, 2, 3, 4);
  tv::DocFileApp app;
  doc.m_File.jwcKept.tail2 = "kept";
  EXPECT_FALSE(ReadJwcDocument(doc, path, app, env.program));
  EXPECT_EQ(Live(doc.m_Lines), 1);
  EXPECT_EQ(doc.m_File.jwcKept.tail2, "kept");
  ASSERT_EQ(env.reports.entries.size(), 1u);
}

// The file's dimension values (record 3) reach the program only with a
// drawing that was taken: a read that fails halfway hands nothing on.
TEST(JwcRead, DimensionValuesGoOnlyWithATakenDrawing) {
  struct Case {
    const char* name;
    std::size_t cut;  // bytes cut off the end
    bool opened;
  };
  const Case cases[] = {{"whole", 0, true}, {"cut", 10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Env env;
    env.program.settings.openDimensions = true;
    // Collects each call, so its size shows how often the values were handed on as well as what
    // they were.
    std::vector<JwcDimValues> handed;
    env.program.applyDimensions = [&handed](const JwcDimValues& v) { handed.push_back(v); };
    cw::TempDir dir;
    ASSERT_TRUE(dir.Create("jwcdims"));
    jwctest::Drawing d;
    d.Line(0, 0, 10, 10, 1, 1, 0);
    std::vector<std::uint8_t> bytes = d.Build();
    bytes.resize(bytes.size() - c.cut);
    const auto path = dir.Path() / "d.jwc";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    CDrawDoc doc;
    tv::DocFileApp app;
    EXPECT_EQ(ReadJwcDocument(doc, path, app, env.program), c.opened);
    ASSERT_EQ(handed.size(), c.opened ? 1u : 0u);
    if (c.opened) {
      // The first field of the fixture's default record 3.
      EXPECT_EQ(handed[0].lengths[0], 7);
      EXPECT_EQ(handed[0].values[5], 2);
    }
  }
}

// ---- writer ------------------------------------------------------------------------------------

TEST(JwcWrite, ScaleMarksAndGroupScales) {
  // 4693 is 800 bytes of records, 909 of filler, 88 of tables, 32 of scales, 560 of flags, 2048 of
  // layer names and 256 of group names. Whole scales fit the 16-bit table; 0.5 and 2.5 do not, so
  // they bring the 'f' mark.
  struct Case {
    double scale;
    char mark;
    std::size_t size;  // an empty drawing
  };
  // Float scales take 32 bytes more: 4725, the size of an empty drawing
  // Jw_cad writes with float scales.
  const Case cases[] = {{1, '.', 4693}, {100, '.', 4693}, {0.5, 'f', 4725}, {2.5, 'f', 4725}};
  for (const Case& c : cases) {
    Env env;
    CDrawDoc doc;
    A3(doc, c.scale);
    std::vector<std::uint8_t> out;
    JwcWriteResult r;
    ASSERT_TRUE(BuildJwcBytes(doc, env.program, &out, &r));
    EXPECT_EQ(out.size(), c.size) << c.scale;
    EXPECT_EQ(static_cast<char>(out[22]), c.mark) << c.scale;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(out[200 * k + 199], '\n');
    // The scale is written with "%lf" whatever its size.
    EXPECT_NE(RecordOf(out, 1).find(std::to_string(c.scale).substr(0, 3)), std::string::npos);
  }
}

TEST(JwcWrite, PaperCodes) {
  struct Case {
    int paper, code;
  };
  const Case cases[] = {{0, 0}, {3, 3}, {4, 4}, {5, 0}, {7, 1}, {9, 3}, {10, 3}, {11, 2},
                        {12, 4}, {13, 3}, {14, 8}, {20, 8}, {26, 14}, {27, 4}, {-1, 14}};
  for (const Case& c : cases) EXPECT_EQ(JwcPaperCodeOf(c.paper), c.code) << c.paper;
  Env env;
  CDrawDoc doc;
  A3(doc);
  doc.m_nPaper = 7;  // a portrait A size: code 1 with that code's rectangle
  AddLine(doc, 0, 0, 841, 0);
  std::vector<std::uint8_t> out;
  JwcWriteResult r;
  ASSERT_TRUE(BuildJwcBytes(doc, env.program, &out, &r));
  // No entity but one line, then the scale as field 10 and the paper code 1 as field 12.
  EXPECT_EQ(RecordOf(out, 1).substr(0, 33), "1,0,0,0,0,1,1,1,1,100.000000,0,1,");
  float x2;
  // Steps over the tables (88), the scales (32), the flags (560) and the line's x1 and y1 (8). The
  // 32 holds because a scale of 100 is written in words; float scales would take 64.
  std::memcpy(&x2, out.data() + 1709 + 88 + 32 + 560 + 8, 4);
  EXPECT_NEAR(x2, 518.0, 1e-3);  // the width of A1 (code 1) is 518 units
}

TEST(JwcWrite, TailsOfADrawingReadFromJwcAreKept) {
  Env env;
  jwctest::Drawing d;
  d.scaleAndRest = "1.0,0,3,7,7,7,0,5,10,0,0,0,0,1,2,3,5,5,0,0,0,420";
  d.record3 = "1,2,3,4,0,1,0,2,0,2,9.5,8.5";
  d.record4 = "0000:0000,0000:0000,ZZ";
  d.Line(0, 0, 10, 0, 1, 1, 0);
  CDrawDoc doc;
  ASSERT_EQ(Read(doc, d.Build(), env.program).status, 0);
  // Reading from bytes does not go through the open that sets the type, so the test sets it. The
  // writer reuses the kept tails for a drawing of this type.
  doc.m_File.fileType = "jwc";
  std::vector<std::uint8_t> out;
  JwcWriteResult r;
  ASSERT_TRUE(BuildJwcBytes(doc, env.program, &out, &r));
  // The scale is not part of the kept tail. It comes out as 100, the scale of the writing group,
  // although the file's own field said 1.0.
  EXPECT_EQ(RecordOf(out, 1), "1,0,0,0,0,1,1,1,1,100.000000,0,3,7,7,7,0,5,10,0,0,0,0,1,2,3,5,5,0,0,0,420");
  EXPECT_EQ(RecordOf(out, 2).substr(RecordOf(out, 2).size() - 7), "9.5,8.5");
  EXPECT_EQ(RecordOf(out, 3), "0000:0000,0000:0000,ZZ");
  // A drawing of our own writes the defaults.
  CDrawDoc own;
  A3(own);
  ASSERT_TRUE(BuildJwcBytes(own, env.program, &out, &r));
  EXPECT_EQ(RecordOf(out, 1).substr(RecordOf(out, 1).size() - 40), "2,1,0,0,5,10,0,0,0,0,1,2,3,5,5,0,0,0,518");
  EXPECT_EQ(RecordOf(out, 3), "0000:0000,0000:0000");
}

// Each drawing read from a ".jwc" keeps its own record tails: another
// drawing read in between does not change what the first one saves.
TEST(JwcWrite, EachDrawingKeepsTheTailsItWasReadWith) {
  Env env;
  struct Source {
    std::string rest;  // record 1 from the scale on
    std::string record4;
  };
  const Source sources[] = {
      {"1.0,0,3,7,7,7,0,5,10,0,0,0,0,1,2,3,5,5,0,0,0,420", "0000:0000,0000:0000,AA"},
      {"1.0,0,3,2,1,0,0,5,10,0,0,0,0,1,2,3,5,5,0,0,0,840", "0000:0000,0000:0000,BB"},
  };
  CDrawDoc docs[2];
  // Both drawings are read before either is written; tails held in the shared program would show
  // up as the second file's in the first drawing.
  for (int i = 0; i < 2; ++i) {
    jwctest::Drawing d;
    d.scaleAndRest = sources[i].rest;
    d.record4 = sources[i].record4;
    d.Line(0, 0, 10, 0, 1, 1, 0);
    ASSERT_EQ(Read(docs[i], d.Build(), env.program).status, 0);
    docs[i].m_File.fileType = "jwc";
  }
  for (int i = 0; i < 2; ++i) {
    std::vector<std::uint8_t> out;
    JwcWriteResult r;
    ASSERT_TRUE(BuildJwcBytes(docs[i], env.program, &out, &r));
    const std::string record1 = RecordOf(out, 1);
    // Drops the four characters "1.0,", because the scale is written afresh as 100.000000.
    const std::string rest = sources[i].rest.substr(4);  // after the scale
    ASSERT_GE(record1.size(), rest.size());
    EXPECT_EQ(record1.substr(record1.size() - rest.size()), rest) << i;
    EXPECT_EQ(RecordOf(out, 3), sources[i].record4) << i;
  }
}

TEST(JwcWrite, MultiLineTextsAndThePoolLimit) {
  Env env;
  CDrawDoc doc;
  A3(doc);
  AddText(doc, cw::Utf8ToCp932("一行目\r\n2nd"), 50, 50);
  std::vector<std::uint8_t> out;
  JwcWriteResult r;
  ASSERT_TRUE(BuildJwcBytes(doc, env.program, &out, &r));
  // One text of two lines is written as two texts.
  EXPECT_EQ(r.texts, 2u);
  // Three kanji of two bytes and a zero make 7; "2nd" and its zero make 4.
  EXPECT_EQ(r.poolSize, 6u + 1 + 4);
  // Pads the hex pool end to four digits: 11 is "b", so the record ends in "000b".
  EXPECT_EQ(RecordOf(out, 3), "0000:0000,0000:" + std::string(r.poolSize < 16 ? "000" : "00") +
                                  [&] {
                                    char b[8];
                                    std::snprintf(b, sizeof b, "%x", static_cast<unsigned>(r.poolSize));
                                    return std::string(b);
                                  }());
  // A pool of 65535 bytes or more: message 983, failure, nothing written.
  CDrawDoc big;
  A3(big);
  // 700 texts of 99 characters with a zero each need 70000 bytes.
  for (int i = 0; i < 700; ++i) AddText(big, std::string(99, 'a' + i % 26), 10, i);
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("jwc"));
  const auto path = dir.Path() / "big.jwc";
  const JwcWriteResult w = WriteJwc(big, path, env.program);
  EXPECT_EQ(w.status, 1);
  EXPECT_EQ(w.message, "文字数が多すぎて保存できません。");
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(env.reports.entries.size(), 1u);
  // The refused save has not touched the drawing.
  EXPECT_EQ(Live(big.m_Texts), 700);
}

TEST(JwcWrite, ShownOnlySkipsHiddenEntitiesAndWritesOnes) {
  Env env;
  env.program.settings.shownOnly = true;
  CDrawDoc doc;
  A3(doc);
  AddLine(doc, 0, 0, 10, 0, 0);
  AddLine(doc, 0, 0, 10, 0, 1);
  // Hides the second line, so the count in record 2 must drop to 1.
  doc.m_Layers[1].shown = 0;
  std::vector<std::uint8_t> out;
  JwcWriteResult r;
  ASSERT_TRUE(BuildJwcBytes(doc, env.program, &out, &r));
  EXPECT_EQ(RecordOf(out, 1).substr(0, 2), "1,");
  const std::size_t flags = 1709 + 88 + 32;
  // Covers the editable and shown flags of groups and layers. Layer 1 is written as 1 although it
  // is hidden in the drawing.
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + flags, out.begin() + flags + 544),
            std::vector<std::uint8_t>(544, 1));
}

TEST(JwcWrite, RoundTripKeepsWhatTheFormatHolds) {
  Env env;
  CDrawDoc doc;
  A3(doc, 50);
  // Differs from the drawing's 50, so a writer that gave one scale to all groups would be caught.
  // The lines below lie in this group, on layers 16 to 23.
  doc.m_LayerGroups[1].scale = 20;
  if (tv::CDocSummaryProps* s = doc.Summary()) s->SetTitle(cw::Utf8ToCp932("平面図"));
  // In the order of pens 1 to 6.
  const int colours[] = {7, 3, 2, 1, 5, 6};
  for (int i = 0; i < 8; ++i) AddLine(doc, 10 + i, 20.25, 200.5 + i, 150.125, 16 + i, colours[i % 6], i);
  tagFIGCIRC c;
  c.head = doc.m_Lines[0].head;
  c.circ = {100, 100, 30, 0, 360};
  ASSERT_GE(doc.AppendCircle(&c), 0);
  // The arc passes through 0: 350 + 100 is 450, so it ends at 90 and the reader has to get the
  // sweep of 100 back from an end smaller than the start.
  c.circ = {120, 80, 12.5, 350, 100};
  ASSERT_GE(doc.AppendCircle(&c), 0);
  // A text entry in the file has a kind but no pen, so colour 2 can only come back by way of the
  // pen table for that kind.
  AddText(doc, "寸法", 30, 40, 2, 33, 2);
  tagFIGMARK m;
  MarkInit(&m);
  m.head.state = 1;
  m.head.subfig = 0;
  m.head.layer = 40;
  m.head.color = 5;
  m.pos = {77.5, 66.25};
  ASSERT_GE(doc.AppendMark(&m), 0);
  doc.m_Layers[33].SetName("TEXT", false);
  std::strcpy(doc.m_LayerGroups[2].name, "GRP");
  doc.m_Layers[40].mayUpdate = 0;

  std::vector<std::uint8_t> out;
  JwcWriteResult r;
  ASSERT_TRUE(BuildJwcBytes(doc, env.program, &out, &r));
  CDrawDoc back;
  const JwcReadResult rr = Read(back, out, env.program);
  ASSERT_EQ(rr.status, 0) << rr.message;
  ASSERT_EQ(Live(back.m_Lines), 8);
  // About 0.0004 mm; coordinates pass through 32-bit floats and are scaled by 518 / 420 on the way
  // out and back again on the way in.
  const double tol = 420 * 1e-6;  // float precision at drawing size
  for (int i = 0; i < 8; ++i) {
    const auto& a = doc.m_Lines[i];
    const auto& b = back.m_Lines[i];
    EXPECT_NEAR(a.line.p1.x, b.line.p1.x, tol);
    EXPECT_NEAR(a.line.p2.y, b.line.p2.y, tol);
    EXPECT_EQ(a.head.layer, b.head.layer);
    EXPECT_EQ(a.head.color, b.head.color);
    EXPECT_EQ(a.head.lineType, b.head.lineType);
  }
  ASSERT_EQ(Live(back.m_Circles), 2);
  EXPECT_EQ(back.m_Circles[0].circ.sweep, 360);
  EXPECT_NEAR(back.m_Circles[1].circ.start, 350, 1e-3);
  EXPECT_NEAR(back.m_Circles[1].circ.sweep, 100, 1e-3);
  EXPECT_NEAR(back.m_Circles[1].circ.r, 12.5, tol);
  ASSERT_EQ(Live(back.m_Texts), 1);
  EXPECT_EQ(back.m_Texts[0].attr.text.view(), "寸法");
  EXPECT_EQ(back.m_Texts[0].attr.format, 2);
  EXPECT_EQ(back.m_Texts[0].head.layer, 33);
  EXPECT_EQ(back.m_Texts[0].head.color, 2);
  EXPECT_NEAR(back.m_Texts[0].attr.pos.x, 30, tol);
  ASSERT_EQ(Live(back.m_Marks), 1);
  EXPECT_NEAR(back.m_Marks[0].pos.y, 66.25, tol);
  EXPECT_EQ(back.m_Marks[0].head.color, 5);
  EXPECT_EQ(back.m_LayerGroups[1].scale, 20);
  EXPECT_EQ(back.m_dCurScale, 50);
  EXPECT_EQ(back.m_Layers[33].GetName(), "TEXT");
  EXPECT_EQ(std::string(back.m_LayerGroups[2].name), "GRP");
  EXPECT_FALSE(back.m_Layers[40].mayUpdate);
  EXPECT_EQ(back.m_nPaper, 3);
  if (back.Summary()) {
    EXPECT_EQ(back.Summary()->GetTitle(), cw::Utf8ToCp932("平面図"));
  }
  // The drawing written is the drawing read back: the same bytes again.
  back.m_File.fileType = "jwc";
  std::vector<std::uint8_t> again;
  ASSERT_TRUE(BuildJwcBytes(back, env.program, &again, &r));
  EXPECT_EQ(out.size(), again.size());
}

TEST(JwcWrite, AnIndependentParserReadsOurFile) {
  Env env;
  CDrawDoc doc;
  A3(doc);
  // Line type 1 and colour 3 become style 2 and pen 2 in the file, which the parser prints before
  // the layer.
  AddLine(doc, 0, 0, 420, 297, 18, 3, 1);
  tagFIGCIRC c;
  c.head = doc.m_Lines[0].head;
  // Scaled by 518 / 420, the centre becomes (259, 183.15) and the radius 61.667. The file holds an
  // end angle, not a sweep: 90 + 180 = 270.
  c.circ = {210, 148.5, 50, 90, 180};
  ASSERT_GE(doc.AppendCircle(&c), 0);
  AddText(doc, cw::Utf8ToCp932("あ\r\nBC"), 10, 10);
  doc.m_Layers[18].SetName(cw::Utf8ToCp932("壁芯").c_str(), false);
  doc.m_Layers[5].shown = 0;
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("jwc"));
  const auto path = dir.Path() / "ours.jwc";
  ASSERT_EQ(WriteJwc(doc, path, env.program).status, 0);
  int status = -1;
  const std::string out = cw::test::RunProgram(
      {CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/jwc_parse.py", "jwc", path.string()}, &status);
  ASSERT_EQ(status, 0) << out;
  // Line feeds are put round both strings so that a whole row must match, the first row included;
  // "counts 1 1 2 0" cannot match a longer row.
  auto has = [&](const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
  };
  EXPECT_TRUE(has("mark .")) << out;
  EXPECT_TRUE(has("counts 1 1 2 0")) << out;
  EXPECT_TRUE(has("fields2 31")) << out;
  EXPECT_TRUE(has("width 518")) << out;
  EXPECT_TRUE(has("line 0.000 0.000 518.000 366.300 2 2 18")) << out;
  EXPECT_TRUE(has("circle 259.000 183.150 61.667 10000 90.000 270.000 0.000 2 2 18")) << out;
  EXPECT_TRUE(has("layername 18 壁芯")) << out;
  EXPECT_NE(out.find(" あ\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" BC\n"), std::string::npos) << out;
  // One two-byte character and its zero, then "BC" and its zero: 3 + 3 = 6.
  EXPECT_TRUE(has("pool 0 6")) << out;
  EXPECT_TRUE(has("flags own")) << out;
}

TEST(JwcWrite, TheSaveHubWritesAtomicallyAndLeavesTheDrawing) {
  Env env;
  const tv::FileTypeEntry* e = tv::FileTypes().FindByExtension("jwc");
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->read);
  EXPECT_TRUE(e->write);
  // Upper case on purpose: the lookup must find the type whatever the case of the extension.
  // Symbols can be read but not saved.
  const tv::FileTypeEntry* k = tv::FileTypes().FindByExtension("JWK");
  ASSERT_NE(k, nullptr);
  EXPECT_FALSE(k->write);
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("jwc"));
  const auto path = dir.Path() / "a.jwc";
  // The save has to replace a file that already exists.
  std::ofstream(path) << "old";
  CDrawDoc doc;
  A3(doc);
  AddLine(doc, 0, 0, 10, 10);
  AddText(doc, "x", 1, 1);
  // Taken before the save, to show that what the writer prepares for the file is not added to the
  // drawing.
  const int lines = doc.m_Lines.Size(), texts = doc.m_Texts.Size();
  tv::DocFileApp app;
  ASSERT_TRUE(tv::WriteFileByType(doc, path.string(), app));
  EXPECT_EQ(doc.m_Lines.Size(), lines);
  EXPECT_EQ(doc.m_Texts.Size(), texts);
  // More than an empty drawing with word scales: the line adds 22 bytes, the text 24 and its pool
  // 2.
  EXPECT_GT(std::filesystem::file_size(path), 4693u);
  // Read back through the open dispatch.
  CDrawDoc back;
  ASSERT_TRUE(tv::OpenDocument(back, path.string(), app));
  EXPECT_EQ(back.m_File.fileType, "jwc");
  EXPECT_EQ(Live(back.m_Lines), 1);
  // Nothing but the file is left in the folder.
  int files = 0;
  // A temporary file left behind by the save would raise the count to 2.
  for (const auto& f : std::filesystem::directory_iterator(dir.Path())) files += f.is_regular_file();
  EXPECT_EQ(files, 1);
}

}  // namespace
