#pragma once
// Entity records of a drawing: the kind bits, the common head and the
// geometric records (line, polyline, circle/arc, ellipse, point marker,
// text, hatch with its outline elements, curve), and the line-type
// definition of the document's line-type table.
//
// The records keep their fields in the order and with the types of their
// file images; owned arrays and strings are held by value (std::vector,
// FigString), so copying a record copies what it owns and nothing is ever
// freed twice.  A heap string slot that may be null is a FigString
// (fig_string.h): its null state is the null pointer, an empty string is
// the empty text.  Texts are CP932 byte strings.
//
// Count fields are kept next to their arrays as the records carry them.
// Records read from files may hold counts that disagree with their arrays;
// every operation in record_ops.h uses only the elements both agree on
// (FigArrayCount).
//
// Every member has a default value, so a default-constructed record is fully
// defined (all numbers 0, no arrays, no strings); the FigInit... functions of
// record_ops.h set the documented initial values on top of that.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cad/model/fig_string.h"
#include "common/geometry/geo.h"
#include "platform/large_block.h"

// ---- Entity kind bits ---------------------------------------------------------
inline constexpr std::int32_t FIG_LINE = 4;
inline constexpr std::int32_t FIG_POLYLINE = 8;
inline constexpr std::int32_t FIG_CIRCLE = 16;
inline constexpr std::int32_t FIG_ELLIPSE = 32;
inline constexpr std::int32_t FIG_POINT = 64;
inline constexpr std::int32_t FIG_TEXT = 128;
inline constexpr std::int32_t FIG_DIM = 0x1000;
inline constexpr std::int32_t FIG_ANGDIM = 0x2000;
inline constexpr std::int32_t FIG_LEADER = 0x4000;
inline constexpr std::int32_t FIG_BALLOON = 0x8000;
inline constexpr std::int32_t FIG_HATCH = 0x10000;
inline constexpr std::int32_t FIG_CURVE = 0x20000;
// Values used only by undo records and state lookups; never an entity's kind.
inline constexpr std::int32_t FIG_TEXTFORMAT = 256;
inline constexpr std::int32_t FIG_GROUP = 0x40000;
inline constexpr std::int32_t FIG_PART = 0x80000;

// The twelve entity kinds together (258300).
inline constexpr std::int32_t FIG_ALL_KINDS = FIG_LINE | FIG_POLYLINE | FIG_CIRCLE | FIG_ELLIPSE |
                                              FIG_POINT | FIG_TEXT | FIG_DIM | FIG_ANGDIM |
                                              FIG_LEADER | FIG_BALLOON | FIG_HATCH | FIG_CURVE;
static_assert(FIG_ALL_KINDS == 258300);

// An owned byte array in the room of one pointer, for per-point flags that
// records almost never carry (a stretch keeps its own): no block while
// empty, else one block holding the size and the bytes.  Copying copies the
// bytes.  Offers the parts of std::vector's interface its users need.
class FigFlags {
 public:
  using value_type = std::uint8_t;

  FigFlags() = default;
  FigFlags(std::initializer_list<std::uint8_t> v) { Assign(v.begin(), v.size()); }
  FigFlags(const FigFlags& o) { Assign(o.data(), o.size()); }
  FigFlags(FigFlags&& o) noexcept : m_block(std::exchange(o.m_block, nullptr)) {}
  FigFlags& operator=(const FigFlags& o) {
    if (this != &o) {
      FigFlags copy(o);
      swap(copy);
    }
    return *this;
  }
  FigFlags& operator=(FigFlags&& o) noexcept {
    if (this != &o) {
      clear();
      m_block = std::exchange(o.m_block, nullptr);
    }
    return *this;
  }
  FigFlags& operator=(std::initializer_list<std::uint8_t> v) {
    FigFlags copy(v);
    swap(copy);
    return *this;
  }
  ~FigFlags() { clear(); }

  std::size_t size() const {
    std::size_t n = 0;
    if (m_block) std::memcpy(&n, m_block, sizeof n);
    return n;
  }
  bool empty() const { return m_block == nullptr; }
  std::uint8_t* data() { return m_block ? m_block + kHead : nullptr; }
  const std::uint8_t* data() const { return m_block ? m_block + kHead : nullptr; }
  std::uint8_t& operator[](std::size_t i) { return data()[i]; }
  const std::uint8_t& operator[](std::size_t i) const { return data()[i]; }
  std::uint8_t* begin() { return data(); }
  std::uint8_t* end() { return data() + size(); }
  const std::uint8_t* begin() const { return data(); }
  const std::uint8_t* end() const { return data() + size(); }

  void clear() noexcept {
    delete[] m_block;
    m_block = nullptr;
  }
  void shrink_to_fit() {}
  // n bytes: the first min(n, size) kept, the rest v.
  void resize(std::size_t n, std::uint8_t v = 0) {
    if (n == size()) return;
    FigFlags grown;
    grown.Assign(nullptr, n);
    const std::size_t keep = std::min(n, size());
    if (keep) std::memcpy(grown.data(), data(), keep);
    if (n > keep) std::memset(grown.data() + keep, v, n - keep);
    swap(grown);
  }
  void assign(std::size_t n, std::uint8_t v) {
    clear();
    resize(n, v);
  }
  void swap(FigFlags& o) noexcept { std::swap(m_block, o.m_block); }
  friend bool operator==(const FigFlags& a, const FigFlags& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
  }

 private:
  static constexpr std::size_t kHead = sizeof(std::size_t);
  // n bytes copied from p (zeros when p is null); none frees the block.
  void Assign(const std::uint8_t* p, std::size_t n) {
    std::uint8_t* block = nullptr;
    if (n) {
      block = new std::uint8_t[kHead + n];
      std::memcpy(block, &n, sizeof n);
      if (p) std::memcpy(block + kHead, p, n);
      else std::memset(block + kHead, 0, n);
    }
    clear();
    m_block = block;
  }

  std::uint8_t* m_block = nullptr;  // size, then the bytes; null when empty
};

// Shared room for the points of many polylines read together (a reader
// takes it for one file): blocks of kBlockBytes, each aligned to its size,
// from which point arrays take their points in place of a heap block of
// their own (FigPoints::ResizeFrom).  A block is freed when the last array
// holding points in it lets them go and the pool is done with it; each
// array uses only its own points, so the arrays stay independent values.
// A pool is used by one thread at a time; the arrays of its blocks may be
// dropped on any thread.
class FigPointPool {
 public:
  static constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
  // The most points one array takes from a pool (more get a block of
  // their own).
  static constexpr std::size_t kMaxPoints = 0xFFFF;

  FigPointPool() = default;
  FigPointPool(const FigPointPool&) = delete;
  FigPointPool& operator=(const FigPointPool&) = delete;
  ~FigPointPool() {
    if (m_block) Drop(m_block);
  }

  // Room for n points (1 .. kMaxPoints) in the current block or a new one;
  // the block counts one more holder.  Null when the pool cannot serve
  // (see FigPoints::ResizeFrom).  Memory exhaustion throws std::bad_alloc.
  tagBPOINT* Take(std::size_t n) {
    if (n == 0 || n > kMaxPoints || n * sizeof(tagBPOINT) > kBlockBytes - sizeof(Head)) return nullptr;
    if (m_refused) return nullptr;
    const std::size_t bytes = n * sizeof(tagBPOINT);
    if (!m_block || kBlockBytes - m_used < bytes) {
      Head* block = NewBlock();
      if (!block) {
        m_refused = true;
        return nullptr;
      }
      if (m_block) Drop(m_block);
      m_block = block;
      m_used = sizeof(Head);
    }
    auto* at = reinterpret_cast<tagBPOINT*>(reinterpret_cast<std::uint8_t*>(m_block) + m_used);
    m_used += bytes;
    m_block->holders.fetch_add(1, std::memory_order_relaxed);
    return at;
  }

  // Lets go of the points at p (taken from a pool's block).
  static void Release(const tagBPOINT* p) noexcept {
    Drop(reinterpret_cast<Head*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlockBytes - 1)));
  }

  // Whether p lies below the addresses that an array's word keeps beside
  // its count (see FigPoints).
  static constexpr std::uintptr_t kAddressLimit = std::uintptr_t{1} << 47;

 private:
  struct alignas(16) Head {
    std::atomic<std::size_t> holders;  // the arrays with points here, and the pool while it fills it
  };
  static_assert(sizeof(Head) == 16 && alignof(tagBPOINT) <= 16);

  static void Drop(Head* block) noexcept {
    if (block->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      block->~Head();
      cw::UnmapAlignedBlock(block, kBlockBytes);
    }
  }
  // A block aligned to its size, mapped directly (an aligned heap block
  // would touch a page before it for its header); null where the system
  // places it beyond kAddressLimit.
  static Head* NewBlock() {
    if constexpr (sizeof(std::uintptr_t) < 8) {
      return nullptr;
    } else {
      void* block = cw::MapAlignedBlock(kBlockBytes, kAddressLimit);
      if (!block) return nullptr;
      // The pool's own hold, dropped when it moves on to the next block.
      return ::new (block) Head{{1}};
    }
  }

  Head* m_block = nullptr;  // the block being filled
  std::size_t m_used = 0;  // its bytes taken, its head included
  bool m_refused = false;  // no block to be had where the arrays can point
};

// An owned point array in the room of one pointer, for the points of
// polylines: no block while empty, else either one heap block holding the
// size, the capacity and the points, or points taken from a FigPointPool
// (a reader's), their count kept in the top bits of the word beside their
// address (such points fill their room: the capacity is the size, and the
// array moves into a heap block of its own when it grows).  Copying copies
// the points (exactly as many as there are) into a heap block.  Offers the
// parts of std::vector's interface its users need, with plain pointers as
// iterators, and converts to and from a vector.
class FigPoints {
 public:
  using value_type = tagBPOINT;
  using size_type = std::size_t;
  using iterator = tagBPOINT*;
  using const_iterator = const tagBPOINT*;
  using reference = tagBPOINT&;
  using const_reference = const tagBPOINT&;

  FigPoints() = default;
  FigPoints(std::initializer_list<tagBPOINT> v) { Assign(v.begin(), v.size()); }
  FigPoints(const std::vector<tagBPOINT>& v) { Assign(v.data(), v.size()); }
  template <class It>
  FigPoints(It first, It last) {
    assign(first, last);
  }
  FigPoints(const FigPoints& o) { Assign(o.data(), o.size()); }
  FigPoints(FigPoints&& o) noexcept : m_word(std::exchange(o.m_word, 0)) {}
  FigPoints& operator=(const FigPoints& o) {
    if (this != &o) {
      FigPoints copy(o);
      swap(copy);
    }
    return *this;
  }
  FigPoints& operator=(FigPoints&& o) noexcept {
    if (this != &o) {
      clear();
      m_word = std::exchange(o.m_word, 0);
    }
    return *this;
  }
  FigPoints& operator=(const std::vector<tagBPOINT>& v) {
    FigPoints copy(v);
    swap(copy);
    return *this;
  }
  FigPoints& operator=(std::initializer_list<tagBPOINT> v) {
    FigPoints copy(v);
    swap(copy);
    return *this;
  }
  ~FigPoints() { clear(); }

  operator std::vector<tagBPOINT>() const { return {begin(), end()}; }

  std::size_t size() const {
    if (Pooled()) return static_cast<std::size_t>(m_word >> kCountShift);
    return m_word ? Own()->size : 0;
  }
  std::size_t capacity() const {
    if (Pooled()) return size();
    return m_word ? Own()->capacity : 0;
  }
  bool empty() const { return size() == 0; }
  // Whether the points lie in a pool's block (for memory figures).
  bool InPool() const { return Pooled(); }
  tagBPOINT* data() { return Data(); }
  const tagBPOINT* data() const { return Data(); }
  tagBPOINT& operator[](std::size_t i) { return data()[i]; }
  const tagBPOINT& operator[](std::size_t i) const { return data()[i]; }
  tagBPOINT& front() { return data()[0]; }
  const tagBPOINT& front() const { return data()[0]; }
  tagBPOINT& back() { return data()[size() - 1]; }
  const tagBPOINT& back() const { return data()[size() - 1]; }
  tagBPOINT* begin() { return data(); }
  tagBPOINT* end() { return data() + size(); }
  const tagBPOINT* begin() const { return data(); }
  const tagBPOINT* end() const { return data() + size(); }
  const tagBPOINT* cbegin() const { return begin(); }
  const tagBPOINT* cend() const { return end(); }

  void clear() noexcept {
    if (Pooled()) FigPointPool::Release(PoolData());
    else ::operator delete(Own());
    m_word = 0;
  }
  void shrink_to_fit() {
    if (capacity() != size()) {
      FigPoints copy(*this);
      swap(copy);
    }
    if (empty()) clear();
  }
  void reserve(std::size_t n) {
    if (n > capacity()) Regrow(n);
  }
  // n points: the first min(n, size) kept, the rest v.
  void resize(std::size_t n, const tagBPOINT& v = tagBPOINT{0, 0}) {
    const std::size_t old = size();
    if (n > capacity()) Regrow(n);
    for (std::size_t i = old; i < n; ++i) data()[i] = v;
    if (m_word) SetSize(n);
  }
  // n points (0, 0) in place of these, taken from pool when it serves
  // them, else in a heap block as resize gives them.
  void ResizeFrom(FigPointPool& pool, std::size_t n) {
    tagBPOINT* room = pool.Take(n);
    if (!room) {
      FigPoints out;
      out.resize(n);
      swap(out);
      return;
    }
    std::memset(static_cast<void*>(room), 0, n * sizeof(tagBPOINT));
    clear();
    m_word = reinterpret_cast<std::uintptr_t>(room) | kPooledBit |
             static_cast<std::uintptr_t>(n) << kCountShift;
  }
  void assign(std::size_t n, const tagBPOINT& v) {
    FigPoints out;
    out.resize(n, v);
    swap(out);
  }
  template <class It>
  void assign(It first, It last) {
    FigPoints out;
    out.reserve(static_cast<std::size_t>(std::distance(first, last)));
    for (; first != last; ++first) out.push_back(*first);
    swap(out);
  }
  void assign(std::initializer_list<tagBPOINT> v) { *this = v; }
  void push_back(const tagBPOINT& p) {
    const std::size_t n = size();
    if (n == capacity()) {
      const tagBPOINT keep = p;  // p may be one of the points
      Regrow(std::max<std::size_t>(4, capacity() * 2));
      data()[n] = keep;
    } else {
      data()[n] = p;
    }
    SetSize(n + 1);
  }
  template <class... A>
  tagBPOINT& emplace_back(A&&... a) {
    push_back(tagBPOINT{std::forward<A>(a)...});
    return back();
  }
  void pop_back() { SetSize(size() - 1); }
  tagBPOINT* insert(const tagBPOINT* pos, const tagBPOINT& p) { return insert(pos, &p, &p + 1); }
  tagBPOINT* insert(const tagBPOINT* pos, std::initializer_list<tagBPOINT> v) {
    return insert(pos, v.begin(), v.end());
  }
  template <class It>
  tagBPOINT* insert(const tagBPOINT* pos, It first, It last) {
    const std::size_t at = static_cast<std::size_t>(pos - begin());
    std::vector<tagBPOINT> mid(first, last);
    FigPoints out;
    out.reserve(size() + mid.size());
    for (std::size_t i = 0; i < at; ++i) out.push_back(data()[i]);
    for (const tagBPOINT& p : mid) out.push_back(p);
    for (std::size_t i = at; i < size(); ++i) out.push_back(data()[i]);
    swap(out);
    return begin() + at;
  }
  tagBPOINT* erase(const tagBPOINT* pos) { return erase(pos, pos + 1); }
  tagBPOINT* erase(const tagBPOINT* first, const tagBPOINT* last) {
    const std::size_t a = static_cast<std::size_t>(first - begin());
    const std::size_t b = static_cast<std::size_t>(last - begin());
    if (a < b) {
      const std::size_t n = size();
      std::memmove(data() + a, data() + b, (n - b) * sizeof(tagBPOINT));
      SetSize(n - (b - a));
    }
    return begin() + a;
  }
  void swap(FigPoints& o) noexcept { std::swap(m_word, o.m_word); }
  friend bool operator==(const FigPoints& a, const FigPoints& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
  }

 private:
  struct Block {
    std::uint32_t size;
    std::uint32_t capacity;
  };
  static_assert(sizeof(Block) == 8 && alignof(tagBPOINT) <= 8);
  // The word of points in a pool: the address (below
  // FigPointPool::kAddressLimit, even), the low bit set, the count above
  // kCountShift.
  static constexpr std::uintptr_t kPooledBit = 1;
  static constexpr int kCountShift = 48;
  static constexpr std::uintptr_t kAddressBits = (std::uintptr_t{1} << kCountShift) - 2;
  static_assert(FigPointPool::kMaxPoints < (std::uintptr_t{1} << (64 - kCountShift)));
  static_assert(FigPointPool::kAddressLimit <= (std::uintptr_t{1} << kCountShift));

  bool Pooled() const { return (m_word & kPooledBit) != 0; }
  Block* Own() const { return reinterpret_cast<Block*>(m_word); }
  tagBPOINT* PoolData() const { return reinterpret_cast<tagBPOINT*>(m_word & kAddressBits); }
  tagBPOINT* Data() const {
    if (Pooled()) return PoolData();
    return m_word ? Points(Own()) : nullptr;
  }
  // The count, within the room there is (a block is there).
  void SetSize(std::size_t n) {
    if (Pooled()) m_word = (m_word & (kAddressBits | kPooledBit)) |
                           static_cast<std::uintptr_t>(n) << kCountShift;
    else Own()->size = static_cast<std::uint32_t>(n);
  }
  static tagBPOINT* Points(Block* b) { return reinterpret_cast<tagBPOINT*>(b + 1); }
  static Block* NewBlock(std::size_t cap) {
    if (cap > 0xffffffffu) throw std::length_error("too many points");
    auto* b = static_cast<Block*>(::operator new(sizeof(Block) + cap * sizeof(tagBPOINT)));
    b->size = 0;
    b->capacity = static_cast<std::uint32_t>(cap);
    return b;
  }
  // n points copied from p; none frees the block.
  void Assign(const tagBPOINT* p, std::size_t n) {
    Block* block = nullptr;
    if (n) {
      block = NewBlock(n);
      std::memcpy(Points(block), p, n * sizeof(tagBPOINT));
      block->size = static_cast<std::uint32_t>(n);
    }
    clear();
    m_word = reinterpret_cast<std::uintptr_t>(block);
  }
  // Room for cap points in a heap block, the points kept.
  void Regrow(std::size_t cap) {
    Block* block = NewBlock(cap);
    const std::size_t n = size();
    if (n) std::memcpy(Points(block), data(), n * sizeof(tagBPOINT));
    block->size = static_cast<std::uint32_t>(n);
    clear();
    m_word = reinterpret_cast<std::uintptr_t>(block);
  }

  // Null when empty; a heap block (its size and capacity, then the
  // points); or points in a pool, as above.
  std::uintptr_t m_word = 0;
};

// ---- Heads --------------------------------------------------------------------

// The 14-byte head of texts and point markers: no line type, no width.
struct tagFIGHEADS {
  std::int32_t state = 0;  // 1 live; negative deleted (-1 is written); >= 0 counts as live
  std::int32_t subfig = 0;  // partial-drawing index; -1 after FigInitHead
  std::int32_t link = 0;  // 0 none; n >= 1 group number n; n <= -1 part number -n
  std::uint8_t layer = 0;  // layer group * 16 + layer within the group
  std::uint8_t color = 0;  // index into the colour table
};

// The 16-byte head of every other entity.
struct tagFIGHEAD : tagFIGHEADS {
  std::uint8_t lineType = 0;  // index into the line-type table (0 solid)
  std::uint8_t lineWidth = 0;  // index into the line-width table
};

// ---- Geometric records ----------------------------------------------------------

// A free line.  A polyline's segments are no records of their own: they
// are read from the polyline (line_view.h).
struct tagFIGLINE {
  tagFIGHEAD head;
  tagBLINE line{};
};
static_assert(sizeof(tagFIGLINE) == 48, "a line is its head and its points");

// The segment index sits beside the count (it is no part of the file
// image) so that the record needs no padding.
struct tagFIGPOLY {
  tagFIGHEAD head;
  std::int32_t nPoints = 0;  // n >= 2
  std::int32_t firstSegment = 0;  // index of the first segment line; -1 none
  FigPoints points;  // owned
  FigFlags stretchFlags;  // one byte per point while a stretch runs; empty = null
};

struct tagFIGCIRC {
  tagFIGHEAD head;
  tagBCIRC circ{};  // sweep 360 is a full circle
};

// The five doubles after the head (centre, radius a, start, sweep) read as a
// tagBCIRC; the ellipse builders copy arcs into that place.
//
// The outline (the polyline approximation) is either held in `points` or,
// when `outlineOnDemand` is set, made from the parameters whenever it is
// read: the records in the document's stores hold no points, only their
// count.  Read it through EllipseOutline (ellipse_points.h), which serves
// both forms.
struct tagFIGELLIPSE {
  tagFIGHEAD head;
  tagBCIRC arc{};  // centre x, centre y, radius a, start, sweep (360 whole)
  double ratio = 0;  // b / a
  double tilt = 0;  // degrees, direction of the a axis
  std::int32_t nPoints = 0;  // points of the outline
  std::uint8_t outlineOnDemand = 0;  // nonzero: no points held; the parameters make them
  std::vector<tagBPOINT> points;  // a held outline, owned; empty when made on demand
};

// Marker kinds of tagFIGMARK.
inline constexpr std::uint8_t MARK_DOT = 0;
inline constexpr std::uint8_t MARK_CIRCLE = 1;
inline constexpr std::uint8_t MARK_SQUARE = 2;
inline constexpr std::uint8_t MARK_TRIANGLE = 3;
inline constexpr std::uint8_t MARK_STAR = 4;
inline constexpr std::uint8_t MARK_PLUS = 5;
inline constexpr std::uint8_t MARK_CROSS = 6;
inline constexpr std::uint8_t MARK_NONE = 7;

struct tagFIGMARK {
  tagFIGHEADS head;
  tagBPOINT pos{};
  std::uint8_t kind = 0;  // marker kind
  std::uint8_t reserved = 0;
  double size = 0;
  double angle = 0;  // degrees
  // The outline is not kept: MarkGetOutline (mark_shape.h) computes it.
};

// Text alignment bytes.
inline constexpr std::uint8_t TEXT_LEFT = 0;
inline constexpr std::uint8_t TEXT_CENTER = 6;
inline constexpr std::uint8_t TEXT_RIGHT = 2;
inline constexpr std::uint8_t TEXT_TOP = 0;
inline constexpr std::uint8_t TEXT_MIDDLE = 24;
inline constexpr std::uint8_t TEXT_BOTTOM = 8;

// The text part shared by texts, dimensions, leaders and balloons.
struct tagTEXTATTR {
  std::uint8_t format = 0;  // index into the text-format store
  std::uint8_t hAlign = 0;  // 0 left, 6 centre, 2 right
  std::uint8_t vAlign = 0;  // 0 top, 24 middle, 8 bottom
  std::uint8_t reserved = 0;  // 0 in new texts
  tagBPOINT pos{};  // the point the alignment names
  double angle = 0;  // degrees
  FigString text;  // CP932, lines separated by CR LF
  double lineSpacing = 0;  // -1 for a single-line text
  double width = 0;  // width of the widest line
};

struct tagFIGTEXT {
  tagFIGHEADS head;
  tagTEXTATTR attr;
};

inline constexpr std::uint8_t HATCH_SOLID = 8;

struct tagFIGHATCH {
  tagFIGHEAD head;
  std::uint8_t pattern = 0;  // hatch-setting number; 8 solid fill
  std::uint8_t refMode = 0;  // 0..2; 0 the first outline vertex is the reference
  tagBPOINT ref{};  // origin of the pattern
  double param1 = 0;  // first pitch value of the hatch setting
  double param2 = 0;  // second pitch value
  double angle = 0;  // degrees; 0 for a solid fill
  std::int32_t firstEdge = 0;  // first element in the hatch-outline store
  std::int32_t edgeCount = 0;  // number of consecutive elements
};

// Element kinds of tagHATCHEDGE.
inline constexpr std::uint8_t HATCHEDGE_VERTEX = 0;
inline constexpr std::uint8_t HATCHEDGE_ARC_CCW = 1;
inline constexpr std::uint8_t HATCHEDGE_ARC_CW = 2;

struct tagHATCHEDGE {
  std::int32_t state = 0;  // 1 in new elements
  std::uint8_t kind = 0;  // 0 vertex; 1 ccw arc centre; 2 cw arc centre
  std::uint8_t edge = 0;  // nonzero: an edge runs to the next element; 0 the loop ends
  std::uint8_t stretch = 0;  // nonzero while a stretch has the point in its area
  std::uint8_t reserved = 0;
  double x = 0;
  double y = 0;
};

struct tagFIGCURVE {
  tagFIGHEAD head;
  std::int32_t nControl = 0;
  std::vector<tagBPOINT> control;  // control points, owned
  FigFlags stretchFlags;  // one byte per control point; empty = null
  std::uint8_t kind = 0;  // 1 spline through the points, 2 control-point curve, 3 Bezier
  std::uint8_t closed = 0;  // nonzero: closes on its first point
  std::int32_t divisions = 0;  // steps per segment; 0 chosen by the builder
  std::int32_t nComputed = 0;
  std::vector<tagBPOINT> computed;  // the polyline standing for the curve, owned
};

// A line-type definition (not an entity); 15 in the document, type 0 solid.
inline constexpr int LINETYPE_MAX_LENGTHS = 10;
struct tagLINETYPE {
  std::int32_t count = 0;  // lengths used, 0..10
  std::int32_t reserved = 0;
  double lengths[LINETYPE_MAX_LENGTHS]{};
};

// Number of elements of an owned array that its count field may name:
// min(count, size), and 0 for a negative count.
template <class V>
inline std::size_t FigArrayCount(std::int32_t count, const V& v) {
  if (count <= 0) return 0;
  return static_cast<std::size_t>(count) < v.size() ? static_cast<std::size_t>(count) : v.size();
}
