// The application's print command: the option dialogs, the printer, and
// the print loop that rebuilds the panes page by page.
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStackedWidget>

#include "browser/app/file_list_view.h"
#include "browser/app/main_frame.h"
#include "browser/app/print_dlgs.h"
#include "browser/app/print_view.h"
#include "browser/app/pv_pane_page.h"
#include "browser/app/shell_utils.h"
#include "browser/app/viewer_app.h"
#include "browser/core/file_list_text.h"
#include "browser/core/print_layout.h"
#include "cad/output/qt/pdf_printer.h"

#include <algorithm>
#include <filesystem>

namespace lm {

// Made on first use and then kept, so the setup dialog and both kinds of print work on the same
// object.
QPrinter* CViewerApp::Printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return printer_.get();
}

void CViewerApp::PreparePrinter(QPrinter& printer) {
  // The printer as last chosen; one that is gone leaves the current one.
  if (s_.printerName.empty()) SetDefaultPrinterOrientation(printer, s_.paperOrient ? 2 : 1);
  else SelectPrinterByName(printer, s_.printerName, s_.paperSize, s_.paperOrient + 1, showMessage);
}

void CViewerApp::OnPrintSetup() {
  // The printer the next print starts with, its paper and orientation.
  QPrinter& printer = *Printer();
  QPrintDialog dlg(&printer, frame_);
  PreparePrinterSetupDialog(dlg);
  if (runDialog) runDialog(dlg);
  else dlg.exec();
}

// A positive paneCount prints panes and needs files; 0 prints the file list, only in list style 1
// and with rows. A negative count, as ShowFoundFile sets while switching, prints nothing.
bool CViewerApp::CanPrint() const {
  if (s_.paneCount > 0) return panes_ && !panes_->Files().empty();
  if (s_.paneCount == 0 && s_.listStyle == 1 && fileList_) return fileList_->Model()->rowCount() > 0;
  return false;
}

// Asks for the options, stores them, then lets CPrintView call back for each page and pane. The
// panes on screen are reused for printing, so their files and position are put back at the end.
void CViewerApp::OnPrint() {
  // Not while a page is being built (messages pumped by its counter window).
  if (panes_ && (panes_->Busy() || panes_->Printing())) return;
  QPrinter& printer = *Printer();
  // Without a printer of the system the PDF writer is the default one.
  const bool haveDefault = selectDefaultPrinter ? selectDefaultPrinter(printer) : [&printer] {
    tv::UseDefaultPrinterOrPdf(printer);
    return true;
  }();
  if (!haveDefault) {
    showMessage(QStringLiteral("通常使うプリンタが設定されていません。"));
    return;
  }
  if (s_.paneCount == 0) {
    PrintFileList();
    return;
  }
  if (!panes_ || s_.paneCount < 0) return;

  const int selected = static_cast<int>(panes_->Selection().size());
  CPrintOptDlg dlg(&printer, selected, frame_);
  dlg.range = s_.printRange;
  dlg.printDate = s_.printDate;
  dlg.printFileDate = s_.printFileDate;
  dlg.colour = s_.printColor;
  dlg.orientation = s_.paperOrient ? 1 : 0;
  // The stored printer is selected before OnInitDialog, so that the dialog fills itself from it.
  PreparePrinter(printer);
  dlg.OnInitDialog();
  // Nothing in s_ has changed up to here, so a cancelled dialog leaves the stored options as they
  // were.
  if (runDialog(dlg) != QDialog::Accepted) return;
  s_.printRange = dlg.range;
  s_.printDate = dlg.printDate;
  s_.printFileDate = dlg.printFileDate;
  s_.printColor = dlg.colour;
  s_.printerName = dlg.printerName.toStdString();
  s_.paperSize = dlg.paperSize;
  s_.paperOrient = dlg.orientation;
  // Saved before the file question, so declining that still keeps the chosen options.
  SavePrintSettings(s_, *profile_, 1);
  PdfJobFile pdfFile(printer, frame_, runDialog);
  if (!pdfFile.Ask()) return;

  // The job is named by its range.
  static const char* const kTitles[] = {"全ページ", "現在のページ", "選択した図面"};
  printer.setDocName(QString::fromUtf8(kTitles[std::clamp(s_.printRange, 0, 2)]));
  const int remembered = panes_->First();
  // A copy, because building pages of a selection puts printList_ into the panes in place of the
  // folder's files.
  printSavedFiles_ = panes_->Files();
  if (s_.printRange == kPrintSelected && !BuildPrintList()) return;
  CPrintView view;
  PvPanePage::GridOf(s_.paneCount, s_.divideX, s_.divideY, &view.cols, &view.rows);
  view.heading = s_.curFolder;
  view.printDate = s_.printDate != 0;
  view.preparePage = [this](int page) { return PreparePrintPage(page); };
  view.pane = [this](int slot) -> PvView* {
    PvView* v = panes_->Pane(slot);
    if (v && s_.printRange == kPrintSelected) {
      // A file of the print list that is gone leaves its cell empty.
      const std::size_t i = static_cast<std::size_t>(printPage_ + slot);
      std::error_code ec;
      if (i >= printList_.size() || !std::filesystem::exists(printList_[i], ec)) return nullptr;
    }
    if (v) {
      // The print options as just chosen, also for panes made before.
      v->Env().printColour = s_.printColor != 0;
      v->Env().printFileDate = s_.printFileDate != 0;
    }
    return v;
  };
  // While this is set, a second print command arriving through pumped messages returns at the top
  // of OnPrint.
  panes_->SetPrinting(true);
  const int pages = view.Print(printer);
  panes_->SetPrinting(false);
  // A selection always replaced the pane contents, so they are restored in every case; the other
  // ranges need it only when the first file has moved.
  if (s_.printRange == kPrintSelected) {
    printList_.clear();
    panes_->ShowFiles(printSavedFiles_, remembered);
  } else if (panes_->First() != remembered) {
    panes_->ShowFiles(panes_->Files(), remembered);
  }
  printSavedFiles_.clear();
  if (printed) printed(QStringLiteral("pages"), pages);
}

// Makes the panes hold the given page. False means there is no such page or it could not be built;
// a page already in the panes returns true without a rebuild.
bool CViewerApp::PreparePrintPage(int page) {
  if (!panes_) return false;
  const bool list = s_.printRange == kPrintSelected;
  const PrintPageStep step =
      PreparePrintPageStep(s_.printRange, page, s_.paneCount, static_cast<int>(printSavedFiles_.size()),
                           static_cast<int>(printList_.size()), list ? printPage_ : panes_->First());
  if (!step.exists) return false;
  if (!step.rebuild) return true;
  if (list) {
    printPage_ = step.first;
    return ShowPrintListPage();
  }
  panes_->ShowFiles(printSavedFiles_, step.first);
  return true;
}

// Turns the selected indexes into paths, dropping any outside the file list. False when nothing is
// left to print.
bool CViewerApp::BuildPrintList() {
  if (!panes_) return false;
  printList_.clear();
  const auto& files = panes_->Files();
  for (int i : panes_->Selection())  // ascending
    if (i >= 0 && i < static_cast<int>(files.size())) printList_.push_back(files[static_cast<std::size_t>(i)]);
  // No list index is -1, so no page counts as built yet.
  printPage_ = -1;
  return !printList_.empty();
}

bool CViewerApp::ShowPrintListPage() {
  if (!panes_ || printPage_ < 0) return false;
  // A cancel in the counter window (armed for 10 seconds) ends the job.
  return panes_->BuildPage(printList_, printPage_, 10, false);
}

// Prints the current folder's list and, if asked, those of its subfolders, as one job. Subfolders
// are loaded into the visible list one after another, so the original folder is reloaded
// afterwards.
void CViewerApp::PrintFileList() {
  QPrinter& printer = *Printer();
  CPrintListDlg dlg(&printer, frame_);
  dlg.items = s_.printItem;
  dlg.sizes = s_.printSize;
  dlg.subfolders = s_.printSub;
  dlg.font = s_.printFont;
  dlg.fontSize = s_.printFontSize;
  dlg.printDate = s_.printDate;
  dlg.orientation = s_.paperOrient ? 1 : 0;
  PreparePrinter(printer);
  dlg.OnInitDialog();
  if (runDialog(dlg) != QDialog::Accepted) return;
  s_.printItem = dlg.items;
  s_.printSize = dlg.sizes;
  s_.printSub = dlg.subfolders;
  s_.printFont = dlg.font;
  s_.printFontSize = dlg.fontSize;
  s_.printDate = dlg.printDate;
  s_.printerName = dlg.printerName.toStdString();
  s_.paperSize = dlg.paperSize;
  s_.paperOrient = dlg.orientation;
  SavePrintSettings(s_, *profile_, 0);
  if (!fileList_) return;
  PdfJobFile pdfFile(printer, frame_, runDialog);  // asked when the first sheet starts

  // One job: each folder's list starts on a new sheet.
  printer.setDocName(QStringLiteral("ファイル一覧"));
  QPainter painter;
  int pages = 0;
  // Captures locals by reference, so it is valid only during this call and is cleared before
  // returning.
  printListFolder_ = [&](const std::string& folder) {
    // The rows have to be complete before their text is taken.
    fileList_->WaitForInfo();
    CFileEditView text;
    text.font = s_.printFont;
    text.fontSize = s_.printFontSize;
    ListTextColumns columns;
    columns.flags = s_.printItem;
    columns.widths = s_.printSize;
    if (!text.FillFromList(*fileList_->Model(), columns)) return;
    text.OnPreparePrinting(folder, s_.printDate != 0);
    // The job starts with the first folder that has something to print; if all are empty, no file
    // is asked for and no job begins.
    if (!painter.isActive() && (!pdfFile.Ask() || !painter.begin(&printer))) return;
    // The last argument is false for the first list and true once sheets exist, which starts the
    // next list on a new one.
    pages += text.OnPrint(painter, printer, pages > 0);
  };
  printListFolder_(s_.curFolder);
  if (s_.printSub) {
    // Copied, because PrintSubfolderLists overwrites s_.curFolder.
    const std::string saved = s_.curFolder;
    PrintSubfolderLists(saved);
    s_.curFolder = saved;
    fileList_->OnUpdateList();
  }
  printListFolder_ = nullptr;
  if (painter.isActive()) painter.end();
  if (printed) printed(QStringLiteral("list"), pages);
}

void CViewerApp::PrintSubfolderLists(const std::string& folder) {
  if (!fileList_ || !printListFolder_) return;
  for (const std::string& sub : SubfolderListOrder(folder)) {
    // The folder is set before OnUpdateList so that the list is refreshed for it, and only then
    // printed.
    s_.curFolder = sub;
    fileList_->OnUpdateList();
    printListFolder_(sub);
  }
}

}  // namespace lm
