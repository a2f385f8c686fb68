#pragma once
// The state of one DXF read: the group reader (text, binary with one- or
// two-byte codes, and the replay of recorded block contents), the groups
// of the record being read with their lookups, the layer and line-type
// mappings, the blocks and what the header found.  dxf_read.cpp runs the
// file and the HEADER, TABLES and BLOCKS sections on it; the entity reader
// (DxfReadEntities) turns the ENTITIES section and each block insertion
// into records through it.
//
// Nothing here outlives a read except what ReadDxf copies into the
// document.  Texts are CP932.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cad/formats/dxf/dxf_groups.h"
#include "cad/formats/dxf/dxf_log.h"
#include "cad/formats/dxf/dxf_options.h"
#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

namespace tv {

class CDrawDoc;

// ---- keywords of code-0 values ------------------------------------------------------------
enum : int {
  DXF_KW_EOF = 0,
  DXF_KW_UNKNOWN_SECTION = 1,
  DXF_KW_SECTION = 2,
  DXF_KW_ENDSEC = 3,
  DXF_KW_TABLE = 4,
  DXF_KW_ENDTAB = 5,
  DXF_KW_HEADER = 6,
  DXF_KW_TABLES = 7,
  DXF_KW_BLOCKS = 8,
  DXF_KW_ENTITIES = 9,
  DXF_KW_OBJECTS = 10,
  DXF_KW_BLOCK = 11,
  DXF_KW_ENDBLK = 12,
  DXF_KW_LAYER = 13,
  DXF_KW_LTYPE = 14,
  DXF_KW_STYLE = 15,
  DXF_KW_APPID = 16,
  DXF_KW_LINE = 17,
  DXF_KW_POINT = 18,
  DXF_KW_CIRCLE = 19,
  DXF_KW_ARC = 20,
  DXF_KW_TRACE = 21,
  DXF_KW_SOLID = 22,
  DXF_KW_TEXT = 23,
  DXF_KW_3DLINE = 25,
  DXF_KW_3DFACE = 26,
  DXF_KW_DIMENSION = 27,
  DXF_KW_INSERT = 28,
  DXF_KW_POLYLINE = 29,
  DXF_KW_VERTEX = 30,
  DXF_KW_ELLIPSE = 31,
  DXF_KW_MLINE = 32,
  DXF_KW_MTEXT = 33,
  DXF_KW_LEADER = 34,
  DXF_KW_SPLINE = 35,
  DXF_KW_LWPOLYLINE = 36,
  DXF_KW_XLINE = 37,
  DXF_KW_RAY = 38,
  DXF_KW_ATTRIB = 39,
  DXF_KW_SEQEND = 40,
  DXF_KW_SKIPPED = 41,  // known and passed over (ATTDEF, SHAPE, HATCH; CLASSES)
  DXF_KW_OTHER = 42,
};

// Keyword of a code-0 value at top level, of a section name, inside
// TABLES and among entities (BLOCKS and ENTITIES).  Exact comparison.
int DxfTopKeyword(std::string_view value);
int DxfSectionKeyword(std::string_view value);
int DxfTableKeyword(std::string_view value);
int DxfEntityKeyword(std::string_view value);
// Equality of two names ignoring the case of ASCII letters (bytes of
// double-byte characters compare as they are).
bool DxfEqualNoCase(std::string_view a, std::string_view b);

// ---- entity reading ---------------------------------------------------------------------------

// A DXF point p becomes (xFactor × p.x, yFactor × p.y), turned by rotation
// (degrees, with its sine and cosine) about the origin when rotation is not
// 0, plus offset.
struct DxfXform {
  tagBPOINT offset{0.0, 0.0};
  double xFactor = 1.0;
  double yFactor = 1.0;
  double rotation = 0.0;
  double sine = 0.0;
  double cosine = 1.0;
  // A turn (degrees) before the factors: 0 except where a block turned
  // inside a block of unequal factors, whose whole transform is then
  // rotation x factors x this turn.
  double preRotation = 0.0;
  double preSine = 0.0;
  double preCosine = 1.0;
};

// One block insertion: the block read, the group its entities join, and
// the DXF colour, own line type and own layer that BYBLOCK colour, BYBLOCK
// line type and layer "0" inherit.
struct DxfInsert {
  int block = 0;
  int groupLink = 0;
  int color = 7;
  int lineType = 0;
  int layer = 0;
};

// A text group (codes 0-9) and a number group (codes 10-99) of a record.
struct DxfStringGroup {
  int code = 0;
  std::string text;
};
struct DxfNumberGroup {
  int code = 0;
  double real = 0.0;
  long integer = 0;
};

// Own layer attributes the LAYER table gave: DXF colour number, own line type.
struct DxfLayerAttr {
  std::uint8_t color = 7;
  std::uint8_t lineType = 0;
};

// A recorded block: its lines in DxfReadContext::blockLines.
struct DxfBlock {
  int firstLine = 0;
  int lineCount = 0;
  std::string name;
};

// A STYLE entry that writes vertically: flag 1 the style's vertical bit,
// 0 a font file name beginning with '@'.
struct DxfVerticalStyle {
  int flag = 0;
  std::string name;
};

// An XLINE or RAY waiting for the extents: the record's head, its base
// point and angle (degrees); a ray keeps its base point as first end.
struct DxfConstructionLine {
  tagFIGHEAD head;
  tagBPOINT base{0.0, 0.0};
  double angle = 0.0;
  bool ray = false;
};

// Group modes.
enum : int { DXF_GROUPS_TEXT = 0, DXF_GROUPS_BINARY1 = 1, DXF_GROUPS_BINARY2 = 2 };
// Source of DxfReadGroup: the file; n >= 0 the recorded block n.
inline constexpr int kDxfFromFile = -1;
// The longest value kept (longer values are cut).
inline constexpr std::size_t kDxfValueMax = 1024;

// The code-0 words whose lines a mapped input counts while it is brought in
// (the kinds whose stores a waiting paper fit sizes up front).
inline constexpr int kDxfCountedWordCount = 3;
inline constexpr std::string_view kDxfCountedWords[kDxfCountedWordCount] = {"LINE", "CIRCLE",
                                                                            "ARC"};
// How many lines of text hold just word, counting those that start at
// first up to (not including) last; a line starts at the beginning of text
// or after LF.  A hexadecimal handle never counts.
long DxfCountWordLines(std::string_view text, std::size_t first, std::size_t last,
                       std::string_view word);

// The bytes a read works on: the whole file, or text given to it.  A large
// regular file is mapped (no copy, no fresh memory to fault in; its pages
// are brought in ahead of the reader on helper threads); a smaller one is
// read straight into one block of its size, in huge pages where it spans
// one.  A mapped file that shrinks while it is read does not end the
// program: the bytes past its new end read as zero bytes, and CutShort()
// tells.  Not copyable.
struct DxfInputMapping;
class DxfInputBytes {
 public:
  DxfInputBytes() = default;
  DxfInputBytes(const DxfInputBytes&) = delete;
  DxfInputBytes& operator=(const DxfInputBytes&) = delete;
  ~DxfInputBytes() { clear(); }
  // Takes the text as the input.
  DxfInputBytes& operator=(std::string text);
  // Reads the whole regular file at path (a FIFO or device is refused);
  // false with errno set when it cannot be read (EFBIG: larger than
  // kMaxBytes, refused before any of it is read).
  bool ReadFile(const std::filesystem::path& path);
  // Files of this size or more are mapped, their pages brought in by
  // helper threads while the reader starts; smaller ones are read.
  static constexpr std::size_t kMapFrom = std::size_t{16} << 20;
  // The largest file read: more than a drawing can hold.
  static constexpr std::uint64_t kMaxBytes = std::uint64_t{1} << 30;

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](std::size_t i) const { return data_[i]; }
  operator std::string_view() const { return {data_, size_}; }
  void swap(DxfInputBytes& other) noexcept;
  // Frees the bytes; the input is empty afterwards.
  void clear();
  // Whether the input is a mapped file.
  bool Mapped() const { return map_ != nullptr; }
  // The lines of each of kDxfCountedWords in the input from byte from on, as
  // DxfCountWordLines counts them in the input's bytes from there, where
  // the input is a mapped file counted as it is brought in (the parts not
  // taken yet are counted here, then the helpers' parts waited for): false
  // otherwise, and after the first answer.
  bool CountedWordLines(std::size_t from, long counts[kDxfCountedWordCount]);
  // Whether the mapped file lost bytes while it was read (they read as
  // zero bytes since): what was read from it is not the file.  Waits for
  // the helpers still bringing pages in.
  bool CutShort() const;

 private:
  const char* data_ = "";
  std::size_t size_ = 0;
  char* owned_ = nullptr;           // from std::malloc or aligned_alloc, or null
  DxfInputMapping* map_ = nullptr;  // a mapped file, or null
};

class DxfReadContext {
 public:
  DxfReadContext(CDrawDoc& doc, DxfOptions& options, DxfLog& log);

  CDrawDoc& doc;
  DxfOptions& options;
  DxfLog& log;

  // ---- input ----
  // The whole file; reading goes on from pos.
  DxfInputBytes data;
  std::size_t pos = 0;
  // Line count of text groups read from the file (2 per group).
  long sourceLine = 0;
  int groupMode = DXF_GROUPS_TEXT;
  // The value of the last binary group of codes 60-99 and of 10-59.
  long binaryInt = 0;
  double binaryReal = 0.0;
  // The value of the current group (CP932 after the encoding step).
  std::string value;
  // Text encoding of the file's string values: 0 CP932 (kept), 1 code page
  // 1252, 2 UTF-8.
  int encoding = 0;
  // Whether the values of a file declared 1252 are CP932 text: -1 not
  // looked at yet, else 0 or 1 (DxfLooksCp932 over the rest of the file).
  int cp932Values = -1;

  // 0 ok; 1 read or memory error; -1 failure already reported.
  int error = 0;

  // ---- the record being read ----
  std::vector<DxfStringGroup> strings;
  std::vector<DxfNumberGroup> numbers;
  // The record's extrusion direction (210, 220, 230); (0, 0, 1) without.
  double extrusion[3] = {0.0, 0.0, 1.0};

  // ---- tables and blocks ----
  std::vector<DxfLayerAttr> layerAttrs = std::vector<DxfLayerAttr>(256);
  std::vector<DxfBlock> blocks;
  std::vector<std::string> blockLines;
  int blockReadPos = 0;  // next line of the block being replayed
  std::vector<DxfVerticalStyle> verticalStyles;
  std::vector<DxfConstructionLine> constructionLines;
  // The comparison keys of the document's text formats, by format index,
  // for the two divisors a text's height gives (1 and 100), each with the
  // height, width and spacing it was made of: a key is made again only
  // when its format changed.
  struct TextFormatKey {
    double height = 0, width = 0, spacing = 0;
    bool made = false;
    std::string key;
  };
  std::vector<TextFormatKey> textFormatKeys[2];

  // ---- header ----
  double importScale = 1.0;
  int paper = -1;
  tagBPOINT originOffset{0.0, 0.0};
  double extMin[2] = {0.0, 0.0};
  double extMax[2] = {0.0, 0.0};
  bool headerExtentsValid = false;
  // Set while the entities are read only to measure their extents (for a
  // header without usable extents): no second measuring then.
  bool measuring = false;
  // The free lines and the circles and arcs a measuring read saw (it does
  // not store them).
  long measuredLines = 0;
  long measuredCircles = 0;
  // The paper fit of a header without usable extents, waiting for the
  // entities (only where it can change nothing but the origin offset: fit
  // mode 1, scale 1).  Meanwhile the free lines, circles and arcs are read
  // in DXF units from lines.start and circles.start on, and their extents
  // gathered in the document's; DxfSettlePendingFit fits the paper and
  // moves them.  Any other entity, or one whose reading the offset could
  // change, settles the fit first (by a measuring read then).
  struct PendingFit {
    bool minRead = false, maxRead = false;  // what the header had
    bool begun = false;  // the ENTITIES section started
    bool sized = false;  // the stores were sized for it
    std::size_t sectionPos = 0;  // where its entities start
    int lineStart = 0, circleStart = 0;
    tagBPOINT keptMin{0.0, 0.0}, keptMax{0.0, 0.0};  // the document's extents before
    DxfOptions options;     // as they were after the header, for the measuring read
    int cp932Values = -1;
  };
  bool fitPending = false;
  PendingFit pendingFit;
  // Helpers that bring the pages of the sized stores in ahead of the
  // records (stopped and joined with the context).
  std::vector<std::jthread> storeHelpers;
  // The top-level entities' transform while they are read (null outside).
  DxfXform* entityXform = nullptr;
  // Set when an entity of the other drawing space was skipped.
  bool otherSpaceSkipped = false;
  // 1 model space (normal), 0 paper space (started with "/dxf", "/dwg").
  int drawingSpace = 1;
  std::string sourceApplication;
  std::string sourceVersion;
  // The application's current line-width index (every record takes it).
  int lineWidth = 1;

  // Progress by tenths of the file goes to this document's status bar.
  CDrawDoc* statusDoc = nullptr;
  // Shows a caption ("ENTITIES SECTION") beside the progress.
  void ShowCaption(const std::string& caption);

  // Limits against hostile files: records made (insertions that fan out
  // count each insertion), and the nesting of insertions, which only keeps
  // a chain of thousands of distinct blocks from exhausting the stack
  // (a block that inserts itself is stopped as a cycle at once).
  int maxInsertDepth = 1000;
  long maxEntities = 4000000;
  long entitiesMade = 0;
  // What the limits cut: block insertions not read for their depth, and
  // entities and insertions not read once the cap was met.
  long insertsCut = 0;
  long entitiesCut = 0;
  // Insertions of a block inside itself, not followed.
  long insertsCycled = 0;
  // HATCH entities not read: a pattern the program has no kind for, or a
  // boundary that could not be read.
  long hatchesSkipped = 0;
  // Entities of paper space passed over while model space is read (the
  // program shows them in a second instance; the automation has none).
  long otherSpaceLeftOut = 0;
  // Insertions of a block the file does not define.
  long insertsUndefined = 0;
  // Entities of kinds the reader has no conversion for, by kind name in
  // order of first appearance.
  std::vector<std::pair<std::string, long>> kindsLeftOut;
  // Counts an entity of kind name left out for its kind.
  void NoteKindLeftOut(std::string_view name);

  // ---- groups ----
  // Reads the next group into value and returns its code.  source
  // kDxfFromFile reads the file (in groupMode); n >= 0 the recorded lines
  // of block n from blockReadPos, always as text (none left: code 0 with
  // value "ENDSEC").  A failed file read logs message 1, sets value "EOF"
  // and returns 0.
  int DxfReadGroup(int source);

  // The record gatherer's reads: as DxfReadGroup, but the value of a group
  // of code 10 or more is only looked at, not copied into value (which
  // keeps what it held); StoreReadGroup stores the group so read as
  // StoreGroup would.  Codes below 10 (code 0 among them) fill value.
  int DxfReadGroupToStore(int source);
  void StoreReadGroup(int code);

  // The record's group store.
  void ClearGroups();
  // Stores the current group (code, value) in the record: codes >= 100 are
  // ignored but for the extrusion direction, 10-99 numbers, 0-9 texts
  // (message 3 for a repeated code).
  void StoreGroup(int code);
  // Whether the record's extrusion is other than (0, 0, 1).
  bool Extruded() const;
  // Whether it points straight down (within the arbitrary-axis limit).
  bool ExtrudedDown() const;
  // A circle, arc or light polyline whose extrusion points straight down
  // (0, 0, -1) lies in a plane seen mirrored from above: its x values and
  // angles are turned into the drawing's terms in the gathered groups and
  // the extrusion becomes (0, 0, 1).  Other kinds and other directions
  // stay as they are.
  void FlipDownwardExtrusion(int kw);
  // The first text of code c; null when absent.
  const std::string* TextOf(int c) const;
  // The first real / integer of code c; false when absent.
  bool RealOf(int c, double* out) const;
  bool IntOf(int c, long* out) const;
  // Index into numbers of the next group of code c at or after from; -1.
  int NextOf(int c, int from) const;
  // Point n: codes 10 + n and 20 + n, present only when both are.
  bool PointOf(int n, tagBPOINT* out) const;

  // Own layer index of a DXF layer name; -1 unmapped.
  int MapLayer(std::string_view name);
  // Own line type 0-14 of a DXF line-type name; -1 unmapped.
  int MapLineType(std::string_view name) const;
  // Adds a name to options.undefinedLayers (once).
  void NoteUndefinedLayer(std::string_view name);

  // Log message n with the source line; a plain log line.
  void WriteLogMessage(int n);
  void WriteLogLine(std::string_view text);

  // Reads code-0 groups from the file until one whose keyword (by kwFn)
  // is known (not DXF_KW_OTHER), or the end; returns that keyword.
  int SkipToKnown(int (*kwFn)(std::string_view));

 private:
  bool replaying_ = false;  // the last group came from a recorded block
  bool atEnd_ = false;      // the file ended (or broke off)
  // The value of the last group DxfReadGroupToStore read.
  std::string_view groupText_;
  // DxfReadGroupToStore for every case: the usual group of the file read
  // where it stands, anything else (other code forms, the end of the input,
  // progress due, recorded blocks, binary groups) the whole way.
  int DxfReadGroupToStoreWhole(int source);
  // A group read from the file's text where it stands: its value kept
  // (copied for the codes below 10, whose value outlives the next read),
  // the read going on at next.  Returns the code.
  int TakeTextGroup(int code, std::string_view line, std::size_t next) {
    pos = next;
    replaying_ = false;
    sourceLine += 2;
    if (code < 10) {
      // Appended to the emptied value: the line never lies in it, so the
      // copy needs none of assign's care for overlapping text.
      value.clear();
      value.append(line.data(), line.size());
      groupText_ = value;
    } else {
      groupText_ = line;
    }
    return code;
  }
  void StoreGroupText(int code, std::string_view text);
  std::size_t nextProgress_ = 0;
  int progressStep_ = 0;
  void Progress();
};

// Where the line that starts at p ends: the first CR or LF at or after p,
// else n.  Sixteen bytes are compared at a time where the processor has
// the vector compare (a group's value line mostly ends in the first
// sixteen), then eight: a byte equal to CR or LF gives a zero byte in the
// word XORed with it, and the lowest zero byte is found exactly by the
// borrow test (false hits lie only above a true one).
inline std::size_t DxfLineEnd(const char* base, std::size_t p, std::size_t n) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  while (n - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + p));
    const auto hit = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
    if (hit) return p + static_cast<std::size_t>(std::countr_zero(hit));
    p += 16;
  }
#endif
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  constexpr std::uint64_t kLf = kOnes * '\n', kCr = kOnes * '\r';
  while (n - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, base + p, 8);  // little-endian hosts: byte k is bits 8k ..
    const std::uint64_t a = w ^ kLf, b = w ^ kCr;
    const std::uint64_t hit = ((a - kOnes) & ~a & kHighs) | ((b - kOnes) & ~b & kHighs);
    if (hit) return p + static_cast<std::size_t>(std::countr_zero(hit) >> 3);
    p += 8;
  }
  while (p < n && base[p] != '\n' && base[p] != '\r') ++p;
  return p;
}

// The group of the file that most groups are: a code of up to three digits
// right-aligned in three columns ("  0", " 10", "330") on a line of its
// own, its value on the next, both ended by LF or both by CR-LF (the ways
// writers write them).  It is read here, where the reader's loops call it;
// any other group goes to DxfReadGroupToStoreWhole, which reads this one
// the same way.
[[gnu::always_inline]] inline int DxfReadContext::DxfReadGroupToStore(int source) {
  if (source < 0 && groupMode == DXF_GROUPS_TEXT && !atEnd_ && pos < nextProgress_) {
    const char* base = data.data();
    const std::size_t n = data.size();
    const std::size_t p = pos;
    const auto digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    // cr: 1 where the code line ends in CR-LF; the value line must end
    // the same way.
    const std::size_t cr = n - p >= 6 && base[p + 3] == '\r' && base[p + 4] == '\n' ? 1 : 0;
    if (n - p >= 6 && base[p + 3 + cr] == '\n' && digit(base[p + 2]) &&
        (base[p + 1] == ' ' ? base[p] == ' '
                            : digit(base[p + 1]) && (base[p] == ' ' || digit(base[p])))) {
      int quick = base[p + 2] - '0';
      if (base[p + 1] != ' ') quick += 10 * (base[p + 1] - '0');
      if (base[p] != ' ') quick += 100 * (base[p] - '0');
      const std::size_t v = p + 4 + cr;
      const std::size_t end = DxfLineEnd(base, v, n);
      if (end + cr < n && base[end + cr] == '\n' && (cr == 0 || base[end] == '\r') &&
          end - v <= kDxfValueMax) {
        return TakeTextGroup(quick, std::string_view(base + v, end - v), end + cr + 1);
      }
    }
  }
  return DxfReadGroupToStoreWhole(source);
}

[[gnu::always_inline]] inline void DxfReadContext::StoreReadGroup(int code) {
  // Codes StoreGroupText keeps nothing of (handles, owners, subclass
  // markers) are passed over here, without the call.
  if (code < 0 || (code >= 100 && code != 210 && code != 220 && code != 230)) return;
  // A coordinate or other real read as text (most groups of a drawing's
  // records) is stored here as StoreGroupText stores it.
  if (code >= 10 && code <= 59 && (groupMode == DXF_GROUPS_TEXT || replaying_)) {
    DxfNumberGroup g;
    g.code = code;
    DxfParseRealInt(groupText_, &g.real, &g.integer);
    numbers.push_back(g);
    return;
  }
  StoreGroupText(code, groupText_);
}

// Reads entities from the file (insert null) or from the recorded block of
// *insert, through xform, until a keyword of 3 or less.  space: 1 model
// space, 0 paper space (block contents are always read with 1).  It reads
// its first group itself (for the file: the group after the section's
// name) and returns with the code-0 group that ended it in ctx.value
// ("ENDSEC", "SECTION" or "EOF"; a replayed block ends with "ENDSEC").
// A replay starts at blockReadPos 0; the caller's blockReadPos is kept.
void DxfReadEntities(DxfReadContext& ctx, int space, const DxfXform& xform,
                     const DxfInsert* insert);
// Makes the pending construction lines across the drawing area, once the
// final pass has set the paper rectangle.
void DxfPlaceConstructionLines(DxfReadContext& ctx);

}  // namespace tv
