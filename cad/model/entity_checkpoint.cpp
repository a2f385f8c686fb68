/*
 * Takes the size and live count of the document's stores when built, and on rollback cuts each
 * store back to them. Rollback first drops group members that point past the old sizes, then
 * truncates, puts remembered hatch states back and restores the live counts. Slots 0 to 12 follow
 * ForEachStore and slot 13 holds the groups.
 */
#include "cad/model/entity_checkpoint.h"

#include "cad/model/draw_doc.h"

namespace tv {
namespace {

// The stores in the order the rollback empties them; the groups last.
template <class F>
void ForEachStore(CDrawDoc& d, F f) {
  f(0, d.m_Lines, FIG_LINE);
  f(1, d.m_Polylines, FIG_POLYLINE);
  f(2, d.m_Circles, FIG_CIRCLE);
  f(3, d.m_Ellipses, FIG_ELLIPSE);
  f(4, d.m_Marks, FIG_POINT);
  f(5, d.m_Texts, FIG_TEXT);
  f(6, d.m_Dims, FIG_DIM);
  f(7, d.m_AngDims, FIG_ANGDIM);
  f(8, d.m_Leaders, FIG_LEADER);
  f(9, d.m_Balloons, FIG_BALLOON);
  f(10, d.m_Curves, FIG_CURVE);
  f(11, d.m_Hatches, FIG_HATCH);
  // Kind 0 keeps hatch edges out of the group member test, while they are still truncated.
  f(12, d.m_HatchEdges, 0);
}

}  // namespace

EntityCheckpoint::EntityCheckpoint(CDrawDoc& doc) : doc_(doc) {
  ForEachStore(doc_, [this](std::size_t i, auto& store, int) {
    sizes_[i] = store.Size();
    live_[i] = store.live;
  });
  sizes_[13] = doc_.m_Groups.Size();
  live_[13] = doc_.m_Groups.live;
}

// Must be called before the state is overwritten, since it stores the value found now.
void EntityCheckpoint::KeepFigState(int kind, int index) {
  if (kind == FIG_HATCH && index >= 0 && index < sizes_[11])
    kept_.push_back({kind, index, doc_.m_Hatches[index].head.state});
}

void EntityCheckpoint::Rollback() {
  // Members that point at records about to go leave their groups.
  for (int g = 0; g < doc_.m_Groups.Size(); ++g) {
    tagFIGGROUP& grp = doc_.m_Groups[g];
    std::size_t keep = 0;
    for (std::size_t m = 0; m < grp.memberKinds.size() && m < grp.memberIndexes.size(); ++m) {
      bool removed = false;
      ForEachStore(doc_, [&](std::size_t i, auto&, int kind) {
        // With 10 lines at the checkpoint, line member 9 stays and line member 10 goes.
        if (kind != 0 && kind == grp.memberKinds[m] && grp.memberIndexes[m] >= sizes_[i])
          removed = true;
      });
      if (removed) continue;
      grp.memberKinds[keep] = grp.memberKinds[m];
      grp.memberIndexes[keep] = grp.memberIndexes[m];
      ++keep;
    }
    grp.memberKinds.resize(keep);
    grp.memberIndexes.resize(keep);
  }
  bool changed = false;
  ForEachStore(doc_, [&](std::size_t i, auto& store, int) {
    if (store.Size() > sizes_[i]) {
      store.Truncate(sizes_[i]);
      changed = true;
    }
  });
  if (doc_.m_Groups.Size() > sizes_[13]) doc_.m_Groups.Truncate(sizes_[13]);
  // States changed by the preparation go back, the first remembered last.
  for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
    if (it->kind == FIG_HATCH && it->index < doc_.m_Hatches.Size())
      doc_.m_Hatches[it->index].head.state = it->state;
    changed = true;
  }
  // Forgotten once restored, so a later rollback does not put stale states back over newer ones.
  kept_.clear();
  ForEachStore(doc_, [&](std::size_t i, auto& store, int) { store.live = live_[i]; });
  doc_.m_Groups.live = live_[13];
  if (changed) doc_.NoteFigChange();
}

}  // namespace tv
