/*
 * Chooses, builds, runs and saves the conversion sheet. A context is first turned into a layout of
 * outer and inner pages, then the sheet is filled in that order and shown modally. While it is
 * open, GuardPageChanges asks the page being left for its values and initialises the entered one
 * on its first visit, on the outer tabs and on the tabs nested in the DXF page alike.
 * FinishConversionSheet then saves the sections of visited pages and must run while the sheet
 * still exists. The store in ConvHooks has to be set beforehand, because it is used without a null
 * check.
 */
#include "cad/shell/dialogs/conversion_sheet.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <memory>

#include "cad/shell/dialogs/conversion_dxf_pages.h"
#include "cad/shell/dialogs/conversion_other_pages.h"
#include "cad/tools/settings/conversion_settings.h"

namespace tv {

namespace {

// QPointer turns null by itself when the sheet is destroyed, so OpenConversionSheet cannot hand
// out a dangling pointer.
QPointer<CConvSheet> g_openSheet;

// The first extension of a pattern ("*.sfc;*.p21" gives "sfc"), lower case.
std::string FirstExt(const std::string& pattern) {
  // Without a semicolon find gives npos, and substr then takes the whole pattern.
  std::string p = pattern.substr(0, pattern.find(';'));
  const std::size_t dot = p.rfind('.');
  if (dot == std::string::npos) return {};
  std::string ext = p.substr(dot + 1);
  // The cast to unsigned char matters, as tolower is undefined for negative char values such as
  // bytes of non-ASCII text.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "*.*" yields an empty extension, which matches none of the lists, so the default first page
  // stays.
  return ext == "*" ? std::string() : ext;
}

bool In(const std::string& ext, std::initializer_list<const char*> list) {
  for (const char* e : list)
    if (ext == e) return true;
  return false;
}

}  // namespace

// The order of the tests counts: filterIndex 0 wins over open, and saveMode is looked at only when
// open is false. The extension merely picks the page shown first, not which pages exist.
ConvSheetLayout ChooseConvPages(const ConvSheetContext& ctx) {
  using P = ConvPage;
  using I = DxfInnerPage;
  ConvSheetLayout l;
  ConvPage first = P::Dxf;
  const std::string ext = FirstExt(ctx.pattern);
  if (ctx.filterIndex == 0) {
    l.loadDxf = true;
    l.inner = {I::Save, I::Open, I::Layer, I::Line, I::Style, I::Template};
    l.outer = {P::Dxf, P::Jwc, P::Sxf, P::Dwg, P::Pdf, P::Web, P::Pda, P::Image, P::Native};
  } else if (ctx.open) {
    l.loadDxf = true;
    l.inner = {I::Open, I::Layer, I::Line, I::Style, I::Template};
    l.outer = {P::Dxf, P::Jwc, P::Sxf, P::Native};
    if (In(ext, {"tvd", "qnz", "tvt"})) first = P::Native;
    else if (In(ext, {"sfc", "p21"})) first = P::Sxf;
    else if (In(ext, {"jww", "jwc"})) first = P::Jwc;
  } else if (ctx.saveMode == 0) {
    l.loadDxf = true;
    l.inner = {I::Save, I::Layer, I::Line, I::Style, I::Template};
    l.outer = {P::Dxf, P::Jwc, P::Sxf};
    if (In(ext, {"sfc", "p21"})) first = P::Sxf;
    else if (ext == "jwc") first = P::Jwc;
  } else if (ctx.saveMode == 1) {
    l.outer = {P::Pdf, P::Web, P::Image};
    first = P::Pdf;
    if (In(ext, {"gif", "jpg", "jpeg", "bmp", "emf"})) first = P::Image;
    else if (In(ext, {"svg", "htm", "html"})) first = P::Web;
  } else {
    l.outer = {P::Pda};
    first = P::Pda;
  }
  // Turns the chosen page into its tab index. With saveMode 1 and "*.svg" the outer list is Pdf,
  // Web, Image and first is Web, giving 1. A page absent from the list falls back to 0.
  const auto it = std::find(l.outer.begin(), l.outer.end(), first);
  l.first = it == l.outer.end() ? 0 : static_cast<int>(it - l.outer.begin());
  return l;
}

// One shared object, created on the first call. Assigning through the reference changes the hooks
// for every later caller.
ConvSheetHooks& ConvHooks() {
  static ConvSheetHooks hooks;
  return hooks;
}

// ---- pages and sheets ----------------------------------------------------------------------

CConvPage::CConvPage(int templateId, const QString& caption, QWidget* parent)
    : CBasePropertyPage(templateId, 0, parent) {
  setWindowTitle(caption);
}

// The result is false in every case, so OnKillActive can return this call directly as its veto. A
// null widget gives just the beep.
bool CConvPage::Refuse(QWidget* w) {
  if (ConvHooks().beep) ConvHooks().beep();
  else QApplication::beep();
  if (w) w->setFocus(Qt::OtherFocusReason);
  return false;
}

// A set exec hook replaces the modal loop, and its return value is taken as the dialog's result.
int CConvPage::Exec(QDialog& d) { return ConvHooks().exec ? ConvHooks().exec(d) : d.exec(); }

// Qt emits currentChanged after the tab has switched, so a refusal has to be undone by switching
// back. Going from tab 0 to tab 2 asks page 0 first; on false the tabs return to 0, on true
// current becomes 2 and page 2 is initialised if it is new.
void GuardPageChanges(QTabWidget* tabs, std::function<CConvPage*(int)> page) {
  // Holds the last accepted tab. The lambda captures by copy, so the state lives behind shared
  // pointers to last from one signal to the next.
  auto current = std::make_shared<int>(tabs->currentIndex());
  auto switching = std::make_shared<bool>(false);
  QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [=](int index) {
    if (*switching || index == *current) return;
    // Pages added before the sheet shows are neither left nor entered.
    if (!tabs->window()->isVisible()) {
      *current = index;
      return;
    }
    CConvPage* leaving = page(*current);
    // A page that was never initialised has no values to give back and is not asked.
    if (leaving && leaving->initDone && !leaving->OnKillActive()) {
      *switching = true;
      // This emits currentChanged again inside the running handler; switching makes that nested
      // call return at once. current still names the refusing page.
      tabs->setCurrentIndex(*current);
      *switching = false;
      return;
    }
    *current = index;
    if (CConvPage* p = page(index); p && !p->initDone) {
      // Set before the call, so a nested page change during OnInitPage cannot initialise the page
      // twice.
      p->initDone = true;
      p->OnInitPage();
    }
  });
}

CConvSheet::CConvSheet(QWidget* parent, int firstPage)
    : CClosePropertySheet(QStringLiteral("開くと保存の変換方法"), parent, firstPage) {
  // The guard below initialises the entered page after the leaving one
  // gave its values back.
  disconnect(tabs_, &QTabWidget::currentChanged, this, nullptr);
  // The guard connects with the tab widget as its context, not the sheet, so disconnecting the
  // sheet from this signal leaves it in place.
  GuardPageChanges(tabs_, [this](int i) { return Page(i); });
}

// Gives null when the page is missing or is not a CConvPage, so callers have to test the result.
CConvPage* CConvSheet::Page(int i) const { return dynamic_cast<CConvPage*>(GetPage(i)); }

CConvPage* CConvSheet::ActivePage() const { return Page(tabs_->currentIndex()); }

// Asking the active page is enough, because the guard asked the others when they were left.
// Returning early skips the base accept and the sheet stays open.
void CConvSheet::accept() {
  if (!discarding_) {
    CConvPage* p = ActivePage();
    if (p && p->initDone && !p->OnKillActive()) return;
  }
  CClosePropertySheet::accept();
}

// The close box takes the values like "閉じる".
void CConvSheet::reject() {
  if (discarding_) {
    CClosePropertySheet::reject();
    return;
  }
  CConvPage* p = ActivePage();
  if (p && p->initDone && !p->OnKillActive()) return;
  CClosePropertySheet::reject();
}

void CConvSheet::CloseDiscarding() {
  // The flag is not reset here, so a later accept or reject on this sheet skips the page check
  // too. The qualified call below bypasses the override in this class.
  discarding_ = true;
  CClosePropertySheet::reject();
}

CDxfSheet::CDxfSheet(QWidget* parent) : CConvPage(619, QStringLiteral("DXF"), parent) {
  auto* layout = new QVBoxLayout(this);
  inner_ = new CDlgPropertySheet(this);
  inner_->setObjectName(QStringLiteral("innerSheet"));
  layout->addWidget(inner_);
  disconnect(inner_->Tabs(), &QTabWidget::currentChanged, inner_, nullptr);
  GuardPageChanges(inner_->Tabs(), [this](int i) { return InnerPage(i); });
}

void CDxfSheet::AddInnerPage(CConvPage* page) {
  if (!page) return;
  // InnerPage looks pages up by tab index, so inner pages must be added through here to keep
  // pages_ and the tabs in step.
  pages_.push_back(page);
  inner_->AddPage(page);
}

QTabWidget* CDxfSheet::Inner() const { return inner_->Tabs(); }

CConvPage* CDxfSheet::InnerPage(int i) const {
  // Qt reports index -1 for an empty tab widget, which gives null here.
  return i >= 0 && i < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(i)]
                                                        : nullptr;
}

CConvPage* CDxfSheet::ActiveInnerPage() const { return InnerPage(Inner()->currentIndex()); }

// Passes the question on to the active inner page, so leaving the DXF tab or closing the sheet is
// refused when that page refuses.
bool CDxfSheet::OnKillActive() {
  CConvPage* p = ActiveInnerPage();
  return !p || !p->initDone || p->OnKillActive();
}

void CDxfSheet::OnInitPage() {
  // The inner sheet starts at its first page.
  Inner()->setCurrentIndex(0);
  // No signal comes when tab 0 was already current, so its page is initialised by hand. If the
  // guard has already done it, initDone prevents a second run.
  if (CConvPage* p = InnerPage(0); p && !p->initDone) {
    p->initDone = true;
    p->OnInitPage();
  }
}

CConvSheet* OpenConversionSheet() { return g_openSheet.data(); }

CConvSheet* BuildConversionSheet(const ConvSheetContext& ctx, QWidget* parent) {
  const ConvSheetLayout l = ChooseConvPages(ctx);
  // Loaded before any page is created, so the pages find current values in the store.
  if (l.loadDxf) ConvHooks().conversion->LoadSaveDxfSettings(0, nullptr);
  auto* sheet = new CConvSheet(parent, l.first);
  // The caller owns the sheet and still reads its visited flags after closing, so it must not
  // delete itself.
  sheet->setAttribute(Qt::WA_DeleteOnClose, false);
  for (ConvPage p : l.outer) {
    CConvPage* page = nullptr;
    switch (p) {
      case ConvPage::Dxf: {
        auto* dxf = new CDxfSheet;
        for (DxfInnerPage i : l.inner) {
          switch (i) {
            case DxfInnerPage::Save: dxf->AddInnerPage(new CDxfExportPage); break;
            case DxfInnerPage::Open: dxf->AddInnerPage(new CDxfInportPage); break;
            case DxfInnerPage::Layer: dxf->AddInnerPage(new CDxfLayerPage); break;
            case DxfInnerPage::Line: dxf->AddInnerPage(new CDxfLinePage); break;
            case DxfInnerPage::Style: dxf->AddInnerPage(new CDxfStylePage); break;
            case DxfInnerPage::Template: dxf->AddInnerPage(new CDxfTemplatePage); break;
          }
        }
        page = dxf;
        break;
      }
      case ConvPage::Jwc: page = new CJwcPenPage; break;
      case ConvPage::Sxf: page = new CSxfPage; break;
      case ConvPage::Dwg: page = new CEtcExportPage; break;
      case ConvPage::Pdf: page = new CPdfPage; break;
      case ConvPage::Web: page = new CWebExportPage; break;
      case ConvPage::Pda: page = new CPdaPage; break;
      case ConvPage::Image: page = new CImgExportPage; break;
      case ConvPage::Native: page = new CTvdPage; break;
    }
    // Tabs follow the order of l.outer, which keeps l.first pointing at the intended page.
    sheet->AddPage(page);
  }
  g_openSheet = sheet;
  return sheet;
}

void FinishConversionSheet(CConvSheet* sheet) {
  if (!sheet) return;
  ConversionStore& store = *ConvHooks().conversion;
  for (int i = 0; i < sheet->GetPageCount(); ++i) {
    CConvPage* p = sheet->Page(i);
    if (!p || !p->visited) continue;
    // The DXF, DWG, image and native pages have no branch here. A new page that relies on visited
    // needs one.
    if (dynamic_cast<CJwcPenPage*>(p)) store.LoadSaveJwcSettings(true);
    else if (dynamic_cast<CSxfPage*>(p)) store.LoadSaveSxfSettings(true);
    else if (dynamic_cast<CPdfPage*>(p)) store.LoadSavePdfSettings(true);
    else if (dynamic_cast<CPdaPage*>(p)) store.LoadSavePdaSettings(true);
    else if (dynamic_cast<CWebExportPage*>(p)) store.LoadSaveWebSettings(true);
  }
  // Cleared only if it still refers to this sheet, so one built later stays registered.
  if (g_openSheet == sheet) g_openSheet = nullptr;
}

void RunConversionSheet(const ConvSheetContext& ctx, QWidget* parent) {
  // If a parent is given, Qt removes the sheet from it on deletion, so the parent does not delete
  // it again.
  std::unique_ptr<CConvSheet> sheet(BuildConversionSheet(ctx, parent));
  sheet->DoModal();
  // Runs however the sheet was closed, as the result of DoModal is not examined.
  FinishConversionSheet(sheet.get());
}

}  // namespace tv
