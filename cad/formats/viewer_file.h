#pragma once
// The viewer sibling's drawing file ".nvd": a flat little-endian picture of
// the drawing for display only.  It begins with "[Nuvo]", the format
// version 101 and 14 property pairs, then the paper, the scale, the paper
// frame, the background and the palette, then single-precision lines,
// polylines, circles and arcs, untilted ellipses, points and text pieces
// with their font entries, the extents of everything written, and the
// names and flags of the 16 layer groups and 256 layers.
//
// Composite entities are broken down into plain primitives first (under an
// EntityCheckpoint, so the document is exactly as before afterwards);
// tilted ellipses become polylines, marker points their outlines, texts
// their pieces.  The file is written through the atomic writer; the
// program never reads it back.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cad/model/export_primitives.h"
#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"

namespace tv {

class CDrawDoc;
class EntityCheckpoint;
class FileTypeRegistry;

// The options of the viewer-format page of the conversion settings.
struct ViewerOptions {
  bool shownOnly = false;  // "表示図形(&V)": only visible entities
  int points = 1;  // 0 none; 1 plain points, markers as outlines; 2 every point
  bool hatching = true;  // hatches as their pattern lines
  bool whiteBackground = false;
  bool monochrome = false;  // one palette entry, no colour bytes
};

// A text piece: a run of one format, its position the bottom-left start.
struct ViewerTextPiece {
  tagFIGTEXT text;
  tagTEXTFORMAT format;
};

struct ViewerFont {
  double height = 0, spacing = 0, width = 0;
  std::uint8_t direction = 0;  // 0 horizontal, 3 vertical
};

struct ViewerProgram {
  ViewerOptions options;
  // The options of one export (the profile read again).  Empty: options.
  std::function<ViewerOptions()> loadOptions;
  ExportHooks exportHooks;
  // The text layout's splitting of a text into pieces.  Empty: one piece
  // per line in the text's format.
  std::function<bool(const CDrawDoc&, const tagFIGTEXT&, std::vector<ViewerTextPiece>*)> splitText;
  double pointSize = 1.0;  // written after the point count
  std::string versionText;  // the program's version, after "Calderwyn Tevara"
  // The export time "%Y/%m/%d %H:%M:%S" (empty: now).
  std::function<std::string()> now;
  ViewerOptions Options() const { return loadOptions ? loadOptions() : options; }
};

// What the preparation gives the writer (coordinates in drawing units).
struct ViewerPrims {
  struct Attr {
    std::uint8_t layer = 0, color = 0, lineType = 0;
  };
  struct Line {
    Attr a;
    tagBLINE l;
  };
  struct Poly {
    Attr a;
    std::vector<tagBPOINT> pts;
  };
  struct Arc {
    Attr a;
    tagBCIRC c;
    double ratio = 1;
  };
  struct Point {
    std::uint8_t layer = 0, color = 0;
    tagBPOINT p;
  };
  struct Piece {
    std::uint8_t layer = 0, color = 0, font = 0;
    tagBPOINT p;
    double length = 0, angle = 0, height = 0;
    std::string text;  // CP932
  };
  std::vector<Line> lines;
  std::vector<Poly> polys;
  std::vector<Arc> circles, ellipses;
  std::vector<Point> points;
  std::vector<ViewerFont> fonts;
  std::vector<Piece> pieces;
};

// The font entry of a piece's format: the first equal entry (same
// direction, width, spacing and height printed with one decimal); else a
// new entry while there are fewer than 256; else the nearest by height
// (entry 0, replaced by any later entry of the same direction strictly
// nearer).
int ViewerFontIndex(std::vector<ViewerFont>& fonts, const tagTEXTFORMAT& format);

// Adds the export primitives under cp and collects everything the file
// holds; false when a primitive could not be added.
bool PrepareViewerPrimitives(CDrawDoc& doc, EntityCheckpoint& cp, const ViewerProgram& program,
                             const ViewerOptions& options, ViewerPrims* out);

// The file's bytes (false and a message when the preparation failed); the
// document is left as it was.
bool BuildViewerBytes(CDrawDoc& doc, const ViewerProgram& program, std::vector<std::uint8_t>* out,
                      std::string* message);
// Writes the file through the atomic writer; false after reporting.
bool WriteViewerFile(CDrawDoc& doc, const std::filesystem::path& path, const ViewerProgram& program);

// The ".nvd" row (written only: the export of the "モバイル" command).
void RegisterViewerTypes(FileTypeRegistry& types);

}  // namespace tv
