#pragma once
// The attribute engine: one walk over the picked entities of every kind
// that changes their layer, partial drawing, colour, line type or width
// (to the current ones, by the colour-and-width table, by layer), gathers
// them into a new group, turns parts into groups, or dissolves parts and
// groups.  An entity is never changed in place: its changed copy is
// appended, the old record is marked deleted, and both are logged in one
// undo step, so that undo brings every old record back unchanged.  The
// partial-drawing assignment (33210) is the one change made in place.
//
// Also the single-entity helpers of the context menu (apply the current
// attributes to an entity, take them from one) and the figure-kind
// attributes newly made texts, points, hatches and dimension texts take.

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "cad/engine/attr_command_settings.h"
#include "cad/engine/current_attr_settings.h"
#include "cad/model/fig_records.h"

namespace tv {

class CDrawDoc;
class CommandEngine;
class CommandMap;
class LayerState;
struct AttrToolBarHooks;
class PickLists;

// The picked entities the engine walks: per kind bit, its list of
// (kind, index) items; a negative kind is an item already retired.
class IAttrPicks {
 public:
  virtual ~IAttrPicks() = default;
  virtual int Count(int kind) = 0;
  virtual std::pair<int, int> Item(int kind, int n) = 0;
  // The item's highlight erased and the item retired (kind -1).
  virtual void Retire(int kind, int n) = 0;
  virtual void ClearPrevious() {}
  virtual void AddPrevious(int /*kind*/, int /*index*/) {}
};

// The selection's pick lists.
class PickListsAttrPicks : public IAttrPicks {
 public:
  explicit PickListsAttrPicks(PickLists& lists) : m_lists(lists) {}
  int Count(int kind) override;
  std::pair<int, int> Item(int kind, int n) override;
  void Retire(int kind, int n) override;
  void ClearPrevious() override;
  void AddPrevious(int kind, int index) override;

 private:
  PickLists& m_lists;
};

// A plain list of (kind, index) pairs (the command harness's picks).
class VectorAttrPicks : public IAttrPicks {
 public:
  explicit VectorAttrPicks(std::vector<std::pair<int, int>>& items) : m_items(items) {}
  int Count(int kind) override;
  std::pair<int, int> Item(int kind, int n) override;
  void Retire(int kind, int n) override;
  void AddPrevious(int kind, int index) override { previous.emplace_back(kind, index); }
  void ClearPrevious() override { previous.clear(); }
  std::vector<std::pair<int, int>> previous;

 private:
  // The position in m_items of the n-th item of a kind.
  std::size_t At(int kind, int n) const;
  std::vector<std::pair<int, int>>& m_items;
};

// Every live entity of the drawing, as the whole-drawing selection picks
// them (segment lines go with their polyline).
class AllEntitiesAttrPicks : public IAttrPicks {
 public:
  explicit AllEntitiesAttrPicks(CDrawDoc& doc);
  int Count(int kind) override;
  std::pair<int, int> Item(int kind, int n) override;
  void Retire(int, int) override {}

 private:
  std::array<std::vector<int>, 12> m_indexes;
};

// Change flags of 32881: 1 layer, 2 colour, 4 line type, 8 width, 0x10
// partial drawing.  Take flags of 32882: 1 layer, 2 attributes, 0x10
// partial drawing.
inline constexpr int ATTR_LAYER = 1;
inline constexpr int ATTR_COLOR = 2;
inline constexpr int ATTR_LINETYPE = 4;
inline constexpr int ATTR_WIDTH = 8;
inline constexpr int ATTR_SUBFIG = 0x10;

// The program's attribute command settings (ProgramSettings::attrCommands)
// are declared in cad/engine/attr_command_settings.h.

// The option-bar controls of 32881 (strip 521) and 32882 (strip 520): the
// flag bit of a check box (1439 "全て" all of 32881's), 0 for other ids.
int AttrChangeFlagOfControl(int controlId);
int AttrTakeFlagOfControl(int controlId);
// A check box clicked: its bit toggled ("全て" sets every bit, or clears
// them when all are set).
void AttrToggleFlag(int* flags, int controlId, bool bTake);

// A row of the colour-and-width table; -1 not set.
struct ColorWidthRow {
  int from = -1;
  int to = -1;
  int width = -1;
};

class AttributeEngine {
 public:
  // settings: the program's attribute command settings (its flags and the
  // group command of the group bar); current: the program's current colour.
  AttributeEngine(CDrawDoc& doc, LayerState& layers, const AttrCommandSettings& settings,
                  CurrentAttrSettings& current);

  // The document's colour-and-width table and layer-attribute mode (1, 2
  // colour by layer, 3 by the layer-name attributes).
  std::array<ColorWidthRow, 16> colorWidth{};
  int layerAttrMode = 0;
  // The standard tool bar's attribute controls (the frame's); null: none.
  const AttrToolBarHooks* attrBar = nullptr;

  // Where the picked lists come from (the selection's in the program);
  // unset: nothing is picked.
  std::function<IAttrPicks*()> picks;
  // The dialogs of 32987 (the table; true on OK) and 33412 (0 cancelled,
  // else the mode 1-3).  Unset: the commands end at once.
  std::function<bool(std::array<ColorWidthRow, 16>& rows)> runColorWidthDialog;
  std::function<int(int colorMode)> runLayerAttrDialog;
  // The colour-and-width rows kept in the profile (Displays\Color_Wide#n).
  std::function<void(std::array<ColorWidthRow, 16>& rows)> loadColorWidthRows;
  std::function<void(const std::array<ColorWidthRow, 16>& rows)> saveColorWidthRows;
  // The current text format and text angle the single-entity helpers
  // apply to texts and take from them; unset: left alone.
  std::function<int()> currentTextFormat;
  std::function<void(int)> setCurrentTextFormat;
  std::function<double()> currentTextAngle;
  std::function<void(double)> setCurrentTextAngle;
  // Told after TakeAttributesFrom changed current settings (the option
  // bar shows them again).
  std::function<void()> refreshOptionBar;
  // The name dialog of 33195 (in: the name of the single marked group,
  // else empty, and the number of marked groups; out: the new name, CP932);
  // true on OK.  Unset: the command names nothing.
  std::function<bool(std::string& name, int groups)> runGroupNameDialog;

  // ---- the engine -------------------------------------------------------------------
  // command: 32881, 32939-32942, 32987, 33210 or 33412.  newStep: the first
  // replacement opens a new undo step; else all join the open step.
  // An item index outside its store throws std::invalid_argument.
  void Apply(IAttrPicks& picks, int command, bool newStep);
  // The group made for the part of a link (-1 ...) in this run, made on
  // first use (logged as added); 0 when it could not be made.
  int GroupForPart(int link, bool* newStep);
  // 0 nothing to do, 1 replace, 2 keep (the source stays).
  int Decide(int command, const tagFIGHEAD& src, tagFIGHEAD& copy, bool bShortHead);

  // ---- current attributes ------------------------------------------------------------
  // The colour chosen on the tool bar's colour button (the palette): the
  // document's and the application's current colour, shown on the button.
  void SetCurrentColor(int index);

  // ---- single entities ---------------------------------------------------------------
  void ApplyCurrentAttributesTo(int index, int kind);
  void TakeAttributesFrom(int index, int kind);
  // 32882 on one entity: its partial drawing, attributes and layer as the
  // take flags say.
  void TakeLayerAndAttributes(int index, int kind);
  // Figure-kind attributes: colour >= 0 written; the layer by the colour
  // correspondence or group/layer (editable layers only).
  void FigApplyKindAttrs(int colour, int layer, int group, tagFIGHEADS* head);
  void FigApplyKindAttrsSolid(int colour, int layer, int group, tagFIGHEAD* head);

  // ---- commands -------------------------------------------------------------------------
  // Registers 32881, 32939-32942, 32987, 33210, 33412 and their step
  // routines.
  void Register(CommandMap& docMap, CommandEngine& engine);
  // The step of the selection commands: event 0 back, 1 the picks.
  void OnSelectionStep(CommandEngine& engine, int command, int event);
  void OnChangeColorAndWidth(CommandEngine& engine);  // 32987
  void OnChangeToLayerAttributes(CommandEngine& engine);  // 33412
  // 33195 on the picks: the groups of the picked entities (ascending) and,
  // after the dialog's OK, their new name (empty: none).  No undo record.
  std::vector<int> MarkedGroups(IAttrPicks& picks);
  bool NameMarkedGroups(IAttrPicks& picks);

 private:
  CDrawDoc& m_doc;
  LayerState& m_layers;
  const AttrCommandSettings& m_settings;
  CurrentAttrSettings& m_current;
  std::vector<int> m_partGroups;  // group made for each part in this run; -1 none
  int m_groupNumber = 0;  // the group 32939 writes
  bool m_newStep = false;
};

}  // namespace tv
