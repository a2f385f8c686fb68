#pragma once
// Jw_cad's drawing records as a ".jww" drawing or a ".jws" part stores them,
// read into plain values (jww_read.h reads them; the conversion turns them
// into our entities).  Nothing here is interpreted: numbers are the file's
// own, apart from the bounds the reader enforces (noted per field).
//
// A record list keeps the records in file order as items (kind + index into
// the vector of that kind).  An element that the file lists again by
// reference gets the same item, so "the same element as the one before" is
// two equal items in a row.  Texts are CP932 byte strings (wide strings of
// version 700 are converted; characters CP932 lacks become '?').
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cw {
class TempDir;
}

namespace tv::jww {

// Modes of the reader: a drawing (".jww", magic "JwwData.") or a part
// (".jws", magic "JwsData.").
enum class JwwMode { Part = 0, Drawing = 1 };

inline constexpr int kJwLayerGroups = 16;
inline constexpr int kJwLayersPerGroup = 16;
inline constexpr int kJwLayers = kJwLayerGroups * kJwLayersPerGroup;  // 256
inline constexpr int kJwPens = 10;
inline constexpr int kJwSxfColors = 257;
inline constexpr int kJwSxfLineTypes = 33;
inline constexpr int kJwTextKinds = 10;
inline constexpr int kJwLineTypeLengths = 10;

// The part every record starts with.
struct JwCommon {
  std::uint32_t groupAttr = 0;  // the group attribute word
  std::uint8_t penStyle = 0;  // line type / record kind code
  std::uint16_t penColor = 0;  // 0-10, 100-356 SXF colours (not range-checked)
  std::uint16_t penWidth = 0;  // from version 351; 0 below
  std::uint16_t layer = 0;  // group x 16 + layer, 0-255 (layer and group words clamped to 0-15)
  std::uint16_t layerWord = 0;  // the layer word as stored
  std::uint16_t groupWord = 0;  // the layer-group word as stored
  std::uint16_t flags = 0;
};

struct JwLine {  // CDataSen
  JwCommon c;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct JwArc {  // CDataEnko
  JwCommon c;
  double cx = 0, cy = 0, radius = 0;
  double start = 0, sweep = 0, tilt = 0;  // radians
  double flatness = 1;
  std::uint32_t fullCircle = 0;
};

struct JwPoint {  // CDataTen
  JwCommon c;
  double x = 0, y = 0;
  std::uint32_t temporary = 0;
  // Only when the pen style is 100 (else 0, 0, 1).
  std::int32_t code = 0;
  double angle = 0;  // degrees (the file stores radians)
  double scale = 1;
};

struct JwText {  // CDataMoji
  JwCommon c;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // start and end of the base line
  std::uint32_t kind = 0;  // text kind: font index k % 10000, style k / 10000
  double sizeX = 0, sizeY = 0, spacing = 0;
  double angle = 0;  // degrees
  std::string font;  // CP932
  std::string text;  // CP932
};

struct JwDim {  // CDataSunpou
  JwCommon c;
  JwLine line;  // the dimension line
  JwText text;  // the value
  // From version 420 (hasSxf true): SXF mode, two extra lines, four points.
  bool hasSxf = false;
  std::uint16_t sxfMode = 0;
  std::array<JwLine, 2> lines{};
  std::array<JwPoint, 4> points{};
};

struct JwSolid {  // CDataSolid
  JwCommon c;
  // The four corners in outline order, as Jw_cad stores them: a wall is
  // (x0, y1), (x0, y0), (x1, y0), (x1, y1); a triangle repeats its third
  // corner as the fourth.  An arc solid (pen style above 100) reads the
  // eight numbers as centre x, centre y, radius, start, sweep, tilt,
  // flatness and an eighth value: v[0..7] below are the numbers in stored
  // order.
  std::array<double, 8> v{};
  std::uint32_t rgb = 0;  // only when the pen colour is 10

  // Corner k (1-4).
  double CornerX(int k) const { return v[2 * Slot(k)]; }
  double CornerY(int k) const { return v[2 * Slot(k) + 1]; }
  static int Slot(int k) { return k >= 1 && k <= 4 ? k - 1 : 0; }
};

struct JwBlockRef {  // CDataBlock
  JwCommon c;
  double x = 0, y = 0, scaleX = 1, scaleY = 1;
  double angle = 0;  // radians
  std::uint32_t number = 0;  // the block definition's number
};

enum class JwKind : std::uint8_t { Line, Arc, Point, Text, Dim, Solid, BlockRef };

struct JwItem {
  JwKind kind = JwKind::Line;
  std::uint32_t index = 0;  // into the vector of that kind
  bool operator==(const JwItem&) const = default;
};

// One object list of records (the drawing's, or a block definition's).
struct JwList {
  std::vector<JwItem> items;  // file order
  std::vector<JwLine> lines;
  std::vector<JwArc> arcs;
  std::vector<JwPoint> points;
  std::vector<JwText> texts;
  std::vector<JwDim> dims;
  std::vector<JwSolid> solids;
  std::vector<JwBlockRef> blockRefs;
  std::size_t ignored = 0;  // elements of other classes (and null elements)
};

struct JwBlockDef {  // CDataList
  JwCommon c;
  std::uint32_t number = 0;
  std::uint32_t referenced = 0;
  std::uint32_t time = 0;  // the time stamp as stored (4 bytes), unused
  std::string name;  // CP932
  JwList list;
};

struct JwLayerState {
  std::uint32_t state = 0;  // shown when not 0, editable when 2 or more
  std::uint32_t protect = 0;  // 0: the layer may be updated
};

struct JwGroupState {
  std::uint32_t state = 0;  // shown when not 0, editable when 2 or more
  std::uint32_t writeLayer = 0;  // 0-15 (clamped)
  double scale = 1;  // denominator (kept positive and finite: 1 otherwise)
  std::uint32_t protect = 0;
  std::array<JwLayerState, kJwLayersPerGroup> layers{};
};

struct JwPen {
  std::uint32_t rgb = 0;
  std::uint32_t width = 0;
};

struct JwSxfColor {
  std::uint32_t rgb = 0;
  std::uint32_t width = 0;  // hundredths of a millimetre
};

struct JwSxfLineType {
  std::string name;  // CP932, not used further
  std::uint32_t count = 0;  // segment count (clamped to 0-10)
  std::array<double, kJwLineTypeLengths> lengths{};
};

struct JwTextKind {
  double width = 0, height = 0, spacing = 0;
  std::uint32_t color = 0;
};

// The drawing header (drawing mode) or the part header (part mode).
struct JwwHeader {
  std::uint32_t version = 0;
  std::string magic;  // the 8 bytes read
  // Drawing mode.
  std::string memo;  // CP932, as stored (split at CR LF by the conversion)
  std::uint32_t paperCode = 0;  // as stored
  int paperIndex = 0;  // 0-7 as is, 8 and up: code + 12 (JwwPaperIndex; codes above 16 count as 16)
  std::uint32_t writeGroup = 0;  // 0-15 (clamped)
  std::array<JwGroupState, kJwLayerGroups> groups{};
  std::array<std::string, kJwLayers> layerNames{};  // index group x 16 + layer, CP932
  std::array<std::string, kJwLayerGroups> groupNames{};
  std::array<JwPen, kJwPens> pens{};
  bool hasSxf = false;  // version 420 or more: the three SXF tables below were read
  std::array<JwSxfColor, kJwSxfColors> sxfColors{};
  std::array<JwSxfLineType, kJwSxfLineTypes> sxfLineTypes{};
  std::array<JwTextKind, kJwTextKinds> textKinds{};
  // Part mode.
  double refX = 0, refY = 0;  // the part's reference point
  std::array<double, kJwLayerGroups> groupScales{};  // scale denominators of the groups
};

// A file embedded in a drawing of version 700 or more, extracted into the
// read's private folder.
struct JwEmbeddedFile {
  std::string name;  // base name as stored (CP932), ".gz" removed when decompressed
  std::uint64_t storedSize = 0;  // bytes stored in the drawing
  std::filesystem::path path;  // the extracted file (decompressed for ".gz"); empty when skipped
  std::uint64_t size = 0;  // bytes of the extracted file
};

// Everything one read produced.  The extraction folder (when any file was
// embedded) lives as long as this object and is removed with it.
struct JwwFile {
  JwwMode mode = JwwMode::Drawing;
  JwwHeader header;
  JwList records;  // the top-level list
  std::vector<JwBlockDef> blocks;  // the block-definition list
  std::vector<JwEmbeddedFile> embedded;
  std::shared_ptr<cw::TempDir> folder;  // extraction folder (null when none)
  std::filesystem::path FolderPath() const;  // empty when none
  std::size_t EntityCount() const;  // records of the top-level list and of every block
};

}  // namespace tv::jww
