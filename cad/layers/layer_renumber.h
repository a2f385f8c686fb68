#pragma once
// Layer numbers and layer names as a whole: renumbering every entity,
// partial drawing and layer record by a map, sorting layers by name,
// arranging layers into groups by the civil-engineering drafting standard's
// names ("S-BMK", "D-STR-A"), placing layers named "_G-L_name" at group G,
// layer L, and the name edits of the drawing-layer-name dialog.
//
// Renumbering changes layer numbers in place; the undo log keeps working
// (it restores states, not layer numbers), but the renumbering itself is
// not a step of it.
#include <array>
#include <string>
#include <string_view>

namespace tv {

class CDrawDoc;
class CDraftLayer;

inline constexpr int kLayerCount = 256;
// map[old] = new layer number, -1: the layer stays where it is.
using LayerMap = std::array<int, kLayerCount>;
LayerMap NoLayerMoves();

// Applies a map: partial drawings bound to a mapped layer, the raster
// image and every entity of the twelve stores take the new number; the
// mapped layer records are stored at their new numbers (when two land on
// the same number the lower old number wins); unmapped records stay.
void RenumberLayers(CDrawDoc& doc, const LayerMap& map);

// A layer's name for sorting and checking: the full name, else the short one.
std::string LayerSortName(const CDraftLayer& layer);
// Compares CP932 names character by character by character code (a
// double-byte character counts as one code); <0, 0, >0.
int CompareLayerNames(std::string_view a, std::string_view b);

// Sorts count layers from first by name, equal names in their old order,
// unnamed layers last in their old order, and renumbers them.
void LayerSortByName(CDrawDoc& doc, int first, int count);

// "S-BMK", "D-STR-A": at least 5 bytes, one of "SDCM" first, "-" second
// and, when longer than 5, "-" sixth.
bool IsStandardLayerName(std::string_view name);
// Every non-empty layer name is a standard name.
bool AllLayerNamesAreStandard(const CDrawDoc& doc);
// The layers from 0 up to the first unnamed one, grouped by the first five
// characters of their names (at most 16 layers a group, a full group
// continued by a new group of the same prefix right after it); each group
// is named by its prefix and its unused layers reset.  When more than 16
// groups would be needed nothing changes, message 875 and a newline go to
// *log (when given) and false is returned.
bool ArrangeLayersByStandardNames(CDrawDoc& doc, std::string* log);

// 0-15 for 0-9, a-f, A-F; -1 otherwise.
int HexDigitValue(char c);
std::string StrAppendNewline(std::string_view text);
// "_G-L_" followed by anything, G and L hexadecimal digits.
bool LayerIsPlacedName(std::string_view name);
// When every named layer has a placed name: each goes to G * 16 + L with
// the rest of its name, every layer is shown, the others lose their names.
// Layers that were in the way move to the places left free, so entities
// never share a layer they did not share before.  Two names for one place,
// or any named layer without a placed name: nothing changes, false.
bool PlaceLayersByNamePrefix(CDrawDoc& doc);

// ---- the edits of the drawing-layer-name dialog ------------------------------------------

// Exchanges two groups' records (flags, write layer, scale, name) and
// their 16 layers with all entities.
void ExchangeLayerGroups(CDrawDoc& doc, int a, int b);
// Exchanges two layers with their entities.
void ExchangeLayers(CDrawDoc& doc, int a, int b);
// Every layer with a short name in a named group gets the full name
// "group-short"; the group's layer 0, when unnamed, gets the group name.
void SetLongNamesFromGroupNames(CDrawDoc& doc);
// "すべてのレイヤを並び替え" is offered: no group has a name and every
// group's scale equals group 0's within 0.001.
bool CanSortAllLayers(const CDrawDoc& doc);
// The letter of "SDCM" the first layer name (in layer order) starts with;
// 0 when none does.
char FirstResponsibleBody(const CDrawDoc& doc);
// letter replaces the first character of every group name, short name and
// full name longer than one byte with "-" second and a letter of "SDCM"
// first.
void ReplaceResponsibleBody(CDrawDoc& doc, char letter);

}  // namespace tv
