// The note of an imported drawing's source: the summary comments and the
// text added to the open's status line.
#include <gtest/gtest.h>

#include <string>

#include "cad/formats/import_note.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"

namespace {

// One row of the table. comments is compared with the whole summary comment, while suffix holds
// just the part expected after the seeded " old".
struct NoteCase {
  const char* what;
  // Zero marks a finished read. The rows with 1 and -1 both expect the comments and the suffix to
  // stay as they were.
  int status;
  const char* header0;
  const char* header1;
  const char* name;
  const char* comments;  // expected summary comments
  const char* suffix;  // expected status suffix after " old"
};

class ImportNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(ImportNote, CommentsAndStatusSuffix) {
  const NoteCase& c = GetParam();
  tv::CDrawDoc doc;
  ASSERT_NE(doc.Summary(), nullptr);
  // Seeded so that comments left alone ("before") can be told from comments that were replaced or
  // cleared.
  doc.Summary()->SetComments("before");
  doc.m_File.importStatus = c.status;
  doc.m_File.importHeader[0] = c.header0;
  doc.m_File.importHeader[1] = c.header1;
  std::string suffix = " old";
  // The extension goes empty together with the name, so the nameless row passes no file name at
  // all. name[0] is read here, so a row's name may be empty but not null.
  tv::NoteImportSource(doc, c.name, c.name[0] ? ".dxf" : "", &suffix);
  EXPECT_EQ(doc.Summary()->GetComments(), c.comments) << c.what;
  EXPECT_EQ(suffix, std::string(" old") + c.suffix) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportNote,
    ::testing::Values(
        NoteCase{"both headers", 0, "AC1015", "R2000", "plan", "plan.dxf\r\nAC1015\r\nR2000",
                 "  AC1015: R2000"},
        NoteCase{"first header only", 0, "AC1009", "", "plan", "plan.dxf\r\nAC1009", "  AC1009"},
        NoteCase{"second header only", 0, "", "V3.1", "plan", "plan.dxf\r\nV3.1", "  V3.1"},
        NoteCase{"no header", 0, "", "", "plan", "plan.dxf", ""},
        NoteCase{"no name keeps the comments", 0, "A", "B", "", "before", "  A: B"},
        NoteCase{"failed read notes nothing", 1, "A", "B", "plan", "before", ""},
        NoteCase{"reported failure notes nothing", -1, "A", "", "plan", "before", ""}));

}  // namespace
