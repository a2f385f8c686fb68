#pragma once
// The pop-up palettes opened from option-bar buttons: the origin position
// on a 3 x 3 grid (488), the text alignment (463), the part origin with its
// "ｵﾘｼﾞﾅﾙ" check (517); and the measurement digits (584).  A palette closes
// with OK as soon as a choice is clicked.
#include "cad/shell/widgets/dialog_base.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;

namespace tv {

// Where a palette opens: its left edge at left and, with the flag 0x2800,
// its top at top, otherwise its bottom at bottom (screen coordinates).
struct PaletteAnchor {
  bool set = false;
  int left = 0;
  int top = 0;
  int bottom = 0;
  int flag = 0;
};
// The top-left corner of a palette of the given height at the anchor.
QPoint PalettePosition(const PaletteAnchor& a, int height);

class CPositionPalette : public CToolDialog {
  Q_OBJECT
 public:
  CPositionPalette(int templateId, QWidget* parent);
  PaletteAnchor m_Anchor;
  // The chosen index (-1: none).
  int m_nIndex = -1;

 protected:
  void OnInitDialog() override;
  // A radio of index i with its control id; a click picks it and closes.
  QRadioButton* AddRadio(int index, int id, const QString& text);
  virtual void OnRadio(int index);
  QButtonGroup* group_;
};

// 488 "原点の位置": nine radios, 1239 and 1120-1127 (index 0-8).
class COrgposDlg : public CPositionPalette {
  Q_OBJECT
 public:
  COrgposDlg(int index, QWidget* parent = nullptr);
};

// 463 "揃える位置": 上, 左, 下, 右, 縦中央, 横中央 (index 0-5).
class CTextAlignDlg : public CPositionPalette {
  Q_OBJECT
 public:
  CTextAlignDlg(int index, QWidget* parent = nullptr);
};

// 517 "部品原点の位置": the nine radios and check 1414 "ｵﾘｼﾞﾅﾙ(&O)".
class COrgpartDlg : public CPositionPalette {
  Q_OBJECT
 public:
  COrgpartDlg(int index, bool original = false, QWidget* parent = nullptr);
  int m_bOriginal = 0;

 protected:
  void OnRadio(int index) override;

 private:
  QCheckBox* original_;
};

// The measurement display digits and area options of dialog 584.
struct MeasureDigits {
  int coord = 0;  // digits of coordinates and distances, 0-4
  int angle = 0;
  int area = 0;
  int bTsubo = 0;  // areas in tsubo
  int bTruncate = 0;  // cut below the significant digits
};

// 584 "少数点有効桁".
class CInqunderDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CInqunderDlg(const MeasureDigits& digits, QWidget* parent = nullptr);
  PaletteAnchor m_Anchor;
  MeasureDigits m_Digits;
  void accept() override;

 protected:
  void OnInitDialog() override;

 private:
  QComboBox* combos_[3];
  QCheckBox* tsubo_;
  QCheckBox* truncate_;
};

}  // namespace tv
