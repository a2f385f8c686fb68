// Golden figure text files: read, written again byte for byte, and the
// records they hold.

#include <gtest/gtest.h>

#include "cad/model/attr_tables.h"
#include "cad/model/line_view.h"
#include "cad/model/record_ops.h"
#include "figure_text_fixture.h"

namespace tv {
namespace {

using pttest::DataFile;
using pttest::Faithful;
using pttest::SelectAll;
using pttest::Write;

// Partial drawings that match the sections file.
void TwoSubfigs(CDrawDoc& doc) {
  while (doc.m_Subfigs.Size() < 2) doc.AppendNamedSubfig("x");
  // Both references are taken after the loop, when indices 0 and 1 are known to exist, and nothing
  // is appended while they are held.
  tagSUBFIG& a = doc.m_Subfigs[0];
  a.state = 1;
  a.coordMode = 0;
  a.angle = 0;
  a.scale = 1;
  a.name[0] = 0;
  tagSUBFIG& b = doc.m_Subfigs[1];
  b.state = 1;
  b.coordMode = 1;
  b.angle = 0;
  b.scale = 50;
  FigSubfigSetName(&b, "detail A");
  doc.m_nCurSubfig = 0;
}

// One golden file with the way to read and write it. The flag goes to the writer as its section
// flag and also decides whether the read uses the part options; subfigs asks for the two prepared
// partial drawings before each read.
struct GoldenCase {
  const char* file;
  int flag;
  bool subfigs;
  // Found by gtest through the argument type, so a failing case is reported by its file name.
  friend void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.file; }
};

class FigureTextGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(FigureTextGolden, ReadThenWriteGivesTheSameBytes) {
  const GoldenCase& c = GetParam();
  // The call takes no drawing, so what it clears is not tied to one. Clearing first keeps the
  // colours from depending on tests that ran earlier in the same process.
  AttrClearExtendedColors();
  const std::string golden = DataFile(c.file);
  ASSERT_FALSE(golden.empty());
  CDrawDoc doc;
  if (c.subfigs) TwoSubfigs(doc);
  FigureReadOptions o = Faithful();
  // A part file is read with its records put under one link, here 3, in place of the links in the
  // file.
  if (c.flag == FIGTEXT_SECTION_PART) {
    o.keepFileLinks = false;
    o.newLink = 3;
  }
  const FigureReadResult r = ReadFigureTextBytes(golden, doc, o);
  ASSERT_TRUE(r.complete);
  // The reader hands the scale back in its result, and so it does with the link text and comment.
  // The test carries them over by hand, because the writer takes the scale from the drawing and
  // the other two from its options.
  doc.m_dCurScale = r.scale;
  FigureWriteOptions w;
  w.sectionFlag = c.flag;
  w.partLink = r.linkText;
  w.partComment = r.comment;
  std::string out;
  ASSERT_TRUE(WriteFigureText(doc, SelectAll(doc), w, &out).ok);
  EXPECT_EQ(out, golden);

  // And once more from what was written.
  CDrawDoc again;
  // The second drawing needs the same preparation as the first, or the two reads would start from
  // different partial drawings.
  if (c.subfigs) TwoSubfigs(again);
  ReadFigureTextBytes(out, again, o);
  // The second read's own result is dropped: scale, link text and comment still come from the
  // first read. What this pass compares is therefore mainly the records.
  again.m_dCurScale = r.scale;
  std::string out2;
  WriteFigureText(again, SelectAll(again), w, &out2);
  EXPECT_EQ(out2, out);
}

INSTANTIATE_TEST_SUITE_P(Files, FigureTextGolden,
                         ::testing::Values(GoldenCase{"records.pt", FIGTEXT_SECTION_FIGURES, false},
                                           GoldenCase{"sections.pt", FIGTEXT_SECTION_SUBFIGS, true},
                                           GoldenCase{"part.pt", FIGTEXT_SECTION_PART, false}));

TEST(FigureTextRead, RecordsOfEveryKind) {
  CDrawDoc doc;
  const FigureReadResult r = ReadFigureTextBytes(DataFile("records.pt"), doc, Faithful());
  ASSERT_TRUE(r.complete);
  EXPECT_TRUE(r.hasNamedPoints);
  EXPECT_DOUBLE_EQ(r.B, 100.0);
  EXPECT_DOUBLE_EQ(r.D, 50.0);
  EXPECT_DOUBLE_EQ(r.scale, 100.0);
  EXPECT_EQ(r.version, 5);
  EXPECT_EQ(doc.m_Polylines.Size(), 1);
  EXPECT_EQ(doc.m_Lines.Size(), 1);  // one free line
  EXPECT_EQ(DocLines(doc).Total(), 3);  // and the polyline's two segments
  EXPECT_EQ(doc.m_Circles.Size(), 2);
  EXPECT_EQ(doc.m_Ellipses.Size(), 1);
  EXPECT_EQ(doc.m_Marks.Size(), 1);
  ASSERT_EQ(doc.m_Texts.Size(), 2);
  // A line break inside a text is held as CR LF in the record.
  EXPECT_EQ(doc.m_Texts[1].attr.text.view(), "line1\r\nline2");
  EXPECT_EQ(doc.m_Dims.Size(), 2);
  EXPECT_EQ(doc.m_Dims[1].textKind, DIM_TEXT_NONE);
  EXPECT_FALSE(doc.m_Dims[1].arrowSet[0]);
  EXPECT_EQ(doc.m_AngDims.Size(), 1);
  EXPECT_EQ(doc.m_Leaders.Size(), 1);
  EXPECT_EQ(doc.m_Balloons.Size(), 1);
  EXPECT_DOUBLE_EQ(doc.m_Balloons[0].balloon.r, 2.0);
  ASSERT_EQ(doc.m_Hatches.Size(), 2);
  EXPECT_EQ(doc.m_Hatches[1].pattern, HATCH_SOLID);
  EXPECT_EQ(doc.m_Curves.Size(), 1);
  // Only a lower bound: two computed points are the least that make a line, and the exact number
  // is left to the curve code.
  EXPECT_GE(doc.m_Curves[0].nComputed, 2);
  // A text holds an index into the drawing's format table, not the format itself, so direction and
  // size are looked up through it.
  const tagTEXTFORMAT& vertical = doc.m_TextFormats[doc.m_Texts[1].attr.format];
  EXPECT_EQ(vertical.direction, 3);
  EXPECT_DOUBLE_EQ(vertical.height, 5.0);
  EXPECT_DOUBLE_EQ(vertical.width, 4.0);
}

TEST(FigureTextRead, SectionsCreateGroupsPartsAndKeepLinks) {
  AttrClearExtendedColors();
  CDrawDoc doc;
  TwoSubfigs(doc);
  doc.NewGroup();  // a group of the drawing before the read
  const FigureReadResult r = ReadFigureTextBytes(DataFile("sections.pt"), doc, Faithful());
  ASSERT_TRUE(r.complete);
  // The base is the number of groups before the read. Links count from 1 and group indices from 0,
  // so the file's link 2 becomes 2 + 1 = 3 and means m_Groups[2].
  EXPECT_EQ(r.groupBase, 1);
  EXPECT_EQ(doc.m_Groups.Size(), 3);
  EXPECT_EQ(doc.m_Groups[2].name.view(), "door left");
  EXPECT_EQ(doc.m_Groups[1].linkText.view(), "http://example");
  ASSERT_EQ(doc.m_Parts.Size(), 1);
  EXPECT_EQ(doc.m_Parts[0].name.view(), "chair");
  EXPECT_EQ(doc.m_Parts[0].sourcePath.view(), "/tmp/parts/chair.pt");
  // Link 2 joins the second of the file's groups.
  EXPECT_EQ(doc.m_Lines[1].head.link, 3);
  // A record outside the groups has -1, and the group base is not added to it.
  EXPECT_EQ(doc.m_Circles[0].head.link, -1);
  EXPECT_TRUE(FigGroupHasMember(&doc.m_Groups[2], 1, FIG_LINE));
  EXPECT_TRUE(r.keepSubfigs);
  EXPECT_EQ(doc.m_Lines[0].head.subfig, 1);
  // The line holds only a colour number; the colour itself is in the drawing's table at that
  // number. The fixed 216 relies on the clearing at the top of the test.
  EXPECT_EQ(doc.m_Lines[0].head.color, 216);
  EXPECT_EQ(doc.m_ColorTable[216], 0x123456u);
  EXPECT_EQ(doc.m_Lines[0].head.layer, 17);
  EXPECT_DOUBLE_EQ(r.scale, 0.5);
}

TEST(FigureTextRead, OpenPartPutsEverythingIntoTheNewLink) {
  CDrawDoc doc;
  TwoSubfigs(doc);
  FigureReadOptions o = Faithful();
  o.keepFileLinks = false;
  // A value unlike the 3 and -1 that the test above finds in this file with links kept, so a
  // record that kept its own link would show up. Linked and unlinked records alike must take it.
  o.newLink = -7;
  ReadFigureTextBytes(DataFile("sections.pt"), doc, o);
  for (int i = 0; i < doc.m_Lines.Size(); ++i) EXPECT_EQ(doc.m_Lines[i].head.link, -7);
  EXPECT_EQ(doc.m_Circles[0].head.link, -7);
}

TEST(FigureTextRead, OldForms) {
  CDrawDoc doc;
  // Set before the read, so that the layer checks below can tell the write layer from a layer
  // given in the file.
  doc.m_nCurLayer = 5;
  FigureReadOptions o = Faithful();
  const FigureReadResult r = ReadFigureTextBytes(DataFile("old_forms.pt"), doc, o);
  ASSERT_TRUE(r.complete);
  EXPECT_FALSE(r.hasNamedPoints);
  EXPECT_EQ(r.version, 0);
  ASSERT_EQ(doc.m_Parts.Size(), 2);
  EXPECT_EQ(doc.m_Parts[0].name.view(), "door");
  EXPECT_EQ(doc.m_Parts[1].name.view(), "win");
  ASSERT_EQ(doc.m_Texts.Size(), 1);
  EXPECT_EQ(doc.m_Texts[0].attr.text.view(), "old text");
  EXPECT_DOUBLE_EQ(doc.m_Texts[0].attr.angle, 30.0);
  ASSERT_EQ(doc.m_Marks.Size(), 2);
  EXPECT_EQ(doc.m_Marks[0].head.color, 3);
  EXPECT_EQ(doc.m_Marks[0].head.layer, 5);
  EXPECT_EQ(doc.m_Marks[1].head.color, 4);
  // Version 0: everything on the write layer.
  EXPECT_EQ(doc.m_Marks[1].head.layer, 5);
  ASSERT_EQ(doc.m_Hatches.Size(), 2);
  EXPECT_EQ(doc.m_Hatches[0].pattern, 2);
  EXPECT_DOUBLE_EQ(doc.m_Hatches[0].angle, 90.0);
  // Old kind 13 has no table entry: kind 0.
  EXPECT_EQ(doc.m_Hatches[1].pattern, 0);
  EXPECT_DOUBLE_EQ(doc.m_Hatches[1].angle, 0.0);
}

TEST(FigureTextRead, HeaderOnlyStopsAtDataWithLinkAndComment) {
  CDrawDoc doc;
  FigureReadOptions o;
  o.mode = FIGTEXT_READ_HEADER;
  o.openPart = true;
  const FigureReadResult r = ReadFigureTextBytes(DataFile("part.pt"), doc, o);
  // Complete here means that the read got as far as it was asked to, not that records were loaded:
  // the drawing stays without lines.
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.linkText, "http://x");
  EXPECT_EQ(r.comment, "a chair");
  EXPECT_EQ(doc.m_Lines.Size(), 0);
}

}  // namespace
}  // namespace tv
