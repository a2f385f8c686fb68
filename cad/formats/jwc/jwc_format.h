#pragma once
// Jw_cad's older drawing format ".jwc" (read and written) and its symbol
// format ".jwk" (read as a part).
//
// Both files begin with 200-byte text records (comma-separated, NUL
// terminated, a line feed as the record's last byte) followed by binary
// little-endian blocks of single-precision coordinates:
//   drawing: four records, 909 zero bytes, from byte 1709 the text kinds,
//     the layer-group scales, the layer and group flags, the lines (22
//     bytes), circles (32), texts (24), the text pool, points (12), then
//     256 layer names (8 bytes) and 16 group names (16 bytes);
//   symbol: two records, from byte 400 lines, circles, points, then the
//     texts, each followed by its string (NUL terminated).
// Coordinates are in the file's own unit: paper width / drawing width (the
// last field of record 2, 518 when absent) in drawing mode, 1 for symbols.
//
// The reader never trusts the file: every count is checked against the
// bytes left, pool offsets and lengths and text kinds are bounded, colour
// and layer bytes are only used through bounded tables.  A damaged drawing
// is refused with a message and the document stays as it was.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cad/formats/jww/jww_convert.h"
#include "cad/model/export_primitives.h"

namespace tv {

class CDrawDoc;
class FileTypeRegistry;
struct DocFileApp;

namespace jwc {

inline constexpr std::size_t kJwcRecordSize = 200;
inline constexpr std::size_t kJwcBodyOffset = 1709;
inline constexpr std::size_t kJwkBodyOffset = 400;
inline constexpr int kJwcDefaultDrawingWidth = 518;
// A text pool of this many bytes or more cannot be written.
inline constexpr std::size_t kJwcPoolLimit = 65535;
// A pool piece above this ends the pool reading.
inline constexpr std::uint32_t kJwcMaxPiece = 32767;
inline constexpr std::size_t kJwcLineSize = 22;
inline constexpr std::size_t kJwcCircleSize = 32;
inline constexpr std::size_t kJwcTextSize = 24;
inline constexpr std::size_t kJwcPointSize = 12;

// Modes of ReadJwc.
inline constexpr int kJwcReadHeader = -1;  // the header records alone
inline constexpr int kJwcReadPart = 0;  // a symbol (or a drawing) as a part
inline constexpr int kJwcReadDrawing = 1;  // the document

// Record 3: four dimension lengths and six integers.
struct JwcDimValues {
  std::array<double, 4> lengths{};
  std::array<int, 6> values{};
};

// The "JWC" conversion settings.
struct JwcSettings {
  jww::JwwConvertSettings convert;  // auxiliary lines, rise positions, base width
  bool shownOnly = false;  // "表示図形(&V)": only shown entities are saved
  bool openSameScale = false;  // "縮尺を同一で開く(&K)"
  bool openDimensions = false;  // "寸法情報を開く(&U)"
  // The pen of each standard colour 0-15 and of any other colour (16):
  // 1-6, or 7-12 (pens 1-6 used for saving only).
  std::array<int, 17> penTable{8, 4, 3, 2, 11, 5, 6, 1, 10, 9, 8, 11, 11, 12, 9, 7, 12};
  // The colour index of each JWC pen colour 0-9 (reading).
  std::array<int, 10> colorTable{3, 7, 3, 2, 1, 5, 6, 0, 4, 10};
};

// The colour table of reading made from a pen table: pen p (1-6) takes
// the first standard colour whose entry is p; the others keep base's.
std::array<int, 10> JwcColorTableFromPens(const std::array<int, 17>& pens,
                                          const std::array<int, 10>& base);

// The program's JWC state and the hooks the shell installs.
struct JwcProgram {
  JwcSettings settings;
  // The settings of one read or save (the profile read again).  Empty:
  // settings.
  std::function<JwcSettings()> loadSettings;
  // Record 3 into the dimension settings (called by the open once the
  // drawing read is taken, never by the reader), and the values to write.
  // Empty: record 3 is not applied; the writer writes its defaults.
  std::function<void(const JwcDimValues&)> applyDimensions;
  std::function<JwcDimValues()> dimensions;
  // The pattern lines of hatches (the program's hatch engine).  Empty:
  // hatches are not written.
  ExportHooks exportHooks;
  // A ".jwk" chosen in File > Open: placed as a part.  Empty: refused.
  std::function<bool(const std::string& path)> openPart;
  JwcSettings Settings() const { return loadSettings ? loadSettings() : settings; }
};

// ---- pieces of the layout ---------------------------------------------------------------------

// sscanf-like scan of comma-separated numbers from a NUL-terminated field
// text: kinds holds 'd' (int) or 'f' (double) per field.  Returns the
// number of fields read (a field that is not a number ends the scan; a
// number not followed by a comma ends it after that field).
int JwcScanFields(const char* text, std::size_t size, const char* kinds, double* out);

// The paper index of a JWC paper code (8 and above: + 12).
int JwcPaperIndexOfCode(int code);
// The JWC paper code of a paper index.
int JwcPaperCodeOf(int paperIndex);
// The JWC pen style of a line type (0-15; others as 0).
int JwcPenStyleOfLineType(int lineType);
// The JWC pen of a colour index (1-6).
int JwcPenOfColour(const JwcSettings& s, int colourIndex);

// ---- reader ------------------------------------------------------------------------------------

struct JwcReadResult {
  // 0 read; 1 failed while reading (message says why); -1 the file could
  // not be opened.
  int status = 0;
  std::string message;  // UTF-8, without the file name
  double partScale = 1;  // symbol: the part's scale factor
  std::size_t skipped = 0;  // records the rules dropped
  int poolErrorSize = -1;  // the size of a text the pool could not give
  // Drawing mode with "open dimensions" set: the file's record 3, for the
  // opener to hand on once the drawing is taken.
  bool hasDims = false;
  JwcDimValues dims;
};

// Reads the file into doc: drawing mode fills doc (a fresh document) with
// paper, scale, layers and entities; part mode adds the entities at the
// symbol's own coordinates (unit 1); header mode reads the records alone.
JwcReadResult ReadJwc(CDrawDoc& doc, int mode, const std::filesystem::path& path,
                      JwcProgram& program);
JwcReadResult ReadJwcBytes(CDrawDoc& doc, int mode, const std::uint8_t* data, std::size_t size,
                           JwcProgram& program);

// The open dispatch's ".jwc": a fresh document takes doc's place only on
// success; a refusal is reported (the file, then why).
bool ReadJwcDocument(CDrawDoc& doc, const std::filesystem::path& path, DocFileApp& app,
                     JwcProgram& program);

// The text of a pool of kJwcPoolLimit bytes or more.
extern const char kJwcTooManyChars[];

// ---- writer ------------------------------------------------------------------------------------

struct JwcWriteResult {
  int status = 0;  // 0 written; 1 failed (nothing left behind); -1 not created
  std::string message;  // UTF-8
  std::size_t texts = 0, poolSize = 0;
};

// Writes the document as a JWC drawing through the atomic writer: the
// target is replaced only by a whole file.  The document is left exactly
// as before (the temporary primitives go with their checkpoint).
JwcWriteResult WriteJwc(CDrawDoc& doc, const std::filesystem::path& path, JwcProgram& program);
// The bytes WriteJwc writes (false and a message when the document cannot
// be written: a pool of kJwcPoolLimit bytes or more, a failed preparation).
bool BuildJwcBytes(CDrawDoc& doc, JwcProgram& program, std::vector<std::uint8_t>* out,
                   JwcWriteResult* result);

// The ".jwc" row (open and save) and the ".jwk" row (a part; open only).
void RegisterJwcTypes(FileTypeRegistry& types);

}  // namespace jwc
}  // namespace tv
