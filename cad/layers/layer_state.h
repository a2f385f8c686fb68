#pragma once
// The display state of the 16 layer groups and 256 layers and the write
// layer: which layer receives new entities, how each group and layer is
// shown (hidden, display only, editable), the commands of the two layer
// tool bars and of the menus that change them, the hidden-layer history
// and the packed snapshot of the shown flags.
//
// One LayerState serves one document.  It draws and erases through the
// document's bulk operations (the document's painter), refreshes the bars
// through the document's layer bar, and reaches everything else (status
// panes, keys, the history dialog) through LayerHooks.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tv {

class CDrawDoc;
class CommandEngine;
struct AttrToolBarHooks;
struct CurrentAttrSettings;
class CommandMap;
class ILayerBar;
struct CmdUI;
struct LayerNameAttr;

// Commands of the layer state without a name in the command table.
inline constexpr int kCmdInvertLayers = 32991;  // "レイヤを反転して表示"
inline constexpr int kCmdShowAllLayers = 33019;  // "全てのレイヤを表示"
inline constexpr int kCmdAllLayersEditable = 33167;
inline constexpr int kCmdWriteLayerOnly = 33170;
inline constexpr int kCmdInvertLayerGroups = 33431;
inline constexpr int kCmdWriteGroupOnly = 33432;
inline constexpr int kCmdAllGroupsEditable = 33433;
inline constexpr int kCmdHiddenLayerHistory = 33445;

// The application settings the rules read (section "Papers", "Displays").
struct LayerOptions {
  bool keepWriteLayer = true;  // "Write_Layer": the write layer stays shown and editable
  int writeScale = 0;  // "Write_Scale": 2 the scale does not follow the write group
  bool viewColorDiffers = true;  // View_Color differs from Back_Color
};

struct LayerHooks {
  // The status bar's group and layer panes show a layer ("%X-%X").
  std::function<void(int layer)> showWriteLayer;
  std::function<void()> updatePaperScalePanes;
  std::function<void()> clearMessagePane;
  // The view: the pick highlights drawn again; a complete redraw.
  std::function<void()> redrawHighlights;
  std::function<void()> refreshView;
  std::function<bool()> ctrlDown;
  std::function<void()> beep;
  std::function<void(int id)> statusWarn;
  // The layer split display: whether it is on; its first layer.
  std::function<bool()> splitDisplayOn;
  std::function<void(int firstLayer)> setSplitFirstLayer;
  // The hidden-layer history dialog ("%X-%X %s" lines, CP932): the chosen
  // line, -1 for none.
  std::function<int(const std::vector<std::string>& lines)> chooseHiddenLayer;
  // The layer-name attribute that matches a layer; null when none or none
  // in force.
  std::function<const LayerNameAttr*(int layer)> findNameAttribute;
};

// One step of the display cycle hidden -> display only -> editable ->
// hidden.
void LayerCycleState(std::uint8_t* shown, std::uint8_t* editable);

// The packed snapshot: group 0 in bit 15 of the group word; eight words of
// 32 layers, the first layer of each in bit 31.  Only shown flags.
void LayerPackShownFlags(const CDrawDoc& doc, std::uint32_t layers[8], std::uint16_t* groups);
void LayerUnpackShownFlags(std::uint16_t groups, CDrawDoc& doc, const std::uint32_t layers[8]);

class LayerState {
 public:
  // attrs: the program's current colour, which the write layer's
  // attributes set when shown.
  LayerState(CDrawDoc& doc, CurrentAttrSettings& attrs);

  CDrawDoc& Doc() { return m_doc; }
  LayerOptions options;
  LayerHooks hooks;
  // The two layer tool bars (the frame's); null: none.  Their buttons
  // update only where an image changed.
  ILayerBar* bar = nullptr;
  // The standard tool bar's attribute controls (the frame's); null: none.
  const AttrToolBarHooks* attrBar = nullptr;
  // Colour correspondence: 0 none, 1 one layer group, 2 every layer group.
  // The drawing's own setting (saved with it).
  std::int32_t& colorMode;
  // Newest first, at most 5: bits 0-7 the layer, 0x100 it was editable.
  std::vector<std::uint16_t> hiddenHistory;

  // ---- the write layer ---------------------------------------------------------------
  // group < 0 takes layer / 16; layer < 0 the group's own write layer.
  void SetWriteLayer(int group, int layer);
  // The current scale becomes the group's, unless the scale option keeps it
  // for the partial drawings only ("Write_Scale" 2); the scale panes follow.
  void TakeGroupScale(int group);
  void TakeGroupWriteLayer();
  void ApplyWriteLayerAttributes(bool bShow, int layer);
  void EnsureWriteLayerVisible();
  void SelectWriteLayerOf(int index, int kind);
  // The layer of a colour in the correspondence mode (-1: none).
  int LayerOfColor(int colour) const;
  bool SetWriteLayerFromColor(int colour);

  // ---- the view and the bars -------------------------------------------------------------
  void RefreshLayerDisplay(bool bLayers);
  void PushHiddenLayerHistory(int layer);

  // ---- commands --------------------------------------------------------------------------
  void OnToggleGroup(int group);  // 33039-33054
  void OnSelectGroup(int group);  // 33055-33070
  void OnToggleLayer(int n);  // 33001-33016
  void OnSelectLayer(int n);  // 33023-33038
  void OnAllGroups();  // 33078
  void OnAllLayers();  // 33079
  void OnInvert(bool bLayers);  // 32991 (with layers), 33431
  void OnShowAll();  // 33019
  void OnAllEditable(bool bLayers);  // 33167 (with layers), 33433
  void OnWriteLayerOnly(bool bLayers);  // 33170 (with layers), 33432
  void OnHiddenLayerHistory();  // 33445
  // The picks of 32990 and 33020: the picked entity's layer.
  void HideLayerOf(int layer);
  void KeepOnlyLayer(int layer);

  // Registers the commands and their update handlers in the document's
  // map, and the step routines of 32990 and 33020 in the engine.
  void Register(CommandMap& docMap, CommandEngine& engine);

  // Layers drawn (bDraw) or erased in one pass over the drawing; mask bit
  // n for layer n.
  void DrawLayers(const std::array<std::uint64_t, 4>& mask, bool bDraw);
  void DrawLayer(int layer, bool bDraw);

 private:
  bool SplitOn() const { return hooks.splitDisplayOn && hooks.splitDisplayOn(); }
  void RedrawHighlights();
  void RefreshGroupBar();
  void RefreshLayerBar();
  void ShowWriteLayer();

  CDrawDoc& m_doc;
  CurrentAttrSettings& m_attrs;
};

}  // namespace tv
