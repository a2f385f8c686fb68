/*
 * Tabbed settings sheets, either modal dialogs or children embedded in a dialog, that put off each
 * page's setup until its tab first becomes current. Both kinds keep their pages in the same order
 * as the tabs, so the index from currentChanged also finds the page. The page's own initDone flag
 * guards OnInitPage, whether the tab handler or showEvent gets there first. A modal run settles
 * the fonts before the sheet appears; the first show then picks the starting tab and calls
 * OnInitDialog.
 */
#include "cad/shell/widgets/property_sheet.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "cad/res/res.h"
#include "cad/shell/widgets/dialog_base.h"
#include "cad/shell/frame/ui_globals.h"

namespace tv {

CBasePropertyPage::CBasePropertyPage(int templateId, int captionId, QWidget* parent)
    : QWidget(parent), templateId_(templateId), captionId_(captionId) {
  m_clrShadow = palette().color(QPalette::Mid);
  m_clrLight = palette().color(QPalette::Light);
}

CBasePropertyPage::CBasePropertyPage() : CBasePropertyPage(0, 0) {}

QString CBasePropertyPage::Caption() const {
  if (captionId_ != 0) {
    std::string_view s = res::String(static_cast<unsigned>(captionId_));
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  }
  return windowTitle();
}

CLinkPropertyPage::CLinkPropertyPage(int templateId, QWidget* parent)
    : CBasePropertyPage(templateId, 0, parent) {}

void CLinkPropertyPage::SetLinkTool(QWidget* label, const QString& tip) {
  link_ = label;
  if (!label) return;
  label->setToolTip(tip);
  label->setCursor(Qt::PointingHandCursor);
}

CBasePropertySheet::CBasePropertySheet(const QString& caption, QWidget* parent, int firstPage)
    : QDialog(parent), firstPage_(firstPage) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons_);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
    if (CBasePropertyPage* p = GetPage(i); p && !p->initDone) {
      p->initDone = true;
      p->OnInitPage();
    }
  });
}

void CBasePropertySheet::AddPage(CBasePropertyPage* page) {
  if (!page) return;
  // The page must be in pages_ before addTab: the first tab added becomes current at once, and the
  // handler then looks the page up by index and runs OnInitPage.
  pages_.push_back(page);
  tabs_->addTab(page, page->Caption());
}

CBasePropertyPage* CBasePropertySheet::GetPage(int i) const {
  return i >= 0 && i < GetPageCount() ? pages_[static_cast<std::size_t>(i)] : nullptr;
}

int CBasePropertySheet::PrepareFonts() {
  ApplyUiFontFace(this);
  if (g_UiFontFace.empty()) return 0;
  const QString face = QString::fromStdString(g_UiFontFace);
  const QFont system = QApplication::font();
  int changed = 0;
  for (CBasePropertyPage* p : pages_) {
    QFont f = p->font();
    if (f.family() == face && f.pointSizeF() == system.pointSizeF()) continue;
    // Family and size alone are replaced; weight and style of the page's font stay.
    f.setFamilies({face});
    f.setPointSizeF(system.pointSizeF());
    p->setFont(f);
    ++changed;
  }
  return changed;
}

int CBasePropertySheet::DoModal() {
  PrepareFonts();
  return exec();
}

void CBasePropertySheet::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (initDone_) return;
  initDone_ = true;
  if (firstPage_ >= 0 && firstPage_ < GetPageCount()) tabs_->setCurrentIndex(firstPage_);
  // setCurrentIndex sends no signal when the tab is already current, so a page not yet set up is
  // caught here.
  if (CBasePropertyPage* p = GetPage(tabs_->currentIndex()); p && !p->initDone) {
    p->initDone = true;
    p->OnInitPage();
  }
  OnInitDialog();
}

void CClosePropertySheet::OnInitDialog() {
  // removeButton takes the button out of the box without deleting it, so it is deleted separately.
  // The remaining button keeps its accept role, so DoModal gives Accepted when it is pressed.
  if (QPushButton* cancel = buttons_->button(QDialogButtonBox::Cancel))
    buttons_->removeButton(cancel), cancel->deleteLater();
  if (QPushButton* ok = buttons_->button(QDialogButtonBox::Ok))
    ok->setText(QStringLiteral("閉じる"));
}

CDlgPropertySheet::CDlgPropertySheet(QWidget* parentDialog) : QWidget(parentDialog) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_);
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) {
    if (i >= 0 && i < static_cast<int>(pages_.size())) {
      CBasePropertyPage* p = pages_[static_cast<std::size_t>(i)];
      if (!p->initDone) {
        p->initDone = true;
        p->OnInitPage();
      }
    }
  });
}

void CDlgPropertySheet::AddPage(CBasePropertyPage* page) {
  if (!page) return;
  pages_.push_back(page);
  tabs_->addTab(page, page->Caption());
}

void CDlgPropertySheet::OnInitDialog() {
  QWidget* dlg = parentWidget();
  if (dlg && !g_UiFontFace.empty()) {
    QFont f = dlg->font();
    const QString face = QString::fromStdString(g_UiFontFace);
    if (f.family() != face) {
      f.setFamilies({face});
      tabs_->setFont(f);
    }
  }
  // With three tabs this selects 2, 1, 0: pages not yet set up run OnInitPage on the way, and the
  // first tab ends up in front.
  for (int i = tabs_->count() - 1; i >= 0; --i) tabs_->setCurrentIndex(i);
}

void DlgPlaceToolBarInPage(QToolBar* bar, QWidget* page, QWidget* a, QWidget* b) {
  if (!bar || !page || !a) return;
  if (g_HighDpi) {
    // At scale 1.5, k is 33 and each button 34 x 33. The sizes are set before sizeHint is read, so
    // the placement uses them.
    const int k = static_cast<int>(std::floor(22 * g_UiScale));
    bar->setIconSize(QSize(16, 15));
    for (QToolButton* btn : bar->findChildren<QToolButton*>()) btn->setFixedSize(k + 1, k);
  }
  const QSize s = bar->sizeHint();
  const QRect ra(a->mapTo(page, QPoint(0, 0)), a->size());
  if (b) {
    const QPoint pb = b->mapTo(page, QPoint(0, 0));
    bar->setGeometry(ra.x(), pb.y(), s.width(), s.height());
  } else {
    // With a at x 10 and 100 wide and a bar 60 wide, x is 49, which leaves one pixel free at a's
    // right edge and one row above a.
    bar->setGeometry(ra.x() + ra.width() - s.width() - 1, ra.y() - s.height() - 1, s.width(),
                     s.height());
  }
}

void DlgDrawPageToolBarFrame(CBasePropertyPage* page, QToolBar* bar, QPainter& g) {
  if (!page || !bar) return;
  QWidget* c = page->findChild<QWidget*>(QStringLiteral("1243"));
  if (!c) return;
  const QPoint p = c->mapTo(page, QPoint(0, 0));
  // The 2 extra pixels leave a one-pixel border above and below a bar placed over the same
  // control; the frame's bottom meets the control's top edge.
  const int h = bar->sizeHint().height() + 2;
  Draw3dRect(g, QRect(p.x(), p.y() - h, c->width(), h), page->m_clrShadow, page->m_clrLight);
}

}  // namespace tv
