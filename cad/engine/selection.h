#pragma once
// The selection of a document: the process-wide selection settings (nine
// of them kept in the profile as "Hit_Area"), adding one entity to the
// selection or picking it off again, whole groups and parts, the commands
// that select everything, a layer group, a layer, a partial drawing or the
// figures of the previous operation, the per-command selection policy, the
// editability checks, area selection with its stretch marking, and the
// walks over the selection (bounding box, group marks, temporary figures).
//
// DocSelection belongs to one CDrawDoc.  It owns the pick lists
// (pick_list.h), the temporary figures (temp_figures.h), the stretch marks
// and the area (area_select.h), and plugs itself into the document (pick
// host) and the command engine (selection hooks, among them the emptying
// of its work lists and temporary figures when a command ends) with Attach.
//
// The selection modes are the program's SelectionSettings
// (program_settings.h), shared with the command engine (bGroupMode,
// bContinuousSelection) and the snap and selection mode commands
// (snap_commands.h): a DocSelection with an engine uses the engine's, one
// without keeps its own.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "cad/engine/area_select.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/program_settings.h"
#include "cad/engine/temp_figures.h"
#include "common/geometry/geo.h"
#include "cad/res/ids/command_ids.h"

namespace cw {
class Profile;
}

namespace tv {

class CDrawDoc;
class CommandEngine;
class CommandMap;

// Status messages of the selection.
inline constexpr int kMsgLayerNotEditable = 565;  // "ﾚｲﾔ不可\n図形のレイヤが編集可能か..."
inline constexpr int kMsgPartMember = 566;  // "部品不可\n変更するには、..."
inline constexpr int kMsgPartInSingleMode = 671;  // "部品不可\n個別モードでは..."
inline constexpr int kMsgNoSelectableKind = 805;  // "選択図形OFF\n［選択図形の設定］を..."

// Command ids.
inline constexpr int kCmdSelectAll = ID_SELECT_ALL;
inline constexpr int kCmdSelectPartialDrawing = ID_SELECT_PARTIAL_DRAWING;
inline constexpr int kCmdSelectLayerGroup = ID_SELECT_LAYER_GROUP;
inline constexpr int kCmdSelectLayer = ID_SELECT_LAYER;
inline constexpr int kCmdSelectPrevious = ID_SELECT_PREVIOUS;
inline constexpr int kCmdPrintArea = ID_PRINT_AREA;

// What the selection asks of the command subsystems.  Each has a default.
struct SelectionHooks {
  // The stretch sub-mode of the running stretch command: 1 select, 2 toggle
  // only, 3 set the kind value.  Default 1.
  std::function<int()> stretchSubMode;
  // The alignment option of 33216 (groups only).  Default false.
  std::function<bool()> alignGroupsOnly;
  // Whether any of the colour, line-type and width check boxes of the
  // option bar of 32881 is checked.  Default false.
  std::function<bool()> attrChangeChecks;
  // The warning beep with MB_ICONWARNING.  Default: the engine host's beep.
  std::function<void()> beepWarning;
  // A status message by string id (565, 566, 671, 805).  Default: the
  // engine host's StatusWarn, else the document's.
  std::function<void(int id)> statusWarn;
};

// Appends every member of src to the member lists of dst.
void FigGroupCopyMembers(const tagFIGGROUP* src, tagFIGGROUP* dst);
// The 16-byte head of an entity of `kind`; null for points and texts.
const tagFIGHEAD* FullHeadOf(int kind, const tagFIGHEADS* head);

class DocSelection {
 public:
  explicit DocSelection(CDrawDoc& doc, CommandEngine* engine = nullptr);
  // Detaches from the document and the engine, which must outlive it.
  ~DocSelection();
  DocSelection(const DocSelection&) = delete;
  DocSelection& operator=(const DocSelection&) = delete;

  // Plugs the pick lists into the document and the selection into the
  // engine's hooks (when there is an engine).
  void Attach();

  CDrawDoc& Doc() { return m_doc; }
  CommandEngine* Engine() { return m_engine; }
  // The selection modes this selection reads and changes.
  SelectionSettings& Settings() { return m_settings; }
  SelectionHooks& Hooks() { return m_hooks; }

  PickLists lists;
  StretchMarks stretch;
  AreaFrame area;
  TempFigures temps;

  // The pick filter's mask when there is no engine.
  int pickMaskNoEngine = 258300;
  // Entities selected (added, or picked off and on again) by the last
  // SelectInArea.
  int lastSelected = 0;
  // The document's area-selection state when there is no engine (1: all
  // layer groups).
  int areaSelectionStateNoEngine = 1;

  // ---- one entity ------------------------------------------------------------------------
  // value < 0: value = kind and the keep flag is bKeepPicked; otherwise
  // the keep flag is 0.  Mode 1 select or toggle, 2 toggle only when
  // present, 3 set the kind value of a present item.
  void SelectEntity(int index, int kind, int value, int mode);
  void SelectLine(int index, int mode, int value, bool keep);
  void SelectPolyline(int index, int mode, int value, bool keep);
  void SelectCircle(int index, int mode, int value, bool keep);
  void SelectEllipse(int index, int mode, int value, bool keep);
  void SelectPoint(int index, int mode, int value, bool keep);
  void SelectText(int index, int mode, int value, bool keep);
  void SelectDim(int index, int mode, int value, bool keep);
  void SelectAngDim(int index, int mode, int value, bool keep);
  void SelectLeader(int index, int mode, int value, bool keep);
  void SelectBalloon(int index, int mode, int value, bool keep);
  void SelectHatch(int index, int mode, int value, bool keep);
  void SelectCurve(int index, int mode, int value, bool keep);

  // ---- criteria and policy ------------------------------------------------------------------
  void SelectByCriterion(int mode);
  void SelectPreviousFigures();
  // Sets the group-pick flag, nPickCheckMode and the pick filter by the
  // running command; 1 when the command takes a selection.
  int ApplySelectionPolicy();
  void SetAreaCriterion(int mode, int toggle);
  int CheckEditable(int kind, int index);

  // ---- commands -------------------------------------------------------------------------------
  void OnSelectAll();
  bool OnUpdateSelectAll() const;
  void OnSelectPartialDrawing() { SelectByCriterion(kAreaSubfig); }
  void OnSelectLayerGroup() { SelectByCriterion(kAreaLayerGroup); }
  void OnSelectLayer() { SelectByCriterion(kAreaLayer); }
  void OnSelectPrevious();
  bool OnUpdateSelectBy() const;
  // Registers 32966, 33352, 32958, 32959, 33183 and their update handlers.
  void Register(CommandMap& docMap);

  // ---- groups and parts ------------------------------------------------------------------------
  void PickGroupInArea(int link, int mode);
  void PickGroupMembers(int link);
  void UpdateGroupMembers(bool bUpdate);
  void AddGroupMember(int index, int link, int kind);
  void RemoveGroupMember(int link, int index, int kind);
  // Registration counters: lines, polylines, circles, ellipses, points,
  // texts, dimensions, angular dimensions, leaders, balloons, curves, hatches.
  std::array<int, 12> memberCounters{};

  // ---- walks ------------------------------------------------------------------------------------
  // 0 bounding box (into the document's m_ExtMin / m_ExtMax), 1 and 2 group
  // marks, 3 group marks of groups only, 4 temporary figures.  Returns 1,
  // or 0 when operation 4 stopped on a failed add.
  int ForEachPicked(int op, int key);

  // ---- area selection ---------------------------------------------------------------------------
  // Selects the entities of the kinds in mask that meet nAreaMode;
  // corners may be null (criteria 5 to 8).  Returns lastSelected.
  int SelectInArea(int mask, const tagBPOINT* corner1, const tagBPOINT* corner2);
  void SelectEntityInArea(int kind, int index);
  int IsGroupInArea(int link, int mode);
  int CanPickEntity(int kind, int index);
  int IsEntityInArea(int index, int kind);
  void MarkStretchEntity(int kind, int index);
  int StretchSegmentEnds(const tagBLINE& seg, int kind) const;
  int AreaTestSegments(const tagBLINE* segs, int count, int mode) const;
  int AreaTestPath(const tagBPOINT* pts, int count, int mode) const;
  // Ends the stretch marking: stretch kinds back to their bits, every mark
  // dropped.
  void ClearStretchMarks();

  // ---- attribute filter -------------------------------------------------------------------------
  // The head of an entity of `kind` (its 16-byte head for every kind but
  // points and texts) against AttrFilter.
  bool MatchesAttrFilter(int kind, const tagFIGHEADS* head) const;
  bool PassesAttrFilter(int kind, const tagFIGHEADS* head) const;

  // The running command (0 without an engine) and the pick filter's mask.
  int RunningCommand() const;
  int PickMask() const;
  void SetPickMask(int mask);
  double RayLength() const;

 private:
  template <class List, class MakeItem, class On, class Off>
  void SelectOrToggle(List& list, int index, int mode, int value, bool keep, MakeItem make, On on,
                      Off off);
  bool PassesFilters(int d, int index, const tagFIGHEADS* head);
  bool LayerGroupRule(const tagFIGHEADS* head) const;
  bool AttrRule(int kind, const tagFIGHEADS* head) const;
  void Warn(int id);
  void Beep();
  bool BeginDraw();
  void EndDraw();
  int StretchSubMode() const;
  void MarkPath(int kind, int index, const std::vector<tagBPOINT>& pts, int count, int subMode);
  int ArcStretchKind(const tagBCIRC& arc, int bit) const;

  CDrawDoc& m_doc;
  CommandEngine* m_engine;
  SelectionSettings m_ownSettings;  // used without an engine
  SelectionSettings& m_settings;
  SelectionHooks m_hooks;
};

}  // namespace tv
