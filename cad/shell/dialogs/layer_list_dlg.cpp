/*
 * Shows a modal grid of the 256 layers and edits the document's layer and group flags in place, so
 * closing the dialog stores nothing and undoes nothing. RunLayerList() refreshes the in-use flags,
 * passes the options in and runs the dialog. The frame forwards painting to PaintGrid() and left
 * presses to ClickAt(); both work from aspect_, the kind of flag shown, and cell_, the cell size
 * in pixels. Edits schedule a repaint of the frame, and those that alter the display state also
 * set displayChanged_, which decides whether the view is redrawn at the end.
 */
#include "cad/shell/dialogs/layer_list_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "cad/layers/layer_state.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"

namespace tv {

namespace {

const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);

// The packaged Japanese monospace face of the grid.
QFont GridFont(int pixelHeight) {
  QFont f(QStringLiteral("IPAGothic"));
  f.setStyleHint(QFont::Monospace);
  f.setPixelSize(pixelHeight);
  return f;
}

}  // namespace

LayerGridFrame::LayerGridFrame(CLayerListDlg& dlg, QWidget* parent) : QWidget(parent), dlg_(dlg) {
  setObjectName(QStringLiteral("1306"));
}

void LayerGridFrame::paintEvent(QPaintEvent*) {
  QPainter g(this);
  dlg_.PaintGrid(g, rect());
}

void LayerGridFrame::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint p = e->position().toPoint();
  dlg_.ClickAt(p.x(), p.y());
}

CLayerListDlg::CLayerListDlg(CDrawDoc& doc, QWidget* parent) : CBaseDialog(580, parent), doc_(doc) {
  setWindowTitle(QStringLiteral("レイヤの一覧"));
  const QPalette pal = palette();
  window_ = pal.color(QPalette::Base);
  windowText_ = pal.color(QPalette::Text);
  shadow_ = pal.color(QPalette::Mid);
  // Cells grow with the screen resolution and never drop below 17 pixels: at 120 dpi, 17 * 120 /
  // 96 gives 21.
  if (logicalDpiX() > 96) cell_ = std::max(17, 17 * logicalDpiX() / 96);

  auto* top = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("状態(&S):"), this));
  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("1526"));
  combo_->addItems({QStringLiteral("読取り表示"), QStringLiteral("更新"), QStringLiteral("印刷"),
                    QStringLiteral("ｷｰﾌﾟﾗﾝ"), QStringLiteral("図形ﾃﾞｰﾀ")});
  row->addWidget(combo_);
  all_ = new QPushButton(QStringLiteral("全て可(&A)"), this);
  all_->setObjectName(QStringLiteral("1209"));
  row->addWidget(all_);
  row->addStretch(1);
  top->addLayout(row);
  frame_ = new LayerGridFrame(*this, this);
  // 17 cells each way, one for the numbers and 16 for the groups or layers, plus 3 pixels: 292
  // with cells of 17, 360 with cells of 21.
  frame_->setFixedSize(17 * cell_ + 3, 17 * cell_ + 3);
  top->addWidget(frame_, 0, Qt::AlignHCenter);
  auto* close = new QPushButton(QStringLiteral("閉じる"), this);
  close->setObjectName(QStringLiteral("1"));
  close->setDefault(true);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(close);
  top->addLayout(bottom);
  // Connected only after the combo is filled: adding the first items changes its current index,
  // and SetAspect() needs all_ and frame_ to exist.
  connect(combo_, &QComboBox::currentIndexChanged, this, [this](int i) { SetAspect(i); });
  connect(all_, &QPushButton::clicked, this, [this] { AllOn(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void CLayerListDlg::Beep() {
  if (beep) beep();
  else QApplication::beep();
}

void CLayerListDlg::SetAspect(int aspect) {
  aspect_ = std::clamp(aspect, 0, 4);
  if (combo_->currentIndex() != aspect_) {
    // Setting the index from here would emit currentIndexChanged and enter SetAspect() again. When
    // the user changed the combo, the index already matches and this branch is skipped.
    const QSignalBlocker block(combo_);
    combo_->setCurrentIndex(aspect_);
  }
  all_->setEnabled(aspect_ != 4);
  frame_->update();
}

QString CLayerListDlg::CellMark(int group, int layer, bool* navy) const {
  const CDraftLayer& l = doc_.m_Layers[group * 16 + layer];
  // % 16 turns the write layer into a column of its group, so 37 would give column 5. With
  // keepWriteLayer off the write layer is marked like the others.
  const bool write = keepWriteLayer && layer == doc_.m_LayerGroups[group].writeLayer % 16;
  *navy = true;
  switch (aspect_) {
    case 0:
      // Being hidden wins over being the write layer, and the write mark wins over the editable
      // state. Shown but not editable gives the slash, the one mark that is not navy.
      if (!l.shown) return QString();
      if (write) return QStringLiteral("◎");
      if (l.editable) return QStringLiteral("○");
      *navy = false;
      return QStringLiteral("／");
    case 1:
      if (!l.IsModifiable()) return QString();
      return write ? QStringLiteral("◎") : QStringLiteral("○");
    case 2:
      return l.printed ? QStringLiteral("○") : QString();
    case 3:
      return l.keyPlan ? QStringLiteral("○") : QString();
    default:
      return l.used ? QStringLiteral("○") : QString();
  }
}

void CLayerListDlg::PaintGrid(QPainter& g, const QRect& client) const {
  const int c = cell_;
  g.fillRect(client.adjusted(1, 1, -1, -1), window_);
  g.setPen(shadow_);
  for (int i = 1; i <= 16; ++i) {
    g.drawLine(i * c, 0, i * c, client.height());
    g.drawLine(0, i * c, client.width(), i * c);
  }
  g.setFont(GridFont(cell_ > 17 ? cell_ - 3 : 14));
  const QFontMetrics fm = g.fontMetrics();
  // drawText() takes the baseline, so the ascent is added to let callers pass the top of the text.
  auto text = [&](int x, int y, const QString& s, const QColor& colour) {
    g.setPen(colour);
    g.drawText(x, y + fm.ascent(), s);
  };
  g.setRenderHint(QPainter::Antialiasing, true);
  for (int n = 0; n < 16; ++n) {
    const QRect cellRect((n + 1) * c, 0, c, c);
    g.setPen(Qt::NoPen);
    g.setBrush(kNavy);
    g.drawEllipse(cellRect.adjusted(2, 2, -2, -2));
    text(cellRect.left() + 6, cellRect.top() + 2, QString::number(n, 16).toUpper(), Qt::white);
  }
  g.setRenderHint(QPainter::Antialiasing, false);
  g.setBrush(Qt::NoBrush);
  for (int grp = 0; grp < 16; ++grp) {
    const int top = (grp + 1) * c;
    const tagLAYERGROUP& lg = doc_.m_LayerGroups[grp];
    if (lg.shown) {
      const QString num = QString::number(grp, 16).toUpper();
      if (lg.editable) {
        // The fill stays a pixel inside the cell so that the grid lines drawn earlier remain
        // visible.
        g.fillRect(QRect(0, top, c, c).adjusted(1, 1, -1, -1), kGreen);
        text(6, top + 2, num, Qt::white);
      } else {
        text(6, top + 2, num, windowText_);
      }
    }
    for (int n = 0; n < 16; ++n) {
      bool navy = true;
      const QString mark = CellMark(grp, n, &navy);
      if (!mark.isEmpty()) text((n + 1) * c + 2, top + 2, mark, navy ? kNavy : QColor(Qt::black));
    }
  }
}

void CLayerListDlg::ClickAt(int x, int y) {
  // Row and column 0 hold the numbers. With cells of 17, x = 40 and y = 20 give column 2 and row
  // 1, which is layer 1 of group 0. The far edge of the frame can give column 17, whose index 16
  // is clamped to 15 below.
  const int r = (y + 1) / cell_;
  const int c = (x + 1) / cell_;
  if (r <= 0 || aspect_ == 4 || x < 0) return;
  const int g = std::min(r - 1, 15);
  const int n = std::min(c - 1, 15);
  tagLAYERGROUP& lg = doc_.m_LayerGroups[g];
  if (c == 0) {
    // The group of the current layer keeps its state while keepWriteLayer is on: current layer 37
    // locks group 2. This click works in the first four aspects, whichever flag the cells show.
    if (keepWriteLayer && g == std::clamp(doc_.m_nCurLayer, 0, 255) / 16) {
      Beep();
      return;
    }
    LayerCycleState(&lg.shown, &lg.editable);
    displayChanged_ = true;
    frame_->update();
    return;
  }
  CDraftLayer& l = doc_.m_Layers[g * 16 + n];
  const bool ownWrite = n == lg.writeLayer % 16;
  switch (aspect_) {
    case 0:
      // The display state of a group's write layer is locked only under keepWriteLayer; its update
      // flag in the next case is locked either way.
      if (keepWriteLayer && ownWrite) break;
      LayerCycleState(&l.shown, &l.editable);
      displayChanged_ = true;
      break;
    case 1:
      if (ownWrite) break;
      l.mayUpdate = l.mayUpdate ? 0 : 1;
      break;
    case 2:
      l.printed = l.printed ? 0 : 1;
      break;
    case 3:
      // A key plan that follows the shown layers must first be switched to specified layers.
      // Answering No leaves both the mode and the layer's flag as they were.
      if (keyPlanFollowsShown && keyPlanFollowsShown()) {
        const bool yes =
            askKeyPlanSwitch
                ? askKeyPlanSwitch()
                : QMessageBox::question(
                      this, QApplication::applicationName(),
                      QStringLiteral("キープランに表示するレイヤを表示レイヤから\n"
                                     "指定したレイヤ表示に変更しますか？")) == QMessageBox::Yes;
        if (!yes) break;
        if (keyPlanToSpecified) keyPlanToSpecified();
      }
      l.keyPlan = l.keyPlan ? 0 : 1;
      break;
    default:
      break;
  }
  frame_->update();
}

void CLayerListDlg::AllOn() {
  if (aspect_ == 4) return;
  // Write layers are included, whatever keepWriteLayer says, and the groups' own flags are not
  // touched.
  for (CDraftLayer& l : doc_.m_Layers) {
    switch (aspect_) {
      case 0:
        l.shown = l.editable = 1;
        break;
      case 1:
        l.mayUpdate = 1;
        break;
      case 2:
        l.printed = 1;
        break;
      default:
        l.keyPlan = 1;
        break;
    }
  }
  if (aspect_ == 0) displayChanged_ = true;
  frame_->update();
}

void RunLayerList(DrawSession& session, QWidget* parent, const std::function<void()>& redraw,
                  const std::function<void()>& keyPlanToSpecified) {
  CDrawDoc& doc = session.doc;
  // The last aspect shows the used flags, so they are brought up to date before the grid appears.
  doc.UpdateLayersInUse(true);
  CLayerListDlg dlg(doc, parent);
  dlg.keepWriteLayer = session.layers.options.keepWriteLayer;
  dlg.keyPlanFollowsShown = [&session] { return session.docSettings.keyPlanFollowsShown; };
  dlg.keyPlanToSpecified = keyPlanToSpecified;
  dlg.SetAspect(0);
  dlg.DoModal();
  // Edits to the update, print or key plan flags alone end here; they are already in the document.
  if (!dlg.DisplayChanged()) return;
  doc.UpdateLayersInUse(true);
  const bool split = session.layers.hooks.splitDisplayOn && session.layers.hooks.splitDisplayOn();
  if (!split && redraw) redraw();
}

}  // namespace tv
