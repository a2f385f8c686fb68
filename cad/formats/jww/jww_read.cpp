#include "cad/formats/jww/jww_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "cad/res/res.h"
#include "platform/archive.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "platform/file_error.h"
#include "platform/large_block.h"
#include "platform/mbcs.h"
#include "platform/regular_file.h"
#include "platform/temp_dir.h"

namespace tv::jww {

using cw::CArchive;
using cw::CArchiveException;
using cw::CObject;
using cw::CRuntimeClass;

std::filesystem::path JwwFile::FolderPath() const {
  return folder ? folder->Path() : std::filesystem::path{};
}

std::size_t JwwFile::EntityCount() const {
  std::size_t n = records.items.size();
  for (const JwBlockDef& b : blocks) n += b.list.items.size();
  return n;
}

bool IsSupportedJwwVersion(std::uint32_t version) {
  switch (version) {
    case 230:
    case 300:
    case 351:
    case 420:
    case 600:
    case 700:
      return true;
    default:
      return false;
  }
}

const char* JwwMagic(JwwMode mode) { return mode == JwwMode::Part ? "JwsData." : "JwwData."; }

int JwwPaperIndex(std::uint32_t code) {
  if (code <= 7) return static_cast<int>(code);
  return static_cast<int>(std::min<std::uint32_t>(code, kJwMaxPaperCode)) + 12;
}

namespace {

// What the record objects need to know while they read themselves.
struct ReadContext {
  std::uint32_t version = 0;
  int buildSerial = 0;  // numbers the lists as they are read
  std::vector<JwList*> lists{nullptr};  // the list of each serial number
  JwList* current = nullptr;  // the list being read
  int currentSerial = -1;
  std::uint64_t listLeft = 0;  // elements of the current list not yet read, this one included
  std::uint64_t copyBudget = 0;  // bytes left for records placed in a second list
};

ReadContext& Ctx(CArchive& ar) { return *static_cast<ReadContext*>(ar.m_pDocument); }

// A value out of the range any drawing holds (a number beyond
// kJwMaxMagnitude, a block that contains itself, an expansion past the
// cap): the file is refused with the message naming its version.
// reason (UTF-8) is put on a line of its own under that message.
struct OutOfRange {
  std::string reason;
};
[[noreturn]] void Malformed(CArchive&, std::string reason) { throw OutOfRange{std::move(reason)}; }

constexpr char kNumberOutOfRange[] = "範囲外の数値があります。";
constexpr char kRecordOutsideList[] = "一覧の外に図形があります。";
constexpr char kTooManyCopies[] = "同じ図形を参照する一覧が多すぎます。";

std::string BlockName(const std::string& cp932) {
  return "「" + cw::Cp932ToUtf8(cp932) + "」";
}

// Numbers of records: NaN, infinities and magnitudes no drawing holds
// (beyond 1e100, where products of two coordinates stop being finite
// soon) mark a damaged file.
double ReadNumber(CArchive& ar) {
  const double v = ar.ReadDouble();
  if (!(std::fabs(v) <= kJwMaxMagnitude)) Malformed(ar, kNumberOutOfRange);
  return v;
}

void ReadNumbers(CArchive& ar, double* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = ReadNumber(ar);
}

std::uint16_t ClampWord(std::uint16_t v, std::uint16_t hi) { return v > hi ? hi : v; }

// Bytes of the common part as a version stores it (the pen width from 351).
std::size_t CommonBytes(std::uint32_t version) { return version >= 351 ? 15 : 13; }

void SetLayer(JwCommon& c) {
  c.layer = static_cast<std::uint16_t>(ClampWord(c.groupWord, 15) * kJwLayersPerGroup +
                                       ClampWord(c.layerWord, 15));
}

// The common part from its CommonBytes(version) bytes at p.
void DecodeCommon(const std::uint8_t* p, std::uint32_t version, JwCommon& c) {
  c.groupAttr = cw::LoadLe<std::uint32_t>(p);
  c.penStyle = p[4];
  c.penColor = cw::LoadLe<std::uint16_t>(p + 5);
  p += 7;
  if (version >= 351) {
    c.penWidth = cw::LoadLe<std::uint16_t>(p);
    p += 2;
  } else {
    c.penWidth = 0;
  }
  c.layerWord = cw::LoadLe<std::uint16_t>(p);
  c.groupWord = cw::LoadLe<std::uint16_t>(p + 2);
  c.flags = cw::LoadLe<std::uint16_t>(p + 4);
  SetLayer(c);
}

void ReadCommon(CArchive& ar, JwCommon& c) {
  const std::uint32_t version = Ctx(ar).version;
  c.groupAttr = ar.ReadU32();
  c.penStyle = ar.ReadU8();
  c.penColor = ar.ReadU16();
  c.penWidth = version >= 351 ? ar.ReadU16() : 0;
  c.layerWord = ar.ReadU16();
  c.groupWord = ar.ReadU16();
  c.flags = ar.ReadU16();
  SetLayer(c);
}

void ReadLine(CArchive& ar, JwLine& r) {
  // The fixed image in one piece where the bytes are there; else field by
  // field (which reports a short file where it ends).
  const std::size_t common = CommonBytes(Ctx(ar).version);
  if (const std::uint8_t* p = ar.ReadSpan(common + 4 * sizeof(double))) {
    DecodeCommon(p, Ctx(ar).version, r.c);
    double v[4];
    for (int i = 0; i < 4; ++i) {
      v[i] = std::bit_cast<double>(cw::LoadLe<std::uint64_t>(p + common + 8 * i));
      if (!(std::fabs(v[i]) <= kJwMaxMagnitude)) Malformed(ar, kNumberOutOfRange);
    }
    r.x1 = v[0], r.y1 = v[1], r.x2 = v[2], r.y2 = v[3];
    return;
  }
  ReadCommon(ar, r.c);
  double v[4];
  ReadNumbers(ar, v, 4);
  r.x1 = v[0], r.y1 = v[1], r.x2 = v[2], r.y2 = v[3];
}

void ReadArc(CArchive& ar, JwArc& r) {
  ReadCommon(ar, r.c);
  double v[7];
  ReadNumbers(ar, v, 7);
  r.cx = v[0], r.cy = v[1], r.radius = v[2], r.start = v[3], r.sweep = v[4], r.tilt = v[5];
  r.flatness = v[6];
  r.fullCircle = ar.ReadU32();
}

void ReadPoint(CArchive& ar, JwPoint& r) {
  ReadCommon(ar, r.c);
  r.x = ReadNumber(ar);
  r.y = ReadNumber(ar);
  r.temporary = ar.ReadU32();
  if (r.c.penStyle == 100) {
    r.code = ar.ReadI32();
    r.angle = ReadNumber(ar) * 180.0 / M_PI;
    r.scale = ReadNumber(ar);
  }
}

void ReadText(CArchive& ar, JwText& r) {
  ReadCommon(ar, r.c);
  double v[4];
  ReadNumbers(ar, v, 4);
  r.x1 = v[0], r.y1 = v[1], r.x2 = v[2], r.y2 = v[3];
  r.kind = ar.ReadU32();
  ReadNumbers(ar, v, 4);
  r.sizeX = v[0], r.sizeY = v[1], r.spacing = v[2], r.angle = v[3];
  r.font = ar.ReadString();
  r.text = ar.ReadString();
}

void ReadDim(CArchive& ar, JwDim& r) {
  ReadCommon(ar, r.c);
  ReadLine(ar, r.line);
  ReadText(ar, r.text);
  if (Ctx(ar).version >= 420) {
    r.hasSxf = true;
    r.sxfMode = ar.ReadU16();
    for (JwLine& l : r.lines) ReadLine(ar, l);
    for (JwPoint& p : r.points) ReadPoint(ar, p);
  }
}

void ReadSolid(CArchive& ar, JwSolid& r) {
  ReadCommon(ar, r.c);
  ReadNumbers(ar, r.v.data(), 8);
  if (r.c.penColor == 10) r.rgb = ar.ReadU32();
}

void ReadBlockRef(CArchive& ar, JwBlockRef& r) {
  ReadCommon(ar, r.c);
  double v[5];
  ReadNumbers(ar, v, 5);
  r.x = v[0], r.y = v[1], r.scaleX = v[2], r.scaleY = v[3], r.angle = v[4];
  r.number = ar.ReadU32();
}

// ---- record objects --------------------------------------------------------
//
// Each of Jw_cad's classes is an archive object that only loads.  A record
// object reads itself straight into the list being read (its home) and
// keeps its item there; an element that a list names again by reference
// becomes the same item, and one that a later list names is copied into
// that list.

// Files of this size or more are read with their tables in large pages
// (see cw::LargeBlockScope): a drawing of a hundred thousand records
// (5 MB) already fills blocks of several megabytes, and a page fault costs
// far more than clearing its share of a large page.
constexpr std::size_t kJwLargeReadBytes = cw::kLargeBlockBytes;

// The record objects of one read come from blocks taken for that read (a
// drawing of a million records makes a million of them, all dropped when
// the read ends): no allocation each, and the blocks fill large pages.
class JwObjectPool {
 public:
  JwObjectPool() : outer_(active_) { active_ = this; }
  ~JwObjectPool() {
    active_ = outer_;
    for (const Block& b : blocks_) std::allocator<std::byte>().deallocate(b.data, b.size);
  }
  JwObjectPool(const JwObjectPool&) = delete;
  JwObjectPool& operator=(const JwObjectPool&) = delete;

  static JwObjectPool* Active() { return active_; }
  void* Take(std::size_t size) {
    size = Rounded(size);
    if (blocks_.empty() || size > blocks_.back().size - used_)
      AddBlock(std::max(size, blocks_.empty() ? std::size_t{64} << 10
                                              : std::min(blocks_.back().size * 2,
                                                         std::size_t{16} << 20)));
    void* p = blocks_.back().data + used_;
    used_ += size;
    return p;
  }
  // Makes room for count more objects of size bytes in one block (a list
  // that has read how many elements follow).
  void Expect(std::uint64_t count, std::size_t size) {
    const std::uint64_t bytes = count * Rounded(size);
    if (bytes <= std::size_t{64} << 10) return;
    if (!blocks_.empty() && bytes <= blocks_.back().size - used_) return;
    AddBlock(static_cast<std::size_t>(bytes));
  }

 private:
  struct Block {
    std::byte* data;
    std::size_t size;
  };
  static std::size_t Rounded(std::size_t size) {
    return (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  }
  void AddBlock(std::size_t bytes) {
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back({std::allocator<std::byte>().allocate(bytes), bytes});
    if (bytes >= cw::LargeBlockScope::MarkFrom()) cw::AdviseLargeBlock(blocks_.back().data, bytes);
    used_ = 0;
  }
  static thread_local JwObjectPool* active_;
  JwObjectPool* outer_;
  std::vector<Block> blocks_;
  std::size_t used_ = 0;
};
thread_local JwObjectPool* JwObjectPool::active_ = nullptr;

// A record object is two words (a million of them fill the read's pool):
// the kind comes from its class, the list holding the record from the
// list's serial number.
class JwObject : public CObject {
 public:
  int placedIn = -1;  // serial number of the list that last took it (and holds the record)
  std::uint32_t index = 0;  // into that list's records of the object's kind

  virtual JwKind Kind() const = 0;
  // Copies the record into list (the list being read, which names an
  // element another list took).
  virtual void CopyInto(CArchive& ar, JwList& list) = 0;

  static void* operator new(std::size_t size) {
    if (JwObjectPool* pool = JwObjectPool::Active()) return pool->Take(size);
    return ::operator new(size);
  }
  // Record objects are made and dropped only inside a read, whose pool
  // takes their memory back all at once.
  static void operator delete(void* p) noexcept {
    if (JwObjectPool::Active()) return;
    ::operator delete(p);
  }
};

template <JwKind K> struct KindRecord;
template <> struct KindRecord<JwKind::Line> { using type = JwLine; };
template <> struct KindRecord<JwKind::Arc> { using type = JwArc; };
template <> struct KindRecord<JwKind::Point> { using type = JwPoint; };
template <> struct KindRecord<JwKind::Text> { using type = JwText; };
template <> struct KindRecord<JwKind::Dim> { using type = JwDim; };
template <> struct KindRecord<JwKind::Solid> { using type = JwSolid; };
template <> struct KindRecord<JwKind::BlockRef> { using type = JwBlockRef; };

template <JwKind K>
auto& Records(JwList& l) {
  if constexpr (K == JwKind::Line) return l.lines;
  else if constexpr (K == JwKind::Arc) return l.arcs;
  else if constexpr (K == JwKind::Point) return l.points;
  else if constexpr (K == JwKind::Text) return l.texts;
  else if constexpr (K == JwKind::Dim) return l.dims;
  else if constexpr (K == JwKind::Solid) return l.solids;
  else return l.blockRefs;
}

std::uint64_t RecordBytes(const JwText& r) { return sizeof r + r.font.size() + r.text.size(); }
std::uint64_t RecordBytes(const JwDim& r) { return sizeof r + RecordBytes(r.text); }
template <class Rec>
std::uint64_t RecordBytes(const Rec& r) {
  return sizeof r;
}

// The fewest bytes a new record of a kind takes in the file: its 16-bit
// tag, the common part of the oldest version and its own numbers (a text's
// two strings at least their length bytes).  Only sizes reservations.
template <JwKind K>
constexpr std::size_t kJwMinStoredBytes = 2 + 13 + (K == JwKind::Line    ? 32
                                                    : K == JwKind::Arc   ? 60
                                                    : K == JwKind::Point ? 20
                                                    : K == JwKind::Text  ? 70
                                                    : K == JwKind::Dim   ? 13 + 32 + 13 + 70
                                                    : K == JwKind::Solid ? 64
                                                                         : 44);

// Room for the next record of a kind in the list being read.  A kind with
// a few thousand records in the list so far is given room for every record
// the rest of the list can still hold (its elements left, and no more than
// the bytes left can store), so that a list of a million lines fills one
// block instead of copying its records from block to block as a vector
// doubles.  Room that no record takes is address space only: its pages are
// never touched.  Below that the vector doubles (small copies), so that a
// kind with a few records takes no large block of its own.  Where the
// system refuses the room, the vector grows step by step.
constexpr std::size_t kJwRecordsBeforeRoom = 4096;

template <JwKind K, class Vec>
void RoomForRecord(CArchive& ar, const ReadContext& ctx, Vec& into) {
  if (into.size() < into.capacity()) return;
  const std::uint64_t fit = ar.BytesLeft() / kJwMinStoredBytes<K> + 1;
  std::uint64_t more = std::max<std::uint64_t>(1, std::min(ctx.listLeft, fit));
  if (into.size() < kJwRecordsBeforeRoom)
    more = std::min<std::uint64_t>(more, std::max<std::size_t>(16, into.size()));
  try {
    cw::ReserveLargeBlock(into, into.size() + static_cast<std::size_t>(more));
    return;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  cw::RoomForOneMore(into);
}

template <JwKind K>
class RecordObject : public JwObject {
 public:
  using Rec = typename KindRecord<K>::type;
  static const CRuntimeClass* Class();
  const CRuntimeClass* GetRuntimeClass() const override { return Class(); }
  void Serialize(CArchive& ar) override {
    if (!ar.IsLoading()) ar.ThrowError(CArchiveException::writeOnly);
    ReadContext& ctx = Ctx(ar);
    if (!ctx.current) Malformed(ar, kRecordOutsideList);
    Rec rec;
    if constexpr (K == JwKind::Line) ReadLine(ar, rec);
    else if constexpr (K == JwKind::Arc) ReadArc(ar, rec);
    else if constexpr (K == JwKind::Point) ReadPoint(ar, rec);
    else if constexpr (K == JwKind::Text) ReadText(ar, rec);
    else if constexpr (K == JwKind::Dim) ReadDim(ar, rec);
    else if constexpr (K == JwKind::Solid) ReadSolid(ar, rec);
    else ReadBlockRef(ar, rec);
    auto& into = Records<K>(*ctx.current);
    const auto at = static_cast<std::uint32_t>(into.size());
    RoomForRecord<K>(ar, ctx, into);
    into.push_back(std::move(rec));
    index = at;
    placedIn = ctx.currentSerial;
  }
  JwKind Kind() const override { return K; }
  // Copies the record into list (an element named by a later list), within
  // the read's copy budget: a small file naming one large element from many
  // lists must not fill memory.
  void CopyInto(CArchive& ar, JwList& list) override {
    ReadContext& ctx = Ctx(ar);
    const Rec& rec = Records<K>(*ctx.lists[static_cast<std::size_t>(placedIn)])[index];
    const std::uint64_t bytes = RecordBytes(rec);
    if (bytes > ctx.copyBudget) Malformed(ar, kTooManyCopies);
    ctx.copyBudget -= bytes;
    auto& into = Records<K>(list);
    const auto at = static_cast<std::uint32_t>(into.size());
    cw::RoomForOneMore(into);
    into.push_back(rec);
    index = at;
  }
};

using LineObject = RecordObject<JwKind::Line>;
using ArcObject = RecordObject<JwKind::Arc>;
using PointObject = RecordObject<JwKind::Point>;
using TextObject = RecordObject<JwKind::Text>;
using DimObject = RecordObject<JwKind::Dim>;
using SolidObject = RecordObject<JwKind::Solid>;
using BlockRefObject = RecordObject<JwKind::BlockRef>;
static_assert(sizeof(LineObject) == 2 * sizeof(void*));

template <class T>
CObject* Create() {
  return new T;
}

// The common part read alone (a bare CData object).
class DataObject : public CObject {
 public:
  static const CRuntimeClass* Class() {
    static const CRuntimeClass c{"CData", 0, true, &Create<DataObject>, nullptr};
    return &c;
  }
  const CRuntimeClass* GetRuntimeClass() const override { return Class(); }
  void Serialize(CArchive& ar) override {
    if (!ar.IsLoading()) ar.ThrowError(CArchiveException::writeOnly);
    ReadCommon(ar, common);
  }
  JwCommon common;
};

#define CW_JW_CLASS(Type, name)                                                        \
  template <>                                                                          \
  const CRuntimeClass* Type::Class() {                                                 \
    static const CRuntimeClass c{name, 0, true, &Create<Type>, DataObject::Class()};   \
    return &c;                                                                         \
  }
CW_JW_CLASS(LineObject, "CDataSen")
CW_JW_CLASS(ArcObject, "CDataEnko")
CW_JW_CLASS(PointObject, "CDataTen")
CW_JW_CLASS(TextObject, "CDataMoji")
CW_JW_CLASS(DimObject, "CDataSunpou")
CW_JW_CLASS(SolidObject, "CDataSolid")
CW_JW_CLASS(BlockRefObject, "CDataBlock")
#undef CW_JW_CLASS

bool IsRecordClass(const CRuntimeClass* cls) {
  return cls == LineObject::Class() || cls == ArcObject::Class() || cls == PointObject::Class() ||
         cls == TextObject::Class() || cls == DimObject::Class() || cls == SolidObject::Class() ||
         cls == BlockRefObject::Class();
}

// Reads one object list into list.  The elements as read go to *elements
// when given (block definitions among them are the caller's business).
void ReadList(CArchive& ar, JwList& list, std::vector<CObject*>* elements = nullptr) {
  ReadContext& ctx = Ctx(ar);
  JwList* const outer = ctx.current;
  const int outerSerial = ctx.currentSerial;
  const std::uint64_t outerLeft = ctx.listLeft;
  const int serial = ++ctx.buildSerial;
  ctx.lists.push_back(&list);
  ctx.current = &list;
  ctx.currentSerial = serial;
  const std::uint32_t n = ar.ReadCount();
  ar.CheckCount(n, 2);  // every element takes at least its 16-bit tag
  // The archive's tables get room for the list's elements and the classes
  // they bring (each class takes an entry of its own the first time it is
  // named).  The drawing's own list, the first, asks for every object the
  // rest of the file can hold, so that the tables never move to a larger
  // block with the records of later lists: room no object takes is address
  // space only.  A new element takes its tag and at least the common part
  // of a record.
  constexpr std::uint64_t kClassEntries = 9;  // the classes RegisterClasses names
  const std::uint64_t listRoom = std::uint64_t{n} + kClassEntries;
  try {
    ar.ReserveObjects(serial == 1 ? std::max(listRoom, ar.BytesLeft() / (2 + 13)) : listRoom,
                      2 + 13);
  } catch (const std::bad_alloc&) {
    ar.ReserveObjects(listRoom, 2 + 13);
  }
  if (JwObjectPool* pool = JwObjectPool::Active())
    pool->Expect(std::min<std::uint64_t>(n, ar.BytesLeft() / (2 + 13)), sizeof(LineObject));
  if (elements) cw::ReserveLargeBlock(*elements, n);
  cw::ReserveLargeBlock(list.items, n);
  for (std::uint32_t i = 0; i < n; ++i) {
    ctx.listLeft = n - i;
    CObject* e = ar.ReadObject();
    if (elements) elements->push_back(e);
    if (!e || !IsRecordClass(e->GetRuntimeClass())) {
      ++list.ignored;  // null elements, bare CData, block definitions inside a list
      continue;
    }
    auto* o = static_cast<JwObject*>(e);
    if (o->placedIn != serial) {
      o->CopyInto(ar, list);
      o->placedIn = serial;
    }
    list.items.push_back(JwItem{o->Kind(), o->index});
  }
  ctx.current = outer;
  ctx.currentSerial = outerSerial;
  ctx.listLeft = outerLeft;
}

// CDataList: a block definition with its own record list.  It enters the
// load table before its list is read, so its list may name the definition
// itself; such an element is not a drawing record and is ignored.
class ListObject : public CObject {
 public:
  static const CRuntimeClass* Class() {
    static const CRuntimeClass c{"CDataList", 0, true, &Create<ListObject>, DataObject::Class()};
    return &c;
  }
  const CRuntimeClass* GetRuntimeClass() const override { return Class(); }
  void Serialize(CArchive& ar) override {
    if (!ar.IsLoading()) ar.ThrowError(CArchiveException::writeOnly);
    ReadCommon(ar, def.c);
    def.number = ar.ReadU32();
    def.referenced = ar.ReadU32();
    def.time = ar.ReadU32();
    def.name = ar.ReadString();
    ReadList(ar, def.list);
  }
  JwBlockDef def;
  bool taken = false;
};

void RegisterClasses(CArchive& ar) {
  for (const CRuntimeClass* c :
       {DataObject::Class(), LineObject::Class(), ArcObject::Class(), PointObject::Class(),
        TextObject::Class(), DimObject::Class(), SolidObject::Class(), BlockRefObject::Class(),
        ListObject::Class()})
    ar.RegisterClass(c);
}

// ---- header ----------------------------------------------------------------

std::uint32_t ClampDword(std::uint32_t v, std::uint32_t hi) { return v > hi ? hi : v; }

double ReadScale(CArchive& ar) {
  const double v = ar.ReadDouble();
  return std::isfinite(v) && v > 0 ? v : 1.0;
}

void ReadDrawingHeader(CArchive& ar, JwwHeader& h) {
  const std::uint32_t version = h.version;
  h.memo = ar.ReadString();
  h.paperCode = ar.ReadU32();
  h.paperIndex = JwwPaperIndex(h.paperCode);
  h.writeGroup = ClampDword(ar.ReadU32(), kJwLayerGroups - 1);
  for (JwGroupState& g : h.groups) {
    g.state = ar.ReadU32();
    g.writeLayer = ClampDword(ar.ReadU32(), kJwLayersPerGroup - 1);
    g.scale = ReadScale(ar);
    g.protect = ar.ReadU32();
    for (JwLayerState& l : g.layers) {
      l.state = ar.ReadU32();
      l.protect = ar.ReadU32();
    }
  }
  ar.Skip(84);
  ar.Skip(72);
  for (std::string& name : h.layerNames) name = ar.ReadString();
  for (std::string& name : h.groupNames) name = ar.ReadString();
  ar.Skip(28);
  if (version > 230) ar.Skip(16);
  ar.Skip(52);
  ar.Skip(version < 300 ? 96 : 280);
  ar.Skip(88);
  for (JwPen& p : h.pens) {
    p.rgb = ar.ReadU32();
    p.width = ar.ReadU32();
  }
  ar.Skip(596);
  if (version >= 420) {
    h.hasSxf = true;
    for (JwSxfColor& c : h.sxfColors) {
      c.rgb = ar.ReadU32();
      c.width = ar.ReadU32();
    }
    for (int i = 0; i < kJwSxfColors; ++i) {
      (void)ar.ReadString();
      ar.Skip(16);
    }
    ar.Skip(33 * 16);
    for (JwSxfLineType& t : h.sxfLineTypes) {
      t.name = ar.ReadString();
      t.count = ClampDword(ar.ReadU32(), kJwLineTypeLengths);
      for (double& d : t.lengths) {
        d = ar.ReadDouble();
        if (!std::isfinite(d)) d = 0;
      }
    }
  }
  for (JwTextKind& k : h.textKinds) {
    k.width = ReadNumber(ar);
    k.height = ReadNumber(ar);
    k.spacing = ReadNumber(ar);
    k.color = ar.ReadU32();
  }
  ar.Skip(100);
}

void ReadPartHeader(CArchive& ar, JwwHeader& h) {
  h.refX = ReadNumber(ar);
  h.refY = ReadNumber(ar);
  for (double& s : h.groupScales) s = ReadScale(ar);
  ar.Skip(104);
}

// ---- block checks ----------------------------------------------------------

std::string DepthReason(const JwwReadLimits& limits) {
  return "ブロック図形の入れ子が " + std::to_string(limits.maxBlockDepth) + " 段を超えています。";
}

std::string ExpansionReason(const JwwReadLimits& limits) {
  return "ブロック図形を展開すると図形が " + std::to_string(limits.maxExpandedEntities) +
         " 個を超えます。";
}

// Refuses block definitions that reach themselves through their references,
// nest deeper than the limit, or expand to more entities than the cap.
void CheckBlocks(CArchive& ar, const JwwFile& f, const JwwReadLimits& limits) {
  std::unordered_map<std::uint32_t, std::size_t> byNumber;
  for (std::size_t i = 0; i < f.blocks.size(); ++i) byNumber.emplace(f.blocks[i].number, i);
  if (byNumber.empty()) return;
  constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::uint64_t> expanded(f.blocks.size(), kNone);  // memo
  std::vector<int> height(f.blocks.size(), 0);
  std::vector<std::uint8_t> state(f.blocks.size(), 0);  // 0 new, 1 open, 2 done
  const std::uint64_t cap = limits.maxExpandedEntities;
  auto sat_add = [cap](std::uint64_t a, std::uint64_t b) { return a > cap - std::min(b, cap) ? cap + 1 : a + b; };
  // Iterative depth-first walk (a definition chain can be long).
  struct Frame {
    std::size_t def;
    std::size_t next = 0;  // next block reference to follow
    std::uint64_t sum = 0;
    int deepest = 0;
  };
  std::vector<Frame> stack;
  auto plain_count = [&](const JwList& l) {
    return static_cast<std::uint64_t>(l.items.size());
  };
  auto visit = [&](std::size_t root) {
    if (state[root] == 2) return;
    stack.push_back({root, 0, plain_count(f.blocks[root].list), 0});
    state[root] = 1;
    while (!stack.empty()) {
      Frame& fr = stack.back();
      const JwList& l = f.blocks[fr.def].list;
      if (fr.next < l.items.size()) {
        const JwItem it = l.items[fr.next++];
        if (it.kind != JwKind::BlockRef) continue;
        auto found = byNumber.find(l.blockRefs[it.index].number);
        if (found == byNumber.end()) continue;
        const std::size_t t = found->second;
        if (state[t] == 1)  // a definition that contains itself
          Malformed(ar, "ブロック図形" + BlockName(f.blocks[t].name) + "が自分自身を含んでいます。");
        if (state[t] == 0) {
          if (static_cast<int>(stack.size()) >= limits.maxBlockDepth) Malformed(ar, DepthReason(limits));
          state[t] = 1;
          stack.push_back({t, 0, plain_count(f.blocks[t].list), 0});
          --stack[stack.size() - 2].next;  // come back to this reference
          continue;
        }
        fr.sum = sat_add(fr.sum, expanded[t]);
        fr.deepest = std::max(fr.deepest, height[t] + 1);
        if (fr.deepest > limits.maxBlockDepth) Malformed(ar, DepthReason(limits));
        continue;
      }
      state[fr.def] = 2;
      expanded[fr.def] = fr.sum;
      height[fr.def] = fr.deepest;
      if (fr.sum > cap) Malformed(ar, ExpansionReason(limits));
      stack.pop_back();
    }
  };
  for (std::size_t i = 0; i < f.blocks.size(); ++i) visit(i);
  std::uint64_t top = 0;
  for (const JwItem& it : f.records.items) {
    if (it.kind != JwKind::BlockRef) continue;
    auto found = byNumber.find(f.records.blockRefs[it.index].number);
    if (found != byNumber.end()) top = sat_add(top, expanded[found->second]);
  }
  if (top > cap) Malformed(ar, ExpansionReason(limits));
}

// ---- embedded files --------------------------------------------------------

// The base name of a stored name (CP932): the part after the last '\' or
// '/' that is not the second byte of a double-byte character.  Empty when
// nothing usable is left.
std::string BaseName(const std::string& stored) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < stored.size(); i = cw::MbCharNext(stored, i)) {
    if (stored[i] == '\\' || stored[i] == '/') start = i + 1;
  }
  std::string base = stored.substr(start);
  if (base == "." || base == ".." || base.find('\0') != std::string::npos) return {};
  return base;
}

bool EndsWithGz(const std::string& name) {
  return name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0;
}

int CreateFile(const std::filesystem::path& p) {
  return ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// Decompresses the ".gz" file gz into target; false (target removed) on a
// gzip error or when the output passes the cap.
bool Gunzip(const std::filesystem::path& gz, const std::filesystem::path& target,
            std::uint64_t cap, std::uint64_t* written) {
  gzFile in = gzopen(gz.c_str(), "rb");
  if (!in) return false;
  const int fd = CreateFile(target);
  if (fd < 0) {
    gzclose(in);
    return true;  // the target could not be made: the compressed copy is only closed
  }
  std::vector<std::uint8_t> buf(16 * 1024);
  std::uint64_t total = 0;
  bool ok = true;
  for (;;) {
    const int n = gzread(in, buf.data(), static_cast<unsigned>(buf.size()));
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    if (total > cap || !WriteAll(fd, buf.data(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  gzclose(in);
  ::close(fd);
  if (!ok) std::filesystem::remove(target);
  *written = total;
  return ok;
}

void ReadEmbedded(CArchive& ar, JwwFile& f, const JwwReadLimits& limits) {
  const std::uint32_t n = ar.ReadU32();
  if (n == 0) return;
  // Every entry takes at least a one-byte name length and a size.
  if (n > ar.BytesLeft() / 5) ar.ThrowError(CArchiveException::endOfFile);
  auto folder = std::make_shared<cw::TempDir>();
  const bool haveFolder = folder->Create("jww");
  if (haveFolder) f.folder = folder;
  bool stopped = !haveFolder;  // a gzip error stops the extraction of later files
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t i = 0; i < n; ++i) {
    JwEmbeddedFile e;
    const std::string stored = ar.ReadString();
    e.storedSize = ar.ReadU32();
    if (e.storedSize > ar.BytesLeft()) ar.ThrowError(CArchiveException::endOfFile);
    bytes.resize(static_cast<std::size_t>(e.storedSize));
    ar.Read(bytes.data(), bytes.size());
    e.name = BaseName(stored);
    if (!stopped && !e.name.empty()) {
      const std::filesystem::path out = folder->Path() / cw::Cp932ToUtf8(e.name);
      const int fd = CreateFile(out);
      if (fd >= 0) {
        const bool ok = WriteAll(fd, bytes.data(), bytes.size());
        ::close(fd);
        if (ok) {
          e.path = out;
          e.size = e.storedSize;
          if (EndsWithGz(e.name)) {
            const std::string plain = e.name.substr(0, e.name.size() - 3);
            const std::filesystem::path target = folder->Path() / cw::Cp932ToUtf8(plain);
            std::uint64_t written = 0;
            const bool gz_ok = Gunzip(out, target, limits.maxEmbeddedOutput, &written);
            std::error_code ec;
            if (std::filesystem::exists(target, ec) && gz_ok) {
              std::filesystem::remove(out, ec);
              e.name = plain;
              e.path = target;
              e.size = written;
            } else if (!gz_ok) {
              std::filesystem::remove(out, ec);
              e.path.clear();
              e.size = 0;
              stopped = true;
            }
          }
        } else {
          std::error_code ec;
          std::filesystem::remove(out, ec);
        }
      }
    }
    f.embedded.push_back(std::move(e));
  }
}

// String 480 with the 8 magic characters and the version put in for its
// "%s" and "%d" (the magic is not NUL-terminated: at most 8 bytes, and no
// byte of the file ever reaches a format string).
std::string Format480(const std::string& name, const char* magic8, std::uint32_t version) {
  std::string text(res::String(480));
  const std::string magic = cw::Cp932ToUtf8(std::string_view(magic8, 8));
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, magic);
  if (auto at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(version));
  return name + "    " + text;
}

JwwReadResult Refuse(std::string message) { return {JwwStatus::Refused, std::move(message)}; }

}  // namespace

std::string JwwRefusalText(unsigned string_id, const std::string& name) {
  return name + "    " + std::string(res::String(string_id));
}

namespace {

// The window of a drawing read from its file: the file passes through it
// piece by piece, so that no copy of the whole file is made.
constexpr std::size_t kJwReadWindow = std::size_t{256} << 10;

// The read of size bytes: the ones at data, or (source given) the ones the
// source pulls from the file.
JwwReadResult ReadJwwArchive(const void* data, const CArchive::Source* source, std::size_t size,
                             JwwMode mode, JwwFile& out, const std::string& name,
                             const JwwReadLimits& limits) {
  out = JwwFile{};
  out.mode = mode;
  JwwFile f;
  f.mode = mode;
  ReadContext ctx;
  ctx.copyBudget = std::max<std::uint64_t>(limits.minCopyBudget, std::uint64_t{8} * size);
  // A large drawing's read fills its tables in large pages.
  std::optional<cw::LargeBlockScope> large;
  if (size >= kJwLargeReadBytes) large.emplace();
  JwObjectPool pool;  // outlives the archive and every object it made
  std::optional<CArchive> archive;
  if (source) archive.emplace(static_cast<std::uint64_t>(size), *source, name, kJwReadWindow);
  else archive.emplace(data, size, name);
  CArchive& ar = *archive;
  ar.m_pDocument = &ctx;
  RegisterClasses(ar);
  try {
    char magic[8] = {};
    if (size < 8) return Refuse(JwwRefusalText(494, name));
    ar.Read(magic, 8);
    if (std::memcmp(magic, JwwMagic(mode), 8) != 0) return Refuse(JwwRefusalText(494, name));
    f.header.magic.assign(magic, 8);
    if (mode == JwwMode::Part) ar.Skip(192);
    f.header.version = ar.ReadU32();
    ctx.version = f.header.version;
    if (!IsSupportedJwwVersion(f.header.version))
      return Refuse(Format480(name, magic, f.header.version));
    if (mode == JwwMode::Drawing) ReadDrawingHeader(ar, f.header);
    else ReadPartHeader(ar, f.header);
    if (limits.progress) limits.progress(4);
    ReadList(ar, f.records);
    if (limits.progress) limits.progress(6);
    JwList outside;  // records listed among the block definitions (ignored)
    std::vector<CObject*> defs;
    ReadList(ar, outside, &defs);
    for (CObject* e : defs) {
      if (e && e->GetRuntimeClass() == ListObject::Class()) {
        auto* l = static_cast<ListObject*>(e);
        if (!l->taken) {
          l->taken = true;
          f.blocks.push_back(std::move(l->def));
          continue;
        }
      }
    }
    if (limits.progress) limits.progress(8);
    CheckBlocks(ar, f, limits);
    if (mode == JwwMode::Drawing && f.header.version >= 700) ReadEmbedded(ar, f, limits);
  } catch (const OutOfRange& e) {
    std::string text = Format480(name, f.header.magic.c_str(), f.header.version);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return Refuse(text + "\r\n" + e.reason);
  } catch (const cw::CException& e) {
    return Refuse(e.GetErrorMessage());
  } catch (const std::bad_alloc&) {
    return Refuse(CArchiveException(CArchiveException::genericException, name).GetErrorMessage());
  } catch (const std::filesystem::filesystem_error&) {
    return Refuse(CArchiveException(CArchiveException::genericException, name).GetErrorMessage());
  }
  out = std::move(f);
  return {};
}

}  // namespace

JwwReadResult ReadJwwBytes(const void* data, std::size_t size, JwwMode mode, JwwFile& out,
                           const std::string& name, const JwwReadLimits& limits) {
  return ReadJwwArchive(data, nullptr, size, mode, out, name, limits);
}

JwwReadResult ReadJww(const std::filesystem::path& path, JwwMode mode, JwwFile& out,
                      const JwwReadLimits& limits) {
  // A FIFO or device at the path is refused, not waited on.
  const int fd = cw::OpenRegularFileForReading(path);
  if (fd < 0) {
    out = JwwFile{};
    out.mode = mode;
    return Refuse(cw::CFileException::FromErrno(errno, path.string()).GetErrorMessage());
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  return ReadJwwOpenFile(fd, path.string(), mode, out, limits);
}

JwwReadResult ReadJwwOpenFile(int fd, const std::string& name, JwwMode mode, JwwFile& out,
                              const JwwReadLimits& limits) {
  out = JwwFile{};
  out.mode = mode;
  if (::lseek(fd, 0, SEEK_SET) != 0)
    return Refuse(cw::CFileException::FromErrno(errno, name).GetErrorMessage());
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0 &&
      static_cast<std::uint64_t>(st.st_size) <= std::numeric_limits<std::size_t>::max()) {
    // The size the file has now is the size read: a file that shrinks
    // meanwhile ends early, as a short file does.
    const auto size = static_cast<std::size_t>(st.st_size);
    const CArchive::Source source = [fd, &name](std::uint8_t* dst, std::size_t n) {
      while (n > 0) {
        const ssize_t got = ::read(fd, dst, n);
        if (got < 0) {
          if (errno == EINTR) continue;
          throw cw::CFileException::FromErrno(errno, name);
        }
        if (got == 0) throw CArchiveException(CArchiveException::endOfFile, name);
        dst += got;
        n -= static_cast<std::size_t>(got);
      }
    };
    return ReadJwwArchive(nullptr, &source, size, mode, out, name, limits);
  }
  // A file whose size the system does not tell is read whole first.
  std::vector<std::uint8_t> data;
  std::uint8_t buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Refuse(cw::CFileException::FromErrno(errno, name).GetErrorMessage());
    }
    if (n == 0) break;
    try {
      data.insert(data.end(), buf, buf + n);
    } catch (const std::bad_alloc&) {
      return Refuse(
          CArchiveException(CArchiveException::genericException, name).GetErrorMessage());
    }
  }
  return ReadJwwBytes(data.data(), data.size(), mode, out, name, limits);
}

void ReportJwwRefusal(const std::filesystem::path& path, const JwwReadResult& result) {
  if (result.ok()) return;
  cw::ReportError(result.message, path.string());
}

}  // namespace tv::jww
