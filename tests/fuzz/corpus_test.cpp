// Every seed and reproducer of the fuzz targets goes through its target's
// function (the body of the libFuzzer program), under the sanitizers: each
// returns 0 without a crash, a sanitizer report or a broken promise.
// Reproducers too large to keep as files are made here.
//
// The seeds are written by our own writers:
//   CW_WRITE_FUZZ_SEEDS=1 build/tests/fuzz/test_fuzz_corpus
//       --gtest_also_run_disabled_tests --gtest_filter='*WriteSeeds*'
// (one command line) rewrites tests/fuzz/<target>/seeds and the small reproducers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "cad/formats/jww/jww_read.h"
#include "cad/formats/native_format.h"
#include "platform/archive.h"
#include "platform/compound_file.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "platform/property_set.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/native_test_util.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kRoot = CW_TEST_SOURCE_DIR;

Bytes ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

Bytes AsBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(FuzzCorpus, EverySeedAndReproducerReturns) {
  for (const cwfuzz::Target& t : cwfuzz::kTargets) {
    const std::vector<fs::path> seeds = FilesIn(kRoot / t.name / "seeds");
    EXPECT_GE(seeds.size(), 2u) << t.name;
    std::vector<fs::path> all = seeds;
    for (const fs::path& p : FilesIn(kRoot / t.name / "reproducers")) all.push_back(p);
    for (const fs::path& p : all) {
      SCOPED_TRACE(p.string());
      const Bytes b = ReadFile(p);
      EXPECT_EQ(t.entry(b.data(), b.size()), 0);
    }
  }
}

TEST(FuzzCorpus, LargeReproducersReturn) {
  // Objects nested 4 MB deep end in the archive exception (caught by the
  // target), not in a stack overflow.
  const Bytes nested = cwfuzz::DeeplyNestedArchive(4u << 20);
  EXPECT_EQ(cwfuzz::ArchiveObjects(nested.data(), nested.size()), 0);
  // A summary stream with very many property ids.
  const Bytes summary = cwfuzz::SummaryWithManyIds(200000);
  EXPECT_EQ(cwfuzz::CompoundFile(summary.data(), summary.size()), 0);
}

// ---- Seeds -------------------------------------------------------------------

using Files = std::map<std::string, Bytes>;  // file name -> bytes

// Writes a drawing through the program's own writer and returns the file.
Bytes SaveDrawing(const std::function<void(tv::CDrawDoc&, tvtest::NativeEnv&)>& fill) {
  cw::TempDir dir;
  EXPECT_TRUE(dir.Create("seed"));
  tvtest::NativeEnv env;
  tv::CDrawDoc doc;
  fill(doc, env);
  const fs::path p = dir.Path() / "seed.tvd";
  EXPECT_TRUE(tvtest::Save(doc, env, p));
  return ReadFile(p);
}

Bytes ProfileImage(const std::function<void(cw::Profile&)>& fill) {
  cw::TempDir dir;
  EXPECT_TRUE(dir.Create("seed"));
  cw::Profile p("Seed", dir.Path());
  fill(p);
  return ReadFile(p.FilePath());
}

Bytes CompoundImage(const std::function<void(cw::CompoundWriter&)>& fill) {
  cw::TempDir dir;
  EXPECT_TRUE(dir.Create("seed"));
  const fs::path p = dir.Path() / "seed.cfb";
  cw::CompoundWriter w;
  EXPECT_TRUE(w.Create(p));
  fill(w);
  EXPECT_TRUE(w.Commit());
  return ReadFile(p);
}

// Appends a write request (NUL section NUL key NUL value) to a file image.
Bytes WithWrite(Bytes file, std::string_view section, std::string_view key,
                std::string_view value) {
  for (std::string_view part : {section, key, value}) {
    file.push_back(0);
    file.insert(file.end(), part.begin(), part.end());
  }
  return file;
}

std::map<std::string, Files> MakeSeeds() {
  std::map<std::string, Files> seeds;
  seeds["native_drawing"]["sample.tvd"] = SaveDrawing(
      [](tv::CDrawDoc& d, tvtest::NativeEnv& env) { tvtest::FillSampleDrawing(d, &env.state); });
  seeds["native_drawing"]["empty.tvd"] = SaveDrawing([](tv::CDrawDoc&, tvtest::NativeEnv&) {});
  seeds["native_drawing"]["older.tvd"] = SaveDrawing([](tv::CDrawDoc& d, tvtest::NativeEnv& env) {
    tvtest::FillSampleDrawing(d, &env.state);
    env.app.saveVersionMode = 2;  // the older layout " (V4)"
  });

  cw::CPropertySet summary;
  cw::CPropertySection& s = summary.AddSection(cw::kFmtidSummaryInformation);
  s.SetInt(cw::PID_CODEPAGE, cw::VT_I2, cw::kCodePageCp932);
  s.SetText(2, cw::Utf8ToCp932("図面"));
  s.SetFileTime(12, 132000000000000000ull);
  s.SetInt(14, cw::VT_I4, 3);
  const Bytes summaryImage = summary.WriteToStream();
  seeds["compound_file"]["summary.bin"] = summaryImage;
  seeds["compound_file"]["storages.cfb"] = CompoundImage([&](cw::CompoundWriter& w) {
    w.WriteStream(cw::kSummaryInformationStreamName, summaryImage);
    w.WriteStream(cw::kContentsStreamName, AsBytes("contents"));
    w.BeginStorage("Sub");
    w.WriteStream("Inner", Bytes(5000, 0x5A));  // beyond the mini stream
    w.EndStorage();
  });

  const std::vector<Bytes> archives = cwfuzz::ArchiveSeeds();
  for (std::size_t i = 0; i < archives.size(); ++i)
    seeds["archive_objects"]["objects" + std::to_string(i) + ".bin"] = archives[i];

  cw::IniDocument utf8(cw::IniFlavor::Profile);
  utf8.Set("General", "Name", "値");
  utf8.Set("General", "Padded", "  blanks and \"quotes\"\t");
  utf8.Set("Other", "Count", "12");
  seeds["ini_utf8"]["plain.ini"] = AsBytes(utf8.Serialize());
  seeds["ini_utf8"]["write.ini"] = WithWrite(AsBytes(utf8.Serialize()), "general", "New", "v");

  cw::IniDocument cp932(cw::IniFlavor::Private);
  cp932.Set(cw::Utf8ToCp932("設定"), cw::Utf8ToCp932("表示"), cw::Utf8ToCp932("ソ\\能"));
  cp932.Set("Print", "Width", "\"210\"");
  seeds["ini_cp932"]["plain.ini"] = AsBytes(cp932.Serialize());
  seeds["ini_cp932"]["write.ini"] =
      WithWrite(AsBytes(cp932.Serialize()), cw::Utf8ToCp932("設定"), "Key", cw::Utf8ToCp932("値"));

  const Bytes profile = ProfileImage([](cw::Profile& p) {
    cw::Profile::Batch batch(p);
    p.WriteInt("General", "Count", -3);
    p.WriteString("General", "Title", "図面 1");
    const std::uint8_t block[] = {0, 1, 0xFE, 0xFF};
    p.WriteBinary("Blocks", "Four", block, sizeof block);
  });
  seeds["profile"]["plain.ini"] = profile;
  seeds["profile"]["write.ini"] = WithWrite(profile, "General", "Title", "新しい");

  seeds["cp932_text"]["japanese.txt"] = AsBytes(cw::Utf8ToCp932("図面 ｱｲｳ ①㈱髙 ~\\ end"));
  seeds["cp932_text"]["ascii.txt"] = AsBytes("plain ASCII text");
  return seeds;
}

// Small reproducers of faults found by fuzzing.
std::map<std::string, Files> MakeReproducers() {
  std::map<std::string, Files> r;
  // An older-layout hatch whose outline, and so its reference, lies near
  // 1e293: no line of it could be counted; the file is refused.
  r["native_drawing"]["older_hatch_far_away.tvd"] =
      SaveDrawing([](tv::CDrawDoc& d, tvtest::NativeEnv& env) {
        const int e = d.AppendHatchEdgeAt(0, 1, 1e293, 50);
        d.AppendHatchEdgeAt(0, 1, 60, 50);
        d.AppendHatchEdgeAt(0, 0, 60, 60);
        tagFIGHATCH h;
        h.head = tvtest::Head(d);
        h.pattern = 1;
        h.param1 = 4;
        h.firstEdge = e;
        h.edgeCount = 3;
        d.AppendHatch(&h);
        d.SyncStoreCounts();
        env.app.saveVersionMode = 2;  // the older layout " (V4)"
      });
  // Nesting beyond the archive's limit.
  r["archive_objects"]["nested_beyond_limit.bin"] =
      cwfuzz::DeeplyNestedArchive(3 * (cw::CArchive::kMaxObjectDepth + 100));
  r["compound_file"]["summary_many_ids.bin"] = cwfuzz::SummaryWithManyIds(1500);
  // A key ending in a lone lead byte would swallow its '='.
  r["ini_cp932"]["key_ends_in_lead_byte.ini"] = WithWrite(AsBytes("[S]\r\n"), "S", "K\x81", "v");
  r["ini_cp932"]["section_ends_in_lead_byte.ini"] = WithWrite(AsBytes(""), "S\x81", "K", "v");
  // A second byte order mark would hide the first section until a write.
  const Bytes twoBoms = AsBytes("\xEF\xBB\xBF\xEF\xBB\xBF[S]\nk=v\n");
  r["ini_utf8"]["two_byte_order_marks.ini"] = twoBoms;
  r["profile"]["two_byte_order_marks.ini"] = WithWrite(twoBoms, "T", "k", "w");
  return r;
}

// Whether a seed is an input its reader accepts (so that the fuzzer starts
// from real files, not from rejected ones).
bool Accepted(const std::string& target, const Bytes& b) {
  const std::string_view text(reinterpret_cast<const char*>(b.data()), b.size());
  const std::string_view file = text.substr(0, text.find('\0'));
  if (target == "native_drawing") {
    cw::TempDir dir;
    if (!dir.Create("seed")) return false;
    const fs::path p = dir.Path() / "s.tvd";
    std::ofstream(p, std::ios::binary).write(text.data(), static_cast<std::streamsize>(b.size()));
    tvtest::NativeEnv env;
    cw::CollectingReporter reports;
    cw::ScopedErrorReporter scoped(&reports);
    return tvtest::Load(env, p) != nullptr;
  }
  if (target == "compound_file") {
    cw::CPropertySet set;
    if (set.ReadFromStream(b)) return true;
    cw::TempDir dir;
    if (!dir.Create("seed")) return false;
    const fs::path p = dir.Path() / "s.cfb";
    std::ofstream(p, std::ios::binary).write(text.data(), static_cast<std::streamsize>(b.size()));
    return cw::OpenCompoundFile(p).valid();
  }
  if (target == "archive_objects") return b.size() > 2;  // read through by the target
  if (target == "ini_utf8" || target == "profile")
    return !cw::IniDocument::Parse(file, cw::IniFlavor::Profile).SectionNames().empty();
  if (target == "ini_cp932")
    return !cw::IniDocument::Parse(file, cw::IniFlavor::Private).SectionNames().empty();
  if (target == "jww_drawing") {
    tv::jww::JwwFile f;
    return tv::jww::ReadJwwBytes(b.data(), b.size(), tv::jww::JwwMode::Drawing, f).ok();
  }
  if (target == "cp932_text") {
    std::size_t replaced = 1;
    cw::Cp932ToUtf8(text, &replaced);
    return replaced == 0;
  }
  return false;
}

TEST(FuzzSeeds, AreInputsTheirReadersAccept) {
  for (const cwfuzz::Target& t : cwfuzz::kTargets) {
    for (const fs::path& p : FilesIn(kRoot / t.name / "seeds"))
      EXPECT_TRUE(Accepted(t.name, ReadFile(p))) << p;
  }
}

TEST(FuzzSeeds, DISABLED_WriteSeeds) {
  if (!std::getenv("CW_WRITE_FUZZ_SEEDS")) GTEST_SKIP() << "set CW_WRITE_FUZZ_SEEDS=1";
  const auto write = [](const std::map<std::string, Files>& all, const char* kind) {
    for (const auto& [target, files] : all) {
      const fs::path dir = kRoot / target / kind;
      fs::create_directories(dir);
      for (const auto& [name, bytes] : files)
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
  };
  write(MakeSeeds(), "seeds");
  write(MakeReproducers(), "reproducers");
}

}  // namespace
