// Orvix7's application, frame, grid, drag and printing, offscreen over
// option files written into a temporary folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QComboBox>
#include <QImage>
#include <QTreeView>
#include <QKeyEvent>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QFileDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <fstream>
#include <sys/wait.h>
#include <sstream>

#include "browser/app/folder_view.h"
#include "cad/parts/fit_option_data.h"
#include "launcher/peer_link.h"
#include "cad/parts/option_symbol_drop.h"
#include "optbrowser/app/app_commands.h"
#include "optbrowser/app/file_list_ctrl.h"
#include "optbrowser/app/main_frame.h"
#include "optbrowser/app/option_dlg.h"
#include "optbrowser/app/print_job.h"
#include "optbrowser/app/symbol_grid.h"
#include "optbrowser/app/text_view.h"
#include "optbrowser/app/viewer_app.h"
#include "platform/profile.h"
#include "platform/temp_dir.h"
#include "ui_test_app.h"
#include "tests/support/private_tmpfs.h"

namespace orvix {
namespace {

namespace fs = std::filesystem;

// Kind 1-2 text with n symbols; the title line when title is not empty.
std::string PlanText(const std::string& title, int n, int colour = 2) {
  // Builds the count line, a 999 line, then three lines per symbol: name, one drawing line and a
  // closing 999. PlanText("A", 1) gives "#A", "1", "999", "  2 S0", "1 2 0 0 0 0 2 1", "999". The
  // colour is the last number but one.
  std::ostringstream o;
  if (!title.empty()) o << "#" << title << "\r\n";
  o << n << "\r\n999\r\n";
  for (int i = 0; i < n; ++i) {
    o << "  2 S" << i << "\r\n";
    o << "1 2 0 " << i << " 0 " << i << " " << colour << " 1\r\n";
    o << "999\r\n";
  }
  return o.str();
}

// Gives each test its own option folder and profile, so no setting or file passes from one test to
// the next. A test writes its files first and then calls Start, because the program reads the
// folder while it starts. app_ is null until then.
class OrvixAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiTestApp();
    char tmpl[] = "/tmp/orvix-app-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // mkdtemp has replaced the X letters in tmpl, so the array now holds the real name.
    root_ = tmpl;
    folder_ = root_ / "opt";
    profiles_ = root_ / "profile";
    fs::create_directories(folder_);
    fs::create_directories(profiles_);
  }
  void TearDown() override {
    // The program goes before its folders, so nothing of it still runs over deleted paths. The
    // error code keeps a failed cleanup from throwing.
    app_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Replaces the whole file, also while the program runs, which is how tests change a page behind
  // its back. The name is relative to the option folder and may climb out of it with "..".
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  // A new object over the same folder on each call, so a test reads what the program has stored
  // and not an older copy.
  cw::Profile Profile() { return cw::Profile("Orvix7", profiles_); }
  // Starts the program in the folder with application kind (0-3).
  CViewerApp& Start(int kind, int divide = kDividePages, bool resize = true) {
    {
      // The inner block ends this profile object before the program opens the same profile.
      cw::Profile p = Profile();
      p.WriteInt("Settings", "FileType", kind);
      p.WriteInt("Settings", "Divide", divide);
    }
    app_ = std::make_unique<CViewerApp>(profiles_);
    // Messages are collected in place of a modal box, which would wait for a click. The callbacks
    // are set before InitInstance so that start-up messages are caught too.
    app_->showMessage = [this](const QString& m) { messages_ << m; };
    app_->beep = [] {};
    EXPECT_TRUE(app_->InitInstance({QString::fromStdString(folder_.string())}, false));
    // A fixed size makes the grid's columns and cell places repeatable. Tests of the first layout
    // pass false, since this would overwrite the split they check.
    if (resize) {
      app_->Frame()->resize(1000, 700);
      app_->Frame()->InnerSplitter()->setSizes({450, 200});
    }
    PumpEvents();
    return *app_;
  }
  // Paints the grid once (the pass lays out the cells).
  void PaintGrid() { app_->Frame()->DrawView()->grab(); }
  // Needs a painted grid and a valid cell index; at() throws when the cell was not laid out.
  QPoint CellCentre(int i) {
    return app_->Frame()->DrawView()->CellRects().at(static_cast<std::size_t>(i)).center();
  }
  // The program keeps its folder with a closing slash, so comparisons with its path need this
  // form.
  std::string FolderSlash() const { return folder_.string() + "/"; }

  fs::path root_, folder_, profiles_;
  std::unique_ptr<CViewerApp> app_;
  QStringList messages_;
};

// ---- page set -------------------------------------------------------------------------

TEST_F(OrvixAppTest, OnlyPageBOfKindTwo) {
  // Kinds count from 0 and file names from 1, so kind 1 reads JW_OPT2. Page letters count from 0
  // as well: B is page 1.
  Write("JW_OPT2B.DAT", PlanText("Sections", 2));
  Write("JW_OPT1.DAT", PlanText("Plans", 1));
  CViewerApp& app = Start(1);
  QComboBox* box = app.Frame()->PageBox();
  // The box has one entry per letter, with or without a file, so an entry's index is its page
  // number.
  ASSERT_EQ(box->count(), 26);
  EXPECT_EQ(box->itemText(0), "[A]");
  EXPECT_EQ(box->itemText(1), "[B]Sections");
  EXPECT_EQ(box->itemText(25), "[Z]");
  EXPECT_EQ(app.CurrentPage(), 1);
  EXPECT_EQ(box->currentIndex(), 1);
  // One page leaves nothing to scroll through.
  EXPECT_FALSE(app.Frame()->DrawView()->PageScrollBar()->isVisible());
  EXPECT_EQ(app.Frame()->windowTitle(), QString::fromStdString("Orvix7 - " + folder_.string()));
  EXPECT_EQ(app.Frame()->StatusPane(175)->text(), "JW_OPT2B.DAT");
  EXPECT_EQ(app.Frame()->StatusPane(177)->text(), "1 File");
  // For a page without a file the title is empty, although the box shows its bare letter "[A]".
  EXPECT_EQ(app.Frame()->GetPageTitle(0), QString());
  EXPECT_EQ(app.Frame()->GetPageTitle(1), "[B]Sections");
  EXPECT_EQ(app.Frame()->Action(kCmdSaveAs)->toolTip(), "名前を付けて保存");
  EXPECT_EQ(app.Frame()->Action(kCmdPrevPage)->shortcut(), QKeySequence(Qt::Key_F5));
}

TEST_F(OrvixAppTest, PageFilesFoundWhateverTheirCase) {
  Write("jw_opt1b.dat", PlanText("Lower", 1));
  Write("JW_OPT1.DAT", PlanText("Upper", 1));
  fs::create_directories(folder_ / "JW_OPT1C.DAT");  // a folder is no page
  CViewerApp& app = Start(0);
  // Both spellings count, and the folder named like page C does not, so two pages remain.
  EXPECT_EQ(app.Pages().count, 2);
  EXPECT_EQ(app.Frame()->PageBox()->itemText(1), "[B]Lower");
  EXPECT_EQ(app.Frame()->PageBox()->itemText(2), "[C]");
  EXPECT_TRUE(app.Frame()->DrawView()->PageScrollBar()->isVisible());
  // The bar works in ranks among the existing pages, not in letters: two pages give the range 0 to
  // 1.
  EXPECT_EQ(app.Frame()->DrawView()->PageScrollBar()->maximum(), 1);
}

TEST_F(OrvixAppTest, KindAwayAndBackRestoresThePage) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  Write("JW_OPT1C.DAT", PlanText("C", 1));
  Write("JW_OPT2.DAT", PlanText("Two", 1));
  CViewerApp& app = Start(0);
  EXPECT_EQ(app.CurrentPage(), 0);
  app.SwitchToPage(2, "[C]C");
  EXPECT_EQ(app.CurrentPage(), 2);
  EXPECT_EQ(app.CurrentPageFile().filename(), "JW_OPT1C.DAT");
  // Kind 1 has no remembered page and opens at its first one. Kind 0 remembers C, so it comes back
  // to page 2 and not to A.
  app.SetKind(1);
  EXPECT_EQ(app.CurrentPage(), 0);
  EXPECT_EQ(app.CurrentPageFile().filename(), "JW_OPT2.DAT");
  app.SetKind(0);
  EXPECT_EQ(app.CurrentPage(), 2);
  EXPECT_EQ(app.Frame()->KindBox()->currentIndex(), 0);
  // A missing page chosen in the box keeps the current one.
  app.SwitchToPage(5, QString());
  EXPECT_EQ(app.CurrentPage(), 2);
  // The box had to be set back as well, or it would name a page that is not shown.
  EXPECT_EQ(app.Frame()->PageBox()->currentIndex(), 2);
}

TEST_F(OrvixAppTest, FileSelectedInTheListIsShownInPageDisplay) {
  Write("JW_OPT3.DAT", PlanText("A", 1));
  Write("JW_OPT3C.DAT", PlanText("C", 1));
  CViewerApp& app = Start(2);
  app.Frame()->RunCommand(kCmdDetailsStyle);
  EXPECT_EQ(app.S().divide, kDivideList);
  // List display has no current page, so the page box is emptied and printing is off.
  EXPECT_EQ(app.Frame()->PageBox()->count(), 0);
  EXPECT_FALSE(app.Frame()->PageBox()->isEnabled());
  EXPECT_FALSE(app.Frame()->Action(kCmdPrint)->isEnabled());
  EXPECT_TRUE(app.Frame()->Action(kCmdDetailsStyle)->isChecked());
  // Tells the program directly what the list would report: one file, its size, its path.
  app.SetListSelection(1, 100, FolderSlash() + "JW_OPT3C.DAT");
  app.Frame()->RunCommand(kCmdPageDisplay);
  EXPECT_EQ(app.S().divide, kDividePages);
  // The file selected in the list wins over page A, which was shown before the list.
  EXPECT_EQ(app.CurrentPage(), 2);
  EXPECT_EQ(app.Frame()->PageBox()->count(), 26);
  EXPECT_TRUE(app.Frame()->PageBox()->isEnabled());
  EXPECT_TRUE(app.Frame()->Action(kCmdPageDisplay)->isChecked());
}

TEST_F(OrvixAppTest, NextPageOnTheLastPageReloadsIt) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  Write("JW_OPT1C.DAT", PlanText("C", 1));
  CViewerApp& app = Start(0);
  // The step goes from A to C, as B has no file.
  app.Frame()->RunCommand(kCmdNextPage);
  EXPECT_EQ(app.CurrentPage(), 2);
  EXPECT_TRUE(app.PrevAvailable());
  EXPECT_FALSE(app.NextAvailable());
  EXPECT_FALSE(app.Frame()->Action(kCmdNextPage)->isEnabled());
  Write("JW_OPT1C.DAT", PlanText("Changed", 1));
  // The action is disabled on the last page, so the handler is called directly. It stays on the
  // page and reads the file again, which brings in the new title.
  app.OnNextPage();
  EXPECT_EQ(app.CurrentPage(), 2);
  EXPECT_EQ(app.Lines().Line(0, 255), "#Changed");
  app.Frame()->RunCommand(kCmdPrevPage);
  EXPECT_EQ(app.CurrentPage(), 0);
}

TEST_F(OrvixAppTest, WheelTurnsPagesOverTheGridOnly) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  Write("JW_OPT1C.DAT", PlanText("C", 1));
  CViewerApp& app = Start(0);
  // Sends one notch straight to the widget. 120 is Qt's unit for a notch, and a negative value
  // turns the wheel towards the user.
  auto wheel = [](QWidget* w, int delta) {
    const QPoint local(w->width() / 3, w->height() / 2);
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
  };
  wheel(app.Frame()->FolderView(), -120);
  // The tree gets the event for itself; the page must not turn with it.
  EXPECT_EQ(app.CurrentPage(), 0);
  wheel(app.Frame()->DrawView(), -120);
  EXPECT_EQ(app.CurrentPage(), 2);
  wheel(app.Frame()->DrawView(), 120);
  EXPECT_EQ(app.CurrentPage(), 0);
}

TEST_F(OrvixAppTest, ScrollBarEndTurnsToThePageOfItsPosition) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  Write("JW_OPT1D.DAT", PlanText("D", 1));
  Write("JW_OPT1F.DAT", PlanText("F", 1));
  CViewerApp& app = Start(0);
  // Pages A, D and F have ranks 0, 1 and 2, so rank 2 is page 5 and rank 1 is page 3.
  app.GoToRank(2);
  EXPECT_EQ(app.CurrentPage(), 5);
  EXPECT_EQ(app.Frame()->DrawView()->PageScrollBar()->value(), 2);
  app.GoToRank(1);
  EXPECT_EQ(app.CurrentPage(), 3);
}

TEST_F(OrvixAppTest, WindowUpdateRedrawsEditsAndReloadsOtherwise) {
  Write("JW_OPT1.DAT", PlanText("A", 2));
  CViewerApp& app = Start(0);
  // The symbol count is set by the paint pass, so it is read after painting.
  PaintGrid();
  EXPECT_EQ(app.Doc().symbolCount, 2);
  app.Frame()->RunCommand(kCmdEditMode);
  EXPECT_TRUE(app.TextView()->Writable());
  EXPECT_TRUE(app.Frame()->Action(kCmdEditMode)->isChecked());
  // The count line becomes 1: the grid follows the edit before any save.
  QTextCursor c(app.TextView()->document()->findBlockByNumber(1));
  // Block 1 is the count line, below the title. The selected "2" is replaced, so the grid reads
  // one symbol although the text still holds two.
  c.select(QTextCursor::LineUnderCursor);
  c.insertText("1");
  app.Frame()->RunCommand(kCmdWindowUpdate);
  PaintGrid();
  EXPECT_EQ(app.Doc().symbolCount, 1);
  EXPECT_TRUE(app.Doc().IsModified());
  // Saved, then changed on disk: F8 on the unchanged text reads the file.
  app.Frame()->RunCommand(kCmdSave);
  EXPECT_FALSE(app.Doc().IsModified());
  // Three symbols on disk against one in the view: a count of 3 can come from the file alone.
  Write("JW_OPT1.DAT", PlanText("A", 3));
  app.Frame()->RunCommand(kCmdWindowUpdate);
  PaintGrid();
  EXPECT_EQ(app.Doc().symbolCount, 3);
  EXPECT_EQ(app.CurrentPage(), 0);
}

TEST_F(OrvixAppTest, ListSelectionStatusTextAndIcon) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  CViewerApp& app = Start(0);
  app.Frame()->RunCommand(kCmdDetailsStyle);
  struct Case {
    int count;
    double bytes;
    const char* text;
    int icon;
  } cases[] = {{0, 0, "", 0},
               {1, 1572864, "1 個のファイルを選択 1.53MB", 1},
               {2, 153600, "2 個のファイルを選択 150KB", 2},
               {3, 10000, "3 個のファイルを選択 9.7KB", 2},
               {1, 100, "1 個のファイルを選択 0.0KB", 1},
               {1, 1024, "1 個のファイルを選択 0.9KB", 1}};
  for (const Case& c : cases) {
    app.SetListSelection(c.count, c.bytes, c.count == 1 ? FolderSlash() + "JW_OPT1.DAT" : "");
    EXPECT_EQ(app.Frame()->StatusPane(175)->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(app.Frame()->StatusIcon(), c.icon);
    // A current file exists for exactly one selected file, since commands on it need a single
    // path.
    EXPECT_EQ(app.CurrentFile().empty(), c.count != 1);
  }
}

TEST_F(OrvixAppTest, KindAndPageBoxesSwitch) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  Write("JW_OPT1B.DAT", PlanText("B", 1));
  Write("JW_OPT3.DAT", PlanText("Three", 1));
  CViewerApp& app = Start(0);
  QComboBox* pages = app.Frame()->PageBox();
  pages->setCurrentIndex(1);
  // Qt emits activated for the user's choice and not for setCurrentIndex, so the test does both to
  // act like a user.
  emit pages->activated(1);
  EXPECT_EQ(app.CurrentPage(), 1);
  pages->setCurrentIndex(4);
  emit pages->activated(4);  // a page without a file: the box goes back
  EXPECT_EQ(app.CurrentPage(), 1);
  EXPECT_EQ(pages->currentIndex(), 1);
  QComboBox* kinds = app.Frame()->KindBox();
  kinds->setCurrentIndex(2);
  emit kinds->activated(2);
  EXPECT_EQ(app.S().fileType, 2);
  // The new kind's page A is loaded, and the page box is filled again with that kind's titles.
  EXPECT_EQ(app.CurrentPageFile().filename(), "JW_OPT3.DAT");
  EXPECT_EQ(pages->itemText(0), "[A]Three");
}

TEST_F(OrvixAppTest, SaveAsANewPageOfTheFolderMakesItCurrent) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  CViewerApp& app = Start(0);
  // Takes the place of the save dialog and answers with a page that does not exist yet.
  app.TextView()->chooseSavePath = [this](const fs::path&, fs::path* chosen) {
    *chosen = folder_ / "JW_OPT1D.DAT";
    return true;
  };
  app.Frame()->RunCommand(kCmdSaveAs);
  ASSERT_TRUE(fs::exists(folder_ / "JW_OPT1D.DAT"));
  // The saved file belongs to the shown folder and kind, so the page set takes it in and shows it
  // as page 3. Its label reads "[D]A" because the copy carries page A's title line.
  EXPECT_EQ(app.CurrentPage(), 3);
  EXPECT_EQ(app.Frame()->PageBox()->currentIndex(), 3);
  EXPECT_EQ(app.Frame()->PageBox()->itemText(3), "[D]A");
  EXPECT_EQ(app.CurrentPageFile(), folder_ / "JW_OPT1D.DAT");
  // There are two pages now, so the bar appears and a page before D can be reached.
  EXPECT_TRUE(app.Frame()->DrawView()->PageScrollBar()->isVisible());
  EXPECT_TRUE(app.PrevAvailable());
}

TEST_F(OrvixAppTest, UnsavedEditsAreAskedAboutBeforeAnotherPage) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  Write("JW_OPT1B.DAT", PlanText("B", 1));
  CViewerApp& app = Start(0);
  app.Frame()->RunCommand(kCmdEditMode);
  app.TextView()->appendPlainText("# added");
  int asked = 0;
  SaveAnswer answer = SaveAnswer::Cancel;
  // Answers in place of the question box. The answer is captured by reference, so setting it later
  // changes the next reply.
  app.TextView()->askSave = [&](const std::string&) {
    ++asked;
    return answer;
  };
  app.Frame()->RunCommand(kCmdNextPage);
  EXPECT_EQ(asked, 1);
  // Cancel stops the whole step: the page and its edits stay.
  EXPECT_EQ(app.CurrentPage(), 0);
  app.SetKind(1);
  // A change of kind is stopped in the same way, and the kind box is set back to the kind still
  // shown.
  EXPECT_EQ(app.S().fileType, 0);
  EXPECT_EQ(app.Frame()->KindBox()->currentIndex(), 0);
  answer = SaveAnswer::Save;
  app.Frame()->RunCommand(kCmdNextPage);
  EXPECT_EQ(app.CurrentPage(), 1);
  std::ifstream in(folder_ / "JW_OPT1.DAT", std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), {});
  // The edit reached the old page's file before the new page replaced the text.
  EXPECT_NE(saved.find("# added"), std::string::npos);
}

TEST_F(OrvixAppTest, ListDisplayListsTheKindAndReportsItsSelection) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  Write("JW_OPT1B.DAT", PlanText("B", 1));
  Write("JW_OPT2.DAT", PlanText("Two", 1));
  fs::create_directories(folder_ / "JW_OPT1X.DAT");
  CViewerApp& app = Start(0);
  app.Frame()->RunCommand(kCmdDetailsStyle);
  CFileListCtrl* list = app.FileList();
  ASSERT_TRUE(list->isVisible());
  // The folder JW_OPT1X.DAT and the file of the other kind are left out.
  EXPECT_EQ(list->Model()->Count(), 2);
  EXPECT_EQ(app.Frame()->StatusPane(177)->text(), "2 Files");
  // The page shown before is the list's current file.
  EXPECT_EQ(list->SelCount(), 1);
  EXPECT_EQ(app.CurrentFile(), folder_ / "JW_OPT1.DAT");
  EXPECT_TRUE(app.Frame()->Action(kCmdRename)->isEnabled());
  app.Frame()->RunCommand(kCmdSelectAll);
  EXPECT_EQ(list->SelCount(), 2);
  // Two selected files give no single current file.
  EXPECT_TRUE(app.CurrentFile().empty());
  EXPECT_EQ(app.Frame()->StatusIcon(), 2);
  EXPECT_TRUE(app.Frame()->StatusPane(175)->text().startsWith(QStringLiteral("2 個のファイルを選択")));
  // The actions are brought up to date by hand here. Renaming needs exactly one file, while
  // deleting takes several.
  app.Frame()->UpdateActions();
  EXPECT_FALSE(app.Frame()->Action(kCmdRename)->isEnabled());
  EXPECT_TRUE(app.Frame()->Action(kCmdDelete)->isEnabled());
  // Another kind lists its own files.
  app.SetKind(1);
  EXPECT_EQ(list->Model()->Count(), 1);
}

// ---- grid -------------------------------------------------------------------------------

TEST_F(OrvixAppTest, LayoutOfTheGrid) {
  Write("JW_OPT4.DAT", PlanText("", 17));
  CViewerApp& app = Start(3);
  PaintGrid();
  // These counts follow from the frame size and splitter that Start sets; a change there moves
  // them.
  EXPECT_EQ(app.Frame()->DrawView()->Columns(), 5);
  EXPECT_EQ(app.Frame()->DrawView()->Rows(), 5);
  EXPECT_EQ(app.Doc().symbolCount, 17);
}

TEST_F(OrvixAppTest, TooManySymbolsMarkTheStatusOnce) {
  Write("JW_OPT1.DAT", PlanText("", 40));
  CViewerApp& app = Start(0);
  PaintGrid();
  // The second paint shows that the mark is not added once per pass.
  PaintGrid();
  // The pane gives the file's own count of 40, while the document keeps 32 symbols, the most it
  // shows for this page.
  EXPECT_EQ(app.Frame()->StatusPane(175)->text(), "JW_OPT1.DAT #40");
  EXPECT_EQ(app.Doc().symbolCount, 32);
}

// A page's colour that equals the background is drawn inverted.
TEST_F(OrvixAppTest, ColoursEqualToTheBackgroundAreInverted) {
  struct Case {
    unsigned back;
    int colour;
    QRgb expect;
  } cases[] = {{0xFFFFFF, 2, qRgb(0, 0, 0)}, {0x000000, 15, qRgb(255, 255, 255)}};
  Write("JW_OPT1.DAT", PlanText("", 1));
  for (const Case& c : cases) {
    // Two level lines, each 100 units long, drawn in the colour under test.
    Write("JW_OPT1.DAT", "1\r\n999\r\n2 X\r\n1 2 -50 0 50 0 " + std::to_string(c.colour) +
                             " 1\r\n1 2 -50 10 50 10 " + std::to_string(c.colour) +
                             " 1\r\n999\r\n");
    CViewerApp& app = Start(0);
    // The background is set in the live settings; the pass below reads it there.
    app.S().backColor = c.back;
    QImage img(400, 300, QImage::Format_RGB32);
    // Grey is neither expected colour, so a matching pixel must have been drawn by the pass.
    img.fill(Qt::gray);
    {
      // The painter ends with this block, before the pixels are read.
      QPainter p(&img);
      app.Frame()->DrawView()->GridPass(p, QRect(0, 0, 400, 300), false, 14);
    }
    int hits = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) == c.expect) ++hits;
    // More than 20 pixels, so that a stray dot does not pass for a line.
    EXPECT_GT(hits, 20) << c.back;
    // Start builds the new program before the assignment drops the old one, so the old one is
    // ended here first.
    app_.reset();
  }
}

TEST_F(OrvixAppTest, ClicksSelectAndClearCells) {
  Write("JW_OPT4.DAT", PlanText("", 6));
  CViewerApp& app = Start(3);
  PaintGrid();
  CDrawView* view = app.Frame()->DrawView();
  ASSERT_GE(view->CellRects().size(), 6u);
  // A selection on another cell makes visible whether the press alone changes anything.
  app.Doc().selectedSymbol = 5;
  view->OnLButtonDown(CellCentre(3));
  EXPECT_EQ(app.Doc().selectedSymbol, 5);  // the press alone does not select
  view->OnLButtonUp(CellCentre(3));
  EXPECT_EQ(app.Doc().selectedSymbol, 3);
  view->OnLButtonDown(CellCentre(3));
  view->OnLButtonUp(CellCentre(3));
  // A second click on the selected cell clears the selection, and -1 means none.
  EXPECT_EQ(app.Doc().selectedSymbol, -1);
  // A release away from the pressed cell changes nothing.
  view->OnLButtonDown(CellCentre(1));
  view->OnLButtonUp(CellCentre(2));
  EXPECT_EQ(app.Doc().selectedSymbol, -1);
  // This point lies in no cell at all.
  view->OnLButtonUp(QPoint(-5, -5));
  EXPECT_EQ(app.Doc().selectedSymbol, -1);
}

TEST_F(OrvixAppTest, DoubleClickScrollsTheTextToTheSymbol) {
  std::string text = "#T\r\n";
  for (int i = 0; i < 60; ++i) text += "# filler\r\n";
  text += PlanText("", 4);
  // Text below the symbol is needed, or the view would reach its end before the symbol reaches the
  // top.
  for (int i = 0; i < 200; ++i) text += "# tail\r\n";
  Write("JW_OPT1.DAT", text);
  CViewerApp& app = Start(0);
  PaintGrid();
  CDrawView* view = app.Frame()->DrawView();
  view->OnLButtonDown(CellCentre(3));
  view->OnLButtonDblClk(CellCentre(3));
  const int first = app.Doc().SymbolLineRange(3).first;
  EXPECT_GT(first, 60);
  // A QPlainTextEdit scrolls by lines, so the bar's value can be compared with a line number.
  EXPECT_EQ(app.TextView()->verticalScrollBar()->value(), first);
}

TEST_F(OrvixAppTest, UpwardSwipeShowsTheNextPage) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  Write("JW_OPT1B.DAT", PlanText("B", 1));
  CViewerApp& app = Start(0);
  CDrawView* view = app.Frame()->DrawView();
  // Static, so that the device outlives the events, which keep a pointer to it.
  static QPointingDevice touch("test touch", 4711, QInputDevice::DeviceType::TouchScreen,
                               QPointingDevice::PointerType::Finger,
                               QInputDevice::Capability::Position, 1, 0);
  // A press and a release with the same point id make one gesture, sent without moves between.
  auto swipe = [&](QPointF from, QPointF to) {
    QEventPoint p0(1, QEventPoint::State::Pressed, from, view->mapToGlobal(from));
    QTouchEvent begin(QEvent::TouchBegin, &touch, Qt::NoModifier, {p0});
    QApplication::sendEvent(view, &begin);
    QEventPoint p1(1, QEventPoint::State::Released, to, view->mapToGlobal(to));
    QTouchEvent end(QEvent::TouchEnd, &touch, Qt::NoModifier, {p1});
    QApplication::sendEvent(view, &end);
  };
  // The finger rises by 200 pixels and drifts 5 sideways, which still counts as upward.
  swipe({200, 300}, {205, 100});
  EXPECT_EQ(app.CurrentPage(), 1);
  swipe({200, 100}, {200, 300});
  EXPECT_EQ(app.CurrentPage(), 0);
  // A tap is a click.
  PaintGrid();
  // Start and end are the same point, so no page turns and the cell under it is selected.
  swipe(CellCentre(0), CellCentre(0));
  EXPECT_EQ(app.Doc().selectedSymbol, 0);
}

// Damaged pages: every kind draws, clicks and drags without failing.
TEST_F(OrvixAppTest, DamagedPagesDrawWithoutFailing) {
  std::string junk;
  // The fixed start value gives the same junk on each run, so a failure can be repeated.
  unsigned v = 12345;
  for (int i = 0; i < 1500; ++i) {
    v = v * 1103515245u + 12345u;
    junk += static_cast<char>((v >> 16) & 0xFF);
    // Scattered 999 lines end sections, so the readers get past the first one. The next line adds
    // numbers too large for their types, a nan and an open quote.
    if (i % 37 == 0) junk += "\r\n999 ";
    if (i % 91 == 0) junk += "\r\n9999999999999999999 1e308 -1e308 nan E a5 \"";
  }
  // Plain junk, a count above the 32 symbols kept, a page without a count line, and a well-formed
  // start with extreme values.
  const std::string pages[] = {
      junk, "64\r\n999\r\n" + junk, "999\r\n1 x\r\n" + junk,
      "5\r\n999\r\n1 A\r\n700 0\r\n10000 0 0 0 0 0 10000 99999 w \"\r\n995\r\n"};
  // Each kind needs a page A before the program starts; its content is replaced in the loop.
  for (int kind = 0; kind < 4; ++kind) Write("JW_OPT" + std::to_string(kind + 1) + ".DAT", "0");
  CViewerApp& app = Start(0);
  // Ends each drag at once, as a real one would wait for the mouse.
  app.Frame()->DrawView()->runDrag = [](QMimeData*) { return Qt::IgnoreAction; };
  for (int kind = 0; kind < 4; ++kind) {
    app.SetKind(kind);
    for (const std::string& page : pages) {
      Write("JW_OPT" + std::to_string(kind + 1) + ".DAT", page);
      // Builds the page set again so that the file just written is the one drawn.
      app.BuildPageSet(folder_.string(), true);
      PaintGrid();
      const auto& cells = app.Frame()->DrawView()->CellRects();
      for (std::size_t i = 0; i < cells.size() && i < 4; ++i) {
        // The press prepares the symbol that the drag then carries. There are no expectations in
        // this loop: the test passes when nothing crashes or hangs.
        app.Frame()->DrawView()->OnLButtonDown(cells[i].center());
        app.Frame()->DrawView()->StartSymbolDrag();
      }
    }
  }
}

TEST_F(OrvixAppTest, TabOnTheGridShowsTheListInItsStyle) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  CViewerApp& app = Start(0);
  // The style is chosen before the switch, so the test can see that Tab keeps it.
  app.S().listView = 1;
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QApplication::sendEvent(app.Frame()->DrawView(), &tab);
  EXPECT_EQ(app.S().divide, kDivideList);
  EXPECT_EQ(app.S().listView, 1);
  EXPECT_TRUE(app.Frame()->DrawView()->ListWidget()->isVisible());
}

// ---- drag ---------------------------------------------------------------------------------

TEST_F(OrvixAppTest, DraggedSymbolStartsTheFittingCommandOfItsKind) {
  // The second symbol has a blank line, a note and indents around it, and its own closing line, to
  // show what the drag file keeps.
  Write("JW_OPT2.DAT",
        "#Sections\r\n2\r\n999\r\n   3 First\r\n1 2 0 0 10 0\r\n999\r\n"
        "\r\n  # note\r\n  5 Second one\r\n  1 2 0 0 0 10 3\r\n998 60 20\r\n");
  CViewerApp& app = Start(1);
  PaintGrid();
  CDrawView* view = app.Frame()->DrawView();
  unsigned command = 0;
  // Plays the receiving program: it takes the symbol out of the drag's data and accepts when a
  // command comes back. A command of 0 means refused.
  view->runDrag = [&](QMimeData* data) {
    const QString type =
        QString::fromLatin1(tv::kOptionSymbolMime.data(), tv::kOptionSymbolMime.size());
    EXPECT_TRUE(data->hasFormat(type));
    const QByteArray payload = data->data(type);
    command = tv::TakeOptionSymbolDrop(std::string_view(payload.constData(), payload.size()));
    return command ? Qt::CopyAction : Qt::IgnoreAction;
  };
  // The press already writes the symbol to a file, before it is known whether a drag will follow.
  view->OnLButtonDown(CellCentre(1));
  const std::string made = view->DragFile();
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(view->StartSymbolDrag(), Qt::CopyAction);
  EXPECT_EQ(command, 33115u);
  // The receiver has taken the file away from its first place.
  EXPECT_FALSE(fs::exists(made));
  fs::path dropped;
  ASSERT_TRUE(tv::FitTakeDroppedOptionFile(&dropped));
  std::ifstream in(dropped, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  // The note, the blank line and the indents are gone, while the closing line "998 60 20" is kept
  // as written.
  EXPECT_EQ(all, "5 Second one\r\n1 2 0 0 0 10 3\r\n998 60 20\r\n");
  // The file now belongs to the receiver, so the test removes it.
  fs::remove(dropped);
  // A drag that was accepted is not a click and selects nothing.
  EXPECT_EQ(app.Doc().selectedSymbol, -1);
}

TEST_F(OrvixAppTest, DropsOfOtherFilesAreRefused) {
  const fs::path base = cw::PrivateTempBase();
  ASSERT_FALSE(base.empty());
  Write("JW_OPT1.DAT", "x");
  // Not in the private folder, a bad kind, a link: refused, nothing moved.
  EXPECT_EQ(tv::TakeOptionSymbolDrop(tv::OptionSymbolPayload(1, folder_ / "JW_OPT1.DAT")), 0u);
  EXPECT_TRUE(fs::exists(folder_ / "JW_OPT1.DAT"));
  // The payload is the kind, a line break and the path. Here the kind is out of range.
  EXPECT_EQ(tv::TakeOptionSymbolDrop("5\n/tmp/x"), 0u);
  EXPECT_EQ(tv::TakeOptionSymbolDrop("garbage"), 0u);
  const fs::path link = base / "optsym-link.dat";
  // A link left by an earlier run would make create_symlink throw.
  fs::remove(link);
  fs::create_symlink(folder_ / "JW_OPT1.DAT", link);
  // The link itself lies in the private folder but leads out of it, so the place of the name alone
  // is not enough.
  EXPECT_EQ(tv::TakeOptionSymbolDrop(tv::OptionSymbolPayload(4, link)), 0u);
  fs::remove(link);
}

// Files dropped on a folder of the tree whose device fills up, on real file
// systems: this program again, in a mount namespace of its own with a small
// tmpfs (OrvixDropInside below).  Skipped where the machine allows no
// private mounts.
TEST_F(OrvixAppTest, FilesDroppedOnAFullDeviceAreToldAndLeaveNoCutCopy) {
  // Under the test's folder in /tmp: the tree shows no hidden folders.
  const fs::path work = fs::canonical(root_) / "drop";
  // src stays on the normal device, and dev is where the small tmpfs is mounted.
  fs::create_directories(work / "src");
  fs::create_directories(work / "dev");
  // Everything the child needs is made before the fork: it calls nothing
  // that takes a lock another thread of this process may hold.
  const std::string dev = (work / "dev").string();
  // Starts this test program again with a filter for the class below. The work folder goes over in
  // CW_DROP_WORK, and the return value is the child's exit code.
  const int code = cw::test::RunInPrivateTmpfs("test_optbrowser_app", "OrvixDropInside.*", "CW_DROP_WORK=" + work.string(), dev, "512k");
  if (code == 77) GTEST_SKIP() << "no private mount namespace with a tmpfs here";
  EXPECT_EQ(code, 0) << "the drops in the namespace failed (output above)";
}

// Runs only in the namespace FilesDroppedOnAFullDeviceAreToldAndLeaveNoCutCopy makes: <work>/dev is a tmpfs of
// 512 KiB, <work>/src a folder on another device.
class OrvixDropInside : public OrvixAppTest {};

TEST_F(OrvixDropInside, TheUserIsToldWhichFilesDidNotGoAndWhy) {
  // The variable is set by the test above, so an ordinary run of the whole program skips here.
  const char* w = std::getenv("CW_DROP_WORK");
  if (!w) GTEST_SKIP() << "runs inside the namespace that OrvixAppTest makes";
  const fs::path work(w);
  const std::string src = (work / "src").string(), target = (work / "dev").string() + "/target";
  fs::create_directories(target);
  auto put = [](const std::string& path, std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i * 7 % 26);
    std::ofstream(path, std::ios::binary) << bytes;
  };
  // Each file fits into 512 KiB alone, but 300 + 400 = 700 KiB do not, so the second copy runs out
  // of space.
  put(src + "/JW_OPT1.DAT", 300 * 1024);
  put(src + "/JW_OPT2.DAT", 400 * 1024);
  Write("JW_OPT1.DAT", PlanText("A", 1));
  CViewerApp& app = Start(0);
  lm::CFolderView* v = app.Frame()->FolderView();
  // Where the target's row is now: a drop refreshes the tree, and folders
  // other programs made meanwhile (in /tmp, beside this test's) move rows.
  auto targetRow = [&] {
    // Makes the target the tree's current row, from which its place on screen is read.
    v->OnExpandFolder(target + "/");
    const QModelIndex i = v->Tree()->currentIndex();
    EXPECT_EQ(v->Model()->PathOf(i), target);
    return v->Tree()->visualRect(i).center();
  };
  messages_.clear();

  // Copied (another device) and moved (Shift) onto the device that fills up:
  // the file that fits is there; the one that does not leaves nothing under
  // its name, stays where it was, and the user is told which and why.
  struct Case {
    Qt::KeyboardModifiers mods;
    Qt::DropAction action;
    const char* said;
  };
  const Case cases[] = {{Qt::NoModifier, Qt::CopyAction, "次のファイルはコピーできませんでした。"},
                        {Qt::ShiftModifier, Qt::MoveAction, "次のファイルは移動できませんでした。"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const QPoint onTarget = targetRow();
    // Between two devices a plain drop copies; Shift turns it into a move.
    EXPECT_EQ(v->DropActionAt(onTarget, {src + "/JW_OPT2.DAT"}, c.mods), c.action);
    // The drop counts as handled even though one of its files fails.
    EXPECT_TRUE(v->DropFiles(onTarget, {src + "/JW_OPT1.DAT", src + "/JW_OPT2.DAT"}, c.mods));
    PumpEvents();
    EXPECT_EQ(fs::file_size(target + "/JW_OPT1.DAT"), 300u * 1024);
    EXPECT_FALSE(fs::exists(target + "/JW_OPT2.DAT")) << "a cut copy stayed under the file's name";
    // The source keeps its full size, which matters most for the move: it must not be deleted
    // before its copy is complete.
    EXPECT_EQ(fs::file_size(src + "/JW_OPT2.DAT"), 400u * 1024);
    // One message for the whole drop, naming just the file that failed and, indented below it, the
    // reason.
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_EQ(messages_[0].toStdString(),
              std::string(c.said) + "\n" + src + "/JW_OPT2.DAT\n    ディスクの空き容量が足りません。");
    messages_.clear();
    // The move took the file that fit; it goes back for the next case.
    if (c.action == Qt::MoveAction) {
      EXPECT_FALSE(fs::exists(src + "/JW_OPT1.DAT"));
      fs::copy_file(target + "/JW_OPT1.DAT", src + "/JW_OPT1.DAT");
    }
    // Makes room again, or the next case would start with 300 KiB taken.
    fs::remove(target + "/JW_OPT1.DAT");
  }
  // With room made, the same drop goes, and nothing is said.
  EXPECT_TRUE(v->DropFiles(targetRow(), {src + "/JW_OPT2.DAT"}, Qt::NoModifier));
  PumpEvents();
  // 400 KiB fit into the emptied 512 KiB, so the earlier failure came from space alone.
  EXPECT_EQ(fs::file_size(target + "/JW_OPT2.DAT"), 400u * 1024);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(OrvixAppTest, ReleaseWithoutMovingTogglesTheSelection) {
  Write("JW_OPT1.DAT", PlanText("", 3));
  CViewerApp& app = Start(0);
  PaintGrid();
  CDrawView* view = app.Frame()->DrawView();
  bool dragged = false;
  // Notes that a drag began and refuses it.
  view->runDrag = [&](QMimeData*) {
    dragged = true;
    return Qt::IgnoreAction;
  };
  const QPointF at = CellCentre(2);
  // Real mouse events are sent here, so the view's own event handlers decide between click and
  // drag.
  QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &press);
  const std::string made = view->DragFile();
  EXPECT_FALSE(made.empty());
  QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &release);
  // Without a move the release is a click: it selects the cell and deletes the file made by the
  // press.
  EXPECT_FALSE(dragged);
  EXPECT_EQ(app.Doc().selectedSymbol, 2);
  EXPECT_FALSE(fs::exists(made));
  // A drag that nobody takes counts as a click as well.
  QApplication::sendEvent(view, &press);
  // 30 pixels is more than Qt's usual distance for starting a drag.
  const QPointF away = at + QPointF(30, 0);
  QMouseEvent move(QEvent::MouseMove, away, view->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  EXPECT_TRUE(dragged);
  // Cell 2 was selected by the first click, so the refused drag, treated as a click, clears it.
  EXPECT_EQ(app.Doc().selectedSymbol, -1);
}

// ---- frame --------------------------------------------------------------------------------

TEST_F(OrvixAppTest, ShiftAndCtrlPlaceTheFrameAtTheOrigin) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  // Start is not used, as it would leave out the third argument and resize the frame under test.
  app_ = std::make_unique<CViewerApp>(profiles_);
  ASSERT_TRUE(app_->InitInstance({QString::fromStdString(folder_.string())}, false, true));
  EXPECT_EQ(app_->Frame()->frameGeometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(app_->Frame()->size(), QSize(1092, 728));
}

TEST_F(OrvixAppTest, FirstStartMakesTheTreeAFifthAndStoresIt) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  // Without the resize, the widths are those the program chose itself.
  CViewerApp& app = Start(0, kDividePages, false);
  const int drive = app.S().driveX;
  EXPECT_GT(drive, 0);
  // Two pixels of tolerance for whole-number division and the splitter's handle.
  EXPECT_NEAR(drive, app.Frame()->centralWidget()->width() / 5, 2);
  app.ExitInstance();
  // The stored value must be the real width of the tree pane at exit.
  EXPECT_EQ(Profile().GetInt("Settings", "Drive_X", 0), app.Frame()->OuterSplitter()->sizes()[0]);
}

TEST_F(OrvixAppTest, ShiftAtStartForgetsTheWorkspaceOnly) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  {
    cw::Profile p = Profile();
    // Values in both sections, so the test can tell a cleared Workspace from a cleared profile.
    p.WriteInt("Workspace", "ApplicationLook", 3);
    p.WriteInt("Workspace", "TextPaneHeight", 120);
    p.WriteInt("Settings", "Edit", 1);
  }
  app_ = std::make_unique<CViewerApp>(profiles_);
  // The second argument stands for Shift held at the start.
  ASSERT_TRUE(app_->InitInstance({QString::fromStdString(folder_.string())}, true));
  EXPECT_FALSE(Profile().HasValue("Workspace", "ApplicationLook"));
  EXPECT_EQ(app_->S().edit, 1);
  EXPECT_NE(app_->Looks().Look(), 3);
}

TEST_F(OrvixAppTest, TheLauncherAsksForTheFolderShown) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  Start(0);
  // Other running copies may have sockets here too, so the one with this process's id is picked.
  const auto sockets = cw::launcher::PeerSockets(cw::PrivateTempBase(), "Orvix7");
  const std::string own = "Orvix7." + std::to_string(::getpid()) + ".sock";
  fs::path socket;
  for (const fs::path& s : sockets)
    if (s.filename() == own) socket = s;
  ASSERT_FALSE(socket.empty());
  // The program answers from its event loop; the question comes from a thread.
  std::optional<std::string> answer;
  std::atomic<bool> done{false};
  // AskPeer waits for an answer that this thread's event loop must give, so asking from here would
  // block both sides.
  std::thread asker([&] {
    // Generous: a loaded machine may keep the event loop busy for seconds.
    answer = cw::launcher::AskPeer(socket, "state", 20000);
    done = true;
  });
  // Longer than the 20 seconds of the question, so the asker has given up by itself before the
  // loop ends.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(25);
  while (!done && std::chrono::steady_clock::now() < until) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Joined before the checks: a failing ASSERT returns at once, and destroying a running thread
  // ends the program. The join also makes answer ready to read here.
  asker.join();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, FolderSlash());
}

TEST_F(OrvixAppTest, ChosenLookColoursTheTreeAndIsKeptOnOkOnly) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  CViewerApp& app = Start(0);
  auto choose = [&](int look, bool ok) {
    // look and ok are captured by value, because the callback stays in the controller after choose
    // has returned.
    app.Looks().execDialog = [look, ok](COptionDlg& dlg) {
      int button = 0, scheme = 0;
      // Splits a look into button and scheme: 6 becomes button 5 with scheme 1.
      ButtonsFromLook(look, button, scheme);
      dlg.LookButtons()->button(button)->setChecked(true);
      dlg.SchemeBox()->setCurrentIndex(scheme);
      // setChecked and setCurrentIndex send no click or choice signal, so the handler is called by
      // hand.
      dlg.OnLookChange();
      return int(ok ? QDialog::Accepted : QDialog::Rejected);
    };
    app.Frame()->RunCommand(kCmdViewOptions);
  };
  const int before = app.Looks().Look();
  choose(6, false);
  // The look was applied while the dialog was open, and Cancel has put the old one back.
  EXPECT_EQ(app.Looks().Look(), before);
  choose(6, true);
  EXPECT_EQ(app.Looks().Look(), 6);
  EXPECT_EQ(Profile().GetInt("Workspace", "ApplicationLook", -1), 6);
  const QPalette pal = app.Frame()->FolderView()->Tree()->palette();
  // 213 is 0xD5, the grey of look 6 for the tree.
  EXPECT_EQ(pal.color(QPalette::Base), QColor(213, 213, 213));
  EXPECT_EQ(pal.color(QPalette::Text), QColor(0, 0, 0));
}

TEST_F(OrvixAppTest, SixteenthFavouriteDisablesAdding) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  CViewerApp& app = Start(0);
  // Fifteen entries leave exactly one free place.
  for (int i = 0; i < 15; ++i) app.S().favorites.push_back("/tmp/f" + std::to_string(i));
  app.Frame()->UpdateActions();
  EXPECT_TRUE(app.Frame()->Action(kCmdAddFavorite)->isEnabled());
  app.Frame()->RunCommand(kCmdAddFavorite);
  EXPECT_EQ(app.S().favorites.size(), 16u);
  EXPECT_EQ(app.S().favorites.back(), folder_.string());
  EXPECT_FALSE(app.Frame()->Action(kCmdAddFavorite)->isEnabled());
  // Stored items count from 0, so the sixteenth is Item#15.
  EXPECT_EQ(Profile().GetString("Favorite", "Item#15"), folder_.string());
}

TEST_F(OrvixAppTest, MissingFavouriteBeepsAndIsRemoved) {
  Write("JW_OPT1.DAT", PlanText("A", 1));
  fs::create_directories(root_ / "other");
  // The name leads out of the option folder into the one beside it.
  Write("../other/JW_OPT1.DAT", PlanText("Other", 1));
  CViewerApp& app = Start(0);
  int beeps = 0;
  app.beep = [&] { ++beeps; };
  // The first favourite does not exist, the second does.
  app.S().favorites = {(root_ / "gone").string(), (root_ / "other").string()};
  app.Frame()->RunCommand(kCmdFavoriteFirst);
  EXPECT_EQ(beeps, 1);
  ASSERT_EQ(app.S().favorites.size(), 1u);
  // The list has closed up, so the same command now opens what was the second entry.
  app.Frame()->RunCommand(kCmdFavoriteFirst);
  EXPECT_EQ(app.S().pathName, (root_ / "other").string() + "/");
  EXPECT_EQ(app.Frame()->PageBox()->itemText(0), "[A]Other");
}

// ---- printing -----------------------------------------------------------------------------

class OrvixPrintTest : public OrvixAppTest {
 protected:
  // Prints with the dialog answered (scope, date); returns the PDF's text per page.
  std::vector<std::string> Print(int scope, int date, int* pages) {
    const fs::path pdf = root_ / "out.pdf";
    // An old file would make the later check for its existence worthless.
    fs::remove(pdf);
    // Takes the place of the system's printer and sends the job to a PDF file.
    app_->selectDefaultPrinter = [pdf](QPrinter& p) {
      p.setOutputFormat(QPrinter::PdfFormat);
      p.setOutputFileName(QString::fromStdString(pdf.string()));
      return true;
    };
    app_->runDialog = [scope, date](QDialog& d) {
      // The cast is to a reference, so a dialog of another type throws and fails the test.
      auto& dlg = dynamic_cast<CPrintOptDlg&>(d);
      dlg.ScopeRadios()->button(scope)->setChecked(true);
      dlg.DateCheck()->setChecked(date != 0);
      dlg.accept();
      return int(QDialog::Accepted);
    };
    // -1 tells "not reported" apart from a job of no sheets.
    int sheets = -1;
    app_->printed = [&](int n) { sheets = n; };
    app_->Frame()->RunCommand(kCmdPrint);
    EXPECT_TRUE(fs::exists(pdf));
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(pdf.string())});
    info.waitForFinished();
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    *pages = 0;
    // pdfinfo writes a line such as "Pages:          3"; what follows the six characters of
    // "Pages:" is the number.
    for (const QString& line : out.split('\n'))
      if (line.startsWith("Pages:")) *pages = line.mid(6).trimmed().toInt();
    // The program's own count of sheets must match the file.
    EXPECT_EQ(sheets, *pages);
    // Every font the sheets use is in the file, for every reader to draw.
    QProcess fonts;
    fonts.start("pdffonts", {QString::fromStdString(pdf.string())});
    fonts.waitForFinished();
    const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
    // Matches the end of a font row: three yes/no columns, then two numbers. The first column says
    // whether the font is embedded; heading lines do not match.
    const QRegularExpression row("\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$");
    for (const QString& line : list.split('\n')) {
      const QRegularExpressionMatch m = row.match(line);
      if (m.hasMatch()) {
        EXPECT_EQ(m.captured(1), "yes") << line.toStdString();
      }
    }
    std::vector<std::string> texts;
    for (int k = 1; k <= *pages; ++k) {
      QProcess text;
      // First and last page are both k, so one sheet is read at a time, and "-" sends its text to
      // standard output.
      text.start("pdftotext", {"-f", QString::number(k), "-l", QString::number(k),
                               QString::fromStdString(pdf.string()), "-"});
      text.waitForFinished();
      texts.push_back(text.readAllStandardOutput().toStdString());
    }
    return texts;
  }
};

TEST_F(OrvixPrintTest, AllPagesOneSheetEachWithPathTitleAndDate) {
  Write("JW_OPT1.DAT", PlanText("Doors", 2));
  Write("JW_OPT1C.DAT", PlanText("Windows", 3));
  Write("JW_OPT1F.DAT", PlanText("", 1));
  CViewerApp& app = Start(0);
  // A page other than the first is shown, so the test can see that printing all pages comes back
  // to it.
  app.SwitchToPage(2, "[C]Windows");
  int pages = 0;
  // Scope 0 prints all existing pages, and scope 1, used in the next test, the current one.
  const auto texts = Print(0, 1, &pages);
  ASSERT_EQ(pages, 3);
  const std::string date = QDate::currentDate().toString("yyyy/MM/dd").toStdString();
  const char* names[] = {"JW_OPT1.DAT", "JW_OPT1C.DAT", "JW_OPT1F.DAT"};
  // The third page has no title line, so its file name in small letters without the ending takes
  // that place.
  const char* titles[] = {"Doors", "Windows", "jw_opt1f"};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NE(texts[k].find(names[k]), std::string::npos) << texts[k];
    EXPECT_NE(texts[k].find(titles[k]), std::string::npos) << texts[k];
    EXPECT_NE(texts[k].find(date), std::string::npos) << texts[k];
  }
  EXPECT_EQ(app.CurrentPage(), 2);
  EXPECT_EQ(app.CurrentPageFile().filename(), "JW_OPT1C.DAT");
  // The choice about the date is stored for the next print.
  EXPECT_EQ(Profile().GetInt("Prints", "Date", -1), 1);
}

TEST_F(OrvixPrintTest, CurrentPageOnlyAndNoDate) {
  Write("JW_OPT1.DAT", PlanText("Doors", 2));
  Write("JW_OPT1C.DAT", PlanText("Windows", 3));
  Start(0);
  int pages = 0;
  const auto texts = Print(1, 0, &pages);
  ASSERT_EQ(pages, 1);
  EXPECT_NE(texts[0].find("Doors"), std::string::npos);
  // Looks for the year and slash alone, so a date cut short would be found too.
  EXPECT_EQ(texts[0].find(QDate::currentDate().toString("yyyy/").toStdString()), std::string::npos);
}

TEST_F(OrvixPrintTest, NoPrinterOrCancelPrintsNothing) {
  Write("JW_OPT1.DAT", PlanText("Doors", 2));
  CViewerApp& app = Start(0);
  int dialogs = 0, jobs = 0;
  app.runDialog = [&](QDialog&) {
    ++dialogs;
    return int(QDialog::Rejected);
  };
  app.printed = [&](int) { ++jobs; };
  // Without a printer the user gets a message, and the print dialog does not open.
  app.selectDefaultPrinter = [](QPrinter&) { return false; };
  app.Frame()->RunCommand(kCmdPrint);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0], QStringLiteral("通常使うプリンタが設定されていません。"));
  EXPECT_EQ(dialogs, 0);
  // Now a printer is found, so the dialog opens, and its Cancel must stop the job.
  app.selectDefaultPrinter = [](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    return true;
  };
  app.Frame()->RunCommand(kCmdPrint);
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(jobs, 0);
}

// Without a printer of the system the PDF writer is the printer: the print
// dialog names it and the job writes the file asked for.
TEST_F(OrvixPrintTest, NoSystemPrinterPrintsToAskedPdfFile) {
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this system has a default printer";
  Write("JW_OPT1.DAT", PlanText("Doors", 2));
  CViewerApp& app = Start(0);
  const fs::path pdf = root_ / "asked.pdf";
  QString shown;
  int asked = 0, sheets = -1;
  // Serves both dialogs of this path: the print dialog, whose printer name is noted, and the file
  // dialog, which gets the target path.
  app.runDialog = [&](QDialog& d) {
    if (auto* opt = dynamic_cast<CPrintOptDlg*>(&d)) shown = opt->PrinterLabel()->text();
    if (auto* f = qobject_cast<QFileDialog*>(&d)) {
      ++asked;
      f->selectFile(QString::fromStdString(pdf.string()));
    }
    d.accept();
    // Returns the dialog's real result, so an accept that the file dialog turned down would not
    // pass as a yes.
    return d.result();
  };
  app.printed = [&](int n) { sheets = n; };
  app.Frame()->RunCommand(kCmdPrint);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(shown, QStringLiteral("PDF ファイル"));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(sheets, 1);
  EXPECT_TRUE(fs::exists(pdf));
}

TEST_F(OrvixPrintTest, DisabledWithoutAPageFileAndInTheList) {
  // The folder is still empty, so there is no page to print.
  CViewerApp& app = Start(0);
  EXPECT_FALSE(app.CanPrint());
  EXPECT_FALSE(app.Frame()->Action(kCmdPrint)->isEnabled());
  Write("JW_OPT1.DAT", PlanText("Doors", 2));
  // The file was written after the start; the page set must be built again before printing can
  // become possible.
  app.BuildPageSet(folder_.string(), true);
  app.Frame()->UpdateActions();
  EXPECT_TRUE(app.Frame()->Action(kCmdPrint)->isEnabled());
  // The page file is still there: it is list display that turns printing off.
  app.Frame()->RunCommand(kCmdListStyle);
  EXPECT_FALSE(app.Frame()->Action(kCmdPrint)->isEnabled());
}

}  // namespace
}  // namespace orvix
