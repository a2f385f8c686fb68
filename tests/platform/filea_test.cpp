// CFile and the buffered file CFileA.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/error_report.h"
#include "platform/filea.h"
#include "platform/temp_dir.h"

namespace fs = std::filesystem;

// (Outside the anonymous namespace: the tests derive from it.)
class FileATest : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests may rely on the directory
  // being there.
  void SetUp() override { ASSERT_TRUE(dir_.Create("filea-test")); }

  // The stream is closed when the function returns, so the bytes are on disk before the caller
  // opens the path. The default name is reused: a second call truncates the first file, and a test
  // that still has that file open must pass another name.
  fs::path Make(const std::string& bytes, const std::string& name = "f.txt") {
    const fs::path p = dir_.Path() / name;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }

  // Gives an empty string for a missing file as well as for an empty one.
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Asks the file system, so bytes still held in a CFileA buffer do not count. A failed stat also
  // gives 0, which means that 0 does not prove the file exists.
  static std::uint64_t SizeOf(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  }

  // Google Test builds a new fixture object for each test, so no test sees the files of another.
  cw::TempDir dir_;
};

using Line = std::pair<std::uint64_t, std::string>;

// Every ReadLine result up to and including the first 0.
std::vector<Line> ReadAllLines(cw::CFileA& f, std::uint64_t max) {
  std::vector<Line> lines;
  // One byte more than max leaves room for the terminating NUL. The 0x55 filling makes a missing
  // terminator show up as extra characters in the line.
  std::vector<char> buf(max + 1, '\x55');
  // The bound turns a reader that never returns 0 into a failed comparison instead of an endless
  // loop.
  for (int guard = 0; guard < 100000; ++guard) {
    const std::uint64_t n = f.ReadLine(buf.data(), max);
    lines.emplace_back(n, std::string(buf.data()));
    if (n == 0) break;
  }
  return lines;
}

std::vector<Line> ReadAllLinesNL(cw::CFileA& f, std::uint64_t max) {
  std::vector<Line> lines;
  // Two bytes more than max: ReadLineNL adds a line feed and then the NUL.
  std::vector<char> buf(max + 2, '\x55');
  for (int guard = 0; guard < 100000; ++guard) {
    const std::uint64_t n = f.ReadLineNL(buf.data(), max);
    lines.emplace_back(n, std::string(buf.data()));
    if (n == 0) break;
  }
  return lines;
}

// The line rules applied byte by byte to a string, without any buffer.
struct ReferenceReader {
  std::string data;
  std::size_t pos = 0;
  bool cr_mode = false;

  // Returns the count and the text, which may differ: a line end met at the very start is passed
  // over but counts as one byte. For "\nabc" with max 2 the LF makes i 1, 'a' makes it 2, and the
  // result is {2, "a"}.
  Line ReadLine(std::uint64_t max) {
    std::uint64_t i = 0;
    std::string out;
    bool skipped = false;
    while (i < max) {
      // When only a skipped line end was left before the end of the data, the result is 0, so that
      // a closing CR LF does not produce one more line. If text followed the skipped byte, the
      // count includes both.
      if (pos >= data.size()) return {(skipped && out.empty()) ? 0 : i, out};
      const char c = data[pos++];
      if (c == '\r' || c == '\n') {
        // Only the first byte of a call can be skipped. A second line end finds i at 1 and ends
        // the line, which is how "\r\n\r\n" yields empty lines with count 1.
        if (i == 0) {
          skipped = true;
          ++i;
          continue;
        }
        break;
      }
      out += c;
      ++i;
    }
    return {i, out};
  }

  // A CR ends the line and switches CR mode on for the rest of the file. From then on an LF is
  // counted but neither stored nor treated as an end.
  Line ReadLineNL(std::uint64_t max) {
    std::uint64_t i = 0;
    std::string out;
    while (i < max && pos < data.size()) {
      const char c = data[pos++];
      if (c == '\r') {
        cr_mode = true;
        // An empty line has to count 1, since 0 tells the caller that the file is at its end.
        if (i == 0) i = 1;
        break;
      }
      if (c == '\n') {
        // In "a\rb\nc\n" the second call takes b, LF, c and LF, so the count is 4 while the text
        // is "bc".
        if (cr_mode) {
          ++i;
          continue;
        }
        if (i == 0) i = 1;
        break;
      }
      out += c;
      ++i;
    }
    // The line feed is added even when nothing was read, so the end of the file reads as {0,
    // "\n"}.
    return {i, out + "\n"};
  }
};

namespace {

// Keeps the reported tenths in call order, so a test can see repeats and gaps as well as the last
// value.
struct Recorder : cw::FileProgressSink {
  void SetProgress(int tenth) override { tenths.push_back(tenth); }
  std::vector<int> tenths;
};

}  // namespace

// ---------------------------------------------------------------------------
// Reading lines

TEST_F(FileATest, ReadLineGoldenCases) {
  struct Case {
    std::string bytes;
    std::uint64_t max;
    std::vector<Line> expect;
  };
  // Each case lists the results up to the first 0. In "abcd\nxy" with max 4, the first call stops
  // at the limit before it sees the LF; the second call then counts that LF with the two letters,
  // giving 3. The case with an embedded NUL shows count 4 but text "ab", because the helper builds
  // its string up to the first NUL.
  const Case cases[] = {
      {"a\r\nb\r\n", 100, {{1, "a"}, {2, "b"}, {0, ""}}},
      {"a\n\nb", 100, {{1, "a"}, {2, "b"}, {0, ""}}},  // the empty LF line is skipped
      {"a\r\nb", 100, {{1, "a"}, {2, "b"}, {0, ""}}},  // the skipped LF counts
      {"a\rb\r", 100, {{1, "a"}, {1, "b"}, {0, ""}}},  // CR only
      {"a\nb\n", 100, {{1, "a"}, {1, "b"}, {0, ""}}},  // LF only
      {"a\n\n\nb", 100, {{1, "a"}, {1, ""}, {1, "b"}, {0, ""}}},
      {"a\r\n\r\nb\r\n", 100, {{1, "a"}, {1, ""}, {2, "b"}, {0, ""}}},
      {"\r\n\r\nx", 100, {{1, ""}, {1, ""}, {1, "x"}, {0, ""}}},
      {"", 100, {{0, ""}}},
      {"\n", 100, {{0, ""}}},
      {"\r\n", 100, {{1, ""}, {0, ""}}},
      {"abcdef", 4, {{4, "abcd"}, {2, "ef"}, {0, ""}}},  // a long line continues
      {"abcd\r\nxy", 4, {{4, "abcd"}, {1, ""}, {2, "xy"}, {0, ""}}},
      {"abcd\nxy", 4, {{4, "abcd"}, {3, "xy"}, {0, ""}}},
      {"\nabc", 2, {{2, "a"}, {2, "bc"}, {0, ""}}},  // the skipped byte counts toward max
      {std::string("ab\0c\n", 5), 100, {{4, "ab"}, {0, ""}}},  // NUL is stored like any byte
      {"x", 0, {{0, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes) + " max " + std::to_string(c.max));
    cw::CFileA f;
    ASSERT_TRUE(f.Open(Make(c.bytes), cw::CFile::modeRead | cw::CFile::shareDenyWrite));
    EXPECT_EQ(ReadAllLines(f, c.max), c.expect);
  }
}

TEST_F(FileATest, ReadLineNLGoldenCases) {
  struct Case {
    std::string bytes;
    std::uint64_t max;
    std::vector<Line> expect;
  };
  // For "\r\n\r\n" the last LF is left over after the second CR. It is counted in CR mode, so a
  // third result of 1 comes before the final 0.
  const Case cases[] = {
      {"a\r\nb", 100, {{1, "a\n"}, {2, "b\n"}, {0, "\n"}}},
      {"a\nb\n", 100, {{1, "a\n"}, {1, "b\n"}, {0, "\n"}}},
      {"a\n\nb", 100, {{1, "a\n"}, {1, "\n"}, {1, "b\n"}, {0, "\n"}}},
      {"\r\n\r\n", 100, {{1, "\n"}, {1, "\n"}, {1, "\n"}, {0, "\n"}}},
      {"a\rb\nc\n", 100, {{1, "a\n"}, {4, "bc\n"}, {0, "\n"}}},  // CR mode stays on
      {"abcdef", 4, {{4, "abcd\n"}, {2, "ef\n"}, {0, "\n"}}},
      {"", 100, {{0, "\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes) + " max " + std::to_string(c.max));
    cw::CFileA f;
    ASSERT_TRUE(f.Open(Make(c.bytes), cw::CFile::modeRead));
    EXPECT_EQ(ReadAllLinesNL(f, c.max), c.expect);
  }
}

// A line whose end lies just before, on or across the edge of the 4096-byte
// buffer, for each line-end convention.
TEST_F(FileATest, LineEndsAcrossTheBufferEdge) {
  const std::string ends[] = {"\r", "\n", "\r\n"};
  for (const std::string& eol : ends) {
    // With CR LF and a first line of 4095 bytes, the CR is the last byte of the first buffer and
    // the LF the first byte of the next, so whatever is remembered about the CR must survive the
    // refill.
    for (std::size_t first = 4092; first <= 4098; ++first) {
      SCOPED_TRACE(testing::PrintToString(eol) + " first line " + std::to_string(first));
      const std::string line1(first, 'x');
      const std::string line2 = "second\x82\xA0";
      const std::string bytes = line1 + eol + line2 + eol + "third";
      const fs::path p = Make(bytes);
      cw::CFileA f;
      ASSERT_TRUE(f.Open(p, cw::CFile::modeRead));
      // With CR LF the CR ends the line and the LF is left for the next call, which counts it.
      // Lines two and three are therefore one higher than their length.
      const std::uint64_t skip2 = eol.size() == 2 ? 1 : 0;
      const std::vector<Line> expect = {
          {first, line1}, {line2.size() + skip2, line2}, {5 + skip2, "third"}, {0, ""}};
      EXPECT_EQ(ReadAllLines(f, 8192), expect);

      cw::CFileA g;
      ASSERT_TRUE(g.Open(p, cw::CFile::modeRead));
      const std::vector<Line> expect_nl = {{first, line1 + "\n"},
                                           {line2.size() + skip2, line2 + "\n"},
                                           {5 + skip2, "third\n"},
                                           {0, "\n"}};
      EXPECT_EQ(ReadAllLinesNL(g, 8192), expect_nl);
    }
  }
}

// Random files of text, CR, LF and CR LF read with several limits agree with
// the byte-by-byte rules, whatever falls on the buffer edges.
TEST_F(FileATest, ReadLineMatchesTheRulesOnRandomFiles) {
  // A fixed seed gives the same files on each run, so a failing round can be repeated.
  std::mt19937 rng(4096);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\x82', '\xA0', ' '};
  for (int round = 0; round < 12; ++round) {
    std::string bytes;
    const std::size_t size = 9000 + static_cast<std::size_t>(rng() % 5000);
    while (bytes.size() < size) {
      // Every third round uses runs of up to 5999 letters, which can be longer than a buffer; the
      // other rounds have runs below 40 and so many more line ends.
      const std::size_t run = rng() % (round % 3 == 0 ? 6000 : 40);
      bytes.append(run, alphabet[rng() % 2]);
      bytes += alphabet[rng() % std::size(alphabet)];
    }
    const fs::path p = Make(bytes);
    // The limits lie well below, near and above typical line lengths; 5000 also exceeds the
    // 4096-byte buffer, so one call may need a refill in the middle of a line.
    for (std::uint64_t max : {1u, 2u, 7u, 256u, 1028u, 5000u}) {
      SCOPED_TRACE("round " + std::to_string(round) + " max " + std::to_string(max));
      // The reference starts anew for each limit, because its position and CR mode carry over from
      // call to call just as they do in the file object.
      ReferenceReader ref{bytes};
      cw::CFileA f;
      ASSERT_TRUE(f.Open(p, cw::CFile::modeRead));
      std::vector<char> buf(max + 1);
      for (;;) {
        const Line want = ref.ReadLine(max);
        const std::uint64_t n = f.ReadLine(buf.data(), max);
        // A mismatch stops the test at once: after the first difference the two readers would be
        // at different positions and later comparisons would mean nothing.
        ASSERT_EQ(n, want.first);
        ASSERT_EQ(std::string(buf.data()), want.second);
        if (n == 0 && ref.pos >= bytes.size()) break;
      }
      ReferenceReader ref_nl{bytes};
      cw::CFileA g;
      ASSERT_TRUE(g.Open(p, cw::CFile::modeRead));
      std::vector<char> buf_nl(max + 2);
      for (;;) {
        const Line want = ref_nl.ReadLineNL(max);
        const std::uint64_t n = g.ReadLineNL(buf_nl.data(), max);
        ASSERT_EQ(n, want.first);
        ASSERT_EQ(std::string(buf_nl.data()), want.second);
        if (n == 0) break;
      }
    }
  }
}

TEST_F(FileATest, LinesNeverOverflowTheirBuffer) {
  const fs::path p = Make(std::string(10000, 'q') + "\r\n" + std::string(300, 'r'));
  // The guard array lies directly behind the line, so a write past the end of the line changes its
  // pattern.
  struct {
    char line[16];
    char guard[16];
  } box;
  std::memset(&box, 0x55, sizeof box);
  cw::CFileA f;
  ASSERT_TRUE(f.Open(p, cw::CFile::modeRead));
  std::uint64_t total = 0;
  // The array is passed with a limit of 1000, far beyond its 16 bytes, and the limit is expected
  // to be cut to 15 to keep a byte for the NUL.
  for (std::uint64_t n; (n = f.ReadLine(box.line, 1000)) != 0;) {  // max limited to 15
    EXPECT_LE(n, 15u);
    EXPECT_LE(std::strlen(box.line), 15u);
    total += n;
  }
  // The 10000 letters make 666 pieces of 15 and one of 10, so the CR comes in the middle of a call
  // and is not counted. The LF opens the next call and adds 1.
  EXPECT_EQ(total, 10000u + 1 + 300);  // the CR ends a line, the LF is passed over
  for (char c : box.guard) EXPECT_EQ(c, 0x55);

  cw::CFileA g;
  ASSERT_TRUE(g.Open(p, cw::CFile::modeRead));
  // The limit is one lower than for ReadLine, because the added line feed needs a byte too; the
  // text can still be 15 characters long.
  for (std::uint64_t n; (n = g.ReadLineNL(box.line, 1000)) != 0;) {  // max limited to 14
    EXPECT_LE(n, 14u);
    EXPECT_LE(std::strlen(box.line), 15u);
  }
  for (char c : box.guard) EXPECT_EQ(c, 0x55);
}

// ---------------------------------------------------------------------------
// Bytes, seeking, progress

TEST_F(FileATest, ReadBytesSkip16AndSeekTo) {
  std::string bytes(10000, '\0');
  // Without the i / 256 term the pattern would repeat every 256 bytes and a read from the wrong
  // buffer would go unnoticed. With it, byte 0 is 0 and byte 4096 is 16.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
  const fs::path p = Make(bytes);
  for (std::uint64_t chunk : {1u, 7u, 16u, 4095u, 4096u, 4097u, 20000u}) {
    SCOPED_TRACE(chunk);
    cw::CFileA f;
    ASSERT_TRUE(f.Open(p, cw::CFile::modeRead));
    std::string got;
    std::vector<char> buf(chunk);
    for (std::uint64_t n; (n = f.ReadBytes(buf.data(), chunk)) != 0;) {
      // A short count is accepted only for the last piece, so a read across a buffer edge must go
      // on into the next buffer.
      EXPECT_TRUE(n == chunk || got.size() + n == bytes.size());
      got.append(buf.data(), n);
    }
    EXPECT_EQ(got, bytes);
  }

  cw::CFileA f;
  ASSERT_TRUE(f.Open(p, cw::CFile::modeRead));
  char b[32];
  EXPECT_EQ(f.Skip16(), 16u);
  ASSERT_EQ(f.ReadBytes(b, 4), 4u);
  EXPECT_EQ(std::string(b, 4), bytes.substr(16, 4));
  EXPECT_EQ(f.SeekTo(4090), 4090u);
  ASSERT_EQ(f.ReadBytes(b, 10), 10u);  // across the buffer edge
  EXPECT_EQ(std::string(b, 10), bytes.substr(4090, 10));
  EXPECT_EQ(f.SeekTo(9990), 9990u);
  // From 9990 only 10 of the 16 bytes are left in the 10000-byte file.
  EXPECT_EQ(f.Skip16(), 10u);  // fewer at the end of the file
  EXPECT_EQ(f.Skip16(), 0u);
  EXPECT_EQ(f.ReadBytes(b, 32), 0u);
  // Seeking back after the end was reached must make the data readable again.
  EXPECT_EQ(f.SeekTo(0), 0u);
  ASSERT_EQ(f.ReadBytes(b, 3), 3u);
  EXPECT_EQ(std::string(b, 3), bytes.substr(0, 3));
  try {
    f.SeekTo(-1);
    ADD_FAILURE() << "no exception";
  } catch (const cw::CFileException& e) {
    EXPECT_EQ(e.m_cause, cw::CFileException::badSeek);
    EXPECT_EQ(e.m_strFileName, p.string());
  }
}

TEST_F(FileATest, ProgressByTenths) {
  Recorder rec;
  cw::ScopedFileProgressSink scope(&rec);
  {
    // The file is shorter than one buffer, so the single refill takes the position to 1000, and
    // 1000 / 100 is tenth 10 without the ones before it.
    cw::CFileA f;  // 1000 bytes: step 100, one refill reports tenth 10
    ASSERT_TRUE(f.Open(Make(std::string(999, 'a') + "\n"), cw::CFile::modeRead));
    EXPECT_EQ(f.InitProgress(), 1000u);
    EXPECT_EQ(f.ProgressStep(), 100u);
    char line[2000];
    while (f.ReadLine(line, 1999) != 0) {
    }
    EXPECT_EQ(rec.tenths, std::vector<int>({10}));
    EXPECT_EQ(f.LastTenth(), 10);
  }
  rec.tenths.clear();
  {
    // The step is 4096, the same as the buffer size, so each refill moves the position on by
    // exactly one tenth.
    cw::CFileA f;  // ten refills of 4096 bytes: tenths 1 to 10
    ASSERT_TRUE(f.Open(Make(std::string(40960, 'b')), cw::CFile::modeRead));
    EXPECT_EQ(f.InitProgress(), 40960u);
    std::vector<char> buf(40960);
    EXPECT_EQ(f.ReadBytes(buf.data(), buf.size()), 40960u);
    EXPECT_EQ(rec.tenths, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  }
  rec.tenths.clear();
  {
    // The step is 10000. Two refills reach 8192 and stay in tenth 0, the third reaches 12288 and
    // gives tenth 1. A refill is smaller than a step, so no tenth is left out.
    cw::CFileA f;  // 100 000 bytes, 25 refills: each tenth once, in order
    ASSERT_TRUE(f.Open(Make(std::string(100000, 'c')), cw::CFile::modeRead));
    f.InitProgress();
    char line[100];
    while (f.ReadLine(line, 99) != 0) {
    }
    EXPECT_EQ(rec.tenths, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  }
  rec.tenths.clear();
  {
    cw::CFileA f;  // Skip16 and reading without InitProgress report nothing
    ASSERT_TRUE(f.Open(Make(std::string(100, 'd')), cw::CFile::modeRead));
    f.InitProgress();
    EXPECT_EQ(f.Skip16(), 16u);
    cw::CFileA g;
    // The other name is needed because f still has f.txt open, and making that file again would
    // truncate it.
    ASSERT_TRUE(g.Open(Make(std::string(100, 'e'), "g.txt"), cw::CFile::modeRead));
    char b[200];
    EXPECT_EQ(g.ReadBytes(b, 200), 100u);
    EXPECT_TRUE(rec.tenths.empty());
  }
  // No sink installed (no main window): nothing happens.
  cw::ScopedFileProgressSink none(nullptr);
  cw::CFileA f;
  ASSERT_TRUE(f.Open(Make(std::string(5000, 'f')), cw::CFile::modeRead));
  f.InitProgress();
  char b[5000];
  EXPECT_EQ(f.ReadBytes(b, 5000), 5000u);
}

TEST_F(FileATest, ResetBufferClearsTheState) {
  cw::CFileA f;
  ASSERT_TRUE(f.Open(Make("a\rb\n"), cw::CFile::modeRead));
  char line[10];
  EXPECT_EQ(f.ReadLineNL(line, 8), 1u);
  EXPECT_TRUE(f.CrMode());
  f.SeekTo(0);
  EXPECT_TRUE(f.CrMode());  // seeking keeps CR mode
  f.InitProgress();
  EXPECT_FALSE(f.CrMode());
  // Integer division makes the step 0 for files shorter than 10 bytes.
  EXPECT_EQ(f.ProgressStep(), 0u);  // 4 bytes / 10
  EXPECT_EQ(f.LastTenth(), 0);
  EXPECT_FALSE(f.HasWriteError());
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(FileATest, WritesStayBufferedUntilFullOrFlushed) {
  cw::CollectingReporter collector;
  cw::ScopedErrorReporter scope(&collector);
  const fs::path p = dir_.Path() / "out.bin";
  cw::CFileA f;
  ASSERT_TRUE(f.Open(p, cw::CFile::modeCreate | cw::CFile::modeWrite));
  const std::string block(4096, 'w');
  EXPECT_EQ(f.Write(block.data(), block.size()), 1);
  EXPECT_EQ(f.PendingWriteBytes(), 4096u);
  // The buffer is written out when a byte finds no room, not when it becomes full, so 4096
  // accepted bytes leave the file empty.
  EXPECT_EQ(SizeOf(p), 0u);  // a full buffer waits for the next byte
  EXPECT_EQ(f.Write("x", 1), 1);
  EXPECT_EQ(SizeOf(p), 4096u);
  EXPECT_EQ(f.PendingWriteBytes(), 1u);
  // The pending x and the 10000 bytes make 10001, which is two full buffers and 1809 bytes that
  // wait for the Flush.
  EXPECT_EQ(f.WriteFill('z', 10000), 1);
  EXPECT_EQ(f.Flush(), 1);
  EXPECT_EQ(f.PendingWriteBytes(), 0u);
  EXPECT_EQ(f.Flush(), 1);  // nothing pending
  EXPECT_EQ(SizeOf(p), 4096u + 1 + 10000);
  f.Close();
  EXPECT_EQ(Slurp(p), block + "x" + std::string(10000, 'z'));
  EXPECT_TRUE(collector.entries.empty());
}

// The case of a header patched after the body: offsets 6 and 7 hold the "00" that "42" replaces.
// If SeekTo dropped or moved the pending bytes, the tail would be lost or land in the wrong place.
TEST_F(FileATest, CloseWritesPendingBytesAndSeekToKeepsThem) {
  const fs::path p = dir_.Path() / "patched.bin";
  cw::CFileA f;
  ASSERT_TRUE(f.Open(p, cw::CFile::modeCreate | cw::CFile::modeReadWrite));
  EXPECT_EQ(f.Write("HEADER00", 8), 1);
  EXPECT_EQ(f.WriteFill('.', 5000), 1);
  EXPECT_EQ(f.Write("tail", 4), 1);
  EXPECT_EQ(f.SeekTo(6), 6u);  // the pending bytes are written first
  EXPECT_EQ(f.Write("42", 2), 1);
  f.Close();  // and these on closing
  EXPECT_EQ(Slurp(p), "HEADER42" + std::string(5000, '.') + "tail");
}

TEST_F(FileATest, WriteErrorsAreReportedOnceAndStick) {
  // On Linux every write to /dev/full fails with ENOSPC, which gives a full disk without filling
  // one. Systems without the device skip the test.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  cw::CollectingReporter collector;
  cw::ScopedErrorReporter scope(&collector);
  {
    cw::CFileA f;  // the error comes with Flush
    ASSERT_TRUE(f.Open("/dev/full", cw::CFile::modeWrite));
    // Success here means only that the bytes fit into the buffer; the device has not been asked
    // yet.
    EXPECT_EQ(f.Write("abc", 3), 1);
    EXPECT_EQ(f.Flush(), 0);
    EXPECT_TRUE(f.HasWriteError());
    // Once a write has failed, later calls return 0 at once and add no report, so the user sees
    // one message for the file and not one for each call.
    EXPECT_EQ(f.Write("d", 1), 0);
    EXPECT_EQ(f.WriteFill('e', 5000), 0);
    EXPECT_EQ(f.Flush(), 0);  // nothing pending, but the earlier write failed
    EXPECT_EQ(f.PendingWriteBytes(), 0u);
    ASSERT_EQ(collector.entries.size(), 1u);
    EXPECT_EQ(collector.entries[0].file, "/dev/full");
    // The expected text comes from an exception without file name or OS error, so it depends on
    // the cause alone.
    EXPECT_EQ(collector.entries[0].message,
              cw::CFileException(cw::CFileException::diskFull, 0, "").GetErrorMessage());
    EXPECT_EQ(collector.entries[0].icon, cw::ReportIcon::Exclamation);
    // The failed bytes are no longer pending, so Close has nothing to write and no second error to
    // raise.
    EXPECT_NO_THROW(f.Close());  // nothing more is written on closing
  }
  collector.entries.clear();
  {
    cw::CFileA f;  // the error comes with the byte after a full buffer
    ASSERT_TRUE(f.Open("/dev/full", cw::CFile::modeWrite));
    const std::string block(4096, 'w');
    EXPECT_EQ(f.Write(block.data(), block.size()), 1);
    EXPECT_EQ(f.Write("x", 1), 0);
    EXPECT_EQ(f.Flush(), 0);
    EXPECT_EQ(collector.entries.size(), 1u);
  }
  collector.entries.clear();
  {
    // Filling 9000 bytes passes the buffer edge twice, at 4096 and 8192, yet one report is
    // expected because the first failure ends the call.
    cw::CFileA f;  // WriteFill over several buffers fails at the first write
    ASSERT_TRUE(f.Open("/dev/full", cw::CFile::modeWrite));
    EXPECT_EQ(f.WriteFill(' ', 9000), 0);
    EXPECT_EQ(f.Flush(), 0);
    EXPECT_EQ(collector.entries.size(), 1u);
  }
  collector.entries.clear();
  {
    cw::CFileA f;  // pending bytes that fail on Close: thrown, not reported
    ASSERT_TRUE(f.Open("/dev/full", cw::CFile::modeWrite));
    EXPECT_EQ(f.Write("abc", 3), 1);
    // Unlike Flush, Close hands the error to its caller as an exception. The file must still end
    // up closed and marked as failed.
    try {
      f.Close();
      ADD_FAILURE() << "no exception";
    } catch (const cw::CFileException& e) {
      EXPECT_EQ(e.m_cause, cw::CFileException::diskFull);
      EXPECT_EQ(e.m_lOsError, ENOSPC);
    }
    EXPECT_FALSE(f.IsOpen());
    EXPECT_TRUE(f.HasWriteError());
    EXPECT_TRUE(collector.entries.empty());
  }
}

TEST_F(FileATest, ReportWriteErrorSetsTheFlag) {
  cw::CollectingReporter collector;
  cw::ScopedErrorReporter scope(&collector);
  cw::CFileA f;
  ASSERT_TRUE(f.Open(dir_.Path() / "r.bin", cw::CFile::modeCreate | cw::CFile::modeWrite));
  // The report takes its file name from the exception, "r.bin", and not from the full path the
  // object was opened with.
  f.ReportWriteError(cw::CFileException(cw::CFileException::hardIO, EIO, "r.bin"));
  EXPECT_TRUE(f.HasWriteError());
  EXPECT_EQ(f.Write("a", 1), 0);
  EXPECT_EQ(f.Flush(), 0);
  ASSERT_EQ(collector.entries.size(), 1u);
  EXPECT_EQ(collector.entries[0].file, "r.bin");
}

// ---------------------------------------------------------------------------
// CFile

TEST_F(FileATest, OpenFailuresNameTheFile) {
  struct Case {
    fs::path path;
    unsigned flags;
    int cause;
  };
  // Creating a file does not create its directory, so "no/such.txt" is fileNotFound. POSIX open
  // accepts a directory for reading, so that refusal needs a check beyond the result of open. A
  // path below a plain file gives ENOTDIR and so badPath.
  const Case cases[] = {
      {dir_.Path() / "missing.txt", cw::CFile::modeRead, cw::CFileException::fileNotFound},
      {dir_.Path() / "no" / "such.txt", cw::CFile::modeCreate | cw::CFile::modeWrite,
       cw::CFileException::fileNotFound},
      {dir_.Path(), cw::CFile::modeRead, cw::CFileException::accessDenied},
      {Make("x", "file") / "below", cw::CFile::modeRead, cw::CFileException::badPath},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    cw::CFileA f;
    cw::CFileException e;
    EXPECT_FALSE(f.Open(c.path, c.flags, &e));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(e.m_cause, c.cause);
    EXPECT_EQ(e.m_strFileName, c.path.string());
    // The constructor has no return value to signal failure, so it throws where Open returns false
    // and fills in the exception.
    EXPECT_THROW(cw::CFile(c.path, c.flags), cw::CFileException);
  }
}

TEST_F(FileATest, CFileBasics) {
  const fs::path p = Make("0123456789");
  // modeNoTruncate keeps the ten bytes that modeCreate would otherwise remove.
  cw::CFile f(p, cw::CFile::modeReadWrite | cw::CFile::modeNoTruncate | cw::CFile::modeCreate);
  EXPECT_EQ(f.GetLength(), 10u);
  EXPECT_EQ(f.GetFileName(), "f.txt");
  EXPECT_EQ(f.GetFilePath(), p.string());
  EXPECT_EQ(f.SeekToEnd(), 10u);
  f.Write("ab", 2);
  EXPECT_EQ(f.GetPosition(), 12u);
  f.SeekToBegin();
  char b[20];
  EXPECT_EQ(f.Read(b, 20), 12u);
  EXPECT_EQ(std::string(b, 12), "0123456789ab");
  // The file now has 12 bytes, so three before the end is 9, and one further on is 10.
  EXPECT_EQ(f.Seek(-3, cw::CFile::end), 9u);
  EXPECT_EQ(f.Seek(1, cw::CFile::current), 10u);
  // The position must agree with the descriptor's own offset, which code using Handle() directly
  // depends on.
  EXPECT_EQ(f.GetPosition(), static_cast<std::uint64_t>(::lseek(f.Handle(), 0, SEEK_CUR)));
  f.SetLength(4);
  EXPECT_EQ(f.GetLength(), 4u);
  EXPECT_NO_THROW(f.Flush());
  f.Close();
  EXPECT_FALSE(f.IsOpen());
  // Closing twice is allowed, but reading from a closed file throws.
  EXPECT_NO_THROW(f.Close());
  EXPECT_THROW(f.Read(b, 1), cw::CFileException);
  EXPECT_EQ(Slurp(p), "0123");
  // Opening with modeCreate alone empties the file.
  cw::CFile g(p, cw::CFile::modeCreate | cw::CFile::modeWrite);
  EXPECT_EQ(g.GetLength(), 0u);
}

TEST_F(FileATest, CloseErrorsAreChecked) {
  const fs::path p = Make("data");
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  cw::CFileA f;
  f.Attach(fd, p, true);
  EXPECT_TRUE(f.IsOpen());
  ::close(fd);  // the descriptor goes away underneath the object
  try {
    // No descriptor may be opened between the two closes: it could get the same number, and this
    // Close would then succeed on an unrelated file instead of failing with EBADF.
    f.Close();
    ADD_FAILURE() << "no exception";
  } catch (const cw::CFileException& e) {
    EXPECT_EQ(e.m_cause, cw::CFileException::invalidFile);
    EXPECT_EQ(e.m_strFileName, p.string());
  }
  EXPECT_FALSE(f.IsOpen());
}

TEST_F(FileATest, AttachAndDetach) {
  const fs::path p = Make("abc");
  const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // A start other than 0 shows whether the object asks the descriptor for its position or assumes
  // the beginning.
  ASSERT_EQ(::lseek(fd, 1, SEEK_SET), 1);
  {
    cw::CFileA f;
    f.Attach(fd, p, false);
    EXPECT_EQ(f.GetPosition(), 1u);  // taken from the descriptor
    char b[4];
    // Only "bc" lies behind the starting offset, so 2 of the 4 requested bytes come back and the
    // position becomes 3.
    EXPECT_EQ(f.ReadBytes(b, 4), 2u);
    EXPECT_EQ(f.GetPosition(), 3u);
    EXPECT_EQ(f.Detach(), fd);
  }
  // The object is gone by now, so a working lseek shows that its destructor left the detached
  // descriptor open.
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3);
  EXPECT_EQ(::close(fd), 0);  // still open: Detach gave it back
}
