#pragma once
// The names and numbers the DXF writer gives own attributes: DXF colour
// numbers (the 22 candidate colours, else the nearest of the colour-index
// palette), line-type names (the
// first name of each "DXF_Line#%d" list) and layer names (the layer-name
// map, the layers' own names, or "_G-L_" and the own name).
#include <array>
#include <cstdint>
#include <string>

namespace tv {

class CDrawDoc;
struct DxfOptions;
class DxfGroupWriter;

inline constexpr int kDxfColorCandidates = 22;
// RGB (0x00BBGGRR) and DXF colour number of each candidate.
extern const std::array<std::uint32_t, kDxfColorCandidates> kDxfColorRgb;
extern const std::array<int, kDxfColorCandidates> kDxfColorNumber;

// The DXF colour of an RGB value: an exact match among the candidates
// (the first 8, or all 22 with sixteen) or the nearest of them.
int DxfColorOfRgb(std::uint32_t rgb, bool sixteen);
// The RGB (0x00BBGGRR) of AutoCAD colour index aci (1..255; 7 as white);
// 0 outside.
std::uint32_t DxfAciRgb(int aci);
// The colour index of the 255 whose RGB lies nearest (sum of squared
// component differences, the lower index on ties); 7 also stands for
// black.
int DxfNearestAci(std::uint32_t rgb);
// The DXF colour of own colour index `colorIndex` of `doc` (its colour as
// AttrDocColor gives it).  Where the reader turns some DXF number into this
// index, the number is one of those, so that a colour written and read
// again is the same colour: the number of an equal candidate colour (the
// first 8, or all 22 with sixteen) when it reads back so, else the nearest
// of those numbers.  Any other index takes the number of an equal
// candidate colour, else the nearest colour index of the whole palette, so
// that greys and the extended colours keep their look.  A free entry or an
// index outside the table gives 7.
int DxfColorOfIndex(const CDrawDoc& doc, int colorIndex, bool sixteen);
// DxfColorOfIndex of every index, computed once per write.
std::array<int, 256> DxfColorNumbers(const CDrawDoc& doc, bool sixteen);

// The DXF line-type names of own types 0..14: the text before the first
// comma of each list (the whole list without one); an empty name gives
// "CONTINUOUS".
std::array<std::string, 15> DxfLineTypeNames(const DxfOptions& options);
// Whether a line-type name is CONTINUOUS (any case).
bool DxfIsContinuous(const std::string& name);
// The LTYPE table: one entry per distinct name other than CONTINUOUS (two
// own types may share a name; the first one's pattern is written).
void DxfWriteLineTypeTable(DxfGroupWriter& g, const CDrawDoc& doc,
                           const std::array<std::string, 15>& names);
// The LAYER table: one entry per written layer whose name is not "0",
// colour 7 and CONTINUOUS.
void DxfWriteLayerTable(DxfGroupWriter& g, const std::array<std::string, 256>& names,
                        const std::array<bool, 256>& written);
// One STYLE entry: no fixed height, width factor 1, font txt.shx.
void DxfWriteStyleEntry(DxfGroupWriter& g, const std::string& name, int flags,
                        const char* bigFont);

// The DXF layer name of every own layer by "DXF_OutName".  Layers not
// written get "0"; so does a layer whose name is "0".  A name that an
// earlier written layer already has (DXF names compare without case) gets
// "_<index>" appended.  Bytes that DXF forbids in names (<>/\":;?*|=`)
// become '_'; an empty name becomes "%X-%X".
std::array<std::string, 256> DxfLayerNames(const CDrawDoc& doc, const DxfOptions& options,
                                           const std::array<bool, 256>& written);
// The name of one layer before the uniqueness rule (exposed for tests).
std::string DxfOwnLayerName(const CDrawDoc& doc, const DxfOptions& options, int layer);

}  // namespace tv
