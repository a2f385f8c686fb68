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
  bool openDialogAlt = false;  // the open dialog's variant: no conversion button
};

// What the dialog is shown with.
struct FileDialogSetup {
  // The customised dialog: drawings (folder history, "...", properties,
  // conversion), part save (comment), external-program open (first-line
  // preview), object open (link check box).
  enum Kind { Drawing, PartSave, BatchOpen, ObjectOpen } kind = Drawing;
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
  // The history as shown (special-folder prefixes by their names); empty:
  // as stored.
  std::vector<std::string> folderHistoryDisplay;
  // The history entry shown selected (exact text); empty: entry 0 for the
  // external-program dialog, none for the others.
  std::string historyFolder;
  int saveMode = 0;  // 3: only the folder history shows in the custom area
  bool openAlt = false;  // the open dialog hides the conversion button
  std::string comment;  // part save: the comment shown
};

struct FileDialogResult {
  enum Outcome { Ok, Cancel, FolderPicked } outcome = Cancel;
  std::string path;  // Ok: the chosen file
  int selectedFilter = 0;  // Ok: 1-based filter shown selected
  std::string currentFolder;  // Ok: where the dialog left the user
  std::string pickedFolder;  // FolderPicked: the history entry picked
  std::string typedName;  // FolderPicked: the file name typed so far
  std::string comment;  // part save: the comment (also on FolderPicked)
  bool link = false;  // object open: link instead of embedding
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

// Filter rows (description, pattern) as the dialogs take them.
using FileFilterList = std::vector<std::pair<std::string, std::string>>;

// The part save dialog over the part folders: true with the path and the
// comment (shown on entry, returned on OK).  A folder picked from the
// history reopens the dialog there with the typed name and comment.
bool PromptPartSave(DrawAppSettings& app, FileDialogUi& ui, std::string& path, std::string& comment,
                    const std::string& title, const FileFilterList& filters,
                    const std::string& defaultExt = "pt");
// The external-program open dialog over the external-program folders.
bool PromptBatchOpen(DrawAppSettings& app, FileDialogUi& ui, std::string& path,
                     const std::string& title, const FileFilterList& filters);
// The insert-object open dialog: true with the path and the link choice.
bool PromptObjectOpen(FileDialogUi& ui, std::string& path, bool& link, const std::string& title,
                      const FileFilterList& filters);

}  // namespace tv
