// Entities and deleted partial drawings in the native file: an entity left
// in a partial drawing that was deleted is stored in the sheet's, so the
// file only ever names stored partial drawings (never -1), judged by the
// independent walker and by loading the file again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/mark_shape.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/native_test_util.h"
#include "tests/support/test_support.h"

namespace nativesubfig_test {
namespace {

// The walker's "line <i> <subfig> ..." rows: line index -> stored partial
// drawing.
std::map<int, int> WalkedLineSubfigs(const std::filesystem::path& file) {
  int status = -1;
  const std::string out = cw::test::RunProgram(
      {CW_PYTHON, std::string(CW_TEST_SOURCE_DIR) + "/tvd_walk.py", file.string()}, &status);
  std::map<int, int> lines;
  if (status != 0) return lines;
  std::istringstream in(out);
  std::string row;
  while (std::getline(in, row)) {
    std::istringstream r(row);
    std::string word;
    int i = 0, subfig = 0;
    if (r >> word && word == "line" && r >> i >> subfig) lines[i] = subfig;
  }
  return lines;
}

TEST(NativeSubfigs, EntitiesOfADeletedPartialDrawingAreStoredInTheSheet) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("tvdsub"));
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  tvtest::NativeEnv env;
  tv::CDrawDoc doc;
  doc.AppendNamedSubfig("A");  // 1
  doc.AppendNamedSubfig("B");  // 2, deleted below
  doc.AppendNamedSubfig("C");  // 3
  doc.m_nCurSubfig = 0;
  struct Row {
    int subfig;  // in the document
    int stored;  // in the file: its ordinal among the stored partial drawings
  };
  const Row rows[] = {{0, 0}, {1, 1}, {2, 0}, {3, 2}};
  for (const Row& row : rows) {
    tagBLINE l{{0, 0}, {10.0 + row.subfig, 5}};
    doc.m_Lines[doc.AppendLineGeom(&l, 0)].head.subfig = row.subfig;
  }
  tagFIGMARK mark;
  MarkInit(&mark);
  mark.pos = {3, 4};
  doc.m_Marks[doc.AppendMark(&mark)].head.subfig = 2;
  doc.DeleteSubfig(2);
  ASSERT_LT(doc.m_Subfigs[2].state, 0);

  const std::filesystem::path file = dir.Path() / "d.tvd";
  ASSERT_TRUE(tvtest::Save(doc, env, file));
  EXPECT_TRUE(reports.entries.empty());
  const std::map<int, int> walked = WalkedLineSubfigs(file);
  ASSERT_EQ(walked.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(walked.at(i), rows[i].stored) << i;

  auto back = tvtest::Load(env, file);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->m_Subfigs.Size(), 3);
  ASSERT_EQ(back->m_Lines.Size(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back->m_Lines[i].head.subfig, rows[i].stored) << i;
  ASSERT_EQ(back->m_Marks.Size(), 1);
  EXPECT_EQ(back->m_Marks[0].head.subfig, 0);
  // The reloaded drawing saves again.
  EXPECT_TRUE(tvtest::Save(*back, env, dir.Path() / "e.tvd"));
}

// Files that stored an entity with the partial drawing -1 open with that
// entity in the sheet's and can be saved again.
TEST(NativeSubfigs, AnEntityStoredWithoutAPartialDrawingIsReadIntoTheSheet) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("tvdsub"));
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scope(&reports);
  tvtest::NativeEnv env;
  tv::CDrawDoc doc;
  doc.AppendNamedSubfig("A");
  doc.m_nCurSubfig = 1;
  const double mark = 12345.625;  // finds the line's record in the stream
  tagBLINE l{{mark, 7}, {8, 9}};
  doc.AppendLineGeom(&l, 0);
  const std::filesystem::path file = dir.Path() / "m.tvd";
  ASSERT_TRUE(tvtest::Save(doc, env, file));
  std::vector<std::uint8_t> bytes = tvtest::ReadContents(file);
  std::uint8_t pattern[8];
  std::memcpy(pattern, &mark, 8);
  const auto at = std::search(bytes.begin(), bytes.end(), pattern, pattern + 8);
  ASSERT_NE(at, bytes.end());
  // The head before the coordinates: partial drawing, link, four bytes.
  const std::size_t head = static_cast<std::size_t>(at - bytes.begin()) - 12;
  std::int32_t stored = 0;
  std::memcpy(&stored, bytes.data() + head, 4);
  ASSERT_EQ(stored, 1);
  const std::int32_t none = -1;
  std::memcpy(bytes.data() + head, &none, 4);
  const std::filesystem::path patched = dir.Path() / "n.tvd";
  ASSERT_TRUE(tvtest::WriteContents(patched, bytes));

  auto back = tvtest::Load(env, patched);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->m_Lines.Size(), 1);
  EXPECT_EQ(back->m_Lines[0].head.subfig, 0);
  EXPECT_TRUE(tvtest::Save(*back, env, dir.Path() / "o.tvd"));
}

}  // namespace
}  // namespace nativesubfig_test
