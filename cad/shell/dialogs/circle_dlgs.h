#pragma once
// The dialogs of the circle-change command: 489 "円変更" over
// CCircleEditDlgData and 641 "楕円変更" over CEllipseEditDlgData (their OK
// rules are the data's), and the installation of the circle commands'
// dialog hooks.
#include "cad/commands/circle_dialogs.h"
#include "cad/shell/dialogs/param_dlgs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tv {

class CircleCommands;

// 489 "円変更": "円(&C)" (1238), "半径(&R):" (1227), "始角(&A):" (1230) and
// "開角(&B):" (1231) in the group "円弧".  Ticking "円" empties the angle
// fields; typing or choosing an angle unticks it, and so does the keypad
// opened on an angle field.  A refused field beeps and keeps the focus; OK
// stores into the data; Cancel stores nothing.
class CCircleEditDlg : public CNumberFieldsDlg {
  Q_OBJECT
 public:
  CCircleEditDlg(CCircleEditDlgData& data, QWidget* parent = nullptr);
  void accept() override;
  QCheckBox* FullCheck() const { return full_; }

 private:
  CCircleEditDlgData& data_;
  QCheckBox* full_;
  QComboBox* radius_;
  QComboBox* start_;
  QComboBox* sweep_;
};

// 641 "楕円変更": "楕円(&C)" (1238), "X軸(&X):" (1212), "Y軸(&Y):" (1213),
// "角度(&K):" (1214), and "始角(&A):" (1230), "開角(&B):" (1231) in the group
// "楕円弧"; the rules are the circle dialog's.
class CEllipseEditDlg : public CNumberFieldsDlg {
  Q_OBJECT
 public:
  CEllipseEditDlg(CEllipseEditDlgData& data, QWidget* parent = nullptr);
  void accept() override;
  QCheckBox* FullCheck() const { return full_; }

 private:
  CEllipseEditDlgData& data_;
  QCheckBox* full_;
  QComboBox* x_;
  QComboBox* y_;
  QComboBox* angle_;
  QComboBox* start_;
  QComboBox* sweep_;
};

// Fills the circle commands' dialog hooks with the Qt dialogs, parented to
// the window given.
void InstallCircleCommandDialogs(CircleCommands& commands, QWidget* parent);

}  // namespace tv
