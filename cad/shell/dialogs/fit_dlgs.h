#pragma once
// The fitting settings dialogs opened from the option bar: "建具平面･断面"
// (COpt1SetDlg, template 539: inner width, distance from the base line,
// projections) and "建具立面" (COpt3SetDlg, template 555: size mode, width
// and height).  Their rules are cad/parts/fit_dlg_data.h; a refused box
// beeps and gets the focus.
#include "cad/parts/fit_dlg_data.h"
#include "cad/shell/dialogs/param_dlgs.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace tv {

class COpt1SetDlg : public CNumberFieldsDlg {
  Q_OBJECT
 public:
  COpt1SetDlg(const FitSettings& s, bool coded, QWidget* parent = nullptr);
  // The settings after OK.
  FitSettings m_settings;
  void accept() override;

 private:
  void SyncEnabled();
  bool coded_;
  QComboBox* inner_;
  QCheckBox* innerMouse_;
  QComboBox* distance_;
  QCheckBox* distanceMouse_;
  QComboBox* innerProj_;
  QComboBox* outerProj_;
};

class COpt3SetDlg : public CNumberFieldsDlg {
  Q_OBJECT
 public:
  COpt3SetDlg(const FitSettings& s, QWidget* parent = nullptr);
  FitSettings m_settings;
  void accept() override;

 private:
  QRadioButton* modes_[3];
  QComboBox* width_;
  QComboBox* height_;
};

}  // namespace tv
