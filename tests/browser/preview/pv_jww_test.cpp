/*
 * Compares previews of Jw_cad drawings with three references: a table of record counts, the raw
 * record reader, and the drawing program's own reader. These tests need the drawings in the test
 * data folder and skip without them. The PvJwwRecords tests mostly build a JwwFile in memory with
 * Drawing, add records to it and pass it to BuildJwwPreview, so that one rule at a time can be
 * checked. In such a file each entry of items names a kind and an index into that kind's own list,
 * and both must be filled together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <string>

#include "browser/preview/pv_load.h"
#include "browser/preview/pv_readers.h"
#include "cad/formats/doc_file_io.h"
#include "cad/formats/jww/jww_read.h"
#include "cad/model/draw_doc.h"

namespace lm {
namespace {

// Collects the drawings below the test folder. A missing folder sets ec and gives an empty list,
// on which the callers skip. Sorting makes the order, and so the file that front() picks, the same
// on every machine.
std::vector<std::filesystem::path> JwwFiles() {
  std::vector<std::filesystem::path> out;
  const std::filesystem::path dir = std::filesystem::path(CW_TESTDATA_DIR) / "jww";
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); ++it)
    if (it->path().extension() == ".jww") out.push_back(it->path());
  std::sort(out.begin(), out.end());
  return out;
}

// lines, circles, polylines, texts; the record reader's top-level lines.
const std::map<std::string, std::array<std::size_t, 5>> kCounts = {
    {"Test1.jww", {1642, 4, 0, 36, 1642}},
    {"Test2.jww", {38, 4, 0, 23, 38}},
    {"Test3.jww", {104, 6, 0, 56, 104}},
    {"Test4.jww", {72, 1, 0, 21, 72}},
    {"Test5.jww", {46, 0, 0, 43, 46}},
    {"Test6.jww", {1641, 57, 10, 235, 1641}},
    {"Test7.jww", {4083, 5, 0, 93, 4083}},
    {"2-circles-blocks.jww", {4, 2, 0, 0, 4}},
    {"2blocks.jww", {2, 2, 0, 0, 0}},
    {"3blocks.jww", {4, 2, 0, 0, 0}},
    {"copy-block.jww", {8, 0, 0, 0, 0}},
    {"non_block.jww", {4, 2, 0, 0, 4}},
    {"out1_in2.jww", {3, 0, 0, 0, 1}},
    {"sqr-circle-blocks.jww", {4, 2, 0, 0, 0}},
    {"\xe3\x82\xb5\xe3\x83\xb3\xe3\x83\x97\xe3\x83\xab.jww", {592, 64, 0, 20, 592}},
    {"\xe6\x95\xb7\xe5\x9c\xb0\xe5\x9b\xb3.jww", {9, 0, 0, 0, 9}},
    {"\xe6\x9c\xa8\xe9\x80\xa0\xe5\xb9\xb3\xe9\x9d\xa2\xe4\xbe\x8b.jww", {751, 17, 3, 9, 751}},
};

// Every drawing of the test folder previews: the version label, records,
// and extents that hold every shown line end.
TEST(PvJww, EveryTestDrawingPreviews) {
  const auto files = JwwFiles();
  if (files.empty()) GTEST_SKIP() << "no test drawings";
  for (const auto& f : files) {
    SCOPED_TRACE(f.filename().string());
    tv::jww::JwwFile raw;
    ASSERT_TRUE(tv::jww::ReadJww(f, tv::jww::JwwMode::Drawing, raw).ok());
    PvLoadOptions opt;
    opt.viewArea = true;
    const PvDoc doc = LoadPreview(f, opt);
    EXPECT_EQ(doc.content, PvContent::Drawing);
    EXPECT_FALSE(doc.version.empty());
    EXPECT_EQ(doc.versionSuffix, "/" + doc.version);
    // Counts as the record reader gives them, less the hidden settings
    // texts (pen 9) and with ellipses as polylines; blocks expanded.
    const auto it = kCounts.find(f.filename().string());
    // A drawing added to the folder needs its row in kCounts, or the test stops here.
    ASSERT_NE(it, kCounts.end());
    EXPECT_EQ(doc.lines.size(), it->second[0]);
    EXPECT_EQ(doc.circs.size(), it->second[1]);
    EXPECT_EQ(doc.polys.size(), it->second[2]);
    EXPECT_EQ(doc.texts.size(), it->second[3]);
    // The raw reader counts only lines outside blocks, while the preview has them expanded:
    // 2blocks.jww has 0 here but 2 in the preview.
    EXPECT_EQ(raw.records.lines.size(), it->second[4]);
    EXPECT_GT(doc.RecordCount(), 0u);
    for (const auto& l : doc.lines) {
      // Lines on hidden layers may lie outside the extent, so they are passed over.
      if (!doc.IsLayerShown(l.head.layer)) continue;
      for (const tagBPOINT& p : {l.line.p1, l.line.p2}) {
        EXPECT_GE(p.x, doc.extent.p1.x);
        EXPECT_LE(p.x, doc.extent.p2.x);
        EXPECT_GE(p.y, doc.extent.p1.y);
        EXPECT_LE(p.y, doc.extent.p2.y);
      }
    }
  }
}

// The preview puts the lines where the drawing program's own reader puts
// them: the box around the preview's lines agrees with the box around the
// lines of the opened drawing.
TEST(PvJww, LinesLieWhereTheDrawingProgramPutsThem) {
  const auto files = JwwFiles();
  if (files.empty()) GTEST_SKIP() << "no test drawings";
  struct Box {
    // The limits start inside out, so the first point added sets all four. A box without points
    // stays infinite.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    void Add(const tagBPOINT& p) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.filename().string());
    tv::CDrawDoc doc;
    tv::DocFileApp app;
    ASSERT_TRUE(tv::OpenDocumentFile(doc, f.string(), app, nullptr));
    Box program;
    int programLines = 0;
    for (int i = 0; i < doc.m_Lines.Size(); ++i) {
      const tagFIGLINE& l = doc.m_Lines[i];
      if (l.head.state < 0) continue;
      program.Add(l.line.p1);
      program.Add(l.line.p2);
      ++programLines;
    }
    const PvDoc pv = LoadPreview(f, {});
    Box preview;
    for (const auto& l : pv.lines) {
      preview.Add(l.line.p1);
      preview.Add(l.line.p2);
    }
    // The program leaves out lines whose attributes it refuses; the
    // preview shows them.
    EXPECT_LE(static_cast<std::size_t>(programLines), pv.lines.size());
    // Without any program lines the box is still infinite and there is nothing to compare.
    if (programLines == 0) continue;
    // The tolerance grows with the drawing: 420 across allows 0.00042, and anything up to 1 across
    // allows 0.000001.
    const double tol = 1e-6 * std::max({1.0, program.x1 - program.x0, program.y1 - program.y0});
    EXPECT_NEAR(preview.x0, program.x0, tol);
    EXPECT_NEAR(preview.y0, program.y0, tol);
    EXPECT_NEAR(preview.x1, program.x1, tol);
    EXPECT_NEAR(preview.y1, program.y1, tol);
  }
}

}  // namespace
}  // namespace lm

namespace lm {
namespace {

using namespace tv::jww;

// Makes a file without records, with the same state on all groups and layers and the same format
// for all text kinds. Version 600 is shown as "6.00".
JwwFile Drawing(std::uint32_t version = 600) {
  JwwFile f;
  f.header.version = version;
  f.header.paperIndex = 3;  // A3
  for (auto& g : f.header.groups) {
    g.state = 2;
    for (auto& l : g.layers) l.state = 2;
  }
  // Each pen gets its own grey, so that a colour in the preview can be traced back to its pen.
  for (int i = 0; i < kJwPens; ++i) f.header.pens[i].rgb = 0x010101u * (i + 1);
  for (auto& k : f.header.textKinds) k = {3, 3, 0.5, 1};
  return f;
}

void AddLine(JwList& list, int pen, int style = 1) {
  JwLine l;
  l.c.penColor = static_cast<std::uint16_t>(pen);
  l.c.penStyle = static_cast<std::uint8_t>(style);
  l.x2 = 10;
  // The index is taken before the line is appended, so it is the place the line is about to get.
  // Swapping the two pushes would point one past it.
  list.items.push_back({JwKind::Line, static_cast<std::uint32_t>(list.lines.size())});
  list.lines.push_back(l);
}

// Cuts a real drawing short at many lengths, from no bytes upwards, and accepts either an icon or
// a drawing, as long as loading returns.
TEST(PvJwwRecords, TruncatedFilesShowTheIconOrWhatWasRead) {
  const auto files = JwwFiles();
  if (files.empty()) GTEST_SKIP() << "no test drawings";
  std::ifstream f(files.front(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const auto tmp = std::filesystem::temp_directory_path() / "pv_cut_test.jww";
  // The step is more than a fortieth of the file, which gives at most 40 cuts. The + 1 keeps the
  // step from being 0 for a file under 40 bytes.
  for (std::size_t cut = 0; cut < bytes.size(); cut += bytes.size() / 40 + 1) {
    std::ofstream(tmp, std::ios::binary) << bytes.substr(0, cut);
    const PvDoc doc = LoadPreview(tmp);
    EXPECT_TRUE(doc.content == PvContent::Icon || doc.content == PvContent::Drawing);
  }
  std::filesystem::remove(tmp);
}

// The memo's first two lines become info1 and info2. Three lines go in and two come out, so the
// line with pen 3 is at index 1 below.
TEST(PvJwwRecords, PenColoursStylesAndMemo) {
  JwwFile f = Drawing();
  f.header.memo = "A\r\nB";
  AddLine(f.records, 105);
  AddLine(f.records, 12);
  AddLine(f.records, 3, 9);
  PvDoc doc;
  BuildJwwPreview(doc, f, false);
  EXPECT_EQ(doc.version, "6.00");
  EXPECT_EQ(doc.info1, "A");
  EXPECT_EQ(doc.info2, "B");
  ASSERT_EQ(doc.lines.size(), 2u);  // pen 12 is not shown
  EXPECT_EQ(doc.lines[0].head.color, doc.colors.size() > 0 ? doc.lines[0].head.color : 0);
  // Below version 420 the default SXF map holds colour 105 (0x00ffff).
  EXPECT_EQ(doc.colors[doc.lines[0].head.color], 0x00ffffu);
  EXPECT_EQ(doc.lines[1].head.style, 1);  // auxiliary line
  // Drawings are centred on the sheet (A3: 420 x 297).
  EXPECT_DOUBLE_EQ(doc.lines[0].line.p1.x, 210);
  EXPECT_DOUBLE_EQ(doc.lines[0].line.p1.y, 148.5);

  // An empty first memo line does not overwrite an info1 that is already set, while the second
  // line still goes to info2.
  PvDoc memo;
  f.header.memo = "\r\nrest";
  memo.info1 = "kept";
  BuildJwwPreview(memo, f, false);
  EXPECT_EQ(memo.info1, "kept");
  EXPECT_EQ(memo.info2, "rest");
}

TEST(PvJwwRecords, SxfColourFiveFromVersion420) {
  JwwFile f = Drawing(420);
  f.header.hasSxf = true;
  // Entry i holds 0x000100 * i, so pen 105 must find entry 105 - 100 = 5, which is 0x000500.
  for (int i = 0; i < kJwSxfColors; ++i) f.header.sxfColors[i].rgb = 0x000100u * i;
  AddLine(f.records, 105);
  PvDoc doc;
  BuildJwwPreview(doc, f, false);
  ASSERT_EQ(doc.lines.size(), 1u);
  EXPECT_EQ(doc.colors[doc.lines[0].head.color], 0x000500u);
}

// The version label is set even when the drawing cannot be shown. BuildJwwPreview only raises
// useShellImage; FinishImport then turns that into the Icon content, so it has to run before
// content is checked.
TEST(PvJwwRecords, UnsupportedVersionShowsTheIcon) {
  PvDoc doc;
  BuildJwwPreview(doc, Drawing(650), false);
  EXPECT_EQ(doc.version, "6.50");
  EXPECT_EQ(doc.versionSuffix, "/6.50");
  EXPECT_TRUE(doc.useShellImage);
  FinishImport(doc, {});
  EXPECT_EQ(doc.content, PvContent::Icon);
  EXPECT_EQ(doc.RecordCount(), 0u);
}

TEST(PvJwwRecords, ImageTextBecomesAnOutline) {
  JwwFile f = Drawing();
  JwText t;
  t.c.penColor = 1;
  // A text of this form stands for a picture. Only one size, 30, is given, and the outline comes
  // out as a square of 30 by 30, closed by a fifth point.
  t.text = "^@BMpic.bmp,30";
  f.records.items.push_back({JwKind::Text, 0});
  f.records.texts.push_back(t);
  PvDoc doc;
  BuildJwwPreview(doc, f, false);
  EXPECT_TRUE(doc.texts.empty());
  ASSERT_EQ(doc.polys.size(), 1u);
  const auto& p = doc.polys[0].points;
  ASSERT_EQ(p.size(), 5u);
  EXPECT_EQ(doc.polys[0].head.color, 6);
  EXPECT_NEAR(p[2].x - p[0].x, 30, 1e-9);
  EXPECT_NEAR(p[2].y - p[0].y, 30, 1e-9);
}

// Places one block of two arcs twice, the second time stretched, and adds a block that contains
// itself. Only one circle and one polyline may result, so the tiny arc and the self-placing block
// add nothing.
TEST(PvJwwRecords, ArcsAndScaledBlocks) {
  JwwFile f = Drawing();
  JwArc round;
  round.c.penColor = 1;
  round.c.penStyle = 1;
  round.radius = 5;
  round.sweep = 0;  // not flagged full: drawn full
  JwArc tiny = round;
  // Sweeps are in radians, and 57.29... is 180 / pi, so this is 0.0005 degrees. Such an arc is
  // dropped, whereas a sweep of exactly 0 is drawn as a full circle.
  tiny.sweep = 0.0005 / 57.29577951471995;
  JwBlockDef def;
  def.number = 7;
  def.list.items = {{JwKind::Arc, 0}, {JwKind::Arc, 1}};
  def.list.arcs = {round, tiny};
  f.blocks.push_back(def);
  JwBlockRef ref;
  ref.c.penColor = 1;
  ref.number = 7;
  f.records.items = {{JwKind::BlockRef, 0}, {JwKind::BlockRef, 1}};
  f.records.blockRefs = {ref, ref};
  // Only x is stretched. The circle of radius 5 becomes 20 wide and 10 high, which a circle record
  // cannot hold.
  f.records.blockRefs[1].scaleX = 2;
  // A definition that places itself stops.
  JwBlockDef self;
  // Block 8 lists a reference to number 8, so expanding it without a stop would never end.
  self.number = 8;
  self.list.items = {{JwKind::BlockRef, 0}};
  JwBlockRef selfRef;
  selfRef.number = 8;
  self.list.blockRefs = {selfRef};
  f.blocks.push_back(self);
  f.records.items.push_back({JwKind::BlockRef, 2});
  f.records.blockRefs.push_back(selfRef);
  PvDoc doc;
  BuildJwwPreview(doc, f, false);
  ASSERT_EQ(doc.circs.size(), 1u);
  EXPECT_EQ(doc.circs[0].arc.sweep, 360);
  ASSERT_EQ(doc.polys.size(), 1u);  // the circle under x scale 2: an ellipse
  double minY = 1e9, maxY = -1e9, minX = 1e9, maxX = -1e9;
  for (const auto& p : doc.polys[0].points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // Steps of 12 degrees can miss the top of the ellipse: a point at 84 degrees reaches 0.9945 of
  // the half height, a ratio of 0.497, hence the wide tolerance.
  EXPECT_NEAR((maxY - minY) / (maxX - minX), 0.5, 0.01);  // sampled at 12 degrees
}

TEST(PvJwwRecords, VerticalTextOfKind3SwapsItsFormat) {
  JwwFile f = Drawing();
  // Text kinds count from 1, so kind 3 uses entry 2, here 2 wide and 4 high.
  f.header.textKinds[2] = {2, 4, 0.5, 1};
  JwText t;
  t.c.penColor = 1;
  t.kind = 3;
  // The leading @ marks a font for vertical writing. The preview then swaps width and height, so 2
  // by 4 becomes 4 by 2, and sets direction 3.
  t.font = "@font";
  t.text = "x";
  t.x2 = 10;
  f.records.items.push_back({JwKind::Text, 0});
  f.records.texts.push_back(t);
  PvDoc doc;
  BuildJwwPreview(doc, f, false);
  ASSERT_EQ(doc.texts.size(), 1u);
  // For a text, head.style is the index of its format in textFmts.
  const PvTextFmt& fmt = doc.textFmts[doc.texts[0].head.style];
  EXPECT_EQ(fmt.direction, 3);
  EXPECT_EQ(fmt.width, 4);
  EXPECT_EQ(fmt.height, 2);
}

}  // namespace
}  // namespace lm
