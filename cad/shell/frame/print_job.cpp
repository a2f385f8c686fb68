/*
 * Turns the open drawing, or a list of drawings, into print jobs. Jobs go through RunJob, which
 * starts a painter on the printer and has PrintPage draw the pages: one page without a file list,
 * while with a list AdvanceBatchPage opens files and switches tiles between pages. A tile is made
 * by changing the drawing's own shown flags, so these must be saved first and put back while the
 * same drawing is still open. AfterSheet copies the sheet's choices into the job and picks the
 * route: list, range pick or plain print. The frame, view and settings are reached through hooks,
 * which the last two functions fill in.
 */
#include "cad/shell/frame/print_job.h"

#include "cad/output/qt/picture_items.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cad/commands/print_area_commands.h"
#include "cad/engine/option_bar_model.h"
#include "cad/engine/print_render.h"
#include "cad/formats/print_files.h"
#include "cad/model/doc_summary.h"
#include "cad/model/draw_doc.h"
#include "cad/model/print_settings.h"
#include "cad/output/qt/image_device.h"
#include "cad/output/qt/painter_device.h"
#include "cad/output/qt/pdf_printer.h"
#include "cad/res/command_router.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/print_paper_dlg.h"
#include "cad/shell/dialogs/print_sheet_page.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/file_commands.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/frame/ui_globals.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/view/draw_view.h"
#include "common/geometry/paper.h"
#include "platform/cp932.h"

namespace tv {

namespace {

constexpr unsigned kCmdPrint = 57607;
constexpr unsigned kCmdPrintDirect = 57608;
constexpr unsigned kCmdPrintPreview = 57609;
constexpr unsigned kCmdPrintMethod = 33182;
constexpr unsigned kCmdNewDrawing = 57600;
constexpr int kMsgNoRange = 772;
constexpr int kMsgNoRasterMemory = 945;
constexpr int kStripPrintArea = 543;
constexpr int kIdcPrintAreaCorners = 1523;
constexpr int kIdcPrintAreaPaper = 1524;
constexpr int kIdcPrintAreaPrint = 1794;  // "印刷": shown while a range is picked

// Raster pages larger than this are not attempted.
constexpr qint64 kMaxRasterBytes = qint64{1} << 31;

QString FromCp932(const std::string& s) { return QString::fromUtf8(cw::Cp932ToUtf8(s).c_str()); }

// Reads a fixed-size name field: strnlen stops at size, so a name that fills its array without a
// terminating zero is not read past its end.
std::string NameOf(const char* bytes, std::size_t size) {
  return std::string(bytes, strnlen(bytes, size));
}

// Resets a flag on every way out.
struct FlagScope {
  bool& flag;
  explicit FlagScope(bool& f) : flag(f) { flag = true; }
  ~FlagScope() { flag = false; }
  // A copy's destructor would clear the flag while the first scope is still running.
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;
};

}  // namespace

// ---- rules --------------------------------------------------------------------------------

int PrintRasterPercent(int precision, int width, bool preview) {
  int p = std::clamp(precision, 1, 100);
  // Width 4800 at precision 40 gives 480000 / 40 = 12000, over 10000, so 30 for a print and 25 for
  // a preview. At precision 60 it gives 8000, so a print keeps 60 and a preview drops to 50.
  if (width * 100 / p > 10000) p = std::min(p, preview ? 25 : 30);
  else if (preview) p = std::min(p, 50);
  return p;
}

// The shown flag is copied to shown2 for every index from 1, not only for the tiles, because
// ShowOnlySubfig later overwrites them all. A second call before RestoreSubfigTiles would save the
// tile's flags over the real ones.
std::vector<int> PrepareSubfigTiles(CDrawDoc& doc) {
  doc.MarkUsedItemsAndCurrentSubfig();
  std::vector<int> tiles;
  for (int i = 1; i < doc.m_Subfigs.Count(); ++i) {
    tagSUBFIG& s = doc.m_Subfigs[i];
    s.shown2 = s.shown;
    if (s.state >= 0 && s.used && s.shown) tiles.push_back(i);
  }
  return tiles;
}

void RestoreSubfigTiles(CDrawDoc& doc) {
  for (int i = 1; i < doc.m_Subfigs.Count(); ++i) doc.m_Subfigs[i].shown = doc.m_Subfigs[i].shown2;
}

void ShowOnlySubfig(CDrawDoc& doc, int index) {
  for (int i = 1; i < doc.m_Subfigs.Count(); ++i) doc.m_Subfigs[i].shown = i == index ? 1 : 0;
}

// All 16 flags are saved, whether or not the group becomes a tile. The caller keeps the array and
// must hand the same one back for the same drawing.
std::vector<int> PrepareLayerGroupTiles(CDrawDoc& doc, std::array<std::uint8_t, 16>& saved) {
  doc.UpdateLayersInUse(false);
  std::vector<int> tiles;
  for (int g = 0; g < 16; ++g) {
    saved[static_cast<std::size_t>(g)] = doc.m_LayerGroups[g].shown;
    if (doc.m_LayerGroups[g].used && doc.m_LayerGroups[g].editable) tiles.push_back(g);
  }
  return tiles;
}

void RestoreLayerGroupTiles(CDrawDoc& doc, const std::array<std::uint8_t, 16>& saved) {
  for (int g = 0; g < 16; ++g) doc.m_LayerGroups[g].shown = saved[static_cast<std::size_t>(g)];
}

// Groups that are not editable keep their flag, so those that are visible appear on every tile as
// a common background.
void ShowOnlyLayerGroup(CDrawDoc& doc, int group) {
  for (int g = 0; g < 16; ++g)
    if (doc.m_LayerGroups[g].editable) doc.m_LayerGroups[g].shown = g == group ? 1 : 0;
}

std::string SubfigTileTitle(const std::string& title, int index, const std::string& name) {
  return title + " - " + std::to_string(index) + "." + cw::Cp932ToUtf8(name);
}

// The group number is one hex digit: group 10 gives "title - a.name". Only the name is converted,
// since the title is UTF-8 already.
std::string LayerGroupTileTitle(const std::string& title, int group, const std::string& name) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%x", group & 0xF);
  return title + " - " + hex + "." + cw::Cp932ToUtf8(name);
}

std::string BatchJobTitle(const std::vector<std::string>& paths) {
  if (paths.size() == 1) return std::filesystem::path(paths.front()).filename().string();
  return "Tevara7一括";
}

PrintRenderEnv PrintEnvOf(const AppSettings& settings, const PrintProgramSettings& print,
                          bool preview) {
  const auto& p = settings.prints;
  PrintRenderEnv env;
  env.referenceColour = p.View_Color;
  env.standardIndexes = print.standardIndexes;
  env.flatLineEnds = p.Pen_Flat != 0;
  env.markerWidthIndex = p.Marker_Wide;
  env.overlayWidthIndex = p.Refer_Wide;
  // At least one dot, so a zero or negative setting never reaches the renderer as a fill width.
  env.fillDots = std::max(1, p.Ami_Wide);
  env.preview = preview;
  env.strokeTexts = p.Stroke != 0;
  env.strokeWidthIndex = p.Stroke_Wide;
  env.sameSizeWidths = p.Wide_Equ != 0;
  env.paintPictures = [](CDrawDoc& doc, DrawContext* dc, bool behind) {
    PaintImageItems(doc, *dc, behind);
  };
  return env;
}

// ---- the job ---------------------------------------------------------------------------------

PrintJob::PrintJob() : program_(std::make_unique<PrintProgram>()) {}
PrintJob::~PrintJob() = default;

QPrinter& PrintJob::Printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

DrawSession* PrintJob::Session() const { return hooks_.session ? hooks_.session() : nullptr; }

void PrintJob::Message(int id) const {
  if (hooks_.message) hooks_.message(id);
}

void PrintJob::Post(unsigned id) const {
  if (hooks_.postCommand) hooks_.postCommand(id);
}

// Mode 0 takes an image of the open drawing's print settings, mode 1 writes it into the drawing
// now open, and any other value drops it. Mode 1 does nothing when no image was taken.
void PrintJob::KeepPrintSettings(int mode) {
  DrawSession* s = Session();
  if (mode == 0) {
    if (!s) return;
    keptSettings_ = std::make_unique<std::array<std::uint8_t, 320>>(
        PrintSetImage(s->doc.m_Native.printSettings));
  } else if (mode == 1) {
    if (!s || !keptSettings_) return;
    s->doc.m_Native.printSettings = PrintSetFromImage(keptSettings_->data());
    // The printer holds its own orientation, so it has to be set along with the drawing's
    // settings.
    Printer().setPageOrientation(s->doc.m_Native.printSettings.orientation == 0
                                     ? QPageLayout::Portrait
                                     : QPageLayout::Landscape);
  } else {
    keptSettings_.reset();
  }
}

// Draws the session's current drawing with its current shown flags; choosing the file and the tile
// is done before the call. It returns without drawing when there is no session, no settings or no
// active painter.
void PrintJob::PrintPage(QPainter& painter, QPrinter& printer, bool preview) {
  DrawSession* s = Session();
  AppSettings* S = hooks_.settings ? hooks_.settings() : nullptr;
  if (!s || !S || !painter.isActive()) return;
  CDrawDoc& doc = s->doc;
  const tagPRINTSET& set = doc.m_Native.printSettings;
  const int w = painter.device()->width(), h = painter.device()->height();
  // Device pixels per millimetre: a 600 dpi printer gives 600 / 25.4, about 23.62.
  const double pxPerMm = printer.resolution() / 25.4;
  PrintRange& range = s->printAreaCommands->Range();
  if (range.on && !range.picked) {
    // Nothing to print; a preview page says why.
    if (preview) {
      QFont font;
      // A 12 point font in device pixels, as pxPerMm x 25.4 is the dpi again: at 600 dpi about 12
      // x 600 / 72 = 100 pixels, and never below 8.
      font.setPixelSize(std::max(8, static_cast<int>(12 * pxPerMm * 25.4 / 72)));
      font.setBold(true);
      painter.save();
      painter.setFont(font);
      painter.setPen(Qt::black);
      painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter, FromCp932(doc.LoadString(kMsgNoRange)));
      painter.restore();
    }
    return;
  }
  PrintPageSetup page;
  page.printArea = range.on && range.picked;
  // The window is the part of the drawing that goes on the page: the picked range, or the
  // drawing's paper when range printing is off.
  page.window = page.printArea ? tagBLINE{range.lo, range.hi} : s->memory.paper;
  page.deviceRect = {0, 0, w, h};
  if (set.method == 1) page.deviceRect = {1, 1, w - 1, h - 1};
  page.rotate = set.rotate != 0;
  page.offsetMm = {set.moveX, set.moveY};
  PrintRenderEnv env = PrintEnvOf(*S, s->settings.print, preview);
  // Borrowed from the session, not copied, so env must not be used after the session is gone.
  env.display = &s->settings.display;
  env.overlayColour = s->settings.display.crReference;
  env.showCheckOverlay = s->settings.display.bShowCheckOverlay != 0;

  // Without a check overlay to print (none loaded, or hidden) the page is
  // drawn as vectors.
  if (!doc.m_File.overlay || !env.showCheckOverlay) {
    PainterDevice device(&painter, true, pxPerMm, pxPerMm);
    RenderPage(doc, s->drawer, device, page, env);
    return;
  }
  // With a check overlay the page goes through a raster of the precision's
  // size: everything in it (form 0), or the overlay laid over the vector
  // page with white transparent (form 1).
  const int percent = PrintRasterPercent(S->prints.Precision, w, preview);
  // The raster keeps the page's proportions: in a preview with precision 100, a page 4000 pixels
  // wide is held to 50 percent and gets a raster 2000 wide. Fractions are cut off, so a very small
  // page can reach 0, which is caught below.
  const int rw = percent == 100 ? w : static_cast<int>(percent / 100.0 * w);
  const int rh = percent == 100 ? h : static_cast<int>(percent / 100.0 * h);
  const int bits = S->prints.Color_Bits;
  const QImage::Format format = bits == 0   ? QImage::Format_RGB16
                                : bits == 1 ? QImage::Format_RGB888
                                            : QImage::Format_RGB32;
  // Computed in 64 bits because the product can pass the int range: 30000 x 20000 x 4 is
  // 2,400,000,000. That is also over the limit, so such a raster is refused.
  const qint64 bytes = qint64{rw} * rh * (bits == 0 ? 2 : bits == 1 ? 3 : 4);
  QImage raster;
  if (rw > 0 && rh > 0 && bytes <= kMaxRasterBytes) raster = QImage(rw, rh, format);
  // Reached for an empty size, a size over the limit and a failed allocation alike. It comes
  // before the vector pass, so in form 1 the vectors are not drawn either.
  if (raster.isNull()) {
    Message(kMsgNoRasterMemory);
    return;
  }
  // A new QImage has undefined contents. White is also the colour that the mask below turns
  // transparent, so untouched pixels let the vector page show through.
  raster.fill(Qt::white);
  const bool overlayOnly = S->prints.Form == 1;
  if (overlayOnly) {
    PrintRenderEnv vectorEnv = env;
    // The overlay is left out of the vector pass, as the raster pass below adds it; otherwise it
    // would be drawn twice.
    vectorEnv.showCheckOverlay = false;
    PainterDevice device(&painter, true, pxPerMm, pxPerMm);
    RenderPage(doc, s->drawer, device, page, vectorEnv);
  }
  {
    // The enclosing braces end this painter before the raster is converted or drawn below.
    QPainter rp(&raster);
    // The scale shrinks with the raster so that millimetres stay true: 23.62 pixels per mm on the
    // page become 11.81 on a raster of half the width.
    const double rasterPxPerMm = pxPerMm * rw / std::max(1, w);
    PainterDevice device(&rp, true, rasterPxPerMm, rasterPxPerMm);
    PrintPageSetup rasterPage = page;
    rasterPage.deviceRect = {0, 0, rw, rh};
    rasterPage.rotate = false;
    rasterPage.overlayOnly = overlayOnly;
    RenderPage(doc, s->drawer, device, rasterPage, env);
  }
  if (overlayOnly) {
    // The raster formats have no alpha channel, so a 32-bit copy with one is needed before pixels
    // can be made transparent.
    QImage masked = raster.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < masked.height(); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(masked.scanLine(y));
      for (int x = 0; x < masked.width(); ++x)
        if ((row[x] & 0xFFFFFFu) == 0xFFFFFFu) row[x] = 0;
    }
    // Drawing into the full page rectangle scales the smaller raster back up to page size.
    painter.drawImage(QRect(0, 0, w, h), masked);
  } else {
    painter.drawImage(QRect(0, 0, w, h), raster);
  }
}

// A call made while a job is running returns false at once, so the file and tile counters are not
// advanced by two loops. Title and beforeJob come before begin because the painter's start opens
// the print job with the settings held at that moment.
bool PrintJob::RunJob(QPrinter& printer, bool preview, const std::string& title) {
  if (running_) return false;
  const FlagScope running(running_);
  printer.setDocName(QString::fromStdString(title));
  if (hooks_.beforeJob) hooks_.beforeJob(printer, title);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  const bool batch = !batchFiles_.empty();
  for (int page = 1;; ++page) {
    // Asked before newPage: when no file or tile is left the loop ends here without feeding an
    // empty last page, and a new file's orientation is set before its page starts.
    if (batch && !AdvanceBatchPage(page)) break;
    if (page > 1 && !printer.newPage()) break;
    PrintPage(painter, printer, preview);
    if (!batch) break;
  }
  painter.end();
  return true;
}

// Saves the shown flags and lists the tiles for the current tileMode. The mode and the open
// drawing must stay the same until RestoreTiles, and a second call before it would save flags
// already changed by ShowTile.
void PrintJob::CollectTiles() {
  DrawSession* s = Session();
  tiles_.clear();
  if (!s) return;
  if (tileMode == 1) tiles_ = PrepareSubfigTiles(s->doc);
  else if (tileMode == 2) tiles_ = PrepareLayerGroupTiles(s->doc, savedGroups_);
  // Set even when no tile was found, since the flags were saved all the same.
  tilesSaved_ = tileMode != 0;
}

// Acts once per CollectTiles: tilesSaved_ is cleared at the end, so callers may call it on every
// way out, even after a cancelled dialog.
void PrintJob::RestoreTiles() {
  DrawSession* s = Session();
  if (!s || !tilesSaved_) return;
  if (tileMode == 1) RestoreSubfigTiles(s->doc);
  else if (tileMode == 2) RestoreLayerGroupTiles(s->doc, savedGroups_);
  tilesSaved_ = false;
}

void PrintJob::ShowTile(int tile) {
  DrawSession* s = Session();
  if (!s) return;
  if (tileMode == 1) ShowOnlySubfig(s->doc, tile);
  else if (tileMode == 2) ShowOnlyLayerGroup(s->doc, tile);
}

// basePage_ is the page on which the current file began, and tilesLeft_ counts its tiles after the
// first. With 3 tiles from page 1, tilesLeft_ is 2: pages 2 and 3 show tiles_[0] and tiles_[1],
// and page 4 exceeds 1 + 2, so the flags are restored and the next file is opened.
bool PrintJob::AdvanceBatchPage(int page) {
  if (page == basePage_) return true;
  if (tilesLeft_ > 0) {
    if (page <= basePage_ + tilesLeft_) {
      ShowTile(tiles_[static_cast<std::size_t>(page - basePage_ - 1)]);
      return true;
    }
    RestoreTiles();
  } else if (tilesSaved_) {
    // A file with a single tile, or none, leaves tilesLeft_ at 0 but still has saved flags to put
    // back before another drawing replaces it.
    RestoreTiles();
  }
  if (filesStarted_ >= static_cast<int>(batchFiles_.size())) return false;
  const std::string& next = batchFiles_[static_cast<std::size_t>(filesStarted_)];
  DrawSession* s = Session();
  // A drawing that is already open is printed as it stands, without being opened again and without
  // the kept settings being written into it.
  if (!s || s->doc.GetPathName() != next) {
    if (hooks_.openFile && hooks_.openFile(next)) KeepPrintSettings(1);
  }
  // Checked after the opening, so a stop requested while a file loads ends the job before that
  // file's page.
  if (IsDrawAbortRequested()) return false;
  ++filesStarted_;
  basePage_ = page;
  tilesLeft_ = 0;
  tiles_.clear();
  if (tileMode != 0) {
    CollectTiles();
    if (!tiles_.empty()) {
      // The first tile belongs to this page, so it is shown now and taken off the list. A file
      // without tiles still gets this one page, drawn with its flags unchanged.
      ShowTile(tiles_.front());
      tiles_.erase(tiles_.begin());
      tilesLeft_ = static_cast<int>(tiles_.size());
    }
  }
  return true;
}

int PrintJob::PrintShowDialog(QWidget* parent) {
  PrintSheetState& st = program_->sheet;
  QPrintDialog dialog(&Printer(), parent);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, !oneJob && batchFiles_.empty());
  dialog.setMinMax(1, 1);
  // Cleared for every run, as OnFilePrintChecked reads it afterwards to tell a plain cancel from
  // the method button.
  st.methodClicked = false;
  // The button is added only when the dialog has a button box among its Qt children; otherwise the
  // dialog runs without it.
  if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
    QPushButton* method =
        box->addButton(QString::fromUtf8("印刷方法(&B)"), QDialogButtonBox::ActionRole);
    method->setObjectName(QStringLiteral("printMethodButton"));
    QObject::connect(method, &QPushButton::clicked, &dialog, [&dialog, &st] {
      st.methodClicked = true;
      // Closes the dialog as a cancel, so callers get 0 and print nothing; methodClicked keeps the
      // difference.
      dialog.reject();
    });
  }
  const int r = hooks_.runPrintDialog ? hooks_.runPrintDialog(dialog) : dialog.exec();
  if (r == QDialog::Accepted) {
    Printer().setCollateCopies(false);
    return 1;
  }
  if (st.methodClicked) Post(kCmdPrintMethod);
  return 0;
}

// Ends the running command and begins the range pick again, so that one range print leads on to
// the next pick. Does nothing when range printing is off.
void PrintJob::EndRangePrint() {
  DrawSession* s = Session();
  if (!s || !s->printAreaCommands->Range().on) return;
  s->engine.EndCommand(true);
  s->printAreaCommands->BeginPrintArea();
}

void PrintJob::OnFilePrintChecked(QWidget* parent) {
  DrawSession* s = Session();
  if (!s) return;
  const PrintRange& range = s->printAreaCommands->Range();
  if (range.on && !range.picked) {
    Message(kMsgNoRange);
    return;
  }
  if (PrintShowDialog(parent) != 1) {
    // After the method button the sheet comes back and sets the range anew, so the pick is
    // restarted only on a plain cancel.
    if (!program_->sheet.methodClicked) EndRangePrint();
    return;
  }
  RunJob(Printer(), false, s->doc.GetTitle());
  EndRangePrint();
  if (hooks_.refreshView) hooks_.refreshView();
}

void PrintJob::OnFilePrintDirect() {
  DrawSession* s = Session();
  if (!s) return;
  RunJob(Printer(), false, s->doc.GetTitle());
  if (hooks_.refreshView) hooks_.refreshView();
}

void PrintJob::OnPrintPreview(QWidget* parent) {
  DrawSession* s = Session();
  if (!s) return;
  // A half-finished command is ended and reset before the preview takes over.
  s->engine.EndCommand(true);
  s->engine.ResetCommand(true);
  const std::string title = s->doc.GetTitle();
  auto paint = [this, title](QPrinter* printer) {
    if (!printer) return;
    const bool batch = !batchFiles_.empty();
    if (batch) {
      // The preview can ask for its pages again, for instance after a layout change, so a list has
      // to start from its first file on each call.
      filesStarted_ = 0;
      basePage_ = 0;
      tilesLeft_ = 0;
    }
    RunJob(*printer, true, title);
  };
  bPrintPreview = 1;
  // Clears the flag when the function is left, which is after EndRangePrint and not as soon as the
  // dialog closes.
  struct PreviewFlag {
    int& flag;
    ~PreviewFlag() { flag = 0; }
  } previewFlag{bPrintPreview};
  if (hooks_.runPreview) {
    hooks_.runPreview(paint);
  } else {
    QPrintPreviewDialog dialog(&Printer(), parent);
    dialog.setWindowTitle(QString::fromUtf8("印刷プレビュー"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
    dialog.resize(1000, 760);
    dialog.exec();
  }
  EndRangePrint();
  // Read after the preview has closed: Ctrl held at that moment brings the print method sheet
  // back.
  const bool ctrl = hooks_.ctrlHeld ? hooks_.ctrlHeld()
                                    : (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
  if (ctrl) Post(kCmdPrintMethod);
}

// Prints one job per tile, each named after its tile. The file list must be empty here, so that
// RunJob prints a single page and leaves the choice of tile to this loop.
void PrintJob::PrintTilesSeparately(int mode) {
  DrawSession* s = Session();
  if (!s) return;
  CDrawDoc& doc = s->doc;
  const std::string title = doc.GetTitle();
  tileMode = mode;
  CollectTiles();
  // Puts the shown flags back on every way out, including a stop between two tiles.
  struct Restore {
    PrintJob* job;
    ~Restore() { job->RestoreTiles(); }
  } restore{this};
  const std::vector<int> tiles = tiles_;
  for (const int t : tiles) {
    ShowTile(t);
    std::string name;
    if (mode == 1) {
      const tagSUBFIG& f = doc.m_Subfigs[t];
      name = SubfigTileTitle(title, t, NameOf(f.name, sizeof f.name));
    } else {
      const tagLAYERGROUP& g = doc.m_LayerGroups[t];
      name = LayerGroupTileTitle(title, t, NameOf(g.name, sizeof g.name));
    }
    RunJob(Printer(), false, name);
    if (IsDrawAbortRequested()) break;
  }
}

void PrintJob::PrintDocument(bool withDialog, QWidget* parent) {
  DrawSession* s = Session();
  if (!s) return;
  if (tileMode == 0) {
    if (!withDialog) {
      OnFilePrintDirect();
      return;
    }
    // A single plain page is not a combined job; clearing this also lets PrintShowDialog offer its
    // page range.
    if (batchFiles_.empty()) oneJob = false;
    OnFilePrintChecked(parent);
    return;
  }
  if (oneJob) {
    // The open drawing becomes a list of one, so that AdvanceBatchPage walks its tiles as pages of
    // one job. Its path equals the open one, so it is not opened again. Adding it before the
    // dialog also turns the page range option off.
    batchFiles_.push_back(s->doc.GetPathName());
    filesStarted_ = 0;
    basePage_ = 0;
    tilesLeft_ = 0;
    if (!withDialog || PrintShowDialog(parent) == 1)
      RunJob(Printer(), false, s->doc.GetTitle());
    RestoreTiles();
    batchFiles_.clear();
  } else {
    if (withDialog && PrintShowDialog(parent) != 1) return;
    PrintTilesSeparately(tileMode);
  }
  if (hooks_.refreshView) hooks_.refreshView();
}

void PrintJob::PrintBatch(QWidget* parent) {
  DrawSession* s = Session();
  if (!s) return;
  // With range printing off, PrintPage takes the whole paper as its window.
  s->printAreaCommands->Range().on = false;
  batchFiles_.clear();
  for (const PrintListEntry& e : program_->printList)
    if (e.checked) batchFiles_.push_back(e.path);
  if (batchFiles_.empty()) {
    if (tileMode != 0) PrintDocument(true, parent);
    return;
  }
  // Unsaved changes are never dropped: a cancelled or failed save stops
  // the run and the drawing stays as it was.
  if (s->doc.IsModified()) {
    // A missing hook counts as a refusal, so a modified drawing is never replaced without a
    // successful save.
    if (!hooks_.saveModified || !hooks_.saveModified()) {
      batchFiles_.clear();
      return;
    }
  }
  // Read after the save, which may have given the drawing its file name; the way back at the end
  // depends on this path.
  const std::string path = s->doc.GetPathName();
  const std::string title = s->doc.GetTitle();
  // Must come before the first file is opened, because it copies the settings of the drawing open
  // now.
  KeepPrintSettings(0);
  // Runs at the very end, after the first drawing is open again. That drawing is reopened without
  // KeepPrintSettings(1), so the kept settings are not written into it.
  struct Free {
    PrintJob* job;
    ~Free() {
      job->KeepPrintSettings(-1);
      job->batchFiles_.clear();
    }
  } freeOnExit{this};
  bool tilesUsed = tileMode != 0;
  if (oneJob) {
    filesStarted_ = 0;
    basePage_ = 0;
    tilesLeft_ = 0;
    if (PrintShowDialog(parent) == 1) RunJob(Printer(), false, BatchJobTitle(batchFiles_));
    // Needed when a stop or a failed new page ends the job in the middle of a file's tiles; after
    // a normal end the flags are already back and this does nothing.
    RestoreTiles();
  } else if (PrintShowDialog(parent) == 1) {
    const std::vector<std::string> files = batchFiles_;
    // With the list emptied, PrintDocument prints just the drawing opened here; a filled list
    // would make RunJob walk all the files for each of them.
    batchFiles_.clear();
    const int count = static_cast<int>(files.size());
    for (int i = 0; i < count; ++i) {
      const std::string& f = files[static_cast<std::size_t>(i)];
      if (hooks_.status) {
        char head[32];
        std::snprintf(head, sizeof head, "%d/%d ", i + 1, count);
        hooks_.status(head + cw::Utf8ToCp932(f));
      }
      // A file that cannot be opened is skipped and the run goes on with the next.
      if (hooks_.openFile && hooks_.openFile(f)) {
        KeepPrintSettings(1);
        PrintDocument(false, parent);
      }
      if (IsDrawAbortRequested()) break;
    }
  }
  // Back to the drawing that was open.
  DrawSession* now = Session();
  // The session is asked for again, as the files were opened in between. If the first drawing had
  // no path or its file is gone, an empty drawing takes the place of the last printed one.
  if (now && now->doc.GetPathName() != path) {
    std::error_code ec;
    // The error_code form reports a failed look-up as false instead of throwing.
    if (!path.empty() && std::filesystem::exists(path, ec) && hooks_.openFile) hooks_.openFile(path);
    else if (hooks_.newDrawing) hooks_.newDrawing();
    (void)title;
  } else if (tilesUsed && hooks_.refreshView) {
    hooks_.refreshView();
  }
}

// Takes the three routes in a fixed order: a list of files wins over a range, and a range over a
// plain print. Counters and list are cleared first so that nothing from an earlier job carries
// over.
void PrintJob::AfterSheet(CDrawDoc& doc, QWidget* parent, int rangeFlag) {
  DrawSession* s = Session();
  if (!s) return;
  const PrintSheetState& st = program_->sheet;
  tileMode = st.tileMode;
  oneJob = st.oneJob;
  batchPageActive = st.batchPageActive;
  PrintAreaCommands& area = *s->printAreaCommands;
  area.Range().on = rangeFlag != 0;
  area.Settings().byCorners = st.areaByCorners;
  area.Settings().paper = st.areaPaper;
  area.Settings().anchor = st.areaAnchor;
  filesStarted_ = 0;
  basePage_ = 0;
  tilesLeft_ = 0;
  batchFiles_.clear();
  // A copy count chosen in an earlier print dialog does not carry over to this job.
  Printer().setCopyCount(1);
  Printer().setCollateCopies(oneJob);
  Printer().setPageOrientation(doc.m_Native.printSettings.orientation == 0
                                   ? QPageLayout::Portrait
                                   : QPageLayout::Landscape);
  if (program_->HasPrinter() && program_->Printer().name == kPdfPrinterName) {
    // The PDF writer: the print dialog starts on it, with its file when
    // one was chosen.
    UsePdfPrinter(Printer(), program_->Printer().outputFile);
  } else if (program_->HasPrinter()) {
    const QPrinterInfo info =
        QPrinterInfo::printerInfo(QString::fromStdString(program_->Printer().name));
    // When the system does not know the chosen name, the printer set before stays in use.
    if (!info.isNull()) Printer().setPrinterName(info.printerName());
  }
  if (batchPageActive) {
    PrintBatch(parent);
  } else if (area.Range().on) {
    // The range is picked in unturned axes: an axis angle in force is
    // switched off (grid erased and drawn again).
    if (s->axisCommands.OnUpdateToggleAxisAngle()) {
      // The angle is taken from the drawing context when there is one, else from the document.
      // Toggling only at a nonzero angle matters, because at zero the same call would switch an
      // angle on.
      const DrawContext* dc = s->axisCommands.Context();
      if ((dc ? dc->mapping.axisAngle : doc.Angles().m_dAxisAngle) != 0.0)
        s->axisCommands.OnToggleAxisAngle();
    }
    // Nothing is printed yet: the print follows later through the print hook set in WirePrintArea.
    area.BeginPrintArea();
  } else {
    if (CDocSummaryProps* sum = doc.Summary()) sum->RecordPrintDate();
    PrintDocument(true, parent);
  }
  batchFiles_.clear();
}

void RegisterPrintCommands(CommandMap& map, CMainFrame& frame, CDrawApp& app) {
  PrintJob& job = frame.Printing();
  PrintJobHooks& k = job.Hooks();
  // Looked up at every call, so the hooks follow the view the frame has at that moment and get
  // null when it has none.
  auto view = [&frame]() { return dynamic_cast<CDrawView*>(frame.DrawView()); };
  k.session = [view]() -> DrawSession* {
    CDrawView* v = view();
    return v ? &v->Session() : nullptr;
  };
  k.settings = [&app]() -> AppSettings* { return &app.Settings().values; };
  k.openFile = [&frame](const std::string& path) {
    return frame.Files() && frame.Files()->OpenDocumentFile(path);
  };
  k.saveModified = [&frame] { return frame.Files() && frame.Files()->SaveModified(); };
  k.newDrawing = [&app] { app.SendCommand(kCmdNewDrawing); };
  k.message = [&frame, view](int id) {
    CDrawView* v = view();
    if (!v) return;
    v->Session().engine.Host().MessageBox(v->Session().doc.LoadString(static_cast<unsigned>(id)),
                                          0x30);
    (void)frame;
  };
  k.status = [view](const std::string& text) {
    if (CDrawView* v = view()) v->Session().engine.Host().SetMessagePaneText(text);
  };
  k.postCommand = [&app](unsigned id) { app.PostCommand(id); };
  k.refreshView = [view] {
    if (CDrawView* v = view()) v->RefreshView();
  };
  map.On(kCmdPrint, [&job, &frame] { job.OnFilePrintChecked(&frame); });
  map.On(kCmdPrintDirect, [&job] { job.OnFilePrintDirect(); });
  map.On(kCmdPrintPreview, [&job, &frame] { job.OnPrintPreview(&frame); });
  job.Program().afterSheet = [&job](CDrawDoc& doc, QWidget* parent, int rangeFlag) {
    job.AfterSheet(doc, parent, rangeFlag);
  };
}

// Joins the view's range pick to the option bar, the sheet state and the job. The hooks hold
// references to the frame, the view and its session, so these must outlive them.
void WirePrintArea(CMainFrame& frame, CDrawView& view) {
  PrintJob& job = frame.Printing();
  PrintAreaCommands& area = *view.Session().printAreaCommands;
  PrintAreaHooks& a = area.Hooks();
  a.print = [&job, &frame, v = &view] {
    if (CDocSummaryProps* sum = v->Session().doc.Summary()) sum->RecordPrintDate();
    job.PrintDocument(true, &frame);
  };
  a.showPrintItem = [&frame](bool shown) { frame.OptionBar().ShowOptionBarItem(kIdcPrintAreaPrint, shown); };
  a.takeOptions = [&frame, &job](PrintAreaSettings& s) {
    const OptionBarModel& bar = frame.OptionBar();
    // The bar's values count only while its print area strip is showing; otherwise the settings
    // passed in are kept. Either way they are then copied to the sheet state, so that the sheet
    // reopens with the same choice.
    if (bar.CurrentStrip() == kStripPrintArea) {
      s.byCorners = bar.values.bPrintTwoCorner != 0;
      s.anchor = bar.values.nPrintAnchor;
    }
    PrintSheetState& st = job.Program().sheet;
    st.areaByCorners = s.byCorners;
    st.areaAnchor = s.anchor;
    // A negative paper means none is chosen and leaves the sheet's paper as it was.
    if (s.paper >= 0) st.areaPaper = s.paper;
  };
  OptionBarModel& bar = frame.OptionBar();
  // The earlier handler is captured before it is replaced, so ids not dealt with here still reach
  // it. The same chaining is used for subsystem below.
  bar.hooks.buttonCaption = [&area, next = bar.hooks.buttonCaption](int id) -> std::string {
    if (id == kIdcPrintAreaPaper && area.Settings().paper >= 0)
      return PaperGetName(area.Settings().paper);
    return next ? next(id) : std::string();
  };
  bar.hooks.subsystem = [&frame, &area, next = bar.hooks.subsystem](int id) {
    OptionBarModel& m = frame.OptionBar();
    if (m.CurrentStrip() == kStripPrintArea && id == kIdcPrintAreaCorners) {
      area.RestartPrintArea();
      return;
    }
    if (m.CurrentStrip() == kStripPrintArea && id == kIdcPrintAreaPaper) {
      CPrintPaperDlg dlg(&frame);
      dlg.SetPaperIndex(area.Settings().paper);
      const QPoint at = QCursor::pos();
      dlg.PlaceAt(at.x(), at.y() + 12, false);
      // A cancelled dialog leaves the paper, the corner mode and the running pick untouched.
      if (dlg.DoModal() != QDialog::Accepted) return;
      area.Settings().paper = dlg.PaperIndex();
      // A chosen paper replaces picking by two corners. The bar's value and the area's setting
      // must change together, since takeOptions copies the bar's value back over the setting.
      m.values.bPrintTwoCorner = 0;
      area.Settings().byCorners = false;
      // Rebuilt only after the new paper is stored, because buttonCaption reads the paper's name
      // from there.
      m.BuildOptionBar(0);
      area.RestartPrintArea();
      return;
    }
    if (next) next(id);
  };
}

}  // namespace tv
