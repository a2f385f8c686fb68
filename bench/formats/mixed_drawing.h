#pragma once
// The mixed drawing of the native-file and index benchmarks: 40 % lines,
// 20 % circles and arcs, 10 % polylines of 5 points (made into segment
// lines), 15 % texts, 10 % points, 3 % hatches of 4 elements, 2 % ellipses,
// on a 1000-wide grid of 10-unit steps.
#include <memory>

#include "cad/model/draw_doc.h"

namespace tv::bench {

inline std::unique_ptr<tv::CDrawDoc> MixedBenchDrawing(int entities) {
  auto doc = std::make_unique<tv::CDrawDoc>();
  tv::CDrawDoc& d = *doc;
  for (int i = 0; i < entities; ++i) {
    const double x = (i % 1000) * 10.0;
    const double y = (i / 1000) * 10.0;
    const int k = i % 100;
    if (k < 40) {
      tagBLINE l{{x, y}, {x + 7, y + 3}};
      d.AppendLineGeom(&l, 0);
    } else if (k < 60) {
      tagBCIRC c{x, y, 4, k < 50 ? 0.0 : 30.0, k < 50 ? 360.0 : 120.0};
      d.AppendCircleGeom(0, &c);
    } else if (k < 70) {
      tagBPOINT p[5] = {{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}, {x, y}};
      const int pi = d.AppendPolyline(5, nullptr, p);
      d.ExplodePolyline(pi);
    } else if (k < 85) {
      tagBPOINT p{x, y};
      d.AppendTextAt(0, "TEXT 123", 0, 0, &p);
    } else if (k < 95) {
      tagBPOINT p{x, y};
      d.AppendMarkGeom(&p, 0);
    } else if (k < 98) {
      const int first = d.AppendHatchEdgeAt(0, 1, x, y);
      d.AppendHatchEdgeAt(0, 1, x + 5, y);
      d.AppendHatchEdgeAt(0, 1, x + 5, y + 5);
      d.AppendHatchEdgeAt(0, 0, x, y + 5);
      tagFIGHATCH h;
      d.FillFigHead(&h.head);
      h.pattern = 1;
      h.firstEdge = first;
      h.edgeCount = 4;
      d.AppendHatch(&h);
    } else {
      tagFIGELLIPSE e;
      d.FillFigHead(&e.head);
      e.arc = {x, y, 4, 0, 360};
      e.ratio = 0.5;
      d.AppendEllipse(&e, true);
    }
  }
  return doc;
}

}  // namespace tv::bench
