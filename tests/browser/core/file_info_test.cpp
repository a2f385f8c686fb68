/*
 * Checks the readers that take image sizes, Exif data, PDF versions, drawing headers and summary
 * texts out of files. Each fixture test builds small files in its own temporary folder, byte by
 * byte or with libtiff, ImageMagick or rsvg-convert, then compares the reader's answer with
 * literals or with what an outside tool reports. Several formats go both to their own reader and
 * through GetFileInfoColumns, so the dispatch is checked along with the parsing. Steps that need
 * an absent tool are left out, so a pass on such a machine covers less.
 */
#include "browser/core/file_info.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cad/model/doc_summary.h"
#include "platform/compound_file.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {
namespace fs = std::filesystem;

// Collects the command's standard output and cuts trailing newlines and blanks, so the result
// compares directly with a literal. The exit status is not looked at: a command that fails shows
// up as empty or odd text in the caller's comparison, and a failed popen gives an empty string.
std::string Shell(const std::string& cmd) {
  std::string out;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    // A line longer than 511 characters arrives in several pieces, which the append joins again.
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Both programs are needed: convert makes the pictures and identify judges them. The paths are the
// ones the command lines below spell out.
bool HaveMagick() { return fs::exists("/usr/bin/convert") && fs::exists("/usr/bin/identify"); }

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and the
// file closed before a reader opens it.
void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class FileInfo : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so tests can use P() without checking
  // the folder.
  void SetUp() override { ASSERT_TRUE(t.Create("lminfo")); }
  fs::path P(const char* n) { return t.Path() / n; }
  cw::TempDir t;
};

TEST_F(FileInfo, ImageSizesAgreeWithIdentify) {
  if (!HaveMagick()) GTEST_SKIP() << "ImageMagick missing";
  const char* files[] = {"a.bmp", "a.gif", "a.png", "a.jpg", "a.tif"};
  for (const char* f : files)
    ASSERT_EQ(std::system(("/usr/bin/convert -size 37x21 xc:red " + P(f).string()).c_str()), 0);
  using Reader = std::string (*)(const fs::path&, const std::string&);
  // Parallel to files: entry i must read the format of files[i], because the loop pairs them by
  // index alone.
  const Reader readers[] = {GetBmpImageSize, GetGifImageSize, GetPngImageSize, GetJpegImageSize, GetTiffImageSize};
  for (int i = 0; i < 5; ++i) {
    // identify prints "37 x 21". The readers put their second argument on both sides of the x, so
    // " " must give the same text and "" gives "37x21".
    std::string judge = Shell("/usr/bin/identify -format '%w x %h' " + P(files[i]).string());
    EXPECT_EQ(readers[i](P(files[i]), " "), judge) << files[i];
    EXPECT_EQ(readers[i](P(files[i]), ""), "37x21") << files[i];
    // A file of another kind gives nothing.
    EXPECT_EQ(readers[i](P(files[(i + 1) % 5]), " "), "") << files[i];
    std::string info1, info2;
    // The last argument is the predicate for text extensions; it stays empty where no text file is
    // involved.
    GetFileInfoColumns(P(files[i]), info1, info2, {});
    EXPECT_EQ(info1, judge) << files[i];
  }
  EXPECT_EQ(GetPngImageSize(P("missing.png"), " "), "");
}

// A JPEG with a JFIF APP0 and then an APP1 Exif block of the given byte order.
std::string ExifJpeg(const std::string& jpeg, bool bigEndian) {
  // The TIFF block is appended front to back and its offsets count from its own first byte, so the
  // constants below must match exactly what is written after them.
  std::string tiff;
  // Converting to char keeps the low eight bits, so each shift picks out one byte and the order of
  // the list sets the byte order.
  auto u16 = [&](std::uint32_t v) {
    if (bigEndian) tiff += {char(v >> 8), char(v)};
    else tiff += {char(v), char(v >> 8)};
  };
  auto u32 = [&](std::uint32_t v) {
    if (bigEndian) tiff += {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    else tiff += {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  };
  tiff += bigEndian ? "MM" : "II";
  u16(42);
  u32(8);
  // IFD0 at 8: Model, Exif pointer, GPS pointer.
  const std::uint32_t ifd0 = 8, exifIfd = ifd0 + 2 + 3 * 12 + 4;  // 50
  // A directory takes 2 bytes for its count, 12 per entry and 4 for the next offset: 8+2+36+4 =
  // 50, 50+2+60+4 = 116, 116+2+24+4 = 146. Adding an entry means changing the count here, or the
  // later offsets point to the wrong place.
  const std::uint32_t exifCount = 5, gpsIfd = exifIfd + 2 + exifCount * 12 + 4;  // 116
  const std::uint32_t gpsCount = 2, data = gpsIfd + 2 + gpsCount * 12 + 4;  // 146
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    u16(tag);
    u16(type);
    u32(count);
    // Type 3 is a 16-bit value that sits in the first two bytes of the four-byte field in either
    // byte order. A big-endian 100 must be 00 64 00 00; writing it as 32 bits would give 00 00 00
    // 64, which reads as 0.
    if (type == 3) {
      u16(value);
      u16(0);
    } else {
      u32(value);
    }
  };
  u16(3);
  // Eight bytes do not fit the four-byte value field, so the entry holds an offset into the data
  // area, here its start at 146.
  entry(272, 2, 8, data);           // "Camera1\0"
  entry(34665, 4, 1, exifIfd);
  entry(34853, 4, 1, gpsIfd);
  u32(0);
  u16(exifCount);
  // A rational takes eight bytes, so it too is stored by offset, right behind the model name at
  // 154.
  entry(33434, 5, 1, data + 8);     // 10/2500
  entry(34855, 3, 1, 100);
  entry(0x9000, 7, 4, 0);           // patched below to "0220"
  entry(40962, 4, 1, 640);
  entry(40963, 3, 1, 480);
  u32(0);
  // Version bytes in file order.
  tiff.replace(exifIfd + 2 + 2 * 12 + 8, 4, "0220");
  u16(gpsCount);
  entry(1, 2, 2, 0);
  // Two characters fit the value field, so they are stored in place. The patch has to follow its
  // entry() call, since replace needs the position to exist already.
  tiff.replace(gpsIfd + 2 + 8, 2, std::string("N\0", 2));
  entry(2, 5, 3, data + 16);
  u32(0);
  tiff += std::string("Camera1\0", 8);
  u32(10);
  u32(2500);
  // Degrees, minutes and seconds as three fractions: 35/1, 39/1 and 2900/100 = 29, which the
  // reader shows as 35.39.29.
  for (std::uint32_t v : {35u, 1u, 39u, 1u, 2900u, 100u}) u32(v);
  std::string app1 = std::string("Exif\0\0", 6) + tiff;
  std::string seg = "\xFF\xE1";
  // A JPEG segment length is big-endian whatever the order inside the block, and counts its own
  // two bytes but not the marker. Here app1 has 6 + 186 = 192 bytes, so 194 is written as 00 C2.
  seg += {char((app1.size() + 2) >> 8), char((app1.size() + 2) & 0xff)};
  seg += app1;
  // After SOI and the 18-byte APP0.
  std::string out = jpeg;
  // Offset 20 fits a JFIF header of two marker bytes plus a 16-byte segment without a thumbnail; a
  // longer APP0 would be split in the middle.
  out.insert(2 + 18, seg);
  return out;
}

TEST_F(FileInfo, ExifReadBehindJfifInBothByteOrders) {
  if (!HaveMagick()) GTEST_SKIP() << "ImageMagick missing";
  ASSERT_EQ(std::system(("/usr/bin/convert -size 8x8 xc:white " + P("plain.jpg").string()).c_str()), 0);
  std::string jpeg = ReadAll(P("plain.jpg"));
  // ExifJpeg inserts at a fixed place, which makes sense only if an APP0 directly follows the SOI
  // marker.
  ASSERT_EQ(jpeg.substr(2, 2), "\xFF\xE0");
  for (bool be : {true, false}) {
    Write(P("exif.jpg"), ExifJpeg(jpeg, be));
    // The outside judge reads the same block.
    EXPECT_EQ(Shell("/usr/bin/identify -format '%[exif:PhotographicSensitivity]' " + P("exif.jpg").string()), "100");
    std::vector<std::string> labels, values;
    // "2.2" comes from the version bytes "0220".
    EXPECT_EQ(ReadExifInfo(P("exif.jpg"), labels, values, true), "2.2");
    // The latitude comes second although its directory lies behind the Exif one, so the order of
    // the lists is the reader's and not the file's.
    const std::vector<std::string> wantLabels = {"ﾓﾃﾞﾙ名", "北緯", "露出時間", "ISO感度"};
    // 10/2500 is reduced to 1/250.
    const std::vector<std::string> wantValues = {"Camera1", "35.39.29", "1/250 秒", "100"};
    EXPECT_EQ(labels, wantLabels);
    EXPECT_EQ(values, wantValues);
    labels.clear();
    values.clear();
    // With false the reader gives a compact pair instead: the size as label and the latitude with
    // its N as value. The width is stored as a 32-bit and the height as a 16-bit entry, so both
    // kinds are read.
    ReadExifInfo(P("exif.jpg"), labels, values, false);
    EXPECT_EQ(labels, std::vector<std::string>{"640 x 480"});
    EXPECT_EQ(values, std::vector<std::string>{"35.39.29N"});
    std::string i1, i2;
    EXPECT_EQ(GetFileInfoColumns(P("exif.jpg"), i1, i2, {}), "2.2");
    // The picture itself is 8 x 8, so this text can only come from the Exif size entries.
    EXPECT_EQ(i1, "640 x 480");
  }
  // An APP0 followed by something else than APP1: nothing.
  std::vector<std::string> labels, values;
  EXPECT_EQ(ReadExifInfo(P("plain.jpg"), labels, values, true), "");
  EXPECT_TRUE(labels.empty());
  // Every truncation of the block reads without fault.
  std::string full = ExifJpeg(jpeg, true);
  // The segment ends at byte 216 (20 + 4 + 192), so prefixes up to 400 bytes cut it at every
  // position and also run past its end. Labels and values must stay paired even when reading
  // breaks off.
  for (std::size_t n = 0; n <= 400 && n <= full.size(); ++n) {
    std::vector<std::string> a, b;
    ReadExifInfoBytes(reinterpret_cast<const std::uint8_t*>(full.data()), n, a, b, true);
    EXPECT_EQ(a.size(), b.size());
  }
}

TEST_F(FileInfo, PdfVersionAgreesWithPdfinfo) {
  // The version is followed directly by another '%' and not by a line end, so the reader has to
  // stop after "1.4" by itself.
  Write(P("a.pdf"), "%PDF-1.4%\xE2\xE3\n1 0 obj\n");
  EXPECT_EQ(GetPdfVersion(P("a.pdf")), "1.4");
  Write(P("b.pdf"), "%PS-1.4\n");
  EXPECT_EQ(GetPdfVersion(P("b.pdf")), "");
  // The literal checks stand before the skip, so they run on machines without the tools too.
  if (!fs::exists("/usr/bin/rsvg-convert") || !fs::exists("/usr/bin/pdfinfo")) GTEST_SKIP();
  Write(P("c.svg"), "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>");
  ASSERT_EQ(std::system(("/usr/bin/rsvg-convert -f pdf -o " + P("c.pdf").string() + " " + P("c.svg").string()).c_str()), 0);
  std::string judge = Shell("/usr/bin/pdfinfo " + P("c.pdf").string() + " | sed -n 's/^PDF version: *//p'");
  EXPECT_EQ(GetPdfVersion(P("c.pdf")), judge);
}

void WriteMonoTiff(const fs::path& p, std::uint32_t w, std::uint32_t h) {
  TIFF* t = TIFFOpen(p.c_str(), "w");
  // The assertion leaves just this helper; the calling test goes on and fails at its own checks.
  ASSERT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  // With min-is-white a set bit is black, so the 0x80 below draws a black pixel at the left edge
  // of each row.
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 400.0f);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, 400.0f);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
  // One bit per pixel, rounded up to whole bytes: a width of 18724 needs 2341.
  std::vector<std::uint8_t> row((w + 7) / 8, 0);
  row[0] = 0x80;
  for (std::uint32_t y = 0; y < h; ++y) TIFFWriteScanline(t, row.data(), y, 0);
  TIFFClose(t);
}

TEST_F(FileInfo, MonochromeTiffLimits) {
  // One pixel wider than the drawing below, which is enough for a refusal despite the small
  // height.
  WriteMonoTiff(P("wide.tif"), 18725, 100);
  WriteMonoTiff(P("a0.tif"), 18724, 13244);
  MonoImage img;
  EXPECT_FALSE(LoadMonochromeTiff(P("wide.tif"), &img));
  // The width is filled in even though the load was refused.
  EXPECT_EQ(img.width, 18725);
  ASSERT_TRUE(LoadMonochromeTiff(P("a0.tif"), &img));
  EXPECT_EQ(img.height, 13244);
  // Loaded rows are padded to 32 bits: (18724 + 31) / 32 = 586 words, or 2344 bytes against 2341
  // in the file. Finding the black pixel at the start of the last row shows that each row was
  // placed by this stride.
  EXPECT_EQ(img.stride, (18724 + 31) / 32 * 4);
  EXPECT_EQ(img.bits[0], 0x80);
  EXPECT_EQ(img.bits[static_cast<size_t>(img.stride) * 13243], 0x80);
  if (HaveMagick()) {
    ASSERT_EQ(std::system(("/usr/bin/convert -size 5x5 xc:white " + P("rgb.tif").string()).c_str()), 0);
    EXPECT_FALSE(LoadMonochromeTiff(P("rgb.tif"), &img));
  }
  EXPECT_FALSE(LoadMonochromeTiff(P("none.tif"), &img));
}

// A native drawing: "Contents" with the signature and version bytes, and a
// summary with the given FILETIMEs.
void WriteNative(const fs::path& p, int major, int minor, std::uint64_t saved, std::uint64_t printed) {
  cw::CompoundWriter w;
  ASSERT_TRUE(w.Create(p));
  std::string contents = "[Tevara]";
  contents += {char(major), char(minor), 0, 0};
  ASSERT_TRUE(w.WriteStream("Contents", contents.data(), contents.size()));
  tv::CDocSummaryProps s;
  s.SetTitle("\x90\x7D\x96\xCA");  // 図面 in CP932
  s.SetSubject("sub");
  s.SetAuthor("me");
  s.SetKeywords("kw");
  s.SetComments("note");
  auto& sec = s.AddSection(cw::kFmtidSummaryInformation);
  // FILETIME counts units of 100 ns, so 36000000000 is one hour and the creation lies an hour
  // before the save.
  sec.SetFileTime(tv::CDocSummaryProps::PID_CREATE_DTM, saved - 36000000000ull);
  sec.SetFileTime(tv::CDocSummaryProps::PID_LASTSAVE_DTM, saved);
  // Zero means no print time: the property is left out, not stored as zero.
  if (printed) sec.SetFileTime(tv::CDocSummaryProps::PID_LASTPRINTED, printed);
  ASSERT_EQ(s.WriteToStorage(&w), 1);
  // Commit comes last, after the stream and the summary have been written to the compound file.
  ASSERT_TRUE(w.Commit());
}

TEST_F(FileInfo, NativeVersionLabelsSummaryAndPrintMark) {
  const std::uint64_t t0 = 133000000000000000ull, minute = 600000000ull;
  // Saved ten minutes after printing, beyond the limit of five used below, hence the ">" further
  // on. The second file has no print time.
  WriteNative(P("v6.tvd"), 8, 1, t0, t0 - 10 * minute);
  WriteNative(P("v71.tvd"), 7, 1, t0, 0);
  std::array<std::string, 5> f;
  EXPECT_EQ(GetTevaraFileInfo(P("v6.tvd"), f, true, 5), "6");
  // The title was stored in CP932 and comes back as UTF-8.
  EXPECT_EQ(f, (std::array<std::string, 5>{"図面", "sub", "me", "kw", "note"}));
  // With false the five fields change their meaning: f[2] holds the print mark and f[4] the title.
  // Without a print time, as in v71.tvd, f[2] and f[3] come back empty.
  EXPECT_EQ(GetTevaraFileInfo(P("v6.tvd"), f, false, 5), "6");
  EXPECT_EQ(f[2], ">");
  EXPECT_EQ(f[4], "図面");
  EXPECT_FALSE(f[0].empty());
  EXPECT_FALSE(f[3].empty());
  EXPECT_EQ(GetTevaraFileInfo(P("v71.tvd"), f, false, 5), "");
  EXPECT_EQ(f[2], "");
  EXPECT_EQ(f[3], "");
  std::string i1, i2;
  EXPECT_EQ(GetFileInfoColumns(P("v6.tvd"), i1, i2, {}), "6");
  EXPECT_EQ(i1, "図面");
  EXPECT_EQ(i2, "sub");
  // Not a compound file: fields untouched.
  Write(P("x.tvd"), "plain");
  // Filled beforehand so that an untouched field differs from a cleared one.
  f = {"a", "b", "c", "d", "e"};
  EXPECT_EQ(GetTevaraFileInfo(P("x.tvd"), f, true, 5), "");
  EXPECT_EQ(f[0], "a");

  // Printed 3 minutes after the save, saved 3 and 10 minutes after printing.
  EXPECT_EQ(PrintMark(t0, t0 + 3 * minute, 5), "<");
  EXPECT_EQ(PrintMark(t0, t0, 5), "<");
  EXPECT_EQ(PrintMark(t0 + 3 * minute, t0, 5), "=");
  EXPECT_EQ(PrintMark(t0 + 5 * minute, t0, 5), "=");
  EXPECT_EQ(PrintMark(t0 + 10 * minute, t0, 5), ">");
  EXPECT_EQ(PrintMark(t0, 0, 5), "");

  // The outside judge reads the same summary.
  const char* py = CW_PYTHON;
  // A plain return and not a skip: the checks above have run, so the test counts as passed.
  if (!fs::exists(py)) return;
  // The title is not printed, because its CP932 bytes are not valid UTF-8, which decode() assumes
  // by default.
  std::string judge = Shell(std::string(py) +
                          " -c \"import olefile,sys; m=olefile.OleFileIO(sys.argv[1]).get_metadata();"
                          " print(m.subject.decode(), m.author.decode(), m.keywords.decode(), m.comments.decode())\" " +
                          P("v6.tvd").string());
  EXPECT_EQ(judge, "sub me kw note");
}

TEST_F(FileInfo, HeaderTextsOfDrawingFormats) {
  std::string i1, i2;
  Write(P("a.dwg"), "AC1015\0\0\0");
  EXPECT_EQ(GetFileInfoColumns(P("a.dwg"), i1, i2, {}), "AC1015");
  EXPECT_EQ(DwgReleaseText("AC1015"), "AC1015 (2000/2000i/2002)");
  // A code without a known release comes back unchanged, while an empty one gets the AC1021 text.
  EXPECT_EQ(DwgReleaseText("AC1032"), "AC1032");
  EXPECT_EQ(DwgReleaseText(""), "AC1021 (2007/2008/2009)");

  Write(P("a.dxf"), "999\nmade by hand\n  0\nSECTION\n  2\nHEADER\n");
  EXPECT_EQ(GetFileInfoColumns(P("a.dxf"), i1, i2, {}), "");
  EXPECT_EQ(i1, "made by hand");
  // The explicit length keeps the NUL inside the literal: 18 + 2 + 1 + 1 + 4 = 26 bytes.
  Write(P("b.dxf"), std::string("AutoCAD Binary DXF\r\n\x1a\0rest", 26));
  EXPECT_EQ(GetFileInfoColumns(P("b.dxf"), i1, i2, {}), "B");

  std::string jwc(200, '\0');
  // The texts sit at fixed offsets, 40 for the first and 72 for the second, in a header of 200
  // bytes. The copy of 199 bytes below yields nothing, and its empty i1 also shows that the old
  // "title" was cleared.
  jwc.replace(0, 13, "jw_cad(c)data");
  jwc.replace(40, 5, "title");
  jwc.replace(72, 3, "sub");
  Write(P("a.jwc"), jwc);
  GetFileInfoColumns(P("a.jwc"), i1, i2, {});
  EXPECT_EQ(i1, "title");
  EXPECT_EQ(i2, "sub");
  Write(P("short.jwc"), jwc.substr(0, 199));
  GetFileInfoColumns(P("short.jwc"), i1, i2, {});
  EXPECT_EQ(i1, "");

  std::string jww = "JwwData.";
  // Low byte first: BC 02 is 0x02BC = 700, shown with two decimals as 7.00.
  jww += {char(0xBC), 0x02, 0, 0};  // 700
  std::string memo = "line1\r\nline2";
  // One length byte stands before the memo, here 12. Its line break divides the text between the
  // two columns.
  jww += char(memo.size());
  jww += memo;
  Write(P("a.jww"), jww);
  EXPECT_EQ(GetFileInfoColumns(P("a.jww"), i1, i2, {}), "7.00");
  EXPECT_EQ(i1, "line1");
  EXPECT_EQ(i2, "line2");
  // A memo length beyond the file: the version stays, no memo.
  Write(P("cut.jww"), jww.substr(0, 14));
  // The 14 bytes are signature (8), version (4), length (1) and a single memo character where 12
  // are announced.
  EXPECT_EQ(GetFileInfoColumns(P("cut.jww"), i1, i2, {}), "7.00");
  EXPECT_EQ(i1, "");
  // Every shorter prefix, the empty file included, has to be read without a crash; no result is
  // compared.
  for (std::size_t n = 0; n < jww.size(); ++n) {
    Write(P("t.jww"), jww.substr(0, n));
    GetFileInfoColumns(P("t.jww"), i1, i2, {});
  }

  Write(P("a.pt"), "x\nversion:\n\t2.1\ncomment:\n\tdoor\nversion:\n\tno\n");
  // The later version block with "no" does not replace 2.1.
  EXPECT_EQ(GetFileInfoColumns(P("a.pt"), i1, i2, {}), "2.1");
  EXPECT_EQ(i1, "door");
  Write(P("a.prm"), "{\n!window part\n!second\n}\n");
  GetFileInfoColumns(P("a.prm"), i1, i2, {});
  // The first line starting with '!' is taken, without the mark itself.
  EXPECT_EQ(i1, "window part");
}

TEST_F(FileInfo, TextFilesGiveTheirFirstLinesInShiftJisOnly) {
  // Receives the extension without its dot.
  auto isText = [](const std::string& e) { return e == "txt"; };
  std::string i1, i2;
  // Empty line, then two full-width spaces and a title (Shift-JIS).
  Write(P("a.txt"), "\r\n\x81\x40\x81\x40\x95\x5C\x91\xE8\r\n\r\n  second\r\nthird\r\n");
  GetFileInfoColumns(P("a.txt"), i1, i2, isText);
  // Blank lines are passed over and leading blanks cut, full-width ones included. The second byte
  // of the first character is 5C, a backslash in ASCII, so the line must be handled in two-byte
  // characters.
  EXPECT_EQ(i1, "表題");
  EXPECT_EQ(i2, "second");
  // EUC-JP: nothing.
  Write(P("e.txt"), "\xC9\xBD\xC2\xEA\n\xA4\xA2\n");
  GetFileInfoColumns(P("e.txt"), i1, i2, isText);
  // The columns still held the texts of a.txt, so empty strings mean they were cleared.
  EXPECT_EQ(i1, "");
  EXPECT_EQ(i2, "");
  // Not a text extension: nothing read.
  Write(P("a.log"), "hello\n");
  GetFileInfoColumns(P("a.log"), i1, i2, isText);
  EXPECT_EQ(i1, "");
  EXPECT_EQ(StrDetectKanjiCode("abc"), KanjiCode::Ascii);
  EXPECT_EQ(StrDetectKanjiCode("\x1B$B"), KanjiCode::Jis);
  EXPECT_EQ(StrDetectKanjiCode("\x95\x5C"), KanjiCode::ShiftJis);
  // All four bytes lie between A1 and FE, as both halves of an EUC pair do. The 5C in the
  // Shift-JIS sample above lies outside that range.
  EXPECT_EQ(StrDetectKanjiCode("\xC9\xBD\xC2\xEA"), KanjiCode::EucJp);
  // One byte each for the space and the tab, two for the full-width space: 4. In the next check 40
  // follows another lead byte, so nothing is skipped.
  EXPECT_EQ(StrSkipLeadingBlanks(" \t\x81\x40x"), 4u);
  EXPECT_EQ(StrSkipLeadingBlanks("\x82\x40x"), 0u);
}

}  // namespace
}  // namespace lm
