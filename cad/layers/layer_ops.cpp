/*
 * Moves, copies and deletes the contents and names of layers and layer groups. Each operation
 * checks its arguments, asks the user through a hook and only then has the document change its
 * figures in bulk, so a false return means that nothing was changed. Names follow as a separate
 * choice, and the write-layer display is refreshed when a name belonging to the current layer or
 * its group may have changed. Of these operations only DeleteHiddenLayers ends through
 * FinishLayerOperation; the others return without calling it.
 */
#include "cad/layers/layer_ops.h"

#include <charconv>
#include <cstring>

#include "cad/model/draw_doc.h"
#include "cad/res/res.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

constexpr unsigned kMsgMoveLayer = 675;
constexpr unsigned kMsgDeleteLayer = 676;
constexpr unsigned kMsgMoveGroup = 680;
constexpr unsigned kMsgDeleteGroup = 681;
constexpr unsigned kMsgDeleteHidden = 785;
constexpr unsigned kMsgNotEditable = 836;

bool ValidLayer(int n) { return n >= 0 && n < DOC_LAYERS; }
bool ValidGroup(int g) { return g >= 0 && g < DOC_LAYER_GROUPS; }

bool GroupNameEmpty(const tagLAYERGROUP& g) { return g.name[0] == 0; }

}  // namespace

const char* LayerMoveCopyText(bool copy) {
  // "移動" / "コピー" in CP932.
  return copy ? "\x83\x52\x83\x73\x81\x5b" : "\x88\xda\x93\xae";
}

// Fills the %X, %d and %s of a CP932 string resource with the arguments in order. With arguments 2
// and 10, "%X-%X" becomes "2-A".
std::string FormatLayerMessage(unsigned stringId, const std::vector<LayerMsgArg>& args) {
  const std::string_view fmt = res::StringCp932(stringId);
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    const char c = fmt[i];
    // Double-byte characters pass whole (their second byte may be '%').
    const std::size_t len = cw::MbCharLength(fmt, i);
    if (len > 1) {
      out.append(fmt.substr(i, len));
      i += len - 1;
      continue;
    }
    if (c != '%' || i + 1 >= fmt.size()) {
      out += c;
      continue;
    }
    const char spec = fmt[i + 1];
    if (spec == '%') {
      out += '%';
      ++i;
      continue;
    }
    // An unknown letter after % is not consumed here: the % is copied and the letter is handled on
    // the next turn.
    if (spec != 'X' && spec != 'd' && spec != 's') {
      out += c;
      continue;
    }
    ++i;
    // A placeholder with no argument left vanishes from the text.
    if (next >= args.size()) continue;
    const LayerMsgArg& a = args[next++];
    if (spec == 's') {
      out += a.text;
    } else {
      char buf[16];
      auto r = std::to_chars(buf, buf + sizeof buf, a.number, spec == 'X' ? 16 : 10);
      // to_chars writes hexadecimal digits in lower case, so a to f are raised by hand.
      for (char* p = buf; p < r.ptr; ++p)
        out += (*p >= 'a' && *p <= 'f') ? static_cast<char>(*p - 'a' + 'A') : *p;
    }
  }
  return out;
}

bool LayerOps::Ask(unsigned id, const std::vector<LayerMsgArg>& args) {
  // No handler means no consent, so the operation is refused.
  if (!hooks.ask) return false;
  return hooks.ask(id, FormatLayerMessage(id, args));
}

bool LayerOps::WriteLayerOrGroupIs(int layer) const {
  return layer == m_doc.m_nCurLayer;
}

void LayerOps::ShowWriteLayerIf(bool changed) {
  if (changed && hooks.showWriteLayer) hooks.showWriteLayer(m_doc.m_nCurLayer);
}

bool LayerOps::MoveCopyLayer(int source, int dest, bool copy, int layerNames) {
  if (!ValidLayer(source) || !ValidLayer(dest) || source == dest) return false;
  // A copy leaves the source as it is, so only a move needs it editable. The source is tested
  // first, so a move with both layers locked warns about the source alone.
  const int refused = (!copy && !m_doc.IsLayerEditable(source)) ? source
                      : !m_doc.IsLayerEditable(dest)             ? dest
                                                                 : -1;
  if (refused >= 0) {
    if (hooks.warn)
      hooks.warn(kMsgNotEditable, FormatLayerMessage(kMsgNotEditable, {refused / 16, refused % 16}));
    return false;
  }
  // Layer numbers are split for the message: 37 is passed as group 2, layer 5.
  if (!Ask(kMsgMoveLayer, {source / 16, source % 16, dest / 16, dest % 16,
                           LayerMoveCopyText(copy)}))
    return false;
  m_doc.ApplyToAllFigs(copy ? BULK_COPY_LAYER : BULK_MOVE_LAYER, source, dest);
  if (layerNames != kLayerNamesKeep) {
    // The name is copied before the source's is cleared; the other order would copy an empty one.
    m_doc.m_Layers[source].CopyNameTo(&m_doc.m_Layers[dest]);
    if (layerNames == kLayerNamesMove) m_doc.m_Layers[source].ClearName();
    ShowWriteLayerIf(WriteLayerOrGroupIs(dest) ||
                     (layerNames == kLayerNamesMove && WriteLayerOrGroupIs(source)));
  }
  return true;
}

bool LayerOps::DeleteLayerContents(int layer, bool deleteName) {
  if (!ValidLayer(layer) || !m_doc.IsLayerEditable(layer)) return false;
  if (!Ask(kMsgDeleteLayer, {layer / 16, layer % 16})) return false;
  m_doc.ApplyToAllFigs(BULK_ERASE_LAYER, layer, 0);
  m_doc.ApplyToAllFigs(BULK_DELETE_LAYER, layer, 0);
  if (deleteName) {
    m_doc.m_Layers[layer].ClearName();
    ShowWriteLayerIf(WriteLayerOrGroupIs(layer));
  }
  return true;
}

bool LayerOps::MoveCopyLayerGroup(int source, int dest, bool copy, int groupNames,
                                  int layerNames) {
  if (!ValidGroup(source) || !ValidGroup(dest) || source == dest) return false;
  if (!Ask(kMsgMoveGroup, {source, dest, LayerMoveCopyText(copy)})) return false;
  bool namesOfCurrent = false;
  const int curGroup = m_doc.m_nCurLayer / 16;
  // Layers are paired by position, so moving group 1 to group 3 sends layer 16 to 48 and 31 to 63.
  // A destination that cannot be modified is passed over, names included, and the result is still
  // true.
  for (int k = 0; k < 16; ++k) {
    const int from = source * 16 + k, to = dest * 16 + k;
    if (!m_doc.m_Layers[to].IsModifiable()) continue;
    m_doc.ApplyToAllFigs(copy ? BULK_COPY_LAYER : BULK_MOVE_LAYER, from, to);
    if (layerNames == kLayerNamesKeep) continue;
    m_doc.m_Layers[from].CopyNameTo(&m_doc.m_Layers[to]);
    if (layerNames == kLayerNamesMove) m_doc.m_Layers[from].ClearName();
    // The flag is gathered over the loop, so the display is refreshed once at most.
    namesOfCurrent = namesOfCurrent || WriteLayerOrGroupIs(to) ||
                     (layerNames == kLayerNamesMove && WriteLayerOrGroupIs(from));
  }
  if (groupNames != kLayerNamesKeep) {
    tagLAYERGROUP& g = m_doc.m_LayerGroups[source];
    tagLAYERGROUP& h = m_doc.m_LayerGroups[dest];
    cw::MbCopyToField(h.name, LAYERGROUP_NAME_MAX + 1,
                      std::string_view(g.name, strnlen(g.name, LAYERGROUP_NAME_MAX)));
    if (groupNames == kLayerNamesMove) std::memset(g.name, 0, sizeof g.name);
    // The current layer's group may gain or lose its name here even when the layer's own name
    // stayed the same.
    namesOfCurrent = namesOfCurrent || dest == curGroup ||
                     (groupNames == kLayerNamesMove && source == curGroup);
  }
  ShowWriteLayerIf(namesOfCurrent);
  return true;
}

bool LayerOps::DeleteLayerGroupContents(int group, bool deleteGroupName, bool deleteLayerNames) {
  if (!ValidGroup(group)) return false;
  if (!Ask(kMsgDeleteGroup, {group})) return false;
  bool namesOfCurrent = false;
  for (int k = 0; k < 16; ++k) {
    const int layer = group * 16 + k;
    if (!m_doc.IsLayerEditable(layer)) continue;
    m_doc.ApplyToAllFigs(BULK_ERASE_LAYER, layer, 0);
    m_doc.ApplyToAllFigs(BULK_DELETE_LAYER, layer, 0);
    if (deleteLayerNames) {
      m_doc.m_Layers[layer].ClearName();
      namesOfCurrent = namesOfCurrent || WriteLayerOrGroupIs(layer);
    }
  }
  // A group name already empty has nothing to clear, so it does not cause a refresh on its own.
  if (deleteGroupName && !GroupNameEmpty(m_doc.m_LayerGroups[group])) {
    std::memset(m_doc.m_LayerGroups[group].name, 0, sizeof m_doc.m_LayerGroups[group].name);
    namesOfCurrent = namesOfCurrent || group == m_doc.m_nCurLayer / 16;
  }
  ShowWriteLayerIf(namesOfCurrent);
  return true;
}

bool LayerOps::DeleteHiddenLayers(bool deleteGroupNames, bool deleteLayerNames) {
  if (!Ask(kMsgDeleteHidden, {})) return false;
  bool namesOfCurrent = false;
  for (int layer = 0; layer < DOC_LAYERS; ++layer) {
    // Hidden layers that cannot be modified keep both their figures and their names.
    if (m_doc.IsLayerShown(layer) || !m_doc.m_Layers[layer].IsModifiable()) continue;
    m_doc.ApplyToAllFigs(BULK_DELETE_LAYER, layer, 0);
    if (deleteLayerNames) {
      m_doc.m_Layers[layer].ClearName();
      namesOfCurrent = namesOfCurrent || WriteLayerOrGroupIs(layer);
    }
  }
  if (deleteGroupNames) {
    for (int g = 0; g < DOC_LAYER_GROUPS; ++g) {
      tagLAYERGROUP& group = m_doc.m_LayerGroups[g];
      // Group names go by the group's own shown flag, whether or not layers in it were skipped
      // above.
      if (group.shown) continue;
      std::memset(group.name, 0, sizeof group.name);
      namesOfCurrent = namesOfCurrent || g == m_doc.m_nCurLayer / 16;
    }
  }
  FinishLayerOperation(false);
  ShowWriteLayerIf(namesOfCurrent);
  return true;
}

// Clearing the undo log means that earlier steps can no longer be undone after this call.
void LayerOps::FinishLayerOperation(bool bRedraw) {
  if (bRedraw && hooks.refreshView) hooks.refreshView();
  m_doc.UpdateLayersInUse(true);
  m_doc.ClearUndoLog();
  m_doc.SetModifiedFlag(true);
}

}  // namespace tv
