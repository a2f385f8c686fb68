// The bytes the SXF writer makes, pinned: drawings covering the feature
// kinds (the golden files read in, a drawing made here with groups, parts,
// partial drawings, fills with holes, texts laid out into pieces and
// splines, and a long one of some thousand entities) written as ".sfc" and
// ".p21" with the program's writer hooks, and the library's calls made
// directly with tables written between the features of an assembly.  Each
// file must be byte for byte the one kept in tests/cad/formats/data/sxf/
// written (the long drawing by its size and FNV-1a hash).
//
// CW_SXF_WRITTEN_DIR=folder writes the files made into folder instead of
// comparing (for a writer whose output is meant to change).
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cad/annotation/annotation_renderer.h"
#include "cad/annotation/dim_geometry.h"
#include "cad/formats/sxf/sxf_lib.h"
#include "cad/formats/sxf/sxf_number.h"
#include "cad/formats/sxf/sxf_read.h"
#include "cad/formats/sxf/sxf_write.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "platform/cp932.h"
#include "platform/temp_dir.h"

namespace tv {
namespace {

std::string Jb(const char* utf8) { return cw::Utf8ToCp932(utf8); }

const std::filesystem::path& SxfDataDir() {
  static const std::filesystem::path d =
      std::filesystem::path(CW_SOURCE_DIR) / "tests" / "cad" / "formats" / "data" / "sxf";
  return d;
}

std::string SlurpBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// FNV-1a in 64 bits: xor first, then multiply. The loop variable must be unsigned, as a signed
// char would extend the sign of CP932 bytes from 0x80 up and change the upper bits of the hash.
std::uint64_t Fnv1a(const std::string& s) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Where two byte strings part: the line and its text in both.
std::string FirstDifference(const std::string& a, const std::string& b) {
  // Finds the first unequal byte, or the end of the shorter string, then steps back to the start
  // of its line. For "ab\ncd" and "ab\ncx" i is 4, the newline before it is at 2, so the line
  // starts at 3 and the texts shown are "cd" and "cx".
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const std::size_t from = a.rfind('\n', i == 0 ? 0 : i - 1);
  const std::size_t start = from == std::string::npos ? 0 : from + 1;
  // On a last line without a newline find gives npos; the length is then huge and substr cuts it
  // to what is left.
  auto line = [&](const std::string& s) { return s.substr(start, s.find('\n', start) - start); };
  return "byte " + std::to_string(i) + ": expected \"" + line(a) + "\", written \"" + line(b) + "\"";
}

// Joins the writer to the annotation code: dimension end points go through DimFixEndPoints, and
// texts are split by TextLayoutPieces. When the layout fails the hook returns false and leaves out
// untouched.
SxfWriteHooks ProgramHooks() {
  SxfWriteHooks hooks;
  hooks.checkDimEndPoints = [](tagFIGDIM* d, double tolerance) { DimFixEndPoints(d, tolerance); };
  hooks.textPieces = [](const CDrawDoc& doc, const tagFIGTEXT& text,
                        std::vector<SxfTextPiece>* out) {
    std::vector<TextPiece> pieces;
    if (!TextLayoutPieces(doc, text, true, &pieces)) return false;
    for (TextPiece& p : pieces) out->push_back({std::move(p.text), p.format});
    return true;
  };
  return hooks;
}

// Gives each test its own folder, the same options and a fixed clock. gtest makes a new fixture
// for each test, so options changed in one do not reach the next; the time text is held by the
// library and outlives the fixture, which is why TearDown replaces it.
class SxfWriteBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.Create("sxfbytes"));
    // The time goes into the file header, so with the real clock no two runs would give the same
    // bytes.
    SxfSetWriteTimeText("2026-01-01T00:00:00");
    options_.author = Jb("作成者");
    options_.organisation = "CW";
    options_.versionText = "7.0";
    if (const char* out = std::getenv("CW_SXF_WRITTEN_DIR")) regenerate_ = out;
  }
  void TearDown() override { SxfSetWriteTimeText(""); }

  // The file made as name must be the kept file of that name.
  void ExpectKept(const std::filesystem::path& made, const std::string& name) {
    const std::string bytes = SlurpBytes(made);
    ASSERT_FALSE(bytes.empty()) << name;
    // Comes before the kept file is read, so a file for a new name can be made while none is kept
    // yet.
    if (!regenerate_.empty()) {
      std::filesystem::create_directories(regenerate_);
      std::ofstream(regenerate_ / name, std::ios::binary) << bytes;
      return;
    }
    const std::string kept = SlurpBytes(SxfDataDir() / "written" / name);
    // SlurpBytes gives an empty string for a file it can't open, so a missing kept file is
    // reported here and not as a difference at byte 0.
    ASSERT_FALSE(kept.empty()) << "no kept file " << name;
    EXPECT_EQ(kept.size(), bytes.size()) << name;
    // Compared as a bool because EXPECT_EQ would print both files whole on failure; the message
    // shows just the line where they part.
    EXPECT_TRUE(kept == bytes) << name << " " << FirstDifference(kept, bytes);
  }
  // The file made must have the size and hash given.
  void ExpectHash(const std::filesystem::path& made, const std::string& name, std::size_t size,
                  std::uint64_t hash) {
    const std::string bytes = SlurpBytes(made);
    if (!regenerate_.empty()) {
      // Printed in the form of a C++ literal, ready for the Case table of the long drawing; no
      // file is written for it.
      std::printf("%s: %zu bytes, hash 0x%016llxull\n", name.c_str(), bytes.size(),
                  static_cast<unsigned long long>(Fnv1a(bytes)));
      return;
    }
    EXPECT_EQ(bytes.size(), size) << name;
    EXPECT_EQ(Fnv1a(bytes), hash) << name;
  }

  // Writes one document in both forms, plain first, so the second starts from whatever state the
  // first left doc in. An ASSERT here leaves this helper only: the calling test goes on.
  void WriteBoth(CDrawDoc& doc, const std::string& stem) {
    const SxfWriteHooks hooks = ProgramHooks();
    for (const int kindFlag : {1, 0}) {
      const std::string name = stem + (kindFlag == 1 ? ".sfc" : ".p21");
      const auto p = dir_.Path() / name;
      const SxfWriteResult w = WriteSxfTo(doc, p, kindFlag, options_, hooks);
      ASSERT_EQ(w.status, 0) << name << ": " << cw::Cp932ToUtf8(w.message);
      ExpectKept(p, name);
    }
  }

  cw::TempDir dir_;
  SxfWriteOptions options_;
  std::filesystem::path regenerate_;
};

std::unique_ptr<CDrawDoc> FreshDoc() {
  auto d = std::make_unique<CDrawDoc>();
  d->ResetForLoad();
  d->ResetDocumentState(true);
  return d;
}

// ---- a drawing of every kind, made here ---------------------------------------------------

class MadeDrawing {
 public:
  // The standard text formats must exist before Text is called, because it looks its format up by
  // number to work out the width.
  explicit MadeDrawing(CDrawDoc& d) : d_(d) {
    d_.EnsureStandardTextFormats();
    d_.m_nPaper = 3;
    d_.m_nCurWidth = 1;
  }
  // FillFigHead sets the whole head from the document's current state first; the fields assigned
  // after it then override that. The four arguments are narrowed to a byte, so they must lie in 0
  // to 255.
  tagFIGHEAD Head(int layer = 0, int colour = 1, int type = 0, int width = 1) const {
    tagFIGHEAD h;
    d_.FillFigHead(&h);
    h.state = 1;
    h.layer = static_cast<std::uint8_t>(layer);
    h.color = static_cast<std::uint8_t>(colour);
    h.lineType = static_cast<std::uint8_t>(type);
    h.lineWidth = static_cast<std::uint8_t>(width);
    return h;
  }
  int Line(double x1, double y1, double x2, double y2, int layer = 0, int colour = 1) {
    tagFIGLINE l;
    FigInitLine(&l);
    // Line type and width follow from the layer, so that lines on different layers also differ in
    // style: layer 17 gives type 2 and width 2, layer 0 gives type 0 and width 1.
    l.head = Head(layer, colour, layer % 3, 1 + layer % 2);
    l.line = {{x1, y1}, {x2, y2}};
    return d_.AppendLine(&l);
  }
  int Arc(double cx, double cy, double r, double start, double sweep) {
    tagFIGCIRC c;
    c.head = Head(1, 2);
    c.circ = {cx, cy, r, start, sweep};
    return d_.AppendCircle(&c);
  }
  void Ellipse(double cx, double cy, double sweep) {
    tagFIGELLIPSE e;
    FigInitEllipse(&e);
    e.head = Head(2, 3);
    e.arc = {cx, cy, 10, 20, sweep};
    e.ratio = 0.5;
    e.tilt = 30;
    // The points are computed from arc, ratio and tilt, so those must be set before this call.
    d_.BuildEllipsePoints(&e, 1);
    d_.AppendEllipse(&e, false);
  }
  int Text(const std::string& s, double x, double y, int format = 1) {
    tagFIGTEXT t;
    FigInitText(&t);
    // Copies just the tagFIGHEADS part of the head; what else the text's head holds stays as
    // FigInitText set it.
    static_cast<tagFIGHEADS&>(t.head) = static_cast<tagFIGHEADS>(Head(3, 4));
    t.attr.format = static_cast<std::uint8_t>(format);
    t.attr.pos = {x, y};
    t.attr.lineSpacing = -1;
    t.attr.text = s;
    // Needs the text and its format in place, so it comes after both and before the append.
    d_.TextRecomputeWidth(&t.attr, d_.FindTextFormat(format));
    return d_.AppendText(s.c_str(), &t);
  }
  int Hatch(int pattern, const std::vector<tagBPOINT>& pts, double pitch, double second,
            double angle) {
    // All hatches share the document's one edge array and hold a range in it, so the start is
    // taken before the edges are added and nothing else may add edges in between. With 10 edges
    // there already, five points give firstEdge 10 and edgeCount 5. The callers repeat the first
    // point at the end to close the outline.
    const int first = d_.m_HatchEdges.Size();
    for (const tagBPOINT& p : pts) d_.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, p.x, p.y);
    tagFIGHATCH h;
    h.head = Head(4, 5);
    // Called before the fields below are set, so that the values given there are the ones that
    // stay.
    if (pattern == HATCH_SOLID) FigHatchMakeSolid(&h);
    h.head.state = 1;
    h.pattern = static_cast<std::uint8_t>(pattern);
    h.param1 = pattern == HATCH_SOLID ? 0 : pitch;
    h.param2 = second;
    h.angle = angle;
    h.firstEdge = first;
    h.edgeCount = static_cast<int>(pts.size());
    d_.SetHatchRefPoint(&h);
    return d_.AppendHatch(&h);
  }
  void Spline(bool closed, double x) {
    tagFIGCURVE c;
    c.head = Head(5, 6);
    c.kind = 1;
    c.closed = closed ? 1 : 0;
    c.control = {{x, 0}, {x + 5, 8}, {x + 10, -3}, {x + 15, 4}};
    // Must match the length of control, as the count is kept apart from the points.
    c.nControl = static_cast<std::int32_t>(c.control.size());
    d_.AppendCurve(&c, true);
  }

  // Every kind on the sheet, a group and a part, a turned and scaled
  // partial drawing with a fill with a hole and a group of its own.
  void EveryKind() {
    d_.m_Layers[0].SetName("base", true);
    // Layer 17 is the one the second line below is drawn on.
    d_.m_Layers[17].SetName(Jb("壁\\").c_str(), true);
    Line(0, 0, 100, 50);
    Line(5, 5, 6, 7, 17, 9);
    Arc(10, 10, 5, 30, 270);
    Arc(20, 10, 5, 0, 360);
    Ellipse(40, 40, 360);
    Ellipse(60, 40, 120);
    tagFIGMARK m;
    m.head = static_cast<tagFIGHEADS>(Head());
    m.pos = {3, 4};
    m.kind = 2;
    m.size = 1.5;
    d_.AppendMark(&m);
    Text("abc", 30, 30);
    // In CP932 the second byte of each of these three characters is 0x5C, the code of the
    // backslash. Beside a real backslash and quotes they check that escaping goes by characters
    // and not by single bytes.
    Text(Jb("表ソ能 \\ 'q'"), 30, 35, 2);
    Text("line1\r\nline2", 30, 40, 3);
    tagBPOINT poly[4] = {{0, 60}, {10, 60}, {10, 70}, {0, 75}};
    d_.AppendPolyline(4, nullptr, poly);
    Spline(false, 0);
    Spline(true, 30);
    tagFIGDIM dim;
    FigInitDim(&dim);
    dim.head = Head(6, 7);
    dim.dimKind = DIM_LINEAR;
    dim.dimLine = {{0, 20}, {40, 20}};
    dim.extShown[0] = dim.extShown[1] = 1;
    dim.endGiven[0] = dim.endGiven[1] = 1;
    dim.endPoint[0] = {0, 0};
    dim.endPoint[1] = {40, 0};
    // The extension lines start 1 above the measured points at y = 0 and run 1 past the dimension
    // line at y = 20.
    dim.extLine[0] = {{0, 1}, {0, 21}};
    dim.extLine[1] = {{40, 1}, {40, 21}};
    dim.arrowDir[0] = dim.arrowDir[1] = 1;
    dim.arrowKind[0] = dim.arrowKind[1] = 2;
    dim.arrowSize[0] = dim.arrowSize[1] = 2.5;
    dim.arrowPos[0] = {0, 20};
    dim.arrowPos[1] = {40, 20};
    d_.AppendDim(&dim, true);
    Hatch(HATCH_SOLID, {{50, 0}, {60, 0}, {60, 10}, {50, 10}, {50, 0}}, 0, 0, 0);
    Hatch(1, {{70, 0}, {80, 0}, {80, 10}, {70, 10}, {70, 0}}, 2, 0, 30);
    Hatch(3, {{90, 0}, {100, 0}, {100, 10}, {90, 10}, {90, 0}}, 2, 3, 15);
    Hatch(4, {{110, 0}, {120, 0}, {120, 10}, {110, 10}, {110, 0}}, 2, 4, 0);
    // The part and the group have the same name, so the output must keep two things called "Group"
    // apart.
    const int part = d_.NewNamedPart("Group", nullptr, nullptr);
    const int group = d_.NewNamedGroup("Group", nullptr);
    const int a = Line(0, 0, 1, 0);
    const int b = Line(0, 0, 0, 1);
    // The sign of link tells the owner: negative for a part, positive for a group. Membership is
    // held on both sides, so the line's link and the owner's member list, filled just below, must
    // be set together.
    d_.m_Lines[a].head.link = -part;
    d_.m_Lines[b].head.link = group;
    FigGroupAddMember(FIG_LINE, d_.GetPartByNumber(part), a);
    FigGroupAddMember(FIG_LINE, d_.GetGroupByNumber(group), b);
    const int sub = d_.AppendNamedSubfig("S1");
    // Partial drawings are numbered from 1, as 0 in m_nCurSubfig means the sheet itself. Hatches
    // are checked with >= 0 further down because theirs is an index.
    ASSERT_GT(sub, 0);
    d_.m_Subfigs[sub].originX = 100;
    d_.m_Subfigs[sub].originY = 50;
    d_.m_Subfigs[sub].angle = 30;
    d_.m_Subfigs[sub].scale = 50;
    // From here on new figures go into the partial drawing, until the value is set back to 0. The
    // line below starts at (100, 50), the origin given above.
    d_.m_nCurSubfig = sub;
    Line(100, 50, 120, 60);
    Arc(110, 55, 3, 45, 90);
    const tagBCIRC ring{150, 50, 20, 0, 360};
    const int fill = d_.AppendHatchForCircle(8, &ring);
    ASSERT_GE(fill, 0);
    FigHatchMakeSolid(&d_.m_Hatches[fill]);
    d_.m_Hatches[fill].head.state = 1;
    d_.m_Hatches[fill].param1 = 0;
    const int g = d_.NewNamedGroup("G", nullptr);
    const int c = Line(100, 100, 105, 105);
    d_.m_Lines[c].head.link = g;
    FigGroupAddMember(FIG_LINE, d_.GetGroupByNumber(g), c);
    // Gets no figures at all, to cover a partial drawing with nothing in it.
    ASSERT_GT(d_.AppendNamedSubfig("S2 empty"), 0);
    d_.m_nCurSubfig = 0;
  }

  // Some thousand entities on several layers, colours and partial drawings
  // (output of a few megabytes in the ".p21" form).
  void Many() {
    const int sub = d_.AppendNamedSubfig("M1");
    d_.m_Subfigs[sub].scale = 10;
    // Lays the figures on a grid of 100 columns and 40 rows, 10 apart. For i = 1234 that is x =
    // 340, y = 120 on the sheet, and a line on layer 4 in colour 2.
    for (int i = 0; i < 4000; ++i) {
      const double x = (i % 100) * 10.0, y = (i / 100) * 10.0;
      // 7 and 8 have no common factor, so each case of the switch occurs both on the sheet and in
      // the partial drawing.
      d_.m_nCurSubfig = i % 7 == 0 ? sub : 0;
      switch (i % 8) {
        case 0:
        case 1:
        case 2: Line(x, y, x + 7, y + 3, i % 5, 1 + i % 9); break;
        case 3: Arc(x, y, 4, i % 360, i % 2 ? 360 : 120); break;
        case 4: Text("T" + std::to_string(i), x, y); break;
        case 5: Ellipse(x, y, i % 2 ? 360 : 200); break;
        // Of the numbers that reach this case, 6, 22, 38 and so on are solid, while 14, 30, 46 and
        // so on get pattern 1.
        case 6: Hatch(i % 16 == 6 ? HATCH_SOLID : 1, {{x, y}, {x + 5, y}, {x + 5, y + 5}, {x, y}}, 1, 0, 0); break;
        default: {
          tagBPOINT p[3] = {{x, y}, {x + 2, y + 1}, {x + 4, y}};
          d_.AppendPolyline(3, nullptr, p);
        }
      }
    }
    d_.m_nCurSubfig = 0;
  }

 private:
  CDrawDoc& d_;
};

TEST_F(SxfWriteBytesTest, TheGoldenDrawingsAreWrittenAsBefore) {
  for (const char* name : {"golden.sfc", "golden_alt.sfc", "golden.p21"}) {
    SCOPED_TRACE(name);
    // A new document for each file, so that no layers or figures of the one before end up in the
    // output.
    auto doc = FreshDoc();
    const std::string n(name);
    const SxfReadResult r =
        ReadSxfInto(*doc, SxfDataDir() / n, n.ends_with(".sfc") ? 1 : 0, SxfOptions{}, SxfReadHooks{});
    ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
    // The extension becomes part of the stem to keep golden.sfc and golden.p21 apart:
    // golden_alt.sfc is written as from_golden_alt_sfc.sfc and from_golden_alt_sfc.p21.
    WriteBoth(*doc, "from_" + n.substr(0, n.find('.')) + "_" + n.substr(n.find('.') + 1));
  }
}

TEST_F(SxfWriteBytesTest, ADrawingOfEveryKindIsWrittenAsBefore) {
  auto doc = FreshDoc();
  MadeDrawing(*doc).EveryKind();
  WriteBoth(*doc, "every_kind");
  // Only shown figures, layer numbers in the names, texts whole.
  options_.outputLayer = 1;
  options_.layerNumbers = true;
  options_.splitTexts = false;
  // The two ellipses of EveryKind lie on layer 2, so they are among the figures this hides.
  doc->m_Layers[2].shown = false;
  WriteBoth(*doc, "every_kind_options");
}

TEST_F(SxfWriteBytesTest, ALongDrawingIsWrittenAsBefore) {
  auto doc = FreshDoc();
  MadeDrawing(*doc).Many();
  const SxfWriteHooks hooks = ProgramHooks();
  // A failure here tells that the bytes changed but not where, as nothing is kept to compare with.
  // With CW_SXF_WRITTEN_DIR set the new size and hash are printed instead.
  struct Case {
    int kindFlag;
    const char* name;
    std::size_t size;
    std::uint64_t hash;
  };
  for (const Case& c : {Case{1, "many.sfc", 503777, 0x8b80c676cd2725f2ull},
                      Case{0, "many.p21", 1628116, 0xd729ffa5602e38adull}}) {
    const auto p = dir_.Path() / c.name;
    const SxfWriteResult w = WriteSxfTo(*doc, p, c.kindFlag, options_, hooks);
    ASSERT_EQ(w.status, 0) << c.name << ": " << cw::Cp932ToUtf8(w.message);
    ExpectHash(p, c.name, c.size, c.hash);
  }
}

// The library's calls made directly: tables also between the features of
// an assembly (they go before that assembly's features), sub-figures,
// composite curves named by fills, texts with escapes.
void WriteByCalls(int kindFlag) {
  // A file of the form kindFlag must be open for writing, and it is left open for the caller to
  // close. An ASSERT inside these lambdas leaves the lambda only, so after a failed call the later
  // ones are still made and may fail too.
  auto table = [&](int kind, const void* rec) { ASSERT_GE(SxfWriteTable(kindFlag, kind, rec), 0); };
  auto asmName = [&](int kind, const void* rec) {
    ASSERT_GE(SxfWriteAssemblyName(kindFlag, kind, rec), 0) << SxfPopMessage(kindFlag);
  };
  auto feature = [&](const char* name, const void* rec) {
    ASSERT_GE(SxfWriteNextFeature(kindFlag, name, rec), 0) << SxfPopMessage(kindFlag);
  };
  SxfLayerRec l1, l2;
  std::strcpy(l1.name, "L1");
  std::strcpy(l2.name, Jb("層\\ソ").c_str());
  l2.shown = 0;
  table(SXF_TABLE_LAYER, &l1);
  SxfColourRec red;
  std::strcpy(red.name, "red");
  table(SXF_TABLE_COLOUR, &red);
  SxfLineTypeRec cont;
  std::strcpy(cont.name, "continuous");
  table(SXF_TABLE_LINETYPE, &cont);
  SxfWidthRec w;
  w.width = 0.25;
  table(SXF_TABLE_WIDTH, &w);
  SxfFontRec font;
  std::strcpy(font.name, Jb("ＭＳ ゴシック").c_str());
  table(SXF_TABLE_FONT, &font);
  SxfCurveRec curve;
  curve.visible = 0;
  asmName(SXF_ASM_CURVE, &curve);
  SxfPolylineRec outline;
  // count has to agree with the lengths of xs and ys. Four points make a triangle, the last
  // repeating the first to close it.
  outline.count = 4;
  outline.xs = {0, 10, 10, 0};
  outline.ys = {0, 0, 10, 0};
  feature("POLYLINE", &outline);
  // A table between the features of the open assembly.
  table(SXF_TABLE_LAYER, &l2);
  SxfUserColourRec rgb;
  rgb.red = 10;
  rgb.green = 200;
  rgb.blue = 30;
  table(SXF_TABLE_USER_COLOUR, &rgb);
  // The same record opens a second curve, and the features that follow belong to this one.
  asmName(SXF_ASM_CURVE, &curve);
  SxfArcRec hole;
  hole.cx = hole.cy = 5;
  hole.radius = 1;
  hole.end = 360;
  feature("ARC", &hole);
  SxfSubfigRec sub;
  std::strcpy(sub.name, "part");
  sub.kind = 4;
  // Written before the sheet, which places this sub-figure by its name.
  asmName(SXF_ASM_SUBFIG, &sub);
  SxfLineRec line;
  line.a.layer = 2;
  line.a.colour = 17;
  line.x2 = 3.5;
  line.y2 = -1e-7;
  feature("LINE", &line);
  SxfUserLineTypeRec dash;
  std::strcpy(dash.name, "dash");
  // The number of pitch entries in use: a dash pattern of 3 and 1.5.
  dash.segments = 2;
  dash.pitch[0] = 3;
  dash.pitch[1] = 1.5;
  table(SXF_TABLE_USER_LINETYPE, &dash);
  SxfTextRec text;
  std::strcpy(text.text, Jb("表示 \\ 'x' 能").c_str());
  text.height = 2.5;
  text.width = 2;
  feature("TEXT", &text);
  SxfSheetRec sheet;
  std::strcpy(sheet.name, Jb("A3 横").c_str());
  sheet.size = 3;
  asmName(SXF_ASM_SHEET, &sheet);
  SxfSfigLocateRec loc;
  // Must be the name given to the sub-figure above.
  std::strcpy(loc.name, "part");
  loc.x = 20;
  loc.angle = 45;
  feature("SFIG_LOCATE", &loc);
  SxfFillColourRec fill;
  // Curves are named by number, in the order they were written: 1 is the triangle and 2 the arc
  // that serves as the hole. Another curve put before them would shift both numbers.
  fill.boundary = 1;
  fill.holeCount = 1;
  fill.holes = {2};
  feature("FILL_AREA_STYLE_COLOUR", &fill);
  SxfCircleRec circle;
  circle.radius = 7;
  feature("CIRCLE", &circle);
}

TEST_F(SxfWriteBytesTest, TheLibrarysCallsWriteAsBefore) {
  // The AP202 form is asked for with 2 here, where WriteBoth passes 0.
  for (const int kindFlag : {1, 2}) {
    const std::string name = kindFlag == 1 ? "calls.sfc" : "calls.p21";
    SCOPED_TRACE(name);
    const auto p = dir_.Path() / name;
    char a[SXF_HEADER_SIZE] = "me", o[SXF_HEADER_SIZE] = "CW", t3[SXF_HEADER_SIZE] = "t3",
         t4[SXF_HEADER_SIZE]{};
    const int opened = kindFlag == 1
                           ? SXFopen_part21(p.c_str(), 1, 0.001, 0.001, 0, 2, 1, a, o, t3, t4)
                           : SXFopen_AP202(p.c_str(), 1, 0.001, 0.001, 0, 2, 2, a, o, t3, t4);
    ASSERT_GE(opened, 0) << SxfPopMessage(kindFlag);
    WriteByCalls(kindFlag);
    // The file has to be closed before it is compared, since the close still puts the time into
    // the header.
    ASSERT_GE(kindFlag == 1 ? SXFclose_part21() : SXFclose_AP202(), 0) << SxfPopMessage(kindFlag);
    ExpectKept(p, name);
  }
}

// The writers' quick way for whole numbers gives what to_chars gives:
// the fixed form, or the scientific one where it is shorter.
TEST(SxfNumbers, WholeNumbersAreWrittenAsToCharsWritesThem) {
  // Many of these lie where the form changes. to_chars takes the shorter form, and the fixed one
  // when both are equally long: 10000 stays "10000", 100000 becomes "1e+05", and 120000 stays
  // "120000" because "1.2e+05" is longer.
  std::vector<double> values = {1,      -1,      7,        10,       -10,     100,   1000,
                                10000,  100000,  -100000,  120000,   1230000, 1e6,   1e7,
                                1.5e7,  1e14,    -1e14,    999999999999999.0,   1e15, 1e16,
                                123e12, 4503599627370496.0,    0.5,     -2.25, 1e-7, 0,
                                -0.0,   3.0e9,   12345678, 20000000, 1e300};
  // For each power of ten from 1 to 1e15 this adds k times it, and the negative of k and a half
  // times it. With p = 1 and k = 8 that is 8 and -8.5, with p = 10 it is 80 and -85, so the second
  // value is a whole number from p = 10 on.
  for (double p = 1; p < 1e16; p *= 10)
    for (int k = 1; k < 100; k += 7) values.push_back(k * p), values.push_back(-k * p - p * 0.5);
  for (const double v : values) {
    char want[64], got[64];
    // Neither function ends its text with a null, so the string is built from the buffer and the
    // end pointer returned.
    const std::string expected(want, std::to_chars(want, want + sizeof want, v).ptr);
    const std::string written(got, sxf::ShortestReal(got, got + sizeof got, v));
    EXPECT_EQ(written, expected) << v;
  }
}

// The header carries the time of the close: one longer or shorter than
// the time at the open gives the same file as that time all along.
TEST_F(SxfWriteBytesTest, TheHeaderTakesTheTimeOfTheClose) {
  // Checks use EXPECT because ASSERT returns without a value, which a lambda returning a string
  // can't do. The bytes are read before returning, so the next call may reuse the same file.
  auto make = [&](const std::string& name, const char* atOpen, const char* atClose) {
    const auto p = dir_.Path() / name;
    char a[SXF_HEADER_SIZE] = "me", o[SXF_HEADER_SIZE] = "CW", t3[SXF_HEADER_SIZE] = "t3",
         t4[SXF_HEADER_SIZE]{};
    SxfSetWriteTimeText(atOpen);
    EXPECT_GE(SXFopen_part21(p.c_str(), 1, 0.001, 0.001, 0, 2, 1, a, o, t3, t4), 0);
    WriteByCalls(1);
    SxfSetWriteTimeText(atClose);
    EXPECT_GE(SXFclose_part21(), 0) << SxfPopMessage(1);
    return SlurpBytes(p);
  };
  // 35 characters and 1, against the 19 of the time used at the open, so the header has to grow in
  // one case and shrink in the other.
  for (const char* other : {"2026-01-01T00:00:00.123456789+09:00", "T"}) {
    SCOPED_TRACE(other);
    // Both files are made under the same name, which leaves the time at the open as the only
    // difference between the two runs.
    const std::string all = make("a.sfc", other, other);
    const std::string changed = make("a.sfc", "2026-01-01T00:00:00", other);
    EXPECT_NE(all.find(other), std::string::npos);
    EXPECT_TRUE(all == changed) << FirstDifference(all, changed);
  }
}

}  // namespace
}  // namespace tv
