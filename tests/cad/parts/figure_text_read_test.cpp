// Reading figure text: index guards, long lines and texts, placement, undo,
// partial drawings, text formats, preview and drag modes.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>
#include <unistd.h>

#include "cad/model/attr_tables.h"
#include "cad/engine/pick_list.h"
#include "cad/model/record_ops.h"
#include "common/geometry/expr.h"
#include "figure_text_fixture.h"

namespace tv {
namespace {

using pttest::Crlf;
using pttest::DataFile;
using pttest::Faithful;
using pttest::SelectAll;

// Scale by factors, turn, then move to `at`.
class TestPlacement : public FigurePlacement {
 public:
  // A negative factor mirrors, and the rotation is in degrees. The ratio is held apart from the
  // factors so that a test can change hatch pitches without scaling any points.
  double fx = 1, fy = 1, rot = 0, ratio = 1;
  tagBPOINT at{0, 0};
  tagBPOINT MapPoint(const tagBPOINT& p) const override {
    // Scaling comes before turning, so the factors act along the file's own axes. With a turn of
    // 30 and `at` (3, 4), the file point (8.66, -5) lands on (13, 4).
    const double x = p.x * fx, y = p.y * fy;
    const double r = rot / 57.29577951471995;
    return {at.x + x * std::cos(r) - y * std::sin(r), at.y + x * std::sin(r) + y * std::cos(r)};
  }
  // A length follows the x factor alone, without its sign, so a mirrored placement never gives a
  // negative length.
  double ScaleLength(double l) const override { return l * std::fabs(fx); }
  double Rotation() const override { return rot; }
  double XFactor() const override { return fx; }
  double YFactor() const override { return fy; }
  double ScaleRatio() const override { return ratio; }
  // Only the sizes of the factors are compared, so a plain mirror still counts as uniform. Factors
  // 1.004 and 1 differ by about 0.004, which is over the limit.
  bool NonUniform() const override { return std::fabs(std::fabs(fy / fx) - 1) >= 0.001; }
  bool PlaceArc(const tagBCIRC& in, tagBCIRC* out, double* r, double* tilt) const override {
    FigurePlacement::PlaceArc(in, out, r, tilt);
    // The base class has already placed the arc at this point. Returning false leaves it a
    // circular arc; with unequal factors the ratio and tilt are replaced and true makes it
    // elliptic.
    if (!NonUniform()) return false;
    *r = std::fabs(fy / fx);
    *tilt = rot;
    return true;
  }
};

// Tests write their files with LF for legibility, and this turns them into CR LF. Unless told
// otherwise the read keeps the file's links and writes no undo records.
FigureReadResult Read(const std::string& lf, CDrawDoc& doc, FigureReadOptions o = Faithful()) {
  return ReadFigureTextBytes(Crlf(lf), doc, o);
}

// The shortest start of a version 5 file: records can follow directly, and texts may name format
// 0, which is 2.5 high and 2.5 wide.
const char* kHead = "version:\n\t5\ndata:\nformat\t0 2.5 0.0 R 2.5\n";

// ---- every index read from a file is checked --------------------------------------------------

TEST(FigureTextGuards, IndexesOutOfRangeFallBack) {
  CDrawDoc doc;
  // A current layer other than 0 lets the checks tell a fallback to the current layer from a field
  // that was merely left at zero.
  doc.m_nCurLayer = 5;
  // The file declares two groups and one part, so link 5 and link -3 name nothing and become 0,
  // while link 2 stays. Bad colours also become 0, but bad layers become the current layer.
  std::string f = std::string("groups:\n\t2\nparts:\n\t1\npart_name:\n\t0 /x/p.pt\n") + kHead +
                  "/\t0 0 1 1 0 300 999 5 1\n"  // colour, layer, group link out of range
                  "/\t0 0 2 2 0 1 -4 -3 1\n"  // negative layer, part link out of range
                  "/\t0 0 3 3 0 -1 1 2 1\n"  // negative colour, group 2 exists
                  "T\t0 0 0.0 99 L B 1 0 0 1 -1.0\n\tX\n";  // format 99 has no line
  Read(f, doc);
  ASSERT_EQ(doc.m_Lines.Size(), 3);
  EXPECT_EQ(doc.m_Lines[0].head.color, 0);
  EXPECT_EQ(doc.m_Lines[0].head.layer, 5);
  EXPECT_EQ(doc.m_Lines[0].head.link, 0);
  EXPECT_EQ(doc.m_Lines[1].head.layer, 5);
  EXPECT_EQ(doc.m_Lines[1].head.link, 0);
  EXPECT_EQ(doc.m_Lines[2].head.color, 0);
  EXPECT_EQ(doc.m_Lines[2].head.link, 2);
  ASSERT_EQ(doc.m_Texts.Size(), 1);
  // The text named format 99, which the file never describes, so it falls back to format 0 of the
  // document.
  EXPECT_EQ(doc.m_Texts[0].attr.format, 0);
}

TEST(FigureTextGuards, SubfigOutsideTheTableGivesTheCurrentOne) {
  CDrawDoc doc;
  // The document's entry is made equal to the one the file describes, so the tables agree and only
  // the index at the end of each record is under test: one inside the table, one beyond it and one
  // negative.
  tagSUBFIG& s = doc.m_Subfigs[0];
  s.coordMode = 0;
  s.angle = 0;
  s.scale = 1;
  s.name[0] = 0;
  Read(std::string("subfigs:\n\t1\nsubfig_info:\n\t0 0 1 \n") + kHead +
           "/\t0 0 1 1 0 1 0 0 1 0\n/\t0 0 2 2 0 1 0 0 1 7\n/\t0 0 3 3 0 1 0 0 1 -2\n",
       doc);
  ASSERT_EQ(doc.m_Lines.Size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(doc.m_Lines[i].head.subfig, doc.m_nCurSubfig);
}

TEST(FigureTextGuards, HugeAndNegativeCountsReadOnlyWhatIsThere) {
  CDrawDoc doc;
  // Counts in a file may promise far more than follows. The read has to end when the lines do,
  // without making room for two billion entries, and the file still counts as complete.
  const auto r = Read(std::string("groups:\n\t2000000000\n") + kHead +
                          "N\t2000000000 0 1 0 0 1\n\t0 0\n\t5 5\n"
                          "N\t-5 0 1 0 0 1\n/\t0 0 9 9 0 1 0 0 1\n",
                      doc);
  EXPECT_LT(doc.m_Groups.Size(), 200);  // no more than the lines that could follow
  // The huge polyline took every line up to the end as its vertices.
  EXPECT_EQ(doc.m_Polylines.Size(), 1);
  EXPECT_TRUE(r.complete);
}

TEST(FigureTextGuards, NumbersBeyondAnyBufferAreRead) {
  CDrawDoc doc;
  // 1e200 fits in a double although it takes some 200 digits to write out, whereas 1e400 does not
  // fit at all. The third line has 1e400 only as its last field, so its end points and colour 7
  // have been read by then.
  Read(std::string(kHead) + "/\t1e200 0 0 0 0 1 0 0 1\n/\t1e400 0 5 5 0 1 0 0 1\n" +
           "/\t0 0 5 5 0 7 2 0 1e400\n@\t0 0 1e200 0 360 0 1 0 0 1\n",
       doc);
  // The first and third line records remain; the second stops at its first field.
  ASSERT_EQ(doc.m_Lines.Size(), 2);
  EXPECT_DOUBLE_EQ(doc.m_Lines[0].line.p1.x, 1e200);
  // A number beyond a double stops the line's fields: the rest keep their
  // defaults (here every coordinate: the line has no length and is dropped).
  EXPECT_EQ(doc.m_Lines[1].head.color, 7);
  EXPECT_EQ(doc.m_Circles.Size(), 1);
}

// ---- lines and texts ------------------------------------------------------------------------------

TEST(FigureTextLines, LongLinesAreReadWhole) {
  CDrawDoc doc;
  const std::string text(5000, 'a');
  Read(std::string(kHead) + "T\t0 0 0.0 0 L B 1 0 0 1 -1.0\n\t" + text + "\n", doc);
  ASSERT_EQ(doc.m_Texts.Size(), 1);
  EXPECT_EQ(doc.m_Texts[0].attr.text.view(), text);
}

TEST(FigureTextLines, MultiLineTextStartingWithATabInjectsNoRecord) {
  CDrawDoc doc;
  // A positive number at the end of the T record announces a text of several lines that runs up to
  // [EOT], and its first line keeps its tab. The line that looks like a record must therefore end
  // up in the text and not in the drawing.
  Read(std::string(kHead) + "T\t0 0 0.0 0 L B 1 0 0 1 3.0\n\t/\t0 0 5 5 0 1 0 0 1\nsecond\n[EOT]\n",
       doc);
  EXPECT_EQ(doc.m_Lines.Size(), 0);
  ASSERT_EQ(doc.m_Texts.Size(), 1);
  EXPECT_EQ(doc.m_Texts[0].attr.text.view(), "\t/\t0 0 5 5 0 1 0 0 1\r\nsecond");
}

TEST(FigureTextLines, TextWithoutEndMarkEndsAtTheEndOfTheFile) {
  CDrawDoc doc;
  // With no [EOT] the file's end closes the text, and the last line end is not added to it.
  Read(std::string(kHead) + "T\t0 0 0.0 0 L B 1 0 0 1 3.0\none\ntwo\n", doc);
  ASSERT_EQ(doc.m_Texts.Size(), 1);
  EXPECT_EQ(doc.m_Texts[0].attr.text.view(), "one\r\ntwo");
}

TEST(FigureTextLines, EmptyOneLineTextIsNotCreated) {
  CDrawDoc doc;
  // The empty body line still belongs to the text record. It has to be used up, or the line record
  // after it would be lost.
  Read(std::string(kHead) + "T\t0 0 0.0 0 L B 1 0 0 1 -1.0\n\t\n/\t0 0 5 5 0 1 0 0 1\n", doc);
  EXPECT_EQ(doc.m_Texts.Size(), 0);
  EXPECT_EQ(doc.m_Lines.Size(), 1);
}

TEST(FigureTextLines, LfAndCrLineEndsAndStrayTokens) {
  CDrawDoc doc;
  const std::string f =
      "{\rA=1\rB=2\rC=3\rD=4\r}\rjunk line\r{\rversion:\r\t5\rdata:\r"
      "/\t0 0 5 5 0 1 0 0 1\r";
  // Called directly, since Read would put CR LF in place of the bare CR line ends. The junk line
  // and the second brace must not keep the later sections from being found.
  const auto r = ReadFigureTextBytes(f, doc, Faithful());
  EXPECT_DOUBLE_EQ(r.D, 4);
  EXPECT_EQ(doc.m_Lines.Size(), 1);
}

TEST(FigureTextLines, VersionStartsAtZeroOnEveryRead) {
  CDrawDoc doc;
  doc.m_nCurLayer = 2;
  Read(std::string(kHead) + "/\t0 0 5 5 0 1 7 0 1\n", doc);
  // The second file has no version line. If the 5 of the first read were still in force, this line
  // would go to layer 7 and not to the current layer 2.
  const auto r = Read("data:\n/\t0 0 6 6 0 1 7 0 1\n", doc);
  EXPECT_EQ(r.version, 0);
  ASSERT_EQ(doc.m_Lines.Size(), 2);
  EXPECT_EQ(doc.m_Lines[0].head.layer, 7);
  EXPECT_EQ(doc.m_Lines[1].head.layer, 2);  // version 0: the write layer
}

TEST(FigureTextLines, FormatLineWithoutWidthOrWithZeroWidth) {
  CDrawDoc doc;
  Read(
      "version:\n\t5\ndata:\nformat\t0 7.5 0.0 D\nformat\t1 6.5 0.0 R 0\n"
      "T\t0 0 0.0 0 L B 1 0 0 1 -1.0\n\tA\nT\t0 0 0.0 1 L B 1 0 0 1 -1.0\n\tB\n",
      doc);
  ASSERT_EQ(doc.m_Texts.Size(), 2);
  const tagTEXTFORMAT& a = doc.m_TextFormats[doc.m_Texts[0].attr.format];
  const tagTEXTFORMAT& b = doc.m_TextFormats[doc.m_Texts[1].attr.format];
  // A missing width and a width of 0 both take the height. The letter D gives direction 3 and R
  // gives 0.
  EXPECT_DOUBLE_EQ(a.width, 7.5);
  EXPECT_EQ(a.direction, 3);
  EXPECT_DOUBLE_EQ(b.width, 6.5);
  EXPECT_EQ(b.direction, 0);
}

TEST(FigureTextLines, WithoutANamedPointBlockTheVariablesKeepTheirValues) {
  CDrawDoc doc;
  ExprEvaluator expr;
  expr.ExprEvaluate("A=7");
  expr.ExprEvaluate("D=-3");
  FigureReadOptions o = Faithful();
  // The options hold only a pointer, so the evaluator has to live as long as the reads that use
  // it.
  o.expr = &expr;
  const auto r = Read(std::string(kHead) + "/\t0 0 5 5 0 1 0 0 1\n", doc, o);
  EXPECT_FALSE(r.hasNamedPoints);
  EXPECT_DOUBLE_EQ(r.A, 7);
  EXPECT_DOUBLE_EQ(r.D, -3);
  // Assignments run in order and see each other: A becomes 2 first, so B is 2 * 3 = 6. D is not in
  // the block and keeps the -3 set earlier.
  const auto r2 = Read("{\n\tA=1+1\n\tB=A*3\n}\n" + std::string(kHead), doc, o);
  EXPECT_DOUBLE_EQ(r2.A, 2);
  EXPECT_DOUBLE_EQ(r2.B, 6);
  EXPECT_DOUBLE_EQ(r2.D, -3);
}

// ---- text formats -----------------------------------------------------------------------------

TEST(FigureTextFormats, EqualFormatsAreReusedAndAFullTableMapsToTheNearest) {
  CDrawDoc doc;
  const int before = doc.m_TextFormats.Size();
  const tagTEXTFORMAT& f0 = doc.m_TextFormats[0];
  // The line is built from the document's own format 0, so the file describes a format that
  // already exists and none should be added.
  const std::string line = "format\t0 " + std::to_string(f0.height).substr(0, 5) + " " +
                           std::to_string(f0.spacing).substr(0, 5) + " " +
                           (f0.direction ? "D" : "R") + " " +
                           std::to_string(f0.width).substr(0, 5) + "\n";
  Read("version:\n\t5\ndata:\n" + line +
           "T\t0 0 0.0 0 L B 1 0 0 1 -1.0\n\tA\nT\t9 9 0.0 0 L B 1 0 0 1 -1.0\n\tB\n",
       doc);
  EXPECT_EQ(doc.m_TextFormats.Size(), before);
  EXPECT_EQ(doc.m_Texts[0].attr.format, doc.m_Texts[1].attr.format);

  // Fills the table to 64 entries, each with a height of 100 plus its index, so that the next read
  // finds no room.
  while (doc.m_TextFormats.Size() < 64) {
    tagTEXTFORMAT f = doc.m_TextFormats[0];
    f.state = 1;
    f.height = 100 + doc.m_TextFormats.Size();
    doc.AppendTextFormat(&f);
  }
  Read("version:\n\t5\ndata:\nformat\t0 150.2 0.0 R 150.2\nT\t0 0 0.0 0 L B 1 0 0 1 -1.0\n\tC\n",
       doc);
  EXPECT_EQ(doc.m_TextFormats.Size(), 64);
  // The height 150.2 has no equal in the table, and the entry of height 150 is the nearest. This
  // is the third text of the document, after the two read above.
  EXPECT_DOUBLE_EQ(doc.m_TextFormats[doc.m_Texts[2].attr.format].height, 150.0);
}

// ---- placement -----------------------------------------------------------------------------------

TEST(FigureTextPlacement, DegenerateLinesAndArcsAreDropped) {
  CDrawDoc doc;
  Read(std::string(kHead) + "/\t0 0 0.0005 0 0 1 0 0 1\n@\t0 0 0.0005 0 360 0 1 0 0 1\n", doc);
  EXPECT_EQ(doc.m_Lines.Size(), 0);
  EXPECT_EQ(doc.m_Circles.Size(), 0);
  TestPlacement p;
  // The size is tested after placement: at a factor of 0.001 a line of 0.5 shrinks to 0.0005 and
  // is dropped, while one of 5 becomes 0.005 and stays.
  p.fx = p.fy = 0.001;
  FigureReadOptions o = Faithful();
  o.placement = &p;
  Read(std::string(kHead) + "/\t0 0 0.5 0 0 1 0 0 1\n/\t0 0 5 0 0 1 0 0 1\n", doc, o);
  ASSERT_EQ(doc.m_Lines.Size(), 1);
  EXPECT_NEAR(doc.m_Lines[0].line.p2.x, 0.005, 1e-12);
}

TEST(FigureTextPlacement, UnequalFactorsTurnArcsIntoEllipticArcs) {
  CDrawDoc doc;
  TestPlacement p;
  p.fx = 1.004;
  p.fy = 1.0;
  FigureReadOptions o = Faithful();
  o.placement = &p;
  Read(std::string(kHead) + "@\t0 0 5 0 90 0 1 0 0 1\n", doc, o);
  EXPECT_EQ(doc.m_Circles.Size(), 0);
  ASSERT_EQ(doc.m_Ellipses.Size(), 1);
  // The factors differ by more than the 0.001 limit of NonUniform, so the arc moves to the ellipse
  // store with PlaceArc's ratio, 1 / 1.004.
  EXPECT_NEAR(doc.m_Ellipses[0].ratio, 1.0 / 1.004, 1e-9);
}

TEST(FigureTextPlacement, MirroredTextKeepsItsFrameAndTurnsUpright) {
  CDrawDoc doc;
  TestPlacement p;
  p.fx = -1;
  FigureReadOptions o = Faithful();
  o.placement = &p;
  o.keepTextsUpright = true;
  Read(std::string(kHead) + "T\t10 0 0.0 0 L B 1 0 0 1 -1.0\n\tAB\n", doc, o);
  ASSERT_EQ(doc.m_Texts.Size(), 1);
  const tagTEXTATTR& a = doc.m_Texts[0].attr;
  tagBPOINT frame[5];
  doc.GetTextFrame(&doc.m_Texts[0], frame);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  // GetTextFrame fills five points, but the first four are enough for the box.
  for (int i = 0; i < 4; ++i) {
    minX = std::min(minX, frame[i].x);
    maxX = std::max(maxX, frame[i].x);
    minY = std::min(minY, frame[i].y);
    maxY = std::max(maxY, frame[i].y);
  }
  EXPECT_NEAR(a.angle, 0.0, 1e-7);
  EXPECT_NEAR(maxX, -10, 1e-7);
  // The text ran from x 10 to 10 plus its width. Mirrored, that stretch is -10 minus the width to
  // -10, and the letters must fill exactly that stretch while reading upright at angle 0.
  EXPECT_NEAR(minX, -10 - a.width, 1e-7);
  EXPECT_NEAR(minY, 0, 1e-7);
  EXPECT_NEAR(maxY, 2.5, 1e-7);
}

TEST(FigureTextPlacement, DimensionTextKeepsItsDistanceFromTheLine) {
  CDrawDoc doc;
  TestPlacement p;
  p.fx = p.fy = 2;
  FigureReadOptions o = Faithful();
  o.placement = &p;
  ReadFigureTextBytes(DataFile("records.pt"), doc, o);
  ASSERT_EQ(doc.m_Dims.Size(), 2);
  const tagFIGDIM& d = doc.m_Dims[0];
  EXPECT_NEAR(d.dimLine.p1.y, 10, 1e-9);
  // 1 above the line in the file, still 1 above it (not 2).
  EXPECT_NEAR(d.text.pos.y, 11, 1e-9);
  EXPECT_NEAR(d.text.pos.x, 100, 1e-9);
  // The value is measured again from the placed line.
  EXPECT_NE(d.value.view(), "20");
}

TEST(FigureTextPlacement, HatchPitchesFollowTheScaleRatioAndAnglesTheRotation) {
  CDrawDoc doc;
  TestPlacement p;
  p.ratio = 2;
  p.rot = 30;
  FigureReadOptions o = Faithful();
  o.placement = &p;
  Read(std::string(kHead) + "#\t4.0 2.0 1 3 0 1 0 0 10.0 1 0\n\t0 0 0 1\n\t4 0 0 1\n\t4 4 0 0\n",
       doc, o);
  ASSERT_EQ(doc.m_Hatches.Size(), 1);
  // The pitches are divided by the ratio: 4 and 2 in the file become 2 and 1. The angle adds the
  // turn, 10 + 30 = 40.
  EXPECT_DOUBLE_EQ(doc.m_Hatches[0].param1, 2.0);
  EXPECT_DOUBLE_EQ(doc.m_Hatches[0].param2, 1.0);
  EXPECT_NEAR(doc.m_Hatches[0].angle, 40.0, 1e-9);
}

TEST(FigureTextPlacement, AxisAngleWriteAndPlacedReadRestoreTheLine) {
  CDrawDoc doc;
  tagBLINE l{{3, 4}, {13, 4}};
  doc.AppendLineGeom(&l, 0);
  FigureWriteOptions w;
  w.base = {3, 4};
  w.axisOn = true;
  w.axisAngle = 30;
  std::string out;
  WriteFigureText(doc, SelectAll(doc), w, &out);
  // The writer takes the base point off and turns by minus the axis angle, so the offset (10, 0)
  // becomes 10 * cos 30 = 8.66025404 and -10 * sin 30 = -5. Reading with the opposite turn and
  // shift must give (13, 4) again.
  EXPECT_NE(out.find("/\t0.0 0.0 8.66025404 -5.0 "), std::string::npos) << out;
  CDrawDoc back;
  TestPlacement p;
  p.rot = 30;
  p.at = {3, 4};
  FigureReadOptions o = Faithful();
  o.placement = &p;
  ReadFigureTextBytes(out, back, o);
  ASSERT_EQ(back.m_Lines.Size(), 1);
  EXPECT_NEAR(back.m_Lines[0].line.p2.x, 13, 1e-7);
  EXPECT_NEAR(back.m_Lines[0].line.p2.y, 4, 1e-7);
}

// ---- undo, partial drawings -----------------------------------------------------------------------

TEST(FigureTextUndo, OneReadIsOneStepThatUndoRemoves) {
  CDrawDoc doc;
  FigureReadOptions o = Faithful();
  o.mode = FIGTEXT_READ_NEW_STEP;
  const int before = doc.UndoEnd();
  Read(std::string("groups:\n\t1\n") + kHead +
           "/\t0 0 5 5 0 1 0 1 1\nN\t2 0 1 0 0 1\n\t0 0\n\t3 3\n",
       doc, o);
  const auto& log = doc.UndoLog();
  // At least three records are needed, one each for the group, the line and the polyline. All must
  // carry the same step number, or a single undo would take back only part of the read.
  ASSERT_GT(doc.UndoEnd(), before + 2);
  for (int i = before; i < doc.UndoEnd(); ++i) EXPECT_EQ(log[i].step, log[before].step);
  doc.UndoStep(false);
  // Undo leaves the records in their stores and marks them with a negative state, so the sizes
  // would not show it.
  EXPECT_LT(doc.m_Lines[0].head.state, 0);
  EXPECT_LT(doc.m_Polylines[0].head.state, 0);
  EXPECT_LT(doc.m_Groups[0].state, 0);
}

TEST(FigureTextUndo, ModeTwoWritesNoUndoRecords) {
  CDrawDoc doc;
  const int before = doc.UndoEnd();
  Read(std::string(kHead) + "/\t0 0 5 5 0 1 0 0 1\n", doc);
  EXPECT_EQ(doc.UndoEnd(), before);
  EXPECT_EQ(doc.m_Lines.Size(), 1);
}

TEST(FigureTextSubfigs, MismatchPutsEverythingOnTheCurrentOneAndTellsOnce) {
  CDrawDoc doc;
  int notes = 0;
  FigureReadOptions o = Faithful();
  o.reportSubfigMismatch = true;
  o.subfigMismatchNote = [&] { ++notes; };
  // The file lists five entries that do not match the document's table, so the index 3 of the line
  // cannot be used. The note must come once for the whole read, not once a record.
  const auto r = Read(std::string("subfigs:\n\t5\nsubfig_info:\n\t0 0 1 \n\tnull\n\tnull\n\tnull\n"
                                  "\tnull\n") +
                          kHead + "/\t0 0 5 5 0 1 0 0 1 3\n",
                      doc, o);
  EXPECT_EQ(notes, 1);
  EXPECT_FALSE(r.keepSubfigs);
  EXPECT_EQ(doc.m_Lines[0].head.subfig, doc.m_nCurSubfig);
}

// ---- writer ------------------------------------------------------------------------------------

TEST(FigureTextWrite, FormatFactorScalesCopiesNotTheDocument) {
  CDrawDoc doc;
  Read(std::string("version:\n\t5\ndata:\nformat\t0 3.3 0.4 R 3.3\n") +
           "T\t0 0 0.0 0 L B 1 0 0 1 -1.0\n\tA\n",
       doc);
  const int fi = doc.m_Texts[0].attr.format;
  struct {
    double factor;
    const char* line;
  } cases[] = {{2.0, "format\t0 6.6 0.8 R 6.6\r\n"}, {0.01, "format\t0 1.0 0.0 R 0.0\r\n"}};
  for (auto& c : cases) {
    FigureWriteOptions w;
    w.sizeFactors = std::array<double, 4>{c.factor, 0, 0, 0};
    std::string out;
    WriteFigureText(doc, SelectAll(doc), w, &out);
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_DOUBLE_EQ(doc.m_TextFormats[fi].height, 3.3);
  }
}

TEST(FigureTextWrite, OnlyLinkedGroupsAreWrittenAndRenumbered) {
  CDrawDoc doc;
  doc.NewGroup();
  doc.NewGroup();
  doc.NewNamedGroup("third", nullptr);
  tagBLINE l{{0, 0}, {5, 5}};
  const int i = doc.AppendLineGeom(&l, 4);  // group number 4 (NewNamedGroup made the 3rd)
  // Links to groups count from 1, so the size of the store names the last group, "third". As the
  // only group in use it is written as number 1, and its name entry counts from 0.
  doc.m_Lines[i].head.link = doc.m_Groups.Size();
  std::string out;
  FigureSelection sel;
  sel.lines = {i};
  FigureWriteOptions w;
  WriteFigureText(doc, sel, w, &out);
  EXPECT_NE(out.find("groups:\r\n\t1\r\ngroup_name:\r\n\t1\r\n\t0 third\r\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("/\t0.0 0.0 5.0 5.0 0 0 0 1 1\r\n"), std::string::npos) << out;
}

TEST(FigureTextWrite, SelectionFromThePickListsTakesLiveItemsOnce) {
  CDrawDoc doc;
  PickLists picks(doc);
  tagBLINE l{{0, 0}, {5, 5}};
  for (int k = 0; k < 3; ++k) doc.AppendLineGeom(&l, 0);
  const tagBPOINT at{1, 1};
  doc.AppendTextAt(0, "t", 0, 0, &at);
  picks.AddPickedLine(FIG_LINE, 2, l);
  picks.AddPickedLine(FIG_LINE, 0, l);
  picks.AddPickedLine(FIG_LINE, 2, l);
  picks.AddPickedLine(-FIG_LINE, 1, l);  // picked off again
  picks.AddPickedTempLine(l);
  picks.AddPickedText(0);
  const FigureSelection sel = FigureSelectionFromPicks(picks);
  EXPECT_EQ(sel.lines, (std::vector<int>{2, 0}));
  EXPECT_EQ(sel.texts, (std::vector<int>{0}));
  EXPECT_TRUE(sel.circles.empty());
}

TEST(FigureTextWrite, PartFileRelinksWhatItWrote) {
  CDrawDoc doc;
  tagBLINE l{{0, 0}, {5, 5}};
  doc.AppendLineGeom(&l, 0);
  FigureWriteOptions w;
  w.sectionFlag = FIGTEXT_SECTION_PART;
  // Writing with this option changes the document too: the written line is afterwards linked to
  // part 4, since negative links name parts.
  w.relinkTo = -4;
  std::string out;
  WriteFigureText(doc, SelectAll(doc), w, &out);
  EXPECT_NE(out.find("link:\r\n\r\ncomment:\r\ndata:\r\n"), std::string::npos) << out;
  EXPECT_EQ(doc.m_Lines[0].head.link, -4);
}

TEST(FigureTextWrite, FileIsReplacedWholeAndReadBack) {
  CDrawDoc doc;
  ReadFigureTextBytes(DataFile("records.pt"), doc, Faithful());
  // mkdtemp writes the folder's real name over the X letters, so this has to be a writable array
  // and not a pointer to a literal.
  char tmpl[] = "/tmp/cw_pt_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path path = std::filesystem::path(tmpl) / "a.pt";
  std::string expected;
  WriteFigureText(doc, SelectAll(doc), {}, &expected);
  ASSERT_TRUE(WriteFigureTextFile(doc, SelectAll(doc), {}, path).ok);
  CDrawDoc back;
  const auto r = ReadFigureText(path, back, Faithful());
  EXPECT_TRUE(r.opened);
  EXPECT_EQ(back.m_Dims.Size(), 2);
  // A path that does not exist is reported through the result and not by an exception.
  EXPECT_FALSE(ReadFigureText(path.string() + ".none", back, Faithful()).opened);
  // Only the file itself is left in the folder.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(tmpl)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
  std::filesystem::remove_all(tmpl);
}

// ---- preview and drag ------------------------------------------------------------------------------

class CountingSink : public FigureTextSink {
 public:
  // One counter for each kind of call. These belong to the preview, which hands over whole
  // records; the temp counters below belong to the drag modes, which hand over bare outlines.
  int lines = 0, polylines = 0, arcs = 0, ellipses = 0, texts = 0, dims = 0, angDims = 0,
      leaders = 0, balloons = 0, hatches = 0, curves = 0, window = 0;
  int tempLines = 0, tempArcs = 0, tempPoints = 0;
  void PreviewWindow(const tagBLINE&) override { ++window; }
  void Line(const tagFIGLINE&) override { ++lines; }
  void Polyline(const tagFIGPOLY&) override { ++polylines; }
  void Arc(const tagFIGCIRC&) override { ++arcs; }
  void Ellipse(const tagFIGELLIPSE&) override { ++ellipses; }
  void Text(const tagFIGTEXT&, const tagTEXTFORMAT&) override { ++texts; }
  void Dim(const tagFIGDIM&, const tagTEXTFORMAT&) override { ++dims; }
  void AngDim(const tagFIGANGDIM&, const tagTEXTFORMAT&) override { ++angDims; }
  void Leader(const tagFIGLEADER&, const tagTEXTFORMAT&) override { ++leaders; }
  void Balloon(const tagFIGBALLOON&, const tagTEXTFORMAT&) override { ++balloons; }
  void Hatch(const tagFIGHATCH&, const std::vector<tagHATCHEDGE>&) override { ++hatches; }
  void Curve(const tagFIGCURVE&) override { ++curves; }
  void TempLine(const tagBLINE&) override { ++tempLines; }
  void TempArc(const tagBCIRC&) override { ++tempArcs; }
  void TempPoint(const tagBPOINT&) override { ++tempPoints; }
};

TEST(FigureTextModes, PreviewDrawsEveryRecordButPointsAndAddsNothing) {
  CDrawDoc doc;
  CountingSink sink;
  FigureReadOptions o;
  o.mode = FIGTEXT_READ_PREVIEW;
  o.sink = &sink;
  // Taken before the read, because the file brings formats of its own that a preview must not add
  // to the document.
  const int formats = doc.m_TextFormats.Size();
  ReadFigureTextBytes(DataFile("records.pt"), doc, o);
  EXPECT_EQ(sink.window, 1);
  EXPECT_EQ(sink.lines, 1);
  EXPECT_EQ(sink.polylines, 1);
  EXPECT_EQ(sink.arcs, 2);
  EXPECT_EQ(sink.ellipses, 1);
  EXPECT_EQ(sink.texts, 2);
  EXPECT_EQ(sink.dims, 2);
  EXPECT_EQ(sink.angDims, 1);
  EXPECT_EQ(sink.leaders, 1);
  EXPECT_EQ(sink.balloons, 1);
  EXPECT_EQ(sink.hatches, 2);
  EXPECT_EQ(sink.curves, 1);
  EXPECT_EQ(sink.tempPoints, 0);
  // Sizes cannot be negative, so a sum of 0 proves each store empty.
  EXPECT_EQ(doc.m_Lines.Size() + doc.m_Texts.Size() + doc.m_Marks.Size(), 0);
  EXPECT_EQ(doc.m_TextFormats.Size(), formats);
}

// Records the colour of each previewed line and hatch; stops the read with
// an exception at the record given (0: never).
class PreviewColorSink : public FigureTextSink {
 public:
  explicit PreviewColorSink(int throwAt) : m_throwAt(throwAt) {}
  std::vector<int> colors;
  void Line(const tagFIGLINE& l) override { Take(l.head.color); }
  void Hatch(const tagFIGHATCH& h, const std::vector<tagHATCHEDGE>&) override {
    Take(h.head.color);
  }

 private:
  void Take(int color) {
    // The colour is stored before the exception, so a test that stops at the first record still
    // has it to check. The count is at least 1 here, which is why 0 never stops the read.
    colors.push_back(color);
    if (static_cast<int>(colors.size()) == m_throwAt) throw std::runtime_error("sink stops");
  }
  int m_throwAt;
};

TEST(FigureTextModes, PreviewMapsColoursWithoutTouchingTheProgramTable) {
  // The file uses 217 before 216 on purpose. Entries are handed out in order of need, so its 217
  // must come out as 216 and its 216 as 217; a reader passing the numbers through would fail.
  const std::string extended = std::string(kHead) +
                               "ext_color 2 \n\t217 123456\n\t216 654321\n"
                               "/\t0 0 1 1 0 217 0 0 1\n"
                               "/\t0 0 2 2 0 216 0 0 1\n";
  // Before version 5 a solid fill names its colour by value.
  const std::string oldSolids = "data:\n"
                                ".\t1 3 123456 0 0 -1\n\t0 0 0 1\n\t1 0 0 1\n\t1 1 0 1\n"
                                ".\t1 3 654321 0 0 -1\n\t0 0 0 1\n\t1 0 0 1\n\t1 1 0 1\n";
  const struct {
    const std::string& file;
    int throwAt;
  } cases[] = {{extended, 0}, {extended, 1}, {oldSolids, 0}, {oldSolids, 1}};
  // The extended entries must be free before the snapshot, since the expected numbers start at
  // 216, the first of them.
  AttrClearExtendedColors();
  const ColorTable before = g_ColorTable;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 12) + " " + std::to_string(c.throwAt));
    CDrawDoc doc;
    PreviewColorSink sink(c.throwAt);
    FigureReadOptions o;
    o.mode = FIGTEXT_READ_PREVIEW;
    o.sink = &sink;
    bool thrown = false;
    try {
      Read(c.file, doc, o);
    } catch (const std::runtime_error&) {
      thrown = true;
    }
    EXPECT_EQ(thrown, c.throwAt != 0);
    ASSERT_FALSE(sink.colors.empty());
    // This holds with and without the exception, as the first record is always delivered before
    // the sink stops.
    EXPECT_EQ(sink.colors.front(), 216);
    if (!thrown) {
      EXPECT_EQ(sink.colors, (std::vector<int>{216, 217}));
    }
    EXPECT_EQ(g_ColorTable, before);
    // The program's own look-ups still find the extended entries free.
    EXPECT_EQ(AttrColorIndexOrAdd(0x654321u), 216);
    // The look-up above has just added an entry. It is cleared so that the next case again starts
    // from the table saved in `before`.
    AttrClearExtendedColors();
  }
}

struct DragCase {
  // A line count of -1 means the number is not fixed, and the test then asks only for more than
  // three.
  int mode;
  int lines, arcs, points;
};

class FigureTextDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(FigureTextDrag, OutlinesGoToTheTemporaryFigures) {
  const DragCase& c = GetParam();
  CDrawDoc doc;
  CountingSink sink;
  FigureReadOptions o;
  o.mode = c.mode;
  o.sink = &sink;
  ReadFigureTextBytes(DataFile("records.pt"), doc, o);
  EXPECT_EQ(sink.tempArcs, c.arcs);
  EXPECT_EQ(sink.tempPoints, c.points);
  if (c.lines >= 0) EXPECT_EQ(sink.tempLines, c.lines);
  else EXPECT_GT(sink.tempLines, 3);
  EXPECT_EQ(doc.m_Lines.Size(), 0);
}

// Light: the line and the two polyline segments; arcs: two circles/arcs,
// and in the full outline the angular dimension's arc and the balloon.
INSTANTIATE_TEST_SUITE_P(Modes, FigureTextDrag,
                         ::testing::Values(DragCase{FIGTEXT_READ_DRAG_LIGHT, 3, 2, 0},
                                           DragCase{FIGTEXT_READ_DRAG, -1, 4, 1}));

TEST(FigureTextModes, DragFiguresGoToTheDocumentWithoutASink) {
  CDrawDoc doc;
  FigureReadOptions o;
  o.mode = FIGTEXT_READ_DRAG_LIGHT;
  ReadFigureTextBytes(DataFile("records.pt"), doc, o);
  // With no sink the outlines land in the document's temporary stores, in the same numbers as the
  // light drag case above gives to its sink.
  EXPECT_EQ(doc.m_TempLines.size(), 3u);
  EXPECT_EQ(doc.m_TempCircles.size(), 2u);
}

}  // namespace
}  // namespace tv
