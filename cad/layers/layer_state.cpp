/*
 * Runs the layer and group commands: it switches layers between hidden, display only and editable,
 * picks the write layer and brings the view and the bars in line. A command first changes the
 * flags in the document, then draws or erases just the affected layers through a 256-bit mask, or
 * has the whole view redrawn, and refreshes the bars last. The write layer lives in the document
 * as a full number, as a position within its group and as each group's remembered choice, which
 * have to be kept in step. With options.keepWriteLayer set, commands that hide layers spare the
 * write layer. Register connects the handlers to command ids and adds the two commands that pick
 * an entity.
 */
#include "cad/layers/layer_state.h"

#include <cstring>

#include "cad/engine/command_engine.h"
#include "cad/layers/attr_current.h"
#include "cad/layers/layer_name_attr.h"
#include "cad/model/doc_internal.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"

namespace tv {

namespace {

constexpr int kPromptHideLayer = 661;  // "[レイヤ非表示] 非表示するレイヤの図形を指定"
constexpr int kPromptKeepLayer = 665;  // "[レイヤ消去] 表示を維持するレイヤの図形を指定"
constexpr int kIdleStrip = 593;
constexpr int kWarnNoHistory = 561;  // "履歴なし"
constexpr int kPointDragMode = 11;
constexpr std::size_t kHistoryMax = 5;

using LayerMask = std::array<std::uint64_t, 4>;

// The layer must lie in 0 to 255; layer 70 is bit 6 of word 1.
void SetBit(LayerMask& m, int layer) {
  m[static_cast<std::size_t>(layer) / 64] |= std::uint64_t{1} << (layer % 64);
}
bool TestBit(const LayerMask& m, int layer) {
  return (m[static_cast<std::size_t>(layer) / 64] >> (layer % 64)) & 1;
}

// Whether a step of the cycle changes how the entities look: they appear
// or disappear, or turn from display only to editable while display-only
// entities have a colour of their own.
bool LookChanged(std::uint8_t oldShown, std::uint8_t oldEditable, std::uint8_t shown,
                 std::uint8_t editable, bool viewColorDiffers) {
  // The flags are compared as true or false, because any nonzero value counts as set.
  if ((oldShown != 0) != (shown != 0)) return true;
  return viewColorDiffers && shown && (oldEditable != 0) != (editable != 0);
}

std::string HexDigit(int v) { return std::string(1, "0123456789ABCDEF"[v & 15]); }

}  // namespace

// The cycle runs hidden, display only, editable, hidden. A hidden layer whose editable flag is
// still set becomes editable at once, since the first step changes only the shown flag.
void LayerCycleState(std::uint8_t* shown, std::uint8_t* editable) {
  if (!*shown) {
    *shown = 1;
  } else if (!*editable) {
    *editable = 1;
  } else {
    *shown = 0;
    *editable = 0;
  }
}

// The lowest number takes the highest bit: group 0 is bit 15 of its word and layer 33 is bit 30 of
// layers[1]. Editable flags are not packed.
void LayerPackShownFlags(const CDrawDoc& doc, std::uint32_t layers[8], std::uint16_t* groups) {
  std::uint16_t g = 0;
  for (int i = 0; i < DOC_LAYER_GROUPS; ++i)
    g = static_cast<std::uint16_t>((g << 1) | (doc.m_LayerGroups[i].shown ? 1 : 0));
  *groups = g;
  for (int w = 0; w < 8; ++w) {
    std::uint32_t word = 0;
    for (int b = 0; b < 32; ++b) word = (word << 1) | (doc.m_Layers[w * 32 + b].shown ? 1u : 0u);
    layers[w] = word;
  }
}

// Mirrors the bit order of LayerPackShownFlags; the two must change together. Editable flags are
// left alone, and redrawing is up to the caller.
void LayerUnpackShownFlags(std::uint16_t groups, CDrawDoc& doc, const std::uint32_t layers[8]) {
  for (int i = 0; i < DOC_LAYER_GROUPS; ++i) doc.m_LayerGroups[i].shown = (groups >> (15 - i)) & 1;
  for (int w = 0; w < 8; ++w)
    for (int b = 0; b < 32; ++b) doc.m_Layers[w * 32 + b].shown = (layers[w] >> (31 - b)) & 1;
}

LayerState::LayerState(CDrawDoc& doc, CurrentAttrSettings& attrs)
    : colorMode(doc.m_Native.colorMode), m_doc(doc), m_attrs(attrs) {}

// ---- helpers -----------------------------------------------------------------------------

void LayerState::RedrawHighlights() {
  if (hooks.redrawHighlights) hooks.redrawHighlights();
}

void LayerState::RefreshGroupBar() {
  if (bar) bar->RefreshGroupButtons(m_doc);
}

void LayerState::RefreshLayerBar() {
  if (bar) bar->RefreshLayerButtons(m_doc);
}

void LayerState::ShowWriteLayer() {
  // The position within the group is derived here, so callers must set m_nCurLayer first: layer 37
  // gives 5.
  m_doc.m_nCurLayerInGroup = m_doc.m_nCurLayer % 16;
  if (hooks.showWriteLayer) hooks.showWriteLayer(m_doc.m_nCurLayer);
}

void LayerState::DrawLayer(int layer, bool bDraw) {
  // SetBit does not check its argument, so a number outside the document is stopped here.
  if (layer < 0 || layer >= DOC_LAYERS) return;
  LayerMask m{};
  SetBit(m, layer);
  DrawLayers(m, bDraw);
}

// Several layers are handled in one pass over the stores instead of one pass for each. The
// visibility flags must already have their new values, because the raster image is drawn according
// to them.
void LayerState::DrawLayers(const std::array<std::uint64_t, 4>& mask, bool bDraw) {
  if ((mask[0] | mask[1] | mask[2] | mask[3]) == 0) return;
  IFigPainter& painter = m_doc.Painter();
  // Nothing is drawn piecemeal while the split display is on; the flags are changed all the same.
  if (painter.IsSplitDisplayOn(m_doc)) return;
  painter.BeginViewDraw(m_doc);
  if (SxfImageIsLive(&m_doc.m_SxfImage) && TestBit(mask, m_doc.m_SxfImage.head.layer)) {
    // The image is invalidated when its layer goes, and drawn only if it is visible after the
    // flags have changed.
    if (!bDraw) painter.InvalidateSxfImage(m_doc);
    else if (m_doc.IsFigVisible(&m_doc.m_SxfImage.head)) painter.DrawSxfImage(m_doc, false);
  }
  detail::VisitEntityStores(m_doc, [&](int kind, auto& store) {
    const int n = store.Count();
    auto it = store.begin();
    // The iterator and i advance together even over deleted records, because the painter addresses
    // an entity by its index in the store.
    for (int i = 0; i < n; ++i, ++it) {
      const auto& rec = *it;
      if (rec.head.state < 0 || !TestBit(mask, rec.head.layer)) continue;
      painter.DrawEntityAt(m_doc, kind, i, bDraw);
    }
  });
  painter.EndViewDraw(m_doc);
}

// ---- the write layer ------------------------------------------------------------------------

void LayerState::SetWriteLayer(int group, int layer) {
  // Either argument may be -1 and is derived from the other: (-1, 37) gives group 2, and (2, -1)
  // with write layer 5 in group 2 gives layer 37. The group's remembered write layer is not
  // changed here, so callers that choose a new layer within a group store it themselves.
  if (group < 0) group = layer / 16;
  if (group < 0 || group >= DOC_LAYER_GROUPS) return;
  if (layer < 0) layer = group * 16 + m_doc.m_LayerGroups[group].writeLayer % 16;
  if (layer < 0 || layer >= DOC_LAYERS) return;
  TakeGroupScale(group);
  m_doc.m_nCurLayer = layer;
  ShowWriteLayer();
  if (hooks.clearMessagePane) hooks.clearMessagePane();
}

// With options.writeScale at 2 the current scale stays independent of the group, and choosing a
// layer leaves it alone.
void LayerState::TakeGroupScale(int group) {
  if (group < 0 || group >= DOC_LAYER_GROUPS || options.writeScale == 2) return;
  m_doc.m_dCurScale = m_doc.m_dDisplayScale = m_doc.m_LayerGroups[group].scale;
  if (hooks.updatePaperScalePanes) hooks.updatePaperScalePanes();
}

// Follows the current group's remembered layer and scale without calling any hook, and takes the
// scale whatever options.writeScale says.
void LayerState::TakeGroupWriteLayer() {
  const int group = m_doc.m_nCurLayer / 16;
  const tagLAYERGROUP& g = m_doc.m_LayerGroups[group];
  m_doc.m_nCurLayer = group * 16 + g.writeLayer % 16;
  m_doc.m_nCurLayerInGroup = m_doc.m_nCurLayer % 16;
  m_doc.m_dCurScale = m_doc.m_dDisplayScale = g.scale;
}

// Attributes tied to the layer's name take precedence. Without them, and only with bShow and a
// colour mode other than 0, the current colour follows the layer number.
void LayerState::ApplyWriteLayerAttributes(bool bShow, int layer) {
  if (const LayerNameAttr* a = hooks.findNameAttribute ? hooks.findNameAttribute(layer) : nullptr) {
    SetCurrentAttributes(m_doc, AppAttributes(m_attrs, attrBar), a->colour, a->lineType, a->width,
                         bShow);
    return;
  }
  if (bShow && colorMode != 0) {
    m_doc.m_nCurColor = AppAttributes(m_attrs, attrBar).SetCurrentColorOfLayer(layer);
  }
}

// With keepWriteLayer the group is switched on before the layer, since a layer in a hidden group
// would not appear. Without that option no flag changes and only the bar is refreshed.
void LayerState::EnsureWriteLayerVisible() {
  if (options.keepWriteLayer) {
    const int group = m_doc.m_nCurLayer / 16;
    tagLAYERGROUP& g = m_doc.m_LayerGroups[group];
    // Remembered before the flag is overwritten; otherwise a group that was hidden could not be
    // told from one that was shown.
    const bool wasHidden = !g.shown;
    g.shown = 1;
    g.editable = 1;
    // A group that was already shown needs redrawing only when display-only entities have their
    // own colour, because it may just have become editable.
    if (wasHidden || options.viewColorDiffers) {
      LayerMask m{};
      for (int l = 0; l < 16; ++l)
        if (m_doc.m_Layers[group * 16 + l].shown) SetBit(m, group * 16 + l);
      DrawLayers(m, true);
      RefreshGroupBar();
    }
    CDraftLayer& w = m_doc.m_Layers[m_doc.m_nCurLayer];
    w.editable = 1;
    // The group pass above left out a hidden write layer, so it is drawn on its own here.
    if (!w.shown) {
      w.shown = 1;
      DrawLayer(m_doc.m_nCurLayer, true);
    } else if (options.viewColorDiffers) {
      DrawLayer(m_doc.m_nCurLayer, true);
    }
    RedrawHighlights();
  }
  RefreshLayerBar();
}

// The entity's layer is taken over only if it may be modified; otherwise the write layer stays as
// it was.
void LayerState::SelectWriteLayerOf(int index, int kind) {
  const int layer = m_doc.GetFigLayer(index, kind);
  if (layer < 0 || layer >= DOC_LAYERS || !m_doc.m_Layers[layer].IsModifiable()) return;
  SetWriteLayer(-1, layer);
  ApplyWriteLayerAttributes(true, layer);
  EnsureWriteLayerVisible();
}

// The sixteen colours stand for the sixteen layers of the current group: with write layer 37,
// colour 3 means layer 35. -1 is returned in colour mode 0 and for colours outside 0 to 15.
int LayerState::LayerOfColor(int colour) const {
  if (colorMode == 0 || colour < 0 || colour > 15) return -1;
  return (m_doc.m_nCurLayer / 16) * 16 + colour;
}

bool LayerState::SetWriteLayerFromColor(int colour) {
  const int layer = LayerOfColor(colour);
  if (layer < 0 || !m_doc.IsLayerEditable(layer)) return false;
  // The choice is also stored in the group, so that returning to the group later brings back this
  // layer.
  m_doc.m_LayerGroups[layer / 16].writeLayer = static_cast<std::uint8_t>(layer % 16);
  SetWriteLayer(-1, layer);
  RefreshGroupBar();
  RefreshLayerBar();
  return true;
}

// ---- the view and the bars ---------------------------------------------------------------------

void LayerState::RefreshLayerDisplay(bool bLayers) {
  if (hooks.refreshView) hooks.refreshView();
  RefreshGroupBar();
  if (bLayers) RefreshLayerBar();
}

// The newest entry comes first and a layer appears once. The low byte holds the layer and 0x100
// its editable flag: editable layer 37 becomes 0x125. It must be called before the flags are
// cleared, or the editable state is lost. A negative layer empties the history.
void LayerState::PushHiddenLayerHistory(int layer) {
  if (layer < 0) {
    hiddenHistory.clear();
    return;
  }
  std::erase_if(hiddenHistory, [layer](std::uint16_t e) { return (e & 0xFF) == layer; });
  // One place is freed for the entry about to be inserted, so the list holds at most five.
  if (hiddenHistory.size() >= kHistoryMax) hiddenHistory.resize(kHistoryMax - 1);
  std::uint16_t word = static_cast<std::uint16_t>(layer & 0xFF);
  if (layer < DOC_LAYERS && m_doc.m_Layers[layer].editable) word |= 0x100;
  hiddenHistory.insert(hiddenHistory.begin(), word);
}

// ---- commands ----------------------------------------------------------------------------------------

void LayerState::OnToggleGroup(int group) {
  if (group < 0 || group >= DOC_LAYER_GROUPS) return;
  // In the split display the button changes no flags but moves the display to the group's first
  // layer: group 2 starts at 32.
  if (SplitOn()) {
    if (hooks.setSplitFirstLayer) hooks.setSplitFirstLayer(group * 16);
    if (hooks.refreshView) hooks.refreshView();
    return;
  }
  tagLAYERGROUP& g = m_doc.m_LayerGroups[group];
  const bool current = group == m_doc.m_nCurLayer / 16;
  bool draw = false;
  if (options.keepWriteLayer && current) {
    if (g.shown && g.editable) return;
    // The current group is never hidden: one click makes it editable.
    draw = !g.shown || options.viewColorDiffers;
    g.shown = 1;
    g.editable = 1;
  } else if (g.shown && g.editable) {
    // With Ctrl held, a click on an editable group makes it the write group instead of hiding it.
    if (hooks.ctrlDown && hooks.ctrlDown()) {
      SetWriteLayer(group, -1);
      ApplyWriteLayerAttributes(true, m_doc.m_nCurLayer);
      EnsureWriteLayerVisible();
      RefreshGroupBar();
      return;
    }
    g.shown = 0;
    g.editable = 0;
    LayerMask m{};
    // Erasing covers all sixteen layers, while drawing further down takes only the shown ones,
    // because a shown group can contain hidden layers.
    for (int l = 0; l < 16; ++l) SetBit(m, group * 16 + l);
    DrawLayers(m, false);
    RedrawHighlights();
    RefreshGroupBar();
    return;
  } else if (g.shown) {
    g.editable = 1;
    // Turning editable changes the look only if display-only entities are drawn in their own
    // colour.
    draw = options.viewColorDiffers;
  } else {
    g.shown = 1;
    draw = true;
  }
  if (draw) {
    LayerMask m{};
    for (int l = 0; l < 16; ++l)
      if (m_doc.m_Layers[group * 16 + l].shown) SetBit(m, group * 16 + l);
    DrawLayers(m, true);
  }
  RedrawHighlights();
  RefreshGroupBar();
}

void LayerState::OnSelectGroup(int group) {
  if (group < 0 || group >= DOC_LAYER_GROUPS) return;
  // Unlike OnToggleGroup, this goes on after moving the split display, so the write layer changes
  // there too.
  if (SplitOn()) {
    if (hooks.setSplitFirstLayer) hooks.setSplitFirstLayer(group * 16);
    if (hooks.refreshView) hooks.refreshView();
  }
  // The write layer has to be set first, because the attributes and the visibility step below work
  // on m_nCurLayer.
  SetWriteLayer(group, -1);
  ApplyWriteLayerAttributes(true, m_doc.m_nCurLayer);
  EnsureWriteLayerVisible();
  RefreshGroupBar();
}

// n is a position in the current group, so the same button means another layer once the group
// changes. Outside the two special cases a click steps from hidden to display only, to editable
// and back to hidden.
void LayerState::OnToggleLayer(int n) {
  if (n < 0 || n >= 16) return;
  const int group = m_doc.m_nCurLayer / 16;
  const int L = group * 16 + n;
  CDraftLayer& layer = m_doc.m_Layers[L];
  if (options.keepWriteLayer && L == m_doc.m_nCurLayer) {
    if (layer.shown && layer.editable) return;
    // The write layer is never hidden: one click makes it editable.
    layer.shown = 1;
    layer.editable = 1;
    DrawLayer(L, true);
  } else if (layer.shown && layer.editable) {
    if (hooks.ctrlDown && hooks.ctrlDown() && layer.IsModifiable()) {
      // The layer becomes the write layer of its group, which brings the
      // group's scale with it as choosing the group does.
      m_doc.m_LayerGroups[group].writeLayer = static_cast<std::uint8_t>(n);
      // Set before the calls below, which show and apply the layer stored here.
      m_doc.m_nCurLayer = L;
      TakeGroupScale(group);
      ShowWriteLayer();
      ApplyWriteLayerAttributes(true, L);
      RefreshLayerBar();
      return;
    }
    layer.shown = 0;
    layer.editable = 0;
    DrawLayer(L, false);
  } else if (layer.shown) {
    layer.editable = 1;
    if (options.viewColorDiffers) DrawLayer(L, true);
  } else {
    layer.shown = 1;
    DrawLayer(L, true);
  }
  RedrawHighlights();
  RefreshLayerBar();
}

void LayerState::OnSelectLayer(int n) {
  if (n < 0 || n >= 16) return;
  const int group = m_doc.m_nCurLayer / 16;
  const int L = group * 16 + n;
  CDraftLayer& layer = m_doc.m_Layers[L];
  // A write layer that is hidden gets past this test, so that choosing it again can bring it back.
  if (L == m_doc.m_nCurLayer && m_doc.m_Layers[m_doc.m_nCurLayer].shown) return;
  if (!layer.IsModifiable()) {
    if (hooks.beep) hooks.beep();
    return;
  }
  if (options.keepWriteLayer) {
    layer.editable = 1;
    if (!layer.shown) {
      layer.shown = 1;
      DrawLayer(L, true);
    } else if (options.viewColorDiffers) {
      DrawLayer(L, true);
    }
    RedrawHighlights();
  }
  // The group remembers its new write layer. The scale needs no update, since the group stays the
  // same.
  m_doc.m_LayerGroups[group].writeLayer = static_cast<std::uint8_t>(n);
  m_doc.m_nCurLayer = L;
  ShowWriteLayer();
  ApplyWriteLayerAttributes(true, L);
  RefreshLayerBar();
}

void LayerState::OnAllGroups() {
  const int current = m_doc.m_nCurLayer / 16;
  // The current group is skipped under keepWriteLayer, so its state cannot lead the cycle; the
  // next group does, with 0 following 15.
  const int ref = options.keepWriteLayer ? (current + 1) % 16 : current;
  tagLAYERGROUP& r = m_doc.m_LayerGroups[ref];
  // The old flags are copied because r refers to the record that the cycle changes.
  const std::uint8_t oldShown = r.shown, oldEditable = r.editable;
  LayerCycleState(&r.shown, &r.editable);
  // The other groups copy the state of the reference group, so groups that differed before are in
  // step after one click.
  for (int g = 0; g < DOC_LAYER_GROUPS; ++g) {
    if (options.keepWriteLayer && g == current) continue;
    m_doc.m_LayerGroups[g].shown = r.shown;
    m_doc.m_LayerGroups[g].editable = r.editable;
  }
  RefreshGroupBar();
  if (LookChanged(oldShown, oldEditable, r.shown, r.editable, options.viewColorDiffers) &&
      !SplitOn() && hooks.refreshView)
    hooks.refreshView();
}

void LayerState::OnAllLayers() {
  const int W = m_doc.m_nCurLayer;
  const int group = W / 16;
  int ref = W;
  // The reference must be another layer of the same group: 37 uses 38, but 47 is the last of group
  // 2 and uses 46.
  if (options.keepWriteLayer) ref = W % 16 < 15 ? W + 1 : W - 1;
  CDraftLayer& r = m_doc.m_Layers[ref];
  const std::uint8_t oldShown = r.shown, oldEditable = r.editable;
  LayerCycleState(&r.shown, &r.editable);
  const bool look =
      LookChanged(oldShown, oldEditable, r.shown, r.editable, options.viewColorDiffers);
  LayerMask m{};
  for (int l = group * 16; l < group * 16 + 16; ++l) {
    if (options.keepWriteLayer && l == W) continue;
    m_doc.m_Layers[l].shown = r.shown;
    m_doc.m_Layers[l].editable = r.editable;
    SetBit(m, l);
  }
  const bool split = SplitOn();
  // Layers that appear or change colour are drawn directly, whereas hiding them redraws the whole
  // view below.
  if (r.shown && look && !split) DrawLayers(m, true);
  RefreshLayerBar();
  if (!r.shown && !split) {
    if (hooks.refreshView) hooks.refreshView();
  } else {
    RedrawHighlights();
  }
}

// The current group keeps its own flags, and with bLayers its layers are inverted one by one. In
// the other groups the layers take the group's new state instead. A display-only group or layer
// counts as shown and becomes hidden.
void LayerState::OnInvert(bool bLayers) {
  const int current = m_doc.m_nCurLayer / 16;
  for (int g = DOC_LAYER_GROUPS - 1; g >= 0; --g) {
    tagLAYERGROUP& grp = m_doc.m_LayerGroups[g];
    if (g == current) {
      if (!bLayers) continue;
      for (int l = g * 16; l < g * 16 + 16; ++l) {
        CDraftLayer& layer = m_doc.m_Layers[l];
        const std::uint8_t v = layer.shown ? 0 : 1;
        layer.shown = layer.editable = v;
        // The write layer is set back after the inversion, so it ends up editable whatever it was
        // before.
        if (options.keepWriteLayer && l == m_doc.m_nCurLayer) layer.shown = layer.editable = 1;
      }
      continue;
    }
    grp.shown = grp.shown ? 0 : 1;
    grp.editable = grp.shown;
    if (bLayers)
      for (int l = g * 16; l < g * 16 + 16; ++l)
        m_doc.m_Layers[l].shown = m_doc.m_Layers[l].editable = grp.shown;
  }
  RefreshLayerDisplay(bLayers);
}

// Only visibility changes: a layer or group that was display only stays so.
void LayerState::OnShowAll() {
  for (auto& g : m_doc.m_LayerGroups) g.shown = 1;
  for (auto& l : m_doc.m_Layers) l.shown = 1;
  RefreshLayerDisplay(true);
}

void LayerState::OnAllEditable(bool bLayers) {
  for (auto& g : m_doc.m_LayerGroups) g.shown = g.editable = 1;
  if (bLayers)
    for (auto& l : m_doc.m_Layers) l.shown = l.editable = 1;
  RefreshLayerDisplay(bLayers);
}

// The current group's own flags are not touched. The layers of the other groups keep theirs, so
// showing such a group again brings back its former picture.
void LayerState::OnWriteLayerOnly(bool bLayers) {
  const int current = m_doc.m_nCurLayer / 16;
  for (int g = DOC_LAYER_GROUPS - 1; g >= 0; --g) {
    if (g == current) {
      if (bLayers)
        for (int l = g * 16; l < g * 16 + 16; ++l)
          m_doc.m_Layers[l].shown = m_doc.m_Layers[l].editable = l == m_doc.m_nCurLayer ? 1 : 0;
      continue;
    }
    m_doc.m_LayerGroups[g].shown = m_doc.m_LayerGroups[g].editable = 0;
  }
  RefreshLayerDisplay(bLayers);
}

void LayerState::OnHiddenLayerHistory() {
  // Layers shown again by other commands are dropped here. Running from the back keeps the indices
  // still to be visited valid while entries are erased.
  for (std::size_t i = hiddenHistory.size(); i-- > 0;)
    if (m_doc.m_Layers[hiddenHistory[i] & 0xFF].shown)
      hiddenHistory.erase(hiddenHistory.begin() + static_cast<std::ptrdiff_t>(i));
  if (hiddenHistory.empty()) {
    if (hooks.statusWarn) hooks.statusWarn(kWarnNoHistory);
    return;
  }
  std::vector<std::string> lines;
  for (std::uint16_t e : hiddenHistory) {
    const int L = e & 0xFF;
    const CDraftLayer& layer = m_doc.m_Layers[L];
    // Layer 37 is listed as "2-5 " followed by its short name. There is one line for each entry,
    // so the chosen line number is also the index into the history.
    lines.push_back(HexDigit(L / 16) + "-" + HexDigit(L % 16) + " " +
                    std::string(layer.name, strnlen(layer.name, LAYER_NAME_MAX)));
  }
  const int chosen = hooks.chooseHiddenLayer ? hooks.chooseHiddenLayer(lines) : -1;
  if (chosen < 0 || chosen >= static_cast<int>(hiddenHistory.size())) return;
  // The entry is copied out before it is erased, because its editable bit is needed afterwards.
  const std::uint16_t e = hiddenHistory[static_cast<std::size_t>(chosen)];
  hiddenHistory.erase(hiddenHistory.begin() + chosen);
  const int L = e & 0xFF;
  m_doc.m_Layers[L].shown = 1;
  // A layer that was display only when it was hidden does not become editable by being brought
  // back.
  if (e & 0x100) m_doc.m_Layers[L].editable = 1;
  DrawLayer(L, true);
  RedrawHighlights();
  if (L / 16 == m_doc.m_nCurLayer / 16) RefreshLayerBar();
}

void LayerState::HideLayerOf(int layer) {
  if (layer < 0 || layer >= DOC_LAYERS) return;
  if (options.keepWriteLayer && layer == m_doc.m_nCurLayer) return;
  // Recorded while the editable flag is still set, since the history stores it.
  PushHiddenLayerHistory(layer);
  m_doc.m_Layers[layer].shown = 0;
  m_doc.m_Layers[layer].editable = 0;
  DrawLayer(layer, false);
  if (layer / 16 == m_doc.m_nCurLayer / 16) RefreshLayerBar();
}

// Neither the kept layer's flags nor the group flags change, and the layers hidden here do not
// enter the history.
void LayerState::KeepOnlyLayer(int layer) {
  if (layer < 0 || layer >= DOC_LAYERS) return;
  LayerMask erase{};
  for (int l = 0; l < DOC_LAYERS; ++l) {
    if (l == layer || (options.keepWriteLayer && l == m_doc.m_nCurLayer)) continue;
    // This has to be asked before the layer's flag is cleared; layers that were not visible are
    // left out of the erasing pass.
    if (m_doc.IsLayerShown(l)) SetBit(erase, l);
    m_doc.m_Layers[l].shown = 0;
    m_doc.m_Layers[l].editable = 0;
  }
  // Only the layers that were shown need erasing; an embedded raster image
  // on another layer needs the whole view.
  if (SxfImageIsLive(&m_doc.m_SxfImage) && m_doc.m_SxfImage.head.layer != layer) {
    if (hooks.refreshView) hooks.refreshView();
  } else {
    DrawLayers(erase, false);
  }
  RefreshLayerBar();
}

// ---- registration ----------------------------------------------------------------------------------

void LayerState::Register(CommandMap& map, CommandEngine& engine) {
  // The handlers keep a pointer to this object, so it must outlive the map and the engine. Each
  // range turns its id into an index by subtracting the first id.
  map.OnRange(ID_LAYER_GROUP_FIRST, ID_LAYER_GROUP_LAST,
              [this](unsigned id) { OnToggleGroup(static_cast<int>(id) - ID_LAYER_GROUP_FIRST); });
  map.OnRange(ID_WRITE_LAYER_GROUP_FIRST, ID_WRITE_LAYER_GROUP_LAST, [this](unsigned id) {
    OnSelectGroup(static_cast<int>(id) - ID_WRITE_LAYER_GROUP_FIRST);
  });
  map.OnRange(ID_LAYER_FIRST, ID_LAYER_LAST,
              [this](unsigned id) { OnToggleLayer(static_cast<int>(id) - ID_LAYER_FIRST); });
  map.OnRange(ID_WRITE_LAYER_FIRST, ID_WRITE_LAYER_LAST,
              [this](unsigned id) { OnSelectLayer(static_cast<int>(id) - ID_WRITE_LAYER_FIRST); });
  map.OnUpdateRange(ID_LAYER_GROUP_FIRST, ID_LAYER_GROUP_LAST, [this](CmdUI& ui) {
    const int g = static_cast<int>(ui.id) - ID_LAYER_GROUP_FIRST;
    const bool current = g == m_doc.m_nCurLayer / 16;
    ui.SetCheck(current ? 1 : 0);
    // In colour mode 1 only the current group's button can be used.
    ui.Enable(colorMode != 1 || current);
  });
  map.OnUpdateRange(ID_WRITE_LAYER_GROUP_FIRST, ID_WRITE_LAYER_GROUP_LAST, [this](CmdUI& ui) {
    ui.Enable();
    ui.SetCheck(static_cast<int>(ui.id) - ID_WRITE_LAYER_GROUP_FIRST == m_doc.m_nCurLayer / 16);
  });
  // Builds the same check for both layer ranges. first is captured by value because the handler
  // runs long after this function has returned.
  auto layerCheck = [this](unsigned first) {
    return [this, first](CmdUI& ui) {
      ui.Enable();
      ui.SetCheck(static_cast<int>(ui.id - first) == m_doc.m_nCurLayer % 16);
    };
  };
  map.OnUpdateRange(ID_LAYER_FIRST, ID_LAYER_LAST, layerCheck(ID_LAYER_FIRST));
  map.OnUpdateRange(ID_WRITE_LAYER_FIRST, ID_WRITE_LAYER_LAST, layerCheck(ID_WRITE_LAYER_FIRST));
  map.On(ID_CHANGE_ALL_LAYER_GROUPS, [this] { OnAllGroups(); });
  map.On(ID_CHANGE_ALL_LAYERS, [this] { OnAllLayers(); });
  map.On(kCmdInvertLayers, [this] { OnInvert(true); });
  map.On(kCmdInvertLayerGroups, [this] { OnInvert(false); });
  map.On(kCmdShowAllLayers, [this] { OnShowAll(); });
  map.On(kCmdAllLayersEditable, [this] { OnAllEditable(true); });
  map.On(kCmdAllGroupsEditable, [this] { OnAllEditable(false); });
  map.On(kCmdWriteLayerOnly, [this] { OnWriteLayerOnly(true); });
  map.On(kCmdWriteGroupOnly, [this] { OnWriteLayerOnly(false); });
  map.On(kCmdHiddenLayerHistory, [this] { OnHiddenLayerHistory(); });

  // 32990 and 33020: pick commands that stay until another command.
  auto begin = [&engine](int cmd, int prompt) {
    engine.BeginCommand(cmd, 0);
    engine.ShowOptionBar(kIdleStrip, 0, 0);
    engine.SetCommandPrompt(prompt, 0, 0, kPointDragMode, 0);
  };
  map.On(ID_HIDE_LAYER, [begin] { begin(ID_HIDE_LAYER, kPromptHideLayer); });
  map.On(ID_ERASE_LAYER, [begin] { begin(ID_ERASE_LAYER, kPromptKeepLayer); });
  auto pickedLayer = [this](CommandEngine& e) {
    int kind = 0;
    const int index = e.PickEntity(e.State().clickPoint, FIG_ALL_KINDS, &kind);
    // -1 means that nothing was hit, and the steps below then change nothing.
    if (index < 0 || kind == 0) return -1;
    return m_doc.GetFigLayer(index, kind);
  };
  engine.Steps().Set(StepId::HideLayer, [this, pickedLayer](CommandEngine& e, int event) {
    if (event == kEventPoint) {
      const int layer = pickedLayer(e);
      if (layer >= 0) HideLayerOf(layer);
    }
    // The prompt is shown again after any event, hit or miss, so further layers can be hidden
    // without restarting the command.
    e.ShowPrompt(kPromptHideLayer);
  });
  engine.Steps().Set(StepId::EraseLayer, [this, pickedLayer](CommandEngine& e, int event) {
    if (event == kEventPoint) {
      const int layer = pickedLayer(e);
      if (layer >= 0) KeepOnlyLayer(layer);
    }
    e.ShowPrompt(kPromptKeepLayer);
  });
}

}  // namespace tv
