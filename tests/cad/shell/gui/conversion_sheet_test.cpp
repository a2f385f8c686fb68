/*
 * Runs the conversion settings sheet and its single pages against a private store and a profile in
 * a fresh folder. Fixture hooks stand in for the beep, the message box, the file chooser, the
 * modal dialog loop and the posted commands, so a test can answer a dialog from code and count
 * what the page asked for. Values travel from the store into the controls when a page is
 * initialised, and back when OnKillActive accepts them or the sheet closes. A test that builds a
 * whole sheet has to close it and then call FinishConversionSheet. Pure rules, such as the choice
 * of pages and the line list syntax, are checked without widgets.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>

#include "cad/shell/dialogs/conversion_dxf_pages.h"
#include "cad/shell/dialogs/conversion_other_pages.h"
#include "cad/shell/dialogs/conversion_sheet.h"
#include "cad/shell/dialogs/attr_color_button.h"
#include "cad/formats/doc_file_io.h"
#include "cad/formats/dxf/dxf_options.h"
#include "cad/formats/format_settings.h"
#include "cad/model/draw_doc.h"
#include "cad/shell/frame/dxf_wiring.h"
#include "cad/shell/frame/ui_globals.h"
#include "cad/shell/widgets/list_controls.h"
#include "cad/tools/settings/conversion_settings.h"
#include "platform/profile.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// ConvHooks() is state shared by the whole process, so the fixture saves it, replaces it and puts
// it back. Pages and sheets are locals of the test bodies and are therefore gone before TearDown
// takes the hooks and the profile away.
class ConversionSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    folder = test::FreshFolder("conversion-sheet");
    profile = std::make_unique<cw::Profile>("Tevara7", folder);
    ConversionStore& s = store;
    // This copy has to be taken before the hooks are emptied below, or TearDown would restore
    // blanks.
    saved = ConvHooks();
    s.SetProfile(profile.get());
    s.SetDefaults();
    s.ResetLoadedFlag();
    // Starting from empty hooks keeps an exec or chooseFile lambda of an earlier test, with its
    // captured locals, out of this one. Each test installs the further hooks it needs.
    ConvHooks() = {};
    ConvHooks().beep = [this] { ++beeps; };
    ConvHooks().message = [this](QWidget*, const QString& t) { messages << t; };
    ConvHooks().postCommand = [this](unsigned id) { posted.push_back(id); };
    // The hook points at a member of the fixture, so it must not outlive the test; restoring the
    // saved hooks ends that.
    ConvHooks().conversion = &store;
  }
  void TearDown() override {
    // The store lets go of the profile before its values are reset, and the hooks come last.
    store.SetProfile(nullptr);
    store.SetDefaults();
    ConvHooks() = saved;
  }
  // Shows the page alone, initialised, with the focus somewhere else.
  template <class P>
  std::unique_ptr<P> Shown() {
    // Without a sheet around the page, its initialisation is done by hand here. Whatever a test
    // wants the page to load must be in the store or the hooks before this call.
    auto p = std::make_unique<P>();
    p->initDone = true;
    p->OnInitPage();
    p->show();
    // Qt gives a widget the keyboard focus only inside the active window, and several tests ask
    // hasFocus() after a refusal.
    QApplication::setActiveWindow(p.get());
    QApplication::processEvents();
    return p;
  }
  // Controls carry their decimal id as object name. The result is null if the page has no child of
  // that name and type, which one test uses to show that a button is absent.
  template <class W>
  static W* Ctl(QWidget* page, int id) {
    return page->findChild<W*>(QString::number(id));
  }

  std::filesystem::path folder;
  // Declared before the store so that it is destroyed after it.
  std::unique_ptr<cw::Profile> profile;
  ConversionStore store;  // the application's conversion settings
  ConvSheetHooks saved;
  // Counts over the whole test with no reset between steps, so a test compares either with an
  // earlier reading or with the total.
  int beeps = 0;
  QStringList messages;
  std::vector<unsigned> posted;
};

TEST_F(ConversionSheet, PagesByContext) {
  const struct {
    ConvSheetContext ctx;
    // Compared as a vector, so the order of the tabs counts as well as their presence.
    std::vector<ConvPage> outer;
    // Number of tabs inside the DXF page: 6 for the empty context, 5 for the other rows that hold
    // Dxf, 0 where Dxf is missing.
    std::size_t inner;
    ConvPage first;
  } cases[] = {
      {{0, false, 0, ""},
       {ConvPage::Dxf, ConvPage::Jwc, ConvPage::Sxf, ConvPage::Dwg, ConvPage::Pdf, ConvPage::Web,
        ConvPage::Pda, ConvPage::Image, ConvPage::Native},
       6, ConvPage::Dxf},
      {{6, false, 1, "*.svg"}, {ConvPage::Pdf, ConvPage::Web, ConvPage::Image}, 0, ConvPage::Web},
      {{3, false, 1, "*.jpg"}, {ConvPage::Pdf, ConvPage::Web, ConvPage::Image}, 0, ConvPage::Image},
      {{2, true, 0, "*.sfc;*.p21"},
       {ConvPage::Dxf, ConvPage::Jwc, ConvPage::Sxf, ConvPage::Native}, 5, ConvPage::Sxf},
      {{1, true, 0, "*.tvd"},
       {ConvPage::Dxf, ConvPage::Jwc, ConvPage::Sxf, ConvPage::Native}, 5, ConvPage::Native},
      {{8, true, 0, "*.*"},
       {ConvPage::Dxf, ConvPage::Jwc, ConvPage::Sxf, ConvPage::Native}, 5, ConvPage::Dxf},
      {{5, false, 0, "*.jwc"}, {ConvPage::Dxf, ConvPage::Jwc, ConvPage::Sxf}, 5, ConvPage::Jwc},
      {{1, false, 2, "*.nvd"}, {ConvPage::Pda}, 0, ConvPage::Pda},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ctx.pattern);
    const ConvSheetLayout l = ChooseConvPages(c.ctx);
    EXPECT_EQ(l.outer, c.outer);
    EXPECT_EQ(l.inner.size(), c.inner);
    // The layout gives the start page as an index into outer, not as a page value. For "*.svg" the
    // outer pages are Pdf, Web, Image and the start is Web, so first has to be 1.
    EXPECT_EQ(l.outer[static_cast<std::size_t>(l.first)], c.first);
  }
}

TEST_F(ConversionSheet, MenuSheetHasNineAndSixPages) {
  // The test owns the sheet through the unique_ptr; closing it merely hides it, so it can still be
  // handed to FinishConversionSheet.
  std::unique_ptr<CConvSheet> sheet(BuildConversionSheet({}, nullptr));
  ASSERT_EQ(sheet->GetPageCount(), 9);
  EXPECT_EQ(sheet->windowTitle(), QStringLiteral("開くと保存の変換方法"));
  QStringList captions;
  for (int i = 0; i < 9; ++i) captions << sheet->Tabs()->tabText(i);
  EXPECT_EQ(captions.join(QLatin1Char(',')),
            QStringLiteral("DXF,JWC,SXF,DWG,PDF,WEB,NVD,画像,開く"));
  auto* dxf = dynamic_cast<CDxfSheet*>(sheet->Page(0));
  ASSERT_NE(dxf, nullptr);
  ASSERT_EQ(dxf->Inner()->count(), 6);
  // Inner tab 5 is the template page; OpeningTemplateRebuildsSheet relies on that index.
  EXPECT_EQ(dxf->Inner()->tabText(5), QStringLiteral("テンプレート"));
  sheet->show();
  QApplication::processEvents();
  EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
  // Inside a sheet the page on view is initialised by the sheet itself, unlike in Shown(), where
  // the test does it.
  EXPECT_TRUE(dxf->InnerPage(0)->initDone);
  // The DXF settings were loaded for the sheet.
  EXPECT_TRUE(store.DxfLoaded());
  // Closing and finishing are two steps: accept() hides the sheet, and after FinishConversionSheet
  // no sheet counts as open any more.
  sheet->accept();
  FinishConversionSheet(sheet.get());
  EXPECT_EQ(OpenConversionSheet(), nullptr);
}

TEST_F(ConversionSheet, SvgExportStartsAtWebPage) {
  std::unique_ptr<CConvSheet> sheet(BuildConversionSheet({6, false, 1, "*.svg"}, nullptr));
  sheet->show();
  QApplication::processEvents();
  ASSERT_EQ(sheet->GetPageCount(), 3);
  EXPECT_EQ(sheet->Tabs()->tabText(sheet->Tabs()->currentIndex()), QStringLiteral("WEB"));
  // No DXF page is in this sheet, so the DXF settings stay unread. SetUp's ResetLoadedFlag makes
  // this meaningful, since a flag left by other work would hide the difference.
  EXPECT_FALSE(store.DxfLoaded());
  sheet->accept();
  FinishConversionSheet(sheet.get());
}

TEST_F(ConversionSheet, OpenPageRefusesLayerAndRadius) {
  auto page = Shown<CDxfInportPage>();
  const struct {
    const char* layer;
    const char* radius;
    // The field that must get the focus on refusal; null marks the row that is accepted. That row
    // comes last because the store is checked after the loop.
    QWidget* refusedAt;
  } cases[] = {
      {"256", "0", page->undefLayer},
      {"12", "-1", page->circleRadius},
      {"12", "abc", page->circleRadius},
      {"12", "0", nullptr},
  };
  // Both options are switched on so that their fields count. With undef off the layer text is not
  // used, as the end of the test shows.
  page->undef->setChecked(true);
  page->toPoint->setChecked(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layer) + "/" + c.radius);
    page->undefLayer->setText(QString::fromLatin1(c.layer));
    page->circleRadius->setText(QString::fromLatin1(c.radius));
    // The focus is parked on another control first, so finding it in the refused field proves that
    // OnKillActive moved it there.
    page->paperMode->setFocus();
    const int before = beeps;
    EXPECT_EQ(page->OnKillActive(), c.refusedAt == nullptr);
    if (c.refusedAt) {
      EXPECT_EQ(beeps, before + 1);
      EXPECT_TRUE(c.refusedAt->hasFocus());
    }
  }
  // "0" is taken and turns the conversion off.
  EXPECT_EQ(store.dxf.circToPoint, 0.0);
  EXPECT_EQ(store.dxf.undefLayer, 12);
  // The field still reads 12, but the unchecked option stores -1, the value for no layer.
  page->undef->setChecked(false);
  ASSERT_TRUE(page->OnKillActive());
  EXPECT_EQ(store.dxf.undefLayer, -1);
}

TEST_F(ConversionSheet, OpenPageEnabling) {
  // Set before the page is built, because initialisation copies it into the check box.
  store.dxf.autoLayer = 0;
  auto page = Shown<CDxfInportPage>();
  EXPECT_FALSE(page->setLayer->isEnabled());
  EXPECT_FALSE(page->sort->isEnabled());
  EXPECT_FALSE(page->sortNo->isEnabled());
  page->autoLayer->setChecked(true);
  EXPECT_TRUE(page->sort->isEnabled());
  // The sort box depends on two options: autoLayer alone enabled it because setLayer was already
  // checked, and clearing setLayer disables it again.
  page->setLayer->setChecked(false);
  EXPECT_FALSE(page->sort->isEnabled());
  EXPECT_FALSE(page->summary->isEnabled());
  // Entry 2 of the paper mode is the one that opens up the paper button; EnlargementScale picks it
  // for the same reason.
  page->paperMode->setCurrentIndex(2);
  EXPECT_TRUE(page->paperButton->isEnabled());
}

TEST_F(ConversionSheet, EnlargementScale) {
  auto page = Shown<CDxfInportPage>();
  page->paperMode->setCurrentIndex(2);
  EXPECT_EQ(page->summary->text(), QStringLiteral("A3 1:100 中央"));
  // Takes the place of the modal loop: OnPaperButton hands its dialog here and goes on with the
  // returned result. The cast holds because that button opens a CDxfPaperScaleDlg.
  ConvHooks().exec = [](QDialog& d) {
    auto& dlg = static_cast<CDxfPaperScaleDlg&>(d);
    // The dialog must be visible first, or the check that a refused accept() leaves it open would
    // prove nothing.
    dlg.show();
    dlg.scaleBox->setEditText(QStringLiteral("abc"));
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());  // refused, still open
    dlg.scaleBox->setEditText(QStringLiteral("2"));
    dlg.enlargeRadio->setChecked(true);
    dlg.lowerLeft->setChecked(true);
    dlg.paper->setCurrentIndex(1);
    dlg.accept();
    return dlg.result();
  };
  page->OnPaperButton();
  EXPECT_EQ(beeps, 1);
  // The scale is kept as the divisor of a 1:n ratio, so enlarging by 2 is stored as 1/2 = 0.5 and
  // shown as "X2".
  EXPECT_DOUBLE_EQ(page->scale, 0.5);
  EXPECT_EQ(page->summary->text(), QStringLiteral("A1 X2 左下"));
  // Up to here the dialog's result lives in the page; leaving the page is what carries it to the
  // store.
  ASSERT_TRUE(page->OnKillActive());
  EXPECT_DOUBLE_EQ(store.dxf.inScale, 0.5);
  EXPECT_EQ(store.dxf.inPaper, 1);
  EXPECT_EQ(store.dxf.inPosition, 0);
}

TEST_F(ConversionSheet, SavePageRadiusAndDefaults) {
  auto page = Shown<CDxfExportPage>();
  EXPECT_FALSE(page->radius->isEnabled());
  page->toCircle->setChecked(true);
  EXPECT_TRUE(page->radius->isEnabled());
  // The guide button fills in a proposed radius, 0.35, which is then stored like a typed one.
  page->guide->click();
  EXPECT_EQ(page->radius->text(), QStringLiteral("0.35"));
  page->binary->setChecked(true);
  page->under->setValue(9);
  ASSERT_TRUE(page->OnKillActive());
  EXPECT_DOUBLE_EQ(store.dxf.circToPoint, 0.35);
  EXPECT_EQ(store.dxf.binary, 1);
  EXPECT_EQ(store.dxf.under, 9);
  // Button 1209 resets the controls to the defaults. The radius option goes off and under returns
  // from 9 to 4.
  Ctl<QPushButton>(page.get(), 1209)->click();
  EXPECT_FALSE(page->toCircle->isChecked());
  EXPECT_EQ(page->radius->text(), QStringLiteral("0.35"));  // the text stays
  EXPECT_EQ(page->under->value(), 4);
  EXPECT_TRUE(page->ascii->isChecked());
}

TEST_F(ConversionSheet, TenLineLayerList) {
  const std::filesystem::path dxl = folder / "ten.dxl";
  {
    // Binary mode keeps the written CR LF pairs as they are on every platform; the read-back
    // further down uses it for the same reason.
    std::ofstream out(dxl, std::ios::binary);
    for (int n = 0; n < 10; ++n) out << "L" << n << "\r\n";
  }
  store.LoadSaveDxfSettings(0, nullptr);
  // An entry beyond the ten lines of the file. Opening the file must replace it by its default, so
  // a short list does not leave old names behind.
  store.SetDxfLayerName("OLD", 200);
  // One hook serves both directions: save selects the file to write, otherwise the ten-line file
  // is opened.
  ConvHooks().chooseFile = [&](QWidget*, bool save, const QString&, const QString& ext,
                               const QString&) {
    EXPECT_EQ(ext, QStringLiteral("dxl"));
    return QString::fromStdString((save ? folder / "out.dxl" : dxl).string());
  };
  auto page = Shown<CDxfLayerPage>();
  ASSERT_EQ(page->list->topLevelItemCount(), 256);
  page->OnOpen();
  const DxfOptions& o = store.dxf;
  EXPECT_EQ(o.layerMap[9].name, "L9");
  EXPECT_EQ(o.layerMap[10].name, "0-A");
  // Default names are the entry number as two hexadecimal digits with a dash: 200 = 12 * 16 + 8
  // gives "C-8", and 10 gives "0-A".
  EXPECT_EQ(o.layerMap[200].name, "C-8");
  EXPECT_EQ(o.layerMap[255].name, "F-F");
  EXPECT_EQ(page->list->topLevelItem(10)->text(1), QStringLiteral("0-A"));
  EXPECT_EQ(page->list->topLevelItem(3)->text(1), QStringLiteral("L3"));
  // The map went to the profile at once.
  cw::Profile again("Tevara7", folder);
  // Read through a second Profile on the same folder, and without OnKillActive having run, so the
  // value must have been written by OnOpen itself.
  EXPECT_EQ(again.GetString("DXF", "DXF_Layer#9"), "L9");
  // Saving writes 256 CR LF lines.
  page->OnSave();
  std::ifstream in(folder / "out.dxl", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 256);
  EXPECT_EQ(bytes.substr(0, 4), "L0\r\n");
}

// A DXF text file of the given layer table, one line on each given layer
// and the line type "ODDDASH" no own line type lists.
std::string ConvSheetDxfOf(const std::vector<std::string>& tableLayers,
                           const std::vector<std::string>& lineLayers) {
  std::string t;
  // Appends one DXF group, the code on one line and its value on the next. The calls are chained
  // by the comma operator, which keeps them in order.
  auto g = [&t](int code, const std::string& v) { t += std::to_string(code) + "\n" + v + "\n"; };
  g(0, "SECTION"), g(2, "HEADER"), g(9, "$ACADVER"), g(1, "AC1009");
  g(9, "$EXTMIN"), g(10, "0"), g(20, "0"), g(9, "$EXTMAX"), g(10, "400"), g(20, "250");
  g(0, "ENDSEC");
  g(0, "SECTION"), g(2, "TABLES");
  g(0, "TABLE"), g(2, "LTYPE"), g(70, "1");
  // Two elements, a dash of 3.0 and a gap of 1.0, add up to the pattern length 4.0. The lines
  // below carry no line type group, so this table entry is the one place that names ODDDASH.
  g(0, "LTYPE"), g(2, "ODDDASH"), g(70, "0"), g(3, "odd"), g(72, "65"), g(73, "2"),
      g(40, "4.0"), g(49, "3.0"), g(49, "-1.0");
  g(0, "ENDTAB");
  // The table is written even for an empty list, with a count of 0. A line may then name a layer
  // that the table does not hold, as "GHOST" does.
  g(0, "TABLE"), g(2, "LAYER"), g(70, std::to_string(tableLayers.size()));
  for (const std::string& n : tableLayers)
    g(0, "LAYER"), g(2, n), g(70, "0"), g(62, "3"), g(6, "CONTINUOUS");
  g(0, "ENDTAB");
  g(0, "ENDSEC");
  g(0, "SECTION"), g(2, "ENTITIES");
  for (const std::string& n : lineLayers)
    g(0, "LINE"), g(8, n), g(10, "0"), g(20, "0"), g(30, "0"), g(11, "100"), g(21, "50"), g(31, "0");
  g(0, "ENDSEC");
  g(0, "EOF");
  return t;
}

// What a DXF read matched, named and found undefined stays with the
// drawing read: with another drawing current the layer and line-type pages
// offer none of it, and the map the layer page writes (to the profile,
// where every export takes its names from) carries none of its names.
TEST_F(ConversionSheet, ADxfReadStaysWithTheDrawingRead) {
  FormatSettings formats;
  ShellUiState ui;
  // Connects the reader and writer in formats to this store and profile; without it the reads
  // below would not go through the settings the pages show.
  InstallDxfWiring(nullptr, *profile, ui, store, formats);
  DocFileApp app;
  app.formats = &formats;
  store.LoadSaveDxfSettings(0, nullptr);
  // Drawing A: its layer "WALL" takes a free entry of the map.
  const std::filesystem::path pathA = folder / "a.dxf";
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // OpenDocument reads it.
  std::ofstream(pathA, std::ios::binary) << ConvSheetDxfOf({"WALL"}, {"WALL"});
  CDrawDoc docA;
  ASSERT_TRUE(OpenDocument(docA, pathA.string(), app));
  // Drawing C, read with automatic layers off: "GHOST" stays unnamed.
  store.dxf.autoLayer = 0;
  const std::filesystem::path pathC = folder / "c.dxf";
  std::ofstream(pathC, std::ios::binary) << ConvSheetDxfOf({}, {"GHOST"});
  CDrawDoc docC;
  ASSERT_TRUE(OpenDocument(docC, pathC.string(), app));
  // Switched back on after C, so that the pages below are built with the same setting drawing A
  // was read under.
  store.dxf.autoLayer = 1;
  CDrawDoc docB;  // a drawing no DXF read made

  // What the pages must show with each drawing current. A has its layer matched but its line type
  // undefined, C has both undefined, and B, which came from no DXF file, has neither.
  struct Row {
    const char* what;
    CDrawDoc* current;
    bool layerUndefined, lineUndefined, wallMarked;
  } rows[] = {
      {"A", &docA, false, true, true},
      {"C", &docC, true, true, false},
      {"B", &docB, false, false, false},
  };
  for (const Row& r : rows) {
    // The pages learn the current drawing through this hook, so it is set before they are built.
    // The pointer is copied into the lambda, which keeps it independent of the loop variable.
    ConvHooks().docFile = [d = r.current]() -> const DocFileInfo* { return &d->m_File; };
    auto layers = Shown<CDxfLayerPage>();
    EXPECT_EQ(layers->undefButton->isEnabled(), r.layerUndefined) << r.what;
    // Counts the rows with text in the third column, where the match from the read shows. A must
    // have exactly one, for "WALL", and the others none.
    int marked = 0;
    for (int n = 0; n < layers->list->topLevelItemCount(); ++n)
      if (!layers->list->topLevelItem(n)->text(2).isEmpty()) ++marked;
    EXPECT_EQ(marked, r.wallMarked ? 1 : 0) << r.what;
    auto lines = Shown<CDxfLinePage>();
    EXPECT_EQ(lines->undefButton->isEnabled(), r.lineUndefined) << r.what;
  }

  // With B current the layer page writes its map; B's export names no
  // layer "WALL".
  ConvHooks().docFile = [&docB]() -> const DocFileInfo* { return &docB.m_File; };
  ConvHooks().chooseFile = [&](QWidget*, bool, const QString&, const QString&, const QString&) {
    return QString::fromStdString((folder / "b.dxl").string());
  };
  auto page = Shown<CDxfLayerPage>();
  page->OnSave();
  ASSERT_TRUE(formats.dxfWrite.options);
  // Asks for the export options the way a save would, with B still the current drawing.
  const DxfOptions forB = formats.dxfWrite.options();
  for (int n = 0; n < kDxfLayerMapSize; ++n)
    EXPECT_NE(forB.layerMap[static_cast<std::size_t>(n)].name, "WALL") << n;
  EXPECT_TRUE(forB.undefinedLayers.empty());
  EXPECT_TRUE(forB.undefinedLineTypes.empty());
  formats.dxf.hooks = {};
  formats.dxfWrite = {};
}

TEST_F(ConversionSheet, LayerEditGivesDefaultsForEmptyName) {
  auto page = Shown<CDxfLayerPage>();
  for (int n = 3; n <= 5; ++n) {
    store.SetDxfLayerName("X", n);
    page->list->topLevelItem(n)->setSelected(true);
  }
  // Row 0 is taken out of the selection so that the edit covers rows 3 to 5 and nothing else.
  page->list->topLevelItem(0)->setSelected(false);
  // Answers the edit dialog with an empty name and OK. Each selected row must then get its own
  // default, "0-3" to "0-5", and not one shared text.
  ConvHooks().exec = [](QDialog& d) {
    static_cast<CChangeDxfLayerDlg&>(d).name->clear();
    return int(QDialog::Accepted);
  };
  page->OnEdit();
  EXPECT_EQ(store.dxf.layerMap[3].name, "0-3");
  EXPECT_EQ(store.dxf.layerMap[5].name, "0-5");
  EXPECT_EQ(page->list->topLevelItem(4)->text(1), QStringLiteral("0-4"));
}

// The buttons under the layer-name and line-type-name lists: 編集 (line
// types only) and a double click edit, 標準 resets the selected row, すべて
// 標準 every row; left to right 編集, 未定義, 標準, すべて標準.
TEST_F(ConversionSheet, NamePageButtonsRunTheirCommands) {
  int edits = 0;
  // Counts the edit dialogs and cancels each, so the names change through the reset buttons alone.
  ConvHooks().exec = [&edits](QDialog&) {
    ++edits;
    return int(QDialog::Rejected);
  };
  // Compares screen positions, which works even if the two buttons have different parents.
  auto leftOf = [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); };
  DxfOptions& o = store.dxf;
  {
    store.SetDxfLayerName("X", 3);
    store.SetDxfLayerName("Y", 7);
    auto page = Shown<CDxfLayerPage>();
    // The layer page has no edit button; there a double click is the way to edit.
    EXPECT_EQ(Ctl<QPushButton>(page.get(), 1249), nullptr);
    ASSERT_EQ(Ctl<QPushButton>(page.get(), 1331), page->undefButton);
    EXPECT_TRUE(leftOf(page->undefButton, Ctl<QPushButton>(page.get(), 1332)));
    EXPECT_TRUE(leftOf(Ctl<QPushButton>(page.get(), 1332), Ctl<QPushButton>(page.get(), 1209)));
    page->list->clearSelection();
    page->list->topLevelItem(3)->setSelected(true);
    // The signal is emitted directly, which spares the test a real double click and its timing.
    emit page->list->itemDoubleClicked(page->list->topLevelItem(3), 1);
    EXPECT_EQ(edits, 1);
    Ctl<QPushButton>(page.get(), 1332)->click();
    EXPECT_EQ(o.layerMap[3].name, DxfDefaultLayerName(3));
    // Row 7 must survive the reset of the selected row 3; the button for all rows resets it
    // afterwards.
    EXPECT_EQ(o.layerMap[7].name, "Y");
    Ctl<QPushButton>(page.get(), 1209)->click();
    EXPECT_EQ(o.layerMap[7].name, DxfDefaultLayerName(7));
  }
  {
    edits = 0;
    o.lineNames[2] = "ZZ";
    o.lineNames[4] = "QQ";
    auto page = Shown<CDxfLinePage>();
    QPushButton* edit = Ctl<QPushButton>(page.get(), 1249);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(Ctl<QPushButton>(page.get(), 1331), page->undefButton);
    EXPECT_TRUE(leftOf(edit, page->undefButton));
    EXPECT_TRUE(leftOf(page->undefButton, Ctl<QPushButton>(page.get(), 1332)));
    EXPECT_TRUE(leftOf(Ctl<QPushButton>(page.get(), 1332), Ctl<QPushButton>(page.get(), 1209)));
    page->list->clearSelection();
    page->list->topLevelItem(2)->setSelected(true);
    edit->click();
    emit page->list->itemDoubleClicked(page->list->topLevelItem(2), 1);
    // One edit from the button and one from the double click, counted since the reset to 0 above.
    EXPECT_EQ(edits, 2);
    Ctl<QPushButton>(page.get(), 1332)->click();
    EXPECT_EQ(o.lineNames[2], DxfDefaultLineNames(2));
    EXPECT_EQ(o.lineNames[4], "QQ");
    Ctl<QPushButton>(page.get(), 1209)->click();
    EXPECT_EQ(o.lineNames[4], DxfDefaultLineNames(4));
  }
}

TEST_F(ConversionSheet, LineListRule) {
  // Names are separated by single commas and none may be empty, so a leading, trailing or doubled
  // comma fails, as does the empty text.
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"DASHED,HIDDEN", true}, {"DASHED,,HIDDEN", false}, {",DASHED", false},
               {"DASHED,", false},      {"", false},              {"DOT", true}};
  for (const auto& c : cases) EXPECT_EQ(DxfLineListValid(c.text), c.ok) << c.text;
}

TEST_F(ConversionSheet, StylePageChecks) {
  auto page = Shown<CDxfStylePage>();
  const struct {
    const char* h;
    const char* v;
    const char* ratio;
    bool ok;
    // Id of the field that gets the focus on refusal, 0 where the row is accepted.
    int focus;
    // Of these refusals, equal style names are the one that brings a message; the 33-character
    // name, the empty name and the bad ratios are refused without one.
    int messages;
  } cases[] = {
      {"STANDARD", "STANDARD", "0.5", false, 1053, 1},
      {"A", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456", "0.5", false, 1053, 0},
      {"", "V", "0.5", false, 1052, 0},
      {"H", "V", "1.5", false, 1054, 0},
      {"H", "V", "0.05", false, 1054, 0},
      {"H", "V", "0.1", true, 0, 0},
      {"H", "V", "1", true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ratio);
    // Emptied for each row, since the expected number is per row and not a running total.
    messages.clear();
    page->horizontal->setText(QString::fromLatin1(c.h));
    page->vertical->setText(QString::fromLatin1(c.v));
    page->ratio->setText(QString::fromLatin1(c.ratio));
    page->divide->setFocus();
    EXPECT_EQ(page->OnKillActive(), c.ok);
    EXPECT_EQ(messages.size(), c.messages);
    if (c.focus) {
      EXPECT_TRUE(Ctl<QLineEdit>(page.get(), c.focus)->hasFocus());
    }
  }
  // The store holds the values of the last accepted row, so a new row at the end of the table
  // changes these expectations.
  EXPECT_EQ(store.dxf.style[1], "V");
  EXPECT_DOUBLE_EQ(store.dxf.textRate, 1.0);
  page->ratio->setFocus();
  QApplication::processEvents();
  page->OnDefault();
  EXPECT_EQ(page->ratio->text(), QStringLiteral("0.5"));
}

TEST_F(ConversionSheet, OpeningTemplateRebuildsSheet) {
  // A template with its own save values.
  const std::filesystem::path dxt = folder / "t.dxt";
  store.LoadSaveDxfSettings(0, nullptr);
  // Puts 11 into the template file (mode 1 writes, mode 0 reads) and then sets the store back to
  // 4, so a later 11 can have come from the file alone.
  store.dxf.under = 11;
  ASSERT_TRUE(store.LoadSaveDxfSettings(1, &dxt));
  store.dxf.under = 4;
  std::unique_ptr<CConvSheet> sheet(BuildConversionSheet({}, nullptr));
  sheet->show();
  QApplication::processEvents();
  auto* dxf = dynamic_cast<CDxfSheet*>(sheet->Page(0));
  auto* save = dynamic_cast<CDxfExportPage*>(dxf->InnerPage(0));
  save->under->setValue(2);  // an edit the template discards
  // Changing the tab leaves the save page, which stores its 2. This has to happen before the
  // template is opened for the test to show which value wins.
  dxf->Inner()->setCurrentIndex(5);
  auto* templ = dynamic_cast<CDxfTemplatePage*>(dxf->InnerPage(5));
  ASSERT_NE(templ, nullptr);
  ConvHooks().chooseFile = [&](QWidget*, bool, const QString&, const QString&, const QString&) {
    return QString::fromStdString(dxt.string());
  };
  templ->OnOpen();
  EXPECT_FALSE(sheet->isVisible());
  // The sheet does not reopen itself: it closes and posts a command, which the hook merely records
  // here.
  EXPECT_EQ(posted, std::vector<unsigned>{33085});
  // Finishing must not write the old page values over those just loaded from the template.
  FinishConversionSheet(sheet.get());
  // Leaving the save page took 2; the template's 11 replaced it.
  EXPECT_EQ(store.dxf.under, 11);
}

TEST_F(ConversionSheet, RefusedPageKeepsTab) {
  std::unique_ptr<CConvSheet> sheet(BuildConversionSheet({}, nullptr));
  sheet->show();
  QApplication::processEvents();
  auto* dxf = dynamic_cast<CDxfSheet*>(sheet->Page(0));
  dxf->Inner()->setCurrentIndex(4);
  auto* style = dynamic_cast<CDxfStylePage*>(dxf->InnerPage(4));
  // A ratio of 1.5 is out of range, so all three ways out are tried and refused: another inner
  // tab, another outer tab and OK. With 0.8 the same OK goes through.
  style->ratio->setText(QStringLiteral("1.5"));
  dxf->Inner()->setCurrentIndex(0);
  EXPECT_EQ(dxf->Inner()->currentIndex(), 4);
  sheet->Tabs()->setCurrentIndex(1);
  EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
  sheet->accept();
  EXPECT_TRUE(sheet->isVisible());
  style->ratio->setText(QStringLiteral("0.8"));
  sheet->accept();
  EXPECT_FALSE(sheet->isVisible());
  FinishConversionSheet(sheet.get());
  EXPECT_DOUBLE_EQ(store.dxf.textRate, 0.8);
}

// ---- the other pages -------------------------------------------------------------------------

TEST_F(ConversionSheet, JwcLayerNoneAndPenTables) {
  auto page = Shown<CJwcPenPage>();
  // Sixteen layers plus a last entry, index 16, that means no layer. Choosing it disables the
  // colour and line type, and it is stored as -1.
  EXPECT_EQ(page->layer->count(), 17);
  EXPECT_EQ(page->layer->itemText(16), QStringLiteral("Ｘ"));
  EXPECT_FALSE(page->color->isEnabled());
  page->layer->setCurrentIndex(3);
  EXPECT_TRUE(page->color->isEnabled());
  page->layer->setCurrentIndex(16);
  EXPECT_FALSE(page->lineType->isEnabled());
  // Decides which pen table the standard button takes, B when it answers true and A when false, so
  // it is set before the click.
  ConvHooks().paletteChanged = [] { return true; };
  Ctl<QPushButton>(page.get(), 1209)->click();
  ASSERT_TRUE(page->OnKillActive());
  const JwcConvSettings& j = store.jwc;
  EXPECT_EQ(j.addi[0], -1);
  for (std::size_t n = 0; n < 16; ++n) EXPECT_EQ(j.pens[n], kJwcPenTableB[n]) << n;
  // Entry 16 lies past the 16 table values compared above and has a value of its own.
  EXPECT_EQ(j.pens[16], 12);
  EXPECT_TRUE(page->visited);
  ConvHooks().paletteChanged = [] { return false; };
  page->OnStandardPens();
  page->OnKillActive();
  EXPECT_EQ(store.jwc.pens[1], kJwcPenTableA[1]);
}

TEST_F(ConversionSheet, ConverterFolders) {
  const std::filesystem::path both = folder / "both", one = folder / "one";
  std::filesystem::create_directories(both);
  std::filesystem::create_directories(one);
  // Stub programs with the execute permission set; the page goes by what it finds in the folder.
  for (const auto& p : {both / "WexlarCon.exe", both / "TeighaFileConverter.exe", one / "WexlarCon.exe"}) {
    std::ofstream(p) << "#!/bin/sh\n";
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
  }
  auto page = Shown<CEtcExportPage>();
  EXPECT_FALSE(page->version->isEnabled());
  page->folder->setText(QString::fromStdString(both.string()));
  EXPECT_TRUE(page->version->isEnabled());
  // The version list follows the folder text at once. Both programs together give kind 4 with a
  // list starting at 2010; the second folder gives kind 2 with R14 current.
  EXPECT_EQ(page->shownKind, 4);
  EXPECT_EQ(page->version->itemText(0), QStringLiteral("2010"));
  page->folder->setText(QString::fromStdString(one.string()));
  EXPECT_EQ(page->shownKind, 2);
  EXPECT_EQ(page->version->currentText(), QStringLiteral("R14"));
}

TEST_F(ConversionSheet, ImageAndWebRefusals) {
  auto img = Shown<CImgExportPage>();
  img->byPixels->setChecked(true);
  // One value too large, one that is no number and one too small; 3840 is then accepted.
  for (const char* t : {"4000", "abc", "31"}) {
    img->pixels->setEditText(QString::fromLatin1(t));
    EXPECT_FALSE(img->OnKillActive()) << t;
  }
  img->pixels->setEditText(QStringLiteral("3840"));
  EXPECT_TRUE(img->OnKillActive());
  // With another size mode chosen the dpi text is not looked at, so even "abc" lets the page go.
  img->view->setChecked(true);
  img->dpi->setEditText(QStringLiteral("abc"));
  EXPECT_TRUE(img->OnKillActive());
  auto web = Shown<CWebExportPage>();
  web->vmlSize->setText(QStringLiteral("0"));
  EXPECT_FALSE(web->OnKillActive());
  EXPECT_TRUE(web->vmlSize->hasFocus());
  web->vmlSize->setText(QStringLiteral("300"));
  web->list->setCurrentItem(web->list->topLevelItem(2));
  web->OnMethodChosen(2);
  EXPECT_TRUE(web->OnKillActive());
  EXPECT_EQ(store.web.vmlSize, 300);
  // The chosen method, 2, is kept one place further than the list row: row 2 goes to index 3.
  EXPECT_EQ(store.web.lineType[3], 2);
  // Three refused pixel sizes and one refused VML size; the accepted values add no beep.
  EXPECT_EQ(beeps, 4);
}

TEST_F(ConversionSheet, VisitedPagesSavedAfterClose) {
  std::unique_ptr<CConvSheet> sheet(BuildConversionSheet({2, false, 1, "*.pdf"}, nullptr));
  sheet->show();
  QApplication::processEvents();
  auto* pdf = dynamic_cast<CPdfPage*>(sheet->Page(0));
  ASSERT_NE(pdf, nullptr);
  pdf->simple->setChecked(true);
  EXPECT_FALSE(pdf->points->isEnabled());
  sheet->reject();  // the close box takes the values too
  FinishConversionSheet(sheet.get());
  cw::Profile again("Tevara7", folder);
  // The default of -1 tells a missing entry apart from a stored mode.
  EXPECT_EQ(again.GetInt("PDF", "Mode", -1), 1);
  // The web page was in the sheet but was not visited, so nothing of it may reach the profile.
  EXPECT_FALSE(again.HasValue("WEB", "Vml_Size"));
}

}  // namespace
}  // namespace tv
