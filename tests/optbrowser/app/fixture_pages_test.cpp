// Orvix7 over a folder of option pages as a user has them on disk
// (tests/optbrowser/data: CP932, CR LF, titles, comments, two pages of
// plans, sections, elevations and line symbols with lines, arcs, depth
// codes, texts and solids): the pages listed, every symbol of every kind
// drawn, and a dragged symbol of each kind taken by the drop that Tevara7's
// frame makes and read by its fitting commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cad/parts/fit_option_data.h"
#include "cad/parts/option_symbol_drop.h"
#include "optbrowser/app/main_frame.h"
#include "optbrowser/app/symbol_grid.h"
#include "optbrowser/app/viewer_app.h"
#include "platform/cp932.h"
#include "platform/profile.h"
#include "ui_test_app.h"

namespace orvix_fixture_pages_test {
namespace fs = std::filesystem;
using orvix::CViewerApp;

fs::path FixtureFolder() { return fs::path(std::string(CW_SOURCE_DIR) + "/tests/optbrowser/data"); }

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FixturePages : public ::testing::Test {
 protected:
  void SetUp() override {
    UiTestApp();
    char tmpl[] = "/tmp/orvix-fixture-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    folder_ = root_ / "opt";
    profiles_ = root_ / "profile";
    fs::create_directories(profiles_);
    fs::copy(FixtureFolder(), folder_, fs::copy_options::recursive);
  }
  void TearDown() override {
    app_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  CViewerApp& Start(int kind) {
    {
      cw::Profile p("Orvix7", profiles_);
      p.WriteInt("Settings", "FileType", kind);
      p.WriteInt("Settings", "Divide", orvix::kDividePages);
    }
    app_ = std::make_unique<CViewerApp>(profiles_);
    app_->showMessage = [](const QString&) {};
    app_->beep = [] {};
    EXPECT_TRUE(app_->InitInstance({QString::fromStdString(folder_.string())}, false));
    app_->Frame()->resize(1000, 700);
    PumpEvents();
    return *app_;
  }
  // The grid of the current page on white, 800 x 600.
  QImage Grid() {
    app_->S().backColor = 0xFFFFFF;
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    app_->Frame()->DrawView()->GridPass(p, QRect(0, 0, 800, 600), false, 14);
    return img;
  }
  // Pixels of cell i below its caption band that match pred.
  template <class Pred>
  int CountInCell(const QImage& img, int i, Pred pred) {
    const QRect c = app_->Frame()->DrawView()->CellRects().at(static_cast<std::size_t>(i)).adjusted(3, 16, -3, -3);
    int n = 0;
    for (int y = c.top(); y <= c.bottom(); ++y)
      for (int x = c.left(); x <= c.right(); ++x)
        if (pred(img.pixel(x, y))) ++n;
    return n;
  }
  static bool Ink(QRgb c) { return qGray(c) < 200 || qRed(c) != qGreen(c) || qGreen(c) != qBlue(c); }

  fs::path root_, folder_, profiles_;
  std::unique_ptr<CViewerApp> app_;
};

struct KindPages {
  int kind;  // the application's kind (file kind - 1)
  std::vector<std::string> titles;  // the page box's items, UTF-8
  std::vector<int> symbols;  // symbols of each page
};
const KindPages kFixtureKinds[] = {
    {0, {"[A]平面 建具", "[B]平面 設備"}, {3, 2}},
    {1, {"[A]断面 サッシ"}, {2}},
    {2, {"[A]立面 窓"}, {2}},
    {3, {"[A]線記号 ﾔｼﾞﾙｼと印"}, {2}},
};

TEST_F(FixturePages, PagesOfEveryKindAreListedWithTheirTitles) {
  CViewerApp& app = Start(0);
  for (const KindPages& k : kFixtureKinds) {
    app.SetKind(k.kind);
    ASSERT_EQ(app.Pages().count, static_cast<int>(k.titles.size())) << "kind " << k.kind;
    for (std::size_t p = 0; p < k.titles.size(); ++p) {
      EXPECT_EQ(app.Frame()->PageBox()->itemText(static_cast<int>(p)), QString::fromStdString(k.titles[p]));
      app.SwitchToPage(static_cast<int>(p), app.Frame()->PageBox()->itemText(static_cast<int>(p)));
      Grid();
      EXPECT_EQ(app.Doc().symbolCount, k.symbols[p]) << k.titles[p];
    }
  }
}

TEST_F(FixturePages, EverySymbolOfEveryKindIsDrawn) {
  CViewerApp& app = Start(0);
  for (const KindPages& k : kFixtureKinds) {
    app.SetKind(k.kind);
    for (std::size_t p = 0; p < k.titles.size(); ++p) {
      app.SwitchToPage(static_cast<int>(p), app.Frame()->PageBox()->itemText(static_cast<int>(p)));
      const QImage img = Grid();
      for (int i = 0; i < k.symbols[p]; ++i)
        EXPECT_GT(CountInCell(img, i, Ink), 20) << k.titles[p] << " symbol " << i;
    }
  }
  // The line symbols' solids in their own fill colours (0xBBGGRR): the
  // arrow's head red, the dot blue.
  app.SetKind(3);
  const QImage lines = Grid();
  auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; };
  auto blue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; };
  EXPECT_GT(CountInCell(lines, 0, red), 30);
  EXPECT_EQ(CountInCell(lines, 0, blue), 0);
  EXPECT_GT(CountInCell(lines, 1, blue), 30);
}

// The texts of elevations and line symbols add ink of their own.
TEST_F(FixturePages, TextsOfSymbolsAreDrawn) {
  struct Case {
    int kind;
    const char* file;
    int symbol;
    const char* textLine;  // UTF-8, without line end
  } cases[] = {{2, "JW_OPT3.DAT", 1, "1 1 100 30 300 30 10000 1 - \"表札"},
               {3, "JW_OPT4.DAT", 1, "1 0 -8 5 8 5 10000 3 - \"ABC"}};
  CViewerApp& app = Start(0);
  for (const Case& c : cases) {
    app.SetKind(c.kind);
    const int with = CountInCell(Grid(), c.symbol, Ink);
    const std::string page = ReadAll(folder_ / c.file);
    const std::string line = cw::Utf8ToCp932(c.textLine) + "\r\n";
    const std::size_t at = page.find(line);
    ASSERT_NE(at, std::string::npos) << c.file;
    std::ofstream(folder_ / c.file, std::ios::binary) << page.substr(0, at) + page.substr(at + line.size());
    app.BuildPageSet(folder_.string(), true);
    const int without = CountInCell(Grid(), c.symbol, Ink);
    EXPECT_GT(with, without + 20) << c.file;
    EXPECT_GT(without, 20) << c.file;  // the symbol's lines are still there
  }
}

TEST_F(FixturePages, DraggedSymbolOfEachKindIsTakenByTheDrawingProgram) {
  struct Case {
    int kind;
    int symbol;
    std::string lines;  // UTF-8 text of the hand-over file
  } cases[] = {
      {0, 0, "1 片開き戸\r\n1 1 0 0 0 60 2 1\r\n1 1 0 0 60 0 5 1 - E 90 1\r\n999 70 25\r\n"},
      {1, 0, "1 水切り\r\n1\t1\t0\t0\t600\t0\t2\t1   \r\n1 1 0 0 0 -30 2 1\r\n1 1 600 0 600 30 2 1\r\n"
             "999 60 20\r\n"},
      {1, 1, "2 額縁\r\n1 2 0 0 0 20 3 1\r\n1 2 0 20 0 20 3 1\r\n998 60 20\r\n"},
      {2, 0, "1 窓\r\n1 1 0 0 300 0 2 1\r\n1 1 0 0 0 200 2 1\r\n1 1 300 0 300 200 2 1\r\n"
             "1 1 0 200 300 200 2 1\r\n1 1 150 100 0 360 3 1 - E 50 0\r\n999\r\n"},
      {3, 0, "1 矢印\r\n1 0 -10 0 10 0 2 1\r\n1 0 10 0 6 3 2 1 - a1 0 0 0 -6 255\r\n999\r\n"},
  };
  const QString type = QString::fromLatin1(tv::kOptionSymbolMime.data(), tv::kOptionSymbolMime.size());
  CViewerApp& app = Start(0);
  for (const Case& c : cases) {
    app.SetKind(c.kind);
    Grid();
    orvix::CDrawView* view = app.Frame()->DrawView();
    unsigned command = 0;
    view->runDrag = [&](QMimeData* data) {
      EXPECT_TRUE(data->hasFormat(type));
      const QByteArray payload = data->data(type);
      command = tv::TakeOptionSymbolDrop(std::string_view(payload.constData(), payload.size()));
      return command ? Qt::CopyAction : Qt::IgnoreAction;
    };
    view->OnLButtonDown(view->CellRects().at(static_cast<std::size_t>(c.symbol)).center());
    ASSERT_FALSE(view->DragFile().empty());
    EXPECT_EQ(ReadAll(view->DragFile()), cw::Utf8ToCp932(c.lines)) << "kind " << c.kind;
    EXPECT_EQ(view->StartSymbolDrag(), Qt::CopyAction);
    EXPECT_EQ(command, tv::kCmdOptionSymbolBase + static_cast<unsigned>(c.kind + 1));
    // What the fitting command of the kind then reads.
    fs::path dropped;
    ASSERT_TRUE(tv::FitTakeDroppedOptionFile(&dropped));
    tv::FitOptionData d;
    EXPECT_GT(tv::FitReadOptionData(d, dropped, c.kind + 1, true), 1) << "kind " << c.kind;
    EXPECT_FALSE(fs::exists(dropped));
    // Every data line gives the fitting its points, colour and line type.
    for (std::size_t i = 1; i + 1 < d.lines.size(); ++i) {
      tv::FitDataLine line;
      EXPECT_GE(tv::FitReadDataLine(d.lines[i], c.kind + 1, &line), 8) << d.lines[i];
    }
    if (c.kind == 3) {
      EXPECT_EQ(d.headerNumber, 1);
      EXPECT_EQ(d.symbolName, cw::Utf8ToCp932("矢印"));
    } else if (c.kind != 2) {
      EXPECT_TRUE(d.endSizes);
      EXPECT_EQ(d.endFrameWidth, c.kind == 0 ? 25 : 20);
    }
  }
}

}  // namespace orvix_fixture_pages_test
