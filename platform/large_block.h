#pragma once
// Memory for large blocks of records: taken from the system as other
// allocations are, and marked for the system's huge pages where it offers
// them, so that filling a block of many megabytes faults in few large pages
// instead of thousands of small ones.  Blocks below kLargeBlockBytes are
// left as they are.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace cw {

inline constexpr std::size_t kLargeBlockBytes = std::size_t{4} << 20;

// Asks for huge pages over the whole pages inside [data, data + bytes)
// when bytes is at least kLargeBlockBytes; a refusal changes nothing.
inline void AdviseLargeBlock(void* data, std::size_t bytes) noexcept {
  if (!data || bytes < kLargeBlockBytes) return;
#ifdef MADV_HUGEPAGE
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + bytes) & ~(page - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace cw
