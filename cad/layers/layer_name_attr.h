#pragma once
// The layer-name attribute dialogs' rules: the entry dialog's data and OK
// rule and the list dialog's buttons over a list of layer-name attributes
// (cad/model/layer_name_attr_list.h, the program's in
// ProgramSettings::layerNameAttrs).

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cad/model/layer_name_attr_list.h"

namespace tv {

// The add and edit dialog's data and its OK rule.
struct LayerNameAttrEdit {
  std::string name;
  int colour = 3;
  int lineType = 0;  // 15 (the 16th item) means no change
  int widthPos = 15;  // width list position (15 no change); -1 none selected
};
// 0 accepted; 1 refused for an empty name; 2 refused because neither the
// colour nor the line type changes while a width item is selected.
int CheckLayerNameAttrEdit(const LayerNameAttrEdit& e);
// The entry an accepted edit gives (line-type item 15 and width position 15
// mean no change).
LayerNameAttr LayerNameAttrFromEdit(const LayerNameAttrEdit& e);

// The list dialog's rules over the program's list, without its controls:
// the selected row, the modified flag and what each button does.
class LayerNameAttrDlgModel {
 public:
  explicit LayerNameAttrDlgModel(LayerNameAttrList& list) : m_list(list) {}
  int selected = 0;
  bool modified = false;
  // Question 425 "既に同じレイヤ名があります。置換えますか？": true for Yes.
  std::function<bool()> askReplace;

  bool CanEdit() const { return m_list.Size() > 0; }
  bool CanMoveUp() const { return m_list.Size() > 0 && selected > 0; }
  bool CanMoveDown() const { return m_list.Size() > 0 && selected < m_list.Size() - 1; }
  // Add (1348) and edit (1249) after the entry dialog's OK; false when
  // abandoned (No to the question) or refused.
  bool Add(const LayerNameAttrEdit& e);
  bool Edit(const LayerNameAttrEdit& e);
  void Delete();  // 1250
  void MoveUp();  // 1349
  void MoveDown();  // 1350
  // "閉じる": the entries are in force.  Escape and the close box keep the
  // edits; the count in force never exceeds the list.
  void Close();
  void Cancel();

 private:
  LayerNameAttrList& m_list;
};

}  // namespace tv
