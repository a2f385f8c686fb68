// The document object: construction and reset, path and title, and the
// document's own status-bar notices (through a recording status bar).  The
// status texts of the view and the commands are tested with their
// formatter (tests/cad/engine/status_format_test.cpp).

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "tests/support/status_fakes.h"

using namespace tv;

namespace {

using test::RecordingStatusBar;
using test::Strings;

}  // namespace

TEST(DocObject, ConstructionResetsTheDrawing) {
  DocSettings s;
  for (std::size_t i = 0; i < 256; ++i) s.colorTable[i] = 0x100 + static_cast<std::uint32_t>(i);
  s.colorTable[7] = 0;  // black
  s.defaultWidth = 2;
  s.author = "me";
  s.lineTypes[3].count = 2;
  CDrawDoc d(&s);
  EXPECT_EQ(d.m_nCurColor, 7);
  EXPECT_EQ(d.m_nCurWidth, 2);
  EXPECT_EQ(d.m_LineTypes[3].count, 2);
  EXPECT_EQ(d.m_Grid.pitchX, 20.0);
  EXPECT_EQ(d.m_Grid.shown, 1);
  EXPECT_EQ(d.m_TextFormatSlots[25], -1);
  EXPECT_EQ(d.m_Layers[255].shown, 1);
  EXPECT_EQ(d.m_LayerGroups[15].editable, 1);
  ASSERT_NE(d.Summary(), nullptr);
  EXPECT_EQ(d.Summary()->GetAuthor(), "me");
  EXPECT_EQ(d.UndoEnd(), 0);
  s.blackBackground = true;
  s.colorTable[9] = 0xFFFFFF;
  CDrawDoc b(&s);
  EXPECT_EQ(b.m_nCurColor, 9);
}

TEST(DocObject, NewDrawingHasTheTenStandardTextFormats) {
  // (height = width, spacing) in store order; all live and horizontal, in
  // the default font.
  const double expected[10][2] = {{2, 0}, {2.5, 0}, {3, 0}, {4, 0.5}, {5, 0.5},
                                  {6, 1}, {7, 1},   {8, 1}, {9, 1},   {10, 1}};
  CDrawDoc d;
  ASSERT_EQ(d.m_TextFormats.Size(), 10);
  EXPECT_EQ(d.m_TextFormats.used, 10);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const tagTEXTFORMAT& f = d.m_TextFormats[i];
    EXPECT_EQ(f.state, 1);
    EXPECT_EQ(f.height, expected[i][0]);
    EXPECT_EQ(f.width, expected[i][0]);
    EXPECT_EQ(f.spacing, expected[i][1]);
    EXPECT_EQ(f.direction, TEXTFORMAT_HORIZONTAL);
    EXPECT_STREQ(f.font.lfFaceName, "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");
    EXPECT_EQ(f.font.lfCharSet, 128);
  }
  EXPECT_FALSE(d.IsModified());  // making the drawing is no change
  // A text made with format 0 finds it.
  tagBPOINT pos{0, 0};
  const int t = d.AppendTextAt(0, "A", 0, 0, &pos);
  EXPECT_NE(d.FindTextFormat(d.m_Texts[t].attr.format), nullptr);

  // A store with fewer formats is filled up behind the ones it holds; a
  // full one is left alone.
  d.TruncateTextFormats(3);
  d.m_TextFormats[1].height = 99;
  d.SetModifiedFlag(false);
  EXPECT_TRUE(d.EnsureStandardTextFormats());
  ASSERT_EQ(d.m_TextFormats.Size(), 10);
  EXPECT_EQ(d.m_TextFormats[1].height, 99);
  EXPECT_EQ(d.m_TextFormats[3].height, 4);
  EXPECT_EQ(d.m_TextFormats[9].height, 10);
  EXPECT_FALSE(d.IsModified());
  tagTEXTFORMAT extra;
  d.AppendTextFormat(&extra);
  EXPECT_TRUE(d.EnsureStandardTextFormats());
  EXPECT_EQ(d.m_TextFormats.Size(), 11);
}

TEST(DocObject, NewDrawingHasFreeExtendedColoursAndTheDefaultWidths) {
  const double widths[17] = {0,   0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4,
                             2.0, -1,   2.5,  3.0,  3.5,  4.0, 4.5, 5.0};
  CDrawDoc d;
  for (int i = 216; i < 256; ++i)
    EXPECT_EQ(d.m_ColorTable[static_cast<std::size_t>(i)], 0xFFFFFFFFu) << i;
  EXPECT_EQ(d.m_ColorTable[0], 0u);
  for (std::size_t w = 0; w < 17; ++w) EXPECT_EQ(d.m_WidthMm[w], widths[w]) << w;
}

TEST(DocObject, PathAndTitle) {
  CDrawDoc d;
  d.SetPathAndTitle("C:\\dwg\\a.tvd", false);
  EXPECT_EQ(d.GetTitle(), "a.tvd");
  EXPECT_EQ(d.GetPathName(), "C:\\dwg\\a.tvd");
}

TEST(DocStatus, NoticesOfTheDocument) {
  RecordingStatusBar bar;
  Strings strings;
  CDrawDoc d;
  d.SetStatusBar(&bar);
  d.SetAppHost(&strings);
  d.StatusWarn(406);
  ASSERT_EQ(bar.prompts.size(), 1u);
  EXPECT_EQ(bar.prompts[0].first, "\x81\x7e\xb8\xde\xd9\xb0\xcc\xdf");  // ×ｸﾞﾙｰﾌﾟ
  EXPECT_EQ(bar.prompts[0].second, 1);
  d.StatusNotice(700, 2);
  EXPECT_EQ(bar.prompts[1].first, "\x93\x5f\x82\xf0\x8e\x77\x92\xe8");
  EXPECT_EQ(bar.prompts[1].second, 2);
  d.StatusProgress("p", 3);
  ASSERT_EQ(bar.progress.size(), 1u);
  EXPECT_EQ(bar.progress[0], std::make_pair(std::string("p"), 3));
  // Without a status bar nothing is shown and nothing breaks.
  CDrawDoc quiet;
  quiet.StatusWarn(406);
  quiet.StatusProgress("p", 1);
}
