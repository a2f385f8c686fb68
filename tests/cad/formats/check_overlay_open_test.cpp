// Opening a ".qnz": the drawing behind the overlay is loaded and holds the
// overlay; a missing drawing is reported and changes nothing.
#include <gtest/gtest.h>

#include <fstream>

#include "cad/formats/check_overlay.h"
#include "cad/formats/doc_file_io.h"
#include "cad/model/draw_doc.h"
#include "platform/error_report.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/native_test_util.h"
#include "tests/cad/formats/qnz_test_util.h"

namespace {

using namespace tvtest;

class QnzFiles : public ::testing::Test {
 protected:
  // A failed assertion in SetUp keeps the test body from running without its folder.
  void SetUp() override { ASSERT_TRUE(dir.Create("qnz")); }
  std::filesystem::path Write(const char* name, const std::vector<std::uint8_t>& bytes) {
    const auto p = dir.Path() / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is returned.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  tv::CheckOverlayResult Read(const std::vector<std::uint8_t>& bytes) {
    return tv::ReadCheckOverlay(Write("t.qnz", bytes), &overlay);
  }

  cw::TempDir dir;
  tv::CheckOverlay overlay;
  cw::CollectingReporter reports;
  // Declared after reports because members are destroyed in reverse order: the reporter is
  // unhooked before the object it points to goes away.
  cw::ScopedErrorReporter scoped{&reports};
};

class CheckOverlayOpen : public QnzFiles {
 protected:
  tv::DocFileApp app;
};

TEST_F(CheckOverlayOpen, OpensTheDrawingBehindAndHoldsTheOverlay) {
  {
    // The drawing lives only in this block, so the lines found later must have come from the saved
    // file.
    tv::CDrawDoc drawing;
    tvtest::FillSampleDrawing(drawing);
    tvtest::NativeEnv env;
    ASSERT_TRUE(tvtest::Save(drawing, env, dir.Path() / "plan.tvd"));
  }
  // The overlay names its drawing without a folder; it is found because both files lie in the same
  // one.
  const auto path = Write("check.qnz", Sample("plan.tvd").b);
  tv::CDrawDoc doc;
  ASSERT_TRUE(tv::OpenCheckOverlayFile(doc, path, app));
  EXPECT_GT(doc.m_Lines.Size(), 0);
  ASSERT_TRUE(doc.m_File.overlay);
  EXPECT_EQ(2u, doc.m_File.overlay->lines.size());
  EXPECT_EQ((dir.Path() / "plan.tvd").string(), doc.m_File.overlayPath);
  // The extents are already worked out when the open returns, without a call from here.
  EXPECT_GT(doc.m_File.overlay->extMax.x, 0);
  // Through the open dispatch: the drawing takes the path of the drawing
  // behind the overlay.
  tv::CDrawDoc other;
  ASSERT_TRUE(tv::OpenDocumentFile(other, path.string(), app));
  // The document gets the drawing's path rather than that of the ".qnz", so the path names a file
  // in the drawing's own format.
  EXPECT_EQ((dir.Path() / "plan.tvd").string(), other.GetPathName());
  EXPECT_TRUE(other.m_File.overlay);
}

TEST_F(CheckOverlayOpen, AnEmptyOverlayLeavesNoneInTheDocument) {
  {
    tv::CDrawDoc drawing;
    tvtest::NativeEnv env;
    ASSERT_TRUE(tvtest::Save(drawing, env, dir.Path() / "plan.tvd"));
  }
  tv::CDrawDoc doc;
  // The open still succeeds and loads the drawing; only an overlay without elements is not
  // attached.
  ASSERT_TRUE(tv::OpenCheckOverlayFile(doc, Write("e.qnz", Empty("plan.tvd").b), app));
  EXPECT_FALSE(doc.m_File.overlay);
}

TEST_F(CheckOverlayOpen, FallsBackToTheDrawingOfTheSameNameBesideIt) {
  {
    tv::CDrawDoc drawing;
    tvtest::NativeEnv env;
    ASSERT_TRUE(tvtest::Save(drawing, env, dir.Path() / "same.tvd"));
  }
  tv::CDrawDoc doc;
  // The stored path leads nowhere, so the name of the overlay itself is tried: same.qnz leads to
  // same.tvd in its folder.
  ASSERT_TRUE(tv::OpenCheckOverlayFile(doc, Write("same.qnz", Sample("C:\\gone\\x.tvd").b), app));
  EXPECT_EQ((dir.Path() / "same.tvd").string(), doc.m_File.overlayPath);
}

TEST_F(CheckOverlayOpen, AMissingDrawingIsReportedAndChangesNothing) {
  tv::CDrawDoc doc;
  tagBLINE l{{0, 0}, {1, 1}};
  // One line is put in beforehand, so a document emptied or replaced by the failed open would show
  // in the count at the end.
  doc.AppendLineGeom(&l, 0);
  // Drops anything reported so far, so that the single entry expected below belongs to the open.
  reports.entries.clear();
  EXPECT_FALSE(tv::OpenCheckOverlayFile(doc, Write("lost.qnz", Sample("/no/such.tvd").b), app));
  ASSERT_EQ(1u, reports.entries.size());
  EXPECT_NE(std::string::npos, reports.entries[0].message.find("/no/such.tvd が見つかりませんでした。"));
  EXPECT_EQ(1, doc.m_Lines.Size());
  EXPECT_FALSE(doc.m_File.overlay);
}

}  // namespace
