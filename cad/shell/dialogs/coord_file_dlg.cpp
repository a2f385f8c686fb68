/*
 * Turns the resource filter text into file-dialog rows and fills a command's hooks with the
 * dialog, the error box and the wait cursor. The hooks run later, when the command calls them, so
 * the captured parent must outlive them.
 */
#include "cad/shell/dialogs/coord_file_dlg.h"

#include <QApplication>
#include <QCursor>

#include "cad/commands/coord_file.h"
#include "cad/res/res.h"
#include "cad/shell/dialogs/file_dialogs.h"

namespace tv {

namespace {

// "テキスト ファイル (*.txt)|*.txt|すべてのファイル|*.*||"
constexpr unsigned kTextFileFilter = 696;

}  // namespace

// "A|*.a|B|*.b||" gives (A, *.a) and (B, *.b); the empty description after the last pair ends the
// loop. A description without a pattern is dropped.
std::vector<std::pair<std::string, std::string>> FilterRowsFromText(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> rows;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t bar = text.find('|', at);
    if (bar == std::string::npos || bar == at) break;
    const std::size_t end = text.find('|', bar + 1);
    const std::string pattern =
        text.substr(bar + 1, (end == std::string::npos ? text.size() : end) - bar - 1);
    if (pattern.empty()) break;
    rows.emplace_back(text.substr(at, bar - at), pattern);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return rows;
}

void InstallCoordFileDialogs(CoordFileCommands& commands, QWidget* parent,
                             std::function<void(const std::string&)> message) {
  CoordFileHooks& k = commands.Hooks();
  k.chooseFile = [parent](std::string& path) {
    FileDialogSetup setup;
    setup.open = true;
    setup.title = "座標ファイル";
    setup.filters = FilterRowsFromText(std::string(res::String(kTextFileFilter)));
    setup.selectedFilter = setup.filters.empty() ? 0 : 1;
    setup.defaultExt = "txt";
    CFileDialogEx dlg(setup, parent);
    if (dlg.exec() != QDialog::Accepted) return false;
    const FileDialogResult r = dlg.Result();
    if (r.outcome != FileDialogResult::Ok || r.path.empty()) return false;
    path = r.path;
    return true;
  };
  // An empty message leaves the hook that is already set.
  if (message) k.showFileError = std::move(message);
  k.waitCursor = [](bool on) {
    // Qt stacks override cursors, so each call with true needs one with false.
    if (on) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else QApplication::restoreOverrideCursor();
  };
}

}  // namespace tv
