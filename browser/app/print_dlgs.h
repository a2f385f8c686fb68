#pragma once
// The browser's two print dialogs over a common printer part: "印刷" for
// pages of preview panes and "一覧印刷" for the file list as text.  Both
// show the application's printer (name, paper, orientation), change its
// orientation at once when a radio is clicked and run the printer set-up.
#include <QDialog>
#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPrintDialog;
class QPrinter;
class QRadioButton;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace lm {

// Makes the system print dialog the printer set-up dialog "プリンタの設定":
// printer (the PDF writer among them, there also without a system
// printer), paper size and orientation only.
void PreparePrinterSetupDialog(QPrintDialog& dlg);

// The file of a print job on the PDF writer without one: asked (through
// run, else a modal run) when the job starts, kept for that job only, so
// the next job asks again.  Other printers are left alone.
class PdfJobFile {
 public:
  PdfJobFile(QPrinter& printer, QWidget* parent, std::function<int(QDialog&)> run)
      : printer_(printer), parent_(parent), run_(std::move(run)) {}
  ~PdfJobFile();
  PdfJobFile(const PdfJobFile&) = delete;
  PdfJobFile& operator=(const PdfJobFile&) = delete;
  // Asks once; false when the question was cancelled.
  bool Ask();

 private:
  QPrinter& printer_;
  QWidget* parent_;
  std::function<int(QDialog&)> run_;
  int state_ = 0;  // 0 not asked yet, 1 printing, -1 cancelled
  bool asked_ = false;
};

// Printer, paper and orientation of both dialogs.
class CPrintBaseDlg : public QDialog {
  Q_OBJECT
 public:
  // printer: the application's printer (null: none).
  CPrintBaseDlg(QPrinter* printer, QWidget* parent);

  // Name, paper and orientation from the printer; without one the
  // orientation radios are disabled and nothing is shown.
  void ShowPrinterInfo();
  // The printer set-up (button "ﾌﾟﾘﾝﾀの設定(&P)..."), then ShowPrinterInfo.
  void OnPrinterSetup();
  // Runs the printer set-up dialog; replaceable by tests.
  std::function<int(QDialog&)> runSetup;

  QString printerName;  // the printer's name as the application selects it
  int paperSize = -1;  // the paper's number (Windows numbering), -1 unknown
  int orientation = 0;  // 0 portrait, 1 landscape

  QLabel* PrinterLabel() const { return printerLabel_; }
  QLabel* PaperLabel() const { return paperLabel_; }
  QButtonGroup* OrientationRadios() const { return orient_; }
  QPushButton* SetupButton() const { return setup_; }

 protected:
  // A radio button of the group with its id and object name.
  static QRadioButton* Radio(const char* text, QButtonGroup* group, int id, const char* name);
  // Checks the group's button of that id; none when there is no such
  // button.
  static void Check(QButtonGroup* g, int id);
  // The printer box (name, paper, orientation, set-up button).
  QWidget* BuildPrinterBox();
  void TakeOrientation();
  QPrinter* printer_;

 private:
  void OnOrientationClicked(int id);
  QLabel* printerLabel_ = nullptr;
  QLabel* paperLabel_ = nullptr;
  QButtonGroup* orient_ = nullptr;
  QPushButton* setup_ = nullptr;
};

// "印刷": pages of preview panes.
class CPrintOptDlg : public CPrintBaseDlg {
  Q_OBJECT
 public:
  CPrintOptDlg(QPrinter* printer, int selectedCount, QWidget* parent = nullptr);
  // Values in before OnInitDialog, out after OK.
  int range = 1;  // 0 all pages, 1 current page, 2 selected drawings
  int printDate = 1, printFileDate = 0, colour = 0;
  void OnInitDialog();
  void accept() override;

  QButtonGroup* RangeRadios() const { return range_; }
  QButtonGroup* ColourRadios() const { return colour_; }
  QCheckBox* DateCheck() const { return date_; }
  QCheckBox* FileDateCheck() const { return fileDate_; }

 private:
  int selected_;
  QButtonGroup* range_ = nullptr;
  QButtonGroup* colour_ = nullptr;
  QCheckBox* date_ = nullptr;
  QCheckBox* fileDate_ = nullptr;
};

// "一覧印刷": the file list as text.
class CPrintListDlg : public CPrintBaseDlg {
  Q_OBJECT
 public:
  explicit CPrintListDlg(QPrinter* printer, QWidget* parent = nullptr);
  // Values in before OnInitDialog, out after OK: the items (serial, name,
  // size, modified, attributes, version, title, subtitle) and their widths.
  std::array<int, 8> items{1, 1, 1, 1, 1, 1, 1, 1};
  std::array<int, 8> sizes{3, 12, 9, 19, 4, 4, 40, 40};
  int subfolders = 0, font = 1, fontSize = 12, printDate = 1;
  void OnInitDialog();
  // "すべてを標準(&A)".
  void OnAllDefaults();
  void accept() override;
  std::function<void()> beep;

  QCheckBox* ItemCheck(int i) const { return checks_[static_cast<std::size_t>(i)]; }
  QSpinBox* SizeSpin(int i) const { return spins_[static_cast<std::size_t>(i)]; }
  QComboBox* FontSizeBox() const { return fontSize_; }
  QButtonGroup* FontRadios() const { return font_; }
  QCheckBox* SubfolderCheck() const { return sub_; }
  QCheckBox* DateCheck() const { return date_; }
  QPushButton* DefaultsButton() const { return defaults_; }

 private:
  std::array<QCheckBox*, 8> checks_{};  // no check for the name
  std::array<QSpinBox*, 8> spins_{};  // serial, name, size, version, title, subtitle
  QComboBox* fontSize_ = nullptr;
  QButtonGroup* font_ = nullptr;
  QCheckBox* sub_ = nullptr;
  QCheckBox* date_ = nullptr;
  QPushButton* defaults_ = nullptr;
};

}  // namespace lm
