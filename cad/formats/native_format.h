#pragma once
// The drawing program's own file format (".tvd", backups ".tvb").
//
// A drawing file is a compound file whose stream "Contents" holds the
// archive written and read here and whose stream "\005SummaryInformation"
// holds the document summary.  The archive is:
//   header (12 bytes): "[Tevara]", generation 8, minor 0..2, minor + 5, 0
//   settings block (2146 bytes)
//   21 sections of records (an int32 count and the record images; only live
//     records, references renumbered by CDrawDoc::MarkUsedItems)
//   the list of embedded OLE items (an int32 count; always empty here: the
//     placed pictures are in the stream "ImageItems", below)
//
// SerializeNative does both directions (the archive says which).  The file
// level is SaveNativeDrawing / LoadNativeDrawing: saving builds the new file
// beside the target and renames it over the target; loading reads into a
// fresh document the caller then takes in place of the old one, so a failed
// load never leaves a half-changed document, and program-wide values and the
// summary change only on success.
//
// The document keeps only part of the settings block itself; what it does
// not hold yet (paper frames, grid block, per-item attributes, print
// settings, version bytes ...) is kept in NativeDocState beside it.
// Program-wide values the file carries (decimal places, length unit, the 40
// extended colours) are in NativeAppState.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "cad/engine/dim_settings_data.h"
#include "cad/formats/older_layout.h"
#include "cad/model/dim_records.h"
#include "cad/model/export_primitives.h"
#include "cad/model/doc_file_state.h"
#include "cad/model/fig_records.h"

namespace cw {
class CArchive;
class CompoundWriter;
class CompoundStorage;
}  // namespace cw

namespace tv {

class CDrawDoc;
class CDocSummaryProps;

// ---- Layout ------------------------------------------------------------------------

inline constexpr char kNativeMagic[] = "[Tevara]";  // 8 bytes in the file, no NUL
inline constexpr std::size_t NATIVE_MAGIC_SIZE = 8;
inline constexpr std::size_t NATIVE_HEADER_SIZE = 12;
inline constexpr std::size_t NATIVE_SETTINGS_SIZE = 2146;
inline constexpr std::size_t NATIVE_PRINT_SETTINGS_SIZE = 320;
inline constexpr std::uint8_t NATIVE_GENERATION = 8;
inline constexpr std::uint8_t NATIVE_MAX_MINOR = 2;
inline constexpr int NATIVE_ATTR_ITEMS = 9;  // figure-attribute items
inline constexpr int NATIVE_ATTR_COLORS = 8;  // items 0, 1, 2, 4 .. 8
inline constexpr int NATIVE_EXT_COLOR_FIRST = 216;
inline constexpr int NATIVE_EXT_COLORS = 40;
inline constexpr std::size_t NATIVE_SUBFIG_NAME_BYTES = 258;  // NUL included

// Sizes of the fixed record images.
inline constexpr std::size_t NATIVE_HEAD_A_SIZE = 12;
inline constexpr std::size_t NATIVE_HEAD_B_SIZE = 10;
inline constexpr std::size_t NATIVE_LINE_SIZE = 44;
inline constexpr std::size_t NATIVE_CIRCLE_SIZE = 52;
inline constexpr std::size_t NATIVE_ELLIPSE_SIZE = 68;
inline constexpr std::size_t NATIVE_POINT_SIZE = 43;
inline constexpr std::size_t NATIVE_TEXTFORMAT_SIZE = 89;
inline constexpr std::size_t NATIVE_HATCH_SIZE = 62;
inline constexpr std::size_t NATIVE_HATCHEDGE_SIZE = 18;
inline constexpr std::size_t NATIVE_LAYERGROUP_SIZE = 30;
inline constexpr std::size_t NATIVE_DIM_END_SIZE = 77;

// Message ids and their texts (UTF-8).
inline constexpr unsigned IDS_NATIVE_NOT_TEVARA = 553;
inline constexpr unsigned IDS_NATIVE_NEWER_VERSION = 758;
// "Tevara形式のファイルではありません。"
std::string NativeNotTevaraMessage();
// "新しいバージョンのファイルは開けませんので、 \nTevara%d.%02d 以降で開いてください。"
std::string NativeNewerVersionMessage(int major, int hundredths);

// ---- State kept beside the document ------------------------------------------------

// The document keeps it (CDrawDoc::m_Native).
using NativeDocState = DocNativeState;

// Program-wide values the file reads and writes.
struct NativeAppState {
  int decimals = 3;  // decimal-places choice of the paper and scale dialog
  int lengthUnit = 0;  // 0 mm, 1 cm, 2 m
  std::array<std::uint32_t, 256> colorTable{};  // the program's colour table
  bool reverseColors = false;  // the background colour is stored inverted
  std::uint32_t backgroundColor = 0xFFFFFF;
  bool openPrintInfo = true;  // take the print settings of files from version 5 on
  int saveVersionMode = 0;  // 0 current, 1 forced minor 0, 2 older layout
  // The document width index each width 1-5 of the older layout stands for.
  std::array<int, 5> olderWidths{1, 2, 3, 4, 5};
  std::string formatLabel;  // " (V%d)" of the file last read
};

// Recomputations the loader and writer hand to the subsystems that own them.
// An empty entry uses the built-in behaviour named beside it.
struct NativeHooks {
  // Computed points of a curve (kind 3 Bezier, else spline); returns the
  // point count.  Built in: CurveBuildPoints (cad/model/curve_geom.h), the
  // control polygon when that computation fails.
  std::function<int(CDrawDoc&, tagFIGCURVE*)> buildCurvePoints;
  // Arrowheads of dimensions, leaders and balloons, built by the read's
  // dimension settings (NativeIo::dim).  Built in: left as the initialiser
  // made them.
  std::function<void(CDrawDoc&, const DimSettings&, tagFIGDIM*)> updateDimArrowheads;
  std::function<void(CDrawDoc&, const DimSettings&, tagFIGANGDIM*)> updateAngDimArrowheads;
  std::function<void(CDrawDoc&, const DimSettings&, tagFIGLEADER*)> updateLeaderArrowhead;
  // End points of a dimension before it is written.  Built in: each present
  // end 10 drawing units beyond the first point of its extension line.
  std::function<void(tagFIGDIMCORE*)> placeDimEndPoints;
  // The older layout's hatch pattern lines.  Built in: none (such hatches
  // are then left out of that layout).
  ExportHooks exportHooks;
};

// The hooks every NativeIo starts with; the program puts its subsystems'
// routines here.
NativeHooks& DefaultNativeHooks();

// What one call needs besides the document and the archive.  Null members
// use private defaults (a state that is dropped afterwards, the document's
// settings as program values, no summary).
struct NativeIo {
  NativeDocState* state = nullptr;
  NativeAppState* app = nullptr;
  CDocSummaryProps* summary = nullptr;
  cw::CompoundWriter* writer = nullptr;  // storing: where the summary goes
  const cw::CompoundStorage* root = nullptr;  // loading: where the summary comes from
  NativeHooks hooks = DefaultNativeHooks();
  // The program's native-file choices as the call starts; used where app
  // is null.
  NativeProgramOptions options;
  // The program's dimension settings as the call starts (loading: the
  // arrowheads of the read dimensions and leaders).
  DimSettings dim;
  // Loading: the text of a refusal (empty when the file was read).
  std::string refusal;
};

// The program's values as a new drawing gets them from its settings and
// the program's native-file choices.
NativeAppState NativeAppStateFrom(const CDrawDoc& doc, const NativeProgramOptions& options = {});

// Writes (archive storing) or reads (archive loading) the drawing.
// Loading expects a fresh document (partial drawing 0 present, the other
// stores empty).  A refused file (not the magic, a newer version, the older
// layout) is reported and sets state->openFailed to -1; a damaged one raises
// cw::CArchiveException; a reference outside its store while saving raises
// std::invalid_argument.
void SerializeNative(CDrawDoc& doc, cw::CArchive& ar, NativeIo& io);

// The minor version to write: 0 with a save-format choice other than 0;
// 2 when an active scale area names a partial drawing; else 0.
int ChooseFileMinorVersion(const CDrawDoc& doc, int saveVersionMode);

// ---- File level ----------------------------------------------------------------------

struct NativeFileResult {
  bool ok = false;
  bool reported = false;  // the failure was reported already (refusals)
  std::string message;  // UTF-8 text of the failure
};

// Saves the drawing into a new compound file at path (atomically).  The
// failure is reported through the error reporter and returned.
NativeFileResult SaveNativeDrawing(CDrawDoc& doc, const std::filesystem::path& path, NativeIo& io);

// Reads the drawing at path into fresh, a newly constructed document.  On
// success io.state, io.app and io.summary take the values read; on failure
// they are unchanged, the failure is reported and fresh is to be discarded.
NativeFileResult LoadNativeDrawing(const std::filesystem::path& path, CDrawDoc& fresh,
                                   NativeIo& io);

// ---- Placed pictures -------------------------------------------------------------------
//
// The document's pictures (cad/model/cntr_items.h) are kept in the stream
// "ImageItems" beside "Contents" (whose item list stays empty): an uint32
// count, then for each item an uint32 format tag, an uint32 byte length,
// the picture bytes, and the item's placement: the device rectangle (four
// int32) and x1, y1, x2, y2 (doubles); except in the older layout, natural
// height and width (doubles), keep-proportions (int32), vertical and
// horizontal scale (int16), and, when the file's minor version is not 0,
// the behind-drawing flag (int16).  Little-endian throughout.  A drawing
// without pictures has no such stream.

inline constexpr char kImageItemsStreamName[] = "ImageItems";

// The stream's bytes for the document's items as the file is written with
// the given save-format choice (0 current, 1 minor 0, 2 older layout).
std::string EncodeImageItems(const CDrawDoc& doc, int saveVersionMode);
// Writes the stream (nothing without items); false when the writer failed.
bool WriteImageItemsStream(const CDrawDoc& doc, cw::CompoundWriter& writer, int saveVersionMode);
// Reads the items of a stream written for a file of that generation and
// minor version into the document's list (appended).  A damaged or cut
// record ends the list: the items before it stay and *warning gets the
// message; returns the number of items read.
int DecodeImageItems(CDrawDoc& doc, const std::string& bytes, int generation, int minor,
                     std::string* warning);
// Reads the stream of a compound file when it has one; a damaged one is
// reported as a warning naming the file.
void ReadImageItemsStream(CDrawDoc& doc, const cw::CompoundStorage& root, int generation,
                          int minor, const std::string& file);

}  // namespace tv
