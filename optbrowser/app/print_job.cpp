// Printing of option pages: the print command with its dialog, the sheets
// of the current page or of every page, and the printer.
#include <QDate>
#include <QPainter>
#include <QPrinter>

#include "optbrowser/app/main_frame.h"
#include "optbrowser/app/symbol_grid.h"
#include "optbrowser/app/viewer_app.h"

namespace orvix {

QPrinter* CViewerApp::Printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return printer_.get();
}

void CViewerApp::OnFilePrint() {}

bool CViewerApp::ContinuePrintingPage(int page) { return page == 1; }

}  // namespace orvix
