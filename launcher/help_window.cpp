/*
 * Shows local HTML pages in a single reusable window with back, forward and contents buttons.
 * ShowHelpPage checks the file, settles which window owns the help, builds the window if there is
 * none, then loads the page and brings the window to the front. Loading a page sets the window
 * title through sourceChanged. The window and its browser are shared through two guarded pointers,
 * which become null when the widgets are destroyed, so that the next request builds a new window.
 */
#include "launcher/help_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QPointer>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

namespace cw::launcher {

namespace {

QPointer<QWidget> g_window;
QPointer<QTextBrowser> g_browser;

// index.html of the help folder that holds page: beside it, or one folder up
// for a topic page.
QString ContentsOf(const QString& page) {
  // For help/topics/a.html this tries help/topics/index.html, then help/index.html. With neither
  // present the page itself is returned, so the contents button stays where it is.
  QDir dir = QFileInfo(page).absoluteDir();
  for (int up = 0; up < 2; ++up) {
    const QString index = dir.filePath(QStringLiteral("index.html"));
    if (QFileInfo(index).isFile()) return index;
    if (!dir.cdUp()) break;
  }
  return page;
}

QWidget* MakeWindow(QWidget* parent) {
  auto* w = new QWidget(parent, Qt::Window);
  w->setObjectName(QStringLiteral("helpWindow"));
  // Closing destroys the window rather than hiding it, which is what clears g_window and
  // g_browser.
  w->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(w);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->setIconSize(QSize(16, 16));
  auto* browser = new QTextBrowser(w);
  browser->setObjectName(QStringLiteral("helpBrowser"));
  browser->setOpenLinks(true);
  // Pages of the help stay here; web addresses go to the desktop's browser.
  browser->setOpenExternalLinks(true);
  QStyle* st = w->style();
  QAction* back = bar->addAction(st->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("戻る"));
  back->setShortcut(QKeySequence::Back);
  // Back and forward start disabled, as there is no history yet; the browser's availability
  // signals switch them from then on.
  back->setEnabled(false);
  QAction* forward = bar->addAction(st->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("進む"));
  forward->setShortcut(QKeySequence::Forward);
  forward->setEnabled(false);
  QAction* home = bar->addAction(st->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("目次"));
  back->setObjectName(QStringLiteral("helpBack"));
  forward->setObjectName(QStringLiteral("helpForward"));
  home->setObjectName(QStringLiteral("helpContents"));
  QObject::connect(back, &QAction::triggered, browser, &QTextBrowser::backward);
  QObject::connect(forward, &QAction::triggered, browser, &QTextBrowser::forward);
  // The contents page is worked out at each click from the page then shown, so it follows the
  // reader into another help folder.
  QObject::connect(home, &QAction::triggered, browser, [browser] {
    browser->setSource(QUrl::fromLocalFile(ContentsOf(browser->source().toLocalFile())));
  });
  QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
  QObject::connect(browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
  // Reads the fallback title when the page changes, so cwHelpTitle must be set before setSource.
  QObject::connect(browser, &QTextBrowser::sourceChanged, w, [w, browser] {
    const QString title = browser->documentTitle();
    w->setWindowTitle(title.isEmpty() ? w->property("cwHelpTitle").toString() : title);
  });
  auto* close = new QAction(w);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  QObject::connect(close, &QAction::triggered, w, &QWidget::close);
  // The action is in no menu or tool bar; adding it to the window is what makes Escape work.
  w->addAction(close);
  layout->addWidget(bar);
  layout->addWidget(browser, 1);
  w->resize(760, 620);
  g_browser = browser;
  return w;
}

}  // namespace

bool ShowHelpPage(const QString& page, const QString& title) {
  const QFileInfo info(page);
  // Checked before anything is touched, so an unreadable page leaves an open help window as it
  // was.
  if (!info.isFile() || !info.isReadable()) return false;
  // A modal dialog blocks every window but its own: the help window is then
  // the dialog's, and a window of the program's own again afterwards.
  QWidget* owner = QApplication::activeModalWidget();
  if (g_window && g_window->parentWidget() != owner) {
    // setParent hides the window, even when it was open; the show() below is needed to bring it
    // back. As a child, the window is also destroyed with its owner.
    g_window->setParent(owner, Qt::Window);
  }
  if (!g_window) g_window = MakeWindow(owner);
  // Has to come before setSource, whose sourceChanged handler uses it for a page without a title.
  g_window->setProperty("cwHelpTitle", title);
  g_browser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
  // A minimised window is restored (maximised stays maximised): the page
  // asked for is seen.
  if (g_window->isMinimized())
    g_window->setWindowState((g_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  g_window->show();
  g_window->raise();
  // raise() only changes the stacking order; this asks for the keyboard focus as well.
  g_window->activateWindow();
  return true;
}

QWidget* HelpWindow() { return g_window; }
QTextBrowser* HelpBrowser() { return g_browser; }

QString HelpWindowPage() {
  if (!g_window || !g_browser) return QString();
  return g_browser->source().toLocalFile();
}

void CloseHelpWindow() {
  if (g_window) g_window->close();
}

}  // namespace cw::launcher
