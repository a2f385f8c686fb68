#pragma once
// "ファイル種類": which fixed type rows the user's own row lists, or one
// extension of the user's own.  The settings change only through OK.
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;

namespace lm {

struct ViewerSettings;

class CFileExtDlg : public QDialog {
  Q_OBJECT
 public:
  CFileExtDlg(ViewerSettings& s, QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }
  QComboBox* CustomBox() const { return customBox_; }
  QCheckBox* CustomCheck() const { return custom_; }
  QPushButton* Button(int id) const;  // 145 all, 1078 none, 1126 pattern
  QString CustomText() const;

  void OnCustom(bool on);
  void OnSelectAll();
  void OnSelectNone();
  // Pattern commands 32875..32884.
  void OnPatternCommand(int command);
  void accept() override;
  std::function<void()> beep;

 private:
  void UpdateControls();
  ViewerSettings& s_;
  QListWidget* list_ = nullptr;
  QComboBox* customBox_ = nullptr;
  QCheckBox* custom_ = nullptr;
  QPushButton* all_ = nullptr;
  QPushButton* none_ = nullptr;
  QPushButton* pattern_ = nullptr;
};

// Runs the dialog; on OK a custom text becomes the custom extension (and
// enters the history).  true on OK.
bool RunFileExtDialog(QWidget* parent, ViewerSettings& s, const std::function<int(QDialog&)>& run = {});

}  // namespace lm
