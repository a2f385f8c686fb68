/*
 * Turns commands, mouse operations and scroll-bar events into changes of the document's view
 * window. Most of them set the window, call RefreshView to fit the context and request a repaint,
 * and record the result in the history. Stepping through the history refreshes without recording.
 * Bar scrolling moves the window at once but leaves the refresh to the end of the scroll. In split
 * display the zoom commands and the tile scrolling turn pages of tiles instead.
 */
#include "cad/engine/view_nav.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cad/engine/command_engine.h"

namespace tv {

void ViewNavigator::SetDeviceSize(int width, int height) {
  m_devWidth = std::max(width, 0);
  m_devHeight = std::max(height, 0);
  if (m_dc) DcSetDeviceRect(m_dc, 0, 0, m_devWidth, m_devHeight);
}

void ViewNavigator::RefreshView() {
  // The rubber band is erased first, while the context still has the mapping it had before this
  // refresh.
  m_host.EraseRubberBand();
  if (m_dc) {
    const ViewWindow& v = m_mem.view;
    DcSetWorldWindow(m_dc, v.x1, v.y1, v.x2, v.y2);
    DcFitWindowWithMargin(m_dc, m_polygon);
    // Runs after the fit, so the callback sees the new scale, and before the repaint is requested.
    if (onWindowFitted) onWindowFitted();
  }
  m_host.InvalidateView();
  if (m_host.SplitMode() == SPLIT_NONE) m_host.InvalidateKeyPlan();
}

// Lists the same ids as OnCommand; an id added to only one of them would be enabled without
// running, or run while reported as disabled.
bool ViewNavigator::IsNavigationCommand(int id) const {
  switch (id) {
    case kCmdAreaZoom:
    case kCmdWholePaper:
    case kCmdRedraw:
    case kCmdPrevScreen:
    case kCmdNextScreen:
    case kCmdExtents:
    case kCmdZoomUp:
    case kCmdZoomDown:
    case kCmdPanUp:
    case kCmdPanDown:
    case kCmdPanLeft:
    case kCmdPanRight:
    case kCmdPanUpLeft:
    case kCmdPanUpRight:
    case kCmdPanDownLeft:
    case kCmdPanDownRight:
      return true;
    default:
      return false;
  }
}

bool ViewNavigator::IsCommandEnabled(int id) const {
  // The window commands have no disabled state; the split display ignores
  // the ones it does not take.
  return IsNavigationCommand(id);
}

bool ViewNavigator::OnCommand(int id) {
  switch (id) {
    case kCmdAreaZoom:
      OnAreaZoom();
      return true;
    case kCmdWholePaper:
      OnWholePaper();
      return true;
    case kCmdExtents:
      OnExtents();
      return true;
    case kCmdRedraw:
      RefreshView();
      return true;
    case kCmdPrevScreen:
      OnPrevScreen();
      return true;
    case kCmdNextScreen:
      OnNextScreen();
      return true;
    case kCmdZoomUp:
      OnZoomUp();
      return true;
    case kCmdZoomDown:
      OnZoomDown();
      return true;
    case kCmdPanUp:
      // World y grows upwards, so up is +1 here, unlike in device coordinates.
      PanSteps(0, 1);
      return true;
    case kCmdPanDown:
      PanSteps(0, -1);
      return true;
    case kCmdPanLeft:
      PanSteps(-1, 0);
      return true;
    case kCmdPanRight:
      PanSteps(1, 0);
      return true;
    case kCmdPanUpLeft:
      PanSteps(-1, 1);
      return true;
    case kCmdPanUpRight:
      PanSteps(1, 1);
      return true;
    case kCmdPanDownLeft:
      PanSteps(-1, -1);
      return true;
    case kCmdPanDownRight:
      PanSteps(1, -1);
      return true;
    default:
      return false;
  }
}

void ViewNavigator::OnAreaZoom() {
  if (m_host.SplitMode() != SPLIT_NONE || !m_engine) return;
  CommandState& st = m_engine->State();
  if (st.dragMode == 2 || st.dragMode == 3) return;
  // Choosing area zoom again while its drag mode is 1 ends the suspension and shows the whole
  // paper.
  if (st.dragMode == 1) {
    m_engine->SuspendCommand(false);
    OnWholePaper();
    return;
  }
  m_host.EraseRubberBand();
  // The running command is suspended before nCommand is overwritten, so the engine still sees it
  // at that moment.
  m_engine->SuspendCommand(true);
  m_engine->nCommand = kCmdViewDrag;
  m_engine->SetDragCursor(1);
  m_engine->Host().SetCursor(st.cursor);
}

void ViewNavigator::OnWholePaper() {
  const tagBLINE& p = m_mem.paper;
  m_mem.view = {std::min(p.p1.x, p.p2.x), std::min(p.p1.y, p.p2.y), std::max(p.p1.x, p.p2.x),
                std::max(p.p1.y, p.p2.y)};
  Record();
  if (m_host.SplitMode() != SPLIT_NONE) {
    // Split display is left before the refresh, because RefreshView asks for the mode again and
    // repaints the key plan only outside it.
    m_host.LeaveSplitDisplay();
    if (m_engine) m_engine->ResetCommand(true);
  }
  RefreshView();
}

void ViewNavigator::OnExtents() {
  if (m_host.SplitMode() != SPLIT_NONE) return;
  tagBLINE ext{};
  // An empty drawing, or one without width or height, falls back to the whole paper. ZoomToExtents
  // has already recorded its window, so there is no Record here.
  if (!m_host.FigureExtents(&ext) || !m_mem.ZoomToExtents(&ext, nullptr, m_dc, widths)) {
    OnWholePaper();
    return;
  }
  RefreshView();
}

void ViewNavigator::OnPrevScreen() {
  // Not recorded: a new entry would cut off the later windows that OnNextScreen needs.
  if (m_mem.ViewHistoryBack()) RefreshView();
}

void ViewNavigator::OnNextScreen() {
  if (m_mem.ViewHistoryForward()) RefreshView();
}

int ViewNavigator::TileCount() const {
  // The 256 layer tiles make 16 pages of 16.
  return m_host.SplitMode() == SPLIT_LAYERS ? 256 : m_host.PartialDrawingCount();
}

void ViewNavigator::OnZoomUp() {
  if (m_host.SplitMode() != SPLIT_NONE) {
    // Stops at the last page: with 256 tiles the first tile goes no further than 240, and with 20
    // tiles no further than 16.
    if (splitFirst < TileCount() - SPLIT_TILES_PER_PAGE) {
      splitFirst += SPLIT_TILES_PER_PAGE;
      m_host.InvalidateView();
    }
    return;
  }
  if (!m_dc) return;
  ViewWindow w = m_mem.view;
  // The step works on a copy, so a refused size leaves the view window as it was. The empty
  // gesture has factor -1, which selects the normal step with its size check.
  if (!ZoomStepWindow(&w, true, moveN, m_dc, {}, m_mem)) return;
  m_mem.view = w;
  RefreshView();
  Record();
}

void ViewNavigator::OnZoomDown() {
  if (m_host.SplitMode() != SPLIT_NONE) {
    if (splitFirst >= 1) {
      splitFirst = std::max(0, splitFirst - SPLIT_TILES_PER_PAGE);
      m_host.InvalidateView();
    }
    return;
  }
  if (!m_dc) return;
  ViewWindow w = m_mem.view;
  if (!ZoomStepWindow(&w, false, moveN, m_dc, {}, m_mem)) return;
  m_mem.view = w;
  RefreshView();
  Record();
}

void ViewNavigator::PanSteps(int sx, int sy) {
  if (!m_dc) return;
  // Panning keeps the window's size, so no size check is needed; the window may leave the paper.
  const int n = std::clamp(moveN, 1, 5);
  const double dx = sx * DcViewStepX(m_dc, n), dy = sy * DcViewStepY(m_dc, n);
  ViewWindow& v = m_mem.view;
  v.x1 += dx;
  v.x2 += dx;
  v.y1 += dy;
  v.y2 += dy;
  RefreshView();
  Record();
}

bool ViewNavigator::ZoomAtPoint(bool bIn, int x, int y) {
  if (!m_dc) return false;
  // The tv:: prefix is needed because this method's name hides the free function. The refresh that
  // follows also fits the context to the shifted window.
  if (!tv::ZoomAtPoint(&m_mem, m_dc, bIn, x, y, moveN)) return false;
  RefreshView();
  Record();
  return true;
}

bool ViewNavigator::ZoomToDeviceRect(int x0, int y0, int x1, int y1) {
  if (!m_dc) return false;
  if (std::abs(x1 - x0) < 2 || std::abs(y1 - y0) < 2) return false;
  // Device y grows downwards, so the larger y gives the lower left corner in world coordinates;
  // the rectangle may be dragged in any direction.
  const tagBPOINT a = DcDeviceToWorld(m_dc, {std::min(x0, x1), std::max(y0, y1)});
  const tagBPOINT b = DcDeviceToWorld(m_dc, {std::max(x0, x1), std::min(y0, y1)});
  if (!(b.x - a.x >= 0.1) || !(b.y - a.y >= 0.1)) return false;
  m_mem.view = {a.x, a.y, b.x, b.y};
  RefreshView();
  Record();
  return true;
}

bool ViewNavigator::ZoomOutOntoDeviceRect(int x0, int y0, int x1, int y1) {
  if (!m_dc) return false;
  const int rw = std::abs(x1 - x0), rh = std::abs(y1 - y0);
  const DevRect& d = m_dc->mapping.dev;
  const int dw = d.right - d.left, dh = d.bottom - d.top;
  if (rw < 2 || rh < 2 || dw <= 0 || dh <= 0) return false;
  // The current window shown in the rectangle: the new window is larger
  // by the ratio of the view to the rectangle, placed so that the
  // rectangle's position is kept.
  const double kx = static_cast<double>(dw) / rw, ky = static_cast<double>(dh) / rh;
  // For a device of 800 x 600 and a rectangle of 200 x 100 the ratios are 4 and 6. The smaller
  // one, 4, shrinks the old picture to 200 x 150: it fills the rectangle's width and overhangs its
  // height.
  const double k = std::min(kx, ky);
  const double w = m_dc->mapping.w * k, h = m_dc->mapping.h * k;
  if (!m_mem.IsViewSizeAllowed(w, h)) return false;
  const double rcx = (x0 + x1) / 2.0, rcy = (y0 + y1) / 2.0;
  // World centre of the new window: the old centre moved by the rectangle's
  // offset from the device centre, measured in new world units.
  const double s = m_dc->mapping.s / k;
  // A rectangle centred 100 pixels right of the device centre, at a new scale of 0.5 pixels per
  // unit, puts the new centre 200 units to the left. The y term has the opposite sign because
  // device y grows downwards.
  const double cx = m_dc->mapping.cx - (rcx - m_dc->mapping.dcx) / s;
  const double cy = m_dc->mapping.cy + (rcy - m_dc->mapping.dcy) / s;
  m_mem.view = {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
  RefreshView();
  Record();
  return true;
}

void ViewNavigator::PanByDevice(int dx, int dy, bool bRecord) {
  if (!m_dc || !(m_dc->mapping.s > 0)) return;
  // At 2 pixels per unit, a drag of 50 pixels to the right moves the window 25 units left, so the
  // picture goes right. With bRecord false the history is left alone, which suits the intermediate
  // moves of a drag.
  const double wx = dx / m_dc->mapping.s, wy = dy / m_dc->mapping.s;
  ViewWindow& v = m_mem.view;
  v.x1 -= wx;
  v.x2 -= wx;
  v.y1 += wy;
  v.y2 += wy;
  RefreshView();
  if (bRecord) Record();
}

void ViewNavigator::CentreOnDevice(int x, int y) {
  if (!m_dc) return;
  const tagBPOINT p = DcDeviceToWorld(m_dc, {x, y});
  m_mem.CentreViewOn(p.x, p.y);
  // Unlike the zooms, this leaves the history unchanged.
  RefreshView();
}

void ViewNavigator::ZoomAboutCentre(double factor) {
  m_mem.ZoomAboutCentre(factor);
  RefreshView();
  Record();
}

void ViewNavigator::SetupScrollBars() {
  const int mode = m_host.SplitMode();
  if (mode == SPLIT_NONE) {
    hBar.visible = vBar.visible = scrollBarSetting;
    if (scrollBarSetting) {
      // Split display gives the vertical bar another range, so the normal one is restored here.
      vBar.range = 1000;
      vBar.page = 0;
    }
  } else {
    // Both bars start hidden; layer groups, and partial drawings that fit on one page, get none.
    hBar.visible = false;
    vBar.visible = false;
    if (mode == SPLIT_LAYERS) {
      vBar = {true, 255, SPLIT_TILES_PER_PAGE, vBar.pos};
    } else if (mode == SPLIT_PARTIAL && m_host.PartialDrawingCount() > SPLIT_TILES_PER_PAGE) {
      vBar = {true, m_host.PartialDrawingCount(), 0, vBar.pos};
    }
  }
  // A position kept from the other mode may exceed the new range: 700 of 1000 becomes 255 for
  // layers. The upper bound is held at 0 or more because std::clamp needs ordered bounds.
  vBar.pos = std::clamp(vBar.pos, 0, std::max(vBar.range, 0));
  m_host.ScrollBarsChanged();
}

void ViewNavigator::UpdateScrollPositions() {
  if (!hBar.visible && !vBar.visible) return;
  const double pw = m_mem.paperWidth, ph = m_mem.paperHeight;
  if (!(pw > 0) || !(ph > 0)) return;
  const double cx = (m_mem.view.x1 + m_mem.view.x2) / 2, cy = (m_mem.view.y1 + m_mem.view.y2) / 2;
  const double left = std::min(m_mem.paper.p1.x, m_mem.paper.p2.x);
  const double bottom = std::min(m_mem.paper.p1.y, m_mem.paper.p2.y);
  // Limits the value before the cast, since converting a double outside int's range is undefined.
  // Positions beyond the bar's range are kept when the view's centre is off the paper.
  auto clampInt = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
  if (hBar.visible) hBar.pos = clampInt((cx - left) / pw * hBar.range);
  // The bar counts from the top: on paper 200 high, a centre 150 above the bottom edge gives 1000
  // - 750 = 250.
  if (vBar.visible) vBar.pos = clampInt(vBar.range - (cy - bottom) / ph * vBar.range);
}

void ViewNavigator::ScrollByBar(int bar, int code, int position) {
  ScrollBarState& sb = bar == 0 ? hBar : vBar;
  const int r = sb.range;
  if (r <= 0) return;
  int pos = sb.pos;
  switch (code) {
    case SB_LINEUP:
      // Integer division: a range below 100 gives no line step.
      pos -= r / 100;
      break;
    case SB_LINEDOWN:
      pos += r / 100;
      break;
    case SB_PAGEUP:
      pos -= r / 10;
      break;
    case SB_PAGEDOWN:
      pos += r / 10;
      break;
    case SB_THUMBTRACK:
      pos = position;
      break;
    case SB_TOP:
      pos = 0;
      break;
    case SB_BOTTOM:
      pos = r;
      break;
    case SB_ENDSCROLL:
      // The moves only changed the window in memory; the context and the picture catch up here,
      // once per scroll.
      if (scrolled) {
        RefreshView();
        scrolled = false;
      }
      return;
    default:
      return;
  }
  pos = std::clamp(pos, 0, r);
  if (pos == sb.pos) return;
  // Moving from 500 to 510 of 1000 on paper 400 wide gives f = -0.01 and d = -4, so the window
  // goes 4 units right. On the vertical bar a larger position moves it down.
  const double f = static_cast<double>(sb.pos - pos) / r;
  ViewWindow& v = m_mem.view;
  if (bar == 0) {
    const double d = f * m_mem.paperWidth;
    v.x1 -= d;
    v.x2 -= d;
  } else {
    const double d = f * m_mem.paperHeight;
    v.y1 += d;
    v.y2 += d;
  }
  sb.pos = pos;
  scrolled = true;
  m_host.ScrollBarsChanged();
}

int ViewNavigator::RoundTilePage(int p) const {
  if (p % SPLIT_TILES_PER_PAGE == 0) return p;
  int r = p / SPLIT_TILES_PER_PAGE * SPLIT_TILES_PER_PAGE;
  // Rounds in the direction of the drag: with splitFirst 0, position 5 becomes 16; with splitFirst
  // 32, position 20 becomes 16. A short drag thus turns a whole page.
  if (p > splitFirst) r += SPLIT_TILES_PER_PAGE;
  return r;
}

void ViewNavigator::ScrollTiles(int code, int position) {
  int pos = vBar.pos;
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
      pos -= SPLIT_TILES_PER_PAGE;
      break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      pos += SPLIT_TILES_PER_PAGE;
      break;
    case SB_TOP:
      pos = 0;
      break;
    case SB_BOTTOM:
      // The first tile of the last layer page, 256 - 16; the clamp below reduces it for shorter
      // ranges.
      pos = 240;
      break;
    case SB_THUMBTRACK: {
      const int page = RoundTilePage(position);
      char text[48];
      if (m_host.SplitMode() == SPLIT_LAYERS) {
        // Layer pages are shown as one hexadecimal digit, so tile 240 is page F. Partial drawings
        // show their tile range: page 16 of 20 drawings reads 16-19.
        std::snprintf(text, sizeof text, " %X ", page / SPLIT_TILES_PER_PAGE);
      } else {
        const int last = std::min(m_host.PartialDrawingCount(), page + SPLIT_TILES_PER_PAGE) - 1;
        std::snprintf(text, sizeof text, " %d-%d ", page, last);
      }
      m_host.ShowTilePageText(text);
      pos = position;
      break;
    }
    case SB_ENDSCROLL:
      // splitFirst changes only now, because RoundTilePage compares with the page shown when the
      // drag began. Until then the bar holds the unrounded position.
      splitFirst = std::max(0, RoundTilePage(vBar.pos));
      if (scrolled) {
        RefreshView();
        scrolled = false;
      }
      return;
    default:
      return;
  }
  pos = std::clamp(pos, 0, std::max(vBar.range, 0));
  if (pos == vBar.pos) return;
  vBar.pos = pos;
  scrolled = true;
  m_host.ScrollBarsChanged();
}

}  // namespace tv
