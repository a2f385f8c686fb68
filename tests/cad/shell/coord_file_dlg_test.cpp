// The coordinate file's dialog filter: the program's filter text as the
// dialogs' rows, and the hooks the installation fills.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cad/commands/coord_file.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/coord_file_dlg.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// The rows are the pairs expected from the text, in the text's order. A pattern list such as
// "*.a;*.b" stays one string, and the closing bars may be missing. A pair lacking its description
// or its pattern yields no row.
struct FilterCase {
  const char* text;
  Rows rows;
};

class FilterRows : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterRows, PairsOfDescriptionAndPattern) {
  EXPECT_EQ(tv::FilterRowsFromText(GetParam().text), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterRows,
    ::testing::Values(FilterCase{"A (*.a)|*.a|All|*.*||", {{"A (*.a)", "*.a"}, {"All", "*.*"}}},
                      FilterCase{"A|*.a;*.b", {{"A", "*.a;*.b"}}}, FilterCase{"", {}},
                      FilterCase{"|*.a||", {}}, FilterCase{"A|", {}}));

TEST(CoordFileDialog, TheTextFileFilterHasTheTxtRowFirst) {
  const Rows rows = tv::FilterRowsFromText(std::string(tv::res::String(696)));
  // The count has to stop the test, because both rows are indexed next.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].second, "*.txt");
  EXPECT_EQ(rows[1].second, "*.*");
}

TEST(CoordFileDialog, InstallFillsTheHooks) {
  tv::ProgramSettings settings;
  tv::EngineHost host;
  tv::DrawSession ds({host, settings});
  tv::CoordFileCommands& c = *ds.coordFileCommands;
  std::string shown;
  // The callback writes to shown by reference, so shown must live as long as the hook can be
  // called. The null pointer means the dialogs get no parent window.
  tv::InstallCoordFileDialogs(c, nullptr, [&shown](const std::string& m) { shown = m; });
  EXPECT_TRUE(static_cast<bool>(c.Hooks().chooseFile));
  EXPECT_TRUE(static_cast<bool>(c.Hooks().waitCursor));
  // Asserted and not merely expected, since the hook is called on the next line.
  ASSERT_TRUE(static_cast<bool>(c.Hooks().showFileError));
  c.Hooks().showFileError("x");
  EXPECT_EQ(shown, "x");
}

}  // namespace
