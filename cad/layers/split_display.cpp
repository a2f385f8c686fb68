/*
 * Arithmetic and lookups that tie view pixels, the 16 tiles and the document's items together and
 * give each tile its label, name and colour. The functions keep no state of their own; they work
 * from the view, picks and document passed in. A click goes from pixel to tile to item, and
 * redrawing an item goes back from item to tile to rectangle. Tile-to-item conversion does not
 * check the store's size, so a partial-drawing index needs SplitSubfigLive before it is used.
 */
#include "cad/layers/split_display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cad/model/draw_doc.h"
#include "cad/model/record_ops.h"
#include "platform/mbcs.h"

namespace tv {

int SplitTileAt(int x, int y, int width, int height) {
  // Below 4 pixels a quarter is no pixel at all: nothing is hit.
  if (width < 4 || height < 4 || x < 0 || y < 0) return -1;
  const int col = x / (width / 4), row = y / (height / 4);
  // The division can leave up to 3 pixels over: at width 103 a tile is 25 wide, so x = 101 gives
  // column 4 and hits nothing.
  if (col > 3 || row > 3) return -1;
  return col + 4 * row;
}

DevRect SplitTileRect(int tile, int width, int height) {
  const int w = width / 4, h = height / 4;
  const int left = (tile % 4) * w, top = (tile / 4) * h;
  return {left, top, left + w, top + h};
}

int SplitItemCount(const CDrawDoc& doc, int mode) {
  switch (mode) {
    case SPLIT_LAYERS:
      return DOC_LAYERS;
    case SPLIT_LAYER_GROUPS:
      return DOC_LAYER_GROUPS;
    case SPLIT_PARTIAL:
      return doc.m_Subfigs.Count();
    default:
      return 0;
  }
}

int SplitItemOfTile(const SplitView& v, int tile) {
  if (tile < 0 || tile >= kSplitTiles) return -1;
  // All 16 groups fit on one page, so first (which may be -1 here) must not be added.
  return v.mode == SPLIT_LAYER_GROUPS ? tile : v.first + tile;
}

int SplitTileOfItem(const SplitView& v, int item) {
  const int pos = v.mode == SPLIT_LAYER_GROUPS ? item : item - v.first;
  return pos >= 0 && pos < kSplitTiles ? pos : -1;
}

bool CanPageSplitDisplay(const CDrawDoc& doc, const SplitView& v) {
  const int count = v.mode == SPLIT_LAYERS ? DOC_LAYERS : doc.m_Subfigs.Count();
  // With 40 partial drawings the limit is 24: pages at 0 and 16 have a successor, 32 has none.
  // Fewer than 16 make the limit negative, so paging is refused.
  return v.first >= 0 && v.first < count - kSplitTiles;
}

int NextSplitPage(const CDrawDoc& doc, const SplitView& v, bool forward) {
  if (v.mode == SPLIT_LAYER_GROUPS) return v.first;
  if (forward) return CanPageSplitDisplay(doc, v) ? v.first + kSplitTiles : v.first;
  return v.first >= 1 ? std::max(0, v.first - kSplitTiles) : v.first;
}

bool SplitSubfigLive(const CDrawDoc& doc, int index) {
  if (index < 0 || index >= doc.m_Subfigs.Count()) return false;
  return doc.m_Subfigs[index].state >= 0;
}

std::string SplitTileLabel(const SplitView& v, int tile) {
  char text[32];
  switch (v.mode) {
    case SPLIT_LAYERS:
      // Page first 32, tile 10 gives " 2-A "; this matches the layer number only while first is a
      // multiple of 16.
      std::snprintf(text, sizeof text, " %X-%X ", (v.first / 16) & 0xF, tile & 0xF);
      break;
    case SPLIT_LAYER_GROUPS:
      std::snprintf(text, sizeof text, " %X ", tile & 0xF);
      break;
    case SPLIT_PARTIAL:
      std::snprintf(text, sizeof text, " %2d ", v.first + tile);
      break;
    default:
      return {};
  }
  return text;
}

std::string SplitItemName(const CDrawDoc& doc, int mode, int item) {
  switch (mode) {
    case SPLIT_LAYERS:
      if (item < 0 || item >= DOC_LAYERS) return {};
      // The length is bounded because a name may fill its field without a terminating zero.
      return std::string(doc.m_Layers[item].name,
                         strnlen(doc.m_Layers[item].name, LAYER_NAME_SIZE));
    case SPLIT_LAYER_GROUPS:
      if (item < 0 || item >= DOC_LAYER_GROUPS) return {};
      return std::string(doc.m_LayerGroups[item].name,
                         strnlen(doc.m_LayerGroups[item].name, LAYERGROUP_NAME_SIZE));
    case SPLIT_PARTIAL:
      if (!SplitSubfigLive(doc, item)) return {};
      return SubfigDisplayName(item, &doc.m_Subfigs[item]);
    default:
      return {};
  }
}

int SplitNameOffset(int mode) {
  switch (mode) {
    case SPLIT_LAYERS:
      return 40;
    case SPLIT_LAYER_GROUPS:
      return 26;
    default:
      return 34;
  }
}

std::string SplitFitName(const std::string& name, int pixels, int charWidth) {
  if (charWidth <= 0) charWidth = 1;
  const long fits = pixels > 0 ? pixels / charWidth : 0;
  if (static_cast<long>(name.size()) <= fits) return name;
  // Room for the name's head and "...".
  const long head = fits - 3;
  if (head <= 0) return fits >= 3 ? std::string("...") : std::string();
  std::size_t end = 0;
  while (end < name.size()) {
    const std::size_t len = cw::MbCharLength(name, end);
    // With 9 bytes of room, four double-byte characters take 8 and a fifth would reach 10, so the
    // cut falls at 8.
    if (static_cast<long>(end + len) > head) break;
    end += len;
  }
  return name.substr(0, end) + "...";
}

FigColor SplitLabelColour(const CDrawDoc& doc, const SplitView& v, const SplitPicks& picks,
                          int item, const SplitColours& colours) {
  // The step decides whether a pick counts, so an item number left over from an earlier step
  // colours nothing.
  const bool isSource = picks.step >= 2 && item == picks.source;
  const bool isDest = picks.step == 3 && item == picks.dest;
  if (isSource || isDest) return colours.hit;
  if (v.mode == SPLIT_LAYERS && item >= 0 && item < DOC_LAYERS &&
      !doc.m_Layers[item].IsModifiable())
    return 0x808080;
  return colours.Inverse();
}

}  // namespace tv
