// The custom set, launcher and layer-name files: golden CP932 files in the
// documented layouts read and written back byte for byte, the older forms
// (-10 folders, four-word display layers), and files that are not lists.
#include <gtest/gtest.h>

#include "cad/layers/layer_name_file.h"
#include "cad/model/draw_doc.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/shell/custom/custom_files.h"
#include "platform/cp932.h"

namespace tv {
namespace {

// The source text is UTF-8 and the files are CP932. Inputs and expected fields both go through
// this, so the comparisons are made on the stored bytes.
std::string Sj(std::string_view utf8) { return cw::Utf8ToCp932(utf8); }

std::filesystem::path TempFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path p = std::filesystem::temp_directory_path() / name;
  // Binary mode keeps the CR LF pairs and zero bytes as given. The stream is a temporary that
  // closes at the end of the statement, so the bytes are on disk before the path is returned.
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

// A file that cannot be opened gives an empty string, which then fails the comparison with the
// golden text.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A set in the written layout: folders, an entry with a parameter text, a
// display-layer entry and a keyless one.
std::string GoldenCst() {
  // Each entry takes two lines, the name and the values. An ordinary value line holds the kind,
  // the layer, three more attributes, the command, the key, the Shift flag and an optional text. A
  // -20 line holds the group, the write layer, a hexadecimal group mask and eight hexadecimal
  // layer words before the key and Shift. The closing folder repeats the name of the one it
  // closes.
  return Sj("作図\r\n") + "-11 -1 -1 -1 -1 0 - 0\r\n" +
         Sj("２点間線\r\n") + "-1 -1 -1 -1 -1 32799 A 0 1.5,2,0,0,1\r\n" +
         Sj("円\r\n") + "3 4 2 1 0 32836 B 1\r\n" +
         Sj("作図\r\n") + "-12 -1 -1 -1 -1 0 - 0\r\n" +
         Sj("表示ﾚｲﾔ!\r\n") + "-20 2 5 A000 FFFF0000 0 1 0 0 0 0 80000000 C 1\r\n" +
         "!\r\n" + "-1 -1 -1 -1 -1 32812 - 0\r\n";
}

TEST(CustomFile, GoldenFileReadsAndWritesBackByteForByte) {
  std::vector<tagCUSTOMITEM> list;
  std::string msg;
  ASSERT_TRUE(ParseCustomFile(GoldenCst(), &list, &msg)) << msg;
  ASSERT_EQ(list.size(), 6u);
  // Folder ends are entries of their own in the list, so writing needs no knowledge of nesting:
  // the six entries go out in order.
  EXPECT_EQ(FormatCustomFile(list), GoldenCst());

  EXPECT_EQ(list[0].kind, CUSTOM_KIND_FOLDER);
  EXPECT_EQ(list[1].name, Sj("２点間線"));
  EXPECT_EQ(list[1].param, "1.5,2,0,0,1");
  EXPECT_EQ(list[1].key, 'A');
  EXPECT_EQ(list[2].kind, 3);
  EXPECT_EQ(list[2].layer, 4);
  EXPECT_EQ(list[2].shift, 1);
  EXPECT_TRUE(list[2].param.empty());  // eight values: no parameter text
  EXPECT_EQ(list[3].kind, CUSTOM_KIND_FOLDER_END);
  // "name!" is a display-layer entry named without the "!".
  const tagCUSTOMITEM& v = list[4];
  EXPECT_TRUE(v.IsViewLayers());
  EXPECT_EQ(v.name, Sj("表示ﾚｲﾔ"));
  EXPECT_EQ(v.viewGroup, 2);
  EXPECT_EQ(v.viewWriteLayer, 5);
  // Group 0 is the highest bit of the 16-bit mask. A000 is 1010 in its top four bits, which shows
  // groups 0 and 2 and hides 1.
  EXPECT_TRUE(v.GroupShown(0));
  EXPECT_FALSE(v.GroupShown(1));
  EXPECT_TRUE(v.GroupShown(2));
  // The layer words count from the highest bit as well, 32 layers to a word. FFFF0000 in word 0
  // shows layers 0 to 15, the 1 in word 2 shows layer 2 * 32 + 31 = 95, and 80000000 in word 7
  // shows layer 224.
  EXPECT_TRUE(v.LayerShown(0));
  EXPECT_TRUE(v.LayerShown(15));
  EXPECT_FALSE(v.LayerShown(16));
  EXPECT_TRUE(v.LayerShown(2 * 32 + 31));
  EXPECT_TRUE(v.LayerShown(7 * 32));
  EXPECT_EQ(v.key, 'C');
  // "!" alone is an ordinary entry named "!".
  EXPECT_EQ(list[5].name, "!");
  EXPECT_EQ(list[5].kind, -1);
  EXPECT_EQ(list[5].command, 32812u);

  // Through the file and the lists: written atomically, read back equal.
  const auto p = std::filesystem::temp_directory_path() / "custom_golden.cst";
  ASSERT_TRUE(WriteCustomFile(list, p, &msg)) << msg;
  EXPECT_EQ(Slurp(p), GoldenCst());
  CustomLists lists;
  // The 1 directs the entries to lists.custom; with 0 they would go to the linked set instead.
  ASSERT_TRUE(ReadCustomFile(lists, p, 1, true, &msg)) << msg;
  EXPECT_EQ(lists.custom, list);
}

TEST(CustomFile, OlderFoldersReadFlatEachClosedByTheNext) {
  const std::string text = "A\r\n-10 -1 -1 -1 -1 0 - 0\r\n"
                           "a1\r\n-1 -1 -1 -1 -1 32799 - 0\r\n"
                           "B\r\n-10 -1 -1 -1 -1 0 - 0 stray\r\n"
                           "b1\r\n-1 -1 -1 -1 -1 32800 - 0\r\n";
  std::vector<tagCUSTOMITEM> list;
  ASSERT_TRUE(ParseCustomFile(text, &list, nullptr));
  // A -10 folder has no end entry of its own. The start of B closes A and the end of the file
  // closes B, so four entries become six, and each added end takes the name of its folder.
  const std::vector<std::pair<std::string, int>> want{
      {"A", -11}, {"a1", -1}, {"A", -12}, {"B", -11}, {"b1", -1}, {"B", -12}};
  ASSERT_EQ(list.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(list[i].name, want[i].first) << i;
    EXPECT_EQ(list[i].kind, want[i].second) << i;
    EXPECT_TRUE(list[i].param.empty()) << i;  // folders keep no text
  }
  // Written back as -11 / -12 pairs.
  EXPECT_NE(FormatCustomFile(list).find("-12 -1 -1 -1 -1 0 - 0"), std::string::npos);
}

TEST(CustomFile, FourWordDisplayLayersShowLayers128To255) {
  std::vector<tagCUSTOMITEM> list;
  // The key D is also a hexadecimal digit, so whether a token reads as a number cannot tell a
  // fifth layer word from the key; the older form has to be recognised in another way, such as by
  // the number of values.
  ASSERT_TRUE(ParseCustomFile("Old!\r\n-20 1 3 FFFF 1 0 0 80000000 D 1\r\n", &list, nullptr));
  ASSERT_EQ(list.size(), 1u);
  const tagCUSTOMITEM& e = list[0];
  EXPECT_EQ(e.layerWords[0], 1u);
  EXPECT_EQ(e.layerWords[3], 0x80000000u);
  // The four words that the older form lacks are filled with ones, so layers it could not name are
  // shown and not hidden.
  for (int w = 4; w < 8; ++w) EXPECT_EQ(e.layerWords[w], 0xFFFFFFFFu) << w;
  // Word 0 is 1, its lowest bit, and that is layer 31, not layer 0. Layer 96 is the highest bit of
  // word 3.
  EXPECT_TRUE(e.LayerShown(31));
  EXPECT_FALSE(e.LayerShown(30));
  EXPECT_TRUE(e.LayerShown(96));
  EXPECT_TRUE(e.LayerShown(128));
  EXPECT_TRUE(e.LayerShown(255));
  EXPECT_EQ(e.key, 'D');
  EXPECT_EQ(e.shift, 1);
}

TEST(CustomFile, NamesKeysAndTextsAreCutToTheirFields) {
  // A 20-byte name of double-byte characters keeps 18 bytes; an odd cut
  // keeps whole characters only.
  const std::string longName = Sj("あいうえおかきくけこ");  // 20 bytes
  const std::string oddName = "x" + Sj("あいうえおかきくけ");  // 19 bytes
  std::vector<tagCUSTOMITEM> list;
  // The first entry ends its lines with CR LF and the second with LF alone; both endings must be
  // accepted within one file.
  ASSERT_TRUE(ParseCustomFile(longName + "\r\n-1 -1 -1 -1 -1 1 a 1\r\n" + oddName +
                                  "\n-1 -1 -1 -1 -1 2 Z 257 p q\n",
                              &list, nullptr));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, Sj("あいうえおかきくけ"));
  // A cut at 18 bytes would split the last character, since the x shifts all pairs by one. The
  // name therefore keeps 1 + 8 * 2 = 17 bytes.
  EXPECT_EQ(list[1].name, "x" + Sj("あいうえおかきく"));
  // A key outside '0'-'9' / 'A'-'Z' is none, and then there is no Shift.
  EXPECT_EQ(list[0].key, '-');
  EXPECT_EQ(list[0].shift, 0);
  // The Shift byte is the low byte of the value; the text is the rest of
  // the line.
  EXPECT_EQ(list[1].shift, 1);
  EXPECT_EQ(list[1].param, "p q");
}

TEST(CustomFile, TextsWithBlanksSurviveAWriteAndARead) {
  // A link to a path with blanks and a step text: written whole, read back
  // whole; blanks at either end cannot survive a line.
  const std::string texts[] = {"/home/a/My Plans/site plan.tvd", "1 2  3", "  x y  ", "one"};
  std::vector<tagCUSTOMITEM> list;
  for (const std::string& t : texts) {
    tagCUSTOMITEM e;
    e.name = "e";
    e.kind = -1;
    e.layer = -1;
    e.colour = e.lineType = e.width = -1;
    e.command = 33231;
    e.param = t;
    list.push_back(e);
  }
  std::vector<tagCUSTOMITEM> back;
  ASSERT_TRUE(ParseCustomFile(FormatCustomFile(list), &back, nullptr));
  ASSERT_EQ(back.size(), list.size());
  EXPECT_EQ(back[0].param, texts[0]);
  // The two blanks in a row show that the text is taken from the line as it stands and not rebuilt
  // from separate words.
  EXPECT_EQ(back[1].param, texts[1]);
  EXPECT_EQ(back[2].param, "x y");
  EXPECT_EQ(back[3].param, "one");
}

TEST(CustomFile, FilesThatAreNotSetsChangeNothing) {
  const std::string ok = "x\r\n-1 -1 -1 -1 -1 1 - 0\r\n";
  // Most rows break a single rule of an otherwise well-formed set. The truncated one starts with a
  // good entry, so nothing may be stored until the whole file has passed. Layers and display
  // groups end at 15, hence the 16 in both range rows. The binary row gives its length because the
  // text contains zero bytes.
  const struct {
    const char* what;
    std::string bytes;
  } bad[] = {
      {"garbage", "hello world\r\nthis is not a set\r\n"},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)},
      {"truncated", ok + "second\r\n"},
      {"unknown kind", "x\r\n-5 -1 -1 -1 -1 1 - 0\r\n"},
      {"layer out of range", "x\r\n-1 16 -1 -1 -1 1 - 0\r\n"},
      {"display group out of range", "x!\r\n-20 16 0 0 0 0 0 0 0 0 0 0 - 0\r\n"},
      {"short display line", "x!\r\n-20 1 1 FF\r\n"},
      {"oversized", std::string(kListFileMostBytes + 1, ' ')},
  };
  for (const auto& c : bad) {
    // The list starts with one named entry, so clearing it, replacing it or appending to it before
    // the failure would all be noticed.
    std::vector<tagCUSTOMITEM> list(1);
    list[0].name = "kept";
    std::string msg;
    EXPECT_FALSE(ParseCustomFile(c.bytes, &list, &msg)) << c.what;
    EXPECT_FALSE(msg.empty()) << c.what;
    ASSERT_EQ(list.size(), 1u) << c.what;
    EXPECT_EQ(list[0].name, "kept") << c.what;
  }
  // Through the lists: the set stays as it was, with a message naming the file.
  CustomLists lists;
  tagCUSTOMITEM kept;
  kept.name = "kept";
  lists.custom.push_back(kept);
  const auto p = TempFile("custom_garbage.cst", bad[0].bytes);
  std::string msg;
  EXPECT_FALSE(ReadCustomFile(lists, p, 1, true, &msg));
  EXPECT_NE(msg.find("custom_garbage.cst"), std::string::npos);
  ASSERT_EQ(lists.custom.size(), 1u);
  // A file that cannot be opened is a failure and leaves the set alone, unlike the empty file
  // below, which is valid and replaces the set with nothing.
  EXPECT_FALSE(ReadCustomFile(lists, "/nonexistent/dir/x.cst", 1, true, &msg));
  EXPECT_FALSE(msg.empty());
  EXPECT_EQ(lists.custom.size(), 1u);
  // An empty file is an empty set.
  EXPECT_TRUE(ReadCustomFile(lists, TempFile("custom_empty.cst", ""), 1, true, &msg));
  EXPECT_TRUE(lists.custom.empty());
}

TEST(CustomFile, TheLinkedSetIsReadButNeverWritten) {
  CustomLists lists;
  const auto p = TempFile("custom_linked.cst", GoldenCst());
  // With 0 the six entries go to linkedCustom and lists.custom stays empty. A set written from
  // lists.custom therefore contains none of them.
  ASSERT_TRUE(ReadCustomFile(lists, p, 0, true));
  EXPECT_TRUE(lists.custom.empty());
  EXPECT_EQ(lists.linkedCustom.size(), 6u);
  EXPECT_EQ(FormatCustomFile(lists.custom), "");
}

std::string GoldenFig() {
  // Launcher value lines have no command, and an ordinary entry has a third line with its text.
  // That line is present even when the text is empty, as in "Empty", since the reader would
  // otherwise take the next name for it. Folder starts and ends have no third line.
  return Sj("資料\r\n") + "-11 -1 -1 -1 -1 - 0\r\n" +
         Sj("仕様書\r\n") + "-1 -1 -1 -1 -1 S 1\r\n" + Sj("/home/a/仕様 書.pdf\r\n") +
         "Web\r\n" + "2 3 4 5 6 W 0\r\n" + "https://example.org/a?b=c\r\n" +
         "Empty\r\n" + "-1 -1 -1 -1 -1 - 0\r\n" + "\r\n" +
         Sj("資料\r\n") + "-12 -1 -1 -1 -1 - 0\r\n";
}

TEST(LauncherFile, GoldenFileReadsAndWritesBackByteForByte) {
  std::vector<tagLAUNCHITEM> list;
  std::string msg;
  ASSERT_TRUE(ParseLauncherFile(GoldenFig(), &list, &msg,
                                [](const std::string& t) { return t.starts_with("http") ? 3 : 1; }))
      << msg;
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(FormatLauncherFile(list), GoldenFig());
  EXPECT_EQ(list[1].text, Sj("/home/a/仕様 書.pdf"));  // the whole line, blanks kept
  EXPECT_EQ(list[1].linkKind, 1);
  EXPECT_EQ(list[2].linkKind, 3);
  EXPECT_EQ(list[2].kind, 2);
  EXPECT_EQ(list[2].width, 6);
  EXPECT_EQ(list[3].text, "");
  // The classifier passed above would return 1 for an empty text, so -1 shows that an entry
  // without a text is not given to it.
  EXPECT_EQ(list[3].linkKind, -1);
  EXPECT_EQ(list[4].kind, CUSTOM_KIND_FOLDER_END);

  const auto p = std::filesystem::temp_directory_path() / "launcher_golden.fig";
  ASSERT_TRUE(WriteLauncherFile(list, p, &msg)) << msg;
  EXPECT_EQ(Slurp(p), GoldenFig());
  CustomLists lists;
  ASSERT_TRUE(ReadLauncherFile(lists, p, 1, true, &msg)) << msg;
  ASSERT_EQ(lists.launcher.size(), 5u);
  EXPECT_EQ(lists.launcher[1].text, list[1].text);
}

TEST(LauncherFile, OlderFoldersHaveNoTextLine) {
  std::vector<tagLAUNCHITEM> list;
  // The line after the folder's values is already the next entry's name. Reading a text line for
  // the folder would swallow "x" and put every later line out of step.
  ASSERT_TRUE(ParseLauncherFile("F\n-10 -1 -1 -1 -1 - 0\nx\n-1 -1 -1 -1 -1 - 0\n/tmp/x\n", &list,
                                nullptr));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].kind, CUSTOM_KIND_FOLDER);
  EXPECT_EQ(list[1].text, "/tmp/x");
  EXPECT_EQ(list[2].kind, CUSTOM_KIND_FOLDER_END);
  EXPECT_EQ(list[2].name, "F");
}

TEST(LauncherFile, FilesThatAreNotLaunchersChangeNothing) {
  // The second sample has correct values but ends before its text line, and the third has a kind
  // that does not exist.
  const char* bad[] = {"garbage\nmore garbage\n", "x\n-1 -1 -1 -1 -1 - 0\n",
                       "x\n-7 -1 -1 -1 -1 - 0\n"};
  for (const char* b : bad) {
    std::vector<tagLAUNCHITEM> list(2);
    std::string msg;
    EXPECT_FALSE(ParseLauncherFile(b, &list, &msg)) << b;
    EXPECT_FALSE(msg.empty());
    EXPECT_EQ(list.size(), 2u);
  }
}

std::string GoldenNam() {
  // The first number tells what the line names: 2 is a layer group, 1 a layer, and 3 a layer whose
  // name is long. The rest of the line is the name, blanks included. Layer 17 stands after layer
  // 255, so the writer has to put the 3 lines behind all the 1 lines for the bytes to match.
  return Sj("2 0 平面図\r\n2 15 ＦＦＦＦＦＦＦＦ\r\n1 0 壁\r\n1 255 ﾚｲﾔ255\r\n") +
         Sj("3 17 とても長いレイヤの名前 with blanks\r\n");
}

// The layer-name file the custom set's "同時に開く" reads.
TEST(LayerNameFile, GoldenFileReadsAndWritesBackByteForByte) {
  const auto dir = std::filesystem::temp_directory_path();
  const auto p = dir / "names_golden.nam";
  {
    // The inner block closes the stream, and so writes out its buffer, before the file is read.
    std::ofstream f(p, std::ios::binary);
    f << GoldenNam();
  }
  CDrawDoc doc;
  std::string msg;
  ASSERT_TRUE(LayerReadNameFile(p, doc, &msg)) << msg;
  EXPECT_EQ(std::string(doc.m_LayerGroups[0].name), Sj("平面図"));
  EXPECT_EQ(std::string(doc.m_LayerGroups[15].name), Sj("ＦＦＦＦＦＦＦＦ"));
  EXPECT_EQ(doc.m_Layers[255].GetName(), Sj("ﾚｲﾔ255"));
  EXPECT_EQ(doc.m_Layers[17].GetName(), Sj("とても長いレイヤの名前 with blanks"));
  const auto q = dir / "names_golden_back.nam";
  ASSERT_TRUE(LayerWriteNameFile(q, doc, &msg)) << msg;
  EXPECT_EQ(Slurp(q), GoldenNam());
}

TEST(LayerNameFile, GarbageChangesNothingAndSaysSo) {
  const auto p = std::filesystem::temp_directory_path() / "names_garbage.nam";
  CDrawDoc doc;
  doc.m_Layers[3].SetName("next", false);
  // The second sample begins like a correct layer line but has a zero byte inside the name. Its
  // length is given explicitly because the string would otherwise end at that byte.
  for (const std::string& bytes : {std::string("nothing here\nat all\n"),
                                   std::string("1 2 ab\0cd", 10)}) {
    {
      std::ofstream f(p, std::ios::binary);
      f << bytes;
    }
    std::string msg;
    EXPECT_FALSE(LayerReadNameFile(p, doc, &msg));
    EXPECT_NE(msg.find(Sj("ファイル形式が違います。")), std::string::npos);
    EXPECT_EQ(doc.m_Layers[3].GetName(), "next");
  }
}

}  // namespace
}  // namespace tv
