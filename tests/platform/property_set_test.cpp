// Property sets: the exact stream image, round trips of every type, and
// malformed sets refused without reading outside the data.
#include "platform/property_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Overwrites four bytes in the host's byte order, which matches the stream only on a little-endian
// machine. There is no bounds check, so at + 4 must not pass b.size(). memcpy is used because the
// offset need not be aligned.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// The first three groups of the text are numbers stored low byte first, and the last two are
// stored as written: F29F85E0 becomes E0 85 9F F2, while AB91 stays AB 91. Braces are accepted on
// input and not given back.
TEST(PropertySet, GuidText) {
  const cw::PropGuid g = cw::GuidFromString("{F29F85E0-4FF9-1068-AB91-08002B27B3D9}");
  const Bytes want = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                      0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
  EXPECT_TRUE(std::equal(want.begin(), want.end(), g.begin()));
  EXPECT_EQ(cw::GuidToString(g), "F29F85E0-4FF9-1068-AB91-08002B27B3D9");
  EXPECT_EQ(cw::kFmtidSummaryInformation, g);
}

TEST(PropertySet, StreamImage) {
  cw::CPropertySet set;
  set.m_dwOsVersion = 0x00020206;
  set.m_clsid = cw::kFmtidSummaryInformation;
  cw::CPropertySection& s = set.AddSection(cw::kFmtidSummaryInformation);
  s.SetInt(1, cw::VT_I2, 932);
  s.SetText(2, "AB");
  s.SetFileTime(10, 0x0102030405060708ULL);
  s.SetInt(14, cw::VT_I4, -1);
  const Bytes img = set.WriteToStream();
  // The fixed header takes 28 bytes: byte order mark 2, format 2, OS version 4, class id 16,
  // section count 4. Other tests here patch bytes by these offsets.
  Bytes want = {0xFE, 0xFF, 0x00, 0x00, 0x06, 0x02, 0x02, 0x00};
  want.insert(want.end(), set.m_clsid.begin(), set.m_clsid.end());
  want.insert(want.end(), {1, 0, 0, 0});
  want.insert(want.end(), cw::kFmtidSummaryInformation.begin(), cw::kFmtidSummaryInformation.end());
  // The section offset counts from the start of the stream: 28 for the header plus 20 for the one
  // directory entry (id 16, offset 4) makes 48.
  want.insert(want.end(), {48, 0, 0, 0});
  // Section: size, count, 4 pairs, then the values at 40, 48, 60, 72.
  want.insert(want.end(), {80, 0, 0, 0, 4, 0, 0, 0});
  // Value offsets count from the start of the section: 8 + 4 * 8 = 40, then 8 bytes for the VT_I2
  // gives 48, 12 for the text 60, 12 for the time 72, and 8 more the section size of 80.
  want.insert(want.end(), {1, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 48, 0, 0, 0});
  want.insert(want.end(), {10, 0, 0, 0, 60, 0, 0, 0, 14, 0, 0, 0, 72, 0, 0, 0});
  want.insert(want.end(), {2, 0, 0, 0, 0xA4, 0x03, 0, 0});  // VT_I2 932, padded
  // The length 3 counts the NUL but not the padding byte that brings the value to a multiple of
  // four.
  want.insert(want.end(), {30, 0, 0, 0, 3, 0, 0, 0, 'A', 'B', 0, 0});  // VT_LPSTR "AB\0" padded
  want.insert(want.end(), {64, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1});  // VT_FILETIME
  want.insert(want.end(), {3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});  // VT_I4 -1
  EXPECT_EQ(img, want);
}

TEST(PropertySet, EveryTypeRoundTrips) {
  cw::CPropertySet set;
  // Not the 0 that StreamImage shows for a fresh set, so the read back proves that the format is
  // carried over.
  set.m_wFormat = 1;
  set.m_dwOsVersion = 7;
  cw::CPropertySection& s = set.AddSection(cw::kFmtidSummaryInformation);
  s.SetInt(1, cw::VT_I2, -3);
  s.SetInt(3, cw::VT_I4, -70000);
  s.SetInt(4, cw::VT_UI4, 0xFFFFFFFF);
  s.SetInt(5, cw::VT_BOOL, 1);
  s.SetInt(6, cw::VT_UI1, 200);
  s.SetInt(7, cw::VT_UI2, 65535);
  s.SetInt(8, cw::VT_I8, -5);
  s.SetInt(9, cw::VT_UI8, 9);
  cw::CProperty r8;
  r8.id = 20;
  r8.type = cw::VT_R8;
  // 1.25 has an exact float form, so the VT_R4 copy made below still compares equal after being
  // narrowed to four bytes.
  r8.real = 1.25;
  s.Set(r8);
  cw::CProperty r4 = r8;
  r4.id = 21;
  r4.type = cw::VT_R4;
  s.Set(r4);
  cw::CProperty w;
  w.id = 22;
  w.type = cw::VT_LPWSTR;
  w.wtext = u"日本x";
  s.Set(w);
  // Bytes above 0x7F have to come back unchanged: text is compared byte for byte, with no
  // conversion by code page.
  s.SetText(23, std::string("\x93\xfa\x96\x7b", 4));
  s.SetText(24, "");
  s.SetInt(0x80000002, cw::VT_I4, 0);
  set.AddSection(cw::GuidFromString("D5CDD505-2E9C-101B-9397-08002B2CF9AE")).SetText(2, "x");

  cw::CPropertySet back;
  std::string why;
  ASSERT_TRUE(back.ReadFromStream(set.WriteToStream(), &why)) << why;
  EXPECT_EQ(back.m_wFormat, 1);
  EXPECT_EQ(back.m_dwOsVersion, 7u);
  ASSERT_EQ(back.GetSections().size(), 2u);
  const cw::CPropertySection* b = back.GetSection(cw::kFmtidSummaryInformation);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->GetProperties().size(), s.GetProperties().size());
  // Compared index by index, so the reader must keep the order of the properties as well as their
  // values.
  for (std::size_t i = 0; i < s.GetProperties().size(); ++i) {
    const cw::CProperty& x = s.GetProperties()[i];
    const cw::CProperty& y = b->GetProperties()[i];
    EXPECT_EQ(x.id, y.id);
    EXPECT_EQ(x.type, y.type) << x.id;
    EXPECT_EQ(x.integer, y.integer) << x.id;
    EXPECT_EQ(x.real, y.real) << x.id;
    EXPECT_EQ(x.text, y.text) << x.id;
    EXPECT_TRUE(x.wtext == y.wtext) << x.id;
  }
  EXPECT_EQ(b->GetCodePage(), 65533);  // -3 as the 16-bit code page
}

TEST(PropertySet, UnknownTypesAndTheDictionaryAreSkipped) {
  cw::CPropertySet set;
  cw::CPropertySection& s = set.AddSection(cw::kFmtidSummaryInformation);
  s.SetInt(0, cw::VT_I4, 5);  // the dictionary slot
  s.SetInt(2, cw::VT_I4, 6);
  s.SetInt(3, cw::VT_I4, 7);
  // The patch below lands on byte 88. The section starts at 48, its size and count take 8 and the
  // three pairs 24, so the values start at 80. Property 0 fills 8 bytes, and property 2's type
  // comes next.
  Bytes img = set.WriteToStream();
  // Make property 2 of an unknown type (VT_CLSID).
  img[48 + 8 + 3 * 8 + 8] = 72;
  cw::CPropertySet back;
  ASSERT_TRUE(back.ReadFromStream(img));
  const auto& props = back.GetSections()[0].GetProperties();
  // The set is still accepted. Id 0 is dropped whatever its type, id 2 because its type is not
  // known, and neither stops the reading of id 3.
  ASSERT_EQ(props.size(), 1u);
  EXPECT_EQ(props[0].id, 3u);
}

TEST(PropertySet, MalformedSetsAreRefused) {
  cw::CPropertySet good;
  good.m_clsid = cw::kFmtidSummaryInformation;
  cw::CPropertySection& s = good.AddSection(cw::kFmtidSummaryInformation);
  s.SetInt(1, cw::VT_I2, 932);
  s.SetText(2, "title");
  const Bytes img = good.WriteToStream();
  // Section at 48: size, count 2, pairs (1, 24) (2, 32); the text at 48 + 32.
  struct Case {
    const char* what;
    std::function<void(Bytes&)> patch;
  };
  // Each patch breaks one field. 27 is one byte short of the header; 24 holds the section count
  // and 44 the section offset; 48 and 52 hold the section's size and property count. 48 + 8 + 12 =
  // 68 is the offset in the second pair, and 48 + 32 + 4 = 84 the length of the text.
  const Case cases[] = {
      {"short header", [](Bytes& b) { b.resize(27); }},
      {"byte order", [](Bytes& b) { b[0] = 0xFF; }},
      {"format 2", [](Bytes& b) { b[2] = 2; }},
      {"section count", [](Bytes& b) { Put32(b, 24, 1000); }},
      {"section offset", [](Bytes& b) { Put32(b, 44, 5000); }},
      {"section size", [](Bytes& b) { Put32(b, 48, 5000); }},
      {"section size below its header", [](Bytes& b) { Put32(b, 48, 4); }},
      {"property count", [](Bytes& b) { Put32(b, 52, 100); }},
      {"property offset", [](Bytes& b) { Put32(b, 48 + 8 + 12, 4000); }},
      {"property offset inside the header", [](Bytes& b) { Put32(b, 48 + 8 + 12, 2); }},
      {"text longer than the section", [](Bytes& b) { Put32(b, 48 + 32 + 4, 100); }},
      {"truncated value",
       [](Bytes& b) {
         // The image is 96 bytes and the text starts at 88, so cutting six leaves two of the six
         // bytes its length promises. The section size is then corrected to 42, so that the
         // refusal comes from the value and not from the size check.
         b.resize(b.size() - 6);
         Put32(b, 48, static_cast<std::uint32_t>(b.size() - 48));
       }},
  };
  for (const auto& c : cases) {
    Bytes b = img;
    c.patch(b);
    cw::CPropertySet set;
    set.m_dwOsVersion = 42;
    std::string why;
    EXPECT_FALSE(set.ReadFromStream(b, &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_EQ(set.m_dwOsVersion, 42u) << c.what;  // unchanged
  }
  // A text without its NUL still reads (up to its end).
  Bytes b = img;
  // Byte 93 is the NUL after "title". The stored length of 6 still covers it, so the reader
  // returns six characters.
  b[48 + 32 + 8 + 5] = 'X';
  cw::CPropertySet set;
  ASSERT_TRUE(set.ReadFromStream(b));
  EXPECT_EQ(set.GetSections()[0].Get(2)->text, "titleX");
}

TEST(PropertySet, RandomDamageNeverReadsOutside) {
  cw::CPropertySet good;
  cw::CPropertySection& s = good.AddSection(cw::kFmtidSummaryInformation);
  s.SetInt(1, cw::VT_I2, 932);
  // Lengths 2 to 9 plus the NUL need every padding from 0 to 3 bytes.
  for (std::uint32_t id = 2; id < 10; ++id) s.SetText(id, std::string(id, 'a'));
  s.SetFileTime(12, 1);
  cw::CProperty w;
  w.id = 30;
  w.type = cw::VT_LPWSTR;
  w.wtext = u"abc";
  s.Set(w);
  const Bytes img = good.WriteToStream();
  // The fixed seed makes a failing round come up again on the next run.
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    Bytes b = img;
    for (int k = 0; k < 3; ++k) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
    // The new size runs from 0 to one less than the old one, so cut rounds lose at least one byte
    // and may leave an empty stream.
    if (round % 3 == 0) b.resize(rng() % b.size());
    cw::CPropertySet set;
    set.ReadFromStream(b);  // must not crash; either outcome is fine
  }
}

}  // namespace

// A section of a couple of hundred thousand properties (a damaged or
// crafted summary) is built, written and read back in linear time, with the
// first of duplicate ids kept.
TEST(PropertySet, ManyIdsAreIndexed) {
  constexpr std::uint32_t kIds = 200000;
  cw::CPropertySet set;
  cw::CPropertySection& section = set.AddSection(cw::kFmtidSummaryInformation);
  // Property i gets id i + 2 and value i, which keeps clear of id 0, the dictionary, and id 1, the
  // code page. Id 7 therefore stands at index 5.
  for (std::uint32_t i = 0; i < kIds; ++i) section.SetInt(i + 2, cw::VT_I4, i);
  section.SetInt(7, cw::VT_I4, -7);  // replaces where it stands
  ASSERT_EQ(section.GetProperties().size(), kIds);
  EXPECT_EQ(section.GetProperties()[5].integer, -7);
  Bytes image = set.WriteToStream();

  // Give the last pair the id of the first: the first one read stays.
  const std::uint32_t base = image[28 + 16] | image[28 + 17] << 8 | image[28 + 18] << 16 |
                             static_cast<std::uint32_t>(image[28 + 19]) << 24;
  // Skips the section's size and count, then 199999 pairs of 8 bytes. A pair begins with its id,
  // so the four bytes written next change the id and leave the offset alone.
  const std::size_t last_pair = base + 8 + 8 * static_cast<std::size_t>(kIds - 1);
  image[last_pair] = 2;
  image[last_pair + 1] = image[last_pair + 2] = image[last_pair + 3] = 0;

  cw::CPropertySet in;
  ASSERT_TRUE(in.ReadFromStream(image));
  const cw::CPropertySection* got = in.GetSection(cw::kFmtidSummaryInformation);
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(got->GetProperties().size(), kIds - 1);
  for (std::uint32_t i = 0; i + 1 < kIds; ++i) {
    const cw::CProperty* p = got->Get(i + 2);
    ASSERT_NE(p, nullptr) << i;
    ASSERT_EQ(p->integer, i == 5 ? -7 : static_cast<std::int64_t>(i)) << i;
  }
  EXPECT_EQ(got->Get(kIds + 1), nullptr);  // the last one, read as a duplicate
  // The duplicate carried 199999, so 0 shows that the first pair won.
  EXPECT_EQ(got->Get(2)->integer, 0);

  // Removing keeps the index in step with the order.
  cw::CPropertySection copy = *got;
  EXPECT_TRUE(copy.Remove(3));
  EXPECT_FALSE(copy.Remove(3));
  EXPECT_EQ(copy.Get(3), nullptr);
  EXPECT_EQ(copy.Get(4)->integer, 2);
  // Id 4 has moved from index 2 to index 1. An index not updated by Remove would send the next
  // SetInt to id 5 instead.
  EXPECT_EQ(copy.GetProperties()[1].id, 4u);
  copy.SetInt(4, cw::VT_I4, 44);
  EXPECT_EQ(copy.GetProperties()[1].integer, 44);
}
