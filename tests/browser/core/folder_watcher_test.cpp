/*
 * Runs a folder watcher on a temporary directory and checks which changes reach its callback. The
 * callback arrives while the test thread sleeps, so it just raises an atomic counter, which
 * WaitFor polls.
 */
#include "browser/core/folder_watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/temp_dir.h"

namespace lm {
namespace {
namespace fs = std::filesystem;

// The load after the loop still catches a call that came during the last sleep.
bool WaitFor(const std::atomic<int>& n, int atLeast, int ms) {
  for (int i = 0; i < ms / 10; ++i) {
    if (n.load() >= atLeast) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return n.load() >= atLeast;
}

TEST(FolderWatcher, FolderEventsOnlyAndStopJoins) {
  cw::TempDir dir;
  ASSERT_TRUE(dir.Create("lmwatch"));
  // Declared before the watcher so that it outlives the callback that refers to it.
  std::atomic<int> calls{0};
  FolderWatcher w;
  ASSERT_TRUE(w.Start([&] { ++calls; }));
  ASSERT_TRUE(w.Watch(dir.Path().string()));
  EXPECT_FALSE(w.Watch((dir.Path() / "missing").string()));

  std::ofstream(dir.Path() / "file.txt") << "x";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(calls.load(), 0);  // a file is no folder change

  int seen = 0;
  fs::create_directory(dir.Path() / "a");
  EXPECT_TRUE(WaitFor(calls, ++seen, 2000)) << "mkdir";
  // Read again because one change may cause several calls.
  seen = calls.load();
  fs::rename(dir.Path() / "a", dir.Path() / "b");
  EXPECT_TRUE(WaitFor(calls, seen + 1, 2000)) << "rename";
  seen = calls.load();
  fs::remove(dir.Path() / "b");
  EXPECT_TRUE(WaitFor(calls, seen + 1, 2000)) << "rmdir";

  w.Stop();
  EXPECT_FALSE(w.Running());
  seen = calls.load();
  fs::create_directory(dir.Path() / "c");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(calls.load(), seen);
}

}  // namespace
}  // namespace lm
