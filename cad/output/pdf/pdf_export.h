#pragma once
// The PDF export of a drawing: one page of the drawing's paper (or a chosen
// A or B size) showing what printing shows: the print colours, pens and
// widths, the layers' print flags, the line types, texts in the IPA fonts
// the screen draws them in (embedded as subsets; named for the reader to
// substitute when the font files are missing), solids with their holes,
// point markers and the check overlay.
//
// The writer walks the document itself.  What needs the text layout, the
// hatch region engine or the overlay's arrowheads (layers above this one)
// comes through PdfExportHooks, which the program sets at start-up.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cad/model/export_primitives.h"
#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"
#include "cad/model/print_settings.h"

namespace tv {

class CDrawDoc;
class CPdfWriter;
class FileTypeRegistry;
struct DocFileApp;

// The settings of the "PDF" section with their defaults, and the program
// values the export reads beside them.
struct PdfExportOptions {
  int mode = 0;  // "Mode": 0 standard, 1 simple
  int paper = 0;  // "Papers" 1st: 0 the drawing's paper, 1-7 A0, A1, A2, A3, A4, B4, B5
  bool changeTextSize = false;  // "Papers" 2nd: texts scale with the page
  bool savePoints = true;  // "Figure" 1st
  bool saveHatches = true;  // "Figure" 2nd: solids and hatch lines
  int colour = 0;  // "Attrib" 1st: 0 print colours, 1 black
  bool saveWidths = true;  // "Attrib" 2nd

  int markerWidth = 1;  // width index of point markers
  int referenceWidth = 1;  // width index of the overlay's pen strokes
  std::uint32_t overlayColour = 0x0000FF;  // the check overlay's colour
  // The print rules of this export: the program's standard colours; the
  // reference colour stays off.
  PrintPageRules printRules;
  std::string creator = "Calderwyn Tevara";  // generator text (ASCII)
};

// One laid-out run of text, as the text layout gives it: the run's record
// (layer, colour, position at its bottom-left start, angle, run length and
// bytes) and its format.
struct PdfTextPiece {
  tagFIGTEXT text;
  tagTEXTFORMAT format;
  int slot = 0;  // font slot, filled by the page writer
  bool overlay = false;  // a text of the check overlay
};

struct PdfExportHooks {
  // The runs of a text in the given format (null: its own).  Unset: texts
  // are left out.
  std::function<bool(const CDrawDoc&, const tagFIGTEXT&, const tagTEXTFORMAT* format,
                     std::vector<PdfTextPiece>*)>
      textPieces;
  // Pattern lines of hatches (temporary line entities).
  ExportHooks exportHooks;
  // The dot screen of solid #index at the pitch: one call of dot per dot.
  std::function<bool(CDrawDoc&, int hatchIndex, double pitch,
                     const std::function<void(const tagBPOINT&)>& dot)>
      solidDots;
  // The arrowhead outlines of an overlay line (polyline) for the ends in
  // the bit set `ends` (1 first, 2 last).
  std::function<std::vector<std::vector<tagBPOINT>>(const tagBPOINT* pts, int count, int ends,
                                                    double width)>
      overlayArrows;
};

struct PdfProgram {
  std::function<PdfExportOptions()> loadOptions;
  PdfExportHooks hooks;
  PdfExportOptions Options() const { return loadOptions ? loadOptions() : PdfExportOptions{}; }
};

// Writes the file (atomically: a failure leaves the old file and no
// temporary; reported).  True when it was written.
bool ExportPdf(CDrawDoc& doc, const std::filesystem::path& path, const PdfExportOptions& options,
               const PdfExportHooks& hooks);
// The same into a writer already opened (benchmarks, failure tests); the
// writer is closed.
bool ExportPdfTo(CDrawDoc& doc, CPdfWriter& writer, const PdfExportOptions& options,
                 const PdfExportHooks& hooks);

// The page a drawing gets: width and height in millimetres and the scale
// that maps its paper onto it.
struct PdfPage {
  double width = 0, height = 0;
  double scale = 1;
  tagBPOINT drawingCentre{0, 0};
};
PdfPage PdfPageOf(const CDrawDoc& doc, const PdfExportOptions& options);

// CP932 text as a UTF-16BE hex string with its byte-order mark: "<FEFF...>".
std::string PdfTextString(const std::string& cp932);

// The save hub's ".pdf" row: each save reads program's options as it
// starts and writes with its hooks.  The row keeps its own copy of
// program.
void RegisterPdfTypes(FileTypeRegistry& types, PdfProgram program);

}  // namespace tv
