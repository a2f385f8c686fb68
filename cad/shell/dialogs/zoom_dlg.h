#pragma once
// Dialog 603 "表示倍率": the display magnification in percent (10 to
// 10000) and the screen's size in pixels and millimetres.
#include <QString>

#include "cad/shell/widgets/dialog_base.h"

class QLineEdit;
class QSpinBox;

namespace tv {

class CViewPerDlg : public CBaseDialog {
  Q_OBJECT
 public:
  static constexpr int kMinPercent = 10;
  static constexpr int kMaxPercent = 10000;

  explicit CViewPerDlg(int percent, QWidget* parent = nullptr);

  // The magnification accepted by OK.
  int Percent() const { return percent_; }
  // "%d x %d : %.1f x %.1f mm" of the screen the dialog is on.
  static QString ScreenSizeText(const QWidget* w);
  // The range message of the magnification.
  static QString RangeMessage();
  // The magnification text as a whole number in range; false otherwise.
  static bool ParsePercent(const QString& text, int* out);

  // OK: a magnification out of range or not a number shows the range
  // message and the dialog stays open.
  void accept() override;
  // Tests replace the message box.
  std::function<void(const QString&)> showMessage;

 private:
  QSpinBox* spin_ = nullptr;
  QLineEdit* screen_ = nullptr;
  int percent_;
};

}  // namespace tv
