// The SXF library: the ISO 10303-21 lexer, the golden files read through
// the library's calls and written back byte for byte, damaged files and a
// short fixed-seed fuzz loop over mutated golden files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cad/formats/sxf/sxf_lib.h"
#include "cad/formats/sxf/sxf_p21.h"
#include "tests/cad/formats/sxf_test_contents.h"
#include "platform/cp932.h"
#include "platform/temp_dir.h"

namespace tv {
namespace {

using namespace sxftest;

// Runs the library at two levels: p21::Parse on small literal texts, and the read and write calls
// on whole files, which ReadAll gathers into a Contents and WriteAll writes out again. The fixture
// gives each test its own temporary directory and a fixed write time, because files are compared
// byte for byte. The field order test turns a layout string into numbered parameters, reads them
// back as a record, flattens that record into a list of doubles and expects 1, 2, 3 and so on. The
// library calls take no file handle, so the open file is state shared between tests, and a test
// that opens one by hand must also close it.
class SxfLibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.Create("sxflib"));
    SxfSetWriteTimeText("2026-12-15T10:00:00");
  }
  // The time text is set through a free function and outlives the fixture object, so it is
  // replaced here for the tests that run later in the same process.
  void TearDown() override { SxfSetWriteTimeText(""); }
  // Gives only the path; nothing exists there until a test or the library writes it.
  std::filesystem::path Out(const char* name) { return dir_.Path() / name; }
  cw::TempDir dir_;
};

TEST(SxfP21, LexerTokens) {
  p21::File f;
  std::string err;
  // FILE_NAME carries one parameter of each value form: string, list, enumeration, unset, derived,
  // reference, binary and typed. The strings of #1 each use a different escape, and the plain
  // comment before #2 has to be skipped.
  const std::string text =
      "ISO-10303-21;HEADER;FILE_NAME('a''b',(1,2.5E1,-3.),.T.,$,*,#12,\"0F\",T(1));ENDSEC;"
      "DATA;#1=X('\\X2\\00E9\\X0\\','\\S\\i','\\X\\41');/*c*/#2=(A(1)B(2));ENDSEC;END-ISO-10303-21;";
  ASSERT_TRUE(p21::Parse(text, &f, &err)) << err;
  ASSERT_EQ(f.header.size(), 1u);
  const auto& p = f.header[0].params;
  // The list (1,2.5E1,-3.) counts as one parameter; its members sit in items.
  ASSERT_EQ(p.size(), 8u);
  // A doubled quote inside a string stands for one quote.
  EXPECT_EQ(p[0].text, "a'b");
  EXPECT_EQ(p[1].items[1].real, 25.0);
  // A real may end in its decimal point, with no digits after it.
  EXPECT_EQ(p[1].items[2].real, -3.0);
  EXPECT_EQ(p[2].kind, p21::Value::Enum);
  EXPECT_EQ(p[3].kind, p21::Value::Unset);
  EXPECT_EQ(p[4].kind, p21::Value::Derived);
  EXPECT_EQ(p[5].integer, 12);
  EXPECT_EQ(p[6].kind, p21::Value::Binary);
  EXPECT_EQ(p[7].kind, p21::Value::Typed);
  ASSERT_EQ(f.data.size(), 2u);
  EXPECT_EQ(f.data[0].params[0].text, J("é"));
  EXPECT_EQ(f.data[0].params[1].text, J("é"));  // \S\i is 0x69 + 0x80
  EXPECT_EQ(f.data[0].params[2].text, "A");
  // #2 is a complex instance without a name of its own; its parts A(1) and B(2) arrive as two
  // parameters.
  EXPECT_EQ(f.data[1].params.size(), 2u);
}

TEST(SxfP21, ShiftJisTrailBackslashIsNoEscape) {
  // 表 (0x95 0x5C) and ソ (0x83 0x5C) followed by a quote: the quote ends the
  // string, the 0x5C is part of the character.
  const std::string hyo = J("表"), so = J("ソ");
  // Both quote styles are needed. In '表' the bytes 0x5C 0x27 look like an escaped quote, which
  // would let the string run on. In \'ソ\' the bytes 0x5C 0x5C 0x27 look like an escaped backslash
  // and a bare quote, which would hide the closing \'.
  const std::string text = "ISO-10303-21;HEADER;ENDSEC;DATA;#1=X('" + hyo + "',\\'" + so +
                           "\\');ENDSEC;END-ISO-10303-21;";
  p21::File f;
  std::string err;
  ASSERT_TRUE(p21::Parse(text, &f, &err)) << err;
  EXPECT_EQ(f.data[0].params[0].text, hyo);
  EXPECT_EQ(f.data[0].params[1].text, so);
}

TEST(SxfP21, BackslashQuotedString) {
  const std::string text =
      "ISO-10303-21;HEADER;ENDSEC;DATA;/*SXF\r\n#1 = x(\\'it's \\\\ ok\\','2')\r\nSXF*/\r\n"
      "ENDSEC;END-ISO-10303-21;";
  p21::File f;
  std::string err;
  ASSERT_TRUE(p21::Parse(text, &f, &err)) << err;
  ASSERT_EQ(f.data.size(), 1u);
  EXPECT_EQ(f.data[0].params[0].text, "it's \\ ok");
  EXPECT_EQ(f.data[0].params[1].text, "2");
}

TEST_F(SxfLibTest, GoldenParsesToTheExpectedRecords) {
  Contents c;
  std::string msg;
  ASSERT_TRUE(ReadAll(Data("golden.sfc"), 1, &c, &msg)) << msg;
  EXPECT_EQ(c.author, J("設計者"));
  EXPECT_EQ(c.org, J("表計算ソフト課"));
  EXPECT_EQ(c.text3, "Tevara7 1.0");
  EXPECT_NE(c.text4.find("Ver3"), std::string::npos);
  // tableRecs is indexed by table number, and the records are held without their type. The number
  // alone tells which cast is right: 1 for layers, 3 for user colours, 5 for user line types.
  ASSERT_EQ(c.tableRecs[1].size(), 2u);
  EXPECT_STREQ(static_cast<SxfLayerRec*>(c.tableRecs[1][0].get())->name, J("表示レイヤ").c_str());
  EXPECT_EQ(static_cast<SxfLayerRec*>(c.tableRecs[1][1].get())->shown, 0);
  EXPECT_EQ(c.tableRecs[2].size(), 2u);
  EXPECT_EQ(static_cast<SxfUserColourRec*>(c.tableRecs[3][0].get())->blue, 30);
  const auto* ult = static_cast<SxfUserLineTypeRec*>(c.tableRecs[5][0].get());
  EXPECT_STREQ(ult->name, "ud\\1");
  EXPECT_EQ(ult->segments, 2);
  EXPECT_EQ(ult->pitch[1], 1.5);
  EXPECT_EQ(c.tableRecs[6].size(), 11u);
  EXPECT_EQ(c.tableRecs[7].size(), 2u);
  // The sheet is served first although it is last in the file.
  ASSERT_EQ(c.asms[1].size(), 1u);
  const auto* sheet = static_cast<SxfSheetRec*>(c.asms[1][0].rec.get());
  EXPECT_STREQ(sheet->name, J("図面１").c_str());
  EXPECT_EQ(sheet->size, 3);
  ASSERT_EQ(c.asms[2].size(), 2u);
  ASSERT_EQ(c.asms[3].size(), 3u);
  // Every feature kind is present once at least, by name.
  std::vector<int> seen(SXF_FEATURE_KINDS, 0);
  // Assembly kinds count from 1, as the table numbers do; kind 1 is the sheet.
  for (int k = 1; k <= 3; ++k)
    for (const Asm& a : c.asms[k])
      for (const Feature& f : a.features) {
        const int kind = SxfFeatureKindOf(f.name);
        // An unknown name gives a negative kind, so this must stop the test before the value is
        // used as an index.
        ASSERT_GE(kind, 0) << f.name;
        ++seen[static_cast<std::size_t>(kind)];
      }
  for (int k = 0; k < SXF_FEATURE_KINDS; ++k) EXPECT_GT(seen[static_cast<std::size_t>(k)], 0) << SxfFeatureName(k);
  // Text with 表, ソ and a backslash; fill ids are curve numbers.
  const Asm& sh = c.asms[1][0];
  for (const Feature& f : sh.features) {
    if (f.name == "TEXT") {
      EXPECT_STREQ(static_cast<SxfTextRec*>(f.rec.get())->text, J("表ソ\\Ab").c_str());
    }
    if (f.name == "FILL_AREA_STYLE_COLOUR") {
      const auto* r = static_cast<SxfFillColourRec*>(f.rec.get());
      // The file names curves by instance id, as in '23','1','(25)': outline #23, one hole, #25.
      // The record holds curve numbers counted from 1 instead.
      EXPECT_EQ(r->boundary, 1);
      ASSERT_EQ(r->holes.size(), 1u);
      EXPECT_EQ(r->holes[0], 2);
    }
    if (f.name == "ANGULAR_DIMENSION") {
      EXPECT_STREQ(static_cast<SxfAngularDimRec*>(f.rec.get())->text.text, "");
    }
  }
}

TEST_F(SxfLibTest, GoldenWritesBackToTheSameBytes) {
  Contents c;
  std::string msg;
  ASSERT_TRUE(ReadAll(Data("golden.sfc"), 1, &c, &msg)) << msg;
  const auto out = Out("golden.sfc");
  ASSERT_TRUE(WriteAll(out, 1, c)) << SxfPopMessage(1);
  // The calls serve the sheet first though the file has it last, so equal bytes also show that the
  // way back restores the file's order.
  EXPECT_EQ(Slurp(out), Slurp(Data("golden.sfc")));
}

TEST_F(SxfLibTest, OtherQuoteStyleAndEscapesGiveTheSameFile) {
  Contents c;
  std::string msg;
  ASSERT_TRUE(ReadAll(Data("golden_alt.sfc"), 1, &c, &msg)) << msg;
  const auto out = Out("golden.sfc");
  ASSERT_TRUE(WriteAll(out, 1, c)) << SxfPopMessage(1);
  // The result is compared with golden.sfc and not with the file just read: the contents don't
  // keep the spelling of the source, and the writer has one style of its own.
  EXPECT_EQ(Slurp(out), Slurp(Data("golden.sfc")));
}

TEST_F(SxfLibTest, DamagedFilesAreRefusedWithAMessage) {
  const std::string good = Slurp(Data("golden.sfc"));
  // Changes the first match only. EXPECT is used because ASSERT needs a function returning void;
  // when the text isn't found, the intact file is returned and the case also fails below, since
  // that file reads without error.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  // Each case breaks one rule and leaves the rest of the file intact. 2147483648 is one more than
  // a signed 32-bit integer holds. Renaming #5 to #4 makes two instances #4. Features stand before
  // the assembly that takes them, so a sheet under an unknown name leaves the features ahead of it
  // without an owner.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"empty", ""},
      {"unbalanced", replace("'10','20','30')", "'10','20','30'")},
      {"duplicate id", replace("#5 = ", "#4 = ")},
      {"fill names no curve", replace("'1','2','23','1','(25)'", "'1','2','23','1','(99)'")},
      {"count 2^31", replace("'5','(0,100,100,0,0)'", "'2147483648','(0,100,100,0,0)'")},
      {"count disagrees with list", replace("'5','(0,100,100,0,0)'", "'4','(0,100,100,0,0)'")},
      {"hole count disagrees", replace("'1','(25)'", "'2','(25)'")},
      {"bad real", replace("width_feature('0.13')", "width_feature('0.1x3')")},
      {"missing field", replace("circle_feature('1','3','1','1','5','5','2')", "circle_feature('1','3','1','1','5','5')")},
      {"feature without assembly", replace("/*SXF\r\n#57 = drawing_sheet_feature", "/*SXF\r\n#57 = xdrawing_sheet_feature")},
  };
  for (const auto& c : cases) {
    const auto p = Out("bad.sfc");
    Spit(p, c.bytes);
    Contents got;
    std::string msg;
    EXPECT_FALSE(ReadAll(p, 1, &got, &msg)) << c.what;
    EXPECT_NE(msg, "?") << c.what;
    // The prefix shows that the damage is found while opening, before any record is served to the
    // caller.
    EXPECT_NE(msg.find("SXFopen_part21: "), std::string::npos) << c.what << ": " << msg;
  }
}

TEST_F(SxfLibTest, CallsOutOfOrderFail) {
  int end = 0;
  SxfLayerRec rec;
  // No file is open yet, so reading and writing calls alike must return a negative value.
  EXPECT_LT(SxfReadTable(1, 1, &rec, &end), 0);
  void* p = nullptr;
  EXPECT_LT(SxfReadAssemblyName(1, 1, p, &end), 0);
  SxfLineRec line;
  EXPECT_LT(SxfWriteNextFeature(1, "LINE", &line), 0);
  // When writing, these carry the header texts into the open call; zeroed, they are empty strings.
  char a[SXF_HEADER_SIZE]{}, o[SXF_HEADER_SIZE]{}, t3[SXF_HEADER_SIZE]{}, t4[SXF_HEADER_SIZE]{};
  EXPECT_LT(SXFopen_AP202(Out("x.p21").c_str(), 0, 0.001, 0.001, 0, 2, 2, a, o, t3, t4), 0);
  EXPECT_NE(SxfPopMessage(0).find("SXFopen_AP202"), std::string::npos);
  // Writing: a feature before any assembly, a fill naming an unwritten curve.
  ASSERT_GE(SXFopen_part21(Out("w.sfc").c_str(), 1, 0.001, 0.001, 0, 2, 1, a, o, t3, t4), 0);
  // The same call with the same record succeeds further down, once an assembly is open, so only
  // the order is at fault here.
  EXPECT_LT(SxfWriteNextFeature(1, "LINE", &line), 0);
  SxfSheetRec sheet;
  ASSERT_GE(SxfWriteAssemblyName(1, 1, &sheet), 0);
  SxfFillColourRec fill;
  // Curves are numbered from 1 as they are written, and none has been written yet.
  fill.boundary = 1;
  EXPECT_LT(SxfWriteNextFeature(1, "FILL_AREA_STYLE_COLOUR", &fill), 0);
  EXPECT_LT(SxfWriteNextFeature(1, "NO_SUCH", &line), 0);
  // The refused calls before this one must leave the file open and usable.
  EXPECT_GE(SxfWriteNextFeature(1, "LINE", &line), 0);
  // Without this the library would still hold w.sfc open when the next test starts.
  EXPECT_GE(SXFclose_part21(), 0);
}

// Each feature kind read from an instance whose fields hold 1, 2, 3 ... in
// file order: every field lands in its own member.  In a layout "#" is the
// next number, "T" a text holding the next number, "Ln" a list of the next
// n numbers and "Cn" the count n (not numbered).
struct SxfFieldOrderCase {
  const char* feature;  // the record's name in the file
  const char* name;  // the feature's name in the calls
  const char* layout;
  // The pointer must point to the record type the function was instantiated for; nothing checks it
  // at run time.
  std::vector<double> (*fields)(const void* rec);  // every numbered member, in declaration order
};

// Declared ahead because the two call each other: the group overloads of SxfOrderPush flatten
// their members through SxfOrderValues, which calls SxfOrderPush for each argument. The definition
// has to follow the overloads, since those for plain numbers, arrays and vectors aren't found by
// argument-dependent lookup.
template <class... F>
std::vector<double> SxfOrderValues(const F&... f);

void SxfOrderPush(std::vector<double>* v, std::int32_t i) { v->push_back(i); }
void SxfOrderPush(std::vector<double>* v, double d) { v->push_back(d); }
// Takes only arrays of exactly SXF_NAME_SIZE, so a text member of another size fails to compile.
// std::stod throws on a text without a number, so a field left empty fails the test and doesn't
// pass as 0.
void SxfOrderPush(std::vector<double>* v, const char (&text)[SXF_NAME_SIZE]) {
  v->push_back(std::stod(text));
}
// Adds the items but not their count, which is why "Cn" in a layout uses up no number.
void SxfOrderPush(std::vector<double>* v, const std::vector<double>& l) {
  v->insert(v->end(), l.begin(), l.end());
}
void SxfOrderPush(std::vector<double>* v, const SxfAttrs& a) {
  SxfOrderPush(v, SxfOrderValues(a.layer, a.colour, a.lineType, a.width));
}
void SxfOrderPush(std::vector<double>* v, const SxfTextBlock& t) {
  SxfOrderPush(v, SxfOrderValues(t.font, t.text, t.x, t.y, t.height, t.width, t.spacing, t.angle,
                                 t.slant, t.basePoint, t.direction));
}
void SxfOrderPush(std::vector<double>* v, const SxfExtLine& e) {
  SxfOrderPush(v, SxfOrderValues(e.shown, e.baseX, e.baseY, e.x1, e.y1, e.x2, e.y2));
}
void SxfOrderPush(std::vector<double>* v, const SxfArrow& a) {
  SxfOrderPush(v, SxfOrderValues(a.code, a.shown, a.x, a.y, a.size));
}

// The numbers of the members, groups and lists given, in that order.
template <class... F>
std::vector<double> SxfOrderValues(const F&... f) {
  // The fold over the comma operator runs left to right, so the values keep the order of the
  // arguments.
  std::vector<double> v;
  (SxfOrderPush(&v, f), ...);
  return v;
}

// The members of each record, in declaration order.
std::vector<double> SxfOrderOf(const SxfPointMarkerRec& r) {
  // A marker names only layer and colour, so they are listed singly where line-like records pass
  // the whole group r.a.
  return SxfOrderValues(r.layer, r.colour, r.x, r.y, r.code, r.angle, r.scale);
}
std::vector<double> SxfOrderOf(const SxfLineRec& r) {
  return SxfOrderValues(r.a, r.x1, r.y1, r.x2, r.y2);
}
// For the layout "# # # # C2 L2 L2" the attributes are 1 to 4, xs is 5 and 6, and ys is 7 and 8.
std::vector<double> SxfOrderOf(const SxfPolylineRec& r) { return SxfOrderValues(r.a, r.xs, r.ys); }
std::vector<double> SxfOrderOf(const SxfCircleRec& r) {
  return SxfOrderValues(r.a, r.cx, r.cy, r.radius);
}
std::vector<double> SxfOrderOf(const SxfArcRec& r) {
  return SxfOrderValues(r.a, r.cx, r.cy, r.radius, r.direction, r.start, r.end);
}
std::vector<double> SxfOrderOf(const SxfEllipseRec& r) {
  return SxfOrderValues(r.a, r.cx, r.cy, r.rx, r.ry, r.rotation);
}
std::vector<double> SxfOrderOf(const SxfEllipseArcRec& r) {
  return SxfOrderValues(r.a, r.cx, r.cy, r.rx, r.ry, r.direction, r.rotation, r.start, r.end);
}
std::vector<double> SxfOrderOf(const SxfTextRec& r) {
  return SxfOrderValues(r.layer, r.colour, r.font, r.text, r.x, r.y, r.height, r.width, r.spacing,
                        r.angle, r.slant, r.basePoint, r.direction);
}
std::vector<double> SxfOrderOf(const SxfSplineRec& r) {
  return SxfOrderValues(r.a, r.open, r.xs, r.ys);
}
std::vector<double> SxfOrderOf(const SxfLinearDimRec& r) {
  // Comes to 44 numbers: 4 attributes, 4 coordinates, two extension lines of 7, two arrows of 5,
  // the shown flag and 11 for the text block.
  return SxfOrderValues(r.a, r.x1, r.y1, r.x2, r.y2, r.ext[0], r.ext[1], r.arrow[0], r.arrow[1],
                        r.textShown, r.text);
}
std::vector<double> SxfOrderOf(const SxfRadiusDimRec& r) {
  return SxfOrderValues(r.a, r.x1, r.y1, r.x2, r.y2, r.arrow, r.textShown, r.text);
}
std::vector<double> SxfOrderOf(const SxfDiameterDimRec& r) {
  return SxfOrderValues(r.a, r.x1, r.y1, r.x2, r.y2, r.arrow[0], r.arrow[1], r.textShown, r.text);
}
std::vector<double> SxfOrderOf(const SxfAngularDimRec& r) {
  return SxfOrderValues(r.a, r.cx, r.cy, r.radius, r.start, r.end, r.ext[0], r.ext[1], r.arrow[0],
                        r.arrow[1], r.textShown, r.text);
}
std::vector<double> SxfOrderOf(const SxfLabelRec& r) {
  // The arrow of a label has only a code and a size here, no position or shown flag as in
  // SxfArrow.
  return SxfOrderValues(r.a, r.xs, r.ys, r.arrowCode, r.arrowSize, r.textShown, r.text);
}
std::vector<double> SxfOrderOf(const SxfBalloonRec& r) {
  return SxfOrderValues(r.a, r.xs, r.ys, r.cx, r.cy, r.radius, r.arrowCode, r.arrowSize,
                        r.textShown, r.text);
}
std::vector<double> SxfOrderOf(const SxfSfigLocateRec& r) {
  return SxfOrderValues(r.layer, r.name, r.x, r.y, r.angle, r.ratioX, r.ratioY);
}
// Gives all record types one signature, so that a table row can hold a plain function pointer; R
// picks the SxfOrderOf overload at compile time.
template <class R>
std::vector<double> SxfOrderFields(const void* rec) {
  return SxfOrderOf(*static_cast<const R*>(rec));
}

// A new row needs an SxfOrderOf overload for its record and a layout with as many numbers as that
// overload returns. The layout follows the file's field order, the overload the record's members.
const SxfFieldOrderCase kSxfFieldOrderCases[] = {
    {"point_marker_feature", "POINT_MARKER", "# # # # # # #", SxfOrderFields<SxfPointMarkerRec>},
    {"line_feature", "LINE", "# # # # # # # #", SxfOrderFields<SxfLineRec>},
    {"polyline_feature", "POLYLINE", "# # # # C2 L2 L2", SxfOrderFields<SxfPolylineRec>},
    {"circle_feature", "CIRCLE", "# # # # # # #", SxfOrderFields<SxfCircleRec>},
    {"arc_feature", "ARC", "# # # # # # # # # #", SxfOrderFields<SxfArcRec>},
    {"ellipse_feature", "ELLIPSE", "# # # # # # # # #", SxfOrderFields<SxfEllipseRec>},
    {"ellipse_arc_feature", "ELLIPSE_ARC", "# # # # # # # # # # # #",
     SxfOrderFields<SxfEllipseArcRec>},
    {"text_feature", "TEXT", "# # # T # # # # # # # # #", SxfOrderFields<SxfTextRec>},
    {"spline_feature", "SPLINE", "# # # # # C2 L2 L2", SxfOrderFields<SxfSplineRec>},
    {"linear_dimension_feature", "LINEAR_DIMENSION",
     "# # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # T # # # # # # # # #",
     SxfOrderFields<SxfLinearDimRec>},
    {"radius_dimension_feature", "RADIUS_DIMENSION",
     "# # # # # # # # # # # # # # # T # # # # # # # # #", SxfOrderFields<SxfRadiusDimRec>},
    {"diameter_dimension_feature", "DIAMETER_DIMENSION",
     "# # # # # # # # # # # # # # # # # # # # T # # # # # # # # #",
     SxfOrderFields<SxfDiameterDimRec>},
    {"angular_dimension_feature", "ANGULAR_DIMENSION",
     "# # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # # T # # # # # # # # #",
     SxfOrderFields<SxfAngularDimRec>},
    {"label_feature", "LABEL", "# # # # C2 L2 L2 # # # # T # # # # # # # # #",
     SxfOrderFields<SxfLabelRec>},
    {"balloon_feature", "BALLOON", "# # # # C2 L2 L2 # # # # # # # T # # # # # # # # #",
     SxfOrderFields<SxfBalloonRec>},
    {"sfig_locate_feature", "SFIG_LOCATE", "# T # # # # #", SxfOrderFields<SxfSfigLocateRec>},
};

// The instance's parameters for a layout, and how many numbers it holds.
std::string SxfOrderParams(const std::string& layout, int* numbers) {
  std::string out;
  int n = 0;
  std::istringstream in(layout);
  std::string tok;
  while (in >> tok) {
    if (!out.empty()) out += ',';
    if (tok == "#") {
      out += "'" + std::to_string(++n) + "'";
    } else if (tok == "T") {
      out += "\\'" + std::to_string(++n) + "\\'";
    } else if (tok[0] == 'C') {
      // "C2" becomes '2' and leaves n alone, because the count is checked by the length of the
      // lists and not as a member.
      out += "'" + tok.substr(1) + "'";
    } else {
      std::string list;
      // With n at 4, "L2" gives '(5,6)' and leaves n at 6. The last branch takes any other token
      // as a list, and std::stoi throws if no number follows its first letter.
      for (int k = std::stoi(tok.substr(1)); k > 0; --k)
        list += (list.empty() ? "" : ",") + std::to_string(++n);
      out += "'(" + list + ")'";
    }
  }
  *numbers = n;
  return out;
}

TEST_F(SxfLibTest, EveryFieldOfEachFeatureLandsInItsOwnMember) {
  for (const SxfFieldOrderCase& c : kSxfFieldOrderCases) {
    SCOPED_TRACE(c.feature);
    int numbers = 0;
    const std::string params = SxfOrderParams(c.layout, &numbers);
    // The sheet comes second because it takes the features written before it. The file has no
    // tables, so the numbers put in for layer, colour or font name nothing; the library is
    // expected to hand them over as read.
    const std::string file =
        "ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('SXF feature comment file'),'2;1');\r\n"
        "FILE_NAME('o.sfc','2026-12-15T10:00:00',('a'),('o'),'t','SXF Ver3.1 CW','');\r\n"
        "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\nENDSEC;\r\nDATA;\r\n"
        "/*SXF\r\n#1 = " + std::string(c.feature) + "(" + params + ")\r\nSXF*/\r\n"
        "/*SXF\r\n#2 = drawing_sheet_feature(\\'s\\','3','1','0','0')\r\nSXF*/\r\n"
        "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
    const auto path = Out("order.sfc");
    Spit(path, file);
    Contents got;
    std::string msg;
    ASSERT_TRUE(ReadAll(path, 1, &got, &msg)) << msg;
    ASSERT_EQ(got.asms[1].size(), 1u);
    ASSERT_EQ(got.asms[1][0].features.size(), 1u);
    const Feature& f = got.asms[1][0].features[0];
    EXPECT_EQ(f.name, c.name);
    std::vector<double> want(static_cast<std::size_t>(numbers));
    // Since no two values are equal, swapped members show: a line with y1 and x2 exchanged would
    // give 1,2,3,4,5,7,6,8.
    for (int k = 0; k < numbers; ++k) want[static_cast<std::size_t>(k)] = k + 1;
    // Exact comparison is fine for small whole numbers in doubles, and a member too many or too
    // few fails by length.
    EXPECT_EQ(c.fields(f.rec.get()), want);
  }
}

// Mutates the golden files with a fixed seed and reads every result: each
// is read or refused, never a crash (the sanitized build runs it too).
TEST_F(SxfLibTest, FuzzMutatedGoldenFiles) {
  const std::string sources[] = {Slurp(Data("golden.sfc")), Slurp(Data("golden_alt.sfc"))};
  // The standard fixes the sequence of mt19937 but not that of the distributions, so plain
  // remainders are used and a failing round can be repeated on another platform.
  std::mt19937 rng(20261215);
  // Mostly characters with a meaning to the lexer, plus 0x95 and 0x83, which start two-byte
  // characters, and 0x5C, which can end one or be a backslash.
  const char alphabet[] = "'\\()#=,;/*SXF0123456789.-eE\r\n\x95\x5c\x83";
  int refused = 0, read = 0;
  const auto p = Out("fuzz.sfc");
  for (int round = 0; round < 300; ++round) {
    std::string s = sources[round % 2];
    const int edits = 1 + static_cast<int>(rng() % 8);
    // An edit can leave nothing of the text, and the remainder by s.size() would then divide by
    // zero.
    for (int e = 0; e < edits && !s.empty(); ++e) {
      const std::size_t at = rng() % s.size();
      switch (rng() % 4) {
        // The minus one keeps the array's terminating zero out of the choice.
        case 0: s[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
        // Removes 1 to 16 bytes; erase stops at the end of the string by itself.
        case 1: s.erase(at, 1 + rng() % 16); break;
        case 2: s.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
        // Cuts the file off at this position, which may be 0.
        default: s.resize(at); break;
      }
    }
    Spit(p, s);
    Contents c;
    std::string msg;
    if (ReadAll(p, 1, &c, &msg)) ++read;
    else ++refused;
  }
  // Guards against mutations so mild that no refusal path is ever taken.
  EXPECT_GT(refused, 0);
  EXPECT_EQ(read + refused, 300);
}

}  // namespace
}  // namespace tv
