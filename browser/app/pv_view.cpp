/*
 * Shows one document in a pane and turns mouse, wheel, keys and gestures into navigation,
 * selection or commands. SetDocument loads the content and settles whether the pane can zoom;
 * drawings are rendered into the buffer back_, other content is painted directly. The visible
 * window is doc_->extent: navigation changes it and then calls Refit, which maps it in pc_ and
 * marks the buffer stale, so that the next paint renders it again. Steps that should be undoable
 * also call PushHistory after the change. Selection and frame commands leave through the callbacks
 * in env_, and printing borrows pc_ and restores it afterwards.
 */
#include "browser/app/pv_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDrag>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGestureEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPinchGesture>
#include <QSwipeGesture>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "browser/preview/pv_load.h"
#include "cad/output/qt/image_device.h"
#include "common/geometry/geo_measure.h"
#include "platform/cp932.h"

namespace lm {

namespace {

// Pixels a drag may stray on either side of its start before it counts as movement.
constexpr int kDeadZone = 20;
// Command numbers passed to env_.frameCommand; open and delete use the same numbers as their
// entries in the file menu.
constexpr int kPrevPage = 32774, kNextPage = 32775, kOpenWithApp = 32778, kDelete = 32779,
              kRefresh = 32792;

// Red sits in the low byte: 0x0000FF becomes QColor(255, 0, 0).
QColor ToQColor(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The mask drops the top byte that the inversion sets, so black 0x000000 gives 0xFFFFFF.
ColorRef Complement(ColorRef c) { return (~c) & 0xFFFFFFu; }

struct MenuItem {
  const char* text;  // nullptr: separator
  int id;
};

// Every entry calls the same callback with its own number. The callback is captured by copy and
// the connection is tied to the menu, so neither the argument nor the local id has to live on.
void AddItems(QMenu& m, std::initializer_list<MenuItem> items, const std::function<void(int)>& run) {
  for (const MenuItem& it : items) {
    if (!it.text) {
      m.addSeparator();
      continue;
    }
    const int id = it.id;
    QAction* a = m.addAction(QString::fromUtf8(it.text));
    a->setData(id);
    QObject::connect(a, &QAction::triggered, &m, [run, id] {
      if (run) run(id);
    });
  }
}

const std::initializer_list<MenuItem> kLayouts = {
    {"1分割表示(&1)", 32780}, {"4分割表示(&4)", 32781}, {"9分割表示(&9)", 32782},
    {"16分割表示(&6)", 32783}, {"25分割表示(&5)", 32784}, {"任意分割表示(&6)", 32785}};
const std::initializer_list<MenuItem> kListItems = {
    {"一覧(&L)", 32786}, {"詳細(&D)", 32787}, {"概要(&S)", 32807}, {"日時(&T)", 32873}};

}  // namespace

PvView::PvView(PvViewEnv env, QWidget* parent) : QWidget(parent), env_(std::move(env)) {
  InitBuiltinContext(pc_);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(false);
  // Qt no longer clears the widget before painting, so paintEvent has to cover the whole area
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(40, 40);
}

PvView::~PvView() { pc_.Free(); }

// The selection is kept outside and asked for each time; after changing it, update() is needed to
// show the frame.
bool PvView::Selected() const { return fileIndex_ >= 0 && env_.isSelected && env_.isSelected(fileIndex_); }

// True for any document that is not a drawing, even if nothing could be loaded for it. That keeps
// zoom and drag gestures off such panes.
bool PvView::HasPictureContent() const {
  return content_.HasPicture() || content_.hasIcon || !content_.text.isEmpty() ||
         (doc_ && doc_->content != PvContent::Drawing);
}

void PvView::SetDocument(std::shared_ptr<PvDoc> doc, int fileIndex, const PvContentEnv& content) {
  doc_ = std::move(doc);
  fileIndex_ = fileIndex;
  content_ = {};
  scaledPicture_ = {};
  // Loading writes extent, info1 and info2 into the document, so it must come before the caption,
  // the history and the fit below.
  if (doc_ && doc_->content != PvContent::Drawing) content_ = LoadPaneContent(*doc_, content);
  // Zooming and panning need a single pane with a drawing; most navigation code tests this flag
  // first.
  zoomable_ = env_.panes == 1 && doc_ && !HasPictureContent();
  if (doc_) {
    // Zooming out is limited to five times the home window: a home width of 400 allows 2000.
    maxWidth_ = 5 * (doc_->home.p2.x - doc_->home.p1.x);
    maxHeight_ = 5 * (doc_->home.p2.y - doc_->home.p1.y);
  }
  // A gesture grabbed for an earlier document is not released here; the handlers test zoomable_
  // again before they act.
  if (zoomable_) grabGesture(Qt::PinchGesture);
  else if (env_.panes > 1) grabGesture(Qt::SwipeGesture);
  Layout();
  BuildCaption();
  historyCount_ = historyIndex_ = 0;
  // Starts the history anew with the opening window as its one entry.
  PushHistory(false);
  Refit();
}

// Leaves a caption strip above the drawing area. With a font height of 16 the area begins at y =
// 22, or at 24 with a small icon. Sizes are held at 0 or more for very small panes.
void PvView::Layout() {
  const int fontHeight = fontMetrics().height();
  const ColorRef back = doc_ ? doc_->back & 0xFFFFFFu : 0;
  const int left = back == 0 ? 1 : 2;
  const int top = fontHeight + 6 + (smallIcon_.isNull() ? 0 : 2);
  const int right = width() - 2, bottom = height() - 1;
  rcDraw_ = QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void PvView::SetSmallIcon(const QIcon& icon) {
  smallIcon_ = icon;
  // The icon changes the top of the drawing area, so the window must be fitted again.
  Layout();
  if (doc_) Refit();
  update();
}

// Joins title and info in the order viewAttr asks for, then the shortfall note, then size and
// version after a colon, as in "name info : 640x480". The last part appears while the pane count
// is not above env_.memo.
void PvView::BuildCaption() {
  if (!doc_) {
    caption_.clear();
    return;
  }
  const QString name = PvText(doc_->title) + PvText(doc_->versionSuffix);
  const QString info = PvText(doc_->info);
  if (info.isEmpty()) caption_ = name;
  else if (env_.viewAttr) caption_ = name + QLatin1Char(' ') + info;
  else caption_ = info + QLatin1Char(' ') + name;
  if (doc_->shortfall != PvShortfall::None)
    caption_ += QLatin1Char(' ') + QString::fromUtf8(PvShortfallText(doc_->shortfall));
  if (env_.panes <= env_.memo && (!doc_->info1.empty() || !doc_->info2.empty())) {
    QStringList more;
    if (!doc_->info1.empty()) more << PvText(doc_->info1);
    if (!doc_->info2.empty()) more << PvText(doc_->info2);
    caption_ += QStringLiteral(" : ") + more.join(QLatin1Char(' '));
  }
}

// The device rectangle starts at 0, 0 because the drawing goes into its own buffer, which
// paintEvent places at the corner of rcDraw_. Rendering is left to the next paint, so several
// calls in a row cost one drawing.
void PvView::Refit() {
  if (!doc_) return;
  pc_.SetWorldWindow(doc_->extent);
  pc_.SetDeviceRect(0, 0, rcDraw_.width(), rcDraw_.height());
  pc_.FitWindowWithMargin();
  backValid_ = false;
  update();
}

void PvView::RenderBack() {
  // Set before the early return, so an area without size is not tried again at each paint.
  backValid_ = true;
  if (rcDraw_.width() <= 0 || rcDraw_.height() <= 0 || !doc_) {
    back_ = QImage();
    return;
  }
  // The buffer is reused while the size stays the same; the fill below removes the former drawing.
  if (back_.size() != rcDraw_.size()) back_ = QImage(rcDraw_.size(), QImage::Format_RGB32);
  tv::ImageDevice dev(&back_);
  dev.Fill(doc_->back & 0xFFFFFFu);
  pc_.SetWorldWindow(doc_->extent);
  pc_.SetDeviceRect(0, 0, back_.width(), back_.height());
  pc_.FitWindowWithMargin();
  // The device is a local object, so it must be popped from pc_ before this function ends, and
  // before dev.End().
  pc_.PushDC(&dev);
  pc_.SetCopyMode();
  PvDrawOptions o = env_.draw;
  DrawFigures(*doc_, pc_, o);
  DrawTexts(*doc_, pc_, false, o);
  const std::string ext = PvExtensionLower(doc_->path);
  // For these extensions a dot is added after figures and texts, so that nothing covers it.
  if (ext == "pt" || ext == "jwk" || ext == "jws") {
    pc_.SelectEntityPen(0x0000FF, 0);
    pc_.DrawPointDot(0, 0);
  }
  pc_.PopDC();
  dev.End();
}

// ---- painting ------------------------------------------------------------------

void PvView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Layout();
  // The scaled copy was made for the old area and must be built again.
  scaledPicture_ = {};
  Refit();
}

// Picture, icon, text and drawing are tried in this order and one of them is painted. The
// selection frame and the caption come last, so they lie on top of the content.
void PvView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const ColorRef backRef = (doc_ ? doc_->back : env_.back) & 0xFFFFFFu;
  const QColor back = ToQColor(backRef);
  p.fillRect(rect(), back);
  if (doc_) {
    if (content_.HasPicture()) {
      DrawPicture(p);
    } else if (content_.hasIcon) {
      const QPixmap pm = content_.icon.pixmap(32, 32);
      p.drawPixmap(rcDraw_.right() / 2 - 16, (rcDraw_.top() + rcDraw_.bottom()) / 2 - 16, pm);
    } else if (!content_.text.isEmpty()) {
      QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
      f.setPixelSize(fontMetrics().height());
      p.setFont(f);
      p.setPen(ToQColor(Complement(backRef)));
      p.drawText(rcDraw_.adjusted(3, 3, -3, -3), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                 content_.text);
    } else {
      // The costly rendering happens here, once for each Refit, and not at every repaint.
      if (!backValid_) RenderBack();
      // During a pan the snapshot is moved instead of drawing anew. Clipping keeps it off the
      // caption strip.
      if (!panSnapshot_.isNull()) {
        p.setClipRect(rcDraw_);
        p.drawImage(rcDraw_.topLeft() - panOffset_, panSnapshot_);
        p.setClipping(false);
      } else if (!back_.isNull()) {
        p.drawImage(rcDraw_.topLeft(), back_);
      }
      // The dotted rectangle appears only while the drag would zoom into a window.
      if (drag_ && gesture_ == 1) {
        p.setPen(QPen(ToQColor(Complement(backRef)), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(dragStart_, dragLast_).normalized());
      }
    }
  }
  if (Selected()) {
    const QColor blue(0, 0, 255);
    const QRect r = rcDraw_;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 2), blue);
    // bottom() is the last row inside the rectangle, so a bar of 2 pixels starts one row above it.
    p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), blue);
    p.fillRect(QRect(r.left(), r.top(), 2, r.height()), blue);
    p.fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), blue);
  }
  DrawCaption(p);
}

void PvView::DrawPicture(QPainter& p) {
  const QImage& img = content_.picture;
  const QRect target = rcDraw_.adjusted(2, 2, -2, -2);
  int w = img.width(), h = img.height();
  // Pictures are reduced but never enlarged: 800x600 in a target of 400x400 gives k = 0.5 and
  // 400x300.
  if (w > target.width() || h > target.height()) {
    const double k = std::min(static_cast<double>(target.width()) / w, static_cast<double>(target.height()) / h);
    w = static_cast<int>(w * k);
    h = static_cast<int>(h * k);
  }
  // A very flat picture can round to 0 rows, and then nothing is drawn.
  if (w <= 0 || h <= 0) return;
  // The scaled copy is reused as long as its size fits. The test does not see a change of picture,
  // so SetDocument has to empty the copy.
  if (scaledPicture_.size() != QSize(w, h))
    scaledPicture_ = img.size() == QSize(w, h) ? img : img.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // right() and bottom() are the last pixels inside, hence the + 1 when centring.
  p.drawImage((target.left() + target.right() + 1 - w) / 2, (target.top() + target.bottom() + 1 - h) / 2, scaledPicture_);
}

void PvView::DrawCaption(QPainter& p) {
  const ColorRef backRef = (doc_ ? doc_->back : env_.back) & 0xFFFFFFu;
  p.setPen(ToQColor(backRef));
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  QRect strip(0, 0, width() - (backRef == 0 ? 1 : 0), std::max(0, rcDraw_.top() - 2));
  const QColor c = focus_ ? env_.captionActive : env_.captionInactive;
  // The upper three quarters get the gradient and the rest the plain colour: 20 rows split into 15
  // and 5.
  const int upper = strip.height() - strip.height() / 4;
  QLinearGradient g(0, 0, 0, upper);
  g.setColorAt(0, c.lighter(125));
  g.setColorAt(1, c);
  p.fillRect(QRect(strip.left(), strip.top(), strip.width(), upper), g);
  p.fillRect(QRect(strip.left(), upper, strip.width(), strip.height() - upper), c);
  p.setPen(palette().color(QPalette::Mid));
  p.drawRect(strip.adjusted(0, 0, -1, -1));
  QRect textRect = strip.adjusted(3, 0, -2, 0);
  if (!smallIcon_.isNull()) {
    const int d = std::max(0, (strip.height() - 16) / 2);
    p.drawPixmap(d, d, smallIcon_.pixmap(16, 16));
    textRect.setLeft(textRect.left() + 16);
  }
  p.setPen(focus_ ? env_.captionTextActive : env_.captionTextInactive);
  p.setFont(font());
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             fontMetrics().elidedText(caption_, Qt::ElideRight, textRect.width()));
}

// ---- navigation --------------------------------------------------------------------

void PvView::PushHistory(bool keep) {
  if (!doc_) return;
  if (!keep) historyCount_ = historyIndex_ = 0;
  if (keep && historyCount_ > 0) {
    // A new step after going back drops the later ones: at index 1 of 5 the count becomes 2 and
    // the step lands in slot 2.
    historyCount_ = historyIndex_ + 1;
    // The list holds five entries. When full, slots 1 to 4 move down to 0 to 3, the oldest is lost
    // and the new one takes slot 4.
    if (historyCount_ > 4) {
      std::copy(history_ + 1, history_ + historyCount_, history_);
      historyCount_ = 4;
    }
  }
  history_[historyCount_] = doc_->extent;
  historyIndex_ = historyCount_;
  ++historyCount_;
}

bool PvView::IsScaleInRange(double width, double height) const {
  return width >= 1 && width <= maxWidth_ && height >= 1 && height <= maxHeight_;
}

// Shrinks or widens the window evenly about its centre and returns whether the result may be used.
// The window is changed even when the answer is false, so the caller must then discard it.
bool PvView::ZoomStep(tagBLINE* window, bool zoomIn) const {
  // A positive factor means a pinch is being applied; event() has already checked the range. For a
  // factor of 2, a is 0.5 and each side moves in by a quarter of the window part.
  if (pinchFactor_ > 0) {
    const double a = 1 - 1 / pinchFactor_;
    const double dx = pc_.GetWindowWidthPart(1) * a / 2, dy = pc_.GetWindowHeightPart(1) * a / 2;
    window->p1.x += dx;
    window->p2.x -= dx;
    window->p1.y += dy;
    window->p2.y -= dy;
    return true;
  }
  const double dx = pc_.GetWindowWidthPart(6) * (zoomIn ? 1 : -1);
  const double dy = pc_.GetWindowHeightPart(6) * (zoomIn ? 1 : -1);
  window->p1.x += dx;
  window->p2.x -= dx;
  window->p1.y += dy;
  window->p2.y -= dy;
  return IsScaleInRange(window->p2.x - window->p1.x, window->p2.y - window->p1.y);
}

// Uses the mapping pc_ holds at the moment, so the same pixel gives another world point after a
// refit.
tagBPOINT PvView::WorldAt(QPoint client) const {
  const QPoint b = ToBuffer(client);
  return pc_.DeviceToWorld(b.x(), b.y());
}

// Zooms so that the world point under x, y stays under it. P is that point before the step and Q
// after it; shifting the window by P - Q puts it back. With P.x = 100 and Q.x = 90 the window
// moves by 10.
void PvView::ZoomAbout(int x, int y, bool zoomIn) {
  if (!doc_ || !zoomable_) return;
  tagBLINE window;
  pc_.GetClipRect(&window);
  const tagBPOINT P = WorldAt({x, y});
  if (!ZoomStep(&window, zoomIn)) return;
  // The mapping has to be set up for the new window before Q can be measured.
  pc_.SetWorldWindow(window);
  pc_.SetDeviceRect(0, 0, rcDraw_.width(), rcDraw_.height());
  pc_.FitWindowWithMargin();
  const tagBPOINT Q = WorldAt({x, y});
  window.p1.x += P.x - Q.x;
  window.p2.x += P.x - Q.x;
  window.p1.y += P.y - Q.y;
  window.p2.y += P.y - Q.y;
  doc_->extent = window;
  Refit();
  PushHistory(true);
}

// Returns false for unknown commands only; a known one counts as handled even when the pane cannot
// zoom.
bool PvView::OnCommand(int id) {
  switch (id) {
    case pvcmd::kSetFrame:
    case pvcmd::kKillFrame:
      update();
      return true;
    case pvcmd::kZoomUp: case pvcmd::kZoomDown: case pvcmd::kLeft: case pvcmd::kRight:
    case pvcmd::kUp: case pvcmd::kDown: case pvcmd::kViewAll:
      break;
    default:
      return false;
  }
  if (!zoomable_ || !doc_) return true;
  tagBLINE w = doc_->extent;
  const double W = pc_.GetWindowWidthPart(1), H = pc_.GetWindowHeightPart(1);
  switch (id) {
    case pvcmd::kZoomUp:
      // A sixth goes from each side, so a width of 600 becomes 400; zooming out turns 600 into
      // 800.
      w.p1.x += W / 6;
      w.p2.x -= W / 6;
      w.p1.y += H / 6;
      w.p2.y -= H / 6;
      // A window under one unit is refused, and the document keeps its old extent.
      if (w.p2.x - w.p1.x < 1 || w.p2.y - w.p1.y < 1) return true;
      break;
    case pvcmd::kZoomDown:
      // The limit is tested on the current extent, before it grows.
      if (doc_->extent.p2.x - doc_->extent.p1.x > maxWidth_ ||
          doc_->extent.p2.y - doc_->extent.p1.y > maxHeight_)
        return true;
      w.p1.x -= W / 6;
      w.p2.x += W / 6;
      w.p1.y -= H / 6;
      w.p2.y += H / 6;
      break;
    case pvcmd::kLeft:
      w.p1.x -= W / 3;
      w.p2.x -= W / 3;
      break;
    case pvcmd::kRight:
      w.p1.x += W / 3;
      w.p2.x += W / 3;
      break;
    case pvcmd::kUp:
      // World y runs upwards, so moving up adds to y, while pixel rows count down.
      w.p1.y += H / 3;
      w.p2.y += H / 3;
      break;
    case pvcmd::kDown:
      w.p1.y -= H / 3;
      w.p2.y -= H / 3;
      break;
    case pvcmd::kViewAll:
      w = doc_->home;
      break;
    default:
      break;
  }
  // PushHistory records doc_->extent, so the extent must be set before it is called.
  doc_->extent = w;
  Refit();
  PushHistory(true);
  return true;
}

bool PvView::HandleMouseWheel(Qt::KeyboardModifiers keys, int delta, QPoint globalPos) {
  if (delta == 0) return true;
  // Where zooming is off, the wheel turns pages: forward to the previous one, backward to the
  // next.
  if (!zoomable_) {
    if (env_.frameCommand) env_.frameCommand(delta > 0 ? kPrevPage : kNextPage);
    return true;
  }
  const QPoint at = mapFromGlobal(globalPos);
  if (keys & Qt::ControlModifier) OnCommand(delta > 0 ? pvcmd::kLeft : pvcmd::kRight);
  else if (keys & Qt::ShiftModifier) OnCommand(delta > 0 ? pvcmd::kUp : pvcmd::kDown);
  else ZoomAbout(at.x(), at.y(), (delta > 0) == (env_.wheel == 0));
  return true;
}

void PvView::wheelEvent(QWheelEvent* e) {
  HandleMouseWheel(e->modifiers(), e->angleDelta().y(), e->globalPosition().toPoint());
  e->accept();
}

// Sorts a drag by direction: 0 none, 1 right-down, 2 left-up, 3 left-down, 4 right-up, 6 up, 7
// down, 8 left, 9 right. Exactly 20 pixels still count as none. A drag from (100, 100) to (150,
// 160) gives 1. EndDragGesture and the cursor choice rely on these numbers.
int PvView::RecognizeDragGesture(int x0, int y0, int x1, int y1) const {
  if (x1 >= x0 - kDeadZone && x1 <= x0 + kDeadZone) {
    if (y1 > y0 + kDeadZone) return 7;
    if (y1 < y0 - kDeadZone) return 6;
    return 0;
  }
  const bool up = y1 < y0 - kDeadZone, down = y1 > y0 + kDeadZone;
  if (x1 < x0 - kDeadZone) {
    if (!up && !down) return 8;
    // The history gestures are offered only if there is a later or an earlier entry to go to.
    if (up) return historyCount_ - historyIndex_ >= 2 ? 2 : 0;
    return historyIndex_ > 0 ? 3 : 0;
  }
  if (!up && !down) return 9;
  if (up) return 4;
  return 1;
}

// Refuses to start in the caption, during another drag or once a pan has its snapshot. drag_ is 2
// with both buttons and 1 with the left alone; a pan that has not yet moved is given up.
void PvView::BeginDragGesture(QPoint at, bool both) {
  if (at.y() < rcDraw_.top() || drag_ || !panSnapshot_.isNull() || HasPictureContent() || !zoomable_)
    return;
  drag_ = both ? 2 : 1;
  panDrag_ = false;
  dragStart_ = dragLast_ = at;
  gesture_ = 0;
}

// Carries out the drag and returns false if it was a plain left click, so that the release handler
// goes on to select the file.
bool PvView::EndDragGesture(QPoint at) {
  if (!drag_ || !doc_) return false;
  // If the right button was let go first, its handler returned without clearing this. Left set,
  // the next left press would count as both buttons.
  rightDown_ = false;
  const int g = RecognizeDragGesture(dragStart_.x(), dragStart_.y(), at.x(), at.y());
  gesture_ = 0;
  bool handled = true;
  // A reference into the document: writing to it moves the window, yet WorldAt keeps the old
  // mapping until Refit runs.
  tagBLINE& ext = doc_->extent;
  auto shift = [&](double dx, double dy) {
    ext.p1.x += dx;
    ext.p2.x += dx;
    ext.p1.y += dy;
    ext.p2.y += dy;
  };
  switch (g) {
    case 0:
      // Both buttons without movement centre the window on the clicked point.
      if (drag_ == 2) {
        const tagBPOINT c = WorldAt(at);
        shift(c.x - (ext.p1.x + ext.p2.x) / 2, c.y - (ext.p1.y + ext.p2.y) / 2);
        Refit();
      } else {
        handled = false;
      }
      break;
    case 1: {
      const tagBPOINT a = WorldAt(dragStart_), b = WorldAt(at);
      // The drag runs right and down on screen while world y runs up, so the low corner takes x
      // from the start and y from the end: a = (10, 90) and b = (60, 40) give (10, 40) to (60,
      // 90).
      const tagBLINE w{{a.x, b.y}, {b.x, a.y}};
      if (w.p2.x - w.p1.x >= 1 && w.p2.y - w.p1.y >= 1) {
        ext = w;
        PushHistory(true);
      }
      Refit();
      break;
    }
    case 2:
    case 3:
      // Moves within the history without pushing, since a push would cut off the later entries.
      historyIndex_ += g == 2 ? 1 : -1;
      historyIndex_ = std::clamp(historyIndex_, 0, std::max(0, historyCount_ - 1));
      ext = history_[historyIndex_];
      Refit();
      break;
    case 4:
      ext = doc_->home;
      Refit();
      break;
    default: {
      const tagBPOINT a = WorldAt(dragStart_), b = WorldAt(at);
      // Moves the window against the drag, so the drawing follows the pointer.
      shift(a.x - b.x, a.y - b.y);
      Refit();
      break;
    }
  }
  drag_ = 0;
  panDrag_ = false;
  unsetCursor();
  update();
  return handled;
}

void PvView::EndPanDrag() {
  if (doc_) {
    const double dx = pc_.DeviceToWorldLength(panOffset_.x());
    // panOffset_ is the negated pointer movement in pixels; y is negated again because world y
    // runs up.
    const double dy = pc_.DeviceToWorldLength(-panOffset_.y());
    doc_->extent.p1.x += dx;
    doc_->extent.p2.x += dx;
    doc_->extent.p1.y += dy;
    doc_->extent.p2.y += dy;
  }
  // The snapshot must go before the next paint, which would otherwise show it instead of the new
  // rendering.
  panSnapshot_ = QImage();
  panOffset_ = {};
  unsetCursor();
  Refit();
}

void PvView::OnSwipeEnd(QPoint delta) {
  if (zoomable_ || !env_.frameCommand) return;
  if (delta.y() < 0) env_.frameCommand(kNextPage);
  else if (delta.y() >= 1) env_.frameCommand(kPrevPage);
}

// ---- input -----------------------------------------------------------------------------

void PvView::mousePressEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const bool single = env_.panes == 1;
  if (e->button() == Qt::LeftButton) {
    if (single) setFocus(Qt::MouseFocusReason);
    if (single && (e->buttons() & Qt::RightButton)) {
      BeginDragGesture(at, true);
      return;
    }
    // In the panes a press on a drawing not yet selected selects it, so
    // that pressing and dragging carries it out at once.
    if (!single && fileIndex_ >= 0 && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) &&
        !Selected() && env_.selectSingle) {
      env_.selectSingle(fileIndex_);
      update();
    }
    // Asked after the selection above, so a file just selected is among the paths.
    const QStringList paths = env_.selectedPaths && fileIndex_ >= 0 ? env_.selectedPaths(fileIndex_) : QStringList();
    // With files to carry, the press waits for a possible file drag and starts no zoom gesture.
    if (!paths.isEmpty()) {
      pendingFileDrag_ = true;
      dragPaths_ = paths;
      dragStart_ = at;
      return;
    }
    if (single) BeginDragGesture(at, rightDown_);
    return;
  }
  if (e->button() == Qt::RightButton) {
    // Noted with several panes too, because the release handler opens a menu only if this is set.
    rightDown_ = true;
    dragStart_ = at;
    if (!single) return;
    if (e->buttons() & Qt::LeftButton) {
      BeginDragGesture(at, true);
    } else if (!panDrag_ && at.y() >= rcDraw_.top() && !HasPictureContent() && zoomable_) {
      panDrag_ = true;
    }
  }
}

void PvView::mouseMoveEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if (pendingFileDrag_) {
    if ((at - dragStart_).manhattanLength() >= QApplication::startDragDistance()) {
      // Cleared before the drag starts, because the drag runs its own event loop and further moves
      // must not start a second one.
      pendingFileDrag_ = false;
      StartFileDrag(dragPaths_);
    }
    return;
  }
  if (drag_) {
    dragLast_ = at;
    gesture_ = RecognizeDragGesture(dragStart_.x(), dragStart_.y(), at.x(), at.y());
    switch (gesture_) {
      case 1: setCursor(Qt::CrossCursor); break;
      case 2: case 3: setCursor(Qt::SizeBDiagCursor); break;
      case 4: setCursor(Qt::PointingHandCursor); break;
      case 6: case 7: setCursor(Qt::SizeVerCursor); break;
      case 8: case 9: setCursor(Qt::SizeHorCursor); break;
      default: unsetCursor(); break;
    }
    update();
    return;
  }
  if (panDrag_) {
    const QPoint delta = at - dragStart_;
    if (!panSnapshot_.isNull()) {
      panOffset_ = -delta;
      update();
    } else if (std::abs(delta.x()) > kDeadZone || std::abs(delta.y()) > kDeadZone) {
      if (!backValid_) RenderBack();
      // A null snapshot means that no pan is running, so an empty buffer is replaced by an image
      // of 1 by 1.
      panSnapshot_ = back_.isNull() ? QImage(1, 1, QImage::Format_RGB32) : back_;
      panOffset_ = {};
      setCursor(Qt::ClosedHandCursor);
    }
  }
}

// Ctrl goes before Shift; a missing callback falls through to the next choice and at last to a
// single selection.
void PvView::ClickSelect(Qt::KeyboardModifiers keys) {
  if (fileIndex_ < 0) return;
  if ((keys & Qt::ControlModifier) && env_.toggleSelection) env_.toggleSelection(fileIndex_);
  else if ((keys & Qt::ShiftModifier) && env_.selectRange) env_.selectRange(fileIndex_);
  else if (env_.selectSingle) env_.selectSingle(fileIndex_);
  update();
}

void PvView::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    // With the right button still down the gesture goes on and ends when that one is released.
    if (e->buttons() & Qt::RightButton) return;
    pendingFileDrag_ = false;
    if (drag_ && EndDragGesture(at)) return;
    if (panDrag_) {
      panDrag_ = false;
      if (!panSnapshot_.isNull()) {
        EndPanDrag();
        return;
      }
    }
    // A press with several panes does not set the focus, so there the click selects without it.
    if (hasFocus() || env_.panes > 1) ClickSelect(e->modifiers());
    return;
  }
  if (e->button() != Qt::RightButton) return;
  if ((e->buttons() & Qt::LeftButton) || !rightDown_) return;
  rightDown_ = false;
  if (drag_) {
    EndDragGesture(at);
    return;
  }
  if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
  if (e->buttons() != Qt::NoButton) return;
  if (panDrag_) {
    panDrag_ = false;
    if (!panSnapshot_.isNull()) {
      EndPanDrag();
      return;
    }
  }
  const QPoint d = at - dragStart_;
  // A right drag beyond the dead zone that started no pan opens no menu either.
  if (std::abs(d.x()) > kDeadZone || std::abs(d.y()) > kDeadZone) return;
  const QPoint global = mapToGlobal(at);
  if (at.y() < rcDraw_.top()) {
    ShowCaptionMenu(global);
    return;
  }
  // The file under the pointer is selected first, so the menu's commands act on it.
  if (!Selected() && env_.selectSingle && fileIndex_ >= 0) env_.selectSingle(fileIndex_);
  ShowFileMenu(global);
}

void PvView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !doc_) return;
  if (e->position().y() < rcDraw_.top()) {
    if (env_.toggleSinglePane) env_.toggleSinglePane(fileIndex_);
    return;
  }
  if (!env_.openWithApp) return;
  const QString path = QString::fromStdString(doc_->path);
  // A given openFile callback takes the place of the desktop's own opening.
  const bool ok = env_.openFile ? env_.openFile(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  if (!ok && env_.showMessage) env_.showMessage(QStringLiteral("アプリケーションでファイルが開けませんでした。"));
}

void PvView::keyPressEvent(QKeyEvent* e) {
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // One open per press: the repeats of a held key do nothing.
      if (keyRepeat_.IsRepeat(*e)) return;
      if (ctrl) {
        if (env_.toggleSinglePane) env_.toggleSinglePane(fileIndex_);
      } else if (env_.frameCommand) {
        env_.frameCommand(kOpenWithApp);
      }
      return;
    case Qt::Key_Space:
      ClickSelect(ctrl ? Qt::ControlModifier : Qt::NoModifier);
      return;
    case Qt::Key_PageUp: OnCommand(pvcmd::kZoomUp); return;
    case Qt::Key_PageDown: OnCommand(pvcmd::kZoomDown); return;
    case Qt::Key_Home: OnCommand(pvcmd::kViewAll); return;
    case Qt::Key_Left: OnCommand(pvcmd::kLeft); return;
    case Qt::Key_Up: OnCommand(pvcmd::kUp); return;
    case Qt::Key_Right: OnCommand(pvcmd::kRight); return;
    case Qt::Key_Down: OnCommand(pvcmd::kDown); return;
    case Qt::Key_Delete:
      if (env_.frameCommand) env_.frameCommand(kDelete);
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

void PvView::keyReleaseEvent(QKeyEvent* e) {
  keyRepeat_.Released(*e);
  QWidget::keyReleaseEvent(e);
}

bool PvView::event(QEvent* e) {
  // Tab is caught here because QWidget::event would use it to move the focus before keyPressEvent
  // saw it.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) {
    if (env_.setListStyle) env_.setListStyle(-1);
    return true;
  }
  if (e->type() == QEvent::Gesture) {
    auto* ge = static_cast<QGestureEvent*>(e);
    if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture)); pinch && zoomable_) {
      // The pinch takes effect once, at its end. pinchFactor_ is set just for the ZoomAbout call,
      // where ZoomStep reads it, and must return to -1 or later wheel steps would repeat the
      // pinch.
      if (pinch->state() == Qt::GestureFinished) {
        const QPoint c = mapFromGlobal(pinch->centerPoint().toPoint());
        pinchFactor_ = pinch->totalScaleFactor() > 0 ? pinch->totalScaleFactor() : -1.0;
        if (pinchFactor_ > 0 && IsScaleInRange(pc_.GetWindowWidthPart(1) / pinchFactor_,
                                               pc_.GetWindowHeightPart(1) / pinchFactor_))
          ZoomAbout(c.x(), c.y(), true);
        pinchFactor_ = -1.0;
      }
      ge->accept(pinch);
    }
    if (auto* swipe = static_cast<QSwipeGesture*>(ge->gesture(Qt::SwipeGesture))) {
      if (swipe->state() == Qt::GestureFinished) {
        if (swipe->verticalDirection() == QSwipeGesture::Up) OnSwipeEnd({0, -1});
        else if (swipe->verticalDirection() == QSwipeGesture::Down) OnSwipeEnd({0, 1});
      }
      ge->accept(swipe);
    }
    return true;
  }
  return QWidget::event(e);
}

void PvView::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  focus_ = true;
  update();
}

void PvView::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  focus_ = false;
  update();
}

void PvView::contextMenuEvent(QContextMenuEvent* e) {
  // Mouse menus open on button release, as a right drag may be a pan; here just the menu key is
  // served.
  if (e->reason() != QContextMenuEvent::Keyboard) return;
  const QPoint global = mapToGlobal(QPoint(5, rcDraw_.top() + 5));
  if (Selected()) ShowFileMenu(global);
  else ShowPaneMenu(global);
}

// The menus are local to their callers, so a replacement hook must be done with the menu when it
// returns.
void PvView::Popup(QMenu& m, const QPoint& global) {
  if (env_.popupMenu) env_.popupMenu(m, global);
  else m.exec(global);
}

void PvView::ShowFileMenu(const QPoint& global) {
  QMenu m(this);
  m.setObjectName(QStringLiteral("menu135"));
  AddItems(m,
           {{"アプリケーションで開く(&V)", 32778}, {"アプリケーションを起動(&X)", 32817}, {nullptr, 0},
            {"名前の変更(&R)...", 32777}, {"削除(&D)", 32779}, {"ファイル名をコピー(&C)", 57634},
            {"ファイル名をエクスポート(&F)...", 32861}, {nullptr, 0}, {"印刷(&P)...", 57607}, {nullptr, 0}},
           env_.frameCommand);
  QMenu* list = m.addMenu(QStringLiteral("一覧表示(&L)"));
  AddItems(*list, kListItems, env_.frameCommand);
  AddItems(m,
           {{nullptr, 0}, {"書庫を作成・更新(&W)...", 32860}, {"メール送信(&M)...", 57612}, {nullptr, 0},
            {"プロパティ(&O)...", 32776}},
           env_.frameCommand);
  // Additions go in after the fixed entries and before the menu is shown.
  if (env_.extendFileMenu) env_.extendFileMenu(m);
  Popup(m, global);
}

void PvView::ShowPaneMenu(const QPoint& global) {
  QMenu m(this);
  m.setObjectName(QStringLiteral("menu136"));
  QMenu* layouts = m.addMenu(QStringLiteral("分割表示(&V)"));
  AddItems(*layouts, kLayouts, env_.frameCommand);
  m.addSeparator();
  AddItems(m, kListItems, env_.frameCommand);
  Popup(m, global);
}

void PvView::ShowCaptionMenu(const QPoint& global) {
  QMenu m(this);
  m.setObjectName(QStringLiteral("menu161"));
  AddItems(m, kLayouts, env_.frameCommand);
  Popup(m, global);
}

void PvView::StartFileDrag(const QStringList& paths) {
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  mime->setUrls(urls);
  Qt::DropAction action;
  if (env_.runDrag) {
    action = env_.runDrag(mime);
    // The hook does not take the data over, so it is deleted here; QDrag, in contrast, owns what
    // it is given.
    delete mime;
  } else {
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // Copy is the proposed action: the receiver opens or copies the file.
    // (Under X a proposed move reached Tevara7's drop without the file.)
    action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
  }
  // After a move the files may have left the folder, so the list is read again.
  if (action == Qt::MoveAction && env_.frameCommand) env_.frameCommand(kRefresh);
}

// ---- printing -------------------------------------------------------------------------

void PvView::PrintCell(tv::Device& dev, const tv::DevRect& cell) {
  if (!doc_) return;
  tagBLINE world = doc_->home;
  // Lengthens the window's diagonal at both ends, which leaves a margin around the drawing.
  GeoExtendLineBothEnds(&world.p1, &world.p2, 0.05);
  pc_.SetWorldWindow(world);
  pc_.SetDeviceRect(cell.left, cell.top + 50, cell.right, cell.bottom);
  pc_.FitForPrint();
  pc_.PushDC(&dev);
  pc_.SetCopyMode();
  PvDrawOptions o = env_.draw;
  const ColorRef paper = 0xFFFFFF;
  // White lines would vanish on white paper, so white is replaced by its complement, black.
  o.substFrom = paper;
  o.substTo = Complement(paper);
  o.printColour = env_.printColour;
  if (!o.printColour) pc_.SelectColourPen(o.substTo, 0);
  dev.SetTextColor(o.substTo);
  dev.SetBackground(true, paper);
  tv::DevText caption;
  caption.font.face = "MS UI Gothic";
  caption.font.height = 40;
  caption.height = 40;
  std::string title = doc_->title;
  if (content_.HasPicture() && cell.right - cell.left > 500 && !doc_->info1.empty()) title += " " + doc_->info1;
  caption.text = cw::Utf8ToCp932(title);
  caption.origin = {cell.left + 10, cell.top + 45};
  dev.Text(caption);
  if (env_.printFileDate && doc_->timeModified) {
    const auto sys = std::chrono::file_clock::to_sys(*doc_->timeModified);
    const std::time_t tt = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y/%m/%d", &tm);
    tv::DevText date = caption;
    date.text = buf;
    // Each character gets 20 units, so a date of 10 characters is 200 wide and starts 210 left of
    // the cell's right edge.
    date.advance = 20.0 * static_cast<double>(date.text.size());
    date.origin = {cell.right - 10 - static_cast<int>(date.advance), cell.top + 45};
    dev.Text(date);
  }
  const tv::DevRect box{cell.left + 10, cell.top + 60, cell.right - 10, cell.bottom - 10};
  if (content_.HasPicture()) {
    const QImage img = content_.picture.convertToFormat(QImage::Format_RGB32);
    const int bw = box.right - box.left, bh = box.bottom - box.top;
    if (bw > 0 && bh > 0 && !img.isNull()) {
      // Unlike on screen, small pictures are enlarged: 200x200 in a box of 1000x500 gives k = 2.5
      // and 500x500.
      const double k = std::min(static_cast<double>(bw) / img.width(), static_cast<double>(bh) / img.height());
      const int w = static_cast<int>(img.width() * k), h = static_cast<int>(img.height() * k);
      const int x = (box.left + box.right - w) / 2, y = (box.top + box.bottom - h) / 2;
      // The row length is passed in pixels, hence the division by 4 bytes.
      dev.Image({x, y, x + w, y + h}, reinterpret_cast<const std::uint32_t*>(img.constBits()), img.width(),
                img.height(), static_cast<int>(img.bytesPerLine() / 4));
    }
  } else if (!content_.text.isEmpty()) {
    tv::DevText line = caption;
    line.height = 35;
    line.font.height = 35;
    int y = box.top + 35;
    for (const QString& l : content_.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      // Lines that would start below the box are left out; empty lines were dropped by the split
      // and take no room.
      if (y > box.bottom) break;
      line.text = cw::Utf8ToCp932(l.toStdString());
      line.origin = {box.left, y};
      dev.Text(line);
      y += 40;
    }
  }
  DrawPrintFigures(*doc_, pc_, o);
  DrawTexts(*doc_, pc_, true, o);
  pc_.PopDC();
  Refit();
}

}  // namespace lm
