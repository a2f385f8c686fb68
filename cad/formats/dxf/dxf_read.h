#pragma once
// Reading a DXF drawing (text or binary) into the document, and the ".dxf"
// program wiring: the options the shell fills before each open and the
// hooks through which the reader reaches what cad/formats may not include
// (layer arrangement, message boxes, opening the log, starting a second
// instance of the program for the paper space).
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cad/formats/dxf/dxf_options.h"

namespace tv {

class CDrawDoc;
struct DocFileApp;

struct DxfReadHooks {
  // Fills the options from the program's settings before a read.
  std::function<void(DxfOptions&)> loadOptions;
  // After a read: the read's map (used marks, the names it gave) and
  // working lists, for the settings pages to show.  The read itself leaves
  // `DxfProgram::options` as they were.
  std::function<void(const DxfOptions&)> storeOptions;
  // The current line-width index every imported record takes.
  std::function<int()> lineWidth;
  // Layers named "_G-L_name" go back to group G, layer L; false when that
  // does not apply to every named layer.
  std::function<bool(CDrawDoc&)> placeLayersByNamePrefix;
  // Sorts the 256 layers by name.
  std::function<void(CDrawDoc&)> sortLayersByName;
  // Tidies the text formats after a read.
  std::function<void(CDrawDoc&)> normalizeTextFormats;
  // Opens the log with the desktop's viewer.
  std::function<void(const std::filesystem::path& log)> openLog;
  // Starts the program again on path with the switch "/<typeWord>" to show
  // the other drawing space; not waited for.
  std::function<void(const std::string& typeWord, const std::filesystem::path& path)>
      startOtherSpace;
  // The run's state at the time of a read: the drawing space the program
  // shows and whether the automation interface opens the drawing.  Unset:
  // DxfProgram's own values.
  std::function<void(int& drawingSpace, bool& automation)> loadRunState;
};

struct DxfProgram {
  DxfOptions options;
  DxfReadHooks hooks;
  // 1 normally; 0 when the program was started with "/dxf" or "/dwg" to
  // show a drawing's paper space.
  int drawingSpace = 1;
  // Set while the automation interface opens a drawing (no boxes, no
  // second instance).
  bool automation = false;
  // Set while the DWG route reads its converter's output: the DWG file.
  // The drawing is then named after it with the type word "dwg", which
  // also gives the paper-space instance a copy of the output to open.
  std::filesystem::path dwgSource;
};

// What a read left besides the records.
struct DxfReadResult {
  // 0 ok; 1 failed (the caller reports a failed open); -1 already reported.
  int error = 0;
  bool otherSpaceSkipped = false;
  std::string sourceApplication;  // first APPID entry
  std::string sourceVersion;      // $ACADVER
  std::filesystem::path logPath;  // empty when no log was written
  int logState = 0;
  // Block insertions left out for their nesting depth, and entities left
  // out once the cap on one file was met (told at the end).
  long insertsCut = 0;
  long entitiesCut = 0;
  // Insertions of a block inside itself (a cycle), not followed.
  long insertsCycled = 0;
  // HATCH entities not read (a pattern without an own kind, a boundary
  // that could not be read); also told at the end.
  long hatchesSkipped = 0;
  // What the reader passes over by its rules: entities of paper space
  // (while model space is read), insertions of blocks the file does not
  // define, and entities of kinds it has no conversion for (by kind name).
  // Logged, and told through the automation.
  long otherSpaceLeftOut = 0;
  long insertsUndefined = 0;
  std::vector<std::pair<std::string, long>> kindsLeftOut;
  // The options as this read left them: the layer-name map with its used
  // marks and given names (entry n names own layer n, also after the
  // layers were sorted) and the undefined-name lists.
  DxfOptions options;
};

// Reads path into doc (which the caller has cleared).  typeWord is the
// document's file-type word ("dxf", or "dwg" for a converter's output).
// Message boxes go through the error reporter; progress goes to
// statusDoc's status bar (doc's when null).
DxfReadResult ReadDxf(CDrawDoc& doc, const std::filesystem::path& path, DxfProgram& program,
                      const std::string& typeWord = "dxf", CDrawDoc* statusDoc = nullptr);

// The open dispatch's reader: a fresh document is filled and takes doc's
// place only on success.
bool ReadDxfDocument(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app,
                     DxfProgram& program);

}  // namespace tv
