// Partial-drawing and scale-area commands.
#include "cad/commands/subfig_commands.h"

#include <cmath>

#include "cad/commands/shape_commands.h"
#include "cad/commands/transform_engine.h"
#include "cad/engine/area_select.h"
#include "cad/engine/command_engine.h"
#include "cad/engine/dim_settings_data.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/display_state.h"
#include "cad/engine/drag_constraint.h"
#include "cad/engine/drag_display.h"
#include "cad/engine/engine_host.h"
#include "cad/engine/option_readback.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/layers/scale_area_ops.h"
#include "cad/layers/subfig_ops.h"
#include "cad/model/doc_internal.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

namespace {

// OnShow maps its argument 0, 1 and 2 to the first three of these ids in this order.
constexpr int kInvertSubfigs = 33438;
constexpr int kShowWriteSubfigOnly = 33439;
constexpr int kShowAllSubfigs = 33440;
constexpr int kShowScaleAreas = 32951;

constexpr int kPromptMovePart = 827;
constexpr int kPromptMoveBase = 474;
constexpr int kPromptPartAttrs = 828;
constexpr int kPromptAreaAdd = 567;
constexpr int kPromptAreaDelete = 568;
constexpr int kPromptAreaPick = 839;
constexpr int kPromptAreaMoveTo = 840;
constexpr int kPromptCornerPick = 841;
constexpr int kPromptCornerTo = 842;
constexpr unsigned kNoteNoUndoBackup = 835;
constexpr unsigned kNoteBackup = 909;
constexpr unsigned kWarnNoUndo = 832;
constexpr int kStripPartAttrs = 593;

constexpr int kDragPoint = 11;
constexpr int kDragRect = 27;
constexpr int kDragPick = 10;
constexpr int kDragBox = 20;
constexpr int kDragMove = 36;
constexpr int kDragCorner = 44;
constexpr double kSame = 0.001;
constexpr unsigned kYesNo = 4;
constexpr int kIdYes = 6;
// ﾊﾞｯｸｱｯﾌﾟを保存できませんでした。\n元に戻せませんが実行しますか？
const char kAskNoBackup[] =
    "\xca\xde\xaf\xb8\xb1\xaf\xcc\xdf\x82\xf0\x95\xdb\x91\xb6\x82\xc5\x82\xab\x82\xdc\x82\xb9"
    "\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\n\x8c\xb3\x82\xc9\x96\xdf\x82\xb9\x82\xdc\x82\xb9"
    "\x82\xf1\x82\xaa\x8e\xc0\x8d\x73\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";

}  // namespace

// Works on a pick list of its own, so the user's selection is neither used nor changed. The result
// is true when the partial drawing holds nothing, as there is then nothing that could fail; in
// that case the document is not marked as modified.
bool TransformSubfigEntities(CDrawDoc& doc, const DimSettings& dim, int subfig,
                             const tagGEOMATRIX& m) {
  PickLists lists(doc);
  auto pick = [&](auto& list, auto& store, int kind) {
    const int n = store.Count();
    for (int i = 0; i < n; ++i) {
      const auto& rec = store[i];
      // The index loop also meets records with a negative state, which are not live and must not
      // be transformed.
      if (rec.head.state < 0 || rec.head.subfig != subfig) continue;
      list.Add(list.Make(kind, i));
    }
  };
  pick(lists.lines, doc.m_Lines, FIG_LINE);
  pick(lists.polylines, doc.m_Polylines, FIG_POLYLINE);
  pick(lists.circles, doc.m_Circles, FIG_CIRCLE);
  pick(lists.ellipses, doc.m_Ellipses, FIG_ELLIPSE);
  pick(lists.marks, doc.m_Marks, FIG_POINT);
  pick(lists.texts, doc.m_Texts, FIG_TEXT);
  pick(lists.dims, doc.m_Dims, FIG_DIM);
  pick(lists.angDims, doc.m_AngDims, FIG_ANGDIM);
  pick(lists.leaders, doc.m_Leaders, FIG_LEADER);
  pick(lists.balloons, doc.m_Balloons, FIG_BALLOON);
  pick(lists.hatches, doc.m_Hatches, FIG_HATCH);
  pick(lists.curves, doc.m_Curves, FIG_CURVE);
  if (!lists.AnyPickListNonEmpty()) return true;
  SelectionTransform xf(doc, lists, dim);
  // TransformSelection takes a pointer it may write through, so it gets a copy of the caller's
  // const matrix.
  tagGEOMATRIX copy = m;
  const int r = xf.TransformSelection(&copy, 0, 0, true);
  doc.SetModifiedFlag();
  return r != 0;
}

SubfigCommands::SubfigCommands(CommandEngine& engine, SnapEngine& snap, DocSelection& selection)
    : CommandSet(engine, snap, selection) {}

const std::vector<int>& SubfigCommands::CommandIds() {
  static const std::vector<int> ids = {
      ID_PARTIAL_DRAWING_SETTINGS, ID_SELECT_WRITE_PARTIAL_DRAWING, kInvertSubfigs,
      kShowWriteSubfigOnly,        kShowAllSubfigs,                 ID_MOVE_PARTIAL_DRAWING,
      ID_MOVE_PARTIAL_DRAWING_BASE, ID_PARTIAL_DRAWING_ATTRIBUTES,  ID_SCALE_AREA,
      ID_MOVE_SCALE_AREA,          ID_RESIZE_SCALE_AREA,            ID_DELETE_SCALE_AREA,
      kShowScaleAreas};
  return ids;
}

std::size_t SubfigCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnPartialDrawingSettings") return [this] { OnPartialDrawingSettings(); };
    if (name == "OnSelectWritePartialDrawing") return [this] { OnSelectWritePartialDrawing(); };
    if (name == "OnInvertPartialDrawings") return [this] { OnShow(0); };
    if (name == "OnShowWritePartialDrawingOnly") return [this] { OnShow(1); };
    if (name == "OnShowAllPartialDrawings") return [this] { OnShow(2); };
    // From a menu or key they work on the write partial drawing; the
    // settings dialog starts them on the one chosen there.
    if (name == "OnMovePartialDrawing") return [this] {
        m_movePart = Doc().m_nCurSubfig;
        OnMovePartialDrawing();
      };
    if (name == "OnMovePartialDrawingBase") return [this] {
        m_movePart = Doc().m_nCurSubfig;
        OnMovePartialDrawingBase();
      };
    if (name == "OnPartialDrawingAttributes") return [this] { OnPartialDrawingAttributes(); };
    if (name == "OnScaleArea") return [this] { OnScaleArea(); };
    if (name == "OnMoveScaleArea") return [this] { OnMoveScaleArea(); };
    if (name == "OnResizeScaleArea") return [this] { OnResizeScaleArea(); };
    if (name == "OnDeleteScaleArea") return [this] { OnDeleteScaleArea(); };
    if (name == "OnShowScaleAreas") return [this] { OnShowScaleAreas(); };
    return nullptr;
  });
  // The menu entry is checked while scale areas are shown; without a display hook it stays enabled
  // but unchecked.
  docMap.OnUpdate(kShowScaleAreas, [this](CmdUI& ui) {
    ui.Enable();
    ui.SetCheck(m_hooks.display && m_hooks.display->bShowScaleAreas ? 1 : 0);
  });
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::MovePartialDrawing,
            [this](CommandEngine&, int e) { StepMovePartialDrawing(e); });
  steps.Set(StepId::MovePartialDrawingBase,
            [this](CommandEngine&, int e) { StepMovePartialDrawingBase(e); });
  // 33210's step is the attribute engine's (cad/layers/attr_engine.h).
  steps.Set(StepId::ScaleArea, [this](CommandEngine&, int e) { StepScaleArea(e); });
  steps.Set(StepId::MoveScaleArea, [this](CommandEngine&, int e) { StepMoveScaleArea(e); });
  steps.Set(StepId::ResizeScaleArea, [this](CommandEngine&, int e) { StepResizeScaleArea(e); });
  steps.Set(StepId::DeleteScaleArea, [this](CommandEngine&, int e) { StepDeleteScaleArea(e); });
  return n;
}

void SubfigCommands::Refresh() { m_engine.Host().RefreshView(); }

// ---- the settings dialog (33209) -------------------------------------------------------------

void SubfigCommands::OnPartialDrawingSettings() {
  if (!m_hooks.runSettingsDialog) return;
  CDrawDoc& d = Doc();
  EngineHost& host = m_engine.Host();
  const bool split = host.IsSplitDisplayOn();
  // The interruption is paired with one of the endings below: the command goes on after
  // InterruptCommand(false, 0), or it is ended for good. In split display no command is
  // interrupted, so none of those endings apply.
  if (!split) m_engine.InterruptCommand(true, ID_PARTIAL_DRAWING_SETTINGS);
  bool deleted = false, transformed = false, recordsChanged = false;
  int moveKind = 0, movePart = -1;
  // Each transformation requested in the dialog is carried out with the dialog closed, after which
  // a fresh model is built and the dialog opens again. The loop ends with the first round whose
  // result is not positive.
  for (;;) {
    MarkSubfigsUsed(d);
    SubfigDialogModel model(d, KeepWriteLayer());
    model.confirm = [this](int) {
      ClearAllPicks();
      m_sel.SelectByCriterion(kAreaSubfig);
    };
    m_hooks.runSettingsDialog(model);
    // What follows runs however the dialog was closed: no area stays bound
    // to a deleted partial drawing and the write partial drawing is taken.
    ClearAllPicks();
    // These flags gather over all rounds, since a deletion in the first round still decides the
    // ending after a later one.
    deleted = deleted || model.deleted;
    recordsChanged = recordsChanged || model.recordsChanged || model.deleted;
    if (model.deleted) d.SetModifiedFlag();
    // A positive result is the number of the partial drawing to transform by model.matrix, so
    // number 0 cannot be transformed this way.
    if (model.result > 0) {
      TransformSubfigEntities(d, m_engine.Settings().dim, model.result, model.matrix);
      transformed = true;
      SyncScaleAreasWithSubfigs(d);
      // The write partial drawing chosen in the dialog may have been deleted there as well; number
      // 0 then takes its place.
      d.SelectWritePartialDrawing(SubfigIsLive(d, model.write) ? model.write : 0);
      Refresh();
      continue;
    }
    if (model.displayChanged || deleted || transformed || recordsChanged) Refresh();
    moveKind = model.moveKind;
    movePart = model.movePart;
    SyncScaleAreasWithSubfigs(d);
    d.SelectWritePartialDrawing(SubfigIsLive(d, model.write) ? model.write : 0);
    break;
  }
  // With no follow-up command asked for, a deletion outranks a transformation: if both took place,
  // the undo log is cleared and the transformation cannot be stepped back either.
  if (moveKind == 0) {
    if (deleted) {
      // The deletion of a record cannot be taken back: entities stepped
      // back into it would name a partial drawing that is gone.
      if (!split) {
        m_engine.nResumeCommand = 0;
        m_engine.EndCommand(true);
        m_engine.ResetCommand(true);
      }
      d.ClearUndoLog();
    } else if (transformed) {
      // The transformation is one undo step of its own; the interrupted
      // command is ended so that the step is not mixed with its input.
      if (!split) {
        m_engine.nResumeCommand = 0;
        m_engine.EndCommand(true);
        m_engine.ResetCommand(true);
      }
    } else if (!split) {
      m_engine.InterruptCommand(false, 0);
    }
    if (split && recordsChanged) Refresh();
    return;
  }
  // A follow-up command takes over from here, so the interrupted one must not be resumed after it.
  // m_movePart has to be set before the calls below, which read it; menu handlers set it to the
  // write partial drawing instead.
  m_engine.nResumeCommand = 0;
  m_movePart = movePart;
  if (moveKind == 1) {
    // A partial drawing without entities has nothing to carry along, so only its base point is
    // moved.
    if (SubfigHoldsEntities(d, movePart)) OnMovePartialDrawing();
    else OnMovePartialDrawingBase();
  } else if (moveKind == 2) {
    OnMovePartialDrawingBase();
  } else {
    OnPartialDrawingAttributes();
  }
}

// ---- 33436 and the show commands -------------------------------------------------------------

void SubfigCommands::OnSelectWritePartialDrawing() {
  if (!m_hooks.runSelectDialog) return;
  CDrawDoc& d = Doc();
  bool shownChanged = false;
  const int chosen = m_hooks.runSelectDialog(&shownChanged);
  // A negative answer, the partial drawing that is already current and one that is not live are
  // all ignored. The view may still need a refresh then, because the dialog can report a display
  // change by itself.
  if (chosen >= 0 && chosen != d.m_nCurSubfig && SubfigIsLive(d, chosen)) {
    if (SelectWriteSubfig(d, chosen, KeepWriteLayer())) shownChanged = true;
  }
  if (shownChanged && !m_engine.Host().IsSplitDisplayOn()) Refresh();
}

// The value of how is cast straight to SubfigShow, so 0, 1 and 2 must match the order of that
// enumeration. The two InterruptCommand calls bracket the change and let the running command
// continue.
void SubfigCommands::OnShow(int how) {
  const int id = how == 0 ? kInvertSubfigs : how == 1 ? kShowWriteSubfigOnly : kShowAllSubfigs;
  m_engine.InterruptCommand(true, id);
  ShowSubfigs(Doc(), static_cast<SubfigShow>(how), KeepWriteLayer());
  Refresh();
  m_engine.InterruptCommand(false, 0);
}

// ---- 33207: move a partial drawing with its entities -----------------------------------------

void SubfigCommands::OnMovePartialDrawing() {
  CDrawDoc& d = Doc();
  // Number 0 has no move of its own. The test comes before StartCommand, so a refused call leaves
  // the running command as it is.
  if (m_movePart <= 0 || !SubfigIsLive(d, m_movePart)) return;
  TakeOptions();
  if (!StartCommand(ID_MOVE_PARTIAL_DRAWING)) return;
  const tagSUBFIG& s = d.m_Subfigs[m_movePart];
  const tagBPOINT base{s.originX, s.originY};
  // All its entities, picked with it as the write partial drawing for the
  // moment; their box is the drag preview.
  const int keep = d.m_nCurSubfig;
  // SelectByCriterion goes by the current partial drawing, so the number is swapped for this one
  // call and restored at once, before other code can take it for the write partial drawing.
  d.m_nCurSubfig = m_movePart;
  m_sel.SelectByCriterion(kAreaSubfig);
  d.m_nCurSubfig = keep;
  m_sel.temps.SetTempRectangle();
  ClearMarks();
  Mark(base, 0, -1);
  m_engine.State().dragBasePoint = base;
  m_engine.SetCommandPrompt(kPromptMovePart, 0, 0, kDragMove, 0);
  d.StatusNotice(kNoteNoUndoBackup, 0);
}

void SubfigCommands::StepMovePartialDrawing(int event) {
  CDrawDoc& d = Doc();
  auto end = [this] {
    m_sel.temps.ClearTempFigures();
    ClearAllPicks();
    m_engine.EndCommand(true);
    m_engine.ResetCommand(true);
  };
  // A step back or any other event cancels the move, as does a partial drawing that is no longer
  // live. Nothing has been changed up to this point.
  if (event != kEventPoint || !SubfigIsLive(d, m_movePart)) {
    end();
    return;
  }
  TakeOptions();
  tagSUBFIG& s = d.m_Subfigs[m_movePart];
  tagBPOINT base{s.originX, s.originY};
  tagBPOINT p;
  Snapped(&p);
  double length = 0, angle = 0;
  DragConstraint(m_engine, m_sel.temps.Context()).ConstrainDrag(&base, &p, &length, &angle);
  // The vector has to be taken before the origin is overwritten below. From (100, 50) to (130, 40)
  // it is (30, -10), and the entities are moved by the same amount as the base point.
  const tagBPOINT v{p.x - s.originX, p.y - s.originY};
  const bool holds = SubfigHoldsEntities(d, m_movePart);
  // AutoSave runs only when there are entities to move. If it fails, any answer other than yes
  // ends the command with origin and entities unchanged.
  if (holds && !m_engine.Host().AutoSave()) {
    // Without the backup the move could not be taken back at all: asked.
    if (m_engine.Host().MessageBox(kAskNoBackup, kYesNo) != kIdYes) {
      end();
      return;
    }
  } else if (holds) {
    d.StatusNotice(kNoteBackup, 0);
  }
  s.originX = p.x;
  s.originY = p.y;
  if (holds) {
    // The picks made at the start served the preview; the transform below collects the entities
    // anew in its own list.
    ClearAllPicks();
    tagGEOMATRIX m;
    GeoMatrixInit(&m);
    GeoMatrixTranslate(&v, &m);
    TransformSubfigEntities(d, m_engine.Settings().dim, m_movePart, m);
  }
  // The origin is written directly into the record, so an undo of the entity move alone would part
  // the entities from their base point. Emptying the log leaves no such step.
  d.ClearUndoLog();
  d.SetModifiedFlag();
  end();
  Refresh();
}

// ---- 33208: move the base point --------------------------------------------------------------

void SubfigCommands::OnMovePartialDrawingBase() {
  CDrawDoc& d = Doc();
  if (m_movePart <= 0 || !SubfigIsLive(d, m_movePart)) return;
  if (!StartCommand(ID_MOVE_PARTIAL_DRAWING_BASE)) return;
  const tagSUBFIG& s = d.m_Subfigs[m_movePart];
  ClearMarks();
  Mark({s.originX, s.originY}, 0, -1);
  m_engine.SetCommandPrompt(kPromptMoveBase, 0, 0, kDragPoint, 0);
  d.StatusWarn(kWarnNoUndo);
}

void SubfigCommands::StepMovePartialDrawingBase(int event) {
  CDrawDoc& d = Doc();
  // Only a click on a live partial drawing goes on. Unlike the move with entities, a click does
  // not end this command: the base point can be set again and again until another event arrives.
  if (event != kEventPoint || !SubfigIsLive(d, m_movePart)) {
    ClearMarks();
    m_engine.EndCommand(true);
    m_engine.ResetCommand(true);
    return;
  }
  tagBPOINT p;
  Snapped(&p);
  tagSUBFIG& s = d.m_Subfigs[m_movePart];
  // Only the origin changes; the entities keep their place.
  s.originX = p.x;
  s.originY = p.y;
  ClearMarks();
  Mark(p, 0, -1);
  d.SetModifiedFlag();
  m_engine.ShowPrompt(kPromptMoveBase);
}

// ---- 33210: entities into the write partial drawing ------------------------------------------

void SubfigCommands::OnPartialDrawingAttributes() {
  if (!m_engine.BeginSelectionCommand(ID_PARTIAL_DRAWING_ATTRIBUTES, ID_FAMILY_ATTRIBUTES, 0))
    return;
  m_engine.ShowOptionBar(kStripPartAttrs, 0, 0);
  m_engine.SetCommandPrompt(kPromptPartAttrs, 0, 0, 0, 0);
  m_engine.SetPickKindMask(FIG_ALL_KINDS);
  Doc().StatusWarn(kWarnNoUndo);
}

// ---- scale areas -----------------------------------------------------------------------------

void SubfigCommands::BeginArea(int command, int prompt, int drag) {
  if (!StartCommand(command)) return;
  ShowCommandStrip(command);
  // Forgets the area picked by an earlier command, so that no step can act on an old index.
  m_area = -1;
  m_engine.SetCommandPrompt(prompt, command == ID_SCALE_AREA ? 1 : 0, 0, drag, 0);
  // Moving and resizing overwrite the outline in place, hence the warning. Adding and deleting can
  // be stepped back through ToggleLastArea and get none.
  if (command == ID_MOVE_SCALE_AREA || command == ID_RESIZE_SCALE_AREA) Doc().StatusWarn(kWarnNoUndo);
}

void SubfigCommands::OnScaleArea() {
  TakeOptions();
  // The bar's choice redirects the command: 1 moves, 2 resizes, 3 deletes, and any other value
  // adds an area.
  switch (OptionBarValues().nScaleAreaOp) {
    case 1:
      OnMoveScaleArea();
      return;
    case 2:
      OnResizeScaleArea();
      return;
    case 3:
      OnDeleteScaleArea();
      return;
    default:
      break;
  }
  BeginArea(ID_SCALE_AREA, kPromptAreaAdd, kDragPoint);
}

void SubfigCommands::OnMoveScaleArea() {
  BeginArea(ID_MOVE_SCALE_AREA, kPromptAreaPick, kDragPick);
}
void SubfigCommands::OnResizeScaleArea() {
  BeginArea(ID_RESIZE_SCALE_AREA, kPromptCornerPick, kDragPick);
}
void SubfigCommands::OnDeleteScaleArea() {
  BeginArea(ID_DELETE_SCALE_AREA, kPromptAreaDelete, kDragPick);
}

void SubfigCommands::OnShowScaleAreas() {
  if (!m_hooks.display) return;
  m_hooks.display->bShowScaleAreas = m_hooks.display->bShowScaleAreas ? 0 : 1;
  Refresh();
}

// Follows the cursor: inside a shown area its scale becomes the current one, outside the former
// scale returns. The result is true only when the current scale has changed, so going between two
// areas of equal scale gives false.
bool SubfigCommands::TrackScaleArea(const tagBPOINT& p) {
  CDrawDoc& d = Doc();
  const bool shown = m_hooks.display && m_hooks.display->bShowScaleAreas;
  // An index beyond the present count no longer names an area and is treated as being outside.
  if (m_trackArea >= d.m_ScaleAreas.Count()) m_trackArea = -1;
  const int i = shown && d.m_ScaleAreas.live > 0 ? FindScaleAreaAt(d, p) : -1;
  if (i == m_trackArea) return false;
  // The outside scale is saved only on entering from outside. With 50 outside, area A at 10 and B
  // at 20, entering A saves 50, crossing directly to B keeps it, and leaving B restores 50.
  if (m_trackArea < 0) m_scaleOutside = d.m_dCurScale;
  m_trackArea = i;
  const double before = d.m_dCurScale;
  double scale = m_scaleOutside;
  if (i >= 0) {
    const tagSCALEAREA& a = d.m_ScaleAreas[i];
    scale = a.scale;
    // An area bound to a live partial drawing also makes that the write partial drawing. Leaving
    // the area restores the scale but not the former write partial drawing.
    if (a.subfig >= 0 && a.subfig != d.m_nCurSubfig && SubfigIsLive(d, a.subfig))
      d.SelectWritePartialDrawing(a.subfig);
  }
  // A scale of zero or less is not taken over; the current one stays.
  if (scale > 0) d.m_dCurScale = d.m_dDisplayScale = scale;
  if (d.m_dCurScale == before) return false;
  if (m_hooks.updatePaperScalePanes) m_hooks.updatePaperScalePanes();
  return true;
}

// The step back for adding and deleting: it flips the active flag of the last area touched,
// outside the undo log. A further step back flips the same area again.
void SubfigCommands::ToggleLastArea() {
  CDrawDoc& d = Doc();
  if (m_lastArea < 0 || m_lastArea >= d.m_ScaleAreas.Count()) return;
  SetScaleAreaActive(d, m_lastArea, d.m_ScaleAreas[m_lastArea].active == 0);
  Refresh();
}

void SubfigCommands::StepScaleArea(int event) {
  CDrawDoc& d = Doc();
  int& step = StepRef();
  if (event == kEventPoint) {
    tagBPOINT p;
    Snapped(&p);
    if (step <= 1) {
      ClearMarks();
      Mark(p, 0, -1);
      m_first = p;
      step = 2;
    } else if (!GeoPointsNear(&p, &m_first, kSame)) {
      Mark(p, 0, -1);
      tagBPOINT outline[5];
      const double axis = AxisAngle();
      CmdAxisRectFromCorners(p, nullptr, outline, m_first, axis);
      // The four sides stand in the pick list while the dialog runs and are cleared right after
      // it. Side i runs to outline[i + 1], so outline[4] has to close the ring.
      for (int i = 0; i < 4; ++i)
        m_sel.lists.lines.Add({{0, -1}, tagBLINE{outline[i], outline[i + 1]}, 0});
      ScaleAreaDlgData data;
      data.axisAngle = axis;
      data.coordSystem = d.Angles().SurveyConvention() ? 1 : 0;
      // Without a dialog hook the answer counts as Cancel, so no area is added.
      const int answer = m_hooks.runScaleDialog ? m_hooks.runScaleDialog(data) : 2;
      m_sel.lists.lines.Clear(true);
      if (answer == 1 && data.scale > 0) {
        const tagSCALEAREA a = MakeScaleArea(outline, data.scale, data.subfig);
        const int i = d.AppendScaleArea(&a);
        if (i >= 0) m_lastArea = i;
        ClearMarks();
        step = 1;
        Refresh();
      } else {
        // After Cancel or a scale that is not positive only the second mark goes. The first corner
        // stays and another second corner can be clicked.
        RemoveLastMark();
      }
    }
  } else if (event == kEventBack) {
    if (step <= 1) ToggleLastArea();
    else {
      RemoveLastMark();
      step = 1;
    }
  } else if (event == kEventReset) {
    ClearMarks();
    step = 1;
  }
  // The rubber band starts from the first corner and is turned by the axis angle; both are set
  // again after each event because the step may have changed.
  m_engine.State().dragBasePoint = m_first;
  m_engine.State().areaStart = m_first;
  m_engine.State().stepWork = AxisAngle();
  m_engine.SetCommandPrompt(kPromptAreaAdd, step, 0, step <= 1 ? kDragPoint : kDragRect, 0);
}

void SubfigCommands::StepMoveScaleArea(int event) {
  CDrawDoc& d = Doc();
  int& step = StepRef();
  if (event == kEventPoint) {
    if (step <= 1) {
      // The area is looked for at the raw click, while its new place below is a snapped point.
      const int i = FindScaleAreaAt(d, m_engine.State().clickPoint);
      if (i >= 0) {
        m_area = i;
        const tagSCALEAREA& a = d.m_ScaleAreas[i];
        if (DragDisplayFields* f = m_hooks.dragFields) {
          // The preview box takes its width and angle from the side between corners 0 and 3 and
          // its height from corners 0 to 1. With these at (0, 0), (50, 0) and (0, 20) it is 50
          // wide, 20 high and at angle 0.
          f->box.width = std::hypot(a.outline[3].x - a.outline[0].x, a.outline[3].y - a.outline[0].y);
          f->box.height =
              std::hypot(a.outline[1].x - a.outline[0].x, a.outline[1].y - a.outline[0].y);
          f->box.anchor = -1;
          f->box.angle = GeoAtan2Deg(a.outline[3].y - a.outline[0].y, a.outline[3].x - a.outline[0].x);
        }
        step = 2;
      }
    } else if (m_area >= 0 && m_area < d.m_ScaleAreas.Count()) {
      tagBPOINT p;
      Snapped(&p);
      MoveScaleArea(&d.m_ScaleAreas[m_area], p);
      m_lastArea = m_area;
      d.SetModifiedFlag();
      step = 1;
      Refresh();
    } else {
      step = 1;
    }
  } else if (event == kEventBack || event == kEventReset) {
    step = 1;
  }
  if (step <= 1) m_engine.SetCommandPrompt(kPromptAreaPick, 0, 0, kDragPick, 0);
  else m_engine.SetCommandPrompt(kPromptAreaMoveTo, 0, 0, kDragBox, 0);
}

void SubfigCommands::StepResizeScaleArea(int event) {
  CDrawDoc& d = Doc();
  int& step = StepRef();
  if (event == kEventPoint) {
    if (step <= 1) {
      int corner = 0;
      const double tol = m_engine.snapRadius;
      const int i = FindScaleAreaCorner(d, m_engine.State().clickPoint, tol, &corner);
      if (i >= 0) {
        m_area = i;
        // The corner opposite the picked one stays fixed; it is marked and serves as the base of
        // the rubber band.
        m_fixedCorner = OppositeScaleAreaCorner(corner);
        const tagSCALEAREA& a = d.m_ScaleAreas[i];
        const tagBPOINT f = a.outline[m_fixedCorner];
        Mark(f, 0, -1);
        m_engine.State().dragBasePoint = f;
        m_engine.State().stepWork =
            GeoAtan2Deg(a.outline[1].y - a.outline[0].y, a.outline[1].x - a.outline[0].x);
        step = 2;
      }
    } else {
      // The mark of the fixed corner goes first, whether or not the area can still be resized.
      RemoveLastMark();
      if (m_area >= 0 && m_area < d.m_ScaleAreas.Count()) {
        tagBPOINT p;
        Snapped(&p);
        ResizeScaleArea(&d.m_ScaleAreas[m_area], m_fixedCorner, p);
        m_lastArea = m_area;
        d.SetModifiedFlag();
        Refresh();
      }
      step = 1;
    }
  } else if (event == kEventBack || event == kEventReset) {
    // Only step 2 has placed a mark, so at step 1 there is none of this command's to remove.
    if (step >= 2) RemoveLastMark();
    step = 1;
  }
  if (step <= 1) m_engine.SetCommandPrompt(kPromptCornerPick, 0, 0, kDragPick, 0);
  else m_engine.SetCommandPrompt(kPromptCornerTo, 0, 0, kDragCorner, 0);
}

void SubfigCommands::StepDeleteScaleArea(int event) {
  CDrawDoc& d = Doc();
  int& step = StepRef();
  if (event == kEventPoint) {
    const int i = FindScaleAreaAt(d, m_engine.State().clickPoint);
    // The record stays in the document and is only made inactive, which is why a step back can
    // restore it. It is remembered only if the change was accepted.
    if (i >= 0 && SetScaleAreaActive(d, i, false)) {
      m_lastArea = i;
      Refresh();
    }
  } else if (event == kEventBack) {
    if (step <= 1) ToggleLastArea();
    else {
      RemoveLastMark();
      step = 1;
    }
  }
  m_engine.SetCommandPrompt(kPromptAreaDelete, 0, 0, kDragPick, 0);
}

}  // namespace tv
