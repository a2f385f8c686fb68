// The SXF writer: names, sheet and text chunks; the written file as the
// library's own reader sees it (tables, assemblies, features); a drawing
// written and read back by our reader; failures that keep the old file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cad/formats/doc_file_io.h"
#include "cad/formats/file_types.h"
#include "cad/formats/sxf/sxf_codes.h"
#include "cad/formats/sxf/sxf_lib.h"
#include "cad/formats/sxf/sxf_p21.h"
#include "cad/formats/sxf/sxf_read.h"
#include "cad/formats/sxf/sxf_write.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/res/res.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"

namespace tv {
namespace {

// Turns a UTF-8 literal into CP932 bytes, the encoding in which the tests compare names, texts and
// messages. Lengths and cut positions below are therefore byte counts, with two bytes to a kanji.
std::string J(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// ---- helpers of the write -------------------------------------------------------------------

TEST(SxfWriteNames, LayerNames) {
  // The prefix is the layer index as two hex digits: 33 is 2 * 16 + 1 and gives "_2-1_", 255 gives
  // "_F-F_". Even without the number option, a name that already looks prefixed takes the prefix
  // of its real layer ("_3-F_X" becomes "_2-1_X"), and an empty name becomes the bare prefix. With
  // the option on, a name that carries the right prefix does not get a second one, and "_abc"
  // stays as it is.
  struct Case {
    int layer;
    std::string name;
    bool numbers;
    std::string want;
  } cases[] = {
      {33, "N", false, "N"},
      {33, "N", true, "_2-1_N"},
      {33, "_3-F_X", false, "_2-1_X"},
      {33, "_12", false, "_2-1_"},
      {33, "", false, "_2-1_"},
      {33, "_2-1_", true, "_2-1_"},
      {33, "_abc", true, "_abc"},
      {255, "W", true, "_F-F_W"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SxfLayerName(c.layer, c.name, c.numbers), c.want) << c.name << " " << c.numbers;
}

// The counter belongs to the caller and runs on from call to call. The first clash takes 1, the
// free name "Other" leaves it alone, the next clash takes 2 and the long name takes 3. Starting it
// again within one write would change the expected suffixes.
TEST(SxfWriteNames, UniqueNamesCountOverTheWholeWrite) {
  std::vector<std::string> taken{"Group"};
  int counter = 0;
  EXPECT_EQ(SxfMakeUniqueName("Group", taken, &counter), "Group_1");
  EXPECT_EQ(SxfMakeUniqueName("Other", taken, &counter), "Other");
  taken.push_back("Group_1");
  EXPECT_EQ(SxfMakeUniqueName("Group", taken, &counter), "Group_2");
  // A long name is cut so that the result stays within 256 bytes, never
  // inside a double-byte character.
  const std::string kanji = J("表");
  std::string longName = "a";
  while (longName.size() < 300) longName += kanji;
  // The loop above ends at 301 bytes: "a" and 150 characters of two bytes. The taken entry is its
  // first 255 bytes, "a" and 127 whole characters, so the long name clashes only in its shortened
  // form.
  taken.push_back(longName.substr(0, 255));
  const std::string u = SxfMakeUniqueName(longName, taken, &counter);
  EXPECT_LE(u.size(), 256u);
  EXPECT_EQ(u.substr(u.size() - 2), "_3");
  // Without the two bytes of "_3" and the single byte "a", what is left must be whole two-byte
  // characters. An odd remainder would mean that the cut fell inside one.
  EXPECT_EQ((u.size() - 2 - 1) % 2, 0u);
}

// Papers 3 and 8 share size 3 and differ in orientation, 1 for landscape and 0 for portrait. Paper
// 20 has no standard size here and becomes a free sheet, size 9, with explicit sides.
TEST(SxfWriteNames, SheetOfPaper) {
  struct Case {
    int paper;
    std::string name;
    int size, orientation, width, height;
  } cases[] = {
      {3, J("A3 横"), 3, 1, 0, 0},
      {8, J("A3 縦"), 3, 0, 0, 0},
      {0, J("A0 横"), 0, 1, 0, 0},
      {20, J("FREE 横"), 9, 1, 1682, 1188},
  };
  for (const Case& c : cases) {
    SxfSheetRec s;
    SxfSheetOf(c.paper, &s);
    EXPECT_EQ(std::string(s.name), c.name) << c.paper;
    EXPECT_EQ(s.size, c.size) << c.paper;
    EXPECT_EQ(s.orientation, c.orientation) << c.paper;
    // The zero sides in the table's standard rows are fillers that are not compared here. A free
    // sheet must carry its real sides, because they are what leads SxfPaperCode back to paper 20.
    if (c.size == 9) {
      EXPECT_EQ(s.width, c.width);
      EXPECT_EQ(s.height, c.height);
      EXPECT_EQ(SxfPaperCode(s), c.paper);
    }
  }
}

TEST(SxfWriteNames, TextChunksKeepDoubleByteCharacters) {
  // Single-byte text fills the first chunk to the limit of 256 bytes, and the remaining 300 - 256
  // = 44 bytes go into the second.
  const std::vector<std::string> a = SxfTextChunks(std::string(300, 'x'));
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].size(), 256u);
  EXPECT_EQ(a[1].size(), 44u);
  // 'x' then double-byte characters: byte 256 would split one.
  std::string s = "x";
  while (s.size() < 300) s += J("ソ");
  // The text is 301 bytes long. After "x", 127 characters end at byte 255 and the next would cover
  // bytes 256 and 257, so the first chunk stops one byte early and the second gets 46 bytes. The
  // second byte of this character in CP932 equals a backslash, so a byte-wise treatment of the
  // text would show up in the joined comparison.
  const std::vector<std::string> b = SxfTextChunks(s);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].size(), 255u);
  EXPECT_EQ(b[0] + b[1], s);
}

// ---- a drawing --------------------------------------------------------------------------------

class SxfWriteTest : public ::testing::Test {
 protected:
  // The resets come first and the settings on top of them: paper 3 is A3 landscape, which the
  // sheet checks rely on. The standard text formats are needed because Text() looks up format 1
  // unless told otherwise.
  void SetUp() override {
    ASSERT_TRUE(dir_.Create("sxfwrite"));
    SxfSetWriteTimeText("2026-01-01T00:00:00");
    doc_.ResetForLoad();
    doc_.ResetDocumentState(true);
    doc_.EnsureStandardTextFormats();
    doc_.m_nPaper = 3;
    doc_.m_nCurWidth = 1;
  }
  // The time text is not a member of the fixture, so it would outlive the test if it were not set
  // back here.
  void TearDown() override { SxfSetWriteTimeText(""); }

  // Starts from what the drawing itself fills in and then fixes the attributes a test wants to
  // control. The values are narrowed to one byte each, so they must lie in 0 to 255. The checks
  // below treat a state of 0 or more as a live record, and 1 is such a state.
  tagFIGHEAD Head(int layer = 0, int colour = 1, int type = 0, int width = 1) const {
    tagFIGHEAD h;
    doc_.FillFigHead(&h);
    h.state = 1;
    h.layer = static_cast<std::uint8_t>(layer);
    h.color = static_cast<std::uint8_t>(colour);
    h.lineType = static_cast<std::uint8_t>(type);
    h.lineWidth = static_cast<std::uint8_t>(width);
    return h;
  }
  // Returns the index in m_Lines, which the group tests need for setting the link and for entering
  // the line in a member list.
  int Line(double x1, double y1, double x2, double y2, int layer = 0) {
    tagFIGLINE l;
    FigInitLine(&l);
    l.head = Head(layer);
    l.line = {{x1, y1}, {x2, y2}};
    return doc_.AppendLine(&l);
  }
  // Angles are in degrees, given as a start and a sweep rather than a start and an end. A sweep of
  // 360 makes a full circle.
  int Arc(double cx, double cy, double r, double start, double sweep) {
    tagFIGCIRC c;
    c.head = Head();
    c.circ = {cx, cy, r, start, sweep};
    return doc_.AppendCircle(&c);
  }
  // The text head is a different type from the line head, so just the part they share,
  // tagFIGHEADS, is copied over. The width is computed after text and format are set, since it
  // depends on both.
  int Text(const std::string& s, double x, double y, int format = 1) {
    tagFIGTEXT t;
    FigInitText(&t);
    static_cast<tagFIGHEADS&>(t.head) = static_cast<tagFIGHEADS>(Head());
    t.attr.format = static_cast<std::uint8_t>(format);
    t.attr.pos = {x, y};
    t.attr.lineSpacing = -1;
    t.attr.text = s;
    doc_.TextRecomputeWidth(&t.attr, doc_.FindTextFormat(format));
    return doc_.AppendText(s.c_str(), &t);
  }
  // Adds a hatch whose outline is a run of vertices in the drawing's shared edge store. The start
  // index is taken before the vertices are appended and the count is the number of points, so
  // nothing else may add edges in between. Callers repeat the first point to close the outline,
  // which makes five points for a rectangle.
  int Hatch(int pattern, const std::vector<tagBPOINT>& pts, double pitch = 2, double second = 3,
            double angle = 0) {
    const int first = doc_.m_HatchEdges.Size();
    for (const tagBPOINT& p : pts) doc_.AppendHatchEdgeAt(HATCHEDGE_VERTEX, 1, p.x, p.y);
    tagFIGHATCH h;
    h.head = Head();
    if (pattern == HATCH_SOLID) FigHatchMakeSolid(&h);
    h.head.state = 1;
    h.pattern = static_cast<std::uint8_t>(pattern);
    h.param1 = pattern == HATCH_SOLID ? 0 : pitch;
    h.param2 = second;
    h.angle = angle;
    h.firstEdge = first;
    h.edgeCount = static_cast<int>(pts.size());
    // The reference point is set once the edges and the range that names them are in place. The
    // brick test later uses it to recognise each hatch.
    doc_.SetHatchRefPoint(&h);
    return doc_.AppendHatch(&h);
  }

  // Lines, arcs, a circle, an ellipse, a point, a text, a dimension, a
  // solid and a hatched fill, and a turned, scaled partial drawing.
  void DrawEveryKind() {
  doc_.m_Layers[0].SetName("base", true);
  doc_.m_Layers[17].SetName(J("壁").c_str(), true);
  Line(0, 0, 100, 50);
  // Layer 17 is the second layer in use, so after a round trip its name is expected on layer 1,
  // not 17.
  Line(5, 5, 6, 7, 17);
  // An open arc and a full circle, to be told apart by their sweep when read back. The partial
  // drawing adds a second open arc.
  Arc(10, 10, 5, 30, 270);
  Arc(20, 10, 5, 0, 360);
  tagFIGELLIPSE e;
  FigInitEllipse(&e);
  e.head = Head();
  e.arc = {40, 40, 10, 0, 360};
  e.ratio = 0.5;
  e.tilt = 30;
  // The ellipse's points are built from arc, ratio and tilt, so those fields must be filled before
  // this call, and the call comes before the append.
  doc_.BuildEllipsePoints(&e, 1);
  doc_.AppendEllipse(&e, false);
  tagFIGMARK m;
  m.head = static_cast<tagFIGHEADS>(Head());
  m.pos = {3, 4};
  m.kind = 2;
  m.size = 1.5;
  doc_.AppendMark(&m);
  Text("abc", 30, 30);
  tagFIGDIM dim;
  FigInitDim(&dim);
  dim.head = Head();
  dim.dimKind = DIM_LINEAR;
  // A horizontal dimension over the 40 units from (0, 0) to (40, 0), with its line at y = 20. Each
  // extension line starts 1 above the measured point and runs 1 past the dimension line, from y =
  // 1 to y = 21.
  dim.dimLine = {{0, 20}, {40, 20}};
  dim.extShown[0] = dim.extShown[1] = 1;
  dim.endGiven[0] = dim.endGiven[1] = 1;
  dim.endPoint[0] = {0, 0};
  dim.endPoint[1] = {40, 0};
  dim.extLine[0] = {{0, 1}, {0, 21}};
  dim.extLine[1] = {{40, 1}, {40, 21}};
  dim.arrowDir[0] = dim.arrowDir[1] = 1;
  dim.arrowKind[0] = dim.arrowKind[1] = 2;
  dim.arrowSize[0] = dim.arrowSize[1] = 2.5;
  dim.arrowPos[0] = {0, 20};
  dim.arrowPos[1] = {40, 20};
  doc_.AppendDim(&dim, true);
  // The solid fill goes in first and the line hatch at 30 degrees second. The round trip test
  // looks them up as hatches 0 and 1, so the order matters.
  Hatch(HATCH_SOLID, {{50, 0}, {60, 0}, {60, 10}, {50, 10}, {50, 0}});
  Hatch(0, {{70, 0}, {80, 0}, {80, 10}, {70, 10}, {70, 0}}, 2, 0, 30);
  // A rotated, scaled partial drawing.
  const int sub = doc_.AppendNamedSubfig("S1");
  // Number 0 stands for the sheet itself, so a usable partial drawing has a number above it.
  // Stopping here leaves its line and arc out, which the round trip test notices by its missing
  // line and its count of m_Subfigs.
  if (sub <= 0) return;
  doc_.m_Subfigs[sub].originX = 100;
  doc_.m_Subfigs[sub].originY = 50;
  doc_.m_Subfigs[sub].angle = 30;
  doc_.m_Subfigs[sub].scale = 50;
  // What is drawn from here on belongs to the partial drawing, and it stays the current one after
  // the return. The coordinates are still those of the whole drawing: the line is expected back at
  // (100, 50) to (120, 60) despite the turn and the scale.
  doc_.m_nCurSubfig = sub;
  Line(100, 50, 120, 60);
  Arc(110, 55, 3, 45, 90);

  }

  // The 1 selects the ".sfc" form. Tests that need ".p21" call WriteSxfTo themselves with 0.
  SxfWriteResult Write(const std::filesystem::path& p) {
    return WriteSxfTo(doc_, p, 1, options_, hooks_);
  }

  // Reads back what the library's own reader gives: tables per kind and
  // the assemblies with their feature names, in the library's order.
  struct Judge {
    // Keyed by the SXF_TABLE_ number. A kind without rows has no entry, so looking it up with at()
    // throws instead of giving 0.
    std::map<int, int> tableCounts;
    std::vector<std::string> layerNames;
    std::vector<std::string> fonts;
    struct Asm {
      int kind;
      std::string name;
      // Filled in for sub-figures alone; other kinds of assembly keep 0.
      int subKind = 0;
      std::vector<std::string> features;
      // Runs parallel to features, one entry for each name. The entry is null for a kind whose
      // record ReadBack does not copy.
      std::vector<std::shared_ptr<void>> records;
    };
    std::vector<Asm> assemblies;
    SxfSheetRec sheet;
    int Count(const std::string& feature) const {
      int n = 0;
      for (const Asm& a : assemblies)
        for (const std::string& f : a.features) n += f == feature;
      return n;
    }
    // R must be the record type that ReadBack keeps for this feature name, since the pointer is
    // cast without a check. Copies exist for TEXT, the hatching and colour fills and SFIG_LOCATE;
    // for other names use Count(), as their entries are null.
    template <class R>
    std::vector<R> All(const std::string& feature) const {
      std::vector<R> out;
      for (const Asm& a : assemblies)
        for (std::size_t i = 0; i < a.features.size(); ++i)
          if (a.features[i] == feature) out.push_back(*static_cast<const R*>(a.records[i].get()));
      return out;
    }
  };
  // Copies a record while its real type is known. The shared pointer remembers how to destroy an R
  // even though it is held as void, and the copy lives on after the library's own record has been
  // deleted.
  template <class R>
  static std::shared_ptr<void> Keep(const void* p) {
    return std::make_shared<R>(*static_cast<const R*>(p));
  }
  // Walks one file in a fixed order: open, the tables, then each assembly followed by its
  // features, then close. The calls carry no file handle, so the library itself holds the open
  // file and a second one must not be opened in between. It returns a value, which is why a failed
  // open is reported with EXPECT; ASSERT works only in void functions.
  Judge ReadBack(const std::filesystem::path& p) {
    Judge j;
    char a[SXF_HEADER_SIZE], b[SXF_HEADER_SIZE], c[SXF_HEADER_SIZE], d[SXF_HEADER_SIZE];
    EXPECT_GE(SXFopen_part21(p.string().c_str(), 0, 0.001, 0.001, 0, 2, 1, a, b, c, d), 0)
        << SxfPopMessage(1);
    for (int kind = 1; kind <= 7; ++kind) {
      int end = 0;
      while (!end) {
        // One zeroed buffer, aligned for doubles, takes the rows of the different tables. Adding
        // the sizes of the user line type and layer records makes it large enough for either of
        // them.
        alignas(8) unsigned char rec[sizeof(SxfUserLineTypeRec) + sizeof(SxfLayerRec)]{};
        // The layer record is constructed in place, while the other kinds start from plain zero
        // bytes.
        if (kind == SXF_TABLE_LAYER) new (rec) SxfLayerRec;
        const int r = SXFread_table(kind, rec, &end);
        // A result of 0 or less ends the table even if the end flag was not raised, so an empty
        // table or a failed read cannot loop for ever.
        if (r <= 0) break;
        ++j.tableCounts[kind];
        if (kind == SXF_TABLE_LAYER) j.layerNames.emplace_back(reinterpret_cast<SxfLayerRec*>(rec)->name);
        if (kind == SXF_TABLE_FONT) j.fonts.emplace_back(reinterpret_cast<SxfFontRec*>(rec)->name);
      }
    }
    for (int kind = 1; kind <= 3; ++kind) {
      int end = 0;
      while (!end) {
        void* rec = nullptr;
        // The library allocates the record and hands it back through rec. Having read an
        // assembly's name, it delivers that assembly's features, so the inner loop has to finish
        // before the next name is asked for.
        if (SXFread_assembly_name(kind, rec, &end) <= 0 || !rec) break;
        Judge::Asm as{};
        as.kind = kind;
        if (kind == SXF_ASM_SHEET) {
          j.sheet = *static_cast<SxfSheetRec*>(rec);
          as.name = j.sheet.name;
        } else if (kind == SXF_ASM_SUBFIG) {
          as.name = static_cast<SxfSubfigRec*>(rec)->name;
          as.subKind = static_cast<SxfSubfigRec*>(rec)->kind;
        }
        // Sheet, name and kind have been copied out by now; the record must not be touched after
        // this.
        SXFdelete_assembly(kind, rec);
        int fend = 0;
        while (!fend) {
          char name[SXF_NAME_SIZE]{};
          void* f = nullptr;
          if (SXFread_next_feature(name, f, &fend) <= 0 || !f) break;
          as.features.emplace_back(name);
          std::shared_ptr<void> copy;
          const int k = SxfFeatureKindOf(name);
          if (k == SXF_TEXT) copy = Keep<SxfTextRec>(f);
          else if (k == SXF_FILL_HATCHING) copy = Keep<SxfFillHatchRec>(f);
          else if (k == SXF_SFIG_LOCATE) copy = Keep<SxfSfigLocateRec>(f);
          else if (k == SXF_FILL_COLOUR) copy = Keep<SxfFillColourRec>(f);
          // Pushed for every feature, with null where nothing was copied, so that the index of a
          // name and the index of its record stay equal.
          as.records.push_back(copy);
          SXFdelete_feature(name, f);
        }
        j.assemblies.push_back(std::move(as));
      }
    }
    // Closing frees the library for the next file. Some tests read twice, even from the same path
    // after writing it again.
    SXFclose_part21();
    return j;
  }

  CDrawDoc doc_;
  SxfWriteOptions options_;
  SxfWriteHooks hooks_;
  cw::TempDir dir_;
};

TEST_F(SxfWriteTest, FeaturesAsTheLibrarySeesThem) {
  Line(0, 0, 10, 0);
  // The sweep is 0.0005 degrees short of a full turn. It is expected as the file's one CIRCLE,
  // while the quarter arc below gives the one ARC.
  const int nearlyFull = Arc(5, 5, 3, 10, 359.9995);
  Arc(5, 5, 4, 0, 0);  // nothing
  Arc(5, 5, 2, 30, 90);
  tagFIGPOLY poly;
  FigInitPolyline(&poly);
  poly.head = Head();
  // The points lie no more than 0.0001 apart. The counts below expect neither a LINE nor a
  // POLYLINE from them.
  const tagBPOINT same[3] = {{1, 1}, {1, 1.0001}, {1, 1}};
  doc_.ExplodePolyline(doc_.AppendPolyline(3, &poly, same));
  Text(std::string(300, 'x'), 0, 50);
  Text("ab", 0, 60);
  // Two leaders go in that differ in arrow kind and arrow size, and the count expects a single
  // LABEL from the pair.
  tagFIGLEADER leader;
  leader.head = Head();
  leader.vertexCount = 2;
  leader.vertices = {{0, 0}, {5, 5}};
  leader.arrowKind = 0;
  doc_.AppendLeader(nullptr, &leader, true);
  leader.arrowKind = 2;
  leader.arrowSize = 2;
  doc_.AppendLeader(nullptr, &leader, true);
  // A crossed hatch: pitch 2 for the first set of lines and 3 for the second. It should arrive as
  // one hatching record with two line sets at right angles.
  Hatch(3, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 2, 3, 30);
  const auto p = dir_.Path() / "f.sfc";
  const SxfWriteResult r = Write(p);
  ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
  const Judge j = ReadBack(p);
  EXPECT_EQ(j.Count("LINE"), 1);
  EXPECT_EQ(j.Count("CIRCLE"), 1);
  EXPECT_EQ(j.Count("ARC"), 1);
  EXPECT_EQ(j.Count("POLYLINE"), 4);  // the hatch outline's four edges only
  EXPECT_EQ(j.Count("LABEL"), 1);
  const auto texts = j.All<SxfTextRec>("TEXT");
  // The 300-byte text is split into records of 256 and 44 bytes, and "ab" makes the third.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(std::strlen(texts[0].text), 256u);
  EXPECT_EQ(std::strlen(texts[1].text), 44u);
  EXPECT_EQ(texts[0].basePoint, 7);
  const auto hatches = j.All<SxfFillHatchRec>("FILL_AREA_STYLE_HATCHING");
  ASSERT_EQ(hatches.size(), 1u);
  EXPECT_EQ(hatches[0].lines, 2);
  // Adding 360 before taking the remainder keeps the difference positive. With angles of 300 and
  // 30 it is -270 + 360 = 90, so the order across the zero direction does not matter.
  EXPECT_NEAR(std::fmod(hatches[0].angle[1] - hatches[0].angle[0] + 360, 360), 90, 1e-9);
  EXPECT_NEAR(hatches[0].spacing[0], 2, 1e-9);
  EXPECT_NEAR(hatches[0].spacing[1], 3, 1e-9);
  EXPECT_EQ(hatches[0].boundary, 1);
  // The sheet: A3 landscape; the drawing itself did not change.
  EXPECT_EQ(std::string(j.sheet.name), J("A3 横"));
  // The near-full arc was written as a circle, but its sweep in the drawing must still be the
  // original value: writing may not round the drawing itself.
  EXPECT_EQ(doc_.m_Circles[nearlyFull].circ.sweep, 359.9995);
}

TEST_F(SxfWriteTest, TablesHoldWhatIsUsed) {
  // Two layers with the same name, both in use. Without numbers the second has to be renamed, here
  // to "W_5".
  doc_.m_Layers[3].SetName("W", true);
  doc_.m_Layers[5].SetName("W", true);
  Line(0, 0, 1, 1, 3);
  Line(0, 0, 1, 2, 5);
  tagFIGLINE l;
  FigInitLine(&l);
  // Layer 5, colour 1, line type 2, width 3. Together with the two lines above, types 0 and 2 are
  // in use, hence two line type rows. Widths 1 and 3 are in use, yet the width table has three
  // rows.
  l.head = Head(5, 1, 2, 3);
  l.line = {{0, 0}, {3, 3}};
  doc_.AppendLine(&l);
  const auto p = dir_.Path() / "t.sfc";
  ASSERT_EQ(Write(p).status, 0);
  const Judge j = ReadBack(p);
  EXPECT_EQ(j.layerNames, (std::vector<std::string>{"W", "W_5"}));
  EXPECT_EQ(j.tableCounts.at(SXF_TABLE_LINETYPE), 2);
  EXPECT_EQ(j.tableCounts.at(SXF_TABLE_WIDTH), 3);  // widths 1-3 keep their numbers
  // With the number option the prefixes make the names unique.
  options_.layerNumbers = true;
  // The same path is written again, so this also replaces an existing file. The prefixes already
  // make the names differ, and no suffix is added.
  ASSERT_EQ(Write(p).status, 0);
  EXPECT_EQ(ReadBack(p).layerNames, (std::vector<std::string>{"_0-3_W", "_0-5_W"}));
}

// A part and a group with the same name each become a sub-figure holding its own line. Because the
// two share one set of names in the file, the second one is written as "Group_1".
TEST_F(SxfWriteTest, PartsAndGroupsBecomeSubfigures) {
  const int part = doc_.NewNamedPart("Group", nullptr, nullptr);
  const int group = doc_.NewNamedGroup("Group", nullptr);
  ASSERT_GT(part, 0);
  ASSERT_GT(group, 0);
  const int a = Line(0, 0, 1, 0);
  const int b = Line(0, 0, 0, 1);
  // The sign of the link tells the kind of owner: negative for a part, positive for a group.
  // Membership is recorded on both sides, so the link and the owner's member list have to be set
  // together.
  doc_.m_Lines[a].head.link = -part;
  doc_.m_Lines[b].head.link = group;
  FigGroupAddMember(FIG_LINE, doc_.GetPartByNumber(part), a);
  FigGroupAddMember(FIG_LINE, doc_.GetGroupByNumber(group), b);
  const auto p = dir_.Path() / "g.sfc";
  ASSERT_EQ(Write(p).status, 0);
  const Judge j = ReadBack(p);
  std::vector<std::string> names;
  for (const auto& as : j.assemblies)
    if (as.kind == SXF_ASM_SUBFIG) {
      names.push_back(as.name);
      EXPECT_EQ(as.subKind, 4);
      EXPECT_EQ(as.features, (std::vector<std::string>{"LINE"}));
    }
  EXPECT_EQ(names, (std::vector<std::string>{"Group", "Group_1"}));
  EXPECT_EQ(j.Count("SFIG_LOCATE"), 2);  // both placed on the sheet
}

TEST_F(SxfWriteTest, NothingToWriteAndFailuresKeepTheOldFile) {
  const auto p = dir_.Path() / "keep.sfc";
  // An empty drawing gives status 670, and the writer must not have created the file by then.
  EXPECT_EQ(Write(p).status, 670);
  EXPECT_FALSE(std::filesystem::exists(p));
  std::ofstream(p, std::ios::binary) << "OLD";
  // An over-long layer name stops the write (message 439).
  doc_.m_Layers[0].SetName(std::string(300, 'L').c_str(), true);
  Line(0, 0, 1, 1);
  const SxfWriteResult r = Write(p);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.message, J("レイヤ名が半角256文字以上です。"));
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  // The refused write came after "OLD" was in place, so the content shows whether the target was
  // touched before the drawing had been accepted.
  EXPECT_EQ(s.str(), "OLD");
  // The folder may hold nothing but the old file, so a failed write must not leave a temporary
  // file behind either.
  for (const auto& e : std::filesystem::directory_iterator(dir_.Path()))
    EXPECT_EQ(e.path().filename(), "keep.sfc");
}

// The save hub adds the scanned-plan image as a "$$RASTER$$" group with its
// frame before an ".sfc" save; the writer gives it sub-figure kind 3.
TEST_F(SxfWriteTest, ARasterGroupIsASubfigureOfKindThree) {
  Line(0, 0, 1, 1);
  const int g = doc_.NewNamedGroup("$$RASTER$$plan.tif", nullptr);
  tagFIGPOLY poly;
  FigInitPolyline(&poly);
  doc_.FillFigHead(&poly.head);
  poly.head.state = 1;
  poly.head.link = g;
  // Five points with the last equal to the first: a closed frame, which should come out as one
  // POLYLINE and not as four edges like a hatch outline.
  const tagBPOINT pts[5] = {{0, 0}, {0, 5}, {5, 5}, {5, 0}, {0, 0}};
  const int i = doc_.AppendPolyline(5, &poly, pts);
  FigGroupAddMember(FIG_POLYLINE, doc_.GetGroupByNumber(g), i);
  const int groupsBefore = doc_.m_Groups.Size();
  const auto p = dir_.Path() / "img.sfc";
  ASSERT_EQ(Write(p).status, 0);
  const Judge j = ReadBack(p);
  bool found = false;
  for (const auto& as : j.assemblies)
    if (as.kind == SXF_ASM_SUBFIG && as.name == "$$RASTER$$plan.tif") {
      found = true;
      EXPECT_EQ(as.subKind, 3);
      EXPECT_EQ(as.features, (std::vector<std::string>{"POLYLINE"}));
    }
  EXPECT_TRUE(found);
  // Whatever the writer does to turn groups into sub-figures, the drawing's own group store must
  // be the same size afterwards.
  EXPECT_EQ(doc_.m_Groups.Size(), groupsBefore);
}

// ---- round trip -----------------------------------------------------------------------------

TEST_F(SxfWriteTest, RoundTripThroughOurReader) {
  DrawEveryKind();
  const auto p = dir_.Path() / "rt.sfc";
  const SxfWriteResult w = Write(p);
  ASSERT_EQ(w.status, 0) << cw::Cp932ToUtf8(w.message);
  CDrawDoc back;
  back.ResetForLoad();
  back.ResetDocumentState(true);
  // The flag must match the form of the file, 1 for ".sfc" as in Write().
  const SxfReadResult r = ReadSxfInto(back, p, 1, SxfOptions{}, SxfReadHooks{});
  ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);

  EXPECT_EQ(back.m_nPaper, 3);
  EXPECT_EQ(back.m_Layers[0].GetName(), "base");
  EXPECT_EQ(back.m_Layers[1].GetName(), J("壁"));  // layers in order of writing
  auto near = [](tagBPOINT a, tagBPOINT b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-3; };
  std::vector<tagBLINE> lines;
  for (int i = 0; i < back.m_Lines.Size(); ++i)
    if (back.m_Lines[i].head.state >= 0)
      lines.push_back(back.m_Lines[i].line);
  // Direction counts: a line that came back with its ends swapped is not accepted.
  auto hasLine = [&](tagBPOINT a, tagBPOINT b) {
    for (const tagBLINE& l : lines)
      if (near(l.p1, a) && near(l.p2, b)) return true;
    return false;
  };
  EXPECT_TRUE(hasLine({0, 0}, {100, 50}));
  EXPECT_TRUE(hasLine({5, 5}, {6, 7}));
  EXPECT_TRUE(hasLine({100, 50}, {120, 60}));  // through the partial drawing's frame
  int arcs = 0, circles = 0;
  for (int i = 0; i < back.m_Circles.Size(); ++i) {
    const tagBCIRC& c = back.m_Circles[i].circ;
    if (c.sweep >= 360) {
      ++circles;
      continue;
    }
    ++arcs;
    // Arcs are recognised by their centre. The one at x = 10 was drawn on the sheet, and any other
    // has to be the partial drawing's arc at x = 110, whose angles must have survived the 30
    // degree turn of its frame.
    if (std::fabs(c.cx - 10) < 1e-3) {
      EXPECT_NEAR(c.start, 30, 1e-3);
      EXPECT_NEAR(c.sweep, 270, 1e-3);
    } else {
      EXPECT_NEAR(c.cx, 110, 1e-3);
      EXPECT_NEAR(c.r, 3, 1e-3);
      EXPECT_NEAR(c.start, 45, 1e-3);
      EXPECT_NEAR(c.sweep, 90, 1e-3);
    }
  }
  EXPECT_EQ(arcs, 2);
  EXPECT_EQ(circles, 1);
  ASSERT_EQ(back.m_Ellipses.Size(), 1);
  EXPECT_NEAR(back.m_Ellipses[0].ratio, 0.5, 1e-3);
  EXPECT_NEAR(back.m_Ellipses[0].tilt, 30, 1e-3);
  ASSERT_EQ(back.m_Marks.Size(), 1);
  EXPECT_EQ(back.m_Marks[0].kind, 2);
  EXPECT_TRUE(near(back.m_Marks[0].pos, {3, 4}));
  ASSERT_EQ(back.m_Texts.Size(), 1);
  EXPECT_EQ(back.m_Texts[0].attr.text.view(), "abc");
  EXPECT_TRUE(near(back.m_Texts[0].attr.pos, {30, 30}));
  // Format numbers need not agree between the two drawings, so each format is looked up in its own
  // drawing and the sizes are compared.
  const tagTEXTFORMAT* f0 = doc_.FindTextFormat(1);
  const tagTEXTFORMAT* f1 = back.FindTextFormat(back.m_Texts[0].attr.format);
  ASSERT_TRUE(f0 && f1);
  EXPECT_NEAR(f1->height, f0->height, 1e-3);
  EXPECT_NEAR(f1->width, f0->width, 1e-3);
  ASSERT_EQ(back.m_Dims.Size(), 1);
  EXPECT_TRUE(near(back.m_Dims[0].dimLine.p2, {40, 20}));
  EXPECT_TRUE(near(back.m_Dims[0].endPoint[1], {40, 0}));
  EXPECT_EQ(back.m_Dims[0].arrowKind[0], 2);
  ASSERT_EQ(back.m_Hatches.Size(), 2);
  EXPECT_EQ(back.m_Hatches[0].pattern, HATCH_SOLID);
  EXPECT_EQ(back.m_Hatches[1].pattern, 0);
  EXPECT_NEAR(back.m_Hatches[1].angle, 30, 1e-3);
  EXPECT_NEAR(back.m_Hatches[1].param1, 2, 1e-3);
  // The partial drawing comes back with its frame.
  ASSERT_EQ(back.m_Subfigs.Size(), 2);
  // Entry 0 is the sheet, which is why the store holds two entries and the named partial drawing
  // is number 1.
  EXPECT_EQ(std::string(back.m_Subfigs[1].name), "S1");
  EXPECT_NEAR(back.m_Subfigs[1].scale, 50, 1e-9);
  EXPECT_NEAR(back.m_Subfigs[1].angle, 30, 1e-9);
  EXPECT_NEAR(back.m_Subfigs[1].originX, 100, 1e-9);
}

TEST_F(SxfWriteTest, TheSfcRowSavesThroughTheHub) {
  const FileTypeEntry* sfc = FileTypes().FindByExtension("sfc");
  ASSERT_NE(sfc, nullptr);
  EXPECT_TRUE(sfc->write);
  EXPECT_TRUE(sfc->inSaveDialog);
  bool listed = false;
  for (const std::string& row : FileTypes().DialogRows(false)) listed |= row == "SXF (*.sfc)|*.sfc";
  EXPECT_TRUE(listed);
  Line(0, 0, 10, 10);
  Text("hello", 1, 1);
  // Messages are gathered here instead of being shown. The reporter is declared before the scope
  // that points to it, so it is destroyed after that scope has ended.
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  DocFileApp app;
  const auto p = dir_.Path() / "hub.sfc";
  // No form is passed: the hub has to find the writer through the file's extension.
  ASSERT_TRUE(DoSave(doc_, p.string(), true, app));
  EXPECT_TRUE(reports.entries.empty());
  std::string status;
  CDrawDoc opened;
  ASSERT_TRUE(OpenDocumentFile(opened, p.string(), app, &status));
  EXPECT_EQ(opened.m_Texts.Size(), 1);
  // An empty drawing is refused with message 670 and no file.
  CDrawDoc empty;
  empty.ResetForLoad();
  empty.ResetDocumentState(true);
  const auto q = dir_.Path() / "empty.sfc";
  EXPECT_FALSE(DoSave(empty, q.string(), true, app));
  // Saving and opening the good file added nothing, so the single entry comes from the refused
  // save.
  ASSERT_EQ(reports.entries.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(q));
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST_F(SxfWriteTest, HolesAndGroupsInAPartialDrawingComeBack) {
  const int sub = doc_.AppendNamedSubfig("S2");
  ASSERT_GT(sub, 0);
  doc_.m_Subfigs[sub].scale = 10;
  doc_.m_nCurSubfig = sub;
  // A ring: the outer circle, a bridge, the inner circle.
  const tagBCIRC ring{50, 50, 20, 0, 360};
  // Makes a ring-shaped fill from the outer circle of radius 20 and an inner radius of 8. The
  // hatch is then turned into a solid one directly in the store.
  const int fill = doc_.AppendHatchForCircle(8, &ring);
  ASSERT_GE(fill, 0);
  FigHatchMakeSolid(&doc_.m_Hatches[fill]);
  doc_.m_Hatches[fill].head.state = 1;
  doc_.m_Hatches[fill].param1 = 0;
  const int g = doc_.NewNamedGroup("G", nullptr);
  const int a = Line(0, 0, 5, 5);
  doc_.m_Lines[a].head.link = g;
  FigGroupAddMember(FIG_LINE, doc_.GetGroupByNumber(g), a);
  const auto p = dir_.Path() / "ring.sfc";
  const SxfWriteResult w = Write(p);
  ASSERT_EQ(w.status, 0) << cw::Cp932ToUtf8(w.message);
  const Judge j = ReadBack(p);
  const auto fills = j.All<SxfFillColourRec>("FILL_AREA_STYLE_COLOUR");
  ASSERT_EQ(fills.size(), 1u);
  // The inner circle must be written as a hole of the fill, not as a second fill.
  EXPECT_EQ(fills[0].holeCount, 1);
  CDrawDoc back;
  back.ResetForLoad();
  back.ResetDocumentState(true);
  ASSERT_EQ(ReadSxfInto(back, p, 1, SxfOptions{}, SxfReadHooks{}).status, 0);
  ASSERT_EQ(back.m_Hatches.Size(), 1);
  const tagFIGHATCH& h = back.m_Hatches[0];
  int bridges = 0;
  double far = 0, nearest = 1e9;
  for (int e = h.firstEdge; e < h.firstEdge + h.edgeCount; ++e) {
    const tagHATCHEDGE& el = back.m_HatchEdges[e];
    // After reading, outer and inner outline share one run of edges, and elements with edge 0 are
    // the bridges that join them. At least one must be there.
    bridges += el.edge == 0;
    // Only vertices are measured. Their greatest and smallest distance from the centre must give
    // back the radii 20 and 8, whatever the number of points.
    if (el.kind != HATCHEDGE_VERTEX) continue;
    const double r = std::hypot(el.x - 50, el.y - 50);
    far = std::max(far, r);
    nearest = std::min(nearest, r);
  }
  EXPECT_GE(bridges, 1);
  EXPECT_NEAR(far, 20, 1e-3);
  EXPECT_NEAR(nearest, 8, 1e-3);
  int groups = 0;
  for (int i = 0; i < back.m_Groups.Size(); ++i) groups += back.m_Groups[i].name.str() == "G";
  // Exactly one, under its old name: neither lost nor renamed to something like "G_1".
  EXPECT_EQ(groups, 1);
  bool grouped = false;
  for (int i = 0; i < back.m_Lines.Size(); ++i) {
    const tagFIGLINE& l = back.m_Lines[i];
    // A positive link means membership of a group. The line is recognised by its end at (5, 5),
    // which must also have survived the partial drawing's scale of 10.
    if (l.head.link > 0 && std::hypot(l.line.p2.x - 5, l.line.p2.y - 5) < 1e-3) grouped = true;
  }
  EXPECT_TRUE(grouped);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// Two SXF files hold the same records: the same instances in the same
// order, numbers within 0.001 (angles also a turn apart).
void ExpectSameSfc(const std::filesystem::path& a, const std::filesystem::path& b) {
  // Parses a file into its list of instances. The parse check is an EXPECT because the lambda
  // returns a value; a file that fails leaves a short or empty list, which the size comparison
  // then reports.
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    p21::File f;
    std::string err;
    EXPECT_TRUE(p21::Parse(ss.str(), &f, &err)) << err;
    return f.data;
  };
  const auto x = read(a), y = read(b);
  // An ASSERT here leaves this helper, not the test that called it. That is enough to keep the
  // loops below from running past the shorter list.
  ASSERT_EQ(x.size(), y.size());
  // Takes the numbers out of a field: "(1.5,2)" becomes 1.5 and 2. Reading stops at the first
  // thing that is not a number, so ordinary text gives an empty list. The classic locale makes the
  // point the decimal sign on any system.
  auto numbers = [](std::string t) {
    for (char& ch : t)
      if (ch == '(' || ch == ')' || ch == ',') ch = ' ';
    std::istringstream in(t);
    in.imbue(std::locale::classic());
    std::vector<double> v;
    double d;
    while (in >> d) v.push_back(d);
    return v;
  };
  for (std::size_t i = 0; i < x.size(); ++i) {
    ASSERT_EQ(x[i].name, y[i].name) << i;
    ASSERT_EQ(x[i].params.size(), y[i].params.size()) << x[i].name;
    for (std::size_t k = 0; k < x[i].params.size(); ++k) {
      const std::string& s = x[i].params[k].text;
      const std::string& t = y[i].params[k].text;
      if (s == t) continue;
      const auto ns = numbers(s), nt = numbers(t);
      // Reached only if the texts differ. Without numbers on both sides, or with unequal counts,
      // the field counts as different.
      bool same = !ns.empty() && ns.size() == nt.size();
      for (std::size_t n = 0; same && n < ns.size(); ++n) {
        const double d = std::fabs(ns[n] - nt[n]);
        // Lets 359.9996 match 0.0003: they differ by 359.9993, which is within 0.001 of a full
        // turn. The rule is applied to all numbers, since the field's meaning is not known here.
        same = d <= 1e-3 || std::fabs(d - 360) <= 1e-3;
      }
      EXPECT_TRUE(same) << x[i].name << " field " << k << ": " << s << " / " << t;
    }
  }
}

// Live records per store.
std::vector<int> StoreCounts(const CDrawDoc& d) {
  // These are plain store sizes; the state of a record is not looked at. The order matters to the
  // golden file test, which removes position 11, the hatch edges, so a store added before that one
  // would shift the position.
  return {d.m_Lines.Size(),   d.m_Polylines.Size(), d.m_Circles.Size(), d.m_Ellipses.Size(),
          d.m_Marks.Size(),   d.m_Texts.Size(),     d.m_Dims.Size(),    d.m_AngDims.Size(),
          d.m_Leaders.Size(), d.m_Balloons.Size(),  d.m_Hatches.Size(), d.m_HatchEdges.Size(),
          d.m_Curves.Size(),  d.m_Subfigs.Size(),   d.m_Groups.Size()};
}

// Makes an empty drawing ready for reading. The unique pointer owns it, so the returned pointer is
// good only as long as the caller's keep.
CDrawDoc* Fresh(std::unique_ptr<CDrawDoc>* keep) {
  *keep = std::make_unique<CDrawDoc>();
  (*keep)->ResetForLoad();
  (*keep)->ResetDocumentState(true);
  return keep->get();
}

TEST_F(SxfWriteTest, EveryKindDrawingComesBackTheSameThroughP21) {
  DrawEveryKind();
  const auto sfc = dir_.Path() / "every.sfc";
  const auto p21 = dir_.Path() / "every.p21";
  // One drawing in both forms: 1 writes ".sfc", 0 writes ".p21", and each is read back below with
  // the same flag.
  ASSERT_EQ(WriteSxfTo(doc_, sfc, 1, options_, hooks_).status, 0);
  const SxfWriteResult w = WriteSxfTo(doc_, p21, 0, options_, hooks_);
  ASSERT_EQ(w.status, 0) << cw::Cp932ToUtf8(w.message);
  std::unique_ptr<CDrawDoc> ka, kb;
  CDrawDoc& a = *Fresh(&ka);
  CDrawDoc& b = *Fresh(&kb);
  ASSERT_EQ(ReadSxfInto(a, sfc, 1, SxfOptions{}, SxfReadHooks{}).status, 0);
  const SxfReadResult r = ReadSxfInto(b, p21, 0, SxfOptions{}, SxfReadHooks{});
  ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
  EXPECT_EQ(StoreCounts(a), StoreCounts(b));
  EXPECT_EQ(b.m_Hatches.Size(), 2);
  EXPECT_EQ(b.m_Dims.Size(), 1);
  EXPECT_EQ(b.m_Layers[1].GetName(), J("壁"));
  // Both drawings written again as ".sfc" hold the same records.
  const auto sa = dir_.Path() / "a.sfc", sb = dir_.Path() / "b.sfc";
  ASSERT_EQ(WriteSxfTo(a, sa, 1, options_, hooks_).status, 0);
  ASSERT_EQ(WriteSxfTo(b, sb, 1, options_, hooks_).status, 0);
  // Equal counts say nothing about the contents. Writing both drawings again in one form makes
  // positions, attributes and names comparable field by field.
  ExpectSameSfc(sa, sb);
}

// The golden ".sfc" read, then saved as ".p21" and as ".sfc": both read
// back to the same drawing, and to the records of the first read.  (The
// golden file's foreign "sxf_hatch_style_7_symbol" tiles are left out by
// the first read; the bricks our writer makes of its other tiles come
// back.)
TEST_F(SxfWriteTest, TheSfcGoldenReadThenWrittenAsP21ReadsTheSame) {
  // The path starts at the source folder, which the build supplies, so the test does not depend on
  // the directory it is run from.
  const auto golden = std::filesystem::path(CW_SOURCE_DIR) / "tests" / "cad" / "formats" / "data" / "sxf" / "golden.sfc";
  std::unique_ptr<CDrawDoc> ka, kb, kc;
  CDrawDoc& a = *Fresh(&ka);
  CDrawDoc& b = *Fresh(&kb);
  CDrawDoc& c = *Fresh(&kc);
  const SxfReadResult ra = ReadSxfInto(a, golden, 1, SxfOptions{}, SxfReadHooks{});
  ASSERT_EQ(ra.status, 0) << cw::Cp932ToUtf8(ra.message);
  const auto p21 = dir_.Path() / "golden.p21";
  const auto sfc = dir_.Path() / "golden.sfc";
  const SxfWriteResult w = WriteSxfTo(a, p21, 0, options_, hooks_);
  ASSERT_EQ(w.status, 0) << cw::Cp932ToUtf8(w.message);
  ASSERT_EQ(WriteSxfTo(a, sfc, 1, options_, hooks_).status, 0);
  const SxfReadResult rb = ReadSxfInto(b, p21, 0, SxfOptions{}, SxfReadHooks{});
  ASSERT_EQ(rb.status, 0) << cw::Cp932ToUtf8(rb.message);
  // The ".p21" was made by our own writer, so the reader should find nothing to remark on.
  EXPECT_TRUE(rb.log.empty());
  ASSERT_EQ(ReadSxfInto(c, sfc, 1, SxfOptions{}, SxfReadHooks{}).status, 0);
  EXPECT_EQ(StoreCounts(c), StoreCounts(b));
  // The same records as the first read; the outlines may gain a closing
  // vertex or two on the way, so their elements are not counted.
  std::vector<int> ca = StoreCounts(a), cb = StoreCounts(b);
  // Position 11 is the hatch edge count in the list of StoreCounts. It is removed from both lists
  // so that the others still line up.
  ca.erase(ca.begin() + 11);
  cb.erase(cb.begin() + 11);
  EXPECT_EQ(ca, cb);
  int bricks = 0;
  for (int i = 0; i < b.m_Hatches.Size(); ++i) bricks += b.m_Hatches[i].pattern == 4;
  EXPECT_EQ(bricks, 1);
  EXPECT_GT(b.m_Leaders.Size() + b.m_Balloons.Size(), 0);
  for (int n = 0; n < DOC_LAYERS; ++n) EXPECT_EQ(c.m_Layers[n].GetName(), b.m_Layers[n].GetName()) << n;
  const auto sb = dir_.Path() / "b.sfc", sc = dir_.Path() / "c.sfc";
  ASSERT_EQ(WriteSxfTo(b, sb, 1, options_, hooks_).status, 0);
  ASSERT_EQ(WriteSxfTo(c, sc, 1, options_, hooks_).status, 0);
  // Here b came through ".p21" and c through ".sfc", so this compares the two routes from the same
  // first read.
  ExpectSameSfc(sc, sb);
}

TEST_F(SxfWriteTest, TheP21RowSavesAndOpensThroughTheHub) {
  const FileTypeEntry* row = FileTypes().FindByExtension("p21");
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->write && row->read && row->inSaveDialog && row->inOpenDialog);
  Line(0, 0, 10, 10);
  // Both characters take two bytes in CP932, and the second one ends in the byte of a backslash,
  // which is also the escape sign of the ".p21" text form.
  Text(J("表ソ"), 1, 1);
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  DocFileApp app;
  const auto p = dir_.Path() / "hub.p21";
  ASSERT_TRUE(DoSave(doc_, p.string(), true, app));
  EXPECT_TRUE(reports.entries.empty());
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("ASSOCIATIVE_DRAUGHTING"), std::string::npos);
  EXPECT_NE(ss.str().find("\\X2\\886830BD\\X0\\"), std::string::npos);
  std::string status;
  CDrawDoc opened;
  ASSERT_TRUE(OpenDocumentFile(opened, p.string(), app, &status));
  EXPECT_TRUE(reports.entries.empty());
  EXPECT_EQ(opened.m_File.fileType, "p21");
  ASSERT_EQ(opened.m_Texts.Size(), 1);
  EXPECT_EQ(opened.m_Texts[0].attr.text.view(), J("表ソ"));
  // A damaged ".p21" is refused with one message and the drawing stays.
  const auto bad = dir_.Path() / "bad.p21";
  // The only record refers to #2, which the file does not define, and the closing line of the
  // exchange file is absent.
  std::ofstream(bad, std::ios::binary) << "ISO-10303-21;\r\nHEADER;\r\nENDSEC;\r\nDATA;\r\n#1=POLYLINE('',(#2));\r\nENDSEC;\r\n";
  EXPECT_FALSE(OpenDocumentFile(opened, bad.string(), app, &status));
  EXPECT_EQ(reports.entries.size(), 1u);
  // The path still names the good file, so the failed open did not replace the drawing.
  EXPECT_EQ(opened.GetPathName(), p.string());
}

}  // namespace
}  // namespace tv

// ---- brick fills, free sheets, the version notice ------------------------------------------

namespace tv {
namespace {

double TurnGap(double a, double b) {
  const double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360 - d);
}

// Brick hatches written as tiles come back as the same bricks in both
// forms, on the sheet and in a turned, scaled partial drawing.
TEST_F(SxfWriteTest, BrickFillsComeBackInBothForms) {
  // Pitch and length end up in param1 and param2. Both brick patterns, 4 and 5, appear on the
  // sheet and in the partial drawing.
  struct Case {
    int pattern;
    double pitch, length, angle;
    bool inPartial;
  } cases[] = {
      {4, 2, 5, 0, false},
      {4, 3, 7.5, 30, false},
      {5, 2.5, 6, 10, false},
      {5, 1, 4, 300, false},
      {4, 2, 5, 15, true},
      {5, 3, 8, 0, true},
  };
  const int sub = doc_.AppendNamedSubfig("P");
  ASSERT_GT(sub, 0);
  doc_.m_Subfigs[sub].originX = 200;
  doc_.m_Subfigs[sub].originY = 40;
  doc_.m_Subfigs[sub].angle = 30;
  doc_.m_Subfigs[sub].scale = 50;
  std::vector<tagFIGHATCH> made;
  double x = 0;
  for (const Case& c : cases) {
    doc_.m_nCurSubfig = c.inPartial ? sub : 0;
    // In the partial drawing the outline is moved by its origin of 200. The fills are 20 wide at
    // steps of 30, so on the sheet they cover x from 0 to 110 and in the partial drawing from 320
    // to 370. None overlap and each has its own reference point.
    const double x0 = c.inPartial ? x + 200 : x;
    const int i = Hatch(c.pattern, {{x0, 0}, {x0 + 20, 0}, {x0 + 20, 15}, {x0, 15}, {x0, 0}},
                        c.pitch, c.length, c.angle);
    ASSERT_GE(i, 0);
    // Copied from the store after the append, so it includes the reference point that Hatch()
    // worked out.
    made.push_back(doc_.m_Hatches[i]);
    x += 30;
  }
  for (const int kindFlag : {1, 0}) {
    const auto p = dir_.Path() / (kindFlag == 1 ? "bricks.sfc" : "bricks.p21");
    const SxfWriteResult w = WriteSxfTo(doc_, p, kindFlag, options_, hooks_);
    ASSERT_EQ(w.status, 0) << cw::Cp932ToUtf8(w.message);
    std::unique_ptr<CDrawDoc> keep;
    CDrawDoc& back = *Fresh(&keep);
    const SxfReadResult r = ReadSxfInto(back, p, kindFlag, SxfOptions{}, SxfReadHooks{});
    ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
    ASSERT_EQ(back.m_Hatches.Size(), static_cast<int>(made.size())) << p;
    for (const tagFIGHATCH& m : made) {
      bool found = false;
      for (int i = 0; i < back.m_Hatches.Size() && !found; ++i) {
        const tagFIGHATCH& h = back.m_Hatches[i];
        // The reference point alone identifies a hatch. Pattern and sizes are compared afterwards,
        // so a brick that came back altered is reported as such and not as a missing one.
        if (std::hypot(h.ref.x - m.ref.x, h.ref.y - m.ref.y) > 1e-3) continue;
        found = true;
        EXPECT_EQ(h.pattern, m.pattern) << p << " at " << m.ref.x;
        EXPECT_NEAR(h.param1, m.param1, 1e-3) << p << " at " << m.ref.x;
        EXPECT_NEAR(h.param2, m.param2, 1e-3) << p << " at " << m.ref.x;
        EXPECT_LT(TurnGap(h.angle, m.angle), 1e-3) << p << " at " << m.ref.x;
        EXPECT_EQ(h.head.color, m.head.color);
        // Five vertices went in, the last one closing the outline. Four are enough, as the closing
        // one may be dropped.
        EXPECT_GE(h.edgeCount, 4);
      }
      EXPECT_TRUE(found) << p << ": no brick at " << m.ref.x << ", " << m.ref.y;
    }
  }
}

// Free paper takes the drawing's paper rectangle; a sheet without a usable
// size becomes A3; sides stay within what the reader takes.
TEST(SxfWriteNames, FreeSheetOfTheDrawingsPaper) {
  // The sides are the differences between the corners, rounded: -250 to 250 gives 500, and 350.4
  // gives 350. A side of 0.2 rounds to 0 and makes the whole sheet A3, even with a height of 300.
  // The value 1e300 does not fit an int, so the limit has to be applied before the conversion.
  struct Case {
    int paper;
    tagBLINE frame;
    int size, width, height;
  } cases[] = {
      {-1, {{0, 0}, {500, 350.4}}, 9, 500, 350},
      {-1, {{-250, -100}, {250, 100}}, 9, 500, 200},
      {-1, {{0, 0}, {0, 0}}, 3, 0, 0},
      {-1, {{0, 0}, {0.2, 300}}, 3, 0, 0},
      {-1, {{0, 0}, {250000, 10}}, 9, kSxfSheetMaxSide, 10},
      {-1, {{0, 0}, {1e300, 10}}, 9, kSxfSheetMaxSide, 10},
      {20, {{0, 0}, {10, 10}}, 9, 1682, 1188},  // 2A keeps its own size
  };
  for (const Case& c : cases) {
    SxfSheetRec s;
    SxfSheetOf(c.paper, &s, &c.frame);
    EXPECT_EQ(s.size, c.size) << c.frame.p2.x;
    EXPECT_EQ(s.width, c.width) << c.frame.p2.x;
    EXPECT_EQ(s.height, c.height) << c.frame.p2.x;
    EXPECT_EQ(s.orientation, 1);
    EXPECT_EQ(std::string(s.name), c.size == 9 ? J("FREE 横") : J("A3 横"));
  }
}

TEST_F(SxfWriteTest, AFreeSheetIsReadBackInBothForms) {
  Line(0, 0, 480, 330);
  // Paper -1 is the free paper, whose size comes from the paper frame and not from a table.
  doc_.m_nPaper = -1;
  const double frame[4] = {0, 0, 500, 350};
  // The frame is held as left, bottom, right, top. Both copies get the same values, so the wanted
  // frame and the applied one agree before the save.
  for (int i = 0; i < 4; ++i) doc_.m_Native.paperFrame[i] = doc_.m_Native.appliedPaperFrame[i] = frame[i];
  // Saved and opened through the program's save and open.
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  for (const char* name : {"free.sfc", "free.p21"}) {
    const auto p = dir_.Path() / name;
    DocFileApp app;
    ASSERT_TRUE(DoSave(doc_, p.string(), false, app)) << name;
    CDrawDoc back;
    ASSERT_TRUE(OpenDocumentFile(back, p.string(), app)) << name;
    EXPECT_TRUE(reports.entries.empty()) << name;
    EXPECT_EQ(back.m_nPaper, -1);
    EXPECT_NEAR(back.m_Native.paperFrame[2], 500, 1e-9);
    EXPECT_NEAR(back.m_Native.paperFrame[3], 350, 1e-9);
    EXPECT_EQ(back.m_Lines.Size(), 1);
  }
}

// Opening an SXF drawing of version 3 or later says in the prompt pane
// that its management and attribute data are not kept; older ones say
// nothing.
TEST_F(SxfWriteTest, OpeningAVersionThreeDrawingShowsTheNote) {
  Line(0, 0, 10, 10);
  const auto v3 = dir_.Path() / "v3.sfc";
  ASSERT_EQ(Write(v3).status, 0);
  std::ifstream in(v3, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  in.close();
  std::string bytes = ss.str();
  const std::size_t at = bytes.find("SXF Ver3.1");
  ASSERT_NE(at, std::string::npos);
  // The replacement is also ten bytes long, so the rest of the file keeps its place and the two
  // files differ in the version text alone.
  bytes.replace(at, 10, "SXF Ver2.0");
  const auto v2 = dir_.Path() / "v2.sfc";
  std::ofstream(v2, std::ios::binary) << bytes;
  const auto p21 = dir_.Path() / "v3.p21";
  ASSERT_EQ(WriteSxfTo(doc_, p21, 0, options_, hooks_).status, 0);

  // A status bar that records the prompt pane's text and icon and ignores the rest.
  struct Prompts : IStatusBar {
    std::vector<std::pair<std::string, int>> prompts;
    std::string GetMessagePaneText() const override { return {}; }
    void SetMessagePaneText(const std::string&) override {}
    void SetPromptPane(const std::string& t, int icon) override { prompts.emplace_back(t, icon); }
    void SetProgress(const std::string&, int) override {}
    void SetPaneTextById(int, const std::string&) override {}
    void SetPaneTip(int, const std::string&) override {}
    void ShowLayerPanes(int, const std::string&, int, const std::string&) override {}
    void ShowGridPitchPane(const std::string&, int) override {}
  };
  // The program's string table.
  struct Strings : IAppHost {
    std::string LoadString(unsigned id) const override { return std::string(res::StringCp932(id)); }
  } strings;
  // The string has more than one line, and the checks below expect just the part before the line
  // break in the pane. This makes sure the table still has the text they rely on.
  ASSERT_EQ(strings.LoadString(941).substr(0, 9), "SXF V3.0\n");
  const std::pair<std::filesystem::path, bool> cases[] = {{v3, true}, {p21, true}, {v2, false}};
  for (const auto& [path, noted] : cases) {
    Prompts status;
    CDrawDoc opened;
    // Host and status bar must be set before the open, since the note is looked up and shown while
    // the file is being opened.
    opened.SetAppHost(&strings);
    opened.SetStatusBar(&status);
    DocFileApp app;
    cw::CollectingReporter reports;
    cw::ScopedErrorReporter scope(&reports);
    ASSERT_TRUE(OpenDocumentFile(opened, path.string(), app)) << path;
    int notes = 0;
    for (const auto& [text, icon] : status.prompts) notes += text == "SXF V3.0" && icon == 0;
    EXPECT_EQ(notes, noted ? 1 : 0) << path;
    // The drawing only borrows both objects, so it is detached from them before the locals of this
    // round go away.
    opened.SetStatusBar(nullptr);
    opened.SetAppHost(nullptr);
  }
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// Every attribute a line can carry comes back as it was written, in both
// forms: the 16 colours SXF pre-defines, colours of our palette it does
// not (user colours), every line type and every width the writer keeps;
// and drawings that use only some of them, whose tables list only those.
// One line per attribute value, told apart by where it lies.
TEST_F(SxfWriteTest, EveryColourLineTypeAndWidthComesBack) {
  std::vector<int> predefined, users;
  for (const auto& rgb : sxf::kSxfRgb) {
    // Lines store a palette index, not a colour value, so each pre-defined colour is first looked
    // up in our palette. A negative result would mean that the palette lacks it.
    const int c = AttrColorIndexOf(sxf::Rgb(rgb[0], rgb[1], rgb[2]));
    ASSERT_GE(c, 0);
    predefined.push_back(c);
  }
  // Colours outside the pre-defined sixteen: the first few palette entries
  // that are the first of their value.
  for (int c = 1; c < ATTR_FIXED_COLORS && users.size() < 3; ++c) {
    const std::uint32_t rgb = g_ColorTable[c];
    bool isPredefined = false;
    for (const auto& p : sxf::kSxfRgb) isPredefined |= sxf::Rgb(p[0], p[1], p[2]) == rgb;
    // If a colour value stands twice in the palette, a lookup by value finds the first. A later
    // duplicate could not come back with its own index, so it is passed over.
    if (!isPredefined && AttrColorIndexOf(rgb) == c) users.push_back(c);
  }
  ASSERT_EQ(users.size(), 3u);
  std::vector<int> everyColour = predefined;
  everyColour.insert(everyColour.end(), users.begin(), users.end());
  std::vector<int> everyLineType;
  for (int t = 0; t < DOC_LINETYPES; ++t) everyLineType.push_back(t);
  std::vector<int> evenPredefined;
  // Starting at 1 in steps of 2 takes the second, fourth and so on. The colour table then has
  // gaps, which shows whether colours are matched by value or merely by position.
  for (std::size_t k = 1; k < predefined.size(); k += 2) evenPredefined.push_back(predefined[k]);

  const struct {
    const char* what;
    std::vector<int> colours, lineTypes, widths;
  } drawings[] = {
      {"everything", everyColour, everyLineType, {2, 5, 9, 11, 12}},
      {"colours 1, 2, 3, 5, 7 and line types 2, 3", {1, 2, 3, 5, 7}, {2, 3}, {1}},
      {"every second pre-defined colour, the last line types", evenPredefined, {12, 13, 14}, {1}},
      {"a user colour and dashed lines only", {users[1]}, {1}, {1}},
  };
  for (const auto& drawing : drawings) {
    SCOPED_TRACE(drawing.what);
    // All drawings share the fixture's document, so the setup is repeated here to remove the lines
    // and settings of the one before.
    doc_.ResetForLoad();
    doc_.ResetDocumentState(true);
    doc_.EnsureStandardTextFormats();
    doc_.m_nPaper = 3;
    struct Want {
      double x;
      int colour, lineType, width;
    };
    std::vector<Want> want;
    auto add = [&](int colour, int lineType, int width) {
      // Lines stand at x = 0, 10, 20 and so on, and this position is the key for finding them
      // again. The second drawing, with 5 colours, 2 line types and 1 width, has 8 lines, the last
      // at x = 70.
      const double x = static_cast<double>(want.size()) * 10;
      want.push_back({x, colour, lineType, width});
      tagFIGLINE l;
      FigInitLine(&l);
      l.head = Head(0, colour, lineType, width);
      l.line = {{x, 0}, {x, 5}};
      doc_.AppendLine(&l);
    };
    // Each list's first value stands in for the attributes a line does not
    // vary.
    for (int c : drawing.colours) add(c, drawing.lineTypes[0], drawing.widths[0]);
    for (int t : drawing.lineTypes) add(drawing.colours[0], t, drawing.widths[0]);
    // Widths 11 and 12 get their millimetres here, after the reset and before the write, so that
    // they have values of their own to be recognised by.
    doc_.m_WidthMm[11] = 0.3;
    doc_.m_WidthMm[12] = 0.45;
    for (int w : drawing.widths) add(drawing.colours[0], drawing.lineTypes[0], w);

    const struct {
      const char* file;
      int kindFlag;
    } forms[] = {{"attrs.sfc", 1}, {"attrs.p21", 0}};
    for (const auto& form : forms) {
      SCOPED_TRACE(form.file);
      const auto p = dir_.Path() / form.file;
      const SxfWriteResult w = WriteSxfTo(doc_, p, form.kindFlag, options_, hooks_);
      ASSERT_EQ(w.status, 0) << cw::Cp932ToUtf8(w.message);
      std::unique_ptr<CDrawDoc> keep;
      CDrawDoc& back = *Fresh(&keep);
      const SxfReadResult r = ReadSxfInto(back, p, form.kindFlag, SxfOptions{}, SxfReadHooks{});
      ASSERT_EQ(r.status, 0) << cw::Cp932ToUtf8(r.message);
      int found = 0;
      for (const Want& wnt : want) {
        for (int i = 0; i < back.m_Lines.Size(); ++i) {
          const tagFIGLINE& l = back.m_Lines[i];
          // The tolerance is far below the spacing of 10, so a line cannot be taken for its
          // neighbour. Records with a negative state are not live and are skipped.
          if (l.head.state < 0 || std::fabs(l.line.p1.x - wnt.x) > 1e-6) continue;
          ++found;
          EXPECT_EQ(l.head.color, wnt.colour) << "line at x " << wnt.x;
          EXPECT_EQ(l.head.lineType, wnt.lineType) << "line at x " << wnt.x;
          EXPECT_EQ(l.head.lineWidth, wnt.width) << "line at x " << wnt.x;
        }
      }
      // Attributes are compared only for lines that were found. Without this count, a line lost on
      // the way would go unnoticed.
      EXPECT_EQ(found, static_cast<int>(want.size()));
    }
  }
}

}  // namespace
}  // namespace tv
