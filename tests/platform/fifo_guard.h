#pragma once
// Runs a call that opens a FIFO which nobody writes to.  Should the call
// block in the open, a writer comes along after a second and lets it go on
// again and again until the call returns (so a fault fails the test rather
// than hanging it); Blocked() then tells.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace cw_test {

class FifoGuard {
 public:
  explicit FifoGuard(std::filesystem::path fifo) : fifo_(std::move(fifo)) {}

  void Run(const std::function<void()>& call) {
    std::thread rescuer([this] {
      std::unique_lock<std::mutex> lock(m_);
      if (cv_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) return;
      // Only a reader waiting in its open lets a non-blocking writer open;
      // keep letting readers go until the call is over.
      while (!cv_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; })) {
        const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          blocked_ = true;
          ::close(fd);
        }
      }
    });
    call();
    {
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    rescuer.join();
  }
  bool Blocked() const { return blocked_; }

 private:
  std::filesystem::path fifo_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  bool blocked_ = false;
};

}  // namespace cw_test
