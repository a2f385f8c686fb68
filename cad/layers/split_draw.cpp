/*
 * Paints the split display by sorting the live entities into 256 buckets once and then drawing
 * tile after tile from them. DrawTiles runs the whole sequence: sort, dividing lines, then each
 * tile's figures with its label on top. The buckets hold store kinds and indices, not records, so
 * they describe the stores as they were at the last SortEntities. A caller drawing or counting
 * single tiles must therefore sort first, with the same view. Labels and highlights need no
 * buckets; they read the view and the document directly.
 */
#include "cad/layers/split_draw.h"

#include <algorithm>
#include <type_traits>

#include "cad/engine/draw_context.h"
#include "cad/engine/entity_draw.h"
#include "cad/model/doc_internal.h"
#include "cad/model/draw_doc.h"

namespace tv {

namespace {

// The bucket of the first layer drawn in a tile: the layer itself in the
// layer split, the group's first layer in the group split; partial
// drawings use buckets 0-15 by their place on the page.
int FirstBucketOfTile(const SplitView& v, int tile) {
  switch (v.mode) {
    case SPLIT_LAYERS:
      return v.first + tile;
    case SPLIT_LAYER_GROUPS:
      return tile * 16;
    default:
      return tile;
  }
}

// A group's 16 layers sit in consecutive buckets: tile 3 of the group split covers 48 to 63.
int BucketsOfTile(const SplitView& v) { return v.mode == SPLIT_LAYER_GROUPS ? 16 : 1; }

}  // namespace

void SplitTileRenderer::SortEntities(const SplitView& v) {
  // Clearing keeps each vector's capacity, so later paints can reuse the memory.
  for (auto& b : m_buckets) b.clear();
  CDrawDoc& doc = m_drawer.Doc();
  const bool bySubfig = v.mode == SPLIT_PARTIAL;
  // The layer split keeps only the page's 16 layers.
  const int lo = v.mode == SPLIT_LAYERS ? v.first : 0;
  // A layer page starting at 32 accepts layers 32 to 47; the group split accepts the full layer
  // range, since its tiles together cover it.
  const int hi = v.mode == SPLIT_LAYERS ? v.first + kSplitTiles : DOC_LAYERS;
  detail::VisitEntityStores(doc, [&](int kind, auto& store) {
    const int n = store.Count();
    auto it = store.begin();
    for (int i = 0; i < n; ++i, ++it) {
      const auto& rec = *it;
      // Deleted records are skipped but still counted by i, because the stored index must match
      // the record's position in the store.
      if (rec.head.state < 0) continue;
      int bucket;
      if (bySubfig) {
        // On a page starting at 16, an entity of partial drawing 20 goes to bucket 4; those of
        // other pages fall outside 0 to 15 and are dropped.
        bucket = rec.head.subfig - v.first;
        if (bucket < 0 || bucket >= kSplitTiles) continue;
      } else {
        bucket = rec.head.layer;
        if (bucket < lo || bucket >= hi) continue;
      }
      m_buckets[static_cast<std::size_t>(bucket)].push_back({kind, i});
    }
  });
}

std::size_t SplitTileRenderer::TileEntityCount(const SplitView& v, int tile) const {
  if (tile < 0 || tile >= kSplitTiles) return 0;
  std::size_t n = 0;
  const int first = FirstBucketOfTile(v, tile);
  for (int b = first; b < first + BucketsOfTile(v); ++b)
    if (b >= 0 && b < 256) n += m_buckets[static_cast<std::size_t>(b)].size();
  return n;
}

void SplitTileRenderer::DrawBucket(DrawContext* dc, int bucket) {
  if (bucket < 0 || bucket >= 256) return;
  for (const Entry& e : m_buckets[static_cast<std::size_t>(bucket)])
    m_drawer.DrawOwnColourAt(e.kind, e.index, dc);
}

void SplitTileRenderer::DrawTileFigures(DrawContext* dc, const SplitView& v, int tile,
                                        const tagBLINE& paper, int width, int height) {
  if (!dc || tile < 0 || tile >= kSplitTiles) return;
  // Partial drawings past the store or deleted leave their tile empty.
  if (v.mode == SPLIT_PARTIAL && !SplitSubfigLive(m_drawer.Doc(), v.first + tile)) return;
  const DevRect r = SplitTileRect(tile, width, height);
  // Each tile becomes the device area, the paper the world window, and only then is the fit made
  // from the two. The mapping stays changed on return; DrawTiles puts the old one back after its
  // loop.
  DcSetDeviceRect(dc, r.left, r.top, r.right, r.bottom);
  DcSetWorldWindow(dc, paper.p1.x, paper.p1.y, paper.p2.x, paper.p2.y);
  DcFitWindowWithMargin(dc, nullptr);
  const int first = FirstBucketOfTile(v, tile);
  for (int b = first; b < first + BucketsOfTile(v); ++b) {
    DrawBucket(dc, b);
    // The group split stops between two layers when asked.
    if (v.mode == SPLIT_LAYER_GROUPS && IsDrawAbortRequested()) return;
  }
}

bool SplitTileRenderer::DrawTiles(DrawContext* dc, const SplitView& v, const SplitPicks& picks,
                                  const tagBLINE& paper, int width, int height,
                                  const SplitDrawStyle& style) {
  // Having nothing to draw counts as finished, because false is reserved for a stop by the user.
  if (!dc || !dc->output.current || width <= 0 || height <= 0 || v.mode == SPLIT_NONE)
    return true;
  const DcMapping savedMapping = dc->mapping;
  const int savedWidths = dc->pen.widthsEnabled;
  // Line widths are not drawn in the tiles.
  dc->pen.widthsEnabled = 0;
  SortEntities(v);
  Device* dev = dc->output.current;
  DcSelectSolidPen(dc, style.colours.Inverse());
  const int w = width / 4, h = height / 4;
  // The lines use the same truncated quarters as SplitTileRect, so they fall on tile edges: at
  // width 803 they stand at 200, 400 and 600.
  for (int k = 1; k < 4; ++k) {
    dev->Line({k * w, 0}, {k * w, height});
    dev->Line({0, k * h}, {width, k * h});
  }
  bool done = true;
  for (int tile = 0; tile < kSplitTiles; ++tile) {
    DrawTileFigures(dc, v, tile, paper, width, height);
    // Partial drawings past the store or deleted have no label either.
    const bool shown =
        v.mode != SPLIT_PARTIAL || SplitSubfigLive(m_drawer.Doc(), SplitItemOfTile(v, tile));
    // The label comes after the figures so that they cannot cover it.
    if (style.labels && shown) DrawLabel(dc, v, picks, tile, width, height, style);
    // This also ends the loop when DrawTileFigures returned early between two layers of a group,
    // which it does not report itself.
    if (IsDrawAbortRequested()) {
      done = false;
      break;
    }
  }
  dc->mapping = savedMapping;
  dc->pen.widthsEnabled = savedWidths;
  // Must follow the two restores above, so that the patterns are built with the caller's mapping
  // in place and not the last tile's.
  DcBuildPixelPatterns(dc);
  return done;
}

void SplitTileRenderer::DrawText(DrawContext* dc, int x, int y, const std::string& text,
                                 FigColor fore, FigColor back, const SplitDrawStyle& style) {
  Device* dev = dc->output.current;
  if (!dev || text.empty()) return;
  dev->SetTextColor(fore);
  dev->SetBackground(false, back);
  DevText t;
  // Callers pass the top of the text; the origin handed to the device lies one font height lower.
  t.origin = {x, y + style.labelFont.height};
  t.height = style.labelFont.height;
  t.text = text;
  t.font = style.labelFont;
  dev->Text(t);
  dev->SetBackground(true, back);
}

void SplitTileRenderer::DrawName(DrawContext* dc, const SplitView& v, int tile, FigColor colour,
                                 int width, int height, const SplitDrawStyle& style) {
  const int item = SplitItemOfTile(v, tile);
  std::string name = SplitItemName(m_drawer.Doc(), v.mode, item);
  if (name.empty()) return;
  const DevRect r = SplitTileRect(tile, width, height);
  // In a view 800 wide a partial drawing's tile has 200 - 34 = 166 pixels for the name; a font
  // height of 16 counts as 8 per byte, so 20 bytes fit.
  const int x = r.left + SplitNameOffset(v.mode);
  // The partial drawing's name stays on one line inside its tile.
  if (v.mode == SPLIT_PARTIAL)
    name = SplitFitName(name, r.right - x, std::max(1, style.labelFont.height / 2));
  DrawText(dc, x, r.top + 1, name, colour, style.colours.background, style);
}

void SplitTileRenderer::DrawLabel(DrawContext* dc, const SplitView& v, const SplitPicks& picks,
                                  int tile, int width, int height, const SplitDrawStyle& style) {
  if (!dc || !dc->output.current) return;
  const int item = SplitItemOfTile(v, tile);
  const FigColor label = SplitLabelColour(m_drawer.Doc(), v, picks, item, style.colours);
  const DevRect r = SplitTileRect(tile, width, height);
  // Label and name use opposite colour pairs: a picked source has its label on the hit colour and
  // its name written in the hit colour on the background.
  DrawText(dc, r.left, r.top, SplitTileLabel(v, tile), style.colours.background, label, style);
  DrawName(dc, v, tile, label, width, height, style);
}

void SplitTileRenderer::HighlightItem(DrawContext* dc, const SplitView& v, int item, int how,
                                      int width, int height, const SplitDrawStyle& style) {
  if (!dc || !dc->output.current) return;
  const int tile = SplitTileOfItem(v, item);
  if (tile < 0) return;
  const DevRect r = SplitTileRect(tile, width, height);
  const SplitColours& c = style.colours;
  switch (how) {
    case 1:
      // The exclusive or inverts each colour byte, so a hit colour of 0xFF gets text in 0xFFFF00.
      DrawText(dc, r.left, r.top, SplitTileLabel(v, tile), c.hit ^ 0xFFFFFF, c.hit, style);
      break;
    case 0:
      DrawText(dc, r.left, r.top, SplitTileLabel(v, tile), c.background, c.Inverse(), style);
      break;
    case -1:
      DrawName(dc, v, tile, c.Inverse(), width, height, style);
      break;
    case -2:
      // Erasing writes the name in the background colour, using the text the document holds now. A
      // rename must erase before it stores the new name, or the old one is covered only as far as
      // the new one reaches.
      DrawName(dc, v, tile, c.background, width, height, style);
      break;
    default:
      break;
  }
}

}  // namespace tv
