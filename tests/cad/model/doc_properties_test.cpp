// The rows of the drawing's properties sheet: live and stored counts after
// the used-item pass, the file details with a drafting-standard name, and
// the overlay header under the right labels.
#include <gtest/gtest.h>

#include "cad/model/check_overlay.h"
#include "cad/model/doc_properties.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"

namespace tv {
namespace {

std::string Value(const std::vector<PropertyRow>& rows, const std::string& label) {
  for (const PropertyRow& r : rows)
    if (r.label == label) return r.value;
  return "(absent)";
}

TEST(DocProperties, CountsAreLiveRecordsBesideStoredOnes) {
  CDrawDoc doc;
  const tagBLINE a{{0, 0}, {10, 0}}, b{{0, 5}, {10, 5}};
  doc.AppendLineGeom(&a, 0);
  const int dead = doc.AppendLineGeom(&b, 0);
  doc.m_Lines[dead].head.state = -1;
  doc.MarkUsedItems(1, false);
  std::vector<CountRow> figures, others;
  DocCountRows(doc, 0, 300, 1000, &figures, &others);
  ASSERT_EQ(13u, figures.size());
  EXPECT_EQ("線分", figures[0].label);
  EXPECT_EQ(1, figures[0].count);
  EXPECT_EQ(2, figures[0].records);
  EXPECT_EQ("曲線", figures.back().label);
  ASSERT_EQ(9u, others.size());
  EXPECT_EQ("SXF画像", others[4].label);
  EXPECT_EQ(0, others[4].count);
  EXPECT_EQ(256, others[6].count);
  EXPECT_EQ("メモリ(MB)", others[8].label);
  EXPECT_EQ(300, others[8].count);
  EXPECT_EQ(1000, others[8].records);
}

TEST(DocProperties, DetailRowsFollowTheFileName) {
  CDrawDoc doc;
  doc.SetPathAndTitle("/home/u/plans/D0AP001Z.tvd", false);
  doc.m_File.fileType = "tvd";
  doc.m_Native.fileVersion = 7;
  doc.Summary()->SetTitle(cw::Utf8ToCp932("一階平面図"));
  DocDetailFacts facts;
  facts.fileSize = 1234567;
  auto rows = DocDetailRows(doc, facts);
  EXPECT_EQ("D0AP001Z.tvd (V7)", Value(rows, "ファイル名"));
  EXPECT_EQ("/home/u/plans", Value(rows, "保存場所"));
  EXPECT_EQ("一階平面図", Value(rows, "表題"));
  EXPECT_EQ("1,234,567 Bytes", Value(rows, "ファイルサイズ"));
  EXPECT_EQ("(absent)", Value(rows, " 整理番号"));
  // The parts of a standard name follow the file name, each value set in.
  facts.standardName = {"D <設計>", "0", "AP", "001", "Z"};
  rows = DocDetailRows(doc, facts);
  ASSERT_EQ(15u, rows.size());
  EXPECT_EQ(" ライフサイクル", rows[1].label);
  EXPECT_EQ(" D <設計>", rows[1].value);
  EXPECT_EQ(" 改定履歴", rows[5].label);
  EXPECT_EQ("保存場所", rows[6].label);
  EXPECT_EQ("/home/u/plans", rows[6].value);
  // A drawing not read from a native file shows no version.
  doc.m_File.fileType = "dxf";
  EXPECT_EQ("D0AP001Z.tvd", Value(DocDetailRows(doc, {}), "ファイル名"));
}

TEST(DocProperties, OverlayHeaderPairsNameAndFolderByMeaning) {
  CheckOverlay overlay;
  overlay.header[OVERLAY_FOLDER] = "/srv/check";
  overlay.header[OVERLAY_FILE_NAME] = "a.qnz";
  overlay.header[OVERLAY_TITLE] = cw::Utf8ToCp932("検図");
  overlay.header[OVERLAY_REVISION] = "3";
  const auto rows = OverlayHeaderRows(overlay);
  ASSERT_EQ(10u, rows.size());
  EXPECT_EQ("a.qnz", Value(rows, "ファイル名"));
  EXPECT_EQ("/srv/check", Value(rows, "保存場所"));
  EXPECT_EQ("検図", Value(rows, "表題"));
  EXPECT_EQ("3", Value(rows, "改版数"));
}

}  // namespace
}  // namespace tv
