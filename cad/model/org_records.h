#pragma once
// Records that organise a drawing's entities: groups and parts, partial
// drawings, scale areas, text formats with their logical-font record, layer
// groups and layers.  Fixed text fields keep their byte limits; their setters
// cut on CP932 character boundaries.  Owned strings and lists are held by
// value (see fig_records.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cad/model/fig_records.h"
#include "common/geometry/geo.h"

// ---- Groups and parts -----------------------------------------------------------

// The leading int is 1 when created; the selection marks set it to -1 and
// the used-item pass replaces it by the record's 1-based ordinal.
struct tagFIGGROUP {
  std::int32_t state = 0;
  FigString name;
  FigString linkText;
  std::vector<std::int32_t> memberKinds;  // FIG_* bit of each member
  std::vector<std::int32_t> memberIndexes;  // index in its store, parallel to memberKinds
};

// A group that came from a part file.
struct tagFIGPART : tagFIGGROUP {
  FigString sourcePath;  // the file the part was placed from
  tagBPOINT origin{};  // (0, 0) at creation
  double angle = 0;  // 0 at creation
  double xScale = 0;  // 1.0 at creation
  double yScale = 0;  // 1.0 at creation
  std::int32_t reserved = 0;  // -1 at creation
};

// ---- Partial drawings and scale areas -------------------------------------------

inline constexpr std::size_t SUBFIG_NAME_SIZE = 258;
inline constexpr std::size_t SUBFIG_NAME_MAX = 256;  // bytes stored at most

struct tagSUBFIG {
  std::int32_t state = 0;  // 1 live, -1 deleted
  char name[SUBFIG_NAME_SIZE]{};  // NUL-terminated, at most 256 bytes
  std::uint8_t coordMode = 0;  // 1 mathematical, 2 surveying; entry 0 holds 0
  std::uint8_t used = 0;  // set by the used-item pass
  std::uint8_t shown = 0;
  std::uint8_t shown2 = 0;  // copy of the shown flag taken by the print set-up
  std::int32_t layer = 0;  // layer index or -1
  double originX = 0;
  double originY = 0;
  double angle = 0;  // axis angle, degrees
  double scale = 0;  // drawing scale
};

struct tagSCALEAREA {
  std::int32_t active = 0;  // 1 active, 0 switched off
  double scale = 0;
  tagBPOINT outline[5]{};  // closed rectangle: four corners and the first again
  std::int32_t subfig = 0;  // partial drawing or -1
};

// ---- Text formats -----------------------------------------------------------------

// The logical-font description a text format carries (60 bytes in its image):
// five 32-bit values, eight bytes, a 32-byte face name.
inline constexpr std::size_t LF_FACESIZE = 32;
struct LOGFONTA {
  std::int32_t lfHeight = 0;
  std::int32_t lfWidth = 0;
  std::int32_t lfEscapement = 0;
  std::int32_t lfOrientation = 0;
  std::int32_t lfWeight = 0;
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE]{};  // NUL-terminated, at most 31 bytes
};

inline constexpr std::uint8_t TEXTFORMAT_HORIZONTAL = 0;
inline constexpr std::uint8_t TEXTFORMAT_VERTICAL = 3;

struct tagTEXTFORMAT {
  std::int32_t state = 0;  // 1 live, -1 deleted
  double height = 0;  // character height
  double spacing = 0;  // gap between characters
  double width = 0;  // character width
  std::uint8_t direction = 0;  // 0 horizontal, 3 vertical; any nonzero reads as vertical
  std::uint8_t reserved = 0;
  LOGFONTA font;
  std::int32_t useCount = 0;  // texts that use the format
};

// ---- Layer groups and layers ------------------------------------------------------

inline constexpr std::size_t LAYERGROUP_NAME_SIZE = 18;
inline constexpr std::size_t LAYERGROUP_NAME_MAX = 16;  // bytes that survive a save

struct tagLAYERGROUP {
  std::uint8_t used = 0;
  std::uint8_t shown = 0;
  std::uint8_t editable = 0;
  std::uint8_t writeLayer = 0;  // layer within the group made current with the group
  double scale = 0;  // the group's drawing scale
  char name[LAYERGROUP_NAME_SIZE]{};  // NUL-terminated, at most 16 bytes
};

namespace tv {

inline constexpr std::size_t LAYER_NAME_SIZE = 9;
inline constexpr std::size_t LAYER_NAME_MAX = 8;

// A layer; the document holds 256 of them, index layer group * 16 + layer.
class CDraftLayer {
 public:
  std::uint8_t used = 0;  // set by the used-item pass
  std::uint8_t flag1 = 0;  // 1 by default, carried unchanged
  std::uint8_t mayUpdate = 0;
  std::uint8_t shown = 0;
  std::uint8_t editable = 0;
  std::uint8_t locked = 0;  // set: not updatable even with mayUpdate
  std::uint8_t keyPlan = 0;  // shown in the key-plan pane
  std::uint8_t printed = 0;
  char name[LAYER_NAME_SIZE]{};  // 8 bytes and a NUL
  std::uint8_t reserved = 0;
  FigString longName;  // the whole name when longer than 8 bytes

  // All fields 0, then flag 1, may update, shown, editable, key plan and
  // printed set to 1; the long name is dropped.
  void SetDefaults();
  // A name of up to 8 bytes is copied whole; a longer one is cut to at most
  // 8 bytes on a character boundary and, with bKeepLong, kept whole as the
  // long name.  A null name counts as empty.
  void SetName(const char* name, bool bKeepLong);
  // Keeps the long name when it equals the given one; otherwise replaces it
  // by a copy of a non-empty name (none for null or empty).
  void SetLongName(const char* name);
  // The long name when there is one, else the 8-byte name.
  std::string GetName() const;
  // May update and not locked.
  bool IsModifiable() const;
  // Copies the 8-byte name and the long name into dst.
  void CopyNameTo(CDraftLayer* dst) const;
  void ClearName();
  void FreeLongName();
  // Image of the layer's row in the layer lists.
  int GetImageIndex(int base) const;
};

}  // namespace tv
