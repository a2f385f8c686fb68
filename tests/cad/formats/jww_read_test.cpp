// The JWW/JWS reader over generated files of every accepted version, the
// refusals, the embedded files and the real drawings of the test data.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "cad/formats/jww/jww_read.h"
#include "platform/cp932.h"
#include "tests/cad/formats/jww_read_util.h"

namespace tv::jww {
namespace {

using jwwtest::Case;

// The reader hands strings back in CP932, so the UTF-8 literals of this source are converted
// before they are compared with names, memos and fonts.
std::string Cp(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// Read in binary so that no byte is translated. A file that cannot be opened gives an empty
// string, which then fails the comparison with the expected content.
std::string FileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class JwwRead : public ::testing::Test {
 protected:
  // CasesDir() runs the generator on its first call and returns an empty path if that failed. The
  // fatal assertion here keeps googletest from running the test body, which would otherwise report
  // missing files one by one.
  void SetUp() override { ASSERT_FALSE(jwwtest::CasesDir().empty()) << "generator failed"; }
};

struct VersionCase {
  const char* file;
  std::uint32_t version;
};

// Deriving from JwwRead as well makes the check for generated files run before every parameter's
// test.
class JwwReadVersions : public JwwRead, public ::testing::WithParamInterface<VersionCase> {};

// Every accepted version reads the same drawing: header fields behind the
// version-dependent skips, every record class, the repeated element, the
// null element and the block definition.
TEST_P(JwwReadVersions, ReadsEveryRecordClass) {
  const VersionCase& c = GetParam();
  JwwFile f;
  const JwwReadResult r = ReadJww(Case(c.file), JwwMode::Drawing, f);
  ASSERT_TRUE(r.ok()) << r.message;
  const JwwHeader& h = f.header;
  EXPECT_EQ(c.version, h.version);
  EXPECT_EQ("JwwData.", h.magic);
  EXPECT_EQ(Cp("表題\r\n件名"), h.memo);
  EXPECT_EQ(8u, h.paperCode);
  // JwwPaperIndex() turns the stored code into a table index: code 8 becomes 20, see PaperCodes
  // below.
  EXPECT_EQ(20, h.paperIndex);
  EXPECT_EQ(2u, h.writeGroup);
  EXPECT_EQ(0u, h.groups[5].state);
  EXPECT_EQ(3u, h.groups[3].writeLayer);
  EXPECT_DOUBLE_EQ(40.0, h.groups[3].scale);
  EXPECT_EQ(1u, h.groups[2].layers[7].state);
  EXPECT_EQ(1u, h.groups[2].layers[4].protect);
  EXPECT_EQ("ABCDEFGHIJ", h.layerNames[17]);
  EXPECT_EQ(Cp("平面図"), h.layerNames[18]);
  EXPECT_EQ(Cp("一階"), h.groupNames[1]);
  // The pens and text kinds come after the skipped blocks: wrong skips
  // would show here first.
  EXPECT_EQ(0x0000FFu, h.pens[2].rgb);
  EXPECT_EQ(10u, h.pens[9].width);
  // The SXF tables exist from version 420 on. The files of 230, 300 and 351 must report none, and
  // their tables are then left unchecked.
  EXPECT_EQ(c.version >= 420, h.hasSxf);
  if (h.hasSxf) {
    // The generated colours grow with their index: 0x010203 * 5 is 0x050A0F. The width at index
    // 256 is 13 + 256 = 269, so a table read one entry off shows up at once.
    EXPECT_EQ(0x010203u * 5, h.sxfColors[5].rgb);
    EXPECT_EQ(13u + 256, h.sxfColors[256].width);
    EXPECT_EQ(2u, h.sxfLineTypes[2].count);
    EXPECT_DOUBLE_EQ(1.5, h.sxfLineTypes[2].lengths[1]);
    EXPECT_EQ(0u, h.sxfLineTypes[3].count);
  }
  EXPECT_DOUBLE_EQ(6.0, h.textKinds[4].height);
  EXPECT_DOUBLE_EQ(0.5, h.textKinds[9].spacing);

  const JwList& l = f.records;
  // The vectors checked below hold 1 line, 2 arcs, 2 points, 1 text, 1 dimension, 2 solids and 1
  // block reference, ten records in all. The element listed a second time adds an eleventh item
  // but no eleventh record, and the null element adds only to the ignored count.
  ASSERT_EQ(11u, l.items.size());
  EXPECT_EQ(1u, l.ignored);  // the null element
  ASSERT_EQ(1u, l.lines.size());
  EXPECT_EQ(l.items[0], l.items[9]);  // the element listed again by reference
  const JwLine& line = l.lines[0];
  EXPECT_EQ(1, line.c.penStyle);
  EXPECT_EQ(2, line.c.penColor);
  // Pen widths are read from version 351 on; a line from an older file gets 0.
  EXPECT_EQ(c.version >= 351 ? 35 : 0, line.c.penWidth);
  // Group and layer share one number, group * 16 + layer: layer 3 of group 1 is 19.
  EXPECT_EQ(1 * 16 + 3, line.c.layer);
  EXPECT_DOUBLE_EQ(50.0, line.y2);
  ASSERT_EQ(2u, l.arcs.size());
  EXPECT_EQ(1u, l.arcs[0].fullCircle);
  EXPECT_EQ(103, l.arcs[1].c.penColor);
  EXPECT_NEAR(-M_PI / 2, l.arcs[1].sweep, 1e-12);
  ASSERT_EQ(2u, l.points.size());
  EXPECT_EQ(0, l.points[0].code);
  EXPECT_EQ(100, l.points[1].c.penStyle);
  EXPECT_EQ(-4, l.points[1].code);
  // Point angles come out in degrees, while the arc's sweep above and the block reference's angle
  // below are in radians.
  EXPECT_NEAR(90.0, l.points[1].angle, 1e-9);
  EXPECT_DOUBLE_EQ(2.0, l.points[1].scale);
  ASSERT_EQ(1u, l.texts.size());
  EXPECT_EQ(30003u, l.texts[0].kind);
  EXPECT_EQ(0x20, l.texts[0].c.flags);
  EXPECT_EQ(Cp("ＭＳ ゴシック"), l.texts[0].font);
  EXPECT_EQ(c.version >= 700 ? "a?b?" : "abc", l.texts[0].text);
  EXPECT_DOUBLE_EQ(4.0, l.texts[0].sizeY);
  ASSERT_EQ(1u, l.dims.size());
  EXPECT_EQ(c.version >= 420, l.dims[0].hasSxf);
  EXPECT_EQ("100", l.dims[0].text.text);
  EXPECT_DOUBLE_EQ(-10.0, l.dims[0].line.y1);
  if (l.dims[0].hasSxf) {
    EXPECT_EQ(1, l.dims[0].sxfMode);
    EXPECT_DOUBLE_EQ(100.0, l.dims[0].lines[1].x1);
    EXPECT_DOUBLE_EQ(30.0, l.dims[0].points[3].x);
  }
  ASSERT_EQ(2u, l.solids.size());
  EXPECT_DOUBLE_EQ(0.0, l.solids[0].v[3]);
  // Stored as corners 1, 2, 3, 4: the square's outline from its upper left.
  const double square[4][2] = {{0, 10}, {0, 0}, {10, 0}, {10, 10}};
  // Corners are numbered from 1 but the table from 0, so corner 2 is compared with square[1], the
  // point (0, 0).
  for (int k = 1; k <= 4; ++k) {
    EXPECT_DOUBLE_EQ(square[k - 1][0], l.solids[0].CornerX(k)) << "corner " << k;
    EXPECT_DOUBLE_EQ(square[k - 1][1], l.solids[0].CornerY(k)) << "corner " << k;
  }
  EXPECT_EQ(10, l.solids[1].c.penColor);
  EXPECT_EQ(0x123456u, l.solids[1].rgb);
  ASSERT_EQ(1u, l.blockRefs.size());
  // The reference finds its definition by this number, not by position: f.blocks[0] below carries
  // the same 7.
  EXPECT_EQ(7u, l.blockRefs[0].number);
  EXPECT_DOUBLE_EQ(M_PI, l.blockRefs[0].angle);
  EXPECT_EQ(JwKind::BlockRef, l.items[10].kind);

  ASSERT_EQ(1u, f.blocks.size());
  EXPECT_EQ(7u, f.blocks[0].number);
  EXPECT_EQ(Cp("部品A"), f.blocks[0].name);
  EXPECT_EQ(0x5F000000u, f.blocks[0].time);
  ASSERT_EQ(2u, f.blocks[0].list.items.size());
  EXPECT_DOUBLE_EQ(0.5, f.blocks[0].list.arcs[0].flatness);
  // Eleven top-level items plus the two inside the block definition. The repeated element counts
  // twice and the null element not at all.
  EXPECT_EQ(13u, f.EntityCount());
}

INSTANTIATE_TEST_SUITE_P(All, JwwReadVersions,
                         ::testing::Values(VersionCase{"v230.jww", 230}, VersionCase{"v300.jww", 300},
                                           VersionCase{"v351.jww", 351}, VersionCase{"v420.jww", 420},
                                           VersionCase{"v600.jww", 600},
                                           VersionCase{"v600big.jww", 600},
                                           VersionCase{"v700.jww", 700}),
                         [](const auto& info) {
                           // Googletest accepts only letters, digits and underscores in a test
                           // name, so the extension is cut off at the dot. The names must also
                           // differ, which the file names do and the versions do not.
                           std::string n = info.param.file;
                           return n.substr(0, n.find('.'));
                         });

TEST_F(JwwRead, UnsupportedVersionsAreRefusedNamingTheVersion) {
  // 250 lies between the accepted 230 and 300, so checking only the lowest and highest version
  // would let it through; 701 is just past the newest.
  for (const char* v : {"250", "701"}) {
    const auto path = Case(std::string("v") + v + ".jww");
    JwwFile f;
    const JwwReadResult r = ReadJww(path, JwwMode::Drawing, f);
    EXPECT_FALSE(r.ok());
    EXPECT_NE(std::string::npos, r.message.find(std::string("JwwData.") + v + " は開けません。"))
        << r.message;
    // Position 0 means that the message begins with the path of the refused file.
    EXPECT_EQ(0u, r.message.find(path.string())) << r.message;
    EXPECT_TRUE(f.records.items.empty());
  }
}

TEST_F(JwwRead, WrongMagicIsRefused) {
  JwwFile f;
  // The mode decides which magic is accepted, "JwwData." for a drawing and "JwsData." for a part.
  // Both files here are sound and are refused only because they are opened in the other mode.
  const JwwReadResult r = ReadJww(Case("v600.jww"), JwwMode::Part, f);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(std::string::npos, r.message.find("ファイル形式が違います")) << r.message;
  EXPECT_FALSE(ReadJww(Case("part600.jws"), JwwMode::Drawing, f).ok());
  const JwwReadResult missing = ReadJww(Case("no-such.jww"), JwwMode::Drawing, f);
  EXPECT_FALSE(missing.ok());
  EXPECT_FALSE(missing.message.empty());
}

TEST_F(JwwRead, PaperCodes) {
  // The samples sit at the edges of the mapping: 7 still maps to itself, 8 jumps to 20 and 16
  // gives 28, both 12 higher. An unknown code such as 99 also ends at 28, so the index stays
  // within the table.
  const std::pair<std::uint32_t, int> table[] = {{0, 0}, {7, 7}, {8, 20}, {16, 28}, {99, 28}};
  for (auto [code, index] : table) EXPECT_EQ(index, JwwPaperIndex(code)) << code;
}

TEST_F(JwwRead, PartsReadTheirReferenceAndGroupScales) {
  for (const char* name : {"part600.jws", "part700.jws"}) {
    JwwFile f;
    const JwwReadResult r = ReadJww(Case(name), JwwMode::Part, f);
    ASSERT_TRUE(r.ok()) << name << r.message;
    EXPECT_EQ("JwsData.", f.header.magic);
    EXPECT_DOUBLE_EQ(12.5, f.header.refX);
    EXPECT_DOUBLE_EQ(-7.5, f.header.refY);
    EXPECT_DOUBLE_EQ(50.0, f.header.groupScales[0]);
    EXPECT_DOUBLE_EQ(100.0, f.header.groupScales[15]);
    EXPECT_EQ(11u, f.records.items.size());
    EXPECT_EQ(1u, f.blocks.size());
    // Nothing is extracted from a part, so no folder is made for it, not even at version 700,
    // where the drawing in the next test does carry files.
    EXPECT_TRUE(f.embedded.empty());
    EXPECT_FALSE(f.folder);
  }
}

TEST_F(JwwRead, EmbeddedFilesAreExtractedUnderTheirBaseNames) {
  // Declared outside the inner block so that the path outlives f. The folder belongs to the
  // JwwFile and must be gone once f is destroyed, which the last line checks.
  std::filesystem::path folder;
  {
    JwwFile f;
    const JwwReadResult r = ReadJww(Case("v700.jww"), JwwMode::Drawing, f);
    ASSERT_TRUE(r.ok()) << r.message;
    ASSERT_EQ(4u, f.embedded.size());
    folder = f.FolderPath();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder, f.embedded[0].path.parent_path());
    // The plain file, byte for byte.
    EXPECT_EQ("small.bmp", f.embedded[0].name);
    // Three runs of all 256 byte values plus the four letters of "tail": 3 * 256 + 4 = 772. With
    // every byte value present, any translation of line ends or zero bytes would show.
    EXPECT_EQ(772u, f.embedded[0].storedSize);
    std::string small;
    for (int i = 0; i < 3; ++i)
      for (int b = 0; b < 256; ++b) small.push_back(static_cast<char>(b));
    small += "tail";
    EXPECT_EQ(small, FileBytes(f.embedded[0].path));
    // The compressed one, decompressed under its name without ".gz".
    EXPECT_EQ("pic.bmp", f.embedded[1].name);
    EXPECT_EQ(40000u, f.embedded[1].size);
    EXPECT_EQ(folder / "pic.bmp", f.embedded[1].path);
    const std::string pic = FileBytes(f.embedded[1].path);
    ASSERT_EQ(40000u, pic.size());
    // Byte i of the picture is (i * 7) & 0xFF, so the last one, i = 39999, is 185. Checking the
    // end shows that decompression ran to the last byte.
    EXPECT_EQ(static_cast<char>((39999 * 7) & 0xFF), pic.back());
    EXPECT_FALSE(std::filesystem::exists(folder / "pic.bmp.gz"));
    // A name that climbs out keeps only its base name, inside the folder.
    EXPECT_EQ("escape.bin", f.embedded[2].name);
    EXPECT_EQ(folder / "escape.bin", f.embedded[2].path);
    EXPECT_EQ("xyz", FileBytes(f.embedded[2].path));
    // A name whose double-byte characters end in the byte of '\' is not cut.
    EXPECT_EQ(Cp("ソ表.bmp"), f.embedded[3].name);
    EXPECT_EQ("trail", FileBytes(f.embedded[3].path));
    // Exactly the four listed files may be there; a leftover compressed copy would make it five.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) files += e.is_regular_file();
    EXPECT_EQ(4, files);
  }
  EXPECT_FALSE(std::filesystem::exists(folder)) << "folder left behind";
}

TEST_F(JwwRead, GzipOutputIsCappedAndStopsLaterFiles) {
  JwwReadLimits limits;
  limits.maxEmbeddedOutput = 1000;
  JwwFile f;
  const JwwReadResult r = ReadJww(Case("v700bomb.jww"), JwwMode::Drawing, f, limits);
  // Passing the cap does not fail the read: the drawing is still returned and both files stay
  // listed, but with empty paths because neither was written.
  ASSERT_TRUE(r.ok()) << r.message;
  ASSERT_EQ(2u, f.embedded.size());
  EXPECT_TRUE(f.embedded[0].path.empty());
  // The second file has only 5 bytes and would fit under the cap by itself, yet it is dropped too,
  // since extraction stops at the first file that exceeds it.
  EXPECT_TRUE(f.embedded[1].path.empty());
  int files = 0;
  // Counts entries of every type, so a partly written output left in the folder would fail the
  // test as well.
  for (const auto& e : std::filesystem::directory_iterator(f.FolderPath())) files += e.exists();
  EXPECT_EQ(0, files);
  // With the default cap the same file expands whole.
  ASSERT_TRUE(ReadJww(Case("v700bomb.jww"), JwwMode::Drawing, f).ok());
  EXPECT_EQ(300000u, f.embedded[0].size);
  EXPECT_EQ(5u, f.embedded[1].size);
}

TEST_F(JwwRead, TheFolderIsGoneAfterAFailure) {
  const int before = jwwtest::LeftoverFolders();
  // LeftoverFolders() returns -1 when there is no private temporary base. Without this check, -1
  // before and -1 after would compare equal and prove nothing.
  ASSERT_GE(before, 0);
  JwwFile f;
  const JwwReadResult r = ReadJww(Case("v700cut.jww"), JwwMode::Drawing, f);
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.message.empty());
  // f is still alive here, so the folder must have been removed by the failed read itself and not
  // by the destructor of f.
  EXPECT_FALSE(f.folder);
  EXPECT_EQ(before, jwwtest::LeftoverFolders());
}

TEST_F(JwwRead, BlockStructures) {
  struct Row {
    const char* file;
    bool ok;
  };
  const Row rows[] = {
      {"selfref.jww", true},  // a definition naming its own object inside its list
      {"chain20.jww", true},  // twenty nested definitions
      {"selfblock.jww", false},  // a definition placing itself
      {"deepchain.jww", false},  // nested deeper than the limit
      {"fanbomb.jww", false},  // ten references per level, thirty levels
      {"hugecount.jww", false},  // a count far beyond the bytes
  };
  for (const Row& row : rows) {
    JwwFile f;
    const JwwReadResult r = ReadJww(Case(row.file), JwwMode::Drawing, f);
    EXPECT_EQ(row.ok, r.ok()) << row.file << ": " << r.message;
    if (!row.ok) {
      EXPECT_FALSE(r.message.empty()) << row.file;
    }
    // Values out of range name the version; a count beyond the bytes is
    // the archive's end-of-file report.
    const bool named = r.message.find("JwwData.600 は開けません。") != std::string::npos;
    // Compared in both directions: the refused files must name the version, while the accepted
    // ones and hugecount.jww must not.
    EXPECT_EQ(!row.ok && std::string(row.file) != "hugecount.jww", named) << r.message;
  }
  JwwFile f;
  ASSERT_TRUE(ReadJww(Case("selfref.jww"), JwwMode::Drawing, f).ok());
  ASSERT_EQ(1u, f.blocks.size());
  EXPECT_EQ(2u, f.blocks[0].list.items.size());
  EXPECT_EQ(1u, f.blocks[0].list.ignored);
}

// A refusal for nesting says which limit the drawing passed, on its own
// line under the message naming the version.
TEST_F(JwwRead, NestingRefusalsSayWhy) {
  struct Row {
    const char* file;
    const char* reason;
  };
  const Row rows[] = {
      {"selfblock.jww", "ブロック図形「self」が自分自身を含んでいます。"},
      {"deepchain.jww", "ブロック図形の入れ子が 1000 段を超えています。"},
      {"fanbomb.jww", "ブロック図形を展開すると図形が 50000000 個を超えます。"},
  };
  // No limits are passed, so the 1000 levels and 50000000 entities in the messages are the
  // defaults. Ten references per level pass the second limit at the eighth level, 10^8, long
  // before the thirtieth.
  for (const Row& row : rows) {
    JwwFile f;
    const JwwReadResult r = ReadJww(Case(row.file), JwwMode::Drawing, f);
    ASSERT_FALSE(r.ok()) << row.file;
    EXPECT_NE(r.message.find(std::string("JwwData.600 は開けません。\r\n") + row.reason),
              std::string::npos)
        << r.message;
  }
  // Lower limits name themselves.
  JwwReadLimits limits;
  // The same twenty levels are accepted under the default limit in BlockStructures. The 5 in the
  // message shows that the text is built from the limit in force.
  limits.maxBlockDepth = 5;
  JwwFile f;
  const JwwReadResult r = ReadJww(Case("chain20.jww"), JwwMode::Drawing, f, limits);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.message.find("入れ子が 5 段を超えています。"), std::string::npos) << r.message;
}

TEST_F(JwwRead, ProgressSteps) {
  std::vector<int> steps;
  JwwReadLimits limits;
  // The callback holds a reference to steps, so steps must outlive every read that uses these
  // limits.
  limits.progress = [&](int s) { steps.push_back(s); };
  JwwFile f;
  ASSERT_TRUE(ReadJww(Case("v600.jww"), JwwMode::Drawing, f, limits).ok());
  EXPECT_EQ((std::vector<int>{4, 6, 8}), steps);
}

// ---- real drawings ------------------------------------------------------------

std::size_t CountKind(const JwList& l, JwKind k) {
  std::size_t n = 0;
  // Counts the items and not the records in the vectors, so an element listed twice counts twice,
  // as it does in EntityCount().
  for (const JwItem& it : l.items) n += it.kind == k;
  return n;
}

// Not derived from JwwRead, because these cases use the real drawings and need no generated files.
// The parameter is a path relative to the jww test folder.
class JwwReadReal : public ::testing::TestWithParam<std::string> {};

// Each real drawing reads without a message and holds the records that the
// independent walker counts.
TEST_P(JwwReadReal, CountsMatchTheWalker) {
  const std::filesystem::path path = std::filesystem::path(CW_TESTDATA_DIR) / "jww" / GetParam();
  auto facts = jwwtest::Walk(path);
  ASSERT_EQ(0u, facts.count("error")) << facts["error"];
  JwwFile f;
  const JwwReadResult r = ReadJww(path, JwwMode::Drawing, f);
  ASSERT_TRUE(r.ok()) << r.message;
  EXPECT_EQ(facts["version"], std::to_string(f.header.version));
  EXPECT_EQ(facts["paper"], std::to_string(f.header.paperCode));
  // A key that the walker did not print counts as 0, so a class absent from a drawing must be
  // absent from the reader's lists too.
  auto num = [&](const std::string& key) -> std::size_t {
    auto it = facts.find(key);
    return it == facts.end() ? 0 : std::stoul(it->second);
  };
  const std::pair<const char*, JwKind> classes[] = {
      {"CDataSen", JwKind::Line},     {"CDataEnko", JwKind::Arc},
      {"CDataTen", JwKind::Point},    {"CDataMoji", JwKind::Text},
      {"CDataSunpou", JwKind::Dim},   {"CDataSolid", JwKind::Solid},
      {"CDataBlock", JwKind::BlockRef}};
  std::size_t inner_total = 0;
  for (auto [cls, kind] : classes) {
    EXPECT_EQ(num(std::string("count ") + cls), CountKind(f.records, kind)) << cls;
    std::size_t inner = 0;
    // Each definition is counted once, however often it is placed.
    for (const JwBlockDef& b : f.blocks) inner += CountKind(b.list, kind);
    EXPECT_EQ(num(std::string("blockcount ") + cls), inner) << cls;
    inner_total += inner;
  }
  EXPECT_EQ(num("blocks"), f.blocks.size());
  EXPECT_GT(f.EntityCount(), 0u);
  EXPECT_EQ(f.EntityCount(), f.records.items.size() + inner_total);
  for (int i = 0; i < kJwLayers; ++i) {
    auto it = facts.find("layername " + std::to_string(i));
    // Layers without a line from the walker are skipped, not taken to have an empty name.
    if (it == facts.end()) continue;
    std::string hex;
    // Walk() splits each line at its last space, so names are compared as hex, which contains
    // none. The unsigned type keeps bytes from 0x80 up from giving a negative index: 0x95 becomes
    // "95".
    for (unsigned char ch : f.header.layerNames[i]) {
      static const char* digits = "0123456789abcdef";
      hex += digits[ch >> 4];
      hex += digits[ch & 15];
    }
    EXPECT_EQ(it->second, hex) << "layer " << i;
  }
}

// The records of a list as text, for comparing two reads.
std::string JwwListDigest(const JwList& l) {
  // Only some fields of each record go in, and std::to_string keeps six decimals, so smaller
  // differences between two reads go unnoticed.
  std::string d;
  auto num = [&d](double v) { d += std::to_string(v) + ' '; };
  auto common = [&d](const JwCommon& c) {
    d += std::to_string(c.layer) + ',' + std::to_string(c.penColor) + ',' +
         std::to_string(c.penStyle) + ' ';
  };
  // The item list comes first, so a change in order, kind or index shows even when the records
  // themselves are equal.
  for (const JwItem& it : l.items) d += std::to_string(int(it.kind)) + ':' + std::to_string(it.index) + ' ';
  for (const JwLine& r : l.lines) common(r.c), num(r.x1), num(r.y1), num(r.x2), num(r.y2);
  for (const JwArc& r : l.arcs) common(r.c), num(r.cx), num(r.cy), num(r.radius), num(r.sweep);
  for (const JwPoint& r : l.points) common(r.c), num(r.x), num(r.y);
  for (const JwText& r : l.texts) common(r.c), num(r.x1), d += r.font + '|' + r.text + '|';
  for (const JwDim& r : l.dims) common(r.c), num(r.line.x1), d += r.text.text + '|';
  for (const JwSolid& r : l.solids) common(r.c), num(r.v[0]), num(r.v[7]);
  for (const JwBlockRef& r : l.blockRefs) common(r.c), num(r.x), d += std::to_string(r.number) + ' ';
  return d + std::to_string(l.ignored);
}

// A drawing read from its file (which passes through the reader piece by
// piece) holds what the same bytes read from memory hold.
TEST_P(JwwReadReal, FileReadMatchesTheBytesRead) {
  const std::filesystem::path path = std::filesystem::path(CW_TESTDATA_DIR) / "jww" / GetParam();
  const std::string bytes = FileBytes(path);
  JwwFile fromFile, fromBytes;
  ASSERT_TRUE(ReadJww(path, JwwMode::Drawing, fromFile).ok());
  ASSERT_TRUE(ReadJwwBytes(bytes.data(), bytes.size(), JwwMode::Drawing, fromBytes).ok());
  EXPECT_EQ(fromFile.header.version, fromBytes.header.version);
  EXPECT_EQ(fromFile.header.layerNames, fromBytes.header.layerNames);
  EXPECT_EQ(JwwListDigest(fromFile.records), JwwListDigest(fromBytes.records));
  // Fatal on purpose: the loop indexes both lists with the same i.
  ASSERT_EQ(fromFile.blocks.size(), fromBytes.blocks.size());
  for (std::size_t i = 0; i < fromFile.blocks.size(); ++i) {
    EXPECT_EQ(fromFile.blocks[i].name, fromBytes.blocks[i].name);
    EXPECT_EQ(JwwListDigest(fromFile.blocks[i].list), JwwListDigest(fromBytes.blocks[i].list));
  }
  ASSERT_EQ(fromFile.embedded.size(), fromBytes.embedded.size());
  for (std::size_t i = 0; i < fromFile.embedded.size(); ++i)
    EXPECT_EQ(fromFile.embedded[i].size, fromBytes.embedded[i].size);
}

std::vector<std::string> RealFiles() {
  std::vector<std::string> names;
  const std::filesystem::path root = std::filesystem::path(CW_TESTDATA_DIR) / "jww";
  std::error_code ec;
  // This runs while tests are being registered, before any assertion could report a problem. With
  // ec, a missing folder gives an empty range instead of an exception, and the list stays empty.
  for (const auto& e : std::filesystem::recursive_directory_iterator(root, ec))
    if (e.path().extension() == ".jww")
      names.push_back(std::filesystem::relative(e.path(), root).string());
  // Directory order is unspecified and the index becomes part of each test's name, so sorting
  // keeps the names the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

// Without the test drawings the suite has no cases.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(JwwReadReal);
INSTANTIATE_TEST_SUITE_P(TestData, JwwReadReal, ::testing::ValuesIn(RealFiles()),
                         [](const auto& info) {
                           std::string n;
                           // Every byte that is not a letter or digit becomes an underscore:
                           // "blocks/3blocks.jww" turns into "blocks_3blocks_jww". The cast is
                           // needed because isalnum is undefined for negative values, which the
                           // bytes of Japanese names can be.
                           for (char ch : info.param)
                             n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           // Different paths can flatten to the same text, above all names in
                           // Japanese; the index keeps the test names unique, as googletest
                           // requires.
                           return n + "_" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace tv::jww
