#pragma once
// A uniform grid over the bounding boxes of the document's line records, so
// that the snap searches of a large drawing test only the lines near the
// cursor.  Candidates come out in ascending index order, the order the
// searches visit a store in, so the results (and the cycles through them)
// are the same as those of a walk over the whole store.
//
// The index is a snapshot: it is rebuilt when the store's size or the
// document's change counter moves (SnapHooks::changeCounter).  Entities are
// tested against their current records, so deleted or hidden lines are
// skipped as in a walk.

#include <cmath>
#include <cstdint>
#include <vector>

#include "cad/model/fig_records.h"
#include "cad/model/fig_store.h"

namespace tv {

class LineGridIndex {
 public:
  // Lays the grid over the lines' extent with about two lines per cell.  A
  // line that would cover many cells, or whose box is not finite, goes to a
  // list every query returns.
  void Build(const CFigStore<tagFIGLINE>& lines);
  void Clear();
  bool Empty() const { return m_built == 0; }
  int BuiltCount() const { return m_built; }

  // The indices of every line whose box meets the square of half-size r
  // around p (and of the lines every query returns), ascending, unique.
  void Candidates(const tagBPOINT& p, double r, std::vector<int>* out) const;

 private:
  int CellOf(double v, double origin, int count) const {
    const double c = std::floor((v - origin) / m_cell);
    if (!(c > 0)) return 0;  // NaN too
    return c >= count - 1 ? count - 1 : static_cast<int>(c);
  }

  int m_built = 0;
  int m_nx = 0, m_ny = 0;
  double m_x0 = 0, m_y0 = 0, m_cell = 1;
  std::vector<std::int32_t> m_offsets;  // m_nx * m_ny + 1
  std::vector<std::int32_t> m_items;  // line indices per cell, ascending
  std::vector<std::int32_t> m_always;  // returned by every query, ascending
};

}  // namespace tv
