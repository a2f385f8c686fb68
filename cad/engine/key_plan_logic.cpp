/*
 * Turns mouse input on a small overview of the paper into changes of the drawing view's window.
 * Layout fits the paper into the private context, and the hit tests and drags convert through that
 * context, so it has to succeed first. A gesture runs from BeginTrack through Move to EndTrack or
 * CaptureLost, with dragState, press, lastCorner and hover carrying it between calls.
 */
#include "cad/engine/key_plan_logic.h"

#include <algorithm>
#include <cstdlib>

#include "cad/engine/line_types.h"
#include "cad/engine/view_paint.h"

namespace tv {

KeyPlanLogic::KeyPlanLogic() { DcInit(&m_dc, nullptr, 1.0); }

KeyPlanLogic::~KeyPlanLogic() {
  DcFree(&m_dc);
  DcDestroy(&m_dc);
}

bool KeyPlanLogic::Layout(int width, int height, const tagBLINE& paper) {
  if (width < kKeyPlanMinSize || height < kKeyPlanMinSize) return false;
  // The fit works from the device rectangle and the world window, so both are set first; a refused
  // size leaves the context as it was.
  DcSetDeviceRect(&m_dc, 0, 0, width, height);
  DcSetWorldWindow(&m_dc, paper.p1.x, paper.p1.y, paper.p2.x, paper.p2.y);
  DcFitWindowWithMargin(&m_dc, nullptr);
  return true;
}

void KeyPlanLogic::DrawPaperOutline(const tagBLINE& paper, FigColor background) {
  FigColor outline = 0, shadow = 0;
  PaperFrameColours(background, &outline, &shadow);
  DcDrawPaperFrame(&m_dc, outline, &paper, shadow);
}

int KeyPlanLogic::FrameAtPoint(const ViewMemory& mem, int x, int y) const {
  const tagBPOINT p = DcDeviceToWorld(&m_dc, {x, y});
  for (int i = 0; i < VIEW_STORED_SLOTS; ++i) {
    if (!mem.storedFlags[i]) continue;
    const ViewWindow& v = mem.stored[i];
    // The stored corners may come in either order; the 0.001 margin keeps points on the edge
    // inside.
    const double x1 = std::min(v.x1, v.x2) - 0.001, x2 = std::max(v.x1, v.x2) + 0.001;
    const double y1 = std::min(v.y1, v.y2) - 0.001, y2 = std::max(v.y1, v.y2) + 0.001;
    if (p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2) return i;
  }
  return -1;
}

DevRect KeyPlanLogic::FrameRect(const ViewMemory& mem, int slot) const {
  if (slot < 0 || slot >= VIEW_STORED_SLOTS) return {};
  const ViewWindow& v = mem.stored[slot];
  const DevPoint p1 = DcWorldToDevice(&m_dc, v.x1, v.y1);
  const DevPoint p2 = DcWorldToDevice(&m_dc, v.x2, v.y2);
  // Device y grows downward, so the window's upper edge y2 gives the top.
  return {p1.x, p2.y, p2.x, p1.y};
}

DevRect KeyPlanBand(DevPoint a, DevPoint b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool KeyPlanLogic::BeginTrack(bool /*bMoveCursor*/, int x, int y, const ViewMemory& mem) {
  if (dragState != 0) return false;
  dragState = 1;
  menuPending = false;
  hover = FrameAtPoint(mem, x, y);
  press = lastCorner = {x, y};
  return true;
}

KeyPlanLogic::MoveResult KeyPlanLogic::Move(int x, int y, bool hasCapture, const ViewMemory& mem) {
  MoveResult r;
  if (dragState != 0 && !hasCapture) return r;
  // Both directions must pass 2 pixels: 3 across and 2 down is still a click.
  if (dragState == 1 && std::abs(x - press.x) > kKeyPlanDragPixels &&
      std::abs(y - press.y) > kKeyPlanDragPixels) {
    dragState = 2;
    r.bandStarted = true;
  }
  if (dragState == 2) {
    r.band = true;
    // On the first band move lastCorner still equals press, so oldBand is empty.
    r.oldBand = KeyPlanBand(press, lastCorner);
    r.newBand = KeyPlanBand(press, {x, y});
    lastCorner = {x, y};
    return r;
  }
  const int n = FrameAtPoint(mem, x, y);
  if (hover >= 0 && hover < VIEW_STORED_SLOTS && hover != n) r.unhighlight = hover;
  if (n >= 0) {
    hover = n;
    r.highlight = n;
  } else {
    hover = -1;
  }
  return r;
}

KeyPlanLogic::EndResult KeyPlanLogic::EndTrack(int x, int y, bool hasCapture, ViewMemory& mem) {
  if (dragState == 2) {
    if (!hasCapture) return EndResult::None;
    dragState = 0;
    const tagBPOINT a = DcDeviceToWorld(&m_dc, press);
    const tagBPOINT b = DcDeviceToWorld(&m_dc, {x, y});
    mem.view = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return EndResult::ViewChanged;
  }
  // Asked before the capture test, so a lone right click opens the menu without a capture.
  if (menuPending) {
    menuPending = false;
    return EndResult::Menu;
  }
  if (!hasCapture) return EndResult::None;
  dragState = 0;
  // hover comes from the press or the latest accepted move and is not looked up again at the
  // release.
  if (hover < 0 || !mem.IsViewStored(hover)) {
    const tagBPOINT p = DcDeviceToWorld(&m_dc, {x, y});
    mem.CentreViewOn(p.x, p.y);
  } else {
    mem.RecallView(hover);
  }
  return EndResult::ViewChanged;
}

void KeyPlanLogic::CaptureLost() {
  dragState = 0;
  menuPending = false;
}

int KeyPlanLogic::DeleteHoverFrame(ViewMemory& mem) {
  if (!CanDeleteFrame()) return -1;
  const int slot = hover;
  // Only the flag is cleared; the slot's window values stay in mem.
  mem.storedFlags[slot] = 0;
  hover = -1;
  return slot;
}

}  // namespace tv
