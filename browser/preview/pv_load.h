#pragma once
// Loading one file into a preview document: the type number of its
// extension, the reader of that type, and the extents the view fits.
#include <filesystem>
#include <string>
#include <string_view>

#include "browser/preview/pv_doc.h"

namespace lm {

// The browser's display options a load reads.
struct PvLoadOptions {
  ColorRef back = 0x000000;  // Displays\Back_Color
  bool viewArea = false;  // Settings\View_Area: fit to the drawn records
  ColorRef refer = 0x4a45ef;  // Displays\Refer_Color: remarks of overlays
  double referText = 6;  // Displays\Refer_Text: their text size
};

// Type number of a lower-case extension (without the dot); 33 for others.
int PvFileTypeOf(std::string_view extLower);
// Lower-case text after the last dot of the path's file name.
std::string PvExtensionLower(const std::filesystem::path& path);

// Loads the file at path (UTF-8) into a new document.  message, when
// given, receives what the reader has to tell the user (only a DXF file
// that cannot be opened does); the caller shows it.
PvDoc LoadPreview(const std::filesystem::path& path, const PvLoadOptions& options = {},
                  std::string* message = nullptr);

// Extents fits after a load (see pv_load.cpp).
void RefitExtents(PvDoc& doc, const PvLoadOptions& options);
void FinishImport(PvDoc& doc, const PvLoadOptions& options);
void FinishDxf(PvDoc& doc);

// Whether the file's last-write time differs from the one of the load
// (false when it cannot be read, e.g. the file was deleted).
bool IsFileChanged(const PvDoc& doc);

}  // namespace lm
