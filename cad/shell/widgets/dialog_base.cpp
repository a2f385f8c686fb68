/*
 * Carries out the set-up, placement and frame drawing shared by the dialogs. The first show event
 * attaches the label buddies and then calls OnInitDialog, through which derived classes place
 * themselves against an anchor window or prepare their keypad and unit buttons. The length unit
 * and the keypad opener are globals shared by the dialogs. The layout helpers at the end work in
 * the dialog's client coordinates, so a control may sit inside nested widgets.
 */
#include "cad/shell/widgets/dialog_base.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QFont>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <cmath>

#include "cad/shell/frame/ui_globals.h"
#include "launcher/label_buddies.h"

namespace tv {

bool ApplyUiFontFace(QWidget* w) {
  if (!w || g_UiFontFace.empty()) return false;
  const QString face = QString::fromStdString(g_UiFontFace);
  QFont f = w->font();
  if (f.family() == face) return false;
  f.setFamily(face);
  // The family list is replaced as well, so no face of the old font remains in it as a fallback.
  f.setFamilies({face});
  w->setFont(f);
  return true;
}

void Draw3dRect(QPainter& g, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  const int x0 = r.x(), y0 = r.y();
  const int x1 = r.x() + r.width() - 1, y1 = r.y() + r.height() - 1;
  g.save();
  g.setPen(topLeft);
  // The top and left lines stop one pixel early, which leaves the top right and bottom left
  // corners to the second colour. For a 10 x 5 rectangle at 0,0 the top line runs from x 0 to 8
  // and the bottom line from 0 to 9.
  g.drawLine(x0, y0, x1 - 1, y0);
  g.drawLine(x0, y0, x0, y1 - 1);
  g.setPen(bottomRight);
  g.drawLine(x0, y1, x1, y1);
  g.drawLine(x1, y0, x1, y1);
  g.restore();
}

int AttachLabelBuddies(QWidget* root) { return cw::launcher::AttachLabelBuddies(root); }

void CBaseDialog::RefuseBeep() {
  if (refuseBeep) refuseBeep();
  else QApplication::beep();
}

CBaseDialog::CBaseDialog(int templateId, QWidget* parent)
    : QDialog(parent), templateId_(templateId) {
  // Read once here; a later palette change does not alter the frame colours.
  m_clrShadow = palette().color(QPalette::Mid);
  m_clrLight = palette().color(QPalette::Light);
}

int CBaseDialog::DoModal() {
  // The face must be set before exec shows the dialog, so that the first layout is measured with
  // it.
  PrepareTemplate();
  return exec();
}

void CBaseDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!initDone_) {
    // Show events come again after each hide. The flag is set before the set-up runs, so a show
    // event raised from within OnInitDialog cannot start it a second time.
    initDone_ = true;
    AttachLabelBuddies(this);
    OnInitDialog();
  }
}

CModelessDialog::CModelessDialog(QWidget* parent) : QDialog(parent) {}

bool CModelessDialog::Create(int templateId, QWidget* parent) {
  templateId_ = templateId;
  ApplyUiFontFace(this);
  AttachLabelBuddies(this);
  // setParent replaces the window flags and hides the widget. Qt::Dialog keeps it a window of its
  // own instead of a child inside the parent, and show must come afterwards.
  if (parent != parentWidget()) setParent(parent, windowFlags() | Qt::Dialog);
  setModal(false);
  show();
  return true;
}

QPoint ClampToAnchor(QPoint p, QSize dlg, const QRect& anchor) {
  const int left = anchor.x(), top = anchor.y();
  const int right = anchor.x() + anchor.width(), bottom = anchor.y() + anchor.height();
  const QPoint proposed = p;
  int x = p.x(), y = p.y();
  if (y < top) y = top;
  // With an anchor from 0,0 to 800,600 and a dialog of 300 x 200 proposed at 700,100, the bottom
  // test (300) passes and y stays 100, while the right test (1000 > 800) moves x to 500.
  if (proposed.y() + dlg.height() > bottom) y = bottom - dlg.height();
  if (x < left) x = left;
  if (proposed.x() + dlg.width() > right) x = right - dlg.width();
  return QPoint(x, y);
}

CMoveDialog::CMoveDialog(int templateId, QWidget* parent) : CBaseDialog(templateId, parent) {}

void CMoveDialog::OnInitDialog() {
  if (!m_pAnchorWnd) return;
  const QPoint p = m_pAnchorWnd->mapToGlobal(m_ptAnchor + QPoint(5, 5));
  // From here on m_ptAnchor holds screen coordinates, 5 pixels right of and below the given point.
  // Running this twice would convert it twice; the base class calls it on the first show alone.
  m_ptAnchor = p;
  const QRect anchor(m_pAnchorWnd->mapToGlobal(QPoint(0, 0)), m_pAnchorWnd->size());
  // The frame's size is used, so the title bar and borders count in the clamping too.
  move(ClampToAnchor(p, frameGeometry().size(), anchor));
}

int g_LengthUnit = 0;
std::function<bool(QLineEdit*, QDialog*, QAbstractButton*)> g_OpenKeypadForItem;

QString LengthUnitLabel(int unit) {
  switch (unit) {
    case 1:
      return QStringLiteral("単位(c&m)");
    case 2:
      return QStringLiteral("単位(&m)");
    default:
      return QStringLiteral("単位(&mm)");
  }
}

void ShowLengthUnit(QAbstractButton* button) {
  if (button) button->setText(LengthUnitLabel(g_LengthUnit));
}

void CycleLengthUnit(QAbstractButton* button, const std::function<void()>& refresh) {
  g_LengthUnit = (g_LengthUnit + 1) % 3;
  ShowLengthUnit(button);
  if (refresh) refresh();
}

CKeyUnitDlg::CKeyUnitDlg(int templateId, QWidget* parent) : CMoveDialog(templateId, parent) {}

// Call this before the dialog first shows, since OnInitDialog labels and enables the buttons
// stored here. Either may be null. Each call adds connections, so handing over the same unit
// button twice would step the unit twice per click.
void CKeyUnitDlg::SetUnitButtons(QAbstractButton* keypad, QAbstractButton* unit) {
  keypad_ = keypad;
  unit_ = unit;
  if (keypad_) {
    connect(keypad_, &QAbstractButton::clicked, this, [this] {
      // Both the opener and the target are read at the click, so a derived dialog may change the
      // target at any time before it.
      if (g_OpenKeypadForItem && m_pKeypadTarget) g_OpenKeypadForItem(m_pKeypadTarget, this, unit_);
    });
  }
  if (unit_) connect(unit_, &QAbstractButton::clicked, this, [this] { CycleLengthUnit(unit_); });
}

void CKeyUnitDlg::OnInitDialog() {
  CMoveDialog::OnInitDialog();
  if (keypad_) keypad_->setEnabled(static_cast<bool>(g_OpenKeypadForItem));
  ShowLengthUnit(unit_);
}

CToolDialog::CToolDialog(int templateId, QWidget* parent) : CBaseDialog(templateId, parent) {
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
}

void CToolDialog::EndTool(int result) {
  // Gives back the grab taken in showEvent before the dialog closes with its result.
  releaseMouse();
  done(result);
}

void CToolDialog::showEvent(QShowEvent* e) {
  CBaseDialog::showEvent(e);
  grabMouse();
}

void CToolDialog::mousePressEvent(QMouseEvent* e) {
  QWidget* child = childAt(e->position().toPoint());
  // Shows the button as pressed while the mouse is held; the click itself waits for the release.
  if (auto* b = qobject_cast<QAbstractButton*>(child)) b->setDown(true);
  CBaseDialog::mousePressEvent(e);
}

void CToolDialog::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint global = e->globalPosition().toPoint();
  // frameGeometry is in screen coordinates, hence the global position here and the local one for
  // childAt. A release inside the dialog but not over a button leaves it open.
  if (frameGeometry().contains(global)) {
    QWidget* child = childAt(e->position().toPoint());
    if (auto* b = qobject_cast<QAbstractButton*>(child)) {
      b->setDown(false);
      b->click();
    }
  } else {
    EndTool(QDialog::Rejected);
    return;
  }
  CBaseDialog::mouseReleaseEvent(e);
}

namespace {

void ScaleToolButtons(QToolBar* bar) {
  if (!g_HighDpi) return;
  // At a scale of 1.5 n is 33, so the buttons become 34 x 33 while the icons stay 16 x 15.
  const int n = static_cast<int>(std::floor(g_UiScale * 22));
  bar->setIconSize(QSize(16, 15));
  for (QToolButton* b : bar->findChildren<QToolButton*>()) b->setFixedSize(n + 1, n);
}

// The dialog must be an ancestor of the control, as mapTo requires.
QRect RectIn(QWidget* control, QWidget* dialog) {
  return QRect(control->mapTo(dialog, QPoint(0, 0)), control->size());
}

}  // namespace

void DlgPlaceToolBar(QToolBar* bar, QWidget* dialog, QWidget* a, QWidget* b) {
  if (!bar || !dialog || !a) return;
  ScaleToolButtons(bar);
  const QSize s = bar->sizeHint();
  const QRect ra = RectIn(a, dialog);
  int x, y;
  if (!b) {
    // A control at x 10, y 40, 200 wide, with a bar of 60 x 24 puts the bar at x 149, y 15,
    // leaving one free row between them.
    x = ra.x() + ra.width() - s.width() - 1;
    y = ra.y() - s.height() - 1;
  } else {
    const QRect rb = RectIn(b, dialog);
    x = ra.x();
    // For b at y 100, 20 high, and a bar 24 high, y is 97: the bar's last row is 120, one below
    // b's last row 119.
    y = rb.y() + rb.height() - s.height() + 1;
  }
  bar->setGeometry(x, y, s.width(), s.height());
}

void DlgDrawToolBarFrame(QWidget* control, CBaseDialog* dialog, QToolBar* bar, QPainter& g) {
  if (!control || !dialog || !bar) return;
  QRect r = RectIn(control, dialog);
  const int cy = bar->sizeHint().height();
  const int top = r.y();
  // Fits the bar as DlgPlaceToolBar puts it above a control: with the control at y 50 and a bar 24
  // high the bar covers rows 25 to 48 and the frame rows 24 to 49.
  r.setTop(top - cy - 2);
  r.setBottom(top - 1);  // exclusive bottom at the control's top
  Draw3dRect(g, r, dialog->m_clrShadow, dialog->m_clrLight);
}

void DlgDrawControlFrame(QWidget* control, CBaseDialog* dialog, QPainter& g) {
  if (!control || !dialog) return;
  Draw3dRect(g, RectIn(control, dialog).adjusted(-1, -1, 1, 1), dialog->m_clrShadow,
             dialog->m_clrLight);
}

int DlgFitListHeight(QAbstractItemView* list, QWidget* dialog) {
  if (!list || !dialog) return 0;
  const QRect r = RectIn(list, dialog);
  const int oldBottom = r.y() + r.height();
  int rows = list->model() ? list->model()->rowCount() : 0;
  // The first row's height stands for the others, so the rows must be equally high. An empty list
  // shrinks to its header and 4 pixels.
  int itemH = rows > 0 ? list->sizeHintForRow(0) : 0;
  int headerH = 0;
  if (auto* tv = qobject_cast<QTreeView*>(list))
    headerH = tv->header()->isHidden() ? 0 : tv->header()->sizeHint().height();
  else if (auto* tb = qobject_cast<QTableView*>(list))
    headerH = tb->horizontalHeader()->isHidden() ? 0 : tb->horizontalHeader()->sizeHint().height();
  const int h = itemH * rows + headerH + 4;
  list->setGeometry(list->x(), list->y(), list->width(), h);
  // Positive when the list grew, negative when it shrank, which is the sign DlgShiftControlsDown
  // expects for its delta.
  return r.y() + h - oldBottom;
}

void DlgShiftControlsDown(const std::vector<QWidget*>& controls, QWidget* dialog, int delta) {
  for (QWidget* c : controls)
    if (c) c->move(c->x(), c->y() + delta);
  if (!dialog) return;
  dialog->resize(dialog->width(), dialog->height() + delta);
  QWidget* owner = dialog->parentWidget();
  // Without an owner the dialog is centred on its screen's free area; with neither it stays where
  // it is.
  QRect area = owner ? QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size())
                     : (dialog->screen() ? dialog->screen()->availableGeometry() : QRect());
  if (area.isValid())
    dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

}  // namespace tv
