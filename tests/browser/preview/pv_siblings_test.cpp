// The siblings' drawings: pocket files and JPEG-borne drawings made here
// byte by byte, viewer files from the drawing program's writer.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "browser/preview/pv_load.h"
#include "browser/preview/pv_readers.h"
#include "cad/formats/viewer_file.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "platform/temp_dir.h"
#include "tests/support/le_bytes.h"

namespace lm {
namespace {

using Bytes = cwtest::LeBytes;

// Builds pocket drawings, drawings carried in JPEG files and notes over a pocket drawing in
// memory, and has the program's writer make a viewer file. Some go straight to the byte readers,
// others are saved to a temporary folder and loaded by name, which also covers the choice of
// reader by extension and the lookup of a note's base drawing. Pocket and Jpeg take the version as
// a parameter because a format newer than the reader knows must be refused while its number is
// still reported. Both return whole files, which the last test cuts at successive lengths.
Bytes Pocket(int version, int colours) {
  Bytes p;
  p.raw("[Falkenby]", 10).u16(version);
  for (const char* s : {"t1", "t2", "author", "keys", "comments", ""}) p.str(s);
  p.i32(3).f32(50).f32(0).f32(0).f32(420).f32(297);
  p.i32(colours);
  // The product is formed before the mask: the second colour is 0x224466.
  for (int i = 0; i < colours; ++i) p.i32(0x00112233 * (i + 1) & 0xFFFFFF);
  for (int i = 0; i < 14; ++i) p.i32(2).i32(0).i32(0);
  auto head = [&](int colour) {
    // With a single colour the records carry no colour byte, in lines and texts alike. A reader
    // that expected one would be a byte off for the rest of the file.
    if (colours != 1) p.u8(colour);
    p.u8(0);
  };
  p.i32(1);  // lines
  head(2);
  p.f32(0).f32(0).f32(10).f32(0);
  p.i32(0).i32(0).i32(0).i32(0);  // polylines, circles, ellipses, points
  p.i32(1).f32(3.5f).f32(0).f32(3.5f).u8(0);  // one text format
  p.i32(1);  // texts
  if (colours != 1) p.u8(2);
  // The length 3 counts the closing zero of "ab".
  p.u8(0).f32(1).f32(2).f32(0).i32(3).raw("ab", 3);
  return p;
}

TEST(PvSiblings, PocketFiles) {
  const Bytes p = Pocket(100, 3);
  PvDoc doc;
  ReadPocketBytes(doc, p.b.data(), p.b.size(), true);
  EXPECT_FALSE(doc.useShellImage);
  EXPECT_EQ(doc.version, "1.00");
  EXPECT_EQ(doc.info1, "t1");
  EXPECT_EQ(doc.info2, "t2");
  EXPECT_EQ(doc.scale, 50);
  ASSERT_EQ(doc.lines.size(), 1u);
  EXPECT_EQ(doc.lines[0].head.color, 2);
  EXPECT_EQ(doc.lines[0].head.layer, -1);
  ASSERT_EQ(doc.texts.size(), 1u);
  EXPECT_EQ(doc.texts[0].text, "ab");
  EXPECT_EQ(doc.texts[0].head.layer, -1);

  const Bytes mono = Pocket(100, 1);
  PvDoc m;
  ReadPocketBytes(m, mono.b.data(), mono.b.size(), true);
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_EQ(m.lines[0].head.color, 0);
  // The text comes last in the file, so finding it shows that the reader stayed in step without
  // the colour bytes.
  ASSERT_EQ(m.texts.size(), 1u);

  const Bytes newer = Pocket(101, 3);
  PvDoc n;
  ReadPocketBytes(n, newer.b.data(), newer.b.size(), true);
  // Version 101 is newer than this reader draws, so the shell's image is used instead, yet the
  // version is still filled in.
  EXPECT_TRUE(n.useShellImage);
  EXPECT_EQ(n.version, "1.01");
}

Bytes Jpeg(int version, std::size_t pad = 0) {
  Bytes j;
  // The drawing's mark is looked for at offset 1370; the bytes before it are mere filler.
  j.b.assign(1370, 0xFF);
  j.raw("[Pirell]", 8).u16(version);
  j.f32(0).f32(0).f32(100).f32(100);
  j.u8(0).u8(0).u8(0);  // background
  j.i32(2).u8(255).u8(0).u8(0).u8(0).u8(255).u8(0);
  j.i32(0).i32(0);  // lines, polylines
  // The circle is stored as the corner of its bounding box and a diameter, then start and sweep:
  // corner (0, 0) and diameter 10 give centre (5, 5) and radius 5.
  j.i32(1).u8(1).f32(0).f32(0).f32(10).f32(0).f32(360);  // circle
  j.i32(0);  // points
  // Unlike in pocket files, the length 2 covers just the letters, with no closing zero.
  j.i32(1).u8(1).f32(2.5f).f32(5).f32(5).i32(2).raw("hi", 2);
  j.b.resize(j.b.size() + pad, 0);
  return j;
}

TEST(PvSiblings, DrawingsInJpegFiles) {
  const Bytes j = Jpeg(100, 100);
  ASSERT_GE(j.b.size(), 1432u);
  PvDoc doc;
  ASSERT_TRUE(ReadPirellBytes(doc, j.b.data(), j.b.size()));
  ASSERT_EQ(doc.circs.size(), 1u);
  EXPECT_EQ(doc.circs[0].arc.cx, 5);
  EXPECT_EQ(doc.circs[0].arc.cy, 5);
  EXPECT_EQ(doc.circs[0].arc.r, 5);
  ASSERT_EQ(doc.texts.size(), 1u);
  EXPECT_EQ(doc.texts[0].text, "hi");
  EXPECT_EQ(doc.texts[0].head.layer, -1);
  // A text's head.style is an index into textFmts, where its height is kept.
  EXPECT_EQ(doc.textFmts[doc.texts[0].head.style].height, 2.5);

  PvDoc newer;
  const Bytes n = Jpeg(101, 100);
  EXPECT_FALSE(ReadPirellBytes(newer, n.b.data(), n.b.size()));
  EXPECT_EQ(newer.version, "1.01");
  // The mark is in place, but 1431 bytes is one short of the 1432 asserted above, so the file is
  // refused.
  std::vector<std::uint8_t> small(1431, 0);
  std::memcpy(small.data() + 1370, "[Pirell]", 8);
  PvDoc s;
  EXPECT_FALSE(ReadPirellBytes(s, small.data(), small.size()));

  // Through the loader: "jpg" shows the drawing, "jpeg" the picture.
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("pvjpg"));
  // Both files hold the same bytes, so only the extension can make the difference.
  for (const char* name : {"a.jpg", "a.jpeg"}) {
    std::ofstream f(dir.Path() / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(j.b.data()), static_cast<std::streamsize>(j.b.size()));
  }
  EXPECT_EQ(LoadPreview(dir.Path() / "a.jpg").content, PvContent::Drawing);
  EXPECT_EQ(LoadPreview(dir.Path() / "a.jpg").circs.size(), 1u);
  EXPECT_EQ(LoadPreview(dir.Path() / "a.jpeg").content, PvContent::Picture);
}

TEST(PvSiblings, ViewerFileFromTheWriter) {
  tv::CDrawDoc doc;
  doc.m_nPaper = 3;
  tagBLINE l{{0, 0}, {100, 50}};
  doc.AppendLineGeom(&l, 0);
  tagFIGCIRC c;
  doc.FillFigHeadLinked(&c.head, 0);
  c.circ = {50, 50, 25, 0, 360};
  doc.AppendCircle(&c);
  tagBPOINT tp{10, 20};
  doc.AppendTextAt(0, "abc", 0, 0, &tp);
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("pvnvd"));
  tv::ViewerProgram program;
  // A fixed clock keeps the written file the same on every run.
  program.now = [] { return std::string("2026/12/15 10:00:00"); };
  ASSERT_TRUE(tv::WriteViewerFile(doc, dir.Path() / "a.nvd", program));
  const PvDoc pv = LoadPreview(dir.Path() / "a.nvd");
  EXPECT_FALSE(pv.useShellImage);
  EXPECT_EQ(pv.version, "1.01");
  ASSERT_EQ(pv.lines.size(), 1u);
  EXPECT_NEAR(pv.lines[0].line.p2.x, 100, 1e-4);
  ASSERT_EQ(pv.circs.size(), 1u);
  EXPECT_NEAR(pv.circs[0].arc.r, 25, 1e-4);
  ASSERT_EQ(pv.texts.size(), 1u);
  EXPECT_EQ(pv.texts[0].text, "abc");
  // The header reader and the full preview each read the file on their own and have to agree on
  // version and titles.
  const PvHeaderInfo info = NuvoFileInfo(dir.Path() / "a.nvd");
  EXPECT_EQ(info.version, "1.01");
  EXPECT_EQ(info.texts[0], pv.info1);
  EXPECT_EQ(info.texts[1], pv.info2);
}

TEST(PvSiblings, PocketHeaderInfo) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("pvinfo"));
  const Bytes p = Pocket(100, 3);
  {
    // The inner block closes the stream, so all bytes are on disk before the file is read.
    std::ofstream f(dir.Path() / "i.tvp", std::ios::binary);
    f.write(reinterpret_cast<const char*>(p.b.data()), static_cast<std::streamsize>(p.b.size()));
  }
  const PvHeaderInfo info = PocketFileInfo(dir.Path() / "i.tvp");
  EXPECT_EQ(info.version, "1");  // version 100 as the info text
  // The texts keep the order in which Pocket writes them: author is third, comments fifth.
  EXPECT_EQ(info.texts[2], "author");
  EXPECT_EQ(info.texts[4], "comments");
}

TEST(PvSiblings, NoteOverItsPocketDrawing) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("pvfkx"));
  const Bytes pocket = Pocket(100, 3);
  {
    std::ofstream f(dir.Path() / "base.tvp", std::ios::binary);
    f.write(reinterpret_cast<const char*>(pocket.b.data()), static_cast<std::streamsize>(pocket.b.size()));
  }
  Bytes n;
  n.raw("[Falkenby+]", 11).u16(100).str("base.tvp");
  n.u16(2);  // two strokes
  // Strokes are stored the way MFC archives objects: 0xFFFF announces a new class, followed by its
  // schema number, name length and name, then the object's own point count and points.
  n.u16(0xFFFF).u16(1).u16(7).raw("CStroke", 7).u16(2).f32(0).f32(0).f32(5).f32(5);
  // 0x8001 refers back to class 1, already named by the first stroke, so no name follows.
  n.u16(0x8001).u16(3).f32(1).f32(1).f32(2).f32(2).f32(3).f32(1);
  n.i32(1).f32(4).f32(4).str("note");
  {
    std::ofstream f(dir.Path() / "a.fkx", std::ios::binary);
    f.write(reinterpret_cast<const char*>(n.b.data()), static_cast<std::streamsize>(n.b.size()));
  }
  const PvDoc doc = LoadPreview(dir.Path() / "a.fkx");
  EXPECT_EQ(doc.content, PvContent::Drawing);
  EXPECT_EQ(doc.baseName, "base.tvp");
  ASSERT_EQ(doc.strokes.size(), 2u);
  EXPECT_EQ(doc.strokes[1].size(), 3u);
  ASSERT_EQ(doc.lines.size(), 1u);
  EXPECT_EQ(doc.lines[0].head.color, 0);  // the pocket drawing in grey
  // The pocket drawing's own "ab" comes first and the note is added after it.
  ASSERT_EQ(doc.texts.size(), 2u);
  EXPECT_EQ(doc.texts[1].text, "note");
  EXPECT_EQ(doc.texts[1].head.color, 1);
  // Without its pocket drawing the strokes and notes still show.
  std::filesystem::remove(dir.Path() / "base.tvp");
  const PvDoc alone = LoadPreview(dir.Path() / "a.fkx");
  EXPECT_EQ(alone.strokes.size(), 2u);
  EXPECT_EQ(alone.texts.size(), 1u);
  EXPECT_TRUE(alone.lines.empty());
}

TEST(PvSiblings, DamageNeverCrashes) {
  const Bytes p = Pocket(100, 3), j = Jpeg(100, 100);
  // Every length short of the whole is tried. The viewer reader gets the same bytes, which are not
  // in its format at all, and must return too.
  for (std::size_t cut = 0; cut < p.b.size(); ++cut) {
    PvDoc d;
    ReadPocketBytes(d, p.b.data(), cut, true);
    PvDoc v;
    ReadNuvoBytes(v, p.b.data(), cut);
  }
  // Starts where the mark would begin, since shorter pieces hold nothing but filler.
  for (std::size_t cut = 1370; cut < j.b.size(); ++cut) {
    PvDoc d;
    ReadPirellBytes(d, j.b.data(), cut);
  }
}

}  // namespace
}  // namespace lm
