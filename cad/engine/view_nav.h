#pragma once
// The view's navigation: the refresh that fits the screen context to the
// document's view window, the commands that change the window (area zoom,
// whole paper, figure extents, redraw, previous and next screen, zoom up
// and down, the eight pans), the scroll bars and their split-display
// variant, and the window operations the mouse gestures end with (zoom to a
// rectangle, zoom out onto a rectangle, pan by a device vector).
//
// ViewNavigator works on the document's ViewMemory and the view's screen
// context; what it needs of the widget (repaint, split display, scroll-bar
// state, the figure extents) comes through ViewNavHost.  No toolkit.

#include <functional>

#include "cad/engine/view_memory.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

class CommandEngine;

// Command ids of the navigation.
inline constexpr int kCmdAreaZoom = ID_ZOOM_AREA;  // "領域拡大(&B)"
inline constexpr int kCmdWholePaper = ID_ZOOM_ALL;  // "全体図(&A)\tHome"
inline constexpr int kCmdRedraw = ID_REDRAW;  // "再表示(&R)\tEnter"
inline constexpr int kCmdPrevScreen = ID_PREVIOUS_VIEW;  // "前画面(&F)\tAlt+←"
inline constexpr int kCmdNextScreen = ID_NEXT_VIEW;  // "次画面(&N)\tAlt+→"
inline constexpr int kCmdExtents = ID_ZOOM_EXTENTS;  // "図形範囲表示(&M)\tCtrl+Home"
inline constexpr int kCmdZoomUp = ID_ZOOM_IN;  // "画面をズームアップ"
inline constexpr int kCmdZoomDown = ID_ZOOM_OUT;  // "画面をズームダウン"
inline constexpr int kCmdPanUp = ID_PAN_UP;
inline constexpr int kCmdPanDown = ID_PAN_DOWN;
inline constexpr int kCmdPanLeft = ID_PAN_LEFT;
inline constexpr int kCmdPanRight = ID_PAN_RIGHT;
inline constexpr int kCmdPanUpLeft = ID_PAN_UP_LEFT;
inline constexpr int kCmdPanUpRight = ID_PAN_UP_RIGHT;
inline constexpr int kCmdPanDownLeft = ID_PAN_DOWN_LEFT;
inline constexpr int kCmdPanDownRight = ID_PAN_DOWN_RIGHT;

// Scroll codes (as the bars report them).
enum ScrollCode : int {
  SB_LINEUP = 0,
  SB_LINEDOWN = 1,
  SB_PAGEUP = 2,
  SB_PAGEDOWN = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_BOTTOM = 7,
  SB_ENDSCROLL = 8,
};

struct ScrollBarState {
  bool visible = false;
  int range = 0;  // 0 .. range
  int page = 0;
  int pos = 0;
};

// Split display modes.
inline constexpr int SPLIT_NONE = 0;
inline constexpr int SPLIT_LAYERS = 1;
inline constexpr int SPLIT_LAYER_GROUPS = 2;
inline constexpr int SPLIT_PARTIAL = 3;
inline constexpr int SPLIT_TILES_PER_PAGE = 16;

class ViewNavHost {
 public:
  virtual ~ViewNavHost() = default;
  // Repaints (the view draws everything anew from the window).
  virtual void InvalidateView() {}
  virtual void InvalidateKeyPlan() {}
  virtual void EraseRubberBand() {}
  // The split display (g_nSplitMode) and its leaving (SetSplitMode(0)).
  virtual int SplitMode() const { return SPLIT_NONE; }
  virtual void LeaveSplitDisplay() {}
  // The number of partial drawings (tiles of partial-drawing split).
  virtual int PartialDrawingCount() const { return 0; }
  // The figure extents; false for an empty drawing.
  virtual bool FigureExtents(tagBLINE* /*out*/) { return false; }
  // The scroll bars changed (ranges, pages or positions).
  virtual void ScrollBarsChanged() {}
  // The status-bar text of a tile page while the thumb is dragged.
  virtual void ShowTilePageText(const char* /*text*/) {}
};

class ViewNavigator {
 public:
  // dc is the view's screen context (not owned; may be set later).
  ViewNavigator(ViewMemory& memory, ViewNavHost& host) : m_mem(memory), m_host(host) {}

  void SetContext(DrawContext* dc) { m_dc = dc; }
  DrawContext* Context() const { return m_dc; }
  ViewMemory& Memory() { return m_mem; }
  // The command engine whose state the area zoom suspends (may be null).
  void SetEngine(CommandEngine* engine) { m_engine = engine; }

  // Settings: the screen move value n (1..5), the line-width tables of
  // ApplyViewWindow, the scroll-bar setting.
  int moveN = 2;
  LineWidthTables widths;
  bool scrollBarSetting = true;
  // Called after every fit of the screen context to a new window (the snap
  // tolerances follow the scale).
  std::function<void()> onWindowFitted;

  // Split display: the first tile shown (g_nSplitFirst).
  int splitFirst = 0;
  // Scroll bars (normal display: vertical 0..1000; the horizontal bar keeps
  // its range).
  ScrollBarState hBar{false, 1000, 0, 0};
  ScrollBarState vBar{false, 1000, 0, 0};
  bool scrolled = false;

  // ---- the refresh -------------------------------------------------------------------
  // The screen context takes the view window and is fitted with its margin
  // (the visible-area polygon is written); the view and, outside split
  // display, the key plan are repainted.
  void RefreshView();
  // The device rectangle of the view (client size); refits the context.
  void SetDeviceSize(int width, int height);
  // The visible-area polygon of the last fit.
  const tagBPOINT* VisiblePolygon() const { return m_polygon; }

  // ---- commands --------------------------------------------------------------------
  // Runs a navigation command; false for an id that is not one.
  bool OnCommand(int id);
  bool IsNavigationCommand(int id) const;
  // Enabled state of a navigation command.
  bool IsCommandEnabled(int id) const;

  void OnAreaZoom();  // 32779
  void OnWholePaper();  // 32780
  void OnExtents();  // 33442
  void OnPrevScreen();  // 32782
  void OnNextScreen();  // 32783
  void OnZoomUp();  // 33017
  void OnZoomDown();  // 33018
  // Moves the window by (sx, sy) steps of 1/n of its size (sx right, sy up);
  // recorded.
  void PanSteps(int sx, int sy);

  // ---- window operations of the mouse ----------------------------------------------
  // Zooms keeping the world point under (x, y) in place; recorded.  False
  // when the step is refused (size limits).
  bool ZoomAtPoint(bool bIn, int x, int y);
  // The world rectangle between two device points becomes the window;
  // refused (false) when it is smaller than 0.1 world units or narrower
  // than 2 pixels.
  bool ZoomToDeviceRect(int x0, int y0, int x1, int y1);
  // Zooms out so that the current window maps onto the device rectangle.
  bool ZoomOutOntoDeviceRect(int x0, int y0, int x1, int y1);
  // Moves the window by a device vector: the picture follows the pointer.
  void PanByDevice(int dx, int dy, bool bRecord = true);
  // Centres the window on a device point (size unchanged) and refreshes.
  void CentreOnDevice(int x, int y);
  // 100 % zoom about the centre by factor (percent / 50); recorded.
  void ZoomAboutCentre(double factor);

  // ---- scroll bars --------------------------------------------------------------------
  // bar 0 horizontal, 1 vertical.
  void SetupScrollBars();
  void ScrollByBar(int bar, int code, int position);
  void ScrollTiles(int code, int position);
  int RoundTilePage(int p) const;
  // Positions of the bars for the current window (DrawDocument's step 2).
  void UpdateScrollPositions();
  int TileCount() const;

 private:
  void Record() { m_mem.ApplyViewWindow(1, m_dc, widths); }

  ViewMemory& m_mem;
  ViewNavHost& m_host;
  DrawContext* m_dc = nullptr;
  CommandEngine* m_engine = nullptr;
  int m_devWidth = 0, m_devHeight = 0;
  tagBPOINT m_polygon[5]{};
};

}  // namespace tv
