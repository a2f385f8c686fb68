#pragma once
// Operations on whole layers and layer groups: move or copy the entities
// of one layer (group) to another, delete the entities of a layer, of a
// group or of every hidden layer, optionally carrying or deleting the
// names.  None of them can be undone: each asks first with a question that
// says so, and a successful one ends with FinishLayerOperation, which
// clears the undo log.
//
// The operations work by layer number (group * 16 + layer) over the
// document's bulk operations, so they serve the move and delete dialogs,
// the split display and any later renumbering alike.  Questions, warnings
// and the status panes are reached through LayerOpHooks.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cad/engine/layer_op_choices.h"

namespace tv {

class CDrawDoc;

// Name handling of a move or copy.
enum LayerNameMode : int {
  kLayerNamesKeep = 0,  // "変更なし"
  kLayerNamesMove = 1,  // "移動": the destination takes the names, the source loses them
  kLayerNamesCopy = 2,  // "コピー"
};

// The choices the move and delete dialogs and the split display's option
// bar remember are the program's (ProgramSettings::layerOps,
// cad/engine/layer_op_choices.h).
static_assert(kLayerNamesKeep == 0);

// "移動" or "コピー" (CP932) for the questions' "%s".
const char* LayerMoveCopyText(bool copy);

// A message of the string table (CP932) with its "%X", "%d" and "%s"
// filled in order: ints for the numbers, texts for "%s".
struct LayerMsgArg {
  LayerMsgArg(int v) : number(v) {}  // NOLINT: the natural spelling in calls
  LayerMsgArg(const char* s) : text(s ? s : "") {}  // NOLINT
  int number = 0;
  std::string text;
};
std::string FormatLayerMessage(unsigned stringId, const std::vector<LayerMsgArg>& args);

struct LayerOpHooks {
  // A Yes/No question with the warning icon (CP932 text); true for Yes.
  // Unset: No.
  std::function<bool(unsigned id, const std::string& text)> ask;
  // A warning (CP932 text).
  std::function<void(unsigned id, const std::string& text)> warn;
  // The view redrawn completely.
  std::function<void()> refreshView;
  // The status bar's group and layer panes show the write layer again.
  std::function<void(int layer)> showWriteLayer;
};

class LayerOps {
 public:
  explicit LayerOps(CDrawDoc& doc) : m_doc(doc) {}
  CDrawDoc& Doc() { return m_doc; }

  LayerOpHooks hooks;

  // The layers and groups of the last operation, shared with the split
  // display (layers as group * 16 + layer).
  int sourceGroup = 0;
  int destGroup = 0;
  int sourceLayer = 0;
  int destLayer = 0;

  // The entities of layer source to layer dest.  A move needs an editable
  // source, both an editable destination (warning 836 names the first
  // that fails).  Asks 675.  A layer onto itself is refused.
  bool MoveCopyLayer(int source, int dest, bool copy, int layerNames);
  // Deletes the entities of an editable layer after question 676; with
  // deleteName its names are emptied.
  bool DeleteLayerContents(int layer, bool deleteName);
  // Group onto group after question 680: each of the 16 layers whose
  // destination may be updated; names by the two modes.  A group onto
  // itself is refused.
  bool MoveCopyLayerGroup(int source, int dest, bool copy, int groupNames, int layerNames);
  // The entities of the editable layers of a group after question 681.
  bool DeleteLayerGroupContents(int group, bool deleteGroupName, bool deleteLayerNames);
  // After question 785: the entities of every layer that is not shown (it
  // or its group hidden) and may be updated; the names as asked.  Runs
  // FinishLayerOperation(false) itself.
  bool DeleteHiddenLayers(bool deleteGroupNames, bool deleteLayerNames);

  // After a successful operation: with bRedraw the view is redrawn; the
  // used flags are recomputed and the layer bars refreshed; the undo log is
  // cleared; the document is marked modified.
  void FinishLayerOperation(bool bRedraw);

 private:
  bool Ask(unsigned id, const std::vector<LayerMsgArg>& args);
  void ShowWriteLayerIf(bool changed);
  bool WriteLayerOrGroupIs(int layer) const;

  CDrawDoc& m_doc;
};

}  // namespace tv
