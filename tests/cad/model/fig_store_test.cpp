// The record store: records in blocks that never move while the store
// grows, reserved stores in one contiguous run, and the remove operations.

#include "cad/model/fig_store.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace tv {
namespace {

// A record that counts the live copies, so that every made record is seen
// to be destroyed exactly once.
struct Counted {
  static inline int alive = 0;
  int value = 0;
  std::string text;
  explicit Counted(int v = 0) : value(v), text(std::to_string(v)) { ++alive; }
  Counted(const Counted& o) : value(o.value), text(o.text) { ++alive; }
  Counted(Counted&& o) noexcept : value(o.value), text(std::move(o.text)) { ++alive; }
  Counted& operator=(const Counted&) = default;
  Counted& operator=(Counted&&) noexcept = default;
  ~Counted() { --alive; }
};

std::vector<int> Values(const CFigStore<Counted>& s) {
  std::vector<int> v;
  for (const Counted& c : s) v.push_back(c.value);
  return v;
}

TEST(FigStore, AppendingNeverMovesStoredRecords) {
  struct Case {
    int reserve;  // 0: none
    int count;
  };
  for (const Case c : {Case{0, 5000}, Case{100, 5000}, Case{5000, 5000}, Case{3000, 20000}}) {
    SCOPED_TRACE(c.reserve);
    CFigStore<Counted> s;
    s.Reserve(c.reserve);
    std::vector<const Counted*> where;
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(s.Append(Counted(i)), i);
      where.push_back(&s[i]);
    }
    ASSERT_EQ(s.Size(), c.count);
    EXPECT_EQ(s.used, c.count);
    for (int i = 0; i < c.count; ++i) {
      ASSERT_EQ(&s[i], where[static_cast<std::size_t>(i)]);
      ASSERT_EQ(s[i].value, i);
    }
  }
}

TEST(FigStore, ReservedStoreHoldsItsRecordsInOneRun) {
  for (const int n : {1, 17, 1000, 70000}) {
    SCOPED_TRACE(n);
    CFigStore<double> s;
    s.Reserve(n);
    for (int i = 0; i < n; ++i) s.Append(static_cast<double>(i));
    for (int i = 1; i < n; ++i) ASSERT_EQ(&s[i], &s[0] + i);
  }
}

// The flags the kernel shows for the mapping that holds address a
// ("VmFlags" of /proc/self/smaps); empty when not found.
std::string MappingFlags(const void* a) {
  std::ifstream in("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(a);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    unsigned long lo = 0, hi = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &lo, &hi) == 2 && line.find(':') > 8) {
      inside = at >= lo && at < hi;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.substr(8);
    }
  }
  return {};
}

// A block of many megabytes takes huge pages over the records the reserved
// count will fill and ordinary pages past them, so that the last huge page
// never reaches beyond the last record.
TEST(FigStore, HugePagesEndAtTheReservedCount) {
  struct Rec {
    double v[8];
  };
  constexpr int kReserved = 150000;  // 9.6 MB in a block of 262144 records
  CFigStore<Rec> s;
  s.Reserve(kReserved);
  s.Emplace();
  const Rec* first = &s[0];
  const std::string inside = MappingFlags(first + 1024);
  if (inside.find(" hg") == std::string::npos) GTEST_SKIP() << "no huge pages here";
  EXPECT_NE(MappingFlags(first + kReserved - 40000).find(" hg"), std::string::npos);
  EXPECT_EQ(MappingFlags(first + kReserved + 1024).find(" hg"), std::string::npos);
  EXPECT_EQ(MappingFlags(first + 262143).find(" hg"), std::string::npos);
  // Records past the reserved count are stored and read as any other.
  for (int i = 1; i < kReserved + 5000; ++i) s[s.Emplace()].v[0] = i;
  EXPECT_EQ(s[kReserved + 4999].v[0], kReserved + 4999);
}

// Whether every page of [from, to) is resident.
bool AllResident(const void* from, const void* to) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(from) & ~(page - 1);
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(to);
  std::vector<unsigned char> in((last - first + page - 1) / page);
  if (::mincore(reinterpret_cast<void*>(first), last - first, in.data()) != 0) return false;
  return std::all_of(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; });
}

// The pages the reserved records will fill outside whole huge pages are
// there as soon as their block is made, not faulted in one by one as the
// records come: in a block under a huge page, and after the huge pages of a
// larger one.
TEST(FigStore, ReservedRecordsFindTheirSmallPagesPresent) {
#ifdef MADV_POPULATE_WRITE
  {
    void* probe = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(probe, MAP_FAILED);
    const bool can = ::madvise(probe, 4096, MADV_POPULATE_WRITE) == 0;
    ::munmap(probe, 4096);
    if (!can) GTEST_SKIP() << "the system does not make pages present on request";
  }
  struct Rec {
    double v[8];
  };
  for (const int reserved : {20000, 150000}) {  // 1.28 MB; 9.6 MB with 1.6 MB past the huge pages
    CFigStore<Rec> s;
    s.Reserve(reserved);
    s.Emplace();
    const Rec* first = &s[0];
    const std::size_t bytes = sizeof(Rec) * static_cast<std::size_t>(reserved);
    const std::size_t small = bytes < cw::kHugePageBytes ? bytes : bytes % cw::kHugePageBytes;
    const char* end = reinterpret_cast<const char*>(first) + bytes;
    EXPECT_TRUE(AllResident(end - small + 4096, end - 4096)) << reserved;
    for (int i = 1; i < reserved; ++i) s[s.Emplace()].v[0] = i;
    EXPECT_EQ(s[reserved - 1].v[0], reserved - 1);
  }
#else
  GTEST_SKIP() << "no MADV_POPULATE_WRITE";
#endif
}

// The room ahead is where the reserved records will go, up to the end of
// the block, and asking for it makes no record.
TEST(FigStore, RoomAheadIsWhereTheReservedRecordsGo) {
  struct Case {
    int reserve;  // 0: none
    int made;     // records made before asking
    int expectRecords;  // the room ahead, in records
  };
  // Reserving 100 makes one block of 128; without a reserve nothing is expected.
  for (const Case c : {Case{0, 0, 0}, Case{0, 10, 0}, Case{100, 0, 100}, Case{100, 40, 60},
                       Case{100, 100, 0}, Case{100, 120, 0}, Case{70000, 1, 69999}}) {
    SCOPED_TRACE(c.reserve * 1000 + c.made);
    CFigStore<double> s;
    s.Reserve(c.reserve);
    for (int i = 0; i < c.made; ++i) s.Append(static_cast<double>(i));
    const auto [room, bytes] = s.RoomAhead();
    EXPECT_EQ(bytes, sizeof(double) * static_cast<std::size_t>(c.expectRecords));
    EXPECT_EQ(s.Size(), c.made);
    EXPECT_EQ(s.used, c.made);
    if (c.expectRecords == 0) {
      EXPECT_EQ(room, nullptr);
      continue;
    }
    const int at = s.Append(-1.0);
    EXPECT_EQ(static_cast<void*>(&s[at]), room);
    for (int i = at + 1; i < c.reserve; ++i) s.Append(static_cast<double>(i));
    EXPECT_EQ(static_cast<const void*>(&s[c.reserve - 1] + 1),
              static_cast<const char*>(room) + bytes);
  }
}

TEST(FigStore, RemoveOperationsKeepOrderAndDestroyEveryRecord) {
  struct Case {
    const char* name;
    void (*op)(CFigStore<Counted>&);
    std::vector<int> expect;  // of the records 0 .. 9
  };
  const Case cases[] = {
      {"truncate", [](CFigStore<Counted>& s) { s.Truncate(4); }, {0, 1, 2, 3}},
      {"truncate beyond",
       [](CFigStore<Counted>& s) { s.Truncate(20); },
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"truncate negative", [](CFigStore<Counted>& s) { s.Truncate(-1); }, {}},
      {"erase middle", [](CFigStore<Counted>& s) { s.Erase(2, 5); }, {0, 1, 5, 6, 7, 8, 9}},
      {"erase clamped", [](CFigStore<Counted>& s) { s.Erase(-3, 2); }, {2, 3, 4, 5, 6, 7, 8, 9}},
      {"erase tail", [](CFigStore<Counted>& s) { s.Erase(8, 30); }, {0, 1, 2, 3, 4, 5, 6, 7}},
      {"erase nothing",
       [](CFigStore<Counted>& s) { s.Erase(5, 5); },
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"swap", [](CFigStore<Counted>& s) { s.Swap(0, 9); }, {9, 1, 2, 3, 4, 5, 6, 7, 8, 0}},
      {"clear", [](CFigStore<Counted>& s) { s.Clear(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      CFigStore<Counted> s;
      for (int i = 0; i < 10; ++i) s.Append(Counted(i));
      c.op(s);
      EXPECT_EQ(Values(s), c.expect);
      EXPECT_EQ(s.used, s.Size());
      EXPECT_EQ(Counted::alive, s.Size());
      // The store takes records again after the operation.
      s.Append(Counted(42));
      EXPECT_EQ(s[s.Size() - 1].value, 42);
    }
    EXPECT_EQ(Counted::alive, 0);
  }
}

TEST(FigStore, RemovingAcrossBlocksKeepsTheRest) {
  CFigStore<Counted> s;
  for (int i = 0; i < 3000; ++i) s.Append(Counted(i));
  s.Erase(10, 2500);
  ASSERT_EQ(s.Size(), 510);
  EXPECT_EQ(s[9].value, 9);
  EXPECT_EQ(s[10].value, 2500);
  EXPECT_EQ(s[509].value, 2999);
  s.Truncate(0);
  EXPECT_EQ(Counted::alive, 0);
  s.Reserve(100);
  for (int i = 0; i < 100; ++i) s.Append(Counted(i));
  EXPECT_EQ(s[99].value, 99);
}

TEST(FigStore, CopiesAndMovesCarryRecordsAndCounts) {
  CFigStore<Counted> a;
  for (int i = 0; i < 1500; ++i) a.Append(Counted(i));
  a.live = 7;
  a.used = 1400;
  CFigStore<Counted> b(a);
  EXPECT_EQ(Values(b), Values(a));
  EXPECT_EQ(b.live, 7);
  EXPECT_EQ(b.used, 1400);
  CFigStore<Counted> c(std::move(b));
  EXPECT_EQ(c.Size(), 1500);
  EXPECT_EQ(b.Size(), 0);
  EXPECT_EQ(c.used, 1400);
  b = c;
  EXPECT_EQ(Values(b), Values(a));
  c = std::move(a);
  EXPECT_EQ(c.Size(), 1500);
  EXPECT_EQ(Counted::alive, 3000);
}

TEST(FigStore, IteratorsWalkAndIndexLikeTheStore) {
  CFigStore<int> s;
  for (int i = 0; i < 3000; ++i) s.Append(3000 - i);
  EXPECT_EQ(s.end() - s.begin(), 3000);
  EXPECT_EQ(*(s.begin() + 2999), 1);
  EXPECT_EQ(s.begin()[5], 2995);
  std::sort(s.begin(), s.end());
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(s[i], i + 1);
  const CFigStore<int>& cs = s;
  EXPECT_EQ(std::count_if(cs.begin(), cs.end(), [](int v) { return v % 2 == 0; }), 1500);
  EXPECT_EQ(s.Find(3000), nullptr);
  EXPECT_THROW(s.At(-1), std::invalid_argument);
}

}  // namespace
}  // namespace tv
