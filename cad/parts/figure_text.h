#pragma once
// The figure text file (".pt"): the program's line-oriented text format for
// a set of entities with the groups, parts and partial-drawing information
// they refer to.  Parts, the copy file behind copy and paste, and the part
// browser's preview use it.
//
// ReadFigureText places what a file holds into a document (or a preview
// sink, or the document's temporary drag figures); WriteFigureText writes a
// selection of a document relative to a base point.  Both work on CP932
// bytes: texts in the model are CP932 and so is the file.
//
// Placement: every coordinate, length and angle the reader puts into a
// document goes through a FigurePlacement.  The base class is the identity
// (factors 1, no rotation, scale ratio 1); the part placement overrides it.
//
// Every index read from a file is checked before use: a text format number
// without a "format" line gives format 0, a colour outside 0-255 colour 0,
// a layer outside 0-255 the write layer, a partial-drawing index outside the
// document's table the current partial drawing, a link beyond the groups or
// parts the file created 0, an old hatch kind above 12 kind 0.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cad/engine/dim_settings_data.h"
#include "cad/model/dim_records.h"
#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"
#include "common/geometry/geo.h"

class ExprEvaluator;

namespace tv {

class CDrawDoc;
class PickLists;

// ---- reader modes ----------------------------------------------------------------------
inline constexpr int FIGTEXT_READ_JOIN = 0;  // into the drawing, joining the open undo step
inline constexpr int FIGTEXT_READ_NEW_STEP = 1;  // into the drawing, starting a new undo step
inline constexpr int FIGTEXT_READ_NO_UNDO = 2;  // into the drawing, no undo records (2 and above)
inline constexpr int FIGTEXT_READ_PREVIEW = -1;  // every record to the preview sink
inline constexpr int FIGTEXT_READ_HEADER = -2;  // "scale" .. "comment:" only
inline constexpr int FIGTEXT_READ_DRAG = -10;  // outlines into the temporary drag figures
inline constexpr int FIGTEXT_READ_DRAG_LIGHT = -11;  // lines, polylines and arcs only

// The format version this writer emits.
inline constexpr int FIGTEXT_VERSION = 5;

// ---- placement -------------------------------------------------------------------------

// The transform a reader applies to what it places.  The defaults are the
// identity; the part placement overrides the members (MapPartPoint,
// MapPartVector, PartScaleLength and the arc and ellipse rules under
// mirroring and unequal factors).
class FigurePlacement {
 public:
  virtual ~FigurePlacement() = default;

  // Called once before a read in mode >= 0 or a drag mode (placement flags
  // recomputed from the settings).
  virtual void UpdateFlags() {}
  // The file's "scale" line: the rest of the line after the keyword, e.g.
  // "100" or "*2".
  virtual void SetPartScale(std::string_view /*scaleText*/) {}

  // A file point to its drawing position.
  virtual tagBPOINT MapPoint(const tagBPOINT& p) const { return p; }
  // A file vector (difference of two points) to its drawing vector.
  virtual tagBPOINT MapVector(const tagBPOINT& v) const { return v; }
  // A length (radius, marker size ...) scaled by the placement.
  virtual double ScaleLength(double length) const { return length; }
  // The ratio of the part's scale to the drawing's; hatch pitches are
  // divided by it.
  virtual double ScaleRatio() const { return 1.0; }
  // Degrees added to direction angles.
  virtual double Rotation() const { return 0.0; }
  // Effective factors (signs mirror).
  virtual double XFactor() const { return 1.0; }
  virtual double YFactor() const { return 1.0; }
  // X and Y factors differ: arcs become elliptic arcs.
  virtual bool NonUniform() const { return false; }
  // Texts are scaled with the factors (format heights by |Y|, widths and
  // spacing by |X|).
  virtual bool ScaleTexts() const { return false; }

  // Places an arc: *out the placed circle or arc.  Returns false when it
  // stays an arc; true when it becomes an elliptic arc, with *ratio (b / a)
  // and *tilt (degrees) of the ellipse that *out (centre, a, start, sweep)
  // describes.  The default maps the centre, scales the radius, adds the
  // rotation to the start and mirrors the angles for negative factors.
  virtual bool PlaceArc(const tagBCIRC& in, tagBCIRC* out, double* ratio, double* tilt) const;
  // Places an ellipse in place (centre, axes, tilt, angles).  Returns false
  // when it cannot be placed (degenerate); the default maps the centre,
  // scales a, adds the rotation to the tilt and mirrors for negative
  // factors.
  virtual bool PlaceEllipse(tagFIGELLIPSE* ellipse) const;

  // Whether the placement is the identity (no transform needed).
  bool IsIdentity() const;
};

// ---- preview and drag sinks ----------------------------------------------------------------

// Receives the records of a read in preview mode (-1) unplaced, in file
// coordinates with their colour indexes already mapped, and the temporary
// figures of the drag modes when given (otherwise drag figures go to the
// document's m_TempLines, m_TempCircles and m_TempPoints).  Drag figures
// are placed through the read's FigurePlacement (identity by default).
class FigureTextSink {
 public:
  virtual ~FigureTextSink() = default;
  // Preview: the window (named points widened to hold (0,0), the diagonal
  // lengthened by 5% at both ends), before any record.
  virtual void PreviewWindow(const tagBLINE& /*rect*/) {}
  virtual void Line(const tagFIGLINE&) {}
  virtual void Polyline(const tagFIGPOLY&) {}
  virtual void Arc(const tagFIGCIRC&) {}
  virtual void Ellipse(const tagFIGELLIPSE&) {}
  // The format is the file's (the default font).
  virtual void Text(const tagFIGTEXT&, const tagTEXTFORMAT&) {}
  virtual void Dim(const tagFIGDIM&, const tagTEXTFORMAT&) {}
  virtual void AngDim(const tagFIGANGDIM&, const tagTEXTFORMAT&) {}
  virtual void Leader(const tagFIGLEADER&, const tagTEXTFORMAT&) {}
  virtual void Balloon(const tagFIGBALLOON&, const tagTEXTFORMAT&) {}
  virtual void Hatch(const tagFIGHATCH&, const std::vector<tagHATCHEDGE>&) {}
  virtual void Curve(const tagFIGCURVE&) {}
  // Drag modes.
  virtual void TempLine(const tagBLINE&) {}
  virtual void TempArc(const tagBCIRC&) {}
  virtual void TempPoint(const tagBPOINT&) {}
};

// ---- reading ---------------------------------------------------------------------------

// Modes 0 and 1 log every addition and form one undo step: the reader
// opens an UndoStepGuard, so under the caller's open guard the read joins
// the caller's step.  Mode 2 and above log nothing.
struct FigureReadOptions {
  int mode = FIGTEXT_READ_NEW_STEP;
  // Null: the identity.  The reader calls UpdateFlags before a read in
  // mode >= 0 or a drag mode and SetPartScale for the "scale" line.
  FigurePlacement* placement = nullptr;
  // Preview records (mode -1) and drag figures; null: preview draws
  // nothing, drag figures go to the document's temporary arrays.
  FigureTextSink* sink = nullptr;
  // Expression evaluator that keeps the named-point assignments A-D; null:
  // a private one.
  ExprEvaluator* expr = nullptr;

  // Links taken from the file (paste, rectangle copy and the other
  // copy-file users); otherwise every entity gets newLink.
  bool keepFileLinks = false;
  int newLink = 0;
  // Layer mode: 0 the write layer; 1 the write layer group with the file
  // layer within its group; 2 the file layer; 3 (and any other value) the
  // file layer without a check.
  int layerMode = 2;
  // Write layer (layer group * 16 + layer); -1: the document's current one.
  int writeLayer = -1;
  // The document's colour correspondence mode: nonzero puts colours 0-15
  // on that layer of the write layer group, any other colour on the write
  // layer.
  int colorCorrespondence = 0;
  // Open part runs.  The "link:" and "comment:" lines are always returned
  // in the result; the caller stores them (part link text, part comment).
  bool openPart = false;
  // Paste runs with its setting to keep partial drawings: a mismatch is
  // reported (note 481) and otherwise the file's indices are kept.
  bool reportSubfigMismatch = false;
  // The file's partial-drawing indices are kept when they fit the
  // document (Paste figures: its setting to keep partial drawings).
  bool keepFileSubfigs = true;
  // Texts that read upside down after placement are turned (text setting).
  bool keepTextsUpright = false;
  // Status note of a partial-drawing mismatch; default: the document's
  // status notice.
  std::function<void()> subfigMismatchNote;
  // The program's dimension settings as the read starts: the heads and value
  // texts of the dimensions, leaders and balloons read.
  DimSettings dim;
};

struct FigureReadResult {
  bool opened = false;  // false: the file could not be opened; nothing changed
  bool complete = false;  // read to the end (false: stopped early, what was read stays)
  bool hasNamedPoints = false;
  double A = 0, B = 0, C = 0, D = 0;  // named points: x min, x max, y min, y max
  bool hasScale = false;
  std::string scaleText;  // the rest of the "scale" line
  double scale = 1.0;  // the drawing scale it names ("*2" gives 0.5)
  int version = 0;  // the file's version (0: no "version:" line)
  bool hasLink = false;
  std::string linkText;  // "link:" (CP932)
  bool hasComment = false;
  std::string comment;  // "comment:" (CP932)
  int groupBase = 0;  // the document's group count before the file's groups; -1 failed
  int partBase = 0;  // likewise for parts
  int groupsCreated = 0;
  int partsCreated = 0;
  bool keepSubfigs = false;  // the file's partial-drawing indices were kept
  int subfigMismatches = 0;  // notes 481 given
  int entitiesAdded = 0;  // records added to the document (mode >= 0)
  int recordsSeen = 0;  // records handled (any mode)
};

// Reads a ".pt" file.  Never throws for a damaged file; what was read stays
// in the document when reading stops early.
FigureReadResult ReadFigureText(const std::filesystem::path& path, CDrawDoc& doc,
                                const FigureReadOptions& options);
// The same from bytes in memory (the whole file).
FigureReadResult ReadFigureTextBytes(std::string_view bytes, CDrawDoc& doc,
                                     const FigureReadOptions& options);

// ---- writing ---------------------------------------------------------------------------

// What a writer writes: entity indexes per store (entities not live are
// skipped), and the groups and parts (numbers, 1-based) its sections hold.
struct FigureSelection {
  std::vector<int> lines;  // free lines only; segments travel with their polyline
  std::vector<int> polylines;
  std::vector<int> circles;
  std::vector<int> ellipses;
  std::vector<int> points;
  std::vector<int> texts;
  std::vector<int> dims;
  std::vector<int> angDims;
  std::vector<int> leaders;
  std::vector<int> balloons;
  std::vector<int> hatches;
  std::vector<int> curves;
  // Groups and parts to write (section flag != 0).  With collectLinks the
  // groups and parts the written entities link to are added.
  std::vector<int> groups;
  std::vector<int> parts;
  bool collectLinks = true;
};

// The live picked entities of the pick lists (kinds as picked, an entity
// once), in list order.
FigureSelection FigureSelectionFromPicks(PickLists& picks);

// Section flags of the writer.
inline constexpr int FIGTEXT_SECTION_PART = 0;  // link and comment header
inline constexpr int FIGTEXT_SECTION_FIGURES = 1;  // groups and parts sections
inline constexpr int FIGTEXT_SECTION_SUBFIGS = -1;  // as 1, plus partial drawings

struct FigureWriteOptions {
  int sectionFlag = FIGTEXT_SECTION_FIGURES;
  // Size factors: text formats, terminator sizes, dimension text
  // distances, marker sizes; 0 leaves that value unchanged.  Text formats
  // are scaled in copies; the document's formats stay as they are.
  std::optional<std::array<double, 4>> sizeFactors;
  // Every coordinate is written relative to the base point.
  tagBPOINT base{0, 0};
  // The drawing's axis angle (degrees) when on: coordinates are turned by
  // minus it about the base and direction angles lose it.
  bool axisOn = false;
  double axisAngle = 0;
  // Drawing scale written on the "scale" line; 0: the document's current
  // scale.
  double scale = 0;
  // Part header (section flag 0): link text and comment (CP932).
  std::string partLink;
  std::string partComment;
  // Section flag 0: after writing, each written entity's link becomes this
  // (Save part turns the saved group into the new part).  nullopt: links
  // stay.
  std::optional<int> relinkTo;
};

struct FigureWriteResult {
  bool ok = false;
  std::string error;  // for a failed file write
  int entitiesWritten = 0;
  tagBLINE extents{};  // the named points (A, C) - (B, D)
};

// Writes the selection as figure text into *out (appended).
FigureWriteResult WriteFigureText(CDrawDoc& doc, const FigureSelection& selection,
                                  const FigureWriteOptions& options, std::string* out);
// Writes the selection into a file atomically (written beside, flushed,
// renamed).
FigureWriteResult WriteFigureTextFile(CDrawDoc& doc, const FigureSelection& selection,
                                      const FigureWriteOptions& options,
                                      const std::filesystem::path& path);

// ---- number printing (shared with the other part writers) -----------------------------------

// "%.8f" trimmed of trailing zeros down to one decimal ("3.0", "12.5").
std::string PartFormatLength(double value);
// "%.6f" trimmed likewise.
std::string PartFormatAngle(double value);
// Two trimmed lengths separated by one blank.
std::string PartFormatPoint(double x, double y);
// Trims trailing zeros of a fixed-point number in place, keeping one digit
// after the decimal point.
void PartTrimZeros(std::string* text);

// The file title of a part path: the name without folder and extension
// (either '/' or '\\' separates folders).
std::string PartFileTitle(std::string_view path);

}  // namespace tv
