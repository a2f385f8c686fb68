#pragma once
// The PDF writer as a printer of its own, there on every system: what the
// programs print to when the system has no printer, listed after the
// system's printers under one name.
#include <string>

class QPrinter;

namespace tv {

// The name under which the programs show and store the PDF writer.
extern const char* const kPdfPrinterName;

// Makes printer write a PDF file: file when given, else the file stays to
// be chosen (an empty file leaves the one set before).
void UsePdfPrinter(QPrinter& printer, const std::string& file);
// Whether printer writes a PDF file rather than print on a system printer
// (a printer without a name is Qt's PDF writer).
bool IsPdfPrinter(const QPrinter& printer);
// Points printer at the system's default printer; without one, at the PDF
// writer (keeping its file when it already writes one).  True when it is
// the PDF writer.
bool UseDefaultPrinterOrPdf(QPrinter& printer);

}  // namespace tv
