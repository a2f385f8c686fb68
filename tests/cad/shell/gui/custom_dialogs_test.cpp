// The custom entry dialogs and the custom and launcher list dialogs
// offscreen: the OK rules as tables, OK applies and Cancel changes
// nothing, the folder rules of delete and move, the row texts, the file
// buttons with their save question, and the history length.
#include <gtest/gtest.h>

#include "cad/layers/layer_name_file.h"
#include "platform/mbcs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/res/res.h"
#include "cad/shell/custom/custom_files.h"
#include "cad/shell/custom/custom_items.h"
#include "cad/shell/dialogs/custom_dlg_util.h"
#include "cad/shell/dialogs/custom_item_dlgs.h"
#include "cad/shell/dialogs/custom_list_dlgs.h"
#include "cad/shell/dialogs/param_dlgs.h"
#include "cad/shell/widgets/list_controls.h"
#include "gui_test_util.h"
#include "platform/cp932.h"

namespace tv {
namespace {

using test::FreshFolder;

// Every control carries its decimal id as its object name, and findChild looks through the whole
// tree below the widget. The result is null when no child has both that name and class W, so W
// must be a class the control really has; QWidget is enough where a test reads only the enabled
// state.
template <class W>
W* Ctl(QWidget* d, int id) {
  return d->findChild<W*>(QString::number(id));
}
// QAbstractButton covers push buttons and check boxes alike. In these dialogs id 1 is OK and id 2
// is Cancel. A disabled button ignores click().
void Click(QWidget* d, int id) { Ctl<QAbstractButton>(d, id)->click(); }
// The list dialogs' file and edit buttons are found as actions, not as button widgets, so Click
// cannot reach them.
void Tool(QWidget* d, int id) { d->findChild<QAction*>(QString::number(id))->trigger(); }
bool ToolEnabled(QWidget* d, int id) { return d->findChild<QAction*>(QString::number(id))->isEnabled(); }

class CustomDialogs : public ::testing::Test {
 protected:
  // No widget may be made before the application object is there, so TestApp() comes first. A
  // derived fixture with its own SetUp must call this one before it does its own work.
  void SetUp() override {
    test::TestApp();
    beeps = 0;
  }
  int beeps = 0;
};

// A key of '-' means that the entry has no key. The kind is left at its default, so a test that
// needs a folder marker uses Marker instead.
tagCUSTOMITEM Cmd(const char* name, unsigned command, char key = '-', int shift = 0) {
  tagCUSTOMITEM e;
  e.name = name;
  e.command = command;
  e.key = key;
  e.shift = static_cast<std::uint8_t>(shift);
  return e;
}
// Sets only the name and the kind. The tests write the folder kinds as plain numbers in places:
// -11 is a folder start and -12 its end.
tagCUSTOMITEM Marker(const char* name, int kind) {
  tagCUSTOMITEM e;
  e.name = name;
  e.kind = kind;
  return e;
}
// Puts the nesting into the names, so that one comparison checks both order and folders: a folder
// F holding a reads "F[", "a", "F]".
std::vector<std::string> Names(const std::vector<tagCUSTOMITEM>& v) {
  std::vector<std::string> out;
  for (const auto& e : v) out.push_back(e.name + (e.kind == CUSTOM_KIND_FOLDER ? "[" : e.kind == CUSTOM_KIND_FOLDER_END ? "]" : ""));
  return out;
}

// ---------------------------------------------------------------------------
// Rules

TEST(CustomDlgRules, ComboPositions) {
  // The value -1, which keeps the current setting, has the last position in each box. A layer's
  // position is its value. Line types 15 and 16 share position 15 with -1. Width 0 has no
  // position, and there is a gap after 9: widths 1 to 9 sit at value minus one and 11 to 16 at
  // value minus two, so 9 is at 8 and 11 at 9.
  struct {
    int value, layerIndex, lineIndex, widthIndex;
  } cases[] = {{-1, 16, 15, 15}, {0, 0, 0, -1}, {1, 1, 1, 0}, {9, 9, 9, 8},
               {11, 11, 11, 9}, {14, 14, 14, 12}, {15, 15, 15, 13}, {16, 16, 15, 14}};
  for (const auto& c : cases) {
    EXPECT_EQ(LayerComboIndex(c.value), c.layerIndex) << c.value;
    EXPECT_EQ(LineTypeComboIndex(c.value), c.lineIndex) << c.value;
    EXPECT_EQ(WidthComboIndex(c.value), c.widthIndex) << c.value;
  }
  // The way back is not a full inverse. Line type position 15 reads as -1 although the value 15 is
  // shown there too, and width positions 8 and 9 read as 9 and 11 because of the gap.
  EXPECT_EQ(LayerFromComboIndex(16), -1);
  EXPECT_EQ(LayerFromComboIndex(10), 10);
  EXPECT_EQ(LineTypeFromComboIndex(15), -1);
  EXPECT_EQ(WidthFromComboIndex(-1), 0);  // no selection reads back as width 0
  EXPECT_EQ(WidthFromComboIndex(8), 9);
  EXPECT_EQ(WidthFromComboIndex(9), 11);
  EXPECT_EQ(WidthFromComboIndex(14), 16);
  EXPECT_EQ(WidthFromComboIndex(15), -1);
}

// An empty text is a valid answer and gives '-', the mark for no key, but a typed "-" is refused.
// Letters come back as capitals, so "a" and "Z" give 'A' and 'Z'. The key is compared only for
// accepted texts.
TEST(CustomDlgRules, Keys) {
  struct {
    const char* text;
    bool ok;
    char key;
  } cases[] = {{"", true, '-'}, {"a", true, 'A'}, {"Z", true, 'Z'}, {"7", true, '7'},
               {"-", false, 0}, {"!", false, 0}};
  for (const auto& c : cases) {
    char key = 0;
    EXPECT_EQ(KeyFromText(c.text, key), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(key, c.key) << c.text;
    }
  }
}

TEST(CustomDlgRules, CustomEntryOk) {
  struct Case {
    const char* what;
    const char* name;
    const char* key;
    bool folder;
    int group;
    unsigned command;
    bool keyControls;
    ItemDlgCheck result;
  } cases[] = {
      {"empty name", "", "", false, -1, 32812, true, ItemDlgCheck::Name},
      {"bad key", "a", "#", false, -1, 32812, true, ItemDlgCheck::Key},
      {"command", "a", "k", false, -1, 32812, true, ItemDlgCheck::Ok},
      {"group only", "a", "", false, 3, 0, true, ItemDlgCheck::Ok},
      {"nothing set", "a", "", false, -1, 0, true, ItemDlgCheck::NothingSet},
      {"group without key controls", "a", "", false, 3, 0, false, ItemDlgCheck::NothingSet},
      {"folder with a bad key", "f", "#", true, 5, 32812, true, ItemDlgCheck::Ok},
  };
  // CheckCustomDlg also changes the values it is given: it fills in the key and forces the fields
  // of a folder. That is why each case builds its own copy and the fields are looked at after the
  // call.
  for (const Case& c : cases) {
    CustomDlgValues v;
    v.name = c.name;
    v.keyText = c.key;
    v.shift = true;
    v.folder = c.folder;
    v.group = c.group;
    v.layer = 4;
    v.lineType = 2;
    v.width = 3;
    v.command = c.command;
    v.keyControls = c.keyControls;
    // Layer 4, line type 2 and width 3 stay set only in the two group rows; the other rows get -1.
    // With the key controls off these attributes do not count: the last group row still gives
    // NothingSet, and only a command would let it pass.
    if (std::string(c.what) != "group only" && std::string(c.what) != "group without key controls") {
      v.layer = v.lineType = v.width = -1;
    }
    EXPECT_EQ(CheckCustomDlg(v), c.result) << c.what;
    if (c.folder) {
      // A folder needs only its name: everything else is forced.
      EXPECT_EQ(v.group, CUSTOM_KIND_FOLDER);
      // The folder row comes in with group 5, command 32812, the key text "#" and Shift on. The
      // bad key is not refused because a folder has no key; it ends up as '-', with command 0 and
      // Shift off.
      EXPECT_EQ(v.layer, -1);
      EXPECT_EQ(v.lineType, -1);
      EXPECT_EQ(v.width, -1);
      EXPECT_EQ(v.command, 0u);
      EXPECT_EQ(v.key, '-');
      EXPECT_FALSE(v.shift);
    }
  }
  // These values have no key text and leave the attributes at their defaults, so the command alone
  // makes the entry valid.
  CustomDlgValues v;
  v.name = "a";
  v.command = 1;
  v.shift = true;
  ASSERT_EQ(CheckCustomDlg(v), ItemDlgCheck::Ok);
  EXPECT_FALSE(v.shift);  // no key, no Shift
}

TEST(CustomDlgRules, LauncherEntryOk) {
  LauncherDlgSystem sys;
  // The checks ask these hooks instead of the disk and the system. Two paths exist, and only the
  // .jww one has a link kind; the .zzz file gets -1 and so depends on hasProgram.
  sys.fileExists = [](const std::string& p) { return p == "/x/plan.jww" || p == "/x/odd.zzz"; };
  sys.linkKind = [](const std::string& p) { return p.ends_with(".jww") ? 2 : -1; };
  bool program = false;
  // Captured by reference, so each row can switch the answer after the hook has been set.
  sys.hasProgram = [&program](const std::string&) { return program; };
  struct Case {
    const char* name;
    const char* path;
    const char* key;
    bool folder;
    bool program;
    ItemDlgCheck result;
  } cases[] = {
      {"", "/x/plan.jww", "", false, true, ItemDlgCheck::Name},
      {"a", "www.example.com", "", false, true, ItemDlgCheck::Path},
      {"a", "http://www.example.com", "", false, false, ItemDlgCheck::Ok},
      {"a", "HTTPS://Example.com", "", false, false, ItemDlgCheck::Ok},
      {"a", "ftp://host/f", "1", false, false, ItemDlgCheck::Ok},
      {"a", "/x/plan.jww", "$", false, true, ItemDlgCheck::Key},
      {"a", "/x/odd.zzz", "", false, false, ItemDlgCheck::NoProgram},
      {"a", "/x/odd.zzz", "", false, true, ItemDlgCheck::Ok},
      {"f", "", "", true, false, ItemDlgCheck::Ok},
  };
  // The .zzz file passes only when a program is found for it. Web and ftp addresses pass without
  // one, and the case of the scheme does not matter. A host name without a scheme is neither a
  // file nor an address and gives Path.
  for (const Case& c : cases) {
    LauncherDlgValues v;
    v.name = c.name;
    v.path = c.path;
    v.keyText = c.key;
    v.folder = c.folder;
    v.layer = 2;
    program = c.program;
    EXPECT_EQ(CheckLauncherDlg(v, sys), c.result) << c.name << " " << c.path;
    // A folder passes with an empty path, and the layer 2 set above is thrown away.
    if (c.folder) {
      EXPECT_EQ(v.group, CUSTOM_KIND_FOLDER);
      EXPECT_EQ(v.layer, -1);
    }
  }
}

TEST(CustomDlgRules, UrlMenuNamesAndFilters) {
  EXPECT_EQ(UrlMenuAppendText(1027), "http://www.");
  EXPECT_EQ(UrlMenuAppendText(1032), ".jp");
  // With true the extension is cut off, with false the file name is kept whole.
  EXPECT_EQ(NameFromPath("/a/b/plan.jww", true), "plan");
  EXPECT_EQ(NameFromPath("/a/b/plan.xyz", false), "plan.xyz");
  // 18 bytes at most, never half a double-byte character.
  const std::string kanji = cw::Utf8ToCp932("あいうえおかきくけこ");  // 20 bytes
  // Each kana takes two bytes, so 18 bytes hold nine of them. With "A" in front, byte 18 would be
  // the first half of the ninth kana, so the cut falls back to 17 bytes: "A" and eight kana.
  EXPECT_EQ(CutEntryName(kanji), kanji.substr(0, 18));
  EXPECT_EQ(CutEntryName("A" + kanji), "A" + kanji.substr(0, 16));
  // The input is a list of name and pattern pairs split by "|". A name that already shows its
  // pattern stays as it is, the other gets the pattern added, and "*.*" becomes "*", which also
  // matches names without a dot.
  EXPECT_EQ(QtFilterFromList("カスタム ファイル (*.cst)|*.cst|すべてのファイル|*.*||"),
            QStringLiteral("カスタム ファイル (*.cst);;すべてのファイル (*)"));
}

// ---------------------------------------------------------------------------
// Folder rules and rows

TEST(CustomListRules, DeleteMatchesNestedFolders) {
  // Rows: 0 starts F, 1 is a, 2 starts G, 3 is b, 4 ends G, 5 ends F, 6 is c. G lies inside F, so
  // a search for the nearest end marker would pair F with row 4.
  const std::vector<tagCUSTOMITEM> start = {Marker("F", -11), Cmd("a", 1), Marker("G", -11),
                                            Cmd("b", 1),     Marker("G", -12), Marker("F", -12),
                                            Cmd("c", 1)};
  struct Case {
    int row;
    std::vector<std::string> after;
    int selected;
  } cases[] = {
      {0, {"a", "G[", "b", "G]", "c"}, 0},  // the outer end goes, not the inner one
      {5, {"a", "G[", "b", "G]", "c"}, 4},
      {2, {"F[", "a", "b", "F]", "c"}, 2},
      {6, {"F[", "a", "G[", "b", "G]", "F]"}, 5},
  };
  // Deleting either marker removes both and leaves the contents in place. The result is the row to
  // select next. Row 5 takes row 0 with it, so c, which followed, moves from 6 to 4 and is
  // selected. Deleting the last row, 6, selects the new last row, 5.
  for (const Case& c : cases) {
    auto v = start;
    EXPECT_EQ(DeleteListEntry(v, c.row), c.selected) << c.row;
    EXPECT_EQ(Names(v), c.after) << c.row;
  }
  // -1 means that nothing is left to select.
  std::vector<tagCUSTOMITEM> one = {Cmd("x", 1)};
  EXPECT_EQ(DeleteListEntry(one, 0), -1);
}

TEST(CustomListRules, InsertAndMove) {
  // Without a selection the new entry goes to the end: -1 with 3 rows gives row 3.
  EXPECT_EQ(InsertRowAfter(-1, 3), 3);
  EXPECT_EQ(InsertRowAfter(2, 3), 3);  // last row: appended
  EXPECT_EQ(InsertRowAfter(0, 3), 1);  // first row: becomes the second
  std::vector<tagCUSTOMITEM> v = {Cmd("a", 1), Marker("F", -11), Cmd("b", 1), Marker("F", -12)};
  EXPECT_FALSE(CanMoveEntry(v, 1, true));  // folder markers stay
  // The last argument is true for up, and the first row has nothing above it.
  EXPECT_FALSE(CanMoveEntry(v, 0, true));
  // A move swaps the entry with its neighbour. Nothing in an entry names its folder; it belongs to
  // one only by standing between the markers, so swapping a with the start marker is what puts it
  // inside F.
  EXPECT_EQ(MoveListEntry(v, 0, false), 1);  // down past the folder start: inside it
  EXPECT_EQ(Names(v), (std::vector<std::string>{"F[", "a", "b", "F]"}));
  // The markers now stand at rows 0 and 3, and each finds the other.
  EXPECT_EQ(FolderEndFor(v, 0), 3);
  EXPECT_EQ(FolderStartFor(v, 3), 0);
}

TEST(CustomListRules, RowTexts) {
  // Group and layer are shown as one hexadecimal digit, so 10 gives "A" and 15 gives "F". The
  // group stands in brackets, and a part that is -1 is left out.
  struct {
    int group, layer;
    const char* text;
  } layers[] = {{-1, -1, ""}, {-1, 10, "A"}, {3, -1, "[3]"}, {15, 2, "[F] 2"}};
  for (const auto& c : layers)
    EXPECT_EQ(EntryLayerText(c.group, c.layer), QString::fromUtf8(c.text));
  // Angle brackets show a key used with Shift, round ones a key without it. The '-' key adds
  // nothing to the name.
  EXPECT_EQ(EntryNameText("n", 'K', 1), QStringLiteral("n<K>"));
  EXPECT_EQ(EntryNameText("n", 'K', 0), QStringLiteral("n(K)"));
  EXPECT_EQ(EntryNameText("n", '-', 0), QStringLiteral("n"));

  tagCUSTOMITEM e = Cmd("rect", 32812, 'R', 0);
  e.param = "1,2";
  e.colour = 2;
  e.lineType = 1;
  e.width = 3;
  EntryRow r = CustomRow(e);
  // The icon follows from what the entry holds: 3 for a command with parameters, 4 for a command
  // without them, 5 for no command. Parameters are emptied before the command below, so that each
  // step changes one thing.
  EXPECT_EQ(r.image, 3);
  EXPECT_EQ(r.texts[0], QStringLiteral("rect(R)"));
  EXPECT_EQ(r.texts[1], QStringLiteral("長方形"));
  // The colour column shows the number from the colour table, not the index 2 that the entry
  // stores. Line type and width texts are CP932 and are converted before they go into a QString.
  EXPECT_EQ(r.texts[3], QString::number(g_ColorTable[2]));
  EXPECT_EQ(r.texts[4], QString::fromStdString(cw::Cp932ToUtf8(AttrLineTypeName(1))));
  EXPECT_EQ(r.texts[5], QString::fromStdString(cw::Cp932ToUtf8(WidthText(3))));
  e.param.clear();
  EXPECT_EQ(CustomRow(e).image, 4);
  e.command = 0;
  EXPECT_EQ(CustomRow(e).image, 5);
  tagCUSTOMITEM view = Marker("v", CUSTOM_KIND_VIEW_LAYERS);
  r = CustomRow(view);
  // A view entry has no command, so the command column shows a fixed text for its kind and the
  // layer column stays empty.
  EXPECT_EQ(r.image, 6);
  EXPECT_EQ(r.texts[1], QStringLiteral("<表示レイヤ>"));
  EXPECT_TRUE(r.texts[2].isEmpty());
  EXPECT_EQ(CustomRow(Marker("F", -11)).image, 0);
  EXPECT_EQ(CustomRow(Marker("F", -12)).image, 2);

  tagLAUNCHITEM l;
  l.name = "plan";
  l.text = "/a/b/plan.jww";
  l.linkKind = 2;
  r = LauncherRow(l);
  // The launcher list shows only the last part of the path. A link kind of -1 takes the last image
  // of the set.
  EXPECT_EQ(r.image, 9);
  EXPECT_EQ(r.texts[1], QStringLiteral("plan.jww"));
  l.linkKind = -1;
  EXPECT_EQ(LauncherRow(l).image, kCustomImageCount - 1);
  EXPECT_EQ(ListFileNames("a.cst", "b.cst"), QStringLiteral("a.cst + b.cst"));
  EXPECT_EQ(ListFileNames("a.cst", ""), QStringLiteral("a.cst"));
}

// ---------------------------------------------------------------------------
// Item dialogs

TEST_F(CustomDialogs, CustomEntryOkAppliesAndCancelKeeps) {
  tagCUSTOMITEM e = Cmd("rect", 32812);
  e.param = "1,2,3";
  // The Cancel pass runs first, so the OK pass begins with the same untouched entry.
  const tagCUSTOMITEM before = e;
  for (const bool ok : {false, true}) {
    // RunCustomItemDialog returns only after its dialog has closed, so the work on the controls is
    // queued beforehand and runs in the dialog's own event loop. Queued after the call, it would
    // come too late and the dialog would wait for ever. The ASSERT leaves only this lambda, not
    // the test.
    QTimer::singleShot(0, [ok] {
      QWidget* d = QApplication::activeModalWidget();
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(Ctl<QComboBox>(d, 1491)->currentText(), QStringLiteral("長方形"));
      EXPECT_EQ(Ctl<QLineEdit>(d, 1572)->text(), QStringLiteral("1,2,3"));
      // 1521 is the folder check box. It is greyed for this call, so the command entry cannot be
      // turned into a folder.
      EXPECT_FALSE(Ctl<QWidget>(d, 1521)->isEnabled());
      Ctl<QLineEdit>(d, 1393)->setText(QStringLiteral("四角"));
      Ctl<QComboBox>(d, 1354)->setEditText(QStringLiteral("q"));
      Ctl<QComboBox>(d, 1485)->setCurrentIndex(5);
      Ctl<QComboBox>(d, 1218)->setCurrentIndex(9);
      Click(d, ok ? 1 : 2);
    });
    EXPECT_EQ(RunCustomItemDialog(nullptr, &e, true), ok);
    if (!ok) {
      EXPECT_EQ(e, before);
    }
  }
  // The name is stored as CP932 and the key as a capital. Group position 5 is stored in kind,
  // which holds the group for an entry that is no marker. Width position 9 is stored as 11 because
  // the box has no width 10.
  EXPECT_EQ(e.name, cw::Utf8ToCp932("四角"));
  EXPECT_EQ(e.key, 'Q');
  EXPECT_EQ(e.kind, 5);
  EXPECT_EQ(e.width, 11);
  EXPECT_EQ(e.command, 32812u);
  EXPECT_EQ(e.param, "1,2,3");
}

TEST_F(CustomDialogs, CommandChoiceAndRefusals) {
  CAddCustomDlg dlg;
  dlg.refuseBeep = [this] { ++beeps; };
  dlg.m_strName = QStringLiteral("x");
  dlg.m_nCommand = 32812;
  dlg.m_strParam = QStringLiteral("9");
  // Reports a holder only for A without Shift, so the label has to be worked out again when either
  // the key or the Shift box changes.
  dlg.keyHolder = [](char key, bool shift) {
    return key == 'A' && !shift ? QStringLiteral("holder") : QString();
  };
  std::uint32_t next = 32812;
  // Stands in for the command chooser. It reads next by reference, so the test decides before each
  // choice which command comes back.
  dlg.chooseCommand = [&next](std::uint32_t& id, QString& text) {
    id = next;
    text = QStringLiteral("cmd%1").arg(next);
    return true;
  };
  dlg.show();
  // The same command again keeps the parameter text; another empties it.
  dlg.OnCommandChoice(1);
  EXPECT_EQ(Ctl<QLineEdit>(&dlg, 1572)->text(), QStringLiteral("9"));
  next = 32836;
  dlg.OnCommandChoice(1);
  EXPECT_EQ(dlg.m_nCommand, 32836u);
  EXPECT_TRUE(Ctl<QLineEdit>(&dlg, 1572)->text().isEmpty());
  // The command box has two fixed rows: 0 drops the command and 1 opens the chooser. The chosen
  // command is shown as a third row at index 2, which is why the count falls back to 2 once the
  // command is dropped.
  EXPECT_EQ(Ctl<QComboBox>(&dlg, 1491)->currentIndex(), 2);
  // "(なし)" drops the command; with everything on keep OK is refused.
  dlg.OnCommandChoice(0);
  EXPECT_EQ(dlg.m_nCommand, 0u);
  EXPECT_EQ(Ctl<QComboBox>(&dlg, 1491)->count(), 2);
  // With no command, group, layer, line type or width there is nothing to store. The refusal beeps
  // and leaves the dialog open, so the test can go on with the same dialog.
  Click(&dlg, 1);
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(dlg.isVisible());
  // The key's holder shows beside the key.
  Ctl<QComboBox>(&dlg, 1354)->setEditText(QStringLiteral("A"));
  EXPECT_EQ(Ctl<QLabel>(&dlg, 1280)->text(), QStringLiteral("holder"));
  // Turning Shift on asks keyHolder for Shift + A, which nobody holds, so the label empties.
  Ctl<QCheckBox>(&dlg, 1324)->click();
  EXPECT_TRUE(Ctl<QLabel>(&dlg, 1280)->text().isEmpty());
  // A layer group is enough without a command.
  Ctl<QComboBox>(&dlg, 1485)->setCurrentIndex(2);
  Click(&dlg, 1);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_nGroup, 2);
  EXPECT_EQ(dlg.m_cKey, 'A');
  EXPECT_TRUE(dlg.m_bShift);
}

TEST_F(CustomDialogs, ColourNearTheRightEdgeKeeps) {
  CAddCustomDlg dlg;
  dlg.m_nColor = 5;
  int picked = 0;
  dlg.pickColor = [&picked](int& index) {
    ++picked;
    index = 9;
    return true;
  };
  dlg.show();
  // True stands for a click near the right edge of the button: the colour goes to -1 and the
  // picker is not called. False asks the picker, and its index is taken over.
  dlg.OnColorButton(true);
  EXPECT_EQ(dlg.m_nColor, -1);
  EXPECT_EQ(picked, 0);
  dlg.OnColorButton(false);
  EXPECT_EQ(dlg.m_nColor, 9);
  EXPECT_EQ(picked, 1);
}

TEST_F(CustomDialogs, FolderCheckDisablesTheAttributes) {
  CAddCustomDlg dlg;
  dlg.show();
  Ctl<QCheckBox>(&dlg, 1521)->click();
  // These are the group, layer, colour, line type, width and command controls. A folder has none
  // of these, so after the click only a name is needed for OK.
  for (int id : {1485, 1481, 1278, 1229, 1218, 1491}) EXPECT_FALSE(Ctl<QWidget>(&dlg, id)->isEnabled()) << id;
  Ctl<QLineEdit>(&dlg, 1393)->setText(QStringLiteral("F"));
  Click(&dlg, 1);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_nGroup, CUSTOM_KIND_FOLDER);
}

TEST_F(CustomDialogs, ViewNameAndLauncherEntry) {
  CViewNameDlg v;
  v.refuseBeep = [this] { ++beeps; };
  v.keyHolder = [](char, bool) { return QString(); };
  v.show();
  // The key is the only thing this dialog refuses: "%" beeps and keeps it open, while "b" is taken
  // as 'B'.
  Ctl<QComboBox>(&v, 1354)->setEditText(QStringLiteral("%"));
  Click(&v, 1);
  EXPECT_EQ(beeps, 1);
  Ctl<QComboBox>(&v, 1354)->setEditText(QStringLiteral("b"));
  Click(&v, 1);  // an empty name passes: the caller ignores it
  EXPECT_EQ(v.result(), QDialog::Accepted);
  EXPECT_EQ(v.m_cKey, 'B');

  CAddFigureDlg f;
  f.refuseBeep = [this] { ++beeps; };
  f.keyHolder = [](char, bool) { return QString(); };
  // No path counts as an existing file here, so only a full address can satisfy the path check.
  f.system.fileExists = [](const std::string&) { return false; };
  f.system.linkKind = [](const std::string&) { return 0; };
  f.show();
  Ctl<QLineEdit>(&f, 1393)->setText(QStringLiteral("web"));
  Ctl<QLineEdit>(&f, 1484)->setText(QStringLiteral("example.com"));
  Click(&f, 1);
  // The counter is shared with the dialog above, so 2 is the first refusal of this one.
  EXPECT_EQ(beeps, 2);  // neither a file nor an address
  Ctl<QLineEdit>(&f, 1484)->clear();
  // The menu text goes into the emptied field and leaves the cursor behind it, so the insert that
  // follows completes the address.
  f.OnUrlMenu(1027);
  Ctl<QLineEdit>(&f, 1484)->insert(QStringLiteral("example.com"));
  EXPECT_EQ(Ctl<QLineEdit>(&f, 1484)->text(), QStringLiteral("http://www.example.com"));
  Click(&f, 1);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(f.m_strPath, QStringLiteral("http://www.example.com"));
}

TEST_F(CustomDialogs, HistoryLengthZeroListsNothingNextTime) {
  CustomLists lists;
  lists.historyMax = 3;
  // Adds commands 32812, 32813 and 32814 in that order, so the newest, 32814, must be in row 0.
  for (int i = 0; i < 3; ++i) lists.AddHistoryItem(Cmd("", 32812 + static_cast<unsigned>(i)));
  {
    CHistoryDlg dlg(lists);
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 3);
    // Newest first; an entry without a name shows its command's menu text.
    const std::string_view newest = CmdMenuText(32814);
    EXPECT_EQ(dlg.List()->topLevelItem(0)->text(0),
              QString::fromUtf8(newest.data(), static_cast<qsizetype>(newest.size())));
    Ctl<QSpinBox>(&dlg, 1233)->setValue(0);
    dlg.List()->setCurrentItem(dlg.List()->topLevelItem(1));
    dlg.accept();
    EXPECT_EQ(dlg.m_nSelected, 1);
    // The dialog only hands out the new length; its caller stores it. The history is emptied when
    // the next dialog is built with a limit of 0.
    lists.historyMax = dlg.m_nLength;
  }
  CHistoryDlg again(lists);
  EXPECT_EQ(again.List()->topLevelItemCount(), 0);
  EXPECT_TRUE(lists.history.empty());
}

// ---------------------------------------------------------------------------
// List dialogs

class CustomListDialogs : public CustomDialogs {
 protected:
  // The base SetUp goes first. Each test then has its own folder, so that set files do not mix.
  void SetUp() override {
    CustomDialogs::SetUp();
    dir = FreshFolder("custom-lists");
  }
  // A set file of the given entries.
  QString SetFile(const char* name, const std::vector<tagCUSTOMITEM>& v) {
    const auto p = dir / name;
    // EXPECT is used because ASSERT returns without a value, which a function returning a QString
    // does not allow.
    EXPECT_TRUE(WriteCustomFile(v, p));
    return QString::fromStdString(p.string());
  }
  // Call this before the dialog does any work: it replaces the message box, which would wait for a
  // user, and the recent list. Messages are counted and added files are kept in recent.
  void Quiet(CEntryListDlg& d) {
    d.showMessage = [this](const QString&) { ++messages; };
    d.recentFiles = [] { return QStringList(); };
    d.addRecent = [this](const QString& p) { recent << p; };
  }
  std::filesystem::path dir;
  int messages = 0;
  QStringList recent;
};

TEST_F(CustomListDialogs, AddPlacesAfterTheSelectionAndFoldersGetTheirEnd) {
  CustomLists lists;
  lists.custom = {Cmd("a", 32812), Cmd("b", 32836, 'K')};
  CCustomDlg dlg(lists, nullptr);
  Quiet(dlg);
  tagCUSTOMITEM next = Cmd("n", 32799, 'K');
  dlg.runItemDialog = [&next](tagCUSTOMITEM& e, bool folderEnabled) {
    EXPECT_TRUE(folderEnabled);
    e = next;
    return true;
  };
  EXPECT_EQ(dlg.m_nSelected, 0);
  Tool(&dlg, 1348);  // first row selected: becomes the second row
  EXPECT_EQ(Names(lists.custom), (std::vector<std::string>{"a", "n", "b"}));
  // A key with its Shift state belongs to one entry at a time. Giving K to the new entry sets b
  // back to '-'.
  EXPECT_EQ(lists.custom[2].key, '-');  // the key moved to the new entry
  EXPECT_TRUE(dlg.m_bModified);
  EXPECT_TRUE(dlg.m_bChanged);
  dlg.List()->setCurrentItem(dlg.List()->topLevelItem(2));
  // The hook returns only the start marker. The dialog adds the end itself and selects the start,
  // row 3 of now five.
  next = Marker("F", CUSTOM_KIND_FOLDER);
  Tool(&dlg, 1348);  // last row selected: appended, with its end
  EXPECT_EQ(Names(lists.custom), (std::vector<std::string>{"a", "n", "b", "F[", "F]"}));
  EXPECT_EQ(dlg.m_nSelected, 3);
  EXPECT_FALSE(ToolEnabled(&dlg, 1349));  // folder markers do not move
  EXPECT_FALSE(ToolEnabled(&dlg, 1350));
  // Down past the folder start puts the entry inside.
  dlg.List()->setCurrentItem(dlg.List()->topLevelItem(2));
  Tool(&dlg, 1350);
  EXPECT_EQ(Names(lists.custom), (std::vector<std::string>{"a", "n", "F[", "b", "F]"}));
  // Deleting everything disables edit, delete and the moves.
  for (int i = 0; i < 4; ++i) Tool(&dlg, 1250);
  EXPECT_TRUE(lists.custom.empty());
  for (int id : {1249, 1250, 1349, 1350}) EXPECT_FALSE(ToolEnabled(&dlg, id)) << id;
}

TEST_F(CustomListDialogs, EditRenamesAndKeepsOrDropsTheParameters) {
  CustomLists lists;
  tagCUSTOMITEM e = Cmd("a", 32812);
  e.param = "1";
  // The last entry holds Shift + Z. The edit below gives the same key to the first entry, so the
  // last one has to lose it.
  lists.custom = {e, Marker("F", -11), Marker("F", -12), Cmd("k", 1, 'Z', 1)};
  CCustomDlg dlg(lists, nullptr);
  Quiet(dlg);
  bool dropParam = false;
  dlg.runItemDialog = [&dropParam](tagCUSTOMITEM& d, bool folderEnabled) {
    // Adding lets the user choose a folder, but editing does not, since an existing entry cannot
    // become a folder without a matching end marker.
    EXPECT_FALSE(folderEnabled);
    d.name = "b";
    d.key = 'Z';
    d.shift = 1;
    if (dropParam) d.param.clear();
    return true;
  };
  Tool(&dlg, 1249);
  EXPECT_EQ(lists.custom[0].name, "b");
  EXPECT_EQ(lists.custom[0].param, "1");
  EXPECT_EQ(lists.custom[3].key, '-');  // Z with Shift moved
  // The first edit left the parameters alone and they stayed. When the item dialog hands them back
  // empty, the entry takes that over too.
  dropParam = true;
  Tool(&dlg, 1249);
  EXPECT_TRUE(lists.custom[0].param.empty());
  // Folder markers are edited through this hook, which offers only the name, and not through
  // runItemDialog.
  dlg.runFolderNameDialog = [](std::string& name) {
    name = "G";
    return true;
  };
  dlg.List()->setCurrentItem(dlg.List()->topLevelItem(1));
  Tool(&dlg, 1249);  // start and end are renamed separately
  EXPECT_EQ(lists.custom[1].name, "G");
  EXPECT_EQ(lists.custom[2].name, "F");
}

TEST_F(CustomListDialogs, OpenSaveLinkAndQuerySave) {
  const QString a = SetFile("a.cst", {Cmd("a1", 32812), Cmd("a2", 32836)});
  const QString b = SetFile("b.cst", {Cmd("b1", 32799)});
  CustomLists lists;
  CCustomDlg dlg(lists, nullptr);
  Quiet(dlg);
  // One variable answers both file choosers, so the test sets it before each button.
  QString answer = a;
  dlg.openFileName = [&answer](const QString&) { return answer; };
  dlg.saveFileName = [&answer](const QString&) { return answer; };
  int asked = 0;
  int reply = QMessageBox::Cancel;
  // Counts the save questions. The reply is Cancel, so an unexpected question would also stop the
  // action being tested.
  dlg.askSaveAs = [&] {
    ++asked;
    return reply;
  };
  // Link b, then open b as the main file: the linked list empties first.
  answer = b;
  Tool(&dlg, 1624);
  EXPECT_EQ(lists.linkedCustom.size(), 1u);
  // File b is linked at this point. Emptying the linked list first keeps the entries of one file
  // from standing in both lists.
  Tool(&dlg, 1285);
  EXPECT_TRUE(lists.linkedCustom.empty());
  EXPECT_EQ(Names(lists.custom), (std::vector<std::string>{"b1"}));
  // A list just read from its file has nothing to save. Adding from another file does change it,
  // as the add-open step below shows.
  EXPECT_FALSE(dlg.m_bModified);
  // Linking the main file again does nothing.
  dlg.m_bChanged = false;
  EXPECT_FALSE(dlg.LinkSetFile(b));
  EXPECT_FALSE(dlg.m_bChanged);
  // Link a: the field shows both names.
  answer = a;
  Tool(&dlg, 1624);
  EXPECT_EQ(Ctl<QLineEdit>(&dlg, 1484)->text(), b + QStringLiteral(" + ") + a);
  Tool(&dlg, 1625);
  EXPECT_TRUE(lists.linkedCustom.empty());
  EXPECT_EQ(Ctl<QLineEdit>(&dlg, 1484)->text(), b);
  // Add-open appends and marks the list modified; closing saves silently
  // to the current file.
  Tool(&dlg, 1613);
  EXPECT_EQ(Names(lists.custom), (std::vector<std::string>{"b1", "a1", "a2"}));
  EXPECT_TRUE(dlg.m_bModified);
  // File b is the current file, so there is no need to ask where to save. Reading b back into a
  // separate CustomLists shows that the added entries reached the disk.
  dlg.accept();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  CustomLists back;
  ASSERT_TRUE(ReadCustomFile(back, std::filesystem::path(b.toStdString()), 1, true));
  EXPECT_EQ(back.custom, lists.custom);
  EXPECT_TRUE(recent.contains(a));
}

TEST_F(CustomListDialogs, NewAndClosingWithoutAFileAsk) {
  CustomLists lists;
  lists.custom = {Cmd("a", 32812)};
  CCustomDlg dlg(lists, nullptr);
  Quiet(dlg);
  dlg.runItemDialog = [](tagCUSTOMITEM& e, bool) {
    e = Cmd("n", 32799);
    return true;
  };
  // The added entry makes the list modified, which is what brings up the save question. There is
  // no current file, so it cannot be saved silently.
  Tool(&dlg, 1348);
  int asked = 0;
  int reply = QMessageBox::Cancel;
  dlg.askSaveAs = [&] {
    ++asked;
    return reply;
  };
  Tool(&dlg, 1248);  // Cancel: nothing is emptied
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(lists.custom.size(), 2u);
  dlg.accept();  // Cancel keeps the dialog open
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  // Yes without a chosen file fails too.
  reply = QMessageBox::Yes;
  // An empty name means that the file chooser was cancelled. Nothing was saved, so new must not
  // empty the list.
  dlg.saveFileName = [](const QString&) { return QString(); };
  Tool(&dlg, 1248);
  EXPECT_EQ(lists.custom.size(), 2u);
  // Yes with a file saves it; then new empties both lists.
  const QString file = QString::fromStdString((dir / "saved.cst").string());
  dlg.saveFileName = [file](const QString&) { return file; };
  Tool(&dlg, 1248);
  EXPECT_TRUE(lists.custom.empty());
  EXPECT_TRUE(lists.customFile.empty());
  EXPECT_TRUE(std::filesystem::exists(dir / "saved.cst"));
  // No passes without saving.
  Tool(&dlg, 1348);
  reply = QMessageBox::No;
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(CustomListDialogs, RecentDropDownsAndDoubleClick) {
  const QString a = SetFile("r.cst", {Cmd("r1", 32812)});
  CustomLists lists;
  lists.custom = {Marker("F", -11), Cmd("x", 32812), Marker("F", -12)};
  CCustomDlg dlg(lists, nullptr);
  Quiet(dlg);
  // The remembered button decides what the picked file does.
  ASSERT_TRUE(dlg.OnDropDown(1624));
  dlg.OnRecentPicked(a);
  EXPECT_EQ(lists.linkedCustom.size(), 1u);
  ASSERT_TRUE(dlg.OnDropDown(1613));
  dlg.OnRecentPicked(a);
  // Three entries and the one from the file make four, and the list is now modified.
  EXPECT_EQ(lists.custom.size(), 4u);
  // 1285 asks to save the modified list first; Cancel stops it.
  dlg.askSaveAs = [] { return int(QMessageBox::Cancel); };
  // False means that no recent list is to be shown. After No the true result lets the pick go on
  // and replace the unsaved list.
  EXPECT_FALSE(dlg.OnDropDown(1285));
  dlg.askSaveAs = [] { return int(QMessageBox::No); };
  ASSERT_TRUE(dlg.OnDropDown(1285));
  dlg.OnRecentPicked(a);
  EXPECT_EQ(Names(lists.custom), (std::vector<std::string>{"r1"}));
  EXPECT_TRUE(lists.linkedCustom.empty());  // the linked file was opened as main
  // A double-click on an entry chooses it and closes.
  dlg.OnDoubleClick(0);
  EXPECT_EQ(lists.customRunIndex, 0);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(CustomListDialogs, OpeningWithTheLayerNameCheckReadsTheNamFile) {
  // The name file is found by the set file's own name: names.cst goes with names.nam in the same
  // folder.
  const QString set = SetFile("names.cst", {Cmd("a", 32812)});
  {
    CDrawDoc names;
    cw::MbCopyToField(names.m_LayerGroups[1].name, LAYERGROUP_NAME_MAX + 1,
                      cw::Utf8ToCp932("平面"));
    names.m_Layers[17].SetName("WALL-CENTER-LINES", true);
    ASSERT_TRUE(LayerWriteNameFile(dir / "names.nam", names, nullptr));
  }
  CDrawDoc doc;
  doc.m_Layers[5].SetName("OLD", false);
  CustomLists lists;
  // Both passes use the same document, so the pass without the check must come first. The other
  // way round, layer 17 would still have its name from the file when the test expects it empty.
  for (const bool check : {false, true}) {
    lists.sameTime[0] = check;
    CCustomDlg dlg(lists, &doc);
    Quiet(dlg);
    EXPECT_EQ(Ctl<QCheckBox>(&dlg, 1486)->isChecked(), check);
    ASSERT_TRUE(dlg.OpenSetFile(set, true));
    EXPECT_EQ(doc.m_Layers[17].GetName(), check ? "WALL-CENTER-LINES" : "") << check;
    EXPECT_EQ(lists.layerNameFile.empty(), !check);
  }
  EXPECT_EQ(std::string(doc.m_LayerGroups[1].name), cw::Utf8ToCp932("平面"));
  EXPECT_TRUE(doc.m_Layers[5].GetName().empty());  // every name is emptied first
}

TEST_F(CustomListDialogs, LauncherAddFolderAndDoubleClickOnFolders) {
  CustomLists lists;
  // The link kind comes from here and not from the item dialog: the hook below leaves it unset,
  // and the stored entry still gets 1 for its .jww path.
  lists.classify = [](const std::string& t) { return t.ends_with(".jww") ? 1 : -1; };
  CFigureAttrDlg dlg(lists);
  Quiet(dlg);
  EXPECT_EQ(dlg.List()->headerItem()->text(1), QStringLiteral("ファイル"));
  tagLAUNCHITEM next;
  next.name = "F";
  next.kind = CUSTOM_KIND_FOLDER;
  dlg.runItemDialog = [&next](tagLAUNCHITEM& e, bool) {
    e = next;
    return true;
  };
  // The first add puts in the folder start and its end and selects the start. The second entry
  // therefore goes to row 1, inside the folder, and the end moves to row 2.
  Tool(&dlg, 1348);
  next = tagLAUNCHITEM();
  next.name = "plan";
  next.text = "/p/plan.jww";
  Tool(&dlg, 1348);
  ASSERT_EQ(lists.launcher.size(), 3u);
  EXPECT_EQ(lists.launcher[1].name, "plan");
  EXPECT_EQ(lists.launcher[1].linkKind, 1);
  EXPECT_EQ(lists.launcher[2].kind, CUSTOM_KIND_FOLDER_END);
  // A folder cannot be run, so the double-click leaves the index at -1. On the plan entry it
  // stores row 1.
  dlg.OnDoubleClick(0);
  EXPECT_EQ(lists.launcherRunIndex, -1);
  // Saving does not join the recent list for the launcher.
  const QString file = QString::fromStdString((dir / "l.fig").string());
  EXPECT_EQ(dlg.SaveLauncherFile(file), 1);
  EXPECT_TRUE(recent.isEmpty());
  // The missing folder makes the write fail: one message and the result 2, where success gives 1.
  EXPECT_EQ(dlg.SaveLauncherFile(QString::fromStdString((dir / "no/such/l.fig").string())), 2);
  EXPECT_EQ(messages, 1);
  dlg.OnDoubleClick(1);
  EXPECT_EQ(lists.launcherRunIndex, 1);
}

}  // namespace
}  // namespace tv
