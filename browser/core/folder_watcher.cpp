/*
 * Reports sub-folder changes through a callback on a private thread. Start opens an inotify queue
 * and an eventfd and launches the loop that polls both; Watch adds to that queue and so fails
 * before Start. Stop signals the eventfd and joins the thread before closing the descriptors the
 * loop uses.
 */
#include "browser/core/folder_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace lm {

bool FolderWatcher::Start(std::function<void()> changed) {
  if (thread_.joinable()) return true;
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) return false;
  stop_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (stop_ < 0) {
    close(inotify_);
    inotify_ = -1;
    return false;
  }
  // Set before the thread exists, because Run reads it without a lock.
  changed_ = std::move(changed);
  thread_ = std::thread([this] { Run(); });
  return true;
}

bool FolderWatcher::Watch(const std::string& folder) {
  if (inotify_ < 0) return false;
  const uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
  return inotify_add_watch(inotify_, folder.c_str(), mask) >= 0;
}

void FolderWatcher::Stop() {
  if (thread_.joinable()) {
    uint64_t one = 1;
    ssize_t w = write(stop_, &one, sizeof one);
    (void)w;
    thread_.join();
  }
  if (inotify_ >= 0) close(inotify_);
  if (stop_ >= 0) close(stop_);
  inotify_ = stop_ = -1;
}

void FolderWatcher::Run() {
  alignas(inotify_event) char buf[16 * 1024];
  for (;;) {
    pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
    int r = poll(fds, 2, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) {
      if (fds[0].revents) return;
      continue;
    }
    bool folderEvent = false;
    for (;;) {
      // The queue is emptied before reporting, so a burst of events read together gives one
      // callback.
      ssize_t n = read(inotify_, buf, sizeof buf);
      if (n <= 0) break;
      for (char* p = buf; p < buf + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        if (e->mask & IN_ISDIR) folderEvent = true;
        // Records vary in length: e->len counts the name bytes behind the fixed part.
        p += sizeof(inotify_event) + e->len;
      }
    }
    if (folderEvent && changed_) changed_();
  }
}

}  // namespace lm
