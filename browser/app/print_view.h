#pragma once
// Printing of the browser: CPrintView prints pages of preview panes, each
// page a grid of cells (the screen's columns x rows) under a heading with
// the folder and the date, one pane per cell; CFileEditView prints the file
// list as fixed-width text lines under the folder, the date and a rule.
// Both paint a QPrinter (a printer or a PDF file) in 0.1 mm units through a
// transform, the panes through the QPainter device.
#include <QFont>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "browser/core/file_list_text.h"
#include "browser/core/print_layout.h"

class QPainter;
class QPrinter;

namespace tv {
class Device;
}

namespace lm {

class FileListModel;
class PvView;

// The page's drawing rectangle in 0.1 mm (origin at the printable area's
// top-left corner) and the printer's physical offsets (0.1 mm).
struct PrintSheet {
  PrintRect draw;
  int offsetX = 0, offsetY = 0;
};
PrintSheet SheetOf(const QPrinter& printer);
// Sets the painter's transform to 0.1 mm units, y down.
void SetTenthMillimetres(QPainter& painter, const QPrinter& printer);

class CPrintView {
 public:
  // What the print loop asks of the application.
  int cols = 1, rows = 1;  // the grid of a page
  std::string heading;  // the current folder
  bool printDate = true;
  std::function<bool(int page)> preparePage;  // true while the page exists
  std::function<PvView*(int slot)> pane;  // the pane of a slot (null: none)

  // The print loop: pages 1, 2, ... while preparePage says so.  Returns the
  // number of pages printed (0: nothing, the printer is not opened).
  int Print(QPrinter& printer);
  // The rectangle the page is drawn in, adjusted to the physical offsets.
  static PrintRect OnPrint(const PrintSheet& sheet);
  // The frame, the grid with each cell's caption band and the heading line.
  static PrintGrid DrawPageFrame(tv::Device& dev, QPainter* measure, const PrintRect& draw, int cols, int rows,
                                 const std::string& heading, const std::string& date);
  // The frame and every pane into its cell.
  void OnDraw(tv::Device& dev, QPainter* measure, const PrintRect& draw);
};

class CFileEditView {
 public:
  // The list's rows as text lines; false when it has no rows (nothing to
  // print).  The model's columns are those of the details list.
  bool FillFromList(const FileListModel& list, const ListTextColumns& columns);
  bool FillFromRows(const std::vector<ListTextRow>& rows, const ListTextColumns& columns);
  const std::vector<std::string>& Lines() const { return lines_; }
  QString Text() const;

  // Print options: 1 Gothic, 0 Mincho; the height of a character on the
  // screen in pixels (scaled to the page as from a 96 dpi screen).
  int font = 1, fontSize = 12;
  QString header;  // the folder
  QString date;  // empty: none
  // Sets header and date from the folder and the date option.
  void OnPreparePrinting(const std::string& folder, bool withDate);
  // Prints the lines page by page on an active painter whose printer is
  // given; starts on a new page when newPage.  Returns the pages printed.
  int OnPrint(QPainter& painter, QPrinter& printer, bool newPage);
  QFont PrinterFont() const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace lm
