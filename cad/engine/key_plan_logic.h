#pragma once
// The key plan's navigation without a toolkit: the pane's private drawing
// context fitted to the paper, the numbered frames of the five stored
// views under a point, and the press, move and release protocol (a click
// centres the drawing view or recalls a stored view, a dragged rectangle
// becomes the view window, a lone right click opens the pane's menu).
// The pane widget draws and translates events; after a release that
// changed the view window it sends the view the redisplay command 32781.

#include "cad/engine/draw_context.h"
#include "cad/engine/view_memory.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

inline constexpr int kKeyPlanMinSize = 10;  // smaller panes draw nothing
inline constexpr int kKeyPlanDragPixels = 2;  // beyond this in x and y a rectangle begins
inline constexpr int kKeyPlanMenu = 164;  // menu "KEYP"
inline constexpr int kCmdKeyPlanDelete = ID_DELETE;  // "削除(&D)"
inline constexpr int kCmdKeyPlanHelp = ID_HELP_KEY;  // "ヘルプ(&H)"
inline constexpr int kCmdKeyPlanMode = ID_SHOW_VISIBLE_LAYERS;  // "表示レイヤを表示(&V)"
inline constexpr int kKeyPlanHelpHitTest = 0x10000 + kCmdKeyPlanHelp;

class KeyPlanLogic {
 public:
  KeyPlanLogic();
  ~KeyPlanLogic();
  KeyPlanLogic(const KeyPlanLogic&) = delete;
  KeyPlanLogic& operator=(const KeyPlanLogic&) = delete;

  DrawContext& Context() { return m_dc; }
  const DrawContext& Context() const { return m_dc; }

  // The pane's size and the paper: the context maps the paper into the
  // client rectangle with its margin.  False (nothing to draw) for a pane
  // under 10 x 10 pixels.
  bool Layout(int width, int height, const tagBLINE& paper);

  // The paper's outline with its shadow, in the colours the drawing view
  // gives them on the same background, into the context's device (pushed
  // by the caller, pens enabled).
  void DrawPaperOutline(const tagBLINE& paper, FigColor background);

  // The stored view (0-4) whose frame holds the client point, lowest slot
  // first; -1 for none.
  int FrameAtPoint(const ViewMemory& mem, int x, int y) const;
  // A stored view's frame in client pixels (left, top, right, bottom).
  DevRect FrameRect(const ViewMemory& mem, int slot) const;

  // ---- the protocol --------------------------------------------------------------------
  // A press; false when refused (a gesture runs).  The caller takes the
  // capture and, with bMoveCursor, shows the move cursor.
  bool BeginTrack(bool bMoveCursor, int x, int y, const ViewMemory& mem);
  // A right press without the left button.
  void RightPressAlone() { menuPending = true; }

  struct MoveResult {
    bool bandStarted = false;  // the move cursor is shown from now on
    bool band = false;  // the rubber band moved: erase oldBand, draw newBand
    DevRect oldBand{}, newBand{};
    int unhighlight = -1;  // frame drawn again in the text colour
    int highlight = -1;  // frame drawn in the highlight colour
  };
  MoveResult Move(int x, int y, bool hasCapture, const ViewMemory& mem);

  enum class EndResult { None, Menu, ViewChanged };
  // The release; ViewChanged when the view window was changed (the caller
  // sends 32781 to the drawing view; the history is not touched).
  EndResult EndTrack(int x, int y, bool hasCapture, ViewMemory& mem);

  // The capture was taken away: the gesture ends without effect.
  void CaptureLost();

  // 32892: forgets the stored view under the pointer; returns its slot or -1.
  int DeleteHoverFrame(ViewMemory& mem);
  bool CanDeleteFrame() const { return hover >= 0 && hover < VIEW_STORED_SLOTS; }

  int dragState = 0;  // 0 idle, 1 pressed, 2 rectangle
  bool menuPending = false;
  int hover = -1;
  DevPoint press{};
  DevPoint lastCorner{};

 private:
  DrawContext m_dc;
};

// The band rectangle between two corners, put in order.
DevRect KeyPlanBand(DevPoint a, DevPoint b);

}  // namespace tv
