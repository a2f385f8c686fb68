#pragma once
// One record store of the document: the records of one kind in slots whose
// index is the record's identity, with the live count of the last used-item
// pass and the used count that loops run to.
//
// Records live in contiguous blocks of equal size (a power of two records
// each): appending never moves the records already stored (references
// handed out stay valid), costs amortised O(1) and allocates once per block,
// not per record.  The block size is fixed when the first block is made:
// Reserve on an empty store sizes it from the count to come (a reader that
// knows the count gets one block), otherwise blocks of about 16 kB.  Blocks
// of a huge page or more start on a huge-page boundary and ask for the
// system's huge pages over the part the reserved count will fill, never
// beyond it: a huge page is taken whole at its first touch, so one past the
// last record would hold up to 2 MB that no record uses.  The rest of that
// part, in small pages, is made present when the block is made.  Only the
// remove operations and the hatch draw-order swaps move records.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/large_block.h"

namespace tv {

template <class T>
class CFigStore {
  template <bool Const>
  class Iter;

 public:
  using value_type = T;
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  int live = 0;  // live records counted by the last used-item pass
  int used = 0;  // slots in use; loops run over 0 .. used - 1

  CFigStore() = default;
  CFigStore(const CFigStore& other) {
    Reserve(other.Size());
    for (const T& rec : other) Append(rec);
    live = other.live;
    used = other.used;
  }
  CFigStore(CFigStore&& other) noexcept { Steal(other); }
  CFigStore& operator=(const CFigStore& other) {
    if (this != &other) {
      CFigStore copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  CFigStore& operator=(CFigStore&& other) noexcept {
    if (this != &other) {
      Release();
      Steal(other);
    }
    return *this;
  }
  ~CFigStore() { Release(); }

  int Size() const { return m_size; }
  // The number of slots a loop may visit: the used count, never beyond the
  // array.
  int Count() const { return used < Size() ? (used < 0 ? 0 : used) : Size(); }
  bool Has(int index) const { return index >= 0 && index < Size(); }

  // Makes room for n records in all (the block size when the store has no
  // block yet).  Records are only made by Append; memory is taken as the
  // blocks fill.  The count also bounds the huge pages of the blocks made
  // from here on.
  void Reserve(int n) {
    if (n <= 0) return;
    if (n > m_expect) m_expect = n;
    if (m_blocks.empty()) {
      const std::size_t want = std::bit_ceil(static_cast<std::size_t>(n));
      m_shift = std::max(DefaultShift(), std::countr_zero(want));
    }
    const std::size_t blocks = (static_cast<std::size_t>(n) + Mask()) >> m_shift;
    if (blocks > m_blocks.capacity()) m_blocks.reserve(blocks);
  }

  // The room the reserved count expects from the next record on, up to the
  // end of the block that record goes to (the block is made now when it is
  // not there yet; no record is made): its address and size in bytes, or
  // {null, 0} when no more records are expected.  For a helper that brings
  // those pages in while the records are being made.  Memory exhaustion
  // propagates (std::bad_alloc).
  std::pair<void*, std::size_t> RoomAhead() {
    const auto expect = static_cast<std::size_t>(m_expect);
    const auto i = static_cast<std::size_t>(m_size);
    if (expect <= i) return {nullptr, 0};
    T* const slot = NextSlot();
    const std::size_t inBlock = (std::size_t{1} << m_shift) - (i & Mask());
    return {slot, sizeof(T) * std::min(expect - i, inBlock)};
  }

  // The record at index; an index outside the array throws
  // std::invalid_argument.
  T& At(int index) {
    if (!Has(index)) ThrowIndex(index);
    return Slot(index);
  }
  const T& At(int index) const {
    if (!Has(index)) ThrowIndex(index);
    return Slot(index);
  }
  // The record at index, or null outside the array.
  T* Find(int index) { return Has(index) ? &Slot(index) : nullptr; }
  const T* Find(int index) const { return Has(index) ? &Slot(index) : nullptr; }
  iterator begin() { return {this, 0}; }
  iterator end() { return {this, m_size}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, m_size}; }
  T& operator[](int index) { return Slot(index); }
  const T& operator[](int index) const { return Slot(index); }

  // Puts the record at the end; the used count becomes the new size.
  // Returns the new index.  Memory exhaustion propagates (std::bad_alloc)
  // and leaves the store unchanged.
  int Append(T&& rec) {
    ::new (static_cast<void*>(NextSlot())) T(std::move(rec));
    return Grown();
  }
  int Append(const T& rec) {
    ::new (static_cast<void*>(NextSlot())) T(rec);
    return Grown();
  }
  // Makes a record in place from args (value-initialised without any);
  // otherwise as Append.
  template <class... Args>
  int Emplace(Args&&... args) {
    ::new (static_cast<void*>(NextSlot())) T(std::forward<Args>(args)...);
    return Grown();
  }

  // Frees every record; used count 0 (the live count stays).
  void Clear() {
    Release();
    used = 0;
  }
  // Frees the records from index n on; used count = the new size.
  void Truncate(int n) {
    if (n < 0) n = 0;
    while (m_size > n) Slot(--m_size).~T();
    FreeSpareBlocks();
    used = Size();
  }
  // Frees the records first .. end - 1 (clamped to the array); the later
  // ones move down.  Used count = the new size.
  void Erase(int first, int end) {
    if (first < 0) first = 0;
    if (end > Size()) end = Size();
    if (first < end) {
      int to = first;
      for (int from = end; from < m_size; ++from, ++to) Slot(to) = std::move(Slot(from));
      Truncate(to);
    }
    used = Size();
  }
  void Sync() { used = Size(); }
  void Swap(int a, int b) { std::swap(At(a), At(b)); }

 private:
  template <bool Const>
  class Iter {
   public:
    using Store = std::conditional_t<Const, const CFigStore, CFigStore>;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const T*, T*>;
    using reference = std::conditional_t<Const, const T&, T&>;

    Iter() = default;
    Iter(Store* store, int index) : m_store(store), m_index(index) {}
    operator Iter<true>() const requires(!Const) { return {m_store, m_index}; }

    reference operator*() const { return m_store->Slot(m_index); }
    pointer operator->() const { return &m_store->Slot(m_index); }
    reference operator[](difference_type n) const {
      return m_store->Slot(m_index + static_cast<int>(n));
    }
    Iter& operator++() {
      ++m_index;
      return *this;
    }
    Iter operator++(int) { return {m_store, m_index++}; }
    Iter& operator--() {
      --m_index;
      return *this;
    }
    Iter operator--(int) { return {m_store, m_index--}; }
    Iter& operator+=(difference_type n) {
      m_index += static_cast<int>(n);
      return *this;
    }
    Iter& operator-=(difference_type n) {
      m_index -= static_cast<int>(n);
      return *this;
    }
    friend Iter operator+(Iter it, difference_type n) { return it += n; }
    friend Iter operator+(difference_type n, Iter it) { return it += n; }
    friend Iter operator-(Iter it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iter& a, const Iter& b) {
      return static_cast<difference_type>(a.m_index) - b.m_index;
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.m_index == b.m_index; }
    friend auto operator<=>(const Iter& a, const Iter& b) { return a.m_index <=> b.m_index; }

   private:
    Store* m_store = nullptr;
    int m_index = 0;
  };

  // Blocks of about 16 kB, at least 16 records.
  static int DefaultShift() {
    constexpr std::size_t per = std::max<std::size_t>(16, (16 * 1024) / sizeof(T));
    return std::countr_zero(std::bit_floor(per));
  }
  std::size_t Mask() const { return (std::size_t{1} << m_shift) - 1; }
  std::size_t BlockBytes() const { return sizeof(T) << m_shift; }
  // Below this the expected records' pages are left to fault in as they
  // fill: a few faults cost less than the call.
  static constexpr std::size_t kPopulateFrom = std::size_t{64} << 10;

  T& Slot(int index) {
    const auto i = static_cast<std::size_t>(index);
    return m_blocks[i >> m_shift][i & Mask()];
  }
  const T& Slot(int index) const {
    const auto i = static_cast<std::size_t>(index);
    return m_blocks[i >> m_shift][i & Mask()];
  }

  // Storage for the record at index m_size (a new block when the last one
  // is full).
  T* NextSlot() {
    if (m_blocks.empty() && m_shift == 0) m_shift = DefaultShift();
    const auto i = static_cast<std::size_t>(m_size);
    const std::size_t block = i >> m_shift;
    if (block == m_blocks.size()) {
      if (m_blocks.size() == m_blocks.capacity()) m_blocks.reserve(m_blocks.size() * 2 + 1);
      T* room = static_cast<T*>(cw::AllocateRecordBlock(BlockBytes()));
      const std::size_t expected = sizeof(T) * ExpectedInBlock(block);
      // The part the reserved records fill that no whole huge page covers
      // is made present in one go.
      std::size_t small = expected;
      if (expected >= cw::kHugePageBytes) {
        cw::AdviseHugePages(room, expected);
        small = expected % cw::kHugePageBytes;  // the block starts on a huge page
      }
      if (small >= kPopulateFrom)
        cw::PopulatePages(reinterpret_cast<char*>(room) + (expected - small), small);
      m_blocks.push_back(room);
    }
    return m_blocks[block] + (i & Mask());
  }
  // The records of block `block` the reserved count expects (0 .. block
  // size).
  std::size_t ExpectedInBlock(std::size_t block) const {
    const std::size_t first = block << m_shift;
    const auto expect = static_cast<std::size_t>(m_expect);
    return expect > first ? std::min(expect - first, std::size_t{1} << m_shift) : 0;
  }
  int Grown() {
    used = ++m_size;
    return used - 1;
  }

  // Frees the blocks no record uses any more.
  void FreeSpareBlocks() {
    const std::size_t keep = (static_cast<std::size_t>(m_size) + Mask()) >> m_shift;
    while (m_blocks.size() > keep) {
      cw::FreeRecordBlock(m_blocks.back(), BlockBytes());
      m_blocks.pop_back();
    }
  }
  void Release() {
    while (m_size > 0) Slot(--m_size).~T();
    FreeSpareBlocks();
    std::vector<T*>().swap(m_blocks);
    m_shift = 0;
    m_expect = 0;
  }
  void Steal(CFigStore& other) {
    live = other.live;
    used = other.used;
    m_blocks = std::move(other.m_blocks);
    m_size = other.m_size;
    m_shift = other.m_shift;
    m_expect = other.m_expect;
    other.m_blocks.clear();
    other.m_size = 0;
    other.m_shift = 0;
    other.m_expect = 0;
    other.used = 0;
  }

  [[noreturn]] static void ThrowIndex(int index) {
    throw std::invalid_argument("record index out of range: " + std::to_string(index));
  }

  std::vector<T*> m_blocks;  // each holds 1 << m_shift records' room
  int m_size = 0;  // records made
  int m_shift = 0;  // log2 of the block size; 0 until the first block or reserve
  int m_expect = 0;  // the largest count reserved; huge pages end there
};

}  // namespace tv
