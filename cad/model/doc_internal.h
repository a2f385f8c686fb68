#pragma once
// Helpers shared by the document's source files.

#include "cad/model/draw_doc.h"

namespace tv::detail {

// Calls f(kind, store) for the twelve entity stores in the order lines,
// polylines, circles, ellipses, points, texts, dimensions, angular
// dimensions, leaders, balloons, hatches, curves.
template <class Doc, class F>
void VisitEntityStores(Doc& d, F&& f) {
  f(FIG_LINE, d.m_Lines);
  f(FIG_POLYLINE, d.m_Polylines);
  f(FIG_CIRCLE, d.m_Circles);
  f(FIG_ELLIPSE, d.m_Ellipses);
  f(FIG_POINT, d.m_Marks);
  f(FIG_TEXT, d.m_Texts);
  f(FIG_DIM, d.m_Dims);
  f(FIG_ANGDIM, d.m_AngDims);
  f(FIG_LEADER, d.m_Leaders);
  f(FIG_BALLOON, d.m_Balloons);
  f(FIG_HATCH, d.m_Hatches);
  f(FIG_CURVE, d.m_Curves);
}


// CP932 texts of the document.
inline constexpr const char kSubfigNameFormat[] = "\x95\x94\x95\xaa\x90\x7d%d";  // 部分図%d

}  // namespace tv::detail
