#pragma once
// The desktop's text editor: the default application of "text/plain" as
// `xdg-mime query default text/plain` names it, its desktop entry found in
// the applications folders, and its Exec line split into an argument list
// (the Desktop Entry rules: quoting, escapes and field codes).  Nothing
// goes through a shell.
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvix {

class EditorLauncher {
 public:
  EditorLauncher();

  // The Exec line of the text editor; empty when none is found.
  std::string EditorExec() const;
  // The editor's argument list for file (empty file: the editor alone);
  // empty when there is no editor.
  std::vector<std::string> Arguments(const std::string& file) const;
  // Starts the editor on file without waiting; false when there is no
  // editor or it cannot be started (nothing is reported).
  bool OpenFile(const std::string& file) const;
  bool OpenNew() const;

  // The desktop file of a desktop id ("org.gnome.TextEditor.desktop",
  // "kde-kwrite.desktop" may live in kde/kwrite.desktop) in the
  // applications folders; empty when none.
  std::filesystem::path DesktopFileOfId(const std::string& id) const;

  // Replaceable by tests: the output of the MIME query (the default
  // desktop id, empty on failure), the applications folders searched, and
  // the start of a detached program.
  std::function<std::string()> queryDefault;
  std::vector<std::filesystem::path> applicationFolders;
  std::function<bool(const QString& program, const QStringList& args)> startDetached;
};

// The argument list of an Exec line for one file (Desktop Entry rules).
std::vector<std::string> EditorArgumentsOfExec(const std::string& exec, const std::string& file);

}  // namespace orvix
