#pragma once
// What the document knows about the file it came from and goes to: the
// name, type and size of the file, how it was opened, the readers' status,
// and the part of the native file's settings block that the document keeps
// beside its own tables (read and written by cad/formats/native_format).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cad/model/print_settings.h"

namespace tv {

struct CheckOverlay;  // cad/model/check_overlay.h

inline constexpr int DOC_ATTR_ITEMS = 9;  // figure-attribute items
inline constexpr int DOC_ATTR_COLORS = 8;  // items 0, 1, 2, 4 .. 8
inline constexpr std::size_t DOC_PRINT_SETTINGS_SIZE = PRINTSET_IMAGE_SIZE;

// Settings-block fields of the native file that the document does not hold
// in its own tables.
struct DocNativeState {
  double paperFrame[4]{};  // x1, y1, x2, y2
  double appliedPaperFrame[4]{};  // the copy set together with it
  std::int32_t originPosition = 0;  // 0..8 of the 3 x 3 choice
  std::uint8_t gridDisplayMode = 0;
  std::uint8_t gridCoversPaper = 1;
  double gridRange[4]{};  // two corners x, y
  double gridAngle = 0;  // degrees
  std::uint8_t gridReserved[8]{};  // kept as read
  std::int32_t itemLayerGroups[DOC_ATTR_ITEMS]{-1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::int32_t itemLayers[DOC_ATTR_ITEMS]{-1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::int32_t itemColors[DOC_ATTR_COLORS]{-1, -1, -1, -1, -1, -1, -1, -1};
  std::int32_t colorMode = 0;  // colour-to-layer correspondence, 0 none
  tagPRINTSET printSettings;
  // The text-format store's current format (section 8).
  std::int32_t currentTextFormat = 0;

  // Version of the file last read or written.
  std::uint8_t generation = 8;
  std::uint8_t minor = 0;
  int fileVersion = 5;  // minor + 5 (4 for the older layout)
  int openFailed = 0;  // -1 when the file was refused
};

// What a Jw_cad ".jwc" read keeps for a save of the drawing in the same
// format: the tails of header records 2-4 past the fields the reader
// takes, and the drawing width.
struct DocJwcKept {
  std::string tail2, tail3, tail4;
  int drawingWidth = 0;  // 0: none read
};

// The names a DXF read of the drawing found nothing for: DXF layers no
// map entry named, and DXF line types no own line-type list named (CP932).
// The conversion pages offer them for the maps while this drawing is the
// current one.
struct DocDxfUndefined {
  std::vector<std::string> layers;
  std::vector<std::string> lineTypes;
};

// The file the drawing was read from or last saved to.
struct DocFileInfo {
  std::string fileName;  // name and extension of the path
  std::string fileType;  // extension in lower case without the dot ("tvd")
  std::uint64_t fileSize = 0;  // bytes; 0 until known
  bool openedFromBackup = false;  // a ".tvd" of the program's backup folder
  bool resetTitle = false;  // the opener gives the drawing a new path and title
  // Opened while another program had the drawing open: a save of it goes
  // under a name the user gives, never over the file the other one edits.
  bool openedLockedElsewhere = false;
  // 0 read or written; > 0 failed, the standard message still to show;
  // < 0 failed, the user was told already.
  int importStatus = 0;
  std::string importHeader[2];  // texts foreign readers note (file version ...)
  // The exchange layer name the drawing's own read matched or gave each
  // layer (index group x 16 + layer; empty where none): a save in the same
  // format names those layers so again.  Goes with the next drawing read.
  std::vector<std::string> importLayerNames;
  // Filled by a ".jwc" read; goes with the next drawing read.
  DocJwcKept jwcKept;
  // Filled by a DXF read; goes with the next drawing read.
  DocDxfUndefined dxfUndefined;
  std::string overlayPath;  // the drawing a check overlay belongs to
  // The check overlay shown over the drawing (null: none); it goes with
  // the next drawing read or made.
  std::shared_ptr<CheckOverlay> overlay;
};

}  // namespace tv
