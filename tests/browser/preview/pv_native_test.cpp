// Native drawings written by the drawing program's own writer, previewed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "browser/preview/pv_load.h"
#include "browser/preview/pv_readers.h"
#include "platform/temp_dir.h"
#include "tests/support/file_replacer.h"
#include "tests/support/test_support.h"
#include "tests/cad/formats/native_test_util.h"

namespace lm {
namespace {

class PvNative : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.Create("pvnative")); }
  std::filesystem::path P(const char* name) const { return dir.Path() / name; }
  cw::TempDir dir;
};

bool HasText(const PvDoc& doc, const std::string& text) {
  return std::any_of(doc.texts.begin(), doc.texts.end(),
                     [&](const PvText& t) { return t.text == text; });
}

TEST_F(PvNative, SampleDrawingPreviews) {
  tvtest::NativeEnv env;
  tv::CDrawDoc doc;
  tvtest::FillSampleDrawing(doc, &env.state);
  env.summary.SetTitle("title");
  env.summary.SetSubject("subject");
  ASSERT_TRUE(tvtest::Save(doc, env, P("a.tvd")));
  const PvDoc pv = LoadPreview(P("a.tvd"));
  EXPECT_FALSE(pv.notLoaded);
  EXPECT_EQ(pv.version, "7");  // 8.2: a scale area names a partial drawing
  EXPECT_EQ(pv.versionSuffix, "/7");
  EXPECT_EQ(pv.info1, "title");
  EXPECT_EQ(pv.info2, "subject");
  EXPECT_EQ(pv.paper, 3);
  EXPECT_EQ(pv.scale, 50);
  EXPECT_TRUE(HasText(pv, cw::Utf8ToCp932("寸法 ABC")));
  EXPECT_TRUE(HasText(pv, "L=100mm"));  // prefix, value, suffix
  EXPECT_TRUE(HasText(pv, "note"));  // leader
  EXPECT_TRUE(std::any_of(pv.circs.begin(), pv.circs.end(),
                          [](const PvCirc& c) { return c.arc.r == 4 && c.arc.cx == 20; }));
  EXPECT_TRUE(std::any_of(pv.polys.begin(), pv.polys.end(),
                          [](const PvPoly& p) { return p.points.size() == 4; }));  // polyline
  // The hidden layer-group flags and the extended colours came through.
  EXPECT_EQ(pv.colors[230], 0x00123456u);

  // The same bytes marked 8.1 read 88 bytes per scale area and lose step.
  auto bytes = tvtest::ReadContents(P("a.tvd"));
  ASSERT_EQ(bytes[9], 2);
  bytes[9] = 1;
  PvDoc as81;
  const bool ok = ReadNativeArchive(as81, bytes.data(), bytes.size());
  EXPECT_TRUE(!ok || !HasText(as81, "L=100mm"));
}

// Another program saves the drawing again and again (a new file renamed
// over it) while the preview reads it: every preview is of one whole file.
// Jw_cad drawings from other programs for ".jww".
TEST_F(PvNative, PreviewsWhileAnotherProgramReplacesTheFileShowOneWholeFile) {
  constexpr int kPreviews = 100;
  const std::filesystem::path jwwDir = std::filesystem::path(CW_TESTDATA_DIR) / "jww";
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  // The replaced file in memory where the machine allows: the other
  // program's many saves then wait for no disk.
  const cw::test::MemoryFolder memory(dir.Path());
  for (const char* type : {"tvd", "jww"}) {
    SCOPED_TRACE(type);
    std::vector<std::string> versions;
    if (std::string(type) == "jww") {
      for (const char* name : {"Test2.jww", "Test7.jww"}) versions.push_back(slurp(jwwDir / name));
      if (versions[0].empty() || versions[1].empty()) continue;  // no test drawings here
    } else {
      for (const int lines : {1, 3000}) {
        tvtest::NativeEnv env;
        tv::CDrawDoc doc;
        for (int i = 0; i < lines; ++i) {
          tagFIGLINE l;
          doc.FillFigHead(&l.head);
          l.line = {{double(i), 0}, {double(i), 10}};
          doc.AppendLine(&l);
        }
        const auto v = P(("v" + std::to_string(lines) + ".tvd").c_str());
        ASSERT_TRUE(tvtest::Save(doc, env, v));
        versions.push_back(slurp(v));
      }
    }
    // What each version previews as.
    std::vector<std::size_t> counts;
    for (std::size_t i = 0; i < versions.size(); ++i) {
      const auto v = P(("w" + std::to_string(i) + "." + type).c_str());
      std::ofstream(v, std::ios::binary) << versions[i];
      const PvDoc pv = LoadPreview(v);
      ASSERT_FALSE(pv.notLoaded || pv.useShellImage);
      counts.push_back(pv.lines.size());
    }
    ASSERT_NE(counts[0], counts[1]);

    const auto path = memory.Path() / (std::string("plan.") + type);
    cw::test::FileReplacer replacer(path, versions);
    ASSERT_TRUE(replacer.Started());
    int failed = 0, mixed = 0;
    bool seen[2] = {false, false};
    // kPreviews at least, and on until both versions were previewed: a
    // loaded machine may not run the other program for a while.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int i = 0; i < kPreviews ||
                    (!(seen[0] && seen[1]) && std::chrono::steady_clock::now() < until);
         ++i) {
      const PvDoc pv = LoadPreview(path);
      if (pv.notLoaded || pv.useShellImage) ++failed;
      else if (pv.lines.size() == counts[0]) seen[0] = true;
      else if (pv.lines.size() == counts[1]) seen[1] = true;
      else ++mixed;
    }
    const long replaced = replacer.Stop();
    EXPECT_TRUE(seen[0] && seen[1]);
    EXPECT_GT(replaced, 1);
    EXPECT_EQ(failed, 0) << "failed previews of " << kPreviews << " (" << replaced
                         << " replacements): " << failed;
    EXPECT_EQ(mixed, 0);
  }
}

// The summary texts agree with what python3-olefile reads from the file.
TEST_F(PvNative, SummaryAsOlefileReadsIt) {
  tvtest::NativeEnv env;
  tv::CDrawDoc doc;
  env.summary.SetTitle(cw::Utf8ToCp932("図面"));
  env.summary.SetSubject("plan B");
  ASSERT_TRUE(tvtest::Save(doc, env, P("s.tvd")));
  int status = -1;
  const std::string out = cw::test::RunProgram(
      {CW_PYTHON, "-c",
       "import olefile,sys\n"
       "o=olefile.OleFileIO(sys.argv[1]);m=o.get_metadata()\n"
       "sys.stdout.buffer.write(m.title+b'|'+m.subject)",
       P("s.tvd").string()},
      &status);
  ASSERT_EQ(status, 0) << out;
  const PvDoc pv = LoadPreview(P("s.tvd"));
  EXPECT_EQ(pv.info1 + "|" + pv.info2, out);
}

TEST_F(PvNative, VersionLabels) {
  tvtest::NativeEnv env;
  tv::CDrawDoc doc;
  ASSERT_TRUE(tvtest::Save(doc, env, P("e.tvd")));
  auto bytes = tvtest::ReadContents(P("e.tvd"));
  ASSERT_EQ(bytes[8], 8);
  ASSERT_EQ(bytes[9], 0);
  const PvDoc v80 = LoadPreview(P("e.tvd"));
  EXPECT_EQ(v80.version, "5");
  EXPECT_EQ(v80.versionSuffix, "");
  EXPECT_EQ(v80.textFmts.size(), 10u);
  bytes[9] = 3;
  ASSERT_TRUE(tvtest::WriteContents(P("f.tvd"), bytes));
  const PvDoc v83 = LoadPreview(P("f.tvd"));
  EXPECT_FALSE(v83.notLoaded);
  EXPECT_EQ(v83.version, "");
  EXPECT_EQ(v83.RecordCount(), 0u);
  EXPECT_TRUE(v83.textFmts.empty());
}

TEST_F(PvNative, DamagedFilesGiveAnEmptyDocument) {
  tvtest::NativeEnv env;
  tv::CDrawDoc doc;
  tvtest::FillSampleDrawing(doc, &env.state);
  ASSERT_TRUE(tvtest::Save(doc, env, P("a.tvd")));
  const auto bytes = tvtest::ReadContents(P("a.tvd"));
  for (std::size_t cut = 0; cut < bytes.size(); cut += 97) {
    PvDoc pv;
    ReadNativeArchive(pv, bytes.data(), cut);
  }
  unsigned seed = 7;
  for (int round = 0; round < 300; ++round) {
    auto b = bytes;
    for (int k = 0; k < 8; ++k) {
      seed = seed * 1103515245u + 12345u;
      b[10 + seed % (b.size() - 10)] = static_cast<std::uint8_t>(seed >> 16);
    }
    PvDoc pv;
    ReadNativeArchive(pv, b.data(), b.size());
  }
  // Not a compound file at all: the empty, not-loaded document.
  {
    std::ofstream f(P("junk.tvd"), std::ios::binary);
    f << "not a drawing";
  }
  const PvDoc junk = LoadPreview(P("junk.tvd"));
  EXPECT_TRUE(junk.notLoaded);
  EXPECT_EQ(junk.RecordCount(), 0u);
  EXPECT_EQ(junk.title, "junk.tvd");
}

}  // namespace
}  // namespace lm
