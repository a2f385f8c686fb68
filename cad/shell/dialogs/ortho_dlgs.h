#pragma once
// The orthographic DXF dialogs: 703 "正投影図DXF" (`CDxf3SaveDlg`: target,
// layers, colours, line types) and 704 "立上げ位置の属性" (`CDxf3AttrDlg`:
// colours and marker kinds of the plan and elevation points, the reference
// line's line type).  Both open beside the option-bar button that called
// them: left edges together, below the button when the bar is docked at the
// top (side 10240), above it otherwise; side 0 leaves the placement to Qt.
#include <QRect>

#include <functional>

#include "cad/formats/dxf/dxf_ortho.h"
#include "cad/shell/widgets/dialog_base.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace tv {

class AttrColorButton;

// Where a dialog of size goes for a button rectangle and bar side.
QPoint OrthoDialogPosition(const QRect& button, int side, QSize size);

class CDxf3SaveDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CDxf3SaveDlg(const OrthoSettings& s, QWidget* parent = nullptr);
  OrthoSettings m_Settings;  // in and out
  QRect m_rcButton;
  int m_nSide = 0;
  void accept() override;
  QRadioButton* SketchUp() const { return sketchUp_; }
  QRadioButton* AutoCad() const { return autoCad_; }
  QCheckBox* Layers() const { return layers_; }
  QCheckBox* Colors() const { return colors_; }
  QCheckBox* LineTypes() const { return lineTypes_; }

 protected:
  void OnInitDialog() override;

 private:
  void Enable();
  QRadioButton* sketchUp_ = nullptr;
  QRadioButton* autoCad_ = nullptr;
  QCheckBox* layers_ = nullptr;
  QCheckBox* colors_ = nullptr;
  QCheckBox* lineTypes_ = nullptr;
};

class CDxf3AttrDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CDxf3AttrDlg(const OrthoSettings& s, QWidget* parent = nullptr);
  OrthoSettings m_Settings;  // in and out
  QRect m_rcButton;
  int m_nSide = 0;
  // Picks a colour index for a colour button (default: the basic colour
  // pop-up, then the 216-colour palette when asked for).
  std::function<bool(int& index)> chooseColor;
  void accept() override;
  void OnColor(int id);  // 1544, 1545
  QComboBox* PlanMarker() const { return planMarker_; }
  QComboBox* LineType() const { return lineType_; }
  QComboBox* ElevMarker() const { return elevMarker_; }

 protected:
  void OnInitDialog() override;

 private:
  AttrColorButton* planColor_ = nullptr;
  AttrColorButton* elevColor_ = nullptr;
  QComboBox* planMarker_ = nullptr;
  QComboBox* lineType_ = nullptr;
  QComboBox* elevMarker_ = nullptr;
};

}  // namespace tv
