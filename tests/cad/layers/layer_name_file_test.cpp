// Layer-name files: the writer's order and lines, the reader's cuts and
// skips, and a byte-identical round trip through a real file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cad/layers/layer_name_file.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"

namespace tv {
namespace {

// The source literals are UTF-8 while names are kept and cut as CP932 bytes. Every length in these
// tests counts bytes after this conversion, two for a kanji.
std::string Cp(const char* utf8) { return cw::Utf8ToCp932(utf8); }

// A line is "kind index name" with a decimal index: kind 2 is a group, 1 a short name, 3 a full
// name. 0x3F is written as 63, and its short name is the first 8 bytes, four kanji. "a b " fits
// into the short name, so it gets no kind 3 line, and its trailing blank is kept. Layers come out
// by number, not in the order they were named.
TEST(LayerNameFileTest, WritesGroupsThenShortThenFullNames) {
  CDrawDoc doc;
  std::strcpy(doc.m_LayerGroups[3].name, "plan");
  doc.m_Layers[0x3F].SetName(Cp("通り芯の長い名前").c_str(), true);
  doc.m_Layers[0x01].SetName("a b ", true);
  EXPECT_EQ(LayerNameFileText(doc),
            std::string("2 3 plan\r\n"
                        "1 1 a b \r\n"
                        "1 63 ") +
                Cp("通り芯の") + "\r\n" +
                "3 63 " + Cp("通り芯の長い名前") + "\r\n");
}

TEST(LayerNameFileTest, ReaderCutsSkipsAndEmptiesTheRest) {
  CDrawDoc doc;
  // These two names have no line in the text, so reading must empty them: a file replaces the
  // whole set of names instead of adding to it.
  std::strcpy(doc.m_LayerGroups[9].name, "old");
  doc.m_Layers[0x99].SetName("old", true);
  // Seven digits and this character make 9 bytes. A plain cut at 8 would keep half of it, so the
  // reader stops at 7.
  const std::string lead = Cp("あ");  // two bytes
  const std::string longName(256, 'L');
  const std::string text = std::string("1 2 123456789\r\n"  // 9 bytes: cut to 8
                                       "1 3 1234567") +
                           lead + "\r\n"  // the 8th byte leads a character
                           "2 15 group name longer than sixteen\r\n"
                           "3 255 " + longName + "XYZ\n"  // read whole: nothing spills
                           "3 4 full name\r\n"
                           "2 16 out of range\r\n"
                           "1 256 out of range\r\n"
                           "1 -1 negative\r\n"
                           "4 1 unknown kind\r\n"
                           "1 5\r\n"  // no blank after the index
                           "x 1 junk\r\n"
                           "1 6 last line without end";
  LayerNameFileApply(text, doc);
  EXPECT_STREQ(doc.m_Layers[2].name, "12345678");
  EXPECT_STREQ(doc.m_Layers[3].name, "1234567");
  EXPECT_STREQ(doc.m_LayerGroups[15].name, "group name longe");
  ASSERT_TRUE(doc.m_Layers[255].longName);
  EXPECT_EQ(doc.m_Layers[255].longName.view(), longName);
  EXPECT_EQ(doc.m_Layers[4].GetName(), "full name");
  // The lines with kind "4" and kind "x" both carry index 1, so an empty layer 1 shows that
  // neither was taken.
  EXPECT_STREQ(doc.m_Layers[1].name, "");
  EXPECT_STREQ(doc.m_Layers[5].name, "");
  EXPECT_STREQ(doc.m_Layers[6].name, "last lin");
  EXPECT_STREQ(doc.m_LayerGroups[9].name, "");
  EXPECT_EQ(doc.m_Layers[0x99].GetName(), "");
  for (int n : {0, 7, 100, 254}) EXPECT_EQ(doc.m_Layers[n].GetName(), "") << n;
}

TEST(LayerNameFileTest, FileRoundTripIsByteIdentical) {
  // The lines stand in the order the writer uses, or the bytes could not agree. In "1 17  lead"
  // the first blank separates and the second belongs to the name. Layer 200 has a full name only:
  // reading it must not fill in a short name, which the writer would then add as a kind 1 line.
  const std::string original = std::string("2 0 ") + Cp("1階平面") + "\r\n"
                               "2 15 " + Cp("ｶﾅ名前") + "\r\n"
                               "1 0 " + Cp("壁芯") + "\r\n"
                               "1 17  lead\r\n"
                               "1 255 " + Cp("ラスト") + "\r\n"
                               "3 0 " + Cp("壁芯と通り芯の線") + "\r\n"
                               "3 200 " + std::string(256, 'w') + "\r\n";
  const auto dir = std::filesystem::temp_directory_path() / "cw_layer_name_file_test";
  std::filesystem::create_directories(dir);
  const auto in = dir / "in.nam", out = dir / "out.nam";
  { std::ofstream(in, std::ios::binary) << original; }
  CDrawDoc doc;
  std::string error;
  ASSERT_TRUE(LayerReadNameFile(in, doc, &error));
  ASSERT_TRUE(LayerWriteNameFile(out, doc, &error));
  // Binary mode on every stream leaves the CR LF pairs as they are, so the comparison covers line
  // ends too.
  std::ifstream f(out, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_EQ(ss.str(), original);
  // An unreadable file leaves the names alone.
  EXPECT_FALSE(LayerReadNameFile(dir / "missing.nam", doc, &error));
  // Names are emptied only once the file could be read. Layer 0 also shows that GetName prefers
  // the full name over the short one.
  EXPECT_EQ(doc.m_Layers[0].GetName(), Cp("壁芯と通り芯の線"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tv
