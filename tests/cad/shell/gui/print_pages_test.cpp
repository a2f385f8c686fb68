/*
 * Drives the pages of the print method sheet as real widgets and checks what their texts, choices
 * and clicks leave in the settings, the drawing's print record and the page files. The fixture
 * hands the pages an environment of pointers to its own drawing, settings and program state, and
 * replaces warnings, beeps and file questions with recorders or fixed answers. Fake printer ports
 * supply known names and papers, except in the test that uses the system's printers. Typed values
 * are mostly taken over when a page is left through OnKillActive. The last test runs the whole
 * sheet and answers it from a timer.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <map>

#include "cad/model/draw_doc.h"
#include "cad/shell/dialogs/print_line_page.h"
#include "cad/shell/dialogs/print_mode_page.h"
#include "cad/shell/dialogs/print_seq_page.h"
#include "cad/shell/dialogs/print_sheet_page.h"
#include "cad/shell/dialogs/print_wide_page.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/widgets/owner_buttons.h"
#include "platform/ini_file.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// Two printers: "Desk" knows A4 (9) and A3 (8), "Plotter" A1 (2).
class FakePrinters : public PrinterPort {
 public:
  std::vector<std::string> PrinterNames() override { return {"Desk", "Plotter"}; }
  std::string DefaultPrinter() override { return "Desk"; }
  // Gives the paper a printer is currently set to. An unknown name returns false and leaves both
  // outputs as they were.
  bool PaperOf(const std::string& name, int* code, std::string* paperName) override {
    if (name == "Desk") *code = 9, *paperName = "A4";
    else if (name == "Plotter") *code = 2, *paperName = "A1";
    else return false;
    return true;
  }
  // An empty string means the printer has no such paper; only "Desk" has named ones here.
  std::string PaperName(const std::string& name, int code) override {
    if (name == "Desk" && code == 8) return "A3";
    if (name == "Desk" && code == 9) return "A4";
    return std::string();
  }
  // False acts as a cancelled dialog, with the choice unchanged.
  bool SetupDialog(QWidget*, PrinterChoice&) override { return false; }
};

// Sets up the environment shared by the page tests. The warnings and beeps add up over a whole
// test, so a test that checks them repeatedly clears them in between.
class PrintPages : public ::testing::Test {
 protected:
  void SetUp() override {
    test::TestApp();
    print.SetPort(std::make_unique<FakePrinters>());
    // Kept before the hooks below are replaced, because those capture this fixture; TearDown puts
    // the kept ones back.
    saved = print.hooks;
    print.hooks.warn = [this](QWidget*, int id) { warnings.push_back(id); };
    print.hooks.beep = [this] { ++beeps; };
    print.hooks.addRecent = [](int, const QString&) {};
    print.hooks.recentFiles = [](int) { return QStringList(); };
    print.hooks.chooseColor = [](std::uint32_t&, QWidget*) { return false; };
    // The environment only points at the fixture's members, so a page built from it must not
    // outlive the test.
    env.doc = &doc;
    env.print = &print;
    env.settings = &settings;
    env.program = &program;
    env.saveGroup = [this](int g) { savedGroups.push_back(g); };
    // The drawing starts with the widths, line types and print record that the settings describe,
    // so a later difference comes from what the test did to a page.
    doc.m_WidthMm = settings.prints.Line_Wide;
    doc.m_LineTypes = settings.prints.Line_Types;
    doc.m_Native.printSettings = PrintDefaultsOf(settings);
    folder = test::FreshFolder("print-pages");
    print.sheet = PrintSheetState{};
    print.printList.clear();
    print.printListFile.clear();
  }
  void TearDown() override {
    print.hooks = saved;
    // Drops the fake port and returns to the system's own printers. SetupPrinters holds a pointer
    // to a counter inside a test body, which no longer exists at this point.
    print.SetPort(nullptr);
  }
  QString F(const char* name) const { return QString::fromStdString((folder / name).string()); }

  CDrawDoc doc;
  AppSettings settings;
  PrintProgramSettings program;
  PrintProgram print;
  PrintSheetEnv env;
  PrintSheetHooks saved;
  std::vector<int> warnings;
  std::vector<int> savedGroups;
  int beeps = 0;
  std::filesystem::path folder;
};

TEST_F(PrintPages, MethodPageFactorRules) {
  CPrintModePage page(env);
  page.ShowForm();
  page.ReadPrinterInfo();
  struct Case {
    int method;
    const char* factor;
    bool leaves;
    // Compared only in rows where the page may be left; a refused factor keeps the page active,
    // and what the form holds then is not checked.
    int storedMethod;
  } cases[] = {
      {2, "100", true, 0},  // 100 % is the same size
      {2, "150", true, 2},
      {2, "0", false, 2},
      {2, "10001", false, 2},
      {1, "abc", true, 1},  // the factor is not read unless printing by factor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    // Counted afresh for each row, so a refusal must beep exactly once and an accepted factor not
    // at all.
    beeps = 0;
    page.method->setCurrentIndex(c.method);
    page.factor->setText(QString::fromLatin1(c.factor));
    EXPECT_EQ(c.leaves, page.OnKillActive());
    EXPECT_EQ(c.leaves ? 0 : 1, beeps);
    if (c.leaves) {
      EXPECT_EQ(c.storedMethod, page.form.method);
    }
  }
  // Cancel takes a factor outside the range as 100.
  page.factor->setText(QStringLiteral("0"));
  page.OnCancelPage();
  EXPECT_EQ(100, page.form.factor);
}

TEST_F(PrintPages, MethodFileAndPrinter) {
  CPrintModePage page(env);
  page.ShowForm();
  page.ReadPrinterInfo();
  EXPECT_EQ(QStringLiteral("Desk"), page.printerName->text());
  // The paper code comes from the port, where "Desk" is set to A4, code 9. WriteFile needs it for
  // the printer section, which is why the first file is written without a warning.
  EXPECT_EQ(9, page.keptPaperCode);
  page.method->setCurrentIndex(2);
  page.factor->setText(QStringLiteral("250"));
  page.WriteFile(F("a.pmd"));
  EXPECT_TRUE(warnings.empty());

  // A file naming an unknown printer: message 926, the printer stays.
  ASSERT_TRUE(cw::WriteFileAtomically(folder / "b.pmd",
                                      "[Mode]\r\nFactor=1 4 90\r\n[Printer]\r\nName=Nowhere\r\nPaper=9 0\r\n"));
  // The Mode section counts even though the printer is refused: in "1 4 90" the 1 selects the
  // method and the 4 the paper, as the last two checks show.
  page.ReadFile(F("b.pmd"));
  EXPECT_EQ(std::vector<int>{926}, warnings);
  EXPECT_EQ("Desk", print.Printer().name);
  EXPECT_EQ(1, page.method->currentIndex());
  EXPECT_EQ(4, page.paper->currentIndex());

  // A known printer with its paper and orientation.
  ASSERT_TRUE(cw::WriteFileAtomically(folder / "c.pmd", "[Printer]\r\nName=Desk\r\nPaper=8 0\r\n"));
  page.ReadFile(F("c.pmd"));
  EXPECT_EQ(8, print.Printer().paperCode);
  // The second number of "Paper=8 0" is the orientation in the file's own counting: 0 there
  // becomes 1 in the printer choice, which is portrait.
  EXPECT_EQ(1, print.Printer().orientation);
  EXPECT_TRUE(page.portrait->isChecked());

  // Without a known paper only the Mode section is written, with 927.
  warnings.clear();
  // -1 stands for a paper that is not known.
  page.keptPaperCode = -1;
  page.WriteFile(F("d.pmd"));
  EXPECT_EQ(std::vector<int>{927}, warnings);
  EXPECT_EQ(std::string::npos, cw::ReadWholeFile(folder / "d.pmd")->find("[Printer]"));
}

// A system with printers (the fake's two) or none at all; its set-up
// dialog answers "Desk" with A3 and counts how often it was asked.
class SetupPrinters : public FakePrinters {
 public:
  // The counter belongs to the test, because the port itself is handed over to the print program
  // and the test keeps no access to it.
  SetupPrinters(bool any, int* setups) : any_(any), setups_(setups) {}
  std::vector<std::string> PrinterNames() override {
    return any_ ? FakePrinters::PrinterNames() : std::vector<std::string>{};
  }
  std::string DefaultPrinter() override { return any_ ? FakePrinters::DefaultPrinter() : ""; }
  bool PaperOf(const std::string& name, int* code, std::string* paperName) override {
    return any_ && FakePrinters::PaperOf(name, code, paperName);
  }
  // Succeeds even when the port reports no printers, so a page that began without one can be given
  // "Desk" through the dialog.
  bool SetupDialog(QWidget*, PrinterChoice& choice) override {
    ++*setups_;
    choice.name = "Desk";
    choice.paperCode = 8;
    choice.paperName = "A3";
    return true;
  }

 private:
  bool any_;
  int* setups_;
};

TEST_F(PrintPages, PrinterSetupFromTheButtonAndThePrinterTexts) {
  struct Case {
    bool printers;
    const char* control;  // clicked: the button or one of the two texts
  } cases[] = {{true, "1483"}, {false, "1483"}, {true, "1028"}, {true, "1029"}, {false, "1028"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.printers ? "printers, " : "no printer, ") + c.control);
    // Declared before the port that points at it and new for each row, so the count belongs to a
    // single click.
    int setups = 0;
    print.SetPort(std::make_unique<SetupPrinters>(c.printers, &setups));
    CPrintModePage page(env);
    page.ShowForm();
    page.ReadPrinterInfo();
    // The controls are found by object name, which is their number as text: 1483 is the button,
    // 1028 and 1029 are the two printer texts.
    auto* target = page.findChild<QWidget*>(QString::fromLatin1(c.control));
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton);
    // Exactly one dialog per click, whichever control was hit and whether or not there was a
    // printer before; the page then shows the dialog's answer in place of what ReadPrinterInfo had
    // found.
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(page.printerName->text(), QStringLiteral("Desk"));
    EXPECT_EQ(page.printerPaper->text(), QStringLiteral("A3"));
    EXPECT_EQ(page.keptPaperCode, 8);
  }
}

TEST_F(PrintPages, SystemWithoutPrintersPrintsToAPdfFile) {
  // The system's own printers, whatever this machine has: the page always
  // names a printer (the PDF writer when there is no other), with its paper
  // and orientation.
  print.SetPort(nullptr);
  CPrintModePage page(env);
  page.ShowForm();
  page.ReadPrinterInfo();
  EXPECT_TRUE(print.HasPrinter());
  EXPECT_FALSE(page.printerName->text().isEmpty());
  EXPECT_FALSE(page.printerPaper->text().isEmpty());
  EXPECT_TRUE(page.portrait->isEnabled());
  EXPECT_TRUE(page.landscape->isEnabled());
  const std::vector<std::string> names = print.Port().PrinterNames();
  // Must stop the test here, since back() on an empty list is undefined.
  ASSERT_FALSE(names.empty());
  // The PDF writer comes last in the list, after whatever printers the machine has.
  EXPECT_EQ(names.back(), kPdfPrinterName);
  // The PDF writer's papers are the standard ones; a file naming it reads back.
  EXPECT_EQ(print.Port().PaperName(kPdfPrinterName, 8), "A3");
  // The choice is made by paper code alone; the name "A3" checked next is looked up from code 8.
  EXPECT_TRUE(print.SelectPrinter(kPdfPrinterName, 8, 1, nullptr));
  EXPECT_EQ(print.Printer().paperName, "A3");
  EXPECT_TRUE(warnings.empty());
}

TEST_F(PrintPages, RasterPagePrecision) {
  CPrintRevPage page(env);
  page.OnInitPage();
  // 20 and 100 are accepted while 15 and 120 are refused. "2 0" shows that the text must be one
  // whole number: it is read neither as 2 nor as 20.
  for (auto [text, ok] : {std::pair{"15", false}, {"120", false}, {"2 0", false}, {"20", true}, {"100", true}}) {
    SCOPED_TRACE(text);
    page.precisionCombo->setEditText(QString::fromLatin1(text));
    EXPECT_EQ(ok, page.OnKillActive());
    if (ok) {
      EXPECT_EQ(QString::fromLatin1(text).toInt(), page.precision);
    }
  }
}

TEST_F(PrintPages, OtherPageFillAndObjectWidths) {
  // The starting values differ from the standard ones, 1 and 10, so the test can tell a kept value
  // from one that was reset.
  settings.prints.Ami_Wide = 4;
  settings.prints.OLE_Wide = 7;
  CPrintEtcPage page(env);
  // 0 and 51 lie just outside the fill widths, of which 50 is still accepted below. A refused text
  // is neither cut to the limit nor replaced by the standard: the old 4 and 7 stay.
  for (const char* t : {"0", "51", "x"}) {
    page.fillWidth->setText(QString::fromLatin1(t));
    page.oleWidth->setText(QStringLiteral("21"));
    page.OnKillActive();
    EXPECT_EQ(4, settings.prints.Ami_Wide) << t;
    EXPECT_EQ(7, settings.prints.OLE_Wide);
  }
  page.fillWidth->setText(QStringLiteral("50"));
  page.oleWidth->setText(QStringLiteral("1"));
  page.OnKillActive();
  EXPECT_EQ(50, settings.prints.Ami_Wide);
  EXPECT_EQ(1, settings.prints.OLE_Wide);
  page.OnAllStandard();
  // OnAllStandard is followed by leaving the page, as the values are checked in the settings and
  // not in the boxes.
  page.OnKillActive();
  EXPECT_EQ(1, settings.prints.Ami_Wide);
  EXPECT_EQ(10, settings.prints.OLE_Wide);
  EXPECT_EQ(5, settings.prints.Refer_Wide);
}

TEST_F(PrintPages, PitchDialogs) {
  EXPECT_EQ(610, PitchDialogId(1));
  EXPECT_EQ(611, PitchDialogId(8));
  EXPECT_EQ(613, PitchDialogId(10));
  EXPECT_EQ(616, PitchDialogId(14));
  CPrintLinePage page(env);
  struct Case {
    std::vector<const char*> texts;
    bool accepted;
  } cases[] = {
      {{"0", "1"}, false},
      {{"1001", "1"}, false},
      {{"x", "1"}, false},
      {{"2", "1"}, true},
  };
  for (const Case& c : cases) {
    int result = -1;
    // Takes the place of showing the dialog: it fills the boxes and presses OK directly. When
    // accept refuses the texts the dialog stays open, and result() is still 0, the value a QDialog
    // starts with.
    page.runPitch = [&](CPitchDlg& dlg) {
      EXPECT_EQ(2, dlg.BoxCount());
      for (std::size_t i = 0; i < c.texts.size(); ++i) dlg.boxes[i]->setText(QString::fromLatin1(c.texts[i]));
      dlg.accept();
      result = dlg.result();
      return result;
    };
    page.EditRow(0);
    EXPECT_EQ(c.accepted ? 1 : 0, result) << c.texts[0];
  }
  // Row 0 of the list edits line type 1, because type 0 is the solid line and has no row. The
  // second box, typed as 1, is stored as -1: a gap is kept as a negative length.
  EXPECT_EQ(2.0, doc.m_LineTypes[1].lengths[0]);
  EXPECT_EQ(-1.0, doc.m_LineTypes[1].lengths[1]);
  EXPECT_EQ(QStringLiteral("2, -1"), page.list->topLevelItem(0)->text(1));
  // The list texts of the longer patterns.
  EXPECT_EQ(QStringLiteral("20, -1, 20, -1, 1 -1, 1 -1, 1 -1"), page.list->topLevelItem(13)->text(1));
  // "すべて標準" also replaces the solid type's record.
  doc.m_LineTypes[0].count = 2;
  // The solid type normally has no pattern, so it is given one here to show that the standard
  // values clear its count as well.
  doc.m_LineTypes[0].lengths[0] = 9;
  page.OnAllStandard();
  EXPECT_EQ(0, doc.m_LineTypes[0].count);
  EXPECT_EQ(1.0, doc.m_LineTypes[1].lengths[0]);
}

TEST_F(PrintPages, WidthPageWidthsAndModes) {
  CPrintWidePage page(env);
  page.widthMode->setCurrentIndex(1);
  // The width that takes the place of a text the page cannot use. It is read before leaving the
  // page, from the entry that Wide_Base selects.
  const double base = settings.prints.Line_Wide[static_cast<std::size_t>(settings.displays.Wide_Base)];
  page.widthBoxes[0]->setEditText(QStringLiteral("50"));
  page.widthBoxes[1]->setEditText(QStringLiteral("-1"));
  page.widthBoxes[2]->setEditText(QStringLiteral("abc"));
  page.widthBoxes[3]->setEditText(QStringLiteral("0"));
  page.widthBoxes[4]->setEditText(QStringLiteral("49.5"));
  // Unlike the factor on the method page, a bad width does not hold the user on the page. 50, -1
  // and "abc" become the base width, while 0 and 49.5 are kept, so the limit lies above 49.5 and
  // 50 is already too wide.
  EXPECT_TRUE(page.OnKillActive());
  const tagPRINTSET& s = doc.m_Native.printSettings;
  EXPECT_EQ(base, s.penWidths[0]);
  EXPECT_EQ(base, s.penWidths[1]);
  EXPECT_EQ(base, s.penWidths[2]);
  EXPECT_EQ(0.0, s.penWidths[3]);
  EXPECT_EQ(49.5, s.penWidths[4]);
  EXPECT_EQ(1, s.widthMode);
  // Monochrome under colour mode 1 blackens the pens; figure colours bring
  // back the standard colours and clear monochrome.
  page.colorMode->setCurrentIndex(1);
  // Figure colours have to be off before monochrome is switched on, because switching them on
  // clears it, as the second half of this check shows.
  page.figureColors->setChecked(false);
  page.monochrome->setChecked(true);
  EXPECT_EQ(0u, page.penButtons[5]->m_Color);
  page.figureColors->setChecked(true);
  EXPECT_FALSE(page.monochrome->isChecked());
  EXPECT_EQ(settings.displays.Color16[5], page.penButtons[5]->m_Color);
  // The width boxes follow the width mode.
  page.widthMode->setCurrentIndex(0);
  EXPECT_FALSE(page.widthBoxes[0]->isEnabled());
  // The array has an empty place here, so code that walks over the buttons has to check for null.
  EXPECT_EQ(nullptr, page.widthColorButtons[10]);  // index 10 holds no width
  // ".pwc" out and back.
  page.WriteFile(F("a.pwc"));
  // The standard widths are set between writing and reading, so the 49.5 found afterwards can only
  // have come from the file.
  page.OnAllStandard();
  page.ReadFile(F("a.pwc"));
  EXPECT_EQ(QStringLiteral("49.5"), page.widthBoxes[4]->currentText());
}

// "既定値に設定" of the method page and of the width and colour page: the
// record a new drawing takes is the one the changed settings make.
TEST_F(PrintPages, SetDefaultsReachTheNewDrawingsRecord) {
  CPrintModePage mode(env);
  mode.ShowForm();
  mode.ReadPrinterInfo();
  CPrintWidePage wide(env);
  // Both pages work on the same settings, so the second row starts from what the first one
  // changed. The comparison with PrintDefaultsOf therefore also shows that the width page keeps
  // the method page's defaults.
  struct Case {
    const char* name;
    std::function<void()> press;
    std::function<bool(const tagPRINTSET&)> taken;
  } cases[] = {
      {"method page",
       [&] {
         mode.method->setCurrentIndex(2);
         mode.factor->setText(QStringLiteral("150"));
         mode.OnSetDefaults();
       },
       [](const tagPRINTSET& d) { return d.method == 2 && d.factor == 150; }},
      {"width and colour page",
       [&] {
         wide.widthMode->setCurrentIndex(1);
         wide.widthBoxes[4]->setEditText(QStringLiteral("0.7"));
         wide.OnSetDefaults();
       },
       [](const tagPRINTSET& d) { return d.widthMode == 1 && d.penWidths[4] == 0.7; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.press();
    // This record must agree with the settings at once after the button, without leaving the page
    // or closing the sheet.
    const tagPRINTSET& defaults = program.defaults;
    EXPECT_TRUE(c.taken(defaults));
    EXPECT_EQ(PrintDefaultsOf(settings), defaults);
  }
}

TEST_F(PrintPages, ContinuousListEditing) {
  const std::filesystem::path a = folder / "a.tvd", b = folder / "b.tvd", c = folder / "c.tvd";
  for (const auto& p : {a, b, c}) ASSERT_TRUE(cw::WriteFileAtomically(p, "x"));
  CPrintSeqPage page(env);
  // Of five paths three remain: the second a.tvd is a duplicate and readme.txt is not a drawing.
  // The last one added, index 2, becomes the selected row.
  page.AddPaths({QString::fromStdString(a.string()), QString::fromStdString(b.string()),
                 QString::fromStdString(c.string()), QString::fromStdString(a.string()),
                 QStringLiteral("/x/readme.txt")});
  ASSERT_EQ(3u, page.list.size());
  EXPECT_EQ(2, page.Selected());
  page.listWidget->item(0)->setCheckState(Qt::Unchecked);
  // A click on a check box goes straight into the page's list, without waiting for the page to be
  // left.
  EXPECT_EQ(0, page.list[0].checked);
  page.listWidget->setCurrentRow(1);
  // Removing row 1 of a, b, c moves c up into its place. The selection stays at index 1, now c,
  // and the position text counts from one: "2 / 2".
  page.DeleteSelected();
  ASSERT_EQ(2u, page.list.size());
  EXPECT_EQ(PrintListEntry({0, a.string()}), page.list[0]);
  EXPECT_EQ(PrintListEntry({1, c.string()}), page.list[1]);
  EXPECT_EQ(1, page.Selected());
  EXPECT_EQ(QStringLiteral("2 / 2"), page.positionEdit->text());

  // A save name that does not end in ".tvn" beeps and asks again.
  QStringList answers = {F("list.txt"), F("list.tvn")};
  int asked = 0;
  // value() gives an empty name once the answers run out, so a third question would be counted by
  // asked instead of reading past the list.
  print.hooks.saveFile = [&](QWidget*, const QString&, const QString&) { return answers.value(asked++); };
  page.OnSave();
  EXPECT_EQ(2, asked);
  EXPECT_EQ(1, beeps);
  EXPECT_TRUE(std::filesystem::exists(folder / "list.tvn"));
  EXPECT_FALSE(std::filesystem::exists(folder / "list.txt"));

  // Empties the list first, so the entries and their check marks afterwards are the ones read from
  // the file.
  page.ClearAll();
  page.ReadFile(F("list.tvn"));
  ASSERT_EQ(2u, page.list.size());
  EXPECT_EQ(0, page.list[0].checked);
  EXPECT_EQ(1, page.list[1].checked);
  // Leaving the page copies its list to the print program and records that the continuous page was
  // the active one.
  page.OnKillActive();
  EXPECT_EQ(page.list, print.printList);
  EXPECT_TRUE(print.sheet.batchPageActive);
}

TEST_F(PrintPages, SheetPagesInOrderAndValuesBack) {
  std::vector<QString> titles;
  // RunPrintMethodSheet does not return until the sheet is closed, so the answers are queued
  // beforehand and run inside the sheet's event loop. The sheet is created in that call, hence the
  // search through the visible top-level windows.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* sheet = dynamic_cast<CPrintSheet*>(w);
      if (!sheet || !sheet->isVisible()) continue;
      for (int i = 0; i < sheet->Tabs()->count(); ++i) titles.push_back(sheet->Tabs()->tabText(i));
      auto* mode = dynamic_cast<CPrintModePage*>(sheet->GetPage(0));
      mode->method->setCurrentIndex(1);
      mode->moveX->setText(QStringLiteral("3.5"));
      sheet->accept();
    }
  });
  int range = 0;
  bool printed = false;
  // What follows an accepted sheet is replaced by a flag, so nothing is printed. The old function
  // is put back right after the call because the replacement refers to a local variable.
  auto keep = print.afterSheet;
  print.afterSheet = [&](CDrawDoc&, QWidget*, int) { printed = true; };
  EXPECT_EQ(1, RunPrintMethodSheet(env, nullptr, &range));
  print.afterSheet = keep;
  EXPECT_TRUE(printed);
  const std::vector<QString> want = {QStringLiteral("方法"), QStringLiteral("連続"), QStringLiteral("線ピッチ"),
                                     QStringLiteral("太さと色"), QStringLiteral("その他")};
  EXPECT_EQ(want, titles);
  // The values typed in the timer must have reached the drawing's own record when the sheet was
  // accepted, not only the page's form.
  EXPECT_EQ(1, doc.m_Native.printSettings.method);
  EXPECT_EQ(3.5, doc.m_Native.printSettings.moveX);
}

}  // namespace
}  // namespace tv
