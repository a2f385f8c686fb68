#pragma once
// How many processors this process may run on: the ones its affinity mask
// allows (a taskset or a container's limit counts), at least one.

#include <sched.h>

#include <algorithm>

namespace cw {

inline int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

}  // namespace cw
