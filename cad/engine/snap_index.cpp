// The grid index of the line records.

#include "cad/engine/snap_index.h"

#include <algorithm>
#include <cmath>

namespace tv {
namespace {

constexpr int kMaxCellsPerLine = 64;

struct Box {
  double x0, y0, x1, y1;
};

Box BoxOf(const tagBLINE& l) {
  return {std::fmin(l.p1.x, l.p2.x), std::fmin(l.p1.y, l.p2.y), std::fmax(l.p1.x, l.p2.x),
          std::fmax(l.p1.y, l.p2.y)};
}

bool Finite(const Box& b) {
  return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
}

}  // namespace

void LineGridIndex::Clear() {
  m_built = 0;
  m_nx = m_ny = 0;
  m_offsets.clear();
  m_items.clear();
  m_always.clear();
}

void LineGridIndex::Build(const CFigStore<tagFIGLINE>& lines) {
  Clear();
  const int n = lines.Count();
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  for (int i = 0; i < n; ++i) {
    // The grid covers the lines' midpoints: a few very long lines do not
    // stretch it (they cover many cells and go to the always-list); boxes
    // reaching beyond it land in the edge cells, as do queries beyond it.
    const Box b = BoxOf(lines[i].line);
    if (!Finite(b)) continue;
    const double mx = b.x0 / 2 + b.x1 / 2, my = b.y0 / 2 + b.y1 / 2;
    x0 = std::fmin(x0, mx);
    y0 = std::fmin(y0, my);
    x1 = std::fmax(x1, mx);
    y1 = std::fmax(y1, my);
  }
  m_built = n;
  if (!(x0 <= x1 && y0 <= y1)) {
    for (int i = 0; i < n; ++i) m_always.push_back(i);
    return;
  }
  const double w = std::fmax(x1 - x0, 1e-9), h = std::fmax(y1 - y0, 1e-9);
  // About two lines per cell, at most 4 M cells.
  const double cells = std::clamp(n / 2.0, 1.0, 4.0e6);
  m_cell = std::sqrt(w * h / cells);
  if (!(m_cell > 0) || !std::isfinite(m_cell)) m_cell = std::fmax(w, h);
  m_nx = static_cast<int>(std::clamp(std::ceil(w / m_cell), 1.0, 4096.0));
  m_ny = static_cast<int>(std::clamp(std::ceil(h / m_cell), 1.0, 4096.0));
  m_cell = std::fmax(w / m_nx, h / m_ny);
  m_x0 = x0;
  m_y0 = y0;

  auto cellRange = [&](const Box& b, int* cx0, int* cy0, int* cx1, int* cy1) {
    *cx0 = CellOf(b.x0, m_x0, m_nx);
    *cx1 = CellOf(b.x1, m_x0, m_nx);
    *cy0 = CellOf(b.y0, m_y0, m_ny);
    *cy1 = CellOf(b.y1, m_y0, m_ny);
  };
  const std::size_t ncells = static_cast<std::size_t>(m_nx) * static_cast<std::size_t>(m_ny);
  std::vector<std::int32_t> counts(ncells + 1, 0);
  // Two passes: count, then fill (indices ascending within each cell).
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < n; ++i) {
      const Box b = BoxOf(lines[i].line);
      if (!Finite(b)) {
        if (pass == 0) m_always.push_back(i);
        continue;
      }
      int cx0, cy0, cx1, cy1;
      cellRange(b, &cx0, &cy0, &cx1, &cy1);
      if (static_cast<long long>(cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMaxCellsPerLine) {
        if (pass == 0) m_always.push_back(i);
        continue;
      }
      for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) {
          const std::size_t c = static_cast<std::size_t>(cy) * m_nx + cx;
          if (pass == 0) ++counts[c + 1];
          else m_items[static_cast<std::size_t>(counts[c]++)] = i;
        }
    }
    if (pass == 0) {
      for (std::size_t c = 0; c < ncells; ++c) counts[c + 1] += counts[c];
      m_offsets = counts;
      m_items.assign(static_cast<std::size_t>(counts[ncells]), 0);
    }
  }
}

void LineGridIndex::Candidates(const tagBPOINT& p, double r, std::vector<int>* out) const {
  out->clear();
  if (m_built == 0) return;
  out->assign(m_always.begin(), m_always.end());
  if (m_nx > 0 && std::isfinite(p.x) && std::isfinite(p.y)) {
    // A margin for rounding: a line whose box touches the square is included.
    const double e = std::fabs(r) * (1 + 1e-9) + 1e-9 * (1 + std::fabs(p.x) + std::fabs(p.y));
    const double qx0 = p.x - e, qx1 = p.x + e, qy0 = p.y - e, qy1 = p.y + e;
    {
      // Cells are clamped to the grid on both sides (monotone), so a box
      // that meets the query square always shares a cell with it.
      const int cx0 = CellOf(qx0, m_x0, m_nx), cx1 = CellOf(qx1, m_x0, m_nx);
      const int cy0 = CellOf(qy0, m_y0, m_ny), cy1 = CellOf(qy1, m_y0, m_ny);
      if (static_cast<long long>(cx1 - cx0 + 1) * (cy1 - cy0 + 1) > 4096) {
        // A radius wider than the grid's cells can serve: every line.
        out->clear();
        for (int i = 0; i < m_built; ++i) out->push_back(i);
        return;
      }
      for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) {
          const std::size_t c = static_cast<std::size_t>(cy) * m_nx + cx;
          out->insert(out->end(), m_items.begin() + m_offsets[c],
                      m_items.begin() + m_offsets[c + 1]);
        }
    }
  }
  std::sort(out->begin(), out->end());
  out->erase(std::unique(out->begin(), out->end()), out->end());
}

}  // namespace tv
