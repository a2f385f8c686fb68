#pragma once
// Reading the drawing-check program's ".qnz" files: the signature
// "Calderwyn(c)Quonz", format 0.x or 1.0 (newer formats are refused with
// the version they ask for), the header texts, the path of the checked
// drawing (a relative one is taken from the ".qnz" file's folder), and the
// arrays of lines, polylines, circles and texts with their arrowheads.
// Highlighter strokes need an ink component this platform does not have:
// they are reported absent (a negative highlighter count), never read.
//
// Opening a ".qnz" ("qnz" in the file types) reads the overlay, then the
// drawing behind it (the checked drawing, or a ".tvd" of the same name
// beside the ".qnz"), and hands the overlay to that drawing.
#include <filesystem>
#include <string>

#include "cad/model/check_overlay.h"

namespace tv {

class CDrawDoc;
class FileTypeRegistry;

inline constexpr char kCheckOverlaySignature[] = "Calderwyn(c)Quonz";  // 17 bytes, no NUL
inline constexpr std::size_t CHECK_OVERLAY_SIGNATURE_SIZE = 17;

// The overlay's text style (the "Displays" settings "Refer_Text",
// "Refer_Bold", "Refer_Italic"), kept by the application.
struct CheckOverlayStyle {
  double textSize = 6;
  bool bold = false;
  bool italic = false;
};

struct CheckOverlayResult {
  bool ok = false;
  // The refusal shown to the user (UTF-8); empty when the reading ended
  // without one (no drawing path).
  std::string message;
};

// Reads the file into *out (replaced only when the whole file was read);
// its texts take the style.
CheckOverlayResult ReadCheckOverlay(const std::filesystem::path& path, CheckOverlay* out,
                                    const CheckOverlayStyle& style = {});

// The widths of the overlay's texts, measured with its text format by the
// document's text metrics; then the box of every element.
void ComputeOverlayTextWidths(CDrawDoc& doc, CheckOverlay& overlay);
void ComputeOverlayExtents(CheckOverlay& overlay);

// The drawing behind an overlay: its drawing path when that exists, else
// the ".tvd" of the ".qnz" file's name in its folder when that exists
// (overlay.drawingPath then names it); false when neither does.
bool FindOverlayDrawing(CheckOverlay& overlay);

// Opens a ".qnz": the overlay, then the drawing behind it into doc, which
// then holds the overlay (when it has elements).  False after reporting
// the failure; the document is unchanged then.
struct DocFileApp;
bool OpenCheckOverlayFile(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app);

// Adds the "qnz" row (open only).
void RegisterCheckOverlayTypes(FileTypeRegistry& r);

}  // namespace tv
