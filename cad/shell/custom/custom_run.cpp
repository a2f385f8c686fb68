/*
 * Turns stored entries into changes of the drawing, and the drawing's present state into new
 * entries. Custom and launcher entries are both reduced to a Target, and Apply alone selects the
 * layer and attributes from it. RunItem applies first, then loads the parameter text, records the
 * entry and posts its command last. The memory handlers go the other way: they fill an entry from
 * the drawing and hand it to Store, which frees its key, adds it and writes the set's file.
 */
#include "cad/shell/custom/custom_run.h"

#include "cad/layers/attr_current.h"
#include "cad/layers/layer_state.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"
#include "cad/shell/custom/custom_files.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

// The status-bar warning of a layer that may not be updated.
constexpr int kWarnLayerLocked = 565;
// Ends the running command ("コマンド終了").
constexpr unsigned kCmdEndForMacro = 32830;
// A running macro waits for the user before its next step.
constexpr unsigned kCmdMacroPause = 33230;
// A macro step that opens its text as a link.
constexpr unsigned kCmdOpenLink = 33231;

// With view set, viewGroup and viewWriteLayer alone decide the layer and the other numbers have no
// effect. Otherwise a negative number means that the entry leaves that setting as it is.
struct Target {
  int kind, layer, colour, lineType, width;
  bool view;
  int viewGroup, viewWriteLayer;
};

// Layers are numbered through all groups as group * 16 + layer, so kind 2 with layer 5 selects
// layer 37. The layer is settled first, the attributes after it.
void Apply(DrawSession& session, const Target& t, bool writeLayerOption) {
  CDrawDoc& doc = session.doc;
  LayerState& ls = session.layers;
  const bool groupGiven = t.view || (t.kind >= 0 && t.kind < DOC_LAYER_GROUPS);
  int g = 0;
  int L = 0;
  if (t.view) {
    g = t.viewGroup & 15;
    L = g * 16 + (t.viewWriteLayer & 15);
  } else {
    g = groupGiven ? t.kind : doc.m_nCurLayer / 16;
    // A group without a layer uses that group's write layer: kind 2 with write layer 3 gives 35. A
    // layer without a group stays in the current group: from layer 37, layer 4 gives 36.
    L = groupGiven ? g * 16 + doc.m_LayerGroups[g].writeLayer % 16 : doc.m_nCurLayer;
    if (t.layer >= 0 && t.layer < 16) L = g * 16 + t.layer;
  }
  // Colours coupled to layers: the layer follows the colour, or the
  // colour the layer.
  if (ls.colorMode != 0) {
    // A colour from 0 to 15 replaces the layer the entry named; a colour of 16 or more leaves it.
    // Without a colour, or for a view, the current colour is taken from the layer instead.
    int n = L % 16;
    if (t.colour < 0 || t.view)
      doc.m_nCurColor = session.CurrentAttrs().SetCurrentColorOfLayer(n);
    else if (t.colour < 16)
      n = t.colour;
    // Mode 1 stays in the current group even if the entry names another. With current layer 20,
    // kind 2 and colour 5 give layer 21, not 37.
    if (ls.colorMode == 1) g = doc.m_nCurLayer / 16;
    L = g * 16 + n;
  }
  CDraftLayer& layer = doc.m_Layers[L];
  // A layer that can't be modified does not become the write layer, but the attributes further
  // down are still set.
  if (layer.IsModifiable()) {
    doc.m_LayerGroups[g].writeLayer = static_cast<std::uint8_t>(L % 16);
    if (groupGiven || L != doc.m_nCurLayer) {
      ls.SetWriteLayer(g, L);
      doc.m_nCurLayerInGroup = L % 16;
    }
    if (writeLayerOption) {
      tagLAYERGROUP& grp = doc.m_LayerGroups[g];
      grp.editable = 1;
      layer.editable = 1;
      if (!grp.shown || !layer.shown) {
        grp.shown = 1;
        layer.shown = 1;
        // A view skips this refresh because it gets one below in any case.
        if (!t.view && ls.hooks.refreshView) ls.hooks.refreshView();
      }
    }
    ls.RefreshLayerDisplay(true);
  } else {
    if (ls.hooks.beep) ls.hooks.beep();
    if (ls.hooks.statusWarn) ls.hooks.statusWarn(kWarnLayerLocked);
  }
  // The refresh is needed even when the layer was refused, since the caller has already changed
  // the shown flags. A view leaves line type and width alone.
  if (t.view) {
    if (ls.hooks.refreshView) ls.hooks.refreshView();
    return;
  }
  // Attributes outside the document's tables are kept.
  const int colour = t.colour < DOC_COLORS ? t.colour : -1;
  const int lineType = t.lineType < DOC_LINETYPES ? t.lineType : -1;
  const int width = t.width < DOC_WIDTHS ? t.width : -1;
  if (colour >= 0 || lineType >= 0 || width >= 0)
    SetCurrentAttributes(doc, session.CurrentAttrs(), colour, lineType, width, true);
}

}  // namespace

std::string ProposedEntryName() { return "\x96\xbc\x8f\xcc\x82\xf0\x93\xfc\x97\xcd"; }

void ApplyItemLayerAndAttributes(DrawSession& session, const tagCUSTOMITEM& item,
                                 bool writeLayerOption) {
  // The flags must be unpacked before Apply: it may show the write layer again, which unpacking
  // afterwards could undo, and it ends with the refresh that displays them.
  if (item.IsViewLayers()) LayerUnpackShownFlags(item.groupBits, session.doc, item.layerWords);
  Apply(session,
        {item.kind, item.layer, item.colour, item.lineType, item.width, item.IsViewLayers(),
         item.viewGroup, item.viewWriteLayer},
        writeLayerOption);
}

void ApplyItemLayerAndAttributes(DrawSession& session, const tagLAUNCHITEM& item,
                                 bool writeLayerOption) {
  Apply(session,
        {item.kind, item.layer, item.colour, item.lineType, item.width, false, 0, 0},
        writeLayerOption);
}

void CustomRunner::RunItem(DrawSession& session, const tagCUSTOMITEM& item, bool record) {
  if (item.IsFolder() || item.IsFolderEnd()) return;
  const bool writeLayer = hooks_.writeLayerOption && hooks_.writeLayerOption();
  ApplyItemLayerAndAttributes(session, item, writeLayer);
  // Entries that only set layers or attributes end here and enter neither the history nor a macro.
  if (item.IsViewLayers() || item.command == 0) return;
  if (item.command == kCmdOpenLink) {
    if (hooks_.openLink) hooks_.openLink(item.param);
    return;
  }
  // The id is passed by address, so a copy is used: the posted command is what the call leaves
  // there, while history and macro receive the entry as stored.
  unsigned id = item.command;
  if (!item.param.empty()) CmdExchangeParamText(item.param.c_str(), &id, params_);
  if (record && lists_.historyMax > 0) lists_.AddHistoryItem(item);
  // While a macro is recorded the running command ends and the entry
  // becomes a step.
  if (lists_.MacroRecording()) {
    // The old command must end before the new step is added, because MacroController::OnCommandEnd
    // works on the last step of the list.
    if (hooks_.sendCommand) hooks_.sendCommand(kCmdEndForMacro);
    lists_.AddMacroItem(item);
  }
  if (hooks_.activateView) hooks_.activateView();
  if (hooks_.postCommand) {
    hooks_.postCommand(id);
    // A step named "!..." of a running macro waits for the user.
    if (lists_.MacroRunning() && !item.name.empty() && item.name[0] == '!')
      hooks_.postCommand(kCmdMacroPause);
  }
}

void CustomRunner::OnRunCustomItem(DrawSession& session) {
  const tagCUSTOMITEM* e = lists_.CustomAt(lists_.customRunIndex);
  // The index is used up before anything can return, so the same request can't run twice.
  lists_.customRunIndex = -1;
  if (!e) return;
  // A copy keeps the entry valid if a hook or the history changes the lists while it runs.
  const tagCUSTOMITEM item = *e;
  RunItem(session, item, lists_.historyMax != 0);
}

void CustomRunner::OnRunLauncherItem(DrawSession& session) {
  const tagLAUNCHITEM* e = lists_.LauncherAt(lists_.launcherRunIndex);
  lists_.launcherRunIndex = -1;
  if (!e || e->IsFolder() || e->IsFolderEnd()) return;
  const tagLAUNCHITEM item = *e;
  // Layer and attributes are applied even when the entry has no text to open.
  ApplyItemLayerAndAttributes(session, item, hooks_.writeLayerOption && hooks_.writeLayerOption());
  if (hooks_.openLauncherText && !item.text.empty()) hooks_.openLauncherText(item);
}

namespace {

// A new entry goes to the end of the set with its key its own; the tree
// follows and the set's file is written at once.
void Store(CustomLists& lists, const CustomRunHooks& hooks, tagCUSTOMITEM item) {
  item.name = cw::MbTruncate(item.name, kCustomNameBytes);
  if (!ValidCustomKey(item.key)) {
    item.key = '-';
    item.shift = 0;
  }
  // The key is freed before the entry is added, so the new entry is not yet in the set when
  // TakeKey works on it.
  lists.TakeKey(item.key, item.shift != 0);
  lists.AddCustomItem(item, 1);
  if (hooks.postCommand) hooks.postCommand(kCmdRebuildCustomTree);
  if (lists.customFile.empty()) return;
  std::string message;
  // If writing fails the entry still stays in the set in memory.
  if (!WriteCustomFile(lists.custom, lists.customFile, &message) && hooks.reportError)
    hooks.reportError(message);
}

}  // namespace

void CustomRunner::OnCommandMemory(DrawSession& session) {
  CDrawDoc& doc = session.doc;
  unsigned id = hooks_.runningCommand ? hooks_.runningCommand() : 0;
  // A null text reads the running command's parameter text. The id is passed by address too, so
  // the menu text below is looked up with the id it leaves.
  const std::string text = id ? CmdExchangeParamText(nullptr, &id, params_) : std::string();
  tagCUSTOMITEM item;
  item.name = id && hooks_.menuText ? hooks_.menuText(id) : std::string();
  bool fixed = true;
  // Without menu text the entry starts with no command and no parameter, and the dialog lets the
  // user choose one.
  if (item.name.empty()) {
    item.name = ProposedEntryName();
    id = 0;
    fixed = false;
  }
  item.command = id;
  item.param = id ? text : std::string();
  // Splits the layer the way Apply joins it: 37 becomes kind 2 and layer 5.
  item.kind = doc.m_nCurLayer / 16;
  item.layer = doc.m_nCurLayer % 16;
  item.colour = doc.m_nCurColor;
  item.lineType = doc.m_nCurLineType;
  item.width = doc.m_nCurWidth;
  if (!hooks_.editCustomItem || !hooks_.editCustomItem(&item, fixed)) return;
  Store(lists_, hooks_, std::move(item));
}

void CustomRunner::OnViewLayerMemory(DrawSession& session) {
  CDrawDoc& doc = session.doc;
  tagCUSTOMITEM item;
  item.name = ProposedEntryName();
  if (!hooks_.editViewName || !hooks_.editViewName(&item) || item.name.empty()) return;
  item.kind = CUSTOM_KIND_VIEW_LAYERS;
  // These are set after the dialog, so whatever it left in them is overwritten.
  item.layer = item.colour = item.lineType = item.width = -1;
  item.command = 0;
  item.param.clear();
  LayerPackShownFlags(doc, item.layerWords, &item.groupBits);
  const int g = doc.m_nCurLayer / 16;
  item.viewGroup = static_cast<std::uint8_t>(g);
  item.viewWriteLayer = static_cast<std::uint8_t>(doc.m_LayerGroups[g].writeLayer % 16);
  Store(lists_, hooks_, std::move(item));
}

void CustomRunner::OnCommandHistory(DrawSession& session) {
  lists_.TrimHistory();
  if (!hooks_.chooseHistory) return;
  const int chosen = hooks_.chooseHistory(lists_);
  // Checked against the list as it is after the dialog, which may have changed the maximum.
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= lists_.history.size()) return;
  const tagCUSTOMITEM item = lists_.history[static_cast<std::size_t>(chosen)];
  // A rerun is not recorded in the history again.
  RunItem(session, item, false);
}

}  // namespace tv
