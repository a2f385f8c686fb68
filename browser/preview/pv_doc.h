#pragma once
// The preview document of Lumeno7: a small display model that one reader
// fills from one file.  Five lists of primitives (text formats, lines,
// polylines, circles and arcs, texts), a 256-entry colour table, the shown
// flags of layer groups and layers, the extents and a few caption texts.
// Files that hold no drawing leave a content kind telling the pane what to
// show instead (the file's icon, a picture, a plain text).
//
// Coordinates are drawing millimetres, y upwards, angles in degrees
// counter-clockwise.  Texts are CP932 byte strings.  No Qt, no globals: one
// document per load, safe to fill on any thread.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/geometry/geo.h"

namespace lm {

using ColorRef = std::uint32_t;  // 0x00BBGGRR

// The head of every drawing record.
struct PvHead {
  std::int16_t layer = -1;  // group x 16 + layer; -1 = on no layer, always shown
  std::uint8_t style = 0;  // line type 0-14; for a text: its text-format index
  std::uint8_t color = 0;  // index into the colour table
};

struct PvLine {
  PvHead head;
  tagBLINE line{};
};

struct PvPoly {
  PvHead head;
  std::vector<tagBPOINT> points;
};

struct PvCirc {
  PvHead head;
  tagBCIRC arc{};  // sweep 360 = full circle
};

// Text alignment values as the renderer takes them.
inline constexpr std::uint8_t kPvLeft = 0, kPvCentre = 6, kPvRight = 2;
inline constexpr std::uint8_t kPvTop = 0, kPvMiddle = 24, kPvBottom = 8;

struct PvText {
  PvHead head;  // style = text-format index
  tagBPOINT pos{};
  double angle = 0;
  std::string text;  // lines separated by CR LF
  std::uint8_t hAlign = kPvLeft;
  std::uint8_t vAlign = kPvBottom;
  double lineSpacing = -1;  // gap between lines; negative = single line
};

struct PvTextFmt {
  int number = 0;
  double height = 0;
  double spacing = 0;
  double width = 0;
  std::uint8_t direction = 0;  // 0 horizontal, other values vertical
};

// Character size along a line of text.
double PvTextFmtSize(const PvTextFmt& f);
bool PvTextFmtEqual(const PvTextFmt& a, const PvTextFmt& b);

// What the pane shows.
enum class PvContent {
  Drawing,  // the lists
  Icon,  // the file's icon (no preview could be built)
  Picture,  // an image file the pane decodes itself
  PlainText,  // a text file
  Outside,  // a format drawn by an outside renderer (dwg, dwf)
};

// Transient arc with an end angle instead of a sweep.
struct PvArcEnd {
  PvHead head;
  double cx = 0, cy = 0, r = 0, start = 0, end = 0;
};

// Transient ellipse: radius along the tilt, ratio = other axis / radius;
// start and sweep in the ellipse's own frame.
struct PvEllipse {
  double cx = 0, cy = 0, r = 0, start = 0, sweep = 360, ratio = 1, tilt = 0;
};

// The fixed 216-colour palette that seeds most readers' colour tables
// (entries 216-255 are 0xFFFFFFFF, free).
const std::array<ColorRef, 256>& PvDefaultPalette();

enum class PvShortfall {
  None,
  CutShort,  // the file ends before the drawing does
  TooLarge,  // larger than a preview reads
  PartsLeftOut,  // nested too deeply, or more than a preview holds
};

// The words the pane adds to its caption for a shortfall ("" for None).
const char* PvShortfallText(PvShortfall s);

class PvDoc {
 public:
  PvDoc();

  // Identity and captions.
  int fileType = 33;
  std::string path;  // UTF-8 path of the file
  std::string title;  // file-name part of the path
  std::string folder;  // path up to and including the last separator
  std::string versionSuffix;
  std::string info, info1, info2, info3;
  std::string version;
  std::uint8_t major = 0, minor = 0;
  int paper = -1;
  double scale = 1.0;
  tagBLINE extent{};
  tagBLINE home{};
  ColorRef back = 0x000000;
  bool notLoaded = false;
  bool useShellImage = false;
  // Why the drawing shown is not the whole file's: the pane says so.
  PvShortfall shortfall = PvShortfall::None;
  PvContent content = PvContent::Drawing;
  int dxfFlags[2] = {0, 0};  // binary file, paper-space entity seen
  int colorMode = 0;  // colour-table entries the file defines
  std::string baseFile;  // drawing named by an overlay or sibling file
  std::string baseName;  // pocket drawing under a pocket-note file
  // Pen strokes of a pocket-note file (drawn in the reference colour).
  std::vector<std::vector<tagBPOINT>> strokes;
  std::optional<std::filesystem::file_time_type> timeModified;

  // Lists.
  std::vector<PvTextFmt> textFmts;
  std::vector<PvLine> lines;
  std::vector<PvPoly> polys;
  std::vector<PvCirc> circs;
  std::vector<PvText> texts;
  // Solid fills drawn under the figures in their colour: closed outlines,
  // the holes spliced in so that they stay empty (even-odd filling).  Their
  // outlines are figures of their own (polys).
  std::vector<PvPoly> fills;
  std::array<std::uint8_t, 16> showGroup{};
  std::array<std::uint8_t, 256> showLayer{};
  std::array<ColorRef, 256> colors{};

  // Appends a polyline with the head's layer, line type and colour; returns
  // its index.
  std::size_t AppendPolylinePoints(const PvHead& head, const tagBPOINT* pts, std::size_t n);
  // Entries 0..n-1 equal to the background colour become its complement.
  void ReplaceBackgroundColours(int n);
  // Empties every list and the not-loaded flag.
  void FreeAll();
  bool IsLayerShown(int layer) const;
  std::size_t RecordCount() const {
    return lines.size() + polys.size() + circs.size() + texts.size() + strokes.size();
  }

  // Geometry helpers shared by the readers.
  void AddEllipsePolyline(const PvArcEnd& arc, double ratio, double tilt);
  int ScaleEllipse(PvEllipse* e, double sx, double sy, double sinA, double cosA) const;
  bool GetTextBox(const PvText& t, tagBPOINT out[5]) const;
  // Recomputes the extents from every shown record (inverted when empty).
  void ComputeExtents();
  // Finds a text format equal to f, or appends it; its index.
  int FindOrAddTextFormat(const PvTextFmt& f);
  // The twenty default formats of Jw_cad symbol files.
  void AddDefaultTextFormats();
};

// The preview's 15 built-in line types: count of lengths and the lengths
// (positive dash, negative gap); type 0 is solid.
struct PvLineTypeDef {
  int count;
  double lengths[10];
};
const PvLineTypeDef& PvBuiltinLineType(int type);

// Reader helpers.
void PvMirrorArc(double* start, double sweep, double sx, double sy);
double PvRotateAngle(double angle, double sinA, double cosA);
void PvTextBox(const tagBPOINT& pos, double angle, int hAlign, int vAlign, double width,
               double height, tagBPOINT out[5]);
int JwLineTypeToPreview(int style, bool keepAux);
std::uint8_t PvAttachHAlign(int k);
std::uint8_t PvAttachVAlign(int k);
// The index of the colour nearest to c in table[0..count) (squared RGB
// distance, first of equals).
int PvNearestColor(ColorRef c, const ColorRef* table, int count);

}  // namespace lm
