/*
 * Runs the print method sheet and keeps the program's choice of printer. The menu command ends the
 * running drawing command, gathers the drawing, settings and print state in a PrintSheetEnv and
 * calls RunPrintMethodSheet, which fills the pages, shows them modally and writes their values
 * back. CPrintSheet asks a page through OnKillActive before it is left or the sheet is accepted.
 * PrintProgram holds the replaceable hooks and reaches printers through a PrinterPort; its choice
 * is filled on first use and shared by later calls.
 */
#include "cad/shell/dialogs/print_sheet_page.h"
#include "cad/commands/print_area_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTabWidget>

#include "cad/model/draw_doc.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/custom_dlg_util.h"
#include "cad/shell/dialogs/print_line_page.h"
#include "cad/shell/dialogs/print_mode_page.h"
#include "cad/shell/dialogs/print_seq_page.h"
#include "cad/shell/dialogs/print_wide_page.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/settings/app_settings.h"
#include "cad/shell/settings/settings_table.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/widgets/dialog_base.h"
#include "cad/shell/widgets/owner_buttons.h"
#include "common/geometry/paper.h"

namespace tv {

namespace {

constexpr unsigned kPrintMethodCommand = 33182;

QString Text(int id) {
  const std::string_view t = res::String(static_cast<unsigned>(id));
  return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// The system's printers through Qt, and Qt's PDF writer after them.
class QtPrinterPort : public PrinterPort {
 public:
  std::vector<std::string> PrinterNames() override {
    std::vector<std::string> out;
    for (const QString& n : QPrinterInfo::availablePrinterNames()) out.push_back(n.toStdString());
    // Coming last, the PDF writer is the fallback in Printer() only when the system has no
    // printers, and the list is never empty.
    out.push_back(kPdfPrinterName);
    return out;
  }
  std::string DefaultPrinter() override { return QPrinterInfo::defaultPrinterName().toStdString(); }
  bool PaperOf(const std::string& name, int* code, std::string* paperName) override {
    if (name == kPdfPrinterName) {
      const QPageSize a4(QPageSize::A4);
      *code = a4.windowsId();
      *paperName = a4.name().toStdString();
      return true;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
    // False means that the printer is unknown. A known printer without a valid page size still
    // returns true, with code -1 and an empty name.
    if (info.isNull()) return false;
    const QPageSize size = info.defaultPageSize();
    *code = size.isValid() ? size.windowsId() : -1;
    *paperName = size.isValid() ? size.name().toStdString() : std::string();
    return true;
  }
  std::string PaperName(const std::string& name, int code) override {
    if (code <= 0) return std::string();
    if (name == kPdfPrinterName) {
      // Qt answers Custom for a code it has no page size for, which is reported as an empty name.
      const QPageSize::PageSizeId id = QPageSize::id(code);
      return id == QPageSize::Custom ? std::string() : QPageSize(id).name().toStdString();
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
    if (info.isNull()) return std::string();
    for (const QPageSize& s : info.supportedPageSizes())
      if (s.windowsId() == code) return s.name().toStdString();
    return std::string();
  }
  // Lets the platform dialog edit a copy of the choice. choice is written only after acceptance,
  // so a cancel leaves it whole; an empty name starts from Qt's default printer.
  bool SetupDialog(QWidget* parent, PrinterChoice& choice) override {
    QPrinter printer;
    if (choice.name == kPdfPrinterName) {
      UsePdfPrinter(printer, choice.outputFile);
    } else if (!choice.name.empty()) {
      printer.setPrinterName(QString::fromStdString(choice.name));
    }
    // Here 1 is portrait and 2 landscape, one more than the page's own 0 and 1.
    printer.setPageOrientation(choice.orientation == 1 ? QPageLayout::Portrait
                                                       : QPageLayout::Landscape);
    QPrintDialog dlg(&printer, parent);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dlg.exec() != QDialog::Accepted) return false;
    // Tested again after the dialog because the user may have switched printers. The output file
    // is kept for the PDF writer only.
    if (IsPdfPrinter(printer)) {
      choice.name = kPdfPrinterName;
      choice.outputFile = printer.outputFileName().toStdString();
    } else {
      choice.name = printer.printerName().toStdString();
      choice.outputFile.clear();
    }
    const QPageSize size = printer.pageLayout().pageSize();
    choice.paperCode = size.isValid() ? size.windowsId() : -1;
    choice.paperName = size.name().toStdString();
    choice.orientation = printer.pageLayout().orientation() == QPageLayout::Portrait ? 1 : 2;
    return true;
  }
};

}  // namespace

PrintProgram::PrintProgram() {
  // The hooks start with the Qt dialogs and can be replaced one by one.
  hooks.openFile = [](QWidget* p, const QString& filter, const QString& start) {
    return QFileDialog::getOpenFileName(p, QString(), start, QtFilterFromList(filter.toStdString()));
  };
  hooks.saveFile = [](QWidget* p, const QString& filter, const QString& start) {
    return QFileDialog::getSaveFileName(p, QString(), start, QtFilterFromList(filter.toStdString()));
  };
  hooks.openFiles = [](QWidget* p, const QString& title, const QString& filter, const QString& start) {
    return QFileDialog::getOpenFileNames(p, title, start, QtFilterFromList(filter.toStdString()));
  };
  hooks.warn = [](QWidget* p, int id) { QMessageBox::warning(p, QStringLiteral("Tevara7"), Text(id)); };
  hooks.beep = [] { QApplication::beep(); };
  hooks.chooseColor = [](std::uint32_t& rgb, QWidget* p) { return RunColorDialog(rgb, true, p); };
}

PrintProgram::~PrintProgram() = default;

PrinterPort& PrintProgram::Port() {
  // Created on first use, so a port given to SetPort beforehand is used without the Qt one ever
  // being made.
  if (!port_) port_ = std::make_unique<QtPrinterPort>();
  return *port_;
}

void PrintProgram::SetPort(std::unique_ptr<PrinterPort> port) {
  port_ = std::move(port);
  // The cached choice came from the previous port, so the next call of Printer() asks the new one.
  printerFilled_ = false;
  printer_ = PrinterChoice{};
}

PrinterChoice& PrintProgram::Printer() {
  PrinterChoice& c = printer_;
  if (!printerFilled_) {
    // Set even if no printer is found, so the search is not repeated until SetPort resets it.
    printerFilled_ = true;
    PrinterPort& port = Port();
    c.name = port.DefaultPrinter();
    if (c.name.empty()) {
      const auto names = port.PrinterNames();
      if (!names.empty()) c.name = names.front();
    }
    c.paperCode = -1;
    c.paperName.clear();
    // A name the port cannot describe is cleared, and an empty name is what HasPrinter takes as no
    // printer.
    if (!c.name.empty() && !port.PaperOf(c.name, &c.paperCode, &c.paperName)) c.name.clear();
  }
  return c;
}

bool PrintProgram::HasPrinter() { return !Printer().name.empty(); }

// Checks the printer before touching the stored choice, so after a warning and false the earlier
// printer remains. A paper or orientation of 0 or less means no wish.
bool PrintProgram::SelectPrinter(const std::string& name, int paperCode, int orientation,
                                 QWidget* parent) {
  PrinterPort& port = Port();
  int code = -1;
  std::string paperName;
  if (name.empty() || !port.PaperOf(name, &code, &paperName)) {
    if (hooks.warn) hooks.warn(parent, 926);
    return false;
  }
  // This call also fills the default if that has not happened yet; a later first fill would
  // overwrite the selection.
  PrinterChoice& c = Printer();
  // The output file belongs to the printer it was chosen for.
  if (c.name != name) c.outputFile.clear();
  c.name = name;
  c.paperCode = code;
  c.paperName = paperName;
  // The requested paper replaces the printer's default only if the port has a name for it;
  // otherwise the default set above stays, without a warning.
  if (paperCode > 0) {
    const std::string n = port.PaperName(name, paperCode);
    if (!n.empty()) {
      c.paperCode = paperCode;
      c.paperName = n;
    }
  }
  if (orientation > 0) c.orientation = orientation;
  return true;
}

void PrintProgram::SetOrientation(int orientation) {
  // Values other than 1 and 2 are ignored.
  if (orientation == 1 || orientation == 2) Printer().orientation = orientation;
}

// ---- page base and sheet --------------------------------------------------------------

CPrintPage::CPrintPage(int templateId, PrintSheetEnv& env, QWidget* parent)
    : CBasePropertyPage(templateId, 0, parent), env_(env) {}

void CPrintPage::Beep() {
  if (Print().hooks.beep) Print().hooks.beep();
}

void CPrintPage::Warn(int stringId) {
  if (Print().hooks.warn) Print().hooks.warn(this, stringId);
}

CPrintSheet::CPrintSheet(QWidget* parent, int firstPage)
    : CBasePropertySheet(QStringLiteral("印刷方法"), parent, firstPage) {
  // Tracks the page that was last allowed to be active, which may differ from the tab widget's
  // index while a change is being decided.
  current_ = firstPage;
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    // Qt signals after the tab has already changed, so a refusal has to switch back. That raises
    // the signal again, and switching_ keeps it from asking the page a second time.
    if (switching_ || index == current_) return;
    auto* leaving = dynamic_cast<CPrintPage*>(GetPage(current_));
    if (leaving && !leaving->OnKillActive()) {
      switching_ = true;
      tabs_->setCurrentIndex(current_);
      switching_ = false;
      return;
    }
    current_ = index;
  });
}

int CPrintSheet::ActivePageIndex() const { return current_; }

void CPrintSheet::accept() {
  auto* page = dynamic_cast<CPrintPage*>(GetPage(tabs_->currentIndex()));
  // Only the page in front is asked, since the others were asked when they were left. A refusal
  // keeps the sheet open.
  if (page && !page->OnKillActive()) return;
  CBasePropertySheet::accept();
}

// Unlike accept, this goes through all pages, because several may have been edited before the
// cancel.
void CPrintSheet::reject() {
  for (int i = 0; i < GetPageCount(); ++i)
    if (auto* p = dynamic_cast<CPrintPage*>(GetPage(i)); p && p->initDone) p->OnCancelPage();
  CBasePropertySheet::reject();
}

// ---- settings ------------------------------------------------------------------------

tagPRINTSET PrintDefaultsOf(const AppSettings& settings) {
  const auto& P = settings.prints;
  tagPRINTSET s;
  s.method = P.Factor;
  s.paper = P.Factor_Paper;
  s.factor = P.Percent;
  s.rotate = P.Print_90;
  s.moveX = P.Move[0];
  s.moveY = P.Move[1];
  s.fills = P.Ami;
  s.orientation = P.Orientation;
  s.widthMode = P.Wide_Mode;
  s.colorMode = P.Color_Mode;
  s.monochrome = P.Color_Black;
  s.figureColors = P.Color_256;
  for (std::size_t i = 0; i < 16; ++i) s.penColors[i] = P.Color[i];
  // Width colours are shifted by one: entry 0 goes to slot 1 and entry 15 to slot 16, while slot 0
  // keeps its initial value.
  for (std::size_t i = 0; i < 16; ++i) s.widthColors[i + 1] = static_cast<std::uint32_t>(P.Color_Wide[i]);
  for (std::size_t i = 0; i < 17; ++i) s.penWidths[i] = P.Wide_Color[i];
  return s;
}

void SyncPrintSettings(const AppSettings& settings, const std::array<int, 16>& standardIndexes,
                       PrintProgramSettings& print) {
  print.standardIndexes = standardIndexes;
  print.defaults = PrintDefaultsOf(settings);
}

// ---- the sheet's run -------------------------------------------------------------------

int RunPrintMethodSheet(PrintSheetEnv& env, QWidget* parent, int* rangeFlag) {
  CDrawDoc& doc = *env.doc;
  AppSettings& S = *env.settings;
  PrintSheetState& st = env.print->sheet;
  tagPRINTSET& set = doc.m_Native.printSettings;
  // The drawing's paper seeds the range paper just once; later runs keep the last choice, even for
  // another drawing.
  if (!st.areaPaperSet) {
    st.areaPaperSet = true;
    st.areaPaper = doc.m_nPaper;
  }
  int first = 0;
  // Opens on the first tab unless methodClicked is set and the continuous page was the one last
  // recorded as active, which gives tab 1.
  if (st.methodClicked) first = st.batchPageActive ? 1 : 0;

  CPrintSheet sheet(parent, first);
  auto* mode = new CPrintModePage(env);
  mode->form.range = rangeFlag ? *rangeFlag : 0;
  mode->form.byCorners = st.areaByCorners ? 1 : 0;
  mode->form.areaPaper = st.areaPaper;
  mode->form.areaAnchor = st.areaAnchor;
  mode->form.method = set.method;
  mode->form.paper = set.paper;
  mode->form.factor = set.factor;
  mode->form.rotate = set.rotate;
  mode->form.moveX = set.moveX;
  mode->form.moveY = set.moveY;
  mode->form.fills = set.fills;
  mode->form.sameSizeWidths = S.prints.Wide_Equ;
  mode->orientation = set.orientation;
  // Converts the page's 0 portrait, 1 landscape to the printer's 1 and 2.
  env.print->SetOrientation(set.orientation + 1);
  // Called after the form fields are assigned, because it carries them to the controls.
  mode->ShowForm();
  mode->ReadPrinterInfo();
  auto* seq = new CPrintSeqPage(env);
  auto* line = new CPrintLinePage(env);
  auto* wide = new CPrintWidePage(env);
  CPrintRevPage* rev = nullptr;
  // The raster page exists only for a drawing with an overlay. Otherwise rev stays null, which is
  // why it is tested below, and the last page moves from index 5 to 4.
  if (doc.m_File.overlay) {
    rev = new CPrintRevPage(env);
    rev->form = S.prints.Form;
    rev->precision = S.prints.Precision;
    rev->colorBits = S.prints.Color_Bits;
  }
  auto* etc = new CPrintEtcPage(env);
  sheet.AddPage(mode);
  sheet.AddPage(seq);
  sheet.AddPage(line);
  sheet.AddPage(wide);
  if (rev) sheet.AddPage(rev);
  sheet.AddPage(etc);

  AttachLabelBuddies(&sheet);
  const int result = sheet.DoModal();

  // Whatever the result, the method page's values go back.
  if (rangeFlag) *rangeFlag = mode->form.range;
  // After a cancel, these are the values the page holds once its OnCancelPage has run.
  st.areaByCorners = mode->form.byCorners != 0;
  st.areaPaper = mode->form.areaPaper;
  st.areaAnchor = mode->form.areaAnchor;
  set.method = mode->form.method;
  set.paper = mode->form.paper;
  set.factor = mode->form.factor;
  set.rotate = mode->form.rotate;
  set.moveX = mode->form.moveX;
  set.moveY = mode->form.moveY;
  set.fills = mode->form.fills;
  set.orientation = mode->orientation;
  S.prints.Wide_Equ = mode->form.sameSizeWidths;
  // Read from the controls rather than from seq->tileMode and seq->oneJob, which are set only in
  // OnKillActive; choices made before a cancel are therefore kept too.
  st.tileMode = seq->tileCombo->currentIndex();
  st.oneJob = seq->oneJobCheck->isChecked();
  // The drawing's two modes become application values, from which PrintDefaultsOf builds the
  // defaults.
  S.prints.Wide_Mode = set.widthMode;
  S.prints.Color_Mode = set.colorMode;
  if (rev) {
    S.prints.Form = rev->form;
    S.prints.Precision = rev->precision;
    S.prints.Color_Bits = rev->colorBits;
    if (env.saveGroup) env.saveGroup(kGroupPrintForm);
  }
  // Runs after the values are written back, so the callback sees the drawing with its new print
  // settings.
  if (result == QDialog::Accepted && env.print->afterSheet)
    env.print->afterSheet(doc, parent, rangeFlag ? *rangeFlag : 0);
  return result == QDialog::Accepted ? 1 : 0;
}

void RegisterPrintMethodCommand(CommandMap& map, CMainFrame& frame, DrawAppSettings& settings,
                                PrintProgram& print) {
  // The hooks hold settings by reference, so it must outlive them.
  print.hooks.addRecent = [&settings](int key, const QString& path) {
    if (!path.isEmpty()) settings.recent.RecentListAdd(key, path.toStdString());
  };
  print.hooks.recentFiles = [&settings](int key) {
    QStringList out;
    RecentFileList* l = settings.recent.RecentListPrepare(key, nullptr);
    // A missing list gives no files, and empty slots are left out.
    if (l)
      for (int i = 0; i < l->GetSize(); ++i)
        if (!(*l)[i].empty()) out << QString::fromStdString((*l)[i]);
    return out;
  };
  map.On(kPrintMethodCommand, [&frame, &settings, &print] {
    // The view is looked up on each run because the active drawing can change; if the frame has no
    // drawing view, the command does nothing.
    auto* view = dynamic_cast<CDrawView*>(frame.DrawView());
    if (!view) return;
    DrawSession& s = view->Session();
    // The running command is ended and reset before the sheet opens, so it is not left half done
    // while the print settings change.
    s.engine.EndCommand(true);
    s.engine.ResetCommand(true);
    PrintSheetEnv env;
    env.doc = &s.doc;
    env.print = &print;
    env.settings = &settings.values;
    env.program = &s.settings.print;
    env.saveGroup = [&settings](int group) { settings.LoadSaveSettings(group); };
    // The drawing's range flag: set by the print run on OK, taken back
    // here when the sheet was cancelled.
    PrintRange& range = s.printAreaCommands->Range();
    int rangeFlag = range.on ? 1 : 0;
    if (RunPrintMethodSheet(env, &frame, &rangeFlag) != 1) range.on = rangeFlag != 0;
    // Done after a cancel as well, since page values are written back in that case too.
    view->RefreshView();
  });
}

}  // namespace tv
