/*
 * Moves numbers, strings, counts and object graphs between memory and a little-endian byte stream,
 * in one direction per archive. Writes collect in a chunk that Spill passes to the buffer or the
 * sink; reads come from a window that Fill refills from the source. On top of this, WriteObject
 * and ReadObject number classes and objects in one shared table, and both sides must hand out
 * indexes in the same order, or later references resolve to the wrong entry. The inline number
 * calls carry no direction check: the unused direction's pointers and sizes stay null or zero,
 * which leads to the checked slow path.
 */
#include "platform/archive.h"

#include <algorithm>
#include <cstring>

#include "platform/cp932.h"
#include "platform/large_block.h"
#include "platform/utf8.h"

namespace cw {

// Walks the base chain starting at the class itself, so a class counts as derived from itself. A
// null base gives false.
bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return true;
  return false;
}

bool CObject::IsKindOf(const CRuntimeClass* cls) const {
  const CRuntimeClass* mine = GetRuntimeClass();
  return mine && mine->IsDerivedFrom(cls);
}

CArchive::CArchive(std::string file_name) : mode_(store), file_name_(std::move(file_name)) {}

CArchive::CArchive(std::vector<std::uint8_t> data, std::string file_name)
    : mode_(load), file_name_(std::move(file_name)), owned_(std::move(data)) {
  data_ = owned_.data();
  size_ = total_ = owned_.size();
  load_table_.push_back(0);  // index 0: the null pointer
}

// Null data counts as zero bytes whatever size says. total_ may copy size_ only because size_ is
// declared before it in the class.
CArchive::CArchive(const void* data, std::size_t size, std::string file_name)
    : mode_(load),
      file_name_(std::move(file_name)),
      data_(static_cast<const std::uint8_t*>(data)),
      size_(data ? size : 0),
      total_(size_) {
  load_table_.push_back(0);
}

// Pulls nothing yet; the first read does. An empty source makes total_ 0, so that read raises
// endOfFile. total_ must stay declared before source_, since it tests source before the move.
CArchive::CArchive(std::uint64_t size, Source source, std::string file_name, std::size_t chunk)
    : mode_(load),
      file_name_(std::move(file_name)),
      total_(source ? static_cast<std::size_t>(size) : 0),
      source_(std::move(source)),
      load_chunk_(chunk ? chunk : kDefaultChunk) {
  load_table_.push_back(0);
}

// Frees the objects ReleaseLoadedObjects has not handed over, including one whose Serialize threw.
// Class entries and zeroed slots yield null, which delete ignores.
CArchive::~CArchive() {
  for (const std::uintptr_t e : load_table_) delete EntryObject(e);
}

// While storing, adds up the bytes given to the sink, those in the buffer and those still in the
// chunk.
std::size_t CArchive::GetPosition() const {
  if (IsLoading()) return base_ + pos_;
  return handed_ + out_.size() + static_cast<std::size_t>(put_ - chunk_.get());
}

void CArchive::ThrowError(int cause) const { throw CArchiveException(cause, file_name_); }

void CArchive::NeedLoading() const {
  if (!IsLoading()) ThrowError(CArchiveException::writeOnly);
}

void CArchive::NeedStoring() const {
  if (!IsStoring()) ThrowError(CArchiveException::readOnly);
}

// ---------------------------------------------------------------- storing

void CArchive::Spill() {
  const std::uint8_t* begin = chunk_.get();
  const std::size_t n = static_cast<std::size_t>(put_ - begin);
  // Rewound before the sink runs, so a sink that throws is not given the same bytes again by a
  // later Spill.
  put_ = chunk_.get();
  if (n == 0) return;
  if (sink_) {
    sink_(begin, n);
    handed_ += n;
  } else {
    out_.insert(out_.end(), begin, begin + n);
  }
}

void CArchive::Put(const std::uint8_t* p, std::size_t size) {
  NeedStoring();
  while (size > 0) {
    // A full chunk is spilled only when another byte arrives. With 5 bytes of room, an 8-byte
    // number puts 5 bytes here, spills, and starts the next chunk with the other 3.
    if (put_ == put_end_) {
      if (!chunk_) {
        if (chunk_size_ == 0) chunk_size_ = 64 * 1024;
        chunk_ = std::make_unique_for_overwrite<std::uint8_t[]>(chunk_size_);
        put_ = chunk_.get();
        put_end_ = put_ + chunk_size_;
      } else {
        Spill();
      }
    }
    const std::size_t n = std::min(size, static_cast<std::size_t>(put_end_ - put_));
    std::memcpy(put_, p, n);
    put_ += n;
    p += n;
    size -= n;
  }
}

// Takes the numbers PutLe has no room for, including the first write, when there is no chunk yet.
// The low byte goes first: 0x1234 in two bytes becomes 34 12.
void CArchive::PutLeSlow(std::uint64_t v, int bytes) {
  std::uint8_t b[8];
  for (int i = 0; i < bytes; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  Put(b, static_cast<std::size_t>(bytes));
}

void CArchive::Write(const void* data, std::size_t size) {
  // Checked before the size, so even an empty write to a loading archive raises readOnly.
  NeedStoring();
  if (size == 0) return;
  Put(static_cast<const std::uint8_t*>(data), size);
}

const std::vector<std::uint8_t>& CArchive::GetBuffer() const {
  // Brings the chunk's bytes into out_ so that the buffer is complete. With a sink set the chunk
  // belongs to the sink and stays where it is.
  if (IsStoring() && !sink_) const_cast<CArchive*>(this)->Spill();
  return out_;
}

std::vector<std::uint8_t> CArchive::TakeBuffer() {
  GetBuffer();
  return std::move(out_);
}

void CArchive::SetSink(Sink sink, std::size_t chunk) {
  NeedStoring();
  // Must run before sink_ changes, so that earlier bytes go to the earlier destination. Dropping
  // the chunk afterwards makes the next Put allocate one of the new size.
  if (chunk_) Spill();
  sink_ = std::move(sink);
  chunk_size_ = chunk ? chunk : kDefaultChunk;
  chunk_.reset();
  put_ = put_end_ = nullptr;
}

// Needed after the last write when a sink is set, because the destructor does not spill.
void CArchive::Flush() {
  if (IsStoring() && chunk_) Spill();
}

// ---------------------------------------------------------------- loading

void CArchive::Fill(std::size_t n) {
  NeedLoading();
  // An archive over a memory block has its whole data in the window, so a shortfall there ends
  // here and the empty source_ is never called.
  if (n > BytesLeft()) ThrowError(CArchiveException::endOfFile);
  // Only a source-fed archive gets here with bytes left to bring in.
  const std::size_t keep = size_ - pos_;
  // Counts the unread bytes kept from the old window. With 3 kept, n = 8 and a chunk of 1000, want
  // is 1000 and the source delivers 997, or less near the end of the data.
  const std::size_t want = std::min(std::max(n, load_chunk_), BytesLeft());
  if (owned_.size() < want) {
    std::vector<std::uint8_t> bigger(want);
    if (keep) std::memcpy(bigger.data(), data_ + pos_, keep);
    owned_.swap(bigger);
  } else if (keep) {
    std::memmove(owned_.data(), data_ + pos_, keep);
  }
  base_ += pos_;
  pos_ = 0;
  data_ = owned_.data();
  // The window covers just the kept bytes while the source runs, so if it throws, the position and
  // BytesLeft are still right.
  size_ = keep;
  source_(owned_.data() + keep, want - keep);
  size_ = want;
}

void CArchive::Read(void* data, std::size_t size) {
  NeedLoading();
  // Checked for the whole size up front, so a read that is too long consumes nothing and leaves
  // the destination untouched.
  if (size > BytesLeft()) ThrowError(CArchiveException::endOfFile);
  auto* dst = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    // Asks for at most one chunk at a time, so a large read passes through the window in pieces
    // instead of growing it to the full size.
    if (pos_ == size_) Fill(std::min(size, load_chunk_));
    const std::size_t n = std::min(size, size_ - pos_);
    std::memcpy(dst, data_ + pos_, n);
    pos_ += n;
    dst += n;
    size -= n;
  }
}

std::size_t CArchive::ReadSome(void* data, std::size_t size) {
  NeedLoading();
  // Clamping to the bytes left keeps Read from raising endOfFile; at the end of the data the
  // result is 0.
  const std::size_t n = std::min(size, BytesLeft());
  Read(data, n);
  return n;
}

void CArchive::Skip(std::size_t size) {
  NeedLoading();
  if (size > BytesLeft()) ThrowError(CArchiveException::endOfFile);
  // A source delivers its bytes in order, so skipped ones are still pulled through the window.
  while (size > 0) {
    if (pos_ == size_) Fill(std::min(size, load_chunk_));
    const std::size_t n = std::min(size, size_ - pos_);
    pos_ += n;
    size -= n;
  }
}

void CArchive::WriteFloat(float v) {
  std::uint32_t bits;
  // Copies the bit pattern into an integer so that PutLe settles the byte order: 1.0f is
  // 0x3F800000, stored as 00 00 80 3F.
  std::memcpy(&bits, &v, 4);
  PutLe(bits, 4);
}

void CArchive::WriteDouble(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  PutLe(bits, 8);
}

float CArchive::ReadFloat() {
  const std::uint32_t bits = static_cast<std::uint32_t>(GetLe(4));
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

double CArchive::ReadDouble() {
  const std::uint64_t bits = GetLe(8);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

// ---------------------------------------------------------------- strings

void CArchive::WriteString(std::string_view text) {
  NeedStoring();
  const std::uint64_t n = text.size();
  if (n < 0xFF) {
    WriteU8(static_cast<std::uint8_t>(n));
  } else if (n < 0xFFFE) {
    WriteU8(0xFF);
    WriteU16(static_cast<std::uint16_t>(n));
  } else if (n < 0xFFFFFFFFull) {
    WriteU8(0xFF);
    WriteU16(0xFFFF);
    WriteU32(static_cast<std::uint32_t>(n));
  } else {
    WriteU8(0xFF);
    WriteU16(0xFFFF);
    WriteU32(0xFFFFFFFF);
    WriteU64(n);
  }
  Write(text.data(), text.size());
}

namespace {

// UTF-16 to UTF-8; false for an unpaired surrogate.
bool Utf16ToUtf8(const std::vector<std::uint16_t>& in, std::string* out) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    std::uint32_t c = in[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= in.size() || in[i + 1] < 0xDC00 || in[i + 1] > 0xDFFF) return false;
      // Joins the pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00u);
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    AppendUtf8(out, c);
  }
  return true;
}

}  // namespace

std::string CArchive::ReadString() {
  NeedLoading();
  bool wide = false;
  std::uint64_t n = 0;
  for (;;) {
    n = ReadU8();
    if (n < 0xFF) break;
    n = ReadU16();
    // The marker counts only once; after it, 0xFFFE is an ordinary length.
    if (n == 0xFFFE && !wide) {
      // UTF-16 marker; the length prefix follows again.
      wide = true;
      continue;
    }
    if (n == 0xFFFF) {
      n = ReadU32();
      if (n == 0xFFFFFFFFull) n = ReadU64();
    }
    break;
  }
  const std::size_t unit = wide ? 2 : 1;
  // Dividing the bytes left avoids the overflow that n * unit could have with a 64-bit n. This
  // must precede the allocations below, which are sized by n.
  if (n > BytesLeft() / unit) ThrowError(CArchiveException::endOfFile);
  if (!wide) {
    std::string s(static_cast<std::size_t>(n), '\0');
    Read(s.data(), s.size());
    return s;
  }
  std::vector<std::uint16_t> units(static_cast<std::size_t>(n));
  for (auto& u : units) u = ReadU16();
  std::string utf8;
  if (!Utf16ToUtf8(units, &utf8)) ThrowError(CArchiveException::badIndex);
  return Utf8ToCp932(utf8);
}

// ---------------------------------------------------------------- counts

void CArchive::WriteCount(std::uint32_t count) {
  if (count < 0xFFFF) {
    WriteU16(static_cast<std::uint16_t>(count));
  } else {
    WriteU16(0xFFFF);
    WriteU32(count);
  }
}

// The result is not checked against the data; call CheckCount before sizing anything by it, as
// ReadObjectList does.
std::uint32_t CArchive::ReadCount() {
  const std::uint16_t w = ReadU16();
  if (w != 0xFFFF) return w;
  return ReadU32();
}

void CArchive::CheckCount(std::uint64_t count, std::size_t element_bytes) const {
  if (!IsLoading()) return;
  const std::size_t left = BytesLeft();
  if (element_bytes == 0) element_bytes = 1;
  // With 10 bytes left and 4 per element, a count of 2 passes and 3 raises endOfFile.
  if (count > left / element_bytes) ThrowError(CArchiveException::endOfFile);
}

std::uint32_t CArchive::ReadInt32Count(std::size_t element_bytes) {
  const std::int32_t n = ReadI32();
  if (n < 0) ThrowError(CArchiveException::badIndex);
  CheckCount(static_cast<std::uint64_t>(n), element_bytes);
  return static_cast<std::uint32_t>(n);
}

// ---------------------------------------------------------------- objects

void CArchive::RegisterClass(const CRuntimeClass* cls) {
  if (!cls) return;
  // Compares addresses, not names. If two registered classes share a name, ReadTag picks the one
  // registered first.
  for (const CRuntimeClass* c : registry_)
    if (c == cls) return;
  registry_.push_back(cls);
}

std::size_t CArchive::GetMapCount() const {
  // Both counts include index 0, so the result is also the index the next class or object will
  // get.
  return IsLoading() ? load_table_.size() : store_count_;
}

void CArchive::ReserveObjects(std::uint64_t count, std::size_t min_object_bytes) {
  if (!IsLoading()) return;
  if (min_object_bytes == 0) min_object_bytes = 1;
  // The announced count is trusted only as far as the data can back it: a million objects of at
  // least 40 bytes with 4000 bytes left reserves room for 100.
  const std::uint64_t fit = std::min<std::uint64_t>(count, BytesLeft() / min_object_bytes);
  const std::uint64_t room = std::min<std::uint64_t>(fit, kMaxMapCount);
  cw::ReserveLargeBlock(load_table_, load_table_.size() + static_cast<std::size_t>(room));
}

void CArchive::CheckMapRoom() const {
  // Keeps every index far below bit 31, which marks a class in the 32-bit tag.
  if (GetMapCount() > kMaxMapCount) ThrowError(CArchiveException::badIndex);
}

void CArchive::WriteClass(const CRuntimeClass* cls) {
  NeedStoring();
  if (!cls || !cls->m_lpszClassName) ThrowError(CArchiveException::badClass);
  auto it = store_map_.find(cls);
  if (it != store_map_.end()) {
    const std::uint32_t index = it->second;
    // Index 5 becomes tag 0x8005. Index 0x7FFF needs the long form, since with the class bit it
    // would read as 0xFFFF, the new-class tag.
    if (index < kBigObjectTag) {
      WriteU16(static_cast<std::uint16_t>(kClassTag | index));
    } else {
      WriteU16(kBigObjectTag);
      WriteU32(kBigClassTag | index);
    }
    return;
  }
  const std::size_t len = std::strlen(cls->m_lpszClassName);
  // The same limit sizes the name buffer in ReadTag.
  if (len > kMaxClassNameLength) ThrowError(CArchiveException::badClass);
  CheckMapRoom();
  WriteU16(kNewClassTag);
  WriteU16(cls->m_wSchema);
  WriteU16(static_cast<std::uint16_t>(len));
  Write(cls->m_lpszClassName, len);
  store_map_[cls] = store_count_++;
}

void CArchive::WriteObject(const CObject* object) {
  NeedStoring();
  if (!object) {
    WriteU16(kNullTag);
    return;
  }
  // Objects are recognised by address, so they must stay alive until the archive is done; a new
  // object at a reused address would be written as a reference to the old one.
  auto it = store_map_.find(object);
  if (it != store_map_.end()) {
    const std::uint32_t index = it->second;
    if (index < kBigObjectTag) {
      WriteU16(static_cast<std::uint16_t>(index));
    } else {
      WriteU16(kBigObjectTag);
      WriteU32(index);
    }
    return;
  }
  WriteClass(object->GetRuntimeClass());
  CheckMapRoom();
  // Entered before Serialize so that a cycle back to this object writes its index instead of
  // recursing forever. The class takes its index first: the first object of a first class gets 2,
  // its class 1.
  store_map_[object] = store_count_++;
  const_cast<CObject*>(object)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadTag(const CRuntimeClass* requested, std::uint32_t* schema,
                                       std::uint32_t* ob_index) {
  NeedLoading();
  const std::uint16_t tag = ReadU16();
  const CRuntimeClass* cls = nullptr;
  std::uint32_t class_schema = 0;
  if (tag == kNewClassTag) {
    class_schema = ReadU16();
    const std::uint16_t len = ReadU16();
    if (len > kMaxClassNameLength) ThrowError(CArchiveException::badClass);
    char raw[kMaxClassNameLength];
    Read(raw, len);
    const std::string_view name(raw, len);
    for (const CRuntimeClass* c : registry_)
      if (c->m_lpszClassName && name == c->m_lpszClassName) {
        cls = c;
        break;
      }
    if (!cls) ThrowError(CArchiveException::badClass);
    // A class that is not versionable accepts only its own schema; for others the stored schema is
    // passed on to the caller.
    if (!cls->m_bVersionable && class_schema != cls->m_wSchema)
      ThrowError(CArchiveException::badSchema);
    CheckMapRoom();
    cw::RoomForOneMore(load_table_);
    classes_.push_back({cls, class_schema});
    // The low bit tells classes from objects, whose addresses are even by alignment. classes_[3]
    // is stored as 7.
    load_table_.push_back((static_cast<std::uintptr_t>(classes_.size() - 1) << 1) | 1);
  } else {
    // Widens a short tag to the 32-bit layout by moving the class bit to bit 31: 0x8005 becomes
    // 0x80000005, while 0x0005 stays 5.
    const std::uint32_t full = tag == kBigObjectTag
                                   ? ReadU32()
                                   : ((static_cast<std::uint32_t>(tag & kClassTag) << 16) |
                                      static_cast<std::uint32_t>(tag & ~kClassTag & 0xFFFF));
    if (!(full & kBigClassTag)) {
      *ob_index = full;
      return nullptr;
    }
    const std::uint32_t index = full & ~kBigClassTag;
    // Refuses indexes past the table and those that name an object or the null entry.
    if (index >= load_table_.size() || !IsClassEntry(load_table_[index]))
      ThrowError(CArchiveException::badIndex);
    const ClassEntry& entry = classes_[load_table_[index] >> 1];
    cls = entry.cls;
    class_schema = entry.schema;
  }
  if (requested && !cls->IsDerivedFrom(requested)) ThrowError(CArchiveException::badClass);
  if (schema) *schema = class_schema;
  return cls;
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, std::uint32_t* schema) {
  std::uint32_t ob_index = 0;
  const CRuntimeClass* cls = ReadTag(requested, schema, &ob_index);
  if (!cls) ThrowError(CArchiveException::badIndex);
  return cls;
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested) {
  std::uint32_t schema = 0;
  std::uint32_t ob_index = 0;
  const CRuntimeClass* cls = ReadTag(requested, &schema, &ob_index);
  if (!cls) {
    if (ob_index == 0) return nullptr;
    // A class entry or an object already released yields null here and raises badIndex. In a cycle
    // the object found may still be in the middle of its own Serialize.
    CObject* object = ob_index < load_table_.size() ? EntryObject(load_table_[ob_index]) : nullptr;
    if (!object) ThrowError(CArchiveException::badIndex);
    if (requested && !object->IsKindOf(requested)) ThrowError(CArchiveException::badClass);
    return object;
  }
  if (!cls->m_pfnCreateObject) ThrowError(CArchiveException::badClass);
  CheckMapRoom();
  // The table has room before the object exists: entering it cannot fail.
  cw::RoomForOneMore(load_table_);
  CObject* object = cls->m_pfnCreateObject();
  if (!object) ThrowError(CArchiveException::badClass);
  // Entered before Serialize to match the numbering in WriteObject, to let inner references find
  // the object, and to have the archive free it if reading fails.
  load_table_.push_back(reinterpret_cast<std::uintptr_t>(object));
  if (object_depth_ >= kMaxObjectDepth) ThrowError(CArchiveException::badIndex);
  // Nested reads overwrite object_schema_, so the outer value is put back on both ways out;
  // otherwise GetObjectSchema would answer for the inner object once it returned.
  const std::uint32_t outer = object_schema_;
  object_schema_ = schema;
  ++object_depth_;
  try {
    object->Serialize(*this);
  } catch (...) {
    --object_depth_;
    object_schema_ = outer;
    throw;
  }
  --object_depth_;
  object_schema_ = outer;
  return object;
}

std::vector<std::unique_ptr<CObject>> CArchive::ReleaseLoadedObjects() {
  // The table's object entries stay only as indexes; references read later
  // would point at objects the caller now owns, so the table forgets them.
  std::vector<std::unique_ptr<CObject>> out;
  std::size_t n = 0;
  for (const std::uintptr_t e : load_table_) n += EntryObject(e) != nullptr;
  // With the room reserved, emplace_back cannot fail between taking an object and clearing its
  // slot, so each object keeps exactly one owner. Slots are zeroed rather than erased, which
  // leaves later indexes unchanged.
  out.reserve(n);
  for (std::uintptr_t& e : load_table_) {
    if (CObject* o = EntryObject(e)) {
      out.emplace_back(o);
      e = 0;
    }
  }
  return out;
}

void CArchive::WriteObjectList(const std::vector<CObject*>& list) {
  WriteCount(static_cast<std::uint32_t>(list.size()));
  for (const CObject* o : list) WriteObject(o);
}

// The pointers are borrowed: the archive owns the objects until ReleaseLoadedObjects. Entries can
// be null or repeat the same object.
std::vector<CObject*> CArchive::ReadObjectList(const CRuntimeClass* requested) {
  const std::uint32_t n = ReadCount();
  CheckCount(n, 2);  // every element takes at least its 16-bit tag
  std::vector<CObject*> list;
  list.reserve(n);
  for (std::uint32_t i = 0; i < n; ++i) list.push_back(ReadObject(requested));
  return list;
}

// ---------------------------------------------------------------- native

void ArchiveWriteString(CArchive& ar, const char* text) {
  if (!text) {
    ar.WriteI32(0);
    return;
  }
  // Counts the NUL, so "AB" is stored as 3 and 41 42 00, and an empty string as 1 and 00, distinct
  // from the 0 of a null pointer.
  const std::size_t n = std::strlen(text) + 1;
  if (n > 0x7FFFFFFF) ar.ThrowError(CArchiveException::badIndex);
  ar.WriteI32(static_cast<std::int32_t>(n));
  ar.Write(text, n);
}

void ArchiveWriteString(CArchive& ar, const std::optional<std::string>& text) {
  if (!text) {
    ar.WriteI32(0);
    return;
  }
  // The text ends at its first NUL, as a C string would.
  const std::string_view s(text->data(), std::strlen(text->c_str()));
  if (s.size() + 1 > 0x7FFFFFFF) ar.ThrowError(CArchiveException::badIndex);
  ar.WriteI32(static_cast<std::int32_t>(s.size() + 1));
  ar.Write(s.data(), s.size());
  // The view leaves out the terminator that the count includes.
  ar.WriteU8(0);
}

bool ArchiveReadString(CArchive& ar, std::string* bytes, std::size_t max_bytes) {
  bytes->clear();
  const std::int32_t n = ar.ReadI32();
  if (n < 0) ar.ThrowError(CArchiveException::badIndex);
  if (n == 0) return false;
  // All checks on n come before the resize, so a damaged count never sizes the string.
  if (static_cast<std::size_t>(n) > ar.BytesLeft()) ar.ThrowError(CArchiveException::endOfFile);
  if (static_cast<std::size_t>(n) > max_bytes) ar.ThrowError(CArchiveException::badIndex);
  bytes->resize(static_cast<std::size_t>(n));
  ar.Read(bytes->data(), bytes->size());
  if (bytes->back() != '\0') ar.ThrowError(CArchiveException::badIndex);
  // Cuts at the first NUL, which may come before the last byte: 41 42 00 43 00 yields "AB".
  bytes->resize(std::strlen(bytes->c_str()));
  return true;
}

std::optional<std::string> ArchiveReadString(CArchive& ar, std::size_t max_bytes) {
  std::string bytes;
  if (!ArchiveReadString(ar, &bytes, max_bytes)) return std::nullopt;
  return bytes;
}

}  // namespace cw
