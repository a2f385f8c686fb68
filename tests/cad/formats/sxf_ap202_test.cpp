// The AP202 form of the SXF library (".p21"): a hand-written instance
// graph read to the expected records and written back to the same graph;
// the feature-comment golden file carried through the AP202 form with
// every record kept; damaged graphs refused with a message (reference
// cycles and deep graphs included) and a fixed-seed fuzz loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "cad/formats/sxf/sxf_lib.h"
#include "cad/formats/sxf/sxf_p21.h"
#include "tests/cad/formats/sxf_test_contents.h"
#include "platform/cp932.h"
#include "platform/temp_dir.h"

namespace tv {
namespace {

using namespace sxftest;

// Fill records name curves by number; the AP202 reader's numbers are one
// above the plain reader's.
void ShiftFillIds(Contents* c, int by) {
  for (auto& list : c->asms)
    for (Asm& as : list)
      for (Feature& f : as.features) {
        // One generic lambda serves the three fill records because they share the member names
        // boundary and holes. With by = -1, a fill read from the graph with boundary 2 and hole 3
        // becomes 1 and 2, the numbers the writer takes.
        auto shift = [&](auto* r) {
          r->boundary += by;
          for (auto& h : r->holes) h += by;
        };
        // The feature's name is the only thing that tells the record's type, so the name and the
        // cast must stay paired.
        if (f.name == "FILL_AREA_STYLE_COLOUR") shift(static_cast<SxfFillColourRec*>(f.rec.get()));
        if (f.name == "FILL_AREA_STYLE_HATCHING") shift(static_cast<SxfFillHatchRec*>(f.rec.get()));
        if (f.name == "FILL_AREA_STYLE_TILES") shift(static_cast<SxfFillTilesRec*>(f.rec.get()));
      }
}

// ---- graphs compared without their instance numbers ----------------------------------------

// Each instance as its name and parameters with every reference replaced
// by the referenced instance's own form; numbers rounded to 1e-9.
class Canon {
 public:
  // Only pointers into f.data are kept, so the File must outlive this object and must not be
  // changed meanwhile.
  explicit Canon(const p21::File& f) {
    for (const auto& i : f.data) byId_[i.id] = &i;
  }
  // Gives one string per instance. Sorting removes the influence of instance numbers and file
  // order, and the set differences in the round-trip test need sorted input.
  std::vector<std::string> All() {
    std::vector<std::string> r;
    for (const auto& [id, inst] : byId_) r.push_back(Of(id, 0));
    std::sort(r.begin(), r.end());
    return r;
  }

 private:
  // Expands an instance together with what it refers to. With #3=P(1.), the instance LINE('',#3)
  // becomes "LINE('',{P(1,)},)". Finished strings are remembered, so a point shared by many curves
  // is expanded once.
  std::string Of(std::int64_t id, int depth) {
    const auto m = memo_.find(id);
    if (m != memo_.end()) return m->second;
    const auto it = byId_.find(id);
    // An unknown number gives "?", and so does a chain more than 50 references deep, which is what
    // ends a reference cycle.
    if (it == byId_.end() || depth > 50) return "?";
    std::string s;
    std::string name = it->second->name;
    // Entity names are compared without regard to case.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    s = name + "(";
    for (const auto& v : it->second->params) s += Value(v, depth) + ",";
    s += ")";
    memo_[id] = s;
    return s;
  }
  std::string Value(const p21::Value& v, int depth) {
    switch (v.kind) {
      case p21::Value::String:
        return "'" + v.text + "'";
      case p21::Value::Integer:
      case p21::Value::Real: {
        double d = std::round(v.real * 1e9) / 1e9;
        // Turns a negative zero into a plain one, which would otherwise print as "-0" and differ
        // from "0".
        if (d == 0) d = 0;
        char buf[64];
        // Integers and reals share this path, so 5 and 5. both print as "5". Nine significant
        // digits are kept: 123456.7891 prints as "123456.789".
        std::snprintf(buf, sizeof buf, "%.9g", d);
        return buf;
      }
      case p21::Value::Enum:
        return "." + v.text + ".";
      case p21::Value::Ref:
        // Only following a reference adds to the depth; nested lists do not. The braces keep an
        // expanded instance apart from a typed value.
        return "{" + Of(v.integer, depth + 1) + "}";
      case p21::Value::Unset:
        return "$";
      case p21::Value::Derived:
        return "*";
      case p21::Value::Binary:
        return "\"" + v.text + "\"";
      case p21::Value::List:
      case p21::Value::Typed: {
        // A typed value differs from a plain list only by the type name in front, as in
        // "PARAMETER_VALUE(30,)" against "(30,)".
        std::string s = v.kind == p21::Value::Typed ? v.text + "(" : "(";
        for (const auto& i : v.items) s += Value(i, depth) + ",";
        return s + ")";
      }
    }
    return "";
  }
  std::map<std::int64_t, const p21::Instance*> byId_;
  std::unordered_map<std::int64_t, std::string> memo_;
};

std::vector<std::string> GraphOf(const std::filesystem::path& p) {
  p21::File f;
  std::string err;
  EXPECT_TRUE(p21::Parse(Slurp(p), &f, &err)) << err;
  // The strings own their text, so they stay valid after f is gone.
  return Canon(f).All();
}

// ---- records compared field by field --------------------------------------------------------

// Every record of the contents as the plain form writes it, parsed back:
// one instance per table record, assembly and feature.
std::vector<p21::Instance> Flatten(const Contents& c, const std::filesystem::path& scratch) {
  // Form 1 is the plain form. Writing the records out and parsing them again turns the different
  // record types into parameter texts, which one comparison can then handle. The scratch file is
  // overwritten.
  EXPECT_TRUE(WriteAll(scratch, 1, c)) << SxfPopMessage(1);
  p21::File f;
  std::string err;
  EXPECT_TRUE(p21::Parse(Slurp(scratch), &f, &err)) << err;
  return f.data;
}

bool NumbersMatch(double a, double b) {
  // The second test accepts a full turn of difference: 359.9995 against 0 differs from 360 by
  // 0.0005 and matches.
  const double d = std::fabs(a - b);
  return d <= 1e-3 || std::fabs(d - 360) <= 1e-3;  // angles may come back reduced
}

// Compares parameter texts: numbers within 0.001 (lists item by item),
// other texts exactly.
void ExpectSameRecords(const std::vector<p21::Instance>& want,
                       const std::vector<p21::Instance>& got) {
  // Records are paired by position, so both sides must have the same count and order. A failed
  // ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(want.size(), got.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(want[i].name, got[i].name) << i;
    ASSERT_EQ(want[i].params.size(), got[i].params.size()) << want[i].name;
    for (std::size_t k = 0; k < want[i].params.size(); ++k) {
      const std::string& a = want[i].params[k].text;
      const std::string& b = got[i].params[k].text;
      if (a == b) continue;
      // Turns "(1.,2.)" into the numbers 1 and 2 by blanking brackets and commas, and stops at the
      // first word that is not a number.
      auto numbers = [](std::string s) {
        for (char& ch : s)
          if (ch == '(' || ch == ')' || ch == ',') ch = ' ';
        std::istringstream in(s);
        // Keeps the decimal point a point whatever the global locale is.
        in.imbue(std::locale::classic());
        std::vector<double> v;
        double d;
        while (in >> d) v.push_back(d);
        return v;
      };
      const auto na = numbers(a), nb = numbers(b);
      // Texts that differ need at least one number and equally many on both sides; without that,
      // two different words would pass as two empty lists.
      bool same = !na.empty() && na.size() == nb.size();
      for (std::size_t n = 0; same && n < na.size(); ++n) same = NumbersMatch(na[n], nb[n]);
      EXPECT_TRUE(same) << want[i].name << " field " << k << ": " << a << " / " << b;
    }
  }
}

// What the AP202 form keeps of the plain form's records: elements of
// composite curves carry their curve's attributes, dimension parts that
// are not shown carry no values.
void NormaliseForGraph(Contents* c) {
  // List 3 holds the composite curves. The attributes of their elements are overwritten with the
  // curve's own, on layer 0, because that is how they come back from the graph.
  for (Asm& as : c->asms[3]) {
    const auto& cr = *static_cast<SxfCurveRec*>(as.rec.get());
    for (Feature& f : as.features) {
      SxfAttrs* a = nullptr;
      if (f.name == "POLYLINE") a = &static_cast<SxfPolylineRec*>(f.rec.get())->a;
      if (f.name == "ARC") a = &static_cast<SxfArcRec*>(f.rec.get())->a;
      if (f.name == "ELLIPSE_ARC") a = &static_cast<SxfEllipseArcRec*>(f.rec.get())->a;
      if (f.name == "SPLINE") a = &static_cast<SxfSplineRec*>(f.rec.get())->a;
      if (a) *a = SxfAttrs{0, cr.colour, cr.lineType, cr.width};
    }
  }
  // A part that is not shown loses its values on the way through the graph, so the plain side is
  // set to the defaults before the comparison.
  auto clearExt = [](SxfExtLine* e) {
    if (!e->shown) *e = SxfExtLine{};
  };
  auto clearArrow = [](SxfArrow* a) {
    if (!a->shown) *a = SxfArrow{};
  };
  for (auto& list : c->asms)
    for (Asm& as : list)
      for (Feature& f : as.features) {
        if (f.name == "LINEAR_DIMENSION") {
          auto* r = static_cast<SxfLinearDimRec*>(f.rec.get());
          clearExt(&r->ext[0]), clearExt(&r->ext[1]), clearArrow(&r->arrow[0]),
              clearArrow(&r->arrow[1]);
        } else if (f.name == "ANGULAR_DIMENSION") {
          auto* r = static_cast<SxfAngularDimRec*>(f.rec.get());
          clearExt(&r->ext[0]), clearExt(&r->ext[1]), clearArrow(&r->arrow[0]),
              clearArrow(&r->arrow[1]);
        } else if (f.name == "DIAMETER_DIMENSION") {
          auto* r = static_cast<SxfDiameterDimRec*>(f.rec.get());
          clearArrow(&r->arrow[0]), clearArrow(&r->arrow[1]);
        } else if (f.name == "RADIUS_DIMENSION") {
          // A radius dimension has a single arrow, where the other three kinds have two.
          clearArrow(&static_cast<SxfRadiusDimRec*>(f.rec.get())->arrow);
        }
      }
}

class SxfAp202Test : public ::testing::Test {
 protected:
  // The fixed time text makes repeated writes comparable byte for byte. It is set through a free
  // function and not held by the fixture, so TearDown sets it again.
  void SetUp() override {
    ASSERT_TRUE(dir_.Create("sxf202"));
    SxfSetWriteTimeText("2026-12-15T10:00:00");
  }
  void TearDown() override { SxfSetWriteTimeText(""); }
  std::filesystem::path Out(const char* name) { return dir_.Path() / name; }
  cw::TempDir dir_;
};

// The cast is unchecked: R has to be the record type that belongs to the feature's name, which is
// why tests check names or counts first. A bad index throws from at(). The reference lives only as
// long as the assembly's record.
template <class R>
const R& Rec(const Asm& as, std::size_t i) {
  return *static_cast<const R*>(as.features.at(i).rec.get());
}

TEST_F(SxfAp202Test, HandWrittenGraphGivesTheExpectedRecords) {
  Contents c;
  std::string msg;
  // The second argument picks the form: 0 reads the AP202 graph, 1 the plain feature comments.
  ASSERT_TRUE(ReadAll(Data("golden.p21"), 0, &c, &msg)) << msg;
  EXPECT_EQ(c.author, J("設計者"));
  EXPECT_EQ(c.org, "CW");
  EXPECT_EQ(c.text3, "Tevara7 1.0");
  EXPECT_NE(c.text4.find("Ver3"), std::string::npos);
  // Tables.
  ASSERT_EQ(c.tableRecs[1].size(), 2u);
  EXPECT_STREQ(static_cast<SxfLayerRec*>(c.tableRecs[1][0].get())->name, "base");
  EXPECT_EQ(static_cast<SxfLayerRec*>(c.tableRecs[1][0].get())->shown, 1);
  EXPECT_STREQ(static_cast<SxfLayerRec*>(c.tableRecs[1][1].get())->name, J("壁").c_str());
  EXPECT_EQ(static_cast<SxfLayerRec*>(c.tableRecs[1][1].get())->shown, 0);
  ASSERT_EQ(c.tableRecs[2].size(), 1u);
  EXPECT_STREQ(static_cast<SxfColourRec*>(c.tableRecs[2][0].get())->name, "red");
  ASSERT_EQ(c.tableRecs[3].size(), 1u);
  const auto& rgb = *static_cast<SxfUserColourRec*>(c.tableRecs[3][0].get());
  EXPECT_EQ(rgb.red, 51);
  EXPECT_EQ(rgb.green, 102);
  EXPECT_EQ(rgb.blue, 153);
  ASSERT_EQ(c.tableRecs[4].size(), 1u);
  ASSERT_EQ(c.tableRecs[6].size(), 2u);
  EXPECT_EQ(static_cast<SxfWidthRec*>(c.tableRecs[6][1].get())->width, 0.5);
  ASSERT_EQ(c.tableRecs[7].size(), 1u);
  EXPECT_STREQ(static_cast<SxfFontRec*>(c.tableRecs[7][0].get())->name, J("明朝").c_str());

  // The sheet and its features.
  ASSERT_EQ(c.asms[1].size(), 1u);
  const Asm& sheet = c.asms[1][0];
  const auto& sr = *static_cast<SxfSheetRec*>(sheet.rec.get());
  EXPECT_STREQ(sr.name, "A3");
  EXPECT_EQ(sr.size, 3);
  EXPECT_EQ(sr.orientation, 1);
  ASSERT_EQ(sheet.features.size(), 6u);
  // The features come back in a fixed order, and the Rec calls below rely on these positions.
  const char* names[] = {"LINE", "ARC", "ARC", "TEXT", "FILL_AREA_STYLE_COLOUR", "SFIG_LOCATE"};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(sheet.features[i].name, names[i]);
  const auto& line = Rec<SxfLineRec>(sheet, 0);
  // Layer numbers count from 1 in table order, so 1 is "base" here and the 2 of the second arc is
  // the hidden layer.
  EXPECT_EQ(line.a.layer, 1);
  EXPECT_EQ(line.a.colour, 2);  // red
  EXPECT_EQ(line.a.lineType, 2);  // dashed
  EXPECT_EQ(line.a.width, 1);
  EXPECT_DOUBLE_EQ(line.x2, 100);
  EXPECT_DOUBLE_EQ(line.y2, 50);
  const auto& ccw = Rec<SxfArcRec>(sheet, 1);
  EXPECT_EQ(ccw.direction, 0);
  EXPECT_EQ(ccw.a.width, 2);
  EXPECT_DOUBLE_EQ(ccw.start, 30);
  EXPECT_DOUBLE_EQ(ccw.end, 300);
  EXPECT_DOUBLE_EQ(ccw.radius, 5);
  // Start and end follow the arc's own direction: this one runs clockwise from 90 down to 0, while
  // the arc before it runs counter-clockwise from 30 to 300.
  const auto& cw = Rec<SxfArcRec>(sheet, 2);
  EXPECT_EQ(cw.direction, 1);
  EXPECT_EQ(cw.a.layer, 2);
  EXPECT_DOUBLE_EQ(cw.cx, 30);
  EXPECT_DOUBLE_EQ(cw.start, 90);
  EXPECT_DOUBLE_EQ(cw.end, 0);
  const auto& text = Rec<SxfTextRec>(sheet, 3);
  // In CP932 the second byte of both kanji and kana here is 0x5C, the backslash, so the text shows
  // whether the reader treats double-byte characters as units. The apostrophe tests the quoting.
  EXPECT_STREQ(text.text, J("表ソA'b").c_str());
  EXPECT_EQ(text.colour, 17);
  EXPECT_EQ(text.font, 1);
  EXPECT_EQ(text.basePoint, 1);
  EXPECT_EQ(text.direction, 1);
  EXPECT_DOUBLE_EQ(text.height, 5);
  EXPECT_DOUBLE_EQ(text.width, 12);
  EXPECT_DOUBLE_EQ(text.spacing, 0.5);
  EXPECT_DOUBLE_EQ(text.x, 20);
  const auto& fill = Rec<SxfFillColourRec>(sheet, 4);
  EXPECT_EQ(fill.colour, 2);
  EXPECT_EQ(fill.boundary, 2);  // the first curve: position 0 + 2
  ASSERT_EQ(fill.holeCount, 1);
  // The second curve, position 1 + 2.
  EXPECT_EQ(fill.holes[0], 3);
  const auto& loc = Rec<SxfSfigLocateRec>(sheet, 5);
  EXPECT_STREQ(loc.name, "S1");
  EXPECT_EQ(loc.layer, 1);
  EXPECT_NEAR(loc.angle, 30, 1e-9);
  EXPECT_NEAR(loc.ratioX, 2, 1e-9);
  EXPECT_NEAR(loc.ratioY, 2, 1e-9);
  EXPECT_DOUBLE_EQ(loc.x, 100);

  // The sub-figure and the composite curves.
  ASSERT_EQ(c.asms[2].size(), 1u);
  EXPECT_STREQ(static_cast<SxfSubfigRec*>(c.asms[2][0].rec.get())->name, "S1");
  EXPECT_EQ(static_cast<SxfSubfigRec*>(c.asms[2][0].rec.get())->kind, 1);
  ASSERT_EQ(c.asms[2][0].features.size(), 1u);
  EXPECT_EQ(c.asms[2][0].features[0].name, "LINE");
  ASSERT_EQ(c.asms[3].size(), 2u);
  EXPECT_EQ(static_cast<SxfCurveRec*>(c.asms[3][0].rec.get())->visible, 0);
  EXPECT_EQ(static_cast<SxfCurveRec*>(c.asms[3][0].rec.get())->colour, 2);
  ASSERT_EQ(c.asms[3][0].features.size(), 1u);
  EXPECT_EQ(Rec<SxfPolylineRec>(c.asms[3][0], 0).count, 5);
  ASSERT_EQ(c.asms[3][1].features.size(), 2u);
  EXPECT_DOUBLE_EQ(Rec<SxfArcRec>(c.asms[3][1], 1).start, 180);
}

TEST_F(SxfAp202Test, HandWrittenGraphWritesBackToTheSameGraph) {
  Contents c;
  std::string msg;
  ASSERT_TRUE(ReadAll(Data("golden.p21"), 0, &c, &msg)) << msg;
  // The reader numbers the first curve 2, but the writer expects 1. Without the shift the fills
  // would name the wrong curves or none.
  ShiftFillIds(&c, -1);
  const auto out = Out("back.p21");
  ASSERT_TRUE(WriteAll(out, 0, c)) << SxfPopMessage(0);
  const auto want = GraphOf(Data("golden.p21"));
  const auto got = GraphOf(out);
  EXPECT_EQ(want.size(), got.size());
  std::vector<std::string> missing, extra;
  // Both inputs are sorted by Canon. Repeated strings are counted, so an instance present twice on
  // one side and once on the other is still reported.
  std::set_difference(want.begin(), want.end(), got.begin(), got.end(),
                      std::back_inserter(missing));
  std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
  // A string holds everything its instance refers to and can grow long, so the message is cut at
  // 400 characters.
  for (const auto& m : missing) ADD_FAILURE() << "missing: " << m.substr(0, 400);
  for (const auto& e : extra) ADD_FAILURE() << "extra: " << e.substr(0, 400);
  // The header follows the level-2 AP202 convention.
  const std::string bytes = Slurp(out);
  EXPECT_NE(bytes.find("FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));"), std::string::npos);
  EXPECT_NE(bytes.find("\\X2\\886830BD\\X0\\A''b"), std::string::npos);
  // The feature comments of the plain form must not appear in a graph file.
  EXPECT_EQ(bytes.find("/*SXF"), std::string::npos);
}

TEST_F(SxfAp202Test, FeatureCommentGoldenKeepsEveryRecordThroughTheGraph) {
  Contents plain;
  std::string msg;
  ASSERT_TRUE(ReadAll(Data("golden.sfc"), 1, &plain, &msg)) << msg;
  const auto p21 = Out("golden.p21");
  ASSERT_TRUE(WriteAll(p21, 0, plain)) << SxfPopMessage(0);
  Contents graph;
  ASSERT_TRUE(ReadAll(p21, 0, &graph, &msg)) << msg;
  EXPECT_EQ(graph.author, plain.author);
  EXPECT_EQ(graph.org, plain.org);
  EXPECT_EQ(graph.text3, plain.text3);
  // Every feature kind came through.
  std::vector<int> seen(SXF_FEATURE_KINDS, 0);
  for (const auto& list : graph.asms)
    for (const Asm& as : list)
      for (const Feature& f : as.features) {
        const int k = SxfFeatureKindOf(f.name);
        // An unknown name gives a negative kind, which must not be used as an index into seen.
        ASSERT_GE(k, 0) << f.name;
        ++seen[static_cast<std::size_t>(k)];
      }
  // This also demands that golden.sfc holds at least one feature of every kind, so a newly added
  // kind needs an example there.
  for (int k = 0; k < SXF_FEATURE_KINDS; ++k)
    EXPECT_GT(seen[static_cast<std::size_t>(k)], 0) << SxfFeatureName(k);
  // Tables: the plain ones lead (the graph may add a pre-defined entry a
  // feature names); layers that hold nothing are left out.
  for (int k = 2; k <= 7; ++k) EXPECT_GE(graph.tableRecs[k].size(), plain.tableRecs[k].size()) << k;
  // Cuts off the entries the graph added at the end, so that both sides flatten to the same number
  // of records. Table 1, the layers, is left as read.
  for (int k = 2; k <= 7; ++k) graph.tableRecs[k].resize(plain.tableRecs[k].size());
  // Only the graph side is shifted, since the plain reader already numbers curves as the writer
  // does.
  ShiftFillIds(&graph, -1);
  NormaliseForGraph(&plain);
  ExpectSameRecords(Flatten(plain, Out("a.sfc")), Flatten(graph, Out("b.sfc")));
}

TEST_F(SxfAp202Test, OnlyLayersThatHoldSomethingAreWritten) {
  char a[SXF_HEADER_SIZE]{}, o[SXF_HEADER_SIZE]{}, t3[SXF_HEADER_SIZE]{}, t4[SXF_HEADER_SIZE]{};
  const auto p = Out("layers.p21");
  // The first number, 1, opens for writing where the reading tests pass 0. The last one is the
  // mode: 2 for AP202, 1 for the plain form.
  ASSERT_GE(SXFopen_AP202(p.c_str(), 1, 0.001, 0.001, 0, 2, 2, a, o, t3, t4), 0);
  for (const char* n : {"empty", "used", "hidden"}) {
    SxfLayerRec l;
    std::strcpy(l.name, n);
    l.shown = std::string(n) == "hidden" ? 0 : 1;
    ASSERT_GE(SxfWriteTable(0, SXF_TABLE_LAYER, &l), 0);
  }
  SxfWidthRec w;
  w.width = 0.13;
  ASSERT_GE(SxfWriteTable(0, SXF_TABLE_WIDTH, &w), 0);
  SxfSheetRec sheet;
  std::strcpy(sheet.name, "S");
  ASSERT_GE(SxfWriteAssemblyName(0, SXF_ASM_SHEET, &sheet), 0);
  SxfLineRec line;
  // Layers 2 and 3 are "used" and "hidden"; nothing refers to layer 1, so "empty" is the one that
  // gets dropped.
  line.a.layer = 2;
  line.x2 = 1;
  ASSERT_GE(SxfWriteNextFeature(0, "LINE", &line), 0);
  line.a.layer = 3;
  ASSERT_GE(SxfWriteNextFeature(0, "LINE", &line), 0);
  // A fill may not name a curve that was not written.
  SxfFillColourRec fill;
  fill.boundary = 1;
  // The refusal comes at once, not at the close, and does not spoil the file: the close below
  // succeeds and the two lines are still there.
  EXPECT_LT(SxfWriteNextFeature(0, "FILL_AREA_STYLE_COLOUR", &fill), 0);
  EXPECT_NE(SxfPopMessage(0).find("_AP202"), std::string::npos);
  ASSERT_GE(SXFclose_AP202(), 0);
  Contents c;
  std::string msg;
  ASSERT_TRUE(ReadAll(p, 0, &c, &msg)) << msg;
  ASSERT_EQ(c.tableRecs[1].size(), 2u);
  EXPECT_STREQ(static_cast<SxfLayerRec*>(c.tableRecs[1][0].get())->name, "used");
  EXPECT_STREQ(static_cast<SxfLayerRec*>(c.tableRecs[1][1].get())->name, "hidden");
  EXPECT_EQ(static_cast<SxfLayerRec*>(c.tableRecs[1][1].get())->shown, 0);
  ASSERT_EQ(c.asms[1].size(), 1u);
  ASSERT_EQ(c.asms[1][0].features.size(), 2u);
  // With "empty" gone the remaining layers move up, and the features are renumbered with them: 2
  // becomes 1 and 3 becomes 2.
  EXPECT_EQ(Rec<SxfLineRec>(c.asms[1][0], 0).a.layer, 1);
  EXPECT_EQ(Rec<SxfLineRec>(c.asms[1][0], 1).a.layer, 2);
}

TEST_F(SxfAp202Test, ARecordNamingNoTableEntryFailsTheCloseAndKeepsTheFile) {
  const auto p = Out("keep.p21");
  // Known content, so that the last check can tell an untouched file from a rewritten one.
  Spit(p, "old");
  char a[SXF_HEADER_SIZE]{}, o[SXF_HEADER_SIZE]{}, t3[SXF_HEADER_SIZE]{}, t4[SXF_HEADER_SIZE]{};
  ASSERT_GE(SXFopen_AP202(p.c_str(), 1, 0.001, 0.001, 0, 2, 2, a, o, t3, t4), 0);
  SxfSheetRec sheet;
  ASSERT_GE(SxfWriteAssemblyName(0, SXF_ASM_SHEET, &sheet), 0);
  SxfLineRec line;
  line.a.width = 5;  // no width table was written
  // The bad width number is accepted here and only found when the close resolves it, unlike a
  // fill's curve number, which is checked on writing.
  ASSERT_GE(SxfWriteNextFeature(0, "LINE", &line), 0);
  EXPECT_LT(SXFclose_AP202(), 0);
  EXPECT_NE(SxfPopMessage(0).find("SXFclose_AP202"), std::string::npos);
  // A failed close leaves the target as it was, so callers do not lose an earlier file.
  EXPECT_EQ(Slurp(p), "old");
}

TEST_F(SxfAp202Test, TheFormsKeepTheirOwnState) {
  // A plain file open for reading is not disturbed by an AP202 read.
  char a[SXF_HEADER_SIZE], o[SXF_HEADER_SIZE], t3[SXF_HEADER_SIZE], t4[SXF_HEADER_SIZE];
  ASSERT_GE(SXFopen_part21(Data("golden.sfc").c_str(), 0, 0.001, 0.001, 0, 2, 1, a, o, t3, t4), 0);
  Contents c;
  std::string msg;
  // A whole open, read and close of the other form takes place while the plain file is still open.
  ASSERT_TRUE(ReadAll(Data("golden.p21"), 0, &c, &msg)) << msg;
  SxfLayerRec l;
  int end = 0;
  // The 1 as first argument selects the plain form. A return of 1 means its first layer is still
  // there to be read, so the AP202 read did not move or close it.
  EXPECT_EQ(SxfReadTable(1, SXF_TABLE_LAYER, &l, &end), 1);
  // Closed here because the last check opens the plain form again.
  SXFclose_part21();
  // Each open takes the mode of its own form only.
  EXPECT_LT(SXFopen_AP202(Data("golden.p21").c_str(), 0, 0.001, 0.001, 0, 2, 1, a, o, t3, t4), 0);
  SXFclose_AP202();
  // The plain form reads no graph.
  EXPECT_FALSE(ReadAll(Data("golden.p21"), 1, &c, &msg));
}

TEST_F(SxfAp202Test, DamagedGraphsAreRefusedWithAMessage) {
  const std::string good = Slurp(Data("golden.p21"));
  // Replaces the first match only. A text that is no longer in golden.p21 fails the test, so
  // editing that file means updating these cases too.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
  };
  // A chain of a million nested lists.
  std::string deep = good;
  // One nested list takes up two million brackets. A reader that calls itself for each level would
  // run out of stack here.
  deep.insert(deep.find("#400="),
              "#999=X(" + std::string(1000000, '(') + std::string(1000000, ')') + ");\r\n");
  // Most cases change a single spot in the good graph. The cycles are made by letting #105 and
  // #313 name themselves, and "no sheet" misspells the entity name so that no sheet is found. In
  // "unused dangling reference" nothing refers to #403, yet its missing target is enough for a
  // refusal.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"empty", ""},
      {"dangling reference",
       replace("#305=TRIMMED_CURVE('',#304,", "#305=TRIMMED_CURVE('',#7777,")},
      {"reference cycle", replace("#105=POLYLINE('',(#100,", "#105=POLYLINE('',(#105,")},
      {"self-trimmed curve", replace("#313=TRIMMED_CURVE('',#312,", "#313=TRIMMED_CURVE('',#313,")},
      {"wrong arity", replace("#312=CIRCLE('',#311,5.);", "#312=CIRCLE('',#311);")},
      {"wrong arity of a point",
       replace("#301=CARTESIAN_POINT('',(100.,50.));", "#301=CARTESIAN_POINT((100.,50.));")},
      {"point with one coordinate", replace("(100.,50.));", "(100.));")},
      {"wrong entity", replace("#343=ANNOTATION_FILL_AREA('',(#107,#120));",
                               "#343=ANNOTATION_FILL_AREA('',(#105,#120));")},
      {"duplicate id", replace("#101=CARTESIAN_POINT", "#100=CARTESIAN_POINT")},
      {"unknown colour",
       replace("#20=CURVE_STYLE('',#12,#13,#10);", "#20=CURVE_STYLE('',#12,#13,#100);")},
      {"no sheet", replace("#363=DRAWING_SHEET_REVISION(", "#363=DRAWING_SHEET_REVISIONS(")},
      {"unused dangling reference",
       replace("#402=INVISIBILITY((#401,#108,#121));",
               "#402=INVISIBILITY((#401,#108,#121));#403=LINE('',#5000,$);")},
      {"text not a string", replace("#336=TEXT_LITERAL('','", "#336=TEXT_LITERAL('',5,'")},
      {"deep lists", deep},
  };
  for (const auto& c : cases) {
    const auto p = Out("bad.p21");
    Spit(p, c.bytes);
    Contents got;
    std::string msg;
    EXPECT_FALSE(ReadAll(p, 0, &got, &msg)) << c.what;
    EXPECT_NE(msg, "?") << c.what;
    // The prefix shows that the damage is found while opening, before any record is handed out.
    EXPECT_NE(msg.find("SXFopen_AP202: "), std::string::npos) << c.what << ": " << msg;
  }
}

TEST_F(SxfAp202Test, AMissingReferenceAtAnyDepthIsTheOneReported) {
  // References inside lists, lists of lists and typed values, after texts,
  // enumerations and binaries that hold '#': the first missing one in the
  // order of the text is named, with the instance that holds it.
  const std::string good = Slurp(Data("golden.p21"));
  const std::string anchor = "#402=INVISIBILITY(";
  ASSERT_NE(good.find(anchor), std::string::npos);
  // In the first case #5001 is reported although #5002 is less deeply nested, because it comes
  // first in the text. '#5006' lies inside a string and is no reference. The last case is an
  // instance made of two parts, where #10 exists and #5008 is the first one missing.
  const struct {
    const char* instance;
    const char* at;
    const char* missing;
  } cases[] = {
      {"#403=LINE('',(1.,(2.,#5001)),#5002);", "#403: ", "#5001"},
      {"#403=LINE('',PARAMETER_VALUE((#5003)),#5004);", "#403: ", "#5003"},
      {"#403=LINE('',(1.,(2.,'a'),()),#5005);", "#403: ", "#5005"},
      {"#403=LINE('#5006',(.E.,\"0F\",$,*),#5007);", "#403: ", "#5007"},
      {"#404=(A((#10,(#5008)))B(#5009));", "#404: ", "#5008"},
  };
  for (const auto& c : cases) {
    std::string bytes = good;
    // Inserting before an existing instance keeps the new line inside the data section.
    bytes.insert(bytes.find(anchor), std::string(c.instance) + "\r\n");
    const auto p = Out("ref.p21");
    Spit(p, bytes);
    Contents got;
    std::string msg;
    EXPECT_FALSE(ReadAll(p, 0, &got, &msg)) << c.instance;
    // The library's messages are in CP932, so the text is converted before it is compared with a
    // UTF-8 literal.
    const std::string text = cw::Cp932ToUtf8(msg);
    EXPECT_NE(text.find(std::string(c.at) + "参照先のインスタンスがありません: " + c.missing),
              std::string::npos)
        << c.instance << ": " << text;
  }
}

TEST_F(SxfAp202Test, ASubfigureThatPlacesItselfIsReadAsItStands) {
  // The graph cycles through the sub-figure's own map; the library only
  // names the placed sub-figure (the drawing reader guards the expansion).
  std::string s = Slurp(Data("golden.p21"));
  const std::string from = "#208=DRAUGHTING_SUBFIGURE_REPRESENTATION('S1',(#206,";
  // #354 places S1 and now stands among S1's own items, ahead of #206. That is why the placement
  // is expected as feature 0, with the original line after it.
  s.replace(s.find(from), from.size(), "#208=DRAUGHTING_SUBFIGURE_REPRESENTATION('S1',(#354,#206,");
  const auto p = Out("self.p21");
  Spit(p, s);
  Contents c;
  std::string msg;
  ASSERT_TRUE(ReadAll(p, 0, &c, &msg)) << msg;
  ASSERT_EQ(c.asms[2].size(), 1u);
  ASSERT_EQ(c.asms[2][0].features.size(), 2u);
  EXPECT_STREQ(Rec<SxfSfigLocateRec>(c.asms[2][0], 0).name, "S1");
}

TEST_F(SxfAp202Test, AVeryLongReferenceChainIsReadWithoutRecursion) {
  // 200 000 composite curves each ending in the next one's segment: each is
  // refused as an element of a composite curve, never walked down.
  std::string s =
      "ISO-10303-21;\r\nHEADER;\r\nENDSEC;\r\nDATA;\r\n#1=DRAWING_SHEET_REVISION('s',(),$,'1');"
      "\r\n";
  const int n = 200000;
  for (int i = 1; i <= n; ++i) {
    // Segments get even numbers and curves odd ones from 3 up, so #1 stays free for the sheet. For
    // i = 1, curve #3 holds segment #2, which points to curve #5; the last segment points back to
    // its own curve, #400001.
    const int seg = 2 * i, cc = 2 * i + 1;
    s += "#" + std::to_string(seg) + "=COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,#" +
         std::to_string(i < n ? cc + 2 : cc) + ");\r\n";
    s += "#" + std::to_string(cc) + "=COMPOSITE_CURVE('',(#" + std::to_string(seg) + "),.U.);\r\n";
  }
  s += "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
  const auto p = Out("chain.p21");
  Spit(p, s);
  Contents c;
  std::string msg;
  ASSERT_TRUE(ReadAll(p, 0, &c, &msg)) << msg;
  // All the curves are listed although the sheet refers to none of them.
  ASSERT_EQ(c.asms[3].size(), static_cast<std::size_t>(n));
  // Each element is served by its entity's name, without a record.
  EXPECT_EQ(c.asms[3][0].features.at(0).name, "COMPOSITE_CURVE");
  EXPECT_EQ(c.asms[3][0].features.at(0).rec, nullptr);
}

// Instance numbers far apart (as another program may give them) are read
// as the same graph; a number given twice is refused, naming it.
TEST_F(SxfAp202Test, InstanceNumbersFarApartReadAsTheSameGraph) {
  const std::string good = Slurp(Data("golden.p21"));
  std::string far;
  for (std::size_t i = 0; i < good.size(); ++i) {
    far += good[i];
    if (good[i] != '#' || i + 1 >= good.size() || !std::isdigit(static_cast<unsigned char>(good[i + 1])))
      continue;
    std::size_t e = i + 1;
    while (e < good.size() && std::isdigit(static_cast<unsigned char>(good[e]))) ++e;
    // The mapping keeps numbers distinct and in order while spreading them out: #1 becomes
    // #901000003 and #2 becomes #902000006.
    far += std::to_string(std::stoll(good.substr(i + 1, e - i - 1)) * 1000003 + 900000000);
    // Steps to the last digit, so that the loop's own increment lands on the character after the
    // number.
    i = e - 1;
  }
  ASSERT_NE(far, good);
  Contents want, got;
  std::string msg;
  ASSERT_TRUE(ReadAll(Data("golden.p21"), 0, &want, &msg)) << msg;
  const auto p = Out("far.p21");
  Spit(p, far);
  ASSERT_TRUE(ReadAll(p, 0, &got, &msg)) << msg;
  // The same records write the same file.
  ShiftFillIds(&want, -1);
  ShiftFillIds(&got, -1);
  ASSERT_TRUE(WriteAll(Out("back.p21"), 0, want)) << SxfPopMessage(0);
  // Must be read before the next write, which goes to the same path. Comparing bytes works because
  // SetUp fixes the time text.
  const std::string wantBytes = Slurp(Out("back.p21"));
  ASSERT_TRUE(WriteAll(Out("back.p21"), 0, got)) << SxfPopMessage(0);
  EXPECT_EQ(Slurp(Out("back.p21")), wantBytes);
  // Rules out that the two files are equal only because both are nearly empty.
  EXPECT_GT(wantBytes.size(), 3000u);

  // The point #101 numbered as #100 is, both far up.
  std::string twice = far;
  // #101 has become #1001000303; it is renamed to #1000000300, the number that #100 already has.
  const std::string from = "#" + std::to_string(101LL * 1000003 + 900000000) + "=CARTESIAN_POINT";
  const auto at = twice.find(from);
  ASSERT_NE(at, std::string::npos);
  twice.replace(at, from.size(), "#" + std::to_string(100LL * 1000003 + 900000000) + "=CARTESIAN_POINT");
  Spit(p, twice);
  EXPECT_FALSE(ReadAll(p, 0, &got, &msg));
  EXPECT_NE(msg.find("#" + std::to_string(100LL * 1000003 + 900000000) + ": " +
                     J("インスタンス番号が重複しています")),
            std::string::npos)
      << msg;
}

// A polyline of many points (its lists longer than a hundred bytes), with
// whole, negative and exponent coordinates, keeps every point.
TEST_F(SxfAp202Test, ALongPolylineKeepsEveryPoint) {
  const int n = 300;
  std::string s =
      "ISO-10303-21;\r\nHEADER;\r\nENDSEC;\r\nDATA;\r\n"
      "#1=DRAWING_SHEET_REVISION('s',(#2),$,'1');\r\n"
      "#2=ANNOTATION_CURVE_OCCURRENCE('',(),#3);\r\n#3=POLYLINE('',(";
  // The points are numbered from #10 to #309, clear of the three instances above.
  for (int i = 0; i < n; ++i) s += (i ? ",#" : "#") + std::to_string(10 + i);
  s += "));\r\n";
  auto xText = [](int i) {
    // Odd points give whole numbers without a decimal point, such as -1000000000000 for i = 1.
    // Even ones give exponents after a bare point, such as "30.E-8" for i = 2.
    return i % 2 ? "-" + std::to_string(1000000000000LL * i) : std::to_string(15 * i) + ".E-8";
  };
  // The lower-case entity name is deliberate input: the reader has to accept it like the
  // upper-case one.
  for (int i = 0; i < n; ++i)
    s += "#" + std::to_string(10 + i) + "=cartesian_point('',(" + xText(i) + "," +
         std::to_string(-i) + "));\r\n";
  s += "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
  const auto p = Out("long.p21");
  Spit(p, s);
  Contents c;
  std::string msg;
  ASSERT_TRUE(ReadAll(p, 0, &c, &msg)) << msg;
  ASSERT_EQ(c.asms[1].size(), 1u);
  ASSERT_EQ(c.asms[1][0].features.size(), 1u);
  const auto& r = Rec<SxfPolylineRec>(c.asms[1][0], 0);
  ASSERT_EQ(r.count, n);
  ASSERT_EQ(r.xs.size(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const std::string t = xText(i);
    double x = 0;
    // from_chars ignores the locale and rounds to the nearest double, so the exact comparison
    // below asks the same accuracy of the reader.
    std::from_chars(t.data(), t.data() + t.size(), x);
    EXPECT_EQ(r.xs[static_cast<std::size_t>(i)], x) << i;
    EXPECT_EQ(r.ys[static_cast<std::size_t>(i)], -i) << i;
  }
}

// Mutates the golden graph with a fixed seed and reads every result: each
// is read or refused, never a crash (the sanitized build runs it too).
TEST_F(SxfAp202Test, FuzzMutatedGoldenGraph) {
  const std::string source = Slurp(Data("golden.p21"));
  std::mt19937 rng(20261216);
  // Mostly characters that mean something in the file syntax, so edits tend to hit quotes, lists,
  // references and numbers.
  const char alphabet[] = "'\\()#=,;$*.0123456789-eETFX\r\n";
  int refused = 0, read = 0;
  const auto p = Out("fuzz.p21");
  for (int round = 0; round < 300; ++round) {
    std::string s = source;
    const int edits = 1 + static_cast<int>(rng() % 6);
    // The check for an empty text protects the remainder below from a division by zero.
    for (int e = 0; e < edits && !s.empty(); ++e) {
      const std::size_t at = rng() % s.size();
      switch (rng() % 4) {
        case 0:
          // The - 1 leaves out the terminating NUL of the array.
          s[at] = alphabet[rng() % (sizeof alphabet - 1)];
          break;
        case 1:
          s.erase(at, 1 + rng() % 8);
          break;
        case 2:
          s.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]);
          break;
        default: {  // point a reference elsewhere
          // Takes the next '#' after the chosen position and changes only the digit that follows,
          // so #105 may become #705, which either exists or dangles.
          const std::size_t h = s.find('#', at);
          if (h != std::string::npos && h + 1 < s.size())
            s[h + 1] = static_cast<char>('1' + rng() % 9);
        }
      }
    }
    Spit(p, s);
    Contents c;
    std::string msg;
    if (ReadAll(p, 0, &c, &msg)) {
      ++read;
    } else {
      ++refused;
      // A refusal has to come with a real message, whatever the damage was.
      EXPECT_NE(msg, "?");
    }
  }
  // At least one refusal shows that the edits do real damage; the sum below confirms that all 300
  // rounds were counted.
  EXPECT_GT(refused, 0);
  EXPECT_GT(read + refused, 299);
}

}  // namespace
}  // namespace tv
