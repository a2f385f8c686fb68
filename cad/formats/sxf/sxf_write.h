#pragma once
// Our document as an SXF drawing (".sfc" or ".p21") through the SXF library
// (sxf_lib.h).  Order of the file: the attribute tables (only what is
// used), the composite curves that outline the fills, one sub-figure per
// part and group (kind 4, or 3 for the "$$CONTOUR$$" and "$$RASTER$$"
// groups), one sub-figure per live partial drawing (kind 1 or 2, the
// partial drawing's coordinate mode; an empty one is written empty, so that
// its name and frame come back), then the sheet, named after partial
// drawing 0 when that has a name of its own, with the placements and the
// entities of partial drawing 0.  Every entity is written in the local
// coordinates of its partial drawing.
//
// The drawing is never changed by a write: arcs that close, dimension end
// points and extension-line order are settled on copies, and what the
// preparation adds (the raster image's group) is removed afterwards.  The
// file is replaced only when everything was written (the library writes it
// atomically at its close); any failure leaves the old file as it was.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cad/formats/sxf/sxf_lib.h"
#include "cad/model/dim_records.h"
#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"

namespace tv {

class CDrawDoc;
class FileTypeRegistry;
struct DocFileApp;

// The "SXF" settings the writer uses, with their defaults.
struct SxfWriteOptions {
  std::string author;  // "Author", CP932, at most 256 bytes
  std::string organisation;  // "Organization", CP932, at most 256 bytes
  int outputLayer = 0;  // "Output_Layer": 0 all figures, 1 shown figures only
  bool usedLayersOnly = true;  // "LayerName": only layers with figures are listed
  bool layerNumbers = false;  // "LayerNo": layer names get their "_G-L_" prefix
  bool splitTexts = true;  // "Text": texts laid out into pieces before writing
  double tolLength = 0.001;  // "Length"
  double tolAngle = 0.001;  // "Angle"
  std::string versionText;  // the program's version, after "Tevara" in the header
};

// One laid-out run of a text in its own format: alignment left / bottom,
// so its position is the run's start.
struct SxfTextPiece {
  tagFIGTEXT text;
  tagTEXTFORMAT format;
};

// What the writer asks of the program; each may be left empty.
struct SxfWriteHooks {
  // A text laid out into pieces (embedded texts expanded, control codes
  // split).  Empty: every text is written whole.
  std::function<bool(const CDrawDoc&, const tagFIGTEXT&, std::vector<SxfTextPiece>*)> textPieces;
  // Settles a linear dimension's end points against its extension lines
  // (called on a copy).  Empty: the record is written as it is.
  std::function<void(tagFIGDIM*, double tolerance)> checkDimEndPoints;
};
// The scanned-plan image reaches the writer as the group "$$RASTER$$" + file
// name with its frame polyline, which the save hub adds before an ".sfc"
// save and takes away after it; it is written as a sub-figure of kind 3.

struct SxfWriteResult {
  int status = 1;  // 0 written; 1 stopped (nothing replaced); 670 no figures
  std::string message;  // CP932: why it stopped
};

// Writes doc to path (kindFlag 1: ".sfc").  The file is replaced only when
// status is 0.
SxfWriteResult WriteSxfTo(CDrawDoc& doc, const std::filesystem::path& path, int kindFlag,
                          const SxfWriteOptions& options, const SxfWriteHooks& hooks);

// The program's writer settings and hooks (the shell installs them).
struct SxfWriteProgram {
  SxfWriteOptions options;
  SxfWriteHooks hooks;
  std::function<SxfWriteOptions()> loadOptions;  // the "SXF" settings at the time of a save
  SxfWriteOptions Options() const { return loadOptions ? loadOptions() : options; }
};

// The save hub's writer of the ".sfc" and ".p21" rows: reports a failure (message 670
// when there is nothing to save) and returns false.
bool WriteSxfDocument(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app);

// ---- helpers of the write, for the tests ---------------------------------------------------
// The SXF name of layer n (0-255) from its document name: the "_G-L_"
// prefix rules and the layer-number option.
std::string SxfLayerName(int n, const std::string& name, bool layerNumbers);
// name made unique against taken: "_%d" with *counter (advanced) appended
// to name cut so that the result stays within 256 bytes.
std::string SxfMakeUniqueName(const std::string& name, const std::vector<std::string>& taken,
                              int* counter);
// The same against the names isTaken says are taken.
std::string SxfMakeUniqueName(const std::string& name,
                              const std::function<bool(const std::string&)>& isTaken, int* counter);
// The sheet of a paper code: name, size (0-4, 9 free), orientation and the
// free size.  A paper without a size of its own (free paper, -1) takes the
// size of frame, the drawing's paper rectangle; without a usable frame
// the sheet is A3 landscape.  Sides are whole millimetres within what the
// reader takes (1 to kSxfSheetMaxSide).
void SxfSheetOf(int paper, SxfSheetRec* sheet, const tagBLINE* frame = nullptr);
// Whether a sheet name is one SxfSheetOf makes ("A%d 横" ... "FREE 縦").
bool SxfIsPaperSheetName(const std::string& name);
// The chunks of a single line cut at most 256 bytes each, never inside a
// double-byte character.
std::vector<std::string> SxfTextChunks(const std::string& line);

}  // namespace tv
