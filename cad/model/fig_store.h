#pragma once
// One record store of the document: the records of one kind in slots whose
// index is the record's identity, with the live count of the last used-item
// pass and the used count that loops run to.
//
// Records live in a std::deque: appending never moves the records already
// stored (references handed out stay valid), costs amortised O(1) and needs
// no allocation per record.  Only the remove operations and the hatch
// draw-order swaps move records.

#include <deque>
#include <stdexcept>
#include <string>
#include <utility>

namespace tv {

template <class T>
class CFigStore {
 public:
  int live = 0;  // live records counted by the last used-item pass
  int used = 0;  // slots in use; loops run over 0 .. used - 1

  int Size() const { return static_cast<int>(m_items.size()); }
  // The number of slots a loop may visit: the used count, never beyond the
  // array.
  int Count() const { return used < Size() ? (used < 0 ? 0 : used) : Size(); }
  bool Has(int index) const { return index >= 0 && index < Size(); }

  // The record at index; an index outside the array throws
  // std::invalid_argument.
  T& At(int index) {
    if (!Has(index)) ThrowIndex(index);
    return m_items[static_cast<std::size_t>(index)];
  }
  const T& At(int index) const {
    if (!Has(index)) ThrowIndex(index);
    return m_items[static_cast<std::size_t>(index)];
  }
  // The record at index, or null outside the array.
  T* Find(int index) { return Has(index) ? &m_items[static_cast<std::size_t>(index)] : nullptr; }
  const T* Find(int index) const {
    return Has(index) ? &m_items[static_cast<std::size_t>(index)] : nullptr;
  }
  auto begin() { return m_items.begin(); }
  auto end() { return m_items.end(); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }
  T& operator[](int index) { return m_items[static_cast<std::size_t>(index)]; }
  const T& operator[](int index) const { return m_items[static_cast<std::size_t>(index)]; }

  // Puts the record at the end; the used count becomes the new size.
  // Returns the new index.  Memory exhaustion propagates (std::bad_alloc)
  // and leaves the store unchanged.
  int Append(T&& rec) {
    m_items.push_back(std::move(rec));
    used = Size();
    return used - 1;
  }
  int Append(const T& rec) {
    m_items.push_back(rec);
    used = Size();
    return used - 1;
  }

  // Frees every record; used count 0 (the live count stays).
  void Clear() {
    std::deque<T>().swap(m_items);
    used = 0;
  }
  // Frees the records from index n on; used count = the new size.
  void Truncate(int n) {
    if (n < 0) n = 0;
    if (n < Size()) m_items.erase(m_items.begin() + n, m_items.end());
    used = Size();
  }
  // Frees the records first .. end - 1 (clamped to the array); the later
  // ones move down.  Used count = the new size.
  void Erase(int first, int end) {
    if (first < 0) first = 0;
    if (end > Size()) end = Size();
    if (first < end) m_items.erase(m_items.begin() + first, m_items.begin() + end);
    used = Size();
  }
  void Sync() { used = Size(); }
  void Swap(int a, int b) { std::swap(At(a), At(b)); }

 private:
  [[noreturn]] static void ThrowIndex(int index) {
    throw std::invalid_argument("record index out of range: " + std::to_string(index));
  }
  std::deque<T> m_items;
};

}  // namespace tv
