#pragma once
// The shell's part of the entity context menu's entries: links opened on
// the desktop, texts put on the clipboard and the curve's division-count
// dialog (600), installed into the context commands' hooks.
//
// A web or mail link goes to QDesktopServices.  Any other target names a
// file: a missing one is refused with a message, an executable one too
// (nothing runs as a program); otherwise the user confirms its full path
// and the desktop's handler (xdg-open, started with an argument list)
// opens it.
#include <functional>
#include <string>

#include <QString>

class QWidget;

namespace tv {

class ContextCommands;
struct LinkRequest;

// What opening a link needs of the outside; tests replace the parts.
struct LinkOpener {
  // The message of a refused target; the question "open this?" (true: yes).
  std::function<void(const QString& text)> refuse;
  std::function<bool(const QString& text)> confirm;
  // Opens a URL on the desktop; runs the desktop handler on a file path.
  std::function<bool(const QString& url)> openUrl;
  std::function<bool(const QString& path)> openFile;
};

// The opener with the real message boxes, QDesktopServices and xdg-open.
LinkOpener DesktopLinkOpener(QWidget* parent);

// Opens a link as the header says; true when it was handed on.
bool OpenContextLink(const LinkRequest& link, const LinkOpener& opener);

// Fills the context commands' clipboard, link and division-dialog hooks.
void InstallContextCommandServices(ContextCommands& commands, QWidget* parent);

}  // namespace tv
