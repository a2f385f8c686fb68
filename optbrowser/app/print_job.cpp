// Printing of option pages: the print command with its dialog, one sheet
// for the current page or for every existing page of the kind, and the
// frame, grid, header and date of a sheet.
#include "optbrowser/app/print_job.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "browser/app/print_dlgs.h"
#include "browser/app/shell_utils.h"
#include "cad/output/qt/pdf_printer.h"
#include "optbrowser/app/main_frame.h"
#include "optbrowser/app/symbol_grid.h"
#include "optbrowser/app/viewer_app.h"
#include "optbrowser/core/option_settings.h"

namespace orvix {

// Builds the controls only; the values come in through the public fields and OnInitDialog. The
// radio ids equal the values of scope and colour, so checkedId can be stored directly.
CPrintOptDlg::CPrintOptDlg(QPrinter* printer, QWidget* parent)
    : lm::CPrintBaseDlg(printer, parent) {
  setWindowTitle(QStringLiteral("印刷"));
  auto* lay = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* scopeBox = new QGroupBox(QStringLiteral("印刷するﾌｧｲﾙ"));
  auto* sl = new QVBoxLayout(scopeBox);
  scope_ = new QButtonGroup(this);
  sl->addWidget(Radio("全ﾌｧｲﾙ(&A)", scope_, 0, "scopeAll"));
  sl->addWidget(Radio("現在のﾌｧｲﾙ(&G)", scope_, 1, "scopeCurrent"));
  left->addWidget(scopeBox);
  date_ = new QCheckBox(QStringLiteral("印刷日付をつける(&D)"));
  date_->setObjectName(QStringLiteral("printDate"));
  left->addWidget(date_);
  auto* colourBox = new QGroupBox(QStringLiteral("印刷色"));
  auto* cl = new QHBoxLayout(colourBox);
  colour_ = new QButtonGroup(this);
  cl->addWidget(Radio("単色(&B)", colour_, 0, "mono"));
  cl->addWidget(Radio("ｶﾗｰ(&C)", colour_, 1, "colour"));
  left->addWidget(colourBox);
  top->addLayout(left);
  top->addWidget(BuildPrinterBox());
  lay->addLayout(top);
  lay->addWidget(lm::OkCancel(this));
}

void CPrintOptDlg::OnInitDialog() {
  Check(scope_, scope);
  date_->setChecked(printDate != 0);
  Check(colour_, colour);
  Check(OrientationRadios(), orientation ? 1 : 0);
  ShowPrinterInfo();
}

// Writes the controls back to the fields the caller reads after OK. Without a chosen radio, scope
// becomes 1 (current page) and colour 0.
void CPrintOptDlg::accept() {
  scope = scope_->checkedId() < 0 ? 1 : scope_->checkedId();
  printDate = date_->isChecked() ? 1 : 0;
  colour = colour_->checkedId() == 1 ? 1 : 0;
  TakeOrientation();
  QDialog::accept();
}

// ---------------------------------------------------------------------------------

QPrinter* CViewerApp::Printer() {
  // Created at the first use and kept by the application, so later print commands work on the same
  // QPrinter object.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return printer_.get();
}

// Runs the whole print command: choose a printer, show the dialog, store the answers, then load
// and draw one page per sheet. Loading pages changes currentPage_, so the page shown before is put
// back at the end.
void CViewerApp::OnFilePrint() {
  if (!CanPrint() || !frame_) return;
  QPrinter& printer = *Printer();
  // Without a printer of the system the PDF writer is the default one.
  const bool haveDefault = selectDefaultPrinter ? selectDefaultPrinter(printer) : [&printer] {
    tv::UseDefaultPrinterOrPdf(printer);
    return true;
  }();
  auto message = [this](const QString& m) {
    if (showMessage) showMessage(m);
  };
  if (!haveDefault) {
    message(QStringLiteral("通常使うプリンタが設定されていません。"));
    return;
  }
  CPrintOptDlg dlg(&printer, frame_);
  dlg.scope = s_.printScope;
  dlg.printDate = s_.printDate;
  dlg.colour = s_.printColor;
  dlg.orientation = s_.paperOrient ? 1 : 0;
  // With no stored printer name the default printer stays and only the orientation is set.
  // Otherwise the stored 0 or 1 is passed as 1 or 2. A failed switch is reported, but the dialog
  // still opens.
  if (s_.printerName.empty()) {
    printer.setPageOrientation(s_.paperOrient ? QPageLayout::Landscape : QPageLayout::Portrait);
  } else if (!lm::SelectPrinterByName(printer, s_.printerName, s_.paperSize, s_.paperOrient + 1)) {
    message(QStringLiteral("プリンタを切り替えられませんでした。"));
  }
  // Has to follow the field assignments and the printer choice above, because it copies both into
  // the controls.
  dlg.OnInitDialog();
  const int answer = runDialog ? runDialog(dlg) : dlg.exec();
  if (answer != QDialog::Accepted) return;
  s_.printScope = dlg.scope;
  s_.printDate = dlg.printDate;
  s_.printColor = dlg.colour;
  s_.printerName = dlg.printerName.toStdString();
  s_.paperSize = dlg.paperSize;
  s_.paperOrient = dlg.orientation;
  orvix::SavePrintSettings(s_, *profile_);
  // Other pages are loaded while printing: unsaved changes are asked first.
  if (s_.printScope == 0 && !SaveModified()) return;
  // ContinuePrintingPage overwrites currentPage_ when all pages are printed.
  const int remembered = currentPage_;

  // Holds the pages that have a title, in page order: titles on pages 0, 2 and 5 give {0, 2, 5},
  // so sheet 2 prints page 2. It stays empty when only the current page is printed.
  printPages_.clear();
  if (s_.printScope == 0)
    for (int q = 0; q < kPageCount; ++q)
      if (!frame_->GetPageTitle(q).isEmpty()) printPages_.push_back(q);

  // While this is set the grid does not paint on the screen, so a repaint in the middle of the job
  // cannot replace the cells and layout of the sheet.
  printing_ = true;
  int sheets = 0;
  {
    lm::PdfJobFile pdfFile(printer, frame_, runDialog);  // asked when the first sheet starts
    QPainter painter;
    // k counts sheets from 1. The call also loads the page, so it must run before PrintSheet.
    for (int k = 1; ContinuePrintingPage(k); ++k) {
      if (k == 1) {
        // The painter starts only after the file question is answered; a refusal leaves it
        // inactive and the sheet count at 0.
        if (!pdfFile.Ask() || !painter.begin(&printer)) break;
      } else if (!printer.newPage()) {
        break;
      }
      PrintSheet(painter, printer);
      ++sheets;
    }
    // The painter ends before pdfFile is destroyed at the close of this block.
    if (painter.isActive()) painter.end();
  }
  printing_ = false;
  if (currentPage_ != remembered) {
    currentPage_ = remembered;
    LoadCurrentPage();
  }
  printPages_.clear();
  // Printing left the cell rectangles in printer pixels; the repaint computes them for the screen
  // again.
  if (DrawView()) DrawView()->update();
  if (printed) printed(sheets);
}

// Tells whether sheet number page exists and makes its page current. For the current page alone
// that is true for sheet 1 only.
bool CViewerApp::ContinuePrintingPage(int page) {
  if (s_.printScope != 0) return page == 1;
  if (page > static_cast<int>(printPages_.size())) return false;
  const int q = printPages_[static_cast<std::size_t>(page - 1)];
  if (q != currentPage_) {
    currentPage_ = q;
    LoadCurrentPage();
  }
  return true;
}

void CViewerApp::PrintSheet(QPainter& painter, QPrinter& printer) {
  // The printable area in device pixels; an edge closer than 40 device
  // units to the paper's edge is kept free as well.
  QRect printable(0, 0, painter.device()->width(), painter.device()->height());
  const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  const int offX = static_cast<int>(page.left() - paper.left());
  const int offY = static_cast<int>(page.top() - paper.top());
  if (offX < 40) printable.setRight(printable.right() - (40 - offX));
  if (offY < 40) printable.setBottom(printable.bottom() - (40 - offY));
  // At 600 dpi this is about 2.36, so the 4 mm captions below become 94 pixels high.
  const double unitPx = printer.resolution() / 254.0;  // pixels per 0.1 mm

  QString header = QString::fromStdString(curPageFile_.string());
  const QString title = frame_->GetPageTitle(currentPage_);
  // The first three characters of the title are left out; a title of three or fewer adds nothing.
  if (title.size() > 3) header += QLatin1Char(' ') + title.mid(3);
  QString date;
  if (s_.printDate) date = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
  CDrawView* view = frame_->DrawView();
  // The frame comes first, as its rectangle is the area GridPass divides into cells.
  const QRect frame = view->DrawPrintFrame(painter, printable, unitPx, header, date);
  view->GridPass(painter, frame, true, static_cast<int>(40 * unitPx + 0.5));
}

}  // namespace orvix
