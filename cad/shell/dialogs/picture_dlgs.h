#pragma once
// The dialogs of the pictures placed on a drawing:
//  - CItemScaleDlg (590): the picture's height and width in percent of its
//    natural size (1 to 5000), keeping the aspect ratio when asked, with the
//    resulting sizes in millimetres and a reset to 100 %;
//  - CObjectDlg (695): the kinds of file that can be placed as pictures and,
//    for a typed extension, its file type and the desktop's program for it.

#include <QString>

#include <functional>
#include <string>

#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace tv {

class CItemScaleDlg : public CBaseDialog {
  Q_OBJECT
 public:
  static constexpr int kMin = 1;
  static constexpr int kMax = 5000;

  CItemScaleDlg(int heightPercent, int widthPercent, bool keepAspect, double baseHeightMm,
                double baseWidthMm, QWidget* parent = nullptr);

  int HeightPercent() const { return height_; }
  int WidthPercent() const { return width_; }
  bool KeepAspect() const { return keep_; }

  // "%.2f mm" of percent x base / 100.
  static QString SizeText(int percent, double baseMm);
  static QString RangeMessage();

  // OK: a value that is not a whole number from 1 to 5000 shows the range
  // message and the dialog stays open.
  void accept() override;
  // The reset button 1583: both to 100 %, the base sizes shown.
  void OnReset();
  // Tests replace the message box.
  std::function<void(const QString&)> showMessage;

 protected:
  void OnInitDialog() override;

 private:
  void OnHeightChange();
  void OnWidthChange();
  static bool Parse(const QString& text, int* out);

  int height_, width_;
  bool keep_;
  double baseHeight_, baseWidth_;
  bool ready_ = false;
  bool syncing_ = false;
  QSpinBox* heightBox_ = nullptr;
  QSpinBox* widthBox_ = nullptr;
  QCheckBox* keepBox_ = nullptr;
  QLabel* heightMm_ = nullptr;
  QLabel* widthMm_ = nullptr;
};

// What the object dialog shows for an extension.
struct ObjectTypeInfo {
  QString typeText;  // 1052: the type's description, or ".ext ファイル"
  QString program;  // 1027: the program's name in upper case; empty: none
  QString iconName;  // the theme icon of the type
  bool insertable = false;  // 1028 "挿入可": a picture this program decodes
};

class CObjectDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CObjectDlg(QWidget* parent = nullptr);

  // The desktop's answer for an extension (with or without its dot).
  static ObjectTypeInfo Lookup(const QString& extension);
  // Replaced by tests.
  std::function<ObjectTypeInfo(const QString&)> lookup = &CObjectDlg::Lookup;

  void OnCheck();  // 1671

 protected:
  void OnInitDialog() override;

 private:
  QListWidget* list_ = nullptr;
  QLineEdit* ext_ = nullptr;
  QPushButton* check_ = nullptr;
  QLabel* icon_ = nullptr;
  QLabel* type_ = nullptr;
  QLabel* program_ = nullptr;
  QLabel* insertable_ = nullptr;
};

}  // namespace tv
