#pragma once
// The method page "方法" with its range dialog "範囲印刷", the raster page
// "検図" and the other page "その他" of the print method sheet.
#include "cad/shell/dialogs/print_sheet_page.h"
#include "cad/shell/widgets/dialog_base.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tv {

class CPrintModePage : public CPrintPage {
  Q_OBJECT
 public:
  explicit CPrintModePage(PrintSheetEnv& env, QWidget* parent = nullptr);
  bool OnKillActive() override;
  void OnCancelPage() override;

  // Controls to form and back.
  bool TakeControls(bool checkRange);
  void ShowForm();
  void UpdateEnabling();
  void ReadPrinterInfo();
  void ReadFile(const QString& path);
  void WriteFile(const QString& path);
  void OnAreaButton();
  void OnSetDefaults();
  // "ﾌﾟﾘﾝﾀの設定(&P)..." and a click on the printer's name or paper: the
  // platform's printer set-up, then the printer shown again.
  void OnPrinterSetup();

  PrintMethodForm form;
  int orientation = 1;  // 0 portrait, 1 landscape
  int keptPaperCode = -1;

  QRadioButton* whole = nullptr;
  QRadioButton* range = nullptr;
  QCheckBox* fills = nullptr;
  QCheckBox* rotate = nullptr;
  QComboBox* paper = nullptr;
  QLineEdit* moveX = nullptr;
  QLineEdit* moveY = nullptr;
  QComboBox* method = nullptr;
  QRadioButton* portrait = nullptr;
  QRadioButton* landscape = nullptr;
  QLineEdit* factor = nullptr;
  QCheckBox* sameSize = nullptr;
  QLabel* rangeText = nullptr;
  QPushButton* areaButton = nullptr;
  QLabel* printerName = nullptr;
  QLabel* printerPaper = nullptr;
  // The range dialog (tests answer it).
  std::function<int(PrintMethodForm& f, QWidget* parent)> runAreaDialog;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
};

class CPrintAreaDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CPrintAreaDlg(QWidget* parent = nullptr);
  void OnInitDialog() override;
  void accept() override;
  void UpdateEnabling();

  bool byCorners = false;
  int orientation = 0;  // 0 landscape, 1 portrait
  int anchor = 0;
  int position = 0;  // 0 A0 .. 6 B5

  QCheckBox* corners = nullptr;
  QRadioButton* landscapeRadio = nullptr;
  QRadioButton* portraitRadio = nullptr;
  QComboBox* paper = nullptr;
  QButtonGroup* anchors = nullptr;
};

class CPrintRevPage : public CPrintPage {
  Q_OBJECT
 public:
  explicit CPrintRevPage(PrintSheetEnv& env, QWidget* parent = nullptr);
  void OnInitPage() override;
  bool OnKillActive() override;
  void OnCancelPage() override;

  int form = 1;
  int precision = 100;
  int colorBits = 1;
  QComboBox* formCombo = nullptr;
  QComboBox* precisionCombo = nullptr;
  QComboBox* bitsCombo = nullptr;

 private:
  bool ParsePrecision(int* out) const;
};

class CPrintEtcPage : public CPrintPage {
  Q_OBJECT
 public:
  explicit CPrintEtcPage(PrintSheetEnv& env, QWidget* parent = nullptr);
  bool OnKillActive() override;
  void OnCancelPage() override;
  void Apply();
  void OnAllStandard();

  QCheckBox* flatEnds = nullptr;
  QComboBox* markerWidth = nullptr;
  QComboBox* referenceWidth = nullptr;
  QLineEdit* fillWidth = nullptr;
  QCheckBox* stroke = nullptr;
  QComboBox* strokeWidth = nullptr;
  QLineEdit* oleWidth = nullptr;
};

}  // namespace tv
