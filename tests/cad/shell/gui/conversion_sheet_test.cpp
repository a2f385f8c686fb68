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
#include "cad/formats/dxf/dxf_options.h"
#include "cad/shell/widgets/list_controls.h"
#include "cad/tools/settings/conversion_settings.h"
#include "platform/profile.h"
#include "gui_test_util.h"

namespace tv {
namespace {

class ConversionSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    folder = test::FreshFolder("conversion-sheet");
    profile = std::make_unique<cw::Profile>("Tevara7", folder);
    ConversionStore& s = ProgramConversion();
    saved = ConvHooks();
    s.SetProfile(profile.get());
    s.SetDefaults();
    s.ResetLoadedFlag();
    ConvHooks() = {};
    ConvHooks().beep = [this] { ++beeps; };
    ConvHooks().message = [this](QWidget*, const QString& t) { messages << t; };
    ConvHooks().postCommand = [this](unsigned id) { posted.push_back(id); };
  }
  void TearDown() override {
    ProgramConversion().SetProfile(nullptr);
    ProgramConversion().SetDefaults();
    ConvHooks() = saved;
  }
  // Shows the page alone, initialised, with the focus somewhere else.
  template <class P>
  std::unique_ptr<P> Shown() {
    auto p = std::make_unique<P>();
    p->initDone = true;
    p->OnInitPage();
    p->show();
    QApplication::setActiveWindow(p.get());
    QApplication::processEvents();
    return p;
  }
  template <class W>
  static W* Ctl(QWidget* page, int id) {
    return page->findChild<W*>(QString::number(id));
  }

  std::filesystem::path folder;
  std::unique_ptr<cw::Profile> profile;
  ConvSheetHooks saved;
  int beeps = 0;
  QStringList messages;
  std::vector<unsigned> posted;
};

TEST_F(ConversionSheet, PagesByContext) {
  const struct {
    ConvSheetContext ctx;
    std::vector<ConvPage> outer;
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
    EXPECT_EQ(l.outer[static_cast<std::size_t>(l.first)], c.first);
  }
}

TEST_F(ConversionSheet, MenuSheetHasNineAndSixPages) {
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
  EXPECT_EQ(dxf->Inner()->tabText(5), QStringLiteral("テンプレート"));
  sheet->show();
  QApplication::processEvents();
  EXPECT_EQ(sheet->Tabs()->currentIndex(), 0);
  EXPECT_TRUE(dxf->InnerPage(0)->initDone);
  // The DXF settings were loaded for the sheet.
  EXPECT_TRUE(ProgramConversion().DxfLoaded());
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
  EXPECT_FALSE(ProgramConversion().DxfLoaded());
  sheet->accept();
  FinishConversionSheet(sheet.get());
}

TEST_F(ConversionSheet, OpenPageRefusesLayerAndRadius) {
  auto page = Shown<CDxfInportPage>();
  const struct {
    const char* layer;
    const char* radius;
    QWidget* refusedAt;
  } cases[] = {
      {"256", "0", page->undefLayer},
      {"12", "-1", page->circleRadius},
      {"12", "abc", page->circleRadius},
      {"12", "0", nullptr},
  };
  page->undef->setChecked(true);
  page->toPoint->setChecked(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layer) + "/" + c.radius);
    page->undefLayer->setText(QString::fromLatin1(c.layer));
    page->circleRadius->setText(QString::fromLatin1(c.radius));
    page->paperMode->setFocus();
    const int before = beeps;
    EXPECT_EQ(page->OnKillActive(), c.refusedAt == nullptr);
    if (c.refusedAt) {
      EXPECT_EQ(beeps, before + 1);
      EXPECT_TRUE(c.refusedAt->hasFocus());
    }
  }
  // "0" is taken and turns the conversion off.
  EXPECT_EQ(ProgramConversion().dxf.circToPoint, 0.0);
  EXPECT_EQ(ProgramConversion().dxf.undefLayer, 12);
  page->undef->setChecked(false);
  ASSERT_TRUE(page->OnKillActive());
  EXPECT_EQ(ProgramConversion().dxf.undefLayer, -1);
}

TEST_F(ConversionSheet, OpenPageEnabling) {
  ProgramConversion().dxf.autoLayer = 0;
  auto page = Shown<CDxfInportPage>();
  EXPECT_FALSE(page->setLayer->isEnabled());
  EXPECT_FALSE(page->sort->isEnabled());
  EXPECT_FALSE(page->sortNo->isEnabled());
  page->autoLayer->setChecked(true);
  EXPECT_TRUE(page->sort->isEnabled());
  page->setLayer->setChecked(false);
  EXPECT_FALSE(page->sort->isEnabled());
  EXPECT_FALSE(page->summary->isEnabled());
  page->paperMode->setCurrentIndex(2);
  EXPECT_TRUE(page->paperButton->isEnabled());
}

TEST_F(ConversionSheet, EnlargementScale) {
  auto page = Shown<CDxfInportPage>();
  page->paperMode->setCurrentIndex(2);
  EXPECT_EQ(page->summary->text(), QStringLiteral("A3 1:100 中央"));
  ConvHooks().exec = [](QDialog& d) {
    auto& dlg = static_cast<CDxfPaperScaleDlg&>(d);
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
  EXPECT_DOUBLE_EQ(page->scale, 0.5);
  EXPECT_EQ(page->summary->text(), QStringLiteral("A1 X2 左下"));
  ASSERT_TRUE(page->OnKillActive());
  EXPECT_DOUBLE_EQ(ProgramConversion().dxf.inScale, 0.5);
  EXPECT_EQ(ProgramConversion().dxf.inPaper, 1);
  EXPECT_EQ(ProgramConversion().dxf.inPosition, 0);
}

TEST_F(ConversionSheet, SavePageRadiusAndDefaults) {
  auto page = Shown<CDxfExportPage>();
  EXPECT_FALSE(page->radius->isEnabled());
  page->toCircle->setChecked(true);
  EXPECT_TRUE(page->radius->isEnabled());
  page->guide->click();
  EXPECT_EQ(page->radius->text(), QStringLiteral("0.35"));
  page->binary->setChecked(true);
  page->under->setValue(9);
  ASSERT_TRUE(page->OnKillActive());
  EXPECT_DOUBLE_EQ(ProgramConversion().dxf.circToPoint, 0.35);
  EXPECT_EQ(ProgramConversion().dxf.binary, 1);
  EXPECT_EQ(ProgramConversion().dxf.under, 9);
  Ctl<QPushButton>(page.get(), 1209)->click();
  EXPECT_FALSE(page->toCircle->isChecked());
  EXPECT_EQ(page->radius->text(), QStringLiteral("0.35"));  // the text stays
  EXPECT_EQ(page->under->value(), 4);
  EXPECT_TRUE(page->ascii->isChecked());
}

TEST_F(ConversionSheet, TenLineLayerList) {
  const std::filesystem::path dxl = folder / "ten.dxl";
  {
    std::ofstream out(dxl, std::ios::binary);
    for (int n = 0; n < 10; ++n) out << "L" << n << "\r\n";
  }
  ProgramConversion().LoadSaveDxfSettings(0, nullptr);
  ProgramConversion().SetDxfLayerName("OLD", 200);
  ConvHooks().chooseFile = [&](QWidget*, bool save, const QString&, const QString& ext,
                               const QString&) {
    EXPECT_EQ(ext, QStringLiteral("dxl"));
    return QString::fromStdString((save ? folder / "out.dxl" : dxl).string());
  };
  auto page = Shown<CDxfLayerPage>();
  ASSERT_EQ(page->list->topLevelItemCount(), 256);
  page->OnOpen();
  const DxfOptions& o = ProgramConversion().dxf;
  EXPECT_EQ(o.layerMap[9].name, "L9");
  EXPECT_EQ(o.layerMap[10].name, "0-A");
  EXPECT_EQ(o.layerMap[200].name, "C-8");
  EXPECT_EQ(o.layerMap[255].name, "F-F");
  EXPECT_EQ(page->list->topLevelItem(10)->text(1), QStringLiteral("0-A"));
  EXPECT_EQ(page->list->topLevelItem(3)->text(1), QStringLiteral("L3"));
  // The map went to the profile at once.
  cw::Profile again("Tevara7", folder);
  EXPECT_EQ(again.GetString("DXF", "DXF_Layer#9"), "L9");
  // Saving writes 256 CR LF lines.
  page->OnSave();
  std::ifstream in(folder / "out.dxl", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 256);
  EXPECT_EQ(bytes.substr(0, 4), "L0\r\n");
}

TEST_F(ConversionSheet, LayerEditGivesDefaultsForEmptyName) {
  auto page = Shown<CDxfLayerPage>();
  for (int n = 3; n <= 5; ++n) {
    ProgramConversion().SetDxfLayerName("X", n);
    page->list->topLevelItem(n)->setSelected(true);
  }
  page->list->topLevelItem(0)->setSelected(false);
  ConvHooks().exec = [](QDialog& d) {
    static_cast<CChangeDxfLayerDlg&>(d).name->clear();
    return int(QDialog::Accepted);
  };
  page->OnEdit();
  EXPECT_EQ(ProgramConversion().dxf.layerMap[3].name, "0-3");
  EXPECT_EQ(ProgramConversion().dxf.layerMap[5].name, "0-5");
  EXPECT_EQ(page->list->topLevelItem(4)->text(1), QStringLiteral("0-4"));
}

// The buttons under the layer-name and line-type-name lists: 編集 (line
// types only) and a double click edit, 標準 resets the selected row, すべて
// 標準 every row; left to right 編集, 未定義, 標準, すべて標準.
TEST_F(ConversionSheet, NamePageButtonsRunTheirCommands) {
  int edits = 0;
  ConvHooks().exec = [&edits](QDialog&) {
    ++edits;
    return int(QDialog::Rejected);
  };
  auto leftOf = [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); };
  DxfOptions& o = ProgramConversion().dxf;
  {
    ProgramConversion().SetDxfLayerName("X", 3);
    ProgramConversion().SetDxfLayerName("Y", 7);
    auto page = Shown<CDxfLayerPage>();
    EXPECT_EQ(Ctl<QPushButton>(page.get(), 1249), nullptr);
    ASSERT_EQ(Ctl<QPushButton>(page.get(), 1331), page->undefButton);
    EXPECT_TRUE(leftOf(page->undefButton, Ctl<QPushButton>(page.get(), 1332)));
    EXPECT_TRUE(leftOf(Ctl<QPushButton>(page.get(), 1332), Ctl<QPushButton>(page.get(), 1209)));
    page->list->clearSelection();
    page->list->topLevelItem(3)->setSelected(true);
    emit page->list->itemDoubleClicked(page->list->topLevelItem(3), 1);
    EXPECT_EQ(edits, 1);
    Ctl<QPushButton>(page.get(), 1332)->click();
    EXPECT_EQ(o.layerMap[3].name, DxfDefaultLayerName(3));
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
    EXPECT_EQ(edits, 2);
    Ctl<QPushButton>(page.get(), 1332)->click();
    EXPECT_EQ(o.lineNames[2], DxfDefaultLineNames(2));
    EXPECT_EQ(o.lineNames[4], "QQ");
    Ctl<QPushButton>(page.get(), 1209)->click();
    EXPECT_EQ(o.lineNames[4], DxfDefaultLineNames(4));
  }
}

TEST_F(ConversionSheet, LineListRule) {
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
    int focus;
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
  EXPECT_EQ(ProgramConversion().dxf.style[1], "V");
  EXPECT_DOUBLE_EQ(ProgramConversion().dxf.textRate, 1.0);
  page->ratio->setFocus();
  QApplication::processEvents();
  page->OnDefault();
  EXPECT_EQ(page->ratio->text(), QStringLiteral("0.5"));
}

TEST_F(ConversionSheet, OpeningTemplateRebuildsSheet) {
  // A template with its own save values.
  const std::filesystem::path dxt = folder / "t.dxt";
  ProgramConversion().LoadSaveDxfSettings(0, nullptr);
  ProgramConversion().dxf.under = 11;
  ASSERT_TRUE(ProgramConversion().LoadSaveDxfSettings(1, &dxt));
  ProgramConversion().dxf.under = 4;
  std::unique_ptr<CConvSheet> sheet(BuildConversionSheet({}, nullptr));
  sheet->show();
  QApplication::processEvents();
  auto* dxf = dynamic_cast<CDxfSheet*>(sheet->Page(0));
  auto* save = dynamic_cast<CDxfExportPage*>(dxf->InnerPage(0));
  save->under->setValue(2);  // an edit the template discards
  dxf->Inner()->setCurrentIndex(5);
  auto* templ = dynamic_cast<CDxfTemplatePage*>(dxf->InnerPage(5));
  ASSERT_NE(templ, nullptr);
  ConvHooks().chooseFile = [&](QWidget*, bool, const QString&, const QString&, const QString&) {
    return QString::fromStdString(dxt.string());
  };
  templ->OnOpen();
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(posted, std::vector<unsigned>{33085});
  FinishConversionSheet(sheet.get());
  // Leaving the save page took 2; the template's 11 replaced it.
  EXPECT_EQ(ProgramConversion().dxf.under, 11);
}

TEST_F(ConversionSheet, RefusedPageKeepsTab) {
  std::unique_ptr<CConvSheet> sheet(BuildConversionSheet({}, nullptr));
  sheet->show();
  QApplication::processEvents();
  auto* dxf = dynamic_cast<CDxfSheet*>(sheet->Page(0));
  dxf->Inner()->setCurrentIndex(4);
  auto* style = dynamic_cast<CDxfStylePage*>(dxf->InnerPage(4));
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
  EXPECT_DOUBLE_EQ(ProgramConversion().dxf.textRate, 0.8);
}

// ---- the other pages -------------------------------------------------------------------------

TEST_F(ConversionSheet, JwcLayerNoneAndPenTables) {
  auto page = Shown<CJwcPenPage>();
  EXPECT_EQ(page->layer->count(), 17);
  EXPECT_EQ(page->layer->itemText(16), QStringLiteral("Ｘ"));
  EXPECT_FALSE(page->color->isEnabled());
  page->layer->setCurrentIndex(3);
  EXPECT_TRUE(page->color->isEnabled());
  page->layer->setCurrentIndex(16);
  EXPECT_FALSE(page->lineType->isEnabled());
  ConvHooks().paletteChanged = [] { return true; };
  Ctl<QPushButton>(page.get(), 1209)->click();
  ASSERT_TRUE(page->OnKillActive());
  const JwcConvSettings& j = ProgramConversion().jwc;
  EXPECT_EQ(j.addi[0], -1);
  for (std::size_t n = 0; n < 16; ++n) EXPECT_EQ(j.pens[n], kJwcPenTableB[n]) << n;
  EXPECT_EQ(j.pens[16], 12);
  EXPECT_TRUE(page->visited);
  ConvHooks().paletteChanged = [] { return false; };
  page->OnStandardPens();
  page->OnKillActive();
  EXPECT_EQ(ProgramConversion().jwc.pens[1], kJwcPenTableA[1]);
}

TEST_F(ConversionSheet, ConverterFolders) {
  const std::filesystem::path both = folder / "both", one = folder / "one";
  std::filesystem::create_directories(both);
  std::filesystem::create_directories(one);
  for (const auto& p : {both / "WexlarCon.exe", both / "TeighaFileConverter.exe", one / "WexlarCon.exe"}) {
    std::ofstream(p) << "#!/bin/sh\n";
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
  }
  auto page = Shown<CEtcExportPage>();
  EXPECT_FALSE(page->version->isEnabled());
  page->folder->setText(QString::fromStdString(both.string()));
  EXPECT_TRUE(page->version->isEnabled());
  EXPECT_EQ(page->shownKind, 4);
  EXPECT_EQ(page->version->itemText(0), QStringLiteral("2010"));
  page->folder->setText(QString::fromStdString(one.string()));
  EXPECT_EQ(page->shownKind, 2);
  EXPECT_EQ(page->version->currentText(), QStringLiteral("R14"));
}

TEST_F(ConversionSheet, ImageAndWebRefusals) {
  auto img = Shown<CImgExportPage>();
  img->byPixels->setChecked(true);
  for (const char* t : {"4000", "abc", "31"}) {
    img->pixels->setEditText(QString::fromLatin1(t));
    EXPECT_FALSE(img->OnKillActive()) << t;
  }
  img->pixels->setEditText(QStringLiteral("3840"));
  EXPECT_TRUE(img->OnKillActive());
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
  EXPECT_EQ(ProgramConversion().web.vmlSize, 300);
  EXPECT_EQ(ProgramConversion().web.lineType[3], 2);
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
  EXPECT_EQ(again.GetInt("PDF", "Mode", -1), 1);
  EXPECT_FALSE(again.HasValue("WEB", "Vml_Size"));
}

}  // namespace
}  // namespace tv
