// The attribute dialogs offscreen: the colour-and-width table (presets,
// "no colour" strip, ".cwc" files shared with python's configparser, the
// profile rows of 32987), the choice of 33412, the layer-name attribute
// list and its entry dialog (refused OK beeps and keeps the focus; Escape
// keeps the list and its count consistent) and the group name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QTreeWidget>

#include "cad/layers/attr_engine.h"
#include "cad/layers/color_width_file.h"
#include "cad/layers/layer_state.h"
#include "cad/model/draw_doc.h"
#include "cad/model/attr_tables.h"
#include "cad/res/ids/command_ids.h"
#include "cad/shell/dialogs/attr_dlgs.h"
#include "cad/shell/dialogs/param_dlgs.h"
#include "gui_test_util.h"
#include "platform/profile.h"

namespace tv {
namespace {

using test::FreshFolder;
using test::StartApp;

// Looks a control up by its id, kept as the Qt object name, and by its class. The result is null
// when either does not match, and the tests use it unchecked, so the id and the type asked for
// must fit the dialog.
template <class W>
W* Ctl(QWidget* d, int id) {
  return d->findChild<W*>(QString::number(id));
}
// QAbstractButton::click() does nothing on a disabled button, so a test that clicks one sees
// unchanged data and no error.
void Click(QWidget* d, int id) { Ctl<QAbstractButton>(d, id)->click(); }
void Tool(QWidget* d, int id) { d->findChild<QAction*>(QString::number(id))->trigger(); }

ColorWidthDlgRows NoRows() { return ColorWidthRowsForDialog({}); }

TEST(ColorDlg, PresetsColoursAndTheNoColourStrip) {
  test::TestApp();
  std::array<int, 16> basic{};
  // Basic colours 40 to 55 let a row be known by its colour: row 7 must show 47.
  for (int i = 0; i < 16; ++i) basic[static_cast<std::size_t>(i)] = 40 + i;
  ColorWidthDlgRows start = ColorWidthRowsForDialog({});
  CColorDlg dlg(start, basic, 3);
  // 77 lies outside 40 to 55, so a picked colour cannot be mistaken for a basic one.
  int picked = 77;
  dlg.pickColor = [&picked](int& index) {
    index = picked;
    return true;
  };
  // A row's to colour and width are enabled only with a from colour.
  EXPECT_FALSE(Ctl<QWidget>(&dlg, 1696 + 2)->isEnabled());
  dlg.OnColorButton(2, false, false);
  EXPECT_EQ(dlg.Rows().rows[2].from, 77);
  EXPECT_TRUE(Ctl<QWidget>(&dlg, 1696 + 2)->isEnabled());
  EXPECT_TRUE(Ctl<QWidget>(&dlg, 1090 + 2)->isEnabled());
  dlg.OnColorButton(2, false, true);  // the arrow strip: no colour
  EXPECT_EQ(dlg.Rows().rows[2].from, -1);
  EXPECT_FALSE(Ctl<QWidget>(&dlg, 1090 + 2)->isEnabled());

  // Fills the from colours with the basic colours: row 7 gets 40 + 7 = 47, and having a from
  // colour enables its to button.
  Tool(&dlg, 5000);
  EXPECT_EQ(dlg.Rows().rows[7].from, 47);
  EXPECT_TRUE(Ctl<QWidget>(&dlg, 1696 + 7)->isEnabled());
  Tool(&dlg, 5005);
  EXPECT_EQ(Ctl<QComboBox>(&dlg, 1090 + 9)->currentIndex(), 2);
  Tool(&dlg, 5006);
  EXPECT_EQ(Ctl<QComboBox>(&dlg, 1090 + 9)->currentText(), QStringLiteral("×"));
  Ctl<QComboBox>(&dlg, 1090 + 4)->setCurrentIndex(10);  // width 12
  // Clears row 4 again, so its to button goes disabled, while row 0 keeps the 40 that 5000 gave
  // it.
  Tool(&dlg, 5003);
  EXPECT_FALSE(Ctl<QWidget>(&dlg, 1696 + 4)->isEnabled());
  EXPECT_EQ(dlg.Rows().rows[0].from, 40);  // row 0 kept its colour
  dlg.accept();
  // The dialog works with positions in the width list; the conversion turns them back into widths,
  // where -1 means that the row sets none.
  EXPECT_EQ(ColorWidthRowsFromDialog(dlg.Rows())[0].width, -1);
}

TEST(ColorDlg, OpenAndSaveCwcFiles) {
  test::TestApp();
  const auto dir = FreshFolder("attr-cwc");
  const QString file = QString::fromStdString((dir / "t.cwc").string());
  ColorWidthDlgRows rows = NoRows();
  // In the order from colour, to colour, position in the width list.
  rows.rows[1] = {5, 6, 9};
  rows.enabled[1] = true;
  CColorDlg dlg(rows, {}, 1);
  dlg.saveFileName = [&] { return file; };
  Tool(&dlg, 1286);
  // A second dialog starting from empty rows does the reading, so what it shows can have come from
  // the file alone.
  CColorDlg other(NoRows(), {}, 1);
  other.openFileName = [&] { return file; };
  Tool(&other, 1285);
  EXPECT_EQ(other.Rows().rows[1].to, 6);
  // 1091 is 1090 + 1, the width combo of row 1. The position 9 comes back unchanged.
  EXPECT_EQ(Ctl<QComboBox>(&other, 1091)->currentIndex(), 9);
  EXPECT_FALSE(Ctl<QWidget>(&other, 1696)->isEnabled());  // -1 -1 15 disables row 0
  QString message;
  other.showMessage = [&](const QString& m) { message = m; };
  other.openFileName = [&] { return file + QStringLiteral(".missing"); };
  // A failed open must report a message and leave the rows read before as they are.
  Tool(&other, 1285);
  EXPECT_FALSE(message.isEmpty());
  EXPECT_EQ(other.Rows().rows[1].to, 6);
}

// The ".cwc" files are INI files any INI reader takes: python's configparser
// (with '#' not a comment prefix and case kept) reads ours, and we read
// what it writes.
TEST(ColorDlg, CwcFilesSharedWithPythonConfigParser) {
  test::TestApp();
  if (!QFile::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "no /usr/bin/python3";
  const auto dir = FreshFolder("attr-cwc-py");
  const std::string ours = (dir / "ours.cwc").string();
  const std::string theirs = (dir / "theirs.cwc").string();
  ColorWidthDlgRows rows = NoRows();
  // Distinct numbers per row and column: row 10 becomes "10 110 10" and row 15 "15 115 15", the
  // two lines the script prints for #A and #F.
  for (int i = 0; i < 16; ++i) rows.rows[static_cast<std::size_t>(i)] = {i, 100 + i, i % 16};
  ASSERT_TRUE(WriteColorWidthFile(ours, rows, nullptr));
  // The script first prints two rows of our file, then writes a file of its own in which row i is
  // "i+1 -1 15". The keys are one hexadecimal digit after '#', hence '%X'.
  const QString script = QStringLiteral(
      "import configparser, sys\n"
      "c = configparser.ConfigParser(comment_prefixes=(';',), interpolation=None)\n"
      "c.optionxform = str\n"
      "c.read(sys.argv[1])\n"
      "print(c['Color_Wide']['#A'] + '|' + c['Color_Wide']['#F'])\n"
      "w = configparser.ConfigParser(comment_prefixes=(';',), interpolation=None)\n"
      "w.optionxform = str\n"
      "w['Color_Wide'] = {'#%X' % i: '%d %d %d' % (i + 1, -1, 15) for i in range(16)}\n"
      "with open(sys.argv[2], 'w') as f:\n"
      "    w.write(f)\n");
  QProcess py;
  // With -c, python puts "-c" itself in argv[0], so our file is argv[1] and the one it writes
  // argv[2].
  py.start(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral("-c"), script, QString::fromStdString(ours), QString::fromStdString(theirs)});
  // Waits up to 30 seconds; the exit code and both output streams are read after the process has
  // ended.
  ASSERT_TRUE(py.waitForFinished(30000));
  ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
            QStringLiteral("10 110 10|15 115 15"));
  ColorWidthDlgRows back = NoRows();
  ASSERT_TRUE(ReadColorWidthFile(theirs, back, nullptr));
  EXPECT_EQ(back.rows[0].from, 1);
  EXPECT_EQ(back.rows[15].from, 16);
  EXPECT_EQ(back.rows[12].to, -1);
  // The script wrote 15 as the width of each row, and that is the position standing for no width.
  EXPECT_EQ(back.rows[12].width, ATTR_WIDTH_POS_NONE);
}

TEST(LayerAllDlg, ButtonsAndResults) {
  test::TestApp();
  // The colour mode enables 1278 and the names flag enables 1448, so each case switches on the
  // button it clicks. Results 2 and 3 are choices and accept the dialog; 32796 and 33402 are
  // commands to run next and come with a rejected dialog.
  struct Case {
    int colorMode;
    bool names;
    int button;
    int result;
    bool accepted;
  } cases[] = {{2, false, 1278, 2, true},
               {1, true, 1448, 3, true},
               {0, false, 1449, 32796, false},
               {0, false, 1368, 33402, false},
               {0, false, 2, 0, false}};
  for (const Case& c : cases) {
    CLayerAllDlg dlg(QStringLiteral("/x/y/std.lna"), c.colorMode, c.names);
    EXPECT_EQ(Ctl<QLabel>(&dlg, 1027)->text(), QStringLiteral("std.lna"));
    EXPECT_EQ(Ctl<QWidget>(&dlg, 1278)->isEnabled(), c.colorMode != 0);
    EXPECT_EQ(Ctl<QWidget>(&dlg, 1448)->isEnabled(), c.names);
    Click(&dlg, c.button);
    // Result() is the dialog's own answer, result() the accept or reject code of QDialog; the two
    // are checked separately because a rejected dialog can still carry a command.
    EXPECT_EQ(dlg.Result(), c.result) << c.button;
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.button;
  }
  CLayerAllDlg two(QString(), 2, false);
  EXPECT_EQ(Ctl<QLabel>(&two, 1028)->text(), QStringLiteral("ﾚｲﾔｸﾞﾙｰﾌﾟごと色対応"));
}

TEST(LayerAllDlg, ShowsAgainAfterTheLayerSettingsWithTheirMode) {
  test::TestApp();
  CDrawDoc doc;
  CurrentAttrSettings current;
  LayerState layers(doc, current);
  const AttrCommandSettings attrSettings;
  AttributeEngine attrs(doc, layers, attrSettings, current);
  // One run of the choice dialog: the buttons clicked at each showing, and what the caller must
  // then have returned, sent and posted.
  struct Case {
    bool send;  // the host runs commands at once
    std::vector<int> clicks;  // per showing
    int result;
    std::vector<int> sent, posted;
    std::vector<QString> modes;  // label 1028 per showing
  };
  // In the first case 1449 sends 32796, which sets the mode to 2; the dialog comes up again with
  // the mode's label, and 1278 returns 2. In the last case the command is posted instead, so there
  // is one showing and the result is 0.
  const Case cases[] = {
      {true, {1449, 1278}, 2, {32796}, {}, {QString(), QStringLiteral("ﾚｲﾔｸﾞﾙｰﾌﾟごと色対応")}},
      {true, {1368, 2}, 0, {33402}, {}, {QString(), QStringLiteral("ﾚｲﾔｸﾞﾙｰﾌﾟごと色対応")}},
      {false, {1449}, 0, {}, {32796}, {QString()}},
  };
  for (const Case& c : cases) {
    int mode = 0;
    std::size_t shown = 0;
    std::vector<int> sent, posted;
    std::vector<QString> modes;
    AttrDialogHost host;
    host.openDialog = [&posted](int id) { posted.push_back(id); };
    // When sendCommand is left empty, the command goes through openDialog and the choice dialog is
    // not shown again.
    if (c.send)
      host.sendCommand = [&](int id) {
        sent.push_back(id);
        mode = 2;  // the layer settings turned the correspondence on
      };
    host.colorMode = [&mode] { return mode; };
    host.runLayerAllDlg = [&](CLayerAllDlg& dlg) {
      modes.push_back(Ctl<QLabel>(&dlg, 1028)->text());
      // Keeps the click index in range if the dialog comes up more often than planned. ASSERT
      // leaves just this lambda, and it needs a lambda that returns nothing.
      ASSERT_LT(shown, c.clicks.size());
      dlg.OnButton(c.clicks[shown++]);
    };
    // Installed anew in each pass, because the host's hooks refer to the mode, the counter and the
    // vectors of that pass.
    InstallAttributeDialogs(attrs, host, nullptr);
    EXPECT_EQ(attrs.runLayerAttrDialog(0), c.result);
    EXPECT_EQ(sent, c.sent);
    EXPECT_EQ(posted, c.posted);
    EXPECT_EQ(modes, c.modes);
  }
}

class LayerNameDialogs : public ::testing::Test {
 protected:
  void SetUp() override { test::TestApp(); }
  int beeps = 0;
};

TEST_F(LayerNameDialogs, EntryDialogRefusesEmptyNamesAndNoChange) {
  // The second and third cases differ in the colour alone: with -1 and line type item 15 the entry
  // is refused although it has a width position, with colour 3 it is taken.
  struct Case {
    const char* name;
    int colour;
    int lineType;  // item
    bool accepted;
  } cases[] = {{"", 3, 0, false}, {"S-???", -1, 15, false}, {"S-???", 3, 15, true}};
  for (const Case& c : cases) {
    beeps = 0;
    LayerNameAttrEdit e;
    e.colour = c.colour;
    e.widthPos = 2;
    CAddLayerNameDlg dlg(e, {QStringLiteral("壁")});
    dlg.refuseBeep = [this] { ++beeps; };
    dlg.show();
    Ctl<QComboBox>(&dlg, 1542)->setEditText(QString::fromUtf8(c.name));
    Ctl<QComboBox>(&dlg, 1229)->setCurrentIndex(c.lineType);
    Click(&dlg, 1);
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.name;
    EXPECT_EQ(beeps, c.accepted ? 0 : 1) << c.name;
    // The focus is checked for the empty name, where the name field is at fault. The combo or its
    // inner line edit may hold it.
    if (!c.accepted && !*c.name) {
      QWidget* f = dlg.focusWidget();
      QWidget* name = Ctl<QWidget>(&dlg, 1542);
      EXPECT_TRUE(f == name || name->isAncestorOf(f));
    }
    if (c.accepted) {
      EXPECT_EQ(dlg.Edit().lineType, 15);
    }
  }
}

TEST_F(LayerNameDialogs, ListAddEditMoveAndClose) {
  LayerNameAttrList list;
  list.entries = {{"B", 1, 0, 2}, {"D", 2, 1, -1}};
  list.countInForce = 2;
  const auto dir = FreshFolder("attr-lna");
  CLayerNameAttrDlg dlg(list, {});
  QTreeWidget* rows = Ctl<QTreeWidget>(&dlg, 1243);
  ASSERT_EQ(rows->topLevelItemCount(), 2);
  // The second column shows the colour value from the table, not the entry's index 1.
  EXPECT_EQ(rows->topLevelItem(0)->text(1), QString::number(g_ColorTable[1]));
  EXPECT_FALSE(Ctl<QWidget>(&dlg, 1349)->isEnabled());  // row 0: no up
  std::string next = "C";
  // Stands in for the entry dialog. It reads next when called, so the test sets the name before
  // each click on add or edit.
  dlg.runEntryDialog = [&](LayerNameAttrEdit& e) {
    e.name = next;
    e.lineType = 3;
    return true;
  };
  // The new C lands at index 1, between B and D, and becomes the selected row; the edit and the
  // move below act on it.
  Click(&dlg, 1348);
  ASSERT_EQ(rows->topLevelItemCount(), 3);
  EXPECT_EQ(rows->topLevelItem(1)->text(0), QStringLiteral("C"));
  EXPECT_EQ(dlg.Model().selected, 1);
  int asked = 0;
  dlg.askReplace = [&] {
    ++asked;
    return false;
  };
  next = "D";  // the same pattern as another entry: No abandons
  Click(&dlg, 1249);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(list.entries[1].pattern, "C");
  Click(&dlg, 1349);  // up
  EXPECT_EQ(list.entries[0].pattern, "C");
  EXPECT_EQ(dlg.Model().selected, 0);
  // Escape keeps the edits and a consistent count.
  Click(&dlg, 1250);
  // The second removal takes the list from three entries to one.
  Click(&dlg, 1250);
  dlg.reject();
  EXPECT_EQ(list.Size(), 1);
  // The count in force began at 2, but one entry is left; closing by Escape must bring it down, or
  // it would reach past the end of the list.
  EXPECT_LE(list.countInForce, list.Size());

  // "閉じる" with changes and no file asks 773; Yes saves under the name.
  CLayerNameAttrDlg again(list, {});
  again.runEntryDialog = [](LayerNameAttrEdit& e) {
    e.name = "A";
    return true;
  };
  // Adding A changes the list, and this dialog has no file yet, so closing has to ask.
  Click(&again, 1348);
  again.askSaveAs = [] { return int(QMessageBox::Cancel); };
  Click(&again, 1);
  EXPECT_NE(again.result(), QDialog::Accepted);  // cancelled: stays open
  const QString file = QString::fromStdString((dir / "x.lna").string());
  again.askSaveAs = [] { return int(QMessageBox::Yes); };
  again.saveFileName = [&] { return file; };
  Click(&again, 1);
  EXPECT_EQ(again.result(), QDialog::Accepted);
  // Closing with Yes puts both entries in force, the one left from the first dialog and the new A.
  EXPECT_EQ(list.countInForce, 2);
  EXPECT_EQ(Ctl<QLabel>(&again, 1484)->text(), file);
  // Reads the file into a fresh list, so the check covers what was written and not what is still
  // in memory.
  LayerNameAttrList read;
  ASSERT_TRUE(read.Read(file.toStdString(), nullptr));
  ASSERT_EQ(read.Size(), 2);
  EXPECT_EQ(read.entries[0].pattern, "A");
}

TEST(GroupNameDlg, NameAndCount) {
  test::TestApp();
  CGroupNameDlg dlg(QStringLiteral("柱"), 3);
  EXPECT_EQ(Ctl<QLabel>(&dlg, 1027)->text(), QStringLiteral("3 ｸﾞﾙｰﾌﾟ"));
  EXPECT_EQ(Ctl<QLineEdit>(&dlg, 1393)->maxLength(), 256);
  Ctl<QLineEdit>(&dlg, 1393)->setText(QStringLiteral("梁"));
  EXPECT_EQ(dlg.Name(), QStringLiteral("梁"));
}

// 32987 in the running program: the table comes from the profile (width
// indexes), the dialog shows list positions, OK writes the rows back and
// Cancel leaves them.
TEST(AttrCommands, ColourAndWidthTableThroughTheProfile) {
  auto app = StartApp(FreshFolder("attr-32987"));
  // Row 3 goes from colour 3 to 4 with width index 12. The profile holds width indexes, the dialog
  // list positions.
  app->Profile().WriteString("Displays", "Color_Wide#3", "3 4 12");
  // Cancel runs first: once OK had written row 0, an empty entry could no longer show that Cancel
  // writes nothing.
  for (bool ok : {false, true}) {
    // Send does not return while the modal dialog is open, so the clicks are queued beforehand and
    // run in the dialog's own event loop.
    QTimer::singleShot(0, [ok] {
      QWidget* d = QApplication::activeModalWidget();
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(Ctl<QComboBox>(d, 1093)->currentIndex(), AttrWidthListPos(12));
      Ctl<QComboBox>(d, 1090)->setCurrentIndex(4);
      Click(d, ok ? 1 : 2);
    });
    EXPECT_TRUE(app->Router().Send(ID_CHANGE_COLOR_AND_WIDTH));
    // List position 4, chosen for row 0, is stored as width index 5. Writing the position
    // unconverted would give "0 0 4".
    EXPECT_EQ(app->Profile().GetString("Displays", "Color_Wide#0"), ok ? "0 0 5" : "");
    // Row 3 was not touched, so its index 12 must survive the way to a list position and back.
    EXPECT_EQ(app->Profile().GetString("Displays", "Color_Wide#3"), "3 4 12");
  }
}

}  // namespace
}  // namespace tv
