/*
 * Holds the rules behind the layer-name attribute dialogs: an edit is checked, converted to a list
 * entry, then added or exchanged in a list the model only refers to. Changes therefore reach that
 * list at once, and closing or cancelling merely adjusts how many entries are in force. The
 * selection follows the affected entry, and the modified flag is set once a change has gone
 * through.
 */
#include "cad/layers/layer_name_attr.h"

#include <algorithm>
#include <cstdio>

#include "cad/model/attr_tables.h"
#include "cad/model/draw_doc.h"
#include "common/geometry/numfmt.h"
#include "platform/ini_file.h"
#include "platform/mbcs.h"

namespace tv {

namespace {

int LineTypeOfItem(int item) { return item == 15 ? -1 : item; }

}  // namespace

int CheckLayerNameAttrEdit(const LayerNameAttrEdit& e) {
  if (e.name.empty()) return 1;
  if (e.colour < 0 && LineTypeOfItem(e.lineType) < 0 && e.widthPos >= 0) return 2;
  return 0;
}

LayerNameAttr LayerNameAttrFromEdit(const LayerNameAttrEdit& e) {
  LayerNameAttr a;
  a.pattern = e.name;
  a.colour = e.colour;
  a.lineType = LineTypeOfItem(e.lineType);
  a.width = e.widthPos < 0 ? -1 : AttrWidthFromListPos(e.widthPos);
  return a;
}

bool LayerNameAttrDlgModel::Add(const LayerNameAttrEdit& e) {
  if (CheckLayerNameAttrEdit(e) != 0) return false;
  const LayerNameAttr a = LayerNameAttrFromEdit(e);
  const int same = m_list.FindSorted(a.pattern, true);
  int at;
  if (same >= 0) {
    // With no handler set the question counts as No, so a duplicate is not replaced unasked.
    if (!askReplace || !askReplace()) return false;
    at = m_list.Set(same, a);
  } else {
    at = m_list.Set(-1, a);
  }
  if (at < 0) return false;
  selected = at;
  modified = true;
  return true;
}

bool LayerNameAttrDlgModel::Edit(const LayerNameAttrEdit& e) {
  if (selected < 0 || selected >= m_list.Size() || CheckLayerNameAttrEdit(e) != 0) return false;
  const LayerNameAttr a = LayerNameAttrFromEdit(e);
  // An unchanged name replaces its own entry in place, so no question is needed.
  if (m_list.entries[static_cast<std::size_t>(selected)].pattern == a.pattern) {
    m_list.Set(selected, a);
  } else {
    const int other = m_list.FindSorted(a.pattern, true);
    if (other >= 0 && (!askReplace || !askReplace())) return false;
    m_list.Remove(selected);
    // Removing the old entry can shift the others, so the index found earlier may be stale and the
    // duplicate is searched again.
    const int at = other >= 0 ? m_list.Set(m_list.FindSorted(a.pattern, true), a) : m_list.Set(-1, a);
    if (at < 0) return false;
    selected = at;
  }
  modified = true;
  return true;
}

void LayerNameAttrDlgModel::Delete() {
  if (selected < 0 || selected >= m_list.Size()) return;
  m_list.Remove(selected);
  // Deleting row 2 of rows 0 to 2 leaves size 2, so the selection falls to 1; emptying the list
  // gives -1, which the next line lifts to 0.
  if (selected >= m_list.Size()) selected = m_list.Size() - 1;
  if (selected < 0) selected = 0;
  modified = true;
}

void LayerNameAttrDlgModel::MoveUp() {
  if (!CanMoveUp()) return;
  std::swap(m_list.entries[static_cast<std::size_t>(selected)],
            m_list.entries[static_cast<std::size_t>(selected - 1)]);
  --selected;
  modified = true;
}

void LayerNameAttrDlgModel::MoveDown() {
  if (!CanMoveDown()) return;
  std::swap(m_list.entries[static_cast<std::size_t>(selected)],
            m_list.entries[static_cast<std::size_t>(selected + 1)]);
  ++selected;
  modified = true;
}

void LayerNameAttrDlgModel::Close() { m_list.countInForce = m_list.Size(); }

void LayerNameAttrDlgModel::Cancel() {
  // Deletions may have left fewer entries than are in force: 5 in force with 3 left becomes 3.
  if (m_list.countInForce > m_list.Size()) m_list.countInForce = m_list.Size();
}

}  // namespace tv
