#pragma once
// The inner pages of the conversion sheet's DXF page: "保存" (459), "開く"
// (460) with "用紙と縮尺値" (691), "画層名" (451) with "画層名の編集" (452) and
// "未定義画層名" (453), "線種名" (455) with its editor (620) and "未定義線種名"
// (457), "字体名" (458) and "テンプレート" (621).  They edit the DXF values
// of the conversion store; the layer-name list file ".dxl" is read and
// written here.
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

#include "cad/shell/dialogs/conversion_sheet.h"
#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolBar;

namespace tv {

class CListCtrlEx;
struct DxfOptions;

// ".dxl": one DXF layer name a line (CR LF), 256 lines in map order.
// Reading takes at most 256 lines; entries past the file's end get their
// default names.  false when the file cannot be opened.
bool ReadDxfLayerList(const std::filesystem::path& path, DxfOptions& o);
bool WriteDxfLayerList(const std::filesystem::path& path, const DxfOptions& o);

// A line-type name list: not empty and no empty item between commas.
bool DxfLineListValid(const std::string& text);

class CDxfExportPage : public CConvPage {
  Q_OBJECT
 public:
  explicit CDxfExportPage(QWidget* parent = nullptr);
  void OnInitPage() override;
  bool OnKillActive() override;
  void OnSetDefaults();
  void UpdateRadius();

  QRadioButton* all = nullptr;  // 1450
  QRadioButton* shown = nullptr;  // 1121
  QCheckBox* outData = nullptr;  // 1611
  QComboBox* outName = nullptr;  // 1481
  QRadioButton* ascii = nullptr;  // 1340
  QRadioButton* binary = nullptr;  // 1124
  QRadioButton* allData = nullptr;  // 1242
  QRadioButton* figureData = nullptr;  // 1120
  QCheckBox* acadVer = nullptr;  // 1798
  QRadioButton* colors8 = nullptr;  // 1342
  QRadioButton* colors16 = nullptr;  // 1122
  QCheckBox* text = nullptr;  // 1326
  QCheckBox* polyline = nullptr;  // 1610
  QCheckBox* toCircle = nullptr;  // 1333
  QLabel* radiusLabel = nullptr;
  QLineEdit* radius = nullptr;  // 1293
  QPushButton* guide = nullptr;  // 1335
  QSpinBox* under = nullptr;  // 1233
};

class CDxfInportPage : public CConvPage {
  Q_OBJECT
 public:
  explicit CDxfInportPage(QWidget* parent = nullptr);
  void OnInitPage() override;
  bool OnKillActive() override;
  void OnSetDefaults();
  void UpdateEnabling();
  void UpdateSummary();
  void OnPaperButton();

  // Being edited: paper index, placement, scale.
  int paper = 3;
  int position = 1;
  double scale = 100;

  QCheckBox* autoLayer = nullptr;  // 1375
  QCheckBox* setLayer = nullptr;  // 1486
  QCheckBox* sortNo = nullptr;  // 1435
  QCheckBox* sort = nullptr;  // 1685
  QCheckBox* defpoints = nullptr;  // 1645
  QCheckBox* undef = nullptr;  // 1336
  QLabel* undefLabel = nullptr;
  QLineEdit* undefLayer = nullptr;  // 1338
  QCheckBox* logfile = nullptr;  // 1464
  QComboBox* paperMode = nullptr;  // 1226
  QLabel* summary = nullptr;  // 1027
  QPushButton* paperButton = nullptr;  // 1480
  QCheckBox* toPoint = nullptr;  // 1314
  QLabel* circleLabel = nullptr;
  QLineEdit* circleRadius = nullptr;  // 1293
  QCheckBox* toLine = nullptr;  // 1312
  QLabel* arcLabel = nullptr;
  QLineEdit* arcRadius = nullptr;  // 1318
};

class CDxfPaperScaleDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CDxfPaperScaleDlg(QWidget* parent = nullptr);
  void OnInitDialog() override;
  void accept() override;

  int position = 3;  // A0..A4
  int rotated = 0;
  int placement = 1;  // 0 lower left, 1 centre
  QString scaleText = QStringLiteral("100");
  bool enlarge = false;
  double value = 100;  // the parsed scale text

  QComboBox* paper = nullptr;  // 1226
  QRadioButton* across = nullptr;  // 1275
  QRadioButton* upright = nullptr;  // 1120
  QRadioButton* lowerLeft = nullptr;  // 1239
  QRadioButton* centre = nullptr;  // 1122
  QComboBox* scaleBox = nullptr;  // 1232
  QRadioButton* reduce = nullptr;  // 1276
  QRadioButton* enlargeRadio = nullptr;  // 1121
};

class CDxfLayerPage : public CConvPage {
  Q_OBJECT
 public:
  explicit CDxfLayerPage(QWidget* parent = nullptr);
  void OnInitPage() override;
  void FillList();
  std::vector<int> SelectedRows() const;
  void OnEdit();
  void OnDefault();
  void OnAllDefaults();
  void OnUndefined();
  void OnDrawingNames();
  void OnOpen();
  void OnSave();

  CListCtrlEx* list = nullptr;  // 1243
  QToolBar* bar = nullptr;
  QPushButton* undefButton = nullptr;  // 1331
  // The last ".dxl" of this run.
  static QString lastPath;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class CChangeDxfLayerDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CChangeDxfLayerDlg(QWidget* parent = nullptr);
  QLineEdit* name = nullptr;  // 1289
};

// The list dialogs of the undefined layer and line-type names.
class CDxfUnNameDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CDxfUnNameDlg(int templateId, const QString& caption, const std::vector<std::string>& names,
                QWidget* parent = nullptr);
  std::string Chosen() const;
  QListWidget* list = nullptr;  // 1243

 private:
  std::vector<std::string> names_;
};

class CDxfLinePage : public CConvPage {
  Q_OBJECT
 public:
  explicit CDxfLinePage(QWidget* parent = nullptr);
  void OnInitPage() override;
  void FillRow(int row);
  int FirstSelected() const;
  void OnEdit();
  void OnDefault();
  void OnAllDefaults();
  void OnUndefined();

  CListCtrlEx* list = nullptr;  // 1243
  QPushButton* undefButton = nullptr;  // 1331
};

class CChangeDxfLineDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CChangeDxfLineDlg(const QString& caption, const QString& names, QWidget* parent = nullptr);
  void accept() override;
  void OnAdd();
  QLineEdit* edit = nullptr;  // 1289
  QListWidget* list = nullptr;  // 1243
  QPushButton* add = nullptr;  // 1348
};

class CDxfStylePage : public CConvPage {
  Q_OBJECT
 public:
  explicit CDxfStylePage(QWidget* parent = nullptr);
  void OnInitPage() override;
  bool OnKillActive() override;
  void OnDefault();
  void OnAllDefaults();

  QLineEdit* horizontal = nullptr;  // 1052
  QLineEdit* vertical = nullptr;  // 1053
  QLineEdit* ratio = nullptr;  // 1054
  QCheckBox* divide = nullptr;  // 1326
  QCheckBox* doubleWidth = nullptr;  // 1678
  int lastEdit = 1052;
};

class CDxfTemplatePage : public CConvPage {
  Q_OBJECT
 public:
  explicit CDxfTemplatePage(QWidget* parent = nullptr);
  void OnOpen();
  void OnSave();
  // Loads the template, closes the sheet and asks for it again.
  void LoadAndReopen(const QString& path);
  QPushButton* recentButton = nullptr;  // 1657
};

}  // namespace tv
