#pragma once
// One preview pane: a caption strip with the file's name and details, and
// below it the file's drawing (rendered by PreviewContext into a cached
// image), picture, text or icon, with a blue frame while the file is
// selected.  In the single-pane layout a drawing can be zoomed, panned,
// stepped back and forward through a short history and returned to its
// whole; mouse gestures of 20 pixels drive it.  Selected files are dragged
// out as a URL list; a double click opens the file.
#include <QImage>
#include <QPoint>
#include <QString>
#include <QIcon>
#include <QWidget>
#include <functional>
#include <memory>

#include "browser/app/key_repeat.h"
#include "browser/app/pv_picture.h"
#include "browser/preview/pv_context.h"
#include "browser/preview/pv_doc.h"
#include "browser/preview/pv_draw.h"

class QMenu;
class QMimeData;
class QPainter;

namespace tv {
class Device;
}

namespace lm {

// Pane command numbers.
namespace pvcmd {
enum : int {
  kSetFrame = 32790, kKillFrame = 32791, kZoomUp = 32797, kZoomDown = 32862, kUp = 32800,
  kDown = 32863, kLeft = 32801, kRight = 32802, kViewAll = 32864,
};
}

// What a pane needs of the application and the frame.
struct PvViewEnv {
  int panes = 1;  // the layout's pane count when the pane was made
  int memo = 4;  // Settings\Memo: detail captions up to this many panes
  int viewAttr = 1;  // Settings\View_Attr: name before the details
  int wheel = 0;  // Displays\Wheel: 0 wheel up zooms in
  bool printColour = false;  // Prints\Color
  bool printFileDate = false;  // Prints\FileDate
  bool openWithApp = true;  // the type filter lets files open in their program
  ColorRef back = 0xFFFFFF;  // background of a pane without a file
  PvDrawOptions draw;
  QColor captionActive{0x99, 0xb4, 0xd1}, captionInactive{0xd4, 0xd0, 0xc8};
  QColor captionTextActive{Qt::black}, captionTextInactive{0x40, 0x40, 0x40};
  // Selection of files by index in the folder's list.
  std::function<bool(int)> isSelected;
  std::function<void(int)> selectSingle, toggleSelection, selectRange;
  // Paths to drag: every selected one, empty when this file is not selected.
  std::function<QStringList(int)> selectedPaths;
  // A command for the main window (page turns, open, delete, refresh ...).
  std::function<void(int)> frameCommand;
  std::function<void(int)> toggleSinglePane;
  std::function<void(int)> setListStyle;
  // Adds the application's entries (send-to) to a file's context menu.
  std::function<void(QMenu&)> extendFileMenu;
  std::function<bool(const QString& path)> openFile;  // default: QDesktopServices
  std::function<void(const QString&)> showMessage;
  // Shows a context menu at a global point (tests replace it).
  std::function<void(QMenu&, const QPoint&)> popupMenu;
  // Runs a drag (tests replace it); returns the drop action.
  std::function<Qt::DropAction(QMimeData*)> runDrag;
};

class PvView : public QWidget {
  Q_OBJECT
 public:
  explicit PvView(PvViewEnv env, QWidget* parent = nullptr);
  ~PvView() override;

  // Shows a document (the pane's initial update): picture content is
  // loaded, the context fitted, the zoom history started.
  void SetDocument(std::shared_ptr<PvDoc> doc, int fileIndex, const PvContentEnv& content = {});
  const PvDoc* Document() const { return doc_.get(); }
  const PvPaneContent& Content() const { return content_; }
  int FileIndex() const { return fileIndex_; }
  PvViewEnv& Env() { return env_; }
  PreviewContext& Context() { return pc_; }

  // Geometry of the last layout.
  QRect DrawRect() const { return rcDraw_; }
  QString Caption() const { return caption_; }
  // The file's small desktop icon at the caption's start (none: no icon).
  void SetSmallIcon(const QIcon& icon);
  bool HasSmallIcon() const { return !smallIcon_.isNull(); }
  bool Zoomable() const { return zoomable_; }
  bool Selected() const;

  // Pane commands ("ZoomUp" ...); false when not a pane command.
  bool OnCommand(int id);
  void Refit();
  void PushHistory(bool keep);
  bool ZoomStep(tagBLINE* window, bool zoomIn) const;
  bool IsScaleInRange(double width, double height) const;
  void ZoomAbout(int x, int y, bool zoomIn);
  bool HandleMouseWheel(Qt::KeyboardModifiers keys, int delta, QPoint globalPos);
  // Classifies a drag from (x0, y0) to (x1, y1) in client pixels: 0 none,
  // 1 zoom window, 2 forward, 3 back, 4 home, 6 up, 7 down, 8 left, 9 right.
  int RecognizeDragGesture(int x0, int y0, int x1, int y1) const;
  // The end of a vertical one-finger swipe in several panes: up turns to
  // the next page, down to the previous one.
  void OnSwipeEnd(QPoint delta);
  int HistoryCount() const { return historyCount_; }
  int HistoryIndex() const { return historyIndex_; }
  tagBLINE History(int i) const { return history_[i]; }
  tagBLINE Extent() const { return doc_ ? doc_->extent : tagBLINE{}; }

  // Prints the pane into a cell of a page drawn on dev, whose units are
  // 0.1 mm with y down: the caption in a 5 mm band, the drawing below.
  void PrintCell(tv::Device& dev, const tv::DevRect& cell);
  // The rendered preview image (the back buffer).
  const QImage& BackBuffer() const { return back_; }
  void SelectionChanged() { update(); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void Layout();
  void BuildCaption();
  void RenderBack();
  void DrawCaption(QPainter& p);
  void DrawPicture(QPainter& p);
  QPoint ToBuffer(QPoint client) const { return client - rcDraw_.topLeft(); }
  tagBPOINT WorldAt(QPoint client) const;
  void BeginDragGesture(QPoint at, bool both);
  bool EndDragGesture(QPoint at);
  void EndPanDrag();
  void ShowFileMenu(const QPoint& global);
  void ShowCaptionMenu(const QPoint& global);
  void ShowPaneMenu(const QPoint& global);
  void Popup(QMenu& m, const QPoint& global);
  void StartFileDrag(const QStringList& paths);
  void ClickSelect(Qt::KeyboardModifiers keys);
  bool HasPictureContent() const;

  PvViewEnv env_;
  std::shared_ptr<PvDoc> doc_;
  PvPaneContent content_;
  int fileIndex_ = -1;
  PreviewContext pc_;
  QRect rcDraw_;
  QString caption_;
  QIcon smallIcon_;
  QImage back_;  // the rendered drawing, rcDraw_'s size
  bool backValid_ = false;
  QImage scaledPicture_;  // the picture at its shown size
  bool focus_ = false;
  bool zoomable_ = false;
  double maxWidth_ = 0, maxHeight_ = 0;
  // Gestures.
  int drag_ = 0;  // 1 left, 2 left and right
  bool rightDown_ = false;
  bool panDrag_ = false;
  QPoint dragStart_, dragLast_;
  int gesture_ = 0;  // the last classification, drawn as feedback
  QImage panSnapshot_;
  QPoint panOffset_;
  bool pendingFileDrag_ = false;
  QStringList dragPaths_;
  KeyRepeatGuard keyRepeat_;  // Enter opens once per press
  // Zoom history.
  int historyCount_ = 0, historyIndex_ = 0;
  tagBLINE history_[5]{};
  // Pinch.
  double pinchFactor_ = -1.0;
};

}  // namespace lm
