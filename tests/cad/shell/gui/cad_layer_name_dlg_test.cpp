// The drawing-layer-name dialog offscreen: its buttons move groups and
// layers with their entities, sort, make long names, arrange by standard
// names after the question (No changes nothing), offer the all-layer sort
// and the standard-name buttons only when allowed; the layer dialog's 名称
// button opens it and lists the group it ended on.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstring>

#include "cad/engine/current_attr_settings.h"
#include "cad/layers/layer_state.h"
#include "cad/model/draw_doc.h"
#include "cad/shell/dialogs/cad_layer_name_dlg.h"
#include "cad/shell/dialogs/layer_dlgs.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// The dialogs give their actions and buttons the decimal command id as object name, so 1349 is
// found as "1349". An id with no match gives null, and the callers use the result unchecked.
QAction* Act(QWidget* d, int id) { return d->findChild<QAction*>(QString::number(id)); }
QPushButton* Btn(QWidget* d, int id) { return d->findChild<QPushButton*>(QString::number(id)); }

class CadLayerNameDlgTest : public ::testing::Test {
 protected:
  // The application object must exist before a test builds a widget. Each layer is put to its
  // defaults so that the names a test sets are the only ones present.
  CadLayerNameDlgTest() {
    test::TestApp();
    for (CDraftLayer& l : doc.m_Layers) l.SetDefaults();
  }
  // FillFigHead comes first because it fills the head that carries the layer; the wanted layer is
  // then written over it. The return value is used as an index into doc.m_Lines.
  int LineOn(int layer) {
    tagFIGLINE l{};
    doc.FillFigHead(&l.head);
    l.head.layer = static_cast<std::uint8_t>(layer);
    l.line.p2.x = 1;
    return doc.AppendLine(&l);
  }
  CDrawDoc doc;
};

// A group holds 16 layers, so a layer's number is group x 16 + row. The line starts on layer 0,
// goes to 16 when group 0 becomes group 1, and to 17 when its layer then moves from row 0 to row
// 1.
TEST_F(CadLayerNameDlgTest, GroupAndLayerMovesCarryEntitiesAndNames) {
  doc.m_Layers[0].SetName("a", true);
  std::strcpy(doc.m_LayerGroups[0].name, "G0");
  const int line = LineOn(0);
  CCadLayerNameDlg dlg(doc, 0);
  EXPECT_FALSE(Act(&dlg, 1349)->isEnabled());  // group 0 cannot go up
  Act(&dlg, 1350)->trigger();
  EXPECT_EQ(dlg.ListedGroup(), 1);
  EXPECT_STREQ(doc.m_LayerGroups[1].name, "G0");
  EXPECT_EQ(doc.m_Lines[line].head.layer, 16);
  EXPECT_EQ(dlg.GroupList()->currentItem()->text(1), QStringLiteral("G0"));
  // The layer down moves the selected row and keeps it selected.
  EXPECT_FALSE(Act(&dlg, 1774)->isEnabled());  // no row selected
  dlg.SelectLayerRow(0);
  Act(&dlg, 1774)->trigger();
  EXPECT_EQ(doc.m_Lines[line].head.layer, 17);
  EXPECT_EQ(dlg.SelectedLayerRow(), 1);
  EXPECT_EQ(dlg.LayerList()->topLevelItem(1)->text(1), QStringLiteral("a"));
  EXPECT_TRUE(dlg.Changed());
}

// Rows 0 to 2 start as "B", unnamed, "A". The sort gives "A", "B", so the unnamed layer no longer
// stands between the named ones.
TEST_F(CadLayerNameDlgTest, SortLongNamesAndTheAllLayerSortRule) {
  doc.m_Layers[0].SetName("B", true);
  doc.m_Layers[2].SetName("A", true);
  CCadLayerNameDlg dlg(doc, 0);
  Act(&dlg, 1775)->trigger();  // the listed group
  EXPECT_EQ(doc.m_Layers[0].GetName(), "A");
  EXPECT_EQ(doc.m_Layers[1].GetName(), "B");
  EXPECT_TRUE(Act(&dlg, 1029)->isEnabled());
  // The name is written straight into the document, behind the dialog's back, so UpdateButtons
  // must run before the button state is read. One named group is enough to disable the all-layer
  // sort.
  std::strcpy(doc.m_LayerGroups[0].name, "GRP");
  dlg.UpdateButtons();
  EXPECT_FALSE(Act(&dlg, 1029)->isEnabled());
  int asked = 0;
  // The counter makes the first question answer No and the second Yes, so one hook serves both
  // triggers.
  dlg.askYesNo = [&asked](const QString&) { return ++asked == 2; };
  Act(&dlg, 1791)->trigger();  // No
  EXPECT_EQ(doc.m_Layers[0].GetName(), "A");
  Act(&dlg, 1791)->trigger();  // Yes
  // The long name is the group name, a hyphen and the layer name: "GRP" and "A" give "GRP-A".
  EXPECT_EQ(doc.m_Layers[0].GetName(), "GRP-A");
  EXPECT_EQ(dlg.LayerList()->topLevelItem(0)->text(2), QStringLiteral("GRP-A"));
}

TEST_F(CadLayerNameDlgTest, ArrangeAndResponsibleBodyOnlyForStandardNames) {
  // Seventeen names overflow one group of 16: layers 0 to 15 fill group 0, and layer 16,
  // "S-BMK-17", falls in group 1. That is why both groups are named after arranging.
  for (int k = 0; k < 17; ++k) doc.m_Layers[k].SetName(("S-BMK-" + std::to_string(k + 1)).c_str(), true);
  doc.m_Layers[20].SetName("plain", true);
  CCadLayerNameDlg dlg(doc, 3);
  EXPECT_FALSE(Btn(&dlg, 1449)->isEnabled());
  EXPECT_FALSE(Btn(&dlg, 1772)->isEnabled());
  // One name outside the standard form blocks both buttons, while a layer without a name does not.
  doc.m_Layers[20].ClearName();
  dlg.UpdateButtons();
  ASSERT_TRUE(Btn(&dlg, 1449)->isEnabled());
  bool answer = false;
  dlg.askYesNo = [&answer](const QString&) { return answer; };
  Btn(&dlg, 1449)->click();
  EXPECT_EQ(doc.m_LayerGroups[0].name[0], 0);  // No: nothing
  answer = true;
  Btn(&dlg, 1449)->click();
  EXPECT_STREQ(doc.m_LayerGroups[0].name, "S-BMK");
  EXPECT_STREQ(doc.m_LayerGroups[1].name, "S-BMK");
  // The dialog was opened on group 3; arranging brings the list back to group 0.
  EXPECT_EQ(dlg.ListedGroup(), 0);
  // The index works both ways: it arrives as the present letter's position and leaves as the
  // chosen one. Returning true accepts the choice, which rewrites the first letter in group names
  // and layer names alike.
  dlg.chooseResponsibleBody = [](int& index) {
    EXPECT_EQ(index, 0);  // "S"
    index = 2;  // "C"
    return true;
  };
  Btn(&dlg, 1772)->click();
  EXPECT_STREQ(doc.m_LayerGroups[0].name, "C-BMK");
  EXPECT_EQ(doc.m_Layers[16].GetName(), "C-BMK-17");
}

TEST_F(CadLayerNameDlgTest, TheLayerDialogsNameButtonListsTheGroupItEndedOn) {
  CurrentAttrSettings current;
  LayerState state(doc, current);
  CLayerDlg dlg(doc, state);
  int opened = -1;
  // The hook stands in for the name dialog. It receives the group now listed, 0, and returns the
  // group to list afterwards, 5; the -1 set before shows whether it was called.
  dlg.openDrawingLayerNames = [&opened](int group) {
    opened = group;
    return 5;
  };
  Act(&dlg, 1368)->trigger();
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(dlg.ListedGroup(), 5);
  bool options = false;
  dlg.openOptions = [&options] { options = true; };
  Btn(&dlg, 1635)->click();
  EXPECT_TRUE(options);
}

TEST(CadLifeDlg, OkTakesTheChosenLetter) {
  test::TestApp();
  CCadLifeDlg dlg;
  dlg.m_nIndex = 3;
  // DoModal blocks, so the checks are queued first and run inside its event loop. m_nIndex sets
  // the starting entry and, after OK, holds the chosen one.
  QTimer::singleShot(0, &dlg, [&dlg] {
    EXPECT_EQ(dlg.Combo()->currentIndex(), 3);
    EXPECT_EQ(dlg.Combo()->count(), 4);
    dlg.Combo()->setCurrentIndex(1);
    dlg.accept();
  });
  EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
  EXPECT_EQ(dlg.m_nIndex, 1);
}

}  // namespace
}  // namespace tv
