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
