// Print jobs into PDF files, judged by pdfinfo, pdftotext and pdftoppm:
// pages of one-job continuous printing with tiles, a job per tile and its
// title, the refused print without a range, the preview's message, the
// raster precision caps, and where a line lands on the page.
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cad/commands/print_area_commands.h"
#include "cad/formats/print_files.h"
#include "cad/model/check_overlay.h"
#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/print_sheet_page.h"
#include "cad/shell/frame/print_job.h"
#include "cad/shell/settings/app_settings.h"
#include "gui_test_util.h"
#include "platform/cp932.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv::test {
namespace {

namespace fs = std::filesystem;

// Blocks until the program ends or 60 seconds have passed, then returns only its standard output.
// A program that did not start gives an empty string, so the failure shows up in the caller's own
// expectations.
std::string RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return p.readAllStandardOutput().toStdString();
}

// pdfinfo's value of a key ("Pages", "Title").
std::string Info(const fs::path& pdf, const std::string& key) {
  const std::string out = RunTool("pdfinfo", {QString::fromStdString(pdf.string())});
  const std::string k = key + ":";
  // For "Pages:" followed by spaces and "4", the search lands on the key, the spaces after the
  // colon are skipped, and the text up to the line end, "4", is returned. A key that is not
  // printed gives an empty string.
  const std::size_t at = out.find(k);
  if (at == std::string::npos) return {};
  std::size_t b = out.find_first_not_of(' ', at + k.size());
  const std::size_t e = out.find('\n', b);
  return out.substr(b, e - b);
}

QImage Raster(const fs::path& pdf) {
  // With -singlefile pdftoppm adds no page number, so the image is exactly the stem plus ".png".
  // The 150 dpi here and the 150 / 25.4 in the tests must change together.
  const fs::path stem = pdf.parent_path() / (pdf.stem().string() + "-r");
  RunTool("pdftoppm", {"-r", "150", "-png", "-singlefile", QString::fromStdString(pdf.string()),
                   QString::fromStdString(stem.string())});
  return QImage(QString::fromStdString(stem.string() + ".png"));
}

// Ties a PrintJob to a harness session through hooks that need no user, and turns each job into a
// PDF file of its own in dir. A test fills the drawing or files, prints, then looks at what the
// hooks recorded.
struct PrintFixture {
  QApplication* app = TestApp();  // before the printer
  harness::EngineHarness h;
  AppSettings settings;
  PrintJob job;
  fs::path dir;
  // beforeJob appends to pdfs and titles together, so the same index in both means the same job,
  // and the size of pdfs is the number of jobs begun.
  std::vector<fs::path> pdfs;
  std::vector<std::string> titles;
  std::vector<int> messages;
  std::vector<unsigned> posted;
  // Read when a job begins, so a test may change it after construction as long as it does so
  // before printing.
  QPageLayout::Orientation orientation = QPageLayout::Landscape;
  // What opening a path puts into the drawing.
  std::map<std::string, std::function<void(CDrawDoc&)>> files;

  explicit PrintFixture(const std::string& name) {
    TestApp();
    dir = FreshFolder("print-" + name);
    settings.prints.Precision = 100;
    // The placement tests measure from the centre of this paper, (148.5, 105).
    h.session.memory.paper = {{0, 0}, {297, 210}};
    h.doc.m_Native.printSettings.orientation = 1;
    for (int i = 1; i < 17; ++i) h.doc.m_WidthMm[static_cast<std::size_t>(i)] = 0.6;
    h.doc.m_WidthPx.fill(0);
    // The hooks capture this, so a fixture must stay where it was built; copying or moving it
    // would leave them pointing at the old object.
    PrintJobHooks& k = job.Hooks();
    k.session = [this] { return &h.session; };
    k.settings = [this] { return &settings; };
    k.message = [this](int id) { messages.push_back(id); };
    k.postCommand = [this](unsigned id) { posted.push_back(id); };
    k.runPrintDialog = [](QPrintDialog&) { return static_cast<int>(QDialog::Accepted); };
    // Stands in for reading a file. An unknown path returns false and leaves the drawing
    // untouched; for a known one Reset must come before the filling function, or the new entities
    // would be marked as deleted too.
    k.openFile = [this](const std::string& path) {
      auto it = files.find(path);
      if (it == files.end()) return false;
      Reset();
      it->second(h.doc);
      h.doc.SetPathAndTitle(path, false);
      return true;
    };
    k.beforeJob = [this](QPrinter& p, const std::string& title) {
      // The number is taken before the push below, so the first job writes job-0.pdf and the next
      // job-1.pdf.
      const fs::path f = dir / ("job-" + std::to_string(pdfs.size()) + ".pdf");
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(QString::fromStdString(f.string()));
      p.setPageSize(QPageSize(QPageSize::A4));
      p.setPageOrientation(orientation);
      // Puts the origin at the page corner instead of inside the printer margins, which lets the
      // tests measure from the edges and centre of the raster image.
      p.setFullPage(true);
      pdfs.push_back(f);
      titles.push_back(title);
    };
  }
  // Marks the records with state -1 and leaves them in their arrays. Partial drawing 0 is spared
  // because it stands for the whole drawing, which every new line belongs to by default.
  void Reset() {
    CDrawDoc& d = h.doc;
    for (int i = 0; i < d.m_Lines.Count(); ++i) d.m_Lines[i].head.state = -1;
    for (int i = 1; i < d.m_Subfigs.Count(); ++i) d.m_Subfigs[i].state = -1;
  }
  // The layer argument holds group and layer in one number, group * 16 + layer: 10 * 16 is layer 0
  // of group 10. Colour 1 is the entry of m_ColorTable that a test can change.
  int Line(double x1, double y1, double x2, double y2, int subfig = 0, int layer = 0) {
    tagFIGLINE l;
    FigInitLine(&l);
    l.head.color = 1;
    l.head.lineWidth = 1;
    l.head.layer = static_cast<std::uint8_t>(layer);
    l.head.subfig = subfig;
    l.line = {{x1, y1}, {x2, y2}};
    return h.doc.m_Lines.Append(l);
  }
  // Makes sure record 0, the whole drawing, exists first, so that a named partial drawing never
  // takes its place. The result is the index to pass to Line as subfig.
  int Subfig(const char* name, bool shown) {
    while (h.doc.m_Subfigs.Count() < 1) {
      tagSUBFIG whole;
      whole.state = 1;
      whole.shown = 1;
      h.doc.m_Subfigs.Append(whole);
    }
    tagSUBFIG s;
    s.state = 1;
    s.shown = shown ? 1 : 0;
    std::strncpy(s.name, name, sizeof s.name - 1);
    return h.doc.m_Subfigs.Append(s);
  }
};

TEST(PrintJob, OneJobOverThreeFilesWithPartialDrawingTiles) {
  PrintFixture f("batch");
  f.files["/d/one.tvd"] = [&f](CDrawDoc&) {
    f.Line(10, 10, 100, 10, f.Subfig("a", true));
    f.Line(10, 20, 100, 20, f.Subfig("b", true));
  };
  f.files["/d/two.tvd"] = [&f](CDrawDoc&) { f.Line(10, 10, 100, 10); };
  f.files["/d/three.tvd"] = [&f](CDrawDoc&) {
    f.Line(10, 10, 100, 10, f.Subfig("hidden", false));
    f.Subfig("unused", true);
    f.Line(10, 30, 100, 30, f.Subfig("used", true));
  };
  // The first value of an entry is its check mark. The unchecked path has no entry in files, so
  // nothing could be opened for it.
  f.job.Program().printList = {{1, "/d/one.tvd"}, {0, "/d/skipped.tvd"}, {1, "/d/two.tvd"},
                        {1, "/d/three.tvd"}};
  // Tile mode 1 makes a page of each partial drawing, mode 2 of each layer group. The drawing
  // without partial drawings still gives one page, while a hidden or empty partial drawing gives
  // none: 2 + 1 + 1 = 4.
  f.job.tileMode = 1;
  f.job.oneJob = true;
  f.job.PrintBatch(nullptr);
  ASSERT_EQ(f.pdfs.size(), 1u);
  EXPECT_EQ(Info(f.pdfs[0], "Pages"), "4");  // one-a, one-b, two, three-used
  EXPECT_EQ(Info(f.pdfs[0], "Title"), "Tevara7一括");
  f.job.Program().printList.clear();
}

TEST(PrintJob, OneFileJobIsTitledByTheFileName) {
  PrintFixture f("single");
  f.files["/d/plan.tvd"] = [&f](CDrawDoc&) { f.Line(10, 10, 100, 10); };
  f.job.Program().printList = {{1, "/d/plan.tvd"}};
  f.job.oneJob = true;
  f.job.PrintBatch(nullptr);
  ASSERT_EQ(f.pdfs.size(), 1u);
  EXPECT_EQ(Info(f.pdfs[0], "Pages"), "1");
  // With a single file in the list the job takes the file's name without its folder, not the
  // collective title that the three files above get.
  EXPECT_EQ(Info(f.pdfs[0], "Title"), "plan.tvd");
  f.job.Program().printList.clear();
}

TEST(PrintJob, JapaneseFileNamesTitleTheJobs) {
  // The drawing's title is its file name (UTF-8); the names of partial
  // drawings and layer groups are CP932.
  const std::string file = "木造平面例.jww";
  struct Case {
    const char* what;
    std::function<void(PrintFixture&)> run;
    std::string title;
  } cases[] = {
      {"the drawing",
       [&](PrintFixture& f) {
         f.Line(10, 5, 100, 5);
         f.job.OnFilePrintDirect();
       },
       file},
      {"one file of the list",
       [&](PrintFixture& f) {
         f.Line(10, 5, 100, 5);
         // This is the path the open drawing already has, and files has no entry for it, so the
         // openFile hook would answer false. The job is expected to print all the same.
         f.job.Program().printList = {{1, "/d/" + file}};
         f.job.oneJob = true;
         f.job.PrintBatch(nullptr);
         f.job.Program().printList.clear();
       },
       file},
      {"a partial drawing",
       [&](PrintFixture& f) {
         // The name goes in as CP932 while the expected title is UTF-8, so only this part of the
         // title needs converting; the file name in front of it is UTF-8 already.
         f.Line(10, 10, 100, 10, f.Subfig(cw::Utf8ToCp932("東棟").c_str(), true));
         f.job.tileMode = 1;
         f.job.PrintDocument(false, nullptr);
       },
       file + " - 1.東棟"},
      {"a layer group",
       [&](PrintFixture& f) {
         std::strcpy(f.h.doc.m_LayerGroups[10].name, cw::Utf8ToCp932("屋根").c_str());
         for (auto& g : f.h.doc.m_LayerGroups) g.editable = g.shown = 1;
         f.Line(10, 20, 100, 20, 0, 10 * 16);
         f.job.tileMode = 2;
         f.job.PrintDocument(false, nullptr);
       },
       file + " - a.屋根"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintFixture f("title");
    f.h.doc.SetPathAndTitle("/d/" + file, false);
    c.run(f);
    ASSERT_EQ(f.pdfs.size(), 1u);
    // The title is checked twice: as handed to beforeJob, and as pdfinfo reads it back from the
    // finished file, which also covers the encoding inside the PDF.
    EXPECT_EQ(f.titles[0], c.title);
    EXPECT_EQ(Info(f.pdfs[0], "Title"), c.title);
  }
}

TEST(PrintJob, ModifiedDrawingThatIsNotSavedStopsContinuousPrinting) {
  PrintFixture f("unsaved");
  f.files["/d/plan.tvd"] = [&f](CDrawDoc&) { f.Line(10, 10, 100, 10); };
  f.job.Program().printList = {{1, "/d/plan.tvd"}};
  f.h.doc.SetModifiedFlag(true);
  // False means the changes were not saved. Printing has to stop before any file is opened,
  // because opening one would replace the changed drawing; the flag checked below must therefore
  // still be set.
  f.job.Hooks().saveModified = [] { return false; };
  f.job.oneJob = true;
  f.job.PrintBatch(nullptr);
  EXPECT_TRUE(f.pdfs.empty());
  EXPECT_TRUE(f.h.doc.IsModified());
  f.job.Program().printList.clear();
}

TEST(PrintJob, SeparateJobPerPartialDrawing) {
  PrintFixture f("tiles");
  f.h.doc.SetTitle("plan");
  f.Line(5, 5, 50, 5);  // the whole drawing's own entity, never a tile
  f.Line(10, 10, 100, 10, f.Subfig("east", true));
  f.Line(10, 20, 100, 20, f.Subfig("west", true));
  f.Line(10, 30, 100, 30, f.Subfig("hidden", false));
  f.Subfig("unused", true);
  f.job.tileMode = 1;
  // With oneJob off each tile starts a job of its own, so two printable partial drawings give two
  // PDF files. The hidden one and the one without entities give none.
  f.job.oneJob = false;
  f.job.PrintDocument(false, nullptr);
  ASSERT_EQ(f.pdfs.size(), 2u);
  // The number in the title is the record index of the partial drawing, which starts at 1 because
  // 0 is the whole drawing.
  EXPECT_EQ(Info(f.pdfs[0], "Title"), "plan - 1.east");
  EXPECT_EQ(Info(f.pdfs[1], "Title"), "plan - 2.west");
  // The shown flags are back.
  EXPECT_EQ(f.h.doc.m_Subfigs[3].shown, 0);
  EXPECT_EQ(f.h.doc.m_Subfigs[1].shown, 1);
}

TEST(PrintJob, LayerGroupTilesKeepNonEditableGroups) {
  PrintFixture f("groups");
  f.h.doc.SetTitle("plan");
  std::strcpy(f.h.doc.m_LayerGroups[10].name, "roof");
  f.Line(10, 10, 100, 10, 0, 0);
  f.Line(10, 20, 100, 20, 0, 10 * 16);
  f.Line(10, 30, 100, 30, 0, 3 * 16);
  for (auto& g : f.h.doc.m_LayerGroups) {
    g.editable = 1;
    g.shown = 1;
  }
  // Group 3 has a line but cannot be edited, so it gets no tile: of groups 0, 3 and 10 only 0 and
  // 10 make jobs. Group 10 appears as the single digit "a" in the title.
  f.h.doc.m_LayerGroups[3].editable = 0;
  f.job.tileMode = 2;
  f.job.PrintDocument(false, nullptr);
  ASSERT_EQ(f.titles.size(), 2u);
  EXPECT_EQ(f.titles[1], "plan - a.roof");
  // Hides the other editable groups but leaves a group that is not editable as it was, so group 3
  // stays visible behind the tile of group 10.
  ShowOnlyLayerGroup(f.h.doc, 10);
  EXPECT_EQ(f.h.doc.m_LayerGroups[0].shown, 0);
  EXPECT_EQ(f.h.doc.m_LayerGroups[3].shown, 1);
  EXPECT_EQ(f.h.doc.m_LayerGroups[10].shown, 1);
}

TEST(PrintJob, RangePrintingWithoutARange) {
  PrintFixture f("range");
  // Range printing is switched on with an otherwise empty range, the state in which the checked
  // print must give message 772 and begin no job.
  f.h.session.printAreaCommands->Range() = {};
  f.h.session.printAreaCommands->Range().on = true;
  f.job.OnFilePrintChecked(nullptr);
  EXPECT_EQ(f.messages, std::vector<int>{772});
  EXPECT_TRUE(f.pdfs.empty());
  // The preview page says the same, centred.
  f.job.Hooks().runPreview = [&f](const std::function<void(QPrinter*)>& paint) {
    // Paints straight into a printer instead of opening a preview window. The printer is local, so
    // it is destroyed, and its PDF finished, before pdftotext reads the file.
    QPrinter printer(QPrinter::HighResolution);
    paint(&printer);
  };
  f.job.Hooks().ctrlHeld = [] { return true; };
  f.job.OnPrintPreview(nullptr);
  ASSERT_EQ(f.pdfs.size(), 1u);
  const std::string text =
      RunTool("pdftotext", {QString::fromStdString(f.pdfs[0].string()), "-"});
  EXPECT_NE(text.find("印刷範囲を指定してください。"), std::string::npos) << text;
  // Ctrl held as the preview closed: the print method sheet again.
  EXPECT_EQ(f.posted, std::vector<unsigned>{33182});
}

TEST(PrintJob, RasterPrecisionCaps) {
  struct Case {
    // Precisions 80 and 100 both give 30 at width 13000, so the width sets an upper limit and does
    // not scale the precision. A preview has lower limits: 25 instead of 30 at 13000, and 50 at
    // 5000, where a print keeps its 80.
    int precision, width;
    bool preview;
    int percent;
  } cases[] = {{100, 4000, false, 100}, {80, 13000, false, 30}, {80, 13000, true, 25},
               {80, 5000, true, 50},    {80, 5000, false, 80},  {100, 13000, false, 30}};
  for (const Case& c : cases)
    EXPECT_EQ(PrintRasterPercent(c.precision, c.width, c.preview), c.percent)
        << c.precision << " " << c.width << " " << c.preview;
}

// The centre of the dark pixels of a row (pdftoppm at 150 dpi); -1 when
// the row has none.
double DarkColumn(const QImage& img, int y, int from, int to) {
  double sum = 0;
  int n = 0;
  // The range is cut to the image and excludes to. Dark pixels at 200 to 203 give 201.5; with two
  // lines in the range the mean would fall between them, so callers narrow it to one line.
  for (int x = std::max(0, from); x < std::min(img.width(), to); ++x)
    if (qGray(img.pixel(x, y)) < 128) {
      sum += x;
      ++n;
    }
  return n > 0 ? sum / n : -1;
}

TEST(PrintJob, PlacementOnThePage) {
  // A vertical line at x = 100 of a 297 x 210 paper; the paper's centre
  // sits on the page's centre.  150 dpi: 5.906 pixels to the millimetre.
  const double px = 150 / 25.4;
  const double cx = 297 * px / 2;
  struct Case {
    int method, factor;
    double moveX;
    int monochrome;
    // x = 100 is 48.5 mm left of the centre at 148.5, so column 877 - 286.4 = 590.6. Factor 50
    // halves the distance to 24.25 mm, and moving by 10 mm to the right leaves 38.5 mm.
    double expected;  // pixel column of the line
  } cases[] = {{0, 100, 0, 0, cx - 48.5 * px},
               {2, 50, 0, 0, cx - 24.25 * px},
               {0, 100, 10, 0, cx - 38.5 * px},
               {1, 100, 0, 1, cx - 48.5 * px}};
  for (const Case& c : cases) {
    PrintFixture f("place");
    // The low byte is red. Pure red has a qGray of 255 * 11 / 32 = 87, below the limit of 128, so
    // DarkColumn finds the line in colour as well as in black.
    f.h.doc.m_ColorTable[1] = 0x0000FF;  // red
    f.Line(100, 0, 100, 210);
    tagPRINTSET& s = f.h.doc.m_Native.printSettings;
    s.method = c.method;
    s.factor = c.factor;
    s.paper = 5;  // A4
    s.moveX = c.moveX;
    s.monochrome = c.monochrome;
    f.job.OnFilePrintDirect();
    ASSERT_EQ(f.pdfs.size(), 1u);
    const QImage img = Raster(f.pdfs[0]);
    ASSERT_FALSE(img.isNull());
    const int y = img.height() / 2 + 40;
    const double x = DarkColumn(img, y, 0, img.width());
    EXPECT_NEAR(x, c.expected, 1.5) << c.method << " " << c.factor << " " << c.moveX;
    if (c.monochrome && x >= 0) {
      // A line still printed in red would have a red part near 255, so the limit of 80 tells the
      // two apart.
      const QRgb p = img.pixel(static_cast<int>(x + 0.5), y);
      EXPECT_LT(qRed(p), 80) << "monochrome prints black";
    }
  }
}

// The centre of the dark pixels of a column; -1 when it has none.
double DarkRow(const QImage& img, int x) {
  // Searches the full height, so x must lie inside the image.
  double sum = 0;
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    if (qGray(img.pixel(x, y)) < 128) {
      sum += y;
      ++n;
    }
  return n > 0 ? sum / n : -1;
}

TEST(PrintJob, TurnedPaperOnAPortraitPage) {
  // A landscape drawing turned onto a portrait page: its horizontal line
  // 55 mm below the paper's centre runs down the page 55 mm beside the
  // page's centre, over the paper's whole width.
  const double px = 150 / 25.4;
  PrintFixture f("turn");
  f.orientation = QPageLayout::Portrait;
  f.Line(0, 50, 297, 50);
  tagPRINTSET& s = f.h.doc.m_Native.printSettings;
  s.method = 0;
  s.factor = 100;
  s.paper = 5;
  s.rotate = 1;
  f.job.OnFilePrintDirect();
  ASSERT_EQ(f.pdfs.size(), 1u);
  const QImage img = Raster(f.pdfs[0]);
  ASSERT_FALSE(img.isNull());
  ASSERT_LT(img.width(), img.height());
  const int y = img.height() / 2;
  const double x = DarkColumn(img, y, 0, img.width());
  ASSERT_GE(x, 0);
  // Either direction of turning is accepted: about 325 pixels from the centre at 620 means column
  // 295 or 945. The quarter column probed at the end, 310, is clear of both, so it would only meet
  // a line that still ran across the page.
  EXPECT_NEAR(std::abs(x - 210 * px / 2), 55 * px, 1.5);
  // The line covers the page from top to bottom (297 mm), not a clipped part.
  int inked = 0;
  for (int yy = 0; yy < img.height(); ++yy)
    if (qGray(img.pixel(static_cast<int>(x + 0.5), yy)) < 128) ++inked;
  // A line shrunk to the page's width would cover only 210 / 297, about 71 percent of the height,
  // and fail here.
  EXPECT_GT(inked, img.height() * 95 / 100);
  // Not a horizontal line any more.
  EXPECT_LT(DarkRow(img, img.width() / 4), 0);
}

TEST(PrintJob, CheckOverlayPrintsInItsColourWhenShown) {
  // A vertical overlay line at x = 50 of the 297 x 210 paper beside a
  // drawing line at x = 200; the overlay prints in the reference colour,
  // and not at all while it is hidden.
  const double px = 150 / 25.4;
  for (const bool shown : {true, false}) {
    PrintFixture f(shown ? "overlay-on" : "overlay-off");
    f.Line(200, 0, 200, 210);
    auto overlay = std::make_unique<CheckOverlay>();
    OverlayLine l;
    l.line = {{50, 20}, {50, 190}};
    l.width = 0.5;
    overlay->lines.push_back(l);
    f.h.doc.m_File.overlay = std::move(overlay);
    f.h.session.settings.display.crReference = 0x0000FF;  // red
    f.h.session.settings.display.bShowCheckOverlay = shown ? 1 : 0;
    tagPRINTSET& s = f.h.doc.m_Native.printSettings;
    s.method = 0;
    s.factor = 100;
    s.paper = 5;
    f.job.OnFilePrintDirect();
    ASSERT_EQ(f.pdfs.size(), 1u);
    const QImage img = Raster(f.pdfs[0]);
    ASSERT_FALSE(img.isNull());
    // The middle row is y = 105 on the paper, within the overlay line's span from 20 to 190, so
    // both lines cross it.
    const int y = img.height() / 2;
    const double cx = 297 * px / 2;
    // The drawing's line prints either way.
    EXPECT_NEAR(DarkColumn(img, y, static_cast<int>(cx), img.width()), cx + 51.5 * px, 2.0);
    int red = 0;
    // x = 50 is 98.5 mm left of the centre, near column 295. Six pixels to either side, about 1
    // mm, allow for rounding, and the drawing's line at x = 200 is far outside that window.
    const int x0 = static_cast<int>(cx - 98.5 * px);
    for (int x = x0 - 6; x <= x0 + 6; ++x) {
      const QRgb p = img.pixel(x, y);
      // A hairline: red blended with the white paper.
      if (qRed(p) > qGreen(p) + 20 && qRed(p) > qBlue(p) + 20) ++red;
    }
    if (shown)
      EXPECT_GT(red, 0) << "the overlay line in red";
    else
      EXPECT_EQ(red, 0) << "a hidden overlay does not print";
  }
}

}  // namespace
}  // namespace tv::test
