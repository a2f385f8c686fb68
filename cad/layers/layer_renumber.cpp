/*
 * Moves layers to new numbers and keeps entities, layer records and names together. Sorting,
 * arranging by name prefix, placing by "_G-L_" names and the two exchanges each plan a LayerMap
 * first and then hand it to RenumberLayers, which rewrites the numbers. A plan that covers only
 * part of the layers is completed to a permutation before that, so that layers in the way are not
 * merged with the arrivals. Data indexed by old number must be used before RenumberLayers runs,
 * and data indexed by new number after it.
 */
#include "cad/layers/layer_renumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/sxf_image.h"
#include "cad/res/res.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

constexpr unsigned kMsgTooManyGroups = 875;
constexpr std::string_view kResponsibleBodies = "SDCM";
// Both "S-BMK" and the placing prefix "_G-L_" are five bytes long, so the two name checks share
// this length.
constexpr std::size_t kPrefixLength = 5;

bool IsResponsibleBody(char c) { return kResponsibleBodies.find(c) != std::string_view::npos; }

// The length is bounded by the field, so a name that fills it without a terminating zero is still
// read correctly.
std::string GroupName(const tagLAYERGROUP& g) {
  return std::string(g.name, strnlen(g.name, LAYERGROUP_NAME_MAX));
}

// The field is zeroed first so that no bytes of a longer old name remain behind the new one.
void SetGroupName(tagLAYERGROUP& g, std::string_view name) {
  std::memset(g.name, 0, sizeof g.name);
  cw::MbCopyToField(g.name, LAYERGROUP_NAME_MAX + 1, name);
}

std::string ShortName(const CDraftLayer& layer) {
  return std::string(layer.name, strnlen(layer.name, LAYER_NAME_SIZE));
}

void SetShortName(CDraftLayer& layer, std::string_view name) {
  std::memset(layer.name, 0, sizeof layer.name);
  cw::MbCopyToField(layer.name, LAYER_NAME_SIZE, name);
}

// The next character's code and length (a double-byte character whole).
unsigned CharCode(std::string_view s, std::size_t i, std::size_t* len) {
  *len = cw::MbCharLength(s, i);
  // A length of at least one keeps the loop of CompareLayerNames advancing.
  if (*len < 1) *len = 1;
  // A lead byte at the very end of the string counts as a single byte, because its second byte
  // would lie outside.
  if (*len == 2 && i + 1 < s.size())
    return (static_cast<unsigned char>(s[i]) << 8) | static_cast<unsigned char>(s[i + 1]);
  return static_cast<unsigned char>(s[i]);
}

// Makes a map a permutation: the layers that a moved layer lands on but
// that do not move themselves go, in ascending order, to the places the
// moved layers leave free.
void CompleteToPermutation(LayerMap& map) {
  // The targets must be distinct and below kLayerCount; then as many layers are displaced as
  // places are vacated. With only 0 -> 5 in the map, 5 is displaced and 0 is vacated, so 5 -> 0 is
  // added and the two layers change places.
  std::array<bool, kLayerCount> isSource{}, isTarget{};
  for (int i = 0; i < kLayerCount; ++i) {
    if (map[i] < 0) continue;
    isSource[i] = true;
    isTarget[map[i]] = true;
  }
  std::vector<int> displaced, vacated;
  for (int i = 0; i < kLayerCount; ++i) {
    if (isTarget[i] && !isSource[i]) displaced.push_back(i);
    if (isSource[i] && !isTarget[i]) vacated.push_back(i);
  }
  for (std::size_t k = 0; k < displaced.size() && k < vacated.size(); ++k)
    map[displaced[k]] = vacated[k];
}

// Each record is looked up once by its old number, so with 3 -> 4 and 4 -> 3 in the map nothing is
// moved twice. The state is not tested here: records with a negative state are renumbered as well.
template <class Store>
void MapStore(Store& store, const LayerMap& map) {
  for (int i = 0; i < store.Size(); ++i) {
    std::uint8_t& layer = store[i].head.layer;
    if (map[layer] >= 0) layer = static_cast<std::uint8_t>(map[layer]);
  }
}

}  // namespace

LayerMap NoLayerMoves() {
  LayerMap m;
  m.fill(-1);
  return m;
}

// The map may send several layers to one number; their entities then share that layer. Callers
// that must keep layers apart have to pass a permutation.
void RenumberLayers(CDrawDoc& doc, const LayerMap& map) {
  auto mapped = [&map](int layer) {
    return layer >= 0 && layer < kLayerCount && map[layer] >= 0 && map[layer] < kLayerCount;
  };
  for (int i = 0; i < doc.m_Subfigs.Size(); ++i) {
    tagSUBFIG& s = doc.m_Subfigs[i];
    if (s.state >= 0 && mapped(s.layer)) s.layer = map[s.layer];
  }
  if (SxfImageIsLive(&doc.m_SxfImage) && mapped(doc.m_SxfImage.head.layer))
    doc.m_SxfImage.head.layer = static_cast<std::uint8_t>(map[doc.m_SxfImage.head.layer]);
  // MapStore tests only for negative entries, so a number past the last layer is turned into
  // "stays" here instead of being cut down to a byte.
  LayerMap safe = map;
  for (int& v : safe)
    if (v >= kLayerCount) v = -1;
  MapStore(doc.m_Lines, safe);
  MapStore(doc.m_Polylines, safe);
  MapStore(doc.m_Circles, safe);
  MapStore(doc.m_Ellipses, safe);
  MapStore(doc.m_Marks, safe);
  MapStore(doc.m_Texts, safe);
  MapStore(doc.m_Dims, safe);
  MapStore(doc.m_AngDims, safe);
  MapStore(doc.m_Leaders, safe);
  MapStore(doc.m_Balloons, safe);
  MapStore(doc.m_Hatches, safe);
  MapStore(doc.m_Curves, safe);

  // The moving records are copied aside because a target can itself be a source: writing 3 over 4
  // directly would lose the record that 4 still has to deliver to 3.
  std::vector<std::pair<int, CDraftLayer>> aside;
  for (int i = 0; i < kLayerCount; ++i)
    if (mapped(i)) aside.emplace_back(i, doc.m_Layers[i]);
  // Highest old number first, so that the lowest lands last and wins.
  for (auto it = aside.rbegin(); it != aside.rend(); ++it)
    doc.m_Layers[map[it->first]] = it->second;
  // The exchange names a read gave the layers go with them the same way.
  std::vector<std::string>& read = doc.m_File.importLayerNames;
  if (!read.empty()) {
    // A shorter list is filled up to all layer numbers before it is indexed by them; an empty list
    // stays empty.
    read.resize(kLayerCount);
    const std::vector<std::string> before = read;
    for (int i = kLayerCount - 1; i >= 0; --i)
      if (mapped(i)) read[static_cast<std::size_t>(map[i])] = before[static_cast<std::size_t>(i)];
  }
  doc.NoteFigChange();
  doc.SetModifiedFlag();
}

std::string LayerSortName(const CDraftLayer& layer) { return layer.GetName(); }

// When one name is the beginning of the other, the shorter one sorts first: "D-STR" comes before
// "D-STR-A".
int CompareLayerNames(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    std::size_t la = 1, lb = 1;
    const unsigned ca = CharCode(a, i, &la), cb = CharCode(b, j, &lb);
    if (ca != cb) return ca < cb ? -1 : 1;
    i += la;
    j += lb;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// An insertion sort over the range: a named layer goes before the first strictly greater or
// unnamed one, which keeps equal names in order. Layers 16 to 18 named "B", "" and "A" give the
// order 18, 16, 17 and so the moves 18 -> 16, 16 -> 17 and 17 -> 18. The moves stay within the
// range and form a permutation, so nothing needs completing.
void LayerSortByName(CDrawDoc& doc, int first, int count) {
  first = std::clamp(first, 0, kLayerCount);
  // The count is cut at the last layer: first 250 with count 16 sorts the six layers 250 to 255.
  count = std::clamp(count, 0, kLayerCount - first);
  if (count < 2) return;
  std::vector<int> order;
  std::vector<std::string> names;
  for (int k = 0; k < count; ++k) {
    const int layer = first + k;
    std::string name = LayerSortName(doc.m_Layers[layer]);
    std::size_t pos = order.size();
    if (!name.empty()) {
      for (std::size_t p = 0; p < order.size(); ++p) {
        if (names[p].empty() || CompareLayerNames(names[p], name) > 0) {
          pos = p;
          break;
        }
      }
    }
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(pos), layer);
    names.insert(names.begin() + static_cast<std::ptrdiff_t>(pos), std::move(name));
  }
  LayerMap map = NoLayerMoves();
  bool moves = false;
  for (int k = 0; k < count; ++k) {
    // Layers already in place keep -1, and an already sorted range leaves the document unmodified.
    if (order[k] == first + k) continue;
    map[order[k]] = first + k;
    moves = true;
  }
  if (moves) RenumberLayers(doc, map);
}

bool IsStandardLayerName(std::string_view name) {
  if (name.size() < kPrefixLength) return false;
  if (!IsResponsibleBody(name[0]) || name[1] != '-') return false;
  return name.size() == kPrefixLength || name[kPrefixLength] == '-';
}

// Unnamed layers are passed over, so a document without layer names yields true.
bool AllLayerNamesAreStandard(const CDrawDoc& doc) {
  for (const CDraftLayer& layer : doc.m_Layers) {
    const std::string name = LayerSortName(layer);
    if (!name.empty() && !IsStandardLayerName(name)) return false;
  }
  return true;
}

// The first loop only reads the document and plans the groups, so the refusal inside it leaves
// everything as it was. The names, the renumbering and the group records are written after the
// plan is complete.
bool ArrangeLayersByStandardNames(CDrawDoc& doc, std::string* log) {
  struct Names {
    std::string shortName, fullName;
    bool hadFull = false;
    bool hasDetail = false;  // text after "-" as the sixth character
  };
  struct Group {
    std::string prefix;
    std::vector<int> members;
  };
  // Layers behind the first unnamed one are not grouped, even when named; they move only if a
  // grouped layer needs their place.
  int n = 0;
  while (n < kLayerCount && !LayerSortName(doc.m_Layers[n]).empty()) ++n;
  std::vector<Names> names(static_cast<std::size_t>(n));
  std::vector<Group> groups;
  for (int k = 0; k < n; ++k) {
    const CDraftLayer& layer = doc.m_Layers[k];
    Names& nm = names[static_cast<std::size_t>(k)];
    nm.hadFull = layer.longName.has_value() && !layer.longName.empty();
    nm.shortName = ShortName(layer);
    nm.fullName = nm.hadFull ? layer.longName.str() : nm.shortName;
    if (!nm.hadFull) nm.shortName.clear();
    // "D-STR-A" splits into the prefix "D-STR" and the short name "A", while the full name keeps
    // all of it. "D-STR-" has nothing after the hyphen and counts as a bare prefix.
    nm.hasDetail = nm.fullName.size() > kPrefixLength + 1 && nm.fullName[kPrefixLength] == '-';
    if (nm.hasDetail)
      nm.shortName = cw::MbTruncate(std::string_view(nm.fullName).substr(kPrefixLength + 1),
                                    LAYER_NAME_MAX);
    const std::string prefix = cw::MbTruncate(nm.fullName, kPrefixLength);
    std::ptrdiff_t target = -1, last = -1;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      if (groups[g].prefix != prefix) continue;
      last = static_cast<std::ptrdiff_t>(g);
      // The search ends with the first group of this prefix that has room, and with the last group
      // of the prefix as the place to continue after.
      if (target < 0 && groups[g].members.size() < 16) target = last;
    }
    if (target < 0) {
      if (groups.size() >= static_cast<std::size_t>(DOC_LAYER_GROUPS)) {
        if (log) *log += StrAppendNewline(res::StringCp932(kMsgTooManyGroups));
        return false;
      }
      // The seventeenth layer of a prefix opens a second group directly behind the first. Later
      // groups shift by one, which does no harm because layer numbers are derived from the group
      // positions only after this loop.
      target = last < 0 ? static_cast<std::ptrdiff_t>(groups.size()) : last + 1;
      groups.insert(groups.begin() + target, Group{prefix, {}});
    }
    std::vector<int>& members = groups[static_cast<std::size_t>(target)].members;
    // The layer of the bare prefix leads its group; the detailed ones
    // follow in their old order.
    if (nm.hasDetail) members.push_back(k);
    else members.insert(members.begin(), k);
  }
  if (groups.empty()) return true;

  // The names are written while the records still stand at their old numbers; RenumberLayers then
  // carries them along.
  for (int k = 0; k < n; ++k) {
    CDraftLayer& layer = doc.m_Layers[k];
    const Names& nm = names[static_cast<std::size_t>(k)];
    SetShortName(layer, nm.shortName);
    layer.SetLongName(nm.fullName.c_str());
  }
  // The position in the plan gives the number: the third member of group 1 goes to 1 * 16 + 2 =
  // 18.
  LayerMap map = NoLayerMoves();
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (std::size_t k = 0; k < groups[g].members.size(); ++k)
      map[groups[g].members[k]] = static_cast<int>(g * 16 + k);
  CompleteToPermutation(map);
  RenumberLayers(doc, map);
  // From here on the layers are addressed by their new numbers, so this loop has to follow the
  // renumbering.
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (std::size_t k = groups[g].members.size(); k < 16; ++k) {
      CDraftLayer& layer = doc.m_Layers[g * 16 + k];
      // A named layer that had to make room keeps its record.
      if (LayerSortName(layer).empty()) layer.SetDefaults();
    }
    SetGroupName(doc.m_LayerGroups[g], groups[g].prefix);
  }
  return true;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string StrAppendNewline(std::string_view text) {
  std::string out(text);
  out += '\n';
  return out;
}

bool LayerIsPlacedName(std::string_view name) {
  return name.size() >= kPrefixLength && name[0] == '_' && HexDigitValue(name[1]) >= 0 &&
         name[2] == '-' && HexDigitValue(name[3]) >= 0 && name[4] == '_';
}

// The first loop only collects the moves, so each refusal comes before any change to the document.
bool PlaceLayersByNamePrefix(CDrawDoc& doc) {
  LayerMap map = NoLayerMoves();
  std::array<std::string, kLayerCount> kept;
  std::array<bool, kLayerCount> placed{};
  int named = 0;
  for (int i = 0; i < kLayerCount; ++i) {
    const std::string name = LayerSortName(doc.m_Layers[i]);
    if (name.empty()) continue;
    ++named;
    if (!LayerIsPlacedName(name)) return false;
    // "_1-A_Wall" goes to 1 * 16 + 10 = 26.
    const int target = HexDigitValue(name[1]) * 16 + HexDigitValue(name[3]);
    if (placed[target]) return false;
    placed[target] = true;
    map[i] = target;
    // The remaining name is stored under the new number because it is applied after the layers
    // have moved.
    kept[target] = name.substr(kPrefixLength);
  }
  if (named == 0) return false;
  CompleteToPermutation(map);
  RenumberLayers(doc, map);
  for (int i = 0; i < kLayerCount; ++i) {
    CDraftLayer& layer = doc.m_Layers[i];
    layer.shown = 1;
    layer.ClearName();
    if (placed[i]) layer.SetName(kept[i].c_str(), true);
  }
  return true;
}

// The group records are swapped here since RenumberLayers does not touch them. A group's write
// layer is a position within the group, so it still fits after the layers have followed.
void ExchangeLayerGroups(CDrawDoc& doc, int a, int b) {
  if (a == b || a < 0 || b < 0 || a >= DOC_LAYER_GROUPS || b >= DOC_LAYER_GROUPS) return;
  std::swap(doc.m_LayerGroups[a], doc.m_LayerGroups[b]);
  LayerMap map = NoLayerMoves();
  for (int k = 0; k < 16; ++k) {
    map[a * 16 + k] = b * 16 + k;
    map[b * 16 + k] = a * 16 + k;
  }
  RenumberLayers(doc, map);
}

void ExchangeLayers(CDrawDoc& doc, int a, int b) {
  if (a == b || a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
  LayerMap map = NoLayerMoves();
  map[a] = b;
  map[b] = a;
  RenumberLayers(doc, map);
}

// Group "D-STR" and short name "A" give the full name "D-STR-A", replacing a full name the layer
// already had. Short names stay as they are.
void SetLongNamesFromGroupNames(CDrawDoc& doc) {
  for (int g = 0; g < DOC_LAYER_GROUPS; ++g) {
    const std::string group = GroupName(doc.m_LayerGroups[g]);
    if (group.empty()) continue;
    for (int k = 0; k < 16; ++k) {
      CDraftLayer& layer = doc.m_Layers[g * 16 + k];
      const std::string shortName = ShortName(layer);
      if (!shortName.empty()) layer.SetLongName((group + "-" + shortName).c_str());
      else if (k == 0 && LayerSortName(layer).empty()) layer.SetLongName(group.c_str());
    }
  }
  doc.SetModifiedFlag();
}

// Sorting moves layers across groups but leaves the group records in place, so a layer takes on
// the scale and name of the group it lands in. These conditions make that change nothing.
bool CanSortAllLayers(const CDrawDoc& doc) {
  const double scale0 = doc.m_LayerGroups[0].scale;
  for (const tagLAYERGROUP& g : doc.m_LayerGroups)
    if (g.name[0] != 0 || std::fabs(g.scale - scale0) > 0.001) return false;
  return true;
}

char FirstResponsibleBody(const CDrawDoc& doc) {
  for (const CDraftLayer& layer : doc.m_Layers) {
    const std::string name = LayerSortName(layer);
    // Only the first byte is tested, without asking for a hyphen: a name such as "Site" yields
    // 'S'.
    if (!name.empty() && IsResponsibleBody(name[0])) return name[0];
  }
  return 0;
}

// One byte is overwritten in place, so lengths and field limits do not matter: with 'D', "S-BMK"
// becomes "D-BMK". Any other letter than those of "SDCM" is ignored.
void ReplaceResponsibleBody(CDrawDoc& doc, char letter) {
  if (!IsResponsibleBody(letter)) return;
  auto fix = [letter](char* s, std::size_t len) {
    if (len > 1 && s[1] == '-' && IsResponsibleBody(s[0])) s[0] = letter;
  };
  for (tagLAYERGROUP& g : doc.m_LayerGroups) fix(g.name, strnlen(g.name, LAYERGROUP_NAME_MAX));
  for (CDraftLayer& layer : doc.m_Layers) {
    fix(layer.name, strnlen(layer.name, LAYER_NAME_SIZE));
    if (layer.longName) {
      // The full name is edited in a copy and assigned back, whereas the short name is changed
      // directly in its field.
      std::string name = layer.longName.str();
      fix(name.data(), name.size());
      layer.longName = name;
    }
  }
  doc.SetModifiedFlag();
}

}  // namespace tv
