#pragma once
// The choices the layer move and delete dialogs and the split display's
// option bar remember while the program runs (not kept in the profile;
// shared by every drawing).

namespace tv {

struct LayerOpChoices {
  int copy = 0;  // 0 "移動", 1 "コピー"
  int groupNames = 0;  // name handling (kLayerNames… of cad/layers/layer_ops.h): keep
  int layerNames = 0;
  int target = 1;  // 0 layer group, 1 layer
  bool deleteGroupName = false;
  bool deleteLayerNames = false;
  // "部分図も削除する": the check of the move and delete questions of the
  // partial drawings, remembered while the program runs.
  bool deleteSubfig = false;
};

}  // namespace tv
