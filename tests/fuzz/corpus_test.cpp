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
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "browser/preview/pv_load.h"
#include "cad/commands/coord_file.h"
#include "cad/formats/check_overlay.h"
#include "cad/formats/dxf/dxf_options.h"
#include "cad/formats/dxf/dxf_read.h"
#include "cad/formats/dxf/dxf_write.h"
#include "cad/formats/jwc/jwc_format.h"
#include "cad/formats/jww/jww_read.h"
#include "cad/formats/native_format.h"
#include "cad/formats/sxf/sxf_read.h"
#include "tests/support/le_bytes.h"
#include "cad/formats/sxf/sxf_write.h"
#include "cad/formats/viewer_file.h"
#include "cad/parts/figure_text.h"
#include "cad/parts/fit_option_data.h"
#include "cad/parts/param_dlg_data.h"
#include "optbrowser/core/option_text.h"
#include "platform/archive.h"
#include "platform/compound_file.h"
#include "platform/cp932.h"
#include "platform/error_report.h"
#include "platform/ini_file.h"
#include "platform/profile.h"
#include "platform/property_set.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/native_test_util.h"
#include "tests/cad/formats/qnz_test_util.h"
#include "tests/cad/formats/sxf_nested_gen.h"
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

// A small drawing for the other formats' writers: lines, a circle, an arc
// and texts on A3.
void FillWriterSample(tv::CDrawDoc& doc) {
  doc.ResetDocumentState(true);
  doc.EnsureStandardTextFormats();
  doc.m_nPaper = 3;
  for (int i = 0; i < 4; ++i) {
    tagBLINE l{{10.0 * i, 0}, {10.0 * i + 50, 30}};
    doc.AppendLineGeom(&l, 0);
  }
  tagFIGCIRC c;
  doc.FillFigHeadLinked(&c.head, 0);
  c.circ = {50, 50, 25, 0, 360};
  doc.AppendCircle(&c);
  c.circ = {120, 40, 15, 30, 200};
  doc.AppendCircle(&c);
  tagBPOINT tp{10, 20};
  doc.AppendTextAt(0, "abc", 0, 0, &tp);
  tp = {60, 80};
  doc.AppendTextAt(0, cw::Utf8ToCp932("図面").c_str(), 0, 0, &tp);
}

// Writes through a writer that takes a path and returns the file.
Bytes WrittenFile(const char* name, const std::function<bool(const fs::path&)>& write) {
  cw::TempDir dir;
  EXPECT_TRUE(dir.Create("seed"));
  const fs::path p = dir.Path() / name;
  EXPECT_TRUE(write(p)) << name;
  return ReadFile(p);
}

Bytes JwcImage(const std::function<void(tv::CDrawDoc&)>& fill) {
  tv::CDrawDoc doc;
  fill(doc);
  tv::jwc::JwcProgram program;
  std::vector<std::uint8_t> out;
  tv::jwc::JwcWriteResult r;
  EXPECT_TRUE(tv::jwc::BuildJwcBytes(doc, program, &out, &r)) << r.message;
  return out;
}

Bytes DxfImage(bool binary) {
  tv::CDrawDoc doc;
  FillWriterSample(doc);
  std::string out;
  tv::DxfWriteParams params;
  params.binary = binary;
  EXPECT_TRUE(tv::WriteDxf(doc, params, tv::DxfOptions{}, tv::DxfWriteHooks{},
                           [&out](const char* d, std::size_t n) {
                             out.append(d, n);
                             return true;
                           }));
  return AsBytes(out);
}

Bytes SxfImage(int kindFlag, const std::function<void(tv::CDrawDoc&)>& fill) {
  return WrittenFile(kindFlag ? "seed.sfc" : "seed.p21", [&](const fs::path& p) {
    tv::CDrawDoc doc;
    fill(doc);
    return tv::WriteSxfTo(doc, p, kindFlag, tv::SxfWriteOptions{}, tv::SxfWriteHooks{}).status == 0;
  });
}

Bytes FigureTextImage() {
  tv::CDrawDoc doc;
  FillWriterSample(doc);
  tv::FigureSelection sel;
  for (int i = 0; i < doc.m_Lines.Size(); ++i) sel.lines.push_back(i);
  for (int i = 0; i < doc.m_Circles.Size(); ++i) sel.circles.push_back(i);
  for (int i = 0; i < doc.m_Texts.Size(); ++i) sel.texts.push_back(i);
  std::string out;
  EXPECT_TRUE(tv::WriteFigureText(doc, sel, tv::FigureWriteOptions{}, &out).ok);
  return AsBytes(out);
}

Bytes ViewerImage() {
  return WrittenFile("seed.nvd", [](const fs::path& p) {
    tv::CDrawDoc doc;
    FillWriterSample(doc);
    tv::ViewerProgram program;
    program.now = [] { return std::string("2026/12/15 10:00:00"); };
    return tv::WriteViewerFile(doc, p, program);
  });
}

// An option page as Orvix7 stores it (CP932, CR LF) from its UTF-8 text.
Bytes OptionImage(const std::string& utf8) {
  orvix::OptionText t;
  t.utf8 = utf8;
  return AsBytes(orvix::EncodeOptionText(t));
}

// The siblings' files (pocket drawings, notes over them, drawings carried
// by JPEG files, estimates) built field by field, little-endian.
using SiblingImage = cwtest::LeBytes;

// A pocket drawing (".tvp") with a line and a text; one colour: no colour
// bytes.
Bytes PocketImage(int colours) {
  SiblingImage p;
  p.raw("[Falkenby]", 10).u16(100);
  for (const char* t : {"t1", "t2", "author", "keys", "comments", ""}) p.str(t);
  p.i32(3).f32(50).f32(0).f32(0).f32(420).f32(297);
  p.i32(colours);
  for (int i = 0; i < colours; ++i) p.i32(0x00112233 * (i + 1) & 0xFFFFFF);
  for (int i = 0; i < 14; ++i) p.i32(2).i32(0).i32(0);
  p.i32(1);  // lines
  if (colours != 1) p.u8(2);
  p.u8(0).f32(0).f32(0).f32(10).f32(0);
  p.i32(0).i32(0).i32(0).i32(0);  // polylines, circles, ellipses, points
  p.i32(1).f32(3.5f).f32(0).f32(3.5f).u8(0);  // one text format
  p.i32(1);  // texts
  if (colours != 1) p.u8(2);
  p.u8(0).f32(1).f32(2).f32(0).i32(3).raw("ab", 3);
  return p.b;
}

// A note (".fkx") over the pocket drawing it names, with pen strokes and a
// note text.
Bytes NoteImage(const std::string& base, int strokes) {
  SiblingImage n;
  n.raw("[Falkenby+]", 11).u16(100).str(base);
  n.u16(strokes);
  n.u16(0xFFFF).u16(1).u16(7).raw("CStroke", 7).u16(2).f32(0).f32(0).f32(5).f32(5);
  for (int i = 1; i < strokes; ++i) n.u16(0x8001).u16(3).f32(1).f32(1).f32(2).f32(2).f32(3).f32(1);
  n.i32(1).f32(4).f32(4).str("note");
  return n.b;
}

// A JPEG file carrying a drawing at byte 1370: a circle and a text.
Bytes JpegDrawingImage(std::size_t pad) {
  SiblingImage j;
  j.b.assign(1370, 0xFF);
  j.raw("[Pirell]", 8).u16(100);
  j.f32(0).f32(0).f32(100).f32(100);
  j.u8(0).u8(0).u8(0);  // background
  j.i32(2).u8(255).u8(0).u8(0).u8(0).u8(255).u8(0);
  j.i32(0).i32(0);  // lines, polylines
  j.i32(1).u8(1).f32(0).f32(0).f32(10).f32(0).f32(360);  // circle
  j.i32(0);  // points
  j.i32(1).u8(1).f32(2.5f).f32(5).f32(5).i32(2).raw("hi", 2);
  j.b.resize(j.b.size() + pad, 0);
  return j.b;
}

// An estimate (".wsn") of a format version with its header texts and the
// base drawing it names.
Bytes EstimateImage(std::initializer_list<int> version, const std::string& base) {
  SiblingImage o;
  o.raw("Calderwyn(c)Wistan", 19);
  for (int v : version) o.u8(v);
  for (const char* t : {"t1", "t2", "t3", "t4"}) o.u16(2).raw(t, 2);
  o.i32(1).raw(std::string(24, '\0').data(), 24);
  o.u16(static_cast<int>(base.size() + 1)).raw(base.c_str(), base.size() + 1).u8(3);
  return o.b;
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

  seeds["jwc_drawing"]["sample.jwc"] = JwcImage(FillWriterSample);
  seeds["jwc_drawing"]["empty.jwc"] = JwcImage([](tv::CDrawDoc& d) {
    d.ResetDocumentState(true);
    d.m_nPaper = 3;
  });
  seeds["dxf_drawing"]["text.dxf"] = DxfImage(false);
  seeds["dxf_drawing"]["binary.dxf"] = DxfImage(true);
  seeds["sfc_drawing"]["sample.sfc"] = SxfImage(1, FillWriterSample);
  seeds["sfc_drawing"]["nested.sfc"] = AsBytes(tv::testgen::SxfNestedFile(3, 2, true));
  seeds["p21_drawing"]["sample.p21"] = SxfImage(0, FillWriterSample);
  seeds["p21_drawing"]["lines.p21"] = SxfImage(0, [](tv::CDrawDoc& d) {
    d.ResetDocumentState(true);
    d.m_nPaper = 2;
    tagBLINE l{{0, 0}, {100, 100}};
    d.AppendLineGeom(&l, 0);
  });
  seeds["check_overlay"]["sample.qnz"] = tvtest::Sample("/nowhere/base.tvd").b;
  seeds["check_overlay"]["relative.qnz"] = tvtest::Sample("base.tvd").b;
  seeds["figure_text"]["sample.pt"] = FigureTextImage();
  seeds["figure_text"]["header.pt"] = AsBytes("scale 1\r\nversion: 2\r\ncomment: c\r\n");
  const std::string prmHeader = "!title here\nA=0\nB=100\nC=0\nD=50\n?W 10 100\nW=40\n%%\n";
  seeds["parametric_part"]["lines.prm"] =
      AsBytes(prmHeader + "/ 0 0 W 0\n\\ 10 10\nREPEAT 3 {\n+ 1 0\n}\n+ 0 5\n");
  seeds["parametric_part"]["branches.prm"] = AsBytes(
      prmHeader + "SET X=2\nIF X > 1 {\n/ 0 0 2 0\n}\nGOTO skip\n/ 0 0 3 0\n.skip\n/ 0 0 4 0\nend\n");
  seeds["coordinate_file"]["points.txt"] = AsBytes("0 0\r\n100 0\r\n\r\n5 5\r\n6 5\r\n1 1 2 2\r\n");
  seeds["coordinate_file"]["curve_polar.txt"] =
      AsBytes("c\n0 0\n10 0\n10 10\n0 10\n0 0\n\nk2\n0 0\n45.3030 10\n90 5\n");
  const std::string symbolPage =
      "#\xe6\xa7\x8b\xe9\x80\xa0\n3\n999\n2 \xe3\x83\x89\xe3\x82\xa2\n1 2 0 0 600 0 2 1 w E 90 13\n0\n"
      "1 1 5 5 6 6\n995 70 25\nS 3\n1 a\n700 2\n1 1 0 0 10 10 10000 1103 w \"AB\n999\n1 b\n"
      "5 0 0 0 10 10 0 1 w a2 5 0 0 2 255\n999\n";
  seeds["option_file"]["page.dat"] = OptionImage(symbolPage);
  seeds["option_file"]["short.dat"] = OptionImage("#title\n1\n999\n1 a\n1 2 0 0 10 0 2 1 w E 90 13\n999\n");
  seeds["fitting_data"]["plan.dat"] = AsBytes("1 2 0 0 600 0 2 1 w E 90 13\r\n0 0 0 0 0 0\r\n70 25\r\n");
  seeds["fitting_data"]["coded.dat"] =
      AsBytes("2 \x83\x68\x83\x41\r\nS 3 1 2\r\n10001 20002 0 0 10 10\r\n1 1 5 5 6 6\r\n995 70 25\r\n");

  // The previews read the same files.
  seeds["preview_tvd"] = seeds["native_drawing"];
  for (const fs::path& p : FilesIn(kRoot / "jww_drawing" / "seeds"))
    seeds["preview_jww"][p.filename().string()] = ReadFile(p);
  seeds["preview_jwc"] = seeds["jwc_drawing"];
  seeds["preview_dxf"] = seeds["dxf_drawing"];
  seeds["preview_sfc"] = seeds["sfc_drawing"];
  seeds["preview_p21"] = seeds["p21_drawing"];
  seeds["preview_pt"] = seeds["figure_text"];
  seeds["preview_prm"] = seeds["parametric_part"];
  // An overlay's remarks are read once its base drawing exists: these name
  // themselves (the target's input file) as the base.
  seeds["preview_qnz"]["self.qnz"] = tvtest::Sample("fuzz.qnz").b;
  seeds["preview_qnz"]["self_backslash.qnz"] = tvtest::Sample(".\\fuzz.qnz").b;
  seeds["preview_nvd"]["sample.nvd"] = ViewerImage();
  seeds["preview_nvd"]["empty.nvd"] = WrittenFile("empty.nvd", [](const fs::path& p) {
    tv::CDrawDoc doc;
    doc.ResetDocumentState(true);
    tv::ViewerProgram program;
    program.now = [] { return std::string("2026/12/15 10:00:00"); };
    return tv::WriteViewerFile(doc, p, program);
  });
  seeds["preview_tvp"]["colours.tvp"] = PocketImage(3);
  seeds["preview_tvp"]["mono.tvp"] = PocketImage(1);
  seeds["preview_fkx"]["strokes.fkx"] = NoteImage("base.tvp", 2);
  seeds["preview_fkx"]["one_stroke.fkx"] = NoteImage("", 1);
  seeds["preview_jpg"]["padded.jpg"] = JpegDrawingImage(100);
  seeds["preview_jpg"]["short.jpg"] = JpegDrawingImage(0);
  seeds["preview_wsn"]["v1.wsn"] = EstimateImage({1, 0}, "base.tvd");
  seeds["preview_wsn"]["v3_2.wsn"] = EstimateImage({2, 0, 3, 2}, "fuzz.wsn");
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
  r["preview_tvd"]["older_hatch_far_away.tvd"] = r["native_drawing"]["older_hatch_far_away.tvd"];
  // Sub-figures placing the next level several times: 4^12 placements, and
  // 2^40 cut at the nesting depth.
  for (const char* t : {"sfc_drawing", "preview_sfc"}) {
    r[t]["nested_12_levels_of_4.sfc"] = AsBytes(tv::testgen::SxfNestedFile(12, 4, true));
    r[t]["nested_40_levels_of_2.sfc"] = AsBytes(tv::testgen::SxfNestedFile(40, 2, true));
  }
  // Files ending inside a table, with and without their end group, as text
  // (both line ends) and binary: the preview's reader once read on past
  // their end for ever.
  const std::string table = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
  std::string binary("AutoCAD Binary DXF\r\n\x1a", 21);
  binary.push_back('\0');
  for (const char* g : {"\0SECTION", "\x02TABLES", "\0TABLE", "\x02LAYER", "\0LAYER", "\x02A"}) {
    binary.push_back(g[0]);
    binary.append(g + 1);
    binary.push_back('\0');
  }
  for (const char* t : {"dxf_drawing", "preview_dxf"}) {
    r[t]["ends_inside_a_table.dxf"] = AsBytes(table);
    r[t]["ends_inside_a_table_crlf.dxf"] =
        AsBytes("0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n0\r\nLAYER\r\n2\r\nA\r\n62\r\n1\r\n");
    r[t]["ends_inside_a_table_at_eof.dxf"] = AsBytes(table + "0\nLAYER\n2\nA\n0\nEOF\n");
    r[t]["ends_inside_a_table_binary.dxf"] = AsBytes(binary);
  }
  // A repeat count and a pen that are no number (4 % 0): Lumeno7's
  // interpreter once turned NaN into an int.
  const std::string nanHeader = "!t\nA=0\nB=100\nC=0\nD=50\n%%\nSET N=4%0\n";
  for (const char* t : {"preview_prm", "parametric_part"}) {
    r[t]["repeat_count_nan.prm"] = AsBytes(nanHeader + "REPEAT N {\n+ 0 2 0\n}\n/ 0 0 1 1\n");
    r[t]["pen_nan.prm"] = AsBytes(nanHeader + "COLOR N\n/ 0 0 1 1\nCOLOR 1e300\n/ 0 0 2 2\n");
  }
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
  if (target == "jwc_drawing") {
    tv::jwc::JwcProgram program;
    tv::CDrawDoc doc;
    return tv::jwc::ReadJwcBytes(doc, tv::jwc::kJwcReadDrawing, b.data(), b.size(), program).status == 0;
  }
  cw::TempDir dir;
  if (!dir.Create("seed")) return false;
  const auto written = [&](const char* name) {
    const fs::path p = dir.Path() / name;
    std::ofstream(p, std::ios::binary).write(text.data(), static_cast<std::streamsize>(b.size()));
    return p;
  };
  cw::CollectingReporter reports;
  cw::ScopedErrorReporter scoped(&reports);
  if (target == "dxf_drawing") {
    tv::CDrawDoc doc;
    tv::DxfProgram program;
    return tv::ReadDxf(doc, written("s.dxf"), program).error == 0 && doc.m_Lines.Size() > 0;
  }
  if (target == "sfc_drawing" || target == "p21_drawing") {
    const bool sfc = target == "sfc_drawing";
    tv::CDrawDoc doc;
    doc.ResetForLoad();
    doc.ResetDocumentState(true);
    return tv::ReadSxfInto(doc, written(sfc ? "s.sfc" : "s.p21"), sfc ? 1 : 0, {}, {}).status == 0 &&
           doc.m_Lines.Size() > 0;
  }
  if (target == "check_overlay") {
    tv::CheckOverlay overlay;
    return tv::ReadCheckOverlay(written("s.qnz"), &overlay).ok && overlay.Count() > 0;
  }
  if (target == "figure_text") {
    tv::CDrawDoc doc;
    tv::FigureReadOptions options;
    options.mode = tv::FIGTEXT_READ_NO_UNDO;
    const tv::FigureReadResult r = tv::ReadFigureTextBytes(text, doc, options);
    return r.complete && (r.entitiesAdded > 0 || r.hasScale);
  }
  if (target == "parametric_part") {
    const tv::PartPreview pv = tv::PrmPreview(written("s.prm"), true);
    return pv.opened && !pv.paths.empty();
  }
  if (target == "coordinate_file") {
    tv::CDrawDoc doc;
    const tv::CoordFileResult r =
        tv::PlaceCoordinateFile(doc, written("s.txt").string(), {}, tv::CoordCurveSpline);
    return r.opened && r.error.empty() && r.lines + r.curves > 0;
  }
  if (target == "fitting_data") {
    tv::FitOptionData d;
    return tv::FitReadOptionData(d, written("_opt.dat"), 1, false) > 1;
  }
  if (target == "option_file") return orvix::EncodeOptionText(orvix::DecodeOptionText(text)) == text;
  if (target.rfind("preview_", 0) == 0) {
    // Named as the target names its input (an overlay names itself as its base).
    const lm::PvDoc doc = lm::LoadPreview(written(("fuzz." + target.substr(8)).c_str()));
    const bool remarks = target != "preview_qnz" || !doc.lines.empty();
    return !doc.useShellImage && !doc.notLoaded && doc.content == lm::PvContent::Drawing && remarks;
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
