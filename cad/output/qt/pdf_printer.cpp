/*
 * Sets up a QPrinter for PDF output or for the system's default printer, and tells which of the
 * two it is.
 */
#include "cad/output/qt/pdf_printer.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace tv {

const char* const kPdfPrinterName = "PDF ファイル";

void UsePdfPrinter(QPrinter& printer, const std::string& file) {
  printer.setOutputFormat(QPrinter::PdfFormat);
  // fromStdString reads UTF-8, so the file name has to be in that encoding.
  if (!file.empty()) printer.setOutputFileName(QString::fromStdString(file));
}

bool IsPdfPrinter(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty();
}

bool UseDefaultPrinterOrPdf(QPrinter& printer) {
  const QPrinterInfo def = QPrinterInfo::defaultPrinter();
  if (!def.isNull()) {
    printer.setPrinterName(def.printerName());
    return false;
  }
  if (printer.outputFormat() != QPrinter::PdfFormat) UsePdfPrinter(printer, {});
  return true;
}

}  // namespace tv
