#pragma once
// Helpers of the routines that pick by area with their own selection
// settings (the area cut, the rectangle copy, save part): a scope guard that
// puts the selection settings, the group-pick flag and the engine's pick
// filter back however the routine ends, and the picks the area cut trims.

#include <vector>

#include "cad/engine/command_engine.h"
#include "cad/engine/pick_list.h"
#include "cad/engine/selection.h"
#include "cad/model/doc_cut.h"
#include "cad/model/draw_doc.h"

namespace tv {

class SelectionKeeper {
 public:
  SelectionKeeper(DocSelection& sel, CommandEngine& engine)
      : m_sel(sel),
        m_engine(engine),
        m_settings(sel.Settings()),
        m_groupPick(sel.Doc().m_bGroupPick),
        m_filter(engine.pickFilter) {}
  ~SelectionKeeper() {
    m_sel.Settings() = m_settings;
    m_sel.Doc().m_bGroupPick = m_groupPick;
    m_engine.pickFilter = m_filter;
  }
  SelectionKeeper(const SelectionKeeper&) = delete;
  SelectionKeeper& operator=(const SelectionKeeper&) = delete;

 private:
  DocSelection& m_sel;
  CommandEngine& m_engine;
  SelectionSettings m_settings;
  int m_groupPick;
  PickFilter m_filter;
};

// A pick list holds an entity that is picked and still exists (a cleared
// slot has kind 0 or index -1).
template <class List>
bool AnyPickedEntity(const List& list) {
  for (const auto& it : list)
    if (it.kind > 0 && it.index >= 0) return true;
  return false;
}

// The picked lines, polylines, circles and ellipses the area cut trims.
inline CutTargets PickedCutTargets(const PickLists& L) {
  CutTargets targets;
  auto collect = [](const auto& list, std::vector<int>* out) {
    for (const auto& it : list)
      if (it.kind > 0 && it.index >= 0) out->push_back(it.index);
  };
  collect(L.lines, &targets.lines);
  collect(L.polylines, &targets.polylines);
  collect(L.circles, &targets.circles);
  collect(L.ellipses, &targets.ellipses);
  return targets;
}

}  // namespace tv
