// The attribute settings dialogs offscreen: the figure-kind colours and
// layers (OK stores, Cancel keeps, the colour correspondence mode keeps
// groups and layers, a template's "[color&layer]"), "色と線種の設定" (presets,
// basic colours, refused OK with its message and the dialog left open),
// the width dialogs (refused duplicate extended width, basic rows read-only)
// and the recent-file drop-downs of the ".cwc" and ".lna" open buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <array>
#include <fstream>

#include "cad/layers/attr_current.h"
#include "cad/layers/color_width_file.h"
#include "cad/layers/layer_name_attr.h"
#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "cad/shell/dialogs/attr_dlgs.h"
#include "cad/shell/dialogs/attr_settings_dlgs.h"
#include "cad/shell/dialogs/param_dlgs.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/widgets/list_controls.h"
#include "cad/shell/widgets/owner_buttons.h"
#include "gui_test_util.h"

namespace tv {
namespace {

using test::FreshFolder;

// Finds a control by its id, kept as the Qt object name, and by its class. It gives null when
// either is wrong, and most callers use the result at once, so a new id or type has to match the
// dialog.
template <class W>
W* Ctl(QWidget* d, int id) {
  return d->findChild<W*>(QString::number(id));
}
void Click(QWidget* d, int id) { Ctl<QAbstractButton>(d, id)->click(); }

// Gives each row values of its own, so that a mixed-up row shows: row 3 has group 3, layer 12 and
// colour 13. There are nine rows of groups and layers but eight colours. Row 8 has layer -1 to
// cover "not set".
void SetKinds(CDrawDoc& doc) {
  DocNativeState& st = doc.m_Native;
  for (int r = 0; r < 9; ++r) {
    st.itemLayerGroups[r] = r;
    st.itemLayers[r] = 15 - r;
  }
  for (int s = 0; s < 8; ++s) st.itemColors[s] = 10 + s;
  st.itemLayers[8] = -1;
}

TEST(PrimAttrDlg, OkStoresCancelKeeps) {
  test::TestApp();
  // Each pass starts from a fresh drawing, so Cancel is judged against the first values and not
  // against those an OK has stored.
  for (bool ok : {true, false}) {
    CDrawDoc doc;
    SetKinds(doc);
    CPrimAttrDlg dlg(doc);
    dlg.pickColor = [](int& index) {
      index = 99;
      return true;
    };
    // The last item of a combo stands for "not set".
    EXPECT_EQ(Ctl<QComboBox>(&dlg, 1108)->currentIndex(), 16);
    EXPECT_EQ(Ctl<QComboBox>(&dlg, 1093)->currentIndex(), 3);  // hatching's group
    // 1547 is 1544 + 3, so this button shows colour 10 + 3.
    EXPECT_EQ(Ctl<CColorIndexBtn>(&dlg, 1547)->m_nColorIndex, 13);  // dimension line
    dlg.OnColorButton(3, false);
    dlg.OnColorButton(0, true);  // the arrow strip: no colour
    // 1094 is 1090 + 4, the group of row 4. Item 16, the last, must come back as -1.
    Ctl<QComboBox>(&dlg, 1094)->setCurrentIndex(16);
    // The layer combos start at 1100, so this is row 0, which had layer 15.
    Ctl<QComboBox>(&dlg, 1100)->setCurrentIndex(7);
    if (ok) dlg.accept();
    else dlg.reject();
    const DocNativeState& st = doc.m_Native;
    EXPECT_EQ(st.itemColors[3], ok ? 99 : 13);
    EXPECT_EQ(st.itemColors[0], ok ? -1 : 10);
    EXPECT_EQ(st.itemLayerGroups[4], ok ? -1 : 4);
    EXPECT_EQ(st.itemLayers[0], ok ? 7 : 15);
    // Row 8 was not touched: its -1 became item 16 on opening and must be -1 again after OK.
    EXPECT_EQ(st.itemLayers[8], -1);
    EXPECT_EQ(doc.IsModified(), ok);
  }
}

TEST(PrimAttrDlg, ColourCorrespondenceModeStoresColoursOnly) {
  test::TestApp();
  CDrawDoc doc;
  SetKinds(doc);
  doc.m_Native.colorMode = 1;
  CPrimAttrDlg dlg(doc);
  dlg.pickColor = [](int& index) {
    index = 4;
    return true;
  };
  // The first and last group combo and the first and last layer combo stand for the two runs 1090
  // to 1098 and 1100 to 1108.
  for (int id : {1090, 1098, 1100, 1108}) EXPECT_FALSE(Ctl<QWidget>(&dlg, id)->isEnabled()) << id;
  // Qt lets code change a disabled combo. That makes this a check on storing: OK must skip the
  // groups in this mode, not merely rely on the controls being disabled.
  Ctl<QComboBox>(&dlg, 1090)->setCurrentIndex(9);
  dlg.OnColorButton(1, false);
  dlg.accept();
  EXPECT_EQ(doc.m_Native.itemColors[1], 4);
  EXPECT_EQ(doc.m_Native.itemLayerGroups[0], 0);
}

TEST(PrimAttrDlg, OpenReadsTheTemplatesColourAndLayerSection) {
  test::TestApp();
  const auto dir = FreshFolder("attr-prim");
  const auto file = dir / "a.tvt";
  {
    // Binary mode keeps the "\r\n" as written on every platform.
    std::ofstream out(file, std::ios::binary);
    out << "[color&layer]\r\n";
    for (int r = 0; r < 9; ++r) {
      // A line holds group, layer and colour. Row 3 has no colour, so its line has two numbers; a
      // reader expecting three would go wrong here.
      if (r == 3) out << "2 5\r\n";
      else out << "1 " << r << " " << (20 + r) << "\r\n";
    }
  }
  CDrawDoc doc;
  SetKinds(doc);
  CPrimAttrDlg dlg(doc);
  dlg.openFileName = [&file] { return QString::fromStdString(file.string()); };
  Click(&dlg, 1285);
  EXPECT_EQ(Ctl<CColorIndexBtn>(&dlg, 1544)->m_nColorIndex, 20);
  // Row 3, "2 5", gives group 2 where the drawing had 3.
  EXPECT_EQ(Ctl<QComboBox>(&dlg, 1093)->currentIndex(), 2);
  // 1105 is the layer of row 5; its line "1 5 25" replaces layer 10 by 5.
  EXPECT_EQ(Ctl<QComboBox>(&dlg, 1105)->currentIndex(), 5);
  // A cancelled open dialog changes nothing.
  dlg.openFileName = [] { return QString(); };
  Click(&dlg, 1285);
  EXPECT_EQ(Ctl<CColorIndexBtn>(&dlg, 1544)->m_nColorIndex, 20);
}

// A full set of values that OK accepts unchanged after a preset, so a test alters just the value
// it is about.
AttrDlgValues SomeValues() {
  AttrDlgValues v;
  v.colorIndex = 2;
  v.display = AttrBlackBackgroundColors();
  v.reverse = true;
  v.lineType = 3;
  // An index into widths, not a width in mm: entry 12 is 3 mm, hence the text "3" in the combo.
  v.width = 12;
  // -1 marks an entry without a width. Entries 1 to 9 are the nine basic widths, and 11 and 12 are
  // the extended ones in use.
  v.widths = {0, 0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1, 1.4, 2, -1, 2.5, 3, -1, -1, -1, -1};
  v.widthDisplay = 3;
  for (std::size_t i = 0; i < 16; ++i) v.basic[i] = g_ColorTable[i];
  return v;
}

TEST(AttrDlg, ShowsTheValuesAndOkHandsThemBack) {
  test::TestApp();
  CAttrDlg dlg(SomeValues());
  // Nine widths, two extended ones, "×".
  auto* width = Ctl<QComboBox>(&dlg, 1218);
  EXPECT_EQ(width->count(), 12);
  EXPECT_EQ(width->currentText(), QStringLiteral("3"));
  EXPECT_EQ(Ctl<QComboBox>(&dlg, 1229)->currentIndex(), 3);
  dlg.pickColor = [](int& index) {
    index = 5;
    return true;
  };
  dlg.OnColorButton(1544);
  dlg.OnColorButton(1549);  // other layers
  // The basic colour buttons start at 1027, so 1030 is number 3.
  dlg.OnColorButton(1030);  // basic colour 3
  Ctl<QComboBox>(&dlg, 1229)->setCurrentIndex(6);
  // The last item is "×", which comes back as width -1.
  width->setCurrentIndex(width->count() - 1);
  Ctl<QCheckBox>(&dlg, 1436)->setChecked(false);
  Ctl<QComboBox>(&dlg, 1581)->setCurrentIndex(1);
  int messages = 0;
  dlg.showMessage = [&messages](int) { ++messages; };
  // Basic colour 3 now equals colour 5 of the table; make 5 unique again.
  dlg.OnColorButton(1032);
  dlg.pickColor = [](int& index) {
    index = 40;
    return true;
  };
  // Moves basic colour 5 to table entry 40. Left at entry 5 it would equal basic colour 3, and OK
  // would be refused as a duplicate.
  dlg.OnColorButton(1032);
  dlg.accept();
  EXPECT_EQ(messages, 0);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  const AttrDlgValues v = dlg.Values();
  EXPECT_EQ(v.colorIndex, 5);
  // The display and basic colours come back as colour values from the table, while the current
  // colour above stays an index.
  EXPECT_EQ(v.display[kDispOtherLayers], g_ColorTable[5]);
  EXPECT_EQ(v.basic[3], g_ColorTable[5]);
  EXPECT_EQ(v.basic[5], g_ColorTable[40]);
  EXPECT_EQ(v.lineType, 6);
  EXPECT_EQ(v.width, -1);
  EXPECT_FALSE(v.reverse);
  EXPECT_EQ(v.widthDisplay, 1);
}

TEST(AttrDlg, RefusedOkShowsItsMessageAndStaysOpen) {
  test::TestApp();
  struct Case {
    int preset;  // 1804, 1805 or 0
    int colour;  // a display colour button set to table entry 16 (black), 0 none
    bool sameBasic;
    int message;
  };
  // After 1804, black on one of the three display buttons is refused, each button with its own
  // message number. After 1805 two equal basic colours give 807. The last two cases show that the
  // presets alone pass.
  const Case cases[] = {
      {1804, 1546, false, 802}, {1804, 1547, false, 803}, {1804, 1548, false, 804},
      {1805, 0, true, 807},     {1805, 0, false, 0},      {1804, 0, false, 0},
  };
  for (const Case& c : cases) {
    CAttrDlg dlg(SomeValues());
    dlg.pickColor = [](int& index) {
      index = 16;
      return true;
    };
    // The preset goes first because it sets display colours itself and would overwrite the one
    // chosen next.
    Click(&dlg, c.preset);
    if (c.colour) dlg.OnColorButton(c.colour);
    if (c.sameBasic) {  // basic colours 7 and 8 both black
      dlg.OnColorButton(1027 + 7);
      dlg.OnColorButton(1027 + 8);
    }
    // 0 stands for no message, matching the cases in which OK goes through.
    int shown = 0;
    dlg.showMessage = [&shown](int id) { shown = id; };
    // Shown before accept() so that visibility tells the outcomes apart: an accepted dialog hides
    // itself, a refused one stays.
    dlg.show();
    dlg.accept();
    EXPECT_EQ(shown, c.message) << c.preset << " " << c.colour;
    EXPECT_EQ(dlg.isVisible(), c.message != 0) << c.preset << " " << c.colour;
    dlg.hide();
  }
}

TEST(AttrDlg, StandardAndSxfBasicColours) {
  test::TestApp();
  AttrDlgValues v = SomeValues();
  // One odd value in all sixteen places, so a colour that a button fails to set stands out.
  v.basic.fill(0x123456);
  CAttrDlg dlg(v);
  // The SXF colours are not the first sixteen of the table; each place goes through
  // kSxfColorIndexes. Button 1332 below puts back the table's own first sixteen.
  Click(&dlg, 1334);
  for (std::size_t i = 0; i < 16; ++i)
    EXPECT_EQ(dlg.Values().basic[i], g_ColorTable[static_cast<std::size_t>(kSxfColorIndexes[i])]);
  Click(&dlg, 1332);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(dlg.Values().basic[i], g_ColorTable[i]);
  Click(&dlg, 1805);
  EXPECT_EQ(Ctl<CColorBtn>(&dlg, 1545)->m_Color, 0xFFFFFFu);
  EXPECT_EQ(Ctl<CColorBtn>(&dlg, 1550)->m_Color, 0x404040u);
}

// Entries 1 to 9 are the basic widths, 11 to 16 the extended rows. Entries 13 and 14 are both 0,
// so the duplicate check meets two equal zeros.
WideDlgValues SomeWidths() {
  WideDlgValues v;
  v.mm = {0, 0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1, 1.4, 2, -1, 2.5, 3, 0, 0, -1, -1};
  // 0 pixels means shown at its width: entry 12 is listed as "3 mm", while entry 1, with 1 pixel,
  // is listed in dots.
  v.px = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 0, 6, 0, 1, 1, 1, 1};
  v.standard = 3;
  // Index 9 of the width combo, the one after the nine basic widths, stands for -1, so standard 3
  // is index 2 there.
  v.display = 2;
  return v;
}

TEST(WideEditDlg, DuplicateExtendedWidthIsRefusedWith800) {
  test::TestApp();
  struct Case {
    int row;
    QString text;
    bool atWidth;
    int px;
    int message;
    bool accepted;
    double mm;
    int pixels;
  };
  // Row 12 already has 3 mm, so 3 is refused for row 11, and so is 3.00005, which differs by just
  // 0.00005: the comparison has a tolerance. The mm and pixel columns of these refused cases are
  // not compared.
  const Case cases[] = {
      {11, QStringLiteral("3"), false, 4, 800, false, 2.5, 6},
      {11, QStringLiteral("3.00005"), false, 4, 800, false, 2.5, 6},
      {11, QStringLiteral("2.8"), false, 4, 0, true, 2.8, 4},
      {13, QStringLiteral("0"), true, 4, 0, true, 0, 0},  // 0 beside another 0
      {2, QStringLiteral("9"), false, 7, 0, true, 0.18, 7},  // basic: width kept
  };
  for (const Case& c : cases) {
    CWideEditDlg dlg(SomeWidths(), c.row);
    int shown = 0;
    dlg.showMessage = [&shown](int id) { shown = id; };
    auto* edit = Ctl<QLineEdit>(&dlg, 1639);
    EXPECT_EQ(edit->isReadOnly(), c.row < 10);
    // setText also works on a read-only field, so the test writes only where a user could type.
    // For basic row 2 the "9" is therefore unused, and the width stays 0.18.
    if (!edit->isReadOnly()) edit->setText(c.text);
    Ctl<QCheckBox>(&dlg, 1629)->setChecked(c.atWidth);
    // The pixel count has no meaning when the line is drawn at its width, so the box disables it;
    // Pixels() then gives 0 whatever the spin box holds.
    EXPECT_EQ(Ctl<QSpinBox>(&dlg, 1233)->isEnabled(), !c.atWidth);
    Ctl<QSpinBox>(&dlg, 1233)->setValue(c.px);
    dlg.accept();
    EXPECT_EQ(shown, c.message) << c.row << " " << c.text.toStdString();
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.row;
    if (c.accepted) {
      EXPECT_DOUBLE_EQ(dlg.Width(), c.mm);
      EXPECT_EQ(dlg.Pixels(), c.pixels);
    }
  }
}

TEST(WideEditDlg, UnreadableWidthBeepsAndKeepsTheFocus) {
  test::TestApp();
  int beeps = 0;
  // Text that is no number, nothing at all, and a negative width.
  for (const QString& text : {QStringLiteral("abc"), QStringLiteral(""), QStringLiteral("-1")}) {
    beeps = 0;
    CWideEditDlg dlg(SomeWidths(), 12);
    dlg.refuseBeep = [&beeps] { ++beeps; };
    dlg.show();
    auto* edit = Ctl<QLineEdit>(&dlg, 1639);
    edit->setText(text);
    // Puts the focus elsewhere first; otherwise the width field might simply have kept it, and the
    // check below would prove nothing.
    Ctl<QSpinBox>(&dlg, 1233)->setFocus();
    dlg.accept();
    EXPECT_EQ(beeps, 1) << text.toStdString();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.focusWidget(), edit) << text.toStdString();
    dlg.hide();
  }
}

TEST(WideDlg, RowsEditOkAndDefaults) {
  test::TestApp();
  CWideDlg dlg(SomeWidths());
  EXPECT_EQ(dlg.BasicList()->topLevelItemCount(), 9);
  EXPECT_EQ(dlg.ExtendedList()->topLevelItemCount(), 6);
  EXPECT_EQ(dlg.BasicList()->topLevelItem(0)->text(2), QStringLiteral("1 ﾄﾞｯﾄ"));
  EXPECT_EQ(dlg.ExtendedList()->topLevelItem(1)->text(2), QStringLiteral("3 mm"));
  EXPECT_EQ(Ctl<QComboBox>(&dlg, 1218)->currentIndex(), 2);
  // The selected extended row goes to the row editor.
  dlg.ExtendedList()->setCurrentItem(dlg.ExtendedList()->topLevelItem(4));
  int editedRow = 0;
  // Stands in for the row editor: it notes the row it was asked for, hands back new values and
  // returns true for OK.
  dlg.editRow = [&editedRow](const WideDlgValues&, int row, double& mm, int& px) {
    editedRow = row;
    mm = 4.25;
    px = 7;
    return true;
  };
  dlg.OnEdit();
  // The fifth extended item is row 15, since the extended rows begin at 11.
  EXPECT_EQ(editedRow, 15);
  EXPECT_EQ(dlg.ExtendedList()->topLevelItem(4)->text(1), QStringLiteral("4.25 mm"));
  WideDlgValues saved;
  dlg.saveDefaults = [&saved](const WideDlgValues& v) { saved = v; };
  Ctl<QComboBox>(&dlg, 1218)->setCurrentIndex(9);
  // Saving the defaults does not wait for OK: the hook gets the edited 4.25 mm and the standard
  // just chosen, where combo index 9 becomes -1.
  Click(&dlg, 1332);
  EXPECT_DOUBLE_EQ(saved.mm[15], 4.25);
  EXPECT_EQ(saved.standard, -1);
  dlg.accept();
  EXPECT_EQ(dlg.Values().px[15], 7);
  EXPECT_EQ(dlg.Values().display, 2);
  // Cancelled editing changes nothing.
  dlg.editRow = [](const WideDlgValues&, int, double& mm, int&) {
    mm = 9;
    return false;
  };
  dlg.OnEdit();
  EXPECT_DOUBLE_EQ(dlg.Values().mm[15], 4.25);
}

TEST(RecentDropDowns, CwcAndLnaOpenButtonsOfferTheRecentFiles) {
  test::TestApp();
  const auto dir = FreshFolder("attr-recent");
  const QString cwc = QString::fromStdString((dir / "a.cwc").string());
  {
    ColorWidthDlgRows rows = ColorWidthRowsForDialog({});
    // Row 4 with from colour 7 shows that the file was read, as the dialog starts from empty rows.
    rows.rows[4] = {7, 8, 2};
    std::string error;
    ASSERT_TRUE(WriteColorWidthFile((dir / "a.cwc"), rows, &error)) << error;
  }
  CColorDlg dlg(ColorWidthRowsForDialog({}), {}, 3);
  QStringList added;
  dlg.recentFiles = [&] { return QStringList{cwc}; };
  dlg.addRecent = [&added](const QString& f) { added << f; };
  QAction* open = dlg.findChild<QAction*>(QStringLiteral("1285"));
  ASSERT_TRUE(open && open->menu());
  // The menu is filled when it is about to show. It never appears on screen here, so the signal is
  // sent by hand.
  emit open->menu()->aboutToShow();
  ASSERT_EQ(open->menu()->actions().size(), 1);
  open->menu()->actions().front()->trigger();
  EXPECT_EQ(dlg.Rows().rows[4].from, 7);
  // A file opened from the list is reported to the recent list again, so it can move to the front.
  EXPECT_EQ(added, QStringList{cwc});
  // An empty list shows "(なし)" disabled.
  dlg.recentFiles = [] { return QStringList(); };
  emit open->menu()->aboutToShow();
  // Still one entry: the menu is rebuilt at each showing, and the file listed before is gone.
  ASSERT_EQ(open->menu()->actions().size(), 1);
  EXPECT_FALSE(open->menu()->actions().front()->isEnabled());

  const auto lnaPath = dir / "b.lna";
  {
    LayerNameAttrList l;
    LayerNameAttr a;
    a.pattern = "S-???";
    a.colour = 5;
    l.entries.push_back(a);
    std::string error;
    ASSERT_TRUE(l.Write(lnaPath, &error)) << error;
  }
  LayerNameAttrList list;
  CLayerNameAttrDlg lna(list, {});
  QStringList lnaAdded;
  lna.recentFiles = [&] { return QStringList{QString::fromStdString(lnaPath.string())}; };
  lna.addRecent = [&lnaAdded](const QString& f) { lnaAdded << f; };
  // Here the menu hangs on a tool button with an id of its own, not on the open action as in the
  // colour dialog.
  auto* arrow = Ctl<QToolButton>(&lna, 288);
  ASSERT_TRUE(arrow && arrow->menu());
  emit arrow->menu()->aboutToShow();
  arrow->menu()->actions().front()->trigger();
  // The dialog works on the caller's list, so the entry read must be both there and in the tree.
  EXPECT_EQ(list.Size(), 1);
  EXPECT_EQ(lna.List()->topLevelItemCount(), 1);
  EXPECT_EQ(lnaAdded.size(), 1);
}

// The menu commands in the running program: each opens its dialog on the
// frame's drawing; Cancel changes nothing, OK stores.
TEST(AttrCommands, SettingsDialogsFromTheirMenuCommands) {
  auto app = test::StartApp(FreshFolder("attr-settings-commands"));
  for (unsigned id : {32880u, 33351u, 33294u, 33195u})
    EXPECT_TRUE(app->Router().Query(id).enabled) << id;
  auto* view = dynamic_cast<CDrawView*>(app->MainFrame()->DrawView());
  ASSERT_NE(view, nullptr);
  CDrawDoc& doc = view->Doc();
  // A reference to the running settings, so the checks below see what the commands store.
  auto& D = app->Settings().values.displays;
  // Starts from black so that the white of the preset is a visible change, and Cancel has
  // something to keep.
  D.Back_Color = 0;
  for (bool ok : {false, true}) {
    // Send returns once the modal dialog has closed, so the clicks are queued first and run inside
    // the dialog's event loop.
    QTimer::singleShot(0, [ok] {
      QWidget* d = QApplication::activeModalWidget();
      ASSERT_NE(d, nullptr);
      Click(d, 1805);  // white background
      Ctl<QComboBox>(d, 1229)->setCurrentIndex(4);
      Click(d, ok ? 1 : 2);
    });
    EXPECT_TRUE(app->Router().Send(32880));
    EXPECT_EQ(D.Back_Color, ok ? 0xFFFFFFu : 0u);
    EXPECT_EQ(doc.m_nCurLineType, ok ? 4 : 0);
    // The open view has a copy of the background in its session; OK must reach it too, or the
    // drawing would keep the old one.
    EXPECT_EQ(view->Session().settings.display.crBackground, ok ? 0xFFFFFFu : 0u);
  }
  // The profile holds the colour as six hexadecimal digits without a prefix.
  EXPECT_EQ(app->Profile().GetString("Displays", "Back_Color"), "ffffff");

  // In the colour correspondence mode the layer combos are disabled and not stored, so the mode is
  // switched off for this part.
  doc.m_Native.colorMode = 0;
  doc.m_Native.itemLayers[1] = -1;
  for (bool ok : {false, true}) {
    QTimer::singleShot(0, [ok] {
      QWidget* d = QApplication::activeModalWidget();
      ASSERT_NE(d, nullptr);
      // 1101 is 1100 + 1, the layer of row 1.
      Ctl<QComboBox>(d, 1101)->setCurrentIndex(10);
      Click(d, ok ? 1 : 2);
    });
    EXPECT_TRUE(app->Router().Send(33351));
    EXPECT_EQ(doc.m_Native.itemLayers[1], ok ? 10 : -1);
  }

  // Remembered to show that the width command, even with OK, leaves an extended width alone that
  // nobody edited.
  const double extended = doc.m_WidthMm[16];
  // The view draws line widths by the display mode ("always" at first);
  // choosing "never" in the dialog switches them off at once.
  EXPECT_EQ(view->Context()->pen.widthsEnabled, 1);
  for (bool ok : {false, true}) {
    QTimer::singleShot(0, [ok] {
      QWidget* d = QApplication::activeModalWidget();
      ASSERT_NE(d, nullptr);
      Ctl<QComboBox>(d, 1581)->setCurrentIndex(0);
      Click(d, ok ? 1 : 2);
    });
    EXPECT_TRUE(app->Router().Send(33294));
    // The stored mode is 3 until OK replaces it by the combo's index 0.
    EXPECT_EQ(D.View_Wide, ok ? 0 : 3);
    EXPECT_EQ(view->Context()->pen.widthsEnabled, ok ? 0 : 1);
  }
  EXPECT_EQ(doc.m_WidthMm[16], extended);
}

// OK in the colour and line-type dialog with other basic colours: printing
// and the PDF export go by the new standard colours from then on.
TEST(AttrCommands, NewBasicColoursReachThePrintRules) {
  auto app = test::StartApp(FreshFolder("basic-colours-print"));
  auto* view = dynamic_cast<CDrawView*>(app->MainFrame()->DrawView());
  ASSERT_NE(view, nullptr);
  // A copy, not a reference: the command changes the settings it is compared with.
  const std::array<int, 16> before = view->Session().settings.print.standardIndexes;
  EXPECT_EQ(before, view->Session().settings.currentAttrs.basicIndexes);
  QTimer::singleShot(0, [] {
    QWidget* d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    Click(d, 1334);  // the SXF basic colours
    Click(d, 1);
  });
  EXPECT_TRUE(app->Router().Send(32880));
  // The two sets were equal at the start, so the comparison after this one would also hold if
  // nothing had happened. This makes sure that the basic colours did change.
  ASSERT_NE(view->Session().settings.currentAttrs.basicIndexes, before);
  EXPECT_EQ(view->Session().settings.print.standardIndexes, view->Session().settings.currentAttrs.basicIndexes);
}

// 線種ピッチ(&P)... of the 設定 menu, and 線ﾋﾟｯﾁ(&N)... of the colour and
// line-type dialog, open the sheet 線種ピッチの設定 with the line pitch page
// on the drawing's dash patterns.
TEST(AttrCommands, LinePitchSheetFromTheMenuAndTheAttributeDialog) {
  auto app = test::StartApp(FreshFolder("line-pitch-sheet"));
  auto* view = dynamic_cast<CDrawView*>(app->MainFrame()->DrawView());
  ASSERT_NE(view, nullptr);
  CDrawDoc& doc = view->Doc();
  const tagLINETYPE standard = app->Settings().values.prints.Line_Types[2];
  // The test alters the first length of the pattern, so the pattern must have one.
  ASSERT_GT(standard.count, 0);
  // Works on whatever modal window is up when its timer fires, and hands the title back for the
  // caller to check. The tree 1243 shows that the line pitch page is there before the buttons are
  // used.
  const auto finishSheet = [](QString* title) {
    QWidget* d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    *title = d->windowTitle();
    ASSERT_NE(Ctl<QTreeWidget>(d, 1243), nullptr);
    Click(d, 1209);  // すべて標準(&A)
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  };
  EXPECT_TRUE(app->Router().Query(33293).enabled);
  // Puts the pattern 7 off the standard, so that "all standard" has something to restore.
  doc.m_LineTypes[2].lengths[0] = standard.lengths[0] + 7;
  // Cleared so that a modified drawing afterwards can be put down to the sheet's OK.
  doc.SetModifiedFlag(false);
  QString title;
  QTimer::singleShot(0, [&] { finishSheet(&title); });
  EXPECT_TRUE(app->Router().Send(33293));
  EXPECT_EQ(title, QStringLiteral("線種ピッチの設定"));
  EXPECT_EQ(doc.m_LineTypes[2].lengths[0], standard.lengths[0]);
  EXPECT_TRUE(doc.IsModified());

  // From the colour and line-type dialog, whose button opens it too.
  doc.m_LineTypes[2].lengths[0] = standard.lengths[0] + 7;
  // Emptied, as the title from the first sheet would otherwise satisfy the second check.
  title.clear();
  bool enabled = false;
  QTimer::singleShot(0, [&] {
    QWidget* d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    QApplication::processEvents();  // the dialog's buttons follow its hooks
    enabled = Ctl<QAbstractButton>(d, 1221)->isEnabled();
    // Two modal windows are nested here. The click on 1221 does not return until the sheet has
    // closed, so the timer that serves the sheet has to be queued before it.
    QTimer::singleShot(0, [&] { finishSheet(&title); });
    if (enabled) Click(d, 1221);
    // Cancels the colour and line-type dialog after the sheet was closed with OK. The restored
    // pattern must stay in the drawing, since the sheet stores it on its own.
    Click(d, 2);
  });
  EXPECT_TRUE(app->Router().Send(32880));
  EXPECT_TRUE(enabled);
  EXPECT_EQ(title, QStringLiteral("線種ピッチの設定"));
  EXPECT_EQ(doc.m_LineTypes[2].lengths[0], standard.lengths[0]);
}

}  // namespace
}  // namespace tv
