// The layer dialogs offscreen: the name and scale dialogs (OK applies,
// Cancel changes nothing, a bad scale beeps and stays), the layer dialog's
// list actions and deferred header actions, the 17 x 17 layer list (hit
// test, aspects, "全て可", painting) and the move and delete loops over a
// headless session with scripted dialogs and message boxes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstring>

#include "cad/engine/current_attr_settings.h"
#include "cad/layers/layer_ops.h"
#include "cad/layers/layer_state.h"
#include "cad/model/draw_doc.h"
#include "cad/shell/dialogs/layer_copy_dlgs.h"
#include "cad/shell/dialogs/layer_dlgs.h"
#include "cad/shell/dialogs/layer_list_dlg.h"
#include "gui_test_util.h"
#include "platform/cp932.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv {
namespace {

// Each test drives a dialog through its own click, header or accept handlers and then reads the
// document's groups and layers as well as the dialog's lists. Modal dialogs run through RunWith,
// which answers from inside their loop, while the layer dialog and layer list tests call the
// handlers directly. The move and delete tests replace the dialogs with callbacks in a services
// struct and check what the loop hands them on each turn. A layer number is one byte, the group in
// the high four bits and the layer in the low four, so 0x21 is layer 1 of group 2. Names in the
// document are CP932 bytes, which is why expected Japanese text is converted first.
std::string Cp(const char* utf8) { return cw::Utf8ToCp932(utf8); }

template <class W>
W* Ctl(QWidget* d, int id) {
  // Controls carry their decimal id as object name. The result is null when no child has both that
  // name and the type W, so an id passed here must exist before the pointer is used.
  return d->findChild<W*>(QString::number(id));
}

// Runs a modal dialog and answers it from inside its event loop.
template <class D, class F>
int RunWith(D& dlg, F answer) {
  // Queued before DoModal, the call fires once the dialog's own event loop runs. The answer has to
  // close the dialog, otherwise DoModal does not return. Capturing by reference is sound because
  // DoModal blocks this frame meanwhile.
  QTimer::singleShot(0, &dlg, [&] { answer(); });
  return dlg.DoModal();
}

TEST(LayerGroupAndLayerNameDlgs, OkAppliesCutNamesCancelKeeps) {
  test::TestApp();
  {
    CClassNameDlg dlg;
    dlg.m_strName = "old";
    RunWith(dlg, [&] {
      dlg.NameEdit()->setText(QStringLiteral("１２３４５６７８９"));  // 18 bytes
      dlg.accept();
    });
    // Eight of the nine digits stay, at two bytes each 16 bytes of the 18 typed.
    EXPECT_EQ(dlg.m_strName, Cp("１２３４５６７８"));
  }
  {
    CClassNameDlg dlg;
    dlg.m_strName = "old";
    RunWith(dlg, [&] {
      dlg.NameEdit()->setText(QStringLiteral("new"));
      dlg.reject();
    });
    EXPECT_EQ(dlg.m_strName, "old");
  }
  {
    CLayerNameDlg dlg;
    RunWith(dlg, [&] {
      dlg.NameEdit()->setText(QStringLiteral("1234567あ"));  // the 8th byte leads a character
      dlg.LongEdit()->setText(QStringLiteral("長い名前"));
      dlg.accept();
    });
    // Seven digits and one two-byte character make 9 bytes. A cut after byte 8 would leave half a
    // character, so the whole character goes and 7 bytes remain.
    EXPECT_EQ(dlg.m_strName, "1234567");
    EXPECT_EQ(dlg.m_strLongName, Cp("長い名前"));
  }
}

TEST(LayerScaleDialog, EnlargementsAndRefusedTexts) {
  test::TestApp();
  // A scale is stored as the denominator of 1:n, so a value below 1 is an enlargement: 0.5 means
  // 1:0.5 and is written as X2.
  EXPECT_EQ(LayerScaleText(0.5), QStringLiteral("X2"));
  EXPECT_EQ(LayerScaleText(50), QStringLiteral("1:50"));
  QString text;
  bool enlarge = false;
  // Towards the dialog the value is split into a number and a flag: 0.5 becomes 1 / 0.5 = 2 with
  // the enlargement flag set.
  LayerScaleToDialog(0.5, &text, &enlarge);
  EXPECT_EQ(text, QStringLiteral("2"));
  EXPECT_TRUE(enlarge);
  double v = 0;
  // Refused are an empty text, zero, a negative number, letters, a number that is too large and a
  // number followed by other characters.
  for (const char* bad : {"", "0", "-5", "abc", "1e16", "5x"})
    EXPECT_FALSE(LayerScaleFromDialog(QString::fromLatin1(bad), false, &v)) << bad;
  ASSERT_TRUE(LayerScaleFromDialog(QStringLiteral("4"), true, &v));
  // With the enlargement flag the number is inverted on the way back: 4 gives 1 / 4 = 0.25.
  EXPECT_DOUBLE_EQ(v, 0.25);

  CScaleClassDlg dlg;
  dlg.m_dScale = 0.5;
  int beeps = 0;
  dlg.beep = [&] { ++beeps; };
  const int r = RunWith(dlg, [&] {
    EXPECT_TRUE(dlg.EnlargeRadio()->isChecked());
    EXPECT_EQ(dlg.ScaleCombo()->currentText(), QStringLiteral("2"));
    dlg.ScaleCombo()->setEditText(QStringLiteral("zero"));
    dlg.accept();  // refused: stays open
    EXPECT_TRUE(dlg.isVisible());
    dlg.ScaleCombo()->setEditText(QStringLiteral("100"));
    // The dialog opened with the enlargement radio checked because of the 0.5. Without this switch
    // the 100 would be read as an enlargement and stored as 0.01.
    Ctl<QRadioButton>(&dlg, 1276)->setChecked(true);
    dlg.accept();
  });
  EXPECT_EQ(r, QDialog::Accepted);
  // One beep for the refused text and none for the accepted one.
  EXPECT_EQ(beeps, 1);
  EXPECT_DOUBLE_EQ(dlg.m_dScale, 100);
}

// Supplies a document, the current attributes and the layer state over both, with layer 1 of group
// 2 as the current layer.
class LayerDlgTest : public ::testing::Test {
 protected:
  LayerDlgTest() : state(doc, current) {
    test::TestApp();
    doc.m_nCurLayer = 0x21;  // group 2, layer 1
    // Must agree with the low digit of the current layer above, since the tests treat 0x21 both as
    // the current layer and as the write layer of group 2.
    doc.m_LayerGroups[2].writeLayer = 1;
  }
  // The document and the attributes are declared before the state because its constructor receives
  // them, and members are built in declaration order.
  CDrawDoc doc;
  CurrentAttrSettings current;
  LayerState state;
};

TEST_F(LayerDlgTest, DisplayCycleSparesTheCurrentGroupAndWriteLayer) {
  CLayerDlg dlg(doc, state);
  dlg.keepWriteLayer = true;
  // A copy, so that the later comparison is with the values from before the click.
  const tagLAYERGROUP before = doc.m_LayerGroups[2];
  dlg.GroupClick(2, 0);  // the current group keeps its state
  EXPECT_EQ(doc.m_LayerGroups[2].shown, before.shown);
  // The click leaves the group's state alone but still brings its layers into the layer list.
  EXPECT_EQ(dlg.ListedGroup(), 2);
  dlg.GroupClick(5, 0);  // editable -> hidden
  EXPECT_FALSE(doc.m_LayerGroups[5].shown);
  EXPECT_TRUE(dlg.DisplayChanged());
  EXPECT_EQ(dlg.ListedGroup(), 5);
  // The click on group 5 switched the layer list to that group. Without going back, the layer
  // clicks below would act on 0x51 and 0x53 instead of 0x21 and 0x23.
  dlg.SelectGroup(2);
  dlg.LayerClick(1, 0);  // the write layer
  EXPECT_TRUE(doc.m_Layers[0x21].shown && doc.m_Layers[0x21].editable);
  // The same click on a layer that is not the write layer does hide it, which shows that the
  // sparing above is specific to the write layer.
  dlg.LayerClick(3, 0);
  EXPECT_FALSE(doc.m_Layers[0x23].shown);
  EXPECT_EQ(dlg.LayerList()->topLevelItem(3)->text(0).trimmed(), QStringLiteral("3"));
}

TEST_F(LayerDlgTest, CurrentGroupWriteLayerAndColourMode) {
  CLayerDlg dlg(doc, state);
  int beeps = 0;
  dlg.beep = [&] { ++beeps; };
  // Hidden beforehand, so the test can see that becoming the current group also makes a group
  // shown and editable.
  doc.m_LayerGroups[7].shown = 0;
  dlg.GroupDoubleClick(7, 1);
  EXPECT_EQ(dlg.CurrentGroup(), 7);
  EXPECT_TRUE(doc.m_LayerGroups[7].shown && doc.m_LayerGroups[7].editable);
  EXPECT_EQ(dlg.GroupList()->topLevelItem(7)->text(1), QStringLiteral("*"));
  // The mark moves with the current group: group 2 from the fixture has lost it.
  EXPECT_EQ(dlg.GroupList()->topLevelItem(2)->text(1), QString());
  // Colour correspondence mode 1: a right click only beeps.
  dlg.SetColorMode(1);
  EXPECT_EQ(state.colorMode, 1);
  // Leaves row 4 as the sole selected row, so a right click that still acted would have made group
  // 4 current and failed the check below.
  dlg.GroupList()->clearSelection();
  dlg.GroupList()->topLevelItem(4)->setSelected(true);
  dlg.GroupRightClick();
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(dlg.CurrentGroup(), 7);
  // A layer that may not be updated does not become the write layer.
  dlg.SelectGroup(2);
  doc.m_Layers[0x25].mayUpdate = 0;
  dlg.LayerDoubleClick(5, 1);
  // The counter runs on from the right click above, so 2 means one more beep for the refused
  // layer.
  EXPECT_EQ(beeps, 2);
  dlg.LayerDoubleClick(6, 1);
  // The write layer belongs to the listed group 2, although the current group is 7 by now.
  EXPECT_EQ(doc.m_LayerGroups[2].writeLayer, 6);
}

TEST_F(LayerDlgTest, FlagTogglesOfSelectedRowsSkipTheWriteLayer) {
  CLayerDlg dlg(doc, state);
  dlg.SelectGroup(2);
  // Rows 0 to 2 of group 2 are layers 0x20 to 0x22, with the write layer 0x21 in the middle.
  for (int r : {0, 1, 2}) dlg.LayerList()->topLevelItem(r)->setSelected(true);
  dlg.LayerHeaderClick(4);  // "更新"
  EXPECT_FALSE(doc.m_Layers[0x20].mayUpdate);
  EXPECT_TRUE(doc.m_Layers[0x21].mayUpdate);  // the group's write layer
  EXPECT_FALSE(doc.m_Layers[0x22].mayUpdate);
  dlg.LayerHeaderClick(5);  // "印刷": every selected row
  for (int n : {0x20, 0x21, 0x22}) EXPECT_FALSE(doc.m_Layers[n].printed);
  // The update and print flags do not alter what is drawn, so toggling them must not report a
  // display change.
  EXPECT_FALSE(dlg.DisplayChanged());
  // The key-plan flag asks first while the key plan follows the shown layers.
  bool follows = true, switched = false;
  dlg.keyPlanFollowsShown = [&] { return follows; };
  dlg.keyPlanToSpecified = [&] { switched = true; };
  dlg.askYesNo = [](const QString&) { return false; };
  dlg.LayerHeaderClick(6);
  // Answering No leaves the flag as it was.
  EXPECT_TRUE(doc.m_Layers[0x20].keyPlan);
  dlg.askYesNo = [](const QString&) { return true; };
  dlg.LayerHeaderClick(6);
  // Answering Yes first switches the key plan over through the callback and then toggles the flag
  // of the selected rows.
  EXPECT_TRUE(switched);
  EXPECT_FALSE(doc.m_Layers[0x20].keyPlan);
}

TEST_F(LayerDlgTest, HeaderRenameAndScaleRunDeferred) {
  CLayerDlg dlg(doc, state);
  // Stands in for the name dialog. Returning true means OK, and the text left in the argument is
  // the new name.
  dlg.editGroupName = [](std::string& name) {
    name = "plan";
    return true;
  };
  dlg.editScale = [](double& scale, bool& figures) {
    scale = 0.5;
    figures = true;
    return true;
  };
  dlg.GroupList()->clearSelection();
  dlg.GroupList()->topLevelItem(3)->setSelected(true);
  dlg.GroupHeaderClick(2);
  // The header click just notes which action is due. The edit itself runs later from the event
  // loop.
  EXPECT_EQ(dlg.PendingAction(), 10);
  EXPECT_STREQ(doc.m_LayerGroups[3].name, "");  // not yet
  // Spins the event loop until the noted action has run and been reset to 0, for at most five
  // seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.PendingAction() == 0; }, 5000));
  EXPECT_STREQ(doc.m_LayerGroups[3].name, "plan");
  // Row 3 is still selected from the rename, so the scale is applied to groups 3 and 4 together.
  dlg.GroupList()->topLevelItem(4)->setSelected(true);
  dlg.GroupHeaderClick(4);
  EXPECT_NE(dlg.PendingAction(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.PendingAction() == 0; }, 5000));
  EXPECT_DOUBLE_EQ(doc.m_LayerGroups[3].scale, 0.5);
  EXPECT_DOUBLE_EQ(doc.m_LayerGroups[4].scale, 0.5);
  EXPECT_EQ(dlg.GroupList()->topLevelItem(4)->text(4), QStringLiteral("X2"));
  // The second argument of the scale callback comes back as the dialog's option to rescale the
  // figures too.
  EXPECT_TRUE(dlg.layerScaleOption);
  EXPECT_TRUE(dlg.NamesChanged());
}

TEST_F(LayerDlgTest, NameFilesRoundTripThroughTheDialog) {
  const auto dir = test::FreshFolder("layer_dlg_nam");
  const QString file = QString::fromStdString((dir / "a.nam").string());
  std::strcpy(doc.m_LayerGroups[1].name, "g1");
  doc.m_Layers[0x12].SetName("wall", true);
  CLayerDlg dlg(doc, state);
  ASSERT_TRUE(dlg.SaveNameFile(file));
  doc.m_Layers[0x12].ClearName();
  // This name is not in the saved file. After loading it must be gone, which shows that loading
  // replaces the names instead of merging them.
  std::strcpy(doc.m_LayerGroups[9].name, "gone");
  dlg.SelectGroup(1);
  ASSERT_TRUE(dlg.OpenNameFile(file));
  EXPECT_EQ(doc.m_Layers[0x12].GetName(), "wall");
  EXPECT_STREQ(doc.m_LayerGroups[9].name, "");
  // Row 2 of the listed group 1 shows the restored name, so opening a file also refreshes the
  // layer list.
  EXPECT_EQ(dlg.LayerList()->topLevelItem(2)->text(2), QStringLiteral("wall"));
}

// ---------------------------------------------------------------------------

TEST_F(LayerDlgTest, LayerListHitTestAndAspects) {
  CLayerListDlg dlg(doc);
  int beeps = 0;
  dlg.beep = [&] { ++beeps; };
  const int c = dlg.CellSize();
  // r = (y + 1) / cell: the last pixel row of header row 0 already counts
  // as row 1.
  dlg.ClickAt(3 * c + 2, c - 1);  // group 0, layer 2
  EXPECT_EQ(doc.m_Layers[0x02].shown, 0);
  EXPECT_TRUE(dlg.DisplayChanged());
  // One pixel higher gives (c - 2 + 1) / c = 0, the header row, so the layer stays hidden instead
  // of being toggled again.
  dlg.ClickAt(3 * c + 2, c - 2);  // the header row: ignored
  EXPECT_EQ(doc.m_Layers[0x02].shown, 0);
  dlg.ClickAt(2, 3 * c + 4);  // the current group's number
  EXPECT_EQ(beeps, 1);
  dlg.ClickAt(2, 5 * c + 4);  // group 4 cycles
  EXPECT_EQ(doc.m_LayerGroups[4].shown, 0);
  // Column 2 is layer 1 and row 3 is group 2. The write layer must stay shown.
  dlg.ClickAt(2 * c + 4, 3 * c + 4);  // group 2's write layer 1 in aspect 0
  EXPECT_TRUE(doc.m_Layers[0x21].shown);
  bool navy = false;
  EXPECT_EQ(dlg.CellMark(2, 1, &navy), QStringLiteral("◎"));

  CLayerListDlg print(doc);
  print.SetAspect(2);
  // Both indices come out as 17 while the last cell has index 16, so the hit is held at the last
  // row and column.
  print.ClickAt(17 * c, 17 * c);  // beyond the grid: group F, layer F
  EXPECT_EQ(doc.m_Layers[0xFF].printed, 0);
  // This aspect edits the print flag, which does not touch the display.
  EXPECT_FALSE(print.DisplayChanged());
  print.AllOn();
  EXPECT_EQ(doc.m_Layers[0xFF].printed, 1);

  CLayerListDlg used(doc);
  used.SetAspect(4);
  // Aspect 4 can be viewed but not edited: its button is off, and a click or a direct AllOn
  // reports no display change.
  EXPECT_FALSE(used.AllButton()->isEnabled());
  used.ClickAt(5 * c, 5 * c);
  used.AllOn();
  EXPECT_FALSE(used.DisplayChanged());
}

TEST_F(LayerDlgTest, LayerListPaintsGroupsAndMarks) {
  doc.m_LayerGroups[0].editable = 1;
  doc.m_LayerGroups[1].editable = 0;
  doc.m_Layers[0x05].editable = 0;
  CLayerListDlg dlg(doc);
  const int c = dlg.CellSize();
  QImage img(17 * c + 3, 17 * c + 3, QImage::Format_RGB32);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter g(&img);
    dlg.PaintGrid(g, img.rect());
  }
  // An editable group's number cell is green; a display-only one is not.
  EXPECT_EQ(QColor(img.pixel(c - 3, c + c / 2)), QColor(0, 128, 0));
  EXPECT_NE(QColor(img.pixel(c - 3, 2 * c + c / 2)), QColor(0, 128, 0));
  // A header cell holds the navy circle.
  EXPECT_EQ(QColor(img.pixel(c + c / 2, c / 2 + 5)), QColor(0, 0, 128));
  // Preset to true, so that false afterwards proves that CellMark has set it.
  bool navy = true;
  // Layer 5 of group 0 was made display-only above, and the slash is the mark for that.
  EXPECT_EQ(dlg.CellMark(0, 5, &navy), QStringLiteral("／"));
  EXPECT_FALSE(navy);
}

// ---------------------------------------------------------------------------

class LayerLoopTest : public ::testing::Test {
 protected:
  LayerLoopTest() {
    test::TestApp();
    // Starts from default choices, because the loops read and write these settings and an earlier
    // choice would prefill the dialog.
    h.settings.layerOps = LayerOpChoices{};
    h.doc.m_nCurLayer = 0x13;
  }
  // Adds a horizontal line from x 0 to 10 at a height equal to the layer number, then sets the
  // layer in the record itself so that it does not depend on the current layer. Returns the index
  // of the line.
  int LineOn(int layer) {
    const int i = h.AddLine(0, layer, 10, layer);
    h.doc.m_Lines[i].head.layer = static_cast<std::uint8_t>(layer);
    return i;
  }
  // Records with a negative state still occupy a place in the array, so they have to be left out
  // of the count.
  int CountOn(int layer) const {
    int n = 0;
    for (int i = 0; i < h.doc.m_Lines.Count(); ++i)
      n += h.doc.m_Lines[i].head.state >= 0 && h.doc.m_Lines[i].head.layer == layer;
    return n;
  }
  harness::EngineHarness h;
};

TEST_F(LayerLoopTest, MoveOpensAgainAfterNoAndEndsAfterSuccess) {
  LineOn(0x13);
  h.host.messageBoxAnswers = {7, 6};  // No, then Yes
  std::vector<LayerCopyValues> seen;
  LayerOpServices svc;
  svc.runCopyDialog = [&](LayerCopyValues& v) {
    // Recorded before the values are changed, so each entry is what the loop passed in and not
    // what this dialog chose.
    seen.push_back(v);
    v.destGroup = 2;
    v.destLayer = 3;
    v.layerNames = kLayerNamesMove;
    return 33198;
  };
  RunLayerMove(h.session, nullptr, svc);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].sourceGroup, 1);
  EXPECT_EQ(seen[0].sourceLayer, 3);
  // On the first run no destination layer is chosen yet, which is expressed as -1.
  EXPECT_EQ(seen[0].destLayer, -1);
  EXPECT_EQ(seen[1].destLayer, 3);  // the same choices again
  // Group 2 and layer 3 combine to 2 * 16 + 3 = 0x23.
  EXPECT_EQ(CountOn(0x23), 1);
  EXPECT_EQ(h.session.layerOps.destLayer, 0x23);
  EXPECT_EQ(h.settings.layerOps.layerNames, kLayerNamesMove);
  EXPECT_EQ(h.host.messageBoxes.size(), 2u);
  // After a completed move there is nothing left to undo.
  EXPECT_FALSE(h.doc.CanUndo());
}

TEST_F(LayerLoopTest, DeleteLoopsUntilClosedAndSplitDisplayIsPosted) {
  LineOn(0x13);
  LineOn(0x14);
  h.host.messageBoxAnswers = {6, 6};
  int runs = 0;
  std::vector<int> posted;
  LayerOpServices svc;
  svc.postCommand = [&](int id) { posted.push_back(id); };
  svc.runDeleteDialog = [&](LayerDeleteValues& v) {
    // Each run of the dialog takes the next step of the script. The default step would close the
    // dialog and is there in case the loop runs on.
    switch (runs++) {
      case 0:  // layer 1-3 with its name
        v.target = 1;
        return 2;
      case 1:  // hidden layers (none hidden: nothing goes)
        v.target = 2;
        return 3;
      case 2:
        EXPECT_EQ(v.target, 2);  // the dialog keeps its own values
        v.target = 0;
        return kLayerGroupSplitCommand;
      default:
        return 0;
    }
  };
  RunLayerDelete(h.session, nullptr, svc);
  // The split display command ends the loop on the third run and is handed to postCommand, so the
  // default step is not reached.
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(CountOn(0x13), 0);
  EXPECT_EQ(CountOn(0x14), 1);
  EXPECT_EQ(posted, std::vector<int>{kLayerGroupSplitCommand});
  EXPECT_EQ(h.settings.layerOps.target, 0);
}

TEST_F(LayerLoopTest, ClosingRescalesGroupsWhoseScaleChangedWhenAsked) {
  const int a = h.AddLine(10, 20, 30, 40);
  h.doc.m_Lines[a].head.layer = 0x35;
  const int b = h.AddLine(10, 20, 30, 40);
  h.doc.m_Lines[b].head.layer = 0x45;  // another group: untouched
  h.doc.m_LayerGroups[3].scale = 50;
  h.doc.m_LayerGroups[4].scale = 50;
  // Gives the document an undo step, so that finding nothing to undo later is a real result of the
  // rescaling.
  h.doc.RecordLineChange(UNDO_ADDED, b);
  for (bool asked : {false, true}) {
    CLayerDlg dlg(h.doc, h.session.layers);
    dlg.layerScaleOption = asked;
    // Changed after the dialog was built with 50, so that closing sees an old and a new scale. The
    // factor is 50 / 100 = 0.5.
    h.doc.m_LayerGroups[3].scale = 100;  // 1:50 -> 1:100
    LayerSettingsServices svc;
    svc.rescaleGroup = [this](int g, double f) { RescaleLayerGroup(h.session, g, f); };
    int redraws = 0;
    svc.redraw = [&] { ++redraws; };
    ApplyLayerDlgClose(dlg, h.session, svc, h.session.layers.colorMode);
    // Puts the old scale back, so the next pass again builds its dialog with 50.
    h.doc.m_LayerGroups[3].scale = 50;
    if (!asked) {
      EXPECT_EQ(h.doc.m_Lines[a].line.p2.x, 30);
      EXPECT_EQ(redraws, 0);
      continue;
    }
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(h.doc.CanUndo());
  }
  // The line itself or its replacement on layer 3-5: halved about the origin.
  int found = 0;
  for (int i = 0; i < h.doc.m_Lines.Count(); ++i) {
    const tagFIGLINE& l = h.doc.m_Lines[i];
    // A replaced line may stay in the array with a negative state and the old coordinates, so it
    // must not be checked.
    if (l.head.state < 0) continue;
    if (l.head.layer == 0x35) {
      ++found;
      // From (10, 20)-(30, 40) times 0.5 comes (5, 10)-(15, 20).
      EXPECT_DOUBLE_EQ(l.line.p1.x, 5);
      EXPECT_DOUBLE_EQ(l.line.p1.y, 10);
      EXPECT_DOUBLE_EQ(l.line.p2.x, 15);
      EXPECT_DOUBLE_EQ(l.line.p2.y, 20);
    } else {
      EXPECT_DOUBLE_EQ(l.line.p2.x, 30);
    }
  }
  EXPECT_EQ(found, 1);
}

TEST(LayerCopyDialog, ExecuteIsOfferedOnlyForARealDestination) {
  test::TestApp();
  LayerCopyValues v;
  // Source and destination start in the same group, so at first just the layer can tell them
  // apart.
  v.sourceGroup = v.destGroup = 1;
  v.sourceLayer = 3;
  v.destLayer = -1;
  CLayerCopyDlg dlg(v);
  // Move or copy and the target are separate choices.
  EXPECT_FALSE(dlg.CopyRadio()->isChecked());
  EXPECT_TRUE(Ctl<QRadioButton>(&dlg, 1537)->isChecked());
  EXPECT_TRUE(dlg.TargetRadio(1)->isChecked());
  EXPECT_FALSE(dlg.CanExecute());
  // Layer 3 of group 1 is the source itself, so there is still nothing to execute.
  dlg.Combo(1093)->setCurrentIndex(3);
  EXPECT_FALSE(dlg.ExecuteButton()->isEnabled());  // onto itself
  // Group 2 with the same layer number is a different layer, which is enough.
  dlg.Combo(1091)->setCurrentIndex(2);
  EXPECT_TRUE(dlg.ExecuteButton()->isEnabled());
  dlg.TargetRadio(0)->setChecked(true);
  // For this target combo 1092 is disabled, and the checks below turn on whether the two groups
  // differ: 1 to 2 is offered, 1 to 1 is not.
  EXPECT_FALSE(dlg.Combo(1092)->isEnabled());
  EXPECT_TRUE(dlg.ExecuteButton()->isEnabled());
  dlg.Combo(1091)->setCurrentIndex(1);
  EXPECT_FALSE(dlg.ExecuteButton()->isEnabled());
  dlg.Combo(1091)->setCurrentIndex(5);
  dlg.Execute();
  EXPECT_EQ(dlg.Result(), 33197);
  EXPECT_EQ(dlg.Values().destGroup, 5);
}

}  // namespace
}  // namespace tv
