#pragma once
// The split display's model: the 4 x 4 tiles that show one layer, one
// layer group or one partial drawing each, which item a tile shows on the
// current page, the tile of an item, paging by 16, the tile rectangles,
// the labels and names drawn on the tiles and their colours.  No drawing
// and no toolkit here (split_draw.h draws, split_commands.h runs the
// commands); the view's click goes through SplitDisplayCell
// (cad/engine/mouse_input.h), which SplitTileAt answers the same way.
#include <string>

#include "cad/engine/device.h"
#include "cad/engine/view_nav.h"

namespace tv {

class CDrawDoc;

inline constexpr int kSplitTiles = SPLIT_TILES_PER_PAGE;  // 16, four by four

// Which step of the split commands a tile's item takes part in.
struct SplitPicks {
  int step = 1;  // 1 nothing picked, 2 source picked, 3 source and destination
  int source = -1;  // item (layer number, group or partial-drawing index)
  int dest = -1;
};

// One split display: its mode (SPLIT_NONE … SPLIT_PARTIAL) and the first
// item of the page (a layer number in the layer split, the first
// partial-drawing index of the page in the partial-drawing split; -1 and
// unused in the group split).
struct SplitView {
  int mode = SPLIT_NONE;
  int first = 0;
};

// The tile under a client point of a view of width x height pixels: column
// x / (width / 4), row y / (height / 4); -1 outside the 4 x 4 grid, and -1
// for every point when the view is narrower or lower than 4 pixels (a
// quarter of it would be no pixel at all).
int SplitTileAt(int x, int y, int width, int height);
// The device rectangle of tile i (0-15) of a view of width x height.
DevRect SplitTileRect(int tile, int width, int height);

// The number of items a mode pages through: 256 layers, 16 groups, the
// partial drawings' store size.
int SplitItemCount(const CDrawDoc& doc, int mode);
// The item tile shows: first + tile (layers, partial drawings), the tile
// itself (groups).
int SplitItemOfTile(const SplitView& v, int tile);
// The tile (0-15) that shows item on the current page, -1 when the item is
// not on it.
int SplitTileOfItem(const SplitView& v, int item);
// Whether another page follows: first is 0 or more and below the count
// less 16 (256 layers in the layer split, the partial drawings otherwise).
bool CanPageSplitDisplay(const CDrawDoc& doc, const SplitView& v);
// The first item of the next (forward) or previous page; the same first
// when there is none.
int NextSplitPage(const CDrawDoc& doc, const SplitView& v, bool forward);
// Whether a partial-drawing tile shows a partial drawing (inside the store
// and not deleted).
bool SplitSubfigLive(const CDrawDoc& doc, int index);

// The label of a tile (CP932/ASCII): " %X-%X " (the page's group and the
// tile) in the layer split, " %X " (the group) in the group split, " %2d "
// (the index) in the partial-drawing split.
std::string SplitTileLabel(const SplitView& v, int tile);
// The name beside the label (CP932): the layer's short name, the group's
// name, the partial drawing's name ("[用紙]" for an unnamed entry 0); empty
// for a partial drawing that is not live.
std::string SplitItemName(const CDrawDoc& doc, int mode, int item);
// Pixels from the tile's left edge to the name: 40, 26 or 34.
int SplitNameOffset(int mode);
// The name cut so that it fits `pixels` at `charWidth` pixels per byte,
// never inside a double-byte character, ending in "..." when it was cut.
std::string SplitFitName(const std::string& name, int pixels, int charWidth);

// The colours of a tile's label.
struct SplitColours {
  FigColor background = 0;  // the view's background ("Back_Color")
  FigColor hit = 0xFF;  // "Hit_Color"
  FigColor Inverse() const { return background ^ 0xFFFFFF; }
};
// The colour a label is drawn on: "Hit_Color" for the source (steps 2 and
// 3) and the destination (step 3), grey RGB(128,128,128) for a layer that
// may not be updated (layer split), the inverse background otherwise.
FigColor SplitLabelColour(const CDrawDoc& doc, const SplitView& v, const SplitPicks& picks,
                          int item, const SplitColours& colours);

}  // namespace tv
