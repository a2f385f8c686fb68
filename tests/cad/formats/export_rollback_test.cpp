// A writer that fails half-way through its temporary primitives leaves the
// drawing as it was: saved again, it gives the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include "cad/model/entity_checkpoint.h"
#include "cad/model/export_primitives.h"
#include "native_test_util.h"

namespace {

// Saves a sample drawing, adds temporary primitives through a checkpoint, throws, then saves again
// and compares the two files. No rollback is called by name, so the restoring has to happen while
// the stack unwinds.
TEST(ExportRollback, AThrowingWriterLeavesTheDrawingByteForByte) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tv_export_rollback_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  tvtest::NativeEnv env;
  tv::CDrawDoc doc;
  tvtest::FillSampleDrawing(doc);
  ASSERT_TRUE(tvtest::Save(doc, env, dir / "before.tvd"));

  tv::ExportHooks hooks;
  hooks.hatchLines = [](tv::CDrawDoc&, int, std::vector<tagBLINE>* out) {
    out->push_back({{0, 0}, {10, 10}});
    return true;
  };
  const int lines = doc.m_Lines.Size();
  const int groups = doc.m_Groups.Size();
  try {
    // Declared inside the try block so that the throw destroys it before the second save; in the
    // outer scope it would still be alive then.
    tv::EntityCheckpoint cp(doc);
    ASSERT_TRUE(tv::AddExportPrimitives(
        cp, -1, tv::EXPORT_HATCHES | tv::EXPORT_ELLIPSES | tv::EXPORT_CURVES, 2, hooks));
    // Both counts must have grown, or the byte comparison would pass with nothing to undo.
    ASSERT_GT(doc.m_Lines.Size(), lines);
    ASSERT_GT(doc.m_Groups.Size(), groups);
    throw std::runtime_error("the writer failed");
  } catch (const std::runtime_error&) {
  }
  ASSERT_TRUE(tvtest::Save(doc, env, dir / "after.tvd"));
  const auto before = tvtest::ReadContents(dir / "before.tvd");
  // Two empty reads would also compare equal.
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before, tvtest::ReadContents(dir / "after.tvd"));
  std::filesystem::remove_all(dir);
}

}  // namespace
