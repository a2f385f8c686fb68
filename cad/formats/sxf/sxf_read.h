#pragma once
// SXF drawings (".sfc" and ".p21") into our document, through the SXF library
// (sxf_lib.h): the tables become the document's layers, colour, line-type,
// width and font maps; the sheet becomes the paper and partial drawing 0;
// sub-figures are cached with their features and expanded where they are
// placed (kinds 1 and 2 as partial drawings, 3 and 4 as groups); composite
// curves are the outlines of fills.  Skipped data goes line by line to
// "StepLog.txt" in the program's private temporary folder.
//
// Every number the file gives is checked before it is used as an index or
// count: a bad one stops the read with a message (read status 1).  Nested
// placements have a cycle guard, a depth cap and a cap on the entities they
// make; each cut is logged and counted for the message at the end of the
// open.  The placements tried, refused ones included, are capped too: a
// file that multiplies its sub-figures past the cap is refused.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cad/formats/sxf/sxf_lib.h"
#include "cad/model/dim_records.h"
#include "cad/model/org_records.h"

namespace tv {

class CDrawDoc;
class FileTypeRegistry;
struct DocFileApp;

// The "SXF" settings the reader uses, with their defaults.
struct SxfOptions {
  double tolLength = 0.001;  // "Length"
  double tolAngle = 0.001;  // "Angle"
  bool layerGroup = true;  // "LayerGroup": split layers by the drafting standard's names
  bool layerGroupNo = true;  // "LayerGroupNo": split layers by the writer's number prefix
  bool logFile = false;  // "Logfile": open the log when a warning was written
  // Text options of the program: the spacing after a single-byte character
  // is halved; narrow punctuation ("." "," "．" "，") counts less.
  bool halfSpacingSingleByte = false;
  bool narrowPunctuation = false;
};

// What the reader asks of the layers above formats.  Each may be empty.
struct SxfReadHooks {
  // Whether a face of that name (CP932) is installed.  Empty: every face is.
  std::function<bool(const std::string& face)> faceInstalled;
  // The arrowheads of a dimension rebuilt from their stored kind, direction
  // and size.
  std::function<void(tagFIGDIM*)> updateLinearArrowheads;
  std::function<void(tagFIGANGDIM*)> updateAngularArrowheads;
  // The arrowhead of a leader or balloon (kind, size).
  std::function<void(tagFIGLEADER*, int kind, double size)> leaderSetArrowhead;
  // The layer-group split of the drafting standard's layer names: true when
  // the names follow it (and the split was made when split is true).
  std::function<bool(CDrawDoc&, bool split)> splitByCadStandard;
  // The text formats tidied after the read.
  std::function<void(CDrawDoc&)> normalizeTextFormats;
  // Opens the log with the desktop's default program.
  std::function<void(const std::filesystem::path&)> openLog;
};

struct SxfLimits {
  // Nested placements: only against a chain of distinct sub-figures deep
  // enough to exhaust the stack (one that places itself is a cycle).
  int maxDepth = 1000;
  std::size_t maxEntities = 4'000'000;  // features converted, placements included
  // Sub-figure placements tried, the refused ones (too deep, placing
  // themselves) included: a file that places more is refused.
  std::size_t maxPlacements = 100'000;
  std::size_t maxLogLines = 1000;  // message lines of the log; the rest are counted
};

struct SxfReadResult {
  int status = 0;  // 0 read; -1 the library refused the file; 1 stopped on an error
  std::string message;  // CP932: why it failed
  std::vector<std::string> log;  // the log's message lines (CP932), also without a log file
  std::filesystem::path logPath;  // the log written, empty when none
  int version = 0;  // the digit after "Ver" in the fourth header text
  // CP932, after a read that left out placed sub-figures or entities (too
  // deep, placing themselves, past the entity cap): what and how many, one
  // line each.  Empty when nothing was left out.
  std::string leftOut;
  std::size_t placementsTried = 0;  // sub-figure placements tried, refused ones included
};

// Reads the file into doc, which must be freshly reset (the open dispatch
// gives a new document).  kindFlag 1: ".sfc".
SxfReadResult ReadSxfInto(CDrawDoc& doc, const std::filesystem::path& path, int kindFlag,
                          const SxfOptions& options, const SxfReadHooks& hooks,
                          const SxfLimits& limits = {});

// The program's settings and hooks (the shell installs them).
struct SxfProgram {
  SxfOptions options;
  SxfReadHooks hooks;
  SxfLimits limits;
  std::function<SxfOptions()> loadOptions;  // the "SXF" settings at the time of a read
  SxfOptions Options() const { return loadOptions ? loadOptions() : options; }
};

// The open dispatch's reader: a fresh document takes doc's place only on
// success; a refused file is reported and doc stays as it was.
bool ReadSxfDocument(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app,
                     const SxfProgram& program);

// The ".sfc" and ".p21" rows.
void RegisterSxfTypes(FileTypeRegistry& types);

// ---- helpers of the conversion, for the tests ----------------------------------------------
// An arc's start and sweep (counter-clockwise, start in [0,360)).
void SxfArcAngles(int direction, double start, double end, double* outStart, double* outSweep);
// The alignment code 0-8 of a base point 1-9; -1 outside.
int SxfAlignCode(int basePoint, bool vertical);
// The face name of a font table entry: two trailing "-digits" suffixes are
// removed; a face that is not installed becomes "ＭＳ ゴシック" (CP932).
std::string SxfFaceName(const std::string& name, const std::function<bool(const std::string&)>& installed);
// The paper code of a sheet: A0-A4 (upright + 5), free size 2A-5A 20-23
// when equal within 0.001, else -1.
int SxfPaperCode(const SxfSheetRec& sheet);
// A brick hatch (pattern 4 or 5) as the writer puts it into a tiles
// record: course height, brick length, the courses' angle and the hatch's
// start point, in the record's coordinates.
struct SxfBrick {
  int pattern = 4;
  double pitch = 0, length = 0, angle = 0;
  double x = 0, y = 0;
};
// The brick of a tiles record named "sxf_hatch_style_7_symbol" whose
// repeat vectors, scales and angles hold together the way the writer
// writes them (within 0.001); false for any other record.
bool SxfBrickFromTiles(const SxfFillTilesRec& r, SxfBrick* out);
// The SXF version a file's fourth header text gives: the digit three
// places after its first "Ver"; 0 when there is none.
int SxfVersionOf(const std::string& fourthText);
// The pattern kind of a hatching: 0-3, 6, 7 or -1 (lines).  *distance the
// second distance, *angle the record's angle.
int SxfHatchKind(const SxfFillHatchRec& r, double* distance, double* angle);

}  // namespace tv
