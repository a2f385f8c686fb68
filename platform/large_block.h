#pragma once
// Memory for large blocks of records: taken from the system as other
// allocations are, and marked for the system's huge pages where it offers
// them, so that filling a block of many megabytes faults in few large pages
// instead of thousands of small ones.  Blocks below kLargeBlockBytes are
// left as they are.

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <type_traits>
#include <vector>

namespace cw {

inline constexpr std::size_t kLargeBlockBytes = std::size_t{4} << 20;

// Blocks of this size or more are fresh memory from the system each time
// (the C library maps them anew and returns them when freed), so every page
// of them faults in; smaller blocks are mostly reused from the heap.
inline constexpr std::size_t kFreshBlockBytes = std::size_t{32} << 20;

// While one lives on a thread, blocks of kLargeBlockBytes or more are marked
// too (the helpers below): a read that builds hundreds of megabytes hands
// its heap back at its end, so its blocks are fresh memory as well.
class LargeBlockScope {
 public:
  LargeBlockScope() { ++Depth(); }
  ~LargeBlockScope() { --Depth(); }
  LargeBlockScope(const LargeBlockScope&) = delete;
  LargeBlockScope& operator=(const LargeBlockScope&) = delete;
  // The least block size the helpers mark on this thread now.
  static std::size_t MarkFrom() { return Depth() > 0 ? kLargeBlockBytes : kFreshBlockBytes; }

 private:
  static int& Depth() {
    thread_local int depth = 0;
    return depth;
  }
};

// The size of a huge page of the system (x86-64 and most others).
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Gives the system `advice` (madvise) over the whole pages inside
// [data, data + bytes); a refusal changes nothing.
inline void AdviseWholePages(void* data, std::size_t bytes, int advice) noexcept {
  if (!data || bytes == 0) return;
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + bytes) & ~(page - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, advice);
}

// Asks for huge pages over the whole pages inside [data, data + bytes),
// whatever its size.  The system takes a huge page only where one lies
// wholly inside the range.
inline void AdviseHugePages(void* data, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
  AdviseWholePages(data, bytes, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// Makes the whole small pages inside [data, data + bytes) present at once,
// as zero pages are (nothing is written), where the system can: one call
// instead of a page fault for each page as records fill them, which costs
// about half as much, more where every fault is dear (in some virtual
// machines).  A refusal changes nothing: the pages fault in as before.  For
// memory that will be filled soon, or it is resident for nothing.
inline void PopulatePages(void* data, std::size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
  AdviseWholePages(data, bytes, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

// As AdviseHugePages when bytes is at least kLargeBlockBytes.
inline void AdviseLargeBlock(void* data, std::size_t bytes) noexcept {
  if (bytes >= kLargeBlockBytes) AdviseHugePages(data, bytes);
}

// A block of `bytes` for records.  One of a huge page or more starts on a
// huge-page boundary, so that every whole huge page of the part marked
// with AdviseHugePages can come as one (a block at an arbitrary address
// loses up to a huge page's worth at either end to small pages).  Free it
// with FreeRecordBlock and the same size.  Memory exhaustion throws
// std::bad_alloc.
inline void* AllocateRecordBlock(std::size_t bytes) {
  if (bytes >= kHugePageBytes) return ::operator new (bytes, std::align_val_t{kHugePageBytes});
  return ::operator new(bytes);
}

inline void FreeRecordBlock(void* block, std::size_t bytes) noexcept {
  if (bytes >= kHugePageBytes) ::operator delete (block, std::align_val_t{kHugePageBytes});
  else ::operator delete(block);
}

// Gives v room for at least n elements.  When that takes a block of at
// least LargeBlockScope::MarkFrom() bytes, the whole new block is marked as
// above before the elements move into it, so that they and the elements
// appended later fault in large pages.
template <class T, class Alloc>
void ReserveLargeBlock(std::vector<T, Alloc>& v, std::size_t n) {
  if (n <= v.capacity()) return;
  if (n * sizeof(T) < LargeBlockScope::MarkFrom()) {
    v.reserve(n);
    return;
  }
  std::vector<T, Alloc> bigger(v.get_allocator());
  bigger.reserve(n);
  AdviseLargeBlock(bigger.data(), sizeof(T) * bigger.capacity());
  bigger.insert(bigger.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  v.swap(bigger);
}

// Room for one more element, growing as a vector grows (twice the size)
// through ReserveLargeBlock.
template <class T, class Alloc>
void RoomForOneMore(std::vector<T, Alloc>& v) {
  if (v.size() == v.capacity())
    ReserveLargeBlock(v, v.capacity() < 8 ? std::size_t{16} : v.capacity() * 2);
}

// A block of `bytes` (a power of two) aligned to its size, mapped on its
// own so that no header sits before it; null where the system places it
// at or beyond `limit`.  Throws std::bad_alloc when nothing can be mapped.
inline void* MapAlignedBlock(std::size_t bytes, std::uintptr_t limit) {
  const std::size_t span = 2 * bytes;
  void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto base = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t first = (base + bytes - 1) & ~(bytes - 1);
  if (first > base) ::munmap(raw, first - base);
  const std::uintptr_t tail = first + bytes;
  if (base + span > tail) ::munmap(reinterpret_cast<void*>(tail), base + span - tail);
  void* block = reinterpret_cast<void*>(first);
  if (tail > limit) {
    ::munmap(block, bytes);
    return nullptr;
  }
  return block;
}

// Gives back a block of MapAlignedBlock.
inline void UnmapAlignedBlock(void* block, std::size_t bytes) noexcept { ::munmap(block, bytes); }

// An array of n elements of a trivial type for the scratch of one step
// (their values unset).  One of kScratchMapBytes or more is mapped from the
// system on its own and handed back whole when the array ends: from the
// heap it would leave pages behind that stay resident (a worker thread's
// heap keeps its top, which the library never hands back), and the step's
// lasting blocks would be placed beside it.  Smaller ones come from the
// heap.  Memory exhaustion throws std::bad_alloc.
inline constexpr std::size_t kScratchMapBytes = std::size_t{64} << 10;

template <class T>
class ScratchArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  explicit ScratchArray(std::size_t n) : m_size(n) {
    const std::size_t bytes = Bytes();
    if (bytes >= kScratchMapBytes) {
      void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) throw std::bad_alloc();
      m_data = static_cast<T*>(p);
    } else if (bytes > 0) {
      m_data = static_cast<T*>(::operator new(bytes));
    }
  }
  ScratchArray(const ScratchArray&) = delete;
  ScratchArray& operator=(const ScratchArray&) = delete;
  ~ScratchArray() { reset(); }

  // Hands the elements back now; the array is empty after.
  void reset() noexcept {
    if (m_data) {
      if (Bytes() >= kScratchMapBytes) ::munmap(m_data, Bytes());
      else ::operator delete(m_data);
    }
    m_data = nullptr;
    m_size = 0;
  }

  std::size_t size() const { return m_size; }
  T* data() { return m_data; }
  T& operator[](std::size_t i) { return m_data[i]; }
  const T& operator[](std::size_t i) const { return m_data[i]; }

 private:
  std::size_t Bytes() const { return m_size * sizeof(T); }

  T* m_data = nullptr;
  std::size_t m_size = 0;
};

// Hands the free pages inside the heap back to the system.  The C library
// keeps the memory of freed small blocks for reuse; after a step that
// allocated and freed hundreds of megabytes of scratch (a read, an index
// build) it stays resident, and counts in the process's peak once the next
// step allocates beside it.
inline void ReturnFreeHeapPages() noexcept {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace cw
