#pragma once
// The layer list 580 "レイヤの一覧" (`CLayerListDlg`): a painted 17 x 17
// grid of all 256 layers (rows the groups, columns the layers) showing one
// aspect at a time: 0 display state, 1 may update, 2 print, 3 key plan, 4
// used.  A click on a cell toggles that aspect of the layer; a click on a
// group's number cycles the group's display state; "全て可" turns the
// aspect on for every layer.
#include <QColor>
#include <QWidget>

#include <functional>

#include "cad/shell/widgets/dialog_base.h"

class QComboBox;
class QPushButton;

namespace tv {

class CDrawDoc;
class DrawSession;

class CLayerListDlg;

// The grid frame (control 1306): paints the grid and reports clicks.
class LayerGridFrame : public QWidget {
  Q_OBJECT
 public:
  LayerGridFrame(CLayerListDlg& dlg, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  CLayerListDlg& dlg_;
};

class CLayerListDlg : public CBaseDialog {
  Q_OBJECT
 public:
  CLayerListDlg(CDrawDoc& doc, QWidget* parent = nullptr);

  // "Write_Layer".
  bool keepWriteLayer = true;
  std::function<void()> beep;
  // The key plan follows the shown layers; the question 750 (true: Yes);
  // the switch to the specified layers.
  std::function<bool()> keyPlanFollowsShown;
  std::function<bool()> askKeyPlanSwitch;
  std::function<void()> keyPlanToSpecified;

  int Aspect() const { return aspect_; }
  void SetAspect(int aspect);
  bool DisplayChanged() const { return displayChanged_; }
  int CellSize() const { return cell_; }
  // A click at frame client coordinates.
  void ClickAt(int x, int y);
  // "全て可".
  void AllOn();
  // The mark a cell shows (empty: none) and whether it is navy.
  QString CellMark(int group, int layer, bool* navy) const;
  // The grid painted into an image of the frame's size.
  void PaintGrid(QPainter& g, const QRect& client) const;

  QWidget* Frame() const { return frame_; }
  QComboBox* AspectCombo() const { return combo_; }
  QPushButton* AllButton() const { return all_; }

 private:
  void Beep();
  CDrawDoc& doc_;
  int aspect_ = 0;
  int cell_ = 17;
  bool displayChanged_ = false;
  QColor window_, windowText_, shadow_;
  LayerGridFrame* frame_ = nullptr;
  QComboBox* combo_ = nullptr;
  QPushButton* all_ = nullptr;
};

// The handler of 33213 on a drawing: the used flags recomputed, the dialog
// on aspect 0, then the bars and (without a split display) the view
// refreshed when the display changed.
void RunLayerList(DrawSession& session, QWidget* parent, const std::function<void()>& redraw,
                  const std::function<void()>& keyPlanToSpecified);

}  // namespace tv
