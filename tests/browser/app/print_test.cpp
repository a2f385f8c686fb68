// Printing of the browser into PDF files, probed with poppler's tools:
// pages of panes by range, the selected drawings, the list as text, and the
// two print dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QTranslator>

#include <filesystem>
#include <fstream>
#include <map>

#include "app_test_main.h"
#include "platform/cp932.h"
#include "browser/app/commands.h"
#include "browser/app/counter_dlg.h"
#include "browser/app/file_list_view.h"
#include "browser/app/main_frame.h"
#include "browser/app/print_dlgs.h"
#include "browser/app/print_view.h"
#include "browser/app/pv_pane_page.h"
#include "browser/app/shell_utils.h"
#include "browser/app/viewer_app.h"
#include "cad/engine/recording_device.h"
#include "launcher/qt_translations.h"
#include "platform/profile.h"
#include "platform/temp_dir.h"

namespace lm {
namespace {

namespace fs = std::filesystem;

// Reads standard output and drops standard error. A program that can't start or fails gives an
// empty string, so the helpers below then report 0 pages, no words or no fonts, and the test fails
// on its expectations instead of hanging.
QString Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// 0 stands both for a missing or unreadable PDF and for output without a "Pages:" line, so a check
// for a positive count also proves that the file exists and can be read.
int PdfPages(const QString& pdf) {
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Run(QStringLiteral("pdfinfo"), {pdf}));
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The text of one page, its ligatures ("ﬁ" where the font joins f and i)
// given back as the letters they join, as a path in a heading may hold them.
QString PageText(const QString& pdf, int page) {
  const QString n = QString::number(page);
  // The options -f and -l name the first and last page. Both get the same number, which limits the
  // text to that page, and the final "-" sends it to standard output, where Run picks it up.
  return Run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")})
      .normalized(QString::NormalizationForm_KC);
}

// The embedded column ("yes"/"no") of each font pdffonts lists.
QStringList EmbeddedColumn(const QString& pdf) {
  QStringList emb;
  // The pattern is anchored to the end of the row because font names and types at the front may
  // hold blanks. A row ending in "yes no yes 12 0" gives "yes" from its first column. The two
  // heading lines hold no such columns and don't match.
  const QRegularExpression row(QStringLiteral("\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"));
  for (const QString& line : Run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = row.match(line);
    if (m.hasMatch()) emb << m.captured(1);
  }
  return emb;
}

// Word -> (x, y) of its top-left corner in points on page 1.
std::map<QString, QPointF> WordsAt(const QString& pdf) {
  // The key is the word itself, so a word printed twice on the page keeps the position of its last
  // occurrence. Look up words that are unique on the page, such as the numbered file names.
  std::map<QString, QPointF> out;
  const QString html = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                                         QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
  // xMin and yMin must be the first two attributes, in this order. The coordinates are in points
  // with y growing downwards, so a larger y lies lower on the page.
  static const QRegularExpression word(
      QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>([^<]+)</word>"));
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    out[m.captured(3)] = QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
  }
  return out;
}

// Width share of the longest dark horizontal run on page 1 (0..1), from
// poppler's grey raster at 72 dpi.
double LongestDarkRow(const QString& pdf, const fs::path& work) {
  // With -singlefile the tool adds just the extension to this prefix and no page number, so the
  // raster is found as rule.pgm in the work folder.
  const QString prefix = QString::fromStdString((work / "rule").string());
  Run(QStringLiteral("pdftoppm"), {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("72"),
                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                   QStringLiteral("-singlefile"), pdf, prefix});
  std::ifstream in(prefix.toStdString() + ".pgm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  // Exactly one whitespace byte separates the header from the binary pixels. Left unread, it would
  // become the first pixel and shift the whole raster by one.
  in.get();
  // If the tool wrote nothing, magic stays empty and the result is 0, which fails a check for a
  // minimum share.
  if (magic != "P5" || w <= 0 || h <= 0) return 0;
  std::vector<unsigned char> px(static_cast<size_t>(w) * h);
  in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
  int best = 0;
  for (int y = 0; y < h; ++y) {
    int run = 0;
    for (int x = 0; x < w; ++x) {
      // A pixel darker than 160 of 255 lengthens the run and a lighter one resets it, so separate
      // strokes in a row don't add up. An A4 page is about 595 pixels wide at 72 dpi, so a share
      // of 0.7 needs some 417 dark pixels side by side.
      run = px[static_cast<size_t>(y) * w + x] < 160 ? run + 1 : 0;
      best = std::max(best, run);
    }
  }
  return static_cast<double>(best) / w;
}

// A small DXF drawing: a square with a diagonal.
void WriteDxf(const fs::path& path) {
  std::ofstream out(path);
  out << "0\nSECTION\n2\nENTITIES\n";
  // Each row is x1, y1, x2, y2 of one LINE, written below as the group codes 10, 20, 11 and 21.
  // The first four rows close the square and the fifth is the diagonal.
  const double pts[][4] = {{0, 0, 100, 0}, {100, 0, 100, 100}, {100, 100, 0, 100}, {0, 100, 0, 0}, {0, 0, 100, 100}};
  for (const auto& p : pts)
    out << "0\nLINE\n8\n0\n10\n" << p[0] << "\n20\n" << p[1] << "\n11\n" << p[2] << "\n21\n" << p[3] << "\n";
  out << "0\nENDSEC\n0\nEOF\n";
}

// The number is padded to two digits, so up to 99 files the order of the names is the order of the
// numbers: f02.dxf comes before f10.dxf, where f2.dxf would come after it.
QString Name(int i) { return QStringLiteral("f%1.dxf").arg(i, 2, 10, QLatin1Char('0')); }

// The fixture replaces the application's hooks for messages, printer choice, dialogs and finished
// jobs, so that a print job runs without a user and leaves its traces in messages and jobs. A test
// that needs the application calls Start first; app is null until then. Tests of a single dialog
// or printer function work on a QPrinter of their own and skip Start.
struct PrintTest : ::testing::Test {
  // Declared before app, and members are destroyed in reverse order, so the application is gone
  // before the folder that holds its profile, its drawings and the PDF.
  cw::TempDir dir;
  fs::path folder;
  QString pdf;
  std::unique_ptr<CViewerApp> app;
  std::vector<QString> messages;
  // One entry for each finished job: its kind and its page count. A job cancelled while it is
  // built still gives an entry, with 0 pages, whereas a job refused or cancelled in its dialog
  // gives none.
  std::vector<std::pair<QString, int>> jobs;
  std::function<void(QDialog&)> answer;  // fills the print dialog before OK
  bool cancel = false;

  void SetUp() override {
    TestApp();
    ASSERT_TRUE(dir.Create("lmprint"));
    folder = dir.Path() / "drawings";
    fs::create_directories(folder);
    pdf = QString::fromStdString((dir.Path() / "out.pdf").string());
  }
  // Writes the drawings before the application opens the folder, then sets the hooks. The last
  // check makes sure that the panes hold exactly the files written, as the tests address them by
  // index.
  void Start(int files) {
    for (int i = 0; i < files; ++i) WriteDxf(folder / Name(i).toStdString());
    app = std::make_unique<CViewerApp>(dir.Path() / "profile");
    ASSERT_TRUE(app->InitInstance({QString::fromStdString(folder.string())}, false));
    app->Frame()->resize(1200, 800);
    app->SetCurrentFolder(folder.string(), true);
    app->showMessage = [this](const QString& m) { messages.push_back(m); };
    // Plays the part of a default printer: it directs the job into the PDF file on A4 without
    // margins and reports success. Tests of a missing printer replace this hook after Start.
    app->selectDefaultPrinter = [this](QPrinter& p) {
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(pdf);
      p.setPageSize(QPageSize(QPageSize::A4));
      p.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
      return true;
    };
    // No event loop runs here: the answer is filled in and OK pressed at once. The dialog's own
    // result is returned instead of a fixed Accepted because accept() may refuse the input and
    // leave the dialog open.
    app->runDialog = [this](QDialog& d) {
      if (cancel) return int(QDialog::Rejected);
      if (answer) answer(d);
      d.accept();
      return d.result();
    };
    app->printed = [this](const QString& what, int pages) { jobs.emplace_back(what, pages); };
    ASSERT_EQ(app->Panes()->Files().size(), static_cast<std::size_t>(files));
  }
  // Picks the range in the print dialog by its button id: 0 all pages, 1 the current page, 2 the
  // selected drawings. It replaces an answer set earlier.
  void Range(int range) {
    answer = [range](QDialog& d) {
      auto* dlg = qobject_cast<CPrintOptDlg*>(&d);
      // A dialog of another kind fails here, and the assertion leaves the lambda before the null
      // pointer is used.
      ASSERT_NE(dlg, nullptr);
      dlg->RangeRadios()->button(range)->setChecked(true);
    };
  }
};

TEST_F(PrintTest, AllPagesOf40In4x4AndTheScreenStays) {
  Start(40);
  app->OnDivide(cmd::kDivide16);
  // Turns to the second page first. The job must then start from file 0 all the same and bring the
  // screen back to file 16 afterwards; from the first page neither could be told from doing
  // nothing.
  app->Panes()->TurnPage(1);
  ASSERT_EQ(app->Panes()->First(), 16);
  Range(0);
  app->Frame()->RunCommand(cmd::kPrint);
  ASSERT_EQ(jobs.size(), 1u);
  // 40 files in 4 x 4 cells fill 16 + 16 + 8, so there are three pages and the last one holds
  // files 32 to 39.
  EXPECT_EQ(jobs[0].second, 3);
  EXPECT_EQ(PdfPages(pdf), 3);
  const QString last = PageText(pdf, 3);
  EXPECT_TRUE(last.contains(Name(32)) && last.contains(Name(39)));
  EXPECT_FALSE(last.contains(Name(31)));
  EXPECT_TRUE(PageText(pdf, 1).contains(Name(0)));
  EXPECT_EQ(app->Panes()->First(), 16);  // the screen shows its page again
  // The heading names the folder without its final '/'.
  const QString page2 = PageText(pdf, 2);
  EXPECT_TRUE(page2.contains(QString::fromStdString(folder.string())));
  EXPECT_FALSE(page2.contains(QString::fromStdString(folder.string()) + QLatin1Char('/')));
  EXPECT_TRUE(page2.contains(QString::fromStdString(PrintDateText(std::time(nullptr)))));
  EXPECT_EQ(app->Profile().GetInt("Prints", "Date", -1), 1);  // saved on OK
}

TEST_F(PrintTest, FreeGrid3x2With14FilesEndsWithTwoCells) {
  Start(14);
  // The free grid has to be set before OnDivide switches to it: 3 x 2 gives 6 panes. The 14 files
  // then fill 6 + 6 + 2 cells, and the third page starts with file 12.
  app->Settings().divideX = 3;
  app->Settings().divideY = 2;
  app->OnDivide(cmd::kDivideFree);
  ASSERT_EQ(app->Panes()->PaneCount(), 6);
  Range(0);
  app->OnPrint();
  EXPECT_EQ(PdfPages(pdf), 3);
  const QString last = PageText(pdf, 3);
  EXPECT_TRUE(last.contains(Name(12)) && last.contains(Name(13)));
  EXPECT_FALSE(last.contains(Name(11)));
}

TEST_F(PrintTest, CurrentPageIsOnePage) {
  Start(40);
  app->OnDivide(cmd::kDivide16);
  app->Panes()->TurnPage(1);
  // After one turn in the 4 x 4 grid the current page holds files 16 to 31. File 15, the last of
  // the page before, shows whether the range starts too early.
  Range(1);
  app->OnPrint();
  EXPECT_EQ(PdfPages(pdf), 1);
  const QString text = PageText(pdf, 1);
  EXPECT_TRUE(text.contains(Name(16)) && text.contains(Name(31)));
  EXPECT_FALSE(text.contains(Name(15)));
}

TEST_F(PrintTest, SelectedDrawingsFillSlotsFromZero) {
  Start(40);
  app->OnDivide(cmd::kDivide4);
  // Indices into the folder's files. 3 lies on the first page of four panes, 20 and 21 on the
  // sixth, so the job has to gather them from different pages onto one sheet.
  app->Panes()->Selection() = {3, 20, 21};
  Range(2);
  app->OnPrint();
  ASSERT_EQ(PdfPages(pdf), 1);
  const auto words = WordsAt(pdf);
  ASSERT_TRUE(words.count(Name(3)) && words.count(Name(20)) && words.count(Name(21)));
  const QPointF a = words.at(Name(3)), b = words.at(Name(20)), c = words.at(Name(21));
  EXPECT_LT(a.x(), b.x());  // slot 0 | slot 1
  EXPECT_NEAR(a.y(), b.y(), 1.0);
  EXPECT_NEAR(a.x(), c.x(), 1.0);  // slot 2 below slot 0
  // Rows of a 2 x 2 sheet on A4, which is 842 points high, lie far more than 100 points apart,
  // while captions in the same row may differ by 1 point at most.
  EXPECT_GT(c.y(), a.y() + 100);
  EXPECT_EQ(words.count(Name(0)), 0u);
  // The folder's page comes back, with its selection.
  EXPECT_EQ(app->Panes()->Files().size(), 40u);
  EXPECT_EQ(app->Panes()->First(), 0);
  EXPECT_EQ(app->Panes()->Selection().size(), 3u);
  EXPECT_TRUE(app->PrintList().empty());
}

TEST_F(PrintTest, NoDefaultPrinterOnlyTellsSo) {
  Start(2);
  app->selectDefaultPrinter = [](QPrinter&) { return false; };
  // Set by the answer hook, which runs as soon as a dialog is opened. It stays false only if the
  // missing printer is found before the print dialog comes up.
  bool asked = false;
  answer = [&](QDialog&) { asked = true; };
  app->OnPrint();
  EXPECT_FALSE(asked);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], QStringLiteral("通常使うプリンタが設定されていません。"));
}

// A drawing's Japanese text printed to PDF: the fonts go into the file, so
// every reader draws the space between the characters as a blank, and the
// text reads back.
TEST_F(PrintTest, PrintedPdfEmbedsTheFontsOfItsTexts) {
  Start(1);
  {
    // Overwrites the drawing written by Start, so the number of files stays 1. The TEXT entity
    // holds its string in CP932 bytes, and the folder is set again below to have the new contents
    // read.
    std::ofstream out(folder / Name(0).toStdString(), std::ios::binary);
    out << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n100\n";
    out << "0\nTEXT\n8\n0\n10\n10\n20\n50\n40\n10\n1\n" << cw::Utf8ToCp932("時 刻") << "\n";
    out << "0\nENDSEC\n0\nEOF\n";
  }
  app->SetCurrentFolder(folder.string(), true);
  Range(0);
  app->OnPrint();
  ASSERT_EQ(PdfPages(pdf), 1);
  EXPECT_TRUE(PageText(pdf, 1).contains(QStringLiteral("時 刻"))) << PageText(pdf, 1).toStdString();
  const QStringList emb = EmbeddedColumn(pdf);
  // An empty list would also pass the check for "no" below, so it has to be ruled out first.
  EXPECT_FALSE(emb.isEmpty());
  EXPECT_FALSE(emb.contains(QStringLiteral("no"))) << lm::Run(QStringLiteral("pdffonts"), {pdf}).toStdString();
}

// Without a printer of the system the PDF writer is the printer: the print
// dialog names it and the job writes the file asked for.
TEST_F(PrintTest, NoSystemPrinterPrintsToAskedPdfFile) {
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this system has a default printer";
  Start(2);
  // Without the hook the application looks for a printer itself, which is the path under test. The
  // skip above is needed because a system with a default printer would take another path.
  app->selectDefaultPrinter = nullptr;
  QString shown;
  int fileAsked = 0;
  answer = [&](QDialog& d) {
    // The option dialog and the file dialog both come through the same hook, so the casts tell
    // them apart. The label is read from the first, and the second gets the file name.
    if (auto* opt = qobject_cast<CPrintOptDlg*>(&d)) shown = opt->PrinterLabel()->text();
    if (auto* f = qobject_cast<QFileDialog*>(&d)) {
      ++fileAsked;
      f->selectFile(pdf);
    }
  };
  app->OnPrint();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(shown, QStringLiteral("PDF ファイル"));
  EXPECT_EQ(fileAsked, 1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(PdfPages(pdf), 1);
  // The next job asks again rather than overwrite the last file.
  fs::remove(pdf.toStdString());
  app->OnPrint();
  EXPECT_EQ(fileAsked, 2);
  EXPECT_EQ(PdfPages(pdf), 1);
}

// The printer set-up lists the PDF writer, also on a system without
// printers, under the Japanese name Tevara7 shows once Qt's translations are
// installed as the program's start installs them.
TEST_F(PrintTest, PrinterSetupListsThePdfWriter) {
  // May return null where Qt's translations aren't installed. The test then still checks that the
  // list has an entry, but leaves out the Japanese name.
  QTranslator* japanese = cw::launcher::InstallQtJapaneseTranslations(*qApp);
  {
    QPrinter printer;
    QPrintDialog dlg(&printer);
    PreparePrinterSetupDialog(dlg);
    dlg.show();
    QApplication::processEvents();
    // Looked up by the object name inside Qt's own dialog, as the class offers no access to its
    // printer list.
    auto* printers = dlg.findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_NE(printers, nullptr);
    EXPECT_GE(printers->count(), 1);
    if (japanese) {
      EXPECT_GE(printers->findText(QStringLiteral("PDF ファイルに出力")), 0);
    }
    dlg.hide();
  }
  if (japanese) {
    // Removed after the inner block has destroyed the dialog, so that tests running later in the
    // same process see their texts untranslated again.
    QCoreApplication::removeTranslator(japanese);
    delete japanese;
  }
}

TEST_F(PrintTest, CancelPrintsAndSavesNothing) {
  Start(2);
  cancel = true;
  app->OnPrint();
  EXPECT_TRUE(jobs.empty());
  EXPECT_FALSE(fs::exists(pdf.toStdString()));
  // -1 is the fallback given to GetInt, so it means that no value was written. After an accepted
  // dialog the same key reads 1.
  EXPECT_EQ(app->Profile().GetInt("Prints", "Date", -1), -1);
}

TEST_F(PrintTest, CounterCancelEndsTheSelectedDrawingsJob) {
  Start(12);
  app->OnDivide(cmd::kDivide4);
  app->Panes()->SetThreadedLoads(false);
  // Six drawings in four panes need two sheets, so the job has building work to do when the cancel
  // arrives.
  app->Panes()->Selection() = {1, 2, 3, 4, 5, 6};
  Range(2);
  // The cancel of the counter window, met at the first pumping of the build.
  CCounterDlg* counter = app->Counter();
  ASSERT_NE(counter, nullptr);
  // A zero timer fires at the next event processing. The dialog hook runs no event loop, so the
  // click isn't spent on the print dialog but reaches the job while it builds its pages.
  QTimer::singleShot(0, counter, [counter] {
    counter->findChild<QPushButton*>(QStringLiteral("counterCancel"))->click();
  });
  app->OnPrint();
  ASSERT_EQ(jobs.size(), 1u);
  // The cancelled job is still reported, but with no page, and the PDF must not exist either.
  EXPECT_EQ(jobs[0].second, 0);
  EXPECT_FALSE(fs::exists(pdf.toStdString()));
  // The folder's page is back and turns again.
  EXPECT_FALSE(app->Panes()->Printing());
  EXPECT_EQ(app->Panes()->Files().size(), 12u);
  EXPECT_EQ(app->Panes()->First(), 0);
  app->Panes()->TurnPage(1);
  EXPECT_EQ(app->Panes()->First(), 4);
}

TEST_F(PrintTest, NoPrintWhileAPageIsBuilt) {
  Start(8);
  app->OnDivide(cmd::kDivide4);
  app->Panes()->SetThreadedLoads(false);
  int dialogs = 0;
  answer = [&](QDialog&) { ++dialogs; };
  bool busyThen = false;
  // Asked for through a message pumped while the next page is read.
  QTimer::singleShot(0, app.get(), [&] {
    busyThen = app->Panes()->Busy();
    app->OnPrint();
  });
  app->Panes()->TurnPage(1);
  // Proves that the timer really fired during the build. Had it fired later, the checks below
  // would say nothing about a print request made in the middle of a page.
  ASSERT_TRUE(busyThen);
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(jobs.empty());
  EXPECT_EQ(app->Panes()->First(), 4);
  // Afterwards it prints.
  Range(1);
  app->OnPrint();
  EXPECT_EQ(jobs.size(), 1u);
}

TEST_F(PrintTest, PrinterSetupFromTheFileMenu) {
  Start(1);
  QString title;
  answer = [&](QDialog& d) { title = d.windowTitle(); };
  // Replaces the fixture's hook: the dialog's title is noted and the dialog is then rejected, so
  // the set-up changes nothing.
  app->runDialog = [&](QDialog& d) {
    if (answer) answer(d);
    return int(QDialog::Rejected);
  };
  app->Frame()->RunCommand(cmd::kPrintSetup);
  EXPECT_EQ(title, QStringLiteral("プリンタの設定"));
  EXPECT_TRUE(jobs.empty());
}

TEST_F(PrintTest, PrinterByNameThatIsGone) {
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  printer.setPageOrientation(QPageLayout::Portrait);
  std::vector<QString> told;
  // Asks for paper 9, which is A4, and orientation 2, landscape. As the name isn't found, neither
  // may be applied: the printer keeps its file and its portrait page, and the user is told once.
  EXPECT_FALSE(SelectPrinterByName(printer, "no such printer here", 9, 2,
                                   [&](const QString& m) { told.push_back(m); }));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], QStringLiteral("プリンタを切替えられませんでした。"));
  EXPECT_EQ(printer.outputFileName(), pdf);  // left as it was
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
  SetDefaultPrinterOrientation(printer, 2);
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
  // 0 stands for no orientation given and leaves the page as it is, here in the landscape set by
  // the 2 before.
  SetDefaultPrinterOrientation(printer, 0);
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
}

TEST_F(PrintTest, OptionDialogWithoutSelection) {
  QPrinter printer;
  printer.setOutputFileName(pdf);
  printer.setPageOrientation(QPageLayout::Landscape);
  // The second argument is the number of selected drawings. With 0 the range of the selected
  // drawings is disabled, and a remembered range of 2 falls back to 1, the current page.
  CPrintOptDlg none(&printer, 0);
  none.range = 2;
  none.OnInitDialog();
  EXPECT_FALSE(none.RangeRadios()->button(2)->isEnabled());
  EXPECT_EQ(none.RangeRadios()->checkedId(), 1);
  EXPECT_EQ(none.OrientationRadios()->checkedId(), 1);  // from the printer
  EXPECT_EQ(none.PrinterLabel()->text(), QStringLiteral("out.pdf"));
  EXPECT_EQ(none.PaperLabel()->text(), QPageSize(QPageSize::A4).name());
  EXPECT_EQ(none.paperSize, 9);  // A4 in the Windows numbering of the profile
  // A click on portrait turns the printer at once.
  none.OrientationRadios()->button(0)->click();
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
  CPrintOptDlg some(&printer, 3);
  some.range = 2;
  some.OnInitDialog();
  EXPECT_TRUE(some.RangeRadios()->button(2)->isEnabled());
  EXPECT_EQ(some.RangeRadios()->checkedId(), 2);
}

TEST_F(PrintTest, ListDialogFontSizeAndDefaults) {
  QPrinter printer;
  printer.setOutputFileName(pdf);
  // The four inputs cover the rules for the size box. "30" is a number out of range: one beep, the
  // dialog stays open and the size stays 10. "abc" and an empty text aren't numbers: the dialog
  // closes and keeps 10. "14" is taken over.
  struct Case {
    const char* text;
    bool closes;
    int size;
    int beeps;
  } cases[] = {{"30", false, 10, 1}, {"abc", true, 10, 0}, {"", true, 10, 0}, {"14", true, 14, 0}};
  for (const Case& c : cases) {
    CPrintListDlg dlg(&printer);
    int beeps = 0;
    dlg.beep = [&] { ++beeps; };
    dlg.fontSize = 10;
    dlg.OnInitDialog();
    dlg.FontSizeBox()->setEditText(QString::fromUtf8(c.text));
    dlg.accept();
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.closes) << c.text;
    EXPECT_EQ(dlg.fontSize, c.size) << c.text;
    EXPECT_EQ(beeps, c.beeps) << c.text;
  }
  // すべてを標準 resets the items, widths, font and options, not the printer.
  CPrintListDlg dlg(&printer);
  // The fields are set to values other than the defaults before OnInitDialog carries them into the
  // controls. After the defaults button they are read back through accept(), so a field left
  // unreset would show up.
  dlg.items = {0, 1, 0, 0, 0, 0, 0, 0};
  dlg.sizes = {5, 100, 10, 19, 4, 8, 1, 1};
  dlg.subfolders = 1;
  dlg.printDate = 0;
  dlg.font = 0;
  dlg.orientation = 1;
  dlg.OnInitDialog();
  dlg.OrientationRadios()->button(1)->setChecked(true);
  const QString printerShown = dlg.PrinterLabel()->text();
  dlg.DefaultsButton()->click();
  EXPECT_EQ(dlg.OrientationRadios()->checkedId(), 1);
  EXPECT_EQ(dlg.PrinterLabel()->text(), printerShown);
  dlg.accept();
  EXPECT_EQ(dlg.items, (std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(dlg.sizes, (std::array<int, 8>{3, 12, 9, 19, 4, 4, 40, 40}));
  EXPECT_EQ(dlg.subfolders, 0);
  EXPECT_EQ(dlg.printDate, 1);
  EXPECT_EQ(dlg.font, 1);
  EXPECT_EQ(dlg.fontSize, 12);
  EXPECT_EQ(dlg.orientation, 1);
}

TEST_F(PrintTest, PageFrameInsetsAndCaptionBands) {
  tv::RecordingDevice dev(2100, 2970);
  const PrintGrid g = CPrintView::DrawPageFrame(dev, nullptr, {0, 0, 2060, 2930}, 2, 2, "/data/plans", "");
  // The frame lies 145 from the left, 95 from the top and 5 from the other two edges of the
  // rectangle passed in: 2060 - 5 = 2055 and 2930 - 5 = 2925.
  EXPECT_EQ(g.grid, (PrintRect{145, 95, 2055, 2925}));
  const auto poly = dev.Of(tv::DevOp::Polyline);
  ASSERT_EQ(poly.size(), 1u);
  EXPECT_EQ(poly[0].points.front(), (tv::DevPoint{145, 95}));
  EXPECT_EQ(poly[0].pen.width, 3);
  std::vector<std::pair<tv::DevPoint, tv::DevPoint>> lines;
  for (const auto& l : dev.Of(tv::DevOp::Line)) lines.emplace_back(l.points[0], l.points[1]);
  // The frame is 2830 high, so the second row starts at 95 + 1415 = 1510. It is 1910 wide, which
  // puts the line between the columns at 145 + 955 = 1100.
  const int mid = 95 + (2925 - 95) / 2;
  const std::vector<std::pair<tv::DevPoint, tv::DevPoint>> want{
      {{145 + 955, 95}, {145 + 955, 2925}},  // between the columns
      {{145, 95 + 50}, {2055, 95 + 50}},  // caption band of row 0
      {{145, mid}, {2055, mid}},  // top of row 1
      {{145, mid + 50}, {2055, mid + 50}},
  };
  // Compares the order of the lines as well as their ends, so drawing them in another sequence
  // fails here.
  EXPECT_EQ(lines, want);
  const auto texts = dev.Of(tv::DevOp::Text);
  ASSERT_EQ(texts.size(), 1u);  // no date
  EXPECT_EQ(texts[0].text.origin, (tv::DevPoint{155, 90}));
  EXPECT_EQ(texts[0].text.font.height, 40);
}

TEST_F(PrintTest, SheetFromThePrinterMargins) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFileName(pdf);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(QPageLayout::Portrait);
  printer.setPageMargins(QMarginsF(2, 5, 2, 5), QPageLayout::Millimeter);
  const PrintSheet sheet = SheetOf(printer);
  // The unit is 0.1 mm. A4 is 2100 x 2970, and margins of 2 mm at the sides and 5 mm above and
  // below leave 2100 - 40 = 2060 by 2970 - 100 = 2870. The left and top margins return as the
  // offsets 20 and 50.
  EXPECT_EQ(sheet.draw, (PrintRect{0, 0, 2060, 2870}));
  EXPECT_EQ(sheet.offsetX, 20);
  EXPECT_EQ(sheet.offsetY, 50);
  // Offset 20 loses 20 on the right; 50 keeps the bottom.
  EXPECT_EQ(CPrintView::OnPrint(sheet), (PrintRect{0, 0, 2040, 2870}));
}

TEST_F(PrintTest, FileListAsTextWithSubfolders) {
  Start(0);
  const std::string longName = "a-very-long-drawing-name-beyond-its-column.tvd";
  std::ofstream(folder / longName) << "x";
  std::ofstream(folder / "b.tvd") << "x";
  // Two subfolders with a file each, one folder without files and one hidden folder. The files
  // hold a single letter, which is enough because the list prints their names and not their
  // drawings.
  for (const char* d : {"sub1", "sub1/empty", "sub2", ".hidden"}) fs::create_directories(folder / d);
  std::ofstream(folder / "sub1" / "c.tvd") << "x";
  std::ofstream(folder / "sub2" / "d.tvd") << "x";
  std::ofstream(folder / ".hidden" / "e.tvd") << "x";
  app->Settings().typeRow = app->Settings().typeCount;  // all files
  app->SetListStyle(1);
  app->SetCurrentFolder(folder.string(), true);
  // The details of the files have to be complete before the list is asked whether it can print;
  // the same wait follows each later return to this style.
  app->FileList()->WaitForInfo();
  ASSERT_TRUE(app->CanPrint());
  // Only the details style prints; the summary style does not.
  app->SetListStyle(2);
  EXPECT_FALSE(app->CanPrint());
  app->SetListStyle(1);
  app->FileList()->WaitForInfo();
  // Lets pending events run before the state of the menu action is read.
  QApplication::processEvents();
  EXPECT_TRUE(app->Frame()->Action(cmd::kPrint)->isEnabled());
  answer = [](QDialog& d) {
    auto* dlg = qobject_cast<CPrintListDlg*>(&d);
    ASSERT_NE(dlg, nullptr);
    dlg->SubfolderCheck()->setChecked(true);
    dlg->DateCheck()->setChecked(false);
  };
  app->Frame()->RunCommand(cmd::kPrint);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].first, QStringLiteral("list"));
  // The folder, sub1 and sub2 (the empty folder and the hidden one print nothing).
  ASSERT_EQ(PdfPages(pdf), 3);
  const QString first = PageText(pdf, 1);
  EXPECT_TRUE(first.contains(QString::fromStdString(folder.string()) + QLatin1Char('\n'))) << first.toStdString();
  EXPECT_TRUE(first.contains(QString::fromStdString(longName)));
  // The two pages are searched together, so the test doesn't depend on whether sub1 or sub2 is
  // printed first.
  QStringList rest{PageText(pdf, 2), PageText(pdf, 3)};
  EXPECT_TRUE(rest.join(QString()).contains(QStringLiteral("c.tvd")));
  EXPECT_TRUE(rest.join(QString()).contains(QStringLiteral("d.tvd")));
  EXPECT_FALSE(rest.join(QString()).contains(QStringLiteral("e.tvd")));
  EXPECT_FALSE(first.contains(QRegularExpression(QStringLiteral("\\d{4}/\\d\\d/\\d\\d\\n"))));
  // Without the date the rule under the heading still spans the page.
  EXPECT_GT(LongestDarkRow(pdf, dir.Path()), 0.7);
  // The list shows the folder it showed before.
  EXPECT_EQ(app->Settings().curFolder, folder.string() + "/");
  EXPECT_EQ(app->Profile().GetString("PrintList", "Option"), "1 1 12");
}

TEST_F(PrintTest, EmptyFolderListPrintsNothing) {
  Start(0);
  app->SetListStyle(1);
  app->SetCurrentFolder(folder.string(), true);
  EXPECT_FALSE(app->CanPrint());
  QApplication::processEvents();
  EXPECT_FALSE(app->Frame()->Action(cmd::kPrint)->isEnabled());
  // Called directly because the menu action is disabled for an empty list. The job still reports
  // itself, with 0 pages, and writes no file.
  app->PrintFileList();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].second, 0);
  EXPECT_FALSE(fs::exists(pdf.toStdString()));
}

}  // namespace
}  // namespace lm
