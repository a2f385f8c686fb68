// One figure of the goal table that scripts/bench.sh prints: a benchmark
// measuring a row records its figure, and the last figure recorded for
// each row is printed on stdout when the program ends, one line a row:
//   GOAL-ROW|<row key>|<figure>
// Google Benchmark calls a benchmark function more than once (a trial run
// first), so the figure is recorded, not printed, from inside it.
#pragma once

#include <time.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace cw::goal_row {

class Rows {
 public:
  ~Rows() {
    for (const auto& [key, figure] : rows_) std::printf("GOAL-ROW|%s|%s\n", key.c_str(), figure.c_str());
    std::fflush(stdout);
  }
  void Set(const std::string& key, const std::string& figure) { rows_[key] = figure; }

 private:
  std::map<std::string, std::string> rows_;
};

inline void Record(const std::string& key, const std::string& figure) {
  static Rows rows;
  rows.Set(key, figure);
}

// The wall and CPU time of the process from its construction on.
class Clock {
 public:
  Clock() : wall_(std::chrono::steady_clock::now()), cpu_(ProcessCpu()) {}
  double WallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
  }
  double CpuSeconds() const { return ProcessCpu() - cpu_; }

  static double ProcessCpu() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  }

 private:
  std::chrono::steady_clock::time_point wall_;
  double cpu_;
};

// "310.2 ms CPU, 330.5 ms wall": under a second in ms, else in s.
inline std::string Seconds(double s) {
  char buf[32];
  if (s < 1.0) std::snprintf(buf, sizeof buf, "%.1f ms", s * 1e3);
  else std::snprintf(buf, sizeof buf, "%.2f s", s);
  return buf;
}

inline std::string CpuWall(double cpu, double wall) {
  return Seconds(cpu) + " CPU, " + Seconds(wall) + " wall";
}

}  // namespace cw::goal_row
