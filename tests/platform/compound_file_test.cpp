// Compound files: round trips through our writer and reader, the files
// judged by independent readers (olefile, gsf), files made by gsf read by
// us, atomic saving, and damaged files refused cleanly.
#include "platform/compound_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/fifo_guard.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Expected text for a file of another format. It is spelled out here, so a change of wording in
// the library fails the damage test, while the text for damaged files is taken from
// StorageError::DamagedText().
const std::string kFormatMessage = "ファイル形式が違います。";

using cw::test::RunProgram;
using cw::test::TempFolder;

// Fills n bytes from a 32-bit xorshift generator, so equal arguments give equal bytes and a test
// can rebuild its expected data instead of keeping it. The + 1 matters for seed 0: a zero state
// would stay zero through every shift and give only zero bytes.
Bytes Pattern(std::size_t n, unsigned seed) {
  Bytes b(n);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& v : b) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    v = static_cast<std::uint8_t>(x);
  }
  return b;
}

// A file that cannot be opened gives an empty vector, not an error, so callers that index into the
// result depend on the file being there.
Bytes ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const Bytes& b) {
  // Truncation matters because the damage tests write shorter data over the same path again and
  // again; a longer old tail would otherwise remain.
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::string Judge(const fs::path& file, int* status) {
  return RunProgram(
      {CW_PYTHON, std::string(CW_SOURCE_DIR) + "/tests/platform/cfb_judge.py", file.string()},
      status);
}

// Hashes through the sha256sum program, so the expected digest does not come from the code under
// test. The first 64 characters of its output are the hex digest, before the file name. The input
// goes to a fixed name in dir, overwritten on each call and left there, which counts of files in
// that folder would include.
std::string Sha256(const Bytes& data, const TempFolder& dir) {
  const fs::path p = dir / "sha-input";
  WriteFile(p, data);
  int status = 0;
  return RunProgram({"sha256sum", p.string()}, &status).substr(0, 64);
}

// The chain stops at the first step that fails, so Commit is reached only when both streams were
// written. On failure the writer is destroyed without a commit. An empty vector makes a stream of
// length zero.
bool WriteSample(const fs::path& target, const Bytes& contents, const Bytes& summary) {
  cw::CompoundWriter w;
  return w.Create(target) && w.WriteStream(cw::kContentsStreamName, contents) &&
         w.WriteStream(cw::kSummaryInformationStreamName, summary) && w.Commit();
}

// Whether this process has libgsf mapped.
bool GsfMapped() {
  // Linux lists each file mapped into the process in this table, so a library shows up by name
  // once the loader has brought it in.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libgsf-1.so") != std::string::npos) return true;
  return false;
}

// A program that reads and writes no compound file never loads libgsf (nor
// the libraries it brings); the first file made loads it, and the file
// reads back.  Checked in a child process, whose start no other test has
// touched.
TEST(CompoundFile, LibgsfIsLoadedByTheFirstCompoundFile) {
  TempFolder dir;
  const fs::path file = dir / "first.tvd";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child gathers its findings as bits, since a gtest failure recorded here would stay in the
  // child's copy of memory. An exit code of 6, for example, would mean that the file could not be
  // made (2) and libgsf was not mapped afterwards (4).
  if (child == 0) {
    int code = 0;
    if (GsfMapped()) code |= 1;
    if (!WriteSample(file, Pattern(100, 4), Pattern(10, 5))) code |= 2;
    if (!GsfMapped()) code |= 4;
    cw::StorageError err;
    Bytes got;
    if (!cw::OpenCompoundFile(file, &err).ReadStream(cw::kContentsStreamName, &got) ||
        got != Pattern(100, 4))
      code |= 8;
    // _Exit skips destructors and exit handlers, so the child neither removes the temporary folder
    // the parent still owns nor runs the rest of the test program.
    std::_Exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // An exit code exists only after a normal exit; a child killed by a signal has to be ruled out
  // before the bits are read.
  ASSERT_TRUE(WIFEXITED(status));
  const int code = WEXITSTATUS(status);
  EXPECT_EQ(code & 1, 0) << "libgsf mapped before any compound file";
  EXPECT_EQ(code & 2, 0) << "the compound file could not be made";
  EXPECT_EQ(code & 4, 0) << "libgsf not mapped after a compound file was made";
  EXPECT_EQ(code & 8, 0) << "the compound file did not read back";
}

TEST(CompoundFile, RoundTripWithSubStorage) {
  TempFolder dir;
  const fs::path file = dir / "a.tvd";
  const Bytes contents = Pattern(5000, 1), summary = Pattern(300, 2), item = Pattern(70, 3);
  cw::CompoundWriter w;
  ASSERT_TRUE(w.Create(file));
  ASSERT_TRUE(w.WriteStream("Contents", contents));
  // Streams written between BeginStorage and EndStorage belong to the sub-storage; the summary
  // written after EndStorage lands in the root again. The reading half below relies on this
  // nesting.
  ASSERT_TRUE(w.BeginStorage("Embedding 1"));
  ASSERT_TRUE(w.BeginStream("Item"));
  // The 70 bytes go in as 30 and then 40, to show that successive appends join without a gap or
  // overlap.
  ASSERT_TRUE(w.Append(item.data(), 30));
  ASSERT_TRUE(w.Append(item.data() + 30, 40));
  ASSERT_TRUE(w.EndStream());
  // A null pointer is accepted with a length of zero, and the stream must still exist and read
  // back empty.
  ASSERT_TRUE(w.WriteStream("Empty", nullptr, 0));
  ASSERT_TRUE(w.EndStorage());
  ASSERT_TRUE(w.WriteStream(cw::kSummaryInformationStreamName, summary));
  ASSERT_TRUE(w.Commit()) << w.error().detail;

  cw::StorageError err;
  cw::CompoundStorage root = cw::OpenCompoundFile(file, &err);
  ASSERT_TRUE(root.valid()) << err.detail;
  std::map<std::string, cw::CompoundEntry> seen;
  for (const auto& e : root.List()) seen[e.name] = e;
  // Three entries, not five: "Item" and "Empty" sit inside the sub-storage, and List gives only
  // the direct children of the storage it is called on.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen["Contents"].size, 5000u);
  EXPECT_EQ(seen["\005SummaryInformation"].size, 300u);  // the control character kept
  EXPECT_TRUE(seen["Embedding 1"].is_storage);

  Bytes got;
  ASSERT_TRUE(root.ReadStream("Contents", &got));
  EXPECT_EQ(got, contents);
  ASSERT_TRUE(root.ReadStream("contents", &got));  // names compare without case
  EXPECT_EQ(got, contents);
  ASSERT_TRUE(root.ReadStream(cw::kSummaryInformationStreamName, &got));
  EXPECT_EQ(got, summary);

  cw::CompoundStorage sub = root.OpenStorage("Embedding 1", &err);
  ASSERT_TRUE(sub.valid()) << err.detail;
  ASSERT_TRUE(sub.ReadStream("Item", &got));
  EXPECT_EQ(got, item);
  ASSERT_TRUE(sub.ReadStream("Empty", &got));
  EXPECT_TRUE(got.empty());

  EXPECT_FALSE(root.ReadStream("Missing", &got, &err));
  EXPECT_EQ(err.kind, cw::StorageError::Kind::NotFound);
  EXPECT_FALSE(root.ReadStream("Embedding 1", &got, &err));  // a storage, not a stream
  EXPECT_FALSE(root.OpenStorage("Contents", &err).valid());
}

// A stream opened for reading gives its bytes in any pieces, in order, and
// refuses a read beyond its end; the storage may go while the reader lives.
TEST(CompoundFile, StreamsReadInPieces) {
  TempFolder dir;
  const fs::path file = dir / "pieces.tvd";
  // The two sizes take different paths in the format: streams under 4096 bytes are packed into the
  // mini stream, longer ones have sectors of their own.
  const Bytes big = Pattern(3'000'000, 7), small = Pattern(1000, 8);
  cw::CompoundWriter w;
  ASSERT_TRUE(w.Create(file));
  ASSERT_TRUE(w.WriteStream("Small", small));
  ASSERT_TRUE(w.BeginStream("Contents"));
  // The last piece is clipped to what is left: 45 full pieces cover 2,949,120 bytes and the 46th
  // holds the remaining 50,880.
  for (std::size_t at = 0; at < big.size(); at += 65536)
    ASSERT_TRUE(w.Append(big.data() + at, std::min<std::size_t>(65536, big.size() - at)));
  ASSERT_TRUE(w.EndStream());
  ASSERT_TRUE(w.Commit()) << w.error().detail;

  struct Case {
    const char* name;
    const Bytes* want;
    std::size_t piece;
  };
  // The piece sizes cover an even division (3000 reads of 1000), a short last read (two of
  // 1,048,576, then 902,848), the whole stream at once, and pieces unaligned with any sector (142
  // reads of 7, then one of 6).
  for (const Case c : {Case{"Contents", &big, 1000}, Case{"Contents", &big, 1 << 20},
                       Case{"Contents", &big, 3'000'000}, Case{"Small", &small, 7}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.piece));
    // Declared outside the inner block so that it outlives root, which is destroyed before the
    // first read.
    cw::CompoundStreamReader reader;
    {
      cw::CompoundStorage root = cw::OpenCompoundFile(file);
      ASSERT_TRUE(root.OpenStream(c.name, &reader));
    }
    ASSERT_TRUE(reader.valid());
    EXPECT_EQ(reader.size(), c.want->size());
    Bytes got;
    Bytes piece(c.piece);
    // The loop ends only if each Read advances position by the bytes it gave. The request is
    // clipped to the remainder because a read that crosses the end is refused, not shortened.
    while (reader.position() < reader.size()) {
      const std::size_t n =
          std::min<std::size_t>(c.piece, static_cast<std::size_t>(reader.size() - reader.position()));
      ASSERT_TRUE(reader.Read(piece.data(), n));
      got.insert(got.end(), piece.begin(), piece.begin() + static_cast<long>(n));
    }
    EXPECT_EQ(got, *c.want);
    cw::StorageError err;
    // The reader now stands exactly at the end, so even a single byte is too much and must be
    // reported as a format error.
    EXPECT_FALSE(reader.Read(piece.data(), 1, &err));
    EXPECT_EQ(err.kind, cw::StorageError::Kind::Format);
  }
  cw::CompoundStorage root = cw::OpenCompoundFile(file);
  cw::CompoundStreamReader reader;
  cw::StorageError err;
  EXPECT_FALSE(root.OpenStream("Missing", &reader, &err));
  EXPECT_EQ(err.kind, cw::StorageError::Kind::NotFound);
  EXPECT_FALSE(reader.valid());
}

TEST(CompoundFile, IndependentReadersAcceptOurFiles) {
  TempFolder dir;
  const fs::path file = dir / "judge.tvd";
  const Bytes contents = Pattern(1234, 4), summary = Pattern(100, 5);
  ASSERT_TRUE(WriteSample(file, contents, summary));
  int status = 0;
  const std::string out = Judge(file, &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("stream Contents 1234 " + Sha256(contents, dir)), std::string::npos) << out;
  // The judge prints the control character as the four visible characters \x05, hence the doubled
  // backslash, whereas gsf below prints the raw byte.
  EXPECT_NE(out.find("stream \\x05SummaryInformation 100 " + Sha256(summary, dir)),
            std::string::npos)
      << out;
  const std::string listing = RunProgram({"gsf", "list", file.string()}, &status);
  ASSERT_EQ(status, 0) << listing;
  EXPECT_NE(listing.find("1234 Contents"), std::string::npos) << listing;
  // gsf prints the name as stored, control character included.
  EXPECT_NE(listing.find(" 100 \005SummaryInformation"), std::string::npos) << listing;
}

// Over 7 MB the allocation table needs more than the 109 sectors the header
// lists, so the extended table chain is in use both ways.
TEST(CompoundFile, BigStreamUsesExtendedAllocationTables) {
  TempFolder dir;
  const fs::path file = dir / "big.tvd";
  // With 512-byte sectors 9,437,261 bytes need 18,433 sectors. An allocation table sector
  // describes 128 of them, so at least 145 table sectors are needed, 36 more than the header can
  // list.
  const Bytes contents = Pattern(9 * 1024 * 1024 + 77, 6), summary = Pattern(64, 7);
  {
    cw::CompoundWriter w;
    ASSERT_TRUE(w.Create(file));
    ASSERT_TRUE(w.BeginStream("Contents"));
    for (std::size_t at = 0; at < contents.size(); at += 1000000)
      ASSERT_TRUE(
          w.Append(contents.data() + at, std::min<std::size_t>(1000000, contents.size() - at)));
    ASSERT_TRUE(w.EndStream());
    ASSERT_TRUE(w.WriteStream(cw::kSummaryInformationStreamName, summary));
    ASSERT_TRUE(w.Commit()) << w.error().detail;
  }
  const Bytes raw = ReadFile(file);
  ASSERT_GE(raw.size(), 512u);
  // The counts are read straight from the header: allocation table sectors at 0x2C, extension
  // sectors at 0x48. Without this check the test could pass on a file that never left the header's
  // own list. The copy takes the host's byte order, which must be little-endian like the file's.
  std::uint32_t num_difat = 0, num_fat = 0;
  std::memcpy(&num_fat, raw.data() + 0x2C, 4);
  std::memcpy(&num_difat, raw.data() + 0x48, 4);
  EXPECT_GT(num_fat, 109u);
  EXPECT_GE(num_difat, 1u);

  Bytes got;
  cw::StorageError err;
  cw::CompoundStorage root = cw::OpenCompoundFile(file, &err);
  ASSERT_TRUE(root.valid()) << err.detail;
  ASSERT_TRUE(root.ReadStream("Contents", &got, &err)) << err.detail;
  EXPECT_TRUE(got == contents);
  int status = 0;
  const std::string out = Judge(file, &status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(
      out.find("stream Contents " + std::to_string(contents.size()) + " " + Sha256(contents, dir)),
      std::string::npos)
      << out;

  // A big file made by gsf reads too.
  const fs::path src = dir / "payload.bin";
  WriteFile(src, contents);
  const fs::path made = dir / "made-big.ole";
  // Run inside the folder so that the input can be given by its bare name, which is the name the
  // stream is looked up under below.
  RunProgram({"gsf", "createole", made.string(), "payload.bin"}, &status, dir.Path());
  ASSERT_EQ(status, 0);
  root = cw::OpenCompoundFile(made, &err);
  ASSERT_TRUE(root.valid()) << err.detail;
  ASSERT_TRUE(root.ReadStream("payload.bin", &got, &err)) << err.detail;
  EXPECT_TRUE(got == contents);
}

TEST(CompoundFile, ReadsFilesMadeByGsf) {
  TempFolder dir;
  // 4095 and 4096 stand on the two sides of the format's cutoff: the first is still kept in the
  // mini stream, the second already in ordinary sectors.
  const Bytes small = Pattern(10, 8), mid = Pattern(4095, 9), large = Pattern(4096, 10);
  WriteFile(dir / "small", small);
  WriteFile(dir / "mid", mid);
  WriteFile(dir / "large", large);
  const fs::path made = dir / "made.ole";
  int status = 0;
  const std::string out =
      RunProgram({"gsf", "createole", made.string(), "small", "mid", "large"}, &status, dir.Path());
  ASSERT_EQ(status, 0) << out;
  cw::StorageError err;
  cw::CompoundStorage root = cw::OpenCompoundFile(made, &err);
  ASSERT_TRUE(root.valid()) << err.detail;
  EXPECT_EQ(root.List().size(), 3u);
  const std::pair<const char*, const Bytes*> cases[] = {
      {"small", &small}, {"mid", &mid}, {"large", &large}};
  for (const auto& [name, want] : cases) {
    Bytes got;
    ASSERT_TRUE(root.ReadStream(name, &got, &err)) << name << ": " << err.detail;
    EXPECT_EQ(got, *want) << name;
  }
}

TEST(CompoundFile, SaveIsAtomic) {
  TempFolder dir;
  const fs::path file = dir / "keep.tvd";
  const Bytes first = Pattern(600, 11), second = Pattern(900, 12);
  ASSERT_TRUE(WriteSample(file, first, {}));
  ::chmod(file.c_str(), 0640);
  {
    // Until Commit the old file stays; an abandoned save leaves no trace.
    cw::CompoundWriter w;
    ASSERT_TRUE(w.Create(file));
    ASSERT_TRUE(w.WriteStream("Contents", second));
    Bytes got;
    // Read while the writer is still open and holds new data, so this proves that writing does not
    // go into the target itself.
    ASSERT_TRUE(cw::OpenCompoundFile(file).ReadStream("Contents", &got));
    EXPECT_EQ(got, first);
  }
  std::size_t files = 0;
  // A count of one means that the abandoned writer removed whatever working file it had made
  // beside the target.
  for (const auto& e : fs::directory_iterator(dir.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
  {
    cw::CompoundWriter w;
    ASSERT_TRUE(w.Create(file));
    ASSERT_TRUE(w.WriteStream("Contents", second));
    ASSERT_TRUE(w.Commit());
  }
  Bytes got;
  ASSERT_TRUE(cw::OpenCompoundFile(file).ReadStream("Contents", &got));
  EXPECT_EQ(got, second);
  // Equals 0640, the mode set on the old file before the saves, so a commit must carry the
  // target's permissions over to the new contents.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  files = 0;
  for (const auto& e : fs::directory_iterator(dir.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST(CompoundFile, OnlyRegularFilesAreOpened) {
  TempFolder dir;
  const fs::path fifo = dir / "pipe.jww";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  cw_test::FifoGuard guard(fifo);
  cw::StorageError err;
  // Starts as true so that the later check for false proves the call returned and set it; a
  // blocked call would leave it true.
  bool is_compound = true;
  // Opening a pipe for reading normally waits until somebody opens it for writing, so a reader
  // that opens first and checks later would hang here. The guard runs both calls and tells whether
  // they blocked.
  guard.Run([&] {
    is_compound = cw::IsCompoundFile(fifo);
    cw::OpenCompoundFile(fifo, &err);
  });
  EXPECT_FALSE(guard.Blocked());
  EXPECT_FALSE(is_compound);
  EXPECT_EQ(err.kind, cw::StorageError::Kind::Io);
  EXPECT_NE(err.os_error, 0);

  cw::StorageError dir_err;
  cw::OpenCompoundFile(dir.Path(), &dir_err);
  EXPECT_EQ(dir_err.kind, cw::StorageError::Kind::Io);
  EXPECT_EQ(dir_err.os_error, EISDIR);
}

TEST(CompoundFile, SavesLeaveOddAndReadOnlyTargetsAlone) {
  TempFolder dir;
  const fs::path fifo = dir / "pipe.jww";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  cw::CompoundWriter w;
  EXPECT_FALSE(w.Create(fifo));
  EXPECT_EQ(w.error().kind, cw::StorageError::Kind::Io);
  EXPECT_EQ(w.error().os_error, EINVAL);
  // The pipe must still be a pipe: a save that renamed its result over the target would have
  // turned it into a regular file.
  EXPECT_TRUE(fs::is_fifo(fifo));

  const fs::path locked = dir / "locked.jww";
  const Bytes first = Pattern(600, 5);
  ASSERT_TRUE(WriteSample(locked, first, {}));
  ::chmod(locked.c_str(), 0444);
  EXPECT_FALSE(WriteSample(locked, Pattern(700, 6), {}));
  // The writer that was refused for the pipe is used again, so a failed Create must leave it
  // usable and its error must be replaced, EINVAL giving way to EACCES.
  EXPECT_FALSE(w.Create(locked));
  EXPECT_EQ(w.error().os_error, EACCES);
  Bytes got;
  ASSERT_TRUE(cw::OpenCompoundFile(locked).ReadStream(cw::kContentsStreamName, &got));
  EXPECT_EQ(got, first);
  std::size_t files = 0;
  // Counts every entry, not just regular files, because the pipe is one of the two expected; a
  // third would be a leftover of a refused save.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 2u);
}

TEST(CompoundFile, WriterRefusesMisuseAndReportsIoFailures) {
  TempFolder dir;
  struct Case {
    const char* what;
    bool (*run)(cw::CompoundWriter&);
  };
  const Case cases[] = {
      {"duplicate name",
       [](cw::CompoundWriter& w) {
         // The second name differs only in case, and names compare without case, so the two clash.
         return w.WriteStream("Contents", "a", 1) && w.WriteStream("CONTENTS", "b", 1);
       }},
      {"name of 32 characters",
       [](cw::CompoundWriter& w) { return w.WriteStream(std::string(32, 'x'), "a", 1); }},
      {"slash in name", [](cw::CompoundWriter& w) { return w.WriteStream("a/b", "a", 1); }},
      {"empty name", [](cw::CompoundWriter& w) { return w.WriteStream("", "a", 1); }},
      {"end without begin", [](cw::CompoundWriter& w) { return w.EndStream(); }},
      {"storage closed twice", [](cw::CompoundWriter& w) { return w.EndStorage(); }},
      {"storage inside stream",
       [](cw::CompoundWriter& w) { return w.BeginStream("s") && w.BeginStorage("t"); }},
  };
  // Each case gets a fresh writer because misuse is lasting: after it Commit must fail too and no
  // target may appear. That is also why all cases can share one path.
  for (const auto& c : cases) {
    cw::CompoundWriter w;
    ASSERT_TRUE(w.Create(dir / "misuse.tvd"));
    EXPECT_FALSE(c.run(w)) << c.what;
    EXPECT_EQ(w.error().kind, cw::StorageError::Kind::Usage) << c.what;
    EXPECT_FALSE(w.Commit()) << c.what;
    EXPECT_FALSE(fs::exists(dir / "misuse.tvd")) << c.what;
  }
  // 31 characters, the longest name, are fine.
  cw::CompoundWriter ok;
  ASSERT_TRUE(ok.Create(dir / "long.tvd"));
  // A directory entry has 64 bytes for the name, which is 32 UTF-16 units with one taken by the
  // terminating NUL.
  EXPECT_TRUE(ok.WriteStream(std::string(31, 'x'), "a", 1));
  EXPECT_TRUE(ok.Commit());
  EXPECT_TRUE(cw::OpenCompoundFile(dir / "long.tvd").Find(std::string(31, 'x')));

  cw::CompoundWriter w;
  const fs::path nowhere = dir / "no-such-folder" / "x.tvd";
  EXPECT_FALSE(w.Create(nowhere));
  EXPECT_EQ(w.error().kind, cw::StorageError::Kind::Io);
  // The error names the path the caller asked for, not that of any working file.
  EXPECT_EQ(w.error().file, nowhere.string());

  cw::StorageError err;
  EXPECT_FALSE(cw::OpenCompoundFile(dir / "absent.tvd", &err).valid());
  EXPECT_EQ(err.kind, cw::StorageError::Kind::Io);
  EXPECT_EQ(err.os_error, ENOENT);
  EXPECT_NE(err.Message(), "");
}

// ---------------------------------------------------------- damaged files

struct CfbLayout {
  std::uint32_t ss = 512;
  // A sector number, to be turned into a byte offset with SecOff.
  std::uint32_t dir_start = 0;
  // Sector numbers of the allocation table in table order, so the entry for sector i is in element
  // i / 128.
  std::vector<std::uint32_t> fat_secs;
  std::size_t contents_entry = 0;  // byte offset of the "Contents" entry
  // Byte offset of the entry whose name begins with the control character 5. Zero means not found,
  // as the header occupies that offset.
  std::size_t summary_entry = 0;
  std::uint32_t contents_start = 0;
};

// Copies instead of casting because the offset need not be aligned. The caller must make sure that
// at + 4 lies within the data.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Put16(Bytes& b, std::size_t at, std::uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

// Sector 0 starts right after the 512-byte header, so sector 3 starts at byte 2048.
std::size_t SecOff(std::uint32_t s) { return 512 + static_cast<std::size_t>(s) * 512; }

// Byte offset of the table entry for sector i, which holds the number of the next sector in its
// chain. Sector 130 is described in the second table sector, at byte 8. i must be below 128 times
// the number of table sectors.
std::size_t FatAt(const CfbLayout& l, std::uint32_t i) {
  return SecOff(l.fat_secs[i / 128]) + 4 * (i % 128);
}

// Finds the places to damage without using the reader under test. Table sectors are taken only
// from the list in the header, which has room for 109, so this suits small files only.
CfbLayout Analyse(const Bytes& b) {
  CfbLayout l;
  const std::uint32_t num_fat = Get32(b, 0x2C);
  l.dir_start = Get32(b, 0x30);
  for (std::uint32_t i = 0; i < num_fat; ++i) l.fat_secs.push_back(Get32(b, 0x4C + 4 * i));
  // The directory of these small samples fits in its first sector.
  for (std::size_t e = 0; e < 4; ++e) {
    // A directory entry is 128 bytes, four to a sector. Names are UTF-16, so the second letter is
    // two bytes after the first.
    const std::size_t at = SecOff(l.dir_start) + 128 * e;
    if (b[at] == 'C' && b[at + 2] == 'o') {
      l.contents_entry = at;
      // Within an entry the start sector is at offset 116 and the stream size at 120; the patches
      // below use the same offsets.
      l.contents_start = Get32(b, at + 116);
    }
    if (b[at] == 5) l.summary_entry = at;
  }
  return l;
}

// The 5000-byte stream lies in ordinary sectors and the 200-byte one in the mini stream, so both
// kinds of chain can be damaged. A failure is noted with EXPECT because ASSERT cannot be used in a
// function that returns a value.
Bytes GoodSample(const TempFolder& dir) {
  const fs::path p = dir / "good.tvd";
  EXPECT_TRUE(WriteSample(p, Pattern(5000, 13), Pattern(200, 14)));
  return ReadFile(p);
}

TEST(CompoundFileDamage, DamagedAndForeignFilesAreRefusedEachWithItsMessage) {
  TempFolder dir;
  const Bytes good = GoodSample(dir);
  const CfbLayout l = Analyse(good);
  ASSERT_NE(l.contents_entry, 0u);
  ASSERT_NE(l.summary_entry, 0u);
  std::vector<std::uint32_t> chain;
  // Values from 0xFFFFFFFA up are markers, such as the end of a chain, not sectors. The cap of 20
  // ends the walk even if the sample itself held a loop.
  for (std::uint32_t s = l.contents_start; s < 0xFFFFFFFA && chain.size() < 20;
       s = Get32(good, FatAt(l, s)))
    chain.push_back(s);
  ASSERT_EQ(chain.size(), 10u);  // 5000 bytes in 512-byte sectors

  struct Case {
    std::string what;
    Bytes data;
  };
  std::vector<Case> cases;
  // Lengths 511 and 512 stand on either side of a complete header; the last one cuts away the
  // final sector and part of the one before.
  for (std::size_t n : {std::size_t{0}, std::size_t{7}, std::size_t{100}, std::size_t{511},
                        std::size_t{512}, std::size_t{1000}, good.size() / 2, good.size() - 600})
    cases.push_back({"truncated to " + std::to_string(n), Bytes(good.begin(), good.begin() + n)});
  // Each case damages its own copy of the good sample, so exactly one thing is wrong and a refusal
  // can be put down to it.
  auto patched = [&](const std::string& what, auto&& patch) {
    Bytes b = good;
    patch(b);
    cases.push_back({what, std::move(b)});
  };
  // The last sector's entry held the end mark; pointing it at the first makes a chain that never
  // ends.
  patched("FAT cycle", [&](Bytes& b) { Put32(b, FatAt(l, chain.back()), chain.front()); });
  patched("FAT self loop", [&](Bytes& b) { Put32(b, FatAt(l, chain[3]), chain[3]); });
  patched("sector outside the file", [&](Bytes& b) { Put32(b, FatAt(l, chain[2]), 0x7FFFFF); });
  patched("free sector in a chain", [&](Bytes& b) { Put32(b, FatAt(l, chain[2]), 0xFFFFFFFF); });
  patched("directory chain cycle", [&](Bytes& b) { Put32(b, FatAt(l, l.dir_start), l.dir_start); });
  patched("directory outside the file", [&](Bytes& b) { Put32(b, 0x30, 99999); });
  patched("FAT sector outside the file", [&](Bytes& b) { Put32(b, 0x4C, 99999); });
  patched("FAT sector count too large", [&](Bytes& b) { Put32(b, 0x2C, 5000); });
  patched("extension sector count too large", [&](Bytes& b) { Put32(b, 0x48, 5000); });
  patched("stream larger than the file",
          [&](Bytes& b) { Put32(b, l.contents_entry + 120, 0x7FFFFFF0); });
  // Ten sectors hold 5120 bytes, so 5200 is too long for the chain yet smaller than the whole
  // file. A check against the file size alone would miss it.
  patched("stream longer than its chain",
          [&](Bytes& b) { Put32(b, l.contents_entry + 120, 5200); });
  // All 32 units of the name are filled and the length says 64 bytes, so no unit is left for the
  // NUL.
  patched("name without NUL", [&](Bytes& b) {
    for (std::size_t i = 0; i < 64; ++i) b[l.contents_entry + i] = 'A';
    Put16(b, l.contents_entry + 64, 64);
  });
  patched("name length too large", [&](Bytes& b) { Put16(b, l.contents_entry + 64, 200); });
  // Lengths count bytes of UTF-16 text and must be even; "Contents" with its NUL has 18.
  patched("odd name length", [&](Bytes& b) { Put16(b, l.contents_entry + 64, 17); });
  // The link at offset 68 takes an entry number, not a byte offset, hence the division: an entry
  // 128 bytes into the directory is number 1.
  patched("sibling link to itself", [&](Bytes& b) {
    Put32(b, l.contents_entry + 68,
          static_cast<std::uint32_t>((l.contents_entry - SecOff(l.dir_start)) / 128));
  });
  patched("child link outside the directory",
          [&](Bytes& b) { Put32(b, SecOff(l.dir_start) + 76, 50); });
  patched("child link back to the root", [&](Bytes& b) { Put32(b, SecOff(l.dir_start) + 76, 0); });
  patched("mini chain outside the mini stream",
          [&](Bytes& b) { Put32(b, l.summary_entry + 116, 5000); });
  // 4095 is below the cutoff, so the stream still counts as a mini stream, but its 200 bytes have
  // only four sectors of 64, or 256 bytes.
  patched("mini stream longer than its chain",
          [&](Bytes& b) { Put32(b, l.summary_entry + 120, 4095); });
  patched("mini table outside the file", [&](Bytes& b) { Put32(b, 0x3C, 99999); });
  // The field holds the sector size as a power of two: 9 means 512 bytes, while 30 would mean 2 to
  // the 30th.
  patched("unknown sector size", [&](Bytes& b) { Put16(b, 0x1E, 30); });
  patched("bad byte order mark", [&](Bytes& b) { Put16(b, 0x1C, 0x1234); });
  patched("not a compound file", [&](Bytes& b) { b[0] = 'P'; });

  for (const auto& c : cases) {
    const fs::path p = dir / "bad.tvd";
    WriteFile(p, c.data);
    cw::StorageError err;
    cw::CompoundStorage root = cw::OpenCompoundFile(p, &err);
    EXPECT_FALSE(root.valid()) << c.what;
    EXPECT_EQ(err.kind, cw::StorageError::Kind::Format) << c.what << ": " << err.detail;
    // A file that begins as a compound file is damaged; one that does not
    // is of another format.
    const bool foreign =
        c.data.size() < 8 || !std::equal(good.begin(), good.begin() + 8, c.data.begin());
    // Fewer than 8 bytes cannot hold the whole signature, so the files cut to 0 and 7 bytes count
    // as foreign, while the one cut to 100 bytes counts as damaged.
    EXPECT_EQ(err.damaged, !foreign) << c.what;
    EXPECT_EQ(err.Message(), p.string() + "\n" +
                                 (foreign ? std::string(kFormatMessage)
                                          : cw::StorageError::DamagedText()))
        << c.what;
  }
}

// Random damage to the structure never crashes or hangs: either the file is
// refused or every stream reads (whatever its bytes).
TEST(CompoundFileDamage, RandomDamageIsHandled) {
  TempFolder dir;
  const Bytes good = GoodSample(dir);
  // The fixed seed makes every run produce the same 300 files, so a failure can be repeated.
  std::mt19937 rng(20240531);
  const fs::path p = dir / "fuzz.tvd";
  int refused = 0;
  for (int round = 0; round < 300; ++round) {
    Bytes b = good;
    // One to four bytes are overwritten. A new value may equal the old one, so a round can leave
    // the file unchanged, and opening it is then a correct result.
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < flips; ++k) {
      // Header, allocation table and directory live in the first sectors.
      const std::size_t at = rng() % std::min<std::size_t>(b.size(), 512 * 4);
      b[at] = static_cast<std::uint8_t>(rng());
    }
    // About one round in five also cuts the file, possibly down to nothing.
    if (rng() % 5 == 0) b.resize(rng() % b.size());
    WriteFile(p, b);
    cw::StorageError err;
    cw::CompoundStorage root = cw::OpenCompoundFile(p, &err);
    if (!root.valid()) {
      ++refused;
      EXPECT_NE(err.kind, cw::StorageError::Kind::None);
      continue;
    }
    for (const auto& e : root.List()) {
      Bytes got;
      // A stream that fails to read is passed over; one that reads must give exactly the size the
      // directory lists.
      if (!e.is_storage && root.ReadStream(e.name, &got)) {
        EXPECT_EQ(got.size(), e.size);
      }
    }
  }
  // Shows that the damage does reach the reader's checks; otherwise the loop could pass without a
  // single refusal.
  EXPECT_GT(refused, 0);
}

}  // namespace
