#pragma once
// FigString: a record's owned byte string in 16 bytes, with a null state.
//
// The records hold their texts (CP932 byte strings) and names in this
// type.  It is a string slot that may be null: the null string is a null
// pointer in the file images, the empty string is an empty text.  The bytes
// are kept exactly as given, NUL bytes included, and are followed by a NUL,
// so c_str() serves the C-string readers.
//
// Layout: sixteen bytes whose last one is the tag.
//   tag 0..15   the bytes sit inline, size = 15 - tag; the byte after them
//               is NUL (for 15 bytes the tag itself is that NUL)
//   tag kHeap   bytes 0..7 a pointer to a block of size + 1 bytes (the text
//               and a NUL), bytes 8..11 the size (uint32)
//   tag kNull   no string
// The value is immutable in place: it changes only by assignment, and a
// heap block is allocated for exactly the bytes it holds.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

class FigString {
 public:
  static constexpr std::size_t kInlineMax = 15;

  FigString() noexcept { SetNull(); }
  FigString(std::nullopt_t) noexcept { SetNull(); }
  FigString(std::string_view s) { Init(s.data(), s.size()); }
  FigString(const std::string& s) { Init(s.data(), s.size()); }
  // A null pointer gives the null string.
  FigString(const char* s) {
    if (s) Init(s, std::strlen(s));
    else SetNull();
  }
  FigString(const char* p, std::size_t n) { Init(p, n); }
  // nullopt gives the null string.
  FigString(const std::optional<std::string>& s) {
    if (s) Init(s->data(), s->size());
    else SetNull();
  }
  FigString(const FigString& o) {
    if (o.IsHeap()) Init(o.HeapPtr(), o.HeapSize());
    else std::memcpy(m_raw, o.m_raw, sizeof m_raw);
  }
  FigString(FigString&& o) noexcept {
    std::memcpy(m_raw, o.m_raw, sizeof m_raw);
    o.SetNull();
  }
  ~FigString() { Release(); }

  FigString& operator=(const FigString& o) {
    if (this == &o) return *this;
    if (o.is_null()) reset();
    else assign(o.data(), o.size());
    return *this;
  }
  FigString& operator=(FigString&& o) noexcept {
    if (this != &o) {
      Release();
      std::memcpy(m_raw, o.m_raw, sizeof m_raw);
      o.SetNull();
    }
    return *this;
  }
  FigString& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  FigString& operator=(std::string_view s) { return assign(s.data(), s.size()); }
  FigString& operator=(const std::string& s) { return assign(s.data(), s.size()); }
  FigString& operator=(const char* s) {
    if (!s) reset();
    else assign(s, std::strlen(s));
    return *this;
  }
  FigString& operator=(const std::optional<std::string>& s) {
    if (!s) reset();
    else assign(s->data(), s->size());
    return *this;
  }

  // The bytes [p, p + n) (which may lie inside this string).
  FigString& assign(const char* p, std::size_t n) {
    if (n <= kInlineMax) {
      char* old = IsHeap() ? HeapPtr() : nullptr;
      char bytes[kInlineMax];
      if (n) std::memcpy(bytes, p, n);
      std::memset(m_raw, 0, sizeof m_raw);
      if (n) std::memcpy(m_raw, bytes, n);
      m_raw[kTag] = static_cast<unsigned char>(kInlineMax - n);
      delete[] old;
      return *this;
    }
    char* block = NewBlock(p, n);
    Release();
    SetHeap(block, n);
    return *this;
  }

  // The null string.
  void reset() noexcept {
    Release();
    SetNull();
  }
  // The empty string (not null).
  void clear() noexcept {
    Release();
    std::memset(m_raw, 0, sizeof m_raw);
    m_raw[kTag] = static_cast<unsigned char>(kInlineMax);
  }

  bool has_value() const noexcept { return !is_null(); }
  bool is_null() const noexcept { return m_raw[kTag] == kNull; }
  explicit operator bool() const noexcept { return has_value(); }

  // The null string reads as empty.
  std::size_t size() const noexcept {
    const unsigned char tag = m_raw[kTag];
    if (tag <= kInlineMax) return kInlineMax - tag;
    return tag == kHeap ? HeapSize() : 0;
  }
  std::size_t length() const noexcept { return size(); }
  bool empty() const noexcept { return size() == 0; }
  // The bytes, followed by a NUL; "" for the null string.
  const char* data() const noexcept {
    const unsigned char tag = m_raw[kTag];
    if (tag <= kInlineMax) return reinterpret_cast<const char*>(m_raw);
    return tag == kHeap ? HeapPtr() : "";
  }
  const char* c_str() const noexcept { return data(); }
  // The C string, or a null pointer for the null string.
  const char* nullable_c_str() const noexcept { return is_null() ? nullptr : data(); }
  std::string_view view() const noexcept { return {data(), size()}; }
  std::string str() const { return std::string(data(), size()); }
  // The bytes, or dflt for the null string.
  std::string value_or(std::string_view dflt) const {
    return is_null() ? std::string(dflt) : str();
  }
  // std::nullopt for the null string.
  std::optional<std::string> opt() const {
    if (is_null()) return std::nullopt;
    return str();
  }
  char operator[](std::size_t i) const noexcept { return data()[i]; }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }

  void swap(FigString& o) noexcept {
    unsigned char t[sizeof m_raw];
    std::memcpy(t, m_raw, sizeof m_raw);
    std::memcpy(m_raw, o.m_raw, sizeof m_raw);
    std::memcpy(o.m_raw, t, sizeof m_raw);
  }

  // Equal when both are null, or both hold the same bytes.
  friend bool operator==(const FigString& a, const FigString& b) noexcept {
    return a.is_null() == b.is_null() && a.view() == b.view();
  }
  // A null string equals no text.
  friend bool operator==(const FigString& a, std::string_view b) noexcept {
    return a.has_value() && a.view() == b;
  }
  friend bool operator==(const FigString& a, const std::string& b) noexcept {
    return a == std::string_view(b);
  }
  friend bool operator==(const FigString& a, const char* b) noexcept {
    return b ? a == std::string_view(b) : a.is_null();
  }
  friend bool operator==(const FigString& a, std::nullopt_t) noexcept { return a.is_null(); }

 private:
  static constexpr std::size_t kTag = 15;
  static constexpr unsigned char kHeap = 0x40;
  static constexpr unsigned char kNull = 0x80;

  bool IsHeap() const noexcept { return m_raw[kTag] == kHeap; }
  char* HeapPtr() const noexcept {
    char* p;
    std::memcpy(&p, m_raw, sizeof p);
    return p;
  }
  std::size_t HeapSize() const noexcept {
    std::uint32_t n;
    std::memcpy(&n, m_raw + sizeof(char*), sizeof n);
    return n;
  }
  static char* NewBlock(const char* p, std::size_t n) {
    if (n > 0xffffffffu) throw std::length_error("FigString: text too long");
    char* block = new char[n + 1];
    std::memcpy(block, p, n);
    block[n] = '\0';
    return block;
  }
  void SetNull() noexcept {
    std::memset(m_raw, 0, sizeof m_raw);
    m_raw[kTag] = kNull;
  }
  void SetHeap(char* block, std::size_t n) noexcept {
    const std::uint32_t n32 = static_cast<std::uint32_t>(n);
    std::memset(m_raw, 0, sizeof m_raw);
    std::memcpy(m_raw, &block, sizeof block);
    std::memcpy(m_raw + sizeof(char*), &n32, sizeof n32);
    m_raw[kTag] = kHeap;
  }
  void Init(const char* p, std::size_t n) {
    if (n <= kInlineMax) {
      std::memset(m_raw, 0, sizeof m_raw);
      if (n) std::memcpy(m_raw, p, n);
      m_raw[kTag] = static_cast<unsigned char>(kInlineMax - n);
    } else {
      SetHeap(NewBlock(p, n), n);
    }
  }
  // Frees a heap block; the bytes are left to the caller to set.
  void Release() noexcept {
    if (IsHeap()) delete[] HeapPtr();
  }

  alignas(8) unsigned char m_raw[16];
};

static_assert(sizeof(FigString) == 16, "a string slot takes two words");
static_assert(sizeof(char*) == 8, "the heap form keeps a 64-bit pointer");

inline void swap(FigString& a, FigString& b) noexcept { a.swap(b); }
