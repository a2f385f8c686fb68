#pragma once
// The binary archive of the class library (CArchive) as the drawing files
// use it: the native drawing format, the Jw_cad formats and the other
// archive-based files.
//
// An archive runs in one direction.  A storing archive appends to a byte
// buffer that the caller then writes out (to a compound-file stream or a
// file), or hands its bytes to a sink in chunks as they fill (SetSink), so
// that a large image never exists whole in memory.  A loading archive reads
// from a block of bytes it owns or borrows, or from a source it pulls in
// chunks (the constructor taking a source).  All numbers are little-endian,
// packed without padding.
//
// Every read is checked against the bytes left, and every length, count or
// index read from the data is checked before it is used: a short or
// malformed input raises CArchiveException (endOfFile for data that ends
// early or announces more bytes than are left, badIndex for impossible
// values, badClass / badSchema for unknown or unexpected classes), never
// reads out of bounds and never allocates more than the input can hold.
// Reading from a storing archive raises writeOnly, writing to a loading one
// readOnly.
//
// The class library's encodings:
//  - string (WriteString / ReadString): length prefix, then the bytes.
//    Length below 255: one byte.  Below 0xFFFE: 0xFF and a 16-bit length.
//    Below 0xFFFFFFFF: 0xFF, 0xFFFF and a 32-bit length.  (0xFF, 0xFFFF,
//    0xFFFFFFFF and a 64-bit length is read too.)  A UTF-16 string starts
//    with 0xFF 0xFFFE and then has the same length prefix counting 16-bit
//    characters; it is read and converted to CP932 (characters CP932 lacks
//    become '?', as the class library's conversion makes them; ill-formed
//    UTF-16 is refused with badIndex).
//  - count (WriteCount / ReadCount): 16-bit below 0xFFFF, else 0xFFFF and a
//    32-bit count.
//  - object pointers (WriteObject / ReadObject): a 16-bit tag.  0 is a null
//    pointer.  0xFFFF introduces a new class (16-bit schema, 16-bit name
//    length below 64, the name), whose new object follows.  0x8000 | n
//    refers to the class with index n, whose new object follows.  n below
//    0x7FFF refers to the object with index n read or written before
//    (nothing follows).  0x7FFF escapes to a 32-bit tag, bit 31 set for a
//    class (0x80000000 | n) and clear for an object.  Classes and objects
//    share one index table counted from 1 in order of first appearance,
//    across everything the archive reads or writes.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/file_error.h"

namespace cw {

class CArchive;
class CObject;

// The little-endian unsigned number of sizeof(T) bytes at p.
template <class T>
T LoadLe(const std::uint8_t* p) {
  T v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, sizeof v);
  } else {
    for (std::size_t i = 0; i < sizeof v; ++i) v = static_cast<T>(v | (T{p[i]} << (8 * i)));
  }
  return v;
}

// What an archive needs to know of a serialisable class.
struct CRuntimeClass {
  const char* m_lpszClassName = nullptr;  // as stored in the archive (ASCII)
  std::uint16_t m_wSchema = 0;  // written with the class
  bool m_bVersionable = true;  // true: any schema read is accepted
  CObject* (*m_pfnCreateObject)() = nullptr;
  const CRuntimeClass* m_pBaseClass = nullptr;

  bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const = 0;
  // Writes or reads the object's own data; the direction comes from ar.
  virtual void Serialize(CArchive& ar) = 0;
  bool IsKindOf(const CRuntimeClass* cls) const;
};

class CArchive {
 public:
  enum Mode { store = 0, load = 1 };

  // Tags of the object serialisation.
  static constexpr std::uint16_t kNullTag = 0;
  static constexpr std::uint16_t kNewClassTag = 0xFFFF;
  static constexpr std::uint16_t kClassTag = 0x8000;
  static constexpr std::uint16_t kBigObjectTag = 0x7FFF;
  static constexpr std::uint32_t kBigClassTag = 0x80000000;
  static constexpr std::uint32_t kMaxMapCount = 0x3FFFFFFE;
  static constexpr std::size_t kMaxClassNameLength = 63;

  // A storing archive.  file_name (UTF-8) names the file in exceptions.
  explicit CArchive(std::string file_name = {});
  // A loading archive over data, which it keeps.
  explicit CArchive(std::vector<std::uint8_t> data, std::string file_name = {});
  // A loading archive over size bytes at data, which must outlive it.
  CArchive(const void* data, std::size_t size, std::string file_name = {});
  // Fills dst with exactly n bytes, the next ones of the data; a failure
  // throws (whatever the caller wants to catch).
  using Source = std::function<void(std::uint8_t* dst, std::size_t n)>;
  // A loading archive over size bytes that source delivers in order, pulled
  // in pieces of about chunk bytes (more when a single read needs it).
  CArchive(std::uint64_t size, Source source, std::string file_name = {},
           std::size_t chunk = kDefaultChunk);
  static constexpr std::size_t kDefaultChunk = std::size_t{1} << 20;
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsLoading() const { return mode_ == load; }
  bool IsStoring() const { return mode_ == store; }
  const std::string& GetFileName() const { return file_name_; }
  // Bytes written so far, or the read position.
  std::size_t GetPosition() const;
  // Bytes not yet read (0 for a storing archive).
  std::size_t BytesLeft() const { return IsLoading() ? total_ - (base_ + pos_) : 0; }

  // The bytes written (storing) and not handed to a sink.
  const std::vector<std::uint8_t>& GetBuffer() const;
  std::vector<std::uint8_t> TakeBuffer();

  // Receives the bytes of a storing archive in order.  A failure throws
  // (whatever the caller wants to catch).
  using Sink = std::function<void(const std::uint8_t* data, std::size_t n)>;
  // From now on the bytes written go to sink in pieces of chunk bytes as
  // they fill (the bytes written before go to the buffer).  Flush hands
  // over the last, partial piece.
  void SetSink(Sink sink, std::size_t chunk = kDefaultChunk);
  void Flush();

  // The document the archive belongs to (set by the caller; not owned).
  void* m_pDocument = nullptr;

  // Raises the archive exception with this cause, naming the file.
  [[noreturn]] void ThrowError(int cause) const;

  // Raw bytes.
  void Write(const void* data, std::size_t size);
  // Reads exactly size bytes (endOfFile when fewer are left).
  void Read(void* data, std::size_t size);
  // Loading: the next n bytes in one piece, consumed; the pointer stays
  // valid until the next read.  Null, with nothing consumed, when fewer
  // than n bytes are left or the archive stores.  For decoders of
  // fixed-size images (n well below the chunk size).
  const std::uint8_t* ReadSpan(std::size_t n) {
    if (size_ - pos_ < n) {
      if (!IsLoading() || n > BytesLeft()) return nullptr;
      Fill(n);
    }
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  // Reads up to size bytes and returns how many were read.
  std::size_t ReadSome(void* data, std::size_t size);
  // Skips exactly size bytes.
  void Skip(std::size_t size);

  // Numbers.
  void WriteU8(std::uint8_t v) { PutLe(v, 1); }
  void WriteI8(std::int8_t v) { PutLe(static_cast<std::uint8_t>(v), 1); }
  void WriteU16(std::uint16_t v) { PutLe(v, 2); }
  void WriteI16(std::int16_t v) { PutLe(static_cast<std::uint16_t>(v), 2); }
  void WriteU32(std::uint32_t v) { PutLe(v, 4); }
  void WriteI32(std::int32_t v) { PutLe(static_cast<std::uint32_t>(v), 4); }
  void WriteU64(std::uint64_t v) { PutLe(v, 8); }
  void WriteI64(std::int64_t v) { PutLe(static_cast<std::uint64_t>(v), 8); }
  void WriteFloat(float v);
  void WriteDouble(double v);

  std::uint8_t ReadU8() { return static_cast<std::uint8_t>(GetLe(1)); }
  std::int8_t ReadI8() { return static_cast<std::int8_t>(GetLe(1)); }
  std::uint16_t ReadU16() { return static_cast<std::uint16_t>(GetLe(2)); }
  std::int16_t ReadI16() { return static_cast<std::int16_t>(GetLe(2)); }
  std::uint32_t ReadU32() { return static_cast<std::uint32_t>(GetLe(4)); }
  std::int32_t ReadI32() { return static_cast<std::int32_t>(GetLe(4)); }
  std::uint64_t ReadU64() { return GetLe(8); }
  std::int64_t ReadI64() { return static_cast<std::int64_t>(GetLe(8)); }
  float ReadFloat();
  double ReadDouble();

  // ar << value and ar >> value for the fixed-width numbers.
  template <class T>
  std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, CArchive&> operator<<(T v) {
    if constexpr (std::is_same_v<T, float>) WriteFloat(v);
    else if constexpr (std::is_same_v<T, double>) WriteDouble(v);
    else PutLe(static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(v)), sizeof(T));
    return *this;
  }
  template <class T>
  std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, CArchive&> operator>>(
      T& v) {
    if constexpr (std::is_same_v<T, float>) v = ReadFloat();
    else if constexpr (std::is_same_v<T, double>) v = ReadDouble();
    else v = static_cast<T>(static_cast<std::make_unsigned_t<T>>(GetLe(sizeof(T))));
    return *this;
  }

  // The class library's strings (CP932 bytes).
  void WriteString(std::string_view text);
  std::string ReadString();

  // The class library's counts.
  void WriteCount(std::uint32_t count);
  std::uint32_t ReadCount();
  // Raises endOfFile unless count elements of at least element_bytes each
  // fit into the bytes left (a damaged count never sizes an allocation).
  void CheckCount(std::uint64_t count, std::size_t element_bytes) const;
  // A signed 32-bit count as the native tables store it: negative raises
  // badIndex, a count whose elements cannot fit raises endOfFile.
  std::uint32_t ReadInt32Count(std::size_t element_bytes);

  // Object pointers.  Loading needs the classes that may occur: a class
  // name read that is not registered raises badClass.
  void RegisterClass(const CRuntimeClass* cls);
  void WriteObject(const CObject* object);
  // Reads an object pointer; requested (when given) is the class the object
  // must be of (badClass otherwise).  A new object is created through its
  // class, entered in the index table and then reads its own data.  The
  // archive owns every object it creates until ReleaseLoadedObjects.
  // Objects read while another is reading its data nest; nesting deeper
  // than kMaxObjectDepth raises badIndex (no stream can exhaust the stack).
  CObject* ReadObject(const CRuntimeClass* requested = nullptr);
  static constexpr int kMaxObjectDepth = 1000;
  void WriteClass(const CRuntimeClass* cls);
  // Reads a class tag (a new class or a class index) and returns the class;
  // *schema (when given) receives the schema stored with it.  An object
  // reference where a class is expected raises badIndex.
  const CRuntimeClass* ReadClass(const CRuntimeClass* requested = nullptr,
                                 std::uint32_t* schema = nullptr);
  // The schema stored with the class of the object being read.
  std::uint32_t GetObjectSchema() const { return object_schema_; }
  // Hands over every object created while loading (in creation order); the
  // pointers ReadObject returned stay valid as long as these live.
  std::vector<std::unique_ptr<CObject>> ReleaseLoadedObjects();
  // Entries of the index table so far (index 0, the null entry, included).
  std::size_t GetMapCount() const;
  // Makes room for count more loaded objects (a reader that has read how
  // many elements follow), at most one per min_object_bytes of the bytes
  // left, so that a large stream fills its tables without growing them
  // step by step through fresh memory.
  void ReserveObjects(std::uint64_t count, std::size_t min_object_bytes);

  // Object lists (the class library's object list): a count, then each
  // element as an object pointer.
  void WriteObjectList(const std::vector<CObject*>& list);
  std::vector<CObject*> ReadObjectList(const CRuntimeClass* requested = nullptr);

 private:
  void PutLe(std::uint64_t v, int bytes) {
    if (static_cast<std::size_t>(put_end_ - put_) < static_cast<std::size_t>(bytes)) {
      PutLeSlow(v, bytes);
      return;
    }
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(put_, &v, static_cast<std::size_t>(bytes));
    } else {
      for (int i = 0; i < bytes; ++i) put_[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    put_ += bytes;
  }
  // Always inlined: with the width known where it is called, the copy is one
  // load instead of a call of the C library's memcpy.
  [[gnu::always_inline]] std::uint64_t GetLe(int bytes) {
    if (size_ - pos_ < static_cast<std::size_t>(bytes)) Fill(static_cast<std::size_t>(bytes));
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, data_ + pos_, static_cast<std::size_t>(bytes));
    } else {
      for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
    }
    pos_ += static_cast<std::size_t>(bytes);
    return v;
  }
  void PutLeSlow(std::uint64_t v, int bytes);
  // Copies size bytes in, spilling full chunks.
  void Put(const std::uint8_t* p, std::size_t size);
  // Hands the filled part of the chunk on (to the sink or the buffer).
  void Spill();
  // Makes at least n bytes readable at data_ + pos_ (endOfFile when fewer
  // are left, writeOnly for a storing archive).
  void Fill(std::size_t n);
  void NeedLoading() const;
  void NeedStoring() const;
  // Reads a tag: returns the class (new or known) or nullptr with *ob_index
  // set for an object reference.
  const CRuntimeClass* ReadTag(const CRuntimeClass* requested, std::uint32_t* schema,
                               std::uint32_t* ob_index);
  void CheckMapRoom() const;

  Mode mode_;
  std::string file_name_;
  // Storing: bytes go to the chunk at put_ .. put_end_ and from there to
  // the buffer or the sink.
  std::vector<std::uint8_t> out_;
  std::unique_ptr<std::uint8_t[]> chunk_;
  std::size_t chunk_size_ = 0;
  std::uint8_t* put_ = nullptr;
  std::uint8_t* put_end_ = nullptr;
  std::size_t handed_ = 0;  // bytes handed to the sink
  Sink sink_;
  std::unordered_map<const void*, std::uint32_t> store_map_;
  std::uint32_t store_count_ = 1;
  // Loading: data_[0 .. size_) is the window of the data at offset base_,
  // pos_ the read position in it, total_ the size of all the data.
  std::vector<std::uint8_t> owned_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
  std::size_t base_ = 0;
  std::size_t total_ = 0;
  Source source_;
  std::size_t load_chunk_ = 0;
  // The index table of a loading archive, one word per entry (a stream of
  // a million objects fills it): 0 for the null entry and for objects
  // handed over, an object's address (the archive owns the object), or
  // (n << 1) | 1 for the class of classes_[n].
  struct ClassEntry {
    const CRuntimeClass* cls;
    std::uint32_t schema;
  };
  static bool IsClassEntry(std::uintptr_t e) { return (e & 1) != 0; }
  static CObject* EntryObject(std::uintptr_t e) {
    return IsClassEntry(e) ? nullptr : reinterpret_cast<CObject*>(e);
  }
  std::vector<std::uintptr_t> load_table_;
  std::vector<ClassEntry> classes_;
  std::vector<const CRuntimeClass*> registry_;
  std::uint32_t object_schema_ = 0xFFFFFFFF;
  int object_depth_ = 0;  // objects being read, one inside another
};

// The native tables' string: an int32 byte count n including the
// terminating NUL, then the n bytes; n = 0 is no string at all (a null
// pointer), an empty string is n = 1 with its NUL.
void ArchiveWriteString(CArchive& ar, const std::optional<std::string>& text);
void ArchiveWriteString(CArchive& ar, const char* text);
// Reads such a string (the text up to its first NUL).  A negative count, a
// count above max_bytes (the destination's size including the NUL) or n
// bytes whose last one is not NUL raise badIndex; a count beyond the bytes
// left raises endOfFile.
std::optional<std::string> ArchiveReadString(CArchive& ar, std::size_t max_bytes = SIZE_MAX);
// The same into *bytes, whose capacity is reused from call to call: false
// (and *bytes empty) for no string.
bool ArchiveReadString(CArchive& ar, std::string* bytes, std::size_t max_bytes = SIZE_MAX);

}  // namespace cw
