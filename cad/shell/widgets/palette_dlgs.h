#pragma once
// The colour pickers: the caption-less pop-up of the sixteen basic colours
// (CColorBtnDlg, "その他(&O)..." for more), the full palette "パレット"
// (CPalletDlg: basic row, 216 fixed colours, 40 extended colours, adding or
// changing an extended colour, storing them as the default) and the fixed
// palette alone "216色パレット" (CPallet216Dlg).  All work on a
// PaletteColors view of the colour table; the choice is a table index.
#include <QFrame>
#include <QRect>

#include <functional>

#include "cad/shell/widgets/dialog_base.h"
#include "cad/shell/widgets/palette_colors.h"

class QLineEdit;
class QPushButton;

namespace tv {

// The basic-colour pop-up at anchor (null: where the pop-up puts itself),
// then on "その他" the 216-colour palette opened at index; true with the
// chosen table index in index.
bool PickBasicOr216Color(QWidget* parent, const QWidget* anchor, int& index);

class CColorBtnDlg : public CToolDialog {
  Q_OBJECT
 public:
  explicit CColorBtnDlg(const PaletteColors& pc, QWidget* parent = nullptr);
  QWidget* m_pAnchorWnd = nullptr;  // null: m_rcAnchor
  QRect m_rcAnchor;  // screen coordinates
  bool m_bShowOther = true;
  int m_nChosen = -1;
  bool m_bOtherRequested = false;
  // The main window's screen rectangle the pop-up stays inside (empty: the
  // parent's window).
  QRect m_rcMainWindow;

  void OnBasicColor(int i);
  void OnOther();

 protected:
  void OnInitDialog() override;

 private:
  PaletteColors pc_;
};

// One grid of a palette dialog; it paints and reports clicks through its
// dialog.
class PaletteGrid : public QFrame {
  Q_OBJECT
 public:
  PaletteGrid(int id, QWidget* parent);
  int Id() const { return id_; }
  std::function<void(QPainter&)> paint;
  std::function<void(QPoint)> clicked;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  int id_;
};

class CPalletDlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CPalletDlg(const PaletteColors& pc, QWidget* parent = nullptr);
  QRect m_rcAnchor;  // screen coordinates; empty: the toolkit's placement
  QRect m_rcMainWindow;  // the main window (empty: the parent's window)
  int m_nCurrent = -1;
  int m_nCellW = 0, m_nCellH = 0;
  QColor m_clrFace;
  // The colour dialog of "色の追加" (tests replace it).  Unset:
  // RunColorDialog.
  std::function<bool(std::uint32_t& rgb, bool fullOpen, QWidget* parent)> runColorDialog;
  // "既定値に設定" (tests replace it).  Unset: the program's settings
  // (through g_App).
  std::function<void(const PaletteColors&)> storeDefaultExtendedColors;

  const PaletteColors& Colors() const { return pc_; }
  // A click on a grid at a point of its client area.
  void OnGridClick(int grid, QPoint p);
  // A double-click at a point of the dialog's child widget w.
  void OnDoubleClick(QWidget* w, QPoint p);
  void OnAddColor();
  void OnSetDefault();
  // Makes index current and shows it selected.
  void Select(int index);

 protected:
  void OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  void ShowSelection();
  PaletteColors pc_;
  PaletteGrid* grids_[3] = {};
  QFrame* sample_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QPushButton* add_ = nullptr;
};

class CPallet216Dlg : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CPallet216Dlg(const PaletteColors& pc, QWidget* parent = nullptr);
  int m_nCurrent = -1;
  int m_nCellW = 0, m_nCellH = 0;
  QColor m_clrFace;

  void OnGridClick(QPoint p);
  void OnDoubleClick(QWidget* w, QPoint p);
  void Select(int index);

 protected:
  void OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ShowSelection();
  PaletteColors pc_;
  PaletteGrid* grid_ = nullptr;
  QFrame* sample_ = nullptr;
  QLineEdit* edit_ = nullptr;
};

}  // namespace tv
