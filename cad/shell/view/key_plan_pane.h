#pragma once
// The key-plan pane under the command tree: the whole paper in small with
// its outline, the lines and circles of the key plan, the area the drawing
// view shows and the five stored views as numbered frames.  A click centres
// the drawing view, a click in a frame recalls its view, a dragged
// rectangle becomes the view's window, the right button opens the pane's
// menu.
#include <QImage>

#include <cstdint>
#include <vector>

#include "cad/engine/drag_display.h"
#include "cad/engine/key_plan_logic.h"
#include "cad/shell/view/pane_views.h"

class QMenu;

namespace tv {

class CDrawView;

class CKeyView : public KeyPlanPane {
  Q_OBJECT
 public:
  CKeyView(CDrawView* view, unsigned backColor, unsigned frameColor, QWidget* parent = nullptr);

  KeyPlanLogic& Logic() { return logic_; }
  CDrawView* View() const { return view_; }
  // The key-plan mode: the shown layers (true) or the key-plan layers.
  bool showLayers = true;
  // Where the menu's commands go (the router); unset: the drawing view's map.
  std::function<void(unsigned)> runCommand;
  // The pane's menu 164 as built for the pointer (for tests: not shown).
  QMenu* BuildMenu();
  bool HasMouseGrab() const { return grabbed_; }
  // The band shown on the pane's picture (for tests).
  bool BandShown() const { return band_.Shown(); }
  const QImage& Picture() const { return image_; }
  // Drops the kept picture of the figures: the next paint draws them anew.
  void ForgetKeptFigures() { keptKey_ = {}; }
  // How often the figures were drawn (for tests).
  int FiguresDrawn() const { return figuresDrawn_; }
  // Colours of the frames (0x00BBGGRR).
  unsigned textColor = 0;
  unsigned highlightColor = 0xD77800;
  unsigned windowColor = 0xFFFFFF;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void BeginTrack(bool moveCursor, QPoint p);
  void EndTrack(QPoint p);
  void DrawFrame(class QPainter& g, int slot, unsigned colour);
  void Grab();
  void Ungrab();

  CDrawView* view_;
  KeyPlanLogic logic_;
  unsigned back_;
  bool grabbed_ = false;
  bool otherButtonDown_ = false;  // the press came with the other button held
  // The pane's picture: redrawn on a repaint, except while a band is
  // dragged, when only the band changes on it (put on and taken off by
  // inverting, so the figures are not drawn again on every move).
  QImage image_;
  InvertingRect band_;
  bool bandMoved_ = false;
  void MoveBand(const DevRect& r);
  void TakeBandOff();
  // The paper and the drawing's figures as last drawn, kept between
  // paints: only the view's rectangle goes on anew while nothing the
  // figures show has changed.  The key says what they were drawn from:
  // the document and its change counter, the pane's size, the paper, the
  // mode and colours, and the flags that decide which figures show.
  struct FiguresKey {
    const void* doc = nullptr;
    std::uint64_t changes = 0;
    int width = 0, height = 0;
    double paper[4]{};
    bool showLayers = false;
    unsigned text = 0, back = 0;
    std::vector<std::uint8_t> flags;
    bool operator==(const FiguresKey&) const = default;
  };
  FiguresKey CurrentFiguresKey(const tagBLINE& paper) const;
  void DrawFigures(const tagBLINE& paper);
  QImage figures_;
  FiguresKey keptKey_;
  int figuresDrawn_ = 0;
};

}  // namespace tv
