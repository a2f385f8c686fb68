#pragma once
// The family's help viewer: each program shows its HTML help pages (the
// folder written beside the programs) in a window of its own, Qt's text
// browser with back, forward and contents buttons, so that help needs no
// web browser.  One window per program; a later request shows its page in
// the same window and brings it to the front.  Links to other pages of the
// help stay in the window; addresses with a scheme other than file go to
// the desktop's browser.
#include <QString>
#include <QUrl>

class QTextBrowser;
class QWidget;

namespace cw::launcher {

// Shows page (a local HTML file) in the program's help window, whose title
// is the page's title, else title.  The contents button leads to index.html
// of the help folder (the page's folder, or its parent for a page under
// topics/).  While a modal dialog runs the window is that dialog's, so that
// it takes the mouse and keys.  false, with nothing shown, when the page is
// not a readable file.
bool ShowHelpPage(const QString& page, const QString& title);

// The program's help window (null before the first page was shown or after
// it was closed) and its browser.
QWidget* HelpWindow();
QTextBrowser* HelpBrowser();
// The local file the help window shows; empty when there is none.
QString HelpWindowPage();
// Closes the help window, if there is one; called when the program's main
// window closes, as the help window left open would keep the program (and
// what it holds: a drawing's lock) running after the main window.
void CloseHelpWindow();

}  // namespace cw::launcher
