/*
 * Tests both directions of the exchange of drawing data with external programs:
 * BuildExtInterchange, which writes picked entities as text, and ApplyExtResult, which reads a
 * program's answer back into a drawing. The writer tests start from a fixed drawing and compare
 * its bytes with golden files, or from a pseudo-random one and compare it with a plain reference
 * walk. The reader tests feed short CR LF texts through a fixture whose origin and scale are
 * fixed, then check the stored records, undo state and collected messages. Stored records are
 * addressed by the index their append call returned, and a deleted record keeps its place.
 */
#include "cad/tools/external/ext_interchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/tools/external/ext_transform.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv::ext {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
  // Binary mode keeps CR LF as two bytes on every platform, which the byte-for-byte comparisons
  // depend on.
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::filesystem::path DataDir() {
  return std::filesystem::path(CW_TEST_SOURCE_DIR) / "data";
}

// Compares with a golden file; CW_UPDATE_GOLDEN=1 writes it instead.
void ExpectGolden(const std::string& bytes, const char* name) {
  const auto path = DataDir() / name;
  if (std::getenv("CW_UPDATE_GOLDEN")) {
    // The temporary stream is closed at the end of this statement, so the comparison below already
    // reads the new bytes. An update run therefore still goes through the same check.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  EXPECT_EQ(bytes, ReadFile(path)) << name;
}

// Appends a line and returns its index in the document's line store. The head is first filled from
// the document, then layer, colour and line type are overwritten; in the other order the arguments
// could be lost. All three are cut to one byte, so they must lie in 0 to 255.
int Line(CDrawDoc& d, double x1, double y1, double x2, double y2, int layer, int colour, int lt) {
  tagFIGLINE r;
  FigInitLine(&r);
  d.FillFigHead(&r.head);
  r.head.layer = static_cast<std::uint8_t>(layer);
  r.head.color = static_cast<std::uint8_t>(colour);
  r.head.lineType = static_cast<std::uint8_t>(lt);
  r.line = {{x1, y1}, {x2, y2}};
  return d.AppendLine(&r);
}

// Works like Line, but takes no line type: the head keeps what FillFigHead left, and a caller that
// needs another one sets it on the stored record. The last angle is a sweep, not an end angle, so
// 45 and 90 describe an arc from 45 to 135 degrees.
int Circle(CDrawDoc& d, double cx, double cy, double r, double start, double sweep, int layer,
           int colour) {
  tagFIGCIRC c;
  FigInitHead(&c.head);
  d.FillFigHead(&c.head);
  c.head.layer = static_cast<std::uint8_t>(layer);
  c.head.color = static_cast<std::uint8_t>(colour);
  c.circ = {cx, cy, r, start, sweep};
  return d.AppendCircle(&c);
}

// A small drawing over two layers, three colours and two line types, all
// picked, with input 1 given as a point and input 2 as a picked line.
struct Drawing {
  // The document must be declared before the pick lists, since members are initialised in this
  // order and the lists are built on it.
  CDrawDoc doc;
  PickLists picks{doc};
  ExtState st;
  int lineC = -1;

  Drawing() {
    doc.m_dCurScale = 2.0;
    // Layer numbers hold the group in the upper four bits, so 0x12 is layer 2 of group 1, with
    // scale 50, while 0x00 lies in group 0 with scale 2. The picked entities thus span two group
    // scales, and the current layer set below agrees with its number within the group.
    for (int g = 0; g < 16; ++g) doc.m_LayerGroups[g].scale = g == 1 ? 50.0 : 2.0;
    doc.m_nCurLayer = 0x12;
    doc.m_nCurLayerInGroup = 2;
    doc.m_nCurColor = 3;
    doc.m_nCurLineType = 1;
    doc.m_nCurWidth = 4;
    const int a = Line(doc, 0, 0, 10, 0, 0x12, 2, 0);
    const int b = Line(doc, 0, 5, 10, 5, 0x12, 2, 1);
    lineC = Line(doc, 1, 1, 2, 2, 0x00, 1, 0);
    const int full = Circle(doc, 20, 20, 5, 0, 360, 0x00, 1);
    const int arc = Circle(doc, 30, 20, 4, 45, 90, 0x12, 2);
    tagBPOINT pt{7, 8};
    const int mark = doc.AppendMarkGeom(&pt, 0);
    // Marks and texts are appended through calls that take no layer or colour, so these are set on
    // the stored record afterwards.
    doc.m_Marks[mark].head.layer = 0x12;
    doc.m_Marks[mark].head.color = 2;
    const tagBPOINT tp{40, 10};
    const int text = doc.AppendTextAt(1, "abc", 0, 0, &tp);
    doc.m_Texts[text].head.layer = 0x00;
    // A text with a line break inside it, which the line-based output has to cope with.
    const int broken = doc.AppendTextAt(0, "a\r\nb", 0, 0, &tp);
    for (int i : {a, b, lineC}) picks.PickEntityAt(FIG_LINE, i);
    for (int i : {full, arc}) picks.PickEntityAt(FIG_CIRCLE, i);
    picks.PickEntityAt(FIG_POINT, mark);
    picks.PickEntityAt(FIG_TEXT, text);
    picks.PickEntityAt(FIG_TEXT, broken);
    st.inputs[0].point = {10, 20};
    st.inputs[0].pickedKind = 0;
    st.inputs[1].line = 1;
    st.inputs[1].type = "-";
    st.inputs[1].point = {110, 20};
    st.inputs[1].pickedKind = 0;
    st.inputs[2].line = 2;
    st.inputs[2].type = "ln";
    // The midpoint of the picked line from (1,1) to (2,2), so the point given and the entity named
    // by the index below agree.
    st.inputs[2].point = {1.5, 1.5};
    st.inputs[2].pickedKind = FIG_LINE;
    st.inputs[2].pickedIndex = lineC;
  }

  // Runs the writer on this drawing in the dialect given by kind. The input holds pointers to the
  // members, and the angle, box and text format are constants, so the output varies only with kind
  // and with what a test changes in doc or st beforehand.
  std::string Build(int kind) {
    ExtWriteInput w;
    w.doc = &doc;
    w.picks = &picks;
    w.state = &st;
    w.exchangeKind = kind;
    w.axisAngle = 30;
    w.selectionBox = {{-1, -2}, {45, 25}};
    w.currentTextFormat = 2;
    return BuildExtInterchange(w);
  }
};

TEST(ExtInterchange, JwDialectGolden) {
  Drawing d;
  const std::string text = d.Build(kExchangeJw);
  ExpectGolden(text, "jwc_temp_golden.txt");
  // Every line ends in CR LF and no number depends on the locale.
  EXPECT_EQ(text.find("\n"), text.find("\r\n") + 1);
  // None of the drawing's texts holds a comma, so a decimal comma from number formatting would
  // show up here.
  EXPECT_EQ(text.find(','), std::string::npos);
}

TEST(ExtInterchange, OwnDialectGolden) {
  Drawing d;
  d.st.layerInfoKind = 2;
  d.doc.SetPathAndTitle("/tmp/図面.tvd", false);
  // Three bytes, so that the terminating zero is copied along with the two letters.
  std::memcpy(d.doc.m_LayerGroups[1].name, "G1", 3);
  d.doc.m_Layers[0x12].SetName("壁", false);
  ExpectGolden(d.Build(kExchangeOwnResult), "tvd_temp_golden.txt");
  // The same drawing is built a second time; just the layer information kind and the exchange kind
  // differ between the two golden files.
  d.st.layerInfoKind = 1;
  ExpectGolden(d.Build(kExchangeOwnCopy), "tvd_temp_layers_golden.txt");
}

// The entity block in the order the nested walk gives: layers, colours,
// line types (lines, arcs, ellipses), the colour's points, then the
// layer's texts by kind; each list from its last item to its first.
std::string ReferenceBlock(CDrawDoc& d, PickLists& L, const tagBPOINT& o, double f) {
  // Six decimals and an exponent, so 1.0 becomes 1.000000e+00. The comparison is by text, hence
  // the reference must format exactly as the writer does.
  auto e = [](double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%e", v);
    return std::string(b);
  };
  const jwc::JwcSettings jw;
  std::string out = "#\r\n";
  for (int layer = 0; layer < 256; ++layer) {
    bool layerOn = false;
    // Heads are written lazily: each level first calls the one above it, then writes itself once.
    // A layer, colour or line type without entities leaves no head, and the order lg, ly, lc, lt
    // holds whichever entity comes first. Layer 0x12 gives lg1 and ly2, both in hexadecimal.
    auto layerHead = [&] {
      if (layerOn) return;
      layerOn = true;
      char b[32];
      std::snprintf(b, sizeof b, "lg%x\r\nly%x\r\n", layer / 16, layer % 16);
      out += b;
    };
    for (int colour = 0; colour < 256; ++colour) {
      bool colourOn = false;
      auto colourHead = [&] {
        layerHead();
        if (colourOn) return;
        colourOn = true;
        out += "lc" + std::to_string(ExtJwPenOfColour(jw, colour)) + "\r\n";
      };
      for (int lt = 0; lt < 15; ++lt) {
        bool ltOn = false;
        auto ltHead = [&] {
          colourHead();
          if (ltOn) return;
          ltOn = true;
          out += "lt" + std::to_string(ExtJwLineTypeOf(lt)) + "\r\n";
        };
        // Testing before decrementing lets the unsigned index run down to 0 and end there, also
        // for an empty list.
        for (auto i = L.lines.size(); i-- > 0;) {
          const tagFIGLINE& r = d.m_Lines[L.lines[i].index];
          if (r.head.layer != layer || r.head.color != colour || r.head.lineType != lt) continue;
          ltHead();
          // Coordinates are taken relative to the origin and then scaled: with origin x 3 and
          // factor 5, x = 10 is written as 35. A line has no keyword, just the leading space.
          out += " " + e((r.line.p1.x - o.x) * f) + " " + e((r.line.p1.y - o.y) * f) + " " +
                 e((r.line.p2.x - o.x) * f) + " " + e((r.line.p2.y - o.y) * f) + "\r\n";
        }
        for (auto i = L.circles.size(); i-- > 0;) {
          const tagFIGCIRC& r = d.m_Circles[L.circles[i].index];
          if (r.head.layer != layer || r.head.color != colour || r.head.lineType != lt) continue;
          ltHead();
          out += "ci " + e((r.circ.cx - o.x) * f) + " " + e((r.circ.cy - o.y) * f) + " " +
                 e(r.circ.r * f);
          // A full circle ends after its radius. An arc adds start and end angle, then axis ratio
          // 1 and tilt 0, so start 10 with sweep 45 is written as 10 and 55. Angles are not
          // scaled.
          if (r.circ.sweep < 360)
            out += " " + e(r.circ.start) + " " + e(r.circ.start + r.circ.sweep) + " " + e(1.0) +
                   " " + e(0.0);
          out += "\r\n";
        }
      }
      // Points ignore the line type, so they follow once all line types of the colour are done.
      // The pn head appears once per layer and colour, after the lc head.
      bool pointOn = false;
      for (auto i = L.marks.size(); i-- > 0;) {
        const tagFIGMARK& r = d.m_Marks[L.marks[i].index];
        if (r.head.layer != layer || r.head.color != colour) continue;
        colourHead();
        if (!pointOn) out += "pn" + std::to_string(ExtJwPenOfColour(jw, colour)) + "\r\n";
        pointOn = true;
        out += "pt " + e((r.pos.x - o.x) * f) + " " + e((r.pos.y - o.y) * f) + "\r\n";
      }
    }
    // Texts are sorted by layer and kind alone. They call for the layer head but not the colour
    // head, so a layer holding nothing but texts gets no lc line.
    for (int kind = 1; kind <= 10; ++kind) {
      bool kindOn = false;
      for (auto i = L.texts.size(); i-- > 0;) {
        const tagFIGTEXT& r = d.m_Texts[L.texts[i].index];
        if (r.head.layer != layer || ExtJwTextKindOf(r.attr.format) != kind) continue;
        layerHead();
        if (!kindOn) out += "cn" + std::to_string(kind) + "\r\n";
        kindOn = true;
        tagBPOINT fr[5];
        // The text is placed by the first frame corner, and its direction is the vector to the
        // second. Only the position is moved and scaled; the vector is written as it is. The
        // opening quote has no partner, since the string runs to the end of the line.
        d.GetTextFrame(&r, fr);
        out += "ch " + e((fr[0].x - o.x) * f) + " " + e((fr[0].y - o.y) * f) + " " +
               e(fr[1].x - fr[0].x) + " " + e(fr[1].y - fr[0].y) + " \"" + r.attr.text.str() +
               "\r\n";
      }
    }
  }
  return out;
}

// Checks the writer's ordering against the slow but obvious walk above. The 400 entities share
// three layers, three colours and three line types, so many fall into the same group and the order
// inside a group is tested as well.
TEST(ExtInterchange, BucketedOrderEqualsTheNestedWalk) {
  CDrawDoc doc;
  PickLists picks(doc);
  doc.m_dCurScale = 5;
  unsigned seed = 7;
  // A small generator with a fixed seed, so each run builds the same drawing. Unsigned overflow
  // wraps by definition, and the shift drops the low bits, which repeat soonest.
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (int i = 0; i < 400; ++i) {
    // Declarators in one declaration are evaluated left to right, so x always takes the first
    // number and y the second.
    const double x = next(1000) / 7.0, y = next(1000) / 3.0;
    const int layer = static_cast<int>(next(3) * 17), colour = static_cast<int>(next(3) * 5);
    const int lt = static_cast<int>(next(3) * 4);
    int index = -1, kind = 0;
    switch (next(4)) {
      case 0:
        index = Line(doc, x, y, x + 3, y + 1, layer, colour, lt);
        kind = FIG_LINE;
        break;
      case 1:
        index = Circle(doc, x, y, 2, 10, next(2) ? 360 : 45, layer, colour);
        doc.m_Circles[index].head.lineType = static_cast<std::uint8_t>(lt);
        kind = FIG_CIRCLE;
        break;
      case 2: {
        const tagBPOINT p{x, y};
        index = doc.AppendMarkGeom(&p, 0);
        doc.m_Marks[index].head.layer = static_cast<std::uint8_t>(layer);
        doc.m_Marks[index].head.color = static_cast<std::uint8_t>(colour);
        kind = FIG_POINT;
        break;
      }
      default: {
        const tagBPOINT p{x, y};
        // The text's colour is left alone because the reference does not sort texts by it. The
        // first argument picks one of three formats, and thereby the kind.
        index = doc.AppendTextAt(static_cast<int>(next(3)), "t", 0, 0, &p);
        doc.m_Texts[index].head.layer = static_cast<std::uint8_t>(layer);
        kind = FIG_TEXT;
      }
    }
    picks.PickEntityAt(kind, index);
  }
  ExtState st;
  st.inputs[0].point = {3, 4};
  ExtWriteInput w;
  w.doc = &doc;
  w.picks = &picks;
  w.state = &st;
  const std::string text = BuildExtInterchange(w);
  const std::size_t block = text.find("#\r\n");
  // Without the block, substr would throw on npos instead of reporting a failed test. What
  // precedes the block is not compared here.
  ASSERT_NE(block, std::string::npos);
  // The origin and the factor 5 must repeat the first input's point and the drawing's current
  // scale set above.
  EXPECT_EQ(text.substr(block), ReferenceBlock(doc, picks, {3, 4}, 5));
}

TEST(ExtInterchange, WriteRefusesALink) {
  const auto dir = std::filesystem::temp_directory_path() / "cw_ext_link_test";
  // Clears what an interrupted run may have left; an existing link of that name would make
  // create_symlink throw.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto target = dir / "target.txt";
  std::ofstream(target) << "keep";
  std::filesystem::create_symlink(target, dir / "jwc_temp.txt");
  std::string error;
  EXPECT_FALSE(WriteExtFile((dir / "jwc_temp.txt").string(), "hq\r\n", &error));
  EXPECT_FALSE(error.empty());
  // The refusal alone is not enough: the file behind the link must still hold its old content.
  EXPECT_EQ(ReadFile(target), "keep");
  // An ordinary name in the same directory is accepted, which shows that the refusal comes from
  // the link and not from the directory.
  EXPECT_TRUE(WriteExtFile((dir / "plain.txt").string(), "hq\r\n", &error));
  EXPECT_EQ(ReadFile(dir / "plain.txt"), "hq\r\n");
  std::filesystem::remove_all(dir);
}

// ---- results ----------------------------------------------------------------------------------

struct ResultFixture {
  // The harness comes first because the commands below are constructed from its engine, snap and
  // selection.
  harness::EngineHarness h;
  ExtTransformCommands ext{h.engine, h.session.snap, h.session.selection};
  std::vector<std::string> messages;
  ExtResultHooks hooks;
  ExtState st;

  ResultFixture() {
    h.session.selection.Attach();
    ConnectExtTransformSession(ext, h.session);
    // Taken over after the session is connected, so deleting and paper changes run through the
    // same hooks as in the session. The message hook is the fixture's own and captures this, so a
    // fixture must not be copied or moved.
    hooks.deletePicked = ext.Hooks().deletePicked;
    hooks.applyPaper = ext.Hooks().applyPaper;
    hooks.message = [this](const std::string& t) { messages.push_back(cw::Cp932ToUtf8(t)); };
    // Together with the origin (100,50) this fixes the arithmetic of the tests below: a length of
    // 10 in a result becomes 5, and its point 0 0 lands on (100,50).
    h.doc.m_dCurScale = 2.0;
    for (auto& g : h.doc.m_LayerGroups) g.scale = 2.0;
    st.inputs[0].point = {100, 50};
  }
  ExtResultOutcome Apply(const std::string& text, int kind = kExchangeJw) {
    return ApplyExtResult(text, h.doc, st, kind, 0, "/p/prog.bat", jwc::JwcSettings{}, hooks);
  }
  // Deleted records stay in the store with a negative state, so the store's size is no count of
  // what the drawing shows.
  std::vector<tagFIGCIRC> LiveCircles() {
    std::vector<tagFIGCIRC> out;
    for (int i = 0; i < h.doc.m_Circles.Size(); ++i)
      if (h.doc.m_Circles[i].head.state >= 0) out.push_back(h.doc.m_Circles[i]);
    return out;
  }
  int LiveLines() {
    int n = 0;
    for (int i = 0; i < h.doc.m_Lines.Size(); ++i) n += h.doc.m_Lines[i].head.state >= 0;
    return n;
  }
};

TEST(ExtResult, CirclesArcsAndEllipses) {
  struct Case {
    const char* line;
    bool circle;  // a circle record (else an elliptic arc)
    double r, start, sweep;
  };
  // Equal start and end angles mean a full circle. From 350 to 10 the sweep is -340 + 360 = 20. A
  // ratio of 1.000001 still counts as a circle, and its tilt moves the start from 0 to 30; a ratio
  // of 0.5 gives an ellipse that keeps the tilt separate. A negative expected radius marks a line
  // that adds nothing.
  const Case cases[] = {
      {"ci 0 0 10", true, 5, 0, 360},
      {"ci 0 0 10 90 90", true, 5, 0, 360},
      {"ci 0 0 10 0 90 1.0 0.0", true, 5, 0, 90},
      {"ci 0 0 10 350 10", true, 5, 350, 20},
      {"ci 0 0 10 0 90 1.000001 30", true, 5, 30, 90},
      {"ci 0 0 10 0 90 0.5 30", false, 5, 0, 90},
      {"ci 0 0 0.001", true, -1, 0, 0},  // below 0.001 once scaled: skipped
  };
  for (const Case& c : cases) {
    ResultFixture f;
    const ExtResultOutcome r = f.Apply(std::string(c.line) + "\r\n");
    EXPECT_FALSE(r.aborted) << c.line;
    const auto circles = f.LiveCircles();
    if (c.r < 0) {
      EXPECT_TRUE(circles.empty()) << c.line;
      EXPECT_EQ(f.h.doc.m_Ellipses.Size(), 0) << c.line;
      continue;
    }
    if (c.circle) {
      ASSERT_EQ(circles.size(), 1u) << c.line;
      EXPECT_DOUBLE_EQ(circles[0].circ.cx, 100) << c.line;
      EXPECT_DOUBLE_EQ(circles[0].circ.cy, 50) << c.line;
      EXPECT_NEAR(circles[0].circ.r, c.r, 1e-9) << c.line;
      EXPECT_NEAR(circles[0].circ.start, c.start, 1e-9) << c.line;
      EXPECT_NEAR(circles[0].circ.sweep, c.sweep, 1e-9) << c.line;
    } else {
      EXPECT_TRUE(circles.empty()) << c.line;
      ASSERT_EQ(f.h.doc.m_Ellipses.Size(), 1) << c.line;
      const tagFIGELLIPSE& e = f.h.doc.m_Ellipses[0];
      EXPECT_NEAR(e.ratio, 0.5, 1e-9);
      EXPECT_NEAR(e.tilt, 30, 1e-9);
      EXPECT_NEAR(e.arc.r, 5, 1e-9);
      EXPECT_NEAR(e.arc.sweep, 90, 1e-9);
    }
  }
}

TEST(ExtResult, ScaleLinesAndRestore) {
  ResultFixture f;
  f.Apply("#200\r\n 0 0 200 0\r\n#\r\n 0 0 200 0\r\nby 2\r\n 0 0 10 0\r\n 0 0 0.0005 0\r\n");
  // The fourth line would have length 0.0005 × 2 / 2 = 0.0005, too short to be stored, so three
  // remain.
  ASSERT_EQ(f.h.doc.m_Lines.Size(), 3);
  auto len = [&](int i) {
    const tagBLINE& l = f.h.doc.m_Lines[i].line;
    return std::hypot(l.p2.x - l.p1.x, l.p2.y - l.p1.y);
  };
  EXPECT_NEAR(len(0), 1.0, 1e-9);  // 200 / 200
  EXPECT_NEAR(len(1), 100.0, 1e-9);  // 200 / the drawing's 2
  EXPECT_NEAR(len(2), 10.0, 1e-9);  // 10 × 2 / 2
  EXPECT_DOUBLE_EQ(f.h.doc.m_Lines[0].line.p1.x, 100);
}

TEST(ExtResult, VerticalTextMakesAVerticalFormat) {
  ResultFixture f;
  const int formats = f.h.doc.m_TextFormats.Size();
  // The test rests on format 0 being horizontal: that is why the first cv line has to find or make
  // another format.
  ASSERT_EQ(f.h.doc.m_TextFormats[0].direction, 0);
  f.Apply(cw::Utf8ToCp932("cn1\r\ncv 0 0 0 -10 \"縦\r\ncv 2 0 0 -10 \"縦2\r\nch 4 0 1 1 \"横\r\n"));
  ASSERT_EQ(f.h.doc.m_Texts.Size(), 3);
  const int v = f.h.doc.m_Texts[0].attr.format;
  EXPECT_NE(v, 0);
  EXPECT_NE(f.h.doc.m_TextFormats[v].direction, 0);
  EXPECT_EQ(f.h.doc.m_Texts[1].attr.format, v);  // the copy is reused
  EXPECT_EQ(f.h.doc.m_TextFormats.Size(), formats + 1);
  EXPECT_EQ(f.h.doc.m_Texts[2].attr.format, 0);
  // The direction 1 1 gives atan2(1, 1), which is 45 degrees.
  EXPECT_NEAR(f.h.doc.m_Texts[2].attr.angle, 45, 1e-6);
  EXPECT_EQ(cw::Cp932ToUtf8(f.h.doc.m_Texts[0].attr.text.view()), "縦");
}

TEST(ExtResult, DeleteAndNewLinesAreOneUndoStep) {
  ResultFixture f;
  const tagBLINE a{{0, 0}, {10, 0}}, b{{0, 5}, {10, 5}};
  const int la = f.h.doc.AppendLineGeom(&a, 0);
  const int lb = f.h.doc.AppendLineGeom(&b, 0);
  f.h.session.selection.lists.PickEntityAt(FIG_LINE, la);
  f.h.session.selection.lists.PickEntityAt(FIG_LINE, lb);
  // Taken after the two lines are appended and picked, so just the steps made by the result are
  // counted.
  const int stepBefore = f.h.doc.UndoStepCounter();
  f.Apply("hd\r\n 0 0 10 10\r\n 0 0 10 -10\r\nci 0 0 4\r\n");
  EXPECT_EQ(f.h.doc.UndoStepCounter(), stepBefore + 1);
  // Two old lines deleted and two new ones added give 2, the same count as before and after undo.
  // The states of la and lb are what tell the two situations apart.
  EXPECT_EQ(f.LiveLines(), 2);
  EXPECT_LT(f.h.doc.m_Lines[la].head.state, 0);
  f.h.doc.UndoStep(false);
  EXPECT_EQ(f.LiveLines(), 2);
  EXPECT_GE(f.h.doc.m_Lines[la].head.state, 0);
  EXPECT_GE(f.h.doc.m_Lines[lb].head.state, 0);
  EXPECT_TRUE(f.LiveCircles().empty());
}

TEST(ExtResult, UnansweredTextChangesNothing) {
  Drawing d;
  // The writer's own output is handed back as the result, as happens when the program never wrote
  // an answer.
  const std::string written = d.Build(kExchangeJw);
  ResultFixture f;
  const tagBLINE a{{0, 0}, {10, 0}};
  f.h.doc.AppendLineGeom(&a, 0);
  const int log = static_cast<int>(f.h.doc.UndoLog().size());
  const ExtResultOutcome r = f.Apply(written);
  EXPECT_TRUE(r.aborted);
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_EQ(f.messages[0], "/p/prog.bat 未実行です。");
  EXPECT_EQ(f.h.doc.m_Lines.Size(), 1);
  // An unchanged undo log shows that the drawing was not touched and then restored, but left alone
  // throughout.
  EXPECT_EQ(static_cast<int>(f.h.doc.UndoLog().size()), log);
}

TEST(ExtResult, PaperAndLayerScales) {
  ResultFixture f;
  const tagBLINE a{{0, 0}, {10, 0}};
  const int l = f.h.doc.AppendLineGeom(&a, 0);
  f.h.doc.m_Lines[l].head.layer = 0x10;  // group 1 holds an entity
  // The scales are assigned by position, starting at group 0.
  f.Apply("PAPER=A4\r\nLAYSCALE=50,100,0,25\r\n");
  EXPECT_EQ(f.h.doc.m_nPaper, PaperFindByName("A4"));
  EXPECT_DOUBLE_EQ(f.h.doc.m_LayerGroups[0].scale, 50);
  EXPECT_DOUBLE_EQ(f.h.doc.m_LayerGroups[1].scale, 2);  // has entities: kept
  EXPECT_DOUBLE_EQ(f.h.doc.m_LayerGroups[2].scale, 2);  // 0 leaves it
  EXPECT_DOUBLE_EQ(f.h.doc.m_LayerGroups[3].scale, 25);
}

// Damaged results change nothing they cannot name and never fail.
TEST(ExtResult, DamagedLinesAreSkipped) {
  const char* lines[] = {
      "lg", "lgzz", "lg10 5", "ly-1 99", "ly1f", "lyn", "lgn12345678901234567", "LAYNAM_",
      "LAYNAM_z=a,b", "LAYNAM_3", "LAYCND_f=,,,,", "LAYCND_1=x,y", "LAYSCALE=", "LAYSCALE=a,b",
      "PAPER=", "PAPER=Z9", "ci", "ci 1", "ci 1e400 0 1", "ci 0 0 1 nan 3", "ch 1 2 3 4",
      "cv \"only", "cn-5", "cn999", "lt999", "lc-3", "lc99", "#-5", "#abc", "by 0", "by x",
      " 1 2 3", " 1e999 0 1 1", "pt", "pt 1", "hd", "h#", "\xff\xfe", "ci 0 0 5 0 90 -1 0",
      "ci 0 0 5 0 90 0 0",
  };
  // One fixture reads all the damaged lines in a single run, so a broken scale, factor or layer
  // left behind by any of them would reach the good line at the end.
  ResultFixture f;
  std::string text;
  for (const char* l : lines) text += std::string(l) + "\r\n";
  text += std::string(100000, 'x') + "\r\n ci 0 0 5\r\nlt1\r\n 0 0 10 0\r\n";
  const ExtResultOutcome r = f.Apply(text);
  EXPECT_FALSE(r.aborted);
  EXPECT_EQ(f.h.doc.m_Lines.Size(), 1);  // the last line only
}

// Numbers no drawing can hold and texts longer than a text file holds are
// refused: the line adds nothing and the message names it.
TEST(ExtResult, AbsurdNumbersAndLongTextsAreRefusedByLine) {
  const std::string longText = "ch 0 0 1 0\"" + std::string(200000, 'x');
  struct Case {
    std::string lines;  // after "lt1"
    int line;  // the line named
    bool text;  // refused for its text
  };
  const Case cases[] = {
      {" 1e308 0 0 1", 2, false},
      {" -1e308 0 1e308 1", 2, false},
      {" inf 0 1 1", 2, false},
      {" 0 nan 1 1", 2, false},
      {" 0 0 1e999 1", 2, false},
      {" 0 0 1 -infinity", 2, false},
      {"ci 0 0 1e300", 2, false},
      {"ci inf 0 5", 2, false},
      {"ci 0 0 5 nan 90", 2, false},
      {"pt nan 0", 2, false},
      {"pt 0 -1e200", 2, false},
      {"ch 1e308 0 1 0\"abc", 2, false},
      {"cv 0 0 inf 0\"abc", 2, false},
      {longText, 2, true},
      {"by 1e300", 2, false},
      {"#nan", 2, false},
      {"LAYSCALE=1,inf", 2, false},
      // Lines that would add nothing: no radius, no length, a number
      // written as no number of a result (hexadecimal), too few numbers.
      {"ci 0 0 -5", 2, false},
      {"ci 0 0 0", 2, false},
      {"ci 0 0 1e-300", 2, false},
      {"ci 0x1p3 0 5", 2, false},
      {" 0x1p3 0 10 0", 2, false},
      {" 0 0 0x10 0", 2, false},
      {" 5 5 5 5", 2, false},
      {"pt 0x10 0", 2, false},
      {"ci 0 0", 2, false},
      // An ellipse whose axis ratio is no ratio at all.
      {"ci 0 0 5 0 90 0", 2, false},
      {"ci 0 0 5 0 90 -0.5", 2, false},
      {"ci 0 0 5 0 0 -1 30", 2, false},
      // Each number fits, the factor and the scale carry it beyond.
      {"by 1e90\r\n 1e20 0 0 0", 3, false},
      {"#1e-95\r\n\r\nci 1e20 0 1", 4, false},
  };
  for (const Case& c : cases) {
    ResultFixture f;
    f.hooks.resultPath = "/p/jwc_temp.txt";
    // The closing good line must stay in range even under the extreme factors: 10 × 1e90 / 2 =
    // 5e90 and 10 / 1e-95 = 1e96.
    const ExtResultOutcome r = f.Apply("lt1\r\n" + c.lines + "\r\n 0 0 10 0\r\n");
    // Keeps failure messages readable, as one case is 200000 characters long.
    const std::string shown = c.lines.substr(0, 40);
    EXPECT_TRUE(r.refused) << shown;
    EXPECT_FALSE(r.aborted) << shown;
    EXPECT_EQ(r.refusedLine, c.line) << shown;
    ASSERT_EQ(f.messages.size(), 1u) << shown;
    EXPECT_EQ(f.messages[0], "/p/jwc_temp.txt\n" + std::to_string(c.line) +
                                 (c.text ? " 行目の文字列が長すぎます。"
                                         : " 行目の数値が不正か、図面に置ける範囲を超えています。"))
        << shown;
    // The good line after it is read; nothing of the refused one is.
    EXPECT_EQ(r.added, 1) << shown;
    EXPECT_EQ(f.LiveLines(), 1) << shown;
    EXPECT_TRUE(f.LiveCircles().empty()) << shown;
    EXPECT_EQ(f.h.doc.m_Texts.Size(), 0) << shown;
    EXPECT_EQ(f.h.doc.m_Marks.Size(), 0) << shown;
  }

  // One message for a result full of them, naming the first; without a
  // path given the interchange file's name.
  ResultFixture f;
  std::string text = "lt1\r\n 0 0 10 0\r\n";
  for (int i = 0; i < 241; ++i) text += " 1e308 0 -1e308 0\r\n";
  const ExtResultOutcome r = f.Apply(text);
  EXPECT_EQ(r.refusedLine, 3);
  EXPECT_EQ(f.LiveLines(), 1);
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_EQ(f.messages[0],
            "jwc_temp.txt\n3 行目の数値が不正か、図面に置ける範囲を超えています。\n"
            "ほかに 240 行を読み込みませんでした。");

  // Within the limits everything is read: the largest magnitude a drawing
  // file holds, a text just short of a text file's pool.
  ResultFixture g;
  // Origin 0 and scale 1 let the numbers reach the drawing as written, so 1e100 is judged exactly
  // at the limit.
  g.st.inputs[0].point = {0, 0};
  g.h.doc.m_dCurScale = 1.0;
  for (auto& lg : g.h.doc.m_LayerGroups) lg.scale = 1.0;
  const ExtResultOutcome fine = g.Apply("lt1\r\n 1e100 0 -1e100 0\r\nch 0 0 1 0\"" +
                                        std::string(jwc::kJwcPoolLimit - 1, 'x') + "\r\n");
  EXPECT_FALSE(fine.refused);
  EXPECT_EQ(fine.added, 2);
  EXPECT_TRUE(g.messages.empty());
}

TEST(ExtResult, LayersAttributesAndMessages) {
  ResultFixture f;
  f.Apply(cw::Utf8ToCp932(
      "lg3 11\r\nlgnグループ\r\nly4 21\r\nlyn長い名前の画層です\r\nlc2\r\nlt2\r\n 0 0 1 0\r\n"
      "pt 0 0\r\nlg22\r\nly99\r\nh#注意\r\nhe止めました\r\n"));
  const CDrawDoc& d = f.h.doc;
  EXPECT_EQ(cw::Cp932ToUtf8(d.m_LayerGroups[3].name), "グループ");
  EXPECT_EQ(d.m_LayerGroups[3].shown, 1);
  EXPECT_EQ(d.m_LayerGroups[3].editable, 1);
  const CDraftLayer& ly = d.m_Layers[3 * 16 + 4];
  EXPECT_EQ(ly.shown, 1);
  EXPECT_EQ(ly.editable, 0);
  EXPECT_EQ(ly.mayUpdate, 0);
  // The name has nine characters of two bytes each in CP932, 18 bytes in all, of which the first
  // four characters fit.
  EXPECT_EQ(std::string(ly.name).size(), 8u);  // cut at 8 bytes
  ASSERT_EQ(d.m_Lines.Size(), 1);
  EXPECT_EQ(d.m_Lines[0].head.layer, 3 * 16 + 4);
  // lc and lt numbers are the program's own: the colour goes through the settings' table, and line
  // type 2 becomes 1 in the drawing.
  EXPECT_EQ(d.m_Lines[0].head.color, jwc::JwcSettings{}.colorTable[2]);
  EXPECT_EQ(d.m_Lines[0].head.lineType, 1);
  ASSERT_EQ(d.m_Marks.Size(), 1);
  EXPECT_EQ(d.m_Marks[0].head.layer, 3 * 16 + 4);
  // Both h# and he lines reach the message hook, in the order they stand in the result.
  EXPECT_EQ(f.messages, (std::vector<std::string>{"注意", "止めました"}));
}

}  // namespace
}  // namespace tv::ext
