#pragma once
// The symbol grid of the page display: every symbol of the page text drawn
// into its cell with its name as caption, the selection frame, clicks,
// double clicks, the page scroll bar, Tab, the context menu, vertical
// swipes, the drag of a symbol into Tevara7, and the drawing of a printed
// sheet.  The view also hosts the file list of the list display.
#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "browser/preview/pv_context.h"

class QMimeData;
class QPainter;
class QScrollBar;

namespace orvix {

class CViewerApp;

class CDrawView : public QWidget {
  Q_OBJECT
 public:
  explicit CDrawView(CViewerApp& app, QWidget* parent = nullptr);
  ~CDrawView() override;

  QScrollBar* PageScrollBar() { return pageBar_; }
  // The background outside the cells (the look's preview colour, 0xRRGGBB).
  void SetEraseColour(std::uint32_t rgb);
  // Shows the page scroll bar with the range 0..max at pos; max < 0 hides it.
  void SetPageScroll(int max, int pos);

  // The file list of the list display (owned by the view once set).
  void SetListWidget(QWidget* list);
  QWidget* ListWidget() { return list_; }
  // 32798: shows the grid (page display) or the list.
  void OnListStyle();
  // Called when the list is to be filled (list display shown).
  std::function<void()> fillList;

  // The grid pass into painter over area (device pixels).  printing: the
  // colours of paper (colour or one colour); captionPx: caption height.
  void GridPass(QPainter& painter, const QRect& area, bool printing, int captionPx);
  // The area of the grid on screen.
  QRect GridArea() const;
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // Cell rectangles of the last pass (hit rectangles are one pixel smaller).
  const std::vector<QRect>& CellRects() const { return cells_; }
  int HitTest(const QPoint& p) const;
  int PressedCell() const { return pressed_; }
  int HighlightCell() const { return highlight_; }

  // Mouse handling as the widget does it (tests call them directly).
  void OnLButtonDown(const QPoint& p);
  void OnLButtonUp(const QPoint& p);
  void OnLButtonDblClk(const QPoint& p);
  // Menu 133 at a client point.
  void ShowContextMenu(const QPoint& client);
  // A vertical swipe from startY to endY ended: up turns to the next page.
  void OnPanEnd(int startY, int endY);
  // The page is new: no selection frame, no pressed cell.
  void ResetSelection();

  // The drag of the pressed symbol: writes its lines to a file of its own
  // in the private temporary folder and runs the drag; the drag's result
  // is returned.  runDrag does the drag (tests replace it): it gets the
  // data and returns the action taken (Qt::IgnoreAction when none).
  Qt::DropAction StartSymbolDrag();
  std::function<Qt::DropAction(QMimeData*)> runDrag;
  // The drag file of the last press (empty when it could not be made).
  const std::string& DragFile() const { return dragFile_; }

  // The text view scrolls to a line (the double click).
  std::function<void(int line)> scrollTextTo;

  // Printing: the frame, grid lines, header and date of one sheet over the
  // printable rectangle (device pixels; unitPx: device pixels per 0.1 mm);
  // returns the frame rectangle.
  QRect DrawPrintFrame(QPainter& painter, const QRect& printable, double unitPx,
                       const QString& header, const QString& date);
  // Lays out the grid for the current text (columns and rows) without drawing.
  void Layout(bool printing);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void OnPageScrollEnd();
  void DrawCellFrame(QPainter& p, int cell, bool selected);

  CViewerApp& app_;
  lm::PreviewContext pc_;
  QScrollBar* pageBar_ = nullptr;
  QWidget* list_ = nullptr;
  std::vector<QRect> cells_;
  int columns_ = 0, rows_ = 0;
  int pressed_ = -1;
  int highlight_ = -1;
  bool pressing_ = false;
  bool dragged_ = false;
  QPoint pressAt_;
  std::string dragFile_;
  std::vector<std::string> leftFiles_;  // dropped, maybe not yet taken
  bool settingBar_ = false;
  QColor erase_{Qt::white};
  QPoint touchStart_;
};

}  // namespace orvix
