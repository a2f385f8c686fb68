/*
 * Paints two kinds of printout on a QPrinter, pages of preview panes and pages of text lines, both
 * in units of 0.1 mm. CPrintView::Print opens the printer once the first page is granted, then for
 * each page sets the transform, works out the drawing rectangle and lets OnDraw put the frame and
 * the panes on it. CFileEditView works in steps: a Fill method stores the lines, OnPreparePrinting
 * sets the heading and the date, and OnPrint wraps and paints the lines on a painter its caller
 * has already begun.
 */
#include "browser/app/print_view.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <ctime>

#include "browser/app/file_list_view.h"
#include "browser/app/pv_view.h"
#include "cad/output/qt/painter_device.h"
#include "platform/cp932.h"

namespace lm {

PrintSheet SheetOf(const QPrinter& printer) {
  PrintSheet sheet;
  const QRectF paint = printer.pageLayout().paintRect(QPageLayout::Millimeter);
  sheet.draw = {0, 0, static_cast<int>(std::lround(paint.width() * 10)),
                static_cast<int>(std::lround(paint.height() * 10))};
  sheet.offsetX = static_cast<int>(std::lround(paint.left() * 10));
  sheet.offsetY = static_cast<int>(std::lround(paint.top() * 10));
  return sheet;
}

// An inch is 254 units, so at 600 dpi one unit becomes 600 / 254 = 2.36 device pixels. The reset
// comes first because the scale would otherwise multiply up from page to page.
void SetTenthMillimetres(QPainter& painter, const QPrinter& printer) {
  painter.resetTransform();
  painter.scale(printer.logicalDpiX() / 254.0, printer.logicalDpiY() / 254.0);
}

// ---------------------------------------------------------------- pages of panes

int CPrintView::Print(QPrinter& printer) {
  QPainter painter;
  int pages = 0;
  for (int page = 1;; ++page) {
    if (!preparePage || !preparePage(page)) break;
    // The painter begins only after preparePage has granted page 1, so a job without pages never
    // opens the printer. If newPage() fails later, the pages already done still count.
    if (pages == 0) {
      if (!painter.begin(&printer)) return 0;
    } else if (!printer.newPage()) {
      break;
    }
    SetTenthMillimetres(painter, printer);
    const PrintRect draw = OnPrint(SheetOf(printer));
    {
      // The block destroys the device before the painter moves on to another page or is ended.
      tv::PainterDevice dev(&painter, true, 10.0, 10.0);
      OnDraw(dev, &painter, draw);
    }
    ++pages;
  }
  if (painter.isActive()) painter.end();
  return pages;
}

PrintRect CPrintView::OnPrint(const PrintSheet& sheet) {
  return AdjustForPhysicalOffset(sheet.draw, sheet.offsetX, sheet.offsetY);
}

PrintGrid CPrintView::DrawPageFrame(tv::Device& dev, QPainter* measure, const PrintRect& draw, int cols, int rows,
                                    const std::string& heading, const std::string& date) {
  const PrintGrid g = ComputePrintGrid(draw, cols, rows);
  tv::DevPen pen;
  pen.width = 3;
  pen.color = 0;
  pen.geometric = true;
  dev.SetPen(pen);
  const PrintRect& r = g.grid;
  const tv::DevPoint box[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom},
                               {r.left, r.top}};
  dev.Polyline(box, 5);
  // Starts at 1 because the box has already drawn the outer edge. The loops take their counts from
  // g, the grid the cell sizes belong to.
  for (int c = 1; c < g.cols; ++c) {
    const int x = r.left + c * g.cellWidth;
    dev.Line({x, r.top}, {x, r.bottom});
  }
  for (int row = 0; row < g.rows; ++row) {
    const int y = r.top + row * g.cellHeight;
    if (row > 0) dev.Line({r.left, y}, {r.right, y});
    dev.Line({r.left, y + PrintGrid::kCaptionBand}, {r.right, y + PrintGrid::kCaptionBand});
  }
  tv::DevText t;
  t.font.face = cw::Utf8ToCp932("ＭＳ Ｐゴシック");
  t.font.height = 40;
  t.height = 40;
  dev.SetTextColor(0);
  dev.SetBackground(true, 0xFFFFFF);
  t.text = cw::Utf8ToCp932(PrintHeadingFolder(heading));
  t.origin = {r.left + 10, r.top - 5};
  dev.Text(t);
  if (!date.empty()) {
    // The width is needed to end the date 10 units left of the frame's right edge. With no painter
    // to measure with, each byte counts as 20 units, half the text height: a date of 10 bytes
    // takes 200 units, or 20 mm.
    double width = 20.0 * static_cast<double>(date.size());
    if (measure) {
      QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
      f.setPixelSize(40);
      const QFontMetricsF fm(f, measure->device());
      width = fm.horizontalAdvance(QString::fromStdString(date));
    }
    t.text = date;
    t.origin = {r.right - 10 - static_cast<int>(std::lround(width)), r.top - 5};
    dev.Text(t);
  }
  return g;
}

void CPrintView::OnDraw(tv::Device& dev, QPainter* measure, const PrintRect& draw) {
  const std::string date = printDate ? PrintDateText(std::time(nullptr)) : std::string();
  const PrintGrid g = DrawPageFrame(dev, measure, draw, cols, rows, heading, date);
  if (!pane) return;
  // At most 64 slots are asked for. A slot without a pane or a document keeps its empty cell.
  for (int slot = 0; slot < std::min(64, g.cols * g.rows); ++slot) {
    PvView* v = pane(slot);
    if (!v || !v->Document()) continue;
    const PrintRect c = g.Cell(slot);
    // A drawing stays inside its cell.
    if (measure) {
      // The clip is painter state that outlives this call, so it is undone after each cell; left
      // in place it would cut off the frame of the next page.
      measure->save();
      measure->setClipRect(QRect(c.left, c.top, c.Width(), c.Height()));
    }
    v->PrintCell(dev, {c.left, c.top, c.right, c.bottom});
    if (measure) measure->restore();
  }
}

// ---------------------------------------------------------------- the list as text

bool CFileEditView::FillFromList(const FileListModel& list, const ListTextColumns& columns) {
  std::vector<ListTextRow> rows;
  rows.reserve(list.Rows().size());
  for (const FileListModel::Row& r : list.Rows()) {
    ListTextRow t;
    for (std::size_t k = 0; k < t.size(); ++k) t[k] = r.text[k].toStdString();
    rows.push_back(std::move(t));
  }
  return FillFromRows(rows, columns);
}

bool CFileEditView::FillFromRows(const std::vector<ListTextRow>& rows, const ListTextColumns& columns) {
  lines_ = FileListLines(rows, columns);
  return !lines_.empty();
}

QString CFileEditView::Text() const {
  QString out;
  for (const std::string& l : lines_) out += QString::fromStdString(l) + QLatin1Char('\n');
  return out;
}

void CFileEditView::OnPreparePrinting(const std::string& folder, bool withDate) {
  header = QString::fromStdString(PrintHeadingFolder(folder));
  date = withDate ? QString::fromStdString(PrintDateText(std::time(nullptr))) : QString();
}

// Any font value but 1 takes the Mincho list; the families are tried in order. The default size of
// 12 gives 12 * 254 / 96 = 31.75, so 32 units or 3.2 mm.
QFont CFileEditView::PrinterFont() const {
  QFont f;
  if (font == 1)
    f.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                   QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("DejaVu Sans Mono")});
  else
    f.setFamilies({QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP"),
                   QStringLiteral("DejaVu Serif")});
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  // A screen pixel of a 96 dpi screen in 0.1 mm.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(std::clamp(fontSize, 1, 200) * 254.0 / 96.0))));
  return f;
}

int CFileEditView::OnPrint(QPainter& painter, QPrinter& printer, bool newPage) {
  if (lines_.empty()) return 0;
  const PrintSheet sheet = SheetOf(printer);
  const QFont f = PrinterFont();
  // The font is sized in pixels and the transform makes a pixel 0.1 mm, so these metrics can be
  // used as page units without conversion.
  const QFontMetricsF fm(f, painter.device());
  const int h = std::max(1, static_cast<int>(std::lround(fm.height())));
  int pages = 0;
  std::size_t next = 0;
  // Long lines go on in the following rows rather than off the paper.
  std::vector<QString> rows;
  {
    PrintRect r = sheet.draw;
    // This must match the margins of the painting loop below, or wrapped rows would not fit the
    // paper. With h 40 and an offset of 30 the right edge moves in by 10.
    if (sheet.offsetX < h) r.right -= h - sheet.offsetX;
    const double width = std::max(1, r.right - (r.left + 140));
    for (const std::string& l : lines_) {
      QString rest = QString::fromStdString(l);
      // The body runs at least once, so an empty line still yields a blank row.
      do {
        int n = rest.size();
        while (n > 1 && fm.horizontalAdvance(rest.left(n)) > width) --n;
        if (n < rest.size() && rest.at(n - 1).isHighSurrogate()) --n;
        rows.push_back(rest.left(n));
        rest = rest.mid(n);
      } while (!rest.isEmpty());
    }
  }
  while (next < rows.size()) {
    if (newPage || pages > 0) {
      if (!printer.newPage()) break;
    }
    SetTenthMillimetres(painter, printer);
    painter.setFont(f);
    // A pen of width 0 is cosmetic: one device pixel wide whatever the scale.
    painter.setPen(QPen(Qt::black, 0));
    PrintRect r = sheet.draw;
    if (sheet.offsetX < h) r.right -= h - sheet.offsetX;
    r.left += 140;
    r.top += h;
    const double ascent = fm.ascent();
    painter.drawText(QPointF(r.left, r.top + ascent), header);
    if (!date.isEmpty()) painter.drawText(QPointF(r.right - fm.horizontalAdvance(date), r.top + ascent), date);
    // With h 40 the heading fills 40 to 80, the rule lies at 90 and the text starts at 100.
    const int y = r.top + h + h / 4;
    painter.drawLine(QPointF(r.left, y), QPointF(r.right, y));
    const PrintRect text{r.left, y + h / 4, r.right, r.bottom - h};
    // At least one row goes on each page, so the outer loop advances even on a sheet too low for a
    // line.
    const int perPage = std::max(1, text.Height() / h);
    for (int i = 0; i < perPage && next < rows.size(); ++i, ++next)
      painter.drawText(QPointF(text.left, text.top + i * h + ascent), rows[next]);
    ++pages;
  }
  return pages;
}

}  // namespace lm
