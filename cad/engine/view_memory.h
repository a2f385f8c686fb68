#pragma once
// The view window a document shows, the history of previous windows, the
// five stored windows, the paper extents derived for the view and the zoom
// steps.  The document owns one ViewMemory; the view refreshes itself after
// the operations that say so (the refresh is the caller's).

#include "cad/engine/draw_context.h"
#include "cad/res/ids/command_ids.h"
#include "common/geometry/geo.h"

namespace tv {

struct ViewWindow {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend bool operator==(const ViewWindow&, const ViewWindow&) = default;
};

inline constexpr int VIEW_HISTORY_MAX = 5;
inline constexpr int VIEW_STORED_SLOTS = 5;

// Line-width display settings (combo of the colour and line-width dialogs).
inline constexpr int LINE_WIDTHS_NEVER = 0;
inline constexpr int LINE_WIDTHS_WHEN_ZOOMED = 1;
inline constexpr int LINE_WIDTHS_FROM_100 = 2;
inline constexpr int LINE_WIDTHS_ALWAYS = 3;

// Zoom commands ID_ZOOM_PERCENT_FIRST..LAST (500 % .. 25 %): the factor is
// percentage / 50.
// The percentage of a zoom command, 0 for another id.
int ZoomCommandPercent(int id);
// Store 32784..32788, recall 32789..32793: slot 0..4, or -1.
int StoreViewSlot(int id);
int RecallViewSlot(int id);

// What the line-width switch needs from the document.
struct LineWidthTables {
  int setting = LINE_WIDTHS_WHEN_ZOOMED;
  const int* pixelWidths = nullptr;  // 17 entries or null
  const double* mmWidths = nullptr;  // 17 entries or null
};

class ViewMemory {
 public:
  ViewWindow view;
  int historyCount = 0;
  int historyCurrent = 0;
  ViewWindow history[VIEW_HISTORY_MAX]{};
  int storedFlags[VIEW_STORED_SLOTS]{};
  ViewWindow stored[VIEW_STORED_SLOTS]{};
  tagBLINE paper{};
  double paperWidth = 0, paperHeight = 0, paperLarger = 0;
  double longLineLength = 0;
  double maxViewWidth = 0, maxViewHeight = 0;
  int magnification = 100;  // percent, kept by the view
  double view100Width = 0, view100Height = 0;  // the window's size at 100 %

  // Slot 0..4; others are ignored.
  void StoreView(int slot);
  bool IsViewStored(int slot) const;
  // The slot's window becomes the view window; false (nothing changed) for
  // an empty slot.  The caller refreshes and calls ApplyViewWindow(1).
  bool RecallView(int slot);

  // Records the view window in the history (bKeepHistory 0 restarts it)
  // and, with a context, switches its line-width drawing by the setting and
  // refills its width table.
  void ApplyViewWindow(int bKeepHistory, DrawContext* dc = nullptr,
                       const LineWidthTables& widths = {});
  int ViewHistoryBack();
  int ViewHistoryForward();

  void SetPaper(const tagBLINE& rect);  // stores it and UpdatePaperExtents
  void UpdatePaperExtents();
  bool IsViewSmallerThanPaper() const;
  bool ShouldDrawLineWidths(int setting) const;
  bool IsViewSizeAllowed(double width, double height) const;

  // extents: the drawing's extents (null when empty); overlay: the
  // reference overlay's extent corners when it is loaded.  Widened by 5 %
  // on each side they become the view window (and the history entry);
  // returns 0 and changes nothing without positive width and height.
  int ZoomToExtents(const tagBLINE* extents, const tagBLINE* overlay = nullptr,
                    DrawContext* dc = nullptr, const LineWidthTables& widths = {});
  // The window of factor f (percentage / 50) about the view's centre; the
  // caller refreshes and calls ApplyViewWindow(1).
  void ZoomAboutCentre(double factor);
  void CentreViewOn(double x, double y);
};

// Gesture zoom state of the view: factor > 0 while a gesture's factor waits
// to be applied (-1 otherwise), and the clip window noted at its start.
struct ZoomGesture {
  double factor = -1;
  double clipWidth = 0;
  double clipHeight = 0;
};

void ShrinkWindowByFactor(ViewWindow* w, const ZoomGesture& gesture);
// One wheel or key zoom step of the window; moveN is the screen move value
// 1..5 and dc the view's context.  Returns the size check (1 allowed).
int ZoomStepWindow(ViewWindow* w, bool bIn, int moveN, const DrawContext* dc,
                   const ZoomGesture& gesture, const ViewMemory& memory);
// Zooms keeping the world point under device point (x, y) in place; the
// context is fitted to the new window (with its margin).  Returns 1 when the
// view window changed; the caller refreshes and calls ApplyViewWindow(1).
int ZoomAtPoint(ViewMemory* memory, DrawContext* dc, bool bIn, int x, int y, int moveN,
                const ZoomGesture& gesture = {});

}  // namespace tv
