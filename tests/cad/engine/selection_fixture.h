#pragma once
// Shared set-up of the pick-list, selection, area and temporary-figure
// tests: the command harness with the document's selection attached, a
// drawing context over a recording device (world -100..100 on 400x400
// pixels) made current, a painter that records entity redraws, fixed text
// frames, and the selection settings back at their defaults.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cad/engine/draw_context.h"
#include "cad/engine/line_types.h"
#include "cad/engine/recording_device.h"
#include "cad/engine/selection.h"
#include "cad/model/draw_doc.h"
#include "tests/cad/engine/harness/engine_harness.h"

namespace tv::seltest {

// Entity redraws and erases as (kind, index, draw).
class RecordingPainter : public IFigPainter {
 public:
  struct Call {
    int kind, index;
    bool draw;
  };
  std::vector<Call> calls;
  std::vector<std::string>* events = nullptr;
  void DrawEntityAt(CDrawDoc&, int kind, int index, bool bDraw) override {
    calls.push_back({kind, index, bDraw});
    if (events) events->push_back("entity " + std::to_string(kind));
  }
};

// A text frame of 2 units per byte by 2 units from the text position.
class FixedTextMetrics : public ITextMetrics {
 public:
  void RecomputeWidth(const CDrawDoc&, tagTEXTATTR* attr, const tagTEXTFORMAT*) override {
    attr->width = attr->text ? 2.0 * static_cast<double>(attr->text.size()) : 0.0;
  }
  void GetFrame(const CDrawDoc&, const tagTEXTATTR* a, tagBPOINT out[5]) override {
    const double w = a->text ? 2.0 * static_cast<double>(a->text.size()) : 0.0;
    out[0] = a->pos;
    out[1] = {a->pos.x + w, a->pos.y};
    out[2] = {a->pos.x + w, a->pos.y + 2};
    out[3] = {a->pos.x, a->pos.y + 2};
    out[4] = a->pos;
  }
};

struct SelFixture {
  harness::EngineHarness h;
  RecordingPainter painter;
  FixedTextMetrics metrics;
  RecordingDevice dev{400, 400};
  DrawContext dc;
  DocSelection sel{h.doc, &h.engine};
  // The selection modes the engine and the selection share.
  SelectionSettings& settings = h.settings.selection;
  std::vector<DevRect> invalidated;

  SelFixture() {
    settings = SelectionSettings{};
    h.doc.SetPainter(&painter);
    h.doc.SetTextMetrics(&metrics);
    DcInit(&dc, nullptr, 1.0);
    DcPushDC(&dc, &dev);
    DcSetDeviceRect(&dc, 0, 0, 400, 400);
    DcSetWorldWindow(&dc, -100, -100, 100, 100);
    tagBPOINT poly[5];
    DcFitWindow(&dc, poly);
    sel.lists.SetContext(&dc);
    sel.temps.SetContext(&dc);
    sel.Attach();
    sel.lists.Hooks().invalidateRect = [this](const DevRect& r) { invalidated.push_back(r); };
    h.engine.ResetCommand(false);
  }
  ~SelFixture() {
    settings = SelectionSettings{};
    h.doc.SetPainter(nullptr);
    h.doc.SetTextMetrics(nullptr);
  }

  PickLists& L() { return sel.lists; }
  // An area drag as the mouse input delivers it (drag mode 27).
  void AreaDrag(double x0, double y0, double x1, double y1) {
    h.engine.State().dragMode = 27;
    h.drag(x0, y0, x1, y1);
  }
  int AddText(double x, double y, const char* text) { return h.AddText(x, y, text); }
  // Device calls drawn with a pen of this colour.
  int CallsInColour(FigColor c) const {
    int n = 0;
    for (const DevCall& call : dev.calls) n += call.pen.color == c ? 1 : 0;
    return n;
  }
};

}  // namespace tv::seltest
