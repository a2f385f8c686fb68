#pragma once
// The coordinate file's open dialog (the program's file dialog with the
// text-file filter) and the installation of the coordinate-file command's
// hooks: the dialog, the file error box and the wait cursor.
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace tv {

class CoordFileCommands;

// An MFC-style filter text "desc|pattern|desc|pattern||" as the dialogs'
// (description, pattern) rows.
std::vector<std::pair<std::string, std::string>> FilterRowsFromText(const std::string& text);

// Fills the command's dialog, error and cursor hooks; message shows a
// file error (UTF-8) as the program's message box.
void InstallCoordFileDialogs(CoordFileCommands& commands, QWidget* parent,
                             std::function<void(const std::string&)> message);

}  // namespace tv
