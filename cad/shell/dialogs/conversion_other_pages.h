/*
 * Declares eight pages of one tabbed sheet, each holding its controls as pointers beside their
 * control numbers. A page is created with the sheet but gets its values only when it is first
 * entered, as OnInitPage runs once for each page. OnKillActive runs when an initialised page is
 * about to be left or the sheet closes in the normal way, and a false return keeps the user on
 * that page. After closing, FinishConversionSheet tells the pages apart by their class, so these
 * types also decide which settings section is saved.
 */
#pragma once
// The outer pages of the conversion sheet besides DXF: "JWC" (547), "SXF"
// (601), "DWG" (594, the outside converter), "PDF" (655), "WEB" (581),
// "NVD" (661, the viewer format), "画像" (688) and "開く" (361, the native
// format).  The JWC, SXF, PDF, web and viewer pages mark themselves
// visited (the sheet saves their sections after closing); the DWG, image
// and open pages write their settings groups each time they are left.
#include <array>
#include <vector>

#include "cad/shell/dialogs/conversion_sheet.h"

// Pointers need no more than these names. Code that calls into a control has to include its Qt
// header.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tv {

class AttrColorButton;
class CLineComboBox;
class CListCtrlEx;

class CJwcPenPage : public CConvPage {
  Q_OBJECT
 public:
  explicit CJwcPenPage(QWidget* parent = nullptr);
  void OnInitPage() override;
  // False vetoes the tab change or the closing. CConvPage::Refuse fits here, since it beeps, moves
  // the focus to the given control and returns false.
  bool OnKillActive() override;
  void OnStandardPens();
  void OnAllDefaults();
  void UpdateAuxiliary();
  void OnColor();

  int colorIndex = 0;
  QRadioButton* all = nullptr;  // 1450
  // Control numbers are unique only within one page: 1120 is this button here, simple on the PDF
  // page and byPixels on the image page. A lookup by number must start from the right page.
  QRadioButton* shown = nullptr;  // 1120
  QComboBox* layer = nullptr;  // 1481
  AttrColorButton* color = nullptr;  // 1278
  QComboBox* lineType = nullptr;  // 1229
  QCheckBox* sameScale = nullptr;  // 1578
  QCheckBox* dims = nullptr;  // 1688
  QCheckBox* rise = nullptr;  // 1815
  // With n from 0 to 15 the numbers run from 1090 to 1105, so the next one, 1106, belongs to
  // otherPen. A longer array would run into it.
  std::array<QComboBox*, 16> pens{};  // 1090 + n
  QComboBox* otherPen = nullptr;  // 1106

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  std::array<QLabel*, 16> swatches_{};
};

class CSxfPage : public CConvPage {
  Q_OBJECT
 public:
  explicit CSxfPage(QWidget* parent = nullptr);
  void OnInitPage() override;
  bool OnKillActive() override;
  void OnAllDefaults();

  QLineEdit* author = nullptr;  // 1054
  QLineEdit* organization = nullptr;  // 1055
  QRadioButton* all = nullptr;  // 1450
  QRadioButton* shown = nullptr;  // 1120
  QCheckBox* layerName = nullptr;  // 1611
  QCheckBox* layerNo = nullptr;  // 1434
  QCheckBox* text = nullptr;  // 1326
  QCheckBox* groupStandard = nullptr;  // 1685
  QCheckBox* groupNo = nullptr;  // 1435
  QLineEdit* length = nullptr;  // 1052
  QLineEdit* angle = nullptr;  // 1053
  QCheckBox* logfile = nullptr;  // 1464
};

// FinishConversionSheet has no branch for this class, so marking the page visited would save
// nothing. What OnKillActive does not write is not saved by the sheet.
class CEtcExportPage : public CConvPage {
  Q_OBJECT
 public:
  explicit CEtcExportPage(QWidget* parent = nullptr);
  void OnInitPage() override;
  bool OnKillActive() override;
  // Looks for a converter in the folder of 1658 and refills the versions.
  void CheckFolder();
  void OnBrowse();

  int shownKind = 0;  // the kind whose list the combo shows; 0 none yet
  QLineEdit* folder = nullptr;  // 1658
  QLineEdit* found = nullptr;  // 1052
  QComboBox* version = nullptr;  // 1526
};

class CPdfPage : public CConvPage {
  Q_OBJECT
 public:
  explicit CPdfPage(QWidget* parent = nullptr);
  void OnInitPage() override;
  bool OnKillActive() override;
  void OnAllDefaults();
  void UpdateEnabling();

  QRadioButton* standard = nullptr;  // 1242
  QRadioButton* simple = nullptr;  // 1120
  QComboBox* paper = nullptr;  // 1226
  QCheckBox* textSize = nullptr;  // 1326
  QCheckBox* points = nullptr;  // 1645
  QCheckBox* hatching = nullptr;  // 1329
  // This pair is a second choice, independent of standard and simple. Qt makes radio buttons with
  // the same parent exclude each other, so each pair needs its own button group or parent box.
  // Otherwise checking black would uncheck standard.
  QRadioButton* printColors = nullptr;  // 1378
  QRadioButton* black = nullptr;  // 1121
  QCheckBox* widths = nullptr;  // 1629
};

class CWebExportPage : public CConvPage {
  Q_OBJECT
 public:
  explicit CWebExportPage(QWidget* parent = nullptr);
  void OnInitPage() override;
  bool OnKillActive() override;
  void OnAllDefaults();
  void OnRowChosen();
  void OnMethodChosen(int method);

  // Valid indexes are 0 to 14, so a line type must be brought into that range before it is used
  // here.
  std::array<int, 15> methods{};  // being edited, by line type
  QRadioButton* all = nullptr;  // 1450
  QRadioButton* shown = nullptr;  // 1121
  QCheckBox* points = nullptr;  // 1645
  QCheckBox* texts = nullptr;  // 1326
  QCheckBox* hatching = nullptr;  // 1329
  QLineEdit* vmlSize = nullptr;  // 1684
  CListCtrlEx* list = nullptr;  // 1243
  QComboBox* method = nullptr;  // 1229
  QComboBox* svgWidth = nullptr;  // 1218

 protected:
  // In Qt, returning true stops the event from reaching the watched object, and false lets it go
  // on.
  bool eventFilter(QObject* o, QEvent* e) override;
};

class CPdaPage : public CConvPage {
  Q_OBJECT
 public:
  explicit CPdaPage(QWidget* parent = nullptr);
  void OnInitPage() override;
  bool OnKillActive() override;
  void OnAllDefaults();

  QRadioButton* all = nullptr;  // 1450
  QRadioButton* shown = nullptr;  // 1121
  QComboBox* points = nullptr;  // 1228
  QCheckBox* hatching = nullptr;  // 1329
  QRadioButton* blackBack = nullptr;  // 1833
  QRadioButton* whiteBack = nullptr;  // 1122
  QRadioButton* figureColors = nullptr;  // 1378
  QRadioButton* oneColor = nullptr;  // 1120
};

class CImgExportPage : public CConvPage {
  Q_OBJECT
 public:
  explicit CImgExportPage(QWidget* parent = nullptr);
  void OnInitPage() override;
  bool OnKillActive() override;
  void UpdateEnabling();

  QRadioButton* view = nullptr;  // 1768
  QRadioButton* byPixels = nullptr;  // 1120
  QRadioButton* byDpi = nullptr;  // 1121
  QComboBox* pixels = nullptr;  // 1787
  QComboBox* dpi = nullptr;  // 1788
  QRadioButton* colour = nullptr;  // 1378
  QRadioButton* mono = nullptr;  // 1122
  QComboBox* jpeg = nullptr;  // 1789
  // These three form a choice of their own beside colour and mono, and need a separate group so
  // that picking emfBlack leaves the other choice as it was.
  QRadioButton* emfColour = nullptr;  // 1379
  QRadioButton* emfWhiteBlack = nullptr;  // 1123
  QRadioButton* emfBlack = nullptr;  // 1124
};

class CTvdPage : public CConvPage {
  Q_OBJECT
 public:
  explicit CTvdPage(QWidget* parent = nullptr);
  void OnInitPage() override;
  bool OnKillActive() override;

  QCheckBox* printInfo = nullptr;  // 1829
  QCheckBox* openAttr = nullptr;  // 1435
  QSpinBox* recent = nullptr;  // 1233
  QCheckBox* openLast = nullptr;  // 1834
  // With n from 0 to 4 the numbers are 1090 to 1094. They overlap those of the JWC pens, which is
  // harmless because the two sets sit on different pages.
  std::array<QComboBox*, 5> widths{};  // 1090 + n
};

// The width choices of the width combos (widths 1-9) as list texts.
void FillWidthChoices(QComboBox* combo);

}  // namespace tv
