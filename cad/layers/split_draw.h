#pragma once
// Drawing the split display: the lines that divide the view into 4 x 4
// tiles, each tile's entities (one layer, the 16 layers of a group, or one
// partial drawing) in their own colours with the drawing's paper fitted
// into the tile as the whole view fits it, and the labels and names.
//
// The entities are sorted into the tiles by one walk over the stores per
// paint (by layer, or by partial drawing on the page), in the stores'
// order, so each tile is drawn as the bulk drawing of its layer or partial
// drawing would draw it, without 16 or 256 walks of the drawing.
//
//   SplitTileRenderer r(session.drawer);
//   DcPushDC(&dc, &device);
//   r.DrawTiles(&dc, view, picks, paper, width, height, style);
//   DcPopDC(&dc);
#include <array>
#include <vector>

#include "cad/engine/device.h"
#include "cad/layers/split_display.h"
#include "common/geometry/geo.h"

namespace tv {

class DrawContext;
class EntityDrawer;

struct SplitDrawStyle {
  SplitColours colours;
  // The labels' font (the user-interface face at 10 points on the screen).
  DevFont labelFont;
  // Without labels only the lines and the entities are drawn.
  bool labels = true;
};

class SplitTileRenderer {
 public:
  explicit SplitTileRenderer(EntityDrawer& drawer) : m_drawer(drawer) {}

  // Draws the whole split display of v into dc's current output over a
  // view of width x height pixels (the caller filled it with the
  // background).  The context's mapping and line-width switch are as before
  // afterwards.  False when the user stopped it (Alt and Ctrl held; it
  // stops after a tile).
  bool DrawTiles(DrawContext* dc, const SplitView& v, const SplitPicks& picks,
                 const tagBLINE& paper, int width, int height, const SplitDrawStyle& style);

  // The entities of the page sorted into the 16 tiles (DrawTiles does it
  // first); the tiles drawn one at a time after it.
  void SortEntities(const SplitView& v);
  void DrawTileFigures(DrawContext* dc, const SplitView& v, int tile, const tagBLINE& paper,
                       int width, int height);
  // The number of entities sorted into a tile.
  std::size_t TileEntityCount(const SplitView& v, int tile) const;

  // A tile's label in the colour its picks give it, and its name.
  void DrawLabel(DrawContext* dc, const SplitView& v, const SplitPicks& picks, int tile, int width,
                 int height, const SplitDrawStyle& style);
  // Redraws the label of the item's tile (nothing when the item is not on
  // the page): how 1 selected (on "Hit_Color" in its inverse), 0 normal
  // (on the inverse background in the background colour), -1 the name drawn
  // again (in the inverse background colour), -2 the name erased.
  void HighlightItem(DrawContext* dc, const SplitView& v, int item, int how, int width, int height,
                     const SplitDrawStyle& style);

 private:
  struct Entry {
    int kind;
    int index;
  };
  // Bucket of an entity: its layer (layer and group split) or its partial
  // drawing's place on the page; -1 for none.
  void DrawBucket(DrawContext* dc, int bucket);
  void DrawName(DrawContext* dc, const SplitView& v, int tile, FigColor colour, int width,
                int height, const SplitDrawStyle& style);
  void DrawText(DrawContext* dc, int x, int y, const std::string& text, FigColor fore,
                FigColor back, const SplitDrawStyle& style);

  EntityDrawer& m_drawer;
  std::array<std::vector<Entry>, 256> m_buckets;
};

}  // namespace tv
