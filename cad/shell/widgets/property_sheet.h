#pragma once
// Bases of the settings sheets and pages: the sheets and their pages show in
// the user-interface face, sheets have no Apply button, a close-only variant
// has one "閉じる" button, and an embedded variant sits inside a dialog.
#include <QColor>
#include <QDialog>
#include <QWidget>

#include <vector>

class QDialogButtonBox;
class QPainter;
class QTabWidget;
class QToolBar;

namespace tv {

class CBasePropertyPage : public QWidget {
  Q_OBJECT
 public:
  // captionId: string-table id of the tab text, 0 for the page's own title.
  CBasePropertyPage(int templateId, int captionId, QWidget* parent = nullptr);
  CBasePropertyPage();
  int TemplateId() const { return templateId_; }
  QString Caption() const;
  QColor m_clrShadow;
  QColor m_clrLight;

  // Called when the page is shown the first time.
  virtual void OnInitPage() {}
  bool initDone = false;

 private:
  int templateId_ = 0;
  int captionId_ = 0;
};

class CLinkPropertyPage : public CBasePropertyPage {
  Q_OBJECT
 public:
  explicit CLinkPropertyPage(int templateId, QWidget* parent = nullptr);
  // The label that acts as a link: hand cursor over it and a tip.
  void SetLinkTool(QWidget* label, const QString& tip);
  QWidget* LinkLabel() const { return link_; }

 private:
  QWidget* link_ = nullptr;
};

class CBasePropertySheet : public QDialog {
  Q_OBJECT
 public:
  CBasePropertySheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);
  void AddPage(CBasePropertyPage* page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CBasePropertyPage* GetPage(int i) const;
  QTabWidget* Tabs() const { return tabs_; }
  QDialogButtonBox* Buttons() const { return buttons_; }
  // Runs the sheet modally: the font rule on the sheet, the pages in the
  // user-interface face at the system size; OK gives Accepted.
  virtual int DoModal();
  // The font rule alone.  Returns how many pages got a new font.
  int PrepareFonts();

 protected:
  virtual void OnInitDialog() {}
  void showEvent(QShowEvent* e) override;
  QTabWidget* tabs_;
  QDialogButtonBox* buttons_;
  std::vector<CBasePropertyPage*> pages_;
  int firstPage_;
  bool initDone_ = false;
};

// A sheet with one button "閉じる" in Cancel's place.
class CClosePropertySheet : public CBasePropertySheet {
  Q_OBJECT
 public:
  using CBasePropertySheet::CBasePropertySheet;

 protected:
  void OnInitDialog() override;
};

// A sheet shown as a child inside a dialog.
class CDlgPropertySheet : public QWidget {
  Q_OBJECT
 public:
  explicit CDlgPropertySheet(QWidget* parentDialog);
  void AddPage(CBasePropertyPage* page);
  QTabWidget* Tabs() const { return tabs_; }
  // The parent dialog's font with the user-interface face on the tabs, and
  // every page made current once from the last to the first.
  void OnInitDialog();

 private:
  QTabWidget* tabs_;
  std::vector<CBasePropertyPage*> pages_;
};

// Places a tool bar in a page: at a's left edge and b's top (b given), or
// right-aligned above a.
void DlgPlaceToolBarInPage(QToolBar* bar, QWidget* page, QWidget* a, QWidget* b);
// The frame around the strip above control 1243 (objectName "1243") of the
// page, as high as the tool bar plus 2 pixels.
void DlgDrawPageToolBarFrame(CBasePropertyPage* page, QToolBar* bar, QPainter& g);

}  // namespace tv
