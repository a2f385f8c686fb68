#pragma once
// The native file's older layout, labelled " (V4)": the same container and
// magic as the current layout, then generation 7, minor 0 (6, 5 is read as
// well), a 632-byte settings block, organisation tables without partial
// drawings, and five entity tables (lines, circles and arcs, points, texts,
// hatches with their outline elements) whose records carry an 8-byte head
// (link, layer, line type, line width, colour) or less.
//
// The layout holds 15 colours, 8 line types and 5 line widths.  The writer
// maps each record's attributes on the copy it writes (the document keeps
// its own); the reader maps them back: the five older widths through the
// program's width correspondence, a solid fill's colour value back to a
// colour index (added as an extended colour when the table lacks it).
//
// SerializeOlderLayout is called by the native reader and writer right
// after the magic (cad/formats/native_format.cpp); the writer prepares the
// drawing inside an entity checkpoint first (composite entities, ellipses
// and curves as plain primitives) and rolls it back afterwards.

#include <array>
#include <cstddef>
#include <cstdint>

namespace cw {
class CArchive;
}

namespace tv {

class CDrawDoc;
struct DocNativeState;
struct NativeAppState;

inline constexpr std::uint8_t OLDER_GENERATION = 7;
inline constexpr std::uint8_t OLDER_MINOR = 0;
inline constexpr std::size_t OLDER_SETTINGS_SIZE = 632;
inline constexpr int OLDER_WIDTHS = 5;
inline constexpr int OLDER_COLORS = 15;  // indexes 0-14
inline constexpr int OLDER_LINETYPES = 8;  // types 0-7
inline constexpr int OLDER_DASHES = 6;  // dash lengths per line type

// Sizes of the fixed record images.
inline constexpr std::size_t OLDER_LINE_SIZE = 8 + 32;
inline constexpr std::size_t OLDER_CIRCLE_SIZE = 8 + 56;
inline constexpr std::size_t OLDER_POINT_SIZE = 6 + 16;
inline constexpr std::size_t OLDER_TEXT_MIN_SIZE = 10 + 32 + 4;
inline constexpr std::size_t OLDER_HATCH_SIZE = 4 + 5 + 4 + 24 + 8;

// True for the version bytes of the older layout (7, 0 and 6, 5).
bool IsOlderLayoutVersion(std::uint8_t generation, std::uint8_t minor);

// The program's choices the native format reads (the application keeps
// them in its FormatSettings::native): the save-format choice (0 current layout, 1 current
// layout forced to minor 0, 2 the older layout) and the document width
// index each older width 1-5 stands for.
struct NativeProgramOptions {
  int saveVersionMode = 0;
  std::array<int, OLDER_WIDTHS> olderWidths{1, 2, 3, 4, 5};
  // Take the print settings of files from version 5 on (not stored; the
  // conversion sheet's "開く" page sets it for the run).
  bool openPrintInfo = true;
};

// Writes (storing archive) or reads (loading archive) everything after the
// magic and before the summary: the version bytes when storing (a loading
// caller has read them), the settings block and the tables.  Storing
// expects the drawing prepared (PrepareOlderLayoutSave) and renumbered.
// Loading expects a fresh document; damage raises cw::CArchiveException.
void SerializeOlderLayout(CDrawDoc& doc, cw::CArchive& ar, DocNativeState& st,
                          NativeAppState& app);

// The attribute maps of the writer.
// Line types 0-7 stay; 8, 10 -> 4; 9, 11, 13, 14 -> 6; 12 -> 7.
int OlderLineType(int lineType);
// Indexes 0-14 stay; any other the nearest of the entries 0-14 of table
// (squared RGB distance, the lower index on ties).
int OlderColor(int color, const std::uint32_t* table);
// The first older width k (1-5) whose corresponding index is the record's
// width index; else the k whose width value is nearest to the record's
// (the first on ties).  widthMm: the document's width table.
int OlderWidth(int width, const std::array<int, OLDER_WIDTHS>& olderWidths,
               const double* widthMm, int widthCount);
// Older width k back to the document's width index (others unchanged).
int WidthFromOlder(int older, const std::array<int, OLDER_WIDTHS>& olderWidths);
// The index of a colour value in table: the first equal entry; else stored
// in the first free extended entry (216-255); else the nearest of all.
int ColorIndexOrAdd(std::uint32_t rgb, std::uint32_t* table);

}  // namespace tv
