#pragma once
// The small parameter dialogs that commands open from their option bar or
// a step: perpendicular line (406), parallel line (599), offset (497),
// division count (600), cloud mark (664) and the spacing list of the
// repeated line copy (563).  Their checks are the engine's
// (cad/engine/number_parse.h); a bad value beeps, moves the focus to its
// field and keeps the dialog open; Cancel stores nothing.
#include <functional>
#include <string>
#include <vector>

#include "cad/shell/widgets/dialog_base.h"

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tv {

// A combo's text as CP932, and a CP932 text into a combo or edit.
std::string Cp932Text(const QComboBox* combo);
std::string Cp932Text(const QLineEdit* edit);
void SetCp932Text(QComboBox* combo, const std::string& textCp932);
void SetCp932Text(QLineEdit* edit, const std::string& textCp932);
// An editable number combo filled from the kind's number table.
QComboBox* MakeNumberCombo(QWidget* parent, int id, int kind);

// A key-unit dialog whose number combos record themselves as the keypad's
// target when they get the focus.
class CNumberFieldsDlg : public CKeyUnitDlg {
  Q_OBJECT
 public:
  using CKeyUnitDlg::CKeyUnitDlg;

 protected:
  // Adds the buttons 1265 and 1266 to a row and hands them to the base.
  void AddKeyUnitButtons(QBoxLayout* row);
  void TrackKeypadTarget(QComboBox* combo);
  // Beep, focus (and selection) on the combo.
  void Refuse(QComboBox* combo);
  bool eventFilter(QObject* o, QEvent* e) override;
};

// 406 "垂直線": line length (1219) and distance from the end point (1222).
class CLineVertDlg : public CNumberFieldsDlg {
  Q_OBJECT
 public:
  CLineVertDlg(double length, double distance, QWidget* parent = nullptr);
  double m_dLength;
  double m_dDistance;
  void accept() override;

 private:
  QComboBox* length_;
  QComboBox* distance_;
};

// 599 "平行線": the distance from the line (1222).
class CLineParaDlg : public CNumberFieldsDlg {
  Q_OBJECT
 public:
  CLineParaDlg(double distance, QWidget* parent = nullptr);
  double m_dDistance;
  void accept() override;

 private:
  QComboBox* distance_;
};

// 497 "オフセット座標": X (1212) and Y (1213); the fields show the values
// exchanged in the surveying convention.
class COffsetDlg : public CNumberFieldsDlg {
  Q_OBJECT
 public:
  // caption: replaces "オフセット座標" when not empty (UTF-8).
  COffsetDlg(double x, double y, const QString& caption = {}, QWidget* parent = nullptr);
  double m_dX;
  double m_dY;
  void accept() override;

 private:
  bool Survey() const;
  void Exchange();
  void NegateX();
  void NegateY();
  QComboBox* x_;
  QComboBox* y_;
};

// Runs 497 preset with *dx, *dy, placed at a point of the anchor window
// (null: the toolkit's placement): 1 (OK) with the typed offset, else 2.
int RunOffsetDialog(double* dx, double* dy, QWidget* anchor = nullptr, QPoint at = {});

// 600 "分割数": an integer 2..1000 (the spin goes to 10000).
class CDivideDlg : public CMoveDialog {
  Q_OBJECT
 public:
  CDivideDlg(int count, QWidget* parent = nullptr);
  int m_nCount;
  void accept() override;
  // The range message (tests replace the message box).
  std::function<void(const QString&)> showMessage;
  static QString RangeMessage();

 private:
  QSpinBox* spin_;
};

// 664 "雲マーク": chord length (1230) and arc height (1231) in mm.
class CCloudDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CCloudDlg(double chord, double height, QWidget* parent = nullptr);
  double m_dChord;
  double m_dHeight;
  void accept() override;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QComboBox* chord_;
  QComboBox* height_;
  QLineEdit* target_ = nullptr;
};

// 563 "連続線複写": the spacings, or "終了".
class CLineCopyDlg : public CMoveDialog {
  Q_OBJECT
 public:
  explicit CLineCopyDlg(QWidget* parent = nullptr);
  // Closed by "終了(&X)".
  int m_bEnd = 0;
  // The spacings typed (empty: the command asks for another line).
  std::vector<double> m_Spacings;
  void accept() override;

 private:
  QLineEdit* edit_;
};

}  // namespace tv
