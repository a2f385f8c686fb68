#pragma once
// The drawing view and its key plan on the offscreen platform, with a
// drawing built in memory.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "cad/shell/view/draw_view.h"
#include "cad/shell/view/key_plan_pane.h"
#include "tests/support/qt_test_app.h"

namespace tv::test {

inline QApplication* ViewTestApp() { return QtTestApp("test_shell_view"); }

// A grid of lines and circles over the A3 paper.
inline void BuildDrawing(CDrawDoc& doc, int lines, int circles) {
  for (int i = 0; i < lines; ++i) {
    const double y = 20 + (i % 250);
    const double x = 20 + (i / 250) % 380;
    tagBLINE l{{x, y}, {x + 15, y + 5}};
    doc.AppendLineGeom(&l, 0);
  }
  for (int i = 0; i < circles; ++i) {
    tagBCIRC c{60.0 + (i % 30) * 10, 60.0 + (i / 30 % 20) * 10, 4, 0, 360};
    doc.AppendCircleGeom(0, &c);
  }
}

struct ViewWindowPair {
  std::unique_ptr<QWidget> top;
  CDrawView* view = nullptr;
  CKeyView* keyPlan = nullptr;
};

// A top-level window holding the view (w x h) and a key plan (200 x 150).
inline ViewWindowPair MakeView(int w = 800, int h = 600, DrawViewConfig c = {}) {
  ViewTestApp();
  ViewWindowPair p;
  p.top = std::make_unique<QWidget>();
  c.background = 0xFFFFFF;
  c.gridColour = 0x800000;
  p.view = new CDrawView(c, p.top.get());
  p.view->setGeometry(0, 0, w, h);
  p.keyPlan = new CKeyView(p.view, 0xFFFFFF, 0, p.top.get());
  p.keyPlan->setGeometry(w, 0, 200, 150);
  p.top->resize(w + 200, h);
  p.top->show();
  Spin(10);
  return p;
}

}  // namespace tv::test
