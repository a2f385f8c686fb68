/*
 * Prepares the open and save dialogs, runs them through FileDialogUi and hands back the user's
 * choice. Each prompt fills a FileDialogSetup with filters, start folder and file name, and
 * changes the caller's path only when the dialog ends with Ok. Where a folder history is offered,
 * picking an entry ends one run of the dialog, and a loop starts the next run in that folder. The
 * drawing prompt also keeps filter rows in FileDialogState and updates the drawing-folder history.
 */
#include "cad/shell/settings/file_dialog.h"

#include <algorithm>

#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/fs_paths.h"

namespace tv {

// The position of a row in this table is what FileDialogState::openRow remembers. Inserting or
// reordering rows changes which filter a remembered number selects; the save tables have the same
// tie to their own remembered rows.
std::vector<FileFilterRow> OpenFilterTable() {
  return {
      {".tvd", "Tevara図面 (*.tvd)"},
      {".sfc;*.p21", "SXF (*.sfc;*.p21)"},
      {".dxf", "DXF (*.dxf)"},
      {".jww;*.jwc", "JW_CAD図面 (*.jww;*.jwc)"},
      {".dwg", "AutoCAD図面 (*.dwg)"},
      {".qnz", "Quonz検図 (*.qnz)"},
      {".tvt", "Tevaraテンプレート (*.tvt)"},
  };
}

std::vector<FileFilterRow> PocketOpenFilterTable() {
  return {{".fkx", "Falkenby+朱書き図面 (*.fkx)"}};
}

std::vector<FileFilterRow> SaveFilterTable(int saveMode, bool dxfBinary) {
  switch (saveMode) {
    case 0:
      return {
          {".tvd", "Tevara図面 (*.tvd)"},
          {".sfc", "SXFデータ交換 (*.sfc)"},
          {".p21", "SXF電子納品 (*.p21)"},
          {".dxf", dxfBinary ? "Binary DXF (*.dxf)" : "ASCII DXF (*.dxf)"},
          {".jwc", "JW_CAD図面 (*.jwc)"},
          {".dwg", "AutoCAD図面 (*.dwg)"},
          {".tvt", "Tevaraテンプレート (*.tvt)"},
      };
    case 1:
      return {
          {".pdf", "PDF (*.pdf)"},
          {".gif", "GIF (*.gif)"},
          {".jpg", "JPEG (*.jpg)"},
          {".bmp", "Bitmap (*.bmp)"},
          {".emf", "拡張メタファイル (*.emf)"},
          {".svg", "Scalable Vector Graphics (*.svg)"},
          {".htm;*.html", "HTML/VML (*.htm;*.html)"},
      };
    case 2:
      return {{".nvd", "Durazi/Ysora図面 (*.nvd)"}};
    case 3:
      return {{".dxf", "DXF (*.dxf)"}};
    // An unknown mode gives an empty table, so the dialog then offers the all-files row alone.
    default:
      return {};
  }
}

bool PromptFileName(DrawAppSettings& app, FileDialogState& state, FileDialogUi& ui,
                    std::string& path, const std::string& title, unsigned flags, bool open) {
  FileDialogSetup setup;
  setup.open = open;
  setup.title = title;
  setup.flags = flags;
  setup.saveMode = state.saveMode;
  setup.openAlt = state.openDialogAlt;
  state.lastDialogOpened = open;

  // The table and the row it remembers (null: none).
  std::vector<FileFilterRow> table;
  int* remembered = nullptr;
  // A local copy: its row can be preselected through the same pointer as the others without
  // state.viewerRow being changed.
  int viewerRow = state.viewerRow;
  if (open) {
    // Pocket mode leaves remembered null, so no filter is preselected and the row chosen on Ok is
    // not stored.
    if (state.pocketMode) {
      table = PocketOpenFilterTable();
    } else {
      table = OpenFilterTable();
      remembered = &state.openRow;
    }
  } else {
    table = SaveFilterTable(state.saveMode, state.dxfBinary);
    if (state.saveMode == 0) remembered = &state.saveDrawingRow;
    else if (state.saveMode == 1) remembered = &state.exportRow;
    else if (state.saveMode == 2) remembered = &viewerRow;
  }
  // -1 equals no table index, so without a remembered row the loop below sets neither a selected
  // filter nor a default extension.
  const int defaultRow = remembered ? *remembered : -1;

  // The filter, remembering which table row each position shows.
  std::vector<int> rowOfPosition;
  for (int i = 0; i < static_cast<int>(table.size()); ++i) {
    const FileFilterRow& row = table[static_cast<size_t>(i)];
    // Skipping this row makes dialog positions and table rows differ. In the drawing save table
    // .dwg is row 5 and .tvt row 6; without the converter .tvt is shown at position 6, and
    // rowOfPosition[5] holds 6. If .dwg itself was the remembered row, nothing is preselected.
    if (row.ext == ".dwg" && !state.dwgConverterFound) continue;
    // The star completes only the first pattern, since later ones in a list carry their own:
    // ".sfc;*.p21" becomes "*.sfc;*.p21".
    setup.filters.emplace_back(row.description, "*" + row.ext);
    rowOfPosition.push_back(i);
    if (i == defaultRow) {
      // The default extension is the first of the row's extensions.
      std::string ext = row.ext.substr(1);
      // For ".sfc;*.p21" this cuts "sfc;*.p21" at the semicolon and leaves "sfc". Without a
      // semicolon, find returns npos and the whole text is kept.
      setup.defaultExt = ext.substr(0, ext.find(';'));
      // The size after the append is the 1-based position of the row just added.
      setup.selectedFilter = static_cast<int>(setup.filters.size());
    }
  }
  setup.filters.emplace_back(kAllFilesText, "*.*");

  // The initial folder: the path's own folder, else the first existing
  // folder of the history, else the user's documents folder.  A file
  // directly in the root folder is not split.
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash >= 1) {
    setup.initialFolder = path.substr(0, slash);
    setup.fileName = path.substr(slash + 1);
  } else {
    setup.initialFolder = FsDrawingStartFolder(app.values.folder.tvd);
    setup.fileName = path;
  }

  for (;;) {
    // Copied again on each pass, because a pick in the previous pass may have reordered the stored
    // history.
    setup.folderHistory = app.values.folder.tvd;
    setup.folderHistoryDisplay.clear();
    for (const std::string& f : setup.folderHistory)
      setup.folderHistoryDisplay.push_back(app.DisplayPath(f));
    FileDialogResult r = ui.Run(setup);
    if (r.outcome == FileDialogResult::FolderPicked && !r.pickedFolder.empty()) {
      auto& hist = app.values.folder.tvd;
      auto it = std::find(hist.begin(), hist.end(), r.pickedFolder);
      // Moves the picked folder to the front and keeps the order of the rest: A, B, C with C
      // picked becomes C, A, B. The new order stays even if the dialog is cancelled afterwards.
      if (it != hist.end()) std::rotate(hist.begin(), it, it + 1);
      setup.fileName = r.typedName;
      setup.initialFolder = r.pickedFolder;
      setup.historyFolder = r.pickedFolder;
      continue;
    }
    // A folder pick with an empty folder also lands here and counts as cancelled.
    if (r.outcome != FileDialogResult::Ok) return false;
    const int pos = r.selectedFilter;
    // The all-files row lies one past the end of rowOfPosition, so choosing it leaves the
    // remembered row as it was.
    if (remembered && remembered != &viewerRow && pos >= 1 &&
        pos <= static_cast<int>(rowOfPosition.size()))
      *remembered = rowOfPosition[static_cast<size_t>(pos - 1)];
    path = r.path;
    app.AddDrawingFolder(r.currentFolder);
    return true;
  }
}

namespace {

// Shows the dialog again in the picked history folder, with the typed name
// (and comment), until it ends with OK or Cancel.
FileDialogResult RunReopening(FileDialogUi& ui, FileDialogSetup& setup) {
  for (;;) {
    FileDialogResult r = ui.Run(setup);
    if (r.outcome != FileDialogResult::FolderPicked) return r;
    // An empty pick gives no folder to reopen in. Turning it into Cancel means callers receive
    // only Ok or Cancel.
    if (r.pickedFolder.empty()) {
      r.outcome = FileDialogResult::Cancel;
      return r;
    }
    setup.fileName = r.typedName;
    setup.initialFolder = r.pickedFolder;
    setup.historyFolder = r.pickedFolder;
    // The comment typed so far has to be carried over, or the next run would show the earlier one
    // again.
    if (setup.kind == FileDialogSetup::PartSave) setup.comment = r.comment;
  }
}

void SetUpHistory(DrawAppSettings& app, FileDialogSetup& setup,
                  const std::vector<std::string>& folders, bool display) {
  setup.folderHistory = folders;
  setup.folderHistoryDisplay.clear();
  for (const std::string& f : folders)
    setup.folderHistoryDisplay.push_back(display ? app.DisplayPath(f) : f);
  // Call SplitStartPath first: a folder taken from the path has priority, and the history is
  // searched only when there is none.
  if (setup.initialFolder.empty()) setup.initialFolder = FsChooseExistingFolder(folders);
}

// For a bare name, or a file directly in the root folder, the whole path becomes the file name and
// initialFolder stays empty for SetUpHistory to fill.
void SplitStartPath(const std::string& path, FileDialogSetup& setup) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash >= 1) {
    setup.initialFolder = path.substr(0, slash);
    setup.fileName = path.substr(slash + 1);
  } else {
    setup.fileName = path;
  }
}

}  // namespace

bool PromptPartSave(DrawAppSettings& app, FileDialogUi& ui, std::string& path, std::string& comment,
                    const std::string& title, const FileFilterList& filters,
                    const std::string& defaultExt) {
  FileDialogSetup setup;
  setup.kind = FileDialogSetup::PartSave;
  setup.open = false;
  setup.title = title;
  setup.filters = filters;
  // Filter positions are 1-based, so 1 preselects the first row and 0 means there is none. The
  // caller's list is used as given; no all-files row is added here.
  setup.selectedFilter = filters.empty() ? 0 : 1;
  setup.defaultExt = defaultExt;
  setup.comment = comment;
  SplitStartPath(path, setup);
  SetUpHistory(app, setup, app.values.folder.pt, true);
  const FileDialogResult r = RunReopening(ui, setup);
  if (r.outcome != FileDialogResult::Ok) return false;
  path = r.path;
  comment = r.comment;
  return true;
}

bool PromptBatchOpen(DrawAppSettings& app, FileDialogUi& ui, std::string& path,
                     const std::string& title, const FileFilterList& filters) {
  FileDialogSetup setup;
  setup.kind = FileDialogSetup::BatchOpen;
  setup.open = true;
  setup.title = title;
  setup.filters = filters;
  setup.selectedFilter = filters.empty() ? 0 : 1;
  SplitStartPath(path, setup);
  // Passing false shows these folders exactly as stored, without app.DisplayPath.
  SetUpHistory(app, setup, app.values.folder.bat, false);
  const FileDialogResult r = RunReopening(ui, setup);
  if (r.outcome != FileDialogResult::Ok) return false;
  path = r.path;
  return true;
}

bool PromptObjectOpen(FileDialogUi& ui, std::string& path, bool& link, const std::string& title,
                      const FileFilterList& filters) {
  FileDialogSetup setup;
  setup.kind = FileDialogSetup::ObjectOpen;
  setup.open = true;
  setup.title = title;
  setup.filters = filters;
  setup.selectedFilter = filters.empty() ? 0 : 1;
  SplitStartPath(path, setup);
  // This dialog gets no folder history, so it runs once without the reopening loop, and any
  // outcome but Ok returns false.
  const FileDialogResult r = ui.Run(setup);
  if (r.outcome != FileDialogResult::Ok) return false;
  path = r.path;
  link = r.link;
  return true;
}

}  // namespace tv
