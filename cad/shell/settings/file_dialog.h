#pragma once
// The program's open and save dialog: filter tables, remembered filter rows
// and the drawing-folder history.  The dialog itself is behind FileDialogUi
// (QFileDialog in the program, a script in tests).
#include <string>
#include <vector>

namespace tv {

class DrawAppSettings;

// One filter row: the extension (or extension list) with its leading dot
// and the description (UTF-8).
struct FileFilterRow {
  std::string ext;
  std::string description;
};

// The tables.  The save table for drawings takes its DXF description from
// the DXF output setting.
std::vector<FileFilterRow> OpenFilterTable();
std::vector<FileFilterRow> PocketOpenFilterTable();
std::vector<FileFilterRow> SaveFilterTable(int saveMode, bool dxfBinary);

// Application values the dialog uses and remembers.
struct FileDialogState {
  int saveMode = 0;  // 0 drawings, 1 exports, 2 viewer format, 3 DXF only
  bool pocketMode = false;  // opening pocket-mode drawings
  bool dwgConverterFound = false;
  bool dxfBinary = false;  // DXF output setting: binary
  int openRow = 0;  // remembered rows (table indices)
  int saveDrawingRow = 0;
  int exportRow = 0;
  int viewerRow = 0;  // read, never updated
  bool lastDialogOpened = false;
};

// What the dialog is shown with.
struct FileDialogSetup {
  bool open = true;
  std::string title;
  unsigned flags = 0;
  // (description, pattern "*.tvd" or "*.sfc;*.p21"); the last row is all files.
  std::vector<std::pair<std::string, std::string>> filters;
  int selectedFilter = 0;  // 1-based; 0 none
  std::string defaultExt;  // without the dot
  std::string initialFolder;
  std::string fileName;
  std::vector<std::string> folderHistory;  // the drawing folders
};

struct FileDialogResult {
  enum Outcome { Ok, Cancel, FolderPicked } outcome = Cancel;
  std::string path;  // Ok: the chosen file
  int selectedFilter = 0;  // Ok: 1-based filter shown selected
  std::string currentFolder;  // Ok: where the dialog left the user
  std::string pickedFolder;  // FolderPicked: the history entry picked
  std::string typedName;  // FolderPicked: the file name typed so far
};

class FileDialogUi {
 public:
  virtual ~FileDialogUi() = default;
  virtual FileDialogResult Run(const FileDialogSetup& setup) = 0;
};

// The all-files row of every filter.
inline constexpr const char* kAllFilesText = "すべてのファイル (*.*)";

// Shows the dialog (again after each pick from the folder history) and
// returns true with the chosen path in path.  On OK the selected row becomes
// the remembered row of the table used and the current folder joins the
// drawing-folder history.  title is the dialog's caption text.
bool PromptFileName(DrawAppSettings& app, FileDialogState& state, FileDialogUi& ui,
                    std::string& path, const std::string& title, unsigned flags, bool open);

}  // namespace tv
