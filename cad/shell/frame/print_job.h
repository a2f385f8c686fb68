#pragma once
// Printing a drawing: the print loop over a QPrinter (CUPS, or a PDF file),
// the print dialog with its "印刷方法(&B)" button, the print preview, one
// job per partial drawing or layer group (tiles), a picked range, and
// continuous printing of a list of drawings as one job or one per file.
// Every page is drawn by the print renderer (cad/engine/print_render.h)
// through a PainterDevice.
//
// The frame's commands: 57607 print (with the dialog), 57608 direct print,
// 57609 preview; the print method sheet's OK runs AfterSheet.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/geometry/geo.h"

class QPainter;
class QPrintDialog;
class QPrinter;
class QWidget;

namespace tv {

class CDrawDoc;
class CDrawView;
class CDrawApp;
class CMainFrame;
class CommandMap;
class DrawSession;
class PrintProgram;
struct AppSettings;
struct PrintProgramSettings;
struct PrintRenderEnv;

// ---- rules without a printer -------------------------------------------------------

// The raster precision in percent of a page `width` pixels wide: capped at
// 25 (preview) or 30 when width x 100 / precision exceeds 10000, else at 50
// in a preview.
int PrintRasterPercent(int precision, int width, bool preview);

// Partial drawings printed as tiles: from index 1, live, used and shown
// (the used marks are refreshed first).  Saves every shown flag in its
// second byte.
std::vector<int> PrepareSubfigTiles(CDrawDoc& doc);
void RestoreSubfigTiles(CDrawDoc& doc);
void ShowOnlySubfig(CDrawDoc& doc, int index);
// Layer groups printed as tiles: used and editable, ascending.  Saves the
// 16 shown flags into saved.
std::vector<int> PrepareLayerGroupTiles(CDrawDoc& doc, std::array<std::uint8_t, 16>& saved);
void RestoreLayerGroupTiles(CDrawDoc& doc, const std::array<std::uint8_t, 16>& saved);
// Hides every editable group but g; the others keep their flag.
void ShowOnlyLayerGroup(CDrawDoc& doc, int group);

// Job titles (UTF-8, as the drawing's title, which is its file name):
// "%s - %d.%s" of a partial drawing, "%s - %x.%s" of a layer group, the
// partial drawing's or group's name given in CP932.
std::string SubfigTileTitle(const std::string& title, int index, const std::string& name);
std::string LayerGroupTileTitle(const std::string& title, int group, const std::string& name);
// The title of a one-job continuous run (UTF-8): the file name of a single
// file, else "Tevara7一括".
std::string BatchJobTitle(const std::vector<std::string>& paths);

// The renderer's settings from the program's ("Prints" and the standard
// colours' table indexes).
PrintRenderEnv PrintEnvOf(const AppSettings& settings, const PrintProgramSettings& print,
                          bool preview);

// ---- the print job ---------------------------------------------------------------------

struct PrintJobHooks {
  // The drawing printed (the view's session); null: none.
  std::function<DrawSession*()> session;
  // The program's settings ("Prints").
  std::function<AppSettings*()> settings;
  // Opens a drawing through the program's open (asks nothing); false when
  // it was not opened.
  std::function<bool(const std::string& path)> openFile;
  // Offers to save a modified drawing; false when cancelled or not saved.
  std::function<bool()> saveModified;
  // A new empty drawing.
  std::function<void()> newDrawing;
  // A message box with a string-table text.
  std::function<void(int stringId)> message;
  std::function<void(const std::string& text)> status;  // the status-bar prompt (CP932)
  std::function<void(unsigned id)> postCommand;
  std::function<void()> refreshView;
  std::function<bool()> ctrlHeld;  // Ctrl down at that moment
  // Runs the print dialog (the dialog's own exec when unset); the result
  // is QDialog's.
  std::function<int(QPrintDialog&)> runPrintDialog;
  // Runs the preview of a page loop (a QPrintPreviewDialog when unset).
  std::function<void(const std::function<void(QPrinter*)>& paint)> runPreview;
  // Before each job starts: the printer with its title (UTF-8) set (tests
  // give every job its own file here).
  std::function<void(QPrinter&, const std::string& title)> beforeJob;
};

class PrintJob {
 public:
  PrintJob();
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  PrintJobHooks& Hooks() { return hooks_; }
  // The print sheet's printer choice, last state and page hooks.
  PrintProgram& Program() { return *program_; }
  // The program's printer (its name, paper and orientation follow the
  // sheet's choice), made at its first use: the printing system is not
  // asked at the program's start.
  QPrinter& Printer();

  // 57607: refused with message 772 while range printing waits for a
  // range; else printing with the dialog.
  void OnFilePrintChecked(QWidget* parent);
  // 57608: printing without a dialog.
  void OnFilePrintDirect();
  // 57609: the preview.
  void OnPrintPreview(QWidget* parent);
  // The print method sheet closed with OK.
  void AfterSheet(CDrawDoc& doc, QWidget* parent, int rangeFlag);
  // The open drawing once, by the tile mode (0 none, 1 partial drawings,
  // 2 layer groups), one job or separate jobs.
  void PrintDocument(bool withDialog, QWidget* parent);
  // The print dialog (copies, the printer); 1 on OK.  Cancelled through
  // its "印刷方法(&B)" button: the sheet comes back.
  int PrintShowDialog(QWidget* parent);
  // Continuous printing of the checked entries of the program's list.
  void PrintBatch(QWidget* parent);

  // One page onto painter (the print loop's and the preview's).
  void PrintPage(QPainter& painter, QPrinter& printer, bool preview);
  // The pages of one job titled `title` (UTF-8: the drawing's title is
  // its file name); false when the printer could not be started.
  bool RunJob(QPrinter& printer, bool preview, const std::string& title);
  // One-job batch printing: whether the page is printed (opens the next
  // file, shows the next tile).
  bool AdvanceBatchPage(int page);

  int tileMode = 0;
  bool oneJob = false;
  bool batchPageActive = false;
  // A print preview is shown: the status bar ignores clicks and the wheel
  // is not routed.
  int bPrintPreview = 0;

 private:
  DrawSession* Session() const;
  void Message(int id) const;
  void Post(unsigned id) const;
  void PrintTilesSeparately(int mode);
  void CollectTiles();
  void RestoreTiles();
  void ShowTile(int tile);
  void EndRangePrint();

  PrintJobHooks hooks_;
  std::unique_ptr<PrintProgram> program_;
  std::unique_ptr<QPrinter> printer_;
  bool running_ = false;
  // The one-job run over files and tiles.
  std::vector<std::string> batchFiles_;
  int filesStarted_ = 0;
  int basePage_ = 0;
  int tilesLeft_ = 0;
  std::vector<int> tiles_;
  bool tilesSaved_ = false;
  std::array<std::uint8_t, 16> savedGroups_{};
  // The print settings kept for the files of a continuous run.
  std::unique_ptr<std::array<std::uint8_t, 320>> keptSettings_;
  void KeepPrintSettings(int mode);
};

// Commands 57607, 57608 and 57609 of the frame's print job into the frame's
// map, and the sheet's OK.
void RegisterPrintCommands(CommandMap& map, CMainFrame& frame, CDrawApp& app);
// The range pick of the view's drawing: its option bar (1523, 1524), its
// settings and its print.
void WirePrintArea(CMainFrame& frame, CDrawView& view);

}  // namespace tv
