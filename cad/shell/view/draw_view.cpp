/*
 * Runs the Qt drawing view: a canvas with two scroll bars around a drawing session, its navigator
 * and its mouse handler. Canvas events are turned into Windows-style flags, key codes and scroll
 * codes and passed to the picture overlay, the mouse handler, the navigator or the command table.
 * Drawing goes through one shared context into a backing image, and a paint copies that image to
 * the canvas, rebuilding it first when it is stale or of the wrong size. The engine reaches back
 * through a host object. The constructor wires the session's hooks to this view, so teardown has
 * to undo links before the context is freed.
 */
#include "cad/commands/context_commands.h"
#include "cad/engine/pick_list.h"
#include "cad/shell/frame/hyperlink_wiring.h"
#include "cad/shell/view/draw_view.h"

#include "cad/shell/custom/app_custom.h"
#include "cad/shell/custom/macro_run.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGestureEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPanGesture>
#include <QPinchGesture>
#include <QTapAndHoldGesture>

#include <algorithm>
#include <cmath>

#include "cad/commands/arc_commands.h"
#include "cad/annotation/angle_dim_commands.h"
#include "cad/commands/move_commands.h"
#include "cad/engine/display_state.h"
#include "cad/engine/line_types.h"
#include "cad/engine/view_paint.h"
#include "cad/model/line_view.h"
#include "cad/shell/dialogs/axis_angle_dlg.h"
#include "cad/shell/dialogs/grid_dlg.h"
#include "cad/shell/view/key_plan_pane.h"
#include "cad/shell/view/key_state.h"
#include "cad/shell/view/picture_view.h"
#include "cad/output/qt/picture_items.h"
#include "cad/shell/dialogs/select_filter_dlg.h"
#include "cad/shell/dialogs/split_dlgs.h"
#include "cad/shell/dialogs/zoom_dlg.h"
#include "cad/shell/frame/entity_menu.h"
#include "cad/shell/dialogs/param_dlgs.h"
#include "common/geometry/paper.h"
#include "cad/res/ids/command_ids.h"

namespace tv {

// ---------------------------------------------------------------------------
// Engine host

void ViewEngineHost::SetMessagePaneText(const std::string& t) {
  // An unset callback drops the text, so the engine can run without a message pane.
  if (messagePane) messagePane(t);
}
void ViewEngineHost::BuildOptionBar(int strip, std::intptr_t lo, std::intptr_t hi,
                                    const std::string* text) {
  if (buildOptionBar) buildOptionBar(strip, lo, hi, text);
}
void ViewEngineHost::ReadOptionBar(int command) {
  if (readOptionBar) readOptionBar(command);
}
void ViewEngineHost::StatusWarn(int id) {
  if (statusWarn) statusWarn(id);
}
void ViewEngineHost::SetCursor(int id) {
  if (view) view->SetEngineCursor(id);
}
// Returns false when there is no view. Callers then skip both the drawing and the matching
// EndViewDraw, as ContextMenu does.
bool ViewEngineHost::BeginViewDraw() { return view && view->BeginEngineDraw(); }
void ViewEngineHost::EndViewDraw() {
  if (view) view->EndEngineDraw();
}
void ViewEngineHost::RefreshView() {
  if (view) view->RefreshView();
}
void ViewEngineHost::FlushView() {
  if (view) view->FlushEngineDraw();
}
void ViewEngineHost::ReleaseCapture() {
  if (view) view->ReleaseEngineCapture();
}
bool ViewEngineHost::IsSplitDisplayOn() const { return view && view->SplitModeShown() != 0; }
void ViewEngineHost::LeaveSplitDisplay() {
  if (view) view->SetSplitDisplay(0);
}
void ViewEngineHost::SendCommand(int id) {
  // The callback takes precedence. Without it the command goes to the view's own table, so only
  // commands registered there can run.
  if (sendCommand) sendCommand(id);
  else if (view) view->Commands().Dispatch(static_cast<unsigned>(id));
}
void ViewEngineHost::PostCommand(int id) {
  // There is no fallback to the view's table as in SendCommand: without the callback the command
  // is dropped.
  if (postCommand) postCommand(id);
}
int ViewEngineHost::MacroRecordingState() const { return custom ? custom->lists.macroState : 0; }
void ViewEngineHost::RecordMacroEnd() {
  if (view && custom) RecordMacroCommandEnd(view->Session(), custom->macro, custom->params);
}
// The modifiers are asked of the system and not taken from the last event, so the answer is
// current even while a long engine loop delivers no events. Escape is not a Qt modifier and comes
// from the key state service. A key not listed reads as up.
bool ViewEngineHost::IsKeyDown(int key) const {
  const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
  switch (key) {
    case kKeyShift:
      return m & Qt::ShiftModifier;
    case kKeyControl:
      return m & Qt::ControlModifier;
    case kKeyAlt:
      return m & Qt::AltModifier;
    case kKeyEscape:
      return KeyStateService::Instance().IsDown(key);
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Backing device

ImageDevice& BackingDevice::Dev() {
  // The device is made on first use and given the pen, brush, raster operation and colours held in
  // this object, so that state carries over to a device made later.
  if (!dev_) {
    dev_ = std::make_unique<ImageDevice>(image_);
    dev_->SetPen(pen_);
    dev_->SetBrush(brush_);
    dev_->SetRasterOp(rop_);
    dev_->SetTextColor(text_);
    dev_->SetBackground(bkT_, bk_);
  }
  return *dev_;
}

DevCaps BackingDevice::Caps() const {
  DevCaps c;
  c.width = image_->width();
  c.height = image_->height();
  return c;
}

// Right and bottom lie one past the last pixel: an 800 by 600 image gives 0, 0, 800, 600.
DevRect BackingDevice::ClipBox() const { return {0, 0, image_->width(), image_->height()}; }

// ---------------------------------------------------------------------------
// Canvas: the drawing area beside the scroll bars

namespace {

// Hands its events to the view and holds no state of its own beyond the view pointer. The view is
// also its Qt parent and so owns it.
class ViewCanvas : public QWidget {
 public:
  ViewCanvas(CDrawView* view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("DrawViewCanvas"));
    // CanvasPaint covers the full area from the backing image, so Qt need not clear it first,
    // which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Moves must arrive with no button held too, for the rubber band, the hyperlink cursor and the
    // coordinate display.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    grabGesture(Qt::PinchGesture);
    grabGesture(Qt::PanGesture);
    grabGesture(Qt::TapAndHoldGesture);
  }

 protected:
  void paintEvent(QPaintEvent* e) override { view_->CanvasPaint(e); }
  void resizeEvent(QResizeEvent*) override { view_->CanvasResize(); }
  void mousePressEvent(QMouseEvent* e) override { view_->CanvasMousePress(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { view_->CanvasMouseRelease(e); }
  void mouseMoveEvent(QMouseEvent* e) override { view_->CanvasMouseMove(e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { view_->CanvasDoubleClick(e); }
  void keyPressEvent(QKeyEvent* e) override { view_->CanvasKeyPress(e); }
  void keyReleaseEvent(QKeyEvent* e) override { view_->CanvasKeyRelease(e); }
  // Only the vertical angle is used, where a usual wheel notch counts 120. Accepting the event
  // keeps it from also scrolling a parent widget.
  void wheelEvent(QWheelEvent* e) override {
    view_->OnMouseWheel(e->modifiers(), e->globalPosition().toPoint(), e->angleDelta().y());
    e->accept();
  }
  bool focusNextPrevChild(bool) override { return false; }  // Tab belongs to the view
  // A gesture stops here only when the view reports that it used it. A lost mouse grab is reported
  // to the view and still passed on to QWidget.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Gesture || e->type() == QEvent::NativeGesture)
      if (view_->CanvasGesture(e)) return true;
    if (e->type() == QEvent::UngrabMouse) view_->CanvasCaptureLost();
    return QWidget::event(e);
  }

 private:
  CDrawView* view_;
};

}  // namespace

// ---------------------------------------------------------------------------
// View

CDrawView::CDrawView(const DrawViewConfig& config, QWidget* parent)
    : DrawingViewPane(parent),
      config_(config),
      ownSettings_(config.program ? nullptr : std::make_unique<ProgramSettings>()),
      session_(std::make_unique<DrawSession>(
          DrawSession::Setup{host_, config.program ? *config.program : *ownSettings_, &config_,
                             DrawSession::Wiring::Program, &backingDevice_, &dc_, nullptr})),
      nav_(session_->memory, *this),
      mouse_(session_->engine, nav_, *this, config_.mouse) {
  // The session was built above with the addresses of this object's backing device and context, so
  // both must stay in place while the session uses them. Without program settings in the config it
  // works on the private set in ownSettings_.
  setObjectName(QStringLiteral("DrawView"));
  // From here on engine calls made through the host reach this object. Several of them need
  // canvas_, so no engine work may start before the canvas is made.
  host_.view = this;
  canvas_ = new ViewCanvas(this, this);
  hBar_ = new QScrollBar(Qt::Horizontal, this);
  vBar_ = new QScrollBar(Qt::Vertical, this);
  hBar_->setObjectName(QStringLiteral("DrawViewHBar"));
  vBar_->setObjectName(QStringLiteral("DrawViewVBar"));
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->addWidget(canvas_, 0, 0);
  grid->addWidget(vBar_, 0, 1);
  grid->addWidget(hBar_, 1, 0);
  // Focus given to the view lands on the canvas, where the key events are handled.
  setFocusProxy(canvas_);
  // Qt emits actionTriggered when the slider position has moved but the value has not yet
  // followed, so OnBarAction can still correct where the bar lands.
  connect(hBar_, &QAbstractSlider::actionTriggered, this, [this](int a) { OnBarAction(0, a); });
  connect(vBar_, &QAbstractSlider::actionTriggered, this, [this](int a) { OnBarAction(1, a); });
  // Letting go of the thumb ends the scroll here, because OnBarAction sends no end code for thumb
  // moves.
  connect(hBar_, &QAbstractSlider::sliderReleased, this,
          [this] { nav_.ScrollByBar(0, SB_ENDSCROLL, 0); });
  connect(vBar_, &QAbstractSlider::sliderReleased, this,
          [this] { nav_.ScrollByBar(1, SB_ENDSCROLL, 0); });

  // The context is initialised before the navigator, the text preview and OnInitialUpdate are
  // given it to work with.
  DcInit(&dc_, session_->doc.m_LineTypes.data(), 1.0);
  nav_.SetContext(&dc_);
  nav_.SetEngine(&session_->engine);
  // The snap tolerances depend on the mapping scale, so they are worked out again when the
  // navigator has fitted a window.
  nav_.onWindowFitted = [this] {
    session_->snap.UpdateTolerances(session_->memory.paper, dc_.mapping.s, config_.aperture);
  };
  mouse_.SetSnapEngine(&session_->snap);
  mouse_.SetDragDisplay(&session_->drag);
  textPreview_.SetContext(&dc_);
  textPreview_.SetDevice(&backingDevice_);
  // The axis angle lives in the view's context; its dialog and the
  // selection filter's dialog open over the view.
  DrawSession& s = *session_;
  AxisAngleHooks& ah = s.axisCommands.Hooks();
  ah.gridShown = [this] { return session_->gridCommands.Shown(); };
  // Erasing and drawing the grid both just mark the picture stale. RedrawBacking lays the lattice
  // out anew, so the two calls before one paint cost a single redraw.
  ah.eraseGrid = [this] { InvalidateView(); };
  ah.drawGrid = [this] { InvalidateView(); };
  ah.runDialog = [this](CSetAngleDlgData& d) {
    return RunAxisAngleDialog(d, this, session_->axisCommands.Hooks().addAngleHistory);
  };
  s.gridCommands.Hooks().runDialog = [this](CGridDlgData& d) { return RunGridDialog(d, this); };
  s.runSelectionFilter = [this](CSelmodeDlg& d) {
    return RunSelectionFilterDialog(d, this, session_->currentTextFormat, session_->currentMarker);
  };
  // The offset snap mode's dialog 497, beside the cursor.
  s.runOffsetDialog = [this](const tagBPOINT&, double* dx, double* dy) {
    return RunOffsetDialog(dx, dy, canvas_, canvas_->mapFromGlobal(QCursor::pos()));
  };
  // An erased pick mark: the picture is drawn again and the rectangle
  // repainted.
  s.selection.lists.Hooks().invalidateRect = [this](const DevRect& r) {
    // A repaint alone would not do: it copies the backing image, which still holds the mark.
    stale_ = true;
    // A QRect made from two corner points includes both of them, so corners at 10 and 20 repaint
    // 11 columns.
    canvas_->update(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)));
  };
  // Alt and Ctrl held together stop a redraw or a print.
  SetDrawAbortPoll([] {
    // The system is asked for the keys because a long redraw delivers no key events meanwhile. The
    // lambda captures nothing, so it does not depend on the life of this view.
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    return (m & Qt::AltModifier) && (m & Qt::ControlModifier);
  });
  // The split display's tiles are drawn here; the navigator pages them.
  split_ = std::make_unique<SplitViewDisplay>(s);
  // The session shares the navigator's first-tile number through this pointer, which is why the
  // destructor unbinds it.
  s.split.BindFirst(&nav_.splitFirst);
  s.split.Hooks().setSplitDisplay = [this](int mode) { SetSplitDisplay(mode); };
  s.split.Hooks().highlight = [this](int item, int how) {
    // Nothing is marked outside the split display, nor on a stale picture, which is about to be
    // redrawn as a whole.
    if (!split_->Active() || stale_) return;
    if (DcPushDC(&dc_, &backingDevice_)) {
      split_->Highlight(&dc_, item, how, canvas_->width(), canvas_->height());
      DcPopDC(&dc_);
    }
    FlushEngineDraw();
  };
  InstallSplitDialogs(s.split, this);
  // The order matters from here. The settings and width tables must reach the navigator before
  // OnInitialUpdate applies a window with them, and pictures_ must exist before its commands are
  // registered.
  ApplyConfig();
  pictures_ = std::make_unique<PictureItemsView>(*this);
  RegisterCommands();
  pictures_->Register(commands_);
  OnInitialUpdate();
}

// The split binding and hooks lead into this object, so they are cleared first. The session then
// gives up the device, and gives up the context before that is freed.
CDrawView::~CDrawView() {
  session_->split.BindFirst(nullptr);
  session_->split.Hooks() = SplitDisplayHooks{};
  session_->SetViewDevice(nullptr);
  backingDevice_.Flush();
  // The session outlives the view's context.
  session_->SetViewContext(nullptr);
  DcFree(&dc_);
  DcDestroy(&dc_);
}

// Copies the configuration to the navigator and the engine and forces ranges: a moveN of 0 becomes
// 1 and one of 9 becomes 5. The width tables are passed as raw pointers into the document's
// containers, so they hold only while that storage stays in place.
void CDrawView::ApplyConfig() {
  nav_.moveN = std::clamp(config_.moveN, 1, 5);
  nav_.scrollBarSetting = config_.scrollBars;
  session_->engine.keepSelectingKeys = config_.mouse.keepSelectingKeys;
  nav_.widths.pixelWidths = session_->doc.m_WidthPx.data();
  nav_.widths.mmWidths = session_->doc.m_WidthMm.data();
  nav_.widths.setting = std::clamp(config_.lineWidthDisplay, 0, 3);
}

void CDrawView::SetLineWidthDisplay(int mode) {
  // The config keeps the mode as given, and only the navigator's copy is limited to 0 through 3.
  // The table is set for the next redraw; this method does not itself mark the picture stale.
  config_.lineWidthDisplay = mode;
  nav_.widths.setting = std::clamp(mode, 0, 3);
  DcSetWidthTable(session_->memory.ShouldDrawLineWidths(nav_.widths.setting) ? 1 : 0, &dc_,
                  nav_.widths.pixelWidths, nav_.widths.mmWidths);
}

// Brings window, grid and scroll bars into line with the document's paper. The paper comes first
// because it is the default window, the device size must be known before the window is fitted, and
// the grid is laid out on the fitted context.
void CDrawView::OnInitialUpdate() {
  DrawSession& s = *session_;
  const tagBLINE paper = s.PaperRect();
  s.memory.SetPaper(paper);
  s.snap.SetPaperRect(paper);
  // A window equal to a default-built one counts as not yet set and becomes the whole paper. A
  // window that was set earlier is kept.
  if (s.memory.view == ViewWindow{})
    s.memory.view = {paper.p1.x, paper.p1.y, paper.p2.x, paper.p2.y};
  dc_.mapping.frameRect = paper;
  nav_.SetDeviceSize(canvas_->width(), canvas_->height());
  const ViewWindow& v = s.memory.view;
  DcSetWorldWindow(&dc_, v.x1, v.y1, v.x2, v.y2);
  DcFitWindowWithMargin(&dc_, nullptr);
  if (s.grid.wholePaper) GridLayoutInRect(&paper, &dc_, &s.grid);
  else GridLayout(&s.grid, &dc_);
  for (int& f : s.memory.storedFlags) f = 0;
  mouse_.leftDown = mouse_.rightDown = false;
  s.memory.ApplyViewWindow(0, &dc_, nav_.widths);
  nav_.SetupScrollBars();
  nav_.RefreshView();
}

// ---- commands ----

void CDrawView::RegisterCommands() {
  // These ids go to the navigator unchanged, and it decides what each one does.
  for (unsigned id : {32779u, 32780u, 32781u, 32782u, 32783u, 33442u, 33017u, 33018u, 32817u,
                      32819u, 32794u, 32818u, 33086u, 33087u, 33088u, 33089u})
    commands_.On(id, [this, id] { nav_.OnCommand(static_cast<int>(id)); });
  // The zoom percentages and the stored views of the document.
  commands_.OnRange(ID_ZOOM_PERCENT_FIRST, ID_ZOOM_PERCENT_FIRST + 6, [this](unsigned id) {
    // The navigator takes the percentage over 50, as OnDisplayScale also passes it: 100 percent
    // becomes 2.0 and 50 percent becomes 1.0.
    nav_.ZoomAboutCentre(ZoomCommandPercent(static_cast<int>(id)) / 50.0);
  });
  commands_.OnUpdateRange(ID_ZOOM_PERCENT_FIRST, ID_ZOOM_PERCENT_FIRST + 6, [this](CmdUI& ui) {
    ui.Enable();
    // The comparison is with the magnification stored by the last redraw and must match exactly,
    // so a value between two entries marks neither.
    ui.SetCheck(session_->memory.magnification == ZoomCommandPercent(static_cast<int>(ui.id)) ? 1
                                                                                              : 0);
  });
  commands_.OnRange(ID_STORE_VIEW_FIRST, ID_STORE_VIEW_FIRST + 4, [this](unsigned id) {
    session_->memory.StoreView(StoreViewSlot(static_cast<int>(id)));
    // Storing a view changes nothing in the drawing, so just the key plan is repainted.
    InvalidateKeyPlan();
  });
  commands_.OnUpdateRange(ID_STORE_VIEW_FIRST, ID_STORE_VIEW_FIRST + 4, [this](CmdUI& ui) {
    ui.Enable();
    ui.SetCheck(session_->memory.IsViewStored(StoreViewSlot(static_cast<int>(ui.id))) ? 1 : 0);
  });
  commands_.OnRange(ID_RECALL_VIEW_FIRST, ID_RECALL_VIEW_FIRST + 4, [this](unsigned id) {
    // A recall that fails leaves the window as it is and repaints nothing.
    if (!session_->memory.RecallView(RecallViewSlot(static_cast<int>(id)))) return;
    nav_.RefreshView();
    session_->memory.ApplyViewWindow(1, &dc_, nav_.widths);
  });
  commands_.OnUpdateRange(ID_RECALL_VIEW_FIRST, ID_RECALL_VIEW_FIRST + 4, [this](CmdUI& ui) {
    const bool used = session_->memory.IsViewStored(RecallViewSlot(static_cast<int>(ui.id)));
    ui.Enable(used);
    ui.SetCheck(used ? 1 : 0);
  });
  commands_.OnRange(ID_MOVE_PITCH_FIRST, ID_MOVE_PITCH_FIRST + 4, [this](unsigned id) {
    // The pitch is the distance of the id from ID_PAN_DOWN_RIGHT. It is written to the config as
    // well, or a later ApplyConfig would bring the old pitch back.
    nav_.moveN = config_.moveN = static_cast<int>(id) - ID_PAN_DOWN_RIGHT;
  });
  commands_.OnUpdateRange(ID_MOVE_PITCH_FIRST, ID_MOVE_PITCH_FIRST + 4, [this](CmdUI& ui) {
    ui.Enable();
    ui.SetCheck(nav_.moveN == static_cast<int>(ui.id) - ID_PAN_DOWN_RIGHT ? 1 : 0);
  });
  // The selection end and the command end of the engine.
  commands_.On(ID_END_SELECTION, [this] { session_->engine.OnEndSelection(); });
  commands_.On(ID_END_COMMAND, [this] {
    // The engine ends the command first, so that the refreshed preview follows the state after it
    // and not the command just ended.
    session_->engine.OnCommandEnd();
    RefreshDragPreview();
  });
  // The view holds no in-place items: there is nothing to cancel (Esc
  // ends the running command instead).
  commands_.On(ID_CANCEL_INPLACE_EDIT, [] {});
  // The rubber band of the running command.
  commands_.On(ID_ERASE_RUBBER_BAND, [this] { EraseDragDisplay(); });
  commands_.On(ID_ERASE_RUBBER_BAND_MODE, [this] { EraseDragDisplay(); });
  // "表示倍率(&S)...": the magnification dialog, zooming about the centre.
  commands_.On(ID_DISPLAY_SCALE, [this] { OnDisplayScale(); });
}

void CDrawView::OnDisplayScale() {
  CViewPerDlg dlg(session_->memory.magnification, this);
  if (dlg.DoModal() == QDialog::Accepted) nav_.ZoomAboutCentre(dlg.Percent() / 50.0);
}

// ---- painting ----

double CDrawView::RedrawBacking() {
  // Rebuilds the whole backing image and returns the time taken in milliseconds: 2,500,000 ns
  // gives 2.5. The image and mapping are prepared first, then either the split tiles or the
  // drawing is painted, and for the drawing the drag and text previews are put back last, since
  // the fill wiped them.
  QElapsedTimer t;
  t.start();
  // A canvas without width or height still gets a 1 by 1 image, because an empty QImage is null
  // and cannot be painted on. CanvasPaint must compare with the same expanded size, or an empty
  // canvas would be redrawn at each paint.
  const QSize size = canvas_->size().expandedTo(QSize(1, 1));
  if (backing_.isNull() || backing_.size() != size) {
    // The device is flushed while the old image still exists, so it does not go on painting on an
    // image that has been replaced.
    backingDevice_.Flush();
    backing_ = QImage(size, QImage::Format_RGB32);
  }
  DrawSession& s = *session_;
  ImageDevice& dev = backingDevice_.Dev();
  dev.Fill(s.settings.display.crErase);
  DcSetDeviceRect(&dc_, 0, 0, size.width(), size.height());
  const ViewWindow& v = s.memory.view;
  DcSetWorldWindow(&dc_, v.x1, v.y1, v.x2, v.y2);
  DcScaleLineTypes(&dc_, s.doc.m_LineTypes.data(), 1.0);
  DcFitWindowWithMargin(&dc_, nullptr);
  // The magnification: millimetres of the screen over world units.
  const double pxPerMm = std::max(1.0, canvas_->logicalDpiX() / 25.4);
  // At 96 dpi pxPerMm is 96 / 25.4, about 3.78, so a device rectangle 1000 pixels wide gives a
  // view100Width of about 264.6 mm. The floor of 1 keeps the divisor away from zero.
  const int mag = DisplayMagnification(&dc_, pxPerMm);
  s.memory.magnification = mag;
  s.memory.view100Width = (dc_.mapping.dev.right - dc_.mapping.dev.left) / pxPerMm;
  s.memory.view100Height = (dc_.mapping.dev.bottom - dc_.mapping.dev.top) / pxPerMm;
  if (mag != s.status.m_nZoom) s.status.ShowZoom(mag, DcGetWorldCentre(&dc_));
  // The split display: the tiles instead of the drawing.
  if (SplitModeShown() != 0) {
    // This branch returns early, so the drawing, the grid and the drag and text previews are left
    // out while tiles are shown.
    if (DcPushDC(&dc_, &backingDevice_)) {
      DcSetCopyMode(&dc_);
      ScrollBarsChanged();
      split_->Paint(&dc_, size.width(), size.height());
      DcPopDC(&dc_);
    }
    backingDevice_.Flush();
    stale_ = false;
    return t.nsecsElapsed() / 1e6;
  }
  // Embedded OLE items and the raster image of other Parts have no
  // counterpart here; the drawing follows.
  if (DcPushDC(&dc_, &backingDevice_)) {
    DcSetCopyMode(&dc_);
    // The navigator's positions are brought up to the new window first, because ScrollBarsChanged
    // copies them to the widgets.
    nav_.UpdateScrollPositions();
    ScrollBarsChanged();
    ViewPaintInput in;
    in.memory = &s.memory;
    in.paperShown = s.doc.m_nPaper != -1;
    // The lattice follows the document's grid record (a file read or the
    // axis angle may have changed it).
    s.gridCommands.SyncLattice();
    in.grid = &s.grid;
    in.gridDivisions = s.gridDivisions;
    in.gridOnlyWhenZoomed = s.gridCommands.options.onlyWhenZoomed != 0;
    dc_.marks.gridDrawMode = s.gridCommands.options.display == 1 ? 1 : 0;
    in.splitDisplay = false;
    in.aperturePixels = config_.aperture;
    in.background = s.settings.display.crErase;
    in.gridColour = s.settings.display.crGrid;
    // The pictures behind the drawing come first, those in front of it last.
    // Its thin lines are set in bands of rows by several threads.
    backingDevice_.Dev().SetLineBatching(true);
    // DrawDocument calls back for the figures at its own point in the painting. The count returned
    // is the one from DrawAll, so pictures are not included.
    const ViewPaintResult r = DrawDocument(&dc_, in, [&s](DrawContext* dc) {
      PaintImageItems(s.doc, *dc, true);
      const int drawn = s.drawer.DrawAll(dc);
      PaintImageItems(s.doc, *dc, false);
      return drawn;
    });
    // Batching covers the document pass alone and is off again before the previews are drawn.
    backingDevice_.Dev().SetLineBatching(false);
    // The pick tolerance belongs to the scale of this picture, so the engine's radius is renewed
    // with each full redraw of the drawing.
    s.engine.snapRadius = r.pickTolerance;
    DcPopDC(&dc_);
  }
  // The rubber band goes back on the new picture.
  s.drag.OnPictureRedrawn();
  textPreview_.OnPictureRedrawn();
  backingDevice_.Flush();
  stale_ = false;
  return t.nsecsElapsed() / 1e6;
}

void CDrawView::CanvasPaint(QPaintEvent*) {
  // The image is rebuilt lazily: several calls of InvalidateView before one paint cost a single
  // redraw.
  if (stale_ || backing_.isNull() || backing_.size() != canvas_->size().expandedTo(QSize(1, 1)))
    RedrawBacking();
  backingDevice_.Flush();
  // The key plan shows the drawing's figures: drawn anew once they changed.
  const std::uint64_t stamp = session_->doc.ChangeCounter();
  if (stamp != keyPlanStamp_) {
    // The stamp is kept at once, so one change of the document repaints the key plan one time and
    // not at each paint.
    keyPlanStamp_ = stamp;
    InvalidateKeyPlan();
  }
  QPainter p(canvas_);
  // CanvasGesture keeps the factor at -1 from the start of a pinch to its first accepted step and
  // again after its end, so a positive factor means there is a stretch to show.
  if (pinch_.factor > 0) {
    // A pinch in progress: the picture stretched about its centre.
    p.fillRect(canvas_->rect(), FigColorToQColor(session_->settings.display.crErase));
    // A point goes to centre + factor * (point - centre). With a factor of 2 and a centre at x =
    // 100, column 150 lands at 200 and column 100 stays where it is.
    p.translate(pinchCentre_);
    p.scale(pinch_.factor, pinch_.factor);
    p.translate(-pinchCentre_);
    p.drawImage(0, 0, backing_);
    // The transform is dropped because the rectangle and the picture overlay below are drawn in
    // plain canvas pixels.
    p.resetTransform();
  } else if (panActive_) {
    // The shifted image leaves a strip uncovered, which gets the background colour. The drawing
    // itself is not drawn anew for the preview.
    p.fillRect(canvas_->rect(), FigColorToQColor(session_->settings.display.crErase));
    p.drawImage(pan_, backing_);
  } else {
    p.drawImage(0, 0, backing_);
  }
  if (rectShown_) {
    // The exclusive or inverts the background colour: white, 0xFFFFFF, gives a black outline and
    // black gives a white one.
    QPen pen(FigColorToQColor(session_->settings.display.crErase ^ 0xFFFFFF));
    pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect_.normalized());
  }
  if (pictures_) pictures_->PaintOverlay(p);
  emit painted();
}

void CDrawView::CanvasResize() {
  // Just the navigator is told here. The backing image is replaced in the next paint, which finds
  // that its size no longer matches.
  nav_.SetDeviceSize(canvas_->width(), canvas_->height());
  nav_.RefreshView();
}

void CDrawView::InvalidateView() {
  stale_ = true;
  canvas_->update();
}

// The kinds an entity's context menu is shown for: every entity but the
// picture and part records.
constexpr int kEntityMenuKinds = 0x3F0FC;

MenuModel CDrawView::BuildCommandMenu(bool shift) {
  // The span merely refers to the entries of the callback, so they must stay alive until
  // CommandMenu has read them.
  std::span<const CustomMenuEntry> custom;
  if (contextMenus.customItems) custom = contextMenus.customItems(shift);
  return CommandMenu(session_->engine.nCommand, session_->engine.State().step, custom);
}

void CDrawView::ShowCommandMenu() {
  if (!contextMenus.show) return;
  MenuModel m = BuildCommandMenu(QApplication::keyboardModifiers() & Qt::ShiftModifier);
  AppendHelp(m, false);
  EraseDragDisplay();
  // There is no click to place this menu at, so it opens 4 pixels inside the top left corner of
  // the canvas.
  const unsigned chosen = contextMenus.show(m, canvas_->mapToGlobal(QPoint(4, 4)));
  // A result of 0 means that the menu was closed without a choice.
  if (chosen) host_.SendCommand(static_cast<int>(chosen));
}

// A right-button release: the split display's menu, the snap menus with
// Ctrl, the last command again with Alt, an entity's menu placed on the
// entity (the entity is the context pick and, with no command running,
// highlighted while the menu shows) or the running command's menu.  The
// chosen command runs once the menu has closed.
bool CDrawView::ContextMenu(int x, int y, unsigned flags) {
  // False tells the caller that no menu can be shown. Beyond this point each path returns true,
  // even when nothing was chosen.
  if (!contextMenus.show) return false;
  DrawSession& s = *session_;
  CDrawDoc& doc = s.doc;
  RightRelease r;
  r.splitMode = SplitModeShown();
  r.ctrl = (flags & MK_CONTROL) != 0;
  r.shift = (flags & MK_SHIFT) != 0;
  // The MK_ flags have no bit for Alt, so it comes through the member that CanvasMouseRelease
  // sets.
  r.alt = altAtRelease_;
  r.swapCtrl = contextMenus.swapSnapMenus && contextMenus.swapSnapMenus();
  // After a menu the running command's cursor comes back; with a drag
  // under way the view takes the mouse again.
  const auto restoreDragCursor = [&] {
    mouse_.SetAreaCursor(true);
    if (s.engine.State().dragInputState >= 2) SetCapture();
  };
  // The cursor and the capture are restored before the command is sent, so that the command can
  // change them again.
  const auto run = [&](const MenuModel& m, QPoint at) {
    const unsigned chosen = contextMenus.show(m, at);
    restoreDragCursor();
    if (chosen) host_.SendCommand(static_cast<int>(chosen));
  };
  const QPoint cursor = canvas_->mapToGlobal(QPoint(x, y));
  RightMenu which = ChooseRightMenu(r);
  switch (which) {
    case RightMenu::Split:
      run(SplitDisplayMenu(SplitModeShown(), s.engine.State().step), cursor);
      return true;
    case RightMenu::SnapLasting:
    case RightMenu::SnapOneTime:
      run(MenuFromResource(SnapMenuId(which)), cursor);
      return true;
    case RightMenu::RepeatLast:
      if (postToMainWindow) postToMainWindow(static_cast<int>(kCmdRepeatFromHistory));
      else host_.PostCommand(static_cast<int>(kCmdRepeatFromHistory));
      return true;
    default:
      break;
  }
  // A selected picture has the object menu.
  if (pictures_->Selected()) {
    // A selected picture wins over a figure under the cursor. An unselected one is asked further
    // down, after no figure was found.
    run(MenuFromResource(ID_OBJECT_MENU), cursor);
    return true;
  }
  // The pick uses the last position kept by the mouse handler, while x and y place the menu.
  const tagBPOINT world = DcDeviceToWorld(&dc_, {mouse_.lastX, mouse_.lastY});
  int kind = 0;
  const int index = s.engine.PickEntity(world, kEntityMenuKinds, &kind);
  // A record is looked up only for an index of 0 or more with a nonzero kind. A null head is
  // treated below as a click beside the figures.
  const tagFIGHEADS* head = index >= 0 && kind != 0 ? doc.GetFigAt(index, kind) : nullptr;
  if (!head && pictures_->WantsObjectMenu(x, y, false)) {
    run(MenuFromResource(ID_OBJECT_MENU), cursor);
    return true;
  }
  if (!head) {
    MenuModel m = BuildCommandMenu(r.shift);
    AppendHelp(m, false);
    run(m, cursor);
    return true;
  }
  s.contextCommands->SetContextPick(kind, index, world);
  // A running command must keep its own selection, so picks are cleared and the entity highlighted
  // only when none runs. The state is read once, before the menu opens, so the highlight is taken
  // back on the same condition that set it.
  const bool idle = s.engine.nCommand == 0;
  PickLists& lists = s.selection.lists;
  if (idle) {
    lists.ClearAllPicksOnView(&host_);
    if (host_.BeginViewDraw()) {
      lists.PickEntityAt(kind, index);
      host_.EndViewDraw();
    }
  }
  // Until a redraw has supplied a positive radius, 5 pixels converted to world units serve as the
  // tolerance.
  const double tol =
      s.engine.snapRadius > 0 ? s.engine.snapRadius : DcDeviceToWorldLength(&dc_, 5);
  EntityMenuContext ctx;
  ctx.command = s.engine.nCommand;
  ctx.keepWriteLayer = s.layers.options.keepWriteLayer;
  ctx.click = world;
  ctx.tolerance = tol;
  const MenuModel m = EntityMenuModel(doc, kind, index, ctx);
  // The menu opens on the entity: lines, polylines, circles and arcs.
  const double pixel = DcDeviceToWorldLength(&dc_, 1);
  // The offsets dx and dy are in pixels and are added after the point has been converted to device
  // coordinates, so they do not grow with the zoom. Kinds without a placement rule keep the menu
  // at the cursor.
  MenuPlacement place{world, 0, 0};
  bool placed = true;
  if (kind == FIG_LINE) place = PlaceMenuOnLine(world, DocLines(doc)[index].line, pixel);
  else if (kind == FIG_POLYLINE)
    place = PlaceMenuOnPolyline(world, doc.m_Polylines[index].points, tol, pixel);
  else if (kind == FIG_CIRCLE) place = PlaceMenuOnCircle(world, doc.m_Circles[index].circ);
  else placed = false;
  QPoint at = cursor;
  if (placed) {
    const DevPoint d = DcWorldToDevice(&dc_, &place.point);
    at = canvas_->mapToGlobal(QPoint(d.x + place.dx, d.y + place.dy));
  }
  const unsigned chosen = contextMenus.show(m, at);
  // The highlight goes before the command is sent, so the command does not find it still picked.
  // This also happens when the menu was closed without a choice.
  if (idle && host_.BeginViewDraw()) {
    lists.UnpickLastOfKind(kind);
    host_.EndViewDraw();
  }
  restoreDragCursor();
  if (chosen) host_.SendCommand(static_cast<int>(chosen));
  return true;
}

// ---- split display ----

void CDrawView::SetSplitDisplay(int mode) {
  if (!split_) return;  // the view is being taken down
  const int shown = SplitModeShown();
  // Switching off a display that is already off does nothing. Switching on goes through Begin and
  // a repaint even when the mode stays the same.
  if (mode == 0 && shown == 0 && !split_->Active()) return;
  if (mode != 0) split_->Begin(canvas_->logicalDpiY());
  else split_->End();
  // The mode is stored before the scroll bars are set up and the view is repainted, since what
  // they show depends on it.
  session_->split.SetShownMode(mode);
  // The vertical scroll bar pages the tiles (from the first item's page).
  if (mode != 0) nav_.vBar.pos = std::max(0, nav_.splitFirst);
  nav_.SetupScrollBars();
  InvalidateView();
  if (mode == 0) nav_.RefreshView();
}

void CDrawView::ShowSplitPageHint(const char* text) {
  if (!split_->Active() || !text) return;
  split_->ShowPageHint(&backingDevice_, text, canvas_->width(), canvas_->height());
  FlushEngineDraw();
}

int CDrawView::PartialDrawingCount() const {
  // Outside the partial split display the count is 0, even when m_Subfigs is not empty.
  return SplitModeShown() == SPLIT_PARTIAL ? session_->doc.m_Subfigs.Count() : 0;
}

void CDrawView::SplitCellClicked(int cell) { session_->split.TileClicked(cell); }

void CDrawView::InvalidateKeyPlan() {
  if (keyPlan_) keyPlan_->update();
}

// Calls may nest, and the screen is brought up to date only when the outermost End takes the depth
// back to 0: two Begins and two Ends give one update. Each successful Begin needs its End, or
// later flushes stay held back.
bool CDrawView::BeginEngineDraw() {
  ++engineDrawDepth_;
  return true;
}

void CDrawView::EndEngineDraw() {
  // An End without a Begin leaves the depth at 0 and still flushes.
  if (engineDrawDepth_ > 0) --engineDrawDepth_;
  FlushEngineDraw();
}

void CDrawView::ShowTextPreview(const TextPreviewFrame* frame) {
  textPreview_.Show(frame, DcDeviceToWorld(&dc_, {mouse_.lastX, mouse_.lastY}));
  FlushEngineDraw();
}

void CDrawView::FlushEngineDraw() {
  // Inside a Begin and End pair nothing happens yet. Otherwise update() just schedules a paint,
  // and as stale_ is not set here, that paint can copy the image without redrawing the document.
  if (engineDrawDepth_ > 0) return;
  backingDevice_.Flush();
  canvas_->update();
}

// ---- cursors and capture ----

void CDrawView::SetEngineCursor(int id) { SetCursor(id); }

void CDrawView::SetCursor(int id) {
  // The program's cursor pictures are not drawn here; each id gets the
  // nearest standard shape.
  Qt::CursorShape shape = Qt::CrossCursor;
  // Id 0 is the plain arrow, and an id that is not listed keeps the cross.
  switch (id) {
    case 0:
      shape = Qt::ArrowCursor;
      break;
    case 131:
      shape = Qt::SizeAllCursor;
      break;
    case 137:
      shape = Qt::PointingHandCursor;
      break;
    case 132:
    case 133:
    case 138:
    case 205:
      shape = Qt::SizeBDiagCursor;
      break;
    case 302:
    case 303:
      shape = Qt::SizeVerCursor;
      break;
    case 304:
    case 305:
      shape = Qt::SizeHorCursor;
      break;
    case 306:
    case 307:
      shape = Qt::SizeFDiagCursor;
      break;
    case 139:
      shape = Qt::ForbiddenCursor;
      break;
    default:
      break;
  }
  canvas_->setCursor(QCursor(shape));
}

// The capture is just a flag. Qt already sends the moves and the release to the widget on which a
// button was pressed, so no grab is needed.
void CDrawView::SetCapture() { captured_ = true; }

void CDrawView::ReleaseCapture() { captured_ = false; }

void CDrawView::ReleaseEngineCapture() { captured_ = false; }

bool CDrawView::HasCapture() const { return captured_; }

void CDrawView::CanvasCaptureLost() {
  // Without capture or a button held there is nothing to cancel. The flag is cleared before the
  // mouse handler is told, so HasCapture already answers false if the handler asks.
  if (!captured_ && !mouse_.leftDown && !mouse_.rightDown) return;
  captured_ = false;
  mouse_.OnCaptureLost();
  canvas_->update();
}

void CDrawView::EraseDragDisplay() {
  session_->drag.EraseDragDisplay();
  FlushEngineDraw();
}

// The drag display drew into the backing image: one blit.
void CDrawView::RedrawDragDisplay(int, int) { FlushEngineDraw(); }

void CDrawView::RefreshDragPreview() { mouse_.RefreshDrag(); }

void CDrawView::ViewRubberRect(bool show, int x0, int y0, int x1, int y1) {
  // Drawn inverting into the backing image by the drag display.
  session_->drag.ShowViewRect(show, x0, y0, x1, y1);
  FlushEngineDraw();
}

void CDrawView::PanPreview(bool active, int dx, int dy) {
  // The finished image is shifted by dx and dy pixels at paint time, so the document is not
  // redrawn while the finger moves. Passing false shows it in place again.
  panActive_ = active;
  pan_ = QPoint(dx, dy);
  canvas_->update();
}

void CDrawView::ShowHint(int id) {
  host_.SetMessagePaneText(session_->doc.LoadString(static_cast<unsigned>(id)));
}

int CDrawView::Width() const { return canvas_->width(); }
int CDrawView::Height() const { return canvas_->height(); }

// ---- mouse ----

unsigned CDrawView::Flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) const {
  // Builds the key flags of a Windows mouse message: the left button with Ctrl gives 0x0001 |
  // 0x0008 = 0x0009. Alt has no such bit and is dropped.
  unsigned f = 0;
  if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
  if (buttons & Qt::RightButton) f |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
  if (mods & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

// Lets the mouse handler tell a pen or finger press from a mouse press. An event without a device
// counts as a mouse.
static bool IsPenOrTouch(const QMouseEvent* e) {
  const QInputDevice* d = e->device();
  return d && (d->type() == QInputDevice::DeviceType::Stylus ||
               d->type() == QInputDevice::DeviceType::TouchScreen ||
               d->type() == QInputDevice::DeviceType::Airbrush);
}

void CDrawView::CanvasMousePress(QMouseEvent* e) {
  canvas_->setFocus();
  const QPoint p = e->position().toPoint();
  const unsigned f = Flags(e->buttons(), e->modifiers());
  // The picture overlay is asked first, and a press it takes does not reach the engine. Release,
  // move and double click keep the same order, so one gesture stays with one receiver.
  if (e->button() == Qt::LeftButton && pictures_->Press(p.x(), p.y())) return;
  if (e->button() == Qt::LeftButton) mouse_.OnLButtonDown(f, p.x(), p.y(), IsPenOrTouch(e));
  else if (e->button() == Qt::RightButton) mouse_.OnRButtonDown(f, p.x(), p.y(), IsPenOrTouch(e));
}

void CDrawView::CanvasMouseRelease(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // At a release Qt's buttons() no longer contains the button just let go, so its bit is missing
  // from the flags.
  const unsigned f = Flags(e->buttons(), e->modifiers());
  if (e->button() == Qt::LeftButton && pictures_->Release(p.x(), p.y())) return;
  if (e->button() == Qt::LeftButton) mouse_.OnLButtonUp(f, p.x(), p.y());
  else if (e->button() == Qt::RightButton) {
    // Alt is held in a member just while OnRButtonUp runs, for ContextMenu to read, and reset
    // afterwards so that it cannot affect a later menu.
    altAtRelease_ = (e->modifiers() & Qt::AltModifier) != 0;
    mouse_.OnRButtonUp(f, p.x(), p.y());
    altAtRelease_ = false;
  }
}

void CDrawView::CanvasMouseMove(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (pictures_->Move(p.x(), p.y())) return;
  const tagBPOINT w = DcDeviceToWorld(&dc_, {p.x(), p.y()});
  // The arc from the centre takes its sense from the path before the
  // rubber band is drawn.
  if (session_->arcCommands) session_->arcCommands->TrackCursor(w);
  if (session_->angleDimCommands) session_->angleDimCommands->TrackCursor(w);
  TrackHyperlinkCursor(*session_, w);
  mouse_.OnMouseMove(Flags(e->buttons(), e->modifiers()), p.x(), p.y());
  session_->ShowCursorCoordinates(w);
}

void CDrawView::CanvasDoubleClick(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->button() == Qt::LeftButton && pictures_->DoubleClick(p.x(), p.y())) return;
  // Qt sends a double click in place of the second press. For the other buttons it is therefore
  // handled as a press, or the second of two quick right clicks would be lost.
  if (e->button() == Qt::LeftButton)
    mouse_.OnLButtonDblClk(Flags(e->buttons(), e->modifiers()), p.x(), p.y());
  else CanvasMousePress(e);
}

void CDrawView::OnMouseWheel(Qt::KeyboardModifiers mods, QPoint global, int delta) {
  const QPoint p = canvas_->mapFromGlobal(global);
  mouse_.OnWheel(Flags(Qt::NoButton, mods), delta, p.x(), p.y());
}

void CDrawView::OnKeyPlanWheel(Qt::KeyboardModifiers mods, int delta) {
  // The cursor is not over the canvas here, so no position is passed on.
  mouse_.OnWheelOutside(Flags(Qt::NoButton, mods), delta);
}

// ---- scroll bars ----

void CDrawView::SetScrollBarsVisible(bool on) {
  // The setting is written to the config as well, so that a later ApplyConfig keeps it.
  config_.scrollBars = on;
  nav_.scrollBarSetting = on;
  nav_.SetupScrollBars();
}

void CDrawView::ScrollBarsChanged() {
  // With tracking on, setSliderPosition reports a slider move through actionTriggered. The flag
  // makes OnBarAction ignore such reports, so setting the bars from the navigator does not scroll
  // the view again.
  syncingBars_ = true;
  hBar_->setVisible(nav_.hBar.visible);
  vBar_->setVisible(nav_.vBar.visible);
  // The ranges come before the positions because Qt limits a position to the range in force: 80
  // set against an old maximum of 50 would end at 50.
  hBar_->setRange(0, std::max(nav_.hBar.range, 0));
  vBar_->setRange(0, std::max(nav_.vBar.range, 0));
  hBar_->setPageStep(std::max(nav_.hBar.page, 1));
  vBar_->setPageStep(std::max(nav_.vBar.page, 1));
  hBar_->setSliderPosition(nav_.hBar.pos);
  vBar_->setSliderPosition(nav_.vBar.pos);
  syncingBars_ = false;
}

void CDrawView::OnBarAction(int bar, int action) {
  if (syncingBars_) return;
  QScrollBar* sb = bar == 0 ? hBar_ : vBar_;
  int code = -1;
  // The vertical names serve both bars, since Windows gives the horizontal codes the same values:
  // SB_LINERIGHT equals SB_LINEDOWN.
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      code = SB_LINEDOWN;
      break;
    case QAbstractSlider::SliderSingleStepSub:
      code = SB_LINEUP;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      code = SB_PAGEDOWN;
      break;
    case QAbstractSlider::SliderPageStepSub:
      code = SB_PAGEUP;
      break;
    case QAbstractSlider::SliderToMinimum:
      code = SB_TOP;
      break;
    case QAbstractSlider::SliderToMaximum:
      code = SB_BOTTOM;
      break;
    case QAbstractSlider::SliderMove:
      code = SB_THUMBTRACK;
      break;
    default:
      break;
  }
  // An action without a scroll code, such as SliderNoAction, leaves the code at -1 and is dropped.
  if (code < 0) return;
  const int pos = sb->sliderPosition();
  // While tiles are shown only the vertical bar scrolls; an action of the horizontal one falls
  // through both tests.
  if (SplitModeShown() != 0 && bar == 1) nav_.ScrollTiles(code, pos);
  else if (SplitModeShown() == 0) nav_.ScrollByBar(bar, code, pos);
  // The bar shows the position the navigator took; a click on the arrows
  // or the trough ends its scroll at once.
  const ScrollBarState& st = bar == 0 ? nav_.hBar : nav_.vBar;
  sb->setSliderPosition(st.pos);
  if (code != SB_THUMBTRACK) {
    if (SplitModeShown() != 0 && bar == 1) nav_.ScrollTiles(SB_ENDSCROLL, 0);
    else if (SplitModeShown() == 0) nav_.ScrollByBar(bar, SB_ENDSCROLL, 0);
  }
}

// ---- keys ----

int VirtualKeyOf(int k) {
  // Translates a Qt key to a Windows virtual key code, with 0 for a key that has no translation
  // here. Backtab counts as Tab and both Enter keys give VK_RETURN.
  switch (k) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Menu:
      return VK_APPS;
    default:
      break;
  }
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
    return k;  // the same codes as the virtual keys
  // VK_F1 is 0x70 and the function keys follow without gaps in both sets, so F5 gives 0x70 + 4 =
  // 0x74.
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 0x70 + (k - Qt::Key_F1);
  return 0;
}

void CDrawView::DispatchViewKey(const KeyAction& a) {
  switch (a.target) {
    case KeyTarget::MainWindow:
      // Command 0 means that the key was taken but has nothing to run. CanvasKeyPress starts its
      // cmd at 0, so a Ctrl letter can arrive here that way.
      if (a.command == 0) break;
      // Without a main window the command is tried in the view's own table.
      if (postToMainWindow) postToMainWindow(a.command);
      else commands_.Dispatch(static_cast<unsigned>(a.command));
      break;
    case KeyTarget::View:
      commands_.Dispatch(static_cast<unsigned>(a.command));
      break;
    default:
      break;
  }
}

void CDrawView::CanvasKeyPress(QKeyEvent* e) {
  // A key is translated, offered to the Ctrl letter tracker and then given to DispatchKey together
  // with the running command and step. The first stage that takes it ends the handling. A key
  // without a virtual code is ignored, so that Qt offers it to the parent widget.
  const bool ctrlOrAlt = (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0;
  const int vk = VirtualKeyOf(e->key());
  if (vk == 0) {
    TextImeOnViewKeyDown(ctrlOrAlt, false);
    e->ignore();
    return;
  }
  int cmd = 0;
  // The tracker comes before the dispatcher and may keep the key for itself. A first press is
  // passed as 0 and an automatic repeat as 1.
  if (ctrlLetter_.KeyDown(vk, e->isAutoRepeat() ? 1u : 0u, &cmd)) {
    TextImeOnViewKeyDown(ctrlOrAlt, true);
    DispatchViewKey({KeyTarget::MainWindow, cmd});
    return;
  }
  KeyContext k;
  k.ctrl = e->modifiers() & Qt::ControlModifier;
  // Qt reports Shift+Tab as Key_Backtab, which VirtualKeyOf turns into a plain Tab. Setting shift
  // for that key keeps the two apart.
  k.shift = (e->modifiers() & Qt::ShiftModifier) || e->key() == Qt::Key_Backtab;
  k.splitMode = SplitModeShown();
  k.command = session_->engine.nCommand;
  k.step = session_->engine.State().step;
  k.lastCommand = session_->engine.nLastCommand;
  k.spaceKey = config_.mouse.spaceKey;
  k.swapPageKeys = config_.mouse.swapPageKeys;
  const KeyAction a = DispatchKey(vk, k);
  // A key the dispatcher takes clears the input-method note.
  TextImeOnViewKeyDown(ctrlOrAlt, a.target != KeyTarget::None);
  if (a.target == KeyTarget::DigitKey) {
    // Without a callback, or when it refuses the digit, the event is left for the parent widget.
    if (!digitKey || !digitKey(vk)) e->ignore();
    return;
  }
  if (a.target == KeyTarget::NudgeFigures) {
    // Ctrl+arrow moves the relative move's selection.
    if (session_->moveCommands && session_->moveCommands->NudgeRelativeMove(a.command)) return;
    e->ignore();
    return;
  }
  if (a.target == KeyTarget::CommandMenu) {
    // ShowCommandMenu makes the same test but returns nothing, so it is made here too in order to
    // pass the key on instead of swallowing it.
    if (!contextMenus.show) {
      e->ignore();
      return;
    }
    ShowCommandMenu();
    return;
  }
  DispatchViewKey(a);
}

void CDrawView::CanvasKeyRelease(QKeyEvent* e) {
  // A held key sends releases and presses in turn while it repeats. Just the real release may
  // reset the input-method note and the letter tracker.
  if (!e->isAutoRepeat()) TextImeOnViewKeyUp();
  if (!e->isAutoRepeat()) ctrlLetter_.KeyUp();
  e->ignore();
}

// ---- touch gestures ----

bool CDrawView::CanvasGesture(QEvent* e) {
  // Returns true when the gesture was used. A native zoom arrives in small steps that are applied
  // at once, while pinch and pan show a preview of the backing image and change the window when
  // the fingers lift.
  if (e->type() == QEvent::NativeGesture) {
    auto* g = static_cast<QNativeGestureEvent*>(e);
    if (g->gestureType() != Qt::ZoomNativeGesture || SplitModeShown() != 0) return false;
    const QPoint p = g->position().toPoint();
    // The value is the change in scale: 0.05 gives a factor of 1.05 and -0.05 gives 0.95.
    const double f = 1.0 + g->value();
    // Written as a negated test so that NaN is turned away along with zero and negative factors.
    // These, and changes below 0.001, count as handled without a zoom.
    if (!(f > 0) || std::fabs(f - 1.0) < 0.001) return true;
    ZoomGesture z;
    z.factor = f;
    z.clipWidth = dc_.mapping.w;
    z.clipHeight = dc_.mapping.h;
    // The window is refreshed and applied only when the zoom was accepted.
    if (tv::ZoomAtPoint(&session_->memory, &dc_, true, p.x(), p.y(), nav_.moveN, z)) {
      nav_.RefreshView();
      session_->memory.ApplyViewWindow(1, &dc_, nav_.widths);
    }
    return true;
  }
  auto* ge = static_cast<QGestureEvent*>(e);
  bool used = false;
  if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture));
      pinch && SplitModeShown() == 0) {
    used = true;
    if (pinch->state() == Qt::GestureStarted) {
      // The value -1 marks a pinch that has begun but has no accepted scale yet, so nothing is
      // stretched. The window size is kept from the start because totalScaleFactor is measured
      // from there and not from the last step.
      pinch_.factor = -1;
      pinch_.clipWidth = dc_.mapping.w;
      pinch_.clipHeight = dc_.mapping.h;
    }
    const double f = pinch->totalScaleFactor();
    const QPointF c = canvas_->mapFromGlobal(pinch->centerPoint());
    if (pinch->state() == Qt::GestureUpdated) {
      if (std::fabs(f - pinch_.factor) >= 0.001 || c != pinchCentre_) {
        // The size to test is the starting window over the factor: 200 by 100 with a factor of 2
        // is tested as 100 by 50. A step beyond the limits is dropped and the last allowed factor
        // stays on show.
        if (f > 0 &&
            session_->memory.IsViewSizeAllowed(pinch_.clipWidth / f, pinch_.clipHeight / f)) {
          pinch_.factor = f;
          pinchCentre_ = c;
          // The snapshot stretched about the centre.
          panActive_ = false;
          canvas_->update();
        }
      }
    } else if (pinch->state() == Qt::GestureFinished && pinch_.factor > 0) {
      // The real zoom is made once, from the last accepted factor and centre. The factor goes back
      // to -1 afterwards even when the zoom is refused, which ends the stretched preview.
      const QPoint p = pinchCentre_.toPoint();
      if (tv::ZoomAtPoint(&session_->memory, &dc_, true, p.x(), p.y(), nav_.moveN, pinch_)) {
        nav_.RefreshView();
        session_->memory.ApplyViewWindow(1, &dc_, nav_.widths);
      }
      pinch_.factor = -1;
    }
  }
  if (auto* pan = static_cast<QPanGesture*>(ge->gesture(Qt::PanGesture))) {
    used = true;
    QPointF off = pan->offset();
    // With panAnyDirection_ off the pan is held to the vertical: an offset of 30, -80 becomes 0,
    // -80.
    if (!panAnyDirection_) off.setX(0);
    if (pan->state() == Qt::GestureFinished || pan->state() == Qt::GestureCanceled) {
      // The preview is removed before the real move, or the picture would be shifted twice.
      PanPreview(false, 0, 0);
      if (pan->state() == Qt::GestureFinished) {
        // Tiles are not panned by an offset; its sign picks a command instead. An offset of -40
        // sends kCmdZoomUp, while 40 or exactly 0 sends kCmdZoomDown.
        if (SplitModeShown() != 0) nav_.OnCommand(off.y() < 0 ? kCmdZoomUp : kCmdZoomDown);
        else nav_.PanByDevice(static_cast<int>(off.x()), static_cast<int>(off.y()), false);
      }
    } else if (SplitModeShown() == 0) {
      PanPreview(true, static_cast<int>(off.x()), static_cast<int>(off.y()));
    }
  }
  if (auto* hold = ge->gesture(Qt::TapAndHoldGesture);
      hold && hold->state() == Qt::GestureStarted && SplitModeShown() == 0) {
    used = true;
    // The switch is made at the start of a hold, so once for each hold, and lasts until the next
    // one.
    panAnyDirection_ = !panAnyDirection_;
  }
  if (used) ge->accept();
  return used;
}

}  // namespace tv
