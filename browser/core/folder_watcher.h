#pragma once
// Watches folders for sub-folders that appear, vanish or are renamed, on a
// thread of its own.  Only folder events count: a new file reports nothing.
// The callback runs on the watcher's thread; it must only hand the news on
// (a queued call), never touch widgets.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace lm {

class FolderWatcher {
 public:
  FolderWatcher() = default;
  ~FolderWatcher() { Stop(); }
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  // Starts the thread; false when the system gives no watch.
  bool Start(std::function<void()> changed);
  // Adds a folder (not its sub-folders) to the watched set.
  bool Watch(const std::string& folder);
  // Ends the thread and waits for it.
  void Stop();
  bool Running() const { return thread_.joinable(); }

 private:
  void Run();
  int inotify_ = -1;
  int stop_ = -1;
  std::thread thread_;
  std::function<void()> changed_;
};

}  // namespace lm
