// Every reader of the file list's information over every prefix of a
// well-formed fixture: no fault, no read past the bytes, no huge
// allocation from a damaged count.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "browser/core/file_info.h"
#include "cad/model/doc_summary.h"
#include "platform/compound_file.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {
namespace fs = std::filesystem;

// Shifting out single bytes gives the same file on any host byte order.
std::string Le32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string Be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string ExifJpeg() {
  // SOI, APP0 (16 bytes), APP1 with a little-endian block whose counts
  // point far past the end.
  std::string tiff = "II*\0" + Le32(8);
  tiff += std::string("\x03\x00", 2);
  // Appends one directory entry of 12 bytes: tag and type with two bytes each, then count and
  // value with four each.
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    tiff += {char(tag), char(tag >> 8), char(type), char(type >> 8)};
    tiff += Le32(count) + Le32(value);
  };
  entry(272, 2, 4000, 60);
  entry(34665, 4, 1, 50);
  entry(34853, 4, 1, 0xFFFFFFF0u);
  tiff += Le32(0);
  tiff += std::string("\xFF\xFF", 2);  // an Exif directory claiming 65535 entries
  entry(33434, 5, 1, 0xFFFFFFFFu);
  entry(33437, 5, 3, 40);
  // The explicit length keeps the two zero bytes, which a plain literal would lose.
  std::string app1 = std::string("Exif\0\0", 6) + tiff;
  std::string out = "\xFF\xD8\xFF\xE0";
  out += std::string("\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 16);
  out += "\xFF\xE1";
  // A JPEG segment length is big-endian and includes its own two bytes, hence + 2.
  out += {char((app1.size() + 2) >> 8), char((app1.size() + 2) & 0xFF)};
  return out + app1 + "\xFF\xD9";
}

// Writes a real compound file with a Contents stream and summary properties, then returns its
// bytes so that the test can cut them anywhere.
std::string Native(const fs::path& p) {
  cw::CompoundWriter w;
  EXPECT_TRUE(w.Create(p));
  std::string contents = "[Tevara]\x08\x01rest";
  w.WriteStream("Contents", contents.data(), contents.size());
  tv::CDocSummaryProps s;
  s.SetTitle("title");
  s.SetSubject("subject");
  s.WriteToStorage(&w);
  // The file is read back only after the commit.
  EXPECT_TRUE(w.Commit());
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string MonoTiff(const fs::path& p) {
  TIFF* t = TIFFOpen(p.c_str(), "w");
  // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded here
  // and the next line leaves.
  EXPECT_NE(t, nullptr);
  if (!t) return {};
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 40u);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, 30u);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, 400.0f);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 30u);
  // 40 pixels of one bit fill exactly 5 bytes per row.
  std::uint8_t row[5] = {0xF0, 0, 0, 0, 0x0F};
  for (std::uint32_t y = 0; y < 30; ++y) TIFFWriteScanline(t, row, y, 0);
  // Closing writes the TIFF directory, so it has to come before the file is read back.
  TIFFClose(t);
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(FileInfoTruncation, EveryPrefixOfEveryFixture) {
  cw::TempDir t;
  ASSERT_TRUE(t.Create("lmtrunc"));
  // The value 0x7FFFFFF0 is followed by just four bytes, so a reader that takes it as a length has
  // to limit it to what the file holds.
  std::string jww = "JwwData." + Le32(700) + std::string("\xFF\xFF\xFF", 3) + Le32(0x7FFFFFF0u) + "memo";
  std::string jwc(200, '\0');
  jwc.replace(0, 13, "jw_cad(c)data");
  jwc.replace(40, 40, std::string(40, 'T'));
  // Width and height start at byte 18, where a BMP header has them. The height reads as -1 when
  // taken as signed.
  std::string bmp = "BM" + std::string(16, '\0') + Le32(640) + Le32(0xFFFFFFFFu) + std::string(28, '\0');
  // The size is little-endian: 80 02 is 640 and E0 01 is 480. The PNG below holds the same size in
  // big-endian.
  std::string gif = std::string("GIF89a\x80\x02\xE0\x01", 10);
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(640) + Be32(480);
  const std::pair<const char*, std::string> fixtures[] = {
      {"a.jpg", ExifJpeg()},
      {"a.jww", jww},
      {"a.jwc", jwc},
      {"a.dxf", "999\ncomment\n  0\nSECTION\n  1\nAC1009\n"},
      {"a.dwg", "AC1015"},
      {"a.bmp", bmp},
      {"a.gif", gif},
      {"a.png", png},
      {"a.pdf", "%PDF-1.7%"},
      {"a.pt", "version:\n\t1\ncomment:\n\tx\n"},
      {"a.prm", "{\n!name\n}\n"},
      {"a.txt", "\r\n\x81\x40title\nsecond\n"},
      {"a.tvd", Native(t.Path() / "n.tvd")},
      {"a.xls", Native(t.Path() / "n.xls")},
      {"a.tif", MonoTiff(t.Path() / "n.tif")},
  };
  auto isText = [](const std::string& e) { return e == "txt"; };
  for (const auto& [name, bytes] : fixtures) {
    const fs::path p = t.Path() / name;
    // Compound files: every 8th prefix keeps the run short.
    const std::size_t step = bytes.size() > 1000 ? 8 : 1;
    // Starts at 0, so the readers also meet an empty file.
    for (std::size_t n = 0; n <= bytes.size(); n += step) {
      // The temporary stream is closed at the end of the statement, so the bytes are on disk
      // before a reader opens the file.
      std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes.substr(0, n);
      std::string i1, i2;
      // The results are not compared; the loop is about every reader returning from damaged input.
      GetFileInfoColumns(p, i1, i2, isText);
      std::array<std::string, 5> f;
      // With a step of 1 the flag changes from prefix to prefix, so both of its values meet cut
      // files.
      GetTevaraFileInfo(p, f, n % 2 == 0, 5);
      FileProperties(p);
      MonoImage img;
      if (fs::path(name).extension() == ".tif") LoadMonochromeTiff(p, &img);
    }
    std::vector<std::string> a, b;
    // Gets the whole bytes of every fixture, so the Exif reader also sees data that is no JPEG.
    ReadExifInfoBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), a, b, true);
  }
  // The whole Exif block with its bad counts reads what it can.
  std::string e = ExifJpeg();
  std::vector<std::string> labels, values;
  ReadExifInfoBytes(reinterpret_cast<const std::uint8_t*>(e.data()), e.size(), labels, values, true);
  // Labels and values are parallel lists, so an entry that cannot be read must not leave one
  // without the other.
  EXPECT_EQ(labels.size(), values.size());
}

}  // namespace
}  // namespace lm
