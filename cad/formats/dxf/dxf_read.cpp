#include "cad/formats/dxf/dxf_read.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "cad/formats/dxf/dxf_groups.h"
#include "cad/formats/dxf/dxf_read_context.h"
#include "cad/formats/dxf/dxf_tables.h"
#include "cad/model/draw_doc.h"
#include "common/geometry/geo.h"
#include "common/geometry/geo_measure.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "platform/file_error.h"
#include "platform/large_block.h"
#include "platform/regular_file.h"

namespace tv {

namespace {

constexpr char kBinarySentinel[22] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ', 'B', 'i', 'n',
                                      'a', 'r', 'y', ' ', 'D', 'X', 'F', '\r', '\n', 0x1A, 0};
constexpr const char kNoEntities[] = "ENTITIES セクションがありません";

void ResetWorkingLists(DxfOptions& o) {
  o.undefinedLayers.clear();
  o.undefinedLineTypes.clear();
  for (DxfLayerName& e : o.layerMap) {
    e.defined = false;
    if (o.autoLayer) e.name = "0";
  }
}

// What the limits against hostile files left out, the cycles not followed
// and the hatches that could not be converted, told when the read ends
// (a drawing nested too deeply may otherwise open empty without a word).
// Through the automation too: its open answers with what was reported,
// there with what the reader passed over (paper space, insertions of
// undefined blocks, kinds it has no conversion for).
void ReportCuts(DxfReadContext& ctx, bool automation) {
  std::string text;
  if (ctx.insertsCut > 0)
    text += "複合図形の入れ子が " + std::to_string(ctx.maxInsertDepth) + " 段を超えたため、" +
            std::to_string(ctx.insertsCut) + " 個の挿入を読み込みませんでした。";
  if (ctx.entitiesCut > 0) {
    if (!text.empty()) text += "\n";
    text += "図形の数が上限の " + std::to_string(ctx.maxEntities) + " に達したため、" +
            std::to_string(ctx.entitiesCut) + " 個の図形を読み込みませんでした。";
  }
  if (ctx.insertsCycled > 0) {
    if (!text.empty()) text += "\n";
    text += "自身を挿入している複合図形のため、" + std::to_string(ctx.insertsCycled) +
            " 個の挿入を読み込みませんでした。";
  }
  if (ctx.hatchesSkipped > 0) {
    if (!text.empty()) text += "\n";
    text += "パターンまたは境界を変換できないため、" + std::to_string(ctx.hatchesSkipped) +
            " 個のハッチングを読み込みませんでした。";
  }
  // What the reader passes over by its rules: the program shows paper
  // space in a second instance and says nothing of the rest; the log keeps
  // it, and the automation, which has no second instance, is told all.
  std::string passed;
  auto add = [&passed](const std::string& line) {
    if (!passed.empty()) passed += "\n";
    passed += line;
  };
  if (automation && ctx.otherSpaceLeftOut > 0)
    add("ペーパー空間にあるため、" + std::to_string(ctx.otherSpaceLeftOut) +
        " 個の図形を読み込みませんでした。");
  if (ctx.insertsUndefined > 0)
    add("定義のない複合図形を挿入しているため、" + std::to_string(ctx.insertsUndefined) +
        " 個の挿入を読み込みませんでした。");
  if (!ctx.kindsLeftOut.empty()) {
    std::string kinds;
    for (const auto& [kind, count] : ctx.kindsLeftOut)
      kinds += (kinds.empty() ? "" : "、") + kind + " " + std::to_string(count) + " 個";
    add("変換できない種類の図形のため、" + kinds + "を読み込みませんでした。");
  }
  if (!text.empty()) ctx.WriteLogLine(cw::Utf8ToCp932(text));
  if (!passed.empty()) ctx.WriteLogLine(cw::Utf8ToCp932(passed));
  if (automation && !passed.empty()) text += (text.empty() ? "" : "\n") + passed;
  if (!text.empty()) cw::ReportError(text, {}, cw::ReportIcon::Information);
}

void ReportUndefinedLayers(DxfReadContext& ctx, bool automation) {
  if (ctx.options.undefinedLayers.empty()) return;
  std::string text = "未定義の画層がありました。";
  if (ctx.options.undefLayer < 0) text += "図形は無効です。";
  else text += "図形は層 " + std::to_string(ctx.options.undefLayer) + "です。";
  ctx.WriteLogLine(cw::Utf8ToCp932(text));
  // The automation's open is told when entities were left out for it.
  if (!automation || ctx.options.undefLayer < 0)
    cw::ReportError(text, {}, cw::ReportIcon::Information);
}

// The layers were placed or sorted after the read gave each used map entry
// its own layer of the same index, named after the DXF layer: the entries
// move to where their layers went, so that entry n names layer n again.
// (Every entry the read did not give a name to is "0" here.)
void FollowMovedLayers(const CDrawDoc& doc, DxfOptions& o) {
  std::array<DxfLayerName, kDxfLayerMapSize> moved;
  for (DxfLayerName& e : moved) e.name = "0";
  std::vector<int> lost;
  auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  auto hex = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  for (int n = 0; n < kDxfLayerMapSize; ++n) {
    const DxfLayerName& e = o.layerMap[static_cast<std::size_t>(n)];
    if (!e.defined) continue;
    int to = -1;
    if (e.name != "0") {
      for (int j = 0; j < DOC_LAYERS && to < 0; ++j)
        if (doc.m_Layers[j].GetName() == e.name) to = j;
      // "_G-L_name" went back to layer G-L without its prefix.
      const std::string& s = e.name;
      if (to < 0 && s.size() > 5 && s[0] == '_' && isHex(s[1]) && s[2] == '-' && isHex(s[3]) &&
          s[4] == '_') {
        const int j = hex(s[1]) * 16 + hex(s[3]);
        if (j < DOC_LAYERS && doc.m_Layers[j].GetName() == s.substr(5)) to = j;
      }
    } else {
      to = n;
    }
    if (to < 0 || moved[static_cast<std::size_t>(to)].defined) lost.push_back(n);
    else moved[static_cast<std::size_t>(to)] = e;
  }
  // An entry whose layer cannot be told keeps its place when that is free.
  for (int n : lost)
    if (!moved[static_cast<std::size_t>(n)].defined)
      moved[static_cast<std::size_t>(n)] = o.layerMap[static_cast<std::size_t>(n)];
  o.layerMap = std::move(moved);
}

}  // namespace

// ---- the input bytes ----------------------------------------------------------------------
// A mapped file: its range, its slot in the fault guard, and the helpers
// that bring its pages in ahead of the reader.  The file is taken in parts
// of 2 MB, from the front, by whichever thread comes first (the reader too,
// once it wants the counts); each part is brought in and the lines of
// kDxfCountedWords that start in it counted.
struct DxfInputMapping {
  static constexpr int kMaxHelpers = 3;
  static constexpr std::size_t kPart = std::size_t{2} << 20;
  void* base = nullptr;
  std::size_t bytes = 0;
  int slot = -1;
  std::atomic<bool> stop{false};
  std::atomic<std::size_t> nextPart{0};
  std::size_t partCount = 0;
  std::vector<long> partCounts;  // kDxfCountedWordCount for each part
  std::thread helpers[kMaxHelpers];
  bool counting = false;  // the counts are still to be summed
};

namespace {

// ---- the guard against a mapped file that shrinks --------------------------------------------
// Touching a mapped page that lies past the end of its file raises SIGBUS.
// While a mapped input lives, its range is held in a slot here; a fault
// inside one gets zero pages mapped in place of the file's, from the
// faulting page to the end of the range, marks the slot cut and returns,
// so that the read goes on over zero bytes and ends normally.  Any other
// SIGBUS goes to the handler that was there before, or ends the program
// as it would have without this one.

constexpr int kDxfGuardSlots = 64;

struct DxfGuardSlot {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> cut{false};
};

DxfGuardSlot dxfGuardSlots[kDxfGuardSlots];
struct sigaction dxfBusBefore {};
std::uintptr_t dxfGuardPageSize = 4096;

void DxfOnBusError(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  // A signal sent by a program (si_code 0 or less) names no address.
  const bool fault = info && info->si_code > 0;
  const auto at = fault ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
  for (DxfGuardSlot& s : dxfGuardSlots) {
    if (!fault) break;
    const std::uintptr_t b = s.begin.load(std::memory_order_acquire);
    const std::uintptr_t e = s.end.load(std::memory_order_acquire);
    if (b == 0 || at < b || at >= e) continue;
    const std::uintptr_t page = at & ~(dxfGuardPageSize - 1);
    if (::mmap(reinterpret_cast<void*>(page), e - page, PROT_READ,
               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
      s.cut.store(true, std::memory_order_release);
      errno = savedErrno;
      return;
    }
  }
  errno = savedErrno;
  if (dxfBusBefore.sa_flags & SA_SIGINFO) {
    if (dxfBusBefore.sa_sigaction) {
      dxfBusBefore.sa_sigaction(sig, info, context);
      return;
    }
  } else if (dxfBusBefore.sa_handler != SIG_DFL && dxfBusBefore.sa_handler != SIG_IGN) {
    dxfBusBefore.sa_handler(sig);
    return;
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(sig, &fallback, nullptr);
  ::raise(sig);
}

// Whether the guard is the process's SIGBUS handler (installed on first
// use); a program that put its own in its place afterwards has its files
// read, not mapped.
bool DxfBusGuardInPlace() {
  static const bool installed = [] {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) dxfGuardPageSize = static_cast<std::uintptr_t>(page);
    struct sigaction sa {};
    sa.sa_sigaction = DxfOnBusError;
    sa.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    return ::sigaction(SIGBUS, &sa, &dxfBusBefore) == 0;
  }();
  if (!installed) return false;
  struct sigaction now {};
  if (::sigaction(SIGBUS, nullptr, &now) != 0) return false;
  return (now.sa_flags & SA_SIGINFO) && now.sa_sigaction == DxfOnBusError;
}

int DxfTakeGuardSlot(const void* base, std::size_t bytes) {
  for (int i = 0; i < kDxfGuardSlots; ++i) {
    DxfGuardSlot& s = dxfGuardSlots[i];
    bool expected = false;
    if (!s.taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) continue;
    const auto b = reinterpret_cast<std::uintptr_t>(base);
    s.cut.store(false, std::memory_order_relaxed);
    s.end.store(b + bytes, std::memory_order_release);
    s.begin.store(b, std::memory_order_release);
    return i;
  }
  return -1;
}

void DxfFreeGuardSlot(int i) {
  DxfGuardSlot& s = dxfGuardSlots[i];
  s.begin.store(0, std::memory_order_release);
  s.end.store(0, std::memory_order_release);
  s.taken.store(false, std::memory_order_release);
}

// Takes the parts of the file one after another until none is left (or
// the input goes): brings each in and counts the word lines that start in
// it.  A part that cannot be brought in (the file shrank, a read error) is
// counted all the same: its faults meet the guard.
void DxfTakeParts(DxfInputMapping* m) {
  const char* const base = static_cast<const char*>(m->base);
  const std::string_view text(base, m->bytes);
  for (;;) {
    if (m->stop.load(std::memory_order_relaxed)) return;
    const std::size_t k = m->nextPart.fetch_add(1, std::memory_order_relaxed);
    if (k >= m->partCount) return;
    const std::size_t at = k * DxfInputMapping::kPart;
    const std::size_t to = std::min(at + DxfInputMapping::kPart, m->bytes);
#ifdef MADV_POPULATE_READ
    ::madvise(const_cast<char*>(base) + at, to - at, MADV_POPULATE_READ);
#endif
    for (int w = 0; w < kDxfCountedWordCount; ++w)
      m->partCounts[k * kDxfCountedWordCount + static_cast<std::size_t>(w)] =
          DxfCountWordLines(text, at, to, kDxfCountedWords[w]);
  }
}

// Maps the open regular file fd of bytes bytes; null where it cannot be
// mapped safely (the caller reads it then).
DxfInputMapping* DxfMapInput(int fd, std::size_t bytes) {
  if (!DxfBusGuardInPlace()) return nullptr;
  void* base = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, fd, 0);
  if (base == MAP_FAILED) return nullptr;
  const int slot = DxfTakeGuardSlot(base, bytes);
  if (slot < 0) {
    ::munmap(base, bytes);
    return nullptr;
  }
  auto* m = new (std::nothrow) DxfInputMapping;
  if (!m) {
    DxfFreeGuardSlot(slot);
    ::munmap(base, bytes);
    return nullptr;
  }
  m->base = base;
  m->bytes = bytes;
  m->slot = slot;
  m->partCount = (bytes + DxfInputMapping::kPart - 1) / DxfInputMapping::kPart;
  try {
    m->partCounts.assign(m->partCount * kDxfCountedWordCount, 0);
  } catch (const std::bad_alloc&) {
    DxfFreeGuardSlot(slot);
    ::munmap(base, bytes);
    delete m;
    return nullptr;
  }
  m->counting = true;
  // Without a helper (none could be started) the reader brings its pages
  // in itself.
  for (int k = 0; k < DxfInputMapping::kMaxHelpers; ++k) {
    try {
      m->helpers[k] = std::thread(DxfTakeParts, m);
    } catch (const std::system_error&) {
      break;
    }
  }
  return m;
}

void DxfJoinHelpers(DxfInputMapping* m) {
  for (std::thread& t : m->helpers)
    if (t.joinable()) t.join();
}

void DxfUnmapInput(DxfInputMapping* m) {
  m->stop.store(true, std::memory_order_relaxed);
  DxfJoinHelpers(m);
  // The slot goes before the range: once unmapped, the addresses may be
  // another mapping's.
  DxfFreeGuardSlot(m->slot);
  ::munmap(m->base, m->bytes);
  delete m;
}

}  // namespace

DxfInputBytes& DxfInputBytes::operator=(std::string text) {
  clear();
  if (text.empty()) return *this;
  owned_ = static_cast<char*>(std::malloc(text.size()));
  if (!owned_) throw std::bad_alloc();
  std::memcpy(owned_, text.data(), text.size());
  data_ = owned_;
  size_ = text.size();
  return *this;
}

bool DxfInputBytes::ReadFile(const std::filesystem::path& path) {
  clear();
  const int fd = cw::OpenRegularFileForReading(path);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return false;
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxBytes) {
    ::close(fd);
    errno = EFBIG;
    return false;
  }
  if (st.st_size >= static_cast<off_t>(kMapFrom) &&
      static_cast<std::uintmax_t>(st.st_size) < (std::uintmax_t{1} << 46)) {
    const auto bytes = static_cast<std::size_t>(st.st_size);
    if (DxfInputMapping* m = DxfMapInput(fd, bytes)) {
      ::close(fd);
      map_ = m;
      data_ = static_cast<const char*>(m->base);
      size_ = bytes;
      return true;
    }
  }
  // The block is the size stat gives and 64 kB more, so that the end of
  // the file is seen by a read returning 0 rather than by a second block;
  // a file that grows meanwhile is read to its end, one that shrinks to
  // where it ends.  From a huge page on it is whole huge pages on a huge-page
  // boundary, asked for as such: the read fills it with a page fault for
  // every 2 MB instead of every 4 kB, and the reader then goes over memory
  // the system holds in few large pages.  Where every small page's first
  // touch is dear (some virtual machines), this costs less than mapping the
  // file and reading its pages.
  std::size_t capacity = (st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0) + 65536;
  char* block = nullptr;
  if (capacity >= cw::kHugePageBytes) {
    capacity = (capacity + cw::kHugePageBytes - 1) & ~(cw::kHugePageBytes - 1);
    block = static_cast<char*>(std::aligned_alloc(cw::kHugePageBytes, capacity));
    cw::AdviseHugePages(block, capacity);
  } else {
    block = static_cast<char*>(std::malloc(capacity));
  }
  if (!block) {
    ::close(fd);
    errno = ENOMEM;
    return false;
  }
  std::size_t got = 0;
  for (;;) {
    if (got == capacity) {
      const std::size_t bigger = capacity + capacity / 2;
      char* grown = static_cast<char*>(std::realloc(block, bigger));
      if (!grown) {
        std::free(block);
        ::close(fd);
        errno = ENOMEM;
        return false;
      }
      block = grown;
      capacity = bigger;
    }
    const ssize_t n = ::read(fd, block + got, capacity - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      std::free(block);
      ::close(fd);
      errno = err;
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  owned_ = block;
  data_ = got > 0 ? block : "";
  size_ = got;
  return true;
}

long DxfCountWordLines(std::string_view text, std::size_t first, std::size_t last,
                       std::string_view word) {
  if (word.empty() || first >= last || first >= text.size()) return 0;
  last = std::min(last, text.size());
  // The search goes for a letter of the word that hexadecimal handles never
  // hold, and the match is checked around it: of those the one furthest
  // down the alphabet (for LINE its N: the L is in the subclass marker
  // AcDbLine of every line and in many layer names), else the last
  // character.
  const auto hexadecimal = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  std::size_t key = word.size() - 1;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (!hexadecimal(word[i]) && (hexadecimal(word[key]) || word[i] > word[key])) key = i;
  long n = 0;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin + first + key;
  const char* const stop = begin + last + key;  // the key letter of the last start allowed
  while (p < stop && p < end) {
    const char* hit = static_cast<const char*>(
        std::memchr(p, word[key], static_cast<std::size_t>(std::min(stop, end) - p)));
    if (!hit) break;
    p = hit + 1;
    const char* start = hit - key;
    const char* after = start + word.size();
    if (after > end || (start != begin && start[-1] != '\n')) continue;
    if (after != end && *after != '\n' && *after != '\r') continue;
    if (std::memcmp(start, word.data(), word.size()) == 0) ++n;
  }
  return n;
}

bool DxfInputBytes::CountedWordLines(std::size_t from, long counts[kDxfCountedWordCount]) {
  if (!map_ || !map_->counting) return false;
  // The parts no helper has taken yet are taken here, then the helpers
  // finish theirs.
  DxfTakeParts(map_);
  DxfJoinHelpers(map_);
  map_->counting = false;  // one answer only
  const std::string_view text(data_, size_);
  from = std::min(from, size_);
  // The parts from the one that holds from on; the lines of that part that
  // start before from are not wanted, and one that starts at from counts as
  // a line even after a lone CR.
  const std::size_t first = from / DxfInputMapping::kPart;
  for (int w = 0; w < kDxfCountedWordCount; ++w) {
    long n = 0;
    for (std::size_t k = first; k < map_->partCount; ++k)
      n += map_->partCounts[k * kDxfCountedWordCount + static_cast<std::size_t>(w)];
    n -= DxfCountWordLines(text, first * DxfInputMapping::kPart, from, kDxfCountedWords[w]);
    if (from > 0 && text[from - 1] != '\n')
      n += DxfCountWordLines(text.substr(from), 0, 1, kDxfCountedWords[w]);
    counts[w] = n;
  }
  return true;
}

bool DxfInputBytes::CutShort() const {
  if (!map_) return false;
  // A helper that met the cut maps the zero pages before it marks the slot:
  // the reader can see those pages first.  Once the helpers are joined their
  // marks are all in.
  DxfJoinHelpers(map_);
  return dxfGuardSlots[map_->slot].cut.load(std::memory_order_acquire);
}

void DxfInputBytes::swap(DxfInputBytes& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(owned_, other.owned_);
  std::swap(map_, other.map_);
}

void DxfInputBytes::clear() {
  std::free(owned_);
  owned_ = nullptr;
  if (map_) DxfUnmapInput(map_);
  map_ = nullptr;
  data_ = "";
  size_ = 0;
}

// ---- the sections ---------------------------------------------------------------------------

void DxfSetGroupMode(DxfReadContext& ctx) {
  if (ctx.data.size() >= sizeof kBinarySentinel &&
      std::memcmp(ctx.data.data(), kBinarySentinel, sizeof kBinarySentinel) == 0) {
    const bool twoByte = ctx.data.size() >= 24 && ctx.data[22] == 0 && ctx.data[23] == 0;
    ctx.groupMode = twoByte ? DXF_GROUPS_BINARY2 : DXF_GROUPS_BINARY1;
    ctx.pos = sizeof kBinarySentinel;
  }
}

bool DxfReadSections(DxfReadContext& ctx, const DxfProgram& program) {
  int code = ctx.DxfReadGroup(kDxfFromFile);
  if (code != 0 && ctx.error == 0) {
    ctx.WriteLogMessage(7);
    while (ctx.error == 0 && code != 0) code = ctx.DxfReadGroup(kDxfFromFile);
  }
  ctx.importScale = 1.0;
  ctx.paper = -1;
  ctx.originOffset = {0, 0};
  int state = 1;
  bool entitiesRead = false;
  bool undefinedReported = false;
  int kw = DxfTopKeyword(ctx.value);
  while (ctx.error == 0 && kw != DXF_KW_EOF) {
    if (kw != DXF_KW_SECTION) {
      ctx.WriteLogMessage(5);
      // Go on at the next known code-0 group.
      kw = ctx.SkipToKnown(DxfTopKeyword);
      if (kw == DXF_KW_ENDSEC) kw = ctx.SkipToKnown(DxfTopKeyword);
      continue;
    }
    code = ctx.DxfReadGroup(kDxfFromFile);
    if (ctx.error) break;
    if (code != 2) {
      ctx.WriteLogMessage(8);
      if (code != 0) kw = ctx.SkipToKnown(DxfTopKeyword);
      else kw = DxfTopKeyword(ctx.value);
      if (kw == DXF_KW_OTHER) kw = ctx.SkipToKnown(DxfTopKeyword);
    } else {
      const int sec = DxfSectionKeyword(ctx.value);
      if (sec == DXF_KW_OBJECTS) break;
      bool refused = sec == DXF_KW_SKIPPED;
      if (!refused && sec <= state) {
        ctx.WriteLogMessage(sec == DXF_KW_UNKNOWN_SECTION ? 29 : sec == state ? 30 : 4);
        refused = true;
      }
      if (refused) {
        kw = ctx.SkipToKnown(DxfTopKeyword);
      } else {
        state = sec;
        switch (sec) {
          case DXF_KW_HEADER:
            ctx.ShowCaption("HEADER SECTION");
            DxfReadHeader(ctx);
            break;
          case DXF_KW_TABLES:
            ctx.ShowCaption("TABLES SECTION");
            DxfReadTables(ctx);
            break;
          case DXF_KW_BLOCKS:
            ctx.ShowCaption("BLOCKS SECTION");
            DxfReadBlocks(ctx);
            break;
          case DXF_KW_ENTITIES: {
            ctx.ShowCaption("ENTITIES SECTION");
            if (!undefinedReported) {
              ReportUndefinedLayers(ctx, program.automation);
              undefinedReported = true;
            }
            DxfXform xf;
            xf.offset = ctx.originOffset;
            xf.xFactor = xf.yFactor = 1.0 / ctx.importScale;
            ctx.otherSpaceSkipped = false;
            DxfBeginPendingFit(ctx);
            struct EntityXformUse {
              DxfReadContext& c;
              ~EntityXformUse() { c.entityXform = nullptr; }
            } use{ctx};
            ctx.entityXform = &xf;
            DxfReadEntities(ctx, program.drawingSpace, xf, nullptr);
            if (ctx.error == 0) DxfSettlePendingFit(ctx, true);
            entitiesRead = true;
            break;
          }
          default:
            break;
        }
        if (ctx.error) break;
        kw = DxfTopKeyword(ctx.value);
      }
    }
    if (kw == DXF_KW_ENDSEC) {
      kw = ctx.SkipToKnown(DxfTopKeyword);
    } else if (kw != DXF_KW_EOF) {
      ctx.WriteLogMessage(6);
    }
  }
  // No ENTITIES section came: the fit that waited for it finds nothing.
  if (ctx.error == 0) {
    DxfSettlePendingFit(ctx, true);
  } else if (ctx.fitPending) {
    // A failed read is not fitted; the document's extents are its own again.
    ctx.fitPending = false;
    if (ctx.pendingFit.begun) {
      ctx.doc.m_ExtMin = ctx.pendingFit.keptMin;
      ctx.doc.m_ExtMax = ctx.pendingFit.keptMax;
    }
  }
  return entitiesRead;
}

bool DxfMeasureEntities(DxfReadContext& ctx, double min[2], double max[2]) {
  CDrawDoc scratch;
  DxfOptions options = ctx.options;
  options.autoPaper = 0;  // DXF units: scale 1, no offset
  DxfLog quiet;           // never opened: nothing is logged twice
  DxfReadContext m(scratch, options, quiet);
  m.measuring = true;
  m.lineWidth = ctx.lineWidth;
  m.maxInsertDepth = ctx.maxInsertDepth;
  m.maxEntities = ctx.maxEntities;
  m.cp932Values = ctx.cp932Values;
  DxfProgram program;
  program.automation = true;  // no message boxes
  program.drawingSpace = 1;
  m.data.swap(ctx.data);
  bool any = false;
  try {
    DxfSetGroupMode(m);
    // Free lines, circles and arcs are not stored while measuring: they
    // extend the scratch extents as they are read, and the stored records
    // extend the same box afterwards.
    GeoBoundsInit(&scratch.m_ExtMin, &scratch.m_ExtMax);
    if (!m.data.empty() && DxfReadSections(m, program)) {
      const tagBPOINT unstoredMin = scratch.m_ExtMin, unstoredMax = scratch.m_ExtMax;
      scratch.ApplyToAllFigs(BULK_EXTENTS, 0, 0);
      if (unstoredMin.x <= unstoredMax.x && unstoredMin.y <= unstoredMax.y) {
        scratch.ExtendExtents(unstoredMin.x, unstoredMin.y);
        scratch.ExtendExtents(unstoredMax.x, unstoredMax.y);
      }
      // The read to come makes about as many records as this one saw: its
      // stores are sized up front, so that each fills one block (in huge
      // pages where the system gives them) instead of thousands of small
      // ones.
      auto room = [](auto& store, long more) {
        const long want = static_cast<long>(store.Size()) + more;
        if (more > 0 && want < 0x7FFFFFFF) store.Reserve(static_cast<int>(want));
      };
      room(ctx.doc.m_Lines, static_cast<long>(scratch.m_Lines.Size()) + m.measuredLines);
      room(ctx.doc.m_Circles, static_cast<long>(scratch.m_Circles.Size()) + m.measuredCircles);
      room(ctx.doc.m_Polylines, static_cast<long>(scratch.m_Polylines.Size()));
      const tagBPOINT lo = scratch.m_ExtMin, hi = scratch.m_ExtMax;
      any = lo.x <= hi.x && lo.y <= hi.y && std::isfinite(lo.x) && std::isfinite(lo.y) &&
            std::isfinite(hi.x) && std::isfinite(hi.y);
      if (any) {
        min[0] = lo.x;
        min[1] = lo.y;
        max[0] = hi.x;
        max[1] = hi.y;
      }
    }
  } catch (...) {
    m.data.swap(ctx.data);
    throw;
  }
  m.data.swap(ctx.data);
  return any;
}

void DxfFinalPass(DxfReadContext& ctx, const DxfProgram& program) {
  CDrawDoc& doc = ctx.doc;
  doc.ApplyToAllFigs(BULK_EXTENTS, 0, 0);
  tagBPOINT mn = doc.m_ExtMin, mx = doc.m_ExtMax;
  const bool any = mn.x <= mx.x && mn.y <= mx.y;
  tagBLINE frame{};
  int paper = ctx.paper;
  if (paper >= 0) {
    PaperGetSize(paper, &frame);
    doc.ExtendExtents(frame.p1.x, frame.p1.y);
    doc.ExtendExtents(frame.p2.x, frame.p2.y);
  } else {
    if (any) {
      const double dx = mx.x - mn.x, dy = mx.y - mn.y;
      if (dx != 0 && dy == 0) {
        mn.y -= 0.35 * dx;
        mx.y += 0.35 * dx;
      } else if (dx == 0 && dy != 0) {
        mn.x -= 0.7 * dy;
        mx.x += 0.7 * dy;
      } else if (dx == 0 && dy == 0) {
        mn.x -= 105;
        mx.x += 105;
      }
    }
    if (any && mx.x > mn.x && mx.y > mn.y) {
      GeoExtendLineBothEnds(&mn, &mx, 0.05);
      frame = {mn, mx};
    } else if (!ctx.constructionLines.empty()) {
      frame = {{-1e20, -1e20}, {1e20, 1e20}};
    } else {
      paper = doc.m_nPaper;
      PaperGetSize(paper, &frame);
      if (frame.p2.x <= 0 || frame.p2.y <= 0) {
        paper = 3;
        PaperGetSize(paper, &frame);
      }
    }
  }
  const double rect[4] = {frame.p1.x, frame.p1.y, frame.p2.x, frame.p2.y};
  for (int i = 0; i < 4; ++i) doc.m_Native.paperFrame[i] = doc.m_Native.appliedPaperFrame[i] = rect[i];
  doc.m_nPaper = paper;
  doc.m_dDisplayScale = doc.m_dCurScale = ctx.importScale;
  for (tagLAYERGROUP& g : doc.m_LayerGroups) g.scale = ctx.importScale;

  DxfPlaceConstructionLines(ctx);

  DxfOptions& o = ctx.options;
  if (o.autoLayer && o.setLayer && o.sortLayerNo) {
    const bool placed =
        program.hooks.placeLayersByNamePrefix && program.hooks.placeLayersByNamePrefix(doc);
    if (!placed && o.sortLayer && program.hooks.sortLayersByName)
      program.hooks.sortLayersByName(doc);
    FollowMovedLayers(doc, o);
  }
}


DxfReadResult ReadDxf(CDrawDoc& doc, const std::filesystem::path& path, DxfProgram& program,
                      const std::string& typeWord, CDrawDoc* statusDoc) {
  DxfReadResult res;
  CDrawDoc* status = statusDoc ? statusDoc : &doc;
  DxfInputBytes data;
  if (!data.ReadFile(path)) {
    cw::ReportException(cw::CFileException::FromErrno(errno, path.string()));
    res.error = -1;
    return res;
  }
  std::error_code ec;
  std::filesystem::path shown = std::filesystem::absolute(path, ec);
  if (ec) shown = path;
  const std::string first = cw::Utf8ToCp932(shown.string() + "を開いています...");
  status->StatusProgress(first, 0);
  DxfLog log;
  log.OpenIn("DxfLog.txt", first);

  // The read works on its own copy: the map it fills and the names it
  // finds undefined are this file's and go back with the result.
  DxfOptions options = program.options;
  DxfReadContext ctx(doc, options, log);
  ctx.data.swap(data);
  ctx.statusDoc = status;
  ctx.drawingSpace = program.drawingSpace;
  ctx.lineWidth = program.hooks.lineWidth ? program.hooks.lineWidth() : doc.m_nCurWidth;
  DxfSetGroupMode(ctx);
  ResetWorkingLists(options);

  bool entitiesRead = false;
  try {
    if (!ctx.data.empty()) entitiesRead = DxfReadSections(ctx, program);
  } catch (const std::bad_alloc&) {
    ctx.error = 1;
  } catch (const cw::CException& e) {
    cw::ReportException(e);
    ctx.error = -1;
  }
  // A mapped file that shrank under the read gave zero bytes for the rest:
  // what was read is not the file.
  if (ctx.error == 0 && ctx.data.CutShort()) {
    ctx.WriteLogMessage(1);
    ctx.error = 1;
  }
  if (ctx.error == 0 && !entitiesRead) {
    cw::ReportError(kNoEntities, path.string());
    ctx.error = -1;
  }
  // The reader's working state goes before the final pass.
  ctx.data.clear();
  ctx.ClearGroups();
  ctx.blocks.clear();
  std::vector<std::string>().swap(ctx.blockLines);
  ctx.verticalStyles.clear();

  if (ctx.error == 0) {
    try {
      DxfFinalPass(ctx, program);
    } catch (const std::bad_alloc&) {
      ctx.error = 1;
    }
  }
  ctx.constructionLines.clear();
  if (ctx.error == 0) ReportCuts(ctx, program.automation);
  if (program.hooks.normalizeTextFormats) program.hooks.normalizeTextFormats(doc);
  status->StatusProgress(std::string(), -1);
  log.Close();
  res.logState = log.State();
  if (log.State() > 0) res.logPath = log.Path();
  if (log.State() > 1 && options.logfile && program.hooks.openLog) program.hooks.openLog(log.Path());

  res.error = ctx.error;
  res.options = std::move(options);
  res.insertsCut = ctx.insertsCut;
  res.entitiesCut = ctx.entitiesCut;
  res.insertsCycled = ctx.insertsCycled;
  res.hatchesSkipped = ctx.hatchesSkipped;
  res.otherSpaceLeftOut = ctx.otherSpaceLeftOut;
  res.insertsUndefined = ctx.insertsUndefined;
  res.kindsLeftOut = ctx.kindsLeftOut;
  res.otherSpaceSkipped = ctx.otherSpaceSkipped;
  res.sourceApplication = ctx.sourceApplication;
  res.sourceVersion = ctx.sourceVersion;
  if (res.error == 0 && res.otherSpaceSkipped && !program.automation &&
      program.hooks.startOtherSpace)
    program.hooks.startOtherSpace(typeWord, shown);
  return res;
}

}  // namespace tv
