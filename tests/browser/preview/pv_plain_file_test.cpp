// The preview's readers on what is no plain file: a FIFO that nobody
// writes to and a folder, named like each previewed type.  Every reader
// returns without opening it (so without waiting for a writer).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "browser/preview/pv_dwg.h"
#include "browser/preview/pv_load.h"
#include "browser/preview/pv_readers.h"
#include "browser/preview/pv_text.h"
#include "platform/temp_dir.h"
#include "tests/platform/fifo_guard.h"

namespace lm {
namespace {

TEST(PvPlainFile, FifosAndFoldersAreNeverOpened) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("pvfifo"));
  for (const char* ext : {"tvd", "tvb", "pt", "prm", "wsn", "qnz", "nvd", "sfc", "p21", "dxf",
                          "jww", "jws", "dwg", "jwc", "jwk", "txt", "tvp", "fkx"}) {
    for (bool fifo : {true, false}) {
      const std::filesystem::path path = dir.Path() / ((fifo ? "pipe." : "dir.") + std::string(ext));
      SCOPED_TRACE(path.string());
      if (fifo) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      } else {
        ASSERT_TRUE(std::filesystem::create_directory(path));
      }
      PvDoc doc;
      cw_test::FifoGuard guard(path);
      guard.Run([&] {
        std::string message;
        doc = LoadPreview(path, {}, &message);
        std::string who, system;
        PvSxfFileInfo(path, &who, &system);
        PocketFileInfo(path);
        NuvoFileInfo(path);
        QuonzFileInfo(path);
        WistanFileInfo(path);
        ReadTextFile(path, 400);
        FsReadFileHead(path);
        ReadDwgImage(path, true, false);
      });
      EXPECT_FALSE(guard.Blocked());
      EXPECT_TRUE(doc.lines.empty());
    }
  }
}

}  // namespace
}  // namespace lm
