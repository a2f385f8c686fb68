#pragma once
// Base classes of the program's dialogs and the layout helpers dialogs call
// from their set-up and painting code.
//
// Font rule: a dialog is never shown in a face other than the program's
// user-interface face (g_UiFontFace); a dialog whose font differs gets that
// face at its own point size before it shows.
#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QLineEdit;
class QPainter;
class QToolBar;

namespace tv {

// Replaces the widget's font face by g_UiFontFace when it differs (exact
// comparison), keeping the point size.  true when the font was changed.
bool ApplyUiFontFace(QWidget* w);

// Gives every label of the widget whose text carries a mnemonic ("名称(&N):")
// and has no buddy the control that follows it in its layout (the next item
// of a box layout, the cell to the right or, failing that, below in a grid),
// so the mnemonic shows underlined and moves the focus instead of showing
// a literal ampersand.  Returns how many labels got a buddy.
int AttachLabelBuddies(QWidget* root);

// Top and left edges in topLeft, bottom and right edges in bottomRight, over
// the rectangle with exclusive right and bottom (as the Windows call).
void Draw3dRect(QPainter& g, const QRect& r, const QColor& topLeft, const QColor& bottomRight);

class CBaseDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CBaseDialog(int templateId, QWidget* parent = nullptr);
  int TemplateId() const { return templateId_; }
  // Runs the dialog modally with the font rule; QDialog::Accepted (1) or
  // QDialog::Rejected (0).
  virtual int DoModal();
  // The font rule alone (DoModal applies it before showing).
  void PrepareTemplate() { ApplyUiFontFace(this); }
  // The warning beep of a refused value: refuseBeep when set (tests count
  // it there), else the toolkit's beep.
  std::function<void()> refuseBeep;
  void RefuseBeep();
  QColor m_clrShadow;
  QColor m_clrLight;

 protected:
  // Called once when the dialog first shows, after its controls exist.
  virtual void OnInitDialog() {}
  void showEvent(QShowEvent* e) override;

 private:
  int templateId_;
  bool initDone_ = false;
};

class CModelessDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CModelessDialog(QWidget* parent = nullptr);
  // Shows the dialog modeless under the parent with the font rule.
  bool Create(int templateId, QWidget* parent);
  int TemplateId() const { return templateId_; }

 private:
  int templateId_ = 0;
};

// Placement of a dialog of size dlg whose proposed top-left corner is p (in
// screen coordinates) against the anchor window's screen rectangle: clamped
// vertically first, then horizontally; each second test uses the proposed
// value, so a dialog larger than the anchor ends at its bottom or right edge.
QPoint ClampToAnchor(QPoint p, QSize dlg, const QRect& anchor);

class CMoveDialog : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CMoveDialog(int templateId, QWidget* parent = nullptr);
  QWidget* m_pAnchorWnd = nullptr;  // null: the toolkit's placement
  QPoint m_ptAnchor;  // client coordinates of the anchor window

 protected:
  void OnInitDialog() override;
};

// The current length unit of the number dialogs (0 mm, 1 cm, 2 m) and its
// button label.
extern int g_LengthUnit;  // process-wide: the one unit every number dialog and keypad sheet of every drawing shows and switches
QString LengthUnitLabel(int unit);
void ShowLengthUnit(QAbstractButton* button);
// 0 -> 1 -> 2 -> 0, relabels the button, then calls the refresh (the number
// format update of the application) when given.
void CycleLengthUnit(QAbstractButton* button, const std::function<void()>& refresh = {});
// The numeric keypad for an edit (set by the keypad's owner; while unset the
// dialogs' keypad buttons are disabled).
extern std::function<bool(QLineEdit* edit, QDialog* dialog, QAbstractButton* relabel)>
    g_OpenKeypadForItem;

class CKeyUnitDlg : public CMoveDialog {
  Q_OBJECT
 public:
  explicit CKeyUnitDlg(int templateId, QWidget* parent = nullptr);
  // The edit the keypad fills; derived dialogs keep it current.
  QLineEdit* m_pKeypadTarget = nullptr;
  // Buttons 1265 ("数値ｷｰ(&K)...") and 1266 (the unit), made by the
  // derived dialog and handed over here.
  void SetUnitButtons(QAbstractButton* keypad, QAbstractButton* unit);
  QAbstractButton* UnitButton() const { return unit_; }

 protected:
  void OnInitDialog() override;

 private:
  QAbstractButton* keypad_ = nullptr;
  QAbstractButton* unit_ = nullptr;
};

// A caption-less pop-up picker that holds the mouse while it shows: a
// button release over one of its buttons presses that button; a release
// outside it closes it with Rejected.
class CToolDialog : public CBaseDialog {
  Q_OBJECT
 public:
  explicit CToolDialog(int templateId, QWidget* parent = nullptr);
  // Releases the mouse and ends the dialog with the result.
  void EndTool(int result);

 protected:
  void showEvent(QShowEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
};

// Places a tool bar inside a dialog: above control a, flush right (b null),
// or at a's left edge with its bottom on b's bottom.  Under a raised UI
// scale the buttons become (n + 1) x n, n = floor(22 x g_UiScale).
void DlgPlaceToolBar(QToolBar* bar, QWidget* dialog, QWidget* a, QWidget* b);
// The frame of the tool-bar strip above a control.
void DlgDrawToolBarFrame(QWidget* control, CBaseDialog* dialog, QToolBar* bar, QPainter& g);
// A sunken frame one pixel outside a control.
void DlgDrawControlFrame(QWidget* control, CBaseDialog* dialog, QPainter& g);
// Makes a list exactly as tall as its rows (plus its header and 4 pixels);
// returns by how many pixels its bottom edge moved.
int DlgFitListHeight(QAbstractItemView* list, QWidget* dialog);
// Moves the controls down by delta, makes the dialog delta taller and
// centres it on its owner.
void DlgShiftControlsDown(const std::vector<QWidget*>& controls, QWidget* dialog, int delta);
// Names a control by its control id (the tests and the dialog's own code
// find controls by it) and returns it.
template <class W>
W* DlgControl(W* w, int id) {
  w->setObjectName(QString::number(id));
  return w;
}

}  // namespace tv
