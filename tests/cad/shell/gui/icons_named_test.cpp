// Every picture a menu, tool bar or dialog names exists: the tool-bar
// buttons of the resource tables have theirs compiled in, and opening the
// program's windows and the print settings sheet names no missing file
// (Qt says so in a warning; none may appear) and leaves no button of a
// tool bar without a picture.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QIcon>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>

#include <mutex>
#include <string>
#include <vector>

#include "cad/res/res.h"
#include "cad/shell/frame/main_frame.h"
#include "gui_test_util.h"

namespace tv {
namespace icons_named_test {

// The warnings Qt writes meanwhile about files it could not open.
std::mutex g_lock;
std::vector<std::string> g_missing;
QtMessageHandler g_previous = nullptr;

void Collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains(QStringLiteral(":/")) &&
      (text.contains(QStringLiteral("Cannot open")) || text.contains(QStringLiteral("No such file")) ||
       text.contains(QStringLiteral("Cannot read")))) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_missing.push_back(text.toStdString());
  }
  if (g_previous) g_previous(type, context, text);
}

struct MissingFiles {
  MissingFiles() {
    g_missing.clear();
    g_previous = qInstallMessageHandler(Collect);
  }
  ~MissingFiles() { qInstallMessageHandler(g_previous); }
  std::vector<std::string> Said() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_missing;
  }
};

// The buttons of the tool bars that show no picture: every button of the
// frame's own bars (the resource tool bars) must have one; a button of a
// dialog's bar that names a picture must show it (one named by a file that
// is not there draws nothing), a button with a text only names none.
std::vector<std::string> ButtonsWithoutPicture(const QList<QToolBar*>& bars, bool every) {
  std::vector<std::string> out;
  for (QToolBar* bar : bars) {
    for (QAction* a : bar->actions()) {
      if (a->isSeparator() || bar->widgetForAction(a) == nullptr) continue;
      if (qobject_cast<QWidgetAction*>(a)) continue;  // a box of the bar, not a button
      if (!every && a->icon().isNull()) continue;
      if (a->icon().isNull() || a->icon().pixmap(16, 16).isNull())
        out.push_back(bar->windowTitle().toStdString() + ": " + a->objectName().toStdString() + " " +
                      a->text().toStdString());
    }
  }
  return out;
}

TEST(IconsNamed, EveryToolBarButtonOfTheTablesHasItsPicture) {
  test::TestApp();
  std::vector<unsigned> missing;
  int buttons = 0;
  for (const res::ToolBar& bar : res::ToolBars()) {
    for (unsigned id : bar.buttons) {
      if (id == 0) continue;
      ++buttons;
      if (!QFile::exists(QStringLiteral(":/icons/%1.svg").arg(id))) missing.push_back(id);
    }
  }
  EXPECT_GT(buttons, 80);
  EXPECT_EQ(missing, std::vector<unsigned>());
}

TEST(IconsNamed, TheFrameAndThePrintSettingsNameNoMissingPicture) {
  MissingFiles files;
  auto app = test::StartApp(test::FreshFolder("icons-named"));
  CMainFrame* f = app->MainFrame();
  ASSERT_NE(f, nullptr);
  f->show();
  test::Spin(50);
  EXPECT_EQ(ButtonsWithoutPicture(f->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly), true),
            std::vector<std::string>());

  // The print settings sheet (印刷設定): its pages' own tool bars.
  std::vector<std::string> sheetButtons;
  bool seen = false;
  QTimer::singleShot(0, [&] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      seen = true;
      sheetButtons = ButtonsWithoutPicture(d->findChildren<QToolBar*>(), false);
      // Each page drawn once, as a user paging through it draws it.
      d->grab();
      d->reject();
    }
  });
  app->SendCommand(33182);
  EXPECT_TRUE(seen);
  EXPECT_EQ(sheetButtons, std::vector<std::string>());
  f->hide();
  EXPECT_EQ(files.Said(), std::vector<std::string>());
}

}  // namespace icons_named_test
}  // namespace tv
