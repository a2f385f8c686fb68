#pragma once
// The print method sheet "印刷方法": its pages' shared base, the printer as
// the pages see it (PrinterPort, with the program's chosen printer), the
// hooks through which the pages ask for files and show messages, and the
// command that opens the sheet.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cad/formats/print_files.h"
#include "cad/model/print_settings.h"
#include "cad/output/qt/pdf_printer.h"
#include "cad/shell/widgets/property_sheet.h"

class QWidget;

namespace tv {

class CDrawDoc;
class CMainFrame;
class CommandMap;
class DrawAppSettings;
struct AppSettings;

// ---- the printer ----------------------------------------------------------------

// The program's printer: name, paper code (the Windows paper number, -1
// when unknown) with its name, and orientation (1 portrait, 2 landscape).
// The PDF writer is a printer too (kPdfPrinterName), there on every system,
// with the file it writes when one was chosen.
struct PrinterChoice {
  std::string name;
  std::string outputFile;  // the PDF writer's file; empty: asked when printing
  int paperCode = -1;
  std::string paperName;
  int orientation = 2;
  bool orientationKnown = true;
};

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual std::vector<std::string> PrinterNames() = 0;
  virtual std::string DefaultPrinter() = 0;
  // The printer's default paper; false when the printer is unknown.
  virtual bool PaperOf(const std::string& name, int* code, std::string* paperName) = 0;
  // The name of a paper code the printer knows; empty when it does not.
  virtual std::string PaperName(const std::string& name, int code) = 0;
  // The platform's printer set-up; true when the choice changed.
  virtual bool SetupDialog(QWidget* parent, PrinterChoice& choice) = 0;
};

// The ports list the PDF writer (kPdfPrinterName, cad/output/qt/pdf_printer.h)
// after the system's printers: what a system without printers prints to.

// ---- what the pages ask of the outside --------------------------------------------

struct PrintSheetHooks {
  // Open and save dialogs: filter is a "|"-separated list, the result the
  // chosen path or empty.
  std::function<QString(QWidget*, const QString& filter, const QString& start)> openFile;
  std::function<QString(QWidget*, const QString& filter, const QString& start)> saveFile;
  std::function<QStringList(QWidget*, const QString& title, const QString& filter,
                            const QString& start)>
      openFiles;
  std::function<void(QWidget*, int stringId)> warn;  // a warning box with a string-table text
  std::function<void()> beep;
  std::function<bool(std::uint32_t& rgb, QWidget*)> chooseColor;
  // The recent lists (keys 260, 261, 300): add, entries newest first.
  std::function<void(int key, const QString& path)> addRecent;
  std::function<QStringList(int key)> recentFiles;
};

// The state of the sheet's last run.
struct PrintSheetState {
  bool batchPageActive = false;  // the continuous page was left last
  bool methodClicked = false;  // the sheet was reached from the print dialog
  bool oneJob = false;
  int tileMode = 0;
  bool areaByCorners = false;
  int areaPaper = 3;
  int areaAnchor = 0;
  bool areaPaperSet = false;
};

// What the print sheet keeps for the program's run: the printer port (the
// system's printers unless a test sets one), the program's printer, the
// state of the sheet's last run and the hooks of its pages.  The print
// job owns it.
class PrintProgram {
 public:
  PrintProgram();  // the pages' own file, message and colour windows
  ~PrintProgram();
  PrintProgram(const PrintProgram&) = delete;
  PrintProgram& operator=(const PrintProgram&) = delete;

  // The port the sheet uses (the system's printers unless one was set).
  PrinterPort& Port();
  // Another port (null: the system's printers again); the program's
  // printer is chosen afresh.
  void SetPort(std::unique_ptr<PrinterPort> port);
  // The program's printer; filled from the default printer the first time.
  PrinterChoice& Printer();
  bool HasPrinter();
  // Makes the named printer the program's, with the paper code when above 0
  // and the orientation when above 0; message 926 when it is unknown.
  bool SelectPrinter(const std::string& name, int paperCode, int orientation, QWidget* parent);
  void SetOrientation(int orientation);

  PrintSheetHooks hooks;
  PrintSheetState sheet;
  // The continuous-print list and the list file last read or written; the
  // continuous page edits a copy and hands it back.
  PrintList printList;
  std::string printListFile;
  // Called after the sheet closed with OK: the print run (the print job
  // sets it).  Unset: the settings are kept and nothing is printed.
  std::function<void(CDrawDoc& doc, QWidget* parent, int rangeFlag)> afterSheet;

 private:
  std::unique_ptr<PrinterPort> port_;
  PrinterChoice printer_;
  bool printerFilled_ = false;
};

// ---- pages ------------------------------------------------------------------------

// The program's settings the pages read and write (the "Prints" values),
// and the group writer.
struct PrintSheetEnv {
  CDrawDoc* doc = nullptr;
  PrintProgram* print = nullptr;
  AppSettings* settings = nullptr;
  // The program's print settings: "既定値に設定" renews their default
  // record; null: not renewed.
  PrintProgramSettings* program = nullptr;
  std::function<void(int group)> saveGroup;
  bool strokeFontFound = true;
};

class CPrintPage : public CBasePropertyPage {
  Q_OBJECT
 public:
  CPrintPage(int templateId, PrintSheetEnv& env, QWidget* parent = nullptr);
  // Leaving the page (another page or OK): false keeps the page.
  virtual bool OnKillActive() { return true; }
  virtual void OnCancelPage() {}

 protected:
  PrintSheetEnv& env_;
  PrintProgram& Print() { return *env_.print; }
  void Beep();
  void Warn(int stringId);
};

// The sheet: OK and a change of page ask the page being left.
class CPrintSheet : public CBasePropertySheet {
  Q_OBJECT
 public:
  CPrintSheet(QWidget* parent, int firstPage);
  void accept() override;
  void reject() override;
  int ActivePageIndex() const;

 private:
  int current_ = 0;
  bool switching_ = false;
};

// Builds and runs the sheet over the drawing (pages in order: method,
// continuous, line pitch, width and colour, the raster page when an
// overlay is loaded, other) and copies its values back.  Returns the
// sheet's result (1 OK).
int RunPrintMethodSheet(PrintSheetEnv& env, QWidget* parent, int* rangeFlag);

// Command 33182 "印刷(&P)..." over the program's settings and the print
// job's sheet state; the pages' recent lists are the settings' lists.
void RegisterPrintMethodCommand(CommandMap& map, CMainFrame& frame, DrawAppSettings& settings,
                                PrintProgram& print);

// Fills the program's print settings from the settings: the standard
// colour indexes and the default record.
void SyncPrintSettings(const AppSettings& settings, const std::array<int, 16>& standardIndexes,
                       PrintProgramSettings& print);
tagPRINTSET PrintDefaultsOf(const AppSettings& settings);

}  // namespace tv
