// Tevara7 on a real X server (Xvfb) with a drawing built in memory: a
// screenshot of the main window is written to the build folder for a
// person to look at; the drawing view must show the paper frame, the grid
// and the figures.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTextStream>

#include <cstdlib>
#include <set>
#include <filesystem>

#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "view_test_util.h"

namespace tv {
namespace {

// Does its work only when UnderXvfb starts this same program again with CW_VIEW_SCREENSHOT_OUT
// set. It leaves the screenshot at that path, plus a close-up and a text file of positions that
// the parent uses to find the pixels to check.
TEST(ViewScreenshot, Child) {
  const char* out = std::getenv("CW_VIEW_SCREENSHOT_OUT");
  if (!out) GTEST_SKIP() << "run by ViewScreenshot.UnderXvfb";
  test::ViewTestApp();
  const char* home = std::getenv("HOME");
  const std::filesystem::path profile =
      std::filesystem::path(home ? home : "/tmp") / "view-screenshot";
  std::error_code ec;
  // An empty profile for each run keeps settings saved by an earlier run from changing the
  // picture.
  std::filesystem::remove_all(profile, ec);
  std::filesystem::create_directories(profile, ec);
  AppOptions o;
  o.profileFolder = profile;
  CDrawApp app(o);
  app.showMessages = false;
  ASSERT_TRUE(app.InitInstance({}));
  app.CloseSplash();
  CMainFrame* f = app.MainFrame();
  auto* view = qobject_cast<CDrawView*>(f->DrawView());
  ASSERT_NE(view, nullptr);
  test::BuildDrawing(view->Doc(), 600, 60);
  view->Session().memory.StoreView(0);
  // Set after StoreView, so slot 0 ends up with these values whatever the call stored there.
  view->Session().memory.stored[0] = {40, 40, 160, 120};
  view->Session().memory.storedFlags[0] = 1;
  view->RefreshView();
  f->showMaximized();
  // The maximize and the first paint arrive as events, so the loop must run before the grab or the
  // picture would lack the drawing.
  test::Spin(600);
  // Window 0 means the whole screen, so the image is indexed with global coordinates such as those
  // from mapToGlobal.
  QImage shot = f->screen()->grabWindow(0).toImage();
  ASSERT_TRUE(shot.save(QString::fromUtf8(out)));
  // A close-up of the view's upper-left quarter for a person to look at.
  const QPoint at = view->Canvas()->mapToGlobal(QPoint(0, 0));
  const QRect quarter(at, view->Canvas()->size() / 2);
  shot.copy(quarter)
      .scaled(quarter.size() * 2)
      .save(QString::fromUtf8(out) + QStringLiteral("-closeup.png"));
  QFile info(QString::fromUtf8(out) + QStringLiteral(".txt"));
  ASSERT_TRUE(info.open(QIODevice::WriteOnly));
  // Declared after the file and so destroyed before it, which flushes the text while the file is
  // still open.
  QTextStream s(&info);
  const QWidget* c = view->Canvas();
  const QPoint o0 = c->mapToGlobal(QPoint(0, 0));
  s << o0.x() << ' ' << o0.y() << ' ' << c->width() << ' ' << c->height() << '\n';
  // The middle of BuildDrawing's first line, which runs from (20, 20) to (35, 25).
  const DevPoint line = DcWorldToDevice(view->Context(), 27.5, 22.5);
  // A corner of the A3 sheet, 420 wide, where the paper frame must pass.
  const DevPoint corner = DcWorldToDevice(view->Context(), 420, 0);
  s << o0.x() + line.x << ' ' << o0.y() + line.y << ' ' << o0.x() + corner.x << ' '
    << o0.y() + corner.y << '\n';
}

TEST(ViewScreenshot, UnderXvfb) {
  test::ViewTestApp();
  if (QProcess::execute(QStringLiteral("sh"),
                        {QStringLiteral("-c"), QStringLiteral("command -v xvfb-run >/dev/null")}) !=
      0)
    GTEST_SKIP() << "xvfb-run is not installed";
  const QString png = QString::fromUtf8(CW_BINARY_DIR) + QStringLiteral("/Tevara7-view-screenshot.png");
  // Without this a picture from an earlier run could satisfy the checks when the child writes
  // none.
  QFile::remove(png);
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("CW_VIEW_SCREENSHOT_OUT"), png);
  // Replaces any offscreen platform the child would inherit; that one would never reach the X
  // server.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  child.setProcessEnvironment(env);
  child.start(QStringLiteral("xvfb-run"),
              {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24"),
               QCoreApplication::applicationFilePath(),
               QStringLiteral("--gtest_filter=ViewScreenshot.Child")});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString output =
      QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
  // A skipped Child also exits with 0; the image load below then fails.
  ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
  QImage img(png);
  ASSERT_FALSE(img.isNull()) << png.toStdString();
  QFile info(png + QStringLiteral(".txt"));
  ASSERT_TRUE(info.open(QIODevice::ReadOnly));
  QTextStream in(&info);
  int x, y, w, h, lx, ly, cx, cy;
  in >> x >> y >> w >> h >> lx >> ly >> cx >> cy;
  ASSERT_GT(w, 100);
  ASSERT_GT(h, 100);
  // The view's region: the background (black by default) and more colours
  // for the frame, grid and figures.
  std::set<QRgb> colours;
  for (int yy = y; yy < y + h; yy += 3)
    for (int xx = x; xx < x + w; xx += 3) colours.insert(img.pixel(xx, yy) & 0xFFFFFF);
  EXPECT_GE(colours.size(), 3u);
  const QRgb back = img.pixel(x + 1, y + 1) & 0xFFFFFF;
  int figure = 0;
  // Looks at 3 x 3 pixels, so a rounding difference of one pixel does not matter.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) figure += (img.pixel(lx + dx, ly + dy) & 0xFFFFFF) != back;
  EXPECT_GT(figure, 0);
  int frame = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) frame += (img.pixel(cx + dx, cy + dy) & 0xFFFFFF) != back;
  EXPECT_GT(frame, 0);
  // The grid's dots in the grid colour (Grid_Color, blue 128).
  int grid = 0;
  // Visits each pixel, since the step of three used above could miss single dots.
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) grid += (img.pixel(xx, yy) & 0xFFFFFF) == 0x000080;
  EXPECT_GT(grid, 50);
}

}  // namespace
}  // namespace tv
