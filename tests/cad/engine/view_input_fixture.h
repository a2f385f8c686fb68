/*
 * Lets input tests drive mouse handling and view navigation without a window. ViewFixture joins
 * the real engine, navigator and mouse input to two fakes, which count or store the calls they get
 * and answer queries from plain fields a test can set beforehand. The navigator and the fixture
 * share one draw context, so World converts pixels with the view currently in effect.
 */
#pragma once
// A headless view for the input tests: the engine harness, the document's
// view memory on an A3 paper, a screen context of 800 x 600 pixels, the
// navigator and the mouse over a fake viewport that records what the
// widget would do.
#include <gtest/gtest.h>

#include <vector>

#include "cad/engine/mouse_input.h"
#include "cad/engine/snap.h"
#include "harness/engine_harness.h"

namespace tv::test {

struct FakePort : MouseViewPort {
  // The current state, which HasCapture reports back to the mouse code; the two counters beside it
  // only grow, so a test can spot a repeated capture or release.
  bool capture = false;
  int captures = 0, releases = 0;
  std::vector<int> cursors;
  int rectShows = 0, rectHides = 0;
  int panPreviews = 0;
  bool panActive = false;
  std::vector<int> hints;
  std::vector<int> cells;
  int menus = 0;
  bool menuShown = false;
  int width = 800, height = 600;
  void SetCapture() override {
    capture = true;
    ++captures;
  }
  void ReleaseCapture() override {
    capture = false;
    ++releases;
  }
  bool HasCapture() const override { return capture; }
  void SetCursor(int id) override { cursors.push_back(id); }
  void ViewRubberRect(bool show, int, int, int, int) override { show ? ++rectShows : ++rectHides; }
  void PanPreview(bool active, int, int) override {
    panActive = active;
    ++panPreviews;
  }
  void ShowHint(int id) override { hints.push_back(id); }
  void SplitCellClicked(int cell) override { cells.push_back(cell); }
  bool ContextMenu(int, int, unsigned) override {
    ++menus;
    return menuShown;
  }
  int Width() const override { return width; }
  int Height() const override { return height; }
};

struct FakeNavHost : ViewNavHost {
  int invalidations = 0, keyPlanInvalidations = 0;
  int split = 0;
  int partials = 0;
  bool hasExtents = false;
  tagBLINE extents{};
  void InvalidateView() override { ++invalidations; }
  void InvalidateKeyPlan() override { ++keyPlanInvalidations; }
  int SplitMode() const override { return split; }
  void LeaveSplitDisplay() override { split = 0; }
  int PartialDrawingCount() const override { return partials; }
  bool FigureExtents(tagBLINE* out) override {
    // The output is written only when extents exist; otherwise the caller's line keeps its value.
    if (hasExtents) *out = extents;
    return hasExtents;
  }
};

struct ViewFixture {
  harness::EngineHarness h;
  ViewMemory mem;
  DrawContext dc;
  FakeNavHost navHost;
  ViewNavigator nav{mem, navHost};
  FakePort port;
  MouseSettings settings;
  SnapModes snap;
  // This and the navigator are built from references to the members above, so those must stay
  // declared first.
  MouseInput mouse{h.engine, nav, port, settings};

  explicit ViewFixture(int width = 800, int height = 600) {
    DcInit(&dc, nullptr, 1.0);
    mem.SetPaper({{0, 0}, {420, 297}});
    mem.view = {0, 0, 420, 297};
    mem.ApplyViewWindow(0);
    nav.SetContext(&dc);
    nav.SetEngine(&h.engine);
    nav.SetDeviceSize(width, height);
    // Comes last because it needs the context, the paper view and the device size set above.
    nav.RefreshView();
    port.width = width;
    port.height = height;
    mouse.SetSnapModes(&snap);
  }
  ~ViewFixture() {
    DcFree(&dc);
    DcDestroy(&dc);
  }
  tagBPOINT World(int x, int y) const { return DcDeviceToWorld(&dc, {x, y}); }
};

}  // namespace tv::test
