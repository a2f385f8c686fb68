/*
 * Runs the split displays, where layers, layer groups or partial drawings appear as tiles that can
 * be picked, then moved, copied, deleted or renamed. Start opens a mode; tile clicks and other
 * events pass through the engine's step registry to StepItems, one state machine for the three
 * modes. Step 1 waits for a source, step 2 for a destination and step 3 for the go-ahead. The step
 * is held by the engine and the layer and group picks by LayerOps, while the partial drawing picks
 * are held here. Register has to run first, since it connects both the commands and the step
 * routines.
 */
#include "cad/layers/split_commands.h"

#include <cstdio>
#include <cstring>

#include "cad/engine/command_engine.h"
#include "cad/engine/dispatch_tables.h"
#include "cad/engine/program_settings.h"
#include "cad/layers/layer_ops.h"
#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "cad/res/ids/step_list.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

// This id and the next select the question's text in FormatLayerMessage and are also passed to the
// plain ask hook.
constexpr unsigned kMsgMoveSubfig = 890;
constexpr unsigned kMsgDeleteSubfig = 891;
constexpr int kWarnLayerNotEditable = 793;
constexpr int kCaptionSubfigName = 555;
constexpr int kStripLayers = 551;
constexpr int kStripPartial = 676;

// Prompts of steps 1, 2 and 3 by mode.
constexpr int kPrompts[4][3] = {
    {0, 0, 0}, {672, 673, 674}, {677, 678, 679}, {887, 888, 889}};

// The command the engine runs while a mode is open, as distinct from the menu command that opens
// it. Any mode other than the two layer modes counts as partial drawings.
int RunningCommandOf(int mode) {
  switch (mode) {
    case SPLIT_LAYERS:
      return kCmdRunLayerSplit;
    case SPLIT_LAYER_GROUPS:
      return kCmdRunLayerGroupSplit;
    default:
      return kCmdRunPartialDrawingSplit;
  }
}

}  // namespace

SplitDisplayCommands::SplitDisplayCommands(CommandEngine& engine, LayerOps& ops)
    : m_engine(engine), m_ops(ops) {}

CDrawDoc& SplitDisplayCommands::Doc() { return m_engine.Doc(); }
const CDrawDoc& SplitDisplayCommands::Doc() const {
  return const_cast<CommandEngine&>(m_engine).Doc();
}

// A reference into the engine's state: assigning through it moves the running command to another
// step.
int& SplitDisplayCommands::Step() { return m_engine.State().step; }

// m_mode alone is not enough, as it can keep its value after the host has switched the display
// off. Both are combined here, so callers should ask Mode() and not read m_mode.
int SplitDisplayCommands::Mode() const {
  return const_cast<CommandEngine&>(m_engine).Host().IsSplitDisplayOn() ? m_mode : SPLIT_NONE;
}

// Returns a reference so that StepItems can store a pick without knowing the mode. For layers and
// groups the write lands in LayerOps, where Execute and DeleteSource read it.
int& SplitDisplayCommands::SourceOf(int mode) {
  if (mode == SPLIT_LAYERS) return m_ops.sourceLayer;
  if (mode == SPLIT_LAYER_GROUPS) return m_ops.sourceGroup;
  return sourceSubfig;
}

int& SplitDisplayCommands::DestOf(int mode) {
  if (mode == SPLIT_LAYERS) return m_ops.destLayer;
  if (mode == SPLIT_LAYER_GROUPS) return m_ops.destGroup;
  return destSubfig;
}

// Stepping back does not reset the stored picks, so they have to be read together with step: the
// source counts from step 2 and the destination at step 3. With the display off, a default
// SplitPicks is returned.
SplitPicks SplitDisplayCommands::Picks() const {
  const int mode = Mode();
  SplitPicks p;
  if (mode == SPLIT_NONE) return p;
  auto* self = const_cast<SplitDisplayCommands*>(this);
  p.step = m_engine.State().step;
  p.source = self->SourceOf(mode);
  p.dest = self->DestOf(mode);
  return p;
}

bool SplitDisplayCommands::CanPage() const { return CanPageSplitDisplay(Doc(), View()); }

void SplitDisplayCommands::TakeOptions() {
  if (m_hooks.takeOptions) m_hooks.takeOptions();
}

// StepItems passes 1 for a new pick and 0 to release it; renaming passes -2 before and -1 after
// the name changes. A negative item, meaning no pick, is dropped.
void SplitDisplayCommands::Highlight(int item, int how) {
  if (m_hooks.highlight && item >= 0) m_hooks.highlight(item, how);
}

void SplitDisplayCommands::SetText(int id, const std::string& text) {
  if (m_hooks.setItemText) m_hooks.setItemText(id, text);
}

// Layer 42 gives "2-A" (42 / 16 = 2, 42 & 15 = 10), group 11 gives "B", and partial drawings are
// shown in decimal.
std::string SplitDisplayCommands::ItemText(int mode, int item) const {
  char text[32];
  if (mode == SPLIT_LAYERS) std::snprintf(text, sizeof text, "%X-%X", (item / 16) & 0xF, item & 0xF);
  else if (mode == SPLIT_LAYER_GROUPS) std::snprintf(text, sizeof text, "%X", item & 0xF);
  else std::snprintf(text, sizeof text, "%d", item);
  return text;
}

// ---- starting and ending ------------------------------------------------------------------

void SplitDisplayCommands::Start(int mode) {
  // Taken before anything changes, because the layer case below needs to know which display was
  // open.
  const int shown = Mode();
  if (shown == mode) {
    // The same command again ends the split display.
    m_engine.EndCommand(true);
    m_engine.ResetCommand(true);
    m_mode = SPLIT_NONE;
    return;
  }
  // The step belongs to the engine and sourceGroup to the shared LayerOps, so both are saved
  // before BeginCommand can alter them.
  const int previousStep = m_engine.State().step;
  const int previousGroup = m_ops.sourceGroup;
  // The strip shows the remembered choices (the layer dialogs share them).
  if (m_hooks.presetOptions) m_hooks.presetOptions();
  const int command = RunningCommandOf(mode);
  const res::CommandInfo* info = res::FindCommand(static_cast<unsigned>(command));
  // If the engine declines, m_mode, the first item and the strip stay as they were. A command not
  // found in the table starts with family 0.
  if (!m_engine.BeginCommand(command, info ? static_cast<int>(info->family) : 0)) return;
  m_engine.ShowOptionBar(mode == SPLIT_PARTIAL ? kStripPartial : kStripLayers, 0, 0);
  m_engine.SetCommandPrompt(kPrompts[mode][0], 0, 0, 0, 1);
  switch (mode) {
    case SPLIT_LAYERS: {
      // From the group split with a group picked: that group's layers.
      const bool fromGroup = shown == SPLIT_LAYER_GROUPS && previousStep >= 2 &&
                             previousGroup >= 0 && previousGroup < DOC_LAYER_GROUPS;
      // The first layer is a multiple of 16: picked group 3 opens at layer 48, and otherwise write
      // layer 37 opens at 37 / 16 * 16 = 32.
      SetFirst((fromGroup ? previousGroup : Doc().m_nCurLayer / 16) * 16);
      break;
    }
    case SPLIT_LAYER_GROUPS:
      // Group tiles need no first item, since their step routine takes m_tile itself as the group
      // number.
      SetFirst(-1);
      break;
    default:
      SetFirst(0);
      break;
  }
  // No tile has been clicked yet; StepItems ignores a point event while this is negative.
  m_tile = -1;
  // Set ahead of the hook, so that Mode() gives the new mode as soon as the host reports the
  // display on.
  m_mode = mode;
  if (m_hooks.setSplitDisplay) m_hooks.setSplitDisplay(mode);
  AfterStep(mode);
}

void SplitDisplayCommands::OnLayerSplitDisplay() { Start(SPLIT_LAYERS); }
void SplitDisplayCommands::OnLayerGroupSplitDisplay() { Start(SPLIT_LAYER_GROUPS); }
void SplitDisplayCommands::OnPartialDrawingSplitDisplay() { Start(SPLIT_PARTIAL); }

void SplitDisplayCommands::OnUpdateSplitDisplay(CmdUI& ui, int mode) const {
  ui.Enable();
  ui.SetCheck(Mode() == mode ? 1 : 0);
}

// Brings the strip in line with the current step: step 1 empties both pick texts, and the execute
// control shows at step 3 only. A step outside 1 to 3 leaves the prompt alone, which also keeps
// the kPrompts index in range.
void SplitDisplayCommands::AfterStep(int mode) {
  const int step = Step();
  if (step == 1) {
    SetText(kIdcSplitSource, {});
    SetText(kIdcSplitDest, {});
  }
  if (step >= 1 && step <= 3) m_engine.SetCommandPrompt(kPrompts[mode][step - 1], 0, 0, 0, 1);
  if (m_hooks.showItem) m_hooks.showItem(kIdcSplitExecute, step == 3);
}

// ---- clicks and steps --------------------------------------------------------------------

void SplitDisplayCommands::TileClicked(int tile) {
  // The tile is a position on the page, not an item number; the step routine turns it into an
  // item. The range check keeps m_tile valid for that sum.
  if (Mode() == SPLIT_NONE || tile < 0 || tile >= kSplitTiles) return;
  m_tile = tile;
  RunStep(kEventPoint);
}

void SplitDisplayCommands::RunStep(int event) {
  switch (Mode()) {
    case SPLIT_LAYERS:
      m_engine.RunStep(StepId::LayerSplitDisplay, event);
      break;
    case SPLIT_LAYER_GROUPS:
      m_engine.RunStep(StepId::LayerGroupSplitDisplay, event);
      break;
    case SPLIT_PARTIAL:
      m_engine.RunStep(StepId::PartialDrawingSplitDisplay, event);
      break;
    default:
      break;
  }
}

void SplitDisplayCommands::StepLayerSplitDisplay(int event) {
  if (Mode() != SPLIT_LAYERS) return;
  // With First() at 48, tile 5 means layer 53, shown as "3-5". Of the three modes, only this one
  // asks for editable layers.
  StepItems(SPLIT_LAYERS, event, First() + m_tile, true);
}

void SplitDisplayCommands::StepLayerGroupSplitDisplay(int event) {
  if (Mode() != SPLIT_LAYER_GROUPS) return;
  StepItems(SPLIT_LAYER_GROUPS, event, m_tile, false);
}

void SplitDisplayCommands::StepPartialDrawingSplitDisplay(int event) {
  if (Mode() != SPLIT_PARTIAL) return;
  // Computed for every event, but tested only for clicks: back, finish and execute work on the
  // stored picks and must get through even when the last tile has no live entry.
  const int index = First() + m_tile;
  // Tiles past the store or of deleted partial drawings take no click.
  if (event == kEventPoint && !SplitSubfigLive(Doc(), index)) return;
  StepItems(SPLIT_PARTIAL, event, index, false);
}

// Handles one event for any mode. Clicks move forward through the steps or undo a pick, back
// undoes one step, finish at step 3 runs the move or copy, and execute at step 2 deletes the
// source's contents. Other combinations change nothing.
void SplitDisplayCommands::StepItems(int mode, int event, int item, bool checkEditable) {
  // Has to come before the copy choice is read below, so that options stored by the hook apply to
  // this very event.
  TakeOptions();
  int& step = Step();
  int& source = SourceOf(mode);
  int& dest = DestOf(mode);
  const bool copy = m_engine.Settings().layerOps.copy != 0;
  auto refuse = [&] {
    m_engine.Host().Beep();
    m_engine.Host().StatusWarn(kWarnLayerNotEditable);
  };
  auto editable = [&](int layer) { return !checkEditable || Doc().IsLayerEditable(layer); };
  // Undoes one pick at a time: step 3 drops the destination, step 2 the source. The source text is
  // not cleared here because AfterStep does so on reaching step 1.
  auto back = [&] {
    if (step == 3) {
      Highlight(dest, 0);
      SetText(kIdcSplitDest, {});
      step = 2;
    } else if (step == 2) {
      Highlight(source, 0);
      step = 1;
    }
  };
  switch (event) {
    case kEventPoint:
      if (m_tile < 0) break;
      if (step == 1) {
        // A move takes entities away from the source layer, so it must be editable; as the source
        // of a copy, a layer that is not editable is accepted.
        if (!copy && !editable(item)) {
          refuse();
          break;
        }
        source = item;
        Highlight(source, 1);
        SetText(kIdcSplitSource, ItemText(mode, item));
        step = 2;
      } else if (step == 3 && item == dest) {
        // A second click on the destination releases it and keeps the source.
        back();
      } else if (!editable(item)) {
        // Refused: the step and the picks stay as they are.
        refuse();
      } else if (item == source) {
        // At step 2 this releases the source. At step 3 the same click drops only the destination,
        // so it takes another one to release the source.
        back();
      } else {
        // A click on a third tile at step 3 replaces the destination, so the old highlight goes
        // first.
        if (step == 3) Highlight(dest, 0);
        dest = item;
        Highlight(dest, 1);
        SetText(kIdcSplitDest, ItemText(mode, item));
        step = 3;
      }
      break;
    case kEventBack:
      back();
      break;
    case kEventFinish:
      // When the question is declined or the operation fails, the step stays at 3 with both picks
      // intact, ready for another try.
      if (step == 3 && Execute(mode)) step = 1;
      break;
    case kEventExecute:
      if (step == 2 && DeleteSource(mode)) step = 1;
      break;
    default:
      break;
  }
  AfterStep(mode);
}

// Runs the move or copy on the stored picks. FinishLayerOperation follows only on success, and the
// result tells StepItems whether to return to step 1.
bool SplitDisplayCommands::Execute(int mode) {
  const LayerOpChoices& mem = m_engine.Settings().layerOps;
  const bool copy = mem.copy != 0;
  bool ok = false;
  switch (mode) {
    case SPLIT_LAYERS:
      ok = m_ops.MoveCopyLayer(m_ops.sourceLayer, m_ops.destLayer, copy, mem.layerNames);
      break;
    case SPLIT_LAYER_GROUPS:
      ok = m_ops.MoveCopyLayerGroup(m_ops.sourceGroup, m_ops.destGroup, copy, mem.groupNames,
                                    mem.layerNames);
      break;
    default:
      ok = MoveCopyPartialDrawing(sourceSubfig, destSubfig);
      break;
  }
  if (ok) m_ops.FinishLayerOperation(true);
  return ok;
}

bool SplitDisplayCommands::DeleteSource(int mode) {
  const LayerOpChoices& mem = m_engine.Settings().layerOps;
  bool ok = false;
  switch (mode) {
    case SPLIT_LAYERS:
      // The name choice is reduced to yes or no for a deletion: only kLayerNamesMove passes true.
      ok = m_ops.DeleteLayerContents(m_ops.sourceLayer, mem.layerNames == kLayerNamesMove);
      break;
    case SPLIT_LAYER_GROUPS:
      ok = m_ops.DeleteLayerGroupContents(m_ops.sourceGroup, mem.groupNames == kLayerNamesMove,
                                          mem.layerNames == kLayerNamesMove);
      break;
    default:
      ok = DeletePartialDrawingContents(sourceSubfig);
      break;
  }
  if (ok) m_ops.FinishLayerOperation(true);
  return ok;
}

// ---- partial drawings --------------------------------------------------------------------

void SplitDisplayCommands::UnbindScaleAreas(int subfig) {
  // Inactive areas are unbound as well, which SyncScaleAreasWithSubfigs would pass over. Callers
  // do this before deleting the partial drawing, so no area stays bound to it.
  CDrawDoc& doc = Doc();
  for (int i = 0; i < doc.m_ScaleAreas.Count(); ++i)
    if (doc.m_ScaleAreas[i].subfig == subfig) doc.m_ScaleAreas[i].subfig = -1;
}

bool SplitDisplayCommands::MoveCopyPartialDrawing(int source, int dest) {
  CDrawDoc& doc = Doc();
  // Both ends must be live entries and differ.
  if (!SplitSubfigLive(doc, source) || !SplitSubfigLive(doc, dest) || source == dest) return false;
  const bool copy = m_engine.Settings().layerOps.copy != 0;
  const std::string text = FormatLayerMessage(kMsgMoveSubfig, {source, dest, LayerMoveCopyText(copy)});
  bool check = false;
  bool yes = false;
  // The question with the check box appears only when the source itself could be removed: for a
  // move, and not for entry 0 or the write partial drawing. Otherwise the plain question is asked
  // and check stays false; without an ask hook the answer is no.
  if (copy || source == 0 || source == doc.m_nCurSubfig || !m_hooks.askWithSubfigCheck) {
    yes = m_ops.hooks.ask && m_ops.hooks.ask(kMsgMoveSubfig, text);
  } else {
    bool& remembered = m_engine.Settings().layerOps.deleteSubfig;
    check = remembered;
    yes = m_hooks.askWithSubfigCheck(text, &check);
    // The tick is remembered only after a yes, so cancelling leaves the setting as it was.
    if (yes) remembered = check;
  }
  if (!yes) return false;
  // The entities are transferred while the source entry still exists; the entry itself goes
  // afterwards, if at all.
  doc.ApplyToAllFigs(copy ? BULK_COPY_SUBFIG : BULK_MOVE_SUBFIG, source, dest);
  if (check) {
    tagSUBFIG& s = doc.m_Subfigs[source];
    tagSUBFIG& d = doc.m_Subfigs[dest];
    // The destination takes over the name of the entry about to be deleted, so the copy has to
    // precede DeleteSubfig. The last byte is then forced to zero to keep the name terminated.
    std::memcpy(d.name, s.name, sizeof d.name);
    d.name[sizeof d.name - 1] = 0;
    UnbindScaleAreas(source);
    doc.DeleteSubfig(source);
  }
  return true;
}

// Deletes the entities of a partial drawing after a question; the entry itself goes only if the
// box was ticked.
bool SplitDisplayCommands::DeletePartialDrawingContents(int source) {
  CDrawDoc& doc = Doc();
  if (!SplitSubfigLive(doc, source)) return false;
  const std::string text = FormatLayerMessage(kMsgDeleteSubfig, {source});
  bool check = false;
  bool yes = false;
  // Entry 0 and the write partial drawing are never offered for deletion.
  if (source == 0 || source == doc.m_nCurSubfig || !m_hooks.askWithSubfigCheck) {
    yes = m_ops.hooks.ask && m_ops.hooks.ask(kMsgDeleteSubfig, text);
  } else {
    // The same setting presets the move question, so a tick confirmed in one shows up in the
    // other.
    bool& remembered = m_engine.Settings().layerOps.deleteSubfig;
    check = remembered;
    yes = m_hooks.askWithSubfigCheck(text, &check);
    if (yes) remembered = check;
  }
  if (!yes) return false;
  doc.ApplyToAllFigs(BULK_DELETE_SUBFIG, source, 0);
  if (check) {
    UnbindScaleAreas(source);
    doc.DeleteSubfig(source);
  }
  return true;
}

// ---- renaming ----------------------------------------------------------------------------

void SplitDisplayCommands::OnRenameSplitItem() {
  const int mode = Mode();
  // Below step 2 no source is picked, and SourceOf could still hold an earlier item.
  if (mode == SPLIT_NONE || Step() < 2) return;
  CDrawDoc& doc = Doc();
  const int item = SourceOf(mode);
  bool ok = false;
  std::string name, longName;
  switch (mode) {
    case SPLIT_LAYERS: {
      if (item < 0 || item >= DOC_LAYERS || !m_hooks.renameLayer) return;
      CDraftLayer& layer = doc.m_Layers[item];
      // strnlen bounds the read in case the name fills its field without a terminator.
      name.assign(layer.name, strnlen(layer.name, LAYER_NAME_SIZE));
      longName = layer.GetName();
      ok = m_hooks.renameLayer(&name, &longName);
      break;
    }
    case SPLIT_LAYER_GROUPS:
      if (item < 0 || item >= DOC_LAYER_GROUPS || !m_hooks.renameName) return;
      name.assign(doc.m_LayerGroups[item].name,
                  strnlen(doc.m_LayerGroups[item].name, LAYERGROUP_NAME_SIZE));
      ok = m_hooks.renameName(0, static_cast<int>(LAYERGROUP_NAME_SIZE) - 2, &name);
      break;
    default:
      if (!SplitSubfigLive(doc, item) || !m_hooks.renameName) return;
      name.assign(doc.m_Subfigs[item].name, strnlen(doc.m_Subfigs[item].name, SUBFIG_NAME_SIZE));
      ok = m_hooks.renameName(kCaptionSubfigName, static_cast<int>(SUBFIG_NAME_SIZE) - 2, &name);
      break;
  }
  // Up to here only local copies were edited, so a cancelled dialog leaves the document untouched.
  if (!ok) return;
  Highlight(item, -2);
  switch (mode) {
    case SPLIT_LAYERS: {
      CDraftLayer& layer = doc.m_Layers[item];
      layer.SetName(cw::MbTruncate(name, LAYER_NAME_MAX).c_str(), false);
      layer.SetLongName(longName.c_str());
      break;
    }
    case SPLIT_LAYER_GROUPS: {
      char* to = doc.m_LayerGroups[item].name;
      const std::string cut = cw::MbTruncate(name, LAYERGROUP_NAME_SIZE - 2);
      // Clearing the whole field first removes the rest of a longer old name, and the cut to two
      // bytes less than the field leaves zeros at the end.
      std::memset(to, 0, LAYERGROUP_NAME_SIZE);
      std::memcpy(to, cut.data(), cut.size());
      break;
    }
    default: {
      char* to = doc.m_Subfigs[item].name;
      const std::string cut = cw::MbTruncate(name, SUBFIG_NAME_SIZE - 2);
      std::memset(to, 0, SUBFIG_NAME_SIZE);
      std::memcpy(to, cut.data(), cut.size());
      break;
    }
  }
  Highlight(item, -1);
  Highlight(item, 0);
  doc.SetModifiedFlag(true);
  if (m_ops.hooks.showWriteLayer) m_ops.hooks.showWriteLayer(doc.m_nCurLayer);
  SetText(kIdcSplitSource, {});
  // Renaming uses up the pick: the next operation needs a new source.
  Step() = 1;
  AfterStep(mode);
}

// ---- registration ------------------------------------------------------------------------

const std::vector<int>& SplitDisplayCommands::CommandIds() {
  static const std::vector<int> ids = {kCmdLayerSplitDisplay, kCmdLayerGroupSplitDisplay,
                                       kCmdPartialDrawingSplitDisplay, kCmdRenameSplitItem};
  return ids;
}

std::size_t SplitDisplayCommands::Register(CommandMap& docMap) {
  using H = CommandMap::Handler;
  // The table supplies handler names and this callback answers for four of them; nullptr marks a
  // name not handled here. The handlers capture this, so the object must live as long as they can
  // be called.
  const std::size_t n = docMap.RegisterFromTable("CDrawDoc", [this](std::string_view name) -> H {
    if (name == "OnLayerSplitDisplay") return [this] { OnLayerSplitDisplay(); };
    if (name == "OnLayerGroupSplitDisplay") return [this] { OnLayerGroupSplitDisplay(); };
    if (name == "OnPartialDrawingSplitDisplay") return [this] { OnPartialDrawingSplitDisplay(); };
    if (name == "OnRenameSplitItem") return [this] { OnRenameSplitItem(); };
    return nullptr;
  });
  docMap.OnUpdate(kCmdLayerSplitDisplay,
                  [this](CmdUI& ui) { OnUpdateSplitDisplay(ui, SPLIT_LAYERS); });
  docMap.OnUpdate(kCmdLayerGroupSplitDisplay,
                  [this](CmdUI& ui) { OnUpdateSplitDisplay(ui, SPLIT_LAYER_GROUPS); });
  docMap.OnUpdate(kCmdPartialDrawingSplitDisplay,
                  [this](CmdUI& ui) { OnUpdateSplitDisplay(ui, SPLIT_PARTIAL); });
  // Without the step routines the commands would open a display whose clicks reach no code here.
  // The returned count covers the table handlers, not the update handlers or steps.
  RegisterSteps();
  return n;
}

void SplitDisplayCommands::RegisterSteps() {
  StepRegistry& steps = m_engine.Steps();
  steps.Set(StepId::LayerSplitDisplay, [this](CommandEngine&, int e) { StepLayerSplitDisplay(e); });
  steps.Set(StepId::LayerGroupSplitDisplay,
            [this](CommandEngine&, int e) { StepLayerGroupSplitDisplay(e); });
  steps.Set(StepId::PartialDrawingSplitDisplay,
            [this](CommandEngine&, int e) { StepPartialDrawingSplitDisplay(e); });
}

}  // namespace tv
