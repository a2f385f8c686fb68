#pragma once
// "プロパティ" with its page "保存" (template 653): the program-wide choice of
// the layout drawings are saved in — the current one, the current one
// forced to its first minor version, or the older layout " (V4)".
#include <QDialog>

class QRadioButton;

namespace tv {

class CSaveFormatDlg : public QDialog {
  Q_OBJECT
 public:
  // mode: 0, 1 or 2 in the order of the radio buttons.
  explicit CSaveFormatDlg(int mode, QWidget* parent = nullptr);
  int Mode() const;

 private:
  QRadioButton* buttons_[3]{};
};

// Runs the dialog over *mode; true (and the new mode) on OK.
bool RunSaveFormatDialog(int* mode, QWidget* parent);

}  // namespace tv
