// The delete, delete-all and cut commands.

#include "cad/commands/delete_commands.h"

#include "cad/commands/explode_commands.h"
#include "cad/commands/shape_commands.h"
#include "cad/engine/axis_angle.h"
#include "cad/commands/selection_keeper.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/command_settings.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/engine/snap.h"
#include "cad/model/doc_cut.h"
#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"

namespace tv {

namespace {

constexpr int kPromptDelete = 587;
constexpr unsigned kAskDeleteAll = 588;
constexpr int kPromptCut = 627;
constexpr unsigned kNoteNoUndo = 835;
constexpr unsigned kNoteBackup = 909;
constexpr unsigned kNoteOutsideUnavailable = 996;
constexpr unsigned kNoteBackupFailed = 997;
constexpr unsigned kMbYesNoWarning = 0x34;  // MB_YESNO | MB_ICONWARNING
constexpr int kIdYes = 6;
constexpr int kDragPick = 13;
constexpr int kDragPoint = 11;
constexpr int kDragRect = 27;
// Lines and polylines, circles and ellipses: what the area cut trims.
constexpr int kMaskTrimmed = FIG_LINE | FIG_POLYLINE | FIG_CIRCLE | FIG_ELLIPSE;
// The kinds the area cut hands to explodePickedDimensions when they cross the border.
constexpr int kMaskAnnotations = FIG_DIM | FIG_ANGDIM | FIG_LEADER | FIG_BALLOON;
}  // namespace

namespace {

// The axis angle the area selection turns its rectangle by (0 when off):
// the cut's rectangle is the same.
double SelectionAxis(DocSelection& sel) {
  const DrawContext* dc = sel.temps.Context();
  return IsAxisAngleOn(dc) ? GetAxisAngle(dc) : 0.0;
}

}  // namespace

DeleteCommands::DeleteCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& DeleteCommands::CommandIds() {
  static const std::vector<int> ids = {ID_DELETE_FIGURES, kCmdSplitDisplayDelete, kCmdDeleteAll,
                                       ID_CUT_FIGURES};
  return ids;
}

// The handlers and step routines registered here capture this, so the object has to stay alive for
// as long as the command map or the step registry can call them.
std::size_t DeleteCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnDeleteFigures") return [this] { OnDeleteFigures(); };
    if (name == "OnSplitDisplayDelete") return [this] { OnSplitDisplayDelete(); };
    if (name == "OnDeleteAll") return [this] { OnDeleteAll(); };
    if (name == "OnCutFigures") return [this] { OnCutFigures(); };
    return nullptr;
  });
  docMap.OnUpdate(ID_DELETE_FIGURES,
                  [this](CmdUI& ui) { ui.SetCheck(OnUpdateDeleteFigures() ? 1 : 0); });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::DeleteFigures, [this](CommandEngine&, int e) { StepDeleteFigures(e); });
  steps.Set(StepId::CutFigures, [this](CommandEngine&, int e) { StepCutFigures(e); });
  return n;
}

bool DeleteCommands::OnUpdateDeleteFigures() const {
  return m_engine.nCommand == ID_DELETE_FIGURES;
}

// ---- deleting the picks --------------------------------------------------------------------------

int DeleteCommands::DeletePicked(int newStep) {
  CDrawDoc& d = Doc();
  PickLists& L = m_sel.lists;
  // Opened ahead of the first record, so that the deletions of all twelve lists fall into a single
  // undo step.
  UndoStepGuard step(d);
  // Deleting through the record layer: the listener erases each entity.
  auto walkRecorded = [&](auto& list, int kind) {
    // The test comes before the decrement, so an empty list makes no pass and the unsigned index
    // is not used after it wraps: with three items i runs 2, 1, 0.
    for (auto i = list.size(); i-- > 0;) {
      const auto& it = list[i];
      // CutByRectangle withdraws picks by setting their kind to -1; such items are passed over
      // here.
      if (it.kind < 0 || it.index < 0) continue;
      // The marks list can hold entries without the FIG_POINT bit. Their index names no point
      // entity, so it must not be used to delete one.
      if (kind == FIG_POINT && !(it.kind & FIG_POINT)) continue;
      if (kind == FIG_LINE && it.kind == 0) continue;
      const tagFIGHEADS* h =
          kind == FIG_LINE ? &DocLines(d).At(it.index).head : d.GetFigAt(it.index, kind);
      // No head or a negative state means the entity is not live, and it must not get a deletion
      // record.
      if (!h || h->state < 0) continue;
      // A line with an owner is a member of another entity, so it is not deleted on its own.
      if (kind == FIG_LINE && DocLines(d).OwnerOf(it.index) >= 0) continue;
      list.Hide(it);
      switch (kind) {
        case FIG_LINE:
          d.RecordLineChange(UNDO_DELETED, it.index);
          break;
        case FIG_POLYLINE:
          d.RecordPolylineChange(UNDO_DELETED, it.index);
          break;
        case FIG_CIRCLE:
          d.RecordCircleChange(UNDO_DELETED, it.index);
          break;
        case FIG_ELLIPSE:
          d.RecordEllipseChange(UNDO_DELETED, it.index);
          break;
        case FIG_POINT:
          d.RecordPointChange(UNDO_DELETED, it.index);
          break;
        case FIG_TEXT:
          d.RecordTextChange(UNDO_DELETED, it.index);
          break;
        case FIG_DIM:
          d.RecordDimChange(UNDO_DELETED, it.index);
          break;
        case FIG_ANGDIM:
          d.RecordAngDimChange(UNDO_DELETED, it.index);
          break;
        case FIG_LEADER:
          d.RecordLeaderChange(UNDO_DELETED, it.index);
          break;
        case FIG_BALLOON:
          d.RecordBalloonChange(UNDO_DELETED, it.index);
          break;
        case FIG_HATCH:
          d.RecordHatchChange(UNDO_DELETED, it.index);
          break;
        case FIG_CURVE:
          d.RecordCurveChange(UNDO_DELETED, it.index);
          break;
        default:
          break;
      }
      // Reached only for an entity that passed all the tests above, so a 0 returned means at least
      // one deletion.
      newStep = 0;
    }
  };
  walkRecorded(L.lines, FIG_LINE);
  walkRecorded(L.polylines, FIG_POLYLINE);
  walkRecorded(L.circles, FIG_CIRCLE);
  walkRecorded(L.ellipses, FIG_ELLIPSE);
  walkRecorded(L.marks, FIG_POINT);
  walkRecorded(L.texts, FIG_TEXT);
  walkRecorded(L.dims, FIG_DIM);
  walkRecorded(L.angDims, FIG_ANGDIM);
  walkRecorded(L.leaders, FIG_LEADER);
  walkRecorded(L.balloons, FIG_BALLOON);
  walkRecorded(L.hatches, FIG_HATCH);
  walkRecorded(L.curves, FIG_CURVE);
  // The picks still name the entities by index, so the lists are emptied before anyone uses them
  // again.
  L.ClearAllPicks(false);
  return newStep;
}

// ---- 図形削除 ----------------------------------------------------------------------------------

void DeleteCommands::OnDeleteFigures() {
  EngineHost& host = m_engine.Host();
  // Choosing the command while it is running ends it, so the menu item works as a switch.
  if (m_engine.nCommand == ID_DELETE_FIGURES) {
    m_engine.InterruptCommand(false, 0);
    return;
  }
  if (host.IsSplitDisplayOn()) {
    OnSplitDisplayDelete();
    return;
  }
  // A selected embedded object goes first. This is asked before InterruptCommand, so deleting one
  // leaves the running command undisturbed.
  if (m_hooks.deleteEmbeddedObject && m_hooks.deleteEmbeddedObject()) return;
  m_engine.InterruptCommand(true, ID_DELETE_FIGURES);
  const res::CommandInfo* info = res::FindCommand(ID_DELETE_FIGURES);
  // nResumeCommand is read after the interruption above, not before it. A command missing from the
  // resource table counts as family 0.
  if (!m_engine.BeginSelectionCommand(ID_DELETE_FIGURES, info ? static_cast<int>(info->family) : 0,
                                      m_engine.nResumeCommand))
    return;
  m_engine.State().deleteCursor = true;
  ShowCommandStrip(ID_DELETE_FIGURES);
  // With a held selection the command ends within this call, even when the view could not be drawn
  // on and nothing was deleted.
  if (m_engine.State().selectionHeld) {
    if (host.BeginViewDraw()) {
      DeletePicked(1);
      host.EndViewDraw();
    }
    m_engine.InterruptCommand(false, 0);
    return;
  }
  DeletePrompt();
}

void DeleteCommands::DeletePrompt() {
  m_engine.SetCommandPrompt(kPromptDelete, 0, 0, kDragPick, 1);
  m_engine.SetPickKindMask(FIG_ALL_KINDS);
}

void DeleteCommands::StepDeleteFigures(int event) {
  if (event == kEventPoint) {
    DeletePicked(1);
  } else if (event == kEventBack) {
    UndoLast();
  } else if (event == kEventFinish) {
    // DeletePicked gives back the 1 it was passed only when it found no live pick. Enter with
    // picks therefore deletes them and the command goes on; Enter without picks ends it.
    if (DeletePicked(1) != 0) {
      m_engine.InterruptCommand(false, 0);
      return;
    }
  }
  // Every event that does not end the command sets the prompt and the pick mask again.
  DeletePrompt();
}

void DeleteCommands::OnSplitDisplayDelete() {
  // Checked here too, because the command has an id of its own and does not come only through
  // OnDeleteFigures.
  if (!m_engine.Host().IsSplitDisplayOn()) return;
  if (m_hooks.splitDisplayStep) m_hooks.splitDisplayStep(kEventExecute);
}

// ---- すべて削除 --------------------------------------------------------------------------------

void DeleteCommands::OnDeleteAll() {
  CDrawDoc& d = Doc();
  EngineHost& host = m_engine.Host();
  if (host.MessageBox(d.LoadString(kAskDeleteAll), kMbYesNoWarning) != kIdYes) return;
  // The running command is ended and reset before the stores are emptied, so that it does not go
  // on with picks of figures that are gone.
  m_engine.EndCommand(true);
  m_engine.ResetCommand(true);
  d.DeleteAllFigs(true);
  // The stores start again from 0: group members are registered anew.
  m_sel.UpdateGroupMembers(false);
  if (m_hooks.clearReferenceOverlay) m_hooks.clearReferenceOverlay();
  // Undo records name entities by index, which means nothing after the stores were emptied;
  // canUndo is cleared below to match.
  d.ClearUndoLog();
  d.AppendMainSubfig();
  d.AppendScaleSubfig(true);
  d.UpdateLayersInUse(true);
  m_engine.State().canUndo = false;
  host.RefreshView();
}

// ---- 図形切り取り ------------------------------------------------------------------------------

void DeleteCommands::OnCutFigures() {
  if (!StartCommand(ID_CUT_FIGURES)) return;
  ShowCommandStrip(ID_CUT_FIGURES);
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  CutPrompt();
}

void DeleteCommands::CutPrompt() {
  // Step 2 waits for the second corner and drags a rectangle; any other step asks for the first
  // corner.
  if (StepRef() == 2) m_engine.SetCommandPrompt(kPromptCut, 2, 2, kDragRect, 0);
  else m_engine.SetCommandPrompt(kPromptCut, 1, 2, kDragPoint, 0);
}

void DeleteCommands::ClearTempLines() {
  // Both ways empty the list. The flag is true only between BeginViewDraw and EndViewDraw, when
  // the view can be drawn on.
  if (!m_engine.Host().BeginViewDraw()) {
    m_sel.lists.ClearPickedLines(false);
    return;
  }
  m_sel.lists.ClearPickedLines(true);
  m_engine.Host().EndViewDraw();
}

bool DeleteCommands::CutByRectangle(int* newStep, bool all, const tagBPOINT& first,
                                    const tagBPOINT& second) {
  CDrawDoc& d = Doc();
  PickLists& L = m_sel.lists;
  SelectionSettings& s = m_sel.Settings();
  // Has to exist before the settings are overwritten below; the early returns carry no restoring
  // code of their own.
  SelectionKeeper keep(m_sel, m_engine);
  UndoStepGuard step(d);
  // Parts are made groups only where the grouping exists.
  const bool groupParts = all && m_hooks.groupPickedParts != nullptr;
  auto select = [&](int criterion, int mask) {
    s.nAreaMode = criterion;
    return m_sel.SelectInArea(mask, &first, &second);
  };
  // The running value is passed in and stored back, so once it is 0 a later pass that deletes
  // nothing leaves it 0.
  auto deletePicked = [&] { *newStep = DeletePicked(*newStep); };
  // The selections below must not toggle, add to or keep picks from the user's own selecting, so
  // these modes are switched off first.
  s.bTogglePicks = 0;
  s.bAddMode = 0;
  s.bKeepPicked = 0;
  s.nLineMatchMode = 2;
  L.ClearAllPicks(false);

  // Part members are cut only as groups: without the grouping they are
  // left as they are.
  auto dropPartMembers = [&] {
    if (groupParts) return;
    auto drop = [&](auto& list, int kind) {
      for (auto& it : list) {
        if (it.kind <= 0 || it.index < 0) continue;
        if (kind == FIG_POINT && !(it.kind & FIG_POINT)) continue;
        const tagFIGHEADS* h = d.GetFigAt(it.index, kind);
        // A negative link marks a member of a part. Setting the pick's kind to -1 takes it out of
        // the pick while the entity itself stays unchanged.
        if (h && h->link < 0) it.kind = -1;
      }
    };
    drop(L.lines, FIG_LINE);
    drop(L.polylines, FIG_POLYLINE);
    drop(L.circles, FIG_CIRCLE);
    drop(L.ellipses, FIG_ELLIPSE);
    drop(L.marks, FIG_POINT);
    drop(L.texts, FIG_TEXT);
    drop(L.dims, FIG_DIM);
    drop(L.angDims, FIG_ANGDIM);
    drop(L.leaders, FIG_LEADER);
    drop(L.balloons, FIG_BALLOON);
    drop(L.hatches, FIG_HATCH);
    drop(L.curves, FIG_CURVE);
  };
  // Only entities on editable layers are changed.
  s.nPickCheckMode = 1;

  // 1. Parts wholly inside go whole (a drawing without parts needs no
  // look).
  const bool parts = d.m_Parts.Count() > 0;
  // Parts are picked as wholes in steps 1 and 2; otherwise the members inside the rectangle would
  // be taken out of a part that crosses it.
  d.m_bGroupPick = 1;
  m_sel.SetPickMask(FIG_PART);
  if (parts) {
    // Marks left by an earlier selection must not carry over into this one.
    d.ResetGroupPartMarks(FIG_GROUP | FIG_PART);
    select(kAreaInside, FIG_ALL_KINDS);
    deletePicked();
  }

  // 2. Parts that cross become groups.
  if (groupParts && parts) {
    d.ResetGroupPartMarks(FIG_GROUP | FIG_PART);
    // The hook is called only when there is something to group, judged by the selection's result
    // or by the lists themselves.
    if (select(kAreaPartly, FIG_ALL_KINDS) > 0 || L.HasPickedEntities()) {
      if (!m_hooks.groupPickedParts()) return false;
      *newStep = 0;
    }
    L.ClearAllPicks(false);
  }

  // 3. Everything wholly inside.
  d.m_bGroupPick = 0;
  m_sel.SetPickMask(FIG_ALL_KINDS);
  d.ResetGroupPartMarks(FIG_GROUP | FIG_PART);
  select(kAreaInside, FIG_ALL_KINDS);
  // Must stand between selecting and deleting, or members of ungrouped parts would be deleted one
  // by one.
  dropPartMembers();
  deletePicked();

  // 4. What crosses and cannot be trimmed as it is gets dissolved.
  bool dissolved = false;
  d.ResetGroupPartMarks(FIG_GROUP | FIG_PART);
  select(kAreaPartly, FIG_POLYLINE);
  dropPartMembers();
  for (auto& it : L.polylines) {
    if (it.kind <= 0 || it.index < 0) continue;
    // Withdrawn before the dissolve, so the list no longer names a polyline that has been replaced
    // by lines.
    it.kind = -1;
    // A polyline with a first segment can be trimmed as it is in step 6; only one without segments
    // is dissolved.
    if (d.m_Polylines[it.index].firstSegment >= 0) continue;
    if (!ExplodeFigureToLines(d, it.index, FIG_POLYLINE)) return false;
    *newStep = 0;
    dissolved = true;
  }
  L.ClearAllPicks(false);
  if (m_hooks.explodePickedDimensions) {
    select(kAreaPartly, kMaskAnnotations);
    dropPartMembers();
    const bool any =
        AnyPickedEntity(L.dims) || AnyPickedEntity(L.angDims) || AnyPickedEntity(L.leaders) || AnyPickedEntity(L.balloons);
    if (any) {
      if (!m_hooks.explodePickedDimensions()) return false;
      *newStep = 0;
      dissolved = true;
    }
    L.ClearAllPicks(false);
  }
  if (m_hooks.convertPickedHatchesToLines) {
    select(kAreaPartly, FIG_HATCH);
    dropPartMembers();
    if (AnyPickedEntity(L.hatches)) {
      if (!m_hooks.convertPickedHatchesToLines()) return false;
      *newStep = 0;
      dissolved = true;
    }
    L.ClearAllPicks(false);
  }
  // Curves are not in kMaskTrimmed, so each one that crosses is dissolved, whatever its form.
  select(kAreaPartly, FIG_CURVE);
  dropPartMembers();
  for (auto& it : L.curves) {
    if (it.kind <= 0 || it.index < 0) continue;
    it.kind = -1;
    if (!ExplodeFigureToLines(d, it.index, FIG_CURVE)) return false;
    *newStep = 0;
    dissolved = true;
  }
  L.ClearAllPicks(false);

  // 5. What is now wholly inside (only what was dissolved can be new).
  if (dissolved) {
    // A polyline dissolved into three lines may have its middle one wholly inside: that line is
    // deleted here, and the two that cross are left for step 6.
    d.ResetGroupPartMarks(FIG_GROUP | FIG_PART);
    select(kAreaInside, FIG_ALL_KINDS);
    dropPartMembers();
    deletePicked();
  }

  // 6. What crosses is trimmed.
  d.ResetGroupPartMarks(FIG_GROUP | FIG_PART);
  select(kAreaPartly, kMaskTrimmed);
  dropPartMembers();
  // Gathered before the next line empties the lists they are read from.
  const CutTargets targets = PickedCutTargets(L);
  L.ClearAllPicks(true);
  const double axis = SelectionAxis(m_sel);
  // Five points, the last equal to the first, so that side i runs from outline[i] to outline[i +
  // 1].
  tagBPOINT outline[5];
  CmdAxisRectFromCorners(second, nullptr, outline, first, axis);
  const CutArea area =
      axis != 0 ? CutArea::FromOutline(outline, axis) : CutArea::FromCorners(first, second);
  return CutPickedByRect(d, area, 1, targets, newStep);
}

void DeleteCommands::CutOutside(const tagBPOINT& second) {
  CDrawDoc& d = Doc();
  EngineHost& host = m_engine.Host();
  auto backToFirst = [&] {
    ClearAllPicks();
    StepRef() = 1;
  };
  // Both halves of the exchange are required, and this is checked before the backup, so neither a
  // file nor the drawing is touched when one is unset.
  if (!m_hooks.copyRectToFigureFile || !m_hooks.replaceFiguresFromCopyFile) {
    host.StatusWarn(static_cast<int>(kNoteOutsideUnavailable));
    backToFirst();
    return;
  }
  // The automatic backup is the way back: without it nothing changes.
  if (!host.AutoSave()) {
    host.StatusWarn(static_cast<int>(kNoteBackupFailed));
    backToFirst();
    return;
  }
  // This backup counts as an automatic save, so the time of the last one moves to now.
  m_engine.autoSave.lastSave = host.Now();
  tagBPOINT outline[5];
  CmdAxisRectFromCorners(second, nullptr, outline, m_firstCorner, SelectionAxis(m_sel));
  if (!m_hooks.copyRectToFigureFile(outline, m_engine.Settings().edit.CutAllFigures != 0)) {
    backToFirst();
    return;
  }
  // The picks name figures that are about to be replaced.
  m_sel.lists.ClearAllPicks(false);
  if (!m_hooks.replaceFiguresFromCopyFile()) {
    backToFirst();
    return;
  }
  host.RefreshView();
  // The log describes the figures just replaced. It is emptied only after success; the failure
  // returns above keep it.
  d.ClearUndoLog();
  m_engine.EndCommand(true);
  m_engine.ResetCommand(true);
  // The command starts afresh on the new figures. The notice follows it, so that the start does
  // not overwrite the message.
  OnCutFigures();
  d.StatusNotice(kNoteBackup, 0);
}

void DeleteCommands::StepCutFigures(int event) {
  CDrawDoc& d = Doc();
  // Options are taken at every event, so a change made between the two corners still applies to
  // the cut.
  if (m_hooks.takeOptions) m_hooks.takeOptions();
  d.StatusNotice(m_engine.Settings().edit.CutOutside ? kNoteNoUndo : 0, 0);
  // A reference to the stored step: what is assigned below is what CutPrompt reads at the end.
  int& step = StepRef();
  if (event == kEventBack) {
    if (step <= 1) {
      // At the first step, going back removes the outline left by the last cut and undoes that
      // cut.
      ClearTempLines();
      UndoLast();
    } else {
      RemoveLastMark();
      step = 1;
    }
  } else if (event == kEventPoint) {
    if (step <= 1) {
      tagBPOINT p{0, 0};
      Snapped(&p);
      ClearTempLines();
      Mark(p, 0, -1);
      m_firstCorner = p;
      // The rubber rectangle starts from the snapped corner, the same point the cut uses.
      m_engine.State().areaStart = p;
      m_engine.State().dragBasePoint = p;
      step = 2;
    } else {
      const tagBPOINT second = m_engine.State().clickPoint;
      // Two equal corners span no rectangle; the command stays at step 2 and waits for another
      // point.
      if (GeoPointsEqual(&second, &m_firstCorner)) return;
      ClearMarks();
      if (m_engine.Settings().edit.CutOutside) {
        CutOutside(second);
      } else {
        int newStep = 1;
        bool ok;
        {
          // The inner block closes the undo step before the picks are cleared and the outline is
          // drawn. CutByRectangle's own guard joins this step.
          UndoStepGuard undo(d);
          ok = CutByRectangle(&newStep, m_engine.Settings().edit.CutAllFigures != 0, m_firstCorner,
                              second);
        }
        ClearAllPicks();
        if (ok) {
          tagBPOINT outline[5];
          CmdAxisRectFromCorners(second, nullptr, outline, m_firstCorner, SelectionAxis(m_sel));
          // The four sides stay on show as temporary lines until the next first corner or a step
          // back clears them.
          for (int i = 0; i < 4; ++i) m_sel.lists.AddPickedTempLine({outline[i], outline[i + 1]});
        }
        step = 1;
      }
    }
  }
  CutPrompt();
}

}  // namespace tv
