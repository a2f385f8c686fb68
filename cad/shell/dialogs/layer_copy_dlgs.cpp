/*
 * Lets the user move, copy or delete whole layers and layer groups by number, and connects the
 * layer dialogs to the frame's commands. Each dialog works on its own copy of a values struct: the
 * constructor loads the widgets from it, Take reads them back, and a result code tells the loop
 * which button ended it. RunLayerMove and RunLayerDelete carry these values from pass to pass,
 * keep the choices in the session settings and call LayerOps. Layers are numbered across the
 * drawing as group * 16 + layer.
 */
#include "cad/shell/dialogs/layer_copy_dlgs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "cad/layers/layer_ops.h"
#include "cad/model/draw_doc.h"
#include "cad/session/draw_session.h"
#include "cad/shell/dialogs/layer_dlgs.h"
#include "cad/shell/dialogs/layer_list_dlg.h"
#include "cad/shell/frame/draw_app.h"
#include "cad/shell/frame/main_frame.h"
#include "cad/shell/view/draw_view.h"
#include "cad/shell/view/key_plan_pane.h"
#include "cad/shell/widgets/combo_fill.h"
#include "cad/res/command_router.h"
#include "cad/res/res.h"

namespace tv {

namespace {

constexpr unsigned kLayerSettings = 32796;
constexpr unsigned kLayerList = 33213;
constexpr unsigned kLayerMove = 32952;
constexpr unsigned kLayerDelete = 33488;
// Results of CLayerCopyDlg::Execute, by which RunLayerMove tells the group operation from the
// layer one.
constexpr int kExecuteGroups = 33197;
constexpr int kExecuteLayers = 33198;

// The row index is read back as the group or layer number, 0 to 15, so the items have to stay in
// number order.
QComboBox* NumberCombo(QWidget* parent, int id) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::number(id));
  ComboAddLayerNumbers(16, c);
  return c;
}

// The row index is stored as groupNames or layerNames, so the three entries have to keep the order
// 0, 1, 2 given in LayerCopyValues.
QComboBox* NameCombo(QWidget* parent, int id) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::number(id));
  c->addItems({QStringLiteral("変更なし"), QStringLiteral("移動"), QStringLiteral("コピー")});
  return c;
}

QPushButton* Button(QWidget* parent, const QString& text, int id) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::number(id));
  return b;
}

}  // namespace

// ---------------------------------------------------------------------------
// 602 "レイヤ移動・コピー"

CLayerCopyDlg::CLayerCopyDlg(const LayerCopyValues& v, QWidget* parent)
    : CBaseDialog(602, parent), v_(v) {
  setWindowTitle(QStringLiteral("レイヤ移動・コピー"));
  auto* top = new QVBoxLayout(this);
  auto* mode = new QHBoxLayout;
  // Two independent choices: move or copy, and the target.
  auto* modeGroup = new QButtonGroup(this);
  // Radio buttons under one parent exclude each other. Without two separate groups, choosing a
  // target would clear the choice between move and copy.
  auto* targetGroup = new QButtonGroup(this);
  moveRadio_ = new QRadioButton(QStringLiteral("移動(&M)"), this);
  moveRadio_->setObjectName(QStringLiteral("1537"));
  copyRadio_ = new QRadioButton(QStringLiteral("ｺﾋﾟｰ(&C)"), this);
  copyRadio_->setObjectName(QStringLiteral("1120"));
  modeGroup->addButton(moveRadio_);
  modeGroup->addButton(copyRadio_);
  mode->addWidget(moveRadio_);
  mode->addWidget(copyRadio_);
  top->addLayout(mode);

  auto* grid = new QGridLayout;
  groupTarget_ = new QRadioButton(QStringLiteral("ﾚｲﾔｸﾞﾙｰﾌﾟ(&G)"), this);
  groupTarget_->setObjectName(QStringLiteral("1644"));
  layerTarget_ = new QRadioButton(QStringLiteral("ﾚｲﾔ(&L)"), this);
  layerTarget_->setObjectName(QStringLiteral("1121"));
  targetGroup->addButton(groupTarget_);
  targetGroup->addButton(layerTarget_);
  srcGroup_ = NumberCombo(this, 1090);
  dstGroup_ = NumberCombo(this, 1091);
  srcLayer_ = NumberCombo(this, 1092);
  dstLayer_ = NumberCombo(this, 1093);
  groupNames_ = NameCombo(this, 1541);
  layerNames_ = NameCombo(this, 1542);
  grid->addWidget(groupTarget_, 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("元(&1):"), this), 0, 1);
  grid->addWidget(srcGroup_, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("先(&2):"), this), 0, 3);
  grid->addWidget(dstGroup_, 0, 4);
  grid->addWidget(new QLabel(QStringLiteral("名称"), this), 0, 5);
  grid->addWidget(groupNames_, 0, 6);
  grid->addWidget(layerTarget_, 1, 0);
  grid->addWidget(new QLabel(QStringLiteral("元(&3):"), this), 1, 1);
  grid->addWidget(srcLayer_, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("先(&4):"), this), 1, 3);
  grid->addWidget(dstLayer_, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("名称"), this), 1, 5);
  grid->addWidget(layerNames_, 1, 6);
  top->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  execute_ = Button(this, QStringLiteral("実行(&X)"), 1671);
  auto* split = Button(this, QStringLiteral("分割表示(&V)"), 1011);
  auto* close = Button(this, QStringLiteral("閉じる"), 2);
  buttons->addStretch(1);
  buttons->addWidget(execute_);
  buttons->addWidget(split);
  buttons->addWidget(close);
  top->addLayout(buttons);

  (v_.copy ? copyRadio_ : moveRadio_)->setChecked(true);
  (v_.target ? layerTarget_ : groupTarget_)->setChecked(true);
  groupNames_->setCurrentIndex(std::clamp(v_.groupNames, 0, 2));
  layerNames_->setCurrentIndex(std::clamp(v_.layerNames, 0, 2));
  srcGroup_->setCurrentIndex(v_.sourceGroup);
  dstGroup_->setCurrentIndex(v_.destGroup);
  srcLayer_->setCurrentIndex(v_.sourceLayer);
  // An index of -1 leaves the combo without a choice. RunLayerMove starts that way, so 実行 stays
  // disabled for a layer target until a destination is picked.
  dstLayer_->setCurrentIndex(v_.destLayer);

  // Connected after the initial values are in place, so UpdateEnabling runs once at the end and
  // not for every value loaded.
  for (QRadioButton* r : {moveRadio_, copyRadio_, groupTarget_, layerTarget_})
    connect(r, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
  for (QComboBox* c : {srcGroup_, dstGroup_, srcLayer_, dstLayer_, groupNames_, layerNames_})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabling(); });
  connect(execute_, &QPushButton::clicked, this, [this] { Execute(); });
  connect(split, &QPushButton::clicked, this, [this] { SplitDisplay(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  UpdateEnabling();
}

// Finds a combo by its control id; an unknown id gives null.
QComboBox* CLayerCopyDlg::Combo(int id) const {
  switch (id) {
    case 1090:
      return srcGroup_;
    case 1091:
      return dstGroup_;
    case 1092:
      return srcLayer_;
    case 1093:
      return dstLayer_;
    case 1541:
      return groupNames_;
    case 1542:
      return layerNames_;
    default:
      return nullptr;
  }
}

// Reads the disabled layer combos too, so their choices survive when the loop opens the dialog
// again. A combo without a choice yields -1.
void CLayerCopyDlg::Take() {
  v_.copy = copyRadio_->isChecked() ? 1 : 0;
  v_.target = layerTarget_->isChecked() ? 1 : 0;
  v_.groupNames = groupNames_->currentIndex();
  v_.layerNames = layerNames_->currentIndex();
  v_.sourceGroup = srcGroup_->currentIndex();
  v_.destGroup = dstGroup_->currentIndex();
  v_.sourceLayer = srcLayer_->currentIndex();
  v_.destLayer = dstLayer_->currentIndex();
}

// Source and destination must both be chosen and must differ. For groups, 3 to 3 is refused and 3
// to 5 allowed, whatever the layer combos show. For layers the pair counts: group 3 layer 2 to
// group 3 layer 2 is refused, while the same layer number in another group is allowed.
bool CLayerCopyDlg::CanExecute() const {
  const int sg = srcGroup_->currentIndex(), dg = dstGroup_->currentIndex();
  if (dg < 0 || sg < 0) return false;
  if (!layerTarget_->isChecked()) return dg != sg;
  const int sl = srcLayer_->currentIndex(), dl = dstLayer_->currentIndex();
  return dl >= 0 && sl >= 0 && (dg != sg || dl != sl);
}

// The group combos stay enabled for both targets, because a layer is addressed by its group as
// well as its number.
void CLayerCopyDlg::UpdateEnabling() {
  const bool layers = layerTarget_->isChecked();
  srcLayer_->setEnabled(layers);
  dstLayer_->setEnabled(layers);
  execute_->setEnabled(CanExecute());
}

// The test is repeated because Execute is public and can be called without the button. Take and
// result_ come before accept, since the loop reads Values and Result once the dialog has ended.
void CLayerCopyDlg::Execute() {
  if (!CanExecute()) return;
  Take();
  result_ = v_.target ? kExecuteLayers : kExecuteGroups;
  accept();
}

// Unlike Execute, this does not ask for a valid source and destination, so the values may still
// hold -1.
void CLayerCopyDlg::SplitDisplay() {
  Take();
  result_ = v_.target ? kLayerSplitCommand : kLayerGroupSplitCommand;
  accept();
}

// ---------------------------------------------------------------------------
// 698 "レイヤ削除"

CLayerDeleteDlg::CLayerDeleteDlg(const LayerDeleteValues& v, QWidget* parent)
    : CBaseDialog(698, parent), v_(v) {
  setWindowTitle(QStringLiteral("レイヤ削除"));
  auto* top = new QVBoxLayout(this);
  const char* texts[3] = {"ﾚｲﾔｸﾞﾙｰﾌﾟ(&G)", "ﾚｲﾔ(&L)", "非表示ﾚｲﾔ(&X)"};
  const int ids[3] = {1644, 1120, 1121};
  auto* radios = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) {
    // The position in texts, ids and targets_ is the target value itself. The three buttons share
    // one parent and so exclude each other without a button group.
    targets_[i] = new QRadioButton(QString::fromUtf8(texts[i]), this);
    targets_[i]->setObjectName(QString::number(ids[i]));
    radios->addWidget(targets_[i]);
  }
  top->addLayout(radios);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("ﾚｲﾔｸﾞﾙｰﾌﾟ(&P):"), this), 0, 0);
  group_ = NumberCombo(this, 1090);
  grid->addWidget(group_, 0, 1);
  groupName_ = new QCheckBox(QStringLiteral("名称を削除(&D)"), this);
  groupName_->setObjectName(QStringLiteral("1459"));
  grid->addWidget(groupName_, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("ﾚｲﾔ(&Y):"), this), 1, 0);
  layer_ = NumberCombo(this, 1091);
  grid->addWidget(layer_, 1, 1);
  layerName_ = new QCheckBox(QStringLiteral("名称を削除(&R)"), this);
  layerName_->setObjectName(QStringLiteral("1434"));
  grid->addWidget(layerName_, 1, 2);
  top->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  auto* execute = Button(this, QStringLiteral("実行(&X)"), 1671);
  auto* split = Button(this, QStringLiteral("分割表示(&V)"), 1011);
  auto* close = Button(this, QStringLiteral("閉じる"), 2);
  buttons->addStretch(1);
  buttons->addWidget(execute);
  buttons->addWidget(split);
  buttons->addWidget(close);
  top->addLayout(buttons);

  // An out-of-range target is brought to the nearest button, so one of the three is checked from
  // the start.
  targets_[std::clamp(v_.target, 0, 2)]->setChecked(true);
  group_->setCurrentIndex(v_.group);
  layer_->setCurrentIndex(v_.layer);
  groupName_->setChecked(v_.deleteGroupName);
  layerName_->setChecked(v_.deleteLayerNames);
  for (QRadioButton* r : targets_)
    connect(r, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
  connect(execute, &QPushButton::clicked, this, [this] { Execute(); });
  connect(split, &QPushButton::clicked, this, [this] { SplitDisplay(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  UpdateEnabling();
}

// A group deletion needs only the group, a layer deletion needs both numbers, and hidden layers
// need neither.
void CLayerDeleteDlg::UpdateEnabling() {
  group_->setEnabled(!targets_[2]->isChecked());
  layer_->setEnabled(targets_[1]->isChecked());
}

void CLayerDeleteDlg::Take() {
  for (int i = 0; i < 3; ++i)
    if (targets_[i]->isChecked()) v_.target = i;
  // A combo without a choice reports -1, which is stored as number 0.
  v_.group = std::max(0, group_->currentIndex());
  v_.layer = std::max(0, layer_->currentIndex());
  v_.deleteGroupName = groupName_->isChecked();
  v_.deleteLayerNames = layerName_->isChecked();
}

void CLayerDeleteDlg::Execute() {
  Take();
  // Targets 0, 1 and 2 become results 1, 2 and 3, which keeps 0 free for a dialog that was closed.
  result_ = v_.target + 1;
  accept();
}

void CLayerDeleteDlg::SplitDisplay() {
  Take();
  // Target 2 shares the layer split display with target 1.
  result_ = v_.target == 0 ? kLayerGroupSplitCommand : kLayerSplitCommand;
  accept();
}

// ---------------------------------------------------------------------------
// The loops

void RunLayerMove(DrawSession& session, QWidget* parent, const LayerOpServices& svc) {
  LayerOpChoices& mem = session.settings.layerOps;
  LayerOps& ops = session.layerOps;
  // Brought into range before it is split into group and layer: 37 gives group 2 and layer 5.
  const int write = std::clamp(session.doc.m_nCurLayer, 0, DOC_LAYERS - 1);
  LayerCopyValues v;
  // The dialog starts at move, whatever mem.copy holds from the last run.
  v.copy = 0;
  v.target = mem.target;
  v.groupNames = mem.groupNames;
  v.layerNames = mem.layerNames;
  v.sourceGroup = v.destGroup = write / 16;
  v.sourceLayer = write % 16;
  // The source and both groups start from the write layer, but the destination layer has to be
  // picked, so a layer operation cannot start by accident.
  v.destLayer = -1;
  // v lives outside the loop, so after a refused operation the dialog opens again with the same
  // choices.
  for (;;) {
    int result;
    if (svc.runCopyDialog) {
      result = svc.runCopyDialog(v);
    } else {
      CLayerCopyDlg dlg(v, parent);
      dlg.DoModal();
      result = dlg.Result();
      v = dlg.Values();
    }
    if (result == 0) return;
    // Comes after the test for 0: closing the dialog leaves a running command alone, while any
    // other result ends it before layers are touched.
    if (svc.endCommand) svc.endCommand();
    mem.copy = v.copy;
    mem.target = v.target;
    mem.groupNames = v.groupNames;
    mem.layerNames = v.layerNames;
    // Stored before the split display test, so ops holds the chosen layers on that path as well.
    ops.sourceLayer = v.sourceGroup * 16 + v.sourceLayer;
    ops.destLayer = v.destGroup * 16 + (v.destLayer >= 0 ? v.destLayer : -1);
    // With a layer target the group pair in ops keeps its earlier values.
    if (v.target == 0) {
      ops.sourceGroup = v.sourceGroup;
      ops.destGroup = v.destGroup;
    }
    if (result == kLayerSplitCommand || result == kLayerGroupSplitCommand) {
      // The dialog is already gone here, and the loop ends after handing the command on.
      if (svc.postCommand) svc.postCommand(result);
      return;
    }
    const bool ok = result == kExecuteGroups
                        ? ops.MoveCopyLayerGroup(v.sourceGroup, v.destGroup, v.copy != 0,
                                                 v.groupNames, v.layerNames)
                        : ops.MoveCopyLayer(ops.sourceLayer, ops.destLayer, v.copy != 0,
                                            v.layerNames);
    // A refusal skips this block and goes round the loop again; success ends it.
    if (ok) {
      ops.FinishLayerOperation(true);
      return;
    }
  }
}

void RunLayerDelete(DrawSession& session, QWidget* parent, const LayerOpServices& svc) {
  LayerOpChoices& mem = session.settings.layerOps;
  LayerOps& ops = session.layerOps;
  const int write = std::clamp(session.doc.m_nCurLayer, 0, DOC_LAYERS - 1);
  LayerDeleteValues v;
  v.target = mem.target;
  v.group = write / 16;
  v.layer = write % 16;
  v.deleteGroupName = mem.deleteGroupName;
  v.deleteLayerNames = mem.deleteLayerNames;
  for (;;) {
    int result;
    if (svc.runDeleteDialog) {
      result = svc.runDeleteDialog(v);
    } else {
      CLayerDeleteDlg dlg(v, parent);
      dlg.DoModal();
      result = dlg.Result();
      v = dlg.Values();
    }
    if (result == 0) return;
    if (svc.endCommand) svc.endCommand();
    // mem.target is also the starting target of RunLayerMove, which knows only 0 and 1. A deletion
    // of hidden layers is therefore not remembered.
    if (v.target != 2) mem.target = v.target;
    mem.deleteGroupName = v.deleteGroupName;
    mem.deleteLayerNames = v.deleteLayerNames;
    // 1 to 3 are the results of CLayerDeleteDlg::Execute, after which the dialog opens again so
    // that several deletions can follow each other. Other results are split display commands,
    // which end the loop.
    switch (result) {
      case 1:
        ops.sourceGroup = v.group;
        if (ops.DeleteLayerGroupContents(v.group, v.deleteGroupName, v.deleteLayerNames))
          ops.FinishLayerOperation(false);
        break;
      case 2:
        // Group 2 and layer 5 make layer 37.
        ops.sourceLayer = v.group * 16 + v.layer;
        if (ops.DeleteLayerContents(ops.sourceLayer, v.deleteLayerNames))
          ops.FinishLayerOperation(false);
        break;
      case 3:
        ops.DeleteHiddenLayers(v.deleteGroupName, v.deleteLayerNames);
        break;
      default:
        if (svc.postCommand) svc.postCommand(result);
        return;
    }
  }
}

// ---------------------------------------------------------------------------
// The frame's commands

namespace {

// Null when the frame's view is not a CDrawView; the command handlers below then do nothing.
CDrawView* FrameDrawView(CMainFrame& frame) { return dynamic_cast<CDrawView*>(frame.DrawView()); }

void EndRunningCommand(DrawSession& s) {
  s.engine.EndCommand(false);
  s.engine.ResetCommand(true);
}

// Changes the setting and the key plan view together. Without a CKeyView the cast gives null and
// only the setting changes.
void KeyPlanToSpecified(CMainFrame& frame, DrawSession& s) {
  s.docSettings.keyPlanFollowsShown = false;
  if (auto* key = dynamic_cast<CKeyView*>(frame.KeyPlanView())) {
    key->showLayers = false;
    key->update();
  }
}

}  // namespace

// The handlers run after this function has returned, so frame and app must live as long as the map
// can call them. Each handler asks the frame for its view anew and so works on the drawing present
// at that moment.
void RegisterLayerDialogCommands(CommandMap& map, CMainFrame& frame, CDrawApp& app) {
  map.On(kLayerSettings, [&frame, &app] {
    CDrawView* view = FrameDrawView(frame);
    if (!view) return;
    DrawSession& s = view->Session();
    LayerSettingsServices svc;
    // The lambdas refer to s and view, which is enough because the dialog is modal and svc does
    // not outlive this handler.
    svc.rescaleGroup = [&s](int g, double f) { RescaleLayerGroup(s, g, f); };
    svc.endCommand = [&s] { EndRunningCommand(s); };
    svc.splitMode = [view] { return view->SplitModeShown(); };
    svc.redraw = [view] { view->RefreshView(); };
    svc.clearMessage = [&frame] { frame.SetMessagePaneText(QString()); };
    svc.lastNameFile = &app.Ui().LastLayerNameFile;
    // A part being placed shows its strip again: its colour items follow
    // the colour mode the dialog may have changed.
    svc.partPlacementRunning = [&s] { return s.engine.nCommand == ID_OPEN_PART; };
    svc.reshowPartPlacementBar = [&s] {
      // Nothing is shown when the command is not found or has no strip.
      const res::CommandInfo* info = res::FindCommand(static_cast<unsigned>(ID_OPEN_PART));
      if (info && info->strip) s.engine.ShowOptionBar(static_cast<int>(info->strip), 0, 0);
    };
    RunLayerSettings(s, app.Settings(), &frame, svc, [&frame, &s] { KeyPlanToSpecified(frame, s); });
  });
  map.On(kLayerList, [&frame] {
    CDrawView* view = FrameDrawView(frame);
    if (!view) return;
    DrawSession& s = view->Session();
    RunLayerList(s, &frame, [view] { view->RefreshView(); },
                 [&frame, &s] { KeyPlanToSpecified(frame, s); });
  });
  // Both handlers below take a copy of this factory, since the local is gone when they run; only
  // app is held by reference.
  auto services = [&app](DrawSession& s) {
    LayerOpServices svc;
    svc.endCommand = [&s] { EndRunningCommand(s); };
    svc.postCommand = [&app](int id) { app.PostCommand(static_cast<unsigned>(id)); };
    return svc;
  };
  map.On(kLayerMove, [&frame, services] {
    if (CDrawView* view = FrameDrawView(frame)) RunLayerMove(view->Session(), &frame, services(view->Session()));
  });
  map.On(kLayerDelete, [&frame, services] {
    if (CDrawView* view = FrameDrawView(frame))
      RunLayerDelete(view->Session(), &frame, services(view->Session()));
  });
}

}  // namespace tv
