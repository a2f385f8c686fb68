#pragma once
// The browser's small dialogs: the options sheet, the free pane grid, the
// text extensions, the conversion progress window and the file types.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QLineEdit;
class QTabWidget;

namespace lm {

struct ViewerSettings;

struct OptionSheetValues {
  int autoType = 1, viewHide = 0, viewAttr = 1, viewArea = 0, viewLayer = 1;
  int memo = 4, printSpan = 5;
  int look = 1;
  bool largeButtons = false;
  int touchPan = 1;
  int penInput = 0;  // 0 none, 1 pen, 2 touch: the pan page shows only with pen or touch
};

// "オプション": the option page, the look page and (with pen or touch) the pan page.
class COptionSheet : public QDialog {
  Q_OBJECT
 public:
  COptionSheet(const OptionSheetValues& v, QWidget* parent = nullptr);
  OptionSheetValues Values() const;
  int PageCount() const;
  // Called at once when the look radios or the colour combo change.
  std::function<void(int look)> onLookChanged;

  QComboBox* MemoCombo() const { return memo_; }
  QComboBox* SpanCombo() const { return span_; }
  QButtonGroup* LookRadios() const { return lookRadios_; }
  QComboBox* ColorCombo() const { return color_; }

 private:
  void LookClicked();
  OptionSheetValues v_;
  QTabWidget* tabs_ = nullptr;
  QButtonGroup* layerRadios_ = nullptr;
  QButtonGroup* areaRadios_ = nullptr;
  QButtonGroup* attrRadios_ = nullptr;
  QButtonGroup* lookRadios_ = nullptr;
  QButtonGroup* panRadios_ = nullptr;
  QComboBox* memo_ = nullptr;
  QComboBox* span_ = nullptr;
  QComboBox* color_ = nullptr;
  QCheckBox* autoType_ = nullptr;
  QCheckBox* hidden_ = nullptr;
  QCheckBox* large_ = nullptr;
};

// "分割数の設定": columns and rows of the free pane grid.
class CDivideDlg : public QDialog {
  Q_OBJECT
 public:
  CDivideDlg(int x, int y, QWidget* parent = nullptr);
  int X() const;
  int Y() const;
  QSpinBox* XBox() const { return x_; }
  QSpinBox* YBox() const { return y_; }
  void accept() override;
  // Shows a refusal (message 189); replaceable by tests.
  std::function<void(const QString&)> showMessage;

 private:
  QSpinBox* x_ = nullptr;
  QSpinBox* y_ = nullptr;
};

// "テキスト表示": the extensions whose files are shown as text.
class CTextExtDlg : public QDialog {
  Q_OBJECT
 public:
  CTextExtDlg(const std::vector<std::string>& entries, QWidget* parent = nullptr);
  std::vector<std::string> Entries() const { return entries_; }
  QListWidget* List() const { return list_; }
  // "追加": a new checked item "拡張子を入力" being edited.
  QListWidgetItem* OnAdd();
  // End of editing an item's text: false keeps it open (refused).
  bool EndEdit(QListWidgetItem* item, const QString& text);
  // Esc while editing a new item removes it.
  void CancelEdit(QListWidgetItem* item);
  void OnDelete();
  void accept() override;
  std::function<void(const QString&)> showMessage;

 private:
  void UpdateDelete();
  QListWidget* list_ = nullptr;
  QPushButton* delete_ = nullptr;
  std::vector<std::string> entries_;
  QListWidgetItem* editing_ = nullptr;
  QString beforeEdit_;
};

// "図面変換しています...": the progress window of a long run over many files.
class CStatusDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CStatusDlg(QWidget* parent = nullptr);
  void SetTitle(const QString& title);
  void BeginTask(const std::string& source, const std::string& target, int total);
  void SetProgress(const QString& line1, const QString& line2, int index);
  // Processes waiting events; the cancel flag.
  int PumpMessages();
  void OnCancel();
  void reject() override { OnCancel(); }
  int Step() const { return lastStep_; }
  QProgressBar* Bar() const { return bar_; }
  QLabel* SourceLabel() const { return source_; }
  QLabel* TargetLabel() const { return target_; }
  std::function<void()> beep;

 private:
  QProgressBar* bar_ = nullptr;
  QLabel* source_ = nullptr;
  QLabel* target_ = nullptr;
  QLabel* line1_ = nullptr;
  QLabel* line2_ = nullptr;
  int cancel_ = 0;
  int total_ = 1;
  int lastStep_ = 0;
};

// "フォルダを作成": the name of a new folder.
class CMakeFolderDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CMakeFolderDlg(QWidget* parent = nullptr);
  QString Name() const;
  QLineEdit* Edit() const { return edit_; }
  void accept() override;
  std::function<void(const QString&)> showMessage;

 private:
  QLineEdit* edit_ = nullptr;
};

// "お気に入りの整理": deletes, moves and sorts the favourites in place; a
// double click chooses one.
class CFavoriteDlg : public QDialog {
  Q_OBJECT
 public:
  CFavoriteDlg(std::vector<std::string>& favorites, QWidget* parent = nullptr);
  int Chosen() const { return chosen_; }
  QListWidget* List() const { return list_; }
  void OnDelete();
  void MoveSelected(int step);
  void OnSortByName();
  void Choose(int row);
  QPushButton* Button(int i) const { return buttons_[i]; }  // delete, up, down, sort

 private:
  void FillList(int select);
  void UpdateButtons();
  std::vector<std::string>& favorites_;
  QListWidget* list_ = nullptr;
  QPushButton* buttons_[4] = {};
  int chosen_ = -1;
};

// The file-types dialog: which types are listed and the extension of the
// user's own row ("設定...").  true on OK.
bool RunFileTypesDialog(QWidget* parent, ViewerSettings& s);

}  // namespace lm
