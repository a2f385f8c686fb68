// The TIFF reader on cut, damaged and hostile files (also built with the
// sanitizers): every one is refused with a message or read, never more.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <fstream>
#include <random>
#include <string>

#include "cad/formats/sxf/sxf_image.h"
#include "tests/cad/formats/tiff_write_util.h"
#include "tests/support/test_support.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using tifftest::TiffShape;
using tifftest::WriteTiff;

TEST(SxfImage, CutAndDamagedFilesAreRefused) {
  cw::test::TempFolder dir{"tv-tiffcut"};
  const fs::path p = dir.Path() / "plain.tif";
  WriteTiff(p, {512, 512, 1, 1, 0, true, COMPRESSION_NONE});
  std::ifstream in(p, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Cut in the middle of the strips (the directory is at the end, so it
  // has to be rewritten at the front: cut a copy whose strips run short).
  {
    TiffShape s{512, 512, 1, 1, 0, true, COMPRESSION_PACKBITS};
    const fs::path q = dir.Path() / "packed.tif";
    WriteTiff(q, s);
    std::ifstream qi(q, std::ios::binary);
    std::string qb((std::istreambuf_iterator<char>(qi)), {});
    // The directory offset is at byte 4; zero the strip data after the header.
    for (std::size_t i = 8; i < qb.size() / 2; ++i) qb[i] = static_cast<char>(0x80);
    std::ofstream(q, std::ios::binary | std::ios::trunc) << qb;
    tagSXFIMAGE img;
    SxfImageInitRecord(&img);
    const int r = SxfImageLoadTiff(q, &img);
    EXPECT_TRUE(r == 0 || r == kSxfImageBadLine) << r;
  }
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::string b = bytes;
    for (int k = 0; k < 8; ++k)
      b[rng() % b.size()] = static_cast<char>(rng() & 0xFF);
    if (round % 3 == 0) b.resize(rng() % b.size());
    const fs::path q = dir.Path() / "damaged.tif";
    std::ofstream(q, std::ios::binary | std::ios::trunc) << b;
    tagSXFIMAGE img;
    SxfImageInitRecord(&img);
    const int r = SxfImageLoadTiff(q, &img);
    if (r != 0) {
      EXPECT_TRUE(img.bits.empty());
    }
  }
}

TEST(SxfImage, CutStripGivesTheLineMessage) {
  cw::test::TempFolder dir{"tv-tiffstrip"};
  // The strips first, the directory last: cutting the file before the
  // directory loses it, so write the directory first by hand with a
  // strip that runs past the end of the file.
  const fs::path p = dir.Path() / "cut.tif";
  std::string b;
  auto u16 = [&b](int v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  auto u32 = [&b](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  b = "II";
  u16(42);
  u32(8);
  const int entries = 10;
  u16(entries);
  const std::uint32_t after = 8 + 2 + entries * 12 + 4;
  auto entry = [&](int tag, int type, std::uint32_t count, std::uint32_t value) {
    u16(tag);
    u16(type);
    u32(count);
    u32(value);
  };
  entry(256, 3, 1, 64);  // width
  entry(257, 3, 1, 64);  // height
  entry(258, 3, 1, 1);
  entry(259, 3, 1, 1);  // no compression
  entry(262, 3, 1, 0);
  entry(273, 4, 1, after + 8);  // strip offset
  entry(277, 3, 1, 1);
  entry(278, 3, 1, 64);
  entry(279, 4, 1, 512);  // 64 rows of 8 bytes
  entry(282, 5, 1, after);  // resolution rational
  u32(0);
  u32(200);
  u32(1);
  b.append(100, '\0');  // only 100 of the 512 strip bytes
  std::ofstream(p, std::ios::binary) << b;
  tagSXFIMAGE img;
  SxfImageInitRecord(&img);
  EXPECT_EQ(SxfImageLoadTiff(p, &img), kSxfImageBadLine);
}

TEST(SxfImage, HugeTagValuesAreRefusedBeforeAllocating) {
  cw::test::TempFolder dir{"tv-tiffhuge"};
  struct Case {
    std::uint32_t w, h;
  } cases[] = {{0xFFFFFFFFu, 1}, {1, 0xFFFFFFFFu}, {100000, 100000}};
  for (const Case& c : cases) {
    const fs::path p = dir.Path() / "huge.tif";
    std::string b = "II";
    auto u16 = [&b](int v) {
      b.push_back(static_cast<char>(v & 0xFF));
      b.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto u32 = [&b](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    u16(42);
    u32(8);
    u16(10);
    const std::uint32_t after = 8 + 2 + 10 * 12 + 4;
    auto entry = [&](int tag, int type, std::uint32_t count, std::uint32_t value) {
      u16(tag);
      u16(type);
      u32(count);
      u32(value);
    };
    entry(256, 4, 1, c.w);
    entry(257, 4, 1, c.h);
    entry(258, 3, 1, 1);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 0);
    entry(273, 4, 1, after + 8);
    entry(277, 3, 1, 1);
    entry(278, 4, 1, c.h);
    entry(279, 4, 1, 0xFFFFFFF0u);
    entry(282, 5, 1, after);
    u32(0);
    u32(200);
    u32(1);
    std::ofstream(p, std::ios::binary | std::ios::trunc) << b;
    tagSXFIMAGE img;
    SxfImageInitRecord(&img);
    const int r = SxfImageLoadTiff(p, &img);
    EXPECT_NE(r, 0) << c.w << " x " << c.h;
    EXPECT_TRUE(img.bits.empty());
  }
}

}  // namespace
}  // namespace tv
