#pragma once
// Jw_cad records (jww_records.h) into our drawing: the header into the
// document's paper, layer groups, layers, text formats and the import maps,
// then every record of the top-level list into our entities: lines, circles
// and arcs, ellipses, point markers and arrows, texts, solid fills; block
// references are expanded into plain entities through a placement
// transform that nests.
//
//   JwwFile file;
//   if (!ReadJww(path, JwwMode::Drawing, file).ok()) …
//   JwwConverter conv(doc, JwwMode::Drawing, settings, hooks);
//   conv.ApplyHeader(file);
//   conv.ConvertFile(file);
//
// Nothing here trusts the records: pen colours, widths, layers, text kinds
// and block numbers out of range are clamped or dropped, never used as
// indexes; block nesting has a depth limit and the expansion a cap on the
// entities it makes, so a block that reaches itself ends.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cad/formats/jww/jww_records.h"
#include "cad/model/fig_records.h"
#include "cad/model/org_records.h"
#include "common/geometry/geo.h"

namespace tv {
class CDrawDoc;
}

namespace tv::jww {

// The Jw_cad conversion settings ("JWC" "Addi", the rise positions, the
// base width of "Displays" "Wide_Base").
struct JwwConvertSettings {
  int auxLayer = -1;  // 0-15 within the record's layer group; -1 none
  int auxColor = 0;  // colour index of auxiliary lines
  int auxLineType = 0;  // line type of auxiliary lines
  bool risePositions = false;  // "立上げ位置を変換(&R)"
  std::array<int, 2> riseColor{1, 2};  // colour indexes of pen colours 5 and 6
  std::array<int, 2> riseMarker{0, 1};  // marker kinds of pen colours 5 and 6
  int riseLineType = 0;
  int baseWidth = 1;  // width index of the base width
  // Colour indexes of the pens 1-8 of a ".jws" part (the part's pen settings).
  std::array<int, 8> jwsPenColor{1, 2, 3, 4, 5, 6, 7, 8};
};

// The import maps: index = Jw_cad pen colour 0-10, SXF colour - 100 (0-256),
// SXF line type = pen style - 30 (0-32).
struct JwwMaps {
  std::array<int, 11> penColor{};
  std::array<int, 11> penWidth{};
  std::array<int, kJwSxfColors> sxfColor{};
  std::array<int, kJwSxfColors> sxfWidth{};
  std::array<int, kJwSxfLineTypes> sxfLineType{};
};

// The placement transform: a point is scaled, turned by angle (degrees)
// and moved by the offset.  uniform: |sx| and |sy| differ by less than 0.01.
struct JwwXform {
  double ox = 0, oy = 0;
  double angle = 0;
  double sx = 1, sy = 1;
  bool uniform = true;
  double cs = 1, sn = 0;
};

tagBPOINT JwwTransformPoint(const JwwXform& t, double x, double y);
// The transform of a block reference inside t: its position (x, y) through
// t, angles added, scales multiplied.
JwwXform JwwNestXform(const JwwXform& t, double x, double y, double sx, double sy,
                      double angleDegrees);

// Own line type of a Jw_cad pen style; -1 when the record is skipped.
// bAux: the drawing reader's rule for style 9 (8 with an auxiliary layer,
// else skipped) and 10 (skipped); without it both give 10.
int JwLineType(int penStyle, bool bAux, bool hasAuxLayer, const JwwMaps& maps);

// Marker kind of a point code c <= 0 (codes below -7 give the dot).
int JwMarkerKind(int code);

// The text kind word split: font index (k mod 10000), italic, weight.
struct JwTextStyle {
  int font = 0;
  bool italic = false;
  int weight = 400;
};
JwTextStyle JwTextStyleOf(std::uint32_t kind);

// A "^@BM" text: the path and the numbers after it.
struct JwImageText {
  std::string path;  // as written (CP932)
  double width = 0, height = 0;
  double cropX = 0, cropY = 0;
  double scale = 1, rotation = 0;
  int numbers = 0;  // how many numbers were read
};
// False when the text is no image text or gives nothing to place (no
// ".bmp" path, no number, a rotation).
bool ParseJwImageText(const std::string& text, JwImageText* out);
// The region of an imageW x imageH picture that the crop keeps: its left
// column, its lowest row counted from the picture's bottom edge, width and
// height, all within the picture; valid false when nothing (or no sound
// region) remains.
struct JwImageCrop {
  int left = 0, bottom = 0, width = 0, height = 0;
  bool valid = false;
};
JwImageCrop JwImageCropRegion(int imageW, int imageH, const JwImageText& t);
// The path a "^@BM" text names: "%temp%" is the extraction folder (empty
// path when there is none), any other relative path is taken from the
// drawing's folder.
std::filesystem::path JwImagePath(const std::string& written, const std::filesystem::path& temp,
                                  const std::filesystem::path& drawingFolder);

// An arrow of a point code above 0 (the 52-byte item of the part work).
struct JwwArrowItem {
  tagFIGHEAD head;
  tagBPOINT pos{};
  double angle = 0;  // degrees
  double scale = 1;
  std::int32_t code = 0;
};

// An image a "^@BM" text places: the file and the rectangle from the
// transformed start point.
struct JwwImagePlacement {
  std::filesystem::path file;
  JwImageText text;
  tagBPOINT origin{};
  tagFIGHEADS head;
};

// What the conversion asks of the layers above it.  Each may be empty.
struct JwwConvertHooks {
  // Drawing mode: the lines of the arrow of a point code above 0 (the
  // annotation's arrow helper).  Empty: the arrow is left out.  False
  // stops the conversion (an append failed).
  std::function<bool(CDrawDoc&, const JwwArrowItem&)> addArrowLines;
  // Part mode: the arrow item for the part work.  Empty: left out.
  std::function<bool(const JwwArrowItem&)> addArrowItem;
  // A "^@BM" image (the program's: PlaceJwImageItem of jww_image.h).
  // Empty: left out.  False stops the conversion (an item could not be
  // stored).
  std::function<bool(CDrawDoc&, const JwwImagePlacement&)> placeImage;
};

struct JwwConvertLimits {
  // Block references inside block definitions: as deep as the reader
  // accepts (it refuses definitions that contain themselves), so that a
  // drawing that opens is never cut for its nesting.
  int maxBlockDepth = 1000;
  std::size_t maxEntities = 4'000'000;  // records converted, blocks expanded included
};

struct JwwConvertStats {
  std::size_t records = 0;  // records visited
  std::size_t skipped = 0;  // records dropped by the rules
  bool depthCut = false;  // a block nested deeper than the limit was left out
  bool capped = false;  // the entity cap ended the expansion
};

class JwwConverter {
 public:
  JwwConverter(CDrawDoc& doc, JwwMode mode, const JwwConvertSettings& settings,
               JwwConvertHooks hooks = {}, JwwConvertLimits limits = {});

  // Drawing mode: the header into the document (summary, paper, layer
  // groups and layers, current layer and scale, pens, SXF tables, text
  // kinds); part mode: the pen maps of a part.  Both set the maps.
  void ApplyHeader(const JwwFile& file);
  // The default SXF maps.
  void SetDefaultMaps();
  // Converts the top-level list with the start transform (paper centre for
  // drawings, minus the reference point for parts).  1, or 0 when an
  // entity could not be stored.
  int ConvertFile(const JwwFile& file);
  // Converts one list with a transform; blocks are looked up in `blocks`.
  int ConvertList(const JwList& list, const std::vector<JwBlockDef>& blocks, const JwwXform& t,
                  int depth = 0);

  // ---- attributes ----
  // Lines, arcs, dimension lines: false to skip the record.
  bool LineAttrs(const JwCommon& c, tagFIGHEAD* out);
  // Points, texts, solids (layer and colour): false to skip.
  bool MarkAttrs(const JwCommon& c, tagFIGHEADS* out);
  // The document width index of a width in millimetres (slots 11-16 take
  // new widths).
  int WidthIndex(double mm);

  // ---- records ----
  int ConvertLine(const JwLine& r, const JwwXform& t);
  int ConvertArc(const JwArc& r, const JwwXform& t);
  int ConvertPoint(const JwPoint& r, const JwwXform& t);
  int ConvertText(const JwText& r, const JwwXform& t);
  int ConvertSolid(const JwSolid& r, const JwwXform& t);
  int ConvertDim(const JwDim& r, const JwwXform& t);

  // The maps may change through the reference: the attributes kept for the
  // next line are forgotten.
  JwwMaps& Maps() {
    m_lineAttrs.valid = false;
    return m_maps;
  }
  const JwwConvertStats& Stats() const { return m_stats; }
  // The formats the header's ten text kinds became (-1: none).
  const std::array<int, kJwTextKinds>& KindFormats() const { return m_kindFormat; }
  // The extraction folder and the drawing's folder for "^@BM" texts.
  std::filesystem::path tempFolder;
  std::filesystem::path drawingFolder;

 private:
  int LayerOf(const JwCommon& c) const;
  int PenColour(int c) const;
  int PenWidth(int c) const;
  bool AuxAttrs(const JwCommon& c, tagFIGHEADS* out);
  bool MakeLineAttrs(const JwCommon& c, tagFIGHEAD* out);
  int TextFormatFor(const tagTEXTFORMAT& wanted);
  bool AppendCircleLike(const tagFIGHEAD& head, tagBCIRC circ, const JwwXform& t);
  int FillArcSolid(const JwSolid& r, const tagFIGHEAD& head, const JwwXform& t);
  void ReserveStores(const JwList& list);
  bool Count();

  CDrawDoc& m_doc;
  JwwMode m_mode;
  JwwConvertSettings m_set;
  JwwConvertHooks m_hooks;
  JwwConvertLimits m_limits;
  JwwMaps m_maps;
  JwwConvertStats m_stats;
  std::uint32_t m_version = 700;
  std::array<int, kJwTextKinds> m_kindFormat{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::array<bool, kJwTextKinds> m_kindStyled{};
  // The attributes LineAttrs gave last and what they were made of: records
  // in a row mostly share their pen and layer.  Forgotten where the maps
  // change and at the start of each list.
  struct LineAttrsMemo {
    bool valid = false;
    std::uint8_t penStyle = 0;
    std::uint16_t penColor = 0, penWidth = 0, layer = 0;
    int subfig = 0;
    bool ok = false;
    tagFIGHEAD head{};
  };
  LineAttrsMemo m_lineAttrs;
};

}  // namespace tv::jww
