#pragma once
// The first placement of a program's main window under a window manager:
// the frame (title bar and borders included) ends inside the work area of
// the window's screen, however late the window manager frames the window.
#include <QRect>
#include <functional>

class QWidget;

namespace cw::launcher {

// Where a frame goes that does not lie inside the work area: the work area
// and the frame's rectangle now give the frame's new rectangle.
using FramePlacer = std::function<QRect(const QRect& work, const QRect& frame)>;

// The frame moved into the work area, and shrunk where it is larger.
QRect FitFrameRect(const QRect& work, const QRect& frame);

// The frame margins of a shown top-level window (its frame's rectangle less
// its client area's); null while the window manager has not framed it.
QMargins FrameMargins(const QWidget& window);

// Watches a top-level window from its first show until its window manager
// has framed it, then places the frame inside the work area when it is not
// (`place`, FitFrameRect when empty).  A window manager may frame a window
// long after it is mapped (a busy desktop, a menu closing), and one still
// placing it may put it back where it first meant to after the watch's
// placement: the watch follows the window's move and resize events and
// looks again at short intervals, placing the frame again when it is
// outside, until `patienceMs` after the show (and gives up then when no
// window manager framed the window).  Maximised, full-screen and minimised
// windows are left alone; once the frame was found inside without the
// watch's placement, the user's moves are never undone.  Call it from the
// first show event; a second call while a watch runs does nothing.
void FitFrameWhenFramed(QWidget& window, FramePlacer place = {}, int patienceMs = 15000);

}  // namespace cw::launcher
