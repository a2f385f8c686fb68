// Reading SXF files instance by instance: the stream of a file read through
// windows of a few bytes gives exactly what the whole-file parse gives
// (instances, lines, messages), on the golden files and on damaged copies;
// and the plain form's features read again from the file when they are
// served give the same records, document and log as features kept whole
// (the path an instance with a comment inside takes).
#include <gtest/gtest.h>
#include <fcntl.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cad/formats/native_format.h"
#include "cad/formats/sxf/sxf_lib.h"
#include "cad/formats/sxf/sxf_p21.h"
#include "cad/formats/sxf/sxf_read.h"
#include "cad/model/draw_doc.h"
#include "platform/archive.h"
#include "platform/temp_dir.h"
#include "tests/cad/formats/sxf_test_contents.h"

namespace tv {
namespace {

using namespace sxftest;

// A value as text, every field that tells values apart.
std::string Text(const p21::Value& v) {
  std::string s = std::to_string(static_cast<int>(v.kind)) + ":" + v.text + ":" +
                  std::to_string(v.integer) + ":" + std::to_string(v.real);
  if (v.kind == p21::Value::List || v.kind == p21::Value::Typed) {
    s += "(";
    for (const p21::Value& i : v.items) s += Text(i) + ",";
    s += ")";
  }
  return s;
}

std::string Text(const p21::Instance& i) {
  std::string s = "#" + std::to_string(i.id) + "@" + std::to_string(i.line) + " " + i.name + "(";
  for (const p21::Value& v : i.params) s += Text(v) + ",";
  return s + ")";
}

// What the whole-file parse gives: the instances as text, then the message.
std::vector<std::string> Whole(const std::string& bytes, const p21::Limits& lim) {
  p21::File f;
  std::string err;
  std::vector<std::string> out;
  if (!p21::Parse(bytes, &f, &err, lim)) return {"error " + err};
  for (const p21::Instance& i : f.header) out.push_back(Text(i));
  out.push_back("data");
  for (const p21::Instance& i : f.data) out.push_back(Text(i));
  return out;
}

// What the stream gives through windows of `window` bytes; every plain
// instance is read again at its offset and must be the same.
std::vector<std::string> Streamed(const std::filesystem::path& path, std::size_t window,
                                  const p21::Limits& lim) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  const auto size = std::filesystem::file_size(path);
  p21::InstanceStream in(fd, size, lim, window);
  std::vector<p21::Instance> header;
  std::string err;
  if (!in.Header(&header, &err)) return {"error " + err};
  std::vector<std::string> out;
  for (const p21::Instance& i : header) out.push_back(Text(i));
  out.push_back("data");
  std::vector<std::pair<std::uint64_t, std::string>> plain;
  p21::Instance inst;
  for (;;) {
    std::uint64_t at = 0;
    bool isPlain = false;
    const int r = in.Next(&inst, &at, &isPlain, &err);
    if (r < 0) return {"error " + err};
    if (r == 0) break;
    out.push_back(Text(inst));
    if (isPlain) {
      p21::Instance copy = inst;
      copy.line = 0;
      plain.emplace_back(at, Text(copy));
    }
  }
  for (const auto& [at, text] : plain) {
    EXPECT_TRUE(in.Again(at, &inst, &err)) << err;
    EXPECT_EQ(Text(inst), text) << "offset " << at;
  }
  return out;
}

std::string Hex(std::string_view bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (const char c : bytes) {
    s += kHex[static_cast<unsigned char>(c) >> 4];
    s += kHex[static_cast<unsigned char>(c) & 15];
  }
  return s;
}

// A data instance with its parameters packed.
std::string PackedText(const p21::Instance& i, std::string_view name, std::string_view packed) {
  return "#" + std::to_string(i.id) + "@" + std::to_string(i.line) + " " + std::string(name) + " " +
         Hex(packed);
}

// What the whole-file parse gives, its data instances packed by p21::Pack.
std::vector<std::string> WholePacked(const std::string& bytes, const p21::Limits& lim) {
  p21::File f;
  std::string err;
  if (!p21::Parse(bytes, &f, &err, lim)) return {"error " + err};
  std::vector<std::string> out;
  for (const p21::Instance& i : f.header) out.push_back(Text(i));
  out.push_back("data");
  for (const p21::Instance& i : f.data) {
    std::string packed;
    p21::Pack(i.params, &packed);
    out.push_back(PackedText(i, i.name, packed));
  }
  return out;
}

// What the stream gives through windows of `window` bytes with the data
// instances' parameters packed as they are parsed.
std::vector<std::string> StreamedPacked(const std::filesystem::path& path, std::size_t window,
                                        const p21::Limits& lim) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  p21::InstanceStream in(fd, std::filesystem::file_size(path), lim, window);
  std::vector<p21::Instance> header;
  std::string err;
  if (!in.Header(&header, &err)) return {"error " + err};
  std::vector<std::string> out;
  for (const p21::Instance& i : header) out.push_back(Text(i));
  out.push_back("data");
  p21::Instance inst;
  for (;;) {
    std::uint64_t at = 0;
    std::string_view name, packed;
    const int r = in.NextPacked(&inst, &at, &name, &packed, &err);
    if (r < 0) return {"error " + err};
    if (r == 0) break;
    EXPECT_TRUE(inst.params.empty());
    out.push_back(PackedText(inst, name, packed));
  }
  return out;
}

class SxfStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.Create("sxfstream"));
    SxfSetWriteTimeText("2026-12-15T10:00:00");
  }
  void TearDown() override { SxfSetWriteTimeText(""); }
  std::filesystem::path Put(const char* name, const std::string& bytes) {
    const auto p = dir_.Path() / name;
    Spit(p, bytes);
    return p;
  }
  // The stream agrees with the whole parse for each window size.
  void ExpectSame(const std::string& bytes, const std::vector<std::size_t>& windows,
                  const p21::Limits& lim = {}) {
    const auto p = Put("s.sfc", bytes);
    const std::vector<std::string> want = Whole(bytes, lim);
    const std::vector<std::string> wantPacked = WholePacked(bytes, lim);
    for (const std::size_t w : windows) {
      const std::vector<std::string> got = Streamed(p, w, lim);
      ASSERT_EQ(got, want) << "window " << w;
      ASSERT_EQ(StreamedPacked(p, w, lim), wantPacked) << "packed, window " << w;
    }
  }
  cw::TempDir dir_;
};

TEST_F(SxfStreamTest, TinyWindowsGiveWhatTheWholeFileGives) {
  for (const char* name : {"golden.sfc", "golden_alt.sfc", "golden.p21"}) {
    SCOPED_TRACE(name);
    ExpectSame(Slurp(Data(name)), {1, 2, 3, 5, 7, 16, 61, 256, 4096, 0});
  }
  // Every lexical form, comments and block marks where a window can cut
  // them, a doubled quote, escapes and Shift-JIS bytes.
  const std::string text =
      "ISO-10303-21;HEADER;FILE_NAME('a''b',(1,2.5E1,-3.),.T.,$,*,#12,\"0F\",T(1));ENDSEC;"
      "DATA('x',('y'));#1=X('\\X2\\00E9\\X0\\','\\S\\i','\\X\\41');/*c*/#2=(A(1)B(2));"
      "/*SXF\r\n#3 = line_feature('1','1','1','1','0','0','5.5','-7')\r\nSXF*/\r\n"
      "/*SXF #4 = /* inside */ circle_feature('1', '1','1','1','0','0','3') SXF*/"
      "/*SXF\r\n#5 = text_feature(\\'\x95\x5c\x83\x5c\\\\A\\')\r\nSXF*/ENDSEC;"
      "DATA;#6=Y(+5,-6E-1,!U(2));ENDSEC;END-ISO-10303-21;";
  ExpectSame(text, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 17, 33, 0});
  // Lists whose counts and lengths take more than a byte, nested.
  std::string longLists = "ISO-10303-21;HEADER;ENDSEC;DATA;#1=L((";
  for (int k = 0; k < 300; ++k) longLists += (k ? ",'" : "'") + std::string(k % 90, 'x') + "'";
  longLists += "),(";
  for (int k = 0; k < 200; ++k) longLists += (k ? ",(" : "(") + std::to_string(k) + ",#7,.E.,$,*)";
  longLists += "));#2=S(" + std::string(1, '\'') + std::string(20000, 'y') + "');";
  longLists += "#3=(A(" + std::string(1, '\'') + std::string(200, 'z') + "')B((1.5,-2.)));";
  longLists += "ENDSEC;END-ISO-10303-21;";
  ExpectSame(longLists, {5, 97, 1000, 0});
}

TEST_F(SxfStreamTest, DamagedFilesGiveTheSameMessages) {
  const std::string golden = Slurp(Data("golden.sfc"));
  // Cut at many places, and bytes changed: the same instances up to the
  // same message (with its line).
  std::mt19937 rng(104);
  for (int k = 0; k < 60; ++k) {
    const std::size_t cut = rng() % golden.size();
    SCOPED_TRACE("cut " + std::to_string(cut));
    ExpectSame(golden.substr(0, cut), {3, 64, 0});
  }
  const char bytes[] = {'(', ')', '\'', '\\', '/', '*', '#', ';', ',', 'S', 'X', 'F', ' ', '\n'};
  for (int k = 0; k < 60; ++k) {
    std::string d = golden;
    for (int n = 0; n < 3; ++n) d[rng() % d.size()] = bytes[rng() % sizeof bytes];
    SCOPED_TRACE("damage " + std::to_string(k));
    ExpectSame(d, {3, 64, 0});
  }
  // The limits: instances and depth.
  p21::Limits few;
  few.maxInstances = 5;
  ExpectSame(golden, {7, 0}, few);
  p21::Limits shallow;
  shallow.maxDepth = 0;
  ExpectSame(Slurp(Data("golden.p21")), {7, 0}, shallow);
}

// A plain file with a comment put inside every data instance (after its
// "=" ): each is then kept whole by the library, as every feature was
// before features were read again from the file.
std::string CommentInside(const std::string& sfc) {
  std::string out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = sfc.find(" = ", from);
    if (at == std::string::npos) break;
    out.append(sfc, from, at + 3 - from);
    out += "/* kept */";
    from = at + 3;
  }
  out.append(sfc, from, std::string::npos);
  return out;
}

// A large plain file of every kind of feature, several sheet assemblies,
// sub-figures with placements, composite curves and fills, features the
// library has no record for: more than one window of the library's.
std::string BigFile() {
  std::string s =
      "ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('x'),'2;1');\r\n"
      "FILE_NAME('t.sfc','2026-01-01T00:00:00',('a'),('o'),'t3','SXF Ver3.1');\r\n"
      "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\nENDSEC;\r\nDATA;\r\n";
  int id = 1;
  const auto put = [&](const std::string& i) {
    s += "/*SXF\r\n#" + std::to_string(id++) + " = " + i + "\r\nSXF*/\r\n";
    return id - 1;
  };
  put("layer_feature(\\'L1\\','1')");
  put("layer_feature(\\'L2\\','0')");
  put("pre_defined_colour_feature(\\'red\\')");
  put("user_defined_colour_feature('10','20','30')");
  put("pre_defined_font_feature(\\'continuous\\')");
  put("width_feature('0.35')");
  put("text_font_feature(\\'Gothic\\')");
  // A sub-figure of a few lines, placed on the sheets.
  put("line_feature('1','1','1','1','0','0','10','0')");
  put("circle_feature('2','17','1','1','5','5','2')");
  put("sfig_org_feature(\\'P\\','3')");
  // Two composite curves (the outline and a hole).
  put("polyline_feature('1','1','1','1','5','(0,100,100,0,0)','(0,0,100,100,0)')");
  const int outer = put("composite_curve_org_feature('1','1','1','0')");
  put("arc_feature('1','1','1','1','50','50','10','0','0','360')");
  const int hole = put("composite_curve_org_feature('1','1','1','0')");
  for (int sheet = 0; sheet < 3; ++sheet) {
    for (int i = 0; i < 25000; ++i) {
      const std::string x = std::to_string(i % 1000 * 10), y = std::to_string(i / 1000 * 10 + sheet);
      switch (i % 10) {
        case 0: put("line_feature('1','1','1','1','" + x + "','" + y + "','7.5','3.25')"); break;
        case 1: put("circle_feature('2','1','1','1','" + x + "','" + y + "','4')"); break;
        case 2: put("arc_feature('1','1','1','1','" + x + "','" + y + "','4','1','30','300')"); break;
        case 3:
          put("text_feature('1','1','1',\\'\x95\x5c" + x + "\\','" + x + "','" + y +
              "','3','2','0','0','0','5','1')");
          break;
        case 4: put("point_marker_feature('1','1','" + x + "','" + y + "','2','0','1')"); break;
        case 5:
          put("polyline_feature('1','1','1','1','3','(" + x + ",1,2)','(" + y + ",3,4)')");
          break;
        case 6: put("ellipse_feature('1','1','1','1','" + x + "','" + y + "','4','2','30')"); break;
        case 7: put("clothoid_feature('1','2','3')"); break;
        case 8:
          if (i % 1000 == 8) put("sfig_locate_feature('1',\\'P\\','" + x + "','" + y + "','0','1','1')");
          else put("line_feature('2','1','1','1','" + x + "','" + y + "','1','1')");
          break;
        default: put("line_feature('1','1','1','1','" + x + "' , '" + y + "','2','2')"); break;
      }
    }
    if (sheet == 2)
      put("fill_area_style_colour_feature('1','1','" + std::to_string(outer) + "','1','(" +
          std::to_string(hole) + ")')");
    put("drawing_sheet_feature(\\'S\\','3','1','0','0')");
  }
  return s + "ENDSEC;\r\nEND-ISO-10303-21;\r\n";
}

TEST_F(SxfStreamTest, FeaturesReadAgainAreTheFeaturesKeptWhole) {
  const std::string big = BigFile();
  ASSERT_GT(big.size(), std::size_t{5} << 20);  // more than one window
  for (const std::string& bytes : {Slurp(Data("golden.sfc")), Slurp(Data("golden_alt.sfc")), big}) {
    std::filesystem::create_directories(dir_.Path() / "a");
    std::filesystem::create_directories(dir_.Path() / "b");
    const auto lazy = dir_.Path() / "a" / "t.sfc";
    const auto kept = dir_.Path() / "b" / "t.sfc";
    Spit(lazy, bytes);
    Spit(kept, CommentInside(bytes));

    // The library's records, written back: the same file.
    Contents cl, ck;
    std::string m;
    ASSERT_TRUE(ReadAll(lazy, 1, &cl, &m)) << m;
    ASSERT_TRUE(ReadAll(kept, 1, &ck, &m)) << m;
    // The features served without record by name; the rest written back.
    const auto names = [](Contents* c) {
      std::vector<std::string> out;
      for (auto& list : c->asms)
        for (Asm& a : list) {
          std::vector<Feature> withRecord;
          for (Feature& f : a.features) {
            out.push_back(f.name + (f.rec ? "" : " -"));
            if (f.rec) withRecord.push_back(f);
          }
          a.features = std::move(withRecord);
        }
      return out;
    };
    EXPECT_EQ(names(&cl), names(&ck));
    ASSERT_TRUE(WriteAll(dir_.Path() / "a" / "w.sfc", 1, cl)) << cw::Cp932ToUtf8(SxfPopMessage(1));
    ASSERT_TRUE(WriteAll(dir_.Path() / "b" / "w.sfc", 1, ck));
    EXPECT_EQ(Slurp(dir_.Path() / "a" / "w.sfc"), Slurp(dir_.Path() / "b" / "w.sfc"));

    // The reader's documents, saved in our own format, and its log.
    std::vector<std::uint8_t> saved[2];
    SxfReadResult res[2];
    for (int k = 0; k < 2; ++k) {
      CDrawDoc doc;
      doc.ResetForLoad();
      doc.ResetDocumentState(true);
      res[k] = ReadSxfInto(doc, k == 0 ? lazy : kept, 1, {}, {});
      ASSERT_EQ(res[k].status, 0) << cw::Cp932ToUtf8(res[k].message);
      cw::CArchive ar;
      NativeIo io;
      SerializeNative(doc, ar, io);
      saved[k] = ar.GetBuffer();
    }
    EXPECT_GT(saved[0].size(), 1000u);
    EXPECT_TRUE(saved[0] == saved[1]);
    EXPECT_EQ(res[0].log, res[1].log);
    EXPECT_EQ(res[0].leftOut, res[1].leftOut);
    EXPECT_EQ(res[0].placementsTried, res[1].placementsTried);
  }
}

TEST_F(SxfStreamTest, NumbersAreReadAsFromChars) {
  // Reals and integers of every length and form, the common ones read at
  // once: each the value std::from_chars gives.
  std::mt19937 rng(7);
  std::vector<std::string> reals, ints;
  const auto digits = [&](int n) {
    std::string d;
    for (int k = 0; k < n; ++k) d += static_cast<char>('0' + rng() % 10);
    return d;
  };
  for (int k = 0; k < 3000; ++k) {
    std::string r = (rng() % 3 == 0 ? "-" : "") + digits(1 + static_cast<int>(rng() % 12));
    if (rng() % 2) r += "." + digits(1 + static_cast<int>(rng() % 10));
    if (rng() % 20 == 0) r += "E" + std::to_string(static_cast<int>(rng() % 40) - 20);
    reals.push_back(r);
    ints.push_back((rng() % 3 == 0 ? "-" : "") + digits(1 + static_cast<int>(rng() % 9)));
  }
  std::string file =
      "ISO-10303-21;HEADER;FILE_NAME('t','','','','','SXF Ver3.1','');ENDSEC;DATA;"
      "/*SXF #1 = layer_feature('L','1') SXF*/";
  int id = 2;
  for (std::size_t k = 0; k < reals.size(); ++k)
    file += "/*SXF #" + std::to_string(id++) + " = point_marker_feature('1','1','" + reals[k] +
            "','0','1','0','1') SXF*/";
  file += "/*SXF #" + std::to_string(id++) +
          " = drawing_sheet_feature('S','3','1','0','0') SXF*/ENDSEC;END-ISO-10303-21;";
  Contents c;
  std::string m;
  ASSERT_TRUE(ReadAll(Put("n.sfc", file), 1, &c, &m)) << cw::Cp932ToUtf8(m);
  ASSERT_EQ(c.asms[1].size(), 1u);
  ASSERT_EQ(c.asms[1][0].features.size(), reals.size());
  for (std::size_t k = 0; k < reals.size(); ++k) {
    double want = 0;
    std::from_chars(reals[k].data(), reals[k].data() + reals[k].size(), want);
    const double got = static_cast<const SxfPointMarkerRec*>(c.asms[1][0].features[k].rec.get())->x;
    ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << reals[k];
  }
  // Integers: the layer of a placement-free marker.
  std::string ifile = file.substr(0, file.find("/*SXF #2"));
  id = 2;
  for (const std::string& n : ints)
    ifile += "/*SXF #" + std::to_string(id++) + " = user_defined_colour_feature('" + n +
             "','0','0') SXF*/";
  ifile += "ENDSEC;END-ISO-10303-21;";
  ASSERT_TRUE(ReadAll(Put("i.sfc", ifile), 1, &c, &m)) << cw::Cp932ToUtf8(m);
  ASSERT_EQ(c.tableRecs[3].size(), ints.size());
  for (std::size_t k = 0; k < ints.size(); ++k) {
    long want = 0;
    std::from_chars(ints[k].data(), ints[k].data() + ints[k].size(), want);
    EXPECT_EQ(static_cast<const SxfUserColourRec*>(c.tableRecs[3][k].get())->red, want) << ints[k];
  }
}

TEST_F(SxfStreamTest, RealsOfInstancesAreTheDoublesOfFromChars) {
  // The parser's reals, the plain decimals read at once among them, bit
  // for bit as std::from_chars reads them; malformed ones refused.
  std::mt19937 rng(53);
  std::vector<std::string> reals = {"0.", "-0.", "1.", "9007199254740992.", "9007199254740993.",
                                    "900719925474099.3", "0.0000000000000000000001",
                                    "0.00000000000000000000001", "1234567890123456789.",
                                    "12345678901234567890.", "0.9191450300180578",
                                    "7.615773105863909", "1.E5", "1.5e-3", "-2.5E+2", "+3.25",
                                    "1234567.", "0.1", "0.3", "-0.7", "123.456"};
  const auto digits = [&](int n) {
    std::string d;
    for (int k = 0; k < n; ++k) d += static_cast<char>('0' + rng() % 10);
    return d;
  };
  for (int k = 0; k < 5000; ++k) {
    std::string r = (rng() % 3 == 0 ? "-" : "") + digits(1 + static_cast<int>(rng() % 10)) + ".";
    if (rng() % 4) r += digits(static_cast<int>(rng() % 18));
    reals.push_back(r);
  }
  std::string file = "ISO-10303-21;HEADER;ENDSEC;DATA;";
  for (std::size_t k = 0; k < reals.size(); ++k)
    file += "#" + std::to_string(k + 1) + "=R((" + reals[k] + "));";
  file += "ENDSEC;END-ISO-10303-21;";
  p21::File f;
  std::string err;
  ASSERT_TRUE(p21::Parse(file, &f, &err)) << cw::Cp932ToUtf8(err);
  ASSERT_EQ(f.data.size(), reals.size());
  for (std::size_t k = 0; k < reals.size(); ++k) {
    std::string_view t = reals[k];
    if (t[0] == '+') t.remove_prefix(1);
    double want = 0;
    std::from_chars(t.data(), t.data() + t.size(), want);
    const p21::Value& v = f.data[k].params.at(0).items.at(0);
    ASSERT_EQ(v.kind, p21::Value::Real) << reals[k];
    ASSERT_EQ(std::memcmp(&v.real, &want, sizeof want), 0) << reals[k];
  }
  for (const char* bad : {"1.2.3", "1..", "-.", "1.5E"}) {
    const std::string b =
        std::string("ISO-10303-21;HEADER;ENDSEC;DATA;#1=R((") + bad + "));ENDSEC;END-ISO-10303-21;";
    EXPECT_FALSE(p21::Parse(b, &f, &err)) << bad;
    EXPECT_NE(cw::Cp932ToUtf8(err).find("数値が不正です"), std::string::npos) << bad;
  }
}

TEST_F(SxfStreamTest, IdsAndReferencesAreTheIntegersOfFromChars) {
  // Instance numbers and references of every length up to nineteen digits,
  // leading zeros among them, each followed by each kind of byte that ends
  // it: the values std::from_chars gives, by the whole parse and by the
  // packed stream through windows that cut them; twenty digits refused.
  std::mt19937 rng(11);
  const auto digits = [&](int n) {
    std::string d;
    for (int k = 0; k < n; ++k) d += static_cast<char>('0' + rng() % 10);
    if (d.find_first_not_of('0') == std::string::npos) d.back() = '1';
    if (n == 19) d[0] = static_cast<char>('0' + rng() % 9);  // below 2^63
    return d;
  };
  const char* const commas[] = {",", " ,", "/**/,", "\n,"};
  const char* const closes[] = {")", " )", "\t)"};
  std::vector<std::string> ids, refs;
  std::string file = "ISO-10303-21;HEADER;ENDSEC;DATA;";
  for (int k = 0; k < 2000; ++k) {
    ids.push_back(digits(1 + k % 19));
    refs.push_back(digits(1 + static_cast<int>(rng() % 19)));
    file += "#" + ids.back() + (k % 7 == 0 ? " = " : "=") + "R(#" + refs.back() +
            commas[rng() % 4] + "#" + refs.back() + closes[rng() % 3] + ";";
  }
  file += "ENDSEC;END-ISO-10303-21;";
  p21::File f;
  std::string err;
  ASSERT_TRUE(p21::Parse(file, &f, &err)) << cw::Cp932ToUtf8(err);
  ASSERT_EQ(f.data.size(), ids.size());
  for (std::size_t k = 0; k < ids.size(); ++k) {
    std::int64_t id = 0, ref = 0;
    std::from_chars(ids[k].data(), ids[k].data() + ids[k].size(), id);
    std::from_chars(refs[k].data(), refs[k].data() + refs[k].size(), ref);
    EXPECT_EQ(f.data[k].id, id) << ids[k];
    ASSERT_EQ(f.data[k].params.size(), 2u) << ids[k];
    for (const p21::Value& v : f.data[k].params) {
      ASSERT_EQ(v.kind, p21::Value::Ref) << refs[k];
      EXPECT_EQ(v.integer, ref) << refs[k];
    }
  }
  ExpectSame(file, {3, 9, 17, 0});
  for (const char* bad : {"#12345678901234567890=R(#1);", "#1=R(#12345678901234567890);"}) {
    const std::string b = std::string("ISO-10303-21;HEADER;ENDSEC;DATA;") + bad +
                          "ENDSEC;END-ISO-10303-21;";
    EXPECT_FALSE(p21::Parse(b, &f, &err)) << bad;
    ExpectSame(b, {5, 0});
  }
}

TEST_F(SxfStreamTest, AFileThatChangesAfterTheOpenGivesErrorsNotOtherFeatures) {
  // The features are read again from the file when served: a file cut or
  // rewritten after the open gives an error for them, never a crash or
  // another file's features.
  const std::string big = BigFile();
  for (const std::size_t keep : {std::size_t{0}, big.size() / 2, big.size() - 100}) {
    const auto p = Put("c.sfc", big);
    char a[SXF_HEADER_SIZE], o[SXF_HEADER_SIZE], t3[SXF_HEADER_SIZE], t4[SXF_HEADER_SIZE];
    ASSERT_GE(SXFopen_part21(p.c_str(), 0, 0.001, 0.001, 0.0, 2, 1, a, o, t3, t4), 0);
    std::string changed = big.substr(0, keep);
    std::replace(changed.begin(), changed.end(), '1', '#');
    Spit(p, changed);
    void* sheet = nullptr;
    int end = 0;
    ASSERT_GT(SxfReadAssemblyName(1, SXF_ASM_SHEET, sheet, &end), 0);
    SxfDeleteAssembly(1, SXF_ASM_SHEET, sheet);
    int errors = 0;
    for (int n = 0; n < 100000 && errors == 0; ++n) {
      char name[SXF_NAME_SIZE];
      void* rec = nullptr;
      int fend = 0;
      const int r = SxfReadNextFeature(1, name, rec, &fend);
      if (r < 0) ++errors;
      SxfDeleteFeature(1, name, rec);
      if (r == 0 || fend) break;
    }
    EXPECT_EQ(errors, 1) << keep;
    SXFclose_part21();
  }
  // The reader refuses such a file (status 1 with the library's message).
  const auto p = Put("d.sfc", big);
  CDrawDoc doc;
  doc.ResetForLoad();
  doc.ResetDocumentState(true);
  SxfReadHooks hooks;
  // The file is cut once the library has opened it: from the face hook,
  // which the reader calls for the font table, before the features.
  bool cut = false;
  hooks.faceInstalled = [&](const std::string&) {
    if (!cut) Spit(p, big.substr(0, big.size() / 5));
    cut = true;
    return true;
  };
  const SxfReadResult r = ReadSxfInto(doc, p, 1, {}, hooks);
  EXPECT_TRUE(cut);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.message.find("SXFread_next_feature"), std::string::npos) << cw::Cp932ToUtf8(r.message);
}

TEST_F(SxfStreamTest, AFileThatIsNotWellFormedIsReportedBeforeABadRecord) {
  // A bad record early, a broken instance late: the form is reported, with
  // the later line, as when the whole file was parsed first.
  std::string s = Slurp(Data("golden.sfc"));
  const std::size_t first = s.find("line_feature('");
  ASSERT_NE(first, std::string::npos);
  s.replace(first, 14, "line_feature('x");
  const std::size_t last = s.rfind("SXF*/");
  s.insert(last, "#999999 = line_feature((\r\n");
  Contents c;
  std::string m;
  ASSERT_FALSE(ReadAll(Put("bad.sfc", s), 1, &c, &m));
  p21::File f;
  std::string err;
  ASSERT_FALSE(p21::Parse(s, &f, &err));
  EXPECT_NE(m.find(err), std::string::npos) << cw::Cp932ToUtf8(m);
  // The bad record alone is reported as such.
  std::string r = Slurp(Data("golden.sfc"));
  r.replace(r.find("line_feature('"), 14, "line_feature('x");
  ASSERT_FALSE(ReadAll(Put("bad2.sfc", r), 1, &c, &m));
  EXPECT_NE(m.find(J("整数が不正です")), std::string::npos) << cw::Cp932ToUtf8(m);
}

}  // namespace
}  // namespace tv
