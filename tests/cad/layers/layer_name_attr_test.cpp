// Layer-name attributes: "?" matching, sorted insertion, the ".lna" file,
// and the write layer taking the attributes of its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cad/layers/attr_current.h"
#include "cad/layers/layer_name_attr.h"
#include "cad/layers/layer_state.h"
#include "cad/model/draw_doc.h"
#include "platform/cp932.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Puts the process id in the folder name, so test runs going on at the same time keep apart. The
// folder is created here but the file is not, which lets a caller ask for a path that does not
// exist. The file test deletes the whole folder through parent_path().
fs::path TempFile(const char* name) {
  fs::path dir = fs::temp_directory_path() / ("cw_lna_test_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}

TEST(LayerNameMatch, QuestionMarkTakesOneByte) {
  const std::string kana = cw::Utf8ToCp932("壁?");
  struct Case {
    std::string pattern, name;
    bool match;
  } cases[] = {
      {"S-???", "S-BMK", true},
      {"S-???", "S-STR", true},
      {"S-???", "S-BMKX", false},
      {"S-???", "S-B", false},
      {"A1", "A1", true},
      {"A1", "a1", false},
      {kana, cw::Utf8ToCp932("壁A"), true},
      {kana, cw::Utf8ToCp932("床A"), false},
      {"??", cw::Utf8ToCp932("壁"), true},  // two bytes of one double-byte character
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(LayerNameMatches(c.pattern, c.name), c.match) << c.pattern;
}

// Index -1 asks Set to find the place itself. The four patterns arrive as M, A, S, B and end as A,
// B, M, S at 0 to 3, which the indices below rely on.
TEST(LayerNameAttrs, SortedInsertionAndMatchInForce) {
  LayerNameAttrList list;
  for (const char* p : {"M-??", "A-??", "S-???", "B"}) EXPECT_GE(list.Set(-1, {p, 1, 2, 3}), 0);
  ASSERT_EQ(list.Size(), 4);
  EXPECT_EQ(list.entries[0].pattern, "A-??");
  EXPECT_EQ(list.entries[3].pattern, "S-???");
  EXPECT_EQ(list.FindSorted("M-??", true), 2);
  EXPECT_EQ(list.FindSorted("C", false), 2);
  EXPECT_EQ(list.FindSorted("Z", false), -1);
  EXPECT_EQ(list.FindSorted("C", true), -1);
  // Nothing applies until the entries are in force.
  EXPECT_EQ(list.Match("S-BMK"), -1);
  list.countInForce = list.Size();
  EXPECT_EQ(list.Match("S-BMK"), 3);
  // A count beyond the list never reads past it.
  list.countInForce = 99;
  EXPECT_EQ(list.Match("nothing"), -1);
  // With an index of 0 or more, Set replaces the attributes and leaves the pattern alone. The
  // sorted order thus survives the edit, and "ignored" appears nowhere.
  list.Set(1, {"ignored", 7, -1, 4});
  EXPECT_EQ(list.entries[1].pattern, "B");
  EXPECT_EQ(list.entries[1].colour, 7);
}

// Add with -1 appends without sorting, so the order Z, 壁, A is one that sorted insertion would not
// give. Write and Read must both leave it as it is.
TEST(LayerNameAttrs, FileKeepsAHandMadeOrder) {
  LayerNameAttrList list;
  list.Add({"Z-?", 3, -1, -1}, -1);
  list.Add({cw::Utf8ToCp932("壁"), -1, 4, 12}, -1);
  list.Add({"A", 0, 0, 0}, -1);
  const fs::path file = TempFile("order.lna");
  std::string error;
  ASSERT_TRUE(list.Write(file, &error)) << error;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Each entry takes two CR LF lines, the pattern and then colour, line type and width. The first
  // entry is 3 + 2 + 7 + 2 = 14 bytes, hence the length compared.
  EXPECT_EQ(bytes.substr(0, 14), "Z-?\r\n3 -1 -1\r\n");
  LayerNameAttrList back;
  ASSERT_TRUE(back.Read(file, &error));
  ASSERT_EQ(back.Size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.entries[static_cast<std::size_t>(i)].pattern,
              list.entries[static_cast<std::size_t>(i)].pattern);
    EXPECT_EQ(back.entries[static_cast<std::size_t>(i)].width,
              list.entries[static_cast<std::size_t>(i)].width);
  }
  // Read puts all the entries it loaded in force, with no separate step by the caller.
  EXPECT_EQ(back.countInForce, 3);
  // A file that cannot be read leaves the list as it was.
  EXPECT_FALSE(back.Read(TempFile("missing.lna"), &error));
  EXPECT_EQ(back.Size(), 3);
  fs::remove_all(file.parent_path());
}

TEST(LayerNameAttrs, WriteLayerTakesTheAttributesOfItsName) {
  CDrawDoc doc;
  CurrentAttrSettings current;
  LayerState layers(doc, current);
  LayerNameAttrList list;
  list.Add({"S-???", 6, 3, 5}, -1);
  list.countInForce = 1;
  // LayerState knows nothing of the list; it asks this hook for the matching entry of a layer. The
  // lambda holds list and doc by reference, so both must outlive the calls below.
  layers.hooks.findNameAttribute = [&](int layer) { return list.FindForLayer(doc, layer); };
  doc.m_Layers[18].SetName("S-BMK", false);
  // Starts from a line type other than the entry's 3, so that the 3 expected below can only come
  // from the match.
  doc.m_nCurLineType = 0;
  layers.SetWriteLayer(-1, 18);
  layers.ApplyWriteLayerAttributes(false, 18);
  EXPECT_EQ(doc.m_nCurColor, 6);
  EXPECT_EQ(doc.m_nCurLineType, 3);
  EXPECT_EQ(doc.m_nCurWidth, 5);
  // Without a match the colour correspondence applies.
  layers.colorMode = 1;
  layers.ApplyWriteLayerAttributes(true, 20);
  EXPECT_EQ(doc.m_nCurColor, 4);
}

// The result is a code: 0 accepts the edit, 1 means the pattern is empty, 2 means that neither
// colour, line type nor width would change anything. One attribute that is set is enough, as line
// type 1 shows at the end.
TEST(LayerNameAttrs, EditDialogRules) {
  LayerNameAttrEdit e;
  e.name = "";
  EXPECT_EQ(CheckLayerNameAttrEdit(e), 1);
  e.name = "A";
  EXPECT_EQ(CheckLayerNameAttrEdit(e), 0);
  e.colour = -1;
  e.lineType = 15;  // no change
  EXPECT_EQ(CheckLayerNameAttrEdit(e), 2);
  e.lineType = 1;
  EXPECT_EQ(CheckLayerNameAttrEdit(e), 0);
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

TEST(LayerNameAttrDialog, AddEditMoveAndClose) {
  LayerNameAttrList list;
  LayerNameAttrDlgModel dlg(list);
  int asked = 0;
  bool answer = false;
  // Stands in for the Yes/No question. It counts its calls, so the test can tell that the question
  // came up for both attempts to add an existing pattern.
  dlg.askReplace = [&] {
    ++asked;
    return answer;
  };
  LayerNameAttrEdit e;
  e.name = "B";
  EXPECT_TRUE(dlg.Add(e));
  e.name = "A";
  e.widthPos = 9;  // width 11
  EXPECT_TRUE(dlg.Add(e));
  // "A" sorts before "B", so it lands at 0 and the selection follows the new entry. The width
  // position left at its default gave "B" the width -1.
  EXPECT_EQ(dlg.selected, 0);
  EXPECT_EQ(list.entries[0].width, 11);
  EXPECT_EQ(list.entries[1].width, -1);
  // The same pattern again: No abandons, Yes replaces.
  e.colour = 9;
  EXPECT_FALSE(dlg.Add(e));
  answer = true;
  EXPECT_TRUE(dlg.Add(e));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(list.entries[0].colour, 9);
  // Renaming onto another entry's pattern merges into it.
  dlg.selected = 1;  // "B"
  e.name = "A";
  e.colour = 4;
  EXPECT_TRUE(dlg.Edit(e));
  ASSERT_EQ(list.Size(), 1);
  EXPECT_EQ(list.entries[0].colour, 4);
  e.name = "C";
  EXPECT_TRUE(dlg.Add(e));
  // The list is now A, C. Moving C up takes the selection along to 0, which is why no further move
  // up is offered.
  dlg.selected = 1;
  dlg.MoveUp();
  EXPECT_EQ(list.entries[0].pattern, "C");
  EXPECT_FALSE(dlg.CanMoveUp());
  // Escape keeps the edits, the count in force stays within the list.
  list.countInForce = 5;
  dlg.Cancel();
  EXPECT_EQ(list.countInForce, 2);
  // The selection must stay valid after the first deletion, because the second call removes the
  // remaining entry without selecting again.
  dlg.Delete();
  dlg.Delete();
  EXPECT_FALSE(dlg.CanEdit());
  // Closing sets the count in force to the length of the list, here 0, so nothing refers to the
  // deleted entries.
  dlg.Close();
  EXPECT_EQ(list.countInForce, 0);
}

}  // namespace
}  // namespace tv
