/*
 * Builds the colour pickers on a PaletteColors view and reports the choice as a table index. The
 * constructors lay out the controls and OnInitDialog then settles cell sizes or the screen
 * position, so anchors and a preset m_nCurrent belong before the dialog is run. In the two
 * palettes a mouse press goes from PaletteGrid through its clicked callback to OnGridClick, a hit
 * test and Select, which repaints through the paint callbacks. Double-clicks come in separately,
 * through an event filter on the child widgets. Each dialog copies the view, but the copy points
 * at the same colour table.
 */
#include "cad/shell/widgets/palette_dlgs.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "cad/shell/frame/draw_app.h"
#include "cad/shell/widgets/owner_buttons.h"

namespace tv {

namespace {

// The sixteen basic buttons take the ids 5101 to 5116 in order, so kOther follows directly with
// 5117.
constexpr int kBasicFirst = 5101;
constexpr int kOther = 5117;
constexpr int kEditIndex = 1052;
constexpr int kSample = 1030;
constexpr int kAddColor = 1348;
constexpr int kSetDefault = 1332;
// Serves the first layout; painting and hit tests use m_nCellW and m_nCellH, which OnInitDialog
// derives from the widgets' real sizes.
constexpr int kCell = 16;  // the grids' cell size as laid out

// A button of the basic-colour pop-up: a solid fill in its colour.
class BasicColorButton : public QAbstractButton {
 public:
  BasicColorButton(QColor c, QWidget* parent) : QAbstractButton(parent), color_(c) {}

 protected:
  // QAbstractButton leaves paintEvent pure virtual, so this fill is the button's whole look; a
  // pressed or focused state is not shown.
  void paintEvent(QPaintEvent*) override {
    QPainter g(this);
    g.fillRect(rect(), color_);
  }

 private:
  QColor color_;
};

// A rectangle set by the caller wins, then the frame of the parent's top-level window; with
// neither the result is an empty rectangle.
QRect MainWindowRect(const QRect& given, QWidget* parent) {
  if (!given.isEmpty()) return given;
  if (parent && parent->window()) return parent->window()->frameGeometry();
  return QRect();
}

QLabel* Label(const QString& text, const QRect& r, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(r);
  return l;
}

QPushButton* Button(int id, const QString& text, const QRect& r, QWidget* parent) {
  auto* b = DlgControl(new QPushButton(text, parent), id);
  b->setGeometry(r);
  return b;
}

// The face colour goes down first and stays visible when nothing is selected or the entry is free;
// PaletteQColor would turn a free entry white. The inset leaves 116 x 56 of a 120 x 60 sample.
void PaintSample(QPainter& g, QSize size, const QColor& face, int index, const PaletteColors& pc) {
  const QRect r = QRect(QPoint(0, 0), size).adjusted(2, 2, -2, -2);
  g.fillRect(r, face);
  if (index < 0) return;
  const std::uint32_t v = pc.At(index);
  if (v != kFreeColor) g.fillRect(r, PaletteQColor(v));
}

}  // namespace

// ---------------------------------------------------------------------------

CColorBtnDlg::CColorBtnDlg(const PaletteColors& pc, QWidget* parent)
    : CToolDialog(5100, parent), pc_(pc) {
  setFixedSize(164, 70);
  for (int i = 0; i < 16; ++i) {
    auto* b = DlgControl(
        new BasicColorButton(PaletteQColor(pc_.basic[static_cast<std::size_t>(i)]), this),
        kBasicFirst + i);
    // Two rows of eight on a 20-pixel pitch: button 9 lands at x = 2 + 1 * 20 = 22 and y = 2 + 1 *
    // 20 = 22, with 2 pixels free between neighbours.
    b->setGeometry(2 + (i % 8) * 20, 2 + (i / 8) * 20, 18, 18);
    connect(b, &QAbstractButton::clicked, this, [this, i] { OnBasicColor(i); });
  }
  auto* other = Button(kOther, QStringLiteral("その他(&O)..."), QRect(2, 44, 158, 24), this);
  connect(other, &QAbstractButton::clicked, this, &CColorBtnDlg::OnOther);
}

void CColorBtnDlg::OnInitDialog() {
  // An anchor widget takes precedence over m_rcAnchor. Its corner is mapped to screen coordinates
  // because the pop-up is placed on the screen, not inside the parent.
  const QRect r = m_pAnchorWnd
                      ? QRect(m_pAnchorWnd->mapToGlobal(QPoint(0, 0)), m_pAnchorWnd->size())
                      : m_rcAnchor;
  QSize size = this->size();
  // Without the extra button the pop-up ends 2 pixels below that button's top edge, so its height
  // drops from 70 to 44 + 2 = 46. This has to happen before PlaceBelowAnchor, which judges by the
  // size whether the pop-up fits below the anchor.
  if (!m_bShowOther) {
    if (QWidget* other = findChild<QWidget*>(QString::number(kOther)))
      size.setHeight(other->y() + 2);
    setFixedSize(size);
  }
  move(PlaceBelowAnchor(r, size, MainWindowRect(m_rcMainWindow, parentWidget())));
}

void CColorBtnDlg::OnBasicColor(int i) {
  // Translates the button number into a table index, the same kind of value the palettes keep in
  // m_nCurrent.
  m_nChosen = pc_.basicIndex[static_cast<std::size_t>(i)];
  EndTool(QDialog::Accepted);
}

void CColorBtnDlg::OnOther() {
  m_bOtherRequested = true;
  EndTool(QDialog::Rejected);
}

// ---------------------------------------------------------------------------

PaletteGrid::PaletteGrid(int id, QWidget* parent) : QFrame(parent), id_(id) {
  setObjectName(QString::number(id));
  setFrameStyle(QFrame::NoFrame);
}

void PaletteGrid::paintEvent(QPaintEvent*) {
  QPainter g(this);
  // Calling an empty std::function throws, so a grid without a callback is skipped here and in
  // mousePressEvent.
  if (paint) paint(g);
}

void PaletteGrid::mousePressEvent(QMouseEvent* e) {
  // The point is relative to the grid, which is what PaletteHitTest expects.
  if (e->button() == Qt::LeftButton && clicked) clicked(e->position().toPoint());
  QFrame::mousePressEvent(e);
}

// ---------------------------------------------------------------------------

CPalletDlg::CPalletDlg(const PaletteColors& pc, QWidget* parent)
    : CBaseDialog(605, parent), pc_(pc) {
  setWindowTitle(QStringLiteral("パレット"));
  m_clrFace = palette().color(QPalette::Button);
  const int gw = 18 * kCell + 4;
  Label(QStringLiteral("基本16色"), QRect(10, 8, 200, 16), this);
  Label(QStringLiteral("216色"), QRect(10, 54, 200, 16), this);
  Label(QStringLiteral("拡張40色"), QRect(10, 276, 200, 16), this);
  const int ids[3] = {kGridFixed, kGridExtended, kGridBasic};
  // With 16-pixel cells the fixed grid is 18 * 16 + 4 = 292 by 12 * 16 + 4 = 196, and the extended
  // one 292 by 52 for its 40 slots in three rows.
  const QRect rects[3] = {QRect(10, 72, gw, 12 * kCell + 4), QRect(10, 294, gw, 3 * kCell + 4),
                          QRect(10, 26, 16 * kCell + 4, kCell + 5)};
  for (int k = 0; k < 3; ++k) {
    auto* grid = new PaletteGrid(ids[k], this);
    grid->setGeometry(rects[k]);
    const int id = ids[k];
    // The lambdas outlive the loop, so grid and id are captured by value. Cell size and selection
    // are read through this at paint time, which is why they may still be 0 and -1 here.
    grid->paint = [this, grid, id](QPainter& g) {
      PaintPaletteGrid(g, id, grid->size(), m_nCellW, m_nCellH, pc_, m_nCurrent);
    };
    grid->clicked = [this, id](QPoint p) { OnGridClick(id, p); };
    grids_[k] = grid;
  }
  edit_ = DlgControl(new QLineEdit(this), kEditIndex);
  edit_->setReadOnly(true);
  edit_->setGeometry(10, 354, gw, 22);
  auto* ok = Button(1, QStringLiteral("OK"), QRect(316, 26, 120, 26), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* cancel = Button(2, QStringLiteral("キャンセル"), QRect(316, 58, 120, 26), this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  add_ = Button(kAddColor, QString::fromUtf8(PaletteAddButtonText(false)), QRect(316, 100, 120, 26),
                this);
  connect(add_, &QPushButton::clicked, this, &CPalletDlg::OnAddColor);
  auto* def =
      Button(kSetDefault, QStringLiteral("既定値に設定(&D)"), QRect(316, 132, 120, 26), this);
  connect(def, &QPushButton::clicked, this, &CPalletDlg::OnSetDefault);
  // The sample borrows PaletteGrid for its paint callback alone. It has no clicked callback and is
  // not in grids_, so a press on it selects nothing.
  auto* sample = new PaletteGrid(kSample, this);
  sample->setGeometry(316, 172, 120, 60);
  sample->paint = [this, sample](QPainter& g) {
    PaintSample(g, sample->size(), m_clrFace, m_nCurrent, pc_);
  };
  sample_ = sample;
  resize(446, 388);
}

void CPalletDlg::OnInitDialog() {
  QWidget* fixed = grids_[0];
  // The integer division swallows the 4 spare pixels: 292 / 18 = 16 and 196 / 12 = 16. The fixed
  // grid sets the cell size for the other two, and all three are then resized to whole cells plus
  // their margin so that drawing and hit tests agree.
  m_nCellW = fixed->width() / 18;
  m_nCellH = fixed->height() / 12;
  fixed->resize(18 * m_nCellW + 4, 12 * m_nCellH + 4);
  grids_[1]->resize(18 * m_nCellW + 4, 3 * m_nCellH + 4);
  grids_[2]->resize(16 * m_nCellW + 4, m_nCellH + 5);
  // Covers the children that exist at this moment; a control created later would need the filter
  // installed separately for its double-clicks to arrive.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  // The frame size counts the title bar too, so the whole window is fitted. With an empty anchor
  // the position is left alone.
  if (!m_rcAnchor.isEmpty())
    move(PlaceBelowAnchor(m_rcAnchor, frameGeometry().size(),
                          MainWindowRect(m_rcMainWindow, parentWidget())));
  ShowSelection();
}

// The repaints are requested before the early return, so clearing the selection also removes the
// old frame and sample.
void CPalletDlg::ShowSelection() {
  if (sample_) sample_->update();
  for (PaletteGrid* g : grids_) g->update();
  if (m_nCurrent < 0) return;
  edit_->setText(QString::fromStdString(PaletteIndexText(m_nCurrent, pc_)));
  const PaletteAddButton b = PaletteAddButtonFor(m_nCurrent, pc_);
  add_->setText(QString::fromUtf8(PaletteAddButtonText(b.change)));
  add_->setEnabled(b.enabled);
}

void CPalletDlg::Select(int index) {
  m_nCurrent = index;
  ShowSelection();
}

// A press that hits no cell yields -1 and clears the selection; pressing the current cell again
// changes nothing.
void CPalletDlg::OnGridClick(int grid, QPoint p) {
  const int hit = PaletteHitTest(grid, p.x(), p.y(), m_nCellW, m_nCellH, pc_);
  if (hit != m_nCurrent) Select(hit);
}

// A hit on a filled cell selects it and closes the dialog with OK. A free extended slot counts as
// no hit here, so control falls through to OnAddColor; the first press of the double-click has
// already made that slot current, and it becomes the slot to fill.
void CPalletDlg::OnDoubleClick(QWidget* w, QPoint p) {
  for (PaletteGrid* g : grids_)
    if (w == g) {
      const int hit = PaletteHitTest(g->Id(), p.x(), p.y(), m_nCellW, m_nCellH, pc_, true);
      if (hit >= 0) {
        Select(hit);
        accept();
        return;
      }
    }
  OnAddColor();
}

void CPalletDlg::OnAddColor() {
  // Checked before the colour dialog opens, so the user is not asked for a colour that has no slot
  // to go to.
  if (PaletteAddTarget(m_nCurrent, pc_) < 0) return;
  std::uint32_t rgb = 0;
  const bool ok =
      runColorDialog ? runColorDialog(rgb, true, this) : RunColorDialog(rgb, true, this);
  if (!ok) return;
  // The new colour is written through pc_ into the shared table. Select runs even if the index
  // stays the same, because the colour behind it may have changed.
  Select(PaletteTakeColor(m_nCurrent, rgb, pc_));
}

void CPalletDlg::OnSetDefault() {
  // The callback replaces the settings entirely; without a callback and without g_App nothing is
  // stored.
  if (storeDefaultExtendedColors) storeDefaultExtendedColors(pc_);
  else if (g_App) SaveExtendedColors(g_App->Settings(), pc_);
}

// Catches left double-clicks on the child widgets, with the point still in the child's own
// coordinates. Returning true matters: Qt's default double-click handling calls mousePressEvent,
// which would run the grid's clicked callback once more.
bool CPalletDlg::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonDblClick) {
    auto* w = qobject_cast<QWidget*>(watched);
    auto* me = static_cast<QMouseEvent*>(e);
    if (w && me->button() == Qt::LeftButton) {
      OnDoubleClick(w, me->position().toPoint());
      return true;
    }
  }
  return CBaseDialog::eventFilter(watched, e);
}

// Double-clicks on the dialog's bare surface do not pass through the filter on the children. They
// match no grid, so they lead to OnAddColor.
void CPalletDlg::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) OnDoubleClick(this, e->position().toPoint());
}

// ---------------------------------------------------------------------------

CPallet216Dlg::CPallet216Dlg(const PaletteColors& pc, QWidget* parent)
    : CBaseDialog(606, parent), pc_(pc) {
  setWindowTitle(QStringLiteral("216色パレット"));
  m_clrFace = palette().color(QPalette::Button);
  const int gw = 18 * kCell + 4;
  grid_ = new PaletteGrid(kGridFixed, this);
  grid_->setGeometry(10, 10, gw, 12 * kCell + 4);
  // As in CPalletDlg, the cell size is read when painting, after OnInitDialog has set it.
  grid_->paint = [this](QPainter& g) {
    PaintPaletteGrid(g, kGridFixed, grid_->size(), m_nCellW, m_nCellH, pc_, m_nCurrent);
  };
  grid_->clicked = [this](QPoint p) { OnGridClick(p); };
  edit_ = DlgControl(new QLineEdit(this), kEditIndex);
  edit_->setReadOnly(true);
  edit_->setGeometry(10, 214, gw, 22);
  auto* ok = Button(1, QStringLiteral("OK"), QRect(316, 10, 100, 26), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* cancel = Button(2, QStringLiteral("キャンセル"), QRect(316, 42, 100, 26), this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* sample = new PaletteGrid(kSample, this);
  sample->setGeometry(316, 80, 100, 60);
  sample->paint = [this, sample](QPainter& g) {
    PaintSample(g, sample->size(), m_clrFace, m_nCurrent, pc_);
  };
  sample_ = sample;
  resize(426, 246);
}

void CPallet216Dlg::OnInitDialog() {
  // Same derivation as in CPalletDlg, 292 / 18 = 16 and 196 / 12 = 16; it comes before
  // ShowSelection, whose repaint depends on it.
  m_nCellW = grid_->width() / 18;
  m_nCellH = grid_->height() / 12;
  grid_->resize(18 * m_nCellW + 4, 12 * m_nCellH + 4);
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  ShowSelection();
}

void CPallet216Dlg::ShowSelection() {
  sample_->update();
  grid_->update();
  if (m_nCurrent < 0) return;
  edit_->setText(QString::fromStdString(PaletteIndexText(m_nCurrent, pc_)));
}

void CPallet216Dlg::Select(int index) {
  m_nCurrent = index;
  ShowSelection();
}

void CPallet216Dlg::OnGridClick(QPoint p) {
  const int hit = PaletteHitTest(kGridFixed, p.x(), p.y(), m_nCellW, m_nCellH, pc_);
  if (hit != m_nCurrent) Select(hit);
}

// Unlike in CPalletDlg, a double-click away from the grid or between cells does nothing, since
// there is no colour to add here.
void CPallet216Dlg::OnDoubleClick(QWidget* w, QPoint p) {
  if (w != grid_) return;
  const int hit = PaletteHitTest(kGridFixed, p.x(), p.y(), m_nCellW, m_nCellH, pc_, true);
  if (hit < 0) return;
  Select(hit);
  accept();
}

bool CPallet216Dlg::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonDblClick) {
    auto* me = static_cast<QMouseEvent*>(e);
    if (me->button() == Qt::LeftButton) {
      OnDoubleClick(qobject_cast<QWidget*>(watched), me->position().toPoint());
      return true;
    }
  }
  return CBaseDialog::eventFilter(watched, e);
}

bool PickBasicOr216Color(QWidget* parent, const QWidget* anchor, int& index) {
  const PaletteColors pc = ProgramPalette();
  CColorBtnDlg basic(pc, parent);
  // The anchor is handed over as a screen rectangle because m_pAnchorWnd takes a non-const widget.
  if (anchor) basic.m_rcAnchor = QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
  if (basic.DoModal() != QDialog::Accepted) return false;
  if (!basic.m_bOtherRequested) {
    if (basic.m_nChosen < 0) return false;
    index = basic.m_nChosen;
    return true;
  }
  CPallet216Dlg more(pc, parent);
  more.m_nCurrent = index;
  if (more.DoModal() != QDialog::Accepted || more.m_nCurrent < 0) return false;
  index = more.m_nCurrent;
  return true;
}

}  // namespace tv
