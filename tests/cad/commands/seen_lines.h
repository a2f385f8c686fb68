#pragma once
// The lines a user sees in a drawing: the live free lines, then the
// segments of the live polylines, read through DocLines.  A polyline taken
// apart shows only the free lines it became.

#include <functional>
#include <vector>

#include "cad/model/draw_doc.h"
#include "cad/model/line_view.h"

namespace tv::cmdtest {

// The live lines (free lines and segments) whose head `keep` accepts (all
// when unset), in walk order.
inline std::vector<tagBLINE> SeenLines(const CDrawDoc& doc,
                                       const std::function<bool(const LineView&)>& keep = {}) {
  std::vector<tagBLINE> v;
  DocLines(doc).ForEach([&](const LineView& l) {
    if (l.head.state >= 0 && (!keep || keep(l))) v.push_back(l.line);
  });
  return v;
}

}  // namespace tv::cmdtest
