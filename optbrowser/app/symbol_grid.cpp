/*
 * Draws the symbols of the current option page in a grid and turns mouse, touch and key input into
 * selection, drags and page changes. GridPass serves both screen and printer: it splits the page's
 * lines into symbols, stores the split in the document and records each symbol's rectangle in
 * cells_. HitTest reads those rectangles, so clicks depend on the last paint. A press writes the
 * symbol to a temporary file, which a drag hands to the receiver and a plain click removes again.
 */
#include "optbrowser/app/symbol_grid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTouchEvent>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

#include "cad/output/qt/painter_device.h"
#include "cad/parts/option_symbol_drop.h"
#include "optbrowser/app/app_commands.h"
#include "optbrowser/app/main_frame.h"
#include "optbrowser/app/viewer_app.h"
#include "optbrowser/core/option_doc.h"
#include "optbrowser/core/symbol_draw.h"
#include "optbrowser/core/symbol_split.h"
#include "platform/cp932.h"
#include "platform/temp_dir.h"

namespace orvix {

namespace {

// Here red is in the low byte: 0x0000FF is pure red. SetEraseColour takes the opposite order, with
// red in the high byte.
QColor Rgb(lm::ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A new empty file of this user's own in the private temporary folder.
std::string UniqueDragFile() {
  const std::filesystem::path base = cw::PrivateTempBase();
  if (base.empty()) return {};
  std::string name = (base / "optsym-XXXXXX.dat").string();
  // mkstemps replaces the six X and creates the file in one step, so no other process can get the
  // same name. The 4 is the length of ".dat". An empty result means no file was made.
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

}  // namespace

CDrawView::CDrawView(CViewerApp& app, QWidget* parent) : QWidget(parent), app_(app) {
  setObjectName(QStringLiteral("symbolGrid"));
  setFocusPolicy(Qt::StrongFocus);
  // Qt does not clear the background with this attribute, so paintEvent has to fill the whole
  // widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  pageBar_ = new QScrollBar(Qt::Vertical, this);
  pageBar_->hide();
  pageBar_->setPageStep(1);
  connect(pageBar_, &QScrollBar::actionTriggered, this, [this](int action) {
    // A dragged slider is handled once by sliderReleased. For the other actions Qt emits this
    // signal before the value changes, so the zero timer delays reading it.
    if (action == QAbstractSlider::SliderMove) return;
    QTimer::singleShot(0, this, [this] { OnPageScrollEnd(); });
  });
  connect(pageBar_, &QScrollBar::sliderReleased, this, [this] { OnPageScrollEnd(); });
  setAttribute(Qt::WA_AcceptTouchEvents);
  PrepareSymbolContext(pc_, 1);
}

// Removes what drags left behind: the timers that would delete these files do not fire once the
// view is gone.
CDrawView::~CDrawView() {
  std::error_code ec;
  if (!dragFile_.empty()) std::filesystem::remove(dragFile_, ec);
  for (const std::string& f : leftFiles_) std::filesystem::remove(f, ec);
}

void CDrawView::SetEraseColour(std::uint32_t rgb) {
  erase_ = QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  update();
}

// max is the highest rank, so three existing pages give 0 to 2; a negative max hides the bar.
void CDrawView::SetPageScroll(int max, int pos) {
  settingBar_ = true;
  if (max < 0) {
    pageBar_->hide();
  } else {
    pageBar_->setRange(0, max);
    pageBar_->setValue(pos);
    pageBar_->show();
  }
  settingBar_ = false;
  // Only places the child widgets and never reads the event, so null is fine.
  resizeEvent(nullptr);
  update();
}

void CDrawView::OnPageScrollEnd() {
  if (settingBar_) return;
  app_.GoToRank(pageBar_->value());
}

void CDrawView::SetListWidget(QWidget* list) {
  list_ = list;
  // setParent hides the widget and makes this view its owner, so visibility is set after it.
  list_->setParent(this);
  list_->setGeometry(rect());
  list_->setVisible(app_.S().divide != kDividePages);
}

void CDrawView::OnListStyle() {
  const bool pages = app_.S().divide == kDividePages;
  if (list_) {
    list_->setGeometry(rect());
    list_->setVisible(!pages);
    if (!pages && fillList) fillList();
  }
  if (!pages) pageBar_->hide();
  update();
}

// The area inside a margin of 4 pixels, less the page bar when shown. A width of 400 without the
// bar gives x from 4 to 397, both included.
QRect CDrawView::GridArea() const {
  const int right = width() - (pageBar_->isVisible() ? pageBar_->width() : 0);
  QRect r(QPoint(2, 2), QPoint(right - 1, height() - 1));
  return r.adjusted(2, 2, -2, -2);
}

// Computes columns_ and rows_ without drawing. LayoutGrid gets a copy of the status text, so the
// real one stays untouched.
void CDrawView::Layout(bool printing) {
  const int kind = FileKindOf(app_.S().fileType);
  std::string sink = *app_.StatusTextSink();
  GridLayout g = LayoutGrid(kind, DeclaredSymbolCount(app_.Lines()), &sink);
  // On the screen a single symbol fills the whole area; on paper it keeps its cell in the normal
  // grid.
  if (!printing && g.count == 1) g.columns = g.rows = 1;
  columns_ = g.columns;
  rows_ = g.rows;
}

// Draws all symbols into area and rebuilds cells_ in the painter's coordinates. Without a page
// file, or when the list is shown instead of pages, cells_ stays empty and nothing is drawn.
void CDrawView::GridPass(QPainter& painter, const QRect& area, bool printing, int captionPx) {
  cells_.clear();
  const OptSettings& s = app_.S();
  if (s.divide == kDividePages ? app_.CurrentPageFile().empty() : true) return;
  if (!printing && app_.Printing()) return;
  const int kind = FileKindOf(s.fileType);
  SymbolDrawOptions opt;
  lm::ColorRef back = s.backColor & 0xFFFFFF;
  if (printing) {
    back = 0xFFFFFF;
    // Printing in one colour fills the table with the inverse of white, 0xFFFFFF ^ 0xFFFFFF = 0,
    // which is black.
    if (s.printColor) opt.colours = SymbolColoursFor(back);
    else opt.colours.fill(back ^ 0xFFFFFF);
  } else {
    opt.colours = SymbolColoursFor(back);
    painter.fillRect(area, Rgb(back));
  }
  opt.background = back;
  opt.printing = printing;
  const QColor caption = Rgb(back ^ 0xFFFFFF);

  PrepareSymbolContext(pc_, kind);
  const LineSource& src = app_.Lines();
  std::string* status = app_.StatusTextSink();
  // LayoutGrid may rewrite the status text; the comparison reports it only when it really changed,
  // not on every repaint.
  const std::string before = *status;
  GridLayout g = LayoutGrid(kind, DeclaredSymbolCount(src), status);
  if (*status != before) app_.StatusTextChanged();
  if (!printing && g.count == 1) g.columns = g.rows = 1;
  columns_ = g.columns;
  rows_ = g.rows;
  const SymbolSplit split = SplitSymbols(src, kind, g.passes);
  // The mouse code takes the symbol count and line ranges from the document, so they must match
  // the cells drawn here.
  split.StoreInto(app_.Doc());

  QFont font = QApplication::font();
  font.setPixelSize(std::max(1, captionPx));
  tv::PainterDevice device(&painter, printing);
  // CellRect excludes its right and bottom edge while QRect includes them, hence the + 1 here and
  // the - 1 when the cell is converted back.
  const CellRect full{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
  for (const OptSymbol& sym : split.symbols) {
    const CellGeometry geo = SymbolCellGeometry(full, g, sym.index, kind, !printing);
    const QRect cell(QPoint(geo.cell.left, geo.cell.top),
                     QPoint(geo.cell.right - 1, geo.cell.bottom - 1));
    if (!printing) painter.fillRect(cell, Rgb(back));
    // Cells are stored under the symbol's index, not in drawing order, so that a hit can be used
    // directly as a symbol number.
    if (static_cast<int>(cells_.size()) <= sym.index) cells_.resize(sym.index + 1);
    cells_[static_cast<std::size_t>(sym.index)] = cell;
    const tv::DevRect dev{geo.device.left, geo.device.top, geo.device.right, geo.device.bottom};
    // These views point into the strings of split, which has to live until the symbol is drawn.
    std::vector<std::string_view> lines(sym.lines.begin(), sym.lines.end());
    DrawSymbolInCell(pc_, device, kind, lines, dev, opt);
    if (!sym.caption.empty()) {
      painter.save();
      painter.setFont(font);
      painter.setPen(caption);
      painter.drawText(
          QRect(geo.captionX, geo.captionY, cell.right() - geo.captionX, captionPx * 2),
          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
          QString::fromStdString(cw::Cp932ToUtf8(sym.caption)));
      painter.restore();
    }
  }
}

// The pen is 2 pixels wide and the rectangle is drawn 1 pixel inwards, which keeps the frame
// inside its cell. An unselected cell gets the background colour, which wipes an earlier frame.
void CDrawView::DrawCellFrame(QPainter& p, int cell, bool selected) {
  if (cell < 0 || cell >= static_cast<int>(cells_.size())) return;
  QPen pen(selected ? QColor(0, 0, 255) : Rgb(app_.S().backColor & 0xFFFFFF));
  pen.setWidth(2);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(cells_[static_cast<std::size_t>(cell)].adjusted(1, 1, -1, -1));
}

void CDrawView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), erase_);
  if (app_.S().divide != kDividePages || app_.Printing()) return;
  const int screenH = QGuiApplication::primaryScreen()
                          ? QGuiApplication::primaryScreen()->geometry().height()
                          : 768;
  // Captions are 10 pixels high on screens of up to 600 lines, otherwise 14.
  GridPass(p, GridArea(), false, screenH <= 600 ? 10 : 14);
  // The frame is drawn after the symbols, since GridPass fills each cell with the background.
  DrawCellFrame(p, highlight_, true);
}

int CDrawView::HitTest(const QPoint& pt) const {
  // The smaller count applies, so an index is valid both in cells_ and in the document.
  const int n = std::min(static_cast<int>(cells_.size()), app_.Doc().symbolCount);
  for (int i = n - 1; i >= 0; --i)
    if (cells_[static_cast<std::size_t>(i)].adjusted(1, 1, -1, -1).contains(pt)) return i;
  return -1;
}

void CDrawView::ResetSelection() {
  highlight_ = -1;
  pressed_ = -1;
  update();
}

// Marks the symbol under the pointer and prepares its drag file before it is known whether a drag
// follows. If the file can't be made, the click still selects and only the drag is unavailable.
void CDrawView::OnLButtonDown(const QPoint& pt) {
  const int hit = HitTest(pt);
  if (hit < 0) return;
  highlight_ = hit;
  pressed_ = hit;
  update();
  if (!dragFile_.empty()) {
    std::error_code ec;
    std::filesystem::remove(dragFile_, ec);
  }
  dragFile_ = UniqueDragFile();
  if (dragFile_.empty()) return;
  const auto [first, last] = app_.Doc().SymbolLineRange(hit);
  const auto lines = DragLines(app_.Lines(), first, last, FileKindOf(app_.S().fileType));
  if (!WriteDragFile(dragFile_, lines)) {
    std::error_code ec;
    std::filesystem::remove(dragFile_, ec);
    dragFile_.clear();
  }
}

void CDrawView::OnLButtonUp(const QPoint& pt) {
  const int hit = HitTest(pt);
  if (hit < 0 || hit != pressed_) return;
  CDrawDoc& doc = app_.Doc();
  // A click on the selected symbol clears the selection: with 3 selected, a hit on 3 gives -1 and
  // the frame disappears.
  doc.selectedSymbol = doc.selectedSymbol == hit ? -1 : hit;
  highlight_ = doc.selectedSymbol;
  update();
}

void CDrawView::OnLButtonDblClk(const QPoint& pt) {
  const int hit = HitTest(pt);
  if (hit < 0 || hit != pressed_) return;
  const int first = app_.Doc().SymbolLineRange(hit).first;
  if (scrollTextTo) scrollTextTo(first);
}

Qt::DropAction CDrawView::StartSymbolDrag() {
  if (dragFile_.empty() || pressed_ < 0) return Qt::IgnoreAction;
  auto* data = new QMimeData;
  const std::string payload =
      tv::OptionSymbolPayload(FileKindOf(app_.S().fileType), std::filesystem::path(dragFile_));
  data->setData(QString::fromLatin1(tv::kOptionSymbolMime.data(),
                                    static_cast<int>(tv::kOptionSymbolMime.size())),
                QByteArray::fromStdString(payload));
  Qt::DropAction result = Qt::IgnoreAction;
  // runDrag leaves the data to this method, which deletes it; QDrag takes ownership in
  // setMimeData.
  if (runDrag) {
    result = runDrag(data);
    delete data;
  } else {
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    result = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
  }
  // A taken symbol's file is moved away by the receiver, which may read the
  // drop after the drag returned here: such a file is removed only later,
  // when the receiver left it.  An unused one is removed now.
  if (result == Qt::IgnoreAction) {
    std::error_code ec;
    std::filesystem::remove(dragFile_, ec);
  } else {
    const std::string file = dragFile_;
    leftFiles_.push_back(file);
    // The file name is captured by value because dragFile_ is cleared below and may name another
    // file by then.
    QTimer::singleShot(60000, this, [this, file] {
      std::error_code ec;
      std::filesystem::remove(file, ec);
      leftFiles_.erase(std::remove(leftFiles_.begin(), leftFiles_.end(), file), leftFiles_.end());
    });
  }
  dragFile_.clear();
  return result;
}

void CDrawView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  pressing_ = true;
  dragged_ = false;
  pressAt_ = e->position().toPoint();
  OnLButtonDown(pressAt_);
}

void CDrawView::mouseMoveEvent(QMouseEvent* e) {
  if (!pressing_ || dragged_ || !(e->buttons() & Qt::LeftButton)) return;
  if ((e->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance())
    return;
  dragged_ = true;
  pressing_ = false;
  // A drag nobody accepted counts as a click at the point of the press. pressing_ is already off,
  // so a later release does not toggle the selection again.
  if (StartSymbolDrag() == Qt::IgnoreAction) OnLButtonUp(pressAt_);
}

void CDrawView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    ShowContextMenu(e->position().toPoint());
    return;
  }
  if (e->button() != Qt::LeftButton || !pressing_) return;
  pressing_ = false;
  if (dragged_) return;
  // No drag took place, so the file written on the press is of no further use.
  if (!dragFile_.empty()) {
    std::error_code ec;
    std::filesystem::remove(dragFile_, ec);
    dragFile_.clear();
  }
  OnLButtonUp(e->position().toPoint());
}

void CDrawView::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends a second release after this event; pressing_ is off then, so a double click toggles
  // the selection once.
  if (e->button() == Qt::LeftButton) OnLButtonDblClk(e->position().toPoint());
}

void CDrawView::contextMenuEvent(QContextMenuEvent* e) {
  if (e->reason() == QContextMenuEvent::Mouse) return;  // shown on the release
  ShowContextMenu(QPoint(5, 5));
}

void CDrawView::ShowContextMenu(const QPoint& client) {
  app_.Frame()->ShowPopupMenu(133, mapToGlobal(client));
}

void CDrawView::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Tab) {
    app_.Frame()->RunCommand(app_.S().listView ? kCmdListStyle : kCmdDetailsStyle);
    return;
  }
  QWidget::keyPressEvent(e);
}

void CDrawView::resizeEvent(QResizeEvent*) {
  const int w = pageBar_->sizeHint().width();
  pageBar_->setGeometry(width() - w, 0, w, height());
  if (list_) list_->setGeometry(rect());
  update();
}

void CDrawView::OnPanEnd(int startY, int endY) {
  // Moving the finger up turns to the next page: from y 200 to y 140 runs kCmdNextPage.
  if (endY < startY) app_.Frame()->RunCommand(kCmdNextPage);
  else if (endY > startY) app_.Frame()->RunCommand(kCmdPrevPage);
}

bool CDrawView::event(QEvent* e) {
  // Tab switches to the file list instead of moving the focus.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) {
    keyPressEvent(static_cast<QKeyEvent*>(e));
    return true;
  }
  // One finger on a touch screen: a vertical swipe turns the page, a tap
  // is a click.
  switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
      auto* t = static_cast<QTouchEvent*>(e);
      if (t->points().size() != 1) return QWidget::event(e);
      const QPoint at = mapFromGlobal(t->points().front().globalPosition().toPoint());
      if (e->type() == QEvent::TouchBegin) touchStart_ = at;
      if (e->type() == QEvent::TouchEnd) {
        const QPoint d = at - touchStart_;
        // A swipe must reach the drag distance and be more vertical than horizontal. With a
        // distance of 10, a move of (10, -60) turns the page, (60, 10) does nothing and (2, 3) is
        // a tap.
        if (std::abs(d.y()) >= QApplication::startDragDistance() &&
            std::abs(d.y()) > std::abs(d.x())) {
          OnPanEnd(touchStart_.y(), at.y());
        } else if (d.manhattanLength() < QApplication::startDragDistance()) {
          OnLButtonDown(touchStart_);
          // A tap never becomes a drag, so the file OnLButtonDown made is removed at once.
          if (!dragFile_.empty()) {
            std::error_code ec;
            std::filesystem::remove(dragFile_, ec);
            dragFile_.clear();
          }
          OnLButtonUp(touchStart_);
        }
      }
      // Qt sends the updates and the end of a touch only to a widget that accepted its beginning.
      e->accept();
      return true;
    }
    default:
      break;
  }
  return QWidget::event(e);
}

QRect CDrawView::DrawPrintFrame(QPainter& p, const QRect& printable, double unitPx,
                                const QString& header, const QString& date) {
  auto u = [unitPx](double tenths) { return static_cast<int>(tenths * unitPx + 0.5); };
  // Leaves 14.5 mm at the left, 9.5 mm at the top for the header line, and 0.5 mm at the other two
  // sides.
  QRect frame = printable.adjusted(u(145), u(95), -u(5), -u(5));
  Layout(true);
  const int cols = std::max(1, columns_), rows = std::max(1, rows_);
  // Whole pixels per cell: a width of 1000 in 3 columns gives 333, and the last column takes the
  // remaining pixel.
  const int cw = frame.width() / cols, ch = frame.height() / rows;
  p.save();
  QPen pen(Qt::black);
  pen.setWidthF(3 * unitPx);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(frame);
  for (int i = 1; i < rows; ++i)
    p.drawLine(frame.left(), frame.top() + i * ch, frame.right(), frame.top() + i * ch);
  for (int i = 1; i < cols; ++i)
    p.drawLine(frame.left() + i * cw, frame.top(), frame.left() + i * cw, frame.bottom());
  QFont font = QApplication::font();
  font.setPixelSize(std::max(1, u(40)));
  p.setFont(font);
  p.setPen(Qt::black);
  const int base = frame.top() - u(5);
  // Subtracting the descent keeps letters that reach below the baseline clear of the frame's top
  // line.
  p.drawText(QPoint(frame.left() + u(10), base - p.fontMetrics().descent()), header);
  if (!date.isEmpty()) {
    const int w = p.fontMetrics().horizontalAdvance(date);
    p.drawText(QPoint(frame.right() - u(5) - w, base - p.fontMetrics().descent()), date);
  }
  p.restore();
  return frame;
}

}  // namespace orvix
