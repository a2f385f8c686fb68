// Figure texts from the part writer and written by hand, previewed.
#include <gtest/gtest.h>

#include "browser/preview/pv_readers.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/parts/figure_text.h"

namespace lm {
namespace {

// Feeds figure texts to the preview's part reader, first one produced by the program's own writer
// and then ones written by hand, with odd, incomplete and damaged records among them. The reader
// fills a PvDoc, and the tests compare its lines, circles, texts, scale and extents with what went
// in. The hand-written cases fix what is dropped, what falls back to a default and what must not
// survive from one file to the next.
TEST(PvPt, FigureTextFromTheWriter) {
  tv::CDrawDoc doc;
  tagBLINE l{{0, 0}, {100, 50}};
  const int li = doc.AppendLineGeom(&l, 0);
  tagFIGCIRC c;
  doc.FillFigHeadLinked(&c.head, 0);
  c.circ = {50, 50, 25, 0, 360};
  const int ci = doc.AppendCircle(&c);
  tagBPOINT tp{10, 20};
  const int ti = doc.AppendTextAt(0, "abc", 0, 0, &tp);
  tv::FigureSelection sel;
  sel.lines = {li};
  sel.circles = {ci};
  sel.texts = {ti};
  tv::FigureWriteOptions opt;
  opt.scale = 0.5;
  std::string text;
  ASSERT_TRUE(tv::WriteFigureText(doc, sel, opt, &text).ok);
  PvDoc pv;
  ReadPtPreviewText(pv, text);
  ASSERT_EQ(pv.lines.size(), 1u);
  // The end point comes back as 100 although the figure was written at scale 0.5; the scale is
  // reported separately.
  EXPECT_EQ(pv.lines[0].line.p2.x, 100);
  ASSERT_EQ(pv.circs.size(), 1u);
  EXPECT_EQ(pv.circs[0].arc.r, 25);
  ASSERT_EQ(pv.texts.size(), 1u) << text;
  EXPECT_EQ(pv.texts[0].text, "abc");
  EXPECT_EQ(pv.scale, 0.5) << text;
}

TEST(PvPt, HandWrittenRecords) {
  // The second line has no length and is dropped, as is the text naming the undefined format 9. A
  // text marked 1 takes one tabbed line, one marked 2 runs up to [EOT]. Colour number 300 must not
  // keep the later entry 20 from being read.
  const std::string text =
      "/ 0 0 10 0\n"
      "/ 1 1 1 1 2 4\n"
      "scale *2\n"
      "format 7 2.5 0 H\n"
      "T 0 0 0 7 L B 1 0 0 0\n\tone\n"
      "T 0 0 0 9 L B 1 0 0 0\n\tmissing format\n"
      "T 0 5 0 7 C H 2 0 0 0\nab\ncd\n[EOT]\n"
      "version:\n/ 0 0 0 5\n"
      "ext_color 2\n\t300 ff\n\t20 0000ff\n";
  PvDoc doc;
  ReadPtPreviewText(doc, text);
  ASSERT_EQ(doc.lines.size(), 2u);
  EXPECT_EQ(doc.lines[0].head.style, 0);
  EXPECT_EQ(doc.lines[0].head.color, 3);  // no line type and colour: solid, 3
  EXPECT_EQ(doc.lines[1].line.p2.y, 5);  // the line after "version:" is a record
  EXPECT_EQ(doc.version, "");
  // "scale *2" is stored as its reciprocal, 1 / 2.
  EXPECT_EQ(doc.scale, 0.5);
  ASSERT_EQ(doc.texts.size(), 2u);
  EXPECT_EQ(doc.texts[0].text, "one");
  EXPECT_EQ(doc.texts[1].text, "ab\r\ncd");
  EXPECT_EQ(doc.texts[1].hAlign, kPvCentre);
  EXPECT_EQ(doc.texts[1].vAlign, kPvMiddle);
  EXPECT_EQ(doc.colors[20], 0x0000ffu);
  // No "{" block: the extents are (0, 0) and hold the origin.
  EXPECT_EQ(doc.extent.p1.x, 0);
  EXPECT_EQ(doc.extent.p2.x, 0);
}

TEST(PvPt, VariablesDoNotLeakBetweenFiles) {
  PvDoc a;
  ReadPtPreviewText(a, "{\nA=-5\nB=10\nC=-2\nD=7\n}\n/ 0 0 1 1\n");
  EXPECT_EQ(a.extent.p1.x, -5);
  EXPECT_EQ(a.extent.p2.x, 10);
  EXPECT_EQ(a.extent.p1.y, -2);
  EXPECT_EQ(a.extent.p2.y, 7);
  PvDoc b;
  ReadPtPreviewText(b, "/ 0 0 1 1\n");
  EXPECT_EQ(b.extent.p1.x, 0);
  EXPECT_EQ(b.extent.p2.x, 0);
  // A block that is never closed must still end with the text, and it yields no records.
  PvDoc endless;
  ReadPtPreviewText(endless, "{\nA=1\n");
  EXPECT_EQ(endless.RecordCount(), 0u);
}

TEST(PvPt, DamageNeverCrashes) {
  const std::string base =
      "{\nA=0\nB=10\n}\n<L 1 0 1\n\t0 0 10 0\n\t1 0 0 0 -5 0 -10\n\t1 10 0 10 -5 10 -10\n"
      "\t1 3 0 0 1\n\t1 3 10 0 1\n\t1 2 5 1 0 0 L B\n\tL=10\n\t10\n"
      "<T 2 0 1\n\t0 0\n\t5 5\n\t2 1\n\t1 5 5 0 0 L B\n\tnote\nN 3 0 1\n\t0 0\n\t1 1\n";
  // The fixed seed makes every run try the same 500 damaged texts, so a failure can be repeated.
  unsigned seed = 5;
  for (int round = 0; round < 500; ++round) {
    std::string t = base;
    // Every third round keeps only round % 89 eighty-ninths of the text. Rounds 0 and 267 leave it
    // empty, and the loop's test for that avoids a remainder by zero.
    if (round % 3 == 0) t.resize(t.size() * (round % 89) / 89);
    for (int k = 0; k < 6 && !t.empty(); ++k) {
      seed = seed * 1103515245u + 12345u;
      // The string has 22 characters, so index 22 picks its closing zero and puts a zero byte into
      // the text.
      t[seed % t.size()] = "0123456789 \t\n-.<LTB{}N"[(seed >> 16) % 23];
    }
    PvDoc doc;
    ReadPtPreviewText(doc, t);
  }
  // The undamaged text has to yield its shapes, or the rounds above would have damaged records
  // that were never read.
  PvDoc full;
  ReadPtPreviewText(full, base);
  EXPECT_EQ(full.polys.size(), 1u + 2u + 2u);  // polyline, arrows, leader and its head
}

}  // namespace
}  // namespace lm
