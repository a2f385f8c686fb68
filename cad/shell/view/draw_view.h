#pragma once
// The drawing view of Tevara7: the document painted from a persistent
// backing image (everything is drawn into the image, the paint event blits
// it once), the mouse, wheel, keys and touch gestures handed to the
// toolkit-free input logic of the engine (mouse_input.h, view_nav.h), the
// scroll bars, and the view's own commands.
//
// The view builds the drawing's session (cad/session/draw_session.h): the
// document, its command engine with the snap engine, the selection and the
// entity drawer, and the view memory (window, history, stored views), over
// the program's settings; the view is its host and gives it its device.
#include <QImage>
#include <QScrollBar>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "cad/annotation/text_preview_display.h"
#include "cad/engine/mouse_input.h"
#include "cad/engine/view_nav.h"
#include "cad/output/qt/image_device.h"
#include "cad/res/command_router.h"
#include "cad/session/draw_session.h"
#include "cad/shell/frame/context_menu.h"
#include "cad/shell/view/pane_views.h"
#include "cad/shell/view/split_view.h"

namespace tv {

class CDrawView;
struct AppCustom;
class PictureItemsView;
class CKeyView;

// What the engine asks of the program, answered by the view and the frame.
class ViewEngineHost : public EngineHost {
 public:
  CDrawView* view = nullptr;
  std::function<void(const std::string&)> messagePane;  // CP932
  std::function<void(int)> statusWarn;
  std::function<void(int)> sendCommand;
  std::function<void(int)> postCommand;
  // The application's custom lists and macro (a command's end becomes a
  // step while a macro is recorded); null: none.
  AppCustom* custom = nullptr;
  // The frame's option bar.
  std::function<void(int, std::intptr_t, std::intptr_t, const std::string*)> buildOptionBar;
  std::function<void(int)> readOptionBar;
  // The program's message box (text CP932, the flags and results of
  // EngineHost::MessageBox); unset: IDOK.
  std::function<int(const std::string&, unsigned)> messageBox;

  void BuildOptionBar(int strip, std::intptr_t lo, std::intptr_t hi,
                      const std::string* text) override;
  void ReadOptionBar(int command) override;
  void SetMessagePaneText(const std::string& t) override;
  void StatusWarn(int id) override;
  void SetCursor(int id) override;
  bool BeginViewDraw() override;
  void EndViewDraw() override;
  void RefreshView() override;
  void FlushView() override;
  void ReleaseCapture() override;
  bool IsSplitDisplayOn() const override;
  void LeaveSplitDisplay() override;
  void SendCommand(int id) override;
  void PostCommand(int id) override;
  bool IsKeyDown(int key) const override;
  int MessageBox(const std::string& text, unsigned flags) override {
    return messageBox ? messageBox(text, flags) : 1;
  }
  // The clock (days, local time) and the automatic save of the command
  // start; unset: 0 and no save.
  std::function<double()> now;
  std::function<bool()> autoSave;
  // A command returned to idle with the idle bar: the command tree
  // selects its remembered open group.
  std::function<void()> resetTreeHighlight;
  void ResetCommandTreeHighlight() override {
    if (resetTreeHighlight) resetTreeHighlight();
  }
  double Now() const override { return now ? now() : 0.0; }
  bool AutoSave() override { return autoSave && autoSave(); }
  // The program's macro: its state, and a recorded command's end.
  int MacroRecordingState() const override;
  void RecordMacroEnd() override;
};

// The view's settings (profile "Displays"); the display colours, the pen
// colours and the paper are the session's part (SessionConfig).
struct DrawViewConfig : SessionConfig {
  MouseSettings mouse;
  int moveN = 2;  // Move_Pitch
  bool scrollBars = true;  // Scroll_Bar
  int aperture = 5;  // Hit_Dot
  // Whether line widths are drawn (View_Wide: 0 never, 1 when zoomed in,
  // 2 from 100 %, 3 always).
  int lineWidthDisplay = 3;
  // The program's settings shared by its sessions (the application's);
  // null: the view keeps its own.
  ProgramSettings* program = nullptr;
};

// A device over the backing image that starts painting when first drawn
// into and stops at Flush, so the image can be blitted in between.
class BackingDevice final : public Device {
 public:
  explicit BackingDevice(QImage* image) : image_(image) {}
  void Flush() { dev_.reset(); }
  DevCaps Caps() const override;
  DevRect ClipBox() const override;
  void SetPen(const DevPen& pen) override {
    pen_ = pen;
    Dev().SetPen(pen);
  }
  void SetBrush(const DevBrush& brush) override {
    brush_ = brush;
    Dev().SetBrush(brush);
  }
  void SetRasterOp(RasterOp op) override {
    rop_ = op;
    Dev().SetRasterOp(op);
  }
  void SetTextColor(FigColor c) override {
    text_ = c;
    Dev().SetTextColor(c);
  }
  void SetBackground(bool t, FigColor c) override {
    bkT_ = t;
    bk_ = c;
    Dev().SetBackground(t, c);
  }
  FigColor BackgroundColor() const override { return bk_; }
  void Line(DevPoint a, DevPoint b) override { Dev().Line(a, b); }
  void Polyline(const DevPoint* p, int n) override { Dev().Polyline(p, n); }
  void Polygon(const DevPoint* p, int n) override { Dev().Polygon(p, n); }
  bool Ellipse(const DevRect& b) override { return Dev().Ellipse(b); }
  bool Arc(const DevRect& b, DevPoint s, DevPoint e) override { return Dev().Arc(b, s, e); }
  void Rectangle(const DevRect& b) override { Dev().Rectangle(b); }
  void SetPixel(DevPoint p, FigColor c) override { Dev().SetPixel(p, c); }
  void Text(const DevText& t) override { Dev().Text(t); }
  void GlyphRun(const DevGlyphRun& r) override { Dev().GlyphRun(r); }
  void Image(const DevRect& d, const std::uint32_t* px, int w, int h, int stride) override {
    Dev().Image(d, px, w, h, stride);
  }
  bool KeepsThinLines() const override { return dev_ && dev_->KeepsThinLines(); }
  void TakeThinLines(const DevThinLine* lines, std::size_t count) override {
    Dev().TakeThinLines(lines, count);
  }
  void TakeThinLineVector(std::vector<DevThinLine>&& lines) override {
    Dev().TakeThinLineVector(std::move(lines));
  }
  std::vector<DevThinLine> SpareThinLineVector() override {
    return dev_ ? dev_->SpareThinLineVector() : std::vector<DevThinLine>{};
  }
  ImageDevice& Dev();

 private:
  QImage* image_;
  std::unique_ptr<ImageDevice> dev_;
  DevPen pen_;
  DevBrush brush_;
  RasterOp rop_ = RasterOp::Copy;
  FigColor text_ = 0, bk_ = 0xFFFFFF;
  bool bkT_ = true;
};

class CDrawView : public DrawingViewPane, private MouseViewPort, private ViewNavHost {
  Q_OBJECT
 public:
  explicit CDrawView(const DrawViewConfig& config, QWidget* parent = nullptr);
  ~CDrawView() override;

  DrawSession& Session() { return *session_; }
  ViewEngineHost& Host() { return host_; }
  CDrawDoc& Doc() { return session_->doc; }
  ViewNavigator& Nav() { return nav_; }
  MouseInput& Mouse() { return mouse_; }
  DrawContext* Context() { return &dc_; }
  // The entry dialogs' frame of the typed text at the last cursor position
  // (null: taken off).
  void ShowTextPreview(const TextPreviewFrame* frame);
  // Switches the drawing of line widths (a View_Wide mode) and refills the
  // width table from the drawing's widths; the caller redraws.
  void SetLineWidthDisplay(int mode);
  DrawViewConfig& Config() { return config_; }
  QWidget* Canvas() const { return canvas_; }
  const QImage& BackingImage() const { return backing_; }
  QScrollBar* HorizontalBar() const { return hBar_; }
  QScrollBar* VerticalBar() const { return vBar_; }
  // The view's command map (the router's view target).
  CommandMap& Commands() { return commands_; }
  void SetKeyPlan(CKeyView* keyPlan) { keyPlan_ = keyPlan; }
  // The context menus of a right-button release (context_menu.h builds
  // them).  show: the menu at a global point, the command chosen or 0;
  // while unset a release ends the selection.  customItems: the plain or
  // Shift table of the user's items.  swapSnapMenus: the setting that
  // exchanges the Ctrl and Ctrl+Shift menus.
  struct ContextMenuHooks {
    std::function<unsigned(const MenuModel& menu, const QPoint& global)> show;
    std::function<std::span<const CustomMenuEntry>(bool shift)> customItems;
    std::function<bool()> swapSnapMenus;
  };
  ContextMenuHooks contextMenus;
  // The menu of an empty spot for the running command with the custom
  // items (the Shift table with shift).
  MenuModel BuildCommandMenu(bool shift);
  // The menu key: the command menu and help at the view's upper-left
  // corner + (4, 4).
  void ShowCommandMenu();
  CKeyView* KeyPlan() const { return keyPlan_; }
  // The pictures placed on the drawing: selection, tracker and commands.
  PictureItemsView& Pictures() { return *pictures_; }

  // After a new or opened document: the paper, the screen context, the
  // grid, the history and the scroll bars (OnInitialUpdate).
  void OnInitialUpdate();
  // Fits the screen context to the view window and repaints (RefreshView).
  void RefreshView() { nav_.RefreshView(); }
  // "表示倍率(&S)..." (33375): dialog 603 over the current magnification;
  // OK zooms about the centre to the percentage typed.
  void OnDisplayScale();
  // Draws the document into the backing image now (the paint event does
  // it when the picture is stale); returns the milliseconds taken.
  double RedrawBacking();
  bool IsBackingStale() const { return stale_; }

  // Where the main window's commands go (posted); unset: the view's own
  // map handles what it can.
  std::function<void(int)> postToMainWindow;
  // The frame's digit-key assignments; true when one took the key.
  std::function<bool(int vk)> digitKey;
  // The split display: the mode shown (0: the drawing), and showing it or
  // the drawing again (the label font made or dropped, the vertical scroll
  // bar set up for the tiles' pages, a repaint).
  int SplitModeShown() const { return session_->split.RawMode(); }
  void SetSplitDisplay(int mode);
  // The page the scroll bar's thumb would reach, at the right edge.
  void ShowSplitPageHint(const char* text);

  // DrawingViewPane
  void OnMouseWheel(Qt::KeyboardModifiers mods, QPoint global, int delta) override;
  void OnKeyPlanWheel(Qt::KeyboardModifiers mods, int delta) override;
  void SetScrollBarsVisible(bool on) override;
  bool ScrollBarsVisible() const override { return nav_.scrollBarSetting; }

  // Event handlers of the canvas (public for the canvas widget).
  void CanvasPaint(QPaintEvent* e);
  void CanvasResize();
  void CanvasMousePress(QMouseEvent* e);
  void CanvasMouseRelease(QMouseEvent* e);
  void CanvasMouseMove(QMouseEvent* e);
  void CanvasDoubleClick(QMouseEvent* e);
  void CanvasKeyPress(QKeyEvent* e);
  void CanvasKeyRelease(QKeyEvent* e);
  bool CanvasGesture(QEvent* e);
  void CanvasCaptureLost();

  // The engine host's view services.
  bool BeginEngineDraw();
  void EndEngineDraw();
  void FlushEngineDraw();
  // The rubber band and cursor mark drawn again where the pointer last
  // was, for what the command and its options now ask (nothing once no
  // command runs).
  void RefreshDragPreview();
  void SetEngineCursor(int id);
  void ReleaseEngineCapture();

 private:
  // MouseViewPort
  void SetCapture() override;
  void ReleaseCapture() override;
  bool HasCapture() const override;
  void SetCursor(int id) override;
  void EraseDragDisplay() override;
  void RedrawDragDisplay(int x, int y) override;
  void ViewRubberRect(bool show, int x0, int y0, int x1, int y1) override;
  void PanPreview(bool active, int dx, int dy) override;
  void ShowHint(int id) override;
  bool ContextMenu(int x, int y, unsigned flags) override;
  void SplitCellClicked(int cell) override;
  int Width() const override;
  int Height() const override;
  // ViewNavHost
  void InvalidateView() override;
  void InvalidateKeyPlan() override;
  int SplitMode() const override { return SplitModeShown(); }
  void LeaveSplitDisplay() override { SetSplitDisplay(0); }
  int PartialDrawingCount() const override;
  void ShowTilePageText(const char* text) override { ShowSplitPageHint(text); }
  bool FigureExtents(tagBLINE* out) override { return session_->FigureExtents(out); }
  void ScrollBarsChanged() override;

  void RegisterCommands();
  void DispatchViewKey(const KeyAction& a);
  void OnBarAction(int bar, int action);
  unsigned Flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) const;
  void ApplyConfig();

  DrawViewConfig config_;
  ViewEngineHost host_;
  std::unique_ptr<ProgramSettings> ownSettings_;
  QImage backing_;
  BackingDevice backingDevice_{&backing_};
  TextPreviewDisplay textPreview_;
  std::unique_ptr<DrawSession> session_;
  std::unique_ptr<SplitViewDisplay> split_;
  DrawContext dc_;
  ViewNavigator nav_;
  MouseInput mouse_;
  CtrlLetterState ctrlLetter_;
  CommandMap commands_;
  std::unique_ptr<PictureItemsView> pictures_;
  friend class PictureItemsView;
  QWidget* canvas_ = nullptr;
  QScrollBar* hBar_ = nullptr;
  QScrollBar* vBar_ = nullptr;
  CKeyView* keyPlan_ = nullptr;
  std::uint64_t keyPlanStamp_ = 0;  // the drawing's change counter the key plan shows
  bool stale_ = true;
  bool captured_ = false;
  bool altAtRelease_ = false;  // Alt held at the last right-button release
  int engineDrawDepth_ = 0;
  // Overlays: the view operation's rectangle and the pan preview.
  bool rectShown_ = false;
  QRect rect_;
  bool panActive_ = false;
  QPoint pan_;
  // Gestures: pinch factor and centre, pan any direction.
  ZoomGesture pinch_;
  QPointF pinchCentre_;
  bool panAnyDirection_ = false;
  bool syncingBars_ = false;
};

// The Qt key of an event as the view's virtual-key code (0 for none).
int VirtualKeyOf(int qtKey);

}  // namespace tv
