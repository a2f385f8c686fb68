// The started program on a real X server (Xvfb): a screenshot is written to
// the build folder for a person to look at, and its menu-bar and status-bar
// regions must hold something.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTextStream>

#include <cstdlib>
#include <set>

#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/command_tree.h"
#include "gui_test_util.h"

namespace tv {
namespace {

// The number of distinct colours in a region of the image.
int Colours(const QImage& img, const QRect& r) {
  std::set<QRgb> seen;
  const QRect c = r.intersected(img.rect());
  for (int y = c.top(); y <= c.bottom(); ++y)
    for (int x = c.left(); x <= c.right(); ++x) seen.insert(img.pixel(x, y));
  return static_cast<int>(seen.size());
}

QRect ReadRect(QTextStream& in) {
  int x, y, w, h;
  in >> x >> y >> w >> h;
  return QRect(x, y, w, h);
}

// Runs in the child process on the X server.
TEST(Screenshot, Child) {
  const char* out = std::getenv("CW_SCREENSHOT_OUT");
  if (!out) GTEST_SKIP() << "run by Screenshot.UnderXvfb";
  auto app = test::StartApp(test::FreshFolder("screenshot"));
  CMainFrame* f = app->MainFrame();
  f->showMaximized();
  test::Spin(600);
  QImage shot = f->screen()->grabWindow(0).toImage();
  ASSERT_TRUE(shot.save(QString::fromUtf8(out)));
  QFile info(QString::fromUtf8(out) + QStringLiteral(".txt"));
  ASSERT_TRUE(info.open(QIODevice::WriteOnly));
  QTextStream s(&info);
  const QRect m(f->menuBar()->mapToGlobal(QPoint(0, 0)), f->menuBar()->size());
  const QRect b(f->statusBar()->mapToGlobal(QPoint(0, 0)), f->statusBar()->size());
  s << m.x() << ' ' << m.y() << ' ' << m.width() << ' ' << m.height() << '\n';
  s << b.x() << ' ' << b.y() << ' ' << b.width() << ' ' << b.height() << '\n';
  // The command tree pane: its tab strip and its tree, and the drawing view.
  auto* pane = qobject_cast<CCommandTreeView*>(f->CommandView());
  ASSERT_NE(pane, nullptr);
  QTabBar* tabs = pane->Tabs()->tabBar();
  const QRect t(tabs->mapToGlobal(QPoint(0, 0)), tabs->size());
  const QRect tree(pane->Tree(0)->mapToGlobal(QPoint(0, 0)), pane->Tree(0)->size());
  const QRect view(f->DrawView()->mapToGlobal(QPoint(0, 0)), f->DrawView()->size());
  for (const QRect& r : {t, tree, view})
    s << r.x() << ' ' << r.y() << ' ' << r.width() << ' ' << r.height() << '\n';
  s << tabs->count() << '\n';
}

TEST(Screenshot, UnderXvfb) {
  test::TestApp();
  if (QProcess::execute(QStringLiteral("sh"),
                        {QStringLiteral("-c"), QStringLiteral("command -v xvfb-run >/dev/null")}) !=
      0)
    GTEST_SKIP() << "xvfb-run is not installed";
  const QString png = QString::fromUtf8(CW_BINARY_DIR) + QStringLiteral("/Tevara7-screenshot.png");
  QFile::remove(png);
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("CW_SCREENSHOT_OUT"), png);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  child.setProcessEnvironment(env);
  child.start(
      QStringLiteral("xvfb-run"),
      {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x800x24"),
       QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=Screenshot.Child")});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString output =
      QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
  ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_FALSE(output.contains(QStringLiteral("QWidget")) ||
               output.contains(QStringLiteral("Warning")))
      << output.toStdString();
  QImage img(png);
  ASSERT_FALSE(img.isNull()) << png.toStdString();
  QFile info(png + QStringLiteral(".txt"));
  ASSERT_TRUE(info.open(QIODevice::ReadOnly));
  QTextStream in(&info);
  const QRect menu = ReadRect(in);
  const QRect status = ReadRect(in);
  ASSERT_GT(menu.height(), 10);
  ASSERT_GT(status.height(), 10);
  // Text and frames make many colours; an empty region has one or two.
  EXPECT_GT(Colours(img, menu), 8);
  EXPECT_GT(Colours(img, status), 8);
  // The command tree with its three tabs beside the drawing view.
  const QRect tabs = ReadRect(in);
  const QRect tree = ReadRect(in);
  const QRect view = ReadRect(in);
  int tabCount = 0;
  in >> tabCount;
  EXPECT_EQ(tabCount, 3);
  ASSERT_GT(tabs.height(), 10);
  ASSERT_GT(tree.height(), 100);
  EXPECT_GT(Colours(img, tabs), 8);
  EXPECT_GT(Colours(img, tree), 8);
  EXPECT_TRUE(tree.right() < view.left() || tree.left() > view.right());
  EXPECT_LE(tabs.bottom(), tree.top());
}

}  // namespace
}  // namespace tv
