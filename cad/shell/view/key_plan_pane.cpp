/*
 * Paints a small picture of the whole drawing with the drawing view's window and the stored views
 * framed on it, and turns presses and drags over it into changes of the view memory. The picture
 * is built in stages: figures_ keeps the drawn figures until their key changes, image_ is a copy
 * of it with the window rectangle and the drag band, and the numbered frames go straight onto the
 * widget. Mouse events pass to logic_, which holds the drag and hover state; its results decide
 * here whether the band moves, the menu opens or the drawing view redraws.
 */
#include "cad/shell/view/key_plan_pane.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QFont>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cstring>

#include "cad/engine/display_state.h"
#include "cad/engine/line_types.h"
#include "cad/output/qt/image_device.h"
#include "cad/shell/view/draw_view.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

// The view may be null, which gives paper 3 and no line types. Otherwise its session must already
// exist, as the document is read during construction.
CKeyView::CKeyView(CDrawView* view, unsigned backColor, unsigned frameColor, QWidget* parent)
    : KeyPlanPane(view ? view->Doc().m_nPaper : 3, backColor, frameColor, parent),
      view_(view),
      back_(backColor) {
  setObjectName(QStringLiteral("KeyPlan"));
  // Without tracking, moves arrive only while a button is held, and the frame under the pointer
  // could not light up.
  setMouseTracking(true);
  setCursor(Qt::ArrowCursor);
  // Figures and frames in the colour that stands out on the pane's
  // background (the frame's contrast colour), the frame under the pointer
  // in the highlight colour.
  textColor = frameColor;
  highlightColor = QColorToFigColor(palette().color(QPalette::Highlight));
  windowColor = backColor;
  DcScaleLineTypes(&logic_.Context(), view ? view->Doc().m_LineTypes.data() : nullptr, 1.0);
  if (view) view->SetKeyPlan(this);
}

void CKeyView::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.fillRect(rect(), ColorFromRef(back_));
  if (!view_) return;
  ViewMemory& mem = view_->Session().memory;
  if (!logic_.Layout(width(), height(), mem.paper)) return;
  // A band move changed the picture itself; anything else draws it anew
  // (with the band put on again while one is dragged).
  const bool redraw = !(bandMoved_ && logic_.dragState == 2 && image_.size() == size());
  // The flag covers a single paint, so a later repaint for another reason, such as a hover change,
  // rebuilds image_.
  bandMoved_ = false;
  if (redraw) {
    if (image_.size() != size()) image_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    // The key-plan mode decides which figures the document counts in.
    view_->Session().docSettings.keyPlanFollowsShown = showLayers;
    // Taken after the layout, on each rebuild; the figures are drawn again only when this key
    // differs from the kept one.
    FiguresKey key = CurrentFiguresKey(mem.paper);
    if (key.doc == nullptr || !(key == keptKey_) || figures_.size() != size()) {
      // Emptied first and set only after drawing, so an exception in between cannot leave the old
      // key vouching for a half-drawn picture.
      keptKey_ = {};
      DrawFigures(mem.paper);
      keptKey_ = std::move(key);
    }
    // Both images have the same size and format, so the byte counts agree: 200 x 150 pixels at 4
    // bytes are 120000 bytes in each.
    std::memcpy(image_.bits(), figures_.constBits(), static_cast<std::size_t>(image_.sizeInBytes()));
    ImageDevice dev(&image_);
    DrawContext* dc = &logic_.Context();
    if (DcPushDC(dc, &dev)) {
      DcSetCopyMode(dc);
      DcSelectThinPen(dc, view_->Session().settings.display.crSelected);
      tagBLINE clip;
      // The rectangle comes from the drawing view's context but is drawn through the key plan's
      // own, which scales it to the pane.
      if (DcGetWorldClipRect(view_->Context(), &clip)) DcDrawWorldRect(&clip.p1, &clip.p2, dc);
      DcPopDC(dc);
    }
    // The copy above wiped the band from image_. A running drag puts it back; otherwise it is
    // forgotten, since taking off an XOR band that is no longer there would draw one.
    if (logic_.dragState == 2) band_.Reshow(&dev);
    else band_.Forget();
  }
  g.drawImage(0, 0, image_);
  // Going from the highest slot down leaves slot 0 on top where frames overlap.
  for (int slot = VIEW_STORED_SLOTS - 1; slot >= 0; --slot)
    if (mem.storedFlags[slot])
      DrawFrame(g, slot, slot == logic_.hover ? highlightColor : textColor);
}

// Gathers what the kept figures depend on. The visibility flags are listed one by one, so
// switching a layer changes the key even if the document's counter stands still.
CKeyView::FiguresKey CKeyView::CurrentFiguresKey(const tagBLINE& paper) const {
  FiguresKey k;
  const CDrawDoc& doc = view_->Doc();
  k.doc = &doc;
  k.changes = doc.ChangeCounter();
  k.width = width();
  k.height = height();
  k.paper[0] = paper.p1.x;
  k.paper[1] = paper.p1.y;
  k.paper[2] = paper.p2.x;
  k.paper[3] = paper.p2.y;
  k.showLayers = showLayers;
  k.text = textColor;
  k.back = back_;
  k.flags.reserve(DOC_LAYER_GROUPS + 2 * DOC_LAYERS + 2 * static_cast<std::size_t>(doc.m_Subfigs.Size()));
  for (const tagLAYERGROUP& g : doc.m_LayerGroups) k.flags.push_back(g.shown);
  for (const CDraftLayer& l : doc.m_Layers) {
    k.flags.push_back(l.shown);
    k.flags.push_back(l.keyPlan);
  }
  for (const tagSUBFIG& s : doc.m_Subfigs) {
    // Only the sign of the state counts: -3 gives 0, 5 gives 1 and 0 gives 2, so going from 1 to 2
    // causes no new drawing.
    k.flags.push_back(s.state < 0 ? 0 : s.state > 0 ? 1 : 2);
    k.flags.push_back(s.shown);
  }
  return k;
}

// Fills figures_ without the window rectangle, band or frames, so these can change without drawing
// the figures again. If the device cannot be pushed, only the background remains.
void CKeyView::DrawFigures(const tagBLINE& paper) {
  if (figures_.size() != size()) figures_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
  figures_.fill(ColorFromRef(back_));
  ++figuresDrawn_;
  ImageDevice dev(&figures_);
  DrawContext* dc = &logic_.Context();
  if (!DcPushDC(dc, &dev)) return;
  DcSetCopyMode(dc);
  // The sheet itself, outlined as in the drawing view.
  logic_.DrawPaperOutline(paper, back_);
  DcBeginSingleColour(dc, textColor);
  // The lines and circles of the key plan: by the key-plan mode, those of
  // the shown layers or of the key-plan layers.
  dev.SetLineBatching(true);
  view_->Session().drawer.DrawKeyPlanFigures(dc);
  dev.SetLineBatching(false);
  DcEndSingleColour(dc);
  DcPopDC(dc);
}

// Changes image_ in place and sets bandMoved_, which lets the next paint show it without a
// rebuild.
void CKeyView::MoveBand(const DevRect& r) {
  if (image_.size() != size()) return;  // not painted yet: the next paint shows it
  ImageDevice dev(&image_);
  // A solid white pen in XOR, the corners in order.
  band_.Show(&dev, true, r.left, r.top, r.right, r.bottom, {PenStyle::Solid, 1, 0xFFFFFF},
             RasterOp::Xor);
  bandMoved_ = true;
}

void CKeyView::DrawFrame(QPainter& g, int slot, unsigned colour) {
  const DevRect r = logic_.FrameRect(view_->Session().memory, slot);
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(16);
  f.setBold(true);
  g.setFont(f);
  const QColor c = FigColorToQColor(colour);
  g.setPen(c);
  g.setBrush(Qt::NoBrush);
  // QRect takes inclusive corners, and a one-pixel outline reaches one pixel beyond its width:
  // left 10 and right 50 give a width of 40 with lines at 10 and 50.
  const QRect q(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
  g.drawRect(q);
  g.drawText(q, Qt::AlignCenter | Qt::TextSingleLine, QString::number(slot + 1));
}

// The capture is the toolkit's implicit grab of a pressed button; it is
// lost when the toolkit says so (UngrabMouse) or when a press comes while a
// gesture still waits for its release.
void CKeyView::Grab() { grabbed_ = true; }

void CKeyView::Ungrab() { grabbed_ = false; }

void CKeyView::BeginTrack(bool moveCursor, QPoint p) {
  if (!view_) return;
  // A gesture whose grab was taken away never blocks the next press.
  if (logic_.dragState != 0 && (!grabbed_ || !otherButtonDown_)) {
    // With the grab held and the other button down, this press is the second of a pair and the
    // drag state is kept. With no other button down, an earlier release never arrived, so the old
    // gesture is dropped.
    logic_.CaptureLost();
    Ungrab();
  }
  if (!logic_.BeginTrack(moveCursor, p.x(), p.y(), view_->Session().memory)) return;
  if (moveCursor) setCursor(Qt::SizeAllCursor);
  Grab();
}

void CKeyView::EndTrack(QPoint p) {
  if (!view_) return;
  // The logic must see grabbed_ as it was during the gesture, so the grab is released only
  // afterwards, and only if no drag remains.
  const KeyPlanLogic::EndResult r =
      logic_.EndTrack(p.x(), p.y(), grabbed_, view_->Session().memory);
  TakeBandOff();
  if (logic_.dragState == 0) {
    Ungrab();
    setCursor(Qt::ArrowCursor);
  }
  if (r == KeyPlanLogic::EndResult::Menu) {
    // The menu blocks until closed, by which time the band is already off. It is deleted here
    // because its parent would otherwise keep it for the pane's lifetime.
    QMenu* m = BuildMenu();
    m->exec(QCursor::pos());
    delete m;
  } else if (r == KeyPlanLogic::EndResult::ViewChanged) {
    view_->Commands().Dispatch(ID_REDRAW);
  }
  update();
}

// Removes the band from image_ by drawing it off. After a resize the old image is about to be
// replaced, so forgetting the band is enough.
void CKeyView::TakeBandOff() {
  if (!band_.Shown()) return;
  if (image_.size() == size()) {
    ImageDevice dev(&image_);
    band_.Show(&dev, false, 0, 0, 0, 0);
  } else {
    band_.Forget();
  }
}

// Builds a new menu on each call, so check marks and enabled states are current; the caller
// deletes it.
QMenu* CKeyView::BuildMenu() {
  auto* m = new QMenu(this);
  m->setObjectName(QStringLiteral("KeyPlanMenu"));
  // runCommand takes precedence over the view's own command map; with neither, the command does
  // nothing.
  auto run = [this](unsigned id) {
    if (runCommand) runCommand(id);
    else if (view_) view_->Commands().Dispatch(id);
  };
  const ViewMemory* mem = view_ ? &view_->Session().memory : nullptr;
  for (unsigned id = ID_STORE_VIEW_FIRST; id <= ID_STORE_VIEW_FIRST + 4; ++id) {
    QAction* a = m->addAction(QStringLiteral("画面記憶&%1").arg(id - ID_NEXT_VIEW));
    a->setData(id);
    a->setCheckable(true);
    // The offset from the first id, 0 to 4, is the slot number, so the five command ids must stay
    // consecutive and in slot order.
    a->setChecked(mem && mem->IsViewStored(static_cast<int>(id - ID_STORE_VIEW_FIRST)));
    connect(a, &QAction::triggered, this, [run, id] { run(id); });
  }
  m->addSeparator();
  QAction* del = m->addAction(QStringLiteral("削除(&D)"));
  del->setData(kCmdKeyPlanDelete);
  del->setEnabled(logic_.CanDeleteFrame());
  connect(del, &QAction::triggered, this, [this] {
    if (view_ && logic_.DeleteHoverFrame(view_->Session().memory) >= 0) update();
  });
  QAction* mode = m->addAction(QStringLiteral("表示レイヤを表示(&V)"));
  mode->setData(kCmdKeyPlanMode);
  mode->setCheckable(true);
  mode->setChecked(showLayers);
  // No repaint is requested here: EndTrack calls update() once the menu closes, and showLayers is
  // part of the figures' key.
  connect(mode, &QAction::triggered, this, [this] { showLayers = !showLayers; });
  m->addSeparator();
  QAction* help = m->addAction(QStringLiteral("ヘルプ(&H)"));
  help->setData(kCmdKeyPlanHelp);
  connect(help, &QAction::triggered, this, [run] { run(kCmdKeyPlanHelp); });
  return m;
}

void CKeyView::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // Must be set before BeginTrack, which reads it. Pressing left while right is held gives both
  // buttons less the left one, hence true.
  otherButtonDown_ = (e->buttons() & ~e->button() & (Qt::LeftButton | Qt::RightButton)) != 0;
  if (e->button() == Qt::LeftButton) {
    BeginTrack(e->buttons() & Qt::RightButton, p);
  } else if (e->button() == Qt::RightButton) {
    if (e->buttons() & Qt::LeftButton) BeginTrack(true, p);
    else logic_.RightPressAlone();
  }
}

void CKeyView::mouseMoveEvent(QMouseEvent* e) {
  if (!view_) return;
  const QPoint p = e->position().toPoint();
  // A move without a grab still matters, as it can change the highlighted frame; that repaint
  // reuses the kept figures.
  const KeyPlanLogic::MoveResult r = logic_.Move(p.x(), p.y(), grabbed_, view_->Session().memory);
  if (r.bandStarted) setCursor(Qt::SizeAllCursor);
  if (r.band) {
    MoveBand(r.newBand);
    update();
  } else if (r.highlight >= 0 || r.unhighlight >= 0) {
    update();
  }
}

void CKeyView::mouseReleaseEvent(QMouseEvent* e) {
  // buttons() no longer holds the released button, so of a two-button drag the first release is
  // ignored and the second ends the gesture.
  if (e->button() == Qt::LeftButton && (e->buttons() & Qt::RightButton)) return;
  if (e->button() == Qt::RightButton && (e->buttons() & Qt::LeftButton)) return;
  EndTrack(e->position().toPoint());
}

bool CKeyView::event(QEvent* e) {
  // EndTrack clears grabbed_ when a gesture is over, so an ungrab after that changes nothing;
  // during a gesture it cancels the drag and takes the band off.
  if (e->type() == QEvent::UngrabMouse && grabbed_) {
    grabbed_ = false;
    logic_.CaptureLost();
    TakeBandOff();
    setCursor(Qt::ArrowCursor);
    update();
  }
  return KeyPlanPane::event(e);
}

}  // namespace tv
