// Placed pictures in native drawing files: the "ImageItems" stream's round
// trip, its layouts by save format and version, an outside reader's view,
// and damaged streams.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "cad/formats/native_format.h"
#include "cad/model/cntr_items.h"
#include "platform/compound_file.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/native_test_util.h"
#include "tests/support/test_support.h"

namespace {

// Builds a drawing with three pictures read from disk, saves or encodes it, and checks what comes
// back. The fixture makes it afresh for each test: a PNG and a JPEG behind the drawing and a GIF
// in front of it. Some tests send a whole file through tvtest::Save and Load. Others call
// EncodeImageItems and DecodeImageItems on the stream's bytes alone, so they can count bytes or
// overwrite chosen offsets. A picture file that can't be opened reads as an empty string, not as
// an error.
std::string ReadPicture(const char* name) {
  std::ifstream in(std::string(CW_SOURCE_DIR) + "/tests/cad/formats/data/pictures/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The document's list takes ownership of the item; callers use the returned pointer only to adjust
// it afterwards. The format comes from the bytes, not from the file name, so m_bytes has to be
// filled first. Each picture gets the extent 30 x 20, which the scale test depends on.
tv::CDrawCntrItem* AddPicture(tv::CDrawDoc& doc, const char* file, double x, double y,
                              int behind) {
  auto item = std::make_unique<tv::CDrawCntrItem>(&doc, x, y);
  item->m_bytes = ReadPicture(file);
  item->m_format = tv::PictureFormatOfBytes(item->m_bytes);
  item->m_bBehind = static_cast<std::int16_t>(behind);
  item->UpdateFromExtent(30, 20);
  return tv::DocCntrItems(doc).Add(std::move(item));
}

// Member order matters: scoped holds a pointer to reports, so reports is declared first and
// destroyed after it.
class NativeItems : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.Create("tvdi"));
    path = dir.Path() / "pictures.tvd";
    tv::CDrawCntrItem* a = AddPicture(doc, "p.png", 10, 200, 1);
    // Values set after UpdateFromExtent, distinct from each other, so that a swapped or dropped
    // field shows up in the round trip.
    a->m_rect = {1, 2, 3, 4};
    a->m_nHScale = 150;
    a->m_nVScale = 75;
    a->m_bKeepProportions = 0;
    AddPicture(doc, "q.jpg", 50, 180, 1);
    AddPicture(doc, "r.gif", -20, 90, 0);
  }
  cw::TempDir dir;
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped{&reports};
  tvtest::NativeEnv env;
  tv::CDrawDoc doc;
  std::filesystem::path path;
};

TEST_F(NativeItems, RoundTripKeepsBytesPlacementAndScales) {
  ASSERT_TRUE(tvtest::Save(doc, env, path));
  auto back = tvtest::Load(env, path);
  ASSERT_NE(nullptr, back);
  const tv::CntrItemList& a = tv::DocCntrItemsView(doc);
  const tv::CntrItemList& b = tv::DocCntrItemsView(*back);
  ASSERT_EQ(3, b.Count());
  for (int i = 0; i < 3; ++i) {
    const tv::CDrawCntrItem& x = *a.At(i);
    const tv::CDrawCntrItem& y = *b.At(i);
    EXPECT_EQ(x.m_bytes, y.m_bytes);
    // Two empty strings would compare equal above, so this catches a picture that was never read
    // from disk.
    EXPECT_FALSE(y.m_bytes.empty());
    EXPECT_EQ(x.m_format, y.m_format);
    EXPECT_EQ(x.m_rect, y.m_rect);
    EXPECT_EQ(x.x1, y.x1);
    EXPECT_EQ(x.y1, y.y1);
    EXPECT_EQ(x.x2, y.x2);
    EXPECT_EQ(x.y2, y.y2);
    EXPECT_EQ(x.m_dNaturalWidth, y.m_dNaturalWidth);
    EXPECT_EQ(x.m_dNaturalHeight, y.m_dNaturalHeight);
    EXPECT_EQ(x.m_nHScale, y.m_nHScale);
    EXPECT_EQ(x.m_nVScale, y.m_nVScale);
    EXPECT_EQ(x.m_bKeepProportions, y.m_bKeepProportions);
    EXPECT_EQ(x.m_bBehind, y.m_bBehind) << i;
    // A loaded item must point to the document that now owns it, not to the one that was saved.
    EXPECT_EQ(back.get(), y.m_pDocument);
  }
  EXPECT_TRUE(reports.entries.empty());
}

TEST_F(NativeItems, OlefileSeesTheStreamAndAnEmptyItemList) {
  ASSERT_TRUE(tvtest::Save(doc, env, path));
  int status = 0;
  const std::string out = cw::test::RunProgram(
      {CW_PYTHON, std::string(CW_SOURCE_DIR) + "/tests/cad/formats/image_items_judge.py", path.string()},
      &status);
  ASSERT_EQ(0, status) << out;
  EXPECT_NE(std::string::npos, out.find("ImageItems")) << out;
  // A picture in front of the drawing makes the file minor 1.
  EXPECT_NE(std::string::npos, out.find("header [Tevara] 8 1 6 0")) << out;
  EXPECT_NE(std::string::npos, out.find("section22 0")) << out;
  // The item count, then a format number and byte length for each picture in the order SetUp added
  // them: 3 for the PNG, 1 for the JPEG, 2 for the GIF.
  const std::string lengths = "items 3 3:" + std::to_string(ReadPicture("p.png").size()) + " 1:" +
                              std::to_string(ReadPicture("q.jpg").size()) + " 2:" +
                              std::to_string(ReadPicture("r.gif").size()) + " end True";
  EXPECT_NE(std::string::npos, out.find(lengths)) << out;
}

TEST_F(NativeItems, DrawingWithoutPicturesHasNoStream) {
  // The fixture's doc already holds three pictures, hence a separate drawing. No pictures means no
  // stream at all, not a stream with a count of 0.
  tv::CDrawDoc plain;
  ASSERT_TRUE(tvtest::Save(plain, env, path));
  cw::CompoundStorage root = cw::OpenCompoundFile(path);
  ASSERT_TRUE(root.valid());
  EXPECT_FALSE(root.Find(tv::kImageItemsStreamName));
}

TEST_F(NativeItems, LayoutBySaveFormat) {
  const std::size_t pictures =
      ReadPicture("p.png").size() + ReadPicture("q.jpg").size() + ReadPicture("r.gif").size();
  // 4 bytes of item count, then for each item a 4-byte tag, a 4-byte picture length and 48 bytes
  // for the two rectangles, plus the pictures themselves.
  const std::size_t base = 4 + 3 * (8 + 48) + pictures;
  // Current format with an item in front: the extended fields and the flag.
  EXPECT_EQ(base + 3 * (16 + 4 + 4 + 2), tv::EncodeImageItems(doc, 0).size());
  // Minor 0 forced: no flag word.
  EXPECT_EQ(base + 3 * (16 + 4 + 4), tv::EncodeImageItems(doc, 1).size());
  // The older layout: the two rectangles only.
  EXPECT_EQ(base, tv::EncodeImageItems(doc, 2).size());
  // All behind: minor 0, no flag word.
  tv::DocCntrItems(doc).At(2)->m_bBehind = 1;
  // The flag word is written for all items or for none: turning the one front picture to the back
  // shortens the stream by 3 * 2 = 6 bytes.
  EXPECT_EQ(base + 3 * (16 + 4 + 4), tv::EncodeImageItems(doc, 0).size());
  EXPECT_EQ(0, tv::ChooseFileMinorVersion(doc, 0));
}

TEST_F(NativeItems, OlderFileGetsScalesFromItsRectangle) {
  tv::SetPictureExtentReader([](tv::PictureFormat, const std::string&, double* w, double* h) {
    *w = 15;
    *h = 20;
    return true;
  });
  const std::string bytes = tv::EncodeImageItems(doc, 2);
  tv::CDrawDoc older;
  std::string warning;
  ASSERT_EQ(3, tv::DecodeImageItems(older, bytes, 7, 0, &warning));
  tv::SetPictureExtentReader({});
  EXPECT_TRUE(warning.empty());
  // The rectangle is 30 x 20 (natural size 30 x 20 at 100 %): twice the
  // reported width.
  const tv::CDrawCntrItem& it = *tv::DocCntrItemsView(older).At(1);
  // 30 / 15 gives 200 % across and 20 / 20 gives 100 % down.
  EXPECT_EQ(200, it.m_nHScale);
  EXPECT_EQ(100, it.m_nVScale);
  EXPECT_EQ(0, it.m_bKeepProportions);
  // Layout 2 has no flag word, so this 1 is supplied by the reader.
  EXPECT_EQ(1, it.m_bBehind);
}

TEST_F(NativeItems, EveryTruncationKeepsTheItemsBeforeIt) {
  const std::string full = tv::EncodeImageItems(doc, 0);
  // Stops one short of the full size, so each prefix lacks at least the last byte; those under 4
  // bytes don't even hold the count.
  for (std::size_t n = 0; n < full.size(); ++n) {
    tv::CDrawDoc d;
    std::string warning;
    const int read = tv::DecodeImageItems(d, full.substr(0, n), 8, 1, &warning);
    EXPECT_LT(read, 3) << n;
    EXPECT_FALSE(warning.empty()) << n;
    // The return value must agree with the list, so a partly read item may not stay in the
    // document.
    EXPECT_EQ(read, tv::DocCntrItemsView(d).Count());
  }
  // Counts and lengths far beyond the stream.
  std::string huge = full;
  // The count is stored low byte first, so these four bytes make it 2147483647. The reader has to
  // stop where the data ends and keep the three real items.
  huge[0] = '\xFF';
  huge[1] = '\xFF';
  huge[2] = '\xFF';
  huge[3] = '\x7F';
  tv::CDrawDoc d1;
  std::string warning;
  EXPECT_EQ(3, tv::DecodeImageItems(d1, huge, 8, 1, &warning));
  EXPECT_FALSE(warning.empty());
  std::string longer = full;
  // Offset 8 follows the count and the first item's tag: this is the first picture's length, now
  // FF FF FF FF. With the first item unreadable, nothing before it can be kept.
  longer[8] = '\xFF';
  longer[9] = '\xFF';
  longer[10] = '\xFF';
  longer[11] = '\xFF';
  tv::CDrawDoc d2;
  EXPECT_EQ(0, tv::DecodeImageItems(d2, longer, 8, 1, &warning));
  std::string badTag = full;
  // Offset 4 is the low byte of the first item's tag; 9 is none of the three numbers used by these
  // pictures. The two intact items behind it aren't read either.
  badTag[4] = '\x09';
  tv::CDrawDoc d3;
  EXPECT_EQ(0, tv::DecodeImageItems(d3, badTag, 8, 1, &warning));
}

TEST_F(NativeItems, DamagedStreamKeepsTheDrawingWithAWarning) {
  ASSERT_TRUE(tvtest::Save(doc, env, path));
  std::string contents, items;
  {
    cw::CompoundStorage root = cw::OpenCompoundFile(path);
    ASSERT_TRUE(root.ReadStream(cw::kContentsStreamName, &contents));
    ASSERT_TRUE(root.ReadStream(tv::kImageItemsStreamName, &items));
  }
  const std::filesystem::path cut = dir.Path() / "cut.tvd";
  cw::CompoundWriter w;
  ASSERT_TRUE(w.Create(cut));
  // The main stream is copied unchanged, so only the pictures are damaged and the drawing itself
  // must still load.
  ASSERT_TRUE(w.WriteStream(cw::kContentsStreamName, contents.data(), contents.size()));
  // The first item whole, the second cut in its picture.
  const std::size_t keep = 4 + 8 + ReadPicture("p.png").size() + 48 + 26 + 20;
  // The 26 is the extended fields with the flag word (16 + 4 + 4 + 2). The last 20 bytes are the
  // second item's tag and length (8) and the first 12 bytes of its picture.
  ASSERT_TRUE(w.WriteStream(tv::kImageItemsStreamName, items.data(), keep));
  ASSERT_TRUE(w.Commit());
  auto back = tvtest::Load(env, cut);
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(1, tv::DocCntrItemsView(*back).Count());
  // One damaged stream gives one report, and the text has to mention pictures (画像).
  ASSERT_EQ(1u, reports.entries.size());
  EXPECT_NE(std::string::npos, reports.entries[0].message.find("画像"));
}

}  // namespace
