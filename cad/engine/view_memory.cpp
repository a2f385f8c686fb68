/*
 * Holds the window a document shows and computes new ones from the paper, the drawing's extents, a
 * zoom factor or a pointer position. Most operations only change the view window; ApplyViewWindow
 * then records it, and ZoomToExtents calls that itself. Back and forward move through the recorded
 * windows without recording. The paper must be set before size-checked zooms, because the largest
 * allowed window is derived from it.
 */
#include "cad/engine/view_memory.h"
#include "cad/res/ids/command_ids.h"

#include <algorithm>
#include <cmath>

namespace tv {

int ZoomCommandPercent(int id) {
  static const int kPercent[7] = {500, 300, 200, 100, 75, 50, 25};
  if (id < ID_ZOOM_PERCENT_FIRST || id > ID_ZOOM_PERCENT_LAST) return 0;
  return kPercent[id - ID_ZOOM_PERCENT_FIRST];
}

int StoreViewSlot(int id) {
  return id >= ID_STORE_VIEW_FIRST && id <= ID_STORE_VIEW_FIRST + 4 ? id - ID_STORE_VIEW_FIRST : -1;
}
int RecallViewSlot(int id) {
  return id >= ID_RECALL_VIEW_FIRST && id <= ID_RECALL_VIEW_FIRST + 4 ? id - ID_RECALL_VIEW_FIRST
                                                                      : -1;
}

void ViewMemory::StoreView(int slot) {
  if (slot < 0 || slot >= VIEW_STORED_SLOTS) return;
  stored[slot] = view;
  storedFlags[slot] = 1;
}

bool ViewMemory::IsViewStored(int slot) const {
  return slot >= 0 && slot < VIEW_STORED_SLOTS && storedFlags[slot] != 0;
}

bool ViewMemory::RecallView(int slot) {
  if (!IsViewStored(slot)) return false;
  view = stored[slot];
  return true;
}

void ViewMemory::ApplyViewWindow(int bKeepHistory, DrawContext* dc, const LineWidthTables& widths) {
  if (!bKeepHistory) {
    historyCount = 0;
    historyCurrent = 0;
  }
  if (historyCount > 0) {
    // Entries after the current one are dropped: with 4 entries and current 1, the count becomes 2
    // and the new window goes to index 2.
    historyCount = std::clamp(historyCurrent + 1, 1, VIEW_HISTORY_MAX);
    // A full history shifts down by one and loses its oldest window, so the write below stays at
    // index 4 or less.
    if (historyCount >= VIEW_HISTORY_MAX) {
      for (int i = 1; i < historyCount; ++i) history[i - 1] = history[i];
      --historyCount;
    }
  }
  history[historyCount] = view;
  historyCurrent = historyCount;
  ++historyCount;
  if (dc)
    DcSetWidthTable(ShouldDrawLineWidths(widths.setting) ? 1 : 0, dc, widths.pixelWidths,
                    widths.mmWidths);
}

int ViewMemory::ViewHistoryBack() {
  if (historyCurrent < 1) return 0;
  --historyCurrent;
  view = history[historyCurrent];
  return 1;
}

int ViewMemory::ViewHistoryForward() {
  // Forward needs at least one entry after the current one; an empty history fails here too.
  if (historyCount - historyCurrent < 2) return 0;
  ++historyCurrent;
  view = history[historyCurrent];
  return 1;
}

void ViewMemory::SetPaper(const tagBLINE& rect) {
  paper = rect;
  UpdatePaperExtents();
}

void ViewMemory::UpdatePaperExtents() {
  // The paper's corners may come in either order.
  paperWidth = std::fabs(paper.p2.x - paper.p1.x);
  paperHeight = std::fabs(paper.p2.y - paper.p1.y);
  paperLarger = std::max(paperWidth, paperHeight);
  longLineLength = 4 * (paperWidth + paperHeight);
  maxViewWidth = 5 * paperWidth;
  maxViewHeight = 5 * paperHeight;
}

bool ViewMemory::IsViewSmallerThanPaper() const {
  return std::fabs(view.x2 - view.x1) < paperWidth || std::fabs(view.y2 - view.y1) < paperHeight;
}

bool ViewMemory::ShouldDrawLineWidths(int setting) const {
  switch (setting) {
    case LINE_WIDTHS_NEVER:
      return false;
    case LINE_WIDTHS_FROM_100:
      return magnification >= 100;
    case LINE_WIDTHS_ALWAYS:
      return true;
    // Covers LINE_WIDTHS_WHEN_ZOOMED and unknown settings.
    default:
      return IsViewSmallerThanPaper();
  }
}

bool ViewMemory::IsViewSizeAllowed(double width, double height) const {
  return width >= 0.1 && height >= 0.1 && width <= maxViewWidth && height <= maxViewHeight;
}

int ViewMemory::ZoomToExtents(const tagBLINE* extents, const tagBLINE* overlay, DrawContext* dc,
                              const LineWidthTables& widths) {
  if (!extents && !overlay) return 0;
  tagBPOINT lo{1e300, 1e300}, hi{-1e300, -1e300};
  auto add = [&](const tagBPOINT& p) {
    lo.x = std::min(lo.x, p.x);
    lo.y = std::min(lo.y, p.y);
    hi.x = std::max(hi.x, p.x);
    hi.y = std::max(hi.y, p.y);
  };
  if (extents) {
    add(extents->p1);
    add(extents->p2);
  }
  if (overlay) {
    add(overlay->p1);
    add(overlay->p2);
  }
  const double w = hi.x - lo.x, h = hi.y - lo.y;
  // Refuses flat extents, such as a single horizontal line; the negated tests also catch NaN.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return 0;
  view = {lo.x - 0.05 * w, lo.y - 0.05 * h, hi.x + 0.05 * w, hi.y + 0.05 * h};
  ApplyViewWindow(1, dc, widths);
  return 1;
}

void ViewMemory::ZoomAboutCentre(double factor) {
  if (!(factor > 0)) return;
  const double cx = (view.x1 + view.x2) / 2, cy = (view.y1 + view.y2) / 2;
  // These are half sizes: 100 % comes as factor 2 and gives half of the 100 % size, 200 % as
  // factor 4 and gives a quarter.
  const double hw = view100Width / factor, hh = view100Height / factor;
  view = {cx - hw, cy - hh, cx + hw, cy + hh};
}

void ViewMemory::CentreViewOn(double x, double y) {
  const double hw = (view.x2 - view.x1) / 2, hh = (view.y2 - view.y1) / 2;
  view = {x - hw, y - hh, x + hw, y + hh};
}

void ShrinkWindowByFactor(ViewWindow* w, const ZoomGesture& gesture) {
  // Factor 2 takes a quarter of the noted clip size off each side, halving a window of that size.
  // A factor below 1 makes k negative and widens the window.
  const double k = 1 - 1 / gesture.factor;
  const double dx = k * gesture.clipWidth / 2, dy = k * gesture.clipHeight / 2;
  w->x1 += dx;
  w->x2 -= dx;
  w->y1 += dy;
  w->y2 -= dy;
}

int ZoomStepWindow(ViewWindow* w, bool bIn, int moveN, const DrawContext* dc,
                   const ZoomGesture& gesture, const ViewMemory& memory) {
  // A waiting gesture factor overrides direction and step, and skips the size check.
  if (gesture.factor > 0) {
    ShrinkWindowByFactor(w, gesture);
    return 1;
  }
  const int n = std::clamp(moveN, 1, 5);
  double dx = (dc->mapping.w / n) / 2, dy = (dc->mapping.h / n) / 2;
  // With n = 1 a step in would take half the width from both sides and leave nothing, so it is
  // halved. With n = 2 the width goes to 1/2 inwards and to 3/2 outwards.
  if (bIn && n == 1) {
    dx /= 2;
    dy /= 2;
  }
  if (bIn) {
    w->x1 += dx;
    w->x2 -= dx;
    w->y1 += dy;
    w->y2 -= dy;
  } else {
    w->x1 -= dx;
    w->x2 += dx;
    w->y1 -= dy;
    w->y2 += dy;
  }
  // The window is already changed when this returns 0, so callers pass a copy.
  return memory.IsViewSizeAllowed(w->x2 - w->x1, w->y2 - w->y1) ? 1 : 0;
}

int ZoomAtPoint(ViewMemory* memory, DrawContext* dc, bool bIn, int x, int y, int moveN,
                const ZoomGesture& gesture) {
  tagBLINE clip;
  DcGetWorldClipRect(dc, &clip);
  ViewWindow w{clip.p1.x, clip.p1.y, clip.p2.x, clip.p2.y};
  const tagBPOINT p0 = DcDeviceToWorld(dc, {x, y});
  if (!ZoomStepWindow(&w, bIn, moveN, dc, gesture, *memory)) return 0;
  DcSetWorldWindow(dc, w.x1, w.y1, w.x2, w.y2);
  DcFitWindowWithMargin(dc, nullptr);
  const tagBPOINT p1 = DcDeviceToWorld(dc, {x, y});
  // The fit above is centred, so another world point lies under the pixel. If it was 30 and is now
  // 40, the window moves by -10 and the pixel shows 30 again. The context still holds the
  // unshifted window until the caller refreshes.
  memory->view = {w.x1 + p0.x - p1.x, w.y1 + p0.y - p1.y, w.x2 + p0.x - p1.x, w.y2 + p0.y - p1.y};
  return 1;
}

}  // namespace tv
